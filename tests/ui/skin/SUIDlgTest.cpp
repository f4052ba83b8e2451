// The input dialog shown modally and answered through injected keys: the
// typed text comes back with OK, Cancel keeps the old value, a password
// character hides the text.
#include <functional>
#include <memory>

#include "SkinFormTestBase.h"
#include "skin/SUIDlg.h"
#include "skin/frmInput.h"
#include "../../platform/vcl/LaterTestUtil.h"

namespace {

// Answers a modal dialog from inside its own loop. ShowModal does not return until the dialog
// closes, so each test first sets up a Later whose callback runs while the dialog is open, finds
// the form in the Screen's list and injects the keys that close it. What a test wants to know
// about the form is copied out in the callback, because the form is freed by the time ShowModal
// returns.
TfrmInput* ShownInputForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<TfrmInput*>(Screen->Forms(i))) return f;
  return nullptr;
}

class SuiDlgTest : public SkinFormTest {};

TEST_F(SuiDlgTest, InputDialogReturnsTheTypedText) {
  auto* dialog = new TsuiInputDialog(form);
  EXPECT_EQ(dialog->Caption(), "suiDialog");
  EXPECT_EQ(dialog->PromptText(), "Prompt text:");
  EXPECT_EQ(dialog->ButtonOKCaption(), "OK");
  EXPECT_EQ(dialog->CaptionFont()->Color(), clWhite);
  dialog->SetCaption("支付方式");
  dialog->SetPromptText("支付方式：");
  dialog->SetButtonOKCaption("确定");
  dialog->SetButtonCancelCaption("取消");
  dialog->SetUIStyle(WinXP);
  dialog->SetValueText("现金");
  String prompt, ok, cancel, shownValue;
  Later typing([&] {
    TfrmInput* f = ShownInputForm();
    if (f) {
      prompt = f->lbl_prompt->Caption();
      ok = f->btn1->Caption();
      cancel = f->btn2->Caption();
      shownValue = f->edt_value->Text();
      SaveWindowPng(f->Handle(), String(QUILLA_TEST_TMP) + "/skin_input_dialog.png");
      f->edt_value->SetFocus();
      // With the old value selected, the typed text replaces it instead of being added to it.
      f->edt_value->SelectAll();
    }
    SimulateText("支票");
    SimulateKey(VK_RETURN);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(dialog->ValueText(), "支票");
  EXPECT_EQ(prompt, "支付方式：");
  EXPECT_EQ(ok, "确定");
  EXPECT_EQ(cancel, "取消");
  EXPECT_EQ(shownValue, "现金");
  EXPECT_EQ(ShownInputForm(), nullptr) << "the window is freed";
}

TEST_F(SuiDlgTest, CancelKeepsTheValue) {
  auto* dialog = new TsuiInputDialog(form);
  dialog->SetValueText("原值");
  Later cancelling([] {
    if (TfrmInput* f = ShownInputForm()) f->edt_value->SetFocus();
    // Changes the edit before Escape, so the test shows that typed text is dropped and not merely
    // that nothing was entered.
    SimulateText("新值");
    SimulateKey(VK_ESCAPE);
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(dialog->ValueText(), "原值");
}

TEST_F(SuiDlgTest, PasswordCharacterHidesTheText) {
  auto* dialog = new TsuiInputDialog(form);
  dialog->SetPasswordChar('*');
  char shownChar = 0;
  Later typing([&] {
    if (TfrmInput* f = ShownInputForm()) {
      shownChar = f->edt_value->PasswordChar();
      f->edt_value->SetFocus();
    }
    SimulateText("583160");
    SimulateKey(VK_RETURN);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(shownChar, '*');
  // The character affects only what is displayed; the value comes back as typed.
  EXPECT_EQ(dialog->ValueText(), "583160");
}

}  // namespace
