#include "wwDBLookupList.h"

#include "Wwcommon.h"
#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "wwdblook.h"
#include "wwtable.h"

QUILLA_PUBLISHED(TwwDBLookupList,
  Property("Selected", &Self::Selected, &Self::SetSelected),
  Property("LookupTable", &Self::LookupTable, &Self::SetLookupTable),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("LookupField", &Self::LookupField, &Self::SetLookupField),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TwwDBLookupListOptions{}),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("OnClick", &Self::OnClick),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle))

namespace {

const char* kDuplicateSources = "Unable to use duplicate DataSource and LookupSource";

std::vector<String> Items(const String& Text) {
  TStringList list;
  SplitToList(Text, ";", &list);
  std::vector<String> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(Trim(list.Strings(i)));
  return items;
}

// Holds a count raised for the run of a block.
struct CountGuard {
  int* Count;
  explicit CountGuard(int* C) : Count(C) {
    if (Count) ++*Count;
  }
  ~CountGuard() {
    if (Count) --*Count;
  }
};

}  // namespace

TwwDBGridOptions LookupListGridOptions(TwwDBLookupListOptions Options) {
  TwwDBGridOptions opts{wwgrid::dgRowSelect, wwgrid::dgRowLinesDisableFixed, wwgrid::dgAlwaysShowSelection};
  if (Options.Contains(loColLines)) opts.Include(wwgrid::dgColLines);
  if (Options.Contains(loRowLines)) opts.Include(wwgrid::dgRowLines);
  if (Options.Contains(loTitles)) opts.Include(wwgrid::dgTitles);
  return opts;
}

TwwDBLookupList::TwwDBLookupList(TComponent* AOwner)
    : TwwCustomDBGrid(AOwner), FFieldLink(std::make_unique<TFieldDataLink>()) {
  FFieldLink->Control = this;
  FFieldLink->OnDataChange = TNotifyEvent(this, &TwwDBLookupList::ListDataChange);
  FFieldLink->OnUpdateData = TNotifyEvent(this, &TwwDBLookupList::ListUpdateData);
  FFieldLink->OnActiveChange = TNotifyEvent(this, &TwwDBLookupList::ListActiveChange);
  FLookupSource = new TDataSource(this);
  TwwCustomDBGrid::SetDataSource(FLookupSource);
  ApplyListOptions();
  // The last column takes the rest of the width: only records scroll.
  SetScrollBars(ssVertical);
  SetBounds(Left(), Top(), 121, 97);
  SetReadOnly(false);
  // Widths fitted to the list's window are not the columns' own widths.
  WriteBackColWidths = false;
}

TwwDBLookupList::~TwwDBLookupList() {
  FFieldLink->OnDataChange = TNotifyEvent();
  FFieldLink->OnUpdateData = TNotifyEvent();
  FFieldLink->OnActiveChange = TNotifyEvent();
  FFieldLink->SetDataSource(nullptr);
}

// --- sources and fields -------------------------------------------------------------

void TwwDBLookupList::CheckDuplicates(TDataSource* Data, TDataSet* Lookup) {
  if (Data && (Data == FLookupSource || (Lookup && Data->DataSet() == Lookup)))
    throw EInvalidOperation(kDuplicateSources);
}

void TwwDBLookupList::SetLookupTable(TDataSet* Value) {
  if (!FLookupSource) {
    MessageDlg("没有建立查找数据源", mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  CheckDuplicates(DataSource(), Value);
  FLookupSource->SetDataSet(Value);
  ResetList();
}

void TwwDBLookupList::SetDataSource(TDataSource* Value) {
  CheckDuplicates(Value, LookupTable());
  FFieldLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwDBLookupList::SetLookupField(const String& Value) {
  if (Value == FLookupField) return;
  FLookupField = Value;
  ResetList();
}

void TwwDBLookupList::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && FFieldLink && AComponent == FFieldLink->DataSource()) FFieldLink->SetDataSource(nullptr);
}

void TwwDBLookupList::ResetList() {
  ResolveLookupFields(true);
  TwwCustomDBGrid::LayoutChanged();
  for (String& v : FValues) v.clear();
  FDisplayText.clear();
  ListDataChange(nullptr);
}

void TwwDBLookupList::ResolveLookupFields(bool RaiseIfMissing) {
  FDisplayField = nullptr;
  for (TField*& f : FLookupFields) f = nullptr;
  FKeyCount = 0;
  TDataSet* table = LookupTable();
  if (!table || !table->Active() || FLookupField.empty()) return;
  const std::vector<String> names = Items(FLookupField);
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) FLookupFields[i] = table->FindField(names[i]);
  if (!FLookupFields[0] && RaiseIfMissing) throw EInvalidOperation("Field '" + FLookupField + "' not found");
  for (int i = 0; i < 3; ++i)
    if (FLookupFields[i]) FKeyCount = i + 1;
  // A linked field of the combo names the fields by its lookup link: the
  // result field is shown (unless Selected says otherwise), and the link's
  // lookup side names the lookup fields.
  // The drop-down's Selected list is its combo's.
  TStrings* selected = FCombo ? FCombo->Selected() : Selected();
  if (FCombo && FCombo->IsLinkedDataField()) {
    TField* field = FCombo->Field();
    std::vector<String> lookupSide;
    String result;
    if (field->Lookup()) {
      result = field->LookupResultField;
      lookupSide = Items(field->LookupKeyFields);
    } else {
      result = LookupResultFieldNameFor(field->DataSet(), field->FieldName);
      const std::vector<String> pairs = Items(LookupLinksEntryFor(field->DataSet(), field->FieldName));
      for (std::size_t i = 1; i < pairs.size(); i += 2) lookupSide.push_back(pairs[i]);
    }
    if (selected->Count() == 0 && !result.empty()) FDisplayField = table->FindField(result);
    for (std::size_t i = 0; i < lookupSide.size() && i < 3; ++i)
      if (TField* f = table->FindField(lookupSide[i])) FLookupFields[i] = f;
  }
  if (!FLookupFields[0]) return;
  if (selected->Count() > 0) {
    const String entry = selected->Strings(0);
    const auto tab = entry.find('\t');
    if (tab != String::npos) FDisplayField = table->FindField(Trim(entry.substr(0, tab)));
  }
  if (!FDisplayField) FDisplayField = FLookupFields[0];
}

void TwwDBLookupList::SetOptions(TwwDBLookupListOptions Value) {
  if (Value == FListOptions) return;
  FListOptions = Value;
  ApplyListOptions();
}

void TwwDBLookupList::ApplyListOptions() { TwwCustomDBGrid::SetOptions(LookupListGridOptions(FListOptions)); }

// --- the data value and the lookup record ----------------------------------------------

void TwwDBLookupList::ListDataChange(TObject*) {
  if (Field() && !ComponentState().Contains(csLoading)) SetListValue(Field()->AsString());
}

void TwwDBLookupList::ListUpdateData(TObject*) {
  if (Field()) Field()->SetAsString(FValues[0]);
}

void TwwDBLookupList::ListActiveChange(TObject*) {
  if (FFieldLink->Active() && DataLink()->Active()) ListDataChange(nullptr);
}

void TwwDBLookupList::Loaded() {
  TwwCustomDBGrid::Loaded();
  ListDataChange(nullptr);
}

void TwwDBLookupList::CreateWnd() {
  TwwCustomDBGrid::CreateWnd();
  FitColumnWidths();
  ListDataChange(nullptr);
}

void TwwDBLookupList::SetListValue(const String& Value) {
  if (FFieldLink->Active() && DataLink()->Active()) CheckDuplicates(DataSource(), LookupTable());
  // The value the list already holds is not looked up again (the table
  // stays where it is), unless the list stands on its first data row.
  if (Value == FValues[0] && Row() != TitleOffset()) return;
  if (!DataLink()->Active()) return;
  if (!FLookupFields[0]) ResolveLookupFields(false);
  if (!FLookupFields[0]) return;
  FValues[0] = Value;
  FSelectedRow = -1;
  if (FCombo && FCombo->FDataChangeNesting > 0 && FCombo->IsLinkedDataField()) {
    // A linked field shows its own text while the record changes.
    FDisplayText = FCombo->Field()->AsString();
  } else if (FLookupFields[0] == FDisplayField) {
    FDisplayText = Value;
    PositionOnDataValue(false);
  } else {
    FDisplayText = PositionOnDataValue(false) && FDisplayField ? FDisplayField->Text() : String();
  }
  Invalidate();
}

// The lookup table follows the data record: the record whose lookup value
// is the field's. Not found: the table goes to its first record and the
// values are cleared.
bool TwwDBLookupList::PositionOnDataValue(bool Reindex) {
  TDataSet* table = LookupTable();
  if (!FCombo) {
    FFound = PositionOnLookupValue();
    if (FFound) {
      for (int i = 0; i < 3; ++i)
        if (FLookupFields[i]) FValues[i] = FLookupFields[i]->Text();
    } else if (table && table->Active()) {
      table->First();
      if (!Reindex) FValues[1].clear(), FValues[2].clear();
    }
    return FFound;
  }
  FFound = false;
  if (!table || !table->Active()) return false;
  ResolveLookupFields(false);
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  // The library itself moves the table: its lookup controls do not follow.
  CountGuard moving(wwTable ? &wwTable->InFindRecordCount : nullptr);
  TField* field = FCombo->Field();
  if (FCombo->IsLinkedDataField()) {
    FFound = PositionLinkedField(field);
    if (Reindex) FCombo->SelectSearchIndex(true);
    if (FFound) {
      for (int i = 0; i < 3; ++i)
        if (FLookupFields[i]) FValues[i] = FLookupFields[i]->Text();
    } else {
      table->First();
      FValues[0].clear();
      for (int i = 1; i < 3; ++i)
        if (FLookupFields[i]) FValues[i].clear();
      Invalidate();
    }
    return FFound;
  }
  if (!FLookupField.empty()) FCombo->SelectSearchIndex(false);
  if (table->State() == dsSetKey) return false;
  if (!FCombo->DataSource() && FLookupFields[0] && FLookupFields[0] == FDisplayField) {
    FValues[0] = FCombo->Text();
    FDisplayText = FValues[0];
  }
  FFound = PositionOnLookupValue();
  if (Reindex) {
    FCombo->FFound = FFound || FCombo->FLastSearch.empty();
    FCombo->FTextBeforeSearch = FCombo->Text();
    FCombo->SelectSearchIndex(true);
    if (!FFound) table->First();
  }
  return FFound;
}

// A linked field of the combo: a lookup field of the record by its key
// fields, a calculated one by its lookup link.
bool TwwDBLookupList::PositionLinkedField(TField* Field) {
  TDataSet* table = LookupTable();
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  if (Field->Lookup()) return PositionByPairs(Items(Field->KeyFields), Items(Field->LookupKeyFields));
  const std::vector<String> pairs = Items(LookupLinksEntryFor(Field->DataSet(), Field->FieldName));
  if (wwTable && !wwTable->MasterSource()) {
    TStringList items;
    for (const String& p : pairs) items.Add(p);
    wwTable->InLookupSearch = true;
    bool found = false;
    try {
      found = PositionLookupTable(table, Field->DataSet(), &items);
    } catch (...) {
      wwTable->InLookupSearch = false;
      throw;
    }
    wwTable->InLookupSearch = false;
    return found;
  }
  std::vector<String> dataSide, lookupSide;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    dataSide.push_back(pairs[i]);
    lookupSide.push_back(pairs[i + 1]);
  }
  return PositionByPairs(dataSide, lookupSide);
}

// The lookup table on the record whose lookup fields hold the data record's
// values of the paired fields.
bool TwwDBLookupList::PositionByPairs(const std::vector<String>& DataFields, const std::vector<String>& LookupFields) {
  const std::size_t n = std::min(DataFields.size(), LookupFields.size());
  if (n == 0) return false;
  TDataSet* table = LookupTable();
  TDataSet* record = FCombo->Field()->DataSet();
  auto valueOf = [record](const String& Name) {
    TField* f = record->FindField(Name);
    return f ? f->AsString() : String();
  };
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  if (!wwTable) return FCombo->FindValue(valueOf(DataFields[n - 1]), LookupFields[n - 1], false, false, false);
  if (wwTable->MasterSource()) return FCombo->FindIndexedValue(valueOf(DataFields[n - 1]), LookupFields[n - 1], false);
  FCombo->SelectSearchIndex(false);
  if (n == 1) return FCombo->FindIndexedValue(valueOf(DataFields[0]), LookupFields[0], false);
  String names;
  std::vector<Variant> values;
  for (std::size_t i = 0; i < n; ++i) {
    names += (i ? ";" : "") + LookupFields[i];
    TField* f = record->FindField(DataFields[i]);
    values.push_back(f ? f->AsVariant() : Variant::MakeNull());
  }
  return table->Locate(names, Variant::ArrayOf(values), TLocateOptions{});
}

void TwwDBLookupList::RefreshLookupValue(int Index) {
  if (!FCombo || !FLookupFields[Index] || !FCombo->Field()) return;
  if (TField* f = FCombo->Field()->DataSet()->FindField(FLookupFields[Index]->FieldName)) FValues[Index] = f->AsString();
}

bool TwwDBLookupList::PositionOnLookupValue() {
  TDataSet* table = LookupTable();
  if (!table || !table->Active() || !FLookupFields[0]) return false;
  const String value = Field() ? Field()->AsString() : FValues[0];
  if (FCombo) {
    const String v = FCombo->Field() ? FCombo->Field()->AsString() : FValues[0];
    if (v.empty()) return false;
    return PositionOnValue(v, true, false);
  }
  if (value.empty()) return false;
  // A table of the family with an index over the lookup field is searched
  // by key; anything else by value.
  if (dynamic_cast<TwwTable*>(table) && table->IndexFieldCount() > 0 && table->IndexFields(0) == FLookupFields[0] &&
      FKeyCount == 1)
    return TableFindKey(table, {Variant(value)});
  return LocateValueCounted(table, FLookupFields[0]->FieldName, value);
}

bool TwwDBLookupList::PositionOnValue(const String& V, bool PerformLookup, bool AnyTable) {
  TDataSet* table = LookupTable();
  if (FLookupFields[1]) {
    // The second and third keys are the data record's own: a record is the
    // one only when all of its keys match.
    RefreshLookupValue(1);
    std::vector<Variant> key{Variant(V), Variant(FValues[1])};
    if (FLookupFields[2]) {
      RefreshLookupValue(2);
      key.push_back(Variant(FValues[2]));
    }
    if (!FCombo->UseValueSearch()) return TableFindKey(table, key);
    String names;
    for (std::size_t i = 0; i < key.size(); ++i) names += (i ? ";" : "") + FLookupFields[i]->FieldName;
    try {
      return table->Locate(names, Variant::ArrayOf(key), TLocateOptions{});
    } catch (const EConvertError&) {
      return false;  // a key that is no value of its field matches no record
    }
  }
  if (FCombo->UseValueSearch()) return FCombo->FindValue(V, FLookupField, PerformLookup, ssoCaseSensitive, false);
  if (FCombo->HasMasterLookupTable()) return FCombo->FindIndexedValue(V, FLookupField, false);
  if (AnyTable && table->IndexFieldCount() == 0) {
    if (auto* wwTable = dynamic_cast<TwwTable*>(table))
      return LocateValueCounted(wwTable, FLookupField, V, ssoCaseSensitive, false);
    return LocateValueCounted(table, FLookupField, V);
  }
  return TableFindKey(table, {Variant(V)});
}

void TwwDBLookupList::FindDisplayValue(const String& Value) {
  if (FDisplayText == Value && DataLink()->ActiveRecord() != 0) return;
  if (!FCombo || !DataLink()->Active() || !FDisplayField) return;
  FSelectedRow = -1;
  bool found = false;
  if (FLookupFields[0] && !FValues[0].empty()) {
    auto* wwTable = dynamic_cast<TwwTable*>(LookupTable());
    CountGuard moving(wwTable ? &wwTable->InFindRecordCount : nullptr);
    found = PositionOnValue(FValues[0], false, true);
  }
  FCombo->FFound = found || FCombo->FLastSearch.empty();
  FCombo->FTextBeforeSearch = FCombo->Text();
  FDisplayText = Value;
  if (FLookupFields[0] == FDisplayField) {
    FValues[0] = Value;
  } else if (found) {
    FValues[0] = FLookupFields[0]->Text();
  } else {
    FValues[0].clear();
    FDisplayText.clear();
  }
}

bool TwwDBLookupList::CanModifyValue() { return !DataSource() || FFieldLink->Editing(); }

void TwwDBLookupList::ValueChanged() {
  // The drop-down's value is its combo's: a read-only combo keeps it.
  const bool readOnly = FCombo ? FCombo->ReadOnly() : ReadOnly();
  if (CanModifyValue() && !readOnly && FDisplayField) {
    if (FFieldLink->Editing()) FFieldLink->Modify();
    FDisplayText = FDisplayField->Text();
    FValues[0] = FLookupFields[0] == FDisplayField ? FDisplayText : FLookupFields[0]->Text();
    for (int i = 1; i < 3; ++i)
      if (FLookupFields[i]) FValues[i] = FLookupFields[i]->Text();
    FSelectedRow = DataLink()->ActiveRecord();
    // The record takes the value now, as the person moves through the list.
    if (FFieldLink->Editing()) FFieldLink->UpdateRecord();
  }
  Invalidate();
  if (OnClick) OnClick(this);
}

// --- the chosen row -----------------------------------------------------------------------

bool TwwDBLookupList::HighlightRecord(int Row) {
  if (!DataLink()->Active() || !FLookupFields[0] || Row < 0 || Row >= DataLink()->RecordCount()) return false;
  if ((FSelecting || FInKeyDown) && CanModifyValue()) {
    if (Row != DataLink()->ActiveRecord()) return false;
    FSelectedRow = Row;
    return true;
  }
  const int saved = DataLink()->ActiveRecord();
  DataLink()->SetActiveRecord(Row);
  bool chosen = true;
  for (int i = 0; i < 3 && chosen; ++i)
    if (FLookupFields[i] && FLookupFields[i]->Text() != FValues[i]) chosen = false;
  DataLink()->SetActiveRecord(saved);
  if (chosen) FSelectedRow = Row;
  return chosen;
}

bool TwwDBLookupList::IsHighlighted(int /*DataCol*/, int DataRow, TGridDrawState State) {
  if (State.Contains(gdFixed)) return false;
  return HighlightRecord(DataRow);
}

void TwwDBLookupList::RepaintRow(int Row) {
  if (!HandleAllocated() || Row < 0) return;
  TRect r = DrawCellRect(IndicatorOffset(), Row + TitleOffset());
  r.left = 0;
  r.right = ClientWidth();
  ::InvalidateRect(Handle(), &r, FALSE);
}

void TwwDBLookupList::Paint() {
  // The vertical scroll bar may have come or gone since the last fit (the
  // drop-down fits its columns as it opens).
  if (!FCombo) FitColumnWidths();
  TwwCustomDBGrid::Paint();
  if (Focused() && FSelectedRow >= 0 && FSelectedRow < DataLink()->RecordCount()) {
    TRect r = DrawCellRect(IndicatorOffset(), FSelectedRow + TitleOffset());
    r.left = 0;
    r.right = ClientWidth();
    Canvas()->DrawFocusRect(r);
  }
}

void TwwDBLookupList::DoEnter() {
  TwwCustomDBGrid::DoEnter();
  RepaintRow(FSelectedRow);
}

void TwwDBLookupList::DoExit() {
  try {
    FFieldLink->UpdateRecord();
  } catch (...) {
    SetFocus();
    throw;
  }
  RepaintRow(FSelectedRow);
  TwwCustomDBGrid::DoExit();
}

void TwwDBLookupList::DataScrolled(int Distance) {
  // A hidden list follows nothing: it finds its row again as it opens.
  if (!Visible()) return;
  if (FSelectedRow >= 0) {
    FSelectedRow -= Distance;
    if (FSelectedRow < 0 || FSelectedRow >= VisibleDataRowCount()) FSelectedRow = -1;
  }
  TwwCustomDBGrid::DataScrolled(Distance);
}

void TwwDBLookupList::LinkActive(bool Value) {
  if (!Value) {
    FDisplayField = nullptr;
    for (TField*& f : FLookupFields) f = nullptr;
    FKeyCount = 0;
  }
  TwwCustomDBGrid::LinkActive(Value);
  if (Value && !FLookupFields[0]) ResolveLookupFields(false);
}

void TwwDBLookupList::LayoutChanged() {
  TwwCustomDBGrid::LayoutChanged();
  FitColumnWidths();
  DetailTableChanged();
}

void TwwDBLookupList::DetailTableChanged() {
  auto* table = dynamic_cast<TwwTable*>(LookupTable());
  if (!FCombo || !table || !table->MasterSource() || table->MasterFields().empty() || table->State() != dsBrowse ||
      !FCombo->Field() || ComponentState().Contains(csLoading) || FCombo->ComponentState().Contains(csLoading) ||
      table->InFindRecordCount > 0 || FCombo->FDataChangeNesting > 0 || FCombo->FInCustomSearch ||
      FCombo->FInternalUpdate || FCombo->ListVisible())
    return;
  CountGuard nesting(&FCombo->FDataChangeNesting);
  FValues[0].clear();
  FCombo->DataChange(this);
}

void TwwDBLookupList::Resize() {
  TwwCustomDBGrid::Resize();
  FitColumnWidths();
}

void TwwDBLookupList::FitColumnWidths() {
  if (!HandleAllocated() || ColumnCount() == 0) return;
  const int first = IndicatorOffset(), last = ColCount() - 1;
  int sum = 0;
  for (int i = first; i < last; ++i) sum += ColWidths(i) + (FListOptions.Contains(loColLines) ? 1 : 0);
  RECT client{};
  GetClientRect(Handle(), &client);
  // Text set flush right keeps a small margin from the scroll bar.
  const int width = client.right - client.left - 2;
  if ((last == first || sum < width - 15) && ColWidths(last) != std::max(1, width - sum))
    SetColWidths(last, std::max(1, width - sum));
}

// --- keys and mouse ------------------------------------------------------------------------

bool TwwDBLookupList::IsNavigationKey(WORD Key) const {
  return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN ||
         Key == VK_LEFT || Key == VK_RIGHT;
}

// Insert is refused; moving keys put the record into edit and start from
// the chosen row (or the record of the data value); a value not in the
// table leaves the list at its first record and refuses the key.
bool TwwDBLookupList::AcceptsKey(WORD Key) {
  if (Key == VK_INSERT) return false;
  if (!IsNavigationKey(Key)) return true;
  if (DataSource()) FFieldLink->Edit();
  const bool arrow = Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
  if (arrow && !CanModifyValue()) return false;
  TDataSet* table = LookupTable();
  if (!table || !table->Active()) return true;
  if (FSelectedRow >= 0) {
    if (FSelectedRow != DataLink()->ActiveRecord()) DataLink()->MoveBy(FSelectedRow - DataLink()->ActiveRecord());
    return true;
  }
  if (FFound && PositionOnDataValue(true)) return true;
  table->First();
  WORD none = 0;
  if (OnKeyDown) OnKeyDown(this, none, TShiftState{});
  ValueChanged();
  return false;
}

void TwwDBLookupList::KeyDown(WORD& Key, TShiftState Shift) {
  if (!AcceptsKey(Key)) return;
  const bool navigation = IsNavigationKey(Key);
  FInKeyDown = true;
  try {
    TwwCustomDBGrid::KeyDown(Key, Shift);
  } catch (...) {
    FInKeyDown = false;
    throw;
  }
  FInKeyDown = false;
  if (navigation && CanModifyValue()) ValueChanged();
}

void TwwDBLookupList::KeyPress(char& Key) {
  TwwCustomDBGrid::KeyPress(Key);
  if (Key == 27) {
    FFieldLink->Reset();
    Key = 0;
    return;
  }
  // A typed character puts the lookup table into edit (a read-only list
  // leaves it as it is).
  if (static_cast<unsigned char>(Key) >= 32) DataLink()->Edit();
}

// The press picks the row under the mouse (the grid's own press handling
// is not used); while the button is held the picked row follows the mouse,
// and the list scrolls on a timer while the mouse is above or below it.
void TwwDBLookupList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!ComponentState().Contains(csDesigning) && CanFocus() && TabStop()) {
    SetFocus();
    TCustomForm* form = GetParentForm(this);
    if (!Focused() || (form && form->ActiveControl() != this)) {
      ReleaseCapture();
      return;
    }
  }
  if (Shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  TGridCoord cell = MouseCell(X, Y);
  if (Button == mbLeft && cell.Y >= TitleOffset() && DataLink()->Active() && TwwCustomDBGrid::DataSource() &&
      FDisplayField) {
    const int row = DataRowOf(cell.Y);
    if (row >= 0 && row < DataLink()->RecordCount()) {
      if (DataSource()) FFieldLink->Edit();
      FSelecting = true;
      FGridState = gsSelecting;
      if (HandleAllocated()) SetTimer(Handle(), kSelectTimer, 60, nullptr);
      SetCapture(Handle());
      const int old = DataLink()->ActiveRecord();
      DataLink()->MoveBy(row - old);
      if (old != row) RepaintRow(old);
      RepaintRow(row);
      FSelectedRow = DataLink()->ActiveRecord();
    }
  }
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TwwDBLookupList::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSelecting) {
    TGridCoord cell = MouseCell(X, Y);
    const int row = DataRowOf(cell.Y);
    if (cell.Y >= TitleOffset() && row >= 0 && row < DataLink()->RecordCount() && row != DataLink()->ActiveRecord()) {
      const int old = DataLink()->ActiveRecord();
      DataLink()->MoveBy(row - old);
      RepaintRow(old);
      RepaintRow(DataLink()->ActiveRecord());
    }
    FSelectedRow = DataLink()->ActiveRecord();
  }
  TwwCustomDBGrid::MouseMove(Shift, X, Y);
}

void TwwDBLookupList::EndSelecting() {
  FSelecting = false;
  if (FGridState == gsSelecting) FGridState = gsNormal;
  if (HandleAllocated()) KillTimer(Handle(), kSelectTimer);
  if (GetCapture() == Handle()) ReleaseCapture();
}

void TwwDBLookupList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FSelecting) {
    EndSelecting();
    FSelectedRow = DataLink()->ActiveRecord();
    ValueChanged();
  }
  TwwCustomDBGrid::MouseUp(Button, Shift, X, Y);
}

// Scrolling a line past the buffered records moves the lookup table to the
// record before the first or after the last of them.
void TwwDBLookupList::WndProc(TMessage& Message) {
  // A hidden list is not laid out again for its size, unless it is being
  // sized to drop down.
  if (Message.Msg == WM_SIZE && (ComponentState().Contains(csDestroying) || (!Visible() && !FSizing))) {
    Message.Result = 0;
    return;
  }
  if (Message.Msg == CM_CANCELMODE || Message.Msg == WM_CANCELMODE) {
    if (FSelecting) EndSelecting();
  }
  if (Message.Msg == WM_TIMER && Message.WParam == kSelectTimer && !FSelecting) {
    KillTimer(Handle(), kSelectTimer);
    return;
  }
  if (Message.Msg == WM_VSCROLL && Visible() && DataLink()->Active()) {
    switch (LOWORD(Message.WParam)) {
      case SB_LINEUP:
        DataLink()->MoveBy(-DataLink()->ActiveRecord() - 1);
        Message.Result = 0;
        return;
      case SB_LINEDOWN:
        DataLink()->MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
        Message.Result = 0;
        return;
      case SB_THUMBPOSITION:
        FSelectedRow = -1;
        break;
      default:
        break;
    }
  }
  TwwCustomDBGrid::WndProc(Message);
}
