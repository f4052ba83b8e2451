// Lines and shapes with the current pen and brush, pixel-exact on integer
// grids: one-pixel pens run Bresenham lines that leave out their last pixel,
// fills cover the pixels whose centres lie inside.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A pen reduced to device terms. The defaults describe a pen that draws nothing, so PenOf can
// return an untouched object when there is no pen.
struct PenInfo {
  bool none = true;
  bool cosmetic = true;  // one pixel wide
  double width = 1;
  std::uint32_t color = 0;
  // Even positions are dashes, odd ones gaps. PenOf keeps the count even, so wrapping from the
  // last entry to the first goes from a gap to a dash.
  std::vector<int> dashes;  // on/off lengths; empty = solid
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  bool insideFrame = false;
};

// Reads the DC's selected pen afresh on each call, so the result holds for one drawing call and
// must be fetched again after the pen or the mapping changes.
PenInfo PenOf(HDC dc) {
  PenInfo pi;
  Pen* p = AsPen(dc->st.pen);
  if (!p || p->style == PS_NULL) return pi;
  pi.none = false;
  // A dcPen takes its colour from the DC at drawing time, not from the pen object.
  pi.color = ToPixel(ResolveColor(p->dcPen ? dc->st.dcPenColor : p->color));
  double w = p->width;
  // A plain pen of width 0 or 1 stays one pixel at any scale; others follow the horizontal scale.
  // Width 3 at a scale of 1.5 gives 4.5, rounded to 5, and the result does not drop below 1.
  if (w > 1 || p->geometric) w = std::max(1.0, std::round(w * ScaleX(dc)));
  pi.width = std::max(w, 1.0);
  // Decided by the scaled width, so a geometric pen that shrinks to one pixel also takes the
  // Bresenham route.
  pi.cosmetic = pi.width <= 1;
  pi.insideFrame = p->style == PS_INSIDEFRAME;
  switch (p->style) {
    case PS_DASH: pi.dashes = {18, 6}; break;
    case PS_DOT: pi.dashes = {3, 3}; break;
    case PS_DASHDOT: pi.dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: pi.dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: pi.dashes = {1, 1}; break;
    case PS_USERSTYLE:
      // Lengths are raised to at least 1. CosmeticLine counts a dash down until it hits exactly
      // zero, and an entry of 0 would step past that test.
      for (DWORD d : p->userStyle) pi.dashes.push_back(static_cast<int>(std::max<DWORD>(d, 1)));
      // An odd list repeats its last entry: {4, 2, 3} becomes {4, 2, 3, 3}.
      if (pi.dashes.size() % 2) pi.dashes.push_back(pi.dashes.back());
      break;
    default: break;
  }
  // Pens that are not geometric keep the round cap and join set as defaults.
  if (p->geometric) {
    pi.cap = p->endCap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
             : p->endCap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                             : CAIRO_LINE_CAP_ROUND;
    pi.join = p->join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
              : p->join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                         : CAIRO_LINE_JOIN_ROUND;
  }
  return pi;
}

// The part of a figure's box that can show: figures far larger than the
// bitmap are rendered only where the clip lets them through.
RECT Visible(HDC dc, RECT box) {
  RECT clip = RegionBox(EffectiveClip(dc)), out;
  // The two-pixel margin keeps the cut edge of the rendered area outside the visible pixels.
  InflateRect(&clip, 2, 2);
  // A figure wholly outside the clip gives an empty rectangle, which the callers hand to
  // RasterizePath as its bounds.
  if (!IntersectRect(&out, &box, &clip)) return {};
  return out;
}

// State of the pen's dash pattern along a figure.
struct DashState {
  long long pos = 0;
};

// Rectangles are half-open: the left and top edges belong to them, the right and bottom edges do
// not.
bool InClip(const std::vector<RECT>& clip, int x, int y) {
  for (const RECT& c : clip)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
  return false;
}

// The bounds test has to come before the pixel is addressed, since the coordinates may lie outside
// the bitmap. The stride counts pixels, not bytes.
void Plot(const Target& t, const std::vector<RECT>& clip, int x, int y, std::uint32_t c, int rop2) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height || !InClip(clip, x, y)) return;
  std::uint32_t& d = t.px[y * t.stride + x];
  d = ApplyRop2(rop2, c, d);
}

// A one-pixel line from (x0,y0) up to but not including (x1,y1).
void CosmeticLine(HDC dc, const Target& t, const std::vector<RECT>& clip, POINT a, POINT b, const PenInfo& pen,
                  DashState& dash, RECT& touched) {
  int rop2 = dc->st.rop2;
  // The box includes the end pixel although it is not drawn, so the touched area may be one pixel
  // larger than the ink.
  RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
  RECT visible = RegionBox(clip), hit;
  // The larger of the two extents is the number of pixels the line would have drawn, so a later
  // visible segment starts at the same place in the pattern as if this one had been painted. A
  // segment from (0,0) to (30,10) counts 30.
  if (!IntersectRect(&hit, &box, &visible)) {
    // Nothing shows; the dash pattern still moves on.
    dash.pos += std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
    return;
  }
  RECT u;
  // UnionRect ignores an empty rectangle, so the first line simply replaces the zeroed start
  // value.
  UnionRect(&u, &touched, &box);
  touched = u;
  if (pen.dashes.empty()) {
    Paint p;
    p.color = pen.color;
    if (a.y == b.y) {
      // The start pixel is in and the end pixel out, whichever way the line runs. From 2 to 5 the
      // span is [2, 5); from 5 to 2 it is [3, 6), which is pixels 5, 4 and 3.
      int x0 = a.x < b.x ? a.x : b.x + 1, x1 = a.x < b.x ? b.x : a.x + 1;
      FillSpan(t, clip, a.y, x0, x1, p, rop2);
      return;
    }
    if (a.x == b.x) {
      int y0 = a.y < b.y ? a.y : b.y + 1, y1 = a.y < b.y ? b.y : a.y + 1;
      for (int y = y0; y < y1; ++y) FillSpan(t, clip, y, a.x, a.x + 1, p, rop2);
      return;
    }
  }
  int total = 0;
  for (int d : pen.dashes) total += d;
  std::uint32_t bk = ToPixel(ResolveColor(dc->st.bkColor));
  // With an opaque background the gaps are painted in the background colour, through the same
  // raster operation as the dashes.
  bool opaqueGaps = dc->st.bkMode == OPAQUE;
  if (total > 0 && (a.x == b.x || a.y == b.y)) {
    // Level and upright lines walk the pattern a dash at a time.
    const int stepX = (b.x > a.x) - (b.x < a.x), stepY = (b.y > a.y) - (b.y < a.y);
    // One of the two terms is zero here, so the sum is the number of pixels to draw.
    const int length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
    // Finds the entry the line starts in and what remains of it. With {18, 6} and 20 pixels
    // walked, p is 20, the loop takes off 18 and moves to entry 1, and left becomes 4: four gap
    // pixels before the next dash.
    int p = static_cast<int>(dash.pos % total);
    size_t i = 0;
    while (p >= pen.dashes[i]) p -= pen.dashes[i++];
    int left = pen.dashes[i] - p;
    // A line inside one rectangle of the clip and of the bitmap (the dotted
    // lines of trees and grids) needs no test per pixel.
    const bool inside = std::any_of(clip.begin(), clip.end(), [&](const RECT& c) {
      return box.left >= std::max<LONG>(c.left, 0) && box.top >= std::max<LONG>(c.top, 0) &&
             box.right <= std::min<LONG>(c.right, t.width) && box.bottom <= std::min<LONG>(c.bottom, t.height);
    });
    if (inside && pen.dashes.size() == 2 && pen.dashes[0] == 1 && pen.dashes[1] == 1 && !opaqueGaps) {
      // Alternate pixels with clear gaps: a dot on every second pixel.
      const long step = static_cast<long>(stepY) * t.stride + stepX;
      // Start and step are pixel indices, so one loop serves both directions: a level line moves
      // by 1 or -1, an upright one by a whole stride up or down.
      const long start = static_cast<long>(a.y) * t.stride + a.x;
      if (rop2 == R2_COPYPEN) {
        // If the pattern stands on a gap, the first dot is one pixel in. A plain copy needs no old
        // pixel value, so the raster operation is skipped.
        for (int k = i % 2 == 0 ? 0 : 1; k < length; k += 2) t.px[start + k * step] = pen.color;
      } else {
        for (int k = i % 2 == 0 ? 0 : 1; k < length; k += 2) {
          const long at = start + k * step;
          t.px[at] = ApplyRop2(rop2, pen.color, t.px[at]);
        }
      }
      // Advances by the full length, gaps included, not by the number of dots set.
      dash.pos += length;
      return;
    }
    for (int k = 0, x = a.x, y = a.y; k < length; ++k, x += stepX, y += stepY) {
      if (inside) {
        if (i % 2 == 0 || opaqueGaps) {
          std::uint32_t& d = t.px[y * t.stride + x];
          d = ApplyRop2(rop2, i % 2 == 0 ? pen.color : bk, d);
        }
      } else if (i % 2 == 0) {
        Plot(t, clip, x, y, pen.color, rop2);
      } else if (opaqueGaps) {
        Plot(t, clip, x, y, bk, rop2);
      }
      // When the current entry is used up the next begins, wrapping at the end of the list.
      if (--left == 0) {
        i = (i + 1) % pen.dashes.size();
        left = pen.dashes[i];
      }
    }
    dash.pos += length;
    return;
  }
  // dy is held negative, so err is the sum of both distances and one variable steers both axes.
  // From (0,0) to (3,1): dx is 3, dy is -1, err starts at 2, and the pixels set are (0,0), (1,0)
  // and (2,1). The loop then stands on (3,1) and ends before plotting it.
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y;
  while (!(x == b.x && y == b.y)) {
    if (total == 0) {
      Plot(t, clip, x, y, pen.color, rop2);
    } else {
      // Slanted lines look the pattern up anew for each pixel from the running position: with {3,
      // 3} and position 4, p is 4, past the first 3 but under 6, so the pixel falls in the gap.
      int p = static_cast<int>(dash.pos % total), acc = 0;
      bool on = true;
      for (size_t i = 0; i < pen.dashes.size(); ++i) {
        acc += pen.dashes[i];
        if (p < acc) {
          on = (i % 2) == 0;
          break;
        }
      }
      if (on) Plot(t, clip, x, y, pen.color, rop2);
      else if (opaqueGaps) Plot(t, clip, x, y, bk, rop2);
      ++dash.pos;
    }
    // Both tests use the value saved before either step. Testing the updated err instead would
    // spoil the steps that move in x and y at once.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The right and bottom edges are one past the largest point, so a single point gives a box of one
// pixel. Without points the box stays inverted, which is why StrokeFigures checks for an empty
// list first.
RECT BoxOf(const std::vector<POINT>& pts) {
  RECT b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const POINT& p : pts) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x + 1);
    b.bottom = std::max(b.bottom, p.y + 1);
  }
  return b;
}

// Grows the area that Drawing hands to EndDraw when the call finishes.
void Touch(RECT& touched, RECT box) {
  RECT u;
  UnionRect(&u, &touched, &box);
  touched = u;
}

// Strokes a path (device pixels) with the pen: covered pixels on a bitmap,
// a stroke on a printing page.
void StrokePath(HDC dc, const Target& t, const std::function<void(cairo_t*)>& path, RECT box, const PenInfo& pen,
                cairo_line_cap_t cap, cairo_line_join_t join, RECT& touched) {
  Paint p;
  p.color = pen.color;
  if (t.vector) {
    VectorShape(t, EffectiveClip(dc), p, dc->st.rop2, [&](cairo_t* cr) {
      path(cr);
      cairo_set_line_width(cr, pen.width);
      cairo_set_line_cap(cr, cap);
      cairo_set_line_join(cr, join);
      cairo_stroke(cr);
    });
    Touch(touched, box);
    return;
  }
  auto spans = RasterizePath(path, Visible(dc, box), true, pen.width, CAIRO_FILL_RULE_WINDING, cap, join);
  FillSpans(t, EffectiveClip(dc), spans, p, dc->st.rop2);
  // On a bitmap just the rasterized spans count as touched, and a stroke that yields none reports
  // nothing.
  if (!spans.empty()) Touch(touched, RegionBox(spans));
}

// Strokes figures (device points) with the current pen.
void StrokeFigures(HDC dc, const Target& t, const std::vector<std::vector<POINT>>& figures, bool closed, RECT& touched) {
  PenInfo pen = PenOf(dc);
  if (pen.none) return;
  const auto& clip = EffectiveClip(dc);
  if (t.vector) {
    // A page takes the figures as paths; one-pixel pens are one device
    // pixel wide, their styles counted in device pixels.
    double unit = pen.cosmetic ? 1 : pen.width;
    std::vector<double> dashes;
    for (int v : pen.dashes) dashes.push_back(v * unit);
    auto stroke = [&](bool dashed) {
      // dashed is captured by value because it is a parameter of the outer lambda and is gone once
      // that returns.
      return [&, dashed](cairo_t* cr) {
        for (const auto& f : figures) {
          for (size_t i = 0; i < f.size(); ++i) {
            // Integer points name pixels; adding a half puts the path through their centres.
            if (i == 0) cairo_move_to(cr, f[i].x + 0.5, f[i].y + 0.5);
            else cairo_line_to(cr, f[i].x + 0.5, f[i].y + 0.5);
          }
          if (closed) cairo_close_path(cr);
        }
        cairo_set_line_width(cr, pen.cosmetic ? 1.0 : pen.width);
        cairo_set_line_cap(cr, pen.cosmetic ? CAIRO_LINE_CAP_BUTT : pen.cap);
        cairo_set_line_join(cr, pen.cosmetic ? CAIRO_LINE_JOIN_MITER : pen.join);
        if (dashed && !dashes.empty()) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        cairo_stroke(cr);
      };
    };
    // The opaque background is an undashed line in the background colour laid down first. Stroked
    // after the dashes, it would cover them.
    if (pen.cosmetic && !dashes.empty() && dc->st.bkMode == OPAQUE)
      VectorShape(t, clip, ColorPaint(dc->st.bkColor), dc->st.rop2, stroke(false));
    Paint p;
    p.color = pen.color;
    VectorShape(t, clip, p, dc->st.rop2, stroke(true));
    std::vector<POINT> all;
    for (const auto& f : figures) all.insert(all.end(), f.begin(), f.end());
    if (!all.empty()) {
      RECT box = BoxOf(all);
      // Widens the box of the points by more than half the pen width, as the stroke reaches beyond
      // the points themselves.
      InflateRect(&box, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
      Touch(touched, box);
    }
    return;
  }
  if (pen.cosmetic) {
    for (const auto& f : figures) {
      DashState dash;
      // Since each segment leaves out its last pixel, the next one paints the shared corner, and
      // it is set once even under XOR. An open figure ends with its final point unpainted.
      for (size_t i = 0; i + 1 < f.size(); ++i) CosmeticLine(dc, t, clip, f[i], f[i + 1], pen, dash, touched);
      // Two points make just one line; closing it would run back over the same pixels.
      if (closed && f.size() > 2) CosmeticLine(dc, t, clip, f.back(), f.front(), pen, dash, touched);
    }
    return;
  }
  std::vector<POINT> all;
  for (const auto& f : figures) all.insert(all.end(), f.begin(), f.end());
  if (all.empty()) return;
  RECT box = BoxOf(all);
  auto spans = RasterizePath(
      [&](cairo_t* cr) {
        for (const auto& f : figures) {
          for (size_t i = 0; i < f.size(); ++i) {
            if (i == 0) cairo_move_to(cr, f[i].x + 0.5, f[i].y + 0.5);
            else cairo_line_to(cr, f[i].x + 0.5, f[i].y + 0.5);
          }
          // Closing the path makes cairo join the last side to the first; without it both ends
          // would get caps.
          if (closed) cairo_close_path(cr);
        }
        if (!pen.dashes.empty()) {
          std::vector<double> d;
          for (int v : pen.dashes) d.push_back(v * pen.width);
          cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
        }
      },
      Visible(dc, box), true, pen.width, CAIRO_FILL_RULE_WINDING, pen.cap, pen.join);
  Paint p;
  p.color = pen.color;
  FillSpans(t, clip, spans, p, dc->st.rop2);
  if (!spans.empty()) Touch(touched, RegionBox(spans));
}

// Fills a Cairo path (device coordinates) with the current brush.
void FillPath(HDC dc, const Target& t, const std::function<void(cairo_t*)>& path, RECT box, RECT& touched,
              cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
  Paint p = BrushPaint(dc, dc->st.brush);
  if (p.none) return;
  if (t.vector) {
    VectorShape(t, EffectiveClip(dc), p, dc->st.rop2, [&](cairo_t* cr) {
      path(cr);
      cairo_set_fill_rule(cr, rule);
      cairo_fill(cr);
    });
    Touch(touched, box);
    return;
  }
  auto spans = RasterizePath(path, Visible(dc, box), false, 0, rule);
  FillSpans(t, EffectiveClip(dc), spans, p, dc->st.rop2);
  if (!spans.empty()) Touch(touched, RegionBox(spans));
}

std::vector<POINT> DevicePoints(HDC dc, const POINT* pts, int count) {
  std::vector<POINT> out;
  // A negative count would turn into a huge size here; with the floor of 0 it yields an empty
  // list.
  out.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out.push_back(ToDevice(dc, pts[i].x, pts[i].y));
  return out;
}

// Brackets one drawing call: BeginDraw on construction, EndDraw on the way out of the scope,
// whichever return is taken. Callers must test ok before using the target and keep touched up to
// date, as the destructor passes it on.
struct Drawing {
  HDC dc;
  Target t;
  RECT touched{};
  // Declared after the target, so that the target is already constructed when BeginDraw fills it
  // in; members are initialized in order of declaration.
  bool ok;
  explicit Drawing(HDC h) : dc(h), ok(BeginDraw(h, &t)) {}
  ~Drawing() {
    if (ok) EndDraw(dc, t, touched);
  }
};

// Elliptic figures of a bounding box: fill path and outline path.
enum class ArcKind { Ellipse, Arc, Pie, Chord };

// Shared by Ellipse, Arc, Pie and Chord. The points (xs,ys) and (xe,ye) give directions from the
// centre and need not lie on the ellipse; for a full ellipse they are ignored.
bool EllipticFigure(HDC dc, int l, int tp, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  Drawing d(dc);
  if (!d.ok) return false;
  RECT box = ToDeviceRect(dc, {l, tp, r, b});
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return true;
  PenInfo pen = PenOf(dc);
  // Centres of the outermost pixels.
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // A box ten pixels wide has nine pixels between the centres of its first and last columns, hence
  // a radius of 4.5.
  double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
  if (!pen.none && !pen.cosmetic && !pen.insideFrame) {
    // Wide pens straddle the box edge.
  } else if (pen.insideFrame && !pen.none) {
    // Draws the centre line in by half the extra width. A pen 5 wide loses 2 and reaches 2.5
    // outwards, ending at the same edge as a one-pixel pen.
    rx -= (pen.width - 1) / 2.0;
    ry -= (pen.width - 1) / 2.0;
  }
  double a0 = 0, a1 = 2 * kPi;
  if (kind != ArcKind::Ellipse) {
    POINT s = ToDevice(dc, xs, ys), e = ToDevice(dc, xe, ye);
    // Dividing by the radii turns the point into an angle on the unit circle, which figure later
    // stretches. With radii 20 and 10, the offset (20,10) gives 45 degrees, and the stretched arc
    // point still lies on the line to the given point. The floor of 0.5 avoids dividing by zero in
    // a box one pixel wide or high.
    a0 = std::atan2((s.y - cy) / std::max(ry, 0.5), (s.x - cx) / std::max(rx, 0.5));
    a1 = std::atan2((e.y - cy) / std::max(ry, 0.5), (e.x - cx) / std::max(rx, 0.5));
    // Equal directions mean the whole ellipse, not an empty arc. The turn is subtracted because
    // the arc runs through decreasing angles.
    if (std::fabs(a0 - a1) < 1e-9) a1 = a0 - 2 * kPi;
  }
  auto figure = [&](cairo_t* cr, bool forFill) {
    // The scale applies just while the path is built. Restoring before the stroke keeps the pen
    // equally wide all round instead of stretching it with the ellipse.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero cannot be inverted and would put the cairo context into an error state.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    if (kind == ArcKind::Ellipse) {
      // Starts afresh, so that cairo adds no line from an earlier point to the start of the arc.
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    } else {
      if (kind == ArcKind::Pie && forFill) cairo_move_to(cr, 0, 0);
      if (kind == ArcKind::Pie && !forFill) cairo_move_to(cr, 0, 0);
      // Counter-clockwise on the screen: decreasing angles with y down.
      cairo_arc_negative(cr, 0, 0, 1, a0, a1);
      if (kind == ArcKind::Pie || kind == ArcKind::Chord) cairo_close_path(cr);
    }
    cairo_restore(cr);
  };
  RECT rbox = box;
  InflateRect(&rbox, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  // An arc encloses nothing and skips the brush. For the other kinds the fill comes first so that
  // the outline lies on top.
  if (kind != ArcKind::Arc) {
    // Pixel centres are at +0.5; the path is in pixel-centre space.
    FillPath(dc, d.t, [&](cairo_t* cr) {
      cairo_translate(cr, 0.5, 0.5);
      figure(cr, true);
    }, rbox, d.touched);
  }
  if (!pen.none) {
    StrokePath(
        dc, d.t,
        [&](cairo_t* cr) {
          cairo_translate(cr, 0.5, 0.5);
          figure(cr, false);
        },
        rbox, pen, pen.cap, pen.join, d.touched);
  }
  return true;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

// Turns a call on a recording DC into a stored replay and returns from the calling function. The
// lambda copies what the call names, so pointers passed in must point into local copies, not at
// the caller's memory. Bounds written as a braced RECT need parentheses around them, or the
// preprocessor splits them at the commas.
#define GDI_RECORD(hdc, bounds, call)       \
  if (Recording(hdc)) {                     \
    Record(hdc, [=](HDC d_) { call; });     \
    RecordBounds(hdc, bounds);              \
    return TRUE;                            \
  }

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  if (!ValidDC(hdc)) return FALSE;
  // The move is stored and also applied to the recording DC below, since LineTo and PolylineTo
  // read the position from there. The replay passes no old pointer, as the caller's variable may
  // be gone by then.
  if (Recording(hdc)) Record(hdc, [=](HDC d) { MoveToEx(d, x, y, nullptr); });
  if (old) *old = hdc->st.cur;
  hdc->st.cur = {x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (!ValidDC(hdc)) return FALSE;
  POINT from = hdc->st.cur;
  // The position moves before drawing starts, so it changes even if the drawing cannot begin.
  hdc->st.cur = {x, y};
  if (Recording(hdc)) {
    Record(hdc, [=](HDC d) {
      // The replay carries its own start point and so does not depend on where earlier calls left
      // the position.
      MoveToEx(d, from.x, from.y, nullptr);
      LineTo(d, x, y);
    });
    RecordBounds(hdc, {std::min<LONG>(from.x, x), std::min<LONG>(from.y, y), std::max<LONG>(from.x, x) + 1,
                       std::max<LONG>(from.y, y) + 1});
    return TRUE;
  }
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  StrokeFigures(hdc, d.t, {{ToDevice(hdc, from.x, from.y), ToDevice(hdc, x, y)}}, false, d.touched);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  if (!ValidDC(hdc) || !pts || count < 2) return FALSE;
  // The recorded call outlives the caller's array, so it works on this copy.
  std::vector<POINT> copy(pts, pts + count);
  GDI_RECORD(hdc, BoxOf(copy), Polyline(d_, copy.data(), static_cast<int>(copy.size())));
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  StrokeFigures(hdc, d.t, {DevicePoints(hdc, pts, count)}, false, d.touched);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  if (!ValidDC(hdc) || !pts || count == 0) return FALSE;
  // The current position becomes the first point, so a single given point is enough for a line.
  std::vector<POINT> all{hdc->st.cur};
  all.insert(all.end(), pts, pts + count);
  BOOL ok = Polyline(hdc, all.data(), static_cast<int>(all.size()));
  // Polyline itself leaves the position alone; it is set here whether or not the drawing
  // succeeded.
  hdc->st.cur = pts[count - 1];
  return ok;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines) {
  if (!ValidDC(hdc) || !pts || !counts) return FALSE;
  const POINT* p = pts;
  if (Recording(hdc)) {
    // Kept as one call: a page strokes the lines as one path.
    std::vector<DWORD> c(counts, counts + polylines);
    DWORD total = 0;
    for (DWORD n : c) total += n;
    std::vector<POINT> copy(pts, pts + total);
    // The bounds must be taken first: the next statement moves the points out of copy.
    if (!copy.empty()) RecordBounds(hdc, BoxOf(copy));
    Record(hdc, [copy = std::move(copy), c = std::move(c)](HDC d) {
      PolyPolyline(d, copy.data(), c.data(), static_cast<DWORD>(c.size()));
    });
    return TRUE;
  }
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  if (!d.t.vector) {
    // One-pixel pens on pixels take the points as they come, without lists
    // of them (trees draw their dotted lines so, row after row).
    PenInfo pen = PenOf(hdc);
    if (pen.none) return TRUE;
    if (pen.cosmetic) {
      const auto& clip = EffectiveClip(hdc);
      for (DWORD i = 0; i < polylines; ++i) {
        // A new pattern state per polyline, as in StrokeFigures, so both routes give the same
        // dots.
        DashState dash;
        POINT from{};
        for (DWORD k = 0; k < counts[i]; ++k) {
          POINT to = ToDevice(hdc, p[k].x, p[k].y);
          // The first point just sets the start; polylines of no or one point draw nothing.
          if (k > 0) CosmeticLine(hdc, d.t, clip, from, to, pen, dash, d.touched);
          from = to;
        }
        p += counts[i];
      }
      return TRUE;
    }
  }
  std::vector<std::vector<POINT>> figs;
  figs.reserve(polylines);
  for (DWORD i = 0; i < polylines; ++i) {
    figs.push_back(DevicePoints(hdc, p, static_cast<int>(counts[i])));
    p += counts[i];
  }
  StrokeFigures(hdc, d.t, figs, false, d.touched);
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons) {
  if (!ValidDC(hdc) || !pts || !counts || polygons <= 0) return FALSE;
  int total = 0;
  for (int i = 0; i < polygons; ++i) total += counts[i];
  if (Recording(hdc)) {
    std::vector<POINT> cp(pts, pts + total);
    std::vector<INT> cc(counts, counts + polygons);
    Record(hdc, [=](HDC d) { PolyPolygon(d, cp.data(), cc.data(), static_cast<int>(cc.size())); });
    RecordBounds(hdc, BoxOf(cp));
    return TRUE;
  }
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  std::vector<std::vector<POINT>> figs;
  const POINT* p = pts;
  for (int i = 0; i < polygons; ++i) {
    figs.push_back(DevicePoints(hdc, p, counts[i]));
    p += counts[i];
  }
  std::vector<POINT> all;
  for (auto& f : figs) all.insert(all.end(), f.begin(), f.end());
  // The polygons share one path, so the fill rule sees them together: under the even-odd rule a
  // polygon inside another leaves a hole, which separate fills could not do.
  FillPath(
      hdc, d.t,
      [&](cairo_t* cr) {
        for (auto& f : figs) {
          for (size_t k = 0; k < f.size(); ++k) {
            if (k == 0) cairo_move_to(cr, f[k].x + 0.5, f[k].y + 0.5);
            else cairo_line_to(cr, f[k].x + 0.5, f[k].y + 0.5);
          }
          cairo_close_path(cr);
        }
      },
      BoxOf(all), d.touched, hdc->st.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // The outline follows the fill, which covers pixels up to the same edge.
  StrokeFigures(hdc, d.t, figs, true, d.touched);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  // The count is checked here because PolyPolygon takes the counts as they come. The address of
  // the local count may be passed on, since a recording copies it.
  if (count < 2) return FALSE;
  INT c = count;
  return PolyPolygon(hdc, pts, &c, 1);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), Rectangle(d_, l, t, r, b));
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  RECT box = ToDeviceRect(hdc, {l, t, r, b});
  PenInfo pen = PenOf(hdc);
  const auto& clip = EffectiveClip(hdc);
  Paint brush = BrushPaint(hdc, hdc->st.brush);
  if (pen.none) {
    // Without a pen the filled area is one pixel smaller to the right and below.
    RECT in{box.left, box.top, box.right - 1, box.bottom - 1};
    FillRectPx(d.t, clip, in, brush, hdc->st.rop2);
    d.touched = in;
    return TRUE;
  }
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  if (pen.cosmetic) {
    // The brush stays inside the outline, so no pixel gets both brush and pen. A box from (0,0) to
    // (10,6) is filled from (1,1) to (9,5).
    RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (!IsRectEmpty(&in)) FillRectPx(d.t, clip, in, brush, hdc->st.rop2);
    std::vector<POINT> f{{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1},
                         {box.left, box.bottom - 1}};
    if (pen.dashes.empty()) {
      Paint p;
      p.color = pen.color;
      if (d.t.vector) {
        // Top and bottom own the corners; the left and right sides run between them.
        std::vector<RECT> sides{{box.left, box.top, box.right, box.top + 1},
                                {box.left, box.bottom - 1, box.right, box.bottom},
                                {box.left, box.top + 1, box.left + 1, box.bottom - 1},
                                {box.right - 1, box.top + 1, box.right, box.bottom - 1}};
        // Relies on the order of the list. In a box one row high the bottom is the same row as the
        // top, so just the top stays; in one a single column wide the right side is the left one
        // again and is dropped.
        if (box.bottom - 1 <= box.top) sides.resize(1);
        else if (box.right - 1 <= box.left) sides.resize(3);
        VectorRects(d.t, clip, sides, p, hdc->st.rop2);
        Touch(d.touched, box);
        return TRUE;
      }
      // Each pixel once, so that XOR outlines toggle exactly.
      FillSpan(d.t, clip, box.top, box.left, box.right, p, hdc->st.rop2);
      // Skipped for a box one row high, where XOR would otherwise undo the top row.
      if (box.bottom - 1 > box.top) FillSpan(d.t, clip, box.bottom - 1, box.left, box.right, p, hdc->st.rop2);
      for (int y = box.top + 1; y < box.bottom - 1; ++y) {
        FillSpan(d.t, clip, y, box.left, box.left + 1, p, hdc->st.rop2);
        if (box.right - 1 > box.left) FillSpan(d.t, clip, y, box.right - 1, box.right, p, hdc->st.rop2);
      }
    } else {
      StrokeFigures(hdc, d.t, {f}, true, d.touched);
    }
    Touch(d.touched, box);
    return TRUE;
  }
  // An inside-frame pen 5 wide gives 2.5, rounded up to 3 pixels; other wide pens start the fill
  // one pixel in. The fill may run under the stroke, which is painted after it.
  double inset = pen.insideFrame ? pen.width / 2.0 : 0.5;
  RECT in{box.left + static_cast<LONG>(std::ceil(inset)), box.top + static_cast<LONG>(std::ceil(inset)),
          box.right - static_cast<LONG>(std::ceil(inset)), box.bottom - static_cast<LONG>(std::ceil(inset))};
  if (!IsRectEmpty(&in)) FillRectPx(d.t, clip, in, brush, hdc->st.rop2);
  RECT rbox = box;
  InflateRect(&rbox, static_cast<int>(pen.width), static_cast<int>(pen.width));
  // Corners are square whatever join the pen asks for, so the mitre is passed in place of the
  // pen's own join.
  StrokePath(
      hdc, d.t,
      [&](cairo_t* cr) {
        // With half the width as offset, the outer edge of an inside-frame stroke falls on the box
        // itself. With 0.5 the pen straddles the edge pixels: 5 wide at a left edge of 10, it
        // covers 8 to 13.
        double o = pen.insideFrame ? pen.width / 2.0 : 0.5;
        cairo_rectangle(cr, box.left + o, box.top + o, box.right - box.left - 2 * o, box.bottom - box.top - 2 * o);
      },
      rbox, pen, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER, d.touched);
  Touch(d.touched, rbox);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), RoundRect(d_, l, t, r, b, w, h));
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  RECT box = ToDeviceRect(hdc, {l, t, r, b});
  // The corner ellipse cannot exceed the box, so oversized values round the ends fully instead of
  // overlapping.
  double ew = std::min(std::fabs(w * ScaleX(hdc)), static_cast<double>(box.right - box.left));
  double eh = std::min(std::fabs(h * ScaleY(hdc)), static_cast<double>(box.bottom - box.top));
  PenInfo pen = PenOf(hdc);
  double x0 = box.left + 0.5, y0 = box.top + 0.5, x1 = box.right - 0.5, y1 = box.bottom - 0.5;
  // The path runs through pixel centres, half a pixel inside the box, so the radius shrinks by as
  // much: a corner 10 wide gives 4.5.
  double rx = std::max(ew / 2.0 - 0.5, 0.0), ry = std::max(eh / 2.0 - 0.5, 0.0);
  auto path = [&](cairo_t* cr) {
    // Corners this small are drawn as a plain rectangle, which also avoids scaling by zero below.
    // Without a pen it is one pixel smaller to the right and below, as in Rectangle.
    if (rx < 0.5 || ry < 0.5) {
      cairo_rectangle(cr, x0, y0, x1 - x0 - (pen.none ? 1 : 0), y1 - y0 - (pen.none ? 1 : 0));
      return;
    }
    // Adds a quarter arc with the scale undone afterwards. The corners must come in clockwise
    // order on the screen, because cairo links each arc to the next with a straight side.
    auto corner = [&](double cx, double cy, double a0, double a1) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, a0, a1);
      cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The -1 and +1 cancel out, so this centre has the same x as the corner below.
    corner(x1 - 1 - rx + 1, y0 + ry, -kPi / 2, 0);
    corner(x1 - rx, y1 - ry, 0, kPi / 2);
    corner(x0 + rx, y1 - ry, kPi / 2, kPi);
    corner(x0 + rx, y0 + ry, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
  };
  RECT rbox = box;
  InflateRect(&rbox, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  FillPath(hdc, d.t, path, rbox, d.touched);
  if (!pen.none) {
    StrokePath(hdc, d.t, path, rbox, pen, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND, d.touched);
    Touch(d.touched, rbox);
  }
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), Ellipse(d_, l, t, r, b));
  // The four zeros stand in for the start and end points, which a full ellipse does not use.
  return EllipticFigure(hdc, l, t, r, b, 0, 0, 0, 0, ArcKind::Ellipse);
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), Arc(d_, l, t, r, b, xs, ys, xe, ye));
  return EllipticFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!Arc(hdc, l, t, r, b, xs, ys, xe, ye)) return FALSE;
  // The current position moves to the end of the arc on the ellipse.
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  // Works in logical units, like the position itself. For the box (0,0) to (20,20) and the end
  // point (30,10), the angle is 0 and the position becomes (20,10), on the ellipse rather than at
  // the given point. A flat box divides by 1 instead of 0.
  double a = std::atan2((ye - cy) / (ry ? ry : 1), (xe - cx) / (rx ? rx : 1));
  hdc->st.cur = {static_cast<LONG>(std::lround(cx + rx * std::cos(a))), static_cast<LONG>(std::lround(cy + ry * std::sin(a)))};
  return TRUE;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), Pie(d_, l, t, r, b, xs, ys, xe, ye));
  return EllipticFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!ValidDC(hdc)) return FALSE;
  GDI_RECORD(hdc, (RECT{l, t, r, b}), Chord(d_, l, t, r, b, xs, ys, xe, ye));
  return EllipticFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  // One start point plus three per curve: 4, 7, 10 and so on are accepted.
  if (!ValidDC(hdc) || !pts || count < 4 || (count - 1) % 3) return FALSE;
  std::vector<POINT> copy(pts, pts + count);
  GDI_RECORD(hdc, BoxOf(copy), PolyBezier(d_, copy.data(), static_cast<DWORD>(copy.size())));
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  PenInfo pen = PenOf(hdc);
  if (pen.none) return TRUE;
  auto dp = DevicePoints(hdc, pts, static_cast<int>(count));
  RECT box = BoxOf(dp);
  StrokePath(
      hdc, d.t,
      [&](cairo_t* cr) {
        cairo_move_to(cr, dp[0].x + 0.5, dp[0].y + 0.5);
        // Each curve starts where the last one ended and takes two control points and an end
        // point. Seven points give curves at i = 1 and i = 4.
        for (size_t i = 1; i + 2 < dp.size(); i += 3)
          cairo_curve_to(cr, dp[i].x + 0.5, dp[i].y + 0.5, dp[i + 1].x + 0.5, dp[i + 1].y + 0.5, dp[i + 2].x + 0.5,
                         dp[i + 2].y + 0.5);
      },
      box, pen, pen.cap, pen.join, d.touched);
  Touch(d.touched, box);
  return TRUE;
}

// --- rectangles and regions with a brush ------------------------------------------

int FillRect(HDC hdc, LPCRECT rc, HBRUSH brush) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  if (Recording(hdc)) {
    RECT r = *rc;
    auto raw = reinterpret_cast<std::uintptr_t>(brush);
    // Small handle values are not objects but a system colour index plus one, so they are stored
    // as they are; there is nothing to clone.
    if (raw >= 1 && raw <= static_cast<std::uintptr_t>(COLOR_ENDCOLORS) + 1) {
      Record(hdc, [=](HDC d) { FillRect(d, &r, brush); });
    } else {
      // The caller may delete the brush before the replay, so the recording holds a clone. The
      // shared pointer deletes it together with the last copy of the stored call.
      auto clone = std::shared_ptr<GdiObject__>(CloneObject(brush), [](HGDIOBJ o) { DeleteObject(o); });
      Record(hdc, [=](HDC d) { FillRect(d, &r, clone.get()); });
    }
    RecordBounds(hdc, r);
    return TRUE;
  }
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  RECT box = ToDeviceRect(hdc, *rc);
  Paint p = BrushPaint(hdc, brush);
  // Copies regardless of the DC's raster operation, unlike Rectangle, which follows it.
  FillRectPx(d.t, EffectiveClip(hdc), box, p, R2_COPYPEN);
  d.touched = box;
  return TRUE;
}

// FillRect with a solid colour, without making a brush for it.
void gdi::FillSolidRect(HDC hdc, const RECT& rc, COLORREF color) {
  if (!ValidDC(hdc)) return;
  if (Recording(hdc)) {
    RECT r = rc;
    Record(hdc, [=](HDC d) { FillSolidRect(d, r, color); });
    RecordBounds(hdc, r);
    return;
  }
  Drawing d(hdc);
  if (!d.ok) return;
  RECT box = ToDeviceRect(hdc, rc);
  FillRectPx(d.t, EffectiveClip(hdc), box, ColorPaint(color), R2_COPYPEN);
  d.touched = box;
}

int FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  RECT r = *rc;
  // The frame is one logical unit thick and made of four fills; the upright sides leave the
  // corners to the top and bottom. In a rectangle two units high they come out empty and are
  // skipped below.
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                   {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  for (const RECT& s : sides)
    if (!IsRectEmpty(&s)) FillRect(hdc, &s, brush);
  return TRUE;
}

BOOL InvertRect(HDC hdc, LPCRECT rc) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  // DSTINVERT uses just the destination pixels, so the selected brush has no influence.
  return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, LPCRECT rc) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  RECT r = *rc;
  // The pointer in the recorded call refers to the lambda's own copy of r, not to the caller's
  // rectangle.
  GDI_RECORD(hdc, r, DrawFocusRect(d_, &r));
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  RECT box = ToDeviceRect(hdc, r);
  if (IsRectEmpty(&box)) return TRUE;
  const auto& clip = EffectiveClip(hdc);
  if (d.t.vector) {
    // A dotted frame inverting the page under it.
    Paint p;
    // R2_NOT ignores the pen colour, so this value does not affect the result.
    p.color = 0xFFFFFF;
    VectorShape(d.t, clip, p, R2_NOT, [&](cairo_t* cr) {
      double dash[2] = {1, 1};
      cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.right - box.left - 1, box.bottom - box.top - 1);
      cairo_set_line_width(cr, 1);
      cairo_set_dash(cr, dash, 2, 0);
      cairo_stroke(cr);
    });
    d.touched = box;
    return TRUE;
  }
  // Every other pixel of the one-pixel frame is inverted; each pixel of
  // the frame is visited once so that drawing twice restores the picture.
  auto inv = [&](int x, int y) {
    if (((x + y) & 1) == 0 && x >= 0 && y >= 0 && x < d.t.width && y < d.t.height && InClip(clip, x, y))
      d.t.px[y * d.t.stride + x] ^= 0x00FFFFFF;
  };
  for (int x = box.left; x < box.right; ++x) {
    inv(x, box.top);
    // In a frame one row high this would invert the same pixels again and so erase them; the test
    // for the right side below guards a single column likewise.
    if (box.bottom - 1 > box.top) inv(x, box.bottom - 1);
  }
  for (int y = box.top + 1; y < box.bottom - 1; ++y) {
    inv(box.left, y);
    if (box.right - 1 > box.left) inv(box.right - 1, y);
  }
  d.touched = box;
  return TRUE;
}

namespace {
std::vector<RECT> DeviceRegion(HDC hdc, HRGN rgn) {
  // Shifts a copy, so the region object itself keeps its coordinates.
  std::vector<RECT> rs = AsRegion(rgn)->rects;
  // Regions are in device units relative to the DC origin.
  for (RECT& r : rs) OffsetRect(&r, hdc->origin.x, hdc->origin.y);
  return rs;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  if (!ValidDC(hdc) || !AsRegion(rgn)) return FALSE;
  if (Recording(hdc)) {
    // Recorded as one fill per rectangle, each storing its own coordinates, so the region may be
    // deleted before the replay.
    for (const RECT& r : AsRegion(rgn)->rects) FillRect(hdc, &r, brush);
    return TRUE;
  }
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  Paint p = BrushPaint(hdc, brush);
  auto rs = DeviceRegion(hdc, rgn);
  FillSpans(d.t, EffectiveClip(hdc), rs, p, R2_COPYPEN);
  d.touched = RegionBox(rs);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  if (!ValidDC(hdc)) return FALSE;
  return FillRgn(hdc, rgn, hdc->st.brush);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  if (!ValidDC(hdc) || !AsRegion(rgn)) return FALSE;
  for (const RECT& r : AsRegion(rgn)->rects) InvertRect(hdc, &r);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  Region* r = AsRegion(rgn);
  if (!ValidDC(hdc) || !r) return FALSE;
  // The frame is the region less the region shrunk by w, h.
  std::vector<RECT> inner = r->rects;
  for (int dx : {-w, w}) {
    std::vector<RECT> moved = r->rects;
    for (RECT& m : moved) OffsetRect(&m, dx, 0);
    inner = RegionCombine(inner, moved, RGN_AND);
  }
  for (int dy : {-h, h}) {
    std::vector<RECT> moved = r->rects;
    for (RECT& m : moved) OffsetRect(&m, 0, dy);
    inner = RegionCombine(inner, moved, RGN_AND);
  }
  HRGN frame = NewRegion(RegionCombine(r->rects, inner, RGN_DIFF));
  BOOL ok = FillRgn(hdc, frame, brush);
  // The temporary region belongs to this function and can go now, as FillRgn has either painted it
  // or recorded its rectangles one by one.
  DeleteObject(frame);
  return ok;
}
