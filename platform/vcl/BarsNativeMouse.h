// Inside the class library: the wrappers of the bar and tab controls make
// sure their window class sees every mouse message, whether or not the
// control's own mouse handling hands it on. Each wrapper calls
// BarsMouseWndProc from WndProc and BarsNoteDefault from DefaultHandler.
#pragma once

#include "vcl/Controls.h"

namespace bars_detail {
struct TMouseWatch {
  const TMessage* Message = nullptr;
  bool Seen = false;
};
inline TMouseWatch*& CurrentWatch() {
  static thread_local TMouseWatch* watch = nullptr;
  return watch;
}
}  // namespace bars_detail

inline bool BarsIsNativeMouse(UINT Msg) {
  return Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONUP || Msg == WM_LBUTTONDBLCLK || Msg == WM_MOUSEMOVE ||
         Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONUP;
}

// Called from DefaultHandler: the window class is getting this message.
inline void BarsNoteDefault(const TMessage& Message) {
  if (auto* w = bars_detail::CurrentWatch(); w && w->Message == &Message) w->Seen = true;
}

// Runs Inherited (the base class's WndProc); a mouse message the window class
// did not see on the way goes to it afterwards.
template <class Control, class Fn>
void BarsMouseWndProc(Control* Self, TMessage& Message, Fn Inherited) {
  if (!BarsIsNativeMouse(Message.Msg) || !Self->HandleAllocated()) {
    Inherited();
    return;
  }
  bars_detail::TMouseWatch watch{&Message, false};
  bars_detail::TMouseWatch* outer = bars_detail::CurrentWatch();
  bars_detail::CurrentWatch() = &watch;
  try {
    Inherited();
  } catch (...) {
    bars_detail::CurrentWatch() = outer;
    throw;
  }
  bars_detail::CurrentWatch() = outer;
  if (!watch.Seen && Self->HandleAllocated()) Self->DefaultHandler(Message);
}
