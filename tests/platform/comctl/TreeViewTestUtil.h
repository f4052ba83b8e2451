// Shared helpers of the item-control tests: a host window that records the
// notifications its controls send and answers them as a test asks, and a
// loop that handles everything pending.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "comctl/CommCtrl.h"
#include "comctl/CommCtrlApi.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

struct Note {
  UINT code;
  DWORD stage;   // custom-draw stage, or 0
  UINT_PTR item;  // custom-draw item, or 0
};

inline std::vector<Note>& Notes() {
  static std::vector<Note> n;
  return n;
}

// Answers by notification code; the handler sees the record.
inline std::map<UINT, std::function<LRESULT(NMHDR*)>>& Answers() {
  static std::map<UINT, std::function<LRESULT(NMHDR*)>> a;
  return a;
}

inline LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    Note n{h->code, 0, 0};
    if (h->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(h);
      n.stage = cd->dwDrawStage;
      n.item = cd->dwItemSpec;
    }
    Notes().push_back(n);
    auto it = Answers().find(h->code);
    return it == Answers().end() ? 0 : it->second(h);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline HWND CreateHost(int x = 20, int y = 20, int w = 420, int h = 320) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    InitCommonControls();
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HostProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "ComctlHost";
    RegisterClass(&wc);
  }
  Notes().clear();
  Answers().clear();
  HWND host = CreateWindowEx(0, "ComctlHost", "Host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                             w, h, nullptr, nullptr, nullptr, nullptr);
  return host;
}

inline void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

inline int CountNotes(UINT code) {
  int n = 0;
  for (const Note& x : Notes())
    if (x.code == code) ++n;
  return n;
}

// A point of a control's client area in screen coordinates.
inline POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}
