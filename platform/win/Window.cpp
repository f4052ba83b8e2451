// Window objects: classes, handles, creation and destruction, the window
// tree, window data, geometry, z-order and show states.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "win/MenuInternal.h"
#include "win/WinInternal.h"

namespace win {

namespace {
// Goes up once for each SetWindowRgn call that finds its window, also when that call takes the
// region away. A reader that keeps the last value can tell that some window's region was set
// since, but not which one.
unsigned windowRegionSerial = 0;
}  // namespace

unsigned WindowRegionSerial() { return windowRegionSerial; }

namespace {

// A null wnd marks a slot as free. gen outlives the window, so the next window put in the slot
// gets a different number and handles to the old one stop matching.
struct Slot {
  Wnd* wnd = nullptr;
  std::uint32_t gen = 0;
};

// Handles are slot numbers with a generation count above them, so that a
// handle of a destroyed window never names a later one.
struct HandleTable {
  // Held shared by lookups and alone by Allocate and Unregister, the two places that change slots
  // and the free list.
  std::shared_mutex lock;
  std::vector<Slot> slots{1};  // slot 0 is never used
  // Slots given back by Unregister. Allocate takes the last one freed first, so slot numbers are
  // reused quickly and the generation has to tell old handles from new.
  std::vector<std::uint32_t> free;
};

HandleTable& Table() {
  static HandleTable t;
  return t;
}

// Windows send themselves message after message: each thread keeps the
// handle it looked up last, good until any window goes (a handle once given
// names its window until then).
std::atomic<std::uint64_t> unregistrations{0};
// These three belong together: lastWnd may be used for lastHandle only while lastUnregistrations
// still equals the shared counter. One window unregistered by any thread therefore makes every
// thread go back to the table.
thread_local HWND lastHandle = nullptr;
thread_local Wnd* lastWnd = nullptr;
thread_local std::uint64_t lastUnregistrations = 0;

// The low 20 bits of a handle hold the slot, the bits above them the generation. Slot 5 in
// generation 3 gives (3 << 20) | 5 = 0x300005.
constexpr std::uintptr_t kSlotBits = 20;

// Enters w in the table and returns its handle. Since both the generation and the slot are at
// least 1, the handle is never null.
HWND Allocate(Wnd* w) {
  auto& t = Table();
  std::unique_lock l(t.lock);
  std::uint32_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  // The reference is taken only after emplace_back, because growing the vector can move every
  // slot.
  Slot& s = t.slots[slot];
  // Generations run from 1 to 1023 and wrap: 1023 + 1 = 1024, which the mask turns into 0 and the
  // next line into 1.
  s.gen = (s.gen + 1) & 0x3FF;
  if (s.gen == 0) s.gen = 1;
  s.wnd = w;
  return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(s.gen) << kSlotBits) | slot);
}

// Goes by the slot bits alone and does not compare the generation, so h must be the handle of a
// window that is still registered. A slot that is already empty is left as it is, which keeps it
// from entering the free list twice.
void Unregister(HWND h) {
  auto& t = Table();
  std::unique_lock l(t.lock);
  auto v = reinterpret_cast<std::uintptr_t>(h);
  auto slot = static_cast<std::uint32_t>(v & ((1u << kSlotBits) - 1));
  if (slot < t.slots.size() && t.slots[slot].wnd) {
    t.slots[slot].wnd = nullptr;
    t.free.push_back(slot);
    // Counted after the slot is emptied and with the lock still held: a thread that sees the new
    // count drops its cached window and then finds the slot empty in the table.
    unregistrations.fetch_add(1, std::memory_order_acq_rel);
  }
}

// Orders class names without regard to case, so "Button" and "BUTTON" are the same key. The casts
// to unsigned char are needed because std::tolower is undefined for negative char values.
struct NoCase {
  bool operator()(const String& a, const String& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  }
};

// The map owns the classes, while windows point at them with plain pointers in cls. Each class is
// a separate heap object, so adding others does not move it; UnregisterClass must not erase one
// that a window still uses.
std::map<String, std::unique_ptr<WndClass>, NoCase>& Classes() {
  static std::map<String, std::unique_ptr<WndClass>, NoCase> c;
  return c;
}

// Atoms are handed out in rising order from 0xC000. The number is not kept with the class, so
// every class lookup here goes by name.
std::atomic<ATOM> nextAtom{0xC000};

// The parent of message-only windows. Keeping them out of the desktop's children keeps them out of
// z-order, hit testing and EnumWindows. It is never entered in the handle table; FindWindowEx
// reaches it through HWND_MESSAGE.
Wnd* MessageRoot() {
  static Wnd root;
  return &root;
}

// Takes w out of the list only. w->parent still points at the old parent afterwards, and the
// caller has to set it if w lives on.
void RemoveChild(Wnd* parent, Wnd* w) {
  if (!parent) return;
  auto& c = parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

bool Topmost(const Wnd* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Whether a top-level window stacks with the top-most ones: it is top-most
// itself, or one of its owners is, since an owned window is never drawn
// under its owner. (The chain is cut short should owners ever form a loop.)
bool InTopBand(const Wnd* w) {
  for (int depth = 0; w && depth < 64; w = w->owner, ++depth)
    if (Topmost(w)) return true;
  return false;
}

// Makes the windows w owns, and theirs, top-most or not with it.
void SetOwnedTopmost(Wnd* w, bool on, int depth = 0) {
  // Owners that form a loop would otherwise recurse without end; the limit is the same as in
  // InTopBand.
  if (depth >= 64) return;
  // No window keeps a list of what it owns, so the owned ones are found among all top-level
  // windows. Only style bits change here, not the order, which is why the list can be walked
  // directly. Callers still have to move the windows to their new band.
  for (Wnd* x : Desktop()->children) {
    if (x->owner != w || x == w) continue;
    if (on) x->exStyle |= WS_EX_TOPMOST;
    else x->exStyle &= ~WS_EX_TOPMOST;
    SetOwnedTopmost(x, on, depth + 1);
  }
}

// Puts w into its parent's list: at the top of its band, after `after`, or
// at the bottom.
void InsertZ(Wnd* w, HWND after) {
  // The front of the list is the top of the stack. Top-most windows form a band at the front of
  // the desktop's list, and each branch below keeps that band unbroken. The WS_EX_TOPMOST bits
  // must be right before the call, since they decide the band.
  auto& c = w->parent->children;
  // w comes out first, so that the positions found below are not shifted by its old place and no
  // iterator is taken before the erase.
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
  const bool desktop = w->parent == Desktop();
  // The highest place w may take. With top-most T1, T2 and normal A, B in the list, a normal
  // window starts at index 2, a top-most one at index 0.
  auto bandStart = c.begin();
  if (desktop && !InTopBand(w))
    bandStart = std::find_if(c.begin(), c.end(), [](Wnd* x) { return !InTopBand(x); });
  // The three constants mean the same here, the top of w's own band; the change of band itself is
  // made by SetWindowPos before it calls this.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    c.insert(bandStart, w);
  } else if (after == HWND_BOTTOM) {
    if (desktop && InTopBand(w)) {
      auto bandEnd = std::find_if(c.begin(), c.end(), [](Wnd* x) { return !InTopBand(x); });
      c.insert(bandEnd, w);
    } else {
      c.push_back(w);
    }
  } else {
    // A handle that names no window, or one that is not a sibling, falls back to the top of the
    // band.
    Wnd* a = FromHandle(after);
    auto it = a ? std::find(c.begin(), c.end(), a) : c.end();
    if (it == c.end()) {
      c.insert(bandStart, w);
    } else {
      // Never above the band's start: in T1, T2, A, B a normal window asked to go after T1 gets
      // max(1, 2) = 2 and lands below T2. A top-most one asked to go after A gets min(3, 2) = 2
      // just below.
      auto at = std::max(it + 1, bandStart);
      // A top-most window placed after a window of the lower band goes to
      // the bottom of its own band instead.
      if (desktop && InTopBand(w))
        at = std::min(at, std::find_if(c.begin(), c.end(), [](Wnd* x) { return !InTopBand(x); }));
      c.insert(at, w);
    }
  }
}

// Owned windows stay above their owner.
void RaiseOwned(Wnd* owner) {
  // Collected first, because InsertZ reorders the very list being searched.
  std::vector<Wnd*> owned;
  for (Wnd* x : Desktop()->children)
    if (x->owner == owner && x != owner) owned.push_back(x);
  // Keep their relative order: raise the lowest first.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    InsertZ(*it, HWND_TOP);
    // Each raised window then lifts the windows it owns, so they end up above it again.
    RaiseOwned(*it);
  }
}

int DefaultSize(int v, int fallback) { return v == CW_USEDEFAULT ? fallback : v; }

// WM_DESTROY goes from the parent down. All handles in the tree are still registered at this
// point, so a procedure can still reach its children while handling it. NcDestroy follows and
// works from the bottom up.
void SendDestroy(Wnd* w) {
  CallProc(w, WM_DESTROY, 0, 0);
  std::vector<Wnd*> kids = w->children;
  for (Wnd* c : kids)
    if (!c->destroyed) SendDestroy(c);
}

void NcDestroy(Wnd* w) {
  // A copy is needed: each child's NcDestroy takes the child out of w->children through
  // RemoveChild.
  std::vector<Wnd*> kids = w->children;
  for (Wnd* c : kids)
    if (!c->destroyed) NcDestroy(c);
  CallProc(w, WM_NCDESTROY, 0, 0);
  // Set only after WM_NCDESTROY, so that the handle still passes IsWindow inside that last
  // message. From here ThreadOf answers 0 for it, although FromHandle finds the window until
  // Unregister runs.
  w->destroyed = true;
  // From here to the surface, everything that refers to the window by handle or pointer is dropped
  // while w is still allocated.
  MenuWindowDestroyed(w->hwnd);
  KillTimersOfWindow(w->hwnd);
  RemovePaint(w);
  ForgetDCs(w);
  if (G().mouseOver == w) G().mouseOver = nullptr;
  if (G().caretWnd == w->hwnd) {
    G().caretWnd = nullptr;
    G().caretDrawn = false;
  }
  RemoveChild(w->parent, w);
  // Children still listed, such as one created by a handler during the teardown, must not keep a
  // pointer to a window about to be freed.
  for (Wnd* c : w->children) c->parent = nullptr;
  w->children.clear();
  Unregister(w->hwnd);
  FreeSurface(w);
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = nullptr;
  if (w->update) DeleteObject(w->update);
  w->update = nullptr;
  // Frees w unless one of its procedures is still running, in which case the last CallProc to
  // return does it. w must not be touched after this line.
  ReleaseWnd(w);
}

// A window counts as part of its own subtree. SetParent relies on this to refuse a window as its
// own parent.
bool InSubtree(Wnd* root, Wnd* w) {
  for (; w; w = w->parent)
    if (w == root) return true;
  return false;
}

}  // namespace

// Decided by the actual parent, not by the WS_CHILD style. Message-only windows hang from
// MessageRoot and so are not top-level.
bool Wnd::IsTopLevel() const { return parent == Desktop(); }

Wnd* FromHandle(HWND hwnd) {
  auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  if (v == 0) return nullptr;
  // The count is read before the table. If a window is unregistered in between, the cache is
  // stored with the older count and misses next time, instead of giving out a stale pointer.
  const std::uint64_t gone = unregistrations.load(std::memory_order_acquire);
  if (hwnd == lastHandle && gone == lastUnregistrations) return lastWnd;
  auto& t = Table();
  std::shared_lock l(t.lock);
  auto slot = static_cast<std::uint32_t>(v & ((1u << kSlotBits) - 1));
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  // The generation check turns away old handles: once slot 5 is reused in generation 4, handle
  // 0x300005 carries 3 and finds nothing.
  if (!s.wnd || (v >> kSlotBits) != s.gen) return nullptr;
  lastHandle = hwnd;
  lastWnd = s.wnd;
  lastUnregistrations = gone;
  return s.wnd;
}

// Safe from any thread: the window is looked at only under the table's lock,
// or, when it is the window this thread looked up last and belongs to this
// thread (only its own thread destroys a window), without it.
DWORD ThreadOf(HWND hwnd) {
  auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  if (v != 0 && hwnd == lastHandle && unregistrations.load(std::memory_order_acquire) == lastUnregistrations) {
    const DWORD self = GetCurrentThreadId();
    // A cached window of another thread is not read here, as its own thread may be destroying it;
    // that case goes on to the lookup under the lock.
    if (lastWnd->threadId == self) return lastWnd->destroyed ? 0 : self;
  }
  auto& t = Table();
  std::shared_lock l(t.lock);
  auto slot = static_cast<std::uint32_t>(v & ((1u << kSlotBits) - 1));
  if (v == 0 || slot == 0 || slot >= t.slots.size()) return 0;
  const Slot& s = t.slots[slot];
  // A window marked as destroyed but not yet unregistered already counts as gone, unlike in
  // FromHandle.
  if (!s.wnd || (v >> kSlotBits) != s.gen || s.wnd->destroyed) return 0;
  return s.wnd->threadId;
}

// Made on first use and never freed. Its client area begins at (0, 0), so the rect of a top-level
// window is in screen coordinates. It is given no procedure here, and it has a real handle like
// other windows.
Wnd* Desktop() {
  static Wnd* d = [] {
    auto* w = new Wnd;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    w->threadId = 1;  // belongs to no thread of the program; nothing is ever queued for it
    w->hwnd = Allocate(w);
    w->rect = w->client = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return w;
  }();
  return d;
}

Globals& G() {
  static Globals g;
  return g;
}

// Both conditions are needed: destroyed says that the teardown is done, busy == 0 that no
// procedure of this window is still on the stack.
void ReleaseWnd(Wnd* w) {
  if (w->destroyed && w->busy == 0) delete w;
}

// Runs the window's procedure directly, after the WH_CALLWNDPROC hooks. The procedure may destroy
// the window, and w may then be freed on return, so callers keep the handle and check IsWindow
// before they use w again.
LRESULT CallProc(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->proc) return 0;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, w->hwnd};
    bool any = false;
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp), &any);
  }
  // Keeps w allocated while its procedure runs. If a handler destroys its own window, ReleaseWnd
  // finds busy at 1 and leaves the object; the count drops to 0 below and it is deleted there.
  ++w->busy;
  LRESULT r;
  try {
    r = w->proc(w->hwnd, msg, wParam, lParam);
  } catch (...) {
    // An exception must lower the count as well, or a destroyed window would never be freed.
    --w->busy;
    ReleaseWnd(w);
    throw;
  }
  --w->busy;
  if (w->destroyed && w->busy == 0) delete w;
  return r;
}

// Climbs until it meets a top-level window, a message-only window or one without a parent. The
// desktop and null come back unchanged.
Wnd* TopLevelOf(Wnd* w) {
  while (w && w->parent && !w->IsTopLevel() && !w->messageOnly) w = w->parent;
  return w;
}

// A window's rect is relative to its parent's client area. With the parent's client origin at
// (100, 130) on the screen, a child at (10, 20) starts at (110, 150).
POINT ScreenOrigin(Wnd* w) {
  if (!w || w == Desktop()) return {0, 0};
  if (!w->parent || w->messageOnly) return {w->rect.left, w->rect.top};
  POINT p = ClientScreenOrigin(w->parent);
  return {p.x + w->rect.left, p.y + w->rect.top};
}

// client is in the same coordinates as rect, those of the parent's client area, not relative to
// the window's own corner. That is why the parent's origin is added and the window's own rect is
// not.
POINT ClientScreenOrigin(Wnd* w) {
  if (!w || w == Desktop()) return {0, 0};
  POINT p{0, 0};
  if (w->parent && !w->messageOnly) p = ClientScreenOrigin(w->parent);
  return {p.x + w->client.left, p.y + w->client.top};
}

// The offset of w from the corner of its top-level window, hence (0, 0) for a top-level window
// itself.
POINT SurfaceOrigin(Wnd* w) {
  Wnd* top = TopLevelOf(w);
  POINT a = ScreenOrigin(w);
  POINT b = ScreenOrigin(top);
  return {a.x - b.x, a.y - b.y};
}

// Stricter than IsWindowVisible: every window up to the desktop must also have redraw on, and a
// minimized top-level window hides itself and all inside it. A chain that ends before the desktop,
// or a null w, gives false.
bool ReallyVisible(Wnd* w) {
  for (; w && w != Desktop(); w = w->parent) {
    if (!w->Visible() || !w->redraw) return false;
    if (w->messageOnly) return false;
    if (w->IsTopLevel() && (w->style & WS_MINIMIZE)) return false;
  }
  return w == Desktop();
}

}  // namespace win

using namespace win;

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  auto& classes = Classes();
  // Names are compared without case, so a second registration that differs only in case fails with
  // 0.
  if (classes.count(wc->lpszClassName)) return 0;
  auto c = std::make_unique<WndClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // Negative sizes count as 0; they would turn into huge values in the conversion to size_t below.
  c->clsExtra = std::max(0, wc->cbClsExtra);
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->extraBytes.assign(static_cast<std::size_t>(c->clsExtra), 0);
  // Moving the unique_ptr does not move the WndClass it owns, so c->name stays valid whichever of
  // the two arguments is used first.
  classes.emplace(c->name, std::move(c));
  return nextAtom++;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassEx(&ex);
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
  if (!className) return FALSE;
  auto& classes = Classes();
  auto it = classes.find(className);
  if (it == classes.end()) return FALSE;
  // A class still used by a window stays registered.
  auto& t = Table();
  {
    // Every registered window is checked, whichever thread it belongs to, since erasing the class
    // frees the object their cls pointers lead to.
    std::shared_lock l(t.lock);
    for (auto& s : t.slots)
      if (s.wnd && s.wnd->cls == it->second.get()) return FALSE;
  }
  classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* wc) {
  if (!className || !wc) return FALSE;
  auto it = Classes().find(className);
  if (it == Classes().end()) return FALSE;
  const WndClass& c = *it->second;
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbClsExtra = c.clsExtra;
  wc->cbWndExtra = c.wndExtra;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->hCursor = c.cursor;
  wc->hbrBackground = c.background;
  // Registration does not keep a menu name, so there is none to give back.
  wc->lpszMenuName = nullptr;
  // Points into the registered class itself; it is good only until the class is unregistered.
  wc->lpszClassName = c.name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int maxCount) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->cls || !buffer || maxCount <= 0) return 0;
  // One byte is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), maxCount - 1);
  std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->cls) return 0;
  WndClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    default:
      // The whole value must fit inside the extra bytes. memcpy is used because index may be any
      // byte offset, aligned or not.
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c.extraBytes.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extraBytes.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->cls) return 0;
  WndClass& c = *w->cls;
  // Read before the switch, since the cases below overwrite it.
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    // Reaches only windows created later: each window copies the procedure when it is created and
    // calls its own copy.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    default:
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c.extraBytes.size())
        std::memcpy(c.extraBytes.data() + index, &value, sizeof value);
      else
        return 0;
  }
  return old;
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (!className) return nullptr;
  auto it = Classes().find(className);
  if (it == Classes().end()) return nullptr;
  EnsureDisplay();
  CurrentQueue();

  bool messageOnly = parent == HWND_MESSAGE;
  Wnd* parentWnd = messageOnly ? nullptr : FromHandle(parent);
  // A child needs a live parent. Other windows take the same argument as an owner, and there a
  // handle that names nothing just means no owner.
  if ((style & WS_CHILD) && !parentWnd && !messageOnly) return nullptr;

  auto* w = new Wnd;
  w->cls = it->second.get();
  w->proc = w->cls->proc;
  // The window stays hidden while the creation messages run; the caller's WS_VISIBLE is acted on
  // at the end through ShowWindow.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->text = windowName ? windowName : "";
  w->extra.assign(static_cast<std::size_t>(w->cls->wndExtra), 0);
  w->threadId = GetCurrentThreadId();
  w->messageOnly = messageOnly;
  if (style & WS_CHILD) {
    w->parent = parentWnd;
    // For a child window the menu argument carries its control id, not a menu.
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (messageOnly) {
    w->parent = MessageRoot();
  } else {
    w->parent = Desktop();
    // Owners are always top-level: if a child is passed, the top-level window it sits in becomes
    // the owner.
    if (parentWnd) w->owner = TopLevelOf(parentWnd);
    // A window owned by a top-most window is top-most too.
    if (w->owner && InTopBand(w->owner)) w->exStyle |= WS_EX_TOPMOST;
    // A window that is neither popup nor child is given a caption and sibling clipping even if the
    // caller did not ask for them.
    if (!(style & (WS_POPUP | WS_CHILD))) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
  }
  // A default x also replaces y, whatever the caller passed there.
  if (x == CW_USEDEFAULT) {
    x = 40;
    y = 40;
  }
  if (y == CW_USEDEFAULT) y = 40;
  width = DefaultSize(width, 640);
  height = DefaultSize(height, 480);
  w->rect = Bounds(x, y, std::max(0, width), std::max(0, height));
  w->client = w->rect;
  w->normalRect = w->rect;
  // From here the handle resolves, which the messages and hooks below depend on.
  w->hwnd = Allocate(w);
  if (w->IsTopLevel()) {
    InsertZ(w, HWND_TOP);
    EnsureSurface(w);
  } else {
    w->parent->children.push_back(w);  // children are created at the bottom
  }
  // Every message below can destroy the window and free w. h is the only thing that can be checked
  // afterwards, so each call is followed by IsWindow(h) before w is used.
  HWND h = w->hwnd;

  // Procedures see the caller's own style, parent and menu here, but position and size with the
  // defaults already filled in.
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  if (HasHooks(WH_CBT)) {
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    bool any = false;
    // A hook that returns nonzero cancels the creation. The window is already in the table and the
    // tree by then, so it has to go through DestroyWindow.
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt), &any)) {
      DestroyWindow(h);
      return nullptr;
    }
  }

  if (w->IsTopLevel()) {
    MINMAXINFO mmi;
    mmi.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    CallProc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!IsWindow(h)) return nullptr;
  }
  // Zero refuses the window here, while WM_CREATE below refuses with -1; a 0 from WM_CREATE means
  // success.
  if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(h)) DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  // A top-level window's menu argument is its menu bar.
  if (menu && !(style & WS_CHILD) && !messageOnly) AttachWindowMenu(h, menu);
  // The rectangle goes in as the window's and comes back as the client area, in the same
  // coordinates. If 4 is taken off each side, a window from 40 to 680 gets a client area from 44
  // to 676.
  RECT r = w->rect;
  CallProc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  if (!IsWindow(h)) return nullptr;
  w->client = r;
  if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (IsWindow(h)) DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  CallProc(w, WM_SIZE, SIZE_RESTORED,
           MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                      static_cast<WORD>(w->client.bottom - w->client.top)));
  if (!IsWindow(h)) return nullptr;
  CallProc(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
  if (!IsWindow(h)) return nullptr;
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && w->parent)
    CallProc(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)), reinterpret_cast<LPARAM>(h));
  if (!IsWindow(h)) return nullptr;
  InvalidateWindow(w, nullptr, true, true, false);
  if (style & WS_VISIBLE) {
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    else if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    // ShowWindow reads these bits as the present state. Left set, they would make it take the
    // window as already minimized or maximized and skip the change.
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    // Child and no-activate windows are shown without activation; a maximized or minimized start
    // keeps its command.
    if (!w->IsTopLevel() || (exStyle & WS_EX_NOACTIVATE)) cmd = cmd == SW_SHOW ? SW_SHOWNA : cmd;
    ShowWindow(h, cmd);
  }
  return IsWindow(h) ? h : nullptr;
}

// The order matters: hooks may refuse while nothing has changed, owned windows go next, then the
// window is hidden and gives up capture, focus and activation. Only then is WM_DESTROY sent down
// the tree and WM_NCDESTROY up it.
BOOL DestroyWindow(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  // The destroying flag makes a second call fail, for example one made from the window's own
  // WM_DESTROY handler.
  if (!w || w == Desktop() || w->destroying) return FALSE;
  // Only the creating thread may destroy a window; the lookup without a lock in ThreadOf depends
  // on this.
  if (w->threadId != GetCurrentThreadId()) return FALSE;
  if (HasHooks(WH_CBT)) {
    bool any = false;
    if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0, &any)) return FALSE;
  }
  w->destroying = true;
  // Holds w in memory through all the messages below, until the matching decrement just before
  // NcDestroy.
  ++w->busy;
  // Owned windows go first.
  if (w->IsTopLevel()) {
    // Handles are kept, not pointers: destroying one owned window can take others with it, and
    // DestroyWindow simply fails for a handle that is gone.
    std::vector<HWND> owned;
    for (Wnd* x : Desktop()->children)
      if (x->owner == w) owned.push_back(x->hwnd);
    for (HWND o : owned) DestroyWindow(o);
  }
  // Taken before the window is hidden, as they decide at the end whether and where the parent is
  // drawn again.
  bool wasVisible = ReallyVisible(w);
  RECT where = w->rect;
  Wnd* parent = w->parent;
  if (w->Visible()) {
    if (w->IsTopLevel())
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      ShowWindow(hwnd, SW_HIDE);  // a focused child hands the focus to its parent
  }
  if (G().capture && InSubtree(w, G().capture)) ReleaseCapture();
  if (G().focus && InSubtree(w, G().focus)) {
    // The focus leaves with the window; a top-level window's successor takes
    // it when activated below.
    G().focus = nullptr;
  }
  if (G().active == w) WindowGone(w);
  SendDestroy(w);
  // Owned windows can still be there, for instance when a hook refused their destruction. Their
  // owner pointer must be cleared before w is freed.
  for (Wnd* x : Desktop()->children)
    if (x->owner == w) x->owner = nullptr;
  if (parent && !parent->destroyed && wasVisible && !w->IsTopLevel()) ParentInvalidate(w, where);
  --w->busy;
  // Nothing may use w after this call, as it may have been freed.
  NcDestroy(w);
  return TRUE;
}

// Thread 0 means no window. The answer turns false as soon as the window is marked destroyed,
// slightly before its handle leaves the table.
BOOL IsWindow(HWND hwnd) { return ThreadOf(hwnd) != 0; }

BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* p = FromHandle(parent);
  Wnd* w = FromHandle(hwnd);
  if (!p || !w) return FALSE;
  // Climbs only through windows for which Child() holds, so being owned does not count. It starts
  // at the parent, so a window is not its own child.
  for (w = w->Child() ? w->parent : nullptr; w && w != Desktop(); w = w->Child() ? w->parent : nullptr)
    if (w == p) return TRUE;
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (w->Child() && w->parent && w->parent != Desktop()) return w->parent->hwnd;
  // Only a popup reports its owner; an owned window without WS_POPUP gives null.
  if (w->IsTopLevel() && (w->style & WS_POPUP) && w->owner) return w->owner->hwnd;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return nullptr;
  switch (flags) {
    // For a top-level window this is the desktop, where GetParent would give its owner or null.
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return TopLevelOf(w)->hwnd;
    case GA_ROOTOWNER: {
      Wnd* r = TopLevelOf(w);
      while (r->owner) r = r->owner;
      return r->hwnd;
    }
  }
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  Wnd* w = FromHandle(child);
  if (!w || w == Desktop()) return nullptr;
  Wnd* np = newParent ? FromHandle(newParent) : Desktop();
  // Refuses w itself or one of its descendants as the new parent, which would close the tree into
  // a loop.
  if (!np || InSubtree(w, np)) return nullptr;
  Wnd* old = w->parent;
  HWND oldHandle = old ? old->hwnd : nullptr;
  if (old == np) return oldHandle;
  bool visible = w->Visible();
  // The old place is marked for drawing while w still hangs from its old parent, since rect only
  // has a meaning relative to that parent.
  if (visible && old && ReallyVisible(old)) {
    if (w->IsTopLevel()) DamageScreen(Offset(w->rect, 0, 0));
    else ParentInvalidate(w, w->rect);
  }
  // Must be read before w->parent changes, because IsTopLevel looks at the parent.
  bool wasTop = w->IsTopLevel();
  RemoveChild(old, w);
  if (G().active == w && np != Desktop()) WindowGone(w);
  // rect keeps its numbers, which from now on count from the new parent's client area.
  w->parent = np;
  if (np == Desktop()) {
    InsertZ(w, HWND_TOP);
    EnsureSurface(w);
  } else {
    // A moved window goes to the top of its new siblings, whereas a newly created child starts at
    // the bottom.
    np->children.insert(np->children.begin(), w);
    if (wasTop) FreeSurface(w);
    // Only top-level windows have owners.
    w->owner = nullptr;
  }
  InvalidateWindow(w, nullptr, true, true, true);
  return oldHandle;
}

HWND GetDesktopWindow() { return Desktop()->hwnd; }

HWND GetWindow(HWND hwnd, UINT cmd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  auto siblings = [&]() -> std::vector<Wnd*>* { return w->parent ? &w->parent->children : nullptr; };
  switch (cmd) {
    // Lists run from top to bottom, so the first child is the highest, GW_HWNDNEXT goes down the
    // stack and GW_HWNDPREV up.
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_OWNER: return w->owner ? w->owner->hwnd : nullptr;
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
      auto* s = siblings();
      if (!s || s->empty()) return nullptr;
      return cmd == GW_HWNDFIRST ? s->front()->hwnd : s->back()->hwnd;
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      auto it = std::find(s->begin(), s->end(), w);
      if (it == s->end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return (it + 1) == s->end() ? nullptr : (*(it + 1))->hwnd;
      return it == s->begin() ? nullptr : (*(it - 1))->hwnd;
    }
    case GW_ENABLEDPOPUP:
      for (Wnd* x : Desktop()->children)
        if (x->owner == w && x->Visible() && !(x->style & WS_DISABLED)) return x->hwnd;
      return nullptr;
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

namespace {
// Visits each child before its own children. The handles are copied first because proc may create,
// move or destroy windows. False ends the whole walk, not just this level.
bool EnumTree(Wnd* w, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND h : kids) {
    Wnd* c = FromHandle(h);
    if (!c || c->destroyed) continue;
    if (!proc(h, lParam)) return false;
    // Looked up again because proc may have destroyed the window it was just given.
    c = FromHandle(h);
    if (c && !EnumTree(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Wnd* w = parent ? FromHandle(parent) : Desktop();
  if (!w || !proc) return FALSE;
  // The result is dropped: the caller gets TRUE even when proc stopped the walk early.
  EnumTree(w, proc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  for (Wnd* c : Desktop()->children) tops.push_back(c->hwnd);
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, lParam)) break;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  for (Wnd* c : Desktop()->children)
    if (c->threadId == threadId) tops.push_back(c->hwnd);
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, lParam)) break;
  return TRUE;
}

HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName) {
  Wnd* p = parent ? (parent == HWND_MESSAGE ? MessageRoot() : FromHandle(parent)) : Desktop();
  if (!p) return nullptr;
  // With childAfter given, the search starts behind it. If it is not among the children, nothing
  // is ever matched and the result is null.
  bool started = childAfter == nullptr;
  for (Wnd* c : p->children) {
    if (!started) {
      started = c->hwnd == childAfter;
      continue;
    }
    // Class names match without case through SameText, while the title must match exactly. A null
    // argument matches everything.
    if (className && !SameText(c->cls->name, className)) continue;
    if (windowName && c->text != windowName) continue;
    return c->hwnd;
  }
  return nullptr;
}

HWND FindWindow(const char* className, const char* windowName) {
  return FindWindowEx(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Wnd* w = FromHandle(hwnd);
  // All windows belong to one process here, with the number 1; 0 stands for a bad handle.
  if (processId) *processId = w ? 1 : 0;
  return w ? w->threadId : 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && w->Child() ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Wnd* w = FromHandle(dialog);
  if (!w) return nullptr;
  // Looks at direct children only and returns the highest one if several share the id.
  for (Wnd* c : w->children)
    if (c->id == id) return c->hwnd;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    // Widened through LONG, so a style with the top bit set, such as WS_POPUP, comes back
    // negative.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    default:
      // Reads a full LONG_PTR if it fits, else a LONG. With 8-byte LONG_PTR, 4-byte LONG and 8
      // extra bytes, index 0 reads 8 bytes, index 4 reads 4, and index 5 returns 0.
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
          LONG_PTR v;
          std::memcpy(&v, w->extra.data() + index, sizeof v);
          return v;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // Changes the owner, not the parent, and only for a top-level window; for others the call
      // changes nothing and returns the present value.
      if (w->IsTopLevel()) {
        Wnd* o = FromHandle(reinterpret_cast<HWND>(value));
        w->owner = o ? TopLevelOf(o) : nullptr;
      }
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss;
      ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
      ss.styleNew = static_cast<DWORD>(value);
      // The procedure may edit ss.styleNew, and the edited value is what gets stored below.
      CallProc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if (!IsWindow(hwnd)) return old;
      if (index == GWL_STYLE) {
        // WS_CHILD cannot be changed on a live window by this call.
        w->style = (ss.styleNew & ~WS_CHILD) | (w->style & WS_CHILD);
      } else {
        bool wasTopmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        w->exStyle = ss.styleNew;
        // Top-most is changed through SetWindowPos only.
        w->exStyle = (w->exStyle & ~WS_EX_TOPMOST) | (wasTopmost ? WS_EX_TOPMOST : 0);
      }
      CallProc(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_ID: w->id = value; break;
    default:
      // Uses the same width rule as GetWindowLongPtr, so a value is read back with the size it was
      // written in.
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
          std::memcpy(w->extra.data() + index, &value, sizeof value);
        } else {
          auto v = static_cast<LONG>(value);
          std::memcpy(w->extra.data() + index, &v, sizeof v);
        }
        break;
      }
      return 0;
  }
  return old;
}

// Replaces the data of an existing name, so a name occurs at most once in the list.
BOOL SetProp(HWND hwnd, const char* name, HANDLE data) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return FALSE;
  for (auto& p : w->props)
    if (SameText(p.first, name)) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(name, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, const char* name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  for (auto& p : w->props)
    if (SameText(p.first, name)) return p.second;
  return nullptr;
}

HANDLE RemoveProp(HWND hwnd, const char* name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (SameText(it->first, name)) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

int GetWindowText(HWND hwnd, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Leaves an empty string in the buffer if the message writes nothing, as for a bad handle.
  buffer[0] = 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hwnd, const char* text) {
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

// ---------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  // Only the size comes from rect; the corner is worked out through the parents, since a child's
  // rect is not in screen coordinates.
  POINT o = ScreenOrigin(w);
  *rect = {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, std::max<LONG>(0, w->client.right - w->client.left), std::max<LONG>(0, w->client.bottom - w->client.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientScreenOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientScreenOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// A null handle stands for the screen. With client origins (100, 130) and (40, 50) the shift is
// (60, 80), so (5, 5) becomes (65, 85). The shift is also returned, packed in two 16-bit halves,
// even if points is null.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    Wnd* w = FromHandle(from);
    if (!w) return 0;
    a = ClientScreenOrigin(w);
  }
  if (to && to != GetDesktopWindow()) {
    Wnd* w = FromHandle(to);
    if (!w) return 0;
    b = ClientScreenOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

bool InWindowRegion(Wnd* w, POINT screenPt) {
  if (!w->windowRgn) return true;
  // Window regions are measured from the window's upper left corner, so the screen point is
  // shifted before the test.
  POINT o = ScreenOrigin(w);
  return PtInRegion(w->windowRgn, screenPt.x - o.x, screenPt.y - o.y) != FALSE;
}

bool HitsWindow(Wnd* w, POINT screenPt) {
  POINT o = ScreenOrigin(w);
  RECT r = Offset(w->rect, o.x - w->rect.left, o.y - w->rect.top);
  return Contains(r, screenPt) && InWindowRegion(w, screenPt);
}

}  // namespace

namespace win {

// The deepest visible, enabled window under a screen point (disabled child
// windows let the point through to their parent).
Wnd* WindowAt(POINT pt) {
  Wnd* found = nullptr;
  for (Wnd* top : Desktop()->children) {
    // A disabled top-level window is still found; only child windows are passed over for being
    // disabled.
    if (!top->Visible() || (top->style & WS_MINIMIZE)) continue;
    if (HitsWindow(top, pt)) {
      found = top;
      break;
    }
  }
  if (!found) return nullptr;
  for (;;) {
    POINT co = ClientScreenOrigin(found);
    RECT client = Offset(found->client, co.x - found->client.left, co.y - found->client.top);
    // A point on the frame belongs to the window itself. This also cuts children to the client
    // area, even if their rectangles reach beyond it.
    if (!Contains(client, pt)) break;
    Wnd* next = nullptr;
    for (Wnd* c : found->children) {
      if (!c->Visible() || (c->style & WS_DISABLED)) continue;
      if (HitsWindow(c, pt)) {
        next = c;
        break;
      }
    }
    if (!next) break;
    found = next;
  }
  return found;
}

}  // namespace win

HWND WindowFromPoint(POINT pt) {
  Wnd* w = WindowAt(pt);
  return w ? w->hwnd : nullptr;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Wnd* p = FromHandle(parent);
  if (!p) return nullptr;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  // Unlike WindowAt this takes client coordinates and looks one level down only. A point outside
  // the client area gives null, one inside that hits no child gives the parent.
  if (p != Desktop() && !Contains(client, pt)) return nullptr;
  POINT screen = pt;
  ClientToScreen(parent, &screen);
  for (Wnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !c->Visible()) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (HitsWindow(c, screen)) return c->hwnd;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in;
  int caption;
  // With borders of 4 and a caption of 20, a client area of (0, 0, 100, 100) grows to (-4, -24,
  // 104, 104); a menu moves the top up further.
  NcMetrics(style, exStyle, &in, &caption);
  rect->left -= in.left;
  rect->top -= in.top + caption;
  rect->right += in.right;
  rect->bottom += in.bottom;
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

// There is a single monitor, and its handle is the number 1 whatever window, rectangle or point is
// asked about.
HMONITOR MonitorFromWindow(HWND, DWORD) { return reinterpret_cast<HMONITOR>(1); }
HMONITOR MonitorFromRect(const RECT*, DWORD) { return reinterpret_cast<HMONITOR>(1); }
HMONITOR MonitorFromPoint(POINT, DWORD) { return reinterpret_cast<HMONITOR>(1); }

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (!monitor || !info) return FALSE;
  info->rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Starts as the whole screen, which remains the answer if the call below leaves it alone.
  RECT work = info->rcMonitor;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  info->rcWork = work;
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  RECT before = w->rect;
  // The window owns its region: the old one is deleted here and the new one by the next call or by
  // NcDestroy. The caller must not delete a region it has passed in. Null removes the shape.
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = region;
  ++windowRegionSerial;
  if (w->IsTopLevel()) {
    DamageScreen(before);
  } else if (redraw && w->Visible()) {
    ParentInvalidate(w, before);
  }
  if (redraw) InvalidateWindow(w, nullptr, true, true, false);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->windowRgn || !region) return ERROR;
  // Copies into the caller's region, so the window's own handle is never given out.
  return CombineRgn(region, w->windowRgn, nullptr, RGN_COPY);
}

// ---------------------------------------------------------------------------
// Placement

namespace {

RECT WorkArea() {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

// Runs in a fixed order: ask the procedure, set rect and client area, change the stacking, change
// the visible bit, mark what must be drawn, report, then activate. Moves, resizes and show states
// in this file all come through here.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // The unused fields are filled with the present values, so that a WM_WINDOWPOSCHANGING handler
  // sees a complete position.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(hwnd)) return FALSE;
  }
  // The handler may have edited wp, so flags, position and size are taken from it from here on.
  flags = wp.flags;
  bool wasVisible = ReallyVisible(w);
  RECT oldRect = w->rect;
  RECT oldClient = w->client;
  RECT newRect = oldRect;
  // Moving keeps the size, and the size is then measured from the new corner: (10, 10, 110, 60)
  // moved to (30, 20) is (30, 20, 130, 70), and with a size of 50 by 50 it ends as (30, 20, 80,
  // 70).
  if (!(flags & SWP_NOMOVE)) newRect = Offset(newRect, wp.x - oldRect.left, wp.y - oldRect.top);
  if (!(flags & SWP_NOSIZE)) {
    newRect.right = newRect.left + std::max(0, wp.cx);
    newRect.bottom = newRect.top + std::max(0, wp.cy);
  }
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  w->rect = newRect;
  // In go the new rectangle, the old one and the old client area; the procedure leaves the new
  // client area in rgrc[0]. An inverted result is cut to an empty one.
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = oldClient;
    p.lppos = &wp;
    CallProc(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!IsWindow(hwnd)) return FALSE;
    RECT c = p.rgrc[0];
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w->client = c;
  }
  bool zChanged = false;
  if (!(flags & SWP_NOZORDER) && w->parent && !w->messageOnly) {
    if (w->IsTopLevel() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
      // The windows it owns follow it into the band or out of it; a window
      // leaving the band takes its owners out too, so that it does not fall
      // under them.
      const bool on = insertAfter == HWND_TOPMOST;
      // The bit must change before InsertZ runs, which reads it to choose the band.
      if (on) w->exStyle |= WS_EX_TOPMOST;
      else w->exStyle &= ~WS_EX_TOPMOST;
      SetOwnedTopmost(w, on);
      if (!on) {
        std::vector<Wnd*> owners;
        for (Wnd* o = w->owner; o && owners.size() < 64 && InTopBand(o); o = o->owner) owners.push_back(o);
        for (Wnd* o : owners) o->exStyle &= ~WS_EX_TOPMOST;
        // Their places follow their band: the farthest owner goes first, so
        // that each one ends under the window it owns.
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) InsertZ(*it, HWND_TOP);
      }
    }
    // A copy to compare with afterwards: the order can come out the same, and then nothing has to
    // be drawn for it.
    auto before = w->parent->children;
    InsertZ(w, insertAfter);
    if (w->IsTopLevel() && !(flags & SWP_NOOWNERZORDER)) RaiseOwned(w);
    zChanged = before != w->parent->children;
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool nowVisible = ReallyVisible(w);

  // What must be drawn again.
  if (w->IsTopLevel()) {
    if (sized || !w->surface) EnsureSurface(w);
    // The old place is damaged so that what lies beneath shows again, the new one so that the
    // window appears there.
    if (wasVisible || nowVisible) {
      if (wasVisible) DamageScreen(oldRect);
      if (nowVisible && (moved || sized || !wasVisible)) DamageScreen(w->rect);
      // Owned windows may have moved in the stacking with it.
      if (zChanged) DamageScreen(Desktop()->rect);
    }
  } else if (!(flags & SWP_NOREDRAW) && (wasVisible || nowVisible) &&
             (moved || sized || zChanged || wasVisible != nowVisible)) {
    if (wasVisible) ParentInvalidate(w, oldRect);
    if (nowVisible) ParentInvalidate(w, w->rect);
  }
  bool clientSized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                     (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);
  // A window shown, resized or with a new frame is drawn again whole.
  // A top-level window that changed size has a new, blank surface: its
  // children are drawn again too.
  if (nowVisible && (sized || clientSized || (flags & SWP_FRAMECHANGED) || !wasVisible))
    InvalidateWindow(w, nullptr, true, true, !wasVisible || (sized && w->IsTopLevel()));

  // Reports what happened, not what was asked for: a move to the present position gets SWP_NOMOVE
  // although the caller did not pass it.
  WINDOWPOS done = wp;
  done.x = w->rect.left;
  done.y = w->rect.top;
  done.cx = w->rect.right - w->rect.left;
  done.cy = w->rect.bottom - w->rect.top;
  done.flags = flags;
  if (!moved) done.flags |= SWP_NOMOVE;
  else done.flags &= ~SWP_NOMOVE;
  if (!sized) done.flags |= SWP_NOSIZE;
  else done.flags &= ~SWP_NOSIZE;
  if (!clientSized) done.flags |= SWP_NOCLIENTSIZE;
  if (w->client.left == oldClient.left && w->client.top == oldClient.top) done.flags |= SWP_NOCLIENTMOVE;
  CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  // Still TRUE, because the change had been made before the handler destroyed the window.
  if (!IsWindow(hwnd)) return TRUE;

  if ((flags & SWP_HIDEWINDOW) && wasVisible) WindowHidden(w);
  if (w->IsTopLevel() && !(flags & SWP_NOACTIVATE) && nowVisible && !(w->exStyle & WS_EX_NOACTIVATE) &&
      !(w->style & WS_DISABLED))
    ActivateWindow(w, WA_ACTIVE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return FALSE;
  BOOL wasVisible = w->Visible() ? TRUE : FALSE;
  bool top = w->IsTopLevel();
  bool activate = top && !(w->exStyle & WS_EX_NOACTIVATE);
  // SetWindowPos is told not to activate; this function does that itself at the end, once the
  // state is settled.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  RECT target = w->rect;
  bool place = false;
  // The state before this call. The cases below save normalRect only when it is empty, so going
  // from maximized to minimized does not overwrite the normal position.
  DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);

  switch (cmd) {
    case SW_HIDE: {
      if (!wasVisible) return FALSE;
      CallProc(w, WM_SHOWWINDOW, FALSE, 0);
      if (!IsWindow(hwnd)) return wasVisible;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The focus inside a hidden child goes back to its parent.
      Wnd* f = G().focus;
      if (f && !top && IsWindow(hwnd) && (f == w || IsChild(hwnd, f->hwnd)) && w->parent && w->parent != Desktop())
        SetFocus(w->parent->hwnd);
      return wasVisible;
    }
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (!(state & WS_MINIMIZE)) {
        if (!state) w->normalRect = w->rect;
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        place = true;
        target = w->normalRect;
      }
      activate = false;
      break;
    case SW_SHOWMAXIMIZED: {
      if (!(state & WS_MAXIMIZE)) {
        if (!state) w->normalRect = w->rect;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      }
      // A window created maximized (hidden, at its designed size) takes the
      // work area when it is shown.
      if (top) {
        target = WorkArea();
      } else {
        // A maximized child fills its parent's client area, in coordinates that start at (0, 0)
        // there.
        target = {0, 0, w->parent->client.right - w->parent->client.left,
                  w->parent->client.bottom - w->parent->client.top};
      }
      place = !(state & WS_MAXIMIZE) || !EqualRect(&target, &w->rect);
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (state) {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        target = w->normalRect;
        place = true;
      }
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOW:
    default:
      break;
  }
  if (!wasVisible) {
    // Sent before the visible bit is set, so the procedure can still prepare while the window is
    // hidden.
    CallProc(w, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hwnd)) return wasVisible;
  }
  flags |= SWP_SHOWWINDOW;
  if (place) {
    // SWP_FRAMECHANGED makes the client area be worked out again even if the rectangle is the
    // same, as the minimize or maximize style has changed.
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags | SWP_FRAMECHANGED);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
  }
  if (!IsWindow(hwnd)) return wasVisible;
  if ((w->style & WS_MINIMIZE) && G().active == w) WindowHidden(w);
  if (activate && !(w->style & WS_DISABLED)) ActivateWindow(w, WA_ACTIVE);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // Looks only at the visible bits up the chain; a minimized window or one with redraw turned off
  // still counts as visible.
  for (; w && w != Desktop(); w = w->parent)
    if (!w->Visible()) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !wp) return FALSE;
  wp->flags = 0;
  wp->showCmd = !w->Visible() ? SW_HIDE : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = {-1, -1};
  wp->ptMaxPosition = {-1, -1};
  // While minimized or maximized, rect is not the normal position, so the saved one is given.
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // In a minimized or maximized state the rectangle is only stored, for the next restore;
  // otherwise the window moves at once.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) w->normalRect = r;
  else SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsWindow(hwnd)) ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  Wnd* o = FromHandle(owner);
  if (!o) return FALSE;
  std::vector<HWND> popups;
  for (Wnd* x : Desktop()->children)
    if (x->owner == o && (x->style & WS_POPUP)) popups.push_back(x->hwnd);
  for (HWND h : popups) {
    Wnd* x = FromHandle(h);
    if (!x) continue;
    if (!show && x->Visible()) {
      // Marks the popups hidden by this call, so that showing them later brings back only these
      // and not ones the program had hidden itself.
      SetProp(h, "QuillaHiddenByOwner", reinterpret_cast<HANDLE>(1));
      ShowWindow(h, SW_HIDE);
    } else if (show && RemoveProp(h, "QuillaHiddenByOwner")) {
      ShowWindow(h, SW_SHOWNA);
    }
  }
  return TRUE;
}

HWND GetLastActivePopup(HWND owner) {
  Wnd* o = FromHandle(owner);
  if (!o) return nullptr;
  // The highest visible, enabled window it owns, else itself.
  for (Wnd* x : Desktop()->children)
    if (x->owner == o && x->Visible() && !(x->style & WS_DISABLED)) return x->hwnd;
  return owner;
}

// Nothing flashes; the result only says whether the window is the active one.
BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd) && G().active && G().active->hwnd == hwnd; }
