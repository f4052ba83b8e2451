/*
 * Checks Currency through Val, its raw 64-bit count of ten-thousandths, so that an error of a
 * single unit shows. The arithmetic tests fix one rounding rule, to nearest with ties to the even
 * unit, for products and quotients alike, whether the other operand is a Currency, an integer or a
 * floating-point number. The conversion tests hold text parsing to the same rule, and to exactness
 * over the whole 64-bit range. Results that do not fit and divisions by zero must raise, not wrap.
 */
#include "rtl/Currency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rtl/SysUtils.h"

namespace {

// Takes ten-thousandths, not whole units: Raw(5000) is 0.5, while Currency(12) holds 120000.
Currency Raw(std::int64_t v) { return Currency::FromRaw(v); }

struct ProductCase {
  Currency A, B;
  std::int64_t Expected;  // ten-thousandths
};

TEST(CurrencyArithmetic, ProductsRoundToEvenTenThousandths) {
  const ProductCase cases[] = {
      {Raw(1), Raw(5000), 0},            // 0.00005 -> 0.0000 (tie, even)
      {Raw(3), Raw(5000), 2},            // 0.00015 -> 0.0002 (tie, even)
      {Raw(5), Raw(5000), 2},            // 0.00025 -> 0.0002 (tie, even)
      {Raw(7), Raw(5000), 4},            // 0.00035 -> 0.0004
      {Raw(-3), Raw(5000), -2},          // ties to even below zero too
      {Raw(-5), Raw(5000), -2},
      {Raw(12345), Raw(15000), 18518},   // 1.2345 x 1.5 = 1.85175 -> 1.8518
      {Raw(12335), Raw(15000), 18502},   // 1.2335 x 1.5 = 1.85025 -> 1.8502
      {Raw(10001), Raw(10001), 10002},   // 1.00020001 -> 1.0002
      {Currency(12), Currency(3), 360000},
  };
  for (const auto& c : cases) EXPECT_EQ((c.A * c.B).Val, c.Expected) << c.A.Val << " x " << c.B.Val;
}

TEST(CurrencyArithmetic, QuotientsRoundToEvenTenThousandths) {
  // The exact quotient is 3333.33 units here and 6666.67 on the next line, so one rounds down and
  // the other up; cutting off the fraction would give 6666 there.
  EXPECT_EQ((Currency(1) / Currency(3)).Val, 3333);
  EXPECT_EQ((Currency(2) / Currency(3)).Val, 6667);
  EXPECT_EQ((Currency(-2) / Currency(3)).Val, -6667);
  EXPECT_EQ((Currency(10) / Currency(4)).Val, 25000);
  // Dividing by a plain number divides the raw count: 1 / 2 is 0.5 units and goes to the even 0, 3
  // / 2 is 1.5 and goes to 2, and 5 / 2 is 2.5 and also goes to 2.
  EXPECT_EQ((Raw(1) / 2).Val, 0);   // 0.00005 -> 0
  EXPECT_EQ((Raw(3) / 2).Val, 2);   // 0.00015 -> 0.0002
  EXPECT_EQ((Raw(-3) / 2).Val, -2);
  EXPECT_EQ((Raw(5) / 2).Val, 2);
  EXPECT_EQ((Raw(1) / Raw(20000)).Val, 0);  // 0.0001 / 2
  EXPECT_EQ((Currency(1) / 3.0).Val, 3333);
  EXPECT_EQ((Raw(5) / 2.0).Val, 2);
}

TEST(CurrencyArithmetic, PriceTimesSinglePrecisionQuantityAndDiscount) {
  // ((MenuNum + ExitNum) x Price) x Discount with single-precision factors.
  const Currency price = StrToCurr("12.5");
  const float qty = 3.0f;
  const float discount = 0.9f;  // 0.89999997615814...
  // 125000 x 3 is 375000 units; times the float nearest to 0.9 that is about 337499.99, so the
  // product has to be rounded. Truncation would lose a unit and give 337499.
  const Currency amount = (price * qty) * discount;
  EXPECT_EQ(amount.Val, 337500);
  EXPECT_EQ(FormatCurr("0.00", amount), "33.75");
  EXPECT_EQ((StrToCurr("0.01") * 0.5).Val, 50);
  EXPECT_EQ((Raw(1) * 0.5).Val, 0);  // tie to even
  EXPECT_EQ((Raw(3) * 0.5).Val, 2);
  EXPECT_EQ((Currency(7) * 2).Val, 140000);
  EXPECT_EQ((2.5 * Currency(2)).Val, 50000);
}

TEST(CurrencyArithmetic, SumsComparisonsAndErrors) {
  Currency c = StrToCurr("0.1");
  // Nine more additions make ten in all: 10 x 1000 units is exactly the 10000 of Currency(1).
  for (int i = 0; i < 9; ++i) c += StrToCurr("0.1");
  EXPECT_EQ(c, Currency(1));  // exact, unlike doubles
  EXPECT_TRUE(Currency(1) < Currency(2));
  EXPECT_TRUE(Currency() == 0);
  EXPECT_TRUE(-Currency(3) < 0);
  EXPECT_EQ((Currency(5) - Currency(7)).Val, -20000);
  // Truncation goes toward zero; rounding down would give -13.
  EXPECT_EQ(StrToCurr("-12.75").Trunc(), -12);
  EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
  EXPECT_THROW(Currency(1) / 0, EZeroDivide);
  // The sum is one unit past the largest 64-bit value. Signed overflow is undefined in C++, so it
  // has to be detected, not read off a wrapped result.
  EXPECT_THROW(Raw(INT64_MAX) + Raw(1), EOverflow);
  EXPECT_THROW(Raw(INT64_MIN) - Raw(1), EOverflow);
  EXPECT_THROW(Raw(INT64_MAX) * Currency(2), EOverflow);
  EXPECT_THROW(Currency::FromDouble(1e30), EOverflow);
  // NaN compares false with every bound, so a range check that only asks whether the value is too
  // small or too large would let it through.
  EXPECT_THROW(Currency::FromDouble(NAN), EOverflow);
}

TEST(CurrencyConversions, FromAndToDouble) {
  EXPECT_EQ(Currency::FromDouble(2.675).Val, 26750);  // the double sits just below
  EXPECT_EQ(Currency::FromDouble(-0.1).Val, -1000);
  EXPECT_EQ(Currency(12.34567).Val, 123457);
  EXPECT_EQ(Currency::FromDouble(0.00025).Val, 3);  // the double sits just above the tie
  EXPECT_DOUBLE_EQ(StrToCurr("33.75").ToDouble(), 33.75);
  EXPECT_DOUBLE_EQ(static_cast<double>(Currency(-2)), -2.0);
}

struct StrToCurrCase {
  String Text;
  std::int64_t Expected;
};

TEST(CurrencyConversions, StrToCurrReadsExactly) {
  // The two 64-bit limits have 19 digits, more than a double can hold, so they come out right only
  // if the text is not read through one. Digits past the fourth decimal still decide the rounding:
  // 0.00015 is a tie and goes to 2, and 0.00025 goes to 2 as well, though the double of that value
  // gives 3 in the test above.
  const StrToCurrCase cases[] = {
      {"12.50", 125000},   {"-3", -30000},       {" 1.5 ", 15000},       {"0", 0},
      {".5", 5000},        {"+2", 20000},        {"0.00005", 0},         {"0.00015", 2},
      {"0.000151", 2},     {"0.00025", 2},       {"-0.00015", -2},       {"1e2", 1000000},
      {"1.23456", 12346},  {"922337203685477.5807", INT64_MAX},       {"-922337203685477.5808", INT64_MIN},
      {"0.000000001", 0},  {"2.5E-3", 25},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToCurr(c.Text).Val, c.Expected) << c.Text;
}

TEST(CurrencyConversions, StrToCurrErrorsNameTheText) {
  // The long number is one unit above the largest value; its negative is still valid, as the range
  // reaches one unit further below zero. Thousands separators, an exponent without digits and a
  // point without digits are refused too.
  const String bad[] = {"", "abc", "1,000.00", "12x", "1.2.3", "--1", "922337203685477.5808", "1e", "￥5", " . "};
  for (const auto& text : bad) {
    try {
      StrToCurr(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "'" + text + "' is not a valid floating point value");
    }
    EXPECT_EQ(StrToCurrDef(text, Currency(9)), Currency(9)) << text;
  }
}

TEST(CurrencyConversions, CurrToStr) {
  const std::pair<String, String> cases[] = {
      {"12.5", "12.5"}, {"-0.0001", "-0.0001"}, {"100", "100"}, {"0", "0"}, {"922337203685477.5807", "922337203685477.5807"}};
  // Goes from text to value and back: trailing zeros are dropped, so 125000 units print as 12.5,
  // while the smallest unit and the largest value keep all their digits.
  for (const auto& [in, out] : cases) EXPECT_EQ(CurrToStr(StrToCurr(in)), out);
}

}  // namespace
