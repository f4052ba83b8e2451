// The ways a person moves the highlight of a list from its first row to its
// second, through injected clicks and keys: a click on a data cell, a click
// on the row indicator, Down, Page Down, End, and a search that finds the
// second row alone (the window's own search, run by the caller). The tests
// of the list windows run an action after each and check that it took the
// row highlighted.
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

// Queues the input that moves Grid's highlight to its second data row (the
// title is row 0, the indicator column 0); a search is Search's. The caller
// pumps the messages.
inline void MoveToSecondRow(TCustomGrid* Grid, TRowMove Move, const std::function<void()>& Search) {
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
