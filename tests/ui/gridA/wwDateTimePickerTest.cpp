// The date-time picker and month calendar of grid family A, driven through
// injected keys and mouse as a person would: typing dates field by field,
// stepping fields, letters for month names, the drop-down calendar, cut and
// paste, and limits that no path can pass.
#include <gtest/gtest.h>

#include <memory>

#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "vcl/Menus.h"
#include "wwDateTimePicker.h"

namespace {

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 320, 260);
    Form->SetCaption("日期");
    Picker = new TwwDBDateTimePicker(Form.get());
    Picker->SetParent(Form.get());
    Picker->SetBounds(16, 16, 160, 24);
    Form->Show();
    Pump();
    Picker->SetFocus();
    Pump();
  }
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Form.reset();
  }
  static void Pump() { Application->ProcessMessages(); }
  // Keys as written: digits and letters as themselves, '<' '>' '^' 'v' the
  // arrows, 'H' 'E' Home and End.
  void Type(const String& keys) {
    for (char c : keys) {
      switch (c) {
        case '<': SimulateKey(VK_LEFT); break;
        case '>': SimulateKey(VK_RIGHT); break;
        case '^': SimulateKey(VK_UP); break;
        case 'v': SimulateKey(VK_DOWN); break;
        case '[': SimulateKey(VK_HOME); break;
        case ']': SimulateKey(VK_END); break;
        default: SimulateKey(static_cast<BYTE>(std::toupper(static_cast<unsigned char>(c)))); break;
      }
      Pump();
    }
  }
  std::unique_ptr<TForm> Form;
  TwwDBDateTimePicker* Picker = nullptr;
};

TEST_F(PickerTest, TypingADateFieldByField) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  EXPECT_EQ(Picker->Text(), "");  // an empty date picker shows nothing
  Type("20240315");
  EXPECT_EQ(Picker->Text(), "2024-03-15");
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 3, 15)));
  // A digit that cannot start a two-digit month completes the field at once.
  Picker->SetDateTime(EncodeDate(2024, 1, 10));
  Type("<<");  // back to the year
  Type(">4");  // month 04, then the day
  Type("9");   // day 09
  EXPECT_EQ(Picker->Text(), "2024-04-09");
  // An impossible day is refused and leaves the date as it was.
  Type("<<>");  // the month field
  Type("02");   // February
  Type("3");    // day 3_
  Type("1");    // 31 February: refused, the 3 typed so far stays
  EXPECT_EQ(Picker->Text(), "2024-02-3");
  // Reading the date finishes the field with what was typed.
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 2, 3)));
  EXPECT_EQ(Picker->Text(), "2024-02-03");
}

TEST_F(PickerTest, TypingATimeAndTwoDigitYears) {
  Picker->SetUnboundDataType(wwDTEdtTime);
  Picker->SetDisplayFormat("HH:mm:ss");
  Type("134509");
  EXPECT_EQ(Picker->Text(), "13:45:09");
  EXPECT_EQ(HourOf(Picker->Time()), 13);
  EXPECT_EQ(MinuteOf(Picker->Time()), 45);
  EXPECT_EQ(SecondOf(Picker->Time()), 9);

  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 6, 1));
  struct Case {
    const char* keys;
    int year;
  } cases[] = {{"49", 2049}, {"50", 1950}, {"99", 1999}, {"00", 2000}};
  for (const auto& c : cases) {
    Type("<<");
    Type(c.keys);
    EXPECT_EQ(YearOf(Picker->DateTime()), c.year) << c.keys;
  }
}

// Up/Down/Home/End on each kind of field, from a known value.
TEST_F(PickerTest, SteppingFields) {
  struct Case {
    const char* format;
    TwwDTEditDataType kind;
    TDateTime start;
    const char* keys;  // field moves then the step
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 1, 31), ">>^", "2024-01-01"},  // day 31 wraps to 1
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 1, 1), ">>v", "2024-01-31"},
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 12, 5), ">^", "2024-01-05"},   // December to January, same year
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 2, 5), ">>]", "2024-02-29"},   // End: last day of a leap February
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 3, 31), ">v", "2024-02-29"},   // the day shrinks to the month
      {"yyyy-MM-dd", wwDTEdtDate, EncodeDate(2024, 2, 29), "^", "2025-02-28"},
      {"HH:mm:ss", wwDTEdtTime, EncodeTime(23, 0, 0, 0), "^", "00:00:00"},
      {"HH:mm:ss", wwDTEdtTime, EncodeTime(10, 0, 59, 0), ">>^", "10:00:00"},
      {"HH:mm:ss", wwDTEdtTime, EncodeTime(10, 30, 0, 0), ">[", "10:00:00"},
      {"HH:mm:ss", wwDTEdtTime, EncodeTime(10, 30, 0, 0), "]", "23:30:00"},
  };
  for (const auto& c : cases) {
    Picker->SetUnboundDataType(c.kind);
    Picker->SetDisplayFormat(c.format);
    Picker->SetDateTime(c.start);
    Type("<<<");
    Type(c.keys);
    EXPECT_EQ(Picker->Text(), c.text) << c.format << " " << c.keys;
  }
  // Minutes step by the interval.
  Picker->SetUnboundDataType(wwDTEdtTime);
  Picker->SetDisplayFormat("HH:mm:ss");
  Picker->Interval()->SetMinutesInterval(15);
  struct MinuteCase {
    int from;
    bool round;
    const char* key;
    int to;
  } minutes[] = {{55, false, "^", 10}, {55, true, "^", 0}, {20, true, "v", 15}, {15, true, "v", 0}, {0, true, "v", 45}};
  for (const auto& m : minutes) {
    Picker->Interval()->SetRoundMinutes(m.round);
    Picker->SetDateTime(EncodeTime(9, m.from, 0, 0) + 1);
    Picker->SetTime(EncodeTime(9, m.from, 0, 0));
    Type("<<<>");
    Type(m.key);
    EXPECT_EQ(MinuteOf(Picker->DateTime()), m.to) << m.from << m.key;
  }
  Picker->Interval()->SetMinutesInterval(0);  // kept at 1: never a division by zero
  EXPECT_EQ(Picker->Interval()->MinutesInterval(), 1);
}

TEST_F(PickerTest, LettersJumpToMonths) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("dd-mmm-yyyy");
  Picker->SetDateTime(EncodeDate(2024, 1, 31));
  Type("<<>");  // the month name
  struct Case {
    char letter;
    int month;
  } cases[] = {
      {'M', 3}, {'M', 5},
      {'J', 7},  // June has no 31st: the first month that has one is taken
      {'J', 1}, {'J', 7},
      {'F', 2},  // no February has a 31st: February anyway, the day shrinks
      {'D', 12}, {'X', 12}};
  for (const auto& c : cases) {
    Type(String(1, c.letter));
    EXPECT_EQ(MonthOf(Picker->DateTime()), c.month) << c.letter;
  }
  EXPECT_EQ(DayOf(Picker->DateTime()), 29);

  // Day names: letters, Home and End move within the week (Monday first).
  Picker->SetDisplayFormat("ddd yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 15));  // a Wednesday
  Type("<<<");
  struct DayCase {
    const char* keys;
    int day;
  } days[] = {{"[", 13}, {"]", 19}, {"^", 13}, {"v", 19}, {"v", 18}, {"t", 14}, {"t", 16}, {"t", 14}, {"s", 18}, {"s", 19}};
  for (const auto& d : days) {
    Type(d.keys);
    EXPECT_EQ(DayOf(Picker->DateTime()), d.day) << d.keys;
  }
}

TEST_F(PickerTest, LimitsAreNeverExceeded) {
  Picker->SetUnboundDataType(wwDTEdtDateTime);
  Picker->SetDisplayFormat("yyyy-MM-dd HH:mm:ss");
  Picker->SetMinDate(EncodeDate(2024, 3, 10));
  Picker->SetMaxDate(EncodeDate(2024, 3, 20));
  Picker->SetDateTime(EncodeDateTime(2024, 3, 15, 18, 0, 0, 0));
  // The maximum day itself is allowed with any time of day.
  EXPECT_NO_THROW(Picker->SetDateTime(EncodeDateTime(2024, 3, 20, 18, 0, 0, 0)));
  EXPECT_NO_THROW(Picker->SetDate(EncodeDate(2024, 3, 20)));
  // Beyond a limit: an error, and the value stays.
  try {
    Picker->SetDateTime(EncodeDate(2024, 3, 21));
    FAIL();
  } catch (const EDateTimeError& e) {
    EXPECT_EQ(String(e.Message), "Date exceeds maximum of " + DateToStr(EncodeDate(2024, 3, 20)));
  }
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 3, 20)));
  EXPECT_EQ(Picker->Text(), "2024-03-20 18:00:00");
  EXPECT_THROW(Picker->SetMinDate(EncodeDate(2024, 4, 1)), EDateTimeError);  // above MaxDate
  EXPECT_THROW(Picker->SetMaxDate(EncodeDate(2024, 3, 1)), EDateTimeError);  // below MinDate

  // Keys stop at the limits.
  Type("<<<<<>>");  // the day
  Type("^^^");
  EXPECT_LE(DayOf(Picker->DateTime()), 20);
  Type("]");
  EXPECT_EQ(DayOf(Picker->DateTime()), 20);
  Type("[");
  EXPECT_EQ(DayOf(Picker->DateTime()), 10);
  Type("<^");  // month up: April lies beyond, ends on the limit
  EXPECT_EQ(static_cast<double>(DateOf(Picker->DateTime())), static_cast<double>(EncodeDate(2024, 3, 20)));
  Type(">2");  // day 2_ ...
  Type("5");   // 25 refused
  EXPECT_EQ(static_cast<double>(DateOf(Picker->DateTime())), static_cast<double>(EncodeDate(2024, 3, 20)));
}

TEST_F(PickerTest, EscapeRestoresTheValueAtFocusEntry) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 60, 100, 24);
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 8, 1));
  other->SetFocus();
  Pump();
  Picker->SetFocus();
  Pump();
  Type("^^");  // the year field steps to 2026
  EXPECT_EQ(Picker->Text(), "2026-08-01");
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Picker->Text(), "2024-08-01");
  EXPECT_FALSE(Picker->Modified());
}

TEST_F(PickerTest, CutAndPaste) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetMaxDate(EncodeDate(2025, 12, 31));
  Picker->SetDateTime(EncodeDate(2024, 7, 8));
  Picker->SelectAll();
  SimulateKey('X', SIM_CONTROL);
  Pump();
  EXPECT_EQ(GetClipboardText(), "2024-07-08");
  EXPECT_EQ(Picker->Text(), "");
  EXPECT_EQ(static_cast<double>(Picker->DateTime()), 0.0);
  EXPECT_TRUE(Picker->Modified());

  struct Case {
    const char* clip;
    const char* text;  // what the picker shows after Ctrl+V
  } cases[] = {
      {"2024-07-08", "2024-07-08"},
      {"2025-01-02", "2025-01-02"},
      {"2030-01-01", "2025-01-02"},  // beyond MaxDate: old value and text stay
      {"not a date", "2025-01-02"},
      {"", "2025-01-02"},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.clip);
    SimulateKey('V', SIM_CONTROL);
    Pump();
    EXPECT_EQ(Picker->Text(), c.text) << c.clip;
  }
  EXPECT_EQ(static_cast<double>(Picker->DateTime()), static_cast<double>(EncodeDate(2025, 1, 2)));
}

TEST_F(PickerTest, DropDownCalendarTakesADateBack) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetMaxDate(EncodeDate(2024, 5, 31));
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  Pump();
  String dir = QUILLA_TEST_TMP;
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/picker_closed.png"));
  SimulateKey(VK_DOWN, SIM_ALT);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_TRUE(Picker->Focused());  // the calendar never takes the focus
  ASSERT_TRUE(SaveScreenPng(dir + "/picker_dropped.png"));
  // Arrow keys move the calendar's date; Enter takes it.
  SimulateKey(VK_RIGHT);
  SimulateKey(VK_DOWN);
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-05-18");
  // Escape closes and restores; the following Escape does not reset.
  SimulateKey(VK_F4);
  Pump();
  SimulateKey(VK_LEFT);
  Pump();
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-05-18");
  // The calendar ends on the limit: a week down from the 28th stays within May.
  Picker->SetDateTime(EncodeDate(2024, 5, 28));
  SimulateKey(VK_F4);
  Pump();
  SimulateKey(VK_DOWN);
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_LE(static_cast<double>(Picker->DateTime()), static_cast<double>(EncodeDate(2024, 5, 31)));
  // A click on a day of the calendar takes it and closes.
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  SimulateClick(Picker->Button()->Handle(), 3, 3);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  HWND cal = Picker->Calendar()->Handle();
  MCHITTESTINFO hit = {};
  bool clicked = false;
  for (int y = 0; y < 200 && !clicked; y += 3)
    for (int x = 0; x < 200 && !clicked; x += 3) {
      hit.pt = {x, y};
      SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if ((hit.uHit == MCHT_CALENDARDATE) && hit.st.wMonth == 5 && hit.st.wDay == 21) {
        SimulateClick(cal, x, y);
        clicked = true;
      }
    }
  Pump();
  ASSERT_TRUE(clicked);
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-05-21");
  // A press outside the calendar and the picker closes it, taking the date.
  SimulateKey(VK_F4);
  Pump();
  SimulateKey(VK_RIGHT);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  SimulateClick(Form->Handle(), 280, 200);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-05-22");
  // A read-only picker does not drop down.
  Picker->SetReadOnly(true);
  Picker->SetFocus();
  Pump();
  SimulateKey(VK_F4);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  Type("^");
  EXPECT_EQ(Picker->Text(), "2024-05-22");
}

TEST(MonthCalendarTest, LimitsAndKeys) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(50, 50, 300, 260);
  auto* cal = new TwwMonthCalendar(form.get());
  cal->SetParent(form.get());
  form->Show();
  Application->ProcessMessages();
  cal->SetMaxLimit(EncodeDate(2000, 1, 31));
  cal->ApplyDateTime(EncodeDateTime(2000, 1, 15, 10, 30, 0, 0));
  cal->SetFocus();
  Application->ProcessMessages();
  SimulateKey(VK_NEXT);
  Application->ProcessMessages();
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2000, 1, 31, 10, 30, 0, 0)));
  // Setting the date keeps the time of day; beyond the limit raises.
  cal->SetDateValue(EncodeDate(2000, 1, 3));
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2000, 1, 3, 10, 30, 0, 0)));
  EXPECT_THROW(cal->SetDateValue(EncodeDate(2000, 2, 1)), EDateTimeError);
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2000, 1, 3, 10, 30, 0, 0)));
  EXPECT_THROW(cal->SetMinLimit(EncodeDate(2000, 2, 1)), EDateTimeError);
  // A click on a day after MaxDate (a trailing February day) ends on MaxDate.
  HWND h = cal->Handle();
  bool clicked = false;
  for (int y = 0; y < 200 && !clicked; y += 2)
    for (int x = 0; x < 200 && !clicked; x += 2) {
      MCHITTESTINFO hit = {};
      hit.pt = {x, y};
      SendMessage(h, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if ((hit.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && hit.st.wMonth == 2) {
        SimulateClick(h, x, y);
        clicked = true;
      }
    }
  Application->ProcessMessages();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2000, 1, 31, 10, 30, 0, 0)));
}

// Finds a point of the calendar whose hit test answers `what`.
bool FindHit(HWND cal, UINT what, POINT& at) {
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      MCHITTESTINFO hit = {};
      hit.pt = {x, y};
      SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.uHit == what) {
        at = {x, y};
        return true;
      }
    }
  return false;
}

TEST(MonthCalendarTest, MonthAndYearMenus) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(50, 50, 300, 260);
  auto* cal = new TwwMonthCalendar(form.get());
  cal->SetParent(form.get());
  form->Show();
  Application->ProcessMessages();
  cal->SetMaxLimit(EncodeDate(2001, 6, 30));
  cal->ApplyDateTime(EncodeDateTime(2000, 3, 31, 9, 15, 0, 0));
  Application->ProcessMessages();
  POINT month{}, year{};
  ASSERT_TRUE(FindHit(cal->Handle(), MCHT_TITLEMONTH, month));
  ASSERT_TRUE(FindHit(cal->Handle(), MCHT_TITLEYEAR, year));
  // The month menu: March checked; choosing February keeps the time and
  // shrinks the day to the month.
  SimulateClick(cal->Handle(), month.x, month.y);
  SimulateKey(VK_ESCAPE);
  Application->ProcessMessages();
  TMenuItem* march = cal->MonthMenu()->Items()->Items(2);
  EXPECT_TRUE(march->Checked());
  cal->MonthMenu()->Items()->Items(1)->Click();
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2000, 2, 29, 9, 15, 0, 0)));
  // The year menu lists 1990 .. 2009 in two columns; years whose date lies
  // beyond MaxDate are disabled.
  SimulateClick(cal->Handle(), year.x, year.y);
  SimulateKey(VK_ESCAPE);
  Application->ProcessMessages();
  ASSERT_NE(cal->YearMenu(), nullptr);
  TMenuItem* years = cal->YearMenu()->Items();
  ASSERT_EQ(years->Count(), 20);
  EXPECT_EQ(years->Items(0)->Caption(), "1990");
  EXPECT_EQ(years->Items(10)->Caption(), "2000");
  EXPECT_EQ(years->Items(10)->Break(), mbBarBreak);
  EXPECT_TRUE(years->Items(10)->Checked());
  EXPECT_TRUE(years->Items(11)->Enabled());   // 2001-02-28 is before the maximum
  EXPECT_FALSE(years->Items(12)->Enabled());  // 2002 is beyond it
  years->Items(5)->Click();
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(1995, 2, 28, 9, 15, 0, 0)));
}

}  // namespace
