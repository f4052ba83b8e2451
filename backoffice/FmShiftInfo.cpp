/*
 * Carries a shift from the opening of the window to a stored handover. FormShow loads the previous
 * handover into FLast, sums the money since then into FCur and writes it to an inserted, unposted
 * row of DinDB->asShiftInfo. CountShiftSum works the typed amounts into FCur, and atOKExecute runs
 * it again before the password check and CompleteHandover. FLast must be loaded before FCur is
 * summed, because the sums start from it. The history page uses a second dataset, asShiftInfoFind,
 * which searching and printing share. FormClose closes both and drops a row that was not handed
 * over.
 */
#include "FmShiftInfo.h"

#include <memory>

#include "FmRepShiftCurrent.h"
#include "FmRepShiftRecList.h"
#include "FmShiftInfoBrowse.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UShopServer.h"
#include "UTypedNumber.h"
#include "UUserRights.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TShiftInfoForm,
  Field("pgShift", &Self::pgShift),
  Field("tsCurrent", &Self::tsCurrent),
  Field("tsHistory", &Self::tsHistory),
  Field("etUpShiftTime", &Self::etUpShiftTime),
  Field("etShiftTime", &Self::etShiftTime),
  Field("etEMPName_Cur", &Self::etEMPName_Cur),
  Field("etUpBusinessSumDown", &Self::etUpBusinessSumDown),
  Field("etCashIncome", &Self::etCashIncome),
  Field("DBEdit1", &Self::DBEdit1),
  Field("etTokenIncome", &Self::etTokenIncome),
  Field("etCreditCardIncome", &Self::etCreditCardIncome),
  Field("etStoreMoney", &Self::etStoreMoney),
  Field("etRefundment", &Self::etRefundment),
  Field("etMemberCardInCome", &Self::etMemberCardInCome),
  Field("etBusinessSum", &Self::etBusinessSum),
  Field("etCheckAccount", &Self::etCheckAccount),
  Field("etOnCredit", &Self::etOnCredit),
  Field("gbInput", &Self::gbInput),
  Field("frEmpInfoList", &Self::frEmpInfoList),
  Field("etPassword", &Self::etPassword),
  Field("etBusinessSumUp", &Self::etBusinessSumUp),
  Field("etBusinessSumDown", &Self::etBusinessSumDown),
  Field("etShiftSum", &Self::etShiftSum),
  Field("etMomeInfo", &Self::etMomeInfo),
  Field("mmRules", &Self::mmRules),
  Field("frEmpInfoListF", &Self::frEmpInfoListF),
  Field("cbFrontIDF", &Self::cbFrontIDF),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("wwDBGrid1", &Self::wwDBGrid1),
  Field("InfoSearch", &Self::InfoSearch),
  Field("alShift", &Self::alShift),
  Field("atPrintShiftInfo", &Self::atPrintShiftInfo),
  Field("atFindShiftInfo", &Self::atFindShiftInfo),
  Field("atCount", &Self::atCount),
  Field("atBrowseRec", &Self::atBrowseRec),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atCountExecute", &Self::atCountExecute),
  Method("etBusinessSumUpKeyDown", &Self::etBusinessSumUpKeyDown),
  Method("etBusinessSumDownKeyDown", &Self::etBusinessSumDownKeyDown),
  Method("etBusinessSumUpExit", &Self::etBusinessSumUpExit),
  Method("etBusinessSumDownEnter", &Self::etBusinessSumDownEnter),
  Method("atFindShiftInfoExecute", &Self::atFindShiftInfoExecute),
  Method("atBrowseRecExecute", &Self::atBrowseRecExecute),
  Method("wwDBGrid1IButtonClick", &Self::wwDBGrid1IButtonClick),
  Method("InfoSearchInitDialog", &Self::InfoSearchInitDialog),
  Method("atPrintShiftInfoExecute", &Self::atPrintShiftInfoExecute),
  Method("pgShiftChange", &Self::pgShiftChange))

namespace {

// Both the row being made and the history list are formatted from this one list, so a new money
// column has to be added here.
const char* const kMoneyColumns[] = {"BusinessSum",      "ShiftSum",          "BusinessSumUp", "BusinessSumDown",
                                     "CheckAccount",     "OnCredit",          "CashIncome",    "TokenIncome",
                                     "CreditCardIncome", "MemberCardInCome",  "StoreMoney",    "Refundment",
                                     "BookMoney"};

const char* const kOutOfRange = "金额超出允许范围，操作失败！";

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK); }

// A typed amount read from its text, digit for digit; an empty field is 0.
// False when the text is no number, has more than the two decimals the
// amounts are shown and counted with, or is beyond what an amount holds.
bool TypedAmount(TsuiNumberEdit* Edit, Currency& Amount) {
  const String text = Trim(Edit->Text());
  // A lone minus sign, as a half-typed number leaves it, counts as 0 too.
  if (text.empty() || text == "-") {
    Amount = Currency();
    return true;
  }
  // With two typed decimals, 12.34 goes on to the conversion; 12.345 has three and is refused
  // instead of being rounded. Amount is meant to be used only when the result is true.
  const int decimals = TypedDecimals(text);
  return decimals >= 0 && decimals <= 2 && TryStrToCurr(text, Amount);
}

// Money columns show two decimals.
void ShowMoneyAsTwoDecimals(TDataSet* Set) {
  // A name the set lacks gives a null field, which the cast passes on as null, so it is skipped.
  // Call this after each Open, since fields made at opening lose their format when the set closes.
  for (const char* name : kMoneyColumns)
    if (auto* f = dynamic_cast<TNumericField*>(Set->FindField(name))) f->SetDisplayFormat("0.00");
}

}  // namespace

void InitLocateDialogTexts(TwwLocateDlg* Dialog) {
  struct Text {
    TControl* Control;
    const char* Caption;
    const char* Hint;
  };
  // A null caption or hint leaves the control's own text alone, while an empty string clears it.
  const Text texts[] = {
      {Dialog->FirstButton, "第一个", "查询第一个记录"},
      {Dialog->NextButton, "下一处", "查询下一个记录"},
      {Dialog->CancelBtn, "取消", "取消查询"},
      {Dialog->FieldValueGroup, "请输入查询条件", "请输入要查询的条件"},
      {Dialog->SearchTypeGroup, "查询依据", nullptr},
      {Dialog->CaseSensitiveCheckBox, "根据数据表字段", "根据数据表字段"},
      {Dialog->FieldsGroup, "选择查询字段", ""},
      {Dialog->FieldNameComboBox, nullptr, "请选择进行查询的字段"},
      {Dialog->ExactMatchBtn, "精确查询", "按所输入的内容进行精确定位"},
      {Dialog->PartialMatchStartBtn, "当前记录开始模糊查询", "从当前您所定位的记录开始模糊查询"},
      {Dialog->PartialMatchAnyBtn, "模糊查询", "按所输入的内容进行模糊查询"},
      {Dialog->SearchValue, nullptr, ""},
  };
  for (const Text& t : texts) {
    // A control the dialog does not have is passed over.
    if (!t.Control) continue;
    if (t.Caption) t.Control->SetCaption(t.Caption);
    if (t.Hint) t.Control->SetHint(t.Hint);
  }
}

// The order matters. SearchShifts reads the dates, the operator list and the counter choice, so
// these are filled first. The row must be open and in insert state before FillShiftRecord writes
// to it, and the sums need FLast.
void TShiftInfoForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  for (TsuiDBEdit* e : {etShiftTime, etEMPName_Cur, etCashIncome, DBEdit1, etTokenIncome, etCreditCardIncome,
                        etStoreMoney, etRefundment, etMemberCardInCome, etBusinessSum, etCheckAccount, etOnCredit,
                        etMomeInfo})
    e->SetDataSource(DinDB->dsShiftInfo);
  wwDBGrid1->SetDataSource(DinDB->dsShiftInfoFind);
  if (InfoSearch) InfoSearch->SetDataSource(DinDB->dsShiftInfoFind);

  // The first search covers two whole days, from yesterday 00:00:00 to today 23:59:59.
  dtBeginDate->SetDateTime(StrToDateTime(FormatDateTime("yyyy-mm-dd", Date() - 1) + " 00:00:00"));
  dtEndDate->SetDateTime(StrToDateTime(FormatDateTime("yyyy-mm-dd", Date()) + " 23:59:59"));
  InitOperatorLists();
  FillCounterChoice(cbFrontIDF, FUIf.Connection);
  SearchShifts();
  // Read once, when the window opens. The stored row and the printout both use this text, however
  // long the operator takes to confirm.
  FShiftTime = FormatDateTime("yyyy-mm-dd hh:nn:ss", ShopNow(FUIf.Connection));
  LoadLastShift();
  TADOQuery* row = DinDB->asShiftInfo;
  row->Close();
  row->Open();
  ShowMoneyAsTwoDecimals(row);
  row->Insert();
  SumSinceLastShift();
  FillShiftRecord();
}

void TShiftInfoForm::InitOperatorLists() {
  frEmpInfoList->SetConnection(FUIf.Connection);
  frEmpInfoListF->SetConnection(FUIf.Connection);
  // Only the history page's list offers all operators; the next operator of a handover has to be
  // one person.
  frEmpInfoListF->SetShowAll(true);
  frEmpInfoList->LoadEmployees(0);
  frEmpInfoListF->LoadEmployees(0);
}

void TShiftInfoForm::SearchShifts() {
  // Only the date part of each picker is used, so both end days are searched in full.
  const String begin = FormatDateTime("yyyy-mm-dd", dtBeginDate->DateTime()) + " 00:00:00";
  const String end = FormatDateTime("yyyy-mm-dd", dtEndDate->DateTime()) + " 23:59:59";
  const String id = frEmpInfoListF->EmpID();
  // This text lands between the last condition and the order clause, so it has to be empty or a
  // further condition that begins with "and".
  const String counter = ChosenCounterSql(cbFrontIDF);
  String sql;
  // The id "*" stands for all operators and leaves out the condition on EMPID_Cur.
  if (id == "*")
    sql = " select * from ShiftInfo where  ShiftTime  >=" + SqlQuoted(begin) + " and shiftTime  <=" + SqlQuoted(end) +
          counter + " order by AutoID ";
  else
    sql = " select * from ShiftInfo where  EMPID_Cur = " + SqlQuoted(id) + " and ShiftTime  >=" + SqlQuoted(begin) +
          " and shiftTime  <=" + SqlQuoted(end) + counter + " order by AutoID ";
  TADOQuery* list = DinDB->asShiftInfoFind;
  list->Close();
  list->SQL()->SetText(sql);
  list->Open();
  ShowMoneyAsTwoDecimals(list);
}

void TShiftInfoForm::LoadLastShift() { FLast = LastShiftOf(FUIf.Connection, CounterNumber()); }

void TShiftInfoForm::SumSinceLastShift() { FCur = ShiftTakings(FUIf.Connection, CounterNumber(), FLast); }

void TShiftInfoForm::FillShiftRecord() {
  etUpShiftTime->SetText(FLast.ShiftTime);
  // Shows the previous row's ShiftSum, the amount that handover ended with, not its
  // BusinessSumDown.
  etUpBusinessSumDown->SetText(FormatCurr("0.00", FLast.Figures.ShiftSum));
  TDataSet* row = DinDB->asShiftInfo;
  row->FieldByName("ShiftTime")->SetAsString(FShiftTime);
  row->FieldByName("EMPName_Cur")->SetAsString(FUIf.EMPName);
  // Needs the row in insert or edit state. The amounts typed later reach the row only in
  // SaveShiftInfo.
  WriteShiftTakings(row, FCur);
  etShiftSum->SetText(FormatCurr("0.00", FCur.ShiftSum));
}

void TShiftInfoForm::RefuseAmount(TsuiNumberEdit* Edit, const String& Text) {
  // Holds off a second count while the message is up. The flag is cleared on an exception as well,
  // since otherwise CountShiftSum would return false from then on.
  FCounting = true;
  try {
    Tell(Text);
  } catch (...) {
    FCounting = false;
    throw;
  }
  FCounting = false;
  // Emptied before the focus moves, because entering etBusinessSumDown starts a new count, which
  // must find 0 and not the refused text.
  Edit->SetValue(0);
  if (Edit->CanFocus()) Edit->SetFocus();
  Edit->SelectAll();
}

bool TShiftInfoForm::CountShiftSum() {
  // The message takes the focus from the amount, whose leaving counts
  // again: that second count waits for this one.
  if (FCounting) return false;
  Currency up, down;
  if (!TypedAmount(etBusinessSumUp, up)) {
    RefuseAmount(etBusinessSumUp, AmountRefusalText);
    return false;
  }
  // Handing up everything is allowed: with a business sum of 1000.00, 1000.00 passes and 1000.01
  // is refused.
  if (FCur.BusinessSum < up) {
    RefuseAmount(etBusinessSumUp, "上交营业款不能大于营业款总额!");
    return false;
  }
  Currency shiftSum;
  bool counted = TypedAmount(etBusinessSumDown, down);
  if (counted) {
    try {
      // With a business sum of 1000.00, 800.00 handed up and 50.00 typed in etBusinessSumDown, the
      // result is 250.00. A result too large for Currency is refused like a mistyped amount, with
      // the focus on etBusinessSumDown.
      shiftSum = FCur.BusinessSum - up + down;
    } catch (const EOverflow&) {
      counted = false;
    }
  }
  if (!counted) {
    RefuseAmount(etBusinessSumDown, AmountRefusalText);
    return false;
  }
  // FCur changes only after every check has passed, so a refused count leaves the earlier figures
  // whole.
  FCur.BusinessSumUp = up;
  FCur.BusinessSumDown = down;
  FCur.ShiftSum = shiftSum;
  etShiftSum->SetText(FormatCurr("0.00", FCur.ShiftSum));
  return true;
}

void TShiftInfoForm::atCountExecute(TObject*) { CountShiftSum(); }
void TShiftInfoForm::etBusinessSumUpExit(TObject*) { CountShiftSum(); }
void TShiftInfoForm::etBusinessSumDownEnter(TObject*) { CountShiftSum(); }

void TShiftInfoForm::etBusinessSumUpKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) CountShiftSum();
}
void TShiftInfoForm::etBusinessSumDownKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) CountShiftSum();
}

void TShiftInfoForm::atOKExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightShiftInfo)) return;
  // The amounts and the password are entered on the first page, so it is brought up before a
  // refusal can put the focus on one of them.
  if (pgShift->GetActivePageIndex() != 0) pgShift->SetActivePageIndex(0);
  // The amounts as they stand now: typed amounts confirmed with F5 are
  // kept, and checked against the business sum.
  if (!CountShiftSum()) return;
  if (etPassword->Text() != frEmpInfoList->Password()) {
    Tell("接班员工密码错误!");
    if (etPassword->CanFocus()) etPassword->SetFocus();
    return;
  }
  // A handover whose amounts the file would not keep to the fen is not stored.
  for (const Currency& amount : {FCur.BusinessSum, FCur.ShiftSum, FCur.BusinessSumUp, FCur.BusinessSumDown})
    if (!KeptExactly(amount)) {
      Tell(kOutOfRange);
      if (etBusinessSumDown->CanFocus()) etBusinessSumDown->SetFocus();
      return;
    }
  // False means the handover was not stored. Returning without a modal result keeps the window
  // open for another try.
  if (!WriteOrTellNotBooked(Caption(), [this] { CompleteHandover(); })) return;
  Tell("交班成功,现在由接班员工操作!");
  // With this result FormClose does not cancel the row.
  SetModalResult(mrOk);
}

void TShiftInfoForm::CompleteHandover() {
  // The row must hold the final amounts and the next operator before StoreHandover gets it.
  SaveShiftInfo();
  TMemberRecRecEdit booking;
  // The booking starts from the time of the previous handover, the same point the sums start from.
  booking.ChalkItUpDateTime = FLast.ShiftTime;
  booking.IsChalkItUp = "已记";
  booking.SysID = FUIf.SysID;
  TADOQuery* row = DinDB->asShiftInfo;
  try {
    StoreHandover(FUIf.Connection, row, booking, &FLast);
  } catch (...) {
    // Nothing is on file; the window stays open for another try, with the
    // figures as they are now.
    SumSinceLastShift();
    // Comes after the new sums, because a reopened row is filled from FCur. The typed amounts are
    // counted again by the next atOKExecute.
    InsertRowAgain();
    throw;
  }
  row->Close();
}

void TShiftInfoForm::SaveShiftInfo() {
  TDataSet* row = DinDB->asShiftInfo;
  row->FieldByName("EMPID_Cur")->SetAsString(FUIf.EMPID);
  row->FieldByName("EMPID_Next")->SetAsString(frEmpInfoList->EmpID());
  row->FieldByName("EMPName_Next")->SetAsString(frEmpInfoList->cbEMPData->Text());
  // FillShiftRecord wrote the row when the window opened; these three have changed with each count
  // since, so they are written again.
  row->FieldByName("ShiftSum")->SetAsCurrency(FCur.ShiftSum);
  row->FieldByName("BusinessSumUp")->SetAsCurrency(FCur.BusinessSumUp);
  row->FieldByName("BusinessSumDown")->SetAsCurrency(FCur.BusinessSumDown);
}

void TShiftInfoForm::InsertRowAgain() {
  TADOQuery* row = DinDB->asShiftInfo;
  // A row still in insert state keeps what was typed and needs nothing.
  if (row->Active() && row->State() == dsInsert) return;
  // Closing the set drops the memo, so it is saved first and put back at the end. A closed set has
  // no field to read, which leaves the memo empty.
  const String memo = row->Active() ? row->FieldByName("MomeInfo")->AsString() : String();
  row->Close();
  row->Open();
  ShowMoneyAsTwoDecimals(row);
  row->Insert();
  FillShiftRecord();
  row->FieldByName("MomeInfo")->SetAsString(memo);
}

// Val counts ten-thousandths: 12.00 is 120000 and passes as a whole number, while 12.34 is 123400
// and must come back from its double unchanged. At 900000000000000.01 neighbouring doubles are
// 0.125 apart, so the 0.01 is lost and the answer is false.
bool KeptExactly(const Currency& Amount) {
  // Whole yuan are kept as whole numbers; other amounts as binary fractions,
  // exact while these keep every ten-thousandth.
  return Amount.Val % 10000 == 0 || Currency::FromDouble(static_cast<double>(Amount.Val) / 10000.0) == Amount;
}

void TShiftInfoForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  TADOQuery* row = DinDB->asShiftInfo;
  // After a stored handover CompleteHandover has already closed the row; otherwise the unposted
  // row is cancelled here so that closing does not leave it pending.
  if (ModalResult() != mrOk && row->Active() && row->State() == dsInsert) row->Cancel();
  row->Close();
  DinDB->asShiftInfoFind->Close();
}

void TShiftInfoForm::atFindShiftInfoExecute(TObject*) { SearchShifts(); }

void TShiftInfoForm::atBrowseRecExecute(TObject*) {
  TADOQuery* list = DinDB->asShiftInfoFind;
  if (!list->Active() || list->IsEmpty()) {
    Application->MessageBox("没有交班记录！", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  std::unique_ptr<TShiftInfoBrowseForm> browse(new TShiftInfoBrowseForm(Application));
  browse->SetUIf(FUIf);
  browse->ShowModal();
}

void TShiftInfoForm::wwDBGrid1IButtonClick(TObject*) {
  TADOQuery* list = DinDB->asShiftInfoFind;
  // Without the dialog, or with no rows to search, the button does nothing.
  if (!InfoSearch || !list->Active() || list->IsEmpty()) return;
  try {
    InfoSearch->ShowMessages = false;
    InfoSearch->Execute();
  } catch (...) {
  }
}

void TShiftInfoForm::InfoSearchInitDialog(TwwLocateDlg* Dialog) { InitLocateDialogTexts(Dialog); }

void TShiftInfoForm::atPrintShiftInfoExecute(TObject*) {
  if (pgShift->GetActivePageIndex() == 0) {
    PrintCurrentShift();
    return;
  }
  if (pgShift->GetActivePageIndex() != 1) return;
  std::unique_ptr<TRepShiftRecListForm> rep(new TRepShiftRecListForm(this));
  rep->SetUIf(FUIf);
  // Prints the rows of the last search as they stand in the list; no new query is run.
  rep->SetDataSet(DinDB->asShiftInfoFind);
  rep->qlbShiftEMPName->SetCaption(frEmpInfoListF->cbEMPData->Text());
  rep->qlbBeginEndTime->SetCaption(FormatDateTime("yyyy-mm-dd", dtBeginDate->DateTime()) + " 至 " +
                                   FormatDateTime("yyyy-mm-dd", dtEndDate->DateTime()));
  rep->qlbRightHeader->SetCaption("");
  rep->qlbUserName->SetCaption(FUIf.EMPName);
  rep->Preview();
}

void TShiftInfoForm::PrintCurrentShift() {
  // The amounts as they stand now, typed ones counted as the handover
  // counts them; amounts it refuses are not printed.
  if (!CountShiftSum()) return;
  std::unique_ptr<TRepShiftCurrentForm> rep(new TRepShiftCurrentForm(this));
  rep->SetUIf(FUIf);
  rep->qlbShiftEMPName->SetCaption(FUIf.EMPName);
  // The period runs from the previous handover to the moment this window was opened, not to the
  // time of printing.
  rep->qlbBeginEndTime->SetCaption(FLast.ShiftTime + " 至 " + FShiftTime);
  // Each label is paired with its amount, so a new figure needs a label in the report's class and
  // one line here.
  const std::pair<TReportLabel*, Currency> amounts[] = {
      {rep->qlbUpShiftSum, FLast.Figures.ShiftSum},
      {rep->qlbCashIncome, FCur.CashIncome},
      {rep->qlbBookMoney, FCur.BookMoney},
      {rep->qlbTokenIncome, FCur.TokenIncome},
      {rep->qlbCreditCardIncome, FCur.CreditCardIncome},
      {rep->qlbStoreMoney, FCur.StoreMoney},
      {rep->qlbRefundment, FCur.Refundment},
      {rep->qlbMemberCardInCome, FCur.MemberCardInCome},
      {rep->qlbBusinessSum, FCur.BusinessSum},
      {rep->qlbCheckAccount, FCur.CheckAccount},
      {rep->qlbOnCredit, FCur.OnCredit},
      {rep->qlbBusinessSumUp, FCur.BusinessSumUp},
      {rep->qlbBusinessSumDown, FCur.BusinessSumDown},
      {rep->qlbShiftSum, FCur.ShiftSum},
  };
  for (const auto& [label, amount] : amounts) label->SetCaption(FormatCurr("0.00", amount));
  // Taken from the edit field, so a remark not yet stored is printed too.
  rep->qlbMomeInfo->SetCaption(etMomeInfo->Text());
  rep->qlbUserName->SetCaption(FUIf.EMPName);
  rep->Preview();
}
