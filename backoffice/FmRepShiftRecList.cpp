/*
 * Points the handover list report at the dataset whose rows it prints.
 */
#include "FmRepShiftRecList.h"

QUILLA_PUBLISHED(TRepShiftRecListForm,
  Field("qrTitle", &Self::qrTitle),
  Field("qlbShiftEMPName", &Self::qlbShiftEMPName),
  Field("qlbBeginEndTime", &Self::qlbBeginEndTime))

void TRepShiftRecListForm::SetDataSet(TDataSet* Set) {
  dcQP->SetDataSet(Set);
  // Columns are found by their type among the form's components, so a new one needs no code here.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* t = dynamic_cast<TReportDBText*>(Components(i))) t->SetDataSet(Set);
}
