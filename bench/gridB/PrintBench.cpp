// The grid printer on a thousand dishes with two footer sums: recording the
// pages on the page recorder, and writing them as a PDF through the PDF
// printer, against drawing the same texts and lines straight onto a Cairo
// PDF surface in the same run.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PrintBenchWorld.h"
#include "gridB/DBGridEh.h"
#include "gridB/PrViewEh.h"
#include "gridB/PrnDbgeh.h"
#include "print/Printers.h"
#include "vcl/Forms.h"

namespace {

constexpr int kDishes = 1000;

// The base part is built first, so query, printer and outDir are ready for the members and the
// constructor body here.
struct PrintWorld : TPrintBenchWorld {
  TADOQuery* dishes = query;
  std::unique_ptr<TPrinterPreview> recorder = std::make_unique<TPrinterPreview>();
  PrintWorld()
      : TPrintBenchWorld(
            "bench_gridB_print", "CREATE TABLE Dish (ID LONG, Name TEXT(60), Qty LONG, Price CURRENCY)", kDishes,
            [](int i) {
              // Dish 9 becomes (9, '菜品9', 2, 9.5). The list {2, 3} after the query counts columns
              // from zero and so names Qty and Price, the two with footer sums.
              return "INSERT INTO Dish (ID, Name, Qty, Price) VALUES (" + std::to_string(i) + ", '菜品" +
                     std::to_string(i) + "', " + std::to_string(i % 7) + ", " + std::to_string(i) + ".5)";
            },
            "select ID, Name, Qty, Price from Dish order by ID", {2, 3}) {
    printer->Options = TPrintDBGridEhOptions{pghRowAutoStretch};
    printer->PrintFontName = "宋体";
    printer->PageHeader()->CenterText()->SetText("日营业报表");
    printer->PageFooter()->RightText()->SetText("第&[Page]页");
  }
  // The recorder is released while the base's printer, which recorded into it, still exists.
  ~PrintWorld() { recorder.reset(); }
};

// Built on the first call and shared by the benchmarks below. Each calls it before its loop, so
// the table's setup is not timed.
PrintWorld& TheWorld() {
  static PrintWorld w;
  return w;
}

void BM_GridPrintToRecorder(benchmark::State& state) {
  PrintWorld& w = TheWorld();
  for (auto _ : state) w.printer->PrintToVirtualPrinter(w.recorder.get());
  state.counters["pages"] = w.recorder->PageCount();
  // The last run's page count stands for every run: 20 pages over 50 iterations in 2 seconds would
  // show as 500.
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(w.recorder->PageCount()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridPrintToRecorder)->Unit(benchmark::kMillisecond);

void BM_GridPrintToPdf(benchmark::State& state) {
  PrintWorld& w = TheWorld();
  for (auto _ : state) {
    // Recording is repeated in each iteration, so the time covers layout and PDF writing together.
    w.printer->PrintToVirtualPrinter(w.recorder.get());
    TPrinter p;
    p.SetTitle("dishes");
    p.BeginDoc();
    for (int i = 1; i <= w.recorder->PageCount(); ++i) {
      w.recorder->DrawPage(nullptr, p.Canvas(), i);
      // Pages count from 1, and a new one is begun only between two pages; after the last it would
      // leave an empty page at the end.
      if (i < w.recorder->PageCount()) p.NewPage();
    }
    p.EndDoc();
  }
  state.counters["pages"] = w.recorder->PageCount();
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(w.recorder->PageCount()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridPrintToPdf)->Unit(benchmark::kMillisecond);

// The floor: the same rows split into as many A4 pages, each cell's text and
// the cell lines drawn with Cairo and Pango straight into a PDF file.
void BM_RawPdfText(benchmark::State& state) {
  PrintWorld& w = TheWorld();
  // Run alone through a filter, this benchmark finds nothing recorded yet. The page count is
  // needed first, as it is the divisor below.
  if (w.recorder->PageCount() == 0) w.printer->PrintToVirtualPrinter(w.recorder.get());
  const int pages = w.recorder->PageCount();
  // Rounds up, so that all kDishes + 1 rows find a place: with 20 pages, 1020 / 20 = 51 rows each,
  // and the last page takes the remaining 32.
  const int rowsPerPage = (kDishes + 1 + pages - 1) / pages;
  const String file = w.outDir + "/raw.pdf";
  for (auto _ : state) {
    // A4 in points, the unit of a PDF surface.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 595.3, 841.9);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei 10");
    pango_layout_set_font_description(layout, font);
    cairo_set_line_width(cr, 0.5);
    int row = 0;
    for (int page = 0; page < pages; ++page) {
      pango_layout_set_text(layout, "日营业报表", -1);
      cairo_move_to(cr, 260, 30);
      pango_cairo_show_layout(cr, layout);
      // r restarts on each page and sets the height, while row runs on through the table and ends
      // it after row 1000, the extra one.
      for (int r = 0; r < rowsPerPage && row <= kDishes; ++r, ++row) {
        const double y = 60 + r * 14.0;
        const std::string cells[4] = {std::to_string(row + 1), "菜品" + std::to_string(row + 1),
                                      std::to_string((row + 1) % 7), std::to_string(row + 1) + ".5"};
        for (int c = 0; c < 4; ++c) {
          // Four columns of 120 points from x = 40 end at 520, within the page width.
          const double x = 40 + c * 120.0;
          cairo_rectangle(cr, x, y, 120, 14);
          // Stroking also clears the path, so the text position set next starts afresh.
          cairo_stroke(cr);
          cairo_move_to(cr, x + 2, y + 1);
          pango_layout_set_text(layout, cells[c].c_str(), -1);
          pango_cairo_show_layout(cr, layout);
        }
      }
      cairo_show_page(cr);
    }
    pango_font_description_free(font);
    // The context holds a reference to the surface, so the PDF is finished only when both are
    // released. That happens inside the loop, and writing the file is part of the time.
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawPdfText)->Unit(benchmark::kMillisecond);

}  // namespace
