// The data grid's filter row: one cell per column under the titles showing
// the column's filter text in blue on a lightened fixed colour, an editor
// that opens on a click or on Up from the first record, keys that walk the
// filter cells, and Enter that applies every column's filter.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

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
  if (!ColumnFilterable(dataCol)) {
    Canvas()->Brush()->SetColor(dataCol >= 0 ? FColumns->Items(dataCol)->Title()->Color() : FixedColor());
    Canvas()->FillRect(Rect);
    if (FOptionsEh.Contains(dghFixed3D) && !Flat()) {
      TRect e = Rect;
      DrawEdge(Canvas()->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
    }
    return;
  }
  TColumnEh* c = FColumns->Items(dataCol);
  TRect r = Rect;
  const bool button = c->STFilter()->HasDropDownButton();
  if (button) r.right = std::max(r.left, r.right - FilterButtonWidth(Flat()));
  Canvas()->SetFont(Font());
  Canvas()->Font()->SetColor(clBlue);
  Canvas()->Brush()->SetColor(BrightenColor(FixedColor(), 8));
  Canvas()->FillRect(r);
  TRect tr = r;
  InflateRect(&tr, 1, 0);
  WriteCellText(tr, ColumnFilterText(dataCol), taLeftJustify, c->Layout(), false, false);
  if (!button) return;
  TRect b{r.right, Rect.top, Rect.right, Rect.bottom};
  if (Flat()) {
    Canvas()->Brush()->SetColor(BrightenColor(FixedColor(), 8));
    TRect line{b.left, b.top, b.left + 1, b.bottom};
    Canvas()->FillRect(line);
    ++b.left;
  }
  PaintEditButtonFace(Canvas()->Handle(), b, FixedColor(), bkDropDownEh, 0, Flat(), true, FDataLink->Active(), 0);
}

void TCustomDBGridEh::BeginFilterEdit(int DataCol) {
  if (FilterRowCount() == 0 || !ColumnFilterable(DataCol)) return;
  if (FDataLink->Active()) DataSet()->CheckBrowseMode();
  if (!FFilterEdit) {
    FFilterEdit = new TEdit(this);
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
  return true;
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
  const bool none = !Shift.Contains(ssShift) && !ctrl && !Shift.Contains(ssAlt);
  const int len = static_cast<int>(e->Text().size());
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
  // A text the filter cannot read is reported and stays in the cell.
  try {
    ApplyFilterRow();
  } catch (Exception&) {
    Application->HandleException(this);
  }
}
