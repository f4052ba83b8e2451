// The progress bar window class.
#include <algorithm>

#include "BarsCommon.h"
#include "CommCtrlInternal.h"
#include "comctl/ProgressApi.h"

namespace {

// Draws a progress bar and answers the messages that drive it. ProgressProc gets the window's
// ProgressState from BarsAttach, changes it as a message asks and invalidates the window, so that
// the next WM_PAINT lets Paint draw the new state. Position changes go through MoveTo, which keeps
// the position inside the range. A timer moves a running block while the marquee is on, and Paint
// shows that block instead of the position when the window has the PBS_MARQUEE style.
constexpr UINT_PTR kMarqueeTimer = 1;

struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  int state = PBST_NORMAL;
  COLORREF bar = PB_CLR_DEFAULT;
  COLORREF back = PB_CLR_DEFAULT;
  bool marquee = false;
  int marqueePos = 0;
};

// The bounds are put in order first, because a caller may set a range with low above high and
// std::clamp needs them ordered.
int Clamp(const ProgressState& s, int v) { return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high)); }

// Sets the position and answers the old one; a change repaints.
LRESULT MoveTo(HWND hwnd, ProgressState& s, int pos) {
  int old = s.pos;
  s.pos = Clamp(s, pos);
  if (s.pos != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

void Paint(HWND hwnd, HDC dc, ProgressState& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // The system brush is shared and must not be deleted, so only a brush created here for an own
  // colour is freed after the fill.
  HBRUSH back = s.back == PB_CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s.back);
  FillRect(dc, &r, back);
  if (s.back != PB_CLR_DEFAULT) DeleteObject(back);
  InflateRect(&r, -1, -1);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // An error or paused state overrides the colour set with PBM_SETBARCOLOR.
  COLORREF barColour = s.state == PBST_ERROR    ? RGB(0xC0, 0, 0)
                       : s.state == PBST_PAUSED ? RGB(0xC0, 0xC0, 0)
                       : s.bar == PB_CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT)
                                                 : s.bar;
  HBRUSH bar = CreateSolidBrush(barColour);
  bool vertical = (style & PBS_VERTICAL) != 0;
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  int from = 0, to = 0;
  if (style & PBS_MARQUEE) {
    if (s.marquee) {
      int w = std::max(1, length / 5);
      // The block enters from before the start and leaves past the end. With length 100 and w 20,
      // marqueePos 0 gives -20 to 0 and 119 gives 99 to 119; the clamping below cuts off what lies
      // outside.
      from = s.marqueePos % (length + w) - w;
      to = from + w;
    }
  } else {
    long long range = static_cast<long long>(s.high) - s.low;
    // Position 25 in 0 to 100 on a 200 pixel bar fills 50 pixels. An empty or reversed range fills
    // nothing, which also avoids a division by zero.
    if (range > 0) to = static_cast<int>((static_cast<long long>(s.pos - s.low) * length) / range);
  }
  from = std::max(from, 0);
  to = std::min(to, length);
  auto fill = [&](int a, int b) {
    // A vertical bar grows upward, so its offsets are taken from the bottom edge.
    RECT f = vertical ? RECT{r.left, r.bottom - b, r.right, r.bottom - a} : RECT{r.left + a, r.top, r.left + b, r.bottom};
    FillRect(dc, &f, bar);
  };
  if (style & PBS_SMOOTH) {
    if (to > from) fill(from, to);
  } else {
    // Classic blocks: about two thirds of the bar's thickness wide with a
    // two-pixel gap; a partly reached block still shows whole.
    int block = std::max(2, thickness * 2 / 3);
    for (int a = from; a < to; a += block + 2) fill(a, std::min(a + block, length));
  }
  DeleteObject(bar);
}

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ProgressState* s = BarsAttach<ProgressState>(hwnd, msg);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
      if (msg == PBM_SETRANGE) {
        // The 16-bit halves are signed: 0xFFFF is read as -1.
        s->low = static_cast<SHORT>(LOWORD(lParam));
        s->high = static_cast<SHORT>(HIWORD(lParam));
      } else {
        s->low = static_cast<int>(wParam);
        s->high = static_cast<int>(lParam);
      }
      s->pos = Clamp(*s, s->pos);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE:
      if (auto* out = reinterpret_cast<PBRANGE*>(lParam)) {
        out->iLow = s->low;
        out->iHigh = s->high;
      }
      return wParam ? s->low : s->high;
    case PBM_SETPOS:
      return MoveTo(hwnd, *s, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return MoveTo(hwnd, *s, s->pos + static_cast<int>(wParam));
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_GETSTEP:
      return s->step;
    case PBM_STEPIT: {
      // Past the end the bar starts again from the beginning.
      int old = s->pos;
      int next = s->pos + s->step;
      // In 0 to 100, position 95 with step 10 reaches 105 and wraps to 5. The max with 1 keeps the
      // remainder defined when the range is empty.
      if (next > s->high) next = s->low + (next - s->high) % std::max(1, s->high - s->low);
      // A negative step wraps the other way: 5 with step -10 reaches -5 and becomes 95.
      if (next < s->low) next = s->high - (s->low - next) % std::max(1, s->high - s->low);
      MoveTo(hwnd, *s, next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->back;
      s->back = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return static_cast<LRESULT>(old);
    }
    case PBM_GETBARCOLOR:
      return static_cast<LRESULT>(s->bar);
    case PBM_GETBKCOLOR:
      return static_cast<LRESULT>(s->back);
    case PBM_SETSTATE: {
      int old = s->state;
      // An unknown state is ignored, and the answer is the current state in either case.
      if (wParam >= static_cast<WPARAM>(PBST_NORMAL) && wParam <= static_cast<WPARAM>(PBST_PAUSED)) {
        s->state = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return old;
    }
    case PBM_GETSTATE:
      return s->state;
    case PBM_SETMARQUEE:
      s->marquee = wParam != 0;
      if (s->marquee)
        SetTimer(hwnd, kMarqueeTimer, lParam ? static_cast<UINT>(lParam) : 30, nullptr);
      else
        KillTimer(hwnd, kMarqueeTimer);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case WM_TIMER:
      if (wParam == kMarqueeTimer) {
        s->marqueePos += 4;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would just add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A caller that passes its own DC is drawn to directly, without BeginPaint and EndPaint.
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
      KillTimer(hwnd, kMarqueeTimer);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterProgressClass() { BarsRegister(PROGRESS_CLASS, ProgressProc, CS_HREDRAW | CS_VREDRAW); }
