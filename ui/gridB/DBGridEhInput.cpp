// The data grid's keyboard, mouse, wheel and scroll-bar input, its
// selection objects and bookmark lists, and tool tips for cut texts.
#include <algorithm>
#include <cstdlib>

#include "classes/Resources.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/PrViewEh.h"
#include "gridB/SupportEh.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {
// The window timer that ends an incremental search after its pause.
constexpr UINT_PTR SearchTimer = 2;
// The window timer that scrolls while a selection is dragged outside the
// data cells.
constexpr UINT_PTR AutoScrollTimer = 1;
// The lowest pixels of a title where a press selects the column.
constexpr int ColumnSelectZone = 7;

// The cursors that announce a selecting press: down onto a column's title,
// and along a row from the indicator (right, or left in right-to-left
// grids).
constexpr const char* kDownCursor[32] = {
    "   ###   ", "   #.#   ", "   #.#   ", "   #.#   ", "   #.#   ", "   #.#   ", "####.####", "#.......#",
    " #.....# ", "  #...#  ", "   #.#   ", "    #    ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", ""};
constexpr const char* kRightCursor[32] = {
    "      ##    ", "      #.#   ", "      #..#  ", "#######...# ", "#..........#", "#######...# ", "      #..#  ",
    "      #.#   ", "      ##    ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", ""};
constexpr const char* kLeftCursor[32] = {
    "    ##      ", "   #.#      ", "  #..#      ", " #...#######", "#..........#", " #...#######", "  #..#      ",
    "   #.#      ", "    ##      ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", ""};

struct SelectCursorResources {
  SelectCursorResources()
      : down(CursorResourceData(kDownCursor, 4, 11)),
        right(CursorResourceData(kRightCursor, 11, 4)),
        left(CursorResourceData(kLeftCursor, 0, 4)) {
    RegisterResource("DOWNCUREH", CursorResourceType, down.data(), down.size());
    RegisterResource("RIGHTCUREH", CursorResourceType, right.data(), right.size());
    RegisterResource("LEFTCUREH", CursorResourceType, left.data(), left.size());
  }
  std::vector<unsigned char> down, right, left;
};
const SelectCursorResources kSelectCursorResources;

}  // namespace

// ===========================================================================
// Bookmark lists

bool TBMListEh::Find(const TBookmark& Item, int& Index) const {
  // The same question again (painting asks it row by row) is answered
  // without comparing.
  if (FFoundIndex >= 0 && Item == FFoundKey) {
    Index = FFoundIndex;
    return FFoundResult;
  }
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareBookmarkStrings(FDataSet, FItems[static_cast<size_t>(mid)], Item);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  Index = lo;
  FFoundKey = Item;
  FFoundIndex = lo;
  FFoundResult = found;
  return found;
}

void TBMListEh::ListChanged() {
  FFoundKey.clear();
  FFoundIndex = -1;
  Changed();
}

TBookmark TBMListEh::CurrentBookmark() const {
  if (!FDataSet || !FDataSet->Active()) throw Exception("Cannot perform this operation on a closed dataset");
  return FDataSet->Bookmark();
}

bool TBMListEh::CurrentRowSelected() const {
  const TBookmark b = CurrentBookmark();
  int i = 0;
  return !FItems.empty() && Find(b, i);
}

void TBMListEh::SetCurrentRowSelected(bool Value) {
  const TBookmark b = CurrentBookmark();
  if (b.empty()) return;  // an empty dataset has no record to select
  int i = 0;
  const bool found = Find(b, i);
  if (found == Value) return;
  if (Value) FItems.insert(FItems.begin() + i, b);
  else FItems.erase(FItems.begin() + i);
  ListChanged();
}

void TBMListEh::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  ListChanged();
}

bool TBMListEh::Refresh() {
  if (!FDataSet || !FDataSet->Active()) return false;
  const size_t before = FItems.size();
  std::erase_if(FItems, [this](const TBookmark& b) { return !FDataSet->BookmarkValid(b); });
  if (FItems.size() == before) return false;
  ListChanged();
  return true;
}

void TBMListEh::DeleteRecords() {
  if (!FDataSet || !FDataSet->Active()) return;
  FDataSet->DisableControls();
  try {
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
      if (FDataSet->BookmarkValid(*it)) {
        FDataSet->GotoBookmark(*it);
        FDataSet->Delete();
      }
  } catch (...) {
    FDataSet->EnableControls();
    throw;
  }
  FDataSet->EnableControls();
  FItems.clear();
  ListChanged();
}

void TBookmarkListEh::Changed() {
  FGrid->Invalidate();
  if (FGrid->Selection()->SelectionType() == gstRecordBookmarks || Count() > 0) {
    if (Count() > 0) FGrid->Selection()->SetType(gstRecordBookmarks);
    FGrid->Selection()->UpdateState();
  }
  FGrid->SelectionChanged();
}

void TBookmarkListEh::SelectAll() {
  if (!FDataSet || !FDataSet->Active()) return;
  FItems.clear();
  const TBookmark saved = FDataSet->Bookmark();
  FDataSet->DisableControls();
  try {
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) FItems.push_back(FDataSet->Bookmark());
    FDataSet->GotoBookmark(saved);
  } catch (...) {
    FDataSet->EnableControls();
    throw;
  }
  FDataSet->EnableControls();
  std::sort(FItems.begin(), FItems.end(),
            [this](const TBookmark& a, const TBookmark& b) { return CompareBookmarkStrings(FDataSet, a, b) < 0; });
  ListChanged();
}

TGridRect TBookmarkListEh::SelectionRect() const {
  TGridRect r{-1, -1, -1, -1};
  TDataLink* link = FGrid->DataLink();
  if (!link->Active() || FItems.empty()) return r;
  const int saved = link->ActiveRecord();
  for (int i = 0; i < FGrid->DataRowsShown(); ++i) {
    link->SetActiveRecord(i);
    if (!CurrentRowSelected()) continue;
    const int row = FGrid->TopDataOffset() + i;
    if (r.Top < 0) r.Top = row;
    r.Bottom = row;
  }
  link->SetActiveRecord(saved);
  if (r.Top >= 0) {
    r.Left = FGrid->IndicatorOffset();
    r.Right = FGrid->ColCount() - 1;
  }
  return r;
}

// ===========================================================================
// Selection

TDBGridEhSelection::TDBGridEhSelection(TCustomDBGridEh* Grid) : FGrid(Grid), FRect(Grid), FColumns(Grid) {}

TBookmarkListEh* TDBGridEhSelection::Rows() const { return FGrid->SelectedRows(); }

void TDBGridEhSelection::SetType(TDBGridEhSelectionType Value) { FType = Value; }

void TDBGridEhSelection::Clear() {
  const TDBGridEhSelectionType kind = FType;
  FType = gstNon;
  switch (kind) {
    case gstRecordBookmarks:
      Rows()->Clear();
      break;
    case gstRectangle:
      FRect.Clear();
      break;
    case gstColumns:
      FColumns.Clear();
      FGrid->Invalidate();
      break;
    case gstAll:
      FGrid->Invalidate();
      break;
    default:
      return;
  }
  FType = gstNon;
  FGrid->SelectionChanged();
}

bool TDBGridEhSelection::CellIsSelected(int DataCol, const TBookmark& Bookmark) const {
  switch (FType) {
    case gstRecordBookmarks: {
      int i = 0;
      return Rows()->Find(Bookmark, i);
    }
    case gstRectangle:
      return DataCol >= 0 && FRect.CellInRect(DataCol, Bookmark);
    case gstColumns:
      return DataCol >= 0 && DataCol < FGrid->Columns()->Count() &&
             FColumns.IndexOf(FGrid->Columns()->Items(DataCol)) >= 0;
    case gstAll:
      return true;
    default:
      return false;
  }
}

void TDBGridEhSelection::SelectAll() {
  if (FType == gstAll) return;
  if (FType != gstNon) Clear();
  FType = gstAll;
  FGrid->Invalidate();
  FGrid->SelectionChanged();
}

void TDBGridEhSelection::UpdateState() {
  if ((FType == gstRecordBookmarks && Rows()->Count() == 0) || (FType == gstColumns && FColumns.Count() == 0)) {
    FType = gstNon;
    FGrid->Invalidate();
  }
}

void TDBGridEhSelection::LinkActive(bool Active) {
  Rows()->SetDataSet(Active ? FGrid->DataSet() : nullptr);
  if (FType != gstNon) Clear();
  Rows()->Clear();
}

void TDBGridEhSelectionRect::Select(int DataCol, const TBookmark& Bookmark, bool Extend) {
  TDBGridEhSelection* s = FGrid->Selection();
  if (s->SelectionType() != gstRectangle && s->SelectionType() != gstNon) s->Clear();
  if (!Extend || FAnchorBookmark.empty()) {
    FAnchorCol = DataCol;
    FAnchorBookmark = Bookmark;
  }
  FShiftCol = DataCol;
  FShiftBookmark = Bookmark;
  const bool single = FAnchorCol == FShiftCol && FAnchorBookmark == FShiftBookmark;
  s->SetType(single ? gstNon : gstRectangle);
  FGrid->Invalidate();
  FGrid->SelectionChanged();
}

void TDBGridEhSelectionRect::Clear() {
  FAnchorCol = FShiftCol = -1;
  FAnchorBookmark.clear();
  FShiftBookmark.clear();
  FGrid->Invalidate();
  FGrid->SelectionChanged();
}

void TDBGridEhSelectionRect::CheckState() const {
  if (FAnchorBookmark.empty() || FShiftBookmark.empty() || FAnchorCol < 0 || FShiftCol < 0)
    throw Exception("Error in TDBGridEhSelectionRect.GetBottomRow");
}

int TDBGridEhSelectionRect::RectLeftCol() const {
  CheckState();
  return std::min(FAnchorCol, FShiftCol);
}

int TDBGridEhSelectionRect::RectRightCol() const {
  CheckState();
  return std::max(FAnchorCol, FShiftCol);
}

TBookmark TDBGridEhSelectionRect::RectTopBookmark() const {
  CheckState();
  return CompareBookmarkStrings(FGrid->DataSet(), FAnchorBookmark, FShiftBookmark) <= 0 ? FAnchorBookmark
                                                                                         : FShiftBookmark;
}

TBookmark TDBGridEhSelectionRect::RectBottomBookmark() const {
  CheckState();
  return CompareBookmarkStrings(FGrid->DataSet(), FAnchorBookmark, FShiftBookmark) >= 0 ? FAnchorBookmark
                                                                                         : FShiftBookmark;
}

bool TDBGridEhSelectionRect::CellInRect(int DataCol, const TBookmark& Bookmark) const {
  if (FAnchorBookmark.empty() || FShiftBookmark.empty()) return false;
  if (DataCol < RectLeftCol() || DataCol > RectRightCol()) return false;
  TDataSet* ds = FGrid->DataSet();
  return CompareBookmarkStrings(ds, RectTopBookmark(), Bookmark) <= 0 &&
         CompareBookmarkStrings(ds, Bookmark, RectBottomBookmark()) <= 0;
}

void TDBGridEhSelectionCols::Clear() {
  TColumnsEhList::Clear();
  FShiftChanged.Clear();
  FAnchor = FShift = nullptr;
}

void TDBGridEhSelectionCols::Select(TColumnEh* Column, bool Add) {
  TDBGridEhSelection* s = FGrid->Selection();
  if (s->SelectionType() != gstColumns && s->SelectionType() != gstNon) s->Clear();
  if (!Add) Clear();
  if (IndexOf(Column) < 0) TColumnsEhList::Add(Column);
  FAnchor = FShift = Column;
  FShiftChanged.Clear();
  s->SetType(gstColumns);
  Refresh();
  FGrid->Invalidate();
  FGrid->SelectionChanged();
}

void TDBGridEhSelectionCols::ToggleColumn(TColumnEh* Column) {
  TDBGridEhSelection* s = FGrid->Selection();
  if (s->SelectionType() != gstColumns && s->SelectionType() != gstNon) s->Clear();
  if (IndexOf(Column) >= 0) Remove(Column);
  else TColumnsEhList::Add(Column);
  FAnchor = FShift = Column;
  FShiftChanged.Clear();
  s->SetType(Count() > 0 ? gstColumns : gstNon);
  Refresh();
  FGrid->Invalidate();
  FGrid->SelectionChanged();
}

void TDBGridEhSelectionCols::ExtendToColumn(TColumnEh* Column) {
  TDBGridEhSelection* s = FGrid->Selection();
  if (s->SelectionType() != gstColumns && s->SelectionType() != gstNon) s->Clear();
  if (!FAnchor) {
    Select(Column, true);
    return;
  }
  // Collection indexes of the anchor, of the last shift-click and of the
  // column clicked now. The walk goes from the last shift-click towards the
  // new one, adding (bringing columns to the anchor's state) when the range
  // grows and giving back earlier changes when it shrinks; crossing the
  // anchor turns the one into the other.
  const int a = FAnchor->Index();
  const int last = (FShift ? FShift : FAnchor)->Index();
  const int c = Column->Index();
  int from = c, to = c, step = 1, flip = -1;
  bool add = true;
  if (a < last) {
    if (c > last) {
      from = last;
      to = c;
    } else if (c < last) {
      from = last;
      step = -1;
      add = false;
      flip = c < a ? a : -1;
      to = flip >= 0 ? c : c + 1;
    }
  } else if (a > last) {
    if (c < last) {
      from = last;
      to = c;
      step = -1;
    } else if (c > last) {
      from = last;
      add = false;
      flip = c > a ? a : -1;
      to = flip >= 0 ? c : c - 1;
    }
  } else {
    from = a;
    step = c < a ? -1 : 1;
  }
  TDBGridColumnsEh* cols = FGrid->Columns();
  bool changed = false;
  for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
    if (i == flip) add = !add;
    if (i < 0 || i >= cols->Count()) continue;
    TColumnEh* col = cols->Items(i);
    const bool anchorSelected = IndexOf(FAnchor) >= 0;
    const bool selected = IndexOf(col) >= 0;
    const bool recorded = FShiftChanged.IndexOf(col) >= 0;
    if (add && anchorSelected) {
      if (selected || !col->Visible()) continue;
      TColumnsEhList::Add(col);
      if (!recorded) FShiftChanged.Add(col);
    } else if (add) {
      if (!selected || i == a) continue;
      Remove(col);
      if (!recorded) FShiftChanged.Add(col);
    } else if (anchorSelected) {
      if (!selected || i == a || !recorded) continue;
      Remove(col);
      FShiftChanged.Remove(col);
    } else {
      if (selected || !col->Visible() || !recorded) continue;
      TColumnsEhList::Add(col);
      FShiftChanged.Remove(col);
    }
    changed = true;
  }
  FShift = Column;
  s->SetType(Count() > 0 ? gstColumns : gstNon);
  Refresh();
  if (changed) {
    FGrid->Invalidate();
    FGrid->SelectionChanged();
  }
}

void TDBGridEhSelectionCols::Refresh() {
  TDBGridColumnsEh* cols = FGrid->Columns();
  auto gone = [cols](TColumnEh* c) {
    for (int i = 0; i < cols->Count(); ++i)
      if (cols->Items(i) == c) return false;
    return true;
  };
  std::erase_if(Raw(), gone);
  std::erase_if(FShiftChanged.Raw(), gone);
  std::sort(Raw().begin(), Raw().end(), [](TColumnEh* a, TColumnEh* b) { return a->Index() < b->Index(); });
  // An anchor toggled off stays the anchor; only a column that left the
  // grid stops being one.
  if (FAnchor && gone(FAnchor)) FAnchor = Count() ? Items(0) : nullptr;
  if (FShift && gone(FShift)) FShift = FAnchor;
}

void TCustomDBGridEh::SelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

// ===========================================================================
// Moving

bool TCustomDBGridEh::ColumnHasWidth(int DataCol) {
  TColumnEh* c = FColumns->Items(DataCol);
  const int col = DataColToGridCol(DataCol);
  return c->Visible() && (col < FullColCount() ? ColWidths(col) : c->Width()) >= 1;
}

void TCustomDBGridEh::MoveToColumn(int DataCol, bool Select, int Direction) {
  if (FColumns->Count() == 0) return;
  // A search ends and the editor's text goes into its field on every move,
  // also one that stays in the column.
  StopIncSearch();
  FDataLink->UpdateRecord();
  DataCol = std::clamp(DataCol, 0, FColumns->Count() - 1);
  const int count = FColumns->Count();
  if (Direction != 0) {
    while (DataCol >= 0 && DataCol < count && !ColumnHasWidth(DataCol)) DataCol += Direction;
    if (DataCol < 0 || DataCol >= count) return;
  } else if (!ColumnHasWidth(DataCol)) {
    int seen = -1;
    for (int d = 1; d < count && seen < 0; ++d) {
      if (DataCol + d < count && ColumnHasWidth(DataCol + d)) seen = DataCol + d;
      else if (DataCol - d >= 0 && ColumnHasWidth(DataCol - d)) seen = DataCol - d;
    }
    if (seen < 0) return;
    DataCol = seen;
  }
  const int col = DataColToGridCol(DataCol);
  if (col == FCurrent.X) return;
  // Selecting, a rectangle of cells grows from the current cell to the new
  // one.
  Select = Select && !FDBOptions.Contains(dgRowSelect) && FAllowedSelections.Contains(gstRectangle) &&
           FDataLink->Active() && !DataSet()->IsEmpty();
  if (Select && FSelection.SelectionType() != gstRectangle)
    FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), false);
  // The exit handler runs once: a move it makes itself does not run it
  // again, and takes the place of this one.
  if (!FInColExit) {
    const int before = FCurrent.X;
    FInColExit = true;
    try {
      if (OnColExit) OnColExit(this);
    } catch (...) {
      FInColExit = false;
      throw;
    }
    FInColExit = false;
    if (FCurrent.X != before) return;
  }
  FCurrent.X = FAnchor.X = col;
  ScrollCellIntoView(FCurrent);
  Invalidate();
  EditorCellMoved();
  ActivateColumnIme();
  if (OnColEnter) OnColEnter(this);
  if (Select) FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), true);
}

void TCustomDBGridEh::ApplyColumnIme() {
  ImeMode = FCreatedImeMode;
  ImeName = FCreatedImeName;
  if (TColumnEh* c = SelectedColumn()) {
    if (c->ImeModeHeld()) ImeMode = c->ImeMode();
    if (c->ImeNameHeld()) ImeName = c->ImeName();
  }
  if (FEditor) {
    FEditor->ImeMode = ImeMode;
    FEditor->ImeName = ImeName;
  }
}

void TCustomDBGridEh::ActivateColumnIme() { ApplyColumnIme(); }

void TCustomDBGridEh::WMImeStartCompositionEh(TMessage& Message) {
  ShowCellEditor();
  TCustomGridEh::Dispatch(Message);
}

void TCustomDBGridEh::WMSetFocusEh(TMessage& Message) {
  const HWND from = reinterpret_cast<HWND>(Message.WParam);
  if (!FEditor || !FEditor->HandleAllocated() || from != FEditor->Handle()) ApplyColumnIme();
  TCustomGridEh::Dispatch(Message);
}

// Away from the grid its input method is the screen's default one, which
// has no name here; the columns keep theirs, and the current column's comes
// back with the focus. There is no keyboard layout of the screen's to switch
// back to.
void TCustomDBGridEh::WMKillFocusEh(TMessage& Message) {
  ImeName = TImeName();
  ImeMode = imDontCare;
  TCustomGridEh::Dispatch(Message);
}

void TCustomDBGridEh::FocusFieldColumn(TField* Field) {
  for (int i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Items(i)->Field() == Field) MoveToColumn(i);
}

void TCustomDBGridEh::ListDataSetFields(std::vector<TField*>& List) {
  TDataSet* ds = DataSet();
  if (!ds) return;
  for (int i = 0; i < ds->Fields()->Count(); ++i) List.push_back(ds->Fields()->Fields(i));
}

void TCustomDBGridEh::ExtendRowSelection(bool Shift, int Distance) {
  TDataSet* ds = DataSet();
  if (!Shift || !FDBOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(gstRecordBookmarks)) {
    FDataLink->MoveBy(Distance);
    return;
  }
  // The rows from the anchor to the new current record are selected.
  if (FSelectionAnchor.empty() || FSelection.SelectionType() != gstRecordBookmarks) {
    if (FSelection.SelectionType() != gstRecordBookmarks) FSelection.Clear();
    FSelectionAnchor = ds->Bookmark();
    FBookmarks.SetCurrentRowSelected(true);
  }
  const int step = Distance > 0 ? 1 : -1;
  for (int i = 0; i != Distance; i += step) {
    const TBookmark before = ds->Bookmark();
    ds->MoveBy(step);
    if (ds->Bookmark() == before) break;
    // Moving back toward the anchor unselects the row left behind.
    const int oldSide = CompareBookmarkStrings(ds, before, FSelectionAnchor);
    if ((oldSide > 0 && step < 0) || (oldSide < 0 && step > 0)) {
      const TBookmark now = ds->Bookmark();
      ds->GotoBookmark(before);
      FBookmarks.SetCurrentRowSelected(false);
      ds->GotoBookmark(now);
    }
    FBookmarks.SetCurrentRowSelected(true);
  }
}

void TCustomDBGridEh::ExtendRectangleByRows(int Distance) {
  // The rectangle starts at the cell left when there is none yet.
  if (FSelection.SelectionType() != gstRectangle)
    FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), false);
  FDataLink->MoveBy(Distance);
  FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), true);
}

void TCustomDBGridEh::ClearSelectionOnMove() {
  if (FOptionsEh.Contains(dghClearSelection) && FSelection.SelectionType() != gstNon) FSelection.Clear();
  FSelectionAnchor.clear();
}

void TCustomDBGridEh::MoveRecord(int Distance, TShiftState Shift) {
  if (!FDataLink->Active()) return;
  if (Shift.Contains(ssShift) && FDBOptions.Contains(dgMultiSelect)) {
    ExtendRowSelection(true, Distance);
    return;
  }
  ClearSelectionOnMove();
  FDataLink->MoveBy(Distance);
}

// ===========================================================================
// Keyboard

void TCustomDBGridEh::WMGetDlgCodeEh(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FDBOptions.Contains(dgTabs) ? DLGC_WANTTAB : 0);
}

void TCustomDBGridEh::EnterFilterRowByKey(WORD& Key, TShiftState Shift) {
  if (Key != VK_UP || FilterRowCount() == 0 || !FDataLink->Active()) return;
  if (FDataLink->ActiveRecord() != 0 && !Shift.Contains(ssCtrl)) return;
  int dataCol = SelectedIndex();
  if (FDBOptions.Contains(dgRowSelect)) {
    // A grid without a current column goes back to the filter cell edited
    // last, or to the first filter cell in view when that one is not.
    const int visibleEnd = FirstScrollCol() + VisibleColCount();
    int start = DataColToGridCol(FFilterCol);
    const bool inView = FFilterCol >= 0 && start < ColCount() &&
                        ((start >= IndicatorOffset() && start < FixedCols()) ||
                         (start >= FirstScrollCol() && start < visibleEnd));
    if (!inView) start = FixedCols() > IndicatorOffset() ? IndicatorOffset() : FirstScrollCol();
    dataCol = -1;
    for (int c = start; c < ColCount() && dataCol < 0; ++c)
      if (ColumnFilterable(GridColToDataCol(c))) dataCol = GridColToDataCol(c);
  }
  BeginFilterEdit(dataCol);
  Key = 0;
}

void TCustomDBGridEh::KeyDown(WORD& Key, TShiftState Shift) {
  FTreeKeyChar = false;
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  EnterFilterRowByKey(Key, Shift);
  if (Key == 0 || !FDataLink->Active()) return;
  // A right-to-left grid shows its columns from the right: Left goes on to
  // the next column, Right back.
  if (UseRightToLeftAlignment() && (Key == VK_LEFT || Key == VK_RIGHT)) Key = Key == VK_LEFT ? VK_RIGHT : VK_LEFT;
  // Enter steps to the next cell as Tab does (backwards with Shift).
  if (Key == VK_RETURN && FOptionsEh.Contains(dghEnterAsTab) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
    Key = VK_TAB;
  TDataSet* ds = DataSet();
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool shift = Shift.Contains(ssShift);
  const bool multi = shift && FDBOptions.Contains(dgMultiSelect);
  const bool rowSelect = FDBOptions.Contains(dgRowSelect);
  const int page = std::max(1, FDataRowCount);
  if (ClipboardKey(Key, Shift)) {
    Key = 0;
    return;
  }
  // The library's key combinations (shared by every grid).
  const TShortCut pressed = ShortCut(Key, Shift);
  if (pressed == CopyPriorValueKey) {
    CopyValueFromPriorRecord();
    Key = 0;
    return;
  }
  if (pressed == IncSearchKey || pressed == FindDialogKey) {
    // The search key starts an incremental search without a pause; pressed
    // again, when it is also the find key, it ends the search and opens the
    // find dialog. The find key alone opens the dialog.
    if (pressed == IncSearchKey && FOptionsEh.Contains(dghIncSearch)) {
      if (FSearching && FOptionsEh.Contains(dghDialogFind) && FindDialogKey == IncSearchKey) {
        StopIncSearch();
        ShowFindDialog(String(), String(), FindDialogModal());
      } else {
        StartIncSearch(String(), -1, 2);
      }
    } else if (pressed == FindDialogKey && FOptionsEh.Contains(dghDialogFind)) {
      ShowFindDialog(String(), String(), FindDialogModal());
    }
    Key = 0;
    return;
  }
  if (pressed == IncSearchNextKey || pressed == IncSearchPriorKey) {
    if (!FSearching) return;
    StartIncSearch(String(), FSearchTimeout, pressed == IncSearchPriorKey ? 0 : 1);
    Key = 0;
    return;
  }
  if (ctrl) {
    switch (Key) {
      case 'A':
        if (EditActions.Contains(geaSelectAllEh) && CanSelectAll()) FSelection.SelectAll();
        break;
      case VK_HOME:
        if (multi) ExtendRowSelection(true, -(ds->RecNo() - 1));
        else {
          ClearSelectionOnMove();
          ds->First();
        }
        break;
      case VK_END:
        if (multi) ExtendRowSelection(true, ds->RecordCount() - ds->RecNo());
        else {
          ClearSelectionOnMove();
          ds->Last();
        }
        break;
      case VK_PRIOR:
      case VK_UP:
        MoveRecord(-FDataLink->ActiveRecord(), Shift);
        break;
      case VK_NEXT:
      case VK_DOWN:
        MoveRecord(DataRowsShown() - 1 - FDataLink->ActiveRecord(), Shift);
        break;
      // The first or last column that can be seen.
      case VK_LEFT:
        MoveToColumn(0, false, 1);
        break;
      case VK_RIGHT:
        MoveToColumn(FColumns->Count() - 1, false, -1);
        break;
      default:
        return;
    }
    Key = 0;
    return;
  }
  if (FSearching && Shift.Empty()) {
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2) {
      StopIncSearch();
      Key = 0;
      return;
    }
    if (Key == VK_BACK) {
      // The last character goes, with all its bytes.
      size_t n = FSearchText.size();
      while (n > 0 && (static_cast<unsigned char>(FSearchText[n - 1]) & 0xC0) == 0x80) --n;
      FSearchText.erase(n > 0 ? n - 1 : 0);
      InvalidateGridRow(this, FCurrent.Y);
      if (HandleAllocated() && FSearchTimeout >= 0) SetTimer(Handle(), SearchTimer, static_cast<UINT>(FSearchTimeout), nullptr);
      Key = 0;
      return;
    }
  }
  if (TreeNodeKey(Key)) {
    // The *, + or - the key makes toggles the node only; it is not typed.
    FTreeKeyChar = true;
    Key = 0;
    return;
  }
  // A new record nothing was typed into.
  const bool untouchedInsert = ds->State() == dsInsert && !ds->Modified() && !FDataLink->Modified();
  // One record down (Down, and Tab past the row's end): leaving an untouched
  // new record drops it, and going past the last record of an editable
  // grid adds one. One record up: an untouched new record at the end goes.
  auto stepDown = [&](TShiftState Moving) {
    if (untouchedInsert) {
      if (!ds->Eof()) ds->Cancel();
      return;
    }
    MoveRecord(1, Moving);
    if (ds->Eof() && ds->CanModify() && !FReadOnly && FDBOptions.Contains(dgEditing) &&
        AllowedOperations.Contains(alopAppendEh))
      ds->Append();
  };
  auto stepUp = [&](TShiftState Moving) {
    if (untouchedInsert && ds->Eof()) ds->Cancel();
    else MoveRecord(-1, Moving);
  };
  switch (Key) {
    case VK_UP:
      stepUp(Shift);
      break;
    case VK_DOWN:
      stepDown(Shift);
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      const int distance = Key == VK_NEXT ? page : -page;
      if (Key == VK_NEXT) FetchPageAhead();
      // Shift in a cell-selecting grid grows the rectangle by a page.
      if (multi && !rowSelect && FAllowedSelections.Contains(gstRectangle) && !ds->IsEmpty())
        ExtendRectangleByRows(distance);
      else MoveRecord(distance, Shift);
      break;
    }
    case VK_HOME:
    case VK_END: {
      const bool toEnd = Key == VK_END;
      if (FVisibleColumns.Count() > 1 && !rowSelect) {
        // Columns narrower than a pixel are passed over, inwards.
        MoveToColumn(toEnd ? FVisibleColumns.Items(FVisibleColumns.Count() - 1)->Index()
                           : FVisibleColumns.Items(0)->Index(),
                     multi, toEnd ? -1 : 1);
      } else if (multi) {
        ExtendRowSelection(true, toEnd ? ds->RecordCount() - ds->RecNo() : -(ds->RecNo() - 1));
      } else {
        ClearSelectionOnMove();
        if (toEnd) ds->Last();
        else ds->First();
      }
      break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = Key == VK_RIGHT ? 1 : -1;
      if (rowSelect) {
        // A row-selecting grid scrolls its columns.
        const int first = FTopLeft.X + step;
        if (first >= FixedCols() && first < ColCount()) SetTopLeftCell(first, FTopLeft.Y);
        break;
      }
      // Shift in a grid that selects extends a rectangle of cells.
      const bool extend = multi && FAllowedSelections.Contains(gstRectangle);
      if (!extend) ClearSelectionOnMove();
      // Hidden columns and columns narrower than a pixel are passed over.
      const int c = SelectedIndex() + step;
      if (c >= 0 && c < FColumns->Count()) MoveToColumn(c, extend, step);
      break;
    }
    case VK_TAB: {
      if (Shift.Contains(ssAlt)) return;
      ClearSelectionOnMove();
      // Tab goes to the next column that is a tab stop, past the row's
      // end into the next record (backwards with Shift); without any tab
      // stop it comes round to the same column of the next record.
      const int step = shift ? -1 : 1;
      const int n = FColumns->Count(), ind = IndicatorOffset();
      auto tabStop = [&](int c) { return ind + c < FullColCount() && ColTabStops(ind + c) != 0 && ColumnHasWidth(c); };
      bool any = false;
      for (int i = 0; i < n && !any; ++i) any = tabStop(i);
      if (!any) {
        if (step > 0) stepDown(TShiftState());
        else stepUp(TShiftState());
        break;
      }
      int c = SelectedIndex() + step;
      while (c >= 0 && c < n && !tabStop(c)) c += step;
      if (c >= 0 && c < n) MoveToColumn(c);
      else if (step > 0) {
        // Past the last record this appends one, as Down does.
        stepDown(TShiftState());
        c = 0;
        while (!tabStop(c)) ++c;
        MoveToColumn(c);
      } else if (!ds->Bof() || (untouchedInsert && ds->Eof())) {
        stepUp(TShiftState());
        c = n - 1;
        while (!tabStop(c)) --c;
        MoveToColumn(c);
      }
      break;
    }
    case VK_ESCAPE: {
      // The first Escape takes back the cell's edit, the next one the
      // record's.
      FDataLink->ResetEdit();
      FSelection.Clear();
      if (!FDBOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
      // A column or row being sized or moved, or records being dragged,
      // stay as they were: the release that follows does nothing.
      const BYTE state = MouseState();
      if (state == gsRowSizingEh || state == gsColSizingEh || state == gsColMovingEh || FTraceSizing ||
          FInteraction == FrozenColSizing || FRowMoving)
        Perform(WM_CANCELMODE, 0, 0);
      break;
    }
    case VK_F2:
      if (Shift.Empty()) SetEditorShown(true);
      break;
    case VK_DELETE: {
      // Delete empties a check box or an image cell whose field may be
      // empty.
      TColumnEh* c = SelectedColumn();
      if (!Shift.Empty() || rowSelect || !c) return;
      const TColumnKindEh kind = c->ColumnKind();
      TField* f = c->Field();
      if ((kind != ckCheckbox && kind != ckImages) || !f || f->Required) return;
      if (c->CanEditValue(true)) c->WriteCellValue(String(), Null(), false);
      break;
    }
    case VK_INSERT:
      if (Shift.Empty() && ds->CanModify() && !FReadOnly && FDBOptions.Contains(dgEditing)) {
        FSelection.Clear();
        if (AllowedOperations.Contains(alopInsertEh)) ds->Insert();
        else if (AllowedOperations.Contains(alopAppendEh)) ds->Append();
      }
      break;
    default:
      return;
  }
  Key = 0;
}

// ===========================================================================
// Incremental search

namespace {
// The length of the UTF-8 character that starts with Lead.
size_t Utf8Length(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  if ((Lead & 0xE0) == 0xC0) return 2;
  if ((Lead & 0xF0) == 0xE0) return 3;
  return 4;
}
}  // namespace

bool TCustomDBGridEh::FindInColumn(const String& Text, int Direction, TBookmark& Found) {
  TColumnEh* c = SelectedColumn();
  TDataSet* ds = DataSet();
  if (!c || !c->Field() || !ds || ds->IsEmpty()) return false;
  const TBookmark start = ds->Bookmark();
  const int step = Direction == 0 ? -1 : 1;
  bool found = false;
  ds->DisableControls();
  try {
    bool moved = true;
    if (Direction == 2) ds->First();
    else moved = ds->MoveBy(step) != 0;
    while (moved) {
      if (AnsiStartsText(Text, c->DisplayText())) {
        found = true;
        Found = ds->Bookmark();
        break;
      }
      moved = ds->MoveBy(step) != 0;
    }
    ds->GotoBookmark(start);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  return found;
}

void TCustomDBGridEh::StartIncSearch(const String& Text, int Timeout, int Direction) {
  if (!FDataLink->Active()) return;
  // The search's own moves do not end it.
  FSearchStep = true;
  struct StepDone {
    bool& f;
    ~StepDone() { f = false; }
  } stepDone{FSearchStep};
  String next = FSearchText + Text;
  if (!next.empty() && FindTextInColumn(next, Direction)) {
    // The search text takes the letter case of the data.
    const String shown = SelectedColumn()->DisplayText();
    next = shown.substr(0, std::min(next.size(), shown.size()));
  } else {
    next = FSearchText;
  }
  // The editor would hide the matched text.
  CloseEditor();
  FSearching = true;
  FSearchText = next;
  FSearchTimeout = Timeout;
  InvalidateGridRow(this, FCurrent.Y);
  if (HandleAllocated()) {
    KillTimer(Handle(), SearchTimer);
    if (Timeout >= 0) SetTimer(Handle(), SearchTimer, static_cast<UINT>(Timeout), nullptr);
  }
}

void TCustomDBGridEh::ShowFindDialog(const String& Text, const String& FieldName, bool Modal) {
  DBGridEhDataService()->ShowFindDialog(this, Text, Modal, FieldName);
}

void TCustomDBGridEh::StopIncSearch() {
  if (HandleAllocated()) KillTimer(Handle(), SearchTimer);
  if (!FSearching && FSearchText.empty()) return;
  FSearching = false;
  FSearchText.clear();
  InvalidateGridRow(this, FCurrent.Y);
  // A grid that always shows its editor shows it again.
  if (EditorAllowedNow() && HandleAllocated()) ShowCellEditor();
}

void TCustomDBGridEh::PaintIncSearchText(const TRect& Cell, TColumnEh* Column, const String& CellText,
                                         TAlignment Alignment) {
  TRect r = Cell;
  TCustomImageList* images = Column->ImageList();
  if (images && Column->ShowImageAndText() && Column->ColumnKind() != ckCheckbox)
    r.left = std::min(r.right, r.left + images->Width() + 4);
  // The margins and the side the cell's text has (see WriteCellText).
  const bool wrap = Column->WordWrap() && FWordWrapAllowed;
  const bool rtlAligned = Column->RightToLeftAligned();
  int leftMargin = 2, rightMargin = Alignment == taRightJustify && !wrap ? 3 : 2;
  if (rtlAligned != FMirrored) std::swap(leftMargin, rightMargin);
  r.left += leftMargin;
  r.right -= rightMargin;
  TAlignment drawn = Alignment;
  if (rtlAligned && Alignment != taCenter) drawn = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  // Right-aligned or centred, the rest of the cell's text after the search
  // text takes its room at the end: the search text starts where the
  // cell's text does.
  const int searchWidth = MeasureTextWidth(Canvas(), FSearchText);
  const String rest = CellText.size() > FSearchText.size() ? CellText.substr(FSearchText.size()) : String();
  const int textWidth = searchWidth + (rest.empty() ? 0 : MeasureTextWidth(Canvas(), rest));
  const int room = r.right - r.left;
  int offset = drawn == taRightJustify ? room - textWidth : drawn == taCenter ? (room - textWidth) / 2 : 0;
  offset = std::max(0, offset);
  // A mirrored canvas counts from its other side.
  const int x = FMirrored ? r.right - offset - searchWidth : r.left + offset;
  // A box just wide enough for the search text with its margins.
  const TRect box{x - 2, Cell.top, std::min(static_cast<int>(Cell.right), x + searchWidth + 2), Cell.bottom};
  if (box.right <= box.left) return;
  Canvas()->Brush()->SetColor(IncSearchColor);
  Canvas()->Font()->SetColor(IncSearchTextColor);
  WriteCellText(box, FSearchText, taLeftJustify, Column->Layout(), false, false, Column);
}

void TCustomDBGridEh::WMTimerEh(TMessage& Message) {
  if (Message.WParam == SearchTimer) {
    StopIncSearch();
    return;
  }
  if (Message.WParam == RowMoveTimer) {
    RowMoveTimerStep();
    return;
  }
  if (Message.WParam == AutoScrollTimer && (FInteraction != NoInteraction || FDataTracking)) {
    AutoScrollStep();
    return;
  }
  WMTimer(Message);
}

void TCustomDBGridEh::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
  // Enter has moved on as Tab: its character does nothing more.
  if (Key == '\r' && FOptionsEh.Contains(dghEnterAsTab)) Key = '\t';
  // Enter writes the cell's edit into its field; an error keeps the editor.
  if (Key == '\r' && !FDBOptions.Contains(dgAlwaysShowEditor)) FDataLink->UpdateRecord();
  // Enter opens or closes the editor of an editing grid (OnKeyPress has
  // already run).
  if (Key == '\r' && FOptions.Contains(goEditing) && !FOptions.Contains(goAlwaysShowEditor)) {
    if (EditorShown()) CloseEditor();
    else OpenEditor();
    Key = 0;
  }
  const unsigned char ch = static_cast<unsigned char>(Key);
  // Typing searches the current column when it cannot be edited.
  if (ch >= 32 && CharSearches() && FDataLink->Active() && DataSet()->State() == dsBrowse) {
    FPendingKey += Key;
    Key = 0;
    if (FPendingKey.size() < Utf8Length(static_cast<unsigned char>(FPendingKey[0]))) return;
    const String text = FPendingKey;
    FPendingKey.clear();
    // A running search keeps its pause (none for one started by the key);
    // typing starts one with the default pause.
    StartIncSearch(text, FSearching ? FSearchTimeout : IncSearchTimeOut, 2);
    return;
  }
  // Space steps a check-box or image cell (backwards with Shift).
  TColumnEh* c = SelectedColumn();
  if (Key == ' ' && c && (c->ColumnKind() == ckCheckbox || c->ColumnKind() == ckImages) &&
      !FDBOptions.Contains(dgRowSelect) && FDataLink->Active()) {
    c->StepValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    Key = 0;
  }
}

// ===========================================================================
// Mouse

bool TCustomDBGridEh::CanSelectCell(int Col, int Row) {
  (void)Row;
  return Col >= IndicatorOffset();
}

void TCustomDBGridEh::DetectSizingState(int X, int Y, const GridLayout& Layout, BYTE& State, int& Index, int& Pos,
                                        int& Offset) {
  TCustomGridEh::DetectSizingState(X, Y, Layout, State, Index, Pos, Offset);
  // Rows are sized in the indicator only, not in frozen data columns.
  if (State == gsRowSizingEh) {
    const int indicatorEnd = IndicatorOffset() > 0 ? CellBounds(0, Index).right : 0;
    const int x = RightToLeft() ? ClientWidth() - X : X;
    if (x >= indicatorEnd) {
      State = gsNormalEh;
      Index = -1;
    }
  }
}

BYTE TCustomDBGridEh::SizingStateAt(int X, int Y, int& Index, int& Offset) {
  GridLayout layout;
  CalcLayout(layout);
  BYTE state = gsNormalEh;
  int pos = 0;
  Index = -1;
  Offset = 0;
  DetectSizingState(X, Y, layout, state, Index, pos, Offset);
  return state;
}

bool TCustomDBGridEh::OnSizingBorder(int X, int Y) {
  int index, offset;
  return SizingStateAt(X, Y, index, offset) != gsNormalEh;
}

bool TCustomDBGridEh::TakeFocus() {
  bool result = true;
  if (TakeFocusOnClick && CanFocus() && !Designing()) {
    SetFocus();
    auto focusedHere = [this] { return Focused() || (FEditor && FEditor->Focused()); };
    result = focusedHere();
    // An MDI frame may keep the focus on its client: the grid's window is
    // focused directly.
    if (!result && Screen->ActiveForm() && Screen->ActiveForm()->FormStyle() == fsMDIForm) {
      ::SetFocus(Handle());
      result = focusedHere();
    }
  }
  // A press while the filter row is edited keeps the focus in its editor.
  if (!result && FFilterEdit && FFilterEdit->Focused()) result = true;
  return result;
}

void TCustomDBGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A right press captures the mouse until its release.
  if (Button == mbRight) SetCaptureControl(this);
  FPressedCheckCell = TGridCoord{-1, -1};
  FPressCancelled = false;
  // The focus went elsewhere (the focused control kept it): the press does
  // nothing more.
  if (!TakeFocus()) return;
  if (Shift.Contains(ssDouble)) {
    // A double click on a check box or image of a column that asks for it
    // steps the value (back with Shift).
    const TGridCoord at = MouseCoord(X, Y);
    const int dataCol = GridColToDataCol(at.X), dataRow = at.Y - TopDataOffset();
    if (Button == mbLeft && FDataLink->Active() && at.X >= IndicatorOffset() && dataCol < FColumns->Count() &&
        dataRow >= 0 && dataRow < DataRowsShown() && !FColumnFitted) {
      TColumnEh* c = FColumns->Items(dataCol);
      const TColumnKindEh kind = c->ColumnKind();
      if ((kind == ckCheckbox || kind == ckImages) && c->DblClickNextVal()) c->StepValue(Shift.Contains(ssShift) ? -1 : 1);
    }
    FColumnFitted = false;
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  const int top = TopDataOffset();
  if (FFilterEditing && cell.Y >= top) EndFilterEdit();
  int frozenOffset = 0, frozenPos = 0, frozenIndex = -1;
  if (Button == mbLeft && HitFrozenDivider(X, Y, frozenOffset, frozenPos, frozenIndex)) {
    // The right border of a frozen column: sized by this grid, live or with
    // a dotted line.
    FDataLink->UpdateRecord();
    FSizingIndex = frozenIndex;
    FSizingOffset = frozenOffset;
    FSizingPos = frozenPos;
    if (FOptionsEh.Contains(dghTraceColSizing)) {
      FTraceSizing = true;
      const int dataCol = GridColToDataCol(frozenIndex);
      FTraceStartWidth = dataCol >= 0 && dataCol < FColumns->Count() ? FColumns->Items(dataCol)->Width() : -1;
    } else {
      FInteraction = FrozenColSizing;
      PaintSizingLine();
    }
    SetCaptureControl(this);
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbLeft && FOptionsEh.Contains(dghTraceColSizing) && StartTraceSizing(X, Y)) {
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbLeft && OnSizingBorder(X, Y)) {
    // Sizing a column or a row is the base grid's.
    FDataLink->UpdateRecord();
    TCustomGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (FilterMouseDown(Button, X, Y)) return;
  const bool inTitle = cell.Y >= 0 && cell.Y < top;
  const bool inFooter = cell.Y >= RowCount();
  // Sizing a column over a title border goes to the base grid.
  if (cell.X < 0 || cell.Y < 0 || inFooter) {
    TCustomGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (inTitle) {
    const int dataCol = GridColToDataCol(cell.X);
    // With column resizing a right press on a data column's title is taken
    // as a left one, so that dragging a title with the right button moves
    // its column. A press on a sizing border stays a right press.
    if (Button == mbRight && dataCol >= 0 && FDBOptions.Contains(dgColumnResize) && !Designing() &&
        !OnSizingBorder(X, Y)) {
      FSwapButtons = true;
      Button = mbLeft;
    }
    if (dataCol < 0 && Button == mbLeft && FDBOptions.Contains(dgMultiSelect) && FDataLink->Active() &&
        FAllowedSelections.Contains(gstAll)) {
      // The top-left cell selects everything, or drops the selection.
      if (FSelection.SelectionType() != gstNon) FSelection.Clear();
      else FSelection.SelectAll();
      return;
    }
    if (Button == mbLeft && InColumnSelectZone(X, Y)) {
      // Columns are selected by the lower edge of their titles; dragging
      // along the titles extends the selection.
      TColumnEh* c = FColumns->Items(dataCol);
      FInteraction = ColSelecting;
      FMouseMovePos = Point(X, Y);
      SetCaptureControl(this);
      RestartAutoScroll(60);
      if (Shift.Contains(ssShift)) FSelection.Columns()->ExtendToColumn(c);
      else if (Shift.Contains(ssCtrl)) FSelection.Columns()->ToggleColumn(c);
      else FSelection.Columns()->Select(c, false);
      Invalidate();
      TControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    TCustomGridEh::MouseDown(Button, Shift, X, Y);
    // A left press on a data column's title may still become a column drag.
    if (MouseState() == gsNormalEh && dataCol >= 0 && Button == mbLeft && FOptions.Contains(goColMoving) &&
        !Designing()) {
      FTitleDragPending = true;
      FTitlePressPos = Point(X, Y);
      SetCaptureControl(this);
    }
    if (MouseState() == gsNormalEh && TitleButtonMouseDown(dataCol, Button, X, Y)) return;
    if (MouseState() == gsNormalEh && dataCol >= 0 && Button == mbLeft && FDBOptions.Contains(dgMultiSelect) &&
        FAllowedSelections.Contains(gstColumns) && Shift.Contains(ssAlt)) {
      TColumnEh* c = FColumns->Items(dataCol);
      if (Shift.Contains(ssShift)) FSelection.Columns()->ExtendToColumn(c);
      else if (Shift.Contains(ssCtrl)) FSelection.Columns()->ToggleColumn(c);
      else FSelection.Columns()->Select(c, false);
    }
    return;
  }
  if (!FDataLink->Active()) {
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const int dataRow = cell.Y - top;
  if (dataRow >= DataRowsShown() || TryStartRowMove(X, Y, false) || TreeNodeClick(X, Y, false)) {
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const bool indicator = cell.X < IndicatorOffset();
  const bool multi = FDBOptions.Contains(dgMultiSelect);
  const TBookmark oldBookmark = DataSet()->Bookmark();
  const int oldDataCol = SelectedIndex();
  // A second press on the current cell opens the editor.
  const bool currentCell =
      !indicator && dataRow == FDataLink->ActiveRecord() && GridColToDataCol(cell.X) == oldDataCol;
  // A press on the edit buttons that a cell always shows opens the editor
  // and presses the editor's button there.
  bool onButtons = false;
  if (!indicator && Button == mbLeft) {
    TColumnEh* c = FColumns->Items(GridColToDataCol(cell.X));
    onButtons =
        c->AlwaysShowEditButton() && c->EditButtonAt(CellBounds(cell.X, cell.Y), X, Y, RightToLeft()) != -2;
  }
  const bool rowMode = multi && FAllowedSelections.Contains(gstRecordBookmarks) &&
                       (FDBOptions.Contains(dgRowSelect) || indicator || !FAllowedSelections.Contains(gstRectangle));
  if (rowMode && Shift.Contains(ssShift) && dataRow != CurrentDataRow()) {
    ExtendRowSelection(true, dataRow - CurrentDataRow());
  } else {
    FDataLink->MoveBy(dataRow - CurrentDataRow());
    if (!indicator) MoveToColumn(GridColToDataCol(cell.X));
    if (FAutoDrag && Button == mbLeft && !Shift.Contains(ssShift) && !indicator &&
        CellIsSelected(SelectedIndex(), DataSet()->Bookmark())) {
      // A press on a selected cell keeps the selection: the next move drags
      // the selected cells.
      FSelectedCellPressed = true;
    } else if (Button == mbLeft) {
      if (rowMode) {
        if (Shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection)) {
          if (FSelection.SelectionType() != gstRecordBookmarks && FSelection.SelectionType() != gstNon)
            FSelection.Clear();
          FBookmarks.SetCurrentRowSelected(!FBookmarks.CurrentRowSelected());
        } else {
          FSelection.Clear();
          FBookmarks.SetCurrentRowSelected(true);
        }
        FSelectionAnchor = DataSet()->Bookmark();
        // Dragging on goes on selecting the rows passed over.
        FInteraction = RowSelecting;
        FMouseMovePos = Point(X, Y);
        SetCaptureControl(this);
      } else if (multi && FAllowedSelections.Contains(gstRectangle) && !indicator) {
        if (Shift.Contains(ssShift)) {
          if (FSelection.SelectionType() != gstRectangle) FSelection.Rect()->Select(oldDataCol, oldBookmark, false);
          FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), true);
        } else {
          ClearSelectionOnMove();
          FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), false);
          FInteraction = RectSelecting;
          FMouseMovePos = Point(X, Y);
          SetCaptureControl(this);
        }
      } else {
        ClearSelectionOnMove();
      }
    }
  }
  // A left press on a check box or an image is remembered: its release
  // steps the value.
  if (!indicator && Button == mbLeft) {
    const TColumnKindEh kind = FColumns->Items(GridColToDataCol(cell.X))->ColumnKind();
    if (kind == ckCheckbox || kind == ckImages) FPressedCheckCell = cell;
  }
  if ((currentCell || onButtons) && Button == mbLeft && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
      FDBOptions.Contains(dgEditing)) {
    ShowCellEditor();
    if (onButtons && FEditor && EditorShown()) {
      // The editor now lies over the cell: the press goes on to the control
      // under the mouse, the editor's button.
      EndTracking();
      if (GetCaptureControl() == this) SetCaptureControl(nullptr);
      const TPoint sp = ClientToScreen(TPoint{X, Y});
      if (HWND target = WindowFromPoint(POINT{sp.x, sp.y}); target && target != Handle()) {
        POINT cp{sp.x, sp.y};
        ::ScreenToClient(target, &cp);
        SendMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cp.x, cp.y));
      }
    }
  } else if (Button == mbLeft && !indicator && FInteraction == NoInteraction && !FSelectedCellPressed &&
             !(multi && FDBOptions.Contains(dgRowSelect))) {
    // Dragging on moves the current cell with the mouse.
    FDataTracking = true;
    FMouseMovePos = Point(X, Y);
    SetCaptureControl(this);
  }
  TControl::MouseDown(Button, Shift, X, Y);
}

// The base grid starts moving a column only when a title press is handed to
// it after the mouse moved; a press that stays put remains a title click.
bool TCustomDBGridEh::StartColumnDrag(int& /*Origin*/, int& /*Target*/, TPoint /*Point*/) {
  return FStartingColumnDrag;
}

void TCustomDBGridEh::StartTitleDrag() {
  FTitleDragPending = false;
  // A tracked title button comes up without a click.
  EndTracking();
  SetCaptureControl(this);
  struct Starting {
    bool& flag;
    ~Starting() { flag = false; }
  } starting{FStartingColumnDrag};
  FStartingColumnDrag = true;
  // The marker of the column's new place is drawn in silver.
  MovingMarkColor = clSilver;
  TCustomGridEh::MouseDown(mbLeft, TShiftState(), FTitlePressPos.x, FTitlePressPos.y);
}

void TCustomDBGridEh::AfterColumnMove(int From, int To) {
  const int from = GridColToDataCol(From), to = GridColToDataCol(To);
  // The filter editor stays where it is until the columns are in order.
  FSTFilter->BeginUpdate();
  try {
    FColumns->Items(from)->SetIndex(to);
    if (OnColumnMoved) OnColumnMoved(this, from, to);
  } catch (...) {
    FSTFilter->EndUpdate();
    throw;
  }
  FSTFilter->EndUpdate();
  // The filter cell being edited stays with its column.
  if (FFilterCol >= 0) FFilterCol = IndexAfterMove(FFilterCol, from, to);
  PlaceFilterEditor(false);
}

void TCustomDBGridEh::WndProc(TMessage& Message) {
  // A grid dragged automatically that selects several records handles a
  // press itself: a press on a selected cell starts the drag on the next
  // move, any other press selects.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && DragMode() == dmAutomatic &&
      FDBOptions.Contains(dgMultiSelect) && !Designing()) {
    struct Restore {
      TCustomDBGridEh* g;
      ~Restore() {
        g->SetDragMode(dmAutomatic);
        g->FAutoDrag = false;
      }
    } restore{this};
    SetDragMode(dmManual);
    FAutoDrag = true;
    TCustomGridEh::WndProc(Message);
    return;
  }
  TCustomGridEh::WndProc(Message);
}

bool TCustomDBGridEh::HitFrozenDivider(int X, int Y, int& Offset, int& Position, int& Index) {
  TGridOptions options = FOptions;
  if (Designing()) options = options + DesignTimeOptions;
  if (!options.Contains(goColSizing) || FixedCols() <= IndicatorOffset() || TitleRowCount() == 0) return false;
  if (Y < 0 || Y >= CellBounds(IndicatorOffset(), 0).bottom) return false;
  GridLayout layout;
  CalcLayout(layout);
  const int line = layout.Horz.LineWidth;
  const int back = line > 6 ? 0 : (7 - line) / 2;
  const int range = std::max(line, 7);
  const int client = ClientWidth();
  int pos = CellBounds(IndicatorOffset(), 0).left;
  for (int c = IndicatorOffset(); c < FixedCols(); ++c) {
    const int end = pos + ColWidths(c);
    if (end > client) {
      // A frozen column past the right edge is sized from that edge.
      if (layout.Horz.ScrollEnd >= client - line && X >= client - range && X <= client) {
        Index = c;
        Position = client;
        Offset = client - X;
        return true;
      }
      return false;
    }
    if (X >= end - back && X < end - back + range) {
      Index = c;
      Position = end;
      Offset = end - X;
      return true;
    }
    pos = end + line;
  }
  return false;
}

void TCustomDBGridEh::PaintSizingLine() {
  if (HandleAllocated()) XorLine(Canvas(), FSizingPos, 0, FSizingPos, ClientHeight(), 1, clWhite);
}

void TCustomDBGridEh::EndFrozenSizing(bool Apply) {
  PaintSizingLine();
  FInteraction = NoInteraction;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  const int dataCol = GridColToDataCol(FSizingIndex);
  if (!Apply || dataCol < 0 || dataCol >= FColumns->Count()) return;
  const int width = FSizingPos - CellBounds(FSizingIndex, 0).left;
  if (width > 1) FColumns->Items(dataCol)->SetWidth(width);
}

bool TCustomDBGridEh::StartTraceSizing(int X, int Y) {
  int index, offset;
  if (SizingStateAt(X, Y, index, offset) != gsColSizingEh) return false;
  // The edit in progress goes into its field before the columns change.
  FDataLink->UpdateRecord();
  FTraceSizing = true;
  FSizingIndex = index;
  FSizingOffset = offset;
  const int dataCol = GridColToDataCol(index);
  FTraceStartWidth = dataCol >= 0 && dataCol < FColumns->Count() ? FColumns->Items(dataCol)->Width() : -1;
  SetCaptureControl(this);
  return true;
}

void TCustomDBGridEh::TraceSizingTo(int X) {
  const int dataCol = GridColToDataCol(FSizingIndex);
  if (dataCol < 0 || dataCol >= FColumns->Count()) return;
  const TRect r = CellBounds(FSizingIndex, 0);
  // The column's right border follows the mouse.
  const int pos = RightToLeft() ? ClientWidth() - (X + FSizingOffset) : X + FSizingOffset;
  const int left = RightToLeft() ? ClientWidth() - r.right : r.left;
  TColumnEh* column = FColumns->Items(dataCol);
  const int width = std::max(1, pos - left);
  if (FAutoFitColWidths && !Designing() && width > column->Width()) {
    // Fitted columns share the client width: a growth that would leave a
    // column to the right less than a pixel is refused.
    const int line = FDBOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    int after = 0;
    for (int i = dataCol + 1; i < FColumns->Count(); ++i)
      if (FColumns->Items(i)->Visible()) ++after;
    if (left + width + line + after * (1 + line) > ClientWidth()) return;
  }
  column->SetWidth(width);
}

void TCustomDBGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  if (FTraceSizing) {
    TraceSizingTo(X);
    TControl::MouseMove(Shift, X, Y);
    return;
  }
  if (FInteraction == FrozenColSizing) {
    PaintSizingLine();
    FSizingPos = X + FSizingOffset;
    PaintSizingLine();
    TControl::MouseMove(Shift, X, Y);
    return;
  }
  if (FSelectedCellPressed) {
    // The drag starts at once, with the grid's DragCursor.
    FSelectedCellPressed = false;
    BeginDrag(true);
    return;
  }
  TrackTitleButton(X, Y);
  if (FTitleDragPending && std::abs(X - FTitlePressPos.x) > TitleDragThreshold) StartTitleDrag();
  if (FRowMoving) {
    const int row = MouseCoord(X, Y).Y;
    if (row >= FixedRows() && row <= TopDataOffset() + DataRowsShown()) TrackRowMove(Y, row, Point(X, Y));
    TControl::MouseMove(Shift, X, Y);
    return;
  }
  if (FInteraction == NoInteraction && !FDataTracking) {
    TCustomGridEh::MouseMove(Shift, X, Y);
    return;
  }
  FMouseMovePos = Point(X, Y);
  GridLayout l;
  CalcLayout(l);
  if (FInteraction == ColSelecting) {
    // Past the data columns the grid scrolls; over a column the selection
    // reaches it.
    const TGridCoord cell = MouseCoord(X, Y);
    if (X < l.Horz.FixedEnd || X >= l.Horz.ScrollEnd || cell.X < IndicatorOffset()) {
      AutoScrollStep();
    } else {
      StopAutoScroll();
      FSelection.Columns()->ExtendToColumn(FColumns->Items(GridColToDataCol(cell.X)));
    }
    TControl::MouseMove(Shift, X, Y);
    return;
  }
  // The row (and for rectangles the cell) nearest to the mouse inside the
  // data cells becomes the selection's other end.
  const int cx = std::clamp(X, l.Horz.FixedEnd, std::max(l.Horz.FixedEnd, l.Horz.ScrollEnd - 1));
  const int cy = std::clamp(Y, l.Vert.FixedEnd, std::max(l.Vert.FixedEnd, l.Vert.ScrollEnd - 1));
  const TGridCoord cell = MouseCoord(cx, cy);
  const int dataRow = cell.Y - TopDataOffset();
  if (cell.X >= IndicatorOffset() && dataRow >= 0 && dataRow < DataRowsShown()) {
    const int dataCol = GridColToDataCol(cell.X);
    if (FInteraction == RowSelecting) {
      if (dataRow != CurrentDataRow()) ExtendRowSelection(true, dataRow - CurrentDataRow());
    } else if (dataRow != CurrentDataRow() || dataCol != SelectedIndex()) {
      FDataLink->MoveBy(dataRow - CurrentDataRow());
      MoveToColumn(dataCol);
      if (FInteraction == RectSelecting) FSelection.Rect()->Select(dataCol, DataSet()->Bookmark(), true);
    }
  }
  AutoScrollStep();
  TControl::MouseMove(Shift, X, Y);
}

void TCustomDBGridEh::RestartAutoScroll(int Interval) {
  if (!HandleAllocated() || Interval == FAutoScrollInterval) return;
  if (FAutoScrollInterval >= 0) KillTimer(Handle(), AutoScrollTimer);
  FAutoScrollInterval = Interval;
  SetTimer(Handle(), AutoScrollTimer, static_cast<UINT>(std::max(Interval, 10)), nullptr);
}

void TCustomDBGridEh::StopAutoScroll() {
  if (FAutoScrollInterval >= 0 && HandleAllocated()) KillTimer(Handle(), AutoScrollTimer);
  FAutoScrollInterval = -1;
}

void TCustomDBGridEh::AutoScrollStep() {
  GridLayout l;
  CalcLayout(l);
  const int x = FMouseMovePos.x, y = FMouseMovePos.y;
  const int left = l.Horz.FixedEnd, right = l.Horz.ScrollEnd;
  if (FInteraction == ColSelecting) {
    // One column a step, faster the further the mouse is.
    if (x >= right) {
      if (l.Horz.LastFullCell < ColCount() - 1) HandleScrollCode(SB_HORZ, SB_LINEDOWN, 0, false);
      CalcLayout(l);
      const int last = std::min(l.Horz.LastFullCell, ColCount() - 1);
      if (last >= IndicatorOffset()) FSelection.Columns()->ExtendToColumn(FColumns->Items(GridColToDataCol(last)));
      RestartAutoScroll(std::max(0, 200 - (x - right + 1) * 10));
    } else if (x < left) {
      if (FirstScrollCol() > FixedCols()) HandleScrollCode(SB_HORZ, SB_LINEUP, 0, false);
      if (FirstScrollCol() >= IndicatorOffset())
        FSelection.Columns()->ExtendToColumn(FColumns->Items(GridColToDataCol(FirstScrollCol())));
      RestartAutoScroll(std::max(0, 200 - (left - x) * 10));
    } else {
      StopAutoScroll();
    }
    return;
  }
  const int top = l.Vert.FixedEnd, bottom = l.Vert.ScrollEnd;
  const int dv = y < top ? top - y : (y >= bottom ? y - bottom + 1 : 0);
  const int dh = x < left ? left - x : (x >= right ? x - right + 1 : 0);
  const int d = std::max(dv, dh);
  if (d == 0 || !FDataLink->Active()) {
    StopAutoScroll();
    return;
  }
  // Up to 8 records a step, one for every 6 pixels outside.
  const int records = dv > 0 ? std::min(d / 6, 8) * (y < top ? -1 : 1) : 0;
  if (FInteraction == RowSelecting) {
    if (records != 0) ExtendRowSelection(true, records);
  } else {
    if (records != 0) FDataLink->MoveBy(records);
    if (dh > 0) MoveToColumn(SelectedIndex() + (x < left ? -1 : 1), false, x < left ? -1 : 1);
    if (FInteraction == RectSelecting) FSelection.Rect()->Select(SelectedIndex(), DataSet()->Bookmark(), true);
  }
  Update();
  RestartAutoScroll(std::max(0, 200 - d * 15));
}

TCursor ColumnSelectCursor() {
  static const TCursor down = RegisterCursorResource("DOWNCUREH");
  return down;
}

TCursor RowSelectCursor(bool RightToLeft) {
  static const TCursor right = RegisterCursorResource("RIGHTCUREH");
  static const TCursor left = RegisterCursorResource("LEFTCUREH");
  return RightToLeft ? left : right;
}

void TCustomDBGridEh::WMSetCursorEh(TWMSetCursor& Message) {
  if (Message.HitTest == HTCLIENT && Screen) {
    // A frozen column's border, and while one is sized.
    POINT sp;
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
    int offset, pos, index;
    if (FInteraction == FrozenColSizing || FTraceSizing || HitFrozenDivider(p.x, p.y, offset, pos, index)) {
      ::SetCursor(Screen->Cursors(crHSplit));
      Message.Result = 1;
      return;
    }
  }
  if (Message.HitTest == HTCLIENT && Screen && FDataLink->Active() && !Designing() &&
      FDBOptions.Contains(dgMultiSelect)) {
    POINT sp;
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
    if (!OnSizingBorder(p.x, p.y) && !TryStartRowMove(p.x, p.y, true)) {
      const TGridCoord cell = MouseCoord(p.x, p.y);
      const int dataRow = cell.Y - TopDataOffset();
      TCursor cursor = crDefault;
      if (cell.X >= 0 && cell.X < IndicatorOffset() && dataRow >= 0 && dataRow < DataRowsShown() &&
          !DataSet()->IsEmpty() && FAllowedSelections.Contains(gstRecordBookmarks))
        cursor = RowSelectCursor(RightToLeft());
      else if (InColumnSelectZone(p.x, p.y))
        cursor = ColumnSelectCursor();
      if (cursor != crDefault) {
        ::SetCursor(Screen->Cursors(cursor));
        Message.Result = 1;
        return;
      }
    }
  }
  WMSetCursor(Message);
}

bool TCustomDBGridEh::InColumnSelectZone(int X, int Y) {
  if (!FDataLink->Active() || Designing() || !FDBOptions.Contains(dgMultiSelect) || !FDBOptions.Contains(dgTitles) ||
      FDBOptions.Contains(dgRowSelect) || !FAllowedSelections.Contains(gstColumns) || OnSizingBorder(X, Y))
    return false;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < IndicatorOffset() || cell.Y < 0 || cell.Y >= TitleRowCount()) return false;
  return Y >= CellBounds(cell.X, cell.Y).bottom - ColumnSelectZone;
}

void TCustomDBGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FPressCancelled) {
    FPressCancelled = false;
    FSwapButtons = false;
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  const bool columnMoved = MouseState() == gsColMovingEh;
  if (FSwapButtons) FRightDragged = columnMoved;
  if (FTitleDragPending || columnMoved) {
    FTitleDragPending = false;
    if (FPressedTitleCol < 0) SetCaptureControl(nullptr);
  }
  if (FRowMoving) {
    FinishRowMove(X, Y, true);
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  if (FTraceSizing || FInteraction == FrozenColSizing) {
    if (FInteraction == FrozenColSizing) EndFrozenSizing(true);
    FTraceSizing = false;
    SetCaptureControl(nullptr);
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  if (FSelectedCellPressed) {
    // A press on a selected cell that did not become a drag.
    FSelectedCellPressed = false;
    if (Shift.Contains(ssCtrl) && FDBOptions.Contains(dgRowSelect))
      FBookmarks.SetCurrentRowSelected(!FBookmarks.CurrentRowSelected());
    else if (FOptionsEh.Contains(dghClearSelection))
      FSelection.Clear();
  }
  TitleButtonMouseUp(Shift, X, Y);
  // A right press taken as a left one is a right one again.
  if (FSwapButtons) {
    FSwapButtons = false;
    Button = mbRight;
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  }
  if (FInteraction != NoInteraction || FDataTracking) {
    FInteraction = NoInteraction;
    FDataTracking = false;
    StopAutoScroll();
    SetCaptureControl(nullptr);
  }
  const BYTE state = MouseState();
  if (state == gsRowSizingEh) FRowHeightDragged = true;
  TCustomGridEh::MouseUp(Button, Shift, X, Y);
  FRowHeightDragged = false;
  if (Button == mbRight && GetCaptureControl() == this && !FTracking) SetCaptureControl(nullptr);
  if (state == gsColSizingEh || state == gsRowSizingEh || columnMoved) return;
  // A left release on a data column's title is a title click, on a data
  // cell a cell click.
  const TGridCoord cell = MouseCoord(X, Y);
  const int dataCol = GridColToDataCol(cell.X);
  if (cell.X < IndicatorOffset() || dataCol >= FColumns->Count()) return;
  TColumnEh* column = FColumns->Items(dataCol);
  const int dataRow = cell.Y - TopDataOffset();
  if (Button == mbLeft && cell.Y >= 0 && cell.Y < TitleRowCount()) DoTitleClick(column);
  if (Button != mbLeft || !FDataLink->Active() || dataRow < 0 || dataRow >= DataRowsShown()) return;
  DoCellClick(column);
  // A click on a check box or an image steps its value (back with Shift).
  const TGridCoord pressed = FPressedCheckCell;
  FPressedCheckCell = TGridCoord{-1, -1};
  if (cell == pressed && !Shift.Contains(ssDouble) && !column->DblClickNextVal() && column->CanEditValue(false))
    column->StepValue(Shift.Contains(ssShift) ? -1 : 1);
}

TPopupMenu* TCustomDBGridEh::ColumnPopupAt(int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < IndicatorOffset() || cell.Y < 0) return nullptr;
  const int dataCol = GridColToDataCol(cell.X);
  if (dataCol >= FColumns->Count()) return nullptr;
  TPopupMenu* menu = FColumns->Items(dataCol)->PopupMenu();
  return menu && menu->AutoPopup ? menu : nullptr;
}

void TCustomDBGridEh::WMRButtonUpEh(TMessage& Message) {
  FRightDragged = false;
  FInRButtonUp = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{FInRButtonUp};
  TCustomGridEh::Dispatch(Message);
  // A right-button drag that moved a column pops nothing up.
  if (FRightDragged) return;
  const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  TPopupMenu* menu = ColumnPopupAt(p.x, p.y);
  if (!menu) return;
  Perform(WM_CANCELMODE, 0, 0);
  menu->PopupComponent = this;
  const TPoint screen = ClientToScreen(p);
  menu->Popup(screen.x, screen.y);
  Message.Result = 1;
}

void TCustomDBGridEh::WMContextMenuEh(TMessage& Message) {
  // The context menu of a right release over the grid: none while a column
  // is dragged with the right button, and the column's own menu, popped up
  // once the release is handled, in place of the grid's.
  if (FInRButtonUp) {
    const TPoint p = ScreenToClient(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    if ((FSwapButtons && MouseState() == gsColMovingEh) || ColumnPopupAt(p.x, p.y)) {
      Message.Result = 1;
      return;
    }
  }
  TCustomGridEh::Dispatch(Message);
}

void TCustomDBGridEh::DblClick() {
  // A double click on a column's right border fits the column to its
  // contents instead.
  if (FOptionsEh.Contains(dghDblClickOptimizeColWidth) && HandleAllocated()) {
    POINT sp;
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
    int index, offset;
    const BYTE state = SizingStateAt(p.x, p.y, index, offset);
    const int dataCol = GridColToDataCol(index);
    if (state == gsColSizingEh && index >= IndicatorOffset() && dataCol < FColumns->Count()) {
      FitColumnsToContent(FColumns->Items(dataCol));
      FColumnFitted = true;
      return;
    }
  }
  TControl::DblClick();
}

bool TCustomDBGridEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // A dropped list of the editor, or the filter editor while a filter cell
  // is edited, takes the wheel: the record stays.
  TWinControl* taker = nullptr;
  if (auto* e = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor()); e && e->ListVisible() && e->PickListBox())
    taker = e->PickListBox();
  else if (FFilterEditing && FFilterEdit)
    taker = FFilterEdit;
  if (taker) {
    // A wheel the taker hands back to its parent ends here.
    if (taker->HandleAllocated() && !FWheelForwarding) {
      struct Forwarding {
        bool& flag;
        ~Forwarding() { flag = false; }
      } forwarding{FWheelForwarding};
      FWheelForwarding = true;
      taker->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(WheelDelta))),
                     MAKELPARAM(static_cast<WORD>(MousePos.x), static_cast<WORD>(MousePos.y)));
    }
    return true;
  }
  if (OnMouseWheel) {
    bool handled = false;
    OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
  }
  if (!FDataLink->Active()) return false;
  // One record per notch; in the memory view the view moves instead, a row
  // a notch (Ctrl: a page), and with Shift the record (Ctrl+Shift: a page).
  const int notches = WheelDelta / WHEEL_DELTA;
  if (FMemTable) {
    const bool down = notches < 0;
    const bool page = Shift.Contains(ssCtrl);
    for (int i = 0; i < std::abs(notches); ++i) {
      if (Shift.Contains(ssShift)) {
        if (page && down) FetchPageAhead();
        FDataLink->MoveBy((down ? 1 : -1) * (page ? std::max(1, FDataRowCount) : 1));
      } else if (page) {
        if (down) FetchPageAhead();
        MemVertScroll(down ? SB_PAGEDOWN : SB_PAGEUP);
      } else {
        MemVertScroll(down ? SB_LINEDOWN : SB_LINEUP);
      }
    }
    return true;
  }
  if (notches != 0) FDataLink->MoveBy(-notches);
  return true;
}

// ===========================================================================
// Scroll bars

// The thumb's place of a scroll message: the message's own position, or
// the bar's track position (or position) when the message carries none.
int TCustomDBGridEh::ThumbTrackPos(const TWMScroll& Message) {
  if (Message.Pos > 0) return Message.Pos;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_TRACKPOS | SIF_POS;
  FVertScrollBar->GetScrollInfo(si);
  return Message.ScrollCode == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
}

void TCustomDBGridEh::WMVScrollEh(TWMScroll& Message) {
  Message.Result = 0;
  // As a press, scrolling focuses the grid first; a refused focus ends it.
  if (!TakeFocus() || !FDataLink->Active()) return;
  if (FMemTable) {
    MemVertScroll(Message.ScrollCode);
    return;
  }
  TDataSet* ds = DataSet();
  const bool numbered = ds->IsSequenced() || FSumList->DataIsSequenced();
  switch (Message.ScrollCode) {
    case SB_LINEUP:
      FDataLink->MoveBy(-FDataLink->ActiveRecord() - 1);
      break;
    case SB_LINEDOWN:
      FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
      break;
    case SB_PAGEUP:
      FDataLink->MoveBy(-FDataLink->ActiveRecord() - FDataRowCount + 1);
      break;
    case SB_PAGEDOWN:
      FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord() + FDataRowCount - 2);
      break;
    case SB_TOP:
      ds->First();
      break;
    case SB_BOTTOM:
      ds->Last();
      break;
    case SB_THUMBTRACK: {
      // The dataset follows the dragged thumb only with tracking on; the
      // release that ends such a drag then leaves the record where it is.
      if (!FVertScrollBar->Tracking || !numbered) break;
      const int recNo = ds->IsSequenced() ? ds->RecNo() : FSumList->GetRecordNumber();
      FDataLink->MoveBy(ThumbTrackPos(Message) - recNo);
      FThumbTracked = true;
      break;
    }
    case SB_THUMBPOSITION:
      if (FThumbTracked) {
        FThumbTracked = false;
        break;
      }
      if (!numbered) {
        // The five places of the bar: first record, a page up, here, a page
        // down, last record.
        switch (Message.Pos) {
          case 0: ds->First(); break;
          case 1: FDataLink->MoveBy(-std::max(1, FDataRowCount)); break;
          case 3: FDataLink->MoveBy(std::max(1, FDataRowCount)); break;
          case 4: ds->Last(); break;
          default: break;
        }
        SyncVertScrollBar();
      } else {
        const int pos = ThumbTrackPos(Message);
        if (pos <= 1) ds->First();
        else if (pos >= (ds->IsSequenced() ? ds->RecordCount() : FSumList->CountRecords())) ds->Last();
        else if (ds->IsSequenced()) ds->SetRecNo(pos);
        else FSumList->SetRecordNumber(pos);
      }
      break;
    default:
      break;
  }
}

void TCustomDBGridEh::WMHScrollEh(TWMScroll& Message) {
  // Following the thumb while it is dragged: each track step is taken as
  // the thumb's final position.
  const bool track = FHorzScrollBar->Tracking && Message.ScrollCode == SB_THUMBTRACK;
  HandleScrollCode(SB_HORZ, track ? SB_THUMBPOSITION : Message.ScrollCode, Message.Pos);
  SyncHorzExtScrollBar();
  Message.Result = 0;
}

// ===========================================================================
// Tool tips

bool TCustomDBGridEh::CellHintInfo(int X, int Y, String& Text, TRect& Rect) {
  TCellTipEh tip;
  const bool shown = CellTipInfo(X, Y, tip);
  Text = tip.Text;
  Rect = tip.Rect;
  return shown;
}

bool TCustomDBGridEh::CellTipInfo(int X, int Y, TCellTipEh& Tip) {
  const TGridCoord cell = MouseCoord(X, Y);
  const int dataCol = GridColToDataCol(cell.X);
  if (cell.X < 0 || cell.Y < 0 || dataCol < 0 || dataCol >= FColumns->Count()) return false;
  if (IsFilterRowCell(cell.X, cell.Y)) return false;
  TColumnEh* c = FColumns->Items(dataCol);
  TRect& Rect = Tip.Rect;
  String& Text = Tip.Text;
  Rect = CellBounds(cell.X, cell.Y);
  // Where the whole text may end: the column's full width from the cell's
  // left, also when the view cuts the cell.
  Tip.Limit = Rect.left + c->Width();
  TFont* font = nullptr;
  bool& wrap = Tip.WordWrap;
  bool always = false;
  const int top = TopDataOffset();
  if (cell.Y < top) {
    if (!c->Title()->ToolTips()) return false;
    // The sort marker keeps its room.
    const int marker = c->Title()->SortMarkerWidth() - 2;
    if (marker > 0) {
      Rect.right = std::max(Rect.left, Rect.right - marker);
      Tip.Limit -= marker;
    }
    Text = FUseMultiTitle ? TitleParts(dataCol).back() : c->Title()->Caption();
    font = c->Title()->Font();
    Tip.Alignment = c->Title()->Alignment();
    wrap = FUseMultiTitle || FTitleHeight > 0 || FTitleLines > 0;
    if (FUseMultiTitle) {
      Rect.top = LeafBandTop(dataCol, Rect);
      if (Y < Rect.top) return false;
    }
  } else if (cell.Y >= RowCount()) {
    TColumnFooterEh* f = c->FooterAt(cell.Y - RowCount());
    if (!f->ToolTips()) return false;
    Text = FooterText(cell.Y - RowCount(), c);
    font = f->Font();
    wrap = f->WordWrap();
    Tip.Alignment = f->Alignment();
  } else {
    const int dataRow = cell.Y - top;
    if (!FDataLink->Active() || !c->ToolTips() || dataRow >= DataRowsShown()) return false;
    const TColumnKindEh kind = c->ColumnKind();
    PeekRowBegin(dataRow);
    try {
      // The text, font, alignment and colours as the cell is painted.
      TColCellParamsEh params;
      c->FillCellParams(params);
      params.Text = ColumnTipText(c);
      if (kind == ckCheckbox || kind == ckImages) params.Alignment = taLeftJustify;
      Canvas()->SetFont(c->Font());
      params.Font = Canvas()->Font();
      if (!GetCellParams(c, params, TGridDrawState(), false, true)) {
        PeekRowEnd();
        return false;
      }
      Text = params.Text;
      Tip.Alignment = params.Alignment;
      // The tree area and an image beside the text are no part of the text.
      int skip = NodeAreaWidth(dataCol);
      if (c->ImageList() && c->ShowImageAndText()) skip += c->ImageList()->Width() + 5;
      Rect.left = std::min(Rect.right, Rect.left + skip);
    } catch (...) {
      PeekRowEnd();
      throw;
    }
    PeekRowEnd();
    if (X < Rect.left) return false;
    font = c->Font();
    wrap = c->WordWrap() && FWordWrapAllowed;
    // Check-box and image cells show their text only as a tip.
    if (kind == ckCheckbox || kind == ckImages) always = true;
    // Edit buttons the cell always shows: the text ends before them, and
    // over them there is no tip.
    if (c->AlwaysShowEditButton()) {
      Tip.Limit -= c->GetEditButtonsWidth();
      Rect.right = std::max(Rect.left, std::min(Rect.right, Tip.Limit));
      if (X >= Rect.right) return false;
    }
  }
  Tip.Font = font;
  if (Text.empty()) return false;
  if (always) return true;
  Canvas()->SetFont(font);
  int w = 0, h = 0;
  TRect inner = Rect;
  inner.left += 2;
  inner.right -= 2;
  if (TextExceedsRect(DT_NOPREFIX, Canvas(), wrap ? 2 : 0, FInterline, Text, inner, wrap, w, h)) return true;
  // A right-aligned text whose cell the view cuts shows its end out of
  // sight: it gets a tip though it would fit the whole column.
  return Tip.Alignment == taRightJustify && Rect.right < Tip.Limit - 2;
}

String TCustomDBGridEh::ColumnTipText(TColumnEh* Column) {
  TField* f = Column->Field();
  const TColumnKindEh kind = Column->ColumnKind();
  if (kind == ckCheckbox || kind == ckImages) {
    // The pick-list text of the state or of the key.
    const int i = kind == ckCheckbox ? static_cast<int>(Column->CheckboxState())
                                     : (f ? Column->KeyList()->IndexOf(f->Text()) : -1);
    return i >= 0 && i < Column->PickList()->Count() ? Column->PickList()->Strings(i) : String();
  }
  return f ? Column->GetDisplayedText() : String();
}

// The cell under the mouse that shows its tool tip at once: a cut text of a
// column, title or footer that asks for tips.
bool TCustomDBGridEh::TipWithoutPause(int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  const int dataCol = GridColToDataCol(cell.X);
  if (cell.X < 0 || cell.Y < 0 || dataCol < 0 || dataCol >= FColumns->Count() || IsFilterRowCell(cell.X, cell.Y))
    return false;
  TColumnEh* c = FColumns->Items(dataCol);
  if (cell.Y < TitleRowCount()) return c->Title()->ToolTips() && c->Title()->Hint().empty();
  if (cell.Y >= RowCount()) return c->FooterAt(cell.Y - RowCount())->ToolTips();
  const int dataRow = cell.Y - TopDataOffset();
  return dataRow >= 0 && dataRow < DataRowsShown() && FDataLink->Active() && c->ToolTips();
}

void TCustomDBGridEh::CMHintShowPause(TMessage& Message) {
  auto* pause = reinterpret_cast<int*>(Message.LParam);
  POINT p;
  GetCursorPos(&p);
  const TPoint at = ScreenToClient(TPoint{p.x, p.y});
  if (pause && TipWithoutPause(at.x, at.y)) *pause = 0;
  Message.Result = 0;
}

void TCustomDBGridEh::CMHintShow(TMessage& Message) {
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!info) return;
  const TGridCoord cell = MouseCoord(info->CursorPos.x, info->CursorPos.y);
  const int dataCol = GridColToDataCol(cell.X);
  const bool onColumn = cell.X >= 0 && cell.Y >= 0 && dataCol >= 0 && dataCol < FColumns->Count();
  // The hint is asked again when the mouse goes to another cell.
  if (onColumn) info->CursorRect = CellBounds(cell.X, cell.Y);
  // A title with a hint of its own shows that hint, not a tool tip.
  if (onColumn && cell.Y < TopDataOffset() && !IsFilterRowCell(cell.X, cell.Y) &&
      !FColumns->Items(dataCol)->Title()->Hint().empty()) {
    info->HintStr = GetShortHint(FColumns->Items(dataCol)->Title()->Hint());
    Message.Result = 0;
    return;
  }
  TCellTipEh tip;
  if (GetKeyState(VK_CONTROL) < 0 || GetCaptureControl() || !CellTipInfo(info->CursorPos.x, info->CursorPos.y, tip)) {
    if (!Hint().empty()) return;
    info->HintStr.clear();
    return;
  }
  info->HintStr = tip.Text;
  info->CursorRect = tip.Rect;
  // The tip lies over the cell's text: its text starts where the cell's
  // does (left), ends where the whole text would end (right), or is
  // centred on the column's full width; in the cell's font.
  if (!FHintFont) FHintFont = std::make_unique<TFont>();
  FHintFont->Assign(tip.Font ? tip.Font : Font());
  Canvas()->SetFont(FHintFont.get());
  const int textWidth = Canvas()->TextWidth(tip.Text);
  const TRect& r = tip.Rect;
  const int e = Flat() ? 2 : 1;
  int x = r.left - 1;
  if (tip.Alignment == taRightJustify) x = tip.Limit - textWidth - 6;
  else if (tip.Alignment == taCenter) x = tip.Limit - textWidth / 2 - (tip.Limit - r.left - 4) / 2 - 5;
  info->HintPos = ClientToScreen(Point(x, r.top - e));
  info->HintWindowClass = classid(TDBGridToolTipsWindowEh);
  info->HintData = FHintFont.get();
  if (tip.WordWrap) info->HintMaxWidth = r.right - r.left - 4;
  Message.Result = 0;
}

QUILLA_PUBLISHED(TDBGridToolTipsWindowEh)

TRect TDBGridToolTipsWindowEh::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  if (AData) Font()->Assign(static_cast<TFont*>(AData));
  Font()->SetColor(clWindowText);
  return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}
