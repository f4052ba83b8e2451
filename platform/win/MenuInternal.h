// The window system's menus: the records behind HMENU handles, the menu bar
// of a window, and the tracking loop. Private to platform/win.
#pragma once

#include <memory>
#include <vector>

#include "win/WinInternal.h"

namespace win {

struct MenuItemRec {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  HBITMAP bitmap = nullptr;  // MIIM_BITMAP or MFT_BITMAP
  ULONG_PTR data = 0;
  String text;
  // Layout while shown (menu window or bar coordinates).
  RECT rect{};
};

struct MenuRec {
  HMENU handle = nullptr;
  bool popup = false;      // CreatePopupMenu rather than CreateMenu
  bool system = false;     // a window menu (GetSystemMenu)
  std::vector<MenuItemRec> items;
  HWND barOwner = nullptr;  // the window whose menu bar this is
};

MenuRec* MenuFromHandle(HMENU menu);

// The menu bar of a window (nullptr without one).
HMENU WindowMenu(HWND hwnd);
// Attaches a menu as the window's bar without redrawing (window creation).
void AttachWindowMenu(HWND hwnd, HMENU menu);
// The window is going: its menu bar goes with it, and its system menu.
void MenuWindowDestroyed(HWND hwnd);

// Height of the window's menu bar for a window `windowWidth` wide (0 without
// one); the bar wraps into rows.
int MenuBarHeight(Wnd* w, int windowWidth);
// Draws the menu bar into the window DC at `bar` (window coordinates).
void PaintMenuBar(Wnd* w, HDC dc, const RECT& bar);
// Where the bar lies, in window coordinates (empty without one).
RECT MenuBarRect(Wnd* w);
// Tracks the menu bar: from a click (screen point) or the keyboard (key: 0
// for F10/Alt, else the mnemonic character).
void TrackMenuBarMouse(Wnd* w, POINT screen);
void TrackMenuBarKey(Wnd* w, UINT key);
// Alt pressed and released alone, or F10: the bar takes the keyboard.
bool HasMenuBar(Wnd* w);

}  // namespace win
