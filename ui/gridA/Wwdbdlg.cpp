// The lookup combo with the search dialog.
#include "Wwdbdlg.h"

#include "Wwcommon.h"
#include "vcl/Dialogs.h"

// Runs one modal pick per drop-down. DropDown collects the combo's properties into a settings
// record, puts the lookup table on the current value and calls ExecuteSearchDialog, whose yes or
// no answer decides the rest. On yes, TakeListRecord and SelectFromList take over the pick, and
// the linked key fields, the single bound field or just the text are updated. OnCloseUp comes last
// and is told the outcome.
QUILLA_PUBLISHED(TwwDBLookupComboDlg,
  Property("GridOptions", &Self::GridOptions),
  Property("GridColor", &Self::GridColor),
  Property("GridTitleAlignment", &Self::GridTitleAlignment),
  Property("Options", &Self::Options),
  Property("Caption", &Self::Caption),
  Property("MaxWidth", &Self::MaxWidth),
  Property("MaxHeight", &Self::MaxHeight),
  Property("OnUserButton1Click", &Self::OnUserButton1Click),
  Property("OnUserButton2Click", &Self::OnUserButton2Click),
  Property("UserButton1Caption", &Self::UserButton1Caption),
  Property("UserButton2Caption", &Self::UserButton2Caption),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnCloseDialog", &Self::OnCloseDialog),
  Property("OnSortChange", &Self::OnSortChange),
  Property("PictureMaskFromField", &Self::PictureMaskFromField).Default(false),
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("ControlInfoInDataset", &Self::ControlInfoInDataset).Default(true),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks),
  Property("PictureMaskFromDataset", &Self::PictureMaskFromDataset).Default(true))

TwwDBLookupComboDlg::TwwDBLookupComboDlg(TComponent* AOwner) : TwwDBCustomLookupCombo(AOwner) {
  using namespace wwgrid;
  SetButtonStyle(cbsEllipsis);
  GridOptions = TwwDBGridOptions{dgTitles,   dgIndicator, dgColumnResize,        dgColLines,      dgRowLines,
                                 dgTabs,     dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit};
}

void TwwDBLookupComboDlg::DropDown() {
  if (ReadOnly()) return;
  if (OnDropDown) OnDropDown(this);
  bool modified = false;
  TDataSet* t = LookupTable();
  TDataSet* record = DataSource() ? DataSource()->DataSet() : nullptr;
  // Shared by the missing-table exit, the error exit and the normal end, so the search text and
  // FInternalUpdate are reset on each of them.
  auto finish = [&] {
    if (Style == csDropDown || AutoDropDown) SelectAll();
    FLastSearch.clear();
    FInternalUpdate = false;
  };
  if (!t || !t->Active()) {
    MessageDlg("没有指定查找表！", mtWarning, TMsgDlgButtons{mbOK}, 0);
    finish();
    return;
  }
  // With "Code;Name" the semicolon is at 4, so "Code" remains; without a semicolon find gives npos
  // and the whole name is kept.
  String first = LookupField().substr(0, LookupField().find(';')).substr(0, 63);
  // The derived column, such as "Code\t8\tCode no.", goes into the combo's own list, so later
  // drop-downs find it there.
  if (Selected()->Count() == 0)
    if (TField* d = IsLinkedDataField() ? DisplayField() : t->FindField(first))
      Selected()->Add(d->FieldName + "\t" + std::to_string(d->DisplayWidth()) + "\t" + d->DisplayLabel());
  String initial;
  // With ShowMatchText just the part before the selection counts: "Berlin" with SelStart 2 starts
  // the search with "Be".
  if (AutoDropDown && FTyped) initial = Copy(ShowMatchText ? Copy(Text(), 1, SelStart()) : Text(), 1, 63);
  TwwSearchDialogSettings s;
  TakeDialogSettings(s, this);
  s.Component = this;
  s.Selected = Selected();
  s.UseTFields = UseTFields();
  s.InitialText = initial;
  s.CharCase = CharCase();
  s.SearchTable = t;
  s.OnShown = OnDialogShown;
  try {
    TField* l1 = LookupFieldAt(0);
    if (LookupValue().empty() || !l1 || l1->Text() != LookupValue()) PositionOnDataValue();
    bool ok = ExecuteSearchDialog(GetParentForm(this), s);
    // Disabled only after the dialog has closed. The guard enables the controls again when the try
    // block is left, even by an exception, so OnCloseUp still runs with them disabled.
    if (record) record->DisableControls();
    struct Enable {
      TDataSet* ds;
      ~Enable() {
        if (ds) ds->EnableControls();
      }
    } enable{record};
    FInternalUpdate = true;
    if (ok) {
      TakeListRecord();
      SelectFromList();
      if (IsLinkedDataField()) {
        modified = WriteLookupFields();
        SetText(DisplayText());
      } else if (Field()) {
        // The edit request comes before the state is read, because the extra keys are copied only
        // in an edit or insert state.
        DataLinkEdit();
        // This combo always copies the record's other keys from the dish
        // taken, so that all of its keys name that one record.
        const TDataSetState state = Field()->DataSet()->State();
        if ((state == dsEdit || state == dsInsert) && AlwaysCopyExtraValues() && CopyExtraValues()) modified = true;
        if (Field()->AsString() != LookupValue()) {
          Field()->SetAsString(LookupValue());
          modified = true;
        }
        SetText(DisplayText());
      } else {
        SetText(DisplayText());
        modified = true;
      }
      FEntryText = Text();
      FEntryValue = LookupValue();
    } else if (FTyped && Style == csDropDownList) {
      RestoreEntry();
    }
    // A linked field reports whether its key fields changed; the others the dialog's answer.
    if (OnCloseUp) OnCloseUp(this, t, record, IsLinkedDataField() && record ? modified : ok);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
