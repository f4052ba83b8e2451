// The interactive presenter: one SDL2 window showing the composed screen,
// resized with it, and SDL input turned into virtual-key codes, text and
// pointer events.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "display/Presenter.h"
#include "rtl/SysUtils.h"
#include "display/SdlKeys.h"
#include "display/SdlX11.h"
#include "win/WinUser.h"

BYTE SdlScancodeToVirtualKey(int scancode, bool* extended) {
  *extended = false;
  auto s = static_cast<SDL_Scancode>(scancode);
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<BYTE>('A' + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<BYTE>('1' + (s - SDL_SCANCODE_1));
  if (s == SDL_SCANCODE_0) return '0';
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<BYTE>(VK_F1 + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return static_cast<BYTE>(VK_NUMPAD1 + (s - SDL_SCANCODE_KP_1));
  auto ext = [extended](BYTE vk) {
    *extended = true;
    return vk;
  };
  switch (s) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return ext(VK_DIVIDE);
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_ENTER: return ext(VK_RETURN);
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RCTRL: return ext(VK_CONTROL);
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_RALT: return ext(VK_MENU);
    case SDL_SCANCODE_LGUI: return ext(VK_LWIN);
    case SDL_SCANCODE_RGUI: return ext(VK_RWIN);
    case SDL_SCANCODE_APPLICATION: return ext(VK_APPS);
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return ext(VK_NUMLOCK);
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return ext(VK_SNAPSHOT);
    case SDL_SCANCODE_INSERT: return ext(VK_INSERT);
    case SDL_SCANCODE_DELETE: return ext(VK_DELETE);
    case SDL_SCANCODE_HOME: return ext(VK_HOME);
    case SDL_SCANCODE_END: return ext(VK_END);
    case SDL_SCANCODE_PAGEUP: return ext(VK_PRIOR);
    case SDL_SCANCODE_PAGEDOWN: return ext(VK_NEXT);
    case SDL_SCANCODE_LEFT: return ext(VK_LEFT);
    case SDL_SCANCODE_RIGHT: return ext(VK_RIGHT);
    case SDL_SCANCODE_UP: return ext(VK_UP);
    case SDL_SCANCODE_DOWN: return ext(VK_DOWN);
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return 0;
  }
}

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Whether a Wayland server could be reached at all: through a socket handed
// down, a socket path, or a socket name in the session's runtime folder.
// Without any of them the Wayland library would only write its complaint
// to standard error before the program's own message.
bool WaylandReachable() {
  if (Set("WAYLAND_SOCKET")) return true;
  if (!Set("WAYLAND_DISPLAY")) return false;
  if (std::getenv("WAYLAND_DISPLAY")[0] == '/') return true;
  return Set("XDG_RUNTIME_DIR") && DirectoryExists(std::getenv("XDG_RUNTIME_DIR"));
}

// Starts SDL's video on a display server the environment names, X first:
// a driver asked for by name is used as asked; otherwise only the servers
// that could answer are tried, one after the other.
bool InitVideo() {
  constexpr Uint32 kVideo = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (Set("SDL_VIDEODRIVER")) return SDL_InitSubSystem(kVideo) == 0;
  bool tried = false;
  for (const char* driver : {"x11", "wayland"}) {
    if (std::strcmp(driver, "x11") == 0 ? !Set("DISPLAY") : !WaylandReachable()) continue;
    tried = true;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(kVideo) == 0) return true;
  }
  if (!tried) SDL_SetError("XDG_RUNTIME_DIR 未设置或无效，无法连接 Wayland 显示服务器");
  return false;
}

// Sets an environment variable that is not set yet, for as long as the
// object lives; one that was set already is left as it is.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const String& value) : name_(name) {
    if (!std::getenv(name)) set_ = setenv(name, value.c_str(), 0) == 0;
  }
  ~TScopedEnv() {
    if (set_) unsetenv(name_);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* name_;
  bool set_ = false;
};

class TSdlPresenter : public TPresenter {
 public:
  ~TSdlPresenter() override {
    if (wakeFd_ >= 0) ::close(wakeFd_);
    // A display that went away is not touched: its library would wait on
    // it for ever.
    if (X11ConnectionLost()) return;
    for (SDL_Cursor* c : cursors_)
      if (c) SDL_FreeCursor(c);
    if (custom_) SDL_FreeCursor(custom_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // A size of 0 by 0 asks for the work area of the monitor the program
  // starts on (the one under the pointer): the window opens maximized on it.
  bool Open(int width, int height) {
    // SIGTERM and SIGHUP end the session through the window system, not as
    // a click on the window's close box.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's class is the program's file name: the desktop matches it
    // with the StartupWMClass of the program's desktop entry. A class given
    // in the environment is honoured. SDL reads the class from the
    // environment, so it is put there only while the window is made: a
    // program this one starts (the installer starts the installed program)
    // must not take this program's class for its own.
    const String cls = ExtractFileName(ParamStr(0));
    TScopedEnv x11Class("SDL_VIDEO_X11_WMCLASS", cls);
    TScopedEnv waylandClass("SDL_VIDEO_WAYLAND_WMCLASS", cls);
    if (!InitVideo()) return false;
    // Without a display server SDL falls back to drivers that draw into
    // memory: nobody would see the program. Only a driver asked for by name
    // may be one of those.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!chosen || !*chosen) && (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
      SDL_SetError("没有显示服务器应答，SDL 只能用视频驱动 %s", driver ? driver : "（无）");
      return false;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // The window is made hidden and shown once, complete: the renderer may
    // replace it by a window of another kind (OpenGL, or back when that
    // fails), and a window shown before would appear, vanish and come back
    // as another window while the program starts.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (width <= 0 || height <= 0) {
      SDL_Rect work{0, 0, 1024, 768};
      SDL_GetDisplayUsableBounds(StartingDisplay(), &work);
      x = work.x;
      y = work.y;
      width = work.w;
      height = work.h;
      flags |= SDL_WINDOW_MAXIMIZED;
    }
    window_ = SDL_CreateWindow("Quilla", x, y, width, height, flags);
    if (!window_) return false;
    WatchX11Connection(window_);
    xFd_ = X11ConnectionFd(window_);
    if (xFd_ >= 0) wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The X server's events come along too: they tell when input was made.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    wakeEvent_ = SDL_RegisterEvents(1);
    ShowOnScreen();
    // A window manager may have given the window another size already.
    SDL_GetWindowSize(window_, &width, &height);
    size_ = {width, height};
    if (!MakeTexture()) return false;
    SDL_StartTextInput();
    return true;
  }

  const char* Name() const override { return "sdl2"; }
  bool Interactive() const override { return true; }
  SIZE ScreenSize() const override { return size_; }

  void Present(const TScreenImage& screen, const std::vector<RECT>& changed) override {
    if (X11ConnectionLost()) return;
    if (screen.width != size_.cx || screen.height != size_.cy) return;  // a resize is under way
    for (const RECT& r : changed) {
      SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
      if (sr.w <= 0 || sr.h <= 0) continue;
      const auto* first = reinterpret_cast<const std::uint8_t*>(screen.pixels) +
                          static_cast<std::ptrdiff_t>(r.top) * screen.stride + static_cast<std::ptrdiff_t>(r.left) * 4;
      SDL_UpdateTexture(texture_, &sr, first, screen.stride);
    }
    if (changed.empty()) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void Pump(TInputSink& sink) override {
    if (lostTold_) return;
    SDL_Event e;
    while (!X11ConnectionLost() && SDL_PollEvent(&e)) Deliver(e, sink);
    if (X11ConnectionLost()) {
      lostTold_ = true;
      sink.DisplayLostEvent();
    }
  }

  bool Wait(int timeoutMs) override {
    // SDL's wait is taken in short slices: a display that goes away while
    // SDL waits is noted by the error handler alone, which SDL's own wait
    // never looks at (it keeps polling the dead connection until its time
    // is up), and without a display Wake can push no event to end it.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!X11ConnectionLost()) {
      int slice = kWaitSliceMs;
      if (timeoutMs >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        slice = static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs));
      }
      const bool got = WaitSlice(slice);
      if (X11ConnectionLost()) break;
      if (got) return true;
      if (timeoutMs >= 0 && Clock::now() >= end) return false;
    }
    // Without a display only Wake ends the wait.
    if (!lostTold_) return true;
    std::unique_lock l(wakeLock_);
    auto woken = [this] { return woken_; };
    if (timeoutMs < 0) wakeCv_.wait(l, woken);
    else wakeCv_.wait_for(l, std::chrono::milliseconds(timeoutMs), woken);
    const bool got = woken_;
    woken_ = false;
    return got;
  }

  void Wake() override {
    {
      std::lock_guard l(wakeLock_);
      woken_ = true;
    }
    wakeCv_.notify_all();
    if (X11ConnectionLost()) return;
    if (wakeFd_ >= 0) {
      const std::uint64_t one = 1;
      (void)!::write(wakeFd_, &one, sizeof one);
      return;
    }
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void SetCursorShape(int id) override {
    if (X11ConnectionLost()) return;
    SDL_SystemCursor c = SDL_SYSTEM_CURSOR_ARROW;
    switch (id) {
      case IDC_IBEAM: c = SDL_SYSTEM_CURSOR_IBEAM; break;
      case IDC_WAIT: c = SDL_SYSTEM_CURSOR_WAIT; break;
      case IDC_APPSTARTING: c = SDL_SYSTEM_CURSOR_WAITARROW; break;
      case IDC_CROSS: c = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case IDC_SIZENWSE: c = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case IDC_SIZENESW: c = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case IDC_SIZEWE: c = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case IDC_SIZENS: c = SDL_SYSTEM_CURSOR_SIZENS; break;
      case IDC_SIZEALL: c = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case IDC_NO: c = SDL_SYSTEM_CURSOR_NO; break;
      case IDC_HAND: c = SDL_SYSTEM_CURSOR_HAND; break;
      default: break;
    }
    if (!cursors_[c]) cursors_[c] = SDL_CreateSystemCursor(c);
    if (cursors_[c]) SDL_SetCursor(cursors_[c]);
  }

  void SetCursorImage(const TCursorImage& image) override {
    if (X11ConnectionLost()) return;
    if (image.width <= 0 || image.height <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.argb.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_Cursor* c = SDL_CreateColorCursor(s, image.hotX, image.hotY);
    SDL_FreeSurface(s);
    if (!c) return;
    SDL_SetCursor(c);
    if (custom_) SDL_FreeCursor(custom_);
    custom_ = c;
  }

  void SetTitle(const String& title) override {
    if (X11ConnectionLost()) return;
    SDL_SetWindowTitle(window_, title.c_str());
    SetX11WindowName(window_, title.c_str());
  }

  void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) override {
    if (X11ConnectionLost()) return;
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);  // the window keeps a copy
    SDL_FreeSurface(s);
  }

  bool HasDesktopClipboard() const override { return true; }
  void SetDesktopClipboardText(const String& text) override {
    if (!X11ConnectionLost()) SDL_SetClipboardText(text.c_str());
  }
  String GetDesktopClipboardText() override {
    if (X11ConnectionLost() || !SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    String s = t ? t : "";
    SDL_free(t);
    return s;
  }

 private:
  static int StartingDisplay() {
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_Point p{px, py};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r)) return i;
    }
    return 0;
  }

  // Shows the window and, on an X server, waits until the server says it
  // can be seen (its first exposure), for up to ten seconds a try: a busy
  // server may take that long. A window still unseen is shown again. The
  // events waited for stay queued for the program.
  void ShowOnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt) {
        std::fprintf(stderr, "%s: 显示服务器没有显示窗口，再次显示。\n", ExtractFileName(ParamStr(0)).c_str());
        SDL_HideWindow(window_);
      }
      SDL_ShowWindow(window_);
      if (!x11) return;
      const Uint32 end = SDL_GetTicks() + 10000;
      while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
        SDL_PumpEvents();
        SDL_Event queued[64];
        const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
          if (queued[i].window.event == SDL_WINDOWEVENT_EXPOSED) return;
        SDL_Delay(10);
      }
    }
    std::fprintf(stderr, "%s: 显示服务器仍未显示窗口。\n", ExtractFileName(ParamStr(0)).c_str());
  }

  bool MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size_.cx, size_.cy);
    return texture_ != nullptr;
  }

  // The time an X input event was made, on GetTickCount's clock. The X
  // server keeps its own clock: the difference of the two is taken as the
  // least seen between an event's making and its arrival here, so that
  // input read in a batch keeps the spacing it was made with.
  DWORD MadeAt(unsigned long serverTime) {
    const auto server = static_cast<std::uint32_t>(serverTime);
    const std::uint32_t seen = static_cast<std::uint32_t>(GetTickCount()) - server;
    if (!offsetKnown_ || static_cast<std::int32_t>(seen - offset_) < 0) offset_ = seen;
    offsetKnown_ = true;
    return static_cast<DWORD>(server + offset_);
  }

  void Deliver(const SDL_Event& e, TInputSink& sink) {
    switch (e.type) {
      case SDL_SYSWMEVENT: {
        // Comes just before the SDL events made of the same X event.
        unsigned long time = 0;
        if (X11InputTime(e.syswm.msg, &time)) sink.InputMadeAt(MadeAt(time));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool extended = false;
        BYTE vk = SdlScancodeToVirtualKey(e.key.keysym.scancode, &extended);
        if (vk) sink.KeyEvent(vk, e.type == SDL_KEYDOWN, extended);
        break;
      }
      case SDL_TEXTINPUT:
        sink.TextEvent(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        sink.MouseMoveEvent(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        sink.MouseButtonEvent(button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        int delta = e.wheel.y * 120;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        if (delta) sink.WheelEvent(delta, x, y);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          size_ = {e.window.data1, e.window.data2};
          MakeTexture();
          sink.ScreenResized(size_.cx, size_.cy);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          sink.ExposeEvent();
        }
        break;
      case SDL_QUIT:
        sink.CloseEvent();
        break;
      default:
        break;
    }
  }

  // Waits up to Ms for an event of the display or a Wake; true when either
  // came. On an X server the wait is made here, on the connection and on
  // the wake descriptor, and SDL is only asked for what it already has:
  // during its own wait SDL wakes itself for every event it takes in
  // through a second connection of its own to the server, and when the
  // server has gone by then, Xlib ends the whole process on the spot
  // (status 1) instead of the program closing as it does when its display
  // goes.
  bool WaitSlice(int Ms) {
    if (xFd_ < 0 || wakeFd_ < 0) return SDL_WaitEventTimeout(nullptr, Ms) != 0;
    // Pumping reads everything the connection holds into SDL's queue, so a
    // wait on the descriptor then misses nothing already read.
    if (SDL_PollEvent(nullptr)) return true;
    if (X11ConnectionLost()) return false;
    pollfd fds[2] = {{xFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, Ms) <= 0) return false;
    bool woken = false;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      woken = ::read(wakeFd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    }
    return SDL_PollEvent(nullptr) || woken;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int xFd_ = -1;    // the window's connection to its X server
  int wakeFd_ = -1;  // counts the wakes of other threads (an eventfd)
  SDL_Texture* texture_ = nullptr;
  Uint32 wakeEvent_ = 0;
  SIZE size_{};
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  SDL_Cursor* custom_ = nullptr;
  // The longest SDL is left waiting at a time (see Wait).
  static constexpr int kWaitSliceMs = 100;
  bool lostTold_ = false;  // the sink was told that the display went away
  std::mutex wakeLock_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
  std::uint32_t offset_ = 0;  // see MadeAt
  bool offsetKnown_ = false;
};

}  // namespace

std::unique_ptr<TPresenter> CreateSdlPresenter(int width, int height, String* failure) {
  // Without a display server SDL would fall back to drivers that draw
  // nowhere: that is no display either.
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");  // an explicit choice is honoured
  const String advice = "请在图形桌面中启动，或以 QUILLA_DISPLAY=headless 在无显示时运行。";
  if ((!x || !*x) && (!wl || !*wl) && (!driver || !*driver)) {
    if (failure) *failure = "没有图形显示（未设置 DISPLAY 或 WAYLAND_DISPLAY）。" + advice;
    return nullptr;
  }
  auto p = std::make_unique<TSdlPresenter>();
  if (!p->Open(width, height)) {
    if (failure) {
      String where = x && *x ? String("DISPLAY=") + x : wl && *wl ? String("WAYLAND_DISPLAY=") + wl
                                                               : String("SDL_VIDEODRIVER=") + driver;
      *failure = "无法打开图形显示（" + where + "：" + SDL_GetError() + "）。" + advice;
    }
    return nullptr;
  }
  return p;
}
