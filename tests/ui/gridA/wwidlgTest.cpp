// The search dialog over a scratch table, driven while it is on the screen:
// typing finds a member, Enter closes with OK; the search component with a
// shadow table; the lookup combo whose button opens the dialog.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "Wwdbdlg.h"
#include "db/ADODB.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

void Pump() { Application->ProcessMessages(); }

// What a person does in the dialog: types a text, waits for the search,
// then presses a key (Enter or Escape).
struct Person : TObject {
  String Typed;
  BYTE Finish = VK_RETURN;
  String Png;
  int Shown = 0;
  String SearchField;
  String Status;
  int SpareRowPixels = -1;
  void Act(TwwLookupDlg* Dialog) {
    ++Shown;
    // The grid holds whole rows: no part row below the last one.
    TwwDBGrid* g = Dialog->wwDBGrid1;
    int line = g->GridLineWidth();
    int rows = g->ClientHeight() - (g->RowHeights(0) + line);
    SpareRowPixels = rows % (g->RowHeights(1) + line);
    SimulateText(Typed);
    Application->ProcessMessages();
    Dialog->wwIncrementalSearch1->FinishPendingSearch();
    Application->ProcessMessages();
    SearchField = Dialog->wwIncrementalSearch1->GetSearchField();
    if (Dialog->StatusHeader->Visible())
      Status = Dialog->StatusHeader->Sections()->Strings(0) + "|" + Dialog->StatusHeader->Sections()->Strings(1);
    if (!Png.empty()) SaveScreenPng(Png);
    SimulateKey(Finish);
  }
};

class SearchDialogTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id integer primary key, Name varchar(20), Phone varchar(20))");
    Run("create table Orders (Id integer primary key, MemberId integer)");
    const char* names[] = {"张三", "王五", "李四", "Smith", "王小明", "Adams"};
    for (int i = 0; i < 6; ++i)
      Run("insert into Members values (" + std::to_string(i + 1) + ", '" + names[i] + "', '13" + std::to_string(i) +
          "')");
    Run("insert into Orders values (1, 1)");
    Open("select 1");
    Members = Table("Members");
    Members->SetIndexFieldNames("Name");
    Members->FieldByName("Name")->SetDisplayLabel("姓名");
    Members->FieldByName("Phone")->SetDisplayLabel("电话");
  }
  TADOTable* Table(const String& name) {
    auto* t = new TADOTable(Owner.get());
    t->SetConnection(Conn);
    t->SetTableName(name);
    t->Open();
    return t;
  }
  TADOTable* Members = nullptr;
};

TEST_F(SearchDialogTest, TypingFindsAMemberAndEnterTakesIt) {
  auto* dlg = new TwwSearchDialog(Owner.get());
  dlg->SearchTable = Members;
  dlg->Caption = "查找会员";
  dlg->Options.Include(opShowStatusBar);
  Person p;
  p.Typed = "王小";
  p.Png = String(QUILLA_TEST_TMP) + "/search_dialog.png";
  dlg->OnShown = TwwOnInitDialogEvent(&p, &Person::Act);
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(p.Shown, 1);
  EXPECT_EQ(p.SearchField, "Name");
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "王小明");
  EXPECT_EQ(p.Status, "Members|Rec # 6 of 6");
  EXPECT_EQ(p.SpareRowPixels, 0);
  // Escape cancels.
  p.Typed = "S";
  p.Finish = VK_ESCAPE;
  p.Png.clear();
  EXPECT_FALSE(dlg->Execute());
}

TEST_F(SearchDialogTest, ShadowTableMovesTheSearchTableOnlyOnOK) {
  TADOTable* shadow = Table("Members");
  shadow->SetIndexFieldNames("Name");
  struct Sync : TObject {
    void Move(TObject*, TDataSet* MoveDataSet, TDataSet* Base) {
      MoveDataSet->Locate("Id", Base->FieldByName("Id")->AsVariant(), TLocateOptions{});
    }
  } sync;
  auto* dlg = new TwwSearchDialog(Owner.get());
  dlg->SearchTable = Members;
  dlg->ShadowSearchTable = shadow;
  dlg->OnSyncDataSets = TwwSyncDataSetsEvent(&sync, &Sync::Move);
  Members->First();
  String before = Members->FieldByName("Name")->AsString();
  Person p;
  p.Typed = "Sm";
  p.Finish = VK_ESCAPE;
  dlg->OnShown = TwwOnInitDialogEvent(&p, &Person::Act);
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), before);
  p.Finish = VK_RETURN;
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "Smith");
  // One dataset as both is refused without showing the dialog.
  dlg->ShadowSearchTable = Members;
  p.Shown = 0;
  int boxes = 0;
  struct Box {
    static LRESULT Close(int Code, WPARAM W, LPARAM L) {
      if (Code == HCBT_ACTIVATE) PostMessage(reinterpret_cast<HWND>(W), WM_KEYDOWN, VK_RETURN, 0);
      return CallNextHookEx(nullptr, Code, W, L);
    }
  };
  HHOOK hook = SetWindowsHookEx(WH_CBT, &Box::Close, nullptr, GetCurrentThreadId());
  EXPECT_FALSE(dlg->Execute());
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(p.Shown, 0);
  (void)boxes;
}

TEST_F(SearchDialogTest, LookupComboOpensTheDialogAndStoresTheKey) {
  TADOTable* orders = Table("Orders");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(orders);
  TForm form(nullptr);
  form.SetBounds(100, 100, 320, 160);
  auto* combo = new TwwDBLookupComboDlg(&form);
  combo->SetParent(&form);
  combo->SetBounds(16, 16, 180, 24);
  combo->SetLookupTable(Members);
  combo->SetLookupField("Id");
  combo->Selected()->SetText("Name\t12\t姓名\n");
  combo->SetDataSource(source);
  combo->SetDataField("MemberId");
  form.Show();
  Pump();
  EXPECT_EQ(combo->Text(), "张三");
  EXPECT_EQ(combo->ButtonStyle(), cbsEllipsis);
  Person p;
  p.Typed = "李";
  combo->OnDialogShown = TwwOnInitDialogEvent(&p, &Person::Act);
  combo->SetFocus();
  Pump();
  // The ellipsis button opens the dialog.
  POINT b{combo->Width() - 8, combo->Height() / 2};
  ClientToScreen(combo->Handle(), &b);
  SimulateClick(b.x, b.y);
  Pump();
  EXPECT_EQ(p.Shown, 1);
  EXPECT_EQ(combo->Text(), "李四");
  EXPECT_EQ(orders->FieldByName("MemberId")->AsInteger(), 3);
  orders->Post();
  // A read-only combo ignores the button and the drop-down key.
  combo->SetReadOnly(true);
  SimulateKey(VK_F4);
  Pump();
  EXPECT_EQ(p.Shown, 1);
}

}  // namespace
