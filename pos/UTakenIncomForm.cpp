#include "UTakenIncomForm.h"

#include "UUnionCheckoutForm.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "UPublicFunc.h"
#include "UStoredDate.h"
#include "USysSetDM.h"
#include "UGridPrintSeam.h"
#include "UTakenIncomAddEditForm.h"
#include "UUserRights.h"
#include "UWriteConflicts.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TTakenIncomForm,
  Field("pcTakenIncom", &Self::pcTakenIncom),
  Field("tsTakenIncom", &Self::tsTakenIncom),
  Field("tsTakenIncomRec", &Self::tsTakenIncomRec),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("dtBeginDateRec", &Self::dtBeginDateRec),
  Field("dtEndDateRec", &Self::dtEndDateRec),
  Field("TakenIncomTableGrid", &Self::TakenIncomTableGrid),
  Field("TakenIncomTableRecGrid", &Self::TakenIncomTableRecGrid),
  Field("alTakenIncom", &Self::alTakenIncom),
  Field("atFind1", &Self::atFind1),
  Field("atClose1", &Self::atClose1),
  Field("atPrint1", &Self::atPrint1),
  Field("atAdd", &Self::atAdd),
  Field("atEdit", &Self::atEdit),
  Field("atDelete", &Self::atDelete),
  Field("atDeleteTRec", &Self::atDeleteTRec),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("pcTakenIncomChange", &Self::pcTakenIncomChange),
  Method("atFind1Execute", &Self::atFind1Execute),
  Method("atClose1Execute", &Self::atClose1Execute),
  Method("atPrint1Execute", &Self::atPrint1Execute),
  Method("atAddExecute", &Self::atAddExecute),
  Method("atEditExecute", &Self::atEditExecute),
  Method("atDeleteExecute", &Self::atDeleteExecute),
  Method("atDeleteTRecExecute", &Self::atDeleteTRecExecute),
  Method("TakenIncomTableGridDblClick", &Self::TakenIncomTableGridDblClick),
  Method("GridGetFooterParams", &Self::GridGetFooterParams))

namespace {

const char* const kDeleteQuestion = "删除之后将不能恢复，真的要删除！";

void Tell(const String& text) { Application->MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION); }
bool Ask(const String& text) { return Application->MessageBox(text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }

bool HasRows(TDataSet* Set) { return Set->Active() && !Set->IsEmpty(); }

// Writes the dialog's values (all but the number) into the row being edited.
void WriteVoucher(TDataSet* Set, TTakenIncomAddEditForm* Dialog) {
  Set->FieldByName("TokenIncome")->SetAsCurrency(Dialog->FaceValue());
  // An issue date left empty (none was stored) stays as stored.
  if (PickerHasDate(Dialog->dtRelDateTime))
    Set->FieldByName("RelDateTime")->SetAsString(DateToStr(Dialog->dtRelDateTime->Date()));
  // A voucher that has paid an order stays used: the dialog offers only
  // valid and not valid.
  if (Set->FieldByName("TokenIncomeState")->AsString() != VoucherUsedState)
    Set->FieldByName("TokenIncomeState")->SetAsString(Dialog->cbTokenIncomeState->Text());
  Set->FieldByName("Remarks")->SetAsString(Dialog->etRemarks->Text());
}

// Back on the row whose key was taken before a modal step: the list may
// have moved meanwhile (its footer sums walk it when they recalculate).
bool BackTo(TDataSet* Set, const char* Key, const Variant& Value) {
  if (Set->FieldByName(Key)->AsString() == Value.AsString()) return true;
  return Set->Locate(Key, Value, TLocateOptions{});
}

}  // namespace

void TTakenIncomForm::FormCreate(TObject* Sender) {
  TIBaseForm::FormCreate(Sender);
  TakenIncomTableGrid->SetDataSource(SysSetDM->dsTakenIncomTable);
  TakenIncomTableRecGrid->SetDataSource(SysSetDM->dsTakenIncomTableRec);
}

void TTakenIncomForm::FormShow(TObject* Sender) {
  TIBaseForm::FormShow(Sender);
  const TDateTime now = Now();
  dtBeginDate->SetDateTime(now - 1);
  dtBeginDateRec->SetDateTime(now - 1);
  dtEndDate->SetDateTime(now);
  dtEndDateRec->SetDateTime(now);
  pcTakenIncom->SetActivePageIndex(0);
  atFind1Execute(this);
}

void TTakenIncomForm::pcTakenIncomChange(TObject* Sender) { atFind1Execute(Sender); }

void TTakenIncomForm::atFind1Execute(TObject*) {
  if (pcTakenIncom->GetActivePageIndex() == 1) {
    TADOQuery* recs = SysSetDM->asTakenIncomTableRec;
    recs->Close();
    recs->SQL()->SetText(" select * from TakenIncomTableRec  where   UseDateTime>=" +
                         SqlQuoted(DateToStr(dtBeginDateRec->Date()) + " 00:00:00") + " and UseDateTime<=" +
                         SqlQuoted(DateToStr(dtEndDateRec->Date()) + " 23:59:59") + " Order by AutoID ");
    recs->Open();
    return;
  }
  // Issue dates are stored as the date alone, which sorts before that date
  // with " 00:00:00" appended: the period starts at the bare date so that
  // the vouchers of its first day are listed.
  TADOQuery* vouchers = SysSetDM->asTakenIncomTable;
  vouchers->Close();
  // A used voucher shows the order it paid, from its record of use.
  vouchers->SQL()->SetText(" select *, (select Max(r.OrderID) from TakenIncomTableRec r where r.TokenIncomeID = "
                           "TakenIncomTable.TokenIncomeID) as UsedOrderID from TakenIncomTable  where   RelDateTime>=" +
                           SqlQuoted(DateToStr(dtBeginDate->Date())) + " and RelDateTime<=" +
                           SqlQuoted(DateToStr(dtEndDate->Date()) + " 23:59:59") + " Order by TokenIncomeID ");
  vouchers->Open();
}

void TTakenIncomForm::atClose1Execute(TObject*) { Close(); }

int TTakenIncomForm::NextTokenID() {
  // The largest number compared as a number: as texts "9" sorts after "10",
  // and the proposal would stick at a number already given.
  std::unique_ptr<TADOQuery> ids(new TADOQuery(nullptr));
  ids->SetConnection(SysSetDM->asTakenIncomTable->Connection());
  ids->SQL()->SetText("Select TokenIncomeID from TakenIncomTable");
  ids->Open();
  long long largest = 0;
  for (ids->First(); !ids->Eof(); ids->Next()) {
    const String id = Trim(ids->FieldByName("TokenIncomeID")->AsString());
    if (id.empty() || id.size() > 9 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    largest = std::max(largest, std::stoll(id));
  }
  return static_cast<int>(std::min<long long>(largest + 1, INT_MAX));
}

void TTakenIncomForm::atAddExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightVouchers)) return;
  const int next = NextTokenID();
  std::unique_ptr<TTakenIncomAddEditForm> dialog(new TTakenIncomAddEditForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(0);
  dialog->SetNextTokenID(next);
  dialog->suBaseForm->SetCaption("代金劵信息[" + atAdd->Caption() + "]");
  // The row is inserted once the dialog was confirmed: the list's footer
  // sums walk the list while it repaints, which would drop a pending insert.
  if (dialog->ShowModal() != mrOk) return;
  TADOQuery* vouchers = SysSetDM->asTakenIncomTable;
  if (!vouchers->Active()) vouchers->Open();
  vouchers->Insert();
  vouchers->FieldByName("TokenIncomeID")->SetAsString(Trim(dialog->etTokenIncomeID->Text()));
  WriteVoucher(vouchers, dialog.get());
  vouchers->FieldByName("SysID")->SetAsInteger(FUIf.SysID);
  if (!dialog->cbAutoCode->Checked()) {
    // A number another PC stored since the check is refused by the database.
    const String typed = Trim(dialog->etTokenIncomeID->Text());
    if (!WriteOrTellDuplicate("代金劵编号", typed, [vouchers] { PostOrCancel(vouchers); })) vouchers->Requery();
    return;
  }
  // The number given, or, when another PC took it since, the next one free.
  PostNumbered(
      vouchers, next, [vouchers](int n) { vouchers->FieldByName("TokenIncomeID")->SetAsString(IntToStr(n)); },
      [this] { return NextTokenID(); });
}

void TTakenIncomForm::atEditExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightVouchers)) return;
  TADOQuery* vouchers = SysSetDM->asTakenIncomTable;
  if (!HasRows(vouchers)) {
    Tell("没有记录可以操作！");
    return;
  }
  std::unique_ptr<TTakenIncomAddEditForm> dialog(new TTakenIncomAddEditForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(1);
  dialog->suBaseForm->SetCaption("代金劵信息[" + atEdit->Caption() + "]");
  dialog->etTokenIncomeID->SetText(vouchers->FieldByName("TokenIncomeID")->AsString());
  dialog->ShowStoredFace(vouchers->FieldByName("TokenIncome")->AsCurrency());
  TDateTime issued;
  const bool read = TryStrToDate(vouchers->FieldByName("RelDateTime")->AsString(), issued);
  ShowStoredDate(dialog->dtRelDateTime, read, issued);
  dialog->cbTokenIncomeState->SetItemIndex(vouchers->FieldByName("TokenIncomeState")->AsString() == "有效" ? 0 : 1);
  dialog->etRemarks->SetText(vouchers->FieldByName("Remarks")->AsString());
  const Variant id(vouchers->FieldByName("TokenIncomeID")->AsString());
  // Edited once the dialog was confirmed, as a new row is inserted.
  if (dialog->ShowModal() != mrOk || !BackTo(vouchers, "TokenIncomeID", id)) return;
  vouchers->Edit();
  WriteVoucher(vouchers, dialog.get());
  // A voucher another PC changed since the list was read is not written
  // over: the user is told, and the list shows it as stored.
  WriteOrTellChanged([vouchers] { PostOrCancel(vouchers); },
                     [vouchers, id] {
                       vouchers->Close();
                       vouchers->Open();
                       vouchers->Locate("TokenIncomeID", id, TLocateOptions());
                     });
}

void TTakenIncomForm::TakenIncomTableGridDblClick(TObject* Sender) { atEditExecute(Sender); }

void TTakenIncomForm::atDeleteExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightVouchers)) return;
  TADOQuery* vouchers = SysSetDM->asTakenIncomTable;
  if (!HasRows(vouchers)) {
    Tell("没有记录可以操作！");
    return;
  }
  const Variant id(vouchers->FieldByName("TokenIncomeID")->AsString());
  if (Ask(kDeleteQuestion) && BackTo(vouchers, "TokenIncomeID", id)) vouchers->Delete();
}

void TTakenIncomForm::atDeleteTRecExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightVouchers)) return;
  TADOQuery* recs = SysSetDM->asTakenIncomTableRec;
  if (!HasRows(recs)) {
    Tell("没有记录可以删除操作！");
    return;
  }
  const Variant id(recs->FieldByName("AutoID")->AsInteger());
  if (Ask(kDeleteQuestion) && BackTo(recs, "AutoID", id)) recs->Delete();
}

void TTakenIncomForm::atPrint1Execute(TObject*) {
  const bool records = pcTakenIncom->GetActivePageIndex() == 1;
  TDataSet* list = records ? static_cast<TDataSet*>(SysSetDM->asTakenIncomTableRec)
                           : static_cast<TDataSet*>(SysSetDM->asTakenIncomTable);
  if (!HasRows(list)) {
    Tell("没有信息可供打印");
    return;
  }
  ShowGridPrintPreview(this, records ? TakenIncomTableRecGrid : TakenIncomTableGrid,
                       records ? "代金卷使用明细表" : "代金劵管理明细表",
                       "打印:" + FUIf.EMPName + " 时间:" + FormatDateTime("yyyy-MM-dd", Date()));
}

void TTakenIncomForm::GridGetFooterParams(TObject* Sender, int, int, TColumnEh* Column, TFont*, TColor&, TAlignment&,
                                          TGridDrawState, String& Text) {
  auto* grid = dynamic_cast<TDBGridEh*>(Sender);
  if (!grid || !Column || !grid->DataSource() || !grid->DataSource()->DataSet()) return;
  TDataSet* set = grid->DataSource()->DataSet();
  const int count = set->Active() ? set->RecordCount() : 0;
  if (grid == TakenIncomTableGrid && SameText(Column->FieldName(), "TokenIncomeID"))
    Text = "数量:" + IntToStr(count) + "张";
  else if (grid == TakenIncomTableRecGrid && SameText(Column->FieldName(), "AutoID"))
    Text = "记录:" + IntToStr(count) + "条";
}
