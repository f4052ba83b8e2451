// The string grid driven as a person does: keys, wheel, scroll bar, and the
// mouse sizing and moving columns and rows and editing cells.
#include "StdCtrlsTestUtil.h"
#include "vcl/Grids.h"

namespace {

struct GridLog : TObject {
  std::vector<String> seen;
  int topLeft = 0;
  int refuseCol = -1;
  void TopLeft(TObject*) { ++topLeft; }
  void ColMoved(TObject*, int From, int To) { seen.push_back("col " + IntToStr(From) + ">" + IntToStr(To)); }
  void RowMoved(TObject*, int From, int To) { seen.push_back("row " + IntToStr(From) + ">" + IntToStr(To)); }
  void SetEdit(TObject*, int ACol, int ARow, const String& Value) {
    seen.push_back("set " + IntToStr(ACol) + "," + IntToStr(ARow) + "=" + Value);
  }
  void Select(TObject*, int ACol, int, bool& CanSelect) { CanSelect = ACol != refuseCol; }
};

class GridTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    form->SetBounds(20, 20, 560, 360);
    grid = Make<TStringGrid>(8, 8, 520, 300);
    grid->SetColCount(20);
    grid->SetRowCount(100);
    grid->SetDefaultRowHeight(20);
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < 20; ++c)
        grid->SetCells(c, r, r == 0 ? (c == 0 ? String() : "列" + IntToStr(c)) : (c == 0 ? IntToStr(r) : IntToStr(r) + "-" + IntToStr(c)));
    grid->OnTopLeftChanged = TNotifyEvent(&glog, &GridLog::TopLeft);
    grid->OnColumnMoved = TMovedEvent(&glog, &GridLog::ColMoved);
    grid->OnRowMoved = TMovedEvent(&glog, &GridLog::RowMoved);
    grid->OnSetEditText = TSetEditEvent(&glog, &GridLog::SetEdit);
    grid->OnSelectCell = TSelectCellEvent(&glog, &GridLog::Select);
    PumpVcl();
    grid->SetFocus();
    PumpVcl();
  }
  static void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    PumpVcl();
  }
  static void Type(const String& text) {
    SimulateText(text);
    PumpVcl();
  }
  void Drag(int x1, int y1, int x2, int y2) {
    POINT a = ScreenPoint(grid, x1, y1), b = ScreenPoint(grid, x2, y2);
    SimulateDrag(a.x, a.y, b.x, b.y);
    PumpVcl();
  }
  TStringGrid* grid = nullptr;
  GridLog glog;
};

}  // namespace

TEST_F(GridTest, CellsAndPointsAgree) {
  // 64-pixel columns and 20-pixel rows, each with a one-pixel line after it.
  EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 64, 20));
  EXPECT_EQ(grid->CellRect(2, 3), Rect(130, 63, 194, 83));
  struct Case {
    int x, y, col, row;
  } cases[] = {{0, 0, 0, 0}, {63, 19, 0, 0}, {64, 20, 0, 0}, {65, 21, 1, 1}, {140, 70, 2, 3}, {480, 10, 7, 0}};
  for (const Case& c : cases) {
    TGridCoord cell = grid->MouseCoord(c.x, c.y);
    EXPECT_EQ(cell.X, c.col) << c.x << "," << c.y;
    EXPECT_EQ(cell.Y, c.row) << c.x << "," << c.y;
  }
  // Past the last row of a short grid there is no cell.
  grid->SetRowCount(3);
  EXPECT_EQ(grid->MouseCoord(10, 200).Y, -1);
  EXPECT_EQ(grid->CellRect(1, 5), Rect(0, 0, 0, 0));
}

TEST_F(GridTest, KeysWheelAndScrollBarScroll) {
  const int rows = grid->VisibleRowCount();
  ASSERT_GT(rows, 5);
  ASSERT_LT(rows, 20);
  Key(VK_END, SIM_CONTROL);
  EXPECT_EQ(grid->Row(), 99);
  EXPECT_EQ(grid->Col(), 19);
  EXPECT_EQ(grid->TopRow(), 100 - rows) << "the last row is the last one in sight";
  EXPECT_EQ(grid->LeftCol() + grid->VisibleColCount() - 1, 19);
  EXPECT_GT(glog.topLeft, 0);
  SCROLLINFO si{};
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nMin, 1);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPos, grid->TopRow());
  EXPECT_EQ(static_cast<int>(si.nPage), rows);

  Key(VK_HOME, SIM_CONTROL);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->LeftCol(), 1);
  Key(VK_NEXT);
  EXPECT_EQ(grid->Row(), 1 + rows);
  EXPECT_EQ(grid->TopRow(), 1 + rows);
  Key(VK_UP);
  EXPECT_EQ(grid->Row(), rows);
  EXPECT_EQ(grid->TopRow(), rows) << "moving above the first row in sight scrolls one row";

  // The wheel moves the current row; the scroll bar only the view.
  TRect r = grid->CellRect(3, grid->TopRow() + 1);
  POINT p = ScreenPoint(grid, r.left + 5, r.top + 5);
  SimulateWheel(p.x, p.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(grid->Row(), rows + 1);
  SendMessage(grid->Handle(), WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 50), 0);
  EXPECT_EQ(grid->TopRow(), 50);
  EXPECT_EQ(grid->Row(), rows + 1);
  SendMessage(grid->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(grid->TopRow(), 100 - rows);
  SendMessage(grid->Handle(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->LeftCol(), 2);
  EXPECT_EQ(grid->CellRect(1, 1), Rect(0, 0, 0, 0)) << "column 1 scrolled away";
  EXPECT_EQ(grid->CellRect(2, 100 - rows).left, 65);
}

TEST_F(GridTest, ShiftArrowsAndDraggingSelectARange) {
  grid->SetOptions(grid->Options() + TGridOptions{goRangeSelect});
  Key(VK_RIGHT, SIM_SHIFT);
  Key(VK_DOWN, SIM_SHIFT);
  Key(VK_DOWN, SIM_SHIFT);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 3}));
  Key(VK_DOWN);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 4, 2, 4}));
  TRect a = grid->CellRect(2, 2), b = grid->CellRect(4, 5);
  Drag(a.left + 5, a.top + 5, b.left + 5, b.top + 5);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 4, 5}));
  EXPECT_EQ(grid->Col(), 4);
  EXPECT_EQ(grid->Row(), 5);
  // A refused cell stays unselected.
  glog.refuseCol = 3;
  Key(VK_LEFT);
  EXPECT_EQ(grid->Col(), 4);
  glog.refuseCol = -1;
  // Row select takes whole rows.
  grid->SetOptions(grid->Options() + TGridOptions{goRowSelect});
  Key(VK_DOWN);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 6, 19, 6}));
}

TEST_F(GridTest, MouseSizesColumnsAndRows) {
  grid->SetOptions(grid->Options() + TGridOptions{goColSizing, goRowSizing});
  // The line after column 1 (x = 128) in the title row, dragged 30 pixels right.
  Drag(128, 10, 158, 10);
  EXPECT_EQ(grid->ColWidths(1), 94);
  EXPECT_EQ(grid->CellRect(2, 1).left, 65 + 95);
  // Row 2's line (y = 62) in the fixed column, dragged 12 pixels down.
  Drag(20, 62, 20, 74);
  EXPECT_EQ(grid->RowHeights(2), 32);
  // Dragged left past the column's start, the column closes to nothing.
  Drag(224, 10, 100, 10);
  EXPECT_EQ(grid->ColWidths(2), 0);
  // Away from a line, a press in the title row does not size anything.
  Drag(100, 10, 140, 10);
  EXPECT_EQ(grid->ColWidths(1), 94);
  EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridTest, MouseMovesColumnsAndRowsWithTheirCells) {
  grid->SetOptions(grid->Options() + TGridOptions{goColMoving, goRowMoving});
  TRect from = grid->CellRect(2, 0), to = grid->CellRect(4, 0);
  Drag(from.left + 20, 8, to.left + 20, 8);
  EXPECT_EQ(grid->Cells(4, 0), "列2");
  EXPECT_EQ(grid->Cells(2, 0), "列3");
  EXPECT_EQ(grid->Cells(4, 7), "7-2");
  from = grid->CellRect(0, 3);
  to = grid->CellRect(0, 1);
  Drag(20, from.top + 8, 20, to.top + 8);
  EXPECT_EQ(grid->Cells(0, 1), "3");
  EXPECT_EQ(grid->Cells(0, 2), "1");
  EXPECT_EQ(glog.seen, (std::vector<String>{"col 2>4", "row 3>1"}));
  // Without the options the same drags only select.
  grid->SetOptions(grid->Options() - TGridOptions{goColMoving, goRowMoving});
  from = grid->CellRect(2, 0);
  to = grid->CellRect(4, 0);
  Drag(from.left + 20, 8, to.left + 20, 8);
  EXPECT_EQ(grid->Cells(4, 0), "列2");
}

TEST_F(GridTest, EditsCellsInPlace) {
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  // Typing replaces the current cell's text; Enter writes it.
  Type("新值");
  ASSERT_TRUE(grid->EditorMode());
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed && ed->Visible());
  EXPECT_EQ(ed->Text(), "新值");
  EXPECT_EQ(ed->BoundsRect(), grid->CellRect(1, 1));
  Key(VK_RETURN);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(grid->Cells(1, 1), "新值");
  // F2 keeps the text; Escape gives the cell's text back.
  Key(VK_F2);
  ASSERT_TRUE(ed->Visible());
  EXPECT_EQ(ed->Text(), "新值");
  Type("xyz");
  Key(VK_ESCAPE);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(grid->Cells(1, 1), "新值");
  // Moving down from the edit writes the cell and moves on.
  Key(VK_F2);
  Key(VK_END);
  Type("!");
  Key(VK_DOWN);
  EXPECT_EQ(grid->Cells(1, 1), "新值!");
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_FALSE(grid->EditorMode());
  // A click on the current cell opens its editor; one on another cell moves.
  TRect r = grid->CellRect(1, 2);
  ClickAt(grid, r.left + 5, r.top + 5);
  EXPECT_TRUE(ed->Visible());
  EXPECT_EQ(ed->Text(), "2-1");
  r = grid->CellRect(3, 4);
  ClickAt(grid, r.left + 5, r.top + 5);
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(grid->Row(), 4);
  EXPECT_EQ(glog.seen.front(), "set 1,1=新值");
  // A read-only editor takes no typing.
  Key(VK_F2);
  ed->SetReadOnly(true);
  Type("q");
  EXPECT_EQ(ed->Text(), "4-3");
}

TEST_F(GridTest, PaintsFixedAndSelectedCells) {
  grid->SetOptions(grid->Options() + TGridOptions{goRangeSelect, goColSizing});
  grid->SetColWidths(0, 40);
  Key(VK_DOWN);
  Key(VK_RIGHT, SIM_SHIFT);
  Key(VK_DOWN, SIM_SHIFT);
  PumpVcl();
  ComposeScreen();
  String file = String(QUILLA_TEST_TMP) + "/StringGrid.png";
  ASSERT_TRUE(SaveWindowPng(form->Handle(), file));
  // Fixed cells in the fixed colour, the selected ones highlighted, the
  // current one in the window colour with its focus frame.
  HDC dc = GetDC(grid->Handle());
  auto at = [&](int col, int row) {
    TRect r = grid->CellRect(col, row);
    return static_cast<TColor>(GetPixel(dc, r.right - 3, r.bottom - 3));
  };
  EXPECT_EQ(at(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(2, 2), ColorToRGB(clHighlight));
  EXPECT_EQ(at(1, 3), ColorToRGB(clHighlight));
  EXPECT_EQ(at(2, 3), ColorToRGB(clWindow));
  EXPECT_EQ(at(5, 5), ColorToRGB(clWindow));
  ReleaseDC(grid->Handle(), dc);
}

TEST_F(GridTest, KeysPressedByCodeGoThroughTheInputQueue) {
  keybd_event(VK_DOWN, 0, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_DOWN, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(VK_RIGHT, 0, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_RIGHT, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  PumpVcl();
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 2, 2}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "shift is up again";
}
