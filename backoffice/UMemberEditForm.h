// The member fields of the member dialog: code (typed, or read from the
// member's card), name, phones, sex, dates, points, state and remark, with
// the checks of a new and a changed member. Shown through its descendant.
#pragma once

#include "UDBEditBaseForm.h"
#include "UTypedNumber.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TMemberEditForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMemberEditForm, TDBEditBaseForm)
 public:
  explicit TMemberEditForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiDBEdit* etMemberCode = nullptr;
  TsuiDBEdit* etMemberName = nullptr;
  TsuiDBEdit* etMobilePhone = nullptr;
  TsuiComboBox* cbMemberSex = nullptr;
  TDateTimePicker* dtBookInDate = nullptr;
  TDateTimePicker* dtMemBirthday = nullptr;
  TsuiDBEdit* etCurPaySum = nullptr;
  TsuiDBEdit* etMemberTel = nullptr;
  TDateTimePicker* dtValidDate = nullptr;
  TsuiComboBox* cbUserState = nullptr;
  TsuiDBMemo* mmRemark = nullptr;
  TsuiButton* btReadCard = nullptr;
  TAction* atReadCard = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atReadCardExecute(TObject* Sender);
  void atOKExecute(TObject* Sender);

 protected:
  TMemberEditForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}
  // The member row the bound controls edit.
  TDataSet* Member() const;
  // Whether the number fields hold what their columns and the business
  // allow; otherwise says so, focuses the field and answers false. Runs
  // before what was typed goes into the row.
  virtual bool CheckNumbers();
  // Shows a refusal and puts the focus on the control, when it can take it.
  static void Refuse(const String& Text, TWinControl* Control);
  // What was typed into the number fields and left with Tab or a click,
  // when the column cannot take it.
  TNumberFieldWatch FNumbers{this};
};
