// Button and check box painting through the picture cache, the geometry and
// value helpers, the drawing style's colour blend and the shared routines.
#include <gtest/gtest.h>

#include "gridB/DBGridEhStyle.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/PropFilerEh.h"
#include "gridB/SupportEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/Forms.h"
#include "win/Display.h"

namespace {

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

struct Canvas {
  Canvas(int w, int h) {
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect(TRect{0, 0, w, h});
  }
  HDC Dc() { return bmp.Canvas()->Handle(); }
  COLORREF At(int x, int y) { return GetPixel(Dc(), x, y); }
  TBitmap bmp;
};

}  // namespace

TEST(ToolCtrlsEh, ButtonFacesInFlatAnd3D) {
  InitApplication();
  FlushButtonPictures();
  // Every kind in the 3D, flat-active and flat (frame) looks, saved for a look.
  Canvas c(6 * 24, 3 * 24);
  const TDrawButtonKindEh kinds[] = {bkDropDownEh, bkEllipsisEh, bkUpDownEh, bkCheckBoxEh, bkPlusEh, bkMinusEh};
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 6; ++k) {
      TRect r{k * 24 + 2, row * 24 + 2, k * 24 + 19, row * 24 + 19};
      PaintEditButtonFace(c.Dc(), r, clWindow, kinds[k], 0, row > 0, row == 1, true, k == 3 ? 1 : 0);
    }
  c.bmp.SaveToFile(String(QUILLA_TEST_TMP) + "/buttons.bmp");
  // 3D ellipsis: raised edge, button face, three dark dots in the middle.
  EXPECT_EQ(c.At(24 + 3, 10), Rgb(clBtnHighlight));  // inside the outer light edge
  EXPECT_EQ(c.At(24 + 10, 10), Rgb(clBtnText));
  EXPECT_EQ(c.At(24 + 5, 5), Rgb(clBtnFace));
  // Flat, not active: framed in the parent colour.
  EXPECT_EQ(c.At(24 + 2, 48 + 10), Rgb(clWindow));
  // A 3D up-down of odd height 17 leaves its middle row (8) to the parent colour.
  EXPECT_EQ(c.At(48 + 10, 2 + 8), Rgb(clWindow));
  // Plus: the vertical bar crosses the horizontal one in the middle.
  EXPECT_EQ(c.At(96 + 10, 10), Rgb(clBtnText));
  EXPECT_EQ(c.At(96 + 10, 7), Rgb(clBtnText));
  // Minus has no vertical bar.
  EXPECT_EQ(c.At(120 + 10, 7), Rgb(clBtnFace));
}

TEST(ToolCtrlsEh, PictureCacheKeysAndBound) {
  FlushButtonPictures();
  Canvas c(40, 40);
  TRect r{0, 0, 17, 17};
  PaintEditButtonFace(c.Dc(), r, clWindow, bkDropDownEh, 0, false, false, true, 0);
  PaintEditButtonFace(c.Dc(), r, clWindow, bkDropDownEh, 0, false, false, true, 0);
  EXPECT_EQ(ButtonsBitmapCache().Count(), 1);
  PaintEditButtonFace(c.Dc(), r, clWindow, bkDropDownEh, 1, false, false, true, 0);
  EXPECT_EQ(ButtonsBitmapCache().Count(), 2);
  // Sizes of a column resized all day do not make the cache grow without end.
  for (int w = 1; w < 400; ++w) ButtonsBitmapCache().LookupButtonPicture(ButtonBitmapKey{w, 17, bkEllipsisEh});
  EXPECT_EQ(ButtonsBitmapCache().Count(), TButtonsBitmapCache::MaxEntries);
  FlushButtonPictures();
  EXPECT_EQ(ButtonsBitmapCache().Count(), 0);
}

TEST(ToolCtrlsEh, CheckBoxGeometry) {
  // A check box in a 20 x 12 rectangle is a 12 x 12 square 4 pixels in.
  Canvas c(30, 20);
  PaintEditButtonFace(c.Dc(), TRect{0, 0, 20, 12}, clWindow, bkCheckBoxEh, 0, false, false, true, 1);
  EXPECT_EQ(c.At(3, 6), Rgb(clFuchsia));
  EXPECT_NE(c.At(4, 6), Rgb(clFuchsia));
  EXPECT_NE(c.At(15, 6), Rgb(clFuchsia));
  EXPECT_EQ(c.At(16, 6), Rgb(clFuchsia));

  struct Case {
    TRect client;
    TAlignment align;
    TTextLayout layout;
    TRect box;
  } cases[] = {
      {{0, 0, 40, 30}, taLeftJustify, tlTop, {0, 0, 13, 13}},
      {{0, 0, 40, 30}, taRightJustify, tlBottom, {27, 17, 40, 30}},
      {{10, 10, 50, 40}, taCenter, tlCenter, {24, 19, 37, 32}},
      {{0, 0, 8, 8}, taCenter, tlCenter, {0, 0, 8, 8}},
  };
  MeasureToolCtrls();
  ASSERT_EQ(SystemCheckBoxWidth, 13);
  EXPECT_EQ(FlatEditButtonWidth, FlatButtonWidthFromFont());
  for (const Case& k : cases) EXPECT_EQ(CheckBoxPlacement(k.client, k.align, k.layout), k.box);

  EXPECT_EQ(EditButtonHeightFor(15, false), 15);
  EXPECT_EQ(EditButtonHeightFor(15, true), 22);  // 22.5 to the even neighbour
  EXPECT_EQ(EditButtonHeightFor(17, true), 26);  // 25.5 to the even neighbour
  const int w = FlatButtonWidthFromFont();
  EXPECT_LE(w, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_TRUE(w % 2 == 1 || w == GetSystemMetrics(SM_CXVSCROLL));
}

TEST(ToolCtrlsEh, DottedLinesAndValues) {
  Canvas c(20, 10);
  TCanvas* cv = c.bmp.Canvas();
  cv->Pen()->SetColor(clBlack);
  DrawDottedLine(cv, TPoint{3, 4}, 10, true, true);
  for (int x = 3; x <= 13; ++x) EXPECT_EQ(c.At(x, 4) == Rgb(clBlack), x % 2 == 1 && x < 13) << x;
  DrawDottedLine(cv, TPoint{3, 6}, 10, false, true);
  for (int x = 3; x <= 13; ++x) EXPECT_EQ(c.At(x, 6) == Rgb(clBlack), x % 2 == 0) << x;

  EXPECT_TRUE(VariantsEqual(Null(), Null()));
  EXPECT_FALSE(VariantsEqual(Variant(), Null()));
  EXPECT_TRUE(VariantsEqual(Variant(), Variant()));
  EXPECT_FALSE(VariantsEqual(VarArrayOf({Variant(1), Variant(2)}), Variant(1)));
  EXPECT_TRUE(VariantsEqual(VarArrayOf({Variant(1), Variant("a")}), VarArrayOf({Variant(1), Variant("a")})));
  EXPECT_FALSE(VariantsEqual(VarArrayOf({Variant(1), Variant("a")}), VarArrayOf({Variant(1), Variant("b")})));
  EXPECT_FALSE(VariantsEqual(Variant("x"), Variant(3)));

  TRect r{2, 3, 12, 33};
  TurnRectUp(r);
  EXPECT_EQ(r, (TRect{2, 3, 32, 13}));
  EXPECT_EQ(MaxInt2(3, -4), 3);
  EXPECT_EQ(PickInt(false, 1, 2), 2);
  int tw = 0, th = 0;
  // A rectangle narrower than its indent measures with a width of 1 and
  // reports that the text does not fit.
  EXPECT_TRUE(TextExceedsRect(0, cv, 20, 0, "abc", TRect{0, 0, 10, 20}, false, tw, th));
  EXPECT_GT(tw, 1);
  EXPECT_FALSE(TextExceedsRect(0, cv, 0, 0, "a", TRect{0, 0, 200, 40}, false, tw, th));
  EXPECT_EQ(MeasureTextWidth(cv, "abc"), cv->TextWidth("abc"));
}

TEST(DBGridEhStyle, BlendLighterRoundsHalvesToEven) {
  const TColor highlight = static_cast<TColor>(RGB(10, 36, 106));
  EXPECT_EQ(ColorToRGB(TDBGridEhStyle::BlendLighter(clWhite, highlight, false)), RGB(188, 193, 207));
  EXPECT_EQ(ColorToRGB(TDBGridEhStyle::BlendLighter(clWhite, highlight, true)), RGB(204, 211, 228));
  TDBGridEhStyle* style = DefaultStyle();
  EXPECT_EQ(style->ScreenColorCount, -1);  // true colour
  EXPECT_TRUE(style->LuminateSelection);
  TObject a, b;
  style->AttachGrid(&a);
  style->AttachGrid(&a);
  style->AttachGrid(&b);
  EXPECT_EQ(style->GridCount(), 2);
  style->DetachGrid(&a);
  EXPECT_FALSE(style->HasGrid(&a));
  EXPECT_TRUE(style->HasGrid(&b));
  style->DetachGrid(&b);
}

TEST(ToolCtrlsEh, DropDownsOpenWhereThereIsRoom) {
  InitApplication();
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT any{0, 0, 10, 10};
  GetMonitorInfo(MonitorFromRect(&any, MONITOR_DEFAULTTONEAREST), &mi);
  const TRect work = mi.rcWork;
  const int H = work.bottom - work.top;
  ASSERT_GE(H, 400);
  struct Case {
    const char* what;
    int roomAbove;  // the master (20 high) starts this far below the work area's top
    int height;
    int expectY;  // relative to the work area's top
    int expectHeight;
  } cases[] = {
      {"fits below", 100, 100, 120, 100},
      {"above at full height", H - 120, 200, H - 320, 200},
      {"neither fits, more room above", H / 2 + 50, H - 20, 0, H / 2 + 50},
      {"neither fits, more room below", H / 2 - 70, H - 20, H / 2 - 50, H - (H / 2 - 50)},
  };
  for (const Case& c : cases) {
    TWinControl drop(nullptr);
    drop.SetBounds(0, 0, 120, c.height);
    TRect master{work.left + 40, work.top + c.roomAbove, work.left + 140, work.top + c.roomAbove + 20};
    TPoint p = PlaceDropDownRect(master, &drop, paLeft);
    EXPECT_EQ(p.y - work.top, c.expectY) << c.what;
    EXPECT_EQ(drop.Height(), c.expectHeight) << c.what;
    EXPECT_EQ(p.x, master.left) << c.what;
  }
  // Right alignment against the master's right edge; a window that would
  // overflow the work area's right edge is moved in.
  TWinControl drop(nullptr);
  drop.SetBounds(0, 0, 150, 50);
  TRect master{work.left + 100, work.top + 10, work.left + 200, work.top + 30};
  EXPECT_EQ(PlaceDropDownRect(master, &drop, paRight).x, work.left + 50);
  TRect edge{work.right - 60, work.top + 10, work.right - 10, work.top + 30};
  EXPECT_EQ(PlaceDropDownRect(edge, &drop, paLeft).x, work.right - 150);

  EXPECT_TRUE(IsSecondClickOfDouble(TPoint{10, 10}, TPoint{11, 12}, 100));
  EXPECT_FALSE(IsSecondClickOfDouble(TPoint{10, 10}, TPoint{11, 12}, GetDoubleClickTime() + 1));
  EXPECT_FALSE(IsSecondClickOfDouble(TPoint{10, 10}, TPoint{40, 10}, 100));
}

TEST(SupportEh, MemoryStreamGrowsInSteps) {
  TMemoryStreamEh s;
  const char b = 'x';
  std::vector<std::int64_t> capacities;
  for (int i = 0; i < 20000; ++i) {
    s.Write(&b, 1);
    if (capacities.empty() || capacities.back() != s.Capacity()) capacities.push_back(s.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::int64_t>{8192, 16384, 24576}));
  EXPECT_EQ(s.Size(), 20000);
  s.SetCapacity(20000);  // exactly the current size
  EXPECT_EQ(s.Capacity(), 20000);
  EXPECT_EQ(s.Size(), 20000);
  s.HalfGrowStep = 65536;
  s.Write(&b, 1);
  EXPECT_EQ(s.Capacity(), 131072);

  EXPECT_EQ(ImageListColor(clNone), 0xFFFFFFFFu);
  EXPECT_EQ(ImageListColor(clDefault), 0xFF000000u);
  EXPECT_EQ(ImageListColor(clBtnFace), Rgb(clBtnFace));
}

TEST(PropFilerEh, InterceptorRegistryAndTheFormInterceptor) {
  InitApplication();
  EXPECT_EQ(ReadInterceptorFor(classid(TCustomForm)), classid(TFormStoragePropertyInterceptor));
  // A second registration for the same target replaces the first.
  RegisterReadInterceptor(classid(TCustomForm), classid(TStoragePropertyInterceptor));
  EXPECT_EQ(ReadInterceptorFor(classid(TCustomForm)), classid(TStoragePropertyInterceptor));
  UnregisterReadInterceptor(classid(TCustomForm), classid(TStoragePropertyInterceptor));
  EXPECT_EQ(ReadInterceptorFor(classid(TCustomForm)), nullptr);
  RegisterReadInterceptor(classid(TCustomForm), classid(TFormStoragePropertyInterceptor));

  // A maximized form keeps its state and gets the read bounds as its normal
  // placement.
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(50, 60, 400, 300);
  form->Show();
  form->SetWindowState(wsMaximized);
  Application->ProcessMessages();
  TFormStoragePropertyInterceptor icpt(form.get());
  EXPECT_EQ(icpt.Width(), 400);  // the normal bounds, not the maximized ones
  EXPECT_EQ(icpt.WindowState(), wsMaximized);
  icpt.SetLeft(10);
  icpt.SetTop(20);
  icpt.SetWidth(300);
  icpt.SetHeight(200);
  icpt.AfterRead();
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(FormNormalBounds(form.get()), (TRect{10, 20, 310, 220}));
  // A normal, screen-centred form takes the bounds and keeps the read place.
  auto centred = std::make_unique<TForm>(nullptr);
  centred->SetPosition(poScreenCenter);
  TFormStoragePropertyInterceptor second(centred.get());
  second.SetLeft(5);
  second.SetTop(6);
  second.SetWidth(200);
  second.SetHeight(100);
  second.AfterRead();
  EXPECT_EQ(centred->BoundsRect(), (TRect{5, 6, 205, 106}));
  EXPECT_EQ(centred->Position(), poDesigned);
}

TEST(ToolCtrlsEh, TreeGlyphs) {
  Canvas c(20, 20);
  DrawTreeGlyph(c.bmp.Canvas(), TRect{0, 0, 20, 20}, 3, false, 1.0, 1.0, false);  // plus, lines above and below
  EXPECT_EQ(c.At(6, 10), Rgb(clBtnShadow));    // the box
  EXPECT_EQ(c.At(10, 10), Rgb(clWindowText));  // the cross
  EXPECT_EQ(c.At(10, 8), Rgb(clWindowText));
  EXPECT_EQ(c.At(7, 7), Rgb(clWindow));        // inside the box
  EXPECT_EQ(c.At(10, 0), Rgb(clBtnShadow));    // dotted line above, even phase
  EXPECT_EQ(c.At(10, 1), Rgb(clFuchsia));
  EXPECT_EQ(c.At(16, 10), Rgb(clBtnShadow));   // the branch to the right
  EXPECT_EQ(c.At(17, 10), Rgb(clFuchsia));
  Canvas m(20, 20);
  DrawTreeGlyph(m.bmp.Canvas(), TRect{0, 0, 20, 20}, 1, false, 1.0, 1.0, false);  // minus, line above only
  EXPECT_EQ(m.At(10, 8), Rgb(clWindow));
  EXPECT_EQ(m.At(10, 18), Rgb(clFuchsia));
}
