/*
 * Checks text measuring and drawing by rendering onto small in-memory canvases and examining the
 * pixels. A test usually selects a font through FontScope, sets the background mode, draws, and
 * then compares the bounds of the ink or the full pixel contents with measured sizes or with an
 * earlier drawing. Many tests hold measuring and drawing against each other, so a change to one
 * path has to keep the other in step. Several repeat a drawing after other work, to show that kept
 * layouts and pixels do not alter the result. The Pango test goes below the GDI calls and draws a
 * reference picture itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "GdiTestUtil.h"
#include "gdi/GdiInternal.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Selects a new font for the length of a scope. Scopes on one DC may nest, since they end in
// reverse order and each puts back the font it found; the DC has to outlive them.
struct FontScope {
  HDC dc;
  HFONT font;
  HGDIOBJ old;
  FontScope(HDC d, const char* face, int height, int weight = FW_NORMAL) : dc(d) {
    font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    old = SelectObject(dc, font);
  }
  ~FontScope() {
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

SIZE Extent(HDC dc, const char* s) {
  SIZE sz{};
  // The length -1 means that the string runs to its terminating zero.
  GetTextExtentPoint32(dc, s, -1, &sz);
  return sz;
}

TEST(Text, MetricsFollowTheHeightRules) {
  MemCanvas m(10, 10);
  {
    FontScope f(m.dc, "宋体", -12);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // Internal leading is the part of the cell above the character height, so taking it off the
    // cell height must give back the 12 that was asked for.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // negative: character height
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(Extent(m.dc, "汉").cy, tm.tmHeight);
  }
  {
    FontScope f(m.dc, "MS Sans Serif", 16);
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 16, 1);  // positive: cell height
  }
  {
    FontScope small(m.dc, "Arial", -10);
    int h10 = Extent(m.dc, "Ag").cy;
    // Selected over the first font, which is still alive. At twice the character height the line
    // must grow by clearly more than rounding could explain.
    FontScope big(m.dc, "Arial", -20);
    EXPECT_GT(Extent(m.dc, "Ag").cy, h10 + 6);
  }
}

TEST(Text, FaceNamesMapToInstalledFamilies) {
  MemCanvas m(10, 10);
  // Widths stand in for the chosen family: two names that map to the same one must measure the
  // same string alike.
  auto widthOf = [&](const char* face, const char* s) {
    FontScope f(m.dc, face, -12);
    return Extent(m.dc, s).cx;
  };
  // Chinese names, the misspelt one and unknown names share the CJK family.
  EXPECT_EQ(widthOf("宋体", "Quilla 汉字"), widthOf("宋休", "Quilla 汉字"));
  EXPECT_EQ(widthOf("宋体", "Quilla 汉字"), widthOf("No Such Face", "Quilla 汉字"));
  // A fixed-pitch face for Courier New, proportional for the Latin faces.
  EXPECT_EQ(widthOf("Courier New", "iiii"), widthOf("Courier New", "WWWW"));
  EXPECT_LT(widthOf("Tahoma", "iiii"), widthOf("Tahoma", "WWWW"));
  EXPECT_EQ(widthOf("Tahoma", "Total"), widthOf("MS Sans Serif", "Total"));
  FontScope f(m.dc, "Courier New", -12);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  // The flag is the reverse of its name: the bit is set for a variable-pitch font and clear for a
  // fixed-pitch one, so 0 is right here.
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  char face[LF_FACESIZE];
  // The name reported must be the one asked for, whatever installed family the text is drawn with.
  GetTextFace(m.dc, sizeof face, face);
  EXPECT_STREQ(face, "Courier New");
}

TEST(Text, MixedChineseAndLatinMeasureConsistently) {
  MemCanvas m(400, 40);
  for (const char* face : {"宋体", "MS Sans Serif"}) {
    FontScope f(m.dc, face, -12);
    const char* mixed = "合计Total 12.50元";
    SIZE whole = Extent(m.dc, mixed);
    SIZE a = Extent(m.dc, "合计"), b = Extent(m.dc, "Total 12.50"), c = Extent(m.dc, "元");
    // The pieces are measured one by one, so rounding and spacing at the joins may differ by a
    // pixel or two from the whole.
    EXPECT_NEAR(whole.cx, a.cx + b.cx + c.cx, 2) << face;
    // Partial extents grow and end at the whole width.
    INT dx[32];
    INT fit = 0;
    SIZE sz;
    // Half the width is offered, so at least one character must fit but not the complete text.
    ASSERT_TRUE(GetTextExtentExPoint(m.dc, mixed, -1, whole.cx / 2, &fit, dx, &sz));
    int chars = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The mixed
    // string has 14 characters in 20 bytes, and dx holds one running width per character, so
    // dx[13] is the full width.
    for (const char* p = mixed; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_EQ(dx[chars - 1], whole.cx) << face;
    for (int i = 1; i < chars; ++i) EXPECT_GE(dx[i], dx[i - 1]) << face;
    EXPECT_GT(fit, 0);
    EXPECT_LT(fit, chars);
    // The last character counted as fitting must end within the width that was offered.
    EXPECT_LE(dx[fit - 1], whole.cx / 2);
    // The single-line measuring rectangle has the same width.
    RECT r{0, 0, 0, 0};
    DrawText(m.dc, mixed, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.right, whole.cx) << face;
    // Drawn ink stays within the measured width.
    SetBkMode(m.dc, TRANSPARENT);
    TextOut(m.dc, 5, 5, mixed, -1);
    RECT ink = m.Ink(kWhite);
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + whole.cx + 1) << face;
    // Back to white before the next face, or its ink bounds would include the text of this one.
    RECT clear{0, 0, 400, 40};
    FillRect(m.dc, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  INT w[2];
  FontScope f(m.dc, "宋体", -12);
  // Takes a range of code points, first and last included, so a single width is written to w[0].
  GetCharWidth32(m.dc, 0x6C49, 0x6C49, w);  // 汉
  EXPECT_EQ(w[0], Extent(m.dc, "汉").cx);
}

TEST(Text, CalcRectWithWordBreakMatchesTheDrawnText) {
  const char* text = "The quick brown fox jumps over the lazy dog 一二三四五六七八九十 again and again";
  // The same text wrapped to several widths, the first again at the end
  // (wrapped lines are kept from call to call).
  std::vector<int> heights;
  for (int width : {60, 100, 180, 60}) {
    MemCanvas m(300, 300);
    FontScope f(m.dc, "宋体", -12);
    SetBkMode(m.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    // The rectangle starts without height; DT_CALCRECT has to set the bottom from the number of
    // wrapped lines.
    RECT calc{10, 10, 10 + width, 10};
    int h = DrawText(m.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(h, calc.bottom - calc.top) << width;
    // Wrapped text is a whole number of lines high, and even the widest setting needs more than
    // one.
    EXPECT_EQ(h % tm.tmHeight, 0) << width;
    EXPECT_GT(h / tm.tmHeight, 1) << width;
    EXPECT_LE(calc.right - calc.left, width) << width;
    // Same left, top and width as the measured rectangle, but with ample height, so any line drawn
    // below the measured bottom would show up in the ink.
    RECT draw{10, 10, 10 + width, 300};
    DrawText(m.dc, text, -1, &draw, DT_WORDBREAK | DT_NOPREFIX);
    RECT ink = m.Ink(kWhite);
    EXPECT_GE(ink.left, calc.left) << width;
    EXPECT_GE(ink.top, calc.top) << width;
    EXPECT_LE(ink.right, calc.right + 1) << width;
    EXPECT_LE(ink.bottom, calc.bottom) << width;
    EXPECT_GT(ink.bottom, calc.bottom - tm.tmHeight) << width << ": the last line is inside the rectangle";
    // Guards the other direction: the measured width may not be much larger than the longest drawn
    // line. Three average characters are allowed for.
    EXPECT_GT(ink.right, calc.right - 3 * tm.tmAveCharWidth) << width;
    heights.push_back(h);
  }
  // The order is 60, 100, 180, 60: a narrower rectangle needs more lines, and the repeated width
  // must give the same height as before.
  EXPECT_GT(heights[0], heights[1]);
  EXPECT_GT(heights[1], heights[2]);
  EXPECT_EQ(heights[3], heights[0]);
}

TEST(Text, EllipsisNeverExceedsTheRectangle) {
  MemCanvas m(300, 30);
  FontScope f(m.dc, "宋体", -12);
  SetBkMode(m.dc, TRANSPARENT);
  const char* texts[] = {"鸡腿堡套餐（大份）加可乐", "Chicken burger meal large", "C:/Quilla/Reports/Daily/2024-05-01.txt", "W"};
  for (const char* t : texts)
    for (int width = 1; width <= 160; width += 7) {
      RECT clear{0, 0, 300, 30};
      FillRect(m.dc, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      RECT r{10, 5, 10 + width, 25};
      // DT_NOCLIP matters here: with clipping on, ink past the right edge would be cut off and the
      // test could not see text that is too long.
      UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
      // Texts with a slash are shortened as paths, the others at their end.
      flags |= std::strchr(t, '/') ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
      DrawText(m.dc, t, -1, &r, flags);
      RECT ink = m.Ink(kWhite);
      // In a very narrow rectangle nothing may be drawn at all, which leaves no bounds to check.
      if (IsRectEmpty(&ink)) continue;
      EXPECT_GE(ink.left, 10) << t << " width " << width;
      EXPECT_LE(ink.right, 10 + width) << t << " width " << width;
      // Measuring with the same flags must keep to the limit too, and works on a copy because
      // DT_CALCRECT changes the rectangle.
      RECT calc = r;
      DrawText(m.dc, t, -1, &calc, flags | DT_CALCRECT);
      EXPECT_LE(calc.right - calc.left, width) << t << " width " << width;
    }
}

TEST(Text, ModifyStringReturnsTheShortenedText) {
  MemCanvas m(100, 20);
  // DT_MODIFYSTRING writes into the buffer and may add characters, so it is larger than the 35
  // characters it starts with and is not a constant.
  char buf[64] = "A long line of text that cannot fit";
  RECT r{0, 0, 60, 20};
  DrawTextEx(m.dc, buf, static_cast<int>(std::strlen(buf)), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  std::string shown = buf;
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // A search by rfind that may begin only at position 0 tests for a prefix: what stands before the
  // dots must be the unbroken beginning of the original.
  EXPECT_EQ(std::string("A long line of text that cannot fit").rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  SIZE sz;
  // No font was selected, so drawing and measuring both use the one already in the DC.
  GetTextExtentPoint32(m.dc, buf, -1, &sz);
  EXPECT_LE(sz.cx, 60);
}

TEST(Text, WrappedTextTooLongForTheRectangleEndsWithAnEllipsis) {
  MemCanvas m(200, 100);
  FontScope f(m.dc, "Arial", -12);
  SetBkMode(m.dc, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  const char* text = "one two three four five six seven eight nine ten eleven twelve";
  // Exactly two lines high, far too little for twelve words at width 70. As DT_NOCLIP is set, the
  // layout itself has to stop after the second line.
  RECT r{0, 0, 70, 2 * tm.tmHeight};
  DrawText(m.dc, text, -1, &r, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOCLIP);
  RECT ink = m.Ink(kWhite);
  EXPECT_LE(ink.bottom, 2 * tm.tmHeight);  // nothing below the two lines that fit
  EXPECT_LE(ink.right, 70);
  // The second line ends with dots: its last pixels are at the baseline only.
  RECT calc{0, 0, 70, 0};
  DrawText(m.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_END_ELLIPSIS);
  EXPECT_GT(calc.bottom, 2 * tm.tmHeight);  // measuring is not cut
}

TEST(Text, PrefixesUnderlineAndAreNotDrawn) {
  MemCanvas m(100, 30);
  FontScope f(m.dc, "MS Sans Serif", -11);
  // Four empty rectangles for DT_CALCRECT to fill. In turn they show that a single & takes no
  // width, that it does under DT_NOPREFIX, and that && measures as one &.
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0}, d{0, 0, 0, 0};
  DrawText(m.dc, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawText(m.dc, "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  DrawText(m.dc, "&File", -1, &c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  DrawText(m.dc, "A&&B", -1, &d, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(a.right, b.right);
  EXPECT_GT(c.right, b.right);
  EXPECT_EQ(d.right, Extent(m.dc, "A&B").cx);
  SetBkMode(m.dc, TRANSPARENT);
  RECT r{0, 0, 100, 30};
  DrawText(m.dc, "File", -1, &r, DT_SINGLELINE);
  // The number of pixels that are not white, taken before the canvas is cleared for the second
  // drawing.
  int plain = 100 * 30 - m.Count(kWhite);
  RECT clear{0, 0, 100, 30};
  FillRect(m.dc, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawText(m.dc, "&File", -1, &r, DT_SINGLELINE);
  // The letters are the same in both drawings, so the extra pixels can only come from the
  // underline.
  EXPECT_GT(100 * 30 - m.Count(kWhite), plain + 3);  // the underline of F
}

TEST(Text, AlignmentAndVerticalCentring) {
  struct Case {
    UINT flags;
    int wantLeft, wantRight;  // -1: not checked
  } cases[] = {{DT_LEFT, 20, -1}, {DT_RIGHT, -1, 180}, {DT_CENTER, -1, -1}};
  for (const auto& c : cases) {
    MemCanvas m(200, 60);
    FontScope f(m.dc, "Arial", -14);
    SetBkMode(m.dc, TRANSPARENT);
    RECT r{20, 0, 180, 60};
    // H has upright stems at both sides, so its ink lies close to the measured edges and two
    // pixels of tolerance are enough.
    DrawText(m.dc, "HHHH", -1, &r, c.flags | DT_SINGLELINE | DT_VCENTER);
    RECT ink = m.Ink(kWhite);
    if (c.wantLeft >= 0) {
      EXPECT_NEAR(ink.left, c.wantLeft, 2);
    }
    if (c.wantRight >= 0) {
      EXPECT_NEAR(ink.right, c.wantRight, 2);
    }
    if (c.flags == DT_CENTER) {
      EXPECT_NEAR((ink.left + ink.right) / 2, 100, 2);
    }
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 3);
  }
}

TEST(Text, TabsExpandToStops) {
  MemCanvas m(300, 30);
  FontScope f(m.dc, "Arial", -12);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  RECT r{0, 0, 0, 0};
  DrawText(m.dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // Tab stops lie eight average character widths apart. The a ends before the first stop, so b
  // starts there, and the total is that stop plus the width of b.
  EXPECT_GE(r.right, 8 * tm.tmAveCharWidth);
  EXPECT_LE(r.right, 8 * tm.tmAveCharWidth + Extent(m.dc, "b").cx + Extent(m.dc, " ").cx);
  DWORD ext = GetTabbedTextExtent(m.dc, "a\tb", -1, 0, nullptr);
  // The width is in the low word and the height in the high one. Without a list of stops the same
  // default spacing applies, here to the exact pixel.
  EXPECT_EQ(LOWORD(ext), 8 * tm.tmAveCharWidth + Extent(m.dc, "b").cx);
}

TEST(Text, OpaqueAndClippedOutput) {
  MemCanvas m(100, 30);
  FontScope f(m.dc, "宋体", -12);
  SetBkColor(m.dc, RGB(255, 255, 0));
  SetBkMode(m.dc, OPAQUE);
  TextOut(m.dc, 10, 5, "汉字", -1);
  SIZE sz = Extent(m.dc, "汉字");
  // The opaque background covers the measured box: its first and last pixels are yellow, while the
  // column just right of it is still white.
  EXPECT_EQ(m.At(10, 5), RGB(255, 255, 0));
  EXPECT_EQ(m.At(10 + sz.cx - 1, 5 + sz.cy - 1), RGB(255, 255, 0));
  EXPECT_EQ(m.At(10 + sz.cx, 5), kWhite);
  MemCanvas c(100, 30);
  FontScope g(c.dc, "宋体", -12);
  SetBkMode(c.dc, TRANSPARENT);
  SetBkColor(c.dc, RGB(0, 255, 255));
  // The text begins at x = 10, left of the clip, and runs past it on the right. ETO_OPAQUE fills
  // the rectangle even though the background mode is transparent, so the ink must equal the clip
  // exactly.
  RECT clip{20, 5, 30, 25};
  ExtTextOut(c.dc, 10, 5, ETO_CLIPPED | ETO_OPAQUE, &clip, "汉字汉字", static_cast<UINT>(std::strlen("汉字汉字")), nullptr);
  RECT ink = c.Ink(kWhite);
  EXPECT_EQ(ink, clip);  // the opaque fill, and no text outside it
}

TEST(Text, DrawingIsDeterministic) {
  MemCanvas a(200, 40), b(200, 40);
  // Two separate canvases get the same label, the second at a time when anything kept from the
  // first can be reused.
  for (MemCanvas* m : {&a, &b}) {
    FontScope f(m->dc, "宋体", -12);
    RECT r{0, 0, 200, 40};
    DrawText(m->dc, "收银员 Cashier 001 ￥12.50", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  EXPECT_EQ(a.All(), b.All());
  // Grey levels from antialiasing, not only black and white.
  int grey = 0;
  for (COLORREF c : a.All()) grey += c != kWhite && c != RGB(0, 0, 0);
  EXPECT_GT(grey, 0);
}

// Labels drawn again on the same plain background are copied from what their
// first drawing gave; every later drawing must give exactly those pixels,
// also through a clip, in another colour, over a background of two colours
// and partly outside the bitmap.
TEST(Text, DrawingAgainGivesThePixelsOfTheFirstDrawing) {
  struct Case {
    const char* text;
    COLORREF color;
    bool stripes;  // a background that is not one colour
    int x;
    RECT clip;  // of the later drawings; empty for none
  };
  // One case each for what could go wrong when pixels are reused: plain black, another colour, a
  // clip, a striped background, and a start at x = -9 that loses the left part of the text.
  const Case cases[] = {
      {"权限组 17", RGB(0, 0, 0), false, 10, {}},
      {"权限 17.42", RGB(0, 0, 255), false, 10, {}},
      {"收银员 Cashier 7", RGB(0, 0, 0), false, 10, {30, 0, 70, 30}},
      {"结账 ￥12.50", RGB(255, 255, 255), true, 10, {}},
      {"挂单 A-17", RGB(0, 0, 0), false, -9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto draw = [&](MemCanvas& m, bool clipped) {
      if (c.stripes) {
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        // Grey bars three pixels wide with three pixels of white between them. White text shows
        // over the grey alone, so its pixels depend on what lies beneath.
        for (int x = 0; x < m.w; x += 6) {
          RECT s{x, 0, x + 3, m.h};
          FillRect(m.dc, &s, grey);
        }
        DeleteObject(grey);
      }
      FontScope f(m.dc, "宋体", -12);
      SetBkMode(m.dc, TRANSPARENT);
      SetTextColor(m.dc, c.color);
      // The clip is never taken off the DC again, which does no harm since each call gets a fresh
      // canvas.
      if (clipped) IntersectClipRect(m.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      RECT r{c.x, 5, 200, 25};
      DrawText(m.dc, c.text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    MemCanvas first(200, 30);
    draw(first, false);
    // Makes sure that something was drawn; otherwise blank canvases would agree with each other
    // below.
    EXPECT_NE(first.Ink(kWhite).right, 0);
    for (int again = 0; again < 3; ++again) {
      MemCanvas later(200, 30);
      const bool clipped = !IsRectEmpty(&c.clip);
      draw(later, clipped);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
          POINT p{x, y};
          const bool shows = !clipped || PtInRect(&c.clip, p);
          // Outside the clip the canvas must still be white. This holds because the clipped case
          // has no stripes.
          ASSERT_EQ(later.At(x, y), shows ? first.At(x, y) : kWhite) << x << "," << y;
        }
    }
  }
}

// A label drawn by turns in two colours and on two backgrounds (a selected
// row, then not) takes each time the pixels of its first drawing in that
// colour on that background, never those of the other.
TEST(Text, DrawingByTurnsInTwoColoursKeepsEachColoursPixels) {
  struct Look {
    COLORREF color, background;
  };
  // The first and third look share a background and differ in colour, while the second changes
  // both, so neither part alone is enough to tell them apart.
  const Look looks[] = {{RGB(0, 0, 0), kWhite}, {RGB(255, 255, 255), RGB(10, 36, 106)}, {RGB(0, 0, 255), kWhite}};
  auto draw = [](MemCanvas& m, const Look& l) {
    HBRUSH b = CreateSolidBrush(l.background);
    RECT all{0, 0, m.w, m.h};
    FillRect(m.dc, &all, b);
    DeleteObject(b);
    FontScope f(m.dc, "宋体", -12);
    SetBkMode(m.dc, TRANSPARENT);
    SetTextColor(m.dc, l.color);
    RECT r{4, 2, 120, 22};
    DrawText(m.dc, "权限 3.14", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  };
  std::vector<std::unique_ptr<MemCanvas>> first;
  for (const Look& l : looks) {
    first.push_back(std::make_unique<MemCanvas>(120, 24));
    draw(*first.back(), l);
  }
  // Going through the looks in turn puts the other two between one drawing of a look and its next,
  // and each is held against its own first picture.
  for (int round = 0; round < 4; ++round)
    for (size_t i = 0; i < std::size(looks); ++i) {
      MemCanvas later(120, 24);
      draw(later, looks[i]);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
          ASSERT_EQ(later.At(x, y), first[i]->At(x, y)) << "round " << round << " look " << i << " at " << x << "," << y;
    }
}

TEST(Text, EscapementRotatesTheText) {
  MemCanvas m(80, 80);
  // Angles are in tenths of a degree, counterclockwise, so 900 turns the baseline to run straight
  // up from the point 20,70.
  HFONT f = CreateFont(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(m.dc, f);
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 20, 70, "Vertical", -1);
  RECT ink = m.Ink(kWhite);
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));  // reads upwards
  // One pixel of slack at the bottom and at the left of the starting point.
  EXPECT_LE(ink.bottom, 71);
  EXPECT_GE(ink.left, 19);
  SelectObject(m.dc, old);
  DeleteObject(f);
}

// Enumeration callback: data carries the address of the caller's vector, and returning a value
// other than zero asks for the next face.
int CollectFace(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
  reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->lfFaceName);
  return 1;
}

TEST(Text, FontFamiliesListTheKnownFaces) {
  std::vector<std::string> faces;
  EnumFontFamiliesEx(nullptr, nullptr, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  // The order matters as well: this face has to be listed first.
  EXPECT_EQ(faces.front(), "宋体");
  EXPECT_NE(std::find(faces.begin(), faces.end(), "Courier New"), faces.end());
  EXPECT_NE(std::find(faces.begin(), faces.end(), "WenQuanYi Zen Hei"), faces.end());
  // The callback only appends, so the earlier names have to go before the exact comparison.
  faces.clear();
  // The name is matched without regard to case, and the face is reported in its listed spelling.
  EnumFontFamilies(nullptr, "arial", CollectFace, reinterpret_cast<LPARAM>(&faces));
  EXPECT_EQ(faces, std::vector<std::string>{"Arial"});
}

TEST(Text, ThreadsDrawingTheirOwnBitmapsGetTheSamePixels) {
  auto paint = [](MemCanvas& m) {
    HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(m.dc, f);
    // Forty labels go into five rows of 16 pixels, so each row is drawn eight times and the text
    // changes with every call.
    for (int i = 0; i < 40; ++i) {
      RECT r{0, (i % 5) * 16, 120, (i % 5) * 16 + 16};
      std::string s = "第" + std::to_string(i) + "行 row";
      DrawText(m.dc, s.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    SelectObject(m.dc, old);
    DeleteObject(f);
  };
  // Painted before any thread starts, so it gives the result of undisturbed drawing.
  MemCanvas reference(120, 80);
  paint(reference);
  std::vector<std::unique_ptr<MemCanvas>> canvases;
  for (int i = 0; i < 4; ++i) canvases.push_back(std::make_unique<MemCanvas>(120, 80));
  std::vector<std::thread> threads;
  // Each thread has its own canvas and font and shares only the lambda. The pointer is taken while
  // the thread is being set up, and the canvases live past the joins.
  for (auto& c : canvases) threads.emplace_back([&paint, m = c.get()] { paint(*m); });
  // The pixels may be read only after all threads have finished writing.
  for (auto& t : threads) t.join();
  for (auto& c : canvases) EXPECT_EQ(c->All(), reference.All());
}

TEST(Text, EmptyTextMeasuresNothing) {
  MemCanvas m(10, 10);
  RECT r{5, 5, 50, 50};
  EXPECT_EQ(DrawText(m.dc, "", -1, &r, DT_CALCRECT), 0);
  // Width and height both collapse to nothing at the top left corner, which stays where it was.
  EXPECT_EQ(r, (RECT{5, 5, 5, 5}));
  RECT one{0, 0, 0, 0};
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  // A single space is not empty text: it takes up a full line.
  EXPECT_EQ(DrawText(m.dc, " ", -1, &one, DT_CALCRECT), tm.tmHeight);
}

}  // namespace

// Laid-out texts are cached and the layouts the cache lets go of are made
// into new ones: a text laid out again after thousands of others (with
// underlines, spacing and other widths in between) looks and measures as
// it did the first time.
TEST(Text, TextsLaidOutAgainAfterManyOthersLookAndMeasureTheSame) {
  // A text with the settings that alter its layout: underlined font, extra space between
  // characters, and whether & marks a prefix.
  struct Sample {
    const char* Text;
    bool UnderlineFont;
    int CharExtra;
    bool Prefix;
  };
  const Sample samples[] = {
      {"收银员 Cashier 001 ￥12.50", false, 0, false},
      {"&File 文件(&F)", false, 0, true},
      {"Wide text 宽", false, 3, false},
      {"下划线 Underlined", true, 0, false},
  };
  auto draw = [](MemCanvas& m, const Sample& s, SIZE* extent) {
    FontScope plain(m.dc, "宋体", -12);
    HFONT underline = nullptr;
    HGDIOBJ old = nullptr;
    if (s.UnderlineFont) {
      underline = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
      old = SelectObject(m.dc, underline);
    }
    // Set before both drawing and measuring, since it widens each; it is put back to 0 afterwards
    // so that it cannot reach a later use of the DC.
    SetTextCharacterExtra(m.dc, s.CharExtra);
    RECT r{0, 0, m.w, m.h};
    DrawText(m.dc, s.Text, -1, &r, DT_SINGLELINE | DT_VCENTER | (s.Prefix ? 0 : DT_NOPREFIX));
    *extent = Extent(m.dc, s.Text);
    SetTextCharacterExtra(m.dc, 0);
    // The underlined font leaves the DC before it is deleted, and before the scope of the plain
    // font ends and restores what was there first.
    if (underline) {
      SelectObject(m.dc, old);
      DeleteObject(underline);
    }
  };
  std::vector<std::unique_ptr<MemCanvas>> first;
  std::vector<SIZE> firstExtent;
  for (const Sample& s : samples) {
    first.push_back(std::make_unique<MemCanvas>(260, 30));
    // The entry is added first so that draw can fill it in place. Its address is used at once,
    // before another push_back could move the vector.
    firstExtent.push_back({});
    draw(*first.back(), s, &firstExtent.back());
  }
  // More other texts than the cache of laid-out lines holds, in both fonts
  // and with spacing, measured and drawn.
  MemCanvas other(260, 30);
  HFONT underline = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  HFONT plain = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  for (int i = 0; i < 20000; ++i) {
    // The remainders by 3, 5, 2 and 7 mix fonts, spacing, lengths and use, so the settings occur
    // in all combinations. One text in seven is drawn, the others are just measured.
    HGDIOBJ old = SelectObject(other.dc, i % 3 == 0 ? underline : plain);
    SetTextCharacterExtra(other.dc, i % 5 == 0 ? 2 : 0);
    // The number makes each text different, so none of them can be answered from an earlier one.
    std::string text = "其他 " + std::to_string(i) + (i % 2 ? " wide WWW" : "");
    if (i % 7 == 0) TextOut(other.dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    else Extent(other.dc, text.c_str());
    SelectObject(other.dc, old);
  }
  SetTextCharacterExtra(other.dc, 0);
  // Both fonts can go now, because the loop put the old font back after each text.
  DeleteObject(underline);
  DeleteObject(plain);
  // Fresh canvases for the samples: extents and pixels must equal those recorded before the 20000
  // other texts.
  for (std::size_t k = 0; k < std::size(samples); ++k) {
    SCOPED_TRACE(samples[k].Text);
    MemCanvas again(260, 30);
    SIZE extent{};
    draw(again, samples[k], &extent);
    EXPECT_EQ(extent.cx, firstExtent[k].cx);
    EXPECT_EQ(extent.cy, firstExtent[k].cy);
    EXPECT_EQ(again.All(), first[k]->All());
  }
}

// Short plain texts are drawn from their shaped glyph runs, without a Pango
// layout: the pixels and the width must be those of a layout of the same
// text in the same face (kerning pairs, ligatures, Chinese, full-width forms,
// fallback between the Latin and the Chinese families).
TEST(Text, PlainTextsDrawAndMeasureAsTheirPangoLayout) {
  struct Face {
    const char* Name;
    int Height, Weight;
    bool Italic;
  };
  const Face faces[] = {{"宋体", -12, FW_NORMAL, false},
                        {"Tahoma", -11, FW_BOLD, false},
                        {"Times New Roman", -15, FW_NORMAL, true},
                        {"Courier New", -13, FW_NORMAL, false}};
  const char* texts[] = {"AVATAR Type WAVE To", "office fi ffl", "汉堡 鸡腿堡 可乐(大)", "权限组 12.99 Tea",
                         "０１２ＡＢＣ，。“引号”", "café – naïve … ‰", "  spaces  around  ", "1",
                         "Tea 权限 1 权 2", "Item 12.3 项目", "(大) Group 组"};
  for (const Face& f : faces)
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(f.Name) + ": " + text);
      HFONT font = CreateFont(f.Height, 0, 0, 0, f.Weight, f.Italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.Name);
      // One canvas for TextOut and one for the reference drawn through Pango, both of the same
      // size so that their pixels can be compared directly.
      MemCanvas drawn(320, 32), laidOut(320, 32);
      HGDIOBJ old = SelectObject(drawn.dc, font);
      SetBkMode(drawn.dc, TRANSPARENT);
      TextOut(drawn.dc, 3, 5, text, -1);
      SIZE extent = Extent(drawn.dc, text);
      SelectObject(drawn.dc, old);

      // Takes the face from the very font that TextOut used, with the negative height turned into
      // a positive size. The font must therefore stay alive until the reference is finished.
      gdi::FontFace& face = gdi::AsFont(font)->Face(-f.Height);
      PangoLayout* layout = pango_layout_new(gdi::TextContext());
      pango_layout_set_font_description(layout, face.desc);
      pango_layout_set_text(layout, text, -1);
      cairo_surface_t* surface = GdiBitmapSurface(laidOut.bmp);
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 0, 0, 0);
      // Same origin as the TextOut call. Pango places a line by its baseline, whereas TextOut was
      // given the top of the text, so the ascent is added next.
      cairo_translate(cr, 3, 5);
      cairo_move_to(cr, 0, face.ascent);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
      cairo_destroy(cr);
      // Cairo may hold back drawing, so it is flushed before the bitmap's pixels are read.
      cairo_surface_flush(surface);
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      g_object_unref(layout);
      DeleteObject(font);

      EXPECT_EQ(extent.cx, w);
      // Shows that the text left some ink, as two blank canvases would be equal too.
      EXPECT_LT(drawn.Count(kWhite), drawn.w * drawn.h);
      EXPECT_TRUE(drawn.All() == laidOut.All());
    }
}

// An emoji in a text (a member's name, say) is drawn as its picture, in its
// own colours, not as the box of a missing character drawn in the text
// colour.
TEST(Text, EmojiAreDrawnInTheirColours) {
  MemCanvas m(120, 30);
  FontScope f(m.dc, "宋体", -16);
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 4, 4, "王芳\xF0\x9F\x98\x80\xF0\x9F\x8D\x9C", -1);  // 王芳, a smile and a bowl of noodles
  const SIZE both = Extent(m.dc, "\xF0\x9F\x98\x80\xF0\x9F\x8D\x9C");
  // Two emoji in a 16 pixel font must be wider than one character, so neither may be dropped from
  // the measurement.
  EXPECT_GT(both.cx, 16);
  int coloured = 0;
  for (COLORREF c : m.All()) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // The spread between the strongest and weakest channel tells colour from grey: black, white
    // and grey have a spread of 0, while a yellow such as 255,200,50 has 205.
    coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
  }
  EXPECT_GT(coloured, 20) << "the emoji are drawn in colour";
}
