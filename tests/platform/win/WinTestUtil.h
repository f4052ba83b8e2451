// Shared helpers of the window-system tests: a window class that records the
// messages it receives, and a loop that handles everything pending.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "../../WaitLimit.h"
#include "win/WinUser.h"

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages received by windows of the "Recorder" class, in order, and
// optional handlers that replace the default for one message.
inline std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Handlers() {
  static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> h;
  return h;
}

inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, msg, wParam, lParam});
  auto it = Handlers().find(msg);
  if (it != Handlers().end()) return it->second(hwnd, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void RegisterRecorder(UINT style = CS_DBLCLKS, HBRUSH brush = nullptr) {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.style = style;
  wc.lpfnWndProc = RecorderProc;
  wc.cbWndExtra = 16;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.lpszClassName = "Recorder";
  RegisterClass(&wc);
}

// GetMessage bounded by the wait limit: the next message (paints and due
// timers included) into M, waited for at most kWaitLimit; false on WM_QUIT
// or when none came, the test then going on to fail instead of waiting.
inline bool GetMessageWithinLimit(MSG& M) {
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (!PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "no message came within the wait limit";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return M.message != WM_QUIT;
}

// Handles everything pending, including paints and due timers.
inline int Pump() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

// The messages of the log for one window, optionally only those listed.
inline std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& only = {}) {
  std::vector<UINT> out;
  for (const Seen& s : Log()) {
    if (hwnd && s.hwnd != hwnd) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), s.msg) == only.end()) continue;
    out.push_back(s.msg);
  }
  return out;
}

// Destroys every top-level window left by a test and clears the log.
inline void CleanUp() {
  std::vector<HWND> tops;
  EnumWindows([](HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&tops));
  for (HWND h : tops)
    if (IsWindow(h)) DestroyWindow(h);
  Pump();
  Handlers().clear();
  Log().clear();
  ReleaseCapture();
}
