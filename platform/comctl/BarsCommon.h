// Inside the control library: what the status bar, tab control, up-down,
// progress bar and track bar share. Each keeps its state in a C++ object
// whose address sits in the window's first extra bytes.
#pragma once

#include <cstring>

#include "comctl/CommCtrlApi.h"
#include "win/WinUser.h"

// The state object of a window of one of these classes, or nullptr.
template <class State>
State* BarsState(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
}

// Creates the state on WM_NCCREATE and frees it on WM_NCDESTROY; answers
// the state for every other message.
template <class State>
State* BarsAttach(HWND hwnd, UINT msg) {
  if (msg == WM_NCCREATE) {
    State* s = new State;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
    return s;
  }
  State* s = BarsState<State>(hwnd);
  if (msg == WM_NCDESTROY) {
    if (s) {
      SetWindowLongPtr(hwnd, 0, 0);
      delete s;
    }
    return nullptr;
  }
  if (!s) {
    // A window made from a copy of the class (a sub-classing wrapper) may
    // come here first with a later message.
    s = new State;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
  }
  return s;
}

// Registers a control class whose windows keep a state pointer.
inline void BarsRegister(const char* name, WNDPROC proc, UINT style, int cursor = IDC_ARROW) {
  WNDCLASS wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// The font a control draws with: the one given with WM_SETFONT, or the
// default GUI font.
inline HFONT BarsFont(HFONT chosen) {
  return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Sends WM_NOTIFY to the control's parent with the header filled in.
inline LRESULT BarsNotify(HWND control, UINT code, NMHDR* record) {
  NMHDR plain;
  if (!record) record = &plain;
  record->hwndFrom = control;
  record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  record->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessage(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

// The height of a line of text in a font.
inline int BarsLineHeight(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  return tm.tmHeight;
}

inline int BarsLineHeight(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  int h = BarsLineHeight(dc, font);
  ReleaseDC(hwnd, dc);
  return h;
}
