// The lookup list of grid family A: a data grid over a lookup table that
// holds a field of the data record. The row of the lookup record whose
// lookup values are the field's value is marked as chosen; picking another
// row with the keys or the mouse writes that record's lookup value into the
// field. The lookup combo's drop-down is one (TwwPopupGrid): the list then
// holds the combo's lookup values and display text and asks the combo for
// its data field, its searches and its state.
#pragma once

#include <memory>

#include "Wwdbigrd.h"

class TwwDBCustomLookupCombo;

// The list's own options: lines and titles of its grid, a drop-down that
// keeps its height, and Backspace searching in the combo.
QUILLA_ENUM(TwwDBLookupListOption, loColLines, loRowLines, loTitles, loFixedDropDownHeight, loSearchOnBackspace)
using TwwDBLookupListOptions = Set<TwwDBLookupListOption>;

// The grid options of a lookup list: whole rows, always showing the chosen
// one, and the lines and titles its options ask for.
TwwDBGridOptions LookupListGridOptions(TwwDBLookupListOptions Options);

class TwwDBLookupList : public TwwCustomDBGrid {
  QUILLA_CLASS(TwwDBLookupList, TwwCustomDBGrid)
 public:
  explicit TwwDBLookupList(TComponent* AOwner);
  ~TwwDBLookupList() override;

  // The lookup table (the dataset of the list's own lookup source).
  TDataSet* LookupTable() const { return FLookupSource ? FLookupSource->DataSet() : nullptr; }
  void SetLookupTable(TDataSet* Value);
  // The data record's side: the field that holds the lookup value.
  TDataSource* DataSource() const { return FFieldLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FFieldLink->FieldName(); }
  void SetDataField(const String& Value) { FFieldLink->SetFieldName(Value); }
  TField* Field() const { return FFieldLink->Field(); }
  bool ReadOnly() const { return FFieldLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FFieldLink->SetReadOnly(Value); }
  // Up to three ";"-separated field names of the lookup table.
  String LookupField() const { return FLookupField; }
  void SetLookupField(const String& Value);
  TwwDBLookupListOptions Options() const { return FListOptions; }
  void SetOptions(TwwDBLookupListOptions Value);
  TNotifyEvent OnClick;

  // The chosen record: its lookup values and display text, and the buffer
  // row (0-based, -1 when out of sight) that holds it.
  String LookupValue() const { return FValues[0]; }
  String LookupValue2() const { return FValues[1]; }
  String LookupValue3() const { return FValues[2]; }
  String DisplayValue() const { return FDisplayText; }
  int SelectedRow() const { return FSelectedRow; }
  bool Found() const { return FFound; }
  TField* DisplayField() const { return FDisplayField; }
  TField* LookupFieldAt(int Index) const { return Index >= 0 && Index < 3 ? FLookupFields[Index] : nullptr; }

  // True when buffer row Row holds the chosen record (it is then the
  // SelectedRow).
  bool HighlightRecord(int Row);
  // False for a key the list does not take now (see the .cpp).
  bool AcceptsKey(WORD Key);
  // True when the value may be changed: no data source, or its record is
  // being edited.
  virtual bool CanModifyValue();
  // Takes the current lookup record as the chosen one and tells OnClick.
  virtual void ValueChanged();
  // Moves the lookup table to the record of the data value (with Reindex,
  // the combo's search index is made current again afterwards).
  bool PositionOnDataValue(bool Reindex);
  // Takes Value as the display text of the chosen record; the lookup table
  // goes to the record of lookup value 1, whose lookup field 1 then gives
  // that value (Value itself when lookup field 1 is the display field).
  void FindDisplayValue(const String& Value);
  // The drop-down's combo; nil for a list on its own.
  TwwDBCustomLookupCombo* Combo() const { return FCombo; }
  // 1 with loTitles, else 0.
  int TitleRows() const { return FListOptions.Contains(loTitles) ? 1 : 0; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

 protected:
  friend class TwwDBCustomLookupCombo;
  // The owning combo of a drop-down (set by TwwPopupGrid).
  TwwDBCustomLookupCombo* FCombo = nullptr;
  // The last column takes the rest of the list's width (when the others
  // leave more than a little of it).
  virtual void FitColumnWidths();
  // A detail lookup table that follows a new master record holds other
  // records: the combo shows the data record's value again.
  void DetailTableChanged();
  void CreateWnd() override;
  void Paint() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;
  void DataScrolled(int Distance) override;
  void LayoutChanged() override;
  // The lookup table closed lets go of the fields found in it (a table
  // opened again may make them anew); they are found again by name when it
  // opens.
  void LinkActive(bool Value) override;
  bool IsHighlighted(int DataCol, int DataRow, TGridDrawState State) override;

 private:
  void ListDataChange(TObject* Sender);
  void ListUpdateData(TObject* Sender);
  void ListActiveChange(TObject* Sender);
  void ResolveLookupFields(bool RaiseIfMissing);
  void SetListValue(const String& Value);
  bool PositionOnLookupValue();
  // The lookup table on the record of lookup value V: by value, by the
  // whole key (the other key values from the data record), through a
  // detail table's index or by key. AnyTable: a table without an index is
  // searched by value too.
  bool PositionOnValue(const String& V, bool PerformLookup, bool AnyTable);
  // The combo's steps of PositionOnDataValue.
  bool PositionLinkedField(TField* Field);
  bool PositionByPairs(const std::vector<String>& DataFields, const std::vector<String>& LookupFields);
  // Lookup value 2 or 3 (Index 1 or 2) re-read from the data record's field
  // of that name.
  void RefreshLookupValue(int Index);
  void ResetList();
  void ApplyListOptions();
  void CheckDuplicates(TDataSource* Data, TDataSet* Lookup);
  bool IsNavigationKey(WORD Key) const;
  void RepaintRow(int Row);
  // The press's selection ends: its scroll timer and the mouse capture go.
  void EndSelecting();
  // The timer that scrolls the list while a press selects past its edges
  // (the grid's own scroll timer).
  static constexpr UINT_PTR kSelectTimer = 1;

  std::unique_ptr<TFieldDataLink> FFieldLink;
  TDataSource* FLookupSource = nullptr;
  String FLookupField;
  TField* FDisplayField = nullptr;
  TField* FLookupFields[3] = {nullptr, nullptr, nullptr};
  String FValues[3];
  String FDisplayText;
  int FSelectedRow = -1;
  TwwDBLookupListOptions FListOptions;
  bool FFound = false;
  bool FInKeyDown = false;
  bool FSelecting = false;
  // Set by the combo while it sizes the hidden list to drop it down.
  bool FSizing = false;
  int FKeyCount = 0;
};
