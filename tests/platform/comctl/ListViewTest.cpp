/*
 * Exercises a list view through its messages, its notifications and simulated input. Make() builds
 * a host and one list with two columns, while the picture test builds three lists of its own; the
 * helpers then act on whichever window `list` holds. Input goes in at screen points computed from
 * item rectangles, Pump() lets the control handle it, and the tests read the result from item
 * state or from handlers placed in Answers(). Such a handler also decides the reply, so the same
 * map is used to observe a change and to refuse it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TreeViewTestUtil.h"
#include "comctl/ListViewApi.h"

namespace {

struct ListFixture : ::testing::Test {
  HWND host = nullptr;
  HWND list = nullptr;

  void Make(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, DWORD ex = LVS_EX_CHECKBOXES, int w = 300, int h = 200) {
    host = CreateHost();
    list = CreateWindowEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host,
                          reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ListView_SetExtendedListViewStyle(list, ex);
    AddColumn(0, "Control", 120);
    AddColumn(1, "Rights", 100);
    Pump();
  }
  void TearDown() override {
    // A test that destroys its host itself sets it to null, as the sorting test does, and then
    // there is nothing left to destroy here.
    if (host) DestroyWindow(host);
    Pump();
    Answers().clear();
  }
  void AddColumn(int i, const char* text, int width) {
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<char*>(text);
    c.cx = width;
    c.iSubItem = i;
    ListView_InsertColumn(list, i, &c);
  }
  // Asks for the place after the last item but goes on with the index the insertion returns. In a
  // sorted list the two can differ, and the sub-item text must go to the row where the item really
  // landed.
  int Add(const char* text, const char* sub = nullptr, LPARAM param = 0) {
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = ListView_GetItemCount(list);
    it.pszText = const_cast<char*>(text);
    it.lParam = param;
    int i = ListView_InsertItem(list, &it);
    if (sub) ListView_SetItemText(list, i, 1, sub);
    return i;
  }
  std::string Text(int i, int sub) {
    char buf[64] = {};
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    ListView_GetItem(list, &it);
    return buf;
  }
  // Gives a screen point on a part of row i at half its height: 3 pixels inside the left edge for
  // the whole bounds, the middle for other parts, moved sideways by dx.
  POINT Part(int i, int code, int dx = 0) {
    RECT rc{};
    EXPECT_TRUE(ListView_GetItemRect(list, i, &rc, code));
    return ScreenPoint(list, (code == LVIR_BOUNDS ? rc.left + 3 : (rc.left + rc.right) / 2) + dx, (rc.top + rc.bottom) / 2);
  }
  // The check box has no rectangle code of its own here, so the point is taken 8 pixels left of
  // the label, the offset that HitTestReportsParts expects to answer as the state icon.
  POINT CheckBox(int i) {
    RECT rc{};
    ListView_GetItemRect(list, i, &rc, LVIR_LABEL);
    return ScreenPoint(list, rc.left - 8, (rc.top + rc.bottom) / 2);
  }
  // The search begins after the given index, so -1 makes row 0 a candidate, and passing the last
  // hit moves it on. The result is in ascending order and is empty when nothing is selected.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
      out.push_back(i);
    return out;
  }
};

TEST_F(ListFixture, ReportViewKeepsItemsSubItemsAndColumns) {
  Make();
  Add("收银", "all", 10);
  Add("Reports", "read", 20);
  EXPECT_EQ(ListView_GetItemCount(list), 2);
  EXPECT_EQ(Text(0, 0), "收银");
  EXPECT_EQ(Text(1, 1), "read");
  HWND header = ListView_GetHeader(list);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(Header_GetItemCount(header), 2);
  EXPECT_TRUE(IsWindowVisible(header));
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
  LVFINDINFO fi;
  fi.flags = LVFI_PARAM;
  fi.lParam = 20;
  EXPECT_EQ(SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 1);
  // New items start unchecked when the list has check boxes.
  EXPECT_EQ(ListView_GetItemState(list, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  // Clicking a column reports its sub-item.
  int clicked = -1;
  Answers()[LVN_COLUMNCLICK] = [&](NMHDR* h) -> LRESULT {
    clicked = reinterpret_cast<NMLISTVIEW*>(h)->iSubItem;
    return 0;
  };
  RECT hr{};
  Header_GetItemRect(header, 1, &hr);
  POINT p = ScreenPoint(header, (hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(clicked, 1);
}

// A sorted list view orders its items as every sorted list of the platform:
// Latin letters without regard to case, then Chinese titles by their
// readings (打 da, 当 dang, 会 hui, 性 xing, 有 you); descending, the other
// way round.
TEST_F(ListFixture, SortedItemsFollowTheReadingOfTheirTitles) {
  // The two titles that begin with 会员 are told apart only by their third character: 编 (bian) comes
  // before 可 (ke).
  const std::vector<std::string> byReading = {"Apfel", "banana", "打折", "当前积分", "会员编号", "会员可用金额", "性别", "有效时间"};
  for (DWORD sort : {DWORD(LVS_SORTASCENDING), DWORD(LVS_SORTDESCENDING)}) {
    Make(LVS_REPORT | sort, 0);
    for (const char* t : {"会员可用金额", "性别", "banana", "打折", "有效时间", "Apfel", "当前积分", "会员编号"}) Add(t);
    std::vector<std::string> expected = byReading;
    if (sort == LVS_SORTDESCENDING) std::reverse(expected.begin(), expected.end());
    std::vector<std::string> shown;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) shown.push_back(Text(i, 0));
    EXPECT_EQ(shown, expected);
    DestroyWindow(host);
    // Make() overwrites `host` on the next pass, so each pass destroys its own window. The null
    // keeps TearDown() from destroying the last one again.
    host = nullptr;
  }
}

TEST_F(ListFixture, CheckBoxTogglesOncePerClickAndWithSpace) {
  Make();
  Add("Sales");
  Add("Refunds");
  std::vector<std::pair<UINT, UINT>> changes;
  Answers()[LVN_ITEMCHANGED] = [&](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
    // The state image index starts at bit 12, so the shift gives 1 for unchecked and 2 for
    // checked. Changes that touch only focus or selection leave those bits equal and are not
    // recorded.
    if ((nm->uOldState ^ nm->uNewState) & LVIS_STATEIMAGEMASK) changes.push_back({nm->uOldState >> 12, nm->uNewState >> 12});
    return 0;
  };
  POINT p = CheckBox(0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_TRUE(ListView_GetCheckState(list, 0));
  EXPECT_FALSE(ListView_GetCheckState(list, 1));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::pair<UINT, UINT>{1, 2}));
  // The check box does not select the row.
  EXPECT_TRUE(Selected().empty());
  SimulateMouseMove(p.x + 40, p.y + 40);  // no double click with the next press
  Pump();
  SetFocus(list);
  // Space toggles the focused row. The click on the check box selected nothing, so row 1 is given
  // focus and selection by hand first.
  ListView_SetItemState(list, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_TRUE(ListView_GetCheckState(list, 1));
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(ListView_GetCheckState(list, 1));
  // The parent can refuse a change.
  Answers()[LVN_ITEMCHANGING] = [](NMHDR*) -> LRESULT { return TRUE; };
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(ListView_GetCheckState(list, 1));
}

TEST_F(ListFixture, ClicksAndKeysSelect) {
  Make(LVS_REPORT, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < 6; ++i) Add(("item " + std::to_string(i)).c_str(), "x");
  POINT p = Part(1, LVIR_LABEL);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1);
  SimulateKey(VK_DOWN);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  // Row 2 is the anchor of the extension: two steps down with Shift add rows 3 and 4. The End key
  // after it comes without Shift, so the selection shrinks to the last row alone.
  SimulateKey(VK_DOWN, SIM_SHIFT);
  SimulateKey(VK_DOWN, SIM_SHIFT);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
  SimulateKey(VK_END);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  // Full-row select: a click on the sub-item selects the row.
  RECT rc{};
  ListView_GetItemRect(list, 0, &rc, LVIR_BOUNDS);
  // The first column is 120 wide and the second 100, so x 180 lies in the sub-item. The row is
  // selected there because of LVS_EX_FULLROWSELECT.
  POINT q = ScreenPoint(list, 180, (rc.top + rc.bottom) / 2);
  SimulateClick(q.x, q.y);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(ListFixture, HitTestReportsParts) {
  Make();
  Add("Only");
  RECT label{};
  ListView_GetItemRect(list, 0, &label, LVIR_LABEL);
  RECT client;
  GetClientRect(list, &client);
  int y = (label.top + label.bottom) / 2;
  // The points are in client coordinates. The last one lies 2 pixels past the right edge, at the
  // height of the row, and still must not count as a hit on item 0.
  struct Case {
    POINT pt;
    UINT flags;
    int item;
  } cases[] = {
      {{label.left + 2, y}, LVHT_ONITEMLABEL, 0},
      {{label.left - 8, y}, LVHT_ONITEMSTATEICON, 0},
      {{label.left + 2, label.bottom + 40}, LVHT_NOWHERE, -1},
      {{client.right + 2, y}, LVHT_TORIGHT, -1},
  };
  for (const Case& c : cases) {
    LVHITTESTINFO hit;
    hit.pt = c.pt;
    EXPECT_EQ(ListView_HitTest(list, &hit), c.item);
    EXPECT_EQ(hit.flags, c.flags);
  }
}

TEST_F(ListFixture, DeletingAllTellsOfEachItemUnlessTheParentDeclines) {
  Make();
  Add("a", nullptr, 1);
  Add("b", nullptr, 2);
  std::vector<LPARAM> deleted;
  Answers()[LVN_DELETEITEM] = [&](NMHDR* h) -> LRESULT {
    deleted.push_back(reinterpret_cast<NMLISTVIEW*>(h)->lParam);
    return 0;
  };
  ListView_DeleteAllItems(list);
  EXPECT_EQ(deleted, (std::vector<LPARAM>{1, 2}));
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  Add("c", nullptr, 3);
  deleted.clear();
  // TRUE here declines the notice for each item, not the deletion itself: nothing is recorded, yet
  // deleting row 0 afterwards fails because the list is already empty.
  Answers()[LVN_DELETEALLITEMS] = [](NMHDR*) -> LRESULT { return TRUE; };
  ListView_DeleteAllItems(list);
  EXPECT_TRUE(deleted.empty());
  EXPECT_FALSE(ListView_DeleteItem(list, 0));
}

TEST_F(ListFixture, CustomDrawPerItem) {
  Make();
  Add("a", nullptr, 7);
  Add("b", nullptr, 8);
  Pump();
  std::vector<LPARAM> drawn;
  Answers()[NM_CUSTOMDRAW] = [&](NMHDR* h) -> LRESULT {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    // The item stage is sent only if this first stage asks for it. With the default answer `drawn`
    // would stay empty.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) drawn.push_back(cd->nmcd.lItemlParam);
    return CDRF_DODEFAULT;
  };
  InvalidateRect(list, nullptr, TRUE);
  // Paints at once instead of waiting for the message loop, so `drawn` is complete when it is
  // compared.
  UpdateWindow(list);
  EXPECT_EQ(drawn, (std::vector<LPARAM>{7, 8}));
}

TEST_F(ListFixture, OtherViewsPlaceItemsOnAGrid) {
  Make(LVS_LIST, 0, 300, 80);
  for (int i = 0; i < 12; ++i) Add(("n" + std::to_string(i)).c_str());
  RECT a{}, b{};
  ListView_GetItemRect(list, 0, &a, LVIR_BOUNDS);
  ListView_GetItemRect(list, 1, &b, LVIR_BOUNDS);
  EXPECT_EQ(a.left, b.left);  // the list view fills columns top to bottom
  EXPECT_EQ(b.top, a.bottom);
  EXPECT_FALSE(IsWindowVisible(ListView_GetHeader(list)));
  // The view is a value inside LVS_TYPEMASK and not a flag of its own, so the old value is cleared
  // first. Merely adding LVS_ICON would leave the list view in force.
  SetWindowLong(list, GWL_STYLE, (GetWindowLong(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_ICON);
  ListView_GetItemRect(list, 0, &a, LVIR_BOUNDS);
  ListView_GetItemRect(list, 1, &b, LVIR_BOUNDS);
  EXPECT_EQ(a.top, b.top);  // icons fill rows left to right
  EXPECT_EQ(b.left, a.right);
}

TEST_F(ListFixture, PicturesOfNormalFocusedAndDisabledLists) {
  host = CreateHost(10, 10, 780, 220);
  HWND lists[3];
  for (int k = 0; k < 3; ++k) {
    lists[k] = CreateWindowEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                              10 + k * 250, 10, 240, 170, host, nullptr, nullptr, nullptr);
    // The helpers work on `list`, so it is pointed at each new window before columns and items are
    // added.
    list = lists[k];
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    AddColumn(0, "Control", 130);
    AddColumn(1, "Rights", 80);
    Add("收银", "all");
    Add("Discounts", "read");
    Add("Refunds", "none");
    Add("Reports", "read");
    ListView_SetCheckState(list, 0, TRUE);
    ListView_SetCheckState(list, 3, TRUE);
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  EnableWindow(lists[2], FALSE);
  SetFocus(lists[1]);
  Pump();
  std::string file = std::string(QUILLA_TEST_TMP) + "/ListViews.png";
  ASSERT_TRUE(SaveWindowPng(host, file));
  list = lists[1];
  RECT rc{};
  ListView_GetItemRect(list, 1, &rc, LVIR_BOUNDS);
  // Row 1 is selected and this list has the focus. With columns of 130 and 80, x 200 falls in the
  // second one, so the highlight there also shows that the whole row is painted.
  POINT p = ScreenPoint(list, 200, rc.top + 2);
  ComposeScreen();
  EXPECT_EQ(GetScreenPixel(p.x, p.y), GetSysColor(COLOR_HIGHLIGHT));
  list = nullptr;
}

}  // namespace
