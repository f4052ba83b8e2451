// Grids: TCustomGrid (a matrix of cells with fixed rows and columns at the
// top and left, scrolling cells beside them, sizes per row and column, the
// current cell and a selection, sizing and moving by mouse, scroll bars and
// an in-place edit), TInplaceEdit, TDrawGrid (cells drawn by an event) and
// TStringGrid (cells holding texts and objects).
//
// Coordinates: ACol/ARow count every column and row, the fixed ones first.
// LeftCol and TopRow are the first scrolling column and row in sight. A cell
// rectangle leaves out the grid line after it (GridLineWidth pixels right
// and below). A column or row whose width or height is negative is hidden.
//
// Editing: the grid shows its in-place edit over the current cell when
// goEditing is on and the grid is in editor mode (F2, a click on the current
// cell, a typed character, or always with goAlwaysShowEditor). The edit loads
// GetEditText; its text goes back through SetEditText when it hides or the
// current cell moves; Enter writes it back, Escape gives back the cell's text.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Mask.h"

QUILLA_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
            goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
            goAlwaysShowEditor, goThumbTracking)
using TGridOptions = Set<TGridOption>;

QUILLA_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
using TGridDrawState = Set<TGridDrawStateItem>;

QUILLA_EXCEPTION(EInvalidGridOperation, Exception)

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

QUILLA_ENUM(TGridScrollDirectionItem, sdLeft, sdRight, sdUp, sdDown)
using TGridScrollDirection = Set<TGridScrollDirectionItem>;

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  TGridCoord TopLeft() const { return {Left, Top}; }
  TGridCoord BottomRight() const { return {Right, Bottom}; }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Where the cells of one axis lie on the screen.
struct TGridAxisDrawInfo {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;        // the end of the fixed cells
  int GridBoundary = 0;         // the end of the last cell in sight
  int GridExtent = 0;           // the client width or height
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;      // the end of the last whole cell in sight
  int FixedCellCount = 0;
  int FirstGridCell = 0;        // LeftCol or TopRow
  int GridCellCount = 0;        // ColCount or RowCount
  std::function<int(int)> GetExtent;
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

class TCustomGrid;

using TSelectCellEvent = TClosure<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TDrawCellEvent = TClosure<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TGetEditEvent = TClosure<void(TObject* Sender, int ACol, int ARow, String& Value)>;
using TSetEditEvent = TClosure<void(TObject* Sender, int ACol, int ARow, const String& Value)>;
using TMovedEvent = TClosure<void(TObject* Sender, int FromIndex, int ToIndex)>;

// The edit a grid shows over its current cell.
class TInplaceEdit : public TCustomMaskEdit {
  QUILLA_CLASS(TInplaceEdit, TCustomMaskEdit)
 public:
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return FGrid; }
  void SetGrid(TCustomGrid* Value) { FGrid = Value; }

  // Takes the cell's text, mask and limit from the grid.
  virtual void UpdateContents();
  // Shows the edit over a cell rectangle (grid client coordinates).
  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc);
  bool PosEqual(const TRect& Rect) const;
  void Hide();
  void Deselect();
  void SetFocus() override;
  void Invalidate() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  virtual void BoundsChanged();

 private:
  void WMGetDlgCode(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMPaste(TMessage& Message);
  TCustomGrid* FGrid = nullptr;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_CHAR, TMessage, WMChar)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMPaste)
  END_MESSAGE_MAP(TCustomMaskEdit)
};

class TCustomGrid : public TCustomControl {
  QUILLA_CLASS(TCustomGrid, TCustomControl)
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // --- shape
  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int ColWidths(int Index) const;
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const;
  void SetRowHeights(int Index, int Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);
  // The width and height of all cells with their lines, up to the client size.
  int GridWidth();
  int GridHeight();

  // --- position
  int Col() const { return FCurrent.X; }
  void SetCol(int Value);
  int Row() const { return FCurrent.Y; }
  void SetRow(int Value);
  int LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(int Value);
  int TopRow() const { return FTopLeft.Y; }
  void SetTopRow(int Value);
  // Scrolling columns and rows wholly in sight.
  int VisibleColCount();
  int VisibleRowCount();
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);

  // --- look and behaviour
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);

  // --- cells on the screen
  TRect CellRect(int ACol, int ARow);
  // The cell at a client point; -1 on an axis outside the cells.
  TGridCoord MouseCoord(int X, int Y);
  void MouseToCell(int X, int Y, int& ACol, int& ARow);
  TGridState GridState() const { return FGridState; }

  // --- editing
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

  // --- repainting
  void InvalidateCell(int ACol, int ARow);
  void InvalidateCol(int ACol);
  void InvalidateRow(int ARow);
  void InvalidateGrid() { Invalidate(); }
  void InvalidateEditor();

  // --- structure changes (the cells' contents follow through ColumnMoved/RowMoved)
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  void DeleteColumn(int ACol);
  void DeleteRow(int ARow);

 protected:
  friend class TInplaceEdit;
  // --- what descendants override
  virtual void DrawCell(int /*ACol*/, int /*ARow*/, const TRect& /*ARect*/, TGridDrawState /*AState*/) {}
  virtual bool SelectCell(int /*ACol*/, int /*ARow*/) { return true; }
  virtual void TopLeftChanged() {}
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void ColumnMoved(int /*FromIndex*/, int /*ToIndex*/) {}
  virtual void RowMoved(int /*FromIndex*/, int /*ToIndex*/) {}
  virtual void SizeChanged(int /*OldColCount*/, int /*OldRowCount*/) {}
  virtual bool CanEditAcceptKey(char /*Key*/) { return true; }
  virtual bool CanGridAcceptKey(WORD /*Key*/, TShiftState /*Shift*/) { return true; }
  virtual bool CanEditModify() { return FCanEditModify; }
  virtual bool CanEditShow();
  virtual TInplaceEdit* CreateEditor();
  virtual int GetEditLimit() { return 0; }
  virtual String GetEditMask(int /*ACol*/, int /*ARow*/) { return String(); }
  virtual String GetEditText(int /*ACol*/, int /*ARow*/) { return String(); }
  virtual void SetEditText(int /*ACol*/, int /*ARow*/, const String& /*Value*/) {}
  // Which sizing or moving the mouse would start at a client point.
  virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                               TGridDrawInfo& FixedInfo);
  virtual bool BeginColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool BeginRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool CheckColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool CheckRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool EndColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool EndRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
  // Paint's call of DrawCell for one cell; a grid whose cells show rows of
  // another source makes the cell's row current around it.
  virtual void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    DrawCell(ACol, ARow, ARect, AState);
  }
  // Scrolls one cell towards the mouse while it is held outside the cells.
  virtual void TimedScroll(TGridScrollDirection Direction);

  // --- machinery descendants call
  void CalcDrawInfo(TGridDrawInfo& DrawInfo);
  void CalcDrawInfoXY(TGridDrawInfo& DrawInfo, int UseWidth, int UseHeight);
  void CalcFixedInfo(TGridDrawInfo& DrawInfo);
  TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom);
  // Makes a cell current (and the anchor of the selection with MoveAnchor).
  void FocusCell(int ACol, int ARow, bool MoveAnchor);
  void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
  void MoveTopLeft(int ALeft, int ATop);
  void ShowEditor();
  void HideEditor();
  void ShowEditorChar(char Ch);
  void ShowEditorCode(UINT Code);
  void UpdateEdit();
  void HideEdit();
  void UpdateText();
  bool IsActiveControl();
  bool Sizing(int X, int Y);
  // The cells in sight scroll and the scroll bars follow TopRow and LeftCol.
  void UpdateScrollRange();
  void UpdateScrollPos();

  void Paint() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoExit() override;

  TGridState FGridState = gsNormal;
  TGridCoord FCurrent{};
  TGridCoord FAnchor{};
  TGridCoord FTopLeft{};
  TInplaceEdit* FInplaceEdit = nullptr;
  int FInplaceCol = -1;
  int FInplaceRow = -1;
  bool FEditorMode = false;
  bool FCanEditModify = true;
  // Sizing and moving.
  int FSizingIndex = 0;
  int FSizingPos = 0;
  int FSizingOfs = 0;
  int FMoveIndex = 0;
  int FMovePos = 0;
  TPoint FHitTest{};

 private:
  int ColExtent(int Index) const;
  int RowExtent(int Index) const;
  TGridCoord CalcMaxTopLeft(TGridCoord Coord, const TGridDrawInfo& DrawInfo);
  void ClampInView(TGridCoord Coord);
  void TopLeftMoved(TGridCoord OldTopLeft);
  void InvalidateRect(const TGridRect& ARect);
  void ChangeSize(int NewColCount, int NewRowCount);
  void MoveAdjust(int& CellPos, int FromIndex, int ToIndex);
  void MoveCells(bool Columns, int FromIndex, int ToIndex);
  void ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos);
  void DrawMoveBar();
  void CancelMode();
  bool CellSelected(int ACol, int ARow) const;
  void WMGetDlgCode(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMTimer(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  int FGridLineWidth = 1;
  std::vector<int> FColWidths;   // empty: every column at the default width
  std::vector<int> FRowHeights;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TScrollStyle FScrollBars = ssBoth;
  TBorderStyle FBorderStyle = bsSingle;
  TColor FFixedColor = clBtnFace;
  bool FDefaultDrawing = true;
  bool FTimerActive = false;
  bool FUpdatingScrollBars = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_CHAR, TMessage, WMChar)
    VCL_MESSAGE_HANDLER(WM_HSCROLL, TMessage, WMHScroll)
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMVScroll)
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursor)
    VCL_MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
    VCL_MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMSetFocus)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TCustomControl)
};

// A grid whose cells the program draws in OnDrawCell.
class TDrawGrid : public TCustomGrid {
  QUILLA_CLASS(TDrawGrid, TCustomGrid)
 public:
  explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

  TNotifyEvent OnTopLeftChanged;
  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  void TopLeftChanged() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  String GetEditMask(int ACol, int ARow) override;
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;
};

// A grid of texts (and an object per cell).
class TStringGrid : public TDrawGrid {
  QUILLA_CLASS(TStringGrid, TDrawGrid)
 public:
  explicit TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

  String Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const String& Value);
  TObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* Value);

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;

 private:
  struct TCell {
    String Text;
    TObject* Object = nullptr;
  };
  // Rows of cells, grown when a cell is written.
  std::vector<std::vector<TCell>> FCells;
};
