// Vouchers: the vouchers issued in a period and the records of their use,
// each list with its count and sum below it. Vouchers are added, changed
// and deleted here; use records only deleted. Either list is printed
// through the grid print preview.
#pragma once

#include "UIBaseForm.h"
#include "gridB/DBGridEh.h"
#include "skin/SUIButton.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TTakenIncomForm : public TIBaseForm {
  QUILLA_CLASS(TTakenIncomForm, TIBaseForm)
 public:
  explicit TTakenIncomForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiPageControl* pcTakenIncom = nullptr;
  TsuiTabSheet* tsTakenIncom = nullptr;
  TsuiTabSheet* tsTakenIncomRec = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TDateTimePicker* dtBeginDateRec = nullptr;
  TDateTimePicker* dtEndDateRec = nullptr;
  TDBGridEh* TakenIncomTableGrid = nullptr;
  TDBGridEh* TakenIncomTableRecGrid = nullptr;
  TActionList* alTakenIncom = nullptr;
  TAction* atFind1 = nullptr;
  TAction* atClose1 = nullptr;
  TAction* atPrint1 = nullptr;
  TAction* atAdd = nullptr;
  TAction* atEdit = nullptr;
  TAction* atDelete = nullptr;
  TAction* atDeleteTRec = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void pcTakenIncomChange(TObject* Sender);
  void atFind1Execute(TObject* Sender);
  void atClose1Execute(TObject* Sender);
  void atPrint1Execute(TObject* Sender);
  void atAddExecute(TObject* Sender);
  void atEditExecute(TObject* Sender);
  void atDeleteExecute(TObject* Sender);
  void atDeleteTRecExecute(TObject* Sender);
  void TakenIncomTableGridDblClick(TObject* Sender);
  void GridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                           TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text);

  // The number proposed for the next voucher: one above the largest
  // numeric voucher number, 1 when there is none.
  int NextTokenID();

 protected:
  TTakenIncomForm(TComponent* AOwner, TFormLayer) : TIBaseForm(AOwner, FormLayer) {}
};
