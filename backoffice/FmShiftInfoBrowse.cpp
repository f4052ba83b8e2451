/*
 * Points each TsuiDBEdit among the form's components at the handover list's data source when the
 * form is shown, and finds such an edit by its column name.
 */
#include "FmShiftInfoBrowse.h"

#include "UDinDB.h"

QUILLA_PUBLISHED(TShiftInfoBrowseForm,
  Method("FormShow", &Self::FormShow))

void TShiftInfoBrowseForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  btOK->SetVisible(false);
  // The edits are bound to the module's handover list.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* e = dynamic_cast<TsuiDBEdit*>(Components(i))) e->SetDataSource(DinDB->dsShiftInfoFind);
}

TsuiDBEdit* TShiftInfoBrowseForm::EditOf(const String& Field) const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* e = dynamic_cast<TsuiDBEdit*>(Components(i)); e && e->DataField() == Field) return e;
  // Null tells the caller that no edit is bound to this column.
  return nullptr;
}
