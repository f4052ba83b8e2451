// Between the control canvases and the windowed controls: the window DCs
// the canvases hold are given back before their window is destroyed.
#pragma once

#include "win/WinUser.h"

// Frees the DC of every control canvas that holds one of Window.
void FreeControlCanvasesOf(HWND Window);
