// The drawing helpers on memory bitmaps, the geometry helpers and the style
// broadcast.
#include <gtest/gtest.h>

#include "skin/SUIButton.h"
#include "skin/SUIPublic.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Display.h"

namespace {

// Checks drawing helpers by painting small bitmaps whose pixel colours encode their position, so a
// colour read back tells which source pixel landed there. Pixel resolves what the canvas returns
// to RGB, which lets the tests compare with plain RGB values. The helpers that need real controls
// get a form of their own after InitApplication, and deleting that form at the end frees what it
// owns.
COLORREF Pixel(TBitmap& b, int x, int y) { return ColorToRGB(b.Canvas()->Pixels(x, y)); }

// A bitmap whose column x has the colour RGB(x * 10, 0, 0).
void Columns(TBitmap& b, int w, int h) {
  // The colour stays within a byte up to column 25; the widths used here are 20 and 9.
  b.SetSize(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) b.Canvas()->SetPixels(x, y, MakeColor(x * 10, 0, 0));
}

TEST(SuiPublic, BitmapFrameTakesTheRemainderIntoTheLastFrame) {
  TBitmap strip, frame;
  Columns(strip, 20, 2);
  struct Case {
    int index, firstColumn, lastColumn;
  };
  // Frames are numbered from 1 and are 20 / 3 = 6 columns wide. The last one is taken from the
  // right end, 20 - 6 = 14, so columns 12 and 13 appear in no frame.
  for (Case c : {Case{1, 0, 5}, Case{2, 6, 11}, Case{3, 14, 19}}) {
    GetBitmapFrame(&strip, &frame, 3, c.index);
    ASSERT_EQ(frame.Width(), 6);
    ASSERT_EQ(frame.Height(), 2);
    EXPECT_EQ(Pixel(frame, 0, 1), RGB(c.firstColumn * 10, 0, 0)) << c.index;
    EXPECT_EQ(Pixel(frame, 5, 1), RGB(c.lastColumn * 10, 0, 0)) << c.index;
  }
}

TEST(SuiPublic, ThreePartKeepsTheEndsAndStretchesTheMiddle) {
  TBitmap pic, target;
  Columns(pic, 9, 4);  // frames: columns 0-2, 3-5, 6-8
  target.SetSize(40, 10);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(Rect(0, 0, 40, 10));
  // The target is 30 wide and the frames 3: columns 0 to 2 land on x 0 to 2, columns 6 to 8 on x
  // 27 to 29, and columns 3 to 5 fill what lies between.
  DrawThreePart(&pic, target.Canvas(), Rect(0, 0, 30, 4), clNone, false);
  EXPECT_EQ(Pixel(target, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(target, 2, 0), RGB(20, 0, 0));
  EXPECT_EQ(Pixel(target, 29, 0), RGB(80, 0, 0));   // the right end ends at the right edge
  EXPECT_EQ(Pixel(target, 27, 0), RGB(60, 0, 0));
  COLORREF middle = Pixel(target, 15, 0);
  // Which source column a stretched pixel takes depends on the stretching, so any value from the
  // middle frame, 30 to 50, is accepted.
  EXPECT_GE(GetRValue(middle), 30);
  EXPECT_LE(GetRValue(middle), 50);
  EXPECT_EQ(Pixel(target, 31, 0), RGB(255, 255, 255));
  // Narrower than one frame: only the first frame, cut.
  target.Canvas()->FillRect(Rect(0, 0, 40, 10));
  // Two pixels cannot hold a frame of 3, so columns 0 and 1 are drawn and x = 2 keeps the white
  // background.
  DrawThreePart(&pic, target.Canvas(), Rect(0, 0, 2, 4), clNone, false);
  EXPECT_EQ(Pixel(target, 1, 0), RGB(10, 0, 0));
  EXPECT_EQ(Pixel(target, 2, 0), RGB(255, 255, 255));
}

TEST(SuiPublic, NinePartKeepsTheCornersAndLeavesOutMagenta) {
  // 7 x 7: a red top-left, blue bottom-right, green centre, magenta corner
  // pixel at (0, 0) for the masked case.
  TBitmap pic, target;
  pic.SetSize(7, 7);
  pic.Canvas()->Brush()->SetColor(clLime);
  pic.Canvas()->FillRect(Rect(0, 0, 7, 7));
  pic.Canvas()->Brush()->SetColor(clRed);
  pic.Canvas()->FillRect(Rect(0, 0, 3, 3));
  pic.Canvas()->Brush()->SetColor(clBlue);
  // The right and bottom of the rectangle are exclusive, so this colours pixels 5 and 6 in both
  // directions.
  pic.Canvas()->FillRect(Rect(5, 5, 7, 7));
  pic.Canvas()->SetPixels(0, 0, SUI_TRANSPARENT_COLOR);
  target.SetSize(60, 30);
  for (bool masked : {false, true}) {
    // Cleared in each round: the unmasked round leaves magenta at the corner, which would still be
    // there when the masked round skips that pixel.
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(Rect(0, 0, 60, 30));
    DrawNinePart(&pic, target.Canvas(), Rect(0, 0, 60, 30), masked);
    EXPECT_EQ(Pixel(target, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(target, 59, 29), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(target, 30, 15), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(target, 0, 0), masked ? RGB(255, 255, 255) : RGB(255, 0, 255));
  }
}

TEST(SuiPublic, PointInRectCountsEveryEdge) {
  TRect r = Rect(10, 10, 20, 20);
  struct Case {
    int x, y;
    bool inside;
  };
  // Right and bottom edges count as inside, so (20, 20) is a hit. The Windows function PtInRect
  // would exclude it, so the two cannot be swapped.
  for (Case c : {Case{10, 10, true}, Case{20, 20, true}, Case{15, 20, true}, Case{21, 15, false},
                 Case{9, 15, false}, Case{15, 21, false}})
    EXPECT_EQ(PointInRect(TPoint{c.x, c.y}, r), c.inside) << c.x << "," << c.y;
}

TEST(SuiPublic, GradientsFollowTheirRowAndColumnRules) {
  TBitmap b;
  b.SetSize(4, 4);
  DrawVerticalGradient(b.Canvas(), Rect(0, 0, 4, 4), clBlack, clWhite);
  // The rows lag one step behind the columns below: row 2 has 255 / 4 = 63, which the horizontal
  // gradient reaches at column 1. In both, the last line is the exact end colour.
  const int rows[] = {0, 0, 63, 255};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Pixel(b, 1, y), RGB(rows[y], rows[y], rows[y])) << y;
  DrawHorizontalGradient(b.Canvas(), Rect(0, 0, 4, 4), clBlack, clWhite);
  const int columns[] = {0, 63, 127, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(b, x, 2), RGB(columns[x], columns[x], columns[x])) << x;
  // Falling channels stay between the ends.
  DrawHorizontalGradient(b.Canvas(), Rect(0, 0, 4, 4), clWhite, clBlack);
  // One quarter of the way down from 255 is 255 - 63 = 192.
  EXPECT_EQ(Pixel(b, 1, 0), RGB(192, 192, 192));
  // Empty rectangles draw nothing.
  b.Canvas()->SetPixels(0, 0, clRed);
  DrawVerticalGradient(b.Canvas(), Rect(0, 0, 4, 0), clBlack, clWhite);
  DrawHorizontalGradient(b.Canvas(), Rect(0, 0, 0, 4), clBlack, clWhite);
  EXPECT_EQ(Pixel(b, 0, 0), RGB(255, 0, 0));
}

TEST(SuiPublic, RotationsMovePixelsAsStated) {
  // 3 x 2, pixel (x, y) = RGB(x * 50, y * 100, 7).
  auto make = [](TBitmap& b) {
    // The constant 7 in the blue channel makes even pixel (0, 0) differ from black, so a pixel
    // that was never written is noticed.
    b.SetSize(3, 2);
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 2; ++y) b.Canvas()->SetPixels(x, y, MakeColor(x * 50, y * 100, 7));
  };
  auto source = [](int x, int y) { return RGB(x * 50, y * 100, 7); };
  TBitmap left, right, half;
  make(left);
  // Works in place and swaps width and height. Source pixel (x, y) moves to (y, 2 - x), so the top
  // right pixel (2, 0) becomes (0, 0).
  RotateBitmapLeft(&left);
  ASSERT_EQ(left.Width(), 2);
  ASSERT_EQ(left.Height(), 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Pixel(left, y, 3 - 1 - x), source(x, y));
  make(right);
  RotateBitmapRight(&right);
  // Runs over target positions this time: target (0, 0) must hold source (0, 1), the bottom left
  // pixel.
  for (int tx = 0; tx < 2; ++tx)
    for (int ty = 0; ty < 3; ++ty) EXPECT_EQ(Pixel(right, tx, ty), source(ty, 2 - 1 - tx));
  make(half);
  RotateBitmap180(&half);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Pixel(half, 3 - 1 - x, 2 - 1 - y), source(x, y));
}

TEST(SuiPublic, ReplaceColorSwapsOneColourOnly) {
  TBitmap b;
  b.SetSize(2, 1);
  b.Canvas()->SetPixels(0, 0, clRed);
  b.Canvas()->SetPixels(1, 0, clBlue);
  ReplaceColor(&b, clRed, clLime);
  // Replacing a colour also leaves the bitmap in 24 bit format, a side effect callers have to
  // expect.
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(Pixel(b, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(b, 1, 0), RGB(0, 0, 255));
}

TEST(SuiPublic, ColoursSplitAndJoin) {
  // Red sits in the lowest byte and blue in the highest of the three, so the hex value reads in
  // reverse order.
  EXPECT_EQ(MakeColor(1, 2, 3), 0x030201);
  int r, g, b;
  SplitColor(MakeColor(10, 20, 30), r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  SplitColor(clBtnFace, r, g, b);  // a system colour is resolved first
  EXPECT_EQ(RGB(r, g, b), ColorToRGB(clBtnFace));
}

TEST(SuiPublic, TruncateTextShortensWithDots) {
  TBitmap b;
  b.SetSize(10, 10);
  TCanvas* c = b.Canvas();
  EXPECT_EQ(TruncateText(c, "", 0), "");
  EXPECT_EQ(TruncateText(c, "Fits", 1000), "Fits");
  String text = "A rather long caption of the window";
  int width = c->TextWidth("A rather...");
  String cut = TruncateText(c, text, width);
  // Guards the lines below, which take characters off the end and need a text that was really cut.
  ASSERT_NE(cut, text);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // The result is the shortest cut that reaches the width, so it may be wider than asked for;
  // callers cannot count on it fitting.
  EXPECT_GE(c->TextWidth(cut), width);
  // The prefix one character shorter would not reach the width.
  String shorter = cut.substr(0, cut.size() - 4) + "...";
  EXPECT_LT(c->TextWidth(shorter), width);
  // Chinese text is cut between characters, never inside one.
  String chinese = TruncateText(c, "快餐系统设置快餐系统设置", c->TextWidth("快餐..."));
  EXPECT_EQ(chinese.rfind("快餐", 0), 0u);
  // These characters take 3 bytes each in UTF-8, so what remains without the dots must be a
  // multiple of 3; any other length would mean a split character.
  EXPECT_EQ((chinese.size() - 3) % 3, 0u);
  EXPECT_EQ(PCharToStr(nullptr), "");
  EXPECT_EQ(PCharToStr("abc"), "abc");
}

TEST(SuiPublic, BroadcastReachesOnlyDirectControls) {
  InitApplication();
  auto* form = new TForm(nullptr);
  auto* direct = new TsuiButton(form);
  direct->SetParent(form);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* inner = new TsuiButton(form);
  inner->SetParent(panel);
  // Both buttons start from a style other than the one broadcast, so a change and a non-change can
  // be told apart.
  direct->SetUIStyle(WinXP);
  inner->SetUIStyle(WinXP);
  EXPECT_TRUE(HasProperty(direct, "UIStyle"));
  // The plain panel has no such property, so the broadcast has nothing to set on it and does not
  // go on to the button inside.
  EXPECT_FALSE(HasProperty(panel, "UIStyle"));
  BroadcastUIStyle(form, BlueGlass, nullptr);
  EXPECT_EQ(direct->UIStyle(), BlueGlass);
  EXPECT_TRUE(direct->Transparent());
  EXPECT_EQ(inner->UIStyle(), WinXP);
  delete form;
}

TEST(SuiPublic, GeometryHelpersSetBounds) {
  InitApplication();
  auto* form = new TForm(nullptr);
  auto* b = new TsuiButton(form);
  SetControlPos(b, TPoint{5, 6});
  // Only the position was given, so the button keeps its default 80 by 27 and ends at (85, 33).
  EXPECT_EQ(b->BoundsRect(), Rect(5, 6, 85, 33));
  SetControlBounds(b, Rect(1, 2, 11, 22));
  EXPECT_EQ(b->BoundsRect(), Rect(1, 2, 11, 22));
  // Starts as all zeros, so positive sizes below can only come from the helper.
  TRect work{};
  GetFormWorkArea(work);
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GT(work.bottom - work.top, 0);
  delete form;
}

TEST(SuiPublic, ControlBorderFramesTheWholeWindow) {
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(20, 20, 300, 200);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(30, 30, 100, 50);
  form->Show();
  // The pending paints must be done before the border is drawn onto the window, or they would
  // paint over it.
  Application->ProcessMessages();
  DrawControlBorder(panel, clRed, clBlue, true);
  ComposeScreen();
  RECT r{};
  // The window rectangle is in screen coordinates, as the pixel reads need, and its right and
  // bottom are exclusive, hence the - 1.
  GetWindowRect(panel->Handle(), &r);
  EXPECT_EQ(GetScreenPixel(r.left, r.top), RGB(255, 0, 0));
  EXPECT_EQ(GetScreenPixel(r.right - 1, r.bottom - 1), RGB(255, 0, 0));
  EXPECT_EQ(GetScreenPixel(r.left + 1, r.top + 1), RGB(0, 0, 255));
  // The inner line is a single pixel wide, so two pixels in from the corner the blue has ended.
  EXPECT_NE(GetScreenPixel(r.left + 2, r.top + 2), RGB(0, 0, 255));
  // Without a main form a form counts as active by its own flag.
  if (!Application->MainForm()) {
    EXPECT_EQ(IsFormActive(form), form->Active());
  }
  delete form;
}

}  // namespace
