/*
 * Checks text, number, formatting, file, process and exception helpers, largely by running tables
 * of inputs against expected results and adding the input to the failure message. Character
 * positions count from 1 and count whole characters of UTF-8 text, not bytes. Number formatting is
 * checked both against fixed texts and by comparing two ways to the same text. The file tests work
 * in a scratch folder that is rebuilt before each of them, so none depends on what another left
 * behind.
 */
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>
#include <vector>

namespace {

// Sub is looked for in S. Expected is the character position, or 0 when Sub is absent or empty.
struct PosCase {
  String Sub, S;
  int Expected;
};

TEST(SysUtilsStrings, PosCountsCharacters) {
  // In "快餐a店" the first two characters take three bytes each and "a" one, so 店 starts at byte 8;
  // the expected 4 shows that characters are counted.
  const PosCase cases[] = {
      {"b", "abc", 2},
      {"x", "abc", 0},
      {"", "abc", 0},
      {"餐", "快餐店", 2},
      {"店", "快餐a店", 4},
      {"a", "快餐a店", 3},
      {"\xA4", "快餐", 0},  // a continuation byte never matches inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(Pos(c.Sub, c.S), c.Expected) << c.Sub << " in " << c.S;
  // The search starts at the second character and so passes over the first "a", but the result
  // still counts from the start of the text.
  EXPECT_EQ(PosEx("a", "a中a", 2), 3);
  EXPECT_EQ(AnsiPos("中", "ab中"), 3);
  EXPECT_EQ(Length("ab中文"), 4);
}

struct CopyCase {
  String S;
  int Index, Count;
  String Expected;
};

TEST(SysUtilsStrings, CopyClipsLikeThePlatform) {
  // An index of 0 is treated as 1 without shortening the count, so 0 and 2 give "ab". A count past
  // the end is clipped; a start past the end, or a count of 0 or less, gives an empty text.
  const CopyCase cases[] = {
      {"abcdef", 2, 3, "bcd"},   {"abcdef", 0, 2, "ab"},  {"abcdef", 5, 10, "ef"},
      {"abcdef", 7, 1, ""},      {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},
      {"快餐一号店", 3, 2, "一号"}, {"快a餐", 2, 2, "a餐"},
  };
  for (const auto& c : cases) EXPECT_EQ(Copy(c.S, c.Index, c.Count), c.Expected) << c.S << " " << c.Index;
  EXPECT_EQ(LeftStr("快餐店", 2), "快餐");
  EXPECT_EQ(RightStr("快餐店", 2), "餐店");
  EXPECT_EQ(RightStr("ab", 5), "ab");
}

TEST(SysUtilsStrings, DeleteAndInsertCountCharacters) {
  String s = "快餐一号店";
  Delete(s, 3, 2);
  EXPECT_EQ(s, "快餐店");
  Delete(s, 10, 1);
  EXPECT_EQ(s, "快餐店");
  Delete(s, 0, 1);  // index 0 deletes nothing, as on the platform
  EXPECT_EQ(s, "快餐店");
  // The text goes in before the third character. Unlike Delete, which ignores an index out of
  // range, Insert moves it to the nearer end: 100 appends and 0 prepends.
  Insert("二号", s, 3);
  EXPECT_EQ(s, "快餐二号店");
  Insert("!", s, 100);
  EXPECT_EQ(s, "快餐二号店!");
  Insert("<", s, 0);
  EXPECT_EQ(s, "<快餐二号店!");
}

TEST(SysUtilsStrings, TrimCaseAndCompare) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(UpperCase("abc中z"), "ABC中Z");
  EXPECT_EQ(LowerCase("ABC中Z"), "abc中z");
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  // A text that is the beginning of the other sorts first.
  EXPECT_EQ(CompareText("ab", "abc"), -1);
  // Compared by code, "a" (97) comes after "B" (66), against the order of the alphabet.
  EXPECT_EQ(CompareStr("a", "B"), 1);
  EXPECT_TRUE(SameText("Sa", "sA"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_TRUE(AnsiStartsText("ab", "ABc"));
  EXPECT_TRUE(AnsiEndsStr("店", "快餐店"));
  EXPECT_TRUE(AnsiContainsText("Hello", "LL"));
}

TEST(SysUtilsStrings, AnsiCompareSortsChineseByPinyin) {
  // 阿 (a) < 白 (bai) < 菜 (cai): the order of the GBK codes, not of Unicode.
  EXPECT_LT(AnsiCompareText("阿", "白"), 0);
  EXPECT_LT(AnsiCompareText("白", "菜"), 0);
  EXPECT_GT(AnsiCompareStr("菜", "阿"), 0);
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_EQ(AnsiCompareText("a快", "A快"), 0);
  // GBK B0 41 and B0 61: trail bytes that look like 'A' and 'a' are not case.
  EXPECT_NE(AnsiCompareText("癆", "癮"), 0);
}

// Pairs of texts that differ only in characters GBK has no code for (or in
// letters outside ASCII): no pair may compare alike.
const char* const TextsApartOutsideGbk[][2] = {
    {"½份", "¼份"}, {"王䶮", "王㛃"}, {"🍜面", "🍔面"}, {"Ärger", "Örger"}, {"café", "cafè"}, {"𠀀", "𠀁"},
};

TEST(SysUtilsStrings, TextsDifferingOutsideGbkCompareApart) {
  for (const auto& pair : TextsApartOutsideGbk) {
    // String(...) is needed because two character pointers cannot be added; the trace names the
    // pair in each failure of this pass.
    SCOPED_TRACE(String(pair[0]) + " / " + pair[1]);
    const int str = AnsiCompareStr(pair[0], pair[1]), text = AnsiCompareText(pair[0], pair[1]);
    // A plain conversion to GBK that put one substitute for whatever has no code would make pairs
    // such as ½ and ¼ equal.
    EXPECT_NE(str, 0);
    EXPECT_NE(text, 0);
    // Swapping the arguments must flip the sign and keep the size; without opposite signs a sort
    // has no consistent order to work with.
    EXPECT_EQ(AnsiCompareStr(pair[1], pair[0]), -str);
    EXPECT_EQ(AnsiCompareText(pair[1], pair[0]), -text);
    EXPECT_FALSE(AnsiSameText(pair[0], pair[1]));
    // Both texts of a pair have the same number of characters, so one could start with the other
    // only if they were equal.
    EXPECT_FALSE(AnsiStartsText(pair[0], pair[1]));
  }
  // A character GBK has no code for sorts after every one it has, and
  // after Chinese sorted by its GBK code.
  EXPECT_LT(AnsiCompareText("菜", "䶮"), 0);
  // The rule also holds behind a common beginning: after 阿, "z" has a GBK code and the emoji has
  // none.
  EXPECT_LT(AnsiCompareText("阿z", "阿🍔"), 0);
}

TEST(SysUtilsStrings, CaseFoldedInEveryScript) {
  // ß takes two bytes in UTF-8 and ẞ three, so texts that are equal but for case can differ in
  // length, and unequal sizes must not decide the comparison early.
  const char* const equal[][2] = {{"ärger", "ÄRGER"}, {"Ωmega", "ωMEGA"}, {"straße", "STRAẞE"}, {"ＡＢ快", "ａｂ快"}};
  for (const auto& pair : equal) {
    SCOPED_TRACE(String(pair[0]) + " / " + pair[1]);
    EXPECT_EQ(AnsiCompareText(pair[0], pair[1]), 0);
    EXPECT_TRUE(AnsiSameText(pair[0], pair[1]));
    EXPECT_NE(AnsiCompareStr(pair[0], pair[1]), 0);
  }
  // Prefix, suffix and substring tests fold case as the comparison does, so "ÄR" starts "ärger".
  EXPECT_TRUE(AnsiStartsText("ÄR", "ärger"));
  EXPECT_TRUE(AnsiEndsText("GER", "Ärger"));
  EXPECT_TRUE(AnsiContainsText("王ÄRGER先生", "ärg"));
}

// One call of StringReplace. Without flags only the first match is replaced, and case counts.
struct ReplaceCase {
  String S, Old, New;
  TReplaceFlags Flags;
  String Expected;
};

TEST(SysUtilsStrings, StringReplaceFlags) {
  // The search goes on behind the inserted text and does not read it again: "aaa" with "aa" to "a"
  // gives "aa", and each quote in O'Brien's is doubled just once. An empty Old matches nothing.
  const ReplaceCase cases[] = {
      {"a-b-c", "-", "+", TReplaceFlags(), "a+b-c"},
      {"a-b-c", "-", "+", TReplaceFlags() << rfReplaceAll, "a+b+c"},
      {"Ab-aB", "ab", "x", rfReplaceAll | rfIgnoreCase, "x-x"},
      {"Ab-aB", "ab", "x", TReplaceFlags() << rfReplaceAll, "Ab-aB"},
      {"aaa", "aa", "a", TReplaceFlags() << rfReplaceAll, "aa"},
      {"abc", "", "x", TReplaceFlags() << rfReplaceAll, "abc"},
      {"O'Brien's", "'", "''", TReplaceFlags() << rfReplaceAll, "O''Brien''s"},
      {"快餐快餐", "餐", "乐", TReplaceFlags() << rfReplaceAll, "快乐快乐"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringReplace(c.S, c.Old, c.New, c.Flags), c.Expected) << c.S;
}

TEST(SysUtilsStrings, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  // Text that does not start with the quote character comes back as it is.
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
}

// ---------------------------------------------------------------------------

TEST(SysUtilsNumbers, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The lowest 64-bit value has no positive counterpart, so its digits cannot be had by negating
  // it in signed arithmetic.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 2), "FF");
  EXPECT_EQ(IntToHex(10, 8), "0000000A");
  // The second argument is a minimum: it pads 10 to eight digits but does not cut eight digits
  // down to two.
  EXPECT_EQ(IntToHex(0x1234ABCD, 2), "1234ABCD");
}

TEST(SysUtilsNumbers, StrToIntReadsWhatThePlatformReads) {
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is read as the bit pattern of -1, while a
  // decimal has to fit the signed range.
  const std::pair<String, int> good[] = {
      {"0", 0},   {"123", 123},  {"-45", -45},           {"+7", 7},
      {"  12", 12}, {"$FF", 255}, {"0x10", 16},          {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1},     {"007", 7},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(SysUtilsNumbers, StrToIntErrorsNameTheText) {
  // Blanks are accepted before the digits but not after them, so "12 " fails where "  12" passes.
  // The last entry is written in full-width digits, which do not count as digits here.
  const String bad[] = {"", "12x", "12 ", "1.5", "abc", "2147483648", "-2147483649", "--1", "$", "0x", " ", "１２"};
  for (const auto& text : bad) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "'" + text + "' is not a valid integer value");
    }
    // The same text must give the fallback instead of raising; none of the entries reads as -9, so
    // the result can only be the fallback.
    EXPECT_EQ(StrToIntDef(text, -9), -9) << text;
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

TEST(SysUtilsNumbers, StrToFloat) {
  // Unlike StrToInt, this accepts blanks after the number as well. Digits may be missing on one
  // side of the point.
  const std::pair<String, double> good[] = {
      {"1.5", 1.5}, {" -2.25 ", -2.25}, {"3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1.5E-2", 0.015}, {"+4", 4}};
  for (const auto& [text, value] : good) EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
  // An exponent needs digits on both sides of the "e", and a comma is not taken as the decimal
  // point.
  const String bad[] = {"", "1,5", "1.2.3", "e5", "1e", "abc", "1 2", "-"};
  for (const auto& text : bad) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "'" + text + "' is not a valid floating point value");
    }
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(SysUtilsNumbers, FloatToStrUsesFifteenDigits) {
  // The sum 0.1 + 0.2 is held as about 0.30000000000000004, which fifteen digits round to 0.3.
  // Fifteen digits before the point still print plainly, while 1e15 with sixteen turns to exponent
  // form; at the small end 0.0001 is plain and 0.000015 is not.
  const std::pair<double, String> cases[] = {
      {0, "0"},          {12.5, "12.5"},      {-3, "-3"},           {0.1 + 0.2, "0.3"},
      {1e20, "1E20"},    {1.5e-5, "1.5E-5"},  {0.0001, "0.0001"},  {1e15, "1E15"},
      {999999999999999, "999999999999999"}, {2.675, "2.675"}, {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346E17"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStr(value), text) << value;
}

TEST(SysUtilsNumbers, Booleans) {
  // The words match in either case and with blanks around them; a number is true when it is not
  // zero.
  const std::pair<String, bool> cases[] = {{"True", true}, {"false", false}, {" TRUE ", true}, {"0", false}, {"-1", true}, {"2.5", true}};
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToBool(text), value) << text;
  EXPECT_THROW(StrToBool("yes"), EConvertError);
  EXPECT_TRUE(StrToBoolDef("", true));
  // True gives "-1" unless the second argument asks for words.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(SysUtilsNumbers, RoundTruncFrac) {
  // Halves go to the even neighbour: 2.5 to 2 but 3.5 to 4, and likewise below zero.
  const std::pair<double, std::int64_t> rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {1.5, 2}};
  for (const auto& [v, r] : rounds) EXPECT_EQ(Round(v), r) << v;
  EXPECT_EQ(Round(StrToCurr("2.5")), 2);
  EXPECT_EQ(Round(StrToCurr("3.5")), 4);
  // This lies past the half, so it goes to the nearer -3 and not to the even -2.
  EXPECT_EQ(Round(StrToCurr("-2.5001")), -3);
  EXPECT_EQ(Round(StrToCurr("-0.5")), 0);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  // The fraction keeps the sign, so that Trunc and Frac add up to the value: -2 + -0.75 = -2.75.
  EXPECT_DOUBLE_EQ(static_cast<double>(Frac(-2.75)), -0.75);
  // 1e30 exceeds 64 bits and NaN is no number, so both raise instead of returning some arbitrary
  // integer.
  EXPECT_THROW(Round(1e30), EOverflow);
  EXPECT_THROW(Trunc(NAN), EOverflow);
}

TEST(SysUtilsNumbers, FloatToStrFAndCurrToStrF) {
  EXPECT_EQ(FloatToStrF(1234.567, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.567, ffNumber, 15, 1), "1,234.6");
  EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2), "-￥5.00");
  EXPECT_EQ(FloatToStrF(12.5, ffCurrency, 15, FormatSettings.CurrencyDecimals), "￥12.50");
  EXPECT_EQ(FloatToStrF(1.0 / 3, ffGeneral, 4, 0), "0.3333");
  // The 5 sets the significant digits and the 2 the digits of the exponent, giving 1.2345 and +03.
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 5, 2), "1.2345E+03");
  // The half in the third decimal goes away from zero, unlike in Round, which goes to the even
  // neighbour.
  EXPECT_EQ(CurrToStrF(StrToCurr("1234.565"), ffNumber, 2), "1,234.57");
  EXPECT_EQ(CurrToStrF(StrToCurr("-3"), ffCurrency, 2), "-￥3.00");
  EXPECT_EQ(CurrToStrF(StrToCurr("0.1"), ffFixed, 4), "0.1000");
}

// Format holds up to three sections split by semicolons: for positive, negative and zero values.
// With a single section a negative value gets a minus sign in front.
struct FormatFloatCase {
  String Format;
  double Value;
  String Expected;
};

// The value is rounded before its section is chosen: -0.001 at two decimals is zero, so it takes
// the third section, or prints without a minus sign when there is none. An empty negative section
// falls back to the first one with a minus sign, which is why "0.00;;zero" gives "-5.00".
TEST(SysUtilsFormatFloat, EveryFormatTheSystemUses) {
  // A 0 in the format forces a digit and a # prints one only where needed, so "#" turns zero into
  // an empty text and "#.##" gives ".5". Quoted text is copied as it stands, and a semicolon
  // inside it does not split sections.
  const FormatFloatCase cases[] = {
      {"0.00", 1234.5, "1234.50"},
      {"0.00", 0, "0.00"},
      {"0.00", 2.675, "2.68"},  // a double just below 2.675: the platform rounds its decimal digits
      {"0.00", 1.005, "1.01"},
      {"0.00", -2.675, "-2.68"},
      {"0.00", 0.125, "0.13"},  // half away from zero, not to even
      {"0.00", -0.001, "0.00"},  // rounds to zero: no minus sign
      {"0.00", 123456789012.345, "123456789012.35"},
      {"#0.00", 0.5, "0.50"},
      {"#0.00", 38, "38.00"},
      {"#0.00%", 12.345, "12.35%"},
      {"#0.00%", 0, "0.00%"},
      {"￥0.00", 38, "￥38.00"},
      {"￥0.00", -6.5, "-￥6.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 12, "12.00"},
      {"#,##0.00", 999.999, "1,000.00"},
      {"#,##0", 1234567, "1,234,567"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 1234.4, "1234"},
      {"0", 0.4, "0"},
      {"0.0", 0.05, "0.1"},
      {"0.0", 9.96, "10.0"},
      {"#", 0, ""},
      {"#", 12.6, "13"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1.5, "1.5"},
      {"0.##", 2, "2"},
      {"000", 7, "007"},
      {"00.000", 3.14159, "03.142"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00);零", 0, "零"},
      {"0.00;(0.00);零", 5, "5.00"},
      {"0.00;(0.00);零", -0.001, "零"},
      {"0.00;;zero", -5, "-5.00"},
      {"'合计:'0.00", 3, "合计:3.00"},
      {"\"a;b\"0", 1, "a;b1"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E-00", 0.012345, "1.23E-02"},
      {"", 2.5, "2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
}

TEST(SysUtilsFormatFloat, CurrencyValuesAreExact) {
  // The two longest amounts are the ends of the Currency range, a 64-bit integer counting
  // ten-thousandths. The lowest has no positive counterpart in 64 bits, so the sign cannot be
  // removed by simple negation.
  const std::tuple<String, String, String> cases[] = {
      {"0.00", "2.675", "2.68"},
      {"0.00", "2.665", "2.67"},
      {"0.00", "-2.665", "-2.67"},
      {"0.00", "0.005", "0.01"},
      {"0", "0.5", "1"},
      {"#,##0.00", "922337203685477.5807", "922,337,203,685,477.58"},
      {"#,##0.0000", "-922337203685477.5808", "-922,337,203,685,477.5808"},
      {"￥0.00", "12", "￥12.00"},
  };
  for (const auto& [format, text, expected] : cases) {
    EXPECT_EQ(FormatCurr(format, StrToCurr(text)), expected) << format << " " << text;
    // FormatFloat gets the Currency itself and must keep it exact. Doubles near
    // 922337203685477.5807 are 0.125 apart, so a detour through one would print other decimals.
    EXPECT_EQ(FormatFloat(format, StrToCurr(text)), expected) << format << " " << text;
  }
  // The same value held as a double prints the same way.
  EXPECT_EQ(FormatFloat("0.00", StrToCurr("2.675").ToDouble()), "2.68");
}

// Amounts of whole hundredths take a shorter way to "0.00" and the general
// form: the texts are those of the decimal route (reached here through a
// format with an explicit negative section, and through FloatToStr).
TEST(SysUtilsFormatFloat, WholeHundredthsFormatAsTheDecimalRouteDoes) {
  std::vector<long long> hundredths;
  // Covers each hundredth from -25.00 to 25.00, zero included; the loop after it adds amounts of
  // up to fourteen digits.
  for (long long r = -2500; r <= 2500; ++r) hundredths.push_back(r);
  for (long long r : {99999999999999LL, -99999999999999LL, 12345678901234LL, 100000000000LL, 1750LL * 1000000,
                      99999999999900LL})
    hundredths.push_back(r);
  for (long long r : hundredths) {
    // These integers are below 2^53 and held exactly, so the division rounds once and gives the
    // double nearest to the amount, as a literal would.
    const double v = static_cast<double>(r) / 100;
    EXPECT_EQ(FormatFloat("0.00", v), FormatFloat("0.00;-0.00", v)) << r;
    EXPECT_EQ(FloatToStrF(v, ffGeneral, 15, 0), FloatToStr(v)) << r;
    // A raw unit is one ten-thousandth: r = 250 gives raw 25000, which is 2.5000.
    const Currency c = Currency::FromRaw(r * 100);
    EXPECT_EQ(FormatCurr("0.00", c), FormatCurr("0.00;-0.00", c)) << r;
  }
  // Values that are not whole hundredths, or too long, go the decimal way.
  const std::tuple<double, const char*, const char*> others[] = {
      {0.125, "0.13", "0.125"},        {-0.005, "-0.01", "-0.005"}, {1.0 / 3, "0.33", "0.333333333333333"},
      {1e15, "1000000000000000.00", "1E15"}, {-0.0, "0.00", "0"},     {0.1 + 0.2, "0.30", "0.3"},
  };
  // 1e15 is whole but too long: the fixed form prints all sixteen digits and the general form
  // turns to an exponent. Negative zero loses its sign in both.
  for (const auto& [v, fixed, general] : others) {
    EXPECT_EQ(FormatFloat("0.00", v), fixed) << v;
    EXPECT_EQ(FloatToStrF(v, ffGeneral, 15, 0), general) << v;
  }
  // Raw -125 is -0.0125, which is not a whole number of hundredths and so has to be rounded.
  EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(-125)), "-0.01");
  // Fewer digits (a single's field): whole only when every digit fits.
  const std::tuple<double, int, const char*> fewer[] = {
      {17.5, 4, "17.5"},        {12345.5, 4, "1.235E4"},     {12345.67, 7, "12345.67"}, {123456.78, 7, "123456.8"},
      {12345678, 7, "1.234568E7"}, {1234567, 7, "1234567"},   {0.05, 7, "0.05"},         {1.26, 2, "1.3"},
      {99, 2, "99"},            {100, 2, "1E2"},             {1.5, 0, "1.5"},           {-0.07, 1, "-0.07"},
  };
  // The exponent form starts when the whole part has more digits than the precision: 1234567 fits
  // in 7, but 100 does not fit in 2 and gives 1E2. Zeros in front use up none of the precision, so
  // -0.07 fits in 1. A precision of 0 still prints 1.5 in full.
  for (const auto& [v, precision, expected] : fewer)
    EXPECT_EQ(FloatToStrF(v, ffGeneral, precision, 0), expected) << v << " " << precision;
}

// Values of more than 18 digits before the point, or beyond, follow their
// format as smaller ones do, to the ends of the double range.
TEST(SysUtilsFormatFloat, FollowsTheFormatOverTheWholeRange) {
  // The rows with E+308 and E-324 are the most negative double and the smallest positive one.
  const FormatFloatCase cases[] = {
      {"0.000E+00", 1.23456789e20, "1.235E+20"},
      {"0.00E+00", 1e300, "1.00E+300"},
      {"0.00E+00", -1.7976931348623157e308, "-1.80E+308"},
      {"0.00E-00", 4.9406564584124654e-324, "4.94E-324"},
      {"#,##0.00", 1e19, "10,000,000,000,000,000,000.00"},
      {"#,##0", -1.5e21, "-1,500,000,000,000,000,000,000"},
      {"0.00", 1.5e18, "1500000000000000000.00"},
      {"'合计:'0", 2e20, "合计:200000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
  // 1e300 has 301 digits before the point, which take 100 separators; the point and two decimals
  // make up the last 3.
  EXPECT_EQ(FormatFloat("#,##0.00", 1e300).size(), 301u + 100u + 3u);
}

// Past 1e15 a value shows every digit it holds: the digits of the double,
// not fifteen of them rounded and zeros after.
TEST(SysUtilsFormatFloat, ShowsEveryDigitPastFifteen) {
  // Doubles near 1e17 are 16 apart, so 99999999999999999 is already held as 1e17 before it is
  // formatted. The value ending in 456.5 is held exactly.
  const FormatFloatCase cases[] = {
      {"#,##0.00", 123456789012345680.0, "123,456,789,012,345,680.00"},
      {"0", 9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is held as 2^53
      {"0.0", -1234567890123456.5, "-1234567890123456.5"},
      {"#,##0", 99999999999999999.0, "100,000,000,000,000,000"},
      {"0.###", 1e15 + 0.125, "1000000000000000.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
}

TEST(SysUtilsFormatFloat, NotANumberAndInfinity) {
  // The format has no effect on these two, but infinity keeps its sign.
  EXPECT_EQ(FormatFloat("0.00", NAN), "NAN");
  EXPECT_EQ(FormatFloat("0.00", -INFINITY), "-INF");
}

// ---------------------------------------------------------------------------

TEST(SysUtilsFormat, Conversions) {
  // Width and precision count characters, so "%4s" puts two blanks before 中文. For integers and
  // hexadecimal the precision is a least number of digits. A star takes the width from the
  // argument before the value, and "%1:s" picks an argument by its index, counted from 0. Without
  // a precision "%f" prints two decimals. A negative int prints in hexadecimal as its 32-bit
  // pattern, eight digits long.
  const std::pair<String, String> cases[] = {
      {Format("%s-%d", "a", 5), "a-5"},
      {Format("%5d|", 42), "   42|"},
      {Format("%-5d|", 42), "42   |"},
      {Format("%.3d", 7), "007"},
      {Format("%d", -7), "-7"},
      {Format("%d", std::int64_t{1} << 40), "1099511627776"},
      {Format("%u", 7u), "7"},
      {Format("%x", 255), "FF"},
      {Format("%2.2x", 10), "0A"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%3d%3d%3d", 1, 22, 333), "  1 22333"},
      {Format("%3d%3d", 5, 1), "  5  1"},
      {Format("%f", 1.0), "1.00"},
      {Format("%.2f", 2.675), "2.68"},
      {Format("%.0f", 2.5), "3"},
      {Format("%.1f", -0.05), "-0.1"},
      {Format("%8.2f|", 3.14159), "    3.14|"},
      {Format("%.2f", Currency(5)), "5.00"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("%m", 12.5), "￥12.50"},
      {Format("%m", -12.5), "-￥12.50"},
      {Format("%g", 0.5), "0.5"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%-10s|", "ab"), "ab        |"},
      {Format("%4s|", "中文"), "  中文|"},
      {Format("%.2s", "中文字"), "中文"},
      {Format("%s", String("x")), "x"},
      {Format("%s", 'c'), "c"},
      {Format("100%%"), "100%"},
      {Format("%1:s %0:s", "a", "b"), "b a"},
      {Format("%*d", 4, 7), "   7"},
      {Format("%-*s|", 4, "ab"), "ab  |"},
      {Format("%*s%s", 8, "#", " "), "       # "},
      {Format("%s=%s", "日期", "2024"), "日期=2024"},
  };
  // The results were computed while the table was built, so a conversion that raised would have
  // ended the test before this loop.
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(SysUtilsFormat, MismatchedArgumentsRaiseConvertError) {
  EXPECT_THROW(Format("%d", "x"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  // Arguments are not converted to suit the format: an integer is refused by "%f", just as a
  // double is by "%d".
  EXPECT_THROW(Format("%f", 5), EConvertError);
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%d"), EConvertError);
  EXPECT_THROW(Format("%z", 1), EConvertError);
  EXPECT_THROW(Format("abc %"), EConvertError);
  try {
    // The first check of this test already demands that this call raises; here its message is
    // compared.
    Format("%d", "x");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Format '%d' invalid or incompatible with argument");
  }
}

// ---------------------------------------------------------------------------

TEST(SysUtilsFiles, PathParts) {
  struct Case {
    String Path, Dir, Name, Ext;
  };
  // Both kinds of slash end the folder part, which keeps its delimiter, so Dir and Name joined
  // give Path again. The extension starts at the last dot of the name, so the dot in "/x.d/y" does
  // not count.
  const Case cases[] = {
      {"/opt/q/Quilla", "/opt/q/", "Quilla", ""},
      {"/opt/q/a.b.txt", "/opt/q/", "a.b.txt", ".txt"},
      {"/x.d/y", "/x.d/", "y", ""},
      {"name.ini", "", "name.ini", ".ini"},
      {"DataBase\\ZTConF.ini", "DataBase\\", "ZTConF.ini", ".ini"},
      {"/", "/", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.Dir) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
    EXPECT_EQ(ExtractFileExt(c.Path), c.Ext) << c.Path;
  }
  EXPECT_EQ(ExtractFileDir("/opt/q/Quilla"), "/opt/q");
  EXPECT_EQ(ChangeFileExt("/x/y.exe", ".ini"), "/x/y.ini");
  // The only dot belongs to the folder, so the extension is appended and nothing is replaced.
  EXPECT_EQ(ChangeFileExt("/x.d/y", ".ini"), "/x.d/y.ini");
  EXPECT_EQ(ChangeFileExt("/x/y.exe", ""), "/x/y");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  // The root keeps its slash, since removing it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
}

class SysUtilsFileTest : public ::testing::Test {
 protected:
  // Runs before each test of this fixture, so files from an earlier test or run cannot affect the
  // results. If the tree cannot be made, the assertion fails and the test body is not run.
  void SetUp() override {
    Dir = String(QUILLA_TEST_TMP) + "/sysutils/";
    // With -f a missing folder is no error, so the first run needs no special case.
    std::system(("rm -rf '" + Dir + "'").c_str());
    ASSERT_TRUE(ForceDirectories(Dir + "a/b/c"));
  }
  // The stream is a temporary and closes at the end of the statement, so the data is written out
  // before the caller goes on.
  static void Write(const String& path, const String& text) { std::ofstream(path, std::ios::binary) << text; }
  static String Read(const String& path) {
    std::ifstream in(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), {});
  }
  // Ends with a slash, so the tests append names to it directly.
  String Dir;
};

TEST_F(SysUtilsFileTest, ExistsCreateDeleteRename) {
  EXPECT_TRUE(DirectoryExists(Dir + "a/b/c"));
  EXPECT_FALSE(FileExists(Dir + "a/b/c"));  // a folder is not a file
  EXPECT_TRUE(ForceDirectories(Dir + "a/b/c/"));  // already there
  Write(Dir + "f.txt", "hello");
  EXPECT_TRUE(FileExists(Dir + "f.txt"));
  EXPECT_EQ(FileSizeOf(Dir + "f.txt"), 5);
  EXPECT_TRUE(RenameFile(Dir + "f.txt", Dir + "g.txt"));
  EXPECT_FALSE(FileExists(Dir + "f.txt"));
  Write(Dir + "h.txt", "x");
  // The POSIX rename call replaces an existing target, so this refusal cannot come from that call
  // alone.
  EXPECT_FALSE(RenameFile(Dir + "h.txt", Dir + "g.txt"));  // an existing target is kept
  EXPECT_EQ(Read(Dir + "g.txt"), "hello");
  EXPECT_TRUE(DeleteFile(Dir + "g.txt"));
  EXPECT_FALSE(DeleteFile(Dir + "g.txt"));
  // CreateDir makes a single level, while ForceDirectories also makes the parents.
  EXPECT_FALSE(CreateDir(Dir + "x/y"));  // no parent
  EXPECT_TRUE(CreateDir(Dir + "x"));
  EXPECT_TRUE(RemoveDir(Dir + "x"));
}

TEST_F(SysUtilsFileTest, CopyFile) {
  // The explicit length keeps the NUL in the middle; a copy that treated the data as C text would
  // stop after "a".
  Write(Dir + "src.bin", String("a\0b", 3));
  EXPECT_TRUE(CopyFile(Dir + "src.bin", Dir + "dst.bin", true));
  EXPECT_EQ(Read(Dir + "dst.bin"), String("a\0b", 3));
  Write(Dir + "src.bin", "new");
  EXPECT_FALSE(CopyFile(Dir + "src.bin", Dir + "dst.bin", true));  // fail if exists
  EXPECT_EQ(Read(Dir + "dst.bin"), String("a\0b", 3));
  EXPECT_TRUE(CopyFile(Dir + "src.bin", Dir + "dst.bin", false));
  EXPECT_EQ(Read(Dir + "dst.bin"), "new");
  EXPECT_FALSE(CopyFile(Dir + "missing", Dir + "dst.bin", false));
  // A failed copy must leave the old target whole, so the target may not be emptied before the
  // source is known to open.
  EXPECT_EQ(Read(Dir + "dst.bin"), "new");
  EXPECT_FALSE(CopyFile(Dir + "src.bin", Dir + "nofolder/dst.bin", false));
  // Nor may a failed copy leave a file behind under this name.
  EXPECT_FALSE(FileExists(Dir + "nofolder/dst.bin.copy-tmp"));
}

TEST_F(SysUtilsFileTest, FileAge) {
  EXPECT_EQ(FileAge(Dir + "missing"), -1);
  Write(Dir + "f.txt", "x");
  const int age = FileAge(Dir + "f.txt");
  ASSERT_NE(age, -1);
  TDateTime dt;
  ASSERT_TRUE(FileAge(Dir + "f.txt", dt));
  // Date values count days, so the difference times SecsPerDay is in seconds; five are allowed
  // between the write and this line.
  EXPECT_LE(std::fabs(dt - Now()) * SecsPerDay, 5);
  // The int form and the TDateTime form of the same file time may differ by up to two seconds.
  EXPECT_LE(std::fabs(FileDateToDateTime(age) - dt) * SecsPerDay, 2);
  const int set = DateTimeToFileDate(EncodeDateTime(2020, 5, 6, 7, 8, 10, 0));
  EXPECT_EQ(FileSetDate(Dir + "f.txt", set), 0);
  // The time set must read back as the same int, with no tolerance.
  EXPECT_EQ(FileAge(Dir + "f.txt"), set);
  // Formatting the date shows that no time zone shift slips in between setting and reading.
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", FileDateToDateTime(set)), "2020-05-06 07:08:10");
}

TEST(SysUtilsProcess, ParamStrAndTicks) {
  // Expects the name of the test's own executable, so renaming that target breaks this check.
  EXPECT_EQ(ExtractFileName(ParamStr(0)), "test_rtl_sysutils");
  EXPECT_EQ(ParamStr(0)[0], '/');
  EXPECT_GE(ParamCount(), 0);
  // An index past the last argument gives an empty text and no error.
  EXPECT_EQ(ParamStr(1000), "");
  const DWORD t0 = GetTickCount();
  Sleep(20);
  // Allows one millisecond less than the sleep, as ticks are whole milliseconds. The unsigned
  // subtraction stays right even if the counter wraps in between.
  EXPECT_GE(GetTickCount() - t0, 19u);
}

TEST(SysUtilsExceptions, HierarchyAndAbort) {
  // A handler for the base class relies on these relations to catch the derived errors too.
  EXPECT_TRUE(EFOpenError("x").InheritsFrom(classid(EStreamError)));
  EXPECT_TRUE(EZeroDivide("x").InheritsFrom(classid(EMathError)));
  EXPECT_THROW(Abort(), EAbort);
  EXPECT_EQ(EConvertError("m").ClassName(), "EConvertError");
}

}  // namespace
