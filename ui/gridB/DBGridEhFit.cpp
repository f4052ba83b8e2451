// Fitting the data grid to its client width and its rows to whole lines of
// text: the columns share out the width by their base widths within their
// minimum and maximum widths, a column the user sizes hands the change on to
// its neighbours, and the row height is rounded to whole text lines.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhUtils.h"

void TCustomDBGridEh::StoreFittedWidth(TColumnEh* Column, int Width) {
  Column->FWidth = Width;
  Column->FWidthSet = true;
}

void TCustomDBGridEh::SetMinAutoFitWidth(int Value) {
  if (Value == FMinAutoFitWidth) return;
  FMinAutoFitWidth = Value;
  RequestLayout();
}

void TColumnEh::SetAutoFitColWidth(bool Value) {
  if (Value == FAutoFitColWidth) return;
  FAutoFitColWidth = Value;
  TCustomDBGridEh* g = Grid();
  if (g && g->AutoFitColWidths() && !g->ComponentState().Contains(csLoading) &&
      !g->ComponentState().Contains(csDesigning))
    SetWidth(BaseWidth);
  NotifyChanged(false);
}

void TCustomDBGridEh::FitColumnsToClientWidth() {
  const int ind = IndicatorOffset();
  const int line = FDBOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  std::vector<TColumnEh*> shown;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    c->NotInWidthRange = false;
    if (c->Visible()) shown.push_back(c);
  }
  auto fitted = [](TColumnEh* c) { return c->AutoFitColWidth() && !c->NotInWidthRange; };
  int room = 0;
  // A column whose share its limits refuse keeps its limit and is left out
  // of the next pass; at most one pass per column.
  for (size_t pass = 0; pass < shown.size(); ++pass) {
    int bases = 0, others = 0, count = 0;
    for (TColumnEh* c : shown) {
      if (fitted(c)) {
        bases += c->BaseWidth;
        ++count;
      } else {
        others += c->Width();
      }
    }
    room = std::max(0, std::max(ClientWidth(), FMinAutoFitWidth) - others);
    if (ind) room -= ColWidths(0) + line;
    room = std::max(0, room - static_cast<int>(shown.size()) * line);
    bool again = false;
    for (TColumnEh* c : shown) {
      if (!fitted(c)) continue;
      // Columns that all claim nothing share the room evenly.
      int w = bases > 0 ? MulDivGuarded(c->BaseWidth, room, bases) : room / std::max(1, count);
      const int clamped = c->ClampWidth(w);
      if (clamped != w) {
        c->NotInWidthRange = true;
        again = true;
        w = clamped;
      }
      StoreFittedWidth(c, w);
    }
    if (!again) break;
  }
  // What rounding left goes to the rightmost fitted column.
  int given = 0;
  TColumnEh* last = nullptr;
  for (TColumnEh* c : shown)
    if (fitted(c)) {
      given += c->Width();
      last = c;
    }
  if (last && given != room) StoreFittedWidth(last, std::max(0, last->Width() + room - given));
  for (TColumnEh* c : shown) SetColWidths(DataColToGridCol(c->Index()), c->Width());
}

void TCustomDBGridEh::ScaleBaseWidth(TColumnEh* Column, int NewWidth, int OldWidth) {
  const int old = Column->BaseWidth;
  Column->BaseWidth = MulDivGuarded(Column->BaseWidth, NewWidth, OldWidth);
  for (int i = Column->Index() + 1; i < FColumns->Count(); ++i) {
    TColumnEh* next = FColumns->Items(i);
    if (!next->Visible()) continue;
    next->BaseWidth = std::max(0, next->BaseWidth + old - Column->BaseWidth);
    break;
  }
}

void TCustomDBGridEh::ColumnResizedWhileFitting(TColumnEh* Column, int OldWidth, int NewWidth) {
  if (!FOptionsEh.Contains(dghResizeWholeRightPart)) {
    if (Column->AutoFitColWidth()) {
      ScaleBaseWidth(Column, NewWidth, OldWidth);
      StoreFittedWidth(Column, NewWidth);
    } else {
      Column->SetWidth(NewWidth);
    }
    return;
  }
  // The columns to the right share what the sized column took or gave, in
  // proportion to their widths.
  if (Column->AutoFitColWidth()) {
    Column->BaseWidth = MulDivGuarded(Column->BaseWidth, NewWidth, OldWidth);
    StoreFittedWidth(Column, NewWidth);
  } else {
    Column->SetWidth(NewWidth);
  }
  int right = 0;
  for (int i = Column->Index() + 1; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    if (c->Visible() && c->AutoFitColWidth()) right += c->Width();
  }
  if (right <= 0) return;
  for (int i = Column->Index() + 1; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    if (c->Visible() && c->AutoFitColWidth())
      c->BaseWidth = std::max(1, MulDivGuarded(right + OldWidth - NewWidth, c->BaseWidth, right));
  }
}

int TCustomDBGridEh::FitRowHeightToText(int Height, int TextHeight, int Extra) {
  if (TextHeight <= 0) return Height;
  const int lines = (Height - Extra) / TextHeight;
  const int rest = (Height - Extra) % TextHeight;
  // Up to half a line is dropped, more makes a whole line.
  const int h = rest <= TextHeight / 2 && lines > 0 ? lines * TextHeight + Extra : (lines + 1) * TextHeight + Extra;
  FRowLines = (h - Extra) / TextHeight;
  FRowHeight = Extra;
  return h;
}
