// The sales charts: the turnover or the guests of each day of a date range,
// or of each month of a month range, drawn as a line; a chart is printed or
// saved as a bitmap file.
#pragma once

#include <map>

#include "UIBaseForm.h"
#include "chart/Chart.h"
#include "db/ADODB.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/CommDlg.h"
#include "vcl/StdCtrls.h"

class TCountPicRepForm : public TIBaseForm {
  QUILLA_CLASS(TCountPicRepForm, TIBaseForm)
 public:
  explicit TCountPicRepForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asOrderInfo = nullptr;
  TsuiPageControl* suiPageControl1 = nullptr;
  TsuiTabSheet* tsDay = nullptr;
  TsuiTabSheet* tsMonth = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TsuiRadioButton* RDC1 = nullptr;
  TsuiRadioButton* RDC2 = nullptr;
  TsuiCheckBox* cbD3D = nullptr;
  TChart* DaySellRep = nullptr;
  TLineSeries* Series1 = nullptr;
  TsuiComboBox* cbYearB = nullptr;
  TsuiComboBox* cbMonB = nullptr;
  TsuiComboBox* cbYearE = nullptr;
  TsuiComboBox* cbMonE = nullptr;
  TsuiRadioButton* RMC1 = nullptr;
  TsuiRadioButton* RMC2 = nullptr;
  TsuiCheckBox* cbM3D = nullptr;
  TChart* MonSellRep = nullptr;
  TLineSeries* Series4 = nullptr;
  TsuiButton* suiButton4 = nullptr;
  TsuiButton* suiButton5 = nullptr;
  TSavePictureDialog* SavePicD = nullptr;
  TActionList* alRep = nullptr;
  TAction* atFind1 = nullptr;
  TAction* atPrint1 = nullptr;
  TAction* atMonPrint = nullptr;
  TAction* atClose1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void atFind1Execute(TObject* Sender);
  void atClose1Execute(TObject* Sender);
  void atMonPrintExecute(TObject* Sender);
  void btPrintClick(TObject* Sender);
  void cbD3DClick(TObject* Sender);
  void cbM3DClick(TObject* Sender);
  void suiButton4Click(TObject* Sender);
  void suiButton5Click(TObject* Sender);

  void DrawDayChart();
  // False (after a warning) when a year or month typed is no month.
  bool DrawMonthChart();

 protected:
  TCountPicRepForm(TComponent* AOwner, TFormLayer) : TIBaseForm(AOwner, FormLayer) {}

 private:
  // The turnover (amount due of the settled orders) or the guests of the
  // orders opened in each period from First to Last, periods being the
  // texts the stored opening times begin with ("yyyy-MM-dd" or "yyyy-MM-"),
  // all of the same length: one statement over the whole span. A period
  // without orders has no entry.
  std::map<String, double> PeriodSums(const String& First, const String& Last, bool Turnover);
  void SaveChart(TChart* Chart);
};
