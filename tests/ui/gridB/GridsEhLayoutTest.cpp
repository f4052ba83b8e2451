// Layout of the fixed, frozen, scrolling and contra bands with sized rows and
// columns, counts and sizes, and their errors. The grid has no window here:
// the layout follows the control's own width and height (300 x 200).
#include <gtest/gtest.h>

#include "GridTestUtil.h"
#include "classes/Streaming.h"

namespace {

// 6 columns (col 0 30 wide, col 2 hidden, col 3 100 wide), 8 rows (row 1 40
// high), lines 1 pixel.
std::unique_ptr<TTestGridEh> SizedGrid() {
  auto g = std::make_unique<TTestGridEh>(nullptr);
  g->SetColCount(6);
  g->SetRowCount(8);
  g->SetBounds(0, 0, 300, 200);
  g->SetColWidths(0, 30);
  g->SetColWidths(2, 0);
  g->SetColWidths(3, 100);
  g->SetRowHeights(1, 40);
  return g;
}

}  // namespace

TEST(GridsEhLayout, BandsOfASizedGrid) {
  auto g = SizedGrid();
  GridLayout l;
  g->CalcLayout(l);
  // Columns: 0..30 fixed, 31..95 col 1, col 2 only its line, 97..197 col 3,
  // 198..262 col 4, col 5 cut at the client edge.
  EXPECT_EQ(l.Horz.FixedEnd, 31);
  EXPECT_EQ(l.Horz.UnfrozenFixedEnd, 31);
  EXPECT_EQ(l.Horz.ScrollLimit, 300);
  EXPECT_EQ(l.Horz.ScrollEnd, 300);
  EXPECT_EQ(l.Horz.LastFullCell, 4);
  EXPECT_EQ(l.Horz.LastFullEnd, 263);
  EXPECT_EQ(l.Horz.UsedEnd, 300);
  EXPECT_EQ(l.Vert.FixedEnd, 25);
  EXPECT_EQ(l.Vert.LastFullCell, 6);
  EXPECT_EQ(l.Vert.ScrollEnd, 200);
  EXPECT_EQ(g->VisibleColCount(), 4);
  EXPECT_EQ(g->VisibleRowCount(), 6);

  struct Case {
    int x, y, col, row;
  } cases[] = {
      {0, 0, 0, 0},     {30, 24, 0, 0},   // the line right of a cell belongs to it
      {31, 25, 1, 1},   {95, 65, 1, 1},   {96, 66, 3, 2},  // col 2 takes no room
      {197, 90, 3, 2},  {198, 91, 4, 3},  {299, 199, 5, 7},
  };
  for (const Case& c : cases) {
    TGridCoord cell = g->CellAtPoint(c.x, c.y);
    EXPECT_EQ(cell.X, c.col) << c.x << "," << c.y;
    EXPECT_EQ(cell.Y, c.row) << c.x << "," << c.y;
  }
  for (int x = 0; x < 300; ++x) EXPECT_NE(g->CellAtPoint(x, 30).X, 2) << x;

  EXPECT_EQ(g->CellBounds(3, 1), (TRect{97, 25, 197, 65}));
  EXPECT_EQ(g->BoxBounds(TGridRect{1, 1, 3, 2}, true), (TRect{31, 25, 198, 91}));
  // The last column is cut at the scroll end.
  EXPECT_EQ(g->CellBounds(5, 1).right, 300);
  // The smallest first column that still shows column 5 skips the hidden one.
  EXPECT_EQ(g->LastTopLeftFor(TGridCoord{5, 7}, l).X, 3);
  EXPECT_EQ(g->LastTopLeftFor(TGridCoord{5, 7}, l).Y, 2);
}

TEST(GridsEhLayout, FrozenAndContraBands) {
  auto g = SizedGrid();
  g->SetFixedCols(2);
  g->SetFrozenColCount(1);
  g->SetContraColCount(1);  // column 6, default width, pinned right
  g->SetContraRowCount(1);  // row 8, pinned to the bottom
  GridLayout l;
  g->CalcLayout(l);
  EXPECT_EQ(l.Horz.FixedEnd, 96);
  EXPECT_EQ(l.Horz.UnfrozenFixedEnd, 31);
  EXPECT_EQ(l.Horz.ScrollLimit, 300 - 65 - 1);
  EXPECT_EQ(l.Horz.UsedEnd, 300);
  EXPECT_EQ(l.Vert.ScrollLimit, 200 - 25 - 1);
  EXPECT_EQ(g->CellAtPoint(240, 30).X, 6);
  EXPECT_EQ(g->CellAtPoint(50, 190).Y, 8);
  EXPECT_EQ(g->CellBounds(6, 1), (TRect{235, 25, 299, 65}));
  EXPECT_EQ(g->CellBounds(1, 8), (TRect{31, 175, 95, 199}));
  // A range ending in a contra column reaches into the contra band.
  EXPECT_EQ(g->BoxBounds(TGridRect{3, 1, 6, 1}, false).right, 299);
  // The frozen column can become current, the fixed one cannot be scrolled.
  g->SetCurrentCell(1, 1, true, false);
  EXPECT_EQ(g->CurrentCol(), 1);
  // The contra column scrolls never: a range wholly before the first scroll
  // column is empty.
  g->SetTopLeftCell(4, 1);
  EXPECT_EQ(g->BoxBounds(TGridRect{2, 1, 3, 1}, false), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(g->CellBounds(6, 1).left, 235);
}

TEST(GridsEhLayout, CountsAndTheirErrors) {
  auto g = SizedGrid();
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* message;
  } cases[] = {
      {"fixed cols = col count", [&] { g->SetFixedCols(6); }, "Fixed column count must be less than column count"},
      {"fixed rows = row count", [&] { g->SetFixedRows(8); }, "Fixed row count must be less than row count"},
      {"negative fixed cols", [&] { g->SetFixedCols(-1); }, "Grid index out of range"},
      {"negative contra cols", [&] { g->SetContraColCount(-1); }, "FContraColCount can not be negative."},
      {"negative contra rows", [&] { g->SetContraRowCount(-1); }, "FContraRowCount can not be negative."},
      {"width index", [&] { g->SetColWidths(6, 10); }, "Grid index out of range"},
      {"height index", [&] { g->SetRowHeights(-1, 10); }, "Grid index out of range"},
      {"tab stop index", [&] { g->SetColTabStops(9, 0); }, "Grid index out of range"},
      {"current cell", [&] { g->SetCurrentCell(6, 1, true, false); }, "Grid index out of range"},
      {"too large", [&] { g->SetColCount(134217726); }, "Grid too large for operation"},
  };
  for (Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInvalidGridOperationEh& e) {
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
    // Nothing changed.
    EXPECT_EQ(g->ColCount(), 6) << c.what;
    EXPECT_EQ(g->FixedCols(), 1) << c.what;
    EXPECT_EQ(g->ContraColCount(), 0) << c.what;
    EXPECT_EQ(g->ColWidths(3), 100) << c.what;
  }
  // The array helper's own errors.
  TIntegerArray a;
  g->ResizeSizeArray(a, 0, 3, 7);
  EXPECT_EQ(a, (TIntegerArray{3, 7, 7, 7}));
  EXPECT_THROW(g->ResizeSizeArray(a, 4, 1, 7), EInvalidGridOperationEh);
  try {
    g->ResizeSizeArray(a, 0, -4, 7);
    ADD_FAILURE();
  } catch (const EInvalidGridOperationEh& e) {
    EXPECT_EQ(e.Message, "Too many rows or columns deleted");
  }

  // A failing change of the contra counts is taken back without a word.
  g->SetContraColCount(134217725);
  EXPECT_EQ(g->ContraColCount(), 0);
  EXPECT_EQ(g->ColWidths(3), 100);

  // A column count of 0 gives one column without fixed ones.
  g->SetColCount(0);
  EXPECT_EQ(g->ColCount(), 1);
  EXPECT_EQ(g->FixedCols(), 0);
}

TEST(GridsEhLayout, CountChangesKeepSizesAndCurrentCell) {
  auto g = SizedGrid();
  g->SetCurrentCell(5, 7, true, false);
  g->SetColCount(4);
  EXPECT_EQ(g->CurrentCol(), 3);
  EXPECT_EQ(g->CurrentRow(), 7);
  EXPECT_EQ(g->ColWidths(3), 100);
  g->SetColCount(6);
  EXPECT_EQ(g->ColWidths(5), 64);  // new columns take the default

  // With contra rows a count change resets the heights from its index on.
  g->SetRowHeights(6, 50);
  g->SetRowHeights(7, 50);
  g->SetContraRowCount(1);
  g->SetRowHeights(8, 30);
  g->SetRowCount(7);
  EXPECT_EQ(g->RowCount(), 7);
  EXPECT_EQ(g->RowHeights(6), 50);
  EXPECT_EQ(g->RowHeights(7), 24);  // the contra row, reset to the default
  EXPECT_EQ(g->RowHeights(1), 40);

  // Relocating a column moves its width and the current column with it.
  g->SetCurrentCell(3, 1, true, false);
  g->RelocateColumn(3, 5);
  EXPECT_EQ(g->ColWidths(5), 100);
  EXPECT_EQ(g->ColWidths(3), 64);
  EXPECT_EQ(g->CurrentCol(), 5);
  EXPECT_EQ(g->Moves, (std::vector<std::pair<int, int>>{{3, 5}}));
}

TEST(GridsEhLayout, StreamsExplicitSizes) {
  auto g = SizedGrid();
  auto stream = std::make_unique<TStringStream>();
  {
    TWriter writer(stream.get());
    writer.WriteRootComponent(g.get());
  }
  String text = stream->DataString();
  auto h = std::make_unique<TTestGridEh>(nullptr);
  h->SetColCount(6);
  h->SetRowCount(8);
  TStringStream in(text);
  TReader reader(&in);
  reader.ReadRootComponent(h.get());
  EXPECT_EQ(h->ColWidths(0), 30);
  EXPECT_EQ(h->ColWidths(2), 0);
  EXPECT_EQ(h->ColWidths(3), 100);
  EXPECT_EQ(h->RowHeights(1), 40);
}
