// The in-shop and left-shop details: the orders opened in a date range that
// are still open, or that are no longer open, each list with its count and
// the sums of guests, amounts due and amounts paid below it; the list of the
// active page is printed through the grid print preview.
#pragma once

#include "UIBaseForm.h"
#include "db/ADODB.h"
#include "gridB/DBGridEh.h"
#include "skin/SUIButton.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TOnOrOffRepForm : public TIBaseForm {
  QUILLA_CLASS(TOnOrOffRepForm, TIBaseForm)
 public:
  explicit TOnOrOffRepForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asOnOrderInfo = nullptr;
  TADOQuery* asOffOrderInfo = nullptr;
  TDataSource* dsOnOrderInfo = nullptr;
  TDataSource* dsOffOrderInfo = nullptr;
  TsuiPageControl* suiPageControl1 = nullptr;
  TsuiTabSheet* tsOn = nullptr;
  TsuiTabSheet* tsOff = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TDateTimePicker* dtBeginDateOFF = nullptr;
  TDateTimePicker* dtEndDateOFF = nullptr;
  TDBGridEh* OnGrid = nullptr;
  TDBGridEh* OffGrid = nullptr;
  TsuiButton* btOnFind = nullptr;
  TsuiButton* btOnPrint = nullptr;
  TsuiButton* btOnClose = nullptr;
  TsuiButton* btOffFind = nullptr;
  TsuiButton* btOffPrint = nullptr;
  TsuiButton* btOffClose = nullptr;
  TActionList* alRep = nullptr;
  TAction* atFind1 = nullptr;
  TAction* atPrint1 = nullptr;
  TAction* atClose1 = nullptr;

  void FormShow(TObject* Sender);
  void suiPageControl1Change(TObject* Sender);
  void atFind1Execute(TObject* Sender);
  void atPrint1Execute(TObject* Sender);
  void atClose1Execute(TObject* Sender);
  void OnGridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                             TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text);
  void OffGridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                              TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text);

  // Queries the list of the active page.
  void Query();

 protected:
  TOnOrOffRepForm(TComponent* AOwner, TFormLayer) : TIBaseForm(AOwner, FormLayer) {}

 private:
  bool OffPageActive() const;
};
