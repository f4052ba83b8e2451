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
// ten-thousandth it is on paper. An unquoted text around a lone operator is a
// constant unless what stands before the operator names a field.
TEST_F(FilterTextTest, DecimalConstantsInMoneyAndTextsAroundOperators) {
  Run("CREATE TABLE Till (Code TEXT(10), Name TEXT(20), Price CURRENCY, Cost CURRENCY, Tax CURRENCY)");
  Run("INSERT INTO Till VALUES ('T1', 'a - b', 0.10, 0.30, 0.20)");
  Run("INSERT INTO Till VALUES ('T2', 'a', 1.10, 1.65, 0.30)");
  Run("INSERT INTO Till VALUES ('T3', 'Price - b', 0.0001, 0.0003, 0)");
  Q = Open("select * from Till order by Code");
  struct Case {
    const char* Text;
    const char* Rows;
  } cases[] = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(ApplyFilterText(c.Text, Q, Handle, false));
    EXPECT_EQ(Codes(), c.Rows);
  }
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
    EXPECT_EQ(Warnings[0], String(text).substr(0, String(text).find(' ')) + "\nField not found in Table. ");
  }
}

TEST_F(FilterTextTest, ConversionErrorsReachTheCaller) {
  EXPECT_THROW(CompileFilter("Qty = abc", Q), EConvertError);
}

TEST_F(FilterTextTest, DeepNestingIsRefusedNotOverflowed) {
  auto nested = [](int n) { return String(n, '(') + "Qty = 1" + String(n, ')'); };
  EXPECT_TRUE(ApplyFilterText(nested(100), Q, Handle, false));
  EXPECT_EQ(Codes(), "D3");
  EXPECT_FALSE(ApplyFilterText(nested(2439), Q, Handle, false));
  EXPECT_FALSE(ApplyFilterText(nested(100000), Q, Handle, false));
  String chain = "Qty = 1";
  for (int i = 0; i < 20000; ++i) chain += " AND Qty = 1";
  EXPECT_FALSE(ApplyFilterText(chain, Q, Handle, false));
  // Products group to the right, one level each.
  String product = "Qty = ";
  for (int i = 0; i < 50000; ++i) product += "(1)*";
  EXPECT_EQ(ParseFilter(product + "(1)", Q), nullptr);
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
