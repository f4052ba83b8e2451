// A grid of 30 rows by 8 columns painted into a 1024 x 768 memory bitmap:
// cell fills, grid lines and clipped cell texts, as the data grids paint;
// and the same cells drawn with Cairo and Pango directly, the floor.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiSurface.h"

namespace {

constexpr int kRows = 30, kCols = 8, kCellW = 128, kCellH = 25;

std::vector<std::string> CellTexts() {
  static const char* names[] = {"汉堡", "鸡腿堡", "可乐(大)", "薯条", "冰淇淋", "套餐A", "Coffee", "Tea"};
  std::vector<std::string> t;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      char buf[64];
      if (c == 0) std::snprintf(buf, sizeof buf, "%04d", r + 1);
      else if (c % 3 == 0) std::snprintf(buf, sizeof buf, "%d.%02d", (r * 7 + c) % 100, (r * 13) % 100);
      else std::snprintf(buf, sizeof buf, "%s %d", names[(r + c) % 8], r * kCols + c);
      t.push_back(buf);
    }
  return t;
}

struct Grid {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = GdiCreateSurfaceBitmap(1024, 768);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HBRUSH window = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH selected = CreateSolidBrush(RGB(10, 36, 106));
  HPEN line = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  std::vector<std::string> texts = CellTexts();
  HGDIOBJ oldBmp, oldFont, oldPen;

  Grid() {
    oldBmp = SelectObject(dc, bmp);
    oldFont = SelectObject(dc, font);
    oldPen = SelectObject(dc, line);
  }
  ~Grid() {
    SelectObject(dc, oldBmp);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(bmp);
    DeleteObject(font);
    DeleteObject(window);
    DeleteObject(selected);
    DeleteObject(line);
    DeleteDC(dc);
  }

  void Paint() {
    SetBkMode(dc, TRANSPARENT);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        RECT cell{c * kCellW, r * kCellH, (c + 1) * kCellW - 1, (r + 1) * kCellH - 1};
        bool sel = r == 5;
        FillRect(dc, &cell, sel ? selected : window);
        SetTextColor(dc, sel ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT text = cell;
        InflateRect(&text, -2, 0);
        UINT align = c % 3 == 0 ? DT_RIGHT : DT_LEFT;
        DrawText(dc, texts[r * kCols + c].c_str(), -1, &text,
                 align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
    for (int r = 1; r <= kRows; ++r) {
      MoveToEx(dc, 0, r * kCellH - 1, nullptr);
      LineTo(dc, kCols * kCellW, r * kCellH - 1);
    }
    for (int c = 1; c <= kCols; ++c) {
      MoveToEx(dc, c * kCellW - 1, 0, nullptr);
      LineTo(dc, c * kCellW - 1, kRows * kCellH);
    }
  }
};

void BM_GridFrame(benchmark::State& state) {
  Grid g;
  g.Paint();  // fonts and layouts warm, as on every repaint after the first
  for (auto _ : state) g.Paint();
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMillisecond);

// The floor: the same fills and lines without any text.
void BM_GridFillsOnly(benchmark::State& state) {
  Grid g;
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        RECT cell{c * kCellW, r * kCellH, (c + 1) * kCellW - 1, (r + 1) * kCellH - 1};
        FillRect(g.dc, &cell, g.window);
      }
    for (int r = 1; r <= kRows; ++r) {
      MoveToEx(g.dc, 0, r * kCellH - 1, nullptr);
      LineTo(g.dc, kCols * kCellW, r * kCellH - 1);
    }
  }
}
BENCHMARK(BM_GridFillsOnly)->Unit(benchmark::kMillisecond);

// The floor: the same cells drawn with Cairo and Pango directly on a
// 1024 x 768 image surface: the fill of each cell, its text clipped to the
// cell, ended with an ellipsis where too long, centred vertically and right-
// or left-aligned, then the grid lines. `keep` keeps one laid-out text per
// cell from frame to frame (the least a program could do); without it one
// layout is given each cell's text in turn, as a plain drawing loop does.
void RawGridPaint(benchmark::State& state, bool keep) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_t* cr = cairo_create(surface);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei,DejaVu Sans");
  pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
  const std::vector<std::string> texts = CellTexts();
  std::vector<PangoLayout*> layouts;
  for (int i = 0; i < (keep ? kRows * kCols : 1); ++i) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(l, font);
    pango_layout_set_width(l, (kCellW - 1 - 4) * PANGO_SCALE);
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    pango_layout_set_single_paragraph_mode(l, TRUE);
    if (keep) {
      pango_layout_set_text(l, texts[static_cast<std::size_t>(i)].c_str(), -1);
      pango_layout_set_alignment(l, i % kCols % 3 == 0 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }
    layouts.push_back(l);
  }
  auto paint = [&] {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const int x = c * kCellW, y = r * kCellH, w = kCellW - 1, h = kCellH - 1;
        const bool sel = r == 5;
        cairo_rectangle(cr, x, y, w, h);
        if (sel) cairo_set_source_rgb(cr, 10 / 255.0, 36 / 255.0, 106 / 255.0);
        else cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        PangoLayout* l = layouts[keep ? static_cast<std::size_t>(r * kCols + c) : 0];
        if (!keep) {
          pango_layout_set_text(l, texts[static_cast<std::size_t>(r * kCols + c)].c_str(), -1);
          pango_layout_set_alignment(l, c % 3 == 0 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        }
        int lw = 0, lh = 0;
        pango_layout_get_pixel_size(l, &lw, &lh);
        cairo_save(cr);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        if (sel) cairo_set_source_rgb(cr, 1, 1, 1);
        else cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 2, y + (h - lh) / 2);
        pango_cairo_show_layout(cr, l);
        cairo_restore(cr);
      }
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
    for (int r = 1; r <= kRows; ++r) {
      cairo_move_to(cr, 0, r * kCellH - 0.5);
      cairo_line_to(cr, kCols * kCellW, r * kCellH - 0.5);
    }
    for (int c = 1; c <= kCols; ++c) {
      cairo_move_to(cr, c * kCellW - 0.5, 0);
      cairo_line_to(cr, c * kCellW - 0.5, kRows * kCellH);
    }
    cairo_stroke(cr);
  };
  paint();  // fonts warm, as for the grid above
  for (auto _ : state) {
    paint();
    cairo_surface_flush(surface);
  }
  for (PangoLayout* l : layouts) g_object_unref(l);
  pango_font_description_free(font);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_RawGridFrame(benchmark::State& state) { RawGridPaint(state, false); }
BENCHMARK(BM_RawGridFrame)->Unit(benchmark::kMillisecond);

void BM_RawGridFrameKeptLayouts(benchmark::State& state) { RawGridPaint(state, true); }
BENCHMARK(BM_RawGridFrameKeptLayouts)->Unit(benchmark::kMillisecond);

// Cells that make their own bold or plain font each time, as grids that
// set the canvas font per cell do.
void BM_GridFrameFontPerCell(benchmark::State& state) {
  Grid g;
  g.Paint();
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        HFONT f = CreateFont(-12, 0, 0, 0, (r + c) % 2 ? FW_BOLD : FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = SelectObject(g.dc, f);
        RECT cell{c * kCellW, r * kCellH, (c + 1) * kCellW - 1, (r + 1) * kCellH - 1};
        DrawText(g.dc, g.texts[r * kCols + c].c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        SelectObject(g.dc, old);
        DeleteObject(f);
      }
  }
}
BENCHMARK(BM_GridFrameFontPerCell)->Unit(benchmark::kMillisecond);

// First paint of texts never laid out before (cold layout cache).
void BM_GridFrameNewTexts(benchmark::State& state) {
  Grid g;
  const std::vector<std::string> base = g.texts;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (size_t i = 0; i < base.size(); ++i) g.texts[i] = std::to_string(round) + base[i];
    state.ResumeTiming();
    g.Paint();
  }
}
BENCHMARK(BM_GridFrameNewTexts)->Unit(benchmark::kMillisecond);

// The off-screen picture of a whole 1024 x 768 window copied in one step.
void BM_WindowCopy(benchmark::State& state) {
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HBITMAP a = GdiCreateSurfaceBitmap(1024, 768, RGB(1, 2, 3)), b = GdiCreateSurfaceBitmap(1024, 768);
  HGDIOBJ oa = SelectObject(src, a), ob = SelectObject(dst, b);
  for (auto _ : state) BitBlt(dst, 0, 0, 1024, 768, src, 0, 0, SRCCOPY);
  SelectObject(src, oa);
  SelectObject(dst, ob);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(src);
  DeleteDC(dst);
}
BENCHMARK(BM_WindowCopy)->Unit(benchmark::kMillisecond);

// Small fills on a 400 x 300 24-bit DIB section (a decoded picture being
// retouched): only the rows touched travel between the bits and the pixels.
void BM_Dib24SmallFill(benchmark::State& state) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = 400;
  bi.bmiHeader.biHeight = 300;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  RECT r{100, 100, 110, 110};
  HBRUSH br = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  for (auto _ : state) FillRect(dc, &r, br);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}
BENCHMARK(BM_Dib24SmallFill)->Unit(benchmark::kMicrosecond);

}  // namespace
