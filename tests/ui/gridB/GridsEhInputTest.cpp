// Keys and mouse through injected input: navigation and selection, sizing and
// moving rows and columns, the selection timer, and the in-place editor
// taking and refusing values.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GridTestUtil.h"
#include "WaitTestUtil.h"
#include "comctl/StdCtrlsApi.h"
#include "gridB/SupportEh.h"

class GridInputTest : public GridFormTest {
 protected:
  // Columns 64 wide, rows 24 high, lines 1 pixel: column c starts at 65c,
  // row r at 25r.
  TTestGridEh* Grid(TGridOptions Extra = {}) {
    auto* g = MakeGrid(340, 220);
    g->SetColCount(6);
    g->SetRowCount(12);
    g->SetOptions(g->Options() + Extra);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  static void Click(TControl* c, int x, int y, UINT mods = 0) {
    if (mods & SIM_SHIFT) SimulateKeyDown(VK_SHIFT);
    POINT p = At(c, x, y);
    SimulateClick(p.x, p.y);
    if (mods & SIM_SHIFT) SimulateKeyUp(VK_SHIFT);
    PumpVcl();
  }
  static TGridCoord C(int x, int y) { return TGridCoord{x, y}; }
};

TEST_F(GridInputTest, KeysMoveTheCurrentCell) {
  struct Step {
    BYTE key;
    UINT mods;
    TGridCoord current;
  };
  struct Case {
    const char* what;
    TGridOptions options;
    TGridCoord start;
    std::vector<Step> steps;
  } cases[] = {
      {"arrows", {}, C(1, 1), {{VK_RIGHT, 0, C(2, 1)}, {VK_DOWN, 0, C(2, 2)}, {VK_LEFT, 0, C(1, 2)},
                               {VK_LEFT, 0, C(1, 2)}, {VK_UP, 0, C(1, 1)}, {VK_UP, 0, C(1, 1)}}},
      {"home and end", {}, C(3, 4), {{VK_END, 0, C(5, 4)}, {VK_HOME, 0, C(1, 4)}, {VK_END, SIM_CONTROL, C(5, 11)},
                                     {VK_HOME, SIM_CONTROL, C(1, 1)}}},
      // A page: the last full column (3) less the first scrolling one (1).
      {"ctrl arrows move by a page", {}, C(1, 1), {{VK_RIGHT, SIM_CONTROL, C(3, 1)}, {VK_LEFT, SIM_CONTROL, C(1, 1)}}},
      {"tab wraps", TGridOptions{goTabs}, C(5, 1), {{VK_TAB, 0, C(1, 2)}, {VK_TAB, SIM_SHIFT, C(5, 1)}}},
      {"shift tab from the first cell", TGridOptions{goTabs}, C(1, 1), {{VK_TAB, SIM_SHIFT, C(5, 11)}}},
      {"row select", TGridOptions{goRowSelect}, C(1, 3), {{VK_RIGHT, 0, C(1, 4)}, {VK_LEFT, 0, C(1, 3)},
                                                         {VK_END, 0, C(1, 11)}, {VK_HOME, 0, C(1, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* g = Grid(c.options);
    g->SetCurrentCell(c.start.X, c.start.Y, true, false);
    for (const Step& s : c.steps) {
      Press(s.key, s.mods);
      EXPECT_EQ(g->CurrentCell(), s.current) << "key " << int(s.key);
    }
    delete g;
    PumpVcl();
  }
}

TEST_F(GridInputTest, TabSkipsColumnsThatAreNoTabStops) {
  auto* g = Grid(TGridOptions{goTabs});
  g->SetColTabStops(2, 0);
  g->SetColTabStops(3, 0);
  Press(VK_TAB);
  EXPECT_EQ(g->CurrentCell(), C(4, 1));
  // No tab stop at all: one full cycle, then it stays.
  for (int i = 0; i < 6; ++i) g->SetColTabStops(i, 0);
  Press(VK_TAB);
  EXPECT_EQ(g->CurrentCol(), 4);
}

TEST_F(GridInputTest, ShiftAndMouseSelectRanges) {
  auto* g = Grid();
  Press(VK_DOWN, SIM_SHIFT);
  Press(VK_RIGHT, SIM_SHIFT);
  EXPECT_EQ(g->AnchorCell(), C(1, 1));
  EXPECT_EQ(g->SelectedRange(), (TGridRect{1, 1, 2, 2}));
  Click(g, 65 * 3 + 10, 25 * 4 + 10);
  EXPECT_EQ(g->CurrentCell(), C(3, 4));
  EXPECT_EQ(g->SelectedRange(), (TGridRect{3, 4, 3, 4}));
  Click(g, 65 * 1 + 10, 25 * 2 + 10, SIM_SHIFT);
  EXPECT_EQ(g->SelectedRange(), (TGridRect{1, 2, 3, 4}));
  Drag(g, 65 * 2 + 10, 25 * 1 + 10, 65 * 3 + 10, 25 * 3 + 10);
  EXPECT_EQ(g->CurrentCell(), C(2, 1));
  EXPECT_EQ(g->SelectedRange(), (TGridRect{2, 1, 3, 3}));
  EXPECT_EQ(g->MouseState(), gsNormalEh);
}

TEST_F(GridInputTest, SelectionTimerScrollsWhileTheMouseIsBelow) {
  auto* g = Grid();
  g->SetRowCount(60);
  PumpVcl();
  POINT start = At(g, 65 + 10, 25 + 10);
  SimulateMouseDown(start.x, start.y);
  PumpVcl();
  POINT below = At(g, 65 + 10, g->ClientHeight() + 15);
  SimulateMouseMove(below.x, below.y);
  PumpVcl();
  const int anchor = g->AnchorCell().Y;
  PumpUntil([&] { return g->AnchorCell().Y > anchor && g->FirstScrollRow() > 1; });
  EXPECT_GT(g->AnchorCell().Y, anchor);
  EXPECT_GT(g->FirstScrollRow(), 1);
  SimulateMouseUp(below.x, below.y);
  PumpVcl();
  EXPECT_EQ(g->CurrentCell(), C(1, 1));
  EXPECT_EQ(g->MouseState(), gsNormalEh);
}

TEST_F(GridInputTest, SizingColumnsAndRowsByTheirBorders) {
  auto* g = Grid(TGridOptions{goColSizing, goRowSizing});
  // Column 1's right border is at x 129; the hot zone runs 126 .. 132.
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    int col, width, row, height;
  } cases[] = {
      {"column border", 129, 10, 159, 10, 1, 94, -1, 0},
      {"left edge of the hot zone", 159 - 3, 10, 136, 10, 1, 74, -1, 0},
      {"row border in the fixed column", 30, 49, 30, 69, -1, 0, 1, 44},
      {"too narrow: unchanged", 139, 10, 60, 10, 1, 74, -1, 0},
  };
  for (const Case& c : cases) {
    Drag(g, c.x1, c.y1, c.x2, c.y2);
    if (c.col >= 0) {
      EXPECT_EQ(g->ColWidths(c.col), c.width) << c.what;
    }
    if (c.row >= 0) {
      EXPECT_EQ(g->RowHeights(c.row), c.height) << c.what;
    }
    EXPECT_EQ(g->MouseState(), gsNormalEh) << c.what;
  }
  // Outside the hot zone a drag selects instead of sizing.
  Drag(g, 200, 10, 230, 10);
  EXPECT_EQ(g->ColWidths(2), 64);
  // A contra column is sized by its left border and grows leftwards.
  g->SetContraColCount(1);
  PumpVcl();
  GridLayout l;
  g->CalcLayout(l);
  // (At the scroll limit itself the border sizes the last scrolling column.)
  Drag(g, l.Horz.ScrollLimit + 2, 10, l.Horz.ScrollLimit - 18, 10);
  EXPECT_EQ(g->ColWidths(6), 64 + 21);
}

TEST_F(GridInputTest, MovingColumnsAndRowsByTheirHeaders) {
  auto* g = Grid(TGridOptions{goColMoving, goRowMoving});
  g->SetColWidths(1, 80);
  PumpVcl();
  // Column 1 (80 wide) dragged by its header onto column 3, ending over the
  // data rows.
  Drag(g, 65 + 20, 10, 65 + 81 + 65 + 30, 60);
  EXPECT_EQ(g->Moves, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(g->ColWidths(3), 80);
  EXPECT_EQ(g->ColWidths(1), 64);
  // Row 4 dragged onto row 2 by the fixed column.
  g->SetRowHeights(4, 30);
  PumpVcl();
  Drag(g, 20, 25 * 4 + 10, 100, 25 * 2 + 10);
  EXPECT_EQ(g->RowHeights(2), 30);
  EXPECT_EQ(g->RowHeights(4), 24);
  EXPECT_EQ(g->MouseState(), gsNormalEh);
}

TEST_F(GridInputTest, EditorTakesAndRefusesValues) {
  auto* g = Grid(TGridOptions{goEditing});
  g->DigitsCol = 2;
  g->ReadOnlyCol = 3;
  g->Texts[std::pair(1, 1)] = "old";
  // Typing opens the editor with the typed character.
  Type("X");
  ASSERT_NE(g->InplaceEditor(), nullptr);
  EXPECT_TRUE(g->InplaceEditor()->EditorVisible());
  Type("yz");
  Press(VK_DOWN);  // leaving the cell hands the text back
  EXPECT_EQ(g->Texts[std::pair(1, 1)], "Xyz");
  EXPECT_EQ(g->CurrentCell(), C(1, 2));
  EXPECT_FALSE(g->InplaceEditor()->EditorVisible());

  // A digits-only cell refuses letters.
  g->SetCurrentCell(2, 2, true, true);
  PumpVcl();
  Type("1a2");
  Press(VK_DOWN);
  EXPECT_EQ(g->Texts[std::pair(2, 2)], "12");

  // A read-only cell (limit -1) swallows typing and Delete.
  g->Texts[std::pair(3, 3)] = "fixed";
  g->SetCurrentCell(3, 3, true, true);
  PumpVcl();
  Press(VK_F2);
  Type("abc");
  Press(VK_DELETE);
  Press(VK_BACK);
  Press(VK_UP);
  EXPECT_EQ(g->Texts[std::pair(3, 3)], "fixed");

  // Without goAlwaysShowEditor, Enter closes the editor and keeps its text.
  g->SetCurrentCell(1, 5, true, true);
  PumpVcl();
  Press(VK_F2);
  EXPECT_TRUE(g->EditorShown());
  Type("new");
  Press(VK_RETURN);
  EXPECT_FALSE(g->EditorShown());
  EXPECT_FALSE(g->InplaceEditor()->EditorVisible());
  EXPECT_EQ(g->Texts[std::pair(1, 5)], "new");
}

TEST_F(GridInputTest, EnterAlternatesSelectAllAndCaretAtEnd) {
  auto* g = MakeGrid(340, 220);
  g->Texts[std::pair(1, 1)] = "汉堡ab";  // 4 characters
  g->SetFocus();
  g->SetOptions(g->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
  PumpVcl();
  Press(VK_F2);
  TInplaceEditEh* e = g->InplaceEditor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SelStart(), 4);  // F2 puts the caret at the end
  EXPECT_EQ(e->SelLength(), 0);
  Press(VK_RETURN);
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(e->SelLength(), 4);
  Press(VK_RETURN);
  EXPECT_EQ(e->SelStart(), 4);
  EXPECT_EQ(e->SelLength(), 0);
}

TEST_F(GridInputTest, AlwaysShownEditorHandsEdgeKeysToTheGrid) {
  auto* g = MakeGrid(340, 220);
  g->Texts[std::pair(2, 1)] = "abc";
  g->SetCurrentCell(2, 1, true, false);
  g->SetFocus();
  g->SetOptions(g->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
  PumpVcl();
  TInplaceEditEh* e = g->InplaceEditor();
  ASSERT_NE(e, nullptr);
  Press(VK_F2);  // caret at the end
  Press(VK_LEFT);  // inside the text: the caret moves
  EXPECT_EQ(g->CurrentCol(), 2);
  EXPECT_EQ(e->SelStart(), 2);
  Press(VK_HOME);
  EXPECT_EQ(g->CurrentCol(), 2);
  EXPECT_EQ(e->SelStart(), 0);
  Press(VK_LEFT);  // at the very start: the previous cell
  EXPECT_EQ(g->CurrentCol(), 1);
  EXPECT_TRUE(g->InplaceEditor()->EditorVisible());
}

TEST_F(GridInputTest, SecondClickOnTheFreshEditorIsADoubleClick) {
  auto* g = Grid(TGridOptions{goEditing});
  int doubles = 0;
  struct Counter : TObject {
    int* n;
    void DblClick(TObject*) { ++*n; }
  } counter;
  counter.n = &doubles;
  g->OnDblClick = TNotifyEvent(&counter, &Counter::DblClick);
  Click(g, 65 + 20, 25 + 10);  // the current cell: the editor opens over it
  ASSERT_NE(g->InplaceEditor(), nullptr);
  EXPECT_TRUE(g->InplaceEditor()->EditorVisible());
  Click(g, 65 + 20, 25 + 10);  // lands on the editor
  EXPECT_EQ(doubles, 1);
}

TEST_F(GridInputTest, LeavingTheGridHandsTheEditorTextBack) {
  auto* g = Grid(TGridOptions{goEditing});
  auto* other = Make<TTestGridEh>(10, 250, 200, 60);
  PumpVcl();
  Press(VK_F2);
  Type("kept");
  ASSERT_TRUE(g->InplaceEditor()->EditorVisible());
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(g->Texts[std::pair(1, 1)], "kept");
  EXPECT_FALSE(g->InplaceEditor()->EditorVisible());
  EXPECT_FALSE(g->EditorShown());
}

TEST_F(GridInputTest, SizingBordersShowTheSplitCursors) {
  auto* g = Grid(TGridOptions{goColSizing, goRowSizing});
  struct Case {
    int x, y;
    TCursor cursor;
  } cases[] = {{129, 10, crHSplit}, {30, 49, crVSplit}, {100, 60, crDefault}};
  for (const Case& c : cases) {
    POINT p = At(g, c.x, c.y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    if (c.cursor != crDefault) {
      EXPECT_EQ(GetCursor(), Screen->Cursors(c.cursor)) << c.x << "," << c.y;
    } else {
      EXPECT_NE(GetCursor(), Screen->Cursors(crHSplit));
      EXPECT_NE(GetCursor(), Screen->Cursors(crVSplit));
    }
  }
}

TEST_F(GridInputTest, EditWindowTextAndSelectionThroughTheSupportWrappers) {
  auto* g = Grid(TGridOptions{goEditing});
  g->Texts[std::pair(1, 1)] = "你好 grid";
  g->OpenEditor();
  PumpVcl();
  HWND edit = g->InplaceEditor()->Handle();
  EXPECT_EQ(SendGetTextMessage(edit, EM_GETLINE, 0), "你好 grid");
  int start = -1, end = -1;
  GetEditSelection(edit, start, end);
  EXPECT_EQ(start, 0);  // the editor comes with all its text selected
  EXPECT_EQ(end, 11);  // positions count the bytes of the UTF-8 text
  SendTextMessage(edit, WM_SETTEXT, 0, "abc");
  EXPECT_EQ(g->InplaceEditor()->Text(), "abc");
}
