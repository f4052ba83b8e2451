// The table's filter language: texts parsed, typed by their fields, and
// installed as the dataset's filter; the rows they leave on a scratch table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GridATestSupport.h"
#include "gridA/wwFilterText.h"
#include "rtl/SysUtils.h"

namespace {

class FilterTextTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Dish (Code TEXT(10), Name TEXT(30), Qty LONG, Price FLOAT, Paid BIT, Sold DATETIME)");
    Run("INSERT INTO Dish VALUES ('D1', 'Cola', 3, 5.5, 1, '2026-03-01 00:00:00')");
    Run("INSERT INTO Dish VALUES ('D2', 'Fries', 10, 8, 0, '2026-03-01 12:30:00')");
    Run("INSERT INTO Dish VALUES ('D3', 'O''Brien Burger', 1, 25, 1, '2026-03-02 09:00:00')");
    Run("INSERT INTO Dish VALUES ('D4', 'Ice Tea', 7, 4, 0, '2026-03-03 00:00:00')");
    Q = Open("select * from Dish order by Code");
    SetFilterWarning([this](const String& m) { Warnings.push_back(m); });
  }
  void TearDown() override {
    SetFilterWarning(nullptr);
    GridADbTest::TearDown();
  }
  // The codes of the rows left in view, joined by commas.
  String Codes() {
    String r;
    for (Q->First(); !Q->Eof(); Q->Next()) r += (r.empty() ? "" : ",") + Q->FieldByName("Code")->AsString();
    return r;
  }
  // Installs each text in turn and checks the rows it leaves.
  struct TTextRows {
    const char* Text;
    const char* Rows;
  };
  void ExpectRows(std::initializer_list<TTextRows> Cases) {
    for (const TTextRows& c : Cases) {
      SCOPED_TRACE(c.Text);
      ASSERT_TRUE(ApplyFilterText(c.Text, Q, Handle, false));
      EXPECT_EQ(Codes(), c.Rows);
    }
  }
  TListedQuery* Q = nullptr;
  String Handle;
  std::vector<String> Warnings;
};

TEST_F(FilterTextTest, TextsAndTheirRows) {
  struct Case {
    const char* Text;
    const char* Rows;  // "FAIL" when the text must be refused
  } cases[] = {
      {"Name = \"Cola\"", "D1"},
      {"name = \"Cola\" AND Qty > 2", "D1"},
      {"Qty >= 3 and Qty <= 7", "D1,D4"},
      {"Qty < 3 OR Qty > 9", "D2,D3"},
      {"Qty = 1 OR Qty = 10 AND Price > 10", "D3"},  // ((a OR b) AND c)
      {"(Qty = 1) OR (Qty = 10 AND Price > 10)", "D3"},
      {"Price <> 8", "D1,D3,D4"},
      {"Price > 5.5", "D2,D3"},
      {"Name = \"O'Brien Burger\"", "D3"},
      {"Name = \"x' or '1'='1\"", ""},  // a quote in a value stays a value
      {"Name = Fries", "D2"},           // an unquoted word is a constant
      {"Paid = true", "D1,D3"},
      {"Paid = yes", "D2,D4"},  // only a leading T is true
      {"Sold = \"2026-03-01\"", "D1"},
      {"Sold > \"2026-03-01 12:00:00\"", "D2,D3,D4"},
      {"  ", "D1,D2,D3,D4"},  // an empty text removes the filter
      {"", "D1,D2,D3,D4"},
      {"Name = ", "FAIL"},
      {"(Qty = 1", "FAIL"},
      {"Qty = (", "FAIL"},
      {")", "FAIL"},
      {"\"unclosed", "FAIL"},
      {"Qty + 1 = 2", "D3"},
      {"Qty * 2 > 10", "D2,D4"},
      {"Qty / 0 = 1", ""},                 // division by zero: no record matches
      {"Qty - Qty * 2 < -5", "D2,D4"},      // products first: Qty - 2 Qty
      {"Qty - 1 * 2 < 2", "FAIL"},          // the left of "*" must be a field
      {"(Qty - 1) * 2 < 2", "D3"},
      {"Qty > 5 AND Price * 2 > Qty", "D2,D4"},
      {"Price - Qty > 0", "D1,D3"},  // a field on the right of an operator stays a field
      {"Qty+1 = 2", "FAIL"},  // without blanks the operator is part of the name
      {"Qty == 1", "FAIL"},     // not a condition: "==" ends it after "Qty"
      {"Qty", "FAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    bool ok = ApplyFilterText(c.Text, Q, Handle, false);
    if (String(c.Rows) == "FAIL") {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(Handle.empty());
      EXPECT_FALSE(Q->Filtered());  // nothing left in force
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(Codes(), c.Rows);
    }
  }
}

// Arithmetic against a hand count of the rows, in money: the products of
// prices are exact, a null operand or a division by zero leaves the row out.
TEST_F(FilterTextTest, ArithmeticMatchesAHandCount) {
  Run("CREATE TABLE Item (Code TEXT(10), Price CURRENCY, Cost CURRENCY, Qty LONG)");
  struct Row {
    const char* Code;
    const char* Price;  // nullptr for a null
    const char* Cost;
    int Qty;
  } rows[] = {
      {"I1", "1.15", "2.30", 2},   // 2.30 > 2.30 is false: exact money, not a float
      {"I2", "1.16", "2.30", 0},
      {"I3", "10", "19.9999", 5},
      {"I4", nullptr, "1", 1},     // no price: never matches
      {"I5", "0.5", "0.9", 3},
      {"I6", "7", nullptr, 4},
  };
  for (const Row& r : rows)
    Run(String("INSERT INTO Item VALUES ('") + r.Code + "', " + (r.Price ? r.Price : "NULL") + ", " +
        (r.Cost ? r.Cost : "NULL") + ", " + std::to_string(r.Qty) + ")");
  Q = Open("select * from Item order by Code");
  auto handCount = [&](const std::function<bool(const Row&)>& keep) {
    String r;
    for (const Row& row : rows)
      if (keep(row)) r += (r.empty() ? "" : ",") + String(row.Code);
    return r;
  };
  auto money = [](const char* t) { return Currency::FromRaw(static_cast<std::int64_t>(std::llround(std::stod(t) * 10000))); };
  struct Case {
    const char* Text;
    std::function<bool(const Row&)> Keep;
  } cases[] = {
      {"Price * 2 > Cost", [&](const Row& r) { return r.Price && r.Cost && money(r.Price) * 2 > money(r.Cost); }},
      {"Price * 2 >= Cost", [&](const Row& r) { return r.Price && r.Cost && money(r.Price) * 2 >= money(r.Cost); }},
      {"Cost - Price < 1", [&](const Row& r) { return r.Price && r.Cost && money(r.Cost) - money(r.Price) < Currency(1); }},
      {"Price * Qty > 5", [&](const Row& r) { return r.Price && money(r.Price) * r.Qty > Currency(5); }},
      {"Cost / Qty > 1", [&](const Row& r) { return r.Cost && r.Qty != 0 && money(r.Cost) / r.Qty > Currency(1); }},
      {"Qty / 0 = 1", [](const Row&) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(ApplyFilterText(c.Text, Q, Handle, false));
    EXPECT_EQ(Codes(), handCount(c.Keep));
  }
  EXPECT_EQ(handCount(cases[0].Keep), "I2,I3,I5");
  EXPECT_TRUE(Warnings.empty());

  // Written out for the dataset with the operators and their operands.
  EXPECT_EQ(CompileFilter("Price * 2 > Cost", Q), "(([Price] * 2) > [Cost])");
  EXPECT_EQ(CompileFilter("Qty / 0 = 1 OR Code = \"I1\"", Q), "((([Qty] / 0) = 1) or ([Code] = 'I1'))");
}

// Over money, decimal constants are exact: a sum or product with one is the
// ten-thousandth it is on paper. On the left of a comparison a field's name
// ends before a lone operator; on the right an unquoted text runs across
// operators and is one constant, field names in it or not.
TEST_F(FilterTextTest, DecimalConstantsInMoneyAndTextsAroundOperators) {
  Run("CREATE TABLE Till (Code TEXT(10), Name TEXT(20), Price CURRENCY, Cost CURRENCY, Tax CURRENCY)");
  Run("INSERT INTO Till VALUES ('T1', 'a - b', 0.10, 0.30, 0.20)");
  Run("INSERT INTO Till VALUES ('T2', 'a', 1.10, 1.65, 0.30)");
  Run("INSERT INTO Till VALUES ('T3', 'Price - b', 0.0001, 0.0003, 0)");
  Q = Open("select * from Till order by Code");
  ExpectRows({
      {"Price + 0.2 = Cost", "T1"},
      {"Cost - 0.1 = Tax", "T1"},
      {"Price * 1.5 = Cost", "T2"},
      {"Price + 0.0002 = Cost", "T3"},
      {"Cost / 1.5 = Price", "T2"},
      {"Price + 0.2 > Cost", "T3"},
      {"Price * 2 >= Cost", "T2"},
      {"Price + Tax = Cost", "T1"},
      {"Name = a - b", "T1"},
      {"Name = \"a - b\"", "T1"},
      {"Name = a", "T2"},
      {"Price = 0.00005", "T3"},  // read as money holds it, to the ten-thousandth
      {"Name = Price - b", "T3"},
      {"Name = - b", ""},
  });
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(FilterTextTest, TreeShapes) {
  auto t = ParseFilter("Name = \"Cola\" AND Qty > 2", Q);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Kind, TNode::nkLogical);
  EXPECT_EQ(t->Left->Kind, TNode::nkComparison);
  EXPECT_EQ(t->Left->Right->OperandType, 1);
  EXPECT_EQ(t->Right->Right->OperandType, 7);

  // Unquoted, the name runs across the blanks and the AND; the rest is ignored.
  t = ParseFilter("Name = Cola AND Qty > 2", Q);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Kind, TNode::nkComparison);
  EXPECT_EQ(t->Right->Text, "Cola AND Qty");

  // An operand is cut at 64 characters; the rest ends the condition.
  t = ParseFilter("Name = " + String(70, 'x'), Q);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Right->Text.size(), 64u);
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(FilterTextTest, OperandOnTheLeftMustBeAField) {
  for (const char* text : {"5 = Qty", "Nothing = 1"}) {
    SCOPED_TRACE(text);
    Warnings.clear();
    EXPECT_FALSE(ApplyFilterText(text, Q, Handle, false));
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0], String(text).substr(0, String(text).find(' ')) + "\n表中没有这个字段。");
  }
}

// A constant that is no value of its field: the compilation raises the
// conversion error; installing the text gives it as the reason instead, and
// leaves no filter in force.
TEST_F(FilterTextTest, ConversionErrorsReachTheCaller) {
  EXPECT_THROW(CompileFilter("Qty = abc", Q), EConvertError);
  struct Case {
    const char* Text;
    const char* Reason;
  } cases[] = {
      {"Qty = abc", "'abc' is not a valid integer value"},
      {"Price > Price - b", "'Price - b' is not a valid floating point value"},
      {"Qty = 1 AND Sold = \"spring\"", "'spring' is not a valid date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(ApplyFilterText("Qty = 1", Q, Handle, false));
    String reason;
    bool ok = true;
    EXPECT_NO_THROW(ok = ApplyFilterText(c.Text, Q, Handle, false, &reason));
    EXPECT_FALSE(ok);
    EXPECT_EQ(reason, c.Reason);
    EXPECT_TRUE(Handle.empty());
    EXPECT_EQ(Codes(), "D1,D2,D3,D4");
  }
}

// A text that cannot be read is refused with what was expected and where
// (the position counts characters from 1, the text near it follows); no
// filter is left in force.
TEST_F(FilterTextTest, RefusalsSayWhatWasExpectedAndWhere) {
  struct Case {
    String Text;
    const char* Reason;
  } cases[] = {
      {"Name = \"Cola", "在第 8 个字符，“\"Cola”附近应是结束文字的双引号"},
      {"((Qty = 3)", "在文字末尾应是“)”"},
      {"Qty = 3 OR", "在文字末尾应是字段名、数字或双引号中的文字"},
      {"Qty = 3 AND\nName = \"Cola\"", "在第 12 个字符（换行处）应是字段名、数字或双引号中的文字"},
      {"Qty = 3 AND [Ice Tea] = 1", "在第 13 个字符，“[Ice Tea] = ”附近应是字段名、数字或双引号中的文字"},
      {"Na me = \"Cola\"", "“=”左边应是表中的字段，而不是“Na me”"},
      {"Qty", "在文字末尾应是比较运算符（<、<=、=、>=、>、<>）"},
      {"Qty == 3", "在第 5 个字符，“== 3”附近应是比较运算符（<、<=、=、>=、>、<>）"},
      {"名称 = 3 AND (Qty = \"x", "“=”左边应是表中的字段，而不是“名称”"},
      {"Qty = 3 AND (Qty = 4 OR (", "在文字末尾应是字段名、数字或双引号中的文字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(ApplyFilterText("Qty = 1", Q, Handle, false));
    String reason;
    EXPECT_FALSE(ApplyFilterText(c.Text, Q, Handle, false, &reason));
    EXPECT_EQ(reason, c.Reason);
    EXPECT_TRUE(Handle.empty());
    EXPECT_EQ(Codes(), "D1,D2,D3,D4");
  }
}

TEST_F(FilterTextTest, DeepNestingIsRefusedNotOverflowed) {
  auto nested = [](int n) { return String(n, '(') + "Qty = 1" + String(n, ')'); };
  EXPECT_TRUE(ApplyFilterText(nested(100), Q, Handle, false));
  EXPECT_EQ(Codes(), "D3");
  EXPECT_TRUE(ApplyFilterText(nested(MaxFilterNesting), Q, Handle, false));
  String reason;
  for (int n : {MaxFilterNesting + 1, 2439, 100000}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ApplyFilterText(nested(n), Q, Handle, false, &reason));
    EXPECT_EQ(reason, FilterNestingMessage());
  }
  // Products group to the right, one level each.
  String product = "Qty = ";
  for (int i = 0; i < 50000; ++i) product += "(1)*";
  EXPECT_EQ(ParseFilter(product + "(1)", Q, &reason), nullptr);
  EXPECT_EQ(reason, FilterNestingMessage());
}

// A chain of ANDs or of ORs is written as one flat bracket, so it is as long
// as the user likes; the freeing of its tree does not recurse down it.
TEST_F(FilterTextTest, LongChainsAreFlat) {
  struct Case {
    const char* Joint;
    int Terms;
    const char* Last;  // the last term
    const char* Rows;
  } cases[] = {
      {" OR ", 260, "Qty = 7", "D4"},
      {" or ", 5000, "Qty = 1", "D3"},
      {" AND ", 20000, "Qty > 2", "D1,D2,D4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Terms);
    const String term = String(c.Joint) == " AND " ? "Qty > 0" : "Qty = 99";
    String text = term;
    for (int i = 2; i < c.Terms; ++i) text += c.Joint + term;
    text += c.Joint + String(c.Last);
    ASSERT_TRUE(ApplyFilterText(text, Q, Handle, false));
    EXPECT_EQ(Codes(), c.Rows);
  }
  EXPECT_EQ(CompileFilter("Qty = 1 OR Qty = 2 OR Qty = 3 AND Qty > 0 AND Qty < 9", Q),
            "((([Qty] = 1) or ([Qty] = 2) or ([Qty] = 3)) and ([Qty] > 0) and ([Qty] < 9))");
}

// The filter language and the dataset keep to one nesting limit: what the
// language accepts the dataset reads, and one level more is refused by the
// language, with the limit in the reason, as the dataset would refuse it.
TEST_F(FilterTextTest, OneNestingLimitForTheTextAndTheDataset) {
  // Qty + 1 + 1 ... = n: each further sum nests once more when written out.
  auto sums = [](int n) {
    String s = "Qty";
    for (int i = 0; i < n; ++i) s += " + 1";
    return s + " = " + std::to_string(n + 1);
  };
  // The same, as written out for the dataset.
  auto written = [](int n) {
    String s = String(n, '(') + "[Qty]";
    for (int i = 0; i < n; ++i) s += " + 1)";
    return "(" + s + " = " + std::to_string(n + 1) + ")";
  };
  // Alternating ORs and ANDs, nested to the right by brackets; only Qty = 1
  // holds at the bottom.
  auto alternating = [](int n) {
    String s = "Qty = 1";
    for (int i = 1; i <= n; ++i) s = (i % 2 ? "Qty = 99 OR (" : "Qty > 0 AND (") + s + ")";
    return s;
  };
  const int most = MaxFilterNesting - 4;  // the sums the limit allows
  EXPECT_EQ(CompileFilter(sums(most), Q), written(most));
  struct Case {
    String Text;
    bool Accepted;
    const char* Rows;
  } cases[] = {
      {sums(most), true, "D3"},
      {sums(most + 1), false, ""},
      {alternating(MaxFilterNesting - 3), true, "D3"},
      {alternating(MaxFilterNesting - 2), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 40));
    String reason;
    EXPECT_EQ(ApplyFilterText(c.Text, Q, Handle, false, &reason), c.Accepted) << reason;
    if (c.Accepted) EXPECT_EQ(Codes(), c.Rows);
    else EXPECT_EQ(reason, FilterNestingMessage());
  }
  // The dataset itself refuses the written text one level deeper.
  try {
    Q->SetFilter(written(most + 1));
    Q->SetFiltered(true);
    ADD_FAILURE() << "read";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message.find(FilterNestingMessage()), String::npos) << e.Message;
  }
  Q->SetFiltered(false);
  Q->SetFilter("");
}

// A null compares as unknown: it is neither equal nor unequal to anything.
// Floating-point columns compare as they are shown: 0.1 + 0.2 is 0.3 in a
// FLOAT or DOUBLE column, and a single-precision value is the one its seven
// digits show.
TEST_F(FilterTextTest, NullsAndFloatsCompareAsTheyAreShown) {
  Run("CREATE TABLE Shelf (Code TEXT(10), Qty LONG, Price FLOAT, Cost DOUBLE, Weight SINGLE, Name TEXT(20))");
  Run("INSERT INTO Shelf VALUES ('S1', 3, 0.1, 0.3, 0.100000001490116, 'tea')");
  Run("INSERT INTO Shelf VALUES ('S2', NULL, NULL, NULL, NULL, NULL)");
  Run("INSERT INTO Shelf VALUES ('S3', 5, 0.2, 0.5, 0.5, 'rice')");
  Q = Open("select * from Shelf order by Code");
  ExpectRows({
      {"Qty <> 3", "S3"},
      {"Qty = 3 OR Qty <> 3", "S1,S3"},
      {"Name <> \"tea\"", "S3"},
      {"Price <> 0.1", "S3"},
      {"Qty < 4", "S1"},
      {"Price + 0.2 = Cost", "S1"},
      {"Price + 0.2 > Cost", ""},
      {"Price + 0.2 <= Cost", "S1,S3"},
      {"Cost - 0.1 = 0.2", "S1"},
      {"Price * 3 = 0.3", "S1"},
      {"Cost - Price >= 0.2", "S1,S3"},
      {"Weight = 0.1", "S1"},
      {"Weight > 0.1", "S3"},
  });
}

TEST_F(FilterTextTest, ClosedTableAndReplacement) {
  ASSERT_TRUE(ApplyFilterText("Qty = 1", Q, Handle, false));
  EXPECT_FALSE(Handle.empty());
  ASSERT_TRUE(ApplyFilterText("Qty = 10", Q, Handle, false));
  EXPECT_EQ(Codes(), "D2");
  DropFilter(Q, Handle);
  EXPECT_TRUE(Handle.empty());
  EXPECT_EQ(Codes(), "D1,D2,D3,D4");
  Q->Close();
  EXPECT_TRUE(ApplyFilterText("Qty = 1", Q, Handle, false));
  EXPECT_TRUE(Handle.empty());
}

}  // namespace
