// The printed list of handovers: one line per row of the handover list,
// with the operator and the period in the page header.
#pragma once

#include "FmRepBase.h"
#include "db/DB.h"

class TRepShiftRecListForm : public TRepBaseForm {
  QUILLA_CLASS(TRepShiftRecListForm, TRepBaseForm)
 public:
  explicit TRepShiftRecListForm(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TReportLabel* qrTitle = nullptr;
  TReportLabel* qlbShiftEMPName = nullptr;
  TReportLabel* qlbBeginEndTime = nullptr;

  // The report and each of its columns print the rows of Set.
  void SetDataSet(TDataSet* Set);

 protected:
  TRepShiftRecListForm(TComponent* AOwner, TFormLayer) : TRepBaseForm(AOwner, FormLayer) {}
  TReportLabel* TitleLabel() const override { return qrTitle; }
};
