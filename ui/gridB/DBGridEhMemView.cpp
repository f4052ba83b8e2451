// The memory view of the data grid: over a dataset that keeps all its
// records in memory the grid's rows are all the records, the grid scrolls
// over them without moving the current record, and rows are read out of
// turn for painting.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/ToolCtrlsEh.h"

namespace {

// The greatest top row that still fills the view with rows.
int GreatestTopRow(TCustomDBGridEh* Grid, const GridLayout& Layout) {
  const GridAxisLayout& v = Layout.Vert;
  // Without a scroll limit beyond the fixed rows, the room reaches to the end of the client area.
  const int room = (v.ScrollLimit > v.FixedEnd ? v.ScrollLimit : v.ClientExtent) - v.FixedEnd;
  int top = Grid->RowCount() - 1;
  // The last row is counted without a test, so a row taller than the whole room can still become
  // the top row.
  int used = Grid->RowHeights(top) + v.LineWidth;
  // Rows are added from the bottom up while they fit. With a room of 100, rows of 17 and lines of
  // 1, five rows take 90 and a sixth would need 108; if the last row is 10, the top is 6.
  while (top > Grid->FixedRows() && used + Grid->RowHeights(top - 1) + v.LineWidth <= room) {
    --top;
    used += Grid->RowHeights(top) + v.LineWidth;
  }
  return std::max(Grid->FixedRows(), top);
}

}  // namespace

// Row count and heights are set even without a window handle; whatever needs a layout waits for
// the handle.
void TCustomDBGridEh::MemRecountRows() {
  if (!FMemTable) return;
  const int top = TopDataOffset();
  const int oldCount = RowCount();
  SetContraRowCount(FFooterRowCount);
  // An empty view still keeps one data row.
  SetRowCount(std::max(FMemTable->ViewRecordCount(), 1) + top);
  if (RowCount() != oldCount) {
    // The footers stay below the rows, however many there are now.
    const int dataH = DataRowHeight(), footH = FFooterRowCount > 0 ? FooterRowHeight() : 0;
    // Only rows added at the end need a height. When the count grows from 10 to 12, row 10 was the
    // first footer and still has its height, so it becomes a data row here and the footers get
    // theirs again from 12 on.
    for (int r = std::min(oldCount, RowCount()); r < RowCount(); ++r)
      if (RowHeights(r) != dataH) SetRowHeights(r, dataH);
    for (int i = 0; i < FFooterRowCount; ++i) SetRowHeights(RowCount() + i, footH);
  }
  if (!HandleAllocated()) return;
  // Fewer rows can leave the top row too far down, so it is pulled back before the current cell is
  // set.
  MemClampTopRow();
  const int row = FMemTable->CurrentRowIndex();
  const int wanted = row < 0 ? top : row + top;
  // The cell follows the record's row in the view, or the first data row when there is no current
  // one. A row beyond the count is left alone.
  if (wanted != FCurrent.Y && wanted < RowCount()) {
    SetCurrentCell(FCurrent.X, wanted, true, !FLockAutoShowCell);
  }
  FetchVisibleRecords();
  MemSyncVertScrollBar();
  Invalidate();
}

void TCustomDBGridEh::MemScrolled(int Distance) {
  (void)Distance;
  // A scroll made by the incremental search's own step must not end that search.
  if (!FSearchStep) StopIncSearch();
  MemRecountRows();
  InvalidateFooterRows();
}

void TCustomDBGridEh::FetchVisibleRecords() {
  if (!FMemTable || FFetching || !HandleAllocated()) return;
  FFetching = true;
  // The destructor clears the flag on every way out, including an exception from FetchRecords; a
  // flag left set would stop all later fetching.
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FFetching};
  GridLayout layout;
  CalcLayout(layout);
  const GridAxisLayout& v = layout.Vert;
  // Empty space below the rows asks for enough records to fill it and one more: 100 free pixels
  // with rows of 20 ask for 6. If the last row is fully in view, one more record is asked for, so
  // that there is something to scroll to.
  if (v.UsedEnd < v.ClientExtent)
    FMemTable->FetchRecords((v.ClientExtent - v.UsedEnd) / std::max(1, DataRowHeight()) + 1);
  else if (v.LastFullCell >= RowCount() - 1)
    FMemTable->FetchRecords(1);
}

void TCustomDBGridEh::FetchPageAhead() {
  if (!FMemTable || !HandleAllocated()) return;
  GridLayout layout;
  CalcLayout(layout);
  const int page = std::max(1, layout.Vert.LastFullCell - layout.Vert.FirstScrollCell + 1);
  // If fewer rows than a page wait below the view, the difference is fetched: a page of 10 with 4
  // rows below asks for 6.
  const int below = RowCount() - 1 - layout.Vert.LastFullCell;
  if (below < page) FMemTable->FetchRecords(page - below);
}

void TCustomDBGridEh::MemSyncVertScrollBar() {
  if (!HandleAllocated() || FVertScrollBar->VisibleMode() == sbNeverShowEh) return;
  GridLayout layout;
  CalcLayout(layout);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  // With this flag Windows disables a bar that has nothing to scroll instead of hiding it.
  if (FVertScrollBar->VisibleMode() == sbAlwaysShowEh) si.fMask |= SIF_DISABLENOSCROLL;
  si.nMin = 1;
  // Positions count data rows from 1. With one fixed row, 101 rows in all and rows 21 to 30 in
  // view, the range is 1 to 100, the page 10 and the position 21.
  si.nMax = RowCount() - FixedRows();
  si.nPage = static_cast<UINT>(std::max(1, layout.Vert.LastFullCell - FirstScrollRow() + 1));
  si.nPos = FirstScrollRow() - FixedRows() + 1;
  if (FVertScrollBar->ExtScrollBar()) {
    SyncVertExtScrollBar(si);
    return;
  }
  SCROLLINFO old{};
  old.cbSize = sizeof(old);
  old.fMask = SIF_ALL;
  ::GetScrollInfo(Handle(), SB_VERT, &old);
  if (old.nMin != si.nMin || old.nMax != si.nMax || old.nPage != si.nPage || old.nPos != si.nPos)
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

int TCustomDBGridEh::MemSetTopRow(int Row, bool ProbeOnly) {
  GridLayout layout;
  CalcLayout(layout);
  // Any row may be passed in, even one far outside the grid; the result is the row that really
  // becomes the top. With ProbeOnly the answer comes back without scrolling.
  Row = std::clamp(Row, FixedRows(), std::max(FixedRows(), GreatestTopRow(this, layout)));
  if (ProbeOnly || Row == FirstScrollRow()) return Row;
  SetTopLeftCell(FirstScrollCol(), Row);
  MemSyncVertScrollBar();
  return Row;
}

void TCustomDBGridEh::MemClampTopRow() {
  GridLayout layout;
  CalcLayout(layout);
  const int greatest = GreatestTopRow(this, layout);
  if (FirstScrollRow() > greatest) SetTopLeftCell(FirstScrollCol(), std::max(FixedRows(), greatest));
}

void TCustomDBGridEh::MemVertScroll(int Code) {
  // The records have to arrive before the layout and the limit of the top row are worked out, or
  // the page would stop at the old last row.
  if (Code == SB_PAGEDOWN) FetchPageAhead();
  GridLayout layout;
  CalcLayout(layout);
  const int top = FirstScrollRow();
  int row = top;
  switch (Code) {
    case SB_LINEUP: row = top - 1; break;
    case SB_LINEDOWN: row = top + 1; break;
    // A page keeps one row in common: with top row 5 and last full row 14, paging down makes 14
    // the top. A view of a single row still moves by one.
    case SB_PAGEUP: row = top - std::max(1, layout.Vert.LastFullCell - top); break;
    case SB_PAGEDOWN: row = top + std::max(1, layout.Vert.LastFullCell - top); break;
    case SB_TOP: row = FixedRows(); break;
    // This is past the last row on purpose; MemSetTopRow brings it back to the greatest top row.
    case SB_BOTTOM: row = RowCount(); break;
    case SB_THUMBTRACK:
      // Without live tracking the rows stay put during the drag and move on SB_THUMBPOSITION.
      if (!FVertScrollBar->Tracking) {
        MemSyncVertScrollBar();
        return;
      }
      [[fallthrough]];
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS | SIF_POS;
      FVertScrollBar->GetScrollInfo(si);
      // This undoes the numbering of MemSyncVertScrollBar: with one fixed row, position 21 is row
      // 21 again.
      row = FixedRows() + (Code == SB_THUMBTRACK ? si.nTrackPos : si.nPos) - 1;
      break;
    }
    default: break;
  }
  MemSetTopRow(row, false);
  FetchVisibleRecords();
  MemSyncVertScrollBar();
  Invalidate();
}

// ===========================================================================
// Tree view

namespace {

// CalcRowMoveLineLeft places the drop marker with its own TreeLevelStep of the same size, so the
// two have to change together.
constexpr int TreeBoxWidth = 18;

}  // namespace

int TreeElementKind(IMemTableEh* Tree, int Level, int NodeLevel) {
  const bool more = Tree->LevelHasMoreSiblings(Level);
  // Levels above the node's own only carry a line on to later siblings; -1 means that nothing is
  // drawn there.
  if (Level < NodeLevel) return more ? 9 : -1;
  if (Tree->NodeHasChildren()) return Tree->NodeExpanded() ? (more ? 0 : 1) : (more ? 3 : 4);
  return more ? 6 : 7;
}

// The level is that of the row being read, so another row has to be peeked first. Only the first
// visible column has a tree area: level 3 gives 54 pixels.
int TCustomDBGridEh::NodeAreaWidth(int DataCol) {
  if (!FMemTable || !FMemTable->IsTreeView() || FVisibleColumns.Count() == 0) return 0;
  if (FVisibleColumns.Items(0) != FColumns->Items(DataCol)) return 0;
  return std::max(0, FMemTable->NodeLevel() * TreeBoxWidth);
}

void TCustomDBGridEh::PaintNodeArea(const TRect& Rect, TColor Background, bool Has3D) {
  const TColor saved = Canvas()->Brush()->Color();
  Canvas()->Brush()->SetColor(Background);
  // In a framed cell the boxes reach over the frame's top, left and bottom
  // pixels.
  TRect r = Rect;
  if (Has3D) {
    --r.left;
    --r.top;
    ++r.bottom;
  }
  PaintNodeLines(Canvas(), r, true);
  Canvas()->Brush()->SetColor(saved);
}

void TCustomDBGridEh::PaintNodeLines(TCanvas* ACanvas, const TRect& Rect, bool WithEdges) {
  const int level = FMemTable->NodeLevel();
  const int next = FMemTable->NextNodeLevel();
  // With row lines the line under a box is cleared, so that the tree's
  // lines run on into the next row; under a level box only when the next
  // row goes on at that level.
  const int line = WithEdges && FDBOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  HDC dc = ACanvas->Handle();
  HRGN savedClip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only if a clip region was set. Otherwise the null region at the end
  // removes the clipping added here.
  const bool hadClip = GetClipRgn(dc, savedClip) == 1;
  IntersectClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom + line);
  const TColor brush = ACanvas->Brush()->Color();
  for (int i = 1; i <= level; ++i) {
    TRect box{Rect.left + (i - 1) * TreeBoxWidth, Rect.top, Rect.left + i * TreeBoxWidth, Rect.bottom};
    const bool bottomLine = line > 0 && (i == level || next <= 0 || next > i);
    if (bottomLine) {
      // The line takes the grid's colour, and the cell's background has to be back in the brush
      // before the box itself is filled.
      ACanvas->Brush()->SetColor(Color());
      ACanvas->FillRect(TRect{box.left, box.bottom, box.right, box.bottom + line});
      ACanvas->Brush()->SetColor(brush);
    }
    const int kind = TreeElementKind(FMemTable, i, level);
    if (kind < 0) ACanvas->FillRect(box);
    else PaintNodeGlyph(ACanvas, box, kind, bottomLine ? line : 0);
  }
  ACanvas->Brush()->SetColor(brush);
  // The tree area ends in a silver line, as the cells end in row lines.
  if (line > 0 && level > 0) {
    const int x = Rect.left + level * TreeBoxWidth - 1;
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(clSilver);
    ACanvas->MoveTo(x, Rect.top);
    ACanvas->LineTo(x, Rect.bottom + line);
  }
  SelectClipRgn(dc, hadClip ? savedClip : nullptr);
  DeleteObject(savedClip);
}

void TCustomDBGridEh::PaintNodeGlyph(TCanvas* ACanvas, TRect Box, int Kind, int BottomLine) {
  // Over a cleared bottom line the box reaches one line further down.
  Box.bottom += BottomLine;
  ACanvas->FillRect(Box);
  // The dotted lines keep their phase from row to row.
  const bool oddPhase = (DataRowHeight() % 2 == 1) && (FirstScrollRow() % 2 == 1);
  const TColor brush = ACanvas->Brush()->Color();
  DrawTreeGlyph(ACanvas, Box, Kind, false, 1.0, 1.0, oddPhase);
  ACanvas->Brush()->SetColor(brush);
}

bool TCustomDBGridEh::TreeNodeClick(int X, int Y, bool CheckOnly) {
  if (!FMemTable || !FMemTable->IsTreeView()) return false;
  const TGridCoord cell = MouseCoord(X, Y);
  const int dataCol = GridColToDataCol(cell.X);
  const int dataRow = cell.Y - TopDataOffset();
  if (dataCol < 0 || dataCol >= FColumns->Count() || dataRow < 0 || dataRow >= PeekableRowCount()) return false;
  // The node data must come from the clicked row, which need not be the current one. All of it is
  // read before PeekRowEnd.
  PeekRowBegin(dataRow);
  const int width = NodeAreaWidth(dataCol);
  const bool expanded = FMemTable->NodeExpanded();
  const bool children = FMemTable->NodeHasChildren();
  PeekRowEnd();
  // The distance from the cell's edge where the tree area starts: its left,
  // or its right in a right-to-left grid.
  const TRect r = CellBounds(cell.X, cell.Y);
  const int x = RightToLeft() ? r.right - 1 - X : X - r.left;
  if (width == 0 || x >= width) return false;
  if (CheckOnly) return true;
  // Only the last box, the node's own, toggles it: at level 3 that is x from 36 to 53. A click
  // elsewhere in the tree area, or on a node without children, is used up without effect.
  if (!children || x < width - TreeBoxWidth) return true;
  TDataSet* ds = DataSet();
  const int topRow = FirstScrollRow();
  ds->DisableControls();
  try {
    // Record numbers start at 1 and data rows at 0.
    const int ancestor = FMemTable->SetNodeExpanded(dataRow + 1, !expanded);
    // A collapsed node takes the current record along when it hid it.
    FLockAutoShowCell = true;
    if (ancestor >= 1 && ancestor != FMemTable->CurrentRecordNo()) FMemTable->GoToRecordNo(ancestor);
  } catch (...) {
    // Both have to be undone before the exception goes on, or the dataset's controls would stay
    // disabled and the grid would no longer scroll to its current cell.
    FLockAutoShowCell = false;
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  // The recount has to run while FLockAutoShowCell is set, so that a moved current cell does not
  // scroll the view. The top row from before the click is then put back, as far as the new row
  // count allows.
  MemRecountRows();
  FLockAutoShowCell = false;
  MemSetTopRow(topRow, false);
  Invalidate();
  MemSyncVertScrollBar();
  return true;
}

// The keys act on the current record. False leaves the key unhandled: outside a tree view, on a
// node without children, or for any other key.
bool TCustomDBGridEh::TreeNodeKey(WORD Key) {
  if (!FMemTable || !FMemTable->IsTreeView() || !FMemTable->NodeHasChildren()) return false;
  bool expand;
  if (Key == VK_MULTIPLY) expand = !FMemTable->NodeExpanded();
  else if (Key == VK_ADD) expand = true;
  else if (Key == VK_SUBTRACT) expand = false;
  else return false;
  FMemTable->SetNodeExpanded(FMemTable->CurrentRecordNo(), expand);
  MemRecountRows();
  Invalidate();
  return true;
}
