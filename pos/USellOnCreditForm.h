// The bills put on account: found by bill number or by the period they were
// put on account in, with the lines of the chosen bill. A bill is printed as
// its detail report or settled through the checkout dialog.
#pragma once

#include <memory>

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/DBGrids.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TSellOnCreditForm : public TBaseForm {
  QUILLA_CLASS(TSellOnCreditForm, TBaseForm)
 public:
  explicit TSellOnCreditForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* etOrderID = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TDBGrid* dgOrderInfo = nullptr;
  TDBGrid* dgTableOrderList = nullptr;
  TPopupMenu* pmOrderInfo = nullptr;
  TAction* atPrint = nullptr;
  TAction* atAppendCheckOutOrder = nullptr;

  // The chosen bill's order id, "--" when there is none.
  const String& OrderID() const { return FOrderID; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void atAppendCheckOutOrderExecute(TObject* Sender);
  void dgOrderInfoCellClick(TColumn* Column);
  void dgOrderInfoDblClick(TObject* Sender);
  void dgOrderInfoKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

  // Looks the bills up by the typed number, else by the period; true when
  // bills were found.
  bool Search();
  // Takes the current bill of the list as the chosen one and lists its lines.
  void SelectCurrent();

 protected:
  TSellOnCreditForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  // Takes the list's current bill as the chosen one; when the list is
  // empty shows Message as a warning and answers false.
  bool TakeCurrentBill(const char* Message);

  String FOrderID = "--";
  bool FMakeInvoice = false;
  bool FPrintOrder = false;
  bool FIsPreferential = false;
  bool FIsDiscount = false;
  std::unique_ptr<TDataLink> FCurrentBill;
};
