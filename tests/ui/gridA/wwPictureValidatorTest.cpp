// Picture masks: the language's own examples, groups and optional parts,
// completion, refusal, Chinese text, and random masks and texts.
#include <gtest/gtest.h>

#include <random>

#include "Wwscan.h"
#include "wwPictureValidator.h"

namespace {

struct TMaskCase {
  const char* Mask;
  const char* Text;
  bool Fill;
  TwwPicResult Result;
  const char* After;  // the text after the match
};

const TMaskCase kCases[] = {
    // The language's own examples.
    {"###-####", "555", true, prIncomplete, "555-"},
    {"###-####", "555", false, prIncomplete, "555"},
    {"###-####", "555 ", true, prIncomplete, "555-"},
    {"###-####", "555-1234", false, prComplete, "555-1234"},
    {"!!!", "abc", false, prComplete, "ABC"},
    {"*#", "", false, prEmpty, ""},
    {"*#", "12", false, prComplete, "12"},
    {"*#", "1a", false, prError, "1a"},
    {"#", "a", false, prError, "a"},
    {"#", "12", false, prError, "12"},
    // Letters and case.
    {"&&", "ab", false, prComplete, "AB"},
    {"~~", "AB", false, prComplete, "ab"},
    {"??", "a1", false, prError, "a1"},
    {"@@", "#!", false, prComplete, "#!"},
    // Literals compare without regard to ASCII case; ';' makes one literal.
    {"AB#", "ab1", false, prComplete, "AB1"},
    {";*#", "*5", false, prComplete, "*5"},
    {";##", "#5", false, prComplete, "#5"},
    // Counted iterations.
    {"*3#", "12", false, prIncomplete, "12"},
    {"*3#", "123", false, prComplete, "123"},
    {"*3#", "1234", false, prError, "1234"},
    // Optional parts.
    {"###[-####]", "123", false, prComplete, "123"},
    {"###[-####]", "123-4", false, prIncomplete, "123-4"},
    {"###[-####]", "123-4567", false, prComplete, "123-4567"},
    {"###[-####]", "123x", false, prError, "123x"},
    {"#[#]#", "12", false, prIncomplete, "12"},
    // Groups and alternatives, nested.
    {"{Yes,No}", "y", false, prIncomplete, "Y"},
    {"{Yes,No}", "no", false, prComplete, "No"},
    {"{Yes,No}", "x", false, prError, "x"},
    {"{##,&&}", "5", false, prIncomplete, "5"},
    {"{##,&&}", "ab", false, prComplete, "AB"},
    {"{#{a,b},&}", "1B", false, prComplete, "1b"},
    {"*{#,&}", "1a2", false, prComplete, "1A2"},
    {"#*[;,#]", "1,2,3", false, prComplete, "1,2,3"},
    {"#[,#]#", "12", false, prComplete, "12"},
    // Completion fills literals up to the next input character.
    {"##/##/####", "12", true, prIncomplete, "12/"},
    {"##/##/####", "12/34", true, prIncomplete, "12/34/"},
    {"(###)###-####", "(555", true, prIncomplete, "(555)"},
    {"###;-##", "123", true, prIncomplete, "123-"},
    {"##-", "12", true, prComplete, "12-"},
    // Refusal of malformed masks.
    {"[#", "1", false, prSyntax, "1"},
    {"#]", "1", false, prSyntax, "1"},
    {"{#", "1", false, prSyntax, "1"},
    {"##;", "12", false, prSyntax, "12"},
    {"#*", "1", false, prSyntax, "1"},
    {"", "1", false, prSyntax, "1"},
    // Chinese text: one character is one position and counts as a letter.
    {"?", "中", false, prComplete, "中"},
    {"&&", "中a", false, prComplete, "中A"},
    {"##", "中1", false, prError, "中1"},
    {"@@", "中文", false, prComplete, "中文"},
    {"!!", "名x", false, prComplete, "名X"},
    {"?-?", "甲", true, prIncomplete, "甲-"},
    // Letters beyond ASCII change case as ASCII ones do.
    {"!!!", "äbc", false, prComplete, "ÄBC"},
    {"&&", "éω", false, prComplete, "ÉΩ"},
    {"~~", "ÄΩ", false, prComplete, "äω"},
    {"ÄB#", "äb1", false, prComplete, "ÄB1"},
};

TEST(PictureValidatorTest, TableOfMasks) {
  for (const auto& c : kCases) {
    TwwPictureValidator validator(c.Mask, c.Fill);
    String text = c.Text;
    EXPECT_EQ(validator.MatchPicture(text, c.Fill), c.Result) << c.Mask << " / " << c.Text;
    EXPECT_EQ(text, c.After) << c.Mask << " / " << c.Text;
  }
}

TEST(PictureValidatorTest, StatusOptionsAndTheTwoChecks) {
  TwwPictureValidator bad("[#", false);
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Options, 4);
  TwwPictureValidator good("###-####", true);
  EXPECT_EQ(good.Status, 0);
  EXPECT_EQ(good.Options, 5);

  // An empty text is valid for every well-formed mask.
  for (const char* mask : {"#", "*#", "{a,b}", "###[-####]", "&?~"}) {
    TwwPictureValidator v(mask, true);
    EXPECT_TRUE(v.IsValidText("")) << mask;
  }
  // IsValidText never fills and never changes the text.
  EXPECT_FALSE(good.IsValidText("555"));
  EXPECT_TRUE(good.IsValidText("555-1234"));
  // AcceptsInput fills unless told not to, and refuses only an error.
  String text = "555";
  EXPECT_TRUE(good.AcceptsInput(text, false));
  EXPECT_EQ(text, "555-");
  text = "555";
  EXPECT_TRUE(good.AcceptsInput(text, true));
  EXPECT_EQ(text, "555");
  text = "55a";
  EXPECT_FALSE(good.AcceptsInput(text, false));
  TwwPictureValidator none("", false);
  text = "anything";
  EXPECT_TRUE(none.AcceptsInput(text, false));
}

// Random masks and texts through the checker and the scanners: every call
// returns, and answers within its range.
TEST(PictureValidatorTest, RandomMasksAndTextsNeverCrashOrHang) {
  std::mt19937 rng(20261212);
  const std::vector<String> maskParts = {"#", "?", "&", "~", "@", "!", ";", "*", "[", "]", "{", "}", ",",
                                         "2", "3", "-", "a", "Z", " ", "中", "/", ":"};
  const std::vector<String> textParts = {"0", "1", "9", "a", "Z", "-", " ", "(", ")", "中", "/", ":", ".", "P"};
  auto pick = [&](const std::vector<String>& parts, int maxLength) {
    String s;
    const int n = static_cast<int>(rng() % (maxLength + 1));
    for (int k = 0; k < n; ++k) s += parts[rng() % parts.size()];
    return s;
  };
  for (int round = 0; round < 4000; ++round) {
    const String mask = pick(maskParts, 14);
    const String input = pick(textParts, 12);
    for (bool fill : {false, true}) {
      TwwPictureValidator validator(mask, fill);
      String text = input;
      const TwwPicResult r = validator.MatchPicture(text, fill);
      ASSERT_GE(r, prComplete) << mask << " / " << input;
      ASSERT_LE(r, prSyntax) << mask << " / " << input;
      if (validator.Status == 1) {
        ASSERT_EQ(r, prSyntax) << mask << " / " << input;
      }
      validator.IsValidText(input);
      text = input;
      validator.AcceptsInput(text, false);
    }
    TDateTime value;
    IsDateText(input);
    IsTimeText(input);
    IsDateTimeText(input);
    DateAtStart(input, value);
    IsFloatText(input);
    IsIntegerText(input);
    DateTimePartAt(static_cast<int>(rng() % 14), input, rng() % 2 == 0);
    TimePartAt(static_cast<int>(rng() % 14), input);
    double number = 0;
    FloatFromDisplayText(input, number, round % 3 ? "0.00;(0.00)" : "");
  }
}

}  // namespace
