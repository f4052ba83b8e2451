// Presenters show the composed screen and bring the user's input. The
// window system talks only to this interface: the SDL2 presenter shows the
// screen in one window of the desktop; the headless presenter has no window
// at all and serves tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/System.h"
#include "rtl/WinTypes.h"

// Where a presenter delivers input, in screen coordinates and the window
// system's virtual-key codes.
class TInputSink {
 public:
  virtual ~TInputSink() = default;
  virtual void KeyEvent(BYTE vk, bool down, bool extended) = 0;
  // Committed text of a key press or of an input method (UTF-8).
  virtual void TextEvent(const String& text) = 0;
  virtual void MouseMoveEvent(int x, int y) = 0;
  // button: 0 left, 1 right, 2 middle.
  virtual void MouseButtonEvent(int button, bool down, int x, int y) = 0;
  // delta in multiples of 120 per notch, positive away from the user.
  virtual void WheelEvent(int delta, int x, int y) = 0;
  virtual void ScreenResized(int width, int height) = 0;
  // The presenter lost what it showed and needs the whole screen again.
  virtual void ExposeEvent() = 0;
  // The user closed the presenter's window.
  virtual void CloseEvent() = 0;
  // The input delivered next (one event, with the text of a key press) was
  // made at this time of GetTickCount's clock. Input without it counts as
  // made when it is delivered.
  virtual void InputMadeAt(DWORD tick) { (void)tick; }
  // The display went away (its server ended, the connection broke): the
  // program ends as at the end of the session. The presenter touches the
  // display no more.
  virtual void DisplayLostEvent() {}
};

// A pointer drawn from a picture: 0xAARRGGBB pixels, top row first, and the
// pixel that is the pointer's tip.
struct TCursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> argb;
};

struct TScreenImage {
  const std::uint32_t* pixels = nullptr;  // 0xAARRGGBB words, top row first
  int stride = 0;                         // bytes per row
  int width = 0;
  int height = 0;
};

class TPresenter {
 public:
  virtual ~TPresenter() = default;
  virtual const char* Name() const = 0;
  // True when a person sees the screen and input comes from devices.
  virtual bool Interactive() const = 0;
  virtual SIZE ScreenSize() const = 0;
  // Shows the screen; only `changed` (screen rectangles) differs from what
  // was presented last.
  virtual void Present(const TScreenImage& screen, const std::vector<RECT>& changed) = 0;
  // Delivers the input that has arrived, without waiting.
  virtual void Pump(TInputSink& sink) = 0;
  // Waits up to timeoutMs (-1: no limit) for input or Wake(); true when
  // something arrived.
  virtual bool Wait(int timeoutMs) = 0;
  // Ends a Wait from any thread.
  virtual void Wake() = 0;
  // Shape of the pointer: the IDC_ number of a standard cursor.
  virtual void SetCursorShape(int cursorId) { (void)cursorId; }
  // Shape of the pointer: a picture (cursors made from bitmaps).
  virtual void SetCursorImage(const TCursorImage& image) { (void)image; }
  // The desktop's clipboard, as text; presenters without one keep nothing.
  virtual bool HasDesktopClipboard() const { return false; }
  virtual void SetDesktopClipboardText(const String& text) { (void)text; }
  virtual String GetDesktopClipboardText() { return {}; }
  // Sound of MessageBeep.
  virtual void Beep() {}
  // The title of the presenter's window in the desktop's window list.
  virtual void SetTitle(const String& title) { (void)title; }
  // The picture the desktop shows for the presenter's window (in its task
  // list and title bar): 0xAARRGGBB pixels, top row first.
  virtual void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) {
    (void)width;
    (void)height;
    (void)argb;
  }
};

// The presenter for this run: headless when QUILLA_DISPLAY is "headless",
// SDL2 otherwise. The SDL2 screen is the work area of the monitor the program
// starts on, the headless one 1024x768; QUILLA_SCREEN="WxH" sets the size of
// either. When no display can be opened the result is nullptr and *failure
// says why (in the words of standard error).
std::unique_ptr<TPresenter> CreatePresenter(String* failure);
// As above, but a program that cannot open its display ends: a window that
// nobody sees would hold the database and the single-start lock while a
// second start waited on it invisibly. The reason goes to standard error and
// the exit status is 1.
std::unique_ptr<TPresenter> CreatePresenter();
std::unique_ptr<TPresenter> CreateHeadlessPresenter(int width = 1024, int height = 768);
// nullptr when SDL2 cannot open a display (*failure, when given, says why).
// A size of 0 by 0 takes the work area of the monitor under the pointer, in a
// maximized window. The window's class (WM_CLASS, the Wayland application id)
// is the program's file name, as the desktop entries' StartupWMClass says.
std::unique_ptr<TPresenter> CreateSdlPresenter(int width = 0, int height = 0, String* failure = nullptr);
