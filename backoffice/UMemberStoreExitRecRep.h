// The printed list of member-card transactions: the period, one line per
// listed transaction, their count and their total.
#pragma once

#include "FmRepBase.h"

class TMemberStoreExitRecRep : public TRepBaseForm {
  QUILLA_CLASS(TMemberStoreExitRecRep, TRepBaseForm)
 public:
  explicit TMemberStoreExitRecRep(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TReportLabel* qlbBeginDate = nullptr;
  TReportLabel* qrTitle = nullptr;
  TReportBand* SummaryBand1 = nullptr;
  TReportLabel* SumMenuNum1 = nullptr;
  TReportLabel* SUMTotalPrice1 = nullptr;

  // Prints the rows of `Transactions` (the window's list).
  void SetTransactions(TDataSet* Transactions);
  // Puts the total of the printed transactions into SUMTotalPrice1: the sum
  // of exactly the listed rows, so that the total is that of the lines.
  void ShowTotal();

 protected:
  TMemberStoreExitRecRep(TComponent* AOwner, TFormLayer) : TRepBaseForm(AOwner, FormLayer) {}
  TReportLabel* TitleLabel() const override { return qrTitle; }

 private:
  TDataSet* FTransactions = nullptr;
};
