// The screen: the presenter, top-level windows' backing surfaces and their
// composition in z-order through their window regions, and the input the
// presenter brings.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/Presenter.h"
#include "win/Display.h"
#include "win/WinInternal.h"

namespace win {

namespace {

// One instance, reached through S(), is shared by the whole file. presenter, screen and dirty come
// into being in StartDisplay. While dirty is null, DamageScreen ignores its calls. The title and
// the cursor are kept here even with no presenter, so they can be set and read back before the
// display starts.
struct ScreenState {
  std::unique_ptr<TPresenter> presenter;
  ThreadQueue* uiQueue = nullptr;
  HBITMAP screen = nullptr;
  HRGN dirty = nullptr;  // screen area to compose again
  bool started = false;
  String title;
  int cursorId = IDC_ARROW;  // 0 while the pointer is a picture
  TCursorImage cursorImage;
  // The picture above every window: premultiplied ARGB, transparent where
  // its mask had a 1.
  cairo_surface_t* overlay = nullptr;
  RECT overlayRect{};
  bool overlayShown = false;
};

ScreenState& S() {
  static ScreenState s;
  return s;
}

// Turns the presenter's callbacks into RawInput records. InputMadeAt stamps the event that follows
// it, and Deliver uses the stamp up, so an event without its own stamp gets the current tick in
// DeliverRawInput instead.
class TSink : public TInputSink {
 public:
  void KeyEvent(BYTE vk, bool down, bool extended) override {
    RawInput in;
    in.kind = RawInput::Key;
    in.vk = vk;
    in.down = down;
    in.extended = extended;
    Deliver(in);
  }
  void TextEvent(const String& text) override {
    // The text takes either a stamp of its own or the one left by the key press before it. Both
    // flags are cleared, so a second text does not inherit an old time.
    const bool timed = timed_ || textTimed_;
    timed_ = textTimed_ = false;
    DeliverText(text, timed ? &madeAt_ : nullptr);
  }
  void MouseMoveEvent(int x, int y) override {
    RawInput in;
    in.kind = RawInput::MouseMove;
    in.pt = {x, y};
    Deliver(in);
  }
  void MouseButtonEvent(int button, bool down, int x, int y) override {
    RawInput in;
    in.kind = RawInput::MouseButton;
    in.button = button;
    in.down = down;
    in.pt = {x, y};
    Deliver(in);
  }
  void WheelEvent(int delta, int x, int y) override {
    RawInput in;
    in.kind = RawInput::Wheel;
    in.delta = delta;
    in.pt = {x, y};
    Deliver(in);
  }
  void ScreenResized(int width, int height) override { SetScreenSize(width, height); }
  void ExposeEvent() override { InvalidateScreen(); }
  void CloseEvent() override {
    // Closing the presenter's window closes the program's first window.
    for (auto it = Desktop()->children.rbegin(); it != Desktop()->children.rend(); ++it)
      if (!(*it)->owner && (*it)->Visible()) {
        // Children are kept with the topmost first, so the reverse walk finds the lowest visible
        // window without an owner. The message is posted, so the window handles it later from its
        // own queue.
        PostMessage((*it)->hwnd, WM_CLOSE, 0, 0);
        return;
      }
  }
  void InputMadeAt(DWORD tick) override {
    madeAt_ = tick;
    timed_ = true;
  }
  void DisplayLostEvent() override { EndSessionNow(); }

 private:
  // A key press's time stays for the text it brings.
  void Deliver(RawInput& in) {
    in.time = madeAt_;
    in.timed = timed_;
    // For example, InputMadeAt(500) followed by a key down delivers the key with time 500 and
    // leaves textTimed_ set, so the TextEvent after it also gets 500. A key release or a mouse
    // event in between clears it.
    textTimed_ = timed_ && in.kind == RawInput::Key && in.down;
    timed_ = false;
    DeliverRawInput(in);
  }
  DWORD madeAt_ = 0;
  bool timed_ = false;      // for the next event
  bool textTimed_ = false;  // for the text of the key press just delivered
};

TSink& Sink() {
  static TSink s;
  return s;
}

// The bitmap is at least 1 by 1 even if the presenter reports an empty screen. The dirty region
// starts as the full screen, so the first composition paints everything.
void MakeScreenBitmap() {
  auto& s = S();
  if (s.screen) DeleteObject(s.screen);
  SIZE sz = s.presenter->ScreenSize();
  s.screen = GdiCreateSurfaceBitmap(std::max<int>(1, sz.cx), std::max<int>(1, sz.cy), GetSysColor(COLOR_BACKGROUND));
  if (s.dirty) DeleteObject(s.dirty);
  s.dirty = CreateRectRgn(0, 0, sz.cx, sz.cy);
}

}  // namespace

// The handle changes when the screen is resized, so ask for it again instead of keeping it.
HBITMAP ScreenBitmap() {
  EnsureDisplay();
  return S().screen;
}

// Starts the display on first need. The thread that gets here first becomes the one whose queue
// receives input, because StartDisplay takes CurrentQueue().
void EnsureDisplay() {
  if (!S().started) StartDisplay();
}

void DisplayPump() {
  auto& s = S();
  if (s.presenter && s.presenter->Interactive()) s.presenter->Pump(Sink());
}

// Composes only for an interactive presenter. With any other, SaveScreenPng and GetScreenPixel
// compose when they are called.
void DisplayIdle() {
  if (S().presenter && S().presenter->Interactive()) ComposeScreen();
}

// With QUILLA_READY_LOG naming a file, the input thread appends a line to it
// whenever it has taken all input, drawn what changed and waits, and the
// active window, the focus or the pointer's place differ from the last line:
// a running number, the pointer's place, the active window's caption, the
// focused window's class and the active window's place on the screen (left,
// top, right, bottom; a box that opened is found there). Checks that type into the program through an X
// server wait on it: a window still being made takes no keys yet, and a
// pointer moved after some keys shows when those keys have been handled.
void DisplayReady() {
  // The variable is read once, on the first call; changing it later has no effect.
  static const char* path = std::getenv("QUILLA_READY_LOG");
  if (!path || !*path) return;
  static unsigned lines = 0;
  static HWND lastActive = nullptr, lastFocus = nullptr;
  static POINT lastPt{-1, -1};
  const Globals& g = G();
  HWND active = g.active ? g.active->hwnd : nullptr;
  HWND focus = g.focus ? g.focus->hwnd : nullptr;
  // With lines still 0 the comparison is skipped, so the first call writes a line whatever the
  // state is.
  if (lines && active == lastActive && focus == lastFocus && g.cursorPos.x == lastPt.x && g.cursorPos.y == lastPt.y)
    return;
  lastActive = active;
  lastFocus = focus;
  lastPt = g.cursorPos;
  String caption = g.active ? g.active->text : String();
  // Tabs separate the fields and a newline ends the record, so a caption holding either would
  // break the line for its reader.
  std::replace_if(caption.begin(), caption.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  String cls = g.focus && g.focus->cls ? g.focus->cls->name : String();
  RECT place{};
  if (active) GetWindowRect(active, &place);
  // The file is opened and closed for each line, so the text is flushed and a waiting reader can
  // see it at once. The number rises only when the file opens.
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%u\t%ld,%ld\t%s\t%s\t%ld,%ld,%ld,%ld\n", ++lines, static_cast<long>(lastPt.x),
                 static_cast<long>(lastPt.y), caption.c_str(), cls.c_str(), static_cast<long>(place.left),
                 static_cast<long>(place.top), static_cast<long>(place.right), static_cast<long>(place.bottom));
    std::fclose(f);
  }
}

// Returns false at once, without waiting, when there is no interactive presenter.
bool DisplayWait(int timeoutMs) {
  auto& s = S();
  if (!s.presenter || !s.presenter->Interactive()) return false;
  return s.presenter->Wait(timeoutMs);
}

void DisplayWake() {
  auto& s = S();
  if (s.presenter) s.presenter->Wake();
}

bool DisplayIsInteractive() { return S().presenter && S().presenter->Interactive(); }

// Decodes UTF-8 by the lead byte, which gives the length of the sequence. A lead byte that is the
// very last byte of the text fits no branch and goes out with its own value. If madeAt is given,
// all characters of the text carry that one time.
void DeliverText(const String& text, const DWORD* madeAt) {
  // One character message per code point.
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    UINT cp = c;
    std::size_t n = 1;
    auto cont = [&](std::size_t k) { return static_cast<UINT>(static_cast<unsigned char>(text[i + k]) & 0x3Fu); };
    if (c >= 0xF0 && i + 3 < text.size()) {
      cp = ((c & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < text.size()) {
      // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, the euro sign.
      cp = ((c & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < text.size()) {
      cp = ((c & 0x1Fu) << 6) | cont(1);
      n = 2;
    }
    i += n;
    RawInput in;
    in.kind = RawInput::Text;
    in.codePoint = cp;
    if (madeAt) {
      in.time = *madeAt;
      in.timed = true;
    }
    DeliverRawInput(in);
  }
}

bool DesktopClipboard() { return S().presenter && S().presenter->HasDesktopClipboard(); }
void SetDesktopClipboard(const String& text) {
  if (DesktopClipboard()) S().presenter->SetDesktopClipboardText(text);
}
String GetDesktopClipboard() { return DesktopClipboard() ? S().presenter->GetDesktopClipboardText() : String(); }

// A cursor shape and a cursor picture exclude each other: setting a shape drops the picture, and
// setting a picture puts cursorId to 0, which DisplayCursorImage tests.
void DisplaySetCursor(int id) {
  auto& s = S();
  s.cursorId = id;
  s.cursorImage = {};
  if (s.presenter) s.presenter->SetCursorShape(id);
}

void DisplaySetCursorImage(const TCursorImage& image) {
  auto& s = S();
  s.cursorId = 0;
  s.cursorImage = image;
  if (s.presenter) s.presenter->SetCursorImage(image);
}

// Updates the key states and the pointer's place at once, then queues the input. The state in
// Globals can therefore run ahead of the messages the UI thread has handled so far.
void DeliverRawInput(const RawInput& input) {
  RawInput in = input;
  if (!in.timed) in.time = static_cast<DWORD>(GetTickCount());
  auto& g = G();
  switch (in.kind) {
    case RawInput::Key:
      if (in.down) {
        // Bit 0x80 means down and bit 0x01 is the toggle, which flips only on a real press and not
        // on auto-repeat. From 0x00, a press gives 0x81, a repeat stays 0x81, a release gives
        // 0x01, and the next press gives 0x80.
        if (!(g.asyncKeys[in.vk] & 0x80)) g.asyncKeys[in.vk] ^= 0x01;
        g.asyncKeys[in.vk] |= 0x80;
      } else {
        g.asyncKeys[in.vk] &= 0x7F;
      }
      break;
    case RawInput::MouseMove:
    case RawInput::MouseButton:
    case RawInput::Wheel:
      g.cursorPos = in.pt;
      if (in.kind == RawInput::MouseButton) {
        // Button 0 is left, 1 is right, and any other number counts as middle. Mouse buttons set
        // only the down bit and leave the toggle alone.
        BYTE vk = in.button == 0 ? VK_LBUTTON : in.button == 1 ? VK_RBUTTON : VK_MBUTTON;
        if (in.down) g.asyncKeys[vk] |= 0x80;
        else g.asyncKeys[vk] &= 0x7F;
      }
      break;
    default:
      break;
  }
  // Must come before uiQueue is read, since starting the display is what sets it.
  EnsureDisplay();
  ThreadQueue* q = S().uiQueue;
  if (!q) return;
  PostRaw(q, in);
}

// Takes screen coordinates and adds the rectangle to what ComposeScreen will paint next. It may
// reach past the screen, because ComposeScreen cuts the region to the bitmap.
void DamageScreen(const RECT& r) {
  auto& s = S();
  if (!s.dirty || Empty(r)) return;
  HRGN add = CreateRectRgnIndirect(&r);
  CombineRgn(s.dirty, s.dirty, add, RGN_OR);
  DeleteObject(add);
}

// Gives a top-level window a surface of exactly its own size, at least 1 by 1. A surface that
// already fits is kept with its content; otherwise it is replaced and the window has to be drawn
// again.
void EnsureSurface(Wnd* top) {
  int w = std::max<int>(1, top->rect.right - top->rect.left);
  int h = std::max<int>(1, top->rect.bottom - top->rect.top);
  if (top->surface) {
    GdiPixels px;
    if (GdiGetBitmapPixels(top->surface, &px) && px.width == w && px.height == h) return;
    FreeSurface(top);
  }
  top->surface = TakeSpareSurface(w, h, GetSysColor(COLOR_BTNFACE));
  // Damage is in the window's own coordinates, with 0,0 at its top left corner. A new surface is
  // damaged as a whole.
  top->damage = {0, 0, w, h};
  // The handler holds a bare pointer to the window, so FreeSurface must run before the window is
  // destroyed.
  GdiSetDamageHandler(top->surface, [top](const RECT& r) { top->damage = Union(top->damage, r); });
}

void FreeSurface(Wnd* top) {
  if (!top->surface) return;
  // Detached first, so drawing that still reaches the retired bitmap cannot touch this window's
  // damage.
  GdiSetDamageHandler(top->surface, nullptr);
  RetireSurface(top->surface);
  top->surface = nullptr;
}

}  // namespace win

using namespace win;

int DisplayCursorId() { return S().cursorId; }

bool DisplayCursorImage(int* width, int* height, int* hotX, int* hotY, std::vector<std::uint32_t>* argb) {
  const TCursorImage& c = S().cursorImage;
  // An id other than 0 means a shape is in use and there is no picture to report; the outputs stay
  // untouched. Each output pointer may be null.
  if (S().cursorId != 0) return false;
  if (width) *width = c.width;
  if (height) *height = c.height;
  if (hotX) *hotX = c.hotX;
  if (hotY) *hotY = c.hotY;
  if (argb) *argb = c.argb;
  return true;
}

void StartDisplay() {
  if (!S().started) StartDisplay(CreatePresenter());
}

// Takes ownership of the presenter and makes the calling thread the display thread. A null
// presenter changes nothing, so a later EnsureDisplay tries again.
void StartDisplay(std::unique_ptr<TPresenter> presenter) {
  auto& s = S();
  if (!presenter) return;
  s.presenter = std::move(presenter);
  // Set before the steps below, so an EnsureDisplay reached from one of them does not start a
  // second presenter.
  s.started = true;
  // Passes on a title that was set before there was a presenter.
  if (!s.title.empty()) s.presenter->SetTitle(s.title);
  SIZE sz = s.presenter->ScreenSize();
  GdiSetScreenSize(sz.cx, sz.cy);
  GdiSetWorkArea({0, 0, sz.cx, sz.cy});
  Desktop()->rect = Desktop()->client = {0, 0, sz.cx, sz.cy};
  s.uiQueue = CurrentQueue();
  s.uiQueue->isDisplayThread = true;
  MakeScreenBitmap();
  InstallSessionEndSignals();
}

void SetDisplayTitle(const String& title) {
  auto& s = S();
  if (s.title == title) return;
  s.title = title;
  if (s.presenter) s.presenter->SetTitle(title);
}

String DisplayTitle() { return S().title; }

const char* DisplayName() {
  EnsureDisplay();
  return S().presenter->Name();
}

bool DisplayInteractive() {
  EnsureDisplay();
  return S().presenter->Interactive();
}

// Replaces the screen bitmap and marks all of it dirty, after the screen size, work area and
// desktop rectangle have been brought to the new size. The maximized windows are then resized from
// a copy of the child list, so a change to the list during SetWindowPos cannot upset the loop.
void SetScreenSize(int width, int height) {
  EnsureDisplay();
  width = std::max(1, width);
  height = std::max(1, height);
  auto& s = S();
  GdiSetScreenSize(width, height);
  GdiSetWorkArea({0, 0, width, height});
  Desktop()->rect = Desktop()->client = {0, 0, width, height};
  if (s.screen) RetireSurface(s.screen);  // a screen DC may still draw on it
  s.screen = GdiCreateSurfaceBitmap(width, height, GetSysColor(COLOR_BACKGROUND));
  if (s.dirty) DeleteObject(s.dirty);
  s.dirty = CreateRectRgn(0, 0, width, height);
  // Maximized windows follow the work area.
  for (Wnd* w : std::vector<Wnd*>(Desktop()->children))
    if (w->style & WS_MAXIMIZE) SetWindowPos(w->hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void InvalidateScreen() {
  EnsureDisplay();
  // Simply larger than any expected screen, 1048576 pixels each way; ComposeScreen cuts it down to
  // the bitmap.
  DamageScreen({0, 0, 1 << 20, 1 << 20});
}

// Repaints only the dirty part of the screen: first the background, then the windows from bottom
// to top, then the overlay. The result goes to the presenter with the list of changed rectangles.
// If nothing is dirty, it returns without calling Present.
void ComposeScreen() {
  EnsureDisplay();
  auto& s = S();
  // Collect what windows drew since the last composition.
  for (Wnd* w : Desktop()->children) {
    if (Empty(w->damage)) continue;
    // Moves the damage from window to screen coordinates: {0, 0, 10, 10} in a window at 100,50
    // becomes {100, 50, 110, 60}. Damage of a window that is not really visible is dropped.
    if (ReallyVisible(w)) DamageScreen(Offset(w->damage, w->rect.left, w->rect.top));
    w->damage = {};
  }
  GdiPixels screenPx;
  GdiGetBitmapPixels(s.screen, &screenPx);
  HRGN bounds = CreateRectRgn(0, 0, screenPx.width, screenPx.height);
  CombineRgn(s.dirty, s.dirty, bounds, RGN_AND);
  DeleteObject(bounds);
  std::vector<RECT> rects = GdiRegionRects(s.dirty);
  if (rects.empty()) return;
  // The rectangles are already copied out, so the region can be emptied and collect damage for the
  // next composition.
  SetRectRgn(s.dirty, 0, 0, 0, 0);

  cairo_t* cr = cairo_create(GdiBitmapSurface(s.screen));
  // SOURCE replaces pixels instead of blending, so the alpha in a window's surface does not let
  // the windows below show through.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const RECT& r : rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  // This clip holds for all painting below, the overlay included, so pixels outside the dirty
  // rectangles keep their old content.
  cairo_clip(cr);
  COLORREF bg = GetSysColor(COLOR_BACKGROUND);
  cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
  cairo_paint(cr);
  // The last child is the bottommost, so going backwards lets higher windows paint over lower
  // ones.
  for (auto it = Desktop()->children.rbegin(); it != Desktop()->children.rend(); ++it) {
    Wnd* w = *it;
    if (!w->Visible() || (w->style & WS_MINIMIZE) || !w->surface) continue;
    // A cairo clip can only shrink. Without the save and restore, each window would be cut to the
    // shapes of those drawn before it.
    cairo_save(cr);
    cairo_rectangle(cr, w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    cairo_clip(cr);
    // The region is in window coordinates and is intersected with the window's rectangle already
    // clipped. An empty region leaves an empty clip, and the window does not show.
    if (w->windowRgn) {
      for (const RECT& r : GdiRegionRects(w->windowRgn))
        cairo_rectangle(cr, w->rect.left + r.left, w->rect.top + r.top, r.right - r.left, r.bottom - r.top);
      cairo_clip(cr);
    }
    cairo_set_source_surface(cr, GdiBitmapSurface(w->surface), w->rect.left, w->rect.top);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (s.overlay && s.overlayShown) {
    // The overlay has transparent pixels, so it is blended; SOURCE would wipe out the screen under
    // them.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, s.overlay, s.overlayRect.left, s.overlayRect.top);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  // Cairo may hold back drawing, so it is flushed before the presenter reads the pixels directly.
  cairo_surface_flush(GdiBitmapSurface(s.screen));
  TScreenImage img;
  img.pixels = screenPx.data;
  img.stride = screenPx.stride;
  img.width = screenPx.width;
  img.height = screenPx.height;
  s.presenter->Present(img, rects);
}

namespace {
// The screen under the overlay is composed again where it was shown.
void DamageOverlay() {
  auto& s = S();
  if (s.overlay && s.overlayShown) DamageScreen(s.overlayRect);
}
}  // namespace

// Replaces the overlay with a copy of the picture, so the bitmaps are not needed afterwards. The
// new overlay is hidden at 0,0 until PlaceScreenOverlay shows it. A null or unreadable picture
// just removes the old one.
void SetScreenOverlay(HBITMAP picture, HBITMAP mask) {
  EnsureDisplay();
  auto& s = S();
  // Must run while the old picture and its place are still set, or the old image would stay on the
  // screen.
  DamageOverlay();
  if (s.overlay) cairo_surface_destroy(s.overlay);
  s.overlay = nullptr;
  s.overlayShown = false;
  s.overlayRect = {};
  GdiPixels src;
  if (!picture || !GdiGetBitmapPixels(picture, &src) || src.width <= 0 || src.height <= 0) return;
  GdiPixels bits;
  bool masked = mask && GdiGetBitmapPixels(mask, &bits);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.width, src.height);
  cairo_surface_flush(out);
  unsigned char* data = cairo_image_surface_get_data(out);
  int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < src.height; ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(src.data) +
                                                              static_cast<std::ptrdiff_t>(y) * src.stride);
    const std::uint32_t* m = nullptr;
    if (masked && y < bits.height)
      m = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(bits.data) +
                                                 static_cast<std::ptrdiff_t>(y) * bits.stride);
    auto* to = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < src.width; ++x) {
      // Only the mask's colour bits count: 0x00FFFFFF makes the pixel transparent, while
      // 0xFF000000 keeps it. Pixels the mask does not reach stay opaque.
      bool clear = m && x < bits.width && (m[x] & 0x00FFFFFFu) != 0;
      to[x] = clear ? 0u : (from[x] | 0xFF000000u);
    }
  }
  // Cairo has to be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(out);
  s.overlay = out;
  s.overlayRect = {0, 0, src.width, src.height};
}

void PlaceScreenOverlay(int x, int y, bool shown) {
  EnsureDisplay();
  auto& s = S();
  if (!s.overlay) return;
  RECT r{x, y, x + s.overlayRect.right - s.overlayRect.left, y + s.overlayRect.bottom - s.overlayRect.top};
  // Nothing changes on the screen if the overlay stays hidden or stays shown at the same place.
  // The position is still stored, so a hidden overlay can be moved.
  if (shown == s.overlayShown && (!shown || (r.left == s.overlayRect.left && r.top == s.overlayRect.top))) {
    s.overlayRect = r;
    return;
  }
  // The first call marks the old place and the second the new one. Moving from x 10 to x 20 thus
  // restores the strip left behind and paints the new spot. Each call does nothing while the
  // overlay is hidden.
  DamageOverlay();
  s.overlayRect = r;
  s.overlayShown = shown;
  DamageOverlay();
}

bool GetScreenOverlay(RECT* where) {
  auto& s = S();
  if (!s.overlay || !s.overlayShown) return false;
  if (where) *where = s.overlayRect;
  return true;
}

namespace {
bool WritePng(cairo_surface_t* surface, const String& path) {
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool SaveScreenPng(const String& path) {
  ComposeScreen();
  return WritePng(GdiBitmapSurface(S().screen), path);
}

// Reads the surface of the top-level window, not the screen, so other windows covering it and the
// overlay do not appear in the picture.
bool SaveWindowPng(HWND hwnd, const String& path) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return false;
  Wnd* top = TopLevelOf(w);
  if (!top->surface) return false;
  POINT o = SurfaceOrigin(w);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (width <= 0 || height <= 0) return false;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(out);
  // Shifts the surface so that the window's corner lands at 0,0: with an origin of 30,40 the
  // surface is drawn at -30,-40, and the image's edges cut off the rest.
  cairo_set_source_surface(cr, GdiBitmapSurface(top->surface), -o.x, -o.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  bool ok = WritePng(out, path);
  cairo_surface_destroy(out);
  return ok;
}

// Fills pixels with rows packed without padding, width values each, in cairo's premultiplied ARGB.
// On failure it returns false and leaves the outputs as they were.
bool LoadPngPixels(const String& path, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even on failure, and it must be released too.
    cairo_surface_destroy(s);
    return false;
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  pixels->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w) * 4);
  // In RGB24 the top byte is undefined, so it is set to opaque to match the ARGB layout.
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24)
    for (auto& p : *pixels) p |= 0xFF000000u;
  cairo_surface_destroy(s);
  *width = w;
  *height = h;
  return true;
}

// Composes first, so the colour includes the latest drawing. A point outside the screen gives
// CLR_INVALID.
COLORREF GetScreenPixel(int x, int y) {
  ComposeScreen();
  GdiPixels px;
  if (!GdiGetBitmapPixels(S().screen, &px) || x < 0 || y < 0 || x >= px.width || y >= px.height) return CLR_INVALID;
  std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(px.data) +
                                                           static_cast<std::ptrdiff_t>(y) * px.stride + x * 4);
  // The pixel holds red in the higher bits, while COLORREF holds it in the lowest byte: 0xFF102030
  // becomes RGB(0x10, 0x20, 0x30), which is 0x00302010.
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

namespace {
int gBeeps = 0;
}  // namespace

int BeepCount() { return gBeeps; }

// The beep is counted even when there is no presenter to sound it, so BeepCount works without a
// display.
BOOL MessageBeep(UINT) {
  ++gBeeps;
  auto& s = S();
  if (s.presenter) s.presenter->Beep();
  return TRUE;
}
