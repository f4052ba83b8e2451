/*
 * Checks conversion between UTF-8 and GBK, and the byte-based length and padding that receipt
 * columns are built on. Width here means GBK bytes: one for an ASCII character and two for a
 * Chinese one. Conversion does not fail on bad input but puts '?' in its place, and the length
 * function has to agree with the converted bytes.
 */
#include "rtl/Gbk.h"

#include <gtest/gtest.h>

#include "rtl/SysUtils.h"

namespace {

TEST(Gbk, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToGbk("快餐"), "\xBF\xEC\xB2\xCD");
  EXPECT_EQ(Utf8ToGbk("应收:"), "\xD3\xA6\xCA\xD5:");
  EXPECT_EQ(Utf8ToGbk("￥"), "\xA3\xA4");
  EXPECT_EQ(Utf8ToGbk("abc"), "abc");
  EXPECT_EQ(Utf8ToGbk(""), "");
  EXPECT_EQ(GbkToUtf8("\xBF\xEC\xB2\xCD"), "快餐");
  EXPECT_EQ(GbkToUtf8("A\xA8\xA6"), "Aé");
  const String mixed = "A套餐 12.50元 x2";
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk(mixed)), mixed);
}

TEST(Gbk, UnmappableAndMalformedTextNeverFails) {
  struct Case {
    String Utf8;
    std::string Gbk;
  };
  // Some literals are split in two because a hex escape takes every hex digit that follows, so a
  // letter b or a right after it would become part of the escape.
  const Case cases[] = {
      {"a\xF0\x9F\x98\x80" "b", "a?b"},  // an emoji has no GBK form: one '?'
      {"\xFF", "?"},                        // not UTF-8 at all
      {"a\xE5\xBF", "a??"},                 // a truncated sequence, byte by byte
      {"\xC0\xAF", "??"},                   // an overlong form is malformed
      {"快\x80餐", "\xBF\xEC?\xB2\xCD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.Utf8), c.Gbk);
    // The length must count the '?' replacements too, or columns would shift on text that cannot
    // be converted.
    EXPECT_EQ(GbkLength(c.Utf8), static_cast<int>(c.Gbk.size()));
  }
  EXPECT_EQ(GbkToUtf8("\xBF\xEC\x81"), "快?");  // a lead byte without its trail
  EXPECT_EQ(GbkToUtf8("\xFF" "a"), "?a");
}

struct LengthCase {
  String Text;
  int Bytes;
};

TEST(Gbk, LengthCountsTwoBytesPerChineseCharacter) {
  // For "A套餐(大)" the count is 1 + 4 + 1 + 2 + 1 = 9.
  const LengthCase cases[] = {
      {"", 0}, {"abc", 3}, {"快餐", 4}, {"应收:", 5}, {"￥12.50", 7}, {"A套餐(大)", 9}, {"可口可乐 x2", 11}, {"é", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkLength(c.Text), c.Bytes) << c.Text;
}

struct PadCase {
  String Text;
  int Width;
  String Expected;
};

TEST(Gbk, PaddingAppendsBlanksAndNeverCuts) {
  // The width is in GBK bytes: "A套餐" has 5, so width 6 adds one blank. Text already as wide or
  // wider comes back whole, and a zero or negative width adds nothing.
  const PadCase cases[] = {
      {"快餐", 8, "快餐    "},
      {"A套餐", 6, "A套餐 "},
      {"abc", 2, "abc"},
      {"可乐", 3, "可乐"},
      {"可乐", 4, "可乐"},
      {"", 3, "   "},
      {"12.50 ", 6, "12.50 "},
      {"x", 0, "x"},
      {"x", -5, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkPadRight(c.Text, c.Width), c.Expected) << c.Text << " " << c.Width;
}

TEST(Gbk, ReceiptDetailLineKeepsItsColumns) {
  // (id + " ") padded to 14, (price + " ") to 6, (quantity + " ") to 5, then the amount.
  const String line = GbkPadRight("1001 ", 14) + GbkPadRight(FormatFloat("0.00", 12.5) + " ", 6) +
                      GbkPadRight(FormatFloat("0.00", 2) + " ", 5) + FormatFloat("0.00", 25);
  // "1001 " has 5 bytes and gets 9 more blanks, while the price and quantity with their blank
  // already fill 6 and 5.
  EXPECT_EQ(line, "1001          12.50 2.00 25.00");
  const String name = GbkPadRight("宫保鸡丁", 8) + "|";
  EXPECT_EQ(GbkLength(name), 9);
  // Six characters take 12 bytes, more than the 8 asked for, so the mark follows directly.
  const String longName = GbkPadRight("宫保鸡丁盖饭", 8) + "|";
  EXPECT_EQ(longName, "宫保鸡丁盖饭|");
}

TEST(Gbk, EncodingsAndDetection) {
  EXPECT_EQ(TEncoding::Detect("plain"), TEncoding::UTF8);
  EXPECT_EQ(TEncoding::Detect("快餐"), TEncoding::UTF8);
  // These bytes are not valid UTF-8, which is what tells GBK apart; pure ASCII is valid in both
  // and counts as UTF-8.
  EXPECT_EQ(TEncoding::Detect("\xBF\xEC\xB2\xCD"), TEncoding::GBK);
  EXPECT_EQ(TEncoding::Detect("\xEF\xBB\xBF" "x"), TEncoding::UTF8);
  EXPECT_EQ(TEncoding::UTF8->Decode("\xEF\xBB\xBF" "x"), "x");
  EXPECT_EQ(TEncoding::GBK->Encode("快餐"), "\xBF\xEC\xB2\xCD");
  EXPECT_TRUE(IsValidUtf8("快餐"));
  EXPECT_FALSE(IsValidUtf8("\xBF\xEC"));
}

}  // namespace
