/*
 * These tests draw classic control edges, buttons, check boxes, radio buttons and a caption button
 * onto small MemCanvas bitmaps, then read the pixels back and compare them with system colours.
 * Expected values are looked up through GetSysColor at run time, so the drawing tests follow the
 * scheme in force, while the last test pins some classic values themselves. Layouts are checked as
 * rows of letters through Key and MemCanvas::Map, and marks such as arrows and ticks by counting
 * pixels with CountIn. The system colours are state shared between tests: two tests change one,
 * and each puts the old value back before it ends.
 */
#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {

// Canvas fill for these tests. A pixel that still has this colour afterwards counts as not drawn,
// which is how open middles, clipped columns and round corners are recognised.
constexpr COLORREF kBg = RGB(1, 2, 3);

// MemCanvas::Map goes through the whole list and keeps the last match, so if two entries have the
// same colour the later letter wins. A colour that is not listed comes out as '?', which matches
// no expected row.
std::vector<std::pair<COLORREF, char>> Key() {
  // Light and face share a colour in the classic scheme; both read as F.
  return {{kBg, '.'},
          {GetSysColor(COLOR_BTNFACE), 'F'},
          {GetSysColor(COLOR_BTNHIGHLIGHT), 'H'},
          {GetSysColor(COLOR_BTNSHADOW), 'S'},
          {GetSysColor(COLOR_3DDKSHADOW), 'D'},
          {GetSysColor(COLOR_WINDOWFRAME), 'K'}};
}

// One DrawEdge call on a 6 x 6 canvas: want holds six rows of six letters from Key, top to bottom,
// and adjusted is the rectangle as the call leaves it.
struct EdgeCase {
  const char* name;
  UINT edge, flags;
  std::vector<std::string> want;
  RECT adjusted;
};

TEST(Edge, ClassicLayouts) {
  // Only the cases with BF_ADJUST expect a changed rectangle. Two one-pixel rings on four sides
  // shrink {0, 0, 6, 6} to {2, 2, 4, 4}; with only the bottom and right sides drawn, just those
  // two move and {0, 0, 4, 4} is left.
  const EdgeCase cases[] = {
      {"raised", EDGE_RAISED, BF_RECT,
       {"FFFFFD", "FHHHSD", "FH..SD", "FH..SD", "FSSSSD", "DDDDDD"}, {0, 0, 6, 6}},
      {"sunken", EDGE_SUNKEN, BF_RECT,
       {"SSSSSH", "SDDDFH", "SD..FH", "SD..FH", "SFFFFH", "HHHHHH"}, {0, 0, 6, 6}},
      {"raised middle adjust", EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST,
       {"FFFFFD", "FHHHSD", "FHFFSD", "FHFFSD", "FSSSSD", "DDDDDD"}, {2, 2, 4, 4}},
      {"sunken outer", BDR_SUNKENOUTER, BF_RECT,
       {"SSSSSH", "S....H", "S....H", "S....H", "S....H", "HHHHHH"}, {0, 0, 6, 6}},
      {"raised inner", BDR_RAISEDINNER, BF_RECT,
       {"HHHHHS", "H....S", "H....S", "H....S", "H....S", "SSSSSS"}, {0, 0, 6, 6}},
      {"etched", EDGE_ETCHED, BF_RECT,
       {"SSSSSH", "SHHHSH", "SH..SH", "SH..SH", "SSSSSH", "HHHHHH"}, {0, 0, 6, 6}},
      {"top-left only", EDGE_RAISED, BF_TOPLEFT,
       {"FFFFFF", "FHHHHH", "FH....", "FH....", "FH....", "FH...."}, {0, 0, 6, 6}},
      {"bottom-right only", EDGE_SUNKEN, BF_BOTTOMRIGHT | BF_ADJUST,
       {"....FH", "....FH", "....FH", "....FH", "FFFFFH", "HHHHHH"}, {0, 0, 4, 4}},
      {"flat", EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE,
       {"SSSSSS", "SFFFFS", "SFFFFS", "SFFFFS", "SFFFFS", "SSSSSS"}, {0, 0, 6, 6}},
      {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO,
       {"KKKKKK", "KHHHHK", "KH..HK", "KH..HK", "KHHHHK", "KKKKKK"}, {0, 0, 6, 6}},
  };
  for (const auto& c : cases) {
    // A fresh canvas and rectangle per case are needed because BF_ADJUST writes to r and earlier
    // drawing would show through an edge without BF_MIDDLE.
    MemCanvas m(6, 6, kBg);
    RECT r{0, 0, 6, 6};
    ASSERT_TRUE(DrawEdge(m.dc, &r, c.edge, c.flags));
    EXPECT_EQ(m.Map(Key()), c.want) << c.name;
    EXPECT_EQ(r, c.adjusted) << c.name;
  }
}

// Counts pixels of exactly colour c in r, with right and bottom left out. Callers pass a rectangle
// inside the control's border, since border pixels can have the same colour as the mark being
// counted.
int CountIn(const MemCanvas& m, COLORREF c, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += m.At(x, y) == c;
  return n;
}

TEST(FrameControl, ComboArrowStates) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // Normal: a raised button with a black arrow of 7 + 5 + 3 + 1 pixels.
  MemCanvas n(16, 16, kBg);
  RECT r{0, 0, 16, 16};
  DrawFrameControl(n.dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  RECT arrow = n.Ink(kBg);
  // The ink covers the whole canvas because the button paints its face and edges over all of the
  // background, so the arrow has to be found by its own colour further down.
  EXPECT_EQ(arrow, (RECT{0, 0, 16, 16}));
  EXPECT_EQ(n.At(15, 15), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(n.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  MemCanvas a(16, 16, kBg);
  DrawFrameControl(a.dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  // The arrow pixels are the button text colour where the face was.
  int arrowPixels = 0;
  // Starts inside out, so the first black pixel sets all four sides. Right and bottom store x + 1
  // and y + 1, which makes the width and height plain differences.
  RECT arrowBox{16, 16, 0, 0};
  // The loop runs from 2 to 13, which skips the button's two-pixel edge on each side.
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x)
      if (a.At(x, y) == RGB(0, 0, 0)) {
        ++arrowPixels;
        arrowBox.left = std::min<LONG>(arrowBox.left, x);
        arrowBox.right = std::max<LONG>(arrowBox.right, x + 1);
        arrowBox.top = std::min<LONG>(arrowBox.top, y);
        arrowBox.bottom = std::max<LONG>(arrowBox.bottom, y + 1);
      }
  EXPECT_EQ(arrowPixels, 16);
  EXPECT_EQ(arrowBox.right - arrowBox.left, 7);
  EXPECT_EQ(arrowBox.bottom - arrowBox.top, 4);
  // Pushed and flat (0x4205): a flat shadow frame, the arrow one pixel lower right.
  MemCanvas p(16, 16, kBg);
  DrawFrameControl(p.dc, &r, DFC_SCROLL, 0x4205);
  EXPECT_EQ(p.At(0, 0), shadow);
  EXPECT_EQ(p.At(15, 15), shadow);
  // The arrow's top row is its widest, so the top-left corner of arrowBox is black in the normal
  // state. Moved by one pixel each way, the corner is black at left + 1, top + 1 and the old
  // corner is free.
  EXPECT_EQ(p.At(arrowBox.left + 1, arrowBox.top + 1), RGB(0, 0, 0));
  EXPECT_NE(p.At(arrowBox.left, arrowBox.top), RGB(0, 0, 0));
  // Inactive (0x105): no black arrow, an embossed grey one instead.
  MemCanvas i(16, 16, kBg);
  DrawFrameControl(i.dc, &r, DFC_SCROLL, 0x105);
  EXPECT_EQ(CountIn(i, RGB(0, 0, 0), {2, 2, 14, 14}), 0);
  // The same 16 pixels as the black arrow, now in the shadow colour. The rectangle must leave out
  // the border, which may use that colour too.
  EXPECT_EQ(CountIn(i, shadow, {2, 2, 14, 14}), 16);
}

TEST(FrameControl, CheckBoxStates) {
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  struct Case {
    UINT state;
    int marks;        // pixels in the window-text colour inside the box
    COLORREF middle;  // a pixel of the box's face away from the mark
    // Used only when marks is not zero. The inactive tick is counted in the shadow colour; the
    // cases without a mark check instead that no black pixel lies in the box.
    COLORREF markColour;
  } cases[] = {
      {DFCS_BUTTONCHECK, 0, white, black},
      {DFCS_BUTTONCHECK | DFCS_CHECKED, 21, white, black},
      {DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, 21, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW)},
      {DFCS_BUTTONCHECK | DFCS_PUSHED, 0, GetSysColor(COLOR_BTNFACE), black},
  };
  for (const auto& c : cases) {
    MemCanvas m(13, 13, kBg);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(m.dc, &r, DFC_BUTTON, c.state);
    // The box is sunken: shadow at the top left and highlight at the bottom right. Its border is
    // two pixels wide, so (2, 2) is the first face pixel and {2, 2, 11, 11} is the inside of the
    // 13 x 13 box.
    EXPECT_EQ(m.At(0, 0), GetSysColor(COLOR_BTNSHADOW)) << c.state;
    EXPECT_EQ(m.At(12, 12), GetSysColor(COLOR_BTNHIGHLIGHT)) << c.state;
    EXPECT_EQ(m.At(2, 2), c.middle) << c.state;
    if (c.marks) EXPECT_EQ(CountIn(m, c.markColour, {2, 2, 11, 11}), c.marks) << c.state;
    else EXPECT_EQ(CountIn(m, black, {2, 2, 11, 11}), 0) << c.state;
  }
  // Flat: a one-pixel shadow frame round the face.
  MemCanvas f(13, 13, kBg);
  RECT r{0, 0, 13, 13};
  DrawFrameControl(f.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
  // The sunken box has a highlight pixel here, so shadow in this corner tells the flat frame
  // apart. The frame is one pixel wide, hence the face already begins at (1, 1).
  EXPECT_EQ(f.At(12, 12), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(f.At(1, 1), white);
}

// Check boxes and radio buttons drawn again at other places, sizes, clips
// and colours show what a fresh drawing there shows; a radio button's
// corners keep the background.
TEST(FrameControl, CheckBoxRepeatedElsewhere) {
  const UINT states[] = {DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED,
                         DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONRADIO | DFCS_CHECKED,
                         DFCS_BUTTONRADIO | DFCS_FLAT};
  for (UINT state : states) {
    MemCanvas first(13, 13, kBg);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(first.dc, &r, DFC_BUTTON, state);
    // At an odd offset with a clip that cuts off the left columns.
    MemCanvas moved(24, 20, kBg);
    // The box begins at x = 7 and the clip at x = 10, so three columns are cut off. Pixel (10, 5)
    // must equal (3, 0) of the first drawing, while (9, 5) must keep the background.
    IntersectClipRect(moved.dc, 10, 0, 24, 20);
    RECT at{7, 5, 20, 18};
    DrawFrameControl(moved.dc, &at, DFC_BUTTON, state);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        bool inBox = x >= 7 && x < 20 && y >= 5 && y < 18;
        COLORREF want = inBox && x >= 10 ? first.At(x - 7, y - 5) : kBg;
        ASSERT_EQ(moved.At(x, y), want) << state << " at " << x << "," << y;
      }
    // DFCS_BUTTONCHECK is zero, so this bit test passes for the radio states alone.
    if (state & DFCS_BUTTONRADIO) {
      EXPECT_EQ(first.At(0, 0), kBg) << state;
    }
  }
  // Another size centres the mark anew.
  MemCanvas small(13, 13, kBg), large(15, 15, kBg);
  RECT rs{0, 0, 13, 13}, rl{0, 0, 15, 15};
  DrawFrameControl(small.dc, &rs, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(large.dc, &rl, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_EQ(large.At(14, 14), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(CountIn(large, RGB(0, 0, 0), {2, 2, 13, 13}), 21);
  // The tick has 21 pixels in both boxes but sits at another place in the larger one, so a mark
  // reused at its old offset would make these two pixels equal.
  EXPECT_NE(small.At(3, 5), large.At(3, 5));
  // A changed window colour reaches the next box drawn.
  int element = COLOR_WINDOW;
  COLORREF old = GetSysColor(COLOR_WINDOW), pink = RGB(255, 200, 200);
  SetSysColors(1, &element, &pink);
  MemCanvas recoloured(13, 13, kBg);
  DrawFrameControl(recoloured.dc, &rs, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  // The colour goes back before the checks, because it does not belong to a DC and other tests
  // expect a white window colour.
  SetSysColors(1, &element, &old);
  EXPECT_EQ(recoloured.At(2, 2), pink);
  MemCanvas restored(13, 13, kBg);
  DrawFrameControl(restored.dc, &rs, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  // Compares with the box drawn before the colour changed: a drawing kept from the pink phase
  // would show up here.
  EXPECT_EQ(restored.All(), small.All());
}

TEST(FrameControl, PushButtonAndAdjustRect) {
  MemCanvas m(20, 10, kBg);
  RECT r{0, 0, 20, 10};
  DrawFrameControl(m.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  // DFCS_ADJUSTRECT returns the inside of the button: two pixels less on each side turn 20 x 10
  // into {2, 2, 18, 8}.
  EXPECT_EQ(r, (RECT{2, 2, 18, 8}));
  EXPECT_EQ(m.At(19, 9), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(m.At(10, 5), GetSysColor(COLOR_BTNFACE));
  MemCanvas p(20, 10, kBg);
  RECT q{0, 0, 20, 10};
  DrawFrameControl(p.dc, &q, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  // A pushed button swaps the raised edge for a window-frame line with a shadow line inside it;
  // the face in the middle stays the same.
  EXPECT_EQ(p.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(p.At(1, 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(p.At(10, 5), GetSysColor(COLOR_BTNFACE));
}

TEST(FrameControl, RadioAndCaptionDrawInsideTheirRectangle) {
  for (UINT state : {DFCS_BUTTONRADIO, DFCS_BUTTONRADIO | DFCS_CHECKED}) {
    MemCanvas m(16, 16, kBg);
    RECT r{2, 2, 14, 14};
    DrawFrameControl(m.dc, &r, DFC_BUTTON, state);
    RECT ink = m.Ink(kBg);
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 14);
    EXPECT_EQ(m.At(2, 2), kBg);  // round: the corner stays
    // Compares two truth values, so one line covers both states: the centre must be black when
    // checked and must not be black otherwise.
    EXPECT_EQ(m.At(8, 8) == RGB(0, 0, 0), (state & DFCS_CHECKED) != 0);
  }
  MemCanvas c(16, 14, kBg);
  RECT r{0, 0, 16, 14};
  EXPECT_TRUE(DrawFrameControl(c.dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE));
  // Only a lower bound, so the exact shape of the close mark is left open.
  EXPECT_GT(CountIn(c, RGB(0, 0, 0), {2, 2, 14, 12}), 10);
}

TEST(SysColours, ClassicValuesAndOverrides) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  INT idx = COLOR_INFOBK;
  COLORREF old = GetSysColor(idx), yellow = RGB(255, 255, 0);
  SetSysColors(1, &idx, &yellow);
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), yellow);
  LOGBRUSH lb;
  GetObject(GetSysColorBrush(COLOR_INFOBK), sizeof lb, &lb);
  // The brush is fetched after the change and must carry the new colour, which shows that
  // SetSysColors reaches the system brushes as well as GetSysColor.
  EXPECT_EQ(lb.lbColor, yellow);
  SetSysColors(1, &idx, &old);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
  RECT work;
  EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
  NONCLIENTMETRICS ncm;
  EXPECT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_STREQ(ncm.lfMenuFont.lfFaceName, "MS Sans Serif");
}

}  // namespace
