// Shared helpers of the standard-control tests: a host window that records
// what its controls tell it, and a loop that handles everything pending.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "comctl/StdCtrlsApi.h"
#include "win/Simulate.h"

// For messages whose lParam points to a structure, that pointer is good only while the message is
// handled. Later readers may use msg, but must not follow it.
struct Heard {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A static inside an inline function gives all files that include this header the same log,
// without a separate definition.
inline std::vector<Heard>& HostLog() {
  static std::vector<Heard> log;
  return log;
}
// Optional answers of the host to WM_MEASUREITEM and WM_DRAWITEM.
inline std::function<void(MEASUREITEMSTRUCT*)>& OnMeasure() {
  static std::function<void(MEASUREITEMSTRUCT*)> f;
  return f;
}
// These are copies, made as each WM_DRAWITEM arrives. Their hDC is no longer valid for drawing
// once the message has returned.
inline std::vector<DRAWITEMSTRUCT>& DrawnItems() {
  static std::vector<DRAWITEMSTRUCT> v;
  return v;
}

// The logged messages are answered here and do not reach DefWindowProc; a message that a test
// wants to count has to be listed in this switch.
inline LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_LBUTTONDOWN:
    case WM_DELETEITEM:
      HostLog().push_back({msg, wParam, lParam});
      return 0;
    case WM_MEASUREITEM:
      HostLog().push_back({msg, wParam, lParam});
      // With no callback set, the height stays as the control sent it.
      if (OnMeasure()) OnMeasure()(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      DrawnItems().push_back(*dis);
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Returns as soon as the queue is empty and does not wait for timers still to come.
inline void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A visible, active top-level window of the classic dialog colour.
inline HWND MakeHost(int w = 400, int h = 300, const char* caption = "Host") {
  static bool registered = false;
  if (!registered) {
    // The class may be registered only once in a process, while each test makes a new host.
    registered = true;
    InitCommonControls();
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HostProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "StdHost";
    RegisterClass(&wc);
  }
  HWND h2 = CreateWindowEx(0, "StdHost", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, w, h, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(h2);
  Pump();
  // Activating and first painting can leave messages in the log; tests start from an empty one.
  HostLog().clear();
  return h2;
}

inline HWND MakeChild(HWND host, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id = 100,
                      DWORD ex = 0) {
  // For a child window the menu parameter carries the control's id.
  return CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)),
                        nullptr, nullptr);
}

// The notification codes (WM_COMMAND high words) the host heard from one control.
inline std::vector<WORD> Codes(HWND from) {
  std::vector<WORD> out;
  for (const Heard& h : HostLog())
    if (h.msg == WM_COMMAND && reinterpret_cast<HWND>(h.lParam) == from) out.push_back(HIWORD(h.wParam));
  return out;
}
inline int CountCode(HWND from, WORD code) {
  int n = 0;
  for (WORD c : Codes(from)) n += c == code;
  return n;
}

inline std::string TextOf(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // One extra byte takes the terminator, and the resize then cuts to the count copied: "red" needs
  // 4 bytes and ends at size 3.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), n + 1)));
  return s;
}

inline POINT ScreenOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

// The handles are collected first, because destroying windows during the enumeration would change
// what is being walked. Destroying one window also takes the windows it owns, hence the IsWindow
// check. The log is cleared after the pump, since closing windows can still send messages to the
// host.
inline void DestroyAll() {
  std::vector<HWND> tops;
  EnumWindows([](HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&tops));
  for (HWND h : tops)
    if (IsWindow(h)) DestroyWindow(h);
  Pump();
  HostLog().clear();
  DrawnItems().clear();
  OnMeasure() = nullptr;
  ReleaseCapture();
  // A test that stopped between key down and key up would otherwise leave the modifier held for
  // the next test.
  for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
  Pump();
}
