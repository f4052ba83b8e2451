#include "wwDBLookupList.h"

#include "Wwcommon.h"
#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "wwtable.h"

QUILLA_PUBLISHED(TwwDBLookupList,
  Property("LookupTable", &Self::LookupTable, &Self::SetLookupTable),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("LookupField", &Self::LookupField, &Self::SetLookupField),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TwwDBLookupListOptions{}),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("OnClick", &Self::OnClick))

namespace {

const char* kDuplicateSources = "Unable to use duplicate DataSource and LookupSource";

std::vector<String> Items(const String& Text) {
  TStringList list;
  SplitToList(Text, ";", &list);
  std::vector<String> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(Trim(list.Strings(i)));
  return items;
}

}  // namespace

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
    MessageDlg("Lookup Source is not created", mtInformation, TMsgDlgButtons{mbOK}, 0, mlEnglish);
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
  if (!FLookupFields[0]) return;
  if (Selected()->Count() > 0) {
    const String entry = Selected()->Strings(0);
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
  if (!DataLink()->Active()) return;
  if (!FLookupFields[0]) ResolveLookupFields(false);
  if (!FLookupFields[0]) return;
  FValues[0] = Value;
  FSelectedRow = -1;
  if (FLookupFields[0] == FDisplayField) {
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
  FFound = PositionOnLookupValue();
  TDataSet* table = LookupTable();
  if (FFound) {
    for (int i = 0; i < 3; ++i)
      if (FLookupFields[i]) FValues[i] = FLookupFields[i]->Text();
  } else if (table && table->Active()) {
    table->First();
    if (!Reindex) FValues[1].clear(), FValues[2].clear();
  }
  return FFound;
}

bool TwwDBLookupList::PositionOnLookupValue() {
  TDataSet* table = LookupTable();
  if (!table || !table->Active() || !FLookupFields[0]) return false;
  const String value = Field() ? Field()->AsString() : FValues[0];
  if (value.empty()) return false;
  // A table of the family with an index over the lookup field is searched
  // by key; anything else by value.
  if (dynamic_cast<TwwTable*>(table) && table->IndexFieldCount() > 0 && table->IndexFields(0) == FLookupFields[0] &&
      FKeyCount == 1)
    return TableFindKey(table, {Variant(value)});
  return LocateValueCounted(table, FLookupFields[0]->FieldName, value);
}

bool TwwDBLookupList::CanModifyValue() { return !DataSource() || FFieldLink->Editing(); }

void TwwDBLookupList::ValueChanged() {
  if (CanModifyValue() && !ReadOnly() && FDisplayField) {
    if (FFieldLink->Editing()) FFieldLink->Modify();
    FDisplayText = FDisplayField->Text();
    FValues[0] = FLookupFields[0] == FDisplayField ? FDisplayText : FLookupFields[0]->Text();
    for (int i = 1; i < 3; ++i)
      if (FLookupFields[i]) FValues[i] = FLookupFields[i]->Text();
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
  // The vertical scroll bar may have come or gone since the last fit.
  FitColumnWidths();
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
  if (FSelectedRow >= 0) {
    FSelectedRow -= Distance;
    if (FSelectedRow < 0 || FSelectedRow >= VisibleDataRowCount()) FSelectedRow = -1;
  }
  TwwCustomDBGrid::DataScrolled(Distance);
}

void TwwDBLookupList::LayoutChanged() {
  TwwCustomDBGrid::LayoutChanged();
  FitColumnWidths();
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
  if (Key == 27) {
    FFieldLink->Reset();
    Key = 0;
    return;
  }
  TwwCustomDBGrid::KeyPress(Key);
}

void TwwDBLookupList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!ComponentState().Contains(csDesigning) && CanFocus() && TabStop()) {
    SetFocus();
    if (!Focused()) {
      ReleaseCapture();
      return;
    }
  }
  if (Shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  TGridCoord cell = MouseCell(X, Y);
  if (Button == mbLeft && cell.Y >= TitleOffset() && DataLink()->Active() && FDisplayField) {
    const int row = DataRowOf(cell.Y);
    if (row < DataLink()->RecordCount()) {
      if (DataSource()) FFieldLink->Edit();
      FSelecting = true;
      SetCapture(Handle());
      const int old = DataLink()->ActiveRecord();
      DataLink()->MoveBy(row - old);
      RepaintRow(old);
      RepaintRow(row);
    }
  }
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TwwDBLookupList::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSelecting) {
    TGridCoord cell = MouseCell(X, Y);
    const int row = DataRowOf(cell.Y);
    if (cell.Y >= TitleOffset() && row >= 0 && row < DataLink()->RecordCount() && row != DataLink()->ActiveRecord())
      DataLink()->MoveBy(row - DataLink()->ActiveRecord());
  }
  TwwCustomDBGrid::MouseMove(Shift, X, Y);
}

void TwwDBLookupList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FSelecting) {
    FSelecting = false;
    if (GetCapture() == Handle()) ReleaseCapture();
    ValueChanged();
  }
  TwwCustomDBGrid::MouseUp(Button, Shift, X, Y);
}

// Scrolling a line past the buffered records moves the lookup table to the
// record before the first or after the last of them.
void TwwDBLookupList::WndProc(TMessage& Message) {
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
