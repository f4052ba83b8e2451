// The grid printer on a month of 13,500 orders (the month sales list: nine
// columns, a count and four sums in the footer): the time until the first
// page of the preview is recorded against the time for all pages, the pages
// printed to the PDF printer, and the memory held while the preview is open
// and after it closed. Floors: the same rows read with SQLite's own calls,
// and walked in the grid's dataset alone (every cell's text).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "PrintBenchWorld.h"
#include "gridB/DBGridEh.h"
#include "gridB/PrViewEh.h"
#include "gridB/PrnDbgeh.h"
#include "print/Printers.h"
#include "rtl/FreedMemory.h"
#include "vcl/Forms.h"

namespace {

constexpr int kOrders = 13500;
const char* const kMonthSql =
    "select OrderID, TableID, BeginDatetime, Humans, AR, CusPayment, NetPayment, OrderState, EMPName "
    "from MonthOrders order by OrderID";

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct MonthWorld : TPrintBenchWorld {
  TADOQuery* orders = query;
  String copy = "/dev/shm/bench_gridB_month_copy.dat";
  MonthWorld()
      : TPrintBenchWorld(
            "bench_gridB_month",
            "CREATE TABLE MonthOrders (OrderID TEXT(16), TableID TEXT(10), BeginDatetime TEXT(20), Humans LONG, "
            "AR CURRENCY, CusPayment CURRENCY, NetPayment CURRENCY, OrderState TEXT(10), EMPName TEXT(20))",
            kOrders,
            [](int i) {
              // 450 orders a day over thirty days, from 10:00 on.
              const int day = 1 + (i - 1) / 450, minute = (i - 1) % 450;
              char id[32], at[32];
              std::snprintf(id, sizeof id, "2013%02d%02d%05d", 6, day, i);
              std::snprintf(at, sizeof at, "2013-06-%02d %02d:%02d:00", day, 10 + minute / 60, minute % 60);
              const int due = 12 + i % 90;
              return "INSERT INTO MonthOrders VALUES ('" + String(id) + "', 'A" + std::to_string(i % 24) + "', '" +
                     at + "', " + std::to_string(1 + i % 4) + ", " + std::to_string(due) + ".5, " +
                     std::to_string(due + 10) + ", " + std::to_string(due) + ".5, '结账', '收银员" +
                     std::to_string(i % 3) + "')";
            },
            kMonthSql, {3, 4, 5, 6}) {
    grid->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    // As the preview window sets its grid printer.
    printer->Options = TPrintDBGridEhOptions{pghFitGridToPageWidth, pghRowAutoStretch, pghFitingByColWidths};
    for (Currency* m : {&printer->Page()->TopMargin, &printer->Page()->BottomMargin, &printer->Page()->LeftMargin,
                        &printer->Page()->RightMargin})
      *m = Currency(1);
    printer->PrintFontName = "宋体";
    // SQLite's own calls read a copy: the program holds its file exclusively.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    // The header of the shared grid preview: the title between empty lines.
    for (const char* line : {"", "", "月营业报表", "", ""}) printer->PageHeader()->CenterText()->Add(line);
    printer->PageFooter()->LeftText()->SetText("打印:超级用户 时间:2013-07-01");
  }
};

MonthWorld& TheMonth() {
  static MonthWorld w;
  return w;
}

void PageCounters(benchmark::State& state, int pages) {
  state.counters["pages"] = pages;
  state.counters["orders"] = kOrders;
}

// The preview's first page: the run started and stepped until the second
// page begins (the first is then complete), then stopped.
void BM_MonthPreviewFirstPage(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  TPrinterPreview recorder;
  for (auto _ : state) {
    w.printer->BeginRun(&recorder);
    while (recorder.PageCount() < 2 && w.printer->StepRun()) {
    }
    w.printer->EndRun();
  }
  PageCounters(state, recorder.PageCount() - 1);
}
BENCHMARK(BM_MonthPreviewFirstPage)->Unit(benchmark::kMillisecond);

// Every page, in the steps the preview takes them in.
void BM_MonthPreviewAllPages(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  TPrinterPreview recorder;
  for (auto _ : state) {
    w.printer->BeginRun(&recorder);
    while (w.printer->StepRun()) {
    }
  }
  PageCounters(state, recorder.PageCount());
}
BENCHMARK(BM_MonthPreviewAllPages)->Unit(benchmark::kMillisecond);

// Every page at once, answering messages after each cell as a run at once
// does (the way the preview laid out before it showed).
void BM_MonthPreviewAllPagesAtOnce(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  TPrinterPreview recorder;
  for (auto _ : state) w.printer->PrintToVirtualPrinter(&recorder);
  PageCounters(state, recorder.PageCount());
}
BENCHMARK(BM_MonthPreviewAllPagesAtOnce)->Unit(benchmark::kMillisecond);

// The recorded pages printed to the PDF printer (the preview's print).
void BM_MonthPrintRecordedToPdf(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  TPrinterPreview recorder;
  w.printer->PrintToVirtualPrinter(&recorder);
  for (auto _ : state) {
    TPrinter p;
    p.SetTitle("month");
    p.BeginDoc();
    for (int i = 1; i <= recorder.PageCount(); ++i) {
      recorder.DrawPage(nullptr, p.Canvas(), i);
      if (i < recorder.PageCount()) p.NewPage();
    }
    p.EndDoc();
  }
  PageCounters(state, recorder.PageCount());
}
BENCHMARK(BM_MonthPrintRecordedToPdf)->Unit(benchmark::kMillisecond);

// Resident memory before a preview box is laid out, with its pages, and
// after the box is gone (one pass: the figures are the counters).
void BM_MonthPreviewMemory(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  double before = 0, open = 0, after = 0, trimmed = 0;
  int pages = 0;
  // The list has been read through once, as its footer sums read it when it
  // opened.
  for (w.orders->First(); !w.orders->Eof(); w.orders->Next()) {
  }
  ReturnFreedMemory();
  for (auto _ : state) {
    before = ResidentMb();
    {
      auto* form = new TForm(nullptr);
      auto* box = new TPreviewBox(form);
      box->SetParent(form);
      w.printer->PrintToVirtualPrinter(box->PrinterPreview());
      pages = box->PrinterPreview()->PageCount();
      open = ResidentMb();
      delete form;
    }
    after = ResidentMb();
    ReturnFreedMemory();  // as the preview does when it closes
    trimmed = ResidentMb();
  }
  state.counters["rss_returned_MB"] = trimmed;
  state.counters["rss_before_MB"] = before;
  state.counters["rss_open_MB"] = open;
  state.counters["rss_after_MB"] = after;
  PageCounters(state, pages);
}
BENCHMARK(BM_MonthPreviewMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Floor: the same rows read with SQLite's own calls, every column's text.
void BM_MonthRowsSqliteFloor(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  sqlite3* db = nullptr;
  sqlite3_open_v2(w.copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  long long bytes = 0;
  int rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kMonthSql, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    for (rows = 0; sqlite3_step(st) == SQLITE_ROW; ++rows)
      for (int c = 0; c < columns; ++c) {
        sqlite3_column_text(st, c);
        bytes += sqlite3_column_bytes(st, c);
      }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  state.counters["orders"] = rows;
}
BENCHMARK(BM_MonthRowsSqliteFloor)->Unit(benchmark::kMillisecond);

// Floor: the grid's dataset walked, every printed cell's text taken.
void BM_MonthRowsDatasetFloor(benchmark::State& state) {
  MonthWorld& w = TheMonth();
  size_t bytes = 0;
  for (auto _ : state) {
    w.orders->DisableControls();
    for (w.orders->First(); !w.orders->Eof(); w.orders->Next())
      for (int c = 0; c < w.orders->FieldCount(); ++c) bytes += w.orders->Fields()->Fields(c)->DisplayText().size();
    w.orders->EnableControls();
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_MonthRowsDatasetFloor)->Unit(benchmark::kMillisecond);

}  // namespace
