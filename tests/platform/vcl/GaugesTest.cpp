/*
 * Puts a gauge on a form window, sets its kind, size and progress, and reads single pixels back
 * from the window, so the drawing is checked along with the numbers behind it. Sample points are
 * relative to the gauge and lie well inside the filled or the empty part, away from the edge
 * between them. A repaint has to come before pixels are read, since a property change reaches the
 * window only when it is painted.
 */
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "vcl/Gauges.h"
#include "win/Display.h"

namespace {

class GaugeTest : public BarsVclTest {
 protected:
  // The form is passed as owner and set as parent. Text starts off so that no caption covers the
  // sample points.
  TGauge* Gauge(TGaugeKind kind, int w = 200, int h = 24) {
    auto* g = new TGauge(Form);
    static_cast<TControl*>(g)->SetParent(Form);
    g->SetBounds(10, 10, w, h);
    g->SetKind(kind);
    g->SetForeColor(clBlue);
    g->SetShowText(false);
    return g;
  }
  COLORREF Pixel(TGauge* g, int x, int y) {
    Form->Repaint();
    HDC dc = GetDC(Form->Handle());
    COLORREF c = GetPixel(dc, g->Left() + x, g->Top() + y);
    ReleaseDC(Form->Handle(), dc);
    return c;
  }
};

TEST_F(GaugeTest, ProgressStaysInRangeAndPercentIsSafe) {
  TGauge* g = Gauge(gkHorizontalBar);
  g->SetProgress(50);
  EXPECT_EQ(g->PercentDone(), 50);
  g->AddProgress(80);
  EXPECT_EQ(g->Progress(), 100);
  g->SetProgress(-3);
  EXPECT_EQ(g->Progress(), 0);
  // Progress is 0 here, so raising the minimum to 20 pulls it up to 20 as well.
  g->SetMinValue(20);
  EXPECT_EQ(g->Progress(), 20);
  g->SetMaxValue(20);
  EXPECT_EQ(g->PercentDone(), 0);  // an empty range, no division by zero
  EXPECT_THROW(g->SetMinValue(30), EInvalidOperation);
  EXPECT_THROW(g->SetMaxValue(10), EInvalidOperation);
  g->SetMaxValue(220);
  g->SetProgress(70);
  // The range 20 to 220 spans 200 steps; 70 is 50 steps above the minimum, and 50 * 100 / 200 is
  // 25.
  EXPECT_EQ(g->PercentDone(), 25);
}

TEST_F(GaugeTest, BarsFillFromTheirStart) {
  TGauge* h = Gauge(gkHorizontalBar);
  h->SetProgress(50);
  EXPECT_EQ(Pixel(h, 40, 12), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(h, 160, 12), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(h, 0, 0), RGB(0, 0, 0));  // the single border
  h->SetKind(gkVerticalBar);
  h->SetBounds(10, 10, 24, 200);
  // A vertical bar fills from the bottom, so at half of 200 the lower sample at 160 is blue and
  // the upper one at 40 is empty.
  EXPECT_EQ(Pixel(h, 12, 160), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(h, 12, 40), RGB(255, 255, 255));
}

TEST_F(GaugeTest, APieFillsClockwiseFromTwelve) {
  TGauge* g = Gauge(gkPie, 100, 100);
  g->SetProgress(25);
  EXPECT_EQ(Pixel(g, 70, 30), RGB(0, 0, 255));    // top right quarter
  EXPECT_EQ(Pixel(g, 30, 30), RGB(255, 255, 255));  // top left still empty
  EXPECT_EQ(Pixel(g, 70, 70), RGB(255, 255, 255));
  g->SetProgress(100);
  EXPECT_EQ(Pixel(g, 30, 30), RGB(0, 0, 255));
}

TEST_F(GaugeTest, TheTextReadsOverBothParts) {
  TGauge* g = Gauge(gkHorizontalBar, 200, 30);
  g->SetShowText(true);
  g->Font()->SetColor(clBlack);
  g->SetProgress(50);
  // Over the blue half the text is white; over the white half it is dark.
  Form->Repaint();
  HDC dc = GetDC(Form->Handle());
  bool dark = false, light = false;
  for (int x = 70; x < 130; ++x)
    for (int y = 5; y < 25; ++y) {
      COLORREF c = GetPixel(dc, g->Left() + x, g->Top() + y);
      // Blue has no red or green, so high values left of the middle must come from light text. On
      // the white side only dark text lowers red and blue. Columns 99 to 101 are left out because
      // the two halves meet there.
      if (x < 99 && GetRValue(c) > 160 && GetGValue(c) > 160) light = true;
      if (x > 101 && GetRValue(c) < 100 && GetBValue(c) < 100) dark = true;
    }
  ReleaseDC(Form->Handle(), dc);
  SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/gauge-text.png");
  EXPECT_TRUE(dark);
  EXPECT_TRUE(light);
}

}  // namespace
