// The find and replace dialogs: modeless forms that report each request to
// the dialog component through the registered find message.
#include "vcl/CommDlg.h"
#include "vcl/CommDlgForm.h"

using namespace commdlg;

// Turns each button press in a modeless form into a message, and that message into an event on the
// dialog component. Execute builds one TFindForm on first use and shows it again later. A click or
// a close goes through Send, which packs the request, texts and check states into a FINDREPLACE
// and sends it to the component's hidden window. TFindDialog::WndProc stores the texts and options
// first, then raises the event, so a handler reads the current values from the component. Closing
// only hides the form, and the component's destructor deletes it.
QUILLA_PUBLISHED(TFindDialog,
  Property("FindText", &Self::FindText, &Self::SetFindText),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TFindOptions{frDown}),
  Property("OnFind", &Self::OnFind))

QUILLA_PUBLISHED(TReplaceDialog,
  Property("ReplaceText", &Self::ReplaceText, &Self::SetReplaceText),
  Property("OnReplace", &Self::OnReplace))

namespace {

// Registered on the first call and kept, because the system gives the same number for the same
// name throughout the session. The sender and WndProc therefore agree on it.
UINT FindMessage() {
  static const UINT msg = RegisterWindowMessage(FINDMSGSTRING);
  return msg;
}

}  // namespace

// The dialog's form: what to find (and what to put in its place), the
// matching rules, and the buttons that send the requests.
class TFindForm : public TDialogForm {
 public:
  // The class stays outside the unnamed namespace because TFindDialog names it as a friend, which
  // gives access to IsReplaceDialog and FReplaceText. Options are read once, while the form is
  // built.
  explicit TFindForm(TFindDialog* Dialog)
      : TDialogForm(Dialog->IsReplaceDialog() ? Tr("替换", "Replace") : Tr("查找", "Find"), 384,
                    Dialog->IsReplaceDialog() ? 122 : 96),
        FDialog(Dialog) {
    const TFindOptions o = Dialog->Options();
    const bool replace = Dialog->IsReplaceDialog();
    AddLabel(Tr("查找内容(&N):", "Fi&nd what:"), 8, 12);
    FindEdit = AddEdit(88, 8, 192, Dialog->FindText());
    // Attached after the edit has its text: TextChanged uses FindNext without a null test, and
    // that button does not exist yet.
    FindEdit->OnChange = TNotifyEvent(this, &TFindForm::TextChanged);
    int y = 40;
    if (replace) {
      AddLabel(Tr("替换为(&P):", "Re&place with:"), 8, 40);
      ReplaceEdit = AddEdit(88, 36, 192, Dialog->FReplaceText);
      y = 68;
    }
    // The check boxes sit at 40 and 64 in the find form, and at 68 and 92 in the replace form,
    // below its second edit.
    WholeWord = AddCheck(Tr("全字匹配(&W)", "Match &whole word only"), 8, y, 124, o.Contains(frWholeWord));
    WholeWord->SetVisible(!o.Contains(frHideWholeWord));
    WholeWord->SetEnabled(!o.Contains(frDisableWholeWord));
    MatchCase = AddCheck(Tr("区分大小写(&C)", "Match &case"), 8, y + 24, 124, o.Contains(frMatchCase));
    MatchCase->SetVisible(!o.Contains(frHideMatchCase));
    MatchCase->SetEnabled(!o.Contains(frDisableMatchCase));
    // The replace form has no direction group, so Up and Down stay nullptr there and Send has to
    // test for that.
    if (!replace) {
      auto* group = new TGroupBox(this);
      group->SetParent(this);
      group->SetBounds(144, 36, 136, 48);
      group->SetCaption(Tr("方向", "Direction"));
      group->SetVisible(!o.Contains(frHideUpDown));
      group->SetEnabled(!o.Contains(frDisableUpDown));
      Up = new TRadioButton(this);
      Up->SetParent(group);
      Up->SetBounds(8, 20, 62, 17);
      Up->SetCaption(Tr("向上(&U)", "&Up"));
      Up->SetChecked(!o.Contains(frDown));
      Down = new TRadioButton(this);
      Down->SetParent(group);
      Down->SetBounds(70, 20, 62, 17);
      Down->SetCaption(Tr("向下(&D)", "&Down"));
      Down->SetChecked(o.Contains(frDown));
    }
    FindNext = AddButton(Tr("查找下一个(&F)", "&Find Next"), 292, 8, 84, 23);
    FindNext->SetDefault(true);
    FindNext->OnClick = TNotifyEvent(this, &TFindForm::FindNextClick);
    int by = 36;
    if (replace) {
      ReplaceOne = AddButton(Tr("替换(&R)", "&Replace"), 292, 36, 84, 23);
      ReplaceOne->OnClick = TNotifyEvent(this, &TFindForm::ReplaceClick);
      ReplaceAll = AddButton(Tr("全部替换(&A)", "Replace &All"), 292, 64, 84, 23);
      ReplaceAll->OnClick = TNotifyEvent(this, &TFindForm::ReplaceAllClick);
      by = 92;
    }
    Cancel = AddButton(Tr("取消", "Cancel"), 292, by, 84, 23);
    Cancel->SetCancel(true);
    Cancel->OnClick = TNotifyEvent(this, &TFindForm::CancelClick);
    // Sets the buttons' first enabled state, now that they exist: with an empty search text, only
    // Cancel can be pressed.
    TextChanged(nullptr);
  }

  TEdit* FindEdit = nullptr;
  TEdit* ReplaceEdit = nullptr;
  TCheckBox* WholeWord = nullptr;
  TCheckBox* MatchCase = nullptr;
  TRadioButton* Up = nullptr;
  TRadioButton* Down = nullptr;
  TButton* FindNext = nullptr;
  TButton* ReplaceOne = nullptr;
  TButton* ReplaceAll = nullptr;
  TButton* Cancel = nullptr;

 protected:
  // Close() ends up here from the Cancel button and from CloseDialog. The action is set after the
  // inherited call so that caHide wins: the component still holds a pointer to this form and shows
  // it again.
  void DoClose(TCloseAction& Action) override {
    TDialogForm::DoClose(Action);
    Action = caHide;
    Send(FR_DIALOGTERM);
  }

 private:
  // The request, with the form's current choices, to the dialog's window.
  void Send(DWORD Request) {
    FINDREPLACE fr;
    fr.hwndOwner = FDialog->Handle();
    fr.Flags = Request;
    // Without direction buttons the search goes down.
    if (!Up || !Up->Checked()) fr.Flags |= FR_DOWN;
    if (WholeWord->Checked()) fr.Flags |= FR_WHOLEWORD;
    if (MatchCase->Checked()) fr.Flags |= FR_MATCHCASE;
    // These strings own the characters that the record points to. They live until SendMessage
    // returns, which is after the receiver has handled the request; a posted message would find
    // them gone.
    String what = FindEdit->Text(), with = ReplaceEdit ? ReplaceEdit->Text() : String();
    fr.lpstrFindWhat = what.c_str();
    // The length counts the closing NUL, so "abc" gives 4.
    fr.wFindWhatLen = static_cast<WORD>(what.size() + 1);
    if (ReplaceEdit) {
      fr.lpstrReplaceWith = with.c_str();
      fr.wReplaceWithLen = static_cast<WORD>(with.size() + 1);
    }
    SendMessage(FDialog->Handle(), FindMessage(), 0, reinterpret_cast<LPARAM>(&fr));
  }
  void TextChanged(TObject*) {
    const bool any = !FindEdit->Text().empty();
    FindNext->SetEnabled(any);
    if (ReplaceOne) ReplaceOne->SetEnabled(any);
    if (ReplaceAll) ReplaceAll->SetEnabled(any);
  }
  void FindNextClick(TObject*) { Send(FR_FINDNEXT); }
  void ReplaceClick(TObject*) { Send(FR_REPLACE); }
  void ReplaceAllClick(TObject*) { Send(FR_REPLACEALL); }
  void CancelClick(TObject*) { Close(); }

  TFindDialog* FDialog;
};

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {
  FHandle = AllocateHWnd(TWndMethod(this, &TFindDialog::WndProc));
}

TFindDialog::~TFindDialog() {
  // The form goes first, while the window that its messages are sent to still exists.
  delete FForm;
  FForm = nullptr;
  DeallocateHWnd(FHandle);
}

// The modal RunForm is not used here, so FindForm gives the form and DialogForm does not. OnShow
// comes after the form is built but before it appears, and a call while it is already open only
// brings it forward.
bool TFindDialog::Execute() {
  if (!FForm) FForm = new TFindForm(this);
  if (!FForm->Visible()) OnShow(this);
  FForm->Show();
  FForm->BringToFront();
  return true;
}

void TFindDialog::CloseDialog() {
  // A hidden form is left alone, so a second call does not raise OnClose again.
  if (FForm && FForm->Visible()) FForm->Close();
}

void TFindDialog::SetFindText(const String& Value) {
  FFindText = Value;
  // The cast holds because Execute is the one place that sets FForm, and it creates a TFindForm.
  if (auto* form = static_cast<TFindForm*>(FForm)) form->FindEdit->SetText(Value);
}

void TReplaceDialog::SetReplaceText(const String& Value) {
  FReplaceText = Value;
  if (auto* form = static_cast<TFindForm*>(FindForm()); form && form->ReplaceEdit) form->ReplaceEdit->SetText(Value);
}

void TFindDialog::Find() { OnFind(this); }

void TReplaceDialog::Replace() { OnReplace(this); }

void TFindDialog::FormClosed() { OnClose(this); }

// The registered find message: the form's request, its texts and flags.
void TFindDialog::WndProc(TMessage& Message) {
  if (Message.Msg != FindMessage()) {
    Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  const auto* fr = reinterpret_cast<const FINDREPLACE*>(Message.LParam);
  if (!fr) return;
  // Stored directly and not through SetFindText, which would write the text back into the edit it
  // came from.
  if (fr->lpstrFindWhat) FFindText = fr->lpstrFindWhat;
  if (fr->lpstrReplaceWith) FReplaceText = fr->lpstrReplaceWith;
  const std::pair<DWORD, TFindOption> flags[] = {{FR_DOWN, frDown},           {FR_WHOLEWORD, frWholeWord},
                                                 {FR_MATCHCASE, frMatchCase}, {FR_FINDNEXT, frFindNext},
                                                 {FR_REPLACE, frReplace},     {FR_REPLACEALL, frReplaceAll}};
  // Both the rules and the request end up in Options. After Replace All with case matching on,
  // frReplaceAll and frMatchCase are in the set while frFindNext and frReplace are out, which is
  // how an OnReplace handler tells one replacement from all. The hide and disable options are not
  // in the table and keep their state.
  for (const auto& [flag, option] : flags) {
    if (fr->Flags & flag)
      FOptions.Include(option);
    else
      FOptions.Exclude(option);
  }
  Message.Result = 1;
  if (fr->Flags & FR_DIALOGTERM)
    FormClosed();
  else if (fr->Flags & FR_FINDNEXT)
    Find();
  else if (fr->Flags & (FR_REPLACE | FR_REPLACEALL))
    Replace();
}
