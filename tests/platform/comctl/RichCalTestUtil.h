// Shared helpers of the rich edit and calendar tests: a host window that
// records the notifications its controls send, a message pump, and clean-up.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "comctl/CommCtrl.h"
#include "comctl/CommCtrlApi.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

struct Noted {
  UINT msg;   // WM_NOTIFY or WM_COMMAND
  UINT code;  // the notification code
  std::vector<unsigned char> record;
};

// A static inside an inline function is a single object for the whole program, so the window
// procedure and the tests see the same list.
inline std::vector<Noted>& Notes() {
  static std::vector<Noted> n;
  return n;
}
// Answers to WM_NOTIFY codes (default 0).
inline std::map<UINT, std::function<LRESULT(NMHDR*)>>& Answers() {
  static std::map<UINT, std::function<LRESULT(NMHDR*)>> a;
  return a;
}

// The note is stored before the handler runs, so a notification is counted whatever the answer.
// What the handler returns becomes the result the control receives.
inline LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lp);
    Notes().push_back({msg, h->code, {}});
    auto it = Answers().find(h->code);
    if (it != Answers().end()) return it->second(h);
    return 0;
  }
  if (msg == WM_COMMAND) {
    Notes().push_back({msg, HIWORD(wp), {}});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

inline HWND MakeHost(int w = 640, int h = 480) {
  // A window class can be registered only once under its name, while hosts are made again for
  // later tests.
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "RichCalHost";
    RegisterClass(&wc);
  }
  InitCommonControls();
  HWND host = CreateWindowEx(0, "RichCalHost", "host", WS_POPUP | WS_VISIBLE, 10, 10, w, h, nullptr, nullptr,
                             nullptr, nullptr);
  SetActiveWindow(host);
  return host;
}

// Runs until the queue is empty, including messages posted during dispatch, and returns how many
// were handled.
inline int Pump() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

inline int CountNotes(UINT msg, UINT code) {
  int n = 0;
  for (const Noted& x : Notes())
    if (x.msg == msg && x.code == code) ++n;
  return n;
}

// The windows are collected before any is destroyed, so the enumeration is not disturbed.
// Destroying one can take others with it, hence the IsWindow() check. Notes are cleared last,
// because destruction and the final Pump() may add some.
inline void DestroyAll() {
  std::vector<HWND> tops;
  EnumWindows([](HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&tops));
  for (HWND h : tops)
    if (IsWindow(h)) DestroyWindow(h);
  Pump();
  Notes().clear();
  Answers().clear();
}
