// The lookup grid that a lookup column's in-place editor drops down under
// the cell: filled from the column, placed, shown without taking the focus,
// driven by the editor's keys, and closed with or without taking the key of
// the chosen row.
#include <algorithm>

#include "gridB/DBGridEhEdit.h"
#include "gridB/DBLookupGridsEh.h"

bool TDBGridInplaceEdit::DropDownDataList() {
  TColumnEh* c = Column();
  TField* f = c ? c->Field() : nullptr;
  if (!c || !f || c->ColumnKind() != ckLookup) return false;
  TDataSet* list = c->GetLookupListDataSet();
  if (!list) return true;  // nothing to choose from: nothing drops down
  auto* p = static_cast<TPopupDataGridEh*>(c->GetDataList());
  if (!FLookupSource) FLookupSource = std::make_unique<TDataSource>(nullptr);
  p->HandleNeeded();
  p->SetColor(Color());
  p->SetFont(Font());
  p->SpecialRow()->Assign(c->DropDownSpecRow());
  // The key the cell holds now: the entry last taken from the list, else
  // the record's own key (or the special row's value it shows).
  Variant key;
  if (!ChosenKey(Text(), key)) {
    if (Text() == c->GetDisplayedText() && f->DataSet())
      key = c->ShowsSpecRow() ? c->DropDownSpecRow()->Value() : f->DataSet()->FieldValues(f->KeyFields);
    else
      key = Null();
  }
  p->SetListSource(nullptr);
  p->SetTitlesVisible(c->DropDownShowTitles());
  FLookupSource->SetDataSet(list);
  p->SetKeyField(f->LookupKeyFields);
  p->SetListFieldIndex(0);
  p->SetListField(c->LookupDisplayFields());
  p->SetAutoFitColWidths(false);
  p->SetUseMultiTitle(c->DropDownBox()->UseMultiTitle);
  p->SetListSource(FLookupSource.get());
  p->SetKeyValue(key);
  // DropDownRows rows, fewer when the list has fewer records.
  int rows = std::max(1, static_cast<int>(c->DropDownRows()));
  if (list->IsSequenced() && list->RecordCount() < rows) rows = std::max(1, list->RecordCount());
  int width = Width();
  if (c->DropDownWidth() == -1)
    width = p->ColumnsWidthToFit() + (p->Width() - p->ClientWidth()) + GetSystemMetrics(SM_CXVSCROLL);
  else if (c->DropDownWidth() > 0)
    width = c->DropDownWidth();
  p->SetBounds(0, 0, std::max(width, Width()), p->Height());
  p->SetAutoFitColWidths(c->DropDownBox()->AutoFitColWidths);
  p->FitToRows(rows);
  p->OnListCloseUp = TListCloseUpEventEh(this, &TDBGridInplaceEdit::DataListCloseUp);
  FListColumnsMoved = false;
  p->OnColumnMoved = TMovedEvent(this, &TDBGridInplaceEdit::DataListColumnMoved);
  const TPoint at = PlaceDropDownWindow(this, p, paLeft);
  SetWindowPos(p->Handle(), HWND_TOPMOST, at.x, at.y, p->Width(), p->Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  p->SetVisible(true);
  p->SizeGrip()->ShowGrip(c->DropDownSizing());
  p->GripResized = false;
  FDataList = p;
  FDataListColumn = c;
  FListVisible = true;
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
  return true;
}

void TDBGridInplaceEdit::CloseDataList(bool Accept) {
  TPopupDataGridEh* p = FDataList;
  FDataList = nullptr;
  FDataListColumn = nullptr;
  FListVisible = false;
  if (!p) return;
  if (GetCapture() == p->Handle()) ReleaseCapture();
  SetWindowPos(p->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  p->SetVisible(false);
  TColumnEh* c = Column();
  // A list resized with its grip opens at that size next time.
  if (c && p->GripResized) {
    c->SetDropDownRows(static_cast<unsigned>(p->RowCount()));
    c->SetDropDownWidth(p->Width());
  }
  // Columns the person moved in the list took their special-row texts
  // along: the column's special row keeps that order.
  if (c && FListColumnsMoved) c->DropDownSpecRow()->SetCellsText(p->SpecialRow()->CellsText());
  FListColumnsMoved = false;
  const bool chosen = p->KeyRowVisible() || (p->SpecialRow()->Visible() && p->SpecialRow()->Selected);
  const Variant key = p->KeyValue();
  const String text = p->SelectedText();
  p->SetAutoFitColWidths(false);
  p->SetListSource(nullptr);
  FLookupSource->SetDataSet(nullptr);
  if (Accept && chosen && DBGrid()->EditorCanModify()) {
    SetText(text);
    SelectAll();
    FHasChosenKey = true;
    FChosenKey = key;
    FChosenText = text;
  }
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TDBGridInplaceEdit::DataListCloseUp(TObject*, bool Accept) { CloseUp(Accept); }

void TDBGridInplaceEdit::DataListColumnMoved(TObject*, int, int) { FListColumnsMoved = true; }

bool TDBGridInplaceEdit::DataListKey(WORD& Key, TShiftState Shift) {
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      if (Shift.Contains(ssAlt)) return false;
      FDataList->ForwardKeyDown(Key, Shift);
      Key = 0;
      return true;
    case VK_RETURN:
    case VK_ESCAPE:
      CloseUp(Key == VK_RETURN);
      FSwallowChar = true;
      Key = 0;
      return true;
    default: return false;
  }
}
