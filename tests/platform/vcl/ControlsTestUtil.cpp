/*
 * Implements the small panel, button, edit and forms that control tests drive. The published
 * tables tie names to properties, fields and handlers, while the controls draw themselves and
 * answer focus and key messages. The button keeps one flag, refreshed when it is told of a focus
 * change, that decides both whether it takes Enter and which dialog code it reports. The event
 * handlers append to the log of their own form or frame, so the entries show which of them ran.
 */
#include "ControlsTestUtil.h"

void Pump() {
  // Does nothing while there is no application object, so a caller need not create one first.
  if (Application) Application->ProcessMessages();
}

QUILLA_PUBLISHED(TTestPanel,
  Property("Caption", &Self::GetCaption, &Self::PutCaption))

TTestPanel::TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FWidth = 100;
  FHeight = 40;
}

void TTestPanel::Paint() {
  FCanvas->Brush()->SetColor(Color());
  FCanvas->FillRect(ClientRect());
}

QUILLA_PUBLISHED(TTestButton,
  Property("Caption", &Self::GetCaption, &Self::PutCaption),
  Property("Cancel", &Self::Cancel).Default(false),
  Property("Default", &Self::Default).Default(false),
  Property("ModalResult", &Self::ModalResult).Idents(TModalResultTypeInfo()).Default(0))

TTestButton::TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
}

void TTestButton::Click() {
  // The form gets its result before the inherited Click runs, and a button left at mrNone writes
  // mrNone too. A button outside a form skips this.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TCustomControl::Click();
}

void TTestButton::Paint() {
  FCanvas->Brush()->SetColor(clBtnFace);
  FCanvas->FillRect(ClientRect());
  FCanvas->TextOut(4, 4, Caption());
}

void TTestButton::CMDialogKey(TWMKey& Message) {
  // GetKeyState is negative while a key is held, so >= 0 means up. Alt comes from the message's
  // own key data instead.
  bool plain = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 && !(Message.KeyData & KF_ALTDOWN_BIT);
  if (plain && ((Message.CharCode == VK_RETURN && FActive) || (Message.CharCode == VK_ESCAPE && Cancel)) && CanFocus()) {
    Click();
    Message.Result = 1;
  }
}

void TTestButton::CMFocusChanged(TCMFocusChanged& Message) {
  // The cast gives null for a sender of another class. With a default OK and a plain Cancel, focus
  // on Cancel makes only Cancel active; focus on an edit makes OK active again.
  auto* focused = dynamic_cast<TTestButton*>(Message.Sender);
  FActive = focused ? focused == this : Default;
}

void TTestButton::WMGetDlgCode(TMessage& Message) {
  Message.Result = FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
}

QUILLA_PUBLISHED(TTestEdit,
  Property("Text", &Self::GetTextProp, &Self::PutText))

TTestEdit::TTestEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
}

void TTestEdit::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  // The inherited call fills Params first; the native class and the tab stop are then laid over
  // it.
  CreateSubClass(Params, "EDIT");
  Params.Style |= WS_TABSTOP;
}

QUILLA_PUBLISHED(TTestBaseForm,
  Field("pnlTop", &Self::pnlTop),
  Field("btnOK", &Self::btnOK),
  Method("FormCreate", &Self::FormCreate),
  Method("btnOKClick", &Self::btnOKClick))

void TTestBaseForm::FormCreate(TObject* /*Sender*/) { Log.push_back("create:" + Caption()); }
void TTestBaseForm::btnOKClick(TObject* /*Sender*/) { Log.push_back("ok:" + btnOK->Caption()); }

QUILLA_PUBLISHED(TTestFrame,
  Field("btnFrame", &Self::btnFrame),
  Method("btnFrameClick", &Self::btnFrameClick))

void TTestFrame::btnFrameClick(TObject* /*Sender*/) { Log.push_back("frame"); }

QUILLA_PUBLISHED(TTestDerivedForm,
  Field("edtName", &Self::edtName),
  Field("fraInfo", &Self::fraInfo),
  Field("alMain", &Self::alMain),
  Field("actRefresh", &Self::actRefresh),
  Method("actRefreshExecute", &Self::actRefreshExecute),
  Method("fraInfobtnFrameClick", &Self::fraInfobtnFrameClick))

void TTestDerivedForm::actRefreshExecute(TObject* /*Sender*/) { Log.push_back("refresh"); }

void TTestDerivedForm::fraInfobtnFrameClick(TObject* Sender) {
  // The embedding form runs the frame's own handler first.
  fraInfo->btnFrameClick(Sender);
  // The frame's entry is in the frame's Log and this one in the form's, so neither list alone
  // shows the order.
  Log.push_back("form after frame");
}

QUILLA_PUBLISHED(TCodeForm)

TTestEdit* TCodeForm::AddEdit(TWinControl* Parent, int Left, int Top, const String& Name) {
  auto* e = new TTestEdit(this);
  // The name also becomes the text of a new edit.
  e->SetName(Name);
  e->SetBounds(Left, Top, 100, 21);
  e->SetParent(Parent);
  return e;
}

TTestButton* TCodeForm::AddButton(TWinControl* Parent, int Left, int Top, const String& Name) {
  auto* b = new TTestButton(this);
  b->SetName(Name);
  b->SetBounds(Left, Top, 75, 25);
  b->SetParent(Parent);
  return b;
}

POINT CenterOf(TControl* Control) {
  return Control->ClientToScreen(Point(Control->Width() / 2, Control->Height() / 2));
}
