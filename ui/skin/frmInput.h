// The window of TsuiInputDialog: a prompt, one edit and OK / Cancel.
#pragma once

#include "SUIButton.h"
#include "SUIEdit.h"
#include "SUIForm.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TfrmInput : public TForm {
  QUILLA_CLASS(TfrmInput, TForm)
 public:
  explicit TfrmInput(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

  TsuiForm* suiForm1 = nullptr;
  TLabel* lbl_prompt = nullptr;
  TsuiEdit* edt_value = nullptr;
  TsuiButton* btn1 = nullptr;
  TsuiButton* btn2 = nullptr;

  void FormShow(TObject* Sender);
};
