// Standard edit actions.
#include "vcl/StdActns.h"

#include "vcl/Clipbrd.h"

QUILLA_PUBLISHED(TEditAction)
QUILLA_PUBLISHED(TEditCut)
QUILLA_PUBLISHED(TEditCopy)
QUILLA_PUBLISHED(TEditPaste)
QUILLA_PUBLISHED(TEditSelectAll)
QUILLA_PUBLISHED(TEditUndo)
QUILLA_PUBLISHED(TEditDelete)

void TEditAction::SetControl(TCustomEdit* Value) {
  if (Value == FControl) return;
  // Moves the free notification from the old edit to the new one, so that Notification can drop
  // the pointer before it dangles.
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (FControl) FControl->FreeNotification(this);
}

void TEditAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

TCustomEdit* TEditAction::GetControl(TObject* Target) const { return dynamic_cast<TCustomEdit*>(Target); }

bool TEditAction::HandlesTarget(TObject* Target) {
  auto* edit = dynamic_cast<TCustomEdit*>(Target);
  if (!edit) return false;
  // An assigned Control is matched by identity, whether focused or not. Without one, the target
  // must have the focus.
  return FControl ? edit == FControl : edit->Focused();
}

// Cut, copy and delete need a selection; cut and delete a writable edit.
void TEditAction::UpdateTarget(TObject* Target) {
  TCustomEdit* e = GetControl(Target);
  bool selected = e && e->SelLength() > 0;
  // Shared by cut, copy and delete, which do not override it. Copy is recognised by its type as
  // the one that leaves the text alone, so it stays enabled on a read-only edit. A null target
  // gives selected as false, which stops the expression before e is used.
  bool writes = dynamic_cast<TEditCopy*>(this) == nullptr;
  SetEnabled(selected && (!writes || !e->ReadOnly()));
}

void TEditCut::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->CutToClipboard();
}

void TEditCopy::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->CopyToClipboard();
}

void TEditPaste::UpdateTarget(TObject* Target) {
  TCustomEdit* e = GetControl(Target);
  // The tests run from cheap to costly and stop at the first failure, so the clipboard is asked
  // only for a writable edit.
  SetEnabled(e && !e->ReadOnly() && Clipboard()->HasFormat(CF_TEXT));
}

void TEditPaste::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->PasteFromClipboard();
}

void TEditSelectAll::UpdateTarget(TObject* Target) {
  TCustomEdit* e = GetControl(Target);
  // Depends on there being text, not on a selection, so it stays enabled when everything is
  // already selected.
  SetEnabled(e && !e->Text().empty());
}

void TEditSelectAll::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->SelectAll();
}

void TEditUndo::UpdateTarget(TObject* Target) {
  TCustomEdit* e = GetControl(Target);
  SetEnabled(e && e->CanUndo());
}

void TEditUndo::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->Undo();
}

void TEditDelete::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* e = GetControl(Target)) e->ClearSelection();
}
