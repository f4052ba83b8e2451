// What the SDL2 presenter does with its window through Xlib where SDL does
// not do it right. Kept apart: the X headers' macros must not meet the
// platform's own names.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

// SDL writes the caption into WM_NAME as its UTF-8 bytes typed as Latin-1
// text, and tools that read WM_NAME alone find a garbled caption. This
// writes it again as the X text it is: Latin-1 or compound text, or UTF-8
// text where compound text cannot carry every character. Nothing happens
// when the window is not on an X server.
void SetX11WindowName(SDL_Window* window, const char* utf8);

// When the connection to the X server breaks, Xlib ends the program at once
// by default, and the program's exit handlers then call Xlib on the broken
// connection, which loops for ever. Once this was called for the window,
// the break is only noted (X11ConnectionLost) and Xlib returns to its
// caller: the program ends on its own and touches the display no more.
// Nothing happens when the window is not on an X server.
void WatchX11Connection(SDL_Window* window);
bool X11ConnectionLost();

// The descriptor of the window's connection to its X server, for a wait on
// it beside other descriptors; -1 when the window is not on an X server.
int X11ConnectionFd(SDL_Window* window);

// The X server's time (milliseconds, its own clock) at which the input
// event in an SDL system message was made; false when the message is no
// key, button or pointer event of an X server.
bool X11InputTime(const SDL_SysWMmsg* msg, unsigned long* time);
