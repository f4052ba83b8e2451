// The field layout strings (Selected, ControlType, PictureMasks) and the
// picture checks built on them.
#include "Wwcommon.h"
#include "wwtable.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "wwPictureValidator.h"

namespace {

// Splits one line of a list at a one-character separator.
TStringList Items(const String& line, const char* sep) {
  TStringList items;
  SplitToList(line, sep, &items);
  return items;
}

// An item that a short line lacks reads as empty, so callers need not check the count first.
String Item(const TStringList& items, int index) { return index < items.Count() ? items[index] : String(); }

// The first TAB item of a PictureMasks line compared as the Part's lists
// compare names: both lower-cased.
int PictureMaskLineOf(TStrings* masks, const String& fieldName) {
  if (!masks) return -1;
  const String name = LowerCase(fieldName);
  for (int i = 0; i < masks->Count(); ++i)
    if (LowerCase(Item(Items(masks->Strings(i), "\t"), 0)) == name) return i;
  return -1;
}

}  // namespace

// Makes the fields follow the list: all are hidden first, then each line shows its field again, so
// a field without a line stays hidden and a null List hides them all. The line "NAME", "20",
// "Customer", separated by TABs, gives field NAME the width 20 and the label Customer.
void ApplySelectedToFields(TDataSet* DataSet, TStrings* List) {
  if (!DataSet) return;
  DataSet->DisableControls();
  // Controls come back whatever happens: a bad width must not leave every
  // bound control frozen.
  struct TEnable {
    TDataSet* DataSet;
    ~TEnable() { DataSet->EnableControls(); }
  } enable{DataSet};
  for (int i = 0; i < DataSet->FieldCount(); ++i) DataSet->Fields()->Fields(i)->SetVisible(false);
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i) {
    const TStringList items = Items(List->Strings(i), "\t");
    TField* field = DataSet->FindField(Item(items, 0));
    // Lines naming a field the dataset lacks are passed over, but still count in i, which becomes
    // the index of later fields.
    if (!field) continue;
    // A line without a width or a title keeps the field's own.
    if (items.Count() > 1) field->SetDisplayWidth(StrToInt(items[1]));
    if (items.Count() > 2) field->SetDisplayLabel(items[2]);
    // Reorders the dataset's fields; the loop walks the lines and finds fields by name, so the
    // move does not disturb it.
    field->SetIndex(i);
    field->SetVisible(true);
  }
}

// The reverse of ApplySelectedToFields: writes the same three TAB items for each visible field, in
// field order. The list is cleared first, so a null DataSet leaves it empty.
void FieldsToSelected(TDataSet* DataSet, TStrings* List) {
  if (!List) return;
  List->Clear();
  if (!DataSet) return;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (field->Visible)
      List->Add(field->FieldName + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel());
  }
}

// Compares the text before the first TAB, or the whole line if it has none, ignoring case. Index
// is written only on a hit; on false it keeps the caller's value.
bool SelectedIndexOf(TStrings* List, const String& FieldName, int& Index) {
  if (!List) return false;
  for (int i = 0; i < List->Count(); ++i) {
    const String& line = List->Strings(i);
    if (SameText(line.substr(0, line.find('\t')), FieldName)) {
      Index = i;
      return true;
    }
  }
  return false;
}

// Anything that is not a dataset, null included, has no fields and answers false.
bool DataSetHasField(TObject* DataSet, const String& Name) {
  auto* dataSet = dynamic_cast<TDataSet*>(DataSet);
  if (!dataSet) return false;
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    if (SameText(dataSet->Fields()->Fields(i)->FieldName, Name)) return true;
  return false;
}

// Labels are compared after "~" becomes a blank, so "Unit~Price" and "Unit Price" count as equal
// and both entries get their field name. The comparison is case-sensitive;
// FieldNameForDisplayLabel relies on these exact texts to find the field again.
String FieldEntryLabel(TDataSet* DataSet, TField* Field) {
  const String label = ReplaceChar(Field->DisplayLabel(), '~', ' ');
  for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i) {
    TField* other = DataSet->Fields()->Fields(i);
    if (other != Field && ReplaceChar(other->DisplayLabel(), '~', ' ') == label)
      return label + "（" + Field->FieldName + "）";
  }
  return label;
}

String FieldNameForDisplayLabel(TDataSet* DataSet, const String& Label) {
  if (!DataSet) return {};
  const String wanted = ReplaceChar(Label, '~', ' ');
  // A field's own entry first, then a label equal but for case.
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (FieldEntryLabel(DataSet, field) == wanted) return field->FieldName;
  }
  // A bare label shared by several fields was not an entry in the first pass, so here it yields
  // the first of them in field order.
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (SameText(ReplaceChar(field->DisplayLabel(), '~', ' '), wanted)) return field->FieldName;
  }
  return {};
}

int IndexOfTextNoCase(TStrings* Lines, const String& Text) {
  if (!Lines) return -1;
  for (int i = 0; i < Lines->Count(); ++i)
    if (SameText(Lines->Strings(i), Text)) return i;
  return -1;
}

// List1 and List2 are parallel: a line dropped from the first takes the line of the same index
// from the second. List3 is checked by its own field names. With a null DataSet every field counts
// as missing, so List1 and List3 are emptied.
void DropMissingFieldEntries(TDataSet* DataSet, TStrings* List1, TStrings* List2, TStrings* List3) {
  auto missing = [&](const String& line) { return !DataSetHasField(DataSet, Item(Items(line, ";"), 0)); };
  if (List1)
    for (int i = List1->Count() - 1; i >= 0; --i)
      if (missing(List1->Strings(i))) {
        List1->Delete(i);
        // List2 may be shorter than List1. Both loops run from the end so that a deletion does not
        // shift lines still to be checked.
        if (List2 && i < List2->Count()) List2->Delete(i);
      }
  if (List3)
    for (int i = List3->Count() - 1; i >= 0; --i)
      if (missing(List3->Strings(i))) List3->Delete(i);
}

namespace {

// Picks the component whose list applies: the dataset, given or reached through the control's data
// source, if the flag asks for it and it has such a list; otherwise the control itself. A list
// that exists but is empty still selects the dataset.
TComponent* InfoSource(TComponent* Control, TDataSet* DataSet, bool fromDataSet, TStrings* (*list)(TObject*)) {
  if (!DataSet) {
    TDataSource* source = GetDataSourceProp(Control);
    DataSet = source ? source->DataSet() : nullptr;
  }
  if (DataSet && fromDataSet && list(DataSet)) return DataSet;
  return Control;
}

}  // namespace

TComponent* ControlInfoSource(TComponent* Control, TDataSet* DataSet) {
  return InfoSource(Control, DataSet, GetControlInfoInDataSetProp(Control), &GetControlTypeProp);
}

TComponent* PictureMaskSource(TComponent* Control, TDataSet* DataSet) {
  return InfoSource(Control, DataSet, GetPictureMaskFromDataSetProp(Control), &GetPictureMasksProp);
}

// For "STATE;CheckBox;Yes;No" Type becomes CheckBox and Parameters "Yes;No". The field name must
// match in case, and both results stay empty when no line does. The loop does not stop at a match,
// so a later line for the same field overwrites an earlier one.
void GetControlTypeEntry(TObject* Component, const String& FieldName, String& Type, String& Parameters) {
  Type.clear();
  Parameters.clear();
  TStrings* list = GetControlTypeProp(Component);
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    const String line = list->Strings(i);
    // ExtractToken counts positions from 1 and moves pos on past each token; substr counts from 0,
    // hence the pos - 1 below.
    int pos = 1;
    String name;
    ExtractToken(line, ";", pos, name);
    if (name != FieldName) continue;
    ExtractToken(line, ";", pos, Type);
    // At most 255 characters, cut on a character boundary.
    const String rest = pos > 0 ? line.substr(pos - 1) : String();
    Parameters = rest.substr(0, Utf8Offset(rest, 255));
  }
}

bool IsCustomControlType(const String& Keyword) {
  for (const char* name : {"CustomEdit", "LookupCombo", "Combo", "RichEdit"})
    if (SameText(Keyword, name)) return true;
  return false;
}

// Only blob fields qualify. A ControlType line starting with the field name and ";RichEdit", in
// that case, settles it without touching the data; the contents are read only when CheckContents
// asks for it.
bool IsRichTextField(TField* Field, bool CheckContents) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  if (!blob) return false;
  if (TStrings* list = GetControlTypeProp(Field->DataSet())) {
    const String prefix = Field->FieldName + ";RichEdit";
    for (int i = 0; i < list->Count(); ++i)
      if (list->Strings(i).compare(0, prefix.size(), prefix) == 0) return true;
  }
  if (!CheckContents || !Field->DataSet()) return false;
  // Filled with blanks so that an empty or shorter value, which overwrites only part of it, does
  // not compare equal to the RTF signature.
  char head[5] = {' ', ' ', ' ', ' ', ' '};
  std::unique_ptr<TStream> stream(Field->DataSet()->CreateBlobStream(Field, bmRead));
  if (stream) stream->Read(head, 5);
  return String(head, 5) == "{\\rtf";
}

// Takes the dataset's ControlType list if the dialog's flag says so and the dataset has one, else
// the dialog's own. For "NOTES;CustomEdit;Edit1" it looks up Edit1 among Owner's components.
// Control is null whenever the answer is false.
bool FindCustomEditControl(TComponent* Dialog, TComponent* Owner, TField* Field, TWinControl*& Control) {
  Control = nullptr;
  if (!Owner || !Field) return false;
  TStrings* list = nullptr;
  if (GetControlInfoInDataSetProp(Dialog)) list = GetControlTypeProp(Field->DataSet());
  if (!list) list = GetControlTypeProp(Dialog);
  if (!list) return false;
  for (int i = 0; i < list->Count(); ++i) {
    const TStringList items = Items(list->Strings(i), ";");
    if (items.Count() < 2 || !SameText(items[0], Field->FieldName) || !IsCustomControlType(items[1])) continue;
    Control = dynamic_cast<TWinControl*>(Owner->FindComponent(Item(items, 2)));
    // The first suitable line decides: if its component is missing or is no window control, later
    // lines are not tried.
    return Control != nullptr;
  }
  return false;
}

// Without an entry the mask is empty and both flags are true. With one, a flag is true only if its
// item is exactly "T", so a line holding just name and mask turns both off. A mask found in the
// table itself returns with both flags still true.
void GetFieldPictureMask(TObject* Component, const String& FieldName, bool UseTableMask, bool& AutoFill,
                         bool& SecondFlag, String& Mask) {
  Mask.clear();
  AutoFill = true;
  SecondFlag = true;
  // A family table's own picture for the field comes first (the database
  // keeps none with its tables today, so the list decides).
  if (auto* table = dynamic_cast<TwwTable*>(Component); table && UseTableMask)
    if (table->GetParadoxPictureMask(FieldName, Mask) && !Mask.empty()) return;
  TStrings* masks = GetPictureMasksProp(Component);
  const int line = PictureMaskLineOf(masks, FieldName);
  if (line < 0) return;
  const TStringList items = Items(masks->Strings(line), "\t");
  Mask = Item(items, 1);
  AutoFill = Item(items, 2) == "T";
  SecondFlag = Item(items, 3) == "T";
}

// The three Set arguments choose which parts of an existing line change; the others are read back
// from it. With SetAutoFill alone and AutoFill false, a line with mask "###" and flags T, T
// becomes "###", F, T. A new line has nothing to read back and takes all values as passed.
void SetPictureMaskEntry(TObject* DataSet, const String& FieldName, const String& Mask, bool AutoFill,
                         bool SecondFlag, bool SetMask, bool SetAutoFill, bool SetSecondFlag) {
  TStrings* masks = GetPictureMasksProp(DataSet);
  if (!masks) return;
  const int line = PictureMaskLineOf(masks, FieldName);
  String mask = Mask;
  if (line >= 0) {
    const TStringList items = Items(masks->Strings(line), "\t");
    if (!SetMask) mask = Item(items, 1);
    if (!SetAutoFill) AutoFill = Item(items, 2) == "T";
    if (!SetSecondFlag) SecondFlag = Item(items, 3) == "T";
  }
  const String text =
      FieldName + "\t" + mask + "\t" + (AutoFill ? "T" : "F") + "\t" + (SecondFlag ? "T" : "F");
  if (line >= 0) {
    // An entry without a mask is not kept: emptying the mask deletes the line, flags included.
    if (mask.empty())
      masks->Delete(line);
    else
      masks->SetStrings(line, text);
  } else if (!mask.empty()) {
    masks->Add(text);
  }
}

// Empty text passes whatever the mask. Otherwise the text must complete the picture; a merely
// incomplete one fails. The validator works on a copy, with filling off.
bool TextMatchesPicture(const String& Mask, const String& Text) {
  if (Text.empty()) return true;
  TwwPictureValidator validator(Mask, false);
  String text = Text;
  return validator.MatchPicture(text, false) == prComplete;
}

// Checks the fields in field order and stops at the first failure: it focuses that field's
// control, calls the event, then raises a database error. The event cannot accept the value by
// returning normally, since the error follows it.
void ValidateRecordMasks(TDataSet* DataSet, TwwInvalidValueEvent OnInvalidValue) {
  if (!DataSet) return;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    bool autoFill;
    bool second;
    String mask;
    GetFieldPictureMask(DataSet, field->FieldName, true, autoFill, second, mask);
    if (mask.empty() || field->ReadOnly || TextMatchesPicture(mask, field->AsString())) continue;
    field->FocusControl();
    if (OnInvalidValue) OnInvalidValue(DataSet, field);
    const String prefix = GlobalIntl ? GlobalIntl->UserMessages()->PictureValidateError : String();
    DatabaseError(prefix + field->DisplayName());
  }
}

// Tries the typed key against the picture and, if it fits, writes the new text itself. False
// leaves Key to the caller's normal handling; true means the key was used up, also when the
// picture refused it and the text stayed as it was.
bool ApplyPictureToKey(TCustomEdit* Edit, const String& Mask, bool AutoFill, char32_t& Key) {
  if (Key < 0x20 || Key == 0xFF) return false;
  const String old = Edit->Text();
  const int length = Length(old);
  const int selStart = Edit->SelStart();
  const int selLength = Edit->SelLength();
  // Only typing at the end is handled, where the selection or caret reaches the last character.
  // With 5 characters, a caret at 2 and nothing selected, 2 < 5 and the key passes through.
  if (selStart < length - selLength) return false;
  const String key = Utf8Encode(Key);
  String candidate = Copy(old, 1, selStart) + key + Copy(old, selStart + selLength + 1, length);
  TwwPictureValidator validator(Mask, AutoFill);
  // MatchPicture may extend candidate with characters the picture supplies, so the caret is worked
  // out from the resulting length rather than from one typed key.
  const TwwPicResult r = validator.MatchPicture(candidate, AutoFill);
  const bool wholeSelected = selLength == length && length > 0;
  // If "12" becomes "123-", grown is 2 and the caret goes from 2 to 4. Replacing the last 2 of 5
  // characters by one key gives -1, and the caret goes just behind that key, to 3 + 1 = 4.
  const int grown = Length(candidate) - length;
  switch (r) {
    case prComplete:
      Edit->SetText(candidate);
      if (wholeSelected) Edit->SetSelStart(Length(candidate));
      else if (grown > 0) Edit->SetSelStart(selStart + grown);
      else Edit->SetSelStart(selStart + 1);
      Edit->SetSelLength(0);
      break;
    case prIncomplete:
      Edit->SetText(candidate);
      if (wholeSelected) Edit->SetSelStart(Length(candidate));
      else if (selLength == 0) Edit->SetSelStart(selStart + grown);
      else Edit->SetSelStart(selStart + 1);
      break;
    case prError:
      if (selStart + selLength >= length) MessageBeep(0);
      break;
    default:
      break;
  }
  // Zero tells the caller the key is spent; left in place, it could be inserted a second time by
  // the edit.
  Key = 0;
  return true;
}

void NotifyDesignerModified(TComponent* /*Component*/) {
  // Forms have no designer at run time: nothing to tell.
}
