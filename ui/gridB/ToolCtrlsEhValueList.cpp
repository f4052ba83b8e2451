// The field value list and the notifying data link.
#include "gridB/ToolCtrlsEhValueList.h"

// Keeps a field's values cached and marks them stale through data events. A private data source
// carries the dataset, and the link attached to it passes each event to the base class first, then
// to the callback, which here is DataSetChanged. That only sets FStale; the walk over the records
// waits for the next ValueStrings call, so many changes cost one walk.
void TDataLinkEh::DataEvent(TDataEvent Event, std::intptr_t Info) {
  TDataLink::DataEvent(Event, Info);
  if (OnDataEventNotify) OnDataEventNotify(Event, Info);
}

QUILLA_PUBLISHED(TDatasetFieldValueListEh)

TDatasetFieldValueListEh::TDatasetFieldValueListEh() {
  FValues = std::make_unique<TStringList>();
  FValues->SetCaseSensitive(false);
  // Duplicates are ignored only in a sorted list, so this depends on SetSorted below; of "Paris"
  // and "PARIS" the first one met stays.
  FValues->SetDuplicates(dupIgnore);
  FValues->SetSorted(true);
  FDataSource = std::make_unique<TDataSource>(nullptr);
  FDataLink = std::make_unique<TDataLinkEh>();
  FDataLink->OnDataEventNotify = TDataEventNotifyEh(this, &TDatasetFieldValueListEh::DataSetChanged);
  FDataLink->SetDataSource(FDataSource.get());
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh() {
  // The callback goes first, so that no event raised by the detaching below reaches an object
  // being destroyed.
  FDataLink->OnDataEventNotify = TDataEventNotifyEh();
  FDataSource->SetDataSet(nullptr);
  // FDataSource is declared after FDataLink and thus destroyed before it, so the link must let go
  // of it here.
  FDataLink->SetDataSource(nullptr);
}

void TDatasetFieldValueListEh::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FStale = true;
  FFieldName = Value;
}

void TDatasetFieldValueListEh::SetDataSet(TDataSet* Value) {
  if (Value == FDataSource->DataSet()) return;
  FStale = true;
  FDataSource->SetDataSet(Value);
}

TStrings* TDatasetFieldValueListEh::ValueStrings() {
  if (FStale) RebuildValues();
  return FValues.get();
}

void TDatasetFieldValueListEh::RebuildValues() {
  FValues->Clear();
  TDataSet* ds = DataSet();
  TField* field = ds && ds->Active() ? ds->FindField(FFieldName) : nullptr;
  if (!field) {
    // Staying stale makes the next ValueStrings call try again, for instance once the dataset is
    // open.
    FStale = true;
    return;
  }
  {
    // The walk leaves the dataset at its end; its controls come back also
    // on an error.
    ds->DisableControls();
    struct Enable {
      TDataSet* ds;
      ~Enable() { ds->EnableControls(); }
    } enable{ds};
    for (ds->First(); !ds->Eof(); ds->Next()) FValues->Add(field->AsString());
  }
  // The notices the walk itself caused leave the list fresh.
  FStale = false;
}

void TDatasetFieldValueListEh::DataSetChanged(TDataEvent Event, std::intptr_t) {
  if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) FStale = true;
}
