/*
 * Turns floating-point values and fixed-point currency amounts into decimal digit strings, rounds
 * them there and hands out the digits on either side of the point. Nonzero finite values leave
 * either factory through Normalize, so that equal values have the same digits and exponent. The
 * two public rounding methods only work out how many leading digits to keep; RoundKeep does the
 * rest and passes NaN and infinity through unchanged.
 */
#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each leading zero removed lowers Exp by one, while trailing zeros go without touching it:
// "00120" with Exp 3 becomes "12" with Exp 1, still 1.2.
void Normalize(TDecimal& d) {
  std::size_t first = d.Digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.Digits.clear();
    d.Exp = 0;
    return;
  }
  d.Digits.erase(0, first);
  d.Exp -= static_cast<int>(first);
  d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
}

// Keeps `keep` leading digits and rounds half away from zero on the next.
TDecimal RoundKeep(const TDecimal& d, long keep) {
  if (!d.Special.empty() || keep >= static_cast<long>(d.Digits.size())) return d;
  TDecimal r = d;
  // The value is below half a unit of the last place wanted: 0.04 to no decimals has keep -1 and
  // gives zero. At keep 0 the first digit still decides, so 0.6 becomes 1.
  if (keep < 0) {
    r.Digits.clear();
    r.Exp = 0;
    return r;
  }
  const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
  r.Digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    long i = keep - 1;
    while (i >= 0 && r.Digits[static_cast<std::size_t>(i)] == '9') r.Digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++r.Digits[static_cast<std::size_t>(i)];
    } else {
      // The carry ran off the front: 9.99 to one decimal turns "99" into "100" with Exp 2, which
      // Normalize trims to "1".
      r.Digits.insert(r.Digits.begin(), '1');
      ++r.Exp;
    }
  }
  Normalize(r);
  return r;
}

}  // namespace

TDecimal TDecimal::FromFloat(long double v, int precision) {
  TDecimal d;
  if (std::isnan(v)) {
    d.Special = "NAN";
    return d;
  }
  if (std::isinf(v)) {
    d.Special = "INF";
    d.Neg = v < 0;
    return d;
  }
  if (v == 0) return d;
  d.Neg = v < 0;
  char buf[64];
  const long double mag = std::fabs(v);
  const auto asDouble = static_cast<double>(mag);
  // Doubles (the common case) print faster than long doubles.
  if (static_cast<long double>(asDouble) == mag) {
    // No precision: the fewest digits that read back as the same double.
    const auto r = precision > 0 ? std::to_chars(buf, buf + sizeof buf - 1, asDouble, std::chars_format::scientific,
                                                 precision - 1)
                                 : std::to_chars(buf, buf + sizeof buf - 1, asDouble, std::chars_format::scientific);
    *r.ptr = '\0';
  } else {
    std::snprintf(buf, sizeof buf, "%.*Le", precision > 0 ? precision - 1 : 17, mag);
  }
  // buf: d.ddddde[+-]xx
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.Digits += *p;
  const char* e = std::strchr(buf, 'e');
  // Scientific form has one digit before the point and Digits has none, hence the + 1: 1.2345e+03
  // gives "12345" with Exp 4.
  d.Exp = (e ? std::atoi(e + 1) : 0) + 1;
  Normalize(d);
  return d;
}

TDecimal TDecimal::FromCurrency(const Currency& c) {
  TDecimal d;
  if (c.Val == 0) return d;
  d.Neg = c.Val < 0;
  // Negated as unsigned, because the most negative Val has no positive counterpart in its signed
  // type.
  const std::uint64_t mag = d.Neg ? (~static_cast<std::uint64_t>(c.Val) + 1) : static_cast<std::uint64_t>(c.Val);
  d.Digits = std::to_string(mag);
  // Val counts ten-thousandths: 12500 gives Exp 1 and, once normalized, "125", which is 1.25.
  d.Exp = static_cast<int>(d.Digits.size()) - 4;
  Normalize(d);
  return d;
}

TDecimal TDecimal::RoundedTo(int decimals) const { return RoundKeep(*this, static_cast<long>(Exp) + decimals); }

TDecimal TDecimal::RoundedToDigits(int count) const { return RoundKeep(*this, count); }

std::string TDecimal::IntDigits() const {
  if (Exp <= 0 || Digits.empty()) return {};
  std::string s = Digits.substr(0, static_cast<std::size_t>(Exp));
  // Restores the zeros that Normalize trimmed: "12" with Exp 4 is "1200".
  s.append(static_cast<std::size_t>(Exp) - s.size(), '0');
  return s;
}

std::string TDecimal::FracDigits() const {
  if (Digits.empty()) return {};
  if (Exp >= 0) return static_cast<std::size_t>(Exp) < Digits.size() ? Digits.substr(static_cast<std::size_t>(Exp)) : "";
  return std::string(static_cast<std::size_t>(-Exp), '0') + Digits;
}
