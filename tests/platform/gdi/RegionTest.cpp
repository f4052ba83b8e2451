/*
 * Checks region and rectangle calls against plain arithmetic on pixels. Regions are built from
 * rectangles, combined, and read back through PtInRegion or GdiRegionRects, with edges taken as
 * half-open: the left and top edges belong to a rectangle, the right and bottom ones do not.
 * InBandedForm judges how a list of rectangles is laid out, while the tests decide separately
 * whether it covers the right pixels. RgnHolder owns most of the handles, so an ASSERT that leaves
 * a test early still frees them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiSurface.h"

namespace {

// Owns a region handle and deletes it when the scope ends. The implicit conversion lets a holder
// be passed straight to calls that take an HRGN.
struct RgnHolder {
  HRGN h;
  explicit RgnHolder(HRGN r) : h(r) {}
  ~RgnHolder() { DeleteObject(h); }
  operator HRGN() const { return h; }
};

struct CombineCase {
  int mode;
  int expected;
  std::function<bool(bool, bool)> inside;
};

TEST(Region, CombineEveryModeAgainstPointMembership) {
  // Two overlapping rectangles; each mode decides membership point by point.
  const CombineCase cases[] = {
      {RGN_AND, SIMPLEREGION, [](bool a, bool b) { return a && b; }},
      {RGN_OR, COMPLEXREGION, [](bool a, bool b) { return a || b; }},
      {RGN_XOR, COMPLEXREGION, [](bool a, bool b) { return a != b; }},
      {RGN_DIFF, COMPLEXREGION, [](bool a, bool) { return a; }},
      {RGN_COPY, SIMPLEREGION, [](bool a, bool) { return a; }},
  };
  for (const auto& c : cases) {
    // The target d must be an existing region before CombineRgn can replace its contents, so it
    // starts as an empty one.
    RgnHolder a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15)), d(CreateRectRgn(0, 0, 0, 0));
    int result = CombineRgn(d, a, b, c.mode);
    EXPECT_EQ(result, c.expected) << "mode " << c.mode;
    // The scan goes one pixel beyond both squares on each side, so a result that is too large by
    // one is noticed as well.
    for (int y = -1; y < 16; ++y)
      for (int x = -1; x < 16; ++x) {
        bool ia = x >= 0 && x < 10 && y >= 0 && y < 10;
        bool ib = x >= 5 && x < 15 && y >= 5 && y < 15;
        bool want = c.mode == RGN_DIFF ? (ia && !ib) : c.inside(ia, ib);
        ASSERT_EQ(PtInRegion(d, x, y) != 0, want) << "mode " << c.mode << " at " << x << "," << y;
      }
  }
}

TEST(Region, RectanglesAreBandedAndCoalesced) {
  RgnHolder a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(10, 0, 20, 10)), d(CreateRectRgn(0, 0, 0, 0));
  // The two squares share the edge x = 10 and no pixel, yet must merge into the single rectangle
  // 0..20 and count as a simple region.
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), SIMPLEREGION);
  auto rs = GdiRegionRects(d);
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0], (RECT{0, 0, 20, 10}));
  RgnHolder e(CreateRectRgn(0, 0, 20, 10));
  EXPECT_TRUE(EqualRgn(d, e));
}

// The banded form is unique for a set of pixels: bands from top to bottom
// that each change the spans, spans left to right that neither overlap nor
// touch. Every result must be in it, however it was worked out.
bool InBandedForm(const std::vector<RECT>& rs) {
  // Both are indexes into rs: start is the first rectangle of the band being read, prev the first
  // of the band before it. The spans of the earlier band are therefore prev..start.
  size_t prev = 0, start = 0;
  bool havePrev = false;
  auto spans = [&](size_t from, size_t to) {
    std::vector<std::pair<LONG, LONG>> out;
    for (size_t i = from; i < to; ++i) out.emplace_back(rs[i].left, rs[i].right);
    return out;
  };
  // Runs one step past the end so that the last band is closed and compared like the others. An
  // empty list passes.
  for (size_t i = 0; i <= rs.size(); ++i) {
    if (i < rs.size()) {
      if (rs[i].left >= rs[i].right || rs[i].top >= rs[i].bottom) return false;
      // The same top and bottom as the first rectangle of the band means the same band. Its spans
      // must leave a gap: 0..5 followed by 5..9 fails, because those should be one span 0..9.
      if (i > start && rs[i].top == rs[start].top && rs[i].bottom == rs[start].bottom) {
        if (rs[i].left <= rs[i - 1].right) return false;
        continue;
      }
    }
    // A band has ended. It may not start above the bottom of the band before it, and if it starts
    // exactly there its spans must differ: {0,0,10,5} then {0,5,10,10} fails, as both have the
    // span 0..10 and should be one rectangle.
    if (i > start) {
      if (havePrev) {
        if (rs[start].top < rs[prev].bottom) return false;
        if (rs[start].top == rs[prev].bottom && spans(start, i) == spans(prev, start)) return false;
      }
      havePrev = true;
      prev = start;
    }
    start = i;
  }
  return true;
}

TEST(Region, CombiningRegionsOfRectanglesGivesTheBandedFormOfThePixels) {
  // Regions of one to three rectangles on a small grid, in every mode: the
  // pixels each mode decides, in the one banded form.
  unsigned seed = 12345;
  auto next = [&](int n) {
    // The fixed seed and the wrapping unsigned arithmetic give the same regions on every run, so a
    // reported round can be repeated. The result lies in 0..n-1.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  auto randomRect = [&] {
    int l = next(12), t = next(12);
    // Width and height are 0..7, so empty rectangles occur too. The largest right or bottom edge
    // is 11 + 7 = 18, inside the area scanned below.
    return RECT{l, t, l + next(8), t + next(8)};
  };
  auto randomRegion = [&](std::vector<RECT>& rects) {
    rects.clear();
    const int n = 1 + next(3);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (int k = 0; k < n; ++k) {
      rects.push_back(randomRect());
      RgnHolder one(CreateRectRgnIndirect(&rects.back()));
      // Here r is source and target at once, so CombineRgn must cope with reading the region it
      // replaces. The caller takes ownership of r.
      CombineRgn(r, r, one, RGN_OR);
    }
    return r;
  };
  // The same test serves the input rectangles and the resulting ones, so both sides are judged by
  // the same half-open rule.
  auto inside = [](const std::vector<RECT>& rects, int x, int y) {
    for (const RECT& r : rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<RECT> ra, rb;
    RgnHolder a(randomRegion(ra)), b(randomRegion(rb));
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
      RgnHolder d(CreateRectRgn(0, 0, 0, 0));
      CombineRgn(d, a, b, mode);
      const auto out = GdiRegionRects(d);
      ASSERT_TRUE(InBandedForm(out)) << "round " << round << " mode " << mode;
      for (int y = -1; y < 21; ++y)
        for (int x = -1; x < 21; ++x) {
          const bool ia = inside(ra, x, y), ib = inside(rb, x, y);
          const bool want = mode == RGN_AND ? ia && ib : mode == RGN_OR ? ia || ib : mode == RGN_XOR ? ia != ib : ia && !ib;
          ASSERT_EQ(inside(out, x, y), want) << "round " << round << " mode " << mode << " at " << x << "," << y;
        }
    }
  }
}

TEST(Region, EmptyResultsAndBoxes) {
  RgnHolder a(CreateRectRgn(0, 0, 5, 5)), b(CreateRectRgn(10, 10, 20, 20)), d(CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
  EXPECT_TRUE(IsRectEmpty(&box));
  // The squares stay apart, but the box spans both: 0,0 to 20,20. It covers pixels that are not in
  // the region.
  CombineRgn(d, a, b, RGN_OR);
  GetRgnBox(d, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
  EXPECT_EQ(OffsetRgn(d, 3, -2), COMPLEXREGION);
  GetRgnBox(d, &box);
  EXPECT_EQ(box, (RECT{3, -2, 23, 18}));
  // After the move the parts are {3,-2,8,3} and {13,8,23,18}. The first probe lies in the box but
  // meets neither part; the second shares the pixel 13,8 with the lower one.
  RECT probe{7, 6, 9, 8};
  EXPECT_FALSE(RectInRegion(d, &probe));  // between the two parts
  probe = {12, 7, 14, 9};
  EXPECT_TRUE(RectInRegion(d, &probe));
}

TEST(Region, InvalidHandlesFail) {
  RgnHolder a(CreateRectRgn(0, 0, 5, 5));
  EXPECT_EQ(CombineRgn(nullptr, a, a, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(a, a, a, 99), ERROR);
  // Deleted by hand and kept out of a RgnHolder, which would delete the handle a second time.
  HRGN gone = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(gone);
  EXPECT_FALSE(PtInRegion(gone, 0, 0));
  EXPECT_EQ(GetObjectType(gone), 0u);
}

TEST(Region, EllipseIsSymmetricAndInsideItsBox) {
  RgnHolder e(CreateEllipticRgn(0, 0, 20, 12));
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, 12}));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      // The columns are 0..19 and the rows 0..11, so x mirrors to 19 - x and y to 11 - y.
      EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, 19 - x, y)) << x << "," << y;
      EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, x, 11 - y)) << x << "," << y;
    }
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 10, 6));
}

TEST(Region, RoundRectCutsCornersOnly) {
  // The corner ellipse is 10 by 10, a radius of 5, so the corner pixels go while the middles of
  // the sides stay, including the last column, 29.
  RgnHolder r(CreateRoundRectRgn(0, 0, 30, 20, 10, 10));
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  EXPECT_FALSE(PtInRegion(r, 29, 19));
  EXPECT_TRUE(PtInRegion(r, 15, 0));
  EXPECT_TRUE(PtInRegion(r, 0, 10));
  EXPECT_TRUE(PtInRegion(r, 29, 10));
}

TEST(Region, PolygonTriangle) {
  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  RgnHolder r(CreatePolygonRgn(tri, 3, ALTERNATE));
  EXPECT_TRUE(PtInRegion(r, 1, 1));
  EXPECT_TRUE(PtInRegion(r, 0, 8));
  EXPECT_FALSE(PtInRegion(r, 8, 8));
  // The vertex 10,0 is on the right edge, which is outside.
  EXPECT_FALSE(PtInRegion(r, 10, 0));
}

TEST(Region, FromRectsUnionsOverlaps) {
  // The squares overlap in 5 by 5 pixels, hence the 25 taken off below. The third rectangle has no
  // width and must add nothing.
  RECT rs[] = {{0, 0, 10, 10}, {5, 5, 15, 15}, {0, 0, 0, 5}};
  RgnHolder r(GdiCreateRegionFromRects(rs, 3));
  auto out = GdiRegionRects(r);
  // Non-overlapping, banded: every point counted once.
  int area = 0;
  for (auto& x : out) area += (x.right - x.left) * (x.bottom - x.top);
  EXPECT_EQ(area, 100 + 100 - 25);
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_TRUE(out[i].top > out[i - 1].top || (out[i].top == out[i - 1].top && out[i].left >= out[i - 1].right));
}

TEST(Rect, Helpers) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{5, 5, 10, 10}));
  RECT c{10, 0, 20, 10};
  EXPECT_FALSE(IntersectRect(&r, &a, &c));  // touching edges share no pixel
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
  RECT empty{};
  // An empty rectangle is ignored. Were it counted, its corner 0,0 would stretch the result to the
  // origin.
  UnionRect(&r, &empty, &b);
  EXPECT_EQ(r, b);
  EXPECT_TRUE(PtInRect(&a, {0, 0}));
  EXPECT_FALSE(PtInRect(&a, {10, 5}));
  EXPECT_FALSE(PtInRect(&a, {5, 10}));
  // A negative amount shrinks: x goes from 5..20 to 7..18, while y grows from 5..20 to 4..21.
  InflateRect(&r, -2, 1);
  EXPECT_EQ(r, (RECT{7, 4, 18, 21}));
  OffsetRect(&r, -7, -4);
  EXPECT_EQ(r, (RECT{0, 0, 11, 17}));
}

// A side can be cut off only where b spans the whole of a in the other direction: {6,-5,20,20}
// covers the full height, so 0..6 remains.
TEST(Rect, SubtractRemovesOnlyWholeSides) {
  struct Case {
    RECT a, b, want;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 0, 4, 10}, {4, 0, 10, 10}},
      {{0, 0, 10, 10}, {6, -5, 20, 20}, {0, 0, 6, 10}},
      {{0, 0, 10, 10}, {0, 0, 10, 3}, {0, 3, 10, 10}},
      {{0, 0, 10, 10}, {2, 2, 5, 5}, {0, 0, 10, 10}},  // a hole is not a rectangle
      {{0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    RECT r;
    SubtractRect(&r, &c.a, &c.b);
    EXPECT_EQ(r, c.want);
  }
}

TEST(Rect, MulDivRoundsHalfAwayFromZero) {
  EXPECT_EQ(MulDiv(10, 3, 4), 8);   // 7.5
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  EXPECT_EQ(MulDiv(9, 96, 72), 12);
  // Both a zero divisor and a result too large for an int, here 4000000000, are reported as -1.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(MulDiv(2000000000, 2, 1), -1);
}

}  // namespace
