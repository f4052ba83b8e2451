/*
 * Searches the orders of one list table within a time span and runs the actions on the order under
 * the cursor. atFindInfoExecute rebuilds the query, and dbgOrderListRowChanged then copies the
 * current row's id into FOrderID and reloads its lines and total; the actions work on that id and
 * on the fields of the current row. Editing, delivering, cancelling and settling first pass
 * Changeable and then NotClosedAtCheckout, in that order, because the second reads the current row
 * without testing that there is one.
 */
#include "UToGoMainForm.h"

#include <memory>

#include "UCounterSession.h"
#include "UCurrentRow.h"
#include "UDinDB.h"
#include "UOthCheckOutForm.h"
#include "ZTPrinterIF.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TToGoMainForm,
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtBeginTime", &Self::dtBeginTime),
  Field("dtEndDate", &Self::dtEndDate),
  Field("dtEndTime", &Self::dtEndTime),
  Field("cbOrderState", &Self::cbOrderState),
  Field("r1", &Self::r1),
  Field("r2", &Self::r2),
  Field("cbEmpList", &Self::cbEmpList),
  Field("dbgOrderList", &Self::dbgOrderList),
  Field("dbgOrderLines", &Self::dbgOrderLines),
  Field("lbSumTotal", &Self::lbSumTotal),
  Field("lbMenuNum", &Self::lbMenuNum),
  Field("atAddOrder", &Self::atAddOrder),
  Field("atEditOrder", &Self::atEditOrder),
  Field("atCancelOrder", &Self::atCancelOrder),
  Field("atDoOrder", &Self::atDoOrder),
  Field("atPrintandMoneyBox", &Self::atPrintandMoneyBox),
  Field("atFindInfo", &Self::atFindInfo),
  Field("pmOrderList", &Self::pmOrderList),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atFindInfoExecute", &Self::atFindInfoExecute),
  Method("atAddOrderExecute", &Self::atAddOrderExecute),
  Method("atEditOrderExecute", &Self::atEditOrderExecute),
  Method("atCancelOrderExecute", &Self::atCancelOrderExecute),
  Method("atDoOrderExecute", &Self::atDoOrderExecute),
  Method("atPrintandMoneyBoxExecute", &Self::atPrintandMoneyBoxExecute),
  Method("atOKExecute", &Self::atOKExecute),
  Method("dbgOrderListRowChanged", &Self::dbgOrderListRowChanged),
  Method("dbgOrderListDblClick", &Self::dbgOrderListDblClick),
  Method("dbgOrderListKeyDown", &Self::dbgOrderListKeyDown))

namespace {

const char* const kPaid = "已经回款结账，不能修改!";
const char* const kNoOrder = "没有订单可以修改!";

void Tell(const String& text) { Application->MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION); }
bool Ask(const String& text) { return Application->MessageBox(text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }

}  // namespace

void TToGoMainForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  const TDateTime now = Now();
  // The span runs a full day either way of now: opened at 14:30, it starts at 14:30 yesterday and
  // ends at 14:30 tomorrow. Date and time sit in separate pickers, so each pair gets the same
  // value.
  dtBeginDate->SetDateTime(now - 1);
  dtBeginTime->SetDateTime(now - 1);
  dtEndDate->SetDateTime(now + 1);
  dtEndTime->SetDateTime(now + 1);
  dbgOrderList->SetDataSource(DinDB->dsOthOrderInfo);
  dbgOrderList->OnKeyDown = TKeyEvent(this, &TToGoMainForm::dbgOrderListKeyDown);
  dbgOrderLines->SetDataSource(DinDB->dsOthOrderListFind);
}

void TToGoMainForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  cbEmpList->SetConnection(DinDB->ADOMainC);
  cbEmpList->LoadEmployees(1);
  atFindInfoExecute(this);
}

void TToGoMainForm::atFindInfoExecute(TObject*) {
  // Each bound joins the day of one picker with the time of the other. The fixed-width form,
  // largest unit first, makes text order equal time order, and both bounds are inclusive.
  const String b = FormatDateTime("yyyy-MM-dd", dtBeginDate->DateTime()) + " " +
                   FormatDateTime("HH:mm:ss", dtBeginTime->DateTime());
  const String e = FormatDateTime("yyyy-MM-dd", dtEndDate->DateTime()) + " " +
                   FormatDateTime("HH:mm:ss", dtEndTime->DateTime());
  // The position in cbOrderState picks the condition, so the items there have to keep this order.
  // No selection (-1) or an index past 4 falls back to the first entry, which adds no condition.
  static const char* const states[] = {" ", " and OrderState ='外卖'", " and OrderState ='结账'",
                                       " and IsSend = false ", " and IsSend = true "};
  const int i = cbOrderState->ItemIndex();
  const String state = states[i >= 0 && i < 5 ? i : 0];
  const String t = Trim(cbEmpList->Text());
  // One text box serves two searches: with r1 checked it is matched against the customer
  // information, otherwise against the employee's name.
  const String person = (r1->Checked() ? " and CustomInfo like " : " and EMPName like ") + SqlLikePattern(t);
  TADOQuery* list = DinDB->asOthOrderInfo;
  list->Close();
  list->SQL()->SetText("select * from OrderInfo where TableName6 =" + SqlQuoted(FListTableName) +
                       " and BeginDatetime >= " + SqlQuoted(b) + " and BeginDatetime <= " + SqlQuoted(e) + state +
                       person);
  list->Open();
  dbgOrderListRowChanged(this);
}

void TToGoMainForm::dbgOrderListRowChanged(TObject*) {
  TDataSet* list = DinDB->asOthOrderInfo;
  if (!list->Active()) return;
  // An empty list gives an empty id, which is still passed on below, so the lines and totals are
  // worked out for no order rather than left from the last one.
  FOrderID = list->IsEmpty() ? String() : list->FieldByName("OrderID")->AsString();
  DinDB->OpenTableOrderLines(FListTableName, FOrderID);
  TSumOrderXHV sum;
  DinDB->SumOrder(FListTableName, FOrderID, sum);
  lbSumTotal->SetCaption(FormatCurr("￥0.00", sum.SumTotal));
  lbMenuNum->SetCaption(sum.CountText);
}

void TToGoMainForm::dbgOrderListDblClick(TObject* Sender) { atEditOrderExecute(Sender); }

void TToGoMainForm::dbgOrderListKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  // The list is read only: its orders are what Home and End go through.
  WholeRowHomeEnd(DinDB->asOthOrderInfo, Key, Shift);
}

// The state tested is the one in the opened list, so it is as recent as the last search. An empty
// list is turned away before any field is read.
bool TToGoMainForm::Changeable(const char* Missing) {
  TDataSet* list = DinDB->asOthOrderInfo;
  if (!list->Active() || list->IsEmpty()) {
    Tell(Missing);
    return false;
  }
  if (list->FieldByName("OrderState")->AsString() == OrderStatePaid) {
    Tell(kPaid);
    return false;
  }
  return true;
}

bool TToGoMainForm::NotClosedAtCheckout(const char* Verb) {
  // Its lines are the bill that was put on account, given free or returned:
  // changing or deleting them would change or lose what is owed or booked,
  // and settling it again would charge it and book its cash and points twice.
  const String state = DinDB->asOthOrderInfo->FieldByName("OrderState")->AsString();
  // Paid orders aren't tested here, since Changeable has already refused them.
  if (state != OrderStateOnAccount && state != OrderStateFree && state != OrderStateReturned) return true;
  Tell("订单已经" + state + "，不能" + Verb + "!");
  return false;
}

void TToGoMainForm::OpenEntry(bool Edit) {
  // An order changed here is this counter's until the entry closes: one
  // another counter is changing is refused, naming that counter.
  const String edited = Edit ? FOrderID : String();
  if (Edit) {
    String holder;
    // Taken before the entry window exists. On refusal giveBack hasn't been created yet, so
    // nothing the other counter holds is released; the new search shows the order's present state.
    if (!TakeOrder(DinDB->ADOMainC, FListTableName, edited, OrderStateTakeAway, holder)) {
      Tell(OrderTakenText(edited, holder, OrderStateTakeAway));
      atFindInfoExecute(this);
      return;
    }
  }
  // Releases the order on every way out of the function from here on, exceptions included. For a
  // new order the id is empty and nothing is released. The catch keeps an error from leaving the
  // destructor, which would end the program.
  struct TGiveBack {
    String OrderID;
    ~TGiveBack() {
      try {
        if (!OrderID.empty() && DinDB) ReleaseOrder(DinDB->ADOMainC, OrderID);
      } catch (const std::exception&) {
        // Freed by this counter's next start, or by any counter once this
        // one is gone.
      }
    }
  } giveBack{edited};
  std::unique_ptr<TOtherOrderKCForm> entry(new TOtherOrderKCForm(this));
  entry->SetUIf(FUIf);
  entry->SetTableName(FTableName);
  entry->SetSubTableName(FSubTableName);
  entry->SetOrderTableName(FListTableName);
  entry->SetOrderID(FOrderID);
  entry->SetEditOrder(Edit);
  entry->SetDefaultNum(1);
  const int result = entry->ShowModal();
  // Read before the window is destroyed. For a new order FOrderID is no substitute, as it still
  // names the row that was current before.
  const String id = entry->OrderID();
  entry.reset();
  atFindInfoExecute(this);
  // An edit returns to its order even when the window was cancelled; a cancelled new order leaves
  // the cursor where the search put it.
  if (Edit || result == mrOk) {
    if (DinDB->asOthOrderInfo->Locate("OrderID", Variant(id), TLocateOptions{loPartialKey}))
      dbgOrderListRowChanged(this);
  }
}

void TToGoMainForm::atAddOrderExecute(TObject*) { OpenEntry(false); }

void TToGoMainForm::atEditOrderExecute(TObject*) {
  if (Changeable(kNoOrder) && NotClosedAtCheckout("修改")) OpenEntry(true);
}

void TToGoMainForm::atDoOrderExecute(TObject*) {
  if (!Changeable(kNoOrder) || !NotClosedAtCheckout("送餐")) return;
  TDataSet* list = DinDB->asOthOrderInfo;
  list->Edit();
  list->FieldByName("IsSend")->SetAsBoolean(true);
  list->Post();
}

void TToGoMainForm::atCancelOrderExecute(TObject*) {
  if (!Changeable("没有订单可以退订!") || !NotClosedAtCheckout("退订")) return;
  if (!Ask("确定退订？")) return;
  DinDB->DeleteOrder(FOrderID);
  atFindInfoExecute(this);
}

void TToGoMainForm::atPrintandMoneyBoxExecute(TObject*) {
  TDataSet* list = DinDB->asOthOrderInfo;
  if (!DinDB->HasOrderLines() || !list->Active() || list->IsEmpty()) {
    Application->MessageBox("没有打印内容！", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  std::unique_ptr<TZTPrinterIF> printer(new TZTPrinterIF(nullptr));
  printer->OrderID = FOrderID;
  printer->CashierID = FUIf.EMPID;
  printer->Lines = DinDB->asOthOrderListFind;
  printer->SetConfig(DinDB->SysConfigure);
  printer->NoticeWindow = this;
  auto f = [list](const char* name) { return list->FieldByName(name)->AsString(); };
  // Repeats until a slip prints or the user declines another try: a true result from
  // PrintKitchenSlip ends the loop, a false one leads to the question.
  while (!printer->PrintKitchenSlip("快餐外卖", "客户信息:" + f("CustomInfo"), "送餐地址:" + f("MemoInfo"),
                                    "送餐人:" + f("EMPName") + " " + "送餐时间:" + f("ArriveTime"),
                                    "联系方式:" + f("CustomMob"))) {
    if (!AskPrintAgain()) break;
  }
}

void TToGoMainForm::atOKExecute(TObject*) {
  if (!Changeable(kNoOrder) || !NotClosedAtCheckout("结账")) return;
  TDataSet* list = DinDB->asOthOrderInfo;
  // Copied because the search after settling overwrites FOrderID with the row it lands on.
  const String id = FOrderID;
  std::unique_ptr<TOthCheckOutForm> checkout(new TOthCheckOutForm(Application));
  checkout->SetUIf(FUIf);
  checkout->SetCheckTableName(FListTableName);
  checkout->SetCheckOrderID(id);
  checkout->etMemoInfo->SetText(list->FieldByName("MemoInfo")->AsString());
  checkout->SetTableName(FTableName);
  checkout->SetSubTableName(FSubTableName);
  checkout->SetDefaultNum(FDefaultNum);
  checkout->SetIsMemberOrder(list->FieldByName("IsMemberOrder")->AsBoolean());
  checkout->SetCheckMemberCode(list->FieldByName("MemberCode")->AsString());
  checkout->SetCheckMemberName(list->FieldByName("MemberName")->AsString());
  checkout->SetCheckMemberDiscount(list->FieldByName("MemberDiscount")->AsCurrency());
  checkout->SetPrintMode(1);
  checkout->SetLinesDataSet(DinDB->asOthOrderListFind);
  if (checkout->ShowModal() != mrOk) return;
  checkout.reset();
  // The checkout reopened the head alone: show the list again on the order
  // and mark it delivered.
  atFindInfoExecute(this);
  TDataSet* again = DinDB->asOthOrderInfo;
  if (again->Locate("OrderID", Variant(id), TLocateOptions{})) {
    again->Edit();
    again->FieldByName("IsSend")->SetAsBoolean(true);
    again->Post();
    dbgOrderListRowChanged(this);
  } else {
    // The settled order may no longer pass the filter: with the list limited to 外卖, an order now
    // in 结账 isn't found, so the mark is written directly by id.
    DinDB->ADOMainC->Execute("update OrderInfo set IsSend = true where OrderID = " + SqlQuoted(id));
  }
}
