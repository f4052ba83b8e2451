// Painting a base grid of 30 rows by 8 columns, all visible, with cell texts,
// against the floor: raw Cairo/Pango drawing of the same fills, lines and
// texts into a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RawGridFloor.h"
#include "gridB/GridsEh.h"
#include "vcl/Forms.h"

namespace {

constexpr int kRows = 30, kCols = 8, kCellW = 100, kCellH = 20;
// Each cell carries one pixel of line, so the area is 8 * 101 = 808 wide and 30 * 21 = 630 high.
// Grid, bitmap and raw canvas all take this size, so both benchmarks paint equal areas.
constexpr int kWidth = kCols * (kCellW + 1), kHeight = kRows * (kCellH + 1);

// Texts lie row by row, cell (r, c) at r * kCols + c; DrawGridCell relies on that order.
std::vector<std::string> CellTexts() {
  static const char* names[] = {"汉堡", "鸡腿堡", "可乐(大)", "薯条", "冰淇淋", "套餐A", "Coffee", "Tea"};
  std::vector<std::string> t;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      char buf[64];
      // Columns 0, 3 and 6 hold numbers, the others a name and the cell's index: row 1 gives
      // "10.13" in column 3 and "Coffee 13" in column 5.
      if (c % 3 == 0) std::snprintf(buf, sizeof buf, "%d.%02d", (r * 7 + c) % 100, (r * 13) % 100);
      else std::snprintf(buf, sizeof buf, "%s %d", names[(r + c) % 8], r * kCols + c);
      t.push_back(buf);
    }
  return t;
}

class TBenchGridEh : public TCustomGridEh {
 public:
  explicit TBenchGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {}
  std::vector<std::string> Texts = CellTexts();
  int Drawn = 0;

 protected:
  // The index stays inside Texts only while the grid has at most kCols columns and kRows rows.
  void DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState /*State*/) override {
    ++Drawn;
    TRect r = Rect;
    Canvas()->TextRect(r, r.left + 2, r.top + 2, Texts[Row * kCols + Col]);
  }
};

void BM_BaseGridPaint(benchmark::State& state) {
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, kWidth + 40, kHeight + 60);
  auto* grid = new TBenchGridEh(form);
  grid->SetParent(form);
  grid->SetBorderStyle(bsNone);
  grid->SetScrollBars(ssNone);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetColCount(kCols);
  grid->SetRowCount(kRows);
  grid->SetDefaultColWidth(kCellW);
  grid->SetDefaultRowHeight(kCellH);
  grid->SetBounds(0, 0, kWidth, kHeight);
  grid->Font()->SetName("宋体");
  grid->Font()->SetHeight(-12);
  form->Show();
  Application->ProcessMessages();
  TBitmap bmp;
  bmp.SetSize(kWidth, kHeight);
  HDC dc = bmp.Canvas()->Handle();
  // One paint ahead of the loop keeps first-use costs, such as font loading, out of the timing;
  // the count is then cleared of it and of any painting on show.
  grid->PaintTo(dc, 0, 0);
  grid->Drawn = 0;
  for (auto _ : state) grid->PaintTo(dc, 0, 0);
  // The total is divided by the iterations, so 240 means that each paint drew all 30 * 8 cells.
  state.counters["cells"] = benchmark::Counter(grid->Drawn, benchmark::Counter::kAvgIterations);
  // The form owns the grid and frees it too.
  delete form;
}
BENCHMARK(BM_BaseGridPaint)->Unit(benchmark::kMillisecond);

// The floor.
void BM_RawCairoPangoGrid(benchmark::State& state) {
  RawGridCanvas canvas(kWidth, kHeight);
  cairo_t* cr = canvas.cr;
  PangoLayout* layout = canvas.layout;
  const std::vector<std::string> texts = CellTexts();
  auto paint = [&] {
    PaintRawGrid(cr, layout, texts, kRows, kCols, kCellW, kCellH, kWidth, kHeight, [](int) { return RawRgb{1, 1, 1}; });
  };
  paint();
  for (auto _ : state) {
    paint();
    // Completes any pending drawing, so that its cost falls inside the timed iteration.
    cairo_surface_flush(canvas.surface);
  }
}
BENCHMARK(BM_RawCairoPangoGrid)->Unit(benchmark::kMillisecond);

}  // namespace
