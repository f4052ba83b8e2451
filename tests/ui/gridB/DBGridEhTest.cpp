// The data grid on a copy of the staged database's orders: columns from
// fields, multi-level titles, footers that follow inserts, edits and deletes,
// selections, keys, wheel and mouse through injected input, tool tips and a
// report-style grid saved as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>

#include "FooterExportUtil.h"
#include "FooterValueCases.h"
#include "GridDbTest.h"
#include "WaitTestUtil.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"
#include "../../platform/vcl/LaterTestUtil.h"
#include "gridB/DBGridEhFindDlgs.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhImpExp.h"
#include "gridB/DBGridEhStyle.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/PropFilerEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

namespace {

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

// The footer texts a handler saw, and the handler the report windows use:
// the order-number column's footer counts the orders.
struct FooterLog : TObject {
  std::map<String, String> texts;
  std::map<String, TColor> colors;
  int dblClicks = 0;
  int selectionChanges = 0;
  void GetFooterParams(TObject* Sender, int, int, TColumnEh* Column, TFont*, TColor& Background, TAlignment&,
                       TGridDrawState, String& Text) {
    auto* g = static_cast<TCustomDBGridEh*>(Sender);
    if (Column->Field() && Column->Field()->FieldName == "OrderID")
      Text = "订单数:" + IntToStr(g->DataSet()->RecordCount()) + "笔";
    texts[Column->FieldName()] = Text;
    colors[Column->FieldName()] = Background;
  }
  void DblClick(TObject*) { ++dblClicks; }
  void SelectionChanged(TObject*) { ++selectionChanges; }
};

// A data grid that counts how deeply its size messages nest, and stops
// passing them on past a bound: a grid that sizes itself without end fails
// the test instead of overflowing the stack.
class SizeDepthGrid : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  int depth = 0, deepest = 0;
  void WndProc(TMessage& Message) override {
    if (Message.Msg != WM_SIZE) {
      TDBGridEh::WndProc(Message);
      return;
    }
    deepest = std::max(deepest, ++depth);
    if (depth <= 16) TDBGridEh::WndProc(Message);
    --depth;
  }
};

// A query that cannot tell record numbers.
class TUnsequencedQuery : public TADOQuery {
 public:
  using TADOQuery::TADOQuery;
  bool IsSequenced() const override { return false; }
};

// Adds a column per (field, caption) pair, each of the given width.
template <size_t N>
void AddTitledColumns(TDBGridEh* g, const char* (&captions)[N][2], int width) {
  for (auto& c : captions) {
    TColumnEh* col = g->Columns()->Add();
    col->SetFieldName(c[0]);
    col->Title()->SetCaption(c[1]);
    col->SetWidth(width);
  }
}

}  // namespace

class DBGridEhTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    // A day of orders besides the three held ones of the staged database.
    for (int i = 1; i <= 9; ++i) {
      const String id = "KC13112609" + String(i < 10 ? "0" : "") + IntToStr(i) + "00";
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, '" + id + "', '快餐收银', " +
                    IntToStr(i) + ", '2013-11-26 09:" + IntToStr(10 + i) + ":00', " + IntToStr(i % 3 + 1) +
                    ", '结账', " + IntToStr(10 + i) + "." + IntToStr(i) + "5, 1, 1, 7)");
    }
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select OrderID, TableName6, BeginDatetime, CustomHumans, SumTotal, OrderState "
                          "from OrderInfo order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  // A report grid as the report windows set it up.
  template <class Grid = TDBGridEh>
  Grid* ReportGrid(int w = 640, int h = 300) {
    auto* g = Make<Grid>(10, 10, w, h);
    g->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                                 dgConfirmDelete, dgCancelOnExit});
    g->SetEvenRowColor(static_cast<TColor>(15851156));
    g->SetFooterColor(clYellow);
    g->SetFooterRowCount(1);
    auto add = [&](const char* field, const char* caption, int width) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(field);
      c->Title()->SetCaption(caption);
      c->Title()->SetAlignment(taCenter);
      c->SetWidth(width);
      return c;
    };
    add("OrderID", "单号", 130)->Footer()->SetValueType(fvtStaticText);
    add("TableName6", "台号", 90);
    add("BeginDatetime", "开单时间", 150);
    add("CustomHumans", "人数", 60)->Footer()->SetValueType(fvtSum);
    TColumnEh* money = add("SumTotal", "金额", 100);
    money->Footer()->SetValueType(fvtSum);
    money->Footer()->SetDisplayFormat("#,##0.00");
    g->OnGetFooterParams = TGetFooterParamsEventEh(&footers, &FooterLog::GetFooterParams);
    g->SetDataSource(source);
    g->SumList()->SetActive(true);
    PumpVcl();
    return g;
  }
  // A read-only report grid that searches as the person types, on the
  // first record's order number.
  TDBGridEh* SearchGrid(TDBGridOptions More = TDBGridOptions()) {
    auto* g = ReportGrid(640, 260);
    g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect} + More);
    g->SetOptionsEh(g->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    g->SetReadOnly(true);
    g->SetSelectedIndex(0);
    g->SetFocus();
    query->First();
    PumpVcl();
    return g;
  }
  Currency SqlSum(const char* field) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText(String("select sum(") + field + ") from OrderInfo");
    q->Open();
    return q->Fields()->Fields(0)->AsCurrency();
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  FooterLog footers;
};

TEST_F(DBGridEhTest, ColumnsFollowFieldsAndDefaults) {
  // Without a grid: the plain defaults.
  {
    TColumnEh lone(nullptr);
    EXPECT_EQ(lone.Width(), 64);
    EXPECT_EQ(lone.Color(), clWindow);
    EXPECT_EQ(lone.Alignment(), taLeftJustify);
    EXPECT_EQ(lone.Field(), nullptr);
  }
  auto* g = Make<TDBGridEh>(10, 10, 600, 200);
  g->SetDataSource(source);
  PumpVcl();
  // No columns of its own: one per field, titled by the field's label.
  ASSERT_EQ(g->Columns()->Count(), query->Fields()->Count());
  EXPECT_FALSE(g->Columns()->IsCustomized());
  TColumnEh* humans = g->Columns()->Items(3);
  EXPECT_EQ(humans->Field(), query->FieldByName("CustomHumans"));
  EXPECT_EQ(humans->Title()->Caption(), "CustomHumans");
  EXPECT_EQ(humans->Alignment(), taRightJustify);
  query->FieldByName("CustomHumans")->SetDisplayLabel("人数");
  EXPECT_EQ(humans->Title()->Caption(), "人数");
  // An auto column writes its title through to the field.
  humans->Title()->SetCaption("客人");
  EXPECT_EQ(query->FieldByName("CustomHumans")->DisplayLabel(), "客人");
  // The default width follows the field's display width.
  TField* id = query->FieldByName("OrderID");
  const int w16 = g->Columns()->Items(0)->Width();
  id->SetDisplayWidth(8);
  EXPECT_LT(g->Columns()->Items(0)->Width(), w16);
  // A column added by hand to the grid's own columns stays, alone: the grid
  // now shows custom columns.
  TColumnEh* added = g->Columns()->Add();
  added->SetFieldName("TableName6");
  PumpVcl();
  ASSERT_EQ(g->Columns()->Count(), 1);
  EXPECT_EQ(g->Columns()->Items(0), added);
  EXPECT_TRUE(g->Columns()->IsCustomized());
  EXPECT_EQ(added->Field(), query->FieldByName("TableName6"));

  // Own columns, as a form file makes them before the data source is set:
  // the name takes the field's spelling once the field is found.
  delete g;
  g = Make<TDBGridEh>(10, 10, 600, 200);
  TColumnEh* c = g->Columns()->Add();
  c->SetFieldName("sumtotal");
  EXPECT_EQ(c->Field(), nullptr);
  g->SetDataSource(source);
  EXPECT_EQ(c->FieldName(), "SumTotal");
  EXPECT_TRUE(g->Columns()->IsCustomized());
  // Width: -1 never stored, Min and Max clamp.
  c->SetWidth(80);
  c->SetWidth(-1);
  EXPECT_EQ(c->Width(), 80);
  c->SetMinWidth(90);
  EXPECT_EQ(c->Width(), 90);
  c->SetWidth(20);
  EXPECT_EQ(c->Width(), 90);
  c->SetMinWidth(0);
  c->SetMaxWidth(85);
  EXPECT_EQ(c->Width(), 85);
  // Display formats: numbers and dates take them, texts keep their own text.
  struct Case {
    const char* field;
    const char* format;
  } cases[] = {{"SumTotal", "#,##0.00"}, {"CustomHumans", "000"}, {"TableName6", "#.00"}};
  query->First();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    c->SetFieldName(k.field);
    c->SetDisplayFormat(k.format);
    TField* f = query->FieldByName(k.field);
    String want = f->DisplayText();
    if (String(k.field) == "SumTotal") want = FormatFloat(k.format, f->AsCurrency());
    if (String(k.field) == "CustomHumans") want = FormatFloat(k.format, static_cast<long double>(f->AsInteger()));
    EXPECT_EQ(c->DisplayText(), want);
    EXPECT_FALSE(c->DisplayText().empty());
  }
  // Making the current column invisible moves the current column on.
  TColumnEh* d = g->Columns()->Add();
  d->SetFieldName("OrderID");
  g->SetSelectedIndex(0);
  c->SetVisible(false);
  EXPECT_EQ(g->SelectedIndex(), 1);
}

// An auto column writes its alignment and title to its field only while
// the grid shows the dataset: the persistent field of a closed dataset keeps
// its own. Given a name no field has, it lets its field go and returns to
// its defaults, keeping the new name.
TEST_F(DBGridEhTest, AutoColumnsWriteThroughOnlyToTheFieldsOfAnOpenDataset) {
  auto* q = new TADOQuery(owner.get());
  q->SetConnection(conn);
  q->SQL()->SetText("select OrderID, CustomHumans from OrderInfo");
  auto* idField = new TStringField(owner.get());
  idField->SetFieldName("OrderID");
  idField->SetSize(20);
  idField->SetDataSet(q);
  auto* humansField = new TIntegerField(owner.get());
  humansField->SetFieldName("CustomHumans");
  humansField->SetDataSet(q);
  auto* src = new TDataSource(owner.get());
  src->SetDataSet(q);
  auto* g = Make<TDBGridEh>(10, 10, 600, 200);
  g->Columns()->Add()->SetFieldName("OrderID");
  TColumnEh* humans = g->Columns()->AddAutoColumn();
  g->SetDataSource(src);
  humans->SetFieldName("CustomHumans");
  ASSERT_EQ(humans->Field(), humansField);
  const TAlignment own = humansField->Alignment;
  ASSERT_NE(own, taCenter);
  humans->SetAlignment(taCenter);
  humans->Title()->SetCaption("客人");
  EXPECT_EQ(humansField->Alignment, own);
  EXPECT_EQ(humansField->DisplayLabel(), "CustomHumans");

  q->Open();
  PumpVcl();
  ASSERT_TRUE(g->DataLink()->Active());
  ASSERT_EQ(humans->Field(), humansField);
  humans->SetAlignment(taCenter);
  humans->Title()->SetCaption("客人");
  EXPECT_EQ(humansField->Alignment, taCenter);
  EXPECT_EQ(humansField->DisplayLabel(), "客人");

  humans->SetColor(clYellow);
  humans->SetFieldName("NoSuchField");
  EXPECT_EQ(humans->FieldName(), "NoSuchField");
  EXPECT_EQ(humans->Field(), nullptr);
  EXPECT_EQ(humans->Color(), g->Color());
}

// Columns in a collection that counts the changes it is told of.
class CountingColumns : public TCollection {
 public:
  CountingColumns() : TCollection(classid(TColumnEh)) {}
  int updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++updates; }
};

TEST_F(DBGridEhTest, ADropDownWidthChangeIsToldToTheColumns) {
  CountingColumns cols;
  auto* c = new TColumnEh(&cols);
  const int before = cols.updates;
  c->SetDropDownWidth(120);
  EXPECT_EQ(cols.updates, before + 1);
  c->SetDropDownWidth(120);
  EXPECT_EQ(cols.updates, before + 1);
  EXPECT_EQ(c->DropDownWidth(), 120);
}

TEST_F(DBGridEhTest, MultiLevelTitlesShareGroupCells) {
  auto* g = Make<TDBGridEh>(10, 10, 520, 200);
  const char* captions[][2] = {{"OrderID", "订单|单号"},
                               {"TableName6", "订单|台号"},
                               {"SumTotal", "金额|合计|实收"},
                               {"CustomHumans", "人数"}};
  AddTitledColumns(g, captions, 110);
  g->SetDataSource(source);
  const int oneLevel = g->RowHeights(0);
  g->SetUseMultiTitle(true);
  PumpVcl();
  EXPECT_EQ(g->TitleLevelCount(), 3);
  EXPECT_EQ(g->TitleParts(2), (std::vector<String>{"金额", "合计", "实收"}));
  EXPECT_EQ(g->TitleParts(3), (std::vector<String>{"人数"}));
  EXPECT_GT(g->RowHeights(0), 2 * oneLevel);
  // Multi-level titles centre by default.
  EXPECT_EQ(g->Columns()->Items(0)->Title()->Alignment(), taCenter);
  Save(g, "dbgrid_multititle");
  // The shared "订单" cell has no line between its two columns in its band;
  // the leaves below it have one.
  TRect a = g->CellBounds(1, 0), b = g->CellBounds(2, 0);
  const int border = a.right;  // the line between columns 1 and 2
  ASSERT_EQ(b.left, border + 1);
  const int groupY = a.top + 3, leafY = a.bottom - 3;
  ComposeScreen();
  POINT pg = ScreenPoint(g, border, groupY), pl = ScreenPoint(g, border, leafY);
  EXPECT_NE(GetScreenPixel(pg.x, pg.y), GetScreenPixel(pl.x, pl.y));

  // A vertical leaf lengthens the title row to its caption, the bands above
  // keep their heights, and its text stands upright in the leaf: ink high
  // up in the cell's middle, none at its sides.
  const int threeLevels = g->RowHeights(0);
  TColumnEh* humans = g->Columns()->Items(3);
  humans->Title()->SetCaption("合计|顾客人数统计");
  humans->Title()->SetOrientation(tohVertical);
  PumpVcl();
  EXPECT_EQ(humans->Title()->Orientation(), tohVertical);
  EXPECT_GT(g->RowHeights(0), threeLevels);
  EXPECT_GE(g->RowHeights(0), g->VerticalTitleExtent());
  Save(g, "dbgrid_vertical_title");
  ComposeScreen();
  const TRect v = g->CellBounds(4, 0);
  auto inkInRow = [&](int y, int from, int to) {
    for (int x = from; x < to; ++x) {
      POINT q = ScreenPoint(g, x, y);
      const COLORREF c = GetScreenPixel(q.x, q.y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 250) return true;
    }
    return false;
  };
  const int mid = (v.left + v.right) / 2, middle = (v.top + v.bottom) / 2;
  EXPECT_TRUE(inkInRow(middle, mid - 8, mid + 8));
  EXPECT_FALSE(inkInRow(middle, v.left + 2, mid - 14));
  // The grid's default turns every title without its own orientation.
  g->ColumnDefValues()->Title()->SetOrientation(tohVertical);
  EXPECT_EQ(g->Columns()->Items(0)->Title()->Orientation(), tohVertical);
  humans->Title()->ResetToDefaults();
  g->ColumnDefValues()->Title()->SetOrientation(tohHorizontal);
  EXPECT_EQ(humans->Title()->Orientation(), tohHorizontal);
}

// A caption whose first word is the inner word of the caption before it
// keeps that word: it gets its own group band above its leaf.
TEST_F(DBGridEhTest, AnInnerWordBeforeAGroupOfItsOwnIsKept) {
  auto* g = Make<TDBGridEh>(10, 10, 400, 200);
  const char* captions[][2] = {{"SumTotal", "金额|合计|实收"}, {"CustomHumans", "合计|人数"}};
  AddTitledColumns(g, captions, 110);
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  PumpVcl();
  Paint(g);
  Save(g, "dbgrid_inner_word_kept");
  ComposeScreen();
  const TRect r = g->CellBounds(g->DataColToGridCol(1), 0);
  auto dark = [&](int x, int y) {
    const POINT q = ScreenPoint(g, x, y);
    const COLORREF c = GetScreenPixel(q.x, q.y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 250;
  };
  // Blocks of text rows down the cell's middle; lines across the cell (ink
  // at its sides too) part them.
  const int mid = (r.left + r.right) / 2;
  int blocks = 0;
  bool inBlock = false;
  for (int y = r.top + 2; y < r.bottom - 1; ++y) {
    bool text = false;
    for (int x = mid - 20; x < mid + 20 && !text; ++x) text = dark(x, y);
    text = text && !dark(r.left + 4, y) && !dark(r.right - 4, y);
    if (text && !inBlock) ++blocks;
    inBlock = text;
  }
  EXPECT_EQ(blocks, 2);
}

TEST_F(DBGridEhTest, FootersFollowInsertsEditsAndDeletes) {
  auto* g = ReportGrid();
  Paint(g);
  auto money = [&] { return g->FooterText(0, g->Columns()->Items(4)); };
  auto heads = [&] { return g->FooterText(0, g->Columns()->Items(3)); };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    Paint(g);
    EXPECT_EQ(money(), FormatFloat("#,##0.00", SqlSum("SumTotal")));
    EXPECT_EQ(heads(), IntToStr(SqlSum("CustomHumans").Trunc()));
    EXPECT_EQ(footers.texts["OrderID"], "订单数:" + IntToStr(query->RecordCount()) + "笔");
    EXPECT_EQ(footers.colors["SumTotal"], clYellow);
  };
  check("open");
  EXPECT_EQ(query->RecordCount(), 12);
  // The drawing events come after the default drawing of each cell.
  struct Draws : TObject {
    int cells = 0, footerCells = 0;
    void Cell(TObject*, const TRect&, int, TColumnEh*, TGridDrawState) { ++cells; }
    void Footer(TObject*, int, int, TColumnEh*, const TRect&, TGridDrawState) { ++footerCells; }
  } draws;
  g->OnDrawColumnCell = TDrawColumnEhCellEvent(&draws, &Draws::Cell);
  g->OnDrawFooterCell = TDrawFooterCellEvent(&draws, &Draws::Footer);
  Paint(g);
  EXPECT_EQ(draws.cells, 12 * 5);
  EXPECT_EQ(draws.footerCells, 5);
  g->OnDrawColumnCell = TDrawColumnEhCellEvent();
  g->OnDrawFooterCell = TDrawFooterCellEvent();
  // Insert, edit and delete through the dataset; the SQL sums are the truth.
  query->Append();
  query->FieldByName("OrderID")->SetAsString("KC131126235900");
  query->FieldByName("SumTotal")->SetAsCurrency(Currency::FromRaw(123456));  // 12.3456
  query->FieldByName("CustomHumans")->SetAsInteger(4);
  query->Post();
  check("insert");
  query->First();
  query->Edit();
  query->FieldByName("SumTotal")->SetAsCurrency(Currency(1000));
  query->Post();
  check("edit");
  query->Last();
  query->Delete();
  check("delete");
  // Cents add exactly: 0.1 + 0.2 shows 0.30 more than before.
  const Currency before = SqlSum("SumTotal");
  for (const char* v : {"0.1", "0.2"}) {
    query->Append();
    query->FieldByName("OrderID")->SetAsString(String("KC9") + v);
    query->FieldByName("SumTotal")->SetAsString(v);
    query->Post();
  }
  EXPECT_EQ(money(), FormatFloat("#,##0.00", before + Currency::FromRaw(3000)));
}

TEST_F(DBGridEhTest, FooterValueTypesAndRows) {
  auto* g = ReportGrid();
  TColumnEh* heads = g->Columns()->Items(3);
  TColumnEh* money = g->Columns()->Items(4);
  TColumnEh* table = g->Columns()->Items(1);
  g->SetFooterRowCount(2);
  // A negative count is ignored.
  g->SetFooterRowCount(-1);
  EXPECT_EQ(g->FooterRowCount(), 2);
  // Row 0 of the table column: a count; row 1 its own footer, a field value.
  TColumnFooterEh* count = table->Footers()->Add();
  count->SetValueType(fvtCount);
  table->Footer()->SetValueType(fvtFieldValue);
  table->Footer()->SetFieldName("OrderState");
  query->First();
  struct Case {
    TColumnEh* column;
    int row;
    String want;
  } cases[] = {
      {table, 0, "12"},
      {table, 1, query->FieldByName("OrderState")->DisplayText()},
      {heads, 0, IntToStr(SqlSum("CustomHumans").Trunc())},
      {heads, 1, IntToStr(SqlSum("CustomHumans").Trunc())},
      {money, 0, FormatFloat("#,##0.00", SqlSum("SumTotal"))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column->FieldName() + " row " + IntToStr(k.row));
    EXPECT_EQ(g->FooterText(k.row, k.column), k.want);
  }
  count->SetDisplayFormat("0.00");
  EXPECT_EQ(g->FooterText(0, table), "12.00");
  // A footer with its own field name sums that field.
  heads->Footer()->SetFieldName("SumTotal");
  heads->Footer()->SetDisplayFormat("0.0000");
  EXPECT_EQ(g->FooterText(0, heads), FormatFloat("0.0000", SqlSum("SumTotal")));
  // Sum items come and go with the value type.
  const int sums = g->SumList()->Sums()->Count();
  money->Footer()->SetValueType(fvtStaticText);
  EXPECT_EQ(g->SumList()->Sums()->Count(), sums - 1);
  EXPECT_EQ(money->Footer()->SumItem(), nullptr);
  money->Footer()->SetValueType(fvtSum);
  EXPECT_EQ(g->SumList()->Sums()->Count(), sums);
  // Without a sum list the sums read 0.
  g->SumList()->SetActive(false);
  EXPECT_EQ(g->FooterText(0, money), "0.00");
  // A footer colour of its own stops following the grid's.
  g->SetFooterColor(clAqua);
  EXPECT_EQ(money->Footer()->Color(), clAqua);
  money->Footer()->SetColor(clLime);
  g->SetFooterColor(clYellow);
  EXPECT_EQ(money->Footer()->Color(), clLime);
  money->Footer()->ResetToDefaults();
  EXPECT_EQ(money->Footer()->Color(), clYellow);
}

// In rows one line high a footer's word wrap changes nothing. Without
// default drawing the grid leaves its footer cells to the application: it
// asks for no footer parameters, and OnDrawFooterCell still fires.
TEST_F(DBGridEhTest, FooterCellsWrapOnlyInHighRowsAndCanBeLeftToTheApplication) {
  auto* g = ReportGrid();
  struct Draws : TObject {
    int footerCells = 0;
    void Footer(TObject*, int, int, TColumnEh*, const TRect&, TGridDrawState) { ++footerCells; }
  } draws;
  g->OnDrawFooterCell = TDrawFooterCellEvent(&draws, &Draws::Footer);
  TColumnFooterEh* f = g->Columns()->Items(1)->Footer();
  f->SetValueType(fvtStaticText);
  f->SetValue("台号合计 一二三四五六七八");  // wider than the column; a blank to break at
  auto footerPixels = [&] {
    Paint(g);
    ComposeScreen();
    std::vector<COLORREF> pixels;
    const TRect r = g->CellBounds(g->DataColToGridCol(1), g->RowCount());
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const POINT p = ScreenPoint(g, x, y);
        pixels.push_back(GetScreenPixel(p.x, p.y));
      }
    return pixels;
  };
  const std::vector<COLORREF> oneLine = footerPixels();
  f->SetWordWrap(true);
  EXPECT_EQ(footerPixels(), oneLine);
  footers.texts.clear();
  draws.footerCells = 0;
  g->DefaultDrawing = false;
  Paint(g);
  EXPECT_TRUE(footers.texts.empty());
  EXPECT_EQ(draws.footerCells, 5);
}

// A sum or average of a floating-point field shows as many digits as the
// field's precision; a money field in the currency format.
TEST(FooterSumTextTest, FloatFieldsFollowTheirPrecision) {
  struct Case {
    const char* name;
    int precision;
    bool currency;
    const char* format;
    std::int64_t raw;  // ten-thousandths
    String want;
  } cases[] = {
      {"an average past fifteen digits", 15, false, "", 3333333333333334167, "333333333333333"},
      {"precision 4", 4, false, "", 16667, "1.667"},
      {"a whole sum", 15, false, "", 170000, "17"},
      {"money", 15, true, "", 16667, FormatSettings.CurrencyString + "1.67"},
      {"the field's format", 4, false, "0.00", 16667, "1.67"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFloatField f(nullptr);
    f.Precision = c.precision;
    f.SetCurrency(c.currency);
    f.DisplayFormat = c.format;
    EXPECT_EQ(FooterSumText(&f, String(), Currency::FromRaw(c.raw), "0"), c.want);
  }
}

// A BCD field is money only with four decimals, as a table's CURRENCY
// column arrives; a whole-number footer shows its total or average rounded
// to the nearest whole number, halves away from zero (1 and 2 average 2).
TEST(FooterSumTextTest, BcdMoneyAndWholeNumberHalves) {
  const String money = CurrToStrF(Currency::FromRaw(127500), ffCurrency, FormatSettings.CurrencyDecimals);
  struct Case {
    const char* name;
    bool bcd;
    int size;
    std::int64_t raw;  // ten-thousandths
    String want;
  } cases[] = {
      {"a four-decimal BCD", true, 4, 127500, money},
      {"a two-decimal BCD", true, 2, 127500, "12.75"},
      {"a whole number and a half", false, 0, 15000, "2"},
      {"minus a whole number and a half", false, 0, -15000, "-2"},
      {"just below a half", false, 0, 14999, "1"},
      {"two and a half", false, 0, 25000, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBCDField bcd(nullptr);
    bcd.SetSize(c.size);
    TIntegerField whole(nullptr);
    TField* f = c.bcd ? static_cast<TField*>(&bcd) : &whole;
    EXPECT_EQ(FooterSumText(f, String(), Currency::FromRaw(c.raw), "0"), c.want);
  }
}

TEST_F(DBGridEhTest, ReportGridPicture) {
  auto* g = ReportGrid(660, 330);
  g->Font()->SetName("宋体");
  g->Font()->SetHeight(-13);
  g->TitleFont()->SetName("宋体");
  g->TitleFont()->SetHeight(-13);
  g->FooterFont()->SetName("宋体");
  g->FooterFont()->SetHeight(-13);
  g->SetFocus();
  query->First();
  query->MoveBy(2);
  Paint(g);
  Save(g, "dbgrid_report");
  // Row colours: record 1 in Color, record 2 in EvenRowColor, the current
  // (third) row highlighted, the footer yellow.
  ComposeScreen();
  const int top = g->TitleRowCount();
  auto pixelAt = [&](int row) {
    TRect r = g->CellBounds(2, row);
    POINT p = ScreenPoint(g, r.right - 3, r.bottom - 2);
    return GetScreenPixel(p.x, p.y);
  };
  EXPECT_EQ(pixelAt(top + 0), Rgb(clWindow));
  EXPECT_EQ(pixelAt(top + 1), Rgb(static_cast<TColor>(15851156)));
  EXPECT_EQ(pixelAt(top + 2), Rgb(clHighlight));
  EXPECT_EQ(pixelAt(g->RowCount()), Rgb(clYellow));
  // The indicator column stays in the fixed colour beside the footer.
  const TRect indicator = g->CellBounds(0, g->RowCount());
  const POINT p = ScreenPoint(g, (indicator.left + indicator.right) / 2, (indicator.top + indicator.bottom) / 2);
  EXPECT_EQ(GetScreenPixel(p.x, p.y), Rgb(g->FixedColor()));
}

// Records of a dataset that cannot tell their numbers take turns in the two
// row colours by their places in the sum list's bookmarks; without those
// they all keep the grid's colour.
TEST_F(DBGridEhTest, RowsOfAnUnnumberedDatasetAlternateByTheSumList) {
  auto* orders = new TUnsequencedQuery(owner.get());
  orders->SetConnection(conn);
  orders->SQL()->SetText(query->SQL()->Text());
  orders->Open();
  source->SetDataSet(orders);
  auto* g = ReportGrid(660, 330);
  const int top = g->TitleRowCount();
  auto pixelAt = [&](int row) {
    TRect r = g->CellBounds(2, row);
    POINT p = ScreenPoint(g, r.right - 3, r.bottom - 2);
    return GetScreenPixel(p.x, p.y);
  };
  const COLORREF window = Rgb(clWindow), even = Rgb(static_cast<TColor>(15851156));
  struct Case {
    bool active, virtualRecords;
    std::vector<COLORREF> rows;  // records 2 to 5; the first is the current one
  } cases[] = {
      {true, true, {even, window, even, window}},
      {true, false, {window, window, window, window}},
      {false, true, {window, window, window, window}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(String(k.active ? "active" : "inactive") + (k.virtualRecords ? ", virtual records" : ""));
    g->SumList()->SetVirtualRecords(k.virtualRecords);
    g->SumList()->SetActive(k.active);
    orders->First();
    Paint(g);
    if (k.active && k.virtualRecords) Save(g, "dbgrid_unnumbered_rows");
    ComposeScreen();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(top + 1 + i), k.rows[static_cast<size_t>(i)]) << "record " << i + 2;
  }
}

TEST_F(DBGridEhTest, FramedDataCellsFooterAndFrozenColumn) {
  auto* g = ReportGrid(660, 330);
  g->SetFrozenCols(1);
  g->SetOptionsEh(g->OptionsEh() << dghData3D << dghFooter3D << dghFrozen3D);
  g->SetFocus();
  query->First();
  query->MoveBy(2);
  Paint(g);
  Save(g, "dbgrid_framed_cells");
  ComposeScreen();
  auto pixel = [&](int x, int y) {
    POINT p = ScreenPoint(g, x, y);
    return GetScreenPixel(p.x, p.y);
  };
  const int top = g->TitleRowCount();
  // Raised frames: light top-left, dark bottom-right; the current row of a
  // row-selecting grid is highlighted and sunken. The text keeps off them.
  struct Case {
    int col, row;
    bool sunken;
  } cases[] = {{2, top, false}, {2, top + 1, false}, {2, top + 2, true}, {1, top, false}, {2, g->RowCount(), false}};
  for (const Case& k : cases) {
    const TRect r = g->CellBounds(k.col, k.row);
    // An inner edge: raised is highlight over shadow, sunken dark shadow
    // over light.
    const COLORREF topLeft = Rgb(k.sunken ? cl3DDkShadow : clBtnHighlight);
    const COLORREF bottomRight = Rgb(k.sunken ? cl3DLight : clBtnShadow);
    EXPECT_EQ(pixel(r.left, r.top + 3), topLeft) << k.col << "," << k.row;
    EXPECT_EQ(pixel(r.left + 3, r.top), topLeft) << k.col << "," << k.row;
    EXPECT_EQ(pixel(r.right - 1, r.bottom - 3), bottomRight) << k.col << "," << k.row;
    EXPECT_EQ(pixel(r.left + 3, r.bottom - 1), bottomRight) << k.col << "," << k.row;
  }
  // A flat grid shows only the top and left edge; the bottom and right
  // lines take the cell's background.
  g->SetFlat(true);
  Paint(g);
  ComposeScreen();
  {
    const TRect r = g->CellBounds(2, top);
    EXPECT_EQ(pixel(r.left, r.top + 3), Rgb(clBtnHighlight));
    EXPECT_EQ(pixel(r.right - 1, r.bottom - 3), Rgb(clWindow));
    EXPECT_EQ(pixel(r.left + 3, r.bottom - 1), Rgb(clWindow));
  }
  // Titles and indicator cells keep their frames in a flat grid, drawn the
  // flat way too.
  struct Fixed {
    int col, row;
    TColor back;
  } fixedCells[] = {{2, 0, g->Columns()->Items(1)->Title()->Color()}, {0, top + 1, g->FixedColor()}};
  for (const Fixed& k : fixedCells) {
    const TRect r = g->CellBounds(k.col, k.row);
    EXPECT_EQ(pixel(r.left, r.top + 3), Rgb(clBtnHighlight)) << k.col << "," << k.row;
    EXPECT_EQ(pixel(r.left + 3, r.top), Rgb(clBtnHighlight)) << k.col << "," << k.row;
    EXPECT_EQ(pixel(r.right - 1, r.bottom - 3), Rgb(k.back)) << k.col << "," << k.row;
  }
  g->SetFlat(false);
  // Without the options the data cells have no frame.
  g->SetOptionsEh(g->OptionsEh() >> dghData3D >> dghFrozen3D);
  Paint(g);
  ComposeScreen();
  const TRect r = g->CellBounds(2, top);
  EXPECT_EQ(pixel(r.left, r.top + 3), Rgb(clWindow));
  EXPECT_EQ(pixel(r.right - 1, r.bottom - 3), Rgb(clWindow));
}

TEST_F(DBGridEhTest, TheStyleColoursSelectedAndFixedCells) {
  auto* g = ReportGrid(660, 330);
  // Something else to take the focus, outside the grid.
  auto* other = Make<TDBGridEh>(0, 0, 5, 5);
  g->SetFocus();
  query->First();
  query->MoveBy(1);
  g->SelectedRows()->SetCurrentRowSelected(true);
  query->First();
  auto pixel = [&](int col, int row) {
    Paint(g);
    ComposeScreen();
    const TRect r = g->CellBounds(col, row);
    POINT p = ScreenPoint(g, r.right - 3, r.top + 2);
    return GetScreenPixel(p.x, p.y);
  };
  auto rgb = [](TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); };
  const int top = g->TitleRowCount();
  const TColor even = static_cast<TColor>(15851156);
  TDBGridEhStyle* style = DefaultStyle();
  ASSERT_EQ(style->ScreenColorCount, -1);
  // The active grid: the current row in the selection colour, a selected
  // record lightened towards it, its indicator dark grey.
  EXPECT_EQ(pixel(2, top), rgb(clHighlight));
  EXPECT_EQ(pixel(2, top + 1), rgb(TDBGridEhStyle::BlendLighter(even, clHighlight, true)));
  EXPECT_EQ(pixel(0, top + 1), RGB(64, 64, 64));
  EXPECT_EQ(pixel(2, top + 2), rgb(clWindow));
  // Without the focus: the selected record lightened towards the shadow
  // colour, the current row plain; on a 256-colour screen the button face.
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(pixel(2, top + 1), rgb(TDBGridEhStyle::BlendLighter(even, clBtnShadow, false)));
  EXPECT_EQ(pixel(2, top), rgb(clWindow));
  style->ScreenColorCount = 256;
  EXPECT_EQ(pixel(2, top + 1), rgb(clBtnFace));
  style->ScreenColorCount = -1;
  // With dghRowHighlight in a cell-selecting grid the other cells of the
  // current row show as selected; the current cell only when focused.
  g->SelectedRows()->Clear();
  g->SetOptions(g->Options() >> dgRowSelect);
  g->SetOptionsEh(g->OptionsEh() << dghRowHighlight);
  g->SetFocus();
  PumpVcl();
  ASSERT_EQ(g->CurrentCol(), 1);
  EXPECT_EQ(pixel(2, top), rgb(TDBGridEhStyle::BlendLighter(clWindow, clHighlight, true)));
  EXPECT_EQ(pixel(1, top), rgb(clHighlight));
  EXPECT_EQ(pixel(2, top + 1), rgb(even));
  // Everything selected: titles dark grey, footers lightened.
  g->Selection()->SelectAll();
  EXPECT_EQ(pixel(2, 0), RGB(64, 64, 64));
  EXPECT_EQ(pixel(2, g->RowCount()), rgb(TDBGridEhStyle::BlendLighter(clYellow, clHighlight, true)));
}

TEST_F(DBGridEhTest, KeysWheelAndMouseMoveTheRecord) {
  auto* g = ReportGrid(640, 200);
  g->OnDblClick = TNotifyEvent(&footers, &FooterLog::DblClick);
  g->SetFocus();
  PumpVcl();
  const int page = g->VisibleDataRowCount();
  ASSERT_LT(page, 12);
  struct Case {
    BYTE key;
    UINT mods;
    int recNo;
  } cases[] = {
      {VK_DOWN, 0, 2},     {VK_DOWN, 0, 3},           {VK_UP, 0, 2},
      {VK_NEXT, 0, 2 + page}, {VK_END, SIM_CONTROL, 12}, {VK_HOME, SIM_CONTROL, 1},
      {VK_UP, 0, 1},       {VK_END, 0, 12},           {VK_HOME, 0, 1},
  };
  query->First();
  for (const Case& k : cases) {
    Press(k.key, k.mods);
    EXPECT_EQ(query->RecNo(), k.recNo) << "key " << int(k.key);
  }
  // Ctrl+F without a find dialog does nothing; with one it opens it (the
  // library's own dialog is put back afterwards).
  const TFindDialogProcEh installed = FindDialogProc;
  EXPECT_NE(installed, nullptr);
  FindDialogProc = nullptr;
  Press('F', SIM_CONTROL);
  static int finds = 0;
  FindDialogProc = [](TCustomDBGridEh*, const String&, TColumnEh*, bool) { ++finds; };
  Press('F', SIM_CONTROL);
  FindDialogProc = installed;
  EXPECT_EQ(finds, 1);
  // The wheel: one record per notch.
  POINT mid = ScreenPoint(g, 200, 60);
  SimulateWheel(mid.x, mid.y, -2 * WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), 3);
  // A click on the fourth data row goes to its record; a double click fires
  // the grid's event.
  TRect r = g->CellBounds(2, g->TitleRowCount() + 3);
  const int fourth = g->DataLink()->FirstRecordIndex() + 4;
  ClickAt(g, r.left + 5, r.top + 5);
  const TBookmark clicked = query->Bookmark();
  EXPECT_EQ(query->RecNo(), fourth);
  POINT p = ScreenPoint(g, r.left + 5, r.top + 5);
  SimulateDblClick(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(footers.dblClicks, 1);
  EXPECT_EQ(query->Bookmark(), clicked);
  // The vertical bar pages through the records.
  const int before = query->RecNo();
  g->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(query->RecNo(), before);
}

// An edit that keeps the focus while its text is empty, as a form does that
// insists on an entry before anything else.
struct InsistingEdit : TObject {
  TEdit* edit = nullptr;
  int exits = 0;
  void Exit(TObject*) {
    ++exits;
    if (edit->Text().empty()) edit->SetFocus();
  }
};

TEST_F(DBGridEhTest, APressTheFocusDoesNotFollowDoesNothing) {
  auto* g = ReportGrid(640, 200);
  auto* e = Make<TEdit>(10, 330, 120, 24);
  InsistingEdit keeper;
  keeper.edit = e;
  e->OnExit = TNotifyEvent(&keeper, &InsistingEdit::Exit);
  e->SetFocus();
  PumpVcl();
  query->First();
  int mouseDowns = 0;
  struct Counter : TObject {
    int* n;
    void Down(TObject*, TMouseButton, TShiftState, int, int) { ++*n; }
  } counter;
  counter.n = &mouseDowns;
  g->OnMouseDown = TMouseEvent(&counter, &Counter::Down);
  const TRect r = g->CellBounds(2, g->TitleRowCount() + 3);
  // The edit keeps the focus: the record stays, no OnMouseDown.
  ClickAt(g, r.left + 5, r.top + 5);
  EXPECT_GE(keeper.exits, 1);
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(query->RecNo(), 1);
  EXPECT_EQ(mouseDowns, 0);
  // Its scroll bar neither.
  g->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(query->RecNo(), 1);
  // Once the edit lets go a press focuses the grid and moves (on the next
  // row, so that it is no double click).
  e->SetText("8");
  const TRect next = g->CellBounds(2, g->TitleRowCount() + 4);
  ClickAt(g, next.left + 5, next.top + 5);
  EXPECT_TRUE(g->Focused());
  EXPECT_EQ(query->RecNo(), g->DataLink()->FirstRecordIndex() + 5);
  EXPECT_EQ(mouseDowns, 1);
}

TEST_F(DBGridEhTest, SelectionsOfRecordsRectanglesColumnsAndAll) {
  auto* g = ReportGrid(640, 260);
  g->OnSelectionChanged = TNotifyEvent(&footers, &FooterLog::SelectionChanged);
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  g->SetFocus();
  query->First();
  PumpVcl();
  TDBGridEhSelection* s = g->Selection();
  // Records: Ctrl+click toggles, Shift+Down extends.
  auto rowPoint = [&](int dataRow) {
    TRect r = g->CellBounds(2, g->TitleRowCount() + dataRow);
    return TPoint{r.left + 5, r.top + 4};
  };
  TPoint p1 = rowPoint(1);
  SimulateKeyDown(VK_CONTROL);
  ClickAt(g, p1.x, p1.y);
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_EQ(s->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(g->SelectedRows()->Count(), 1);
  Press(VK_DOWN, SIM_SHIFT);
  Press(VK_DOWN, SIM_SHIFT);
  EXPECT_EQ(g->SelectedRows()->Count(), 3);
  Press(VK_UP, SIM_SHIFT);
  EXPECT_EQ(g->SelectedRows()->Count(), 2);
  EXPECT_TRUE(s->CellIsSelected(0, query->Bookmark()));
  EXPECT_GT(footers.selectionChanges, 0);
  // A deleted record leaves the list.
  query->Delete();
  EXPECT_EQ(g->SelectedRows()->Count(), 1);
  // A plain move drops the selection.
  Press(VK_DOWN);
  EXPECT_EQ(s->SelectionType(), gstNon);

  // Rectangles: a cell-selecting grid, dragged from (0, row 0) to (2, row 2).
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  query->First();
  PumpVcl();
  TRect a = g->CellBounds(1, g->TitleRowCount()), b = g->CellBounds(3, g->TitleRowCount() + 2);
  POINT pa = ScreenPoint(g, a.left + 4, a.top + 4), pb = ScreenPoint(g, b.left + 4, b.top + 4);
  SimulateDrag(pa.x, pa.y, pb.x, pb.y, 6);
  PumpVcl();
  ASSERT_EQ(s->SelectionType(), gstRectangle);
  EXPECT_EQ(s->Rect()->RectLeftCol(), 0);
  EXPECT_EQ(s->Rect()->RectRightCol(), 2);
  query->First();
  const TBookmark first = query->Bookmark();
  query->MoveBy(1);
  EXPECT_TRUE(s->CellIsSelected(1, query->Bookmark()));
  EXPECT_FALSE(s->CellIsSelected(3, query->Bookmark()));
  EXPECT_EQ(s->Rect()->RectTopBookmark(), first);
  query->MoveBy(3);
  EXPECT_FALSE(s->CellIsSelected(1, query->Bookmark()));
  Save(g, "dbgrid_rectangle");

  // Columns: select, toggle, extend over the visible columns.
  TDBGridEhSelectionCols* cols = s->Columns();
  cols->Select(g->Columns()->Items(1), false);
  EXPECT_EQ(s->SelectionType(), gstColumns);
  cols->ExtendToColumn(g->Columns()->Items(3));
  EXPECT_EQ(cols->Count(), 3);
  EXPECT_TRUE(s->CellIsSelected(2, TBookmark()));
  cols->ExtendToColumn(g->Columns()->Items(2));
  EXPECT_EQ(cols->Count(), 2);
  cols->ToggleColumn(g->Columns()->Items(1));
  cols->ToggleColumn(g->Columns()->Items(2));
  EXPECT_EQ(s->SelectionType(), gstNon);
  // Columns by Alt+clicks on titles (Ctrl toggles), everything by the
  // top-left cell.
  auto title = [&](int dataCol) {
    TRect t = g->CellBounds(g->DataColToGridCol(dataCol), 0);
    return TPoint{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
  };
  SimulateKeyDown(VK_MENU);
  TPoint t1 = title(1), t3 = title(3);
  ClickAt(g, t1.x, t1.y);
  SimulateKeyDown(VK_CONTROL);
  ClickAt(g, t3.x, t3.y);
  SimulateKeyUp(VK_CONTROL);
  SimulateKeyUp(VK_MENU);
  PumpVcl();
  EXPECT_EQ(s->SelectionType(), gstColumns);
  EXPECT_EQ(cols->Count(), 2);
  EXPECT_FALSE(s->CellIsSelected(2, TBookmark()));
  // The top-left cell drops a selection, or selects everything.
  TRect corner = g->CellBounds(0, 0);
  // Clicks apart, so that none of them is the second of a double click.
  auto apart = [] { std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50)); };
  ClickAt(g, corner.left + 3, corner.top + 3);
  EXPECT_EQ(s->SelectionType(), gstNon);
  apart();
  ClickAt(g, corner.left + 3, corner.top + 3);
  EXPECT_EQ(s->SelectionType(), gstAll);
  apart();
  ClickAt(g, corner.left + 3, corner.top + 3);
  EXPECT_EQ(s->SelectionType(), gstNon);
  // Everything: Ctrl+A, when select-all is among the grid's edit actions;
  // then Escape drops it.
  Press('A', SIM_CONTROL);
  EXPECT_EQ(s->SelectionType(), gstNon);
  g->EditActions = TDBGridEhEditActions{geaSelectAllEh};
  Press('A', SIM_CONTROL);
  EXPECT_EQ(s->SelectionType(), gstAll);
  EXPECT_TRUE(s->CellIsSelected(4, TBookmark()));
  Press(VK_ESCAPE);
  EXPECT_EQ(s->SelectionType(), gstNon);
  // A rectangle getter on no rectangle is an error.
  EXPECT_THROW(s->Rect()->RectLeftCol(), Exception);
  // The box of the selected records on screen, and deleting them.
  query->First();
  query->MoveBy(1);
  g->SelectedRows()->SetCurrentRowSelected(true);
  query->MoveBy(1);
  g->SelectedRows()->SetCurrentRowSelected(true);
  PumpVcl();
  const int top = g->TitleRowCount() + g->DataLink()->ActiveRecord() - 1;
  const TGridRect box = g->SelectedRows()->SelectionRect();
  EXPECT_EQ(box.Top, top);
  EXPECT_EQ(box.Bottom, top + 1);
  EXPECT_EQ(box.Left, g->IndicatorOffset());
  const int records = query->RecordCount();
  g->SelectedRows()->DeleteRecords();
  EXPECT_EQ(query->RecordCount(), records - 2);
  EXPECT_EQ(s->SelectionType(), gstNon);
}

TEST_F(DBGridEhTest, DraggingRowsPastTheDataScrollsUpToEightRecordsAStep) {
  for (int i = 10; i < 60; ++i)
    conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                  "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC1311261" + IntToStr(i) +
                  "00', '快餐收银', " + IntToStr(i) + ", '2013-11-26 11:" + IntToStr(i) + ":00', 2, '结账', 10, 1, 1, 7)");
  query->Close();
  query->Open();
  auto* g = ReportGrid(640, 220);
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  query->First();
  PumpVcl();
  const int top = g->TitleRowCount();
  // The indicator of a row shows the row-select cursor.
  const TRect indicator = g->CellBounds(0, top + 1);
  POINT p = ScreenPoint(g, indicator.left + 3, indicator.top + 3);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(GetCursor(), Screen->Cursors(RowSelectCursor(false)));
  const TRect firstRow = g->CellBounds(2, top);
  p = ScreenPoint(g, firstRow.left + 5, firstRow.top + 4);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_NE(GetCursor(), Screen->Cursors(RowSelectCursor(false)));
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  // Over the rows: the rows passed over are selected.
  const TRect fourth = g->CellBounds(2, top + 3);
  p = ScreenPoint(g, fourth.left + 5, fourth.top + 4);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->SelectedRows()->Count(), 4);
  EXPECT_EQ(query->RecNo(), 4);
  // Seven pixels below the rows: to the last shown row and one record on,
  // the timer slow.
  GridLayout l;
  g->CalcLayout(l);
  const int bottom = l.Vert.ScrollEnd;
  const int shown = g->DataRowsShown();
  p = ScreenPoint(g, fourth.left + 5, bottom + 6);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), shown + 1);
  EXPECT_EQ(g->AutoScrollInterval(), 200 - 7 * 15);
  // Far below: eight records a step at most.
  const int before = query->RecNo();
  p = ScreenPoint(g, fourth.left + 5, bottom + 80);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  const int step = query->RecNo() - before;
  EXPECT_GE(step, 8);
  EXPECT_EQ(step % 8, 0);
  EXPECT_EQ(g->AutoScrollInterval(), 0);
  PumpUntil([&] { return query->Eof(); });
  EXPECT_EQ(query->RecNo(), query->RecordCount());
  EXPECT_EQ(g->SelectedRows()->Count(), query->RecordCount());
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->AutoScrollInterval(), -1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(DBGridEhTest, DoubleClickOnATitleBorderFitsTheColumn) {
  auto* g = ReportGrid(640, 260);
  g->SetOptionsEh(g->OptionsEh() << dghDblClickOptimizeColWidth);
  g->OnDblClick = TNotifyEvent(&footers, &FooterLog::DblClick);
  TColumnEh* id = g->Columns()->Items(0);
  id->SetWidth(30);
  PumpVcl();
  // The widest order number, in the column's font.
  int widest = 0;
  g->Canvas()->SetFont(id->Font());
  for (query->First(); !query->Eof(); query->Next())
    widest = std::max(widest, MeasureTextWidth(g->Canvas(), query->FieldByName("OrderID")->AsString()));
  query->First();
  query->MoveBy(2);
  PumpVcl();
  const TRect title = g->CellBounds(g->DataColToGridCol(0), 0);
  POINT p = ScreenPoint(g, title.right, (title.top + title.bottom) / 2);
  SimulateDblClick(p.x, p.y);
  PumpVcl();
  EXPECT_GE(id->Width(), widest + 4);
  EXPECT_LE(id->Width(), widest + 40);
  EXPECT_EQ(footers.dblClicks, 0);
  // The walk over the records left the current one where it was.
  EXPECT_EQ(query->RecNo(), 3);
  // Fitted again, it stays; a double click inside the title is a double
  // click.
  const int fitted = id->Width();
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  const TRect again = g->CellBounds(g->DataColToGridCol(0), 0);
  p = ScreenPoint(g, again.right, (again.top + again.bottom) / 2);
  SimulateDblClick(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(id->Width(), fitted);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  p = ScreenPoint(g, again.left + 10, (again.top + again.bottom) / 2);
  SimulateDblClick(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(footers.dblClicks, 1);
  EXPECT_EQ(id->Width(), fitted);
}

TEST_F(DBGridEhTest, TracedColumnSizingFollowsTheMouse) {
  auto* g = ReportGrid(640, 260);
  g->SetOptionsEh(g->OptionsEh() << dghTraceColSizing);
  TColumnEh* table = g->Columns()->Items(1);
  const int before = table->Width();
  const TRect title = g->CellBounds(g->DataColToGridCol(1), 0);
  const int y = (title.top + title.bottom) / 2;
  POINT p = ScreenPoint(g, title.right, y);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  // The width changes with every move, not only on the release.
  for (int dx : {10, 25, 40}) {
    p = ScreenPoint(g, title.right + dx, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(table->Width(), before + dx) << dx;
  }
  // Narrower than the column itself: one pixel.
  p = ScreenPoint(g, title.left - 30, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(table->Width(), 1);
  p = ScreenPoint(g, title.right + 20, y);
  SimulateMouseMove(p.x, p.y);
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(table->Width(), before + 20);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  EXPECT_EQ(g->MouseState(), gsNormalEh);
}

TEST_F(DBGridEhTest, TracedSizingOfFittedColumnsLeavesTheOthersAPixel) {
  auto* g = ReportGrid(640, 260);
  g->SetOptionsEh(g->OptionsEh() << dghTraceColSizing);
  g->SetAutoFitColWidths(true);
  PumpVcl();
  TColumnEh* table = g->Columns()->Items(1);
  const TRect title = g->CellBounds(g->DataColToGridCol(1), 0);
  const int y = (title.top + title.bottom) / 2;
  POINT p = ScreenPoint(g, title.right, y);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  p = ScreenPoint(g, title.right + 20, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  const int grown = table->Width();
  EXPECT_GT(grown, title.right - title.left);
  // To the grid's right edge: the three columns to the right would vanish.
  p = ScreenPoint(g, g->ClientWidth() - 2, y);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(table->Width(), grown);
  for (int i = 2; i < g->Columns()->Count(); ++i) EXPECT_GE(g->Columns()->Items(i)->Width(), 1) << i;
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(table->Width(), grown);
}

// Scaling is the form's to start: it is protected in every control.
struct ScalableGrid : TDBGridEh {
  using TDBGridEh::TDBGridEh;
  using TDBGridEh::ChangeScale;
};

TEST_F(DBGridEhTest, ScalingScalesFontsWidthsAndRows) {
  auto* g = ReportGrid<ScalableGrid>(640, 260);
  g->Font()->SetSize(9);
  g->TitleFont()->SetSize(12);
  g->FooterFont()->SetSize(9);
  g->Columns()->Items(1)->Font()->SetSize(10);
  g->SetRowHeight(20);
  PumpVcl();
  std::vector<int> widths;
  for (int i = 0; i < g->Columns()->Count(); ++i) widths.push_back(g->Columns()->Items(i)->Width());
  const int rowBefore = g->RowHeights(g->TitleRowCount());
  g->ChangeScale(3, 2);
  EXPECT_EQ(g->Font()->Size(), 14);
  EXPECT_EQ(g->TitleFont()->Size(), 18);
  EXPECT_EQ(g->FooterFont()->Size(), 14);
  EXPECT_EQ(g->Columns()->Items(1)->Font()->Size(), 15);
  // A column without a font of its own follows the grid's.
  EXPECT_EQ(g->Columns()->Items(0)->Font()->Size(), 14);
  EXPECT_EQ(g->RowHeight(), 30);
  EXPECT_GT(g->RowHeights(g->TitleRowCount()), rowBefore);
  // Each width is the step of the scaled running total: no drift.
  int sum = 0, scaledSum = 0;
  for (int i = 0; i < g->Columns()->Count(); ++i) {
    sum += widths[static_cast<size_t>(i)];
    scaledSum += g->Columns()->Items(i)->Width();
    EXPECT_EQ(scaledSum, MulDiv(sum, 3, 2)) << i;
  }
  // Equal factors change nothing.
  g->ChangeScale(4, 4);
  EXPECT_EQ(g->Font()->Size(), 14);
  EXPECT_EQ(g->Columns()->Items(0)->Width(), MulDiv(widths[0], 3, 2));
}

TEST_F(DBGridEhTest, FrozenColumnWiderThanTheGridCanBeNarrowed) {
  // A frozen column's border sizes it and shows the split cursor.
  {
    auto* g = ReportGrid(640, 200);
    g->SetFrozenCols(1);
    TColumnEh* id = g->Columns()->Items(0);
    PumpVcl();
    const int before = id->Width();
    const TRect title = g->CellBounds(g->DataColToGridCol(0), 0);
    const int y = (title.top + title.bottom) / 2;
    POINT p = ScreenPoint(g, title.right, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHSplit));
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    p = ScreenPoint(g, title.right + 30, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    // Until the release only the dotted line moves.
    EXPECT_EQ(id->Width(), before);
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(id->Width(), before + 30);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    delete g;
  }
  for (bool trace : {false, true}) {
    auto* g = ReportGrid(300, 200);
    if (trace) g->SetOptionsEh(g->OptionsEh() << dghTraceColSizing);
    g->SetFrozenCols(1);
    TColumnEh* id = g->Columns()->Items(0);
    id->SetWidth(400);
    PumpVcl();
    const TRect title = g->CellBounds(g->DataColToGridCol(0), 0);
    const int y = (title.top + title.bottom) / 2;
    // The border is past the right edge: the edge itself takes the press.
    POINT p = ScreenPoint(g, g->ClientWidth() - 1, y);
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    p = ScreenPoint(g, 150, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    EXPECT_NEAR(id->Width(), 150 - title.left, 2) << trace;
    delete g;
  }
}

TEST_F(DBGridEhTest, ParentFontAndColourReachTitlesAndFooters) {
  auto* g = Make<TDBGridEh>(10, 10, 400, 200);
  g->SetDataSource(source);
  g->SetFooterRowCount(1);
  PumpVcl();
  ASSERT_TRUE(g->ParentFont());
  form->Font()->SetSize(15);
  PumpVcl();
  EXPECT_EQ(g->Font()->Size(), 15);
  EXPECT_EQ(g->TitleFont()->Size(), 15);
  EXPECT_EQ(g->FooterFont()->Size(), 15);
  EXPECT_TRUE(g->ParentFont());
  // The grid's font reaches its columns and the height of its rows.
  const int rowHeight = g->RowHeights(g->TitleRowCount());
  form->Font()->SetSize(24);
  PumpVcl();
  EXPECT_EQ(g->Columns()->Count() > 0 ? g->Columns()->Items(0)->Font()->Size() : 24, 24);
  EXPECT_GT(g->RowHeights(g->TitleRowCount()), rowHeight);
  // Its own font too.
  g->Font()->SetSize(9);
  PumpVcl();
  EXPECT_LT(g->RowHeights(g->TitleRowCount()), rowHeight + 1);
  // A title font of its own ends the parent font.
  g->TitleFont()->SetSize(20);
  EXPECT_FALSE(g->ParentFont());
  form->Font()->SetSize(9);
  EXPECT_EQ(g->TitleFont()->Size(), 20);
  // With the parent's colour the footers take it too.
  g->SetParentColor(true);
  form->SetColor(clYellow);
  PumpVcl();
  EXPECT_EQ(g->FooterColor(), clYellow);
}

// New system colours reach the grid through its form: the button pictures
// drawn in the old ones are dropped, to be drawn again.
TEST_F(DBGridEhTest, ASystemColourChangeDropsTheButtonPictures) {
  Paint(ReportGrid());
  ButtonsBitmapCache().LookupButtonPicture(ButtonBitmapKey{16, 17, bkDropDownEh});
  ASSERT_GT(ButtonsBitmapCache().Count(), 0);
  SendMessage(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ButtonsBitmapCache().Count(), 0);
}

TEST_F(DBGridEhTest, DraggedRowHeightBecomesEveryDataRowsHeight) {
  auto* g = ReportGrid(640, 260);
  const int top = g->TitleRowCount();
  const int before = g->RowHeights(top);
  // Drags the lower border of a grid cell down by Dy, clicks apart.
  auto dragBorder = [&](int Col, int Row, int Dx, int Dy) {
    const TRect r = g->CellBounds(Col, Row);
    const POINT a = ScreenPoint(g, r.left + Dx, r.bottom), b = ScreenPoint(g, r.left + Dx, r.bottom + Dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    SimulateDrag(a.x, a.y, b.x, b.y, 4);
    PumpVcl();
  };
  // Not without RowSizingAllowed.
  dragBorder(0, top, 4, 8);
  EXPECT_EQ(g->RowHeights(top), before);
  g->SetRowSizingAllowed(true);
  dragBorder(0, top, 4, 8);
  EXPECT_EQ(g->RowHeights(top), before + 8);
  EXPECT_EQ(g->RowHeights(top + 3), before + 8);
  EXPECT_GT(g->RowHeight(), 0);
  // Over a data cell's border nothing is sized, nor over a frozen data
  // column's.
  dragBorder(2, top + 1, 20, 10);
  EXPECT_EQ(g->RowHeights(top + 1), before + 8);
  g->SetFrozenCols(1);
  PumpVcl();
  dragBorder(1, top + 1, 20, 10);
  EXPECT_EQ(g->RowHeights(top + 1), before + 8);
}

TEST_F(DBGridEhTest, FieldsListAndFocusByField) {
  auto* g = ReportGrid(640, 260);
  std::vector<TField*> fields;
  g->ListDataSetFields(fields);
  ASSERT_EQ(fields.size(), static_cast<size_t>(query->Fields()->Count()));
  EXPECT_EQ(fields[4], query->FieldByName("SumTotal"));
  // The columns of a field become current; a field no column shows moves
  // nothing.
  g->FocusFieldColumn(query->FieldByName("CustomHumans"));
  EXPECT_EQ(g->SelectedIndex(), 3);
  g->FocusFieldColumn(query->FieldByName("OrderState"));
  EXPECT_EQ(g->SelectedIndex(), 3);
  auto* bare = Make<TDBGridEh>(10, 280, 200, 100);
  fields.clear();
  bare->ListDataSetFields(fields);
  EXPECT_TRUE(fields.empty());
  EXPECT_EQ(bare->CurrentField(), nullptr);
}

TEST_F(DBGridEhTest, DraggingInASingleSelectGridMovesTheRecord) {
  auto* g = ReportGrid(640, 180);
  query->First();
  PumpVcl();
  const int top = g->TitleRowCount();
  const TRect first = g->CellBounds(2, top), fourth = g->CellBounds(2, top + 3);
  POINT p = ScreenPoint(g, first.left + 5, first.top + 4);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  p = ScreenPoint(g, fourth.left + 5, fourth.top + 4);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), 4);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  // Below the rows the records scroll by until the last.
  GridLayout l;
  g->CalcLayout(l);
  p = ScreenPoint(g, fourth.left + 5, l.Vert.ScrollEnd + 20);
  SimulateMouseMove(p.x, p.y);
  PumpUntil([&] { return query->Eof(); });
  EXPECT_EQ(query->RecNo(), query->RecordCount());
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->AutoScrollInterval(), -1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // A plain move afterwards moves nothing.
  const int at = query->RecNo();
  p = ScreenPoint(g, first.left + 5, first.top + 4);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), at);
}

namespace {
// A list that takes records dragged from the grid.
struct DropLog : TObject {
  TObject* source = nullptr;
  int drops = 0;
  void Over(TObject*, TObject* Source, int, int, TDragState, bool& Accept) { Accept = Source == source; }
  void Drop(TObject*, TObject*, int, int) { ++drops; }
};
}  // namespace

TEST_F(DBGridEhTest, SelectedRecordsDragWithTheGridsDragCursor) {
  auto* g = ReportGrid(500, 260);
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  EXPECT_EQ(g->DragCursor, crDrag);
  g->DragCursor = crHandPoint;
  g->SetDragMode(dmAutomatic);
  auto* list = Make<TListBox>(530, 10, 120, 200);
  DropLog drops;
  drops.source = g;
  list->OnDragOver = TDragOverEvent(&drops, &DropLog::Over);
  list->OnDragDrop = TDragDropEvent(&drops, &DropLog::Drop);
  query->First();
  PumpVcl();
  auto rowAt = [&](int dataRow) {
    const TRect r = g->CellBounds(2, g->TitleRowCount() + dataRow);
    return ScreenPoint(g, r.left + 5, r.top + 4);
  };
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50)); };
  // Presses on records still select them in a grid dragged automatically.
  for (int row : {1, 2}) {
    SimulateKeyDown(VK_CONTROL);
    const POINT p = rowAt(row);
    SimulateClick(p.x, p.y);
    SimulateKeyUp(VK_CONTROL);
    PumpVcl();
    pause();
  }
  ASSERT_EQ(g->SelectedRows()->Count(), 2);
  EXPECT_EQ(DragControl(), nullptr);
  // A press on a selected record and a move drag the selection, showing the
  // grid's drag cursor over a list that takes it.
  POINT p = rowAt(1);
  const POINT over = ScreenPoint(list, 30, 40);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  SimulateMouseMove(p.x + 1, p.y);
  PumpVcl();
  EXPECT_EQ(DragControl(), g);
  SimulateMouseMove(over.x, over.y);
  PumpVcl();
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  SimulateMouseUp(over.x, over.y);
  PumpVcl();
  EXPECT_EQ(drops.drops, 1);
  EXPECT_EQ(DragControl(), nullptr);
  EXPECT_EQ(g->SelectedRows()->Count(), 2);
  // A press on a selected record released without a move: Ctrl drops that
  // record, a plain one the whole selection.
  pause();
  p = rowAt(2);
  SimulateKeyDown(VK_CONTROL);
  SimulateClick(p.x, p.y);
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_EQ(g->SelectedRows()->Count(), 1);
  pause();
  p = rowAt(1);
  SimulateClick(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  EXPECT_EQ(drops.drops, 1);
  EXPECT_EQ(g->DragMode(), dmAutomatic);
}

TEST_F(DBGridEhTest, ToolTipsShowCutTexts) {
  auto* g = ReportGrid();
  TColumnEh* time = g->Columns()->Items(2);
  time->SetToolTips(true);
  query->First();
  PumpVcl();
  TRect r = g->CellBounds(3, g->TitleRowCount());
  String text;
  TRect cell;
  // Wide enough: no tip.
  EXPECT_FALSE(g->CellHintInfo(r.left + 3, r.top + 3, text, cell));
  time->SetWidth(40);
  PumpVcl();
  r = g->CellBounds(3, g->TitleRowCount());
  ASSERT_TRUE(g->CellHintInfo(r.left + 3, r.top + 3, text, cell));
  EXPECT_EQ(text, query->FieldByName("BeginDatetime")->DisplayText());
  EXPECT_EQ(cell, r);
  // Titles and footers only with their own switch.
  TRect t = g->CellBounds(3, 0);
  time->Title()->SetCaption("一个很长很长的开单时间标题");
  EXPECT_FALSE(g->CellHintInfo(t.left + 3, t.top + 3, text, cell));
  time->Title()->SetToolTips(true);
  EXPECT_TRUE(g->CellHintInfo(t.left + 3, t.top + 3, text, cell));
  EXPECT_EQ(text, "一个很长很长的开单时间标题");
  // A footer whose sum does not fit.
  TColumnEh* money = g->Columns()->Items(4);
  money->SetWidth(30);
  PumpVcl();
  TRect ft = g->CellBounds(5, g->RowCount());
  EXPECT_FALSE(g->CellHintInfo(ft.left + 3, ft.top + 3, text, cell));
  money->Footer()->SetToolTips(true);
  ASSERT_TRUE(g->CellHintInfo(ft.left + 3, ft.top + 3, text, cell));
  EXPECT_EQ(text, g->FooterText(0, money));
  // The hint message fills the hint information.
  THintInfo info;
  info.CursorPos = TPoint{r.left + 3, r.top + 3};
  g->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintStr, query->FieldByName("BeginDatetime")->DisplayText());
  // A title's own hint (its short part) comes instead of the tool tip.
  time->Title()->SetHint("开单的时间|开单时间的详细说明");
  THintInfo title;
  title.CursorPos = TPoint{t.left + 3, t.top + 3};
  g->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&title));
  EXPECT_EQ(title.HintStr, "开单的时间");
  EXPECT_EQ(title.CursorRect, t);
}

// A report grid as the report windows' form files hold it.
TEST_F(DBGridEhTest, ReportGridFromAFormFile) {
  const char* text = R"(object frmReport: TForm
  Left = 10
  Top = 10
  Width = 620
  Height = 300
  Caption = 'Report'
  object dsOrders: TDataSource
  end
  object dbgOrders: TDBGridEh
    Left = 4
    Top = 4
    Width = 600
    Height = 250
    DataSource = dsOrders
    EvenRowColor = 15851156
    Flat = False
    FooterColor = clYellow
    FooterFont.Color = clBlack
    FooterFont.Height = -13
    FooterFont.Name = #23435#20307
    FooterRowCount = 1
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
    ReadOnly = True
    SumList.Active = True
    TitleFont.Height = -13
    Columns = <
      item
        EditButtons = <>
        FieldName = 'OrderID'
        Footer.FieldName = 'AR'
        Footer.ValueType = fvtStaticText
        Footers = <>
        Title.Alignment = taCenter
        Title.Caption = #21333#21495
        Width = 114
      end
      item
        EditButtons = <>
        FieldName = 'SumTotal'
        Footer.ValueType = fvtSum
        Footers = <>
        Title.Alignment = taCenter
        Width = 90
      end>
  end
end
)";
  auto* g = FormFromText<TDBGridEh>(text, "dbgOrders");
  ASSERT_NE(g, nullptr);
  auto* ds = dynamic_cast<TDataSource*>(form->FindComponent("dsOrders"));
  ASSERT_NE(ds, nullptr);
  ds->SetDataSet(query);
  g->OnGetFooterParams = TGetFooterParamsEventEh(&footers, &FooterLog::GetFooterParams);
  form->Show();
  PumpVcl();
  ASSERT_EQ(g->Columns()->Count(), 2);
  EXPECT_TRUE(g->Columns()->IsCustomized());
  TColumnEh* id = g->Columns()->Items(0);
  EXPECT_EQ(id->Title()->Caption(), "单号");
  EXPECT_EQ(id->Width(), 114);
  EXPECT_EQ(id->Footer()->ValueType(), fvtStaticText);
  EXPECT_EQ(id->EditButtons()->Count(), 0);
  EXPECT_TRUE(g->SumList()->Active());
  EXPECT_EQ(g->EvenRowColor(), static_cast<TColor>(15851156));
  EXPECT_TRUE(g->Options().Contains(dgRowSelect));
  Paint(g);
  // No display format: the money column's sum in the currency format, exact.
  EXPECT_EQ(g->FooterText(0, g->Columns()->Items(1)),
            CurrToStrF(SqlSum("SumTotal"), ffCurrency, FormatSettings.CurrencyDecimals));
  EXPECT_EQ(footers.texts["OrderID"], "订单数:12笔");
  // Written back, the columns keep what was read.
  const String written = WriteComponentText(g);
  EXPECT_NE(written.find("FieldName = 'SumTotal'"), String::npos);
  EXPECT_NE(written.find("ValueType = fvtSum"), String::npos);
}

TEST_F(DBGridEhTest, CellValuesOfListAndCheckBoxColumns) {
  auto* g = Make<TDBGridEh>(10, 10, 600, 220);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  auto add = [&](const char* field) {
    TColumnEh* c = g->Columns()->Add();
    c->SetFieldName(field);
    return c;
  };
  TColumnEh* state = add("OrderState");
  TColumnEh* table = add("TableName6");
  TColumnEh* heads = add("CustomHumans");
  g->SetDataSource(source);
  query->First();
  PumpVcl();
  // Key list codes shown as pick-list texts.
  state->KeyList()->SetText("结账\n挂单");
  state->PickList()->SetText("已结\n未结");
  EXPECT_EQ(state->ColumnKind(), ckKeyPickList);
  EXPECT_EQ(state->GetDisplayedText(), "已结");
  query->Edit();
  query->FieldByName("OrderState")->SetAsString("作废");
  EXPECT_EQ(state->GetDisplayedText(), "");
  state->SetNotInKeyListIndex(0);
  EXPECT_EQ(state->GetDisplayedText(), "已结");
  query->Cancel();
  // Stepping a key list: a step of 2 goes forward, -2 backward.
  state->StepValue(2);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "挂单");
  state->StepValue(2);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "结账");
  state->StepValue(-2);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "挂单");
  query->Cancel();

  // Check boxes on a text field: "结账" or "T" checked, "挂单" unchecked, others grayed.
  state->PickList()->Clear();
  state->KeyList()->SetText("结账;T\n挂单");
  state->SetCheckboxes(true);
  struct Case {
    const char* text;
    TCheckBoxState want;
  } cases[] = {{"结账", cbChecked}, {"t", cbChecked}, {"挂单", cbUnchecked}, {"X", cbGrayed}};
  query->Edit();
  for (const Case& k : cases) {
    query->FieldByName("OrderState")->SetAsString(k.text);
    EXPECT_EQ(state->CheckboxState(), k.want) << k.text;
  }
  state->SetCheckboxState(cbChecked);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "结账");
  state->StepValue(1);
  EXPECT_EQ(state->CheckboxState(), cbUnchecked);
  query->Cancel();
  // Space on the current check-box cell steps it.
  g->SetSelectedIndex(0);
  g->SetFocus();
  PumpVcl();
  SimulateKey(VK_SPACE);
  PumpVcl();
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "挂单");
  query->Cancel();
  // A click on a row's check box moves there and steps it; a press on it
  // released over another cell steps nothing.
  query->MoveBy(1);
  const TCheckBoxState second = state->CheckboxState();
  query->First();
  PumpVcl();
  const TRect box = g->CellBounds(g->DataColToGridCol(0), g->TopDataOffset() + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickAt(g, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  EXPECT_EQ(query->RecNo(), 2);
  EXPECT_NE(state->CheckboxState(), second);
  query->Cancel();
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  POINT from = ScreenPoint(g, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  POINT to = ScreenPoint(g, box.right + 30, (box.top + box.bottom) / 2);
  SimulateMouseDown(from.x, from.y);
  SimulateMouseMove(to.x, to.y);
  SimulateMouseUp(to.x, to.y);
  PumpVcl();
  EXPECT_EQ(state->CheckboxState(), second);
  EXPECT_EQ(query->State(), dsBrowse);
  // A column that steps on double clicks takes one step for a double click
  // and none for a click.
  state->SetDblClickNextVal(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  ClickAt(g, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  EXPECT_EQ(state->CheckboxState(), second);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  SimulateDblClick(from.x, from.y);
  PumpVcl();
  EXPECT_NE(state->CheckboxState(), second);
  query->Cancel();
  state->SetDblClickNextVal(false);

  // A pick list wraps at its ends without the column's write handler.
  struct Writes : TObject {
    int count = 0;
    void Update(TObject*, String&, Variant&, bool&, bool&) { ++count; }
  } writes;
  table->OnUpdateData = TColumnEhUpdateDataEvent(&writes, &Writes::Update);
  table->PickList()->SetText("A01\n快餐收银\nB12");
  EXPECT_EQ(table->ColumnKind(), ckPickList);
  table->StepValue(1);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "B12");
  EXPECT_EQ(writes.count, 1);
  table->StepValue(1);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A01");
  EXPECT_EQ(writes.count, 1);
  table->StepValue(-1);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "B12");
  query->Cancel();
  // Numbers step by the increment; a null value starts from nothing.
  query->Edit();
  query->FieldByName("CustomHumans")->Clear();
  heads->StepValue(5);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 5);
  query->FieldByName("CustomHumans")->Clear();
  heads->StepValue(-5);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), -5);
  query->Cancel();
  // Without changes allowed, or in a read-only grid, nothing changes.
  g->AllowedOperations.Exclude(alopUpdateEh);
  EXPECT_FALSE(heads->CanEditValue(false));
  g->AllowedOperations.Include(alopUpdateEh);
  EXPECT_TRUE(heads->CanEditValue(false));
  g->SetReadOnly(true);
  EXPECT_FALSE(heads->CanEditValue(false));
  const int before = query->FieldByName("CustomHumans")->AsInteger();
  heads->StepValue(1);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), before);
  EXPECT_EQ(query->State(), dsBrowse);
  Paint(static_cast<TDBGridEh*>(g));
  Save(g, "dbgrid_checkbox");
}

TEST_F(DBGridEhTest, LayoutHoldsPairAndDeferredRebuildsQueueOnce) {
  auto* g = ReportGrid();
  // A hold defers the rebuild until it is released.
  g->HoldLayout();
  g->SetFooterRowCount(2);
  EXPECT_EQ(g->ContraRowCount(), 1);
  g->ReleaseLayout();
  EXPECT_EQ(g->ContraRowCount(), 2);
  EXPECT_FALSE(g->LayoutHeld());
  // Releasing more than was taken does nothing.
  g->ReleaseLayout();
  g->DropLayoutHold();
  EXPECT_TRUE(g->TryHoldLayout());
  g->DropLayoutHold();
  // Two deferred rebuilds: one message.
  g->HoldLayout();
  g->DeferLayoutRebuild();
  g->DeferLayoutRebuild();
  EXPECT_FALSE(g->LayoutHeld());
  EXPECT_TRUE(g->LayoutQueued());
  MSG m;
  int queued = 0;
  while (PeekMessage(&m, g->Handle(), WM_USER + 100, WM_USER + 100, PM_REMOVE)) ++queued;
  EXPECT_EQ(queued, 1);
  PostMessage(g->Handle(), WM_USER + 100, 0, 0);
  PumpVcl();
  EXPECT_FALSE(g->LayoutQueued());
  EXPECT_TRUE(g->TryHoldLayout());
  g->DropLayoutHold();
  // An update hold keeps layouts from starting; releasing more than was
  // taken stays at zero.
  g->HoldUpdates();
  EXPECT_FALSE(g->TryHoldLayout());
  g->ReleaseUpdates();
  g->ReleaseUpdates();
  EXPECT_FALSE(g->UpdatesHeld());
  EXPECT_TRUE(g->TryHoldLayout());
  g->DropLayoutHold();
  // The grid draws by the default style until given another; no style
  // means the default again, and a style that goes is forgotten.
  EXPECT_EQ(g->Style(), DefaultStyle());
  EXPECT_TRUE(DefaultStyle()->HasGrid(g));
  auto* other = ReportGrid();
  {
    TDBGridEhStyle own;
    g->AttachStyle(&own);
    EXPECT_TRUE(own.HasGrid(g));
    EXPECT_FALSE(DefaultStyle()->HasGrid(g));
    g->AttachStyle(nullptr);
    EXPECT_EQ(g->Style(), DefaultStyle());
    EXPECT_FALSE(own.HasGrid(g));
    // Two grids on the style; the one that registered last goes first.
    g->AttachStyle(&own);
    other->AttachStyle(&own);
    delete other;
  }
  EXPECT_EQ(g->Style(), nullptr);
  g->UseDefaultStyle();
  EXPECT_EQ(g->Style(), DefaultStyle());
}

TEST_F(DBGridEhTest, FilterListsAndStoredColumnSettings) {
  auto* g = ReportGrid();
  TColumnEh* table = g->Columns()->Items(1);
  // The filter's lists come from its list dataset, once per activation.
  auto* tables = new TADOQuery(owner.get());
  tables->SetConnection(conn);
  tables->SQL()->SetText("select distinct TableName6, OrderState from OrderInfo order by TableName6");
  auto* tablesSource = new TDataSource(owner.get());
  tablesSource->SetDataSet(tables);
  TSTColumnFilterEh* f = table->STFilter();
  f->SetListField("TableName6");
  f->SetKeyField("OrderState");
  f->SetListSource(tablesSource);
  EXPECT_EQ(f->DisplayList()->Count(), 0);
  tables->Open();
  const int n = f->DisplayList()->Count();
  ASSERT_GT(n, 0);
  EXPECT_EQ(f->Keys()->Count(), n);
  tables->Close();
  tables->Open();
  EXPECT_EQ(f->DisplayList()->Count(), n);
  EXPECT_EQ(f->CurrentDataField(), "TableName6");
  EXPECT_EQ(f->CurrentListDataSet(), tables);
  EXPECT_TRUE(f->KeyValues().IsNull());
  // The grid's switch and the column filter stream.
  g->STFilter()->SetVisible(true);
  const String written = WriteComponentText(g);
  EXPECT_NE(written.find("STFilter.Visible = True"), String::npos);
  EXPECT_NE(written.find("STFilter.ListField = 'TableName6'"), String::npos);

  // Stored column order and widths are read through the interceptors.
  TClass orderClass = ReadInterceptorFor(classid(TDBGridColumnsEh));
  TClass widthClass = ReadInterceptorFor(classid(TColumnEh));
  ASSERT_NE(orderClass, nullptr);
  ASSERT_NE(widthClass, nullptr);
  EXPECT_EQ(orderClass, classid(TColumnsEhPropertyInterceptor));
  EXPECT_EQ(widthClass, classid(TColumnEhPropertyInterceptor));
  auto order = std::make_unique<TColumnsEhPropertyInterceptor>(g->Columns());
  EXPECT_EQ(GetStrProp(order.get(), "ColumnsIndex"),
            "\"OrderID\",\"TableName6\",\"BeginDatetime\",\"CustomHumans\",\"SumTotal\"");
  SetStrProp(order.get(), "ColumnsIndex", "\"SumTotal\",\"Nothing\",\"OrderID\"");
  EXPECT_EQ(g->Columns()->Items(0)->FieldName(), "SumTotal");
  EXPECT_EQ(g->Columns()->Items(2)->FieldName(), "OrderID");
  auto width = std::make_unique<TColumnEhPropertyInterceptor>(g->Columns()->Items(0));
  SetOrdProp(width.get(), "Width", 77);
  EXPECT_EQ(g->Columns()->Items(0)->Width(), 77);
}

TEST_F(DBGridEhTest, ScrollBarSettings) {
  auto* g = ReportGrid(640, 200);
  TVertDBGridEhScrollBar* v = g->VertScrollBar();
  const int withBar = g->ClientWidth();
  v->SetVisible(false);
  EXPECT_EQ(v->VisibleMode(), sbNeverShowEh);
  PumpVcl();
  EXPECT_GT(g->ClientWidth(), withBar);
  v->SetVisibleMode(sbAlwaysShowEh);
  v->SetVisible(true);
  EXPECT_EQ(v->VisibleMode(), sbAutoShowEh);
  PumpVcl();
  EXPECT_EQ(g->ClientWidth(), withBar);
  // The vertical bar is stored by its mode alone.
  v->SetVisible(false);
  const String written = WriteComponentText(g);
  EXPECT_NE(written.find("VertScrollBar.VisibleMode = sbNeverShowEh"), String::npos);
  EXPECT_EQ(written.find("VertScrollBar.Visible ="), String::npos);
  v->SetVisible(true);
  // Dragging the thumb moves the records only with tracking on.
  query->First();
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 8), 0);
  EXPECT_EQ(query->RecNo(), 1);
  v->Tracking = true;
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 8), 0);
  EXPECT_EQ(query->RecNo(), 8);
  // Tracking moves by the distance from the current record.
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  EXPECT_EQ(query->RecNo(), 5);
  // The release that ends a tracked drag leaves the record where it is;
  // a later release without tracking moves again.
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9), 0);
  EXPECT_EQ(query->RecNo(), 5);
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9), 0);
  EXPECT_EQ(query->RecNo(), 9);
  // At or beyond the record count the thumb takes the last record.
  g->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, query->RecordCount() + 3), 0);
  EXPECT_TRUE(query->Eof() || query->RecNo() == query->RecordCount());
  // And the columns likewise with the horizontal bar's tracking.
  for (int i = 0; i < g->Columns()->Count(); ++i) g->Columns()->Items(i)->SetWidth(200);
  PumpVcl();
  const int left = g->FirstScrollCol();
  g->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  EXPECT_EQ(g->FirstScrollCol(), left);
  g->HorzScrollBar()->Tracking = true;
  g->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  EXPECT_GT(g->FirstScrollCol(), left);
}

TEST_F(DBGridEhTest, IncrementalSearchInTheCurrentColumn) {
  auto* g = SearchGrid();
  // Typing finds the first record that starts with the text, any case; the
  // search text takes the data's case.
  SimulateText("kc1311261");
  PumpVcl();
  EXPECT_TRUE(g->Searching());
  EXPECT_EQ(g->SearchText(), "KC1311261");
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC131126113005");
  // A character nothing matches is dropped; Backspace takes one back.
  SimulateText("9");
  PumpVcl();
  EXPECT_EQ(g->SearchText(), "KC1311261");
  SimulateText("8");
  PumpVcl();
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC131126183012");
  Paint(g);
  Save(g, "dbgrid_incsearch");
  ComposeScreen();
  TRect r = g->CellBounds(1, g->TitleRowCount() + g->DataLink()->ActiveRecord());
  POINT p = ScreenPoint(g, r.left + 1, r.bottom - 2);
  EXPECT_EQ(GetScreenPixel(p.x, p.y), Rgb(clYellow));
  Press(VK_BACK);
  EXPECT_EQ(g->SearchText(), "KC1311261");
  // Ctrl+Enter goes to the next match (none after the last record),
  // Ctrl+Shift+Enter to the previous one; Esc ends the search.
  Press(VK_RETURN, SIM_CONTROL);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC131126183012");
  Press(VK_RETURN, SIM_CONTROL | SIM_SHIFT);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC131126121540");
  EXPECT_TRUE(g->Searching());
  Press(VK_ESCAPE);
  EXPECT_FALSE(g->Searching());
  EXPECT_EQ(g->SearchText(), "");
  // Ctrl+F starts an open-ended search; a second Ctrl+F ends it and goes to
  // the find dialog (closed here with Escape).
  Press('F', SIM_CONTROL);
  EXPECT_TRUE(g->Searching());
  bool dialogShown = false;
  Later close([&] {
    dialogShown = DBGridEhFindDlg() && DBGridEhFindDlg()->Visible();
    Press(VK_ESCAPE);
  });
  Press('F', SIM_CONTROL);
  EXPECT_TRUE(dialogShown);
  EXPECT_FALSE(g->Searching());
  // Moving to another record ends the search.
  SimulateText("KC13112609");
  PumpVcl();
  EXPECT_TRUE(g->Searching());
  Press(VK_DOWN);
  EXPECT_FALSE(g->Searching());
}

// A search started by Ctrl+F has no pause that ends it; one started by
// typing ends after the default pause.
TEST_F(DBGridEhTest, TypingKeepsTheSearchKeysOpenEndedSearch) {
  auto* g = SearchGrid();
  const int savedPause = IncSearchTimeOut;
  IncSearchTimeOut = 150;
  struct Restore {
    int pause;
    ~Restore() { IncSearchTimeOut = pause; }
  } restore{savedPause};
  Press('F', SIM_CONTROL);
  SimulateText("kc1311261");
  PumpVcl();
  ASSERT_EQ(g->SearchText(), "KC1311261");
  // Well past the default pause the search still runs.
  WaitPumping(4 * IncSearchTimeOut);
  EXPECT_TRUE(g->Searching());
  EXPECT_EQ(g->SearchText(), "KC1311261");
  Press(VK_ESCAPE);
  ASSERT_FALSE(g->Searching());
  SimulateText("kc");
  PumpVcl();
  EXPECT_TRUE(PumpUntil([&] { return !g->Searching(); }));
  EXPECT_EQ(g->SearchText(), "");
  // Without the find dialog the key pressed during a typed search makes it
  // open-ended, from the first record.
  g->SetOptionsEh(g->OptionsEh() - TDBGridEhOptions{dghDialogFind});
  query->Last();
  PumpVcl();
  SimulateText("kc1311261");
  PumpVcl();
  ASSERT_TRUE(g->Searching());
  Press('F', SIM_CONTROL);
  WaitPumping(4 * IncSearchTimeOut);
  EXPECT_TRUE(g->Searching());
  EXPECT_EQ(g->SearchText(), "KC1311261");
}

namespace {
// The x of the first pixel column of a cell (within its rows) that differs
// from the cell's colour at its top left corner, and the first and last x
// of the search colour along its lowest row; -1 when there is none.
struct CellInk {
  int firstInk = -1, firstMark = -1, lastMark = -1;
};
CellInk ReadCell(TControl* g, const TRect& r) {
  ComposeScreen();
  auto at = [&](int x, int y) {
    const TPoint p = g->ClientToScreen(TPoint{x, y});
    return GetScreenPixel(p.x, p.y);
  };
  CellInk ink;
  const COLORREF bg = at(r.left + 1, r.top + 1);
  for (int x = r.left + 1; x < r.right - 1 && ink.firstInk < 0; ++x)
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      if (at(x, y) != bg) {
        ink.firstInk = x;
        break;
      }
  for (int x = r.left; x < r.right; ++x)
    if (at(x, r.bottom - 2) == Rgb(clYellow)) {
      if (ink.firstMark < 0) ink.firstMark = x;
      ink.lastMark = x;
    }
  return ink;
}
}  // namespace

// The search colours lie over the beginning of the cell's text whichever
// way the column aligns it.
TEST_F(DBGridEhTest, SearchMarkSitsOverTheStartOfTheCellsText) {
  auto* g = ReportGrid(640, 260);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  g->SetOptionsEh(g->OptionsEh() + TDBGridEhOptions{dghIncSearch});
  g->SetReadOnly(true);
  TColumnEh* id = g->Columns()->Items(0);
  id->SetWidth(260);
  struct Case {
    TAlignment alignment;
    const char* picture;
  } cases[] = {{taLeftJustify, nullptr}, {taCenter, "dbgrid_incsearch_centred"}, {taRightJustify, nullptr}};
  for (const Case& c : cases) {
    id->SetAlignment(c.alignment);
    g->SetSelectedIndex(0);
    g->SetFocus();
    query->First();
    PumpVcl();
    Paint(g);
    const TRect r = g->CellBounds(g->DataColToGridCol(0), g->TitleRowCount() + g->DataLink()->ActiveRecord());
    const CellInk plain = ReadCell(g, r);
    ASSERT_GE(plain.firstInk, 0) << c.alignment;
    SimulateText("kc1311");
    PumpVcl();
    ASSERT_EQ(g->SearchText(), "KC1311") << c.alignment;
    Paint(g);
    if (c.picture) Save(g, c.picture);
    const CellInk marked = ReadCell(g, r);
    ASSERT_GE(marked.firstMark, 0) << c.alignment;
    // The mark starts at most its margin before the text, and ends well
    // before the cell's end: only the matched part is marked.
    EXPECT_LE(marked.firstMark, plain.firstInk) << c.alignment;
    EXPECT_GE(marked.firstMark, plain.firstInk - 3) << c.alignment;
    EXPECT_LT(marked.lastMark - marked.firstMark, (r.right - r.left) / 2) << c.alignment;
    Press(VK_ESCAPE);
    ASSERT_FALSE(g->Searching());
  }
}

// In a grid that always shows its editor the editor makes way for the
// search, and comes back when the search ends.
TEST_F(DBGridEhTest, TheAlwaysShownEditorMakesWayForTheSearch) {
  auto* g = SearchGrid(TDBGridOptions{dgEditing, dgAlwaysShowEditor});
  auto editorShows = [&] { return g->InplaceEditor() && g->InplaceEditor()->EditorVisible(); };
  ASSERT_TRUE(editorShows());
  SimulateText("kc1311261");
  PumpVcl();
  ASSERT_TRUE(g->Searching());
  EXPECT_FALSE(editorShows());
  Paint(g);
  const TRect r = g->CellBounds(g->DataColToGridCol(0), g->TitleRowCount() + g->DataLink()->ActiveRecord());
  EXPECT_GE(ReadCell(g, r).firstMark, 0);
  Press(VK_ESCAPE);
  EXPECT_FALSE(g->Searching());
  EXPECT_TRUE(editorShows());
}

namespace {
// A column-exit handler that sends the person to the amount column
// instead, once.
struct ColumnGuard : TObject {
  TCustomDBGridEh* grid = nullptr;
  int exits = 0, enters = 0;
  bool redirect = true;
  void Exit(TObject*) {
    ++exits;
    if (!redirect) return;
    redirect = false;
    grid->SetSelectedIndex(4);
  }
  void Enter(TObject*) { ++enters; }
};
}  // namespace

TEST_F(DBGridEhTest, AMoveMadeByTheColumnExitHandlerReplacesTheMove) {
  auto* g = ReportGrid(640, 260);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  g->SetSelectedIndex(0);
  g->SetFocus();
  PumpVcl();
  ColumnGuard guard;
  guard.grid = g;
  g->OnColExit = TNotifyEvent(&guard, &ColumnGuard::Exit);
  g->OnColEnter = TNotifyEvent(&guard, &ColumnGuard::Enter);
  Press(VK_RIGHT);
  EXPECT_EQ(g->SelectedIndex(), 4);
  EXPECT_EQ(guard.exits, 1);
  EXPECT_EQ(guard.enters, 1);
  // Without a redirection the move goes on as asked.
  Press(VK_LEFT);
  EXPECT_EQ(g->SelectedIndex(), 3);
  EXPECT_EQ(guard.exits, 2);
  EXPECT_EQ(guard.enters, 2);
}

// A right-to-left grid shows its columns from the right: Left goes on to
// the next column, Right back, Ctrl+Left to the last one.
TEST_F(DBGridEhTest, ArrowsFollowTheColumnsOfARightToLeftGrid) {
  auto* g = ReportGrid(640, 260);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  g->SetBiDiMode(bdRightToLeft);
  g->SetSelectedIndex(1);
  g->SetFocus();
  PumpVcl();
  Press(VK_LEFT);
  EXPECT_EQ(g->SelectedIndex(), 2);
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  EXPECT_EQ(g->SelectedIndex(), 0);
  Press(VK_LEFT, SIM_CONTROL);
  EXPECT_EQ(g->SelectedIndex(), 4);
}

// Shift with the arrows, Home, End, PgDn and PgUp extends a rectangle of
// cells in a grid that selects; a plain move drops it.
TEST_F(DBGridEhTest, ShiftedColumnKeysExtendARectangleOfCells) {
  auto* g = ReportGrid(640, 260);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect} + TDBGridOptions{dgMultiSelect});
  g->SetSelectedIndex(1);
  g->SetFocus();
  query->First();
  PumpVcl();
  TDBGridEhSelection* s = g->Selection();
  struct Step {
    BYTE key;
    int left, right;
  } steps[] = {{VK_RIGHT, 1, 2}, {VK_RIGHT, 1, 3}, {VK_HOME, 0, 1}, {VK_END, 1, 4}, {VK_LEFT, 1, 3}};
  for (const Step& k : steps) {
    Press(k.key, SIM_SHIFT);
    ASSERT_EQ(s->SelectionType(), gstRectangle) << int(k.key);
    EXPECT_EQ(s->Rect()->RectLeftCol(), k.left) << int(k.key);
    EXPECT_EQ(s->Rect()->RectRightCol(), k.right) << int(k.key);
  }
  // A page of records down and back up: the rectangle's rows follow, its
  // columns stay, no record is marked.
  const int page = g->VisibleDataRowCount();
  const TBookmark first = query->Bookmark();
  Press(VK_NEXT, SIM_SHIFT);
  ASSERT_EQ(s->SelectionType(), gstRectangle);
  EXPECT_EQ(query->RecNo(), 1 + page);
  EXPECT_EQ(s->Rect()->RectTopBookmark(), first);
  EXPECT_EQ(s->Rect()->RectBottomBookmark(), query->Bookmark());
  EXPECT_EQ(s->Rect()->RectLeftCol(), 1);
  EXPECT_EQ(s->Rect()->RectRightCol(), 3);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  Press(VK_PRIOR, SIM_SHIFT);
  ASSERT_EQ(s->SelectionType(), gstRectangle);
  EXPECT_EQ(query->RecNo(), 1);
  EXPECT_EQ(s->Rect()->RectTopBookmark(), first);
  EXPECT_EQ(s->Rect()->RectBottomBookmark(), first);
  Press(VK_LEFT);
  EXPECT_EQ(s->SelectionType(), gstNon);
}

// Delete empties a check-box cell whose field may be empty.
TEST_F(DBGridEhTest, DeleteEmptiesACheckBoxCell) {
  auto* g = Make<TDBGridEh>(10, 10, 600, 220);
  TColumnEh* state = g->Columns()->Add();
  state->SetFieldName("OrderState");
  g->Columns()->Add()->SetFieldName("OrderID");
  g->SetDataSource(source);
  state->KeyList()->SetText("结账\n挂单");
  state->SetCheckboxes(true);
  TField* f = query->FieldByName("OrderState");
  struct Case {
    const char* what;
    bool required, rowSelect, emptied;
  } cases[] = {{"a field that may be empty", false, false, true},
               {"a required field", true, false, false},
               {"a grid selecting rows", false, true, false}};
  for (const Case& c : cases) {
    g->SetOptions(c.rowSelect ? g->Options() + TDBGridOptions{dgRowSelect} : g->Options() - TDBGridOptions{dgRowSelect});
    f->Required = c.required;
    query->First();
    query->Edit();
    f->SetAsString("结账");
    g->SetSelectedIndex(0);
    g->SetFocus();
    PumpVcl();
    Press(VK_DELETE);
    EXPECT_EQ(f->IsNull(), c.emptied) << c.what;
    query->Cancel();
  }
  f->Required = false;
}

TEST_F(DBGridEhTest, FooterSumsLeaveTheRecordInProgressAlone) {
  auto* g = ReportGrid();
  Paint(g);
  auto money = [&] { return g->FooterText(0, g->Columns()->Items(4)); };
  struct Case {
    const char* name;
    std::function<void()> start;
    TDataSetState state;
    const char* sumTotal;  // the value typed, kept through the repaints
  };
  const Case cases[] = {
      {"browse", [] {}, dsBrowse, nullptr},
      {"untouched insert", [&] { query->Insert(); }, dsInsert, nullptr},
      {"insert",
       [&] {
         query->Insert();
         query->FieldByName("OrderID")->SetAsString("KC131126235900");
         query->FieldByName("SumTotal")->SetAsString("5.25");
       },
       dsInsert, "5.25"},
      {"edit",
       [&] {
         query->Edit();
         query->FieldByName("SumTotal")->SetAsString("777.5");
       },
       dsEdit, "777.5"},
  };
  int label = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    query->SetRecNo(5);
    Paint(g);
    const String at = query->FieldByName("OrderID")->AsString();
    const int count = query->RecordCount();
    c.start();
    // A field's label changes: the columns look their fields up again and
    // the repaint binds them and their footer sums; then the sums are
    // recalculated outright while the record is open.
    query->FieldByName("TableName6")->SetDisplayLabel("台号" + IntToStr(++label));
    Paint(g);
    g->SumList()->RefreshSums();
    Paint(g);
    EXPECT_EQ(query->State(), c.state);
    if (c.sumTotal) {
      EXPECT_EQ(query->FieldByName("SumTotal")->AsString(), c.sumTotal);
    }
    if (c.state == dsBrowse) {
      EXPECT_EQ(query->RecNo(), 5);
    }
    if (c.state == dsEdit) {
      EXPECT_EQ(query->FieldByName("OrderID")->AsString(), at);
    }
    // The sums are those of the stored records, and follow the post or the
    // cancel; the record stays the current one.
    EXPECT_EQ(money(), FormatFloat("#,##0.00", SqlSum("SumTotal")));
    if (c.sumTotal) {
      const String id = query->FieldByName("OrderID")->AsString();
      query->Post();
      EXPECT_EQ(query->FieldByName("OrderID")->AsString(), id);
    } else if (c.state != dsBrowse) {
      query->Cancel();
      EXPECT_EQ(query->FieldByName("OrderID")->AsString(), at);
    }
    Paint(g);
    EXPECT_EQ(query->RecordCount(), count + (c.state == dsInsert && c.sumTotal ? 1 : 0));
    EXPECT_EQ(money(), FormatFloat("#,##0.00", SqlSum("SumTotal")));
  }
}

// The program changes what the footers count while the user is on a record
// down the list: the sums are recalculated by walking the records, and the
// user stays on the record they moved to.
TEST_F(DBGridEhTest, RecalculatedSumsLeaveTheUserOnTheirRecord) {
  struct Recalcs : TObject {
    int count = 0;
    void After(TObject*) { ++count; }
  } recalcs;
  auto* g = ReportGrid();
  g->OnSumListAfterRecalcAll = TNotifyEvent(&recalcs, &Recalcs::After);
  g->SetFocus();
  PumpVcl();
  for (int i = 0; i < 4; ++i) Press(VK_DOWN);
  ASSERT_EQ(query->RecNo(), 5);
  const String at = query->FieldByName("OrderID")->AsString();
  const int row = g->CurrentRow();
  TColumnEh* humans = g->Columns()->Items(3);
  const struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"a footer turns to an average", [&] { humans->Footer()->SetValueType(fvtAvg); }},
      {"the sum list restarts", [&] {
         g->SumList()->SetActive(false);
         g->SumList()->SetActive(true);
       }},
      {"virtual records", [&] { g->SumList()->SetVirtualRecords(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = recalcs.count;
    c.change();
    Paint(g);
    EXPECT_GT(recalcs.count, before);
    EXPECT_EQ(query->FieldByName("OrderID")->AsString(), at);
    EXPECT_EQ(g->CurrentRow(), row);
  }
  // The next key moves on from there.
  Press(VK_DOWN);
  EXPECT_EQ(query->RecNo(), 6);
}

TEST_F(DBGridEhTest, ColumnsAboutTheClientWidthSizeWithoutRecursion) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The columns' widths add up to the client width, give or take a scroll
  // bar: showing either bar may make the other one needed or not.
  for (int delta : {-bar - 1, -bar, -bar / 2, -1, 0, 1, bar / 2, bar, bar + 1}) {
    for (int height : {150, 170, 190, 210, 230, 250, 270, 290, 310}) {
      SCOPED_TRACE("delta " + IntToStr(delta) + ", height " + IntToStr(height));
      auto* g = Make<SizeDepthGrid>(10, 10, 600, height);
      g->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect});
      g->SetFooterRowCount(1);
      PumpVcl();
      // The client width without bars, less the indicator and the lines.
      const int room = g->ClientWidth() - 12 - 5 + delta;
      const int widths[] = {130, 90, 150, 60};
      const char* fields[] = {"OrderID", "TableName6", "BeginDatetime", "CustomHumans", "SumTotal"};
      int used = 0;
      for (int i = 0; i < 5; ++i) {
        TColumnEh* c = g->Columns()->Add();
        c->SetFieldName(fields[i]);
        c->SetWidth(i < 4 ? widths[i] : room - used);
        if (i < 4) used += widths[i];
      }
      g->SetDataSource(source);
      g->SumList()->SetActive(true);
      PumpVcl();
      g->SetBounds(10, 10, 600, height + 1);
      PumpVcl();
      g->SetBounds(10, 10, 600, height);
      Paint(g);
      EXPECT_LE(g->deepest, 3);
      if (delta == 0 && height == 230) Save(g, "dbgrid_columns_at_client_width");
      delete g;
    }
  }
}

// A sum past what Currency holds never wraps round to a negative amount: the
// footer shows it as a floating-point number, in its format when it has one,
// also after the query is opened again; back in range it is exact again.
TEST_F(DBGridEhTest, SumsPastTheMoneyRangeShowAsFloatingPointNumbers) {
  conn->Execute("create table Takings (ID COUNTER, Amount DOUBLE)");
  conn->Execute("insert into Takings (Amount) values (12.5)");
  conn->Execute("insert into Takings (Amount) values (1e15)");
  query->Close();
  query->SQL()->SetText("select * from Takings order by ID");
  query->Open();
  auto* g = Make<TDBGridEh>(10, 10, 400, 200);
  g->SetFooterRowCount(1);
  TColumnEh* plain = g->Columns()->Add();
  plain->SetFieldName("Amount");
  plain->Footer()->SetValueType(fvtSum);
  TColumnEh* formatted = g->Columns()->Add();
  formatted->SetFieldName("Amount");
  formatted->Footer()->SetValueType(fvtSum);
  formatted->Footer()->SetDisplayFormat("#,##0.00");
  g->SetDataSource(source);
  g->SumList()->SetActive(true);
  PumpVcl();
  auto check = [&](const char* when, const String& plainText, const String& formattedText) {
    SCOPED_TRACE(when);
    Paint(g);
    EXPECT_EQ(g->FooterText(0, plain), plainText);
    EXPECT_EQ(g->FooterText(0, formatted), formattedText);
  };
  // As floating-point numbers are shown: in general form to 15 significant
  // digits, in a format with every digit the sum holds.
  check("open", "1.00000000000001E15", "1,000,000,000,000,012.50");
  // Exported, the footers sum the exported rows the same way.
  {
    const String exported = ExportedFooterRows(g, true);
    EXPECT_NE(exported.find("1.00000000000001E15\t1.00000000000001E15"), String::npos) << exported;
    EXPECT_EQ(exported.find("-922"), String::npos) << exported;
  }
  query->Close();
  query->Open();
  check("reopened", "1.00000000000001E15", "1,000,000,000,000,012.50");
  // Taken out again, the sum is the small amount to the ten-thousandth.
  query->Last();
  query->Delete();
  check("deleted", "12.5", "12.50");
  // Edited past the range and back.
  query->First();
  query->Edit();
  query->FieldByName("Amount")->SetAsFloat(-2e15);
  query->Post();
  check("edited", FloatToStr(-2e15L), "-2,000,000,000,000,000.00");
  query->Edit();
  query->FieldByName("Amount")->SetAsFloat(0.25);
  query->Post();
  check("edited back", "0.25", "0.25");
}

// Escape while a column is sized (with the dotted line or live) or dragged
// to a new place cancels it: the width and the order stay as they were, and
// the release that follows does nothing, not even a title click.
TEST_F(DBGridEhTest, EscapeCancelsColumnSizingAndMoving) {
  struct TitleClicks : TObject {
    int count = 0;
    void Click(TColumnEh*) { ++count; }
  } clicks;
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live sizing" : "sizing line");
    auto* g = ReportGrid(640, 260);
    g->OnTitleClick = TDBGridEhClickEvent(&clicks, &TitleClicks::Click);
    if (live) g->SetOptionsEh(g->OptionsEh() << dghTraceColSizing);
    TColumnEh* table = g->Columns()->Items(1);
    table->SetWidth(100);
    PumpVcl();
    const TRect title = g->CellBounds(g->DataColToGridCol(1), 0);
    const int y = (title.top + title.bottom) / 2;
    POINT p = ScreenPoint(g, title.right, y);
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    p = ScreenPoint(g, title.right + 60, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    if (live) {
      EXPECT_EQ(table->Width(), 160);
    }
    Press(VK_ESCAPE);
    EXPECT_EQ(table->Width(), 100);
    EXPECT_EQ(g->MouseState(), gsNormalEh);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    if (!live) {
      Paint(g);
      Save(g, "dbgrid_escape_cancelled_sizing");
    }
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    EXPECT_EQ(table->Width(), 100);
    EXPECT_EQ(g->ColWidths(g->DataColToGridCol(1)), 100);
    EXPECT_EQ(clicks.count, 0);
    delete g;
  }
  // A title dragged over two columns to the right, then Escape.
  auto* g = ReportGrid(640, 260);
  g->OnTitleClick = TDBGridEhClickEvent(&clicks, &TitleClicks::Click);
  TColumnEh* first = g->Columns()->Items(1);
  const TRect from = g->CellBounds(g->DataColToGridCol(1), 0);
  const TRect to = g->CellBounds(g->DataColToGridCol(3), 0);
  const int y = (from.top + from.bottom) / 2;
  // Pressed on the title, dragged onto the fourth column and let go there,
  // with Escape before the release or without. (The two presses are apart,
  // so that the second is no double click.)
  auto drag = [&](bool escape) {
    POINT p = ScreenPoint(g, (from.left + from.right) / 2 + (escape ? -15 : 15), y);
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    for (int x : {from.right + 10, (to.left + to.right) / 2}) {
      p = ScreenPoint(g, x, y);
      SimulateMouseMove(p.x, p.y);
      PumpVcl();
    }
    EXPECT_EQ(g->MouseState(), gsColMovingEh);
    if (escape) {
      Press(VK_ESCAPE);
      EXPECT_EQ(g->MouseState(), gsNormalEh);
    }
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
  };
  drag(true);
  EXPECT_EQ(first->Index(), 1);
  EXPECT_EQ(first->FieldName(), "TableName6");
  EXPECT_EQ(clicks.count, 0);
  drag(false);
  EXPECT_EQ(first->Index(), 3);
}

// Each level of a multi-level title is as tall as its caption wrapped in its
// width, plus VTitleMargin: a long caption in a narrow column takes more
// lines, a group above it one more band; the margin counts once per level.
TEST_F(DBGridEhTest, MultiLevelTitleBandsAreMeasured) {
  auto* g = Make<TDBGridEh>(10, 10, 560, 220);
  TDBGridEhOptions options = g->OptionsEh();
  options.Exclude(dghFixed3D);  // the row is the measured height less 3
  g->SetOptionsEh(options);
  TColumnEh* id = g->Columns()->Add();
  id->SetFieldName("OrderID");
  id->SetWidth(200);
  TColumnEh* table = g->Columns()->Add();
  table->SetFieldName("TableName6");
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  const String longCaption = "台号与区域名称";
  struct Case {
    const char* what;
    const char* idCaption;
    String tableCaption;
    int tableWidth;
    int margin;
  } cases[] = {
      {"short captions", "单号", "台号", 200, 10},
      {"margin 30", "单号", "台号", 200, 30},
      {"long caption, wide column", "单号", longCaption, 300, 10},
      {"long caption, narrow column", "单号", longCaption, 40, 10},
      {"the same under a group", "订单|单号", "订单|" + longCaption, 40, 10},
      {"the group, margin 30", "订单|单号", "订单|" + longCaption, 40, 30},
  };
  std::vector<int> heights;
  for (const Case& k : cases) {
    id->Title()->SetCaption(k.idCaption);
    table->Title()->SetCaption(k.tableCaption);
    table->SetWidth(k.tableWidth);
    g->SetVTitleMargin(k.margin);
    PumpVcl();
    heights.push_back(g->RowHeights(0));
    if (k.tableWidth == 40 && k.margin == 10)
      Save(g, heights.size() == 4 ? "dbgrid_measured_titles_leaf" : "dbgrid_measured_titles_group");
  }
  String seen;
  for (size_t i = 0; i < heights.size(); ++i) seen += String(cases[i].what) + ": " + IntToStr(heights[i]) + "; ";
  SCOPED_TRACE(seen);
  const int one = heights[0];
  const int line = one + 3 - 10;  // one line of the title font
  EXPECT_EQ(heights[1], one + 20);
  EXPECT_EQ(heights[2], one);
  // Wrapped to a 40-pixel column the caption takes whole lines more.
  EXPECT_GT(heights[3], one);
  EXPECT_EQ((heights[3] - one) % line, 0);
  // The group adds a band of one line and its margin.
  EXPECT_EQ(heights[4], heights[3] + line + 10);
  // The margin counts in both levels.
  EXPECT_EQ(heights[5], heights[4] + 40);
}

// A column's own caption under a group has its measured band at the bottom
// of the title row, reaching 3 pixels less high than the band (the row is the
// measured height less 1 in 3D); the group's band lies above it.
TEST_F(DBGridEhTest, MultiLevelTitleLeafBandStandsAtTheBottom) {
  auto* g = Make<TDBGridEh>(10, 10, 560, 220);
  for (const char* field : {"OrderID", "TableName6"}) {
    TColumnEh* c = g->Columns()->Add();
    c->SetFieldName(field);
    c->SetWidth(160);
  }
  g->Columns()->Items(0)->Title()->SetCaption("订单|单号");
  g->Columns()->Items(1)->Title()->SetCaption("订单|台号");
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  g->RequestLayout();
  PumpVcl();
  ASSERT_TRUE(g->OptionsEh().Contains(dghFixed3D));
  Paint(g);
  Save(g, "dbgrid_title_leaf_band");
  ComposeScreen();
  // Both levels are one line of the same font: the two bands are alike.
  const int band = (g->RowHeights(0) + 1) / 2;
  for (int dataCol : {0, 1}) {
    SCOPED_TRACE(dataCol);
    const TRect r = g->CellBounds(g->DataColToGridCol(dataCol), 0);
    const int leafTop = r.bottom - 1 - band + 3;
    // The leaf's frame starts with its light top edge; nothing below it in
    // the cell is that light, left of the caption.
    int lastLight = -1;
    for (int y = r.top; y < r.bottom; ++y) {
      const POINT p = ScreenPoint(g, r.left + 3, y);
      if (GetScreenPixel(p.x, p.y) == Rgb(clBtnHighlight)) lastLight = y;
    }
    EXPECT_EQ(lastLight, leafTop);
  }
  // Without the 3D look the row is the measured height less 3.
  const int framed = g->RowHeights(0);
  TDBGridEhOptions flat = g->OptionsEh();
  flat.Exclude(dghFixed3D);
  g->SetOptionsEh(flat);
  PumpVcl();
  EXPECT_EQ(g->RowHeights(0), framed - 2);
}

// A caption that is the word of the group before it joins that group, with
// nothing in its own band; under row lines every group band ends in a line,
// in the 3D look too.
TEST_F(DBGridEhTest, ABareCaptionJoinsItsGroupAndGroupBandsEndInRowLines) {
  auto* g = Make<TDBGridEh>(10, 10, 560, 220);
  const char* captions[][2] = {{"OrderID", "订单|单号"}, {"TableName6", "订单"}};
  AddTitledColumns(g, captions, 160);
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  g->RequestLayout();
  PumpVcl();
  EXPECT_EQ(g->TitleParts(1), (std::vector<String>{"订单", ""}));
  EXPECT_EQ(g->TitleLevelCount(), 2);
  Paint(g);
  Save(g, "dbgrid_title_bare_caption_joins");
  ComposeScreen();
  auto dark = [&](int x, int y) {
    const POINT p = ScreenPoint(g, x, y);
    const COLORREF c = GetScreenPixel(p.x, p.y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
  };
  const TRect a = g->CellBounds(g->DataColToGridCol(0), 0), b = g->CellBounds(g->DataColToGridCol(1), 0);
  const int band = (g->RowHeights(0) + 1) / 2;
  // The group's caption stands over the border of the two columns.
  int first = -1, last = -1;
  for (int x = a.left + 3; x < b.right - 3; ++x)
    for (int y = a.top + 3; y < a.top + band - 3; ++y)
      if (dark(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2, a.right, 4);
  // The joined column's own band is empty.
  bool ink = false;
  for (int x = b.left + 3; x < b.right - 3; ++x)
    for (int y = b.bottom - band + 4; y < b.bottom - 3; ++y) ink = ink || dark(x, y);
  EXPECT_FALSE(ink);

  // Left of the captions, a black pixel down the title cell is the line
  // under the group band.
  struct Case {
    bool threeD, rowLines;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(String(k.threeD ? "3D" : "flat look") + (k.rowLines ? ", row lines" : ""));
    TDBGridEhOptions eh = g->OptionsEh();
    if (k.threeD) eh.Include(dghFixed3D);
    else eh.Exclude(dghFixed3D);
    g->SetOptionsEh(eh);
    TDBGridOptions options = g->Options();
    if (k.rowLines) options.Include(dgRowLines);
    else options.Exclude(dgRowLines);
    g->SetOptions(options);
    PumpVcl();
    Paint(g);
    if (k.threeD && k.rowLines) Save(g, "dbgrid_title_group_row_line_3d");
    ComposeScreen();
    const TRect r = g->CellBounds(g->DataColToGridCol(0), 0);
    int lines = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      const POINT p = ScreenPoint(g, r.left + 20, y);
      if (GetScreenPixel(p.x, p.y) == Rgb(clBlack)) ++lines;
    }
    EXPECT_EQ(lines, k.rowLines ? 1 : 0);
  }
}

// Columns group under a caption while they follow one another: a hidden
// column of another caption between two alike ones parts them into two
// groups, each with its caption centred over its own column.
TEST_F(DBGridEhTest, AHiddenColumnBetweenAlikeCaptionsPartsTheirGroups) {
  auto* g = Make<TDBGridEh>(10, 10, 560, 220);
  const char* captions[] = {"订单|单号", "台号", "订单|人数"};
  const char* fields[] = {"OrderID", "TableName6", "CustomHumans"};
  for (int i = 0; i < 3; ++i) {
    TColumnEh* c = g->Columns()->Add();
    c->SetFieldName(fields[i]);
    c->SetWidth(160);
    c->Title()->SetCaption(captions[i]);
  }
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden between" : "shown between");
    g->Columns()->Items(1)->SetVisible(!hidden);
    g->RequestLayout();
    PumpVcl();
    Paint(g);
    if (hidden) Save(g, "dbgrid_title_groups_parted");
    ComposeScreen();
    for (int dataCol : {0, 2}) {
      SCOPED_TRACE(dataCol);
      const TRect r = g->CellBounds(g->DataColToGridCol(dataCol), 0);
      // The dark pixels of the group band, the upper quarter of the cell.
      int first = -1, last = -1;
      for (int x = r.left + 3; x < r.right - 3; ++x)
        for (int y = r.top + 3; y < r.top + (r.bottom - r.top) / 4 + 2; ++y) {
          const POINT p = ScreenPoint(g, x, y);
          const COLORREF c = GetScreenPixel(p.x, p.y);
          if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) {
            if (first < 0) first = x;
            last = x;
          }
        }
      ASSERT_GE(first, 0);
      EXPECT_NEAR((first + last) / 2, (r.left + r.right) / 2, 4);
    }
  }
}

// A group cell spans several columns and is painted in the grid's title
// font and fixed colour, whatever the member columns' own titles are; a
// highlighted member title gives its part the highlight background.
TEST_F(DBGridEhTest, GroupTitleCellsArePaintedInTheTitleFontAndColour) {
  auto* g = Make<TDBGridEh>(10, 10, 560, 220);
  const char* captions[][2] = {{"OrderID", "分组标题在这里|单号"}, {"TableName6", "分组标题在这里|台号"}};
  AddTitledColumns(g, captions, 120);
  TColumnTitleEh* own = g->Columns()->Items(0)->Title();
  own->SetColor(clYellow);
  own->Font()->SetColor(clRed);
  own->Font()->SetSize(14);
  g->SetDataSource(source);
  g->SetUseMultiTitle(true);
  g->RequestLayout();
  PumpVcl();
  const TRect a = g->CellBounds(g->DataColToGridCol(0), 0), b = g->CellBounds(g->DataColToGridCol(1), 0);
  const int band = g->RowHeights(0) / 2;
  // The group band's pixels of a column: the upper half of its title cell,
  // within the frame.
  auto bandPixels = [&](const TRect& r) {
    std::vector<COLORREF> pixels;
    for (int x = r.left + 2; x < r.right - 2; ++x)
      for (int y = r.top + 2; y < r.top + band - 2; ++y) {
        const POINT p = ScreenPoint(g, x, y);
        pixels.push_back(GetScreenPixel(p.x, p.y));
      }
    return pixels;
  };
  auto count = [](const std::vector<COLORREF>& pixels, auto test) {
    return std::count_if(pixels.begin(), pixels.end(), test);
  };
  auto reddish = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; };
  auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; };
  Paint(g);
  Save(g, "dbgrid_title_group_title_font");
  ComposeScreen();
  const COLORREF fixed = Rgb(g->FixedColor());
  for (const TRect* r : {&a, &b}) {
    SCOPED_TRACE(r == &a ? "over the coloured column" : "over the plain column");
    const std::vector<COLORREF> pixels = bandPixels(*r);
    EXPECT_EQ(count(pixels, [](COLORREF c) { return c == Rgb(clYellow); }), 0);
    EXPECT_EQ(count(pixels, reddish), 0);
    EXPECT_GT(count(pixels, [&](COLORREF c) { return c == fixed; }), static_cast<long>(pixels.size() / 2));
    // Each half writes its part of the one caption, in the title font.
    EXPECT_GT(count(pixels, dark), 10);
  }
  // The column's own title below keeps its colour and font.
  {
    const POINT p = ScreenPoint(g, a.left + 3, a.bottom - 4);
    EXPECT_EQ(GetScreenPixel(p.x, p.y), Rgb(clYellow));
  }
  // Column 0 selected: its title is highlighted, and so is its part of the
  // group; the part over column 1 stays in the fixed colour.
  g->Selection()->Columns()->Select(g->Columns()->Items(0), false);
  Paint(g);
  Save(g, "dbgrid_title_group_highlighted");
  ComposeScreen();
  const POINT ownCell = ScreenPoint(g, a.left + 3, a.bottom - 4);
  const COLORREF highlight = GetScreenPixel(ownCell.x, ownCell.y);
  ASSERT_NE(highlight, Rgb(clYellow));
  ASSERT_NE(highlight, fixed);
  const std::vector<COLORREF> over0 = bandPixels(a), over1 = bandPixels(b);
  EXPECT_GT(count(over0, [&](COLORREF c) { return c == highlight; }), static_cast<long>(over0.size() / 2));
  EXPECT_GT(count(over1, [&](COLORREF c) { return c == fixed; }), static_cast<long>(over1.size() / 2));
  EXPECT_EQ(count(over0, reddish), 0);
  // Its caption is written in the highlight's text colour, light on the
  // dark cell, as the member's own title is.
  auto light = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) > 450; };
  EXPECT_GT(count(over0, light), 10);
}

// Left, Right, Tab and Shift+Tab pass over columns narrower than one pixel
// (width 0 or below) in the direction of the move, frozen columns as well
// as scrolling ones; with none left that way the current column stays.
// Home, End, Ctrl+Left and Ctrl+Right go to the first or last column that
// can be seen.
TEST_F(DBGridEhTest, MovesPassOverColumnsNarrowerThanOnePixel) {
  auto* g = ReportGrid(640, 260);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowSelect});
  g->SetFrozenCols(2);
  g->SetFocus();
  query->First();
  PumpVcl();
  struct Case {
    const char* what;
    int widths[5];
    int start;
    BYTE key;
    UINT mods;
    int want, record;
  } cases[] = {
      {"Right over a zero width", {130, 0, 150, 60, 100}, 0, VK_RIGHT, 0, 2, 1},
      {"Right over -100 and -7", {130, -100, -7, 60, 100}, 0, VK_RIGHT, 0, 3, 1},
      {"Left over -100 and -7", {130, -100, -7, 60, 100}, 3, VK_LEFT, 0, 0, 1},
      {"Left into a frozen zero width", {0, 90, 150, 60, 100}, 1, VK_LEFT, 0, 1, 1},
      {"Right past the frozen columns", {130, 0, 0, 60, 100}, 0, VK_RIGHT, 0, 3, 1},
      {"Right with none left", {130, 90, 150, 60, 0}, 3, VK_RIGHT, 0, 3, 1},
      {"Tab over zero widths", {130, 0, -7, 60, 100}, 0, VK_TAB, 0, 3, 1},
      {"Shift+Tab over zero widths", {130, 0, -7, 60, 100}, 3, VK_TAB, SIM_SHIFT, 0, 1},
      {"Shift+Tab onto a frozen zero width", {0, 90, 150, 60, 100}, 1, VK_TAB, SIM_SHIFT, 1, 1},
      {"Tab past the row's end over a frozen zero width", {0, 90, 150, 60, 100}, 4, VK_TAB, 0, 1, 2},
      {"Home over a frozen zero width", {0, 90, 150, 60, 100}, 3, VK_HOME, 0, 1, 1},
      {"Home over zero widths on both sides of the frozen edge", {0, -7, 0, 60, 100}, 4, VK_HOME, 0, 3, 1},
      {"Ctrl+Left over a frozen zero width", {0, 90, 150, 60, 100}, 3, VK_LEFT, SIM_CONTROL, 1, 1},
      {"End over a zero width last column", {130, 90, 150, 60, 0}, 1, VK_END, 0, 3, 1},
      {"End over two", {130, 90, 150, -7, 0}, 0, VK_END, 0, 2, 1},
      {"Ctrl+Right over a zero width last column", {130, 90, 150, 60, 0}, 1, VK_RIGHT, SIM_CONTROL, 3, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int i = 0; i < 5; ++i) g->Columns()->Items(i)->SetWidth(k.widths[i]);
    query->First();
    g->SetSelectedIndex(k.start);
    PumpVcl();
    ASSERT_EQ(g->SelectedIndex(), k.start);
    Press(k.key, k.mods);
    EXPECT_EQ(g->SelectedIndex(), k.want);
    EXPECT_EQ(query->RecNo(), k.record);
    EXPECT_GE(g->ColWidths(g->DataColToGridCol(g->SelectedIndex())), 1);
  }
}

// A grid whose footer engine is off (never switched on, or switched off)
// when its query is freed forgets the query: switching the engine on
// afterwards finds no dataset to hook into.
TEST_F(DBGridEhTest, AFooterEngineOffWhenItsQueryIsFreedForgetsIt) {
  for (bool wasOn : {false, true}) {
    SCOPED_TRACE(wasOn ? "switched off" : "never switched on");
    auto* q = new TADOQuery(owner.get());
    q->SetConnection(conn);
    q->SQL()->SetText("select OrderID, CustomHumans, SumTotal from OrderInfo order by OrderID");
    q->Open();
    auto* s = new TDataSource(owner.get());
    s->SetDataSet(q);
    auto* g = Make<TDBGridEh>(10, 10, 400, 200);
    g->SetFooterRowCount(1);
    TColumnEh* c = g->Columns()->Add();
    c->SetFieldName("SumTotal");
    c->Footer()->SetValueType(fvtSum);
    g->SetDataSource(s);
    if (wasOn) {
      g->SumList()->SetActive(true);
      g->SumList()->SetActive(false);
    }
    PumpVcl();
    delete q;
    EXPECT_EQ(g->SumList()->DataSet(), nullptr);
    g->SumList()->SetActive(true);
    EXPECT_FALSE(g->SumList()->EventsHooked());
    Paint(g);
    delete g;
  }
}

// A key that moves the column ends a search also where the column stays
// (already the first or the last one).
TEST_F(DBGridEhTest, ColumnKeysEndTheSearchWhereTheColumnStays) {
  auto* g = SearchGrid();
  const int last = g->Columns()->Count() - 1;
  struct Case {
    const char* what;
    int start;
    BYTE key;
    UINT mods;
  } cases[] = {
      {"Home on the first column", 0, VK_HOME, 0},
      {"Ctrl+Left on the first column", 0, VK_LEFT, SIM_CONTROL},
      {"End on the last column", last, VK_END, 0},
      {"Ctrl+Right on the last column", last, VK_RIGHT, SIM_CONTROL},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    query->First();
    g->SetSelectedIndex(k.start);
    PumpVcl();
    Press('F', SIM_CONTROL);
    ASSERT_TRUE(g->Searching());
    Press(k.key, k.mods);
    EXPECT_EQ(g->SelectedIndex(), k.start);
    EXPECT_FALSE(g->Searching());
    // A search left running would take the next Ctrl+F to the find dialog.
    if (g->Searching()) Press(VK_ESCAPE);
  }
}

// Footers never show a plausible wrong figure: sums and averages of values
// in range are exact; past the money range they are floating-point sums;
// an infinity shows as infinity and a NaN as NaN, in the sum and the
// average alike; on screen and exported. The field's precision and a money
// column's currency format hold past the range too.
TEST_F(DBGridEhTest, FootersShowSumsBeyondRangeInfinityAndNaNAsTheyAre) {
  conn->Execute("create table Readings (ID COUNTER, V DOUBLE, M CURRENCY)");
  query->Close();
  query->SQL()->SetText("select * from Readings order by ID");
  query->Open();
  auto* g = Make<TDBGridEh>(10, 10, 600, 200);
  g->SetFooterRowCount(1);
  TColumnEh* sumV = g->Columns()->Add();
  sumV->SetFieldName("V");
  sumV->Footer()->SetValueType(fvtSum);
  TColumnEh* avgV = g->Columns()->Add();
  avgV->SetFieldName("V");
  avgV->Footer()->SetValueType(fvtAvg);
  TColumnEh* sumM = g->Columns()->Add();
  sumM->SetFieldName("M");
  sumM->Footer()->SetValueType(fvtSum);
  for (int i = 0; i < 3; ++i) g->Columns()->Items(i)->SetWidth(180);
  g->SetDataSource(source);
  g->SumList()->SetActive(true);
  PumpVcl();
  auto money = [](const char* amount) {
    return CurrToStrF(StrToCurr(amount), ffCurrency, FormatSettings.CurrencyDecimals);
  };
  // V of each row as the case has it; M is 12.5 in each.
  for (const FooterValueCase& k : FooterValueCases()) {
    SCOPED_TRACE(k.what);
    conn->Execute("delete from Readings");
    for (const char* v : k.values) conn->Execute(String("insert into Readings (V, M) values (") + v + ", 12.5)");
    query->Close();
    query->Open();
    Paint(g);
    EXPECT_EQ(g->FooterText(0, sumV), k.sum);
    EXPECT_EQ(g->FooterText(0, avgV), k.avg);
    // A table's CURRENCY column is money: its sum in the currency format.
    EXPECT_EQ(g->FooterText(0, sumM), money(k.values.size() == 3 ? "37.5" : "25"));
    const String exported = ExportedFooterRows(g, true);
    EXPECT_NE(exported.find(String(k.sum) + "\t" + k.avg + "\t"), String::npos) << exported;
  }
  Save(g, "dbgrid_footer_infinities");
  // Past the money range a sum keeps the field's precision, and a money
  // column its currency format.
  conn->Execute("delete from Readings");
  conn->Execute("insert into Readings (V, M) values (1.23456789e20, 900000000000000)");
  conn->Execute("insert into Readings (V, M) values (0, 900000000000000)");
  query->Close();
  query->Open();
  static_cast<TFloatField*>(query->FieldByName("V"))->Precision = 7;
  Paint(g);
  EXPECT_EQ(g->FooterText(0, sumV), "1.234568E20");
  EXPECT_EQ(g->FooterText(0, sumM), FloatToStrF(1.8e15L, ffCurrency, 19, FormatSettings.CurrencyDecimals));
  Save(g, "dbgrid_footer_beyond_range");
  // A display format holds there too: the footer's own, else the field's.
  sumV->Footer()->SetDisplayFormat("0.000E+00");
  EXPECT_EQ(g->FooterText(0, sumV), "1.235E+20");
  sumV->Footer()->SetDisplayFormat("");
  static_cast<TFloatField*>(query->FieldByName("V"))->DisplayFormat = "#,##0.00";
  EXPECT_EQ(g->FooterText(0, sumV), "123,456,789,000,000,000,000.00");
}

namespace {
// Ratio = V / W, a calculated field: 0 / 0 gives NaN.
struct RatioCalc : TObject {
  void Calc(TDataSet* d) {
    TField* v = d->FieldByName("V");
    TField* w = d->FieldByName("W");
    if (v->IsNull() || w->IsNull()) d->FieldByName("Ratio")->Clear();
    else d->FieldByName("Ratio")->SetAsFloat(v->AsFloat() / w->AsFloat());
  }
};
}  // namespace

// A NaN is a value like any other: sum and average show NaN (not a sum that
// left it out), the average counts it, so that replacing it with 2.5 gives
// (12.5 + 2.5) / 2; exported the same.
TEST_F(DBGridEhTest, ANaNValueShowsAsNaNInSumAndAverage) {
  conn->Execute("create table Ratios (ID LONG, V DOUBLE, W DOUBLE)");
  conn->Execute("insert into Ratios (ID, V, W) values (1, 25, 2)");
  conn->Execute("insert into Ratios (ID, V, W) values (2, 0, 0)");
  conn->Execute("insert into Ratios (ID, V, W) values (3, NULL, 1)");
  auto* q = new TADOQuery(owner.get());
  q->SetConnection(conn);
  q->SQL()->SetText("select ID, V, W from Ratios order by ID");
  for (const char* name : {"ID", "V", "W", "Ratio"}) {
    TField* f = String(name) == "ID" ? static_cast<TField*>(new TIntegerField(owner.get()))
                                     : static_cast<TField*>(new TFloatField(owner.get()));
    f->SetFieldName(name);
    if (String(name) == "Ratio") f->FieldKind = fkCalculated;
    f->SetDataSet(q);
  }
  RatioCalc calc;
  q->OnCalcFields = TDataSetNotifyEvent(&calc, &RatioCalc::Calc);
  q->Open();
  source->SetDataSet(q);
  auto* g = Make<TDBGridEh>(10, 10, 600, 200);
  g->SetFooterRowCount(1);
  TColumnEh* sum = g->Columns()->Add();
  sum->SetFieldName("Ratio");
  sum->Footer()->SetValueType(fvtSum);
  TColumnEh* avg = g->Columns()->Add();
  avg->SetFieldName("Ratio");
  avg->Footer()->SetValueType(fvtAvg);
  g->SetDataSource(source);
  g->SumList()->SetActive(true);
  Paint(g);
  Save(g, "dbgrid_footer_nan");
  EXPECT_EQ(g->FooterText(0, sum), "NAN");
  EXPECT_EQ(g->FooterText(0, avg), "NAN");
  {
    const String exported = ExportedFooterRows(g, true);
    EXPECT_NE(exported.find("NAN\tNAN"), String::npos) << exported;
  }
  q->First();
  q->Next();
  q->Edit();
  q->FieldByName("V")->SetAsFloat(5);
  q->FieldByName("W")->SetAsFloat(2);
  q->Post();
  EXPECT_EQ(g->FooterText(0, sum), "15");
  EXPECT_EQ(g->FooterText(0, avg), "7.5");
  // Back to NaN, and the record deleted: the sum is the value left.
  q->Edit();
  q->FieldByName("V")->SetAsFloat(0);
  q->FieldByName("W")->SetAsFloat(0);
  q->Post();
  EXPECT_EQ(g->FooterText(0, avg), "NAN");
  q->Delete();
  EXPECT_EQ(g->FooterText(0, sum), "12.5");
  EXPECT_EQ(g->FooterText(0, avg), "12.5");
}
