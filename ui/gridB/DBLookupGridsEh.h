// The lookup grid: a data grid that lists the records of a list dataset,
// knows each by its key fields and keeps one chosen key (KeyValue), with an
// optional special row above the records that stands for a value of its own;
// its columns with their special-row cells; and the popup data grid, the
// lookup grid as a drop-down window with a size grip, which a lookup column's
// in-place editor drops down under the cell.
#pragma once

#include <memory>
#include <vector>

#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhService.h"
#include "gridB/ExtraValueRowEh.h"

class TDBLookupGridEh;

// A lookup column's cell in the special row: its text, colour and font
// follow the grid's special row until they are set.
class TGridColumnSpecCellEh : public TPersistent {
  QUILLA_CLASS(TGridColumnSpecCellEh, TPersistent)
 public:
  explicit TGridColumnSpecCellEh(TPersistent* Owner);
  ~TGridColumnSpecCellEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  String Text() const;
  void SetText(const String& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool TextAssigned() const { return FTextAssigned; }
  bool ColorAssigned() const { return FColorAssigned; }
  bool FontAssigned() const { return FFontAssigned; }

 private:
  // The grid's special row when the owner is a lookup column of a grid.
  TSpecRowEh* GridSpecRow() const;
  void FontChanged(TObject*);
  TPersistent* FOwner;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  String FText;
  bool FColorAssigned = false;
  bool FFontAssigned = false;
  bool FTextAssigned = false;
};

class TDBLookupGridColumnEh : public TColumnEh {
  QUILLA_CLASS(TDBLookupGridColumnEh, TColumnEh)
 public:
  explicit TDBLookupGridColumnEh(TCollection* Collection);
  ~TDBLookupGridColumnEh() override;
  TGridColumnSpecCellEh* SpecCell() const { return FSpecCell.get(); }
  void SetSpecCell(TGridColumnSpecCellEh* Value) { FSpecCell->Assign(Value); }
  // Moving a column of an active lookup grid moves its special-row text
  // along; an automatic column also reorders the grid's ListField.
  void SetIndex(int Value) override;
  // A width set on an automatic column is the column's own: the list's
  // fields keep their display widths.
  void SetWidth(int Value) override;
  TDBLookupGridEh* LookupGrid() const;

 private:
  // Runs Change with the column marked as the person's own, not the grid's.
  template <class F>
  void AsOwnColumn(F Change);
  std::unique_ptr<TGridColumnSpecCellEh> FSpecCell;
};

class TDBLookupGridColumnDefValuesEh : public TDBGridEhColumnDefValuesEh {
  QUILLA_CLASS(TDBLookupGridColumnDefValuesEh, TDBGridEhColumnDefValuesEh)
 public:
  explicit TDBLookupGridColumnDefValuesEh(TCustomDBGridEh* Grid) : TDBGridEhColumnDefValuesEh(Grid) {}
};

// Ties a lookup grid to the dataset whose fields receive the chosen key.
class TLookupGridDataLinkEh : public TDataLink {
 public:
  explicit TLookupGridDataLinkEh(TDBLookupGridEh* Grid) : FGrid(Grid) {}
  void Detach() { FGrid = nullptr; }

 protected:
  void ActiveChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDBLookupGridEh* FGrid;
};

class TDBLookupGridEh : public TCustomDBGridEh {
  QUILLA_CLASS(TDBLookupGridEh, TCustomDBGridEh)
  friend class TLookupGridDataLinkEh;
  friend class TDBLookupGridColumnEh;

 public:
  explicit TDBLookupGridEh(TComponent* AOwner);
  ~TDBLookupGridEh() override;

  // The list: its data source, the key fields that name a record and the
  // fields shown (names separated by ";").
  TDataSource* ListSource() const { return DataSource(); }
  void SetListSource(TDataSource* Value);
  String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
  void SetKeyField(const String& Value);
  const String& ListField() const { return FListFieldName; }
  void SetListField(const String& Value);
  int ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(int Value) { FListFieldIndex = Value; }
  // The chosen key (Null: none).
  const Variant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);
  // The text of the choice: the list field's text, or the special row's.
  const String& SelectedText() const { return FSelectedText; }
  bool ListActive() const { return FListActive; }
  bool LookupMode() const { return FLookupMode; }
  TField* ListFieldObject() const { return FListField; }
  const std::vector<TField*>& ListFields() const { return FListFields; }
  int RecordIndex() const { return FRecordIndex; }
  int RecordCount() const { return FRecordCount; }
  int RowCount() const { return FRowCountShown; }
  bool KeyRowVisible() const { return FKeyRowVisible; }

  // The data side: the dataset whose field (DataField) receives the chosen
  // key; a lookup field lends its own list, key and result.
  TDataSource* DataSourceOfKey() const { return FKeyLink->DataSource(); }
  void SetDataSourceOfKey(TDataSource* Value);
  const String& DataField() const { return FDataFieldName; }
  void SetDataField(const String& Value);
  bool ListReadOnly() const { return FKeyLink->ReadOnly(); }
  void SetListReadOnly(bool Value) { FKeyLink->SetReadOnly(Value); }

  TSpecRowEh* SpecialRow() const { return FSpecialRow.get(); }
  void SetSpecialRow(TSpecRowEh* Value) { FSpecialRow->Assign(Value); }
  TDBLookupGridEhOptions LookupOptions() const { return FLookupOptions; }
  void SetLookupOptions(TDBLookupGridEhOptions Value);
  bool AutoFitColWidths() const { return FLookupAutoFit; }
  void SetAutoFitColWidths(bool Value);
  bool TitlesVisible() const { return Options().Contains(dgTitles); }
  void SetTitlesVisible(bool Value);
  void SetUseMultiTitle(bool Value);

  // --- operations
  virtual bool CanChangeKey();
  virtual bool KeyValueFits(const std::vector<TField*>& Fields, const Variant& Value);
  virtual int FrameHeight();
  virtual int SpecialRowHeight();
  virtual int ListRowHeight();
  virtual void ApplyKeyValue();
  virtual void ListDataChanged();
  // A typed character (UTF-8) extends the search text and moves to the
  // first record whose list field begins with it.
  virtual void IncrementalSearch(const String& Key);
  virtual void ChooseKeyValue(const Variant& Value);
  virtual void SpecialRowChanged(TObject* Sender);
  virtual void FitToColumns();
  virtual void ResolveDataFields();
  virtual void ResolveListFields();
  virtual bool FindKeyRecord();
  void TakeCurrentKey();
  void SelectSpecialRow();
  const String& SearchText() const { return FSearchText; }
  // The time of the last searching key, kept for all lookup grids: a key
  // more than 2000 ms later starts a new search.
  static DWORD LastSearchTick;

  // --- sizing
  int TitleRowHeightEh();
  // The height of N (1 to 100) rows with titles and special row.
  void FitToRows(int N);
  int ColumnsWidthToFit();
  TRect ListDataRect();
  int KeyRecordIndex();
  int KeyBufferIndex();
  // The row under a point becomes the chosen key (or the special row).
  void SelectRowAt(int X, int Y);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // --- overrides of the data grid
  int FilterRowCount() const override;
  bool HighlightDataCell(int DataCol, int DataRow, TFont* Font, TColor& Background, TGridDrawState State) override;
  bool CellHas3DFrame(int Col, int Row, TGridDrawState State, const TRect& Rect) override;
  // The whole row shows as focused while the key's record is in view.
  bool CanFocusWholeRow() override { return FKeyRowVisible; }
  void ListDataSetFields(std::vector<TField*>& List) override;
  void DataLinkActivated(bool Active) override;
  void DataSetContentChanged() override;
  void DataSetScrolled(int Distance) override;
  void SyncCurrentRow() override;
  void SyncVertScrollBar() override;
  void RecountRows() override;
  void BuildFieldMap() override;

 protected:
  void BuildAutoColumns() override;
  void PaintFilterCell(int Col, const TRect& Rect) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void AutoScrollStep() override;
  void AfterColWidthsChange() override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void DataRecordChanged(TField* Field);
  bool IsPopup() const { return FPopup; }
  bool FPopup = false;
  // A press or a drag over the rows chooses keys.
  bool FListTracking = false;

 private:
  // The buffer row whose key fields hold KeyValue (-1: none); the active
  // record returns to RestoreTo at the end, or after every probe.
  int FindKeyInBuffer(int RestoreTo, bool RestoreEachProbe);
  // The columns share the client width out now and keep those widths.
  void FitColumnsNow();
  void SwitchLookupMode(bool On);
  void RejectCircularLink();
  void RejectInLookupMode();
  void VertScroll(int Code, int Position);
  bool IsSpecialRowCell(int Row) const;
  TField* LookupDataField() const;

  std::unique_ptr<TLookupGridDataLinkEh> FKeyLink;
  std::unique_ptr<TDataSource> FLookupSource;
  std::unique_ptr<TSpecRowEh> FSpecialRow;
  String FDataFieldName;
  std::vector<TField*> FDataFields;
  std::vector<TField*> FKeyFields;
  std::vector<TField*> FKeyTargets;
  String FKeyTargetNames;
  std::vector<TField*> FListFields;
  TField* FListField = nullptr;
  String FKeyFieldName;
  String FListFieldName;
  int FListFieldIndex = 0;
  Variant FKeyValue;
  String FSelectedText;
  String FSearchText;
  bool FHasFocus = false;
  bool FKeyRowVisible = false;
  bool FKeySelected = false;
  bool FListActive = false;
  bool FLockPosition = false;
  bool FLookupMode = false;
  int FMousePos = 0;
  int FRecordCount = 0;
  int FRecordIndex = 0;
  int FRowCountShown = 7;
  int FSpecialRowHeight = 0;
  TDBLookupGridEhOptions FLookupOptions{dlgColLinesEh};
  bool FLookupAutoFit = false;
  bool FInternalWidthSetting = false;
  bool FInternalHeightSetting = false;
};

// How a dropped list closes: Accept when a row was chosen.
using TListCloseUpEventEh = TClosure<void(TObject* Sender, bool Accept)>;

// The lookup grid as a drop-down: a top-level window that never takes the
// focus, whose row under the mouse follows the pointer, and whose release
// on a row chooses it.
class TPopupDataGridEh : public TDBLookupGridEh {
  QUILLA_CLASS(TPopupDataGridEh, TDBLookupGridEh)
 public:
  explicit TPopupDataGridEh(TComponent* AOwner);
  ~TPopupDataGridEh() override;
  TSizeGripEh* SizeGrip() const { return FSizeGrip; }
  TListCloseUpEventEh OnListCloseUp;
  TNotifyEvent OnUserKeyChange;
  // Set on every resize: the owner learns that the person resized the list.
  bool GripResized = false;
  void ApplyKeyValue() override;
  bool CanFocus() override { return false; }
  // The editor hands its navigation keys over.
  void ForwardKeyDown(WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  TSizeGripEh* FSizeGrip = nullptr;
  bool FUserKeyChange = false;
  bool FKeySelection = false;
};
