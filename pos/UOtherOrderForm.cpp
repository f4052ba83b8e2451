#include "UOtherOrderForm.h"

#include <memory>

#include "UDinDB.h"
#include "UOrderLineDialogs.h"
#include "UShopServer.h"
#include "UOthCheckOutForm.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TOtherOrderForm,
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("FormClose", &Self::FormClose),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atAddMenuExecute", &Self::atAddMenuExecute))

void TOtherOrderForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  DinDB->asTypeMenuList->Close();
  DinDB->asTypeMenuList->Open();
  InitOrder();
  ShowSum();
}

void TOtherOrderForm::InitOrder() {
  FMoment = ShopNow(DinDB->ADOMainC);
  FOrderID = FreeOrderIDOn(DinDB->ADOMainC, FMoment, FOrderID);
  etOrderID->SetText(FOrderID);
  DinDB->SetMenuListsActive(true);
  DinDB->OpenTableOrderLines(FOrderTableName, FOrderID);
  etOrderNum->SetValue(FDefaultNum);
  if (etMenuID->CanFocus()) etMenuID->SetFocus();
  etOrderMeno->SetText("Harvo系统开单");
  // A code typed and never added belongs to the customer just served.
  ClearDishEntry();
  lbSumTotal->SetCaption("0.00");
  lbMenuNum->SetCaption("0");
}

void TOtherOrderForm::StoreMenu() {
  CollapseDishes();
  // A new order's head and its first line are one unit of work; a write
  // the store refuses is undone and the cashier is told why.
  const bool stored = WriteOrTellNotBooked(Caption(), [&] {
    DinDB->StoreOrderWrites(FOrderTableName, FOrderID, [&] {
      if (!DinDB->HasOrderLines()) {
        // The id stays the one shown unless a head of it was stored since.
        DinDB->NewOrderInfo(FTableName, 0, Currency(), Currency(), FDefaultNum, "消费", etOrderMeno->Text(), 0, 0, 0,
                            FUIf.EMPID, FMoment);
        FOrderID = TDinDB::OrderIDAt(FMoment);
        etOrderID->SetText(FOrderID);
      }
      DinDB->AddOrderLine(FOrderTableName, FOrderID, FMenu, FTableName);
    });
  });
  if (stored) {
    ShowSum();
    ClearDishEntry();
  }
}

void TOtherOrderForm::atOKExecute(TObject*) {
  if (!DinDB->HasOrderLines()) {
    Application->MessageBox("没有消费内容，请输入！", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  if (!DinDB->OpenOrderInfo(FOrderTableName, FOrderID)) {
    Application->MessageBox("订单:[" + FOrderID + "] 不存在，不能进行结账操作", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  // The order is settled with the remark it shows, which may have been
  // typed after its first dish made the head.
  WriteOrderRemark(DinDB->asOthOrderInfo, etOrderMeno->Text());
  std::unique_ptr<TOthCheckOutForm> checkout(new TOthCheckOutForm(Application));
  checkout->SetUIf(FUIf);
  checkout->SetCheckTableName(FOrderTableName);
  checkout->SetCheckOrderID(FOrderID);
  checkout->etMemoInfo->SetText(etOrderMeno->Text());
  checkout->SetTableName(FTableName);
  checkout->SetSubTableName(FSubTableName);
  checkout->SetDefaultNum(FDefaultNum);
  checkout->SetLinesDataSet(DinDB->asOthOrderListFind);
  checkout->SetCaption(Caption() + "[结账]");
  checkout->suBaseForm->SetCaption(Caption() + "[结账]");
  if (checkout->ShowModal() == mrOk) InitOrder();
}

// Printing has no effect here: the order is printed by the checkout.
void TOtherOrderForm::atPrintExecute(TObject*) {}

void TOtherOrderForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (DinDB->asOthOrderListFind->Active()) DinDB->DeleteOrder(FOrderID);
}

void TOtherOrderForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  DinDB->SetMenuSetsActive(false);
  DinDB->SetOrderSetsActive(false);
}
