/*
 * The tab control is tested for its items, selection, notifications and layout. Tabs builds a
 * control with the given names and empties the recorded events, so that a test sees what its own
 * steps cause. Clicks and keys go through the simulated input and a pump, while direct messages
 * are checked right after SendMessage. Expected positions are compared with each other or with the
 * client area, not with fixed pixels of the font.
 */
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/TabControlApi.h"

namespace {

class TabControlTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = BarsParent(420, 300); }
  void TearDown() override {
    DestroyWindow(parent);
    BarsPump();
  }
  HWND Tabs(std::vector<const char*> names, DWORD style = WS_TABSTOP, RECT r = {10, 10, 400, 250}) {
    HWND tab = BarsChild(parent, WC_TABCONTROL, style, r, 3);
    for (const char* n : names) Add(tab, n);
    BarsEvents().clear();
    return tab;
  }
  // Appends at the end: the current count is the new index. The data is 100 plus that index, so
  // the tab inserted second carries 101.
  static void Add(HWND tab, const char* name) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>(name);
    item.lParam = 100 + SendMessage(tab, TCM_GETITEMCOUNT, 0, 0);
    SendMessage(tab, TCM_INSERTITEM, SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  // A missing tab fails the check and leaves the zeroed rectangle, so the caller goes on with
  // defined values.
  static RECT ItemRect(HWND tab, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessage(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  // Aims at the middle of the tab in the control's client coordinates and pumps, so the selection
  // can be read on return.
  static void ClickTab(HWND tab, int i) {
    RECT r = ItemRect(tab, i);
    SimulateClick(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    BarsPump();
  }
  static int Cur(HWND tab) { return static_cast<int>(SendMessage(tab, TCM_GETCURSEL, 0, 0)); }
  HWND parent = nullptr;
};

TEST_F(TabControlTest, ItemsKeepTextAndDataAndTheFirstIsSelected) {
  HWND tab = Tabs({"系统设置", "菜单", "员工"});
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Cur(tab), 0);
  char buf[32];
  TCITEM item;
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buf, "菜单");
  EXPECT_EQ(item.lParam, 101);
  // A short buffer gets a cut, terminated text.
  item.cchTextMax = 4;
  // A size of 4 leaves three bytes for text and one for the terminator. In UTF-8 one of these
  // characters takes three bytes, so exactly the first remains.
  SendMessage(tab, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::strlen(buf), 3u);
  // Three tabs have the indexes 0 to 2, so 3 is refused.
  EXPECT_FALSE(SendMessage(tab, TCM_GETITEM, 3, reinterpret_cast<LPARAM>(&item)));
  // Tabs sit side by side, left to right.
  EXPECT_LE(ItemRect(tab, 0).right, ItemRect(tab, 1).left);
}

TEST_F(TabControlTest, AClickAsksTheParentThenSelects) {
  HWND tab = Tabs({"One", "Two", "Three"});
  ClickTab(tab, 2);
  EXPECT_EQ(Cur(tab), 2);
  EXPECT_EQ(GetFocus(), tab);
  std::vector<UINT> codes;
  // A click may send other notifications as well; only the two about the selection are compared,
  // and their order matters because the parent is asked before the change.
  for (UINT c : BarsCodes(WM_NOTIFY))
    if (c == TCN_SELCHANGING || c == TCN_SELCHANGE) codes.push_back(c);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  // Clicking the selected tab again changes nothing.
  BarsEvents().clear();
  ClickTab(tab, 2);
  for (UINT c : BarsCodes(WM_NOTIFY)) EXPECT_NE(c, TCN_SELCHANGING);
}

TEST_F(TabControlTest, TheParentCanRefuseTheChange) {
  HWND tab = Tabs({"One", "Two", "Three"});
  // A nonzero answer to TCN_SELCHANGING refuses the change. It must hold for the mouse and the
  // keyboard alike, and no TCN_SELCHANGE may follow.
  BarsAnswers()[TCN_SELCHANGING] = [](NMHDR*) -> LRESULT { return TRUE; };
  ClickTab(tab, 1);
  EXPECT_EQ(Cur(tab), 0);
  SetFocus(tab);
  SimulateKey(VK_RIGHT);
  BarsPump();
  EXPECT_EQ(Cur(tab), 0);
  for (UINT c : BarsCodes(WM_NOTIFY)) EXPECT_NE(c, TCN_SELCHANGE);
}

TEST_F(TabControlTest, ArrowKeysMoveBetweenTabsAndStopAtTheEnds) {
  HWND tab = Tabs({"One", "Two", "Three"});
  SetFocus(tab);
  struct Step {
    BYTE key;
    int expected;
  };
  // The steps build on each other from tab 0. The third Right stays at 2 and the second Left stays
  // at 0, because the keys do not wrap round.
  for (Step s : {Step{VK_RIGHT, 1}, Step{VK_RIGHT, 2}, Step{VK_RIGHT, 2}, Step{VK_LEFT, 1}, Step{VK_HOME, 0},
                 Step{VK_LEFT, 0}, Step{VK_END, 2}}) {
    SimulateKey(s.key);
    BarsPump();
    EXPECT_EQ(Cur(tab), s.expected) << "key " << int(s.key);
  }
  // Five of the seven steps really move, to 1, 2, 1, 0 and 2, so at least five notifications must
  // have come.
  EXPECT_GE(BarsCodes(WM_NOTIFY).size(), 5u);
}

TEST_F(TabControlTest, SettingTheSelectionByMessageDoesNotNotify) {
  HWND tab = Tabs({"One", "Two"});
  // The message returns the tab selected before, 0.
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(Cur(tab), 1);
  // An index out of range returns -1 and leaves the selection alone, unlike LB_SETCURSEL on a list
  // box, which clears it.
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 5, 0), -1);
  EXPECT_EQ(Cur(tab), 1);
  EXPECT_TRUE(BarsCodes(WM_NOTIFY).empty());
}

TEST_F(TabControlTest, DeletingTabsKeepsTheSelectionOnTheSameTab) {
  HWND tab = Tabs({"A", "B", "C", "D"});
  // "C" is selected at 2. Deleting "A" moves it to 1, and deleting it there leaves nothing
  // selected; the control does not pick a neighbour.
  SendMessage(tab, TCM_SETCURSEL, 2, 0);
  SendMessage(tab, TCM_DELETEITEM, 0, 0);
  EXPECT_EQ(Cur(tab), 1);  // still "C"
  SendMessage(tab, TCM_DELETEITEM, 1, 0);
  EXPECT_EQ(Cur(tab), -1);  // the selected tab went
  EXPECT_FALSE(SendMessage(tab, TCM_DELETEITEM, 9, 0));
  SendMessage(tab, TCM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(Cur(tab), -1);
}

TEST_F(TabControlTest, AdjustRectGoesBothWaysAndLeavesRoomForTheTabs) {
  for (DWORD style : {DWORD{0}, TCS_BOTTOM}) {
    HWND tab = Tabs({"One", "Two"}, style);
    RECT client;
    GetClientRect(tab, &client);
    // FALSE turns the control's rectangle into the area left for content, and TRUE turns it back.
    // Starting from the client area, the way there and back must give exactly the same rectangle.
    RECT display = client;
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    RECT strip = ItemRect(tab, 0);
    if (style & TCS_BOTTOM)
      EXPECT_LE(display.bottom, strip.top);
    else
      EXPECT_GE(display.top, strip.bottom);
    EXPECT_GT(display.left, client.left);
    RECT back = display;
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(EqualRect(&back, &client));
    // The control is removed before the next style puts another in the same place.
    DestroyWindow(tab);
  }
}

TEST_F(TabControlTest, ASingleRowThatOverflowsScrollsTheSelectedTabIntoView) {
  std::vector<const char*> names{"First tab", "Second tab", "Third tab", "Fourth tab",
                                 "Fifth tab", "Sixth tab",  "Seventh",   "Eighth tab"};
  HWND tab = Tabs(names, 0, {10, 10, 210, 150});
  // Without TCS_MULTILINE there is one row, however many tabs overflow it.
  EXPECT_EQ(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 1);
  SendMessage(tab, TCM_SETCURSEL, 7, 0);
  RECT client, r = ItemRect(tab, 7);
  GetClientRect(tab, &client);
  EXPECT_GT(r.right, r.left);
  EXPECT_LE(r.right, client.right - 32);  // left of the scroll arrows
  // Together with the right limit this means that the selected tab is visible as a whole, not just
  // in part.
  EXPECT_GE(r.left, 0);
}

TEST_F(TabControlTest, MultiLineTabsWrapAndTheSelectedRowMeetsTheBody) {
  std::vector<const char*> names{"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab", "Sixth tab"};
  HWND tab = Tabs(names, TCS_MULTILINE, {10, 10, 210, 200});
  int rows = static_cast<int>(SendMessage(tab, TCM_GETROWCOUNT, 0, 0));
  // With a single row, the swap of rows checked below could not show.
  ASSERT_GT(rows, 1);
  // Tab 0 is selected at first, so its row is the one next to the body and its bottom marks that
  // place. Selecting tab 5 brings the last row there, and the row of tab 0 moves up.
  int bottomRow = ItemRect(tab, 0).bottom;
  SendMessage(tab, TCM_SETCURSEL, 5, 0);
  EXPECT_EQ(ItemRect(tab, 5).bottom, bottomRow);  // the last tab's row moved next to the body
  EXPECT_LT(ItemRect(tab, 0).bottom, bottomRow);
  // Every tab answers a hit test at its centre.
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // The rectangles are read after the rows have moved, so the hit test must follow the new
    // layout and still return the tab's own index.
    RECT r = ItemRect(tab, i);
    TCHITTESTINFO hit;
    hit.pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
  }
}

}  // namespace
