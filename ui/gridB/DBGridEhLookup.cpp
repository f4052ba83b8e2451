// What a lookup column adds to a grid column: the list it chooses from and
// the special row that stands for a value of its own.
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBLookupGridsEh.h"
#include "gridB/ExtraValueRowEh.h"
#include "gridB/ToolCtrlsEh.h"

void TColumnEh::SetDropDownSpecRow(TSpecRowEh* Value) { FDropDownSpecRow->Assign(Value); }

// A drop-down list that already exists gets the new settings at once; one created later copies
// them in GetDataList.
void TColumnEh::DropDownSpecRowChanged(TObject*) {
  NotifyChanged(false);
  if (auto* list = static_cast<TDBLookupGridEh*>(FDataListGrid.get())) list->SpecialRow()->Assign(FDropDownSpecRow.get());
}

// The drop-down box's own list source wins over the field's lookup dataset. The result is null
// when neither is there, so callers have to test it.
TDataSet* TColumnEh::GetLookupListDataSet() const {
  if (TDataSource* s = FDropDownBox->ListSource(); s && s->DataSet()) return s->DataSet();
  TField* f = GetBoundField();
  return f ? f->LookupDataSet : nullptr;
}

// A record whose key equals the special row's value shows that row whatever the list holds.
// Otherwise ShowIfNotInKeyList decides whether a key without a list record shows it too.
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

// --- the drop-down data grid

void TColumnEh::WatchComponent(TComponent* Component) {
  // The grid is told when the component is destroyed, so that it can drop its reference.
  if (Component && Grid()) Component->FreeNotification(Grid());
}

// The list is built on first use and then kept. It has no owner component: FDataListGrid alone
// holds it.
TCustomDBGridEh* TColumnEh::GetDataList() {
  if (!FDataListGrid) {
    auto list = std::make_unique<TPopupDataGridEh>(nullptr);
    list->SetName("DataList");
    list->SpecialRow()->Assign(FDropDownSpecRow.get());
    FDataListGrid = std::move(list);
  }
  return FDataListGrid.get();
}

TDBLookupGridEhOptions TColumnEh::GetListOptions() {
  return static_cast<TDBLookupGridEh*>(GetDataList())->LookupOptions();
}

void TColumnEh::SetListOptions(TDBLookupGridEhOptions Value) {
  static_cast<TDBLookupGridEh*>(GetDataList())->SetLookupOptions(Value);
}

String TColumnEh::LookupDisplayFields() const {
  if (FLookupDisplayFieldsSet) return FLookupDisplayFields;
  TField* f = GetBoundField();
  return f ? f->LookupResultField : String();
}

void TColumnEh::SetLookupDisplayFields(const String& Value) {
  // Until a value is set, the display fields follow the field's LookupResultField. Assigning that
  // same default keeps them following it; once set, even an empty value stays.
  if (FLookupDisplayFieldsSet || Value != LookupDisplayFields()) {
    FLookupDisplayFields = Value;
    FLookupDisplayFieldsSet = true;
  }
  if (auto* list = static_cast<TDBLookupGridEh*>(FDataListGrid.get())) list->SetListField(Value);
  NotifyChanged(false);
}

void TColumnEh::StepLookupValue(const String& Text, bool Forward) {
  TField* f = GetBoundField();
  TDataSet* list = GetLookupListDataSet();
  if (!f || !list || !list->Active() || !f->DataSet()) return;
  std::vector<TField*> keys;
  f->DataSet()->GetFieldList(keys, f->KeyFields);
  if (keys.empty()) return;
  // With a null first key field, or a key the list does not hold, there is no place to step from,
  // so stepping starts at the first record.
  if (keys.front()->IsNull() ||
      !list->Locate(f->LookupKeyFields, f->DataSet()->FieldValues(f->KeyFields), TLocateOptions{})) {
    list->First();
  } else if (Forward) {
    list->Next();
    // Next sets Eof only when it tries to pass the last record, so stepping wraps: in a list of A,
    // B, C, forward from C gives A, and backward from A gives C.
    if (list->Eof()) list->First();
  } else {
    list->Prior();
    if (list->Bof()) list->Last();
  }
  WriteCellValue(Text, list->FieldValues(f->LookupKeyFields), false);
}

// The drop-down grid's events: Member names the event of the grid.
#define DROP_DOWN_BOX_EVENT(Name, Type, Member)                                   \
  Type TColumnEh::Name() const { return FDataListGrid ? FDataListGrid->Member : Type(); } \
  void TColumnEh::Set##Name(Type Value) { GetDataList()->Member = Value; }

// Reading one of these events before the list exists gives an empty event and creates nothing;
// setting one creates the list to hold it.
DROP_DOWN_BOX_EVENT(OnDropDownBoxCheckButton, TCheckTitleEhBtnEvent, OnCheckButton)
DROP_DOWN_BOX_EVENT(OnDropDownBoxDrawColumnCell, TDrawColumnEhCellEvent, OnDrawColumnCell)
DROP_DOWN_BOX_EVENT(OnDropDownBoxGetCellParams, TGetCellEhParamsEvent, OnGetCellParams)
DROP_DOWN_BOX_EVENT(OnDropDownBoxSortMarkingChanged, TNotifyEvent, OnSortMarkingChanged)
DROP_DOWN_BOX_EVENT(OnDropDownBoxTitleBtnClick, TTitleEhClickEvent, OnTitleBtnClick)

#undef DROP_DOWN_BOX_EVENT
