/*
 * Checks a dataset-bound grid by driving it with keys, mouse and scroll messages and comparing the
 * grid, the dataset and the table. The grid has no cursor of its own for rows: moving in it moves
 * the dataset, and moving the dataset moves the grid. Grid coordinates count the indicator as
 * column 0 and the titles as row 0, so while nothing is scrolled record n is in row n and data
 * column i is in grid column i + 1. SelectedIndex and ColumnAt use the data column number instead.
 * Tests that need chosen columns, another size or a hook before the first paint build their own
 * grid rather than call MakeGrid.
 */
#include <map>

#include "DBCtrlsTestUtil.h"
#include "vcl/DBActns.h"
#include "vcl/DBGrids.h"
#include "vcl/Grids.h"

namespace {

// Collects what the grid's events report. Cells are added by each paint and not cleared, so a
// reader must pick out the paint it wants. Title and cell clicks share one list, which keeps their
// order and shows when one click raises both.
struct DrawLog : TObject {
  std::vector<std::pair<String, String>> cells;  // field name, display text
  int selected = 0;
  void Draw(TObject*, const TRect&, int, TColumn* Column, TGridDrawState State) {
    cells.emplace_back(Column->FieldName(), Column->Field()->DisplayText());
    if (State.Contains(gdSelected)) ++selected;
  }
  std::vector<String> clicked;
  void Title(TColumn* Column) { clicked.push_back("title:" + Column->FieldName()); }
  void Cell(TColumn* Column) { clicked.push_back("cell:" + Column->FieldName()); }
};

}  // namespace

class DBGridTest : public DbFormTest {
 protected:
  // Chooses no columns, so the grid makes one for each field. Messages are pumped before it
  // returns, so the grid has taken in its data by the time a test asks for cell rectangles.
  TDBGrid* MakeGrid() {
    auto* grid = Make<TDBGrid>(10, 10, 600, 200);
    grid->SetDataSource(source);
    PumpVcl();
    return grid;
  }
  // Gives the data column number, fit for SetSelectedIndex; add one for the indicator before using
  // it with CellRect. The result is -1 when no column shows the field.
  static int ColumnOf(TDBGrid* grid, const String& field) {
    for (int i = 0; i < grid->ColumnCount(); ++i)
      if (grid->ColumnAt(i)->FieldName() == field) return i;
    return -1;
  }
};

TEST_F(DBGridTest, MakesAColumnPerFieldWithTitles) {
  auto* grid = MakeGrid();
  EXPECT_EQ(grid->ColumnCount(), menu->Fields()->Count());
  EXPECT_EQ(grid->ColumnAt(0)->Title()->Caption(), "MenuID");
  // The label changes after the column was made, so a title without a caption of its own has to
  // ask the field each time.
  menu->FieldByName("MenuID")->SetDisplayLabel("编号");
  EXPECT_EQ(grid->ColumnAt(0)->Title()->Caption(), "编号");
  // Chosen columns replace the made ones.
  grid->Columns()->Add()->SetFieldName("MenuName30");
  TColumn* price = grid->Columns()->Add();
  price->SetFieldName("Price1");
  price->Title()->SetCaption("价格");
  EXPECT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->ColumnAt(1)->Title()->Caption(), "价格");
  // The column finds the dataset's own field object by name, so both sides see the same value and
  // formats.
  EXPECT_EQ(grid->ColumnAt(1)->Field(), menu->FieldByName("Price1"));
}

TEST_F(DBGridTest, EditsACellAndPostsItToTheRow) {
  auto* grid = MakeGrid();
  grid->SetFocus();
  PumpVcl();
  // The column is looked up by field, so the test holds whatever order the table's fields have.
  grid->SetSelectedIndex(ColumnOf(grid, "Price1"));
  Key(VK_DOWN);
  EXPECT_EQ(menu->RecNo(), 2);
  Type("x");
  EXPECT_FALSE(grid->EditorMode()) << "a letter does not start a currency cell";
  // The digit both opens the editor and becomes its first character, replacing the old price.
  Type("9");
  ASSERT_TRUE(grid->EditorMode());
  EXPECT_EQ(menu->State(), dsEdit);
  // The open editor filters as well: "q" is dropped and "9" follows the first digit, giving "99".
  Type("q9");
  EXPECT_EQ(grid->InplaceEditor()->Text(), "99");
  // Enter closes the editor and writes the field; the record itself is posted only when the row is
  // left.
  Key(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(menu->FieldByName("Price1")->AsCurrency(), Currency::FromDouble(99));
  Key(VK_DOWN);  // leaving the row posts it
  EXPECT_EQ(menu->State(), dsBrowse);
  EXPECT_EQ(menu->RecNo(), 3);
  EXPECT_EQ(Scalar("select Price1 from Menu where MenuID='002'").AsCurrency(), Currency::FromDouble(99));
}

TEST_F(DBGridTest, F2EditsTheTextAndEscapeLeavesTheRecordAlone) {
  auto* grid = MakeGrid();
  grid->SetFocus();
  PumpVcl();
  grid->SetSelectedIndex(ColumnOf(grid, "MenuName30"));
  // F2 opens the editor on the existing text, where typing a character would start from that
  // character.
  Key(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->InplaceEditor()->Text(), "宫保鸡丁");
  Type("X");
  Key(VK_ESCAPE);
  EXPECT_FALSE(grid->EditorMode());
  // The first Escape only closes the editor. This second one is for the record, after which no
  // edit may be left open.
  Key(VK_ESCAPE);
  EXPECT_EQ(menu->State(), dsBrowse);
  EXPECT_EQ(menu->FieldByName("MenuName30")->AsString(), "宫保鸡丁");
}

TEST_F(DBGridTest, ReadOnlyGridDoesNotEdit) {
  auto* grid = MakeGrid();
  grid->SetReadOnly(true);
  grid->SetFocus();
  PumpVcl();
  // A typed character and F2 are the two ways the other tests open an editor, and a read-only grid
  // must refuse both.
  Type("5");
  Key(VK_F2);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(menu->State(), dsBrowse);
}

TEST_F(DBGridTest, DrawHooksSeeEveryVisibleRecord) {
  auto* grid = Make<TDBGrid>(10, 10, 600, 200);
  grid->Columns()->Add()->SetFieldName("MenuID");
  grid->Columns()->Add()->SetFieldName("MenuName30");
  DrawLog log;
  grid->OnDrawColumnCell = TDrawColumnCellEvent(&log, &DrawLog::Draw);
  grid->SetDataSource(source);
  // The current record is put in the middle, so painting has to visit records on both sides of it
  // and then come back.
  menu->Next();
  grid->Repaint();
  PumpVcl();
  // Three records of two columns make six cells. The log may hold several paints, so the last six
  // are taken; this check also keeps the subtraction below within the vector.
  ASSERT_GE(log.cells.size(), 6u);
  std::vector<std::pair<String, String>> first(log.cells.end() - 6, log.cells.end());
  std::vector<std::pair<String, String>> want{{"MenuID", "001"}, {"MenuName30", "宫保鸡丁"}, {"MenuID", "002"},
                                              {"MenuName30", "拍黄瓜"}, {"MenuID", "003"}, {"MenuName30", "水煮鱼"}};
  EXPECT_EQ(first, want);
  // The dataset is back on its record after painting.
  EXPECT_EQ(menu->FieldByName("MenuID")->AsString(), "002");
}

TEST_F(DBGridTest, ClicksMoveToTheRowAndReportTitles) {
  auto* grid = MakeGrid();
  DrawLog log;
  grid->OnTitleClick = TDBGridClickEvent(&log, &DrawLog::Title);
  grid->OnCellClick = TDBGridClickEvent(&log, &DrawLog::Cell);
  // Grid coordinates: the indicator is column 0, the title row 0.
  TRect cell = grid->CellRect(2, 3);
  ClickAt(grid, cell.left + 4, cell.top + 4);
  EXPECT_EQ(menu->RecNo(), 3);
  // Grid column 2 less the indicator is data column 1.
  EXPECT_EQ(grid->SelectedIndex(), 1);
  ClickAt(grid, cell.left + 4, 4);
  // The exact list shows that a title click is not reported as a cell click too, and the other way
  // round.
  EXPECT_EQ(log.clicked, (std::vector<String>{"cell:Unit1", "title:Unit1"}));
}

// One double click raises OnDblClick once, on the data grid and on the
// string grid below it, whether the grid had the focus before or not.
TEST_F(DBGridTest, ADoubleClickRaisesOnDblClickOnce) {
  // Counts are kept by sender, so a double click that reaches the wrong grid is told apart from
  // one raised twice. An absent key reads as 0.
  struct Counter : TObject {
    std::map<TObject*, int> n;
    void Dbl(TObject* Sender) { ++n[Sender]; }
  } count;
  auto* data = Make<TDBGrid>(10, 10, 600, 180);
  data->SetDataSource(source);
  auto* strings = Make<TStringGrid>(10, 200, 600, 180);
  strings->SetColCount(4);
  strings->SetRowCount(6);
  for (TCustomGrid* g : std::initializer_list<TCustomGrid*>{data, strings})
    g->OnDblClick = TNotifyEvent(&count, &Counter::Dbl);
  PumpVcl();
  struct Case {
    const char* name;
    TCustomGrid* grid;
    int col, row;
  };
  // The order matters: each grid's first case finds it without the focus and gives it the focus,
  // which its second case relies on.
  const Case cases[] = {
      {"data row, not focused", data, 2, 3},
      {"data row, focused", data, 1, 2},
      {"string cell, not focused", strings, 2, 3},
      {"string cell, focused", strings, 1, 1},
  };
  int total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect r = c.grid->CellRect(c.col, c.row);
    const TPoint p = c.grid->ClientToScreen(TPoint{r.left + 4, r.top + 4});
    SimulateDblClick(p.x, p.y);
    PumpVcl();
    ++total;
    // The running total is checked after every case, so an extra or missing event is reported
    // under the case that caused it.
    EXPECT_EQ(count.n[data] + count.n[strings], total);
    EXPECT_TRUE(c.grid->Focused());
  }
  EXPECT_EQ(count.n[data], 2);
  EXPECT_EQ(count.n[strings], 2);
  EXPECT_EQ(menu->RecNo(), 2) << "the row double-clicked last";
}

TEST_F(DBGridTest, SelectingAColumnOutOfSightScrollsToIt) {
  auto* grid = Make<TDBGrid>(10, 10, 300, 120);
  grid->SetDataSource(source);
  PumpVcl();
  int last = grid->ColumnCount() - 1;
  // The grid is only 300 pixels wide, so the last column starts out of sight and selecting it must
  // scroll.
  grid->SetSelectedIndex(last);
  TRect r = grid->CellRect(last + 1, 0);  // past the indicator
  EXPECT_GT(r.right, r.left);
  EXPECT_LE(r.right, grid->ClientWidth());
  // A column scrolled off to the left has an empty rectangle, so its right edge is 0.
  EXPECT_EQ(grid->CellRect(1, 0).right, 0) << "the first column scrolled away";
  grid->SetSelectedIndex(0);
  EXPECT_GT(grid->CellRect(1, 0).right, 0);
}

TEST_F(DBGridTest, ScrollsItsWindowOfRecords) {
  // Title and two rows above the horizontal scroll bar.
  auto* grid = Make<TDBGrid>(10, 10, 400, 20 * 3 + 4 + GetSystemMetrics(SM_CYHSCROLL));
  grid->SetDataSource(source);
  PumpVcl();
  // The height leaves room for the title and two 20 pixel rows, one fewer than there are records,
  // so reaching the third must scroll.
  EXPECT_EQ(grid->VisibleRowCount(), 2);
  grid->SetFocus();
  PumpVcl();
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(menu->RecNo(), 3);
  EXPECT_EQ(grid->Row(), 2) << "the second record row, below the title";
  // The index counts from 0: with record 3 in the second visible row the window begins at record
  // 2, which is index 1.
  EXPECT_EQ(grid->DataLink()->FirstRecordIndex(), 1);
  Key(VK_HOME, SIM_CONTROL);
  EXPECT_EQ(grid->Row(), 1);

  // The scroll bar: record numbers; the thumb moves to a record.
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nMin, 1);
  EXPECT_EQ(si.nMax, 3);
  EXPECT_EQ(si.nPos, 1);
  // The low word is the request and the high word the thumb position. Since the bar counts records
  // from 1, position 3 means the third record.
  SendMessage(grid->Handle(), WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 3), 0);
  EXPECT_EQ(menu->RecNo(), 3);
  si.fMask = SIF_POS;
  GetScrollInfo(grid->Handle(), SB_VERT, &si);
  EXPECT_EQ(si.nPos, 3);
  // A line step moves the current record by one, from 3 to 2, and not just the window.
  SendMessage(grid->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(menu->RecNo(), 2);
}

namespace {

// A grid that draws its own cells, as a skinned grid does.
class TCellLogGrid : public TDBGrid {
 public:
  explicit TCellLogGrid(TComponent* AOwner) : TDBGrid(AOwner) {}
  struct Cell {
    int col, row;
    bool fixed, selected;
    String text;
  };
  // One entry for each cell drawn, over all paints, in drawing order.
  std::vector<Cell> cells;

 protected:
  // Notes each cell before the inherited drawing. The field text is read during the call, while
  // the grid has the dataset on the record of that row; read later, it would be the current
  // record's text for every row.
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    // Only cells past both the indicator and the titles have a field. The others get null and are
    // logged with empty text, so the column number is never negative when it is looked up.
    TField* f = ACol >= IndicatorOffset() && ARow >= TitleOffset() ? ColumnAt(ACol - IndicatorOffset())->Field() : nullptr;
    cells.push_back({ACol, ARow, AState.Contains(gdFixed), AState.Contains(gdSelected), f ? f->DisplayText() : ""});
    TDBGrid::DrawCell(ACol, ARow, ARect, AState);
  }
};

}  // namespace

TEST_F(DBGridTest, DrawCellSeesFixedAndSelectedCells) {
  auto* grid = new TCellLogGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 600, 120);  // both columns in sight
  grid->Columns()->Add()->SetFieldName("MenuID");
  grid->Columns()->Add()->SetFieldName("MenuName30");
  grid->SetDataSource(source);
  // Data column 1 is grid column 2, and the move to the second record gives row 2, so (2, 2) must
  // be the one selected cell among those checked.
  grid->SetSelectedIndex(1);
  menu->Next();
  grid->Repaint();
  PumpVcl();
  // Titles and indicator (row 0, column 0) are fixed; record rows start at 1.
  std::map<std::pair<int, int>, TCellLogGrid::Cell> last;
  // Later paints overwrite earlier ones, so the map ends with each cell as it was last drawn.
  for (const auto& c : grid->cells) last[{c.col, c.row}] = c;
  struct Want {
    int col, row;
    bool fixed, selected;
    const char* text;
  };
  // Title cells are expected empty because the log takes field text, not captions. Cell (1, 2) is
  // on the current row but in another column, so it shows that selection covers the cell and not
  // the row.
  for (const Want& w : {Want{0, 0, true, false, ""}, Want{1, 0, true, false, ""}, Want{0, 2, true, false, ""},
                        Want{1, 1, false, false, "001"}, Want{2, 2, false, true, "拍黄瓜"},
                        Want{1, 2, false, false, "002"}, Want{2, 3, false, false, "水煮鱼"}}) {
    auto it = last.find({w.col, w.row});
    // Stops here if the cell was never drawn, since the iterator is dereferenced next.
    ASSERT_NE(it, last.end()) << w.col << "," << w.row << " of " << grid->cells.size();
    EXPECT_EQ(it->second.fixed, w.fixed) << w.col << "," << w.row;
    EXPECT_EQ(it->second.selected, w.selected) << w.col << "," << w.row;
    EXPECT_EQ(it->second.text, w.text) << w.col << "," << w.row;
  }
}

namespace {

// Measures on a canvas of its own, so the expected widths do not come from the grid under test.
// Nothing is drawn, so a tiny bitmap will do.
int MeasureText(TFont* font, const String& text) {
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas()->Font()->Assign(font);
  return b.Canvas()->TextWidth(text);
}

}  // namespace

TEST_F(DBGridTest, ColumnsAreMeasuredInTheFontAndSizedByTheMouse) {
  auto* grid = Make<TDBGrid>(10, 10, 600, 160);
  grid->Columns()->Add()->SetFieldName("MenuID");
  TColumn* unit = grid->Columns()->Add();
  unit->SetFieldName("Unit1");
  unit->Title()->SetCaption("计量单位名称");
  grid->SetDataSource(source);
  PumpVcl();
  // A text field: its size in digits; a Chinese title wider than that: its glyphs.
  EXPECT_EQ(grid->ColumnAt(0)->Width(), 20 * MeasureText(grid->Font(), "0") + 4);
  int title = MeasureText(grid->TitleFont(), "计量单位名称");
  // The column takes the wider of its title and six digits, plus 4 pixels. The title is six glyphs
  // but eighteen bytes in UTF-8, so a width counted in bytes would come out far too large.
  EXPECT_EQ(unit->Width(), std::max(title, 6 * MeasureText(grid->Font(), "0")) + 4);
  EXPECT_LT(unit->Width(), 18 * MeasureText(grid->TitleFont(), "0")) << "six glyphs, not eighteen bytes";
  // The line after the first column in the title row, dragged 25 pixels right.
  TRect first = grid->CellRect(1, 0);
  // Kept before the drag, because the checks below compare against the old width.
  const int before = grid->ColumnAt(0)->Width();
  TPoint a = grid->ClientToScreen(TPoint{first.right, first.top + 4});
  SimulateDrag(a.x, a.y, a.x + 25, a.y);
  PumpVcl();
  EXPECT_EQ(grid->ColumnAt(0)->Width(), before + 25);
  // The next column starts after the new width and a one pixel line: a column of 84 pixels becomes
  // 109, and its neighbour begins 110 to the right of the first one's left edge.
  EXPECT_EQ(grid->CellRect(2, 0).left, first.left + before + 25 + 1);
  // The indicator does not size.
  TRect ind = grid->CellRect(0, 0);
  a = grid->ClientToScreen(TPoint{ind.right, ind.top + 4});
  SimulateDrag(a.x, a.y, a.x + 30, a.y);
  PumpVcl();
  EXPECT_EQ(grid->CellRect(0, 0), ind);
}

TEST_F(DBGridTest, MultiSelectPicksRecordsWithCtrlClicksAndShiftArrows) {
  auto* grid = MakeGrid();
  grid->SetOptions(grid->Options() + TDBGridOptions{dgMultiSelect});
  grid->SetFocus();
  PumpVcl();
  // Clicks the first data column of a record. The record number serves as grid row because nothing
  // is scrolled. Only Ctrl is handled; it is held down around the click and let go before messages
  // are pumped.
  auto clickRow = [&](int record, UINT mods) {
    TRect r = grid->CellRect(1, record);  // record rows start at grid row 1
    TPoint p = grid->ClientToScreen(TPoint{r.left + 4, r.top + 4});
    if (mods & SIM_CONTROL) SimulateKeyDown(VK_CONTROL);
    SimulateClick(p.x, p.y);
    if (mods & SIM_CONTROL) SimulateKeyUp(VK_CONTROL);
    PumpVcl();
  };
  clickRow(1, SIM_CONTROL);
  clickRow(3, SIM_CONTROL);
  EXPECT_EQ(grid->SelectedRows()->Count(), 2);
  EXPECT_EQ(menu->RecNo(), 3);
  // Being current and being selected are separate things, and the last Ctrl+click makes record 3
  // both.
  EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected());
  // Ctrl+click again drops a record.
  clickRow(1, SIM_CONTROL);
  // The selection goes from {1, 3} to {3}, yet record 1 becomes current: a click moves there even
  // when it drops the record.
  EXPECT_EQ(grid->SelectedRows()->Count(), 1);
  EXPECT_EQ(menu->RecNo(), 1);
  // Shift+Down takes the record left and the one reached.
  Key(VK_DOWN, SIM_SHIFT);
  // Record 3 was still selected; Shift+Down adds record 1, which it leaves, and record 2, which it
  // reaches.
  EXPECT_EQ(grid->SelectedRows()->Count(), 3);
  // The bookmarks bring back the records they name, in order.
  std::vector<String> ids;
  for (int i = 0; i < grid->SelectedRows()->Count(); ++i) {
    // Going to a bookmark moves the dataset, so its fields can be read as usual. The list comes
    // out in record order, though record 3 was selected before the other two.
    menu->GotoBookmark(grid->SelectedRows()->Items(i));
    ids.push_back(menu->FieldByName("MenuID")->AsString());
  }
  EXPECT_EQ(ids, (std::vector<String>{"001", "002", "003"}));
  PumpVcl();
  ComposeScreen();
  ASSERT_TRUE(SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/DBGridMultiSelect.png"));
  // A plain move lets them all go.
  Key(VK_UP);
  EXPECT_EQ(grid->SelectedRows()->Count(), 0);
}

TEST_F(DBGridTest, ScrollsColumnsSidewaysWithItsScrollBar) {
  auto* grid = Make<TDBGrid>(10, 10, 300, 150);
  grid->SetDataSource(source);
  PumpVcl();
  SCROLLINFO si{};
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_HORZ, &si));
  // The range starts at 1 because the indicator, column 0, does not scroll.
  EXPECT_EQ(si.nMin, 1);
  EXPECT_EQ(si.nMax, grid->ColumnCount());
  EXPECT_EQ(grid->LeftCol(), 1);
  // Each line step moves the view by one column, so two of them take LeftCol from 1 to 3. For a
  // horizontal bar this code has the same value as SB_LINERIGHT.
  SendMessage(grid->Handle(), WM_HSCROLL, SB_LINEDOWN, 0);
  SendMessage(grid->Handle(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->LeftCol(), 3);
  EXPECT_EQ(grid->CellRect(1, 1).right, 0) << "the first column scrolled away";
  EXPECT_GT(grid->CellRect(0, 1).right, 0) << "the indicator stays";
  // The current column did not change; the records did not move.
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(menu->RecNo(), 1);
  SendMessage(grid->Handle(), WM_HSCROLL, SB_BOTTOM, 0);
  // At the far end the last visible column is the grid's last. ColCount includes the indicator, so
  // with 9 columns the last has number 8; LeftCol 5 with 4 in view reaches it.
  EXPECT_EQ(grid->LeftCol() + grid->VisibleColCount() - 1, grid->ColCount() - 1);
}

TEST_F(DBGridTest, AnUntouchedInsertedRecordGoesWhenTheFocusLeaves) {
  auto* grid = MakeGrid();
  auto* other = Make<TEdit>(10, 240, 100, 24);
  grid->SetFocus();
  PumpVcl();
  menu->Append();
  EXPECT_EQ(menu->State(), dsInsert);
  // Nothing was typed into the new record, so leaving the grid must cancel it and not post an
  // empty row; the count of 3 confirms that.
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(menu->State(), dsBrowse);
  EXPECT_EQ(menu->RecordCount(), 3);
  // Without dgCancelOnExit the record stays in insert.
  grid->SetOptions(grid->Options() - TDBGridOptions{dgCancelOnExit});
  grid->SetFocus();
  PumpVcl();
  menu->Append();
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(menu->State(), dsInsert);
  // The record is still in insert by design here, so the test ends it itself before teardown.
  menu->Cancel();
}

TEST_F(DBGridTest, DataSetActionsReachTheFocusedGridsRecords) {
  auto* grid = MakeGrid();
  grid->SetFocus();
  PumpVcl();
  auto* list = new TActionList(form);
  auto* next = new TDataSetNext(form);
  next->SetActionList(list);
  auto* last = new TDataSetLast(form);
  last->SetActionList(list);
  auto* edit = new TDataSetEdit(form);
  edit->SetActionList(list);
  auto* cancel = new TDataSetCancel(form);
  cancel->SetActionList(list);
  // No data source of their own: the focused grid's is the target.
  ASSERT_TRUE(next->Execute());
  EXPECT_EQ(menu->RecNo(), 2);
  ASSERT_TRUE(last->Execute());
  EXPECT_EQ(menu->RecNo(), 3);
  // Update works out the enabled state again from the dataset; the test calls it by hand before
  // each look at Enabled.
  last->Update();
  EXPECT_FALSE(last->Enabled()) << "already on the last record";
  cancel->Update();
  EXPECT_FALSE(cancel->Enabled());
  ASSERT_TRUE(edit->Execute());
  EXPECT_EQ(menu->State(), dsEdit);
  // Cancel is enabled only while there is an edit to give up, so the same action is checked in
  // browse and again in edit.
  cancel->Update();
  EXPECT_TRUE(cancel->Enabled());
  ASSERT_TRUE(cancel->Execute());
  EXPECT_EQ(menu->State(), dsBrowse);
  // With a data source of their own they act on it, through a control
  // bound to it, wherever the focus is.
  auto* other = new TDataSource(Owner.get());
  // A second query over the same table has its own current record, so moving it must not move the
  // menu query.
  other->SetDataSet(Query("select * from Menu order by MenuID"));
  auto* second = Make<TDBGrid>(10, 220, 600, 100);
  second->SetDataSource(other);
  PumpVcl();
  auto* first = new TDataSetFirst(form);
  first->SetActionList(list);
  first->SetDataSource(other);
  // Starts from the end, so that going to the first record is a visible move.
  other->DataSet()->Last();
  ASSERT_TRUE(first->Execute());
  EXPECT_EQ(other->DataSet()->RecNo(), 1);
  // The first grid's dataset is still on its last record, so the action went by its own data
  // source and not by the focus.
  EXPECT_EQ(menu->RecNo(), 3);
}
