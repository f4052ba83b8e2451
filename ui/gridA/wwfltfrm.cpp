// The filter dialog's window and the component's Execute.
#include "wwfltfrm.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "Wwfltvw.h"
#include "wwidlg.h"
#include "vcl/Dialogs.h"

// Runs the filter dialog: the user picks a field in a list, types a value or a range for it, and
// on OK the collected criteria go back to the component. Execute builds the form, lets Setup copy
// the component's criteria into it, shows it modally, then stores and applies the result. Inside
// the window LoadField fills the editors from the selected field's criterion, and SaveCriteria
// checks the editors and writes them back. FShownName holds the field whose data is in the
// editors, which can differ from the list's selection for a moment, so a save has to come before
// LoadField. Changed tells Execute whether OK has anything new to apply.
QUILLA_PUBLISHED(TwwFilterDlg,
  Field("FieldListPanel", &Self::FieldListPanel),
  Field("FieldsLbl", &Self::FieldsLbl),
  Field("FieldsListBox", &Self::FieldsListBox),
  Field("FieldTabSet", &Self::FieldTabSet),
  Field("FieldOrder", &Self::FieldOrder),
  Field("FieldCriteriaPanel", &Self::FieldCriteriaPanel),
  Field("FieldCriteria", &Self::FieldCriteria),
  Field("SelectNotebook", &Self::SelectNotebook),
  Field("TabSheet1", &Self::TabSheet1),
  Field("TabSheet2", &Self::TabSheet2),
  Field("FieldValueLbl", &Self::FieldValueLbl),
  Field("FilterValueEdit", &Self::FilterValueEdit),
  Field("FilterValueCombo", &Self::FilterValueCombo),
  Field("FilterValueClearButton", &Self::FilterValueClearButton),
  Field("MatchTypeGroup", &Self::MatchTypeGroup),
  Field("Panel1", &Self::Panel1),
  Field("CaseSensitive", &Self::CaseSensitive),
  Field("Nonmatching", &Self::Nonmatching),
  Field("StartingRangeLbl", &Self::StartingRangeLbl),
  Field("EndingRangeLbl", &Self::EndingRangeLbl),
  Field("MinValueEdit", &Self::MinValueEdit),
  Field("MaxValueEdit", &Self::MaxValueEdit),
  Field("MinDateEdit", &Self::MinDateEdit),
  Field("MaxDateEdit", &Self::MaxDateEdit),
  Field("MinValueClearButton", &Self::MinValueClearButton),
  Field("MaxValueClearButton", &Self::MaxValueClearButton),
  Field("ButtonPanel", &Self::ButtonPanel),
  Field("ViewButton", &Self::ViewButton),
  Field("ClearSearchButton", &Self::ClearSearchButton),
  Field("OKCancelPanel", &Self::OKCancelPanel),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("FormKeyDown", &Self::FormKeyDown),
  Method("FieldsListBoxClick", &Self::FieldsListBoxClick),
  Method("FieldTabSetChange", &Self::FieldTabSetChange),
  Method("FieldOrderClick", &Self::FieldOrderClick),
  Method("MatchTypeGroupClick", &Self::MatchTypeGroupClick),
  Method("EditorChange", &Self::EditorChange),
  Method("FilterValueClearButtonClick", &Self::FilterValueClearButtonClick),
  Method("MinValueClearButtonClick", &Self::MinValueClearButtonClick),
  Method("MaxValueClearButtonClick", &Self::MaxValueClearButtonClick),
  Method("ViewButtonClick", &Self::ViewButtonClick),
  Method("ClearSearchButtonClick", &Self::ClearSearchButtonClick))

namespace {
// The match type group lists exact, at beginning, anywhere.
const unsigned char kGroupToMatch[] = {mtExact, mtStart, mtAnywhere};
// Inverse of kGroupToMatch. Values other than exact and anywhere land on 1, the "at beginning"
// entry.
int MatchToGroup(unsigned char Match) { return Match == mtExact ? 0 : Match == mtAnywhere ? 2 : 1; }
// The entry of the field list shown exactly as Name, else one equal to it
// but for case (a default field named in another case): two entries equal
// but for case are two fields, each found as itself.
int EntryIndex(TStrings* Entries, const String& Name) {
  for (int i = 0; i < Entries->Count(); ++i)
    if (Entries->Strings(i) == Name) return i;
  // Gives -1 when no entry matches in any case, so callers must handle that or clamp it.
  return Entries->IndexOf(Name);
}
}  // namespace

TwwFilterDlg::TwwFilterDlg(TComponent* AOwner) : TForm(AOwner) {
  // Has to come first: the lines below already use the form's controls, such as OKCancelPanel and
  // FilterValueEdit.
  InitForm();
  FilterValueEdit->SetReadOnly(false);
  FilterValueCombo->SetReadOnly(false);
  OKBtn = CreateDialogButton(this, bkOK);
  OKBtn->SetParent(OKCancelPanel);
  OKBtn->SetBounds(7, 22, 75, 25);
  OKBtn->SetTabOrder(2);
  // OK starts disabled. EditorChange enables it, and so do the handlers that remove criteria
  // without an edit: Delete in the list and ClearSearchButtonClick.
  OKBtn->SetEnabled(false);
  OKBtn->SetVisible(true);
  CancelBtn = CreateDialogButton(this, bkCancel);
  CancelBtn->SetParent(OKCancelPanel);
  CancelBtn->SetBounds(7, 62, 75, 25);
  CancelBtn->SetTabOrder(3);
  CancelBtn->SetVisible(true);
}

// Must run before the form is shown, because FormShow and everything it calls read Dialog. The
// criteria are worked on as a copy, so cancelling leaves the component's own list as it was.
void TwwFilterDlg::Setup(TwwFilterDialog* Component) {
  Dialog = Component;
  Criteria = Component->FieldInfo();
  // A criterion may come with just a label or just a field name. The missing one is filled from
  // the other, since the dialog finds criteria by DisplayName.
  for (auto& c : Criteria) {
    if (c.DisplayName.empty()) c.DisplayName = c.FieldName;
    if (c.FieldName.empty()) c.FieldName = FieldNameForDisplayLabel(Component->DataSet(), c.DisplayName);
  }
  Component->FetchFields();
}

// Tells whether a type has a natural order for a range. LoadField uses it to choose the starting
// page and to lock the match type. Time fields count only when filtering is done by changing the
// query.
bool TwwFilterDlg::IsRangeField(TFieldType T) const {
  switch (T) {
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftDateTime: case ftAutoInc: case ftTimeStamp: case ftFMTBcd: return true;
    case ftTime: return Dialog->FilterMethod() == fdByQueryModify;
    default: return false;
  }
}

// The pointer aims into Criteria, so an erase or push_back makes it invalid. Callers use it at
// once, or turn it into an index by subtracting Criteria.data().
TwwFieldInfo* TwwFilterDlg::CriterionOf(const String& DisplayName) {
  for (auto& c : Criteria)
    if (SameText(c.DisplayName, DisplayName)) return &c;
  return nullptr;
}

// Rebuilds the list from SelectedFields if that has lines, else from the textual fields in
// AllFields. Clearing the items loses the selection, so callers set ItemIndex afterwards.
void TwwFilterDlg::FillFieldList(bool SearchedOnly) {
  TStrings* items = FieldsListBox->Items();
  items->Clear();
  std::vector<String> names;
  auto add = [&](const String& n) {
    // The tilde is replaced before the duplicate test and the criterion lookup, so both work on
    // the text the list will show. Of several equal labels the first is kept.
    String name = ReplaceChar(n, '~', ' ');
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    if (SearchedOnly && !CriterionOf(name)) return;
    names.push_back(name);
  };
  if (Dialog->SelectedFields()->Count() > 0) {
    for (int i = 0; i < Dialog->SelectedFields()->Count(); ++i) {
      // A line is a field name with an optional label after a semicolon: "CustNo;Customer No"
      // finds CustNo and shows "Customer No". Without a semicolon the whole line is the name.
      String line = Dialog->SelectedFields()->Strings(i);
      size_t sep = line.find(';');
      TwwDBFieldInfo* info = Dialog->FindFieldInfo(Trim(line.substr(0, sep)));
      if (!info) continue;
      // The label is written into the field info itself, not just the list, so that later lookups
      // by DisplayLabel in LoadField and SaveCriteria find this field.
      if (sep != String::npos && !Trim(line.substr(sep + 1)).empty()) info->DisplayLabel = Trim(line.substr(sep + 1));
      add(info->DisplayLabel);
    }
  } else {
    for (auto& f : Dialog->AllFields())
      if (IsTextualFieldType(f.DataType)) add(f.DisplayLabel);
  }
  // Index 0 of FieldOrder means alphabetical, ignoring case; otherwise the names keep the order in
  // which they were collected.
  if (FieldOrder->ItemIndex() == 0)
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
  for (const String& n : names) items->Add(n);
}

String TwwFilterDlg::SelectedName() {
  int i = FieldsListBox->ItemIndex();
  return i >= 0 ? FieldsListBox->Items()->Strings(i) : String();
}

// Gives a bound as text, whichever control is in use. A visible picker wins over the edit, and an
// empty picker means no bound.
String TwwFilterDlg::BoundText(TEdit* Edit, TwwDBDateTimePicker* Picker, TFieldType Type) {
  if (!Picker->Visible()) return Edit->Text();
  if (Picker->Text().empty()) return "";
  TDateTime v = Picker->DateTime();
  // The time is added only if the type has one and it is not midnight: 5 March 00:00 is saved as
  // the date alone, 5 March 14:30 with its time.
  bool withTime = (Type == ftDateTime || Type == ftTimeStamp) && Picker->Time() != 0;
  return withTime ? DateTimeToStr(v) : DateToStr(v);
}

bool TwwFilterDlg::ValueFits(const String& Value, TFieldType Type) {
  // A value may hold several parts joined by operators, so each part is checked by itself. One bad
  // part fails the whole value.
  for (const String& t : ValueTokens(Value, Dialog->FieldOperators())) {
    // The null marker stands for an empty field and fits every type, so it would be wrong to test
    // it as a number or date.
    if (SameText(t, Dialog->FieldOperators()->NullChar())) continue;
    if (!IsValidTextForFieldType(Type, t)) return false;
  }
  return true;
}

// Moves the editors into Criteria under FShownName, not the selected entry, because a click has
// already moved the selection when this runs. False means the input was refused: Criteria is
// unchanged and the focus is sent to the bad editor, so callers must not load another field.
bool TwwFilterDlg::SaveCriteria(bool Reload) {
  // With no field shown there is nothing to check or store, and the save counts as successful.
  if (!FShownName.empty()) {
    String fieldName = FieldNameForDisplayLabel(Dialog->DataSet(), FShownName);
    TwwDBFieldInfo* info = nullptr;
    // Matches by label or by field name. The loop has no break, so the last match is the one used;
    // with no match the type falls back to string.
    for (auto& f : Dialog->AllFields())
      if (SameText(f.DisplayLabel, FShownName) || SameText(f.FieldName, fieldName)) info = &f;
    TFieldType type = info ? info->DataType : ftString;
    // The page in front decides what is saved; whatever stands on the other page is ignored.
    bool byRange = SelectNotebook->ActivePage() == TabSheet2;
    TwwDBEdit* valueEdit = FilterValueEdit;
    String value = FilterValueCombo->Visible() ? FilterValueCombo->Text() : valueEdit->Text();
    if (!byRange && !value.empty() && !ValueFits(value, type)) {
      SelectNotebook->SetActivePage(TabSheet1);
      MessageBeep(0);
      if (valueEdit->CanFocus()) valueEdit->SetFocus();
      valueEdit->SelectAll();
      return false;
    }
    String minText = BoundText(MinValueEdit, MinDateEdit, type), maxText = BoundText(MaxValueEdit, MaxDateEdit, type);
    // Only typed bounds need this check, as a picker can hold nothing but a date.
    if (byRange && !UsesDatePickers()) {
      for (TEdit* e : {MinValueEdit, MaxValueEdit})
        if (!e->Text().empty() && !IsValidTextForFieldType(type, e->Text())) {
          MessageBeep(0);
          if (e->CanFocus()) e->SetFocus();
          e->SelectAll();
          return false;
        }
    }
    TwwFieldInfo* c = CriterionOf(FShownName);
    // A range with one bound is not empty: minimum 10 with no maximum is kept as an open range. An
    // empty page means the user wants no criterion for the field, so an existing one is erased.
    bool empty = byRange ? minText.empty() && maxText.empty() : value.empty();
    if (empty) {
      if (c) {
        // Subtracting the start of the vector turns the pointer into an index; c must not be used
        // after the erase.
        Criteria.erase(Criteria.begin() + (c - Criteria.data()));
        Changed = true;
      }
    } else {
      TwwFieldInfo n;
      n.DisplayName = FShownName;
      n.FieldName = info ? info->FieldName : fieldName;
      if (byRange) {
        n.MatchType = mtRange;
        n.MinValue = minText;
        n.MaxValue = maxText;
      } else {
        n.FilterValue = FilterValueCombo->Visible() ? FilterValueCombo->ValueOfText() : value;
        // If the combo has no stored value for its text, the text itself is the value.
        if (FilterValueCombo->Visible() && n.FilterValue.empty()) n.FilterValue = value;
        // The clamp keeps the table access in range when no button is chosen: index -1 becomes 0,
        // exact.
        n.MatchType = kGroupToMatch[std::clamp(MatchTypeGroup->ItemIndex(), 0, 2)];
        n.NonMatching = Nonmatching->Checked();
        n.CaseSensitive = CaseSensitive->Checked();
      }
      if (!c) {
        Criteria.push_back(n);
        Changed = true;
      } else if (c->FilterValue != n.FilterValue || c->MinValue != n.MinValue || c->MaxValue != n.MaxValue ||
                 c->MatchType != n.MatchType || c->NonMatching != n.NonMatching ||
                 c->CaseSensitive != n.CaseSensitive) {
        *c = n;
        // Set only on a real difference, so that stepping through fields without editing does not
        // make Execute apply the filter again.
        Changed = true;
      }
    }
  }
  if (Reload) LoadField();
  UpdateButtons();
  return true;
}

// Fills the editors from the selected entry, overwriting what they hold, so SaveCriteria must come
// first if that input matters. Without a criterion the component's defaults are shown.
void TwwFilterDlg::LoadField() {
  FShownName = SelectedName();
  FieldCriteria->SetCaption(FShownName);
  TwwFieldInfo* c = CriterionOf(FShownName);
  TFieldType type = ftString;
  for (auto& f : Dialog->AllFields())
    if (SameText(f.DisplayLabel, FShownName)) type = f.DataType;
  FilterValueEdit->SetText(c && c->MatchType != mtRange ? c->FilterValue : String());
  // Both editors get the same text because MatchTypeGroupClick, called at the end, copies from the
  // one being hidden to the one being shown. A combo still holding the previous field's text would
  // overwrite the edit.
  FilterValueCombo->SetText(FilterValueEdit->Text());
  MinValueEdit->SetText(c && c->MatchType == mtRange ? c->MinValue : String());
  MaxValueEdit->SetText(c && c->MatchType == mtRange ? c->MaxValue : String());
  // Date fields take their bounds from date pickers unless they are typed.
  bool pickers = !Dialog->Options.Contains(fdDisableDateTimePicker) &&
                 (type == ftDate || type == ftDateTime || type == ftTimeStamp);
  for (TwwDBDateTimePicker* p : {MinDateEdit, MaxDateEdit}) {
    p->SetUnboundDataType(type == ftDate ? wwDTEdtDate : wwDTEdtDateTime);
    p->SetVisible(pickers);
    // The pickers read their bounds from the edits, which is why the edits are filled first. Text
    // that does not parse as a date gives an unset picker.
    String text = p == MinDateEdit ? MinValueEdit->Text() : MaxValueEdit->Text();
    TDateTime v = 0;
    if (pickers && !text.empty() && TryStrToDateTime(text, v)) p->SetDateTime(v);
    else p->SetDateTime(0);
  }
  MinValueEdit->SetVisible(!pickers);
  MaxValueEdit->SetVisible(!pickers);
  StartingRangeLbl->SetFocusControl(pickers ? static_cast<TWinControl*>(MinDateEdit) : MinValueEdit);
  EndingRangeLbl->SetFocusControl(pickers ? static_cast<TWinControl*>(MaxDateEdit) : MaxValueEdit);
  CaseSensitive->SetChecked(c ? c->CaseSensitive : Dialog->Options.Contains(fdCaseSensitive));
  Nonmatching->SetChecked(c ? c->NonMatching : false);
  unsigned char defaultMatch = Dialog->DefaultMatchType == fdMatchExact ? mtExact
                               : Dialog->DefaultMatchType == fdMatchAny ? mtAnywhere
                                                                        : mtStart;
  // A range criterion has no match type of its own to show, so the group falls back to the
  // default.
  MatchTypeGroup->SetItemIndex(MatchToGroup(c && c->MatchType != mtRange ? c->MatchType : defaultMatch));
  bool range = IsRangeField(type);
  // For these ordered types the match is forced to exact when the data set is not a TTable and the
  // filter goes into the query or is not run through the filter event. This follows the assignment
  // above so that it overrides it.
  bool fixed = range && !ClassNameInherits(Dialog->DataSet(), "TTable") &&
               (Dialog->FilterMethod() == fdByQueryModify ||
                Dialog->FilterPropertyOptions()->DatasetFilterType != fdUseOnFilter);
  if (fixed) MatchTypeGroup->SetItemIndex(0);
  MatchTypeGroup->SetEnabled(!fixed);
  CaseSensitive->SetEnabled(!fixed);
  // An existing criterion opens on its own page. Otherwise the default decides; the smart setting
  // picks the range page for ordered types but not for booleans, where a range of two values says
  // little.
  bool byRange = c ? c->MatchType == mtRange
                   : Dialog->DefaultFilterBy == fdFilterByRange ||
                         (Dialog->DefaultFilterBy == fdSmartFilter && range && type != ftBoolean);
  SelectNotebook->SetActivePage(byRange ? TabSheet2 : TabSheet1);
  // The program may offer a picture mask and a list of values for the field.
  String mask;
  // Stays empty when there is no handler or it adds nothing. Assigning it still matters, as it
  // removes the previous field's values from the combo.
  TStringList values;
  if (Dialog->OnSelectField) {
    String name = FieldNameForDisplayLabel(Dialog->DataSet(), FShownName);
    Dialog->OnSelectField(Dialog, name.empty() ? FShownName : name, mask, &values);
  }
  FilterValueEdit->Picture()->SetPictureMask(mask);
  FilterValueCombo->Picture()->SetPictureMask(mask);
  FilterValueCombo->Items()->Assign(&values);
  if (values.Count() > 0) {
    FilterValueCombo->SetShowButton(true);
    FilterValueCombo->SetShowMatchText(true);
  }
  // Comes after the combo's items are in place, because their count decides whether the combo or
  // the plain edit is shown.
  MatchTypeGroupClick(this);
}

void TwwFilterDlg::UpdateButtons() {
  FilterValueClearButton->SetEnabled(!FilterValueEdit->Text().empty() || !FilterValueCombo->Text().empty());
  MinValueClearButton->SetEnabled(!MinValueEdit->Text().empty());
  MaxValueClearButton->SetEnabled(!MaxValueEdit->Text().empty());
  ClearSearchButton->SetEnabled(!Criteria.empty() || !FilterValueEdit->Text().empty() ||
                                !MinValueEdit->Text().empty() || !MaxValueEdit->Text().empty());
}

void TwwFilterDlg::FormShow(TObject* /*Sender*/) {
  // The set-up below is done once. A second pass would shrink the match group again and reload the
  // editors over the user's input.
  if (FShown) return;
  FShown = true;
  const TwwFilterDialogOptions& o = Dialog->Options;
  if (!o.Contains(fdShowOKCancel)) {
    // The buttons are moved far down out of view instead of being hidden, and the panel is
    // narrowed to give the room back.
    OKBtn->SetTop(1000);
    CancelBtn->SetTop(1000);
    OKCancelPanel->SetWidth(10);
  }
  // Matching anywhere is withdrawn by option, or when filtering goes through the Filter property
  // without the LIKE operator.
  bool noAnywhere = o.Contains(fdHidePartialAnywhere) ||
                    (Dialog->FilterMethod() == fdByFilter &&
                     Dialog->FilterPropertyOptions()->DatasetFilterType == fdUseFilterProp &&
                     !Dialog->FilterPropertyOptions()->UseLikeOperator);
  if (noAnywhere && MatchTypeGroup->Items()->Count() > 2) {
    MatchTypeGroup->Items()->Delete(2);
    MatchTypeGroup->SetHeight(MatchTypeGroup->Height() - 10);
  }
  FieldOrder->SetVisible(o.Contains(fdShowFieldOrder));
  ViewButton->SetVisible(o.Contains(fdShowViewSummary));
  if (!o.Contains(fdShowViewSummary)) ClearSearchButton->SetLeft(ViewButton->Left());
  CaseSensitive->SetVisible(o.Contains(fdShowCaseSensitive));
  Nonmatching->SetVisible(o.Contains(fdShowNonMatching));
  if (!Nonmatching->Visible()) Panel1->SetHeight(26);
  // FillFieldList reads this index to decide on sorting, so it is set before the list is filled.
  FieldOrder->SetItemIndex(Dialog->SortBy == fdSortByFieldName ? 0 : 1);
  if (GlobalIntl) {
    Font()->SetStyle(GlobalIntl->DialogFontStyle);
    TwwFilterDialogIntl* t = GlobalIntl->FilterDialog();
    ViewButton->SetCaption(t->BtnViewSummary);
    ClearSearchButton->SetCaption(t->BtnNewSearch);
    FieldTabSet->Tabs()->SetStrings(0, t->AllFieldsLabel);
    FieldTabSet->Tabs()->SetStrings(1, t->SearchedFieldsLabel);
    StartingRangeLbl->SetCaption(t->StartingRangeLabel);
    EndingRangeLbl->SetCaption(t->EndingRangeLabel);
    TabSheet1->SetCaption(t->ByValueLabel);
    TabSheet2->SetCaption(t->ByRangeLabel);
    FieldValueLbl->SetCaption(t->FieldValueLabel);
    MatchTypeGroup->SetCaption(t->SearchTypeLabel);
    MatchTypeGroup->Items()->SetStrings(0, t->MatchExactLabel);
    MatchTypeGroup->Items()->SetStrings(1, t->MatchStartLabel);
    // The third entry may have been deleted above, so its caption is set only if it still exists.
    if (MatchTypeGroup->Items()->Count() > 2) MatchTypeGroup->Items()->SetStrings(2, t->MatchAnyLabel);
    CaseSensitive->SetCaption(t->CaseSensitiveLabel);
    Nonmatching->SetCaption(t->NonMatchingLabel);
    FieldsLbl->SetCaption(t->FieldsLabel);
  }
  // With criteria present the dialog opens on the searched fields; otherwise it lists all fields
  // and may start at DefaultField.
  bool searched = !Criteria.empty();
  FieldTabSet->SetTabIndex(searched ? 1 : 0);
  FillFieldList(searched);
  int select = 0;
  if (!searched && !Dialog->DefaultField.empty()) {
    TField* f = Dialog->DataSet() ? Dialog->DataSet()->FindField(Dialog->DefaultField) : nullptr;
    String want = f ? FieldEntryLabel(Dialog->DataSet(), f) : Dialog->DefaultField;
    // A default field not in the list gives -1, which becomes 0, the first entry.
    select = std::max(0, EntryIndex(FieldsListBox->Items(), want));
  }
  if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(select);
  LoadField();
  if (FilterValueEdit->CanFocus() && SelectNotebook->ActivePage() == TabSheet1) FilterValueEdit->SetFocus();
  // Called once the controls are filled, so that the handler sees the finished dialog and can
  // adjust it.
  if (Dialog->OnInitDialog) Dialog->OnInitDialog(this);
  // Assigned last, so loading the controls does not count as a change. With a closed data set it
  // starts true, and OK then applies even untouched criteria.
  Changed = !Dialog->DataSet() || !Dialog->DataSet()->Active();
  UpdateButtons();
}

void TwwFilterDlg::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
  // OK saves the field still in the editors and keeps the window open if its input is refused.
  // Closing any other way skips the check.
  if (ModalResult() == mrOk && !SaveCriteria(false)) CanClose = false;
}

// Delete in the searched list removes the field's criterion; elsewhere the
// page and arrow keys move the field list's selection.
void TwwFilterDlg::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift) {
  if (ActiveControl() == FieldsListBox) {
    if (Key == VK_DELETE && FieldTabSet->TabIndex() == 1) {
      if (TwwFieldInfo* c = CriterionOf(SelectedName())) {
        Criteria.erase(Criteria.begin() + (c - Criteria.data()));
        Changed = true;
        OKBtn->SetEnabled(true);
        // Until LoadField runs, the editors still hold the deleted field's value. With no shown
        // name, a SaveCriteria set off in between cannot store it again.
        FShownName.clear();
        FillFieldList(true);
        FieldsListBox->SetItemIndex(FieldsListBox->Items()->Count() > 0 ? 0 : -1);
        LoadField();
        UpdateButtons();
      }
      Key = 0;
    }
    // Other keys stay with the list box, which moves its own selection.
    return;
  }
  // Alt with Up or Down is let through, since drop-down controls use it to open their list.
  bool alt = Shift.Contains(ssAlt);
  int n = FieldsListBox->Items()->Count();
  if (n == 0) return;
  // A page is the number of rows that fit: height 200 with rows of 13 gives 15. Both max calls
  // guard small values, one against division by zero, the other against a step of 0.
  int page = std::max(1, FieldsListBox->Height() / std::max(1, FieldsListBox->ItemHeight()));
  int i = FieldsListBox->ItemIndex(), next = i;
  if (Key == VK_PRIOR) next = i - page;
  else if (Key == VK_NEXT) next = i + page;
  else if (Key == VK_UP && !alt) next = i - 1;
  else if (Key == VK_DOWN && !alt) next = i + 1;
  else return;
  // Steps stop at the ends: from entry 2 of 10, a page of 15 up gives -13 and so 0.
  next = std::clamp(next, 0, n - 1);
  if (next != i) {
    // The old field is saved before the selection moves. If its input is refused, the key is
    // swallowed and the selection stays.
    if (!SaveCriteria(false)) {
      Key = 0;
      return;
    }
    FieldsListBox->SetItemIndex(next);
    LoadField();
    UpdateButtons();
  }
  Key = 0;
}

void TwwFilterDlg::FieldsListBoxClick(TObject* /*Sender*/) {
  // A click on the field already shown must not reload it, or unsaved input would be lost.
  if (SelectedName() == FShownName) return;
  String wanted = SelectedName();
  if (!SaveCriteria(false)) {
    // The list has already moved to the clicked entry, so a refused save puts the selection back
    // on the field still in the editors.
    int back = EntryIndex(FieldsListBox->Items(), FShownName);
    FieldsListBox->SetItemIndex(back);
    return;
  }
  int at = EntryIndex(FieldsListBox->Items(), wanted);
  FieldsListBox->SetItemIndex(at);
  LoadField();
  UpdateButtons();
}

void TwwFilterDlg::FieldTabSetChange(TObject* /*Sender*/) {
  if (!SaveCriteria(false)) return;
  bool searched = FieldTabSet->TabIndex() == 1;
  // Checked after the save, so a value just typed already counts as a criterion. With none at all,
  // the dialog returns to the list of all fields.
  if (searched && Criteria.empty()) {
    MessageDlg(GlobalIntl ? GlobalIntl->UserMessages()->FilterDlgNoCriteria : String("没有选择任何查询条件"), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    FieldTabSet->SetTabIndex(0);
    return;
  }
  // The name is remembered because refilling drops the selection. If the field is missing from the
  // new list, the first entry is taken, or -1 in an empty list.
  String keep = FShownName;
  FillFieldList(searched);
  int at = EntryIndex(FieldsListBox->Items(), keep);
  FieldsListBox->SetItemIndex(at >= 0 ? at : (FieldsListBox->Items()->Count() > 0 ? 0 : -1));
  LoadField();
}

// A new order needs the same steps as a new tab: save, refill, find the field again. FillFieldList
// reads the order itself.
void TwwFilterDlg::FieldOrderClick(TObject* Sender) { FieldTabSetChange(Sender); }

void TwwFilterDlg::MatchTypeGroupClick(TObject* /*Sender*/) {
  bool anywhere = MatchTypeGroup->ItemIndex() == 2;
  // The combo is used only if the field has a list of values and the match is not "anywhere",
  // where a fragment of a value is typed.
  bool combo = !anywhere && FilterValueCombo->Items()->Count() > 0;
  // Text is carried over only when the visible editor really changes, so a switch of match type
  // keeps what was typed.
  if (combo != FilterValueCombo->Visible()) {
    if (combo)
      FilterValueCombo->SetText(FilterValueEdit->Text());
    else
      FilterValueEdit->SetText(FilterValueCombo->Text());
  }
  FilterValueCombo->SetVisible(combo);
  FilterValueEdit->SetVisible(!combo);
  // Match anywhere takes any text: no picture mask then.
  FilterValueEdit->SetUsePictureMask(!anywhere);
  FilterValueCombo->SetUsePictureMask(!anywhere);
}

void TwwFilterDlg::EditorChange(TObject* /*Sender*/) {
  OKBtn->SetEnabled(true);
  UpdateButtons();
}

void TwwFilterDlg::FilterValueClearButtonClick(TObject* /*Sender*/) {
  FilterValueEdit->SetText("");
  // Either editor may be the visible one, so both are emptied. The criterion itself stays until
  // the next SaveCriteria finds the value empty.
  FilterValueCombo->SetText("");
  UpdateButtons();
}
void TwwFilterDlg::MinValueClearButtonClick(TObject* /*Sender*/) {
  MinValueEdit->SetText("");
  UpdateButtons();
}
void TwwFilterDlg::MaxValueClearButtonClick(TObject* /*Sender*/) {
  MaxValueEdit->SetText("");
  UpdateButtons();
}

void TwwFilterDlg::ViewButtonClick(TObject* /*Sender*/) {
  // Saving first brings the field being edited into the summary; refused input stops here with the
  // focus on it.
  if (!SaveCriteria(false)) return;
  if (Criteria.empty()) {
    MessageDlg(GlobalIntl ? GlobalIntl->UserMessages()->FilterDlgNoCriteria : String("没有选择任何查询条件"), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  // Criteria is passed by reference, so a summary handler can change the dialog's own list.
  Dialog->ShowSummary(Criteria);
  TWinControl* editor = SelectNotebook->ActivePage() == TabSheet2 ? static_cast<TWinControl*>(MinValueEdit)
                                                                   : static_cast<TWinControl*>(FilterValueEdit);
  if (editor->CanFocus()) editor->SetFocus();
}

void TwwFilterDlg::ClearSearchButtonClick(TObject* /*Sender*/) {
  // Emptied before LoadField runs, so that it finds no criterion and shows the defaults for the
  // first field.
  Criteria.clear();
  Changed = true;
  OKBtn->SetEnabled(true);
  FilterValueEdit->SetText("");
  FilterValueCombo->SetText("");
  MinValueEdit->SetText("");
  MaxValueEdit->SetText("");
  MatchTypeGroup->SetItemIndex(1);
  FieldTabSet->SetTabIndex(0);
  FillFieldList(false);
  FieldsListBox->SetItemIndex(FieldsListBox->Items()->Count() > 0 ? 0 : -1);
  LoadField();
  ClearSearchButton->SetEnabled(false);
}

void TwwFilterDialog::ShowSummary(std::vector<TwwFieldInfo>& Criteria) {
  bool doDefault = false;
  if (OnDialogSummary) OnDialogSummary(this, &Criteria, doDefault);
  // The built-in summary appears when there is no handler, or when the handler asks for it by
  // setting doDefault.
  if (!OnDialogSummary || doDefault) ShowFilterSummary(this, Criteria);
}

int TwwFilterDialog::RunModal(TForm* Form) { return ShowModalWithHook(Form, OnViewShown); }

// ---------------------------------------------------------------------------
// Execute

bool TwwFilterDialog::Execute() {
  TDataSet* ds = DataSet();
  if (!DataSource() || !ds) return false;
  // Local filtering needs an open data set. The other methods may go on with a closed one.
  if (!ds->Active() && FFilterMethod == fdByFilter) {
    MessageDlg("数据集须先打开，才能在本地筛选（FilterMethod=fdByFilter）。", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // This is only a warning: the dialog still opens after it.
  if (FOperators->OrChar() == FOperators->AndChar())
    MessageDlg("“与”和“或”运算符的值相同。", mtWarning, TMsgDlgButtons{mbOK}, 0);
  Screen->SetCursor(crHourGlass);
  std::unique_ptr<TwwFilterDlg> form;
  bool ok = false;
  try {
    form.reset(new TwwFilterDlg(Application));
    if (Options.Contains(fdSizeable)) form->SetBorderStyle(bsSizeable);
    form->SetCaption(Caption);
    form->Setup(this);
    // FForm is valid only while the dialog is up. It is cleared on the normal path and in the
    // catch block, so it does not outlive the form, which the unique_ptr destroys.
    FForm = form.get();
    // Building the form is the slow part; the normal cursor must be back before the user works in
    // the dialog.
    Screen->SetCursor(crDefault);
    ok = ShowModalWithHook(form.get(), OnShown) == mrOk;
    FForm = nullptr;
    bool enabled = GetOnFilterOptionsProp(ds).Contains(ofoEnabled);
    // Unchanged criteria are still applied if filtering is switched off, so pressing OK turns it
    // on again.
    if (ok && (form->Changed || !enabled)) {
      FCriteria = form->Criteria;
      for (auto& c : FCriteria) {
        if (c.DisplayName.empty()) c.DisplayName = c.FieldName;
        // The label decides the field: if it leads to a field name, that name replaces the stored
        // one; if not, the stored name is kept.
        String byLabel = FieldNameForDisplayLabel(ds, c.DisplayName);
        if (!byLabel.empty()) c.FieldName = byLabel;
      }
      ApplyCriteria();
    }
  } catch (...) {
    FForm = nullptr;
    Screen->SetCursor(crDefault);
    throw;
  }
  Screen->SetCursor(crDefault);
  // True means the user pressed OK, even if nothing had changed and no filter was applied.
  return ok;
}
