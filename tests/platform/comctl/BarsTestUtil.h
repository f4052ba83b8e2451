// Shared helpers of the bar controls' tests: a parent window that records the
// notifications its children send and may answer them, and a message pump.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "comctl/CommCtrl.h"
#include "comctl/CommCtrlApi.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

struct BarsEvent {
  UINT msg = 0;
  UINT code = 0;  // WM_NOTIFY code, or the low word of a scroll message's wParam
  WPARAM wParam = 0;
  int value = 0;  // the high word of a scroll message, or a record field
  DRAWITEMSTRUCT draw{};
};

inline std::vector<BarsEvent>& BarsEvents() {
  static std::vector<BarsEvent> events;
  return events;
}

// Answers to WM_NOTIFY codes; by default the parent answers 0.
inline std::map<UINT, std::function<LRESULT(NMHDR*)>>& BarsAnswers() {
  static std::map<UINT, std::function<LRESULT(NMHDR*)>> answers;
  return answers;
}

inline LRESULT BarsParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      BarsEvents().push_back({msg, nm->code, wParam, 0, {}});
      auto it = BarsAnswers().find(nm->code);
      return it != BarsAnswers().end() ? it->second(nm) : 0;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      BarsEvents().push_back({msg, 0, wParam, 0, *dis});
      HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
      FillRect(dis->hDC, &dis->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      BarsEvents().push_back({msg, LOWORD(wParam), wParam, static_cast<SHORT>(HIWORD(wParam)), {}});
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

inline void BarsPump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A shown, active top-level window of the recording class.
inline HWND BarsParent(int width = 400, int height = 300) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    InitCommonControls();
    WNDCLASS wc;
    wc.lpfnWndProc = BarsParentProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "BarsParent";
    RegisterClass(&wc);
  }
  BarsEvents().clear();
  BarsAnswers().clear();
  HWND h = CreateWindowEx(0, "BarsParent", "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, width, height, nullptr,
                          nullptr, nullptr, nullptr);
  SetActiveWindow(h);
  BarsPump();
  return h;
}

inline HWND BarsChild(HWND parent, const char* cls, DWORD style, RECT r, int id = 1, const char* text = "") {
  return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

inline std::vector<UINT> BarsCodes(UINT msg) {
  std::vector<UINT> out;
  for (const BarsEvent& e : BarsEvents())
    if (e.msg == msg) out.push_back(e.code);
  return out;
}

// The colour of a pixel of a window's client area, as painted now.
inline COLORREF BarsPixel(HWND hwnd, int x, int y) {
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}
