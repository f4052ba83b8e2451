// Regions as banded rectangle lists, and the rectangle helpers.
#include <algorithm>
#include <cmath>
#include <climits>

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

using Spans = std::vector<std::pair<int, int>>;

// The x-intervals of a banded list covering the band [y0, y1).
Spans BandSpans(const std::vector<RECT>& rs, int y0, int y1) {
  Spans out;
  for (const RECT& r : rs)
    if (r.top <= y0 && r.bottom >= y1) out.emplace_back(r.left, r.right);
  std::sort(out.begin(), out.end());
  return out;
}

bool Inside(const Spans& s, int x) {
  for (auto& [a, b] : s)
    if (x >= a && x < b) return true;
  return false;
}

Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  for (auto& [l, r] : a) xs.insert(xs.end(), {l, r});
  for (auto& [l, r] : b) xs.insert(xs.end(), {l, r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    bool ia = Inside(a, xs[i]), ib = Inside(b, xs[i]);
    bool in = false;
    switch (mode) {
      case RGN_AND: in = ia && ib; break;
      case RGN_OR: in = ia || ib; break;
      case RGN_XOR: in = ia != ib; break;
      case RGN_DIFF: in = ia && !ib; break;
      default: in = ia; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

// Appends a band, merging it into the previous band when their spans match.
void AppendBand(std::vector<RECT>& out, size_t& lastBandStart, int y0, int y1, const Spans& spans) {
  if (spans.empty()) return;
  size_t prevCount = out.size() - lastBandStart;
  if (prevCount == spans.size() && prevCount > 0 && out[lastBandStart].bottom == y0) {
    bool same = true;
    for (size_t i = 0; i < spans.size(); ++i)
      if (out[lastBandStart + i].left != spans[i].first || out[lastBandStart + i].right != spans[i].second) {
        same = false;
        break;
      }
    if (same) {
      for (size_t i = lastBandStart; i < out.size(); ++i) out[i].bottom = y1;
      return;
    }
  }
  lastBandStart = out.size();
  for (auto& [l, r] : spans) out.push_back({l, y0, r, y1});
}

}  // namespace

std::vector<RECT> RegionCombine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  // Rectangles with rectangles: the clips of most drawing and the visible
  // parts of windows. What the bands below give, without building them.
  if (mode == RGN_AND && a.size() <= 1 && b.size() <= 1) {
    RECT r;
    if (a.size() == 1 && b.size() == 1 && IntersectRect(&r, &a[0], &b[0])) return {r};
    return {};
  }
  if (mode != RGN_AND && a.size() == 1 && b.empty() && !IsRectEmpty(&a[0])) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.empty() && b.size() == 1 && !IsRectEmpty(&b[0])) return b;
  std::vector<int> ys;
  for (const RECT& r : a) ys.insert(ys.end(), {r.top, r.bottom});
  for (const RECT& r : b) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  size_t band = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Spans s = CombineSpans(BandSpans(a, ys[i], ys[i + 1]), BandSpans(b, ys[i], ys[i + 1]), mode);
    AppendBand(out, band, ys[i], ys[i + 1], s);
  }
  return out;
}

std::vector<RECT> RegionNormalize(const std::vector<RECT>& rects) {
  std::vector<RECT> valid;
  for (const RECT& r : rects)
    if (r.right > r.left && r.bottom > r.top) valid.push_back(r);
  // Overlapping input rectangles are unioned band by band.
  return RegionCombine(valid, {}, RGN_OR);
}

std::vector<RECT> RegionFromSpans(int top, const std::vector<Spans>& rows) {
  std::vector<RECT> out;
  size_t band = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Spans s = rows[i];
    std::sort(s.begin(), s.end());
    Spans merged;
    for (auto& sp : s) {
      if (sp.second <= sp.first) continue;
      if (!merged.empty() && sp.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, sp.second);
      else
        merged.push_back(sp);
    }
    AppendBand(out, band, top + static_cast<int>(i), top + static_cast<int>(i) + 1, merged);
  }
  return out;
}

RECT RegionBox(const std::vector<RECT>& rects) {
  if (rects.empty()) return {};
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

HRGN NewRegion(std::vector<RECT> rects) {
  auto* r = new Region;
  r->rects = std::move(rects);
  Register(r);
  return r;
}

namespace {
int Complexity(const std::vector<RECT>& rs) {
  return rs.empty() ? NULLREGION : rs.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Pixels of an ellipse inscribed in the box, row by row, as the platform
// fills an elliptic region: centres of pixels inside the ellipse.
std::vector<Spans> EllipseRows(int l, int t, int r, int b) {
  std::vector<Spans> rows;
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  if (rx <= 0 || ry <= 0) return rows;
  for (int y = t; y < b; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    Spans s;
    if (dy * dy <= 1) {
      double half = rx * std::sqrt(1 - dy * dy);
      int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
      int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
      x0 = std::max(x0, l);
      x1 = std::min(x1, r);
      if (x1 > x0) s.emplace_back(x0, x1);
    }
    rows.push_back(s);
  }
  return rows;
}
}  // namespace

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<RECT> rs;
  if (right > left && bottom > top) rs.push_back({left, top, right, bottom});
  return NewRegion(rs);
}

HRGN CreateRectRgnIndirect(LPCRECT rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return NewRegion(RegionFromSpans(top, EllipseRows(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(LPCRECT rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int we, int he) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  we = std::min(std::abs(we), right - left);
  he = std::min(std::abs(he), bottom - top);
  if (we < 2 || he < 2) return CreateRectRgn(left, top, right, bottom);
  // The corners are quarters of an ellipse of we x he.
  auto corner = EllipseRows(0, 0, we, he);
  std::vector<Spans> rows;
  int h = bottom - top;
  for (int y = 0; y < h; ++y) {
    int ey = -1;
    if (y < he / 2) ey = y;
    else if (y >= h - (he - he / 2)) ey = he - (h - y);
    if (ey < 0 || ey >= static_cast<int>(corner.size()) || corner[ey].empty()) {
      rows.push_back(ey < 0 ? Spans{{left, right}} : Spans{});
      continue;
    }
    int inset = corner[ey][0].first;
    rows.push_back({{left + inset, right - inset}});
  }
  return NewRegion(RegionFromSpans(top, rows));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode) {
  if (!pts || !counts || polygons <= 0) return nullptr;
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int total = 0;
  for (int i = 0; i < polygons; ++i) total += counts[i];
  if (total <= 0) return NewRegion({});
  for (int i = 0; i < total; ++i) {
    box.left = std::min<LONG>(box.left, pts[i].x);
    box.top = std::min<LONG>(box.top, pts[i].y);
    box.right = std::max<LONG>(box.right, pts[i].x + 1);
    box.bottom = std::max<LONG>(box.bottom, pts[i].y + 1);
  }
  auto spans = RasterizePath(
      [&](cairo_t* cr) {
        const POINT* p = pts;
        for (int i = 0; i < polygons; ++i) {
          for (int k = 0; k < counts[i]; ++k) {
            if (k == 0) cairo_move_to(cr, p[k].x, p[k].y);
            else cairo_line_to(cr, p[k].x, p[k].y);
          }
          cairo_close_path(cr);
          p += counts[i];
        }
      },
      box, false, 0, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  return NewRegion(RegionNormalize(spans));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  INT c = count;
  return CreatePolyPolygonRgn(pts, &c, 1, fillMode);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = AsRegion(dest);
  Region* a = AsRegion(src1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->rects = a->rects;
    return Complexity(d->rects);
  }
  Region* b = AsRegion(src2);
  if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  d->rects = RegionCombine(a->rects, b->rects, mode);
  return Complexity(d->rects);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* r = AsRegion(rgn);
  if (!r) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  r->rects.clear();
  if (right > left && bottom > top) r->rects.push_back({left, top, right, bottom});
  return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = AsRegion(a);
  Region* rb = AsRegion(b);
  if (!ra || !rb) return FALSE;
  return ra->rects == rb->rects;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = AsRegion(rgn);
  if (!r) return ERROR;
  for (RECT& rc : r->rects) OffsetRect(&rc, dx, dy);
  return Complexity(r->rects);
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  Region* r = AsRegion(rgn);
  if (!r || !rect) return ERROR;
  *rect = RegionBox(r->rects);
  return Complexity(r->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = AsRegion(rgn);
  if (!r) return FALSE;
  for (const RECT& rc : r->rects)
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN rgn, LPCRECT rect) {
  Region* r = AsRegion(rgn);
  if (!r || !rect) return FALSE;
  RECT a = *rect;
  if (a.left > a.right) std::swap(a.left, a.right);
  if (a.top > a.bottom) std::swap(a.top, a.bottom);
  for (const RECT& rc : r->rects) {
    RECT x;
    if (IntersectRect(&x, &rc, &a)) return TRUE;
  }
  return FALSE;
}

std::vector<RECT> GdiRegionRects(HRGN rgn) {
  Region* r = AsRegion(rgn);
  return r ? r->rects : std::vector<RECT>{};
}

HRGN GdiCreateRegionFromRects(const RECT* rects, int count) {
  std::vector<RECT> rs;
  if (rects && count > 0) rs.assign(rects, rects + count);
  return NewRegion(RegionNormalize(rs));
}

// --- rectangles -------------------------------------------------------------

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = {left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, LPCRECT src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL OffsetRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL InflateRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

namespace {
// The check every drawing call makes a few times: kept inline here.
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL IsRectEmpty(LPCRECT rc) { return !rc || Empty(*rc); }

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(*a) || Empty(*b) || Empty(r)) {
    *dst = {};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  bool ea = Empty(*a), eb = Empty(*b);
  if (ea && eb) {
    *dst = {};
    return FALSE;
  }
  if (ea) *dst = *b;
  else if (eb) *dst = *a;
  else
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  return TRUE;
}

// The result is `a` less `b` when `b` removes a whole side of `a`; otherwise
// `a` itself, as the platform computes it.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    *dst = {};
    return FALSE;
  }
  RECT r = *a, x;
  if (IntersectRect(&x, a, b)) {
    if (x.top == a->top && x.bottom == a->bottom) {
      if (x.left == a->left) r.left = x.right;
      else if (x.right == a->right) r.right = x.left;
    } else if (x.left == a->left && x.right == a->right) {
      if (x.top == a->top) r.top = x.bottom;
      else if (x.bottom == a->bottom) r.bottom = x.top;
    }
  }
  *dst = r;
  if (IsRectEmpty(&r)) {
    *dst = {};
    return FALSE;
  }
  return TRUE;
}

BOOL PtInRect(LPCRECT rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) { return a && b && *a == *b; }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long p = static_cast<long long>(number) * numerator;
  // Rounded half away from zero.
  long long q = p / denominator, rem = p % denominator;
  if (2 * std::llabs(rem) >= std::llabs(static_cast<long long>(denominator))) q += ((p < 0) != (denominator < 0)) ? -1 : 1;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}
