// The base grid's input: keyboard navigation, mouse selection, sizing and
// moving of rows and columns, the selection timer, the wheel, the window
// messages it answers, and the in-place editor and the grid's side of it.
#include <algorithm>

#include "comctl/StdCtrlsApi.h"
#include "gridB/GridsEh.h"
#include "vcl/Forms.h"

// Turns keys, mouse events, timer ticks and window messages into changes of the current cell,
// anchor, view and sizes, and runs the edit window over the current cell. A mouse gesture lives in
// FMouseState: MouseDown picks it, MouseMove and WMTimer carry it on, and MouseUp or
// CancelMouseState ends it. Its XOR mark is erased by drawing it again, so state and position must
// stay unchanged between the two draws. PlaceEditor loads the current cell into the editor; each
// change and RemoveEditor hand the text back to the cell kept in FEditorCol and FEditorRow.
QUILLA_IMPLEMENT_CLASS(TInplaceEditEh)

namespace {

constexpr UINT_PTR SelectionTimer = 1;
// In milliseconds. The ticks repeat the drag step while the mouse rests outside the cells and so
// sends no moves.
constexpr UINT SelectionTimerPeriod = 60;

// Positions in the platform's edit count the characters of its text.
int TextLength(const String& Text) { return Length(Text); }

}  // namespace

// ---------------------------------------------------------------------------
// Keyboard.

void TCustomGridEh::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited KeyDown runs the OnKeyDown handler, which may claim the key by setting it to 0;
  // GridAcceptsKey can refuse it in the same way.
  if (Key == 0) return;
  if (!GridAcceptsKey(Key, Shift)) Key = 0;
  if (Key == 0) return;
  GridLayout l;
  CalcLayout(l);
  // In a right-to-left grid the Left key leads to the next higher column, so the sign is turned
  // once here for plain and Ctrl arrows.
  const int d = RightToLeft() ? -1 : 1;
  TGridCoord cell = FCurrent, topLeft = FTopLeft;
  // A page keeps one cell in view: with top row 5 and last full row 14 it is 9 rows, so row 14
  // becomes the top row. It is at least 1, so that the page keys still move when hardly one cell
  // fits.
  const int pageWidth = std::max(1, l.Horz.LastFullCell - FTopLeft.X);
  const int pageHeight = std::max(1, l.Vert.LastFullCell - FTopLeft.Y);
  bool shift = Shift.Contains(ssShift);
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case VK_PRIOR: cell.Y = FTopLeft.Y; break;
      case VK_NEXT: cell.Y = l.Vert.LastFullCell; break;
      case VK_END: cell = TGridCoord{FColCount - 1, FRowCount - 1}; break;
      case VK_HOME: cell = TGridCoord{FFixedCols, FFixedRows}; break;
      case VK_LEFT:
      case VK_RIGHT:
        if (!FOptions.Contains(goRowSelect)) {
          int step = (Key == VK_LEFT ? -d : d) * pageWidth;
          cell.X += step;
          topLeft.X += step;
        }
        break;
      // Ctrl+Up and Ctrl+Down change only the view; the current cell stays where it is.
      case VK_UP: topLeft.Y -= 1; break;
      case VK_DOWN: topLeft.Y += 1; break;
      default: break;
    }
  } else {
    switch (Key) {
      case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
          const int startCol = cell.X;
          // Walks to the next column with a tab stop, changing the row at either end and wrapping
          // at the last one. Coming back to startCol also ends the walk, or a grid without tab
          // stops would loop for ever: with columns 1 to 4 and no stops, Tab from column 3 ends on
          // column 3 of the next row.
          do {
            if (shift) {
              if (--cell.X < FFixedCols) {
                cell.X = FColCount - 1;
                if (--cell.Y < FFixedRows) cell.Y = FRowCount - 1;
              }
            } else {
              if (++cell.X > FColCount - 1) {
                cell.X = FFixedCols;
                if (++cell.Y > FRowCount - 1) cell.Y = FFixedRows;
              }
            }
          } while (ColTabStops(cell.X) == 0 && cell.X != startCol);
          // Shift gave only the direction here. Clearing it lets the anchor follow the cell, so
          // Shift+Tab does not stretch the selection.
          shift = false;
        }
        break;
      case VK_PRIOR:
        cell.Y -= pageHeight;
        topLeft.Y -= pageHeight;
        break;
      case VK_NEXT:
        cell.Y += pageHeight;
        topLeft.Y += pageHeight;
        break;
      case VK_END:
        if (FOptions.Contains(goRowSelect)) cell.Y = FRowCount - 1;
        else cell.X = FColCount - 1;
        break;
      case VK_HOME:
        if (FOptions.Contains(goRowSelect)) cell.Y = FFixedRows;
        else cell.X = FFixedCols;
        break;
      case VK_LEFT:
      case VK_RIGHT: {
        int step = Key == VK_LEFT ? -d : d;
        if (FOptions.Contains(goRowSelect)) cell.Y += step;
        else cell.X += step;
        break;
      }
      case VK_UP: cell.Y -= 1; break;
      case VK_DOWN: cell.Y += 1; break;
      case VK_F2: SetEditorShown(true); break;
      default: break;
    }
  }
  // The steps above may run past the grid; they are cut back here. The view goes no further than
  // needed to show the last cell completely, and std::max keeps the upper bound from falling below
  // the lower one, which std::clamp requires.
  const TGridCoord maxTopLeft = LastTopLeftFor(TGridCoord{FColCount - 1, FRowCount - 1}, l);
  topLeft.X = std::clamp(topLeft.X, FFixedCols, std::max(FFixedCols, maxTopLeft.X));
  topLeft.Y = std::clamp(topLeft.Y, FFixedRows, std::max(FFixedRows, maxTopLeft.Y));
  if (!(topLeft == FTopLeft)) SetTopLeftCell(topLeft.X, topLeft.Y);
  // Frozen cells count among the fixed ones but can be entered: with 3 fixed columns, 1 of them
  // frozen, the lowest column allowed is 2.
  cell.X = std::clamp(cell.X, std::max(0, FFixedCols - FFrozenColCount), FColCount - 1);
  cell.Y = std::clamp(cell.Y, std::max(0, FFixedRows - FFrozenRowCount), FRowCount - 1);
  if (!(cell == FCurrent)) GoToCell(cell.X, cell.Y, !shift);
  if (RightToLeft() && Shift.Contains(ssCtrl) && (Key == VK_END || Key == VK_HOME)) RepaintGrid();
}

void TCustomGridEh::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // Enter opens the editor or closes it. The editor passes its characters through here first, so
  // the same branch ends an edit; with goAlwaysShowEditor the key is left to the editor.
  if (!FOptions.Contains(goAlwaysShowEditor) && Key == '\r') {
    if (FEditorShown) CloseEditor();
    else OpenEditor();
    Key = 0;
  }
}

// ---------------------------------------------------------------------------
// Mouse.

void TCustomGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Stores the edited text and hides the editor first, while FEditorCol and FEditorRow still name
  // the cell it belongs to.
  RemoveEditor();
  if (!Designing() && (CanFocus() || !GetParentForm(this))) {
    if (CanFocus()) SetFocus();
    // Asking for the focus may fail, for instance when another control's exit handler keeps it.
    // Then the capture is given back and no gesture starts.
    if (!HasFormFocus()) {
      ReleaseCapture();
      return;
    }
  }
  bool markShown = false;
  try {
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
      DblClick();
    } else if (Button == mbLeft) {
      GridLayout l;
      CalcLayout(l);
      BYTE state = gsNormalEh;
      int index = -1, pos = 0, offset = 0;
      DetectSizingState(X, Y, l, state, index, pos, offset);
      if (state != gsNormalEh) {
        // The state comes before the mark, as DrawSizingMark chooses its line by FMouseState.
        FMouseState = state;
        FSizingIndex = index;
        FSizingPos = pos;
        FSizingOfs = offset;
        if (state == gsColSizingEh && RightToLeft()) FSizingPos = ClientWidth() - pos;
        DrawSizingMark();
      } else {
        TGridCoord cell = CellAtPoint(X, Y);
        // Unfrozen fixed cells, contra cells and points off the cells cannot become the current
        // cell, but a press on a fixed cell may start a move of its row or column.
        const bool outside = cell.X < FFixedCols - FFrozenColCount || cell.Y < FFixedRows - FFrozenRowCount ||
                             cell.X >= FColCount || cell.Y >= FRowCount || cell.X < 0 || cell.Y < 0;
        if (outside) {
          TPoint p{X, Y};
          const bool rows = FOptions.Contains(goRowMoving) && cell.X >= 0 && cell.X < FFixedCols &&
                            cell.Y >= FFixedRows && cell.Y < FRowCount;
          const bool cols = !rows && FOptions.Contains(goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows &&
                            cell.X >= FFixedCols && cell.X < FColCount;
          if (rows || cols) {
            FMoveIndex = FMovePos = rows ? cell.Y : cell.X;
            // The hook gets both indexes by reference, so it can redirect the drag as well as
            // refuse it.
            if (rows ? StartRowDrag(FMoveIndex, FMovePos, p) : StartColumnDrag(FMoveIndex, FMovePos, p)) {
              FMouseState = rows ? gsRowMovingEh : gsColMovingEh;
              // Pending paints must be done before the XOR mark is drawn. A paint over the mark
              // would wipe it, and the next draw, meant to erase it, would leave a line behind.
              Update();
              DrawMovingMark();
              markShown = true;
              SetTimer(Handle(), SelectionTimer, SelectionTimerPeriod, nullptr);
            }
          }
        } else if (FOptions.Contains(goEditing)) {
          // With goEditing a press starts no range selection. On another cell PlaceEditor shows
          // the editor only if FEditorShown was already set. Click is called here because MouseUp
          // calls it only after a selection.
          if (cell == FCurrent) {
            OpenEditor();
          } else {
            SetCurrentCell(cell.X, cell.Y, true, true);
            PlaceEditor();
          }
          Click();
        } else {
          FMouseState = gsSelectingEh;
          SetTimer(Handle(), SelectionTimer, SelectionTimerPeriod, nullptr);
          if (Shift.Contains(ssShift)) SetAnchorCell(cell);
          else SetCurrentCell(cell.X, cell.Y, true, true);
        }
      }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    // The state is checked again because a cancel in between has already erased the mark, and one
    // more draw would bring it back.
    if (markShown && (FMouseState == gsRowMovingEh || FMouseState == gsColMovingEh)) DrawMovingMark();
    throw;
  }
}

void TCustomGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  switch (FMouseState) {
    case gsRowSizingEh:
    case gsColSizingEh:
      // The old line is drawn again before FSizingPos changes; afterwards its place would be lost
      // and it could not be erased.
      DrawSizingMark();
      FSizingPos = (FMouseState == gsRowSizingEh ? Y : X) + FSizingOfs;
      DrawSizingMark();
      break;
    case gsSelectingEh:
    case gsRowMovingEh:
    case gsColMovingEh: {
      GridLayout l;
      CalcLayout(l);
      TGridCoord cell = CellAtPoint(X, Y);
      // One cell past the last full one is allowed, so that a partly visible cell can be reached,
      // but never a contra cell.
      const int maxCol = std::min(l.Horz.LastFullCell + 1, FColCount - 1);
      const int maxRow = std::min(l.Vert.LastFullCell + 1, FRowCount - 1);
      const bool colInRange = cell.X >= FFixedCols - FFrozenColCount && cell.X <= maxCol;
      const bool rowInRange = cell.Y >= FFixedRows - FFrozenRowCount && cell.Y <= maxRow;
      // A moved column is dragged along the fixed title rows and a moved row
      // along the fixed columns: only the axis of the move has to be in range.
      if (FMouseState == gsSelectingEh) {
        if (colInRange && rowInRange && !(cell == FAnchor)) SetAnchorCell(cell);
      } else if (FMouseState == gsRowMovingEh) {
        if (rowInRange) TrackMove(Y, cell.Y, TPoint{X, Y}, true);
      } else if (colInRange) {
        TrackMove(X, cell.X, TPoint{X, Y}, false);
      }
      break;
    }
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Resets the state when the scope ends, also on an exception. It must not happen earlier, since
  // the switch and both marks read FMouseState.
  struct Normal {
    BYTE& state;
    ~Normal() { state = gsNormalEh; }
  } normal{FMouseState};
  switch (FMouseState) {
    case gsSelectingEh:
      // Brings the anchor to the point of release, in case no mouse move was reported there.
      MouseMove(Shift, X, Y);
      KillTimer(Handle(), SelectionTimer);
      PlaceEditor();
      Click();
      break;
    case gsRowSizingEh:
    case gsColSizingEh: {
      DrawSizingMark();
      const bool rows = FMouseState == gsRowSizingEh;
      int size = CalcSizeFromLine(rows);
      // A line dragged to the cell's start or beyond gives a size of 1 or less, and the old size
      // is kept.
      if (size > 1) {
        if (rows) SetRowHeights(FSizingIndex, size);
        else SetColWidths(FSizingIndex, size);
        DesignerModified();
      }
      break;
    }
    case gsRowMovingEh:
    case gsColMovingEh: {
      // Erased before the finish hook, which may change FMovePos, and before the cells are
      // relocated, since the mark is drawn from their bounds.
      DrawMovingMark();
      KillTimer(Handle(), SelectionTimer);
      TPoint p{X, Y};
      if (FMouseState == gsRowMovingEh) {
        if (FinishRowDrag(FMoveIndex, FMovePos, p) && FMoveIndex != FMovePos) {
          RelocateRow(FMoveIndex, FMovePos);
          DesignerModified();
        }
      } else if (FinishColumnDrag(FMoveIndex, FMovePos, p) && FMoveIndex != FMovePos) {
        RelocateColumn(FMoveIndex, FMovePos);
        DesignerModified();
      }
      PlaceEditor();
      break;
    }
    default: PlaceEditor(); break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGridEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // One row for each call, whatever the size of the delta; a negative delta goes down. The result
  // is true even at the first or last row, so the wheel message counts as handled there too.
  if (WheelDelta < 0) {
    if (FCurrent.Y < FRowCount - 1) SetCurrentRow(FCurrent.Y + 1);
  } else if (WheelDelta > 0) {
    if (FCurrent.Y > FFixedRows) SetCurrentRow(FCurrent.Y - 1);
  }
  return true;
}

void TCustomGridEh::DoExit() {
  TCustomControl::DoExit();
  if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
}

void TCustomGridEh::ScrollByTimer(bool Left, bool Right, bool Up, bool Down) {
  // Works on a copy and sets the anchor once, so a diagonal drag takes both axes in one step. At
  // the edge of the grid the copy stays equal and nothing is done.
  TGridCoord a = FAnchor;
  if (Left && a.X > FFixedCols) --a.X;
  if (Right && a.X < FColCount - 1) ++a.X;
  if (Up && a.Y > FFixedRows) --a.Y;
  if (Down && a.Y < FRowCount - 1) ++a.Y;
  if (!(a == FAnchor)) SetAnchorCell(a);
}

bool TCustomGridEh::DetectAxis(const GridAxisLayout& A, int P, int& Index, int& Border) const {
  const int lw = A.LineWidth;
  // A thin line gets a catch zone of 7 pixels around it: with width 1 and a border at 100, back is
  // 3 and the positions 97 to 103 hit. A line of 7 pixels or more is its own zone.
  int range = lw, back = 0;
  if (lw < 7) {
    range = 7;
    back = (7 - lw) / 2;
  }
  auto hit = [&](int b) { return P >= b - back && P < b - back + range; };
  // Frozen cells.
  int pos = A.UnfrozenFixedEnd;
  // Frozen cells are the last of the fixed ones and start at UnfrozenFixedEnd; the fixed cells
  // before them cannot be sized.
  for (int c = A.FixedCount - A.FrozenCount; c < A.FixedCount && c >= 0; ++c) {
    int end = pos + A.CellSize(c);
    if (end > A.ScrollEnd) break;
    if (hit(end)) {
      Index = c;
      Border = end;
      return true;
    }
    pos = end + lw;
  }
  pos = A.FixedEnd;
  for (int c = A.FirstScrollCell; c < A.CellCount; ++c) {
    int end = pos + A.CellSize(c);
    if (end > A.ScrollEnd) break;
    if (hit(end)) {
      Index = c;
      Border = end;
      return true;
    }
    pos = end + lw;
  }
  // When the cells fill the band, the pixels just before its limit size the cell cut off there, or
  // the last full cell if none is cut off. The cut-off cell's own border lies out of reach beyond
  // the limit.
  if (A.ScrollEnd == A.ScrollLimit && P >= A.ScrollLimit - back && P <= A.ScrollLimit) {
    Index = A.LastFullCell + 1 < A.CellCount && A.LastFullEnd < A.ScrollLimit ? A.LastFullCell + 1 : A.LastFullCell;
    Border = A.ScrollLimit;
    return true;
  }
  // Just behind the limit it is the first contra cell that is sized. The test above comes first,
  // so a full band takes the pixel on the limit itself.
  if (A.ContraCount > 0 && P >= A.ScrollLimit && P <= A.ScrollLimit + back) {
    Index = A.CellCount;
    Border = A.ScrollLimit;
    return true;
  }
  if (A.ContraCount >= 2) {
    pos = A.ScrollLimit + lw;
    // In the contra band a border belongs to the cell after it, hence c + 1. The last cell has
    // none after it, so the loop stops one short.
    for (int c = A.CellCount; c < A.TotalCount - 1; ++c) {
      int end = pos + A.CellSize(c);
      if (end >= A.UsedEnd) break;
      if (hit(end)) {
        Index = c + 1;
        Border = end;
        return true;
      }
      pos = end + lw;
    }
  }
  return false;
}

void TCustomGridEh::DetectSizingState(int X, int Y, const GridLayout& Layout, BYTE& State, int& Index, int& Pos,
                                      int& Offset) {
  State = gsNormalEh;
  Index = -1;
  TGridOptions opts = FOptions;
  // At design time the sizing options of DesignTimeOptions apply even if the grid's own options
  // lack them.
  if (Designing()) opts = opts + DesignTimeOptions;
  if (!opts.Contains(goRowSizing) && !opts.Contains(goColSizing)) return;
  const GridAxisLayout& H = Layout.Horz;
  const GridAxisLayout& V = Layout.Vert;
  const bool beyondFixed = RightToLeft() ? X < H.ClientExtent - H.UnfrozenFixedEnd : X > H.UnfrozenFixedEnd;
  int border = 0, p = 0;
  if (beyondFixed && opts.Contains(goColSizing)) {
    // Columns are sized only along the unfrozen fixed rows; a press further down is left to the
    // cells.
    if (Y >= V.UnfrozenFixedEnd) return;
    p = RightToLeft() ? H.ClientExtent - X : X;
    if (DetectAxis(H, p, Index, border)) State = gsColSizingEh;
  } else if (Y > V.UnfrozenFixedEnd && opts.Contains(goRowSizing) && X < H.UnfrozenFixedEnd) {
    p = Y;
    if (DetectAxis(V, p, Index, border)) State = gsRowSizingEh;
  }
  if (State != gsNormalEh) {
    // Offset keeps the line from jumping to the mouse: caught at 198 with the border at 200 it is
    // 2, and a move to 230 puts the line at 232. Pos and Offset are set only on a hit, so callers
    // must look at State first.
    Pos = border;
    Offset = border - p;
  } else {
    Index = -1;
  }
}

int TCustomGridEh::CalcSizeFromLine(bool Rows) {
  GridLayout l;
  CalcLayout(l);
  const GridAxisLayout& A = Rows ? l.Vert : l.Horz;
  const int i = FSizingIndex;
  auto room = [&](int from, int to) {
    int sum = 0;
    for (int c = from; c < to; ++c) sum += std::max(0, A.CellSize(c) + A.LineWidth);
    return sum;
  };
  // The size is the distance from the cell's start to the line, the start being the band's start
  // plus the cells and lines before it. With FixedEnd 65, first scroll cell 3, widths of 64 and
  // lines of 1, cell 4 starts at 130, so a line at 200 gives 70.
  if (i < A.FixedCount) return FSizingPos - (A.UnfrozenFixedEnd + room(A.FixedCount - A.FrozenCount, i));
  if (i < A.CellCount) return FSizingPos - (A.FixedEnd + room(A.FirstScrollCell, i));
  int end = A.ScrollLimit + A.LineWidth + room(A.CellCount, i) + A.CellSize(i);
  return end - FSizingPos;
}

void TCustomGridEh::TrackMove(int Pos, int Cell, TPoint Point, bool Rows) {
  GridLayout l;
  CalcLayout(l);
  const GridAxisLayout& A = Rows ? l.Vert : l.Horz;
  int p = !Rows && RightToLeft() ? A.ClientExtent - Pos : Pos;
  const int lastCell = A.CellCount - 1;
  if (Cell == FMovePos) return;
  if ((FMovePos == A.FirstScrollCell && p < A.FixedEnd) || (FMovePos == lastCell && p > A.ScrollEnd)) return;
  // The mark must be gone before any scrolling, which would carry its pixels along to a place
  // where no later draw erases them.
  DrawMovingMark();
  if (p < A.FixedEnd) {
    if (FMovePos > A.FirstScrollCell) {
      HandleScrollCode(Rows ? SB_VERT : SB_HORZ, SB_LINEUP, 0, false);
      Update();
      CalcLayout(l);
    }
    Cell = (Rows ? l.Vert : l.Horz).FirstScrollCell;
  } else if (p >= A.LastFullEnd) {
    // Scrolls only once the mark has reached the last full cell. The layout is then computed
    // again, because the scroll changes which cell is the last full one.
    if (FMovePos == A.LastFullCell && FMovePos != lastCell) {
      HandleScrollCode(Rows ? SB_VERT : SB_HORZ, SB_LINEDOWN, 0, false);
      Update();
      CalcLayout(l);
    }
    Cell = (Rows ? l.Vert : l.Horz).LastFullCell;
  }
  if (Cell == -1) Cell = FMovePos;
  // The hook gets copies: only the target is taken over, and only if it is accepted. After a
  // refusal the mark is drawn again in its old place.
  int origin = FMoveIndex, target = Cell;
  if (Rows ? AcceptRowDragTarget(origin, target, Point) : AcceptColumnDragTarget(origin, target, Point))
    FMovePos = target;
  DrawMovingMark();
}

void TCustomGridEh::XorLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, int Width, TColor Color) {
  TPen saved;
  saved.Assign(Canvas->Pen());
  Canvas->Pen()->SetStyle(psDot);
  Canvas->Pen()->SetMode(pmXor);
  Canvas->Pen()->SetWidth(Width);
  Canvas->Pen()->SetColor(Color);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
  Canvas->Pen()->Assign(&saved);
}

void TCustomGridEh::DrawSizingMark() {
  if (!HandleAllocated()) return;
  GridLayout l;
  CalcLayout(l);
  if (FMouseState == gsRowSizingEh) {
    if (RightToLeft())
      XorLine(Canvas(), l.Horz.ClientExtent, FSizingPos, l.Horz.ClientExtent - l.Horz.UsedEnd, FSizingPos, 1,
              clWhite);
    else
      XorLine(Canvas(), 0, FSizingPos, l.Horz.UsedEnd, FSizingPos, 1, clWhite);
  } else if (FMouseState == gsColSizingEh) {
    XorLine(Canvas(), FSizingPos, 0, FSizingPos, l.Vert.UsedEnd, 1, clWhite);
  }
}

void TCustomGridEh::DrawMovingMark() {
  if (!HandleAllocated()) return;
  TRect cr = ClientRect();
  if (FMouseState == gsRowMovingEh) {
    TRect r = CellBounds(0, FMovePos);
    // The mark shows the side on which the row will land: moving row 2 to 5 draws it below row 5,
    // moving 5 to 2 draws it above row 2.
    int y = FMoveIndex < FMovePos ? r.bottom : r.top;
    XorLine(Canvas(), 0, y, cr.right, y, 5, MovingMarkColor);
  } else if (FMouseState == gsColMovingEh) {
    TRect r = CellBounds(FMovePos, 0);
    int x = FMoveIndex < FMovePos ? r.right : r.left;
    if (RightToLeft()) x = FMoveIndex < FMovePos ? r.left : r.right;
    XorLine(Canvas(), x, 0, x, cr.bottom, 5, MovingMarkColor);
  }
}

void TCustomGridEh::CancelMouseState() {
  // The mark is erased while the state still says which one it is; only then does the state go
  // back to normal. A later MouseUp then takes its default branch and changes no size or order.
  switch (FMouseState) {
    case gsSelectingEh: KillTimer(Handle(), SelectionTimer); break;
    case gsRowSizingEh:
    case gsColSizingEh: DrawSizingMark(); break;
    case gsRowMovingEh:
    case gsColMovingEh:
      DrawMovingMark();
      KillTimer(Handle(), SelectionTimer);
      break;
    default: break;
  }
  FMouseState = gsNormalEh;
}

// ---------------------------------------------------------------------------
// Messages.

void TCustomGridEh::WMChar(TWMKey& Message) {
  // Backspace and the ASCII characters from the space up start an edit with that character. Enter,
  // Tab and Escape lie below 32 and go the normal way to KeyPress.
  if (FOptions.Contains(goEditing) && (Message.CharCode == 8 || Message.CharCode >= 32) && Message.CharCode < 0x80) {
    OpenEditorWithChar(static_cast<char>(Message.CharCode));
    return;
  }
  if (FOptions.Contains(goEditing) && Message.CharCode >= 0x80) {
    // A character beyond ASCII (an input method's text) goes to the editor too.
    OpenEditor();
    if (FEditor && FEditor->HandleAllocated())
      SendMessage(FEditor->Handle(), WM_CHAR, Message.CharCode, Message.KeyData);
    return;
  }
  TMessage m(WM_CHAR, Message.CharCode, Message.KeyData);
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomGridEh::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS;
  // With row selection the grid asks for the arrows alone, so Tab stays with the dialog even if
  // goTabs is set.
  if (!FOptions.Contains(goRowSelect)) {
    if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
  }
}

void TCustomGridEh::CMWantSpecialKey(TWMKey& Message) {
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
  // Claims Enter, which the form would otherwise use for its default button, so that KeyPress can
  // open or close the editor with it.
  if (FOptions.Contains(goEditing) && Message.CharCode == VK_RETURN) Message.Result = 1;
}

void TCustomGridEh::WMCommand(TWMCommand& Message) {
  // The edit window reports each change of its text to its parent, so the cell gets the text while
  // the user types and not only at the end.
  if (FEditor && FEditor->HandleAllocated() && Message.Ctl == FEditor->Handle() && Message.NotifyCode == EN_CHANGE) {
    StoreEditorText();
    return;
  }
  TMessage m(WM_COMMAND, MAKEWPARAM(Message.ItemID, Message.NotifyCode), reinterpret_cast<LPARAM>(Message.Ctl));
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomGridEh::WMSetFocus(TWMSetFocus& Message) {
  TMessage m(WM_SETFOCUS, reinterpret_cast<WPARAM>(Message.FocusedWnd), 0);
  TCustomControl::Dispatch(m);
  // FocusedWnd is the window that lost the focus. When EditorHide gives it back to the grid,
  // placing the editor again would reopen what is just being closed.
  if (!FEditor || !FEditor->HandleAllocated() || Message.FocusedWnd != FEditor->Handle()) {
    RepaintBox(SelectedRange());
    PlaceEditor();
  }
}

void TCustomGridEh::WMKillFocus(TWMSetFocus& Message) {
  TMessage m(WM_KILLFOCUS, reinterpret_cast<WPARAM>(Message.FocusedWnd), 0);
  TCustomControl::Dispatch(m);
  RepaintBox(SelectedRange());
  // Here FocusedWnd is the window that gets the focus. If it is the editor, the edit is just
  // starting and must not be removed.
  if (!FEditor || !FEditor->HandleAllocated() || Message.FocusedWnd != FEditor->Handle()) RemoveEditor();
}

void TCustomGridEh::WMLButtonDown(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Set after the dispatch, because the press itself may have created the editor. The editor uses
  // the time to recognise a double click whose second press falls on it.
  if (FEditor) FEditor->LastGridClickTime = GetMessageTime();
}

void TCustomGridEh::WMNCHitTest(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The casts keep the sign: screen coordinates are negative on a monitor to the left of or above
  // the main one.
  POINT p{static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam))};
  FHitTest = ScreenToClient(TPoint{p.x, p.y});
}

void TCustomGridEh::WMSetCursor(TWMSetCursor& Message) {
  if (Message.HitTest == HTCLIENT) {
    BYTE state = FMouseState;
    if (state == gsNormalEh) {
      GridLayout l;
      CalcLayout(l);
      POINT sp;
      GetCursorPos(&sp);
      TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
      int index, pos, offset;
      DetectSizingState(p.x, p.y, l, state, index, pos, offset);
    }
    if ((state == gsRowSizingEh || state == gsColSizingEh) && Screen) {
      ::SetCursor(Screen->Cursors(state == gsRowSizingEh ? crVSplit : crHSplit));
      Message.Result = 1;
      return;
    }
  }
  TMessage m(WM_SETCURSOR, reinterpret_cast<WPARAM>(Message.CursorWnd),
             MAKELPARAM(static_cast<WORD>(Message.HitTest), Message.MouseMsg));
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomGridEh::WMSize(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  SyncScrollBars();
  // Right-to-left cells and contra bands are placed from the far edge, so a new size shifts them
  // and old pixels cannot be kept.
  if (RightToLeft() || FContraColCount > 0 || FContraRowCount > 0) RepaintGrid();
}

void TCustomGridEh::WMHScroll(TWMScroll& Message) { HandleScrollCode(SB_HORZ, Message.ScrollCode, Message.Pos); }
void TCustomGridEh::WMVScroll(TWMScroll& Message) { HandleScrollCode(SB_VERT, Message.ScrollCode, Message.Pos); }

void TCustomGridEh::WMTimer(TMessage& Message) {
  if (Message.WParam != SelectionTimer || (FMouseState != gsSelectingEh && FMouseState != gsRowMovingEh &&
                                           FMouseState != gsColMovingEh))
    return;
  // The position is read from the cursor, since a timer message carries none; it may lie outside
  // the client area.
  POINT sp;
  GetCursorPos(&sp);
  TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
  GridLayout l;
  CalcLayout(l);
  if (FMouseState == gsSelectingEh) {
    int x = RightToLeft() ? l.Horz.ClientExtent - p.x : p.x;
    bool left = x < l.Horz.FixedEnd, right = x > l.Horz.LastFullEnd;
    bool up = p.y < l.Vert.FixedEnd, down = p.y > l.Vert.LastFullEnd;
    if (left || right || up || down) ScrollByTimer(left, right, up, down);
  } else {
    TGridCoord cell = CellAtPoint(p.x, p.y);
    if (FMouseState == gsRowMovingEh) TrackMove(p.y, cell.Y, p, true);
    else TrackMove(p.x, cell.X, p, false);
  }
}

void TCustomGridEh::WMCancelMode(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  CancelMouseState();
}

void TCustomGridEh::CMCancelMode(TMessage& Message) {
  if (FEditor) FEditor->WindowProc(Message);
  TCustomControl::Dispatch(Message);
  CancelMouseState();
}

void TCustomGridEh::CMFontChanged(TMessage& Message) {
  if (FEditor) FEditor->SetFont(Font());
  TCustomControl::Dispatch(Message);
}

void TCustomGridEh::CMCtl3DChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Window styles are fixed at creation, so the window is made again for the new look.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::CMDesignHitTest(TMessage& Message) {
  GridLayout l;
  CalcLayout(l);
  BYTE state = gsNormalEh;
  int index, pos, offset;
  DetectSizingState(static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam)), l, state,
                    index, pos, offset);
  // A nonzero answer makes the form designer pass the mouse to the grid, so rows and columns can
  // be sized at design time.
  Message.Result = FMouseState != gsNormalEh || state != gsNormalEh ? -1 : 0;
}

void TCustomGridEh::CMShowingChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  if (Showing()) SyncScrollBars();
}

// ---------------------------------------------------------------------------
// The grid's side of the editor.

void TCustomGridEh::SetEditorShown(bool Value) {
  if (Value) {
    OpenEditor();
    // Loading selects the whole text; opened this way, as by F2, the caret goes to the end and
    // nothing is selected.
    if (FEditor) FEditor->CaretToEnd();
  } else {
    CloseEditor();
  }
}

bool TCustomGridEh::EditorCanShow() {
  // FEditorShown is only the wish to edit. The window appears when the options allow it, the grid
  // has a handle and, unless the editor always shows, the focus is here.
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorShown && !Designing() &&
         HandleAllocated() && (FOptions.Contains(goAlwaysShowEditor) || HasFormFocus());
}

TInplaceEditEh* TCustomGridEh::CreateCellEditor() { return new TInplaceEditEh(this); }

void TCustomGridEh::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomControl::GetChildren(
      [&](TComponent* Child) {
        if (Child != FEditor) Proc(Child);
      },
      Root);
}

void TCustomGridEh::OpenEditor() {
  FEditorShown = true;
  PlaceEditor();
}

void TCustomGridEh::CloseEditor() {
  FEditorShown = false;
  RemoveEditor();
}

// The character goes to the editor at once rather than through the queue,
// so that characters typed right after it cannot overtake it.
void TCustomGridEh::OpenEditorWithChar(char Ch) {
  OpenEditor();
  if (FEditor && FEditor->HandleAllocated()) SendMessage(FEditor->Handle(), WM_CHAR, static_cast<BYTE>(Ch), 0);
}

void TCustomGridEh::ResetEditorCell() {
  // With -1 as its cell the editor no longer matches the current one, so PlaceEditor loads it
  // afresh. StoreEditorText skips such a cell, so the old text is not written back.
  FEditorCol = FEditorRow = -1;
  PlaceEditor();
}

void TCustomGridEh::PlaceEditor() {
  if (!EditorCanShow()) return;
  if (!FEditor) {
    FEditor = CreateCellEditor();
    FEditor->SetGrid(this);
    // The parent must be set before LoadEditor, which asks for the window handle, and a child
    // window needs its parent for that.
    FEditor->SetParent(this);
    LoadEditor();
  } else if (FEditorCol != FCurrent.X || FEditorRow != FCurrent.Y) {
    // The old cell gets its text before FEditorCol and FEditorRow are set to the new one.
    RemoveEditor();
    LoadEditor();
  }
  // Asked again, because storing and loading run overridable hooks that may have changed the
  // options, the focus or the wish to edit.
  if (EditorCanShow()) FEditor->EditorMove(CellBounds(FCurrent.X, FCurrent.Y), true);
}

void TCustomGridEh::LoadEditor() {
  FEditorCol = FCurrent.X;
  FEditorRow = FCurrent.Y;
  FEditor->HandleNeeded();
  {
    // Filling the editor changes its text: that is no edit to hand back.
    struct Loading {
      bool& flag;
      ~Loading() { flag = false; }
    } loading{FLoadingEditor = true};
    FEditor->LoadFromGrid();
  }
  // A limit of -1 means read-only. It reaches the edit as a maximum length of 0, which is no
  // limit, so FCanModify is what blocks changes.
  FCanModify = FEditor->FEditLimit != -1;
  FEditor->SelectAll();
}

void TCustomGridEh::StoreEditorText() {
  if (FLoadingEditor) return;
  if (FEditor && FEditorCol != -1 && FEditorRow != -1) SetCellEditText(FEditorCol, FEditorRow, FEditor->Text());
}

void TCustomGridEh::RemoveEditor() {
  if (!FEditor) return;
  // Hides the editor even if storing the text raises. The cell is cleared first, so nothing that
  // happens during the hiding can store the text again. The editor object is kept for the next
  // cell.
  struct Hide {
    TCustomGridEh* g;
    ~Hide() {
      g->FEditorCol = g->FEditorRow = -1;
      g->FEditor->EditorHide();
    }
  } hide{this};
  StoreEditorText();
}

// ---------------------------------------------------------------------------
// TInplaceEditEh.

TInplaceEditEh::TInplaceEditEh(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  DoubleBuffered = false;
  SetVisible(false);
}

void TInplaceEditEh::CreateParams(TCreateParams& Params) { TCustomMaskEdit::CreateParams(Params); }

void TInplaceEditEh::AdjustEditRect() {
  if (!HandleAllocated()) return;
  RECT r{2, 2, Width() - 2, Height()};
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TInplaceEditEh::LoadFromGrid() {
  // Emptied first, so the old cell's text never meets the new cell's mask; the new text comes
  // after the mask it has to fit.
  SetText(String());
  SetEditMask(FGrid->GetCellEditMask(FGrid->FCurrent.X, FGrid->FCurrent.Y));
  SetText(FGrid->GetCellEditText(FGrid->FCurrent.X, FGrid->FCurrent.Y));
  FEditLimit = FGrid->GetCellEditLimit();
  SetMaxLength(std::max(0, FEditLimit));
}

void TInplaceEditEh::CaretToEnd() {
  int len = TextLength(Text());
  SetSelStart(len);
  SetSelLength(0);
}

void TInplaceEditEh::EditorInvalidate() {
  if (!HandleAllocated() || !FGrid->HandleAllocated()) return;
  TRect cr = ClientRect();
  ValidateRect(Handle(), &cr);
  InvalidateRect(Handle(), &cr, TRUE);
  // The grid's area under the editor is marked as well, because the editor is moved and hidden
  // with SWP_NOREDRAW, which repaints nothing by itself.
  TRect gr = cr;
  MapWindowPoints(Handle(), FGrid->Handle(), reinterpret_cast<POINT*>(&gr), 2);
  ValidateRect(FGrid->Handle(), &gr);
  InvalidateRect(FGrid->Handle(), &gr, FALSE);
}

void TInplaceEditEh::EditorHide() {
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  // Read before the window is hidden, as it decides whether the focus goes back to the grid. If
  // another control has taken the focus, it is left there.
  const bool hadFocus = Focused();
  EditorInvalidate();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  FVisible = false;
  if (hadFocus && FGrid->HandleAllocated()) ::SetFocus(FGrid->Handle());
}

void TInplaceEditEh::EditorMove(const TRect& R, bool Redraw) {
  // A cell without visible area hides the editor, but its text and its cell stay loaded.
  if (R.right <= R.left || R.bottom <= R.top) {
    EditorHide();
    return;
  }
  HandleNeeded();
  Redraw = Redraw || !IsWindowVisible(Handle());
  // Marks the area being left; the call after the move marks the new one.
  EditorInvalidate();
  SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
  FVisible = true;
  SetWindowPos(Handle(), nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
               SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  AdjustEditRect();
  if (Redraw) EditorInvalidate();
  // Typing goes to the editor only if the grid had the focus, so placing it never takes the focus
  // from another control.
  if (FGrid->HandleAllocated() && GetFocus() == FGrid->Handle()) ::SetFocus(Handle());
}

bool TInplaceEditEh::EditorVisible() { return HandleAllocated() && IsWindowVisible(Handle()); }

void TInplaceEditEh::EditorSetFocus() {
  if (EditorVisible()) ::SetFocus(Handle());
}

void TInplaceEditEh::KeyDown(WORD& Key, TShiftState Shift) {
  auto toGrid = [&] {
    // The grid's KeyDown runs the OnKeyDown handler itself; the zero keeps the end of this method
    // from running it a second time.
    FGrid->KeyDown(Key, Shift);
    Key = 0;
  };
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool always = FGrid->FOptions.Contains(goAlwaysShowEditor);
  const int len = TextLength(Text());
  const int selStart = SelStart(), selEnd = SelStart() + SelLength();
  const int caret = selEnd;
  const bool leftSide = caret == 0 && selStart == 0 && (selEnd == 0 || selEnd == len);
  // At the right end, or with the whole text selected, there is nowhere to go: in a text of length
  // 5, a caret at 5 or a selection from 0 to 5 sends Right and End to the grid if the editor
  // always shows.
  const bool rightSide = caret == len && (selStart == selEnd || selStart == 0) && selEnd == len;
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: toGrid(); break;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) toGrid();
      break;
    case VK_INSERT:
      // Insert alone belongs to the grid. Shift+Insert pastes, so it is dropped when the cell is
      // read-only, while Ctrl+Insert, which copies, still passes.
      if (Shift.Empty()) toGrid();
      else if (Shift == TShiftState{ssShift} && !FGrid->EditorCanModify()) Key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete goes to the grid; the other forms would remove text and are dropped for a
      // read-only cell.
      if (ctrl) toGrid();
      else if (!FGrid->EditorCanModify()) Key = 0;
      break;
    case VK_LEFT:
    case VK_HOME:
      if (always && (ctrl || leftSide)) toGrid();
      break;
    case VK_RIGHT:
    case VK_END:
      if (always && (ctrl || rightSide)) toGrid();
      break;
    case VK_F2:
      FGrid->OnKeyDown(FGrid, Key, Shift);
      if (Key == VK_F2) {
        CaretToEnd();
        Key = 0;
      }
      break;
    default: break;
  }
  // The grid's handler sees the editor's own keys too, and may claim one before the edit acts on
  // it.
  if (Key != 0) {
    FGrid->OnKeyDown(FGrid, Key, Shift);
    TCustomMaskEdit::KeyDown(Key, Shift);
  }
}

void TInplaceEditEh::KeyPress(char& Key) {
  // The grid comes first, so its OnKeyPress handler sees the character, and Enter closes the
  // editor unless it always shows.
  FGrid->KeyPress(Key);
  const unsigned char c = static_cast<unsigned char>(Key);
  if (c >= 32 && !FGrid->EditorAcceptsKey(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  const unsigned char k = static_cast<unsigned char>(Key);
  // Backspace, Ctrl+V, Ctrl+X and printable characters would change the text. Ctrl+C is not among
  // them, so a read-only cell can still be copied.
  if ((k == 8 || k == 22 || k == 24 || k >= 32) && !FGrid->EditorCanModify()) Key = 0;
  if (Key == '\r') {
    // Reached only when the editor always shows, as otherwise the grid has used Enter up. It
    // switches between the whole text selected and the caret at the end.
    const int len = TextLength(Text());
    if (SelStart() == 0 && SelLength() == len) CaretToEnd();
    else SelectAll();
    Key = 0;
  } else if (Key == '\t' || Key == 27) {
    Key = 0;
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEditEh::KeyUp(WORD& Key, TShiftState Shift) { FGrid->KeyUp(Key, Shift); }

void TInplaceEditEh::DblClick() { FGrid->DblClick(); }

bool TInplaceEditEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return FGrid->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TInplaceEditEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS) {
    // The form is told that the grid is its focused control, so the editor never counts as one of
    // its own. Dispatch is called directly, as the inherited WndProc would name the editor
    // instead.
    TCustomForm* form = GetParentForm(this);
    if (form && !form->SetFocusedControl(FGrid)) return;
    Dispatch(Message);
    return;
  }
  if (Message.Msg == WM_LBUTTONDOWN) {
    // The first press opened the editor under the mouse, so the second lands here as a plain press
    // and is turned into a double click. The time is then cleared, so it serves one press only.
    if (LastGridClickTime != 0 && GetMessageTime() - LastGridClickTime < GetDoubleClickTime())
      Message.Msg = WM_LBUTTONDBLCLK;
    LastGridClickTime = 0;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TInplaceEditEh::WMGetDlgCode(TMessage& Message) {
  TCustomMaskEdit::Dispatch(Message);
  // Asks for Tab as well, so the key reaches KeyDown and moves through the cells instead of
  // leaving the grid.
  if (FGrid && FGrid->FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEditEh::WMPasteCut(TMessage& Message) {
  // Paste and cut can also come from a menu, without a key, so the checks in KeyDown and KeyPress
  // are not enough for a read-only cell.
  if (FGrid->EditorCanModify()) TCustomMaskEdit::Dispatch(Message);
}

void TInplaceEditEh::WMClear(TMessage& Message) {
  if (FGrid->EditorCanModify()) TCustomMaskEdit::Dispatch(Message);
}

// Empty on purpose of the design: EditorMove and EditorHide show and hide the window themselves,
// and the inherited handler would do it a second time.
void TInplaceEditEh::CMShowingChanged(TMessage& /*Message*/) {}
