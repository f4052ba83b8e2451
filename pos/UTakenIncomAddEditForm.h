// The voucher dialog: number (proposed automatically or typed), face value,
// issue date, valid flag and remarks of a new or a changed voucher.
#pragma once

#include "UDBEditBaseForm.h"
#include "UListFrames.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TTakenIncomAddEditForm : public TDBEditBaseForm {
  QUILLA_CLASS(TTakenIncomAddEditForm, TDBEditBaseForm)
 public:
  explicit TTakenIncomAddEditForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiNumberEdit* etTokenIncomeID = nullptr;
  TsuiCheckBox* cbAutoCode = nullptr;
  TsuiNumberEdit* etTokenIncome = nullptr;
  TDateTimePicker* dtRelDateTime = nullptr;
  TsuiComboBox* cbTokenIncomeState = nullptr;
  TsuiEdit* etRemarks = nullptr;

  // Shows the edited voucher's stored face value.
  void ShowStoredFace(const Currency& Value) { FStoredFace.Show(etTokenIncome, Value); }
  // The face value typed; the stored one while the field shows it unchanged.
  Currency FaceValue() const {
    return FStoredFace.Untouched() ? FStoredFace.Stored() : Currency(etTokenIncome->Value());
  }

  void SetNextTokenID(int Value) { FNextTokenID = Value; }
  int NextTokenID() const { return FNextTokenID; }

  void FormShow(TObject* Sender);
  void cbAutoCodeClick(TObject* Sender);
  void atOKExecute(TObject* Sender);

 protected:
  TTakenIncomAddEditForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}

 private:
  int FNextTokenID = 1;
  TStoredNumber FStoredFace;
};
