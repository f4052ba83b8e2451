// The base of every printed report: a window (never shown itself) holding
// the operator's context and a banded report with a page header (a
// right-aligned label at its right), a detail band and a page footer with
// the print time, the page number, the operator and the system's name.
#pragma once

#include "USharedRecords.h"
#include "report/Reports.h"
#include "vcl/Forms.h"

class TRepBaseForm : public TForm {
  QUILLA_CLASS(TRepBaseForm, TForm)
 public:
  explicit TRepBaseForm(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TReport* dcQP = nullptr;
  TReportBand* PageHeaderBand1 = nullptr;
  TReportLabel* qlbRightHeader = nullptr;
  TReportBand* DetailBand1 = nullptr;
  TReportBand* PageFooterBand1 = nullptr;
  TReportLabel* qlbPrintTimeCaption = nullptr;
  TReportSysData* qsdPrintTime = nullptr;
  TReportSysData* qsdPageNumber = nullptr;
  TReportLabel* qlbPageWord = nullptr;
  TReportLabel* qlbUserCaption = nullptr;
  TReportLabel* qlbUserName = nullptr;
  TReportLabel* qlbPrintSys = nullptr;

  void SetUIf(const TUIf& UIf) { FUIf = UIf; }
  void GetUIf(TUIf& UIf) const { UIf = FUIf; }
  const TUIf& UIf() const { return FUIf; }

  // The report's title and footer texts; runs before every layout of dcQP,
  // since the report window itself is never shown.
  void FormShow(TObject* Sender);
  // Lays the report out and shows it in the preview window.
  void Preview();

 protected:
  TRepBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}
  // The label that carries the report's title, when the report has one.
  virtual TReportLabel* TitleLabel() const { return nullptr; }

  TUIf FUIf;
};
