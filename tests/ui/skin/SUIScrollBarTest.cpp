// The skinned scroll bar and track bar driven by the mouse and keys: arrow
// clicks (a short one moves too) and holding, the page areas, dragging the
// thumb, the thumb's length, and the track bar's range rules.
#include <vector>

#include "SkinFormTestBase.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUITrackBar.h"

namespace {

// Puts skinned scroll bars and track bars on a test form, feeds them simulated mouse and key
// input, and checks position, thumb geometry and change notifications. The first fixture shares a
// counter that its bars report to through OnChange; the later track bar tests log the positions
// themselves or read painted pixels. Where a test sends raw presses, releases or keys, it pumps
// messages before checking, because the bars and their repeat timers act only while messages are
// handled.
struct Changes : TObject {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

class SuiScrollBarTest : public SkinFormTest {
 protected:
  // Makes a 300 pixel long bar, 16 across, with Max 100, so that a position reads as a percentage
  // of the track. LargeChange 10 sets both the page step and the thumb's share of the track.
  TsuiScrollBar* MakeBar(TsuiProgressBarOrientation orientation, TsuiUIStyle style = WinXP) {
    auto* bar = new TsuiScrollBar(form);
    bar->SetParent(form);
    bar->SetUIStyle(style);
    bar->SetOrientation(orientation);
    if (orientation == suiVertical) bar->SetBounds(40, 20, 16, 300);
    else bar->SetBounds(40, 20, 300, 16);
    bar->SetMax(100);
    bar->SetLargeChange(10);
    // Wired after the range is set, so the setup calls above cannot add to the count.
    bar->OnChange = TNotifyEvent(&changes, &Changes::Changed);
    Pump();
    return bar;
  }
  // OnChange holds this object's address, so it lives in the fixture and outlasts the MakeBar call
  // that wires it.
  Changes changes;
};

TEST_F(SuiScrollBarTest, ShortArrowClickMovesOneStepAndHoldingRepeats) {
  auto* bar = MakeBar(suiVertical);
  ASSERT_EQ(bar->Width(), 16) << "a vertical bar is as wide as its arrow buttons";
  bar->SetPosition(50);
  // Drops whatever SetPosition counted, so the 1 expected below belongs to the click alone.
  changes.Count = 0;
  TsuiImageButton* down = bar->SecondButton();
  ClickAt(down, 8, 8);
  EXPECT_EQ(bar->Position(), 51) << "a click shorter than the repeat interval still moves";
  EXPECT_EQ(changes.Count, 1);
  ClickAt(bar->FirstButton(), 8, 8);
  EXPECT_EQ(bar->Position(), 50);

  // Held for a while: one step at once, then one every 100 ms.
  TPoint p = Screen(down, 8, 8);
  SimulateMouseMove(p.x, p.y);
  SimulateMouseDown(p.x, p.y);
  Pump();
  // From 50 this takes four steps: one on the press and three repeats, about 300 ms.
  PumpUntil([&] { return bar->Position() >= 54; });
  SimulateMouseUp(p.x, p.y);
  Pump();
  // Read only after the release, since another repeat may come between the wait ending and the
  // button going up. Hence the test for at least 54, not exactly 54.
  int held = bar->Position();
  EXPECT_GE(held, 54);
  // Two and a half repeat intervals: a timer still running would have moved the bar by now.
  Sleep(250);
  Pump();
  EXPECT_EQ(bar->Position(), held) << "releasing stops the repeat";

  bar->SetSmallChange(7);
  ClickAt(down, 8, 8);
  EXPECT_EQ(bar->Position(), held + 7);
  // From 100 a step of 7 would give 107, which must be cut back to Max.
  bar->SetPosition(100);
  ClickAt(down, 8, 8);
  EXPECT_EQ(bar->Position(), 100) << "the position stays within the range";
}

TEST_F(SuiScrollBarTest, PageAreasAndThumbDrag) {
  auto* bar = MakeBar(suiHorizontal);
  ASSERT_EQ(bar->Height(), 16);
  TsuiScrollTrackBar* track = bar->Track();
  const int trackLength = track->Width();
  EXPECT_EQ(trackLength, 300 - 2 * 16);
  // 268 * 10 / 100 is 26 in whole pixels.
  EXPECT_EQ(track->Slider()->Width(), trackLength * 10 / 100) << "LargeChange percent of the track";

  // A short press right of the thumb moves one page.
  ClickAt(track, trackLength - 5, 8);
  EXPECT_EQ(bar->Position(), 10);
  ClickAt(track, trackLength - 5, 8);
  EXPECT_EQ(bar->Position(), 20);
  // Left of the thumb one page back.
  ClickAt(track, 2, 8);
  // At position 20 the thumb starts near (268 - 26) * 20 / 100 = 48, so a press at x = 2 is left
  // of it.
  EXPECT_EQ(bar->Position(), 10);

  // Dragging the thumb to the far end reaches Max; halfway about half.
  changes.Count = 0;
  TsuiImagePanel* thumb = track->Slider();
  TPoint from = Screen(thumb, 5, 8);
  // The thumb is grabbed 5 pixels in, so the target adds the same 5. Its left edge then lands at
  // (268 - 26) / 2 = 121, the middle of its free run.
  TPoint half = Screen(track, (trackLength - thumb->Width()) / 2 + 5, 8);
  SimulateMouseMove(from.x, from.y);
  SimulateDrag(from.x, from.y, half.x, half.y, 6);
  Pump();
  EXPECT_NEAR(bar->Position(), 50, 1);
  EXPECT_GT(changes.Count, 0);
  // The first drag moved the thumb, so the grab point has to be worked out again.
  from = Screen(thumb, 5, 8);
  TPoint beyond = Screen(track, trackLength + 40, 8);
  SimulateDrag(from.x, from.y, beyond.x, beyond.y, 6);
  Pump();
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_EQ(thumb->Left() + thumb->Width(), trackLength) << "the thumb sits at the end of the track";
  EXPECT_FALSE(track->Dragging());
}

TEST_F(SuiScrollBarTest, ThumbLength) {
  auto* bar = MakeBar(suiVertical);
  const int trackLength = bar->Track()->Height();
  // Expected is the thumb's height in pixels. A line button of 0 leaves the length to the page
  // size percentage; any other value fixes it.
  struct Case {
    int pageSize, lineButton, expected;
  } cases[] = {
      {5, 0, trackLength * 10 / 100},   // page sizes below 10 count as 10
      {50, 0, trackLength * 50 / 100},
      {150, 0, trackLength * 10 / 100},  // above 100 as well
      {50, 8, 16},                       // a line button below 16 is raised to 16
      {50, 40, 40},
  };
  for (const Case& c : cases) {
    // Clears the fixed length left by the previous case, which would otherwise override the
    // percentage.
    bar->SetLineButton(0);
    bar->SetMax(200);
    bar->SetPageSize(c.pageSize);
    bar->SetLineButton(c.lineButton);
    EXPECT_EQ(bar->Track()->Slider()->Height(), c.expected) << c.pageSize << " / " << c.lineButton;
  }
  // The last case left 40 in place, and that is the value that must survive.
  bar->SetLineButton(trackLength + 1);
  EXPECT_EQ(bar->LineButton(), 40) << "a thumb longer than the track is ignored";
}

TEST_F(SuiScrollBarTest, TrackBarRangeRulesAndKeys) {
  auto* bar = Make<TsuiTrackBar>(form, 20, 60, 200, 30);
  bar->OnChange = TNotifyEvent(&changes, &Changes::Changed);
  EXPECT_EQ(bar->Max(), 10);
  EXPECT_EQ(bar->PageSize(), 2);
  bar->SetPosition(8);
  changes.Count = 0;
  bar->SetMax(5);
  EXPECT_EQ(bar->Position(), 5) << "a lower Max pulls Position down";
  EXPECT_EQ(changes.Count, 1);
  // A Min above Max pushes Max up, and Position follows: 7 against a Max of 5 makes all three 7.
  bar->SetMin(7);
  EXPECT_EQ(bar->Max(), 7);
  EXPECT_EQ(bar->Position(), 7);
  bar->SetMin(0);
  bar->SetMax(100);
  // With Max at 100, -1 and 101 are the nearest values outside the range on either side.
  bar->SetPageSize(-1);
  bar->SetPageSize(101);
  EXPECT_EQ(bar->PageSize(), 2) << "page sizes outside 0 .. Max are ignored";
  bar->SetPageSize(10);
  bar->SetPosition(50);

  // Keys go to the focused control, so the bar needs focus before the loop.
  bar->SetFocus();
  Pump();
  // Each expected value builds on the one before, starting from 50, so the order of the rows
  // matters. The arrows move by 1 and the page keys by the page size of 10.
  struct KeyCase {
    BYTE key;
    int expected;
  } keys[] = {{VK_RIGHT, 51}, {VK_DOWN, 52}, {VK_LEFT, 51}, {VK_NEXT, 61}, {VK_PRIOR, 51}, {VK_END, 100}, {VK_HOME, 0}};
  for (const KeyCase& k : keys) {
    SimulateKey(k.key);
    Pump();
    EXPECT_EQ(bar->Position(), k.expected) << static_cast<int>(k.key);
  }

  // A short press right of the slider moves one page toward the cursor.
  bar->SetPosition(0);
  ClickAt(bar, 190, bar->Height() / 2);
  EXPECT_EQ(bar->Position(), 10);
  // The slider follows the position.
  EXPECT_EQ(bar->Slider()->Left(), (bar->Width() - bar->Slider()->Width()) * 10 / 100);
}

}  // namespace

namespace {

// Logs the position at every notification. Bar must be set before the first change, as the handler
// uses it unchecked.
struct Positions : TObject {
  std::vector<int> Seen;
  TsuiTrackBar* Bar = nullptr;
  void Changed(TObject*) { Seen.push_back(Bar->Position()); }
};

class SuiTrackBarTest : public SkinFormTest {};

TEST_F(SuiTrackBarTest, HoldingBesideTheSliderPagesTowardTheCursor) {
  for (TsuiProgressBarOrientation orientation : {suiHorizontal, suiVertical}) {
    auto* bar = new TsuiTrackBar(form);
    bar->SetParent(form);
    bar->SetOrientation(orientation);
    if (orientation == suiHorizontal) bar->SetBounds(20, 20, 420, 30);
    else bar->SetBounds(20, 20, 30, 360);
    bar->SetMax(100);
    bar->SetPageSize(10);
    Positions seen;
    seen.Bar = bar;
    bar->OnChange = TNotifyEvent(&seen, &Positions::Changed);
    Pump();
    // Held near the far end: one page at once, then pages every 100 ms.
    TPoint p = orientation == suiHorizontal ? Screen(bar, bar->Width() - 4, bar->Height() / 2)
                                            : Screen(bar, bar->Width() / 2, bar->Height() - 4);
    SimulateMouseMove(p.x, p.y);
    SimulateMouseDown(p.x, p.y);
    Pump();
    PumpUntil([&] { return seen.Seen.size() >= 3; });
    SimulateMouseUp(p.x, p.y);
    Pump();
    // Stops here if notifications are missing, because the log is indexed next.
    ASSERT_GE(seen.Seen.size(), 3u);
    EXPECT_EQ(seen.Seen[0], 10);
    // After the first page a horizontal bar moves three pages per repeat and a vertical one a
    // single page: 10, 40, 70 against 10, 20, 30.
    const int step = orientation == suiHorizontal ? 30 : 10;
    EXPECT_EQ(seen.Seen[1], 10 + step) << static_cast<int>(orientation);
    EXPECT_EQ(seen.Seen[2], 10 + 2 * step) << static_cast<int>(orientation);
    EXPECT_EQ(bar->PageTimer(), nullptr) << "the repeat ends with the button";
    // Deleted while the log still exists, so OnChange is never left pointing at a dead object.
    delete bar;
  }
}

TEST_F(SuiTrackBarTest, TicksAtEveryFrequencyAndAtMax) {
  auto* bar = Make<TsuiTrackBar>(form, 20, 20, 250, 30);
  bar->SetUIStyle(WinXP);
  bar->SetColor(clWhite);
  // 12 is no multiple of 5, so the tick at Max is an extra one after 0, 5 and 10.
  bar->SetMax(12);
  bar->SetFrequency(5);
  bar->SetPosition(6);  // the slider stands clear of the ticks looked at
  Pump();
  const int sw = bar->Slider()->Width();
  // A tick stands where the slider's middle would be for that value. With a slider 10 wide, v = 5
  // gives 240 * 5 / 12 + 5 = 105.
  auto tickX = [&](int v) { return (bar->Width() - sw) * v / 12 + sw / 2; };
  const int y = bar->Height() - 2;
  for (int v : {0, 5, 10, 12}) EXPECT_EQ(At(bar, tickX(v), y), RGB(0, 0, 0)) << v;
  for (int v : {1, 3, 7, 11}) EXPECT_EQ(At(bar, tickX(v), y), RGB(255, 255, 255)) << v;
}

}  // namespace
