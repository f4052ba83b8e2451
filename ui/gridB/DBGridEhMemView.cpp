// The memory view of the data grid: over a dataset that keeps all its
// records in memory the grid's rows are all the records, the grid scrolls
// over them without moving the current record, and rows are read out of
// turn for painting.
#include <algorithm>

#include "gridB/DBGridEh.h"

namespace {

// The greatest top row that still fills the view with rows.
int GreatestTopRow(TCustomDBGridEh* Grid, const GridLayout& Layout) {
  const GridAxisLayout& v = Layout.Vert;
  const int room = (v.ScrollLimit > v.FixedEnd ? v.ScrollLimit : v.ClientExtent) - v.FixedEnd;
  int top = Grid->RowCount() - 1;
  int used = Grid->RowHeights(top) + v.LineWidth;
  while (top > Grid->FixedRows() && used + Grid->RowHeights(top - 1) + v.LineWidth <= room) {
    --top;
    used += Grid->RowHeights(top) + v.LineWidth;
  }
  return std::max(Grid->FixedRows(), top);
}

}  // namespace

void TCustomDBGridEh::MemRecountRows() {
  if (!FMemTable) return;
  const int top = TopDataOffset();
  const int oldCount = RowCount();
  SetContraRowCount(FFooterRowCount);
  SetRowCount(std::max(FMemTable->ViewRecordCount(), 1) + top);
  if (RowCount() != oldCount) {
    // The footers stay below the rows, however many there are now.
    const int dataH = DataRowHeight(), footH = FFooterRowCount > 0 ? FooterRowHeight() : 0;
    for (int r = std::min(oldCount, RowCount()); r < RowCount(); ++r)
      if (RowHeights(r) != dataH) SetRowHeights(r, dataH);
    for (int i = 0; i < FFooterRowCount; ++i) SetRowHeights(RowCount() + i, footH);
  }
  if (!HandleAllocated()) return;
  MemClampTopRow();
  const int row = FMemTable->CurrentRowIndex();
  const int wanted = row < 0 ? top : row + top;
  if (wanted != FCurrent.Y && wanted < RowCount()) {
    SetCurrentCell(FCurrent.X, wanted, true, !FLockAutoShowCell);
  }
  FetchVisibleRecords();
  MemSyncVertScrollBar();
  Invalidate();
}

void TCustomDBGridEh::MemScrolled(int Distance) {
  (void)Distance;
  if (!FSearchStep) StopIncSearch();
  MemRecountRows();
  InvalidateFooterRows();
}

void TCustomDBGridEh::FetchVisibleRecords() {
  if (!FMemTable || FFetching || !HandleAllocated()) return;
  FFetching = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FFetching};
  GridLayout layout;
  CalcLayout(layout);
  const GridAxisLayout& v = layout.Vert;
  if (v.UsedEnd < v.ClientExtent)
    FMemTable->FetchRecords((v.ClientExtent - v.UsedEnd) / std::max(1, DataRowHeight()) + 1);
  else if (v.LastFullCell >= RowCount() - 1)
    FMemTable->FetchRecords(1);
}

void TCustomDBGridEh::MemSyncVertScrollBar() {
  if (!HandleAllocated() || FVertScrollBar->VisibleMode() == sbNeverShowEh) return;
  GridLayout layout;
  CalcLayout(layout);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (FVertScrollBar->VisibleMode() == sbAlwaysShowEh) si.fMask |= SIF_DISABLENOSCROLL;
  si.nMin = 1;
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
  GridLayout layout;
  CalcLayout(layout);
  const int top = FirstScrollRow();
  int row = top;
  switch (Code) {
    case SB_LINEUP: row = top - 1; break;
    case SB_LINEDOWN: row = top + 1; break;
    case SB_PAGEUP: row = top - std::max(1, layout.Vert.LastFullCell - top); break;
    case SB_PAGEDOWN: row = top + std::max(1, layout.Vert.LastFullCell - top); break;
    case SB_TOP: row = FixedRows(); break;
    case SB_BOTTOM: row = RowCount(); break;
    case SB_THUMBTRACK:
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
