/*
 * Tests panels, shapes, images, splitters, radio groups and headers on a real form, through
 * injected mouse input and pixels read back from the screen. Positions are computed from the
 * control to screen coordinates, the input is injected, and pending messages are pumped before
 * results are checked. Events are counted in logs that the handlers write to.
 */
#include "StdCtrlsTestUtil.h"
#include "vcl/ExtCtrls.h"

namespace {

using ExtCtrlsTest = VclFormTest;

// Takes client coordinates. Pending paints are pumped and the screen is composed first, so the
// pixel shows property changes made just before the call.
COLORREF PixelOf(TControl* c, int x, int y) {
  PumpVcl();
  ComposeScreen();
  TPoint p = c->ClientToScreen(TPoint{x, y});
  return GetScreenPixel(p.x, p.y);
}

TEST_F(ExtCtrlsTest, PanelBevelsShrinkTheClientAreaOfItsChildren) {
  auto* p = Make<TPanel>(10, 10, 200, 100);
  p->SetBevelInner(bvLowered);
  p->SetBorderWidth(3);
  auto* child = new TPanel(form);
  child->SetParent(p);
  child->SetAlign(alClient);
  EXPECT_EQ(child->Left(), 5);  // outer bevel 1, border 3, inner bevel 1
  // Both sides lose 5 pixels: 200 - 2 * 5 = 190.
  EXPECT_EQ(child->Width(), 190);
  p->SetCaption("Panel");
  p->OnClick = TNotifyEvent(&log, &EventLog::Click);
  // The child fills the client area and would take the click meant for the panel.
  child->SetVisible(false);
  ClickAt(p, 100, 50);
  EXPECT_EQ(log.Count("Click"), 1);
  // The raised outer bevel: highlight on the top edge, shadow at the bottom.
  EXPECT_EQ(PixelOf(p, 50, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelOf(p, 50, 99), ColorToRGB(clBtnShadow));
}

TEST_F(ExtCtrlsTest, ShapesAndBevelsDrawWhereTheyStand) {
  auto* s = Make<TShape>(10, 10, 60, 40);
  s->SetShape(stCircle);
  s->Brush()->SetColor(clRed);
  auto* b = Make<TBevel>(100, 10, 80, 40);
  b->SetShape(bsFrame);
  EXPECT_EQ(PixelOf(s, 30, 20), ColorToRGB(clRed));
  EXPECT_NE(PixelOf(s, 2, 2), ColorToRGB(clRed));  // outside the circle
  EXPECT_EQ(PixelOf(b, 0, 20), ColorToRGB(clBtnShadow));
}

TEST_F(ExtCtrlsTest, ImageStretchesCentresAndSizes) {
  auto* img = Make<TImage>(10, 10, 100, 60);
  TBitmap bmp;
  bmp.SetSize(20, 10);
  bmp.Canvas()->Brush()->SetColor(clBlue);
  bmp.Canvas()->FillRect(Rect(0, 0, 20, 10));
  img->Picture()->SetGraphic(&bmp);
  EXPECT_EQ(img->DestRect(), Rect(0, 0, 20, 10));
  img->SetCenter(true);
  // Centred without scaling: (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25.
  EXPECT_EQ(img->DestRect(), Rect(40, 25, 60, 35));
  img->SetStretch(true);
  img->SetProportional(true);
  // The smaller factor wins: min(100 / 20, 60 / 10) = 5 gives 100 x 50, and (60 - 50) / 2 = 5 is
  // left above it.
  EXPECT_EQ(img->DestRect(), Rect(0, 5, 100, 55));
  EXPECT_EQ(PixelOf(img, 50, 30), ColorToRGB(clBlue));
  img->SetAutoSize(true);
  EXPECT_EQ(img->Width(), 20);
  EXPECT_EQ(img->Height(), 10);
  // Drawing on an image that has no picture makes one of the control's size.
  auto* empty = Make<TImage>(150, 10, 30, 30);
  empty->Canvas()->Brush()->SetColor(clGreen);
  empty->Canvas()->FillRect(Rect(0, 0, 30, 30));
  EXPECT_EQ(empty->Picture()->Width(), 30);
}

TEST_F(ExtCtrlsTest, SplitterResizesTheControlBesideIt) {
  auto* left = Make<TPanel>(0, 0, 100, 100);
  left->SetAlign(alLeft);
  auto* split = new TSplitter(form);
  split->SetParent(form);
  // Placed past the panel's right edge at 100, so that alignment puts it after the panel and pulls
  // it back to 100.
  split->SetLeft(120);
  split->SetMinSize(40);
  auto* rest = Make<TPanel>(0, 0, 100, 100);
  rest->SetAlign(alClient);
  ASSERT_EQ(split->Left(), 100);
  split->OnMoved = TNotifyEvent(&log, &EventLog::Change);
  // A move of 51 - 1 = 50 pixels takes the panel from 100 to 150.
  POINT a = ScreenPoint(split, 1, 50), b = ScreenPoint(split, 51, 50);
  SimulateDrag(a.x, a.y, b.x, b.y);
  PumpVcl();
  EXPECT_EQ(left->Width(), 150);
  EXPECT_EQ(split->Left(), 150);
  EXPECT_EQ(log.Count("Change"), 1);
  a = ScreenPoint(split, 1, 50);
  // This asks for a negative width, so the minimum of 40 decides.
  b = ScreenPoint(split, -400, 50);
  SimulateDrag(a.x, a.y, b.x, b.y);
  PumpVcl();
  EXPECT_EQ(left->Width(), 40);  // never under MinSize
}

TEST_F(ExtCtrlsTest, RadioGroupMakesAButtonPerItem) {
  auto* g = Make<TRadioGroup>(10, 10, 200, 100);
  g->SetCaption("Payment");
  g->Items()->Add("Cash");
  g->Items()->Add("Card");
  g->Items()->Add("Member");
  g->OnClick = TNotifyEvent(&log, &EventLog::Click);
  EXPECT_EQ(g->ItemIndex(), -1);
  ClickAt(g->Buttons(1), 5, 5);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(log.Count("Click"), 1);
  g->SetItemIndex(2);
  EXPECT_TRUE(g->Buttons(2)->Checked());
  EXPECT_FALSE(g->Buttons(1)->Checked());
  g->SetColumns(3);
  EXPECT_GT(g->Buttons(2)->Left(), g->Buttons(0)->Left());
  EXPECT_EQ(g->Buttons(2)->Top(), g->Buttons(0)->Top());
  // The chosen item was the last one; the choice falls back to the new last item and not to -1.
  g->Items()->Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1);
  // The buttons are not the form's components.
  int found = 0;
  for (int i = 0; i < form->ComponentCount(); ++i) found += dynamic_cast<TRadioButton*>(form->Components(i)) != nullptr;
  EXPECT_EQ(found, 0);
}

}  // namespace

namespace {
struct SectionLog : TObject {
  std::vector<std::pair<int, int>> sized;
  int sizing = 0;
  void Sizing(TObject*, int, int) { ++sizing; }
  void Sized(TObject*, int Section, int Width) { sized.emplace_back(Section, Width); }
};
}  // namespace

TEST_F(ExtCtrlsTest, HeaderSectionsAreSizedByDraggingTheirEdges) {
  auto* header = Make<THeader>(10, 10, 300, 24);
  header->Sections()->Add("编号");
  header->Sections()->Add("名称");
  header->Sections()->Add("价格");
  EXPECT_EQ(header->SectionWidth(1), 50);
  header->SetSectionWidth(1, 120);
  SectionLog slog;
  header->OnSizing = TSectionEvent(&slog, &SectionLog::Sizing);
  header->OnSized = TSectionEvent(&slog, &SectionLog::Sized);
  PumpVcl();
  // The first section's right edge (x = 50) dragged to 80.
  POINT a = ScreenPoint(header, 50, 12), b = ScreenPoint(header, 80, 12);
  SimulateDrag(a.x, a.y, b.x, b.y);
  PumpVcl();
  EXPECT_EQ(header->SectionWidth(0), 80);
  EXPECT_EQ(header->SectionWidth(1), 120);
  // How many times this fires depends on the steps of the drag, so no exact count is expected;
  // OnSized comes once, at the end.
  EXPECT_GT(slog.sizing, 0);
  EXPECT_EQ(slog.sized, (std::vector<std::pair<int, int>>{{0, 80}}));
  // With resizing off, dragging an edge changes nothing.
  header->SetAllowResize(false);
  // The second edge now lies at 80 + 120 = 200.
  a = ScreenPoint(header, 200, 12);
  b = ScreenPoint(header, 240, 12);
  SimulateDrag(a.x, a.y, b.x, b.y);
  PumpVcl();
  EXPECT_EQ(header->SectionWidth(1), 120);
  EXPECT_EQ(slog.sized.size(), 1u);
}
