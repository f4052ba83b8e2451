// The printed figures of the handover being made (交班管理's current page):
// the operator and the period in the page header, then each amount of the
// page on a line of its own, for the drawer to be counted against.
#pragma once

#include "FmRepBase.h"

class TRepShiftCurrentForm : public TRepBaseForm {
  QUILLA_CLASS(TRepShiftCurrentForm, TRepBaseForm)
 public:
  explicit TRepShiftCurrentForm(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TReportLabel* qrTitle = nullptr;
  TReportLabel* qlbShiftEMPName = nullptr;
  TReportLabel* qlbBeginEndTime = nullptr;
  TReportLabel* qlbUpShiftSum = nullptr;
  TReportLabel* qlbCashIncome = nullptr;
  TReportLabel* qlbBookMoney = nullptr;
  TReportLabel* qlbTokenIncome = nullptr;
  TReportLabel* qlbCreditCardIncome = nullptr;
  TReportLabel* qlbStoreMoney = nullptr;
  TReportLabel* qlbRefundment = nullptr;
  TReportLabel* qlbMemberCardInCome = nullptr;
  TReportLabel* qlbBusinessSum = nullptr;
  TReportLabel* qlbCheckAccount = nullptr;
  TReportLabel* qlbOnCredit = nullptr;
  TReportLabel* qlbBusinessSumUp = nullptr;
  TReportLabel* qlbBusinessSumDown = nullptr;
  TReportLabel* qlbShiftSum = nullptr;
  TReportLabel* qlbMomeInfo = nullptr;

 protected:
  TRepShiftCurrentForm(TComponent* AOwner, TFormLayer) : TRepBaseForm(AOwner, FormLayer) {}
  TReportLabel* TitleLabel() const override { return qrTitle; }
};
