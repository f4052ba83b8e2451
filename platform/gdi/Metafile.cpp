// Recording device contexts: every call on them is kept as a closure and
// played back later onto another DC, scaled from the recorded frame into a
// rectangle (print previews, page records).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/GdiInternal.h"

namespace gdi {

// CloseEnhMetaFile resets `meta`, and from then on this is false for the DC.
bool Recording(HDC hdc) { return hdc && hdc->kind == DcKind::Meta && hdc->meta; }

void Record(HDC hdc, std::function<void(HDC)> fn) {
  if (Recording(hdc)) hdc->meta->records.push_back(std::move(fn));
}

// Converts the logical rectangle with the DC's current mapping and grows `metaBounds` to take it
// in. CloseEnhMetaFile puts the result in the header and derives the frame from it when none was
// given.
void RecordBounds(HDC hdc, const RECT& logical) {
  if (!Recording(hdc)) return;
  RECT d = ToDeviceRect(hdc, logical), u;
  UnionRect(&u, &hdc->metaBounds, &d);
  hdc->metaBounds = u;
}

// Makes a pen, brush or font that does not depend on the original staying alive. Other objects
// that are not stock give nullptr, as does a handle without a type.
HGDIOBJ CloneObject(HGDIOBJ obj) {
  // The type is checked first so that `stock` is not read through a null handle.
  if (GetObjectType(obj) && obj->stock) return obj;  // never deleted
  switch (GetObjectType(obj)) {
    case OBJ_PEN: {
      Pen* p = AsPen(obj);
      LOGBRUSH lb{BS_SOLID, p->color, 0};
      // `fullStyle` still has the type, cap and join bits that `style` lacks.
      HPEN c = ExtCreatePen(p->fullStyle, static_cast<DWORD>(p->width), &lb, static_cast<DWORD>(p->userStyle.size()),
                            p->userStyle.empty() ? nullptr : p->userStyle.data());
      return c;
    }
    case OBJ_BRUSH: {
      Brush* b = AsBrush(obj);
      // Copied field by field because GdiObject__ forbids copying; the pattern pixels are
      // duplicated too.
      auto* c = new Brush;
      c->style = b->style;
      c->color = b->color;
      c->hatch = b->hatch;
      c->patW = b->patW;
      c->patH = b->patH;
      c->patMono = b->patMono;
      c->pattern = b->pattern;
      c->dcBrush = b->dcBrush;
      Register(c);
      return c;
    }
    case OBJ_FONT: return CreateFontIndirect(&AsFont(obj)->lf);
    default: return nullptr;
  }
}

}  // namespace gdi

using namespace gdi;

HDC CreateEnhMetaFile(HDC reference, const char*, LPCRECT frame, const char*) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  dc->kind = DcKind::Meta;
  dc->meta = std::make_shared<Metafile>();
  if (ValidDC(reference)) {
    dc->dpi = reference->dpi;
    dc->horzRes = reference->horzRes;
    dc->vertRes = reference->vertRes;
  }
  if (frame) {
    dc->metaFrame = *frame;
    dc->metaHasFrame = true;
  }
  return dc;
}

// Moves the recording into a new metafile handle and deletes the DC, so `hdc` must not be used
// afterwards. A DC that is not recording is left alone and gives nullptr.
HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  if (!Recording(hdc)) return nullptr;
  auto* mf = new Metafile;
  mf->records = std::move(hdc->meta->records);
  ENHMETAHEADER& h = mf->header;
  h.rclBounds = hdc->metaBounds;
  h.szlDevice = {hdc->horzRes, hdc->vertRes};
  // Pixels to millimetres: 1024 pixels at 96 dpi give 271.
  h.szlMillimeters = {static_cast<LONG>(std::lround(hdc->horzRes * 25.4 / hdc->dpi)),
                      static_cast<LONG>(std::lround(hdc->vertRes * 25.4 / hdc->dpi))};
  if (hdc->metaHasFrame) {
    h.rclFrame = hdc->metaFrame;
  } else {
    // The frame from the drawn bounds, inclusive, in .01 mm.
    auto mm = [&](LONG px) { return static_cast<LONG>(std::lround(px * 2540.0 / hdc->dpi)); };
    // At 96 dpi a bound of 96 pixels becomes 2540, one inch.
    h.rclFrame = {mm(h.rclBounds.left), mm(h.rclBounds.top), mm(h.rclBounds.right), mm(h.rclBounds.bottom)};
  }
  h.nRecords = static_cast<DWORD>(mf->records.size());
  h.iType = static_cast<DWORD>(hdc->dpi);  // the recording resolution, kept for playback
  hdc->meta.reset();
  hdc->kind = DcKind::Info;
  DeleteDC(hdc);
  Register(mf);
  return mf;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf) {
  if (!AsMetafile(emf)) return FALSE;
  return DeleteObject(emf);
}

HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf, const char*) {
  Metafile* m = AsMetafile(emf);
  if (!m) return nullptr;
  auto* c = new Metafile;
  c->records = m->records;
  c->header = m->header;
  Register(c);
  return c;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header) {
  Metafile* m = AsMetafile(emf);
  if (!m) return 0;
  // A null header asks for the size needed; a buffer that is too small gets 0 and is not written.
  if (!header) return sizeof(ENHMETAHEADER);
  if (size < sizeof(ENHMETAHEADER)) return 0;
  *header = m->header;
  // The stored field holds the recording dpi, which PlayEnhMetaFile needs, so only the caller's
  // copy is changed.
  header->iType = 1;
  return sizeof(ENHMETAHEADER);
}

// Maps the recorded frame onto `rect` through the world scaling, then runs the records in order on
// `hdc` between SaveDC and RestoreDC.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, LPCRECT rect) {
  Metafile* m = AsMetafile(emf);
  if (!ValidDC(hdc) || !m || !rect) return FALSE;
  int dpi = static_cast<int>(m->header.iType);
  if (dpi <= 1) dpi = 96;
  // The picture frame in recorded device pixels.
  const RECT& f = m->header.rclFrame;
  // Hundredths of a millimetre back to recorded pixels: 2540 at 96 dpi is 96.
  double fl = f.left * dpi / 2540.0, ft = f.top * dpi / 2540.0;
  double fw = (f.right - f.left) * dpi / 2540.0, fh = (f.bottom - f.top) * dpi / 2540.0;
  // An empty frame draws nothing yet succeeds; leaving here also keeps the divisions below from
  // dividing by zero.
  if (fw <= 0 || fh <= 0) return TRUE;
  // Where the rectangle falls on this DC, before the DC's own origin.
  Affine a = Transform(hdc);
  double dl = a.X(rect->left) - hdc->origin.x, dt = a.Y(rect->top) - hdc->origin.y;
  double dr = a.X(rect->right) - hdc->origin.x, db = a.Y(rect->bottom) - hdc->origin.y;
  // Taken before the state is overwritten, so the caller's mapping, objects and colours come back
  // at the end.
  int level = SaveDC(hdc);
  DcState& s = hdc->st;
  s.mapMode = MM_TEXT;
  s.winOrg = s.vpOrg = {};
  s.winExt = s.vpExt = {1, 1};
  // With fl = 48, fw = 96, dl = 10 and dr = 202 the scale is 2 and the shift 10 - 96 = -86:
  // recorded x 48 lands on 10 and 144 on 202.
  s.worldSx = (dr - dl) / fw;
  s.worldSy = (db - dt) / fh;
  s.worldDx = dl - fl * s.worldSx;
  s.worldDy = dt - ft * s.worldSy;
  // Records start from default objects and colours, not from what the caller had selected. The
  // clip is not reset, so the caller's still applies.
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.textColor = 0;
  s.bkColor = 0xFFFFFF;
  s.bkMode = OPAQUE;
  s.rop2 = R2_COPYPEN;
  s.textAlign = 0;
  s.polyFill = ALTERNATE;
  s.cur = {};
  hdc->clipDirty = true;
  if (Recording(hdc)) {
    // A recording of a playback keeps the scaling too.
    double sx = s.worldSx, sy = s.worldSy, dx = s.worldDx, dy = s.worldDy;
    // The fields above were set directly, which records nothing, so a closure repeats them. It
    // captures the numbers by value because `s` changes again on RestoreDC.
    Record(hdc, [=](HDC d) {
      d->st.worldSx = sx;
      d->st.worldSy = sy;
      d->st.worldDx = dx;
      d->st.worldDy = dy;
      d->st.mapMode = MM_TEXT;
      d->clipDirty = true;
    });
  }
  if (Recording(hdc)) {
    auto records = m->records;  // playback may record into another metafile
    for (auto& r : records) r(hdc);
  } else {
    // Playing a record only draws: the list stays as it is.
    for (auto& r : m->records) r(hdc);
  }
  // Restoring to `level` also drops any saves the records left open.
  RestoreDC(hdc, level);
  return TRUE;
}
