// Input injection: keys, text and pointer actions that enter the window
// system exactly where the presenter's device input does, so that a test
// drives windows as a person would. Coordinates are screen coordinates. The
// input is queued; it turns into messages when the message loop runs.
#pragma once

#include "win/WinUser.h"

// Modifier flags of SimulateKey.
constexpr UINT SIM_SHIFT = 0x1;
constexpr UINT SIM_CONTROL = 0x2;
constexpr UINT SIM_ALT = 0x4;

void SimulateKeyDown(BYTE vk);
void SimulateKeyUp(BYTE vk);
// Presses and releases a key with modifiers; a key that types a character
// also brings its text, as a keyboard does.
void SimulateKey(BYTE vk, UINT modifiers = 0);
// Text as an input method commits it (UTF-8), without key presses.
void SimulateText(const String& text);
void SimulateMouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle.
void SimulateMouseDown(int x, int y, int button = 0);
void SimulateMouseUp(int x, int y, int button = 0);
void SimulateClick(int x, int y, int button = 0);
void SimulateDblClick(int x, int y, int button = 0);
// Press at (x1, y1), move in `steps` steps, release at (x2, y2).
void SimulateDrag(int x1, int y1, int x2, int y2, int steps = 4, int button = 0);
void SimulateWheel(int x, int y, int delta);
// The same at a point of a window's client area.
void SimulateClick(HWND hwnd, int clientX, int clientY, int button = 0);
