// The base grid of grid family B: a control of cells in fixed, frozen,
// scrolling and contra (right/bottom pinned) bands, with explicit sizes, the
// current cell and the selection anchor, scrolling by cells (or by pixels in a
// single-column grid), painting of lines and cells in flat and 3D styles,
// keyboard and mouse input (selection, sizing and moving of rows and columns)
// and an in-place editor laid over the current cell.
//
// Model and layout live in GridsEh.cpp, scrolling in GridsEhScroll.cpp,
// painting in GridsEhPaint.cpp, input and the editor in GridsEhInput.cpp.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/DBGrids.h"  // TGridDrawState (gdSelected, gdFocused, gdFixed)
#include "vcl/Grids.h"    // TGridCoord, TGridRect, TGridOptions
#include "vcl/Mask.h"
#include "vcl/StdCtrls.h"  // TScrollStyle

// Cells, ranges and the grid options are the platform grid's.

// Sizes arrays: element 0 holds the count n, elements 1..n the values.
using TIntegerArray = std::vector<int>;

QUILLA_EXCEPTION(EInvalidGridOperationEh, Exception)

// Saves a device context's clip region and gives it back when the scope
// ends, also when drawing raises.
class ClipSaver {
 public:
  explicit ClipSaver(HDC Dc) : FDc(Dc), FRgn(CreateRectRgn(0, 0, 0, 0)) { FHad = GetClipRgn(Dc, FRgn) == 1; }
  ~ClipSaver() {
    SelectClipRgn(FDc, FHad ? FRgn : nullptr);
    DeleteObject(FRgn);
  }
  ClipSaver(const ClipSaver&) = delete;
  ClipSaver& operator=(const ClipSaver&) = delete;

 private:
  HDC FDc;
  HRGN FRgn;
  bool FHad = false;
};

// The clip narrowed to a rectangle for the scope.
class ClipTo : public ClipSaver {
 public:
  ClipTo(HDC Dc, const TRect& R) : ClipSaver(Dc) { IntersectClipRect(Dc, R.left, R.top, R.right, R.bottom); }
};

class TCustomGridEh;
class TInplaceEditEh;

// One axis of the layout, computed on demand and never stored.
struct GridAxisLayout {
  int LineWidth = 0;
  int FixedEnd = 0;
  int UnfrozenFixedEnd = 0;
  int ScrollEnd = 0;
  int ScrollLimit = 0;
  int LastFullCell = 0;
  int LastFullEnd = 0;
  int FixedCount = 0;
  int FrozenCount = 0;
  int FirstScrollCell = 0;
  int CellCount = 0;
  int ContraCount = 0;
  int TotalCount = 0;
  int ClientExtent = 0;
  int UsedEnd = 0;
  const TCustomGridEh* Grid = nullptr;
  bool Horizontal = true;
  int CellSize(int Index) const;
};
struct GridLayout {
  GridAxisLayout Horz;
  GridAxisLayout Vert;
};

// The colours of the grid lines (every stored colour clDefault = derived).
class TGridLineColorsEh : public TPersistent {
  QUILLA_CLASS(TGridLineColorsEh, TPersistent)
 public:
  explicit TGridLineColorsEh(TCustomGridEh* Grid) : FGrid(Grid) {}
  virtual TColor FixedLineColor() const;
  virtual TColor DataLineColor() const;
  virtual TColor RegionLineColor(int Col, int Row) const;
  virtual TColor ContraColLineColor(int Col, int Row) const;
  virtual TColor ContraRowLineColor(int Col, int Row) const;
  virtual TColor FrozenColLineColor(int Col, int Row) const;
  virtual TColor FrozenRowLineColor(int Col, int Row) const;
  // The stored colour Index (0..17), or its default.
  virtual TColor StoredColor(int Index) const;
  TColor Colors[18] = {clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault,
                       clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault, clDefault};

 protected:
  TCustomGridEh* FGrid;
};

// Mouse states of the grid.
enum : BYTE { gsNormalEh = 0, gsSelectingEh, gsRowSizingEh, gsColSizingEh, gsRowMovingEh, gsColMovingEh };

class TCustomGridEh : public TCustomControl {
  QUILLA_CLASS(TCustomGridEh, TCustomControl)
  friend class TInplaceEditEh;
  friend struct GridAxisLayout;

 public:
  explicit TCustomGridEh(TComponent* AOwner);
  ~TCustomGridEh() override;

  // --- counts and sizes
  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  int ContraColCount() const { return FContraColCount; }
  void SetContraColCount(int Value);
  int ContraRowCount() const { return FContraRowCount; }
  void SetContraRowCount(int Value);
  int FrozenColCount() const { return FFrozenColCount; }
  void SetFrozenColCount(int Value);
  int FrozenRowCount() const { return FFrozenRowCount; }
  void SetFrozenRowCount(int Value);
  int FullColCount() const { return FColCount + FContraColCount; }
  int FullRowCount() const { return FRowCount + FContraRowCount; }
  int ColWidths(int Index) const;
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const;
  void SetRowHeights(int Index, int Value);
  int ColTabStops(int Index) const;
  void SetColTabStops(int Index, int Value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int Value) { FDefaultColWidth = Value; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value) { FGridLineWidth = Value; }

  // --- look and behaviour
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TColor FlatLineColor() const { return FFlatLineColor; }
  bool DefaultCellDrawing = true;
  bool StoreCellSizes = true;
  bool FullRepaintOnResize = false;
  TGridOptions DesignTimeOptions{goRowSizing, goColSizing};
  // The colour of the dotted XOR line that marks where a moved row or column
  // will go.
  TColor MovingMarkColor = clWhite;
  TGridLineColorsEh* LineColors() const { return FLineColors.get(); }

  // --- current cell, anchor, top-left cell
  int CurrentCol() const { return FCurrent.X; }
  void SetCurrentCol(int Value);
  int CurrentRow() const { return FCurrent.Y; }
  void SetCurrentRow(int Value);
  TGridCoord CurrentCell() const { return FCurrent; }
  TGridCoord AnchorCell() const { return FAnchor; }
  int FirstScrollCol() const { return FTopLeft.X; }
  void SetFirstScrollCol(int Value);
  int FirstScrollRow() const { return FTopLeft.Y; }
  void SetFirstScrollRow(int Value);
  int ColPixelOffset() const { return FColOffset; }
  TGridRect SelectedRange() const;
  int VisibleColCount();
  int VisibleRowCount();
  int ScrollEndX();
  int ScrollEndY();
  BYTE MouseState() const { return FMouseState; }

  // --- layout
  void CalcLayout(GridLayout& Layout);
  void CalcLayout(GridLayout& Layout, int ClientWidth, int ClientHeight);
  TGridCoord CellAtPoint(int X, int Y);
  TRect CellBounds(int Col, int Row);
  TRect BoxBounds(const TGridRect& Range, bool WithLines);
  // The smallest first scroll cell that still shows Cell completely.
  TGridCoord LastTopLeftFor(const TGridCoord& Cell, const GridLayout& Layout) const;

  // --- navigation and change
  void GoToCell(int Col, int Row, bool MoveAnchor);
  void SetCurrentCell(int Col, int Row, bool MoveAnchor, bool Show);
  void SetAnchorCell(const TGridCoord& Cell);
  void RelocateColumn(int From, int To);
  // Where an index ends up after the row or column at From moved to To.
  static int IndexAfterMove(int Index, int From, int To);
  void RelocateRow(int From, int To);
  virtual void RemoveColumn(int Col);
  virtual void RemoveRow(int Row);

  // --- repainting (nothing without a window)
  void RepaintCell(int Col, int Row);
  void RepaintColumn(int Col);
  void RepaintBox(const TGridRect& Range);
  void RepaintGrid();

  // --- scrolling
  void SetTopLeftCell(int Col, int Row);
  void ScrollCellIntoView(const TGridCoord& Cell);
  void SyncScrollBars();
  void SyncScrollPositions();
  void HandleScrollCode(int Bar, int Code, int Position, bool RightToLeftFlag = true);

  // --- layout lock
  void LockLayout() { ++FLayoutLock; }
  void UnlockLayout() {
    if (FLayoutLock > 0) --FLayoutLock;
  }
  bool LayoutLocked() const { return FLayoutLock > 0; }

  // --- editor
  bool EditorShown() const { return FEditorShown; }
  void SetEditorShown(bool Value);
  TInplaceEditEh* InplaceEditor() const { return FEditor; }
  void OpenEditor();
  void CloseEditor();
  void OpenEditorWithChar(char Ch);
  void ResetEditorCell();
  void PlaceEditor();
  void LoadEditor();
  void StoreEditorText();
  void RemoveEditor();

  bool HasFormFocus();
  void DesignerModified() {}

 protected:
  // --- virtual slots
  virtual void DetectSizingState(int X, int Y, const GridLayout& Layout, BYTE& State, int& Index, int& Pos,
                                 int& Offset);
  virtual TInplaceEditEh* CreateCellEditor();
  // The in-place editor is the grid's own part, made again when needed: it
  // is never written to a form as a child.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  virtual bool EditorCanShow();
  virtual void FlatStyleChanged() {}
  virtual void DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState State) = 0;
  virtual bool CanSelectCell(int /*Col*/, int /*Row*/) { return true; }
  virtual void UpdateFlatLineColor() { FFlatLineColor = FFlat ? clGray : clBlack; }
  virtual std::unique_ptr<TGridLineColorsEh> CreateLineColors();
  virtual void SetContraCounts(int ContraCols, int ContraRows);

  // --- overridable hooks
  virtual void ShiftCellCount(int Index, int Amount, bool Rows);
  virtual bool EditorAcceptsKey(char /*Ch*/) { return true; }
  virtual bool GridAcceptsKey(WORD /*Key*/, TShiftState /*Shift*/) { return true; }
  virtual bool EditorCanModify() { return FCanModify; }
  virtual String GetCellEditText(int /*Col*/, int /*Row*/) { return String(); }
  virtual void SetCellEditText(int /*Col*/, int /*Row*/, const String& /*Text*/) {}
  virtual int GetCellEditLimit() { return 0; }
  virtual String GetCellEditMask(int /*Col*/, int /*Row*/) { return String(); }
  virtual void AfterColumnMove(int /*From*/, int /*To*/) {}
  virtual void AfterRowMove(int /*From*/, int /*To*/) {}
  virtual void AfterSizeChange(int /*OldColCount*/, int /*OldRowCount*/) {}
  virtual void AfterTopLeftChange();
  virtual void ScrollByTimer(bool Left, bool Right, bool Up, bool Down);
  virtual void AfterColWidthsChange();
  virtual void AfterRowHeightsChange();
  virtual bool StartColumnDrag(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }
  virtual bool StartRowDrag(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }
  virtual bool AcceptColumnDragTarget(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }
  virtual bool AcceptRowDragTarget(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }
  virtual bool FinishColumnDrag(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }
  virtual bool FinishRowDrag(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) { return true; }

  // --- platform overrides
  void CreateParams(TCreateParams& Params) override;
  void DefineProperties(TFiler* Filer) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExit() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  // --- internal steps
  void ResetCellPositions();
  void ResizeGrid(int NewColCount, int NewRowCount);
  void ResizeSizeArray(TIntegerArray& Array, int Index, int Amount, int Default);
  void RepaintSelectionChange(const TGridRect& OldRange);
  void InvalidateClientRect(const TRect& R);
  void ApplyTopLeftShift(const TGridCoord& OldTopLeft);
  void ScrollContents(int DX, int DY);
  void ScrollColumnPixels(int Code, int Position);
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool RightToLeft() { return UseRightToLeftReading(); }

  // Painting steps.
  void MirrorCanvasOn(bool On);
  void Draw3DFrame(TRect Rect);
  void DrawRegionLines(const GridLayout& L, const TRect& R, int FirstCol, int FirstRow, bool Horz, bool Vert,
                       TColor LineColor, TColor Background, int LastCol, int LastRow);
  void DrawLineBatch(const GridLayout& L, const TRect& R, bool Horizontal, int FirstCell, TColor Color, int LastCell);
  void DrawLine(int X1, int Y1, int X2, int Y2, TColor Color);
  void PaintCellRegion(const GridLayout& L, int FirstCol, int FirstRow, int LeftX, TGridDrawState State, TColor Color,
                       int RightX, int BottomY, int TopY, bool ContraPass);
  void PaintContraBands(const GridLayout& L);
  void EmitPolyLines(std::vector<POINT>& Points);
  // One polyline on the grid's canvas, with the right-to-left correction.
  void EmitPolyline(const POINT* Points, int Count);
  void FillArea(int L, int T, int R, int B, TColor Color);

  // Input steps.
  void TrackMove(int Pos, int Cell, TPoint Point, bool Rows);
  void DrawSizingMark();
  void DrawMovingMark();
  int CalcSizeFromLine(bool Rows);
  void CancelMouseState();
  // Draws a dotted XOR line; drawing the same line twice erases it.
  static void XorLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, int Width, TColor Color);

  // Message handlers.
  void WMChar(TWMKey& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMWantSpecialKey(TWMKey& Message);
  void WMCommand(TWMCommand& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMSetFocus& Message);
  void WMLButtonDown(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMSize(TMessage& Message);
  void WMHScroll(TWMScroll& Message);
  void WMVScroll(TWMScroll& Message);
  void WMTimer(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);
  void CMShowingChanged(TMessage& Message);

  TGridCoord FAnchor{1, 1};
  TBorderStyle FBorderStyle = bsSingle;
  bool FCanModify = true;
  int FColCount = 5;
  TIntegerArray FColWidths;
  TIntegerArray FTabStops;
  TGridCoord FCurrent{1, 1};
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  int FFixedCols = 1;
  int FFixedRows = 1;
  TColor FFixedColor = clBtnFace;
  int FGridLineWidth = 1;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  int FRowCount = 5;
  TIntegerArray FRowHeights;
  TScrollStyle FScrollBars = ssBoth;
  // Set while the scroll bars are being fitted to the contents.
  bool FSyncingScrollBars = false;
  TGridCoord FTopLeft{1, 1};
  int FSizingIndex = 0;
  int FSizingPos = 0;
  int FSizingOfs = 0;
  int FMoveIndex = 0;
  int FMovePos = 0;
  TPoint FHitTest{};
  TInplaceEditEh* FEditor = nullptr;
  int FEditorCol = -1;
  int FEditorRow = -1;
  int FColOffset = 0;
  bool FEditorShown = false;
  int FContraRowCount = 0;
  int FContraColCount = 0;
  bool FFlat = false;
  int FFrozenRowCount = 0;
  int FFrozenColCount = 0;
  std::unique_ptr<TGridLineColorsEh> FLineColors;
  BYTE FMouseState = gsNormalEh;
  TColor FFlatLineColor = clBlack;
  int FLayoutLock = 0;
  bool FMirrored = false;
  bool FLoadingEditor = false;

 private:
  int AxisLineWidth(bool Horizontal) const;
  void CalcAxis(GridAxisLayout& A, bool Horizontal, int Extent) const;
  int AxisCellAt(const GridAxisLayout& A, int P) const;
  bool AxisBounds(const GridAxisLayout& A, int a, int b, bool WithLines, int& Start, int& End) const;
  int AxisLastTopLeft(const GridAxisLayout& A, int Cell) const;
  int AxisPosition(const GridAxisLayout& A, int Cell) const;
  void ReadColWidths(TReader* Reader);
  void WriteColWidths(TWriter* Writer);
  void ReadRowHeights(TReader* Reader);
  void WriteRowHeights(TWriter* Writer);
  bool DetectAxis(const GridAxisLayout& A, int P, int& Index, int& Border) const;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(CM_WANTSPECIALKEY, TWMKey, CMWantSpecialKey)
    VCL_MESSAGE_HANDLER(WM_COMMAND, TWMCommand, WMCommand)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TWMSetFocus, WMKillFocus)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMLButtonDown)
    VCL_MESSAGE_HANDLER(WM_NCHITTEST, TMessage, WMNCHitTest)
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursor)
    VCL_MESSAGE_HANDLER(WM_SIZE, TMessage, WMSize)
    VCL_MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
    VCL_MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
    VCL_MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
    VCL_MESSAGE_HANDLER(CM_CANCELMODE, TMessage, CMCancelMode)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
    VCL_MESSAGE_HANDLER(CM_DESIGNHITTEST, TMessage, CMDesignHitTest)
    VCL_MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  END_MESSAGE_MAP(TCustomControl)
};

// The borderless masked edit laid over the current cell.
class TInplaceEditEh : public TCustomMaskEdit {
  QUILLA_CLASS(TInplaceEditEh, TCustomMaskEdit)
 public:
  explicit TInplaceEditEh(TComponent* AOwner);
  TCustomGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomGridEh* Value) { FGrid = Value; }
  unsigned LastGridClickTime = 0;

  void CaretToEnd();
  void EditorInvalidate();
  void EditorHide();
  void EditorMove(const TRect& R, bool Redraw = false);
  bool EditorVisible();
  void EditorSetFocus();
  virtual void AdjustEditRect();
  virtual void LoadFromGrid();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  void WMGetDlgCode(TMessage& Message);
  void WMPasteCut(TMessage& Message);
  void WMClear(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  friend class TCustomGridEh;
  TCustomGridEh* FGrid = nullptr;
  // The grid's limit for the cell: 0 none, -1 read-only.
  int FEditLimit = 0;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(WM_CLEAR, TMessage, WMClear)
    VCL_MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  END_MESSAGE_MAP(TCustomMaskEdit)
};
