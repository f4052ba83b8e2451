// Reading dates, times and numbers typed as text, in the regional formats
// (FormatSettings: short date format and its order, date and time
// separators, AM and PM strings, short month names, decimal and thousands
// separators, currency symbol), and finding the part of a date or time text
// the caret stands in. Positions count bytes from 1; a date is a day count
// since 1899-12-30, the fraction being the time of day.
#pragma once

#include "rtl/DateUtils.h"
#include "rtl/System.h"

// Part codes of the caret functions.
enum : int { dpDay = 0, dpMonth = 1, dpYear = 2, dpHour = 3, dpMinute = 4, dpSecond = 5, dpAmPm = 6 };
// Date orders: month-day-year, day-month-year, year-month-day.
enum : int { doMDY = 0, doDMY = 1, doYMD = 2 };

int CurrentYear();
int SkipBlanks(const String& text, int pos);
// 1..12, or 0 when the text is no short month name.
int MonthFromShortName(const String& text);
bool ScanNumber(const String& text, int& pos, int& number);
bool ScanText(const String& text, int& pos, const String& word);
bool ScanChar(const String& text, int& pos, char c);
int DateOrderOf(const String& format);
bool DateFromParts(int year, int month, int day, TDateTime& date);
bool TimeFromParts(int hour, int minute, int second, int msec, TDateTime& time);
bool ScanDate(const String& text, int& pos, int centuryBase, TDateTime& date);
bool ScanTime(const String& text, int& pos, TDateTime& time);
// A date at the start of the text (which may go on).
bool DateAtStart(const String& text, TDateTime& date);
bool DateAtStartWithBase(const String& text, int centuryBase, TDateTime& date);
bool IsDateText(const String& text);
bool IsTimeText(const String& text);
bool IsDateTimeText(const String& text);
TDateTime DateFromText(const String& text);
TDateTime TimeFromText(const String& text);
TDateTime DateTimeFromText(const String& text);
bool IsIntegerText(const String& text);
bool IsFloatText(const String& text);
// `caret` counts the characters before the caret.
int DateTimePartAt(int caret, const String& text, bool timeOnly);
int TimePartAt(int caret, const String& text);
// Reads back a number shown with a display format ("(12.50)" with
// "0.00;(0.00)" is -12.5). An empty text succeeds and leaves the number.
bool FloatFromDisplayText(const String& text, double& number, const String& displayFormat);

// The names the grid's units use for the same routines.
inline int DateOrderOfFormat(const String& format) { return DateOrderOf(format); }
inline bool DateFromTextEpoch(const String& text, TDateTime& date, int epochYear) {
  return DateAtStartWithBase(text, epochYear, date);
}
inline int DatePartAtCaret(int caret, const String& text, bool timeOnly) {
  return DateTimePartAt(caret, text, timeOnly);
}
inline int TimePartAtCaret(int caret, const String& text) { return TimePartAt(caret, text); }
inline bool TextToNumberWithFormat(const String& text, double& number, const String& displayFormat) {
  return FloatFromDisplayText(text, number, displayFormat);
}
