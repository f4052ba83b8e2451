// The date-time picker and month calendar of grid family A, driven through
// injected keys and mouse as a person would: typing dates field by field,
// stepping fields, letters for month names, the drop-down calendar, cut and
// paste, and limits that no path can pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "classes/Streaming.h"
#include "comctl/MonthCalApi.h"
#include "display/Presenter.h"
#include "rtl/DateUtils.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "vcl/DBActns.h"
#include "vcl/DBCtrls.h"
#include "vcl/Menus.h"
#include "GridATestSupport.h"
#include "Wwcommon.h"
#include "Wwdbgrid.h"
#include "wwDateTimePicker.h"

namespace {

// The run's presenter with a tally of the beeps it was asked to sound.
class TBeepTally : public TPresenter {
 public:
  explicit TBeepTally(std::unique_ptr<TPresenter> Inner) : FInner(std::move(Inner)) {}
  const char* Name() const override { return FInner->Name(); }
  bool Interactive() const override { return FInner->Interactive(); }
  SIZE ScreenSize() const override { return FInner->ScreenSize(); }
  void Present(const TScreenImage& screen, const std::vector<RECT>& changed) override {
    FInner->Present(screen, changed);
  }
  void Pump(TInputSink& sink) override { FInner->Pump(sink); }
  bool Wait(int timeoutMs) override { return FInner->Wait(timeoutMs); }
  void Wake() override { FInner->Wake(); }
  void SetCursorShape(int cursorId) override { FInner->SetCursorShape(cursorId); }
  void SetCursorImage(const TCursorImage& image) override { FInner->SetCursorImage(image); }
  bool HasDesktopClipboard() const override { return FInner->HasDesktopClipboard(); }
  void SetDesktopClipboardText(const String& text) override { FInner->SetDesktopClipboardText(text); }
  String GetDesktopClipboardText() override { return FInner->GetDesktopClipboardText(); }
  void Beep() override {
    ++Count;
    FInner->Beep();
  }
  static inline int Count = 0;

 private:
  std::unique_ptr<TPresenter> FInner;
};

class BeepTallyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartDisplay(std::make_unique<TBeepTally>(CreatePresenter())); }
};
[[maybe_unused]] const auto* const gBeepTally = ::testing::AddGlobalTestEnvironment(new BeepTallyEnvironment);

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

// A form shown on the headless screen, closed with every modifier key up.
class FormTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Form.reset();
  }
  static void Pump() { Application->ProcessMessages(); }
  std::unique_ptr<TForm> Form;
};

class PickerTest : public FormTest {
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
  // A day past the end of the month is the month's last day.
  Type("<<>");  // the month field
  Type("02");   // February
  Type("3");    // day 3_
  Type("1");    // 31 February: 29 February 2024
  EXPECT_EQ(Picker->Text(), "2024-02-29");
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 2, 29)));
  // Reading the date finishes the field with what was typed.
  Type("<<>>");  // the day again
  Type("3");     // day 3_
  EXPECT_EQ(Picker->Text(), "2024-02-3");
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 2, 3)));
  EXPECT_EQ(Picker->Text(), "2024-02-03");
}

// Two digits typed into the day that lie past the end of the month chosen
// give the month's last day, in every month shorter than 31 days.
TEST_F(PickerTest, ADayPastTheEndOfTheMonthIsItsLastDay) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  const struct {
    const char* Keys;  // year, month and day as typed
    int Year, Month, Day;
  } cases[] = {{"20240431", 2024, 4, 30}, {"20250631", 2025, 6, 30}, {"20230230", 2023, 2, 28},
               {"20240231", 2024, 2, 29}, {"20261131", 2026, 11, 30}, {"20240530", 2024, 5, 30},
               {"20240331", 2024, 3, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    Picker->SetDateTime(EncodeDate(2020, 1, 15));
    Type("<<<");  // back to the year field
    Type(c.Keys);
    const String shown = FormatDateTime("yyyy-mm-dd", EncodeDate(c.Year, c.Month, c.Day));
    EXPECT_EQ(Picker->Text(), shown);
    EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(c.Year, c.Month, c.Day)));
  }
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

// Letters on the AM/PM field: P and A for "a/p" and "am/pm"; the first
// letters of the regional texts for "ampm", where texts that begin alike let
// any letter switch the half of the day.
TEST_F(PickerTest, LettersOnTheHalfOfTheDay) {
  const String am = FormatSettings.TimeAMString, pm = FormatSettings.TimePMString;
  struct Case {
    const char* format;
    const char *amText, *pmText;
    const char* keys;
    std::vector<int> hours;  // after each key
  } cases[] = {
      {"hh:nn a/p", "AM", "PM", "pxap", {21, 21, 9, 21}},
      {"hh:nn am/pm", "AM", "PM", "apa", {9, 21, 9}},
      {"hh:nn ampm", "Vorm", "Nachm", "npvx", {21, 21, 9, 9}},
      {"hh:nn ampm", "\xe4\xb8\x8a\xe5\x8d\x88", "\xe4\xb8\x8b\xe5\x8d\x88", "xq", {21, 9}},  // 上午 / 下午
  };
  Picker->SetUnboundDataType(wwDTEdtTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + String(" ") + c.amText);
    FormatSettings.TimeAMString = c.amText;
    FormatSettings.TimePMString = c.pmText;
    Picker->SetDisplayFormat(c.format);
    Picker->SetTime(EncodeTime(9, 30, 0, 0));
    Picker->SetFocus();
    Pump();
    Type(">>");  // the third field is the half of the day
    ASSERT_EQ(Picker->CurrentField(), 3);
    for (std::size_t i = 0; i < c.hours.size(); ++i) {
      Type(String(1, c.keys[i]));
      EXPECT_EQ(HourOf(Picker->DateTime()), c.hours[i]) << i;
    }
  }
  FormatSettings.TimeAMString = am;
  FormatSettings.TimePMString = pm;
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

// Home and End on the year of 29 February go to the first and the last
// year the limits allow for that month and day; a year without the day
// takes the 28th, a leap year keeps the 29th.
TEST_F(PickerTest, HomeAndEndOnTheYearOf29February) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  struct Case {
    TDateTime Min, Max;
    const char* Key;
    const char* Text;
  } cases[] = {
      {EncodeDate(2021, 1, 1), EncodeDate(2031, 12, 31), "[", "2021-02-28"},
      {EncodeDate(2021, 1, 1), EncodeDate(2031, 12, 31), "]", "2031-02-28"},
      {EncodeDate(2020, 1, 1), EncodeDate(2032, 12, 31), "[", "2020-02-29"},
      {EncodeDate(2020, 1, 1), EncodeDate(2032, 12, 31), "]", "2032-02-29"},
      // 29 February 2020 lies before the first day, that of 2028 after the last.
      {EncodeDate(2020, 3, 1), EncodeDate(2028, 2, 1), "[", "2021-02-28"},
      {EncodeDate(2020, 3, 1), EncodeDate(2028, 2, 1), "]", "2027-02-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.Min) + " " + FormatDateTime("yyyy-mm-dd", c.Max) + " " + c.Key);
    Picker->SetMinDate(0);
    Picker->SetMaxDate(0);
    Picker->SetDateTime(EncodeDate(2024, 2, 29));
    Picker->SetMinDate(c.Min);
    Picker->SetMaxDate(c.Max);
    Type("<<<");  // the year
    Type(c.Key);
    EXPECT_EQ(Picker->Text(), c.Text);
  }
}

// On 29 February the fourth digit of a year without that day is refused
// at its key, with a beep: the field shows the stored year again (never the
// three digits typed before it) and the next digit begins the year afresh.
// A leap year typed after it is taken whole.
TEST_F(PickerTest, AYearThatLosesTheLeapDayIsRefusedAtItsFourthDigit) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  const struct {
    const char* Digits;
    const char* Shown;  // after the last digit
    int Beeps;
  } cases[] = {
      {"2023", "2024-02-29", 1},
      {"1900", "2024-02-29", 1},  // a century year that is not a leap year
      {"20232028", "2028-02-29", 1},
      {"2000", "2000-02-29", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Digits);
    Picker->SetDateTime(EncodeDate(2024, 2, 29));
    Type("<<<");  // the year
    const int before = TBeepTally::Count;
    Type(c.Digits);
    EXPECT_EQ(Picker->Text(), c.Shown);
    EXPECT_EQ(TBeepTally::Count - before, c.Beeps);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->Date()), c.Shown);
  }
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
  EXPECT_EQ(Picker->SelLength(), 10);  // entered: the whole text is selected
  Type("^^");  // the year field steps to 2026
  EXPECT_EQ(Picker->Text(), "2026-08-01");
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Picker->Text(), "2024-08-01");
  EXPECT_FALSE(Picker->Modified());
  EXPECT_EQ(Picker->SelLength(), 10);  // the whole text is selected
  // A double click selects the whole text too, after a click chose a field.
  SimulateClick(Picker->Handle(), 6, 8);
  Pump();
  EXPECT_EQ(Picker->SelLength(), 4);  // the year
  TPoint month = Picker->ClientToScreen(TPoint{40, 8});
  SimulateDblClick(month.x, month.y);
  Pump();
  EXPECT_EQ(Picker->SelLength(), 10);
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
      // A four-digit year is the year written: before the first day the
      // picker holds, it is refused rather than read as 2001 or 2000.
      {"0001-01-01", "2025-01-02"},
      {"0000-01-01", "2025-01-02"},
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
  Picker->SetShowHint(true);
  SimulateKey(VK_DOWN, SIM_ALT);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_TRUE(Picker->Focused());  // the calendar never takes the focus
  EXPECT_FALSE(Picker->ShowHint());  // no hint over the calendar
  EXPECT_TRUE(GetWindowLong(Picker->Calendar()->Handle(), GWL_STYLE) & WS_BORDER);
  ASSERT_TRUE(SaveScreenPng(dir + "/picker_dropped.png"));
  // Arrow keys move the calendar's date; Enter takes it, with the whole text
  // selected and the hints back.
  SimulateKey(VK_RIGHT);
  SimulateKey(VK_DOWN);
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-05-18");
  EXPECT_EQ(Picker->SelLength(), 10);
  EXPECT_TRUE(Picker->ShowHint());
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
  SimulateClick(Picker->ButtonHolder()->Handle(), 3, 3);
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
  // The calendar's year menu leaves it open; choosing a year changes the date.
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  POINT yearTitle{};
  ASSERT_TRUE(FindHit(Picker->Calendar()->Handle(), MCHT_TITLEYEAR, yearTitle));
  SimulateClick(Picker->Calendar()->Handle(), yearTitle.x, yearTitle.y);
  SimulateKey(VK_ESCAPE);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_TRUE(Picker->Focused());
  Picker->Calendar()->YearMenu()->Items()->Items(13)->Click();  // 2003
  Pump();
  EXPECT_EQ(Picker->Text(), "2003-05-21");
  POINT next{};
  ASSERT_TRUE(FindHit(Picker->Calendar()->Handle(), MCHT_TITLEBTNNEXT, next));
  SimulateClick(Picker->Calendar()->Handle(), next.x, next.y);  // the arrows keep it open too
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2003-06-21");
  SimulateKey(VK_ESCAPE);  // cancelled: the date before the drop-down
  Pump();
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
  // An empty picker whose maximum lies before today opens on the maximum.
  Picker->SetDateTime(0);
  Picker->SetMaxDate(EncodeDate(2020, 1, 1));
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2020-01-01");
  SimulateKey(VK_RETURN);
  Pump();
  Picker->SetMaxDate(0);
  Picker->SetDateTime(EncodeDate(2024, 5, 22));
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

// The picker's calendar colours reach the drop-down's window at each drop-down;
// a calendar's own colours reach its window at once; copying takes the five
// published colours only and refuses any other kind of object.
TEST_F(PickerTest, CalendarColoursReachTheDropDown) {
  TwwDateTimeColors* colors = Picker->CalendarAttributes()->Colors();
  EXPECT_EQ(colors->TitleTextColor(), clWhite);
  EXPECT_EQ(colors->TrailingTextColor(), clInactiveCaptionText);
  colors->SetTitleBackColor(clRed);
  colors->SetMonthBackColor(clYellow);
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  HWND cal = Picker->Calendar()->Handle();
  EXPECT_EQ(SendMessage(cal, MCM_GETCOLOR, MCSC_TITLEBK, 0), static_cast<LRESULT>(ColorToRGB(clRed)));
  EXPECT_EQ(SendMessage(cal, MCM_GETCOLOR, MCSC_MONTHBK, 0), static_cast<LRESULT>(ColorToRGB(clYellow)));
  EXPECT_EQ(SendMessage(cal, MCM_GETCOLOR, MCSC_TITLETEXT, 0), static_cast<LRESULT>(ColorToRGB(clWhite)));
  Picker->Calendar()->CalColors()->SetTextColor(clBlue);
  EXPECT_EQ(SendMessage(cal, MCM_GETCOLOR, MCSC_TEXT, 0), static_cast<LRESULT>(ColorToRGB(clBlue)));
  SimulateKey(VK_ESCAPE);
  Pump();

  TwwDateTimeColors copy(nullptr);
  copy.ApplyColor(0, clGreen);
  copy.Assign(colors);
  EXPECT_EQ(copy.Color(0), clGreen);
  EXPECT_EQ(copy.TitleBackColor(), clRed);
  TwwPopupYearOptions other;
  try {
    copy.Assign(&other);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TwwPopupYearOptions to a TwwDateTimeColors");
  }
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

// Without limits set, the picker and its calendar still hold only days a
// date has and the picker shows: values set in code past 9999-12-31 or
// before 1899-12-30 are refused by the picker and clamped by the calendar.
TEST_F(PickerTest, ValuesBeyondTheDaysADateHasAreRefused) {
  Picker->SetUnboundDataType(wwDTEdtDateTime);
  Picker->SetDisplayFormat("yyyy-MM-dd HH:mm");
  auto* cal = new TwwMonthCalendar(Form.get());
  cal->SetParent(Form.get());
  cal->SetBounds(16, 50, 250, 180);
  Pump();
  const double kept = EncodeDateTime(2024, 3, 15, 8, 30, 0, 0);
  const double last = EncodeDate(9999, 12, 31);
  struct Case {
    double Value;
    const char* Error;  // nullptr: stored
    double Calendar;    // the calendar's value after ApplyDateTime
  } cases[] = {
      {2958466, "Date exceeds maximum of ", last},
      {1e12, "Date exceeds maximum of ", last},
      {std::numeric_limits<double>::infinity(), "Date exceeds maximum of ", last},
      {std::numeric_limits<double>::quiet_NaN(), "Date exceeds maximum of ", last},
      {-700000, "Date is less than minimum of ", 1},
      {-5, "Date is less than minimum of ", 1},
      {last + 0.75, nullptr, last + 0.75},
      {EncodeDate(1899, 12, 31), nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    Picker->SetDateTime(kept);
    if (c.Error) {
      try {
        Picker->SetDateTime(c.Value);
        ADD_FAILURE() << "stored";
      } catch (const EDateTimeError& e) {
        EXPECT_EQ(String(e.Message).rfind(c.Error, 0), 0u) << e.Message;
      }
      EXPECT_EQ(static_cast<double>(Picker->DateTime()), kept);
      EXPECT_EQ(Picker->Text(), "2024-03-15 08:30");
    } else {
      Picker->SetDateTime(c.Value);
      EXPECT_EQ(static_cast<double>(Picker->DateTime()), c.Value);
    }
    cal->ApplyDateTime(c.Value);
    EXPECT_EQ(static_cast<double>(cal->DateTime()), c.Calendar);
  }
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
  // Each item stands for its month also after the regional month names
  // changed under the menu built with the old ones.
  const TFormatSettings saved = FormatSettings;
  const char* chinese[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
  for (int m = 0; m < 12; ++m) FormatSettings.LongMonthNames[m] = chinese[m];
  SimulateClick(cal->Handle(), month.x, month.y);
  SimulateKey(VK_ESCAPE);
  Application->ProcessMessages();
  cal->MonthMenu()->Items()->Items(3)->Click();
  FormatSettings = saved;
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(1995, 4, 28, 9, 15, 0, 0)));
}

// The point of a day shown by the calendar.
bool FindDay(HWND cal, int Year, int Month, int Day, POINT& at) {
  for (int y = 0; y < 260; y += 2)
    for (int x = 0; x < 260; x += 2) {
      MCHITTESTINFO hit = {};
      hit.pt = {x, y};
      SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if ((hit.uHit & MCHT_CALENDAR) && (hit.uHit & 0xFFFF) == 1 && hit.st.wYear == Year && hit.st.wMonth == Month &&
          hit.st.wDay == Day) {
        at = {x, y};
        return true;
      }
    }
  return false;
}

// A calendar loaded from a form gets a new window with what the form set,
// and keeps its value.
TEST(MonthCalendarTest, LoadingFromAFormMakesTheWindowAnew) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(50, 50, 300, 260);
  auto* cal = new TwwMonthCalendar(form.get());
  cal->SetName("Cal");
  cal->SetParent(form.get());
  form->Show();
  Application->ProcessMessages();
  cal->ApplyDateTime(EncodeDateTime(2024, 6, 10, 9, 30, 0, 0));
  const HWND before = cal->Handle();
  ASSERT_FALSE(GetWindowLong(before, GWL_STYLE) & WS_BORDER);
  ReadComponentText("object Cal: TwwMonthCalendar\n"
                    "  BorderStyle = bsSingle\n"
                    "  FirstDayOfWeek = wwdowMonday\n"
                    "end\n",
                    cal, form.get());
  Application->ProcessMessages();
  EXPECT_NE(cal->Handle(), before);
  EXPECT_EQ(GetWindowLong(cal->Handle(), GWL_STYLE) & (WS_BORDER | MCS_DAYSTATE), WS_BORDER | MCS_DAYSTATE);
  EXPECT_EQ(SendMessage(cal->Handle(), MCM_GETFIRSTDAYOFWEEK, 0, 0) & 0xFFFF, 0);
  EXPECT_EQ(static_cast<double>(cal->DateTime()), static_cast<double>(EncodeDateTime(2024, 6, 10, 9, 30, 0, 0)));
  POINT at{};
  EXPECT_TRUE(FindDay(cal->Handle(), 2024, 6, 10, at));
}

// A calendar that answers its year question from a script and remembers the
// questions it was asked.
class TScriptedCalendar : public TwwMonthCalendar {
 public:
  using TwwMonthCalendar::TwwMonthCalendar;
  std::vector<String> Answers;  // "" cancels
  std::vector<String> Asked;    // caption | prompt | suggestion
 protected:
  bool AskYear(const String& Caption, const String& Prompt, String& Value) override {
    Asked.push_back(Caption + "|" + Prompt + "|" + Value);
    if (Asked.size() > Answers.size() || Answers[Asked.size() - 1].empty()) return false;
    Value = Answers[Asked.size() - 1];
    return true;
  }
};

class TChangeCount : public TObject {
 public:
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

class CalendarTest : public FormTest {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(50, 50, 320, 280);
    Cal = new TScriptedCalendar(Form.get());
    Cal->SetParent(Form.get());
    Cal->SetBounds(10, 10, 220, 200);
    Cal->OnChange = TNotifyEvent(&Changes, &TChangeCount::Changed);
    Form->Show();
    Pump();
  }
  void Press(UINT what) {
    POINT at{};
    ASSERT_TRUE(FindHit(Cal->Handle(), what, at));
    SimulateClick(Cal->Handle(), at.x, at.y);
    Pump();
  }
  // Opens the title's month or year menu and closes it again (the Escape
  // waits for the menu's loop).
  void OpenMenu(UINT what) {
    POINT at{};
    ASSERT_TRUE(FindHit(Cal->Handle(), what, at));
    SimulateClick(Cal->Handle(), at.x, at.y);
    SimulateKey(VK_ESCAPE);
    Pump();
  }
  TScriptedCalendar* Cal = nullptr;
  TChangeCount Changes;
};

// A date set on the calendar in code that names no day it can show (no
// number, or after 9999-12-31 or before 0001-01-01) is refused with the
// limit, or the last or first day there is; the value stays as it was.
TEST_F(CalendarTest, DatesThatCannotBeShownAreRefused) {
  TwwMonthCalendar* cal = Cal;
  const double kept = EncodeDateTime(2024, 3, 15, 8, 30, 0, 0);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const String above = "Date exceeds maximum of ", below = "Date is less than minimum of ";
  const double last = EncodeDate(9999, 12, 31), first = EncodeDate(1, 1, 1);
  const double max = EncodeDate(2030, 6, 30), min = EncodeDate(2001, 1, 1);
  struct Case {
    double Value;
    bool Limits;        // MinDate and MaxDate set
    const String* Error;  // nullptr: taken
    double Limit;       // the day the message names
  } cases[] = {
      {nan, false, &above, last},   {inf, false, &above, last},     {1e300, false, &above, last},
      {last + 1, false, &above, last}, {-inf, false, &below, first}, {-1e300, false, &below, first},
      {first - 1, false, &below, first}, {nan, true, &above, max},  {-inf, true, &below, min},
      {last + 0.5, false, nullptr, 0}, {EncodeDate(1950, 1, 1), false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    cal->SetMinLimit(0);
    cal->SetMaxLimit(0);
    cal->ApplyDateTime(kept);
    if (c.Limits) {
      cal->SetMaxLimit(max);
      cal->SetMinLimit(min);
    }
    if (!c.Error) {
      cal->SetDateValue(c.Value);
      EXPECT_EQ(DateToStr(cal->DateTime()), DateToStr(c.Value));
      continue;
    }
    for (int setter = 0; setter < 3; ++setter) {
      try {
        if (setter == 0) cal->SetDateValue(c.Value);
        else if (setter == 1) cal->SetTimeValue(c.Value);
        else cal->SetRangeStart(c.Value);
        ADD_FAILURE() << "taken by setter " << setter;
      } catch (const EDateTimeError& e) {
        EXPECT_EQ(e.Message, *c.Error + DateToStr(c.Limit));
      }
      EXPECT_EQ(static_cast<double>(cal->DateTime()), kept);
    }
  }
}

// The title's previous and next buttons step a month, keep the day where the
// month has it and the time of day, and end on a limit.
TEST_F(CalendarTest, TitleButtonsStepMonthsWithinTheLimits) {
  struct Case {
    TDateTime start, min, max;
    UINT button;
    TDateTime expected;
  } cases[] = {
      {EncodeDate(2024, 3, 31), 0, 0, MCHT_TITLEBTNPREV, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 1, 15), 0, 0, MCHT_TITLEBTNPREV, EncodeDate(2023, 12, 15)},
      {EncodeDate(2024, 12, 15), 0, 0, MCHT_TITLEBTNNEXT, EncodeDate(2025, 1, 15)},
      {EncodeDate(2024, 3, 10), EncodeDate(2024, 2, 20), 0, MCHT_TITLEBTNPREV, EncodeDate(2024, 2, 20)},
      {EncodeDate(2024, 3, 10), 0, EncodeDate(2024, 4, 5), MCHT_TITLEBTNNEXT, EncodeDate(2024, 4, 5)},
      {EncodeDate(9999, 12, 10), 0, 0, MCHT_TITLEBTNNEXT, EncodeDate(9999, 12, 10)},  // no year 10000
  };
  for (const auto& c : cases) {
    Cal->SetMinLimit(0);
    Cal->SetMaxLimit(0);
    Cal->ApplyDateTime(c.start + EncodeTime(7, 45, 0, 0));
    Cal->SetMaxLimit(c.max);
    Cal->SetMinLimit(c.min);
    Pump();
    int before = Changes.Count;
    Press(c.button);
    EXPECT_EQ(static_cast<double>(Cal->DateTime()), static_cast<double>(c.expected + EncodeTime(7, 45, 0, 0)))
        << DateToStr(c.start);
    EXPECT_EQ(Changes.Count, before + 1);
  }
}

TEST_F(CalendarTest, YearMenuWithTheYearQuestion) {
  Cal->PopupYearOptions()->SetShowEditYear(true);
  Cal->SetMinLimit(EncodeDate(2001, 3, 15));
  Cal->SetMaxLimit(EncodeDate(2030, 6, 30));
  Cal->ApplyDateTime(EncodeDate(2005, 2, 20));
  Pump();
  OpenMenu(MCHT_TITLEYEAR);
  TMenuItem* items = Cal->YearMenu()->Items();
  ASSERT_EQ(items->Count(), 22);
  EXPECT_EQ(items->Items(0)->Caption(), GlobalIntl->MonthCalendar()->PopupYearLabel);
  EXPECT_EQ(items->Items(1)->Caption(), "-");
  EXPECT_EQ(items->Items(2)->Caption(), "1990");
  EXPECT_EQ(items->Items(2)->Break(), mbBarBreak);  // the years form their own columns
  EXPECT_EQ(items->Items(12)->Break(), mbBarBreak);
  EXPECT_FALSE(items->Items(13)->Enabled());  // 2001-02-20 lies before the minimum
  EXPECT_TRUE(items->Items(14)->Enabled());
  EXPECT_TRUE(items->Items(17)->Checked());  // 2005

  // February 20th exists from 2002 to 2030: out-of-range and non-numeric
  // answers ask again, suggesting the nearest allowed year.
  Cal->Answers = {"1999", "abc", "2031", "2020"};
  items->Items(0)->Click();
  ASSERT_EQ(Cal->Asked.size(), 4u);
  const String title = GlobalIntl->MonthCalendar()->EnterYearPrompt + " (2002-2030)";
  EXPECT_EQ(Cal->Asked[0], title + "||2005");
  EXPECT_EQ(Cal->Asked[1], title + "|新的年份：|2002");
  EXPECT_EQ(Cal->Asked[2], title + "|新的年份：|2002");
  EXPECT_EQ(Cal->Asked[3], title + "|新的年份：|2030");
  EXPECT_EQ(static_cast<double>(Cal->DateTime()), static_cast<double>(EncodeDate(2020, 2, 20)));

  // Cancelling takes the suggestion; with only a maximum the title says so.
  // (The question starts from the title's year, 2005.)
  Cal->SetMinLimit(0);
  Cal->Asked.clear();
  Cal->Answers = {"3000", ""};
  items->Items(0)->Click();
  ASSERT_EQ(Cal->Asked.size(), 2u);
  EXPECT_EQ(Cal->Asked[0], GlobalIntl->MonthCalendar()->EnterYearPrompt + " (<=2030)|新的年份：|2005");
  EXPECT_EQ(Cal->Asked[1], GlobalIntl->MonthCalendar()->EnterYearPrompt + " (<=2030)|新的年份：|2030");
  EXPECT_EQ(YearOf(Cal->DateTime()), 2030);
}

// A click on the title whose menu has just closed does not open it again;
// the click after that does.
TEST_F(CalendarTest, TheTitleThatClosedItsMenuDoesNotReopenIt) {
  TChangeCount pops;
  Cal->MonthMenu()->OnPopup = TNotifyEvent(&pops, &TChangeCount::Changed);
  Cal->ApplyDateTime(EncodeDate(2024, 6, 10));
  Pump();
  for (int expected : {1, 1, 2}) {
    OpenMenu(MCHT_TITLEMONTH);
    EXPECT_EQ(pops.Count, expected);
  }
  // A click elsewhere forgets the closed menu.
  Press(MCHT_TITLEBTNNEXT);
  OpenMenu(MCHT_TITLEMONTH);
  EXPECT_EQ(pops.Count, 3);
}

// The bounding rectangle of the calendar's points whose hit test answers `what`.
RECT HitArea(HWND cal, UINT what) {
  RECT r{10000, 10000, -1, -1};
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 260; ++x) {
      MCHITTESTINFO hit = {};
      hit.pt = {x, y};
      SendMessage(cal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.uHit != what) continue;
      r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
      r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
  return r;
}

// Reads the screen rectangles of a menu's items while it is up: the popup
// list window is watched for the menu loop's first idle moment, which then
// closes the menu with Escape.
class MenuWatch {
 public:
  // Picture: a PNG of the screen taken while the menu is up (none when empty).
  explicit MenuWatch(std::function<HMENU()> Menu, String Picture = "") {
    Shown = std::move(Menu);
    Png = std::move(Picture);
    Items.clear();
    Base = reinterpret_cast<WNDPROC>(GetWindowLongPtr(TPopupMenu::PopupListWindow(), GWLP_WNDPROC));
    SetWindowLongPtr(TPopupMenu::PopupListWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  }
  ~MenuWatch() { SetWindowLongPtr(TPopupMenu::PopupListWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Base)); }
  static inline std::vector<RECT> Items;

 private:
  static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ENTERIDLE && w == MSGF_MENU && Items.empty()) {
      HMENU menu = Shown();
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT r{};
        GetMenuItemRect(h, menu, static_cast<UINT>(i), &r);
        Items.push_back(r);
      }
      if (!Png.empty()) {
        ComposeScreen();
        EXPECT_TRUE(SaveScreenPng(Png));
      }
      SimulateKey(VK_ESCAPE);
    }
    return CallWindowProc(Base, h, msg, w, l);
  }
  static inline WNDPROC Base = nullptr;
  static inline std::function<HMENU()> Shown;
  static inline String Png;
};

// The month menu hangs under the title's month text, its right edge at the
// text's last column; the year menu hangs under the year text from its first
// column, its years in columns of YearsPerColumn. With the year-entry item the
// year menu moves left by that item's column, so the years still start under
// the title.
TEST_F(CalendarTest, TitleMenusHangUnderTheirTexts) {
  Cal->ApplyDateTime(EncodeDate(2005, 6, 10));
  Pump();
  const RECT month = HitArea(Cal->Handle(), MCHT_TITLEMONTH), year = HitArea(Cal->Handle(), MCHT_TITLEYEAR);
  ASSERT_LT(month.left, month.right);
  ASSERT_LT(year.left, year.right);
  const int border = 3;  // the menu window's frame around its items
  {
    MenuWatch watch([this] { return Cal->MonthMenu()->Handle(); },
                    String(QUILLA_TEST_TMP) + "/calendar_month_menu.png");
    SimulateClick(Cal->Handle(), (month.left + month.right) / 2, month.top + 1);
    Pump();
    const TPoint at = Cal->ClientToScreen(TPoint{month.right - 1, month.bottom + 1});
    EXPECT_EQ(Cal->MonthMenu()->PopupPoint(), at);
    ASSERT_EQ(MenuWatch::Items.size(), 12u);
    EXPECT_EQ(MenuWatch::Items[0].right, at.x - border);  // aligned by its right edge
    EXPECT_EQ(MenuWatch::Items[0].top, at.y + border);
    EXPECT_EQ(MenuWatch::Items[11].right, at.x - border);
    EXPECT_EQ(static_cast<double>(Cal->MenuTitleDate()), static_cast<double>(EncodeDate(2005, 6, 1)));
  }
  struct Case {
    bool editYear;
    int perColumn, columns;
    std::vector<int> columnStarts;  // indexes of the items that start a column
  } cases[] = {
      {false, 10, 2, {0, 10}},
      {false, 4, 3, {0, 4, 8}},
      {true, 10, 2, {0, 2, 12}},
      {true, 1, 3, {0, 3, 4}},  // one year a column: the years follow the entry item
  };
  for (const Case& c : cases) {
    Cal->PopupYearOptions()->SetShowEditYear(c.editYear);
    Cal->PopupYearOptions()->SetYearsPerColumn(c.perColumn);
    Cal->PopupYearOptions()->SetNumberColumns(c.columns);
    Press(MCHT_TITLEBTNNEXT);  // a click elsewhere: the title opens its menu again
    const String picture = c.editYear && c.perColumn == 10
                               ? String(QUILLA_TEST_TMP) + "/calendar_year_menu.png"
                               : String();
    MenuWatch watch([this] { return Cal->YearMenu()->Handle(); }, picture);
    SimulateClick(Cal->Handle(), (year.left + year.right) / 2, year.top + 1);
    Pump();
    TPoint at = Cal->ClientToScreen(TPoint{year.left, year.bottom + 1});
    if (c.editYear && c.perColumn != 1)
      at.x -= Form->Canvas()->TextWidth(GlobalIntl->MonthCalendar()->PopupYearLabel) + 45;
    SCOPED_TRACE(c.perColumn * 10 + c.editYear);
    EXPECT_EQ(Cal->YearMenu()->PopupPoint(), at);
    const std::vector<RECT> items = MenuWatch::Items;
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.perColumn * c.columns + (c.editYear ? 2 : 0)));
    EXPECT_EQ(items[0].left, at.x + border);
    EXPECT_EQ(items[0].top, at.y + border);
    // Each column starts at the top, right of the one before; within a
    // column the items stand one under the other.
    for (std::size_t i = 1; i < items.size(); ++i) {
      const bool starts = std::count(c.columnStarts.begin(), c.columnStarts.end(), static_cast<int>(i)) > 0;
      if (starts) {
        EXPECT_EQ(items[i].top, items[0].top) << i;
        EXPECT_GT(items[i].left, items[i - 1].right) << i;
      } else {
        EXPECT_EQ(items[i].left, items[i - 1].left) << i;
        EXPECT_EQ(items[i].top, items[i - 1].bottom) << i;
      }
    }
    const int first = c.editYear ? 2 : 0;
    EXPECT_EQ(Cal->YearMenu()->Items()->Items(first)->Caption(), "1990");
    EXPECT_EQ(Cal->YearMenu()->Items()->Items(static_cast<int>(items.size()) - 1)->Caption(),
              IntToStr(1990 + c.perColumn * c.columns - 1));
  }
  // No years at all when a column holds none: the menu is not shown.
  Cal->PopupYearOptions()->SetShowEditYear(false);
  Cal->PopupYearOptions()->SetYearsPerColumn(0);
  Press(MCHT_TITLEBTNNEXT);
  OpenMenu(MCHT_TITLEYEAR);
  EXPECT_EQ(Cal->YearMenu()->Items()->Count(), 0);
  EXPECT_FALSE(Cal->MenuShowing());
}

class TBoldDays : public TObject {
 public:
  std::set<int> Months;
  void Calc(TObject*, TDateTime ADate, int Month, int Day, int Year, bool& Accept) {
    EXPECT_EQ(static_cast<double>(ADate), static_cast<double>(EncodeDate(Year, Month, Day)));
    Months.insert(Year * 100 + Month);
    Accept = Day == 1 || Day == 15;
  }
};

// A single border is a window border; the new window keeps the value.
TEST_F(CalendarTest, ABorderMakesTheWindowAnew) {
  Cal->ApplyDateTime(EncodeDateTime(2024, 6, 10, 9, 30, 0, 0));
  EXPECT_EQ(Cal->BorderStyle(), bsNone);
  EXPECT_FALSE(GetWindowLong(Cal->Handle(), GWL_STYLE) & WS_BORDER);
  HWND before = Cal->Handle();
  Cal->SetBorderStyle(bsSingle);
  Pump();
  EXPECT_NE(Cal->Handle(), before);
  EXPECT_TRUE(GetWindowLong(Cal->Handle(), GWL_STYLE) & WS_BORDER);
  EXPECT_EQ(static_cast<double>(Cal->DateTime()), static_cast<double>(EncodeDateTime(2024, 6, 10, 9, 30, 0, 0)));
  POINT at{};
  ASSERT_TRUE(FindDay(Cal->Handle(), 2024, 6, 10, at));
  // A new font or colour repaints it all, background included, and keeps the
  // value.
  for (int i = 0; i < 2; ++i) {
    Pump();
    if (i == 0)
      Cal->Font()->SetSize(12);
    else
      Cal->SetColor(clYellow);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(Cal->Handle(), &dirty, FALSE));
    EXPECT_EQ(dirty.right - dirty.left, Cal->ClientWidth());
    EXPECT_EQ(dirty.bottom - dirty.top, Cal->ClientHeight());
  }
  EXPECT_EQ(static_cast<double>(Cal->DateTime()), static_cast<double>(EncodeDateTime(2024, 6, 10, 9, 30, 0, 0)));
  // Never smaller than its month needs, also after a larger font.
  RECT need{};
  auto minimum = [&] { SendMessage(Cal->Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need)); };
  Cal->SetBounds(10, 10, 40, 30);
  minimum();
  EXPECT_EQ(Cal->Width(), need.right - need.left);
  EXPECT_EQ(Cal->Height(), need.bottom - need.top);
  Cal->Font()->SetSize(20);
  minimum();
  EXPECT_EQ(Cal->Width(), need.right - need.left);
  EXPECT_EQ(Cal->Height(), need.bottom - need.top);
  Cal->SetBounds(10, 10, 600, 500);  // larger is taken as it is
  EXPECT_EQ(Cal->Width(), 600);
}

TEST_F(CalendarTest, BoldDaysAreAskedForTheMonthsShown) {
  TBoldDays bold;
  Cal->ApplyDateTime(EncodeDate(2024, 6, 10));
  Cal->OnCalcBoldDay = TCalcBoldDayEvent(&bold, &TBoldDays::Calc);
  Cal->SetOptions(TwwMonthOptions{mdoDayState, mdoNoToday});  // a new window asks again
  Pump();
  for (int month : {202405, 202406, 202407}) EXPECT_TRUE(bold.Months.count(month)) << month;
  bold.Months.clear();
  Press(MCHT_TITLEBTNNEXT);
  EXPECT_EQ(bold.Months, (std::set<int>{202406, 202407, 202408}));
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/calendar_bold_days.png"));
  // Without mdoDayState nobody is asked.
  bold.Months.clear();
  Cal->SetOptions(TwwMonthOptions{});
  Press(MCHT_TITLEBTNNEXT);
  EXPECT_TRUE(bold.Months.empty());
}

class TMouseLog : public TObject {
 public:
  std::vector<String> Log;
  void Down(TObject*, TMouseButton, TShiftState, int, int, int Month, int Day, int Year) {
    Log.push_back(Format("down %d-%d-%d", {Year, Month, Day}));
  }
  void Up(TObject*, TMouseButton, TShiftState, int, int, int Month, int Day, int Year) {
    Log.push_back(Format("up %d-%d-%d", {Year, Month, Day}));
  }
};

// Shift with a click selects a range (one change at the release); Shift with
// an arrow moves the far end; the mouse events tell the day under the mouse.
TEST_F(CalendarTest, MultiSelectRangesAndDateMouseEvents) {
  TMouseLog log;
  Cal->OnMouseDown = TmcMouseUPDownEvent(&log, &TMouseLog::Down);
  Cal->OnMouseUp = TmcMouseUPDownEvent(&log, &TMouseLog::Up);
  Cal->SetOptions(TwwMonthOptions{mdoMultiSelect});
  Cal->SetMaxSelectCount(5);
  Cal->ApplyDateTime(EncodeDateTime(2024, 6, 10, 9, 0, 0, 0));
  Pump();
  POINT a{}, b{};
  ASSERT_TRUE(FindDay(Cal->Handle(), 2024, 6, 11, a));
  ASSERT_TRUE(FindDay(Cal->Handle(), 2024, 6, 13, b));
  SimulateClick(Cal->Handle(), a.x, a.y);
  Pump();
  int before = Changes.Count;
  SimulateKeyDown(VK_SHIFT);
  SimulateClick(Cal->Handle(), b.x, b.y);
  SimulateKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(static_cast<double>(Cal->RangeStart()), static_cast<double>(EncodeDate(2024, 6, 11)));
  EXPECT_EQ(static_cast<double>(Cal->RangeEnd()), static_cast<double>(EncodeDate(2024, 6, 13)));
  EXPECT_EQ(Changes.Count, before + 1);
  ASSERT_GE(log.Log.size(), 2u);
  EXPECT_EQ(log.Log.front(), "down 2024-6-11");
  EXPECT_EQ(log.Log.back(), "up 2024-6-13");
  log.Log.clear();
  OpenMenu(MCHT_TITLEYEAR);
  EXPECT_EQ(log.Log.front(), "down 2024-6-0");  // not on a day

  EXPECT_TRUE(Cal->SelectRange(EncodeDate(2024, 6, 12), EncodeDate(2024, 6, 10)));
  EXPECT_EQ(static_cast<double>(Cal->RangeStart()), static_cast<double>(EncodeDate(2024, 6, 10)));
  Cal->SetFocus();
  Pump();
  SimulateKey(VK_RIGHT, SIM_SHIFT);
  Pump();
  EXPECT_EQ(static_cast<double>(Cal->RangeEnd()), static_cast<double>(EncodeDate(2024, 6, 13)));
  // A range end beyond the maximum ends on it, with the error.
  Cal->SetMaxLimit(EncodeDate(2024, 6, 14));
  EXPECT_THROW(Cal->SetRangeEnd(EncodeDate(2024, 6, 20)), EDateTimeError);
  EXPECT_EQ(static_cast<double>(Cal->RangeEnd()), static_cast<double>(EncodeDate(2024, 6, 14)));
  EXPECT_FALSE(TwwMonthCalendar(nullptr).SelectRange(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 2)));
  // Before its window is made too, a range longer than MaxSelectCount days
  // is refused and leaves the range as it was.
  TwwMonthCalendar unshown(nullptr);
  unshown.SetOptions(TwwMonthOptions{mdoMultiSelect});
  unshown.SetMaxSelectCount(5);
  EXPECT_TRUE(unshown.SelectRange(EncodeDate(2024, 6, 10), EncodeDate(2024, 6, 14)));
  EXPECT_FALSE(unshown.SelectRange(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 6)));
  EXPECT_EQ(static_cast<double>(unshown.RangeStart()), static_cast<double>(EncodeDate(2024, 6, 10)));
  EXPECT_EQ(static_cast<double>(unshown.RangeEnd()), static_cast<double>(EncodeDate(2024, 6, 14)));
}

// A picker that comes to edit a time loses its button at the next paint; a
// date brings it back.
TEST_F(PickerTest, ATimeHasNoButton) {
  Picker->SetUnboundDataType(wwDTEdtTime);
  Picker->Invalidate();
  Pump();
  EXPECT_FALSE(Picker->ButtonHolder()->Visible());
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->Invalidate();
  Pump();
  EXPECT_TRUE(Picker->ButtonHolder()->Visible());
  EXPECT_TRUE(IsWindowVisible(Picker->ButtonHolder()->Handle()));
}

TEST_F(PickerTest, ButtonStylesAndWidth) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  EXPECT_FALSE(Picker->IsButtonGlyphStored());
  Picker->SetButtonWidth(30);
  Pump();
  EXPECT_EQ(Picker->ButtonHolder()->Width(), 30);
  EXPECT_EQ(Picker->ButtonHolder()->Left() + 30 + 4, Picker->Width());
  Picker->SetButtonWidth(0);
  EXPECT_EQ(Picker->ButtonHolder()->Width(), std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  // A flat arrow button takes the small arrow glyph; a custom glyph stays.
  EXPECT_TRUE(Picker->ButtonGlyph()->Empty());
  Picker->ButtonEffects()->SetFlat(true);
  EXPECT_FALSE(Picker->ButtonGlyph()->Empty());
  TBitmap dots;
  dots.SetSize(5, 5);
  Picker->SetButtonStyle(cbsCustom);
  Picker->SetButtonGlyph(&dots);
  Picker->ButtonEffects()->SetFlat(false);
  EXPECT_EQ(Picker->ButtonGlyph()->Width(), 5);
  EXPECT_TRUE(Picker->IsButtonGlyphStored());
  Picker->SetButtonStyle(cbsEllipsis);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/picker_ellipsis.png"));
  // A click on the button opens the calendar whatever it shows.
  SimulateClick(Picker->ButtonHolder()->Handle(), 3, 3);
  Pump();
  EXPECT_TRUE(Picker->IsDroppedDown());
  SimulateClick(Picker->ButtonHolder()->Handle(), 10, 12);  // away from the first: not a double click
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
}

// Where the calendar opens: right-aligned left of the button, above a
// picker at the bottom of the screen; the day-name keys follow the
// calendar's first day of the week.
TEST_F(PickerTest, CalendarPlacementAndWeekStart) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("ddd yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 15));  // a Wednesday
  Picker->CalendarAttributes()->SetAlignment(wwdtaRight);
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  RECT cal, pick;
  GetWindowRect(Picker->Calendar()->Handle(), &cal);
  GetWindowRect(Picker->Handle(), &pick);
  EXPECT_EQ(cal.right, pick.left + Picker->Width() - std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  EXPECT_GE(cal.top, pick.bottom - 1);
  SimulateKey(VK_ESCAPE);
  Pump();
  Form->SetTop(GetSystemMetrics(SM_CYSCREEN) - 90);  // the picker sits at the bottom
  Pump();
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  GetWindowRect(Picker->Calendar()->Handle(), &cal);
  GetWindowRect(Picker->Handle(), &pick);
  EXPECT_EQ(cal.bottom, pick.top);
  SimulateKey(VK_ESCAPE);
  Pump();
  Picker->CalendarAttributes()->SetFirstDayOfWeek(wwdowSunday);
  Type("<<<[");
  EXPECT_EQ(DayOf(Picker->DateTime()), 12);
  Type("]");
  EXPECT_EQ(DayOf(Picker->DateTime()), 18);
}

class TClickCount : public TObject {
 public:
  int Count = 0;
  void Clicked(TObject*) { ++Count; }
};

// A borderless picker is a multi-line edit, yet Enter still reaches the
// form's default button, and Escape its cancel button while nothing changed.
TEST_F(PickerTest, EnterAndEscapeOfABorderlessPickerReachTheFormsButtons) {
  Picker->SetBorderStyle(bsNone);
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  TClickCount ok, cancel;
  auto* okButton = new TButton(Form.get());
  okButton->SetParent(Form.get());
  okButton->SetBounds(16, 100, 75, 25);
  okButton->SetDefault(true);
  okButton->OnClick = TNotifyEvent(&ok, &TClickCount::Clicked);
  auto* cancelButton = new TButton(Form.get());
  cancelButton->SetParent(Form.get());
  cancelButton->SetBounds(100, 100, 75, 25);
  cancelButton->SetCancel(true);
  cancelButton->OnClick = TNotifyEvent(&cancel, &TClickCount::Clicked);
  okButton->SetFocus();
  Pump();
  Picker->SetFocus();  // the value at focus entry is what Escape restores
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(ok.Count, 1);
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(cancel.Count, 1);
  Type("^");  // modified: Escape undoes the change instead
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(cancel.Count, 1);
  EXPECT_EQ(Picker->Text(), "2024-05-10");
}

// An unfocused transparent picker skips erasing its background, so a new text
// first clears the old one from the frame's band: no ink is left where a
// shorter text no longer reaches.
TEST_F(PickerTest, ATransparentPickerLeavesNoOldTextBehind) {
  auto* other = new TButton(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 100, 75, 25);
  Form->SetColor(clWhite);
  Picker->Frame()->SetEnabled(true);
  Picker->Frame()->SetTransparent(true);
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  other->SetFocus();
  Pump();
  // Ink beyond the first three characters of the text.
  auto inkPastStart = [&] {
    HDC dc = GetDC(Picker->Handle());
    int ink = 0;
    for (int x = 24; x < Picker->ClientWidth() - 24; ++x)
      for (int y = 3; y < Picker->ClientHeight() - 3; ++y) {
        COLORREF c = GetPixel(dc, x, y);
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
      }
    ReleaseDC(Picker->Handle(), dc);
    return ink;
  };
  ASSERT_GT(inkPastStart(), 0);
  Picker->SetDisplayFormat("yy");
  Pump();
  ASSERT_EQ(Picker->Text(), "24");
  EXPECT_EQ(inkPastStart(), 0);
}

// A flat, transparent, unfocused picker has the form repaint what lies behind
// its button holder when the mouse leaves the button; an opaque one only
// repaints the holder.
TEST_F(PickerTest, LeavingTheButtonOfATransparentPickerRepaintsTheFormBehindIt) {
  auto* other = new TButton(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 100, 75, 25);
  Picker->ButtonEffects()->SetFlat(true);
  Picker->Frame()->SetEnabled(true);
  for (bool transparent : {false, true}) {
    Picker->Frame()->SetTransparent(transparent);
    other->SetFocus();
    Pump();
    Form->Update();
    Picker->ButtonHolder()->Perform(CM_MOUSELEAVE, 0, 0);
    RECT dirty{};
    const bool any = GetUpdateRect(Form->Handle(), &dirty, FALSE);
    EXPECT_EQ(any, transparent) << transparent;
    if (transparent) {
      const TRect holder = Picker->ButtonHolder()->BoundsRect();
      const TPoint at = Form->ScreenToClient(Picker->ClientToScreen(TPoint{holder.left, holder.top}));
      EXPECT_LE(dirty.left, at.x + 2);
      EXPECT_GE(dirty.right, at.x + 2 + (holder.right - holder.left));
    }
    Pump();
  }
}

// A transparent picker is an opaque native edit while focused and a
// see-through window again once left, by focus or (with the frame's focus
// look on mouse entry) by the mouse: the window is made anew each time and the
// picker keeps its value, text, modified flag, current field and focus state.
TEST_F(PickerTest, ATransparentPickerGetsANewSeeThroughWindowWhenLeft) {
  auto* other = new TButton(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 100, 75, 25);
  Form->SetColor(clWhite);
  TChangeCount left;
  Picker->OnMouseLeave = TNotifyEvent(&left, &TChangeCount::Changed);
  Picker->Frame()->SetEnabled(true);
  Picker->Frame()->SetTransparent(true);
  Picker->Frame()->MouseEnterSameAsFocus = true;
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  auto transparent = [&] { return (GetWindowLong(Picker->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; };
  Picker->SetFocus();
  Pump();
  Type(">^");  // the month field, one month on
  ASSERT_EQ(Picker->Text(), "2024-06-10");
  ASSERT_EQ(Picker->CurrentField(), 2);
  EXPECT_FALSE(transparent());
  HWND before = Picker->Handle();
  other->SetFocus();
  Pump();
  EXPECT_NE(Picker->Handle(), before);
  EXPECT_TRUE(transparent());
  EXPECT_FALSE(Picker->Focused());
  EXPECT_EQ(Picker->Text(), "2024-06-10");
  EXPECT_EQ(static_cast<double>(Picker->DateTime()), static_cast<double>(EncodeDate(2024, 6, 10)));
  EXPECT_TRUE(Picker->Modified());
  EXPECT_EQ(Picker->CurrentField(), 2);
  EXPECT_EQ(Picker->SelStart(), 5);
  EXPECT_EQ(Picker->SelLength(), 2);
  EXPECT_EQ(Picker->ButtonHolder()->Parent(), Picker);
  EXPECT_TRUE(IsWindowVisible(Picker->ButtonHolder()->Handle()));
  EXPECT_EQ(GetParent(Picker->ButtonHolder()->Handle()), Picker->Handle());
  // The mouse passing over and leaving the unfocused picker makes it anew.
  before = Picker->Handle();
  const TPoint inside = Picker->ClientToScreen(TPoint{20, 8});
  SimulateMouseMove(inside.x, inside.y);
  Pump();
  const TPoint away = Form->ClientToScreen(TPoint{280, 200});
  SimulateMouseMove(away.x, away.y);
  Pump();
  EXPECT_EQ(left.Count, 1);
  EXPECT_NE(Picker->Handle(), before);
  EXPECT_TRUE(transparent());
  EXPECT_EQ(Picker->Text(), "2024-06-10");
  // Back in, the picker is opaque with its whole text selected: a key starts
  // at the first field.
  Picker->SetFocus();
  Pump();
  EXPECT_FALSE(transparent());
  EXPECT_EQ(Picker->SelLength(), 10);
  Type(">^");
  EXPECT_EQ(Picker->Text(), "2024-07-10");
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/picker_transparent_focused.png"));
  other->SetFocus();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/picker_transparent_unfocused.png"));
  // The form paints under its see-through child: nothing of the focused
  // edit's selected field is left behind.
  EXPECT_FALSE(GetWindowLong(Form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
  int highlight = 0;
  for (int y = 2; y < Picker->ClientHeight() - 2; ++y)
    for (int x = 2; x < 100; ++x) {
      const TPoint at = Picker->ClientToScreen(TPoint{x, y});
      highlight += GetScreenPixel(at.x, at.y) == ColorToRGB(clHighlight);
    }
  EXPECT_EQ(highlight, 0);
  // The button of the unfocused see-through picker drops the calendar down
  // (the picker takes the focus first); a click outside takes the date.
  SimulateClick(Picker->ButtonHolder()->Handle(), 3, 3);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  EXPECT_TRUE(Picker->Focused());
  EXPECT_FALSE(transparent());
  SimulateKey(VK_RIGHT);
  Pump();
  SimulateClick(Form->Handle(), 280, 200);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-07-11");
  other->SetFocus();
  Pump();
  EXPECT_TRUE(transparent());
  // An opaque frame keeps its window.
  Picker->Frame()->SetTransparent(false);
  before = Picker->Handle();
  Picker->SetFocus();
  Pump();
  other->SetFocus();
  Pump();
  EXPECT_EQ(Picker->Handle(), before);
}

// The button holder of a transparent picker never paints a background of its
// own. While its flat or see-through button is held down, erasing it has the
// form repaint what lies behind the holder at once; otherwise it leaves its
// pixels alone. An opaque picker's holder erases as any window does.
TEST_F(PickerTest, TheHolderOfATransparentPickerShowsTheFormBehindItsHeldButton) {
  auto* other = new TButton(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 100, 75, 25);
  Form->SetColor(clYellow);
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  Picker->Frame()->SetEnabled(true);
  enum Result { Junk, Form, Own };
  struct Case {
    bool transparent, flat, seeThrough, held;
    Result expected;
  } cases[] = {
      {true, true, false, true, Form},   {true, false, true, true, Form},  {true, true, false, false, Junk},
      {true, false, false, true, Junk},  {false, true, false, true, Own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d%d%d%d", {c.transparent ? 1 : 0, c.flat ? 1 : 0, c.seeThrough ? 1 : 0, c.held ? 1 : 0}));
    Picker->Frame()->SetTransparent(c.transparent);
    Picker->ButtonEffects()->SetFlat(c.flat);
    Picker->ButtonEffects()->SetTransparent(c.seeThrough);
    other->SetFocus();
    Pump();
    TWinControl* holder = Picker->ButtonHolder();
    const TPoint button = holder->ClientToScreen(TPoint{holder->Width() / 2, holder->Height() / 2});
    if (c.held) SimulateMouseDown(button.x, button.y);
    Pump();
    ASSERT_EQ(Picker->Button()->State() == cbstDown, c.held);
    HDC dc = GetDC(holder->Handle());
    RECT all{0, 0, holder->Width(), holder->Height()};
    HBRUSH junk = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, junk);
    DeleteObject(junk);
    const LRESULT erased = SendMessage(holder->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF seen = GetPixel(dc, 1, 1);
    ReleaseDC(holder->Handle(), dc);
    EXPECT_NE(erased, 0);
    const Result got = seen == RGB(255, 0, 0) ? Junk : seen == ColorToRGB(clYellow) ? Form : Own;
    EXPECT_EQ(got, c.expected) << std::hex << seen;
    if (c.held) SimulateMouseUp(button.x + 200, button.y + 150);  // released away: no click
    Pump();
    EXPECT_FALSE(Picker->IsDroppedDown());
  }
}

// Unfocused, the picker paints its own text: the frame's unfocused colour,
// a right-aligned text ending left of the button, grey when disabled.
TEST_F(PickerTest, UnfocusedPaintingWithAFrameAndAController) {
  auto* controller = new TwwController(Form.get());
  controller->Frame()->SetEnabled(true);
  controller->Frame()->NonFocusColor = clYellow;
  Picker->SetController(controller);
  EXPECT_EQ(Picker->Controller(), controller);
  EXPECT_TRUE(Picker->Frame()->Enabled());
  EXPECT_EQ(Picker->Frame()->NonFocusColor, clYellow);
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(16, 60, 100, 24);
  other->SetFocus();
  Pump();
  TPoint p = Picker->ClientToScreen(TPoint{Picker->ClientWidth() - Picker->ButtonHolder()->Width() - 8, 4});
  EXPECT_EQ(static_cast<TColor>(GetScreenPixel(p.x, p.y)), clYellow);
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/picker_unfocused_frame.png"));
  // Disabled, the text is grey: its darkest pixel is no longer near black.
  auto darkest = [this] {
    int low = 255;
    for (int y = 2; y < Picker->ClientHeight() - 2; ++y)
      for (int x = 2; x < 80; ++x) {
        TPoint s = Picker->ClientToScreen(TPoint{x, y});
        COLORREF c = GetScreenPixel(s.x, s.y);
        low = std::min(low, static_cast<int>(std::max({GetRValue(c), GetGValue(c), GetBValue(c)})));
      }
    return low;
  };
  EXPECT_LT(darkest(), 60);
  Picker->SetEnabled(false);
  Pump();
  EXPECT_GT(darkest(), 90);
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/picker_disabled.png"));
  delete controller;
  EXPECT_EQ(Picker->Controller(), nullptr);
}

// The picker as a grid's cell editor, bound to a dataset field.
class PickerDbTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Shift (Id LONG PRIMARY KEY, Started DATETIME)");
    Run("INSERT INTO Shift VALUES (1, '2024-03-01 08:30:00')");
    Run("INSERT INTO Shift VALUES (2, NULL)");
    Run("INSERT INTO Shift VALUES (3, '2025-07-15 12:00:00')");
    Shifts = Open("SELECT * FROM Shift ORDER BY Id");
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 480, 300);
    Source = new TDataSource(Form.get());
    Source->SetDataSet(Shifts);
  }
  void TearDown() override {
    Form.reset();
    Application->ProcessMessages();
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    GridADbTest::TearDown();
  }
  static void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    for (int i = 0; i < 4; ++i) Application->ProcessMessages();
  }
  // A focused picker on the form bound to the start time.
  TwwDBDateTimePicker* BoundPicker() {
    auto* picker = new TwwDBDateTimePicker(Form.get());
    picker->SetParent(Form.get());
    picker->SetBounds(10, 10, 180, 24);
    picker->SetDataSource(Source);
    picker->SetDataField("Started");
    Form->Show();
    picker->SetFocus();
    Application->ProcessMessages();
    return picker;
  }
  // A focused grid of the shifts on its date column, which the grid's picker
  // edits.
  TwwDBGrid* ShiftGrid() {
    auto* grid = new TwwDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(8, 8, 440, 200);
    grid->SetUseTFields(false);
    grid->Selected()->SetText("Id\t4\t编号\tT\nStarted\t20\t开始");
    grid->SetDataSource(Source);
    Form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    grid->SetSelectedIndex(1);
    Application->ProcessMessages();
    return grid;
  }
  TListedQuery* Shifts = nullptr;
  std::unique_ptr<TForm> Form;
  TDataSource* Source = nullptr;
};

// Opening the calendar and cancelling, or taking the date a field already
// holds, leaves the record alone; taking a date for an empty field puts the
// record into edit with that date.
TEST_F(PickerDbTest, OpeningTheCalendarOnAnEmptyFieldDoesNotEditTheRecord) {
  TwwDBDateTimePicker* picker = BoundPicker();
  // Taking the date a filled field already holds edits nothing either.
  Key(VK_F4);
  ASSERT_TRUE(picker->IsDroppedDown());
  Key(VK_RETURN);
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_EQ(Source->State(), dsBrowse);
  EXPECT_TRUE(picker->Text().starts_with("2024-03-01"));
  Shifts->Locate("Id", 2, {});
  Application->ProcessMessages();
  EXPECT_EQ(picker->Text(), "");
  Key(VK_F4);
  ASSERT_TRUE(picker->IsDroppedDown());
  EXPECT_EQ(Source->State(), dsBrowse);
  Key(VK_ESCAPE);
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_EQ(Source->State(), dsBrowse);
  EXPECT_EQ(picker->Text(), "");
  EXPECT_FALSE(picker->Modified());
  Key(VK_F4);
  Key(VK_RETURN);
  EXPECT_EQ(Source->State(), dsEdit);
  Shifts->Post();
  EXPECT_EQ(static_cast<double>(DateOf(Shifts->FieldByName("Started")->AsDateTime())), static_cast<double>(Date()));
}

// The calendar's date reaches the record only while the record can take it:
// unbound always, bound in edit or insert state. A record whose edit was
// cancelled while the calendar was down stays as it was when the date is
// taken.
TEST_F(PickerDbTest, TheCalendarsDateReachesOnlyARecordBeingEdited) {
  auto* unbound = new TwwDBDateTimePicker(Form.get());
  EXPECT_TRUE(unbound->EditingOrCalculated());
  TwwDBDateTimePicker* picker = BoundPicker();
  EXPECT_FALSE(picker->EditingOrCalculated());
  Shifts->Edit();
  EXPECT_TRUE(picker->EditingOrCalculated());
  Shifts->Cancel();
  Application->ProcessMessages();
  Key(VK_F4);
  ASSERT_TRUE(picker->IsDroppedDown());
  Key(VK_RIGHT);  // the calendar moves on a day and the record goes into edit
  EXPECT_EQ(Source->State(), dsEdit);
  EXPECT_TRUE(picker->Text().starts_with("2024-03-02"));
  Shifts->Cancel();
  Application->ProcessMessages();
  ASSERT_TRUE(picker->IsDroppedDown());
  Key(VK_RETURN);
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_EQ(Source->State(), dsBrowse);
  EXPECT_TRUE(picker->Text().starts_with("2024-03-01")) << picker->Text();
  EXPECT_FALSE(picker->Modified());
}

// The record posted while the calendar is down (the focus still in the
// picker): Escape closes the calendar on what the record now holds, and a
// second Escape keeps it.
TEST_F(PickerDbTest, EscapeAfterAPostShowsWhatWasPosted) {
  TwwDBDateTimePicker* picker = BoundPicker();
  Shifts->Locate("Id", 2, {});
  Application->ProcessMessages();
  ASSERT_EQ(picker->Text(), "");
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(picker->IsDroppedDown());
  Key(VK_LEFT);  // the calendar moves back a day and the record goes into edit
  ASSERT_EQ(Source->State(), dsEdit);
  Shifts->Post();
  Application->ProcessMessages();
  const String stored = FormatDateTime("yyyy-mm-dd", Shifts->FieldByName("Started")->AsDateTime());
  ASSERT_FALSE(Shifts->FieldByName("Started")->IsNull());
  for (int i = 0; i < 2; ++i) {
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->IsDroppedDown());
    EXPECT_TRUE(picker->Text().starts_with(stored)) << picker->Text() << " vs " << stored;
    EXPECT_EQ(Source->State(), dsBrowse);
  }
}

// Space coming as text alone (an input method's, with no key press before
// it) on an empty picker starts at now, within the limits, and puts the
// record into edit; on a filled picker it changes nothing. A character the
// field refuses beeps and is dropped; digits and, without a set of valid
// characters, letters pass quietly. No character, an input method's Chinese
// one included, goes into the text.
TEST_F(PickerDbTest, SpaceStartsAtNowAndRefusedCharactersBeep) {
  TwwDBDateTimePicker* picker = BoundPicker();
  TField* started = Shifts->FieldByName("Started");
  Shifts->Locate("Id", 2, {});
  Application->ProcessMessages();
  ASSERT_EQ(picker->Text(), "");
  SimulateText(" ");
  Application->ProcessMessages();
  EXPECT_EQ(Source->State(), dsEdit);
  EXPECT_TRUE(picker->Modified());
  EXPECT_EQ(static_cast<double>(DateOf(picker->DateTime())), static_cast<double>(Date()));
  EXPECT_EQ(picker->CurrentField(), 1);
  EXPECT_EQ(picker->SelStart(), 0);
  EXPECT_EQ(picker->SelLength(), 4);
  const String shown = picker->Text();
  SimulateText(" ");
  Application->ProcessMessages();
  EXPECT_EQ(picker->Text(), shown);
  Shifts->Cancel();
  // An empty picker whose latest date lies in the past starts on that date.
  picker->SetMaxDate(EncodeDate(2020, 6, 30));
  Application->ProcessMessages();
  ASSERT_EQ(picker->Text(), "");
  SimulateText(" ");
  Application->ProcessMessages();
  EXPECT_TRUE(picker->Text().starts_with("2020-06-30")) << picker->Text();
  Shifts->Cancel();
  picker->SetMaxDate(0);
  Shifts->First();
  Application->ProcessMessages();
  TFieldChars dateChars;
  for (char c : String("0123456789-: ")) dateChars[static_cast<unsigned char>(c)] = true;
  struct Case {
    bool restricted;
    const char* text;
    int beeps;
  } cases[] = {{true, "x", 1}, {true, "5", 0}, {true, "a/", 2}, {false, "x", 0}, {false, "中", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text) + (c.restricted ? " restricted" : ""));
    if (c.restricted) started->SetValidChars(dateChars);
    else started->SetValidChars(TFieldChars().set());
    const int before = TBeepTally::Count;
    SimulateText(c.text);
    Application->ProcessMessages();
    EXPECT_EQ(TBeepTally::Count - before, c.beeps);
    EXPECT_TRUE(picker->Text().starts_with("2024-03-01")) << picker->Text();
  }
}

// Records the keys and characters a form or grid was shown.
class TKeyLog : public TObject {
 public:
  std::vector<WORD> Keys;
  String Chars;
  TObject* CharSender = nullptr;
  void KeyDown(TObject*, WORD& Key, TShiftState) { Keys.push_back(Key); }
  void KeyPress(TObject* Sender, char& Key) {
    Chars += Key;
    CharSender = Sender;
  }
};

// Delete on a required field neither clears the date nor reaches the form's
// key preview; on an optional field it clears the picker.
TEST_F(PickerDbTest, DeleteOnARequiredFieldKeepsTheDate) {
  TKeyLog log;
  Form->KeyPreview = true;
  Form->OnKeyDown = TKeyEvent(&log, &TKeyLog::KeyDown);
  TwwDBDateTimePicker* picker = BoundPicker();
  for (bool required : {true, false}) {
    SCOPED_TRACE(required ? "required" : "optional");
    Shifts->Cancel();
    Shifts->First();
    Shifts->FieldByName("Started")->Required = required;
    log.Keys.clear();
    Application->ProcessMessages();
    picker->SelectAll();
    Key(VK_DELETE);
    EXPECT_EQ(picker->Text().empty(), !required) << picker->Text();
    EXPECT_EQ(log.Keys == std::vector<WORD>{VK_DELETE}, !required);
    EXPECT_EQ(picker->ReadOnly(), false);
  }
  // Backspace with the whole text selected is refused the same way.
  Shifts->Cancel();
  Shifts->FieldByName("Started")->Required = true;
  Application->ProcessMessages();
  picker->SelectAll();
  Key(VK_BACK);
  EXPECT_TRUE(picker->Text().starts_with("2024-03-01"));
  EXPECT_EQ(Source->State(), dsBrowse);
}

// Delete on a time field of a general-format text drops only the time, also
// on a required field, which otherwise refuses Delete; on a date field, or
// once the time is gone, a required field keeps its date. A date-time field
// shown as a time keeps its date when cleared.
TEST_F(PickerDbTest, DeleteOnATimeFieldDropsOnlyTheTime) {
  TwwDBDateTimePicker* picker = BoundPicker();
  TField* started = Shifts->FieldByName("Started");
  struct Case {
    bool required;
    int field;         // the field the caret is put on (4: the hour)
    const char* text;  // what the picker shows after Delete
    int current;       // the field selected afterwards
  } cases[] = {
      {true, 4, "2024-03-01", 3},
      {false, 5, "2024-03-01", 3},
      {true, 2, "2024-03-01 08:30:00", 2},
      {false, 2, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d %d", {c.required ? 1 : 0, c.field}));
    Shifts->Cancel();
    Shifts->First();
    started->Required = c.required;
    picker->SetFocus();
    Application->ProcessMessages();
    Key(VK_HOME, SIM_SHIFT);  // all selected: Right then starts from field 1
    for (int i = 1; i < c.field; ++i) Key(VK_RIGHT);
    ASSERT_EQ(picker->CurrentField(), c.field);
    Key(VK_DELETE);
    EXPECT_EQ(picker->Text(), c.text);
    EXPECT_EQ(picker->CurrentField(), c.current);
    if (c.current == 3) {
      EXPECT_EQ(picker->SelStart(), 8);
      EXPECT_EQ(picker->SelLength(), 2);
      EXPECT_EQ(Shifts->State(), dsEdit);
      // The time is gone from the text: a second Delete on the required
      // field has no time field left and is refused.
      if (c.required) {
        Key(VK_DELETE);
        EXPECT_EQ(picker->Text(), "2024-03-01");
      }
      Shifts->Post();
      EXPECT_EQ(static_cast<double>(started->AsDateTime()), static_cast<double>(EncodeDate(2024, 3, 1)));
      Shifts->Edit();
      started->SetAsDateTime(EncodeDateTime(2024, 3, 1, 8, 30, 0, 0));
      Shifts->Post();
    }
  }
  // Shown as a time, the date-time field keeps its date when cleared.
  Shifts->Cancel();
  started->Required = false;
  picker->SetDisplayFormat("hh:nn");
  picker->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(picker->Text(), "08:30");
  Key(VK_DELETE);
  EXPECT_EQ(picker->Text(), "");
  EXPECT_EQ(static_cast<double>(picker->DateTime()), static_cast<double>(EncodeDate(2024, 3, 1)));
}

// The picker answers the data-link query with its link, hands dataset
// actions to its data source, and a framed picker places its text by the
// frame's margins alone, also after a font change.
TEST_F(PickerDbTest, LinkQueriesActionsAndFramedFonts) {
  TwwDBDateTimePicker* picker = BoundPicker();
  TFieldDataLink* link = GetControlDataLink(picker);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Field(), Shifts->FieldByName("Started"));
  auto* next = new TDataSetNext(Form.get());
  EXPECT_TRUE(picker->UpdateAction(next));
  EXPECT_TRUE(next->Enabled());
  EXPECT_TRUE(picker->ExecuteAction(next));
  EXPECT_EQ(Shifts->FieldByName("Id")->AsInteger(), 2);
  picker->Frame()->SetEnabled(true);
  picker->Font()->SetSize(14);
  Application->ProcessMessages();
  EXPECT_EQ(SendMessage(picker->Handle(), EM_GETMARGINS, 0, 0), 0);
  TRect margins{};
  picker->Frame()->GetTextMargins(margins);
  RECT r{};
  SendMessage(picker->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, margins.left);
  EXPECT_EQ(r.right, picker->ButtonHolder()->Left() - 1);
}

// A character typed into the grid's picker reaches the grid's key-press
// event first; the picker still takes the digit into the field.
TEST_F(PickerDbTest, TheGridSeesATypedCharacterFirst) {
  TKeyLog log;
  TwwDBGrid* grid = ShiftGrid();
  grid->OnKeyPress = TKeyPressEvent(&log, &TKeyLog::KeyPress);
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  Key(VK_F2);
  Key(VK_F2);
  ASSERT_TRUE(picker->Focused());
  log.Chars.clear();
  for (BYTE k : {BYTE('2'), BYTE('0'), BYTE('2'), BYTE('3')}) Key(k);
  EXPECT_EQ(log.Chars, "2023");
  EXPECT_EQ(log.CharSender, grid);
  EXPECT_TRUE(picker->Focused());
  EXPECT_TRUE(picker->Text().starts_with("2023-03-01")) << picker->Text();
}

TEST_F(PickerDbTest, GridKeysAndF2) {
  TwwDBGrid* grid = ShiftGrid();
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  Key(VK_F2);  // the grid hands the cell to the picker
  ASSERT_TRUE(picker->Focused());
  Key(VK_F2);  // editing starts at the first field
  EXPECT_EQ(picker->SelStart(), 0);
  EXPECT_EQ(picker->SelText(), "2024");
  Key(VK_UP);  // a field is selected: the year steps
  EXPECT_TRUE(picker->Text().starts_with("2025-03-01"));
  Key(VK_ESCAPE);  // undone, and the grid has the focus again
  EXPECT_TRUE(picker->Text().starts_with("2024-03-01"));
  EXPECT_TRUE(grid->Focused());
  Key(VK_F2);
  Key(VK_F2);
  Key(VK_UP);
  EXPECT_TRUE(picker->Text().starts_with("2025-03-01"));
  Key(VK_DOWN, SIM_CONTROL);  // Ctrl with an arrow moves the grid
  EXPECT_TRUE(grid->Focused());
  EXPECT_NE(Shifts->FieldByName("Id")->AsInteger(), 1);
  Shifts->First();
  EXPECT_TRUE(Shifts->FieldByName("Started")->AsString().starts_with("2025-03-01"));
  // Enter in the cell's picker belongs to the grid.
  Application->ProcessMessages();
  Key(VK_F2);
  ASSERT_TRUE(picker->Focused());
  Key(VK_RETURN);
  EXPECT_TRUE(grid->Focused());
}

// The button's glyph goes to the form file only for a custom button: the
// flat arrow's own glyph is not written.
TEST_F(PickerTest, OnlyACustomGlyphIsWritten) {
  Picker->SetName("dtpDay");
  Picker->ButtonEffects()->SetFlat(true);
  ASSERT_FALSE(Picker->ButtonGlyph()->Empty());
  EXPECT_EQ(WriteComponentText(Picker).find("ButtonGlyph"), String::npos);
  TBitmap dots;
  dots.SetSize(5, 5);
  Picker->SetButtonStyle(cbsCustom);
  Picker->SetButtonGlyph(&dots);
  EXPECT_NE(WriteComponentText(Picker).find("ButtonGlyph"), String::npos);
}

}  // namespace

// A digit that completes its field alone changes the value, not only the
// text: the month then keeps its day within the month's length.
TEST_F(PickerTest, ADigitThatCompletesItsFieldAloneIsTheValue) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-mm-dd");
  Picker->SetDateTime(EncodeDate(2024, 1, 31));
  Type(">2");
  EXPECT_EQ(Picker->Text(), "2024-02-29");
  EXPECT_EQ(static_cast<double>(Picker->Date()), static_cast<double>(EncodeDate(2024, 2, 29)));
}

namespace {
// Refuses every value written to the field it validates.
class TRefuser : public TObject {
 public:
  void Validate(TField*) { throw Exception("开始时间不能改"); }
};

// Refuses the first few writes and counts every one: a write tried again
// for each box that tells of a refusal ends soon instead of for ever.
class TCountingRefuser : public TObject {
 public:
  int Calls = 0;
  void Validate(TField*) {
    if (++Calls <= 5) throw Exception("开始时间不能改");
  }
};
}  // namespace

// A bound picker "yyyy-mm-dd hh:nn": each field completed by one digit is
// written to the record when the picker is left.
TEST_F(PickerDbTest, ADigitThatCompletesItsFieldAloneReachesTheRecord) {
  Run("UPDATE Shift SET Started = '2024-03-15 08:30:00' WHERE Id = 1");
  Shifts->Close();
  Shifts->Open();
  struct Case {
    int Rights;  // field: 1 more than the Right presses
    BYTE Digit;
    TDateTime Stored;
  } cases[] = {
      {1, '4', EncodeDateTime(2024, 4, 15, 8, 30, 0, 0)},
      {2, '7', EncodeDateTime(2024, 3, 7, 8, 30, 0, 0)},
      {3, '9', EncodeDateTime(2024, 3, 15, 9, 30, 0, 0)},
      {4, '7', EncodeDateTime(2024, 3, 15, 8, 7, 0, 0)},
  };
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 100, 24);
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  TField* started = Shifts->FieldByName("Started");
  for (const Case& c : cases) {
    const TDateTime before = started->AsDateTime();
    picker->SetFocus();
    Application->ProcessMessages();
    for (int i = 0; i < c.Rights; ++i) Key(VK_RIGHT);
    Key(c.Digit);
    EXPECT_EQ(picker->Text(), FormatDateTime("yyyy-mm-dd hh:nn", c.Stored)) << c.Rights;
    Key(VK_TAB);
    EXPECT_TRUE(other->Focused());
    ASSERT_EQ(Source->State(), dsEdit) << c.Rights;
    Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", started->AsDateTime()),
              FormatDateTime("yyyy-mm-dd hh:nn:ss", c.Stored))
        << c.Rights;
    Shifts->Edit();
    started->SetAsDateTime(before);
    Shifts->Post();
  }
}

// A field typed in part (one digit of two, two of a four-digit year) while
// the record is posted from elsewhere, the focus staying in the picker: the
// record gets the date the digits make so far.
TEST_F(PickerDbTest, APartlyTypedFieldIsWrittenWithTheRecord) {
  Run("UPDATE Shift SET Started = '2024-03-15 08:30:00' WHERE Id = 1");
  Shifts->Close();
  Shifts->Open();
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  TField* started = Shifts->FieldByName("Started");
  struct Case {
    int Rights;
    const char* Digits;
    TDateTime Stored;
  } cases[] = {
      {2, "1", EncodeDateTime(2024, 3, 1, 8, 30, 0, 0)},
      {0, "20", EncodeDateTime(2020, 3, 15, 8, 30, 0, 0)},
      {3, "1", EncodeDateTime(2024, 3, 15, 1, 30, 0, 0)},
  };
  for (const Case& c : cases) {
    picker->SelectAll();
    for (int i = 0; i < c.Rights; ++i) Key(VK_RIGHT);
    for (const char* d = c.Digits; *d; ++d) Key(static_cast<BYTE>(*d));
    ASSERT_EQ(Source->State(), dsEdit) << c.Digits;
    ASSERT_TRUE(picker->Focused());
    Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", started->AsDateTime()), FormatDateTime("yyyy-mm-dd hh:nn", c.Stored))
        << c.Rights << " " << c.Digits;
    Shifts->Edit();
    started->SetAsDateTime(EncodeDateTime(2024, 3, 15, 8, 30, 0, 0));
    Shifts->Post();
    Application->ProcessMessages();
  }
}

// A year typed in part that makes a date beyond the limits is not written
// with the record: the record keeps the date it had.
TEST_F(PickerDbTest, APartlyTypedYearBeyondTheLimitsIsNotWritten) {
  Run("UPDATE Shift SET Started = '2024-03-15 08:30:00' WHERE Id = 1");
  Shifts->Close();
  Shifts->Open();
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  picker->SetMinDate(EncodeDate(2024, 1, 1));
  picker->SetMaxDate(EncodeDate(2024, 12, 31));
  TField* started = Shifts->FieldByName("Started");
  for (const char* digits : {"20", "30", "202"}) {
    picker->SelectAll();
    for (const char* d = digits; *d; ++d) Key(static_cast<BYTE>(*d));
    ASSERT_TRUE(picker->Focused());
    if (Source->State() == dsEdit) Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", started->AsDateTime()), "2024-03-15 08:30") << digits;
    Shifts->Edit();
    started->SetAsDateTime(EncodeDateTime(2024, 3, 15, 8, 30, 0, 0));
    Shifts->Post();
    Application->ProcessMessages();
  }
}

// On 29 February a year that has no such day is refused, whether all four
// digits are typed or three are typed and the field is left: the record
// keeps its date. A leap year is taken. Three digits are the year as
// written, on an ordinary day too: "018" is the year 18, which lies before
// the first day the picker holds, never 2018.
TEST_F(PickerDbTest, AYearWithoutTheDayIsRefused) {
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  auto* next = new TEdit(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(10, 50, 100, 24);
  TField* started = Shifts->FieldByName("Started");
  const TDateTime leapDay = EncodeDateTime(2024, 2, 29, 8, 30, 0, 0);
  const TDateTime ordinaryDay = EncodeDateTime(2024, 3, 15, 8, 30, 0, 0);
  const struct {
    TDateTime Start;
    const char* Digits;
    const char* Stored;
  } cases[] = {
      {leapDay, "2023", "2024-02-29 08:30"},
      {leapDay, "018", "2024-02-29 08:30"},
      {ordinaryDay, "018", "2024-03-15 08:30"},
      {leapDay, "2028", "2028-02-29 08:30"},
      {ordinaryDay, "2018", "2018-03-15 08:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.Digits) + " on " + FormatDateTime("yyyy-mm-dd", c.Start));
    Shifts->Edit();
    started->SetAsDateTime(c.Start);
    Shifts->Post();
    Application->ProcessMessages();
    picker->SetFocus();
    Application->ProcessMessages();
    picker->SelectAll();
    for (const char* d = c.Digits; *d; ++d) Key(static_cast<BYTE>(*d));
    Key(VK_TAB);
    ASSERT_TRUE(next->Focused());
    if (Source->State() == dsEdit) Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", started->AsDateTime()), c.Stored);
  }
}

// A year typed in part on 29 February is checked with the whole date
// however the field is finished: Tab, Enter, Left, Right, a click on
// another control, or a paste (of a text that is no date) followed by Tab.
// One or two digits are a year of the epoch's century (1950: 2000 to 2049);
// a year without 29 February is refused and the record keeps its date, a
// leap year is taken. The day is never cut to the 28th. In the two-digit
// year field a second digit that makes no date is refused at the key, so
// the first digit is what is left to finish.
TEST_F(PickerDbTest, AYearTypedInPartIsCheckedWithTheWholeDate) {
  TwwDBDateTimePicker* picker = BoundPicker();
  auto* next = new TEdit(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(10, 50, 100, 24);
  Form->Show();
  TField* started = Shifts->FieldByName("Started");
  const TDateTime leapDay = EncodeDateTime(2024, 2, 29, 8, 30, 0, 0);
  const struct {
    const char* Format;
    int Rights;  // Right presses from the first field to the year
    const char* Digits;
    int LeftInField;  // the number the digits left in the field make
  } years[] = {
      {"yyyy-mm-dd hh:nn", 0, "01", 1},  {"yyyy-mm-dd hh:nn", 0, "1", 1}, {"yyyy-mm-dd hh:nn", 0, "4", 4},
      {"yyyy-mm-dd hh:nn", 0, "28", 28}, {"dd/mm/yy hh:nn", 2, "23", 2},  {"dd/mm/yy hh:nn", 2, "3", 3},
      {"dd/mm/yy hh:nn", 2, "4", 4},    {"yyyy-mm-dd hh:nn", 0, "202", 202}, {"yyyy-mm-dd hh:nn", 0, "2025", 2025},
      {"yyyy-mm-dd hh:nn", 0, "2028", 2028},
  };
  enum Finish { Tab, Enter, Left, Right, ClickAway, Paste };
  const char* finishNames[] = {"Tab", "Enter", "Left", "Right", "click away", "paste"};
  for (const auto& y : years)
    for (Finish finish : {Tab, Enter, Left, Right, ClickAway, Paste}) {
      SCOPED_TRACE(String(y.Format) + " " + y.Digits + " " + finishNames[finish]);
      Shifts->Edit();
      started->SetAsDateTime(leapDay);
      Shifts->Post();
      picker->SetDisplayFormat(y.Format);
      picker->SetFocus();
      Application->ProcessMessages();
      ASSERT_TRUE(picker->Focused());
      picker->SelectAll();
      for (int i = 0; i < y.Rights; ++i) Key(VK_RIGHT);
      for (const char* d = y.Digits; *d; ++d) Key(static_cast<BYTE>(*d));
      switch (finish) {
        case Tab: Key(VK_TAB); break;
        case Enter: Key(VK_RETURN); break;
        case Left: Key(VK_LEFT); break;
        case Right: Key(VK_RIGHT); break;
        case ClickAway:
          SimulateClick(next->Handle(), 5, 5);
          for (int i = 0; i < 4; ++i) Application->ProcessMessages();
          break;
        case Paste:
          SetClipboardText("no date");
          Key('V', SIM_CONTROL);
          break;
      }
      if (picker->Focused()) Key(VK_TAB);
      ASSERT_TRUE(next->Focused());
      if (Source->State() == dsEdit) Shifts->Post();
      // Three digits or more are the year as typed.
      const int year = std::strlen(y.Digits) >= 3 ? y.LeftInField : 2000 + y.LeftInField;  // epoch 1950
      const TDateTime expected = IsLeapYear(year) ? EncodeDateTime(year, 2, 29, 8, 30, 0, 0) : leapDay;
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", started->AsDateTime()), FormatDateTime("yyyy-mm-dd hh:nn", expected));
      // The picker shows the date stored, never the digits it refused.
      EXPECT_EQ(picker->Text(), FormatDateTime(y.Format, started->AsDateTime()));
    }
}

// F2 leaves a year typed in part as every key that leaves the field does:
// finished with the whole date's check, in the bound picker (then Tab) and
// in the grid's cell picker (then Ctrl+Down to the next row). One or two
// digits are a year of the epoch's century (1950: 2000 to 2049), three the
// year as written (018 is the year 18, before the first day a picker holds:
// refused); digits typed after F2 begin the year afresh.
TEST_F(PickerDbTest, F2FinishesAYearTypedInPart) {
  const TDateTime ordinaryDay = EncodeDateTime(2024, 3, 15, 8, 30, 0, 0);
  const struct {
    const char* Format;
    int Rights;  // Right presses from the first field to the year
    const char* Before;  // digits typed before F2
    const char* After;   // and after it
    int Year;            // the year stored
  } cases[] = {
      {"yyyy-mm-dd hh:nn", 0, "23", "", 2023},  {"yyyy-mm-dd hh:nn", 0, "2", "", 2002},
      {"yyyy-mm-dd hh:nn", 0, "018", "", 2024}, {"yyyy-mm-dd hh:nn", 0, "2", "5", 2005},
      {"yyyy-mm-dd hh:nn", 0, "202", "", 2024}, {"dd/mm/yy hh:nn", 2, "2", "", 2002},
      {"dd/mm/yy hh:nn", 2, "2", "5", 2005},
  };
  TField* started = Shifts->FieldByName("Started");
  auto startFrom = [&] {
    Shifts->First();
    Shifts->Edit();
    started->SetAsDateTime(ordinaryDay);
    Shifts->Post();
    Application->ProcessMessages();
  };
  auto storedYear = [&] {
    Shifts->First();
    return YearOf(started->AsDateTime());
  };
  {
    TwwDBDateTimePicker* picker = BoundPicker();
    auto* next = new TEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 100, 24);
    for (const auto& c : cases) {
      SCOPED_TRACE(String("bound ") + c.Format + " " + c.Before + " F2 " + c.After);
      startFrom();
      picker->SetDisplayFormat(c.Format);
      picker->SetFocus();
      Application->ProcessMessages();
      picker->SelectAll();
      for (int i = 0; i < c.Rights; ++i) Key(VK_RIGHT);
      for (const char* d = c.Before; *d; ++d) Key(static_cast<BYTE>(*d));
      Key(VK_F2);
      for (const char* d = c.After; *d; ++d) Key(static_cast<BYTE>(*d));
      Key(VK_TAB);
      ASSERT_TRUE(next->Focused());
      if (Source->State() == dsEdit) Shifts->Post();
      EXPECT_EQ(storedYear(), c.Year);
      EXPECT_EQ(FormatDateTime("mm-dd hh:nn", started->AsDateTime()), "03-15 08:30");
    }
    delete picker;
    delete next;
  }
  // The grid's picker shows the year first; F2 there begins the first field.
  TwwDBGrid* grid = ShiftGrid();
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  for (const auto& c : cases) {
    if (c.Rights) continue;
    SCOPED_TRACE(String("grid ") + c.Before + " F2 " + c.After);
    startFrom();
    grid->SetFocus();
    Application->ProcessMessages();
    Key(VK_F2);  // the grid hands the cell to the picker
    ASSERT_TRUE(picker->Focused());
    Key(VK_F2);  // the first field, the year
    ASSERT_EQ(picker->SelText(), "2024");
    for (const char* d = c.Before; *d; ++d) Key(static_cast<BYTE>(*d));
    Key(VK_F2);
    for (const char* d = c.After; *d; ++d) Key(static_cast<BYTE>(*d));
    Key(VK_DOWN, SIM_CONTROL);  // to the next row: the record is written
    EXPECT_TRUE(grid->Focused());
    if (Source->State() == dsEdit) Shifts->Post();
    EXPECT_EQ(storedYear(), c.Year);
  }
}

// A date-only picker on a date-time field, cleared and left, clears the
// field: the time the field held is no date.
TEST_F(PickerDbTest, ClearingADateOfADateTimeFieldStoresNull) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 100, 24);
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd");
  ASSERT_TRUE(picker->IsDateOnly());
  picker->SelectAll();
  Key(VK_DELETE);
  EXPECT_EQ(picker->Text(), "");
  Key(VK_TAB);
  ASSERT_EQ(Source->State(), dsEdit);
  Shifts->Post();
  EXPECT_TRUE(Shifts->FieldByName("Started")->IsNull()) << Shifts->FieldByName("Started")->AsString();
}

// A paste into a picker whose field is null keeps the limits.
TEST_F(PickerDbTest, APasteOnANullFieldKeepsTheLimits) {
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd");
  picker->SetMinDate(EncodeDate(2025, 1, 1));
  Shifts->Locate("Id", 2, {});
  Application->ProcessMessages();
  ASSERT_EQ(picker->Text(), "");
  SetClipboardText("2020-06-01");
  Key('V', SIM_CONTROL);
  EXPECT_EQ(picker->Text(), "");
  if (Source->State() == dsEdit) Shifts->Post();
  EXPECT_TRUE(Shifts->FieldByName("Started")->IsNull());
  SetClipboardText("2026-06-01");
  Key('V', SIM_CONTROL);
  EXPECT_EQ(picker->Text(), "2026-06-01");
}

// A record that refuses the value at focus exit tells the person why; the
// picker keeps the focus.
TEST_F(PickerDbTest, ARefusedWriteAtFocusExitIsReported) {
  TCountingRefuser refuser;
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 100, 24);
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd");
  Shifts->FieldByName("Started")->OnValidate = TFieldNotifyEvent(&refuser, &TCountingRefuser::Validate);
  picker->SelectAll();
  Key(VK_RIGHT);
  Key(VK_UP);  // the month steps on
  ASSERT_EQ(Source->State(), dsEdit);
  std::vector<String> boxes = AnsweringBoxes([&] { Key(VK_TAB); });
  // One write, one box: the box taking the focus tries no second write.
  EXPECT_EQ(refuser.Calls, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("开始时间不能改"), std::string::npos) << boxes[0];
  EXPECT_TRUE(picker->Focused());
  Shifts->FieldByName("Started")->OnValidate = TFieldNotifyEvent();
  Shifts->Cancel();
}

// A click on a grey day of the next month in the drop-down takes that day,
// though the calendar has turned to its month before the release.
TEST_F(PickerTest, AGreyDayClickedInTheDropDownIsTheDateTaken) {
  Picker->SetUnboundDataType(wwDTEdtDate);
  Picker->SetDisplayFormat("yyyy-MM-dd");
  Picker->SetDateTime(EncodeDate(2024, 5, 10));
  SimulateClick(Picker->ButtonHolder()->Handle(), 3, 3);
  Pump();
  ASSERT_TRUE(Picker->IsDroppedDown());
  POINT at{};
  ASSERT_TRUE(FindDay(Picker->Calendar()->Handle(), 2024, 6, 2, at));
  SimulateClick(Picker->Calendar()->Handle(), at.x, at.y);
  Pump();
  EXPECT_FALSE(Picker->IsDroppedDown());
  EXPECT_EQ(Picker->Text(), "2024-06-02");
}

// In the calendar on its own, a press on a grey day that turns the page and
// a release one pixel away select the day pressed.
TEST_F(CalendarTest, AGreyDayPressedAndReleasedBesideItIsTheDay) {
  Cal->ApplyDateTime(EncodeDate(2024, 5, 10));
  Pump();
  POINT at{};
  ASSERT_TRUE(FindDay(Cal->Handle(), 2024, 6, 2, at));
  ClientToScreen(Cal->Handle(), &at);
  SimulateMouseMove(at.x, at.y);
  SimulateMouseDown(at.x, at.y);
  Pump();
  SimulateMouseMove(at.x + 1, at.y);
  Pump();
  SimulateMouseUp(at.x + 1, at.y);
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Cal->Date()), "2024-06-02");
}

// The calendar's own names (Date, MinDate, MaxDate, FirstDayOfWeek with its
// wwdow values, OnChange) are its own, in code and in a form: the limits
// hold for the page keys, whose change is told.
TEST_F(CalendarTest, ThePartsNamesAreTheCalendarsOwn) {
  Cal->ApplyDateTime(EncodeDateTime(2024, 5, 10, 9, 30, 0, 0));
  Cal->SetDate(EncodeDate(2024, 5, 11));  // the time of day stays
  Cal->SetMaxDate(EncodeDate(2024, 5, 20));
  EXPECT_EQ(static_cast<double>(Cal->MaxLimit()), static_cast<double>(EncodeDate(2024, 5, 20)));
  Cal->SetFocus();
  Pump();
  const int before = Changes.Count;
  std::vector<String> boxes = AnsweringBoxes([&] {
    SimulateKey(VK_NEXT);
    Pump();
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Cal->Date()), "2024-05-20 09:30");
  EXPECT_GT(Changes.Count, before);
  EXPECT_THROW(Cal->SetDate(EncodeDate(2024, 6, 1)), EDateTimeError);
  Cal->SetName("Cal");
  ReadComponentText("object Cal: TwwMonthCalendar\n"
                    "  MinDate = 45292.0\n"  // 2024-01-01
                    "  MaxDate = 45657.0\n"  // 2024-12-31
                    "  FirstDayOfWeek = wwdowSunday\n"
                    "end\n",
                    Cal, Form.get());
  Pump();
  EXPECT_EQ(static_cast<double>(Cal->MinLimit()), static_cast<double>(EncodeDate(2024, 1, 1)));
  EXPECT_EQ(static_cast<double>(Cal->MaxLimit()), static_cast<double>(EncodeDate(2024, 12, 31)));
  EXPECT_EQ(Cal->FirstDayOfWeek(), wwdowSunday);
  EXPECT_EQ(SendMessage(Cal->Handle(), MCM_GETFIRSTDAYOFWEEK, 0, 0) & 0xFFFF, 6);
}

// PageDown in December 9999 (and PageUp in January of the year 1) stays on
// the last (first) day there is, with no error.
TEST_F(CalendarTest, ThePageKeysStopAtTheLastDayThereIs) {
  Cal->SetDate(EncodeDate(9999, 12, 15));
  Cal->SetFocus();
  Pump();
  std::vector<String> boxes = AnsweringBoxes([&] {
    SimulateKey(VK_NEXT);
    Pump();
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Cal->Date()), "9999-12-31");
}

// A week is numbered by its Thursday, on whatever day the rows start.
TEST(MonthCalendarTest, WeekNumbersForEveryFirstDayOfTheWeek) {
  struct Case {
    TDateTime RowStart;
    int Week;
  } cases[] = {
      {EncodeDate(2025, 12, 28), 1},   // Sunday to Saturday, Thursday 2026-01-01
      {EncodeDate(2025, 12, 29), 1},   // Monday
      {EncodeDate(2024, 12, 29), 1},   // Sunday, Thursday 2025-01-02
      {EncodeDate(2020, 12, 27), 53},  // Sunday, Thursday 2020-12-31
      {EncodeDate(2026, 1, 3), 2},     // Saturday, Thursday 2026-01-08
      {EncodeDate(2024, 6, 9), 24},    // Sunday, Thursday 2024-06-13
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonthCalWeekOfRow(c.RowStart.Val), c.Week) << FormatDateTime("yyyy-mm-dd", c.RowStart);
}

// Shift+Right past MaxSelectCount keeps the range the calendar shows.
TEST_F(CalendarTest, ARangeLongerThanMaxSelectCountIsNotStored) {
  Cal->SetOptions(TwwMonthOptions{mdoMultiSelect});
  Cal->SetMaxSelectCount(3);
  Cal->ApplyDateTime(EncodeDate(2024, 6, 10));
  Cal->SetFocus();
  Pump();
  for (int i = 0; i < 5; ++i) SimulateKey(VK_RIGHT, SIM_SHIFT);
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Cal->RangeStart()), "2024-06-10");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Cal->RangeEnd()), "2024-06-12");
}

// A day the control's own keys reach before 1899-12-31 (without a minimum)
// is not taken: the value stays on 1899-12-31.
TEST_F(CalendarTest, TheControlsOwnKeysKeepTheFirstDay) {
  Cal->SetDate(EncodeDate(1899, 12, 31));
  Cal->SetFocus();
  Pump();
  SimulateKey(VK_HOME);
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Cal->Date()), "1899-12-31");
}
// A year partly typed when the calendar is opened is completed as leaving
// would complete it: Escape on the calendar shows that date, never the
// typed digit alone, and the record stores what is shown.
TEST_F(PickerDbTest, APartlyTypedYearIsCompletedWhenTheCalendarOpens) {
  TwwDBDateTimePicker* picker = BoundPicker();
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 100, 24);
  struct Case {
    const char* name;
    BYTE key;
    UINT mods;
  } cases[] = {{"F4", VK_F4, 0}, {"Alt+Down", VK_DOWN, SIM_ALT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(picker->Text(), "2024-03-01 08:30:00");
    Key('4');
    ASSERT_EQ(picker->Text(), "4-03-01 08:30:00");
    Key(c.key, c.mods);
    ASSERT_TRUE(picker->IsDroppedDown());
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->IsDroppedDown());
    EXPECT_EQ(picker->Text(), "2004-03-01 08:30:00");
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(picker->Text(), "2004-03-01 08:30:00");
    EXPECT_EQ(Shifts->FieldByName("Started")->AsString(), "2004-03-01 08:30:00");
    Shifts->Cancel();
    Application->ProcessMessages();
  }
}

// On an empty picker of a record that is not being edited, the first key
// starts from today and then does what it does on a filled picker: Right
// and Space move on to the month, Up, Down, Home and End change the year of
// today (not of the empty value the record reloads when it goes into edit).
TEST_F(PickerDbTest, TheFirstKeyOnAnEmptyPickerActsOnToday) {
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  TField* started = Shifts->FieldByName("Started");
  unsigned short y, m, d;
  DecodeDate(Date(), y, m, d);
  auto on = [&](int year, int month) {
    return FormatDateTime("yyyy-mm-dd", EncodeDate(year, month, std::min<int>(d, DaysInAMonth(year, month))));
  };
  struct Case {
    const char* name;
    BYTE key;
    String stored;
  } cases[] = {
      // Right or Space, then "0" and "5": the month is May.
      {"Right", VK_RIGHT, on(y, 5)},
      {"Space", VK_SPACE, on(y, 5)},
      {"Up", VK_UP, on(y + 1, m)},
      {"Down", VK_DOWN, on(y - 1, m)},
      {"End", VK_END, on(9999, m)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shifts->Locate("Id", 2, {});
    Application->ProcessMessages();
    ASSERT_EQ(picker->Text(), "");
    ASSERT_EQ(Source->State(), dsBrowse);
    Key(c.key);
    if (c.key == VK_RIGHT || c.key == VK_SPACE) {
      Key('0');
      Key('5');
    }
    ASSERT_EQ(Source->State(), dsEdit);
    Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", started->AsDateTime()), c.stored);
    Shifts->Edit();
    started->Clear();
    Shifts->Post();
  }
}

// A year begun with one digit makes a date that a post meanwhile takes;
// once the year is finished (Enter) or given up (Escape), a date pasted
// afterwards is what the record gets.
TEST_F(PickerDbTest, APastedDateIsPostedAfterAYearWasBegun) {
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  TField* started = Shifts->FieldByName("Started");
  for (BYTE end : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(end == VK_RETURN ? "Enter" : "Escape");
    picker->SelectAll();
    Key('2');
    Key(end);
    SetClipboardText("2025-01-01 10:15");
    Key('V', SIM_CONTROL);
    ASSERT_EQ(picker->Text(), "2025-01-01 10:15");
    ASSERT_EQ(Source->State(), dsEdit);
    Shifts->Post();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", started->AsDateTime()), "2025-01-01 10:15");
    Shifts->Edit();
    started->SetAsDateTime(EncodeDateTime(2024, 3, 1, 8, 30, 0, 0));
    Shifts->Post();
    Application->ProcessMessages();
  }
}

// A record shown afresh by a post or a cancel is selected whole: Backspace
// then clears the picker, as on a record just entered.
TEST_F(PickerDbTest, ARecordPostedOrCancelledIsSelectedWhole) {
  TwwDBDateTimePicker* picker = BoundPicker();
  picker->SetDisplayFormat("yyyy-mm-dd hh:nn");
  for (bool post : {true, false}) {
    SCOPED_TRACE(post ? "Post" : "Cancel");
    Key(VK_RIGHT);
    Key(VK_UP);
    ASSERT_EQ(picker->Text(), post ? "2024-04-01 08:30" : "2024-05-01 08:30");
    if (post) Shifts->Post();
    else Shifts->Cancel();
    Application->ProcessMessages();
    Key(VK_BACK);
    EXPECT_EQ(picker->Text(), "");
    Shifts->Cancel();
    Application->ProcessMessages();
  }
}
