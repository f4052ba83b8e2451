// The reader of filter-row expressions: what each kind of text becomes, and
// the errors that bad texts raise.
#include <gtest/gtest.h>

#include "gridB/DbUtilsEh.h"
#include "rtl/FormatSettings.h"

namespace {

// One row pairs a filter text and the kind of its column with the five result fields expected from
// it. A text with a single condition expects foNon for both the junction and the second operator,
// and a Null second operand.
struct ParseCase {
  const char* text;
  std::uint8_t kind;
  std::uint8_t first;
  Variant firstOperand;
  std::uint8_t junction;
  std::uint8_t second;
  Variant secondOperand;
};

// ValueKind has to be set before the parse because the same text reads differently by kind: "abc"
// becomes a foLike condition for fvkText but raises EConvertError for fvkNumber. Exceptions pass
// through to the caller.
TSTFilterExpressionEh Parse(const String& Text, std::uint8_t Kind) {
  TSTFilterExpressionEh e;
  e.ValueKind = Kind;
  ParseFilterExpression(Text, e);
  return e;
}

}  // namespace

TEST(FilterExpressionTest, TextsBecomeConditions) {
  // Without an operator, text gets foLike and a number foEqual. A list of one value, as in "!in
  // (a)", yields the plain value "a" rather than an array, while "in (1, 2)" yields an array of
  // two. A trailing junction, as in "=abc and", is kept as foAND with foNon behind it.
  const ParseCase cases[] = {
      {"abc", fvkText, foLike, "abc", foNon, foNon, Null()},
      {"12", fvkNumber, foEqual, 12.0, foNon, foNon, Null()},
      {"1,2,3", fvkNumber, foIn, VarArrayOf({1.0, 2.0, 3.0}), foNon, foNon, Null()},
      {"in (1, 2)", fvkNumber, foIn, VarArrayOf({1.0, 2.0}), foNon, foNon, Null()},
      {"!in (a)", fvkText, foNotIn, "a", foNon, foNon, Null()},
      {"!~ab", fvkText, foNotLike, "ab", foNon, foNon, Null()},
      {"not like x%", fvkText, foNotLike, "x%", foNon, foNon, Null()},
      {"= null", fvkText, foNull, Null(), foNon, foNon, Null()},
      {"<> NULL", fvkNumber, foNotNull, Null(), foNon, foNon, Null()},
      {">5 and <10", fvkNumber, foGreaterThan, 5.0, foAND, foLessThan, 10.0},
      {">=5 | <=1", fvkNumber, foGreaterOrEqual, 5.0, foOR, foLessOrEqual, 1.0},
      {"'a b' or 'c'", fvkText, foLike, "a b", foOR, foLike, "c"},
      {"'O''Brien' or ''''", fvkText, foLike, "O'Brien", foOR, foLike, "'"},
      {"in ('a''b', c)", fvkText, foIn, VarArrayOf({"a'b", "c"}), foNon, foNon, Null()},
      {"!= 快餐 & ~收银", fvkText, foNotEqual, "快餐", foAND, foLike, "收银"},
      {"=abc and", fvkText, foEqual, "abc", foAND, foNon, Null()},
      {"  ", fvkText, foNon, Null(), foNon, foNon, Null()},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TSTFilterExpressionEh e = Parse(c.text, c.kind);
    EXPECT_EQ(e.FirstOperator, c.first);
    // Operands are compared inside EXPECT_TRUE, which would report only false, so the parsed value
    // is streamed into the message.
    EXPECT_TRUE(e.FirstOperand == c.firstOperand) << VarToStr(e.FirstOperand);
    EXPECT_EQ(e.Junction, c.junction);
    EXPECT_EQ(e.SecondOperator, c.second);
    EXPECT_TRUE(e.SecondOperand == c.secondOperand) << VarToStr(e.SecondOperand);
  }
  // A date operand is read as a date.
  const TSTFilterExpressionEh d = Parse(">=2013-11-26", fvkDateTime);
  EXPECT_EQ(d.FirstOperator, foGreaterOrEqual);
  EXPECT_EQ(d.FirstOperand.VType(), varDate);
}

TEST(FilterExpressionTest, BadTextsRaiseWithTheWholeText) {
  // Each expected message is the reason, a full-width colon and then the complete input, not just
  // the part that failed.
  const std::pair<const char*, const char*> cases[] = {
      {"in 1, 2", "缺少“(”：in 1, 2"},
      {"in (1, 2", "缺少“)”：in (1, 2"},
      {"> null", "Null 前面不能有表达式：> null"},
      {"'abc", "缺少引号：'abc"},
      {"a = b", "这里不能有 AND 或 OR：a = b"},
      {"(abc)", "表达式有错：(abc)"},
      {">", "运算符后面缺少值：>"},
      {"=1 and =2 3)", "表达式不正确：=1 and =2 3)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      Parse(text, fvkText);
      ADD_FAILURE() << "no error";
    } catch (Exception& e) {
      EXPECT_EQ(e.Message, message);
    }
  }
  // A value that is no number of a number column: the conversion error.
  EXPECT_THROW(Parse("abc", fvkNumber), EConvertError);
}

TEST(FilterExpressionTest, CommaDecimalsKeepNumbersWhole) {
  // The separator is global state that other tests read too, so it is put back at the end.
  const char saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  const TSTFilterExpressionEh e = Parse("1,5", fvkNumber);
  EXPECT_EQ(e.FirstOperator, foEqual);
  EXPECT_DOUBLE_EQ(e.FirstOperand.AsDouble(), 1.5);
  // Inside the parentheses of a list commas still separate.
  const TSTFilterExpressionEh l = Parse("in (1,5)", fvkNumber);
  EXPECT_TRUE(l.FirstOperand == VarArrayOf({1.0, 5.0}));
  // With a comma as decimal separator, this text without parentheses is no longer the list of
  // three it is in the table above; it is taken as one number and fails to convert.
  EXPECT_THROW(Parse("1,2,3", fvkNumber), EConvertError);
  FormatSettings.DecimalSeparator = saved;
}
