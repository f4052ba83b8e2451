/*
 * These tests check the raster side of the GDI layer: raster operations, lines, shapes, clipping,
 * coordinate mapping, bitmap copies, DIB access, brushes and handle lifetimes. They mostly draw
 * through a DC on a small MemCanvas and then read the bitmap through At, Count, Ink or Map, which
 * ignore the DC's clip and mapping, and compare with values worked out by hand or by a formula.
 * Where a pen, brush or bitmap is made for a test, it is taken out of the DC before it is deleted,
 * because a selected bitmap cannot be deleted and some tests check exactly that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "GdiTestUtil.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Applies a byte operation to the three channels of COLORREFs.
COLORREF PerByte(COLORREF p, COLORREF s, COLORREF d, const std::function<unsigned(unsigned, unsigned, unsigned)>& f) {
  COLORREF out = 0;
  // Each channel is handled as a byte of its own. The formulas work on unsigned values, so ~0xCC
  // gives 0xFFFFFF33; the mask cuts this to 0x33 before it is shifted, otherwise the high bits
  // would spill into the other channels.
  for (int shift = 0; shift < 24; shift += 8)
    out |= (f((p >> shift) & 0xFF, (s >> shift) & 0xFF, (d >> shift) & 0xFF) & 0xFF) << shift;
  return out;
}

struct RopCase {
  const char* name;
  DWORD rop;
  std::function<unsigned(unsigned, unsigned, unsigned)> f;  // (P, S, D)
};

TEST(Raster, TernaryOperationsMatchTheirFormulas) {
  // The red bytes 0xF0, 0xCC and 0xAA hold all eight combinations of a P, S and D bit, so the red
  // result is the operation's full truth table. For DSPDxax, 0xAA ^ (0xCC & (0xF0 ^ 0xAA)) is
  // 0xE2, the same as the third byte of its code 0x00E20746.
  const COLORREF P = RGB(0xF0, 0x5A, 0x0F), S = RGB(0xCC, 0x0F, 0x55), D = RGB(0xAA, 0x33, 0xF0);
  const RopCase cases[] = {
      {"SRCCOPY", SRCCOPY, [](unsigned, unsigned s, unsigned) { return s; }},
      {"SRCPAINT", SRCPAINT, [](unsigned, unsigned s, unsigned d) { return s | d; }},
      {"SRCAND", SRCAND, [](unsigned, unsigned s, unsigned d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](unsigned, unsigned s, unsigned d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](unsigned, unsigned s, unsigned d) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](unsigned, unsigned s, unsigned) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](unsigned, unsigned s, unsigned d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](unsigned p, unsigned s, unsigned) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](unsigned, unsigned s, unsigned d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](unsigned p, unsigned, unsigned) { return p; }},
      {"PATPAINT", PATPAINT, [](unsigned p, unsigned s, unsigned d) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](unsigned p, unsigned, unsigned d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](unsigned, unsigned, unsigned d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](unsigned, unsigned, unsigned) { return 0u; }},
      {"WHITENESS", WHITENESS, [](unsigned, unsigned, unsigned) { return 0xFFu; }},
      {"DSPDxax", 0x00E20746, [](unsigned p, unsigned s, unsigned d) { return d ^ (s & (p ^ d)); }},
      {"PSDPxax", 0x00B8074A, [](unsigned p, unsigned s, unsigned d) { return p ^ (s & (d ^ p)); }},
  };
  for (const auto& c : cases) {
    MemCanvas src(4, 4, S), dst(4, 4, D);
    HBRUSH br = CreateSolidBrush(P);
    HGDIOBJ old = SelectObject(dst.dc, br);
    // The copy covers 2 x 2 pixels from (1, 1) and leaves a one-pixel margin of D, which the last
    // two checks use to catch writes outside the rectangle.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
    SelectObject(dst.dc, old);
    DeleteObject(br);
    EXPECT_EQ(dst.At(1, 1), PerByte(P, S, D, c.f)) << c.name;
    EXPECT_EQ(dst.At(2, 2), PerByte(P, S, D, c.f)) << c.name;
    EXPECT_EQ(dst.At(0, 0), D) << c.name << " wrote outside its rectangle";
    EXPECT_EQ(dst.At(3, 3), D) << c.name << " wrote outside its rectangle";
  }
}

// A drawing mode combines only the pen and the destination, so the formulas here take two values.
// On the red channel R2_XORPEN gives 0xF0 ^ 0xAA = 0x5A.
TEST(Raster, BinaryPenModesOnALine) {
  const COLORREF pen = RGB(0xF0, 0x5A, 0x0F), D = RGB(0xAA, 0x33, 0xF0);
  struct Case {
    int mode;
    std::function<unsigned(unsigned, unsigned)> f;
  } cases[] = {
      {R2_COPYPEN, [](unsigned p, unsigned) { return p; }},
      {R2_XORPEN, [](unsigned p, unsigned d) { return p ^ d; }},
      {R2_NOT, [](unsigned, unsigned d) { return ~d; }},
      {R2_MASKPEN, [](unsigned p, unsigned d) { return p & d; }},
      {R2_MERGEPEN, [](unsigned p, unsigned d) { return p | d; }},
      {R2_NOTCOPYPEN, [](unsigned p, unsigned) { return ~p; }},
      {R2_NOTXORPEN, [](unsigned p, unsigned d) { return ~(p ^ d); }},
      {R2_NOP, [](unsigned, unsigned d) { return d; }},
      {R2_BLACK, [](unsigned, unsigned) { return 0u; }},
      {R2_WHITE, [](unsigned, unsigned) { return 0xFFu; }},
  };
  for (const auto& c : cases) {
    MemCanvas m(8, 3, D);
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    HGDIOBJ old = SelectObject(m.dc, p);
    SetROP2(m.dc, c.mode);
    MoveToEx(m.dc, 0, 1, nullptr);
    LineTo(m.dc, 8, 1);
    SelectObject(m.dc, old);
    DeleteObject(p);
    // PerByte wants a function of three values, so the lambda drops the unused source, passed as
    // 0, and hands pen and destination on.
    EXPECT_EQ(m.At(3, 1), PerByte(pen, 0, D, [&](unsigned a, unsigned, unsigned d) { return c.f(a, d); }))
        << "mode " << c.mode;
    EXPECT_EQ(m.At(3, 0), D);
  }
}

TEST(Raster, OnePixelLinesLeaveOutTheirLastPixel) {
  MemCanvas m(12, 12);
  HGDIOBJ old = SelectObject(m.dc, GetStockObject(BLACK_PEN));
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(m.At(x, 0), kBlack) << x;
  EXPECT_EQ(m.At(10, 0), kWhite);
  MoveToEx(m.dc, 11, 11, nullptr);
  LineTo(m.dc, 11, 2);  // upwards
  // The line runs from y = 11 up to y = 2, so 11 to 3 are drawn and 2 is left out. The omitted
  // pixel is the end of the line in drawing direction, not the lower or right one.
  for (int y = 3; y <= 11; ++y) EXPECT_EQ(m.At(11, y), kBlack) << y;
  EXPECT_EQ(m.At(11, 2), kWhite);
  MoveToEx(m.dc, 0, 2, nullptr);
  LineTo(m.dc, 5, 7);  // 45 degrees
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.At(i, 2 + i), kBlack) << i;
  EXPECT_EQ(m.At(5, 7), kWhite);
  POINT cur;
  GetCurrentPositionEx(m.dc, &cur);
  // The current position is the end point although its pixel was not drawn. A following LineTo
  // starts there and draws it, so joined lines touch the shared pixel once, which matters for XOR
  // modes.
  EXPECT_EQ(cur, (POINT{5, 7}));
  SelectObject(m.dc, old);
}

TEST(Raster, XorDottedLineTwiceRestores) {
  MemCanvas m(40, 10, RGB(12, 34, 56));
  HPEN p = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ old = SelectObject(m.dc, p);
  // R2_NOT inverts the destination, so drawing the same pixels twice gives back the picture.
  SetROP2(m.dc, R2_NOT);
  SetBkMode(m.dc, TRANSPARENT);  // gaps keep the picture
  auto before = m.All();
  MoveToEx(m.dc, 0, 5, nullptr);
  LineTo(m.dc, 40, 5);
  EXPECT_NE(m.All(), before);
  // Dotted: some pixels of the line are left alone.
  int changed = 0;
  for (int x = 0; x < 40; ++x) changed += m.At(x, 5) != RGB(12, 34, 56);
  EXPECT_GT(changed, 10);
  EXPECT_LT(changed, 40);
  // The first line left the current position at (40, 5). Moving back makes the second line start
  // at the same pixel, so its dots fall on the same places.
  MoveToEx(m.dc, 0, 5, nullptr);
  LineTo(m.dc, 40, 5);
  EXPECT_EQ(m.All(), before);
  SelectObject(m.dc, old);
  DeleteObject(p);
}

// One-pixel styled pens: the pattern runs on along a figure, round its
// corners and in every direction; gaps take the background colour when
// it is opaque.
TEST(Raster, StyledLinesFollowTheirPattern) {
  const COLORREF kRed = RGB(255, 0, 0), kBg = RGB(12, 34, 56);
  struct Case {
    int style;
    std::vector<int> dashes;  // on, off, on, off ...
  } cases[] = {{PS_DOT, {3, 3}}, {PS_DASHDOT, {9, 6, 3, 6}}, {PS_ALTERNATE, {1, 1}}};
  for (const Case& c : cases) {
    // One full period of the pattern in pixels, such as 9 + 6 + 3 + 6 = 24 for PS_DASHDOT.
    int total = 0;
    for (int d : c.dashes) total += d;
    // Tells whether pixel k of the figure is in a dash. It reduces k to one period and takes off
    // run lengths until the rest fits; even runs are dashes. For PS_DASHDOT, k = 16 leaves 7 and
    // then 1, which lies in the third run, so it is on.
    auto on = [&](int k) {
      int p = k % total;
      for (size_t i = 0; i < c.dashes.size(); ++i) {
        if (p < c.dashes[i]) return i % 2 == 0;
        p -= c.dashes[i];
      }
      // Not reached, as p starts below the sum of the runs.
      return true;
    };
    MemCanvas m(40, 40, kBg);
    HPEN pen = CreatePen(c.style, 1, kBlack);
    HGDIOBJ old = SelectObject(m.dc, pen);
    SetBkMode(m.dc, OPAQUE);
    SetBkColor(m.dc, kRed);
    // Right, down, left, up: 30 + 30 + 25 + 20 pixels, the end left out.
    POINT path[] = {{2, 3}, {32, 3}, {32, 33}, {7, 33}, {7, 13}};
    Polyline(m.dc, path, 5);
    SelectObject(m.dc, old);
    DeleteObject(pen);
    // Runs on over all four sides without a reset, because the pattern is expected to continue
    // round the corners.
    int k = 0;
    for (int i = 0; i + 1 < 5; ++i) {
      POINT a = path[i], b = path[i + 1];
      // The signs give a step of -1, 0 or 1 per axis. The walk meets b exactly because each side
      // is horizontal or vertical; a side with another slope would need a different walk.
      int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
      // Stops before b, which is the first pixel of the next side, so a corner is counted once.
      for (POINT p = a; p.x != b.x || p.y != b.y; p.x += sx, p.y += sy, ++k)
        ASSERT_EQ(m.At(p.x, p.y), on(k) ? kBlack : kRed) << c.style << " pixel " << k;
    }
    EXPECT_EQ(m.At(7, 13), kBg) << c.style;
  }
}

TEST(Raster, WideXorRubberBandTwiceRestores) {
  MemCanvas m(40, 40, RGB(12, 34, 56));
  auto before = m.All();
  HPEN p = CreatePen(PS_DOT, 5, kBlack);  // wide pens draw solid
  HGDIOBJ old = SelectObject(m.dc, p);
  SetROP2(m.dc, R2_NOT);
  POINT pts[3] = {{3, 3}, {35, 20}, {8, 36}};
  Polyline(m.dc, pts, 3);
  EXPECT_NE(m.All(), before);
  // (35, 20) is the corner where both segments overlap. Under R2_NOT a pixel touched twice in one
  // call would return to its old colour, so the joint must be inverted just once.
  EXPECT_NE(m.At(35, 20), RGB(12, 34, 56));
  Polyline(m.dc, pts, 3);
  EXPECT_EQ(m.All(), before);
  SelectObject(m.dc, old);
  DeleteObject(p);
}

TEST(Raster, RectangleOutlineFillAndNullPen) {
  MemCanvas m(8, 8);
  HBRUSH br = CreateSolidBrush(kRed);
  HGDIOBJ ob = SelectObject(m.dc, br);
  // Right and bottom are exclusive: the outline lies on columns 1 to 5 and rows 1 to 4, which
  // leaves a 3 x 2 inside for the brush.
  Rectangle(m.dc, 1, 1, 6, 5);
  auto map = m.Map({{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}});
  std::vector<std::string> want = {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..",
                                   "........", "........", "........"};
  EXPECT_EQ(map, want);
  MemCanvas n(8, 8);
  SelectObject(n.dc, br);
  HGDIOBJ op = SelectObject(n.dc, GetStockObject(NULL_PEN));
  Rectangle(n.dc, 1, 1, 6, 5);
  EXPECT_EQ(n.Ink(kWhite), (RECT{1, 1, 5, 4}));  // one pixel smaller without a pen
  // br is selected in both DCs and has to leave both before DeleteObject. The brush n.dc had at
  // first was not kept, so a stock brush takes its place.
  SelectObject(n.dc, op);
  SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(m.dc, ob);
  DeleteObject(br);
}

TEST(Raster, FillAndFrameRectAreExclusiveOfRightAndBottom) {
  MemCanvas m(10, 10);
  RECT r{2, 3, 7, 6};
  FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Ink(kWhite), r);
  EXPECT_EQ(m.Count(kBlack), 15);
  MemCanvas f(10, 10);
  FrameRect(f.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A frame one pixel wide on a 5 x 3 rectangle: two full rows of five, and two side pixels in the
  // single row between them, 12 in all.
  EXPECT_EQ(f.Count(kBlack), 2 * 5 + 2 * 1);
  // A system colour index + 1 stands for its brush.
  FillRect(f.dc, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
  // The fill covers the frame and its inside. The added 1 keeps colour index 0 from looking like a
  // null brush handle.
  EXPECT_EQ(f.At(3, 4), GetSysColor(COLOR_BTNFACE));
}

TEST(Raster, FocusRectTwiceLeavesTheBitmapUnchanged) {
  MemCanvas m(20, 12, RGB(200, 100, 50));
  // Puts differing colours under the top edge, so that restoring is tested on more than one
  // background colour.
  for (int x = 0; x < 20; x += 3) SetPixel(m.dc, x, 2, RGB(1, 2, 3));
  // All() lists the pixels row by row, so with 20 columns pixel (3, 2) is element 2 * 20 + 3.
  auto before = m.All();
  RECT r{2, 2, 17, 10};
  DrawFocusRect(m.dc, &r);
  auto once = m.All();
  EXPECT_NE(once, before);
  // Dotted: alternate pixels of the top edge.
  EXPECT_NE(m.At(2, 2) == before[2 * 20 + 2], m.At(3, 2) == before[2 * 20 + 3]);
  EXPECT_EQ(m.At(5, 5), RGB(200, 100, 50));  // inside untouched
  DrawFocusRect(m.dc, &r);
  EXPECT_EQ(m.All(), before);
}

TEST(Raster, ClippingRectanglesRegionsAndSaveRestore) {
  MemCanvas m(20, 20);
  int level = SaveDC(m.dc);
  EXPECT_EQ(IntersectClipRect(m.dc, 5, 5, 15, 15), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(m.dc, 8, 8, 12, 12), COMPLEXREGION);
  RECT all{0, 0, 20, 20};
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Ink(kWhite), (RECT{5, 5, 15, 15}));
  // The clip is 10 x 10 with a 4 x 4 hole, so 84 pixels are painted. The hole does not change the
  // bounding box, which is why Ink and GetClipBox still report {5, 5, 15, 15}.
  EXPECT_EQ(m.Count(kBlack), 100 - 16);
  EXPECT_EQ(m.At(9, 9), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{5, 5, 15, 15}));
  RECT cell{0, 0, 4, 4};
  EXPECT_FALSE(RectVisible(m.dc, &cell));
  // GetClipRgn copies into a region that must already exist, hence the empty one. It returns 1
  // when a clip is set and 0 when there is none.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(m.dc, saved), 1);
  RestoreDC(m.dc, level);
  EXPECT_EQ(GetClipRgn(m.dc, saved), 0);  // no clip after restoring
  EXPECT_TRUE(RectVisible(m.dc, &cell));
  // A region selected as the clip is in device units, unaffected by origins.
  HRGN tri;
  POINT pts[3] = {{0, 0}, {20, 0}, {0, 20}};
  tri = CreatePolygonRgn(pts, 3, WINDING);
  SelectClipRgn(m.dc, tri);
  // Moves the fill to device (3, 3) but leaves the triangle at the device origin. Pixel (3, 3)
  // lies in the triangle and is painted; (19, 19) is in the moved rectangle but beyond the slanted
  // side.
  SetViewportOrgEx(m.dc, 3, 3, nullptr);
  MemCanvas n(1, 1);
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(m.At(19, 19), kWhite);
  EXPECT_EQ(m.At(3, 3), RGB(128, 128, 128));
  SelectClipRgn(m.dc, nullptr);
  DeleteObject(tri);
  DeleteObject(saved);
}

TEST(Raster, ViewportAndWindowOriginsMoveDrawing) {
  MemCanvas m(20, 20);
  // Logical (0, 0) now falls on device (5, 6). GetPixel uses the same mapping as SetPixel, so only
  // At can prove where the pixel really went.
  SetViewportOrgEx(m.dc, 5, 6, nullptr);
  SetPixel(m.dc, 0, 0, kBlack);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), kBlack);
  SetViewportOrgEx(m.dc, 0, 0, nullptr);
  EXPECT_EQ(m.At(5, 6), kBlack);
  // The window origin is subtracted: logical 2 becomes device 0, so {2, 2, 4, 4} paints {0, 0, 2,
  // 2}.
  SetWindowOrgEx(m.dc, 2, 2, nullptr);
  RECT r{2, 2, 4, 4};
  FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetWindowOrgEx(m.dc, 0, 0, nullptr);
  EXPECT_EQ(m.At(0, 0), kBlack);
  EXPECT_EQ(m.At(1, 1), kBlack);
  EXPECT_EQ(m.At(2, 2), kWhite);
}

TEST(Raster, AnisotropicMappingScales) {
  MemCanvas m(40, 40);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExtEx(m.dc, 10, 10, nullptr);
  SetViewportExtEx(m.dc, 30, 20, nullptr);
  RECT r{1, 1, 3, 3};
  FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The scale is 30 / 10 = 3 across and 20 / 10 = 2 down, so {1, 1, 3, 3} becomes {3, 2, 9, 6}.
  EXPECT_EQ(m.Ink(kWhite), (RECT{3, 2, 9, 6}));
  POINT p{10, 10};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p, (POINT{30, 20}));
  DPtoLP(m.dc, &p, 1);
  EXPECT_EQ(p, (POINT{10, 10}));
  // Going back to MM_TEXT also resets the extents to 1 : 1, as the next check shows.
  SetMapMode(m.dc, MM_TEXT);
  SIZE ext;
  GetWindowExtEx(m.dc, &ext);
  EXPECT_EQ(ext, (SIZE{1, 1}));
}

TEST(Raster, MonochromeConversionsUseTheDcColours) {
  // Mono to colour: 0 bits take the destination's text colour, 1 bits its background.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  // Only pixel 1 is set; pixel 0 keeps its 0 bit, so the copy below shows both conversions.
  SetPixel(mdc, 1, 0, kWhite);
  MemCanvas c(2, 1);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, RGB(0, 0, 255));
  BitBlt(c.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(1, 0), RGB(0, 0, 255));
  // Colour to mono: the source background colour becomes 1 (white), the rest 0.
  MemCanvas src(2, 1, RGB(9, 9, 9));
  SetPixel(src.dc, 0, 0, RGB(0, 255, 0));
  // The background colour of the source DC decides here, not that of the destination: the green
  // pixel matches it and turns white, and the grey one turns black.
  SetBkColor(src.dc, RGB(0, 255, 0));
  BitBlt(mdc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  // A bitmap created compatible with a fresh memory DC is monochrome.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP cb = CreateCompatibleBitmap(fresh, 4, 4);
  BITMAP bm;
  GetObject(cb, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(cb);
  DeleteDC(fresh);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(Raster, StretchAndTransparentCopies) {
  MemCanvas src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kBlack);
  MemCanvas dst(4, 4, RGB(0, 0, 255));
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), kRed);
  // At twice the size each source pixel fills a 2 x 2 block, so (1, 1) still shows source (0, 0),
  // while (2, 0) already shows the white source (1, 0).
  EXPECT_EQ(dst.At(1, 1), kRed);
  EXPECT_EQ(dst.At(2, 0), kWhite);
  EXPECT_EQ(dst.At(3, 3), kBlack);
  // Mirrored by a negative width.
  StretchBlt(dst.dc, 3, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The copy starts at x = 3 and runs left over four columns, so source column 0 lands on column
  // 3.
  EXPECT_EQ(dst.At(3, 0), kRed);
  MemCanvas t(2, 2, RGB(0, 0, 255));
  TransparentBlt(t.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, kWhite);
  EXPECT_EQ(t.At(0, 0), kRed);
  // The white source pixel equals the transparent colour, so the blue of the destination stays.
  EXPECT_EQ(t.At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(t.At(1, 1), kBlack);
}

// A row or column of three colours stretched to twice its length, mirrored
// or not, with and without a transparent colour: each destination pixel
// takes the source pixel it falls on, whole rows and columns alike.
TEST(Raster, StretchedCopiesTakeTheSourcePixelEachPixelFallsOn) {
  constexpr COLORREF kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kBack = RGB(9, 9, 9);
  const COLORREF row[] = {kRed, kGreen, kBlue};
  struct Case {
    const char* name;
    bool vertical, mirrored, transparent;
    std::vector<COLORREF> expected;  // along the six destination pixels
  };
  const Case cases[] = {
      {"across", false, false, false, {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
      {"across, mirrored", false, true, false, {kBlue, kBlue, kGreen, kGreen, kRed, kRed}},
      {"down", true, false, false, {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
      {"down, mirrored", true, true, false, {kBlue, kBlue, kGreen, kGreen, kRed, kRed}},
      {"across, green left out", false, false, true, {kRed, kRed, kBack, kBack, kBlue, kBlue}},
      {"down, green left out", true, false, true, {kRed, kRed, kBack, kBack, kBlue, kBlue}},
  };
  for (const Case& c : cases) {
    MemCanvas src(c.vertical ? 1 : 3, c.vertical ? 3 : 1);
    for (int i = 0; i < 3; ++i) SetPixel(src.dc, c.vertical ? 0 : i, c.vertical ? i : 0, row[i]);
    const int w = c.vertical ? 1 : 6, h = c.vertical ? 6 : 1;
    // One pixel larger on every side than the copy, so that the corners show any write outside the
    // target.
    MemCanvas dst(w + 2, h + 2, kBack);
    // A negative extent runs from the far edge back.
    const int x = c.mirrored && !c.vertical ? w : 1, y = c.mirrored && c.vertical ? h : 1;
    // A mirrored copy starts on its last pixel: across, x is 6 and the width -6, which covers
    // columns 6 down to 1. The target is therefore the same as in the plain case and only the
    // order of the colours turns round.
    const int dw = c.mirrored && !c.vertical ? -w : w, dh = c.mirrored && c.vertical ? -h : h;
    const int sw = c.vertical ? 1 : 3, sh = c.vertical ? 3 : 1;
    if (c.transparent) TransparentBlt(dst.dc, x, y, dw, dh, src.dc, 0, 0, sw, sh, kGreen);
    else StretchBlt(dst.dc, x, y, dw, dh, src.dc, 0, 0, sw, sh, SRCCOPY);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(dst.At(c.vertical ? 1 : 1 + i, c.vertical ? 1 + i : 1), c.expected[static_cast<size_t>(i)])
          << c.name << ", pixel " << i;
    EXPECT_EQ(dst.At(0, 0), kBack) << c.name << " wrote outside its rectangle";
    EXPECT_EQ(dst.At(w + 1, h + 1), kBack) << c.name << " wrote outside its rectangle";
  }
}

TEST(Raster, OverlappingBlitCopiesTheOriginal) {
  MemCanvas m(6, 1);
  for (int x = 0; x < 6; ++x) SetPixel(m.dc, x, 0, RGB(x * 10, 0, 0));
  // Source and destination share pixels. A plain copy from left to right would read pixels it had
  // already overwritten and spread pixel 0 over the row; expected is the old row moved by one, so
  // pixel 3 becomes RGB(20, 0, 0).
  BitBlt(m.dc, 1, 0, 5, 1, m.dc, 0, 0, SRCCOPY);  // scroll right by one
  for (int x = 1; x < 6; ++x) EXPECT_EQ(m.At(x, 0), RGB((x - 1) * 10, 0, 0));
}

TEST(Raster, DibSectionBitsAndDrawingStayInStep) {
  for (bool topDown : {false, true}) {
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = 3;
    // A negative height means that the first row in memory is the top one; with a positive height
    // the bottom row comes first. topRow and bottomRow follow from this.
    bi.bmiHeader.biHeight = topDown ? -2 : 2;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    auto* b = static_cast<unsigned char*>(bits);
    // DIB rows are padded to a multiple of four bytes, so three 24-bit pixels take 12 bytes, not
    // 9.
    int stride = DibRowBytes(3, 24);
    // Top-left pixel red, written through the bits.
    int topRow = topDown ? 0 : 1;
    // The bytes of a 24-bit pixel are blue, green, red, so offset 2 is the red of pixel 0 and
    // offset 6 the blue of pixel 2.
    b[topRow * stride + 2] = 255;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed) << topDown;
    SetPixel(dc, 2, 1, RGB(0, 0, 255));
    int bottomRow = topDown ? 1 : 0;
    EXPECT_EQ(b[bottomRow * stride + 6], 255) << topDown;  // blue byte of pixel (2, 1)
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
}

TEST(Raster, DibBitsRoundTripAtEveryDepth) {
  MemCanvas m(5, 3);
  const COLORREF colours[] = {kBlack, kWhite, kRed, RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(m.dc, x, y, colours[(x + y) % 5]);
  SelectObject(m.dc, m.old);  // bits are read from an unselected bitmap
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    // Depths up to 8 bits have a colour table after the header. BITMAPINFO has room for one entry
    // only, so the buffer allows for the 256 that 8 bits can need.
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = BITMAPINFOHEADER{};
    bi->bmiHeader.biWidth = 5;
    bi->bmiHeader.biHeight = 3;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    std::vector<unsigned char> bits(static_cast<size_t>(DibRowBytes(5, bpp)) * 3);
    ASSERT_EQ(GetDIBits(m.dc, m.bmp, 0, 3, bits.data(), bi, DIB_RGB_COLORS), 3) << bpp;
    // Filled with a colour that is not in the picture, so a pixel SetDIBits failed to write would
    // be noticed.
    HBITMAP copy = GdiCreateSurfaceBitmap(5, 3, RGB(7, 7, 7));
    ASSERT_EQ(SetDIBits(nullptr, copy, 0, 3, bits.data(), bi, DIB_RGB_COLORS), 3) << bpp;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        COLORREF want = colours[(x + y) % 5];
        // One bit holds just two colours: white stays white, and red, green and blue are expected
        // to become black.
        if (bpp == 1) want = (want == kWhite) ? kWhite : kBlack;
        EXPECT_EQ(GetPixel(dc, x, y), want) << bpp << " bits at " << x << "," << y;
      }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(copy);
  }
  // Selects the bitmap again and keeps the handle it replaces, because the MemCanvas destructor
  // selects old into the DC before it deletes the bitmap.
  m.old = SelectObject(m.dc, m.bmp);
}

TEST(Raster, HatchBrushesHonourTheBackgroundMode) {
  MemCanvas a(8, 8), b(8, 8);
  HBRUSH h = CreateHatchBrush(HS_CROSS, kBlack);
  RECT r{0, 0, 8, 8};
  SetBkColor(a.dc, kRed);
  SetBkMode(a.dc, OPAQUE);
  FillRect(a.dc, &r, h);
  // In one 8 x 8 tile the cross is a full row and a full column that share a pixel: 8 + 8 - 1 =
  // 15. The other 49 take the background colour when opaque and keep the canvas when transparent.
  EXPECT_EQ(a.Count(kBlack), 15);
  EXPECT_EQ(a.Count(kRed), 64 - 15);
  SetBkMode(b.dc, TRANSPARENT);
  FillRect(b.dc, &r, h);
  EXPECT_EQ(b.Count(kBlack), 15);
  EXPECT_EQ(b.Count(kWhite), 64 - 15);
  DeleteObject(h);
}

TEST(Raster, PatternBrushFromAMonochromeBitmapTilesTextAndBackColours) {
  WORD rows[8];
  // A row of 8 one-bit pixels still takes a whole WORD. Both bytes are equal, so the byte order of
  // the WORD has no effect on the pattern.
  for (int i = 0; i < 8; ++i) rows[i] = (i % 2) ? 0x5555 : 0xAAAA;  // checkerboard, WORD-aligned rows
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(pat);
  MemCanvas m(4, 2);
  SetTextColor(m.dc, kRed);
  SetBkColor(m.dc, RGB(0, 0, 255));
  RECT r{0, 0, 4, 2};
  FillRect(m.dc, &r, br);
  // Bit 1 = background colour, bit 0 = text colour; 0xAA starts with a set bit.
  EXPECT_EQ(m.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(m.At(1, 0), kRed);
  // The second row is 0x55, which starts with a clear bit, so the colours are swapped against the
  // first row.
  EXPECT_EQ(m.At(0, 1), kRed);
  DeleteObject(br);
  DeleteObject(pat);
}

TEST(Raster, ShapesStayInsideTheirBoxes) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
  } cases[] = {
      {"Ellipse", [](HDC dc) { Ellipse(dc, 2, 3, 18, 13); }},
      {"RoundRect", [](HDC dc) { RoundRect(dc, 2, 3, 18, 13, 6, 6); }},
      {"Pie", [](HDC dc) { Pie(dc, 2, 3, 18, 13, 18, 8, 10, 3); }},
      {"Chord", [](HDC dc) { Chord(dc, 2, 3, 18, 13, 18, 8, 2, 8); }},
      {"Arc", [](HDC dc) { Arc(dc, 2, 3, 18, 13, 18, 8, 2, 8); }},
  };
  for (const auto& c : cases) {
    MemCanvas m(20, 16);
    HGDIOBJ ob = SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
    c.draw(m.dc);
    RECT ink = m.Ink(kWhite);
    // Ink's right and bottom are exclusive, as are those of the box, so the limits 18 and 13 can
    // be compared directly.
    EXPECT_GE(ink.left, 2) << c.name;
    EXPECT_GE(ink.top, 3) << c.name;
    EXPECT_LE(ink.right, 18) << c.name;
    EXPECT_LE(ink.bottom, 13) << c.name;
    // Guards against a shape that passes the box checks merely because little or nothing was
    // drawn.
    EXPECT_GT(m.Count(kBlack), 6) << c.name;
    SelectObject(m.dc, ob);
  }
  // The counter-clockwise arc from the right to the left end is the top half.
  MemCanvas a(20, 16);
  Arc(a.dc, 2, 3, 18, 13, 18, 8, 2, 8);
  // The middle of the box is at y = (3 + 13) / 2 = 8, so ink that ends above 10 belongs to the
  // upper half; the lower half would reach down to about 13.
  EXPECT_LT(a.Ink(kWhite).bottom, 10);
}

TEST(Raster, PolygonFillsItsInteriorAndOutline) {
  MemCanvas m(12, 12);
  HGDIOBJ ob = SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
  POINT tri[3] = {{1, 1}, {10, 1}, {1, 10}};
  Polygon(m.dc, tri, 3);
  EXPECT_EQ(m.At(1, 1), kBlack);
  EXPECT_EQ(m.At(3, 3), RGB(128, 128, 128));
  EXPECT_EQ(m.At(9, 9), kWhite);
  // The outline includes the corners at x = 10 and y = 10, so the exclusive bounds are 11. The
  // slanted side is x + y = 11, which puts (3, 3) inside and (9, 9) outside.
  EXPECT_EQ(m.Ink(kWhite), (RECT{1, 1, 11, 11}));
  SelectObject(m.dc, ob);
}

TEST(Raster, FiguresFarLargerThanTheBitmapStillDraw) {
  MemCanvas m(20, 20);
  HGDIOBJ ob = SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
  Ellipse(m.dc, -20000, -20000, 20000, 20000);  // the bitmap is deep inside
  EXPECT_EQ(m.At(10, 10), RGB(128, 128, 128));
  POINT big[3] = {{-50000, -50000}, {50000, 0}, {-50000, 50000}};
  // Another brush than for the ellipse, so that the black pixel proves the polygon was filled too.
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  Polygon(m.dc, big, 3);
  EXPECT_EQ(m.At(10, 10), RGB(0, 0, 0));
  SelectObject(m.dc, ob);
}

TEST(Raster, WidePensAreCentredOnTheLine) {
  MemCanvas m(20, 20);
  HPEN p = CreatePen(PS_SOLID, 5, kBlack);
  HGDIOBJ op = SelectObject(m.dc, p);
  MoveToEx(m.dc, 10, 2, nullptr);
  LineTo(m.dc, 10, 17);
  SelectObject(m.dc, op);
  DeleteObject(p);
  // Five pixels centred on x = 10 are columns 8 to 12. Row 9 is far enough from both ends that the
  // shape of the line's caps plays no part.
  for (int x = 8; x <= 12; ++x) EXPECT_EQ(m.At(x, 9), kBlack) << x;
  EXPECT_EQ(m.At(7, 9), kWhite);
  EXPECT_EQ(m.At(13, 9), kWhite);
}

TEST(Raster, TargetDcDrawsAtItsOriginWithinItsLimit) {
  HBITMAP surface = GdiCreateSurfaceBitmap(30, 30);
  HRGN limit = CreateRectRgn(10, 10, 20, 20);
  // The DC's (0, 0) lies on surface pixel (10, 10), while the limit is given in surface
  // coordinates. The region is deleted right away, yet later drawing must still stop at it.
  HDC dc = GdiCreateTargetDC(surface, 10, 10, limit);
  DeleteObject(limit);
  RECT all{-50, -50, 50, 50};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT damage = GdiTakeDamage(dc);
  // The fill reaches from -40 to 60 on the surface and is cut to the limit. Damage comes back in
  // surface coordinates, and taking it clears it, so the second call returns an empty rectangle.
  EXPECT_EQ(damage, (RECT{10, 10, 20, 20}));
  EXPECT_TRUE(IsRectEmpty(&(damage = GdiTakeDamage(dc))));
  // The application clip narrows within the limit, in DC coordinates.
  IntersectClipRect(dc, 0, 0, 3, 3);
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 3, 3}));
  GdiPixels px;
  ASSERT_TRUE(GdiGetBitmapPixels(surface, &px));
  // Stride is in bytes and the pixels are 32 bits wide, hence the division by 4; the mask drops
  // the top byte, which is not colour. Pixels 9 and 20 lie just outside the limit and 10 is its
  // first pixel.
  EXPECT_EQ(px.data[9 * px.stride / 4 + 9] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px.data[10 * px.stride / 4 + 10] & 0xFFFFFF, 0u);
  EXPECT_EQ(px.data[20 * px.stride / 4 + 20] & 0xFFFFFF, 0xFFFFFFu);
  DeleteDC(dc);
  DeleteObject(surface);
}

TEST(Raster, ObjectsAndDcsRejectStaleHandles) {
  HPEN p = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(GetObjectType(p), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_FALSE(DeleteObject(p));
  HDC dc = CreateCompatibleDC(nullptr);
  DeleteDC(dc);
  EXPECT_FALSE(DeleteDC(dc));
  // A deleted DC must be refused rather than used: SelectObject answers with null and GetPixel
  // with CLR_INVALID.
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  // A bitmap selected into a DC cannot be deleted; two DCs may share it.
  MemCanvas m(2, 2);
  EXPECT_FALSE(DeleteObject(m.bmp));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(other, m.bmp), nullptr);
  SetPixel(other, 1, 1, kRed);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), kRed);
  // Deleting the second DC ends its own selection only. The bitmap is still selected in m.dc, so
  // the next DeleteObject has to fail as well.
  DeleteDC(other);
  EXPECT_FALSE(DeleteObject(m.bmp));  // still in m.dc
  LOGPEN lp;
  EXPECT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnColor, kWhite);
}

TEST(Raster, GradientFillRunsFromColourToColour) {
  MemCanvas m(11, 2);
  // TRIVERTEX channels have 16 bits, so 0xFF00 stands for a red of 255. The right edge at 11 is
  // exclusive, and pixel 10 is expected to have the full end colour.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {11, 2, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(m.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(m.At(0, 0), kBlack);
  EXPECT_EQ(m.At(10, 1), kRed);
  // Between the ends only the rising order is checked, so the exact rounding of the steps is left
  // open.
  EXPECT_GT(GetRValue(m.At(6, 0)), GetRValue(m.At(4, 0)));
}

TEST(Raster, ABitmapIsFreedAfterItsDcWasSavedAndRestored) {
  // Restoring a saved state must not count the selected bitmap twice, or the
  // bitmap outlives its DC (every paint that saves and restores leaked one).
  struct Case {
    const char* name;
    std::function<void(HDC, HBITMAP)> use;
  };
  const Case cases[] = {
      {"save and restore", [](HDC dc, HBITMAP) { RestoreDC(dc, SaveDC(dc)); }},
      {"restore relative", [](HDC dc, HBITMAP) {
         SaveDC(dc);
         SaveDC(dc);
         // A negative level counts back from the latest save, so -2 undoes both saves in one call.
         RestoreDC(dc, -2);
       }},
      {"another bitmap in between", [](HDC dc, HBITMAP) {
         int level = SaveDC(dc);
         HBITMAP other = CreateCompatibleBitmap(dc, 2, 2);
         SelectObject(dc, other);
         RestoreDC(dc, level);
         // Restoring selected the first bitmap again, so this one is free and its deletion must
         // succeed.
         EXPECT_TRUE(DeleteObject(other));  // no longer selected
       }},
  };
  for (const Case& c : cases) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(dc, bmp);
    c.use(dc, bmp);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bmp) << c.name;
    SelectObject(dc, old);
    DeleteDC(dc);
    // DeleteObject refuses a bitmap that is still selected somewhere. Success here therefore shows
    // that saving and restoring left no extra selection counted.
    EXPECT_TRUE(DeleteObject(bmp)) << c.name;
  }
}

}  // namespace
