// Inside the control library: the private protocol between a combo box and
// its list ("ComboLBox"). The list keeps the combo box's items; while it is
// dropped it holds the mouse capture and reports a pick or a cancel.
#pragma once

#include "win/WinUser.h"

namespace stdctl {

// List -> combo box: the person chose item wParam with the mouse.
constexpr UINT kListPicked = WM_USER + 0x301;
// List -> combo box: a click outside the list; close without choosing.
constexpr UINT kListCancel = WM_USER + 0x302;
// Combo box -> list: the combo box this list belongs to (wParam); the list
// draws and measures its items on behalf of it.
constexpr UINT kListSetCombo = WM_USER + 0x303;

}  // namespace stdctl
