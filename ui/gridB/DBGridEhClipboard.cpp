// The grid's side of the clipboard and delete actions on its selection: when
// each may run, the keys that run them and the platform's standard edit
// actions.
#include "gridB/DBGridEhImpExp.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/StdActns.h"

// The Can... tests in this file guard both routes to an operation: ClipboardKey for keys,
// ExecuteAction and UpdateAction for the standard actions. Those that need the dataset check
// Active() first, so the later DataSet() calls run only on an active link.
bool TCustomDBGridEh::CanCopySelection() {
  return FDataLink->Active() && FSelection.SelectionType() != gstNon;
}

// A paste needs an active, writable dataset, something usable on the clipboard, and the right to
// change records.
bool TCustomDBGridEh::CanPasteSelection() {
  if (!FDataLink->Active() || FReadOnly || !DataSet()->CanModify()) return false;
  if (!Clipboard()->HasFormat(ClipFormatVcldbif) && !Clipboard()->HasFormat(CF_TEXT)) return false;
  // While a new record is being inserted, a paste fills that record, so the update right is asked
  // for only in the other states.
  return DataSet()->State() == dsInsert || AllowedOperations.Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CanCutSelection() { return CanCopySelection() && CanDeleteSelection(); }

bool TCustomDBGridEh::CanSelectAll() {
  return FDataLink->Active() && !DataSet()->IsEmpty() && FDBOptions.Contains(dgMultiSelect) &&
         FAllowedSelections.Contains(gstAll);
}

// The right needed depends on the selection: whole records need alopDeleteEh, while a rectangle or
// columns need alopUpdateEh. With nothing selected the answer is false, and ClipboardKey handles
// deleting the current record itself.
bool TCustomDBGridEh::CanDeleteSelection() {
  if (!FDataLink->Active() || FReadOnly || DataSet()->IsEmpty() || !DataSet()->CanModify()) return false;
  switch (FSelection.SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return AllowedOperations.Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return AllowedOperations.Contains(alopUpdateEh);
    default: return false;
  }
}

// Zero or one bookmark asks about a single record, two or more about all selected ones. Without
// dgConfirmDelete nothing is asked and the answer is yes.
bool TCustomDBGridEh::ConfirmDelete() {
  const String text = FBookmarks.Count() < 2 ? "删除这条记录吗？" : "删除选中的所有记录吗？";
  if (!FDBOptions.Contains(dgConfirmDelete)) return true;
  return MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrCancel;
}

// True means the key was taken, not that something happened: a recognised key whose operation is
// switched off or not possible is still swallowed.
bool TCustomDBGridEh::ClipboardKey(WORD Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool shift = Shift.Contains(ssShift);
  auto run = [this](TDBGridEhEditAction Action, bool Allowed, void (*Operation)(TCustomDBGridEh*, bool)) {
    if (EditActions.Contains(Action) && Allowed) Operation(this, false);
    return true;
  };
  if (ctrl && (Key == VK_INSERT || Key == 'C')) return run(geaCopyEh, CanCopySelection(), GridCopyToClipboard);
  if (ctrl && Key == 'X') return run(geaCutEh, CanCutSelection(), GridCutToClipboard);
  if ((ctrl && Key == 'V') || (shift && !ctrl && Key == VK_INSERT)) {
    if (FSearching) {
      // Pasting while searching searches for the pasted text.
      StartIncSearch(Clipboard()->AsText(), FSearchTimeout, 2);
      return true;
    }
    return run(geaPasteEh, CanPasteSelection(), GridPasteFromClipboard);
  }
  // The test for no Ctrl lets Ctrl+Shift+Delete pass on to the delete branch below instead of
  // cutting.
  if (shift && !ctrl && Key == VK_DELETE) return run(geaCutEh, CanCutSelection(), GridCutToClipboard);
  if (ctrl && Key == VK_DELETE) {
    // A selection is deleted as a selection only while geaDeleteEh is on; otherwise Ctrl+Delete
    // goes on to delete records, after asking.
    if (EditActions.Contains(geaDeleteEh) && FSelection.SelectionType() != gstNon) {
      if (CanDeleteSelection()) GridDeleteSelection(this, false);
      return true;
    }
    TDataSet* ds = DataSet();
    if (FReadOnly || ds->IsEmpty() || !ds->CanModify() || !AllowedOperations.Contains(alopDeleteEh)) return true;
    if (!ConfirmDelete()) return true;
    // Bookmarked records go together, and the selection is cleared because its records are gone.
    // Without bookmarks the current record is deleted.
    if (FBookmarks.Count() > 0) {
      FBookmarks.DeleteRecords();
      FSelection.Clear();
    } else {
      ds->Delete();
    }
    return true;
  }
  return false;
}

namespace {
// The edit action Action stands for, or none.
bool EditActionOf(TBasicAction* Action, TDBGridEhEditAction& Kind) {
  if (dynamic_cast<TEditCopy*>(Action)) Kind = geaCopyEh;
  else if (dynamic_cast<TEditCut*>(Action)) Kind = geaCutEh;
  else if (dynamic_cast<TEditPaste*>(Action)) Kind = geaPasteEh;
  else if (dynamic_cast<TEditSelectAll*>(Action)) Kind = geaSelectAllEh;
  else if (dynamic_cast<TEditDelete*>(Action)) Kind = geaDeleteEh;
  else return false;
  return true;
}
}  // namespace

bool TCustomDBGridEh::ExecuteAction(TBasicAction* Action) {
  // The data link gets the first chance at an action; the grid handles only edit actions listed in
  // EditActions, and only while it has the focus.
  if (FDataLink->ExecuteAction(Action)) return true;
  TDBGridEhEditAction kind{};
  if (!Focused() || !EditActionOf(Action, kind) || !EditActions.Contains(kind))
    return TCustomGridEh::ExecuteAction(Action);
  switch (kind) {
    case geaCopyEh:
      if (CanCopySelection()) GridCopyToClipboard(this, false);
      break;
    case geaCutEh:
      if (CanCutSelection()) GridCutToClipboard(this, false);
      break;
    case geaPasteEh:
      if (CanPasteSelection()) GridPasteFromClipboard(this, false);
      break;
    case geaSelectAllEh:
      if (CanSelectAll()) FSelection.SelectAll();
      break;
    case geaDeleteEh:
      if (CanDeleteSelection()) GridDeleteSelection(this, false);
      break;
  }
  return true;
}

// Uses the same conditions as ExecuteAction, so that a command shown as enabled is one that would
// run. Keep the two in step.
bool TCustomDBGridEh::UpdateAction(TBasicAction* Action) {
  if (FDataLink->UpdateAction(Action)) return true;
  TDBGridEhEditAction kind{};
  if (!Focused() || !EditActionOf(Action, kind) || !EditActions.Contains(kind))
    return TCustomGridEh::UpdateAction(Action);
  bool enabled = false;
  switch (kind) {
    case geaCopyEh: enabled = CanCopySelection(); break;
    case geaCutEh: enabled = CanCutSelection(); break;
    case geaPasteEh: enabled = CanPasteSelection(); break;
    case geaSelectAllEh: enabled = CanSelectAll(); break;
    case geaDeleteEh: enabled = CanDeleteSelection(); break;
  }
  if (auto* a = dynamic_cast<TCustomAction*>(Action)) a->SetEnabled(enabled);
  return true;
}
