/*
 * Prints a dataset that belongs to the caller and totals its ExchangeMoney column. SetTransactions
 * must come before ShowTotal, which shows a zero total while the dataset is missing or closed.
 */
#include "UMemberStoreExitRecRep.h"

#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TMemberStoreExitRecRep,
  Field("qlbBeginDate", &Self::qlbBeginDate),
  Field("qrTitle", &Self::qrTitle),
  Field("SummaryBand1", &Self::SummaryBand1),
  Field("SumMenuNum1", &Self::SumMenuNum1),
  Field("SUMTotalPrice1", &Self::SUMTotalPrice1))

void TMemberStoreExitRecRep::SetTransactions(TDataSet* Transactions) {
  FTransactions = Transactions;
  dcQP->SetDataSet(Transactions);
  // Points the report's own data-bound texts at the dataset dcQP uses.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* text = dynamic_cast<TReportDBText*>(Components(i))) text->SetDataSet(Transactions);
}

void TMemberStoreExitRecRep::ShowTotal() {
  Currency total;
  if (FTransactions && FTransactions->Active()) {
    // Summing moves the cursor of the caller's list, so the bookmark restores its row and disabled
    // controls keep a bound grid from scrolling along.
    TBookmark mark = FTransactions->GetBookmark();
    FTransactions->DisableControls();
    for (FTransactions->First(); !FTransactions->Eof(); FTransactions->Next())
      total += FTransactions->FieldByName("ExchangeMoney")->AsCurrency();
    FTransactions->GotoBookmark(mark);
    FTransactions->EnableControls();
  }
  SUMTotalPrice1->SetCaption(CurrToStrF(total, ffCurrency, 2));
}
