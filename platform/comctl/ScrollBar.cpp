// The "SCROLLBAR" window class: a scroll bar standing as a control of its
// own. It reports the person's actions to its parent as WM_HSCROLL or
// WM_VSCROLL with its own handle in lParam; the parent decides the position.
#include <algorithm>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"

using namespace stdctl;

namespace {

// Keeps the range, page and position of a scroll bar window, draws it and turns mouse and keyboard
// input into scroll messages for the parent. Input doesn't change the position: the parent answers
// a notification by setting it with an SBM_ message, which clamps the values and redraws if asked.
// Painting, hit testing and dragging share one thumb calculation, so what is drawn matches what is
// hit. Notifications are sent synchronously and the parent may destroy the window meanwhile, so
// the code checks IsWindow before it goes on using the window afterwards.
constexpr UINT_PTR kRepeatTimer = 1;

struct ScrollBarCtl {
  HWND hwnd = nullptr;
  // While the thumb is dragged, trackPos holds the position under the mouse and pos stays what the
  // parent last set.
  int min = 0, max = 100, pos = 0, trackPos = 0;
  // Zero means no page size: the thumb then has a fixed size instead of a proportional one.
  UINT page = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;
  int pressedPart = -1;  // the SB_ code held down with the mouse, or -1
  bool dragging = false;
  // Mouse coordinate along the bar and position at the start of a drag; movement is measured from
  // this pair.
  int dragStart = 0, dragOrigin = 0;

  bool Vert() const { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }
  int Length() const {
    RECT c;
    GetClientRect(hwnd, &c);
    return Vert() ? c.bottom - c.top : c.right - c.left;
  }
  // Arrows are square until the bar gets short, then they share its length: 16 thick and 20 long
  // gives two arrows of 10.
  int Arrow() const {
    RECT c;
    GetClientRect(hwnd, &c);
    int thick = Vert() ? c.right - c.left : c.bottom - c.top;
    return std::min(thick, Length() / 2);
  }
  // The number of steps pos can move above min. For 0 to 100 it is 100 without a page and 91 with
  // a page of 10, which agrees with the highest position Clamp allows.
  int Span() const { return max - min + 1 - std::max(static_cast<int>(page), 1); }
  bool CanScroll() const { return max > min && static_cast<int>(page) <= max - min && disabledArrows != ESB_DISABLE_BOTH; }
  // Gives the thumb's ends in client coordinates along the bar, the end exclusive. With length
  // 200, arrows of 16, range 0 to 100, page 10 and pos 45, the track is 168, the size 168 * 10 /
  // 101 = 16 and the offset 45 * 152 / 91 = 75, so the thumb runs from 91 to 107. The products are
  // 64-bit because large ranges would overflow an int.
  void Thumb(int* start, int* end) const {
    int arrow = Arrow(), track = Length() - 2 * arrow, range = max - min + 1;
    if (track <= 0 || range <= 0) {
      *start = *end = arrow;
      return;
    }
    // At least 8 pixels, so that a tiny page in a huge range still leaves something to grab; the
    // next line keeps it within a short track.
    int size = page ? std::max(8, static_cast<int>(static_cast<long long>(track) * static_cast<int>(page) / range)) : std::min(arrow, track);
    size = std::min(size, track);
    int span = Span();
    int off = span > 0 ? static_cast<int>(static_cast<long long>(pos - min) * (track - size) / span) : 0;
    off = std::clamp(off, 0, track - size);
    *start = arrow + off;
    *end = *start + size;
  }
  // Looks at the coordinate along the bar alone, so a pointer that strays sideways still counts as
  // on the part.
  int PartAt(int at) const {
    int arrow = Arrow(), len = Length();
    if (at < 0 || at >= len) return -1;
    int s, e;
    Thumb(&s, &e);
    if (at < arrow) return SB_LINEUP;
    if (at >= len - arrow) return SB_LINEDOWN;
    if (at < s) return SB_PAGEUP;
    if (at >= e) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
  }
  // Has to run after a change to range, page or position. An inverted range collapses to the
  // single value min, and the page is cut before the highest position is worked out from it.
  void Clamp() {
    if (max < min) max = min;
    int range = max - min + 1;
    if (static_cast<int>(page) > range) page = static_cast<UINT>(range);
    int maxPos = max - std::max(static_cast<int>(page) - 1, 0);
    pos = std::clamp(pos, min, std::max(min, maxPos));
  }
  // The position travels in the high word and loses its upper bits: 70000 arrives as 4464. A
  // parent with larger ranges can ask for the full value with SBM_GETSCROLLINFO.
  void Notify(WORD code, int p = 0) {
    if (HWND parent = NotifyTarget(hwnd))
      SendMessage(parent, Vert() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(p)), reinterpret_cast<LPARAM>(hwnd));
  }
  void Paint(HDC dc);
};

void ScrollBarCtl::Paint(HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  bool vert = Vert();
  int arrow = Arrow();
  bool enabled = IsWindowEnabled(hwnd) && CanScroll();
  HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSCROLLBAR);
  (void)bg;
  FillRect(dc, &c, SysBrush(COLOR_SCROLLBAR));
  RECT a1 = vert ? RECT{c.left, c.top, c.right, c.top + arrow} : RECT{c.left, c.top, c.left + arrow, c.bottom};
  RECT a2 = vert ? RECT{c.left, c.bottom - arrow, c.right, c.bottom} : RECT{c.right - arrow, c.top, c.right, c.bottom};
  UINT in1 = (!enabled || (disabledArrows & ESB_DISABLE_LTUP)) ? DFCS_INACTIVE : 0;
  UINT in2 = (!enabled || (disabledArrows & ESB_DISABLE_RTDN)) ? DFCS_INACTIVE : 0;
  DrawFrameControl(dc, &a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | in1 | (pressedPart == SB_LINEUP ? DFCS_PUSHED | DFCS_FLAT : 0));
  DrawFrameControl(dc, &a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | in2 | (pressedPart == SB_LINEDOWN ? DFCS_PUSHED | DFCS_FLAT : 0));
  if (enabled) {
    int s, e;
    Thumb(&s, &e);
    // The stretch between arrow and thumb is darkened while it is held down.
    if (pressedPart == SB_PAGEUP || pressedPart == SB_PAGEDOWN) {
      RECT p = pressedPart == SB_PAGEUP ? (vert ? RECT{c.left, arrow, c.right, s} : RECT{arrow, c.top, s, c.bottom})
                                        : (vert ? RECT{c.left, e, c.right, c.bottom - arrow} : RECT{e, c.top, c.right - arrow, c.bottom});
      FillRect(dc, &p, SysBrush(COLOR_3DDKSHADOW));
    }
    RECT t = vert ? RECT{c.left, s, c.right, e} : RECT{s, c.top, e, c.bottom};
    FillRect(dc, &t, SysBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScrollBarCtl* s = StateOf<ScrollBarCtl>(hwnd);
  if (!s) {
    if (msg == WM_NCCREATE) {
      s = new ScrollBarCtl;
      s->hwnd = hwnd;
      SetState(hwnd, s);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  auto redraw = [&] { InvalidateRect(hwnd, nullptr, TRUE); };
  switch (msg) {
    case WM_NCDESTROY:
      // The pointer is cleared before the delete, so a message arriving later takes the branch
      // without state.
      SetState<ScrollBarCtl>(hwnd, nullptr);
      delete s;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      s->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      redraw();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; it has to act as
    // a press, or fast clicking would lose steps.
    case WM_LBUTTONDBLCLK: {
      if (!s->CanScroll()) return 0;
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      int at = s->Vert() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      int part = s->PartAt(at);
      if (part < 0) return 0;
      SetCapture(hwnd);
      if (part == SB_THUMBTRACK) {
        // Grabbing the thumb sends nothing yet; the first notification comes when the mouse has
        // moved far enough to change the position.
        s->dragging = true;
        s->dragStart = at;
        s->dragOrigin = s->pos;
        s->trackPos = s->pos;
        return 0;
      }
      if ((part == SB_LINEUP && (s->disabledArrows & ESB_DISABLE_LTUP)) ||
          (part == SB_LINEDOWN && (s->disabledArrows & ESB_DISABLE_RTDN)))
        return 0;
      s->pressedPart = part;
      redraw();
      s->Notify(static_cast<WORD>(part));
      // The first step is sent at once, the repeat starts after 400 ms, and WM_TIMER re-arms the
      // same timer at 50 ms.
      if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && s->pressedPart >= 0) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        // Repeats while the pointer is on the pressed part, so paging stops once the thumb has
        // reached the pointer. The timer keeps running and repeating resumes if the pointer
        // returns.
        if (s->PartAt(s->Vert() ? p.y : p.x) == s->pressedPart) s->Notify(static_cast<WORD>(s->pressedPart));
        if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, 50, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int at = s->Vert() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int ts, te;
        s->Thumb(&ts, &te);
        int track = s->Length() - 2 * s->Arrow() - (te - ts);
        int span = s->Span();
        // Worked out from the start of the drag, so rounding doesn't add up over many moves. With
        // 152 free pixels and a span of 91, a move of 38 pixels is 38 * 91 / 152 = 22 steps.
        int p = track > 0 ? s->dragOrigin + static_cast<int>(static_cast<long long>(at - s->dragStart) * span / track) : s->dragOrigin;
        p = std::clamp(p, s->min, s->min + std::max(0, span));
        if (p != s->trackPos) {
          s->trackPos = p;
          s->Notify(SB_THUMBTRACK, p);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      bool was = s->dragging || s->pressedPart >= 0;
      if (!was) return 0;
      KillTimer(hwnd, kRepeatTimer);
      bool drag = s->dragging;
      // The state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
      // procedure; the nested call then finds nothing in progress and the end isn't reported
      // twice.
      s->dragging = false;
      s->pressedPart = -1;
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      redraw();
      if (drag) s->Notify(SB_THUMBPOSITION, s->trackPos);
      if (IsWindow(hwnd)) s->Notify(SB_ENDSCROLL);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = -1;
      switch (wParam) {
        // Both pairs of arrow keys work whichever way the bar lies.
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0 && s->CanScroll()) {
        s->Notify(static_cast<WORD>(code));
        if (IsWindow(hwnd)) s->Notify(SB_ENDSCROLL);
      }
      return 0;
    }
    case SBM_SETPOS: {
      int old = s->pos;
      s->pos = static_cast<int>(wParam);
      s->Clamp();
      if (lParam) redraw();
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->pos;
      s->min = static_cast<int>(wParam);
      s->max = static_cast<int>(lParam);
      s->Clamp();
      if (msg == SBM_SETRANGEREDRAW) redraw();
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->disabledArrows = static_cast<UINT>(wParam);
      redraw();
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return s->pos;
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = si->nMax;
      }
      if (si->fMask & SIF_PAGE) s->page = si->nPage;
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      // Runs once after all requested fields are stored, so a new position is checked against the
      // new range and page, not the old ones.
      s->Clamp();
      if (wParam) redraw();
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      // Outside a drag trackPos may be stale, so pos is reported instead.
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->dragging ? s->trackPos : s->pos;
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterScrollBarClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ScrollBarProc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "SCROLLBAR";
  RegisterClass(&wc);
}
