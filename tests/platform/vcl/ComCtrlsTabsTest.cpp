/*
 * Exercises TPageControl and TTabControl by clicks, keys and code, and then loads a whole form
 * with pages, panels and a gauge from form text. The main concern is keeping three things in step:
 * the active page, the index of the selected tab and the native tab window. TPageEvents records
 * what the controls report and can refuse a change made by the user. PageControlTest builds three
 * pages, each with an edit inside it, so that keys can be tried with the focus both on a page and
 * on the tabs.
 */
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "comctl/TabControlApi.h"
#include "classes/Streaming.h"
#include "vcl/ComCtrlsBars.h"
#include "vcl/ComCtrlsTabs.h"
#include "vcl/Gauges.h"

QUILLA_IMPLEMENT_CLASS(TBarsTestEdit)

namespace {

// Counts the events of a page control and may refuse changes.
class TPageEvents : public TObject {
 public:
  int Changes = 0;
  int Changings = 0;
  bool Allow = true;
  // Show and hide entries share one list, so their order can be checked and not just their number.
  std::vector<String> Shown;
  void Change(TObject*) { ++Changes; }
  void Changing(TObject*, bool& AllowChange) {
    ++Changings;
    AllowChange = Allow;
  }
  // The cast is unchecked, so this handler and Hide may be bound only to events of a TTabSheet.
  void Show(TObject* Sender) { Shown.push_back("show " + static_cast<TTabSheet*>(Sender)->Caption()); }
  void Hide(TObject* Sender) { Shown.push_back("hide " + static_cast<TTabSheet*>(Sender)->Caption()); }
};

class PageControlTest : public BarsVclTest {
 protected:
  // The first page is made active before OnChange and OnChanging are attached, and the show and
  // hide entries are cleared last. Tests thus start on page 0 with zero counts and an empty list.
  void SetUp() override {
    BarsVclTest::SetUp();
    Pages = Make<TPageControl>(10, 10, 400, 260);
    for (const char* caption : {"菜单", "Staff", "Discounts"}) {
      auto* sheet = new TTabSheet(Form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(Pages);
      sheet->OnShow = TNotifyEvent(&Events, &TPageEvents::Show);
      sheet->OnHide = TNotifyEvent(&Events, &TPageEvents::Hide);
      Sheets.push_back(sheet);
      // The edit lies on the sheet, not on the form, so focusing it puts the focus inside that
      // page.
      auto* edit = Make<TBarsTestEdit>(10, 10, 100, 22, sheet);
      Edits.push_back(edit);
    }
    Pages->SetActivePageIndex(0);
    Pages->OnChange = TNotifyEvent(&Events, &TPageEvents::Change);
    Pages->OnChanging = TTabChangingEvent(&Events, &TPageEvents::Changing);
    Pump();
    Events.Shown.clear();
  }
  // Takes the index of a tab, not of a page. The two differ once a tab is hidden: with page 1
  // hidden, tab 1 belongs to page 2.
  void ClickTab(int tab) {
    TRect r = Pages->TabRect(tab);
    Click(Pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Asks the native window itself, so a tab left behind there would be noticed even if the page
  // list is right.
  int NativeTabs() { return static_cast<int>(SendMessage(Pages->Handle(), TCM_GETITEMCOUNT, 0, 0)); }
  TPageControl* Pages = nullptr;
  std::vector<TTabSheet*> Sheets;
  std::vector<TBarsTestEdit*> Edits;
  TPageEvents Events;
};

TEST_F(PageControlTest, AClickOnATabShowsItsPage) {
  ClickTab(2);
  EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
  EXPECT_EQ(Pages->ActivePageIndex(), 2);
  EXPECT_EQ(Pages->TabIndex(), 2);
  EXPECT_TRUE(Sheets[2]->Visible());
  EXPECT_FALSE(Sheets[0]->Visible());
  EXPECT_TRUE(IsWindowVisible(Sheets[2]->Handle()));
  EXPECT_FALSE(IsWindowVisible(Sheets[0]->Handle()));
  EXPECT_EQ(Events.Changings, 1);
  EXPECT_EQ(Events.Changes, 1);
  // The old page is hidden before the new one is shown, and the page in between is not touched.
  EXPECT_EQ(Events.Shown, (std::vector<String>{"hide 菜单", "show Discounts"}));
  // The page fills the area inside the frame, below the tabs.
  TRect display = Pages->DisplayRect();
  // Both rectangles are relative to the page control, so they can be compared directly.
  EXPECT_EQ(Sheets[2]->BoundsRect(), display);
  EXPECT_GT(display.top, Pages->TabRect(0).bottom - 1);
}

TEST_F(PageControlTest, CtrlTabTurnsThePagesBothWaysAndGoesRound) {
  ::SetFocus(Edits[0]->Handle());
  Key(VK_TAB, SIM_CONTROL);
  EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
  Key(VK_TAB, SIM_CONTROL);
  Key(VK_TAB, SIM_CONTROL);
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);  // round again
  Key(VK_TAB, SIM_CONTROL | SIM_SHIFT);
  EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
  // One change for each key press: 0 to 1, 1 to 2, 2 to 0 and, with Shift, 0 to 2.
  EXPECT_EQ(Events.Changes, 4);
  EXPECT_EQ(Pages->TabIndex(), 2);
  // The focus left the page that went away.
  HWND focus = GetFocus();
  EXPECT_FALSE(focus == Edits[0]->Handle());
  // The same with the focus on the tabs themselves.
  ::SetFocus(Pages->Handle());
  Key(VK_TAB, SIM_CONTROL);
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
  // Turning pages from the tabs must leave the focus there, unlike above, where the focused edit
  // vanished with its page.
  EXPECT_EQ(GetFocus(), Pages->Handle());
  // Without Ctrl, Tab moves the focus and leaves the page alone.
  Pages->SetActivePage(Sheets[2]);
  ::SetFocus(Edits[2]->Handle());
  Key(VK_TAB);
  EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
}

TEST_F(PageControlTest, OnChangingRefusesClicksAndKeys) {
  Events.Allow = false;
  ClickTab(1);
  ::SetFocus(Edits[0]->Handle());
  Key(VK_TAB, SIM_CONTROL);
  ::SetFocus(Pages->Handle());
  Key(VK_RIGHT);
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
  EXPECT_EQ(Pages->TabIndex(), 0);
  // The native window must not have moved its own selection either, or the tabs and the page would
  // disagree.
  EXPECT_EQ(SendMessage(Pages->Handle(), TCM_GETCURSEL, 0, 0), 0);
  // The click, Ctrl+Tab and the arrow key ask once each.
  EXPECT_EQ(Events.Changings, 3);
  EXPECT_EQ(Events.Changes, 0);
  EXPECT_TRUE(Events.Shown.empty());
  // Arrows on the focused tabs turn the pages once allowed.
  Events.Allow = true;
  ::SetFocus(Pages->Handle());
  Key(VK_RIGHT);
  EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
}

TEST_F(PageControlTest, SettingThePageByCodeRaisesNoEvents) {
  Pages->SetActivePage(Sheets[1]);
  EXPECT_EQ(Pages->TabIndex(), 1);
  Pages->SetActivePageIndex(7);  // out of range: no page
  EXPECT_EQ(Pages->ActivePage(), nullptr);
  EXPECT_EQ(Pages->TabIndex(), -1);
  // Code is neither asked nor told, even when it leaves the control without a page.
  EXPECT_EQ(Events.Changes + Events.Changings, 0);
  // There are three pages, so 3 is the first index out of range.
  EXPECT_THROW(Pages->Pages(3), EListError);
}

TEST_F(PageControlTest, HiddenTabsAreSkippedAndTheirIndexesMove) {
  Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(NativeTabs(), 2);
  // TabIndex counts visible tabs and is -1 for a hidden one, while PageIndex counts all pages. The
  // third page thus has tab 1 and page index 2.
  EXPECT_EQ(Sheets[1]->TabIndex(), -1);
  EXPECT_EQ(Sheets[2]->TabIndex(), 1);
  EXPECT_EQ(Sheets[2]->PageIndex(), 2);
  ClickTab(1);
  EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
  ::SetFocus(Edits[2]->Handle());
  Key(VK_TAB, SIM_CONTROL | SIM_SHIFT);
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);  // over the hidden page
  // A hidden page can still be shown by code; no tab is selected then.
  Pages->SetActivePage(Sheets[1]);
  EXPECT_EQ(Pages->TabIndex(), -1);
  EXPECT_TRUE(Sheets[1]->Visible());
}

TEST_F(PageControlTest, HidingOrFreeingTheActivePageShowsTheNearestOne) {
  Pages->SetActivePage(Sheets[1]);
  Sheets[1]->SetTabVisible(false);
  // The page after the hidden one takes over, although the one before it is just as near.
  EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
  EXPECT_TRUE(Sheets[2]->Visible());
  delete Sheets[2];
  EXPECT_EQ(Pages->PageCount(), 2);
  // Freeing the last page leaves the hidden page 1 and page 0. The hidden one is passed over, so
  // page 0 becomes active.
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
  EXPECT_EQ(NativeTabs(), 1);
  EXPECT_EQ(Pages->TabIndex(), 0);
  Sheets[0]->SetPageControl(nullptr);
  EXPECT_EQ(Pages->ActivePage(), nullptr);  // only the hidden page is left
  EXPECT_EQ(NativeTabs(), 0);
  // The sheet left the page control but was not freed by that. After this, Sheets still holds
  // pointers to two freed pages, so they must not be used again.
  delete Sheets[0];
}

TEST_F(PageControlTest, RenamingAndMovingPagesUpdatesTheTabs) {
  Sheets[0]->SetCaption("Menu");
  // The order is now Discounts, Menu, Staff. The active page stays the same object, and its tab
  // index moves from 0 to 1.
  Sheets[2]->SetPageIndex(0);
  EXPECT_EQ(Pages->Pages(0), Sheets[2]);
  char buf[32];
  TCITEM item;
  // The mask tells the window which fields to fill; the buffer and its size must be set for the
  // text.
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  SendMessage(Pages->Handle(), TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(buf, "Menu");
  EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
  EXPECT_EQ(Pages->TabIndex(), 1);
}

class TabControlVclTest : public BarsVclTest {};

TEST_F(TabControlVclTest, TabsIndexAndEvents) {
  auto* tabs = Make<TTabControl>(10, 10, 300, 120);
  TPageEvents events;
  tabs->OnChange = TNotifyEvent(&events, &TPageEvents::Change);
  tabs->OnChanging = TTabChangingEvent(&events, &TPageEvents::Changing);
  EXPECT_EQ(tabs->TabIndex(), -1);
  tabs->Tabs()->Add("One");
  tabs->Tabs()->Add("Two");
  tabs->Tabs()->Add("Three");
  // The first tab added selects itself. The single change counted after the click below shows that
  // this raised no OnChange.
  EXPECT_EQ(tabs->TabIndex(), 0);
  Pump();
  TRect r = tabs->TabRect(2);
  Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(events.Changes, 1);
  events.Allow = false;
  r = tabs->TabRect(0);
  Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(events.Changes, 1);
  // Shows that the refused click really hit tab 0, so the unchanged index is due to the refusal
  // and not to a miss.
  EXPECT_EQ(tabs->IndexOfTabAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0);
  // Removing the selected tab keeps a valid index.
  tabs->Tabs()->Delete(2);
  // Tab 2 was both selected and last, so the selection falls back to the new last tab, 1.
  EXPECT_EQ(tabs->TabIndex(), 1);
  tabs->SetTabIndex(5);
  // With two tabs left, 5 is out of range and is ignored. The page control differs: there an index
  // out of range leaves no page active.
  EXPECT_EQ(tabs->TabIndex(), 1);
  tabs->SetTabPosition(tpBottom);
  TRect display = tabs->DisplayRect();
  // With the tabs at the bottom, the display area has to end at or above their top edge.
  EXPECT_LT(display.bottom, tabs->TabRect(0).top + 1);
}

}  // namespace

namespace {

class FormFileTest : public BarsVclTest {};

TEST_F(FormFileTest, PagesAndPanelsComeFromAFormFile) {
  // ActivePage names tsStaff before that page has been read, so the reference can be filled in
  // only later. The caption #33756#21333 gives two characters by their decimal codes, expected
  // below as "菜单". tsHidden makes the number of pages differ from the number of tabs.
  const char* text = R"(object frmSetup: TForm
  Left = 10
  Top = 10
  Width = 500
  Height = 380
  Caption = 'Setup'
  object pcMain: TPageControl
    Left = 8
    Top = 8
    Width = 470
    Height = 250
    ActivePage = tsStaff
    TabOrder = 0
    object tsMenu: TTabSheet
      Caption = #33756#21333
    end
    object tsStaff: TTabSheet
      Caption = 'Staff'
      ImageIndex = 1
      object udStaff: TUpDown
        Left = 100
        Top = 10
        Width = 16
        Height = 24
        Min = 1
        Max = 9
        Position = 4
      end
    end
    object tsHidden: TTabSheet
      Caption = 'Hidden'
      TabVisible = False
    end
  end
  object sbMain: TStatusBar
    Left = 0
    Top = 330
    Width = 492
    Height = 19
    Panels = <
      item
        Text = 'F1'
        Width = 80
      end
      item
        Alignment = taCenter
        Bevel = pbRaised
        Width = 120
      end
      item
        Width = 50
      end>
  end
  object ggCopy: TGauge
    Left = 8
    Top = 270
    Width = 200
    Height = 20
    ForeColor = clBlue
    Progress = 35
  end
end
)";
  auto* form = new TForm(Application);
  // The text is read before the form is shown, so the properties must be kept until the windows
  // exist.
  ReadComponentText(text, form);
  form->Show();
  Pump();
  // The cast gives null both when the name is missing and when the component has another class, so
  // one check covers both.
  auto* pages = dynamic_cast<TPageControl*>(form->FindComponent("pcMain"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->Pages(0)->Caption(), "菜单");
  EXPECT_EQ(pages->ActivePage(), pages->Pages(1));
  EXPECT_EQ(pages->TabIndex(), 1);
  EXPECT_FALSE(pages->Pages(2)->TabVisible());
  EXPECT_EQ(SendMessage(pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_TRUE(pages->Pages(1)->Visible());
  EXPECT_FALSE(pages->Pages(0)->Visible());
  // The up-down is nested two levels deep, yet it is found through the form, which owns what it
  // reads.
  auto* ud = dynamic_cast<TUpDown*>(form->FindComponent("udStaff"));
  ASSERT_NE(ud, nullptr);
  EXPECT_EQ(ud->Position(), 4);  // Position came before nothing limited it
  auto* bar = dynamic_cast<TStatusBar*>(form->FindComponent("sbMain"));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Panels()->Count(), 3);
  EXPECT_EQ(bar->Panels()->Items(0)->Text(), "F1");
  EXPECT_EQ(bar->Panels()->Items(1)->Alignment(), taCenter);
  EXPECT_EQ(bar->Panels()->Items(1)->Bevel(), pbRaised);
  // The text sets no Align, so this is the status bar's own default and has to survive loading.
  EXPECT_EQ(bar->Align(), alBottom);
  auto* gauge = dynamic_cast<TGauge*>(form->FindComponent("ggCopy"));
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->Progress(), 35);
  EXPECT_EQ(gauge->ForeColor(), clBlue);
  // Written back, the pages keep their order and the references their names.
  String back = WriteComponentText(form);
  EXPECT_NE(back.find("ActivePage = tsStaff"), String::npos);
  EXPECT_LT(back.find("object tsMenu"), back.find("object tsStaff"));
  EXPECT_NE(back.find("Alignment = taCenter"), String::npos);
  // The form was made by the test and not by the fixture's helper, so it is deleted here.
  delete form;
}

}  // namespace
