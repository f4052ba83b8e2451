// The key combo and the incremental search over a table of the scratch
// database, through injected keys.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "rtl/SysUtils.h"
#include "Wwkeycb.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

void Pump() { Application->ProcessMessages(); }

struct Found : TObject {
  int Calls = 0;
  bool Last = false;
  void After(TwwIncrementalSearch*, bool Match) { ++Calls, Last = Match; }
};

class KeyComboTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id integer primary key, Code varchar(10), Name varchar(20), Phone varchar(20), "
        "Photo blob)");
    const char* rows[] = {"(1, 'M003', 'Smith', '139', null)", "(2, 'M001', '王五', '137', null)", "(3, 'M002', 'Adams', '138', null)",
                          "(4, 'M004', 'Smalley', '136', null)"};
    for (const char* r : rows) Run(String("insert into Members values ") + r);
    Open("select 1");  // the connection
    Table = new TADOTable(Owner.get());
    Table->SetConnection(Conn);
    Table->SetTableName("Members");
    Table->Open();
    Table->FieldByName("Code")->SetDisplayLabel("会员号");
    Table->FieldByName("Name")->SetDisplayLabel("姓名");
    Table->FieldByName("Phone")->SetVisible(false);
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Table);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 360, 200);
  }
  void TearDown() override {
    Form.reset();
    GridADbTest::TearDown();
  }
  // A focused incremental search on the name, telling Found of each search.
  TwwIncrementalSearch* NameSearch(Found& found) {
    auto* search = new TwwIncrementalSearch(Form.get());
    search->SetParent(Form.get());
    search->SetBounds(10, 50, 150, 24);
    search->SetDataSource(Source);
    search->SearchField = "Name";
    search->OnAfterSearch = TwwAfterSearchEvent(&found, &Found::After);
    Form->Show();
    Pump();
    search->SetFocus();
    Pump();
    return search;
  }
  TADOTable* Table = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
};

TEST_F(KeyComboTest, ListsVisibleTextFieldsAndSwitchesTheOrder) {
  auto* combo = new TwwKeyCombo(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 24);
  Table->SetIndexFieldNames("Code");
  combo->SetKeySource(Source);
  ASSERT_TRUE(combo->UsesFieldIndexes(Table));
  // Id is a number but textual for the list; the blob and the hidden field are not listed.
  ASSERT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Items()->Strings(1), "会员号");
  EXPECT_EQ(combo->Items()->Strings(2), "姓名");
  EXPECT_EQ(combo->Text(), "会员号");
  Form->Show();
  Pump();
  combo->SetFocus();
  Pump();
  SimulateKey(VK_DOWN, SIM_ALT);
  Pump();
  ASSERT_TRUE(combo->ListIsOpen());
  SimulateKey(VK_DOWN);
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(combo->Text(), "姓名");
  EXPECT_EQ(Table->IndexFieldNames(), "Name");
  Table->First();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Adams");
  // The list keeps its entries when the dataset moves.
  Table->Next();
  EXPECT_EQ(combo->Items()->Count(), 3);
}

TEST_F(KeyComboTest, IncrementalSearchFindsAndCompletes) {
  Found found;
  TwwIncrementalSearch* search = NameSearch(found);
  search->ShowMatchText = true;
  SimulateKey('S', SIM_SHIFT);
  SimulateKey('M');
  Pump();
  EXPECT_TRUE(search->Timer()->Enabled());  // waits for a pause in typing
  EXPECT_EQ(found.Calls, 0);
  search->FinishPendingSearch();
  EXPECT_EQ(found.Calls, 1);
  EXPECT_TRUE(found.Last);
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Smith");
  EXPECT_EQ(search->Text(), "Smith");
  EXPECT_EQ(search->SelText(), "ith");
  // Backspace removes the completion without a new search.
  SimulateKey(VK_BACK);
  Pump();
  EXPECT_FALSE(search->Timer()->Enabled());
  // Chinese text is searched as typed.
  search->SetText("");
  SimulateText("王");
  SimulateKey(VK_SPACE);
  SimulateKey(VK_BACK);
  Pump();
  search->FinishPendingSearch();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "王五");
  // No match leaves the record and says so.
  search->SetText("");
  SimulateText("赵");
  SimulateKey(VK_SPACE);
  Pump();
  search->FinishPendingSearch();
  EXPECT_FALSE(found.Last);
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "王五");
}

// The search folds case in every script, as the filter does: a name typed
// in small letters finds the one stored with capitals, and the other way.
TEST_F(KeyComboTest, IncrementalSearchFoldsCaseInEveryScript) {
  const char* names[] = {"Äpfel", "Ωmega", "ПРИВЕТ", "École", "straße"};
  int id = 10;
  for (const char* n : names) Run("insert into Members (Id, Code, Name) values (" + IntToStr(++id) + ", 'X', '" + n + "')");
  Table->Close();
  Table->Open();
  Found found;
  TwwIncrementalSearch* search = NameSearch(found);
  struct Case {
    const char* Typed;
    const char* Found;
  } cases[] = {{"äpfel", "Äpfel"}, {"ω", "Ωmega"}, {"привет", "ПРИВЕТ"}, {"é", "École"}, {"STRASSE", nullptr},
               {"STRAẞE", "straße"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Table->First();
    search->SetText("");
    SimulateText(c.Typed);
    SimulateKey(VK_SPACE);
    SimulateKey(VK_BACK);
    Pump();
    search->FinishPendingSearch();
    // ß has no one-letter capital but ẞ; SS is two letters, another text.
    EXPECT_EQ(found.Last, c.Found != nullptr);
    if (c.Found) {
      EXPECT_EQ(Table->FieldByName("Name")->AsString(), c.Found);
    }
  }
}

}  // namespace
