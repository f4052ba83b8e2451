// Pixel work: spans under raster operations, lines and shapes, bitmaps and
// device-independent bits, block transfers, icons and gradients.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gdi/GdiInternal.h"

namespace gdi {

// --- raster operations -------------------------------------------------------------

std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t dst) {
  // The frequent mix modes are answered directly; the others go through the truth table below.
  // Apart from R2_COPYPEN and R2_NOP, which return a pixel as it came, the result has its high
  // byte set to 0xFF.
  switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_XORPEN: return (pen ^ dst) | 0xFF000000u;
    case R2_NOT: return ~dst | 0xFF000000u;
    case R2_NOP: return dst;
    default: break;
  }
  // The mix modes are numbered from 1, and the number less one is a four-bit truth table: bit i
  // gives the result for pen bit i >> 1 and destination bit i & 1. R2_MASKPEN is 9, so the code is
  // 8, just bit 3 is set, and the result is pen & dst.
  unsigned code = static_cast<unsigned>(rop2 - 1) & 0xF;
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 4; ++i)
    if (code & (1u << i)) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dst : ~dst);
  return r | 0xFF000000u;
}

// The operation is the byte in bits 16 to 23 of rop, a truth table with eight entries; the lower
// 16 bits play no part.
std::uint32_t ApplyRop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  unsigned code = (rop >> 16) & 0xFF;
  switch (code) {
    case 0xCC: return s | 0xFF000000u;
    case 0xF0: return p | 0xFF000000u;
    case 0xAA: return d | 0xFF000000u;
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x88: return (s & d) | 0xFF000000u;
    case 0xEE: return s | d | 0xFF000000u;
    case 0x66: return (s ^ d) | 0xFF000000u;
    default: break;
  }
  std::uint32_t r = 0;
  // Entry i stands for pattern bit 4, source bit 2 and destination bit 1. Code 0x5A has bits 1, 3,
  // 4 and 6 set, the entries where pattern and destination differ, so it gives p ^ d. Each pass
  // handles all the bits of the pixel at once.
  for (unsigned i = 0; i < 8; ++i)
    if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r | 0xFF000000u;
}

namespace {
bool RopUsesSource(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  // Compares the table entries for source 0 with those for source 1, two places higher; if they
  // agree, the source has no influence. 0xCC gives 0x33 after masking, so it needs a source; 0xF0
  // gives 0, so it does not.
  return ((c >> 2) ^ c) & 0x33;
}
bool RopUsesPattern(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  // The same test for the pattern, whose entries lie four places apart: 0xF0 leaves 0x0F and uses
  // the pattern, 0xCC leaves 0 and doesn't.
  return ((c >> 4) ^ c) & 0x0F;
}
}  // namespace

// --- spans ---------------------------------------------------------------------------

Paint ColorPaint(COLORREF c) {
  Paint p;
  p.color = ToPixel(ResolveColor(c));
  return p;
}

// Turns a brush handle into what the fill code needs: one colour, a tile of pixels with its
// origin, or none for a null or dead brush. Colours that depend on the DC are settled here, so the
// result is good for one drawing call and not for keeping.
Paint BrushPaint(HDC dc, HGDIOBJ h) {
  Paint p;
  Brush* b = nullptr;
  // The small numbers have to be caught before AsBrush, which would find no such handle and yield
  // an empty paint. A value of 6 means colour index 5.
  auto raw = reinterpret_cast<std::uintptr_t>(h);
  if (raw >= 1 && raw <= static_cast<std::uintptr_t>(COLOR_ENDCOLORS) + 1) {
    // A system colour index + 1 passed as a brush.
    return ColorPaint(SysColor(static_cast<int>(raw) - 1));
  }
  b = AsBrush(h);
  if (!b || b->style == BS_NULL) {
    p.none = true;
    return p;
  }
  if (b->style == BS_SOLID) return ColorPaint(b->dcBrush ? dc->st.dcBrushColor : b->color);
  p.solid = false;
  // The tile is anchored at the DC's origin plus its brush origin and not at the filled shape, so
  // patterns of neighbouring fills join without a seam.
  p.orgX = dc->origin.x + dc->st.brushOrg.x;
  p.orgY = dc->origin.y + dc->st.brushOrg.y;
  std::uint32_t fg = ToPixel(ResolveColor(b->color));
  std::uint32_t bk = ToPixel(ResolveColor(dc->st.bkColor));
  if (b->style == BS_HATCHED) {
    p.patW = p.patH = 8;
    p.pat.resize(64);
    p.patSkip.resize(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = false;
        switch (b->hatch) {
          case HS_HORIZONTAL: on = y == 7; break;
          case HS_VERTICAL: on = x == 7; break;
          case HS_FDIAGONAL: on = x == y; break;
          case HS_BDIAGONAL: on = x + y == 7; break;
          case HS_CROSS: on = x == 7 || y == 7; break;
          case HS_DIAGCROSS: on = x == y || x + y == 7; break;
        }
        p.pat[y * 8 + x] = on ? fg : bk;
        // Under a transparent background the gaps between hatch lines are marked to be skipped;
        // FillSpan then leaves the destination alone there.
        p.patSkip[y * 8 + x] = !on && dc->st.bkMode == TRANSPARENT;
      }
    return p;
  }
  p.patW = b->patW;
  p.patH = b->patH;
  p.pat = b->pattern;
  if (b->patMono) {
    std::uint32_t tx = ToPixel(ResolveColor(dc->st.textColor));
    // In a one-bit pattern, set pixels take the background colour and clear ones the text colour.
    // This works on the copy in the paint, so the brush can serve another DC with other colours.
    for (auto& v : p.pat) v = (v & 0xFFFFFF) ? bk : tx;
  }
  return p;
}

// Fills the half-open range x0 to x1 of one row. The row is tested against the target's height,
// but x is bounded by the clip alone, so the clip rectangles must lie within the width of the
// surface.
void FillSpan(const Target& t, const std::vector<RECT>& clip, int y, int x0, int x1, const Paint& p, int rop2) {
  if (p.none || x1 <= x0 || y < 0 || y >= t.height) return;
  if (t.vector) {
    VectorRects(t, clip, {{x0, y, x1, y + 1}}, p, rop2);
    return;
  }
  // The stride of a Target counts pixels, unlike the stride of a Bitmap, which counts bytes.
  std::uint32_t* row = t.px + static_cast<ptrdiff_t>(y) * t.stride;
  // The clip is banded: skip to the band of row y, stop after it.
  auto first = std::partition_point(clip.begin(), clip.end(), [y](const RECT& c) { return c.bottom <= y; });
  for (auto it = first; it != clip.end(); ++it) {
    const RECT& c = *it;
    if (c.top > y) break;
    if (y < c.top || y >= c.bottom) continue;
    int a = std::max<int>(x0, c.left), b = std::min<int>(x1, c.right);
    if (a >= b) continue;
    if (p.solid) {
      if (rop2 == R2_COPYPEN) std::fill(row + a, row + b, p.color);
      else
        for (int x = a; x < b; ++x) row[x] = ApplyRop2(rop2, p.color, row[x]);
    } else {
      // The remainder of a negative number is negative in C++, so the height is added and the
      // remainder taken again: 3 rows above the origin with a height of 8 gives -3, then 5.
      int py = ((y - p.orgY) % p.patH + p.patH) % p.patH;
      for (int x = a; x < b; ++x) {
        int px = ((x - p.orgX) % p.patW + p.patW) % p.patW;
        size_t i = static_cast<size_t>(py) * p.patW + px;
        if (!p.patSkip.empty() && p.patSkip[i]) continue;
        row[x] = ApplyRop2(rop2, p.pat[i], row[x]);
      }
    }
  }
}

// A solid copy goes block by block through FillPixels, and other paints or mix modes row by row
// through FillSpan. Vector targets get the rectangle whole, so the page holds one shape and not a
// stack of rows.
void FillRectPx(const Target& t, const std::vector<RECT>& clip, RECT r, const Paint& p, int rop2) {
  r.top = std::max<LONG>(r.top, 0);
  r.bottom = std::min<LONG>(r.bottom, t.height);
  if (t.vector) {
    VectorRects(t, clip, {r}, p, rop2);
    return;
  }
  if (!p.none && p.solid && rop2 == R2_COPYPEN) {
    // A plain fill, clip rectangle by clip rectangle.
    r.left = std::max<LONG>(r.left, 0);
    // Clamping to the surface here as well keeps the block fill inside the pixel memory, since
    // FillPixels makes no check of its own.
    r.right = std::min<LONG>(r.right, t.width);
    for (const RECT& c : clip) {
      RECT a;
      if (!IntersectRect(&a, &c, &r)) continue;
      FillPixels(t.px + static_cast<ptrdiff_t>(a.top) * t.stride + a.left, t.stride * 4, a.right - a.left,
                 a.bottom - a.top, p.color);
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) FillSpan(t, clip, y, r.left, r.right, p, rop2);
}

void FillSpans(const Target& t, const std::vector<RECT>& clip, const std::vector<RECT>& spans, const Paint& p,
               int rop2) {
  // The list is passed on in one call, so the spans of a shape reach the page together and not row
  // by row.
  if (t.vector) {
    VectorRects(t, clip, spans, p, rop2);
    return;
  }
  for (const RECT& s : spans)
    for (int y = s.top; y < s.bottom; ++y) FillSpan(t, clip, y, s.left, s.right, p, rop2);
}

// Draws the path into a temporary mask and turns the covered pixels into rectangles one row high,
// ordered from top to bottom and left to right. The caller can then fill them under a mix mode or
// pattern, which Cairo's own fill wouldn't do. The path callback works in device coordinates. An
// empty list means nothing was covered or no mask could be made.
std::vector<RECT> RasterizePath(const std::function<void(cairo_t*)>& path, RECT box, bool stroke, double lineWidth,
                                cairo_fill_rule_t rule, cairo_line_cap_t cap, cairo_line_join_t join) {
  std::vector<RECT> spans;
  // A stroke reaches beyond the box of its points, so the box grows by the line width rounded up
  // plus 2: a width of 3 adds 5 pixels on each side. A fill gets one pixel.
  int pad = stroke ? static_cast<int>(std::ceil(lineWidth)) + 2 : 1;
  InflateRect(&box, pad, pad);
  int w = box.right - box.left, h = box.bottom - box.top;
  // The area is computed in 64 bits because the product of two large sides would overflow an int.
  // Masks above 64 Mi pixels are refused.
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > 64ll * 1024 * 1024) return spans;
  if (w > kMaxSurfaceSide || h > kMaxSurfaceSide) return spans;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return spans;
  }
  cairo_t* cr = cairo_create(mask);
  // Without antialiasing a pixel is either covered or not, so the test against 128 below splits
  // the mask cleanly into spans.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Shifts device coordinates so that the corner of the padded box falls on mask pixel 0,0. The
  // shift is undone when the spans are stored.
  cairo_translate(cr, -box.left, -box.top);
  path(cr);
  if (stroke) {
    // A line thinner than one pixel could miss the pixel centres and leave gaps, so the width is
    // at least 1.
    cairo_set_line_width(cr, std::max(lineWidth, 1.0));
    cairo_set_line_cap(cr, cap);
    cairo_set_line_join(cr, join);
    cairo_stroke(cr);
  } else {
    cairo_set_fill_rule(cr, rule);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
    int x = 0;
    // Skips uncovered pixels, then runs to the end of the covered ones. With box.left at 10, mask
    // bytes 0, 255, 255, 0 give the one span from 11 to 13.
    while (x < w) {
      while (x < w && row[x] < 128) ++x;
      int s = x;
      while (x < w && row[x] >= 128) ++x;
      if (x > s) spans.push_back({box.left + s, box.top + y, box.left + x, box.top + y + 1});
    }
  }
  cairo_surface_destroy(mask);
  return spans;
}

// --- bitmaps --------------------------------------------------------------------------

namespace {

// Describes rows of DIB bits for ReadRow and WriteRow, whether they belong to a section or to a
// caller. The default masks are the 5-5-5 layout of 16-bit pixels; height is positive, and the row
// order is kept in topDown.
struct DibFormat {
  int width = 0, height = 0, bpp = 0;
  bool topDown = false;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
  std::vector<std::uint32_t> colors;  // pixels of the colour table
};

DibFormat ReadFormat(const BITMAPINFO* bmi) {
  DibFormat f;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  f.width = h.biWidth;
  // INT_MIN has no positive counterpart: such a height is no height.
  f.height = h.biHeight == INT_MIN ? 0 : std::abs(h.biHeight);
  f.topDown = h.biHeight < 0;
  f.bpp = h.biBitCount;
  f.compression = h.biCompression;
  // The colour table or the masks start where the header ends by its own biSize, so longer header
  // versions work too. The caller's memory must really hold what the header promises.
  const auto* tail = reinterpret_cast<const std::uint8_t*>(bmi) + h.biSize;
  if (f.bpp <= 8) {
    // A biClrUsed of 0 stands for the full table, 16 entries at 4 bits. Larger claims are cut to
    // what the depth can address, so 300 at 8 bits reads 256.
    int n = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << f.bpp)) : 1 << f.bpp;
    const auto* q = reinterpret_cast<const RGBQUAD*>(tail);
    for (int i = 0; i < n; ++i) f.colors.push_back(0xFF000000u | (q[i].rgbRed << 16) | (q[i].rgbGreen << 8) | q[i].rgbBlue);
  } else if (f.compression == BI_BITFIELDS) {
    std::memcpy(f.masks, tail, sizeof f.masks);
  } else if (f.bpp == 32) {
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
  }
  return f;
}

// Counts the zero bits below the mask: 5 for 0x07E0. The test for m ends the loop on an empty
// mask, which has a shift of 0.
int MaskShift(DWORD m) {
  int s = 0;
  while (m && !(m & 1)) {
    m >>= 1;
    ++s;
  }
  return s;
}
// Counts the run of ones that starts at the lowest set bit: 0x07E0 shifts down to 0x3F, which is 6
// bits.
int MaskBits(DWORD m) {
  m >>= MaskShift(m);
  int n = 0;
  while (m & 1) {
    m >>= 1;
    ++n;
  }
  return n;
}
// Brings a channel of arbitrary width to 8 bits. Wide channels keep their top eight bits, narrow
// ones repeat their top bits below: with 5 bits, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 =
// 132, so full intensity stays full. An empty mask gives 0.
std::uint32_t Channel(DWORD v, DWORD mask) {
  if (!mask) return 0;
  std::uint32_t c = (v & mask) >> MaskShift(mask);
  int bits = MaskBits(mask);
  if (bits >= 8) return c >> (bits - 8);
  return (c << (8 - bits)) | (c >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
}

// Reads one DIB row (file order) into pixels.
bool StandardMasks(const DibFormat& f) {
  // These masks put blue in byte 0, green in byte 1 and red in byte 2, the layout the fast 32-bit
  // loop in ReadRow takes for granted.
  return f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF;
}

// Converts one row of f.width pixels to opaque 32-bit pixels. The source must hold the whole row
// and out must have room for f.width entries. An index beyond the colour table gives black, or
// white for a set bit at 1 bit per pixel.
void ReadRow(const DibFormat& f, const std::uint8_t* src, std::uint32_t* out) {
  // True-colour rows are the common case (every paint of a skinned control
  // goes through them): convert them without the per-pixel format switch.
  if (f.bpp == 24) {
    for (int x = 0; x < f.width; ++x, src += 3)
      out[x] = 0xFF000000u | (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
    return;
  }
  if (f.bpp == 32 && StandardMasks(f)) {
    for (int x = 0; x < f.width; ++x, src += 4)
      out[x] = 0xFF000000u | (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
    return;
  }
  for (int x = 0; x < f.width; ++x) {
    std::uint32_t v = 0;
    switch (f.bpp) {
      case 1: {
        // The leftmost pixel sits in the highest bit: pixel 10 is in byte 1, shifted down by 5.
        int i = (src[x >> 3] >> (7 - (x & 7))) & 1;
        v = i < static_cast<int>(f.colors.size()) ? f.colors[i] : (i ? 0xFFFFFFFFu : 0xFF000000u);
        break;
      }
      case 4: {
        // An even pixel is the high half of its byte, an odd one the low half.
        int i = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        v = i < static_cast<int>(f.colors.size()) ? f.colors[i] : 0xFF000000u;
        break;
      }
      case 8: {
        int i = src[x];
        v = i < static_cast<int>(f.colors.size()) ? f.colors[i] : 0xFF000000u;
        break;
      }
      case 16: {
        // Built byte by byte in little-endian order, so the source row needs no alignment.
        DWORD w = src[2 * x] | (src[2 * x + 1] << 8);
        v = 0xFF000000u | (Channel(w, f.masks[0]) << 16) | (Channel(w, f.masks[1]) << 8) | Channel(w, f.masks[2]);
        break;
      }
      case 24: v = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x]; break;
      case 32: {
        DWORD w = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (static_cast<DWORD>(src[4 * x + 3]) << 24);
        v = 0xFF000000u | (Channel(w, f.masks[0]) << 16) | (Channel(w, f.masks[1]) << 8) | Channel(w, f.masks[2]);
        break;
      }
    }
    out[x] = v;
  }
}

// Squared distance over red, green and blue; the largest possible value, 3 * 255 * 255 = 195075,
// fits an int. The first of several equally near entries wins, and an empty table gives index 0.
int Nearest(const std::vector<std::uint32_t>& colors, std::uint32_t p) {
  int best = 0, bestD = INT_MAX;
  for (size_t i = 0; i < colors.size(); ++i) {
    int dr = static_cast<int>((colors[i] >> 16) & 0xFF) - static_cast<int>((p >> 16) & 0xFF);
    int dg = static_cast<int>((colors[i] >> 8) & 0xFF) - static_cast<int>((p >> 8) & 0xFF);
    int db = static_cast<int>(colors[i] & 0xFF) - static_cast<int>(p & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// The reverse of ReadRow. It writes a full DIB row including its padding, so dst needs
// DibRowBytes(f.width, f.bpp) bytes even when fewer carry pixels.
void WriteRow(const DibFormat& f, const std::uint32_t* in, std::uint8_t* dst) {
  if (f.bpp == 24 || f.bpp == 32) {
    const int step = f.bpp / 8;
    std::uint8_t* d = dst;
    for (int x = 0; x < f.width; ++x, d += step) {
      const std::uint32_t p = in[x];
      d[0] = static_cast<std::uint8_t>(p & 0xFF);
      d[1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      d[2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
      if (step == 4) d[3] = 0;
    }
    // The row's padding up to a multiple of four bytes stays zero.
    std::memset(d, 0, static_cast<size_t>(DibRowBytes(f.width, f.bpp)) - static_cast<size_t>(d - dst));
    return;
  }
  // Cleared beforehand because the 1-bit and 4-bit cases OR their pixels into shared bytes; it
  // also leaves the padding zero.
  std::memset(dst, 0, static_cast<size_t>(DibRowBytes(f.width, f.bpp)));
  // Runs of one colour are common: remember the last palette match.
  std::uint32_t lastPixel = 0;
  // Minus one says that no match is remembered yet, since any pixel value could be a real colour.
  int lastIndex = -1;
  auto nearest = [&](std::uint32_t p) {
    if (lastIndex < 0 || p != lastPixel) {
      lastPixel = p;
      lastIndex = Nearest(f.colors, p);
    }
    return lastIndex;
  };
  for (int x = 0; x < f.width; ++x) {
    std::uint32_t p = in[x];
    BYTE r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    switch (f.bpp) {
      case 1: {
        // With two colours the nearer entry decides. Without a usable table a pixel whose channels
        // add up to 384 or more, about half of 765, counts as white.
        int i = f.colors.size() >= 2 ? nearest(p) : (r + g + b >= 384);
        if (i) dst[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        break;
      }
      case 4: dst[x >> 1] |= static_cast<std::uint8_t>(nearest(p) << ((x & 1) ? 0 : 4)); break;
      case 8: dst[x] = static_cast<std::uint8_t>(nearest(p)); break;
      case 16: {
        // Packs 5-5-5, and 5-6-5 when the green mask says so. Full green becomes 0x03E0 in the
        // first layout and 0x07E0 in the second, where green keeps 6 bits.
        DWORD w = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        if (f.compression == BI_BITFIELDS && f.masks[1] == 0x07E0) w = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        dst[2 * x] = w & 0xFF;
        dst[2 * x + 1] = (w >> 8) & 0xFF;
        break;
      }
      case 24: dst[3 * x] = b; dst[3 * x + 1] = g; dst[3 * x + 2] = r; break;
      case 32: dst[4 * x] = b; dst[4 * x + 1] = g; dst[4 * x + 2] = r; dst[4 * x + 3] = 0; break;
    }
  }
}

// The colour table a bitmap of few bits reports when it has none of its own.
std::vector<std::uint32_t> DefaultColors(int bpp) {
  // Gives black and white at 1 bit, 16 fixed colours at 4 bits and 256 at 8 bits. At higher depths
  // the list stays empty, as their pixels carry the colour themselves.
  std::vector<std::uint32_t> c;
  if (bpp == 1) return {0xFF000000u, 0xFFFFFFFFu};
  if (bpp == 4) {
    static const std::uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (auto v : vga) c.push_back(0xFF000000u | v);
    return c;
  }
  if (bpp == 8) {
    // Six levels per channel in steps of 51 make 216 colours with blue changing fastest; the 40
    // greys after them, from 0 to 255, fill the table to 256.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) c.push_back(0xFF000000u | ((r * 51) << 16) | ((g * 51) << 8) | (b * 51));
    for (int i = 0; i < 40; ++i) {
      std::uint32_t v = static_cast<std::uint32_t>(i * 255 / 39);
      c.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
    }
  }
  return c;
}

// A bitmap with its own palette uses it, whatever its length; the default table serves the others.
// Entries come out as opaque pixels, ready for Nearest.
std::vector<std::uint32_t> BitmapColors(const Bitmap* b) {
  if (b->palette.empty()) return DefaultColors(b->bpp);
  std::vector<std::uint32_t> c;
  for (const RGBQUAD& q : b->palette) c.push_back(0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue);
  return c;
}

DibFormat BitmapDibFormat(const Bitmap* b) {
  DibFormat f;
  f.width = b->width;
  f.height = b->height;
  f.bpp = b->bpp;
  f.topDown = b->topDown;
  f.compression = b->dibHeader.biCompression;
  if (b->bpp == 32) {
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
  }
  if (b->bpp <= 8) f.colors = BitmapColors(b);
  return f;
}

}  // namespace

// Carries what the caller wrote into a section's bits over to the surface that drawing works on,
// so it has to run before the pixels are read or drawn on. Device bitmaps have no such bits, and a
// shared section's surface is the bits themselves, so both return at once.
void Bitmap::SyncIn() {
  if (!dib || shared || dibBits.empty()) return;
  // An announced section not used directly since the last exchange: its
  // bits hold nothing the working pixels lack.
  if (announced && !callerAccess) return;
  DibFormat f = BitmapDibFormat(this);
  size_t rowBytes = static_cast<size_t>(DibRowBytes(width, bpp));
  // A shadow of another size means that no exchange has happened yet, or that SetDIBColorTable
  // emptied it to force a new reading. Comparison is then meaningless and all rows are converted.
  bool all = shadow.size() != dibBits.size();
  if (all) shadow.assign(dibBits.size(), 0);
  bool any = false;
  // Only rows the caller changed since the last exchange are converted.
  for (int y = 0; y < height; ++y) {
    // The surface is top-down, whereas a bottom-up section stores its last row first: with a
    // height of 10, surface row 0 is found in stored row 9.
    size_t off = static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes;
    if (!all && std::memcmp(dibBits.data() + off, shadow.data() + off, rowBytes) == 0) continue;
    // Flushed once, just before the first row is written, so a call that finds nothing changed
    // leaves the surface alone.
    if (!any) cairo_surface_flush(surface);
    any = true;
    ReadRow(f, dibBits.data() + off, Pixels() + static_cast<ptrdiff_t>(y) * (Stride() / 4));
    std::memcpy(shadow.data() + off, dibBits.data() + off, rowBytes);
  }
  if (any) cairo_surface_mark_dirty(surface);
  // The caller's changes are now in. For an announced section further calls return early until
  // GdiDibAccess reports the next direct use.
  callerAccess = false;
}

namespace {
// Announced sections with drawing not yet in their bits.
std::mutex& PendingLock() {
  // Guards both the set below and the pending rectangle of the bitmaps. It is a plain mutex, so no
  // function may call another that takes it while holding it.
  static std::mutex m;
  return m;
}
std::unordered_set<Bitmap*>& PendingDibs() {
  static std::unordered_set<Bitmap*> s;
  return s;
}
}  // namespace

// Called after drawing with the touched area in bitmap pixels. An unannounced section is brought
// up to date at once, because its owner may read the bits at any moment. An announced one just
// notes the area, and many small drawings cost one conversion later.
void Bitmap::Drawn(const RECT& area) {
  if (!dib || shared || dibBits.empty()) return;
  if (!announced || callerAccess) {
    SyncOut(&area);
    return;
  }
  std::lock_guard lock(PendingLock());
  if (IsRectEmpty(&pending)) {
    pending = area;
    PendingDibs().insert(this);
  } else {
    RECT u;
    UnionRect(&u, &pending, &area);
    // One rectangle is kept, not a list: areas 0,0,10,10 and 90,90,100,100 make 0,0,100,100. The
    // conversion may cover more than was drawn, which does no harm because the surface holds the
    // right pixels there too.
    pending = u;
  }
}

// Takes the pending area and resets it under the lock, then converts with the lock released, so
// drawing into other sections does not wait for the copy.
void Bitmap::Flush() {
  RECT area;
  {
    std::lock_guard lock(PendingLock());
    if (IsRectEmpty(&pending)) return;
    area = pending;
    pending = {};
    PendingDibs().erase(this);
  }
  SyncOut(&area);
}

void ForgetDib(Bitmap* b) {
  std::lock_guard lock(PendingLock());
  PendingDibs().erase(b);
}

void FlushDibs() {
  std::vector<Bitmap*> dibs;
  {
    std::lock_guard lock(PendingLock());
    // The set is copied because Flush takes the same lock and erases its bitmap from the set;
    // walking the set itself would deadlock or lose the iterator.
    dibs.assign(PendingDibs().begin(), PendingDibs().end());
  }
  for (Bitmap* b : dibs) b->Flush();
}

// Writes drawn pixels back into the section's bits. The shadow gets the same bytes, or the next
// SyncIn would take our own output for a change by the caller. A null area means the whole bitmap.
void Bitmap::SyncOut(const RECT* area) {
  if (!dib || shared || dibBits.empty()) return;
  DibFormat f = BitmapDibFormat(this);
  size_t rowBytes = static_cast<size_t>(DibRowBytes(width, bpp));
  if (shadow.size() != dibBits.size()) shadow.assign(dibBits.size(), 0);
  cairo_surface_flush(surface);
  // A full copy covers whatever was still waiting, so the bitmap leaves the pending set. Flush has
  // done this before it calls with an area.
  if (!area && announced) {
    std::lock_guard lock(PendingLock());
    if (!IsRectEmpty(&pending)) PendingDibs().erase(this);
    pending = {};
  }
  // The area may reach beyond the bitmap, as it comes from drawing extents, so the rows are cut to
  // the bitmap first.
  int y0 = area ? std::max<int>(area->top, 0) : 0, y1 = area ? std::min<int>(area->bottom, height) : height;
  if (area && (bpp == 24 || bpp == 32)) {
    // Whole bytes a pixel: only the columns drawn on go back.
    int x0 = std::max<int>(area->left, 0), x1 = std::min<int>(area->right, width);
    if (x0 >= x1) return;
    // Byte offset and length of the drawn columns: at 24 bits, columns 10 to 20 start at byte 30
    // and take 30 bytes.
    size_t step = static_cast<size_t>(bpp / 8), first = static_cast<size_t>(x0) * step;
    size_t bytes = static_cast<size_t>(x1 - x0) * step;
    DibFormat span = f;
    span.width = x1 - x0;
    // WriteRow pads its output to 4 bytes, so it works in a scratch row. Ten pixels at 24 bits are
    // 30 bytes padded to 32; written in place, the two extra zeros would wipe part of the next
    // pixel.
    std::vector<std::uint8_t> row(static_cast<size_t>(DibRowBytes(span.width, bpp)));
    for (int y = y0; y < y1; ++y) {
      size_t off = static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes + first;
      WriteRow(span, Pixels() + static_cast<ptrdiff_t>(y) * (Stride() / 4) + x0, row.data());
      std::memcpy(dibBits.data() + off, row.data(), bytes);
      std::memcpy(shadow.data() + off, row.data(), bytes);
    }
    return;
  }
  // At lower depths whole rows are rewritten: below 8 bits neighbouring pixels share a byte, so a
  // column range has no clean byte border.
  for (int y = y0; y < y1; ++y) {
    size_t off = static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes;
    WriteRow(f, Pixels() + static_cast<ptrdiff_t>(y) * (Stride() / 4), dibBits.data() + off);
    std::memcpy(shadow.data() + off, dibBits.data() + off, rowBytes);
  }
}

}  // namespace gdi

using namespace gdi;

HBITMAP GdiCreateSurfaceBitmap(int width, int height, COLORREF fill) {
  if (width < 0 || height < 0) return nullptr;
  return NewBitmap(width, height, 32, fill);
}

void GdiFillSurfaceBitmap(HBITMAP bitmap, COLORREF fill) {
  Bitmap* b = AsBitmap(bitmap);
  if (!b || !b->surface) return;
  b->SyncIn();
  cairo_surface_flush(b->surface);
  FillPixels(b->Pixels(), b->Stride(), b->width, b->height, ToPixel(fill));
  cairo_surface_mark_dirty(b->surface);
}

// Hands out the bitmap's own memory, not a copy: the pointer stays valid as long as the bitmap
// lives. The stride is in bytes. SyncIn and the flush come first so that the pixels are complete.
bool GdiGetBitmapPixels(HBITMAP bitmap, GdiPixels* out) {
  Bitmap* b = AsBitmap(bitmap);
  if (!b || !out) return false;
  b->SyncIn();
  cairo_surface_flush(b->surface);
  out->data = b->Pixels();
  out->stride = b->Stride();
  out->width = b->width;
  out->height = b->height;
  return true;
}

// After this the owner of the section has to call GdiDibAccess whenever it uses the bits directly;
// in return, drawing reaches the bits in batches through FlushDibs or Flush. Shared sections need
// no exchange and are left as they are.
void GdiAnnounceDib(HBITMAP bitmap) {
  Bitmap* b = AsBitmap(bitmap);
  if (!b || !b->dib || b->shared) return;
  // Has to come before the flag is set: once the section is announced, SyncIn skips it until an
  // access is reported, and earlier writes by the caller would be missed.
  b->SyncIn();
  b->announced = true;
}

void GdiDibAccess(HBITMAP bitmap) {
  Bitmap* b = AsBitmap(bitmap);
  if (!b || !b->announced) return;
  // Puts waiting drawing into the bits before the caller looks at them. Otherwise it would read
  // old pixels, and a later flush would overwrite what it wrote.
  b->Flush();
  b->callerAccess = true;
}

cairo_surface_t* GdiBitmapSurface(HBITMAP bitmap) {
  Bitmap* b = AsBitmap(bitmap);
  if (!b) return nullptr;
  b->SyncIn();
  // The reference is borrowed: the bitmap keeps ownership, and the caller must not destroy the
  // surface.
  return b->surface;
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bpp, const void* bits) {
  if (width < 0 || height < 0) return nullptr;
  // Depths are rounded up to one that the row code knows: 2 becomes 4 and 15 becomes 16.
  int depth = bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : bpp <= 16 ? 16 : bpp <= 24 ? 24 : 32;
  Bitmap* b = NewBitmap(width, height, depth, depth == 1 ? RGB(0, 0, 0) : RGB(0, 0, 0));
  // The byte count follows from WORD-aligned rows: 10 by 4 pixels at 1 bit take 2 bytes a row, 8
  // in all. If the bitmap could not be made, SetBitmapBits finds no live handle and null is
  // returned.
  if (bits) SetBitmapBits(b, static_cast<DWORD>(((width * depth + 15) / 16) * 2 * height), bits);
  return b;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  int bpp = 32;
  // A monochrome result comes just from a memory DC that has a one-bit bitmap selected; other DCs,
  // and an invalid one, give 32 bits.
  if (ValidDC(hdc) && hdc->kind == DcKind::Memory)
    if (Bitmap* cur = AsBitmap(hdc->st.bitmap); cur && cur->bpp == 1) bpp = 1;
  return NewBitmap(width, height, bpp, RGB(0, 0, 0));
}

LONG GetBitmapBits(HBITMAP bmp, LONG count, void* bits) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bits) return 0;
  // Device bitmaps have WORD-aligned rows, top-down.
  int rowBytes = ((b->width * b->bpp + 15) / 16) * 2;
  DibFormat f = BitmapDibFormat(b);
  // WriteRow fills a row padded to 4 bytes, which may be longer than the WORD-aligned one, so it
  // works in this buffer and rowBytes of it are copied out.
  std::vector<std::uint8_t> row(static_cast<size_t>(DibRowBytes(b->width, b->bpp)));
  b->SyncIn();
  cairo_surface_flush(b->surface);
  LONG written = 0;
  auto* out = static_cast<std::uint8_t*>(bits);
  // Whole rows only: a buffer of 25 bytes for rows of 10 receives two of them, and 20 is returned.
  for (int y = 0; y < b->height && written + rowBytes <= count; ++y) {
    WriteRow(f, b->Pixels() + static_cast<ptrdiff_t>(y) * (b->Stride() / 4), row.data());
    std::memcpy(out + written, row.data(), static_cast<size_t>(rowBytes));
    written += rowBytes;
  }
  return written;
}

LONG SetBitmapBits(HBITMAP bmp, DWORD count, const void* bits) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bits) return 0;
  int rowBytes = ((b->width * b->bpp + 15) / 16) * 2;
  DibFormat f = BitmapDibFormat(b);
  std::vector<std::uint8_t> row(static_cast<size_t>(DibRowBytes(b->width, b->bpp)) + 4);
  // Needed before the rows are replaced, because SyncOut at the end writes the whole bitmap back:
  // changes the caller made in rows not covered by count would be lost.
  b->SyncIn();
  cairo_surface_flush(b->surface);
  DWORD read = 0;
  const auto* in = static_cast<const std::uint8_t*>(bits);
  for (int y = 0; y < b->height && read + rowBytes <= count; ++y) {
    std::memcpy(row.data(), in + read, static_cast<size_t>(rowBytes));
    ReadRow(f, row.data(), b->Pixels() + static_cast<ptrdiff_t>(y) * (b->Stride() / 4));
    read += static_cast<DWORD>(rowBytes);
  }
  cairo_surface_mark_dirty(b->surface);
  b->SyncOut();
  return static_cast<LONG>(read);
}

// No dimension is kept with a bitmap here, so a live one reports 0 by 0.
BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE size) {
  if (!AsBitmap(bmp) || !size) return FALSE;
  *size = {};
  return TRUE;
}

// Makes a bitmap whose bits the caller can write directly. There are two arrangements: one layout
// lets the surface work on the bits themselves, the others keep bits and surface apart and
// exchange them through SyncIn and SyncOut. The pointer returned in bits belongs to the bitmap and
// dies with it.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  if (!bmi) return nullptr;
  DibFormat f = ReadFormat(bmi);
  if (f.width <= 0 || f.height == 0 || (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32))
    return nullptr;
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) return nullptr;
  if (f.width > kMaxSurfaceSide || f.height > kMaxSurfaceSide) return nullptr;
  if (static_cast<long long>(f.width) * f.height > 256ll * 1024 * 1024) return nullptr;
  auto* b = new Bitmap;
  b->width = f.width;
  b->height = f.height;
  b->bpp = f.bpp;
  b->dib = true;
  b->topDown = f.topDown;
  b->dibHeader = bmi->bmiHeader;
  // RGBQUAD is ordered blue, green, red, so the low byte of the pixel comes first.
  for (auto c : f.colors) b->palette.push_back({static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0});
  b->dibBits.assign(static_cast<size_t>(DibRowBytes(f.width, f.bpp)) * f.height, 0);
  // Top-down 32-bit rows are laid out like Cairo's RGB24 and need no padding, so the surface is
  // put over dibBits. That vector must not be resized as long as the surface exists.
  if (f.bpp == 32 && f.topDown && f.compression == BI_RGB) {
    b->shared = true;
    b->surface = cairo_image_surface_create_for_data(b->dibBits.data(), CAIRO_FORMAT_RGB24, f.width, f.height,
                                                     f.width * 4);
  } else {
    b->surface = NewImageSurface(f.width, f.height);
  }
  if (!b->surface || cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    if (b->surface) cairo_surface_destroy(b->surface);
    // The destructor releases a surface that is still set, so the pointer is cleared to keep it
    // from being destroyed twice.
    b->surface = nullptr;
    delete b;
    return nullptr;
  }
  Register(b);
  if (!b->shared && f.bpp >= 16) {
    // Zero bits without a colour table are black: no row to convert.
    std::uint32_t* px = b->Pixels();
    int stride = b->Stride() / 4;
    for (int y = 0; y < f.height; ++y) {
      std::uint32_t* row = px + static_cast<ptrdiff_t>(y) * stride;
      std::fill(row, row + f.width, 0xFF000000u);
    }
    cairo_surface_mark_dirty(b->surface);
    // Surface and bits now agree, and a shadow equal to the zero bits tells the next SyncIn so; it
    // converts just the rows the caller writes.
    b->shadow = b->dibBits;
  } else {
    // At 8 bits and below a zero bit pattern means palette entry 0, which need not be black, so
    // the rows are converted. A shared section returns from the call at once.
    b->SyncIn();
  }
  if (bits) *bits = b->dibBits.data();
  return b;
}

namespace {
// Converts rows of caller bits into a bitmap's pixels.
int PutDIBits(Bitmap* b, const DibFormat& f, UINT start, UINT lines, const void* bits) {
  // Row i of bits holds scan line start + i, and the stride follows the width in f. Scan lines
  // outside the bitmap are passed over and not counted; the result is the number of rows stored.
  if (!bits || f.width <= 0) return 0;
  int rowBytes = DibRowBytes(f.width, f.bpp);
  std::vector<std::uint32_t> row(static_cast<size_t>(f.width));
  b->SyncIn();
  cairo_surface_flush(b->surface);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);  // scan line 0 is the bottom row of a bottom-up DIB
    if (scan >= f.height) break;
    int y = f.topDown ? scan : f.height - 1 - scan;
    if (y < 0 || y >= b->height) continue;
    ReadRow(f, static_cast<const std::uint8_t*>(bits) + static_cast<size_t>(i) * rowBytes, row.data());
    std::uint32_t* dst = b->Pixels() + static_cast<ptrdiff_t>(y) * (b->Stride() / 4);
    // The row is converted at its full width, but only as many pixels as the bitmap has are
    // copied.
    std::memcpy(dst, row.data(), static_cast<size_t>(std::min(f.width, b->width)) * 4);
    ++done;
  }
  cairo_surface_mark_dirty(b->surface);
  b->SyncOut();
  return done;
}
}  // namespace

// The size comes from header and the format of the bits from bmi, which may differ. The result has
// 32 bits per pixel whatever the header says, and stays black without CBM_INIT.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT) {
  if (!header) return nullptr;
  // std::abs has no valid result for INT_MIN, so such a height is turned away first.
  if (header->biHeight == INT_MIN) return nullptr;
  Bitmap* b = NewBitmap(header->biWidth, std::abs(header->biHeight), 32, RGB(0, 0, 0));
  if (!b) return nullptr;
  if ((init & CBM_INIT) && bits && bmi) {
    DibFormat f = ReadFormat(bmi);
    PutDIBits(b, f, 0, static_cast<UINT>(f.height), bits);
  }
  return b;
}

// Replaces the given scan lines and returns how many were stored. Lines are counted from the
// bottom in a bottom-up DIB, so a picture can be delivered in strips with a growing start.
int SetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bmi) return 0;
  DibFormat f = ReadFormat(bmi);
  if (f.width != b->width) f.width = std::min(f.width, b->width);
  DibFormat wide = ReadFormat(bmi);  // row stride follows the caller's width
  int rowBytes = DibRowBytes(wide.width, wide.bpp);
  std::vector<std::uint32_t> row(static_cast<size_t>(wide.width));
  b->SyncIn();
  cairo_surface_flush(b->surface);
  int done = 0;
  for (UINT i = 0; i < lines && bits; ++i) {
    int scan = static_cast<int>(start + i);
    if (scan >= wide.height) break;
    int y = wide.topDown ? scan : wide.height - 1 - scan;
    if (y < 0 || y >= b->height) continue;
    ReadRow(wide, static_cast<const std::uint8_t*>(bits) + static_cast<size_t>(i) * rowBytes, row.data());
    std::memcpy(b->Pixels() + static_cast<ptrdiff_t>(y) * (b->Stride() / 4), row.data(),
                static_cast<size_t>(std::min(wide.width, b->width)) * 4);
    ++done;
  }
  cairo_surface_mark_dirty(b->surface);
  b->SyncOut();
  return done;
}

// Works in three ways: with biBitCount 0 it describes the bitmap in the header, with null bits it
// completes header and colour table, and otherwise it also converts the scan lines. The format
// asked for may differ from the bitmap's own.
int GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount == 0) {
    // Fill in the format only.
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(b->width, b->bpp) * b->height);
    return b->height;
  }
  DibFormat f;
  f.width = h.biWidth ? h.biWidth : b->width;
  // A zero width or height in the header stands for the bitmap's own; the sign of the height
  // chooses the row order.
  f.height = std::abs(h.biHeight ? h.biHeight : b->height);
  f.topDown = h.biHeight < 0;
  f.bpp = h.biBitCount;
  f.compression = h.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  if (f.bpp == 32) {
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
  }
  if (f.bpp <= 8) {
    // The bitmap's own colours can be used when the depths match; else the standard table is
    // given, and WriteRow maps each pixel to its nearest entry.
    f.colors = (b->bpp == f.bpp) ? BitmapColors(b) : DefaultColors(f.bpp);
    // The table is written directly behind the header, so the caller's structure needs room for
    // it: up to 256 entries at 8 bits.
    auto* q = reinterpret_cast<RGBQUAD*>(reinterpret_cast<std::uint8_t*>(bmi) + h.biSize);
    for (size_t i = 0; i < f.colors.size(); ++i)
      q[i] = {static_cast<BYTE>(f.colors[i]), static_cast<BYTE>(f.colors[i] >> 8), static_cast<BYTE>(f.colors[i] >> 16), 0};
    h.biClrUsed = 0;
  }
  h.biSizeImage = static_cast<DWORD>(DibRowBytes(f.width, f.bpp) * f.height);
  if (!bits) return b->height;
  b->SyncIn();
  cairo_surface_flush(b->surface);
  int rowBytes = DibRowBytes(f.width, f.bpp);
  std::vector<std::uint32_t> row(static_cast<size_t>(f.width), 0xFF000000u);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(start + i);
    if (scan >= f.height) break;
    int y = f.topDown ? scan : f.height - 1 - scan;
    // Reset for each line, so that columns and rows outside the bitmap come out black and not as
    // left-overs of the previous line.
    std::fill(row.begin(), row.end(), 0xFF000000u);
    if (y >= 0 && y < b->height)
      std::memcpy(row.data(), b->Pixels() + static_cast<ptrdiff_t>(y) * (b->Stride() / 4),
                  static_cast<size_t>(std::min(f.width, b->width)) * 4);
    WriteRow(f, row.data(), static_cast<std::uint8_t*>(bits) + static_cast<size_t>(i) * rowBytes);
    ++done;
  }
  return done;
}

// Works on the bitmap selected into the DC and returns the number of entries copied. A bitmap
// without a palette reports the default table for its depth.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  if (!ValidDC(hdc) || !colors) return 0;
  Bitmap* b = AsBitmap(hdc->st.bitmap);
  if (!b || b->bpp > 8) return 0;
  auto c = BitmapColors(b);
  UINT n = 0;
  for (UINT i = start; i < c.size() && n < count; ++i, ++n)
    colors[n] = {static_cast<BYTE>(c[i]), static_cast<BYTE>(c[i] >> 8), static_cast<BYTE>(c[i] >> 16), 0};
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  if (!ValidDC(hdc) || !colors) return 0;
  Bitmap* b = AsBitmap(hdc->st.bitmap);
  if (!b || !b->dib || b->bpp > 8) return 0;
  b->Flush();  // drawing so far goes to the bits with the old colours
  // Grown to the full table before the new colours go in, so a range in the middle of a short
  // palette can be set.
  if (b->palette.size() < (1u << b->bpp)) b->palette.resize(1u << b->bpp);
  UINT n = 0;
  for (UINT i = start; i < b->palette.size() && n < count; ++i, ++n) b->palette[i] = colors[n];
  b->shadow.clear();  // every row reads anew with the new colours
  b->SyncIn();
  return n;
}

// --- block transfers -------------------------------------------------------------------------

namespace {

// A copy of a source area as pixels the destination understands.
struct SourceBlock {
  // Pixels lie row after row, w to a row without padding. valid holds 1 where the source really
  // had a pixel; the drawing loops leave the destination alone where it is 0.
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::vector<std::uint8_t> valid;
};

// Reads a device rectangle into memory of its own, so a copy within one surface can overlap
// without reading pixels it has just written. The rectangle may reach beyond the source. If the
// source can't be read, the block comes back with no valid pixel.
SourceBlock ReadSource(HDC src, HDC dest, RECT s) {
  SourceBlock blk;
  blk.w = s.right - s.left;
  blk.h = s.bottom - s.top;
  if (blk.w <= 0 || blk.h <= 0) return blk;
  blk.px.assign(static_cast<size_t>(blk.w) * blk.h, 0xFF000000u);
  blk.valid.assign(blk.px.size(), 0);
  Target t;
  if (!BeginDraw(src, &t) || t.vector) return blk;
  bool destMono = false;
  if (ValidDC(dest) && dest->kind == DcKind::Memory)
    if (Bitmap* db = AsBitmap(dest->st.bitmap)) destMono = db->bpp == 1;
  std::uint32_t tx = ToPixel(ResolveColor(dest->st.textColor)), bk = ToPixel(ResolveColor(dest->st.bkColor));
  std::uint32_t srcBk = ToPixel(ResolveColor(src->st.bkColor)) & 0xFFFFFF;
  // Between a one-bit and a colour surface the pixels need new colours. A row that needs none and
  // lies wholly within the source is copied in one piece.
  bool convert = t.mono != destMono;
  for (int y = 0; y < blk.h; ++y) {
    int sy = s.top + y;
    if (sy < 0 || sy >= t.height) continue;
    if (!convert && s.left >= 0 && s.right <= t.width) {
      std::memcpy(blk.px.data() + static_cast<size_t>(y) * blk.w, t.px + static_cast<ptrdiff_t>(sy) * t.stride + s.left,
                  static_cast<size_t>(blk.w) * 4);
      std::fill_n(blk.valid.begin() + static_cast<ptrdiff_t>(y) * blk.w, blk.w, std::uint8_t{1});
      continue;
    }
    for (int x = 0; x < blk.w; ++x) {
      int sx = s.left + x;
      if (sx < 0 || sx >= t.width) continue;
      std::uint32_t p = t.px[sy * t.stride + sx] | 0xFF000000u;
      // One bit to colour: set pixels take the destination's background colour, clear ones its
      // text colour. The other way round, pixels in the source DC's background colour become white
      // and the rest black.
      if (t.mono && !destMono) p = (p & 0xFFFFFF) ? bk : tx;
      else if (!t.mono && destMono) p = (p & 0xFFFFFF) == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
      blk.px[y * blk.w + x] = p;
      blk.valid[y * blk.w + x] = 1;
    }
  }
  return blk;
}

bool Stretch(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
             HBITMAP maskBmp, int xm, int ym, const COLORREF* transparent);

// The common copy of an off-screen picture onto a window: same size, no
// mirroring, both sides 32-bit pixels on different surfaces, the source
// wholly inside its surface. Rows go straight from the source pixels to the
// destination's, without a snapshot of the source. False when the copy is
// not of that kind (nothing is drawn then).
bool DirectCopy(HDC dest, const Target& t, POINT d0, int dw, int dh, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop, HBITMAP maskBmp, const COLORREF* transparent) {
  if (((rop >> 16) & 0xFF) != 0xCC || maskBmp || transparent || t.vector || t.mono || !ValidDC(src)) return false;
  if (dw <= 0 || dh <= 0) return false;
  POINT s0 = ToDevice(src, xs, ys), s1 = ToDevice(src, xs + ws, ys + hs);
  // Compares the extents in device pixels. A mirrored source has a negative extent and fails here
  // too, since dw and dh are positive.
  if (s1.x - s0.x != dw || s1.y - s0.y != dh) return false;
  if (ValidDC(dest) && dest->kind == DcKind::Memory)
    if (Bitmap* db = AsBitmap(dest->st.bitmap); db && db->bpp == 1) return false;
  Target s;
  // Source and destination on one surface could overlap, which memcpy doesn't allow; such copies
  // take the path with the snapshot.
  if (!BeginDraw(src, &s) || s.vector || s.mono || s.px == t.px) return false;
  // With the source inside its surface there are no missing pixels to track, so whole stretches
  // can be copied.
  if (s0.x < 0 || s0.y < 0 || s0.x + dw > s.width || s0.y + dh > s.height) return false;
  RECT dr{d0.x, d0.y, d0.x + dw, d0.y + dh};
  for (const RECT& c : EffectiveClip(dest)) {
    RECT a;
    if (!IntersectRect(&a, &c, &dr)) continue;
    a.top = std::max<LONG>(a.top, 0);
    a.bottom = std::min<LONG>(a.bottom, t.height);
    a.left = std::max<LONG>(a.left, 0);
    a.right = std::min<LONG>(a.right, t.width);
    if (a.left >= a.right) continue;
    for (int yy = a.top; yy < a.bottom; ++yy)
      std::memcpy(t.px + static_cast<ptrdiff_t>(yy) * t.stride + a.left,
                  s.px + static_cast<ptrdiff_t>(s0.y + yy - dr.top) * s.stride + s0.x + (a.left - dr.left),
                  static_cast<size_t>(a.right - a.left) * 4);
  }
  EndDraw(dest, t, dr);
  return true;
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  return Stretch(dest, x, y, w, h, src, xs, ys, ws, hs, rop, nullptr, 0, 0, nullptr);
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  if (!ValidDC(dest)) return FALSE;
  // An operation such as PATCOPY needs no source, so src may be null and is not checked on this
  // way.
  if (!RopUsesSource(rop)) return PatBlt(dest, x, y, w, h, rop);
  if (!ValidDC(src)) return FALSE;
  // The same extents in the logical units of each DC (a stretch when their mappings differ).
  const int ws = w, hs = h;
  return Stretch(dest, x, y, w, h, src, xs, ys, ws, hs, rop, nullptr, 0, 0, nullptr);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (!ValidDC(hdc)) return FALSE;
  if (Recording(hdc)) {
    // Captures the arguments by value and calls PatBlt again at playback. The brush is not
    // captured: playback uses the one selected in the target DC at that point.
    Record(hdc, [=](HDC d) { PatBlt(d, x, y, w, h, rop); });
    RecordBounds(hdc, {x, y, x + w, y + h});
    return TRUE;
  }
  Target t;
  if (!BeginDraw(hdc, &t)) return FALSE;
  RECT r = ToDeviceRect(hdc, {x, y, x + w, y + h});
  const auto& clip = EffectiveClip(hdc);
  Paint p = BrushPaint(hdc, hdc->st.brush);
  if (p.none && RopUsesPattern(rop)) p = Paint{};  // a null brush patterns as black
  if (t.vector) {
    // Without a source the operation is a binary one of pattern and
    // destination: the same as a fill under that mix mode.
    unsigned code3 = (rop >> 16) & 0xFF, code2 = 0;
    // Picks the four entries of the table in which the source is 0: index j, with pattern as bit 1
    // and destination as bit 0, maps to pattern * 4 + destination. 0x5A gives code 6, and 6 + 1 is
    // R2_XORPEN.
    for (unsigned j = 0; j < 4; ++j)
      if (code3 & (1u << (((j & 2) << 1) | (j & 1)))) code2 |= 1u << j;
    // A null brush reaches this line only when the operation ignores the pattern, as BLACKNESS
    // does. The fill still has to happen, so the paint must not say none.
    if (p.none) p = Paint{};
    VectorRects(t, clip, {r}, p, static_cast<int>(code2) + 1);
    EndDraw(hdc, t, r);
    return TRUE;
  }
  // A solid pattern under an operation that ignores the destination is one
  // colour: fill the rows without the per-pixel operation.
  unsigned code = (rop >> 16) & 0xFF;
  // Compares the entries for destination 0 with those for destination 1. PATCOPY, 0xF0, gives 0x50
  // on both sides and is constant; 0x5A gives 0x05 and 0x50 and has to read each pixel.
  bool constant = p.solid && ((code >> 1) & 0x55) == (code & 0x55);
  std::uint32_t value = constant ? ApplyRop3(rop, p.color, 0, 0) : 0;
  for (const RECT& c : clip) {
    RECT a;
    if (!IntersectRect(&a, &c, &r)) continue;
    for (int yy = a.top; yy < a.bottom; ++yy) {
      std::uint32_t* row = t.px + yy * t.stride;
      if (constant) {
        std::fill(row + a.left, row + a.right, value);
        continue;
      }
      for (int xx = a.left; xx < a.right; ++xx) {
        std::uint32_t pat = p.color;
        if (!p.solid) {
          int py = ((yy - p.orgY) % p.patH + p.patH) % p.patH, px = ((xx - p.orgX) % p.patW + p.patW) % p.patW;
          pat = p.pat[py * p.patW + px];
        }
        row[xx] = ApplyRop3(rop, pat, 0, row[xx]);
      }
    }
  }
  EndDraw(hdc, t, r);
  return TRUE;
}

BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop) {
  // The high byte of the operation is the one for pixels outside the mask; without a mask it has
  // no meaning and is cut off.
  if (!mask) return BitBlt(dest, x, y, w, h, src, xs, ys, rop & 0xFFFFFF);
  return Stretch(dest, x, y, w, h, src, xs, ys, w, h, rop, mask, xm, ym, nullptr);
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT color) {
  COLORREF c = color;
  // A plain source copy in which Stretch passes over pixels of this colour, so the destination
  // shows through there.
  return Stretch(dest, x, y, w, h, src, xs, ys, ws, hs, SRCCOPY, nullptr, 0, 0, &c);
}

namespace {

// Carries out the block transfers that take a source. A recording DC stores the call with copies
// of its bitmaps; otherwise DirectCopy is tried first, and then the source is read into a block.
// From there the work goes to the printing path, a plain row copy, a stretched copy, or the
// general loop, which handles whatever the quicker ones exclude.
bool Stretch(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
             HBITMAP maskBmp, int xm, int ym, const COLORREF* transparent) {
  if (!ValidDC(dest)) return false;
  // A mask or a transparent colour brings in the source even when the foreground operation alone
  // would not need it.
  bool usesSrc = RopUsesSource(rop & 0xFFFFFF) || maskBmp || transparent;
  if (usesSrc && !ValidDC(src)) return false;
  if (Recording(dest)) {
    // Keep a copy of the source pixels with the recording.
    std::shared_ptr<GdiObject__> copy;
    RECT sr{};
    if (usesSrc) {
      Affine sa = Transform(src);
      POINT a = ToDevice(src, xs, ys), b = ToDevice(src, xs + ws, ys + hs);
      (void)sa;
      sr = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      Bitmap* cb = NewBitmap(sr.right - sr.left, sr.bottom - sr.top, 32);
      if (!cb) return false;
      // The recorded function holds the copy by shared pointer, so it lives as long as any copy of
      // the recording and is then removed through DeleteObject, which also takes it out of the
      // registry.
      copy = std::shared_ptr<GdiObject__>(cb, [](HGDIOBJ o) { DeleteObject(o); });
      // The source is passed as its own destination so that its pixels are taken over without a
      // conversion to the recording DC's colours.
      SourceBlock blk = ReadSource(src, src, sr);
      cairo_surface_flush(cb->surface);
      for (int yy = 0; yy < blk.h; ++yy)
        std::memcpy(cb->Pixels() + yy * (cb->Stride() / 4), blk.px.data() + yy * blk.w, static_cast<size_t>(blk.w) * 4);
      cairo_surface_mark_dirty(cb->surface);
    }
    std::shared_ptr<GdiObject__> maskCopy;
    if (Bitmap* mb = AsBitmap(maskBmp)) {
      Bitmap* m = NewBitmap(mb->width, mb->height, 1);
      if (!m) return false;
      cairo_surface_flush(mb->surface);
      for (int yy = 0; yy < mb->height; ++yy)
        std::memcpy(m->Pixels() + yy * (m->Stride() / 4), mb->Pixels() + yy * (mb->Stride() / 4), static_cast<size_t>(mb->width) * 4);
      cairo_surface_mark_dirty(m->surface);
      maskCopy = std::shared_ptr<GdiObject__>(m, [](HGDIOBJ o) { DeleteObject(o); });
    }
    // The copy is stored upright, so a mirrored source has to be mirrored at playback. With a
    // width of 40 the call then starts at 40 and runs with an extent of -40.
    bool flipX = (ws < 0), flipY = (hs < 0);
    std::optional<COLORREF> tr;
    // Kept by value, since the caller's pointer need not be valid when the recording is played.
    if (transparent) tr = *transparent;
    Record(dest, [=](HDC d) {
      HDC mem = nullptr;
      if (copy) {
        mem = CreateCompatibleDC(nullptr);
        SelectObject(mem, copy.get());
      }
      int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
      int sx0 = flipX ? sw : 0, sy0 = flipY ? sh : 0;
      COLORREF tc = tr.value_or(0);
      Stretch(d, x, y, w, h, mem, sx0, sy0, flipX ? -sw : sw, flipY ? -sh : sh, rop, maskCopy.get(), xm, ym,
              tr ? &tc : nullptr);
      if (mem) DeleteDC(mem);
    });
    RecordBounds(dest, {x, y, x + w, y + h});
    return true;
  }
  Target t;
  if (!BeginDraw(dest, &t)) return false;
  // Both corners are mapped and then subtracted, so scaling and mirrored axes of the DC show up in
  // the size and sign of dw and dh.
  POINT d0 = ToDevice(dest, x, y), d1 = ToDevice(dest, x + w, y + h);
  int dw = d1.x - d0.x, dh = d1.y - d0.y;
  if (dw == 0 || dh == 0) {
    // Nothing to draw, but the BeginDraw above still needs its EndDraw.
    EndDraw(dest, t, {});
    return true;
  }
  if (DirectCopy(dest, t, d0, dw, dh, src, xs, ys, ws, hs, rop, maskBmp, transparent)) return true;
  SourceBlock blk;
  int sw = 0, sh = 0;
  bool sFlipX = false, sFlipY = false;
  if (usesSrc) {
    POINT s0 = ToDevice(src, xs, ys), s1 = ToDevice(src, xs + ws, ys + hs);
    sw = s1.x - s0.x;
    sh = s1.y - s0.y;
    sFlipX = sw < 0;
    sFlipY = sh < 0;
    // A negative extent covers the pixels from the start backwards.
    if (sFlipX) ++s0.x, ++s1.x;
    if (sFlipY) ++s0.y, ++s1.y;
    // A start at 9 with an extent of -10 means pixels 9 down to 0. The ends 9 and -1 were moved up
    // by one to 10 and 0, which gives the half-open range 0 to 10.
    RECT sr{std::min(s0.x, s1.x), std::min(s0.y, s1.y), std::max(s0.x, s1.x), std::max(s0.y, s1.y)};
    blk = ReadSource(src, dest, sr);
    sw = std::abs(sw);
    sh = std::abs(sh);
    if (sw == 0 || sh == 0) {
      EndDraw(dest, t, {});
      return true;
    }
  }
  // Mirrored source and mirrored destination cancel out, so the picture is turned just when one of
  // the two is negative. Later code works with upright rectangles and these flags.
  bool flipX = (dw < 0) != sFlipX, flipY = (dh < 0) != sFlipY;
  if (dw < 0) ++d0.x, ++d1.x;
  if (dh < 0) ++d0.y, ++d1.y;
  RECT dr{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
  int adw = dr.right - dr.left, adh = dr.bottom - dr.top;
  Paint p = BrushPaint(dest, dest->st.brush);
  // Averaging makes sense when several source pixels fall on one destination pixel, so it is
  // limited to transfers that shrink in at least one direction.
  bool halftone = dest->st.stretchMode == HALFTONE && usesSrc && (sw > adw || sh > adh);
  Bitmap* mb = AsBitmap(maskBmp);
  if (mb) cairo_surface_flush(mb->surface);
  std::uint32_t tkey = transparent ? ToPixel(ResolveColor(*transparent)) : 0;
  // Both operations are brought to the form ApplyRop3 expects, with the code in bits 16 to 23.
  // 0xAACC0020 gives 0xCC inside the mask and 0xAA, which keeps the destination, outside it.
  DWORD foreRop = rop & 0x00FFFFFF, backRop = (((rop >> 24) & 0xFF) << 16) | (rop & 0xFFFF);
  if (t.vector) {
    // Onto a printing page: the source at its own resolution when only the
    // source and a plain colour take part, else at the device's.
    const auto& clip = EffectiveClip(dest);
    bool patternUsed = RopUsesPattern(foreRop) || (mb && RopUsesPattern(backRop));
    bool plainPattern = p.none || p.solid;
    std::uint32_t pc = p.none ? 0 : p.color;
    if (usesSrc && !mb && (!patternUsed || plainPattern)) {
      int w = blk.w, h = blk.h;
      // Index i counts the source pixels row by row. A pixel to be left out is returned with a
      // high byte of 0xFF, a drawn one with a high byte of 0; the final & 0xFFFFFF keeps the two
      // apart.
      VectorImage(t, clip, w, h, dr, [&](size_t i, std::uint32_t dv) {
        int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        size_t k = static_cast<size_t>(flipY ? h - 1 - y : y) * blk.w + (flipX ? w - 1 - x : x);
        if (!blk.valid[k]) return 0xFF000000u;
        std::uint32_t sp = blk.px[k];
        if (transparent && (sp & 0xFFFFFF) == (tkey & 0xFFFFFF)) return 0xFF000000u;
        return ApplyRop3(foreRop, pc, sp, dv | 0xFF000000u) & 0xFFFFFF;
      }, dest->st.stretchMode == HALFTONE);
    } else if (static_cast<long long>(adw) * adh <= 16ll * 1024 * 1024) {
      // A pattern or mask is laid out in device pixels, so here each device pixel is worked out by
      // itself and the source is scaled by hand.
      VectorImage(t, clip, adw, adh, dr, [&](size_t i, std::uint32_t dv) {
        int ox = static_cast<int>(i % adw), oy = static_cast<int>(i / adw);
        int xx = dr.left + ox, yy = dr.top + oy;
        if (flipX) ox = adw - 1 - ox;
        if (flipY) oy = adh - 1 - oy;
        std::uint32_t sp = 0;
        if (usesSrc) {
          int sx = static_cast<int>(static_cast<long long>(ox) * sw / adw);
          int sy = static_cast<int>(static_cast<long long>(oy) * sh / adh);
          size_t k = static_cast<size_t>(sy) * blk.w + sx;
          if (sx >= blk.w || sy >= blk.h || !blk.valid[k]) return 0xFF000000u;
          sp = blk.px[k];
          if (transparent && (sp & 0xFFFFFF) == (tkey & 0xFFFFFF)) return 0xFF000000u;
        }
        std::uint32_t pat = pc;
        if (!plainPattern) {
          int py = ((yy - p.orgY) % p.patH + p.patH) % p.patH, px = ((xx - p.orgX) % p.patW + p.patW) % p.patW;
          pat = p.pat[py * p.patW + px];
        }
        DWORD use = foreRop;
        if (mb) {
          int mx = xm + (xx - dr.left), my = ym + (yy - dr.top);
          bool bit = mx >= 0 && my >= 0 && mx < mb->width && my < mb->height &&
                     (mb->Pixels()[my * (mb->Stride() / 4) + mx] & 0xFFFFFF) != 0;
          use = bit ? foreRop : backRop;
        }
        return ApplyRop3(use, pat, sp, dv | 0xFF000000u) & 0xFFFFFF;
      }, false);
    }
    EndDraw(dest, t, dr);
    return true;
  }
  // Same size, not mirrored, nothing masked: the offsets in block and destination are equal.
  // Pixels the source did not have are still tested one by one and left out.
  if (usesSrc && (foreRop >> 16) == 0xCC && !mb && !transparent && !flipX && !flipY && sw == adw && sh == adh) {
    // A plain copy: whole rows of the source block.
    for (const RECT& c : EffectiveClip(dest)) {
      RECT a;
      if (!IntersectRect(&a, &c, &dr)) continue;
      for (int yy = a.top; yy < a.bottom; ++yy) {
        int oy = yy - dr.top;
        if (oy >= blk.h) break;
        const std::uint32_t* from = blk.px.data() + static_cast<size_t>(oy) * blk.w;
        const std::uint8_t* ok = blk.valid.data() + static_cast<size_t>(oy) * blk.w;
        std::uint32_t* row = t.px + static_cast<ptrdiff_t>(yy) * t.stride;
        int x0 = a.left, x1 = std::min<int>(a.right, dr.left + blk.w);
        for (int xx = x0; xx < x1; ++xx)
          if (ok[xx - dr.left]) row[xx] = from[xx - dr.left];
      }
    }
    EndDraw(dest, t, dr);
    return true;
  }
  const bool unscaled = sw == adw && sh == adh;  // source pixel = destination offset
  if (usesSrc && (foreRop >> 16) == 0xCC && !mb && !halftone) {
    // The source copied, stretched or mirrored, a transparent colour left
    // out: each destination column's source column worked out once for all
    // the rows (a skin's pictures are stretched over a whole bar this way).
    std::vector<int> columns(static_cast<size_t>(adw));
    // Each destination column takes the source column at o * sw / adw, multiplied in 64 bits. Four
    // source columns over eight give 0,0,1,1,2,2,3,3, or the reverse when mirrored.
    for (int ox = 0; ox < adw; ++ox) {
      const int o = flipX ? adw - 1 - ox : ox;
      columns[static_cast<size_t>(ox)] = unscaled ? o : static_cast<int>(static_cast<long long>(o) * sw / adw);
    }
    for (const RECT& c : EffectiveClip(dest)) {
      RECT a;
      if (!IntersectRect(&a, &c, &dr)) continue;
      for (int yy = a.top; yy < a.bottom; ++yy) {
        const int oy = flipY ? adh - 1 - (yy - dr.top) : yy - dr.top;
        const int sy = unscaled ? oy : static_cast<int>(static_cast<long long>(oy) * sh / adh);
        if (sy >= blk.h) continue;
        const std::uint32_t* from = blk.px.data() + static_cast<size_t>(sy) * blk.w;
        const std::uint8_t* ok = blk.valid.data() + static_cast<size_t>(sy) * blk.w;
        std::uint32_t* row = t.px + static_cast<ptrdiff_t>(yy) * t.stride;
        for (int xx = a.left; xx < a.right; ++xx) {
          const int sx = columns[static_cast<size_t>(xx - dr.left)];
          if (sx >= blk.w || !ok[sx]) continue;
          const std::uint32_t px = from[sx];
          // Compares the three colour bytes and ignores the high byte, which carries no colour.
          if (transparent && (px & 0xFFFFFF) == (tkey & 0xFFFFFF)) continue;
          row[xx] = px | 0xFF000000u;
        }
      }
    }
    EndDraw(dest, t, dr);
    return true;
  }
  // The general case, pixel by pixel: find the source pixel, average it if asked, pick the pattern
  // pixel and the operation, then combine them with what is on the surface. Operations without a
  // source pass through with s at 0.
  for (const RECT& c : EffectiveClip(dest)) {
    RECT a;
    if (!IntersectRect(&a, &c, &dr)) continue;
    for (int yy = a.top; yy < a.bottom; ++yy) {
      int oy = yy - dr.top;
      if (flipY) oy = adh - 1 - oy;
      std::uint32_t* row = t.px + yy * t.stride;
      for (int xx = a.left; xx < a.right; ++xx) {
        int ox = xx - dr.left;
        if (flipX) ox = adw - 1 - ox;
        std::uint32_t s = 0;
        if (usesSrc) {
          int sx = unscaled ? ox : static_cast<int>(static_cast<long long>(ox) * sw / adw);
          int sy = unscaled ? oy : static_cast<int>(static_cast<long long>(oy) * sh / adh);
          size_t i = static_cast<size_t>(sy) * blk.w + sx;
          if (sx >= blk.w || sy >= blk.h || !blk.valid[i]) continue;
          s = blk.px[i];
          if (halftone) {
            // The block of source pixels behind one destination pixel ends where the next one
            // begins, and is at least one pixel wide. With 100 source columns on 30, column 1
            // covers source columns 3, 4 and 5.
            int sx1 = std::max(sx + 1, static_cast<int>(static_cast<long long>(ox + 1) * sw / adw));
            int sy1 = std::max(sy + 1, static_cast<int>(static_cast<long long>(oy + 1) * sh / adh));
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int qy = sy; qy < std::min(sy1, blk.h); ++qy)
              for (int qx = sx; qx < std::min(sx1, blk.w); ++qx) {
                std::uint32_t q = blk.px[qy * blk.w + qx];
                r += (q >> 16) & 0xFF;
                g += (q >> 8) & 0xFF;
                b += q & 0xFF;
                ++n;
              }
            if (n) s = 0xFF000000u | ((r / n) << 16) | ((g / n) << 8) | (b / n);
          }
          if (transparent && (s & 0xFFFFFF) == (tkey & 0xFFFFFF)) continue;
        }
        std::uint32_t pat = p.color;
        if (!p.solid && !p.none) {
          int py = ((yy - p.orgY) % p.patH + p.patH) % p.patH, px = ((xx - p.orgX) % p.patW + p.patW) % p.patW;
          pat = p.pat[py * p.patW + px];
        }
        DWORD use = foreRop;
        if (mb) {
          // The mask is laid over the destination in device pixels from xm, ym: it is neither
          // scaled nor mirrored with the source. Points outside the mask count as clear and get
          // the background operation.
          int mx = xm + (xx - dr.left), my = ym + (yy - dr.top);
          bool bit = mx >= 0 && my >= 0 && mx < mb->width && my < mb->height &&
                     (mb->Pixels()[my * (mb->Stride() / 4) + mx] & 0xFFFFFF) != 0;
          use = bit ? foreRop : backRop;
        }
        row[xx] = ApplyRop3(use, pat, s, row[xx]);
      }
    }
  }
  EndDraw(dest, t, dr);
  return true;
}

}  // namespace

// Unpacks the whole DIB into a temporary 32-bit bitmap and lets StretchBlt do the rest, so
// clipping, mirroring, recording and printing work as for other transfers. Returns hs on success
// and 0 otherwise.
int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!ValidDC(hdc) || !bmi || !bits) return 0;
  DibFormat f = ReadFormat(bmi);
  if (f.width <= 0 || f.height <= 0 || f.width > 65536 || f.height > 65536) return 0;
  HBITMAP tmp = NewBitmap(f.width, f.height, 32);
  if (!tmp) return 0;
  SetDIBits(nullptr, tmp, 0, static_cast<UINT>(f.height), bits, bmi, usage);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, tmp);
  // DIB source coordinates count from the bottom for bottom-up bits.
  int sy = f.topDown ? ys : f.height - ys - hs;
  BOOL ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, sy, ws, hs, rop);
  // The DC goes first, as DeleteObject refuses a bitmap that is still selected.
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok ? hs : 0;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  if (!ValidDC(hdc) || !bmi || !bits) return 0;
  (void)startScan;
  (void)lines;
  int iw = static_cast<int>(w), ih = static_cast<int>(h);
  return StretchDIBits(hdc, xd, yd, iw, ih, xs, ys, iw, ih, bits, bmi, usage, SRCCOPY) ? ih : 0;
}

// --- pixels ------------------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  // Returns the colour really set, which on a one-bit surface is black or white, or CLR_INVALID
  // when the point is clipped away. A recording DC can't know either and returns the colour it was
  // given.
  if (!ValidDC(hdc)) return CLR_INVALID;
  if (Recording(hdc)) {
    Record(hdc, [=](HDC d) { SetPixel(d, x, y, color); });
    RecordBounds(hdc, {x, y, x + 1, y + 1});
    return color;
  }
  Target t;
  if (!BeginDraw(hdc, &t)) return CLR_INVALID;
  POINT p = ToDevice(hdc, x, y);
  // Dotted lines are drawn a pixel at a time: a pixel outside the clip
  // costs only the test, and one inside is written straight to the surface.
  bool inside = false;
  for (const RECT& c : EffectiveClip(hdc))
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) {
      inside = true;
      break;
    }
  if (!inside) return CLR_INVALID;
  std::uint32_t v = ToPixel(ResolveColor(color));
  // A one-bit surface takes pure black or white; the limit of 384 is the one WriteRow uses when it
  // has no palette.
  if (t.mono) v = ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
  const RECT touched{p.x, p.y, p.x + 1, p.y + 1};
  if (t.vector) {
    Paint paint;
    paint.color = v;
    VectorRects(t, EffectiveClip(hdc), {touched}, paint, R2_COPYPEN);
    EndDraw(hdc, t, touched);
  } else {
    // Writing without another check relies on the clip test above, so the clip has to lie within
    // the surface.
    t.px[p.y * t.stride + p.x] = v;
    EndDrawWithin(hdc, t, touched);
  }
  return ToColor(v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  Target t;
  // A printing page is not read back.
  if (!ValidDC(hdc) || hdc->kind == DcKind::Meta || !BeginDraw(hdc, &t) || t.vector) return CLR_INVALID;
  POINT p = ToDevice(hdc, x, y);
  for (const RECT& c : EffectiveClip(hdc))
    if (PtInRect(&c, p)) return ToColor(t.px[p.y * t.stride + p.x]);
  return CLR_INVALID;
}

// --- icons ----------------------------------------------------------------------------------------

struct HICON__ {
  // An icon owns both bitmaps. Without a colour bitmap the mask holds two pictures one above the
  // other, the AND mask in the upper half and the XOR image in the lower.
  HBITMAP mask = nullptr;
  HBITMAP color = nullptr;
  int width = 0, height = 0;
  DWORD hotX = 0, hotY = 0;
  BOOL isIcon = TRUE;
};

namespace {
// Icons have a registry of their own beside the one for drawing objects, as HICON__ is not one of
// those. This lock guards it.
std::mutex iconLock;
std::unordered_set<const void*>& LiveIcons() {
  static std::unordered_set<const void*> s;
  return s;
}
// Returns the icon when it is registered and null otherwise, without touching the memory behind an
// unknown handle.
HICON__* AsIcon(HICON h) {
  std::lock_guard lock(iconLock);
  return LiveIcons().count(h) ? h : nullptr;
}
// Makes an independent bitmap of the same size and depth. The copy is an ordinary device bitmap
// even when the source is a DIB section, so later changes to the caller's bits don't reach it.
HBITMAP CopyBitmap(HBITMAP src) {
  Bitmap* b = AsBitmap(src);
  if (!b) return nullptr;
  b->SyncIn();
  Bitmap* c = NewBitmap(b->width, b->height, b->bpp);
  if (!c) return nullptr;
  cairo_surface_flush(b->surface);
  for (int y = 0; y < b->height; ++y)
    std::memcpy(c->Pixels() + y * (c->Stride() / 4), b->Pixels() + y * (b->Stride() / 4), static_cast<size_t>(b->width) * 4);
  cairo_surface_mark_dirty(c->surface);
  return c;
}
}  // namespace

// A live mask is required, while the colour bitmap may be missing. Both are copied, so the caller
// keeps and deletes its own.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !AsBitmap(info->hbmMask)) return nullptr;
  auto* ic = new HICON__;
  ic->mask = CopyBitmap(info->hbmMask);
  ic->color = info->hbmColor ? CopyBitmap(info->hbmColor) : nullptr;
  Bitmap* m = AsBitmap(ic->mask);
  ic->width = m->width;
  // Without a colour bitmap the mask is twice as high as the icon: a mask of 32 by 64 makes an
  // icon of 32 by 32.
  ic->height = ic->color ? m->height : m->height / 2;
  ic->hotX = info->xHotspot;
  ic->hotY = info->yHotspot;
  ic->isIcon = info->fIcon;
  std::lock_guard lock(iconLock);
  LiveIcons().insert(ic);
  return ic;
}

HICON CopyIcon(HICON icon) {
  HICON__* ic = AsIcon(icon);
  if (!ic) return nullptr;
  ICONINFO info;
  info.fIcon = ic->isIcon;
  info.xHotspot = ic->hotX;
  info.yHotspot = ic->hotY;
  info.hbmMask = ic->mask;
  info.hbmColor = ic->color;
  // The call copies both bitmaps, so the two icons can be destroyed independently of each other.
  return CreateIconIndirect(&info);
}

BOOL DestroyIcon(HICON icon) {
  HICON__* ic = AsIcon(icon);
  if (!ic) return FALSE;
  {
    std::lock_guard lock(iconLock);
    // Taken out of the registry before its bitmaps are freed, so a later look-up no longer finds
    // an icon that is being torn down.
    LiveIcons().erase(ic);
  }
  DeleteObject(ic->mask);
  if (ic->color) DeleteObject(ic->color);
  delete ic;
  return TRUE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  HICON__* ic = AsIcon(icon);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->isIcon;
  info->xHotspot = ic->hotX;
  info->yHotspot = ic->hotY;
  // The bitmaps returned are fresh copies that belong to the caller, who has to delete them.
  info->hbmMask = CopyBitmap(ic->mask);
  info->hbmColor = ic->color ? CopyBitmap(ic->color) : nullptr;
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int w, int h, UINT, HBRUSH flickerFree, UINT flags) {
  HICON__* ic = AsIcon(icon);
  if (!ValidDC(hdc) || !ic) return FALSE;
  // A size of 0 means the system's icon size when DI_DEFAULTSIZE is given, else the icon's own.
  if (w == 0) w = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : ic->width;
  if (h == 0) h = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ic->height;
  if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
  if (flickerFree) {
    RECT r{x, y, x + w, y + h};
    FillRect(hdc, &r, flickerFree);
  }
  HDC mem = CreateCompatibleDC(nullptr);
  // A one-bit bitmap is drawn in the DC's text and background colours. Black for clear and white
  // for set pixels makes the mask work as a bit pattern for the AND below; with other colours the
  // result would be tinted.
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(mem, ic->mask);
  bool maskOnly = (flags & DI_NORMAL) == DI_MASK;
  // The AND keeps the destination where the mask is white and blackens it where it is black. The
  // XOR that follows puts the image on the black part, and black image pixels leave the kept part
  // as it is.
  if (flags & DI_MASK) StretchBlt(hdc, x, y, w, h, mem, 0, 0, ic->width, ic->height, maskOnly ? SRCCOPY : SRCAND);
  if (flags & DI_IMAGE) {
    if (ic->color) {
      SelectObject(mem, ic->color);
      StretchBlt(hdc, x, y, w, h, mem, 0, 0, ic->width, ic->height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    } else {
      // Reads the lower half of the double mask, which starts one icon height down.
      StretchBlt(hdc, x, y, w, h, mem, 0, ic->height, ic->width, ic->height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    }
  }
  // Takes the icon's own bitmap out of the temporary DC, since a bitmap left selected could not be
  // deleted by DestroyIcon.
  SelectObject(mem, old);
  DeleteDC(mem);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

// --- gradients -------------------------------------------------------------------------------------

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  if (!ValidDC(hdc) || !v || !mesh) return FALSE;
  if (mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  Target t;
  if (!Recording(hdc) && hdc->vector && BeginDraw(hdc, &t) && t.vector) {
    // A printing page takes the gradients themselves.
    cairo_t* cr = VectorContext(t, EffectiveClip(hdc));
    // The 16-bit channels hold an 8-bit value in their upper byte, so 0xFF00, which is 65280, is
    // full intensity and becomes 1.0.
    auto rgb = [](COLOR16 c) { return c / 65280.0; };
    RECT touched{};
    auto touch = [&](RECT r) {
      RECT u;
      UnionRect(&u, &touched, &r);
      touched = u;
    };
    for (ULONG i = 0; i < nm; ++i) {
      if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto& tri = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
        // A vertex number outside the array ends the loop; what was drawn up to then stays on the
        // page and is reported in touched.
        if (tri.Vertex1 >= nv || tri.Vertex2 >= nv || tri.Vertex3 >= nv) break;
        cairo_pattern_t* pat = cairo_pattern_create_mesh();
        cairo_mesh_pattern_begin_patch(pat);
        ULONG idx[3] = {tri.Vertex1, tri.Vertex2, tri.Vertex3};
        for (int k = 0; k < 3; ++k) {
          POINT d = ToDevice(hdc, v[idx[k]].x, v[idx[k]].y);
          if (k == 0) cairo_mesh_pattern_move_to(pat, d.x, d.y);
          else cairo_mesh_pattern_line_to(pat, d.x, d.y);
          // Grows the touched area by the pixel at this corner; the union of the three corners
          // covers the triangle.
          touch({d.x, d.y, d.x + 1, d.y + 1});
        }
        for (int k = 0; k < 3; ++k)
          cairo_mesh_pattern_set_corner_color_rgb(pat, k, rgb(v[idx[k]].Red), rgb(v[idx[k]].Green), rgb(v[idx[k]].Blue));
        cairo_mesh_pattern_end_patch(pat);
        cairo_set_source(cr, pat);
        cairo_paint(cr);
        cairo_pattern_destroy(pat);
        continue;
      }
      const auto& gr = static_cast<const GRADIENT_RECT*>(mesh)[i];
      if (gr.UpperLeft >= nv || gr.LowerRight >= nv) break;
      const TRIVERTEX& a = v[gr.UpperLeft];
      const TRIVERTEX& b = v[gr.LowerRight];
      RECT r = ToDeviceRect(hdc, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
      POINT pa = ToDevice(hdc, a.x, a.y), pb = ToDevice(hdc, b.x, b.y);
      // The gradient runs along one axis, from the first vertex to the second, so the other
      // coordinate is 0 at both ends. Each colour stays with its vertex even when the second lies
      // further left or higher.
      cairo_pattern_t* pat = mode == GRADIENT_FILL_RECT_H ? cairo_pattern_create_linear(pa.x, 0, pb.x, 0)
                                                          : cairo_pattern_create_linear(0, pa.y, 0, pb.y);
      cairo_pattern_add_color_stop_rgb(pat, 0, rgb(a.Red), rgb(a.Green), rgb(a.Blue));
      cairo_pattern_add_color_stop_rgb(pat, 1, rgb(b.Red), rgb(b.Green), rgb(b.Blue));
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pat);
      cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
      cairo_fill(cr);
      cairo_pattern_destroy(pat);
      touch(r);
    }
    // The context is released before EndDraw, so it has finished with the page when the drawing is
    // closed.
    cairo_destroy(cr);
    EndDraw(hdc, t, touched);
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    // Filled flat with the first vertex colour of each triangle.
    const auto* tri = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      if (tri[i].Vertex1 >= nv || tri[i].Vertex2 >= nv || tri[i].Vertex3 >= nv) return FALSE;
      const TRIVERTEX& a = v[tri[i].Vertex1];
      POINT pts[3] = {{a.x, a.y}, {v[tri[i].Vertex2].x, v[tri[i].Vertex2].y}, {v[tri[i].Vertex3].x, v[tri[i].Vertex3].y}};
      HBRUSH br = CreateSolidBrush(RGB(a.Red >> 8, a.Green >> 8, a.Blue >> 8));
      // The null pen keeps Polygon from adding an outline in whatever pen the DC has selected.
      // Both former objects go back before the brush is deleted.
      HGDIOBJ ob = SelectObject(hdc, br), op = SelectObject(hdc, GetStockObject(NULL_PEN));
      Polygon(hdc, pts, 3);
      SelectObject(hdc, ob);
      SelectObject(hdc, op);
      DeleteObject(br);
    }
    return TRUE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < nm; ++i) {
    if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
    const TRIVERTEX& a = v[rects[i].UpperLeft];
    const TRIVERTEX& b = v[rects[i].LowerRight];
    int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bo = std::max(a.y, b.y);
    bool horz = mode == GRADIENT_FILL_RECT_H;
    // The rectangle is painted as strips one logical unit wide, n of them along the direction of
    // the gradient. An empty rectangle gives 0 and draws nothing.
    int n = horz ? r - l : bo - t;
    for (int k = 0; k < n; ++k) {
      // Runs from 0 at the first strip to 1 at the last: with 5 strips the third gets 2 / 4 = 0.5.
      // A single strip takes the first colour, which also avoids dividing by zero.
      double f = n > 1 ? static_cast<double>(k) / (n - 1) : 0;
      auto mix = [&](COLOR16 c0, COLOR16 c1) { return static_cast<BYTE>(std::lround((c0 + (c1 - c0) * f) / 256.0)); };
      COLORREF c = RGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
      HBRUSH br = CreateSolidBrush(c);
      RECT rc = horz ? RECT{l + k, t, l + k + 1, bo} : RECT{l, t + k, r, t + k + 1};
      FillRect(hdc, &rc, br);
      DeleteObject(br);
    }
  }
  return TRUE;
}
