/*
 * Lists orders by the days or the month they were opened in, on two pages that each have their own
 * query, grid and filters. Showing the form sets the default dates, fills the choices and runs the
 * day query; after that the find action queries whichever page is active. Both queries share the
 * select, the state filter and the counter filter, and differ in the date condition. The filters
 * are read from the active page's combos, so a query belongs with its own page in front.
 */
#include "FmDayMonthRep.h"

#include "SalesQuerySupport.h"
#include "UDinDB.h"
#include "UShiftHandover.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TDayMonthRepForm,
  Field("asOrderInfo", &Self::asOrderInfo),
  Field("asMonthOrderInfo", &Self::asMonthOrderInfo),
  Field("dsOrderInfo", &Self::dsOrderInfo),
  Field("dsMonthOrderInfo", &Self::dsMonthOrderInfo),
  Field("suiPageControl1", &Self::suiPageControl1),
  Field("tsDay", &Self::tsDay),
  Field("tsMonth", &Self::tsMonth),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("cbOrderState", &Self::cbOrderState),
  Field("cbYear", &Self::cbYear),
  Field("cbMon", &Self::cbMon),
  Field("cbMonOrderState", &Self::cbMonOrderState),
  Field("cbFrontID", &Self::cbFrontID),
  Field("cbMonFrontID", &Self::cbMonFrontID),
  Field("DayGrid", &Self::DayGrid),
  Field("MonthGrid", &Self::MonthGrid),
  Field("btDayFind", &Self::btDayFind),
  Field("btDayPrint", &Self::btDayPrint),
  Field("btDayClose", &Self::btDayClose),
  Field("btMonFind", &Self::btMonFind),
  Field("btMonPrint", &Self::btMonPrint),
  Field("btMonClose", &Self::btMonClose),
  Field("alRep", &Self::alRep),
  Field("atFind1", &Self::atFind1),
  Field("atPrint1", &Self::atPrint1),
  Field("atMonPrint", &Self::atMonPrint),
  Field("atClose1", &Self::atClose1),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atFind1Execute", &Self::atFind1Execute),
  Method("atPrint1Execute", &Self::atPrint1Execute),
  Method("atMonPrintExecute", &Self::atMonPrintExecute),
  Method("atClose1Execute", &Self::atClose1Execute),
  Method("DayGridGetFooterParams", &Self::DayGridGetFooterParams))

namespace {

// FillStates lists this text and GetStateFilter compares against it, so both must use the same
// constant.
const char* const kAllStates = "所有账单";

}  // namespace

void TDayMonthRepForm::FormCreate(TObject* Sender) {
  TIBaseForm::FormCreate(Sender);
  suiPageControl1->SetActivePageIndex(0);
  FillYears(cbYear);
  SelectCurrentMonth(cbYear, cbMon);
}

void TDayMonthRepForm::FormShow(TObject* Sender) {
  TIBaseForm::FormShow(Sender);
  const TDateTime today = Date();
  // A TDateTime counts days, so the default range starts yesterday and ends at 23:59:59 today:
  // shown on the 10th, it covers the 9th and the 10th.
  dtBeginDate->SetDateTime(today - 1);
  dtEndDate->SetDateTime(today + EncodeTime(23, 59, 59, 0));
  FillStates();
  for (TsuiComboBox* counters : {cbFrontID, cbMonFrontID}) FillCounterChoice(counters, FUIf.Connection);
  // Last, because the query reads the dates and combos set above.
  QueryDay();
}

void TDayMonthRepForm::FillStates() {
  for (TsuiComboBox* combo : {cbOrderState, cbMonOrderState}) {
    TStrings* items = combo->Items();
    // FormShow fills the combos each time it runs; without the clearing a second showing would
    // list the states twice.
    items->Clear();
    for (const char* state : {kAllStates, "结账", "消费", "预订", "退单", "取消", "免费", "挂账", "外卖", "挂单", "寄存"})
      items->Add(state);
    combo->SetItemIndex(0);
  }
}

bool TDayMonthRepForm::MonthPageActive() const { return suiPageControl1->ActivePage() == tsMonth; }

String TDayMonthRepForm::GetStateFilter() {
  const String state = (MonthPageActive() ? cbMonOrderState : cbOrderState)->Text();
  return state == kAllStates ? String() : state;
}

String TDayMonthRepForm::GetCounterFilter() { return ChosenCounterSql(MonthPageActive() ? cbMonFrontID : cbFrontID); }

void TDayMonthRepForm::QueryDay() {
  const String state = GetStateFilter();
  asOrderInfo->Close();
  asOrderInfo->SetConnection(FUIf.Connection);
  // Both ends of the range are included, and an empty state adds no condition, so orders of every
  // state are listed.
  asOrderInfo->SQL()->SetText(OrderListSelect() + " where   BeginDatetime>=" +
                              SqlQuoted(DayBegin(dtBeginDate->Date())) + " and BeginDatetime<=" +
                              SqlQuoted(DayEnd(dtEndDate->Date())) +
                              (state.empty() ? String() : " and OrderState=" + SqlQuoted(state)) +
                              GetCounterFilter() + " Order by OrderID ");
  asOrderInfo->Open();
}

bool TDayMonthRepForm::QueryMonth() {
  int year = 0, month = 0;
  // Nothing is closed yet at this point, so a month that cannot be read leaves the earlier list on
  // screen.
  if (!ReadMonth(cbYear, cbMon, year, month)) return false;
  const String state = GetStateFilter();
  asMonthOrderInfo->Close();
  asMonthOrderInfo->SetConnection(FUIf.Connection);
  // BeginDatetime is matched as text: the period, a hyphen and then anything, so the number of
  // days in the month need not be worked out.
  asMonthOrderInfo->SQL()->SetText(OrderListSelect() + " where   BeginDatetime like " +
                                   SqlQuoted(MonthPeriod(year, month) + "-%") +
                                   (state.empty() ? String() : " and OrderState=" + SqlQuoted(state)) +
                                   GetCounterFilter() + " Order by OrderID ");
  asMonthOrderInfo->Open();
  return true;
}

void TDayMonthRepForm::atFind1Execute(TObject*) {
  if (MonthPageActive())
    QueryMonth();
  else
    QueryDay();
}

void TDayMonthRepForm::atClose1Execute(TObject*) { Close(); }

void TDayMonthRepForm::atPrint1Execute(TObject*) { PrintOrderList(this, DayGrid, "日营业报表", FUIf); }

void TDayMonthRepForm::atMonPrintExecute(TObject*) { PrintOrderList(this, MonthGrid, "月营业报表", FUIf); }

void TDayMonthRepForm::DayGridGetFooterParams(TObject* Sender, int, int, TColumnEh* Column, TFont*, TColor&,
                                              TAlignment& Alignment, TGridDrawState, String& Text) {
  // The grid comes from Sender, not from DayGrid, so the handler is not tied to one grid; the cast
  // gives null for a Sender that is no TDBGridEh.
  OrderListFooter(dynamic_cast<TDBGridEh*>(Sender), Column, Alignment, Text);
}
