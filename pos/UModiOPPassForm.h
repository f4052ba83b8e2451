// The operator changes his own password: the old one must match exactly and
// the new one be typed twice.
#pragma once

#include "UDBEditBaseForm.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

class TModiOPPassForm : public TDBEditBaseForm {
  QUILLA_CLASS(TModiOPPassForm, TDBEditBaseForm)
 public:
  explicit TModiOPPassForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TsuiEdit* etUserName = nullptr;
  TsuiEdit* etOldUserPass = nullptr;
  TsuiEdit* etUserPass = nullptr;
  TsuiEdit* etCheckNewPass = nullptr;

  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);
  bool ChangePassword();
};
