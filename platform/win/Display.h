// The screen: the presenter that shows it, its composition from the
// top-level windows' surfaces, and pictures of it for tests and diagnostics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/WinUser.h"

class TPresenter;

// Chooses the presenter (see display/Presenter.h); the window system does it
// on first use, so calling this is needed only to pass a presenter of one's
// own. The calling thread becomes the thread that receives input.
void StartDisplay();
void StartDisplay(std::unique_ptr<TPresenter> presenter);  // needs display/Presenter.h
// The title of the presenter's window in the desktop's window list (kept for
// a presenter that has none).
void SetDisplayTitle(const String& title);
String DisplayTitle();
// "headless" or "sdl2".
const char* DisplayName();
bool DisplayInteractive();
// Changes the size of the screen (as the SDL2 window does when resized).
void SetScreenSize(int width, int height);
// Brings the composed screen up to date and hands what changed to the
// presenter; the message loop does this whenever it becomes idle.
void ComposeScreen();
// Marks the whole screen for composition, as when the presenter lost it.
void InvalidateScreen();
// PNG pictures of the screen or of one window (its whole rectangle, the
// frame included).
bool SaveScreenPng(const String& path);
bool SaveWindowPng(HWND hwnd, const String& path);
// Reads a PNG back as 0xAARRGGBB words, top row first.
bool LoadPngPixels(const String& path, std::vector<std::uint32_t>* pixels, int* width, int* height);
// The pointer's shape as last handed to the presenter: the IDC_ number of a
// standard cursor, or 0 for a cursor made from bitmaps, whose picture
// (0xAARRGGBB, top row first) and tip DisplayCursorImage gives.
int DisplayCursorId();
bool DisplayCursorImage(int* width, int* height, int* hotX, int* hotY, std::vector<std::uint32_t>* argb);
// One picture shown above every window, such as the picture that follows
// the mouse while something is dragged; there is one at most. Setting copies
// `picture` (null removes the overlay); where `mask` (1 bit per pixel, may be
// null) has a 1 the screen shows through. A new overlay is hidden until
// placed. Placing moves its top left corner to (x, y) of the screen and shows
// or hides it. The overlay is no window: it takes no input and no part in
// finding the window under a point.
void SetScreenOverlay(HBITMAP picture, HBITMAP mask);
void PlaceScreenOverlay(int x, int y, bool shown);
// Where the overlay is on the screen; false when there is none or it is hidden.
bool GetScreenOverlay(RECT* where);
// The colour of one screen pixel after composition.
COLORREF GetScreenPixel(int x, int y);
// How many times MessageBeep sounded, so that a test hears a refused key.
int BeepCount();
