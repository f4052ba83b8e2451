/*
 * Drives the modeless find and replace dialogs against a real rich edit and checks which matches
 * end up selected. A click in the dialog, or a find message sent by hand, raises the dialog's
 * event, and the handler in TEditorSide reads the options and text back from the dialog and moves
 * the editor's selection. That selection is the only search position, so a test resets it before
 * each new walk through the text. The counters tell the test how often the handlers ran.
 */
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "vcl/ComCtrls.h"
#include "vcl/CommDlg.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Answers the dialogs as an editor does: searches the rich edit from the
// end of the selection and selects the match.
struct TEditorSide : TObject {
  TRichEdit* Edit = nullptr;
  // Find counts every request in finds and the failed ones in misses too, so a failed search
  // raises both.
  int finds = 0, misses = 0, closes = 0;
  TSearchTypes SearchTypes(TFindDialog* d) const {
    TSearchTypes t;
    if (d->Options().Contains(frMatchCase)) t.Include(stMatchCase);
    if (d->Options().Contains(frWholeWord)) t.Include(stWholeWord);
    return t;
  }
  // The search starts behind the current selection and does not wrap. With "cat" selected at 4, it
  // starts at 7 and finds the next match at 16. On a miss the selection stays as it was.
  bool FindNext(TFindDialog* d) {
    int from = Edit->SelStart() + Edit->SelLength();
    int at = Edit->FindText(d->FindText(), from, static_cast<int>(Edit->Text().size()) - from, SearchTypes(d));
    if (at < 0) return false;
    Edit->SetSelStart(at);
    Edit->SetSelLength(static_cast<int>(d->FindText().size()));
    return true;
  }
  void Find(TObject* Sender) {
    ++finds;
    if (!FindNext(static_cast<TFindDialog*>(Sender))) ++misses;
  }
  void Replace(TObject* Sender) {
    auto* d = static_cast<TReplaceDialog*>(Sender);
    // Only a replace-all request is served. The caret goes to 0 first so that text before the old
    // selection is covered as well, and the loop ends at the first miss.
    if (d->Options().Contains(frReplaceAll)) {
      Edit->SetSelStart(0);
      Edit->SetSelLength(0);
      while (FindNext(d)) Edit->SetSelText(d->ReplaceText());
    }
  }
  void Closed(TObject*) { ++closes; }

};

class FindDialogTest : public BarsVclTest {
 protected:
  // The base SetUp must run first, because Make needs the form. The language is fixed since the
  // tests find buttons and check boxes by their Chinese captions.
  void SetUp() override {
    BarsVclTest::SetUp();
    MsgDlgLanguage = mlChinese;
    Edit = Make<TRichEdit>(8, 8, 390, 180);
    // The expected offsets in the tests count from 0 in this sentence: "cat" in any case stands at
    // 4, 16 (inside "Concatenate"), 29 and 34.
    Edit->SetText("The cat sat. Concatenate the CAT; cat!");
    ed.Edit = Edit;
    Pump();
  }

  // The caption must match exactly, accelerator mark included, as in "取消" or "全字匹配(&W)". Returns
  // null when no owned component of type T has it.
  template <class T>
  static T* Child(TComponent* owner, const String& caption) {
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<T*>(owner->Components(i)); c && c->Caption() == caption) return c;
    return nullptr;
  }
  static void Click(TWinControl* c) { BarsVclTest::Click(c, c->Width() / 2, c->Height() / 2); }

  TRichEdit* Edit = nullptr;
  TEditorSide ed;
};

TEST_F(FindDialogTest, FindNextWalksTheMatchesUnderTheChosenRules) {
  TFindDialog dialog(Form);
  dialog.OnFind = TNotifyEvent(&ed, &TEditorSide::Find);
  dialog.OnClose = TNotifyEvent(&ed, &TEditorSide::Closed);
  dialog.SetFindText("cat");
  ASSERT_TRUE(dialog.Execute());  // modeless: back at once, the dialog open
  TForm* box = dialog.FindForm();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Visible());
  EXPECT_FALSE(box->Modal());
  Pump();
  EXPECT_TRUE(SaveWindowPng(box->Handle(), String(QUILLA_TEST_TMP) + "/find-dialog.png"));

  TButton* next = Child<TButton>(box, "查找下一个(&F)");
  TCheckBox* whole = Child<TCheckBox>(box, "全字匹配(&W)");
  TCheckBox* matchCase = Child<TCheckBox>(box, "区分大小写(&C)");
  ASSERT_TRUE(next && whole && matchCase);
  // Whole word drops 16, which lies inside "Concatenate"; match case drops 29, the "CAT". With
  // both rules only 4 and 34 remain.
  struct Case {
    bool wholeWord, matchCase;
    std::vector<int> starts;
  } cases[] = {
      {false, false, {4, 16, 29, 34}},
      {false, true, {4, 16, 34}},
      {true, false, {4, 29, 34}},
      {true, true, {4, 34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "whole " << c.wholeWord << " case " << c.matchCase);
    whole->SetChecked(c.wholeWord);
    matchCase->SetChecked(c.matchCase);
    Edit->SetSelStart(0);
    Edit->SetSelLength(0);
    std::vector<int> starts;
    ed.misses = 0;
    // Each click should select one match, and the first miss ends the walk. Four matches take five
    // clicks; the bound of 8 stops a search that never misses.
    for (int i = 0; i < 8 && ed.misses == 0; ++i) {
      Click(next);
      if (ed.misses == 0) starts.push_back(Edit->SelStart());
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(dialog.Options().Contains(frWholeWord), c.wholeWord);
    EXPECT_EQ(dialog.Options().Contains(frMatchCase), c.matchCase);
    EXPECT_TRUE(dialog.Options().Contains(frFindNext));
    EXPECT_TRUE(dialog.Options().Contains(frDown));
  }

  // The text typed into the dialog is what OnFind sees; an empty text
  // cannot be searched for.
  TEdit* what = nullptr;
  for (int i = 0; i < box->ComponentCount() && !what; ++i) what = dynamic_cast<TEdit*>(box->Components(i));
  ASSERT_NE(what, nullptr);
  what->SetText("");
  EXPECT_FALSE(next->Enabled());
  what->SetText("sat");
  Edit->SetSelStart(0);
  Edit->SetSelLength(0);
  Click(next);
  EXPECT_EQ(dialog.FindText(), "sat");
  EXPECT_EQ(Edit->SelText(), "sat");

  // Cancel closes the dialog and reports it; Execute opens it again.
  Click(Child<TButton>(box, "取消"));
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(ed.closes, 1);
  dialog.Execute();
  EXPECT_TRUE(box->Visible());
  // Closing from code raises OnClose just as the Cancel button did, so the count goes from 1 to 2.
  dialog.CloseDialog();
  EXPECT_EQ(ed.closes, 2);
}

// The dialog's requests travel as the registered find message: one sent
// by hand reaches OnFind with its text and flags.
TEST_F(FindDialogTest, TheRegisteredMessageCarriesTheRequest) {
  TFindDialog dialog(Form);
  dialog.OnFind = TNotifyEvent(&ed, &TEditorSide::Find);
  UINT msg = RegisterWindowMessage(FINDMSGSTRING);
  ASSERT_NE(msg, 0u);
  EXPECT_EQ(msg, RegisterWindowMessage(FINDMSGSTRING));
  FINDREPLACE fr;
  fr.Flags = FR_FINDNEXT | FR_MATCHCASE;
  fr.lpstrFindWhat = "CAT";
  Edit->SetSelStart(0);
  Edit->SetSelLength(0);
  // SendMessage returns after the handler has run, so the results can be checked at once and fr
  // may live on the stack.
  SendMessage(dialog.Handle(), msg, 0, reinterpret_cast<LPARAM>(&fr));
  EXPECT_EQ(ed.finds, 1);
  EXPECT_EQ(dialog.FindText(), "CAT");
  // The message's flags replace the option set instead of adding to it: frDown is not among them
  // and must be absent here.
  EXPECT_EQ(dialog.Options(), (TFindOptions{frFindNext, frMatchCase}));
  EXPECT_EQ(Edit->SelStart(), 29);
}

TEST_F(FindDialogTest, ReplaceAllReplacesEveryWholeWord) {
  TReplaceDialog dialog(Form);
  dialog.OnReplace = TNotifyEvent(&ed, &TEditorSide::Replace);
  dialog.SetFindText("cat");
  dialog.SetReplaceText("dog");
  // Whole word without match case: "cat" at 4, "CAT" at 29 and "cat" at 34 are replaced, while
  // "Concatenate" keeps its letters.
  dialog.SetOptions(TFindOptions{frDown, frWholeWord});
  dialog.Execute();
  TForm* box = dialog.FindForm();
  Pump();
  EXPECT_TRUE(SaveWindowPng(box->Handle(), String(QUILLA_TEST_TMP) + "/replace-dialog.png"));
  TCheckBox* whole = Child<TCheckBox>(box, "全字匹配(&W)");
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->Checked());
  Click(Child<TButton>(box, "全部替换(&A)"));
  EXPECT_TRUE(dialog.Options().Contains(frReplaceAll));
  EXPECT_EQ(dialog.ReplaceText(), "dog");
  EXPECT_EQ(Edit->Text(), "The dog sat. Concatenate the dog; dog!");
}

}  // namespace
