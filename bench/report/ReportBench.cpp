// A 1,000-row banded report laid out, drawn into the preview and printed to
// PDF, against drawing the same texts straight onto a PDF surface.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "db/ADODB.h"
#include "print/PrintSystem.h"
#include "print/Printers.h"
#include "report/Reports.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace {

// Three benchmarks share one lazily built world: a database of kRows rows, an open query over it,
// and a report whose title, detail and page-footer bands show those rows. The preview and PDF runs
// both call Prepare in every iteration before asking for the page count, so layout is part of
// their time. The floor walks the same query without the report, which is why it has to rewind it
// first.
constexpr int kRows = 1000;

// The plain pointers below point into the component tree under owner: conn, rows and form belong
// to it directly, the report and its bands to form. They are usable only as long as owner lives.
struct ReportWorld {
  ReportWorld() {
    dir = std::filesystem::temp_directory_path() / "quilla-report-bench";
    std::filesystem::create_directories(dir);
    setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
    InitApplication();
    owner = std::make_unique<TComponent>(nullptr);
    auto* conn = new TADOConnection(owner.get());
    // RepRows is created from scratch below, so a database left by an earlier run must not
    // survive.
    std::filesystem::remove(dir / "bench.dat");
    // An empty file is an empty database to the engine.
    std::fclose(std::fopen((dir / "bench.dat").c_str(), "wb"));
    conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / "bench.dat").string() +
                              ";Persist Security Info=False");
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("create table RepRows (ID TEXT(16), Name TEXT(40), Amount CURRENCY)");
    // A single transaction spans the inserts, so the rows are committed once instead of one by
    // one.
    conn->BeginTrans();
    // Row 1 becomes KC000001 with amount 1.50. Padding to six digits makes the text order of
    // "order by ID" agree with the numeric order.
    for (int i = 1; i <= kRows; ++i)
      conn->Execute("insert into RepRows values ('KC" + Format("%.6d", i) + "', '红烧牛肉面" + IntToStr(i) + "', " +
                    IntToStr(i) + ".50)");
    conn->CommitTrans();
    rows = new TADOQuery(owner.get());
    rows->SetConnection(conn);
    rows->SQL()->SetText("select * from RepRows order by ID");
    rows->Open();
    form = new TForm(owner.get());
    report = new TReport(form);
    report->SetParent(form);
    report->SetDataSet(rows);
    report->ReportTitle = "营业明细表";
    // The form owns each band, while the report is its parent; the same split holds for the texts
    // placed inside the bands.
    auto band = [&](TReportBandType type, int height) {
      auto* b = new TReportBand(form);
      b->SetParent(report);
      b->BandType = type;
      b->SetHeight(height);
      return b;
    };
    auto text = [&](TReportBand* b, int left, int width, const char* field, TAlignment align) {
      auto* t = new TReportDBText(form);
      t->SetParent(b);
      t->SetBounds(left, 2, width, 16);
      t->SetDataSet(rows);
      t->DataField = field;
      t->SetAlignment(align);
    };
    auto* title = new TReportLabel(form);
    title->SetParent(band(rbTitle, 40));
    title->SetCaption("营业明细表");
    TReportBand* detail = band(rbDetail, 20);
    text(detail, 0, 120, "ID", taLeftJustify);
    text(detail, 130, 300, "Name", taLeftJustify);
    text(detail, 440, 120, "Amount", taRightJustify);
    auto* page = new TReportSysData(form);
    page->SetParent(band(rbPageFooter, 24));
    page->Data = rsPageNumber;
    page->Text = "第";
  }
  std::filesystem::path dir;
  std::unique_ptr<TComponent> owner;
  TADOQuery* rows = nullptr;
  TForm* form = nullptr;
  TReport* report = nullptr;
};

// Built on the first call and kept for the whole process, so a benchmark function that the library
// runs several times reuses the same rows. Callers fetch it before their loop, which keeps the
// setup out of the timing.
ReportWorld& World() {
  static ReportWorld world;
  return world;
}

// Layout plus drawing every page into a screen-sized bitmap, as paging
// through the preview does.
void BM_ReportPreview(benchmark::State& state) {
  ReportWorld& w = World();
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 800, 1130);
  HGDIOBJ old = SelectObject(mem, bmp);
  int pages = 0;
  for (auto _ : state) {
    // PageCount is read after Prepare, as it is the layout that splits the rows into pages.
    w.report->Prepare();
    pages = w.report->PageCount();
    for (int p = 0; p < pages; ++p) w.report->RenderPage(p, mem, 1.0, 0, 0);
  }
  // A bitmap still selected into a DC cannot be deleted, so the previous one goes back first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  state.counters["pages"] = pages;
  // pages holds the count of one iteration, so it is multiplied by the iterations before the
  // library divides by time: 20 pages over 50 iterations count as 1,000.
  state.counters["pages/s"] = benchmark::Counter(pages * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportPreview)->Unit(benchmark::kMillisecond);

void BM_ReportToPdf(benchmark::State& state) {
  ReportWorld& w = World();
  int pages = 0;
  for (auto _ : state) {
    w.report->Prepare();
    pages = w.report->PageCount();
    w.report->Print();
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] = benchmark::Counter(pages * state.iterations(), benchmark::Counter::kIsRate);
  // Output is removed after the loop, so deleting it is not timed; remove_all accepts a folder
  // that does not exist.
  std::filesystem::remove_all(w.dir / "out");
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);

// The floor: the same rows read and drawn straight onto a PDF printer DC,
// 50 to a page, with the same font.
void BM_RawPdfFloor(benchmark::State& state) {
  ReportWorld& w = World();
  int pages = 0;
  for (auto _ : state) {
    HDC dc = PrintCreateDC("PDF", nullptr);
    DOCINFO di;
    di.lpszDocName = "floor";
    StartDoc(dc, &di);
    HFONT font = CreateFont(-75, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int row = 0;
    // Reset in each iteration, so the counter reports the pages of one document and not a running
    // total.
    pages = 0;
    for (w.rows->First(); !w.rows->Eof(); w.rows->Next(), ++row) {
      // Row 0 only opens a page; rows 50, 100 and so on close one and open the next. With 1,000
      // rows that makes 20 pages, the last closed after the loop.
      if (row % 50 == 0) {
        if (row) EndPage(dc);
        StartPage(dc);
        ++pages;
      }
      // Row 49 lands at 300 + 49 * 125 = 6425, and row 50 starts again at 300 on the new page.
      int y = 300 + (row % 50) * 125;
      // The array keeps the strings alive while DrawText reads their c_str() pointers.
      String cells[] = {w.rows->FieldByName("ID")->DisplayText(), w.rows->FieldByName("Name")->DisplayText(),
                        w.rows->FieldByName("Amount")->DisplayText()};
      // These are the report's detail columns scaled by 6.25: widths 120, 300 and 120 become 750,
      // 1875 and 750, and the left edge 440 becomes 236 + 2750 = 2986.
      RECT r1{236, y, 986, y + 100}, r2{1048, y, 2923, y + 100}, r3{2986, y, 3736, y + 100};
      DrawText(dc, cells[0].c_str(), -1, &r1, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      DrawText(dc, cells[1].c_str(), -1, &r2, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      DrawText(dc, cells[2].c_str(), -1, &r3, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    EndPage(dc);
    EndDoc(dc);
    // The font must leave the DC before it is deleted, and the DC must still exist for that.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    PrintDeleteDC(dc);
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] = benchmark::Counter(pages * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawPdfFloor)->Unit(benchmark::kMillisecond);

}  // namespace
