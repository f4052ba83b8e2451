/*
 * Lists the held orders that match the typed part of an order id, shows the lines of the row the
 * cursor is on, and leaves that row's id for the caller to read after mrOk. The queries belong to
 * the shared DinDB, so the form borrows AfterScroll of the order query while it is shown and gives
 * it back on closing. Showing, typing and deleting go through OpenHeld, which reopens the query;
 * moving in the grid goes straight to dbgTempOrderAppendRowChanged, which keeps FPickOrderID and
 * the lines in step.
 */
#include "UTempOrderAppendForm.h"

#include "UDinDB.h"
#include "db/JetSql.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TTempOrderAppendForm,
  Field("plTop", &Self::plTop),
  Field("Label1", &Self::Label1),
  Field("etTempAppendOrderID", &Self::etTempAppendOrderID),
  Field("btOK", &Self::btOK),
  Field("btDelete", &Self::btDelete),
  Field("atDelete", &Self::atDelete),
  Field("gbHeld", &Self::gbHeld),
  Field("gbLines", &Self::gbLines),
  Field("dbgTempOrderAppend", &Self::dbgTempOrderAppend),
  Field("dbgOrderList", &Self::dbgOrderList),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("etTempAppendOrderIDChange", &Self::etTempAppendOrderIDChange),
  Method("etTempAppendOrderIDKeyDown", &Self::etTempAppendOrderIDKeyDown),
  Method("dbgTempOrderAppendDblClick", &Self::dbgTempOrderAppendDblClick),
  Method("dbgTempOrderAppendKeyDown", &Self::dbgTempOrderAppendKeyDown),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atDeleteExecute", &Self::atDeleteExecute))

TTempOrderAppendForm::~TTempOrderAppendForm() {
  // After a normal close FHooked is already false. This covers a form destroyed while still
  // hooked, whose handler would otherwise stay in the shared query and point at a dead object.
  if (FHooked && DinDB) DinDB->asOthOrderInfoGD->AfterScroll = FOldAfterScroll;
}

String TTempOrderAppendForm::HeldOrdersSql(const String& Filter) {
  const String t = Trim(Filter);
  // The shop's held orders, each with the counter that has it (机号): the
  // one that recalled it, else the one that held it.
  const String select =
      "select OrderID, OrderState, COEMPID,COEMPName, BeginDatetime, ifnull(TakenBy, HeldBy) as FrontID  from "
      "OrderInfo  where OrderState = " + SqlQuoted(OrderStateHeld);
  if (t.empty()) return select;
  // The typed text is searched for literally: quotes, % and _ included.
  return select + " and OrderID like " + SqlLikePattern(t);
}

void TTempOrderAppendForm::OpenHeld(const String& Filter) {
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  held->Close();
  held->SQL()->SetText(HeldOrdersSql(Filter));
  held->Open();
  FPickOrderID = held->IsEmpty() ? String() : held->FieldByName("OrderID")->AsString();
  // Called directly so the lines are reloaded for an empty result too, without relying on Open to
  // raise AfterScroll.
  dbgTempOrderAppendRowChanged(held);
}

void TTempOrderAppendForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  // Saved once only: a second show while hooked would store the form's own handler as the old one,
  // and closing would then put that back.
  if (!FHooked) {
    FOldAfterScroll = held->AfterScroll;
    held->AfterScroll = TDataSetNotifyEvent(this, &TTempOrderAppendForm::dbgTempOrderAppendRowChanged);
    FHooked = true;
  }
  dbgTempOrderAppend->SetDataSource(DinDB->dsOthOrderInfoGD);
  dbgOrderList->SetDataSource(DinDB->dsOthOrderListFind);
  OpenHeld(etTempAppendOrderID->Text());
  if (etTempAppendOrderID->CanFocus()) etTempAppendOrderID->SetFocus();
}

void TTempOrderAppendForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  if (FHooked) {
    // Restored before the sets are closed, so that closing them can't run this form's handler.
    DinDB->asOthOrderInfoGD->AfterScroll = FOldAfterScroll;
    FHooked = false;
  }
  DinDB->SetOrderSetsActive(false);
}

void TTempOrderAppendForm::etTempAppendOrderIDChange(TObject*) {
  if (!FHooked) return;  // not yet shown
  OpenHeld(etTempAppendOrderID->Text());
}

void TTempOrderAppendForm::etTempAppendOrderIDKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_DOWN) {
    if (dbgTempOrderAppend->CanFocus()) dbgTempOrderAppend->SetFocus();
    Key = 0;
  } else if (Key == VK_RETURN) {
    Key = 0;
    atOKExecute(this);
  }
}

void TTempOrderAppendForm::dbgTempOrderAppendRowChanged(TDataSet*) {
  // Cleared first, so a closed or empty query leaves no id that OK or delete could act on.
  FPickOrderID = "";
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  if (!held->Active()) return;
  if (!held->IsEmpty()) FPickOrderID = held->FieldByName("OrderID")->AsString();
  DinDB->OpenTableOrderLines(FPickTableName, FPickOrderID);
}

void TTempOrderAppendForm::dbgTempOrderAppendDblClick(TObject*) { atOKExecute(this); }

void TTempOrderAppendForm::dbgTempOrderAppendKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) {
    Key = 0;
    atOKExecute(this);
  }
}

void TTempOrderAppendForm::atOKExecute(TObject*) {
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  if (!FPickOrderID.empty() && held->Active() && !held->IsEmpty()) {
    SetModalResult(mrOk);
    return;
  }
  Application->MessageBox("没有找到单据！", "警告", MB_OK | MB_ICONWARNING);
}

void TTempOrderAppendForm::atDeleteExecute(TObject*) {
  if (FPickOrderID.empty()) {
    Application->MessageBox("没有找到单据可以删除！", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  if (Application->MessageBox("确定删除吗？删除将不能恢复！", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  DinDB->DeleteOrder(FPickOrderID);
  OpenHeld("");
}
