// Scrolling of the base grid by scroll codes, keys and pixels: the top-left
// cell moves, the current cell and the anchor stay, and the moved window
// contents look exactly like a fresh paint.
#include <gtest/gtest.h>

#include "GridTestUtil.h"

namespace {

// cbSize has to be filled in before the call, as GetScrollInfo checks it; SIF_ALL then asks for
// range, page and position together.
SCROLLINFO BarInfo(TWinControl* c, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(c->Handle(), bar, &si);
  return si;
}

// Goes through a PNG file, so each picture can also be looked at after the run. A repeated name
// overwrites the file, but the returned pixels are the caller's own. The size is dropped, so
// compare only pictures of a window that kept its size.
std::vector<std::uint32_t> Picture(TWinControl* c, const String& name) {
  ComposeScreen();
  String path = String(QUILLA_TEST_TMP) + "/" + name + ".png";
  EXPECT_TRUE(SaveWindowPng(c->Handle(), path));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
  return pixels;
}

}  // namespace

class GridScrollTest : public GridFormTest {};

TEST_F(GridScrollTest, ScrollCodesMoveTheTopLeftCellAndKeepTheSelection) {
  auto* g = MakeGrid();
  g->SetColCount(8);
  g->SetRowCount(101);
  g->SetRowHeights(3, 0);  // hidden
  PumpVcl();
  g->SetCurrentCell(2, 5, true, false);
  g->SetAnchorCell(TGridCoord{3, 7});
  const TGridCoord current = g->CurrentCell(), anchor = g->AnchorCell();

  SCROLLINFO v = BarInfo(g, SB_VERT);
  EXPECT_EQ(v.nMin, 0);
  // The vertical bar runs over a fixed 0 to 127 whatever the row count, so positions are scaled to
  // rows and back.
  EXPECT_EQ(v.nMax, 127);
  EXPECT_EQ(v.nPos, 0);

  // Packs the code into the low word and the box position into the high word, as a real scroll
  // message does; the position matters only for the thumb codes.
  auto scroll = [&](UINT msg, WORD code, int pos = 0) {
    g->Perform(msg, MAKEWPARAM(code, pos), 0);
    PumpVcl();
  };
  scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(g->FirstScrollRow(), 2);
  scroll(WM_VSCROLL, SB_LINEDOWN);  // row 3 has no height: skipped
  EXPECT_EQ(g->FirstScrollRow(), 4);
  scroll(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(g->FirstScrollRow(), 2);
  GridLayout l;
  g->CalcLayout(l);
  // Taken after the line scrolls, since it depends on the current top row. Paging by this amount
  // makes the last full row the new top row.
  const int page = l.Vert.LastFullCell - l.Vert.FirstScrollCell;
  scroll(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(g->FirstScrollRow(), 2 + page);
  // Dragging the box scrolls only when it is released.
  scroll(WM_VSCROLL, SB_THUMBTRACK, 64);
  EXPECT_EQ(g->FirstScrollRow(), 2 + page);
  scroll(WM_VSCROLL, SB_THUMBPOSITION, 64);
  g->CalcLayout(l);
  const int last = g->LastTopLeftFor(TGridCoord{0, 100}, l).Y;
  // Position 0 to 127 maps to rows 1 to last, and adding 63, half of 127, rounds to the nearest.
  // With last = 95, position 64 gives (6016 + 63) / 127 = 47, so row 48; position 127 gives last
  // itself.
  EXPECT_EQ(g->FirstScrollRow(), (64 * (last - 1) + 63) / 127 + 1);
  scroll(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(g->FirstScrollRow(), last);
  EXPECT_EQ(BarInfo(g, SB_VERT).nPos, 127);
  // The last row is shown whole at the bottom.
  TRect lastRow = g->CellBounds(1, 100);
  EXPECT_GT(lastRow.bottom, 0);
  EXPECT_LE(lastRow.bottom, g->ClientHeight());
  // SB_LINEDOWN has the same value as SB_LINERIGHT, so this moves one column right.
  scroll(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(g->FirstScrollCol(), 2);
  scroll(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(g->FirstScrollRow(), 1);

  EXPECT_EQ(g->CurrentCell(), current);
  EXPECT_EQ(g->AnchorCell(), anchor);
}

TEST_F(GridScrollTest, MovedContentsLookLikeAFreshPaint) {
  auto* g = MakeGrid();
  g->SetColCount(12);
  g->SetRowCount(40);
  g->SetColWidths(3, 90);
  g->SetRowHeights(4, 35);
  g->SetContraRowCount(1);
  g->SetContraColCount(1);
  g->SetFixedCols(2);
  // The frozen column is one of the two fixed ones, so column 0 stays plainly fixed and column 1
  // is frozen; the rows are set up the same way.
  g->SetFrozenColCount(1);
  g->SetFixedRows(2);
  g->SetFrozenRowCount(1);
  PumpVcl();
  Picture(g, "bands");
  // The steps build on each other: each starts where the one before left the grid.
  for (auto [msg, code] : {std::pair{WM_VSCROLL, SB_LINEDOWN}, std::pair{WM_VSCROLL, SB_PAGEDOWN},
                           std::pair{WM_HSCROLL, SB_LINEDOWN}, std::pair{WM_HSCROLL, SB_LINEUP}}) {
    g->Perform(msg, MAKEWPARAM(code, 0), 0);
    PumpVcl();
    // Must be taken before Invalidate, which repaints everything and would hide leftovers of the
    // moved contents.
    auto scrolled = Picture(g, "scrolled");
    g->Invalidate();
    PumpVcl();
    auto fresh = Picture(g, "fresh");
    EXPECT_TRUE(scrolled == fresh) << "after code " << code << " of " << msg;
  }
}

TEST_F(GridScrollTest, BarsFollowTheCounts) {
  auto* g = MakeGrid();
  g->SetRowCount(50);
  PumpVcl();
  EXPECT_NE(GetWindowLong(g->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  // Starts from the far end, so that the first row has to be brought back when the rows shrink.
  g->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  PumpVcl();
  // When everything fits, the bar goes and the first row comes back.
  g->SetRowCount(4);
  // Four columns of 65 pixels and four rows of 25, lines included, take 260 by 100 and fit the 300
  // by 200 grid without bars.
  g->SetColCount(4);
  PumpVcl();
  EXPECT_EQ(GetWindowLong(g->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(BarInfo(g, SB_VERT).nMax, 0);
  EXPECT_EQ(g->FirstScrollRow(), g->FixedRows());
  EXPECT_EQ(GetWindowLong(g->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(GridScrollTest, SingleColumnScrollsByPixels) {
  auto* g = MakeGrid();
  g->SetFixedCols(0);
  g->SetColCount(1);
  g->SetColWidths(0, 800);
  g->SetRowCount(8);
  g->SetCurrentCell(0, 3, true, false);
  g->SetAnchorCell(TGridCoord{0, 5});
  PumpVcl();
  const int client = g->ClientWidth();
  SCROLLINFO h = BarInfo(g, SB_HORZ);
  // With a single column the bar counts pixels instead of 0 to 127; its end is the offset at which
  // the column's right edge meets the client edge.
  EXPECT_EQ(h.nMax, 800 - client);
  const int zero = g->Canvas()->TextWidth("0");
  g->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  PumpVcl();
  EXPECT_EQ(g->ColPixelOffset(), zero);
  EXPECT_EQ(BarInfo(g, SB_HORZ).nPos, zero);
  g->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  PumpVcl();
  EXPECT_EQ(g->ColPixelOffset(), 800 - client);
  g->Perform(WM_HSCROLL, SB_PAGEUP, 0);
  PumpVcl();
  // A page is one client width: with a client 280 wide, the offset goes from 520 back to 240.
  EXPECT_EQ(g->ColPixelOffset(), 800 - 2 * client);
  auto scrolled = Picture(g, "pixels_scrolled");
  g->Invalidate();
  PumpVcl();
  EXPECT_TRUE(scrolled == Picture(g, "pixels_fresh"));
  EXPECT_EQ(g->CurrentCell(), (TGridCoord{0, 3}));
  EXPECT_EQ(g->AnchorCell(), (TGridCoord{0, 5}));
}

TEST_F(GridScrollTest, KeysScrollTheCurrentCellIntoView) {
  auto* g = MakeGrid();
  g->SetColCount(10);
  g->SetRowCount(60);
  g->SetFocus();
  PumpVcl();
  Press(VK_DOWN, SIM_CONTROL);  // scrolls one row, the current cell stays
  EXPECT_EQ(g->FirstScrollRow(), 2);
  EXPECT_EQ(g->CurrentRow(), 1);
  Press(VK_END, SIM_CONTROL);
  EXPECT_EQ(g->CurrentCell(), (TGridCoord{9, 59}));
  GridLayout l;
  g->CalcLayout(l);
  EXPECT_EQ(l.Vert.LastFullCell, 59);
  EXPECT_EQ(l.Horz.LastFullCell, 9);
  Press(VK_HOME, SIM_CONTROL);
  EXPECT_EQ(g->CurrentCell(), (TGridCoord{1, 1}));
  EXPECT_EQ(g->FirstScrollRow(), 1);
  EXPECT_EQ(g->FirstScrollCol(), 1);
  Press(VK_NEXT);
  g->CalcLayout(l);
  // The layout is read after the key here; with rows of equal height the page is the same before
  // and after the scroll.
  EXPECT_EQ(g->CurrentRow(), 1 + (l.Vert.LastFullCell - l.Vert.FirstScrollCell));
}
