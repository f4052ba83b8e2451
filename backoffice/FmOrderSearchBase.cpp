#include "FmOrderSearchBase.h"

#include "SalesQuerySupport.h"
#include "UCurrentRow.h"
#include "UDinDB.h"
#include "UShiftHandover.h"
#include "rtl/DateUtils.h"
#include "rtl/FreedMemory.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TOrderSearchBaseForm,
  Field("etOrderID", &Self::etOrderID),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("cbFrontID", &Self::cbFrontID),
  Field("dgOrderInfo", &Self::dgOrderInfo),
  Field("dgTableOrderList", &Self::dgTableOrderList),
  Field("atPrint", &Self::atPrint),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("dgOrderInfoCellClick", &Self::dgOrderInfoCellClick),
  Method("dgOrderInfoKeyDown", &Self::dgOrderInfoKeyDown))

namespace {

const char* const kNoOrder = "--";

}  // namespace

TOrderSearchBaseForm::~TOrderSearchBaseForm() {
  if (!DinDB || !dgOrderInfo || dgOrderInfo->DataSource() != DinDB->dsOrderInfo) return;
  // Every window that lists orders in them opens them again when it shows.
  dgOrderInfo->SetDataSource(nullptr);
  if (dgTableOrderList) dgTableOrderList->SetDataSource(nullptr);
  DinDB->asOrderInfo->Close();
  DinDB->asOrderListFind->Close();
  ReturnFreedMemory();
}

void TOrderSearchBaseForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  dgOrderInfo->SetDataSource(DinDB->dsOrderInfo);
  dgTableOrderList->SetDataSource(DinDB->dsOrderListFind);
  dgOrderInfo->OnKeyDown = TKeyEvent(this, &TOrderSearchBaseForm::dgOrderInfoKeyDown);
  // The lines shown are those of the order highlighted, however it was.
  FCurrentOrder = std::make_unique<TCurrentRowLink>(DinDB->dsOrderInfo, [this] {
    TDataSet* orders = DinDB->asOrderInfo;
    if (!orders->IsEmpty() && orders->FieldByName("OrderID")->AsString() != FOrderID) ShowOrderLines();
  });
}

void TOrderSearchBaseForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  // The orders closed in the last eight calendar days.
  const TDateTime today = Date();
  dtBeginDate->SetDateTime(today - 7);
  dtEndDate->SetDateTime(today + EncodeTime(23, 59, 59, 0));
  FillCounterChoice(cbFrontID, FUIf.Connection);
  SearchChosenCounter();
}

void TOrderSearchBaseForm::atOKExecute(TObject*) { SearchChosenCounter(); }

bool TOrderSearchBaseForm::SearchChosenCounter() {
  DinDB->OrderCounterFilter = ChosenCounterSql(cbFrontID);
  try {
    const bool found = Search();
    DinDB->OrderCounterFilter.clear();
    return found;
  } catch (...) {
    DinDB->OrderCounterFilter.clear();
    throw;
  }
}

bool TOrderSearchBaseForm::ShowFound(bool Found) {
  ShowOrderFields(DinDB->asOrderInfo);
  if (Found) {
    ShowOrderLines();
  } else {
    FOrderID = kNoOrder;
    DinDB->OpenOrderLines(FOrderID);
  }
  return Found;
}

void TOrderSearchBaseForm::ShowOrderLines() {
  TDataSet* orders = DinDB->asOrderInfo;
  if (!orders->Active() || orders->IsEmpty()) return;
  FTableName = orders->FieldByName("TableName6")->AsString();
  FOrderID = orders->FieldByName("OrderID")->AsString();
  DinDB->OpenOrderLines(FOrderID);
}

void TOrderSearchBaseForm::dgOrderInfoCellClick(TColumn*) { ShowOrderLines(); }

void TOrderSearchBaseForm::dgOrderInfoKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  WholeRowHomeEnd(DinDB->asOrderInfo, Key, Shift);
}

void TOrderSearchBaseForm::atPrintExecute(TObject*) {
  TDataSet* orders = DinDB->asOrderInfo;
  if (!orders->Active() || orders->IsEmpty()) {
    Application->MessageBox("订单不存在，不能进行打印操作", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  // The order printed is the one highlighted now, however the highlight
  // moved since a cell was last clicked. Its lines are read again for the
  // list below only when they are another order's: the bill reads its own.
  if (!DinDB->asOrderListFind->Active() || orders->FieldByName("OrderID")->AsString() != FOrderID ||
      orders->FieldByName("TableName6")->AsString() != FTableName)
    ShowOrderLines();
  PreviewOrderBill(this, FUIf, FTableName, FOrderID, PrintState());
}
