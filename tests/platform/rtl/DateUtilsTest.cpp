/*
 * Exercises the calendar and clock functions around TDateTime, a double that counts days from
 * 1899-12-30 with the time of day as its fraction. Encoding and decoding are pinned first, then
 * calendar facts, steps and distances, and finally formatting and parsing. Many later tests build
 * their input with the encoders and compare formatted text, so a fault in EncodeDate or
 * FormatDateTime shows up in many places. Formatting and parsing also depend on the global
 * FormatSettings, which one test changes and must put back.
 */
#include "rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rtl/SysUtils.h"

namespace {

TEST(DateUtilsEncode, SerialNumbers) {
  struct Case {
    int Y, M, D;
    // Whole days, so the double is exact and can be compared with EXPECT_EQ. Day 0 is 1899-12-30,
    // which makes 1900-01-01 day 2 and earlier dates negative.
    double Serial;
  };
  const Case cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {2024, 1, 1, 45292}, {1899, 12, 29, -1},
                        {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D).Val, c.Serial) << c.Y << "-" << c.M << "-" << c.D;
    // Left unset on purpose of the call below: DecodeDate has to fill all three for the
    // comparisons to hold.
    unsigned short y, m, d;
    DecodeDate(c.Serial, y, m, d);
    EXPECT_EQ(y, c.Y);
    EXPECT_EQ(m, c.M);
    EXPECT_EQ(d, c.D);
  }
  EXPECT_EQ(EncodeTime(12, 0, 0, 0).Val, 0.5);
  // Before day 0 the whole part is the day and the fraction still counts forward from its
  // midnight: day -1 at 06:00 is -1 and 0.25 written together as -1.25, not the sum -0.75.
  // DecodeTime and DayOf have to undo it the same way.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Val, -1.25);
  unsigned short h, n, s, ms;
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(DayOf(-1.25), 29);
}

TEST(DateUtilsEncode, InvalidFieldsRaise) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 0, 1), EConvertError);
  // There is no year 0; the earliest date encoded above is 1 January of year 1.
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
  TDateTime dt;
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, dt));
  // 1900 divides by 100 but not by 400, so it has no 29 February. The Try form reports this by its
  // result where EncodeDate throws.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, dt));
}

TEST(DateUtilsDecode, MillisecondsRoundAcrossMidnight) {
  // A moment a hair before midnight, as stored doubles often are.
  const TDateTime almost = EncodeDate(2024, 3, 5).Val + 1 - 1e-10;
  // 1e-10 of a day is under 9 microseconds, so the time rounds up to a full 24 hours. The carry
  // must reach the date as well; rounding the time alone would print midnight of the 5th, a whole
  // day early.
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", almost), "2024-03-06 00:00:00.000");
  const TDateTime t = EncodeDateTime(2024, 3, 5, 23, 59, 59, 999);
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", t), "2024-03-05 23:59:59.999");
}

TEST(DateUtilsCalendar, Facts) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(EncodeDate(2024, 4, 10)), 30);
  // DayOfWeek counts from Sunday as 1 to Saturday as 7, while DayOfTheWeek counts from Monday as
  // 1. The Sunday 2024-03-10 is therefore 1 by the first and 7 by the second.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // a Monday
  EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10)), 1);  // a Sunday
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 3, 10)), 7);
  const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  EXPECT_EQ(YearOf(t), 2024);
  EXPECT_EQ(MonthOf(t), 3);
  EXPECT_EQ(DayOf(t), 5);
  EXPECT_EQ(HourOf(t), 14);
  EXPECT_EQ(MinuteOf(t), 7);
  EXPECT_EQ(SecondOf(t), 9);
  EXPECT_EQ(MilliSecondOf(t), 45);
  EXPECT_EQ(DateOf(t).Val, EncodeDate(2024, 3, 5).Val);
  // The end of a month is its last millisecond, not the midnight that begins its last day.
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", EndOfTheMonth(t)), "2024-03-31 23:59:59.999");
  EXPECT_EQ(StartOfTheMonth(t).Val, EncodeDate(2024, 3, 1).Val);
}

struct IncCase {
  TDateTime Result;
  String Expected;
};

TEST(DateUtilsArithmetic, IncrementsKeepTheClockExact) {
  const TDateTime t = EncodeDateTime(2024, 1, 31, 10, 30, 0, 0);
  // A step in months or years keeps the day where it exists and otherwise takes the last day of
  // the month: 31 January plus one month is 29 February in 2024 and 28 February in 2023. The step
  // below day 0 needs care: one second before 1899-12-30 is about -1.99999, while plainly
  // subtracting 1/86400 from 0 would read as one second after that midnight.
  const IncCase cases[] = {
      {IncMonth(t), "2024-02-29 10:30:00"},
      {IncMonth(EncodeDate(2023, 1, 31)), "2023-02-28 00:00:00"},
      {IncMonth(EncodeDate(2024, 3, 31), -1), "2024-02-29 00:00:00"},
      {IncMonth(EncodeDate(2024, 12, 15)), "2025-01-15 00:00:00"},
      {IncMonth(EncodeDate(2024, 1, 15), -13), "2022-12-15 00:00:00"},
      {IncYear(EncodeDate(2024, 2, 29)), "2025-02-28 00:00:00"},
      {IncDay(t, 1), "2024-02-01 10:30:00"},
      {IncDay(t, -31), "2023-12-31 10:30:00"},
      {IncWeek(t), "2024-02-07 10:30:00"},
      {IncHour(t, 14), "2024-02-01 00:30:00"},
      {IncMinute(t, -31), "2024-01-31 09:59:00"},
      {IncSecond(EncodeDateTime(2024, 1, 1, 23, 59, 59, 0)), "2024-01-02 00:00:00"},
      {IncSecond(EncodeDate(1899, 12, 30), -1), "1899-12-29 23:59:59"},
      {IncMilliSecond(EncodeDateTime(2024, 1, 1, 0, 0, 0, 999)), "2024-01-01 00:00:01"},
  };
  // Compared as text to the second, so a last-bit difference in the double does not matter but a
  // second lost to rounding does.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", c.Result), c.Expected);
  const TDateTime a = EncodeDateTime(2024, 3, 1, 0, 0, 0, 0);
  const TDateTime b = EncodeDateTime(2024, 3, 3, 23, 59, 59, 0);
  // Only full units count, and the order of the arguments does not matter. The span is 2 days
  // 23:59:59, hence 2 days, and 2 x 24 + 23 = 71 hours.
  EXPECT_EQ(DaysBetween(a, b), 2);
  EXPECT_EQ(DaysBetween(b, a), 2);
  EXPECT_EQ(HoursBetween(a, b), 71);
  EXPECT_EQ(MinutesBetween(a, b), 71 * 60 + 59);
  EXPECT_EQ(SecondsBetween(a, IncSecond(a, 3)), 3);
  EXPECT_EQ(CompareDate(a, b), -1);
  EXPECT_EQ(CompareDateTime(b, a), 1);
  EXPECT_TRUE(SameDate(b, EncodeDate(2024, 3, 3)));
  // One day after the Unix epoch is 86400 seconds with no time zone shift applied in either
  // direction.
  EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
  EXPECT_EQ(UnixToDateTime(86400).Val, EncodeDate(1970, 1, 2).Val);
}

struct FormatCase {
  String Format;
  String Expected;
};

TEST(DateUtilsFormat, EveryFormatTheSystemUses) {
  // Month, day, minute and second have one digit each, so padded and unpadded forms differ, and
  // the hour lies after noon, so the 12-hour and 24-hour clocks differ.
  const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  // The meaning of m depends on what comes before it: after an hour it is the minute, otherwise
  // the month, so "h:m" gives 14:7 but "mm" alone gives 03. An am/pm mark later in the format
  // switches the hour before it to the 12-hour clock, so the whole format must be taken into
  // account. Quoted text and Chinese characters pass through as they are, and an empty format acts
  // like "c".
  const FormatCase cases[] = {
      {"yyyy-MM-dd", "2024-03-05"},
      {"yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
      {"yyyy-MM-dd hh:mm:ss", "2024-03-05 14:07:09"},  // hh is the 24-hour clock without am/pm
      {"yyMMddHHmmss", "240305140709"},
      {"yyMMddhhmmss", "240305140709"},
      {"yyMMddHHmm", "2403051407"},
      {"yyyyMMddhhmm", "202403051407"},
      {"MMdd", "0305"},
      {"yyyy-MM", "2024-03"},
      {"yyyy-MM-", "2024-03-"},
      {"yyyy-mm-dd", "2024-03-05"},  // mm not after an hour is the month
      {"HH:mm:ss", "14:07:09"},
      {"hh:nn", "14:07"},
      {"h:m:s", "14:7:9"},
      {"h:m", "14:7"},
      {"HHmm", "1407"},
      {"yyyy", "2024"},
      {"yy", "24"},
      {"MM", "03"},
      {"mm", "03"},
      {"M", "3"},
      {"dd", "05"},
      {"d", "5"},
      {"hh", "14"},
      {"nn", "07"},
      {"ss", "09"},
      {"zzz", "045"},
      {"z", "45"},
      {"mmm", "Mar"},
      {"mmmm", "March"},
      {"ddd", "Tue"},
      {"dddd", "Tuesday"},
      {"ddddd", "2024-03-05"},
      {"dddddd", "2024年3月5日"},
      {"c", "2024-03-05 14:07:09"},
      {"t", "14:07"},
      {"tt", "14:07:09"},
      {"h:nn am/pm", "2:07 pm"},
      {"hh:nn AM/PM", "02:07 PM"},
      {"h:nn a/p", "2:07 p"},
      {"hh ampm", "02 PM"},
      {"yyyy/MM/dd", "2024-03-05"},  // '/' is the date separator
      {"'Date:' yyyy", "Date: 2024"},
      {"\"at\" hh", "at 14"},
      {"yyyy年MM月dd日", "2024年03月05日"},
      {"", "2024-03-05 14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Format, t), c.Expected) << c.Format;
  const TDateTime midnight = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
  // Hour 0 shows as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", midnight), "12:30 am");
  // "c" leaves the time out when it is exactly midnight; the table above shows it with a time.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DateToStr(t), "2024-03-05");
  EXPECT_EQ(TimeToStr(t), "14:07:09");
  EXPECT_EQ(DateTimeToStr(t), "2024-03-05 14:07:09");
}

TEST(DateUtilsFormat, OrderIdStampFromNow) {
  const TDateTime now = Now();
  const String id = "KC" + FormatDateTime("yyMMddHHmmss", now);
  // Two letters and six two-digit fields: 2 + 12 = 14 characters.
  EXPECT_EQ(id.size(), 14u);
  // The difference is in days, so it is multiplied up to seconds before the limit of 2 applies.
  EXPECT_LE(std::fabs(Now() - now) * SecsPerDay, 2);
  EXPECT_EQ(Date().Val, DateOf(Now()).Val);
}

struct ScanCase {
  String Text;
  String Expected;  // formatted "yyyy-MM-dd HH:mm:ss", or "" for an error
};

TEST(DateUtilsScan, StrToDateTimeReadsStoredTexts) {
  // Single-digit fields, extra blanks and either '-' or '/' are accepted, and missing seconds or a
  // missing time count as zero. A time alone falls on day 0, 1899-12-30. Fields out of range and
  // trailing characters make the whole text invalid; no part of it is used.
  const ScanCase cases[] = {
      {"2024-03-05 14:07:09", "2024-03-05 14:07:09"},
      {"2024-03-05 14:07", "2024-03-05 14:07:00"},
      {"2024-03-05", "2024-03-05 00:00:00"},
      {"2024-3-5 4:07:09", "2024-03-05 04:07:09"},
      {"  2024-03-05   14:07:09 ", "2024-03-05 14:07:09"},
      {"2024/03/05 00:00:00", "2024-03-05 00:00:00"},
      {"2024-03-05 23:59:59", "2024-03-05 23:59:59"},
      {"2024-03-05 2:07 PM", "2024-03-05 14:07:00"},
      {"14:07", "1899-12-30 14:07:00"},
      {"2024-02-30", ""},
      {"2024-03-05 25:00:00", ""},
      {"2024-03-05 14:60", ""},
      {"2024-03-05x", ""},
      {"2024-03-05 14:07:09 x", ""},
      {"abc", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    TDateTime v;
    // An empty expectation marks a bad text, which has to fail both ways: the Try form returns
    // false, and the other throws with the text quoted as it was given.
    if (c.Expected.empty()) {
      EXPECT_FALSE(TryStrToDateTime(c.Text, v)) << c.Text;
      try {
        StrToDateTime(c.Text);
        ADD_FAILURE() << c.Text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'" + c.Text + "' is not a valid date and time");
      }
    } else {
      EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", StrToDateTime(c.Text)), c.Expected) << c.Text;
    }
  }
}

TEST(DateUtilsScan, DatesAndTimes) {
  EXPECT_EQ(StrToDate("2024-03-05").Val, EncodeDate(2024, 3, 5).Val);
  // A two-digit year counts from 1950, whatever the year is now.
  EXPECT_EQ(StrToDate("24-03-05").Val, EncodeDate(2024, 3, 5).Val);
  // The window runs from 1950 to 2049, so 90 and 59 fall in the 1900s and 49 in the 2000s.
  EXPECT_EQ(YearOf(StrToDate("90-01-01")), 1990);
  EXPECT_EQ(YearOf(StrToDate("59-12-18")), 1959);
  EXPECT_EQ(YearOf(StrToDate("49-12-18")), 2049);
  // Two fields are month and day in the current year, so the expected value has to be worked out
  // at run time.
  EXPECT_EQ(StrToDate("03-05").Val, EncodeDate(YearOf(Now()), 3, 5).Val);
  EXPECT_THROW(StrToDate("2024-03"), EConvertError);
  // StrToDate accepts a date alone; a time after it is an error and is not ignored.
  EXPECT_THROW(StrToDate("2024-03-05 10:00"), EConvertError);
  try {
    StrToDate("x");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'x' is not a valid date");
  }
  EXPECT_EQ(StrToDateDef("bad", 7).Val, 7);
  EXPECT_EQ(FormatDateTime("HH:mm:ss", StrToTime("14:07:09")), "14:07:09");
  EXPECT_EQ(FormatDateTime("HH:mm:ss.zzz", StrToTime("14:07:09.5")), "14:07:09.500");
  EXPECT_EQ(FormatDateTime("HH:mm", StrToTime("2:07 PM")), "14:07");
  // 12 AM is hour 0 and 12 PM stays 12, so adding 12 for every PM would be wrong. An hour above 12
  // with a PM mark is refused below.
  EXPECT_EQ(FormatDateTime("HH:mm", StrToTime("12:00 AM")), "00:00");
  EXPECT_EQ(FormatDateTime("HH:mm", StrToTime("12:30 pm")), "12:30");
  EXPECT_THROW(StrToTime("13:00 PM"), EConvertError);
  EXPECT_THROW(StrToTime("24:00:00"), EConvertError);
  try {
    StrToTime("1:x");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1:x' is not a valid time");
  }
}

TEST(DateUtilsScan, FollowsTheFormatSettings) {
  // FormatSettings is shared by the whole program, so the old values are kept and put back before
  // the end. The checks in between are EXPECT and not ASSERT: a failing ASSERT would return at
  // once and leave the changed formats to later tests.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.ShortDateFormat = "dd/MM/yyyy";
  FormatSettings.DateSeparator = '/';
  // The field order comes from ShortDateFormat: 05/03 is 5 March with the day first, and the
  // month-first format below needs 3/5 for the same date.
  EXPECT_EQ(StrToDate("05/03/2024").Val, EncodeDate(2024, 3, 5).Val);
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
  FormatSettings.ShortDateFormat = "M/d/yyyy";
  EXPECT_EQ(StrToDate("3/5/2024").Val, EncodeDate(2024, 3, 5).Val);
  FormatSettings = saved;
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "2024-03-05");
}

}  // namespace
