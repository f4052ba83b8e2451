// How the SDL2 presenter names keys: SDL scancodes (the USB usage numbers of
// the keys) to the window system's virtual-key codes. Zero for keys the
// system has no code for; `extended` is set for the keys of the extended
// block (arrows, Insert/Delete, Home/End, Page Up/Down, right Ctrl/Alt).
#pragma once

#include "rtl/WinTypes.h"

BYTE SdlScancodeToVirtualKey(int scancode, bool* extended);
