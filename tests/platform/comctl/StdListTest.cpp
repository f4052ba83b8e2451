/*
 * These tests drive list box and combo box windows with messages and simulated input, then compare
 * what the controls report with what the host window recorded. Each test gets a fresh host from
 * its fixture, and teardown destroys the windows and resets the shared log, draw list and measure
 * callback. The fixtures' creators empty HostLog after building a control, so a test counts
 * notifications from that point on. After simulated input a test must call Pump before it checks
 * anything, since the results arrive through the message queue.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StdTestUtil.h"

namespace {

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { host = MakeHost(); }
  // DestroyAll also drops a measure callback and releases modifier keys, so a test that stops
  // halfway leaves neither to the next one.
  void TearDown() override { DestroyAll(); }
  // The log is emptied before any item is added. What the control sends while items go in, such as
  // WM_MEASUREITEM, therefore stays in the log for the test to count.
  HWND List(DWORD style, int h = 120) {
    HWND l = MakeChild(host, "LISTBOX", "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, h, 100, WS_EX_CLIENTEDGE);
    HostLog().clear();
    return l;
  }
  static void Add(HWND l, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  // LB_GETTEXT carries no buffer size, so item texts must stay below 64 bytes with their
  // terminator. The zeroed buffer yields an empty string if the control writes nothing.
  static std::string Text(HWND l, int i) {
    char buf[64] = {};
    SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // LB_GETITEMRECT answers in the list's client coordinates, while the simulated mouse takes
  // screen coordinates. The point lies 5 pixels in from the left at half the item's height, and
  // goes stale once the list scrolls.
  static POINT ItemPoint(HWND l, int i) {
    RECT r;
    SendMessage(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return ScreenOf(l, r.left + 5, (r.top + r.bottom) / 2);
  }
  HWND host = nullptr;
};

// Sorting ignores case: "Apple" comes before "apricot" because p precedes r at the third letter,
// so the order is Apple, apricot, banana, pear. The later indexes all rest on this order.
TEST_F(ListBoxTest, SortedItemsFindingAndData) {
  HWND l = List(LBS_NOTIFY | LBS_SORT);
  Add(l, {"pear", "Apple", "banana", "apricot"});
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Text(l, 0), "Apple");
  EXPECT_EQ(Text(l, 1), "apricot");
  EXPECT_EQ(Text(l, 3), "pear");
  // Item 2 is "banana": the length is 6 and leaves out the terminator.
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 2, 0), 6);
  struct Find {
    UINT msg;
    int start;
    const char* text;
    LRESULT want;
  };
  // A search starts after the given index and wraps round. From 0, "ap" finds apricot at 1; from 1
  // it passes banana and pear and comes back to Apple at 0. A start of -1 searches from the first
  // item. The exact form needs the whole text, so "ban" finds nothing.
  const Find finds[] = {
      {LB_FINDSTRING, -1, "AP", 0},       {LB_FINDSTRING, 0, "ap", 1},         {LB_FINDSTRING, 1, "ap", 0},
      {LB_FINDSTRINGEXACT, -1, "BANANA", 2}, {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR}, {LB_FINDSTRING, -1, "zz", LB_ERR},
  };
  for (const Find& f : finds)
    EXPECT_EQ(SendMessage(l, f.msg, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.want) << f.text << f.start;
  // The prefix search also selects what it finds: "pe" leads to pear at 3.
  EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
  SendMessage(l, LB_SETITEMDATA, 2, 4711);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 4711);
  // The result is the number of items left. With Apple gone, banana moves from 2 to 1 and takes
  // its data 4711 along, and the selected pear moves from 3 to 2.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);  // the selection follows its item
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 4711);
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 9, 0), LB_ERR);
  // An index out of range is refused, and it also clears the selection, as the next check shows.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Codes(l), std::vector<WORD>{});  // changes by messages are not announced
}

TEST_F(ListBoxTest, MouseAndKeyboardSelectAndNotify) {
  HWND l = List(LBS_NOTIFY);
  Add(l, {"zero", "one", "two", "three", "four"});
  POINT p = ItemPoint(l, 2);
  // One click gives the list the focus, selects the item and announces the change once.
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(GetFocus(), l);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountCode(l, LBN_SELCHANGE), 1);
  // Down goes from 2 to 3 and End to the last item, 4.
  SimulateKey(VK_DOWN);
  SimulateKey(VK_END);
  Pump();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 4);
  // The search goes on from item 4 and wraps past "zero" to "one" at 1.
  SimulateText("o");  // the next item starting with the letter
  Pump();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  HostLog().clear();
  // The point is worked out anew for item 3, since p still belongs to item 2.
  p = ItemPoint(l, 3);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_EQ(CountCode(l, LBN_DBLCLK), 1);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndControl) {
  HWND l = List(LBS_NOTIFY | LBS_EXTENDEDSEL);
  Add(l, {"a", "b", "c", "d", "e", "f"});
  // The plain click on 1 sets the anchor, and the Shift click on 4 selects 1 to 4. With Control
  // held, each click toggles one item: 5 joins and 1 leaves, so 2, 3, 4 and 5 remain.
  POINT p1 = ItemPoint(l, 1), p4 = ItemPoint(l, 4), p5 = ItemPoint(l, 5);
  SimulateClick(p1.x, p1.y);
  SimulateKeyDown(VK_SHIFT);
  SimulateClick(p4.x, p4.y);
  SimulateKeyUp(VK_SHIFT);
  SimulateKeyDown(VK_CONTROL);
  SimulateClick(p5.x, p5.y);
  SimulateClick(p1.x, p1.y);  // unselects again
  SimulateKeyUp(VK_CONTROL);
  Pump();
  int got[8] = {};
  // wParam is the room in the array, and the result is the number of indexes written, which bounds
  // the range compared below.
  LRESULT n = SendMessage(l, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got));
  EXPECT_EQ(std::vector<int>(got, got + n), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 0, 0), LB_ERR);  // not for a multiple selection
  // An index of -1 addresses all items at once, so this clears the whole selection.
  SendMessage(l, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, ScrollingKeepsTheSelectionInView) {
  HWND l = List(LBS_NOTIFY, 100);
  for (int i = 0; i < 100; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
  // Selecting the last item has to scroll it into view, which puts it on the bottom row.
  SendMessage(l, LB_SETCURSEL, 99, 0);
  LRESULT top = SendMessage(l, LB_GETTOPINDEX, 0, 0);
  int ih = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  RECT c;
  GetClientRect(l, &c);
  // The division counts the rows that fit whole. A client height of 96 with items of 13 pixels,
  // for example, would hold 7 rows and put item 93 on top.
  EXPECT_EQ(top, 100 - c.bottom / ih);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(l, SB_VERT, &si);
  // The bar counts in items, not pixels: its position is the top index and its maximum the last
  // index.
  EXPECT_EQ(si.nPos, top);
  EXPECT_EQ(si.nMax, 99);
  SendMessage(l, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(l, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  // 1000 is no item and is refused. 99 is a valid item, but the list stops at the last full page,
  // so the top index is the same as after selecting item 99.
  EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 1000, 0), LB_ERR);
  SendMessage(l, LB_SETTOPINDEX, 99, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), top);  // never past the last page
  // One pixel below the first visible row lies the second, so the low word is top + 1. A high word
  // of 0 means that the point is inside the client area.
  auto hit = static_cast<DWORD>(SendMessage(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, ih + 1)));
  EXPECT_EQ(LOWORD(hit), top + 1);
  EXPECT_EQ(HIWORD(hit), 0);
}

TEST_F(ListBoxTest, OwnerDrawVariableMeasuresEachItem) {
  // The callback must be in place before items are added, because the list asks for each height as
  // the item goes in. Items 0 to 3 become 10, 15, 20 and 25 pixels high.
  OnMeasure() = [](MEASUREITEMSTRUCT* m) { m->itemHeight = 10 + 5 * m->itemID; };
  HWND l = List(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 100);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  int measured = 0;
  for (const Heard& h : HostLog())
    if (h.msg == WM_MEASUREITEM) ++measured;
  EXPECT_EQ(measured, 4);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 3, 0), 25);
  RECT r;
  SendMessage(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Item 2 starts below items 0 and 1, at 10 + 15 = 25, and is 10 + 5 * 2 = 20 pixels high.
  EXPECT_EQ(r.top, 10 + 15);
  EXPECT_EQ(r.bottom - r.top, 20);
  // Earlier drawing is dropped so that the count covers this paint alone. The four items need 10 +
  // 15 + 20 + 25 = 70 pixels and fit the box together, so each is drawn once.
  DrawnItems().clear();
  UpdateWindow(l);
  ASSERT_EQ(DrawnItems().size(), 4u);
  EXPECT_EQ(DrawnItems()[1].CtlType, ODT_LISTBOX);
  EXPECT_EQ(DrawnItems()[1].rcItem.top, 10);
}

// Without LBS_HASSTRINGS the lParam of LB_ADDSTRING is not read as text; it becomes the item's
// data.
TEST_F(ListBoxTest, OwnerDrawWithoutStringsKeepsData) {
  HWND l = List(LBS_OWNERDRAWFIXED);
  SendMessage(l, LB_ADDSTRING, 0, 1234);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 1234);
  HostLog().clear();
  // Emptying an owner-drawn list tells the parent of the item that goes, so that the parent can
  // free what belongs to it. One item gives one WM_DELETEITEM.
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  int deleted = 0;
  for (const Heard& h : HostLog()) deleted += h.msg == WM_DELETEITEM;
  EXPECT_EQ(deleted, 1);
}

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override { host = MakeHost(); }
  void TearDown() override { DestroyAll(); }
  // The height h covers the field and the dropped list together. The items keep the order of
  // adding, as no sort style is given here: red 0, green 1, blue 2, cyan 3, magenta 4. The tests
  // rely on these indexes.
  HWND Combo(DWORD style, int h = 150) {
    HWND c = MakeChild(host, "COMBOBOX", "", style | WS_TABSTOP | WS_VSCROLL, 10, 10, 150, h, 200);
    for (const char* s : {"red", "green", "blue", "cyan", "magenta"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    HostLog().clear();
    return c;
  }
  // The list is a window of its own, so its visibility and item rectangles are asked of this
  // handle and not of the combo.
  static HWND ListOf(HWND c) {
    COMBOBOXINFO info;
    EXPECT_TRUE(GetComboBoxInfo(c, &info));
    return info.hwndList;
  }
  HWND host = nullptr;
};

TEST_F(ComboTest, AltDownDropsAndTheKeyboardChooses) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SetFocus(c);
  Pump();
  // Taking the focus can send notifications too. They are dropped here because the first code
  // checked below must be CBN_DROPDOWN.
  HostLog().clear();
  SimulateKey(VK_DOWN, SIM_ALT);
  Pump();
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(ListOf(c)));
  // Nothing is selected at first, so the first Down goes to red and the second to green. That
  // makes two CBN_SELCHANGE, while Return accepts once and closes.
  SimulateKey(VK_DOWN);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(ListOf(c)));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(c), "green");
  std::vector<WORD> codes = Codes(c);
  EXPECT_EQ(codes.front(), CBN_DROPDOWN);
  EXPECT_EQ(CountCode(c, CBN_SELCHANGE), 2);
  EXPECT_EQ(CountCode(c, CBN_SELENDOK), 1);
  EXPECT_EQ(codes.back(), CBN_CLOSEUP);
  HostLog().clear();
  // F4 opens the list and Escape closes it as a cancel. The three codes must come in exactly this
  // order, and green stays chosen.
  SimulateKey(VK_F4);
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Codes(c), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboTest, MousePicksFromTheListAndAClickElsewhereCancels) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SimulateClick(c, 30, 8);
  Pump();
  ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = ListOf(c);
  RECT r;
  // The rectangle is in the list's own client coordinates, so the list, not the combo, converts it
  // to the screen. The same list handle serves again for the second drop.
  SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  POINT p = ScreenOf(list, 10, (r.top + r.bottom) / 2);
  SimulateMouseMove(p.x, p.y);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(CountCode(c, CBN_SELCHANGE), 1);
  HostLog().clear();
  SimulateClick(c, 30, 8);
  Pump();
  ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  p = ScreenOf(list, 10, (r.top + r.bottom) / 2);
  SimulateMouseMove(p.x, p.y);  // hovering highlights without choosing
  // The point must miss both the combo, which spans x 10 to 160 in the host, and its dropped list.
  POINT away = ScreenOf(host, 350, 250);
  SimulateClick(away.x, away.y);
  Pump();
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // Item 0 was highlighted by the pointer, but cancelling leaves the earlier choice, 3, without a
  // CBN_SELCHANGE.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(CountCode(c, CBN_SELENDCANCEL), 1);
  EXPECT_EQ(CountCode(c, CBN_SELCHANGE), 0);
  int parentClicks = 0;
  for (const Heard& h : HostLog()) parentClicks += h.msg == WM_LBUTTONDOWN;
  EXPECT_EQ(parentClicks, 0);  // the closing click is not passed on
}

TEST_F(ComboTest, DropDownHasAnEditThatTypesAndFollowsTheSelection) {
  HWND c = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  // With an editable field, hwndItem is a separate edit window. The field and the button may touch
  // but not overlap.
  EXPECT_NE(info.hwndItem, c);
  EXPECT_EQ(info.hwndCombo, c);
  EXPECT_LT(info.rcItem.right, info.rcButton.left + 1);
  // The combo hands the focus on to its edit, so typed text lands there.
  SetFocus(c);
  Pump();
  EXPECT_EQ(GetFocus(), info.hwndItem);
  HostLog().clear();
  // Each typed character is announced on its own, so "vio" gives three CBN_EDITCHANGE.
  SimulateText("vio");
  Pump();
  EXPECT_EQ(TextOf(c), "vio");
  EXPECT_EQ(CountCode(c, CBN_EDITCHANGE), 3);
  SendMessage(c, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(TextOf(c), "blue");
  EXPECT_EQ(CountCode(c, CBN_EDITCHANGE), 3);  // not the person's change
  // The limit holds for typing. With the caret after the four letters of "blue" there is room for
  // one more, so only the b of "berry" gets in.
  SendMessage(c, CB_LIMITTEXT, 5, 0);
  SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(4, 4));
  SimulateText("berry");
  Pump();
  EXPECT_EQ(TextOf(c), "blueb");
  SimulateKey(VK_F4);
  Pump();
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // The field's "blueb" matches no item, yet Up still leads to green, the item before blue, which
  // was set last.
  SimulateKey(VK_UP);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(TextOf(c), "green");
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
}

// With the list closed, the arrows of a drop-down combo move on from the
// item its field shows, also when the text was set or typed and no item is
// current; at either end the item stays and nothing is announced. The
// item the keys lead to is selected whole, to be typed over.
TEST_F(ComboTest, ArrowsMoveOnFromTheItemTheFieldShows) {
  // This repeats the items that Combo adds and must keep their order, because the expected steps
  // are worked out from it.
  const std::vector<std::string> items = {"red", "green", "blue", "cyan", "magenta"};
  struct Case {
    const char* Shown;
    bool Typed;        // typed by the person, else set by the program
    const char* Keys;  // D Down, U Up, N Page Down, P Page Up
    const char* Chosen;
  };
  // "DDU" from blue goes 2, 3, 4, 3 and ends on cyan after three changes. "UUD" from green goes 1,
  // 0, 0, 1, where the second Up changes nothing, so two are announced. "violet" is no item, and
  // Down then leads to the first.
  const Case cases[] = {
      {"blue", false, "D", "cyan"},   {"blue", false, "U", "green"},  {"blue", true, "DDU", "cyan"},
      {"red", false, "U", "red"},     {"magenta", true, "D", "magenta"}, {"green", false, "UUD", "green"},
      {"green", false, "N", "magenta"}, {"cyan", false, "P", "red"},  {"violet", true, "D", "red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Shown) + (c.Typed ? " typed, " : " set, ") + c.Keys);
    // A new combo for each case makes sure that no item is current from the case before.
    HWND combo = Combo(CBS_DROPDOWN);
    SetFocus(combo);
    Pump();
    if (c.Typed) SimulateText(c.Shown);
    else SetWindowText(combo, c.Shown);
    Pump();
    // Neither typing nor setting the text makes an item current in this style, even when the text
    // equals an item.
    ASSERT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    HostLog().clear();
    // Where the keys lead from the item shown, and how often it changes.
    const auto shown = std::find(items.begin(), items.end(), c.Shown);
    int at = shown == items.end() ? -1 : static_cast<int>(shown - items.begin());
    int changes = 0;
    for (const char* k = c.Keys; *k; ++k) {
      SimulateKey(*k == 'D' ? VK_DOWN : *k == 'U' ? VK_UP : *k == 'N' ? VK_NEXT : VK_PRIOR);
      // A page step of 8 exceeds the five items, so it ends at the first or last from anywhere:
      // green, 1 + 8 = 9, is clamped to 4.
      const int step = *k == 'D' ? 1 : *k == 'U' ? -1 : *k == 'N' ? 8 : -8;
      // From a text that is no item, the step leads to item 0 and the clamp is not used.
      const int next = at < 0 ? 0 : std::clamp(at + step, 0, static_cast<int>(items.size()) - 1);
      changes += next != at;
      at = next;
    }
    Pump();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(TextOf(combo), c.Chosen);
    // This checks the worked-out index against the table, so that the expected count of changes
    // rests on the same path.
    EXPECT_EQ(items[static_cast<std::size_t>(at)], c.Chosen);
    EXPECT_EQ(CountCode(combo, CBN_SELCHANGE), changes);
    // Both start at values that the checks below reject, so a message that writes nothing is
    // noticed.
    DWORD from = 1, to = 0;
    SendMessage(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, std::string(c.Chosen).size());
    DestroyWindow(combo);
  }
}

// A step to the item that is the list's current one, while the field shows
// a text typed over it, shows that item again and announces the choice.
TEST_F(ComboTest, AStepToTheCurrentItemShowsItOverATypedText) {
  HWND combo = Combo(CBS_DROPDOWN);
  SetFocus(combo);
  Pump();
  // Setting the text makes no item current, so Down starts from the text "red" and goes to green.
  SetWindowText(combo, "red");
  SimulateKey(VK_DOWN);  // green, selected whole
  Pump();
  ASSERT_EQ(TextOf(combo), "green");
  SimulateText("red");  // typed over it: the field shows red, green stays current
  Pump();
  ASSERT_EQ(TextOf(combo), "red");
  // The choice of green made above is dropped from the log; the single CBN_SELCHANGE expected
  // below belongs to the last key.
  HostLog().clear();
  SimulateKey(VK_DOWN);  // from red, the item shown, to green
  Pump();
  EXPECT_EQ(TextOf(combo), "green");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CountCode(combo, CBN_SELCHANGE), 1);
}

TEST_F(ComboTest, TheWindowKeepsTheFieldHeightAndTheRestIsTheDropDown) {
  HWND c = Combo(CBS_DROPDOWNLIST, 150);
  RECT wr;
  GetWindowRect(c, &wr);
  int field = wr.bottom - wr.top;
  // Index -1 asks for the height of the field rather than of a list item.
  EXPECT_EQ(field, SendMessage(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6);
  RECT dr;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  // The dropped rectangle covers the field and the list together, which is the 150 given at
  // creation.
  EXPECT_EQ(dr.bottom - dr.top, 150);
  // A resize takes the new width at once, while the height of 250 goes to the dropped part and the
  // window itself keeps its field height.
  SetWindowPos(c, nullptr, 0, 0, 200, 250, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(c, &wr);
  EXPECT_EQ(wr.bottom - wr.top, field);
  EXPECT_EQ(wr.right - wr.left, 200);
  // The list may be wider than the combo, 300 against 200. It opens right at the bottom edge of
  // the window rectangle read after the resize.
  SendMessage(c, CB_SETDROPPEDWIDTH, 300, 0);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  RECT lr;
  GetWindowRect(ListOf(c), &lr);
  EXPECT_EQ(lr.right - lr.left, 300);
  EXPECT_EQ(lr.top, wr.bottom);
  EXPECT_LE(lr.bottom - lr.top, 250);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(ListOf(c)));
  // Without an edit, setting the text selects the item with that text: cyan, 3. The CBS_DROPDOWN
  // style leaves no item current instead.
  SetWindowText(c, "cyan");
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_LIMITTEXT, 3, 0), CB_ERR);  // no edit to limit
  DestroyWindow(c);
  HWND none = MakeChild(host, "STATIC", "x", 0, 0, 0, 10, 10);
  COMBOBOXINFO info;
  EXPECT_FALSE(GetComboBoxInfo(none, &info));
}

TEST_F(ComboTest, SimpleStyleShowsItsListAlways) {
  HWND c = Combo(CBS_SIMPLE, 150);
  HWND list = ListOf(c);
  EXPECT_TRUE(IsWindowVisible(list));
  // The list of a simple combo is a child window that stays in place, so it can be clicked without
  // opening anything.
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_CHILD);
  RECT r;
  SendMessage(list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  SimulateClick(list, 10, (r.top + r.bottom) / 2);
  Pump();
  EXPECT_EQ(TextOf(c), "magenta");
  EXPECT_EQ(CountCode(c, CBN_SELCHANGE), 1);
}

TEST_F(ComboTest, OwnerDrawnFieldAndItemsAreTheParentsToDraw) {
  HWND c = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  SendMessage(c, CB_SETCURSEL, 1, 0);
  DrawnItems().clear();
  UpdateWindow(c);
  ASSERT_FALSE(DrawnItems().empty());
  EXPECT_EQ(DrawnItems().back().CtlType, ODT_COMBOBOX);
  // ODS_COMBOBOXEDIT marks a request to draw the field and not a row of the list; the field asks
  // for the selected item, 1.
  EXPECT_TRUE(DrawnItems().back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(DrawnItems().back().itemID, 1u);
  DrawnItems().clear();
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  UpdateWindow(ListOf(c));
  // Five rows are the least; the bound leaves room for further draws, such as one of the field.
  EXPECT_GE(DrawnItems().size(), 5u);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
