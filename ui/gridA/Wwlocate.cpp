/*
 * Searches a dataset record by record for a typed value in one field, and offers that search in a
 * modal dialog. TwwLocateDialog::Execute builds the form, fills it from its own properties and
 * copies the choices back afterwards; the form's find buttons lead to LocateFieldValue. There the
 * typed text is read once into a TSearchKey, which is compared with one record after another until
 * one matches. A match leaves the dataset on that record, while a failed search returns to the
 * starting one. DlgComponent must be set before the form is shown, because the form takes its
 * options from it.
 */
#include "Wwlocate.h"

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwscan.h"
#include "Wwstr.h"
#include "db/DbText.h"
#include "rtl/SysUtils.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TwwLocateDialog,
  Property("Caption", &Self::Caption),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("SearchField", &Self::SearchField),
  Property("MatchType", &Self::MatchType).Default(mtPartialMatchStart),
  Property("CaseSensitive", &Self::CaseSensitive).Default(false),
  Property("SortFields", &Self::SortFields).Default(fsSortByFieldName),
  Property("DefaultButton", &Self::DefaultButton).Default(dbFindNext),
  Property("FieldSelection", &Self::FieldSelection).Default(fsAllFields),
  Property("ShowMessages", &Self::ShowMessages).Default(true),
  Property("UseLocateMethod", &Self::UseLocateMethod).Default(false),
  Property("Options", &Self::Options).Default(TwwLocateDlgOptions{ldoCloseOnMatch}),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnSelectField", &Self::OnSelectField))

QUILLA_PUBLISHED(TwwLocateDlg,
  Field("FieldValueGroup", &Self::FieldValueGroup),
  Field("SearchValue", &Self::SearchValue),
  Field("SearchTypeGroup", &Self::SearchTypeGroup),
  Field("CaseSensitiveCheckBox", &Self::CaseSensitiveCheckBox),
  Field("Panel1", &Self::Panel1),
  Field("ExactMatchBtn", &Self::ExactMatchBtn),
  Field("PartialMatchStartBtn", &Self::PartialMatchStartBtn),
  Field("PartialMatchAnyBtn", &Self::PartialMatchAnyBtn),
  Field("FieldsGroup", &Self::FieldsGroup),
  Field("FieldNameComboBox", &Self::FieldNameComboBox),
  Field("FirstButton", &Self::FirstButton),
  Field("NextButton", &Self::NextButton),
  Method("FindFirst", &Self::FindFirst),
  Method("FindNextBtnClick", &Self::FindNextBtnClick),
  Method("BitBtn1KeyUp", &Self::BitBtn1KeyUp),
  Method("FieldNameComboBoxChange", &Self::FieldNameComboBoxChange),
  Method("FieldNameComboBoxEnter", &Self::FieldNameComboBoxEnter),
  Method("FieldNameComboBoxExit", &Self::FieldNameComboBoxExit),
  Method("FieldNameComboBoxKeyDown", &Self::FieldNameComboBoxKeyDown),
  Method("FormShow", &Self::FormShow))

// ---------------------------------------------------------------------------
// The search.

namespace {

bool IsFloatType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd; }

bool IsWholeType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc || Type == ftLargeint;
}

bool IsMomentType(TFieldType Type) { return Type == ftDate || Type == ftTime || Type == ftDateTime || Type == ftTimeStamp; }

// Kinds whose shown text (a money format, the words of a boolean) may
// differ from the text being edited.
bool IsShownOtherwise(TFieldType Type) {
  return IsWholeType(Type) || IsFloatType(Type) || IsMomentType(Type) || Type == ftBoolean;
}

bool IsMemo(TField* Field) { return Field->DataType() == ftMemo || Field->DataType() == ftFmtMemo || Field->DataType() == ftWideMemo; }

// Case folded with the locale's rule for every script, full-width letters
// included: the filter's folding, so that both searches agree.
String CaseOf(const String& Text, bool CaseSensitive) { return CaseSensitive ? Text : dbtext::Upper(Text); }

// Value is already in the case the search asks for.
bool MatchText(const String& Text, const String& Value, TwwLocateMatchType MatchType, bool CaseSensitive) {
  const String text = CaseOf(Text, CaseSensitive);
  switch (MatchType) {
    // An exact search for an empty value finds records whose text is empty. The partial matches
    // refuse it, since an empty string is found in any text and the first record tested would
    // match.
    case mtExactMatch: return text == Value;
    case mtPartialMatchStart: return !Value.empty() && text.compare(0, Value.size(), Value) == 0;
    case mtPartialMatchAny: return !Value.empty() && text.find(Value) != String::npos;
  }
  return false;
}

// Unlike MatchText, an empty value matches nothing here, even in an exact search. The exact match
// needs equal sizes besides a hit at position 0; without that test "Note" would match a memo
// reading "Notes".
bool MatchMemoText(TField* Field, const String& Value, TwwLocateMatchType MatchType, bool CaseSensitive) {
  if (Value.empty()) return false;
  const String text = CaseOf(Field->AsString(), CaseSensitive);
  switch (MatchType) {
    case mtExactMatch: return text.size() == Value.size() && AwareFind(text, Value) == 0;
    case mtPartialMatchStart: return AwareFind(text, Value) == 0;
    case mtPartialMatchAny: return AwareFind(text, Value) != String::npos;
  }
  return false;
}

// How an exact search compares a record: by the value the typed text stands
// for when the field holds numbers, dates or times and the text reads as
// one, else by the shown text.
enum class TExactBy { Text, Whole, Number, Day, Moment, TimeOfDay };

// The typed value, read once for the whole search.
struct TSearchKey {
  String Text;  // in the case the search asks for
  TwwLocateMatchType MatchType = mtExactMatch;
  bool CaseSensitive = false;
  bool Memo = false;
  // Says which of the fields below count: Whole, Number, or the date and time parts. Under Text
  // none of them is read, so they may hold leftovers of a failed reading.
  TExactBy ExactBy = TExactBy::Text;
  std::int64_t Whole = 0;
  double Number = 0;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// A date, or a date and time, or a time, typed in the regional form or in
// the stored form ("yyyy-MM-dd HH:mm:ss"). HasTime tells whether a time was
// typed.
bool ReadMoment(const String& Text, double& Value, bool& HasTime) {
  // Judged from the text, not the value: a bare date and the same date with 00:00:00 typed after
  // it give the same number, yet ask for different comparisons.
  HasTime = Text.find(FormatSettings.TimeSeparator) != String::npos || Text.find(':') != String::npos;
  if (IsDateText(Text)) return Value = DateFromText(Text).Val, true;
  if (IsDateTimeText(Text)) return Value = DateTimeFromText(Text).Val, true;
  if (IsTimeText(Text)) return Value = TimeFromText(Text).Val, true;
  return dbtext::ParseDateTime(Text, Value);
}

// Drops the milliseconds. Typed and stored moments both pass through here and are compared part by
// part, so a stored 10:15:30.250 still answers to a typed 10:15:30, which comparing the raw
// doubles would miss.
void SplitMoment(double Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second) {
  int ms;
  dbtext::DecodeDateTime(Value, Year, Month, Day, Hour, Minute, Second, ms);
}

// Picks how an exact search compares, from the field's kind and from whether the text reads as a
// value of that kind. Partial matches, memos, blank text and unreadable text stay with
// TExactBy::Text. Typing "007" for an integer field gives Whole 7 and finds a record holding 7,
// although the texts differ.
TSearchKey MakeKey(TField* Field, const String& SearchValue, TwwLocateMatchType MatchType, bool CaseSensitive) {
  TSearchKey key;
  key.Text = CaseOf(SearchValue, CaseSensitive);
  key.MatchType = MatchType;
  key.CaseSensitive = CaseSensitive;
  key.Memo = IsMemo(Field);
  const String typed = Trim(SearchValue);
  if (MatchType != mtExactMatch || typed.empty() || key.Memo) return key;
  const TFieldType type = Field->DataType();
  // The integer reading comes first because a double cannot hold every 64-bit integer exactly.
  // With a point as decimal separator, "5.0" falls through to Number and still finds 5, while
  // "5.5" matches no whole number.
  if (IsWholeType(type) && TryStrToInt64(typed, key.Whole)) {
    key.ExactBy = TExactBy::Whole;
  } else if ((IsWholeType(type) || IsFloatType(type)) && IsFloatText(typed) && TryStrToFloat(typed, key.Number)) {
    key.ExactBy = TExactBy::Number;
  } else if (IsMomentType(type)) {
    double moment;
    bool hasTime;
    if (!ReadMoment(typed, moment, hasTime)) return key;
    SplitMoment(moment, key.Year, key.Month, key.Day, key.Hour, key.Minute, key.Second);
    // A datetime field with just a date typed uses Day and finds any time on that day; with a time
    // typed, both must agree. A date field ignores a typed time, and a time field without one
    // falls back to comparing texts.
    if (type == ftTime) key.ExactBy = hasTime ? TExactBy::TimeOfDay : TExactBy::Text;
    else key.ExactBy = hasTime && type != ftDate ? TExactBy::Moment : TExactBy::Day;
  }
  return key;
}

// The record's value when it holds a number or a moment: an empty field, or
// a text another program stored where a date belongs, matches no typed value.
bool RecordValue(TField* Field, Variant& Value) {
  Value = Field->AsVariant();
  return !Value.IsNull() && !Value.IsEmpty() && !Value.IsString();
}

// One comparison for every record, whichever button started the search and
// whatever the match type.
bool RecordMatches(TField* Field, const TSearchKey& Key) {
  // Memos are settled first, and keys with a typed value return from the switch, so the text
  // comparisons at the end serve TExactBy::Text alone.
  if (Key.Memo) return MatchMemoText(Field, Key.Text, Key.MatchType, Key.CaseSensitive);
  Variant value;
  switch (Key.ExactBy) {
    case TExactBy::Text: break;
    case TExactBy::Whole: return RecordValue(Field, value) && value.AsInt64() == Key.Whole;
    case TExactBy::Number: return RecordValue(Field, value) && value.AsDouble() == Key.Number;
    case TExactBy::Day:
    case TExactBy::Moment:
    case TExactBy::TimeOfDay: {
      if (!RecordValue(Field, value)) return false;
      int y, m, d, hh, nn, ss;
      SplitMoment(value.AsDouble(), y, m, d, hh, nn, ss);
      const bool sameTime = hh == Key.Hour && nn == Key.Minute && ss == Key.Second;
      if (Key.ExactBy == TExactBy::TimeOfDay) return sameTime;
      const bool sameDay = y == Key.Year && m == Key.Month && d == Key.Day;
      return Key.ExactBy == TExactBy::Day ? sameDay : sameDay && sameTime;
    }
  }
  // Texts: as edited, and as the grid shows them ("5.00" for a money 5).
  if (MatchText(Field->Text(), Key.Text, Key.MatchType, Key.CaseSensitive)) return true;
  return IsShownOtherwise(Field->DataType()) &&
         MatchText(Field->DisplayText(), Key.Text, Key.MatchType, Key.CaseSensitive);
}

}  // namespace

// Walks forward from the first record or from the one after the current, and does not wrap round
// to the start. When nothing matches, the position is restored and the result is false. A null or
// closed dataset gives false silently, an unknown field after a warning.
bool LocateFieldValue(bool FromStart, TDataSet* DataSet, const String& FieldName, const String& SearchValue,
                      TwwLocateMatchType MatchType, bool CaseSensitive, bool /*UseLocateMethod*/) {
  if (!DataSet || !DataSet->Active()) return false;
  // Settles a pending edit before the dataset moves. If that raises, neither the controls nor the
  // cursor have been touched yet, so nothing needs undoing.
  DataSet->CheckBrowseMode();
  TField* field = DataSet->FindField(FieldName);
  if (!field) {
    MessageDlg("找不到字段 " + FieldName + "。", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  const TSearchKey key = MakeKey(field, SearchValue, MatchType, CaseSensitive);
  const TBookmark bookmark = DataSet->GetBookmark();
  const TCursor savedCursor = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  bool found = false;
  // Bound controls would otherwise follow each Next. DisableControls calls are counted, so both
  // the normal and the exception path must call EnableControls once, or the controls would stay
  // frozen.
  DataSet->DisableControls();
  try {
    // First tests the first record itself; Next starts after the current one.
    bool more = !DataSet->Eof();
    if (FromStart) {
      DataSet->First();
      more = !DataSet->Eof();
    } else if (more) {
      DataSet->Next();
      more = !DataSet->Eof();
    }
    // The assignment inside the condition stops the loop before the next move, so the dataset
    // stays on the matching record.
    while (more && !(found = RecordMatches(field, key))) {
      DataSet->Next();
      more = !DataSet->Eof();
    }
  } catch (...) {
    DataSet->EnableControls();
    if (Screen) Screen->SetCursor(savedCursor);
    DataSet->GotoBookmark(bookmark);
    throw;
  }
  // Goes back before the controls are enabled, so they do not show the record where the scan
  // ended.
  if (!found) DataSet->GotoBookmark(bookmark);
  DataSet->EnableControls();
  if (Screen) Screen->SetCursor(crDefault);
  return found;
}

// ---------------------------------------------------------------------------
// The component.

TwwLocateDialog::TwwLocateDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), FDataLink(std::make_unique<TDataLink>()) {}

TwwLocateDialog::~TwwLocateDialog() = default;

TDataSource* TwwLocateDialog::DataSource() const { return FDataLink->DataSource(); }

void TwwLocateDialog::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwLocateDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

TDataSet* TwwLocateDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

void TwwLocateDialog::DoInitDialog() {
  if (OnInitDialog) OnInitDialog(FForm);
}
// Returns true when the dialog was left with mrOk, which Search sets on a match under
// ldoCloseOnMatch. The unique_ptr destroys the form on return, although Application is its owner.
bool TwwLocateDialog::Execute() {
  TDataSet* dataSet = GetPrimaryDataSet();
  if (!dataSet || !dataSet->Active()) {
    MessageDlg("数据源没有指向已打开的数据集", mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  std::unique_ptr<TwwLocateDlg> form(new TwwLocateDlg(Application));
  form->DlgComponent = this;
  TField* field = dataSet->FindField(SearchField);
  TComboBox* combo = form->FieldNameComboBox;
  combo->Items()->Clear();
  // In field-number order the list must not sort, so entries stay in the order the loop adds them.
  if (SortFields == fsSortByFieldNo) combo->SetSorted(false);
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* f = dataSet->Fields()->Fields(i);
    const TFieldType type = f->DataType();
    if (type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes) continue;
    if (FieldSelection == fsVisibleFields && !f->Visible) continue;
    combo->Items()->Add(FieldEntryLabel(dataSet, f));
  }
  form->NextButton->SetDefault(DefaultButton == dbFindNext);
  form->FirstButton->SetDefault(DefaultButton == dbFindFirst);
  // The last value is offered again just when SearchField names a field of this dataset; otherwise
  // the dialog opens with no text.
  if (field) {
    form->SearchValue->SetText(LastSearchValue);
    // The item of that very label: labels equal but for case, or for
    // characters the list's order passes over, are other fields.
    const String label = FieldEntryLabel(dataSet, field);
    int index = -1;
    for (int i = 0; i < combo->Items()->Count() && index < 0; ++i)
      if (combo->Items()->Strings(i) == label) index = i;
    combo->SetItemIndex(index);
  } else {
    form->SearchValue->SetText("");
  }
  form->DataSet = dataSet;
  form->CaseSensitiveCheckBox->SetChecked(CaseSensitive);
  switch (MatchType) {
    case mtExactMatch: form->ExactMatchBtn->SetChecked(true); break;
    case mtPartialMatchStart: form->PartialMatchStartBtn->SetChecked(true); break;
    case mtPartialMatchAny: form->PartialMatchAnyBtn->SetChecked(true); break;
  }
  form->SetCaption(Caption);
  const bool result = form->ShowModal() == mrOk;
  // The choices are copied back whatever the result, so a cancelled dialog also hands its match
  // type, case setting and text to the next Execute.
  MatchType = form->ExactMatchBtn->Checked()          ? mtExactMatch
              : form->PartialMatchStartBtn->Checked() ? mtPartialMatchStart
                                                      : mtPartialMatchAny;
  CaseSensitive = form->CaseSensitiveCheckBox->Checked();
  LastSearchValue = form->SearchValue->Text();
  // A dataset that went leaves the field searched last as it was.
  if (form->DataSet) SearchField = form->FieldNameOfLabel(combo->Text());
  // The form dies when this method returns, and the component must not keep a pointer to it.
  FForm = nullptr;
  return result;
}

// ---------------------------------------------------------------------------
// The form.

TwwLocateDlg::TwwLocateDlg(TComponent* AOwner) : TForm(AOwner) {
  InitForm();
  // Sizes are given for 96 pixels per inch and scaled by integer division: at 120 the width 72
  // becomes 90 and the height 27 becomes 33. The width has to be set before Left, which is worked
  // out from it to align the button with the right edge of FieldsGroup.
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  CancelBtn = CreateDialogButton(this, bkCancel);
  CancelBtn->SetTabOrder(5);
  CancelBtn->SetWidth(ppi * 72 / 96);
  CancelBtn->SetVisible(true);
  CancelBtn->SetTop(NextButton->Top());
  CancelBtn->SetLeft(FieldsGroup->Left() + FieldsGroup->Width() - CancelBtn->Width() - 1);
  CancelBtn->SetHeight(ppi * 27 / 96);
}

void TwwLocateDlg::ApplyIntlTexts() {
  TwwLocateDialogIntl* t = GlobalIntl->LocateDialog();
  Font()->SetStyle(GlobalIntl->DialogFontStyle);
  const bool closeOnMatch = DlgComponent && DlgComponent->Options.Contains(ldoCloseOnMatch);
  FieldValueGroup->SetCaption(t->FieldValueLabel);
  SearchTypeGroup->SetCaption(t->SearchTypeLabel);
  CaseSensitiveCheckBox->SetCaption(t->CaseSensitiveLabel);
  ExactMatchBtn->SetCaption(t->MatchExactLabel);
  PartialMatchStartBtn->SetCaption(t->MatchStartLabel);
  PartialMatchAnyBtn->SetCaption(t->MatchAnyLabel);
  FieldsGroup->SetCaption(t->FieldsLabel);
  FirstButton->SetCaption(t->BtnFirst);
  NextButton->SetCaption(t->BtnNext);
  // Without ldoCloseOnMatch the dialog stays open after a match, so the button then takes the
  // close caption instead of the cancel one.
  CancelBtn->SetCaption(closeOnMatch ? t->BtnCancel : t->BtnClose);
  SearchValue->SetHint(t->FieldValueHint);
  CaseSensitiveCheckBox->SetHint(t->CaseSensitiveHint);
  ExactMatchBtn->SetHint(t->MatchExactHint);
  PartialMatchStartBtn->SetHint(t->MatchStartHint);
  PartialMatchAnyBtn->SetHint(t->MatchAnyHint);
  FirstButton->SetHint(t->BtnFirstHint);
  NextButton->SetHint(t->BtnNextHint);
  FieldNameComboBox->SetHint(t->FieldNameHint);
}

// Sets texts, then layout, and calls DoInitDialog last, so an OnInitDialog handler can override
// both. FForm has to be set before that call, as it is what the handler receives.
void TwwLocateDlg::FormShow(TObject* /*Sender*/) {
  if (GlobalIntl) ApplyIntlTexts();
  const bool closeOnMatch = DlgComponent && DlgComponent->Options.Contains(ldoCloseOnMatch);
  if (!closeOnMatch)
    if (auto* bitButton = dynamic_cast<TBitBtn*>(CancelBtn)) {
      // A bkCustom button gets no behaviour from its kind, so the modal result and the Escape key
      // are set by hand, after the change of kind.
      bitButton->SetKind(bkCustom);
      bitButton->Glyph()->Assign(nullptr);
      bitButton->SetMargin(-1);
      bitButton->SetModalResult(mrCancel);
      bitButton->SetCancel(true);
      if (GlobalIntl) bitButton->SetCaption(GlobalIntl->LocateDialog()->BtnClose);
    }
  if (DlgComponent) {
    DlgComponent->FForm = this;
    if (DlgComponent->Options.Contains(ldoCaseSensitiveBelow)) {
      ExactMatchBtn->SetTop(16);
      PartialMatchStartBtn->SetTop(34);
      PartialMatchAnyBtn->SetTop(52);
      Panel1->SetTop(72);
      CaseSensitiveCheckBox->SetTop(75);
    }
    DlgComponent->DoInitDialog();
  }
}

// Turns a list entry back into a field name. Fields can share a label: the first pass takes just
// the others, the second just calculated and lookup fields, so a stored field wins even when it
// comes later. Without a dataset or a matching label the result is empty, which SearchFromDialog
// answers with false.
String TwwLocateDlg::FieldNameOfLabel(const String& Label) {
  if (!DataSet) return {};
  const String wanted = ReplaceChar(Label, '~', ' ');
  for (bool virtualPass : {false, true})
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
      TField* f = DataSet->Fields()->Fields(i);
      if (IsCalcOrLookupField(f) != virtualPass) continue;
      if (FieldEntryLabel(DataSet, f) == wanted) return f->FieldName;
    }
  return {};
}

// Reads the match type and case from the controls, because DlgComponent's properties are not
// updated until the dialog ends.
bool TwwLocateDlg::SearchFromDialog(bool FromStart) {
  const TwwLocateMatchType matchType = ExactMatchBtn->Checked()          ? mtExactMatch
                                       : PartialMatchStartBtn->Checked() ? mtPartialMatchStart
                                                                         : mtPartialMatchAny;
  const String fieldName = FieldNameOfLabel(FieldNameComboBox->Text());
  if (fieldName.empty()) return false;
  return LocateFieldValue(FromStart, DataSet, fieldName, SearchValue->Text(), matchType,
                          CaseSensitiveCheckBox->State() != cbUnchecked, DlgComponent && DlgComponent->UseLocateMethod);
}

// A hit closes the dialog under ldoCloseOnMatch, else leaves it open for another search. A miss is
// reported unless ShowMessages is off, with one text for a search from the start and another for
// one that went on from the current record.
void TwwLocateDlg::Search(bool FromStart) {
  if (SearchFromDialog(FromStart)) {
    if (DlgComponent && DlgComponent->Options.Contains(ldoCloseOnMatch)) SetModalResult(mrOk);
    return;
  }
  if (DlgComponent && !DlgComponent->ShowMessages) return;
  const String text = GlobalIntl ? (FromStart ? GlobalIntl->UserMessages()->LocateNoMatches
                                              : GlobalIntl->UserMessages()->LocateNoMoreMatches)
                                 : String();
  MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TwwLocateDlg::FindFirst(TObject* /*Sender*/) { Search(true); }

void TwwLocateDlg::FindNextBtnClick(TObject* /*Sender*/) { Search(false); }

void TwwLocateDlg::BitBtn1KeyUp(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/) {
  if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

// The typed value is cleared for the new field unless ldoPreserveSearchText is set. While the list
// is dropped down the focus stays there, so the user can go on choosing; FieldNameComboBoxKeyDown
// moves it on Return.
void TwwLocateDlg::FieldNameComboBoxChange(TObject* /*Sender*/) {
  if (!DlgComponent || !DlgComponent->Options.Contains(ldoPreserveSearchText)) SearchValue->SetText("");
  if (!FieldNameComboBox->DroppedDown() && SearchValue->CanFocus()) SearchValue->SetFocus();
  if (DlgComponent && DlgComponent->OnSelectField) DlgComponent->OnSelectField(this, FieldNameComboBox->Text());
}

void TwwLocateDlg::FieldNameComboBoxEnter(TObject* /*Sender*/) { NextButton->SetDefault(false); }

void TwwLocateDlg::FieldNameComboBoxExit(TObject* /*Sender*/) { NextButton->SetDefault(true); }

void TwwLocateDlg::FieldNameComboBoxKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/) {
  if (Key == VK_RETURN && FieldNameComboBox->DroppedDown()) {
    FieldNameComboBox->SetDroppedDown(false);
    if (SearchValue->CanFocus()) SearchValue->SetFocus();
  }
}
