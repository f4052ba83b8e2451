// TCustomGrid: layout of the cells, painting, the current cell and the
// selection, keys, mouse sizing and moving, scroll bars and the in-place
// edit; TDrawGrid and TStringGrid.
#include "vcl/Grids.h"

#include <algorithm>

#include "vcl/Forms.h"

// ===========================================================================
// TInplaceEdit

QUILLA_IMPLEMENT_CLASS(EInvalidGridOperation)
QUILLA_PUBLISHED(TInplaceEdit)

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The grid decides the edit's place and size, so border, 3D frame and automatic sizing are off.
  // Without a tab stop, Tab does not treat the edit as a stop apart from its grid, and it stays
  // hidden until Move shows it.
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetAutoSize(false);
  FVisible = false;
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // Text wider than the cell scrolls sideways while typing instead of stopping at the right edge.
  Params.Style |= ES_AUTOHSCROLL;
}

// Loads the grid's current cell, not the one last loaded, so callers must set FCurrent first. The
// mask goes in ahead of the text, so that the text is set with its own cell's mask in force.
void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
  SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
  SetMaxLength(FGrid->GetEditLimit());
}

// The bounds are set before the edit is shown, so it does not flash up at the previous cell. It
// takes the focus only from the grid itself; a grid without focus keeps its edit visible but
// passive.
void TInplaceEdit::Move(const TRect& Loc) {
  UpdateLoc(Loc);
  if (!Visible()) TControl::Show();
  if (FGrid && FGrid->Focused()) SetFocus();
}

// Changes the place only, without showing the edit or touching the focus, which is why
// TopLeftMoved can use it while scrolling. A rectangle turned inside out gives width or height 0.
void TInplaceEdit::UpdateLoc(const TRect& Loc) {
  if (!PosEqual(Loc)) {
    SetBounds(Loc.left, Loc.top, std::max(0, Loc.right - Loc.left), std::max(0, Loc.bottom - Loc.top));
    BoundsChanged();
  }
}

bool TInplaceEdit::PosEqual(const TRect& Rect) const {
  return FLeft == Rect.left && FTop == Rect.top && FWidth == Rect.right - Rect.left &&
         FHeight == Rect.bottom - Rect.top;
}

void TInplaceEdit::BoundsChanged() {}

void TInplaceEdit::Hide() {
  if (!Visible()) return;
  // Asked before the base class hides the window, since a hidden window no longer has the focus
  // and the answer would be lost. The focus then returns to the grid instead of leaving it.
  bool hadFocus = Focused();
  TCustomMaskEdit::Hide();
  if (hadFocus && FGrid && FGrid->CanFocus()) FGrid->SetFocus();
}

void TInplaceEdit::Deselect() { SetSelStart(Length(Text())); }

void TInplaceEdit::SetFocus() {
  if (CanFocus()) TCustomMaskEdit::SetFocus();
}

// The edit covers part of the grid, so the grid's pixels under it are marked for repainting too,
// without erasing the background first.
void TInplaceEdit::Invalidate() {
  TCustomMaskEdit::Invalidate();
  if (FGrid && FGrid->HandleAllocated() && HandleAllocated()) {
    RECT r = BoundsRect();
    ::InvalidateRect(FGrid->Handle(), &r, FALSE);
  }
}

void TInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomGrid* g = FGrid;
  if (!g) return TCustomMaskEdit::KeyDown(Key, Shift);
  // Keys that move between cells go to the grid; the caret keys move the
  // caret unless it stands at the end the key points out of.
  auto toGrid = [&] {
    // The key is copied and cleared before the grid sees it, so the edit does not act on it as
    // well, whatever the grid does with its own copy.
    WORD k = Key;
    Key = 0;
    g->KeyDown(k, Shift);
  };
  int len = Length(Text());
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      return toGrid();
    case VK_TAB:
      if (g->Options().Contains(goTabs)) return toGrid();
      break;
    case VK_LEFT:
      // With text selected, as it is right after loading, an arrow first acts inside the edit. In
      // "abc" Left leaves the cell only with the caret at 0, and Right only with the caret at 3.
      if (Shift.Empty() && SelStart() == 0 && SelLength() == 0) return toGrid();
      break;
    case VK_RIGHT:
      if (Shift.Empty() && SelStart() >= len && SelLength() == 0) return toGrid();
      break;
    case VK_HOME:
    case VK_END:
      if (Shift.Contains(ssCtrl)) return toGrid();
      break;
    case VK_DELETE:
      // Delete comes as a key down and not as a character, so KeyPress cannot stop it; a cell that
      // may not be changed swallows it here.
      if (!g->CanEditModify()) Key = 0;
      break;
    case VK_ESCAPE:
      // The cell's own text comes back.
      Key = 0;
      // Must come before HideEditor, which writes the edit's text back through HideEdit and
      // UpdateText. After the reload, what gets written is the cell's own text and not the
      // abandoned typing.
      UpdateContents();
      g->HideEditor();
      return;
    case VK_RETURN:
      Key = 0;
      // Stores the text while the edit stays open. With goAlwaysShowEditor it is then selected, so
      // the next typed character replaces it.
      g->UpdateText();
      if (g->Options().Contains(goAlwaysShowEditor)) SelectAll();
      else g->HideEditor();
      return;
    case VK_F2:
      Deselect();
      Key = 0;
      return;
    default:
      break;
  }
  if (Key) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
  if (FGrid) {
    // Key may be cleared below, so the original character is kept to decide about the beep.
    unsigned char c = static_cast<unsigned char>(Key);
    // The grid first judges the character itself, then whether the cell may change at all. The
    // second question is asked just for characters from 32 up and for backspace (8), the ones that
    // alter the text.
    if (!FGrid->CanEditAcceptKey(Key)) Key = 0;
    else if ((c >= 32 || c == 8) && !FGrid->CanEditModify()) Key = 0;
    // Enter, Escape and Tab do their work in KeyDown; as characters they are dropped, and being
    // below 32 they do so without a beep.
    if (Key == 13 || Key == 27 || Key == 9) Key = 0;
    if (Key == 0) {
      if (c >= 32) MessageBeep(0);
      return;
    }
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::DoExit() {
  TCustomMaskEdit::DoExit();
  // Focus leaving the grid altogether takes the edit's text into the cell.
  if (FGrid && Visible() && !FGrid->Focused()) FGrid->UpdateText();
}

// Claims the keys from the dialog handling, so that Enter, Escape and the arrows arrive in KeyDown
// instead of pressing a default button or changing the control.
void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
  if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WMChar(TMessage& Message) {
  // Text beyond ASCII never reaches KeyPress: the grid still decides.
  if (Message.WParam >= 0x80 && FGrid && !FGrid->CanEditModify()) return;
  TCustomMaskEdit::Dispatch(Message);
}

// Pasting by menu or message changes the text without any key, so the grid's permission is asked
// here as well.
void TInplaceEdit::WMPaste(TMessage& Message) {
  if (FGrid && !FGrid->CanEditModify()) return;
  TCustomMaskEdit::Dispatch(Message);
}

// ===========================================================================
// TCustomGrid: shape

QUILLA_PUBLISHED(TCustomGrid)

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
  FColor = clWindow;
  FParentColor = false;
  SetTabStop(true);
  // The first size has room for the cells at their default sizes, leaving out the lines: 5 columns
  // of 64 and 5 rows of 24 give 320 by 120.
  SetBounds(FLeft, FTop, FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  // The view, the current cell and the anchor start together on the first cell that is not fixed,
  // so the selection is that one cell.
  FTopLeft = {FFixedCols, FFixedRows};
  FCurrent = FTopLeft;
  FAnchor = FCurrent;
}

TCustomGrid::~TCustomGrid() = default;

// An empty vector means that no column has a width of its own. An index out of range also gets the
// default width instead of an exception, unlike in SetColWidths.
int TCustomGrid::ColWidths(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FColWidths.size())) return FDefaultColWidth;
  return FColWidths[Index];
}

int TCustomGrid::RowHeights(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FRowHeights.size())) return FDefaultRowHeight;
  return FRowHeights[Index];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
  // The vector is filled for the full column count at the first individual width. From then on
  // ChangeSize keeps its length equal to FColCount, which makes the index check above valid for
  // the vector too.
  if (FColWidths.empty()) FColWidths.assign(FColCount, FDefaultColWidth);
  if (FColWidths[Index] == Value) return;
  FColWidths[Index] = Value;
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation("Grid index out of range");
  // As with the columns, the row vector comes into being with the first individual height and then
  // stays as long as FRowCount.
  if (FRowHeights.empty()) FRowHeights.assign(FRowCount, FDefaultRowHeight);
  if (FRowHeights[Index] == Value) return;
  FRowHeights[Index] = Value;
  RowHeightsChanged();
}

// The scroll range comes first because it may move the first visible cell; the edit is then placed
// on the final layout.
void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

// Clearing the vector drops widths set one by one, so the new default applies to every column.
void TCustomGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = Value;
  FColWidths.clear();
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
  FDefaultRowHeight = Value;
  FRowHeights.clear();
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  FGridLineWidth = std::max(0, Value);
  // The line width matters on both axes, yet one call is enough: UpdateScrollRange measures
  // columns and rows, and the whole grid is repainted.
  ColWidthsChanged();
}

// The common path for changed counts and fixed bands. Sizes and counts are updated first, then the
// stored positions are brought into range, and only then do SizeChanged, the scroll bars and the
// edit work with them.
void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
  int oldCols = FColCount, oldRows = FRowCount;
  auto resize = [](std::vector<int>& sizes, int count, int def) {
    // An empty vector stays empty, as it stands for default sizes throughout; a filled one is cut,
    // or extended with the default.
    if (!sizes.empty()) sizes.resize(count, def);
  };
  resize(FColWidths, NewColCount, FDefaultColWidth);
  resize(FRowHeights, NewRowCount, FDefaultRowHeight);
  FColCount = NewColCount;
  FRowCount = NewRowCount;
  if (FFixedCols > FColCount) FFixedCols = FColCount;
  if (FFixedRows > FRowCount) FFixedRows = FRowCount;
  // The upper bound is never below the lower one, as std::clamp demands, even when all columns are
  // fixed. Cutting 10 columns to 4 with 1 fixed moves a current column 7 to 3.
  FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  FCurrent.X = std::clamp(FCurrent.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FCurrent.Y = std::clamp(FCurrent.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  FAnchor.X = std::clamp(FAnchor.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FAnchor.Y = std::clamp(FAnchor.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  // With row select the anchor marks the right end of the row, so it follows the last column when
  // columns are added.
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  SizeChanged(oldCols, oldRows);
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

// At least one column remains, and the fixed ones give way so that one can scroll: with 2 fixed
// columns, a count of 2 leaves 1 fixed, and a count of 1 leaves none.
void TCustomGrid::SetColCount(int Value) {
  Value = std::max(1, Value);
  if (Value <= FFixedCols) FFixedCols = Value - 1;
  if (Value != FColCount) ChangeSize(Value, FRowCount);
}

void TCustomGrid::SetRowCount(int Value) {
  Value = std::max(1, Value);
  if (Value <= FFixedRows) FFixedRows = Value - 1;
  if (Value != FRowCount) ChangeSize(FColCount, Value);
}

// The positions are lifted out of the widened fixed band first. ChangeSize with unchanged counts
// then serves to redo the ranges, the scroll bars, the edit and the painting.
void TCustomGrid::SetFixedCols(int Value) {
  if (Value < 0 || Value >= FColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
  FFixedCols = Value;
  FTopLeft.X = std::max(FTopLeft.X, Value);
  FCurrent.X = std::max(FCurrent.X, Value);
  FAnchor.X = std::max(FAnchor.X, Value);
  ChangeSize(FColCount, FRowCount);
}

void TCustomGrid::SetFixedRows(int Value) {
  if (Value < 0 || Value >= FRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
  FFixedRows = Value;
  FTopLeft.Y = std::max(FTopLeft.Y, Value);
  FCurrent.Y = std::max(FCurrent.Y, Value);
  FAnchor.Y = std::max(FAnchor.Y, Value);
  ChangeSize(FColCount, FRowCount);
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  // Closing the edit stores its text in the cell before editing is switched off.
  if (!Value.Contains(goEditing)) HideEditor();
  FOptions = Value;
  if (FOptions.Contains(goRowSelect)) {
    // A selected row is held as two corners: the current cell at the first column that is not
    // fixed and the anchor at the last column.
    FCurrent.X = FFixedCols;
    FAnchor = {FColCount - 1, FCurrent.Y};
  }
  // Comes after FOptions is stored, because CanEditShow reads the new options to decide whether
  // the edit may appear.
  if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) SetEditorMode(true);
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // The scroll bars are window styles set in CreateParams, so the window is built anew to take
  // them on.
  RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  Invalidate();
}

// ===========================================================================
// Layout

int TCustomGrid::ColExtent(int Index) const { return ColWidths(Index); }
// Layout and painting both take their sizes from these two, which keeps drawn cells and hit
// testing in step. A negative size means a hidden cell.
int TCustomGrid::RowExtent(int Index) const { return RowHeights(Index); }

namespace {

// The pixels a cell takes with its line (nothing for a hidden one).
int Span(const TGridAxisDrawInfo& A, int Index) {
  // A cell of 64 with a line of 1 takes 65 pixels, one of size 0 still takes its line, and one of
  // -1 takes nothing.
  int e = A.GetExtent(Index);
  return e < 0 ? 0 : e + A.EffectiveLineWidth;
}

void CalcAxis(TGridAxisDrawInfo& A, int UseExtent) {
  A.GridExtent = UseExtent;
  A.FixedBoundary = 0;
  for (int i = 0; i < A.FixedCellCount; ++i) A.FixedBoundary += Span(A, i);
  A.GridBoundary = A.FixedBoundary;
  A.FullVisBoundary = A.FixedBoundary;
  // The first scrolling cell counts as fully visible even when it is wider than the room, so
  // scrolling to it does not look for a better place.
  A.LastFullVisibleCell = A.FirstGridCell;
  for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
    A.GridBoundary += Span(A, i);
    // A cell counts as whole when just its line falls outside: with 200 pixels and a line of 1, an
    // end at 201 still fits.
    if (A.GridBoundary > A.GridExtent + A.EffectiveLineWidth) {
      A.GridBoundary = A.GridExtent;
      break;
    }
    A.LastFullVisibleCell = i;
    A.FullVisBoundary = A.GridBoundary;
  }
}

// The start of a cell on its axis, or -1 when it is scrolled out of sight.
int LinePos(const TGridAxisDrawInfo& A, int Index) {
  int pos = 0;
  // Fixed cells do not scroll, so their start is summed from 0 whatever the first visible cell is.
  if (Index < A.FixedCellCount) {
    for (int i = 0; i < Index; ++i) pos += Span(A, i);
    return pos;
  }
  if (Index < A.FirstGridCell) return -1;
  pos = A.FixedBoundary;
  for (int i = A.FirstGridCell; i < Index; ++i) {
    pos += Span(A, i);
    // A start exactly at the extent is still returned; callers that need a visible cell check for
    // that themselves.
    if (pos > A.GridExtent) return -1;
  }
  return pos;
}

// The cell at a position on the axis, or -1.
int CellAt(const TGridAxisDrawInfo& A, int Pos) {
  if (Pos < 0) return -1;
  int start = 0;
  if (Pos < A.FixedBoundary) {
    for (int i = 0; i < A.FixedCellCount; ++i) {
      // The line belongs to the cell before it: with a cell of 64 and a line of 1, position 64 is
      // still cell 0 and 65 is the next one. Hidden cells add nothing and so are never hit.
      start += Span(A, i);
      if (Pos < start) return i;
    }
    return -1;
  }
  // Positions past the last cell lie in the empty area. If cells run past the edge, the boundary
  // is the edge itself.
  if (Pos >= A.GridBoundary) return -1;
  start = A.FixedBoundary;
  for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
    start += Span(A, i);
    if (Pos < start) return i;
  }
  return -1;
}

}  // namespace

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) {
  // Before the window exists the control's own size stands in for the client area, so layout
  // questions can already be answered.
  TRect r = HandleAllocated() ? ClientRect() : Rect(0, 0, FWidth, FHeight);
  CalcDrawInfoXY(DrawInfo, r.right, r.bottom);
}

void TCustomGrid::CalcFixedInfo(TGridDrawInfo& DrawInfo) {
  auto setup = [this](TGridAxisDrawInfo& A, int fixed, int count, bool horz, bool fixedLine) {
    A.EffectiveLineWidth = fixedLine ? FGridLineWidth : 0;
    A.FixedCellCount = fixed;
    // Only a starting value: CalcDrawInfoXY puts the scrolled position here before the axis is
    // measured.
    A.FirstGridCell = fixed;
    A.GridCellCount = count;
    // The functions hold a pointer to this grid, so a draw info must not outlive it.
    if (horz) A.GetExtent = [this](int i) { return ColExtent(i); };
    else A.GetExtent = [this](int i) { return RowExtent(i); };
  };
  // Room for a line is kept along the whole axis as soon as either the fixed or the scrolling
  // cells show it. Otherwise the headings would drift away from the cells below or beside them.
  bool vertLines = FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine);
  bool horzLines = FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine);
  setup(DrawInfo.Horz, FFixedCols, FColCount, true, vertLines);
  setup(DrawInfo.Vert, FFixedRows, FRowCount, false, horzLines);
}

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& DrawInfo, int UseWidth, int UseHeight) {
  CalcFixedInfo(DrawInfo);
  DrawInfo.Horz.FirstGridCell = FTopLeft.X;
  DrawInfo.Vert.FirstGridCell = FTopLeft.Y;
  CalcAxis(DrawInfo.Horz, UseWidth);
  CalcAxis(DrawInfo.Vert, UseHeight);
}

// The corners may come in any order. An index outside the grid or a box wholly out of sight gives
// an empty rectangle, which callers test for.
TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom) {
  if (ARight < ALeft) std::swap(ALeft, ARight);
  if (ABottom < ATop) std::swap(ATop, ABottom);
  if (ALeft < 0 || ATop < 0 || ARight >= FColCount || ABottom >= FRowCount) return Rect(0, 0, 0, 0);
  TGridDrawInfo di;
  CalcDrawInfo(di);
  // Each axis: from the first cell in sight to the end of the last.
  auto axis = [](const TGridAxisDrawInfo& A, int first, int last, int& start, int& stop) {
    if (first >= A.FixedCellCount && first < A.FirstGridCell) {
      // Starts among the cells scrolled away: begin at the first in sight.
      if (last < A.FirstGridCell) return false;
      // With cells 2 to 5 asked for and cell 4 first in sight, the box starts at cell 4.
      first = A.FirstGridCell;
    }
    start = LinePos(A, first);
    if (start < 0 || start >= A.GridExtent) return false;
    int end = LinePos(A, last);
    if (end < 0) {
      // The last cell has no visible start, so the box runs to the edge of the client area.
      stop = A.GridExtent;
    } else {
      int e = A.GetExtent(last);
      // The end leaves out the cell's line; InvalidateRect adds it where it is needed.
      stop = std::min(end + std::max(0, e), A.GridExtent);
    }
    // A last cell of size 0 still yields its position, so its line can be repainted, while a lone
    // hidden cell is rejected.
    return stop > start || A.GetExtent(last) == 0;
  };
  int l = 0, r = 0, t = 0, b = 0;
  if (!axis(di.Horz, ALeft, ARight, l, r) || !axis(di.Vert, ATop, ABottom, t, b)) return Rect(0, 0, 0, 0);
  return Rect(l, t, r, b);
}

TRect TCustomGrid::CellRect(int ACol, int ARow) { return BoxRect(ACol, ARow, ACol, ARow); }

TGridCoord TCustomGrid::MouseCoord(int X, int Y) {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TGridCoord c{CellAt(di.Horz, X), CellAt(di.Vert, Y)};
  // A miss on one axis makes the whole coordinate -1, so callers need to test only one part.
  if (c.X < 0 || c.Y < 0) return {-1, -1};
  return c;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) {
  TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

int TCustomGrid::GridWidth() {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  return di.Horz.GridBoundary;
}

int TCustomGrid::GridHeight() {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  return di.Vert.GridBoundary;
}

// Counts scrolling columns in full view, without the fixed ones: first column 3 and last full
// column 5 give 3.
int TCustomGrid::VisibleColCount() {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  return std::max(0, di.Horz.LastFullVisibleCell - FTopLeft.X + 1);
}

int TCustomGrid::VisibleRowCount() {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  return std::max(0, di.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
}

TGridCoord TCustomGrid::CalcMaxTopLeft(TGridCoord Coord, const TGridDrawInfo& DrawInfo) {
  // The smallest first cell from which the cells up to Coord still fit.
  auto axis = [](const TGridAxisDrawInfo& A, int end) {
    // Walks back from the end cell while the earlier ones still fit. With 135 pixels of room and
    // cells of 65, end cell 9 takes 65, cell 8 makes 130 and cell 7 would make 195, so the answer
    // is 8. The end cell itself is accepted even if it is too wide.
    int room = A.GridExtent - A.FixedBoundary;
    int i = end;
    int used = Span(A, i);
    while (i > A.FixedCellCount) {
      int next = used + Span(A, i - 1);
      if (next > room) break;
      used = next;
      --i;
    }
    return std::max(i, A.FixedCellCount);
  };
  return {axis(DrawInfo.Horz, Coord.X), axis(DrawInfo.Vert, Coord.Y)};
}

// ===========================================================================
// Position, selection and scrolling

TGridRect TCustomGrid::Selection() const {
  // The selection is not stored but derived from two corners, which may lie in any direction from
  // each other after a drag or a Shift key move.
  return {std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
          std::max(FCurrent.Y, FAnchor.Y)};
}

// The old area is read before the corners change, so both it and the new one are repainted.
// SelectCell is not asked here, unlike in MoveColRow.
void TCustomGrid::SetSelection(const TGridRect& Value) {
  TGridRect old = Selection();
  FAnchor = Value.TopLeft();
  FCurrent = Value.BottomRight();
  InvalidateRect(old);
  InvalidateRect(Selection());
  ClampInView(FCurrent);
}

bool TCustomGrid::CellSelected(int ACol, int ARow) const {
  TGridRect s = Selection();
  return ACol >= s.Left && ACol <= s.Right && ARow >= s.Top && ARow <= s.Bottom;
}

void TCustomGrid::SetCol(int Value) {
  if (Value != FCurrent.X) FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int Value) {
  if (Value != FCurrent.Y) FocusCell(FCurrent.X, Value, true);
}

void TCustomGrid::SetLeftCol(int Value) {
  if (Value != FTopLeft.X) MoveTopLeft(Value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int Value) {
  if (Value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, Value);
}

// The edit opens on the new cell after the move, and Click comes last, when cell and edit are both
// in place. Click also runs when SelectCell refused the move.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveColRow(ACol, ARow, MoveAnchor, true);
  UpdateEdit();
  Click();
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
    throw EInvalidGridOperation("Grid index out of range");
  // A refusal leaves before anything has changed, with the edit still open and the selection as it
  // was.
  if (!SelectCell(ACol, ARow)) return;
  TGridRect old = Selection();
  // Both ways store the edit's text in the cell it was loaded from. HideEdit keeps editor mode on,
  // so that UpdateEdit can open the edit again on the new cell.
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
  else HideEdit();
  FCurrent = {ACol, ARow};
  // Without goRangeSelect the anchor always follows the current cell, whatever the caller asks, so
  // no range can arise.
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  }
  // With 5 columns and 1 fixed, choosing any cell of row 3 gives current cell (1, 3) and anchor
  // (4, 3), which is the whole row.
  if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
  // Scrolling comes before the repaint calls because they turn cells into pixels with the present
  // first cell.
  if (Show) ClampInView(FCurrent);
  InvalidateRect(old);
  InvalidateRect(Selection());
}

void TCustomGrid::ClampInView(TGridCoord Coord) {
  if (!HandleAllocated()) return;
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TGridCoord tl = FTopLeft;
  TGridCoord maxTl = CalcMaxTopLeft(Coord, di);
  // Scrolls as little as needed: a cell before the view becomes the first one, a cell after it
  // becomes the last one that fits, and a fixed cell moves nothing. With cells 1 and 2 in full
  // view and room for two, going to cell 4 makes cell 3 the first.
  if (Coord.X >= FFixedCols) {
    if (Coord.X < tl.X) tl.X = Coord.X;
    else if (Coord.X > di.Horz.LastFullVisibleCell) tl.X = maxTl.X;
  }
  if (Coord.Y >= FFixedRows) {
    if (Coord.Y < tl.Y) tl.Y = Coord.Y;
    else if (Coord.Y > di.Vert.LastFullVisibleCell) tl.Y = maxTl.Y;
  }
  if (!(tl == FTopLeft)) MoveTopLeft(tl.X, tl.Y);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TGridCoord maxTl = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, di);
  // Callers may pass any position: the view stops where the last cells fill the room. If 8 is the
  // largest useful first column of 10, asking for 9 gives 8.
  ALeft = std::clamp(ALeft, FFixedCols, std::max(FFixedCols, maxTl.X));
  ATop = std::clamp(ATop, FFixedRows, std::max(FFixedRows, maxTl.Y));
  if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
  TGridCoord old = FTopLeft;
  FTopLeft = {ALeft, ATop};
  TopLeftMoved(old);
}

void TCustomGrid::TopLeftMoved(TGridCoord /*OldTopLeft*/) {
  UpdateScrollPos();
  Invalidate();
  // An open edit travels with its cell. When the cell scrolls out of sight its text is stored and
  // the edit hidden, but editor mode stays on.
  if (FInplaceEdit && FInplaceEdit->Visible()) {
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    if (r.right > r.left) FInplaceEdit->UpdateLoc(r);
    else HideEdit();
  }
  TopLeftChanged();
}

void TCustomGrid::UpdateScrollRange() {
  // Setting a scroll bar can show or hide it, which resizes the client area and leads back here
  // through Resize; the flag ends that loop.
  if (!HandleAllocated() || FUpdatingScrollBars) return;
  FUpdatingScrollBars = true;
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TGridCoord maxTl = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, di);
  auto bar = [&](int which, int fixed, int count, int maxTop, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // Positions are cell indexes. Windows lets the thumb go up to nMax - nPage + 1, which works
    // out to the largest useful first cell: with 10 rows, 1 fixed and a largest first row of 8,
    // the range is 1 to 9, the page 2 and the last position 8.
    si.nMin = fixed;
    si.nMax = count - 1;
    // The page is what still fits when the last cells are in sight.
    si.nPage = static_cast<UINT>(std::max(1, count - maxTop));
    si.nPos = pos;
    SetScrollInfo(Handle(), which, &si, TRUE);
  };
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) bar(SB_VERT, FFixedRows, FRowCount, maxTl.Y, FTopLeft.Y);
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) bar(SB_HORZ, FFixedCols, FColCount, maxTl.X, FTopLeft.X);
  FUpdatingScrollBars = false;
  // Showing or hiding a bar changes the room; the first cell may go back.
  CalcDrawInfo(di);
  maxTl = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, di);
  if (FTopLeft.X > maxTl.X || FTopLeft.Y > maxTl.Y)
    MoveTopLeft(std::min(FTopLeft.X, maxTl.X), std::min(FTopLeft.Y, maxTl.Y));
}

void TCustomGrid::UpdateScrollPos() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  // Only the position is sent; range and page stay as UpdateScrollRange set them.
  si.fMask = SIF_POS;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    si.nPos = FTopLeft.Y;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    si.nPos = FTopLeft.X;
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
}

void TCustomGrid::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos) {
  bool horz = ScrollBar == SB_HORZ;
  int top = horz ? FTopLeft.X : FTopLeft.Y;
  // At least 1, so that a page step moves on even when no cell fits completely.
  int page = std::max(1, horz ? VisibleColCount() : VisibleRowCount());
  int first = horz ? FFixedCols : FFixedRows;
  int last = (horz ? FColCount : FRowCount) - 1;
  // The target may run past either end here, as MoveTopLeft limits it.
  switch (ScrollCode) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = first; break;
    case SB_BOTTOM: top = last; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the cells wait until the thumb is released, which arrives as
      // SB_THUMBPOSITION.
      if (!FOptions.Contains(goThumbTracking)) return;
      top = Pos;
      break;
    case SB_THUMBPOSITION: top = Pos; break;
    default: return;
  }
  if (horz) MoveTopLeft(top, FTopLeft.Y);
  else MoveTopLeft(FTopLeft.X, top);
}

void TCustomGrid::WMHScroll(TMessage& Message) {
  ModifyScrollBar(SB_HORZ, LOWORD(Message.WParam), static_cast<short>(HIWORD(Message.WParam)));
  Message.Result = 0;
}

void TCustomGrid::WMVScroll(TMessage& Message) {
  ModifyScrollBar(SB_VERT, LOWORD(Message.WParam), static_cast<short>(HIWORD(Message.WParam)));
  Message.Result = 0;
}

// ===========================================================================
// Repainting

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
  if (!HandleAllocated()) return;
  TRect r = BoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  // Skipped only when both sides are empty: a column of width 0 still has a line to repaint.
  if (r.right <= r.left && r.bottom <= r.top) return;
  // The line after the cells shows the focus and selection too.
  r.right += FGridLineWidth;
  r.bottom += FGridLineWidth;
  ::InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) { InvalidateRect({ACol, ARow, ACol, ARow}); }
void TCustomGrid::InvalidateCol(int ACol) { InvalidateRect({ACol, 0, ACol, FRowCount - 1}); }
void TCustomGrid::InvalidateRow(int ARow) { InvalidateRect({0, ARow, FColCount - 1, ARow}); }

// Forgetting the loaded cell makes UpdateEdit fetch the text anew, and since UpdateText needs a
// valid cell, what was typed so far is dropped and not stored.
void TCustomGrid::InvalidateEditor() {
  FInplaceCol = -1;
  FInplaceRow = -1;
  UpdateEdit();
}

void TCustomGrid::Paint() {
  TCanvas* c = Canvas();
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TRect clip = c->ClipRect();
  const int lw = FGridLineWidth;
  // The focus in the in-place edit counts as the grid's own.
  const bool focused = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  const bool editing = FInplaceEdit && FInplaceEdit->Visible();

  // The cells of one band (fixed or scrolling) of rows against one of columns.
  auto drawBand = [&](int col0, int col1, int row0, int row1, int x0, int y0, bool fixed, int xLimit, int yLimit) {
    int y = y0;
    for (int r = row0; r < row1 && y < yLimit; ++r) {
      int h = RowExtent(r);
      if (h < 0) continue;
      int x = x0;
      for (int cc = col0; cc < col1 && x < xLimit; ++cc) {
        int w = ColExtent(cc);
        if (w < 0) continue;
        // The first rectangle is the cell, the second includes its lines. Cells outside the clip
        // area are not painted, but their size still moves the position on.
        TRect where = Rect(x, y, x + w, y + h);
        TRect lined = Rect(x, y, x + w + lw, y + h + lw);
        if (lined.right > clip.left && lined.left < clip.right && lined.bottom > clip.top && lined.top < clip.bottom) {
          bool isFixed = fixed || cc < FFixedCols || r < FFixedRows;
          TGridDrawState state;
          bool isCurrent = cc == FCurrent.X && r == FCurrent.Y;
          // Fixed cells never show as selected or focused, even when the selection covers their
          // index.
          if (isFixed) {
            state.Include(gdFixed);
          } else {
            if (CellSelected(cc, r)) state.Include(gdSelected);
            if (isCurrent) state.Include(gdFocused);
          }
          // The current cell looks selected only with row select or
          // goDrawFocusSelected; otherwise it wears the focus frame.
          bool highlight = state.Contains(gdSelected) &&
                           (!state.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                            FOptions.Contains(goRowSelect));
          // Font and brush are set anew for each cell, because the previous one may have been
          // highlighted or drawn with other settings.
          c->Font()->Assign(Font());
          c->Brush()->SetStyle(bsSolid);
          if (isFixed) c->Brush()->SetColor(FFixedColor);
          else if (highlight) {
            c->Brush()->SetColor(clHighlight);
            c->Font()->SetColor(clHighlightText);
          } else {
            c->Brush()->SetColor(Color());
          }
          // Colours are already chosen even without default drawing, so the cell's own drawing
          // starts from them and only the fill is left to it.
          if (FDefaultDrawing) c->FillRect(where);
          PaintCell(cc, r, where, state);
          if (isFixed && FDefaultDrawing && Ctl3D() && FOptions.Contains(goFixedVertLine) &&
              FOptions.Contains(goFixedHorzLine)) {
            RECT e = where;
            DrawEdge(c->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
          }
          // Drawn after the cell's content so that it lies on top, and left out while the edit
          // covers the cell.
          if (FDefaultDrawing && focused && state.Contains(gdFocused) && !editing &&
              !FOptions.Contains(goRowSelect))
            c->DrawFocusRect(where);
          // The lines right of and below the cell.
          if (lw > 0) {
            bool vert = FOptions.Contains(isFixed ? goFixedVertLine : goVertLine);
            bool horz = FOptions.Contains(isFixed ? goFixedHorzLine : goHorzLine);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(isFixed ? clBlack : clSilver);
            if (vert) c->FillRect(Rect(where.right, where.top, where.right + lw, where.bottom + lw));
            if (horz) c->FillRect(Rect(where.left, where.bottom, where.right + lw, where.bottom + lw));
            // Room for a line may be reserved by the other band although this cell shows none, so
            // the gap is filled with the background. The lower gap stops at the cell's right side
            // to spare the end of a visible vertical line.
            if (!vert || !horz) {
              c->Brush()->SetColor(isFixed ? FFixedColor : Color());
              if (!vert) c->FillRect(Rect(where.right, where.top, where.right + lw, where.bottom + lw));
              if (!horz) c->FillRect(Rect(where.left, where.bottom, where.right, where.bottom + lw));
            }
          }
        }
        // Advances by the same rule as Span, so painted cells match CellRect and MouseCoord.
        x += w + (di.Horz.EffectiveLineWidth ? lw : 0);
      }
      y += h + (di.Vert.EffectiveLineWidth ? lw : 0);
    }
  };
  const int W = di.Horz.GridExtent, H = di.Vert.GridExtent;
  // Fixed corner, fixed rows, fixed columns, then the scrolling cells.
  drawBand(0, FFixedCols, 0, FFixedRows, 0, 0, true, W, H);
  drawBand(FTopLeft.X, FColCount, 0, FFixedRows, di.Horz.FixedBoundary, 0, true, W, H);
  drawBand(0, FFixedCols, FTopLeft.Y, FRowCount, 0, di.Vert.FixedBoundary, true, W, H);
  drawBand(FTopLeft.X, FColCount, FTopLeft.Y, FRowCount, di.Horz.FixedBoundary, di.Vert.FixedBoundary, false, W, H);

  // What lies beyond the last cells.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  // As an opaque control the grid must fill its whole client area. The right strip takes the full
  // height, and the lower one ends where it begins, so nothing is painted twice.
  if (di.Horz.GridBoundary < W) c->FillRect(Rect(di.Horz.GridBoundary, 0, W, H));
  if (di.Vert.GridBoundary < H) c->FillRect(Rect(0, di.Vert.GridBoundary, di.Horz.GridBoundary, H));

  // The marks for moving and sizing are drawn last, above the cells they cross.
  if (FGridState == gsRowMoving || FGridState == gsColMoving) DrawMoveBar();
  if (FGridState == gsColSizing || FGridState == gsRowSizing) {
    c->Brush()->SetColor(clBtnShadow);
    if (FGridState == gsColSizing) c->FillRect(Rect(FSizingPos - 1, 0, FSizingPos + 1, di.Vert.GridBoundary));
    else c->FillRect(Rect(0, FSizingPos - 1, di.Horz.GridBoundary, FSizingPos + 1));
  }
}

void TCustomGrid::DrawMoveBar() {
  // A thick bar on the line where the moved column or row would go.
  TCanvas* c = Canvas();
  // The bar stands on the side where the moved cell will land: column 2 dragged to 4 shows it
  // right of column 4, and column 4 dragged to 2 shows it left of column 2.
  TRect r = FGridState == gsColMoving ? CellRect(FMovePos, 0) : CellRect(0, FMovePos);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clHighlight);
  if (FGridState == gsColMoving) {
    int x = FMovePos > FMoveIndex ? r.right : r.left;
    c->FillRect(Rect(x - 2, 0, x + 2, GridHeight()));
  } else {
    int y = FMovePos > FMoveIndex ? r.bottom : r.top;
    c->FillRect(Rect(0, y - 2, GridWidth(), y + 2));
  }
}

// ===========================================================================
// The window

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // Earlier calls had no window to set scroll bars on and returned at once, so the range is set
  // now. The same holds for an edit that is to show permanently.
  UpdateScrollRange();
  if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) ShowEditor();
}

void TCustomGrid::Resize() {
  TCustomControl::Resize();
  UpdateScrollRange();
  // The cell may have moved with the new scroll range, so the edit is placed again after it.
  if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
}

void TCustomGrid::CMFontChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  if (FInplaceEdit) FInplaceEdit->Font()->Assign(Font());
}

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS;
  if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // A visible edit gets the focus passed on; otherwise the selection is repainted to show its
  // focus frame.
  if (!FInplaceEdit || !FInplaceEdit->Visible()) InvalidateRect(Selection());
  else if (FInplaceEdit->Visible()) FInplaceEdit->SetFocus();
}

void TCustomGrid::WMKillFocus(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  InvalidateRect(Selection());
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
}

bool TCustomGrid::IsActiveControl() {
  TCustomForm* form = GetParentForm(this);
  if (form && form->ActiveControl() == this) return true;
  return Focused() || (FInplaceEdit && FInplaceEdit->Focused());
}

// ===========================================================================
// Editing

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// The edit is a child window, so the grid's own window must exist first. Without
// goAlwaysShowEditor the grid must also be the active control, and with row select there is no
// edit.
bool TCustomGrid::CanEditShow() {
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode && HandleAllocated() &&
         (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value) ShowEditor();
  else HideEditor();
}

void TCustomGrid::ShowEditor() {
  // Set before UpdateEdit, which does nothing while editor mode is off.
  FEditorMode = true;
  UpdateEdit();
  // Editor mode is the edit showing: a cell that cannot be edited leaves it off.
  if (!FInplaceEdit || !FInplaceEdit->Visible()) FEditorMode = false;
}

void TCustomGrid::HideEditor() {
  // Switched off first, so an UpdateEdit called while the text is being stored cannot open the
  // edit again.
  FEditorMode = false;
  HideEdit();
}

// The cast keeps characters above 127 positive: byte 0xE9 becomes 233 and not a huge number made
// by sign extension.
void TCustomGrid::ShowEditorChar(char Ch) { ShowEditorCode(static_cast<unsigned char>(Ch)); }

void TCustomGrid::ShowEditorCode(UINT Code) {
  ShowEditor();
  if (FInplaceEdit && FInplaceEdit->Visible()) {
    // The typed character replaces the cell's text.
    FInplaceEdit->SelectAll();
    // Sent as a normal character message, so it passes the same checks as typing in the edit.
    SendMessage(FInplaceEdit->Handle(), WM_CHAR, Code, 0);
  }
}

void TCustomGrid::WMChar(TMessage& Message) {
  // Characters typed before the edit took the focus follow it there, in
  // order; text beyond ASCII (no key press event) opens the edit here.
  if (FInplaceEdit && FInplaceEdit->Visible() && FInplaceEdit->HandleAllocated()) {
    SendMessage(FInplaceEdit->Handle(), WM_CHAR, Message.WParam, Message.LParam);
    return;
  }
  if (Message.WParam >= 0x80) {
    // The grid's own filter of whole characters sees it first: a grid may
    // hand it to a control of its own that serves the cell.
    UINT code = static_cast<UINT>(Message.WParam);
    WideKeyPress(code);
    // A handler takes the character for itself by setting the code to 0.
    if (code == 0) return;
    if (FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect)) ShowEditorCode(code);
    else DefaultHandler(Message);
    return;
  }
  TCustomControl::Dispatch(Message);
}

// Creates the edit on first use, loads it again when the current cell differs from the loaded one,
// and otherwise only puts it in place, so unfinished typing survives a resize.
void TCustomGrid::UpdateEdit() {
  if (!CanEditShow()) return;
  auto load = [this] {
    // Notes which cell the text belongs to, so UpdateText can write it back there even after the
    // current cell has moved.
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->UpdateContents();
    // A limit of -1 from the grid marks a cell whose text can be seen but not changed.
    FCanEditModify = FInplaceEdit->MaxLength() != -1;
    FInplaceEdit->SelectAll();
  };
  if (!FInplaceEdit) {
    FInplaceEdit = CreateEditor();
    // The link to the grid must be set before load, as UpdateContents does nothing without it.
    FInplaceEdit->SetGrid(this);
    FInplaceEdit->Font()->Assign(Font());
    FInplaceEdit->SetParent(this);
    load();
  } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
    // Stores the text of the cell left behind before load overwrites it.
    HideEdit();
    load();
  }
  // Asked again because loading calls GetEditText, which may run event code that ends editor mode.
  if (CanEditShow()) {
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    if (r.right > r.left) FInplaceEdit->Move(r);
  }
}

void TCustomGrid::HideEdit() {
  if (!FInplaceEdit) return;
  try {
    // Storing may raise an exception, for instance from a handler that rejects the value. The edit
    // is then hidden and its cell forgotten all the same, before the exception goes on.
    UpdateText();
  } catch (...) {
    FInplaceCol = FInplaceRow = -1;
    FInplaceEdit->Hide();
    throw;
  }
  // The cell is forgotten before hiding, so that the loss of focus, which calls UpdateText through
  // DoExit, does not store the text a second time.
  FInplaceCol = FInplaceRow = -1;
  FInplaceEdit->Hide();
}

void TCustomGrid::UpdateText() {
  if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

// ===========================================================================
// Moving and deleting columns and rows

void TCustomGrid::MoveAdjust(int& CellPos, int FromIndex, int ToIndex) {
  // Follows one index through a move. Moving 2 to 5 turns 2 into 5 and shifts 3, 4 and 5 down by
  // one; moving 5 to 2 turns 5 into 2 and shifts 2, 3 and 4 up. Others stay.
  if (CellPos == FromIndex) CellPos = ToIndex;
  else if (CellPos > FromIndex && CellPos <= ToIndex) --CellPos;
  else if (CellPos < FromIndex && CellPos >= ToIndex) ++CellPos;
}

void TCustomGrid::MoveCells(bool Columns, int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  const int count = Columns ? FColCount : FRowCount;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count)
    throw EInvalidGridOperation("Grid index out of range");
  // The text must be stored while its cell still has the old index; an exception here leaves the
  // order untouched.
  HideEdit();
  std::vector<int>& sizes = Columns ? FColWidths : FRowHeights;
  if (!sizes.empty()) {
    int size = sizes[FromIndex];
    // The target index counts after the removal, so the moved cell ends up exactly at ToIndex in
    // either direction. Derived grids that move contents must keep to this order.
    sizes.erase(sizes.begin() + FromIndex);
    sizes.insert(sizes.begin() + ToIndex, size);
  }
  MoveAdjust(Columns ? FCurrent.X : FCurrent.Y, FromIndex, ToIndex);
  MoveAdjust(Columns ? FAnchor.X : FAnchor.Y, FromIndex, ToIndex);
  MoveAdjust(Columns ? FInplaceCol : FInplaceRow, FromIndex, ToIndex);
  if (Columns) {
    // The contents move first, so the edit reloaded and the cells repainted afterwards show the
    // new order.
    ColumnMoved(FromIndex, ToIndex);
    ColWidthsChanged();
  } else {
    RowMoved(FromIndex, ToIndex);
    RowHeightsChanged();
  }
  UpdateEdit();
}

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) { MoveCells(true, FromIndex, ToIndex); }
void TCustomGrid::MoveRow(int FromIndex, int ToIndex) { MoveCells(false, FromIndex, ToIndex); }

// The column goes to the end and is then cut off, so ColumnMoved runs unless it was already the
// last. A sole column stays, since the count does not drop below 1.
void TCustomGrid::DeleteColumn(int ACol) {
  MoveColumn(ACol, FColCount - 1);
  SetColCount(FColCount - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
  MoveRow(ARow, FRowCount - 1);
  SetRowCount(FRowCount - 1);
}

// ===========================================================================
// TDrawGrid

QUILLA_PUBLISHED(TDrawGrid,
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("ColCount", &Self::ColCount, &Self::SetColCount).Default(5),
  Property("DefaultColWidth", &Self::DefaultColWidth, &Self::SetDefaultColWidth).Default(64),
  Property("DefaultDrawing", &Self::DefaultDrawing, &Self::SetDefaultDrawing).Default(true),
  Property("DefaultRowHeight", &Self::DefaultRowHeight, &Self::SetDefaultRowHeight).Default(24),
  Property("FixedColor", &Self::FixedColor, &Self::SetFixedColor).Default(clBtnFace),
  Property("FixedCols", &Self::FixedCols, &Self::SetFixedCols).Default(1),
  Property("FixedRows", &Self::FixedRows, &Self::SetFixedRows).Default(1),
  Property("GridLineWidth", &Self::GridLineWidth, &Self::SetGridLineWidth).Default(1),
  Property("Options", &Self::Options, &Self::SetOptions),
  Property("RowCount", &Self::RowCount, &Self::SetRowCount).Default(5),
  Property("ScrollBars", &Self::ScrollBars, &Self::SetScrollBars).Default(ssBoth),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnColumnMoved", &Self::OnColumnMoved),
  Property("OnDrawCell", &Self::OnDrawCell),
  Property("OnGetEditMask", &Self::OnGetEditMask),
  Property("OnGetEditText", &Self::OnGetEditText),
  Property("OnRowMoved", &Self::OnRowMoved),
  Property("OnSelectCell", &Self::OnSelectCell),
  Property("OnSetEditText", &Self::OnSetEditText),
  Property("OnTopLeftChanged", &Self::OnTopLeftChanged))

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow) {
  // Starts as true, so a cell can be selected unless a handler forbids it.
  bool can = true;
  OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TDrawGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  OnTopLeftChanged(this);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex) { OnColumnMoved(this, FromIndex, ToIndex); }
void TDrawGrid::RowMoved(int FromIndex, int ToIndex) { OnRowMoved(this, FromIndex, ToIndex); }

String TDrawGrid::GetEditMask(int ACol, int ARow) {
  // Stays empty, meaning no mask, unless a handler fills it in.
  String mask;
  OnGetEditMask(this, ACol, ARow, mask);
  return mask;
}

String TDrawGrid::GetEditText(int ACol, int ARow) {
  String text;
  OnGetEditText(this, ACol, ARow, text);
  return text;
}

// This grid keeps no text of its own; the handler is the one to store it.
void TDrawGrid::SetEditText(int ACol, int ARow, const String& Value) { OnSetEditText(this, ACol, ARow, Value); }

// ===========================================================================
// TStringGrid

QUILLA_PUBLISHED(TStringGrid)

String TStringGrid::Cells(int ACol, int ARow) const {
  // Rows and cells are stored only as far as they were written, so a missing one reads as empty
  // text.
  if (ARow < 0 || ARow >= static_cast<int>(FCells.size())) return String();
  const auto& row = FCells[ARow];
  return ACol >= 0 && ACol < static_cast<int>(row.size()) ? row[ACol].Text : String();
}

void TStringGrid::SetCells(int ACol, int ARow, const String& Value) {
  if (ACol < 0 || ARow < 0) throw EInvalidGridOperation("Grid index out of range");
  // Storage grows up to the index, so cells can be filled before ColCount and RowCount reach them;
  // a write to cell (3, 5) makes 6 rows and 4 cells in that row.
  if (ARow >= static_cast<int>(FCells.size())) FCells.resize(ARow + 1);
  auto& row = FCells[ARow];
  if (ACol >= static_cast<int>(row.size())) row.resize(ACol + 1);
  if (row[ACol].Text == Value) return;
  row[ACol].Text = Value;
  InvalidateCell(ACol, ARow);
  // Keeps an open edit in step when the program changes its cell. Text that came from the edit
  // itself is equal and not set again, which would disturb the caret.
  if (FInplaceEdit && FInplaceEdit->Visible() && ACol == FInplaceCol && ARow == FInplaceRow &&
      FInplaceEdit->Text() != Value)
    FInplaceEdit->SetText(Value);
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
  if (ARow < 0 || ARow >= static_cast<int>(FCells.size())) return nullptr;
  const auto& row = FCells[ARow];
  return ACol >= 0 && ACol < static_cast<int>(row.size()) ? row[ACol].Object : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  if (ACol < 0 || ARow < 0) throw EInvalidGridOperation("Grid index out of range");
  if (ARow >= static_cast<int>(FCells.size())) FCells.resize(ARow + 1);
  auto& row = FCells[ARow];
  if (ACol >= static_cast<int>(row.size())) row.resize(ACol + 1);
  // No repaint, as the default drawing shows only the text.
  row[ACol].Object = Value;
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    TCanvas* c = Canvas();
    // The empty case makes a temporary string, which the const reference keeps alive until the
    // function ends.
    const String& text = ARow < static_cast<int>(FCells.size()) && ACol < static_cast<int>(FCells[ARow].size())
                             ? FCells[ARow][ACol].Text
                             : String();
    if (!text.empty()) {
      // The clear brush lets the background already painted, such as the highlight, show behind
      // the text. It goes back to solid for the drawing event below.
      c->Brush()->SetStyle(bsClear);
      c->TextRect(ARect, ARect.left + 2, ARect.top + 2, text);
      c->Brush()->SetStyle(bsSolid);
    }
  }
  // The event comes after the text, so a handler can draw over it.
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  for (auto& row : FCells) {
    // Rows may be shorter than the columns moved, so they are filled up first: moving 1 to 3 needs
    // 4 cells. Erasing and inserting then follow the same order as the widths in MoveCells.
    int need = std::max(FromIndex, ToIndex) + 1;
    if (static_cast<int>(row.size()) < need) row.resize(need);
    TCell cell = row[FromIndex];
    row.erase(row.begin() + FromIndex);
    row.insert(row.begin() + ToIndex, cell);
  }
  // The event fires once the contents have moved, so a handler reads the cells at their new
  // places.
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  int need = std::max(FromIndex, ToIndex) + 1;
  if (static_cast<int>(FCells.size()) < need) FCells.resize(need);
  // The row is moved out, not copied; erasing then removes only the emptied place.
  auto row = std::move(FCells[FromIndex]);
  FCells.erase(FCells.begin() + FromIndex);
  FCells.insert(FCells.begin() + ToIndex, std::move(row));
  TDrawGrid::RowMoved(FromIndex, ToIndex);
}

String TStringGrid::GetEditText(int ACol, int ARow) {
  // The handler gets the stored text as a start and may replace it for editing without changing
  // the cell.
  String text = Cells(ACol, ARow);
  OnGetEditText(this, ACol, ARow, text);
  return text;
}

void TStringGrid::SetEditText(int ACol, int ARow, const String& Value) {
  // Stored before the event, so a handler that reads the cell finds the new text.
  SetCells(ACol, ARow, Value);
  TDrawGrid::SetEditText(ACol, ARow, Value);
}
