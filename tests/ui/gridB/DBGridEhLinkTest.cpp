// The data grid following its dataset: rows scrolled on screen when the
// records move, the editor across closing and scrolling, fitted columns when
// the scroll bar comes, the footers of a designed grid; and the group cells
// of multi-level titles next to frozen columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "GridDbTest.h"
#include "gridB/DBGridEh.h"
#include "gridB/GridsEh.h"
#include "rtl/SysUtils.h"

namespace {

// A data grid that notes which grid rows it painted.
class TRowLogGrid : public TDBGridEh {
 public:
  explicit TRowLogGrid(TComponent* AOwner) : TDBGridEh(AOwner) {}
  std::set<int> Painted;

 protected:
  void DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState State) override {
    Painted.insert(Row);
    TDBGridEh::DrawGridCell(Col, Row, Rect, State);
  }
};

// A grid as it is while a form is designed.
class TDesignedGrid : public TDBGridEh {
 public:
  explicit TDesignedGrid(TComponent* AOwner) : TDBGridEh(AOwner) { SetComponentStateFlag(csDesigning, true); }
};

String FileBytes(const String& path) {
  std::ifstream in(path, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class DBGridEhLinkTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    // Forty orders of a day besides the held ones of the staged database.
    for (int i = 1; i <= 40; ++i) {
      const String n = (i < 10 ? "0" : "") + IntToStr(i);
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC131126" + n + "00', '桌" + n +
                    "', " + IntToStr(i) + ", '2013-11-26 09:" + n + ":00', " + IntToStr(i % 4 + 1) + ", '结账', " +
                    IntToStr(10 + i) + ".5, 1, 1, 7)");
    }
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select OrderID, TableName6, CustomHumans, SumTotal from OrderInfo order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  template <class Grid>
  Grid* DataGrid(TDBGridOptions Options, int w = 520, int h = 200) {
    auto* g = Make<Grid>(10, 10, w, h);
    g->SetOptions(Options);
    g->SetEvenRowColor(static_cast<TColor>(15851156));
    g->SetFooterRowCount(1);
    g->SetFooterColor(clYellow);
    const char* fields[] = {"OrderID", "TableName6", "CustomHumans", "SumTotal"};
    for (const char* f : fields) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(f);
      c->SetWidth(110);
    }
    g->Columns()->Items(3)->Footer()->SetValueType(fvtSum);
    g->Columns()->Items(3)->Footer()->SetDisplayFormat("#,##0.00");
    g->SetDataSource(source);
    g->SumList()->SetActive(true);
    PumpVcl();
    return g;
  }
  static const TDBGridOptions Browse;
  static const TDBGridOptions Editing;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

const TDBGridOptions DBGridEhLinkTest::Browse{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                             dgRowSelect, dgConfirmDelete, dgCancelOnExit};
const TDBGridOptions DBGridEhLinkTest::Editing{dgTitles,  dgIndicator, dgColumnResize,     dgColLines,
                                              dgRowLines, dgTabs,      dgAlwaysShowEditor, dgEditing};

// Moving past the rows on screen scrolls the rows' pixels: only the rows
// uncovered, the rows of the old and new current record and the footer are
// painted, and the picture equals a full repaint.
TEST_F(DBGridEhLinkTest, ScrolledRecordsMoveTheRowsOnScreen) {
  auto* g = DataGrid<TRowLogGrid>(Browse);
  g->SetFocus();
  const int top = g->TopDataOffset();
  const int rows = g->VisibleDataRowCount();
  ASSERT_GE(rows, 5);
  struct Case {
    const char* what;
    BYTE key;
    int presses;
    bool partly;  // rows only partly repainted
  } cases[] = {
      {"down past the last row", VK_DOWN, 1, true},
      {"three rows down", VK_DOWN, 3, true},
      {"up past the first row", VK_UP, 1, true},
      {"a page down", VK_NEXT, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The current record on the edge the keys go past.
    query->First();
    if (k.key == VK_UP) {
      query->MoveBy(rows + 1);
      query->MoveBy(1 - rows);
    } else {
      query->MoveBy(rows - 1);
    }
    PumpVcl();
    Paint(g);
    const int edge = k.key == VK_UP ? top : top + rows - 1;
    ASSERT_EQ(g->CurrentRow(), edge);
    g->Painted.clear();
    const String before = query->FieldByName("OrderID")->AsString();
    for (int i = 0; i < k.presses; ++i) Press(k.key);
    ASSERT_NE(query->FieldByName("OrderID")->AsString(), before);
    EXPECT_EQ(g->CurrentRow(), edge);
    if (k.partly) {
      // A row in the middle moved without being painted.
      EXPECT_EQ(g->Painted.count(top + rows / 2), 0u);
      EXPECT_EQ(g->Painted.count(edge), 1u);
    }
    const String name = String(QUILLA_TEST_TMP) + "/dbgrid_rows_" + IntToStr(static_cast<int>(&k - cases));
    const String scrolled = name + "_scrolled.png", full = name + "_repainted.png";
    ComposeScreen();
    ASSERT_TRUE(SaveWindowPng(g->Handle(), scrolled));
    Paint(g);
    ComposeScreen();
    ASSERT_TRUE(SaveWindowPng(g->Handle(), full));
    EXPECT_TRUE(FileBytes(scrolled) == FileBytes(full));
  }
}

// The always-shown editor goes with the data: closed with the dataset,
// back when it opens, and showing the new record when the records scroll
// under it.
TEST_F(DBGridEhLinkTest, TheAlwaysShownEditorFollowsTheData) {
  auto* g = DataGrid<TDBGridEh>(Editing);
  g->SetFocus();
  g->SetSelectedIndex(1);
  query->First();
  PumpVcl();
  auto shown = [&] { return g->InplaceEditor() && g->InplaceEditor()->Visible(); };
  ASSERT_TRUE(shown());
  query->Close();
  PumpVcl();
  EXPECT_FALSE(shown());
  query->Open();
  PumpVcl();
  ASSERT_TRUE(shown());
  EXPECT_EQ(g->InplaceEditor()->Text(), query->FieldByName("TableName6")->AsString());
  // Down past the last row on screen keeps the editor's row, with the next
  // record in it.
  const int rows = g->VisibleDataRowCount();
  for (int i = 0; i < rows; ++i) Press(VK_DOWN);
  ASSERT_TRUE(shown());
  EXPECT_EQ(g->CurrentRow(), g->TopDataOffset() + rows - 1);
  EXPECT_EQ(g->InplaceEditor()->Text(), query->FieldByName("TableName6")->AsString());
}

// A data source switched to another dataset takes the grid along: the
// grid shows the new dataset's record and keys typed are stored in it, also
// once the old dataset is gone.
TEST_F(DBGridEhLinkTest, TheGridFollowsItsSourceToAnotherDataSet) {
  auto* g = DataGrid<TDBGridEh>(Editing);
  g->SetFocus();
  g->SetSelectedIndex(1);
  query->First();
  PumpVcl();
  auto* other = new TADOQuery(owner.get());
  other->SetConnection(conn);
  other->SQL()->SetText(
      "select OrderID, TableName6, CustomHumans, SumTotal from OrderInfo where OrderID like 'KC131126%' "
      "order by OrderID desc");
  other->Open();
  auto stored = [&](const char* orderId) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText(String("select TableName6 from OrderInfo where OrderID = '") + orderId + "'");
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  };
  source->SetDataSet(other);
  PumpVcl();
  ASSERT_EQ(g->Columns()->Items(0)->GetDisplayedText(), "KC1311264000");
  ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
  ASSERT_EQ(g->InplaceEditor()->Text(), "桌40");
  SimulateText("X1");
  Press(VK_DOWN);
  ASSERT_EQ(stored("KC1311264000"), "X1");
  ASSERT_EQ(stored(query->FieldByName("OrderID")->AsString().c_str()), "桌01");
  // The first dataset freed: the grid keeps to the second.
  delete query;
  query = nullptr;
  PumpVcl();
  ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
  ASSERT_EQ(g->InplaceEditor()->Text(), "桌39");
  SimulateText("X2");
  Press(VK_DOWN);
  ASSERT_EQ(stored("KC1311263900"), "X2");
  Paint(g);
}

// The data source switched while a cell is being edited, with a footer
// sum on: to a dataset not yet open, to that one opened, to another open
// one, and the one shown freed. The footer always holds the sum of the
// dataset shown ("0" while none is open), and what is typed after each
// switch lands in the record shown, of the dataset shown.
TEST_F(DBGridEhLinkTest, EditingWhileTheSourceSwitchesBetweenOpenClosedAndFreedDataSets) {
  auto* g = DataGrid<TDBGridEh>(Editing);
  g->SetFocus();
  g->SetSelectedIndex(1);
  query->First();
  PumpVcl();
  auto open = [&](const char* Where, bool Active) {
    auto* q = new TADOQuery(owner.get());
    q->SetConnection(conn);
    q->SQL()->SetText(String("select OrderID, TableName6, CustomHumans, SumTotal from OrderInfo where ") + Where +
                      " order by OrderID desc");
    if (Active) q->Open();
    return q;
  };
  auto stored = [&](const String& orderId) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select TableName6 from OrderInfo where OrderID = '" + orderId + "'");
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  };
  // The sum of the orders a dataset holds, as its footer shows it.
  auto sum = [&](const char* Where) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText(String("select sum(SumTotal) from OrderInfo where ") + Where);
    q->Open();
    return FormatFloat("#,##0.00", q->Fields()->Fields(0)->AsFloat());
  };
  const char* const first = "OrderID like 'KC131126%' and SequenceID <= 10";
  const char* const last = "OrderID like 'KC131126%' and SequenceID > 30";
  auto footer = [&] { return g->FooterText(0, g->Columns()->Items(3)); };
  auto typeAndLeave = [&](const char* Text) {
    SimulateText(Text);
    Press(VK_DOWN);
  };
  TADOQuery* later = open(first, false);
  TADOQuery* other = open(last, true);

  SimulateText("X0");
  PumpVcl();
  source->SetDataSet(later);
  PumpVcl();
  ASSERT_EQ(footer(), "0");
  SimulateText("X1");
  Press(VK_DOWN);
  ASSERT_EQ(stored("KC1311261000"), "桌10");

  later->Open();
  PumpVcl();
  ASSERT_EQ(footer(), sum(first));
  ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
  String order = later->FieldByName("OrderID")->AsString();
  ASSERT_EQ(g->InplaceEditor()->Text(), stored(order));
  typeAndLeave("X2");
  ASSERT_EQ(stored(order), "X2");

  SimulateText("X3");
  PumpVcl();
  source->SetDataSet(other);
  PumpVcl();
  ASSERT_EQ(footer(), sum(last));
  // The dataset left behind keeps the edit the typing began; it is given
  // up here, as the sums of a dataset being edited wait for its post.
  later->Cancel();
  ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
  order = other->FieldByName("OrderID")->AsString();
  ASSERT_EQ(g->InplaceEditor()->Text(), stored(order));
  typeAndLeave("X4");
  ASSERT_EQ(stored(order), "X4");

  SimulateText("X5");
  PumpVcl();
  delete other;
  PumpVcl();
  ASSERT_EQ(footer(), "0");
  SimulateText("X6");
  Press(VK_DOWN);
  Paint(g);

  source->SetDataSet(later);
  PumpVcl();
  ASSERT_EQ(footer(), sum(first));
  ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
  order = later->FieldByName("OrderID")->AsString();
  typeAndLeave("X7");
  ASSERT_EQ(stored(order), "X7");
  Paint(g);
}

// Fitted columns share the client width: when new records bring the
// scroll bar while the grid holds its updates, the columns are fitted to the
// narrower client once the hold is over.
TEST_F(DBGridEhLinkTest, FittedColumnsMakeRoomForAScrollBarThatComes) {
  query->Filter = "SumTotal < 13";
  query->SetFiltered(true);
  auto* g = DataGrid<TDBGridEh>(Browse, 520, 260);
  g->SetAutoFitColWidths(true);
  PumpVcl();
  auto used = [&] {
    int w = 0;
    for (int c = 0; c < g->ColCount(); ++c) w += g->ColWidths(c) + 1;
    return w;
  };
  const int wide = g->ClientWidth();
  ASSERT_LE(used(), wide);
  ASSERT_GE(used(), wide - 2);
  g->HoldUpdates();
  query->SetFiltered(false);
  g->ReleaseUpdates();
  PumpVcl();
  ASSERT_LT(g->ClientWidth(), wide);  // the bar came
  EXPECT_LE(used(), g->ClientWidth());
  EXPECT_GE(used(), g->ClientWidth() - 2);
}

// A designed grid's sum list follows no dataset events: the grid
// recalculates it when the data changes.
TEST_F(DBGridEhLinkTest, ADesignedGridRecalculatesItsFooters) {
  auto* g = DataGrid<TDesignedGrid>(Browse);
  TColumnEh* money = g->Columns()->Items(3);
  auto sqlSum = [&] {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select sum(SumTotal) from OrderInfo");
    q->Open();
    return q->Fields()->Fields(0)->AsCurrency();
  };
  EXPECT_EQ(g->FooterText(0, money), FormatFloat("#,##0.00", sqlSum()));
  conn->Execute("UPDATE OrderInfo SET SumTotal = SumTotal + 100 WHERE OrderID = 'KC1311260100'");
  query->Refresh();
  PumpVcl();
  EXPECT_EQ(g->FooterText(0, money), FormatFloat("#,##0.00", sqlSum()));
}

// Group captions of multi-level titles, in the 3D look: the line parting
// the frozen columns from the scrolling ones runs through a group over
// both, and a group caption is written in the width its band was measured
// for, so that a band measured for one line shows the caption on one line.
TEST_F(DBGridEhLinkTest, GroupCellsByTheFrozenLineAndInTheirMeasuredWidth) {
  auto* g = DataGrid<TDBGridEh>(Browse, 560, 200);
  const char* captions[] = {"订单|单号", "订单|台号", "人数", "金额"};
  for (int i = 0; i < 4; ++i) g->Columns()->Items(i)->Title()->SetCaption(captions[i]);
  g->SetUseMultiTitle(true);
  ASSERT_TRUE(g->OptionsEh().Contains(dghFixed3D));
  auto pixel = [&](int x, int y) {
    const POINT p = ScreenPoint(g, x, y);
    return GetScreenPixel(p.x, p.y);
  };
  for (int frozen : {0, 1}) {
    SCOPED_TRACE(frozen ? "first column frozen" : "nothing frozen");
    g->SetFrozenCols(frozen);
    g->RequestLayout();
    PumpVcl();
    Paint(g);
    if (frozen) Save(g, "dbgrid_title_group_frozen");
    ComposeScreen();
    const TRect r = g->CellBounds(g->DataColToGridCol(0), 0);
    // Right of the first column: the line as it runs beside the column's
    // own caption, and where the group's band is.
    const COLORREF line = pixel(r.right, r.bottom - 3);
    const COLORREF band = pixel(r.right, r.top + 2);
    if (frozen) EXPECT_EQ(band, line);
    else EXPECT_NE(band, line);
  }
  g->SetFrozenCols(0);

  const String text = "AB CD";
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, g->TitleFont()->Handle());
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int tw = size.cx;
  TColumnEh* c = g->Columns()->Items(2);
  c->Title()->SetCaption(text + "|x");
  c->SetWidth(tw + 60);
  PumpVcl();
  const int oneLine = g->RowHeights(0);
  int checked = 0;
  for (int w = tw; w <= tw + 10; ++w) {
    SCOPED_TRACE(w);
    c->SetWidth(w);
    PumpVcl();
    if (g->RowHeights(0) != oneLine) continue;
    ++checked;
    Paint(g);
    ComposeScreen();
    const TRect r = g->CellBounds(g->DataColToGridCol(2), 0);
    // The dark pixels of the group band: the upper half, above the line
    // that ends it.
    int first = -1, last = -1;
    for (int y = r.top + 2; y < r.top + (r.bottom - r.top) / 2 - 2; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = pixel(x, y);
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 200) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
      }
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first + 1, tw - 2);
  }
  EXPECT_GT(checked, 0);
}
