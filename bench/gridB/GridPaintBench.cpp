// Painting a base grid of 30 rows by 8 columns, all visible, with cell texts,
// against the floor: raw Cairo/Pango drawing of the same fills, lines and
// texts into a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gridB/GridsEh.h"
#include "vcl/Forms.h"

namespace {

constexpr int kRows = 30, kCols = 8, kCellW = 100, kCellH = 20;
constexpr int kWidth = kCols * (kCellW + 1), kHeight = kRows * (kCellH + 1);

std::vector<std::string> CellTexts() {
  static const char* names[] = {"汉堡", "鸡腿堡", "可乐(大)", "薯条", "冰淇淋", "套餐A", "Coffee", "Tea"};
  std::vector<std::string> t;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      char buf[64];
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
  grid->PaintTo(dc, 0, 0);
  grid->Drawn = 0;
  for (auto _ : state) grid->PaintTo(dc, 0, 0);
  state.counters["cells"] = benchmark::Counter(grid->Drawn, benchmark::Counter::kAvgIterations);
  delete form;
}
BENCHMARK(BM_BaseGridPaint)->Unit(benchmark::kMillisecond);

// The floor.
void BM_RawCairoPangoGrid(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei");
  pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  const std::vector<std::string> texts = CellTexts();
  auto paint = [&] {
    cairo_set_line_width(cr, 1);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const int x = c * (kCellW + 1), y = r * (kCellH + 1);
        cairo_rectangle(cr, x, y, kCellW, kCellH);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, x, y, kCellW, kCellH);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 2, y + 2);
        pango_layout_set_text(layout, texts[r * kCols + c].c_str(), -1);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
      }
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    for (int r = 1; r <= kRows; ++r) {
      cairo_move_to(cr, 0, r * (kCellH + 1) - 0.5);
      cairo_line_to(cr, kWidth, r * (kCellH + 1) - 0.5);
    }
    for (int c = 1; c <= kCols; ++c) {
      cairo_move_to(cr, c * (kCellW + 1) - 0.5, 0);
      cairo_line_to(cr, c * (kCellW + 1) - 0.5, kHeight);
    }
    cairo_stroke(cr);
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
BENCHMARK(BM_RawCairoPangoGrid)->Unit(benchmark::kMillisecond);

}  // namespace
