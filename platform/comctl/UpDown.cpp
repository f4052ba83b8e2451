// The up-down window class.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BarsCommon.h"
#include "CommCtrlInternal.h"
#include "comctl/UpDownApi.h"

namespace {

// Implements a pair of arrow buttons that step a number, often shown in a neighbouring "buddy"
// window. Mouse presses, timer ticks and arrow keys all end in Step, which reads the buddy, asks
// the parent, moves the position, writes the buddy back and reports the scroll. The buddy's text
// can be edited at any time, so the position is refreshed from it before it is used or returned.
// With UDS_ARROWKEYS the buddy is also subclassed, and window properties on it lead BuddyProc back
// to the control. That hook has to be removed before either window goes away.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;
// These properties live on the buddy, not on the control: the first keeps the procedure that
// BuddyProc replaced, the second the up-down window that gets the keys.
const char* const kBuddyProcProp = "BarsUpDownOldProc";
const char* const kBuddyOwnerProp = "BarsUpDownControl";

// Names the direction of the step, not the place of the button: in a horizontal control Up is the
// right half.
enum class Arrow { None, Up, Down };

struct UpDownState {
  int lower = 100;  // the platform's default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  // Pairs of seconds held and step size, in ascending time. UDM_SETACCEL refuses an empty list, so
  // there is normally at least one entry.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  Arrow pressed = Arrow::None;
  bool tracking = false;
  std::chrono::steady_clock::time_point pressedAt;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The range may run either way, as the default 100 to 0 does, while std::clamp requires its lower
// bound first.
int Clamp(const UpDownState& s, int v) {
  return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

String FormatNumber(HWND hwnd, const UpDownState& s, int v) {
  char buf[64];
  if (s.base == 16) {
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
    return buf;
  }
  // The sign is kept out of the digits so that grouping counts digits only. 1234567 gets a comma
  // wherever a multiple of three digits remains, giving 1,234,567, while -123 stays -123; counting
  // the minus would put a comma straight after it.
  std::snprintf(buf, sizeof buf, "%d", v < 0 ? -v : v);
  String digits = buf;
  String out = v < 0 ? "-" : "";
  bool group = !(Style(hwnd) & UDS_NOTHOUSANDS);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (group && i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Reads the buddy's number; false when its text is not one.
bool ParseNumber(const String& text, int base, int* out) {
  String t;
  // Drops the separators FormatNumber adds, so "1,234" reads back as 1234.
  for (char c : text)
    if (c != ',' && c != ' ') t += c;
  if (t.empty()) return false;
  if (base == 16 && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, base);
  // The whole text must be consumed: "12a" stops at the letter and is refused instead of being
  // taken as 12.
  if (!end || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

bool BuddyIsNumber(HWND hwnd, const UpDownState& s) {
  return s.buddy && IsWindow(s.buddy) && (Style(hwnd) & UDS_SETBUDDYINT);
}

void WriteBuddy(HWND hwnd, const UpDownState& s) {
  if (BuddyIsNumber(hwnd, s)) SetWindowText(s.buddy, FormatNumber(hwnd, s, s.pos).c_str());
}

// Takes the buddy's number as the position when it is one in range.
bool ReadBuddy(HWND hwnd, UpDownState& s) {
  // Without a numeric buddy the stored position is the only source, which counts as success. On a
  // false result s.pos keeps its last good value.
  if (!BuddyIsNumber(hwnd, s)) return true;
  char buf[128];
  GetWindowText(s.buddy, buf, sizeof buf);
  int v;
  if (!ParseNumber(buf, s.base, &v)) return false;
  if (v != Clamp(s, v)) return false;
  s.pos = v;
  return true;
}

int CurrentIncrement(const UpDownState& s) {
  if (s.accel.empty()) return 1;
  double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.pressedAt).count();
  UINT inc = s.accel[0].nInc;
  // The last entry whose time has passed wins, which is why the order matters. With the defaults,
  // 3 seconds held gives 5 and 6 seconds gives 20.
  for (const UDACCEL& a : s.accel)
    if (held >= a.nSec) inc = a.nInc;
  return static_cast<int>(inc);
}

void ReportScroll(HWND hwnd, const UpDownState& s, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  UINT msg = (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. A parent with
  // a larger range should ask with UDM_GETPOS32.
  SendMessage(parent, msg, MAKELONG(code, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(hwnd));
}

// One step up (+1) or down (-1): asks the parent, moves within the range
// (wrapping when asked to), updates the buddy and reports the new position.
void Step(HWND hwnd, UpDownState& s, int direction, int increment) {
  ReadBuddy(hwnd, s);
  int delta = direction * increment;
  // Up means towards upper, whichever end is larger. In the default range 100 to 0, an up step of
  // 1 takes 50 to 49.
  if (s.upper < s.lower) delta = -delta;
  NMUPDOWN nm;
  nm.iPos = s.pos;
  nm.iDelta = delta;
  // A nonzero answer cancels the move. Otherwise iDelta is read back from nm below, so the parent
  // can also change the size of the step.
  if (BarsNotify(hwnd, UDN_DELTAPOS, &nm.hdr)) return;
  // Added in 64 bits, so a position near the int limits cannot overflow before the range check. In
  // a range of 0 to 100, 98 plus 5 gives 103, which becomes 0 with UDS_WRAP and 100 without.
  long long next = static_cast<long long>(s.pos) + nm.iDelta;
  int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
  if (next > hi || next < lo) {
    if (Style(hwnd) & UDS_WRAP)
      next = next > hi ? lo : hi;
    else
      next = next > hi ? hi : lo;
  }
  s.pos = static_cast<int>(next);
  WriteBuddy(hwnd, s);
  ReportScroll(hwnd, s, SB_THUMBPOSITION);
}

// The two arrow buttons: the top (left when horizontal) one goes up.
void ArrowRects(HWND hwnd, RECT* up, RECT* down) {
  RECT r;
  GetClientRect(hwnd, &r);
  *up = *down = r;
  if (Style(hwnd) & UDS_HORZ) {
    int mid = (r.left + r.right) / 2;
    down->right = mid;  // left arrow goes down
    up->left = mid;
  } else {
    int mid = (r.top + r.bottom) / 2;
    up->bottom = mid;
    down->top = mid;
  }
}

void Paint(HWND hwnd, HDC dc, UpDownState& s) {
  RECT up, down;
  ArrowRects(hwnd, &up, &down);
  bool horz = (Style(hwnd) & UDS_HORZ) != 0;
  UINT inactive = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, &up, DFC_SCROLL,
                   (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | inactive | (s.pressed == Arrow::Up ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &down, DFC_SCROLL,
                   (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | inactive |
                       (s.pressed == Arrow::Down ? DFCS_PUSHED : 0));
}

LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void Unhook(HWND buddy) {
  if (!buddy || !IsWindow(buddy)) return;
  auto old = reinterpret_cast<WNDPROC>(GetProp(buddy, kBuddyProcProp));
  if (!old) return;
  // Restores the old procedure only while BuddyProc is on top; otherwise this would cut out a
  // procedure that someone installed over it later.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(buddy, GWLP_WNDPROC)) == BuddyProc)
    SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  RemoveProp(buddy, kBuddyProcProp);
  RemoveProp(buddy, kBuddyOwnerProp);
}

// The buddy's own procedure while it is hooked: its Up and Down keys step
// the up-down control.
LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetProp(hwnd, kBuddyProcProp));
  auto owner = static_cast<HWND>(GetProp(hwnd, kBuddyOwnerProp));
  // The owner is checked on each message, since it may have been destroyed or have moved to
  // another buddy; the keys then go to the old procedure as usual.
  UpDownState* s = owner && IsWindow(owner) ? BarsState<UpDownState>(owner) : nullptr;
  if (s && s->buddy == hwnd && IsWindowEnabled(owner)) {
    bool horz = (Style(owner) & UDS_HORZ) != 0;
    BYTE upKey = horz ? VK_RIGHT : VK_UP, downKey = horz ? VK_LEFT : VK_DOWN;
    if (msg == WM_KEYDOWN && (wParam == upKey || wParam == downKey)) {
      // Only the first key-down starts the clock. Auto-repeats leave it running, so a held key
      // speeds up through the accel list.
      if (!(lParam & KF_REPEAT_BIT)) s->pressedAt = std::chrono::steady_clock::now();
      Step(owner, *s, wParam == upKey ? 1 : -1, CurrentIncrement(*s));
      return 0;
    }
    if (msg == WM_KEYUP && (wParam == upKey || wParam == downKey)) {
      ReportScroll(owner, *s, SB_ENDSCROLL);
      return 0;
    }
    // Without this flag a dialog would use the arrow keys to move the focus, and the buddy would
    // not see them.
    if (msg == WM_GETDLGCODE) return (old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : 0) | DLGC_WANTARROWS;
  }
  if (msg == WM_NCDESTROY) {
    // Unhook removes the properties, but old was read on entry, so the final message still reaches
    // the original procedure below.
    Unhook(hwnd);
    if (s && s->buddy == hwnd) s->buddy = nullptr;
  }
  return old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sits beside the buddy, taking the buddy's height and part of its width.
void AlignToBuddy(HWND hwnd, UpDownState& s) {
  DWORD style = Style(hwnd);
  if (!s.buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  HWND parent = GetParent(hwnd);
  RECT br, own;
  GetWindowRect(s.buddy, &br);
  GetWindowRect(hwnd, &own);
  // GetWindowRect gives screen coordinates, while SetWindowPos wants a child's position in its
  // parent's.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
  int w = own.right - own.left;
  if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
  // For a buddy 100 wide at x 10 and a control 17 wide, right alignment leaves the buddy 83 wide
  // and puts the control at 93. A buddy narrower than the control shrinks to 0, not below.
  int bw = std::max(0, static_cast<int>(br.right - br.left) - w);
  if (style & UDS_ALIGNRIGHT) {
    SetWindowPos(s.buddy, nullptr, br.left, br.top, bw, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, br.left + bw, br.top, w, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(s.buddy, nullptr, br.left + w, br.top, bw, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, br.left, br.top, w, br.bottom - br.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND SetBuddy(HWND hwnd, UpDownState& s, HWND buddy) {
  HWND old = s.buddy;
  Unhook(old);
  s.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
  if (!s.buddy) return old;
  if (Style(hwnd) & UDS_ARROWKEYS) {
    auto prev = reinterpret_cast<WNDPROC>(GetWindowLongPtr(s.buddy, GWLP_WNDPROC));
    // A buddy still hooked for another control already has BuddyProc in place. Saving that as the
    // old procedure would make BuddyProc call itself without end, so only the owner is replaced.
    // The old procedure is stored before the switch so that BuddyProc finds it from its first
    // message.
    if (prev != BuddyProc) {
      SetProp(s.buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(prev));
      SetWindowLongPtr(s.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
    }
    SetProp(s.buddy, kBuddyOwnerProp, hwnd);
  }
  AlignToBuddy(hwnd, s);
  WriteBuddy(hwnd, s);
  return old;
}

LRESULT SetPosition(HWND hwnd, UpDownState& s, int pos) {
  // Read first so that the returned old position includes what the user has typed.
  ReadBuddy(hwnd, s);
  int old = s.pos;
  s.pos = Clamp(s, pos);
  WriteBuddy(hwnd, s);
  return old;
}

void Release(HWND hwnd, UpDownState& s) {
  if (s.pressed == Arrow::None && !s.tracking) return;
  KillTimer(hwnd, kRepeatTimer);
  bool was = s.tracking;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so enters Release again. That
  // inner call returns at the top, and the parent gets one SB_ENDSCROLL.
  s.pressed = Arrow::None;
  s.tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  if (was) ReportScroll(hwnd, s, SB_ENDSCROLL);
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpDownState* s = BarsAttach<UpDownState>(hwnd, msg);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      if (Style(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, *s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The upper limit is in the low word and the lower in the high word, both signed 16-bit: an
      // lParam of 100 means 0 to 100.
      s->upper = static_cast<SHORT>(LOWORD(lParam));
      s->lower = static_cast<SHORT>(HIWORD(lParam));
      s->pos = Clamp(*s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(wParam);
      s->upper = static_cast<int>(lParam);
      s->pos = Clamp(*s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (auto* lo = reinterpret_cast<int*>(wParam)) *lo = s->lower;
      if (auto* hi = reinterpret_cast<int*>(lParam)) *hi = s->upper;
      return 0;
    case UDM_SETPOS:
      return SetPosition(hwnd, *s, static_cast<SHORT>(LOWORD(lParam)));
    case UDM_SETPOS32:
      return SetPosition(hwnd, *s, static_cast<int>(lParam));
    case UDM_GETPOS: {
      bool ok = ReadBuddy(hwnd, *s);
      // The high word is the error flag: 1 when the buddy's text is not a number in range, with
      // the last good position in the low word.
      return MAKELONG(static_cast<WORD>(s->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok = ReadBuddy(hwnd, *s);
      if (auto* err = reinterpret_cast<BOOL*>(lParam)) *err = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(hwnd, *s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
      auto* list = reinterpret_cast<const UDACCEL*>(lParam);
      if (!list || wParam == 0) return FALSE;
      s->accel.assign(list, list + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      if (auto* out = reinterpret_cast<UDACCEL*>(lParam))
        for (std::size_t i = 0; i < std::min<std::size_t>(wParam, s->accel.size()); ++i) out[i] = s->accel[i];
      // Returns the full count even if fewer entries were copied, so a call with a null list tells
      // how much room is needed.
      return static_cast<LRESULT>(s->accel.size());
    }
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      int old = s->base;
      s->base = static_cast<int>(wParam);
      WriteBuddy(hwnd, *s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message and must
    // step as well.
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT up, down;
      ArrowRects(hwnd, &up, &down);
      Arrow a = PtInRect(&up, pt) ? Arrow::Up : PtInRect(&down, pt) ? Arrow::Down : Arrow::None;
      if (a == Arrow::None) return 0;
      if (s->buddy && IsWindow(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
      s->pressed = a;
      s->tracking = true;
      // Set before Step, which would otherwise take its increment from the time of an earlier
      // press.
      s->pressedAt = std::chrono::steady_clock::now();
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      Step(hwnd, *s, a == Arrow::Up ? 1 : -1, CurrentIncrement(*s));
      SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && s->pressed != Arrow::None) {
        // Setting the same timer id again replaces the 400 ms first delay with the 100 ms repeat.
        // The timer keeps running while the pointer is off the arrow, so stepping resumes when it
        // returns.
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        // Repeats only while the pointer is still over the pressed arrow.
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        RECT up, down;
        ArrowRects(hwnd, &up, &down);
        if (PtInRect(s->pressed == Arrow::Up ? &up : &down, pt))
          Step(hwnd, *s, s->pressed == Arrow::Up ? 1 : -1, CurrentIncrement(*s));
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      Release(hwnd, *s);
      return 0;
    case WM_KEYDOWN:
      if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT ||
                                            wParam == VK_RIGHT)) {
        if (!(lParam & KF_REPEAT_BIT)) s->pressedAt = std::chrono::steady_clock::now();
        Step(hwnd, *s, (wParam == VK_UP || wParam == VK_RIGHT) ? 1 : -1, CurrentIncrement(*s));
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Reported as erased because the two buttons cover the whole client area; erasing first
      // would only flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A device context passed in wParam is painted on directly, without BeginPaint and EndPaint.
      if (msg == WM_PRINTCLIENT || wParam) {
        Paint(hwnd, reinterpret_cast<HDC>(wParam), *s);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc, *s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, kRepeatTimer);
      // Done while the control still exists, so the buddy gets its own procedure back and can
      // outlive it.
      Unhook(s->buddy);
      s->buddy = nullptr;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// The redraw styles repaint the whole control on a size change, since both buttons depend on its
// middle.
void RegisterUpDownClass() { BarsRegister(UPDOWN_CLASS, UpDownProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS); }
