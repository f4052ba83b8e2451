// Small text and date helpers shared by the data-access units: case
// folding of every script (texts compare without regard to case, as the
// database does), and
// the date-time values of the stored text form "yyyy-MM-dd HH:mm:ss[.zzz]".
#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/System.h"

namespace dbtext {

// Compares without regard to case, in every script (Äpfel and äpfel, Ω and
// ω, ПРИВЕТ and привет are equal): the characters' simple case folds, in
// the order of their code points; characters without case, such as
// Chinese, compare by value.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Every character folded (Lower) or as the capital of its fold (Upper):
// two texts equal but for case give the same text either way.
String Lower(std::string_view s);
String Upper(std::string_view s);
String Trim(std::string_view s);
// The text between two `quote` characters, each `quote` inside doubled: a
// name ("...") or a literal ('...') that nothing inside can end.
String Enclosed(std::string_view s, char quote);

// Number of characters of a UTF-8 text.
std::size_t CharLength(std::string_view s);
// The byte offset of character `index` (0-based), or s.size() past the end.
std::size_t CharOffset(std::string_view s, std::size_t index);

// Days since 1899-12-30 for a date and a time of day.
double EncodeDateTime(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0, int ms = 0);
void DecodeDateTime(double dt, int& y, int& m, int& d, int& hh, int& nn, int& ss, int& ms);
// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy/M/d", "HH:mm:ss" and the
// US "M/d/yyyy" of date literals; false when the text is none of them.
bool ParseDateTime(std::string_view s, double& dt, bool usOrder = false);
// "yyyy-MM-dd HH:mm:ss", leaving out a zero time ("yyyy-MM-dd") and, for a
// value below one day, the date ("HH:mm:ss"); milliseconds, when there are
// any, follow the seconds as ".zzz".
String FormatDateTimeText(double dt);
// The form a date is stored in: "yyyy-MM-dd HH:mm:ss" always, and ".zzz"
// after it when the time has milliseconds, so that whole seconds keep the
// form other readers know and milliseconds are not lost.
String StoredDateTimeText(double dt);

// Reads a number as the database reads a text: leading blanks, sign,
// digits, decimals, exponent. false when nothing numeric is there or, with
// whole = true, when anything but blanks follows it.
bool ParseNumber(std::string_view s, double& v, bool whole = true, std::size_t* used = nullptr);
// A cell of a text or CSV file that a spreadsheet would run as a formula
// (one that begins with =, +, -, @, a tab or a carriage return and is no
// plain number) is written after an apostrophe, so that the spreadsheet
// shows it as text; a text that begins with apostrophes before such a
// character gets one more. CellFromSpreadsheetText takes the apostrophe
// off again: the two give back every text.
String SpreadsheetCellText(const String& Text);
String CellFromSpreadsheetText(const String& Cell);
// The shortest text that reads back as the same double ("12.5", "3", "0.1").
String FloatText(double v);

// Money in the database. A whole amount of yuan is kept as an integer, so
// every whole amount of the money type is kept exactly. An amount with a
// fraction is kept as a double (the nearest to amount / 10000) and read
// back rounded to the nearest ten-thousandth; that is exact while half the
// double's spacing stays below half a ten-thousandth. Below 2^39 yuan the
// spacing is at most 2^-14 (0.000061) and every amount of four decimals
// comes back; from 2^39 = 549 755 813 888 on the spacing is 2^-13 and some
// do not (549755813888.0003 comes back as 549755813888.0002). So the money
// the database holds exactly is every whole amount of yuan and every amount
// between -MaxExactMoney and MaxExactMoney (549 755 813 887.9999).
inline constexpr Currency MaxExactMoney = Currency::FromRaw(549755813888LL * 10000 - 1);
bool MoneyStoredExactly(const Currency& v);
// The money a stored number stands for; false when it lies outside the
// money type's range (a value another program wrote), or is not a number.
bool MoneyFromStored(double stored, Currency& v);
bool MoneyFromStored(std::int64_t storedYuan, Currency& v);

}  // namespace dbtext
