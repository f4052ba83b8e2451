// Painting a data grid of 20 visible rows, and a control grid of 4 panels,
// over a table of 500 menu rows; each iteration moves one record and paints.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "db/ADODB.h"
#include "vcl/DBCGrids.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Forms.h"

namespace {

// Holds what a grid needs, from the database file up to the shown form. `owner` frees the
// connection, query and data source; the form has no owner and is deleted separately.
struct Fixture {
  String path;
  std::unique_ptr<TComponent> owner;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;

  Fixture() {
    path = "/tmp/bench_vcl_dbgrids.dat";
    // A file left by a run that ended early would already hold the Menu table, and CREATE TABLE
    // would fail on it.
    std::remove(path.c_str());
    { std::ofstream create(path, std::ios::binary); }
    owner = std::make_unique<TComponent>(nullptr);
    auto* conn = new TADOConnection(owner.get());
    conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("CREATE TABLE Menu (MenuID TEXT(20) PRIMARY KEY, MenuName30 TEXT(30), Unit1 TEXT(6), "
                  "Price1 CURRENCY, TypeID LONG, IsUse BOOLEAN)");
    conn->BeginTrans();
    // Row 7, for example, is MenuID 1007 at 12.5 with TypeID 2 and IsUse 1. The IDs run from 1000
    // to 1499, all of four digits, so ordering them as text gives the order of insertion.
    for (int i = 0; i < 500; ++i)
      conn->Execute("INSERT INTO Menu VALUES ('" + IntToStr(1000 + i) + "', '菜品" + IntToStr(i) + "', '份', " +
                    IntToStr(5 + i % 40) + ".5, " + IntToStr(i % 5) + ", " + IntToStr(i % 2) + ")");
    conn->CommitTrans();
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select * from Menu order by MenuID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    Application->ProcessMessages();
  }
  ~Fixture() {
    // The form goes first, with the grid and controls it owns, while the data source and query
    // they are bound to still exist. The file is removed only after the connection is gone.
    delete form;
    Application->ProcessMessages();
    owner.reset();
    std::remove(path.c_str());
  }
};

void BM_DBGridScrollAndPaint(benchmark::State& state) {
  Fixture fx;
  auto* grid = new TDBGrid(fx.form);
  grid->SetParent(fx.form);
  grid->SetBounds(0, 0, 760, 20 * 21 + 6);
  grid->SetDataSource(fx.source);
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  int step = 1;
  for (auto _ : state) {
    // The cursor walks to one end of the table and back, so the loop can run longer than there are
    // rows: a move past the last row sets Eof and turns the step to -1, a move before the first
    // sets Bof and turns it to 1.
    if (fx.query->Eof()) step = -1;
    if (fx.query->Bof()) step = 1;
    fx.query->MoveBy(step);
    grid->PaintTo(bmp.Canvas(), 0, 0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DBGridScrollAndPaint)->Unit(benchmark::kMicrosecond);

void BM_DBCtrlGridScrollAndPaint(benchmark::State& state) {
  Fixture fx;
  auto* grid = new TDBCtrlGrid(fx.form);
  grid->SetParent(fx.form);
  grid->SetBounds(0, 0, 300, 400);
  grid->SetRowCount(4);
  auto* name = new TDBEdit(fx.form);
  // The edit and the check box sit on the grid's panel and are given field names only; the data
  // source is set on the grid.
  name->SetParent(grid->Panel());
  name->SetBounds(4, 4, 140, 24);
  name->SetDataField("MenuName30");
  auto* use = new TDBCheckBox(fx.form);
  use->SetParent(grid->Panel());
  use->SetBounds(150, 4, 80, 24);
  use->SetDataField("IsUse");
  grid->SetDataSource(fx.source);
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  int step = 1;
  for (auto _ : state) {
    if (fx.query->Eof()) step = -1;
    if (fx.query->Bof()) step = 1;
    fx.query->MoveBy(step);
    grid->PaintTo(bmp.Canvas(), 0, 0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DBCtrlGridScrollAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
