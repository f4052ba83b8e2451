// The track bar window class.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BarsCommon.h"
#include "CommCtrlInternal.h"
#include "comctl/TrackBarApi.h"

namespace {

// Keeps a position between a minimum and a maximum and lets the user change it with keys, by
// dragging the thumb or by pressing the channel. Geometry builds on ChannelRect: Offset turns a
// position into a place along the channel, PositionAt turns it back, and the thumb and ticks use
// the same functions, so drawing and hit testing agree. User moves go to the parent through Notify
// as scroll messages, while changes made by TBM_ messages are silent. TrackProc ties this together
// around one TrackState per window.
constexpr int kMargin = 8;  // from the control's edge to the channel's ends
constexpr UINT_PTR kPageTimer = 1;

struct TrackState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  int ticFreq = 1;
  std::vector<int> tics;  // explicit tick positions besides the ends
  int selStart = -1;
  int selEnd = -1;
  int thumbLength = 0;  // 0: from the control's size
  bool dragging = false;
  int dragOffset = 0;
  int pagingDir = 0;  // while the mouse is held on the channel
  bool focused = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (Style(hwnd) & TBS_VERT) != 0; }

// The inner max keeps the bounds in order, which std::clamp requires; a maximum below the minimum
// yields the minimum.
int Clamp(const TrackState& s, int v) { return std::clamp(v, s.min, std::max(s.min, s.max)); }

int ThumbLength(HWND hwnd, const TrackState& s) {
  if (s.thumbLength > 0) return s.thumbLength;
  RECT r;
  GetClientRect(hwnd, &r);
  int across = Vertical(hwnd) ? r.right : r.bottom;
  // Leaves room for ticks: a control 30 high gets a thumb of 14, one 20 high the least, 8, and one
  // 45 high the most, 21.
  return std::clamp(across - 16, 8, 21);
}

// The channel runs along the control, at the side facing away from the ticks.
RECT ChannelRect(HWND hwnd, const TrackState& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  int thumb = ThumbLength(hwnd, s);
  DWORD style = Style(hwnd);
  int across = Vertical(hwnd) ? r.right : r.bottom;
  // Centred for ticks on both sides, otherwise four pixels from the side without ticks. With
  // height 30 and width 200 and neither TBS_BOTH nor TBS_TOP, the thumb is 14, start 4 and mid 11,
  // giving a channel from x 8 to 192 and y 9 to 13.
  int start = (style & TBS_BOTH) ? (across - thumb) / 2 : (style & TBS_TOP) ? across - thumb - 4 : 4;
  int mid = start + thumb / 2;
  if (Vertical(hwnd)) return RECT{mid - 2, kMargin, mid + 2, std::max<LONG>(kMargin + 1, r.bottom - kMargin)};
  return RECT{kMargin, mid - 2, std::max<LONG>(kMargin + 1, r.right - kMargin), mid + 2};
}

// Where along the channel a position sits (client coordinates).
int Offset(HWND hwnd, const TrackState& s, int pos) {
  RECT c = ChannelRect(hwnd, s);
  int a = Vertical(hwnd) ? c.top : c.left, b = Vertical(hwnd) ? c.bottom : c.right;
  int range = s.max - s.min;
  if (range <= 0) return a;
  // Multiplied before dividing, in 64 bits so that the product does not overflow. On a channel
  // from 8 to 192 with range 0 to 100, position 50 gives 50 * 184 / 100 = 92, so 100; with
  // TBS_REVERSED, position 25 gives 184 - 46 = 138, so 146.
  long long rel = static_cast<long long>(pos - s.min) * (b - a) / range;
  if (Style(hwnd) & TBS_REVERSED) rel = (b - a) - rel;
  return a + static_cast<int>(rel);
}

int PositionAt(HWND hwnd, const TrackState& s, int offset) {
  RECT c = ChannelRect(hwnd, s);
  int a = Vertical(hwnd) ? c.top : c.left, b = Vertical(hwnd) ? c.bottom : c.right;
  if (b <= a) return s.min;
  // The inverse of Offset. A point beyond the channel counts as its nearest end, so a drag past
  // the edge gives the minimum or maximum.
  long long rel = std::clamp(offset, a, b) - a;
  if (Style(hwnd) & TBS_REVERSED) rel = (b - a) - rel;
  long long range = s.max - s.min;
  // Adding half the length rounds to the nearest position: on a channel from 8 to 192 with range 0
  // to 100, offset 101 gives (93 * 100 + 92) / 184 = 51.
  return Clamp(s, s.min + static_cast<int>((rel * range + (b - a) / 2) / (b - a)));
}

RECT ThumbRect(HWND hwnd, const TrackState& s) {
  RECT c = ChannelRect(hwnd, s);
  int thumb = ThumbLength(hwnd, s);
  int at = Offset(hwnd, s, s.pos);
  int half = 5;
  if (Vertical(hwnd)) {
    int mid = (c.left + c.right) / 2;
    return RECT{mid - thumb / 2, at - half, mid - thumb / 2 + thumb, at + half + 1};
  }
  int mid = (c.top + c.bottom) / 2;
  return RECT{at - half, mid - thumb / 2, at + half + 1, mid - thumb / 2 + thumb};
}

void Notify(HWND hwnd, const TrackState& s, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The message carries the low 16 bits of the position, so a parent with a larger range must ask
  // with TBM_GETPOS. lParam names the control, as for a scroll bar.
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, static_cast<WORD>(s.pos)),
              reinterpret_cast<LPARAM>(hwnd));
}

void MoveTo(HWND hwnd, TrackState& s, int pos, WORD code) {
  int next = Clamp(s, pos);
  if (next != s.pos) {
    s.pos = next;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // Sent even when the position did not change, for instance for a key pressed at the end of the
  // range.
  Notify(hwnd, s, code);
}

void DrawTick(HDC dc, HWND hwnd, const TrackState& s, int pos, int length) {
  // Only the thumb's sides across the channel are used here, and they do not depend on the
  // position, so ticks stay put while the thumb moves.
  RECT t = ThumbRect(hwnd, s);
  DWORD style = Style(hwnd);
  int at = Offset(hwnd, s, pos);
  bool both = (style & TBS_BOTH) != 0;
  bool before = both || (style & TBS_TOP);
  bool after = both || !(style & TBS_TOP);
  if (Vertical(hwnd)) {
    if (before) { MoveToEx(dc, t.left - 3 - length, at, nullptr); LineTo(dc, t.left - 3, at); }
    if (after) { MoveToEx(dc, t.right + 2, at, nullptr); LineTo(dc, t.right + 2 + length, at); }
  } else {
    if (before) { MoveToEx(dc, at, t.top - 3 - length, nullptr); LineTo(dc, at, t.top - 3); }
    if (after) { MoveToEx(dc, at, t.bottom + 2, nullptr); LineTo(dc, at, t.bottom + 2 + length); }
  }
}

void Paint(HWND hwnd, HDC dc, TrackState& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DWORD style = Style(hwnd);
  RECT c = ChannelRect(hwnd, s);
  DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &c, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
  if ((style & TBS_ENABLESELRANGE) && s.selStart >= 0 && s.selEnd > s.selStart) {
    RECT sel = c;
    int a = Offset(hwnd, s, s.selStart), b = Offset(hwnd, s, s.selEnd);
    // In a reversed bar the start lies after the end on screen.
    if (a > b) std::swap(a, b);
    if (Vertical(hwnd)) { sel.top = a; sel.bottom = b; } else { sel.left = a; sel.right = b; }
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  if (!(style & TBS_NOTICKS)) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // The ends are drawn longer and on their own, so the loop starts one step in and stops before
    // the maximum: 0 to 100 by 20 adds 20, 40, 60 and 80.
    DrawTick(dc, hwnd, s, s.min, 4);
    DrawTick(dc, hwnd, s, s.max, 4);
    if ((style & TBS_AUTOTICKS) && s.ticFreq > 0)
      for (int p = s.min + s.ticFreq; p < s.max; p += s.ticFreq) DrawTick(dc, hwnd, s, p, 3);
    for (int p : s.tics) DrawTick(dc, hwnd, s, p, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (!(style & TBS_NOTHUMB)) {
    RECT t = ThumbRect(hwnd, s);
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | (s.dragging ? BF_FLAT : 0));
  }
  if (s.focused) {
    RECT f = r;
    DrawFocusRect(dc, &f);
  }
}

LRESULT TrackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TrackState* s = BarsAttach<TrackState>(hwnd, msg);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  auto redraw = [&](WPARAM flag) {
    if (flag) InvalidateRect(hwnd, nullptr, TRUE);
  };
  switch (msg) {
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
      s->pos = Clamp(*s, static_cast<int>(lParam));
      redraw(wParam);
      return 0;
    case TBM_SETRANGE:
      s->min = static_cast<SHORT>(LOWORD(lParam));
      s->max = static_cast<SHORT>(HIWORD(lParam));
      s->pos = Clamp(*s, s->pos);
      redraw(wParam);
      return 0;
    case TBM_SETRANGEMIN:
      s->min = static_cast<int>(lParam);
      // The position is pulled into the new range at once. Going from 0..100 to 200..300 minimum
      // first, a position of 50 becomes 200 and stays there when the maximum follows.
      s->pos = Clamp(*s, s->pos);
      redraw(wParam);
      return 0;
    case TBM_SETRANGEMAX:
      s->max = static_cast<int>(lParam);
      s->pos = Clamp(*s, s->pos);
      redraw(wParam);
      return 0;
    case TBM_SETTIC: {
      int p = static_cast<int>(lParam);
      if (p <= s->min || p >= s->max) return FALSE;
      if (std::find(s->tics.begin(), s->tics.end(), p) == s->tics.end()) s->tics.push_back(p);
      std::sort(s->tics.begin(), s->tics.end());
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TBM_GETTIC:
      // Counts explicit ticks only, in ascending order; the ends and automatic ticks have no
      // index.
      return wParam < s->tics.size() ? s->tics[wParam] : -1;
    case TBM_GETTICPOS:
      return wParam < s->tics.size() ? Offset(hwnd, *s, s->tics[wParam]) : -1;
    case TBM_GETNUMTICS: {
      if (Style(hwnd) & TBS_NOTICKS) return 0;
      // Two ends plus the explicit ticks; automatic ones are counted as Paint draws them: 0 to 100
      // by 20 gives (100 - 1) / 20 = 4, so 6 without explicit ticks.
      int n = 2 + static_cast<int>(s->tics.size());
      if ((Style(hwnd) & TBS_AUTOTICKS) && s->ticFreq > 0 && s->max > s->min)
        n += (s->max - s->min - 1) / s->ticFreq;
      return n;
    }
    case TBM_GETPTICS:
      // Points into the vector itself, so it is valid only until the ticks change.
      return s->tics.empty() ? 0 : reinterpret_cast<LRESULT>(s->tics.data());
    case TBM_CLEARTICS:
      s->tics.clear();
      redraw(wParam);
      return 0;
    case TBM_SETTICFREQ:
      s->ticFreq = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETSEL:
      s->selStart = static_cast<SHORT>(LOWORD(lParam));
      s->selEnd = static_cast<SHORT>(HIWORD(lParam));
      redraw(wParam);
      return 0;
    case TBM_SETSELSTART:
      s->selStart = static_cast<int>(lParam);
      redraw(wParam);
      return 0;
    case TBM_SETSELEND:
      s->selEnd = static_cast<int>(lParam);
      redraw(wParam);
      return 0;
    case TBM_GETSELSTART:
      return s->selStart;
    case TBM_GETSELEND:
      return s->selEnd;
    case TBM_CLEARSEL:
      s->selStart = s->selEnd = -1;
      redraw(wParam);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = s->page;
      s->page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_GETTHUMBRECT:
      if (auto* out = reinterpret_cast<RECT*>(lParam)) *out = ThumbRect(hwnd, *s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (auto* out = reinterpret_cast<RECT*>(lParam)) *out = ChannelRect(hwnd, *s);
      return 0;
    case TBM_SETTHUMBLENGTH:
      s->thumbLength = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return ThumbLength(hwnd, *s);
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // Right and Down move towards the maximum (the reverse with
      // TBS_DOWNISLEFT for Down and Up).
      int dir = 0;
      WORD code = TB_LINEDOWN;
      switch (wParam) {
        case VK_RIGHT: dir = 1; break;
        case VK_LEFT: dir = -1; code = TB_LINEUP; break;
        case VK_DOWN: dir = (Style(hwnd) & TBS_DOWNISLEFT) ? -1 : 1; code = dir > 0 ? TB_LINEDOWN : TB_LINEUP; break;
        case VK_UP: dir = (Style(hwnd) & TBS_DOWNISLEFT) ? 1 : -1; code = dir > 0 ? TB_LINEDOWN : TB_LINEUP; break;
        case VK_NEXT: MoveTo(hwnd, *s, s->pos + s->page, TB_PAGEDOWN); return 0;
        case VK_PRIOR: MoveTo(hwnd, *s, s->pos - s->page, TB_PAGEUP); return 0;
        case VK_HOME: MoveTo(hwnd, *s, s->min, TB_TOP); return 0;
        case VK_END: MoveTo(hwnd, *s, s->max, TB_BOTTOM); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
      }
      // Arrows follow the screen, so a reversed bar turns the step round: with a line size of 1,
      // Right takes position 50 to 49.
      if (Style(hwnd) & TBS_REVERSED) dir = -dir;
      MoveTo(hwnd, *s, s->pos + dir * s->line, code);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_NEXT ||
          wParam == VK_PRIOR || wParam == VK_HOME || wParam == VK_END)
        Notify(hwnd, *s, TB_ENDTRACK);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      SetFocus(hwnd);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT t = ThumbRect(hwnd, *s);
      SetCapture(hwnd);
      int along = Vertical(hwnd) ? pt.y : pt.x;
      if (PtInRect(&t, pt) && !(Style(hwnd) & TBS_NOTHUMB)) {
        s->dragging = true;
        // Keeps the thumb from jumping to the pointer: grabbed at 103 with the thumb at 100, the
        // offset is 3, and a move to 120 places it at 117.
        s->dragOffset = along - Offset(hwnd, *s, s->pos);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // A press on the channel pages towards the pointer, and repeats.
      int at = Offset(hwnd, *s, s->pos);
      // Reversal flips the sense of the comparison. With the thumb at 100, a press at 150 raises
      // the value normally and lowers it with TBS_REVERSED.
      bool towardsMax = (along > at) != ((Style(hwnd) & TBS_REVERSED) != 0);
      s->pagingDir = towardsMax ? 1 : -1;
      MoveTo(hwnd, *s, s->pos + s->pagingDir * s->page, towardsMax ? TB_PAGEDOWN : TB_PAGEUP);
      SetTimer(hwnd, kPageTimer, 300, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPageTimer && s->pagingDir) {
        SetTimer(hwnd, kPageTimer, 100, nullptr);
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        int along = Vertical(hwnd) ? pt.y : pt.x;
        int at = Offset(hwnd, *s, s->pos);
        bool towardsMax = (along > at) != ((Style(hwnd) & TBS_REVERSED) != 0);
        // Stops paging when the thumb reaches the pointer or passes it; 5 is half the thumb's
        // extent along the channel. The timer runs on, so moving the pointer further ahead resumes
        // it.
        if ((towardsMax ? 1 : -1) == s->pagingDir && std::abs(along - at) > 5)
          MoveTo(hwnd, *s, s->pos + s->pagingDir * s->page, towardsMax ? TB_PAGEDOWN : TB_PAGEUP);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int along = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int p = PositionAt(hwnd, *s, along - s->dragOffset);
        if (p != s->pos) {
          s->pos = p;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
        Notify(hwnd, *s, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      bool wasDragging = s->dragging, wasPaging = s->pagingDir != 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case; the
      // second pass then finds nothing to end, and the parent is told once.
      s->dragging = false;
      s->pagingDir = 0;
      KillTimer(hwnd, kPageTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      if (wasDragging) {
        InvalidateRect(hwnd, nullptr, TRUE);
        // The final position comes before TB_ENDTRACK. Losing the capture ends the drag the same
        // way and keeps the position reached.
        Notify(hwnd, *s, TB_THUMBPOSITION);
      }
      if (wasDragging || wasPaging) Notify(hwnd, *s, TB_ENDTRACK);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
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
      KillTimer(hwnd, kPageTimer);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// The size styles force a full repaint because the layout follows the control's size; CS_DBLCLKS
// makes a quick second press arrive as WM_LBUTTONDBLCLK, which TrackProc treats as another press.
void RegisterTrackBarClass() { BarsRegister(TRACKBAR_CLASS, TrackProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS); }
