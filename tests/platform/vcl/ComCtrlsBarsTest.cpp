/*
 * Drives the status bar, progress bar, track bar and up-down wrappers on a real form and checks
 * them from two sides: through their own properties and through the window messages, styles and
 * pixels of the native control beneath. Fixtures build on BarsVclTest, which supplies the form,
 * the control factory and the simulated keys and clicks. Handlers of one shared recorder class are
 * hooked to the controls' events, and the tests then read what it noted. Input goes through the
 * message queue, so focus must be set before keys are sent.
 */
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "comctl/StatusBarApi.h"
#include "vcl/ComCtrlsBars.h"

namespace {

// Event target that records what the controls report. Allow is an input instead: a test sets it to
// choose the answer that the Changing handler gives.
class TBarsEvents : public TObject {
 public:
  std::vector<std::pair<int, TRect>> Drawn;
  int Changes = 0;
  bool Allow = true;
  std::vector<TUDBtnType> Clicks;
  // Notes the panel index with the rectangle offered, then fills that rectangle with red so that a
  // test can find the drawing again by reading a pixel.
  void DrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect) {
    Drawn.push_back({Panel->Index(), Rect});
    Bar->Canvas()->Brush()->SetColor(clRed);
    Bar->Canvas()->FillRect(Rect);
  }
  void Change(TObject*) { ++Changes; }
  void Changing(TObject*, bool& AllowChange) { AllowChange = Allow; }
  void UDClick(TObject*, TUDBtnType Button) { Clicks.push_back(Button); }
};

class StatusBarVclTest : public BarsVclTest {
 protected:
  // Builds a status bar with one panel for each width and handles waiting messages, so the bar is
  // laid out before a test measures it.
  TStatusBar* Bar(std::vector<int> widths) {
    auto* bar = new TStatusBar(Form);
    static_cast<TControl*>(bar)->SetParent(Form);
    for (int w : widths) bar->Panels()->Add()->SetWidth(w);
    Pump();
    return bar;
  }
  // Asks twice: with a count of 0 the message just returns the number of parts, which sizes the
  // vector for the second call. The values are right edges, not widths, and -1 stands for the end
  // of the bar.
  static std::vector<int> NativeParts(TStatusBar* bar) {
    int n = static_cast<int>(SendMessage(bar->Handle(), SB_GETPARTS, 0, 0));
    std::vector<int> edges(static_cast<std::size_t>(n));
    SendMessage(bar->Handle(), SB_GETPARTS, n, reinterpret_cast<LPARAM>(edges.data()));
    return edges;
  }
  // Returns the text as the native bar holds it, with any leading tabs that carry the alignment.
  static String NativeText(TStatusBar* bar, int part) {
    char buf[256] = {};
    SendMessage(bar->Handle(), SB_GETTEXT, part, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  TBarsEvents Events;
};

TEST_F(StatusBarVclTest, SitsAtTheBottomAndTheLastPanelFillsTheRest) {
  TStatusBar* bar = Bar({440, 250, 200, 50});
  EXPECT_EQ(bar->Top() + bar->Height(), Form->ClientHeight());
  EXPECT_EQ(bar->Width(), Form->ClientWidth());
  // The edges add up the widths: 440, 440 + 250 = 690, 690 + 200 = 890. The last panel's own 50
  // does not appear, because that part runs to the end of the bar.
  EXPECT_EQ(NativeParts(bar), (std::vector<int>{440, 690, 890, -1}));
  // The form is sizeable: the bar has a grip, and the last panel reaches the
  // bar's end under it.
  EXPECT_TRUE(GetWindowLong(bar->Handle(), GWL_STYLE) & SBARS_SIZEGRIP);
  TRect last = bar->PanelRect(3);
  EXPECT_EQ(last.right, bar->ClientWidth());
  // Narrow panels: the last still reaches the grip.
  bar->Panels()->Items(0)->SetWidth(100);
  bar->Panels()->Items(1)->SetWidth(60);
  bar->Panels()->Items(2)->SetWidth(60);
  // Changing a width must reach the native bar at once: 100, 100 + 60 = 160, 160 + 60 = 220.
  EXPECT_EQ(NativeParts(bar), (std::vector<int>{100, 160, 220, -1}));
  last = bar->PanelRect(3);
  EXPECT_GT(last.left, 220);
  EXPECT_EQ(last.right, bar->ClientWidth());
  // Taking the grip away changes the window style while the bar lives, and the last panel must
  // still end at the bar's edge.
  bar->SetSizeGrip(false);
  EXPECT_FALSE(GetWindowLong(bar->Handle(), GWL_STYLE) & SBARS_SIZEGRIP);
  EXPECT_EQ(bar->PanelRect(3).right, bar->ClientWidth());
}

TEST_F(StatusBarVclTest, PanelTextsFollowTheirAlignmentAndBevel) {
  TStatusBar* bar = Bar({100, 100, 100});
  bar->Panels()->Items(0)->SetText("left");
  bar->Panels()->Items(1)->SetText("mid\tdle");
  bar->Panels()->Items(1)->SetAlignment(taCenter);
  bar->Panels()->Items(2)->SetText("操作员:张三");
  bar->Panels()->Items(2)->SetAlignment(taRightJustify);
  bar->Panels()->Items(2)->SetBevel(pbRaised);
  bar->Panels()->Items(0)->SetBevel(pbNone);
  EXPECT_EQ(NativeText(bar, 0), "left");
  EXPECT_EQ(NativeText(bar, 1), "\tmid dle");  // a tab of the text itself would move it
  // In the native text one leading tab centres what follows and two set it to the right; a
  // left-aligned text has none.
  EXPECT_EQ(NativeText(bar, 2), "\t\t操作员:张三");
  // The high word of this answer holds the drawing style of the part, its low word the text
  // length. Raised maps to SBT_POPOUT and no bevel to SBT_NOBORDERS.
  EXPECT_EQ(HIWORD(SendMessage(bar->Handle(), SB_GETTEXTLENGTH, 2, 0)), SBT_POPOUT);
  EXPECT_EQ(HIWORD(SendMessage(bar->Handle(), SB_GETTEXTLENGTH, 0, 0)), SBT_NOBORDERS);
  // Removing a panel reshapes the parts.
  bar->Panels()->Delete(0);
  // Two panels of 100 remain, so the first ends at 100 and the second fills the rest. The texts
  // move down with their panels, and the centred one is now part 0.
  EXPECT_EQ(NativeParts(bar), (std::vector<int>{100, -1}));
  EXPECT_EQ(NativeText(bar, 0), "\tmid dle");
}

TEST_F(StatusBarVclTest, OwnerDrawnPanelsAreDrawnByOnDrawPanel) {
  TStatusBar* bar = Bar({120, 120, 50});
  bar->OnDrawPanel = TDrawPanelEvent(&Events, &TBarsEvents::DrawPanel);
  bar->Panels()->Items(1)->SetStyle(psOwnerDraw);
  bar->Repaint();
  // Repaint draws before it returns, and only the panel with the owner-draw style may call the
  // handler, so exactly one entry is expected.
  ASSERT_EQ(Events.Drawn.size(), 1u);
  EXPECT_EQ(Events.Drawn[0].first, 1);
  TRect r = Events.Drawn[0].second;
  TRect part = bar->PanelRect(1);
  EXPECT_GE(r.left, part.left);
  EXPECT_LE(r.right, part.right);
  HDC dc = GetDC(bar->Handle());
  EXPECT_EQ(GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(255, 0, 0));
  // The first panel is 120 wide, so x = 60 is its middle, which must not have been painted red.
  EXPECT_NE(GetPixel(dc, 60, (r.top + r.bottom) / 2), RGB(255, 0, 0));
  ReleaseDC(bar->Handle(), dc);
}

TEST_F(StatusBarVclTest, SimplePanelShowsTheSimpleText) {
  TStatusBar* bar = Bar({100, 100});
  bar->SetSimpleText("正在打印...");
  bar->SetSimplePanel(true);
  EXPECT_TRUE(SendMessage(bar->Handle(), SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(NativeText(bar, SB_SIMPLEID), "正在打印...");
  TRect r = bar->PanelRect(0);
  EXPECT_EQ(r.left, 0);
  // In simple mode one part covers the whole bar, so it reaches beyond the 100 + 100 of the two
  // panels.
  EXPECT_GT(r.right, 200);
  bar->SetSimplePanel(false);
  EXPECT_FALSE(SendMessage(bar->Handle(), SB_ISSIMPLE, 0, 0));
  // A bar made after the settings gets them at once.
  auto* late = new TStatusBar(Form);
  // Both settings are made before the bar has a parent, so they have to be kept and passed on when
  // its window is made.
  late->SetSimplePanel(true);
  late->SetSimpleText("ready");
  static_cast<TControl*>(late)->SetParent(Form);
  EXPECT_TRUE(SendMessage(late->Handle(), SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(NativeText(late, SB_SIMPLEID), "ready");
}

class ProgressBarVclTest : public BarsVclTest {};

TEST_F(ProgressBarVclTest, PositionStaysInRangeAndStepsGoRound) {
  auto* bar = Make<TProgressBar>(10, 10, 200, 18);
  // The cases run in order on one bar and each starts from the position that the one before left,
  // so they can't be moved or taken out singly.
  struct Case {
    const char* what;
    std::function<void()> act;
    int expected;
  };
  const Case cases[] = {
      {"set", [&] { bar->SetPosition(40); }, 40},
      {"above", [&] { bar->SetPosition(400); }, 100},
      {"below", [&] { bar->SetPosition(-5); }, 0},
      {"step", [&] { bar->StepIt(); }, 10},
      {"by", [&] { bar->StepBy(85); }, 95},
      {"round", [&] { bar->StepIt(); }, 5},
      {"max shrinks", [&] { bar->SetPosition(90); bar->SetMax(50); }, 50},
      {"min grows", [&] { bar->SetMin(60); bar->SetMax(80); }, 60},
  };
  // In "round" the step of 10 takes 95 to 105, which is past 100 and comes out as 5, while
  // SetPosition(400) stops at 100. When the range shrinks, 90 is pulled down to 50, and a minimum
  // of 60 then lifts it to 60.
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(bar->Position(), c.expected) << c.what;
  }
  bar->SetSmooth(true);  // a new window keeps the values
  EXPECT_EQ(bar->Position(), 60);
}

class TrackBarVclTest : public BarsVclTest {};

TEST_F(TrackBarVclTest, KeysMoveThePositionAndRaiseOnChange) {
  TBarsEvents events;
  auto* track = Make<TTrackBar>(10, 10, 200, 40);
  track->OnChange = TNotifyEvent(&events, &TBarsEvents::Change);
  track->SetMax(20);
  track->SetPageSize(5);
  track->SetFocus();
  Pump();
  Key(VK_RIGHT);
  Key(VK_NEXT);
  // The right arrow moves by 1 and the page key by the page size of 5, so 0 becomes 6. With the
  // End key that makes three changes, one for each key.
  EXPECT_EQ(track->Position(), 6);
  Key(VK_END);
  EXPECT_EQ(track->Position(), 20);
  EXPECT_EQ(events.Changes, 3);
  track->SetPosition(3);
  // Setting the position from code raises OnChange too, not just the keys.
  EXPECT_EQ(events.Changes, 4);
  track->SetPosition(99);
  EXPECT_EQ(track->Position(), 20);
}

class UpDownVclTest : public BarsVclTest {
 protected:
  // The range comes before the position so that 10 is tested against 1 to 12, and the handlers are
  // hooked up last so that they record only what a test does.
  void SetUp() override {
    BarsVclTest::SetUp();
    Edit = Make<TBarsTestEdit>(20, 20, 100, 22);
    Spin = Make<TUpDown>(0, 0, 16, 22);
    Spin->SetMin(1);
    Spin->SetMax(12);
    Spin->SetPosition(10);
    Spin->SetAssociate(Edit);
    Spin->OnChanging = TUDChangingEvent(&Events, &TBarsEvents::Changing);
    Spin->OnClick = TUDClickEvent(&Events, &TBarsEvents::UDClick);
    Pump();
  }
  // Clicks 3 pixels inside the top edge for the up arrow or 3 inside the bottom edge for the down
  // arrow, at half the width.
  void ClickArrow(bool up) { Click(Spin, Spin->Width() / 2, up ? 3 : Spin->Height() - 3); }
  TBarsEvents Events;
  TBarsTestEdit* Edit = nullptr;
  TUpDown* Spin = nullptr;
};

TEST_F(UpDownVclTest, SitsBesideItsEditAndShowsThePosition) {
  EXPECT_EQ(Edit->WindowText(), "10");
  EXPECT_EQ(Spin->Left(), Edit->Left() + Edit->Width());
  // The edit was made at 20 with a width of 100, and the pair together still ends at 120: the edit
  // gives up the room that the up-down takes.
  EXPECT_EQ(Spin->Left() + Spin->Width(), 120);
  EXPECT_EQ(Spin->Height(), Edit->Height());
}

TEST_F(UpDownVclTest, UpAndDownKeysInTheEditStayWithinMinAndMax) {
  ::SetFocus(Edit->Handle());
  Key(VK_UP);
  EXPECT_EQ(Edit->WindowText(), "11");
  Key(VK_UP);
  Key(VK_UP);
  // Starting at 10, three presses give 11, 12 and again 12, because the position stops at the
  // maximum and does not wrap.
  EXPECT_EQ(Edit->WindowText(), "12");
  EXPECT_EQ(Spin->Position(), 12);
  // Eleven presses lead from 12 to 1; the other four must change nothing.
  for (int i = 0; i < 15; ++i) Key(VK_DOWN);
  EXPECT_EQ(Edit->WindowText(), "1");
  EXPECT_EQ(Spin->Position(), 1);
  EXPECT_EQ(GetFocus(), Edit->Handle());  // the arrows did not move the focus
}

TEST_F(UpDownVclTest, ClicksStepAndTellWhichArrow) {
  ClickArrow(true);
  EXPECT_EQ(Spin->Position(), 11);
  ClickArrow(false);
  ClickArrow(false);
  EXPECT_EQ(Spin->Position(), 9);
  EXPECT_EQ(Events.Clicks, (std::vector<TUDBtnType>{btNext, btPrev, btPrev}));
  // A number typed into the edit is where the next step starts.
  SetWindowText(Edit->Handle(), "4");
  ClickArrow(true);
  EXPECT_EQ(Edit->WindowText(), "5");
}

TEST_F(UpDownVclTest, OnChangingRefuses) {
  // A refusal must hold for the mouse and for the keys alike, leave position and text at 10, and
  // keep OnClick from being raised.
  Events.Allow = false;
  ClickArrow(true);
  ::SetFocus(Edit->Handle());
  Key(VK_DOWN);
  EXPECT_EQ(Spin->Position(), 10);
  EXPECT_EQ(Edit->WindowText(), "10");
  EXPECT_TRUE(Events.Clicks.empty());
}

TEST_F(UpDownVclTest, FreeingTheEditDetachesIt) {
  // The up-down must drop its pointer when the edit goes, and then work on alone. Edit itself
  // dangles from here on, so the test must not use it again.
  delete Edit;
  EXPECT_EQ(Spin->Associate(), nullptr);
  ClickArrow(true);
  EXPECT_EQ(Spin->Position(), 11);
  // An up-down can't be its own partner.
  EXPECT_THROW(Spin->SetAssociate(Spin), EInvalidOperation);
}

}  // namespace
