// What a character is, whatever its script: letters, decimal digits and the
// letters right after a run of ten digits; and the case of letters beyond
// ASCII.
#include <gtest/gtest.h>

#include "rtl/CharClass.h"

namespace {

TEST(CharClassTest, LettersAndDigitsOfEveryScript) {
  struct Case {
    char32_t Ch;
    bool Letter, Digit;
  } cases[] = {
      {U'a', true, false},     {U'Z', true, false},     {U'7', false, true},    {U'汉', true, false},
      {U'ä', true, false},     {U'ω', true, false},     {U'½', false, false},   {U'²', false, false},
      {U'３', false, true},    {U'٣', false, true},     {U'Ⅷ', false, false},  {U'〇', false, false},
      // Each run of ten digits, its first and last digit, and the letter
      // that follows it: Bengali, Tai Le and Ol Chiki.
      {0x09E6, false, true},   {0x09EF, false, true},   {0x09F0, true, false},
      {0x1946, false, true},   {0x194F, false, true},   {0x1950, true, false},
      {0x1C50, false, true},   {0x1C59, false, true},   {0x1C5A, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLetterChar(c.Ch), c.Letter) << std::hex << static_cast<unsigned>(c.Ch);
    EXPECT_EQ(IsDecimalDigitChar(c.Ch), c.Digit) << std::hex << static_cast<unsigned>(c.Ch);
  }
}

TEST(CharClassTest, CaseOfLettersOfEveryScript) {
  struct Case {
    char32_t Small, Capital;
  } cases[] = {{U'a', U'A'}, {U'ä', U'Ä'}, {U'é', U'É'}, {U'ω', U'Ω'}, {U'ж', U'Ж'}};
  for (const Case& c : cases) {
    EXPECT_EQ(UpperChar(c.Small), c.Capital) << std::hex << static_cast<unsigned>(c.Small);
    EXPECT_EQ(LowerChar(c.Capital), c.Small) << std::hex << static_cast<unsigned>(c.Capital);
  }
  // Characters without a case stay as they are.
  for (char32_t same : {U'汉', U'1', U'½', U'-', U'ß'}) {
    EXPECT_EQ(UpperChar(same), same);
    EXPECT_EQ(LowerChar(same), same);
  }
}

}  // namespace
