// Device contexts: creation, state, coordinate mapping, clipping, object
// selection, device capabilities, system colours and metrics.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gdi/GdiInternal.h"

namespace gdi {
// Keeps the registry of live device contexts and the state that drawing code works from. Public
// calls check their handle with ValidDC; a setter on a recording DC first hands Record a lambda
// that repeats the call, then changes dc->st. Drawing is bracketed: BeginDraw fills a Target with
// the surface and its pixels, and EndDraw or EndDrawWithin turns the touched area into damage. The
// clip is derived lazily: code that changes one of its inputs sets clipDirty, and EffectiveClip
// rebuilds the cached rectangles when next asked. Screen size, DPI, work area and system colours
// are shared by the whole process.
HGDIOBJ DefaultMemoryBitmap();

namespace {

// A function-local static is built on first use, so a DC can be made even while other static
// objects are still being initialised.
std::mutex& DcLock() {
  static std::mutex m;
  return m;
}
// Touched only with DcLock held. It stores bare addresses that are compared and never followed, so
// a stale handle can be looked up.
std::unordered_set<const void*>& LiveDCs() {
  static std::unordered_set<const void*> s;
  return s;
}
// Counts deletions of DCs: a thread's last DC found live stays known live
// until the next deletion (a DC made at a freed one's address is checked
// afresh).
std::atomic<std::uint64_t> dcDeletions{0};
// Written only by ValidDC. The pointer is compared, not followed, so it may outlast the DC it
// names.
thread_local const void* lastLiveDC = nullptr;
thread_local std::uint64_t lastLiveDeletions = 0;

struct Screen {
  int width = 1024, height = 768, dpi = 96;
  RECT work{0, 0, 1024, 768};
  // Until GdiSetWorkArea sets this, GdiSetScreenSize keeps the work area equal to the full screen.
  bool workSet = false;
};
Screen& TheScreen() {
  static Screen s;
  return s;
}

// The screen's size and DPI are copied here, so later GdiSetScreenSize or GdiSetScreenDpi calls do
// not reach DCs that already exist. The handle joins the live set last, once its defaults are in
// place; DeleteDC takes it out and frees it.
HDC NewDC(DcKind kind) {
  auto* dc = new HDC__;
  dc->kind = kind;
  dc->st.pen = GetStockObject(BLACK_PEN);
  dc->st.brush = GetStockObject(WHITE_BRUSH);
  dc->st.font = GetStockObject(SYSTEM_FONT);
  dc->horzRes = TheScreen().width;
  dc->vertRes = TheScreen().height;
  dc->dpi = TheScreen().dpi;
  std::lock_guard lock(DcLock());
  LiveDCs().insert(dc);
  return dc;
}

// The one place that adjusts selectCount. The old bitmap is released before the new one is
// counted, so selecting the same bitmap again goes 1, 0, 1 and ends where it began. Stock bitmaps
// are not counted, and null just releases. The clip goes stale because it starts from the size of
// the selected bitmap.
void SetBitmapSelection(HDC dc, HGDIOBJ bmp) {
  if (Bitmap* old = AsBitmap(dc->st.bitmap); old && old->selectCount > 0) --old->selectCount;
  dc->st.bitmap = bmp;
  if (Bitmap* b = AsBitmap(bmp); b && !b->stock) ++b->selectCount;
  dc->clipDirty = true;
}

Bitmap* TargetBitmap(HDC dc) {
  // A bitmap selected into a memory DC lives at least as long as the
  // selection (its deletion waits), so it needs no look-up.
  if (dc->kind == DcKind::Memory)
    return dc->st.bitmap && dc->st.bitmap->type == OBJ_BITMAP ? static_cast<Bitmap*>(dc->st.bitmap) : nullptr;
  if (dc->kind == DcKind::Printer && !dc->owned) {
    // Made on first use: printer DCs mostly measure, and a page of pixels
    // at printer resolution is large.
    dc->owned = NewBitmap(std::max(dc->horzRes, 1), std::max(dc->vertRes, 1), 32);
    dc->target = dc->owned;
  }
  // Unlike a selection, a target adds nothing to selectCount, so its handle goes through AsBitmap
  // on each use. The result can be null, and callers test for it.
  return AsBitmap(dc->target);
}

// Has one slot more than COLOR_ENDCOLORS, because SysColor and SetSysColors both accept that index
// itself.
std::uint32_t SysColors[COLOR_ENDCOLORS + 1] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::lround would
// give -3. Shifting a coordinate by whole pixels therefore never changes how it rounds, even
// across zero.
long Round(double v) { return static_cast<long>(std::floor(v + 0.5)); }

}  // namespace

bool ValidDC(HDC hdc) {
  if (!hdc) return false;
  // Loaded before the look-up. If a deletion slips in between, the remembered count is already out
  // of date, so the next call goes back to the set instead of trusting the shortcut.
  const std::uint64_t deletions = dcDeletions.load(std::memory_order_acquire);
  if (hdc == lastLiveDC && deletions == lastLiveDeletions) return true;
  std::lock_guard lock(DcLock());
  if (LiveDCs().count(hdc) == 0) return false;
  lastLiveDC = hdc;
  lastLiveDeletions = deletions;
  return true;
}

// An index out of range yields 0, which is also black, so the result alone does not reveal a bad
// index.
COLORREF SysColor(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return SysColors[index];
}

// Builds the map from logical units to surface pixels: window to viewport, then world scale and
// offset, then the DC's origin. At 96 dpi MM_LOENGLISH has kx = 0.96 and ky = -0.96, so with no
// origins or world change the point (100, 100) lands on (96, -96).
Affine Transform(HDC dc) {
  const DcState& s = dc->st;
  double kx = 1, ky = 1;
  switch (s.mapMode) {
    // The divisors are logical units per inch, for example 254 tenths of a millimetre. In these
    // modes y grows upward, hence the negated ky.
    case MM_LOMETRIC: kx = dc->dpi / 254.0; ky = -kx; break;
    case MM_HIMETRIC: kx = dc->dpi / 2540.0; ky = -kx; break;
    case MM_LOENGLISH: kx = dc->dpi / 100.0; ky = -kx; break;
    case MM_HIENGLISH: kx = dc->dpi / 1000.0; ky = -kx; break;
    case MM_TWIPS: kx = dc->dpi / 1440.0; ky = -kx; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      // A zero window extent would divide by zero, so that axis falls back to a scale of 1.
      kx = s.winExt.cx ? static_cast<double>(s.vpExt.cx) / s.winExt.cx : 1;
      ky = s.winExt.cy ? static_cast<double>(s.vpExt.cy) / s.winExt.cy : 1;
      if (s.mapMode == MM_ISOTROPIC) {
        // Both axes take the smaller magnitude but keep their own sign: kx = 2 and ky = -0.5
        // become 0.5 and -0.5.
        double m = std::min(std::fabs(kx), std::fabs(ky));
        kx = kx < 0 ? -m : m;
        ky = ky < 0 ? -m : m;
      }
      break;
    default: break;
  }
  Affine a;
  a.ax = kx * s.worldSx;
  // The window origin lands on the viewport origin. With winOrg.x = 10, vpOrg.x = 5 and kx = 2 the
  // offset is -15, so logical 10 gives 20 - 15 = 5 before the world and DC offsets are added.
  a.bx = (-s.winOrg.x * kx + s.vpOrg.x) * s.worldSx + s.worldDx + dc->origin.x;
  a.ay = ky * s.worldSy;
  a.by = (-s.winOrg.y * ky + s.vpOrg.y) * s.worldSy + s.worldDy + dc->origin.y;
  return a;
}

POINT ToDevice(HDC dc, int x, int y) {
  const DcState& s = dc->st;
  // With unit scale and no world offset the map is a plain shift, so integers give the same answer
  // as Transform without rounding.
  if (s.mapMode == MM_TEXT && s.worldSx == 1 && s.worldSy == 1 && s.worldDx == 0 && s.worldDy == 0)
    return {x - s.winOrg.x + s.vpOrg.x + dc->origin.x, y - s.winOrg.y + s.vpOrg.y + dc->origin.y};
  Affine a = Transform(dc);
  return {static_cast<LONG>(Round(a.X(x))), static_cast<LONG>(Round(a.Y(y)))};
}

RECT ToDeviceRect(HDC dc, const RECT& r) {
  // The corners are sorted afterwards because a negative scale swaps them; in the metric modes the
  // logical top has the larger y.
  POINT a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Magnitude only, so a flipped axis still gives a positive factor for lengths.
double ScaleX(HDC dc) { return std::fabs(Transform(dc).ax); }
double ScaleY(HDC dc) { return std::fabs(Transform(dc).ay); }

// Yields rectangles in surface pixels: the surface bounds, cut by the DC's fixed limit, then by
// the application's clip. With no surface, or an empty one, the list is empty and nothing is
// visible. The reference points into the DC's cache and its contents change at the next rebuild,
// so copy it before changing the clip.
const std::vector<RECT>& EffectiveClip(HDC dc) {
  if (!dc->clipDirty) return dc->clipCache;
  int w = 0, h = 0;
  if (dc->external) {
    w = cairo_image_surface_get_width(dc->external);
    h = cairo_image_surface_get_height(dc->external);
  } else if (dc->kind == DcKind::Printer) {
    // The printer's size comes from its resolution fields. Asking TargetBitmap would allocate the
    // whole page just to measure it.
    w = dc->horzRes;
    h = dc->vertRes;
  } else if (Bitmap* b = TargetBitmap(dc)) {
    w = b->width;
    h = b->height;
  }
  std::vector<RECT> clip;
  if (w > 0 && h > 0) clip.push_back({0, 0, w, h});
  // The limit is already in surface pixels and is used as it stands, while st.clip is held
  // relative to the DC's origin and has to be shifted first.
  if (dc->limit) clip = RegionCombine(clip, *dc->limit, RGN_AND);
  if (dc->st.clip) {
    std::vector<RECT> user = *dc->st.clip;
    // Shifts a copy, leaving the stored clip alone. With origin (10, 20) a clip of {0, 0, 50, 50}
    // becomes {10, 20, 60, 70}.
    for (RECT& r : user) OffsetRect(&r, dc->origin.x, dc->origin.y);
    clip = RegionCombine(clip, user, RGN_AND);
  }
  dc->clipCache = std::move(clip);
  dc->clipDirty = false;
  return dc->clipCache;
}

// Runs the one-shot hook from GdiSetTargetPrepare, before the pixels are drawn on or handed out.
void PreparePixels(HDC dc) {
  if (!dc->prepare) return;
  // Dropped before it runs: whatever it draws on the DC must not run it again.
  std::function<void()> prepare = std::move(dc->prepare);
  // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
  // otherwise the test at the top could still pass.
  dc->prepare = nullptr;
  prepare();
}

// Fills the Target for one operation and returns false when the DC has nothing to draw on. The
// prepare hook goes first because it may itself draw on this DC. A vector surface wins over an
// external one, and a bitmap comes last.
bool BeginDraw(HDC dc, Target* t) {
  if (!ValidDC(dc) || dc->kind == DcKind::Meta) return false;
  PreparePixels(dc);
  if (dc->vector) {
    t->surface = dc->vector;
    t->vector = true;
    t->width = dc->horzRes;
    t->height = dc->vertRes;
    // Converts device pixels to units of 1/72 inch: at 300 dpi the scale is 0.24, so 300 pixels
    // span 72 units.
    t->scale = 72.0 / dc->dpi;
    t->offX = dc->physOffX;
    t->offY = dc->physOffY;
    return true;
  }
  if (dc->external) {
    cairo_surface_flush(dc->external);
    t->surface = dc->external;
    t->px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(dc->external));
    // Cairo gives the stride in bytes. Pixels are addressed as 32-bit words, so a row of 400 bytes
    // is 100 steps.
    t->stride = cairo_image_surface_get_stride(dc->external) / 4;
    t->width = cairo_image_surface_get_width(dc->external);
    t->height = cairo_image_surface_get_height(dc->external);
    return t->px != nullptr;
  }
  Bitmap* b = TargetBitmap(dc);
  if (!b) return false;
  b->SyncIn();
  cairo_surface_flush(b->surface);
  t->surface = b->surface;
  t->bitmap = b;
  t->px = b->Pixels();
  t->stride = b->Stride() / 4;
  t->width = b->width;
  t->height = b->height;
  // Tells EndDraw to reduce the touched pixels to black and white.
  t->mono = b->bpp == 1;
  return true;
}

// The pixels of `hit` (within the surface and the clip) were written.
static void MarkDrawn(HDC dc, const Target& t, const RECT& hit) {
  // Only that area goes back to the DIB bits.
  if (t.bitmap) t.bitmap->Drawn(hit);
  // Damage is one bounding box: {0, 0, 10, 10} followed by {90, 90, 100, 100} gives {0, 0, 100,
  // 100}. An empty box is replaced rather than merged, otherwise its zero corner would stretch the
  // damage to the surface's top left.
  RECT& d = dc->damage;
  if (d.left >= d.right || d.top >= d.bottom) d = hit;
  else d = {std::min(d.left, hit.left), std::min(d.top, hit.top), std::max(d.right, hit.right), std::max(d.bottom, hit.bottom)};
  // The handler gets just this operation's area, not the box accumulated on the DC.
  if (t.bitmap && t.bitmap->damageHandler) t.bitmap->damageHandler(hit);
}

// Takes the touched area in surface pixels; it may reach past the clip or the surface, since it is
// cut down here before being reported.
void EndDraw(HDC dc, const Target& t, const RECT& touched) {
  if (t.vector) {
    // A vector surface has no pixels to mark or threshold, so only the damage box grows. UnionRect
    // ignores an empty rectangle, so the first hit becomes the box.
    RECT box = RegionBox(EffectiveClip(dc)), hit, u;
    if (IntersectRect(&hit, &touched, &box)) {
      UnionRect(&u, &dc->damage, &hit);
      dc->damage = u;
    }
    return;
  }
  // Cairo has to be told of pixels written directly through t.px, or it may go on using what it
  // knew of the surface before.
  cairo_surface_mark_dirty(t.surface);
  if (t.mono) {
    // Monochrome bitmaps hold only black and white.
    RECT r{std::max<LONG>(touched.left, 0), std::max<LONG>(touched.top, 0), std::min<LONG>(touched.right, t.width),
           std::min<LONG>(touched.bottom, t.height)};
    // The rectangle was cut to the bitmap above, which keeps the index into t.px in range.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        std::uint32_t& p = t.px[y * t.stride + x];
        // 384 is half of 768, so the average channel decides: (200, 100, 90) sums to 390 and turns
        // white, (100, 100, 100) sums to 300 and turns black. GetNearestColor applies the same
        // threshold and must stay in step.
        int sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        p = sum >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    // The loop wrote behind cairo's back once more, so the surface is marked again.
    cairo_surface_mark_dirty(t.surface);
  }
  // What the operation could reach: the touched area within the clip.
  const RECT box = RegionBox(EffectiveClip(dc));
  const RECT hit{std::max(touched.left, box.left), std::max(touched.top, box.top), std::min(touched.right, box.right),
                 std::min(touched.bottom, box.bottom)};
  if (hit.left >= hit.right || hit.top >= hit.bottom) return;
  MarkDrawn(dc, t, hit);
}

// For callers that already know the exact area written. It neither cuts the area to the clip nor
// reduces monochrome pixels to black and white, so both are up to the caller; on a vector DC it
// behaves as EndDraw.
void EndDrawWithin(HDC dc, const Target& t, const RECT& touched) {
  if (t.vector) {
    EndDraw(dc, t, touched);
    return;
  }
  cairo_surface_mark_dirty(t.surface);
  MarkDrawn(dc, t, touched);
}

}  // namespace gdi

using namespace gdi;

// --- creation -----------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
  // The reference DC is ignored. Selecting the default bitmap at once gives the new DC a surface
  // and lets the first SelectObject return a handle that can be put back later.
  HDC dc = NewDC(DcKind::Memory);
  SetBitmapSelection(dc, DefaultMemoryBitmap());
  return dc;
}

HDC CreateDC(const char* driver, const char*, const char*, const void*) {
  // The display: a DC measuring with the screen's properties, drawing on a
  // scratch pixel. Printers are created by the print layer.
  (void)driver;
  HDC dc = NewDC(DcKind::Info);
  dc->owned = NewBitmap(1, 1, 32);
  // Both fields are needed: TargetBitmap draws through target, while DeleteDC frees owned.
  dc->target = dc->owned;
  return dc;
}

HDC CreateIC(const char* driver, const char* device, const char* output, const void* init) {
  return CreateDC(driver, device, output, init);
}

HDC GdiCreateTargetDC(HBITMAP target, int originX, int originY, HRGN clip) {
  if (!AsBitmap(target)) return nullptr;
  HDC dc = NewDC(DcKind::Target);
  dc->target = target;
  GdiResetTargetDC(dc, originX, originY, clip);
  return dc;
}

HDC GdiCreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, HRGN clip) {
  // Only image surfaces are accepted, because BeginDraw needs direct access to their pixels.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  HDC dc = NewDC(DcKind::Target);
  // No cairo reference is taken here, so the caller must keep the surface alive for as long as the
  // DC draws on it.
  dc->external = surface;
  GdiResetTargetDC(dc, originX, originY, clip);
  return dc;
}

// Returns a target DC to default state so that it can be reused: saved levels are dropped and the
// origin and limit replaced. The target or surface, pending damage and any prepare hook stay as
// they were.
void GdiResetTargetDC(HDC dc, int originX, int originY, HRGN clip) {
  if (!ValidDC(dc)) return;
  DcState fresh;
  fresh.pen = GetStockObject(BLACK_PEN);
  fresh.brush = GetStockObject(WHITE_BRUSH);
  fresh.font = GetStockObject(SYSTEM_FONT);
  dc->st = fresh;
  dc->saved.clear();
  dc->origin = {originX, originY};
  // The rectangles are copied, so the caller may change or delete the region afterwards. Without a
  // region the DC is limited only by its surface.
  if (Region* r = AsRegion(clip)) dc->limit = r->rects;
  else dc->limit.reset();
  dc->clipDirty = true;
}

HDC GdiCreatePrinterDC(int widthPx, int heightPx, int dpi, int offsetX, int offsetY) {
  HDC dc = NewDC(DcKind::Printer);
  // DPI is a divisor in BeginDraw and GetDeviceCaps, so zero or less is replaced. The values below
  // overwrite the screen's, which NewDC filled in; the page bitmap itself waits for TargetBitmap.
  dc->dpi = dpi > 0 ? dpi : 300;
  dc->horzRes = widthPx;
  dc->vertRes = heightPx;
  dc->physOffX = offsetX;
  dc->physOffY = offsetY;
  return dc;
}

void GdiSetTargetPrepare(HDC dc, std::function<void()> prepare) {
  // A later call replaces a hook that has not run yet, and an empty function cancels it.
  if (ValidDC(dc)) dc->prepare = std::move(prepare);
}

HBITMAP GdiGetDCBitmap(HDC dc) {
  if (!ValidDC(dc) || dc->kind == DcKind::Meta) return nullptr;
  // The hook may still have drawing to do, so it runs before the bitmap is handed out. On a
  // printer DC the next line also allocates the page.
  PreparePixels(dc);
  return TargetBitmap(dc);
}

RECT GdiTakeDamage(HDC dc) {
  if (!ValidDC(dc)) return {};
  RECT r = dc->damage;
  // Reading clears the box, so each call reports only what was drawn since the previous one.
  dc->damage = {};
  return r;
}

void GdiSetDamageHandler(HBITMAP target, std::function<void(const RECT&)> handler) {
  // The handler belongs to the bitmap, so drawing through any DC that ends on this bitmap reaches
  // it.
  if (Bitmap* b = AsBitmap(target)) b->damageHandler = std::move(handler);
}

void GdiSetScreenSize(int width, int height) {
  Screen& s = TheScreen();
  s.width = width;
  s.height = height;
  if (!s.workSet) s.work = {0, 0, width, height};
}

void GdiSetWorkArea(const RECT& area) {
  TheScreen().work = area;
  TheScreen().workSet = true;
}

void GdiSetScreenDpi(int dpi) {
  if (dpi > 0) TheScreen().dpi = dpi;
}

// Unregisters the DC first, so ValidDC already refuses the handle while its parts are being
// released.
BOOL DeleteDC(HDC dc) {
  if (!ValidDC(dc)) return FALSE;
  {
    std::lock_guard lock(DcLock());
    LiveDCs().erase(dc);
    // Raised after the erase and under the same lock. A thread that sees the new count drops its
    // shortcut, looks in the set and finds the handle gone.
    dcDeletions.fetch_add(1, std::memory_order_release);
  }
  // Gives back the selection count, which would otherwise keep the bitmap marked as in use after
  // the DC has gone.
  SetBitmapSelection(dc, nullptr);
  if (dc->owned) DeleteObject(dc->owned);
  delete dc;
  return TRUE;
}

int SaveDC(HDC dc) {
  if (!ValidDC(dc)) return 0;
  if (Recording(dc)) Record(dc, [](HDC d) { SaveDC(d); });
  dc->saved.push_back(dc->st);
  // The result is the new depth, counted from 1, and is what RestoreDC takes as a positive level.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  if (!ValidDC(dc)) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with three states saved, -1 means level 3 and -2
  // means level 2.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  // Recorded relative to the level at playback time.
  if (Recording(dc)) Record(dc, [rel = level - n - 1](HDC d) { RestoreDC(d, rel); });
  HGDIOBJ bmp = dc->saved[level - 1].bitmap;
  HGDIOBJ current = dc->st.bitmap;
  dc->st = dc->saved[level - 1];
  // Drops the restored level and all those above it, so each saved state can be restored once. The
  // state has to be copied out before this line destroys it.
  dc->saved.resize(level - 1);
  // The selection changes through SetBitmapSelection, which counts it: the
  // bitmap selected now is released before the saved one is taken again.
  dc->st.bitmap = current;
  // Only memory DCs have a selection; for other kinds the slot stays null and drawing goes on
  // through the target.
  SetBitmapSelection(dc, dc->kind == DcKind::Memory ? bmp : nullptr);
  dc->clipDirty = true;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!ValidDC(dc)) return 0;
  bool printer = dc->kind == DcKind::Printer;
  int w = dc->horzRes, h = dc->vertRes;
  // A recording has no surface of its own, so it reports the screen's current size.
  if (dc->kind == DcKind::Meta) {
    w = TheScreen().width;
    h = TheScreen().height;
  }
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : dc->kind == DcKind::Meta ? DT_METAFILE : DT_RASDISPLAY;
    // Converts pixels to millimetres: 1024 pixels at 96 dpi is 270.9, reported as 271.
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / dc->dpi));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / dc->dpi));
    case HORZRES: case DESKTOPHORZRES: return w;
    case VERTRES: case DESKTOPVERTRES: return h;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (printer ? RC_BANDING : 0);
    case LOGPIXELSX: case LOGPIXELSY: return dc->dpi;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // The sheet is the printable width plus the same margin on both sides: 2400 pixels with an
    // offset of 50 gives 2500.
    case PHYSICALWIDTH: return printer ? w + 2 * dc->physOffX : 0;
    case PHYSICALHEIGHT: return printer ? h + 2 * dc->physOffY : 0;
    case PHYSICALOFFSETX: return printer ? dc->physOffX : 0;
    case PHYSICALOFFSETY: return printer ? dc->physOffY : 0;
    case SCALINGFACTORX: case SCALINGFACTORY: return 0;
    case VREFRESH: return 60;
    default: return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (!ValidDC(dc)) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP:
      // Other kinds report the bitmap they draw on, which may first run the prepare hook or
      // allocate a printer's page.
      if (dc->kind == DcKind::Memory) return dc->st.bitmap;
      PreparePixels(dc);
      return TargetBitmap(dc);
    case OBJ_PAL: return GetStockObject(DEFAULT_PALETTE);
    default: return nullptr;
  }
}

BOOL GdiFlush() {
  FlushDibs();
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  if (!ValidDC(dc)) return nullptr;
  DWORD type = GetObjectType(obj);
  if (Recording(dc) && type != OBJ_REGION && type != OBJ_BITMAP) {
    // The recording keeps its own clone, so the application may delete its object before playback.
    // The shared pointer deletes the clone when the last copy of the lambda goes. Regions are left
    // out because ExtSelectClipRgn records them itself.
    auto clone = std::shared_ptr<GdiObject__>(CloneObject(obj), [](HGDIOBJ o) { DeleteObject(o); });
    Record(dc, [clone](HDC d) { SelectObject(d, clone.get()); });
  }
  HGDIOBJ old = nullptr;
  switch (type) {
    case OBJ_PEN: old = dc->st.pen; dc->st.pen = obj; break;
    case OBJ_BRUSH: old = dc->st.brush; dc->st.brush = obj; break;
    case OBJ_FONT: old = dc->st.font; dc->st.font = obj; break;
    case OBJ_BITMAP: {
      if (dc->kind != DcKind::Memory) return nullptr;
      // A bitmap may be selected into several memory DCs at once (an image
      // list copying from a bitmap that its canvas holds); all draw on the
      // same pixels.
      old = dc->st.bitmap;
      SetBitmapSelection(dc, obj);
      break;
    }
    case OBJ_REGION: {
      // For a region the return value is the clip's complexity code cast to a handle, not an
      // object to be selected back later.
      int r = SelectClipRgn(dc, obj);
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    case OBJ_PAL: return GetStockObject(DEFAULT_PALETTE);
    default: return nullptr;
  }
  return old;
}

// --- attributes -----------------------------------------------------------------

#define GDI_SETTER(Name, Type, field, Bad)                         \
  Type Name(HDC dc, Type v) {                                      \
    if (!ValidDC(dc)) return Bad;                                  \
    if (Recording(dc)) Record(dc, [v](HDC d) { Name(d, v); });     \
    Type old = dc->st.field;                                       \
    dc->st.field = v;                                              \
    return old;                                                    \
  }
// Bad is what a caller gets for a handle that is not live.
#define GDI_GETTER(Name, Type, field, Bad) \
  Type Name(HDC dc) { return ValidDC(dc) ? dc->st.field : Bad; }

// A setter generated here records a call to itself by name with the value copied in, so playback
// runs the same code on the playback DC. The value is stored unchecked, which is why setters with
// a limited range are written out below instead.
GDI_SETTER(SetTextColor, COLORREF, textColor, CLR_INVALID)
GDI_GETTER(GetTextColor, COLORREF, textColor, CLR_INVALID)
GDI_SETTER(SetBkColor, COLORREF, bkColor, CLR_INVALID)
GDI_GETTER(GetBkColor, COLORREF, bkColor, CLR_INVALID)
GDI_SETTER(SetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
GDI_SETTER(SetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
GDI_GETTER(GetBkMode, int, bkMode, 0)
GDI_GETTER(GetROP2, int, rop2, 0)
GDI_GETTER(GetPolyFillMode, int, polyFill, 0)
GDI_GETTER(GetStretchBltMode, int, stretchMode, 0)
GDI_SETTER(SetTextAlign, UINT, textAlign, GDI_ERROR)
GDI_GETTER(GetTextAlign, UINT, textAlign, GDI_ERROR)
GDI_SETTER(SetTextCharacterExtra, int, charExtra, 0x80000000)
GDI_GETTER(GetTextCharacterExtra, int, charExtra, 0x80000000)
GDI_SETTER(SetLayout, DWORD, layout, GDI_ERROR)
GDI_GETTER(GetLayout, DWORD, layout, GDI_ERROR)
GDI_GETTER(GetMapMode, int, mapMode, 0)

int SetBkMode(HDC dc, int mode) {
  // A bad mode is refused before anything is recorded, so an invalid call leaves neither the state
  // nor the recording changed. The next three setters follow the same order.
  if (!ValidDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  if (Recording(dc)) Record(dc, [mode](HDC d) { SetBkMode(d, mode); });
  int old = dc->st.bkMode;
  dc->st.bkMode = mode;
  return old;
}

int SetROP2(HDC dc, int rop2) {
  if (!ValidDC(dc) || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  if (Recording(dc)) Record(dc, [rop2](HDC d) { SetROP2(d, rop2); });
  int old = dc->st.rop2;
  dc->st.rop2 = rop2;
  return old;
}

int SetPolyFillMode(HDC dc, int mode) {
  if (!ValidDC(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
  if (Recording(dc)) Record(dc, [mode](HDC d) { SetPolyFillMode(d, mode); });
  int old = dc->st.polyFill;
  dc->st.polyFill = mode;
  return old;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (!ValidDC(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  if (Recording(dc)) Record(dc, [mode](HDC d) { SetStretchBltMode(d, mode); });
  int old = dc->st.stretchMode;
  dc->st.stretchMode = mode;
  return old;
}

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  if (!ValidDC(dc)) return FALSE;
  if (Recording(dc)) Record(dc, [=](HDC d) { SetTextJustification(d, breakExtra, breakCount); });
  // Without break characters there is nothing to spread the extra over, so it is stored as zero.
  dc->st.breakExtra = breakCount > 0 ? breakExtra : 0;
  dc->st.breakCount = breakCount;
  return TRUE;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  if (!ValidDC(dc)) return FALSE;
  // Playback passes null for the old value, since the caller's pointer may be gone by then. The
  // origin and extent setters below do the same.
  if (Recording(dc)) Record(dc, [=](HDC d) { SetBrushOrgEx(d, x, y, nullptr); });
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = {x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC dc, LPPOINT org) {
  if (!ValidDC(dc) || !org) return FALSE;
  *org = dc->st.brushOrg;
  return TRUE;
}

// The mode is checked but not stored, so a successful call reports GM_COMPATIBLE as the previous
// mode each time.
int SetGraphicsMode(HDC dc, int mode) { return ValidDC(dc) && (mode == GM_COMPATIBLE || mode == GM_ADVANCED) ? GM_COMPATIBLE : 0; }

BOOL GetCurrentPositionEx(HDC dc, LPPOINT pt) {
  if (!ValidDC(dc) || !pt) return FALSE;
  *pt = dc->st.cur;
  return TRUE;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  if (!ValidDC(dc)) return CLR_INVALID;
  Bitmap* b = dc->kind == DcKind::Memory ? AsBitmap(dc->st.bitmap) : nullptr;
  color = ResolveColor(color);
  // On a monochrome bitmap this predicts what EndDraw will leave: (128, 128, 128) sums to 384 and
  // is white, (127, 128, 128) sums to 383 and is black.
  if (b && b->bpp == 1) return GetRValue(color) + GetGValue(color) + GetBValue(color) >= 384 ? 0xFFFFFF : 0;
  return color;
}

// --- mapping -----------------------------------------------------------------------

int SetMapMode(HDC dc, int mode) {
  if (!ValidDC(dc) || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  if (Recording(dc)) Record(dc, [mode](HDC d) { SetMapMode(d, mode); });
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  if (mode == MM_TEXT) {
    dc->st.winExt = dc->st.vpExt = {1, 1};
  } else if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
    // Starts as the metric mode of the device, as the platform does.
    dc->st.winExt = {254, 254};
    // Against a window extent of 254 this equals the MM_LOMETRIC scale: at 96 dpi, 254 units span
    // 96 pixels with y growing upward. Coming from MM_ANISOTROPIC the branch is skipped, so the
    // application's own extents survive.
    dc->st.vpExt = {dc->dpi * 10 / 10, -dc->dpi * 10 / 10};
  }
  return old;
}

static BOOL SetPoint(HDC dc, POINT& field, int x, int y, LPPOINT old) {
  if (old) *old = field;
  field = {x, y};
  dc->clipDirty = true;
  return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  if (!ValidDC(dc)) return FALSE;
  if (Recording(dc)) Record(dc, [=](HDC d) { SetWindowOrgEx(d, x, y, nullptr); });
  return SetPoint(dc, dc->st.winOrg, x, y, old);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  if (!ValidDC(dc)) return FALSE;
  if (Recording(dc)) Record(dc, [=](HDC d) { SetViewportOrgEx(d, x, y, nullptr); });
  return SetPoint(dc, dc->st.vpOrg, x, y, old);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  // The handle is checked here as well because the current origin is read before SetWindowOrgEx
  // gets to check it. That call also does the recording, so the recording holds the resulting
  // absolute origin, not the offset.
  if (!ValidDC(dc)) return FALSE;
  return SetWindowOrgEx(dc, dc->st.winOrg.x + dx, dc->st.winOrg.y + dy, old);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  if (!ValidDC(dc)) return FALSE;
  return SetViewportOrgEx(dc, dc->st.vpOrg.x + dx, dc->st.vpOrg.y + dy, old);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT pt) {
  if (!ValidDC(dc) || !pt) return FALSE;
  *pt = dc->st.winOrg;
  return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT pt) {
  if (!ValidDC(dc) || !pt) return FALSE;
  *pt = dc->st.vpOrg;
  return TRUE;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old) {
  if (!ValidDC(dc)) return FALSE;
  if (old) *old = dc->st.winExt;
  // Extents count only in the two scalable modes. In the others the call succeeds but stores and
  // records nothing.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  // Transform divides by the window extent, so zero is refused. The old value has already been
  // written out by then.
  if (x == 0 || y == 0) return FALSE;
  if (Recording(dc)) Record(dc, [=](HDC d) { SetWindowExtEx(d, x, y, nullptr); });
  dc->st.winExt = {x, y};
  return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old) {
  if (!ValidDC(dc)) return FALSE;
  if (old) *old = dc->st.vpExt;
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  // A zero viewport extent would collapse the axis to a scale of 0, which DPtoLP could not invert.
  if (x == 0 || y == 0) return FALSE;
  if (Recording(dc)) Record(dc, [=](HDC d) { SetViewportExtEx(d, x, y, nullptr); });
  dc->st.vpExt = {x, y};
  return TRUE;
}

BOOL GetWindowExtEx(HDC dc, LPSIZE size) {
  if (!ValidDC(dc) || !size) return FALSE;
  *size = dc->st.winExt;
  return TRUE;
}

BOOL GetViewportExtEx(HDC dc, LPSIZE size) {
  if (!ValidDC(dc) || !size) return FALSE;
  *size = dc->st.vpExt;
  return TRUE;
}

BOOL LPtoDP(HDC dc, LPPOINT pts, int count) {
  if (!ValidDC(dc) || !pts) return FALSE;
  Affine a = Transform(dc);
  for (int i = 0; i < count; ++i) {
    // Callers see device units relative to the DC's origin, so the origin that Transform adds is
    // taken off again. With origin (100, 50) and default mapping, (0, 0) stays (0, 0), whereas
    // ToDevice gives (100, 50).
    double x = a.X(pts[i].x) - dc->origin.x, y = a.Y(pts[i].y) - dc->origin.y;
    pts[i] = {static_cast<LONG>(Round(x)), static_cast<LONG>(Round(y))};
  }
  return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT pts, int count) {
  if (!ValidDC(dc) || !pts) return FALSE;
  Affine a = Transform(dc);
  // A zero scale has no inverse; the points are left untouched.
  if (a.ax == 0 || a.ay == 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Adds the origin back, then inverts the map: in MM_LOENGLISH at 96 dpi, with no offsets,
    // device x = 96 gives 96 / 0.96 = 100.
    double x = (pts[i].x + dc->origin.x - a.bx) / a.ax, y = (pts[i].y + dc->origin.y - a.by) / a.ay;
    pts[i] = {static_cast<LONG>(Round(x)), static_cast<LONG>(Round(y))};
  }
  return TRUE;
}

BOOL GetDCOrgEx(HDC dc, LPPOINT pt) {
  if (!ValidDC(dc) || !pt) return FALSE;
  *pt = dc->origin;
  return TRUE;
}

// --- clipping ---------------------------------------------------------------------

namespace {

// The region a DC shows when the application set no clip, in device units.
std::vector<RECT> WholeDevice(HDC dc) {
  std::vector<RECT> all = EffectiveClip(dc);
  if (dc->st.clip) {
    // Without the application clip.
    auto saved = dc->st.clip;
    // Lifts the application's clip for one rebuild. The dirty flag is needed on both sides: first
    // to force that rebuild, then because the cache now holds a result without the clip that is
    // put back.
    dc->st.clip.reset();
    dc->clipDirty = true;
    all = EffectiveClip(dc);
    dc->st.clip = saved;
    dc->clipDirty = true;
  }
  // Back to origin-relative units, so the result can be stored in st.clip, to which EffectiveClip
  // adds the origin.
  for (RECT& r : all) OffsetRect(&r, -dc->origin.x, -dc->origin.y);
  return all;
}

// Judges the combined clip, not st.clip alone, so a clip that lies wholly off the surface gives
// NULLREGION.
int ClipResult(HDC dc) {
  const auto& c = EffectiveClip(dc);
  return c.empty() ? NULLREGION : c.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// st.clip is kept without the DC's origin, so the origin that ToDeviceRect includes is removed;
// leaving it in would count it twice in EffectiveClip.
RECT DeviceRectNoOrigin(HDC dc, int l, int t, int r, int b) {
  RECT d = ToDeviceRect(dc, {l, t, r, b});
  OffsetRect(&d, -dc->origin.x, -dc->origin.y);
  return d;
}

}  // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  if (!ValidDC(dc)) return ERROR;
  if (Recording(dc)) Record(dc, [=](HDC d) { IntersectClipRect(d, l, t, r, b); });
  RECT d = DeviceRectNoOrigin(dc, l, t, r, b);
  std::vector<RECT> rect;
  // An empty rectangle leaves the list empty, and the clip then hides everything. That differs
  // from an unset st.clip, which means no application clip at all.
  if (!IsRectEmpty(&d)) rect.push_back(d);
  dc->st.clip = dc->st.clip ? RegionCombine(*dc->st.clip, rect, RGN_AND) : rect;
  dc->clipDirty = true;
  return ClipResult(dc);
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  if (!ValidDC(dc)) return ERROR;
  if (Recording(dc)) Record(dc, [=](HDC d) { ExcludeClipRect(d, l, t, r, b); });
  RECT d = DeviceRectNoOrigin(dc, l, t, r, b);
  std::vector<RECT> rect;
  if (!IsRectEmpty(&d)) rect.push_back(d);
  // Subtracting needs something to subtract from, so without an application clip the whole visible
  // device is the starting point.
  std::vector<RECT> base = dc->st.clip ? *dc->st.clip : WholeDevice(dc);
  dc->st.clip = RegionCombine(base, rect, RGN_DIFF);
  dc->clipDirty = true;
  return ClipResult(dc);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  if (!ValidDC(dc)) return ERROR;
  if (Recording(dc)) Record(dc, [=](HDC d) { OffsetClipRgn(d, dx, dy); });
  if (dc->st.clip) {
    Affine a = Transform(dc);
    // A distance takes the scale but not the offsets. In MM_TWIPS at 96 dpi, dx = 1440 moves the
    // clip 96 pixels right and dy = 1440 moves it 96 pixels up.
    int ddx = static_cast<int>(Round(dx * a.ax)), ddy = static_cast<int>(Round(dy * a.ay));
    for (RECT& r : *dc->st.clip) OffsetRect(&r, ddx, ddy);
  }
  dc->clipDirty = true;
  return ClipResult(dc);
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  if (!ValidDC(dc)) return ERROR;
  Region* r = AsRegion(rgn);
  if (Recording(dc)) {
    // The optional tells a null region, which removes the clip, from a region with no rectangles,
    // which hides everything. The rectangles are copied because the region may be gone by
    // playback.
    std::optional<std::vector<RECT>> rects;
    if (r) rects = r->rects;
    Record(dc, [rects, mode](HDC d) {
      // Device units of the recording scale with the playback.
      HRGN tmp = nullptr;
      if (rects) {
        std::vector<RECT> scaled = *rects;
        // Uses the world scale and offset of the DC being played to: with worldSx = 2 and worldDx
        // = 10, a left edge of 5 becomes 20.
        for (RECT& rc : scaled) {
          rc = {static_cast<LONG>(std::lround(rc.left * d->st.worldSx + d->st.worldDx)),
                static_cast<LONG>(std::lround(rc.top * d->st.worldSy + d->st.worldDy)),
                static_cast<LONG>(std::lround(rc.right * d->st.worldSx + d->st.worldDx)),
                static_cast<LONG>(std::lround(rc.bottom * d->st.worldSy + d->st.worldDy))};
        }
        tmp = GdiCreateRegionFromRects(scaled.data(), static_cast<int>(scaled.size()));
      }
      ExtSelectClipRgn(d, tmp, mode);
      if (tmp) DeleteObject(tmp);
    });
  }
  if (!r) {
    // A null region has a meaning only for RGN_COPY, where it removes the application's clip.
    if (mode != RGN_COPY) return ERROR;
    dc->st.clip.reset();
  } else if (mode == RGN_COPY) {
    dc->st.clip = r->rects;
  } else {
    std::vector<RECT> base = dc->st.clip ? *dc->st.clip : WholeDevice(dc);
    dc->st.clip = RegionCombine(base, r->rects, mode);
  }
  dc->clipDirty = true;
  return ClipResult(dc);
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

int GetClipRgn(HDC dc, HRGN rgn) {
  Region* r = AsRegion(rgn);
  if (!ValidDC(dc) || !r) return -1;
  // Returns 0 when no application clip is set, leaving the region as it was, and 1 when one was
  // copied. The copied rectangles are relative to the DC's origin and leave out the surface bounds
  // and the limit.
  if (!dc->st.clip) return 0;
  r->rects = *dc->st.clip;
  return 1;
}

int GetClipBox(HDC dc, LPRECT rect) {
  if (!ValidDC(dc) || !rect) return ERROR;
  const auto& clip = EffectiveClip(dc);
  RECT box = RegionBox(clip);
  // A recording has no surface to bound it, so without a clip it reports a large fixed box,
  // already free of any origin.
  if (dc->kind == DcKind::Meta && !dc->st.clip) box = {0, 0, 32767, 32767};
  else OffsetRect(&box, -dc->origin.x, -dc->origin.y);
  // Back to logical units.
  POINT pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
  // A flipped axis swaps the corners on the way back, so they are sorted when the result is
  // written.
  DPtoLP(dc, pts, 2);
  *rect = {std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
           std::max(pts[0].y, pts[1].y)};
  if (dc->kind == DcKind::Meta) return SIMPLEREGION;
  return clip.empty() ? NULLREGION : clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtVisible(HDC dc, int x, int y) {
  if (!ValidDC(dc)) return FALSE;
  if (dc->kind == DcKind::Meta) return TRUE;
  POINT p = ToDevice(dc, x, y);
  // ToDevice and EffectiveClip both work in surface pixels, so no shift by the origin is needed.
  for (const RECT& r : EffectiveClip(dc))
    if (PtInRect(&r, p)) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC dc, LPCRECT rect) {
  if (!ValidDC(dc) || !rect) return FALSE;
  if (dc->kind == DcKind::Meta) return TRUE;
  RECT d = ToDeviceRect(dc, *rect), x;
  // Tests the clip rectangle by rectangle rather than by its bounding box, so an area lying wholly
  // in a gap is reported as not visible.
  for (const RECT& r : EffectiveClip(dc))
    if (IntersectRect(&x, &r, &d)) return TRUE;
  return FALSE;
}

// --- system colours, metrics, parameters ------------------------------------------

DWORD GetSysColor(int index) { return SysColor(index); }

BOOL SetSysColors(int count, const INT* elements, const COLORREF* values) {
  if (!elements || !values) return FALSE;
  // Entries with an index out of range are skipped while the rest still apply, and the call
  // succeeds either way. The mask keeps only the three colour bytes.
  for (int i = 0; i < count; ++i)
    if (elements[i] >= 0 && elements[i] <= COLOR_ENDCOLORS) SysColors[elements[i]] = values[i] & 0xFFFFFF;
  return TRUE;
}

int GetSystemMetrics(int index) {
  const Screen& s = TheScreen();
  int workW = s.work.right - s.work.left, workH = s.work.bottom - s.work.top;
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: return s.width;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return s.height;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return workW;
    // Takes off the 19 pixels reported as SM_CYCAPTION: a work area 768 high gives 749. The two
    // numbers must change together.
    case SM_CYFULLSCREEN: return workH - 19;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: case SM_DBCSENABLED: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: case SM_CYSMCAPTION: return 15;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXMAXTRACK: return s.width + 12;
    case SM_CYMAXTRACK: return s.height + 12;
    // The added 8 is twice the 4 reported for SM_CXFRAME, one frame on each side: a work area 1024
    // wide gives 1032.
    case SM_CXMAXIMIZED: return workW + 8;
    case SM_CYMAXIMIZED: return workH + 8;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    default: return 0;
  }
}

namespace {
void MenuFont(LOGFONT* lf, int weight = FW_NORMAL) {
  *lf = LOGFONT{};
  // A negative height asks for a character height of 11 pixels; a positive one would be matched
  // against the cell height, which includes internal leading.
  lf->lfHeight = -11;
  lf->lfWeight = weight;
  lf->lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf->lfFaceName, "MS Sans Serif");
}
}  // namespace

// The size argument is ignored, so pv must point to the full type that the action writes: a RECT,
// NONCLIENTMETRICS, LOGFONT, UINT or BOOL. An unsupported action returns FALSE without touching
// pv.
BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pv) return FALSE;
      *static_cast<RECT*>(pv) = TheScreen().work;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      if (!pv) return FALSE;
      // The caller's structure is overwritten as a whole, including any size field filled in
      // beforehand; only the five fonts are then set.
      auto* m = static_cast<NONCLIENTMETRICS*>(pv);
      *m = NONCLIENTMETRICS{};
      MenuFont(&m->lfCaptionFont, FW_BOLD);
      MenuFont(&m->lfSmCaptionFont, FW_BOLD);
      MenuFont(&m->lfMenuFont);
      MenuFont(&m->lfStatusFont);
      MenuFont(&m->lfMessageFont);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (!pv) return FALSE;
      MenuFont(static_cast<LOGFONT*>(pv));
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = 3;
      return TRUE;
    case SPI_GETFLATMENU: case SPI_GETDROPSHADOW: case SPI_GETMENUANIMATION: case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETGRADIENTCAPTIONS:
      if (!pv) return FALSE;
      *static_cast<BOOL*>(pv) = FALSE;
      return TRUE;
    case SPI_GETKEYBOARDCUES: case SPI_GETFONTSMOOTHING:
      if (!pv) return FALSE;
      *static_cast<BOOL*>(pv) = TRUE;
      return TRUE;
    default: return FALSE;
  }
}
