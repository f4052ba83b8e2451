// The status bar ("msctls_statusbar32"): a strip of parts along the bottom
// (or top) of its parent, each with a text, a border style and an optional
// owner-drawn face; a simple mode that shows one text across the whole bar;
// and a size grip at the right end.
#pragma once

#include "comctl/CommCtrlApi.h"
#include "win/WinUser.h"

constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";

// Styles shared by the bars that place themselves along an edge of their
// parent.
constexpr DWORD CCS_TOP = 0x00000001;
constexpr DWORD CCS_NOMOVEY = 0x00000002;
constexpr DWORD CCS_BOTTOM = 0x00000003;
constexpr DWORD CCS_NORESIZE = 0x00000004;
constexpr DWORD CCS_NOPARENTALIGN = 0x00000008;
constexpr DWORD CCS_ADJUSTABLE = 0x00000020;
constexpr DWORD CCS_NODIVIDER = 0x00000040;

// Colour messages every bar understands.
constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBARS_TOOLTIPS = 0x0800;

constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETBKCOLOR = CCM_SETBKCOLOR;
constexpr UINT SB_SETTEXT = SB_SETTEXTA;
constexpr UINT SB_GETTEXT = SB_GETTEXTA;
constexpr UINT SB_GETTEXTLENGTH = SB_GETTEXTLENGTHA;

// Text styles, or'ed with the part index in SB_SETTEXT's wParam and returned
// in the high word of SB_GETTEXT/SB_GETTEXTLENGTH.
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_RTLREADING = 0x0400;
constexpr UINT SBT_NOTABPARSING = 0x0800;
constexpr UINT SBT_OWNERDRAW = 0x1000;
// The part index that addresses the simple-mode text.
constexpr UINT SB_SIMPLEID = 0x00FF;

// Owner draw: the parent receives WM_DRAWITEM with DRAWITEMSTRUCT for each
// owner-drawn part (itemID is the part, itemData the value given with
// SB_SETTEXT), the record the other owner-drawn controls send.
