// Default window behaviour: the non-client area (frame, caption, scroll
// bars) with its metrics, hit testing and painting, moving and sizing with
// the mouse, system commands, text, erasing, cursors and the window scroll
// bars' state.
#include <algorithm>
#include <cstring>

#include "win/MenuInternal.h"
#include "win/WinInternal.h"

namespace win {

// Frame kinds exclude each other, the first match winning: sizing frame, then dialog frame, then
// thin border. The client edge and static edge add to that width. With a frame of 4 and a client
// edge of 2 each side is 6 wide. Scroll bars and the menu bar are not counted; CalcClient takes
// those off separately.
void NcMetrics(DWORD style, DWORD exStyle, RECT* in, int* captionHeight) {
  int b = 0;
  if (style & WS_THICKFRAME) b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += 1;
  *in = {b, b, b, b};
  *captionHeight = 0;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set. A plain non-zero test
  // would give a caption to a window that has only a border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    *captionHeight = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

namespace {

// The parts of the non-client area, in window coordinates.
struct NcLayout {
  RECT window{};
  RECT caption{};  // empty without a caption
  RECT client{};
  RECT vbar{};  // empty when not shown
  RECT hbar{};
  RECT grip{};
  RECT closeBtn{}, maxBtn{}, minBtn{};
  int frame = 0;
};

// Rebuilt from the window's present rectangles and style on each call, so painting, hit testing
// and scrolling agree. It relies on CalcClient having left room: the bars are placed just outside
// the client rectangle rather than measured from the frame.
NcLayout Layout(Wnd* w) {
  NcLayout l;
  l.window = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  l.client = Offset(w->client, -w->rect.left, -w->rect.top);
  RECT in;
  int cap;
  NcMetrics(w->style, w->exStyle, &in, &cap);
  int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  // The inset from NcMetrics includes the client and static edges; taking them off leaves the
  // outer frame alone, which is where the caption starts. For an inset of 7 with a client edge of
  // 2 and a static edge of 1, the frame is 4.
  l.frame = in.left - edge - ((w->exStyle & WS_EX_STATICEDGE) ? 1 : 0);
  if (cap) {
    // One row less than the caption height: PaintFrame draws a separating line in the last row.
    // With a frame of 4 and a height of 19 the caption covers rows 4 to 21 and the line is row 22.
    l.caption = {l.frame, l.frame, l.window.right - l.frame, l.frame + cap - 1};
    // Leaves two pixels above and below a button inside the caption: a height of 19 gives an
    // 18-row caption and buttons 14 high and 16 wide.
    int bh = cap - 5, bw = bh + 2;
    int x = l.caption.right - 2;
    if (w->style & WS_SYSMENU) {
      l.closeBtn = {x - bw, l.caption.top + 2, x, l.caption.top + 2 + bh};
      x -= bw + 2;
      // Either style bit lays out both buttons, since PaintFrame shows the unavailable one as
      // inactive. Tool windows get only the close button.
      if ((w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
        l.maxBtn = {x - bw, l.caption.top + 2, x, l.caption.top + 2 + bh};
        l.minBtn = {x - 2 * bw, l.caption.top + 2, x - bw, l.caption.top + 2 + bh};
      }
    }
  }
  // The same metric serves as the thickness of both bars, and CalcClient must subtract the same
  // one, or the bars would overlap the frame or leave a gap.
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  bool v = (w->style & WS_VSCROLL) != 0, h = (w->style & WS_HSCROLL) != 0;
  if (v) l.vbar = {l.client.right, l.client.top, l.client.right + sb, l.client.bottom};
  if (h) l.hbar = {l.client.left, l.client.bottom, l.client.right, l.client.bottom + sb};
  // The square between the ends of the two bars belongs to neither, so it exists only when both
  // are shown.
  if (v && h) l.grip = {l.client.right, l.client.bottom, l.client.right + sb, l.client.bottom + sb};
  return l;
}

// Thumb position along a bar of `length` pixels (arrows included).
void ThumbExtent(const ScrollBar& b, int length, int arrow, int* start, int* end) {
  // Worked example: length 200, arrows 16, range 0 to 99, page 25 and position 30. The track is
  // 168, the thumb 168 * 25 / 100 = 42, and the position 30 * (168 - 42) / 75 = 50, so the thumb
  // runs from 66 to 108.
  int track = length - 2 * arrow;
  int range = b.max - b.min + 1;
  if (track <= 0 || range <= 0) {
    *start = *end = arrow;
    return;
  }
  // The thumb takes the page's share of the track but at least 8 pixels, so it can still be
  // grabbed in a long range. Without a page it is as long as an arrow. The product is taken in 64
  // bits because a large page times the track can overflow an int.
  int size = b.page ? std::max(8, static_cast<int>(static_cast<long long>(track) * static_cast<int>(b.page) / range)) : arrow;
  // On a very short track the minimum length could exceed the track, which would make the upper
  // bound of the clamp below negative.
  size = std::min(size, track);
  // The number of steps from the first to the last reachable position. A missing page counts as
  // one, so the range 0 to 99 without a page has 99 steps.
  int span = range - std::max<int>(static_cast<int>(b.page), 1);
  int pos = span > 0 ? static_cast<int>(static_cast<long long>(b.pos - b.min) * (track - size) / span) : 0;
  pos = std::clamp(pos, 0, track - size);
  *start = arrow + pos;
  *end = *start + size;
}

// The range holds max - min + 1 units, so a page of that size shows everything. For 0 to 99 a page
// of 99 can still scroll by one, while a page of 100 cannot.
bool CanScroll(const ScrollBar& b) {
  return b.max > b.min && static_cast<int>(b.page) <= b.max - b.min;
}

// A scroll bar; its parts outside `only` (when given) are left as they are.
void DrawBar(HDC dc, Wnd* w, int bar, const RECT& r, const RECT* only = nullptr) {
  if (Empty(r)) return;
  // Skips the costlier drawing of parts that do not meet the limit. The background fill below is
  // not limited this way; it depends on the clip the caller has set on the device context.
  auto wanted = [only](const RECT& part) { return !only || !Empty(Intersect(part, *only)); };
  const ScrollBar& b = w->bars[bar];
  bool vert = bar == SB_VERT;
  // Arrows are square until the bar is shorter than two of them, then each takes half the length.
  // A bar 16 wide and 20 long gets arrows of 10 and no track.
  int arrow = vert ? std::min<int>(r.right - r.left, (r.bottom - r.top) / 2) : std::min<int>(r.bottom - r.top, (r.right - r.left) / 2);
  bool disabled = w->barDisabled[bar] || !CanScroll(b);
  // A system colour index plus one, cast to a brush handle, is the Windows convention for filling
  // with that colour without creating a brush.
  FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_SCROLLBAR + 1)));
  RECT a1 = vert ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vert ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  UINT inactive = disabled ? DFCS_INACTIVE : 0;
  if (wanted(a1)) DrawFrameControl(dc, &a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  if (wanted(a2)) DrawFrameControl(dc, &a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  if (!disabled) {
    int s, e;
    ThumbExtent(b, vert ? r.bottom - r.top : r.right - r.left, arrow, &s, &e);
    RECT t = vert ? RECT{r.left, r.top + s, r.right, r.top + e} : RECT{r.left + s, r.top, r.left + e, r.bottom};
    if (wanted(t)) {
      FillRect(dc, &t, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
      DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
    }
  }
}

// The thumb of a bar of window rectangle r, as DrawBar places it.
RECT ThumbRect(const ScrollBar& b, bool vert, const RECT& r) {
  // The arrow size must be worked out exactly as in DrawBar, since RedrawBars uses this rectangle
  // to decide which pixels need painting again.
  int arrow = vert ? std::min<int>(r.right - r.left, (r.bottom - r.top) / 2) : std::min<int>(r.bottom - r.top, (r.right - r.left) / 2);
  int s, e;
  ThumbExtent(b, vert ? r.bottom - r.top : r.right - r.left, arrow, &s, &e);
  return vert ? RECT{r.left, r.top + s, r.right, r.top + e} : RECT{r.left + s, r.top, r.left + e, r.bottom};
}

// `part`, when given, is the invalid part of the frame (screen coordinates):
// the painting is kept to it.
void PaintFrame(Wnd* w, HRGN part = nullptr) {
  if (!ReallyVisible(w)) return;
  NcLayout l = Layout(w);
  // A non-empty ncPart narrows the painting to scroll bar areas, in window coordinates, and takes
  // precedence over the region passed in.
  if (!Empty(w->ncPart)) {
    // Only scroll bars changed: paint those parts of them and nothing else.
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc) return;
    const RECT& part = w->ncPart;
    // This clip is what keeps DrawBar's full background fill from wiping an arrow or thumb that is
    // then not redrawn.
    IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
    if (!Empty(Intersect(l.vbar, part))) DrawBar(dc, w, SB_VERT, l.vbar, &part);
    if (!Empty(Intersect(l.hbar, part))) DrawBar(dc, w, SB_HORZ, l.hbar, &part);
    if (!Empty(Intersect(l.grip, part)))
      FillRect(dc, &l.grip, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    ReleaseDC(w->hwnd, dc);
    return;
  }
  HDC dc = part ? GetDCEx(w->hwnd, part, DCX_WINDOW | DCX_INTERSECTRGN) : GetWindowDC(w->hwnd);
  if (!dc) return;
  // Everything but the client area.
  ExcludeClipRect(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);
  RECT r = l.window;
  // The kinds of frame must match those NcMetrics measures. Filling the whole window rectangle is
  // harmless here because the client area was excluded from the clip above.
  if (w->style & (WS_THICKFRAME | WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOWFRAME + 1)));
  }
  if (!Empty(l.caption)) {
    bool activeLook = w->ncActive;
    RECT c = l.caption;
    FillRect(dc, &c, reinterpret_cast<HBRUSH>(
                         static_cast<UINT_PTR>((activeLook ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION) + 1)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(activeLook ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT t = c;
    t.left += 4;
    // The title stops two pixels before the leftmost button; the minimize button, when laid out,
    // is always left of the others.
    if (!Empty(l.minBtn)) t.right = l.minBtn.left - 2;
    else if (!Empty(l.closeBtn)) t.right = l.closeBtn.left - 2;
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
    DrawText(dc, w->text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    if (!Empty(l.closeBtn)) DrawFrameControl(dc, &l.closeBtn, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    if (!Empty(l.maxBtn))
      DrawFrameControl(dc, &l.maxBtn, DFC_CAPTION,
                       ((w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                           ((w->style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
    if (!Empty(l.minBtn))
      DrawFrameControl(dc, &l.minBtn, DFC_CAPTION, DFCS_CAPTIONMIN | ((w->style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
    // Fills the row Layout kept free between the caption and what lies below it.
    RECT line{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &line, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
  }
  if (HasMenuBar(w)) PaintMenuBar(w, dc, MenuBarRect(w));
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    int e = GetSystemMetrics(SM_CXEDGE);
    RECT ce = l.client;
    // The sunken edge goes around the client area and its scroll bars together, so the rectangle
    // is stretched over the visible bars before it is inflated.
    if (!Empty(l.vbar)) ce.right = l.vbar.right;
    if (!Empty(l.hbar)) ce.bottom = l.hbar.bottom;
    InflateRect(&ce, e, e);
    DrawEdge(dc, &ce, EDGE_SUNKEN, BF_RECT);
  }
  if (w->exStyle & WS_EX_STATICEDGE) {
    // One grey line outside the client edge, where the layout reserved it.
    int e = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
    RECT se = l.client;
    if (!Empty(l.vbar)) se.right = l.vbar.right;
    if (!Empty(l.hbar)) se.bottom = l.hbar.bottom;
    InflateRect(&se, e + 1, e + 1);
    DrawEdge(dc, &se, BDR_SUNKENOUTER, BF_RECT);
  }
  DrawBar(dc, w, SB_VERT, l.vbar);
  DrawBar(dc, w, SB_HORZ, l.hbar);
  if (!Empty(l.grip)) FillRect(dc, &l.grip, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
  ReleaseDC(w->hwnd, dc);
}

// The order of the tests decides overlaps: client and bars come first, then the sizing border, the
// menu bar, and the caption with its buttons. What is left inside the window counts as plain
// border.
LRESULT HitTest(Wnd* w, POINT screen) {
  POINT o = ScreenOrigin(w);
  POINT p{screen.x - o.x, screen.y - o.y};
  NcLayout l = Layout(w);
  if (!Contains(l.window, p)) return HTNOWHERE;
  // All of a minimized window acts as caption, so it can be dragged or double-clicked anywhere.
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  if (Contains(l.client, p)) return HTCLIENT;
  if (!Empty(l.vbar) && Contains(l.vbar, p)) return HTVSCROLL;
  if (!Empty(l.hbar) && Contains(l.hbar, p)) return HTHSCROLL;
  // In a sizable window that is not a child the grip acts as the bottom right corner. Otherwise it
  // reports HTSIZE, for which the default button handling starts nothing.
  if (!Empty(l.grip) && Contains(l.grip, p)) return (w->style & WS_THICKFRAME) && !w->Child() ? HTBOTTOMRIGHT : HTSIZE;
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
    int f = l.frame;
    // Corners reach further along the edges than the frame is thick, to make them easier to hit.
    // With a frame of 4 and a caption of 19 the reach is 23: on the top edge, x = 10 gives the top
    // left corner and x = 30 the top edge.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    bool left = p.x < f, right = p.x >= l.window.right - f, top = p.y < f, bottom = p.y >= l.window.bottom - f;
    bool nearLeft = p.x < corner, nearRight = p.x >= l.window.right - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= l.window.bottom - corner;
    if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (HasMenuBar(w)) {
    RECT bar = MenuBarRect(w);
    if (Contains(bar, p)) return HTMENU;
  }
  // The extra row takes in the line drawn under the caption, which would otherwise report a
  // border.
  if (!Empty(l.caption) && Contains(RECT{l.caption.left, l.caption.top, l.caption.right, l.caption.bottom + 1}, p)) {
    // The buttons lie inside the caption and so must be tested before it.
    if (!Empty(l.closeBtn) && Contains(l.closeBtn, p)) return HTCLOSE;
    if (!Empty(l.maxBtn) && Contains(l.maxBtn, p)) return HTMAXBUTTON;
    if (!Empty(l.minBtn) && Contains(l.minBtn, p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  return HTBORDER;
}

// A modal loop that follows the mouse while the left button is down,
// calling `step` with the pointer's offset from where it started; Escape
// calls `cancel`. Other messages are handled as usual meanwhile.
template <class Step, class Cancel>
void TrackMouse(Wnd* w, Step step, Cancel cancel) {
  // Messages handled in the loop can destroy the window, so from here on only the handle is used,
  // and it is checked again before each use that matters.
  HWND h = w->hwnd;
  POINT start = G().cursorPos;
  // Only while the button is held (as of the messages retrieved so far).
  if (!(G().keys[VK_LBUTTON] & 0x80)) return;
  SetCapture(h);
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  MSG m;
  for (;;) {
    // GetMessage returns zero for WM_QUIT. The message is posted again so that the outer message
    // loop also sees it and ends.
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // The window is gone: there is no capture of its own to give back and nobody to tell about the
    // end.
    if (!IsWindow(h)) return;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      step(m.pt.x - start.x, m.pt.y - start.y);
    } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      // The release point counts as a last step, so the result is right even when no move message
      // came just before it.
      step(m.pt.x - start.x, m.pt.y - start.y);
      break;
    } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      cancel();
      break;
    } else if (m.message == WM_CAPTURECHANGED || GetCapture() != h) {
      // Another window took the mouse, which ends the loop. The step already made stays, as cancel
      // is called only for Escape.
      DispatchMessage(&m);
      break;
    } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // Input belongs to the loop.
    } else {
      // Painting, timers and other windows keep working while the mouse is tracked.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // A step or a dispatched message may have moved the capture; without it the button's release
    // might never arrive here.
    if (GetCapture() != h) break;
  }
  if (!IsWindow(h)) return;
  if (GetCapture() == h) ReleaseCapture();
  SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// Each step is placed from the starting rectangle plus the whole offset, not from the last
// position, so steps do not add up errors and Escape can restore the start exactly.
void MoveLoop(Wnd* w) {
  RECT r0 = w->rect;
  HWND h = w->hwnd;
  TrackMouse(
      w,
      [&](int dx, int dy) {
        SetWindowPos(h, nullptr, r0.left + dx, r0.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      },
      [&] { SetWindowPos(h, nullptr, r0.left, r0.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); });
}

void SizeLoop(Wnd* w, LRESULT hit) {
  RECT r0 = w->rect;
  HWND h = w->hwnd;
  MINMAXINFO mmi;
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The defaults are filled in first, then the window may change them in place. The limits are
  // asked for once and hold for the whole drag.
  SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTSIZE;
  bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTSIZE;
  TrackMouse(
      w,
      [&](int dx, int dy) {
        RECT r = r0;
        // The edge being dragged stops where the minimum size is reached, and the opposite edge
        // stays put. For a window from 100 to 400 with a minimum width of 112, dragging the left
        // edge by 250 gives min(350, 288) = 288.
        if (left) r.left = std::min<LONG>(r0.left + dx, r0.right - mmi.ptMinTrackSize.x);
        if (right) r.right = std::max<LONG>(r0.right + dx, r0.left + mmi.ptMinTrackSize.x);
        if (top) r.top = std::min<LONG>(r0.top + dy, r0.bottom - mmi.ptMinTrackSize.y);
        if (bottom) r.bottom = std::max<LONG>(r0.bottom + dy, r0.top + mmi.ptMinTrackSize.y);
        // The window may adjust the proposed rectangle in place before it is applied.
        SendMessage(h, WM_SIZING, 0, reinterpret_cast<LPARAM>(&r));
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      },
      [&] {
        SetWindowPos(h, nullptr, r0.left, r0.top, r0.right - r0.left, r0.bottom - r0.top, SWP_NOZORDER | SWP_NOACTIVATE);
      });
}

// Only notifies the window; the bar's position is not changed here. The thumb moves when the
// window answers with SetScrollInfo or SetScrollPos, and the repeat below relies on that to know
// when to stop.
void ScrollBarClick(Wnd* w, int bar, POINT screen) {
  HWND h = w->hwnd;
  NcLayout l = Layout(w);
  RECT r = bar == SB_VERT ? l.vbar : l.hbar;
  bool vert = bar == SB_VERT;
  POINT o = ScreenOrigin(w);
  int at = vert ? screen.y - o.y - r.top : screen.x - o.x - r.left;
  int length = vert ? r.bottom - r.top : r.right - r.left;
  int arrow = vert ? std::min<int>(r.right - r.left, length / 2) : std::min<int>(r.bottom - r.top, length / 2);
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  if (w->barDisabled[bar] || !CanScroll(w->bars[bar])) return;
  int s, e;
  ThumbExtent(w->bars[bar], length, arrow, &s, &e);
  WORD code;
  // The line and page codes have the same values for both directions, so the vertical names also
  // serve the horizontal bar.
  if (at < arrow) code = SB_LINEUP;
  else if (at >= length - arrow) code = SB_LINEDOWN;
  else if (at < s) code = SB_PAGEUP;
  else if (at >= e) code = SB_PAGEDOWN;
  else {
    // Dragging the thumb.
    ScrollBar b0 = w->bars[bar];
    // Here the track is the distance the thumb can travel, already without its own length, unlike
    // the one in ThumbExtent.
    int track = length - 2 * arrow - (e - s);
    int span = b0.max - b0.min + 1 - std::max<int>(static_cast<int>(b0.page), 1);
    int pos = b0.pos;
    // Cancel does nothing, so Escape ends the drag at the last position reached, which is then
    // reported as final.
    TrackMouse(
        w,
        [&](int dx, int dy) {
          int d = vert ? dy : dx;
          // The reverse of ThumbExtent: with 126 pixels of travel and 75 steps, dragging 42 pixels
          // adds 42 * 75 / 126 = 25. Working from the starting position keeps rounding from
          // building up.
          pos = track > 0 ? b0.pos + static_cast<int>(static_cast<long long>(d) * span / track) : b0.pos;
          pos = std::clamp(pos, b0.min, b0.min + std::max(0, span));
          // The message carries only 16 bits of the position. The full value is stored first, so
          // that a handler can read it through GetScrollInfo with SIF_TRACKPOS.
          if (Wnd* x = FromHandle(h)) x->bars[bar].trackPos = pos;
          SendMessage(h, msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
        },
        [] {});
    if (!IsWindow(h)) return;
    // Sent even when the thumb was not moved; the position is then the one the bar had at the
    // click.
    SendMessage(h, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
    SendMessage(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    return;
  }
  SendMessage(h, msg, MAKEWPARAM(code, 0), 0);
  // Held down, the arrow or page area repeats: first after a pause, then
  // quickly, as long as the pointer stays over the same part.
  auto partAt = [&](POINT p) -> int {
    // Looks up the window and its layout afresh, as a scroll handler may have destroyed, moved or
    // changed it.
    Wnd* x = FromHandle(h);
    if (!x) return -1;
    NcLayout lx = Layout(x);
    RECT rx = vert ? lx.vbar : lx.hbar;
    POINT ox = ScreenOrigin(x);
    POINT q{p.x - ox.x, p.y - ox.y};
    if (!Contains(rx, q)) return -1;
    int a = vert ? q.y - rx.top : q.x - rx.left;
    int s2, e2;
    // Uses the thumb's present place, so paging stops once the thumb has come under the pointer:
    // the result is then -1, or the opposite page code if it went past.
    ThumbExtent(x->bars[bar], length, arrow, &s2, &e2);
    if (a < arrow) return SB_LINEUP;
    if (a >= length - arrow) return SB_LINEDOWN;
    if (a < s2) return SB_PAGEUP;
    if (a >= e2) return SB_PAGEDOWN;
    return -1;
  };
  // The timer is set on the window itself, so the window's own timers must not use this id.
  constexpr UINT_PTR kRepeatTimer = 0xFFF1;
  // The first scroll message may have destroyed the window, and a quick click may already be over.
  if (IsWindow(h) && (G().keys[VK_LBUTTON] & 0x80)) {
    SetCapture(h);
    SetTimer(h, kRepeatTimer, 400, nullptr);
    MSG m;
    for (;;) {
      if (!GetMessage(&m, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (!IsWindow(h)) return;
      // Handled here without dispatching, so the window does not see a timer it never set.
      if (m.message == WM_TIMER && m.hwnd == h && m.wParam == kRepeatTimer) {
        // When the pointer is elsewhere only the step is left out; the timer goes on, and
        // scrolling resumes when the pointer returns.
        if (partAt(G().cursorPos) == code) SendMessage(h, msg, MAKEWPARAM(code, 0), 0);
        if (!IsWindow(h)) return;
        // Setting the same id again replaces the timer, which turns the first pause of 400 ms into
        // repeats every 50 ms.
        SetTimer(h, kRepeatTimer, 50, nullptr);
      } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP || m.message == WM_CAPTURECHANGED) {
        break;
      } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) ||
                 (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
        // Input belongs to the loop.
      } else {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      if (GetCapture() != h) break;
    }
    KillTimer(h, kRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
  }
  // Closes every click that sent a line or page step, whether or not it was repeated.
  if (IsWindow(h)) SendMessage(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

// The caption button pressed last, shared by all windows: set by WM_NCLBUTTONDOWN, then read and
// cleared by WM_NCLBUTTONUP.
LRESULT pressedCaptionButton = HTNOWHERE;
// True from the first press of Alt while no other key has come in as WM_SYSKEYDOWN. Key repeats of
// Alt keep it; Alt+F4 clears it, so releasing Alt afterwards does not open the menu bar.
bool altAloneDown = false;

// Turns a window rectangle into its client rectangle in place. With a frame of 4, client edge 2,
// caption 19, no menu and a vertical bar of 16, a window of 300 by 200 at the origin gives left 6,
// top 25, right 278 and bottom 194.
void CalcClient(Wnd* w, RECT* r, DWORD style, DWORD exStyle) {
  if (w->IsTopLevel() && (style & WS_MINIMIZE)) {
    r->right = r->left;
    r->bottom = r->top;
    return;
  }
  RECT in;
  int cap;
  NcMetrics(style, exStyle, &in, &cap);
  // Taken before the sides are moved in, because the menu bar's height is asked for the full
  // window width.
  const int windowWidth = r->right - r->left;
  r->left += in.left;
  r->top += in.top + cap;
  if (!(style & WS_CHILD)) r->top += MenuBarHeight(w, windowWidth);
  r->right -= in.right;
  r->bottom -= in.bottom;
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_VSCROLL) r->right -= sb;
  if (style & WS_HSCROLL) r->bottom -= sb;
  // A window smaller than its own frame gets an empty client area rather than one with negative
  // size.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

}  // namespace

}  // namespace win

using namespace win;

// Commands from the frame go back through SendMessage as WM_SYSCOMMAND, WM_CLOSE and the like, so
// a window procedure can step in at each stage. Such a call may destroy the window, after which w
// must not be used.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      // With wParam set, the first of the rectangles in the structure is the proposed window
      // rectangle; otherwise lParam is that rectangle itself. Either way it is replaced by the
      // client rectangle.
      if (wParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        CalcClient(w, &p->rgrc[0], w->style, w->exStyle);
      } else {
        CalcClient(w, reinterpret_cast<RECT*>(lParam), w->style, w->exStyle);
      }
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      // A wParam of 1 stands for the whole frame; larger values are a region handle.
      PaintFrame(w, wParam > 1 ? reinterpret_cast<HRGN>(wParam) : nullptr);
      return 0;
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      if (ReallyVisible(w)) {
        // The frame is painted at once, so the painting still waiting for it is dropped.
        w->ncPaint = false;
        PaintFrame(w);
      }
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE: {
      // The parents are asked first, up the chain, and a non-zero answer from one of them decides.
      if (w->Child() && w->parent && w->parent != Desktop()) {
        LRESULT r = SendMessage(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      Wnd* top = TopLevelOf(w);
      return (top->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      if (w->Child() && w->parent && w->parent != Desktop())
        if (SendMessage(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The hit code must be read as signed, since HTERROR is negative.
      auto hit = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
      int id = IDC_ARROW;
      switch (hit) {
        case HTCLIENT:
          SetCursor(w->cls && w->cls->cursor ? w->cls->cursor : LoadCursor(nullptr, IDC_ARROW));
          return TRUE;
        case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        case HTERROR:
          if (HIWORD(static_cast<DWORD>(lParam)) == WM_LBUTTONDOWN) MessageBeep(0);
          break;
        default: break;
      }
      SetCursor(LoadCursor(nullptr, id));
      return TRUE;
    }
    case WM_NCLBUTTONDOWN: {
      switch (static_cast<LRESULT>(wParam)) {
        case HTCAPTION:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
          break;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTBOTTOM:
        case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
          // Packs the edge into the low four bits of the command: HTLEFT becomes 1 and
          // HTBOTTOMRIGHT 8. The SC_SIZE case below undoes this.
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
          break;
        case HTVSCROLL:
        case HTHSCROLL:
          SendMessage(hwnd, WM_SYSCOMMAND, (wParam == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + wParam, lParam);
          break;
        case HTCLOSE: case HTMINBUTTON: case HTMAXBUTTON:
          // Only remembered here; the command is given on release, so moving off the button before
          // letting go calls it off.
          pressedCaptionButton = static_cast<LRESULT>(wParam);
          break;
        case HTMENU:
          SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
          break;
        default: break;
      }
      return 0;
    }
    case WM_NCLBUTTONUP: {
      LRESULT pressed = pressedCaptionButton;
      // Cleared before any command is sent, because the command can run other message loops or
      // destroy the window.
      pressedCaptionButton = HTNOWHERE;
      if (pressed != static_cast<LRESULT>(wParam)) return 0;
      if (pressed == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (pressed == HTMINBUTTON && (w->style & WS_MINIMIZEBOX)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      else if (pressed == HTMAXBUTTON && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND: {
      // The low four bits carry the hit code and must be masked off before comparing.
      WPARAM cmd = wParam & 0xFFF0;
      switch (cmd) {
        case SC_CLOSE:
          // Goes through WM_CLOSE, so the window can refuse; only the default answer to that
          // destroys it.
          if (!(w->cls->style & CS_NOCLOSE)) SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
          if (!(w->style & WS_MAXIMIZE)) MoveLoop(w);
          break;
        case SC_SIZE:
          if (!(w->style & WS_MAXIMIZE)) SizeLoop(w, static_cast<LRESULT>((wParam & 0x0F) + HTLEFT - 1));
          break;
        case SC_VSCROLL:
        case SC_HSCROLL:
          ScrollBarClick(w, cmd == SC_VSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          break;
        case SC_MOUSEMENU:
          TrackMenuBarMouse(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          break;
        case SC_KEYMENU:
          // lParam: the mnemonic typed with Alt, or 0 for F10 and Alt alone.
          TrackMenuBarKey(TopLevelOf(w), static_cast<UINT>(lParam));
          break;
        default: break;
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Alt pressed alone, then released, gives the menu bar the keyboard.
      altAloneDown = wParam == VK_MENU && !(lParam & KF_REPEAT_BIT) ? true : wParam == VK_MENU && altAloneDown;
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
        Wnd* top = TopLevelOf(w);
        // Posted rather than sent, so the window is closed after the handling of this key has
        // returned.
        if (!(top->style & WS_DISABLED)) PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wParam == VK_F10 && !(lParam & KF_ALTDOWN_BIT) && HasMenuBar(TopLevelOf(w))) {
        SendMessage(TopLevelOf(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && altAloneDown) {
        altAloneDown = false;
        if (HasMenuBar(TopLevelOf(w))) SendMessage(TopLevelOf(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (lParam & KF_ALTDOWN_BIT) {
        Wnd* top = TopLevelOf(w);
        SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls ? w->cls->background : nullptr;
      // Zero reports that the background was not erased.
      if (!b) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Even with nothing to draw, the pair is needed to mark the window as painted; otherwise
      // WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION && ReallyVisible(w)) PaintFrame(w);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // Leaves room for the terminating NUL: with a buffer of 5, "Window" is cut to "Wind" and 4
      // is returned.
      std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      if (!w->redraw) {
        RemovePaint(w);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // WM_MOVE and WM_SIZE are sent from here, so a window procedure that does not pass this
      // message on will not get them this way.
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
      // The WM_MOVE handler may have destroyed the window, and w is read again below.
      if (!(wp->flags & SWP_NOCLIENTSIZE) && IsWindow(hwnd)) {
        WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                               static_cast<WORD>(w->client.bottom - w->client.top)));
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Passed up from child to parent until a window handles it or a top-level window is reached.
      if (w->Child() && w->parent && w->parent != Desktop()) return SendMessage(w->parent->hwnd, msg, wParam, lParam);
      return 0;
    case WM_CONTEXTMENU:
      if (w->Child() && w->parent && w->parent != Desktop()) SendMessage(w->parent->hwnd, msg, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, while the button message has client ones.
      ClientToScreen(hwnd, &p);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(w->cls ? w->cls->icon : nullptr);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Window scroll bars

namespace {

// Null for SB_CTL and SB_BOTH as well as for an unknown window, which also keeps the index into
// the window's two bars in range.
Wnd* BarOwner(HWND hwnd, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  return FromHandle(hwnd);
}

// The style bit is the record of whether a bar is shown. SWP_FRAMECHANGED has the client area
// worked out again, since the bar takes its room from it; nothing happens when the bit is already
// right.
void ShowBar(Wnd* w, int bar, bool show) {
  DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (((w->style & bit) != 0) == show) return;
  if (show) w->style |= bit;
  else w->style &= ~bit;
  SetWindowPos(w->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The bars are painted again with the frame's next painting. Given the
// state a bar had before, only what changed of it is: nothing when it looks
// the same, the old and new thumb while it stays enabled, else the bar.
void RedrawBars(Wnd* w, int bar = -1, const ScrollBar* before = nullptr, bool disabledBefore = false) {
  if (!ReallyVisible(w)) return;
  RECT part{};
  if (bar == SB_VERT || bar == SB_HORZ) {
    NcLayout l = Layout(w);
    bool vert = bar == SB_VERT;
    RECT r = vert ? l.vbar : l.hbar;
    const ScrollBar& b = w->bars[bar];
    part = r;
    if (before) {
      // With the style unchanged, a bar out of sight stays out of sight.
      if (Empty(r)) return;
      // The arrows and the track look the same while the bar stays enabled
      // or stays disabled: only the thumb can move or change its length.
      const bool wasDisabled = disabledBefore || !CanScroll(*before);
      const bool isDisabled = w->barDisabled[bar] || !CanScroll(b);
      if (wasDisabled && isDisabled) return;
      if (!wasDisabled && !isDisabled) {
        // Both thumbs are placed in the bar's present rectangle, which is valid because callers
        // pass an earlier state only when the style has not changed.
        const RECT was = ThumbRect(*before, vert, r), is = ThumbRect(b, vert, r);
        if (EqualRect(&was, &is)) return;
        // Covers the track laid bare as well as the new thumb: moving from 66..108 to 70..112
        // repaints 66..112.
        part = Union(was, is);
      }
    }
  }
  if (Empty(part)) {
    // A request for the whole frame overrides a waiting one for bars only. The reverse does not
    // hold: when the whole frame is already due, the branches below leave it so.
    w->ncBarsOnly = false;  // the whole frame
  } else if (!w->ncPaint) {
    w->ncBarsOnly = true;
    w->ncBars = part;
  } else if (w->ncBarsOnly) {
    w->ncBars = Union(w->ncBars, part);
  }
  w->ncPaint = true;
  AddPaint(w);
}

}  // namespace

// A scroll-bar control (SB_CTL) keeps its own state: these calls become its
// SBM_SETSCROLLINFO / SBM_GETSCROLLINFO messages.
constexpr UINT kSbmSetScrollInfo = 0x00E9;
constexpr UINT kSbmGetScrollInfo = 0x00EA;

// Range, page and position are applied in that order, each fitted to the ones before it, and the
// resulting position is returned. Changing the range or page can also show, hide or disable the
// bar, even when redraw is off.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  if (bar == SB_CTL)
    return si ? static_cast<int>(SendMessage(hwnd, kSbmSetScrollInfo, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(si)))
              : 0;
  Wnd* w = BarOwner(hwnd, bar);
  if (!w || !si) return 0;
  ScrollBar& b = w->bars[bar];
  // A copy, not a reference: RedrawBars compares it with the changed bar to find what has to be
  // painted.
  const ScrollBar before = b;
  const bool disabledBefore = w->barDisabled[bar];
  const DWORD styleBefore = w->style;
  if (si->fMask & SIF_RANGE) {
    b.min = si->nMin;
    b.max = std::max(si->nMin, si->nMax);
  }
  if (si->fMask & SIF_PAGE) b.page = si->nPage;
  int range = b.max - b.min + 1;
  if (static_cast<int>(b.page) > range) b.page = static_cast<UINT>(range);
  if (si->fMask & SIF_POS) b.pos = si->nPos;
  // The last position that still shows a full page: for 0 to 99 with a page of 25 it is 75, so a
  // request for 90 ends at 75. The clamp also runs when only the range or page was given, pulling
  // the old position back in.
  int maxPos = b.max - std::max<int>(static_cast<int>(b.page) - 1, 0);
  b.pos = std::clamp(b.pos, b.min, std::max(b.min, maxPos));
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool needed = CanScroll(b);
    if (si->fMask & SIF_DISABLENOSCROLL) {
      // The bar stays in sight either way: disabled when nothing scrolls,
      // and back again when an earlier call had hidden it.
      w->barDisabled[bar] = !needed;
      ShowBar(w, bar, true);
    } else {
      ShowBar(w, bar, needed);
    }
    // A bar that has become scrollable is usable again, also when EnableScrollBar had disabled it.
    if (needed) w->barDisabled[bar] = false;
  }
  if (redraw) {
    // A changed style means a bar appeared or went away and the layout moved, so comparing thumbs
    // would not be enough.
    if (w->style == styleBefore) RedrawBars(w, bar, &before, disabledBefore);
    else RedrawBars(w);
  }
  return b.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  if (bar == SB_CTL)
    return si ? static_cast<BOOL>(SendMessage(hwnd, kSbmGetScrollInfo, 0, reinterpret_cast<LPARAM>(si))) : FALSE;
  Wnd* w = BarOwner(hwnd, bar);
  if (!w || !si) return FALSE;
  const ScrollBar& b = w->bars[bar];
  // Only the fields named in the mask are written; the rest of the caller's structure stays as it
  // was.
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b.page;
  if (si->fMask & SIF_POS) si->nPos = b.pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.trackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) {
    // The control keeps its own position, so the old one has to be fetched before it is replaced.
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
  }
  Wnd* w = BarOwner(hwnd, bar);
  if (!w) return 0;
  int old = w->bars[bar].pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

// Returns 0 on failure too, which cannot be told from a real position of 0.
int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
  }
  Wnd* w = BarOwner(hwnd, bar);
  return w ? w->bars[bar].pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // Checked here because the result of SetScrollInfo is a position and does not show whether the
  // call failed.
  if (bar != SB_CTL && !BarOwner(hwnd, bar)) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  if (bar == SB_CTL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return TRUE;
  }
  Wnd* w = BarOwner(hwnd, bar);
  if (!w) return FALSE;
  if (minPos) *minPos = w->bars[bar].min;
  if (maxPos) *maxPos = w->bars[bar].max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (bar == SB_BOTH) {
    DWORD bits = WS_VSCROLL | WS_HSCROLL;
    DWORD want = show ? bits : 0;
    if ((w->style & bits) != want) {
      // Both bits change together, so the frame is worked out once instead of once for each bar.
      w->style = (w->style & ~bits) | want;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  ShowBar(w, bar, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  for (int b = 0; b < 2; ++b)
    if (bar == SB_BOTH || static_cast<int>(bar) == b) {
      w->bars[b].disabledArrows = arrows;
      // Only disabling both arrows disables the bar as a whole, which removes the thumb and makes
      // clicks do nothing.
      w->barDisabled[b] = arrows == ESB_DISABLE_BOTH;
    }
  RedrawBars(w);
  return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, SCROLLBARINFO* info) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !info) return FALSE;
  int bar;
  if (idObject == OBJID_VSCROLL) bar = SB_VERT;
  else if (idObject == OBJID_HSCROLL) bar = SB_HORZ;
  else return FALSE;
  NcLayout l = Layout(w);
  RECT r = bar == SB_VERT ? l.vbar : l.hbar;
  POINT o = ScreenOrigin(w);
  *info = SCROLLBARINFO{};
  bool shown = w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
  // A hidden bar has an empty rectangle in the layout, so the place it would take beside the
  // client area is reported instead, marked invisible below.
  if (!shown) {
    int sb = GetSystemMetrics(SM_CXVSCROLL);
    r = bar == SB_VERT ? RECT{l.client.right, l.client.top, l.client.right + sb, l.client.bottom}
                       : RECT{l.client.left, l.client.bottom, l.client.right, l.client.bottom + sb};
  }
  info->rcScrollBar = Offset(r, o.x, o.y);
  bool vert = bar == SB_VERT;
  int length = vert ? r.bottom - r.top : r.right - r.left;
  int arrow = vert ? std::min<int>(r.right - r.left, length / 2) : std::min<int>(r.bottom - r.top, length / 2);
  info->dxyLineButton = arrow;
  int s, e;
  ThumbExtent(w->bars[bar], length, arrow, &s, &e);
  // Thumb ends are measured along the bar from its start, arrow included, not in screen
  // coordinates like the rectangle.
  info->xyThumbTop = s;
  info->xyThumbBottom = e;
  if (!shown) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  if (w->barDisabled[bar] || !CanScroll(w->bars[bar])) info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  return TRUE;
}
