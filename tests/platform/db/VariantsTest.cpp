/*
 * Pins how a Variant reports its type, converts, compares and copies. An empty value converts to
 * 0, "" or false, while Null throws on direct conversion and gives "" only through VarToStr. The
 * conversion table reads each value as integer, double and text. Arrays are checked by changing a
 * copy and reading the source again.
 */
#include "db/Variants.h"

#include <gtest/gtest.h>

TEST(Variants, EmptyNullAndTypeCodes) {
  Variant e;
  EXPECT_TRUE(VarIsEmpty(e));
  EXPECT_EQ(VarType(e), varEmpty);
  EXPECT_EQ(e.AsInteger(), 0);
  EXPECT_EQ(e.AsString(), "");
  EXPECT_FALSE(e.AsBoolean());

  Variant n = Null();
  EXPECT_TRUE(VarIsNull(n));
  EXPECT_EQ(VarType(n), varNull);
  EXPECT_EQ(VarToStr(n), "");
  EXPECT_THROW(n.AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(static_cast<void>(static_cast<String>(n)), EVariantTypeCastError);

  EXPECT_EQ(VarType(Variant(5)), varInteger);
  EXPECT_EQ(VarType(Variant(2.5)), varDouble);
  EXPECT_EQ(VarType(Variant(Currency(3))), varCurrency);
  EXPECT_EQ(VarType(Variant(true)), varBoolean);
  EXPECT_EQ(VarType(Variant("x")), varString);
  EXPECT_EQ(VarType(Variant(TDateTime(41426.5))), varDate);
}

TEST(Variants, Conversions) {
  struct Case {
    Variant V;
    int I;
    double D;
    String S;
  };
  // True is -1 as a number. Currency counts ten-thousandths, so raw 123456 is 12.3456, and 12 as
  // an integer. Blanks around a number in a text don't stop its conversion, and AsString gives
  // them back.
  const Case cases[] = {
      {Variant(42), 42, 42, "42"},
      {Variant(2.5), 2, 2.5, "2.5"},   // rounds half to even
      {Variant(3.5), 4, 3.5, "3.5"},
      {Variant(" 17 "), 17, 17, " 17 "},
      {Variant(Currency::FromRaw(123456)), 12, 12.3456, "12.3456"},
      {Variant(true), -1, -1, "True"},
      {Variant(false), 0, 0, "False"},
      {Variant(0.1), 0, 0.1, "0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(c.V.AsInteger(), c.I);
    EXPECT_DOUBLE_EQ(c.V.AsDouble(), c.D);
    EXPECT_EQ(c.V.AsString(), c.S);
  }
  EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCastError);
  EXPECT_EQ(Variant("12.345").AsCurrency(), Currency::FromRaw(123450));
  EXPECT_EQ(Variant(0.88).AsCurrency(), Currency::FromRaw(8800));
  EXPECT_TRUE(Variant("TRUE").AsBoolean());
  EXPECT_TRUE(Variant("1").AsBoolean());
  EXPECT_FALSE(Variant("false").AsBoolean());
  // Noon is the .5 of 41426.5, and the 30 minutes after it are 1/48 of a day.
  EXPECT_EQ(Variant("2013-06-01 12:30:00").AsDateTime().Val, 41426.5 + 1.0 / 48);
  EXPECT_EQ(Variant(TDateTime(41426.5)).AsString(), "2013-06-01 12:00:00");
}

TEST(Variants, EqualityAndOrdering) {
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant("a"), Variant("a"));
  EXPECT_NE(Variant("a"), Variant("A"));
  EXPECT_EQ(Null(), Null());
  EXPECT_NE(Null(), Variant(0));
  EXPECT_NE(Variant("x"), Variant(1));
  EXPECT_LT(VarCompareValue(Null(), Variant(-5)), 0);
  EXPECT_EQ(VarCompareValue(Variant("abc"), Variant("ABC"), true), 0);
  // Ignoring case, c sorts before D; by character codes the lower-case a would put "abc" after
  // "ABD".
  EXPECT_LT(VarCompareValue(Variant("abc"), Variant("ABD"), true), 0);
  EXPECT_GT(VarCompareValue(Variant(10), Variant("9")), 0);  // a numeric text compares by value
  EXPECT_EQ(VarCompareValue(Variant(Currency(2)), Variant(2)), 0);
}

TEST(Variants, ArraysCopyDeeply) {
  Variant a = VarArrayOf({1, "two", Null()});
  EXPECT_TRUE(VarIsArray(a));
  EXPECT_EQ(VarArrayHighBound(a), 2);
  Variant b = a;
  b[1] = "changed";
  EXPECT_EQ(a[1].AsString(), "two");
  EXPECT_EQ(b[1].AsString(), "changed");
  EXPECT_TRUE(VarIsNull(a[2]));
  // Indexes start at 0 and the high bound is 2, so 3 is the first one outside: it throws and
  // doesn't grow the array.
  EXPECT_THROW(a[3], EVariantError);
  EXPECT_EQ(a, VarArrayOf({1, "two", Null()}));
  Variant moved = std::move(b);
  EXPECT_EQ(moved.ArrayCount(), 3);
}
