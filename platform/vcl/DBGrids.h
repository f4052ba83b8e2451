// TCustomDBGrid: the records of a dataset as the rows of a grid, its fields
// (or the chosen columns) as the grid's columns, with a title row, an
// indicator column, an in-place edit and hooks to draw the cells. TDBGrid
// publishes it.
//
// The grid's columns are the indicator (when shown) and then one per column
// of Columns (hidden columns have no width); its rows are the title (when
// shown) and then the records in the data link's window, one buffer per row
// that fits. The dataset scrolls the rows; the grid scrolls the columns
// sideways. Editing: F2, Enter or typing opens the in-place edit on the
// selected cell; Enter or leaving the cell writes the text into the field;
// moving to another row posts the record (the dataset posts a modified
// record when it moves). Escape closes the edit, and a second Escape cancels
// the record's changes. The vertical scroll bar's range is the record numbers
// (1 to the record count), its position the current record's.
#pragma once

#include <memory>
#include <vector>

#include "db/DB.h"
#include "vcl/Grids.h"

QUILLA_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = Set<TDBGridOption>;

class TCustomDBGrid;
class TDBGridColumns;

class TColumnTitle : public TPersistent {
  QUILLA_CLASS(TColumnTitle, TPersistent)
 public:
  TColumnTitle();
  ~TColumnTitle() override;
  // The field's display label unless set.
  String Caption() const;
  void SetCaption(const String& Value);
  TAlignment Alignment = taLeftJustify;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool FontAssigned = false;

 private:
  friend class TColumn;
  class TColumn* FColumn = nullptr;
  String FCaption;
  std::unique_ptr<TFont> FFont;
};

class TColumn : public TCollectionItem {
  QUILLA_CLASS(TColumn, TCollectionItem)
 public:
  explicit TColumn(TCollection* Collection);
  ~TColumn() override;
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  // The field of the grid's dataset of that name (nullptr when none).
  TField* Field() const;
  TColumnTitle* Title() const { return FTitle.get(); }
  void SetTitle(TColumnTitle* Value);
  // Unless set: the field's display width in digits of the grid's font, or
  // the title's text in the title font when that is wider.
  int Width() const;
  void SetWidth(int Value);
  int DefaultWidth() const;
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TCustomDBGrid* Grid() const;
  String DisplayName() const override;

 private:
  friend class TColumnTitle;
  friend class TCustomDBGrid;
  String FFieldName;
  std::unique_ptr<TColumnTitle> FTitle;
  int FWidth = -1;
  bool FAlignmentSet = false;
  TAlignment FAlignment = taLeftJustify;
  bool FReadOnly = false;
  bool FVisible = true;
  TColor FColor = clWindow;
};

class TDBGridColumns : public TCollection {
  QUILLA_CLASS(TDBGridColumns, TCollection)
 public:
  explicit TDBGridColumns(TCustomDBGrid* Grid);
  TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  TCustomDBGrid* Grid() const { return FGrid; }
  TPersistent* GetOwner() const override;

 protected:
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  friend class TColumn;
  TCustomDBGrid* FGrid;
  // A column is being made: the layout waits until it is whole.
  bool FAdding = false;
};

// The records picked in a multi-select grid, by bookmark, in bookmark order.
class TBookmarkList {
 public:
  explicit TBookmarkList(TCustomDBGrid* Grid) : FGrid(Grid) {}
  void Clear();
  void Delete();  // deletes the picked records from the dataset
  bool Find(const TBookmark& Item, int& Index) const;
  int IndexOf(const TBookmark& Item) const;
  // Drops bookmarks of records that are gone; true when some went.
  bool Refresh();
  int Count() const { return static_cast<int>(FList.size()); }
  const TBookmark& Items(int Index) const { return FList.at(Index); }
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool Value);

 private:
  friend class TCustomDBGrid;
  TDataSet* DataSet() const;
  int Compare(const TBookmark& A, const TBookmark& B) const;
  TCustomDBGrid* FGrid;
  std::vector<TBookmark> FList;
};

using TDrawColumnCellEvent =
    TClosure<void(TObject* Sender, const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)>;
using TDrawDataCellEvent = TClosure<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDBGridClickEvent = TClosure<void(TColumn* Column)>;

class TCustomDBGrid : public TCustomGrid {
  QUILLA_CLASS(TCustomDBGrid, TCustomGrid)
 public:
  explicit TCustomDBGrid(TComponent* AOwner);
  ~TCustomDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataLink* DataLink() const { return FDataLink.get(); }
  // The columns chosen; with none, one column per visible field.
  TDBGridColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumns* Value) { FColumns->Assign(Value); }
  // The columns shown now (the chosen ones, or those made for the fields).
  int ColumnCount() const;
  TColumn* ColumnAt(int Index) const;
  TDBGridOptions Options() const { return FOptions; }
  void SetOptions(TDBGridOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }

  // The selected column (0-based among the shown columns) and its field.
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  TField* SelectedField() const;
  // The records picked with dgMultiSelect.
  TBookmarkList* SelectedRows() const { return FBookmarks.get(); }

  // Paints a cell the default way: background, the field's display text.
  void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);

  TDrawColumnCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TNotifyEvent OnColumnMoved;

  // Data-set actions aimed at the grid reach its data source.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  // Draws one cell of the grid: ACol counts the indicator column first (when
  // shown), ARow the title row first (when shown); data cells go on to
  // DrawColumnCell. The record of a data row is the fields' record meanwhile.
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
  // The grid columns before the data columns (the indicator) and the grid
  // rows before the records (the title).
  int IndicatorOffset() const { return FOptions.Contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return FOptions.Contains(dgTitles) ? 1 : 0; }
  int RawToDataColumn(int ACol) const { return ACol - IndicatorOffset(); }
  int DataToRawColumn(int ACol) const { return ACol + IndicatorOffset(); }
  virtual void LayoutChanged();
  virtual void LinkActive(bool Value);
  virtual void DataChanged();
  virtual void RecordChanged(TField* Field);
  virtual void UpdateData();
  virtual void Scroll(int Distance);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void TitleClick(TColumn* Column);
  virtual void CellClick(TColumn* Column);

  bool SelectCell(int ACol, int ARow) override;
  void TopLeftChanged() override;
  void ColWidthsChanged() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  bool CanEditAcceptKey(char Key) override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;
  int GetEditLimit() override;
  void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                       TGridDrawInfo& FixedInfo) override;

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TGridDataLink;
  friend class TDBGridColumns;
  friend class TColumn;
  friend class TBookmarkList;
  void RebuildDefaultColumns();
  void UpdateRowCount();
  void UpdateActive();
  void MoveCol(int RawCol, int Direction);
  int RowsThatFit();
  static int TextWidthIn(TFont* Font, const String& Text);
  void EndEdit();
  void ClearSelection();
  void WMVScroll(TMessage& Message);
  // The vertical scroll bar tells the record number among the records.
  void UpdateScrollBar();
  TGridOptions GridOptions() const;

  std::unique_ptr<TDataLink> FDataLink;
  std::unique_ptr<TDBGridColumns> FColumns;
  std::unique_ptr<TDBGridColumns> FDefaultColumns;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TBookmarkList> FBookmarks;
  TDBGridOptions FOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                          dgConfirmDelete, dgCancelOnExit};
  bool FReadOnly = false;
  int FSelectedIndex = 0;
  int FLayoutLock = 0;
  bool FInColWidths = false;
  int FTitleDownCol = -1;
  bool FInCommit = false;
  int FPaintActive = -1;  // the current record's row while another row paints

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMVScroll)
  END_MESSAGE_MAP(TCustomGrid)
};

class TDBGrid : public TCustomDBGrid {
  QUILLA_CLASS(TDBGrid, TCustomDBGrid)
 public:
  explicit TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {}
};
