// The lock window: holds the system until the operator's own password is
// typed (letter case counts).
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

class TLockSysForm : public TBaseForm {
  QUILLA_CLASS(TLockSysForm, TBaseForm)
 public:
  explicit TLockSysForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* lbLockPass = nullptr;
  TsuiEdit* etLockPass = nullptr;
  TsuiButton* btUnlock = nullptr;

  void FormCloseQuery(TObject* Sender, bool& CanClose);
};
