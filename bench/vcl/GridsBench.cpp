// A string grid with 30 x 8 cells in sight (a fixed title row and column
// among them) painted into a memory bitmap, against the same fills, lines and
// texts drawn with Cairo and Pango directly in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <vector>

#include "vcl/Forms.h"
#include "vcl/Grids.h"

namespace {

// The width and height of a cell include its one-pixel grid line, so the whole picture is 800 x
// 600 pixels.
constexpr int kRows = 30, kCols = 8, kCellW = 100, kCellH = 20;

// Both benchmarks take their texts from here, so they draw the same strings. Column 3 of row 2
// gives (14 + 3) % 100, so "17.50"; column 1 of row 1 gives names[2] followed by 9. Only the
// corner cell is empty.
String CellText(int c, int r) {
  static const char* names[] = {"汉堡", "鸡腿堡", "可乐(大)", "薯条", "冰淇淋", "套餐A", "Coffee", "Tea"};
  if (r == 0) return c == 0 ? String() : "列" + IntToStr(c);
  if (c == 0) return IntToStr(r);
  if (c % 3 == 0) return IntToStr((r * 7 + c) % 100) + ".50";
  return String(names[(r + c) % 8]) + " " + IntToStr(r * kCols + c);
}

void BM_StringGridRepaint(benchmark::State& state) {
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 900, 700);
  form->Show();
  auto* grid = new TStringGrid(form);
  grid->SetParent(form);
  grid->SetScrollBars(ssNone);
  grid->SetBorderStyle(bsNone);
  grid->SetColCount(kCols);
  grid->SetRowCount(kRows);
  // The grid adds its line to these sizes: 99 + 1 gives the step of 100 pixels that the direct
  // drawing uses.
  grid->SetDefaultColWidth(kCellW - 1);
  grid->SetDefaultRowHeight(kCellH - 1);
  grid->Font()->SetName("宋体");
  grid->Font()->SetHeight(-12);
  grid->SetBounds(0, 0, kCols * kCellW, kRows * kCellH);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) grid->SetCells(c, r, CellText(c, r));
  Application->ProcessMessages();
  TBitmap bmp;
  bmp.SetSize(grid->Width(), grid->Height());
  // One paint before the loop keeps first-use costs, such as loading the font, out of the timing.
  grid->PaintTo(bmp.Canvas(), 0, 0);
  for (auto _ : state) grid->PaintTo(bmp.Canvas(), 0, 0);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  delete form;
  Application->ProcessMessages();
}
BENCHMARK(BM_StringGridRepaint)->Unit(benchmark::kMillisecond);

// The floor: the same cells with Cairo fills and lines and one Pango layout.
void BM_RawCairoPangoCells(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCols * kCellW, kRows * kCellH);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei,DejaVu Sans 9");
  // Replaces the 9 points of the description by 12 device units, to match the grid's font height
  // of -12.
  pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  std::vector<String> texts;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) texts.push_back(CellText(c, r));
  auto paint = [&] {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        double x = c * kCellW, y = r * kCellH;
        bool fixed = r == 0 || c == 0;
        if (fixed) cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        else cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, x, y, kCellW - 1, kCellH - 1);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, fixed ? 0 : 0.75, fixed ? 0 : 0.75, fixed ? 0 : 0.75);
        // The right strip is 1 x 20 and the bottom strip 100 x 1; with the 99 x 19 fill they cover
        // the cell exactly. They share the corner pixel, which the single fill paints once.
        cairo_rectangle(cr, x + kCellW - 1, y, 1, kCellH);
        cairo_rectangle(cr, x, y + kCellH - 1, kCellW, 1);
        cairo_fill(cr);
        const String& t = texts[r * kCols + c];
        if (t.empty()) continue;
        // cairo_clip can only narrow the clip, so without this save and the restore below the next
        // cell's clip would be empty and its text would not appear.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, kCellW - 1, kCellH - 1);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
        cairo_move_to(cr, x + 2, y + 2);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
      }
  };
  paint();
  for (auto _ : state) {
    paint();
    // Completes any drawing Cairo still holds back, so that its cost falls inside the timed
    // iteration.
    cairo_surface_flush(surface);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RawCairoPangoCells)->Unit(benchmark::kMillisecond);

}  // namespace
