/*
 * Tests the bitmap button and the speed button: what a kind presets, how glyph and text are
 * placed, and how a group keeps one button down at a time. Controls are made on the fixture's
 * form, clicks are sent at points inside them, and log counts the events by name.
 */
#include "StdCtrlsTestUtil.h"
#include "vcl/Buttons.h"

namespace {

using ButtonsTest = VclFormTest;

TEST_F(ButtonsTest, KindsGiveCaptionResultAndGlyph) {
  struct Case {
    TBitBtnKind kind;
    const char* caption;
    TModalResult result;
    bool isDefault, isCancel;
  };
  const Case cases[] = {
      {bkOK, "OK", mrOk, true, false},      {bkCancel, "Cancel", mrCancel, false, true},
      {bkYes, "&Yes", mrYes, true, false},  {bkNo, "&No", mrNo, false, true},
      {bkAbort, "Abort", mrAbort, false, false}, {bkAll, "&All", mrAll, false, false},
  };
  for (const Case& c : cases) {
    auto* b = Make<TBitBtn>(10, 10);
    b->SetKind(c.kind);
    EXPECT_EQ(b->Caption(), c.caption);
    EXPECT_EQ(b->ModalResult(), c.result);
    EXPECT_EQ(b->Default(), c.isDefault);
    EXPECT_EQ(b->Cancel(), c.isCancel);
    EXPECT_FALSE(b->Glyph()->Empty());
    // Filling in the kind's glyph must not count as a glyph of the user's own, which would turn
    // Kind into bkCustom.
    EXPECT_EQ(b->Kind(), c.kind);
    delete b;
  }
}

TEST_F(ButtonsTest, BitBtnClicksAndDrawsItsGlyph) {
  auto* b = Make<TBitBtn>(10, 10, 90, 30);
  b->SetKind(bkOK);
  b->OnClick = TNotifyEvent(&log, &EventLog::Click);
  ClickAt(b, 20, 10);
  EXPECT_EQ(log.Count("Click"), 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  TBitmap g;
  g.SetSize(16, 16);
  g.Canvas()->Brush()->SetColor(clRed);
  g.Canvas()->FillRect(Rect(0, 0, 16, 16));
  g.Canvas()->Pixels(0, 15);
  b->SetGlyph(&g);
  EXPECT_EQ(b->Kind(), bkCustom);  // a glyph of its own makes the button custom
  b->SetCaption("");
  b->SetMargin(-1);
  PumpVcl();
  ComposeScreen();
  // 45,15 is the middle of the 90 by 30 button. With no caption and margin -1 the 16 by 16 glyph
  // is centred at 37,7, so the pixel lies on it.
  TPoint centre = b->ClientToScreen(TPoint{45, 15});
  // A one-colour glyph is all transparent colour: the face shows.
  EXPECT_EQ(GetScreenPixel(centre.x, centre.y), ColorToRGB(clBtnFace));
}

TEST_F(ButtonsTest, LayoutPlacesGlyphAndText) {
  struct Case {
    TButtonLayout layout;
    int margin, spacing;
    TPoint glyph;
    int textLeft, textTop;
  };
  // Margin -1 centres the pair in the width of 100: 16 + 4 + 30 = 50, so the glyph starts at 25
  // and the text at 25 + 16 + 4 = 45. On the right, the glyph is at 100 - 5 - 16 = 79 and the text
  // at 79 - 4 - 30 = 45. On top, the text is at 2 + 16 + 0 = 18.
  const Case cases[] = {
      {blGlyphLeft, -1, 4, TPoint{25, 12}, 45, 15},
      {blGlyphLeft, 5, 4, TPoint{5, 12}, 25, 15},
      {blGlyphRight, 5, 4, TPoint{79, 12}, 45, 15},
      {blGlyphTop, 2, 0, TPoint{42, 2}, 35, 18},
  };
  for (const Case& c : cases) {
    TPoint gp;
    TRect tr;
    LayoutGlyphAndText(Rect(0, 0, 100, 40), TSize{16, 16}, TSize{30, 10}, c.layout, c.margin, c.spacing, gp, tr);
    EXPECT_EQ(gp, c.glyph) << c.layout << " " << c.margin;
    EXPECT_EQ(tr.left, c.textLeft) << c.layout << " " << c.margin;
    EXPECT_EQ(tr.top, c.textTop) << c.layout << " " << c.margin;
  }
}

TEST_F(ButtonsTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
  auto* a = Make<TSpeedButton>(10, 10);
  auto* b = Make<TSpeedButton>(40, 10);
  auto* alone = Make<TSpeedButton>(70, 10);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->OnClick = TNotifyEvent(&log, &EventLog::Click);
  ClickAt(a, 5, 5);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(log.Count("Click"), 1);
  ClickAt(b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  ClickAt(b, 5, 5);  // without AllowAllUp the down one stays down
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // shared by the group
  ClickAt(b, 5, 5);
  EXPECT_FALSE(b->Down());
  alone->SetDown(true);  // without a group a button never stays down
  EXPECT_FALSE(alone->Down());
  // Pressing and leaving before the release is no click.
  POINT p1 = ScreenPoint(alone, 5, 5), p2 = ScreenPoint(alone, 100, 100);
  // Logged as Change so that it is not mixed up with the Click already counted for the first
  // button.
  alone->OnClick = TNotifyEvent(&log, &EventLog::Change);
  SimulateDrag(p1.x, p1.y, p2.x, p2.y);
  PumpVcl();
  EXPECT_EQ(log.Count("Change"), 0);
  EXPECT_EQ(alone->State(), bsUp);
}

}  // namespace
