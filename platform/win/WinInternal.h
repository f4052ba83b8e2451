// The window system's own records: window objects, classes, per-thread
// queues and the shared state. Private to platform/win.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "gdi/GdiSurface.h"
#include "win/WinUser.h"

namespace win {

struct WndClass {
  String name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::vector<BYTE> extraBytes;
};

struct ScrollBar {
  int min = 0;
  int max = 100;
  int page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = 0;  // ESB_ bits
};

// One step of working out the visible part of a window (surface
// coordinates): the rectangle, cut by the window region `rgn` placed at `at`
// when given, or that region alone, combined with what came before by `mode`.
struct VisibleStep {
  int mode = 0;
  bool hasRect = false;
  RECT rect{};
  HRGN rgn = nullptr;
  POINT at{};
  bool operator==(const VisibleStep& o) const {
    return mode == o.mode && hasRect == o.hasRect && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && rgn == o.rgn && at.x == o.at.x &&
           at.y == o.at.y;
  }
};

struct VisibleSteps {
  unsigned regionSerial = 0;  // window regions set so far: a region may reuse a freed one's handle
  std::vector<VisibleStep> list;
  bool operator==(const VisibleSteps& o) const { return regionSerial == o.regionSerial && list == o.list; }
};

// The visible part last worked out for a window and the steps that gave it.
struct VisibleCache {
  bool valid = false;
  VisibleSteps steps;
  std::vector<RECT> rects;
};

// Counts the window regions set, for VisibleSteps.
unsigned WindowRegionSerial();

struct Wnd {
  HWND hwnd = nullptr;
  WndClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  String text;
  Wnd* parent = nullptr;  // the desktop for top-level windows
  Wnd* owner = nullptr;
  std::vector<Wnd*> children;  // z-order, topmost first
  RECT rect{};                 // window rectangle in the parent's client coordinates
  RECT client{};               // client rectangle in the same coordinates
  RECT normalRect{};           // where SW_RESTORE returns to
  std::vector<BYTE> extra;
  std::vector<std::pair<String, HANDLE>> props;
  DWORD threadId = 0;
  bool messageOnly = false;
  bool destroying = false;
  bool destroyed = false;
  int busy = 0;  // nesting of calls into the window procedure
  bool redraw = true;  // WM_SETREDRAW
  // Painting. The update region is in window coordinates.
  HRGN update = nullptr;
  bool erase = false;
  bool ncPaint = false;
  // When only scroll bars changed since the frame was last painted: the
  // part of them to paint again (window coordinates). ncPart is what the
  // frame painting under way is limited to; empty means the whole frame.
  bool ncBarsOnly = false;
  RECT ncBars{};
  RECT ncPart{};
  bool internalPaint = false;
  bool inPaintList = false;
  HRGN windowRgn = nullptr;  // window coordinates; owned
  VisibleCache visible[2][2];  // by client only, by children clipped
  ScrollBar bars[2];
  bool barDisabled[2] = {false, false};
  // Top-level windows only: the backing surface and what was drawn since the
  // last composition (surface coordinates).
  HBITMAP surface = nullptr;
  RECT damage{};
  bool trackLeave = false;
  bool ncActive = false;  // the caption shows as active (WM_NCACTIVATE)

  bool IsTopLevel() const;
  bool Visible() const { return (style & WS_VISIBLE) != 0; }
  bool Child() const { return (style & WS_CHILD) != 0; }
};

// ---------------------------------------------------------------------------
// Per-thread queues

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  struct ThreadQueue* sender = nullptr;  // nullptr for SendNotifyMessage
};

// Input as it arrived from the presenter, turned into messages when it is
// retrieved so that capture and focus changes made by earlier messages decide
// where later input goes.
struct RawInput {
  enum Kind { Key, Text, MouseMove, MouseButton, Wheel } kind = Key;
  BYTE vk = 0;
  bool down = false;
  bool extended = false;
  UINT codePoint = 0;
  int button = 0;  // 0 left, 1 right, 2 middle
  POINT pt{};
  int delta = 0;
  DWORD time = 0;
  bool timed = false;  // time is when the input was made; else it is stamped on delivery
  // A key press's number; on text, the number of the key press that brought
  // it (0 for text an input method committed on its own).
  std::uint64_t keySerial = 0;
};

struct QueueItem {
  bool raw = false;
  MSG msg;
  RawInput input;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;  // milliseconds on the steady clock
};

struct Hook {
  int type = 0;
  HOOKPROC proc = nullptr;
  HHOOK handle = nullptr;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false;
  std::deque<QueueItem> items;         // posted messages and input, in arrival order
  std::deque<SentMessage*> sent;       // from other threads
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;           // UI thread only
  std::vector<Hook> hooks;             // UI thread only, newest first
  std::vector<Wnd*> paintList;         // windows with something to paint
  int inSend = 0;
  MSG current;                         // last retrieved, for GetMessageTime/Pos
  // The text of a key press arrives apart from it: which key press posted
  // text would belong to, the key press last retrieved, the key presses whose
  // handling is under way (their text waits) and the last one whose text was
  // dropped because a handler consumed the key.
  std::uint64_t keySerial = 0;
  std::uint64_t textOwnerKey = 0;
  std::uint64_t currentKey = 0;
  std::vector<std::uint64_t> heldKeys;
  std::uint64_t droppedKey = 0;
  bool isDisplayThread = false;
};

// The queue of the calling thread (created on first use).
ThreadQueue* CurrentQueue();
// nullptr if that thread has none. The queue lives on while the caller
// holds it, even when its thread ends meanwhile.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
void Wake(ThreadQueue* q);

// The end of the session (Session.cpp): SIGTERM and SIGHUP are caught once
// the display starts; the display thread's message retrieval sends
// WM_ENDSESSION to its top-level windows when one arrived. From then on no
// message box waits for an answer.
void InstallSessionEndSignals();
void CheckSessionEnd();
bool SessionEnding();
// Ends the session as SIGTERM does (the display went away).
void EndSessionNow();

// ---------------------------------------------------------------------------
// Shared state

Wnd* FromHandle(HWND hwnd);  // nullptr when not a live window
Wnd* Desktop();
DWORD ThreadOf(HWND hwnd);

struct Globals {
  Wnd* active = nullptr;
  Wnd* focus = nullptr;
  Wnd* capture = nullptr;
  Wnd* mouseOver = nullptr;  // the window last under the pointer
  POINT cursorPos{};
  HCURSOR cursor = nullptr;
  int cursorShow = 0;
  BYTE keys[256] = {};       // state as of the last message retrieved
  BYTE asyncKeys[256] = {};  // state as the devices report it now
  UINT doubleClickTime = 500;
  // Last button press, for double clicks.
  HWND lastClickWnd = nullptr;
  UINT lastClickMsg = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPt{};
  bool lastClickWasDouble = false;
  // Caret.
  HWND caretWnd = nullptr;
  POINT caretPos{};
  SIZE caretSize{};
  int caretHidden = 0;
  bool caretDrawn = false;
  bool appActive = false;
  // TrackMouseEvent(TME_HOVER): the window, how long the pointer must rest
  // and where and since when it rests.
  HWND hoverWnd = nullptr;
  UINT hoverTime = 400;
  std::uint64_t hoverSince = 0;
  POINT hoverPt{};
};
Globals& G();

// Calls a window procedure (with the WH_CALLWNDPROC hooks) on this thread.
LRESULT CallProc(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
// Frees a destroyed window object once nothing is inside its procedure.
void ReleaseWnd(Wnd* w);

// Geometry helpers.
POINT ScreenOrigin(Wnd* w);  // the window's top-left corner on the screen
POINT ClientScreenOrigin(Wnd* w);
Wnd* TopLevelOf(Wnd* w);
POINT SurfaceOrigin(Wnd* w);  // window's top-left corner in its top-level surface
bool ReallyVisible(Wnd* w);   // visible together with all its ancestors
void NcMetrics(DWORD style, DWORD exStyle, RECT* insets, int* captionHeight);

// Painting.
void AddPaint(Wnd* w);
void RemovePaint(Wnd* w);
void InvalidateWindow(Wnd* w, const RECT* windowRect, bool erase, bool frame, bool children);
void ParentInvalidate(Wnd* w, const RECT& rectInParent);
void DamageScreen(const RECT& screenRect);
void EnsureSurface(Wnd* top);
void RetireSurface(HBITMAP bmp);
// A surface of `width` x `height` filled with `fill`: a retired one of that
// size when there is one, else a new one.
HBITMAP TakeSpareSurface(int width, int height, COLORREF fill);
HBITMAP ScreenBitmap();  // the composed screen
void FreeSurface(Wnd* top);
void ForgetDCs(Wnd* w);
bool PaintNow(Wnd* w, bool recurse);
HRGN VisibleRegion(Wnd* w, bool clientOnly, bool clipChildren);

// Activation and focus after a window disappears.
void WindowHidden(Wnd* w);
void WindowGone(Wnd* w);
bool ActivateWindow(Wnd* w, WORD how);

// The caret: taken off the screen while its window paints or scrolls and
// put back after; CaretTick blinks it and says when it next needs to (-1:
// never).
void CaretHide();
void CaretRestore();
int CaretTick();
// Posts WM_MOUSEHOVER when the pointer has rested long enough; says when to
// look again (-1: nothing tracked).
int HoverTick();

// Timers of a window that is going away.
void KillTimersOfWindow(HWND hwnd);

// Hooks.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* any);
bool HasHooks(int type);

// Input, turned into messages.
bool ResolveInput(const RawInput& in, MSG* out);
void DeliverRawInput(const RawInput& in);
void DeliverText(const String& text, const DWORD* madeAt = nullptr);
void PostRaw(ThreadQueue* q, const RawInput& in);

// The presenter's desktop clipboard, when it has one.
bool DesktopClipboard();
void SetDesktopClipboard(const String& text);
String GetDesktopClipboard();
void DisplaySetCursor(int id);
bool DisplayIsInteractive();

// The presenter.
void EnsureDisplay();
void DisplayIdle();  // compose and present what changed
void DisplayReady();  // about to wait for input: QUILLA_READY_LOG (Screen.cpp)
bool DisplayWait(int timeoutMs);
void DisplayWake();
void DisplayPump();

// Small rectangle helpers.
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Offset(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (Empty(r)) return {};
  return r;
}
inline RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::uint64_t NowMs();

}  // namespace win
