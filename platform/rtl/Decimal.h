// Decimal digit strings shared by the number formatting routines: a value as
// sign, significant digits and the position of the decimal point, so that
// rounding works on decimal digits rather than on binary fractions.
#pragma once

#include <cstdint>
#include <string>

#include "Currency.h"

struct TDecimal {
  bool Neg = false;
  // Significant digits without leading or trailing zeros; empty for zero.
  std::string Digits;
  // The value is 0.Digits x 10^Exp.
  int Exp = 0;
  // Not a number or infinite: Special holds "NAN" or "INF".
  std::string Special;

  bool IsZero() const { return Special.empty() && Digits.empty(); }
  // The value taken to `precision` significant digits (round to nearest);
  // with no precision (0), every digit a double holds: the fewest that read
  // back as the same double.
  static TDecimal FromFloat(long double v, int precision = 15);
  // The exact value of a Currency.
  static TDecimal FromCurrency(const Currency& c);
  // Rounded half away from zero to `decimals` digits after the point.
  TDecimal RoundedTo(int decimals) const;
  // Rounded half away from zero to `count` significant digits.
  TDecimal RoundedToDigits(int count) const;
  // The digits before the point ("" for none) and after it (all of them).
  std::string IntDigits() const;
  std::string FracDigits() const;
};
