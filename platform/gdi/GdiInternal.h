// Private to the drawing layer: the objects behind the handles and the
// helpers the drawing units share.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiSurface.h"
#include "rtl/System.h"

struct GdiObject__ {
  explicit GdiObject__(DWORD t) : type(t) {}
  virtual ~GdiObject__() = default;
  GdiObject__(const GdiObject__&) = delete;
  GdiObject__& operator=(const GdiObject__&) = delete;
  DWORD type;
  bool stock = false;
};

namespace gdi {

// Pixels are 0x00RRGGBB words (Cairo's native order); COLORREF is 0x00BBGGRR.
inline std::uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
inline COLORREF ToColor(std::uint32_t p) {
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// Resolves the system-colour-brush convention (COLOR_x + 1 as a brush) and
// stock objects.
COLORREF ResolveColor(COLORREF c);

struct Pen : GdiObject__ {
  Pen() : GdiObject__(OBJ_PEN) {}
  int style = PS_SOLID;  // PS_ style without type/cap/join bits
  int width = 1;         // logical units (0 and 1: one pixel, cosmetic)
  COLORREF color = 0;
  bool geometric = false;
  int endCap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  DWORD fullStyle = PS_SOLID;
  std::vector<DWORD> userStyle;
  bool dcPen = false;  // DC_PEN: colour from the DC
};

struct Bitmap;

struct Brush : GdiObject__ {
  Brush() : GdiObject__(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // Pattern brushes keep a copy of the pattern's pixels. A monochrome
  // pattern takes the DC's text colour for 0 bits and background for 1.
  int patW = 0, patH = 0;
  bool patMono = false;
  std::vector<std::uint32_t> pattern;
  bool dcBrush = false;  // DC_BRUSH: colour from the DC
};

struct FontFace {
  std::uint64_t id = 0;  // unique over the program's life, for caches
  PangoFontDescription* desc = nullptr;
  int ascent = 0, descent = 0, height = 0, internalLeading = 0;
  int underlinePos = 0, underlineThickness = 1, strikePos = 0;
  bool mono = false;
  // The average and widest character's widths: measured when first asked
  // for (text metrics, tabs), since most faces are only drawn with.
  int AveCharWidth();
  int MaxCharWidth();
  ~FontFace();

 private:
  void MeasureCharWidths();
  int aveCharWidth = 0, maxCharWidth = 0;  // 0 until measured
};

struct Font : GdiObject__ {
  Font() : GdiObject__(OBJ_FONT) {}
  ~Font() override;
  LOGFONT lf{};
  String family;  // installed family list chosen for the face name
  bool mono = false;
  // The face realised at a pixel size (a font selected in a scaled DC).
  FontFace& Face(int pixelHeight);
  // The face last realised (a font is drawn at one size almost always).
  int lastEm = 0;
  FontFace* lastFace = nullptr;
};

struct Bitmap : GdiObject__ {
  Bitmap() : GdiObject__(OBJ_BITMAP) {}
  ~Bitmap() override;
  int width = 0, height = 0;
  int bpp = 32;  // 1, 4, 8, 16, 24, 32: the format the bitmap reports
  cairo_surface_t* surface = nullptr;  // 32-bit working pixels
  std::vector<RGBQUAD> palette;        // colour table of DIBs of <= 8 bits
  // DIB sections: the caller's view of the pixels. 32-bit top-down sections
  // share their memory with the working surface; others are converted.
  bool dib = false;
  bool topDown = false;
  bool shared = false;
  std::vector<std::uint8_t> dibBits;
  std::vector<std::uint8_t> shadow;  // dibBits as last exchanged with the working pixels
  // Sections whose owner reports every direct use of the bits (GdiDibAccess)
  // are compared with the shadow only after such a use, and drawing reaches
  // their bits only when they are used or on GdiFlush: `pending` is the
  // area drawn on since.
  bool announced = false;
  bool callerAccess = true;
  RECT pending{};
  BITMAPINFOHEADER dibHeader{};
  int selectCount = 0;  // memory DCs it is selected into; deletion waits for 0
  std::function<void(const RECT&)> damageHandler;

  std::uint32_t* Pixels() const { return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)); }
  int Stride() const { return cairo_image_surface_get_stride(surface); }
  // Brings the working pixels up to date from the caller's DIB bits, and back.
  void SyncIn();
  // All of the bitmap, or only `area` (whole rows where pixels are not
  // whole bytes).
  void SyncOut(const RECT* area = nullptr);
  // After drawing on `area`: its pixels go to the bits now, or later for an
  // announced section.
  void Drawn(const RECT& area);
  // Brings the bits of an announced section up to date.
  void Flush();
};

// Flushes every announced section (GdiFlush).
void FlushDibs();
// A bitmap going away leaves the announced sections.
void ForgetDib(Bitmap* b);

struct Region : GdiObject__ {
  Region() : GdiObject__(OBJ_REGION) {}
  std::vector<RECT> rects;  // y-x banded, non-overlapping, coalesced
};

struct MetaRecord;
struct Metafile : GdiObject__ {
  Metafile() : GdiObject__(OBJ_ENHMETAFILE) {}
  std::vector<std::function<void(HDC)>> records;
  ENHMETAHEADER header{};
};

// Region algebra on rectangle lists.
std::vector<RECT> RegionCombine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
std::vector<RECT> RegionFromSpans(int top, const std::vector<std::vector<std::pair<int, int>>>& rows);
std::vector<RECT> RegionNormalize(const std::vector<RECT>& rects);
RECT RegionBox(const std::vector<RECT>& rects);

Region* AsRegion(HGDIOBJ h);
Bitmap* AsBitmap(HGDIOBJ h);
Pen* AsPen(HGDIOBJ h);
Brush* AsBrush(HGDIOBJ h);
Font* AsFont(HGDIOBJ h);
Metafile* AsMetafile(HGDIOBJ h);
void Register(HGDIOBJ h);
HRGN NewRegion(std::vector<RECT> rects);
// The largest side of an image the drawing library can hold.
constexpr int kMaxSurfaceSide = 32767;
// A 32-bit working surface, or nullptr when a side is out of range or
// memory is short (the library's own failed surfaces have no pixels).
cairo_surface_t* NewImageSurface(int width, int height);
// Sets Height rows of Width pixels, Stride bytes apart, to the pixel V.
void FillPixels(std::uint32_t* Px, int Stride, int Width, int Height, std::uint32_t V);
// nullptr when the surface cannot be made (see NewImageSurface).
Bitmap* NewBitmap(int width, int height, int bpp, COLORREF fill = 0xFFFFFF);

// Affine map from logical coordinates to surface pixels.
struct Affine {
  double ax = 1, bx = 0, ay = 1, by = 0;
  double X(double x) const { return ax * x + bx; }
  double Y(double y) const { return ay * y + by; }
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = 0;
  int charExtra = 0;
  int breakExtra = 0, breakCount = 0;
  int mapMode = MM_TEXT;
  POINT winOrg{}, vpOrg{};
  SIZE winExt{1, 1}, vpExt{1, 1};
  POINT brushOrg{};
  POINT cur{};
  DWORD layout = 0;
  // Scaling applied after the viewport (metafile playback).
  double worldSx = 1, worldSy = 1, worldDx = 0, worldDy = 0;
  // Application clip region in device coordinates; none = unclipped.
  std::optional<std::vector<RECT>> clip;
};

enum class DcKind { Memory, Target, Printer, Info, Meta };

}  // namespace gdi

struct HDC__ {
  gdi::DcKind kind = gdi::DcKind::Memory;
  gdi::DcState st;
  std::vector<gdi::DcState> saved;
  // Where the pixels go: the selected bitmap (memory DC), the target bitmap
  // or an external Cairo surface.
  HBITMAP target = nullptr;
  cairo_surface_t* external = nullptr;
  HBITMAP owned = nullptr;  // printer and info DCs own their bitmap
  // Printer DCs while a page prints: the document's page, drawn on as
  // vectors in points (device pixels scaled by 72/dpi, shifted by the
  // physical offsets). Printer DCs make their bitmap only when something
  // draws on them outside a page.
  cairo_surface_t* vector = nullptr;
  POINT origin{};           // device (0,0) within the surface
  std::optional<std::vector<RECT>> limit;  // surface coordinates
  RECT damage{};
  // Runs before the pixels are first used (GdiSetTargetPrepare).
  std::function<void()> prepare;
  // Device description.
  int dpi = 96;
  int horzRes = 0, vertRes = 0, physOffX = 0, physOffY = 0;
  // Recording (metafile DCs).
  std::shared_ptr<gdi::Metafile> meta;
  RECT metaFrame{};
  bool metaHasFrame = false;
  RECT metaBounds{};
  // Cached effective clip in surface coordinates.
  bool clipDirty = true;
  std::vector<RECT> clipCache;
};

namespace gdi {

bool ValidDC(HDC hdc);

// A view of the pixels a DC draws on, for the duration of one operation.
struct Target {
  std::uint32_t* px = nullptr;
  int stride = 0;  // in pixels
  int width = 0, height = 0;
  bool mono = false;
  cairo_surface_t* surface = nullptr;
  Bitmap* bitmap = nullptr;
  // A vector target (a printing printer DC): no pixels; `surface` is the
  // page, device pixel (x, y) is at ((x + offX) * scale, (y + offY) * scale).
  bool vector = false;
  double scale = 1, offX = 0, offY = 0;
};

// Vector output. A context on a vector target in device pixel units,
// limited to `clip` (surface rectangles); free with cairo_destroy.
cairo_t* VectorContext(const Target& t, const std::vector<RECT>& clip);
struct Paint;
// Paints with `p` under a binary raster operation whatever `shape` covers:
// `shape` makes a path on the context and fills or strokes it (it is called
// once per pass of the operation, with the source already set).
void VectorShape(const Target& t, const std::vector<RECT>& clip, const Paint& p, int rop2,
                 const std::function<void(cairo_t*)>& shape);
// Rectangles (surface coordinates) with a paint under rop2.
void VectorRects(const Target& t, const std::vector<RECT>& clip, const std::vector<RECT>& rects, const Paint& p,
                 int rop2);
// An image of `w` x `h` pixels placed onto the device rectangle `dest`
// under a ternary raster operation: `result(i, d)` gives pixel i's result
// (0x00RRGGBB) over a destination of colour d (black or white), or a value
// with 0xFF000000 set where the destination stays as it is. `smooth`
// filters when scaling.
void VectorImage(const Target& t, const std::vector<RECT>& clip, int w, int h, const RECT& dest,
                 const std::function<std::uint32_t(size_t i, std::uint32_t d)>& result, bool smooth);

// Runs a DC's pending preparation of its pixels, if any.
void PreparePixels(HDC hdc);
// Begins an operation on the pixels of a DC (brings DIB sections up to
// date); End marks the surface dirty and records damage.
bool BeginDraw(HDC hdc, Target* t);
void EndDraw(HDC hdc, const Target& t, const RECT& touched);
// EndDraw for an operation that wrote only `touched`, which lies inside the
// DC's clip and holds colours the target keeps as they are (already black or
// white on a monochrome bitmap).
void EndDrawWithin(HDC hdc, const Target& t, const RECT& touched);
const std::vector<RECT>& EffectiveClip(HDC hdc);

Affine Transform(HDC hdc);
POINT ToDevice(HDC hdc, int x, int y);  // logical -> surface pixels
RECT ToDeviceRect(HDC hdc, const RECT& r);  // normalised
double ScaleX(HDC hdc);
double ScaleY(HDC hdc);

// Span painting with the DC's brush or a colour under a binary raster op.
struct Paint {
  bool none = false;
  bool solid = true;
  std::uint32_t color = 0;
  // Pattern: pixel at (x, y) of the surface; `transparent` bits skipped.
  int patW = 0, patH = 0, orgX = 0, orgY = 0;
  std::vector<std::uint32_t> pat;
  std::vector<std::uint8_t> patSkip;
};
Paint BrushPaint(HDC hdc, HGDIOBJ brush);
Paint ColorPaint(COLORREF c);
// Fills [x0, x1) of row y with the paint, clipped, under rop2.
void FillSpan(const Target& t, const std::vector<RECT>& clip, int y, int x0, int x1, const Paint& p, int rop2);
void FillRectPx(const Target& t, const std::vector<RECT>& clip, RECT r, const Paint& p, int rop2);
// FillRect with a solid colour, without making a brush for it.
void FillSolidRect(HDC hdc, const RECT& rc, COLORREF color);
void FillSpans(const Target& t, const std::vector<RECT>& clip, const std::vector<RECT>& spans, const Paint& p,
               int rop2);
std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t dst);
std::uint32_t ApplyRop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Rendering a Cairo path into spans of covered pixels (no antialiasing).
std::vector<RECT> RasterizePath(const std::function<void(cairo_t*)>& path, RECT box, bool stroke, double lineWidth,
                                cairo_fill_rule_t rule, cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND,
                                cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND);

// Metafile recording: true when the DC records (the caller returns).
bool Recording(HDC hdc);
void Record(HDC hdc, std::function<void(HDC)> fn);
void RecordBounds(HDC hdc, const RECT& logical);
HGDIOBJ CloneObject(HGDIOBJ obj);

// Text.
PangoContext* TextContext();
void InvalidateFontCaches();

// System colours.
COLORREF SysColor(int index);

}  // namespace gdi
