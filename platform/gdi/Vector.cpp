// Vector output of printer DCs: fills, strokes, text and images go onto the
// page of a PDF document as paths, glyphs and image patterns instead of
// pixels.
//
// Raster operations need the destination, which a document page cannot
// give back. Every operation is a bitwise function of its inputs; for one
// pixel, with A its result over white and B its result over black, the
// result over any destination d whose channels are all-or-nothing is
// B ^ (d & (A ^ B)). A page does that with two blend passes: multiply by
// A ^ B, then take the difference with B. Plain copies (A == B) need only
// one ordinary paint; the passes are exact on black-and-white destinations
// and close elsewhere.
#include <algorithm>
#include <cstring>

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

constexpr std::uint32_t kKeep = 0xFF000000u;  // the destination stays

// Per-pixel blend layers of an operation.
struct Layers {
  int w = 0, h = 0;
  std::vector<std::uint32_t> mul, diff;  // premultiplied ARGB; alpha 0 where the destination stays
  bool any = false;      // some pixel changes
  bool plain = true;     // every changed pixel is a plain copy of `diff`
  bool needMul = false;  // some pixel multiplies by less than white
  bool needDiff = false; // some pixel differs from black
};

Layers MakeLayers(int w, int h, const std::function<std::uint32_t(size_t, std::uint32_t)>& result) {
  Layers l;
  l.w = w;
  l.h = h;
  size_t n = static_cast<size_t>(w) * h;
  l.mul.assign(n, 0);
  l.diff.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    std::uint32_t a = result(i, 0xFFFFFF), b = result(i, 0);
    if ((a & kKeep) && (b & kKeep)) continue;
    a &= 0xFFFFFF;
    b &= 0xFFFFFF;
    std::uint32_t c = a ^ b;
    l.any = true;
    l.mul[i] = 0xFF000000u | c;
    l.diff[i] = 0xFF000000u | b;
    if (c != 0) l.plain = false;
    if (c != 0xFFFFFF) l.needMul = true;
    if (b != 0) l.needDiff = true;
  }
  return l;
}

cairo_surface_t* ImageOf(int w, int h, const std::vector<std::uint32_t>& px) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, px.data() + static_cast<size_t>(y) * w,
                static_cast<size_t>(w) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

void SetImageSource(cairo_t* cr, int w, int h, const std::vector<std::uint32_t>& px, const cairo_matrix_t& m,
                    cairo_extend_t extend, cairo_filter_t filter) {
  cairo_surface_t* s = ImageOf(w, h, px);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_extend(p, extend);
  cairo_pattern_set_filter(p, filter);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(s);
}

void RunLayers(cairo_t* cr, const Layers& l, const cairo_matrix_t& m, cairo_extend_t extend, cairo_filter_t filter,
               const std::function<void(cairo_t*)>& shape) {
  if (!l.any) return;
  if (l.plain) {
    SetImageSource(cr, l.w, l.h, l.diff, m, extend, filter);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    shape(cr);
    return;
  }
  if (l.needMul) {
    SetImageSource(cr, l.w, l.h, l.mul, m, extend, filter);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    shape(cr);
  }
  if (l.needDiff) {
    SetImageSource(cr, l.w, l.h, l.diff, m, extend, filter);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    shape(cr);
  }
}

void SetRgb(cairo_t* cr, std::uint32_t px) {
  cairo_set_source_rgb(cr, ((px >> 16) & 0xFF) / 255.0, ((px >> 8) & 0xFF) / 255.0, (px & 0xFF) / 255.0);
}

std::uint32_t Rop2Over(int rop2, std::uint32_t pen, std::uint32_t d) {
  return ApplyRop2(rop2, pen | 0xFF000000u, d | 0xFF000000u) & 0xFFFFFF;
}

}  // namespace

cairo_t* VectorContext(const Target& t, const std::vector<RECT>& clip) {
  cairo_t* cr = cairo_create(t.surface);
  cairo_scale(cr, t.scale, t.scale);
  cairo_translate(cr, t.offX, t.offY);
  bool whole = clip.size() == 1 && clip[0].left <= 0 && clip[0].top <= 0 && clip[0].right >= t.width &&
               clip[0].bottom >= t.height;
  if (!whole) {
    cairo_new_path(cr);
    for (const RECT& r : clip) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (clip.empty()) cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
  }
  return cr;
}

void VectorShape(const Target& t, const std::vector<RECT>& clip, const Paint& p, int rop2,
                 const std::function<void(cairo_t*)>& shape) {
  if (p.none || rop2 == R2_NOP || clip.empty()) return;
  cairo_t* cr = VectorContext(t, clip);
  // Each pass starts from the same transformation whatever the shape does to it.
  auto run = [&](cairo_t* c) {
    cairo_save(c);
    shape(c);
    cairo_restore(c);
  };
  if (p.solid) {
    std::uint32_t a = Rop2Over(rop2, p.color, 0xFFFFFF), b = Rop2Over(rop2, p.color, 0), c = a ^ b;
    if (c == 0) {
      SetRgb(cr, b);
      run(cr);
    } else {
      if (c != 0xFFFFFF) {
        SetRgb(cr, c);
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        run(cr);
      }
      if (b != 0) {
        SetRgb(cr, b);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        run(cr);
      }
    }
  } else if (p.patW > 0 && p.patH > 0) {
    Layers l = MakeLayers(p.patW, p.patH, [&](size_t i, std::uint32_t d) {
      if (!p.patSkip.empty() && p.patSkip[i]) return kKeep;
      return Rop2Over(rop2, p.pat[i], d);
    });
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -p.orgX, -p.orgY);
    RunLayers(cr, l, m, CAIRO_EXTEND_REPEAT, CAIRO_FILTER_NEAREST, run);
  }
  cairo_destroy(cr);
}

void VectorRects(const Target& t, const std::vector<RECT>& clip, const std::vector<RECT>& rects, const Paint& p,
                 int rop2) {
  bool any = std::any_of(rects.begin(), rects.end(), [](const RECT& r) { return r.right > r.left && r.bottom > r.top; });
  if (!any) return;
  VectorShape(t, clip, p, rop2, [&](cairo_t* cr) {
    for (const RECT& r : rects)
      if (r.right > r.left && r.bottom > r.top) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
  });
}

void VectorImage(const Target& t, const std::vector<RECT>& clip, int w, int h, const RECT& dest,
                 const std::function<std::uint32_t(size_t i, std::uint32_t d)>& result, bool smooth) {
  int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0 || clip.empty()) return;
  Layers l = MakeLayers(w, h, result);
  if (!l.any) return;
  cairo_t* cr = VectorContext(t, clip);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, static_cast<double>(w) / dw, static_cast<double>(h) / dh);
  cairo_matrix_translate(&m, -dest.left, -dest.top);
  // Pixels at the device's own size stay sharp; scaled pictures are
  // smoothed only when asked (halftone stretching).
  RunLayers(cr, l, m, CAIRO_EXTEND_NONE, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST, [&](cairo_t* c) {
    cairo_rectangle(c, dest.left, dest.top, dw, dh);
    cairo_fill(c);
  });
  cairo_destroy(cr);
}

}  // namespace gdi

using namespace gdi;

void GdiSetPrinterOutput(HDC printerDC, cairo_surface_t* vector) {
  if (!ValidDC(printerDC) || printerDC->kind != DcKind::Printer) return;
  printerDC->vector = vector;
  printerDC->clipDirty = true;
}
