#include "UMemberEditForm.h"

#include <memory>

#include "UCardReader.h"
#include "UDinDB.h"
#include "UTypedNumber.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMemberEditForm,
  Field("etMemberCode", &Self::etMemberCode),
  Field("etMemberName", &Self::etMemberName),
  Field("etMobilePhone", &Self::etMobilePhone),
  Field("cbMemberSex", &Self::cbMemberSex),
  Field("dtBookInDate", &Self::dtBookInDate),
  Field("dtMemBirthday", &Self::dtMemBirthday),
  Field("etCurPaySum", &Self::etCurPaySum),
  Field("etMemberTel", &Self::etMemberTel),
  Field("dtValidDate", &Self::dtValidDate),
  Field("cbUserState", &Self::cbUserState),
  Field("mmRemark", &Self::mmRemark),
  Field("btReadCard", &Self::btReadCard),
  Field("atReadCard", &Self::atReadCard),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atReadCardExecute", &Self::atReadCardExecute),
  Method("atOKExecute", &Self::atOKExecute))

void TMemberEditForm::Refuse(const String& Text, TWinControl* Control) {
  Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION);
  if (Control && Control->CanFocus()) Control->SetFocus();
}

TDataSet* TMemberEditForm::Member() const { return DinDB->asMemberInfo; }

void TMemberEditForm::FormCreate(TObject* Sender) {
  TDBEditBaseForm::FormCreate(Sender);
  // Points are earned and spent, never owed: the level's initial points
  // start at 0 as well.
  FNumbers.SetCountFields({"CurPaySum"});
  for (TsuiDBEdit* edit : {etMemberCode, etMemberName, etMobilePhone, etCurPaySum, etMemberTel})
    edit->SetDataSource(DinDB->dsMemberInfo);
  mmRemark->SetDataSource(DinDB->dsMemberInfo);
  // With member cards the code comes from the card alone.
  atReadCard->SetEnabled(DinDB->SysConfigure.IsICMember);
  etMemberCode->SetReadOnly(atReadCard->Enabled());
}

void TMemberEditForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  FNumbers.Watch(true);
  if (FEditMode == 0) {
    const TDateTime today = Date();
    dtBookInDate->SetDate(today);
    dtValidDate->SetDate(today + 365);
    dtMemBirthday->SetDate(today - 10);
  }
}

void TMemberEditForm::atReadCardExecute(TObject*) {
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  if (config.ReaderIF < 0) return;
  String serial;
  const TCardRead read = ReadCard(config.ReaderIF, config.ReaderType, serial);
  TDataSet* member = Member();
  member->FieldByName("MemberCode")->SetAsString(serial);
  if (Trim(member->FieldByName("MemberName")->AsString()).empty())
    member->FieldByName("MemberName")->SetAsString(serial == NoCardSerial ? WalkInMemberName : serial);
  // A reader that is not there is its own fault, not a card of nobody's.
  if (read == TCardRead::NoReader) Refuse(NoReaderText, nullptr);
}

bool TMemberEditForm::CheckNumbers() {
  String refusal;
  TDBEdit* edit = FNumbers.Refused(refusal);
  if (!edit) return true;
  // The refused text is back in its edit before the message about it shows
  // (leaving the edit had put the stored points there).
  if (edit->CanFocus()) edit->SetFocus();
  FNumbers.ShowTyped(edit);
  Refuse(refusal, edit);
  return false;
}

void TMemberEditForm::atOKExecute(TObject*) {
  // A number the column cannot hold would fail to post half-way.
  if (!CheckNumbers()) return;
  TDataSet* member = Member();
  // What is typed in the focused field counts too (F5 does not leave it).
  if (member->State() == dsEdit || member->State() == dsInsert) member->UpdateRecord();
  const String code = Trim(member->FieldByName("MemberCode")->AsString());
  if (FEditMode == 0) {
    if (code.empty()) {
      Refuse("请输入会员编号！", etMemberCode);
      return;
    }
  }
  if (Trim(member->FieldByName("MemberName")->AsString()).empty()) {
    Refuse("请输入会员名称！", etMemberName);
    return;
  }
  if (FEditMode == 0) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FUIf.Connection);
    q->SQL()->SetText("select Count(*) as uCount from MemberInfo where MemberCode=" + SqlQuoted(code));
    q->Open();
    if (q->FieldByName("uCount")->AsInteger() > 0) {
      Refuse("会员编号重复！", etMemberCode->Enabled() ? etMemberCode : nullptr);
      return;
    }
  }
  SetModalResult(mrOk);
}
