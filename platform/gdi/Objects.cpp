// Drawing objects: the handle registry, stock objects, pens, brushes, fonts
// and the generic object calls.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

// Windows, controls and previews make and free bitmaps of their own size on
// every paint. Keep such blocks in the heap instead of mapping and unmapping
// them each time, which made every paint fault its pages in again.
[[maybe_unused]] const bool kHeapKeepsPaintBuffers = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Free memory at the top of the heap goes back to the system once more than 256 MiB of it has
  // gathered, so the blocks freed after one paint are still mapped for the next.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}();

// Every drawing call asks whether the handles it is given are live, dozens
// of times for each item a list or tree paints, nearly always from the one
// UI thread: the registry's lock is a spin lock, which costs one atomic
// exchange when nobody else holds it, and yields while another thread does
// (it is held only for a look-up, an insertion or an erasure).
class RegistrySpinLock {
 public:
  // The exchange takes the lock when it returns false. While another thread holds it, the inner
  // loop just reads the flag, which spares the cache line a write on each turn. The lock is not
  // recursive: a thread that takes it twice waits for itself. The names lock and unlock are what
  // std::lock_guard calls.
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire))
      while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  // The release store pairs with the acquire exchange in lock(), so the next holder sees the
  // changes made to the registry under the lock.
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

// A function-local static is built on first use, so an object created while other files' globals
// are still being initialised finds the lock ready. Live() and Deaths() rely on the same rule.
RegistrySpinLock& RegistryLock() {
  static RegistrySpinLock m;
  return m;
}
// The addresses of the registered objects, read and changed under RegistryLock(). A handle is
// looked up here by its address alone, so a stale pointer can be tested without being
// dereferenced.
std::unordered_set<const void*>& Live() {
  static std::unordered_set<const void*> s;
  return s;
}

// Counts the handles deleted: the handles a thread last found live are
// remembered until any handle is deleted (a drawing call asks about the same
// DC, pen, brush and font again and again).
std::atomic<std::uint64_t>& Deaths() {
  static std::atomic<std::uint64_t> d{0};
  return d;
}

// Answers from a small per-thread list first and goes to the locked registry on a miss. The list
// is a ring of eight: the ninth handle found live overwrites the first. It holds good as long as
// the count of deletions stands where it stood when the list was started.
bool IsLive(const void* h) {
  if (!h) return false;
  constexpr int kRemembered = 8;
  thread_local const void* remembered[kRemembered] = {};
  thread_local int next = 0;
  // The largest 64-bit value differs from a count that starts at 0, so a thread's first call takes
  // the reset path.
  thread_local std::uint64_t rememberedAt = ~std::uint64_t{0};
  // Read before the look-up: if a deletion slips in between, the list keeps the older count and
  // the next call empties it. Reading the count afterwards could leave a dead handle remembered
  // under a current count.
  const std::uint64_t deaths = Deaths().load(std::memory_order_acquire);
  if (deaths != rememberedAt) {
    std::fill(remembered, remembered + kRemembered, nullptr);
    rememberedAt = deaths;
  }
  for (const void* r : remembered)
    if (r == h) return true;
  std::lock_guard lock(RegistryLock());
  // A miss is not remembered. Register() leaves the deletion count alone, so a remembered miss
  // would go on denying a new object created at the same address.
  if (!Live().count(h)) return false;
  remembered[next] = h;
  next = (next + 1) % kRemembered;
  return true;
}

// Liveness is tested before the type is read, because a dead handle must not be dereferenced. The
// type tag is what makes the downcast valid, so each object has to carry the tag of its real
// class.
template <class T>
T* As(HGDIOBJ h, DWORD type) {
  if (!IsLive(h) || h->type != type) return nullptr;
  return static_cast<T*>(h);
}

HGDIOBJ Stock(int index);

}  // namespace

// Has to be called for each new object before its handle is handed out, as the typed look-ups
// return null for an address that is not in the set.
void Register(HGDIOBJ h) {
  std::lock_guard lock(RegistryLock());
  Live().insert(h);
}

Region* AsRegion(HGDIOBJ h) { return As<Region>(h, OBJ_REGION); }
Bitmap* AsBitmap(HGDIOBJ h) { return As<Bitmap>(h, OBJ_BITMAP); }
Pen* AsPen(HGDIOBJ h) { return As<Pen>(h, OBJ_PEN); }
Brush* AsBrush(HGDIOBJ h) { return As<Brush>(h, OBJ_BRUSH); }
Font* AsFont(HGDIOBJ h) { return As<Font>(h, OBJ_FONT); }
Metafile* AsMetafile(HGDIOBJ h) { return As<Metafile>(h, OBJ_ENHMETAFILE); }

// A high byte of 0xFF marks a system colour index in the low byte: 0xFF000005 becomes SysColor(5).
// With another high byte that byte is dropped, so 0x02112233 becomes 0x112233.
COLORREF ResolveColor(COLORREF c) {
  if ((c & 0xFF000000) == 0xFF000000) return SysColor(static_cast<int>(c & 0xFF));
  return c & 0x00FFFFFF;
}

// Cairo reports failure through an error surface, not a null pointer, so the status is read and
// the error object released. On success the caller owns the surface.
cairo_surface_t* NewImageSurface(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_destroy(s);
  return nullptr;
}

// Stride is in bytes while Width is in pixels, so callers that keep their stride in pixels
// multiply it by 4.
void FillPixels(std::uint32_t* Px, int Stride, int Width, int Height, std::uint32_t V) {
  if (Width <= 0 || Height <= 0) return;
  // The first row filled, the others copied from it: a block copy is
  // several times quicker than filling pixel by pixel.
  auto* first = reinterpret_cast<std::uint8_t*>(Px);
  std::fill_n(Px, Width, V);
  for (int y = 1; y < Height; ++y)
    std::memcpy(first + static_cast<std::ptrdiff_t>(y) * Stride, first, static_cast<size_t>(Width) * 4);
}

// A bitmap of zero width or height still gets a 1x1 surface, so its drawing code has something to
// work on, while width and height record the 0. Negative sizes count as 0. Null comes back when
// the surface can't be made.
Bitmap* NewBitmap(int width, int height, int bpp, COLORREF fill) {
  cairo_surface_t* surface = NewImageSurface(std::max(width, 1), std::max(height, 1));
  if (!surface) return nullptr;
  auto* b = new Bitmap;
  b->width = std::max(width, 0);
  b->height = std::max(height, 0);
  b->bpp = bpp;
  b->surface = surface;
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards; the
  // pixel code in both files keeps to this pair.
  cairo_surface_flush(b->surface);
  FillPixels(b->Pixels(), b->Stride(), std::max(width, 1), std::max(height, 1), ToPixel(fill));
  cairo_surface_mark_dirty(b->surface);
  Register(b);
  return b;
}

// An announced section may still wait in the pending set, and must leave it before its memory
// goes, or FlushDibs would follow a dead pointer. The surface is destroyed in the body, ahead of
// the member dibBits, whose memory a shared surface draws into.
Bitmap::~Bitmap() {
  if (announced) ForgetDib(this);
  if (surface) cairo_surface_destroy(surface);
}

FontFace::~FontFace() {
  if (desc) pango_font_description_free(desc);
}

Font::~Font() = default;

namespace {

// fullStyle keeps the style word as passed, for GetObject to report, while style holds the kind of
// line really drawn. CreatePen(PS_DASH, 3, c) thus draws solid but reports PS_DASH; with width 1
// it stays dashed.
Pen* MakePen(int style, int width, COLORREF color) {
  auto* p = new Pen;
  p->fullStyle = static_cast<DWORD>(style);
  p->style = style & PS_STYLE_MASK;
  // Values above PS_ALTERNATE that the mask lets through name no known line style and fall back to
  // solid.
  if (p->style > PS_ALTERNATE) p->style = PS_SOLID;
  p->width = std::max(width, 0);
  p->color = color;
  p->geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  p->endCap = style & PS_ENDCAP_MASK;
  p->join = style & PS_JOIN_MASK;
  // Wide pens other than solid and inside-frame draw solid, as the platform does.
  if (p->width > 1 && !p->geometric && p->style != PS_NULL && p->style != PS_INSIDEFRAME) p->style = PS_SOLID;
  Register(p);
  return p;
}

// The colour is stored unresolved. BrushPaint resolves it when it paints, so a brush made from a
// system colour index takes the colour of that moment.
Brush* MakeBrush(UINT style, COLORREF color, int hatch) {
  auto* b = new Brush;
  b->style = style;
  b->color = color;
  b->hatch = hatch;
  Register(b);
  return b;
}

Font* MakeFont(const char* face, int height, int weight) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  // Going through the public call registers the font and terminates the face name; AsFont then
  // turns the handle back into its class.
  return AsFont(CreateFontIndirect(&lf));
}

// The first call builds the whole table under call_once and later calls just index it. Nothing
// called inside the lambda may ask for a stock object, since call_once would then wait for itself.
HGDIOBJ Stock(int index) {
  static HGDIOBJ objects[20] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    auto mark = [](HGDIOBJ o) {
      // The flag makes DeleteObject report success without freeing, so these shared handles
      // outlive callers that delete what they were given.
      o->stock = true;
      return o;
    };
    objects[WHITE_BRUSH] = mark(MakeBrush(BS_SOLID, RGB(255, 255, 255), 0));
    objects[LTGRAY_BRUSH] = mark(MakeBrush(BS_SOLID, RGB(192, 192, 192), 0));
    objects[GRAY_BRUSH] = mark(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0));
    objects[DKGRAY_BRUSH] = mark(MakeBrush(BS_SOLID, RGB(64, 64, 64), 0));
    objects[BLACK_BRUSH] = mark(MakeBrush(BS_SOLID, RGB(0, 0, 0), 0));
    objects[NULL_BRUSH] = mark(MakeBrush(BS_NULL, 0, 0));
    objects[WHITE_PEN] = mark(MakePen(PS_SOLID, 0, RGB(255, 255, 255)));
    objects[BLACK_PEN] = mark(MakePen(PS_SOLID, 0, RGB(0, 0, 0)));
    objects[NULL_PEN] = mark(MakePen(PS_NULL, 0, 0));
    objects[OEM_FIXED_FONT] = mark(MakeFont("Courier New", -13, FW_NORMAL));
    objects[ANSI_FIXED_FONT] = mark(MakeFont("Courier New", -13, FW_NORMAL));
    objects[ANSI_VAR_FONT] = mark(MakeFont("MS Sans Serif", -11, FW_NORMAL));
    objects[SYSTEM_FONT] = mark(MakeFont("MS Sans Serif", -11, FW_NORMAL));
    objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
    objects[SYSTEM_FIXED_FONT] = mark(MakeFont("Courier New", -13, FW_NORMAL));
    objects[DEFAULT_GUI_FONT] = mark(MakeFont("MS Sans Serif", -11, FW_NORMAL));
    Brush* dcb = MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
    // BrushPaint ignores the colour of this brush and takes the DC's own dcBrushColor, so one
    // shared object serves DCs with different colours.
    dcb->dcBrush = true;
    objects[DC_BRUSH] = mark(dcb);
    Pen* dcp = MakePen(PS_SOLID, 0, 0);
    dcp->dcPen = true;
    objects[DC_PEN] = mark(dcp);
    // A palette handle only has to exist.
    auto* pal = new GdiObject__(OBJ_PAL);
    Register(pal);
    objects[DEFAULT_PALETTE] = mark(pal);
    // The 1x1 monochrome bitmap a new memory DC starts with.
    Bitmap* mono = NewBitmap(1, 1, 1, RGB(0, 0, 0));
    // Index 9 is used for internal purposes: DefaultMemoryBitmap returns this object, and
    // GetStockObject answers null for that index.
    objects[9] = mark(mono);
  });
  if (index < 0 || index >= 20) return nullptr;
  return objects[index];
}

}  // namespace

HGDIOBJ DefaultMemoryBitmap() { return Stock(9); }

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) {
  if (index == 9) return nullptr;
  return Stock(index);
}

DWORD GetObjectType(HGDIOBJ obj) {
  if (!IsLive(obj)) return 0;
  return obj->type;
}

// The handle leaves the registry before the memory is freed, so the allocator can give the same
// address to a new object and have it registered without a clash. A bitmap that is still selected
// is refused with FALSE.
BOOL DeleteObject(HGDIOBJ obj) {
  if (!IsLive(obj)) return FALSE;
  if (obj->stock) return TRUE;
  if (Bitmap* b = AsBitmap(obj); b && b->selectCount > 0) return FALSE;  // still selected
  {
    std::lock_guard lock(RegistryLock());
    Live().erase(obj);
    // Raised after the erasure and under the same lock: a thread that sees the new count drops its
    // remembered handles, and its next look-up finds this one gone.
    Deaths().fetch_add(1, std::memory_order_release);
  }
  delete obj;
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) { return MakePen(style, width, color); }

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  // The width comes from lopnWidth.x; the y member is not read.
  return MakePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  COLORREF c = brush ? brush->lbColor : 0;
  // A null brush makes a pen that draws nothing. Just the style bits are exchanged; type, cap and
  // join bits stay as they were.
  if (brush && brush->lbStyle == BS_NULL) style = (style & ~PS_STYLE_MASK) | PS_NULL;
  Pen* p = MakePen(static_cast<int>(style), static_cast<int>(width), c);
  // Tests the style after the change above, so a pen turned into PS_NULL takes no dash array. The
  // array is copied, and the caller may free its own.
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && styles && styleCount > 0)
    p->userStyle.assign(styles, styles + styleCount);
  return p;
}

HBRUSH CreateSolidBrush(COLORREF color) { return MakeBrush(BS_SOLID, color, 0); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return MakeBrush(BS_HATCHED, color, hatch);
}

// The pixels are copied into the brush, so the bitmap can be changed or deleted afterwards without
// touching the pattern.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Bitmap* bm = AsBitmap(bitmap);
  if (!bm || bm->width == 0 || bm->height == 0) return nullptr;
  // Brings in what the caller wrote straight into a DIB section's bits, which the surface may not
  // hold yet.
  bm->SyncIn();
  Brush* b = MakeBrush(BS_PATTERN, 0, 0);
  b->patW = bm->width;
  b->patH = bm->height;
  // The colours of a one-bit pattern are left open here: BrushPaint puts in the text and
  // background colours of the DC it paints on.
  b->patMono = bm->bpp == 1;
  cairo_surface_flush(bm->surface);
  int stride = bm->Stride() / 4;
  b->pattern.resize(static_cast<size_t>(bm->width) * bm->height);
  for (int y = 0; y < bm->height; ++y)
    for (int x = 0; x < bm->width; ++x) b->pattern[y * bm->width + x] = bm->Pixels()[y * stride + x] | 0xFF000000u;
  return b;
}

// lbHatch has two meanings: a hatch index for BS_HATCHED and a bitmap handle for BS_PATTERN.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return MakeBrush(BS_NULL, 0, 0);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

// One brush per index is made on demand and kept, and its colour is refreshed on each call. Being
// marked as stock it survives DeleteObject, so the cached handle stays valid. COLOR_ENDCOLORS
// itself is a valid index, hence the extra slot.
HBRUSH GetSysColorBrush(int index) {
  static HBRUSH brushes[COLOR_ENDCOLORS + 1] = {};
  static std::mutex m;
  if (index < 0 || index > COLOR_ENDCOLORS) return nullptr;
  std::lock_guard lock(m);
  Brush* b = AsBrush(brushes[index]);
  if (!b) {
    b = MakeBrush(BS_SOLID, 0, 0);
    b->stock = true;
    brushes[index] = b;
  }
  b->color = SysColor(index);  // follows SetSysColors
  return b;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  // The caller's face name may fill the whole array without a terminator, so the last character is
  // forced to zero.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  Register(f);
  return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with 0 before narrowing: a plain cast to BYTE would turn a flag such as 0x100 into 0.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL UnrealizeObject(HGDIOBJ obj) { return IsLive(obj); }

int GetObject(HGDIOBJ obj, int size, void* out) {
  if (!IsLive(obj)) return 0;
  // With no buffer the answer is the size needed. A buffer that is too small gets the leading
  // bytes that fit and their count, and a size of 0 or less copies nothing.
  auto put = [&](const void* data, int n) {
    if (!out) return n;
    if (size < n) n = size;
    if (n <= 0) return 0;
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
  };
  switch (obj->type) {
    case OBJ_PEN: {
      Pen* p = AsPen(obj);
      LOGPEN lp;
      lp.lopnStyle = p->fullStyle;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return put(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
      Brush* b = AsBrush(obj);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = static_cast<ULONG_PTR>(b->hatch);
      return put(&lb, sizeof lb);
    }
    case OBJ_FONT: return put(&AsFont(obj)->lf, sizeof(LOGFONT));
    case OBJ_BITMAP: {
      Bitmap* b = AsBitmap(obj);
      if (b->announced) {
        // Whoever asks may use the bits without reporting it.
        b->Flush();
        b->announced = false;
        // From here on the section no longer counts as announced: Drawn() writes to the bits at
        // once and SyncIn() compares them on each call, since the caller now has a pointer whose
        // use it need not report.
        b->callerAccess = true;
      }
      DIBSECTION ds;
      ds.dsBm.bmWidth = b->width;
      ds.dsBm.bmHeight = b->height;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bpp);
      // Section rows are padded to 4 bytes and device bitmap rows to 2. Three pixels at 24 bits
      // are 9 bytes, which gives 12 for a section and 10 for a device bitmap.
      ds.dsBm.bmWidthBytes = b->dib ? DibRowBytes(b->width, b->bpp) : ((b->width * b->bpp + 15) / 16) * 2;
      ds.dsBm.bmBits = b->dib ? b->dibBits.data() : nullptr;
      if (b->dib) {
        ds.dsBmih = b->dibHeader;
        // The full DIBSECTION goes out when the buffer has room for it. A smaller or missing
        // buffer is answered with the BITMAP part alone.
        if (out && size >= static_cast<int>(sizeof(DIBSECTION))) return put(&ds, sizeof ds);
      }
      return put(&ds.dsBm, sizeof(BITMAP));
    }
    default: return 0;
  }
}
