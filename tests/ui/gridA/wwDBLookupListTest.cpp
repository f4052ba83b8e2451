// The lookup list on its own over a scratch database, through injected keys
// and mouse: the row of the record's value is marked, moving and clicking
// choose another record and write its key into the record, and scrolling
// pages past the rows the list holds.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "classes/Streaming.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "wwDBLookupList.h"
#include "wwtable.h"

namespace {

void Pump() { Application->ProcessMessages(); }

class LookupListTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Kinds (KindNo integer primary key, Title varchar(20))");
    const char* titles[] = {"饮料", "小食", "主食", "甜品", "汤", "套餐", "早餐", "夜宵"};
    for (int i = 0; i < 8; ++i)
      Run("insert into Kinds values (" + std::to_string(i + 1) + ", '" + titles[i] + "')");
    Run("create table Dish (Id integer primary key, Name varchar(20), KindNo integer)");
    Run("insert into Dish values (1, '可乐', 2), (2, '汉堡', 6), (3, '蛋挞', 99)");
    Dishes = Open("select * from Dish order by Id");
    Kinds = new TwwTable(Owner.get());
    Kinds->SetConnection(Conn);
    Kinds->SetTableName("Kinds");
    Kinds->SetIndexFieldNames("KindNo");
    Kinds->Open();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Dishes);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Form->SetCaption("菜品类别");
    Caption = new TLabel(Form.get());
    Caption->SetParent(Form.get());
    Caption->SetBounds(16, 12, 200, 18);
    Caption->SetCaption("类别:");
    List = new TwwDBLookupList(Form.get());
    List->SetParent(Form.get());
    List->SetBounds(16, 34, 250, 112);
    List->SetOptions({loTitles, loColLines, loRowLines});
    List->Selected()->SetText("Title\t12\t类别\nKindNo\t6\t编号\n");
    List->SetUseTFields(false);
    List->SetLookupTable(Kinds);
    List->SetLookupField("KindNo");
    List->SetDataSource(Source);
    List->SetDataField("KindNo");
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  void Key(BYTE vk) {
    SimulateKey(vk, 0);
    Pump();
  }
  // The buffer rows the list paints as chosen.
  std::vector<int> ChosenRows() {
    std::vector<int> rows;
    for (int r = 0; r < List->DataLink()->RecordCount(); ++r)
      if (List->HighlightRecord(r)) rows.push_back(r);
    return rows;
  }
  // The screen point of the middle of a data row's first cell.
  POINT RowPoint(int Row) {
    TRect r = List->DrawCellRect(0, Row + 1);  // one title row
    POINT p{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(List->Handle(), &p);
    return p;
  }
  TListedQuery* Dishes = nullptr;
  TwwTable* Kinds = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TLabel* Caption = nullptr;
  TwwDBLookupList* List = nullptr;
};

TEST_F(LookupListTest, MarksTheRowOfTheRecordsValue) {
  EXPECT_EQ(List->LookupValue(), "2");
  EXPECT_EQ(List->DisplayValue(), "小食");
  EXPECT_EQ(List->DisplayField()->FieldName, "Title");
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), 2);
  auto rows = ChosenRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(List->SelectedRow(), rows[0]);
  Form->Repaint();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_list.png"));

  // The next record's value is marked instead; a value not in the table
  // marks nothing and leaves the table at its first record.
  Dishes->Next();
  Pump();
  EXPECT_EQ(List->LookupValue(), "6");
  EXPECT_EQ(List->DisplayValue(), "套餐");
  rows = ChosenRows();
  ASSERT_EQ(rows.size(), 1u);
  List->DataLink()->SetActiveRecord(rows[0]);
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), 6);
  Dishes->Next();
  Pump();
  EXPECT_EQ(List->DisplayValue(), "");
  EXPECT_TRUE(ChosenRows().empty());
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), 1);
  EXPECT_FALSE(List->AcceptsKey(VK_INSERT));
}

// The lookup table closed and opened again makes its fields anew: the list
// reads the new ones (the value of the next record, the key a key writes),
// never the fields that went.
TEST_F(LookupListTest, TheLookupTableOpenedAgainIsReadThroughItsNewFields) {
  ASSERT_EQ(List->DisplayValue(), "小食");
  Kinds->Close();
  Pump();
  Kinds->Open();
  Pump();
  Dishes->Next();
  Pump();
  EXPECT_EQ(List->LookupValue(), "6");
  EXPECT_EQ(List->DisplayValue(), "套餐");
  ASSERT_NE(List->DisplayField(), nullptr);
  EXPECT_EQ(List->DisplayField(), Kinds->FieldByName("Title"));
  List->SetFocus();
  Pump();
  Key(VK_DOWN);
  EXPECT_EQ(List->DisplayValue(), "早餐");
  EXPECT_EQ(Dishes->FieldByName("KindNo")->AsInteger(), 7);
  Dishes->Cancel();
  Form->Repaint();
  Pump();
}

TEST_F(LookupListTest, KeysAndMouseChooseAndWriteTheKey) {
  List->SetFocus();
  Pump();
  Key(VK_DOWN);
  EXPECT_EQ(List->LookupValue(), "3");
  EXPECT_EQ(Dishes->State(), dsEdit);
  EXPECT_EQ(Dishes->FieldByName("KindNo")->AsInteger(), 3);
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(List->DisplayValue(), "饮料");
  Dishes->Post();
  EXPECT_EQ(Open("select KindNo from Dish where Id = 1")->Fields()->Fields(0)->AsInteger(), 1);

  // A click on a row chooses it when the button is released; a drag moves
  // the choice with the mouse.
  POINT second = RowPoint(1), third = RowPoint(2);
  SimulateMouseDown(second.x, second.y);
  Pump();
  SimulateMouseMove(third.x, third.y);
  Pump();
  SimulateMouseUp(third.x, third.y);
  Pump();
  EXPECT_EQ(List->LookupValue(), "3");
  EXPECT_EQ(List->DisplayValue(), "主食");
  EXPECT_EQ(Dishes->FieldByName("KindNo")->AsInteger(), 3);
  EXPECT_EQ(ChosenRows(), std::vector<int>{2});
  Form->Repaint();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_list_chosen.png"));
  Dishes->Cancel();
  EXPECT_EQ(List->LookupValue(), "1");
}

// A character typed into the list puts the lookup table into edit.
TEST_F(LookupListTest, TypedCharacterPutsTheLookupTableIntoEdit) {
  List->SetFocus();
  Pump();
  ASSERT_EQ(Kinds->State(), dsBrowse);
  SimulateText("a");
  Pump();
  EXPECT_EQ(Kinds->State(), dsEdit);
  Kinds->Cancel();
}

TEST_F(LookupListTest, ScrollingPagesPastTheBufferedRows) {
  const int held = List->DataLink()->RecordCount();
  ASSERT_GT(held, 1);
  ASSERT_LT(held, 8);
  Kinds->First();
  Pump();
  SendMessage(List->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  // The table stands on the record after the last one the list held.
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), held + 1);
  SendMessage(List->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  Pump();
  EXPECT_LT(Kinds->FieldByName("KindNo")->AsInteger(), held + 1);
  // The chosen record scrolled out of sight is no row of the list.
  for (int i = 0; i < 6; ++i) SendMessage(List->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_TRUE(ChosenRows().empty());
  EXPECT_EQ(List->SelectedRow(), -1);
}

TEST_F(LookupListTest, ResolvesItsFieldsAndRefusesTheSameSourceTwice) {
  // The display field: the first Selected entry's field, else lookup field 1.
  struct TCase {
    const char* LookupField;
    const char* Selected;
    const char* Display;
    const char* Value2;  // a row is chosen only when both texts match
  } cases[] = {
      {"KindNo;Title", "", "KindNo", "小食"},
      {"KindNo;Title", "Title\t12\t类别\n", "Title", "小食"},
      {"KindNo", "Title 12\n", "KindNo", ""},  // an entry without a tab names no field
  };
  for (const TCase& c : cases) {
    List->Selected()->SetText(c.Selected);
    List->SetLookupField("");
    List->SetLookupField(c.LookupField);
    ASSERT_TRUE(List->DisplayField()) << c.LookupField;
    EXPECT_EQ(List->DisplayField()->FieldName, c.Display) << c.LookupField << c.Selected;
    EXPECT_EQ(List->LookupValue(), "2");
    EXPECT_EQ(List->LookupValue2(), c.Value2);
    EXPECT_EQ(ChosenRows().size(), 1u);
  }

  auto* other = new TDataSource(Owner.get());
  other->SetDataSet(Kinds);
  EXPECT_THROW(List->SetDataSource(other), EInvalidOperation);
  EXPECT_THROW(List->SetLookupField("Nothing"), EInvalidOperation);
}

// What a form file says of a list comes back as it was written.
TEST_F(LookupListTest, PublishedPropertiesComeBackFromTheFormText) {
  List->SetName("lstKinds");
  List->SetBorderStyle(bsNone);
  const String text = WriteComponentText(Form.get());
  auto copy = std::make_unique<TForm>(nullptr);
  ReadComponentText(text, copy.get());
  auto* list = dynamic_cast<TwwDBLookupList*>(copy->FindComponent("lstKinds"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Selected()->Text(), List->Selected()->Text());
  EXPECT_EQ(list->BorderStyle(), bsNone);
  EXPECT_EQ(list->LookupField(), "KindNo");
  EXPECT_EQ(list->Options(), (TwwDBLookupListOptions{loTitles, loColLines, loRowLines}));
}

// The list scrolled away from the record's value stays where it was put
// when the record tells of a change that leaves the value as it was.
TEST_F(LookupListTest, ScrolledListStaysForTheSameValue) {
  ASSERT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), 2);
  List->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  const int scrolled = Kinds->FieldByName("KindNo")->AsInteger();
  ASSERT_NE(scrolled, 2);
  Dishes->Edit();
  Pump();
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), scrolled);
  EXPECT_EQ(List->LookupValue(), "2");
  Dishes->Cancel();
  // Another value is looked up.
  Dishes->Next();
  Pump();
  EXPECT_EQ(Kinds->FieldByName("KindNo")->AsInteger(), 6);
}

}  // namespace
