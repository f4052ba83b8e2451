// The string routines that take the family's list formats apart.
#include <gtest/gtest.h>

#include "Wwstr.h"

namespace {

// Checks the string routines mostly through tables of inputs and expected results. In the stepwise
// cases one position variable is handed from call to call, so a wrong position also spoils the
// steps after it. Positions start at 1 and count bytes: each Chinese character here takes three,
// so the token after "名称;" starts at 8. ExtractToken reports the end of the text with -1, while
// NextWord ends on a position past the text.
struct TTokenCase {
  const char* Text;
  const char* Sep;
  std::vector<std::pair<String, int>> Steps;  // token, position after the call
};

TEST(WwstrTest, ExtractTokenWalksTokensAndEndsWithMinusOne) {
  // A separator at the very end still leaves one empty token: "a;" gives "a" with position 3, one
  // past the text, and the next call gives "" and -1. Words match in any case and take their
  // blanks along, so "x And y" resumes at 7, on the y.
  const TTokenCase cases[] = {
      {"a;b", ";", {{"a", 3}, {"b", -1}}},
      {"a;", ";", {{"a", 3}, {"", -1}}},
      {"", ";", {{"", -1}}},
      {"x And y", "and", {{"x", 7}, {"y", -1}}},
      {"x and", "and", {{"x and", -1}}},  // the word needs a blank on each side
      {"名称;数量", ";", {{"名称", 8}, {"数量", -1}}},
  };
  for (const auto& c : cases) {
    int pos = 1;
    for (const auto& [token, after] : c.Steps) {
      String got;
      ExtractToken(c.Text, c.Sep, pos, got);
      EXPECT_EQ(got, token) << c.Text;
      EXPECT_EQ(pos, after) << c.Text;
    }
  }
  // Position 0 lies before the text: the stale token must be emptied and the position left alone.
  int pos = 0;
  String token = "stale";
  ExtractToken("a;b", ";", pos, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, 0);
}

TEST(WwstrTest, SplitToListClearsFirstAndKeepsEmptyItems) {
  const std::pair<const char*, std::vector<String>> cases[] = {
      {"", {""}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a", ""}},
      {"甲;乙", {"甲", "乙"}},
  };
  TStringList list;
  for (const auto& [text, items] : cases) {
    // If the list were not cleared, the first row would count two items instead of one.
    list.Add("left over");
    SplitToList(text, ";", &list);
    ASSERT_EQ(list.Count(), static_cast<int>(items.size())) << text;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], items[i]) << text;
  }
  // An empty separator cannot split: the text stays one item.
  SplitToList("abc", "", &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "abc");
}

TEST(WwstrTest, NextWordOptionsAndStopCharacters) {
  TwwCharSet comma;
  comma.set(',');
  struct TStep {
    String Word;
    int Pos;
  };
  const struct {
    const char* Text;
    unsigned char Options;
    std::vector<TStep> Steps;
  } cases[] = {
      {"  \"a b\" c", 7, {{"a b", 8}, {"c", 11}}},
      {"a,b", 0, {{"a", 3}, {"b", 5}}},
      {"ab,c", 0, {{"ab", 3}, {",", 4}, {"c", 6}}},
      {"ab cd", nwBlanksInWord, {{"ab cd", 6}}},
      {"\"open", nwQuoted, {{"\"open", 6}}},
  };
  for (const auto& c : cases) {
    int pos = 1;
    for (const auto& step : c.Steps) {
      String word;
      NextWord(c.Text, pos, c.Options, word, comma);
      EXPECT_EQ(word, step.Word) << c.Text;
      EXPECT_EQ(pos, step.Pos) << c.Text;
    }
  }
  int pos = 9;
  String word = "x";
  NextWord("abc", pos, 0, word, comma);
  EXPECT_EQ(word, "");
  EXPECT_EQ(pos, 9);
}

TEST(WwstrTest, SmallRoutinesEdgeCases) {
  EXPECT_EQ(TextBeforeChar("abc", ';'), "");
  EXPECT_EQ(TextAfterChar("a;b;c", ';'), "b;c");
  EXPECT_EQ(TextAfterChar("abc", ';'), "");
  // The stem ends at the first dot of the file name, and the dot in the folder name does not
  // count. Without a dot the result is empty.
  EXPECT_EQ(ExtractFileStem("C:\\dir.x\\app.name.exe"), "app");
  EXPECT_EQ(ExtractFileStem("/opt/quilla/readme"), "");
  EXPECT_TRUE(TextEquals("abc", "ABC"));
  EXPECT_FALSE(TextEquals("\xC3\xA9", "\xC3\x89"));  // é and É differ: only ASCII is folded
  EXPECT_EQ(CountChar("a;b;;", ';'), 3);
  EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");
  // The inserted text contains the replaced character, so it must not be scanned again.
  EXPECT_EQ(ReplaceCharWithText("a~b~", '~', "~~"), "a~~b~~");
  EXPECT_EQ(MaxOf(3, 3), 3);
  EXPECT_EQ(MaxOf(-1, 2), 2);
  String text = " \t x y\t ";
  TrimBlanks(text);
  EXPECT_EQ(text, "x y");
  text = "\t \t";
  TrimLeftChars(text, BlankChars());
  EXPECT_EQ(text, "");
}

TEST(WwstrTest, ReplaceCharNeverTouchesBytesInsideACharacter) {
  // "中" is E4 B8 AD; a malformed lone byte 0xAD is a character of its own.
  const String text = "\xE4\xB8\xAD-\xAD";
  EXPECT_EQ(ReplaceChar(text, '\xAD', '!'), "\xE4\xB8\xAD-!");
  EXPECT_EQ(ReplaceChar("名~称", '~', ' '), "名 称");
  // The offset counts from 0. A plain byte search would stop at 2, inside "中".
  EXPECT_EQ(AwareFind("\xE4\xB8\xAD\xAD", "\xAD"), 3u);
}

}  // namespace
