// Standard edit actions: cut, copy, paste, select all, undo and delete on the
// focused edit control (or the one given as Control).
#pragma once

#include "vcl/ActnList.h"
#include "vcl/StdCtrls.h"

// Common part of the edit actions. HandlesTarget decides whether a control is one this action
// serves, UpdateTarget sets the enabled state for it, and the subclasses' ExecuteTarget does the
// work. The UpdateTarget here demands a selection; subclasses with another condition override it.
class TEditAction : public TAction {
  QUILLA_CLASS(TEditAction, TAction)
 public:
  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  // The edit acted on; with none, whichever edit has the focus.
  TCustomEdit* Control() const { return FControl; }
  void SetControl(TCustomEdit* Value);
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Casts the target and gives null for anything that is not an edit. It does not consult
  // FControl; that choice is made in HandlesTarget.
  TCustomEdit* GetControl(TObject* Target) const;

 private:
  // Not owned. Cleared through Notification when the edit is destroyed.
  TCustomEdit* FControl = nullptr;
};

class TEditCut : public TEditAction {
  QUILLA_CLASS(TEditCut, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
};

class TEditCopy : public TEditAction {
  QUILLA_CLASS(TEditCopy, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
};

class TEditPaste : public TEditAction {
  QUILLA_CLASS(TEditPaste, TEditAction)
 public:
  using TEditAction::TEditAction;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TEditSelectAll : public TEditAction {
  QUILLA_CLASS(TEditSelectAll, TEditAction)
 public:
  using TEditAction::TEditAction;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TEditUndo : public TEditAction {
  QUILLA_CLASS(TEditUndo, TEditAction)
 public:
  using TEditAction::TEditAction;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// Keeps the inherited UpdateTarget, so it needs a selection and a writable edit.
class TEditDelete : public TEditAction {
  QUILLA_CLASS(TEditDelete, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
};
