/*
 * Splits the orders opened in a date range into those still open and those no longer open, one
 * page for each. Query does the work for both: the active page decides which dataset, which pair
 * of dates and which comparison it uses. It runs when the form shows, when the page changes and
 * when the find action is executed. Printing picks its grid and title by the same test of the
 * active page.
 */
#include "FmOnOrOffRep.h"

#include "SalesQuerySupport.h"
#include "UDinDB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TOnOrOffRepForm,
  Field("asOnOrderInfo", &Self::asOnOrderInfo),
  Field("asOffOrderInfo", &Self::asOffOrderInfo),
  Field("dsOnOrderInfo", &Self::dsOnOrderInfo),
  Field("dsOffOrderInfo", &Self::dsOffOrderInfo),
  Field("suiPageControl1", &Self::suiPageControl1),
  Field("tsOn", &Self::tsOn),
  Field("tsOff", &Self::tsOff),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("dtBeginDateOFF", &Self::dtBeginDateOFF),
  Field("dtEndDateOFF", &Self::dtEndDateOFF),
  Field("OnGrid", &Self::OnGrid),
  Field("OffGrid", &Self::OffGrid),
  Field("btOnFind", &Self::btOnFind),
  Field("btOnPrint", &Self::btOnPrint),
  Field("btOnClose", &Self::btOnClose),
  Field("btOffFind", &Self::btOffFind),
  Field("btOffPrint", &Self::btOffPrint),
  Field("btOffClose", &Self::btOffClose),
  Field("alRep", &Self::alRep),
  Field("atFind1", &Self::atFind1),
  Field("atPrint1", &Self::atPrint1),
  Field("atClose1", &Self::atClose1),
  Method("FormShow", &Self::FormShow),
  Method("suiPageControl1Change", &Self::suiPageControl1Change),
  Method("atFind1Execute", &Self::atFind1Execute),
  Method("atPrint1Execute", &Self::atPrint1Execute),
  Method("atClose1Execute", &Self::atClose1Execute),
  Method("OnGridGetFooterParams", &Self::OnGridGetFooterParams),
  Method("OffGridGetFooterParams", &Self::OffGridGetFooterParams))

void TOnOrOffRepForm::FormShow(TObject* Sender) {
  TIBaseForm::FormShow(Sender);
  const TDateTime today = Date();
  // Both pages start with the same range, from yesterday to 23:59:59 today, but keep their own
  // pickers, so changing one range leaves the other alone.
  for (TDateTimePicker* begin : {dtBeginDate, dtBeginDateOFF}) begin->SetDateTime(today - 1);
  for (TDateTimePicker* end : {dtEndDate, dtEndDateOFF}) end->SetDateTime(today + EncodeTime(23, 59, 59, 0));
  Query();
  suiPageControl1->SetActivePage(tsOn);
}

bool TOnOrOffRepForm::OffPageActive() const { return suiPageControl1->ActivePage() == tsOff; }

void TOnOrOffRepForm::Query() {
  // The page is read once, so the dataset, the dates and the condition cannot come from different
  // pages.
  const bool off = OffPageActive();
  TADOQuery* list = off ? asOffOrderInfo : asOnOrderInfo;
  const TDateTime begin = (off ? dtBeginDateOFF : dtBeginDate)->Date();
  const TDateTime end = (off ? dtEndDateOFF : dtEndDate)->Date();
  list->Close();
  list->SetConnection(FUIf.Connection);
  // Both lists compare with the same OrderStateOpen, one for equal and one for unequal, so over
  // the same dates an order that has a state falls into exactly one of them. A row whose state is
  // null would match neither comparison.
  list->SQL()->SetText(OrderListSelect() + " where   BeginDatetime>=" + SqlQuoted(DayBegin(begin)) +
                       " and BeginDatetime<=" + SqlQuoted(DayEnd(end)) + (off ? " and OrderState<>" : " and OrderState=") +
                       SqlQuoted(OrderStateOpen) + " Order by OrderID ");
  list->Open();
}

void TOnOrOffRepForm::suiPageControl1Change(TObject*) {
  // The form file turns the pages while it loads, before the window has a
  // connection to query on.
  if (FUIf.Connection) Query();
}

void TOnOrOffRepForm::atFind1Execute(TObject*) { Query(); }

void TOnOrOffRepForm::atClose1Execute(TObject*) { Close(); }

void TOnOrOffRepForm::atPrint1Execute(TObject*) {
  if (OffPageActive())
    PrintOrderList(this, OffGrid, "离店消费明细", FUIf);
  else
    PrintOrderList(this, OnGrid, "在店消费明细", FUIf);
}

// Sender supplies the grid, so this handler and the one below do the same work for their two
// grids.
void TOnOrOffRepForm::OnGridGetFooterParams(TObject* Sender, int, int, TColumnEh* Column, TFont*, TColor&,
                                            TAlignment& Alignment, TGridDrawState, String& Text) {
  OrderListFooter(dynamic_cast<TDBGridEh*>(Sender), Column, Alignment, Text);
}

void TOnOrOffRepForm::OffGridGetFooterParams(TObject* Sender, int, int, TColumnEh* Column, TFont*, TColor&,
                                             TAlignment& Alignment, TGridDrawState, String& Text) {
  OrderListFooter(dynamic_cast<TDBGridEh*>(Sender), Column, Alignment, Text);
}
