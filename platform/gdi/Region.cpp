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
  // A rectangle counts only if it spans the whole band, so y0 and y1 must be neighbouring cuts,
  // with no top or bottom edge between them. A rectangle ending partway through the band would be
  // left out entirely.
  Spans out;
  for (const RECT& r : rs)
    if (r.top <= y0 && r.bottom >= y1) out.emplace_back(r.left, r.right);
  std::sort(out.begin(), out.end());
  return out;
}

// Intervals are half-open: the left end is inside, the right end is not. That lets CombineSpans
// test just the left end of a piece and have the answer hold for the whole piece.
bool Inside(const Spans& s, int x) {
  for (auto& [a, b] : s)
    if (x >= a && x < b) return true;
  return false;
}

// Cuts the x axis at every end found in either list; between two neighbouring cuts, membership in
// a and b cannot change. With a = [0,10), b = [5,15) the cuts are 0, 5, 10, 15: RGN_DIFF keeps
// [0,5), RGN_XOR keeps [0,5) and [10,15). The inputs may overlap or be unsorted.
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
    // Joins a piece to the one it touches, so [0,5) and [5,9) under RGN_OR come out as [0,9).
    // Banded and AppendBand rely on spans that never touch.
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

// Appends a band, merging it into the previous band when their spans match.
void AppendBand(std::vector<RECT>& out, size_t& lastBandStart, int y0, int y1, const Spans& spans) {
  // An empty band leaves a gap and does not move lastBandStart. The next band then starts below
  // the old bottom and cannot be merged across the gap.
  if (spans.empty()) return;
  // lastBandStart indexes the first rectangle of the last band in out. Callers start it at 0 with
  // an empty list and pass the same variable through the whole run, giving bands from top to
  // bottom.
  size_t prevCount = out.size() - lastBandStart;
  // Equal spans are not enough: the previous band must also end exactly where this one begins, or
  // rows between them would be filled in.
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

namespace {

// Whether a list is already in the form the bands below give: bands from
// top to bottom, each of rectangles left to right that neither overlap nor
// touch, and no band the same as the one right above it.
bool Banded(const std::vector<RECT>& rs) {
  // bandStart is the band being read, prevStart and prevCount the finished one above it; a
  // prevCount of 0 means there is none yet.
  size_t bandStart = 0, prevStart = 0, prevCount = 0;
  for (size_t i = 0; i < rs.size(); ++i) {
    const RECT& r = rs[i];
    if (r.left >= r.right || r.top >= r.bottom) return false;
    if (i > bandStart && r.top == rs[bandStart].top && r.bottom == rs[bandStart].bottom) {
      // Using <= rejects a touching neighbour as well as an overlapping or out-of-order one.
      if (r.left <= rs[i - 1].right) return false;
      continue;
    }
    if (i > 0) {
      // rs[bandStart, i) is a band; it starts below the one before it.
      const size_t count = i - bandStart;
      // A band is checked against the one above only once the next band begins, when its rectangle
      // count is known.
      if (prevCount > 0) {
        if (rs[bandStart].top < rs[prevStart].bottom) return false;
        if (rs[bandStart].top == rs[prevStart].bottom && count == prevCount &&
            std::equal(rs.begin() + static_cast<std::ptrdiff_t>(bandStart), rs.begin() + static_cast<std::ptrdiff_t>(i),
                       rs.begin() + static_cast<std::ptrdiff_t>(prevStart),
                       [](const RECT& x, const RECT& y) { return x.left == y.left && x.right == y.right; }))
          return false;
      }
      prevStart = bandStart;
      prevCount = count;
    }
    bandStart = i;
  }
  // No further band follows to trigger the check for the last one, so it is repeated here.
  if (!rs.empty() && prevCount > 0) {
    const size_t count = rs.size() - bandStart;
    if (rs[bandStart].top < rs[prevStart].bottom) return false;
    if (rs[bandStart].top == rs[prevStart].bottom && count == prevCount &&
        std::equal(rs.begin() + static_cast<std::ptrdiff_t>(bandStart), rs.end(),
                   rs.begin() + static_cast<std::ptrdiff_t>(prevStart),
                   [](const RECT& x, const RECT& y) { return x.left == y.left && x.right == y.right; }))
      return false;
  }
  return true;
}

}  // namespace

// Tries shortcuts first, then falls back to a sweep over bands that takes any list, even
// overlapping or unsorted. A shortcut must return exactly the list the sweep would, because
// EqualRgn compares lists element by element. A mode outside the four handled in CombineSpans
// keeps a.
std::vector<RECT> RegionCombine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  // Rectangles with rectangles: the clips of most drawing and the visible
  // parts of windows. What the bands below give, without building them.
  if (mode == RGN_AND && a.size() <= 1 && b.size() <= 1) {
    RECT r;
    if (a.size() == 1 && b.size() == 1 && IntersectRect(&r, &a[0], &b[0])) return {r};
    return {};
  }
  // With nothing on the other side, one non-empty rectangle is already the banded answer. An empty
  // one falls through to the sweep, which drops it.
  if (mode != RGN_AND && a.size() == 1 && b.empty() && !IsRectEmpty(&a[0])) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.empty() && b.size() == 1 && !IsRectEmpty(&b[0])) return b;
  if (mode == RGN_DIFF && a.size() == 1 && b.size() == 1) {
    // A rectangle less a rectangle: the rows above, the pieces left and
    // right beside, the rows below.
    const RECT& A = a[0];
    RECT in;
    if (IsRectEmpty(&A)) return {};
    if (!IntersectRect(&in, &A, &b[0])) return a;
    std::vector<RECT> out;
    // For {0,0,10,10} less {3,3,6,6} this gives {0,0,10,3}, {0,3,3,6}, {6,3,10,6} and {0,6,10,10}.
    // The push order is the banded order, so it must stay above, left, right, below.
    if (A.top < in.top) out.push_back({A.left, A.top, A.right, in.top});
    if (A.left < in.left) out.push_back({A.left, in.top, in.left, in.bottom});
    if (in.right < A.right) out.push_back({in.right, in.top, A.right, in.bottom});
    if (in.bottom < A.bottom) out.push_back({A.left, in.bottom, A.right, A.bottom});
    return out;
  }
  // A rectangle cut to a region (a clip to a window's visible parts): the
  // region cut to the rectangle, below.
  if (mode == RGN_AND && a.size() == 1 && b.size() > 1 && Banded(b)) return RegionCombine(b, a, RGN_AND);
  // Banded(a) is required because the loop takes each run of equal top and bottom as a whole band,
  // and relies on the bands coming in order.
  if ((mode == RGN_DIFF || mode == RGN_AND) && b.size() == 1 && Banded(a)) {
    // A region a rectangle misses (less it) or covers (cut to it) stays as
    // it is; else each band is cut where the rectangle's rows begin and
    // end, and its spans inside those rows lose (or keep only) the
    // rectangle's columns.
    const RECT box = RegionBox(a), &B = b[0];
    RECT in;
    if (mode == RGN_DIFF && !IntersectRect(&in, &box, &B)) return a;
    if (mode == RGN_AND && IsRectEmpty(&B)) return {};
    if (mode == RGN_AND && B.left <= box.left && B.top <= box.top && B.right >= box.right && B.bottom >= box.bottom)
      return a;
    std::vector<RECT> out;
    // Shared by all the AppendBand calls below, so bands that become alike after the cut are
    // merged. Cutting {0,0,10,5} and {0,5,20,10} to {0,0,10,10} leaves [0,10) twice, stored as one
    // rectangle.
    size_t band = 0;
    Spans spans;
    for (size_t i = 0; i < a.size();) {
      size_t j = i;
      while (j < a.size() && a[j].top == a[i].top && a[j].bottom == a[i].bottom) ++j;
      // Emits the rows [y0, y1) of the current band, i up to j. An inverted or empty range means
      // the band has no such part. Outside the rectangle's rows RGN_AND collects no spans, and
      // AppendBand then adds nothing.
      auto rows = [&](int y0, int y1, bool acrossB) {
        if (y0 >= y1) return;
        spans.clear();
        for (size_t k = i; k < j; ++k) {
          const int l = a[k].left, r = a[k].right;
          if (!acrossB) {
            if (mode == RGN_DIFF) spans.emplace_back(l, r);
          } else if (mode == RGN_DIFF) {
            // One span can leave two pieces: [0,10) less columns [3,6) gives [0,3) and [6,10). If
            // the rectangle lies wholly to one side, one test fails and the other keeps the full
            // span.
            if (l < std::min<int>(r, B.left)) spans.emplace_back(l, std::min<int>(r, B.left));
            if (std::max<int>(l, B.right) < r) spans.emplace_back(std::max<int>(l, B.right), r);
          } else if (std::max<int>(l, B.left) < std::min<int>(r, B.right)) {
            spans.emplace_back(std::max<int>(l, B.left), std::min<int>(r, B.right));
          }
        }
        AppendBand(out, band, y0, y1, spans);
      };
      const int top = a[i].top, bottom = a[i].bottom;
      // Splits the band into the parts above, beside and below the rectangle. Rows [0,10) against
      // [3,6) give 0-3, 3-6 and 6-10. They must go in this order, since AppendBand only looks at
      // the last band. B is not empty here, so the parts do not overlap.
      rows(top, std::min<int>(bottom, B.top), false);
      rows(std::max<int>(top, B.top), std::min<int>(bottom, B.bottom), true);
      rows(std::max<int>(top, B.bottom), bottom, false);
      i = j;
    }
    return out;
  }
  // The general sweep: every top and bottom of both lists becomes a cut, so no rectangle starts or
  // ends inside a band and BandSpans sees each one as covering it fully or not at all.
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
  // Rectangles already banded stay as they are; overlapping ones are
  // unioned band by band.
  if (Banded(valid)) return valid;
  // A union with nothing still runs the sweep, because at least two rectangles are left here: an
  // empty or single-rectangle list already counts as banded.
  return RegionCombine(valid, {}, RGN_OR);
}

// Row i becomes a band one pixel high at top + i, and AppendBand folds equal neighbouring rows
// together, so a plain rectangle of 100 rows ends as one RECT. The spans of a row may come
// unsorted, overlapping or empty.
std::vector<RECT> RegionFromSpans(int top, const std::vector<Spans>& rows) {
  std::vector<RECT> out;
  size_t band = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Spans s = rows[i];
    std::sort(s.begin(), s.end());
    Spans merged;
    for (auto& sp : s) {
      if (sp.second <= sp.first) continue;
      // After sorting, a span that overlaps or touches the last one extends it: [0,4) and [4,7)
      // become [0,7). The max keeps a longer earlier span from being shortened by one nested in
      // it.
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
  // Starts from the first rectangle rather than from zeros, which would stretch the box to the
  // origin.
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Stores the list as given, without normalizing. Callers pass banded lists, which Complexity and
// EqualRgn depend on.
HRGN NewRegion(std::vector<RECT> rects) {
  auto* r = new Region;
  r->rects = std::move(rects);
  Register(r);
  return r;
}

namespace {
// The count tells the kind of region only for banded lists; one rectangle stored as two halves
// would be reported as COMPLEXREGION.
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
      // x0 is the first pixel whose centre is inside, x1 one past the last. For a 4x4 box at the
      // origin, row 0 has dy = -0.75 and half about 1.32, giving [1,3); row 1 gives [0,4).
      int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
      int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
      x0 = std::max(x0, l);
      x1 = std::min(x1, r);
      if (x1 > x0) s.emplace_back(x0, x1);
    }
    // A row without pixels is still pushed, so the index stays equal to y - t for RegionFromSpans
    // and the round-rectangle corners.
    rows.push_back(s);
  }
  return rows;
}
}  // namespace

}  // namespace gdi

using namespace gdi;

// Corners may come in either order. A zero width or height gives a valid handle to an empty
// region, not a null one.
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
  // Must come before EllipseRows, which returns no rows for an inverted box.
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
  // The corner ellipse cannot be larger than the box, and its sign is ignored. Below 2 pixels
  // either way there is nothing to round, so a plain rectangle is made.
  we = std::min(std::abs(we), right - left);
  he = std::min(std::abs(he), bottom - top);
  if (we < 2 || he < 2) return CreateRectRgn(left, top, right, bottom);
  // The corners are quarters of an ellipse of we x he.
  auto corner = EllipseRows(0, 0, we, he);
  std::vector<Spans> rows;
  int h = bottom - top;
  for (int y = 0; y < h; ++y) {
    // Maps a row of the box to a row of the corner ellipse, or -1 for the straight middle. With h
    // = 20 and he = 6, rows 0-2 use ellipse rows 0-2, rows 17-19 use rows 3-5, and rows 3-16 run
    // full width.
    int ey = -1;
    if (y < he / 2) ey = y;
    else if (y >= h - (he - he / 2)) ey = he - (h - y);
    if (ey < 0 || ey >= static_cast<int>(corner.size()) || corner[ey].empty()) {
      rows.push_back(ey < 0 ? Spans{{left, right}} : Spans{});
      continue;
    }
    // The ellipse was built at x = 0, so its first pixel is the inset itself. The same inset is
    // taken from the right side.
    int inset = corner[ey][0].first;
    rows.push_back({{left + inset, right - inset}});
  }
  return NewRegion(RegionFromSpans(top, rows));
}

// pts holds the polygons back to back, counts[i] points for each. Any fillMode other than WINDING
// fills by the even-odd rule.
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode) {
  if (!pts || !counts || polygons <= 0) return nullptr;
  // Starts inside out so the first point sets all four sides. Right and bottom take the point plus
  // one because they are exclusive.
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
        // A cursor local to the callback, so each run of it starts again at the first polygon.
        const POINT* p = pts;
        for (int i = 0; i < polygons; ++i) {
          for (int k = 0; k < counts[i]; ++k) {
            if (k == 0) cairo_move_to(cr, p[k].x, p[k].y);
            else cairo_line_to(cr, p[k].x, p[k].y);
          }
          // Joins the last point to the first, so callers need not repeat it.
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

// dest must already be a region, and it may also be one of the sources: RegionCombine builds a new
// list before the assignment replaces the old one. On ERROR dest is left as it was.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = AsRegion(dest);
  Region* a = AsRegion(src1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->rects = a->rects;
    return Complexity(d->rects);
  }
  // Looked up only after RGN_COPY has returned, so src2 may be null for a copy.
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
  // Replaces the contents under the same handle; an empty rectangle leaves the region empty and
  // still returns TRUE.
  r->rects.clear();
  if (right > left && bottom > top) r->rects.push_back({left, top, right, bottom});
  return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = AsRegion(a);
  Region* rb = AsRegion(b);
  if (!ra || !rb) return FALSE;
  // Comparing lists amounts to comparing areas only because an area has a single banded form.
  return ra->rects == rb->rects;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = AsRegion(rgn);
  if (!r) return ERROR;
  // Moving every rectangle by the same amount keeps their order and gaps, so no new banding is
  // needed.
  for (RECT& rc : r->rects) OffsetRect(&rc, dx, dy);
  return Complexity(r->rects);
}

// An empty region writes a zero rectangle and returns NULLREGION; ERROR means a bad handle or a
// null rect, and nothing is written.
int GetRgnBox(HRGN rgn, LPRECT rect) {
  Region* r = AsRegion(rgn);
  if (!r || !rect) return ERROR;
  *rect = RegionBox(r->rects);
  return Complexity(r->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = AsRegion(rgn);
  if (!r) return FALSE;
  // Right and bottom are exclusive: {0,0,10,10} holds (9,9) but not (10,9).
  for (const RECT& rc : r->rects)
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN rgn, LPCRECT rect) {
  Region* r = AsRegion(rgn);
  if (!r || !rect) return FALSE;
  // Works on a copy so the caller's rectangle is not reordered. Merely touching an edge does not
  // count, since IntersectRect needs a non-empty overlap.
  RECT a = *rect;
  if (a.left > a.right) std::swap(a.left, a.right);
  if (a.top > a.bottom) std::swap(a.top, a.bottom);
  for (const RECT& rc : r->rects) {
    RECT x;
    if (IntersectRect(&x, &rc, &a)) return TRUE;
  }
  return FALSE;
}

// Returns a copy the caller may keep or change. An invalid handle and an empty region both give an
// empty list.
std::vector<RECT> GdiRegionRects(HRGN rgn) {
  Region* r = AsRegion(rgn);
  return r ? r->rects : std::vector<RECT>{};
}

// CombineRgn for plain lists. An unknown mode gives an empty list instead of ERROR, and RGN_COPY
// returns a unchanged, without banding it.
std::vector<RECT> GdiCombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode < RGN_AND || mode > RGN_DIFF) return {};
  return RegionCombine(a, b, mode);
}

// Accepts overlapping, unsorted or empty rectangles. A null pointer or a count of zero or less
// makes an empty region.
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

// Each side moves, so dx = 2 turns [10,20) into [8,22). Negative values shrink, and shrinking too
// far crosses the edges: [0,4) with dx = -3 becomes left 3, right 1, which counts as empty.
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
  // Computed before dst is written, so dst may be a or b. Rectangles that only touch, such as
  // [0,5) and [5,9), give equal edges and therefore FALSE with a zeroed dst.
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
  // An empty rectangle is ignored, so its coordinates do not stretch the result. For two real ones
  // the result is the bounding box, including area that neither covers.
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
    // The overlap must span the full height or width and reach one side. {0,0,10,10} less
    // {6,-5,20,20} overlaps in {6,0,10,10}, so r becomes {0,0,6,10}. A strip through the middle
    // matches no side and leaves r whole.
    if (x.top == a->top && x.bottom == a->bottom) {
      if (x.left == a->left) r.left = x.right;
      else if (x.right == a->right) r.right = x.left;
    } else if (x.left == a->left && x.right == a->right) {
      if (x.top == a->top) r.top = x.bottom;
      else if (x.bottom == a->bottom) r.bottom = x.top;
    }
  }
  *dst = r;
  // Reached as empty when b covers all of a: left is moved to a's right edge, and the result is
  // zeroed.
  if (IsRectEmpty(&r)) {
    *dst = {};
    return FALSE;
  }
  return TRUE;
}

BOOL PtInRect(LPCRECT rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

// Two null pointers are not equal, and empty rectangles with different coordinates differ.
BOOL EqualRect(LPCRECT a, LPCRECT b) { return a && b && *a == *b; }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Widened first, since the product of two ints can exceed an int but fits in 64 bits.
  long long p = static_cast<long long>(number) * numerator;
  // Rounded half away from zero.
  long long q = p / denominator, rem = p % denominator;
  // Division truncates toward zero, so 7/2 gives 3 with remainder 1 and moves to 4, and -7/2 gives
  // -4. The sign comes from p and denominator, not q, because q can be 0, as for -1/2, which
  // becomes -1.
  if (2 * std::llabs(rem) >= std::llabs(static_cast<long long>(denominator))) q += ((p < 0) != (denominator < 0)) ? -1 : 1;
  // Out of range also returns -1, as for INT_MIN times -1 over 1, so a caller cannot tell this
  // from a true result of -1.
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}
