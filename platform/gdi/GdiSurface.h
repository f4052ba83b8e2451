// What the window system and the presenters need from the drawing layer
// beyond the public drawing interface: backing surfaces for windows, device
// contexts onto them with an origin and a clip region, the rectangles of a
// region, and the area a device context has drawn to.
//
// Pixels of every surface are 32-bit words 0xAARRGGBB in native byte order
// (the image layout of Cairo's ARGB32/RGB24 formats), always opaque.
#pragma once

#include <functional>
#include <vector>

#include "gdi/Gdi.h"

// Declared here without the library's header so that the window system can
// hand surfaces around without including it. Same name as the library's own.
struct _cairo_surface;
typedef struct _cairo_surface cairo_surface_t;

struct GdiPixels {
  std::uint32_t* data = nullptr;  // first pixel of the top row
  int stride = 0;                 // bytes from one row to the next
  int width = 0;
  int height = 0;
};

// A backing surface: a 32-bit bitmap filled with `fill` (a COLORREF).
// Free with DeleteObject.
HBITMAP GdiCreateSurfaceBitmap(int width, int height, COLORREF fill = 0xFFFFFF);
// Fills the whole of a bitmap made by GdiCreateSurfaceBitmap with `fill`.
void GdiFillSurfaceBitmap(HBITMAP bitmap, COLORREF fill);
// The pixels of a bitmap of any format (converted bitmaps of fewer bits per
// pixel keep their 32-bit working copy here too). False for a non-bitmap.
bool GdiGetBitmapPixels(HBITMAP bitmap, GdiPixels* out);
// A DIB section whose owner calls GdiDibAccess before every direct use of
// its bits (reading or writing): drawing then skips comparing the bits
// before each operation and writes them back only when they are used (or on
// GdiFlush) instead of after each operation. GetObject on the section ends
// the arrangement, since whoever asked may use the bits unreported.
void GdiAnnounceDib(HBITMAP bitmap);
void GdiDibAccess(HBITMAP bitmap);
// The Cairo surface behind a bitmap (owned by the bitmap), for presenters.
cairo_surface_t* GdiBitmapSurface(HBITMAP bitmap);

// A device context drawing on `target` with its logical origin (0,0) at
// (originX, originY) of the bitmap and all output limited to `clip` (a
// region in bitmap coordinates, copied; nullptr: the whole bitmap). Used for
// window, whole-window and paint DCs. Application calls to SelectClipRgn and
// IntersectClipRect further restrict within `clip` and never extend it;
// device coordinates of that DC are relative to the origin, as for a window
// DC. Free with DeleteDC (the bitmap is not freed).
HDC GdiCreateTargetDC(HBITMAP target, int originX, int originY, HRGN clip);
// A target DC whose pixels are brought up to date on demand: `prepare` runs
// once, before the first operation that reads or writes the DC's pixels
// (drawing, blitting from it, reading a pixel, asking for its bitmap), and
// never for what only measures (text extents, metrics, device caps).
void GdiSetTargetPrepare(HDC hdc, std::function<void()> prepare);
// The same onto a Cairo image surface owned by the caller.
HDC GdiCreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, HRGN clip);
// Moves an existing target DC (a window moved within its top-level surface)
// and replaces its limiting region; the DC's own state is reset.
void GdiResetTargetDC(HDC hdc, int originX, int originY, HRGN clip);

// Damage: the bounding rectangle, in target bitmap coordinates, of all
// pixels written through `hdc` since the last call (empty when none); the
// call clears it.
RECT GdiTakeDamage(HDC hdc);
// Alternatively a callback told about each written rectangle (bitmap
// coordinates) as it happens, for every DC drawing on `target`.
void GdiSetDamageHandler(HBITMAP target, std::function<void(const RECT&)> handler);

// Regions as lists of non-overlapping rectangles, sorted top to bottom then
// left to right (y-x banded), and back.
std::vector<RECT> GdiRegionRects(HRGN rgn);
HRGN GdiCreateRegionFromRects(const RECT* rects, int count);
// What CombineRgn makes of regions holding `a` and `b` (lists as regions
// hold them), without making the regions.
std::vector<RECT> GdiCombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);

// The screen the system composes on: its size, its work area (the screen
// less docked bars) and its pixels per inch. Defaults 1024 x 768, 96 dpi.
void GdiSetScreenSize(int width, int height);
void GdiSetWorkArea(const RECT& area);
void GdiSetScreenDpi(int dpi);

// Printer-like device contexts: `widthPx` x `heightPx` pixels at `dpi`.
// The physical offsets are the unprintable margins in pixels. Outside a
// printed page the DC draws into a bitmap of the page's size (made on the
// first drawing, so that a DC that only measures costs nothing; read it
// with GdiGetDCBitmap). Free with DeleteDC, which also frees the bitmap.
HDC GdiCreatePrinterDC(int widthPx, int heightPx, int dpi, int offsetX = 0, int offsetY = 0);
// While a page prints: all drawing on `printerDC` goes onto `vector` (the
// page of a document, in points, of the paper's size) as vectors, text and
// images, placed at the physical offsets. nullptr returns to the bitmap.
// The surface stays the caller's.
void GdiSetPrinterOutput(HDC printerDC, cairo_surface_t* vector);
// The bitmap a DC draws into (the selected bitmap of a memory DC, the target
// of a window or printer DC), or nullptr for a metafile DC.
HBITMAP GdiGetDCBitmap(HDC hdc);
