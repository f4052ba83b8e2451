// Input and the windows it goes to: keyboard and mouse messages made from
// device input, keyboard state, activation, focus, enabling, capture,
// cursors, mouse tracking, the caret, and input injection.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/Presenter.h"
#include "gdi/GdiSurface.h"
#include "win/Simulate.h"
#include "win/WinInternal.h"

namespace win {

Wnd* WindowAt(POINT pt);
UINT TranslateKeyChar(BYTE vk, bool controlOnly);
void DisplaySetCursor(int id);
void DisplaySetCursorImage(const TCursorImage& image);

namespace {

// Bit 25 lies above the scan code (bits 16 to 23) and the extended flag (bit 24), among bits the
// Win32 lParam layout reserves, so setting it disturbs no field that programs read.
constexpr LPARAM kTextFollows = LPARAM(1) << 25;

// GetKeyNameText depends on this identity: it reads the virtual key straight out of bits 16 to 23
// of a key message. MapVirtualKey's type 1 depends on it too, since it hands the code back
// unchanged.
BYTE ScanCode(BYTE vk) {
  // Enough for programs that read the scan code bits: distinct and stable.
  return vk;
}

// Reads the key state that ResolveInput updates before it builds a message. A button's press
// therefore carries that button's own flag and its release does not.
WPARAM MouseKeys() {
  auto& k = G().keys;
  WPARAM mk = 0;
  if (k[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// The casts keep the low 16 bits of each coordinate, so a negative one survives for readers that
// take the words as signed: x = -5 is packed as 0xFFFB.
LPARAM PackPoint(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// A window counts as part of its own subtree; a null `w` gives false.
bool InSubtree(Wnd* root, Wnd* w) {
  for (; w; w = w->parent)
    if (w == root) return true;
  return false;
}

// Whether the window or one of its parents is disabled: it then takes no
// mouse input at all (press, move, release, wheel).
bool TakesNoInput(const Wnd* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return true;
  return false;
}

// `except` is the window losing activation. It must be ruled out by name because it may still look
// visible and enabled while it is being hidden or destroyed.
bool Activatable(Wnd* w, Wnd* except) {
  return w && w != except && !w->destroyed && !w->destroying && w->IsTopLevel() && w->Visible() &&
         !(w->style & (WS_DISABLED | WS_MINIMIZE)) && !(w->exStyle & WS_EX_NOACTIVATE);
}

// The focus is cleared before the message goes out, so a handler that asks for the focus finds
// none, and one that sets a new focus does not have it overwritten afterwards.
void KillFocusSilently() {
  auto& g = G();
  if (Wnd* f = g.focus) {
    g.focus = nullptr;
    SendMessage(f->hwnd, WM_KILLFOCUS, 0, 0);
  }
}

}  // namespace

// Makes the top-level window of `w` active, or none when `w` is null, and returns whether that is
// the state at the end. Each message sent here can run code that destroys windows or activates
// another one. That is why the handles are taken up front and why IsWindow and g.active are
// checked again between the steps.
bool ActivateWindow(Wnd* w, WORD how) {
  auto& g = G();
  if (w) w = TopLevelOf(w);
  if (w && w->messageOnly) return false;
  if (w && (w->destroyed || w->destroying)) w = nullptr;
  // The window that is already active is just raised; it gets no second round of activation
  // messages.
  if (w == g.active) {
    if (w) SetWindowPos(w->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
  }
  // A hook refuses by returning nonzero. It is asked before any state changes, so a refusal leaves
  // nothing to undo.
  if (w && HasHooks(WH_CBT)) {
    bool any = false;
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(w->hwnd), 0, &any)) return false;
  }
  Wnd* old = g.active;
  HWND oldH = old ? old->hwnd : nullptr;
  HWND newH = w ? w->hwnd : nullptr;
  // Set before the old window hears of it, so that its handlers already see the new active window.
  g.active = w;
  if (old && IsWindow(oldH)) {
    SendMessage(oldH, WM_NCACTIVATE, FALSE, 0);
    if (IsWindow(oldH))
      SendMessage(oldH, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
                  reinterpret_cast<LPARAM>(newH));
  }
  bool wasActive = g.appActive;
  // Worked out again from g.active, since the deactivation messages above may have changed it.
  // WM_ACTIVATEAPP goes out just when the program passes between having an active window and
  // having none, not on a switch between two of its windows.
  g.appActive = g.active != nullptr;
  if (wasActive != g.appActive) {
    // The handles are copied first because a handler may create or destroy top-level windows,
    // which would change the list during the loop.
    std::vector<HWND> tops;
    for (Wnd* t : Desktop()->children) tops.push_back(t->hwnd);
    for (HWND t : tops)
      if (IsWindow(t)) SendMessage(t, WM_ACTIVATEAPP, g.appActive ? TRUE : FALSE, 0);
  }
  // If a handler has activated something else meanwhile, that nested call has done its own work
  // and this one must not raise `w` over it.
  if (w && g.active == w && IsWindow(newH)) {
    SetWindowPos(newH, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(newH, WM_NCACTIVATE, TRUE, 0);
    if (IsWindow(newH) && g.active == w)
      SendMessage(newH, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(oldH));
    // The focus belongs to the active window or to nobody.
    if (g.active == w && g.focus && TopLevelOf(g.focus) != w) KillFocusSilently();
  } else if (!g.active) {
    KillFocusSilently();
  }
  return g.active == w;
}

// Passes activation on when the active window disappears: to its owner if that can take it, else
// to the first suitable window in the desktop's list, else to nobody. For a window that is not
// active it does nothing.
void WindowHidden(Wnd* w) {
  auto& g = G();
  if (g.active != w) return;
  Wnd* next = nullptr;
  if (w->owner && Activatable(w->owner, w)) next = w->owner;
  if (!next)
    for (Wnd* t : Desktop()->children)
      if (Activatable(t, w)) {
        next = t;
        break;
      }
  ActivateWindow(next, WA_ACTIVE);
}

void WindowGone(Wnd* w) { WindowHidden(w); }

// ---------------------------------------------------------------------------
// Device input turned into messages

bool ResolveInput(const RawInput& in, MSG* out) {
  // Turns one device event into at most one message. False means there is nothing to deliver, but
  // the key state, pointer position and tracking may have changed by then, so an event must not be
  // resolved twice.
  auto& g = G();
  *out = MSG{};
  out->time = in.time;
  out->pt = g.cursorPos;
  switch (in.kind) {
    case RawInput::Key: {
      BYTE vk = in.vk;
      // Read before the state changes: the toggle bit flips on the first press and not on
      // automatic repeats, so holding Caps Lock down switches it once. The same value later marks
      // a repeat in lParam.
      bool wasDown = (g.keys[vk] & 0x80) != 0;
      if (in.down) {
        if (!wasDown) g.keys[vk] ^= 0x01;
        g.keys[vk] |= 0x80;
      } else {
        g.keys[vk] &= 0x7F;
      }
      // Without a focus the active window gets the key, and the `!g.focus` test below turns it
      // into a system key message.
      Wnd* target = g.focus ? g.focus : g.active;
      if (!target) return false;
      bool alt = (g.keys[VK_MENU] & 0x80) != 0;
      bool ctrl = (g.keys[VK_CONTROL] & 0x80) != 0;
      // Ctrl together with Alt stays an ordinary key, as AltGr needs. Alt itself is tested by its
      // code because on release its state bit is already cleared, which would otherwise make the
      // release a plain WM_KEYUP.
      bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || !g.focus;
      out->hwnd = target->hwnd;
      out->message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      out->wParam = vk;
      // The low word is a repeat count of 1. A first press of A (0x41) without Alt gives
      // 0x00000001 + 0x00410000 + 0x02000000 = 0x02410001.
      LPARAM lp = 1 | (static_cast<LPARAM>(ScanCode(vk)) << 16) | kTextFollows;
      if (in.extended) lp |= KF_EXTENDED_BIT;
      if (alt) lp |= KF_ALTDOWN_BIT;
      if (wasDown) lp |= KF_REPEAT_BIT;
      // A release reports the key as previously down whatever the recorded state was.
      if (!in.down) lp |= KF_UP_BIT | KF_REPEAT_BIT;
      out->lParam = lp;
      return true;
    }
    case RawInput::Text: {
      // Typing with Ctrl or Alt held makes no text of its own: those
      // characters come from the key messages.
      if ((g.keys[VK_CONTROL] & 0x80) || (g.keys[VK_MENU] & 0x80)) return false;
      // Text has no fallback to the active window: without a focus it is dropped.
      Wnd* target = g.focus;
      if (!target) return false;
      out->hwnd = target->hwnd;
      out->message = WM_CHAR;
      out->wParam = in.codePoint;
      out->lParam = 1;
      return true;
    }
    case RawInput::Wheel: {
      out->pt = in.pt;
      // The wheel follows the focus, not the pointer; in.pt is merely reported in the message, and
      // g.cursorPos stays as it was.
      Wnd* target = g.focus ? g.focus : g.active;
      if (!target || TakesNoInput(target)) return false;
      out->hwnd = target->hwnd;
      out->message = WM_MOUSEWHEEL;
      // The delta is cut to a signed 16-bit value for the high word: -120 becomes 0xFF88.
      out->wParam = MAKEWPARAM(static_cast<WORD>(MouseKeys()), static_cast<WORD>(static_cast<SHORT>(in.delta)));
      out->lParam = PackPoint(in.pt);
      return true;
    }
    case RawInput::MouseMove:
    case RawInput::MouseButton: {
      POINT pt = in.pt;
      out->pt = pt;
      // Stored before any message is sent, so that hit-test and cursor handlers calling
      // GetCursorPos see the position of this event.
      g.cursorPos = pt;
      UINT base = WM_MOUSEMOVE;
      if (in.kind == RawInput::MouseButton) {
        BYTE vk = in.button == 0 ? VK_LBUTTON : in.button == 1 ? VK_RBUTTON : VK_MBUTTON;
        if (in.down) g.keys[vk] |= 0x80;
        else g.keys[vk] &= 0x7F;
        base = in.button == 0 ? WM_LBUTTONDOWN : in.button == 1 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        // The button messages are numbered down, up, double click, such as 0x201, 0x202, 0x203 for
        // the left button. Hence the +1 here and the +2 for a double click below.
        if (!in.down) ++base;
      }
      Wnd* target;
      LRESULT hit = HTCLIENT;
      // A capturing window takes the event without a hit test. `hit` stays HTCLIENT, so it gets
      // client messages even when the pointer is outside it, with coordinates that may be
      // negative.
      if (g.capture) {
        target = g.capture;
      } else {
        target = WindowAt(pt);
        for (;;) {
          if (!target) {
            // Over the desktop: nobody gets the message, but a window that
            // asked hears that the pointer left it.
            if (Wnd* over = g.mouseOver; over && over->trackLeave) {
              // Cleared when the message is posted: a window hears of one leave for each request
              // and has to ask again.
              over->trackLeave = false;
              PostMessage(over->hwnd, WM_MOUSELEAVE, 0, 0);
            }
            g.mouseOver = nullptr;
            return false;
          }
          HWND th = target->hwnd;
          hit = SendMessage(th, WM_NCHITTEST, 0, PackPoint(pt));
          // The hit-test handler may have destroyed the window, so the pointer is looked up afresh
          // from the handle.
          target = FromHandle(th);
          if (!target) return false;
          if (hit != HTTRANSPARENT) break;
          // A transparent child passes the question to its parent. A transparent top-level window
          // ends the search, and the event is treated as being over the desktop.
          target = target->IsTopLevel() ? nullptr : target->parent;
        }
      }
      bool down = in.kind == RawInput::MouseButton && in.down;
      if (TakesNoInput(target)) {
        // A disabled window (one under a modal dialog) gets nothing: a
        // move or a release reaching it would act on a press it never had.
        // The pointer has left the window it was over.
        if (Wnd* over = g.mouseOver; over && over->trackLeave) {
          over->trackLeave = false;
          PostMessage(over->hwnd, WM_MOUSELEAVE, 0, 0);
        }
        g.mouseOver = nullptr;
        if (down) {
          // A press brings the modal one forward.
          MessageBeep(0);
          if (HWND popup = GetWindow(TopLevelOf(target)->hwnd, GW_ENABLEDPOPUP)) SetActiveWindow(popup);
        }
        return false;
      }
      HWND th = target->hwnd;
      // Leaving the window (or its client area) that asked to be told.
      if (Wnd* over = g.mouseOver; over && (over != target || hit != HTCLIENT) && over->trackLeave) {
        over->trackLeave = false;
        PostMessage(over->hwnd, WM_MOUSELEAVE, 0, 0);
      }
      g.mouseOver = target;
      // The hover clock keeps running while the pointer stays within the double-click distance of
      // hoverPt. If that distance were 4, moving from x = 100 to 104 would change nothing, while
      // 105 would restart the wait from there. A button event restarts it without moving the
      // reference point.
      if (g.hoverWnd) {
        int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
        if (g.hoverWnd != th || in.kind == RawInput::MouseButton) {
          if (g.hoverWnd != th) g.hoverWnd = nullptr;  // left it: the tracking ends
          else g.hoverSince = NowMs();
        } else if (std::abs(pt.x - g.hoverPt.x) > cx || std::abs(pt.y - g.hoverPt.y) > cy) {
          g.hoverPt = pt;
          g.hoverSince = NowMs();
        }
      }
      // A press in an inactive top-level window first asks the window that was hit whether to
      // activate. The press continues unless an "eat" answer swallows it, and the window may be
      // destroyed by the question or by the activation, so both are followed by a check.
      if (down && !g.capture) {
        Wnd* top = TopLevelOf(target);
        if (top != g.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
          LRESULT r = SendMessage(th, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd),
                                  MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
          if (!IsWindow(th)) return false;
          if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) ActivateWindow(top, WA_CLICKACTIVE);
          if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
          if (!IsWindow(th)) return false;
        }
      }
      // The cursor shape, after any activation the press caused.
      if (!g.capture) {
        // Passes `base`, the plain button message, because whether the press is a double click has
        // not been decided yet.
        SendMessage(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
        if (!IsWindow(th)) return false;
      }
      UINT msg = base;
      if (down) {
        // Outside the client area double clicks are recognised for every class; inside it the
        // class must ask for them with CS_DBLCLKS.
        bool dblClass = (target->cls->style & CS_DBLCLKS) || hit != HTCLIENT;
        int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
        // A press pairs with the previous one if window, button, time and place match and the
        // previous one was not itself a double. With a limit of 500 ms, presses at 1000, 1300 and
        // 1500 become single, double, single.
        if (dblClass && !g.lastClickWasDouble && g.lastClickWnd == th && g.lastClickMsg == base &&
            in.time - g.lastClickTime <= g.doubleClickTime && std::abs(pt.x - g.lastClickPt.x) <= cx &&
            std::abs(pt.y - g.lastClickPt.y) <= cy) {
          msg = base + 2;
          g.lastClickWasDouble = true;
        } else {
          g.lastClickWasDouble = false;
        }
        // Recorded for each press that gets this far, doubles included; lastClickWasDouble is what
        // stops a third quick press from pairing with the second.
        g.lastClickWnd = th;
        g.lastClickMsg = base;
        g.lastClickTime = in.time;
        g.lastClickPt = pt;
      }
      out->hwnd = th;
      if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(th, &c);
        out->message = msg;
        out->wParam = MouseKeys();
        out->lParam = PackPoint(c);
      } else {
        // The non-client messages run parallel to the client ones, 0x160 lower: 0x201 becomes
        // 0xA1. They carry the hit code in wParam and screen coordinates, where client messages
        // carry key flags and client coordinates.
        out->message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = PackPoint(pt);
      }
      return true;
    }
  }
  return false;
}

}  // namespace win

using namespace win;

// ---------------------------------------------------------------------------
// Activation, focus, enabling, capture

HWND GetActiveWindow() { return G().active ? G().active->hwnd : nullptr; }

// Null deactivates the current window. An unknown handle, or one whose top-level window is
// disabled, returns null and changes nothing.
HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Wnd* w = FromHandle(hwnd);
  if (hwnd && !w) return nullptr;
  if (w && (TopLevelOf(w)->style & WS_DISABLED)) return nullptr;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  return ActivateWindow(w, WA_ACTIVE) ? TRUE : FALSE;
}

HWND GetFocus() { return G().focus ? G().focus->hwnd : nullptr; }

// Returns the window that had the focus before, or null on refusal. The focus must lie inside the
// active top-level window, so that window is activated first if necessary, and either step can
// fail.
HWND SetFocus(HWND hwnd) {
  auto& g = G();
  HWND oldH = g.focus ? g.focus->hwnd : nullptr;
  if (!hwnd) {
    KillFocusSilently();
    return oldH;
  }
  Wnd* w = FromHandle(hwnd);
  if (!w || w->threadId != GetCurrentThreadId()) return nullptr;
  if (HasHooks(WH_CBT)) {
    bool any = false;
    if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(oldH), &any))
      return nullptr;
  }
  Wnd* top = TopLevelOf(w);
  if (top != g.active) {
    if (!ActivateWindow(top, WA_ACTIVE) || g.active != top) return nullptr;
    if (!IsWindow(hwnd)) return nullptr;
    // Activation can move or clear the focus by itself, so the previous holder is read again.
    oldH = g.focus ? g.focus->hwnd : nullptr;
  }
  // A handler run during activation may already have given the focus to this window; sending the
  // messages again would announce it twice.
  if (g.focus == w) return oldH;
  Wnd* old = g.focus;
  g.focus = w;
  if (old && IsWindow(oldH)) SendMessage(oldH, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Skipped if the WM_KILLFOCUS handler has moved the focus elsewhere or destroyed the window.
  if (g.focus == w && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldH), 0);
  return oldH;
}

// Returns whether the window was disabled before the call, not whether the call succeeded. A call
// that changes nothing sends nothing.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so that it can end a drag or other mode before input
    // stops. The handler may destroy it, hence the check that follows.
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    if (!IsWindow(hwnd)) return FALSE;
    w->style |= WS_DISABLED;
    auto& g = G();
    // The focus and the capture are taken from children as well, since input to a child of a
    // disabled window is blocked too, although the child's own style bit stays unchanged.
    if (g.focus && InSubtree(w, g.focus)) SetFocus(nullptr);
    if (g.capture && InSubtree(w, g.capture)) ReleaseCapture();
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit alone; a child of a disabled window still reports enabled here,
// whereas TakesNoInput also looks at the parents.
BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// A null or unknown handle leaves the capture as it is; giving it up takes ReleaseCapture.
HWND SetCapture(HWND hwnd) {
  auto& g = G();
  Wnd* w = FromHandle(hwnd);
  HWND old = g.capture ? g.capture->hwnd : nullptr;
  if (!w || w == g.capture) return old;
  g.capture = w;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  auto& g = G();
  if (!g.capture) return TRUE;
  HWND old = g.capture->hwnd;
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // returns at once instead of recursing.
  g.capture = nullptr;
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return G().capture ? G().capture->hwnd : nullptr; }

// Leave requests are kept as a flag on the window, while there is a single hover request for the
// whole program: a new one replaces the last. ResolveInput watches for leaving and for movement,
// and HoverTick watches the clock.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme) return FALSE;
  auto& g = G();
  if (tme->dwFlags & TME_QUERY) {
    Wnd* over = g.mouseOver;
    tme->dwFlags = over && over->trackLeave ? TME_LEAVE : 0;
    tme->hwndTrack = over && over->trackLeave ? over->hwnd : nullptr;
    return TRUE;
  }
  Wnd* w = FromHandle(tme->hwndTrack);
  if (!w) return FALSE;
  if (tme->dwFlags & TME_CANCEL) {
    if (tme->dwFlags & TME_LEAVE) w->trackLeave = false;
    if ((tme->dwFlags & TME_HOVER) && g.hoverWnd == w->hwnd) g.hoverWnd = nullptr;
    return TRUE;
  }
  if (tme->dwFlags & TME_HOVER) {
    g.hoverWnd = w->hwnd;
    g.hoverTime = tme->dwHoverTime == HOVER_DEFAULT || tme->dwHoverTime == 0 ? 400 : tme->dwHoverTime;
    g.hoverSince = NowMs();
    g.hoverPt = g.cursorPos;
  }
  if (tme->dwFlags & TME_LEAVE) {
    POINT p = g.cursorPos;
    Wnd* under = WindowAt(p);
    // The pointer is already elsewhere, so no later move would count as leaving; the window is
    // told at once.
    if (under != w) {
      PostMessage(w->hwnd, WM_MOUSELEAVE, 0, 0);
    } else {
      w->trackLeave = true;
    }
  }
  return TRUE;
}

namespace win {

// Returns the milliseconds until the hover is due, or -1 when there is nothing to wait for. With
// hoverSince 1000 and hoverTime 400, a call at 1150 returns 250, and one at 1400 or later posts
// the message.
int HoverTick() {
  auto& g = G();
  if (!g.hoverWnd) return -1;
  if (!IsWindow(g.hoverWnd)) {
    g.hoverWnd = nullptr;
    return -1;
  }
  std::uint64_t now = NowMs();
  if (now < g.hoverSince + g.hoverTime) return static_cast<int>(g.hoverSince + g.hoverTime - now);
  HWND h = g.hoverWnd;
  g.hoverWnd = nullptr;  // one message per request, as TrackMouseEvent does
  POINT c = g.cursorPos;
  ScreenToClient(h, &c);
  PostMessage(h, WM_MOUSEHOVER, MouseKeys(), PackPoint(c));
  return -1;
}

}  // namespace win

// ---------------------------------------------------------------------------
// Cursors

HCURSOR LoadCursor(HINSTANCE instance, int cursorId) {
  // Cursors from a module's resources are not loaded; the arrow stands in for them.
  if (instance) return MakeIntCursor(IDC_ARROW);
  switch (cursorId) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZENWSE:
    case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
    case IDC_APPSTARTING: case IDC_HELP:
      return MakeIntCursor(cursorId);
    default:
      return nullptr;
  }
}

namespace {

// The picture of a cursor made from bitmaps: the mask's 1 bits are
// transparent; a monochrome cursor's mask holds the AND rows, then the XOR
// rows (AND 0 XOR 1 white, AND 1 XOR 1 the screen inverted, shown black).
bool CursorPicture(HCURSOR cursor, TCursorImage* image) {
  ICONINFO ii;
  if (!GetIconInfo(cursor, &ii)) return false;
  GdiPixels mask{}, color{};
  bool ok = GdiGetBitmapPixels(ii.hbmMask, &mask) && (!ii.hbmColor || GdiGetBitmapPixels(ii.hbmColor, &color));
  if (ok) {
    // A monochrome mask holds two pictures, one above the other, so a 32 by 64 mask describes a 32
    // by 32 cursor.
    const int w = mask.width, h = ii.hbmColor ? mask.height : mask.height / 2;
    // The stride is in bytes and the pixels are 32-bit words, hence the division by 4. Any colour
    // other than black counts as a 1 bit.
    auto bit = [&](int x, int y) { return (mask.data[y * (mask.stride / 4) + x] & 0xFFFFFF) != 0; };
    image->width = w;
    image->height = h;
    image->hotX = static_cast<int>(ii.xHotspot);
    image->hotY = static_cast<int>(ii.yHotspot);
    // Zero is fully transparent, so the loop writes just the pixels that show.
    image->argb.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t& px = image->argb[static_cast<std::size_t>(y) * w + x];
        bool andBit = bit(x, y);
        if (ii.hbmColor) {
          // The colour bitmap's top byte is replaced by full opacity; transparency comes from the
          // mask alone.
          if (!andBit) px = 0xFF000000u | (color.data[y * (color.stride / 4) + x] & 0xFFFFFF);
        } else {
          bool xorBit = bit(x, y + h);
          if (!andBit) px = xorBit ? 0xFFFFFFFFu : 0xFF000000u;
          else if (xorBit) px = 0xFF000000u;
        }
      }
  }
  // GetIconInfo hands out bitmaps that the caller must delete, so they are released whether or not
  // the pixels could be read.
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  return ok;
}

}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
  auto& g = G();
  HCURSOR old = g.cursor;
  g.cursor = cursor;
  // ResolveInput sends WM_SETCURSOR with each uncaptured mouse event it delivers, so the same
  // cursor is often set again; stopping here spares the presenter the repeat.
  if (cursor == old) return old;
  auto id = reinterpret_cast<UINT_PTR>(cursor);
  TCursorImage image;
  // Standard cursors are plain numbers in the handle, from IDC_ARROW (32512) to IDC_HELP (32651).
  // Other handles are drawn from their bitmaps, and null or an unreadable cursor shows the arrow.
  if (id >= 32512 && id <= 32651) DisplaySetCursor(static_cast<int>(id));
  else if (cursor && CursorPicture(cursor, &image)) DisplaySetCursorImage(image);
  else DisplaySetCursor(IDC_ARROW);
  return old;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const void* pvANDPlane,
                     const void* pvXORPlane) {
  if (nWidth <= 0 || nHeight <= 0 || !pvANDPlane || !pvXORPlane) return nullptr;
  // Rows of one bit a pixel, each padded to a whole number of 16-bit words.
  const std::size_t row = static_cast<std::size_t>((nWidth + 15) / 16 * 2), plane = row * nHeight;
  // The AND plane is stacked on the XOR plane in one bitmap of double height, the layout
  // CursorPicture takes apart again. For 17 by 10 pixels a row is 32 / 16 * 2 = 4 bytes, a plane
  // 40 and the buffer 80.
  std::vector<unsigned char> bits(plane * 2);
  std::memcpy(bits.data(), pvANDPlane, plane);
  std::memcpy(bits.data() + plane, pvXORPlane, plane);
  HBITMAP mask = CreateBitmap(nWidth, nHeight * 2, 1, 1, bits.data());
  if (!mask) return nullptr;
  ICONINFO ii;
  ii.fIcon = FALSE;
  ii.xHotspot = static_cast<DWORD>(xHotSpot);
  ii.yHotspot = static_cast<DWORD>(yHotSpot);
  ii.hbmMask = mask;
  HCURSOR c = CreateIconIndirect(&ii);
  DeleteObject(mask);
  return c;
}

BOOL DestroyCursor(HCURSOR cursor) {
  // The standard cursors are shared and never destroyed.
  auto id = reinterpret_cast<UINT_PTR>(cursor);
  if (id >= 32512 && id <= 32651) return TRUE;
  // The arrow replaces a cursor in use before it is destroyed, so that g.cursor does not keep a
  // dead handle.
  if (G().cursor == cursor) SetCursor(MakeIntCursor(IDC_ARROW));
  return DestroyIcon(cursor);
}

HCURSOR GetCursor() { return G().cursor; }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = G().cursorPos;
  return TRUE;
}

// Goes in as a mouse movement instead of writing g.cursorPos here, so windows learn of the move as
// they would from the device.
BOOL SetCursorPos(int x, int y) {
  SimulateMouseMove(x, y);
  return TRUE;
}

int ShowCursor(BOOL show) { return show ? ++G().cursorShow : --G().cursorShow; }

// ---------------------------------------------------------------------------
// Keyboard state

namespace {
// The state tables are read under one entry for left and right, so asking for VK_LSHIFT also
// answers for the right Shift key.
int CanonicalKey(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}
}  // namespace

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = G().keys[CanonicalKey(vk)];
  // A held key makes the result negative and bit 0 is the toggle: a state of 0x81 gives 0xFF81.
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = G().asyncKeys[CanonicalKey(vk)];
  return static_cast<SHORT>((s & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* keyState) {
  if (!keyState) return FALSE;
  std::copy(std::begin(G().keys), std::end(G().keys), keyState);
  return TRUE;
}

// Both this and GetKeyboardState copy 256 bytes, so the caller's array must be that long.
BOOL SetKeyboardState(const BYTE* keyState) {
  if (!keyState) return FALSE;
  std::copy(keyState, keyState + 256, G().keys);
  return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  switch (mapType) {
    case 0: return ScanCode(static_cast<BYTE>(code));  // key to scan code
    case 1: return code;                               // scan code to key
    case 2: return TranslateKeyChar(static_cast<BYTE>(code), false);
    default: return 0;
  }
}

// The low byte of the result is the key and 0x100 means Shift: 'a' gives 0x41, 'A' gives 0x141.
// Other characters are found by trying the keys one after another, first without Shift and then
// with it; -1 means no key makes the character.
SHORT VkKeyScan(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<SHORT>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(0x100 | c);
  if (c >= '0' && c <= '9') return static_cast<SHORT>(c);
  BYTE keys[256] = {};
  for (int shift = 0; shift < 2; ++shift) {
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    for (int vk = VK_SPACE; vk <= VK_OEM_7; ++vk) {
      if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) continue;  // the main keyboard's keys first
      BYTE saved[256];
      GetKeyboardState(saved);
      // TranslateKeyChar is given no Shift argument and works from the shared key state, so that
      // state is swapped for the trial and put back before anything else can read it.
      SetKeyboardState(keys);
      UINT t = TranslateKeyChar(static_cast<BYTE>(vk), false);
      SetKeyboardState(saved);
      if (t == c) return static_cast<SHORT>((shift ? 0x100 : 0) | vk);
    }
  }
  return -1;
}

int GetKeyNameText(LONG lParam, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Key messages made here carry the virtual key in the scan code bits.
  auto vk = static_cast<BYTE>((lParam >> 16) & 0xFF);
  bool extended = (lParam & KF_EXTENDED_BIT) != 0;
  String name;
  switch (vk) {
    case VK_BACK: name = "Backspace"; break;
    case VK_TAB: name = "Tab"; break;
    case VK_RETURN: name = extended ? "Num Enter" : "Enter"; break;
    case VK_SHIFT: name = "Shift"; break;
    case VK_CONTROL: name = "Ctrl"; break;
    case VK_MENU: name = "Alt"; break;
    case VK_PAUSE: name = "Pause"; break;
    case VK_CAPITAL: name = "Caps Lock"; break;
    case VK_ESCAPE: name = "Esc"; break;
    case VK_SPACE: name = "Space"; break;
    case VK_PRIOR: name = "Page Up"; break;
    case VK_NEXT: name = "Page Down"; break;
    case VK_END: name = "End"; break;
    case VK_HOME: name = "Home"; break;
    case VK_LEFT: name = "Left"; break;
    case VK_UP: name = "Up"; break;
    case VK_RIGHT: name = "Right"; break;
    case VK_DOWN: name = "Down"; break;
    case VK_INSERT: name = "Ins"; break;
    case VK_DELETE: name = "Del"; break;
    case VK_MULTIPLY: name = "Num *"; break;
    case VK_ADD: name = "Num +"; break;
    case VK_SUBTRACT: name = "Num -"; break;
    case VK_DECIMAL: name = "Num Del"; break;
    case VK_DIVIDE: name = "Num /"; break;
    case VK_NUMLOCK: name = "Num Lock"; break;
    case VK_SCROLL: name = "Scroll Lock"; break;
    default:
      if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) name = "Num " + String(1, static_cast<char>('0' + vk - VK_NUMPAD0));
      else if (vk >= VK_F1 && vk <= VK_F12) name = "F" + std::to_string(vk - VK_F1 + 1);
      else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) name = String(1, static_cast<char>(vk));
      break;
  }
  // Leaves room for the terminating zero: "Page Up" in a buffer of 4 becomes "Pag" and returns 3.
  // A key without a name gives an empty string and 0.
  int n = std::min<int>(static_cast<int>(name.size()), size - 1);
  std::copy(name.begin(), name.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

UINT GetDoubleClickTime() { return G().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  G().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The caret: a block of inverted pixels in one window, hidden while that
// window paints. It blinks only when a person watches (an interactive
// presenter), so that pictures of the screen in tests do not depend on time.

namespace win {

namespace {
UINT caretBlinkTime = 530;
std::uint64_t caretNextBlink = 0;

// Inverting twice restores the pixels, so the same call draws and erases. That works only while
// caretDrawn matches the screen and the position, size and pixels beneath stay the same between
// the two calls.
void CaretInvert() {
  auto& g = G();
  if (!g.caretWnd || !IsWindow(g.caretWnd)) {
    g.caretDrawn = false;
    return;
  }
  HDC dc = GetDC(g.caretWnd);
  PatBlt(dc, g.caretPos.x, g.caretPos.y, g.caretSize.cx, g.caretSize.cy, DSTINVERT);
  ReleaseDC(g.caretWnd, dc);
  g.caretDrawn = !g.caretDrawn;
}
}  // namespace

// Takes the caret off the screen without touching the hide count. Call it before anything under
// the caret or its position changes, and CaretRestore afterwards.
void CaretHide() {
  if (G().caretDrawn) CaretInvert();
}

void CaretRestore() {
  auto& g = G();
  Wnd* w = FromHandle(g.caretWnd);
  if (w && g.caretHidden == 0 && !g.caretDrawn && ReallyVisible(w)) CaretInvert();
  // Restarting the period keeps the caret solid for a full interval after each move, so it stays
  // visible during typing.
  caretNextBlink = NowMs() + caretBlinkTime;
}

// Returns the milliseconds until the next blink, or -1 when none is due. With an interval of 530
// and a blink due at 2000, a call at 2010 flips the caret, sets the next one for 2540 and returns
// 530.
int CaretTick() {
  auto& g = G();
  if (!g.caretWnd || g.caretHidden > 0 || !DisplayIsInteractive()) return -1;
  std::uint64_t now = NowMs();
  if (now >= caretNextBlink) {
    if (g.caretDrawn) CaretInvert();
    else CaretRestore();
    caretNextBlink = now + caretBlinkTime;
  }
  return static_cast<int>(caretNextBlink - now);
}

}  // namespace win

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  // There is one caret for all windows. The old one goes after the handle check, so a failed call
  // leaves it in place.
  DestroyCaret();
  auto& g = G();
  g.caretWnd = hwnd;
  g.caretSize = {width > 0 ? width : GetSystemMetrics(SM_CXBORDER), height > 0 ? height : GetSystemMetrics(SM_CYBORDER)};
  g.caretHidden = 1;  // a new caret is hidden until shown
  g.caretDrawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  auto& g = G();
  if (!g.caretWnd) return FALSE;
  // Must come before caretWnd is cleared, because erasing needs the window to draw in.
  CaretHide();
  g.caretWnd = nullptr;
  return TRUE;
}

// Hiding is counted: after two HideCaret calls it takes two ShowCaret calls to bring the caret
// back. A null window means whichever one owns it, and showing a caret that is not hidden fails.
BOOL ShowCaret(HWND hwnd) {
  auto& g = G();
  if (!g.caretWnd || (hwnd && hwnd != g.caretWnd) || g.caretHidden == 0) return FALSE;
  if (--g.caretHidden == 0) CaretRestore();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  auto& g = G();
  if (!g.caretWnd || (hwnd && hwnd != g.caretWnd)) return FALSE;
  CaretHide();
  ++g.caretHidden;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto& g = G();
  if (!g.caretWnd) return FALSE;
  // The erase uses caretPos, so it has to happen before the new position is stored; otherwise the
  // old block would stay on the screen.
  CaretHide();
  g.caretPos = {x, y};
  CaretRestore();
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = G().caretPos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return caretBlinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
  caretBlinkTime = ms ? ms : 530;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Input injection

void keybd_event(BYTE bVk, BYTE, DWORD dwFlags, ULONG_PTR) {
  if (dwFlags & KEYEVENTF_KEYUP) SimulateKeyUp(bVk);
  else SimulateKeyDown(bVk);
}

void SimulateKeyDown(BYTE vk) {
  RawInput in;
  in.kind = RawInput::Key;
  in.vk = vk;
  in.down = true;
  // VK_PRIOR to VK_DOWN is the unbroken run 0x21 to 0x28: Page Up, Page Down, End, Home and the
  // arrows. Enter is not included, so a simulated one is the main keyboard's.
  in.extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE;
  DeliverRawInput(in);
}

void SimulateKeyUp(BYTE vk) {
  RawInput in;
  in.kind = RawInput::Key;
  in.vk = vk;
  in.down = false;
  in.extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE;
  DeliverRawInput(in);
}

// Modifiers go down before the key and come up after it in reverse order, as a hand would do it.
void SimulateKey(BYTE vk, UINT modifiers) {
  if (modifiers & SIM_SHIFT) SimulateKeyDown(VK_SHIFT);
  if (modifiers & SIM_CONTROL) SimulateKeyDown(VK_CONTROL);
  if (modifiers & SIM_ALT) SimulateKeyDown(VK_MENU);
  SimulateKeyDown(vk);
  // ResolveInput drops text while Ctrl or Alt is down, so none is made for those combinations.
  if (!(modifiers & (SIM_CONTROL | SIM_ALT))) {
    // The text a keyboard brings with the key.
    BYTE keys[256] = {};
    if (modifiers & SIM_SHIFT) keys[VK_SHIFT] = 0x80;
    // Taken from asyncKeys because `keys` changes as ResolveInput works through the input and may
    // not yet reflect events sent earlier.
    keys[VK_CAPITAL] = G().asyncKeys[VK_CAPITAL] & 0x01;
    keys[VK_NUMLOCK] = 0x01;
    BYTE saved[256];
    GetKeyboardState(saved);
    SetKeyboardState(keys);
    UINT ch = TranslateKeyChar(vk, false);
    SetKeyboardState(saved);
    // Control characters, such as the 0x0D of Enter, are not sent as text.
    if (ch >= 0x20 && ch != 0x7F) DeliverText(String(1, static_cast<char>(ch)));
  }
  SimulateKeyUp(vk);
  if (modifiers & SIM_ALT) SimulateKeyUp(VK_MENU);
  if (modifiers & SIM_CONTROL) SimulateKeyUp(VK_CONTROL);
  if (modifiers & SIM_SHIFT) SimulateKeyUp(VK_SHIFT);
}

void SimulateText(const String& text) { DeliverText(text); }

void SimulateMouseMove(int x, int y) {
  RawInput in;
  in.kind = RawInput::MouseMove;
  in.pt = {x, y};
  DeliverRawInput(in);
}

void SimulateMouseDown(int x, int y, int button) {
  RawInput in;
  in.kind = RawInput::MouseButton;
  in.button = button;
  in.down = true;
  in.pt = {x, y};
  DeliverRawInput(in);
}

void SimulateMouseUp(int x, int y, int button) {
  RawInput in;
  in.kind = RawInput::MouseButton;
  in.button = button;
  in.down = false;
  in.pt = {x, y};
  DeliverRawInput(in);
}

void SimulateClick(int x, int y, int button) {
  SimulateMouseMove(x, y);
  SimulateMouseDown(x, y, button);
  SimulateMouseUp(x, y, button);
}

// The second press falls on the same spot, which lets ResolveInput pair it with the first. It
// arrives as a double click if the window's class takes them or the spot is outside the client
// area.
void SimulateDblClick(int x, int y, int button) {
  SimulateClick(x, y, button);
  SimulateMouseDown(x, y, button);
  SimulateMouseUp(x, y, button);
}

void SimulateDrag(int x1, int y1, int x2, int y2, int steps, int button) {
  SimulateMouseMove(x1, y1);
  SimulateMouseDown(x1, y1, button);
  steps = std::max(1, steps);
  // The division comes last, so the final step lands exactly on the end point. From 0 to 10 in 4
  // steps the moves go to 2, 5, 7 and 10.
  for (int i = 1; i <= steps; ++i)
    SimulateMouseMove(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
  SimulateMouseUp(x2, y2, button);
}

void SimulateWheel(int x, int y, int delta) {
  // The pointer is moved there first because the wheel event itself does not update it. The wheel
  // message still goes to the focused window, which need not be the one at this point.
  SimulateMouseMove(x, y);
  RawInput in;
  in.kind = RawInput::Wheel;
  in.delta = delta;
  in.pt = {x, y};
  DeliverRawInput(in);
}

// The point is converted to the screen and clicked there, so a window covering that spot gets the
// click instead of `hwnd`.
void SimulateClick(HWND hwnd, int clientX, int clientY, int button) {
  POINT p{clientX, clientY};
  ClientToScreen(hwnd, &p);
  SimulateClick(p.x, p.y, button);
}
