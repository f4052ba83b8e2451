/*
 * Turns stored database texts into dates, numbers and money amounts and back, and compares UTF-8
 * text without regard to case. Comparisons fold both sides one character at a time, so neither
 * text is copied. Dates are doubles counting days from 1899-12-30, with the time as the fraction;
 * parsing and formatting both go through EncodeDateTime and DecodeDateTime. The readers answer
 * false on text or amounts they cannot take, and the caller then chooses what to keep. The
 * functions share no state, so they may be called in any order.
 */
#include "DbText.h"

#include "rtl/CharClass.h"
#include "rtl/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dbtext {

namespace {
// The character at i, folded (i moves past it). A malformed byte stands
// for itself, after every character.
char32_t NextFolded(std::string_view s, std::size_t& i) {
  // The caller must make sure that i is inside s; nothing here checks it.
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return (b >= 'A' && b <= 'Z') ? b + 32 : b;
  }
  long cp = -1;
  i += Utf8Decode(s, i, cp);
  // The last code point is 0x10FFFF, so byte 0xFF becomes 0x1100FF and can never equal a real
  // character.
  return cp < 0 ? 0x110000 + b : FoldChar(static_cast<char32_t>(cp));
}

// Each character of a text mapped; malformed bytes are kept as they are.
template <class Map>
String MapChars(std::string_view s, Map map) {
  String r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // The mapped value is cut to one byte here, so a map must send ASCII to ASCII.
      r += static_cast<char>(map(b));
      ++i;
      continue;
    }
    long cp = -1;
    const std::size_t n = Utf8Decode(s, i, cp);
    // A character the map keeps (every Chinese one) is copied as it is.
    const char32_t mapped = cp < 0 ? 0 : map(static_cast<char32_t>(cp));
    if (cp < 0 || mapped == static_cast<char32_t>(cp)) r.append(s.substr(i, n));
    else r += Utf8Encode(mapped);
    i += n;
  }
  return r;
}

// Days from 0001-01-01 (proleptic Gregorian) to the given date.
long DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day last and keeps the month lengths
  // before it regular. January and February therefore belong to the year before: 1970-01-01 is
  // worked out as year 1969, month 10, day of year 306, and comes to 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // (153 * month + 2) / 5 gives the days before a month counted from March = 0: 31 for April, 61
  // for May.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}
void CivilFromDays(long z, int& y, int& m, int& d) {
  // The inverse of DaysFromCivil: the same shift and 400-year eras of 146097 days, then year, day
  // of year and month are taken out in turn.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr long kEpoch1899 = -25569;  // 1899-12-30 in days since 1970-01-01

// Reads at most maxDigits digits and leaves i on the first character not taken. False means there
// was no digit at all; surplus digits are left for the caller to reject.
bool ReadInt(std::string_view s, std::size_t& i, int& v, int maxDigits) {
  std::size_t start = i;
  v = 0;
  while (i < s.size() && i - start < static_cast<std::size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9')
    v = v * 10 + (s[i++] - '0');
  return i > start;
}
}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = NextFolded(a, i), y = NextFolded(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text runs out first it sorts before the longer one. The sizes are not compared up
  // front, because two cases of a character may differ in byte length.
  return i == a.size() && j == b.size() ? 0 : (i == a.size() ? -1 : 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  std::size_t i = 0, j = 0;
  while (j < prefix.size()) {
    if (i >= text.size() || NextFolded(text, i) != NextFolded(prefix, j)) return false;
  }
  return true;
}

String Lower(std::string_view s) {
  return MapChars(s, [](char32_t c) { return FoldChar(c); });
}

String Upper(std::string_view s) {
  return MapChars(s, [](char32_t c) { return FoldedUpperChar(c); });
}

String Trim(std::string_view s) {
  // Bytes are compared unsigned, so control characters go with the spaces while UTF-8 bytes from
  // 0x80 up stay.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return String(s.substr(b, e - b));
}

std::size_t CharLength(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the others counts characters.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The index is zero-based and counts characters. One at or past the end answers the size of the
// text, so the result can be used as a substring bound.
std::size_t CharOffset(std::string_view s, std::size_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == index) return i;
      ++n;
    }
  }
  return s.size();
}

double EncodeDateTime(int y, int m, int d, int hh, int nn, int ss, int ms) {
  double days = static_cast<double>(DaysFromCivil(y, m, d) - kEpoch1899);
  double frac = (hh * 3600000.0 + nn * 60000.0 + ss * 1000.0 + ms) / 86400000.0;
  // Before day zero the time still counts away from zero: 1899-12-29 06:00 is -1.25, not -0.75.
  // DecodeDateTime takes the fraction's absolute value to match.
  return days >= 0 ? days + frac : days - frac;
}

void DecodeDateTime(double dt, int& y, int& m, int& d, int& hh, int& nn, int& ss, int& ms) {
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  long long msOfDay = std::llround(frac * 86400000.0);
  // Rounding to the millisecond can reach a full day, which would read as hour 24: 1.9999999999
  // becomes 2, midnight of 1900-01-01.
  if (msOfDay >= 86400000) {
    msOfDay -= 86400000;
    whole += dt >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long>(whole) + kEpoch1899, y, m, d);
  hh = static_cast<int>(msOfDay / 3600000);
  nn = static_cast<int>(msOfDay / 60000 % 60);
  ss = static_cast<int>(msOfDay / 1000 % 60);
  ms = static_cast<int>(msOfDay % 1000);
}

// Takes a date, a time, or a date followed by spaces and a time, and nothing after it. When it
// answers false, dt may already have been overwritten with the date part, so it must not be used.
bool ParseDateTime(std::string_view s0, double& dt, bool usOrder) {
  String t = Trim(s0);
  std::string_view s = t;
  std::size_t i = 0;
  int a = 0, b = 0, c = 0, hh = 0, nn = 0, ss = 0, ms = 0;
  bool haveDate = false;
  auto readTime = [&]() -> bool {
    if (!ReadInt(s, i, hh, 2) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadInt(s, i, nn, 2)) return false;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!ReadInt(s, i, ss, 2)) return false;
      if (i < s.size() && s[i] == '.') {
        ++i;
        int frac = 0;
        std::size_t st = i;
        ReadInt(s, i, frac, 3);
        // The digits are scaled to thousandths: ".5" gives 500 and ".05" gives 50. A fourth digit
        // stays unread and makes the whole text fail.
        for (std::size_t k = i - st; k < 3; ++k) frac *= 10;
        ms = frac;
      }
    }
    return hh < 24 && nn < 60 && ss < 60;
  };
  std::size_t save = i;
  // A first number followed by a date separator starts a date; otherwise, as in "12:30", reading
  // goes back and starts over as a time.
  if (ReadInt(s, i, a, 4) && i < s.size() && (s[i] == '-' || s[i] == '/' || s[i] == '.')) {
    const std::size_t firstDigits = i - save;
    bool yearFirst = firstDigits > 2;
    char sep = s[i++];
    if (!ReadInt(s, i, b, 2) || i >= s.size() || s[i] != sep) return false;
    ++i;
    const std::size_t lastStart = i;
    if (!ReadInt(s, i, c, 4)) return false;
    // A year of one or two digits falls in 1950..2049; one written with
    // more ("0024", as a year before 100 is written) is the year as written.
    const std::size_t yearDigits = yearFirst ? firstDigits : i - lastStart;
    int y, m, d;
    if (yearFirst) {
      y = a, m = b, d = c;  // year first
    } else if (usOrder) {
      m = a, d = b, y = c;
    } else {
      d = a, m = b, y = c;
    }
    if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    int dy, dm, dd, x1, x2, x3, x4;
    dt = EncodeDateTime(y, m, d);
    DecodeDateTime(dt, dy, dm, dd, x1, x2, x3, x4);
    // Encoding lets a day past the month's end run into the next month, so 2026-02-29 decodes as
    // March 1 and the day no longer agrees.
    if (dd != d) return false;  // the 31st of a short month
    haveDate = true;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return true;
  } else {
    i = save;
  }
  if (!readTime()) return false;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return false;
  double t2 = (hh * 3600000.0 + nn * 60000.0 + ss * 1000.0 + ms) / 86400000.0;
  dt = haveDate ? (dt >= 0 ? dt + t2 : dt - t2) : t2;
  return true;
}

namespace {
// ".zzz" for a time with milliseconds, nothing for whole seconds.
String Milliseconds(int ms) {
  if (!ms) return String();
  char buf[8];
  std::snprintf(buf, sizeof buf, ".%03d", ms);
  return buf;
}
}  // namespace

String FormatDateTimeText(double dt) {
  int y, m, d, hh, nn, ss, ms;
  DecodeDateTime(dt, y, m, d, hh, nn, ss, ms);
  char buf[40];
  bool hasTime = hh || nn || ss || ms;
  // Day zero with a time is taken as a time alone, so 0.5 gives "12:00:00"; exactly 0 still gives
  // "1899-12-30".
  if (std::trunc(dt) == 0 && hasTime)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, nn, ss);
  else if (hasTime)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf + Milliseconds(ms);
}

String StoredDateTimeText(double dt) {
  int y, m, d, hh, nn, ss, ms;
  DecodeDateTime(dt, y, m, d, hh, nn, ss, ms);
  char buf[40];
  // Unlike FormatDateTimeText, date and time are both written whatever the value: 0.5 gives
  // "1899-12-30 12:00:00".
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  return buf + Milliseconds(ms);
}

// The number's extent is scanned by hand first, so strtod never sees forms such as "inf" or
// hexadecimal. With whole false, "12.5 kg" gives 12.5 and used 4; with whole true it fails, though
// v has been set.
bool ParseNumber(std::string_view s, double& v, bool whole, std::size_t* used) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    // An exponent counts only if digits follow: "12e" is read as 12 and the "e" is left over.
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  String num(s.substr(start, i - start));
  if (!num.empty() && num[0] == '+') num.erase(0, 1);
  // A number too large for a double, such as "1e999", still succeeds, as infinity; MoneyFromStored
  // refuses it afterwards.
  v = std::strtod(num.c_str(), nullptr);
  std::size_t end = i;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (whole && i != s.size()) return false;
  if (used) *used = end;
  return true;
}

namespace {

// Whether a spreadsheet would take the text, after any apostrophes it
// begins with, for a formula.
bool RunsAfterApostrophes(const String& Text) {
  const size_t at = Text.find_first_not_of('\'');
  if (at == String::npos || String("=+-@\t\r").find(Text[at]) == String::npos) return false;
  double number = 0;
  // A plain signed number such as "-5" is left alone. With apostrophes in front it counts as well,
  // so that "'-5" is written as "''-5" and reads back unchanged.
  return at > 0 || !ParseNumber(Text, number, true);
}

}  // namespace

String SpreadsheetCellText(const String& Text) { return RunsAfterApostrophes(Text) ? "'" + Text : Text; }

String CellFromSpreadsheetText(const String& Cell) {
  // Takes off one apostrophe, and only where SpreadsheetCellText could have put it: "'=A1" becomes
  // "=A1", while "'hello" keeps its own.
  return !Cell.empty() && Cell[0] == '\'' && RunsAfterApostrophes(Cell) ? Cell.substr(1) : Cell;
}

String FloatText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  char buf[64];
  // Takes the fewest digits that read back as the same double: 0.1 stays "0.1" at 15, while 0.1 +
  // 0.2 needs all 17, which suffice for any double.
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*G", prec, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  String r = buf;
  // The platform writes exponents as "E+20" / "E-5"; keep the C form but
  // drop the leading zeros of the exponent digits.
  auto e = r.find('E');
  if (e != String::npos) {
    // Steps over the E and its sign; the loop keeps the last digit even if it is zero.
    std::size_t k = e + 2;
    while (k + 1 < r.size() && r[k] == '0') r.erase(k, 1);
  }
  return r;
}

bool MoneyStoredExactly(const Currency& v) {
  // Val counts ten-thousandths, so a remainder of 0 means a whole amount, which passes at any
  // size.
  return v.Val % 10000 == 0 || (v >= -MaxExactMoney && v <= MaxExactMoney);
}

bool MoneyFromStored(double stored, Currency& v) {
  // The money type's top is 922337203685477.5807; the doubles there lie
  // 0.125 apart, and the first past 922337203685477.5 rounds beyond it.
  if (!std::isfinite(stored) || std::fabs(stored) > 922337203685477.5) return false;
  v = Currency::FromDouble(stored);
  return true;
}

bool MoneyFromStored(std::int64_t storedYuan, Currency& v) {
  // The limits are divided because multiplying the value could itself overflow; 922337203685477 is
  // the largest that passes. On false v is left untouched.
  if (storedYuan > INT64_MAX / 10000 || storedYuan < INT64_MIN / 10000) return false;
  v = Currency(static_cast<long long>(storedYuan));
  return true;
}

String Enclosed(std::string_view s, char quote) {
  String r(1, quote);
  for (char c : s) {
    // A quote inside the text is doubled so that it does not end it: it's in single quotes becomes
    // 'it''s'. An empty text gives just the two quotes.
    if (c == quote) r += quote;
    r += c;
  }
  return r + quote;
}

}  // namespace dbtext
