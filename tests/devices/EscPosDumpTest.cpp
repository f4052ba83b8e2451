/*
 * Runs a table of named ESC/POS byte streams through DecodeEscPos, one test per row, and compares
 * the whole list of returned lines, order included. Text lines are expected as alignment and size,
 * a bar, then UTF-8 text; cuts, drawer pulses and unknown commands appear in angle brackets. A
 * separate test calls the GBK conversion directly.
 */
#include "EscPosDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Taking ints lets a list hold 0xD6 beside 'a' without a narrowing error. Appending byte by byte
// keeps zeros, as in GS V 0, where a C string would end.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
  Lines expected;
};

class EscPosDecode : public ::testing::TestWithParam<Case> {};

TEST_P(EscPosDecode, ReadsWhatThePaperShows) { EXPECT_EQ(DecodeEscPos(GetParam().bytes), GetParam().expected); }

// "中文" in GBK is D6 D0 CE C4.
INSTANTIATE_TEST_SUITE_P(
    Streams, EscPosDecode,
    ::testing::Values(
        Case{"plain", "ab\ncd\n", {"L|ab", "L|cd"}},
        Case{"gbk", B({0x1B, '@', 0x1C, '&', 0xD6, 0xD0, 0xCE, 0xC4, '\n'}), {"L|中文"}},
        Case{"alignments", B({0x1B, 'a', 2, 'x', '\n', 0x1B, 'a', 1, 'y', '\n', 0x1B, 'a', '0', 'z', '\n'}),
             {"R|x", "C|y", "L|z"}},
        Case{"double size", B({0x1D, '!', 0x11, 0x1C, '!', 0x0C, 'T', '\n', 0x1D, '!', 0, 'n', '\n'}), {"L2|T", "L|n"}},
        Case{"unequal size", B({0x1D, '!', 0x10, 'w', '\n'}), {"L2x1|w"}},
        Case{"empty lines", B({'a', '\n', 0x1B, 'd', 3}), {"L|a", "L|", "L|", "L|"}},
        // ESC d ends the line in the buffer and counts it as the first feed.
        Case{"feed ends pending text", B({'a', 0x1B, 'd', 2}), {"L|a", "L|"}},
        Case{"cuts", B({0x1D, 'V', 1, 0x1D, 'V', 0, 0x1D, 'V', 66, 3}), {"<cut partial>", "<cut full>", "<cut partial>"}},
        Case{"text before a cut", B({'t', 0x1D, 'V', 1}), {"L|t", "<cut partial>"}},
        Case{"drawer", B({0x1B, 'p', 0, 50, 50, 0x1B, 'p', 1, 50, 50}),
             {"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>"}},
        Case{"init resets the layout", B({0x1B, 'a', 2, 0x1D, '!', 0x11, 0x1B, '@', 'a', '\n'}), {"L|a"}},
        Case{"unknown command", B({0x1B, 'Z', 'a', '\n'}), {"<ESC 0x5A>", "L|a"}},
        Case{"command cut short", B({'a', '\n', 0x1B}), {"L|a", "<ESC end>"}},
        Case{"trailing text without feed", "abc", {"L|abc"}},
        // A stray lead byte at the end cannot be a character.
        Case{"broken gbk", B({'a', 0xD6, '\n'}), {"L|a?"}}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores here, so "double size" becomes
      // "double_size"; names must still differ after this, as duplicates are refused.
      for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(GbkBytesToUtf8, KeepsGoingAfterABadByte) {
  // 0xFF cannot start a GBK character, so it alone becomes "?" and the x after it survives.
  EXPECT_EQ(GbkBytesToUtf8(B({0xD6, 0xD0, 0xFF, 'x'})), "中?x");
  EXPECT_EQ(GbkBytesToUtf8(""), "");
}

}  // namespace
