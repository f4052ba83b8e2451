// The take-away list: the take-away orders of a period, filtered by state
// and by the delivery employee or the customer, with the lines and total of
// the chosen order. From it an order is added, changed, marked delivered,
// cancelled, printed as a kitchen slip or settled.
#pragma once

#include "UBaseForm.h"
#include "UOtherOrderKCForm.h"
#include "Wwdbgrid.h"
#include "skin/SUIButton.h"
#include "skin/SUIPopupMenu.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TToGoMainForm : public TBaseForm {
  QUILLA_CLASS(TToGoMainForm, TBaseForm)
 public:
  explicit TToGoMainForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtBeginTime = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TDateTimePicker* dtEndTime = nullptr;
  TComboBox* cbOrderState = nullptr;
  TRadioButton* r1 = nullptr;
  TRadioButton* r2 = nullptr;
  TEmpComBoxList* cbEmpList = nullptr;
  TwwDBGrid* dbgOrderList = nullptr;
  TwwDBGrid* dbgOrderLines = nullptr;
  TLabel* lbSumTotal = nullptr;
  TLabel* lbMenuNum = nullptr;
  TAction* atAddOrder = nullptr;
  TAction* atEditOrder = nullptr;
  TAction* atCancelOrder = nullptr;
  TAction* atDoOrder = nullptr;
  TAction* atPrintandMoneyBox = nullptr;
  TAction* atFindInfo = nullptr;
  TsuiPopupMenu* pmOrderList = nullptr;

  void SetListTableName(const String& Value) { FListTableName = Value; }
  const String& CurrentOrderID() const { return FOrderID; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atFindInfoExecute(TObject* Sender);
  void atAddOrderExecute(TObject* Sender);
  void atEditOrderExecute(TObject* Sender);
  void atCancelOrderExecute(TObject* Sender);
  void atDoOrderExecute(TObject* Sender);
  void atPrintandMoneyBoxExecute(TObject* Sender);
  void atOKExecute(TObject* Sender);
  void dbgOrderListRowChanged(TObject* Sender);
  void dbgOrderListDblClick(TObject* Sender);
  void dbgOrderListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

 protected:
  TToGoMainForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  // True when the list has a current order that may be changed; otherwise
  // shows the message for a missing or a paid order.
  bool Changeable(const char* Missing);
  // False, with a message naming the state and `Verb`, for an order the
  // checkout closed on account, free or returned.
  bool NotClosedAtCheckout(const char* Verb);
  // Opens the entry window for a new order or to change the current one,
  // searches again and moves to its order.
  void OpenEntry(bool Edit);

  String FListTableName;
  String FOrderID;
};
