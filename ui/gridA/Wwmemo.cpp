/*
 * Runs a modal text editor over a dataset field or, when no field is bound, over the component's
 * own list of lines. Execute creates the window, loads the text and copies the settings in, then
 * blocks in ShowModal, during which FormShow does the layout and calls the init handler. Closing
 * passes through FormCloseQuery, which may ask before edits are dropped. Text is written back only
 * after a confirmed close of an editable memo, and the FTargetGone flag stops that write if the
 * field or dataset disappears meanwhile.
 */
#include "Wwmemo.h"

#include "Wwintl.h"
#include "vcl/Dialogs.h"

// The Default values here repeat the member initializers in the class, so change both together.
QUILLA_PUBLISHED(TwwMemoDialog,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("MemoAttributes", &Self::MemoAttributes).Default(TwwMemoAttributes{mSizeable, mWordWrap}),
  Property("Caption", &Self::Caption),
  Property("Lines", &Self::Lines, &Self::SetLines),
  Property("DlgLeft", &Self::DlgLeft).Default(0),
  Property("DlgTop", &Self::DlgTop).Default(0),
  Property("DlgWidth", &Self::DlgWidth).Default(561),
  Property("DlgHeight", &Self::DlgHeight).Default(396),
  Property("UserButton1Caption", &Self::UserButton1Caption),
  Property("UserButton2Caption", &Self::UserButton2Caption),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnCloseDialog", &Self::OnCloseDialog),
  Property("OnUserButton1Click", &Self::OnUserButton1Click),
  Property("OnUserButton2Click", &Self::OnUserButton2Click))

QUILLA_PUBLISHED(TwwMemoDlg,
  Field("Memo", &Self::Memo),
  Field("UserButtonPanel", &Self::UserButtonPanel),
  Field("UserButton1", &Self::UserButton1),
  Field("UserButton2", &Self::UserButton2),
  Field("PopupMenu1", &Self::PopupMenu1),
  Method("ResizeControls", &Self::ResizeControls),
  Method("OKBtnClick", &Self::OKBtnClick),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("FormShow", &Self::FormShow),
  Method("MemoKeyDown", &Self::MemoKeyDown),
  Method("UserButton1Click", &Self::UserButton1Click),
  Method("UserButton2Click", &Self::UserButton2Click),
  Method("MemoChange", &Self::MemoChange))

TwwMemoDialog::TwwMemoDialog(TComponent* AOwner)
    : TComponent(AOwner),
      FDataLink(std::make_unique<TDataLink>()),
      FFont(std::make_unique<TFont>()),
      FLines(std::make_unique<TStringList>()) {}

TwwMemoDialog::~TwwMemoDialog() = default;

bool TwwMemoDialog::Execute() {
  std::unique_ptr<TwwMemoDlg> form(new TwwMemoDlg(Application));
  FForm = form.get();
  form->DlgComponent = this;
  if (TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr; active && active->FormStyle() == fsStayOnTop)
    form->SetFormStyle(fsStayOnTop);
  bool readOnly = MemoAttributes.Contains(mViewOnly);
  // The field and its dataset are watched while the window is open: when
  // either goes the window closes and nothing is written.
  TwwMemoDlg* dialog = form.get();
  auto gone = [dialog] {
    dialog->FTargetGone = true;
    dialog->SetModalResult(mrCancel);
  };
  // Both references are declared after the form and so are destroyed before it; their callback
  // holds a raw pointer to the window.
  TComponentRef<TDataSet> ds(gone);
  TComponentRef<TField> field(gone);
  ds = FDataLink->DataSet();
  if (ds && !DataField.empty()) {
    field = ds->FieldByName(DataField);
    // A memo field's text goes in as it is stored, line breaks and all, so
    // that OK writes back exactly what the window showed.
    if (field->IsBlob()) {
      form->Memo->SetText(field->AsString());
      readOnly = readOnly || field->ReadOnly;
    } else {
      form->Memo->SetText(field->Text());
    }
  } else {
    form->Memo->Lines()->Assign(FLines.get());
  }
  form->Memo->SetWordWrap(MemoAttributes.Contains(mWordWrap));
  form->SetBorderStyle(MemoAttributes.Contains(mSizeable) ? bsSizeable : bsDialog);
  form->Memo->Font()->Assign(FFont.get());
  form->SetCaption(Caption);
  form->ReadOnlyMemo = readOnly;
  if (readOnly) {
    form->CancelBtn->SetVisible(false);
    form->Memo->SetReadOnly(true);
  } else {
    form->OKBtn->SetEnabled(false);
  }
  // Stored as edges, not sizes: left 100, top 50 with the default 561 by 396 gives 100, 50, 661,
  // 446. FormShow turns it back into width and height.
  form->FPlace = Rect(DlgLeft, DlgTop, DlgLeft + DlgWidth, DlgTop + DlgHeight);
  if (DlgLeft > 0 || DlgTop > 0) form->SetPosition(poDesigned);
  form->UserButton1->SetCaption(UserButton1Caption);
  form->UserButton2->SetCaption(UserButton2Caption);
  // Taken before the window runs, so the text returns to the same place it was loaded from.
  const bool bound = field;
  const bool confirmed = form->ShowModal() == mrOk && !form->FTargetGone;
  // Called after OK and cancel alike, and before the memo is read back, so text a close handler
  // changes is what gets written.
  DoCloseDialog(form.get());
  if (!readOnly && confirmed) {
    if (bound) {
      ds->Edit();
      if (field->IsBlob()) field->SetAsString(form->Memo->Text());
      else field->SetText(form->Memo->Text());
    } else {
      FLines->Assign(form->Memo->Lines());
    }
  }
  // Cleared because the form is destroyed on return and Form() would otherwise hand out a dangling
  // pointer.
  FForm = nullptr;
  return confirmed;
}

TwwMemoDlg::TwwMemoDlg(TComponent* AOwner) : TForm(AOwner) {
  InitForm();
  OKBtn = CreateDialogButton(this, bkOK);
  OKBtn->SetTabOrder(1);
  OKBtn->SetVisible(true);
  OKBtn->OnClick = TNotifyEvent(this, &TwwMemoDlg::OKBtnClick);
  CancelBtn = CreateDialogButton(this, bkCancel);
  CancelBtn->SetTabOrder(2);
  CancelBtn->SetVisible(true);
}

void TwwMemoDlg::FormShow(TObject*) {
  if (FShown) return;
  FShown = true;
  KeyPreview = true;
  const TRect& r = FPlace;
  // With both coordinates zero only the size is applied and the position is left alone; left 0
  // with top 100 takes the other branch and is placed exactly.
  if (r.left == 0 && r.top == 0) {
    SetWidth(r.right - r.left);
    SetHeight(r.bottom - r.top);
  } else if (r.left > 0 || r.top > 0) {
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  const bool b1 = !UserButton1->Caption().empty(), b2 = !UserButton2->Caption().empty();
  if (b1 || b2) {
    UserButtonPanel->SetVisible(true);
    int right = 0;
    if (b1) {
      UserButton1->SetLeft(10);
      UserButton1->SetVisible(true);
      right = UserButton1->Left() + UserButton1->Width();
    }
    if (b2) {
      // With both buttons 75 wide, the first spans 10 to 85, the second 100 to 175, and the panel
      // becomes 185 wide.
      UserButton2->SetLeft(right + (b1 ? 15 : 10));
      UserButton2->SetVisible(true);
      right = UserButton2->Left() + UserButton2->Width();
    }
    UserButtonPanel->SetWidth(right + 10);
  }
  if (GlobalIntl) Font()->SetStyle(GlobalIntl->DialogFontStyle);
  ResizeControls(this);
  if (DlgComponent) DlgComponent->DoInitDialog(this);
  // Comes after the init handler, so text it puts in does not count as a user edit and neither
  // enables OK nor triggers the closing question.
  Memo->SetModified(false);
  Memo->OnChange = TNotifyEvent(this, &TwwMemoDlg::MemoChange);
}

void TwwMemoDlg::ResizeControls(TObject*) {
  if (!Memo || !OKBtn) return;
  Memo->SetBounds(6, 6, Width() - 20,
                  Height() - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION) - 53);
  const int top = Memo->Height() + 17;
  OKBtn->SetTop(top);
  CancelBtn->SetTop(top);
  if (UserButtonPanel->Visible()) UserButtonPanel->SetBounds(Memo->Left() - 1, Memo->Top() + Memo->Height() + 2,
                                                             UserButtonPanel->Width(), UserButtonPanel->Height());
  const int bw = OKBtn->Width();
  if (!ReadOnlyMemo) {
    // For a memo 400 wide and buttons 75 wide, OK starts at 210 and Cancel at 305, leaving 20
    // between them.
    OKBtn->SetLeft(Memo->Width() - 2 * bw - 40);
    CancelBtn->SetLeft(Memo->Width() - bw - 20);
    CancelBtn->SetVisible(true);
  } else if (!UserButton1->Caption().empty() || !UserButton2->Caption().empty()) {
    OKBtn->SetLeft(Memo->Left() + Memo->Width() - bw - 25);
  } else {
    OKBtn->SetLeft(Memo->Width() / 2 + Memo->Left() - bw / 2);
  }
  OKBtn->SetVisible(true);
}

// Only marks the close as confirmed, so that FormCloseQuery skips its question.
void TwwMemoDlg::OKBtnClick(TObject*) { FClosingByOK = true; }

void TwwMemoDlg::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (Memo->Modified() && !FClosingByOK && ModalResult() != mrOk && !FTargetGone) {
    const String q = GlobalIntl ? GlobalIntl->UserMessages()->MemoChangesWarning : String();
    CanClose = MessageDlg(q, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
    // Answering No keeps the window open; Yes closes it as cancelled, so Execute writes nothing.
    if (CanClose) SetModalResult(mrCancel);
  }
  // Reset on every attempt, so an earlier OK cannot silence the question at a later close.
  FClosingByOK = false;
}

void TwwMemoDlg::MemoKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if ((Key == VK_RETURN && Shift.Contains(ssCtrl)) || Key == VK_F2) {
    Key = 0;
    // Sets the flag a click on OK would set, before the modal result ends the window.
    OKBtnClick(this);
    SetModalResult(mrOk);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    SetModalResult(mrCancel);
  }
}

void TwwMemoDlg::KeyPress(char& Key) {
  if (Key == 27) Key = 0;
  TForm::KeyPress(Key);
}

void TwwMemoDlg::UserButton1Click(TObject*) {
  if (DlgComponent) DlgComponent->OnUserButton1Click(this, Memo);
}

void TwwMemoDlg::UserButton2Click(TObject*) {
  if (DlgComponent) DlgComponent->OnUserButton2Click(this, Memo);
}

void TwwMemoDlg::MemoChange(TObject*) { OKBtn->SetEnabled(true); }
