// The harness's own writing of what a field shows for a stored date, time or
// flag: the calendar worked out here, the stored value (days since
// 1899-12-30, the time of day its fraction) taken apart here, and the few
// format letters the forms use written here, so that an expected text never
// comes from the formatter it is meant to check.
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"

namespace harness {

inline bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
inline int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}
inline bool DateExists(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// Days since 0000-03-01 of a date (the civil calendar, extended back).
inline long long DayNumber(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}
// The date of such a day number.
inline void FromDayNumber(long long z, int& y, int& m, int& d) {
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A date and time as plain numbers.
struct TDateParts {
  int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
  bool operator==(const TDateParts&) const = default;
};

// A stored date-time value taken apart: its whole part the day counted
// from 1899-12-30 (towards zero, before that day too), the size of its
// fraction the time of day, to the nearest millisecond.
inline TDateParts DateParts(double Value) {
  double whole = std::trunc(Value);
  long long ms = std::llround(std::fabs(Value - whole) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += Value < 0 ? -1 : 1;
  }
  TDateParts p;
  FromDayNumber(DayNumber(1899, 12, 30) + static_cast<long long>(whole), p.Y, p.M, p.D);
  p.H = static_cast<int>(ms / 3600000);
  p.N = static_cast<int>(ms / 60000 % 60);
  p.S = static_cast<int>(ms / 1000 % 60);
  p.MS = static_cast<int>(ms % 1000);
  return p;
}

// The parts written in a display format of the letters the forms use, in
// either case: yyyy (and yyy) the year in four digits, yy (and y) its last
// two; m and mm the month, or the minute right after an hour (hh:mm); d and
// dd the day; h and hh the hour of the 24-hour clock; n and nn the minute;
// s and ss the second; the one-letter forms without a leading zero. '/' is
// the date separator and ':' the time separator of the settings, a quoted
// text is itself, any other character that is no letter is itself. Nothing
// for a format with another letter (a month's or day's name, an am/pm
// marker): the harness does not write that one.
inline std::optional<String> DateText(const String& Format, const TDateParts& p,
                                      const TFormatSettings& Settings = FormatSettings) {
  auto number = [](int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return String(buf);
  };
  String out;
  bool afterHour = false;
  for (std::size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
      std::size_t n = 1;
      while (i + n < Format.size() && (Format[i + n] | 0x20) == lower) ++n;
      i += n;
      if (lower == 'y') {
        if (n > 4) return std::nullopt;
        out += n <= 2 ? number(p.Y % 100, 2) : number(p.Y, 4);
      } else {
        const int value = lower == 'm' ? (afterHour ? p.N : p.M)
                        : lower == 'd' ? p.D
                        : lower == 'h' ? p.H
                        : lower == 'n' ? p.N
                        : lower == 's' ? p.S
                                       : -1;
        if (value < 0 || n > 2) return std::nullopt;
        out += number(value, n == 1 ? 1 : 2);
      }
      afterHour = lower == 'h';
      continue;
    }
    if (c == '"' || c == '\'') {
      const std::size_t end = Format.find(c, i + 1);
      if (end == String::npos) return std::nullopt;
      out += Format.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    out += c == '/' ? Settings.DateSeparator : c == ':' ? Settings.TimeSeparator : c;
    ++i;
  }
  return out;
}

// The text a flag shows by its field's two words ("yes;no": the first for
// true, the second for false; one word alone: that word for true, nothing
// for false), "True" and "False" when the field names none.
inline String FlagText(bool Value, const String& Words) {
  if (Words.empty()) return Value ? "True" : "False";
  const std::size_t semi = Words.find(';');
  if (semi == String::npos) return Value ? Words : String();
  return Value ? Words.substr(0, semi) : Words.substr(semi + 1);
}

// The characters of a UTF-8 text, each as its bytes.
inline std::vector<String> Characters(const String& s) {
  std::vector<String> out;
  for (std::size_t k = 0; k < s.size();) {
    const unsigned char ch = static_cast<unsigned char>(s[k]);
    const std::size_t n = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
    out.push_back(s.substr(k, n));
    k += n;
  }
  return out;
}

}  // namespace harness
