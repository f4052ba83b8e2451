#include <gtest/gtest.h>

#include "RichCalTestUtil.h"
#include "comctl/DateTimePickApi.h"
#include "rtl/DateUtils.h"

namespace {

SYSTEMTIME At(WORD y, WORD m, WORD d, WORD h = 0, WORD n = 0, WORD s = 0) {
  SYSTEMTIME st;
  st.wYear = y, st.wMonth = m, st.wDay = d, st.wHour = h, st.wMinute = n, st.wSecond = s;
  return st;
}

class DateTimePickTest : public ::testing::Test {
 protected:
  void Make(DWORD style = 0, const char* format = nullptr) {
    host = MakeHost();
    dtp = CreateWindowEx(WS_EX_CLIENTEDGE, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 20, 20,
                         180, 24, host, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(dtp, nullptr);
    if (format) SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format));
    SYSTEMTIME st = At(2026, 12, 12, 8, 30, 15);
    SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    SetFocus(dtp);
    Pump();
    Notes().clear();
  }
  void TearDown() override { DestroyAll(); }

  String Text() {
    char buf[128] = {};
    GetWindowText(dtp, buf, sizeof buf);
    return buf;
  }
  void Keys(std::initializer_list<BYTE> keys, UINT mods = 0) {
    for (BYTE k : keys) SimulateKey(k, mods);
    Pump();
  }
  void Type(const char* s) {
    SimulateText(s);
    Pump();
  }
  SYSTEMTIME Value(LRESULT* flag = nullptr) {
    SYSTEMTIME st;
    LRESULT r = SendMessage(dtp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    if (flag) *flag = r;
    return st;
  }

  HWND host = nullptr;
  HWND dtp = nullptr;
};

TEST_F(DateTimePickTest, TypingDigitsFillsTheFields) {
  Make();
  EXPECT_EQ(Text(), "2026-12-12");
  Type("2025");  // the year, then on to the month
  Type("3");     // no month starts with 3x: on to the day
  Type("07");
  EXPECT_EQ(Text(), "2025-03-07");
  SYSTEMTIME st = Value();
  EXPECT_EQ(st.wHour, 8) << "the time of day is kept";
  EXPECT_EQ(CountNotes(WM_NOTIFY, DTN_DATETIMECHANGE), 3);
  // A digit that cannot continue the number starts it again.
  Keys({VK_HOME, VK_RIGHT});
  Type("1");
  Type("5");
  EXPECT_EQ(Text(), "2025-05-07");
}

TEST_F(DateTimePickTest, UpDownStepsTheActiveFieldAndArrowsMove) {
  Make();
  struct Step {
    BYTE vk;
    const char* text;
  };
  const Step steps[] = {
      {VK_UP, "2027-12-12"},    {VK_RIGHT, "2027-12-12"}, {VK_UP, "2027-01-12"}, {VK_DOWN, "2027-12-12"},
      {VK_RIGHT, "2027-12-12"}, {VK_DOWN, "2027-12-11"},  {VK_END, "2027-12-11"}, {VK_UP, "2027-12-12"},
  };
  for (const Step& s : steps) {
    Keys({s.vk});
    EXPECT_EQ(Text(), s.text) << int(s.vk);
  }
  // Stepping the month keeps the day within it.
  SYSTEMTIME jan31 = At(2026, 1, 31);
  SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&jan31));
  Keys({VK_HOME, VK_RIGHT, VK_UP});
  EXPECT_EQ(Text(), "2026-02-28");
}

// A year typed into the four-digit year field is checked with the whole
// date when the field is finished (by Right, or by the focus leaving): one
// or two digits are a year of this century, three or more the year as
// written. A year without the day (29 February) or one the picker does not
// hold ("018") is refused with the date kept; the day is never cut.
TEST_F(DateTimePickTest, ATypedYearIsCheckedWithTheWholeDate) {
  Make();
  const SYSTEMTIME leapDay = At(2024, 2, 29), ordinaryDay = At(2024, 3, 15);
  const struct {
    SYSTEMTIME Start;
    const char* Digits;
    int Year;  // the year the digits stand for, 0: none the picker holds
  } cases[] = {
      {leapDay, "01", 2001}, {leapDay, "1", 2001},   {leapDay, "4", 2004},        {leapDay, "2023", 2023},
      {leapDay, "018", 0},   {ordinaryDay, "018", 0}, {ordinaryDay, "1", 2001},
  };
  for (bool byFocus : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(String(c.Digits) + (byFocus ? " focus leaves" : " Right"));
      SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&c.Start));
      SetFocus(dtp);
      Keys({VK_HOME});
      Type(c.Digits);
      if (byFocus)
        SetFocus(host);
      else
        Keys({VK_RIGHT});
      Pump();
      const bool exists = c.Year != 0 && (c.Start.wMonth != 2 || IsLeapYear(c.Year));
      const SYSTEMTIME st = Value();
      EXPECT_EQ(st.wYear, exists ? c.Year : c.Start.wYear);
      EXPECT_EQ(st.wMonth, c.Start.wMonth);
      EXPECT_EQ(st.wDay, c.Start.wDay);
    }
}

TEST_F(DateTimePickTest, DropDownCalendarChoosesADay) {
  Make();
  Keys({VK_F4});
  HWND cal = reinterpret_cast<HWND>(SendMessage(dtp, DTM_GETMONTHCAL, 0, 0));
  ASSERT_NE(cal, nullptr);
  EXPECT_TRUE(IsWindowVisible(cal));
  EXPECT_EQ(CountNotes(WM_NOTIFY, DTN_DROPDOWN), 1);
  // Click day 3 of the month shown.
  RECT r;
  GetClientRect(cal, &r);
  POINT hit{-1, -1};
  for (int y = 0; y < r.bottom && hit.x < 0; y += 2)
    for (int x = 0; x < r.right; x += 2) {
      MCHITTESTINFO ht;
      ht.pt = {x, y};
      if (SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)) == MCHT_CALENDARDATE && ht.st.wDay == 3) {
        hit = {x, y};
        break;
      }
    }
  ASSERT_GE(hit.x, 0) << r.right << "x" << r.bottom;
  SimulateClick(cal, hit.x, hit.y);
  Pump();
  EXPECT_EQ(Text(), "2026-12-03");
  EXPECT_EQ(Value().wMinute, 30);
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_EQ(SendMessage(dtp, DTM_GETMONTHCAL, 0, 0), 0);
  EXPECT_EQ(CountNotes(WM_NOTIFY, DTN_CLOSEUP), 1);
  EXPECT_EQ(CountNotes(WM_NOTIFY, DTN_DATETIMECHANGE), 1);
  // Escape closes without choosing.
  Keys({VK_F4});
  ASSERT_NE(SendMessage(dtp, DTM_GETMONTHCAL, 0, 0), 0);
  Keys({VK_RIGHT, VK_ESCAPE});
  EXPECT_EQ(SendMessage(dtp, DTM_GETMONTHCAL, 0, 0), 0);
  EXPECT_EQ(Text(), "2026-12-03");
}

TEST_F(DateTimePickTest, TimeFormatTypingAndButtons) {
  Make(DTS_TIMEFORMAT, "HH:mm:ss");
  EXPECT_EQ(Text(), "08:30:15");
  Type("0945");
  EXPECT_EQ(Text(), "09:45:15");
  Keys({VK_UP});  // on the seconds now
  EXPECT_EQ(Text(), "09:45:16");
  Keys({VK_HOME, VK_DOWN});
  EXPECT_EQ(Text(), "08:45:16");
  Type("7");  // hours: 7x is beyond 23, so 07 at once
  EXPECT_EQ(Text(), "07:45:16");
  // The up-down buttons step the active field (now the minutes).
  RECT r;
  GetClientRect(dtp, &r);
  SimulateClick(dtp, r.right - 4, 3);
  Pump();
  EXPECT_EQ(Text(), "07:46:16");
  SYSTEMTIME st = Value();
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wDay, 12);
}

TEST_F(DateTimePickTest, CheckBoxClearsTheValue) {
  Make(DTS_SHOWNONE);
  SYSTEMTIME none{};
  EXPECT_TRUE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&none)));
  LRESULT flag;
  Value(&flag);
  EXPECT_EQ(flag, GDT_NONE);
  EXPECT_EQ(Text(), "");
  Type(" ");
  Value(&flag);
  EXPECT_EQ(flag, GDT_VALID);
  EXPECT_EQ(Text(), "2026-12-12");
  SimulateClick(dtp, 6, 10);
  Pump();
  Value(&flag);
  EXPECT_EQ(flag, GDT_NONE);
  EXPECT_EQ(CountNotes(WM_NOTIFY, DTN_DATETIMECHANGE), 2);
}

TEST_F(DateTimePickTest, RangeAndBadValues) {
  Make();
  SYSTEMTIME range[2] = {At(2026, 1, 1), At(2026, 12, 31, 23, 59, 59)};
  ASSERT_TRUE(SendMessage(dtp, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
  Keys({VK_UP});  // the year would pass the maximum
  EXPECT_EQ(Text(), "2026-12-31");
  SYSTEMTIME bad = At(2026, 2, 30);
  EXPECT_FALSE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&bad)))
      << "no check box to clear";
  EXPECT_EQ(SendMessage(dtp, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
  SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("dd'.'MM'.'yyyy"));
  EXPECT_EQ(Text(), "31.12.2026");
}

}  // namespace
