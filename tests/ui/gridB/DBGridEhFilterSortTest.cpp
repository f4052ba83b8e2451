// The data grid's filter row, sort markers, record dragging and external
// scroll bars on a copy of the staged database's orders, driven through
// injected keys and mouse.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "GridDbTest.h"
#include "WaitTestUtil.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhStyle.h"
#include "gridB/PrViewEh.h"
#include "gridB/PrnDbgeh.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

// What the grid's handlers saw.
struct GridLog : TObject {
  int sorts = 0;
  int filters = 0;
  std::vector<String> errors;
  // Record moves: the check-only calls and the final one.
  int checks = 0;
  bool accept = true;
  std::vector<String> moved;
  int toRecNo = -1;
  TCustomDBGridEh* grid = nullptr;

  void SortMarkingChanged(TObject*) { ++sorts; }
  void ApplyFilter(TObject*) {
    ++filters;
    TDataSet* ds = grid->DataSet();
    ds->SetFiltered(false);
    ds->SetFiltered(true);
  }
  // Orders above the amount typed in the amount column's filter cell.
  void FilterRecord(TDataSet* DataSet, bool& Accept) {
    TSTFilterExpressionEh e = grid->Columns()->Items(4)->STFilter()->Expression();
    if (e.FirstOperator != foGreaterThan) return;
    Accept = DataSet->FieldByName("SumTotal")->AsFloat() > e.FirstOperand.AsDouble();
  }
  void Error(TObject*, Exception* E) { errors.push_back(E->Message); }
  std::vector<std::pair<int, int>> columnMoves;
  void ColumnMoved(TObject*, int From, int To) { columnMoves.emplace_back(From, To); }
  bool MoveRecords(TObject*, TStrings* Bookmarks, int ToRecNo, int, bool CheckOnly) {
    if (CheckOnly) {
      ++checks;
      return accept;
    }
    moved.clear();
    for (int i = 0; i < Bookmarks->Count(); ++i) moved.push_back(Bookmarks->Strings(i));
    toRecNo = ToRecNo;
    return true;
  }
};

// Orders kept as a memory table: any row can be read without moving. As a
// tree, every third row is a node over the two after it.
class TMemOrders : public TADOQuery, public IMemTableEh {
 public:
  using TADOQuery::TADOQuery;
  int fetches = 0;
  bool tree = false;
  int peeked = -1;
  std::vector<std::pair<int, bool>> toggles;  // (record number, expanded)
  int Row() { return peeked >= 0 ? peeked : ActiveRecordIndex(); }
  std::vector<int> fetchedAt;  // the record number at each fetch
  int FetchRecords(int) override {
    fetchedAt.push_back(RecNo());
    return ++fetches, 0;
  }
  int CurrentRowIndex() override { return ActiveRecordIndex(); }
  bool NodeExpanded() override { return true; }
  bool NodeHasChildren() override { return Row() % 3 == 0; }
  int NodeLevel() override { return Row() % 3 == 0 ? 1 : 2; }
  int PriorNodeLevel() override { return 1; }
  // The level of the row after the one being read; 0 after the last row.
  int NextNodeLevel() override { return Row() + 1 >= ViewCount() ? 0 : ((Row() + 1) % 3 == 0 ? 1 : 2); }
  int CurrentRecordNo() override { return RecNo(); }
  int ViewRecordCount() override { return ViewCount(); }
  bool IsTreeView() override { return tree; }
  bool LevelHasMoreSiblings(int) override { return Row() < ViewCount() - 1; }
  void GoToRecordNo(int RecNo) override { SetRecNo(RecNo); }
  int SetNodeExpanded(int RecNo, bool Expanded) override {
    // The current record stays visible: it is its own first visible
    // ancestor.
    toggles.emplace_back(RecNo, Expanded);
    return this->RecNo();
  }
  std::vector<String> valueLists;
  void FieldValueList(const String& FieldName, TStrings* List) override {
    valueLists.push_back(FieldName);
    List->Add("甲");
    List->Add("乙");
  }
  bool MoveRecords(TStrings*, int, int, bool) override { return false; }
  void PeekRowBegin(int Row) override {
    peeked = Row;
    SetTempRecord(Row);
  }
  void PeekRowEnd() override {
    peeked = -1;
    SetTempRecord(-1);
  }
};

}  // namespace

class DBGridEhFilterSortTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    for (int i = 1; i <= 12; ++i) {
      const String n = (i < 10 ? "0" : "") + IntToStr(i);
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC131126" + n + "00', '" +
                    (i % 2 ? "快餐收银" : "大厅0" + IntToStr(i % 5)) + "', " + IntToStr(i) +
                    ", '2013-11-26 10:" + n + ":00', " + IntToStr(i % 4 + 1) + ", '结账', " + IntToStr(i * 7) +
                    ".5, 1, 1, 7)");
    }
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select OrderID, TableName6, BeginDatetime, CustomHumans, SumTotal from OrderInfo "
                          "order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    log.grid = nullptr;
  }
  void TearDown() override {
    Application->OnException = TExceptionEvent();
    GridDbTest::TearDown();
  }
  TDBGridEh* OrdersGrid(int w = 640, int h = 300) {
    auto* g = Make<TDBGridEh>(10, 10, w, h);
    auto add = [&](const char* field, const char* caption, int width) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(field);
      c->Title()->SetCaption(caption);
      c->SetWidth(width);
      return c;
    };
    add("OrderID", "单号", 130);
    add("TableName6", "台号", 100);
    add("BeginDatetime", "开单时间", 150);
    add("CustomHumans", "人数", 70);
    add("SumTotal", "金额", 100);
    g->SetDataSource(source);
    log.grid = g;
    PumpVcl();
    return g;
  }
  // A source over an open query of the database.
  TDataSource* OpenSource(const String& Sql) {
    auto* q = new TADOQuery(owner.get());
    q->SetConnection(conn);
    q->SQL()->SetText(Sql);
    auto* s = new TDataSource(owner.get());
    s->SetDataSet(q);
    q->Open();
    return s;
  }
  // The orders as a memory table (a tree with Tree) behind the grids.
  TMemOrders* MemOrders(bool Tree) {
    auto* mem = new TMemOrders(owner.get());
    mem->SetConnection(conn);
    mem->SQL()->SetText(query->SQL()->Text());
    mem->Open();
    mem->tree = Tree;
    source->SetDataSet(mem);
    return mem;
  }
  TRect Cell(TDBGridEh* g, int DataCol, int Row) { return g->CellBounds(g->DataColToGridCol(DataCol), Row); }
  void ClickCell(TDBGridEh* g, int DataCol, int Row) {
    const TRect r = Cell(g, DataCol, Row);
    ClickAt(g, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Presses a data column's title, moves the mouse sideways by Dx in small
  // steps and releases it there.
  void DragTitle(TDBGridEh* g, int DataCol, int Dx, int Button = 0) {
    const TRect r = Cell(g, DataCol, 0);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    POINT p = ScreenPoint(g, x, y);
    SimulateMouseDown(p.x, p.y, Button);
    PumpVcl();
    const int step = Dx < 0 ? -2 : 2;
    for (int d = 0; d != Dx;) {
      d = std::abs(Dx - d) < 2 ? Dx : d + step;
      p = ScreenPoint(g, x + d, y);
      SimulateMouseMove(p.x, p.y);
      PumpVcl();
    }
    SimulateMouseUp(p.x, p.y, Button);
    PumpVcl();
  }
  static std::vector<String> Captions(TDBGridEh* g) {
    std::vector<String> v;
    for (int i = 0; i < g->Columns()->Count(); ++i) v.push_back(g->Columns()->Items(i)->Title()->Caption());
    return v;
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  GridLog log;
};

TEST_F(DBGridEhFilterSortTest, SortMarkersKeepTheirOrder) {
  auto* g = OrdersGrid();
  TColumnTitleEh* t[5];
  for (int i = 0; i < 5; ++i) t[i] = g->Columns()->Items(i)->Title();
  // One marked column at a time.
  t[0]->SetSortMarker(smDownEh);
  t[1]->SetSortMarker(smUpEh);
  EXPECT_EQ(t[0]->SortMarker(), smNoneEh);
  EXPECT_EQ(t[0]->SortIndex(), 0);
  EXPECT_EQ(t[1]->SortIndex(), 1);
  ASSERT_EQ(g->SortMarkedColumns().Count(), 1);
  EXPECT_EQ(g->SortMarkedColumns().Items(0), g->Columns()->Items(1));
  // One marked column of 30, 15 and 5 pixels keeps 16, 2 and 0 for it.
  for (auto [width, reserved] : {std::pair{30, 16}, {15, 2}, {5, 0}}) {
    g->Columns()->Items(1)->SetWidth(width);
    EXPECT_EQ(t[1]->SortMarkerWidth(), reserved) << width;
  }
  g->Columns()->Items(1)->SetWidth(100);
  t[1]->SetSortMarker(smNoneEh);
  EXPECT_EQ(g->SortMarkedColumns().Count(), 0);

  // Several: numbered in the order of marking, renumbered when one goes.
  g->SetOptionsEh(g->OptionsEh() << dghMultiSortMarking);
  for (int i : {2, 0, 4}) t[i]->SetSortMarker(smDownEh);
  EXPECT_EQ(t[2]->SortIndex(), 1);
  EXPECT_EQ(t[0]->SortIndex(), 2);
  EXPECT_EQ(t[4]->SortIndex(), 3);
  EXPECT_GT(t[4]->SortMarkerWidth(), 16);  // the number beside the arrow
  t[2]->SetSortMarker(smNoneEh);
  EXPECT_EQ(t[0]->SortIndex(), 1);
  EXPECT_EQ(t[4]->SortIndex(), 2);
  // An index no column holds changes nothing; another's index swaps them.
  t[0]->SetSortIndex(7);
  EXPECT_EQ(t[0]->SortIndex(), 1);
  t[0]->SetSortIndex(2);
  EXPECT_EQ(t[0]->SortIndex(), 2);
  EXPECT_EQ(t[4]->SortIndex(), 1);
  EXPECT_EQ(g->SortMarkedColumns().Items(0), g->Columns()->Items(4));
  // Read as a form file reads it: stored, then collected after loading.
  g->Columns()->BeginUpdate();
  t[3]->SetSortMarker(smUpEh);
  g->Columns()->EndUpdate();
  EXPECT_EQ(t[3]->SortIndex(), 0);
  EXPECT_EQ(g->SortMarkedColumns().Count(), 2);
  // A column that goes leaves the list.
  delete g->Columns()->Items(4);
  ASSERT_EQ(g->SortMarkedColumns().Count(), 1);
  EXPECT_EQ(g->SortMarkedColumns().Items(0), g->Columns()->Items(0));
  // Sorting by one column again: the first marked keeps its marker, the
  // others lose theirs.
  t[1]->SetSortMarker(smUpEh);
  ASSERT_EQ(g->SortMarkedColumns().Count(), 2);
  TDBGridEhOptions single = g->OptionsEh();
  single.Exclude(dghMultiSortMarking);
  g->SetOptionsEh(single);
  ASSERT_EQ(g->SortMarkedColumns().Count(), 1);
  EXPECT_EQ(g->SortMarkedColumns().Items(0), g->Columns()->Items(0));
  EXPECT_EQ(t[0]->SortMarker(), smDownEh);
  EXPECT_EQ(t[1]->SortMarker(), smNoneEh);

  // A title image stands in for the caption; a freed image list is let go.
  auto* images = new TImageList(form);
  TBitmap picture;
  picture.SetWidth(16);
  picture.SetHeight(16);
  picture.Canvas()->Brush()->SetColor(clRed);
  picture.Canvas()->FillRect(TRect{0, 0, 16, 16});
  images->AddMasked(&picture, clFuchsia);
  g->SetTitleImages(images);
  g->Columns()->Items(2)->Title()->SetImageIndex(0);
  g->Invalidate();
  g->Update();
  ComposeScreen();
  const TRect title = Cell(g, 2, 0);
  POINT p = ScreenPoint(g, title.left + 10, (title.top + title.bottom) / 2);
  EXPECT_EQ(GetScreenPixel(p.x, p.y), static_cast<COLORREF>(ColorToRGB(clRed)));
  delete images;
  EXPECT_EQ(g->TitleImages(), nullptr);
  g->Update();
}

namespace {
// Paints the table column's title yellow with a down marker, and its text
// red; the first call's font is the one the title font then replaces.
struct TitleParams : TObject {
  std::vector<bool> downs;
  void Get(TObject*, TColumnEh* Column, TFont* AFont, TColor& Background, TSortMarkerEh& SortMarker, bool IsDown) {
    if (Column->FieldName() != "TableName6") return;
    downs.push_back(IsDown);
    Background = clYellow;
    SortMarker = smDownEh;
    AFont->SetColor(clRed);
  }
};
}  // namespace

TEST_F(DBGridEhFilterSortTest, TitleParamsHandlerColoursTitlesAndTurnsMarkers) {
  auto* g = OrdersGrid();
  TitleParams params;
  g->OnGetBtnParams = TGetBtnEhParamsEvent(&params, &TitleParams::Get);
  TColumnTitleEh* table = g->Columns()->Items(1)->Title();
  table->SetSortMarker(smUpEh);
  g->Invalidate();
  g->Update();
  ComposeScreen();
  // Asked twice per painting, not pressed; the background and the marker
  // are the handler's.
  ASSERT_GE(params.downs.size(), 2u);
  EXPECT_FALSE(params.downs[0]);
  const TRect title = Cell(g, 1, 0);
  POINT p = ScreenPoint(g, title.left + 3, title.bottom - 3);
  EXPECT_EQ(GetScreenPixel(p.x, p.y), static_cast<COLORREF>(ColorToRGB(clYellow)));
  // A down marker is a triangle wider at the top than at the bottom.
  auto inkAt = [&](int y) {
    int n = 0;
    for (int x = title.right - 18; x < title.right; ++x) {
      POINT q = ScreenPoint(g, x, y);
      if (GetScreenPixel(q.x, q.y) == static_cast<COLORREF>(ColorToRGB(clBtnShadow))) ++n;
    }
    return n;
  };
  const int cy = (title.top + title.bottom) / 2;
  EXPECT_GT(inkAt(cy - 3), inkAt(cy + 2));
  // The caption is written in the handler's red.
  bool red = false;
  for (int x = title.left + 2; x < title.left + 40 && !red; ++x)
    for (int y = title.top + 2; y < title.bottom - 2 && !red; ++y) {
      POINT q = ScreenPoint(g, x, y);
      const COLORREF c = GetScreenPixel(q.x, q.y);
      red = GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
    }
  EXPECT_TRUE(red);
  Save(g, "dbgrid_title_params");
}

TEST_F(DBGridEhFilterSortTest, TitleButtonsAdvanceMarkersAndSortOnce) {
  auto* g = OrdersGrid();
  g->ColumnDefValues()->Title()->TitleButton = true;
  g->SetOptionsEh(g->OptionsEh() << dghAutoSortMarking << dghMultiSortMarking);
  g->OnSortMarkingChanged = TNotifyEvent(&log, &GridLog::SortMarkingChanged);
  TColumnTitleEh* money = g->Columns()->Items(4)->Title();
  TColumnTitleEh* table = g->Columns()->Items(1)->Title();
  ClickCell(g, 4, 0);
  EXPECT_EQ(money->SortMarker(), smDownEh);
  EXPECT_EQ(log.sorts, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickCell(g, 4, 0);
  EXPECT_EQ(money->SortMarker(), smUpEh);
  EXPECT_EQ(log.sorts, 2);
  // A press released outside its title does not click.
  const TRect r = Cell(g, 1, 0);
  POINT down = ScreenPoint(g, r.left + 5, r.top + 5), up = ScreenPoint(g, r.left + 5, r.bottom + 40);
  SimulateMouseDown(down.x, down.y);
  SimulateMouseMove(up.x, up.y);
  SimulateMouseUp(up.x, up.y);
  PumpVcl();
  EXPECT_EQ(table->SortMarker(), smNoneEh);
  EXPECT_EQ(log.sorts, 2);
  // Ctrl+clicks keep the other markers and sort once, when Ctrl goes up.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  SimulateKeyDown(VK_CONTROL);
  PumpVcl();
  ClickCell(g, 1, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickCell(g, 2, 0);
  EXPECT_EQ(log.sorts, 2);
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_EQ(log.sorts, 3);
  EXPECT_EQ(money->SortIndex(), 1);
  EXPECT_EQ(table->SortIndex(), 2);
  EXPECT_EQ(g->Columns()->Items(2)->Title()->SortIndex(), 3);
  // A plain click keeps only its own column marked.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickCell(g, 1, 0);
  EXPECT_EQ(money->SortMarker(), smNoneEh);
  EXPECT_EQ(table->SortMarker(), smUpEh);
  EXPECT_EQ(g->SortMarkedColumns().Count(), 1);
}

TEST_F(DBGridEhFilterSortTest, DraggedTitleMovesItsColumnWithFilterCellAndFooter) {
  auto* g = OrdersGrid(640, 320);
  g->ColumnDefValues()->Title()->TitleButton = true;
  g->SetOptionsEh(g->OptionsEh() << dghAutoSortMarking);
  g->OnSortMarkingChanged = TNotifyEvent(&log, &GridLog::SortMarkingChanged);
  g->OnColumnMoved = TMovedEvent(&log, &GridLog::ColumnMoved);
  g->SetFooterRowCount(1);
  TColumnEh* money = g->Columns()->Items(4);
  money->Footer()->SetValueType(fvtSum);
  g->SumList()->SetActive(true);
  g->STFilter()->SetVisible(true);
  PumpVcl();
  const String sum = g->FooterText(0, money);
  ASSERT_FALSE(sum.empty());

  // The amount column's filter cell is being edited while its title is
  // dragged onto the table column's.
  ClickCell(g, 4, 1);
  ASSERT_TRUE(g->FilterEditing());
  SimulateText(">50");
  PumpVcl();
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  const TRect from = Cell(g, 4, 0), onto = Cell(g, 1, 0);
  DragTitle(g, 4, (onto.left + onto.right) / 2 - (from.left + from.right) / 2);

  EXPECT_EQ(Captions(g), (std::vector<String>{"单号", "金额", "台号", "开单时间", "人数"}));
  EXPECT_EQ(log.columnMoves, (std::vector<std::pair<int, int>>{{4, 1}}));
  // A drag is no click: the title button did not sort.
  EXPECT_EQ(money->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(log.sorts, 0);
  // The filter cell and the footer went along with the column.
  ASSERT_TRUE(g->FilterEditing());
  EXPECT_EQ(g->FilterCol(), 1);
  EXPECT_EQ(g->FilterEditor()->Text(), ">50");
  EXPECT_EQ(g->FilterEditor()->Left(), Cell(g, 1, 1).left + 1);
  EXPECT_EQ(g->FooterText(0, g->Columns()->Items(1)), sum);
  ClickCell(g, 0, 3);
  PumpVcl();
  Save(g, "dbgrid_column_moved");
}

// A grid that builds its columns from the dataset's fields: a column the
// mouse sizes or moves stays as it was put, and the dataset's fields follow.
TEST_F(DBGridEhFilterSortTest, AutoColumnsStayWhereTheMouseMovesAndSizesThem) {
  auto* g = Make<TDBGridEh>(10, 10, 680, 300);
  g->OnColumnMoved = TMovedEvent(&log, &GridLog::ColumnMoved);
  g->SetDataSource(source);
  PumpVcl();
  ASSERT_FALSE(g->Columns()->IsCustomized());
  ASSERT_EQ(g->Columns()->Count(), 5);
  TColumnEh* table = g->Columns()->Items(1);
  TField* tableField = query->FieldByName("TableName6");
  ASSERT_EQ(table->Field(), tableField);
  const int digits = tableField->DisplayWidth();
  const int zero = (table->Width() - 4) / digits;
  ASSERT_GT(zero, 0);

  // The table column's title edge dragged to make it 150 wide.
  const TRect t = Cell(g, 1, 0);
  POINT a = ScreenPoint(g, t.right, t.top + 4), b = ScreenPoint(g, t.right - (table->Width() - 150), t.top + 4);
  SimulateDrag(a.x, a.y, b.x, b.y, 4);
  PumpVcl();
  ASSERT_EQ(table->Width(), 150);
  // The field's display width says as much in characters.
  EXPECT_NE(tableField->DisplayWidth(), digits);
  EXPECT_NEAR(table->DefaultWidth(), 150, zero);

  // The start time column's title dragged onto the order number's.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  TColumnEh* start = g->Columns()->Items(2);
  const TRect from = Cell(g, 2, 0), onto = Cell(g, 0, 0);
  DragTitle(g, 2, (onto.left + onto.right) / 2 - (from.left + from.right) / 2);
  EXPECT_EQ(log.columnMoves, (std::vector<std::pair<int, int>>{{2, 0}}));
  PumpVcl();
  EXPECT_EQ(Captions(g), (std::vector<String>{"BeginDatetime", "OrderID", "TableName6", "CustomHumans", "SumTotal"}));
  // The same column objects, and the width set before stays.
  EXPECT_EQ(g->Columns()->Items(0), start);
  EXPECT_EQ(g->Columns()->Items(2), table);
  EXPECT_EQ(table->Width(), 150);
  EXPECT_EQ(g->ColWidths(g->DataColToGridCol(2)), 150);
  EXPECT_EQ(query->FieldByName("BeginDatetime")->Index(), 0);
  EXPECT_EQ(query->FieldByName("OrderID")->Index(), 1);
  EXPECT_FALSE(g->Columns()->IsCustomized());
  // A field hidden and shown again leaves the other columns as they were.
  query->FieldByName("CustomHumans")->SetVisible(false);
  PumpVcl();
  ASSERT_EQ(g->Columns()->Count(), 4);
  EXPECT_EQ(g->Columns()->Items(2), table);
  EXPECT_EQ(table->Width(), 150);
  query->FieldByName("CustomHumans")->SetVisible(true);
  PumpVcl();
  EXPECT_EQ(Captions(g), (std::vector<String>{"BeginDatetime", "OrderID", "TableName6", "CustomHumans", "SumTotal"}));
  EXPECT_EQ(g->Columns()->Items(2), table);
  Save(g, "dbgrid_auto_columns_moved");
}

TEST_F(DBGridEhFilterSortTest, TitlePressBecomesAColumnDragOnlyPastThreeSidewaysPixels) {
  struct Case {
    const char* what;
    bool button;
    bool resize;  // dgColumnResize
    int dx;
    bool moved;
    int sorts;
  };
  const Case cases[] = {
      {"three pixels keep a button a click", true, true, 3, false, 1},
      {"four pixels start a drag, so no click", true, true, 4, false, 0},
      {"a button title drags onto the next column", true, true, 60, true, 0},
      {"a plain title drags too", false, true, 60, true, 0},
      {"no moving without column resizing", true, false, 60, false, 0},
  };
  for (const Case& c : cases) {
    log = GridLog();
    auto* g = OrdersGrid();
    g->ColumnDefValues()->Title()->TitleButton = c.button;
    g->SetOptionsEh(g->OptionsEh() << dghAutoSortMarking);
    if (!c.resize) g->SetOptions(g->Options() >> dgColumnResize);
    g->OnSortMarkingChanged = TNotifyEvent(&log, &GridLog::SortMarkingChanged);
    g->OnColumnMoved = TMovedEvent(&log, &GridLog::ColumnMoved);
    PumpVcl();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    // From the table column rightwards, over the start time column.
    DragTitle(g, 1, c.dx);
    EXPECT_EQ(g->Columns()->Items(1)->Title()->Caption() != "台号", c.moved) << c.what;
    EXPECT_EQ(log.columnMoves.size(), c.moved ? 1u : 0u) << c.what;
    EXPECT_EQ(log.sorts, c.sorts) << c.what;
    delete g;
  }
}

namespace {
// Whether the amount column's title was last painted pressed, and the
// popups of a column menu.
struct TitleDown : TObject {
  bool down = false;
  int paints = 0;
  void Get(TObject*, TColumnEh* Column, TFont*, TColor&, TSortMarkerEh&, bool IsDown) {
    if (Column->FieldName() != "SumTotal") return;
    down = IsDown;
    ++paints;
  }
  int popups = 0;
  void Popup(TObject*) { ++popups; }
};
}  // namespace

TEST_F(DBGridEhFilterSortTest, PressedTitleFollowsTheMouseAndClicksOnlyOverItself) {
  struct Case {
    const char* what;
    bool multi;      // UseMultiTitle with the caption "合计|金额"
    int pressDy;     // press offset from the title's bottom
    bool tracked;    // the press is a title-button press
  };
  const Case cases[] = {
      {"a plain title", false, -5, true},
      {"the own band of a multi-level title", true, -5, true},
      {"the group band above it", true, -1000, false},
  };
  for (const Case& c : cases) {
    log = GridLog();
    auto* g = OrdersGrid();
    g->ColumnDefValues()->Title()->TitleButton = true;
    g->SetOptionsEh(g->OptionsEh() << dghAutoSortMarking);
    g->OnSortMarkingChanged = TNotifyEvent(&log, &GridLog::SortMarkingChanged);
    TitleDown seen;
    g->OnGetBtnParams = TGetBtnEhParamsEvent(&seen, &TitleDown::Get);
    if (c.multi) {
      g->Columns()->Items(4)->Title()->SetCaption("合计|金额");
      g->SetUseMultiTitle(true);
    }
    PumpVcl();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    const TRect r = Cell(g, 4, 0);
    const int x = (r.left + r.right) / 2;
    const int y = std::max(r.top + 2, r.bottom + c.pressDy);
    auto at = [&](int cx, int cy) { return ScreenPoint(g, cx, cy); };
    auto paintedDown = [&] {
      g->Update();
      return seen.down;
    };
    POINT p = at(x, y);
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(paintedDown(), c.tracked) << c.what;
    // Down into the data rows (no sideways move, so no column drag): the
    // title comes up; back over it, it goes down again.
    p = at(x, r.bottom + 40);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    EXPECT_FALSE(paintedDown()) << c.what;
    p = at(x + 1, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(paintedDown(), c.tracked) << c.what;
    // Outside the client area, above the grid, the title is up as well.
    p = at(x, -5);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    EXPECT_FALSE(paintedDown()) << c.what;
    // Released there: no click.
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(log.sorts, 0) << c.what;
    EXPECT_EQ(g->Columns()->Items(4)->Title()->SortMarker(), smNoneEh) << c.what;
    EXPECT_EQ(GetCaptureControl(), nullptr) << c.what;
    // Pressed and released over it: a click.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    p = at(x, y);
    SimulateClick(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(log.sorts, c.tracked ? 1 : 0) << c.what;
    EXPECT_FALSE(paintedDown()) << c.what;
    delete g;
  }
}

TEST_F(DBGridEhFilterSortTest, RightButtonDragsTitlesAndClicksPopColumnMenus) {
  auto* g = OrdersGrid();
  g->OnColumnMoved = TMovedEvent(&log, &GridLog::ColumnMoved);
  TitleDown seen;
  auto* menu = new TPopupMenu(form);
  menu->OnPopup = TNotifyEvent(&seen, &TitleDown::Popup);
  g->Columns()->Items(1)->SetPopupMenu(menu);
  PumpVcl();
  // Dragged with the right button, the table column's title moves its
  // column past the start time; no menu pops up after such a drag.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  const TRect from = Cell(g, 1, 0), onto = Cell(g, 2, 0);
  const int dx = (onto.left + onto.right) / 2 - (from.left + from.right) / 2;
  const int x = (from.left + from.right) / 2, y = (from.top + from.bottom) / 2;
  // The white pixels of a data row around the start time column.
  const TRect row = Cell(g, 2, 6);
  std::vector<POINT> white;
  ComposeScreen();
  for (int cx = onto.left - 4; cx <= onto.right + 4; ++cx)
    for (int cy = row.top; cy < row.bottom; ++cy) {
      POINT q = ScreenPoint(g, cx, cy);
      if (GetScreenPixel(q.x, q.y) == RGB(255, 255, 255)) white.push_back(q);
    }
  POINT p = ScreenPoint(g, x, y);
  SimulateMouseDown(p.x, p.y, 1);
  PumpVcl();
  for (int d = 2; d <= dx; d += 2) {
    p = ScreenPoint(g, x + d, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
  }
  // The marker of the new place is a dotted silver XOR line: silver over
  // the white data rows.
  ComposeScreen();
  int silver = 0, stray = 0;
  for (POINT q : white) {
    const COLORREF now = GetScreenPixel(q.x, q.y);
    if (now == RGB(0x3F, 0x3F, 0x3F)) ++silver;
    else if (now != RGB(255, 255, 255)) ++stray;
  }
  EXPECT_GT(silver, 0);
  EXPECT_EQ(stray, 0);
  SimulateMouseUp(p.x, p.y, 1);
  PumpVcl();
  EXPECT_EQ(Captions(g), (std::vector<String>{"单号", "开单时间", "台号", "人数", "金额"}));
  EXPECT_EQ(log.columnMoves, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(seen.popups, 0);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // A right click on the moved column's title or cells pops its menu up for
  // the grid; on another column nothing pops up.
  for (int r : {0, 3}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    const TRect c = Cell(g, 2, r);
    p = ScreenPoint(g, c.left + 10, (c.top + c.bottom) / 2);
    SimulateClick(p.x, p.y, 1);
    PumpVcl();
    EXPECT_EQ(menu->PopupComponent, g) << r;
    EXPECT_EQ(menu->PopupPoint().x, p.x) << r;
  }
  EXPECT_EQ(seen.popups, 2);
  EXPECT_EQ(log.columnMoves.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickCell(g, 3, 0);
  const TRect other = Cell(g, 3, 0);
  p = ScreenPoint(g, other.left + 10, other.top + 5);
  SimulateClick(p.x, p.y, 1);
  PumpVcl();
  EXPECT_EQ(seen.popups, 2);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // A freed menu leaves its column.
  delete menu;
  EXPECT_EQ(g->Columns()->Items(2)->PopupMenu(), nullptr);
}

TEST_F(DBGridEhFilterSortTest, TitleEdgesSelectColumnsAndScrollPastTheData) {
  auto* g = OrdersGrid(330, 200);
  g->SetOptions(g->Options() << dgMultiSelect);
  PumpVcl();
  TDBGridEhSelection* sel = g->Selection();
  const TRect first = Cell(g, 0, 0);
  const int y = first.bottom - 3;
  // The lowest seven pixels show the column-select cursor; above them a
  // press is a plain title press.
  POINT p = ScreenPoint(g, first.left + 20, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(GetCursor(), Screen->Cursors(ColumnSelectCursor()));
  p = ScreenPoint(g, first.left + 20, first.bottom - 9);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_NE(GetCursor(), Screen->Cursors(ColumnSelectCursor()));
  SimulateClick(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(sel->SelectionType(), gstNon);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  p = ScreenPoint(g, first.left + 20, y);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  ASSERT_EQ(sel->SelectionType(), gstColumns);
  EXPECT_EQ(sel->Columns()->Count(), 1);
  const TRect second = Cell(g, 1, 0);
  p = ScreenPoint(g, second.left + 20, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(sel->Columns()->Count(), 2);
  EXPECT_EQ(g->AutoScrollInterval(), -1);
  // Right of the data cells the grid scrolls, the further the faster.
  const int right = g->ClientWidth();
  p = ScreenPoint(g, right + 4, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  const int near = g->AutoScrollInterval();
  p = ScreenPoint(g, right + 14, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  const int far = g->AutoScrollInterval();
  EXPECT_GT(near, far);
  EXPECT_GE(far, 0);
  PumpUntil([&] { return sel->Columns()->Count() >= 5; });
  EXPECT_EQ(sel->Columns()->Count(), 5);
  EXPECT_GT(g->FirstScrollCol(), g->IndicatorOffset());
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->AutoScrollInterval(), -1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // Ctrl toggles a column out of the selection, Shift extends it.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  const TRect last = Cell(g, 4, 0);
  p = ScreenPoint(g, last.left + 10, y);
  SimulateKeyDown(VK_CONTROL);
  SimulateClick(p.x, p.y);
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_EQ(sel->Columns()->Count(), 4);
  Save(g, "dbgrid_columns_selected");
}

TEST_F(DBGridEhFilterSortTest, ColumnFiltersStoreAndWriteExpressions) {
  auto* g = OrdersGrid();
  TSTColumnFilterEh* table = g->Columns()->Items(1)->STFilter();
  TSTColumnFilterEh* money = g->Columns()->Items(4)->STFilter();
  const std::pair<const char*, const char*> texts[] = {
      {"'a' or 'b'", "~ 'a' OR ~ 'b'"},
      {"in (大厅01, 大厅02)", "In ('大厅01','大厅02')"},
      {"=null", "=Null"},
      {"<>NULL", "<>Null"},
      {"'O''Brien' or 'it''s'", "~ 'O''Brien' OR ~ 'it''s'"},
  };
  for (const auto& [text, shown] : texts) {
    table->SetFilterText(text);
    EXPECT_EQ(table->ExpressionText(), shown) << text;
    EXPECT_EQ(table->FilterText(), text);
    // The written expression reads back as the same condition.
    const TSTFilterExpressionEh before = table->Expression();
    table->SetFilterText(table->ExpressionText());
    EXPECT_EQ(table->Expression().FirstOperator, before.FirstOperator) << text;
    EXPECT_TRUE(table->Expression().FirstOperand == before.FirstOperand) << text;
    EXPECT_TRUE(table->Expression().SecondOperand == before.SecondOperand) << text;
  }
  money->SetFilterText(">5 and <10.5");
  EXPECT_EQ(money->ExpressionText(), "> 5 AND < 10.5");
  // A text the reader refuses leaves the stored one.
  EXPECT_THROW(money->SetFilterText("'abc"), Exception);
  EXPECT_EQ(money->FilterText(), ">5 and <10.5");
  money->ResetFilter();
  EXPECT_EQ(money->ExpressionText(), "");

  // A pick list with its key list: the shown texts are filtered by key.
  TColumnEh* heads = g->Columns()->Items(3);
  heads->PickList()->SetText("一位\n两位\n三位");
  heads->KeyList()->SetText("1\n2\n3");
  heads->STFilter()->SetFilterText("in (两位, 三位)");
  EXPECT_TRUE(heads->STFilter()->Expression().FirstOperand == VarArrayOf({"2", "3"}));

  // A list dataset: the typed table name is looked up for its key.
  TDataSource* tablesSource = OpenSource("select OrderID, TableName6 from OrderInfo where TableName6 = '大厅02'");
  TDataSet* tables = tablesSource->DataSet();
  table->SetListSource(tablesSource);
  table->SetListField("TableName6");
  table->SetKeyField("OrderID");
  EXPECT_TRUE(table->HasDropDownButton());
  table->SetFilterText("大厅02");
  EXPECT_EQ(table->Expression().FirstOperator, foIn);
  EXPECT_EQ(table->FirstOperand().AsString(), tables->FieldByName("OrderID")->AsString());
  EXPECT_EQ(table->ExpressionText(), "大厅02");
  table->SetFilterText("无此台");
  EXPECT_EQ(table->Expression().FirstOperator, foNull);
  EXPECT_TRUE(table->KeyValues().IsNull());
  table->SetFilterText("");
  EXPECT_EQ(table->Expression().FirstOperator, foNon);
}

TEST_F(DBGridEhFilterSortTest, FilterRowEditsAndAppliesThroughKeysAndMouse) {
  auto* g = OrdersGrid(640, 320);
  const int rowsWithout = g->VisibleDataRowCount();
  g->STFilter()->SetVisible(true);
  PumpVcl();
  EXPECT_EQ(g->TopDataOffset(), 2);
  EXPECT_EQ(g->VisibleDataRowCount(), rowsWithout - 1);
  g->OnApplyFilter = TNotifyEvent(&log, &GridLog::ApplyFilter);
  query->OnFilterRecord = TFilterRecordEvent(&log, &GridLog::FilterRecord);
  Application->OnException = TExceptionEvent(&log, &GridLog::Error);
  const int all = query->RecordCount();

  // Up from the first record opens the current column's filter cell.
  ClickCell(g, 4, 2);
  query->First();
  PumpVcl();
  Press(VK_UP);
  ASSERT_TRUE(g->FilterEditing());
  ASSERT_NE(g->FilterEditor(), nullptr);
  EXPECT_TRUE(g->FilterEditor()->Visible());
  EXPECT_EQ(g->FilterCol(), 4);
  // While the filter cell is edited the wheel leaves the records alone.
  const POINT over = ScreenPoint(g, 200, 120);
  SimulateWheel(over.x, over.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), 1);
  ASSERT_TRUE(g->FilterEditing());
  SimulateText(">50");
  Press(VK_RETURN);
  EXPECT_EQ(log.filters, 1);
  EXPECT_EQ(g->Columns()->Items(4)->STFilter()->FilterText(), ">50");
  EXPECT_LT(query->RecordCount(), all);
  for (query->First(); !query->Eof(); query->Next()) EXPECT_GT(query->FieldByName("SumTotal")->AsFloat(), 50.0);

  // Down goes back to the first record of the page and leaves the row.
  query->Last();
  PumpVcl();
  Press(VK_DOWN);
  EXPECT_FALSE(g->FilterEditing());
  EXPECT_FALSE(g->FilterEditor()->Visible());
  EXPECT_EQ(g->SelectedIndex(), 4);

  // A click on a filter cell edits it; Left at the start walks back and
  // wraps from the first cell to the last.
  ClickCell(g, 1, 1);
  ASSERT_TRUE(g->FilterEditing());
  EXPECT_EQ(g->FilterCol(), 1);
  Press(VK_LEFT);
  EXPECT_EQ(g->FilterCol(), 0);
  Press(VK_LEFT);
  EXPECT_EQ(g->FilterCol(), 4);
  EXPECT_EQ(g->FilterEditor()->Text(), ">50");
  // Tab walks on, wrapping to the first cell; Shift+Tab walks back.
  Press(VK_TAB);
  EXPECT_EQ(g->FilterCol(), 0);
  Press(VK_TAB, SIM_SHIFT);
  EXPECT_EQ(g->FilterCol(), 4);

  // A text the filter cannot read is reported and stays in the cell.
  Press(VK_END, SIM_CONTROL);
  g->FilterEditor()->SetText("'大厅");
  Press(VK_RETURN);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0], "缺少引号：'大厅");
  EXPECT_TRUE(g->FilterEditor()->Visible());
  EXPECT_EQ(g->FilterEditor()->Text(), "'大厅");
  EXPECT_EQ(g->Columns()->Items(4)->STFilter()->FilterText(), ">50");
  g->FilterEditor()->SetText(">50");
  Press(VK_RETURN);

  // The finished look: a filter row under titles with two sort markers.
  g->SetOptionsEh(g->OptionsEh() << dghMultiSortMarking);
  g->Columns()->Items(4)->Title()->SetSortMarker(smDownEh);
  g->Columns()->Items(1)->Title()->SetSortMarker(smUpEh);
  g->Columns()->Items(1)->STFilter()->SetFilterText("快餐收银");
  ClickCell(g, 0, 3);
  PumpVcl();
  Save(g, "dbgrid_filter_sort");
}

// Up goes into the filter row from the top row of the shown records (not
// only from the first record), and from any row with Ctrl. A grid selecting
// rows has no current column: it goes back to the filter cell edited last,
// or to the first filter cell in view when that one was scrolled away.
TEST_F(DBGridEhFilterSortTest, UpEntersTheFilterRowFromTheTopShownRecordOrWithCtrl) {
  auto* g = OrdersGrid(300, 170);
  g->STFilter()->SetVisible(true);
  g->SetFocus();
  query->Last();
  PumpVcl();
  ASSERT_LT(g->VisibleDataRowCount(), query->RecordCount() - 2);
  TDataLink* link = g->DataLink();
  // The record at row Row of the shown records (0: the top one) becomes
  // current, the view staying where it is.
  auto toShownRow = [&](int Row) {
    link->MoveBy(Row - link->ActiveRecord());
    PumpVcl();
  };
  auto leaveFilterRow = [&] {
    if (!g->FilterEditing()) return;
    g->EndFilterEdit();
    g->SetFocus();
    PumpVcl();
  };
  struct Step {
    const char* what;
    bool rowSelect;
    int shownRow, selected, firstScrollDataCol;
    UINT mods;
    int filterCol;  // -1: Up stays in the records
    bool hideFilterOf3;
  } steps[] = {
      {"top shown row, records above", false, 0, 1, -1, 0, 1, false},
      {"second shown row", false, 1, 1, -1, 0, -1, false},
      {"second shown row with Ctrl", false, 1, 2, -1, SIM_CONTROL, 2, false},
      {"rows: last filter cell in view", true, 0, 1, 1, 0, 2, false},
      {"rows: last filter cell scrolled away", true, 0, 1, 3, 0, 4, true},
  };
  for (const Step& k : steps) {
    g->SetSelectedIndex(k.selected);
    g->SetOptions(k.rowSelect ? g->Options() + TDBGridOptions{dgRowSelect} : g->Options() - TDBGridOptions{dgRowSelect});
    g->Columns()->Items(3)->STFilter()->SetVisible(!k.hideFilterOf3);
    if (k.firstScrollDataCol >= 0) g->SetFirstScrollCol(g->DataColToGridCol(k.firstScrollDataCol));
    toShownRow(k.shownRow);
    const int recNo = query->RecNo();
    ASSERT_GT(recNo, 1) << k.what;
    Press(VK_UP, k.mods);
    EXPECT_EQ(g->FilterEditing(), k.filterCol >= 0) << k.what;
    if (k.filterCol >= 0) {
      EXPECT_EQ(g->FilterCol(), k.filterCol) << k.what;
      EXPECT_EQ(query->RecNo(), recNo) << k.what;
    } else {
      EXPECT_EQ(query->RecNo(), recNo - 1) << k.what;
    }
    leaveFilterRow();
  }
}

TEST_F(DBGridEhFilterSortTest, DraggedRecordsGoWhereTheHandlerAccepts) {
  auto* g = OrdersGrid();
  g->SetOptionsEh(g->OptionsEh() << dghRecordMoving);
  g->OnMoveRecords = TGridMoveRecordsEventEh(&log, &GridLog::MoveRecords);
  query->First();
  PumpVcl();
  const int ind = 5;
  auto rowY = [&](int dataRow) {
    const TRect r = g->CellBounds(0, g->TopDataOffset() + dataRow);
    return (r.top + r.bottom) / 2;
  };
  // Presses apart, so that none is the second of a double click.
  auto apart = [] { std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50)); };
  query->MoveBy(1);
  const TBookmark second = query->Bookmark();
  query->First();
  PumpVcl();
  // Without selections: only the pressed record, to the record under the
  // release.
  POINT a = ScreenPoint(g, ind, rowY(1)), b = ScreenPoint(g, ind, rowY(4));
  SimulateDrag(a.x, a.y, b.x, b.y, 6);
  PumpVcl();
  EXPECT_FALSE(g->RowMoving());
  EXPECT_GT(log.checks, 0);
  ASSERT_EQ(log.moved.size(), 1u);
  EXPECT_EQ(log.moved[0], second);
  EXPECT_EQ(log.toRecNo, 5);
  // While dragging, a line marks where the record would land: under the
  // row below the source.
  apart();
  SimulateMouseDown(a.x, a.y);
  PumpVcl();
  SimulateMouseMove(b.x, b.y - 2);
  PumpVcl();
  EXPECT_TRUE(g->RowMoving());
  EXPECT_EQ(g->RowMoveDestRow(), g->TopDataOffset() + 4);
  g->Update();
  ComposeScreen();
  Save(g, "dbgrid_record_move");
  const TRect dest = g->CellBounds(g->DataColToGridCol(2), g->TopDataOffset() + 4);
  POINT line = ScreenPoint(g, (dest.left + dest.right) / 2, dest.bottom);
  EXPECT_NE(GetScreenPixel(line.x, line.y), static_cast<COLORREF>(ColorToRGB(clWindow)));
  SimulateMouseUp(b.x, b.y - 2);
  PumpVcl();
  EXPECT_FALSE(g->RowMoving());
  log.moved.clear();
  // A destination the handler refuses is never taken: nothing moves.
  log.moved.clear();
  log.accept = false;
  apart();
  SimulateDrag(a.x, a.y, b.x, b.y, 6);
  PumpVcl();
  EXPECT_TRUE(log.moved.empty());
  log.accept = true;

  // With record selections: a selected record drags all selected ones; an
  // unselected one, or a press with Ctrl, starts no drag.
  g->SetOptions(g->Options() << dgMultiSelect);
  query->First();
  g->SelectedRows()->SetCurrentRowSelected(true);
  query->Next();
  g->SelectedRows()->SetCurrentRowSelected(true);
  PumpVcl();
  EXPECT_FALSE(g->TryStartRowMove(ind, rowY(3), true));
  SimulateKeyDown(VK_CONTROL);
  PumpVcl();
  EXPECT_FALSE(g->TryStartRowMove(ind, rowY(1), true));
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_TRUE(g->TryStartRowMove(ind, rowY(1), true));
  apart();
  SimulateDrag(a.x, a.y, b.x, b.y, 6);
  PumpVcl();
  EXPECT_EQ(log.moved.size(), 2u);

  // The view position survives a walk through the whole dataset.
  query->First();
  query->MoveBy(3);
  PumpVcl();
  const TBookmark at = query->Bookmark();
  const int activeRow = g->DataLink()->ActiveRecord();
  g->SaveViewPosition();
  query->Last();
  query->First();
  g->RestoreViewPosition();
  EXPECT_EQ(query->Bookmark(), at);
  EXPECT_EQ(g->DataLink()->ActiveRecord(), activeRow);
  EXPECT_EQ(g->DataRowRecNo(0), query->RecNo() - activeRow);

  // An empty dataset starts no drag.
  query->SetFiltered(false);
  query->OnFilterRecord = TFilterRecordEvent();
  query->Close();
  query->SQL()->SetText("select OrderID, TableName6, BeginDatetime, CustomHumans, SumTotal from OrderInfo "
                        "where 1 = 0");
  query->Open();
  PumpVcl();
  EXPECT_FALSE(g->TryStartRowMove(ind, rowY(0), true));
}

TEST_F(DBGridEhFilterSortTest, ExternalScrollBarStandsInForTheGridsOwn) {
  auto* g = OrdersGrid(500, 200);
  auto* bar = Make<TScrollBar>(520, 10, 17, 200);
  bar->SetName("sbOrders");
  bar->SetKind(sbVertical);
  g->VertScrollBar()->SetExtScrollBar(bar);
  PumpVcl();
  EXPECT_TRUE(g->VertScrollBar()->BarShown());
  // The thumb's positions are the record numbers, the last one at the
  // bottom.
  EXPECT_EQ(bar->Max(), query->RecordCount() + bar->PageSize() - 1);
  EXPECT_EQ(bar->Position(), 1);
  // Its scrolling moves the grid's records.
  query->First();
  bar->Perform(CN_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  PumpVcl();
  EXPECT_TRUE(query->Eof());
  EXPECT_EQ(bar->Position(), bar->Max() - bar->PageSize() + 1);
  EXPECT_EQ(bar->Position(), query->RecordCount());
  EXPECT_GT(bar->PageSize(), 1);
  // Another grid cannot take it.
  auto* other = OrdersGrid(300, 100);
  try {
    other->VertScrollBar()->SetExtScrollBar(bar);
    ADD_FAILURE() << "attached twice";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message, "Possible sbOrders already attached to the other control.");
  }
  EXPECT_EQ(other->VertScrollBar()->ExtScrollBar(), nullptr);
  // Hidden with its setting; freed, it is forgotten.
  g->VertScrollBar()->SetVisible(false);
  EXPECT_FALSE(bar->Visible());
  g->VertScrollBar()->SetVisible(true);
  EXPECT_TRUE(bar->Visible());
  delete bar;
  EXPECT_EQ(g->VertScrollBar()->ExtScrollBar(), nullptr);

  // A horizontal one follows the left column, from 0 to 127.
  auto* across = Make<TScrollBar>(10, 215, 500, 17);
  g->HorzScrollBar()->SetExtScrollBar(across);
  PumpVcl();
  EXPECT_EQ(GetWindowLong(g->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  EXPECT_EQ(across->Max(), 127);
  EXPECT_EQ(across->Position(), 0);
  const int left = g->FirstScrollCol();
  across->Perform(CN_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  PumpVcl();
  EXPECT_EQ(g->FirstScrollCol(), left + 1);
  EXPECT_GT(across->Position(), 0);
  query->First();
  PumpVcl();
  EXPECT_EQ(query->RecNo(), 1);
}

// An external horizontal bar shows no range while the grid's columns fit
// and the left column's place while they do not; attaching it, widening and
// narrowing the grid across the point where they fit and hiding columns
// never raise (neither at once nor in a message box), on a grid of a form
// whose text sets the bar.
TEST_F(DBGridEhFilterSortTest, AnExternalHorizontalBarNeverRaises) {
  Application->OnException = TExceptionEvent(&log, &GridLog::Error);
  // The five columns are 550 pixels wide.
  const char* text = R"(object frmOrders: TForm
  Left = 10
  Top = 10
  Width = 700
  Height = 330
  object sbAcross: TScrollBar
    Left = 4
    Top = 270
    Width = 600
    Height = 17
  end
  object dbgOrders: TDBGridEh
    Left = 4
    Top = 4
    Width = 640
    Height = 260
    HorzScrollBar.ExtScrollBar = sbAcross
    Columns = <
      item
        FieldName = 'OrderID'
        Width = 130
      end
      item
        FieldName = 'TableName6'
        Width = 100
      end
      item
        FieldName = 'BeginDatetime'
        Width = 150
      end
      item
        FieldName = 'CustomHumans'
        Width = 70
      end
      item
        FieldName = 'SumTotal'
        Width = 100
      end>
  end
end
)";
  TDBGridEh* g = nullptr;
  ASSERT_NO_THROW(g = FormFromText<TDBGridEh>(text, "dbgOrders"));
  auto* bar = dynamic_cast<TScrollBar*>(form->FindComponent("sbAcross"));
  ASSERT_TRUE(g && bar);
  EXPECT_EQ(g->HorzScrollBar()->ExtScrollBar(), bar);
  g->SetDataSource(source);
  form->Show();
  PumpVcl();
  auto noRange = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(bar->Max(), 0);
    EXPECT_EQ(bar->PageSize(), 0);
    EXPECT_EQ(bar->Position(), 0);
  };
  auto range = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(bar->Max(), 127);
    EXPECT_GT(bar->PageSize(), 0);
    EXPECT_LE(bar->PageSize(), 128);
  };
  noRange("read from the form's text, the columns fitting");
  // Attached again by hand to a grid whose columns fit.
  ASSERT_NO_THROW(g->HorzScrollBar()->SetExtScrollBar(nullptr));
  ASSERT_NO_THROW(g->HorzScrollBar()->SetExtScrollBar(bar));
  PumpVcl();
  noRange("attached with the columns fitting");
  // Narrowed until they do not fit, widened until they do, and back.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NO_THROW(g->SetWidth(400));
    PumpVcl();
    range("narrowed");
    ASSERT_NO_THROW(g->SetWidth(660));
    PumpVcl();
    noRange("widened");
  }
  // Narrowed, then columns hidden until the rest fit, and shown again.
  g->SetWidth(400);
  PumpVcl();
  range("narrowed again");
  ASSERT_NO_THROW(g->Columns()->Items(2)->SetVisible(false));
  ASSERT_NO_THROW(g->Columns()->Items(0)->SetVisible(false));
  PumpVcl();
  noRange("columns hidden");
  ASSERT_NO_THROW(g->Columns()->Items(0)->SetVisible(true));
  ASSERT_NO_THROW(g->Columns()->Items(2)->SetVisible(true));
  PumpVcl();
  range("columns shown");
  // Attached to a grid whose columns do not fit.
  ASSERT_NO_THROW(g->HorzScrollBar()->SetExtScrollBar(nullptr));
  ASSERT_NO_THROW(g->HorzScrollBar()->SetExtScrollBar(bar));
  PumpVcl();
  range("attached with the columns not fitting");
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// An external scroll bar freed while attached goes as wholly as one never
// attached: its window's own messages reach it to the end, so that its
// window leaves nothing of itself behind. Counted as the memory in use
// after many bars of each kind have come and gone.
TEST_F(DBGridEhFilterSortTest, AnExternalScrollBarFreedWhileAttachedLeavesNothingBehind) {
  auto* g = OrdersGrid(500, 200);
  auto grown = [&](bool attached) {
    auto cycle = [&] {
      auto* bar = Make<TScrollBar>(520, 10, 17, 200);
      bar->SetKind(sbVertical);
      bar->HandleNeeded();
      if (attached) g->VertScrollBar()->SetExtScrollBar(bar);
      delete bar;
    };
    for (int i = 0; i < 20; ++i) cycle();
    PumpVcl();
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 500; ++i) cycle();
    PumpVcl();
    return static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(before);
  };
  const long long plain = grown(false), attached = grown(true);
  EXPECT_LT(attached, plain + 500 * 16) << "plain bars left " << plain << " bytes, attached ones " << attached;
}

TEST_F(DBGridEhFilterSortTest, MemoryViewScrollsOverAllRows) {
  TMemOrders* mem = MemOrders(false);
  auto* g = OrdersGrid(640, 200);
  g->SetEvenRowColor(clYellow);
  ASSERT_TRUE(g->UsesMemTableView());
  const int top = g->TopDataOffset();
  EXPECT_EQ(g->RowCount(), top + mem->RecordCount());
  // The wheel and the scroll bar move the view, not the current record.
  g->SetFocus();
  PumpVcl();
  const POINT at = ScreenPoint(g, 200, 60);
  SimulateWheel(at.x, at.y, -2 * WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(g->FirstScrollRow(), top + 2);
  EXPECT_EQ(mem->RecNo(), 1);
  // With Ctrl a notch scrolls a page; with Shift it moves the record, with
  // Ctrl+Shift by a page.
  auto wheel = [&](std::initializer_list<BYTE> keys) {
    for (BYTE k : keys) SimulateKeyDown(k);
    SimulateWheel(at.x, at.y, -WHEEL_DELTA);
    for (BYTE k : keys) SimulateKeyUp(k);
    PumpVcl();
  };
  wheel({VK_CONTROL});
  const int paged = g->FirstScrollRow() - (top + 2);
  EXPECT_GT(paged, 2);
  EXPECT_EQ(mem->RecNo(), 1);
  wheel({VK_SHIFT});
  EXPECT_EQ(mem->RecNo(), 2);
  wheel({VK_CONTROL, VK_SHIFT});
  EXPECT_GT(mem->RecNo(), 4);
  mem->First();
  PumpVcl();
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  const int last = g->FirstScrollRow();
  EXPECT_GT(last, top + 2);
  // At the end of the rows the table is asked for more.
  EXPECT_GT(mem->fetches, 0);
  // Page down asks for a page ahead before the record moves.
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  mem->fetchedAt.clear();
  Press(VK_NEXT);
  ASSERT_FALSE(mem->fetchedAt.empty());
  EXPECT_EQ(mem->fetchedAt.front(), 1);
  EXPECT_GT(mem->RecNo(), 1);
  mem->First();
  PumpVcl();
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(g->FirstScrollRow(), last);
  EXPECT_EQ(mem->RecNo(), 1);
  // A click picks the record of the row under it, wherever the view is.
  const TRect r = g->CellBounds(g->DataColToGridCol(1), last + 1);
  ClickAt(g, r.left + 5, (r.top + r.bottom) / 2);
  EXPECT_EQ(mem->RecNo(), last + 1 - top + 1);
  // Going to the first record brings its row into view; rows are painted
  // from their own records, in the colours of their record numbers.
  mem->First();
  PumpVcl();
  EXPECT_EQ(g->FirstScrollRow(), top);
  EXPECT_EQ(g->CurrentRow(), top);
  g->Invalidate();
  g->Update();
  ComposeScreen();
  const TRect second = g->CellBounds(g->DataColToGridCol(2), top + 1);
  POINT p = ScreenPoint(g, second.right - 3, second.bottom - 2);
  EXPECT_EQ(GetScreenPixel(p.x, p.y), static_cast<COLORREF>(ColorToRGB(clYellow)));
}

TEST_F(DBGridEhFilterSortTest, MemoryTreeShowsAndTogglesNodes) {
  TMemOrders* mem = MemOrders(true);
  auto* g = OrdersGrid(640, 260);
  const int top = g->TopDataOffset();
  g->Invalidate();
  g->Update();
  ComposeScreen();
  // The first row's node box, in the first column's tree area.
  const TRect first = g->CellBounds(g->DataColToGridCol(0), top);
  const int cy = (first.top + first.bottom) / 2;
  POINT edge = ScreenPoint(g, first.left + 9 - 4, cy);
  EXPECT_EQ(GetScreenPixel(edge.x, edge.y), static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  // Row lines: cleared under a node's box and under a level box the next
  // row goes on at, kept under a level box the tree leaves; the tree area
  // ends in a silver line.
  auto pixel = [&](int x, int y) {
    POINT q = ScreenPoint(g, x, y);
    return GetScreenPixel(q.x, q.y);
  };
  const TRect third = g->CellBounds(g->DataColToGridCol(0), top + 2);
  const COLORREF rowLine = pixel(first.left + 60, first.bottom);
  EXPECT_NE(rowLine, pixel(first.left + 60, first.bottom - 1));
  EXPECT_NE(pixel(first.left + 2, first.bottom), rowLine);
  EXPECT_EQ(pixel(third.left + 2, third.bottom), rowLine);
  EXPECT_NE(pixel(third.left + 20, third.bottom), rowLine);
  EXPECT_EQ(pixel(first.left + 17, first.top + 3), static_cast<COLORREF>(ColorToRGB(clSilver)));
  EXPECT_EQ(pixel(third.left + 35, third.top + 3), static_cast<COLORREF>(ColorToRGB(clSilver)));
  Save(g, "dbgrid_tree");
  // A click on a node's box toggles it and keeps the current record; a click
  // on a leaf's level boxes does nothing more.
  mem->MoveBy(2);
  PumpVcl();
  ClickAt(g, first.left + 9, cy);
  ASSERT_EQ(mem->toggles.size(), 1u);
  EXPECT_EQ(mem->toggles[0], std::make_pair(1, false));
  EXPECT_EQ(mem->RecNo(), 3);
  const TRect leaf = g->CellBounds(g->DataColToGridCol(0), top + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickAt(g, leaf.left + 27, (leaf.top + leaf.bottom) / 2);
  EXPECT_EQ(mem->toggles.size(), 1u);
  EXPECT_EQ(mem->RecNo(), 3);
  // Keypad minus and plus collapse and expand the current node.
  mem->First();
  PumpVcl();
  Press(VK_SUBTRACT);
  Press(VK_ADD);
  ASSERT_EQ(mem->toggles.size(), 3u);
  EXPECT_EQ(mem->toggles[1], std::make_pair(1, false));
  EXPECT_EQ(mem->toggles[2], std::make_pair(1, true));
}

// The editor over the first column of a tree draws the row's tree area as
// the cell does, dot for dot, at the cell's start: the left, or the right in
// a right-to-left grid; its text begins after it. A click on a node's box
// there toggles the node.
TEST_F(DBGridEhFilterSortTest, TheEditorOfATreeColumnDrawsTheRowsTreeArea) {
  TMemOrders* mem = MemOrders(true);
  auto* g = OrdersGrid(640, 260);
  g->SetFocus();
  const int row = g->TopDataOffset() + 2;  // the third record: a leaf on level 2
  const int tree = 2 * 18;
  for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
    const bool rtl = mode == bdRightToLeft;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    g->SetBiDiMode(mode);
    mem->First();
    g->SetSelectedIndex(0);
    Paint(g);
    ComposeScreen();
    const TRect cell = g->CellBounds(g->DataColToGridCol(0), row);
    const TRect area = rtl ? TRect{cell.right - tree, cell.top, cell.right, cell.bottom}
                           : TRect{cell.left, cell.top, cell.left + tree, cell.bottom};
    auto pixels = [&] {
      std::vector<COLORREF> v;
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
          const POINT p = ScreenPoint(g, x, y);
          v.push_back(GetScreenPixel(p.x, p.y));
        }
      return v;
    };
    const std::vector<COLORREF> painted = pixels();
    const COLORREF shadow = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
    ASSERT_GT(std::count(painted.begin(), painted.end(), shadow), 10) << "the cell shows its tree lines";
    mem->MoveBy(2);
    PumpVcl();
    Press(VK_F2);
    auto* e = static_cast<TDBGridInplaceEdit*>(g->InplaceEditor());
    ASSERT_TRUE(e && e->EditorVisible());
    ASSERT_EQ(e->Left(), cell.left);
    const TRect r = e->TextRect();
    if (rtl) EXPECT_EQ(r.right, e->Width() - 2 - tree - 1);
    else EXPECT_EQ(r.left, 2 + tree + 1);
    PumpVcl();
    ComposeScreen();
    EXPECT_EQ(pixels(), painted);
    Save(g, rtl ? "dbgrid_tree_editor_rtl" : "dbgrid_tree_editor");
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    // A click on the first row's node box, at the tree's side, toggles it.
    const TRect first = g->CellBounds(g->DataColToGridCol(0), g->TopDataOffset());
    const size_t toggles = mem->toggles.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    ClickAt(g, rtl ? first.right - 1 - 9 : first.left + 9, (first.top + first.bottom) / 2);
    ASSERT_EQ(mem->toggles.size(), toggles + 1);
    EXPECT_EQ(mem->toggles.back(), std::make_pair(1, false));
  }
  g->SetBiDiMode(bdLeftToRight);
}

TEST_F(DBGridEhFilterSortTest, FilterListOffersSpecialItemsAndValues) {
  auto* g = OrdersGrid(640, 320);
  g->STFilter()->SetVisible(true);
  g->ColumnDefValues()->Title()->TitleButton = true;
  g->SetOptionsEh(g->OptionsEh() << dghAutoSortMarking);
  g->OnApplyFilter = TNotifyEvent(&log, &GridLog::ApplyFilter);
  g->OnSortMarkingChanged = TNotifyEvent(&log, &GridLog::SortMarkingChanged);
  TSTColumnFilterEh* f = g->Columns()->Items(1)->STFilter();
  f->SetListSource(OpenSource("select TableName6 from OrderInfo order by TableName6"));
  f->SetListField("TableName6");
  PumpVcl();
  // A press on the cell's button drops the list: order items, the special
  // items, then each table name once.
  const TRect cell = Cell(g, 1, 1);
  ClickAt(g, cell.right - 4, (cell.top + cell.bottom) / 2);
  ASSERT_NE(g->FilterList(), nullptr);
  ASSERT_TRUE(g->FilterList()->Visible());
  TStrings* items = g->FilterList()->Items();
  const char* head[] = {"(Order by descending)", "(Order by ascending)", "-", "(Clear filter)", "(All)",
                        "(Not empty)", "(Empty)"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(items->Strings(i), head[i]);
  EXPECT_EQ(g->FilterList()->Width(), 100);
  int names = 0;
  for (int i = 7; i < items->Count(); ++i) names += items->Strings(i) == "快餐收银";
  EXPECT_EQ(names, 1);
  // Down and Enter in the editor take "(Empty)": the cell reads =Null.
  for (int i = 0; i < 7; ++i) Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(g->FilterList()->Visible());
  EXPECT_EQ(g->FilterEditor()->Text(), "=Null");
  // A value from the list becomes the text; with the style applying on
  // close-up it filters at once.
  DefaultStyle()->FilterCloseUpApplies = true;
  g->ShowFilterList();
  const int value = items->IndexOf("大厅02");
  ASSERT_GE(value, 7);
  g->FilterList()->SetItemIndex(value);
  g->CloseFilterList(true);
  EXPECT_EQ(g->FilterEditor()->Text(), "大厅02");
  EXPECT_EQ(f->FilterText(), "大厅02");
  EXPECT_EQ(log.filters, 1);
  DefaultStyle()->FilterCloseUpApplies = false;
  // An order item marks this column alone and sorts.
  g->Columns()->Items(4)->Title()->SetSortMarker(smUpEh);
  g->ShowFilterList();
  PumpVcl();
  Save(g, "dbgrid_filter_list");
  g->FilterList()->SetItemIndex(1);
  g->CloseFilterList(true);
  EXPECT_EQ(g->Columns()->Items(4)->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(g->Columns()->Items(1)->Title()->SortMarker(), smDownEh);
  EXPECT_EQ(g->SortMarkedColumns().Count(), 1);
  EXPECT_EQ(log.sorts, 1);
  // "(Clear filter)" empties every filter and applies.
  g->ShowFilterList();
  g->FilterList()->SetItemIndex(3);
  g->CloseFilterList(true);
  EXPECT_EQ(f->FilterText(), "");
  EXPECT_EQ(log.filters, 2);
}

// The filter cell being edited, and its dropped list, belong to their
// column. When that column is deleted the editor and the list close unread:
// what was typed or chosen reaches no other column's filter. When another
// column goes the cell stays with its own column.
TEST_F(DBGridEhFilterSortTest, TheFilterCellGoesWithItsColumn) {
  struct Case {
    const char* name;
    int edited;        // the column whose filter cell is edited
    bool list;         // its list dropped down and an entry taken
    int deleted;       // the column deleted meanwhile
    const char* kept;  // the caption of the column that takes the text, or none
  } cases[] = {
      {"the last column, typed", 4, false, 4, nullptr},
      {"a column with its list dropped", 1, true, 1, nullptr},
      {"a column before the one edited", 3, false, 0, "人数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = OrdersGrid(640, 320);
    g->STFilter()->SetVisible(true);
    g->OnApplyFilter = TNotifyEvent(&log, &GridLog::ApplyFilter);
    if (c.list) {
      TSTColumnFilterEh* f = g->Columns()->Items(c.edited)->STFilter();
      f->SetListSource(OpenSource("select TableName6 from OrderInfo order by TableName6"));
      f->SetListField("TableName6");
    }
    PumpVcl();
    const TRect cell = Cell(g, c.edited, 1);
    ClickAt(g, c.list ? cell.right - 4 : (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ASSERT_TRUE(g->FilterEditing());
    if (c.list) {
      ASSERT_TRUE(g->FilterList() && g->FilterList()->Visible());
    } else {
      SimulateText("=2");
      PumpVcl();
    }
    delete g->Columns()->Items(c.deleted);
    PumpVcl();
    if (c.list) {
      EXPECT_FALSE(g->FilterList()->Visible());
      for (int i = 0; i < 8; ++i) Press(VK_DOWN);
    }
    Press(VK_RETURN);
    for (int i = 0; i < g->Columns()->Count(); ++i) {
      TColumnEh* col = g->Columns()->Items(i);
      SCOPED_TRACE(col->Title()->Caption());
      const bool takes = c.kept && col->Title()->Caption() == c.kept;
      EXPECT_EQ(col->STFilter()->FilterText(), takes ? "=2" : "");
    }
    if (!c.kept) {
      EXPECT_FALSE(g->FilterEditor()->Visible());
    }
    delete g;
    PumpVcl();
  }
}

TEST_F(DBGridEhFilterSortTest, MemoryTableGivesTheFilterListItsValues) {
  TMemOrders* mem = MemOrders(false);
  auto* g = OrdersGrid(640, 320);
  g->STFilter()->SetVisible(true);
  PumpVcl();
  // Without a list source the filter cell's list asks the memory table for
  // the column's distinct values, after the special items.
  const TRect cell = Cell(g, 1, 1);
  ClickAt(g, cell.right - 4, (cell.top + cell.bottom) / 2);
  ASSERT_NE(g->FilterList(), nullptr);
  ASSERT_TRUE(g->FilterList()->Visible());
  EXPECT_EQ(mem->valueLists, std::vector<String>{"TableName6"});
  TStrings* items = g->FilterList()->Items();
  ASSERT_EQ(items->Count(), 6);
  EXPECT_EQ(items->Strings(0), "(Clear filter)");
  EXPECT_EQ(items->Strings(4), "甲");
  EXPECT_EQ(items->Strings(5), "乙");
  Press(VK_ESCAPE);
}

// A tree prints its elements before the first column's text; without the
// tree, or under footers, the first column starts at once.
TEST_F(DBGridEhFilterSortTest, PrintedTreeShowsItsLinesAndButtons) {
  TMemOrders* mem = MemOrders(true);
  auto* g = OrdersGrid(640, 260);
  auto greyInTreeArea = [&] {
    TPrinterPreview recorder;
    TPrintDBGridEh printer(nullptr);
    printer.SetDBGridEh(g);
    printer.PrintToVirtualPrinter(&recorder);
    // The page's top left corner at the printer's own resolution.
    TBitmap page;
    page.SetSize(800, 1200);
    page.Canvas()->Brush()->SetColor(clWhite);
    page.Canvas()->FillRect(TRect{0, 0, 800, 1200});
    recorder.DrawPage(nullptr, page.Canvas(), 1);
    int grey = 0;
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 800; ++x)
        if (ColorToRGB(page.Canvas()->Pixels(x, y)) == ColorToRGB(clBtnShadow)) ++grey;
    return grey;
  };
  const int withTree = greyInTreeArea();
  mem->tree = false;
  const int plain = greyInTreeArea();
  // The node buttons' grey frames, one per node row at least.
  EXPECT_GT(withTree, plain + 20);
  mem->tree = true;
  g->SetFooterRowCount(1);
  EXPECT_LT(greyInTreeArea(), plain + 20);
}
