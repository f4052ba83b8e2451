// What the two order searches share: the order number and the period typed
// above a list of orders, the lines of the chosen order below it, and the
// bill detail of the chosen order printed with its state in the title.
#pragma once

#include <memory>

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/DBGrids.h"
#include "vcl/StdCtrls.h"

class TOrderSearchBaseForm : public TBaseForm {
  QUILLA_CLASS(TOrderSearchBaseForm, TBaseForm)
 public:
  explicit TOrderSearchBaseForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }
  // The lists the window showed live in the data module: closed with it,
  // and the memory of their rows (a year's orders) given back.
  ~TOrderSearchBaseForm() override;

  TsuiEdit* etOrderID = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TsuiComboBox* cbFrontID = nullptr;
  TDBGrid* dgOrderInfo = nullptr;
  TDBGrid* dgTableOrderList = nullptr;
  TAction* atPrint = nullptr;

  // The chosen order's id, "--" when there is none, and its table.
  const String& OrderID() const { return FOrderID; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void dgOrderInfoCellClick(TColumn* Column);
  void dgOrderInfoKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

  // Looks the orders up; true when orders were found.
  virtual bool Search() { return false; }
  // Search() for the counter chosen.
  bool SearchChosenCounter();
  // Takes the current order of the list as the chosen one and lists its lines.
  void ShowOrderLines();

 protected:
  TOrderSearchBaseForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
  // The state word the bill detail is titled with.
  virtual String PrintState() { return String(); }
  // After a search: the lines of the first order found, or none.
  bool ShowFound(bool Found);

  String FOrderID = "--";

 private:
  std::unique_ptr<TDataLink> FCurrentOrder;
};
