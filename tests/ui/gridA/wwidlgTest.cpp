// The search dialog over a scratch table, driven while it is on the screen:
// typing finds a member, Enter closes with OK; the search component with a
// shadow table; the lookup combo whose button opens the dialog.
#include <gtest/gtest.h>

#include <functional>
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

// Runs a script of its own while the dialog is shown.
struct Script : TObject {
  std::function<void(TwwLookupDlg*)> Run;
  void Act(TwwLookupDlg* Dialog) { Run(Dialog); }
};

// A navigation key typed while a search still waits for the pause in typing
// moves from the record that search finds: the record moved to is taken.
TEST_F(SearchDialogTest, NavigationKeyFinishesThePendingSearchFirst) {
  auto* dlg = new TwwSearchDialog(Owner.get());
  dlg->SearchTable = Members;
  Script s;
  bool pending = false;
  s.Run = [&](TwwLookupDlg* Dialog) {
    Dialog->wwIncrementalSearch1->SearchDelay = 60000;  // the pause in typing has not come yet
    SimulateText("王");
    Pump();
    pending = Dialog->wwIncrementalSearch1->Timer()->Enabled();
    SimulateKey(VK_DOWN);
    Pump();
    SimulateKey(VK_RETURN);
  };
  dlg->OnShown = TwwOnInitDialogEvent(&s, &Script::Act);
  EXPECT_TRUE(dlg->Execute());
  EXPECT_TRUE(pending);
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "王小明");
}

// The table searched is freed while the window is open, a text typed: the
// window closes as cancelled.
TEST_F(SearchDialogTest, TheWindowClosesWhenItsTableGoes) {
  auto* dlg = new TwwSearchDialog(Owner.get());
  dlg->SearchTable = Members;
  dlg->Options.Include(opShowStatusBar);
  Script s;
  bool closing = false;
  s.Run = [&](TwwLookupDlg* Dialog) {
    SimulateText("王");
    Pump();
    delete Members;
    Members = nullptr;
    closing = Dialog->ModalResult() == mrCancel;
    // A window left open is closed here, so that the test ends either way.
    if (!closing) Dialog->SetModalResult(mrCancel);
  };
  dlg->OnShown = TwwOnInitDialogEvent(&s, &Script::Act);
  EXPECT_FALSE(dlg->Execute());
  EXPECT_TRUE(closing);
  EXPECT_EQ(dlg->SearchTable.get(), nullptr);
}

// A row chosen by the mouse or the wheel while a search still waits for the
// pause in typing is the row taken: the pending search is dropped, and
// Enter or OK take the highlighted row.
TEST_F(SearchDialogTest, ARowChosenWhileASearchIsPendingIsTheRowTaken) {
  // Sorted by name: Adams, Smith, then the Chinese names (王五 among them).
  auto clickRow = [](TwwLookupDlg* Dialog, int Row) {
    TwwDBGrid* g = Dialog->wwDBGrid1;
    TRect r = g->CellRect(1, Row);
    TPoint p = g->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    SimulateClick(p.x, p.y);
    Pump();
  };
  auto clickOk = [](TwwLookupDlg* Dialog) {
    TPoint p = Dialog->OKBtn->ClientToScreen(TPoint{Dialog->OKBtn->Width() / 2, Dialog->OKBtn->Height() / 2});
    SimulateClick(p.x, p.y);
  };
  const struct {
    const char* What;
    std::function<void(TwwLookupDlg*)> Choose;
    const char* Taken;
  } cases[] = {
      {"click Adams, Enter", [&](TwwLookupDlg* d) { clickRow(d, 1); SimulateKey(VK_RETURN); }, "Adams"},
      {"click Adams, OK", [&](TwwLookupDlg* d) { clickRow(d, 1); clickOk(d); }, "Adams"},
      {"click Smith, Enter", [&](TwwLookupDlg* d) { clickRow(d, 2); SimulateKey(VK_RETURN); }, "Smith"},
      {"Tab, wheel down a row, Enter",
       [&](TwwLookupDlg* d) {
         SimulateKey(VK_TAB);
         Pump();
         TPoint p = d->wwDBGrid1->ClientToScreen(TPoint{40, 40});
         SimulateWheel(p.x, p.y, -WHEEL_DELTA);
         Pump();
         SimulateKey(VK_RETURN);
       },
       "Smith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Members->First();
    auto* dlg = new TwwSearchDialog(Owner.get());
    dlg->SearchTable = Members;
    Script s;
    bool pending = false;
    s.Run = [&](TwwLookupDlg* Dialog) {
      Dialog->wwIncrementalSearch1->SearchDelay = 60000;  // the pause in typing has not come yet
      SimulateText("王");
      Pump();
      pending = Dialog->wwIncrementalSearch1->Timer()->Enabled();
      c.Choose(Dialog);
    };
    dlg->OnShown = TwwOnInitDialogEvent(&s, &Script::Act);
    EXPECT_TRUE(dlg->Execute());
    EXPECT_TRUE(pending);
    EXPECT_EQ(Members->FieldByName("Name")->AsString(), c.Taken);
  }
}

// With one narrow column the OK and Cancel buttons are placed from the
// form's width, inside the form.
TEST_F(SearchDialogTest, OkAndCancelSitInsideANarrowDialog) {
  auto* dlg = new TwwSearchDialog(Owner.get());
  dlg->SearchTable = Members;
  dlg->Selected()->SetText("Id\t2\t编号\n");
  Script s;
  int okLeft = -100, cancelRight = 0, width = 0, clientWidth = 0, okWidth = 0;
  s.Run = [&](TwwLookupDlg* Dialog) {
    okLeft = Dialog->OKBtn->Left();
    okWidth = Dialog->OKBtn->Width();
    cancelRight = Dialog->CancelBtn->Left() + Dialog->CancelBtn->Width();
    width = Dialog->Width();
    clientWidth = Dialog->ClientWidth();
    SimulateKey(VK_ESCAPE);
  };
  dlg->OnShown = TwwOnInitDialogEvent(&s, &Script::Act);
  dlg->Execute();
  EXPECT_GE(okLeft, 0);
  EXPECT_TRUE(okLeft == width - 2 * okWidth - 36 || okLeft == width - 2 * okWidth - 31) << okLeft;
  EXPECT_LE(cancelRight, clientWidth);
}

// The search edit's picture mask filters what is typed, as typed into any
// edit with a mask; from the field's mask with PictureMaskFromField. A paste
// of the same text meets the same mask.
TEST_F(SearchDialogTest, IncrementalSearchFiltersKeysThroughItsPictureMask) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 320, 160);
  TListedQuery* members = Open("select * from Members order by Phone");
  members->PictureMasks()->SetText("Phone\t*#\tT\tF");
  auto* source = new TDataSource(&form);
  source->SetDataSet(members);
  auto* search = new TwwIncrementalSearch(&form);
  search->SetParent(&form);
  search->SetBounds(16, 16, 180, 24);
  search->SetDataSource(source);
  search->AssignSearchField("Phone");
  form.Show();
  Pump();
  search->SetFocus();
  Pump();
  struct Case {
    const char* Mask;
    bool FromField;
    const char* Typed;
    const char* Text;
  } cases[] = {
      {"###", false, "1a2", "12"},      // a letter is refused
      {"*@", false, "汉堡包12", "汉堡包12"},
      {"", true, "13b5", "135"},        // the field's mask, from the dataset's list
      {"", false, "1a", "1a"},          // no mask: every character
  };
  for (const bool paste : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(String(paste ? "pasted " : "typed ") + c.Typed);
      search->PictureMask = c.Mask;
      search->PictureMaskFromField = c.FromField;
      search->Clear();
      TypeOrPaste(c.Typed, paste);
      Pump();
      EXPECT_EQ(search->Text(), c.Text);
    }
  }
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
