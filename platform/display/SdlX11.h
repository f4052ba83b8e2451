// What the SDL2 presenter does with its window through Xlib where SDL does
// not do it right. Kept apart: the X headers' macros must not meet the
// platform's own names.
#pragma once

struct SDL_Window;

// SDL writes the caption into WM_NAME as its UTF-8 bytes typed as Latin-1
// text, and tools that read WM_NAME alone find a garbled caption. This
// writes it again as the X text it is: Latin-1 or compound text, or UTF-8
// text where compound text cannot carry every character. Nothing happens
// when the window is not on an X server.
void SetX11WindowName(SDL_Window* window, const char* utf8);
