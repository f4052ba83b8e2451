/*
 * Replaces the operator's password in Employee after two checks in memory: the old text against
 * FUIf.EMPPassword, then the new text against its repetition. Each refusal shows a message,
 * returns the focus to the field to retype and leaves the table untouched, so the dialog ends with
 * mrOk only after the row is posted.
 */
#include "UModiOPPassForm.h"

#include <memory>

#include "db/ADODB.h"
#include "db/JetSql.h"

QUILLA_PUBLISHED(TModiOPPassForm,
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("Label4", &Self::Label4),
  Field("etUserName", &Self::etUserName),
  Field("etOldUserPass", &Self::etOldUserPass),
  Field("etUserPass", &Self::etUserPass),
  Field("etCheckNewPass", &Self::etCheckNewPass),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute))

void TModiOPPassForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  etUserName->SetText(FUIf.EMPName);
}

void TModiOPPassForm::atOKExecute(TObject*) {
  if (ChangePassword()) SetModalResult(mrOk);
}

bool TModiOPPassForm::ChangePassword() {
  if (etOldUserPass->Text() != FUIf.EMPPassword) {
    Application->MessageBox("旧密码不正确！", "提示", MB_OK | MB_ICONWARNING);
    etOldUserPass->SetFocus();
    return false;
  }
  if (etUserPass->Text() != etCheckNewPass->Text()) {
    Application->MessageBox("新密码验证错误！", "提示", MB_OK | MB_ICONWARNING);
    etUserPass->SetFocus();
    return false;
  }
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(" Select * from Employee where IsOP = 0  and EMPID=" + SqlQuoted(FUIf.EMPID) +
                    " order by AutoSortID asc");
  q->Open();
  q->Edit();
  // Written through the field and not in the statement, so a quote in the new password needs no
  // escaping.
  q->FieldByName("Password")->SetAsString(etUserPass->Text());
  q->Post();
  q->Close();
  Application->MessageBox("密码修改成功，请记住新密码！", "提示", MB_OK | MB_ICONWARNING);
  return true;
}
