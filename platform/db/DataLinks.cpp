// TDataSource and the data links: how controls and detail datasets hear of
// a dataset's changes and read its records.
#include <algorithm>

#include "DB.h"

// ===========================================================================
// TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Each loop here walks a copy of FLinks, because SetDataSource(nullptr) erases the link from
// FLinks through RemoveDataLink and would break an iterator over the live list.
TDataSource::~TDataSource() {
  for (TDataLink* l : std::vector<TDataLink*>(FLinks)) l->SetDataSource(nullptr);
  if (FDataSet) FDataSet->RegisterDataSource(this, false);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The dataset is going away, so nothing is unregistered from it; the pointer is dropped and
  // deUpdateState then finds State() dsInactive, which turns the links off.
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    DataEvent(deUpdateState, 0);
  }
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // A detail dataset whose master chain already leads to this source cannot become its dataset, or
  // each event would travel round the loop.
  if (Value && Value->IsLinkedTo(this)) DatabaseError("Circular datalinks are not allowed", this);
  if (FDataSet) {
    FDataSet->RegisterDataSource(this, false);
    FDataSet->RemoveFreeNotification(this);
  }
  // From one open dataset to another the links go inactive first, as a
  // close and an open would: each lets go of the old dataset's fields and
  // records and binds to the new one's.
  if (Value && FLastState != dsInactive) {
    // This also sets FLastState back to dsInactive, so the last event of the method counts as an
    // opening and fires OnDataChange for the new dataset.
    FDataSet = nullptr;
    DataEvent(deUpdateState, 0);
  }
  FDataSet = Value;
  if (FDataSet) {
    FDataSet->RegisterDataSource(this, true);
    FDataSet->FreeNotification(this);
  }
  DataEvent(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  DataEvent(deUpdateState, 0);
}

// A disabled source reports dsInactive, so its links behave as if the dataset were closed.
TDataSetState TDataSource::State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }

// With AutoEdit off, or in a state other than dsBrowse, nothing happens; the caller learns the
// outcome from the state, not from here.
void TDataSource::Edit() {
  if (AutoEdit && FDataSet && FDataSet->State() == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
  return DataSet && FDataSet && (FDataSet == DataSet || FDataSet->IsLinkedTo(DataSet->MasterSource()));
}

void TDataSource::AddDataLink(TDataLink* Link) {
  FLinks.push_back(Link);
  Link->FDataSource = this;
  // A link joining a dataset that is already open becomes active at once, without waiting for the
  // next event.
  Link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
  auto it = std::find(FLinks.begin(), FLinks.end(), Link);
  if (it != FLinks.end()) FLinks.erase(it);
  // The pointer is cleared before UpdateState, which then works out "inactive" and lets the link
  // drop what it held of the dataset.
  Link->FDataSource = nullptr;
  Link->UpdateState();
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    TDataSetState st = State();
    bool wasActive = FLastState != dsInactive;
    bool changed = st != FLastState;
    // The new state is stored before the links hear of it, so an event raised from inside a
    // handler is judged by the new state.
    FLastState = st;
    // Links are told even when the state is the same, and before OnStateChange, so that handler
    // finds them up to date.
    for (TDataLink* l : std::vector<TDataLink*>(FLinks)) l->DataEvent(deUpdateState, 0);
    if (changed) OnStateChange(this);
    if (!wasActive && st != dsInactive) OnDataChange(this, nullptr);
    return;
  }
  // Apart from deUpdateState, events stop here while the source is disabled or its links were last
  // told it is inactive.
  if (!FEnabled || FLastState == dsInactive) return;
  for (TDataLink* l : std::vector<TDataLink*>(FLinks)) l->DataEvent(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      // Info carries the changed TField, or 0 when the whole record changed.
      OnDataChange(this, reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      OnUpdateData(this);
      break;
    default:
      break;
  }
}

// ===========================================================================
// TDataLink

TDataLink::~TDataLink() {
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (Value) Value->AddDataLink(this);
  else UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  UpdateState();
}

// ActiveChanged and EditingChanged run on a change of the flag, not on each call. The window is
// placed before ActiveChanged, so derived code can read rows from there.
void TDataLink::UpdateState() {
  bool active = FDataSource && FDataSource->State() != dsInactive;
  if (active != FActive) {
    FActive = active;
    FFirst = 0;
    if (active) AdjustWindow();
    ActiveChanged();
  }
  // The state is read after ActiveChanged, whose derived code may have moved it. Typing a search
  // key (dsSetKey) counts as editing.
  TDataSetState st = FDataSource ? FDataSource->State() : dsInactive;
  bool editing = active && !FReadOnly && (st == dsEdit || st == dsInsert || st == dsSetKey);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

// The answer is FEditing, which the dataset's change of state has updated on its way back through
// deUpdateState; a refused request leaves it false.
bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // While the flag is up, DataEvent drops the field and record changes that the link's own write
  // sends back. It must come down on an exception too, or the link would stay deaf to them.
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

// Moves the window of FBufferCount rows just far enough to hold the cursor and answers the shift.
// With 10 rows, FFirst 0, cursor 12 and 15 records, FFirst becomes 3 and the answer is 3. If the
// view then shrinks to 11 with the cursor on 10, FFirst becomes 1 and the answer is -2, so no
// blank rows show at the end.
int TDataLink::AdjustWindow() {
  TDataSet* ds = DataSet();
  if (!ds || !FActive) return 0;
  int n = ds->ViewCount(), cur = ds->FCur, old = FFirst;
  if (cur < 0) {
    FFirst = 0;
    return -old;
  }
  if (cur < FFirst) FFirst = cur;
  if (cur >= FFirst + FBufferCount) FFirst = cur - FBufferCount + 1;
  if (FFirst + FBufferCount > n) FFirst = std::max(0, n - FBufferCount);
  if (FFirst > cur) FFirst = cur;
  return FFirst - old;
}

bool TDataLink::ExecuteAction(TBasicAction* Action) { return FDataSource && FDataSource->ExecuteAction(Action); }
bool TDataLink::UpdateAction(TBasicAction* Action) { return FDataSource && FDataSource->UpdateAction(Action); }

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  if (!ds || !FActive) return 0;
  int cur = ds->FCur;
  // While another row is being read through SetActiveRecord, its place in the window is the
  // answer; a temporary record outside the window falls back to the cursor.
  if (ds->FTempRecord) {
    for (int i = FFirst; i < FFirst + FBufferCount && i < ds->ViewCount(); ++i)
      if (ds->RecordAt(i) == ds->FTempRecord) return i - FFirst;
  }
  return cur < 0 ? 0 : cur - FFirst;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* ds = DataSet();
  if (!ds || !FActive) return;
  // Fields now read the given row without moving the cursor: with FFirst 3, Value 2 means view row
  // 5. Passing the cursor's own row ends this.
  ds->SetTempRecord(FFirst + Value);
}

void TDataLink::SetBufferCount(int Value) {
  // One row is the least, so the window has room for the current record.
  if (Value < 1) Value = 1;
  FBufferCount = Value;
  AdjustWindow();
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!ds || !FActive) return 0;
  return std::clamp(ds->ViewCount() - FFirst, 0, FBufferCount);
}

int TDataLink::MoveBy(int Distance) {
  TDataSet* ds = DataSet();
  return ds ? ds->MoveBy(Distance) : 0;
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
  switch (Event) {
    case deUpdateState:
      UpdateState();
      break;
    case deFieldChange:
    case deRecordChange:
      if (FActive && !FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
      if (FActive) {
        AdjustWindow();
        DataSetChanged();
      }
      break;
    case deLayoutChange:
      if (FActive) {
        AdjustWindow();
        LayoutChanged();
      }
      break;
    case deDataSetScroll:
      // The listener gets the shift of the window, not the cursor's distance in Info; 0 means the
      // active row moved inside the window.
      if (FActive) DataSetScrolled(AdjustWindow());
      break;
    case deUpdateRecord:
      if (FActive) UpdateRecord();
      break;
    case deCheckBrowseMode:
      if (FActive) CheckBrowseMode();
      break;
    case deFocusControl:
      if (FActive) FocusControl(reinterpret_cast<TField**>(Info));
      break;
    default:
      break;
  }
}

// ===========================================================================
// TFieldDataLink

void TFieldDataLink::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TField* f = nullptr;
  if (Active() && !FFieldName.empty()) f = DataSet()->FieldByName(FFieldName);
  // A change of field drops the modified mark, so text typed for the old field is not written into
  // the new one.
  if (f != FField) {
    FField = f;
    FModified = false;
    OnDataChange(this);
  }
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }

// A field that is not a data field (a lookup or calculated one) is changed
// through the fields behind it: the dataset decides for it.
// A record already in edit (another field typed first) does not make a field
// that cannot change editable: the answer is false for it in every state.
bool TFieldDataLink::Edit() {
  TDataSet* ds = DataSet();
  const bool may =
      !ReadOnly() && ds && ds->CanModify() && (!FField || FField->FieldKind != fkData || FField->CanModify());
  if (!may) return false;
  TDataLink::Edit();
  return Editing();
}

// A null field stands for the whole record, so the control loads the value again and its typed
// text no longer counts as modified.
void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { OnEditingChange(this); }

TDBFocusControlProc DBFocusControlProc = nullptr;

void TFieldDataLink::FocusControl(TField** Field) {
  // Clearing the caller's pointer says the focus has been taken, and the links asked later do
  // nothing.
  if (Field && *Field && *Field == FField && Control && DBFocusControlProc && DBFocusControlProc(Control))
    *Field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  if (!Field || Field == FField) {
    // The mark is cleared after the handler, since filling the control may itself set it.
    OnDataChange(this);
    FModified = false;
  }
}

void TFieldDataLink::UpdateData() {
  if (FModified) {
    // If the handler throws, FModified stays set and the typed text is offered again at the next
    // update.
    if (FField) OnUpdateData(this);
    FModified = false;
  }
}

// ===========================================================================
// TMasterDataLink

void TMasterDataLink::Refill() {
  // An inactive master leaves the list empty, and the detail's RecordAccepted then applies no link
  // at all.
  Fields.clear();
  if (Active() && DataSet()) DataSet()->GetFieldList(Fields, FieldNames);
}

void TMasterDataLink::ActiveChanged() {
  // The fields must be collected first: MasterChanged rebuilds the detail's view from them.
  Refill();
  FDetail->MasterChanged();
}

void TMasterDataLink::LayoutChanged() {
  Refill();
  FDetail->MasterChanged();
}

void TMasterDataLink::CheckBrowseMode() {
  // Before the master leaves its record, the detail posts or cancels its own edit.
  if (FDetail->Active()) FDetail->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* Field) {
  // A change to a master field outside the link leaves the detail's rows as they are.
  if (!Field || std::find(Fields.begin(), Fields.end(), Field) != Fields.end()) {
    if (Fields.empty()) Refill();
    FDetail->MasterChanged();
  }
}
