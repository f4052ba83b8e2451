// Dates and times: TDateTime counts days since 1899-12-30 as a double; the
// fraction is the time of day. Formatting uses the platform's format letters
// and scanning reads with FormatSettings.
#pragma once

#include <cstdint>

#include "FormatSettings.h"
#include "System.h"

// A distinct type so that overloads (variants, fields) can tell a moment from
// a plain number; it converts to and from double freely for arithmetic.
class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double v) : Val(v) {}
  constexpr operator double() const { return Val; }
  TDateTime& operator+=(double d) { Val += d; return *this; }
  TDateTime& operator-=(double d) { Val -= d; return *this; }
  double Val = 0;
};

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
constexpr int MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                  {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// The clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Encoding and decoding. EncodeDate/EncodeTime raise EConvertError on a field
// out of range; the Try forms return false instead.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime dt, unsigned short& year, unsigned short& month, unsigned short& day);
void DecodeTime(TDateTime dt, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec);
void DecodeDateTime(TDateTime dt, unsigned short& year, unsigned short& month, unsigned short& day,
                    unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec);

// Calendar facts.
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime dt);
int DaysInAYear(int year);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int MilliSecondOf(TDateTime dt);
// The date part (time 00:00:00) and the time part (date 1899-12-30).
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);  // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);

// Arithmetic. IncMonth keeps the time and moves the day back to the month's
// last day where needed (Jan 31 + 1 month = Feb 28/29).
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncWeek(TDateTime dt, int weeks = 1);
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs = 1);
// Whole units between two moments, counted toward zero, never negative.
int DaysBetween(TDateTime a, TDateTime b);
std::int64_t HoursBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
// -1, 0, 1.
int CompareDate(TDateTime a, TDateTime b);
int CompareDateTime(TDateTime a, TDateTime b);
int CompareTime(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);

// Seconds since 1970-01-01 00:00:00 and back (no time zone applied).
std::int64_t DateTimeToUnix(TDateTime dt);
TDateTime UnixToDateTime(std::int64_t secs);

// Formatting with the platform's format letters:
//   d dd ddd dddd ddddd dddddd  day, day 2 digits, short/long day name,
//                               short date format, long date format
//   m mm mmm mmmm / M MM        month (minutes right after an hour letter)
//   yy yyyy                     year
//   h hh H HH                   hour (12-hour when an am/pm letter follows)
//   n nn                        minutes;  s ss  seconds;  z zzz  milliseconds
//   am/pm a/p ampm              half-day marker
//   t tt  c  /  :               short, long time; short date + long time;
//                               date and time separators
//   "..." '...'                 literal text; other characters are copied.
String FormatDateTime(const String& format, TDateTime dt);
String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& settings);
void DateTimeToString(String& result, const String& format, TDateTime dt);
String DateToStr(TDateTime dt);
String TimeToStr(TDateTime dt);
String DateTimeToStr(TDateTime dt);

// Scanning with the settings' short date format order and separators. A date
// accepts '-', '/' and '.' besides the settings' separator, one- or two-digit
// fields and two-digit years; times accept h:m, h:m:s and an am/pm marker.
// Malformed text raises EConvertError "'text' is not a valid date" (time,
// date and time).
TDateTime StrToDate(const String& s);
TDateTime StrToTime(const String& s);
TDateTime StrToDateTime(const String& s);
TDateTime StrToDateDef(const String& s, TDateTime def);
TDateTime StrToTimeDef(const String& s, TDateTime def);
TDateTime StrToDateTimeDef(const String& s, TDateTime def);
bool TryStrToDate(const String& s, TDateTime& v);
bool TryStrToTime(const String& s, TDateTime& v);
bool TryStrToDateTime(const String& s, TDateTime& v);
