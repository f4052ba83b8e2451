// The find dialog of the data grid.
#include "gridB/DBGridEhFindDlgs.h"

#include "classes/TypInfo.h"
#include "gridB/DBGridEhService.h"

// Lets the user search a grid's text: the form gathers the text, the columns and the options and
// hands them to the data service's SearchText. RunFindDialog ties the form to a grid, fills the
// column list and shows the form, so it comes before a search. The list holds column pointers
// beside its captions. When the grid drops a column, these pointers are nulled at once, but the
// refill waits until the next search or column choice. FirstTry carries over from one search to
// the next and is set again when the text or the columns change.
QUILLA_PUBLISHED(TDBGridEhFindDlg,
  Field("Label1", &Self::Label1),
  Field("cbText", &Self::cbText),
  Field("bFind", &Self::bFind),
  Field("bCancel", &Self::bCancel),
  Field("Label2", &Self::Label2),
  Field("cbFindIn", &Self::cbFindIn),
  Field("cbMatchType", &Self::cbMatchType),
  Field("cbMatchinType", &Self::cbMatchinType),
  Field("Label3", &Self::Label3),
  Field("cbFindDirection", &Self::cbFindDirection),
  Field("cbCharCase", &Self::cbCharCase),
  Field("cbUseFormat", &Self::cbUseFormat),
  Field("Label4", &Self::Label4),
  Field("dbcTreeFindRange", &Self::dbcTreeFindRange),
  Method("FormCreate", &Self::FormCreate),
  Method("FormKeyDown", &Self::FormKeyDown),
  Method("bFindClick", &Self::bFindClick),
  Method("bCancelClick", &Self::bCancelClick),
  Method("cbTextChange", &Self::cbTextChange),
  Method("cbFindInChange", &Self::cbFindInChange))

namespace {
// This entry stands last in "Find in", and the code recognises it by that position, not by its
// caption.
const char* const AllColumnsText = "<All>";
TDBGridEhFindDlg* gDialog = nullptr;

// The combo's change event held back while the dialog itself changes the
// combo's items or choice.
class TQuietChange {
 public:
  // Box must outlive this object, because the destructor writes the saved handler back to it.
  explicit TQuietChange(TDBComboBoxEh* Box) : FBox(Box), FChange(Box->OnChange) { Box->OnChange = TNotifyEvent(); }
  ~TQuietChange() { FBox->OnChange = FChange; }
  TQuietChange(const TQuietChange&) = delete;
  TQuietChange& operator=(const TQuietChange&) = delete;

 private:
  TDBComboBoxEh* FBox;
  TNotifyEvent FChange;
};
}  // namespace

TDBGridEhFindDlg::TDBGridEhFindDlg(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

TDBGridEhFindDlg::~TDBGridEhFindDlg() {
  // The grid holds a plain pointer to this watcher, so it must be taken off before the form is
  // gone.
  if (TargetGrid) TargetGrid->RemoveColumnsWatcher(this);
  // With the pointer cleared, the next ShowGridFindDialog makes a new form instead of using the
  // destroyed one.
  if (gDialog == this) gDialog = nullptr;
}

TDBGridEhFindDlg* DBGridEhFindDlg() { return gDialog; }

void TDBGridEhFindDlg::FormCreate(TObject*) { DesignHeight = Height(); }

void TDBGridEhFindDlg::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == TargetGrid) {
    TargetGrid = nullptr;
    FColumnsGone = false;
    ColumnChoices.clear();
    FChosenColumns.clear();
    // The columns of the grid go with it; the list is refilled on the next
    // opening.
    if (cbFindIn) {
      TQuietChange quiet(cbFindIn);
      cbFindIn->KeyItems()->Clear();
      cbFindIn->Items()->Clear();
    }
  }
}

void TDBGridEhFindDlg::GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem* Column) {
  if (Grid != TargetGrid) return;
  // Both sides are converted to TObject so that the addresses compare correctly; the column itself
  // is not read.
  const auto* gone = static_cast<const TObject*>(Column);
  std::erase_if(ColumnChoices, [&](const auto& Choice) { return static_cast<const TObject*>(Choice.second) == gone; });
  std::erase_if(FChosenColumns, [&](TColumnEh* C) { return static_cast<const TObject*>(C) == gone; });
  FColumnsGone = true;
  if (cbFindIn) {
    // Not refilled here: the grid is taking the column out.
    TQuietChange quiet(cbFindIn);
    // FillFindIn copies the pointers into both lists, so both are cleaned. The entry keeps its
    // place and caption, which keeps the chosen index valid until the refill.
    for (TStrings* list : {cbFindIn->Items(), cbFindIn->KeyItems()})
      for (int i = 0; i < list->Count(); ++i)
        if (list->Objects(i) == gone) list->SetObjects(i, nullptr);
  }
}

void TDBGridEhFindDlg::RefreshFindIn() {
  if (!FColumnsGone) return;
  FColumnsGone = false;
  // The choice has to be noted before FillFindIn replaces the entries and their positions.
  const int at = cbFindIn->ItemIndex();
  const bool all = at == cbFindIn->Items()->Count() - 1;
  const String chosen = at >= 0 ? cbFindIn->Items()->Strings(at) : String();
  FillFindIn();
  {
    TQuietChange quiet(cbFindIn);
    const int last = cbFindIn->Items()->Count() - 1;
    // With Name, City and "<All>" listed and City chosen, losing Name moves the choice from index
    // 1 to 0. Had City itself gone, IndexOf would give -1 and "<All>" would be taken.
    const int found = all ? last : cbFindIn->Items()->IndexOf(chosen);
    cbFindIn->SetItemIndex(found >= 0 ? found : last);
  }
  // The choice was set with the change event held back, so the dependent state is rebuilt by hand.
  RebuildChosenColumns();
}

void TDBGridEhFindDlg::FillFindIn() {
  TQuietChange quiet(cbFindIn);
  TStringList items;
  // Columns named by the caller take precedence and are listed without a visibility or width
  // check. Once the last of them has been removed, the grid's own columns are offered.
  if (!ColumnChoices.empty()) {
    for (const auto& [caption, column] : ColumnChoices) items.AddObject(caption, column);
  } else if (TargetGrid) {
    // A column narrower than a pixel is not offered: it shows nothing to
    // find, and the current cell never rests on it.
    TColumnsEhList& visible = TargetGrid->VisibleColumns();
    for (int i = 0; i < visible.Count(); ++i)
      if (TargetGrid->ColumnHasWidth(visible.Items(i)->Index()))
        items.AddObject(visible.Items(i)->Title()->Caption(), visible.Items(i));
  }
  items.Add(AllColumnsText);
  cbFindIn->KeyItems()->Clear();
  cbFindIn->Items()->Assign(&items);
  cbFindIn->KeyItems()->Assign(&items);
}

void TDBGridEhFindDlg::RebuildChosenColumns() {
  const int last = cbFindIn->Items()->Count() - 1;
  if (cbFindIn->ItemIndex() < 0) cbFindIn->SetItemIndex(last);
  FChosenColumns.clear();
  const int chosen = cbFindIn->ItemIndex();
  // The loop stops short of "<All>". With Name, City and "<All>", index 2 collects both columns
  // and index 0 only Name. An entry whose pointer was nulled is skipped.
  for (int i = 0; i < last; ++i)
    if (chosen == last || chosen == i)
      if (auto* c = dynamic_cast<TColumnEh*>(cbFindIn->Items()->Objects(i))) FChosenColumns.push_back(c);
  cbTextChange(cbFindIn);
}

void TDBGridEhFindDlg::RunFindDialog(TCustomDBGridEh* Grid, const String& Text, bool Modal,
                                     const TFindColumnChoicesEh& Choices) {
  // Only datasets shown as trees have the tree range; none of ours is.
  SetClientHeight(dbcTreeFindRange->Top());
  Label4->SetVisible(false);
  dbcTreeFindRange->SetVisible(false);

  FChosenIndex = -1;
  cbText->SetText(Text);
  // This also runs when the same grid is opened again, so that registrations don't pile up.
  if (TargetGrid) {
    TargetGrid->RemoveFreeNotification(this);
    TargetGrid->RemoveColumnsWatcher(this);
  }
  TargetGrid = Grid;
  FColumnsGone = false;
  if (TargetGrid) {
    // Two registrations are needed: this one reports the end of the whole grid, the watcher the
    // loss of a single column.
    TargetGrid->FreeNotification(this);
    TargetGrid->AddColumnsWatcher(this);
  }
  ColumnChoices = Choices;
  FillFindIn();
  // It stays -1 without a grid, a current column or a matching caption; RebuildChosenColumns then
  // turns it into "<All>".
  int selected = -1;
  if (TColumnEh* c = Grid ? Grid->SelectedColumn() : nullptr)
    selected = cbFindIn->Items()->IndexOf(c->Title()->Caption());
  {
    TQuietChange quiet(cbFindIn);
    cbFindIn->SetItemIndex(selected);
  }
  FirstTry = true;

  // ShowModal refuses a form that is already visible, so an open dialog is closed first.
  if (Visible()) Close();
  SetActiveControl(cbText);
  RebuildChosenColumns();
  if (Modal) {
    SetFormStyle(fsNormal);
    ShowModal();
  } else {
    SetFormStyle(fsStayOnTop);
    Show();
    SetFocus();
  }
}

void TDBGridEhFindDlg::cbTextChange(TObject*) {
  FirstTry = true;
  FChosenIndex = FChosenColumns.empty() ? -1
                 : cbFindDirection->ItemIndex() == 0 ? static_cast<int>(FChosenColumns.size()) - 1
                                                     : 0;
}

// RefreshFindIn ends in RebuildChosenColumns, so both branches leave the chosen columns up to
// date.
void TDBGridEhFindDlg::cbFindInChange(TObject*) {
  if (FColumnsGone) RefreshFindIn();
  else RebuildChosenColumns();
}

void TDBGridEhFindDlg::bFindClick(TObject*) {
  // GetKeyState is negative while the key is down: holding Ctrl during the click turns the
  // direction round.
  const bool reverse = GetKeyState(VK_CONTROL) < 0;
  const String text = cbText->Text();
  if (cbText->Items()->IndexOf(text) < 0) cbText->Items()->Add(text);
  if (!TargetGrid || !TargetGrid->DataSource() || !TargetGrid->DataSource()->DataSet() ||
      !TargetGrid->DataSource()->DataSet()->Active())
    return;
  // This must precede every read of the chosen index and its object, since a refill can move both.
  RefreshFindIn();
  const int last = cbFindIn->Items()->Count() - 1;
  const bool all = cbFindIn->ItemIndex() == last;
  TLocateTextSettingsEh settings;
  // Ignoring case gives 1, all columns 2 and formatted text 4. With both boxes unchecked and
  // "<All>" chosen the sum is 3.
  settings.Options = (cbCharCase->Checked() ? 0 : 1) | (all ? 2 : 0) | (cbUseFormat->Checked() ? 4 : 0);
  // Choices 0 and 1 pass through unchanged. Any other choice sends 2 until a search succeeds and 1
  // after that. With Ctrl, choice 0 becomes 1 and the rest become 0.
  const int way = cbFindDirection->ItemIndex();
  if (reverse) settings.Direction = way == 0 ? 1 : 0;
  else settings.Direction = way == 0 ? 0 : way == 1 ? 1 : FirstTry ? 2 : 1;
  // A combo without a choice gives -1, which falls back to 0.
  const int matching = cbMatchinType->ItemIndex();
  settings.Matching = matching >= 0 && matching <= 2 ? matching : 0;
  const int range = dbcTreeFindRange->ItemIndex();
  settings.TreeRange = range >= 0 && range <= 3 ? range : 0;
  String fieldName;
  auto* column = all ? nullptr : dynamic_cast<TColumnEh*>(cbFindIn->Items()->Objects(cbFindIn->ItemIndex()));
  if (column) {
    fieldName = column->FieldName();
    // The search reads the grid's current column: the column chosen here
    // becomes it, so that the text is looked for where the person asked.
    if (column->Visible() && TargetGrid->SelectedColumn() != column) TargetGrid->SetSelectedIndex(column->Index());
  }
  // A failed search leaves FirstTry as it was, so the next press starts with the same direction.
  if (DBGridEhDataService()->SearchText(TargetGrid, fieldName, text, settings)) FirstTry = false;
}

void TDBGridEhFindDlg::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN && Key != VK_ESCAPE) return;
  // The focused control is asked first and keeps the key if it answers with a nonzero result.
  if (TWinControl* active = ActiveControl(); active && active->Perform(CM_WANTSPECIALKEY, Key, 0) != 0) return;
  if (Key == VK_ESCAPE) {
    // In a modal dialog Escape is not consumed here and the key is passed on unchanged.
    if (!Modal()) {
      Close();
      Key = 0;
    }
  } else {
    bFindClick(bFind);
    Key = 0;
  }
  cbText->SetModified(false);
}

void TDBGridEhFindDlg::bCancelClick(TObject*) { Close(); }

void ShowGridFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& /*FieldName*/, bool Modal,
                        const TFindColumnChoicesEh& ColumnChoices) {
  if (!gDialog) gDialog = new TDBGridEhFindDlg(Application);
  gDialog->RunFindDialog(Grid, Text, Modal, ColumnChoices);
}

// No column choices are passed on, so the dialog offers the grid's visible columns.
void ShowGridFindDialogProc(TCustomDBGridEh* Grid, const String& Text, TColumnEh* /*Column*/, bool Modal) {
  ShowGridFindDialog(Grid, Text, String(), Modal);
}
