// Painting: update regions, WM_ERASEBKGND/WM_PAINT, device contexts onto
// the top-level windows' surfaces, and scrolling of window contents.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "win/Display.h"
#include "win/WinInternal.h"

namespace win {

namespace {

struct DcEntry {
  HDC dc = nullptr;
  HWND hwnd = nullptr;
  HBITMAP target = nullptr;
};

std::vector<DcEntry>& Dcs() {
  static std::vector<DcEntry> d;
  return d;
}

std::vector<HBITMAP>& Retired() {
  static std::vector<HBITMAP> r;
  return r;
}

// Surfaces of closed windows that no DC draws on any more, the latest
// first, kept for the next window of the same size: a dialog or a preview
// opened again takes its memory back instead of having fresh pages mapped
// and cleared. The list lives as long as the process, so that what it
// still keeps at the end is held to the last and given back with the
// process, not dropped by the list's destruction before the process ends.
// They are kept up to a size in bytes, not a count: the tiny surfaces of
// the other windows closed with a dialog must not push out the dialog's.
constexpr size_t kSpareBytes = 6u << 20;
size_t SurfaceBytes(HBITMAP b) {
  GdiPixels px;
  return GdiGetBitmapPixels(b, &px) ? static_cast<size_t>(px.stride) * static_cast<size_t>(px.height) : 0;
}
std::vector<HBITMAP>& Spares() {
  static auto* s = new std::vector<HBITMAP>;
  return *s;
}

void FreeRetiredUnused() {
  auto& r = Retired();
  for (auto it = r.begin(); it != r.end();) {
    HBITMAP b = *it;
    bool used = std::any_of(Dcs().begin(), Dcs().end(), [b](const DcEntry& e) { return e.target == b; });
    if (used) {
      ++it;
    } else {
      auto& spares = Spares();
      spares.insert(spares.begin(), b);
      size_t bytes = 0;
      for (auto s = spares.begin(); s != spares.end();) {
        bytes += SurfaceBytes(*s);
        if (bytes <= kSpareBytes) {
          ++s;
          continue;
        }
        bytes -= SurfaceBytes(*s);
        DeleteObject(*s);
        s = spares.erase(s);
      }
      it = r.erase(it);
    }
  }
}

RECT WholeWindow(Wnd* w) { return {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }
RECT ClientInWindow(Wnd* w) {
  return Offset(w->client, -w->rect.left, -w->rect.top);
}

HRGN Copy(HRGN r) {
  HRGN c = CreateRectRgn(0, 0, 0, 0);
  if (r) CombineRgn(c, r, nullptr, RGN_COPY);
  return c;
}

bool RegionEmpty(HRGN r) {
  RECT box;
  return !r || GetRgnBox(r, &box) == NULLREGION;
}

HBITMAP TinySurface() {
  static HBITMAP b = GdiCreateSurfaceBitmap(1, 1);
  return b;
}

}  // namespace

HBITMAP TakeSpareSurface(int width, int height, COLORREF fill) {
  auto& spares = Spares();
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    GdiPixels px;
    if (!GdiGetBitmapPixels(*it, &px) || px.width != width || px.height != height) continue;
    HBITMAP b = *it;
    spares.erase(it);
    GdiFillSurfaceBitmap(b, fill);
    return b;
  }
  return GdiCreateSurfaceBitmap(width, height, fill);
}

void RetireSurface(HBITMAP bmp) {
  Retired().push_back(bmp);
  FreeRetiredUnused();
}

void AddPaint(Wnd* w) {
  if (w->inPaintList) return;
  std::shared_ptr<ThreadQueue> q = QueueOf(w->threadId);
  if (!q) return;
  w->inPaintList = true;
  q->paintList.push_back(w);
}

void RemovePaint(Wnd* w) {
  if (!w->inPaintList) return;
  std::shared_ptr<ThreadQueue> q = QueueOf(w->threadId);
  w->inPaintList = false;
  if (!q) return;
  auto& l = q->paintList;
  l.erase(std::remove(l.begin(), l.end(), w), l.end());
}

namespace {

// Sends WM_NCPAINT for the frame owed; when only scroll bars changed, the
// default frame painting is limited to them.
void PaintOwedFrame(Wnd* w) {
  HWND hwnd = w->hwnd;
  w->ncPaint = false;
  w->ncPart = w->ncBarsOnly ? w->ncBars : RECT{};
  w->ncBarsOnly = false;
  // When only part of the frame is invalid, WM_NCPAINT gets that part (in
  // screen coordinates) and the default frame painting keeps to it.
  HRGN part = nullptr;
  if (w->update && Empty(w->ncPart)) {
    RECT whole = WholeWindow(w), client = ClientInWindow(w);
    HRGN frame = CreateRectRgnIndirect(&whole);
    HRGN inner = CreateRectRgnIndirect(&client);
    CombineRgn(frame, frame, inner, RGN_DIFF);
    part = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(part, w->update, frame, RGN_AND);
    if (RegionEmpty(part) || EqualRgn(part, frame)) {
      DeleteObject(part);
      part = nullptr;
    } else {
      POINT o = ScreenOrigin(w);
      OffsetRgn(part, o.x, o.y);
    }
    DeleteObject(frame);
    DeleteObject(inner);
  }
  SendMessage(hwnd, WM_NCPAINT, part ? reinterpret_cast<WPARAM>(part) : 1, 0);
  if (part) DeleteObject(part);
  if (Wnd* still = FromHandle(hwnd)) still->ncPart = RECT{};
}

void CheckPaintDone(Wnd* w) {
  if (RegionEmpty(w->update) && !w->internalPaint && !w->ncPaint) {
    w->erase = false;
    RemovePaint(w);
  }
}

void AddUpdate(Wnd* w, HRGN rgnInWindow) {
  if (!w->update) w->update = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(w->update, w->update, rgnInWindow, RGN_OR);
}

}  // namespace

void InvalidateWindow(Wnd* w, const RECT* windowRect, bool erase, bool frame, bool children) {
  if (!w || w->destroyed || w->messageOnly || !w->redraw) return;
  RECT whole = WholeWindow(w);
  RECT area = frame ? whole : ClientInWindow(w);
  if (windowRect) area = Intersect(area, *windowRect);
  if (Empty(area)) return;
  HRGN r = CreateRectRgnIndirect(&area);
  AddUpdate(w, r);
  DeleteObject(r);
  if (frame) {
    RECT client = ClientInWindow(w);
    if (!(area.left >= client.left && area.top >= client.top && area.right <= client.right &&
          area.bottom <= client.bottom)) {
      w->ncPaint = true;
      w->ncBarsOnly = false;
    }
  }
  if (erase) w->erase = true;
  AddPaint(w);
  // Children under the area are painted again when asked, and always when
  // the parent's own painting is not kept off them.
  if (children || !(w->style & WS_CLIPCHILDREN)) {
    RECT clientArea = Intersect(area, ClientInWindow(w));
    POINT co{w->client.left - w->rect.left, w->client.top - w->rect.top};
    for (Wnd* c : w->children) {
      if (!c->Visible()) continue;
      RECT inParent = Offset(c->rect, co.x, co.y);  // child rect in w's window coordinates
      RECT hit = Intersect(inParent, clientArea);
      if (Empty(hit)) continue;
      RECT inChild = Offset(hit, -inParent.left, -inParent.top);
      InvalidateWindow(c, &inChild, erase, true, children);
    }
  }
}

void ParentInvalidate(Wnd* w, const RECT& rectInParent) {
  Wnd* p = w->parent;
  if (!p || p->destroyed) return;
  if (p == Desktop()) {
    DamageScreen(rectInParent);
    return;
  }
  RECT inWindow = Offset(rectInParent, p->client.left - p->rect.left, p->client.top - p->rect.top);
  InvalidateWindow(p, &inWindow, true, false, true);
}

namespace {

// A rectangle as CreateRectRgn takes it: corners in either order, nothing
// when it is empty.
std::vector<RECT> RectRegion(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.right > r.left && r.bottom > r.top) return {r};
  return {};
}

// A window's region moved to the surface.
std::vector<RECT> RegionAt(HRGN rgn, POINT o) {
  std::vector<RECT> rs = GdiRegionRects(rgn);
  for (RECT& r : rs) OffsetRect(&r, o.x, o.y);
  return rs;
}

}  // namespace

// Worked out on lists of rectangles, and made into a region once: a device
// context is made for every paint and many a drawing, and the part of the
// window it may draw on is cut by every window above it. The steps (which
// rectangles and window regions, where, cut or kept) are gathered first; when
// they are the same as for the window's last such context, so is the result,
// and the list worked out then is used again.
HRGN VisibleRegion(Wnd* w, bool clientOnly, bool clipChildren) {
  VisibleSteps steps;
  steps.regionSerial = WindowRegionSerial();
  POINT so = SurfaceOrigin(w);
  RECT base = clientOnly ? Offset(ClientInWindow(w), so.x, so.y) : Offset(WholeWindow(w), so.x, so.y);
  auto clipByRegion = [&](Wnd* x) {
    if (x->windowRgn) steps.list.push_back({RGN_AND, false, {}, x->windowRgn, SurfaceOrigin(x)});
  };
  // A window and its region, at its surface origin `o`, cut away.
  auto cutWhole = [&](Wnd* x, POINT o) {
    steps.list.push_back({RGN_DIFF, true, Offset(WholeWindow(x), o.x, o.y), x->windowRgn, o});
  };
  // Windows that are neither top-level nor message-only lie on the surface
  // of their parent's top-level window where their rectangle says.
  auto inParent = [](Wnd* x) { return !x->IsTopLevel() && !x->messageOnly; };
  steps.list.push_back({RGN_COPY, true, base, nullptr, {}});
  clipByRegion(w);
  POINT co = so;  // the surface origin of c
  for (Wnd* c = w; c->parent && !c->IsTopLevel() && !c->messageOnly; c = c->parent) {
    Wnd* p = c->parent;
    POINT po = SurfaceOrigin(p);
    steps.list.push_back({RGN_AND, true, Offset(ClientInWindow(p), po.x, po.y), nullptr, {}});
    clipByRegion(p);
    for (Wnd* s : p->children) {
      if (s == c) break;
      if (!s->Visible()) continue;
      POINT o = inParent(s) ? POINT{co.x - c->rect.left + s->rect.left, co.y - c->rect.top + s->rect.top}
                            : SurfaceOrigin(s);
      cutWhole(s, o);
    }
    co = po;
  }
  if (clipChildren) {
    const POINT client{so.x - w->rect.left + w->client.left, so.y - w->rect.top + w->client.top};
    for (Wnd* c : w->children) {
      if (!c->Visible()) continue;
      POINT o = inParent(c) ? POINT{client.x + c->rect.left, client.y + c->rect.top} : SurfaceOrigin(c);
      cutWhole(c, o);
    }
  }
  VisibleCache& cache = w->visible[clientOnly ? 1 : 0][clipChildren ? 1 : 0];
  if (!cache.valid || !(cache.steps == steps)) {
    std::vector<RECT> r;
    for (const VisibleStep& st : steps.list) {
      std::vector<RECT> operand;
      if (st.hasRect) {
        operand = RectRegion(st.rect);
        if (st.rgn) operand = GdiCombineRects(operand, RegionAt(st.rgn, st.at), RGN_AND);
      } else {
        operand = RegionAt(st.rgn, st.at);
      }
      r = st.mode == RGN_COPY ? std::move(operand) : GdiCombineRects(r, operand, st.mode);
    }
    cache.steps = std::move(steps);
    cache.rects = std::move(r);
    cache.valid = true;
  }
  return GdiCreateRegionFromRects(cache.rects.data(), static_cast<int>(cache.rects.size()));
}

void ForgetDCs(Wnd* w) {
  auto& d = Dcs();
  for (auto it = d.begin(); it != d.end();) {
    if (it->hwnd == w->hwnd) {
      DeleteDC(it->dc);
      it = d.erase(it);
    } else {
      ++it;
    }
  }
  FreeRetiredUnused();
}

namespace {

// A device context on the window (client or whole window), limited to its
// visible part and to `extra` (surface coordinates) when given.
HDC MakeDC(Wnd* w, bool whole, bool clipChildren, HRGN extraInSurface, int extraMode) {
  HBITMAP target;
  POINT origin{0, 0};
  HRGN clip;
  if (w->messageOnly || !w->parent) {
    target = TinySurface();
    clip = CreateRectRgn(0, 0, 0, 0);
  } else {
    Wnd* top = TopLevelOf(w);
    if (!top->surface) EnsureSurface(top);
    target = top->surface;
    POINT so = SurfaceOrigin(w);
    origin = whole ? so : POINT{so.x + w->client.left - w->rect.left, so.y + w->client.top - w->rect.top};
    clip = VisibleRegion(w, !whole, clipChildren);
    if (extraInSurface) CombineRgn(clip, clip, extraInSurface, extraMode);
  }
  HDC dc = GdiCreateTargetDC(target, origin.x, origin.y, clip);
  DeleteObject(clip);
  if (dc) Dcs().push_back({dc, w->hwnd, target});
  return dc;
}

// The screen as composed: reading it shows what a person sees; what is drawn
// on it lasts until that part of the screen is composed again. Most callers
// only measure text with it, so the windows are composed onto the screen
// when its pixels are first read or drawn on, not when the DC is made.
HDC ScreenDC() {
  HBITMAP b = ScreenBitmap();
  HDC dc = GdiCreateTargetDC(b, 0, 0, nullptr);
  if (dc) {
    Dcs().push_back({dc, nullptr, b});
    GdiSetTargetPrepare(dc, [] { ComposeScreen(); });
  }
  return dc;
}

}  // namespace

bool PaintNow(Wnd* w, bool recurse) {
  if (!w || w->destroyed) return false;
  HWND h = w->hwnd;
  if (w->inPaintList && ReallyVisible(w)) SendMessage(h, WM_PAINT, 0, 0);
  if (!IsWindow(h)) return false;
  if (recurse) {
    std::vector<HWND> kids;
    for (Wnd* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
      if (Wnd* c = FromHandle(k)) PaintNow(c, true);
  }
  return true;
}

}  // namespace win

using namespace win;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (Wnd* w : Desktop()->children) InvalidateWindow(w, nullptr, erase != FALSE, true, true);
    return TRUE;
  }
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (rect) {
    RECT r = Offset(*rect, w->client.left - w->rect.left, w->client.top - w->rect.top);
    InvalidateWindow(w, &r, erase != FALSE, false, false);
  } else {
    InvalidateWindow(w, nullptr, erase != FALSE, false, false);
  }
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  for (const RECT& r : GdiRegionRects(region)) InvalidateRect(hwnd, &r, erase);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    if (w->update) {
      RECT client = ClientInWindow(w);
      HRGN c = CreateRectRgnIndirect(&client);
      CombineRgn(w->update, w->update, c, RGN_DIFF);
      DeleteObject(c);
    }
    w->internalPaint = false;
  } else if (w->update) {
    RECT r = Offset(*rect, w->client.left - w->rect.left, w->client.top - w->rect.top);
    HRGN c = CreateRectRgnIndirect(&r);
    CombineRgn(w->update, w->update, c, RGN_DIFF);
    DeleteObject(c);
  }
  if (!w->ncPaint) CheckPaintDone(w);
  else if (RegionEmpty(w->update)) {
    // Only the frame is left: paint it now so no WM_PAINT is owed.
    PaintOwedFrame(w);
    if (!FromHandle(hwnd)) return TRUE;
    CheckPaintDone(w);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  if (!region) return ValidateRect(hwnd, nullptr);
  for (const RECT& r : GdiRegionRects(region)) ValidateRect(hwnd, &r);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  RECT box{};
  if (w->update) {
    HRGN t = Copy(w->update);
    RECT client = ClientInWindow(w);
    HRGN c = CreateRectRgnIndirect(&client);
    CombineRgn(t, t, c, RGN_AND);
    GetRgnBox(t, &box);
    DeleteObject(t);
    DeleteObject(c);
    if (!Empty(box)) box = Offset(box, -(w->client.left - w->rect.left), -(w->client.top - w->rect.top));
    else box = {};
  }
  if (rect) *rect = box;
  return Empty(box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !region) return ERROR;
  SetRectRgn(region, 0, 0, 0, 0);
  if (!w->update) return NULLREGION;
  RECT client = ClientInWindow(w);
  HRGN c = CreateRectRgnIndirect(&client);
  CombineRgn(region, w->update, c, RGN_AND);
  DeleteObject(c);
  return OffsetRgn(region, -(w->client.left - w->rect.left), -(w->client.top - w->rect.top));
}

BOOL UpdateWindow(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  PaintNow(w, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  Wnd* w = hwnd ? FromHandle(hwnd) : Desktop();
  if (!w) return FALSE;
  if (w == Desktop()) {
    for (Wnd* t : std::vector<Wnd*>(Desktop()->children))
      RedrawWindow(t->hwnd, nullptr, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
    DamageScreen(Desktop()->rect);
    return TRUE;
  }
  bool children = (flags & RDW_ALLCHILDREN) != 0;
  bool frame = (flags & RDW_FRAME) != 0;
  std::vector<RECT> areas;  // window coordinates; empty list = whole
  POINT co{w->client.left - w->rect.left, w->client.top - w->rect.top};
  if (region) {
    for (const RECT& r : GdiRegionRects(region)) areas.push_back(Offset(r, co.x, co.y));
  } else if (rect) {
    areas.push_back(Offset(*rect, co.x, co.y));
  }
  if (flags & RDW_INVALIDATE) {
    bool erase = (flags & RDW_ERASE) != 0;
    if (areas.empty() && !region && !rect) InvalidateWindow(w, nullptr, erase, frame, children);
    for (const RECT& r : areas) InvalidateWindow(w, &r, erase, frame, children);
    if (flags & RDW_INTERNALPAINT) {
      w->internalPaint = true;
      AddPaint(w);
    }
  }
  if (flags & RDW_VALIDATE) {
    if (areas.empty()) {
      if (w->update) SetRectRgn(w->update, 0, 0, 0, 0);
      if (flags & RDW_NOFRAME) w->ncPaint = w->ncBarsOnly = false;
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
      CheckPaintDone(w);
    } else {
      for (const RECT& r : areas) {
        RECT c = Offset(r, -co.x, -co.y);
        ValidateRect(hwnd, &c);
      }
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(w, !(flags & RDW_NOCHILDREN));
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  if (w->ncPaint) {
    PaintOwedFrame(w);
    if (!IsWindow(hwnd)) return nullptr;
  }
  // What is to be painted, in client coordinates.
  POINT co{w->client.left - w->rect.left, w->client.top - w->rect.top};
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  if (w->update) {
    RECT client = ClientInWindow(w);
    HRGN c = CreateRectRgnIndirect(&client);
    CombineRgn(area, w->update, c, RGN_AND);
    DeleteObject(c);
    SetRectRgn(w->update, 0, 0, 0, 0);
  }
  bool erase = w->erase;
  w->erase = false;
  w->internalPaint = false;
  RemovePaint(w);

  HRGN inSurface = Copy(area);
  POINT so = SurfaceOrigin(w);
  OffsetRgn(inSurface, so.x, so.y);
  HDC dc = MakeDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, inSurface, RGN_AND);
  DeleteObject(inSurface);
  RECT box{};
  GetRgnBox(area, &box);
  DeleteObject(area);
  ps->hdc = dc;
  ps->rcPaint = Empty(box) ? RECT{} : Offset(box, -co.x, -co.y);
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  if (G().caretWnd == hwnd) {
    CaretHide();
    ++G().caretHidden;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  if (G().caretWnd == hwnd && G().caretHidden > 0 && --G().caretHidden == 0) CaretRestore();
  return TRUE;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd) return ScreenDC();
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (w == Desktop()) return ScreenDC();
  HRGN extra = nullptr;
  int mode = RGN_AND;
  // WM_NCPAINT passes 1 for "the whole frame", which is no region.
  if (reinterpret_cast<UINT_PTR>(clip) > 1 && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    // The region is in screen coordinates.
    extra = Copy(clip);
    Wnd* top = TopLevelOf(w);
    POINT o = ScreenOrigin(top);
    OffsetRgn(extra, -o.x, -o.y);
    mode = (flags & DCX_EXCLUDERGN) ? RGN_DIFF : RGN_AND;
  }
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
  HDC dc = MakeDC(w, (flags & DCX_WINDOW) != 0, clipChildren, extra, mode);
  if (extra) DeleteObject(extra);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  auto& d = Dcs();
  auto it = std::find_if(d.begin(), d.end(), [dc](const DcEntry& e) { return e.dc == dc; });
  if (it == d.end()) return 0;
  DeleteDC(dc);
  d.erase(it);
  if (!Retired().empty()) FreeRetiredUnused();
  return 1;
}

HWND WindowFromDC(HDC dc) {
  for (const DcEntry& e : Dcs())
    if (e.dc == dc) return e.hwnd;
  return nullptr;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return ERROR;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = scroll ? Intersect(*scroll, client) : client;
  RECT limit = clip ? Intersect(*clip, client) : client;
  RECT src = Intersect(area, limit);
  bool caretHere = G().caretWnd == hwnd && G().caretDrawn;
  if (caretHere) CaretHide();
  // Move the pixels that stay visible.
  if (!Empty(src) && (dx || dy) && ReallyVisible(w)) {
    Wnd* top = TopLevelOf(w);
    GdiPixels px;
    if (top->surface && GdiGetBitmapPixels(top->surface, &px)) {
      cairo_surface_flush(GdiBitmapSurface(top->surface));
      POINT so = SurfaceOrigin(w);
      POINT co{so.x + w->client.left - w->rect.left, so.y + w->client.top - w->rect.top};
      RECT dst = Intersect(Offset(src, dx, dy), limit);
      RECT surf{0, 0, px.width, px.height};
      RECT d = Intersect(Offset(dst, co.x, co.y), surf);
      RECT s = Offset(d, -dx, -dy);
      s = Intersect(s, surf);
      d = Offset(s, dx, dy);
      if (!Empty(d)) {
        int width = d.right - d.left;
        auto row = [&](int y) {
          return reinterpret_cast<std::uint8_t*>(px.data) + static_cast<std::ptrdiff_t>(y) * px.stride;
        };
        if (dy > 0) {
          for (int y = d.bottom - 1; y >= d.top; --y)
            std::memmove(row(y) + d.left * 4, row(y - dy) + s.left * 4, static_cast<std::size_t>(width) * 4);
        } else {
          for (int y = d.top; y < d.bottom; ++y)
            std::memmove(row(y) + d.left * 4, row(y - dy) + s.left * 4, static_cast<std::size_t>(width) * 4);
        }
        cairo_surface_mark_dirty(GdiBitmapSurface(top->surface));
        top->damage = Union(top->damage, d);
      }
    }
  }
  // What was uncovered.
  HRGN uncovered = CreateRectRgnIndirect(&src);
  RECT moved = Intersect(Offset(src, dx, dy), limit);
  HRGN m = CreateRectRgnIndirect(&moved);
  CombineRgn(uncovered, uncovered, m, RGN_DIFF);
  DeleteObject(m);
  // The pending update region moves with the contents.
  if (w->update && !RegionEmpty(w->update)) {
    POINT co{w->client.left - w->rect.left, w->client.top - w->rect.top};
    RECT srcW = Offset(src, co.x, co.y);
    HRGN inArea = CreateRectRgnIndirect(&srcW);
    CombineRgn(inArea, inArea, w->update, RGN_AND);
    HRGN s = CreateRectRgnIndirect(&srcW);
    CombineRgn(w->update, w->update, s, RGN_DIFF);
    DeleteObject(s);
    OffsetRgn(inArea, dx, dy);
    RECT limW = Offset(limit, co.x, co.y);
    HRGN l = CreateRectRgnIndirect(&limW);
    CombineRgn(inArea, inArea, l, RGN_AND);
    DeleteObject(l);
    CombineRgn(w->update, w->update, inArea, RGN_OR);
    DeleteObject(inArea);
  }
  if (flags & SW_SCROLLCHILDREN) {
    for (Wnd* c : std::vector<Wnd*>(w->children)) {
      if (scroll && Empty(Intersect(Offset(c->rect, -0, -0), *scroll))) continue;
      SetWindowPos(c->hwnd, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if (caretHere) CaretRestore();
  RECT box{};
  int kind = GetRgnBox(uncovered, &box);
  if (flags & SW_INVALIDATE)
    for (const RECT& r : GdiRegionRects(uncovered)) InvalidateRect(hwnd, &r, (flags & SW_ERASE) ? TRUE : FALSE);
  if (update) CombineRgn(update, uncovered, nullptr, RGN_COPY);
  if (updateRect) *updateRect = box;
  DeleteObject(uncovered);
  return kind;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) != ERROR;
}
