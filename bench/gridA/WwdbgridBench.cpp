// The data grid over 10,000 dishes: a full repaint of 30 x 8 cells in sight
// against the same fills, lines and texts drawn with Cairo and Pango directly;
// paging through all records; and opening the dataset with the grid on it
// against opening it alone. Floors run in the same process.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "Wwdbgrid.h"
#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "vcl/Forms.h"

namespace {

// kRows counts the title: one title row and 29 records. The raw painter's surface is therefore 8 *
// 80 = 640 by 30 * 18 = 540 pixels.
constexpr int kRows = 30, kCols = 8, kCellW = 80, kCellH = 18;

// Builds the table on the first call and returns the same path afterwards. That first call also
// runs InitApplication, so a benchmark must construct its TBench, which calls this, before it
// creates a form.
const String& DatabasePath() {
  static const String path = [] {
    // The final 0 keeps a QUILLA_DISPLAY that is already set in the environment.
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    const String p = "/tmp/quilla_wwdbgrid_bench.dat";
    // A file left by an earlier run would still hold the Menu table and make CREATE TABLE fail.
    // The empty file made next is a valid empty SQLite database.
    std::remove(p.c_str());
    { std::ofstream create(p, std::ios::binary); }
    TSqliteDatabase db;
    db.Open(p, false);
    db.Run("CREATE TABLE Menu (MenuID TEXT(10), MenuName30 TEXT(30), Unit1 TEXT(6), Price1 CURRENCY, "
           "MenuName10 TEXT(10), TypeID LONG, SortID LONG)", nullptr);
    // One transaction for all the inserts; otherwise SQLite would commit each of the 10,000 rows
    // separately.
    db.BeginTransaction();
    static const char* names[] = {"汉堡", "鸡腿堡", "可乐(大)", "薯条", "冰淇淋", "套餐A", "鱼香肉丝盖饭", "奶茶"};
    for (int i = 0; i < 10000; ++i) {
      char sql[256];
      // For i = 41 the row is '00041', '鸡腿堡 41', '份', 11.5, 'JM41', 15, 41. The zero padding makes
      // the text order of MenuID match the numeric order, which the query's "order by MenuID"
      // relies on.
      std::snprintf(sql, sizeof sql, "INSERT INTO Menu VALUES ('%05d', '%s %d', '份', %d.5, 'JM%d', %d, %d)", i,
                    names[i % 8], i, 10 + i % 40, i, 1 + i % 27, i);
      db.Run(sql, nullptr);
    }
    db.Commit();
    db.Close();
    return p;
  }();
  return path;
}

// Owner holds the connection, query and data source, so the raw pointers last only as long as this
// object. The query is left closed, so that each benchmark decides whether opening it is timed.
struct TBench {
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* Conn = nullptr;
  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TBench() {
    Conn = new TADOConnection(Owner.get());
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DatabasePath() +
                              ";Mode=Share Deny None");
    Conn->LoginPrompt = false;
    Conn->Open();
    Query = new TADOQuery(Owner.get());
    Query->SetConnection(Conn);
    Query->SQL()->SetText("select * from Menu order by MenuID");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Query);
  }
};

// A grid with the program's settings, 29 records and the titles in sight.
TwwDBGrid* MakeGrid(TForm* form, TDataSource* source) {
  auto* grid = new TwwDBGrid(form);
  grid->SetParent(form);
  grid->Font()->SetName("宋体");
  grid->Font()->SetHeight(-12);
  grid->TitleFont()->Assign(grid->Font());
  grid->SetOptions({wwgrid::dgAlwaysShowEditor, wwgrid::dgTitles, wwgrid::dgIndicator, wwgrid::dgColumnResize,
                    wwgrid::dgColLines, wwgrid::dgRowLines, wwgrid::dgTabs, wwgrid::dgRowSelect,
                    wwgrid::dgWordWrap, wwgrid::dgNoLimitColSize});
  grid->SetTitleColor(14072485);
  grid->SetColor(16515071);
  grid->SetFixedCols(1);
  grid->PadColumnStyle = pcsPlain;
  grid->PaintOptions()->SetAlternatingRowColor(16772313);
  grid->PaintOptions()->SetActiveRecordColor(16744448);
  grid->SetDataSource(source);
  // The height of 600 is provisional; it is replaced below once the row heights can be read.
  grid->SetBounds(0, 0, kCols * kCellW + 20, 600);
  Application->ProcessMessages();
  // Exactly 29 data rows under the title.
  const int rowH = grid->DefaultRowHeight() + 1;
  // Height minus ClientHeight is the border. To it are added the title with its line and 29 rows
  // with theirs: with 17-pixel rows, 18 + 29 * 18 = 540 pixels of client height.
  grid->SetHeight(grid->Height() - grid->ClientHeight() + grid->RowHeights(0) + 1 + (kRows - 1) * rowH);
  Application->ProcessMessages();
  return grid;
}

void BM_WwDBGridRepaint30x8(benchmark::State& state) {
  TBench b;
  b.Query->Open();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 900, 700);
  form->Show();
  TwwDBGrid* grid = MakeGrid(form, b.Source);
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  // An untimed paint first, so that first-time costs stay out of the measured repaints.
  grid->PaintTo(bmp.Canvas(), 0, 0);
  for (auto _ : state) grid->PaintTo(bmp.Canvas(), 0, 0);
  state.counters["rows"] = grid->VisibleDataRowCount() + 1;
  state.counters["cols"] = grid->GetColCount();
  // The form has no owner and must be deleted by hand. This happens while b is still alive, so the
  // grid goes before the data source it uses.
  delete form;
  Application->ProcessMessages();
}
BENCHMARK(BM_WwDBGridRepaint30x8)->Unit(benchmark::kMillisecond);

// The floor: the same cells with Cairo fills and lines and one Pango layout.
void BM_RawCairoPangoCells30x8(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCols * kCellW, kRows * kCellH);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei,DejaVu Sans 9");
  pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  std::vector<String> texts;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) texts.push_back(c == 0 ? String() : "鱼香肉丝盖饭 " + IntToStr(r * kCols + c));
  auto paint = [&] {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        double x = c * kCellW, y = r * kCellH;
        // The title row and the first two columns take the fixed colour: 30 cells from the
        // columns' share of each pair, less the overlap, give 8 + 29 * 2 = 66 of the 240 cells.
        bool fixed = r == 0 || c < 2;
        if (fixed) cairo_set_source_rgb(cr, 0.84, 0.73, 0.65);
        else cairo_set_source_rgb(cr, 1, 1, 0.98);
        // The fill covers 79 x 17 pixels and leaves the last column and row of the cell to the
        // grid lines.
        cairo_rectangle(cr, x, y, kCellW - 1, kCellH - 1);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_rectangle(cr, x + kCellW - 1, y, 1, kCellH);
        cairo_rectangle(cr, x, y + kCellH - 1, kCellW, 1);
        cairo_fill(cr);
        const String& t = texts[r * kCols + c];
        // Column 0 has no text, so 210 of the 240 cells reach the layout. The skip must follow the
        // lines, which empty cells need too.
        if (t.empty()) continue;
        // Clips in Cairo only intersect, so without the restore the next cell's drawing would be
        // cut away.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, kCellW - 1, kCellH - 1);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The one layout gets new text for each cell, so text layout is part of every frame's
        // time.
        pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
        cairo_move_to(cr, x + 2, y + 2);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
      }
  };
  paint();
  for (auto _ : state) {
    paint();
    cairo_surface_flush(surface);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RawCairoPangoCells30x8)->Unit(benchmark::kMillisecond);

// Page Down through all 10,000 records, each page painted; time per page.
void BM_WwDBGridPageThrough10000(benchmark::State& state) {
  TBench b;
  b.Query->Open();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 900, 700);
  form->Show();
  TwwDBGrid* grid = MakeGrid(form, b.Source);
  grid->SetFocus();
  Application->ProcessMessages();
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  int pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Query->First();
    Application->ProcessMessages();
    state.ResumeTiming();
    // The loop relies on the key moving the query's own record through the data source; it ends
    // once a move runs past the last record.
    while (!b.Query->Eof()) {
      WORD key = VK_NEXT;
      grid->GridKeyDown(key, TShiftState());
      grid->PaintTo(bmp.Canvas(), 0, 0);
      ++pages;
    }
  }
  // Time per page = the reported time divided by this.
  state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
  delete form;
  Application->ProcessMessages();
}
BENCHMARK(BM_WwDBGridPageThrough10000)->Unit(benchmark::kMillisecond);

// Opening the 10,000 records with the grid attached and painted once...
void BM_OpenWithGrid10000(benchmark::State& state) {
  TBench b;
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 900, 700);
  form->Show();
  TwwDBGrid* grid = MakeGrid(form, b.Source);
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  for (auto _ : state) {
    b.Query->Open();
    // The paint is timed with the opening, so work the grid puts off until it is drawn counts too.
    grid->PaintTo(bmp.Canvas(), 0, 0);
    state.PauseTiming();
    // Closing is untimed but necessary: Open on a dataset that is already open would do nothing.
    b.Query->Close();
    state.ResumeTiming();
  }
  delete form;
  Application->ProcessMessages();
}
BENCHMARK(BM_OpenWithGrid10000)->Unit(benchmark::kMillisecond);

// ...against opening them alone.
void BM_OpenDatasetAlone10000(benchmark::State& state) {
  // The data source is attached but no grid listens to it, so the difference from
  // BM_OpenWithGrid10000 is the grid's share with its one paint.
  TBench b;
  for (auto _ : state) {
    b.Query->Open();
    state.PauseTiming();
    b.Query->Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDatasetAlone10000)->Unit(benchmark::kMillisecond);

}  // namespace
