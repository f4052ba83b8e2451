#include "Currency.h"

#include <cmath>
#include <limits>

#include "SysUtils.h"

namespace {

using i128 = __int128;

Currency Checked(i128 v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
    throw EOverflow("Currency value out of range");
  return Currency::FromRaw(static_cast<std::int64_t>(v));
}

// num / den rounded to the nearest integer, ties to even.
i128 DivRoundEven(i128 num, i128 den) {
  if (den == 0) throw EZeroDivide("Division by zero");
  if (den < 0) {
    num = -num;
    den = -den;
  }
  i128 q = num / den;
  i128 r = num % den;  // same sign as num
  const i128 twice = (r < 0 ? -r : r) * 2;
  if (twice > den || (twice == den && (q % 2 != 0))) q += (num < 0) ? -1 : 1;
  return q;
}

// Rounds a long double to the nearest integer, ties to even.
i128 RoundEven(long double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.3e18L) throw EOverflow("Currency value out of range");
  // The default rounding mode is to nearest, ties to even. The value fits
  // 64 bits after the check above but for a sliver near the limit, which
  // takes the wide conversion.
  const long double r = std::rintl(v);
  if (std::fabs(r) < 9.2e18L) return static_cast<std::int64_t>(r);
  return static_cast<i128>(r);
}

}  // namespace

Currency Currency::FromDouble(long double v) { return Checked(RoundEven(v * 10000.0L)); }

Currency& Currency::operator+=(const Currency& o) {
  *this = Checked(static_cast<i128>(Val) + o.Val);
  return *this;
}

Currency& Currency::operator-=(const Currency& o) {
  *this = Checked(static_cast<i128>(Val) - o.Val);
  return *this;
}

Currency operator*(const Currency& a, const Currency& b) {
  return Checked(DivRoundEven(static_cast<i128>(a.Val) * b.Val, 10000));
}

Currency operator*(const Currency& a, int b) { return Checked(static_cast<i128>(a.Val) * b); }

Currency operator*(const Currency& a, long double b) {
  // The raw count times the factor is the result in ten-thousandths; a long
  // double carries 64 bits of mantissa, enough for every count that fits.
  return Checked(RoundEven(static_cast<long double>(a.Val) * b));
}

Currency operator/(const Currency& a, const Currency& b) {
  if (b.Val == 0) throw EZeroDivide("Division by zero");
  return Checked(DivRoundEven(static_cast<i128>(a.Val) * 10000, b.Val));
}

Currency operator/(const Currency& a, int b) {
  if (b == 0) throw EZeroDivide("Division by zero");
  return Checked(DivRoundEven(a.Val, b));
}

Currency operator/(const Currency& a, long double b) {
  if (b == 0) throw EZeroDivide("Division by zero");
  return Checked(RoundEven(static_cast<long double>(a.Val) / b));
}

bool TryStrToCurr(const String& s, Currency& v) {
  const String t = Trim(s);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::string digits;  // integer and decimal digits together
  int decimals = 0;
  bool any = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') digits += t[i++], any = true;
  if (i < t.size() && t[i] == FormatSettings.DecimalSeparator) {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') digits += t[i++], ++decimals, any = true;
  }
  if (!any) return false;
  int exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    bool edigits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      if (exponent < 1000) exponent = exponent * 10 + (t[i] - '0');
      ++i;
      edigits = true;
    }
    if (!edigits) return false;
    if (eneg) exponent = -exponent;
  }
  if (i != t.size()) return false;
  // value = digits x 10^(exponent - decimals); in ten-thousandths the scale
  // is 10^(exponent - decimals + 4).
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    v = Currency();
    return true;
  }
  digits.erase(0, first);
  int scale = exponent - decimals + 4;
  if (static_cast<int>(digits.size()) + scale > 20) return false;  // far out of range
  i128 mag = 0;
  if (scale >= 0) {
    for (char c : digits) mag = mag * 10 + (c - '0');
    for (int k = 0; k < scale; ++k) mag *= 10;
  } else {
    // Cut the digits beyond the ten-thousandth and round half to even on them.
    const int cut = -scale;
    const int keep = static_cast<int>(digits.size()) - cut;
    for (int k = 0; k < keep; ++k) mag = mag * 10 + (digits[static_cast<std::size_t>(k)] - '0');
    if (keep >= -1) {
      const std::string rest = keep >= 0 ? digits.substr(static_cast<std::size_t>(keep)) : "0" + digits;
      const char lead = rest[0];
      const bool tail = rest.find_first_not_of('0', 1) != std::string::npos;
      if (lead > '5' || (lead == '5' && (tail || (mag % 2 != 0)))) ++mag;
    }
  }
  if (neg) mag = -mag;
  if (mag > std::numeric_limits<std::int64_t>::max() || mag < std::numeric_limits<std::int64_t>::min()) return false;
  v = Currency::FromRaw(static_cast<std::int64_t>(mag));
  return true;
}

Currency StrToCurr(const String& s) {
  Currency v;
  if (!TryStrToCurr(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

Currency StrToCurrDef(const String& s, const Currency& def) {
  Currency v;
  return TryStrToCurr(s, v) ? v : def;
}
