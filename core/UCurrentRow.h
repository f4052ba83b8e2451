// Follows the current row of a list: a window that shows what belongs to
// the row (the lines of the order highlighted) is told each time the row
// may have changed, however it changed (a click on a cell or on the row
// indicator, arrow and page keys, Home/End, a search, the list reopened).
// The window's actions still take their record from the list's current
// row when they run; this only keeps what is shown beside it in step.
#pragma once

#include <functional>
#include <utility>

#include "db/DB.h"
#include "vcl/Controls.h"
#include "win/WinUser.h"

class TCurrentRowLink : public TDataLink {
 public:
  // Moved runs while the list is open, after it moved or was reopened.
  TCurrentRowLink(TDataSource* Source, std::function<void()> Moved) : FMoved(std::move(Moved)) {
    SetDataSource(Source);
  }

 protected:
  void ActiveChanged() override { Tell(); }
  void DataSetChanged() override { Tell(); }
  void DataSetScrolled(int) override { Tell(); }

 private:
  void Tell() {
    // What Moved does may move or reopen the list again: once is enough.
    if (FTelling || !Active() || !FMoved) return;
    struct Telling {
      bool& Flag;
      explicit Telling(bool& F) : Flag(F) { Flag = true; }
      ~Telling() { Flag = false; }
    } telling(FTelling);
    FMoved();
  }
  std::function<void()> FMoved;
  bool FTelling = false;
};

// Home and End in a list that highlights whole rows go to its first and
// its last row (there is no column to go to); Key is then taken. For the
// list's OnKeyDown.
inline void WholeRowHomeEnd(TDataSet* Set, WORD& Key, TShiftState Shift) {
  if (!Set->Active() || Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) return;
  if (Key == VK_HOME) {
    Set->First();
    Key = 0;
  } else if (Key == VK_END) {
    Set->Last();
    Key = 0;
  }
}
