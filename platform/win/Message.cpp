// Messages: per-thread queues, sending (also across threads), posting,
// retrieval with filters, translation of keys into characters, dispatch,
// hooks and timers.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "win/KeyText.h"
#include "win/WinInternal.h"

namespace win {

namespace {

// Gives each thread its own queue, made on first use and entered in a registry where other threads
// find it by thread id. Posts and device input are appended to the queue's items, while calls from
// other threads go to its sent list and their senders block until answered. Retrieve ties this
// together: it serves sent calls, lets Fetch look through queued items, then the quit flag, paint
// requests and timers, and sleeps in WaitForInput when there is nothing. Items, sent calls and the
// woken flag are accessed under the queue's lock, but window procedures and hooks run without it,
// so positions in the queue may be stale after such a call.
std::atomic<DWORD> nextThreadId{0x100};
thread_local DWORD threadId = 0;

struct QueueRegistry {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry() {
  static auto* r = new QueueRegistry;  // outlives every thread's queue
  return *r;
}

// The calling thread's queue, shared with the registry and with other
// threads in the middle of sending or posting to it; freed by the last one.
struct QueueHolder {
  ThreadQueue* q = nullptr;
  std::shared_ptr<ThreadQueue> own;
  ~QueueHolder() {
    if (!q) return;
    {
      // Leaving the registry first means QueueOf no longer finds this thread while its pending
      // sends are being answered.
      std::lock_guard l(Registry().lock);
      Registry().queues.erase(q->threadId);
    }
    // Senders still waiting on this thread get their answer (0).
    std::lock_guard l(q->lock);
    for (SentMessage* s : q->sent) {
      if (s->sender) {
        // The done flag belongs to the sender's lock, not this queue's, because SendMessage waits
        // on its own queue.
        std::lock_guard sl(s->sender->lock);
        s->done = true;
        s->sender->wake.notify_all();
      } else {
        // A record without a sender came from SendNotifyMessage; nobody waits for it, so the
        // receiving side owns and frees it.
        delete s;
      }
    }
    q->sent.clear();
  }
};
thread_local QueueHolder holder;

std::atomic<std::uintptr_t> nextHook{1};

// A null hwnd accepts every window, and the handle value -1 accepts only messages that have no
// window. The range 0 to 0 means no limit. A maximum below the minimum wraps round: with min 0x200
// and max 0x100, messages 0x250 and 0x50 pass but 0x150 does not.
bool MatchFilter(const MSG& m, HWND hwnd, UINT min, UINT max) {
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !(m.hwnd && IsChild(hwnd, m.hwnd))) {
    return false;  // a window's filter takes in its child windows' messages
  }
  if (min == 0 && max == 0) return true;
  if (max < min) return m.message >= min || m.message <= max;
  return m.message >= min && m.message <= max;
}

// Must follow the same range rule as MatchFilter, or input would be held back that the filter
// accepts once it is a message.
bool InRange(UINT m, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  if (max < min) return m >= min || m <= max;
  return m >= min && m <= max;
}

// Whether device input could become a message the range lets through; input
// that cannot is left as it is, to be turned into messages in its turn.
bool RawMayMatch(const RawInput& in, UINT min, UINT max) {
  switch (in.kind) {
    case RawInput::Key:
      // The span from WM_KEYDOWN to WM_SYSKEYUP includes WM_CHAR, so a filter for characters alone
      // still resolves key input; MatchFilter then decides on the resulting message.
      for (UINT m = WM_KEYDOWN; m <= WM_SYSKEYUP; ++m)
        if (InRange(m, min, max)) return true;
      return false;
    case RawInput::Text: return InRange(WM_CHAR, min, max);
    case RawInput::Wheel: return InRange(WM_MOUSEWHEEL, min, max);
    default:
      // Client and non-client ranges are both tried, because the input has not been resolved to a
      // message yet.
      for (UINT m = WM_MOUSEFIRST; m <= WM_MOUSELAST; ++m)
        if (InRange(m, min, max)) return true;
      for (UINT m = WM_NCMOUSEMOVE; m <= WM_NCMBUTTONDBLCLK; ++m)
        if (InRange(m, min, max)) return true;
      return false;
  }
}

// Key strokes (presses and releases): what a keyboard hook sees; the
// characters made from them are not shown to it.
bool IsKeyStroke(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }
bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

// A steady clock keeps timer due times right when the system's wall clock is changed.
std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The raw pointer in the holder serves quick access by this thread, while the shared one keeps the
// queue alive.
ThreadQueue* CurrentQueue() {
  if (!holder.q) {
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    {
      std::lock_guard l(Registry().lock);
      Registry().queues[q->threadId] = q;
    }
    holder.q = q.get();
    holder.own = std::move(q);
  }
  return holder.q;
}

// Creates a queue only for the calling thread. For another thread the result is null if it has not
// made one yet or has ended. Keep the returned pointer for as long as the queue is used, since the
// thread may end meanwhile.
std::shared_ptr<ThreadQueue> QueueOf(DWORD id) {
  if (id == GetCurrentThreadId()) {
    CurrentQueue();
    return holder.own;
  }
  std::lock_guard l(Registry().lock);
  auto it = Registry().queues.find(id);
  return it == Registry().queues.end() ? nullptr : it->second;
}

void Wake(ThreadQueue* q) {
  {
    // Setting the flag under the lock stops a waiter from testing it, missing the change and then
    // sleeping through the notification.
    std::lock_guard l(q->lock);
    q->woken = true;
  }
  q->wake.notify_all();
  // A display thread may be blocked in DisplayWait rather than on the condition variable, so it
  // needs its own wake-up.
  if (q->isDisplayThread && q != holder.q) DisplayWake();
}

bool HasHooks(int type) {
  // Reads the holder directly, so asking does not create a queue for a thread that has none.
  ThreadQueue* q = holder.q;
  if (!q) return false;
  for (const Hook& h : q->hooks)
    if (h.type == type) return true;
  return false;
}

// Runs only the first hook of the type, which is the latest installed; that hook passes the call
// on through CallNextHookEx if it wants older ones to run. The flag behind any tells a result of 0
// apart from having no hook.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* any) {
  ThreadQueue* q = CurrentQueue();
  for (const Hook& h : q->hooks)
    if (h.type == type) {
      *any = true;
      // The procedure is copied out first and the loop left with its result, because a hook may
      // unhook itself and invalidate the list entry.
      HOOKPROC proc = h.proc;
      return proc(code, wParam, lParam);
    }
  *any = false;
  return 0;
}

void KillTimersOfWindow(HWND h) {
  // Only the calling thread's timers are searched, so this has to run on the thread that set them.
  ThreadQueue* q = holder.q;
  if (!q) return;
  auto& t = q->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }), t.end());
}

namespace {

// Handles the messages other threads sent to this one.
void ProcessSent(ThreadQueue* q) {
  for (;;) {
    SentMessage* s;
    {
      std::lock_guard l(q->lock);
      if (q->sent.empty()) return;
      s = q->sent.front();
      // Each call is taken off the list before it runs, and it runs unlocked, so the handler may
      // itself send, post or retrieve messages.
      q->sent.pop_front();
    }
    LRESULT r = 0;
    // A counter rather than a flag, because a handler that retrieves or sends can serve further
    // calls inside this one. InSendMessage reads it.
    ++q->inSend;
    try {
      // If the window is gone by now, the sender gets 0.
      if (Wnd* w = FromHandle(s->hwnd)) r = CallProc(w, s->msg, s->wParam, s->lParam);
    } catch (...) {
      // The sender is answered even when the handler fails; the failure
      // belongs to this thread.
      --q->inSend;
      if (s->sender) {
        std::lock_guard l(s->sender->lock);
        s->result = 0;
        s->done = true;
        s->sender->wake.notify_all();
      } else {
        delete s;
      }
      throw;
    }
    --q->inSend;
    if (s->sender) {
      // The record lives on the sender's stack and may vanish once done is seen. The result is
      // therefore stored before done, all under the sender's lock, and the sender's queue is
      // reached through a copied pointer.
      ThreadQueue* sender = s->sender;
      std::lock_guard l(sender->lock);
      s->result = r;
      s->done = true;
      sender->wake.notify_all();
    } else {
      delete s;
    }
  }
}

// Returns 0 when the key gives no character. In the key table, bit 0x80 means held down and bit
// 0x01 means toggled on. With controlOnly set, printable characters are left out unless Alt is
// down.
UINT CharForKey(BYTE vk, const BYTE* keys, bool controlOnly) {
  bool shift = keys[VK_SHIFT] & 0x80;
  bool ctrl = keys[VK_CONTROL] & 0x80;
  bool alt = keys[VK_MENU] & 0x80;
  bool caps = keys[VK_CAPITAL] & 0x01;
  bool num = keys[VK_NUMLOCK] & 0x01;
  switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    default: break;
  }
  // Ctrl alone makes control characters, so Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl together with Alt
  // skips this block and gives the ordinary printable character.
  if (ctrl && !alt) {
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    if (vk == VK_SPACE) return ' ';
    return 0;
  }
  if (controlOnly && !alt) return 0;
  // Shift and Caps Lock cancel each other: either alone gives a capital, both together a small
  // letter.
  if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk - 'A' + 'a';
  // The string is indexed by digit, so Shift+2 picks the character at index 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? static_cast<UINT>(")!@#$%^&*("[vk - '0']) : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return num ? '0' + (vk - VK_NUMPAD0) : 0;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DIVIDE: return '/';
    case VK_DECIMAL: return num ? '.' : 0;
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

// Text brought by a key press whose handling is still under way waits until
// that handling decides whether the key was consumed.
bool TextOfHeldKey(const ThreadQueue* q, const QueueItem& item) {
  // Serial 0 marks text that belongs to no key press; it is never held back.
  if (item.input.kind != RawInput::Text || !item.input.keySerial) return false;
  return std::find(q->heldKeys.begin(), q->heldKeys.end(), item.input.keySerial) != q->heldKeys.end();
}

// One step of retrieval. Returns 1 with a message, 0 with nothing, -1 for
// WM_QUIT.
int Fetch(ThreadQueue* q, MSG* out, HWND hwnd, UINT min, UINT max, UINT remove, bool (*match)(const MSG&) = nullptr) {
  bool doRemove = (remove & PM_REMOVE) != 0;
  // Posted messages and input, in arrival order.
  std::unique_lock l(q->lock);
  // Cleared under the same lock as the scan, so anything posted after the scan sets it again and
  // the next wait returns at once.
  q->woken = false;
  for (std::size_t i = 0; i < q->items.size(); ++i) {
    if (TextOfHeldKey(q, q->items[i])) continue;
    if (q->items[i].raw) {
      // Works on a copy because the lock is released while ResolveInput runs. A false result means
      // the input yields no message, and the item is removed.
      RawInput in = q->items[i].input;
      if (!RawMayMatch(in, min, max)) continue;
      l.unlock();
      MSG m;
      bool keep = ResolveInput(in, &m);
      l.lock();
      if (!keep) {
        q->items.erase(q->items.begin() + static_cast<std::ptrdiff_t>(i));
        // The index is unsigned: at 0 it wraps to the largest value and the loop's increment
        // brings it back to 0.
        --i;
        continue;
      }
      // Input is resolved once; if the filter refuses the message, it stays queued in its new
      // form. The input part is kept because its kind and serial are still needed to tie text to
      // its key.
      q->items[i].raw = false;
      q->items[i].msg = m;
    }
    MSG m = q->items[i].msg;
    if (!MatchFilter(m, hwnd, min, max)) continue;
    // The match function runs with the queue locked, so it should only inspect the message and not
    // post or retrieve.
    if (match && !match(m)) continue;
    if (IsKeyStroke(m.message) && HasHooks(WH_KEYBOARD)) {
      // The hook must run unlocked, since it may post messages or call other functions here that
      // take this lock.
      l.unlock();
      bool any = false;
      LRESULT eaten = CallHooks(WH_KEYBOARD, doRemove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam, &any);
      l.lock();
      // A nonzero answer swallows the message, even when the caller is only peeking. It is
      // searched for by content because its position may have changed, and the scan then restarts
      // from the front.
      if (eaten) {
        auto it = std::find_if(q->items.begin(), q->items.end(), [&](const QueueItem& x) {
          return !x.raw && x.msg.message == m.message && x.msg.time == m.time && x.msg.wParam == m.wParam &&
                 x.msg.hwnd == m.hwnd;
        });
        if (it != q->items.end()) q->items.erase(it);
        i = static_cast<std::size_t>(-1);
        continue;
      }
    } else if (IsMouseMessage(m.message) && HasHooks(WH_MOUSE)) {
      l.unlock();
      MOUSEHOOKSTRUCT mh;
      mh.pt = m.pt;
      mh.hwnd = m.hwnd;
      mh.wHitTestCode = static_cast<UINT>(HTCLIENT);
      bool any = false;
      LRESULT eaten =
          CallHooks(WH_MOUSE, doRemove ? HC_ACTION : HC_NOREMOVE, m.message, reinterpret_cast<LPARAM>(&mh), &any);
      l.lock();
      if (eaten) {
        auto it = std::find_if(q->items.begin(), q->items.end(), [&](const QueueItem& x) {
          return !x.raw && x.msg.message == m.message && x.msg.time == m.time && x.msg.hwnd == m.hwnd &&
                 x.msg.lParam == m.lParam;
        });
        if (it != q->items.end()) q->items.erase(it);
        i = static_cast<std::size_t>(-1);
        continue;
      }
    }
    if (doRemove) {
      // Hooks ran without the lock and may have changed the queue: find the
      // message again unless its place is known.
      bool samePlace = i < q->items.size() && !q->items[i].raw && q->items[i].msg.message == m.message &&
                       q->items[i].msg.hwnd == m.hwnd && q->items[i].msg.time == m.time &&
                       q->items[i].msg.wParam == m.wParam && q->items[i].msg.lParam == m.lParam;
      auto it = samePlace ? q->items.begin() + static_cast<std::ptrdiff_t>(i)
                          : std::find_if(q->items.begin(), q->items.end(), [&](const QueueItem& x) {
                              return !x.raw && x.msg.message == m.message && x.msg.time == m.time &&
                                     x.msg.hwnd == m.hwnd && x.msg.wParam == m.wParam && x.msg.lParam == m.lParam;
                            });
      if (it != q->items.end()) {
        // Remembers which device key press is now being handled, for HoldKeyText and DropKeyText.
        // Removing another kind of item, such as a key release, resets it to 0.
        q->currentKey = it->input.kind == RawInput::Key && it->input.down ? it->input.keySerial : 0;
        q->items.erase(it);
      }
    }
    *out = m;
    return 1;
  }
  // A caller with a match function gets queued items only, never quit, paint or timer messages.
  if (match) return 0;
  // Quit comes after queued messages, so those that pass the filter are delivered first. It
  // ignores the filter itself, and a peek without removal leaves it pending.
  if (q->quit) {
    if (doRemove) q->quit = false;
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, static_cast<DWORD>(GetTickCount()), G().cursorPos};
    return -1;
  }
  l.unlock();

  // Windows with something to paint; parents before their children.
  bool paintInRange = (min == 0 && max == 0) || (max < min ? (WM_PAINT >= min || WM_PAINT <= max)
                                                             : (WM_PAINT >= min && WM_PAINT <= max));
  if (paintInRange && hwnd != reinterpret_cast<HWND>(-1)) {
    // Nothing is taken off the paint list here, even with PM_REMOVE, so WM_PAINT keeps coming
    // until the window leaves the list elsewhere.
    for (Wnd* w : q->paintList) {
      if (hwnd && w->hwnd != hwnd && !IsChild(hwnd, w->hwnd)) continue;
      if (!ReallyVisible(w)) continue;
      bool parentPending = false;
      for (Wnd* p = w->parent; p; p = p->parent)
        if (p->inPaintList && (!hwnd || p->hwnd == hwnd || IsChild(hwnd, p->hwnd))) {
          parentPending = true;
          break;
        }
      if (parentPending) continue;
      *out = MSG{w->hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(GetTickCount()), G().cursorPos};
      return 1;
    }
  }

  // Timers that are due.
  std::uint64_t now = NowMs();
  for (Timer& t : q->timers) {
    if (t.due > now) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(GetTickCount()),
          G().cursorPos};
    if (!MatchFilter(m, hwnd, min, max)) continue;
    // The next due time counts from now, so missed periods are not made up: a 100 ms timer due at
    // 100 but fetched at 350 is next due at 450. Without removal it stays due.
    if (doRemove) t.due = now + t.interval;
    *out = m;
    return 1;
  }
  return 0;
}

// Returns milliseconds to wait, 0 if something is due and -1 for no limit. With timers due at 1200
// and 1500, the time at 1000 and a caret step in 50, the timers give 200 and the result is 50.
int NextTimerWait(ThreadQueue* q) {
  int caret = q->isDisplayThread ? CaretTick() : -1;
  if (q->isDisplayThread) {
    int hover = HoverTick();
    if (hover >= 0 && (caret < 0 || hover < caret)) caret = hover;
  }
  if (q->timers.empty()) return caret;
  std::uint64_t now = NowMs();
  std::uint64_t best = UINT64_MAX;
  for (const Timer& t : q->timers) best = std::min(best, t.due);
  // The cap keeps the value within an int; waking early is harmless in Retrieve, which goes round
  // its loop and computes the wait again.
  int wait = best <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(best - now, 1000000));
  return caret >= 0 ? std::min(wait, caret) : wait;
}

// Waits until something arrives for this thread or timeoutMs passes (-1: no
// limit).
void WaitForInput(ThreadQueue* q, int timeoutMs) {
  if (q->isDisplayThread && DisplayIsInteractive()) {
    // Device input arrives through the presenter, which also wakes up for
    // posts and sends from other threads.
    {
      std::lock_guard l(q->lock);
      // Something may have arrived since the last Fetch; without this test the thread would go to
      // sleep on it.
      if (q->woken || !q->sent.empty()) return;
    }
    DisplayIdle();
    DisplayReady();
    DisplayWait(timeoutMs);
    return;
  }
  std::unique_lock l(q->lock);
  // Tested under the lock before sleeping and after each wake-up, so earlier arrivals are noticed
  // and stray wake-ups ignored.
  auto ready = [q] { return q->woken || !q->sent.empty(); };
  if (timeoutMs < 0) q->wake.wait(l, ready);
  else q->wake.wait_for(l, std::chrono::milliseconds(timeoutMs), ready);
}

// Returns 1 for a message, -1 for WM_QUIT and 0 only when wait is false and nothing matched.
int Retrieve(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove, bool wait,
             bool (*match)(const MSG&) = nullptr) {
  ThreadQueue* q = CurrentQueue();
  for (;;) {
    if (q->isDisplayThread) {
      DisplayPump();
      if (G().hoverWnd) HoverTick();
      CheckSessionEnd();
    }
    // Calls from other threads are served on every round, even for a peek, so a thread that only
    // polls still answers its senders.
    ProcessSent(q);
    int r = Fetch(q, msg, hwnd, min, max, remove, match);
    if (r != 0) {
      if (HasHooks(WH_GETMESSAGE)) {
        bool any = false;
        // The hook receives the caller's own message and may change it, which is why the copy for
        // GetMessageTime is made afterwards. The return value still follows what Fetch found.
        CallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(msg), &any);
      }
      if (remove & PM_REMOVE) q->current = *msg;
      return r;
    }
    if (!wait) {
      // A loop that only peeks still shows what it drew.
      if (q->isDisplayThread) DisplayIdle();
      return 0;
    }
    WaitForInput(q, NextTimerWait(q));
  }
}

}  // namespace

void PostRaw(ThreadQueue* q, const RawInput& in) {
  {
    std::lock_guard l(q->lock);
    QueueItem item;
    item.raw = true;
    item.input = in;
    // Text belongs to the key press just before it, if no other key event
    // came in between.
    if (in.kind == RawInput::Key) {
      // Each press gets a new serial and becomes the owner of the next text. If a press gets 7,
      // the text right after it also carries 7; a second text, or one after a key release, carries
      // 0.
      if (in.down) item.input.keySerial = ++q->keySerial;
      q->textOwnerKey = in.down ? item.input.keySerial : 0;
    } else if (in.kind == RawInput::Text) {
      item.input.keySerial = q->textOwnerKey;
      q->textOwnerKey = 0;
      // The key was already consumed through DropKeyText before its text arrived, so the text is
      // discarded here.
      if (item.input.keySerial && item.input.keySerial == q->droppedKey) return;
    }
    q->items.push_back(item);
    q->woken = true;
  }
  q->wake.notify_all();
  if (q != holder.q && q->isDisplayThread) DisplayWake();
}

// Goes ahead of everything queued, so a character is retrieved before later input. It notifies no
// waiter, which suffices when the calling thread owns the queue, as in TranslateMessage.
void PostFront(ThreadQueue* q, const MSG& m) {
  std::lock_guard l(q->lock);
  QueueItem item;
  item.msg = m;
  q->items.push_front(item);
  q->woken = true;
}

UINT TranslateKeyChar(BYTE vk, bool controlOnly) { return CharForKey(vk, G().keys, controlOnly); }

}  // namespace win

using namespace win;

// Returns 1 and writes one character, or returns 0 and leaves ch untouched. A null key state
// counts as no key held or toggled.
int ToAscii(UINT vk, UINT, const BYTE* keyState, WORD* ch, UINT) {
  if (!ch || vk > 255) return 0;
  BYTE none[256] = {};
  UINT c = CharForKey(static_cast<BYTE>(vk), keyState ? keyState : none, false);
  if (!c || c > 0xFF) return 0;
  *ch = static_cast<WORD>(c);
  return 1;
}

DWORD GetCurrentThreadId() {
  // These ids come from this program's own counter; 0 means none has been assigned yet.
  if (!threadId) threadId = nextThreadId++;
  return threadId;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // Handles are collected first because a window procedure may create or destroy top-level
    // windows and so change the list being walked.
    std::vector<HWND> tops;
    for (Wnd* w : Desktop()->children) tops.push_back(w->hwnd);
    for (HWND h : tops) SendMessage(h, msg, wParam, lParam);
    return 0;
  }
  DWORD owner = ThreadOf(hwnd);
  if (!owner) return 0;
  // On the owner's own thread this is a direct call that bypasses the queue, so it overtakes
  // messages already posted.
  if (owner == GetCurrentThreadId()) return CallProc(FromHandle(hwnd), msg, wParam, lParam);

  // Another thread's window: queue the call there and wait for the answer,
  // answering calls made to this thread meanwhile.
  std::shared_ptr<ThreadQueue> target = QueueOf(owner);
  if (!target) return 0;
  ThreadQueue* self = CurrentQueue();
  SentMessage s;
  s.hwnd = hwnd;
  s.msg = msg;
  s.wParam = wParam;
  s.lParam = lParam;
  s.sender = self;
  {
    std::lock_guard l(target->lock);
    target->sent.push_back(&s);
    target->woken = true;
  }
  target->wake.notify_all();
  if (target->isDisplayThread) DisplayWake();
  for (;;) {
    // Serving incoming calls while waiting lets two threads send to each other without both
    // blocking forever. The wait ends either for the answer or for another such call.
    ProcessSent(self);
    std::unique_lock l(self->lock);
    if (s.done) break;
    self->wake.wait(l, [&] { return s.done || !self->sent.empty(); });
    if (s.done) break;
  }
  return s.result;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD owner = ThreadOf(hwnd);
  if (!owner) return FALSE;
  if (owner == GetCurrentThreadId()) {
    CallProc(FromHandle(hwnd), msg, wParam, lParam);
    return TRUE;
  }
  std::shared_ptr<ThreadQueue> target = QueueOf(owner);
  if (!target) return FALSE;
  // On the heap and without a sender, because this function returns before the call is handled;
  // ProcessSent deletes it.
  auto* s = new SentMessage{hwnd, msg, wParam, lParam, 0, false, nullptr};
  {
    std::lock_guard l(target->lock);
    target->sent.push_back(s);
    target->woken = true;
  }
  target->wake.notify_all();
  if (target->isDisplayThread) DisplayWake();
  return TRUE;
}

namespace {
BOOL PostTo(ThreadQueue* q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // QueueOf gives null for a thread without a queue, and the post then fails.
  if (!q) return FALSE;
  QueueItem item;
  // Time and cursor position are those of the posting, not of the later retrieval.
  item.msg = MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetTickCount()), G().cursorPos};
  {
    std::lock_guard l(q->lock);
    q->items.push_back(item);
    q->woken = true;
  }
  // A thread posting to itself is running, not waiting, so setting the flag is enough.
  if (q != holder.q) {
    q->wake.notify_all();
    if (q->isDisplayThread) DisplayWake();
  }
  return TRUE;
}
}  // namespace

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostTo(CurrentQueue(), nullptr, msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    // The temporary shared pointer lasts until PostTo returns, so the queue cannot be freed
    // halfway if its thread ends.
    for (Wnd* w : Desktop()->children) PostTo(QueueOf(w->threadId).get(), w->hwnd, msg, wParam, lParam);
    return TRUE;
  }
  DWORD owner = ThreadOf(hwnd);
  if (!owner) return FALSE;
  return PostTo(QueueOf(owner).get(), hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessage(DWORD id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostTo(QueueOf(id).get(), nullptr, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  ThreadQueue* q = CurrentQueue();
  std::lock_guard l(q->lock);
  // Only a flag is set, and Fetch makes the message from it later. A second call before that
  // replaces the exit code.
  q->quit = true;
  q->quitCode = exitCode;
  q->woken = true;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  int r = Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
  // A waiting Retrieve does not return 0, so the result is FALSE for WM_QUIT alone.
  return r == -1 ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  MSG local;
  if (!msg) msg = &local;
  // WM_QUIT arrives as -1 and so counts as a found message here.
  return Retrieve(msg, hwnd, filterMin, filterMax, removeMsg, false) != 0 ? TRUE : FALSE;
}

BOOL PeekMessageIf(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool (*match)(const MSG&), UINT removeMsg) {
  MSG local;
  if (!msg) msg = &local;
  return Retrieve(msg, hwnd, filterMin, filterMax, removeMsg, false, match) > 0 ? TRUE : FALSE;
}

BOOL WaitMessage() {
  ThreadQueue* q = CurrentQueue();
  if (q->isDisplayThread) DisplayPump();
  ProcessSent(q);
  {
    std::lock_guard l(q->lock);
    if (q->quit) return TRUE;
    // Held text does not count: Fetch would skip it, and a caller looping on wait and peek would
    // spin.
    for (const QueueItem& i : q->items)
      if (!TextOfHeldKey(q, i)) return TRUE;
  }
  for (Wnd* w : q->paintList)
    if (ReallyVisible(w)) return TRUE;
  int t = NextTimerWait(q);
  if (t == 0) return TRUE;
  WaitForInput(q, t);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // Keys typed on a device bring their printable text separately (text
  // input); only control characters and Alt combinations come from here.
  bool textFollows = (msg->lParam & (1 << 25)) != 0;
  auto vk = static_cast<BYTE>(msg->wParam);
  // For a flagged A key this gives 0, as the letter comes as text input, while Ctrl+A still gives
  // 1 from here.
  UINT ch = CharForKey(vk, G().keys, textFollows);
  if (!ch) return FALSE;
  UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // With Alt the letter follows Shift alone, which undoes the effect of Caps Lock.
  if (charMsg == WM_SYSCHAR && ch >= 'A' && ch <= 'Z' && !(G().keys[VK_SHIFT] & 0x80)) ch = ch - 'A' + 'a';
  PostFront(CurrentQueue(), MSG{msg->hwnd, charMsg, ch, msg->lParam & ~(LPARAM(1) << 25), msg->time, msg->pt});
  return TRUE;
}

void HoldKeyText() {
  ThreadQueue* q = CurrentQueue();
  std::lock_guard l(q->lock);
  // Pushed even when it is 0, so that each hold has an entry for ReleaseKeyText to pop. A stack is
  // needed because handling one key may retrieve and handle another.
  q->heldKeys.push_back(q->currentKey);
}

void ReleaseKeyText() {
  ThreadQueue* q = CurrentQueue();
  {
    std::lock_guard l(q->lock);
    if (q->heldKeys.empty()) return;
    q->heldKeys.pop_back();
    // Text that Fetch passed over may now be retrievable, so the queue has to be scanned again.
    q->woken = true;
  }
  q->wake.notify_all();
}

void DropKeyText() {
  ThreadQueue* q = CurrentQueue();
  std::lock_guard l(q->lock);
  // The innermost held key is meant; without a hold it is the key press removed last.
  std::uint64_t key = q->heldKeys.empty() ? q->currentKey : q->heldKeys.back();
  if (!key) return;
  // Text may come later than this call, so the serial is kept for PostRaw to refuse it; the erase
  // below handles text already queued.
  q->droppedKey = key;
  std::erase_if(q->items, [key](const QueueItem& x) {
    return x.input.kind == RawInput::Text && x.input.keySerial == key;
  });
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a timer that still exists calls its procedure.
    ThreadQueue* q = CurrentQueue();
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    for (const Timer& t : q->timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) {
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(GetTickCount()));
        // Returns straight after the call, because the procedure may set or kill timers and so
        // invalidate the loop.
        return 0;
      }
    return 0;
  }
  Wnd* w = FromHandle(msg->hwnd);
  if (!w || w->destroyed) return 0;
  return CallProc(w, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() {
  // True only while serving another thread's call; a direct send within one thread does not raise
  // the counter.
  ThreadQueue* q = holder.q;
  return q && q->inSend > 0;
}

// Refers to the last message removed from the queue; peeking without removal does not change it.
DWORD GetMessageTime() { return CurrentQueue()->current.time; }

DWORD GetMessagePos() {
  const MSG& m = CurrentQueue()->current;
  // The x position goes in the low word and y in the high word: x 10 and y 20 give 0x0014000A.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue* q = CurrentQueue();
  DWORD status = 0;
  {
    std::lock_guard l(q->lock);
    for (const QueueItem& i : q->items) {
      if (i.raw) status |= i.input.kind == RawInput::Key || i.input.kind == RawInput::Text ? QS_KEY : QS_MOUSEBUTTON;
      else status |= QS_POSTMESSAGE;
    }
    if (!q->sent.empty()) status |= QS_SENDMESSAGE;
  }
  if (!q->paintList.empty()) status |= QS_PAINT;
  if (NextTimerWait(q) == 0) status |= QS_TIMER;
  return status & flags;
}

namespace {
struct AtomTable {
  std::mutex lock;
  std::vector<String> names;  // index i is atom 0xC000 + i
};
AtomTable& Atoms() {
  static AtomTable t;
  return t;
}
}  // namespace

// Returns the same number for the same name throughout the process, as names are only ever added.
// The third name gets 0xC002, and the limit of 0x3FFF names keeps the last at 0xFFFE. A result of
// 0 means an empty name or a full table.
UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  auto& t = Atoms();
  std::lock_guard l(t.lock);
  for (std::size_t i = 0; i < t.names.size(); ++i)
    if (SameText(t.names[i], name)) return static_cast<UINT>(0xC000 + i);
  if (t.names.size() >= 0x3FFF) return 0;
  t.names.emplace_back(name);
  return static_cast<UINT>(0xC000 + t.names.size() - 1);
}

// Shares the table with window messages, so a format and a message of the same name have the same
// number.
UINT RegisterClipboardFormat(const char* name) { return RegisterWindowMessage(name); }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  Wnd* w = FromHandle(hwnd);
  if (!w) return proc(hwnd, msg, wParam, lParam);
  // Marks the window as in use during the call. The count must drop before ReleaseWnd on both ways
  // out, including when the procedure throws.
  ++w->busy;
  LRESULT r;
  try {
    r = proc(hwnd, msg, wParam, lParam);
  } catch (...) {
    --w->busy;
    ReleaseWnd(w);
    throw;
  }
  --w->busy;
  ReleaseWnd(w);
  return r;
}

// ---------------------------------------------------------------------------
// Hooks

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc) return nullptr;
  switch (idHook) {
    case WH_KEYBOARD:
    case WH_MOUSE:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CBT:
    case WH_MSGFILTER:
      break;
    default:
      return nullptr;
  }
  // Hooks act on the thread that installs them (a system-wide hook of this
  // program is its UI thread's).
  std::shared_ptr<ThreadQueue> q = QueueOf(threadId ? threadId : GetCurrentThreadId());
  if (!q) return nullptr;
  Hook h;
  h.type = idHook;
  h.proc = proc;
  h.handle = reinterpret_cast<HHOOK>(nextHook++);
  // New hooks go to the front; CallHooks and CallNextHookEx rely on this newest-first order.
  q->hooks.insert(q->hooks.begin(), h);
  return h.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  ThreadQueue* q = CurrentQueue();
  // Only the calling thread's hooks are searched, so a hook must be removed on the thread it acts
  // on.
  auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == q->hooks.end()) return FALSE;
  q->hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* q = CurrentQueue();
  auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == q->hooks.end()) return 0;
  int type = it->type;
  // Continues with the next older hook of the same type. At the end of the chain, or if the given
  // hook is no longer installed, the result is 0.
  for (++it; it != q->hooks.end(); ++it)
    if (it->type == type) {
      HOOKPROC proc = it->proc;
      return proc(code, wParam, lParam);
    }
  return 0;
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  ThreadQueue* q = CurrentQueue();
  // An interval of 0 becomes 10 ms, so a timer cannot be due again at once and starve the loop.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  if (!hwnd) {
    // Timers without a window get an id of their own unless an existing one
    // is being reset.
    bool exists = id && std::any_of(q->timers.begin(), q->timers.end(),
                                    [id](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!exists) {
      static UINT_PTR next = 0x7000;
      id = next++;
    }
  }
  // The same window and id restart the existing timer with the new interval and procedure instead
  // of adding a second one.
  for (Timer& t : q->timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse;
      t.proc = proc;
      t.due = NowMs() + elapse;
      return hwnd ? (id ? id : 1) : id;
    }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = elapse;
  t.proc = proc;
  t.due = NowMs() + elapse;
  q->timers.push_back(t);
  // Since 0 means failure, a window timer with id 0 reports 1. The timer itself keeps id 0, which
  // WM_TIMER carries and KillTimer must be given.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  ThreadQueue* q = CurrentQueue();
  auto& t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already queued for it is not delivered: timers are generated
  // at retrieval, so nothing else to remove.
  return TRUE;
}
