// The memo dialog over a member's remark in a copy of the staged database.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Wwmemo.h"
#include "db/ADODB.h"
#include "win/Display.h"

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

}  // namespace

TEST(MemoDialogTest, EditsAMemoFieldAndShowsAViewOnlyWindow) {
  InitApplication();
  const String path = String(QUILLA_TEST_TMP) + "/memo.dat";
  fs::remove(path);
  fs::copy_file(fs::path(GRIDA_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", path);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* conn = new TADOConnection(owner.get());
  conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + path +
                            ";Mode=Share Deny None;Persist Security Info=False");
  conn->LoginPrompt = false;
  conn->Open();
  conn->Execute("insert into MemberInfo (MemberCode, MemberName, Remark) values ('HYMEMO1', '李小龙', '老顾客')");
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
