// Opens two overlapping windows: in an SDL2 window when a display exists,
// otherwise headless, saving the screen as a PNG (first argument, default
// WinDemo.png) and ending.
#include <cstdio>

#include "DemoScene.h"
#include "win/Display.h"

int main(int argc, char** argv) {
  StartDisplay();
  CreateDemoScene();
  MSG m;
  if (!DisplayInteractive()) {
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    const char* file = argc > 1 ? argv[1] : "WinDemo.png";
    if (!SaveScreenPng(file)) {
      std::fprintf(stderr, "cannot write %s\n", file);
      return 1;
    }
    std::printf("headless: screen saved to %s\n", file);
    return 0;
  }
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return static_cast<int>(m.wParam);
}
