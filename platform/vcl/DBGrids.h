// TDBGrid: the records of a dataset as rows, its fields (or the chosen
// columns) as columns, with a title row, an indicator column, an in-place
// edit and hooks to draw the cells.
//
// The grid reads its visible rows through its data link's window of
// records (one buffer per visible row). Editing: F2, Enter or typing opens
// the in-place edit on the selected cell; Enter or leaving the cell writes
// the text into the field; moving to another row posts the record (the
// dataset posts a modified record when it moves). Escape cancels the edit,
// and a second Escape cancels the record's changes. The vertical scroll
// bar's range is the record numbers (1 to the record count), its position
// the current record's.
#pragma once

#include <memory>

#include "db/DB.h"
#include "vcl/Grids.h"

QUILLA_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = Set<TDBGridOption>;

class TDBGrid;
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
  // The field's display width in characters unless set.
  int Width() const;
  void SetWidth(int Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TDBGrid* Grid() const;
  String DisplayName() const override;

 private:
  friend class TColumnTitle;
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
  explicit TDBGridColumns(TDBGrid* Grid);
  TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  TDBGrid* Grid() const { return FGrid; }
  TPersistent* GetOwner() const override;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDBGrid* FGrid;
};

using TDrawColumnCellEvent =
    TClosure<void(TObject* Sender, const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)>;
using TDrawDataCellEvent = TClosure<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDBGridClickEvent = TClosure<void(TColumn* Column)>;

class TDBGrid : public TCustomControl {
  QUILLA_CLASS(TDBGrid, TCustomControl)
 public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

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
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  int DefaultRowHeight() const { return FRowHeight; }
  void SetDefaultRowHeight(int Value);
  bool DefaultDrawing = true;

  // The selected column (0-based among the shown columns) and its field.
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  TField* SelectedField() const;
  // Rows of records that fit below the title.
  int VisibleRowCount() const;
  // The row of the current record among the visible rows.
  int Row() const;
  // The rectangle of a data cell (column, visible row) in client coordinates.
  TRect CellRect(int Col, int VisibleRow) const;
  // Which column and visible row a client point is on (-1 for the title or
  // the indicator; false outside the cells).
  bool MouseCoord(int X, int Y, int& Col, int& VisibleRow) const;

  bool EditorMode() const { return FEditor && FEditor->Visible(); }
  void SetEditorMode(bool Value);
  TCustomEdit* InplaceEditor() const { return FEditor; }

  // Paints a cell the default way: background, the field's display text.
  void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);

  TDrawColumnCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Draws one cell of the grid: ACol counts the indicator column first (when
  // shown), ARow the title row first (when shown); data cells go on to
  // DrawColumnCell. The record of a data row is the fields' record meanwhile.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
  // The grid columns before the data columns (the indicator) and the grid
  // rows before the records (the title).
  int IndicatorOffset() const { return FOptions.Contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return FOptions.Contains(dgTitles) ? 1 : 0; }

 private:
  friend class TGridDataLink;
  friend class TDBGridInplaceEdit;
  friend class TDBGridColumns;
  void LinkActive();
  void DataChanged();
  void RecordChanged(TField* Field);
  void UpdateData();
  void LayoutChanged();
  void UpdateBufferCount();
  void RebuildDefaultColumns();
  int ColumnLeft(int Col) const;
  int IndicatorWidth() const;
  int TitleHeight() const;
  bool CanEditCell() const;
  void ShowEditor(const String* InitialText);
  void HideEditor();
  void CommitEditor();
  void PlaceEditor();
  void MoveCol(int Delta);
  void WMGetDlgCode(TMessage& Message);
  void WMVScroll(TMessage& Message);
  // The vertical scroll bar tells the record number among the records.
  void UpdateScrollBar();

  std::unique_ptr<TDataLink> FDataLink;
  std::unique_ptr<TDBGridColumns> FColumns;
  std::unique_ptr<TDBGridColumns> FDefaultColumns;
  std::unique_ptr<TFont> FTitleFont;
  TDBGridOptions FOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                          dgConfirmDelete, dgCancelOnExit};
  bool FReadOnly = false;
  TColor FFixedColor = clBtnFace;
  TBorderStyle FBorderStyle = bsSingle;
  int FRowHeight = 20;
  int FSelectedIndex = 0;
  int FLeftCol = 0;
  TCustomEdit* FEditor = nullptr;
  bool FEditorModified = false;
  bool FInCommit = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMVScroll)
  END_MESSAGE_MAP(TCustomControl)
};
