/*
 * Gives four dataset classes one shared helper for filtering, lookup tables and mask checks. A
 * filter handler can be stored first and installed later by PrepareFilter, and DataSetExtrasOf
 * finds the helper from a plain TDataSet pointer.
 */
#include "wwDataSetExtras.h"

#include "wwqbe.h"
#include "wwquery.h"
#include "wwtable.h"

TwwDataSetExtras::TwwDataSetExtras(TDataSet* DataSet, bool Short) : Filter(DataSet, Short), FDataSet(DataSet) {
  // Reads the handler when the event fires, so one assigned after construction still runs.
  Filter.OnFilterEscape = [this](TDataSet* d) {
    if (OnFilterEscape) OnFilterEscape(d);
  };
}

TwwDataSetExtras::~TwwDataSetExtras() { FreeLookupTables(); }

void TwwDataSetExtras::CalcLookupFields() {
  // Prunes the lists first, since the next call opens tables from them.
  DropMissingFieldEntries(FDataSet, LookupFields.get(), LookupLinks.get(), ControlType.get());
  OpenLookupTables(FDataSet, LookupFields.get(), LookupLinks.get(), LookupTables.get());
}

void TwwDataSetExtras::ValidateBeforePost() {
  if (ValidateWithMask) ValidateRecordMasks(FDataSet, OnInvalidValue);
}

void TwwDataSetExtras::FreeLookupTables() {
  // The tables are owned by the dataset; they go now rather than with it.
  while (LookupTables->Count() > 0) {
    auto* table = static_cast<TDataSet*>(LookupTables->Items(LookupTables->Count() - 1));
    // Unlinks the entry before destroying its table, so the list never holds a dangling pointer.
    LookupTables->Delete(LookupTables->Count() - 1);
    delete table;
  }
}

bool TwwDataSetExtras::SetOnFilter(TwwFilterEvent Value, bool Install) {
  OnFilter = Value;
  if (!Install) return true;
  // Clearing the handler uninstalls the callback and always reports success.
  if (!OnFilter) return Filter.InstallFilterCallback(false), true;
  Filter.SetOnFilter([this](TDataSet* d, bool& accept) { OnFilter(d, accept); });
  return Filter.Installed();
}

void TwwDataSetExtras::PrepareFilter() {
  if (!OnFilter) return;
  if (!Filter.Installed()) Filter.SetOnFilter([this](TDataSet* d, bool& accept) { OnFilter(d, accept); });
}

// Returns nullptr for other classes and for a null DataSet.
TwwDataSetExtras* DataSetExtrasOf(TDataSet* DataSet) {
  if (auto* t = dynamic_cast<TwwTable*>(DataSet)) return &t->Extras();
  if (auto* q = dynamic_cast<TwwQuery*>(DataSet)) return &q->Extras();
  if (auto* b = dynamic_cast<TwwQBE*>(DataSet)) return &b->Extras();
  if (auto* p = dynamic_cast<TwwStoredProc*>(DataSet)) return &p->Extras();
  return nullptr;
}
