// What a lookup column adds to a grid column: the list it chooses from and
// the special row that stands for a value of its own.
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"
#include "gridB/ExtraValueRowEh.h"
#include "gridB/ToolCtrlsEh.h"

void TColumnEh::SetDropDownSpecRow(TSpecRowEh* Value) { FDropDownSpecRow->Assign(Value); }

void TColumnEh::DropDownSpecRowChanged(TObject*) { NotifyChanged(false); }

TDataSet* TColumnEh::GetLookupListDataSet() const {
  if (TDataSource* s = FDropDownBox->ListSource(); s && s->DataSet()) return s->DataSet();
  TField* f = GetBoundField();
  return f ? f->LookupDataSet : nullptr;
}

bool TColumnEh::ShowsSpecRow() const {
  TField* f = GetBoundField();
  if (!f || f->FieldKind != fkLookup || !FDropDownSpecRow->Visible() || !f->DataSet()) return false;
  if (!f->KeyFields.empty() && VariantsEqual(f->DataSet()->FieldValues(f->KeyFields), FDropDownSpecRow->Value()))
    return true;
  if (!FDropDownSpecRow->ShowIfNotInKeyList()) return false;
  // The key found its record in an open list when the lookup has a value.
  TDataSet* list = f->LookupDataSet;
  const bool keyExists = list && list->Active() && !f->Value().IsNull();
  return !keyExists;
}
