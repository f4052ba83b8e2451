// Money: a signed 64-bit count of ten-thousandths of a yuan.
//
// Sums and differences are exact. Products and quotients are computed exactly
// (or in extended precision where a factor is a floating-point number) and
// rounded to the nearest ten-thousandth, ties to even. A result outside the
// 64-bit range raises EOverflow; a division by zero raises EZeroDivide.
#pragma once

#include <compare>
#include <cstdint>

#include "System.h"

struct Currency {
  // The raw count of ten-thousandths.
  std::int64_t Val = 0;

  constexpr Currency() = default;
  // Whole yuan.
  constexpr Currency(int yuan) : Val(static_cast<std::int64_t>(yuan) * 10000) {}
  constexpr Currency(long yuan) : Val(static_cast<std::int64_t>(yuan) * 10000) {}
  constexpr Currency(long long yuan) : Val(static_cast<std::int64_t>(yuan) * 10000) {}
  // From a floating-point amount, rounded to the nearest ten-thousandth (ties
  // to even). Raises EOverflow when out of range or not a number.
  explicit Currency(double v) : Val(FromDouble(v).Val) {}
  explicit Currency(long double v) : Val(FromDouble(v).Val) {}

  // Builds a value from its raw count of ten-thousandths.
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.Val = raw;
    return c;
  }
  static Currency FromDouble(long double v);
  double ToDouble() const { return static_cast<double>(Val) / 10000.0; }
  long double ToLongDouble() const { return static_cast<long double>(Val) / 10000.0L; }
  explicit operator double() const { return ToDouble(); }
  // The whole part, cut toward zero.
  std::int64_t Trunc() const { return Val / 10000; }

  Currency operator-() const { return FromRaw(-Val); }
  Currency operator+() const { return *this; }

  Currency& operator+=(const Currency& o);
  Currency& operator-=(const Currency& o);
  Currency& operator*=(const Currency& o) { return *this = *this * o; }
  Currency& operator*=(int o) { return *this = *this * o; }
  Currency& operator*=(double o) { return *this = *this * o; }
  Currency& operator/=(const Currency& o) { return *this = *this / o; }
  Currency& operator/=(int o) { return *this = *this / o; }
  Currency& operator/=(double o) { return *this = *this / o; }

  friend Currency operator+(const Currency& a, const Currency& b) { Currency r = a; return r += b; }
  friend Currency operator-(const Currency& a, const Currency& b) { Currency r = a; return r -= b; }
  // Money times money (as a price times a quantity held as money).
  friend Currency operator*(const Currency& a, const Currency& b);
  friend Currency operator*(const Currency& a, int b);
  friend Currency operator*(int a, const Currency& b) { return b * a; }
  // Extended-precision product, as a price times a single-precision quantity.
  friend Currency operator*(const Currency& a, long double b);
  friend Currency operator*(const Currency& a, double b) { return a * static_cast<long double>(b); }
  friend Currency operator*(const Currency& a, float b) { return a * static_cast<long double>(b); }
  friend Currency operator*(double a, const Currency& b) { return b * static_cast<long double>(a); }
  friend Currency operator*(float a, const Currency& b) { return b * static_cast<long double>(a); }
  friend Currency operator/(const Currency& a, const Currency& b);
  friend Currency operator/(const Currency& a, int b);
  friend Currency operator/(const Currency& a, long double b);
  friend Currency operator/(const Currency& a, double b) { return a / static_cast<long double>(b); }
  friend Currency operator/(const Currency& a, float b) { return a / static_cast<long double>(b); }

  friend constexpr bool operator==(const Currency& a, const Currency& b) { return a.Val == b.Val; }
  friend constexpr std::strong_ordering operator<=>(const Currency& a, const Currency& b) { return a.Val <=> b.Val; }
};

struct TFormatSettings;

// Text in the platform's general form: "12.5", "-0.0001", "100".
String CurrToStr(const Currency& v);
// Formats with the FormatFloat format letters, exactly on the decimal digits.
String FormatCurr(const String& format, const Currency& v);
// Reads "12.50", "-3", " 12.5 " (blanks trimmed, FormatSettings'
// DecimalSeparator, an exponent allowed); more than four decimals are
// rounded half to even. Raises
// EConvertError "'text' is not a valid floating point value".
Currency StrToCurr(const String& s);
Currency StrToCurrDef(const String& s, const Currency& def);
bool TryStrToCurr(const String& s, Currency& v);
