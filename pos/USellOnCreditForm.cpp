/*
 * Lists the bills on account, shows the lines of the highlighted one, and prints or settles it. A
 * search fills DinDB's shared bill set; a link on its data source notices when the highlight moves
 * and has SelectCurrent copy the row into the form's fields and open its lines. Printing and
 * settling first take the highlighted row again, then hand its values to the report or the
 * checkout dialog. After a confirmed settlement the search runs again.
 */
#include "USellOnCreditForm.h"

#include <memory>

#include "FmSellOnCreditOrderRep.h"
#include "UCurrentRow.h"
#include "UDinDB.h"
#include "UOthCheckOutForm.h"
#include "UUserRights.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TSellOnCreditForm,
  Field("etOrderID", &Self::etOrderID),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("dgOrderInfo", &Self::dgOrderInfo),
  Field("dgTableOrderList", &Self::dgTableOrderList),
  Field("pmOrderInfo", &Self::pmOrderInfo),
  Field("atPrint", &Self::atPrint),
  Field("atAppendCheckOutOrder", &Self::atAppendCheckOutOrder),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atAppendCheckOutOrderExecute", &Self::atAppendCheckOutOrderExecute),
  Method("dgOrderInfoCellClick", &Self::dgOrderInfoCellClick),
  Method("dgOrderInfoDblClick", &Self::dgOrderInfoDblClick),
  Method("dgOrderInfoKeyDown", &Self::dgOrderInfoKeyDown))

namespace {

// Same text as the header's initial FOrderID, so OrderID() answers alike before the first search
// and after one that found nothing.
const char* const kNoBill = "--";

String FieldText(TDataSet* Set, const char* Name) { return Set->FieldByName(Name)->AsString(); }

// The bills show their amount with two decimals and the member flag in words.
void ShowBillFields(TDataSet* Bills) {
  if (!Bills->Active()) return;
  // FindField gives null for a column the set lacks, and the cast gives null for another field
  // type; the format is then skipped. With it 12.5 shows as 12.50.
  if (auto* f = dynamic_cast<TNumericField*>(Bills->FindField("AR"))) f->SetDisplayFormat("0.00");
  // The text before the semicolon stands for true, the one after it for false. The printed report
  // takes its member flag from this too, through DisplayText.
  if (auto* f = dynamic_cast<TBooleanField*>(Bills->FindField("IsMemberOrder"))) f->SetDisplayValues("是;否");
}

}  // namespace

void TSellOnCreditForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  dgOrderInfo->SetDataSource(DinDB->dsOrderInfo);
  dgTableOrderList->SetDataSource(DinDB->dsOrderListFind);
  dgOrderInfo->OnKeyDown = TKeyEvent(this, &TSellOnCreditForm::dgOrderInfoKeyDown);
  // The lines shown are those of the bill highlighted, however it was.
  FCurrentBill = std::make_unique<TCurrentRowLink>(DinDB->dsOrderInfo, [this] {
    TDataSet* bills = DinDB->asOrderInfo;
    // SelectCurrent sets FOrderID to this row's id, so further notices for the same row do not
    // open the lines again. An empty list is left to Search, which resets the choice itself.
    if (!bills->IsEmpty() && FieldText(bills, "OrderID") != FOrderID) SelectCurrent();
  });
}

void TSellOnCreditForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  const TDateTime today = Date();
  dtBeginDate->SetDateTime(today - 7);
  // Date() is midnight, so the time is added to take in the whole last day. Opened on the 10th,
  // the form searches from the 3rd 00:00:00 to the 10th 23:59:59.
  dtEndDate->SetDateTime(today + EncodeTime(23, 59, 59, 0));
  atOKExecute(this);
}

void TSellOnCreditForm::atOKExecute(TObject*) { Search(); }

bool TSellOnCreditForm::Search() {
  const TDateTime from = dtBeginDate->DateTime();
  const TDateTime to = dtEndDate->DateTime();
  const String number = Trim(etOrderID->Text());
  // A blank number skips this lookup. A number that finds no bill on account falls through to the
  // period, so true from Search does not mean the number matched.
  bool found = !number.empty() && DinDB->FindOrderByIDAndState(number, OrderStateOnAccount);
  if (!found) found = DinDB->FindOrdersByEndTimeAndState(OrderStateOnAccount, from, to);
  ShowBillFields(DinDB->asOrderInfo);
  if (found) {
    SelectCurrent();
  } else {
    FOrderID = kNoBill;
    // Opening the lines for "--" replaces those of the bill chosen before, which would otherwise
    // stay in the lines grid.
    DinDB->OpenOrderLines(FOrderID);
  }
  return found;
}

void TSellOnCreditForm::SelectCurrent() {
  TDataSet* bills = DinDB->asOrderInfo;
  // With no row to read, the earlier choice stays as it was; a caller that needs a bill checks for
  // one first, as TakeCurrentBill does.
  if (!bills->Active() || bills->IsEmpty()) return;
  FTableName = FieldText(bills, "TableName6");
  FOrderID = FieldText(bills, "OrderID");
  FDefaultNum = bills->FieldByName("Tables")->AsInteger();
  FMakeInvoice = !Trim(FieldText(bills, "MakeInvoice")).empty();
  FPrintOrder = !Trim(FieldText(bills, "PrintOrder")).empty();
  FIsPreferential = bills->FieldByName("IsPreferential")->AsBoolean();
  FIsDiscount = bills->FieldByName("IsDiscount")->AsBoolean();
  DinDB->OpenOrderLines(FOrderID);
}

void TSellOnCreditForm::dgOrderInfoCellClick(TColumn*) { SelectCurrent(); }

// Goes through the settle action, so its rights check applies here as well.
void TSellOnCreditForm::dgOrderInfoDblClick(TObject* Sender) { atAppendCheckOutOrderExecute(Sender); }

void TSellOnCreditForm::dgOrderInfoKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  WholeRowHomeEnd(DinDB->asOrderInfo, Key, Shift);
}

bool TSellOnCreditForm::TakeCurrentBill(const char* Message) {
  // The bill acted on is the one highlighted now, every field of it from
  // that one row: the highlight may have moved by keys, by the row
  // indicator or by a search since a cell was last clicked.
  TDataSet* bills = DinDB->asOrderInfo;
  if (bills->Active() && !bills->IsEmpty()) {
    SelectCurrent();
    return true;
  }
  Application->MessageBox(Message, "警告", MB_OK | MB_ICONWARNING);
  return false;
}

void TSellOnCreditForm::atAppendCheckOutOrderExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightCheckoutOnAccount)) return;
  if (!TakeCurrentBill("订单不存在，不能进行结账操作")) return;
  DinDB->OpenOrderInfo(FTableName, FOrderID);
  TDataSet* bill = DinDB->asOrderInfo;
  std::unique_ptr<TOthCheckOutForm> checkout(new TOthCheckOutForm(Application));
  checkout->SetUIf(FUIf);
  checkout->SetCheckTableName(FTableName);
  checkout->SetCheckOrderID(FOrderID);
  checkout->SetTableName(FTableName);
  checkout->SetDefaultNum(FDefaultNum);
  checkout->suBaseForm->SetCaption("挂账结账");
  checkout->cbMakeInvoice->SetChecked(FMakeInvoice);
  checkout->SetLinesDataSet(DinDB->asOrderListFind);
  const String code = FieldText(bill, "MemberCode");
  checkout->SetCheckMemberCode(code);
  checkout->SetCheckMemberName(FieldText(bill, "MemberName"));
  checkout->SetCustomTel(FieldText(bill, "CustomTel"));
  checkout->SetCustomMob(FieldText(bill, "CustomMob"));
  checkout->SetCheckMemberDiscount(bill->FieldByName("MemberDiscount")->AsCurrency());
  if (!code.empty()) {
    // The member's level and points for the receipt. A member deleted,
    // stopped or expired since the bill was put on account is refused by
    // the checkout, as at every settlement.
    TADOQuery* members = DinDB->asMemberInfo;
    members->Close();
    members->SQL()->SetText("select * from MemberInfo where  MemberCode = " + SqlQuoted(code));
    members->Open();
    if (!members->IsEmpty()) {
      checkout->SetMemberLevelName(FieldText(members, "MemTypeName"));
      checkout->SetMemberPoints(FieldText(members, "CurPaySum"));
    }
  }
  checkout->SetIsMemberOrder(bill->FieldByName("IsMemberOrder")->AsBoolean());
  checkout->cbPrintOrder->SetChecked(FPrintOrder);
  checkout->SetNoOnAccount(true);
  if (checkout->ShowModal() != mrOk) return;
  // The dialog was given the line set that Search is about to open again, so it is destroyed
  // first.
  checkout.reset();
  // The same number and period are used again. If the settled bill was found by its number and no
  // longer counts as on account, the list falls back to the period.
  Search();
}

void TSellOnCreditForm::atPrintExecute(TObject*) {
  if (!TakeCurrentBill("订单不存在，不能进行打印操作")) return;
  TDataSet* bill = DinDB->asOrderInfo;
  std::unique_ptr<TSellOnCreditOrderRep> rep(new TSellOnCreditOrderRep(this));
  rep->SetUIf(FUIf);
  rep->SetOrderID(FOrderID);
  rep->qrTitle->SetCaption("[挂账]消费明细表");
  rep->SetTableName(FTableName);
  TSumOrderXHV sum;
  rep->OpenLines(FTableName, FOrderID);
  rep->SumOrder(FTableName, FOrderID, sum);
  rep->qlbOrderID->SetCaption(FOrderID);
  rep->qlbCheckOutTableID->SetCaption(FTableName);
  rep->qlbUserName->SetCaption(FUIf.EMPName);
  rep->qlbIsMemberOrder->SetCaption(bill->FieldByName("IsMemberOrder")->DisplayText());
  rep->qlbCOEMPName->SetCaption(FieldText(bill, "COEMPName"));
  rep->qlbEMPName->SetCaption(FieldText(bill, "EMPName"));
  rep->qlbCustomInfo->SetCaption(FieldText(bill, "CustomInfo"));
  // Phone and mobile share one label: 123 and 456 print as 123/手机:456, and the mobile's caption
  // stays even when both are blank.
  rep->qlbCustomMob->SetCaption(FieldText(bill, "CustomTel") + "/手机:" + FieldText(bill, "CustomMob"));
  rep->qlbOtherInfo->SetCaption("就餐人数:" + FieldText(bill, "CustomHumans") + " 餐桌数量:" + FieldText(bill, "Tables"));
  rep->Preview();
}
