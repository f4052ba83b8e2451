// TwwCustomDBGrid: moving columns by dragging their titles. A press on a
// scrolling column's title arms the drag; once the mouse has moved more than
// 2 pixels a picture of the title follows it, arrows mark where the column
// would go, a 100 ms timer scrolls the columns while the mouse is near either
// edge, and the release moves the column (a whole group, or a column within
// its group, keeps the groups together).
#include <algorithm>

#include "Wwdbigrd.h"

using namespace wwgrid;

namespace {

void Fill(TCanvas* C, const TRect& R, TColor Colour) {
  if (R.right <= R.left || R.bottom <= R.top) return;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Colour);
  C->FillRect(R);
}

// A raised frame: light left and top edges, black right and bottom edges.
void RaisedFrame(TCanvas* C, const TRect& R) {
  Fill(C, Rect(R.left, R.top, R.right, R.top + 1), clBtnHighlight);
  Fill(C, Rect(R.left, R.top, R.left + 1, R.bottom), clBtnHighlight);
  Fill(C, Rect(R.right - 1, R.top, R.right, R.bottom), clBlack);
  Fill(C, Rect(R.left, R.bottom - 1, R.right, R.bottom), clBlack);
}

constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 9;

// A drop arrow with its tip at TipX (pointing right: the arrow lies left of
// the tip; pointing left: right of it), its top at Y.
void DropArrow(TCanvas* C, int TipX, int Y, bool Right) {
  const int mid = Y + kArrowHeight / 2;
  // The head: a triangle 4 pixels long, 9 high at its base.
  for (int i = 0; i < 5; ++i) {
    const int x = Right ? TipX - 1 - i : TipX + i;
    Fill(C, Rect(x, mid - i, x + 1, mid + i + 1), clBlack);
  }
  // The shaft: 3 pixels high behind the head.
  const TRect shaft = Right ? Rect(TipX - kArrowWidth, mid - 1, TipX - 5, mid + 2)
                            : Rect(TipX + 5, mid - 1, TipX + kArrowWidth, mid + 2);
  Fill(C, shaft, clBlack);
}

TRect DragPictureRect(const TPoint& Mouse, int OffsetX, int Top, int W, int H) {
  return Rect(Mouse.x - OffsetX, Top, Mouse.x - OffsetX + W, Top + H);
}

}  // namespace

void TwwCustomDBGrid::GroupSpan(int ACol, int& First, int& Last) {
  auto group = [&](int col) { return ColumnByIndex(DataColOf(col))->GroupName(); };
  const String g = group(ACol);
  First = Last = ACol;
  if (g.empty()) return;
  while (First - 1 >= std::max(IndicatorOffset(), FixedCols()) && SameText(group(First - 1), g)) --First;
  while (Last + 1 < ColCount() && SameText(group(Last + 1), g)) ++Last;
}

void TwwCustomDBGrid::DragColumn(int X, int Y) {
  CancelColumnDrag();
  FDrag.Armed = true;
  FDrag.Source = FDrag.Target = MouseCell(X, Y).X;
  FDrag.Start = FDrag.Mouse = TPoint{X, Y};
  FTitleMoved = false;
}

void TwwCustomDBGrid::StartColumnDrag() {
  FDrag.Active = true;
  FTitleMoved = true;
  if (FPressedTitle >= 0) {
    FPressedTitle = -1;
    InvalidateTitles();
  }
  // The title part under the press: a group's header drags the whole group,
  // a grouped column's lower title the column within its group.
  const int col = FDrag.Source;
  const TRect cell = CellRect(col, 0);
  TRect part = cell;
  int first = col, last = col;
  if (FGroupDrag || FInGroupDrag) {
    const TRect header = GroupHeaderRect(col);
    if (FGroupDrag) {
      part = header;
      part.bottom = cell.bottom;
      GroupSpan(col, first, last);
    } else {
      part.top = header.bottom;
    }
  }
  const int limit = ClientWidth() - 10 - (HasIndicator() ? ColWidths(0) + 2 : 0);
  const int width = std::max(1, std::min(std::max(part.right - part.left, ColWidths(col)), limit));
  const int height = std::max(1, part.bottom - part.top);
  FDrag.OffsetX = FDrag.Start.x - part.left;
  FDrag.PartTop = part.top - cell.top;
  FDrag.Image = std::make_unique<TBitmap>();
  FDrag.Image->SetSize(width, height);
  PaintDragImage(Rect(part.left, part.top, part.left + width, part.top + height), first, last);
  FDrag.RightLimit = ClientWidth();
  if (HandleAllocated()) SetTimer(Handle(), kDragTimer, 100, nullptr);
}

void TwwCustomDBGrid::PaintDragImage(const TRect& Part, int FirstCol, int LastCol) {
  // The cells are painted by the grid's own cell painting into a work
  // picture of the title band, then the part is cut out of it.
  const int titleHeight = RowHeights(0);
  TBitmap work;
  work.SetSize(std::max(ClientWidth(), Part.right) + 1, std::max(1, titleHeight));
  Fill(work.Canvas(), Rect(0, 0, work.Width(), work.Height()), FTitleColor);
  auto* canvas = dynamic_cast<TControlCanvas*>(Canvas());
  if (canvas) {
    canvas->FreeHandle();
    canvas->Lock();
    canvas->SetHandle(work.Canvas()->Handle());
    FCanvasFont = nullptr;
    try {
      // A column cut off by the client's edge is painted whole.
      for (int c = FirstCol; c <= LastCol; ++c) {
        const TRect r = CellRect(c, 0);
        if (r.right > r.left) DrawCell(c, 0, Rect(r.left, r.top, r.left + ColWidths(c), r.bottom), TGridDrawState{gdFixed});
      }
    } catch (...) {
      canvas->SetHandle(nullptr);
      canvas->Unlock();
      FCanvasFont = nullptr;
      throw;
    }
    canvas->SetHandle(nullptr);
    canvas->Unlock();
    FCanvasFont = nullptr;
  }
  TCanvas* pic = FDrag.Image->Canvas();
  const int w = FDrag.Image->Width(), h = FDrag.Image->Height();
  pic->CopyRect(Rect(0, 0, w, h), work.Canvas(), Part);
  // Each painted piece gets a raised frame: the group's header and each
  // column under it, or the part alone.
  if (FGroupDrag) {
    const TRect header = GroupHeaderRect(FirstCol);
    const int headerHeight = header.bottom - header.top;
    RaisedFrame(pic, Rect(0, 0, w, headerHeight));
    for (int c = FirstCol; c <= LastCol; ++c) {
      const TRect r = CellRect(c, 0);
      if (r.right <= r.left) continue;
      RaisedFrame(pic, Rect(r.left - Part.left, headerHeight, std::min(w, r.left + ColWidths(c) - Part.left + 1), h));
    }
  } else {
    RaisedFrame(pic, Rect(0, 0, w, h));
  }
}

void TwwCustomDBGrid::InvalidateDragPicture() {
  if (!HandleAllocated()) return;
  RECT r{FDrag.Picture.left, FDrag.Picture.top, FDrag.Picture.right, FDrag.Picture.bottom};
  ::InvalidateRect(Handle(), &r, FALSE);
}

int TwwCustomDBGrid::DragTargetAt(int X) {
  TGridDrawInfo di;
  CalcDrawInfo(di);
  const int firstScrolling = std::max(FixedCols(), IndicatorOffset());
  const int lastVisible = std::min(ColCount() - 1, LeftCol() + std::max(0, VisibleColCount() - 1));
  const bool allVisible = LeftCol() <= firstScrolling && di.Horz.LastFullVisibleCell >= ColCount() - 1;
  int target = MouseCoord(std::max(X, di.Horz.FixedBoundary), TitleOffset() ? 0 : -1).X;
  if (X >= di.Horz.GridBoundary || target < 0) target = allVisible ? ColCount() - 1 : lastVisible;
  target = std::clamp(target, firstScrolling, ColCount() - 1);
  int first = 0, last = 0;
  if (FInGroupDrag) {
    // A column dragged by its own title stays inside its group.
    GroupSpan(FDrag.Source, first, last);
    return std::clamp(target, first, last);
  }
  GroupSpan(target, first, last);
  int sFirst = FDrag.Source, sLast = FDrag.Source;
  if (FGroupDrag) GroupSpan(FDrag.Source, sFirst, sLast);
  const bool ownGroup = FGroupDrag && target >= sFirst && target <= sLast;
  if (!ownGroup && first != last) target = FDrag.Direction < 0 ? first : last;
  return target;
}

void TwwCustomDBGrid::DragMoveTo(int X, int Y) {
  X = std::clamp(X, 0, std::max(0, ClientWidth() - 1));
  Y = std::clamp(Y, 0, std::max(0, ClientHeight() - 1));
  if (!FDrag.Active) {
    if (std::abs(X - FDrag.Start.x) <= 2 && std::abs(Y - FDrag.Start.y) <= 2) return;
    StartColumnDrag();
  }
  if (X != FDrag.Mouse.x) FDrag.Direction = X > FDrag.Mouse.x ? 1 : -1;
  FDrag.Mouse = TPoint{X, Y};
  InvalidateDragPicture();
  const int top = FDrag.PartTop + DragVertOffset;
  FDrag.Picture = DragPictureRect(FDrag.Mouse, FDrag.OffsetX, top, FDrag.Image->Width(), FDrag.Image->Height());
  InvalidateDragPicture();
  const int target = DragTargetAt(FDrag.Picture.left);
  int sFirst = FDrag.Source, sLast = FDrag.Source;
  if (FGroupDrag) GroupSpan(FDrag.Source, sFirst, sLast);
  const bool arrows = FDrag.Direction != 0 && !(FGroupDrag && target >= sFirst && target <= sLast);
  if (target != FDrag.Target || arrows != FDrag.ShowArrows) {
    FDrag.Target = target;
    FDrag.ShowArrows = arrows;
    // The title band right of the indicator carries the arrows.
    if (HandleAllocated()) {
      const int left = HasIndicator() ? ColWidths(0) : 0;
      RECT r{left, 0, ClientWidth(), RowHeights(0) + DragVertOffset + FDrag.Image->Height() + kArrowHeight};
      ::InvalidateRect(Handle(), &r, FALSE);
    }
  }
}

void TwwCustomDBGrid::DragTimer() {
  if (!FDrag.Active) return;
  TGridDrawInfo di;
  CalcDrawInfo(di);
  const int x = FDrag.Mouse.x;
  const int firstScrolling = std::max(FixedCols(), IndicatorOffset());
  const bool allVisible = LeftCol() <= firstScrolling && di.Horz.LastFullVisibleCell >= ColCount() - 1;
  int first = 0, last = ColCount() - 1;
  if (FInGroupDrag) GroupSpan(FDrag.Source, first, last);
  int left = LeftCol();
  if (FDrag.Direction > 0 && x >= FDrag.RightLimit - 10 && !allVisible && di.Horz.LastFullVisibleCell < last)
    ++left;
  else if (FDrag.Direction < 0 && x < di.Horz.FixedBoundary + 10 && LeftCol() > firstScrolling &&
           (!FInGroupDrag || LeftCol() > first))
    --left;
  if (left == LeftCol()) return;
  SetLeftCol(left);
  Invalidate();
  FDrag.Target = -1;  // the arrows are placed again for the scrolled columns
  DragMoveTo(FDrag.Mouse.x, FDrag.Mouse.y);
}

void TwwCustomDBGrid::EndColumnDragAt(int X, int Y) {
  const bool active = FDrag.Active;
  if (active) {
    DragMoveTo(X, Y);
    const int source = FDrag.Source;
    const int target = DragTargetAt(FDrag.Picture.left);
    CancelColumnDrag();
    if (target != source && target >= 0) {
      const bool grouped = target < ColCount() && !ColumnByIndex(DataColOf(target))->GroupName().empty();
      if (FGroupDrag || FInGroupDrag || grouped) MoveWithGroups(source, target);
      else MoveColumn(source, target);
    }
    InvalidateTitles();
  } else {
    CancelColumnDrag();
  }
  FGroupDrag = FInGroupDrag = false;
}

void TwwCustomDBGrid::CancelColumnDrag() {
  if (FDrag.Active && HandleAllocated()) {
    KillTimer(Handle(), kDragTimer);
    Invalidate();
  }
  FDrag.Armed = FDrag.Active = false;
  FDrag.Direction = 0;
  FDrag.ShowArrows = false;
  FDrag.Picture = TRect{};
  FDrag.Image.reset();
}

void TwwCustomDBGrid::PaintDragFeedback() {
  if (!FDrag.Active || !FDrag.Image) return;
  TCanvas* c = Canvas();
  if (FDrag.ShowArrows && FDrag.Target >= 0) {
    TGridDrawInfo di;
    CalcDrawInfo(di);
    int y = 0;
    if (FInGroupDrag) y = GroupHeaderRect(FDrag.Source).bottom;
    const TRect t = CellRect(FDrag.Target, 0);
    const bool visible = t.right > t.left;
    const int firstScrolling = std::max(FixedCols(), IndicatorOffset());
    if (FDrag.Direction < 0) {
      if (visible) {
        if (FDrag.Target > IndicatorOffset()) DropArrow(c, t.left, y, true);
        DropArrow(c, t.left + 1, y, false);
      }
    } else if (FDrag.Direction > 0) {
      const int lastVisible = std::max(firstScrolling, di.Horz.LastFullVisibleCell);
      if (FDrag.Target > lastVisible + 1 || !visible) {
        DropArrow(c, ClientWidth(), y, true);
      } else {
        const int edge = std::min(t.right, ClientWidth());
        DropArrow(c, edge, y, true);
        DropArrow(c, edge, y, false);
      }
    }
  }
  c->Draw(FDrag.Picture.left, FDrag.Picture.top, FDrag.Image.get());
}

void TwwCustomDBGrid::ScrollColumnIntoView(int ACol) {
  if (!HandleAllocated() || ACol < 0 || ACol >= ColCount()) return;
  TGridDrawInfo di;
  CalcDrawInfo(di);
  const int firstScrolling = std::max(FixedCols(), IndicatorOffset());
  if (ACol < firstScrolling) return;
  if (ACol >= LeftCol() && ACol <= di.Horz.LastFullVisibleCell) return;
  if (ACol < LeftCol()) {
    SetLeftCol(ACol);
  } else {
    // The smallest left column that shows the column whole.
    int left = LeftCol();
    while (left < ACol) {
      ++left;
      SetLeftCol(left);
      CalcDrawInfo(di);
      if (di.Horz.LastFullVisibleCell >= ACol) break;
    }
  }
  Invalidate();
}

void TwwCustomDBGrid::WMTimer(TMessage& Message) {
  if (Message.WParam == kDragTimer && FDrag.Active) {
    DragTimer();
    return;
  }
  TCustomGrid::Dispatch(Message);
}

void TwwCustomDBGrid::WMCancelMode(TMessage& Message) {
  CancelColumnDrag();
  TCustomGrid::Dispatch(Message);
}
