// The floor of the grid painting benchmarks: a grid of cell fills, clipped
// texts and lines drawn with Cairo and Pango directly.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <string>
#include <vector>

// An image surface with a Pango layout in the 12-pixel Chinese font.
struct RawGridCanvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  PangoLayout* layout;
  PangoFontDescription* font;
  RawGridCanvas(int Width, int Height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height)),
        cr(cairo_create(surface)),
        layout(pango_cairo_create_layout(cr)),
        font(pango_font_description_from_string("WenQuanYi Zen Hei")) {
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
  }
  ~RawGridCanvas() {
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  RawGridCanvas(const RawGridCanvas&) = delete;
  RawGridCanvas& operator=(const RawGridCanvas&) = delete;
};

struct RawRgb {
  double r, g, b;
};

// Rows x Cols cells of CellW x CellH with a 1-pixel line after each; Texts
// row by row; Fill gives the background of a row.
inline void PaintRawGrid(cairo_t* cr, PangoLayout* layout, const std::vector<std::string>& Texts, int Rows, int Cols,
                         int CellW, int CellH, int Width, int Height, const std::function<RawRgb(int)>& Fill) {
  cairo_set_line_width(cr, 1);
  for (int r = 0; r < Rows; ++r) {
    const RawRgb bg = Fill(r);
    for (int c = 0; c < Cols; ++c) {
      const int x = c * (CellW + 1), y = r * (CellH + 1);
      cairo_rectangle(cr, x, y, CellW, CellH);
      cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
      cairo_fill(cr);
      cairo_save(cr);
      cairo_rectangle(cr, x, y, CellW, CellH);
      cairo_clip(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, x + 2, y + 2);
      pango_layout_set_text(layout, Texts[static_cast<size_t>(r * Cols + c)].c_str(), -1);
      pango_cairo_show_layout(cr, layout);
      cairo_restore(cr);
    }
  }
  cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
  for (int r = 1; r <= Rows; ++r) {
    cairo_move_to(cr, 0, r * (CellH + 1) - 0.5);
    cairo_line_to(cr, Width, r * (CellH + 1) - 0.5);
  }
  for (int c = 1; c <= Cols; ++c) {
    cairo_move_to(cr, c * (CellW + 1) - 0.5, 0);
    cairo_line_to(cr, c * (CellW + 1) - 0.5, Height);
  }
  cairo_stroke(cr);
}
