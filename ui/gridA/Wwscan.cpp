/*
 * Parses text with small scanners that take a 1-based position by reference, skip leading spaces
 * and move the position only when they succeed. ScanDate and ScanTime chain them on a private copy
 * of the position and then validate the parts, so a failed scan leaves position and result as they
 * were. The text tests and converters start at 1 and, where the whole text must fit, require the
 * position to end past its length. The caret functions reuse ScanDate to learn where the time
 * begins. Results follow FormatSettings as it stands at the call.
 */
#include "Wwscan.h"

#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

namespace {

// Two-digit years land in 1950..2049 with this base.
constexpr int kCenturyBase = 1950;

int Len(const String& s) { return static_cast<int>(s.size()); }
// Answers NUL outside the text, so scanners may probe one past the end.
char At(const String& s, int pos) { return pos >= 1 && pos <= Len(s) ? s[pos - 1] : '\0'; }

}  // namespace

int CurrentYear() { return YearOf(Now()); }

int SkipBlanks(const String& text, int pos) {
  while (pos <= Len(text) && At(text, pos) == ' ') ++pos;
  return pos;
}

// TextEquals folds ASCII case only, so accented letters in a month name must match exactly.
int MonthFromShortName(const String& text) {
  for (int m = 0; m < 12; ++m)
    if (TextEquals(text, FormatSettings.ShortMonthNames[m])) return m + 1;
  return 0;
}

bool ScanNumber(const String& text, int& pos, int& number) {
  int p = SkipBlanks(text, pos);
  int value = 0;
  int digits = 0;
  // The value limit stops after four significant digits: "12345" gives 1234 and leaves "5" for the
  // next scan. Leading zeros do not count towards it.
  while (p <= Len(text) && At(text, p) >= '0' && At(text, p) <= '9' && value <= 999) {
    value = value * 10 + (At(text, p) - '0');
    ++digits;
    ++p;
  }
  if (digits > 0) {
    number = value;
    pos = p;
    return true;
  }
  // Three characters that name a month.
  const std::size_t start = static_cast<std::size_t>(p - 1);
  if (start >= text.size()) return false;
  std::size_t end = start;
  // Steps by whole characters, so "fév" takes four bytes and pos moves by four.
  for (int n = 0; n < 3 && end < text.size(); ++n) end += Utf8CharSize(text, end);
  const int month = MonthFromShortName(text.substr(start, end - start));
  if (month == 0) return false;
  number = month;
  pos = static_cast<int>(end) + 1;
  return true;
}

bool ScanText(const String& text, int& pos, const String& word) {
  // An empty regional AM string would otherwise match everywhere and turn each time into a morning
  // one.
  if (word.empty()) return false;
  const int p = SkipBlanks(text, pos);
  if (p - 1 + Len(word) > Len(text)) return false;
  if (!AnsiSameText(text.substr(p - 1, word.size()), word)) return false;
  pos = p + Len(word);
  return true;
}

bool ScanChar(const String& text, int& pos, char c) {
  const int p = SkipBlanks(text, pos);
  // The length test matters when c is NUL, which At also returns past the end.
  if (At(text, p) != c || p > Len(text)) return false;
  pos = p + 1;
  return true;
}

// The first d, y or m decides: "dd/mm/yyyy" is doDMY. A format with none of them counts as doMDY.
int DateOrderOf(const String& format) {
  for (char c : format) {
    switch (c) {
      case 'd': case 'D': return doDMY;
      case 'y': case 'Y': return doYMD;
      case 'm': case 'M': return doMDY;
      default: break;
    }
  }
  return doMDY;
}

bool DateFromParts(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // Also picks the row of MonthDays: 0 for common years, 1 for leap years.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day < 1 || day > MonthDays[leap][month - 1]) return false;
  int d = day;
  for (int m = 0; m < month - 1; ++m) d += MonthDays[leap][m];
  const int y = year - 1;
  // Counts the days of the full years before, with the Gregorian leap rule, then shifts to the
  // 1899-12-30 origin. For 1900-01-01: 693135 + 474 - 18 + 4 + 1 - 693594 = 2.
  date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + d - 693594);
  return true;
}

bool TimeFromParts(int hour, int minute, int second, int msec, TDateTime& time) {
  if (hour < 0 || minute < 0 || second < 0 || msec < 0 || hour > 23 || minute > 59 || second > 59 || msec > 999)
    return false;
  // Milliseconds over the length of a day: 6:00 is 21600000 / 86400000 = 0.25.
  time = ((hour * 60.0 + minute) * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  return true;
}

bool ScanDate(const String& text, int& pos, int centuryBase, TDateTime& date) {
  int p = pos;
  int first = 0;
  int second = 0;
  const char sep = FormatSettings.DateSeparator;
  if (!ScanNumber(text, p, first) || !ScanChar(text, p, sep) || !ScanNumber(text, p, second)) return false;
  const int order = DateOrderOf(FormatSettings.ShortDateFormat);
  int year;
  int month;
  int day;
  // A second separator commits to a third number, so "3/4/" is rejected instead of being read
  // without a year.
  if (ScanChar(text, p, sep)) {
    int third = 0;
    if (!ScanNumber(text, p, third)) return false;
    switch (order) {
      case doDMY: day = first, month = second, year = third; break;
      case doYMD: year = first, month = second, day = third; break;
      default: month = first, day = second, year = third; break;
    }
    if (year < 100) {
      // Puts the year into the base's century and moves it on by 100 if it falls before the base.
      // With base 1950, 50 becomes 1950, while 49 becomes 1949 and then 2049.
      year += centuryBase / 100 * 100;
      if (year < centuryBase) year += 100;
    }
  } else {
    // Without a third number the year is the current one, so 29 February passes only in a leap
    // year. Year-first order reads month, then day here.
    year = CurrentYear();
    if (order == doDMY)
      day = first, month = second;
    else
      month = first, day = second;
  }
  // Taking the trailing blanks too lets callers test for the end with pos > Len(text) and lets
  // ScanTime go on from here.
  p = SkipBlanks(text, p);
  if (!DateFromParts(year, month, day, date)) return false;
  pos = p;
  return true;
}

bool ScanTime(const String& text, int& pos, TDateTime& time) {
  int p = pos;
  int hour = 0;
  int minute = 0;
  int second = 0;
  const char sep = FormatSettings.TimeSeparator;
  if (!ScanNumber(text, p, hour) || !ScanChar(text, p, sep) || !ScanNumber(text, p, minute)) return false;
  if (ScanChar(text, p, sep) && !ScanNumber(text, p, second)) return false;
  int offset = -1;
  // A failed ScanText leaves p alone, so the regional strings and the English ones can be tried in
  // turn at the same place.
  if (ScanText(text, p, FormatSettings.TimeAMString) || ScanText(text, p, "AM"))
    offset = 0;
  else if (ScanText(text, p, FormatSettings.TimePMString) || ScanText(text, p, "PM"))
    offset = 12;
  if (offset >= 0) {
    if (hour < 1 || hour > 12) return false;
    // Twelve counts as zero before the offset: 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
    if (hour == 12) hour = 0;
    hour += offset;
  }
  p = SkipBlanks(text, p);
  if (!TimeFromParts(hour, minute, second, 0, time)) return false;
  pos = p;
  return true;
}

bool DateAtStartWithBase(const String& text, int centuryBase, TDateTime& date) {
  int pos = 1;
  return ScanDate(text, pos, centuryBase, date);
}

bool DateAtStart(const String& text, TDateTime& date) { return DateAtStartWithBase(text, kCenturyBase, date); }

bool IsDateText(const String& text) {
  int pos = 1;
  TDateTime date;
  return ScanDate(text, pos, kCenturyBase, date) && pos > Len(text);
}

bool IsTimeText(const String& text) {
  int pos = 1;
  TDateTime time;
  return ScanTime(text, pos, time) && pos > Len(text);
}

// Both parts are required; a date alone fails in ScanTime.
bool IsDateTimeText(const String& text) {
  int pos = 1;
  TDateTime date;
  TDateTime time;
  return ScanDate(text, pos, kCenturyBase, date) && ScanTime(text, pos, time) && pos > Len(text);
}

// Text after the date is ignored. Failure gives 0, which is also the value of 1899-12-30, so
// callers who must tell them apart need DateAtStart.
TDateTime DateFromText(const String& text) {
  TDateTime date;
  return DateAtStart(text, date) ? date : TDateTime(0);
}

// Unlike DateFromText, this refuses trailing text. Failure looks the same as midnight.
TDateTime TimeFromText(const String& text) {
  int pos = 1;
  TDateTime time;
  return ScanTime(text, pos, time) && pos > Len(text) ? time : TDateTime(0);
}

TDateTime DateTimeFromText(const String& text) {
  int pos = 1;
  TDateTime date;
  TDateTime time;
  if (ScanDate(text, pos, kCenturyBase, date) && ScanTime(text, pos, time) && pos > Len(text))
    return date.Val + time.Val;
  return 0;
}

// An empty text passes, a lone "-" does not, and the size of the number is not checked.
bool IsIntegerText(const String& text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') continue;
    if (k == 0 && c == '-' && text.size() > 1) continue;
    return false;
  }
  return true;
}

bool IsFloatText(const String& text) {
  if (text.empty()) return true;
  double value;
  return TryStrToFloat(text.substr(0, Utf8Offset(text, 63)), value);
}

namespace {

// The part code of a caret in the time part that starts at timeStart.
int TimePartFrom(int caret, const String& text, int timeStart) {
  const String sep(1, FormatSettings.TimeSeparator);
  int pos = timeStart;
  int count = 0;
  int lastSep = 0;
  while (pos >= 1 && pos <= Len(text) && count < 2) {
    const std::size_t found = text.find(sep, pos - 1);
    if (found == String::npos) break;
    const int at = static_cast<int>(found) + 1;
    if (at == pos || at > caret) break;  // an empty piece, or a separator at or after the caret
    ++count;
    lastSep = at;
    pos = at + 1;
  }
  if (count == 0) return dpHour;
  if (count == 1) return dpMinute;
  // Two characters after the second separator belong to the seconds: in "10:20:30 PM" that
  // separator is at 6, so caret 8 is dpSecond and caret 9 dpAmPm.
  return caret - lastSep > 2 ? dpAmPm : dpSecond;
}

}  // namespace

int DateTimePartAt(int caret, const String& text, bool timeOnly) {
  if (timeOnly) return TimePartFrom(caret, text, 1);
  int pos = 1;
  TDateTime date;
  if (ScanDate(text, pos, kCenturyBase, date)) {
    int dateEnd = pos - 1;  // the date's last character, before the blanks after it
    while (dateEnd > 0 && At(text, dateEnd) == ' ') --dateEnd;
    // A caret right behind the date already counts as time: in "1/2/2020 10:30" dateEnd is 8, so
    // caret 8 gives dpHour.
    if (caret >= dateEnd) return TimePartFrom(caret, text, pos);
  }
  int separators = 0;
  for (int k = 1; k <= caret && k <= Len(text); ++k)
    if (At(text, k) == FormatSettings.DateSeparator) ++separators;
  // Rows are indexed by doMDY, doDMY and doYMD, columns by the separators before the caret;
  // renumbering the orders would break this.
  static const int parts[3][3] = {{dpMonth, dpDay, dpYear}, {dpDay, dpMonth, dpYear}, {dpYear, dpMonth, dpDay}};
  return parts[DateOrderOf(FormatSettings.ShortDateFormat)][separators > 2 ? 2 : separators];
}

int TimePartAt(int caret, const String& text) {
  if (caret <= 0) return dpHour;
  return TimePartFrom(caret, text, 1);
}

bool FloatFromDisplayText(const String& text, double& number, const String& displayFormat) {
  if (text.empty()) return true;
  const char dec = FormatSettings.DecimalSeparator;
  const char thousands = FormatSettings.ThousandSeparator;
  const char currency = FormatSettings.CurrencyString.empty() ? '\0' : FormatSettings.CurrencyString[0];
  auto isStart = [&](char c) { return c == '(' || c == '-' || (c >= '0' && c <= '9') || c == dec; };
  std::size_t start = 0;
  while (start < text.size() && !isStart(text[start])) ++start;
  // Nothing usable was found; the last character keeps text[start] inside the text and collected
  // stays empty.
  if (start == text.size()) start = text.size() - 1;
  bool negative = false;
  if (text[start] == '-') {
    negative = true;
    ++start;
    while (start < text.size() && !(text[start] == '(' || (text[start] >= '0' && text[start] <= '9') ||
                                    text[start] == dec))
      ++start;
  }
  String collected;
  for (std::size_t k = start; k < text.size(); ++k) {
    const char c = text[k];
    const bool kept = c == '(' || c == ')' || (c >= '0' && c <= '9') || c == dec || c == thousands ||
                      (currency != '\0' && c == currency);
    // Foreign characters are dropped, not refused: "12.50 kg" reads as 12.50.
    if (k != start && !kept) continue;
    if (c == '(')
      collected += '-';
    else if ((c >= '0' && c <= '9') || c == dec)
      collected += c;
  }
  if (negative) collected = "-" + collected;
  double value;
  if (!TryStrToFloat(collected, value)) return false;
  number = value;
  // Catches formats that mark negatives in a way the scan drops. With "0.00;0.00-" the text
  // "12.50-" reads as 12.5; only -12.5 formats back to that text, so the sign is turned.
  if (value > 0 && !displayFormat.empty() && FormatFloat(displayFormat, value) != text &&
      FormatFloat(displayFormat, -value) == text)
    number = -value;
  return true;
}
