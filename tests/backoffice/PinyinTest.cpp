#include "Pinyin.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rtl/Gbk.h"

namespace {

std::string Bytes(int code) {
  std::string s;
  s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

// UTF-8 text of a two-byte GBK code.
String Char(int code) { return GbkToUtf8(Bytes(code)); }

struct TextCase {
  const char* Text;
  const char* Code;
};

TEST(PinyinInitials, NamesToQuickCodes) {
  const TextCase cases[] = {
      {"牛腩饭", "NNF"},       // 腩 is the one letter of rows 0xE7-0xEB
      {"带血", "DX"},
      {"鸡翅2", "JC2"},        // digits copied
      {"Coke", "Coke"},        // Latin letters copied as typed
      {"可 乐", "K L"},        // blanks copied
      {"（", "（"},            // full-width sign below the Chinese area
      {"纭", "纭"},            // level 2 without a letter
      {"", ""},
      {"啊亍齄", "ACZ"},       // first of level 1, first and last of level 2
      {"香辣鸡腿堡", "XLJTB"},
      {"😀饭", "😀F"},         // no GBK form: kept as it is
      {"\xFF饭", "\xFF" "F"},  // a malformed byte is kept
  };
  for (const TextCase& c : cases) EXPECT_EQ(PinyinInitials(c.Text), c.Code) << c.Text;
}

TEST(PinyinInitialOf, LooksAtTheFirstCharacterOnly) {
  EXPECT_EQ(PinyinInitialOf("牛腩饭"), 'N');
  EXPECT_EQ(PinyinInitialOf("腩"), 'N');
  EXPECT_EQ(PinyinInitialOf(""), ' ');
  EXPECT_EQ(PinyinInitialOf("a"), ' ');
  EXPECT_EQ(PinyinInitialOf("a中"), ' ');
  EXPECT_EQ(PinyinInitialOf("2饭"), ' ');
  EXPECT_EQ(PinyinInitialOf("（"), ' ');
}

struct RangeCase {
  int First;
  int Last;
  char Letter;
};

// Level 1: each range's first and last code give its letter, and the codes
// just outside give the neighbours' letters.
TEST(PinyinInitialOfCode, Level1Ranges) {
  const RangeCase ranges[] = {
      {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'},
      {0xB4EE, 0xB6E9, 'D'}, {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'},
      {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'}, {0xBBF7, 0xBFA5, 'J'},
      {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
      {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'},
      {0xC6DA, 0xC8BA, 'Q'}, {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'},
      {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'}, {0xCEF4, 0xD1B8, 'X'},
      {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'}};
  char before = ' ';
  for (const RangeCase& r : ranges) {
    SCOPED_TRACE(r.Letter);
    EXPECT_EQ(PinyinInitialOfCode(r.First - 1), before);
    EXPECT_EQ(PinyinInitialOfCode(r.First), r.Letter);
    EXPECT_EQ(PinyinInitialOfCode(r.Last), r.Letter);
    // The same through the UTF-8 interface, on the real characters.
    EXPECT_EQ(PinyinInitialOf(Char(r.First)), r.Letter);
    EXPECT_EQ(PinyinInitialOf(Char(r.Last)), r.Letter);
    before = r.Letter;
  }
  EXPECT_EQ(PinyinInitialOfCode(0xD7FA), ' ');
}

TEST(PinyinInitialOfCode, OutsideTheChineseAreas) {
  const std::pair<int, char> cases[] = {
      {0, ' '},      {0x41, ' '},    {0x4142, ' '},  {0xA3A8, ' '}, {0xB0A0, ' '},
      {0xD7FA, ' '}, {0xD7FE, ' '},  {0xD8A0, ' '},  {0xD840, ' '}, {0xE5FF, ' '},
      {0xF7FF, ' '}, {0xF8A1, ' '},  {0xFEFE, ' '},  {0xFFFF, ' '}};
  for (const auto& [code, letter] : cases)
    EXPECT_EQ(PinyinInitialOfCode(code), letter) << std::hex << code;
}

// The ranges are whole numeric intervals: a GBK extension character whose
// trail byte is not a GB2312 one still takes the range's letter.
TEST(PinyinInitialOfCode, ExtensionCharactersInsideLevel1Ranges) {
  EXPECT_EQ(PinyinInitialOfCode(0xB140), 'B');
  EXPECT_EQ(PinyinInitialOfCode(0xD740), 'Z');
  const String ext = Char(0xB140);
  ASSERT_NE(ext, "?");
  EXPECT_EQ(PinyinInitials(ext + "饭"), "BF");
  // In level 2 such a character has no entry and is kept.
  const String ext2 = Char(0xD840);
  ASSERT_NE(ext2, "?");
  EXPECT_EQ(PinyinInitials(ext2), ext2);
}

TEST(PinyinInitialOfCode, TellingRowsOfLevel2) {
  const std::pair<int, char> rows[] = {
      {0xD8A1, 'C'}, {0xD8A2, 'J'}, {0xD8A3, 'W'}, {0xDBB0, 'T'},
      {0xE5C5, 'Z'}, {0xE6FE, 'K'}, {0xE7A1, ' '}, {0xEBEE, 'N'},
      {0xECA1, 'L'}, {0xF7FD, 'H'}, {0xF7FE, 'Z'}};
  for (const auto& [code, letter] : rows)
    EXPECT_EQ(PinyinInitialOfCode(code), letter) << std::hex << code;
  EXPECT_EQ(Char(0xD8A1), "亍");
  EXPECT_EQ(Char(0xEBEE), "腩");
  EXPECT_EQ(Char(0xF7FE), "齄");
}

TEST(PinyinInitialOfCode, Level2LetterCounts) {
  std::map<char, int> counts;
  int blankRowLetters = 0;
  for (int lead = 0xD8; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const int code = lead * 256 + trail;
      const char letter = PinyinInitialOfCode(code);
      if (letter == ' ') continue;
      ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << std::hex << code;
      ++counts[letter];
      if (lead >= 0xE7 && lead <= 0xEB && code != 0xEBEE) ++blankRowLetters;
    }
  }
  EXPECT_EQ(blankRowLetters, 0);
  const std::map<char, int> expected = {
      {'A', 30},  {'B', 116}, {'C', 159}, {'D', 121}, {'E', 26},  {'F', 70},
      {'G', 109}, {'H', 126}, {'J', 180}, {'K', 84},  {'L', 187}, {'M', 113},
      {'N', 69},  {'O', 4},   {'P', 86},  {'Q', 139}, {'R', 33},  {'S', 165},
      {'T', 100}, {'W', 71},  {'X', 149}, {'Y', 226}, {'Z', 176}};
  EXPECT_EQ(counts, expected);
  int total = 0;
  for (const auto& [letter, n] : counts) total += n;
  EXPECT_EQ(total, 2539);
}

}  // namespace
