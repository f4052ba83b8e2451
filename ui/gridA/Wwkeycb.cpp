// The key combo and the incremental search.
#include "Wwkeycb.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwstr.h"
#include "classes/TypInfo.h"
#include "db/ADODB.h"
#include "db/DBTables.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {
void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0); }
// Labels enter the list and are looked up there in this form, with each '~' turned into a space; a
// raw DisplayLabel holding one would miss its own entry.
String LabelOf(TField* F) { return ReplaceChar(F->DisplayLabel(), '~', ' '); }
// Seven characters, a length RefreshIndexList strips by number: a new text here means new 7s
// there.
const char* kDescSuffix = " - Desc";
const char* kQueryWarning = "TwwKeyCombo：数据集不能是使用查询的 TwwTable。";
}  // namespace

void TwwKeyDataLink::ActiveChanged() {
  if (Active() && FCombo) FCombo->RefreshIndexList();
}

void TwwKeyDataLink::DataSetChanged() {
  if (FCombo) FCombo->DataSetChangedHook();
}

QUILLA_PUBLISHED(TwwKeyDataLink)

QUILLA_PUBLISHED(TwwKeyCombo,
  Property("ShowAllIndexes", &Self::ShowAllIndexes, &Self::SetShowAllIndexes).Default(false),
  Property("DataSource", &Self::KeySource, &Self::SetKeySource),
  Property("PrimaryKeyName", &Self::PrimaryKeyName),
  Property("OnCloseUp", &Self::OnKeyCloseUp))

TwwKeyCombo::TwwKeyCombo(TComponent* AOwner)
    : TwwDBCustomComboBox(AOwner), FKeyLink(std::make_unique<TwwKeyDataLink>(this)) {
  SetStyle(csDropDownList);
  SetReadOnly(false);
}

// Detaches the link while the combo is still whole, because the link's events call back into it
// through FCombo.
TwwKeyCombo::~TwwKeyCombo() { FKeyLink->SetDataSource(nullptr); }

// Tells which datasets are ordered by field names rather than by named index definitions;
// ForceFieldIndexes puts any other dataset in this group. RefreshIndexList and Change both branch
// on the answer, so the entries listed and the way a pick is applied stay in step.
bool TwwKeyCombo::UsesFieldIndexes(TDataSet* DataSet) {
  if (!DataSet) return false;
  if (ClassNameInherits(DataSet, "TClientDataSet") || ForceFieldIndexes) return true;
  return GetCursorLocationProp(DataSet) == clUseClient &&
         (ClassNameInherits(DataSet, "TADOTable") || ClassNameInherits(DataSet, "TADODataSet"));
}

// Accepts a null source or one without a dataset; otherwise the dataset must be a TTable, be
// ordered by field names, or publish IndexDefs. A refused source leaves the former link in place.
void TwwKeyCombo::SetKeySource(TDataSource* Value) {
  TDataSet* ds = Value ? Value->DataSet() : nullptr;
  bool ok = !Value || !ds || ClassNameInherits(ds, "TTable") || UsesFieldIndexes(ds) ||
            IsPublishedProp(ds, "IndexDefs");
  if (!ok) {
    Warn("数据源必须指向含有索引信息的数据集。");
    return;
  }
  FKeyLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  if (FKeyLink->Active()) RefreshIndexList();
}

void TwwKeyCombo::SetShowAllIndexes(bool Value) {
  FShowAllIndexes = Value;
  if (KeySource()) RefreshIndexList();
}

void TwwKeyCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TwwDBCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && FKeyLink && AComponent == KeySource()) FKeyLink->SetDataSource(nullptr);
}

// ShowAllIndexes overrides the other tests. With a grid, its published Selected list decides and
// the field's own Visible is not consulted; a grid without that property shows no field.
bool TwwKeyCombo::FieldVisible(TField* Field, TComponent* Grid) {
  if (FShowAllIndexes) return true;
  if (Grid) {
    auto* sel = dynamic_cast<TStrings*>(GetPropInfo(Grid, "Selected") ? GetObjectProp(Grid, "Selected") : nullptr);
    int at;
    return sel && SelectedIndexOf(sel, Field->FieldName, at);
  }
  return Field->Visible;
}

// Builds the entry from the index's first field alone: Fields "City;Name" with ixDescending gives
// City's label and " - Desc". Indexes with the same first field and direction thus share one
// label, which Change has to tell apart. An empty result means the dataset lacks that field.
String TwwKeyCombo::IndexLabel(TIndexDef* Def, TDataSet* DataSet, bool& Descending) {
  String first = Trim(Def->Fields.substr(0, Def->Fields.find(';')));
  TField* f = DataSet->FindField(first);
  Descending = Def->Options.Contains(ixDescending);
  if (!f) return "";
  return LabelOf(f) + (Descending ? kDescSuffix : "");
}

// Rebuilds the entries, then selects the one for the dataset's current order. Under FKeepItems,
// set by DataSetChangedHook, entries that still fit are kept and the selection alone follows. The
// list holds field labels, raw index names under ShowAllIndexes, or labels of the indexes' first
// fields.
void TwwKeyCombo::RefreshIndexList(TComponent* Grid) {
  TDataSet* ds = KeySource() ? KeySource()->DataSet() : nullptr;
  if (!ds) return;
  if (ClassNameInherits(ds, "TTable") && TableHasQuery(ds)) {
    Warn(kQueryWarning);
    return;
  }
  if (UsesFieldIndexes(ds)) {
    if (!FKeepItems) {
      Items()->BeginUpdate();
      Items()->Clear();
      for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields()->Fields(i);
        if (IsTextualFieldType(f->DataType()) && !f->Lookup() && !f->Calculated() && FieldVisible(f, Grid))
          Items()->Add(LabelOf(f));
      }
      Items()->EndUpdate();
    }
    // Just the first field of the order is shown: "Name;City" selects the entry for Name. No
    // order, or a field that is not listed, gives -1 and clears the selection.
    String firstName = Trim(ds->IndexFieldNames().substr(0, ds->IndexFieldNames().find(';')));
    TField* f = firstName.empty() ? nullptr : ds->FindField(firstName);
    int at = f ? Items()->IndexOf(LabelOf(f)) : -1;
    if (at != ItemIndex()) SetItemIndex(at);
    return;
  }
  if (GetPropInfo(ds, "MasterSource") && GetMasterSourceProp(ds)) return;
  TIndexDefs* defs = ds->IndexDefs();
  // Kept entries are checked against the dataset: each label, less its suffix, must still name a
  // field. The first that does not makes keep false, and the list is rebuilt.
  bool keep = FKeepItems;
  if (keep)
    for (int i = 0; i < Items()->Count() && keep; ++i) {
      String label = Items()->Strings(i);
      if (label.size() > 7 && label.substr(label.size() - 7) == kDescSuffix) label.resize(label.size() - 7);
      keep = !FieldNameForDisplayLabel(ds, label).empty();
    }
  if (!keep) {
    Items()->Clear();
    defs->Update();
    if (FShowAllIndexes)
      for (int i = 0; i < defs->Count(); ++i)
        Items()->Add(defs->Items(i)->Name.empty() ? PrimaryKeyName : defs->Items(i)->Name);
  }
  if (FShowAllIndexes) {
    // The primary index may have an empty name, so it is listed and looked up as PrimaryKeyName;
    // Change turns that back into the empty string.
    String name = ds->IndexName().empty() ? PrimaryKeyName : ds->IndexName();
    int at = Items()->IndexOf(name);
    if (at != ItemIndex()) SetItemIndex(at);
    return;
  }
  String current;
  for (int i = 0; i < defs->Count(); ++i) {
    TIndexDef* d = defs->Items(i);
    bool desc = false;
    String label = IndexLabel(d, ds, desc);
    if (label.empty()) continue;
    // IndexLabel found this same field or the loop would have moved on, so f is not null when
    // FieldVisible dereferences it.
    TField* f = ds->FindField(Trim(d->Fields.substr(0, d->Fields.find(';'))));
    if (!FieldVisible(f, Grid)) continue;
    // When the order is given by IndexFieldNames, the whole field list is compared: "Name" does
    // not match an index on "Name;City". Otherwise the index names decide, and two empty names
    // match.
    bool isCurrent = !ds->IndexFieldNames().empty() ? SameText(ds->IndexFieldNames(), d->Fields)
                                                    : SameText(d->Name, ds->IndexName());
    if (isCurrent) current = label;
    if (!keep && Items()->IndexOf(label) < 0) Items()->Add(label);
  }
  int at = -1;
  for (int i = 0; i < Items()->Count() && !current.empty(); ++i)
    if (SameText(Items()->Strings(i), current)) {
      at = i;
      break;
    }
  if (at != ItemIndex()) SetItemIndex(at);
}

// Follows the dataset's own changes, just in browse state and not while Change is setting
// IndexFieldNames, when a half-made switch could move the selection.
void TwwKeyCombo::DataSetChangedHook() {
  if (InIndexSwitch[0] || !HandleAllocated() || !KeySource() || KeySource()->State() != dsBrowse) return;
  FKeepItems = true;
  try {
    RefreshIndexList();
  } catch (...) {
    FKeepItems = false;
    throw;
  }
  FKeepItems = false;
}

// Applies the picked entry to the dataset. With the dataset closed, or when called again from
// inside itself, only the inherited handling runs. After a switch the inherited call comes last,
// so it already meets the new order.
void TwwKeyCombo::Change() {
  TDataSet* ds = KeySource() ? KeySource()->DataSet() : nullptr;
  if (FInChange || !ds || !ds->Active() || FInDataChange) {
    TwwDBCustomComboBox::Change();
    return;
  }
  FInChange = true;
  // Clears FInChange on the early returns and on exceptions too; left set, it would keep later
  // picks from reaching the dataset.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{FInChange};
  String text = Text();
  if (ClassNameInherits(ds, "TTable") && TableHasQuery(ds)) {
    Warn(kQueryWarning);
    return;
  }
  if (UsesFieldIndexes(ds)) {
    if (!text.empty()) {
      // Holds off DataSetChangedHook during the switch; the flag has to be dropped on failure too,
      // or the selection would stop following the dataset.
      InIndexSwitch[0] = true;
      try {
        ds->SetIndexFieldNames(FieldNameForDisplayLabel(ds, text));
      } catch (...) {
        InIndexSwitch[0] = false;
        throw;
      }
      InIndexSwitch[0] = false;
    }
    TwwDBCustomComboBox::Change();
    return;
  }
  if (ClassNameInherits(ds, "TTable") || IsPublishedProp(ds, "IndexDefs")) {
    if (FShowAllIndexes) {
      ds->SetIndexName(text == PrimaryKeyName ? String() : text);
    } else {
      TIndexDefs* defs = ds->IndexDefs();
      defs->Update();
      TIndexDef* hit = nullptr;
      // Several indexes can share a label, so the passes go from best fit to any fit: a
      // case-insensitive index, then a single-field one, then whatever carries the label. With
      // case-sensitive indexes on "Name;City" and "Name", pass 0 finds neither and pass 1 takes
      // "Name".
      for (int pass = 0; pass < 3 && !hit; ++pass)
        for (int i = 0; i < defs->Count() && !hit; ++i) {
          TIndexDef* d = defs->Items(i);
          bool desc = false;
          if (IndexLabel(d, ds, desc) != text) continue;
          if (pass == 0 && !d->Options.Contains(ixCaseInsensitive)) continue;
          if (pass == 1 && d->Fields.find(';') != String::npos) continue;
          hit = d;
        }
      if (hit) {
        if (ClassNameInherits(ds, "TBDEDataSet"))
          SwitchTableIndex(ds, hit);
        else
          ds->SetIndexName(hit->Name);
      }
    }
    TwwDBCustomComboBox::Change();
    return;
  }
  Warn("TwwKeyCombo：虚拟数据集没有可用的索引信息。");
}

void TwwKeyCombo::OpenList() {
  SetShowMatchText(true);
  TwwDBCustomComboBox::OpenList();
}

void TwwKeyCombo::CloseList(bool Accept) {
  // Read before the inherited call closes the list: a request to close a list that is not open
  // must neither hide the caret nor fire OnKeyCloseUp.
  bool wasOpen = ListIsOpen();
  TwwDBCustomComboBox::CloseList(Accept);
  if (!wasOpen) return;
  SetShowMatchText(false);
  if (Style() == csDropDownList && HandleAllocated()) HideCaret(Handle());
  if (OnKeyCloseUp) OnKeyCloseUp(this, Accept);
}

// ---------------------------------------------------------------------------
// The incremental search

QUILLA_PUBLISHED(TwwIncrementalSearch,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("SearchField", &Self::SearchField),
  Property("SearchDelay", &Self::SearchDelay).Default(0),
  Property("ShowMatchText", &Self::ShowMatchText).Default(false),
  Property("PictureMask", &Self::PictureMask),
  Property("PictureMaskAutoFill", &Self::PictureMaskAutoFill).Default(true),
  Property("PictureMaskFromField", &Self::PictureMaskFromField).Default(false),
  Property("CaseSensitivity", &Self::CaseSensitivity).Default(wwcsAutoDetect),
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("OnAfterSearch", &Self::OnAfterSearch),
  Property("OnPerformCustomSearch", &Self::OnPerformCustomSearch))

TwwIncrementalSearch::TwwIncrementalSearch(TComponent* AOwner)
    : TCustomEdit(AOwner), FDataLink(std::make_unique<TDataLink>()),
      FFrame(std::make_unique<TwwEditFrame>(this)) {
  FFrame->Control = this;
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(200);
  FTimer->OnTimer = TNotifyEvent(this, &TwwIncrementalSearch::FinishPendingSearch);
}

TwwIncrementalSearch::~TwwIncrementalSearch() { FDataLink->SetDataSource(nullptr); }

void TwwIncrementalSearch::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwIncrementalSearch::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
}

void TwwIncrementalSearch::Clear() {
  SetText("");
  LastSearchText.clear();
}

namespace {
bool IsSearchKey(WORD Key) {
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= 48 && Key <= 111) || Key > 145;
}
}  // namespace

String TwwIncrementalSearch::SearchPictureMask(bool& AutoFill) {
  String mask = PictureMask;
  AutoFill = PictureMaskAutoFill;
  if (mask.empty() && PictureMaskFromField)
    if (TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr) {
      bool second = false;
      GetFieldPictureMask(ds, GetSearchField(), true, AutoFill, second, mask);
    }
  return mask;
}

bool TwwIncrementalSearch::PictureKey(char32_t Key) {
  bool autoFill = false;
  const String mask = SearchPictureMask(autoFill);
  return !mask.empty() && ApplyPictureToKey(this, mask, autoFill, Key);
}

// The inherited call comes first, so a handler may swallow the key. A key the mask handled becomes
// 0, or the edit would insert it a second time. The cast keeps a char above 127 from being
// sign-extended.
void TwwIncrementalSearch::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  if (Key != 0 && PictureKey(static_cast<unsigned char>(Key))) Key = 0;
}

void TwwIncrementalSearch::WideKeyPress(UINT& Key) {
  TCustomEdit::WideKeyPress(Key);
  if (Key != 0 && PictureKey(static_cast<char32_t>(Key))) Key = 0;
}

void TwwIncrementalSearch::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyUp(Key, Shift);
  if (IsSearchKey(Key)) TextTyped(Key);
}

// Text committed by an input method (Chinese) comes without key presses:
// every typed character counts, not only the keys released.
void TwwIncrementalSearch::WndProc(TMessage& Message) {
  bool autoFill = false;
  if (Message.Msg == WM_PASTE && !SearchPictureMask(autoFill).empty()) {
    // A paste under a picture mask goes in as typed keys, each judged by the mask.
    TypePastedText(this, Clipboard()->AsText());
    Message.Result = 0;
    return;
  }
  TCustomEdit::WndProc(Message);
  // Control characters lie below 32 and are skipped. VK_SPACE serves for any typed character,
  // since TextTyped singles out just VK_BACK and VK_DELETE. The inherited call has to come first,
  // so that the edit holds the new text.
  if (Message.Msg == WM_CHAR && Message.WParam >= 32) TextTyped(VK_SPACE);
}

// Each call with new text restarts the timer, so one search follows the pause. Text equal to
// LastSearchText was searched already or is the completion PerformSearch wrote. Under
// ShowMatchText a deletion starts no search, which would only refill what was deleted.
void TwwIncrementalSearch::TextTyped(WORD Key) {
  if (Text() == LastSearchText) return;
  if (ShowMatchText && (Key == VK_BACK || Key == VK_DELETE)) return;
  FTimer->SetEnabled(false);
  if (!DataSource()) {
    Warn("没有设置数据源：对象 " + Name());
    return;
  }
  TDataSet* ds = DataSource()->DataSet();
  if (!ds) {
    Warn("数据源没有设置数据集");
    return;
  }
  // A set SearchDelay wins. For an open TDBDataSet the default is halved, 200 giving 100 ms; other
  // datasets keep the interval the timer already has.
  if (SearchDelay != 0)
    FTimer->SetInterval(static_cast<unsigned>(SearchDelay));
  else if (ds->Active() && ClassNameInherits(ds, "TDBDataSet") && !ClassNameInherits(ds, "TClientDataSet"))
    FTimer->SetInterval(static_cast<unsigned>(DefaultSearchDelay / 2));
  FTimer->SetEnabled(true);
}

void TwwIncrementalSearch::FinishPendingSearch(TObject* /*Sender*/) {
  if (!FTimer->Enabled()) return;
  FTimer->SetEnabled(false);
  PerformSearch();
}

void TwwIncrementalSearch::DoPerformCustomSearch(const String& FieldName, const String& Value, bool& Found) {
  if (OnPerformCustomSearch && DataSource() && DataSource()->DataSet())
    OnPerformCustomSearch(this, DataSource()->DataSet(), FieldName, Value, false, Found);
}

// Tries SearchField, the first field of the current index, the first name in IndexFieldNames, then
// the dataset's first field. A closed dataset gives an empty name even when SearchField is set.
String TwwIncrementalSearch::GetSearchField() {
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!ds || !ds->Active()) return "";
  String f = SearchField;
  if (f.empty() && !ds->IndexName().empty())
    if (TIndexDef* d = ds->IndexDefs()->Find(ds->IndexName())) f = Trim(d->Fields.substr(0, d->Fields.find(';')));
  if (f.empty()) f = Trim(ds->IndexFieldNames().substr(0, ds->IndexFieldNames().find(';')));
  if (f.empty() && ds->FieldCount() > 0) f = ds->Fields()->Fields(0)->FieldName;
  return f;
}

void TwwIncrementalSearch::PerformSearch() {
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!ds || !ds->Active()) return;
  String text = Text();
  LastSearchText = text;
  if (text.empty()) {
    // An empty text goes back to the first record without a search.
    ds->First();
    return;
  }
  String fieldName = GetSearchField();
  TField* field = ds->FindField(fieldName);
  bool found = false;
  bool caseSensitive = CaseSensitivity == wwcsCaseSensitive;
  if (OnPerformCustomSearch) {
    String value = text;
    // The handler gets text no longer than the string field: with size 5, "Johnson" arrives as
    // "Johns".
    if (field && field->DataType() == ftString && field->Size() > 0 &&
        static_cast<int>(value.size()) > field->Size())
      value.resize(field->Size());
    DoPerformCustomSearch(fieldName, value, found);
  } else if (!field || !IsValidSearchText(field, text)) {
    found = false;
  } else {
    Screen->SetCursor(crHourGlass);
    try {
      found = LocateFieldText(ds, text, fieldName, caseSensitive, mtPartialMatchStart);
    } catch (...) {
      Screen->SetCursor(crDefault);
      throw;
    }
    Screen->SetCursor(crDefault);
  }
  if (OnAfterSearch) OnAfterSearch(this, found);
  if (ShowMatchText && found && field) {
    // Completes the text and selects the added part, so the next key replaces it: "Sm" finding
    // "Smith" selects from 2, length 3. LastSearchText takes the full value, or the next key
    // release would search for the completion.
    String typed = text;
    String value = field->AsString();
    SetText(value);
    SetSelStart(Length(typed));
    SetSelLength(Length(value) - Length(typed));
    LastSearchText = value;
  }
}
