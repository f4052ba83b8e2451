// TCustomGrid's input: keys moving the current cell and opening the edit,
// the mouse selecting, sizing and moving columns and rows, the scroll timer.
#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace {

constexpr UINT_PTR kScrollTimer = 1;
constexpr int kSizingMargin = 3;  // pixels either side of a line that start sizing

}  // namespace

// ===========================================================================
// Keys

void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // The base class runs first and gets Key by reference. If it leaves zero there, the key counts
  // as used up and the grid does nothing more with it.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || !CanGridAcceptKey(Key, Shift)) return;
  const bool ctrl = Shift.Contains(ssCtrl);
  // Shift extends the selection only with goRangeSelect on and goRowSelect off; otherwise a
  // shifted arrow moves the cell like a plain one.
  const bool extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect) && !FOptions.Contains(goRowSelect);
  TGridCoord target = FCurrent;
  // At least one row, so Page Up and Page Down still move when no whole row fits in the view.
  int page = std::max(1, VisibleRowCount());
  // Cleared by the keys that finish their work inside the switch. They still consume Key below,
  // but skip the cell move.
  bool moved = true;
  switch (Key) {
    case VK_UP: --target.Y; break;
    case VK_DOWN: ++target.Y; break;
    case VK_LEFT:
      // With whole rows selected a column step has no meaning for the current cell, so Left and
      // Right scroll the view by one column instead.
      if (FOptions.Contains(goRowSelect)) {
        MoveTopLeft(FTopLeft.X - 1, FTopLeft.Y);
        moved = false;
      } else {
        --target.X;
      }
      break;
    case VK_RIGHT:
      if (FOptions.Contains(goRowSelect)) {
        MoveTopLeft(FTopLeft.X + 1, FTopLeft.Y);
        moved = false;
      } else {
        ++target.X;
      }
      break;
    case VK_PRIOR:
      // The current cell and the view shift by the same number of rows, which keeps the cell at
      // about the same height in the window. The target may pass the first or last row here; the
      // clamp after the switch brings it back.
      target.Y -= page;
      MoveTopLeft(FTopLeft.X, FTopLeft.Y - page);
      break;
    case VK_NEXT:
      target.Y += page;
      MoveTopLeft(FTopLeft.X, FTopLeft.Y + page);
      break;
    case VK_HOME:
      if (ctrl) target = {FFixedCols, FFixedRows};
      else target.X = FFixedCols;
      break;
    case VK_END:
      if (ctrl) target = {FColCount - 1, FRowCount - 1};
      else target.X = FColCount - 1;
      break;
    case VK_TAB:
      // Returning before Key is cleared leaves Tab to the caller, for instance to move on to the
      // next control.
      if (!FOptions.Contains(goTabs) || ctrl) return;
      // Tab walks the cells row by row.
      if (Shift.Contains(ssShift)) {
        // With one fixed column and five columns in all, Shift+Tab on column 1 gives 0, which is
        // below 1, so the target becomes column 4 of the row above. From the first scrolling row
        // it wraps round to the last row.
        if (--target.X < FFixedCols) {
          target.X = FColCount - 1;
          if (--target.Y < FFixedRows) target.Y = FRowCount - 1;
        }
      } else if (++target.X >= FColCount) {
        target.X = FFixedCols;
        if (++target.Y >= FRowCount) target.Y = FFixedRows;
      }
      break;
    case VK_F2:
      SetEditorMode(true);
      moved = false;
      break;
    default:
      return;
  }
  // Zero in Key tells the caller that the key was handled. The copy is needed because the test for
  // VK_TAB comes after the clearing.
  const WORD key = Key;
  Key = 0;
  if (!moved) return;
  // The clamps need at least one column and one row beyond the fixed ones, since std::clamp
  // requires that the lower bound does not exceed the upper.
  target.X = std::clamp(target.X, FFixedCols, FColCount - 1);
  target.Y = std::clamp(target.Y, FFixedRows, FRowCount - 1);
  if (FOptions.Contains(goRowSelect)) target.X = FFixedCols;
  // A key that leads nowhere, such as Up in the first row, still scrolls the current cell back
  // into view if it had been scrolled away.
  if (target == FCurrent) {
    ClampInView(FCurrent);
    return;
  }
  // Shift gives Tab its direction, so it must not extend the selection as it does for the arrows.
  // The extending call passes false as third argument, the same as a shifted click in MouseDown.
  if (extend && key != VK_TAB) {
    MoveColRow(target.X, target.Y, false, true);
    Click();
  } else {
    FocusCell(target.X, target.Y, true);
  }
}

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // Taken as unsigned so that characters above 127 stay large: 200 read as a signed char would be
  // -56 and would fail the test against 32 below.
  unsigned char c = static_cast<unsigned char>(Key);
  if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect)) return;
  if (Key == 13) {
    // Enter opens the editor on the current cell.
    if (!FEditorMode) ShowEditor();
    Key = 0;
    return;
  }
  // Control characters such as Backspace (8) stay in Key for the caller and do not open the
  // editor.
  if (c < 32) return;
  // An editor already on screen receives the character as a message of its own. Key is then
  // cleared so that it is not handled twice.
  if (FInplaceEdit && FInplaceEdit->Visible()) {
    SendMessage(FInplaceEdit->Handle(), WM_CHAR, c, 0);
    Key = 0;
    return;
  }
  if (!CanEditAcceptKey(Key)) return;
  // Key has to be cleared before the editor opens, so the character travels on in a copy.
  char ch = Key;
  Key = 0;
  ShowEditorChar(ch);
}

// ===========================================================================
// Mouse: selecting, sizing and moving

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo) {
  // Without a hit these two values stand, and SizingPos and SizingOfs keep whatever the caller put
  // there.
  State = gsNormal;
  Index = -1;
  CalcDrawInfo(FixedInfo);
  // A line on one axis near Pos: the cell it ends, and where it is.
  auto near = [&](const TGridAxisDrawInfo& A, int Pos, int& idx, int& linePos) {
    // Running position along the axis, shared by both loops through the capture in test. It adds
    // up the extent and line width of each cell passed.
    int start = 0;
    auto test = [&](int i) {
      int e = A.GetExtent(i);
      // A negative extent marks a cell that takes no room: it can't be hit and doesn't advance
      // start.
      if (e < 0) return false;
      start += e + A.EffectiveLineWidth;
      int line = start - A.EffectiveLineWidth;  // the cell's far edge
      if (Pos >= line - kSizingMargin && Pos <= line + A.EffectiveLineWidth + kSizingMargin) {
        idx = i;
        linePos = line;
        return true;
      }
      return false;
    };
    for (int i = 0; i < A.FixedCellCount; ++i)
      if (test(i)) return true;
    // The scrolling cells are laid out from the end of the fixed part, beginning with the first
    // one in view. Cells scrolled away are skipped, and the loop ends once start has passed the
    // visible extent.
    start = A.FixedBoundary;
    for (int i = A.FirstGridCell; i < A.GridCellCount && start <= A.GridExtent; ++i)
      if (test(i)) return true;
    return false;
  };
  // Columns can be sized only from the fixed rows, and rows only from the fixed columns. Columns
  // are tested first, so they win in the corner where both could match.
  if (FOptions.Contains(goColSizing) && Y >= 0 && Y < FixedInfo.Vert.FixedBoundary &&
      near(FixedInfo.Horz, X, Index, SizingPos)) {
    State = gsColSizing;
    // The distance from the mouse to the line: pressed at 62 with the line at 64 it is 2.
    // MouseMove adds it back so that the line doesn't jump to the pointer.
    SizingOfs = SizingPos - X;
    return;
  }
  if (FOptions.Contains(goRowSizing) && X >= 0 && X < FixedInfo.Horz.FixedBoundary &&
      near(FixedInfo.Vert, Y, Index, SizingPos)) {
    State = gsRowSizing;
    SizingOfs = SizingPos - Y;
  }
}

bool TCustomGrid::Sizing(int X, int Y) {
  TGridDrawInfo di;
  TGridState state = FGridState;
  int index = 0, pos = 0, ofs = 0;
  // During a drag the stored state answers by itself; the position is tested only when the grid is
  // idle.
  if (state == gsNormal) CalcSizingState(X, Y, state, index, pos, ofs, di);
  return state == gsColSizing || state == gsRowSizing;
}

// Hooks for derived grids; by default they allow every move. The indexes are references, so an
// override of the Begin and End hooks can change FMoveIndex and FMovePos themselves, while the
// Check hooks receive a copy of the origin and can change just the destination.
bool TCustomGrid::BeginColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::CheckColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::CheckRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, const TPoint&) { return true; }

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Focused() && CanFocus() && !(FInplaceEdit && FInplaceEdit->Focused())) {
    SetFocus();
    // If the grid is still not the active control after SetFocus, the press goes to the base class
    // alone: no cell changes and no drag begins.
    if (!IsActiveControl()) {
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    // With click events the control's double-click message has raised
    // DblClick already: one double click is one OnDblClick.
    if (!ControlStyle().Contains(csClickEvents)) DblClick();
  } else if (Button == mbLeft) {
    TGridDrawInfo di;
    int index = 0, pos = 0, ofs = 0;
    TGridState state = gsNormal;
    CalcSizingState(X, Y, state, index, pos, ofs, di);
    // A line within reach takes precedence over the cell under the mouse. The values are stored
    // for MouseMove, which shifts the line, and MouseUp, which turns it into a size.
    if (state != gsNormal) {
      FGridState = state;
      FSizingIndex = index;
      FSizingPos = pos;
      FSizingOfs = ofs;
      Invalidate();
    } else {
      TGridCoord cell = MouseCoord(X, Y);
      FHitTest = {X, Y};
      if (cell.X >= 0 && cell.Y >= 0) {
        TPoint pt{X, Y};
        // A header cell starts a move along its own axis. A cell in the corner, fixed on both
        // axes, matches none of these branches and leaves the grid idle.
        if (cell.Y < FFixedRows && cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
          // Both start at the same index, so a release without movement is seen as no move in
          // MouseUp.
          FMoveIndex = FMovePos = cell.X;
          if (BeginColumnDrag(FMoveIndex, FMovePos, pt)) {
            FGridState = gsColMoving;
            Invalidate();
          }
        } else if (cell.X < FFixedCols && cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
          FMoveIndex = FMovePos = cell.Y;
          if (BeginRowDrag(FMoveIndex, FMovePos, pt)) {
            FGridState = gsRowMoving;
            Invalidate();
          }
        } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
          bool editing = FOptions.Contains(goEditing) && !FOptions.Contains(goAlwaysShowEditor) &&
                         !FOptions.Contains(goRowSelect);
          if (editing && cell == FCurrent && !Shift.Contains(ssShift)) {
            // A click on the current cell opens its editor.
            ShowEditor();
          } else {
            if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)) MoveColRow(cell.X, cell.Y, false, true);
            else MoveColRow(cell.X, cell.Y, true, true);
            UpdateEdit();
            Click();
            if (FOptions.Contains(goRangeSelect)) FGridState = gsSelecting;
          }
        }
      }
    }
    // Ticks every 60 milliseconds while a drag lasts, and FTimerActive prevents a second start.
    // MouseUp and CancelMode stop it.
    if (FGridState != gsNormal && !FTimerActive && HandleAllocated()) {
      SetTimer(Handle(), kScrollTimer, 60, nullptr);
      FTimerActive = true;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  switch (FGridState) {
    case gsSelecting: {
      TGridCoord cell = MouseCoord(X, Y);
      // The current cell follows the mouse while the third argument, false, extends the range.
      // Fixed cells and negative indexes are skipped; scrolling past the edge is left to the
      // timer.
      if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FCurrent)) MoveColRow(cell.X, cell.Y, false, false);
      break;
    }
    case gsColSizing:
    case gsRowSizing: {
      int p = (FGridState == gsColSizing ? X : Y) + FSizingOfs;
      // The column or row keeps its size during the drag; just the line is redrawn until MouseUp
      // applies it.
      if (p != FSizingPos) {
        FSizingPos = p;
        Invalidate();
      }
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      TGridCoord cell = MouseCoord(X, Y);
      TPoint pt{X, Y};
      int to = FGridState == gsColMoving ? cell.X : cell.Y;
      int fixed = FGridState == gsColMoving ? FFixedCols : FFixedRows;
      if (to >= fixed && to != FMovePos) {
        // A copy, so that an override of the Check hooks can't alter the column or row being
        // dragged.
        int origin = FMoveIndex;
        bool ok = FGridState == gsColMoving ? CheckColumnDrag(origin, to, pt) : CheckRowDrag(origin, to, pt);
        if (ok) {
          FMovePos = to;
          Invalidate();
        }
      }
      break;
    }
    default:
      break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The state is saved and reset before anything else, so code called from here on finds an idle
  // grid.
  TGridState state = FGridState;
  FGridState = gsNormal;
  if (FTimerActive && HandleAllocated()) {
    KillTimer(Handle(), kScrollTimer);
    FTimerActive = false;
  }
  switch (state) {
    case gsColSizing:
    case gsRowSizing: {
      // The line's new place gives the cell's new size (never below zero).
      TRect cell = state == gsColSizing ? CellRect(FSizingIndex, 0) : CellRect(0, FSizingIndex);
      int start = state == gsColSizing ? cell.left : cell.top;
      if (state == gsColSizing && FSizingIndex < FFixedCols) start = CellRect(FSizingIndex, 0).left;
      // A column starting at 100 with the line dropped at 180 becomes 80 wide; dropped at 90 it
      // would be -10 and becomes 0.
      int size = std::max(0, FSizingPos - start);
      if (state == gsColSizing) SetColWidths(FSizingIndex, size);
      else SetRowHeights(FSizingIndex, size);
      Invalidate();
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      TPoint pt{X, Y};
      // The End hooks have the last word: they may refuse the move or change either index before
      // the two are compared.
      bool ok = state == gsColMoving ? EndColumnDrag(FMoveIndex, FMovePos, pt) : EndRowDrag(FMoveIndex, FMovePos, pt);
      if (ok && FMoveIndex != FMovePos) {
        if (state == gsColMoving) MoveColumn(FMoveIndex, FMovePos);
        else MoveRow(FMoveIndex, FMovePos);
      }
      Invalidate();
      break;
    }
    case gsSelecting:
      UpdateEdit();
      break;
    default:
      UpdateEdit();
      break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Scrolls the view one cell for each direction given, so a corner scrolls on both axes at once.
void TCustomGrid::TimedScroll(TGridScrollDirection Direction) {
  TGridCoord tl = FTopLeft;
  if (Direction.Contains(sdLeft)) --tl.X;
  if (Direction.Contains(sdRight)) ++tl.X;
  if (Direction.Contains(sdUp)) --tl.Y;
  if (Direction.Contains(sdDown)) ++tl.Y;
  MoveTopLeft(tl.X, tl.Y);
  if (FGridState == gsSelecting) {
    // The selection follows to the edge cells that came into sight.
    TGridCoord c = FCurrent;
    if (Direction.Contains(sdLeft)) c.X = FTopLeft.X;
    // With the left column at 4 and five columns visible the edge is 8. The maximum keeps it at 4
    // when no column fits. FTopLeft is read after MoveTopLeft, so the selection follows where the
    // view really went.
    if (Direction.Contains(sdRight)) c.X = std::max(FTopLeft.X, FTopLeft.X + VisibleColCount() - 1);
    if (Direction.Contains(sdUp)) c.Y = FTopLeft.Y;
    if (Direction.Contains(sdDown)) c.Y = std::max(FTopLeft.Y, FTopLeft.Y + VisibleRowCount() - 1);
    c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
    c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
    if (!(c == FCurrent)) MoveColRow(c.X, c.Y, false, false);
  }
}

void TCustomGrid::WMTimer(TMessage& Message) {
  if (Message.WParam != kScrollTimer) return TCustomControl::Dispatch(Message);
  // The timer also runs while a line is being sized, but nothing scrolls then.
  if (FGridState != gsSelecting && FGridState != gsColMoving && FGridState != gsRowMoving) return;
  POINT p;
  // The pointer is read afresh because scrolling must go on while the mouse rests outside the
  // cells and sends no moves.
  GetCursorPos(&p);
  TPoint pt = ScreenToClient(TPoint{p.x, p.y});
  TGridDrawInfo di;
  CalcDrawInfo(di);
  TGridScrollDirection dir;
  // A row drag scrolls only vertically and a column drag only horizontally; a selection may do
  // both. Beyond FullVisBoundary lies the last, partly visible cell, so resting on it scrolls too.
  if (FGridState != gsRowMoving) {
    if (pt.x < di.Horz.FixedBoundary) dir.Include(sdLeft);
    else if (pt.x > di.Horz.FullVisBoundary) dir.Include(sdRight);
  }
  if (FGridState != gsColMoving) {
    if (pt.y < di.Vert.FixedBoundary) dir.Include(sdUp);
    else if (pt.y > di.Vert.FullVisBoundary) dir.Include(sdDown);
  }
  if (!dir.Empty()) TimedScroll(dir);
}

void TCustomGrid::CancelMode() {
  // Drops the drag without applying it: no size is set and no column or row is moved.
  if (FGridState != gsNormal) {
    FGridState = gsNormal;
    Invalidate();
  }
  if (FTimerActive && HandleAllocated()) {
    KillTimer(Handle(), kScrollTimer);
    FTimerActive = false;
  }
}

void TCustomGrid::WMCancelMode(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  CancelMode();
}

void TCustomGrid::WMSetCursor(TWMSetCursor& Message) {
  // A cursor set for the whole application through Screen takes precedence over the sizing
  // cursors.
  if (Message.HitTest == HTCLIENT && Screen && Screen->Cursor() == crDefault) {
    TGridState state = FGridState;
    // During a sizing drag the stored state keeps the cursor even when the pointer strays from the
    // line.
    if (state == gsNormal) {
      POINT p;
      GetCursorPos(&p);
      TPoint pt = ScreenToClient(TPoint{p.x, p.y});
      TGridDrawInfo di;
      int index = 0, pos = 0, ofs = 0;
      CalcSizingState(pt.x, pt.y, state, index, pos, ofs, di);
    }
    if (state == gsColSizing || state == gsRowSizing) {
      ::SetCursor(Screen->Cursors(state == gsColSizing ? crHSplit : crVSplit));
      Message.Result = 1;
      return;
    }
  }
  // The base class dispatches general messages, so the fields are packed again into WParam and
  // LParam, and the result is copied back afterwards.
  TMessage m(WM_SETCURSOR, reinterpret_cast<WPARAM>(Message.CursorWnd),
             MAKELPARAM(static_cast<WORD>(Message.HitTest), Message.MouseMsg));
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // A notch moves the current row, as the arrows do.
  int target = std::clamp(FCurrent.Y + (WheelDelta > 0 ? -1 : 1), FFixedRows, FRowCount - 1);
  // One row for each message, whatever the size of WheelDelta. At the first or last row nothing
  // moves, yet the message still counts as handled.
  if (target != FCurrent.Y) FocusCell(FCurrent.X, target, true);
  return true;
}

