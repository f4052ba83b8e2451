// Moving records by dragging their indicator cells, and reading rows out of
// turn: a dotted line follows the mouse to where the records would land, the
// view scrolls while the mouse is above or below the rows, and the release
// hands the records and the target record number to OnMoveRecords (or the
// memory table). Every destination is first asked with a check-only call.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"

namespace {

// Tree levels of a memory table's tree view are this many pixels apart.
constexpr int TreeLevelStep = 18;

}  // namespace

// ===========================================================================
// Rows out of turn and the view position

void TCustomDBGridEh::BindMemTable() {
  IMemTableEh* found = nullptr;
  TDataSet* ds = DataSet();
  if (UseMemTable && ds && !ds->ComponentState().Contains(csDestroying)) found = dynamic_cast<IMemTableEh*>(ds);
  if (found == FMemTable) return;
  FMemTable = found;
  RequestLayout();
}

void TCustomDBGridEh::PeekRowBegin(int DataRow) {
  if (FMemTable) {
    FSavedActiveRecord = FMemTable->CurrentRowIndex();
    FMemTable->PeekRowBegin(DataRow);
  } else {
    FSavedActiveRecord = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(DataRow);
  }
}

void TCustomDBGridEh::PeekRowEnd() {
  if (FMemTable) FMemTable->PeekRowEnd();
  else if (FSavedActiveRecord >= 0) FDataLink->SetActiveRecord(FSavedActiveRecord);
  FSavedActiveRecord = -1;
}

int TCustomDBGridEh::PeekableRowCount() const {
  return FMemTable ? FMemTable->ViewRecordCount() : FDataLink->RecordCount();
}

bool TCustomDBGridEh::IsCurrentDataRow(int DataRow) const {
  return FMemTable ? FMemTable->CurrentRowIndex() == DataRow : FDataLink->ActiveRecord() == DataRow;
}

int TCustomDBGridEh::DataRowRecNo(int DataRow) {
  if (!FDataLink->Active()) return 0;
  if (FMemTable) return DataRow + 1;
  // A sequenced dataset numbers the link's rows from its first one.
  if (DataSet()->IsSequenced()) return FDataLink->FirstRecordIndex() + DataRow + 1;
  const int saved = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(DataRow);
  const int recNo = DataSet()->RecNo();
  FDataLink->SetActiveRecord(saved);
  return recNo;
}

// The current record's distance from the middle of the data link's buffer.
static int BufferMiddleOffset(TDataLink* Link) {
  const int count = Link->RecordCount();
  return Link->ActiveRecord() + ((count + 1) % 2) - count / 2;
}

void TCustomDBGridEh::SaveViewPosition() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  if (FMemTable) {
    FLockedBookmark = ds->Bookmark();
    return;
  }
  FLockedOffset = BufferMiddleOffset(FDataLink.get());
  ds->MoveBy(-FLockedOffset);
  FLockedBookmark = ds->Bookmark();
  ds->MoveBy(FLockedOffset);
}

void TCustomDBGridEh::RestoreViewPosition() {
  TDataSet* ds = DataSet();
  if (!ds || FLockedBookmark.empty()) return;
  ds->SetBookmark(FLockedBookmark);
  if (!FMemTable) ds->MoveBy(FLockedOffset);
}

// ===========================================================================
// Dragging records

bool TCustomDBGridEh::TryStartRowMove(int X, int Y, bool CheckOnly) {
  if (!FDataLink->Active() || !FOptionsEh.Contains(dghRecordMoving)) return false;
  const TGridCoord cell = MouseCoord(X, Y);
  const int top = TopDataOffset();
  if (cell.X < 0 || cell.X >= IndicatorOffset() || cell.Y < top) return false;
  TDataSet* ds = DataSet();
  if (ds->Bof() && ds->Eof()) return false;
  const int dataRow = cell.Y - top;
  if (dataRow >= PeekableRowCount()) return false;
  TBookmark bookmark;
  bool allowed = true;
  PeekRowBegin(dataRow);
  try {
    bookmark = ds->Bookmark();
    FMoveSourceLevel = FMemTable ? FMemTable->NodeLevel() : -1;
    // Where records can be selected, only a selected record is dragged, and
    // a press with a modifier selects instead.
    if (FDBOptions.Contains(dgMultiSelect) && FAllowedSelections.Contains(gstRecordBookmarks)) {
      const bool modifier = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
      allowed = !modifier && FBookmarks.CurrentRowSelected();
    }
  } catch (...) {
    PeekRowEnd();
    throw;
  }
  PeekRowEnd();
  if (!allowed) return false;
  if (CheckOnly) return true;
  FMoveSourceRow = FMoveDestRow = cell.Y;
  FMoveSourceBookmark = bookmark;
  // A refused drag still spends the press.
  if (!ApproveRowDrag(FMoveSourceRow, FMoveDestRow, Point(X, Y))) return true;
  FRowMoving = true;
  Update();
  FMoveMarkerLeft = CalcRowMoveLineLeft(cell.Y, Point(X, Y), FMoveDestLevel);
  PaintMoveMarker(FMoveMarkerLeft, ClientWidth());
  if (HandleAllocated()) SetTimer(Handle(), RowMoveTimer, 60, nullptr);
  SetCaptureControl(this);
  return true;
}

bool TCustomDBGridEh::ApproveRowDrag(int&, int&, TPoint) { return true; }

int TCustomDBGridEh::CalcRowMoveLineLeft(int Row, TPoint Point, int& TreeLevel) {
  TreeLevel = -1;
  if (!FMemTable || !FMemTable->IsTreeView()) return 0;
  const int top = TopDataOffset();
  const int left = CellBounds(IndicatorOffset(), 0).left;
  const int from = FMoveSourceRow - top;
  const int r = std::clamp(Row - top, 0, std::max(0, FDataRowCount - 1));
  int prior = 0, next = 0;
  PeekRowBegin(r);
  TreeLevel = FMemTable->NodeLevel();
  prior = FMemTable->PriorNodeLevel();
  next = FMemTable->NextNodeLevel();
  PeekRowEnd();
  if (next <= 0) next = 1;
  int result = left + TreeLevel * TreeLevelStep;
  int threshold = result;
  if (r > from) {
    prior = TreeLevel;
    TreeLevel = next;
    result = left + next * TreeLevelStep;
  }
  if (r >= from) threshold = left + next * TreeLevelStep;
  if (Point.x > threshold) {
    TreeLevel = std::min((Point.x - left) / TreeLevelStep, prior + 1);
    result = left + TreeLevel * TreeLevelStep;
  }
  return result;
}

void TCustomDBGridEh::PaintMoveMarker(int Left, int Right) {
  if (!FRowMoving) return;
  const TRect r = CellBounds(0, FMoveDestRow);
  int y = r.top;
  if (FMoveDestRow > FMoveSourceRow || (FMoveDestRow == FMoveSourceRow && FMoveDestLevel < FMoveSourceLevel))
    y = r.bottom;
  // Painting the same marker twice takes it away again: the line is drawn
  // over the cells by Paint while it is shown.
  FMoveDrawnLeft = Left;
  FMoveDrawnRight = Right;
  FMoveDrawnY = y;
  FMoveMarkerVisible = !FMoveMarkerVisible;
  if (HandleAllocated()) {
    RECT band{Left - 3, y - 6, Right + 3, y + 6};
    InvalidateRect(Handle(), &band, FALSE);
  }
}

void TCustomDBGridEh::HideMoveMarker() {
  if (FMoveMarkerVisible) PaintMoveMarker(FMoveDrawnLeft, FMoveDrawnRight);
}

void TCustomDBGridEh::Paint() {
  TCustomGridEh::Paint();
  if (!FRowMoving || !FMoveMarkerVisible) return;
  TPen* pen = Canvas()->Pen();
  const TColor color = pen->Color();
  const TPenMode mode = pen->Mode();
  const int width = pen->Width();
  pen->SetColor(clSilver);
  pen->SetMode(pmXor);
  pen->SetWidth(5);
  Canvas()->MoveTo(FMoveDrawnLeft, FMoveDrawnY);
  Canvas()->LineTo(FMoveDrawnRight, FMoveDrawnY);
  Canvas()->MoveTo(FMoveDrawnLeft, FMoveDrawnY - 5);
  Canvas()->LineTo(FMoveDrawnLeft, FMoveDrawnY + 5);
  pen->SetColor(color);
  pen->SetMode(mode);
  pen->SetWidth(width);
}

void TCustomDBGridEh::TrackRowMove(int Position, int Row, TPoint Point) {
  int level = -1;
  const int left = CalcRowMoveLineLeft(Row, Point, level);
  GridLayout layout;
  CalcLayout(layout);
  const GridAxisLayout& v = layout.Vert;
  const int top = TopDataOffset();
  const int rows = std::max(1, std::min(FDataRowCount, DataRowsShown()));
  if (Row == FMoveDestRow && Position >= v.FixedEnd && Position <= v.ScrollEnd && left == FMoveMarkerLeft) return;
  if (Row >= rows + top || Position > v.ScrollEnd) {
    // Below the rows: the view moves on two records a step.
    HideMoveMarker();
    FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
    FDataLink->MoveBy(1);
    Row = std::max(top, std::min(FDataRowCount, DataRowsShown()) + top - 1);
    Update();
  } else if (Row < top) {
    // Above them: one record a step.
    HideMoveMarker();
    FDataLink->MoveBy(-FDataLink->ActiveRecord());
    FDataLink->MoveBy(-1);
    Row = top;
    Update();
  }
  if (!MoveChosenRecords(Row - top, level, true)) {
    // The destination cannot take the records: the marker stays where it
    // was.
    if (!FMoveMarkerVisible) PaintMoveMarker(FMoveDrawnLeft, FMoveDrawnRight);
    return;
  }
  HideMoveMarker();
  FMoveDestRow = Row;
  FMoveDestLevel = level;
  PaintMoveMarker(left, ClientWidth());
  FMoveMarkerLeft = left;
}

void TCustomDBGridEh::RowMoveTimerStep() {
  if (!FRowMoving) return;
  POINT p{};
  GetCursorPos(&p);
  const TPoint c = ScreenToClient(TPoint{p.x, p.y});
  TrackRowMove(c.y, MouseCoord(c.x, c.y).Y, c);
}

void TCustomDBGridEh::FinishRowMove(int X, int Y, bool Accept) {
  if (HandleAllocated()) KillTimer(Handle(), RowMoveTimer);
  HideMoveMarker();
  FRowMoving = false;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (!Accept) return;
  (void)X;
  (void)Y;
  if (FMoveDestRow != FMoveSourceRow || FMoveDestLevel != FMoveSourceLevel)
    MoveChosenRecords(FMoveDestRow - TopDataOffset(), FMoveDestLevel, false);
}

bool TCustomDBGridEh::MoveChosenRecords(int DataRow, int TreeLevel, bool CheckOnly) {
  if (FBookmarks.Count() > 0) {
    TStringList list;
    for (int i = 0; i < FBookmarks.Count(); ++i) list.Add(FBookmarks.Items(i));
    return MoveRecordsTo(&list, DataRow, TreeLevel, CheckOnly);
  }
  TStringList list;
  list.Add(FMoveSourceBookmark);
  return MoveRecordsTo(&list, DataRow, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::MoveRecordsTo(TStrings* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly) {
  const int toRecNo = DataRowRecNo(DataRow);
  if (OnMoveRecords) return OnMoveRecords(this, BookmarkList, toRecNo, TreeLevel, CheckOnly);
  return MoveRecordsDefault(BookmarkList, toRecNo, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::MoveRecordsDefault(TStrings* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) {
  if (FMemTable) return FMemTable->MoveRecords(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
  // Otherwise the features registered for the dataset's class may move them
  // (none are registered for the datasets of this system: nothing moves).
  std::vector<TBookmark> bookmarks;
  for (int i = 0; i < BookmarkList->Count(); ++i) bookmarks.push_back(BookmarkList->Strings(i));
  return DBGridEhDataService()->MoveDraggedRecords(this, bookmarks, CheckOnly, ToRecNo);
}

void TCustomDBGridEh::WMCancelModeEh(TMessage& Message) {
  const BYTE state = MouseState();
  FPressCancelled = state == gsRowSizingEh || state == gsColSizingEh || state == gsRowMovingEh ||
                    state == gsColMovingEh || FTraceSizing || FInteraction == FrozenColSizing || FRowMoving;
  TCustomGridEh::Dispatch(Message);
  // A cancelled drag moves nothing.
  if (FRowMoving) FinishRowMove(-1, -1, false);
  FTitleDragPending = false;
  FSwapButtons = false;
  // A column sized live gets its width back.
  if (FTraceSizing) {
    const int dataCol = GridColToDataCol(FSizingIndex);
    if (FTraceStartWidth >= 0 && dataCol >= 0 && dataCol < FColumns->Count())
      FColumns->Items(dataCol)->SetWidth(FTraceStartWidth);
  }
  FTraceSizing = false;
  FTraceStartWidth = -1;
  if (FInteraction == FrozenColSizing) EndFrozenSizing(false);
  EndTracking();
  // A selection being dragged stops where it is.
  if (FInteraction != NoInteraction || FDataTracking) {
    FInteraction = NoInteraction;
    FDataTracking = false;
    StopAutoScroll();
  }
}
