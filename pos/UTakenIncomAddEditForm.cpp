/*
 * Prepares the voucher dialog for a new or an existing voucher and checks the entry before it
 * closes with mrOk. The caller sets the edit mode, and for a new voucher the proposed number,
 * before showing it, since FormShow uses them. Nothing is stored here: the caller reads the
 * controls afterwards and writes the row.
 */
#include "UTakenIncomAddEditForm.h"

#include <memory>

#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TTakenIncomAddEditForm,
  Field("etTokenIncomeID", &Self::etTokenIncomeID),
  Field("cbAutoCode", &Self::cbAutoCode),
  Field("etTokenIncome", &Self::etTokenIncome),
  Field("dtRelDateTime", &Self::dtRelDateTime),
  Field("cbTokenIncomeState", &Self::cbTokenIncomeState),
  Field("etRemarks", &Self::etRemarks),
  Method("FormShow", &Self::FormShow),
  Method("cbAutoCodeClick", &Self::cbAutoCodeClick),
  Method("atOKExecute", &Self::atOKExecute))

namespace {

void Tell(const String& text) { Application->MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION); }

void FocusOn(TWinControl* Control) {
  // In the VCL, SetFocus on a control that cannot take it raises an exception.
  if (Control->CanFocus()) Control->SetFocus();
}

}  // namespace

void TTakenIncomAddEditForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  if (FEditMode == 0) {
    cbAutoCodeClick(this);
    dtRelDateTime->SetDate(Date());
    FocusOn(cbAutoCode->Checked() ? static_cast<TWinControl*>(etTokenIncome) : etTokenIncomeID);
  } else {
    etTokenIncomeID->SetEnabled(false);
    cbAutoCode->SetEnabled(false);
    FocusOn(etTokenIncome);
  }
}

void TTakenIncomAddEditForm::cbAutoCodeClick(TObject*) {
  if (cbAutoCode->Checked()) {
    etTokenIncomeID->SetReadOnly(true);
    // Ticking the box replaces whatever was typed with the proposal; unticking it leaves the
    // number there to be changed.
    etTokenIncomeID->SetValue(FNextTokenID);
  } else {
    etTokenIncomeID->SetReadOnly(false);
  }
}

void TTakenIncomAddEditForm::atOKExecute(TObject*) {
  if (FEditMode == 0) {
    const String number = Trim(etTokenIncomeID->Text());
    if (number.empty()) {
      Tell("请代金劵编号！");
      FocusOn(etTokenIncomeID);
      return;
    }
    std::unique_ptr<TADOQuery> count(new TADOQuery(nullptr));
    count->SetConnection(FUIf.Connection);
    count->SQL()->SetText(
        "Select Count(TokenIncomeID) as vTokenIncomeID from TakenIncomTable where TokenIncomeID=" +
        SqlQuoted(number));
    count->Open();
    // Count yields one row even when nothing matches, so 0 means the number is free. It is not
    // reserved: another PC may still store it before the caller posts.
    if (count->FieldByName("vTokenIncomeID")->AsInteger() > 0) {
      Tell("代金劵编号重复！");
      FocusOn(etTokenIncomeID);
      return;
    }
  } else if (etTokenIncome->Value() == 0) {
    Tell("请输入代金劵面值！");
    FocusOn(etTokenIncome);
    return;
  }
  SetModalResult(mrOk);
}
