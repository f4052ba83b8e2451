// The base grid: data model, layout of the bands, counts and sizes, current
// cell and anchor, relocation of columns and rows, streaming of sizes.
#include "gridB/GridsEh.h"

#include <algorithm>

#include "classes/Streaming.h"
#include "vcl/Forms.h"

// Measures where the cells of a grid lie and keeps the current cell, the anchor and the stored
// sizes in step while counts, options and order change. CalcAxis lays out one axis as fixed cells,
// scrolled cells and contra cells at the far end. The layout is computed anew for a query, from
// the counts, the sizes and FTopLeft, and the Axis methods then turn points into cells and cells
// into rectangles. Count changes go through ResizeGrid or ShiftCellCount, which resize the size
// arrays before they correct the current cell. Repainting is requested through helpers that do
// nothing until the window has a handle.
QUILLA_IMPLEMENT_CLASS(EInvalidGridOperationEh)
QUILLA_IMPLEMENT_CLASS(TGridLineColorsEh)
QUILLA_IMPLEMENT_CLASS(TCustomGridEh)

namespace {

const char* const SIndexOutOfRange = "Grid index out of range";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than row count";
const char* const STooManyDeleted = "Too many rows or columns deleted";
const char* const SGridTooLarge = "Grid too large for operation";
constexpr int MaxSizeArrayCells = 134217725;

[[noreturn]] void GridError(const char* Text) { throw EInvalidGridOperationEh(Text); }

// Element 0 of a size array holds the count and cell i sits at i + 1. With {3, 64, 20, 64}, index
// 1 gives 20 and index 3 gives Default. An empty array means that no size was set, so each index
// gives Default.
int SizeOf(const TIntegerArray& A, int Index, int Default) {
  if (!A.empty() && Index >= 0 && Index < A[0]) return A[Index + 1];
  return Default;
}

}  // namespace

// ---------------------------------------------------------------------------
// Line colours.

TColor TGridLineColorsEh::FixedLineColor() const {
  if (Colors[1] != clDefault) return Colors[1];
  return FGrid->Flat() ? clGray : clBlack;
}

// Silver lines would vanish on a silver background, so gray replaces them there. ColorToRGB
// resolves system colours first, so one that currently shows as silver is caught too.
TColor TGridLineColorsEh::DataLineColor() const {
  if (Colors[0] != clDefault) return Colors[0];
  return ColorToRGB(FGrid->Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
}

TColor TGridLineColorsEh::RegionLineColor(int Col, int Row) const {
  // The frozen cells are the last of the fixed ones. With 3 fixed and 2 frozen columns, just
  // column 0 passes the column test; columns 1 and 2 take the data colour unless the row is a
  // fixed one.
  if (Col < FGrid->FixedCols() - FGrid->FrozenColCount() || Row < FGrid->FixedRows() - FGrid->FrozenRowCount())
    return FixedLineColor();
  return DataLineColor();
}

TColor TGridLineColorsEh::ContraColLineColor(int Col, int /*Row*/) const {
  // Column ColCount is the first contra column, so the line that sets off the contra band gets its
  // own colour.
  return Col == FGrid->ColCount() ? StoredColor(12) : DataLineColor();
}

TColor TGridLineColorsEh::ContraRowLineColor(int /*Col*/, int Row) const {
  return Row == FGrid->RowCount() ? StoredColor(6) : DataLineColor();
}

TColor TGridLineColorsEh::FrozenColLineColor(int Col, int /*Row*/) const {
  return FGrid->FrozenColCount() > 0 && Col == FGrid->FixedCols() - 1 ? StoredColor(15) : DataLineColor();
}

TColor TGridLineColorsEh::FrozenRowLineColor(int /*Col*/, int Row) const {
  return FGrid->FrozenRowCount() > 0 && Row == FGrid->FixedRows() - 1 ? FixedLineColor() : DataLineColor();
}

// clDefault in an entry means "derive it": the listed entries fall back to the fixed line colour,
// the others to the data line colour. An index outside 0 to 17 is accepted and gives the data line
// colour.
TColor TGridLineColorsEh::StoredColor(int Index) const {
  if (Index < 0 || Index > 17) return DataLineColor();
  if (Colors[Index] != clDefault) return Colors[Index];
  switch (Index) {
    case 1: case 4: case 5: case 6: case 9: case 12: case 15: return FixedLineColor();
    default: return DataLineColor();
  }
}

// ---------------------------------------------------------------------------
// Layout.

int GridAxisLayout::CellSize(int Index) const {
  return Horizontal ? Grid->ColWidths(Index) : Grid->RowHeights(Index);
}

TCustomGridEh::TCustomGridEh(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  ResetCellPositions();
  FLineColors = CreateLineColors();
}

TCustomGridEh::~TCustomGridEh() {
  delete FEditor;
  // The base class destructor still runs after this one, so the pointer must not be left on the
  // deleted editor.
  FEditor = nullptr;
}

std::unique_ptr<TGridLineColorsEh> TCustomGridEh::CreateLineColors() {
  return std::make_unique<TGridLineColorsEh>(this);
}

void TCustomGridEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  // Windows sends double-click messages only to windows whose class has this style.
  Params.WindowClass.style |= CS_DBLCLKS;
  if (FBorderStyle == bsSingle) {
    // The 3D look takes its edge from the extended style, so the plain border is removed to avoid
    // drawing two frames.
    if (Ctl3D()) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

// Puts the scroll position, the current cell and the anchor on the first cell that is not fixed.
// With row selection the anchor goes to the last column, so that SelectedRange spans the row.
void TCustomGridEh::ResetCellPositions() {
  FTopLeft = FCurrent = FAnchor = TGridCoord{FFixedCols, FFixedRows};
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// An axis has a single line width: either the fixed or the data option turns it on for the whole
// axis. Vertical lines take up room on the horizontal axis.
int TCustomGridEh::AxisLineWidth(bool Horizontal) const {
  bool on = Horizontal ? (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine))
                       : (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine));
  return on ? FGridLineWidth : 0;
}

// Measures one axis in pixels, where a cell takes its size plus the line after it. For example,
// take an extent of 200, cells of 64, lines of 1, one fixed cell, no contra cells and scrolling
// from cell 1. FixedEnd is 65, cells 1 and 2 end at 130 and 195, and cell 3 would end at 260. So
// LastFullCell is 2, LastFullEnd 195 and ScrollEnd 200.
void TCustomGridEh::CalcAxis(GridAxisLayout& A, bool Horizontal, int Extent) const {
  A.Grid = this;
  A.Horizontal = Horizontal;
  A.LineWidth = AxisLineWidth(Horizontal);
  const int L = A.LineWidth;
  A.FixedCount = Horizontal ? FFixedCols : FFixedRows;
  A.FrozenCount = Horizontal ? FFrozenColCount : FFrozenRowCount;
  A.FirstScrollCell = Horizontal ? FTopLeft.X : FTopLeft.Y;
  A.CellCount = Horizontal ? FColCount : FRowCount;
  A.ContraCount = Horizontal ? FContraColCount : FContraRowCount;
  A.TotalCount = A.CellCount + A.ContraCount;
  A.ClientExtent = Extent;
  A.ScrollLimit = Extent;
  for (int c = A.CellCount; c < A.TotalCount; ++c) A.ScrollLimit -= A.CellSize(c) + L;
  // Reserves the line in front of the contra band. With an extent of 200 and one contra cell of
  // 64, ScrollLimit is 200 - 65 - 1 = 134 and the contra cell starts at 135.
  if (A.ContraCount > 0) A.ScrollLimit -= L;
  A.FixedEnd = 0;
  for (int c = 0; c < A.FixedCount; ++c) A.FixedEnd += A.CellSize(c) + L;
  A.UnfrozenFixedEnd = A.FixedEnd;
  // Takes the frozen cells off the end of the fixed band. The lower bound of 0 covers a frozen
  // count above the fixed count, which the setters accept.
  for (int c = std::max(0, A.FixedCount - A.FrozenCount); c < A.FixedCount; ++c)
    A.UnfrozenFixedEnd -= A.CellSize(c) + L;
  A.ScrollEnd = A.FixedEnd;
  // Starting values for the case that not even the first scrolled cell fits: LastFullCell is then
  // that cell, although it is cut off.
  A.LastFullCell = A.FirstScrollCell;
  A.LastFullEnd = A.FixedEnd;
  for (int c = A.FirstScrollCell; c < A.CellCount; ++c) {
    // A size of -1 with a line of 1 adds nothing, and a smaller one cannot move the position
    // backwards.
    A.ScrollEnd += std::max(0, A.CellSize(c) + L);
    // The extra L lets a cell count as full when just its trailing line is cut off: cells ending
    // at 195 still fit an extent of 194.
    if (A.ScrollEnd > A.ScrollLimit + L) {
      A.ScrollEnd = A.ScrollLimit;
      break;
    }
    A.LastFullCell = c;
    A.LastFullEnd = A.ScrollEnd;
  }
  A.UsedEnd = A.ContraCount > 0 ? A.ClientExtent : A.ScrollEnd;
}

void TCustomGridEh::CalcLayout(GridLayout& Layout, int ClientW, int ClientH) {
  CalcAxis(Layout.Horz, true, ClientW);
  CalcAxis(Layout.Vert, false, ClientH);
}

void TCustomGridEh::CalcLayout(GridLayout& Layout) {
  if (HandleAllocated()) {
    TRect r = ClientRect();
    CalcLayout(Layout, r.right, r.bottom);
  } else {
    // Without a window there is no client area to ask for, so the outer size is used and the
    // layout can still be computed.
    CalcLayout(Layout, Width(), Height());
  }
}

// Picks the band that P lies in and adds up sizes until they pass P. The trailing line belongs to
// the cell before it: with cells of 64 and lines of 1, P = 64 is still cell 0. Cells of size 0 or
// less are not hit, and the result is -1 where no cell is found.
int TCustomGridEh::AxisCellAt(const GridAxisLayout& A, int P) const {
  const int L = A.LineWidth;
  int first, last, pos;
  if (P < A.FixedEnd) {
    first = 0;
    last = A.FixedCount - 1;
    pos = 0;
  } else if (P > A.ScrollLimit) {
    first = A.CellCount;
    last = A.TotalCount - 1;
    pos = A.ScrollLimit + L;
  } else {
    first = A.FirstScrollCell;
    last = A.CellCount - 1;
    pos = A.FixedEnd;
  }
  for (int c = first; c <= last; ++c) {
    int size = A.CellSize(c);
    pos += std::max(0, size + L);
    if (pos > P && size > 0) return c;
    if (pos > A.ClientExtent) break;
  }
  return -1;
}

TGridCoord TCustomGridEh::CellAtPoint(int X, int Y) {
  GridLayout layout;
  CalcLayout(layout);
  // The layout is measured from the left, so in a right-to-left grid the point is mirrored into it
  // first.
  if (RightToLeft()) X = layout.Horz.ClientExtent - X;
  TGridCoord c{AxisCellAt(layout.Horz, X), AxisCellAt(layout.Vert, Y)};
  if (c.X < 0 || c.Y < 0) return TGridCoord{-1, -1};
  return c;
}

// Returns where a cell starts: with FixedEnd 65, cells of 64, lines of 1 and scrolling from cell
// 3, cell 5 starts at 65 + 2 * 65 = 195. A start beyond the client extent gives -1. A cell
// scrolled out before the first visible one gives 0, so a result of 0 does not prove that the cell
// is visible.
int TCustomGridEh::AxisPosition(const GridAxisLayout& A, int Cell) const {
  const int L = A.LineWidth;
  int pos, from;
  if (Cell < A.FixedCount) {
    pos = 0;
    from = 0;
  } else if (Cell < A.CellCount) {
    if (Cell < A.FirstScrollCell) return 0;
    pos = A.FixedEnd;
    from = A.FirstScrollCell;
  } else {
    pos = A.ScrollLimit + L;
    from = A.CellCount;
  }
  for (int c = from; c < Cell; ++c) {
    pos += std::max(0, A.CellSize(c) + L);
    if (pos > A.ClientExtent) return -1;
  }
  return pos > A.ClientExtent ? -1 : pos;
}

bool TCustomGridEh::AxisBounds(const GridAxisLayout& A, int a, int b, bool WithLines, int& Start, int& End) const {
  if (a > A.TotalCount + 1) a = A.TotalCount;
  else if (a >= A.FixedCount && a < A.CellCount && a < A.FirstScrollCell) {
    // The range ends before the first visible scrolled cell, so nothing of it shows; otherwise its
    // start moves up to that cell.
    if (b < A.FirstScrollCell) return false;
    a = A.FirstScrollCell;
  }
  if (b > A.LastFullCell) {
    if (b < A.CellCount) {
      // Cuts the range to the cell after the last full one, which may be partly visible, and steps
      // back if that cell starts beyond the client extent. This also saves adding up sizes far
      // outside the window.
      b = A.LastFullCell;
      if (b < A.CellCount - 1) ++b;
      if (AxisPosition(A, b) < 0) --b;
    } else if (b >= A.TotalCount) {
      b = A.TotalCount - 1;
    }
  }
  int sa = AxisPosition(A, a);
  if (sa < 0) return false;
  int sb = AxisPosition(A, b);
  int endCell = b;
  // The last cell has no position on screen, so the span shrinks to the first cell.
  if (sb < 0) {
    sb = sa;
    endCell = a;
  }
  Start = sa;
  End = sb + std::max(0, A.CellSize(endCell));
  // Scrolled cells stop at ScrollEnd so that a cut-off cell does not reach into the contra band.
  // In the example at CalcAxis, cells 1 to 4 give Start 65 and End 200.
  if (endCell < A.CellCount) End = std::min(End, A.ScrollEnd);
  else End = std::min(End, A.ClientExtent);
  if (WithLines) End += A.LineWidth;
  return true;
}

// Gives the visible part of a block of cells, or an empty rectangle if the range is inverted or
// out of view. The repaint helpers rely on this, since InvalidateClientRect drops empty
// rectangles.
TRect TCustomGridEh::BoxBounds(const TGridRect& Range, bool WithLines) {
  TRect empty{0, 0, 0, 0};
  if (Range.Right < Range.Left || Range.Bottom < Range.Top) return empty;
  GridLayout layout;
  CalcLayout(layout);
  const GridAxisLayout& H = layout.Horz;
  const GridAxisLayout& V = layout.Vert;
  // The cell after the last full one may still be partly visible, hence the + 1. A range starting
  // further on can show only through the contra band.
  if (Range.Left > H.LastFullCell + 1 && !(H.ContraCount > 0 && Range.Right >= H.CellCount)) return empty;
  if (Range.Top > V.LastFullCell + 1 && !(V.ContraCount > 0 && Range.Bottom >= V.CellCount)) return empty;
  TRect r;
  if (!AxisBounds(H, Range.Left, Range.Right, WithLines, r.left, r.right)) return empty;
  if (!AxisBounds(V, Range.Top, Range.Bottom, WithLines, r.top, r.bottom)) return empty;
  // Swaps and mirrors the edges: with an extent of 200, 65 to 130 becomes 70 to 135. While
  // FMirrored is set the left-to-right values are returned.
  if (RightToLeft() && !FMirrored) {
    int w = H.ClientExtent;
    int l = w - r.right, rr = w - r.left;
    r.left = l;
    r.right = rr;
  }
  return r;
}

TRect TCustomGridEh::CellBounds(int Col, int Row) { return BoxBounds(TGridRect{Col, Row, Col, Row}, false); }

// Finds the earliest first scrolled cell that still shows Cell in full, by walking back while the
// sizes fit. With an extent of 200, FixedEnd 65, cells of 64, lines of 1 and Cell 5, room goes
// from 201 to 136 and 71, then to 6, which is below 65; the result is 4. If Cell itself does not
// fit, it is returned unchanged.
int TCustomGridEh::AxisLastTopLeft(const GridAxisLayout& A, int Cell) const {
  int result = Cell;
  int b = std::max(Cell, A.FixedCount);
  int room = A.ScrollLimit + A.LineWidth;
  for (int c = std::min(b, A.CellCount - 1); c >= A.FixedCount; --c) {
    int size = A.CellSize(c);
    if (size <= 0) continue;
    room -= size + A.LineWidth;
    if (room < A.FixedEnd) break;
    result = c;
  }
  return result;
}

TGridCoord TCustomGridEh::LastTopLeftFor(const TGridCoord& Cell, const GridLayout& Layout) const {
  return TGridCoord{AxisLastTopLeft(Layout.Horz, Cell.X), AxisLastTopLeft(Layout.Vert, Cell.Y)};
}

// Counts indexes from the first scrolled cell to the last full one, so hidden columns between them
// are included. The result is at least 1, because CalcAxis starts LastFullCell at the first
// scrolled cell.
int TCustomGridEh::VisibleColCount() {
  GridLayout l;
  CalcLayout(l);
  return l.Horz.LastFullCell - l.Horz.FirstScrollCell + 1;
}

int TCustomGridEh::VisibleRowCount() {
  GridLayout l;
  CalcLayout(l);
  return l.Vert.LastFullCell - l.Vert.FirstScrollCell + 1;
}

int TCustomGridEh::ScrollEndX() {
  GridLayout l;
  CalcLayout(l);
  return l.Horz.ScrollEnd;
}

int TCustomGridEh::ScrollEndY() {
  GridLayout l;
  CalcLayout(l);
  return l.Vert.ScrollEnd;
}

// The current cell and the anchor are opposite corners in either order, so the edges are sorted
// here.
TGridRect TCustomGridEh::SelectedRange() const {
  return TGridRect{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
                   std::max(FCurrent.Y, FAnchor.Y)};
}

// ---------------------------------------------------------------------------
// Sizes.

int TCustomGridEh::ColWidths(int Index) const { return SizeOf(FColWidths, Index, FDefaultColWidth); }
int TCustomGridEh::RowHeights(int Index) const { return SizeOf(FRowHeights, Index, FDefaultRowHeight); }
int TCustomGridEh::ColTabStops(int Index) const { return SizeOf(FTabStops, Index, 1); }

void TCustomGridEh::SetColWidths(int Index, int Value) {
  // The range takes in the contra columns, whose widths lie in the same array after those of the
  // data columns.
  if (Index < 0 || Index >= FullColCount()) GridError(SIndexOutOfRange);
  // The first explicit width creates the array with the default in each place. From then on the
  // widths count as set, which DefineProperties uses to decide on storing them.
  if (FColWidths.empty()) ResizeSizeArray(FColWidths, 0, FullColCount(), FDefaultColWidth);
  if (FColWidths[Index + 1] == Value) return;
  RepaintGrid();
  FColWidths[Index + 1] = Value;
  AfterColWidthsChange();
}

void TCustomGridEh::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= FullRowCount()) GridError(SIndexOutOfRange);
  if (FRowHeights.empty()) ResizeSizeArray(FRowHeights, 0, FullRowCount(), FDefaultRowHeight);
  if (FRowHeights[Index + 1] == Value) return;
  RepaintGrid();
  FRowHeights[Index + 1] = Value;
  AfterRowHeightsChange();
}

void TCustomGridEh::SetColTabStops(int Index, int Value) {
  if (Index < 0 || Index >= FullColCount()) GridError(SIndexOutOfRange);
  if (FTabStops.empty()) ResizeSizeArray(FTabStops, 0, FullColCount(), 1);
  FTabStops[Index + 1] = Value;
}

void TCustomGridEh::SetDefaultRowHeight(int Value) {
  // Drops the individual heights, so the new default applies to the whole grid, contra rows
  // included.
  FRowHeights.clear();
  FDefaultRowHeight = Value;
  AfterRowHeightsChange();
  RepaintGrid();
}

void TCustomGridEh::AfterColWidthsChange() {
  SyncScrollBars();
  PlaceEditor();
}

void TCustomGridEh::AfterRowHeightsChange() {
  SyncScrollBars();
  PlaceEditor();
}

// Grows or shrinks a size array by Amount. Places from Index on are filled with Default rather
// than shifted, so earlier sizes survive just below Index; callers that append pass the old count
// and keep them all. An unset array starts from count 0.
void TCustomGridEh::ResizeSizeArray(TIntegerArray& Array, int Index, int Amount, int Default) {
  if (Amount == 0) return;
  int oldCount = Array.empty() ? 0 : Array[0];
  if (Index < 0 || Index > oldCount) GridError(SIndexOutOfRange);
  // Added in 64 bits, so a large Amount cannot overflow before the limits are tested.
  long long newCount = static_cast<long long>(oldCount) + Amount;
  if (newCount < 0) GridError(STooManyDeleted);
  if (newCount > MaxSizeArrayCells) GridError(SGridTooLarge);
  // A count of zero is stored as an empty array, the same state as "no sizes set".
  if (newCount == 0) {
    Array.clear();
    return;
  }
  Array.resize(static_cast<size_t>(newCount) + 1, Default);
  for (size_t i = static_cast<size_t>(Index) + 1; i < Array.size(); ++i) Array[i] = Default;
  Array[0] = static_cast<int>(newCount);
}

// ---------------------------------------------------------------------------
// Counts.

void TCustomGridEh::SetColCount(int Value) {
  if (Value == FColCount) return;
  if (Value <= 0) Value = 1;
  // At least one column must remain that is not fixed: reducing to 2 columns with 3 fixed ones
  // leaves 1 fixed.
  if (FFixedCols >= Value) FFixedCols = Value - 1;
  int old = FColCount;
  // With contra columns the change is made at the end of the data columns, not at the end of the
  // array. Going from 5 to 3 passes index 3 and amount -2.
  if (FContraColCount > 0)
    ShiftCellCount(std::min(old, Value), Value - old, false);
  else
    ResizeGrid(Value, FRowCount);
  if (FOptions.Contains(goRowSelect)) {
    // The last column has changed, and the anchor must follow it for the selection to span the
    // whole row.
    FAnchor.X = FColCount - 1;
    RepaintGrid();
  }
}

void TCustomGridEh::SetRowCount(int Value) {
  if (Value == FRowCount) return;
  if (Value <= 0) Value = 1;
  if (FFixedRows >= Value) FFixedRows = Value - 1;
  int old = FRowCount;
  if (FContraRowCount > 0)
    ShiftCellCount(std::min(old, Value), Value - old, true);
  else
    ResizeGrid(FColCount, Value);
}

// Unlike SetColCount, which adjusts the values, this raises an error if no scrolling column would
// remain. A change moves the current cell, the anchor and the scroll position back to the first
// cell that is not fixed.
void TCustomGridEh::SetFixedCols(int Value) {
  if (Value == FFixedCols) return;
  if (Value < 0) GridError(SIndexOutOfRange);
  if (Value >= FColCount) GridError(SFixedColTooBig);
  FFixedCols = Value;
  ResetCellPositions();
  RepaintGrid();
}

void TCustomGridEh::SetFixedRows(int Value) {
  if (Value == FFixedRows) return;
  if (Value < 0) GridError(SIndexOutOfRange);
  if (Value >= FRowCount) GridError(SFixedRowTooBig);
  FFixedRows = Value;
  ResetCellPositions();
  RepaintGrid();
}

void TCustomGridEh::SetFrozenColCount(int Value) {
  FFrozenColCount = Value;
  RepaintGrid();
}

void TCustomGridEh::SetFrozenRowCount(int Value) {
  FFrozenRowCount = Value;
  RepaintGrid();
}

void TCustomGridEh::SetContraColCount(int Value) {
  if (Value == FContraColCount) return;
  if (Value < 0) throw EInvalidGridOperationEh("FContraColCount can not be negative.");
  SetContraCounts(Value, FContraRowCount);
}

void TCustomGridEh::SetContraRowCount(int Value) {
  if (Value == FContraRowCount) return;
  if (Value < 0) throw EInvalidGridOperationEh("FContraRowCount can not be negative.");
  SetContraCounts(FContraColCount, Value);
}

// The new counts are set first, because the array sizes are worked out from the full counts. An
// Exception while resizing puts both counts back and ends the call without telling the caller, so
// check the counts afterwards if it matters.
void TCustomGridEh::SetContraCounts(int ContraCols, int ContraRows) {
  int oldCols = FContraColCount, oldRows = FContraRowCount;
  FContraColCount = ContraCols;
  FContraRowCount = ContraRows;
  try {
    if (!FColWidths.empty())
      ResizeSizeArray(FColWidths, FColWidths[0], FullColCount() - FColWidths[0], FDefaultColWidth);
    if (!FTabStops.empty()) ResizeSizeArray(FTabStops, FTabStops[0], FullColCount() - FTabStops[0], 1);
    if (!FRowHeights.empty())
      ResizeSizeArray(FRowHeights, FRowHeights[0], FullRowCount() - FRowHeights[0], FDefaultRowHeight);
  } catch (const Exception&) {
    FContraColCount = oldCols;
    FContraRowCount = oldRows;
    return;
  }
  RepaintGrid();
  SyncScrollBars();
}

void TCustomGridEh::ResizeGrid(int NewColCount, int NewRowCount) {
  const int oldCols = FColCount, oldRows = FRowCount;
  const int oldFixedCols = FFixedCols, oldFixedRows = FFixedRows;
  GridLayout oldLayout;
  // Measured before the counts change, to decide later how much must be repainted.
  CalcLayout(oldLayout);
  // Serves both the change and its undoing, so it works from its arguments and from whatever state
  // it finds.
  auto apply = [&](int cols, int rows) {
    FColCount = cols;
    FRowCount = rows;
    if (FFixedCols > cols) FFixedCols = cols - 1;
    if (FFixedRows > rows) FFixedRows = rows - 1;
    auto fit = [&](TIntegerArray& a, int full, int def) {
      if (!a.empty()) ResizeSizeArray(a, a[0], full - a[0], def);
    };
    fit(FColWidths, FullColCount(), FDefaultColWidth);
    fit(FTabStops, FullColCount(), 1);
    fit(FRowHeights, FullRowCount(), FDefaultRowHeight);
    TGridCoord clamped{std::min(FCurrent.X, cols - 1), std::min(FCurrent.Y, rows - 1)};
    // SetCurrentCell rejects cells outside the counts, so it must run after the new counts are
    // set, with a position clamped to them.
    if (!(clamped == FCurrent)) SetCurrentCell(clamped.X, clamped.Y, true, true);
    if (!(FAnchor == clamped)) SetAnchorCell(clamped);
    GridLayout newLayout;
    CalcLayout(newLayout);
    // A changed scroll position moves the picture as a whole, so partial repainting would not do.
    if (FullRepaintOnResize || newLayout.Horz.FirstScrollCell != oldLayout.Horz.FirstScrollCell ||
        newLayout.Vert.FirstScrollCell != oldLayout.Vert.FirstScrollCell) {
      RepaintGrid();
    } else if (HandleAllocated()) {
      // Up to the smaller of the two last full cells the picture is the same, so repainting starts
      // there. If BoxBounds finds nothing visible, its zero edge makes the strip cover the whole
      // grid.
      int col = std::min(oldLayout.Horz.LastFullCell, newLayout.Horz.LastFullCell);
      int row = std::min(oldLayout.Vert.LastFullCell, newLayout.Vert.LastFullCell);
      TRect c = BoxBounds(TGridRect{col, 0, col, 0}, false);
      InvalidateClientRect(TRect{c.left, 0, Width(), Height()});
      TRect r = BoxBounds(TGridRect{0, row, 0, row}, false);
      InvalidateClientRect(TRect{0, r.top, Width(), Height()});
    }
    SyncScrollBars();
    AfterSizeChange(oldCols, oldRows);
  };
  try {
    apply(NewColCount, NewRowCount);
  } catch (...) {
    // Restored before the second apply, because apply can lower the fixed counts but not raise
    // them again. A failure while undoing is swallowed so that the first exception reaches the
    // caller.
    FFixedCols = oldFixedCols;
    FFixedRows = oldFixedRows;
    try {
      apply(oldCols, oldRows);
    } catch (...) {
    }
    RepaintGrid();
    throw;
  }
}

// Inserts or, with a negative Amount, removes cells at Index on one axis, and moves the current
// cell along with its neighbours.
void TCustomGridEh::ShiftCellCount(int Index, int Amount, bool Rows) {
  if (Amount == 0) return;
  const int oldCols = FColCount, oldRows = FRowCount;
  int count = Rows ? FRowCount : FColCount;
  // A removal must not reach past the last cell: with 6 cells, removing 3 at index 4 leaves 3,
  // less than 4, and is refused.
  if (count + Amount < Index) GridError(STooManyDeleted);
  if (Rows) {
    if (!FRowHeights.empty()) ResizeSizeArray(FRowHeights, Index, Amount, FDefaultRowHeight);
    FRowCount += Amount;
  } else {
    if (!FTabStops.empty()) ResizeSizeArray(FTabStops, Index, Amount, 1);
    if (!FColWidths.empty()) ResizeSizeArray(FColWidths, Index, Amount, FDefaultColWidth);
    FColCount += Amount;
  }
  int newCount = count + Amount;
  int& coord = Rows ? FCurrent.Y : FCurrent.X;
  int oldCoord = coord;
  if (coord >= Index) {
    // Removing 3 cells at index 2 takes out 2 to 4: a current cell of 3 lands on 2, and 6 becomes
    // 3. Inserting 2 cells at 2 moves 2 to 4.
    if (Amount < 0 && coord < Index - Amount) coord = Index;
    else coord += Amount;
  }
  coord = std::min(coord, newCount - 1);
  coord = std::max(coord, 0);
  RepaintGrid();
  AfterSizeChange(oldCols, oldRows);
  if (coord != oldCoord) {
    // Goes back to the old position, clamped to the new counts, and makes the move through
    // SetCurrentCell, which handles the editor, the anchor, scrolling and repainting. The target
    // is saved first because coord refers into FCurrent. If CanSelectCell refuses it, the clamped
    // old position stays.
    int c = FCurrent.X, r = FCurrent.Y;
    FCurrent = TGridCoord{Rows ? c : oldCoord, Rows ? oldCoord : r};
    if (FCurrent.X >= FColCount) FCurrent.X = FColCount - 1;
    if (FCurrent.Y >= FRowCount) FCurrent.Y = FRowCount - 1;
    SetCurrentCell(c, r, true, true);
  }
  SyncScrollBars();
}

// ---------------------------------------------------------------------------
// Options and look.

void TCustomGridEh::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  // Row selection and a permanently shown editor exclude each other; row selection wins.
  if (Value.Contains(goRowSelect)) Value >> goAlwaysShowEditor;
  FOptions = Value;
  if (!FEditorShown) {
    if (FOptions.Contains(goAlwaysShowEditor)) OpenEditor();
    else CloseEditor();
  }
  // Selects the same cell again so that the range widens to the full row, without scrolling.
  if (FOptions.Contains(goRowSelect)) SetCurrentCell(FCurrent.X, FCurrent.Y, true, false);
  RepaintGrid();
}

void TCustomGridEh::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // CreateParams turns this setting into window styles, so an existing window has to be created
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  RepaintGrid();
}

void TCustomGridEh::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  UpdateFlatLineColor();
  FlatStyleChanged();
  RepaintGrid();
}

// ---------------------------------------------------------------------------
// Current cell and anchor.

void TCustomGridEh::SetCurrentCol(int Value) {
  // Goes through GoToCell, so assigning a new column also places the editor and calls Click.
  // SetCurrentCell is the way to move without a Click.
  if (Value != FCurrent.X) GoToCell(Value, FCurrent.Y, true);
}

void TCustomGridEh::SetCurrentRow(int Value) {
  if (Value != FCurrent.Y) GoToCell(FCurrent.X, Value, true);
}

void TCustomGridEh::SetFirstScrollCol(int Value) {
  if (Value != FTopLeft.X) SetTopLeftCell(Value, FTopLeft.Y);
}

void TCustomGridEh::SetFirstScrollRow(int Value) {
  if (Value != FTopLeft.Y) SetTopLeftCell(FTopLeft.X, Value);
}

void TCustomGridEh::GoToCell(int Col, int Row, bool MoveAnchor) {
  SetCurrentCell(Col, Row, MoveAnchor, true);
  PlaceEditor();
  Click();
}

// The central step for moving the current cell. A cell outside the counts raises an error, while
// one refused by CanSelectCell leaves everything as it was, with no sign to the caller. Without
// goRangeSelect the anchor follows even if MoveAnchor is false.
void TCustomGridEh::SetCurrentCell(int Col, int Row, bool MoveAnchor, bool Show) {
  if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount) GridError(SIndexOutOfRange);
  if (!CanSelectCell(Col, Row)) return;
  // Taken before the move, since the repaint compares the old range with the new one.
  TGridRect oldRange = SelectedRange();
  TGridCoord oldCurrent = FCurrent;
  FCurrent = TGridCoord{Col, Row};
  if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  }
  // Comes after the anchor is set: the current cell marks the first column that is not fixed and
  // the anchor the last one, together the whole row.
  if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
  // Scrolling comes first because the repaint rectangles are measured from the scroll position in
  // force at that time.
  if (Show) ScrollCellIntoView(FCurrent);
  RepaintSelectionChange(oldRange);
  // The strips cover just the difference between the ranges. A cell that was current and stays
  // selected lies outside them, yet its look may change.
  RepaintCell(oldCurrent.X, oldCurrent.Y);
  RepaintCell(FCurrent.X, FCurrent.Y);
}

// Moves the free corner of a range while FCurrent stays put. Without range selection, or with
// editing on, there is no separate corner and the current cell moves instead. The range branch
// does not check Cell against the counts.
void TCustomGridEh::SetAnchorCell(const TGridCoord& Cell) {
  if (!FOptions.Contains(goRangeSelect) || FOptions.Contains(goEditing)) {
    SetCurrentCell(Cell.X, Cell.Y, true, true);
    return;
  }
  TGridRect oldRange = SelectedRange();
  FAnchor = Cell;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  ScrollCellIntoView(Cell);
  RepaintSelectionChange(oldRange);
}

// Repaints the difference between two ranges. Extending columns 1 to 3 to columns 1 to 5 moves
// just the right edge, so one strip is invalidated; ranges that do not overlap are repainted
// separately. FCurrent and FAnchor must already hold the new values.
void TCustomGridEh::RepaintSelectionChange(const TGridRect& OldRange) {
  if (!HandleAllocated()) return;
  TRect o = BoxBounds(OldRange, true);
  TRect n = BoxBounds(SelectedRange(), true);
  TRect inter;
  if (IntersectRect(&inter, &o, &n)) {
    TRect u;
    UnionRect(&u, &o, &n);
    // One strip per side where the two ranges differ.
    if (o.left != n.left) InvalidateClientRect(TRect{u.left, u.top, std::max(o.left, n.left), u.bottom});
    if (o.right != n.right) InvalidateClientRect(TRect{std::min(o.right, n.right), u.top, u.right, u.bottom});
    if (o.top != n.top) InvalidateClientRect(TRect{u.left, u.top, u.right, std::max(o.top, n.top)});
    if (o.bottom != n.bottom) InvalidateClientRect(TRect{u.left, std::min(o.bottom, n.bottom), u.right, u.bottom});
  } else {
    InvalidateClientRect(o);
    InvalidateClientRect(n);
  }
}

// ---------------------------------------------------------------------------
// Repainting.

void TCustomGridEh::InvalidateClientRect(const TRect& R) {
  if (!HandleAllocated() || R.right <= R.left || R.bottom <= R.top) return;
  // FALSE keeps Windows from erasing the background before painting, which would flicker.
  InvalidateRect(Handle(), &R, FALSE);
}

void TCustomGridEh::RepaintCell(int Col, int Row) {
  if (HandleAllocated()) InvalidateClientRect(BoxBounds(TGridRect{Col, Row, Col, Row}, true));
}

void TCustomGridEh::RepaintColumn(int Col) {
  if (!HandleAllocated()) return;
  GridLayout l;
  CalcLayout(l);
  // The + 1 takes in a row that is partly visible at the bottom. The contra rows need a call of
  // their own, as this range may end before them.
  InvalidateClientRect(BoxBounds(TGridRect{Col, 0, Col, l.Vert.LastFullCell + 1}, true));
  if (FContraRowCount > 0) InvalidateClientRect(BoxBounds(TGridRect{Col, FRowCount, Col, FullRowCount() - 1}, true));
}

void TCustomGridEh::RepaintBox(const TGridRect& Range) {
  if (HandleAllocated()) InvalidateClientRect(BoxBounds(Range, true));
}

void TCustomGridEh::RepaintGrid() {
  if (HandleAllocated()) Invalidate();
}

// ---------------------------------------------------------------------------
// Relocation.

int TCustomGridEh::IndexAfterMove(int Index, int From, int To) {
  if (Index == From) return To;
  if (From < To && Index > From && Index <= To) return Index - 1;
  if (From > To && Index < From && Index >= To) return Index + 1;
  return Index;
}

// Moves a column with its width and tab stop, and lets the current cell, the anchor and the editor
// follow their columns. Positions are changed directly, so neither CanSelectCell nor scrolling
// comes into play. From and To are not checked here and must be valid columns.
void TCustomGridEh::RelocateColumn(int From, int To) {
  if (From == To) return;
  auto move = [&](TIntegerArray& a) {
    if (a.empty()) return;
    int v = a[From + 1];
    a.erase(a.begin() + From + 1);
    // To is the final index, so inserting after the erase needs no correction in either direction.
    a.insert(a.begin() + To + 1, v);
  };
  bool explicitWidths = !FColWidths.empty();
  move(FColWidths);
  move(FTabStops);
  auto follow = [&](int& v) { v = IndexAfterMove(v, From, To); };
  follow(FCurrent.X);
  follow(FAnchor.X);
  if (FEditorCol >= 0) follow(FEditorCol);
  RepaintGrid();
  // Called once sizes and positions agree with the new order.
  AfterColumnMove(From, To);
  if (explicitWidths) AfterColWidthsChange();
  PlaceEditor();
}

void TCustomGridEh::RelocateRow(int From, int To) {
  if (From == To) return;
  bool explicitHeights = !FRowHeights.empty();
  if (explicitHeights) {
    int v = FRowHeights[From + 1];
    FRowHeights.erase(FRowHeights.begin() + From + 1);
    FRowHeights.insert(FRowHeights.begin() + To + 1, v);
  }
  auto follow = [&](int& v) { v = IndexAfterMove(v, From, To); };
  follow(FCurrent.Y);
  follow(FAnchor.Y);
  if (FEditorRow >= 0) follow(FEditorRow);
  RepaintGrid();
  AfterRowMove(From, To);
  if (explicitHeights) AfterRowHeightsChange();
  PlaceEditor();
}

// Moves the column to the end and cuts it off there, so the other columns keep their widths and
// tab stops. The last remaining column cannot be removed, as SetColCount raises 0 to 1.
void TCustomGridEh::RemoveColumn(int Col) {
  RelocateColumn(Col, FColCount - 1);
  SetColCount(FColCount - 1);
}

void TCustomGridEh::RemoveRow(int Row) {
  RelocateRow(Row, FRowCount - 1);
  SetRowCount(FRowCount - 1);
}

// ---------------------------------------------------------------------------
// Focus and streaming.

bool TCustomGridEh::HasFormFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form) return form->ActiveControl() == this;
  if (!HandleAllocated()) return false;
  HWND focus = GetFocus();
  return focus == Handle() || (focus && IsChild(Handle(), focus));
}

void TCustomGridEh::ReadColWidths(TReader* Reader) {
  Reader->ReadListBegin();
  // Takes up to FColCount values, so the column count must be set before. Missing values leave the
  // remaining widths alone; surplus ones are read and dropped so that ReadListEnd finds the end of
  // the list.
  for (int i = 0; i < FColCount && !Reader->EndOfList(); ++i) SetColWidths(i, static_cast<int>(Reader->ReadInteger()));
  while (!Reader->EndOfList()) Reader->ReadInteger();
  Reader->ReadListEnd();
}

void TCustomGridEh::WriteColWidths(TWriter* Writer) {
  Writer->WriteListBegin();
  // Writes the width in force for each data column, default or not; contra columns are left out.
  for (int i = 0; i < FColCount; ++i) Writer->WriteInteger(ColWidths(i));
  Writer->WriteListEnd();
}

void TCustomGridEh::ReadRowHeights(TReader* Reader) {
  Reader->ReadListBegin();
  for (int i = 0; i < FRowCount && !Reader->EndOfList(); ++i)
    SetRowHeights(i, static_cast<int>(Reader->ReadInteger()));
  while (!Reader->EndOfList()) Reader->ReadInteger();
  Reader->ReadListEnd();
}

void TCustomGridEh::WriteRowHeights(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int i = 0; i < FRowCount; ++i) Writer->WriteInteger(RowHeights(i));
  Writer->WriteListEnd();
}

void TCustomGridEh::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  if (!StoreCellSizes) return;
  auto* ancestor = dynamic_cast<TCustomGridEh*>(Filer->Ancestor());
  // With an ancestor the sizes are written if they differ from its own, otherwise as soon as a
  // size was set explicitly.
  bool widths = ancestor ? ancestor->FColWidths != FColWidths : !FColWidths.empty();
  bool heights = ancestor ? ancestor->FRowHeights != FRowHeights : !FRowHeights.empty();
  Filer->DefineProperty(
      "ColWidths", [this](TReader* r) { ReadColWidths(r); }, [this](TWriter* w) { WriteColWidths(w); }, widths);
  Filer->DefineProperty(
      "RowHeights", [this](TReader* r) { ReadRowHeights(r); }, [this](TWriter* w) { WriteRowHeights(w); }, heights);
}
