// Dates, times and numbers read under the regional settings.
#include <gtest/gtest.h>

#include "Wwscan.h"
#include "rtl/SysUtils.h"

namespace {

// Sets the regional formats for one test and puts the program's back.
class ScanTest : public ::testing::Test {
 protected:
  // FormatSettings is one global record that Use overwrites, so the whole of it is copied before
  // each test body. TearDown runs even after a failed expectation, so the next test does not
  // inherit these formats.
  void SetUp() override { saved = FormatSettings; }
  void TearDown() override { FormatSettings = saved; }
  // Changes only the date pattern and separator; the time, decimal and month name settings stay as
  // the program has them.
  static void Use(const char* shortDate, char dateSep) {
    FormatSettings.ShortDateFormat = shortDate;
    FormatSettings.DateSeparator = dateSep;
  }
  TFormatSettings saved;
};

// Writes the dash literally whatever DateSeparator holds, so one form of expected date serves
// every order in the tables.
String DateText(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

TEST_F(ScanTest, DatesUnderTheRegionalOrder) {
  const int year = CurrentYear();
  // The rows pin the limits of the reading. Two-digit years turn at 50: 49 gives 2049, 50 gives
  // 1950. Blanks around the parts pass, but a separator other than the one set does not. The day
  // is checked against its month and year, so 29/2 passes in 2024 and fails in 2023.
  const struct {
    const char* Format;
    char Sep;
    const char* Text;
    const char* Date;  // nullptr: not a date text
  } cases[] = {
      {"yyyy-MM-dd", '-', "2024-3-5", "2024-03-05"},
      {"yyyy-MM-dd", '-', "2024-03-05", "2024-03-05"},
      {"yyyy-MM-dd", '-', " 2024 - 3 - 5 ", "2024-03-05"},
      {"yyyy-MM-dd", '-', "49-1-2", "2049-01-02"},
      {"yyyy-MM-dd", '-', "50-1-2", "1950-01-02"},
      {"yyyy-MM-dd", '-', "24-10-07", "2024-10-07"},
      {"yyyy-MM-dd", '-', "59-12-18", "1959-12-18"},
      {"yyyy-MM-dd", '-', "2024-2-30", nullptr},
      {"yyyy-MM-dd", '-', "2024-13-1", nullptr},
      {"yyyy-MM-dd", '-', "2024/3/5", nullptr},
      {"yyyy-MM-dd", '-', "2024-3-5x", nullptr},
      {"yyyy-MM-dd", '-', "20245-3-5", nullptr},
      {"d/M/yy", '/', "5/3/24", "2024-03-05"},
      {"d/M/yy", '/', "31/4/2024", nullptr},
      {"d/M/yy", '/', "29/2/2023", nullptr},
      {"d/M/yy", '/', "29/2/2024", "2024-02-29"},
      {"M/d/yyyy", '/', "3/5/2024", "2024-03-05"},
      {"d-MMM-yyyy", '-', "5-Mar-2024", "2024-03-05"},
  };
  for (const auto& c : cases) {
    Use(c.Format, c.Sep);
    EXPECT_EQ(IsDateText(c.Text), c.Date != nullptr) << c.Format << " " << c.Text;
    if (c.Date) {
      EXPECT_EQ(DateText(DateFromText(c.Text)), c.Date) << c.Text;
    }
  }
  Use("d/M/yy", '/');
  // A text without a year takes the current one.
  EXPECT_EQ(DateText(DateFromText("5/3")), IntToStr(year) + "-03-05");
  // A date followed by something else is no date text, but its date reads.
  Use("yyyy-MM-dd", '-');
  EXPECT_FALSE(IsDateText("2024-3-5x"));
  EXPECT_EQ(DateText(DateFromText("2024-3-5x")), "2024-03-05");
  TDateTime d;
  // With 1990 as the base, 30 becomes 2030, since 1930 would lie before it.
  EXPECT_TRUE(DateAtStartWithBase("30-1-1", 1990, d));
  EXPECT_EQ(DateText(d), "2030-01-01");
}

TEST_F(ScanTest, TimesAndDateTimes) {
  Use("yyyy-MM-dd", '-');
  // Noon and midnight are the odd cases: 12:30 PM stays 45000 seconds, while 12:30 AM drops to
  // 1800. An hour of 13 cannot carry PM, and an hour alone is no time.
  const struct {
    const char* Text;
    int Seconds;  // -1: not a time text
  } cases[] = {
      {"12:30", 12 * 3600 + 30 * 60},   {"13:30", 13 * 3600 + 30 * 60}, {"12:30 PM", 12 * 3600 + 30 * 60},
      {"12:30 AM", 30 * 60},            {"1:05:09 pm", 13 * 3600 + 5 * 60 + 9},
      {"13:30 PM", -1},                 {"10:15:", -1},                 {"24:00", -1},
      {"10:60", -1},                    {"10", -1},                     {"08:00:00", 8 * 3600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTimeText(c.Text), c.Seconds >= 0) << c.Text;
    if (c.Seconds >= 0) {
      // A time is a fraction of a day, so 08:00:00 is a third, which binary cannot hold exactly;
      // rounding after scaling to seconds makes the comparison exact.
      EXPECT_EQ(Round(TimeFromText(c.Text) * 86400.0), c.Seconds) << c.Text;
    }
  }
  EXPECT_TRUE(IsDateTimeText("2024-03-05 08:09:10"));
  EXPECT_FALSE(IsDateTimeText("2024-03-05"));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DateTimeFromText("2024-03-05 08:09:10")), "2024-03-05 08:09:10");
  // The hour without minutes spoils the whole text: the result is 0, not the date half alone.
  EXPECT_EQ(DateTimeFromText("2024-03-05 8"), 0.0);
}

TEST_F(ScanTest, IntegerAndFloatTexts) {
  // Empty text counts as a number here and in the float table below, but a sign without digits
  // does not.
  const std::pair<const char*, bool> integers[] = {{"-5", true}, {"-", false}, {"5-", false}, {"", true},
                                                   {"007", true}, {"1.0", false}, {"--1", false}};
  for (const auto& [text, ok] : integers) EXPECT_EQ(IsIntegerText(text), ok) << text;
  const std::pair<const char*, bool> floats[] = {{"", true}, {"12.5", true}, {"-0.25", true},
                                                 {"1e3", true}, {"12,5", false}, {"abc", false}};
  for (const auto& [text, ok] : floats) EXPECT_EQ(IsFloatText(text), ok) << text;
}

TEST_F(ScanTest, CaretParts) {
  Use("yyyy-MM-dd", '-');
  // Caret counts the characters to its left: 5 in "2024-03-05" is just past the first dash, hence
  // the month. At 10, after the day's last digit, the hour is already meant.
  const struct {
    const char* Text;
    int Caret;
    bool TimeOnly;
    int Part;
  } cases[] = {
      {"2024-03-05", 0, false, dpYear},     {"2024-03-05", 5, false, dpMonth},
      {"2024-03-05", 8, false, dpDay},      {"2024-03-05 10:20:30", 10, false, dpHour},
      {"2024-03-05 10:20:30", 14, false, dpMinute}, {"2024-03-05 10:20:30", 17, false, dpSecond},
      {"10:20:30 PM", 2, true, dpHour},     {"10:20:30 PM", 4, true, dpMinute},
      {"10:20:30 PM", 7, true, dpSecond},   {"10:20:30 PM", 10, true, dpAmPm},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateTimePartAt(c.Caret, c.Text, c.TimeOnly), c.Part) << c.Text << " @" << c.Caret;
  Use("d/M/yy", '/');
  // The same caret position names a different part once the order changes: 0 is the day here and
  // the month under "M/d/yy".
  EXPECT_EQ(DatePartAtCaret(0, "5/3/24", false), dpDay);
  EXPECT_EQ(DatePartAtCaret(2, "5/3/24", false), dpMonth);
  Use("M/d/yy", '/');
  EXPECT_EQ(DatePartAtCaret(0, "3/5/24", false), dpMonth);
  EXPECT_EQ(DatePartAtCaret(4, "3/5/24", false), dpYear);
  EXPECT_EQ(TimePartAt(0, "10:20"), dpHour);
  EXPECT_EQ(TimePartAt(4, "10:20"), dpMinute);
  EXPECT_EQ(DateOrderOf("yyyy-MM-dd"), doYMD);
  EXPECT_EQ(DateOrderOf("dd/MM/yy"), doDMY);
  // A pattern with no date letters falls back to month first.
  EXPECT_EQ(DateOrderOf("hh:nn"), doMDY);
}

TEST_F(ScanTest, NumbersShownWithADisplayFormat) {
  // The section after the semicolon shows how a negative looks, so "(12.50)" and "12.50-" both
  // read as -12.5. The yen literal is split because the 8 would otherwise be taken as part of the
  // hex escape.
  const struct {
    const char* Text;
    const char* Format;
    bool Ok;
    double Value;
  } cases[] = {
      {"(12.50)", "0.00;(0.00)", true, -12.5},
      {"12.50-", "0.00;0.00-", true, -12.5},
      {"-3.25", "", true, -3.25},
      {"1,234.50", "#,##0.00", true, 1234.5},
      {"\xEF\xBF\xA5" "8.00", "", true, 8.0},
      {"abc", "", false, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(FloatFromDisplayText(c.Text, value, c.Format), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    }
  }
  // Empty text succeeds yet leaves the number as it was, so the 7 set beforehand must survive.
  double kept = 7;
  EXPECT_TRUE(TextToNumberWithFormat("", kept, "0.00"));
  EXPECT_EQ(kept, 7);
}

}  // namespace
