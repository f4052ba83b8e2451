// The lookup combo over the scratch database, through injected keys and
// mouse: finding a member by typing, dropping down the list grid and taking
// a row, storing the key in the record, Escape, and text not in the list.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "wwdblook.h"

namespace {

void Pump() { Application->ProcessMessages(); }

struct NotInList : TObject {
  int Calls = 0;
  bool Answer = false;
  String Value;
  void Ask(TObject*, TDataSet*, String NewValue, bool& Accept) {
    ++Calls;
    Value = NewValue;
    Accept = Answer;
  }
};

class LookupTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id integer primary key, Name varchar(20), Phone varchar(20))");
    Run("create table Orders (Id integer primary key, MemberId integer, Note varchar(20))");
    const char* names[] = {"张三", "王五", "李四", "Smith", "Adams", "王小明", "赵六", "Baker", "钱七", "孙八"};
    for (int i = 0; i < 10; ++i)
      Run("insert into Members values (" + std::to_string(i + 1) + ", '" + names[i] + "', '13" + std::to_string(i) +
          "')");
    Run("insert into Orders values (1, 3, '')");
    Members = Open("select * from Members order by Name");
    Orders = Open("select * from Orders");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Orders);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 380, 260);
    Form->SetCaption("会员");
    Combo = new TwwDBCustomLookupCombo(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(16, 16, 180, 24);
    Combo->SetLookupTable(Members);
    Combo->SetLookupField("Id");
    Combo->Selected()->SetText("Name\t12\t姓名\nPhone\t8\t电话\n");
    Combo->SetUseTFields(false);
    Combo->ShowMatchText = true;
    Combo->SetDataSource(Source);
    Combo->SetDataField("MemberId");
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 200, 120, 24);
    Form->Show();
    Pump();
    Combo->SetFocus();
    Pump();
  }
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    Pump();
  }
  // Runs a search the timer holds, as the pause in typing would.
  void Settle() {
    Pump();
    if (Combo->Timer()->Enabled()) Combo->DoSearch();
    Pump();
  }
  void Leave() {
    Other->SetFocus();
    Pump();
  }
  TListedQuery* Members = nullptr;
  TListedQuery* Orders = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBCustomLookupCombo* Combo = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(LookupTest, ShowsTheDisplayFieldOfTheStoredKey) {
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Combo->LookupValue(), "3");
  Orders->Edit();
  Orders->FieldByName("MemberId")->SetAsInteger(4);
  Pump();
  EXPECT_EQ(Combo->Text(), "Smith");
  Orders->Cancel();
}

TEST_F(LookupTest, TypingFindsAMemberAndStoresTheKey) {
  Combo->SelectAll();
  SimulateText("王");
  Settle();
  EXPECT_EQ(Combo->Text(), "王五");  // completed, the rest selected
  EXPECT_EQ(Combo->SelText(), "五");
  SimulateText("小");
  Settle();
  EXPECT_EQ(Combo->Text(), "王小明");
  EXPECT_EQ(Combo->LookupValue(), "6");
  Leave();
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 6);
  // Latin text, without regard to case.
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  Key('S');
  Settle();
  EXPECT_EQ(Combo->Text(), "Smith");
  Leave();
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 4);
}

TEST_F(LookupTest, DropDownListGridByKeysAndMouse) {
  String dir = QUILLA_TEST_TMP;
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/lookup_closed.png"));
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(Combo->Focused());
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "李四");  // the list opens on the record's member
  ASSERT_TRUE(SaveScreenPng(dir + "/lookup_dropped.png"));
  Key(VK_DOWN);
  String next = Members->FieldByName("Name")->AsString();
  EXPECT_EQ(Combo->Text(), next);
  Key(VK_RETURN);
  EXPECT_FALSE(Combo->ListVisible());
  Leave();
  Orders->Post();
  Members->Locate("Name", Variant(next), TLocateOptions{});
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger());

  // Escape closes and gives the text at entry back.
  Combo->SetFocus();
  Pump();
  String before = Combo->Text();
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), before);

  // A click on the button opens the list; a click on a row takes it.
  POINT b{Combo->Width() - 8, Combo->Height() / 2};
  ClientToScreen(Form->Handle(), &b);
  b.x += Combo->Left();
  b.y += Combo->Top();
  SimulateClick(b.x, b.y);
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  TwwPopupGrid* g = Combo->Grid();
  int rowH = g->DefaultRowHeight();
  POINT r{20, rowH / 2 + 1};
  ClientToScreen(g->Handle(), &r);
  SimulateClick(r.x, r.y);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  String first = Combo->Text();
  Leave();
  Orders->Post();
  Members->Locate("Name", Variant(first), TLocateOptions{});
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger());
}

TEST_F(LookupTest, TextNotInTheListIsAskedAboutOrRestored) {
  NotInList ask;
  Combo->SelectAll();
  SimulateText("周");
  Settle();
  EXPECT_EQ(Combo->Text(), "周");
  Leave();
  // Without OnNotInList a text that names no member gives the text at entry back.
  EXPECT_EQ(Combo->Text(), "李四");
  Orders->Cancel();
  Combo->OnNotInList = TwwNotInListEvent(&ask, &NotInList::Ask);
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  SimulateText("周九");
  Settle();
  Leave();
  EXPECT_EQ(ask.Calls, 1);
  EXPECT_EQ(ask.Value, "周九");
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 3);
}

}  // namespace
