#include "display/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void SetX11WindowName(SDL_Window* window, const char* utf8) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  char* list[] = {const_cast<char*>(utf8)};
  // A result above Success counts characters the style could not carry.
  auto convert = [&](XICCEncodingStyle style, XTextProperty* name) {
    *name = XTextProperty{};
    if (Xutf8TextListToTextProperty(display, list, 1, style, name) == Success) return true;
    if (name->value) XFree(name->value);
    return false;
  };
  XTextProperty name;
  if (!convert(XStdICCTextStyle, &name) && !convert(XUTF8StringStyle, &name)) return;
  XSetWMName(display, info.info.x11.window, &name);
  XFree(name.value);
  XFlush(display);
}
