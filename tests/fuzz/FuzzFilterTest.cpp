// Filter texts as a user might type them, damaged and random, through the
// dataset's own filter and through the table's filter language. Each must
// come back with a result or an exception carrying a message; deep nesting
// must be refused rather than exhaust the stack.
#include <gtest/gtest.h>

#include <random>

#include "../ui/gridA/GridATestSupport.h"
#include "FuzzSupport.h"
#include "gridA/wwFilterText.h"

namespace {

class FuzzFilter : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Dish (Code TEXT(10), Name TEXT(30), Qty LONG, Price FLOAT, Paid BIT, Sold DATETIME)");
    Run("INSERT INTO Dish VALUES ('D1', 'Cola', 3, 5.5, 1, '2026-03-01 10:00:00')");
    Run("INSERT INTO Dish VALUES ('D2', 'Fries', 10, 8, 0, '2026-03-02 00:00:00')");
    Q = Open("select * from Dish");
    SetFilterWarning([](const String&) {});
  }
  void TearDown() override {
    SetFilterWarning(nullptr);
    GridADbTest::TearDown();
  }

  // Random texts made of the languages' own pieces, nested at random.
  std::vector<std::string> RandomTexts(const std::vector<std::string>& pieces, int count) {
    std::mt19937 random(20261213);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      std::string t;
      int len = static_cast<int>(random() % 40);
      if (random() % 8 == 0) t.append(random() % 5000, '(');
      for (int j = 0; j < len; ++j) t += pieces[random() % pieces.size()];
      texts.push_back(t);
    }
    return texts;
  }

  TListedQuery* Q = nullptr;
};

TEST_F(FuzzFilter, DatasetFilter) {
  auto read = [&](const std::string& text) {
    Q->SetFiltered(false);
    Q->SetFilter(text);
    Q->SetFiltered(true);
    Q->RecordCount();
  };
  fuzz::Run("dataset filter",
            "(Qty > 2 and not (Name like 'C%' escape '\\')) or Upper(Name) = 'FRIES' or [Price] <= 5.5 or Paid is null",
            read, 3000, 3);
  const std::vector<std::string> pieces = {"(", ")", " ", "and ", "or ", "not ", "Qty", "[Name]", "'x'", "\"y\"",
                                           "'", "=", "<>", "<", "like ", "escape ", "is ", "null", "1.5", "-3",
                                           "Upper(", "true", "\x01", "\xe4\xb8\xad"};
  for (const std::string& t : RandomTexts(pieces, 20000)) {
    try {
      read(t);
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message.empty());
    }
  }
}

TEST_F(FuzzFilter, FilterLanguage) {
  String handle;
  auto read = [&](const std::string& text) { ApplyFilterText(text, Q, handle, false); };
  fuzz::Run("filter language", "Name = \"Cola\" AND Qty > 2 OR (Price <= 5.5) and Paid = true or Sold > \"2026-03-01\"",
            read, 3000, 3);
  const std::vector<std::string> pieces = {"(", ")", " ", "\t", "AND ", "or ", "Qty", "Name", "Price", "Paid",
                                           "Sold", "\"x\"", "\"", "=", "<>", ">=", "<", "+", "-", "*", "/",
                                           "12", "3.5", "true", "\xe4\xb8\xad", "\x01"};
  for (const std::string& t : RandomTexts(pieces, 20000)) {
    try {
      read(t);
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message.empty());
    }
  }
}

}  // namespace
