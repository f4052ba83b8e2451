// The base grid's scrolling: the top-left cell, the two window scroll bars
// mapped on 0..127, scroll codes, moving the window contents, and pixel
// scrolling of a single-column grid.
#include <algorithm>

#include "gridB/GridsEh.h"

namespace {

// Turns scroll bar codes and cell positions into a new top-left cell, then shifts the pixels
// already on screen rather than redrawing everything. HandleScrollCode works out the target cell
// and hands it to SetTopLeftCell; ScrollCellIntoView changes FTopLeft itself. Both end in
// ApplyTopLeftShift, which sets the thumbs, moves or repaints the contents and lets the editor
// follow. SyncScrollBars decides which bars are needed and may pull FTopLeft back. A grid with one
// column takes another path, where FColOffset counts pixels and the horizontal range is in pixels
// too.
constexpr int ScrollRange = 127;

// MulDiv that answers 0 for a divisor of 0 or less: with nothing to scroll
// the position is the start.
int SafeMulDiv(int A, int B, int C) {
  if (C <= 0) return 0;
  // The product is widened first so that it cannot overflow an int, and adding C / 2 rounds to the
  // nearest. Cell 3 of 10 gives (381 + 5) / 10 = 38 on the bar, and 38 maps back to (380 + 63) /
  // 127 = 3.
  return static_cast<int>((static_cast<long long>(A) * B + C / 2) / C);
}

// A Max of 0 makes the range empty, and Windows then hides the bar, which enlarges the client
// area.
void SetBarRange(HWND Wnd, int Bar, int Max) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  si.nMin = 0;
  si.nMax = Max;
  SetScrollInfo(Wnd, Bar, &si, TRUE);
}

int BarPos(HWND Wnd, int Bar) {
  // The zeroed structure makes the answer 0 when the window has no such bar and the call fails.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS | SIF_RANGE;
  GetScrollInfo(Wnd, Bar, &si);
  return si.nPos;
}

int BarMax(HWND Wnd, int Bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  GetScrollInfo(Wnd, Bar, &si);
  return si.nMax;
}

void SetBarPos(HWND Wnd, int Bar, int Pos) {
  // An unchanged position is not set again, which spares the bar a redraw.
  if (BarPos(Wnd, Bar) == Pos) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  si.nPos = Pos;
  SetScrollInfo(Wnd, Bar, &si, TRUE);
}

}  // namespace

void TCustomGridEh::SetTopLeftCell(int Col, int Row) {
  if (Col == FTopLeft.X && Row == FTopLeft.Y) return;
  // Pending painting is finished while the old top-left still holds, so the pixels that are
  // shifted afterwards match the old position.
  if (HandleAllocated()) Update();
  TGridCoord old = FTopLeft;
  FTopLeft = TGridCoord{Col, Row};
  ApplyTopLeftShift(old);
}

void TCustomGridEh::SyncScrollPositions() {
  if (!HandleAllocated() || FScrollBars == ssNone) return;
  GridLayout l;
  CalcLayout(l);
  HWND wnd = Handle();
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    int pos;
    if (FColCount == 1) {
      int room = l.Horz.ClientExtent - l.Horz.FixedEnd;
      // The column may have shrunk or the window grown, leaving a gap after the column. With width
      // 500, room 300 and offset 250, only 250 pixels are left to show, so the offset goes back to
      // 200. ScrollColumnPixels calls this method again, but by then the gap is closed.
      if (FColOffset > 0 && ColWidths(0) - FColOffset < room) ScrollColumnPixels(SB_THUMBPOSITION, ColWidths(0) - room);
      pos = FColOffset;
      // Right to left, the bar runs the other way, so the pixel position is mirrored within the
      // bar's own range.
      if (RightToLeft()) pos = BarMax(wnd, SB_HORZ) - pos;
    } else {
      int last = LastTopLeftFor(TGridCoord{FColCount - 1, 0}, l).X;
      // Fixed columns do not scroll, so the first scrolling column is 0 on the bar and the last
      // useful top-left is 127.
      pos = SafeMulDiv(FTopLeft.X - FFixedCols, ScrollRange, last - FFixedCols);
      if (RightToLeft()) pos = ScrollRange - pos;
    }
    SetBarPos(wnd, SB_HORZ, pos);
  }
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    int last = LastTopLeftFor(TGridCoord{0, FRowCount - 1}, l).Y;
    SetBarPos(wnd, SB_VERT, SafeMulDiv(FTopLeft.Y - FFixedRows, ScrollRange, last - FFixedRows));
  }
}

void TCustomGridEh::SyncScrollBars() {
  // Showing or hiding a bar sizes the window, and sizing syncs the bars: the
  // sync under way decides them. A derived grid that lays itself out again
  // while sized may set the bar style meanwhile, so the style alone does not
  // keep the sync from nesting without end.
  if (FSyncingScrollBars || FScrollBars == ssNone || !HandleAllocated() || !Showing()) return;
  FSyncingScrollBars = true;
  // Clears the flag on an exception too; otherwise no later sync would run.
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FSyncingScrollBars};
  TGridCoord old = FTopLeft;
  HWND wnd = Handle();
  const bool horz = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  const bool vert = FScrollBars == ssVertical || FScrollBars == ssBoth;
  bool updated = false;
  // Painting is brought up to date once at most, before the first change to FTopLeft, so that the
  // later shift starts from a correct picture.
  auto updateOnce = [&] {
    if (!updated) Update();
    updated = true;
  };
  TScrollStyle saved = FScrollBars;
  // With the style at ssNone, SyncScrollPositions returns at once if sizing calls it while the
  // ranges are still changing.
  FScrollBars = ssNone;
  struct Restore {
    TScrollStyle& target;
    TScrollStyle value;
    ~Restore() { target = value; }
  } restore{FScrollBars, saved};

  auto syncHorz = [&] {
    TRect cr = ClientRect();
    if (FColCount == 1) {
      // A single column scrolls by pixels, so the range is the part of its width that does not
      // fit.
      SetBarRange(wnd, SB_HORZ, std::max(0, ColWidths(0) - cr.right));
      return;
    }
    GridLayout l;
    CalcLayout(l, cr.right, cr.bottom);
    int last = LastTopLeftFor(TGridCoord{FColCount - 1, 0}, l).X;
    // If the last column already fits with the first scrolling column at the left, there is
    // nothing to scroll and the range is 0.
    SetBarRange(wnd, SB_HORZ, last > FFixedCols ? ScrollRange : 0);
    last = std::max(last, FFixedCols);
    // After the window has grown, the old top-left may lie beyond the last useful one; pulling it
    // back fills the space after the last column.
    if (last < FTopLeft.X) {
      updateOnce();
      FTopLeft.X = last;
    }
  };
  auto syncVert = [&] {
    TRect cr = ClientRect();
    GridLayout l;
    CalcLayout(l, cr.right, cr.bottom);
    int last = LastTopLeftFor(TGridCoord{0, FRowCount - 1}, l).Y;
    SetBarRange(wnd, SB_VERT, last > FFixedRows ? ScrollRange : 0);
    last = std::max(last, FFixedRows);
    if (last < FTopLeft.Y) {
      updateOnce();
      FTopLeft.Y = last;
    }
  };
  // A shown bar's thickness counts as room: take the bars away first, then
  // put back what the contents need.
  if (horz) SetBarRange(wnd, SB_HORZ, 0);
  if (vert) SetBarRange(wnd, SB_VERT, 0);
  if (horz) syncHorz();
  if (vert) {
    int width = ClientRect().right;
    syncVert();
    // A vertical bar that appeared or went away changed the client width, so the horizontal need
    // is worked out again.
    if (horz && ClientRect().right != width) syncHorz();
    // The horizontal bar may in turn have changed the client height, so the vertical range is
    // settled last.
    if (horz) syncVert();
  }
  FSyncingScrollBars = false;
  // The style must be back before SyncScrollPositions, which does nothing under ssNone. Restore
  // covers the ways out by exception.
  FScrollBars = saved;
  SyncScrollPositions();
  if (!(old == FTopLeft)) ApplyTopLeftShift(old);
}

void TCustomGridEh::ScrollColumnPixels(int Code, int Position) {
  GridLayout l;
  CalcLayout(l);
  const int room = l.Horz.ClientExtent - l.Horz.FixedEnd;
  // The farthest offset puts the column's end at the window's edge: width 500 in a room of 300
  // allows 200. A column that fits allows 0.
  const int maxOffset = std::max(0, ColWidths(FTopLeft.X < FColCount ? FTopLeft.X : 0) - room);
  const int d = RightToLeft() ? -1 : 1;
  int offset = FColOffset;
  int zero = Canvas() ? Canvas()->TextWidth("0") : 8;
  switch (Code) {
    case SB_LINEUP: offset -= zero * d; break;
    case SB_LINEDOWN: offset += zero * d; break;
    case SB_PAGEUP: offset -= room * d; break;
    case SB_PAGEDOWN: offset += room * d; break;
    // Mirrored right to left: with a maximum of 200, thumb position 50 means offset 150.
    case SB_THUMBPOSITION: offset = RightToLeft() ? maxOffset - Position : Position; break;
    case SB_THUMBTRACK:
      if (FOptions.Contains(goThumbTracking)) offset = RightToLeft() ? maxOffset - Position : Position;
      break;
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = maxOffset; break;
    default: break;
  }
  offset = std::clamp(offset, 0, maxOffset);
  if (offset == FColOffset) return;
  // A larger offset moves the contents back: from 40 to 60 gives -20.
  int dx = FColOffset - offset;
  FColOffset = offset;
  ScrollContents(dx, 0);
  RepaintBox(TGridRect{0, 0, 0, FFixedRows});
  Update();
  SyncScrollPositions();
}

void TCustomGridEh::HandleScrollCode(int Bar, int Code, int Position, bool RightToLeftFlag) {
  if (Showing() && CanFocus() && TabStop() && !Designing() && HandleAllocated() && GetFocus() != Handle()) SetFocus();
  const bool horz = Bar == SB_HORZ;
  if (horz && FColCount == 1) {
    ScrollColumnPixels(Code, Position);
    return;
  }
  GridLayout l;
  CalcLayout(l);
  const GridAxisLayout& A = horz ? l.Horz : l.Vert;
  // Direction is reversed for the horizontal bar only, and only when both the caller's flag and
  // the grid say right to left.
  const int d = horz && RightToLeftFlag && RightToLeft() ? -1 : 1;
  const int minimum = A.FixedCount;
  const int maximum = std::max(minimum, horz ? LastTopLeftFor(TGridCoord{FColCount - 1, 0}, l).X
                                               : LastTopLeftFor(TGridCoord{0, FRowCount - 1}, l).Y);
  const int first = A.FirstScrollCell;
  // Gives the raw target for the code, which may lie outside the limits; the clamp after the loop
  // brings it back.
  auto step = [&](int value) -> int {
    switch (Code) {
      case SB_LINEUP: return value - d;
      case SB_LINEDOWN: return value + d;
      case SB_PAGEUP: {
        int lt = horz ? LastTopLeftFor(TGridCoord{value, 0}, l).X : LastTopLeftFor(TGridCoord{0, value}, l).Y;
        // The cell now first becomes the last one in view: from 20 with a last top-left of 12, the
        // move is 8 cells. At least one cell is moved, even when a cell is larger than the window.
        return value - d * std::max(1, value - lt);
      }
      // The last fully visible cell becomes the first: from 5 with cell 14 last in view, the
      // target is 14.
      case SB_PAGEDOWN: return value + d * std::max(1, A.LastFullCell - value);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: {
        if (Code == SB_THUMBTRACK && !FOptions.Contains(goThumbTracking)) return value;
        // With limits 1 and 11, position 64 gives (640 + 63) / 127 = 5, and so cell 6.
        int v = SafeMulDiv(Position, maximum - minimum, ScrollRange);
        return horz && RightToLeftFlag && RightToLeft() ? maximum - v : v + minimum;
      }
      case SB_TOP: return minimum;
      case SB_BOTTOM: return maximum;
      default: return value;
    }
  };
  int value = step(first);
  // Hidden cells are stepped over.
  for (int guard = 0; guard < A.CellCount; ++guard) {
    // Stops on a visible cell or at either limit; the guard bounds the loop by the number of
    // cells.
    if (!(value > minimum && value < maximum) || A.CellSize(value) > 0) break;
    int next = Code == SB_LINEUP || Code == SB_LINEDOWN || Code == SB_PAGEUP || Code == SB_PAGEDOWN ? step(value)
                                                                                                  : value;
    if (next == value) break;
    value = next;
  }
  value = std::clamp(value, minimum, maximum);
  if (horz) SetTopLeftCell(value, FTopLeft.Y);
  else SetTopLeftCell(FTopLeft.X, value);
}

void TCustomGridEh::ApplyTopLeftShift(const TGridCoord& OldTopLeft) {
  SyncScrollPositions();
  if (HandleAllocated()) {
    GridLayout l;
    CalcLayout(l);
    // Adds up the pixels between the two cells. Going from row 2 to row 5 over rows of 20 with
    // lines of 1 gives -63, an upward move. A hidden cell's negative sum counts as 0.
    auto distance = [](const GridAxisLayout& A, int from, int to) {
      int sum = 0;
      for (int c = std::min(from, to); c < std::max(from, to); ++c) sum += std::max(0, A.CellSize(c) + A.LineWidth);
      return from < to ? -sum : sum;
    };
    int dx = distance(l.Horz, OldTopLeft.X, FTopLeft.X);
    int dy = distance(l.Vert, OldTopLeft.Y, FTopLeft.Y);
    // When the shift exceeds the scrolling area, no pixel on screen can be reused, so the whole
    // grid is repainted.
    if (std::abs(dx) > l.Horz.ScrollEnd - l.Horz.FixedEnd || std::abs(dy) > l.Vert.ScrollEnd - l.Vert.FixedEnd)
      RepaintGrid();
    else if (dx != 0 || dy != 0)
      ScrollContents(dx, dy);
  }
  AfterTopLeftChange();
}

void TCustomGridEh::ScrollContents(int DX, int DY) {
  if (!HandleAllocated()) return;
  GridLayout l;
  CalcLayout(l);
  // Under DefaultCellDrawing the uncovered strip is invalidated without asking for its background
  // to be erased.
  const UINT flags = SW_INVALIDATE | (DefaultCellDrawing ? 0 : SW_ERASE);
  HWND wnd = Handle();
  const GridAxisLayout& H = l.Horz;
  const GridAxisLayout& V = l.Vert;
  auto scroll = [&](int dx, int dy, TRect r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (RightToLeft()) {
      int w = H.ClientExtent;
      // Layout coordinates run from the leading edge; in a client 400 wide, 50..400 becomes 0..350
      // and the move changes sign.
      r = TRect{w - r.right, r.top, w - r.left, r.bottom};
      dx = -dx;
    }
    ScrollWindowEx(wnd, dx, dy, &r, &r, nullptr, nullptr, flags);
  };
  if (DY != 0) {
    if (DX != 0) {
      // A move on both axes needs separate pieces: fixed rows may shift only sideways, fixed
      // columns only up or down, and just the body does both. The contra strips at the far ends
      // follow the same rule.
      scroll(DX, 0, TRect{H.FixedEnd, 0, H.ScrollLimit, V.FixedEnd});
      scroll(0, DY, TRect{0, V.FixedEnd, H.FixedEnd, V.ScrollLimit});
      scroll(DX, DY, TRect{H.FixedEnd, V.FixedEnd, H.ScrollLimit, V.ScrollLimit});
      if (V.ContraCount > 0) scroll(DX, 0, TRect{H.FixedEnd, V.ScrollLimit, H.ScrollLimit, V.ClientExtent});
      if (H.ContraCount > 0) scroll(0, DY, TRect{H.ScrollLimit, V.FixedEnd, H.ClientExtent, V.ScrollLimit});
    } else {
      scroll(0, DY, TRect{0, V.FixedEnd, H.ClientExtent, V.ScrollLimit});
    }
  } else if (DX != 0) {
    scroll(DX, 0, TRect{H.FixedEnd, 0, H.ScrollLimit, V.ClientExtent});
  }
  // A selected row spans the fixed and the moved parts, so it is repainted as a whole.
  if (FOptions.Contains(goRowSelect)) RepaintBox(SelectedRange());
}

void TCustomGridEh::ScrollCellIntoView(const TGridCoord& Cell) {
  if (!HandleAllocated()) return;
  GridLayout l;
  CalcLayout(l);
  const bool inH = Cell.X >= l.Horz.FirstScrollCell && Cell.X <= l.Horz.LastFullCell;
  const bool inV = Cell.Y >= l.Vert.FirstScrollCell && Cell.Y <= l.Vert.LastFullCell;
  if (inH && inV) return;
  TGridCoord last = LastTopLeftFor(Cell, l);
  Update();
  TGridCoord old = FTopLeft;
  // Moves as little as needed: a cell before the view becomes the first one, a cell after it
  // becomes the last one that fits. Fixed cells do not cause a move.
  if (Cell.X < FTopLeft.X && Cell.X >= FFixedCols) FTopLeft.X = Cell.X;
  else if (Cell.X > l.Horz.LastFullCell && Cell.X < FColCount) FTopLeft.X = std::max(last.X, FFixedCols);
  if (Cell.Y < FTopLeft.Y && Cell.Y >= FFixedRows) FTopLeft.Y = Cell.Y;
  else if (Cell.Y > l.Vert.LastFullCell && Cell.Y < FRowCount) FTopLeft.Y = std::max(last.Y, FFixedRows);
  if (!(old == FTopLeft)) ApplyTopLeftShift(old);
}

void TCustomGridEh::AfterTopLeftChange() {
  // The editor is a control of its own and has to be placed again over the current cell.
  if (FEditorShown && FEditor) FEditor->EditorMove(CellBounds(FCurrent.X, FCurrent.Y));
}
