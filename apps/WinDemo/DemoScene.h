// Two overlapping windows drawn by the window system alone: a framed window
// with text and a round-cornered panel over it that can be dragged by its
// body. Shared by the demo program and its test.
#pragma once

#include "win/WinUser.h"

struct TDemoScene {
  HWND Back = nullptr;   // the framed window behind
  HWND Front = nullptr;  // the round-cornered one in front
};

// Creates and shows the scene; closing the framed window posts WM_QUIT.
TDemoScene CreateDemoScene();

// Colours the test checks.
constexpr COLORREF kDemoBackColour = RGB(250, 240, 200);
constexpr COLORREF kDemoFrontColour = RGB(40, 120, 200);
