/*
 * Checks a month calendar by clicking and typing into it and asking it afterwards for its
 * selection, visible month and range. Make() sizes the control to its own minimum, sets both today
 * and the selection to 15 March 2026 and then forgets the notes made so far, so the tests start
 * from a known day and count only their own notifications. Clicks don't rely on a fixed layout:
 * Find() searches for a point whose hit test gives the wanted part, and Click() presses there.
 */
#include <gtest/gtest.h>

#include "RichCalTestUtil.h"
#include "comctl/MonthCalApi.h"

namespace {

SYSTEMTIME Day(WORD y, WORD m, WORD d) {
  SYSTEMTIME st;
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  return st;
}

class MonthCalTest : public ::testing::Test {
 protected:
  void Make(DWORD style = 0) {
    host = MakeHost();
    cal = CreateWindowEx(0, MONTHCAL_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 100, 100, host,
                         reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ASSERT_NE(cal, nullptr);
    RECT need{};
    ASSERT_TRUE(SendMessage(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need)));
    EXPECT_GT(need.right, 100);
    EXPECT_GT(need.bottom, 100);
    // The required size is that of the client area. WS_BORDER takes one pixel on each side, hence
    // 2 more in both directions.
    SetWindowPos(cal, nullptr, 0, 0, need.right + 2, need.bottom + 2, SWP_NOMOVE | SWP_NOZORDER);
    SYSTEMTIME today = Day(2026, 3, 15);
    SendMessage(cal, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
    SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&today));
    Pump();
    Notes().clear();
  }
  void TearDown() override { DestroyAll(); }

  // A client point whose hit test answers `hit` (and the given day, if any).
  bool Find(UINT hit, WORD day, POINT* out) {
    RECT r;
    GetClientRect(cal, &r);
    // Tries points 2 pixels apart, row by row from the top left, and keeps the first match. The
    // code must be equal as a whole, and day 0 accepts any date.
    for (int y = 0; y < r.bottom; y += 2)
      for (int x = 0; x < r.right; x += 2) {
        MCHITTESTINFO ht;
        ht.pt = {x, y};
        if (static_cast<UINT>(SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))) == hit &&
            (day == 0 || ht.st.wDay == day)) {
          *out = {x, y};
          return true;
        }
      }
    return false;
  }
  void Click(UINT hit, WORD day = 0) {
    POINT p;
    // Without a match `p` is unset, so the assertion leaves before the click.
    ASSERT_TRUE(Find(hit, day, &p)) << std::hex << hit << " " << day;
    SimulateClick(cal, p.x, p.y);
    Pump();
  }
  SYSTEMTIME Cur() {
    SYSTEMTIME st;
    SendMessage(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    return st;
  }
  WORD VisibleMonth() {
    SYSTEMTIME r[2];
    SendMessage(cal, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(r));
    return r[0].wMonth;
  }

  HWND host = nullptr;
  HWND cal = nullptr;
};

TEST_F(MonthCalTest, TitleButtonsNavigateMonths) {
  Make();
  EXPECT_EQ(VisibleMonth(), 3);
  Click(MCHT_TITLEBTNNEXT);
  EXPECT_EQ(VisibleMonth(), 4);
  Click(MCHT_TITLEBTNNEXT);
  EXPECT_EQ(VisibleMonth(), 5);
  Click(MCHT_TITLEBTNPREV);
  Click(MCHT_TITLEBTNPREV);
  Click(MCHT_TITLEBTNPREV);
  EXPECT_EQ(VisibleMonth(), 2);
  // Across the year boundary.
  for (int i = 0; i < 2; ++i) Click(MCHT_TITLEBTNPREV);
  // The view was at February 2026; two steps back pass January and reach December 2025. The range
  // runs from the first to the last day of that month, hence day 31.
  SYSTEMTIME r[2];
  SendMessage(cal, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(r));
  EXPECT_EQ(r[0].wYear, 2025);
  EXPECT_EQ(r[0].wMonth, 12);
  EXPECT_EQ(r[1].wDay, 31);
}

TEST_F(MonthCalTest, ClickingADaySelectsItAndNotifies) {
  Make();
  Click(MCHT_CALENDARDATE, 20);
  SYSTEMTIME st = Cur();
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 20);
  EXPECT_EQ(st.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(CountNotes(WM_NOTIFY, MCN_SELCHANGE), 1);
  EXPECT_EQ(CountNotes(WM_NOTIFY, MCN_SELECT), 1);
  // A greyed day of the next month moves there.
  Click(MCHT_CALENDARDATENEXT, 2);
  EXPECT_EQ(Cur().wMonth, 4);
  EXPECT_EQ(VisibleMonth(), 4);
}

TEST_F(MonthCalTest, KeyboardMovesTheSelection) {
  Make();
  SetFocus(cal);
  struct Step {
    BYTE vk;
    WORD month, day;
  };
  // The steps build on each other, starting from 15 March. Page Down keeps the day and goes to 15
  // April, End and Home go to the 30th and the 1st, and Left from 1 April crosses back to 31
  // March.
  const Step steps[] = {{VK_RIGHT, 3, 16}, {VK_DOWN, 3, 23}, {VK_UP, 3, 16}, {VK_LEFT, 3, 15},
                        {VK_NEXT, 4, 15},  {VK_END, 4, 30},  {VK_HOME, 4, 1}, {VK_LEFT, 3, 31}};
  for (const Step& s : steps) {
    SimulateKey(s.vk);
    Pump();
    EXPECT_EQ(Cur().wMonth, s.month) << int(s.vk);
    EXPECT_EQ(Cur().wDay, s.day) << int(s.vk);
  }
}

TEST_F(MonthCalTest, RangeLimitsTheSelection) {
  Make();
  SYSTEMTIME r[2] = {Day(2026, 3, 10), Day(2026, 3, 25)};
  ASSERT_TRUE(SendMessage(cal, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(r)));
  SYSTEMTIME out = Day(2026, 4, 1);
  EXPECT_FALSE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&out)));
  // The 5th is on screen but before the minimum of the 10th, so the click leaves the selection on
  // the 15th.
  Click(MCHT_CALENDARDATE, 5);
  EXPECT_EQ(Cur().wDay, 15);
  SYSTEMTIME back[2];
  EXPECT_EQ(SendMessage(cal, MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(back)), static_cast<LRESULT>(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(back[1].wDay, 25);
  // The minimum lies after the maximum, so the pair is refused.
  SYSTEMTIME bad[2] = {Day(2026, 5, 1), Day(2026, 4, 1)};
  EXPECT_FALSE(SendMessage(cal, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(bad)));
  SYSTEMTIME invalid = Day(2026, 2, 30);
  EXPECT_FALSE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&invalid)));
}

// Without limits set the calendar keeps to the days it has, 1601-01-01 to
// 9999-12-31: keys stop there and days past them are refused.
TEST_F(MonthCalTest, KeysAndSelectionStayWithinTheCalendarsDays) {
  Make();
  SetFocus(cal);
  // A step that would leave the calendar is dropped, not shortened to the limit. Down from 20
  // December 9999 reaches the 27th and stays there, since the next week would be past the 31st;
  // Page Down from the same day does not move at all. Single days do reach the limit: 40 presses
  // of Right from the 15th end on the 31st.
  struct Case {
    SYSTEMTIME From;
    BYTE Vk;
    int Presses;
    SYSTEMTIME To;
  } cases[] = {
      {Day(9999, 12, 15), VK_RIGHT, 40, Day(9999, 12, 31)},
      {Day(9999, 12, 20), VK_DOWN, 3, Day(9999, 12, 27)},
      {Day(9999, 12, 20), VK_NEXT, 1, Day(9999, 12, 20)},
      {Day(9999, 11, 30), VK_NEXT, 2, Day(9999, 12, 30)},
      {Day(1601, 1, 5), VK_LEFT, 10, Day(1601, 1, 1)},
      {Day(1601, 1, 20), VK_PRIOR, 1, Day(1601, 1, 20)},
      {Day(1899, 12, 31), VK_LEFT, 2, Day(1899, 12, 29)},  // across the base day 1899-12-30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From.wYear << "-" << c.From.wMonth << "-" << c.From.wDay << " key " << int(c.Vk));
    ASSERT_TRUE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&c.From)));
    for (int i = 0; i < c.Presses; ++i) {
      SimulateKey(c.Vk);
      Pump();
    }
    SYSTEMTIME now = Cur();
    EXPECT_EQ(now.wYear, c.To.wYear);
    EXPECT_EQ(now.wMonth, c.To.wMonth);
    EXPECT_EQ(now.wDay, c.To.wDay);
  }
  // These are the nearest days outside the two limits.
  SYSTEMTIME before = Day(1600, 12, 31), past = Day(10000, 1, 1);
  EXPECT_FALSE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&before)));
  EXPECT_FALSE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&past)));
  // The days of the next year in the last month's grid cannot be clicked.
  SYSTEMTIME last = Day(9999, 12, 31);
  ASSERT_TRUE(SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&last)));
  Pump();
  // The greyed 1 January still answers the hit test, so the click does land on a day; it is the
  // selection that must stay on 31 December.
  Click(MCHT_CALENDARDATENEXT, 1);
  EXPECT_EQ(Cur().wYear, 9999);
  EXPECT_EQ(Cur().wDay, 31);
  Pump();
  EXPECT_TRUE(SaveWindowPng(cal, String(QUILLA_TEST_TMP) + "/monthcal_last_month.png"));
}

TEST_F(MonthCalTest, ColoursFirstDayAndDayStates) {
  Make(MCS_DAYSTATE);
  for (WPARAM i = MCSC_BACKGROUND; i <= MCSC_TRAILINGTEXT; ++i) {
    // The red part grows with the index, so a colour stored in the wrong place would be noticed
    // when it is read back.
    COLORREF c = RGB(10 * i, 20, 30);
    SendMessage(cal, MCM_SETCOLOR, i, static_cast<LPARAM>(c));
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(cal, MCM_GETCOLOR, i, 0)), c);
  }
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(cal, MCM_SETCOLOR, 9, 0)), CLR_INVALID);
  SendMessage(cal, MCM_SETFIRSTDAYOFWEEK, 0, 6);
  // The day is in the low word; the high word carries a separate flag and is left out of the
  // comparison.
  EXPECT_EQ(LOWORD(SendMessage(cal, MCM_GETFIRSTDAYOFWEEK, 0, 0)), 6);
  // Sunday first: March 2026 begins on a Sunday, so the first row is the
  // whole last week of February.
  SYSTEMTIME grid[2];
  // The grid touches three months: the last week of February, all of March and the first days of
  // April.
  EXPECT_EQ(SendMessage(cal, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(grid)), 3);
  EXPECT_EQ(grid[0].wMonth, 2);
  EXPECT_EQ(grid[0].wDay, 22);
  Answers()[MCN_GETDAYSTATE] = [](NMHDR* h) -> LRESULT {
    auto* ds = reinterpret_cast<NMDAYSTATE*>(h);
    // Bit 0 stands for day 1, so this marks the 5th in every month asked for.
    for (int i = 0; i < ds->cDayState; ++i) ds->prgDayState[i] = 1u << 4;
    return 0;
  };
  Click(MCHT_TITLEBTNNEXT);
  EXPECT_EQ(CountNotes(WM_NOTIFY, MCN_GETDAYSTATE), 1);
}

}  // namespace
