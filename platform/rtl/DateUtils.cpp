/*
 * Converts TDateTime values to and from calendar fields, Unix seconds and text. A TDateTime is
 * first turned into whole milliseconds on a straight time line (ToLinearMs), and SplitMs cuts that
 * into a day number and a time within the day; CivilFromDays and DaysFromCivil translate day
 * numbers to dates and back. Results return through FromLinearMs or the encoders, which restore
 * the special form of moments before day 0. Formatting decodes the moment once and walks the
 * format string, expanding nested formats from the settings. Scanning moves a cursor over the text
 * and ends in the range-checked TryEncode functions, so impossible dates and times fail there.
 */
#include "DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <sys/time.h>

#include "SysUtils.h"

namespace {

// Being a 64-bit integer, this also lifts products such as days * MsPerDay out of int range.
constexpr std::int64_t MsPerDay = 86400000;

// Days since 1899-12-30 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last in
  // the counted year.
  y -= m <= 2;
  // Floor division into 400-year blocks: year -1 must land in block -1, while plain division would
  // cut it to 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. The factor 153/5 reproduces the 31/30 month pattern: April (1) gives 155/5
  // = 31, May (2) gives 308/5 = 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year block has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  const std::int64_t unixDays = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return unixDays + 25569;  // 1970-01-01 is day 25569
}

// Inverse of DaysFromCivil: the same March-based years and 400-year blocks, undone step by step.
void CivilFromDays(std::int64_t days, int& y, int& m, int& d) {
  const std::int64_t z = days - 25569 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far before dividing by 365. The last term matters on the
  // block's final day: 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0, so 10 and 11 are January and February; they belong to the next
  // calendar year, which is added back below.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// A moment as a count of milliseconds on a straight time line. A TDateTime
// before 1899-12-30 keeps its time of day as a positive fraction behind a
// negative day number (-1.25 is 1899-12-29 06:00), which this undoes.
std::int64_t ToLinearMs(TDateTime dt) {
  const double v = dt.Val;
  if (v >= 0) return std::llround(v * MsPerDay);
  // For -1.25 the day is -1 and the fraction 0.25, so the result is -86400000 + 21600000 =
  // -64800000. Values between -1 and 0 fall on day 0: -0.25 and 0.25 are the same moment.
  const double day = std::trunc(v);
  std::int64_t t = std::llround((day - v) * MsPerDay);
  // A fraction that rounds up to a full day is held at the last millisecond, so the moment stays
  // within its own day.
  if (t >= MsPerDay) t = MsPerDay - 1;
  return static_cast<std::int64_t>(day) * MsPerDay + t;
}

// Inverse of ToLinearMs. -64800000 divides to day 0 with remainder -64800000; the correction makes
// it day -1 and 21600000 ms, and subtracting the fraction gives -1.25.
TDateTime FromLinearMs(std::int64_t ms) {
  std::int64_t day = ms / MsPerDay;
  std::int64_t t = ms % MsPerDay;
  if (t < 0) {
    t += MsPerDay;
    --day;
  }
  const double frac = static_cast<double>(t) / MsPerDay;
  return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

// Gives the day number rounded down and a time of 0..86399999 ms, also for moments before day 0.
// The field readers rely on that range.
void SplitMs(TDateTime dt, std::int64_t& day, std::int64_t& timeMs) {
  const std::int64_t ms = ToLinearMs(dt);
  day = ms / MsPerDay;
  timeMs = ms % MsPerDay;
  if (timeMs < 0) {
    timeMs += MsPerDay;
    --day;
  }
}

}  // namespace

TDateTime Now() {
  // Local wall-clock time. tm_year counts from 1900 and tm_mon from 0, hence the offsets;
  // microseconds are cut, not rounded, so the millisecond field cannot reach 1000.
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  struct tm tm {};
  ::localtime_r(&tv.tv_sec, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        static_cast<int>(tv.tv_usec / 1000));
}

// Date and Time read the clock separately. A caller that needs both parts of one moment should
// call Now once and split the value.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Returns 0 for a month outside 1..12, which also keeps the table index in bounds.
int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year)][month - 1];
}

int DaysInMonth(TDateTime dt) { return DaysInAMonth(YearOf(dt), MonthOf(dt)); }
int DaysInAYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// Accepts years 1 to 9999. On failure the result is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  // The largest sum, 23:59:59.999, is 86399999, which fits an int and keeps the fraction below 1.
  // 06:00 gives 21600000 / 86400000 = 0.25.
  result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MsPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& result) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
  // Before day 0 the time is subtracted, as the encoding requires: 1899-12-29 06:00 is -1 - 0.25 =
  // -1.25. Adding it would give -0.75, which reads as day 0, 18:00.
  result = d.Val >= 0 ? d.Val + t.Val : d.Val - t.Val;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime r;
  // The Try form reports a single bool, so a bad time field also raises the date message.
  if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, r))
    throw EConvertError("Invalid argument to date encode");
  return r;
}

void DecodeDateTime(TDateTime dt, unsigned short& year, unsigned short& month, unsigned short& day,
                    unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  int y, m, d;
  CivilFromDays(days, y, m, d);
  year = static_cast<unsigned short>(y);
  month = static_cast<unsigned short>(m);
  day = static_cast<unsigned short>(d);
  // For t = 45296789: 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and 789 ms.
  hour = static_cast<unsigned short>(t / 3600000);
  min = static_cast<unsigned short>(t / 60000 % 60);
  sec = static_cast<unsigned short>(t / 1000 % 60);
  msec = static_cast<unsigned short>(t % 1000);
}

void DecodeDate(TDateTime dt, unsigned short& year, unsigned short& month, unsigned short& day) {
  unsigned short h, n, s, ms;
  DecodeDateTime(dt, year, month, day, h, n, s, ms);
}

void DecodeTime(TDateTime dt, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec) {
  unsigned short y, m, d;
  DecodeDateTime(dt, y, m, d, hour, min, sec, msec);
}

// Day 0 gives 6 and so 7, Saturday; day 1 gives 0 and so 1, Sunday. The second + 7 lifts the
// negative remainder of earlier days: day -7 gives -1, then 6, and is again a Saturday.
int DayOfWeek(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  // Day 0 (1899-12-30) was a Saturday.
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// Moves Sunday from the front of the week to the end: 1 becomes 7, Monday's 2 becomes 1.
int DayOfTheWeek(TDateTime dt) {
  const int d = DayOfWeek(dt);
  return d == 1 ? 7 : d - 1;
}

int YearOf(TDateTime dt) {
  unsigned short y, m, d;
  DecodeDate(dt, y, m, d);
  return y;
}

int MonthOf(TDateTime dt) {
  unsigned short y, m, d;
  DecodeDate(dt, y, m, d);
  return m;
}

int DayOf(TDateTime dt) {
  unsigned short y, m, d;
  DecodeDate(dt, y, m, d);
  return d;
}

// The time readers split the same rounded milliseconds as DecodeDateTime, so their answers agree
// with it even when the double lies a hair below a full hour.
int HourOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<int>(t / 3600000);
}

int MinuteOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<int>(t / 60000 % 60);
}

int SecondOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<int>(t / 1000 % 60);
}

int MilliSecondOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<int>(t % 1000);
}

// Rounding to milliseconds comes before the split, so from day 0 on, a value less than half a
// millisecond before midnight belongs to the next day.
TDateTime DateOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<double>(days);
}

// The fraction is always positive and below 1, even for a moment before day 0, so times of day
// from different dates compare directly.
TDateTime TimeOf(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  return static_cast<double>(t) / MsPerDay;
}

TDateTime StartOfTheDay(TDateTime dt) { return DateOf(dt); }

TDateTime EndOfTheDay(TDateTime dt) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  // Built on the linear count because adding a fraction to a negative day number would move the
  // time the wrong way.
  return FromLinearMs(days * MsPerDay + MsPerDay - 1);
}

TDateTime StartOfTheMonth(TDateTime dt) {
  unsigned short y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
  unsigned short y, m, d;
  DecodeDate(dt, y, m, d);
  return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

// Adding to the raw double would fail across day 0: -1.25 + 2 = 0.75 reads as 18:00. The linear
// count gives -64800000 + 172800000 = 108000000, day 1 at 06:00.
TDateTime IncDay(TDateTime dt, int days) { return FromLinearMs(ToLinearMs(dt) + days * MsPerDay); }
TDateTime IncWeek(TDateTime dt, int weeks) { return IncDay(dt, weeks * 7); }

TDateTime IncMonth(TDateTime dt, int months) {
  std::int64_t days, t;
  SplitMs(dt, days, t);
  int y, m, d;
  CivilFromDays(days, y, m, d);
  // Months counted from year 0 with January as 0. 2024-01-31 plus one month: 24289, so year 2024,
  // month 24289 - 24288 + 1 = 2, and day min(31, 29) = 29.
  std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
  // Rounds down for negative totals, so the month stays within 1..12: -1 gives year -1, month 12.
  std::int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
  const int nm = static_cast<int>(total - ny * 12) + 1;
  const int nd = std::min(d, DaysInAMonth(static_cast<int>(ny), nm));
  TDateTime date;
  // The day is already limited to the month's length, so this fails when the year leaves 1..9999.
  if (!TryEncodeDate(static_cast<int>(ny), nm, nd, date)) throw EConvertError("Invalid argument to date encode");
  return FromLinearMs(static_cast<std::int64_t>(date.Val) * MsPerDay + t);
}

// Inherits the month-end rule: 2024-02-29 plus one year is 2025-02-28.
TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }
TDateTime IncHour(TDateTime dt, std::int64_t hours) { return FromLinearMs(ToLinearMs(dt) + hours * 3600000); }
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return FromLinearMs(ToLinearMs(dt) + minutes * 60000); }
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return FromLinearMs(ToLinearMs(dt) + seconds * 1000); }
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs) { return FromLinearMs(ToLinearMs(dt) + msecs); }

namespace {
// Distance in milliseconds regardless of argument order; the functions below cut it to whole
// units.
std::int64_t SpanMs(TDateTime a, TDateTime b) {
  const std::int64_t d = ToLinearMs(a) - ToLinearMs(b);
  return d < 0 ? -d : d;
}
}  // namespace

// Counts full 24-hour spans, not midnights crossed: 23:00 to 01:00 the next day is 0 days.
int DaysBetween(TDateTime a, TDateTime b) { return static_cast<int>(SpanMs(a, b) / MsPerDay); }
std::int64_t HoursBetween(TDateTime a, TDateTime b) { return SpanMs(a, b) / 3600000; }
std::int64_t MinutesBetween(TDateTime a, TDateTime b) { return SpanMs(a, b) / 60000; }
std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return SpanMs(a, b) / 1000; }

namespace {
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

int CompareDate(TDateTime a, TDateTime b) { return Sign(DateOf(a).Val, DateOf(b).Val); }
// Compares rounded milliseconds, so tiny floating-point differences left by arithmetic do not make
// two equal moments differ.
int CompareDateTime(TDateTime a, TDateTime b) { return Sign(ToLinearMs(a), ToLinearMs(b)); }
int CompareTime(TDateTime a, TDateTime b) { return Sign(TimeOf(a).Val, TimeOf(b).Val); }
bool SameDate(TDateTime a, TDateTime b) { return CompareDate(a, b) == 0; }
bool SameDateTime(TDateTime a, TDateTime b) { return CompareDateTime(a, b) == 0; }

std::int64_t DateTimeToUnix(TDateTime dt) {
  const std::int64_t ms = ToLinearMs(dt) - 25569 * MsPerDay;
  // Rounds down before 1970 too: -1 ms gives -(1000 / 1000) = -1, and -1000 ms gives -(1999 /
  // 1000) = -1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

TDateTime UnixToDateTime(std::int64_t secs) { return FromLinearMs(secs * 1000 + 25569 * MsPerDay); }

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

// Changes ASCII letters alone, so bytes of multi-byte characters pass through unaltered.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Fills with leading zeros but never cuts: 7 in width 2 is "07", 123 in width 2 stays "123".
String Pad(int v, int width) {
  String s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

bool StartsNoCase(const String& s, std::size_t i, const char* word) {
  for (std::size_t k = 0; word[k]; ++k)
    if (i + k >= s.size() || Up(s[i + k]) != Up(word[k])) return false;
  return true;
}

// True when an am/pm marker appears at or after position i (outside quotes),
// which makes the hour letters show the 12-hour clock.
bool HasAmPm(const String& f, std::size_t i) {
  // The scan must start outside quotes, as it does when called just after a run of hour letters.
  char quote = 0;
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) {
      return true;
    }
  }
  return false;
}

// The decoded moment, shared by nested formats. Month is 1..12 and WeekDay 1..7 with Sunday first;
// both are used minus one as indexes into the name tables.
struct Parts {
  int Year, Month, Day, Hour, Min, Sec, MSec, WeekDay;
};

// Appends to out. The depth counts how far formats from the settings are nested; lastWasHour lets
// an M run after an hour mean minutes.
void FormatInto(String& out, const String& f, const Parts& p, const TFormatSettings& fs, int depth) {
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    const char u = Up(c);
    // Length of the run of the same letter, ignoring case; a character that is not a letter stays
    // at 1.
    std::size_t count = 1;
    while (i + count < f.size() && Up(f[i + count]) == u && u >= 'A' && u <= 'Z') ++count;
    switch (u) {
      case 'Y':
        out += count <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
        lastWasHour = false;
        i += count;
        continue;
      case 'M':
        // In "hh:mm" the separator leaves lastWasHour set, so mm is minutes; in "hh:nn mm" the N
        // has cleared it and mm is the month. Three or more letters are a month name even after an
        // hour.
        if (count <= 2 && lastWasHour) {
          out += count == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        } else if (count == 1) {
          out += std::to_string(p.Month);
        } else if (count == 2) {
          out += Pad(p.Month, 2);
        } else if (count == 3) {
          out += fs.ShortMonthNames[p.Month - 1];
        } else {
          out += fs.LongMonthNames[p.Month - 1];
        }
        lastWasHour = false;
        i += count;
        continue;
      case 'D':
        switch (count) {
          case 1: out += std::to_string(p.Day); break;
          case 2: out += Pad(p.Day, 2); break;
          case 3: out += fs.ShortDayNames[p.WeekDay - 1]; break;
          case 4: out += fs.LongDayNames[p.WeekDay - 1]; break;
          case 5:
            // The depth limit stops a settings format that refers to itself: beyond two nested
            // levels the token yields nothing instead of recursing without end.
            if (depth < 2) FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
            break;
          default:
            if (depth < 2) FormatInto(out, fs.LongDateFormat, p, fs, depth + 1);
            break;
        }
        lastWasHour = false;
        i += count;
        continue;
      case 'H': {
        int h = p.Hour;
        // Looks ahead from the hour, so a marker placed before it has no effect. On the 12-hour
        // clock 0 becomes 12, 13 becomes 1 and 12 stays.
        if (HasAmPm(f, i + count)) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += count == 1 ? std::to_string(h) : Pad(h, 2);
        lastWasHour = true;
        i += count;
        continue;
      }
      case 'N':
        out += count == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        lastWasHour = false;
        i += count;
        continue;
      case 'S':
        out += count == 1 ? std::to_string(p.Sec) : Pad(p.Sec, 2);
        lastWasHour = false;
        i += count;
        continue;
      case 'Z':
        out += count == 1 ? std::to_string(p.MSec) : Pad(p.MSec, 3);
        lastWasHour = false;
        i += count;
        continue;
      case 'T':
        if (depth < 2) FormatInto(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
        lastWasHour = false;
        i += count;
        continue;
      case 'C':
        if (depth < 2) {
          FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
          // At exactly midnight the time is left out and the date stands alone.
          if (p.Hour || p.Min || p.Sec || p.MSec) {
            out += ' ';
            FormatInto(out, fs.LongTimeFormat, p, fs, depth + 1);
          }
        }
        lastWasHour = false;
        i += count;
        continue;
      case 'A':
        // Markers are consumed by their own length, not the run length. For the first two, the
        // case of the leading A picks the case of the output; ampm takes its text from the
        // settings.
        if (StartsNoCase(f, i, "am/pm")) {
          const bool upper = f[i] == 'A';
          String s = p.Hour < 12 ? "am" : "pm";
          if (upper) s = p.Hour < 12 ? "AM" : "PM";
          out += s;
          i += 5;
        } else if (StartsNoCase(f, i, "a/p")) {
          out += p.Hour < 12 ? (f[i] == 'A' ? 'A' : 'a') : (f[i] == 'A' ? 'P' : 'p');
          i += 3;
        } else if (StartsNoCase(f, i, "ampm")) {
          out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
          i += 4;
        } else {
          out += c;
          ++i;
        }
        lastWasHour = false;
        continue;
      default: break;
    }
    // Not a letter run handled above: one character at a time.
    if (c == '"' || c == '\'') {
      // Quoted text is copied without its quotes. If the closing quote is absent, the rest of the
      // format is literal.
      const std::size_t end = f.find(c, i + 1);
      out += f.substr(i + 1, (end == String::npos ? f.size() : end) - i - 1);
      i = end == String::npos ? f.size() : end + 1;
    } else if (c == '/') {
      out += fs.DateSeparator;
      ++i;
    } else if (c == ':') {
      out += fs.TimeSeparator;
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
}

}  // namespace

String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& settings) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  const Parts p{y, m, d, h, n, s, ms, DayOfWeek(dt)};
  String out;
  // An empty format means "c", short date plus time.
  FormatInto(out, format.empty() ? String("c") : format, p, settings, 0);
  return out;
}

String FormatDateTime(const String& format, TDateTime dt) { return FormatDateTime(format, dt, FormatSettings); }
void DateTimeToString(String& result, const String& format, TDateTime dt) { result = FormatDateTime(format, dt); }
// The format passed here is one token that expands to the settings' own pattern: short date, long
// time, or both.
String DateToStr(TDateTime dt) { return FormatDateTime("ddddd", dt); }
String TimeToStr(TDateTime dt) { return FormatDateTime("tt", dt); }
String DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// ---------------------------------------------------------------------------
// Scanning

namespace {

// A cursor over text it does not own, so the string must outlive it. A failed read may skip blanks
// but consumes no other character. Blanks are spaces, not tabs.
struct Scanner {
  const String& S;
  std::size_t Pos = 0;

  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return Pos >= S.size();
  }
  // Reads 1..maxDigits digits; `digits` is how many were read.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    // Nine digits at most keep the value within int; a longer run leaves its remaining digits for
    // the next read, where they normally make the scan fail.
    while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9' && digits < 9) {
      value = value * 10 + (S[Pos++] - '0');
      ++digits;
    }
    return digits > 0;
  }
  bool Char(char c) {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool DateSep(const TFormatSettings& fs) {
    SkipBlanks();
    if (Pos < S.size() && (S[Pos] == fs.DateSeparator || S[Pos] == '-' || S[Pos] == '/' || S[Pos] == '.')) {
      ++Pos;
      return true;
    }
    return false;
  }
};

// The order of year, month and day in the short date format: "YMD", "MDY"...
String DateOrder(const String& format) {
  // Takes the first appearance of each letter outside quotes: "dd/mm/yyyy" gives "DMY".
  String order;
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const char u = Up(c);
    if ((u == 'Y' || u == 'M' || u == 'D') && order.find(u) == String::npos) order += u;
  }
  // Falls back unless all three letters were found, so ScanDate can index three places and find
  // the Y without checking.
  return order.size() == 3 ? order : String("YMD");
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& date) {
  int v[3];
  int len[3];
  int n = 0;
  if (!sc.Number(v[0], len[0])) return false;
  n = 1;
  if (!sc.DateSep(fs) || !sc.Number(v[1], len[1])) return false;
  n = 2;
  // The third field is optional, but a separator after the second one demands it.
  if (sc.DateSep(fs)) {
    if (!sc.Number(v[2], len[2])) return false;
    n = 3;
  }
  const String order = DateOrder(fs.ShortDateFormat);
  int y = 0, m = 0, d = 0, ylen = 4;
  if (n == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[static_cast<std::size_t>(k)] == 'Y') y = v[k], ylen = len[k];
      else if (order[static_cast<std::size_t>(k)] == 'M') m = v[k];
      else d = v[k];
    }
  } else {
    // Month and day only: the current year.
    const String md = order.substr(0, order.find('Y')) + order.substr(order.find('Y') + 1);
    // With the Y removed, "DMY" leaves "DM": "3-4" is then 3 April, while under "MDY" it is 4
    // March.
    m = md[0] == 'M' ? v[0] : v[1];
    d = md[0] == 'M' ? v[1] : v[0];
    y = YearOf(Now());
  }
  // A year of one or two digits counts from the century base 1950: 50-99
  // are 1950-1999, 00-49 are 2000-2049, whatever the year is now.
  if (n == 3 && ylen <= 2) y += y < 50 ? 2000 : 1900;
  return TryEncodeDate(y, m, d, date);
}

bool ScanAmPm(Scanner& sc, const TFormatSettings& fs, int& half) {
  sc.SkipBlanks();
  const String rest = sc.S.substr(sc.Pos);
  auto match = [&](const String& word, int h) {
    // Empty words are skipped, since they would match everywhere and hide the real marker. Without
    // a match, half keeps its value.
    if (!word.empty() && rest.size() >= word.size() && SameText(rest.substr(0, word.size()), word)) {
      sc.Pos += word.size();
      half = h;
      return true;
    }
    return false;
  };
  // The first match wins, so whole words come before single letters; otherwise "PM" would be read
  // as "P" and leave an M behind.
  return match(fs.TimeAMString, 0) || match(fs.TimePMString, 1) || match("AM", 0) || match("PM", 1) ||
         match("A", 0) || match("P", 1);
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& time) {
  // -1 means no marker, 0 the first half of the day, 1 the second. The marker may stand before the
  // time or after it.
  int half = -1;
  ScanAmPm(sc, fs, half);
  int h, n = 0, s = 0, ms = 0, len;
  if (!sc.Number(h, len)) return false;
  // A colon is accepted even when the settings use another separator. An hour without minutes
  // needs a marker, so a bare "5" is no time.
  if (!sc.Char(fs.TimeSeparator) && !(fs.TimeSeparator != ':' && sc.Char(':'))) {
    // "5 PM" with no minutes.
    if (half < 0 && !ScanAmPm(sc, fs, half)) return false;
  } else {
    if (!sc.Number(n, len)) return false;
    if (sc.Char(fs.TimeSeparator) || (fs.TimeSeparator != ':' && sc.Char(':'))) {
      if (!sc.Number(s, len)) return false;
      if (sc.Char(fs.DecimalSeparator)) {
        // The digits are a decimal fraction of a second, brought to three places: ".5" is 500,
        // ".05" is 50 and ".1234" is cut to 123.
        if (!sc.Number(ms, len)) return false;
        while (len > 3) ms /= 10, --len;
        while (len < 3) ms *= 10, ++len;
      }
    }
    if (half < 0) ScanAmPm(sc, fs, half);
  }
  if (half >= 0) {
    // With a marker the hour must be 1..12. Then 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes
    // 17.
    if (h > 12 || h == 0) return false;
    h = h % 12 + (half == 1 ? 12 : 0);
  }
  return TryEncodeTime(h, n, s, ms, time);
}

}  // namespace

bool TryStrToDate(const String& s, TDateTime& v) {
  Scanner sc{s};
  TDateTime d;
  // Anything but blanks after the date makes the whole text invalid, and v is then left unchanged.
  if (!ScanDate(sc, FormatSettings, d) || !sc.AtEnd()) return false;
  v = d;
  return true;
}

bool TryStrToTime(const String& s, TDateTime& v) {
  Scanner sc{s};
  TDateTime t;
  if (!ScanTime(sc, FormatSettings, t) || !sc.AtEnd()) return false;
  v = t;
  return true;
}

bool TryStrToDateTime(const String& s, TDateTime& v) {
  Scanner sc{s};
  TDateTime d;
  if (ScanDate(sc, FormatSettings, d)) {
    // A date alone stands for its midnight.
    if (sc.AtEnd()) {
      v = d;
      return true;
    }
    TDateTime t;
    if (!ScanTime(sc, FormatSettings, t) || !sc.AtEnd()) return false;
    // Same sign rule as in TryEncodeDateTime: before day 0 the time is subtracted.
    v = d.Val >= 0 ? d.Val + t.Val : d.Val - t.Val;
    return true;
  }
  // The scanner has already moved, so the text is read again from its start as a time; the result
  // then lies on day 0. A valid date followed by a bad time does not reach this point.
  return TryStrToTime(s, v);
}

TDateTime StrToDate(const String& s) {
  TDateTime v;
  if (!TryStrToDate(s, v)) throw EConvertError("'" + s + "' is not a valid date");
  return v;
}

TDateTime StrToTime(const String& s) {
  TDateTime v;
  if (!TryStrToTime(s, v)) throw EConvertError("'" + s + "' is not a valid time");
  return v;
}

TDateTime StrToDateTime(const String& s) {
  TDateTime v;
  if (!TryStrToDateTime(s, v)) throw EConvertError("'" + s + "' is not a valid date and time");
  return v;
}

// The Def forms give the fallback for any text the Try form rejects, and do not raise.
TDateTime StrToDateDef(const String& s, TDateTime def) {
  TDateTime v;
  return TryStrToDate(s, v) ? v : def;
}

TDateTime StrToTimeDef(const String& s, TDateTime def) {
  TDateTime v;
  return TryStrToTime(s, v) ? v : def;
}

TDateTime StrToDateTimeDef(const String& s, TDateTime def) {
  TDateTime v;
  return TryStrToDateTime(s, v) ? v : def;
}
