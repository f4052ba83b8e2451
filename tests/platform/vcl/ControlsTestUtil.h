// Small controls and forms the control-framework tests drive: a panel, a
// push button that answers the dialog-key protocol (Default/Cancel), an edit
// made from the native EDIT class, and forms laid out by form files.
#pragma once

#include <functional>
#include <vector>

#include "comctl/CommCtrl.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

// Handles the queued input and messages until none is left.
void Pump();

class TTestPanel : public TCustomControl {
  QUILLA_CLASS(TTestPanel, TCustomControl)
 public:
  explicit TTestPanel(TComponent* AOwner);
  String GetCaption() const { return Caption(); }
  void PutCaption(const String& Value) { SetCaption(Value); }

 protected:
  void Paint() override;
};

// A push button: clicks run Click; as the default button it takes Enter
// unless another button has the focus, as the cancel button Escape; a click
// hands ModalResult to the form.
class TTestButton : public TCustomControl {
  QUILLA_CLASS(TTestButton, TCustomControl)
 public:
  explicit TTestButton(TComponent* AOwner);
  void Click() override;
  String GetCaption() const { return Caption(); }
  void PutCaption(const String& Value) { SetCaption(Value); }
  bool Default = false;
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool Active() const { return FActive; }

 protected:
  void Paint() override;

 private:
  void CMDialogKey(TWMKey& Message);
  void CMFocusChanged(TCMFocusChanged& Message);
  void WMGetDlgCode(TMessage& Message);
  bool FActive = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomControl)
};

// A single-line edit of the native EDIT window class.
class TTestEdit : public TWinControl {
  QUILLA_CLASS(TTestEdit, TWinControl)
 public:
  explicit TTestEdit(TComponent* AOwner);
  String GetText() const override { return TWinControl::GetText(); }
  String GetTextProp() const { return Text(); }
  void PutText(const String& Value) { SetText(Value); }

 protected:
  void CreateParams(TCreateParams& Params) override;
};

// Forms laid out by the form files of tests/fixtures/vcl.
class TTestBaseForm : public TForm {
  QUILLA_CLASS(TTestBaseForm, TForm)
 public:
  explicit TTestBaseForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
  TTestPanel* pnlTop = nullptr;
  TTestButton* btnOK = nullptr;
  std::vector<String> Log;
  void FormCreate(TObject* Sender);
  void btnOKClick(TObject* Sender);

 protected:
  TTestBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}
};

class TTestFrame : public TFrame {
  QUILLA_CLASS(TTestFrame, TFrame)
 public:
  explicit TTestFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }
  TTestButton* btnFrame = nullptr;
  std::vector<String> Log;
  void btnFrameClick(TObject* Sender);
};

class TTestDerivedForm : public TTestBaseForm {
  QUILLA_CLASS(TTestDerivedForm, TTestBaseForm)
 public:
  explicit TTestDerivedForm(TComponent* AOwner) : TTestBaseForm(AOwner, FormLayer) { InitForm(); }
  TTestEdit* edtName = nullptr;
  TTestFrame* fraInfo = nullptr;
  TActionList* alMain = nullptr;
  TAction* actRefresh = nullptr;
  void actRefreshExecute(TObject* Sender);
  void fraInfobtnFrameClick(TObject* Sender);
};

// A form of a given number of edits and buttons, built in code.
class TCodeForm : public TForm {
  QUILLA_CLASS(TCodeForm, TForm)
 public:
  explicit TCodeForm(TComponent* AOwner) : TForm(AOwner) {}
  TTestEdit* AddEdit(TWinControl* Parent, int Left, int Top, const String& Name);
  TTestButton* AddButton(TWinControl* Parent, int Left, int Top, const String& Name);
};

// Where the windows of a test are on screen: the centre of a control.
POINT CenterOf(TControl* Control);
