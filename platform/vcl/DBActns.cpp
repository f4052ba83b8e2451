// Standard data-set actions.
#include "vcl/DBActns.h"

// Each action reaches its dataset through the target it is handed: HandlesTarget accepts a data
// source that has a dataset, UpdateTarget sets the enabled state from the dataset's position and
// state, and ExecuteTarget makes the one dataset call. ExecuteTarget uses the result of GetDataSet
// directly, so it needs a target that HandlesTarget has accepted. The shared base class also
// registers for free notification, so that its own data source can be dropped when it is removed.
QUILLA_PUBLISHED(TDataSetAction, Property("DataSource", &Self::DataSource, &Self::SetDataSource))
QUILLA_PUBLISHED(TDataSetFirst)
QUILLA_PUBLISHED(TDataSetPrior)
QUILLA_PUBLISHED(TDataSetNext)
QUILLA_PUBLISHED(TDataSetLast)
QUILLA_PUBLISHED(TDataSetInsert)
QUILLA_PUBLISHED(TDataSetDelete)
QUILLA_PUBLISHED(TDataSetEdit)
QUILLA_PUBLISHED(TDataSetPost)
QUILLA_PUBLISHED(TDataSetCancel)
QUILLA_PUBLISHED(TDataSetRefresh)

void TDataSetAction::SetDataSource(TDataSource* Value) {
  // Setting the same source again must not disturb the free notification already registered.
  if (Value == FDataSource) return;
  if (FDataSource) FDataSource->RemoveFreeNotification(this);
  FDataSource = Value;
  if (FDataSource) FDataSource->FreeNotification(this);
}

void TDataSetAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  // Without this, HandlesTarget would go on reading a data source that has been freed.
  if (Operation == opRemove && AComponent == FDataSource) FDataSource = nullptr;
}

// The action's own data source, or any data source with a dataset when it has none.
bool TDataSetAction::HandlesTarget(TObject* Target) {
  auto* ds = dynamic_cast<TDataSource*>(Target);
  // An action with its own source refuses every other target, and refuses its own source too while
  // that has no dataset.
  if (FDataSource) return Target == FDataSource && FDataSource->DataSet();
  return ds && ds->DataSet();
}

// Looks only at the target, not at FDataSource. The result is null for a target that is no data
// source or has no dataset, which the UpdateTarget methods turn into a disabled action.
TDataSet* TDataSetAction::GetDataSet(TObject* Target) const {
  auto* ds = dynamic_cast<TDataSource*>(Target);
  return ds ? ds->DataSet() : nullptr;
}

namespace {
bool Browsing(TDataSet* d) { return d && d->Active() && d->State() == dsBrowse; }
bool Editing(TDataSet* d) { return d && d->Active() && (d->State() == dsEdit || d->State() == dsInsert); }
}  // namespace

void TDataSetFirst::ExecuteTarget(TObject* Target) { GetDataSet(Target)->First(); }
void TDataSetFirst::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  SetEnabled(d && d->Active() && !d->Bof());
}

void TDataSetPrior::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Prior(); }
void TDataSetPrior::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  SetEnabled(d && d->Active() && !d->Bof());
}

void TDataSetNext::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Next(); }
void TDataSetNext::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  SetEnabled(d && d->Active() && !d->Eof());
}

void TDataSetLast::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Last(); }
void TDataSetLast::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  SetEnabled(d && d->Active() && !d->Eof());
}

void TDataSetInsert::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Insert(); }
void TDataSetInsert::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  // Inserting is allowed from browse and from edit, but not while a record is already being
  // inserted.
  SetEnabled(d && d->Active() && d->CanModify() && d->State() != dsInsert);
}

void TDataSetDelete::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Delete(); }
void TDataSetDelete::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  // Bof and Eof hold together when the dataset is empty, so there is no record to delete.
  SetEnabled(d && d->Active() && d->CanModify() && !(d->Bof() && d->Eof()));
}

void TDataSetEdit::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Edit(); }
void TDataSetEdit::UpdateTarget(TObject* Target) {
  TDataSet* d = GetDataSet(Target);
  // Browsing includes the null and Active tests, so the calls on d after it are reached only with
  // an open dataset.
  SetEnabled(Browsing(d) && d->CanModify() && !(d->Bof() && d->Eof()));
}

void TDataSetPost::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Post(); }
void TDataSetPost::UpdateTarget(TObject* Target) { SetEnabled(Editing(GetDataSet(Target))); }

void TDataSetCancel::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Cancel(); }
void TDataSetCancel::UpdateTarget(TObject* Target) { SetEnabled(Editing(GetDataSet(Target))); }

void TDataSetRefresh::ExecuteTarget(TObject* Target) { GetDataSet(Target)->Refresh(); }
void TDataSetRefresh::UpdateTarget(TObject* Target) { SetEnabled(Browsing(GetDataSet(Target))); }
