// The memo dialog over a member's remark in a copy of the staged database.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "../../platform/vcl/LaterTestUtil.h"
#include "Wwmemo.h"
#include "db/ADODB.h"
#include "rtl/SysUtils.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

// Acts on the window as it is shown: types the text and closes it.
class TScript : public TObject {
 public:
  String Text;
  int Result = mrOk;
  bool CancelShown = true;
  void Init(TwwMemoDlg* Dialog) {
    CancelShown = Dialog->CancelBtn->Visible();
    if (!Text.empty()) Dialog->Memo->SetText(Text);
    Dialog->SetModalResult(Result);
  }
};

// A copy of the staged database named Name in the test's folder, open,
// with the member Code (named Member) whose remark is "老顾客".
TADOConnection* MemberDatabase(TComponent* Owner, const String& Name, const String& Code, const String& Member) {
  InitApplication();
  const String path = String(QUILLA_TEST_TMP) + "/" + Name;
  fs::remove(path);
  fs::copy_file(fs::path(GRIDA_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", path);
  auto* conn = new TADOConnection(Owner);
  conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + path +
                            ";Mode=Share Deny None;Persist Security Info=False");
  conn->LoginPrompt = false;
  conn->Open();
  conn->Execute("insert into MemberInfo (MemberCode, MemberName, Remark) values (" + QuotedStr(Code) + ", " +
                QuotedStr(Member) + ", '老顾客')");
  return conn;
}

}  // namespace

TEST(MemoDialogTest, EditsAMemoFieldAndShowsAViewOnlyWindow) {
  auto owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* conn = MemberDatabase(owner.get(), "memo.dat", "HYMEMO1", "李小龙");
  auto* members = new TADOQuery(owner.get());
  members->SetConnection(conn);
  members->SQL()->SetText("select MemberCode, Remark from MemberInfo where MemberCode = 'HYMEMO1'");
  members->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(members);

  auto* memo = new TwwMemoDialog(owner.get());
  memo->SetDataSource(source);
  memo->DataField = "Remark";
  memo->Caption = "备注";
  TScript script;
  script.Text = "老顾客\r\n喜欢辣";
  memo->OnInitDialog = TwwOnInitMemoDlgEvent(&script, &TScript::Init);
  EXPECT_TRUE(memo->Execute());
  EXPECT_TRUE(script.CancelShown);
  EXPECT_EQ(members->State(), dsEdit) << "the record is left for the caller to post";
  EXPECT_NE(members->FieldByName("Remark")->AsString().find("喜欢辣"), String::npos);
  members->Cancel();

  // View only: no Cancel button, nothing written, OK still confirms.
  memo->MemoAttributes = {mViewOnly};
  script.Text = "改掉";
  EXPECT_TRUE(memo->Execute());
  EXPECT_FALSE(script.CancelShown);
  EXPECT_EQ(members->State(), dsBrowse);
  EXPECT_EQ(members->FieldByName("Remark")->AsString(), "老顾客");
  // Cancel: false, Lines untouched without a field.
  memo->SetDataSource(nullptr);
  memo->MemoAttributes = {mSizeable, mWordWrap};
  memo->Lines()->SetText("一\n二");
  script.Result = mrCancel;
  EXPECT_FALSE(memo->Execute());
  EXPECT_EQ(memo->Lines()->Count(), 2);
}

// The field the window edits goes while the window is open (its query
// opened again, which makes its fields anew, or the query freed): the
// window closes without asking and writes nothing, even when OK is
// pressed after the text was changed.
TEST(MemoDialogTest, TheWindowClosesUnwrittenWhenItsFieldGoes) {
  auto owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* conn = MemberDatabase(owner.get(), "memo-gone.dat", "HYMEMO2", "王小明");
  auto remark = [&] {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select Remark from MemberInfo where MemberCode = 'HYMEMO2'");
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  };
  struct TMeanwhile : TObject {
    std::function<void()> Act;
    void Init(TwwMemoDlg* Dialog) {
      Dialog->Memo->SetText("喜欢辣");
      Dialog->Memo->SetModified(true);
      Act();
      Dialog->SetModalResult(mrOk);
    }
  };
  auto* source = new TDataSource(owner.get());
  TADOQuery* members = nullptr;
  const struct {
    const char* name;
    bool freed;
  } cases[] = {{"the query opened again", false}, {"the query freed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    members = new TADOQuery(owner.get());
    members->SetConnection(conn);
    members->SQL()->SetText("select MemberCode, Remark from MemberInfo where MemberCode = 'HYMEMO2'");
    members->Open();
    source->SetDataSet(members);
    auto memo = std::make_unique<TwwMemoDialog>(nullptr);
    memo->SetDataSource(source);
    memo->DataField = "Remark";
    TMeanwhile meanwhile;
    meanwhile.Act = [&] {
      if (c.freed) {
        delete members;
        members = nullptr;
      } else {
        members->Close();
        members->Open();
      }
    };
    memo->OnInitDialog = TwwOnInitMemoDlgEvent(&meanwhile, &TMeanwhile::Init);
    EXPECT_FALSE(memo->Execute());
    if (members) {
      EXPECT_EQ(members->State(), dsBrowse);
      EXPECT_EQ(members->FieldByName("Remark")->AsString(), "老顾客");
    }
    EXPECT_EQ(remark(), "老顾客");
    delete members;
  }
}

TEST(MemoDialogTest, TheWindowLooksFinished) {
  InitApplication();
  std::unique_ptr<TwwMemoDlg> dlg(new TwwMemoDlg(Application));
  dlg->SetCaption("备注");
  dlg->Memo->SetText("老顾客，喜欢辣。\r\n每周三来店。");
  dlg->UserButton1->SetCaption("清空");
  dlg->Show();
  for (int i = 0; i < 4; ++i) Application->ProcessMessages();
  EXPECT_TRUE(dlg->UserButtonPanel->Visible());
  EXPECT_GT(dlg->CancelBtn->Left(), dlg->OKBtn->Left());
  EXPECT_GT(dlg->OKBtn->Top(), dlg->Memo->Top() + dlg->Memo->Height());
  ASSERT_TRUE(SaveWindowPng(dlg->Handle(), String(QUILLA_TEST_TMP) + "/MemoDialog.png"));
  dlg->Hide();
}

// Opened over a stay-on-top window, the memo window stays on top too; the
// question it asks when typed text would be thrown away must show above it
// and take the click on "是", which closes it.
TEST(MemoDialogTest, TheQuestionOfAStayOnTopMemoWindowShowsAboveItAndTakesClicks) {
  InitApplication();
  auto host = std::make_unique<TForm>(Application);
  host->SetCaption("会员提示");
  host->SetBounds(0, 0, 800, 600);
  host->SetFormStyle(fsStayOnTop);
  host->Show();
  for (int i = 0; i < 4; ++i) Application->ProcessMessages();
  auto memo = std::make_unique<TwwMemoDialog>(nullptr);
  memo->Caption = "备注";
  memo->Lines()->SetText("老顾客");
  struct {
    bool memoTopmost = false;
    COLORREF caption = 0;
    HWND hit = nullptr;
    HWND box = nullptr;
  } seen;
  std::vector<std::unique_ptr<Later>> steps;
  auto answer = [&] {
    seen.box = FindWindow("#32770", nullptr);
    if (!seen.box) return;
    seen.memoTopmost = memo->Form() && (GetWindowLong(memo->Form()->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    ComposeScreen();
    SaveScreenPng(String(QUILLA_TEST_TMP) + "/MemoQuestionOnTop.png");
    RECT r, c;
    GetWindowRect(seen.box, &r);
    GetClientRect(seen.box, &c);
    POINT origin{0, 0};
    ClientToScreen(seen.box, &origin);
    seen.caption = GetScreenPixel((r.left + r.right) / 2, origin.y - 8);
    // "是" is the left one of two 75-pixel buttons, at the bottom.
    POINT yes{origin.x + c.right / 2 - 40, origin.y + c.bottom - 11 - 11};
    seen.hit = WindowFromPoint(yes);
    SimulateClick(yes.x, yes.y);
    // Should the click go elsewhere: "否" by key, then OK closes the window.
    steps.push_back(std::make_unique<Later>([box = seen.box, &memo, &steps] {
      if (!IsWindow(box)) return;
      SetActiveWindow(box);
      SimulateKey('N');
      steps.push_back(std::make_unique<Later>([&memo] {
        if (memo->Form()) memo->Form()->SetModalResult(mrOk);
      }));
    }));
  };
  steps.push_back(std::make_unique<Later>([&] {
    SimulateText("，喜欢辣");
    steps.push_back(std::make_unique<Later>(answer));
    SimulateKey(VK_ESCAPE);
  }));
  EXPECT_FALSE(memo->Execute()) << "closed by the click on 是";
  ASSERT_NE(seen.box, nullptr) << "no question";
  EXPECT_TRUE(seen.memoTopmost);
  EXPECT_EQ(seen.caption, GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(seen.hit, seen.box);
  host->Hide();
}
