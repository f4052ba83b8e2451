// The ways a person moves the highlight of a list from its first row,
// through injected clicks and keys: a click on a data cell or on the row
// indicator of the second row, Down, Page Down, End, and a search that finds
// one row alone (the window's own search, run by the caller). The lists hold
// three rows, so that End lands on another row than Down. The tests of the
// list windows run an action after each and check that it took the row
// highlighted.
#pragma once

#include <functional>

#include "rtl/SysUtils.h"
#include "vcl/Grids.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

enum class TRowMove { CellClick, IndicatorClick, Down, PageDown, End, Search };

inline constexpr TRowMove kRowMoves[] = {TRowMove::CellClick, TRowMove::IndicatorClick, TRowMove::Down,
                                         TRowMove::PageDown,  TRowMove::End,            TRowMove::Search};

inline String RowMoveName(TRowMove Move) {
  switch (Move) {
    case TRowMove::CellClick: return "a click on a cell";
    case TRowMove::IndicatorClick: return "a click on the row indicator";
    case TRowMove::Down: return "Down";
    case TRowMove::PageDown: return "Page Down";
    case TRowMove::End: return "End";
    case TRowMove::Search: return "a search";
  }
  return String();
}

// The data row (1 the first) a move from the first of Rows rows lands on:
// the second for a click on it and for Down, the last for End and for Page
// Down (the lists' pages hold more than their rows); a search, the row the
// caller searches for, which is this one.
inline int RowAfterMove(TRowMove Move, int Rows) {
  return Move == TRowMove::End || Move == TRowMove::PageDown ? Rows : 2;
}

// Queues the input of Move from Grid's first data row (the title is row 0,
// the indicator column 0); a search is Search's. The caller pumps the
// messages.
inline void MoveFromFirstRow(TCustomGrid* Grid, TRowMove Move, const std::function<void()>& Search) {
  auto click = [Grid](int Col) {
    const TRect cell = Grid->CellRect(Col, 2);
    const TPoint at = Grid->ClientToScreen(TPoint{cell.left + 3, cell.top + 3});
    SimulateClick(at.x, at.y);
  };
  switch (Move) {
    case TRowMove::CellClick: return click(1);
    case TRowMove::IndicatorClick: return click(0);
    case TRowMove::Search: return Search();
    default: break;
  }
  Grid->SetFocus();
  SimulateKey(Move == TRowMove::Down ? VK_DOWN : Move == TRowMove::PageDown ? VK_NEXT : VK_END);
}
