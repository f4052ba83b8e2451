// The number, currency, date and time settings that the formatting and
// scanning routines read. The shell layer loads them from the regional
// settings at start-up; until then they hold the program's own defaults
// (dates "yyyy-MM-dd", times "HH:mm:ss", '.' decimals, ',' thousands).
#pragma once

#include "System.h"

struct TFormatSettings {
  String CurrencyString = "\xEF\xBF\xA5";  // the full-width yuan sign
  unsigned char CurrencyFormat = 0;        // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  unsigned char NegCurrFormat = 1;         // 1 "-$1"
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  unsigned char CurrencyDecimals = 2;
  char DateSeparator = '-';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  String ShortDateFormat = "yyyy-MM-dd";
  String LongDateFormat = "yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'";  // yyyy年M月d日
  String TimeAMString = "AM";
  String TimePMString = "PM";
  String ShortTimeFormat = "HH:mm";
  String LongTimeFormat = "HH:mm:ss";
  String ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  String LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
  String ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  String LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Two-digit years are read within this many years before now (0: the
  // current century).
  int TwoDigitYearCenturyWindow = 50;
};

// The settings every routine without an explicit settings argument uses.
extern TFormatSettings FormatSettings;
