// The data grid's filter row: one cell per column under the titles showing
// the column's filter text in blue on a lightened fixed colour, an editor
// that opens on a click or on Up from the first record, keys that walk the
// filter cells, and Enter that applies every column's filter.
#include <algorithm>

#include "classes/TypInfo.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBGridEhStyle.h"
#include "gridB/ToolCtrlsEh.h"
#include "gridB/ToolCtrlsEhValueList.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The editor of a filter cell: it keeps Tab, Enter and the arrows, which
// walk the filter cells and apply the filters.
class TInplaceFilterEditEh : public TEdit {
  QUILLA_CLASS(TInplaceFilterEditEh, TEdit)
 public:
  explicit TInplaceFilterEditEh(TComponent* AOwner) : TEdit(AOwner) {}

 private:
  void WMGetDlgCodeEh(TMessage& Message) {
    Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
  }

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCodeEh)
  END_MESSAGE_MAP(TEdit)
};

QUILLA_PUBLISHED(TInplaceFilterEditEh)

namespace {

// Each colour byte grows by itself / Divisor, at most 255.
TColor BrightenColor(TColor Color, int Divisor) {
  const COLORREF c = static_cast<COLORREF>(ColorToRGB(Color));
  auto up = [&](int v) { return std::min(255, v + v / Divisor); };
  return static_cast<TColor>(RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c))));
}

int FilterButtonWidth(bool Flat) {
  MeasureToolCtrls();
  return Flat ? FlatEditButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
}

}  // namespace

bool TCustomDBGridEh::ColumnFilterable(int DataCol) const {
  if (DataCol < 0 || DataCol >= FColumns->Count()) return false;
  TColumnEh* c = FColumns->Items(DataCol);
  return c->Visible() && c->STFilter()->Visible();
}

String TCustomDBGridEh::ColumnFilterText(int DataCol) const {
  if (DataCol < 0 || DataCol >= FColumns->Count()) return String();
  TColumnEh* c = FColumns->Items(DataCol);
  return c->FieldName().empty() ? String() : c->STFilter()->FilterText();
}

void TCustomDBGridEh::PaintFilterCell(int Col, const TRect& Rect) {
  const int dataCol = GridColToDataCol(Col);
  const int row = TopDataOffset() - 1;
  TColumnEh* c = dataCol >= 0 && dataCol < FColumns->Count() ? FColumns->Items(dataCol) : nullptr;
  // The cell takes the selection of its column, as the title above it does.
  const bool selected = c && ColumnInSelection(c);
  const TGridDrawState fixed = TGridDrawState() << gdFixed;
  const int cellType = dataCol >= 0 ? 0x101 : 0x100;
  if (!ColumnFilterable(dataCol)) {
    TColor bg = c ? c->Title()->Color() : FixedColor();
    const bool highlighted = HighlightFixedCell(Col, row, Canvas()->Font(), bg, selected, fixed, cellType, -1, dataCol);
    Canvas()->Brush()->SetColor(bg);
    Canvas()->FillRect(Rect);
    if (FOptionsEh.Contains(dghFixed3D)) PaintCellEdge(Canvas(), Rect, true, true, highlighted, false);
    return;
  }
  TRect r = Rect;
  const bool button = c->STFilter()->HasDropDownButton();
  if (button) r.right = std::max(r.left, r.right - FilterButtonWidth(Flat()));
  Canvas()->SetFont(Font());
  Canvas()->Font()->SetColor(clBlue);
  TColor bg = BrightenColor(FixedColor(), 8);
  HighlightFixedCell(Col, row, Canvas()->Font(), bg, selected, fixed, cellType, -1, dataCol);
  Canvas()->Brush()->SetColor(bg);
  Canvas()->FillRect(r);
  TRect tr = r;
  InflateRect(&tr, 1, 0);
  WriteCellText(tr, ColumnFilterText(dataCol), taLeftJustify, c->Layout(), false, false, c);
  if (!button) return;
  TRect b{r.right, Rect.top, Rect.right, Rect.bottom};
  if (Flat()) {
    TRect line{b.left, b.top, b.left + 1, b.bottom};
    Canvas()->FillRect(line);
    ++b.left;
  }
  PaintEditButtonFace(Canvas()->Handle(), b, FixedColor(), bkDropDownEh, 0, Flat(), true, FDataLink->Active(), 0);
}

void TCustomDBGridEh::BeginFilterEdit(int DataCol) {
  if (FilterRowCount() == 0 || !ColumnFilterable(DataCol)) return;
  if (FDataLink->Active()) DataSet()->CheckBrowseMode();
  // The cell editor gives way to the filter row's editor.
  CloseEditor();
  if (!FFilterEdit) {
    FFilterEdit = new TInplaceFilterEditEh(this);
    FFilterEdit->SetVisible(false);
    FFilterEdit->SetParent(this);
    FFilterEdit->SetBorderStyle(bsNone);
    FFilterEdit->Font()->Assign(Font());
    FFilterEdit->Font()->SetColor(clBlue);
    FFilterEdit->SetColor(BrightenColor(FixedColor(), 8));
    FFilterEdit->OnKeyDown = TKeyEvent(this, &TCustomDBGridEh::FilterEditKeyDown);
    FFilterEdit->OnKeyPress = TKeyPressEvent(this, &TCustomDBGridEh::FilterEditKeyPress);
  }
  if (FFilterEditing && FFilterCol != DataCol) {
    HideFilterEditor();
    // The other cell's text could not be read: its editor stays.
    if (FFilterEdit->Visible()) return;
  }
  FFilterCol = DataCol;
  FFilterEditing = true;
  if (FDBOptions.Contains(dgRowSelect)) ScrollCellIntoView(TGridCoord{DataColToGridCol(DataCol), FCurrent.Y});
  else MoveToColumn(DataCol);
  Invalidate();
  PlaceFilterEditor(true);
}

void TCustomDBGridEh::PlaceFilterEditor(bool Reload) {
  if (FSTFilter->UpdateCount() > 0) return;
  if (FilterRowCount() == 0 || !ColumnFilterable(FFilterCol) || !FFilterEditing) {
    SetFilterEditing(false);
    return;
  }
  TRect r = CellBounds(DataColToGridCol(FFilterCol), TopDataOffset() - 1);
  ++r.left;
  // The cell's drop-down button stays uncovered.
  if (FColumns->Items(FFilterCol)->STFilter()->HasDropDownButton())
    r.right = std::max(r.left, r.right - FilterButtonWidth(Flat()));
  if (!FFilterEdit || r.right <= r.left) {
    if (FFilterEdit) FFilterEdit->Hide();
    return;
  }
  if (Reload) PrepareFilterEditor(FFilterCol);
  FFilterEdit->SetBounds(r.left, r.top + 1, r.right - r.left, r.bottom - r.top - 1);
  FFilterEdit->Show();
  if (FFilterEdit->CanFocus()) FFilterEdit->SetFocus();
  if (Reload) FFilterEdit->SelectAll();
}

void TCustomDBGridEh::PrepareFilterEditor(int DataCol) { FFilterEdit->SetText(ColumnFilterText(DataCol)); }

void TCustomDBGridEh::StoreFilterText(int DataCol) {
  if (DataCol < 0 || DataCol >= FColumns->Count() || !FFilterEdit) return;
  TColumnEh* c = FColumns->Items(DataCol);
  if (!c->FieldName().empty()) c->STFilter()->SetFilterText(FFilterEdit->Text());
}

void TCustomDBGridEh::HideFilterEditor() {
  if (FFilterList) FFilterList->Hide();
  if (!FFilterEdit || !FFilterEdit->Visible()) return;
  // A text the filter cannot read is reported and stays in its editor.
  try {
    StoreFilterText(FFilterCol);
  } catch (Exception&) {
    Application->HandleException(this);
    return;
  }
  if (FFilterEdit->Focused() && CanFocus()) SetFocus();
  FFilterEdit->Hide();
  Invalidate();
}

void TCustomDBGridEh::FilterColumnRemoved(const TCollectionItem* Item) {
  if (!FFilterEditing) return;
  int at = -1;
  for (int i = 0; i < FColumns->Count() && at < 0; ++i)
    if (static_cast<const TCollection*>(FColumns.get())->Items(i) == Item) at = i;
  if (at < 0 || at > FFilterCol) return;
  if (at < FFilterCol) {
    // The cell edited stays with its own column.
    --FFilterCol;
    return;
  }
  // The cell's column goes: what its editor and list hold is stored
  // nowhere. They are hidden once the column has left the grid (hiding
  // hands the focus to the grid, which reads its current column).
  FFilterEditing = false;
  FFilterCol = -1;
  FFilterCellGone = true;
}

void TCustomDBGridEh::CloseGoneFilterCell() {
  if (!FFilterCellGone) return;
  FFilterCellGone = false;
  if (FFilterList) FFilterList->Hide();
  if (FFilterEdit && FFilterEdit->Visible()) {
    if (FFilterEdit->Focused() && CanFocus()) SetFocus();
    FFilterEdit->Hide();
  }
  Invalidate();
}

void TCustomDBGridEh::EndFilterEdit() {
  if (FSTFilter->UpdateCount() > 0) return;
  HideFilterEditor();
  if (!FFilterEdit || !FFilterEdit->Visible()) FFilterEditing = false;
}

void TCustomDBGridEh::SetFilterEditing(bool On) {
  if (On) BeginFilterEdit(SelectedIndex());
  else EndFilterEdit();
}

void TCustomDBGridEh::ClearFilterRow() {
  EndFilterEdit();
  for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->STFilter()->Clear();
  Invalidate();
}

void TCustomDBGridEh::ApplyFilterRow() {
  if (FFilterEditing && FFilterEdit && FFilterEdit->Visible()) StoreFilterText(FFilterCol);
  const int left = FTopLeft.X;
  // The view, the editor and the sums come back also when filtering fails.
  struct Restore {
    TCustomDBGridEh* g;
    int left;
    ~Restore() {
      if (left >= g->FixedCols() && left < g->ColCount()) g->SetTopLeftCell(left, g->FTopLeft.Y);
      g->PlaceFilterEditor(true);
      if (g->FSumList->Active()) g->FSumList->RecalculateAll();
      g->Invalidate();
    }
  } restore{this, left};
  if (OnApplyFilter) OnApplyFilter(this);
  else ApplyFilterDefault();
}

bool TCustomDBGridEh::FilterMouseDown(TMouseButton Button, int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (!IsFilterRowCell(cell.X, cell.Y) || Designing() || (Button != mbLeft && Button != mbRight)) return false;
  const int dataCol = GridColToDataCol(cell.X);
  if (!ColumnFilterable(dataCol)) return false;
  FSelection.Clear();
  BeginFilterEdit(dataCol);
  // A press on the cell's button drops its list down.
  const TRect r = CellBounds(cell.X, cell.Y);
  if (Button == mbLeft && FColumns->Items(dataCol)->STFilter()->HasDropDownButton() &&
      X >= r.right - FilterButtonWidth(Flat()))
    ShowFilterList();
  return true;
}

// Codes of the special items of a filter list.
namespace {
enum { fliEmpty = 1, fliNotEmpty, fliAll, fliClearFilter, fliLine, fliOrderAscending, fliOrderDescending };
TObject* ItemCode(int Code) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Code)); }
}  // namespace

void TCustomDBGridEh::FillFilterList(TStrings* Items) {
  Items->Clear();
  TColumnEh* c = FColumns->Items(FFilterCol);
  TSTColumnFilterEh* f = c->STFilter();
  // The distinct values of the list dataset's field, sorted and regardless
  // of case, kept by the column until the dataset changes.
  TDataSet* ds = f->ListSource() ? f->ListSource()->DataSet() : nullptr;
  if (FDataLink->Active() && ds && ds->Active()) {
    auto* values = dynamic_cast<TDatasetFieldValueListEh*>(c->FieldValueList.get());
    if (!values) {
      auto made = std::make_shared<TDatasetFieldValueListEh>();
      values = made.get();
      c->FieldValueList = std::move(made);
    }
    values->SetDataSet(ds);
    values->SetFieldName(f->ListField().empty() ? c->FieldName() : f->ListField());
    Items->Assign(values->ValueStrings());
  } else if (FDataLink->Active() && !ds && FMemTable) {
    // A memory table knows its field's distinct values itself.
    FMemTable->FieldValueList(c->FieldName(), Items);
  }
  // Keys of a pick list show as their texts.
  if (c->KeyList()->Count() > 0 && c->PickList()->Count() > 0)
    for (int i = 0; i < Items->Count(); ++i) {
      const int k = c->KeyList()->IndexOf(Items->Strings(i));
      if (k >= 0 && k < c->PickList()->Count()) Items->SetStrings(i, c->PickList()->Strings(k));
    }
  Items->InsertObject(0, "(Empty)", ItemCode(fliEmpty));
  Items->InsertObject(0, "(Not empty)", ItemCode(fliNotEmpty));
  Items->InsertObject(0, "(All)", ItemCode(fliAll));
  Items->InsertObject(0, "(Clear filter)", ItemCode(fliClearFilter));
  if (FOptionsEh.Contains(dghAutoSortMarking) && c->Title()->TitleButton()) {
    Items->InsertObject(0, "-", ItemCode(fliLine));
    Items->InsertObject(0, "(Order by ascending)", ItemCode(fliOrderAscending));
    Items->InsertObject(0, "(Order by descending)", ItemCode(fliOrderDescending));
  }
}

void TCustomDBGridEh::ShowFilterList() {
  if (!FFilterEditing || !ColumnFilterable(FFilterCol)) return;
  TSTColumnFilterEh* f = FColumns->Items(FFilterCol)->STFilter();
  if (!f->HasDropDownButton()) return;
  if (!FFilterList) {
    FFilterList = new TListBox(this);
    FFilterList->SetVisible(false);
    FFilterList->SetParent(this);
    FFilterList->OnClick = TNotifyEvent(this, &TCustomDBGridEh::FilterListClick);
  }
  FillFilterList(FFilterList->Items());
  // A list whose size was never left opens 100 pixels wide with 17 rows.
  const int width = f->DropDownListWidth > 0 ? f->DropDownListWidth : 100;
  const int rows = f->DropDownListRows > 0 ? f->DropDownListRows : 17;
  const TRect cell = CellBounds(DataColToGridCol(FFilterCol), TopDataOffset() - 1);
  const int shown = std::max(1, std::min(rows, FFilterList->Items()->Count()));
  const int height = std::min(shown * FFilterList->ItemHeight() + 4, std::max(0, ClientHeight() - cell.bottom));
  FFilterList->SetBounds(cell.left, cell.bottom, std::max(width, cell.right - cell.left), height);
  FFilterList->SetItemIndex(-1);
  FFilterList->Show();
  FFilterList->BringToFront();
}

void TCustomDBGridEh::FilterListClick(TObject*) {
  if (FFilterList && FFilterList->ItemIndex() >= 0) CloseFilterList(true);
}

void TCustomDBGridEh::CloseFilterList(bool Accept) {
  if (!FFilterList || !FFilterList->Visible()) return;
  const int chosen = FFilterList->ItemIndex();
  FFilterList->Hide();
  if (FFilterEdit && FFilterEdit->Visible() && FFilterEdit->CanFocus()) FFilterEdit->SetFocus();
  if (!Accept || chosen < 0 || !FFilterEdit || FFilterCol < 0 || FFilterCol >= FColumns->Count()) return;
  TColumnEh* c = FColumns->Items(FFilterCol);
  c->STFilter()->DropDownListWidth = FFilterList->Width();
  c->STFilter()->DropDownListRows = std::max(1, (FFilterList->Height() - 4) / std::max(1, FFilterList->ItemHeight()));
  const int code = static_cast<int>(reinterpret_cast<std::intptr_t>(FFilterList->Items()->Objects(chosen)));
  const bool applies = DefaultStyle()->FilterCloseUpApplies;
  if (code < 1) {
    FFilterEdit->SetText(FFilterList->Items()->Strings(chosen));
    if (applies) ApplyFilterRow();
    return;
  }
  if (code > fliLine) {
    // An order item sorts by this column alone.
    FColumns->BeginUpdate();
    for (int i = 0; i < FColumns->Count(); ++i) {
      FColumns->Items(i)->Title()->SetSortMarker(smNoneEh);
      FColumns->Items(i)->Title()->SetSortIndex(0);
    }
    FColumns->EndUpdate();
    FSortMarkedColumns.Clear();
    c->Title()->SetSortMarker(code == fliOrderAscending ? smDownEh : smUpEh);
  }
  switch (code) {
    case fliEmpty: FFilterEdit->SetText("=Null"); break;
    case fliNotEmpty: FFilterEdit->SetText("<>Null"); break;
    case fliAll: FFilterEdit->SetText(String()); break;
    case fliClearFilter: ClearFilterRow(); break;
    default: break;
  }
  if (code == fliClearFilter || (code < fliClearFilter && applies)) ApplyFilterRow();
  if (code > fliLine) DoSortMarkingChanged();
}

void TCustomDBGridEh::MoveFilterCell(int Direction, bool ToEnd) {
  const int first = IndicatorOffset(), last = ColCount() - 1;
  if (ToEnd) {
    // The first or last filterable cell.
    for (int c = Direction > 0 ? last : first; c >= first && c <= last; c -= Direction)
      if (ColumnFilterable(GridColToDataCol(c))) {
        BeginFilterEdit(GridColToDataCol(c));
        return;
      }
    return;
  }
  int c = DataColToGridCol(FFilterCol);
  for (int steps = 0; steps < ColCount(); ++steps) {
    c += Direction;
    if (c > last) c = first;
    if (c < first) c = last;
    if (ColumnFilterable(GridColToDataCol(c))) {
      BeginFilterEdit(GridColToDataCol(c));
      return;
    }
  }
}

void TCustomDBGridEh::FilterEditKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  TEdit* e = FFilterEdit;
  const bool ctrl = Shift.Contains(ssCtrl);
  // A dropped list takes the arrows, Enter and Escape.
  if (FFilterList && FFilterList->Visible()) {
    const int count = FFilterList->Items()->Count();
    if (Key == VK_DOWN) FFilterList->SetItemIndex(std::min(count - 1, FFilterList->ItemIndex() + 1));
    else if (Key == VK_UP) FFilterList->SetItemIndex(std::max(0, FFilterList->ItemIndex() - 1));
    else if (Key == VK_ESCAPE) CloseFilterList(false);
    else return;
    Key = 0;
    return;
  }
  if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == VK_F4) {
    ShowFilterList();
    Key = 0;
    return;
  }
  const bool none = !Shift.Contains(ssShift) && !ctrl && !Shift.Contains(ssAlt);
  const int len = Length(e->Text());
  const bool atStart = e->SelStart() == 0 && e->SelLength() == 0;
  const bool atEnd = e->SelStart() + e->SelLength() >= len;
  switch (Key) {
    case VK_TAB:
      if (!FDBOptions.Contains(dgTabs)) return;
      MoveFilterCell(Shift.Contains(ssShift) ? -1 : 1, false);
      break;
    case VK_END:
    case VK_RIGHT:
      // At the end of the text: the next cell (End, Ctrl: the last one).
      if (!ctrl && !(atEnd && e->SelLength() == 0)) return;
      MoveFilterCell(1, ctrl || Key == VK_END);
      break;
    case VK_HOME:
    case VK_LEFT:
      if (!ctrl && !atStart) return;
      MoveFilterCell(-1, ctrl || Key == VK_HOME);
      break;
    case VK_UP:
      if (!none) return;
      break;
    case VK_DOWN:
      if (!(none || (ctrl && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt))) || !FDataLink->Active()) return;
      MoveToColumn(FFilterCol);
      if (none) FDataLink->MoveBy(-FDataLink->ActiveRecord());
      EndFilterEdit();
      break;
    case VK_F2:
      e->SetSelStart(len);
      e->SetSelLength(0);
      break;
    default:
      return;
  }
  Key = 0;
}

void TCustomDBGridEh::FilterEditKeyPress(TObject*, char& Key) {
  if (Key == '\t') {
    Key = 0;
    return;
  }
  if (Key != '\r') return;
  Key = 0;
  // A text the filter cannot read is reported and stays in the cell. Enter
  // in a dropped list takes its item.
  try {
    if (FFilterList && FFilterList->Visible()) CloseFilterList(true);
    else ApplyFilterRow();
  } catch (Exception&) {
    Application->HandleException(this);
  }
}

// Without a handler of its own the grid filters through the data service.
void TCustomDBGridEh::ApplyFilterDefault() { DBGridEhDataService()->FilterGrid(this); }
