// The editor window's ruler: markers snapped to the ticks in inches and
// centimetres, the gap kept by the right-indent marker, the drag range, a
// press without movement, and the indents the markers write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comctl/RichEditApi.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "wwRulerPanel.h"
#include "wwriched.h"

namespace {

struct RulerHost {
  explicit RulerHost(TwwMeasurementUnits Units = muInches) {
    InitApplication();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 640, 260);
    Editor = new TwwDBRichEdit(Form.get());
    Editor->SetParent(Form.get());
    Editor->SetBounds(0, 40, 595, 180);
    Editor->SetMeasurementUnits(Units);
    Editor->SetText("一段文字");
    Ruler = new TwwRulerPanel(Form.get());
    Ruler->SetParent(Form.get());
    Ruler->RichEdit = Editor;
    Ruler->SetBevelOuter(bvNone);
    Ruler->SetBounds(0, 8, 595, 25);
    Ruler->ComputeBand();
    Ruler->CreateMarkers(Editor);
    Form->Show();
    Application->ProcessMessages();
  }
  PARAFORMAT2 Format() {
    PARAFORMAT2 pf;
    Editor->GetParaFormat(pf);
    return pf;
  }
  // Drops a marker with its centre at x (ruler coordinates).
  void Drop(TwwTrackIcon* Marker, int CentreX) {
    Marker->SetLeft(CentreX - Marker->Width() / 2);
    Ruler->ApplyMarker(Marker);
  }
  std::unique_ptr<TForm> Form;
  TwwDBRichEdit* Editor = nullptr;
  TwwRulerPanel* Ruler = nullptr;
};

}  // namespace

TEST(RulerTest, MarkersSnapToTheTicksAndWriteTheIndents) {
  ASSERT_EQ(RulerHost().Editor->ScreenPixelsPerInch, 96);
  struct Case {
    TwwMeasurementUnits Units;
    int SnappedLeft;
  } cases[] = {{muInches, 73}, {muCentimeters, 76}};
  for (const Case& c : cases) {
    RulerHost h(c.Units);
    EXPECT_EQ(h.Ruler->LeftMarker()->Width(), 11);
    EXPECT_EQ(h.Ruler->LeftMarker()->Left(), 1);
    EXPECT_EQ(h.Ruler->FirstLineMarker()->Left(), 11);
    h.Drop(h.Ruler->LeftMarker(), 76);
    EXPECT_EQ(h.Ruler->LeftMarker()->Left(), c.SnappedLeft);
    // Start indent at the first-line marker, the following lines at the
    // left-indent marker.
    PARAFORMAT2 pf = h.Format();
    EXPECT_EQ(pf.dxStartIndent, (11 - 1) * 15);
    EXPECT_EQ(pf.dxStartIndent + pf.dxOffset, (c.SnappedLeft - 1) * 15);
  }
}

TEST(RulerTest, RightMarkerKeepsItsGapAndSyncsBack) {
  RulerHost h;
  h.Drop(h.Ruler->LeftMarker(), 100);
  const int left = h.Ruler->LeftMarker()->Left();
  h.Drop(h.Ruler->RightMarker(), left + 20);
  EXPECT_EQ(h.Ruler->RightMarker()->Left(), std::max(left, h.Ruler->FirstLineMarker()->Left()) + 48);
  EXPECT_GT(h.Format().dxRightIndent, 0);

  // The markers follow the paragraph they are synced from.
  h.Editor->SetParaFormat(TwwParaAttributes{paStartIndent, paOffset, paRightIndent}, "", false, 720, 1440, 1440, 0,
                          {});
  h.Ruler->SyncFromParagraph();
  EXPECT_EQ(h.Ruler->FirstLineMarker()->Left(), 96 + 6 - 5);
  EXPECT_EQ(h.Ruler->LeftMarker()->Left(), 48 + 96 + 6 - 5);
  EXPECT_EQ(h.Ruler->RightMarker()->Left(), 595 - 96 - 11);
}

TEST(RulerTest, DraggingStaysInRangeAndAPressAloneChangesNothing) {
  RulerHost h;
  int ended = 0;
  struct Counter : TObject {
    int* N;
    void End(TObject*) { ++*N; }
  } counter;
  counter.N = &ended;
  TwwTrackIcon* marker = h.Ruler->FirstLineMarker();
  marker->OnEndDrag = TNotifyEvent(&counter, &Counter::End);
  const TPoint origin = marker->ClientToScreen(TPoint{5, 5});

  SimulateMouseMove(origin.x, origin.y);
  SimulateMouseDown(origin.x, origin.y);
  SimulateMouseUp(origin.x, origin.y);
  Application->ProcessMessages();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(marker->Left(), 11);

  SimulateDrag(origin.x, origin.y, origin.x - 200, origin.y);
  Application->ProcessMessages();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(marker->Left(), marker->MinValue);

  const TPoint now = marker->ClientToScreen(TPoint{5, 5});
  SimulateDrag(now.x, now.y, now.x + 2000, now.y);
  Application->ProcessMessages();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(marker->Left(), marker->MaxValue);
}

// A marker follows the pointer move by move, the first one included: its
// centre ends under the pointer and the indent written is the tick there.
TEST(RulerTest, ADraggedMarkerLandsUnderThePointer) {
  const std::vector<int> moves[] = {{70}, {35, 70}, {20, 50, 70}};
  for (const auto& steps : moves) {
    SCOPED_TRACE(steps.size());
    RulerHost h;
    TwwTrackIcon* marker = h.Ruler->LeftMarker();
    const int bandLeft = h.Ruler->Band().left;
    ASSERT_EQ(marker->Left() + marker->Width() / 2, bandLeft) << "the marker starts at the strip's zero";
    const TPoint origin = marker->ClientToScreen(TPoint{marker->Width() / 2, 5});
    SimulateMouseMove(origin.x, origin.y);
    SimulateMouseDown(origin.x, origin.y);
    for (int dx : steps) SimulateMouseMove(origin.x + dx, origin.y);
    SimulateMouseUp(origin.x + steps.back(), origin.y);
    Application->ProcessMessages();
    // 70 pixels at 96 per inch: 0.73 inch; the eighth-inch tick at or left
    // of the marker's centre (76 pixels, 0.79 inch from the window edge) is
    // 0.75 inch.
    const int twips = 1440 * 3 / 4;
    EXPECT_EQ(marker->Left() - marker->MinValue, 96 * 3 / 4);
    const PARAFORMAT2 pf = h.Format();
    EXPECT_EQ(pf.dxStartIndent + pf.dxOffset, twips);
    EXPECT_NE(h.Editor->RichText().find("\\li" + std::to_string(twips)), std::string::npos);
  }
}

TEST(RulerTest, CentimetreScalePaints) {
  RulerHost h(muCentimeters);
  EXPECT_NEAR(h.Ruler->PixelsPerUnit(), 96 / 2.537, 1e-9);
  EXPECT_EQ(h.Ruler->TicksPerUnit(), 4);
  h.Ruler->Repaint();
  Application->ProcessMessages();
  ASSERT_TRUE(SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/ruler_cm.png"));
  RulerHost in(muInches);
  in.Ruler->Repaint();
  Application->ProcessMessages();
  ASSERT_TRUE(SaveWindowPng(in.Form->Handle(), String(QUILLA_TEST_TMP) + "/ruler_inches.png"));
}
