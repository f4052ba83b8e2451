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
  int width = 1024, height = 768;
  ScreenSizeFromEnvironment(&width, &height);
  const char* mode = std::getenv("QUILLA_DISPLAY");
  if (mode && std::strcmp(mode, "headless") == 0) return CreateHeadlessPresenter(width, height);
  if (auto p = CreateSdlPresenter(width, height)) return p;
  return CreateHeadlessPresenter(width, height);
}
