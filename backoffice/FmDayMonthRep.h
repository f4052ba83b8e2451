// The day and month reports: the orders opened in a date range or in one
// month, of every state or of one, with their count and the sums of guests,
// amounts due and amounts paid below each list; either list is printed
// through the grid print preview.
#pragma once

#include "UIBaseForm.h"
#include "db/ADODB.h"
#include "gridB/DBGridEh.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TDayMonthRepForm : public TIBaseForm {
  QUILLA_CLASS(TDayMonthRepForm, TIBaseForm)
 public:
  explicit TDayMonthRepForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asOrderInfo = nullptr;
  TADOQuery* asMonthOrderInfo = nullptr;
  TDataSource* dsOrderInfo = nullptr;
  TDataSource* dsMonthOrderInfo = nullptr;
  TsuiPageControl* suiPageControl1 = nullptr;
  TsuiTabSheet* tsDay = nullptr;
  TsuiTabSheet* tsMonth = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TsuiComboBox* cbOrderState = nullptr;
  TsuiComboBox* cbYear = nullptr;
  TsuiComboBox* cbMon = nullptr;
  TsuiComboBox* cbMonOrderState = nullptr;
  TsuiComboBox* cbFrontID = nullptr;
  TsuiComboBox* cbMonFrontID = nullptr;
  TDBGridEh* DayGrid = nullptr;
  TDBGridEh* MonthGrid = nullptr;
  TsuiButton* btDayFind = nullptr;
  TsuiButton* btDayPrint = nullptr;
  TsuiButton* btDayClose = nullptr;
  TsuiButton* btMonFind = nullptr;
  TsuiButton* btMonPrint = nullptr;
  TsuiButton* btMonClose = nullptr;
  TActionList* alRep = nullptr;
  TAction* atFind1 = nullptr;
  TAction* atPrint1 = nullptr;
  TAction* atMonPrint = nullptr;
  TAction* atClose1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atFind1Execute(TObject* Sender);
  void atPrint1Execute(TObject* Sender);
  void atMonPrintExecute(TObject* Sender);
  void atClose1Execute(TObject* Sender);
  void DayGridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                              TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text);

  // Both state combos: "所有账单" and the order states, "所有账单" chosen.
  void FillStates();
  // The state of the active page's combo; empty for "所有账单".
  String GetStateFilter();
  // The condition of the active page's counter choice.
  String GetCounterFilter();
  void QueryDay();
  // False (after a warning) when the year or month typed is no month.
  bool QueryMonth();

 protected:
  TDayMonthRepForm(TComponent* AOwner, TFormLayer) : TIBaseForm(AOwner, FormLayer) {}

 private:
  bool MonthPageActive() const;
};
