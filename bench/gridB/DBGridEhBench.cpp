// The data grid: painting 30 data rows by 8 columns with a title and a footer
// row against raw Cairo/Pango drawing of the same cells, and paging through
// 10,000 records (scroll and repaint per page).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/platform/db/DbTestBase.h"
#include "RawGridFloor.h"
#include "gridB/DBGridEh.h"
#include "vcl/Forms.h"

namespace {

constexpr int kRecords = 10000, kRows = 30, kCols = 8, kCellW = 100;

struct World {
  String path = "/dev/shm/bench_gridB_dbgrid.dat";
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* conn = nullptr;
  TADOQuery* orders = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  World() {
    InitApplication();
    CreateTestDatabase(path);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("create table Orders (ID COUNTER, OrderID TEXT(16), TableName TEXT(10), Guests LONG, "
                  "Amount CURRENCY, Discount CURRENCY, State TEXT(10), Waiter TEXT(20), Memo TEXT(40))");
    static const char* tables[] = {"快餐收银", "快餐吧台", "A01", "B12"};
    conn->BeginTrans();
    for (int i = 0; i < kRecords; ++i)
      conn->Execute("insert into Orders (OrderID, TableName, Guests, Amount, Discount, State, Waiter, Memo) values "
                    "('KC" + std::to_string(131126000000 + i) + "', '" + tables[i % 4] + "', " +
                    std::to_string(i % 6 + 1) + ", " + std::to_string((i % 997) * 0.25 + 0.05) + ", " +
                    std::to_string((i % 7) * 0.5) + ", '结账', '超级用户', '备注 " + std::to_string(i) + "')");
    conn->CommitTrans();
    orders = new TADOQuery(owner.get());
    orders->SetConnection(conn);
    orders->SQL()->SetText("select * from Orders order by ID");
    orders->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(orders);
    form = new TForm(nullptr);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBorderStyle(bsNone);
    grid->Font()->SetName("宋体");
    grid->Font()->SetHeight(-12);
    grid->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines, dgRowSelect});
    grid->SetEvenRowColor(static_cast<TColor>(15851156));
    grid->SetFooterRowCount(1);
    grid->SetFooterColor(clYellow);
    for (const char* f : {"OrderID", "TableName", "Guests", "Amount", "Discount", "State", "Waiter", "Memo"}) {
      TColumnEh* c = grid->Columns()->Add();
      c->SetFieldName(f);
      c->SetWidth(kCellW);
    }
    grid->Columns()->Items(2)->Footer()->SetValueType(fvtSum);
    grid->Columns()->Items(3)->Footer()->SetValueType(fvtSum);
    grid->Columns()->Items(0)->Footer()->SetValueType(fvtStaticText);
    grid->Columns()->Items(0)->Footer()->SetValue("合计");
    grid->SetDataSource(source);
    grid->SumList()->SetActive(true);
    // Sized for exactly 30 data rows under the title and over the footer.
    const int rowH = grid->RowHeights(1), titleH = grid->RowHeights(0);
    const int footH = grid->RowHeights(grid->FullRowCount() - 1);
    // The vertical bar takes its width beside the columns.
    grid->SetBounds(0, 0, kCols * (kCellW + 1) + 1 + GetSystemMetrics(SM_CXVSCROLL), titleH + 1 + kRows * (rowH + 1) + footH + 1 + 1);
    form->SetBounds(0, 0, grid->Width() + 40, grid->Height() + 60);
    form->Show();
    Application->ProcessMessages();
  }
};

// The window system's per-thread state is gone before static objects are
// destroyed, so the world is never freed; at exit only its database file is
// removed.
World& TheWorld() {
  static World* w = [] {
    auto* made = new World;
    std::atexit([] { std::remove(TheWorld().path.c_str()); });
    return made;
  }();
  return *w;
}

void BM_DBGridPaint(benchmark::State& state) {
  World& w = TheWorld();
  w.orders->First();
  TBitmap bmp;
  bmp.SetSize(w.grid->Width(), w.grid->Height());
  HDC dc = bmp.Canvas()->Handle();
  w.grid->PaintTo(dc, 0, 0);
  for (auto _ : state) w.grid->PaintTo(dc, 0, 0);
  state.counters["data_rows"] = w.grid->VisibleDataRowCount();
}
BENCHMARK(BM_DBGridPaint)->Unit(benchmark::kMillisecond);

// The floor: the same 32 rows (title, 30 records, footer) by 8 columns of
// fills, texts and lines drawn with Cairo and Pango directly.
void BM_RawCairoPangoDBGrid(benchmark::State& state) {
  World& w = TheWorld();
  const int rowH = w.grid->RowHeights(1);
  const int width = w.grid->Width(), height = w.grid->Height();
  std::vector<std::string> texts;
  w.orders->First();
  for (int c = 0; c < kCols; ++c) texts.push_back(w.grid->Columns()->Items(c)->Title()->Caption());
  for (int r = 0; r < kRows; ++r, w.orders->Next())
    for (int c = 0; c < kCols; ++c) texts.push_back(w.grid->Columns()->Items(c)->DisplayText());
  for (int c = 0; c < kCols; ++c) texts.push_back(w.grid->FooterText(0, w.grid->Columns()->Items(c)));
  w.orders->First();
  RawGridCanvas canvas(width, height);
  cairo_t* cr = canvas.cr;
  PangoLayout* layout = canvas.layout;
  const int rows = kRows + 2;
  auto paint = [&] {
    PaintRawGrid(cr, layout, texts, rows, kCols, kCellW, rowH, width, height, [rows](int r) {
      if (r == 0) return RawRgb{0.94, 0.94, 0.94};
      if (r == rows - 1) return RawRgb{1, 1, 0};
      return r % 2 == 0 ? RawRgb{0.58, 0.87, 0.95} : RawRgb{1, 1, 1};
    });
  };
  paint();
  for (auto _ : state) {
    paint();
    cairo_surface_flush(canvas.surface);
  }
}
BENCHMARK(BM_RawCairoPangoDBGrid)->Unit(benchmark::kMillisecond);

// One page down through the scroll bar and the repaint of the grid; back to
// the first record at the end.
void BM_DBGridScrollPage(benchmark::State& state) {
  World& w = TheWorld();
  w.orders->First();
  TBitmap bmp;
  bmp.SetSize(w.grid->Width(), w.grid->Height());
  HDC dc = bmp.Canvas()->Handle();
  int pages = 0;
  for (auto _ : state) {
    if (w.orders->Eof() || w.orders->RecNo() >= kRecords) w.orders->First();
    w.grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    w.grid->PaintTo(dc, 0, 0);
    ++pages;
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_DBGridScrollPage)->Unit(benchmark::kMillisecond);

}  // namespace
