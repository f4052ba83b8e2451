// The skinned page control on a headless screen: switching pages by a click
// on a tab, by code and by Ctrl+Tab on the focused strip, the events each
// way fires, hiding and removing pages, scrolling tabs that do not fit, and
// reading a page control from a form file.
#include <memory>

#include "SkinFormTestBase.h"
#include "classes/Streaming.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIPageControl.h"

namespace {

// Drives a skinned page control with simulated clicks and keys or direct calls, then compares the
// active page, the layout and the logged events with what is expected. MakePages builds a control
// whose handlers all write into the fixture's one recorder, lets the paint messages run and clears
// the record, so a test starts with a clean log and the last page active. Clicks are aimed with
// the widths the strip computed at its last paint, so messages must be pumped before a tab is
// located. Tests clear the recorder again after their own setup switches, otherwise those would be
// counted too.
struct Events : TObject {
  int Changes = 0;
  int Changing = 0;
  bool Allow = true;
  std::vector<String> Log;
  void Change(TObject*) { ++Changes; }
  // The answer goes back through the reference parameter. Allow starts as true, so assigning a
  // fresh Events also returns the handler to permitting the change.
  void AskChange(TObject*, bool& AllowChange) {
    ++Changing;
    AllowChange = Allow;
  }
  // The cast is unchecked, so this handler may be hooked only to events whose sender is a tab
  // sheet. The caption in the entry tells the pages apart in the log.
  void Show(TObject* Sender) { Log.push_back("show " + static_cast<TsuiTabSheet*>(Sender)->Caption()); }
  void Hide(TObject* Sender) { Log.push_back("hide " + static_cast<TsuiTabSheet*>(Sender)->Caption()); }
  // Matches whole entries, so the caption must be given exactly as it was when the event fired.
  int Count(const String& entry) const { return static_cast<int>(std::count(Log.begin(), Log.end(), entry)); }
};

class SuiPageControlTest : public SkinFormTest {
 protected:
  // On return the page inserted last is the active one, so a test that wants to see a switch must
  // first go to another page. The sheets have the form as owner and the page control as parent.
  TsuiPageControl* MakePages(int count, TsuiUIStyle style = DeepBlue) {
    auto* pc = Make<TsuiPageControl>(form, 10, 10, 500, 300);
    pc->SetUIStyle(style);
    pc->OnChange = TNotifyEvent(&events, &Events::Change);
    for (int i = 0; i < count; ++i) {
      auto* sheet = new TsuiTabSheet(form);
      sheet->SetCaption("页" + IntToStr(i));
      sheet->SetParent(pc);
      sheet->OnShow = TNotifyEvent(&events, &Events::Show);
      sheet->OnHide = TNotifyEvent(&events, &Events::Hide);
    }
    Pump();
    // Assigned in place because the handlers hold the address of this member; the counts made
    // while the pages were inserted are dropped here.
    events = Events();
    return pc;
  }
  // The middle of tab i of the strip as last painted.
  TPoint TabCentre(TsuiPageControl* pc, int index) {
    // Tab widths and the scroll position are settled by painting, so pending changes have to be
    // painted before they are read.
    Pump();
    TsuiTabControlTopPanel* strip = pc->TopPanel();
    int x = strip->LeftMargin();
    int shown = 0;
    for (int i = 0; i < index; ++i) {
      if (!strip->TabVisible(i)) continue;
      // FirstShownTab counts visible tabs scrolled off to the left, not page indexes. With a value
      // of 2, the first two visible tabs raise shown to 1 and 2 and add nothing; the third makes
      // it 3 and its width is added.
      if (++shown <= strip->FirstShownTab()) continue;
      x += strip->TabWidth(i);
    }
    // The point is relative to the strip. The tab itself must be visible and scrolled into view,
    // since neither is checked here.
    return TPoint{x + strip->TabWidth(index) / 2, strip->Height() / 2};
  }
  void ClickTab(TsuiPageControl* pc, int index) {
    TPoint p = TabCentre(pc, index);
    ClickAt(pc->TopPanel(), p.x, p.y);
  }
  // Handlers of the control and its sheets point at this object, so it is reset by assignment and
  // never replaced by another one.
  Events events;
};

TEST_F(SuiPageControlTest, ClickOnATabSwitchesThePage) {
  auto* pc = MakePages(3);
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->GetActivePageIndex(), 2) << "each inserted page becomes the active one";
  // Page 2 is already active after the inserts, so the test moves away first; otherwise the click
  // below would change nothing.
  pc->SetActivePageIndex(0);
  events = Events();
  ClickTab(pc, 2);
  EXPECT_EQ(pc->GetActivePageIndex(), 2);
  EXPECT_EQ(events.Changes, 1);
  // A click logs one hide and one show, unlike a switch through SetActivePageIndex, which logs two
  // of each.
  EXPECT_EQ(events.Count("hide 页0"), 1);
  EXPECT_EQ(events.Count("show 页2"), 1);
  EXPECT_FALSE(pc->Pages(0)->Enabled());
  EXPECT_TRUE(pc->Pages(2)->Enabled());
  EXPECT_TRUE(pc->Pages(2)->Visible());

  // The page body lies inside the frame below the strip.
  TsuiTabSheet* page = pc->Pages(2);
  // The frame takes 3 pixels on each side, so the 500 pixel control leaves 494 for the page width.
  EXPECT_EQ(page->Top(), pc->TopPanel()->Height() + 3);
  EXPECT_EQ(page->Left(), 3);
  EXPECT_EQ(page->Width(), 500 - 6);
}

// Only a page of the control becomes its active page: a sheet of another
// page control on another form, or one on no page control, is refused and
// the active page stays shown. Once the refused sheets are freed the control
// still switches pages and paints.
TEST_F(SuiPageControlTest, ASheetThatIsNotOneOfItsPagesIsRefused) {
  auto* pc = MakePages(2);
  // The second form owns its page control and frees it at the end of the test; the foreign sheet
  // is deleted earlier by hand.
  auto other = std::make_unique<TForm>(nullptr);
  auto* otherPages = new TsuiPageControl(other.get());
  otherPages->SetParent(other.get());
  auto* foreign = new TsuiTabSheet(other.get());
  foreign->SetParent(otherPages);
  auto* loose = new TsuiTabSheet(form);
  for (TsuiTabSheet* sheet : {foreign, loose}) {
    pc->SetActivePage(sheet);
    EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
    EXPECT_TRUE(pc->Pages(1)->Visible());
    // The empty log shows that a refusal happens before any hide or show event. It holds for both
    // rounds only because neither one adds an entry.
    EXPECT_TRUE(events.Log.empty());
  }
  // Freeing the refused sheets before the next switch and paint would expose a pointer to them
  // kept by the control.
  delete foreign;
  delete loose;
  pc->SetActivePageIndex(0);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  EXPECT_TRUE(pc->Pages(0)->Visible());
  EXPECT_FALSE(pc->Pages(1)->Visible());
  pc->Repaint();
  Pump();
}

TEST_F(SuiPageControlTest, EventsOfSwitchingByCode) {
  auto* pc = MakePages(3);
  pc->SetActivePageIndex(0);
  events = Events();
  pc->SetActivePageIndex(2);
  EXPECT_EQ(events.Changes, 1);
  // The index setter fires hide and show twice but OnChange once. These counts pin that behaviour,
  // so handlers must bear being called again for the same switch.
  EXPECT_EQ(events.Count("hide 页0"), 2);
  EXPECT_EQ(events.Count("show 页2"), 2);
  EXPECT_FALSE(pc->Pages(0)->Enabled());
  EXPECT_EQ(pc->GetActivePageIndex(), 2);

  pc->SetActivePageIndex(0);
  events = Events();
  pc->SetActivePage(pc->Pages(2));
  // Setting the page itself instead of its index hides the old page once and still shows the new
  // one twice.
  EXPECT_EQ(events.Count("hide 页0"), 1);
  EXPECT_EQ(events.Count("show 页2"), 2);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(2));

  // The values just outside the valid range 0 to 2. They are ignored without an exception or an
  // event, and page 2 stays active.
  for (int bad : {-1, 3}) {
    events = Events();
    pc->SetActivePageIndex(bad);
    EXPECT_TRUE(events.Log.empty());
    EXPECT_EQ(pc->GetActivePageIndex(), 2);
  }
  EXPECT_EQ(pc->Pages(3), nullptr);
  EXPECT_EQ(pc->Pages(-1), nullptr);
}

TEST_F(SuiPageControlTest, OnChangingRefusesAClickButNotCode) {
  auto* pc = MakePages(3);
  pc->SetActivePageIndex(0);
  pc->OnChanging = TTabChangingEvent(&events, &Events::AskChange);
  // Set after the last reset on purpose: assigning a fresh Events would turn Allow back to true.
  events.Allow = false;
  ClickTab(pc, 1);
  // The count proves that the handler was asked and that its answer, not a missed click, kept page
  // 0 active.
  EXPECT_EQ(events.Changing, 1);
  EXPECT_EQ(pc->GetActivePageIndex(), 0);
  pc->SetActivePageIndex(1);
  EXPECT_EQ(events.Changing, 1) << "a switch by code never asks";
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
}

TEST_F(SuiPageControlTest, CtrlTabOnTheFocusedStripSelectsTheNextShownTab) {
  auto* pc = MakePages(3);
  pc->SetActivePageIndex(0);
  // With the middle tab hidden, the next shown tab after 0 is 2, so a plain step by one index
  // would fail the test.
  pc->Pages(1)->SetTabVisible(false);
  // A double click gives the strip the focus.
  TPoint p = TabCentre(pc, 0);
  TPoint s = Screen(pc->TopPanel(), p.x, p.y);
  SimulateDblClick(s.x, s.y);
  Pump();
  // Stops the test here, because without the focus on the strip the keys below would go elsewhere
  // and the later checks would mean nothing.
  ASSERT_TRUE(pc->TopPanel()->Focused());
  events = Events();
  SimulateKey(VK_TAB, SIM_CONTROL);
  Pump();
  EXPECT_EQ(pc->GetActivePageIndex(), 2) << "the hidden tab is passed over";
  EXPECT_EQ(events.Changes, 1);
  EXPECT_EQ(events.Count("show 页2"), 0) << "with the focus on the strip the page's OnShow stays silent";
  SimulateKey(VK_TAB, SIM_CONTROL);
  Pump();
  EXPECT_EQ(pc->GetActivePageIndex(), 0) << "after the last tab the first";
  EXPECT_TRUE(pc->TopPanel()->Focused());
}

TEST_F(SuiPageControlTest, HidingTheActivePageShowsTheNearestVisible) {
  auto* pc = MakePages(3);
  pc->SetActivePageIndex(0);
  pc->Pages(0)->SetTabVisible(false);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "none before it: the first visible after";
  EXPECT_FALSE(pc->Pages(0)->TabVisible());
  // Only pages 1 and 2 are still visible. Hiding 2 therefore leads back to 1, and hiding 1
  // afterwards leaves no candidate at all.
  pc->SetActivePageIndex(2);
  pc->Pages(2)->SetTabVisible(false);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "the nearest visible before it";
  pc->Pages(1)->SetTabVisible(false);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "the only visible tab hidden: the page stays";
  // The strip shows no tab of a hidden page.
  Pump();
  // A hidden tab keeps its index but has width 0, so the widths of the other tabs can still be
  // read by page index.
  EXPECT_EQ(pc->TopPanel()->TabWidth(0), 0);
}

TEST_F(SuiPageControlTest, RemovingAPageShowsANeighbour) {
  auto* pc = MakePages(4);
  pc->SetActivePageIndex(0);
  // Kept as a pointer because the indexes shift once page 0 is gone.
  TsuiTabSheet* second = pc->Pages(1);
  delete pc->Pages(0);
  Pump();
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage(), second) << "a control with pages never shows an empty body";
  EXPECT_EQ(second->PageIndex(), 0);
  // The strip's caption list must lose its entry together with the page, otherwise tabs and pages
  // would no longer match by index.
  EXPECT_EQ(pc->TopPanel()->Tabs()->Strings(0), "页1");

  pc->SetActivePageIndex(2);
  // Taking the parent away removes the page without destroying it; the sheet still belongs to the
  // form. Of the three pages left, index 2 goes and index 1 becomes active.
  pc->Pages(2)->SetParent(nullptr);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "removing page k shows page k - 1";
  EXPECT_EQ(pc->PageCount(), 2);

  delete pc->Pages(1);
  delete pc->Pages(0);
  EXPECT_EQ(pc->PageCount(), 0);
  EXPECT_EQ(pc->ActivePage(), nullptr);
}

TEST_F(SuiPageControlTest, TabsThatDoNotFitScroll) {
  auto* pc = MakePages(12, WinXP);
  pc->SetBounds(10, 10, 300, 200);
  pc->SetActivePageIndex(0);
  Pump();
  TsuiTabControlTopPanel* strip = pc->TopPanel();
  EXPECT_TRUE(strip->ScrollButtonsNeeded());
  EXPECT_EQ(strip->FirstShownTab(), 0);
  pc->SetActivePageIndex(11);
  Pump();
  EXPECT_GT(strip->FirstShownTab(), 0) << "the chosen tab is brought into view";
  // Remembered so that the click can be checked as a step of exactly one tab, whatever the caption
  // widths make the starting value.
  int first = strip->FirstShownTab();
  // The left scroll button shows the tabs before.
  const int bw = strip->ScrollButtonWidth();
  // Negative when the button is nearly as high as the strip or higher, so the click below limits
  // it to 0 before going 4 pixels down into the button.
  const int top = (strip->Height() - strip->ScrollButtonHeight()) / 2 - 2;
  // The two buttons stand side by side and end 2 pixels before the right edge. Going back one
  // whole button and half of another hits the middle of the left one: in a 300 pixel strip with 16
  // pixel buttons, x is 274.
  ClickAt(strip, strip->Width() - 2 - bw - bw / 2, std::max(top, 0) + 4);
  EXPECT_EQ(strip->FirstShownTab(), first - 1);
  EXPECT_EQ(pc->GetActivePageIndex(), 11) << "scrolling does not change the page";
  Pump();
  EXPECT_TRUE(SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/skin_tabs_scrolled.png"));
}

TEST_F(SuiPageControlTest, TabWidthsFollowTheCaptions) {
  auto* pc = MakePages(2);
  pc->Pages(0)->SetCaption("");
  pc->Pages(1)->SetCaption("计费设置");
  EXPECT_EQ(pc->TopPanel()->Tabs()->Strings(1), "计费设置") << "a caption change renames the tab at once";
  Pump();
  TBitmap measure;
  // The expected width must be measured with the control's own font, since the text width depends
  // on it.
  measure.Canvas()->SetFont(pc->Font());
  // An empty caption gets a fixed 80 pixels; a caption with text gets its text width plus 20.
  EXPECT_EQ(pc->TopPanel()->TabWidth(0), 80);
  EXPECT_EQ(pc->TopPanel()->TabWidth(1), measure.Canvas()->TextWidth("计费设置") + 20);
}

TEST_F(SuiPageControlTest, StripAcceptsAtMost64Pages) {
  auto* pc = MakePages(SUI_TAB_MAX);
  auto* extra = new TsuiTabSheet(form);
  // The refusal must come before the sheet joins the control, so afterwards neither the page count
  // nor the sheet's parent has changed.
  EXPECT_THROW(extra->SetParent(pc), EInvalidOperation);
  EXPECT_EQ(pc->PageCount(), SUI_TAB_MAX);
  EXPECT_EQ(extra->Parent(), nullptr);
}

TEST_F(SuiPageControlTest, FormFileKeepsPageOrderActivePageAndHiddenTabs) {
  // The sheets are stored in the order C, A, B while the Pages list says A, B, C, so the order
  // checks pass only if the list decides. ActivePage also names a sheet that is created later in
  // the text, so the name has to be resolved after the children are read.
  const char* text = R"(object Form1: TForm
  Left = 40
  Top = 40
  Width = 400
  Height = 300
  object suiPageControl1: TsuiPageControl
    Left = 8
    Top = 8
    Width = 360
    Height = 240
    ActivePage = shtB
    UIStyle = Protein
    BorderColor = clBlack
    Pages = (shtA shtB shtC)
    object shtC: TsuiTabSheet
      Caption = '记事'
      Enabled = False
      PageControl = suiPageControl1
    end
    object shtA: TsuiTabSheet
      Caption = '计费设置'
      Enabled = False
      TabVisible = False
      PageControl = suiPageControl1
    end
    object shtB: TsuiTabSheet
      Caption = '日营业报表'
      PageControl = suiPageControl1
      object edtB: TsuiEdit
        Left = 10
        Top = 10
        Width = 100
        Height = 21
      end
    end
  end
end
)";
  std::unique_ptr<TForm> loaded(new TForm(nullptr));
  ReadComponentText(text, loaded.get());
  auto* pc = dynamic_cast<TsuiPageControl*>(loaded->FindComponent("suiPageControl1"));
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->Pages(0)->Name(), "shtA");
  EXPECT_EQ(pc->Pages(1)->Name(), "shtB");
  EXPECT_EQ(pc->Pages(2)->Name(), "shtC");
  EXPECT_EQ(pc->ActivePage()->Name(), "shtB");
  // The index counts hidden pages as well: shtA has no tab but still holds index 0.
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
  EXPECT_FALSE(pc->Pages(0)->TabVisible());
  EXPECT_FALSE(pc->Pages(2)->Enabled());
  EXPECT_EQ(pc->TopPanel()->Tabs()->Strings(2), "记事");
  auto* edit = dynamic_cast<TsuiEdit*>(loaded->FindComponent("edtB"));
  ASSERT_NE(edit, nullptr);
  pc->SetUIStyle(BlueGlass);
  EXPECT_EQ(edit->UIStyle(), BlueGlass) << "the page control's style reaches the pages' controls";

  String written = WriteComponentText(loaded.get());
  // Looks for the page list and the back reference only, not for the exact text; on failure the
  // whole written form is printed.
  EXPECT_NE(written.find("Pages = ("), String::npos) << written;
  EXPECT_NE(written.find("PageControl = suiPageControl1"), String::npos);
}

}  // namespace

namespace {

TEST_F(SuiPageControlTest, TabsAtTheBottom) {
  auto* pc = MakePages(2, WinXP);
  pc->SetTabPosition(suiBottom);
  Pump();
  TsuiTabControlTopPanel* strip = pc->TopPanel();
  EXPECT_EQ(strip->Top(), pc->Height() - strip->Height());
  EXPECT_EQ(pc->Pages(1)->Top(), 3);
  // Top and bottom margins are both 3. With a control 300 high and a strip of 19, the strip starts
  // at 281 and the page ends at 278.
  EXPECT_EQ(pc->Pages(1)->Top() + pc->Pages(1)->Height(), pc->Height() - strip->Height() - 3);
  pc->SetActivePageIndex(1);
  ClickTab(pc, 0);
  EXPECT_EQ(pc->GetActivePageIndex(), 0);
}

}  // namespace

namespace {

TEST_F(SuiPageControlTest, PageIndexMovesAPage) {
  auto* pc = MakePages(3);
  TsuiTabSheet* last = pc->Pages(2);
  last->SetPageIndex(0);
  EXPECT_EQ(pc->Pages(0), last);
  EXPECT_EQ(last->PageIndex(), 0);
  // The order is now 页2, 页0, 页1, so the page that was first must report index 1 itself.
  EXPECT_EQ(pc->Pages(1)->PageIndex(), 1);
  EXPECT_EQ(pc->TopPanel()->Tabs()->Strings(0), "页2");
  EXPECT_EQ(pc->ActivePage(), last);
  // Positions outside 0 to 2 leave the page where it is instead of being moved to the nearest end.
  for (int bad : {-1, 3}) {
    last->SetPageIndex(bad);
    EXPECT_EQ(last->PageIndex(), 0) << bad;
  }
  auto* loose = new TsuiTabSheet(form);
  loose->SetPageIndex(1);
  EXPECT_EQ(loose->PageIndex(), -1) << "a page outside a page control has no index";
  loose->SetTabVisible(false);
  EXPECT_FALSE(loose->TabVisible()) << "it answers the value it keeps";
}

}  // namespace

namespace {

TEST_F(SuiPageControlTest, StripHeightAndColoursOfEachStyle) {
  struct Case {
    TsuiUIStyle style;
    int stripHeight;
    TColor body;
  } cases[] = {
      {MacOS, 27 + 7, static_cast<TColor>(0xE7E7E7)},   {WinXP, 18 + 1, clWhite},
      {DeepBlue, 17 + 5, static_cast<TColor>(0xE8E8E8)}, {Protein, 17 + 5, static_cast<TColor>(0xFBFBFB)},
      {BlueGlass, 17 + 5, static_cast<TColor>(0xE7E7E7)},
  };
  auto* pc = MakePages(2);
  for (const Case& c : cases) {
    // The same control goes through all the styles, so values left over from the style before
    // would be noticed. No messages are pumped, so height, colour and layout must follow within
    // the setter.
    pc->SetUIStyle(c.style);
    EXPECT_EQ(pc->TopPanel()->Height(), c.stripHeight) << static_cast<int>(c.style);
    EXPECT_EQ(pc->Color(), c.body) << static_cast<int>(c.style);
    EXPECT_EQ(pc->ActivePage()->Color(), c.body) << "the pages take the control's colour";
    // For MacOS the strip is 34 high and the page starts at 37, which shows that the page is laid
    // out again when the strip height changes.
    EXPECT_EQ(pc->ActivePage()->Top(), c.stripHeight + 3);
  }
}

}  // namespace
