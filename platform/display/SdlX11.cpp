/*
 * Bridges an SDL window to plain Xlib for its caption, a broken connection, the connection's
 * descriptor and event times. Each function that takes a window asks SDL for the native handles
 * and backs out unless they belong to X11. The handlers that WatchX11Connection installs and the
 * query X11ConnectionLost share only the atomic gConnectionLost, which is never cleared once set.
 */
#include "display/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

void SetX11WindowName(SDL_Window* window, const char* utf8) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own, so it must be filled in before SDL_GetWindowWMInfo is
  // called.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  char* list[] = {const_cast<char*>(utf8)};
  // A result above Success counts characters the style could not carry.
  auto convert = [&](XICCEncodingStyle style, XTextProperty* name) {
    *name = XTextProperty{};
    if (Xutf8TextListToTextProperty(display, list, 1, style, name) == Success) return true;
    // A positive result still leaves an allocated property, which is freed before the next style
    // is tried.
    if (name->value) XFree(name->value);
    return false;
  };
  XTextProperty name;
  if (!convert(XStdICCTextStyle, &name) && !convert(XUTF8StringStyle, &name)) return;
  XSetWMName(display, info.info.x11.window, &name);
  XFree(name.value);
  XFlush(display);
}

namespace {

std::atomic<bool> gConnectionLost{false};

// Only noted: Xlib returns to its caller, which gives up on the display.
int OnIOError(Display*) {
  // exchange returns the old value, so the message is printed only the first time.
  if (!gConnectionLost.exchange(true))
    std::fprintf(stderr, "%s: 与显示服务器的连接已断开，程序结束。\n", program_invocation_short_name);
  return 0;
}
void OnIOErrorExit(Display*, void*) { gConnectionLost = true; }

}  // namespace

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnIOError);
  XSetIOErrorExitHandler(info.info.x11.display, OnIOErrorExit, nullptr);
}

bool X11ConnectionLost() { return gConnectionLost.load(std::memory_order_relaxed); }

int X11ConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

bool X11InputTime(const SDL_SysWMmsg* msg, unsigned long* time) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = msg->msg.x11.event;
  // An event another client sent carries no time of the server's.
  if (e.xany.send_event) return false;
  switch (e.type) {
    case KeyPress:
    case KeyRelease: *time = e.xkey.time; break;
    case ButtonPress:
    case ButtonRelease: *time = e.xbutton.time; break;
    case MotionNotify: *time = e.xmotion.time; break;
    default: return false;
  }
  // CurrentTime is 0 and stands for no timestamp. *time is already written by then, so callers
  // must go by the result.
  return *time != CurrentTime;
}
