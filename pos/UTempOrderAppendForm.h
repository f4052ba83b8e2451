// "提取暂挂单": the held orders, narrowed by a part of the order id, with the
// lines of the chosen one; deletes a held order and hands the chosen id back
// to the cashier window.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "Wwdbgrid.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TTempOrderAppendForm : public TBaseForm {
  QUILLA_CLASS(TTempOrderAppendForm, TBaseForm)
 public:
  explicit TTempOrderAppendForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }
  ~TTempOrderAppendForm() override;

  TPanel* plTop = nullptr;
  TLabel* Label1 = nullptr;
  TsuiEdit* etTempAppendOrderID = nullptr;
  TsuiButton* btOK = nullptr;
  TsuiButton* btDelete = nullptr;
  TAction* atDelete = nullptr;
  TsuiGroupBox* gbHeld = nullptr;
  TsuiGroupBox* gbLines = nullptr;
  TwwDBGrid* dbgTempOrderAppend = nullptr;
  TwwDBGrid* dbgOrderList = nullptr;

  void SetPickTableName(const String& Value) { FPickTableName = Value; }
  void SetPickDefaultNum(int Value) { FPickDefaultNum = Value; }
  // The chosen held order's id; empty when none.
  const String& PickOrderID() const { return FPickOrderID; }

  // The held orders whose id contains Filter (all for an empty one).
  static String HeldOrdersSql(const String& Filter);

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void etTempAppendOrderIDChange(TObject* Sender);
  void etTempAppendOrderIDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgTempOrderAppendRowChanged(TDataSet* DataSet);
  void dbgTempOrderAppendDblClick(TObject* Sender);
  void dbgTempOrderAppendKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void atOKExecute(TObject* Sender);
  void atDeleteExecute(TObject* Sender);

 protected:
  TTempOrderAppendForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  void OpenHeld(const String& Filter);
  String FPickTableName;
  String FPickOrderID;
  int FPickDefaultNum = 1;
  TDataSetNotifyEvent FOldAfterScroll;
  bool FHooked = false;
};
