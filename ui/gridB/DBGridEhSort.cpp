// Sort markers of the data grid's titles: the marker and sort index of a
// title, the grid's list of sort-marked columns, title buttons that advance
// the markers, the painting of markers, sort numbers and title images.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBGridEhUtils.h"
#include "vcl/ImgList.h"

namespace {

// The marker is drawn as a small arrow in a box of this size; the sort
// number's font is one pixel lower than the box.
// The sort marker images are 10 by 9 pixels.
constexpr int SortMarkerImageHeight = 9;
constexpr int SortMarkerReserve = 16;
constexpr int SortMarkerArrowPart = 14;

// The font of the sort numbers beside the markers, kept for the life of the
// program.
TFont* SortIndexFont() {
  static TFont* font = [] {
    auto* f = new TFont();
    f->SetName("Arial");
    f->SetHeight(1 - SortMarkerImageHeight);
    return f;
  }();
  return font;
}

int SortIndexTextWidth(int Index) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, SortIndexFont()->Handle());
  const String text = IntToStr(Index);
  SIZE sz{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}

TDBGridColumnsEh* ColumnsOf(TColumnEh* Column) {
  return Column ? dynamic_cast<TDBGridColumnsEh*>(Column->Collection()) : nullptr;
}

}  // namespace

// ===========================================================================
// Title

void TColumnTitleEh::SetSortMarker(TSortMarkerEh Value) {
  if (FSortMarker == Value) return;
  const TSortMarkerEh old = FSortMarker;
  FSortMarker = Value;
  TDBGridColumnsEh* cols = ColumnsOf(FColumn);
  // Read from a form file: the grid collects its list after loading.
  if (cols && cols->UpdateCount() > 0) return;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  if (!g) return;
  TColumnsEhList& list = g->SortMarkedColumns();
  if (g->OptionsEh().Contains(dghMultiSortMarking)) {
    if (Value != smNoneEh && FSortIndex == 0) {
      int marked = 0;
      for (int i = 0; i < cols->Count(); ++i)
        if (cols->Items(i)->Title()->FSortIndex != 0) ++marked;
      FSortIndex = marked + 1;
      list.Add(FColumn);
    } else if (Value == smNoneEh && FSortIndex != 0) {
      for (int i = 0; i < cols->Count(); ++i) {
        TColumnTitleEh* t = cols->Items(i)->Title();
        if (t->FSortIndex > FSortIndex) --t->FSortIndex;
      }
      list.Remove(FColumn);
      FSortIndex = 0;
    }
  } else if (Value != smNoneEh) {
    if (old == smNoneEh || FSortIndex == 0) {
      for (int i = 0; i < cols->Count(); ++i) {
        TColumnTitleEh* t = cols->Items(i)->Title();
        if (t != this && t->FSortMarker != smNoneEh) t->SetSortMarker(smNoneEh);
      }
      FSortIndex = 1;
      list.Clear();
      list.Add(FColumn);
    }
  } else {
    FSortIndex = 0;
    list.Clear();
  }
  FColumn->NotifyChanged(false);
}

void TColumnTitleEh::SetSortIndex(int Value) {
  Value = std::max(0, Value);
  if (FSortIndex == Value) return;
  TDBGridColumnsEh* cols = ColumnsOf(FColumn);
  if (!cols || cols->UpdateCount() > 0) {
    FSortIndex = Value;
    return;
  }
  TCustomDBGridEh* g = FColumn->Grid();
  if (FSortMarker == smNoneEh || Value == 0 || !g) return;
  // Only a swap with the column that holds the index.
  for (int i = 0; i < cols->Count(); ++i) {
    TColumnTitleEh* t = cols->Items(i)->Title();
    if (t == this || t->FSortIndex != Value) continue;
    t->FSortIndex = FSortIndex;
    FSortIndex = Value;
    std::vector<TColumnEh*>& raw = g->SortMarkedColumns().Raw();
    auto a = std::find(raw.begin(), raw.end(), FColumn);
    auto b = std::find(raw.begin(), raw.end(), t->FColumn);
    if (a != raw.end() && b != raw.end()) std::iter_swap(a, b);
    FColumn->NotifyChanged(true);
    return;
  }
}

bool TColumnTitleEh::TitleButton() const {
  if (FTitleButtonSet) return FTitleButton;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->ColumnDefValues()->Title()->TitleButton : false;
}

void TColumnTitleEh::SetTitleButton(bool Value) {
  if (FTitleButtonSet && FTitleButton == Value) return;
  FTitleButton = Value;
  FTitleButtonSet = true;
  if (FColumn) FColumn->NotifyChanged(false);
}

int TColumnTitleEh::SortMarkerWidth() const {
  if (FSortIndex == 0) return 0;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  const int numberWidth = g && g->SortMarkedColumns().Count() >= 2 ? SortIndexTextWidth(FSortIndex) : 0;
  int width = SortMarkerReserve + numberWidth;
  const int room = (FColumn ? FColumn->Width() : 0) - 4;
  if (width > room) width -= SortMarkerArrowPart;
  if (width > room) width -= numberWidth + 2;
  return std::max(0, width);
}

void TColumnTitleEh::AdvanceSortMarker(bool KeepMulti) {
  TDBGridColumnsEh* cols = ColumnsOf(FColumn);
  if (!KeepMulti && cols)
    for (int i = 0; i < cols->Count(); ++i) {
      TColumnTitleEh* t = cols->Items(i)->Title();
      if (t != this && t->FSortMarker != smNoneEh) t->SetSortMarker(smNoneEh);
    }
  switch (FSortMarker) {
    case smNoneEh: SetSortMarker(smDownEh); break;
    case smDownEh: SetSortMarker(smUpEh); break;
    case smUpEh: SetSortMarker(KeepMulti ? smNoneEh : smDownEh); break;
  }
}

// ===========================================================================
// Grid

void TCustomDBGridEh::CollectSortMarkedColumns() {
  std::vector<TColumnEh*>& raw = FSortMarkedColumns.Raw();
  raw.clear();
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    const int k = c->Title()->SortIndex();
    if (k <= 0) continue;
    if (raw.size() < static_cast<size_t>(k)) raw.resize(static_cast<size_t>(k), nullptr);
    raw[static_cast<size_t>(k - 1)] = c;
  }
  // Indexes with no column leave no gaps.
  raw.erase(std::remove(raw.begin(), raw.end(), nullptr), raw.end());
}

void TCustomDBGridEh::SetTitleImages(TCustomImageList* Value) {
  if (FTitleImages == Value) return;
  if (!FTitleImageLink) {
    FTitleImageLink = std::make_unique<TChangeLink>();
    FTitleImageLink->OnChange = TNotifyEvent(this, &TCustomDBGridEh::TitleImagesChanged);
  }
  if (FTitleImages) FTitleImages->UnRegisterChanges(FTitleImageLink.get());
  FTitleImages = Value;
  if (Value) {
    Value->RegisterChanges(FTitleImageLink.get());
    Value->FreeNotification(this);
  }
  RequestLayout();
  Invalidate();
}

void TCustomDBGridEh::TitleImagesChanged(TObject* Sender) {
  if (Sender == FTitleImages) Invalidate();
}

void TCustomDBGridEh::DoSortMarkingChanged() {
  if (!FOptionsEh.Contains(dghAutoSortMarking)) return;
  if (OnSortMarkingChanged) OnSortMarkingChanged(this);
  else ApplySortingDefault();
}

// Without a handler of its own the grid sorts through the data service.
void TCustomDBGridEh::ApplySortingDefault() { DBGridEhDataService()->SortGrid(this); }

void TCustomDBGridEh::DoTitleBtnClick(int ACol, TColumnEh* Column) {
  if (OnTitleBtnClick) OnTitleBtnClick(this, ACol, Column);
}

bool TCustomDBGridEh::DoCheckTitleButton(int ACol, TColumnEh* Column) {
  if (ACol < 0 || ACol >= FColumns->Count()) return false;
  bool enabled = Column->Title()->TitleButton();
  if (OnCheckButton) OnCheckButton(this, ACol, Column, enabled);
  return enabled;
}

bool TCustomDBGridEh::TitleButtonMouseDown(int DataCol, TMouseButton Button, int X, int Y) {
  if (Button != mbLeft || DataCol < 0 || DataCol >= FColumns->Count() || Designing()) return false;
  // A press on a group band of multi-level titles is no press of this
  // column's button.
  if (!OverOwnTitle(DataColToGridCol(DataCol), X, Y)) return false;
  TColumnEh* c = FColumns->Items(DataCol);
  if (!DoCheckTitleButton(DataCol, c)) return false;
  FPressedTitleCol = DataColToGridCol(DataCol);
  FTitlePressed = false;
  FTracking = true;
  SetCaptureControl(this);
  TrackTitleButton(X, Y);
  return true;
}

bool TCustomDBGridEh::OverOwnTitle(int Col, int X, int Y) {
  const TRect cr = ClientRect();
  if (X < cr.left || X >= cr.right || Y < cr.top || Y >= cr.bottom) return false;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X != Col || Col < IndicatorOffset() || cell.Y < 0 || cell.Y >= TitleRowCount()) return false;
  if (!FUseMultiTitle) return true;
  const int dataCol = GridColToDataCol(Col);
  const TRect r = CellBounds(Col, cell.Y);
  return Y >= LeafBandTop(dataCol, r);
}

void TCustomDBGridEh::TrackTitleButton(int X, int Y) {
  if (FPressedTitleCol < 0) return;
  const bool pressed = OverOwnTitle(FPressedTitleCol, X, Y);
  if (pressed == FTitlePressed) return;
  FTitlePressed = pressed;
  InvalidateTitleRow();
}

void TCustomDBGridEh::InvalidateTitleRow() {
  if (!HandleAllocated() || TitleRowCount() == 0) return;
  TRect r = CellBounds(0, 0);
  r.left = 0;
  r.right = ClientWidth();
  InvalidateClientRect(r);
}

void TCustomDBGridEh::EndTracking() {
  if (!FTracking) return;
  // A record drag still running ends without moving anything.
  if (FRowMoving) FinishRowMove(-1, -1, false);
  // The title button comes up.
  if (FTitlePressed) InvalidateTitleRow();
  FTracking = false;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  FPressedTitleCol = -1;
  FTitlePressed = false;
  FInteraction = NoInteraction;
  FDataTracking = false;
  StopAutoScroll();
}

bool TCustomDBGridEh::TitleButtonMouseUp(TShiftState Shift, int X, int Y) {
  if (FPressedTitleCol < 0) return false;
  const int col = FPressedTitleCol;
  // Released outside its own title: no click.
  const bool click = OverOwnTitle(col, X, Y);
  EndTracking();
  if (!click) return true;
  const int dataCol = GridColToDataCol(col);
  TColumnEh* c = FColumns->Items(dataCol);
  DoTitleBtnClick(dataCol, c);
  FSortMarking = Shift.Contains(ssCtrl);
  if (FOptionsEh.Contains(dghAutoSortMarking))
    c->Title()->AdvanceSortMarker(FSortMarking && FOptionsEh.Contains(dghMultiSortMarking));
  // With Ctrl held the sorting waits until Ctrl is released.
  if (!FSortMarking) DoSortMarkingChanged();
  return true;
}

void TCustomDBGridEh::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomGridEh::KeyUp(Key, Shift);
  if (Key == VK_CONTROL && FSortMarking) {
    FSortMarking = false;
    DoSortMarkingChanged();
  }
}

void TCustomDBGridEh::DrawSortMarker(TColumnEh* Column, const TRect& Rect, bool Highlighted, TSortMarkerEh Marker) {
  TColumnTitleEh* t = Column->Title();
  if (Marker == smNoneEh || t->SortIndex() == 0) return;
  const int reserved = t->SortMarkerWidth();
  const int numberWidth = FSortMarkedColumns.Count() >= 2 ? SortIndexTextWidth(t->SortIndex()) : 0;
  const int full = SortMarkerReserve + numberWidth;
  const bool arrow = reserved == full;
  const bool number = numberWidth > 0 && (reserved == full || reserved == full - SortMarkerArrowPart);
  const int offset = FTitlePressed && FPressedTitleCol == DataColToGridCol(Column->Index()) ? 1 : 0;
  if (arrow) {
    // The marker's image: down for a descending marker, up for an
    // ascending one.
    TCustomImageList* images = SortMarkerImages();
    const int x = Rect.right - images->Width() - numberWidth - 2 + offset;
    const int y = (Rect.top + Rect.bottom - images->Height()) / 2 + offset;
    images->Draw(Canvas(), x, y, Marker == smDownEh ? 0 : 1, true);
  }
  if (number) {
    Canvas()->SetFont(SortIndexFont());
    Canvas()->Font()->SetColor(Highlighted ? clWhite : clBlack);
    Canvas()->Brush()->SetStyle(bsClear);
    const int x = Rect.right - numberWidth - 2 + offset;
    const int y = (Rect.top + Rect.bottom - SortMarkerImageHeight) / 2 + offset - 1;
    Canvas()->TextOut(x, y, IntToStr(t->SortIndex()));
    Canvas()->Brush()->SetStyle(bsSolid);
  }
}

void TCustomDBGridEh::DrawTitleImage(TColumnEh* Column, const TRect& Rect) {
  TColumnTitleEh* t = Column->Title();
  if (!FTitleImages || t->ImageIndex() < 0) return;
  // Centred under several title levels, else by the title's alignment (the
  // caller moves the rectangle of a pressed title).
  TRect r{Rect.left + 2, Rect.top, Rect.right - 2, Rect.bottom};
  DrawImageClipped(FTitleImages, nullptr, Canvas(), FUseMultiTitle ? taCenter : t->Alignment(), 0, t->ImageIndex(), r);
}

int TCustomDBGridEh::TitlePressedOffset() const { return FUseMultiTitle || FTitleHeight > 0 || FTitleLines > 0 ? 2 : 1; }

// Markers changed with Ctrl held sort when the grid loses the focus.
void TCustomDBGridEh::FinishSortMarking() {
  if (FSortMarking) {
    FSortMarking = false;
    DoSortMarkingChanged();
  }
}
