// Choosing the presenter at start.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/Presenter.h"

namespace {

void ScreenSizeFromEnvironment(int* width, int* height) {
  const char* s = std::getenv("QUILLA_SCREEN");
  int w = 0, h = 0;
  if (s && std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
    *width = w;
    *height = h;
  }
}

}  // namespace

std::unique_ptr<TPresenter> CreatePresenter() {
  // Without QUILLA_SCREEN the interactive screen is the display's work area
  // (0 by 0 asks the SDL2 presenter for it); headless it is 1024x768.
  int width = 0, height = 0;
  ScreenSizeFromEnvironment(&width, &height);
  const char* mode = std::getenv("QUILLA_DISPLAY");
  const bool headless = mode && std::strcmp(mode, "headless") == 0;
  if (!headless)
    if (auto p = CreateSdlPresenter(width, height)) return p;
  if (width <= 0) {
    width = 1024;
    height = 768;
  }
  return CreateHeadlessPresenter(width, height);
}
