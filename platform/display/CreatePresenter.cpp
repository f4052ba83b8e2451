// Choosing the presenter at start.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/Presenter.h"
#include "rtl/SysUtils.h"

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

std::unique_ptr<TPresenter> CreatePresenter(String* failure) {
  // Without QUILLA_SCREEN the interactive screen is the display's work area
  // (0 by 0 asks the SDL2 presenter for it); headless it is 1024x768.
  int width = 0, height = 0;
  ScreenSizeFromEnvironment(&width, &height);
  const char* mode = std::getenv("QUILLA_DISPLAY");
  if (!mode || std::strcmp(mode, "headless") != 0) return CreateSdlPresenter(width, height, failure);
  if (width <= 0) {
    width = 1024;
    height = 768;
  }
  return CreateHeadlessPresenter(width, height);
}

std::unique_ptr<TPresenter> CreatePresenter() {
  String failure;
  if (auto p = CreatePresenter(&failure)) return p;
  std::fprintf(stderr, "%s: %s\n", ExtractFileName(ParamStr(0)).c_str(), failure.c_str());
  std::fflush(stderr);
  std::exit(1);
}
