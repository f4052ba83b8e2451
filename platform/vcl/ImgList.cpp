// Image lists over bitmaps and monochrome masks.
#include "vcl/ImgList.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "win/Display.h"

// ---------------------------------------------------------------------------
// Handles

struct HIMAGELIST__ {
  // One size for all images of the list, which is why ImageList_SetIconSize empties the list
  // before changing it.
  int cx = 16, cy = 16;
  // Makes Cut give each new entry a mask. An entry in a list without this flag can still have one
  // if a mask or mask colour came with it.
  bool masked = false;
  COLORREF bk = CLR_NONE;
  // A plain pair of handles with no destructor. Copying it does not copy the bitmaps, so one entry
  // at a time must own them and FreeImage has to be called before an entry is dropped or
  // overwritten.
  struct Image {
    HBITMAP image = nullptr;  // 32 bits
    HBITMAP mask = nullptr;   // 1 bit: 1 = transparent
  };
  std::vector<Image> images;
};

namespace {

// Guards the set of live handles, not the contents of the lists. It is not recursive, so AsList
// must not be called while it is held.
std::mutex& ListLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<const void*>& LiveLists() {
  static std::unordered_set<const void*> s;
  return s;
}
// Looks the handle up by its address without reading through it, so null or a destroyed list gives
// null, which the functions below turn into their failure result.
HIMAGELIST__* AsList(HIMAGELIST h) {
  std::lock_guard lock(ListLock());
  return LiveLists().count(h) ? h : nullptr;
}

// Keeps a bitmap selected into a memory DC for the length of a scope. A bitmap can be in only one
// DC at a time, so the scope must close before the same bitmap is selected elsewhere or deleted.
struct MemDC {
  HDC dc;
  // Declared after dc because its initializer selects into dc, and members are initialized in the
  // order of declaration.
  HGDIOBJ old;
  explicit MemDC(HBITMAP b) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
  ~MemDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
};

void FreeImage(HIMAGELIST__::Image& im) {
  if (im.image) DeleteObject(im.image);
  if (im.mask) DeleteObject(im.mask);
  // The handles become null, so freeing the same entry again does nothing.
  im = {};
}

// Returns 0 for a handle that is not a bitmap, and then leaves height unwritten.
int BitmapWidth(HBITMAP b, int* height = nullptr) {
  BITMAP bm;
  if (GetObject(b, sizeof bm, &bm) <= 0) return 0;
  if (height) *height = bm.bmHeight;
  return bm.bmWidth;
}

// Cuts image `k` of a strip into a new entry. With `maskColour`, pixels of
// that colour go to the mask and are made black in the image.
HIMAGELIST__::Image Cut(HIMAGELIST__* l, HBITMAP image, HBITMAP mask, int k, const COLORREF* maskColour) {
  HIMAGELIST__::Image im;
  im.image = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
  MemDC src(image), dst(im.image);
  // Image k starts at k times the width: with 16 pixel images, image 2 is read from column 32 of
  // the strip.
  BitBlt(dst.dc, 0, 0, l->cx, l->cy, src.dc, k * l->cx, 0, SRCCOPY);
  if (l->masked || maskColour || mask) {
    im.mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
    MemDC m(im.mask);
    if (maskColour) {
      // When GDI copies colour to monochrome, pixels equal to the source's background colour
      // become 1 and the others 0, which turns the strip directly into a mask.
      SetBkColor(src.dc, *maskColour);
      BitBlt(m.dc, 0, 0, l->cx, l->cy, src.dc, k * l->cx, 0, SRCCOPY);  // the mask colour becomes 1
      // Transparent pixels of the image turn black.
      SetTextColor(dst.dc, RGB(0, 0, 0));
      // Going from monochrome to colour, 0 bits take the text colour and 1 bits the background
      // colour. Black and white make the mask all zeros or all ones per pixel, so the operation
      // below blackens transparent pixels and leaves the rest unchanged.
      SetBkColor(dst.dc, RGB(255, 255, 255));
      BitBlt(dst.dc, 0, 0, l->cx, l->cy, m.dc, 0, 0, 0x00220326);  // DSna: image AND NOT mask
    } else if (mask) {
      MemDC given(mask);
      SetTextColor(m.dc, RGB(0, 0, 0));
      SetBkColor(m.dc, RGB(255, 255, 255));
      BitBlt(m.dc, 0, 0, l->cx, l->cy, given.dc, k * l->cx, 0, SRCCOPY);
    } else {
      PatBlt(m.dc, 0, 0, l->cx, l->cy, BLACKNESS);  // all opaque
    }
  }
  return im;
}

// Cuts a strip into images and inserts them at `at`, returning the index of the first or -1 when
// the bitmap can't be read.
int AddStrip(HIMAGELIST__* l, HBITMAP image, HBITMAP mask, const COLORREF* maskColour, int at) {
  int h = 0;
  int w = BitmapWidth(image, &h);
  if (w <= 0 || l->cx <= 0) return -1;
  // A strip 70 pixels wide gives four images of 16, and the last 6 pixels are dropped. One
  // narrower than an image still gives one.
  int n = std::max(1, w / l->cx);
  // An index outside the list, such as the -1 passed by ImageList_Add, means append.
  if (at < 0 || at > static_cast<int>(l->images.size())) at = static_cast<int>(l->images.size());
  // Each image goes in one place after the one before it, so the strip's order is kept.
  for (int k = 0; k < n; ++k) l->images.insert(l->images.begin() + at + k, Cut(l, image, mask, k, maskColour));
  return at;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new HIMAGELIST__;
  l->cx = cx;
  l->cy = cy;
  // Of the flags just the mask bit matters here, as images are stored with 32 bits whatever colour
  // depth is asked for. The growth arguments go unused because the vector grows by itself.
  l->masked = flags & ILC_MASK;
  std::lock_guard lock(ListLock());
  LiveLists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  HIMAGELIST__* l = AsList(himl);
  if (!l) return FALSE;
  {
    // The handle leaves the set before its memory is freed, so a later call with it fails in
    // AsList. The lock is taken anew here, since AsList has already released its own.
    std::lock_guard lock(ListLock());
    LiveLists().erase(l);
  }
  for (auto& im : l->images) FreeImage(im);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  HIMAGELIST__* l = AsList(himl);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count) {
  HIMAGELIST__* l = AsList(himl);
  if (!l) return FALSE;
  // Shrinking frees images from the end. Growing adds entries whose pixels are not set here; the
  // caller is expected to fill them with ImageList_Replace.
  while (l->images.size() > count) {
    FreeImage(l->images.back());
    l->images.pop_back();
  }
  while (l->images.size() < count) {
    HIMAGELIST__::Image im;
    im.image = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
    if (l->masked) im.mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
    l->images.push_back(im);
  }
  return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask) {
  HIMAGELIST__* l = AsList(himl);
  if (!l || !image) return -1;
  return AddStrip(l, image, mask, nullptr, -1);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF mask) {
  HIMAGELIST__* l = AsList(himl);
  if (!l || !image) return -1;
  // CLR_DEFAULT takes the colour of the top left pixel. The DC closes with this block, so that Cut
  // can then select the bitmap into its own.
  if (mask == CLR_DEFAULT) {
    MemDC m(image);
    mask = GetPixel(m.dc, 0, 0);
  }
  return AddStrip(l, image, nullptr, &mask, -1);
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask) {
  HIMAGELIST__* l = AsList(himl);
  if (!l || !image || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  FreeImage(l->images[i]);
  // Only the first image of a strip is used, at offset 0.
  l->images[i] = Cut(l, image, mask, 0, nullptr);
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon) {
  HIMAGELIST__* l = AsList(himl);
  ICONINFO ii;
  // GetIconInfo hands over copies of the icon's bitmaps, which have to be deleted below. They
  // serve only to test the icon; a monochrome icon has no colour bitmap.
  if (!l || !GetIconInfo(icon, &ii)) return -1;
  // Draw the icon at the list's size, then take its mask.
  HBITMAP image = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
  {
    // Colour and mask are drawn separately at the list's size, scaling the icon if needed. The
    // scope ends before Cut needs both bitmaps.
    MemDC di(image), dm(mask);
    DrawIconEx(di.dc, 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_IMAGE);
    DrawIconEx(dm.dc, 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_MASK);
  }
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  int at = i;
  bool saved = l->masked;
  l->masked = true;
  // An index outside the list appends the icon and returns its new position; AddIcon passes -1 for
  // this.
  if (i < 0 || i >= static_cast<int>(l->images.size())) {
    at = AddStrip(l, image, mask, nullptr, -1);
  } else {
    FreeImage(l->images[i]);
    l->images[i] = Cut(l, image, mask, 0, nullptr);
  }
  l->masked = saved;
  // Cut has copied the pixels, so the working bitmaps can go.
  DeleteObject(image);
  DeleteObject(mask);
  return at;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  HIMAGELIST__* l = AsList(himl);
  if (!l) return FALSE;
  // A negative index empties the list but keeps the list itself. Otherwise one image goes, and
  // those after it move down by one.
  if (i < 0) {
    for (auto& im : l->images) FreeImage(im);
    l->images.clear();
    return TRUE;
  }
  if (i >= static_cast<int>(l->images.size())) return FALSE;
  FreeImage(l->images[i]);
  l->images.erase(l->images.begin() + i);
  return TRUE;
}

BOOL ImageList_Copy(HIMAGELIST dst, int iDst, HIMAGELIST src, int iSrc, UINT) {
  HIMAGELIST__* d = AsList(dst);
  HIMAGELIST__* s = AsList(src);
  if (!d || !s || iSrc < 0 || iSrc >= static_cast<int>(s->images.size()) || iDst < 0 ||
      iDst >= static_cast<int>(d->images.size()))
    return FALSE;
  // The copy is made before the old entry is freed, so source and destination may be the same
  // image. It is cut at the destination list's size.
  auto copy = Cut(d, s->images[iSrc].image, s->images[iSrc].mask, 0, nullptr);
  FreeImage(d->images[iDst]);
  d->images[iDst] = copy;
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  HIMAGELIST__* l = AsList(himl);
  if (!l) return FALSE;
  if (cx) *cx = l->cx;
  if (cy) *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  HIMAGELIST__* l = AsList(himl);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  // The stored bitmaps have the old size, so they are dropped first. This happens even when the
  // new size equals the old one.
  ImageList_Remove(himl, -1);
  l->cx = cx;
  l->cy = cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  HIMAGELIST__* l = AsList(himl);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  HIMAGELIST__* l = AsList(himl);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT style) {
  HIMAGELIST__* l = AsList(himl);
  if (!l || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  const auto& im = l->images[i];
  // Zero or less means full size, and larger values are cut back: in a 16 pixel list, dx of 10
  // draws 10 columns and dx of 40 draws 16.
  int w = dx > 0 ? std::min(dx, l->cx) : l->cx, h = dy > 0 ? std::min(dy, l->cy) : l->cy;
  if (rgbBk == CLR_DEFAULT) rgbBk = l->bk;
  bool transparent = (style & ILD_TRANSPARENT) || rgbBk == CLR_NONE;
  // The mask is monochrome and takes the target's colours when drawn by itself, so black and white
  // are set here. The caller's colours are put back at the end.
  COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
  if (style & ILD_MASK) {
    if (im.mask) {
      MemDC m(im.mask);
      BitBlt(hdc, x, y, w, h, m.dc, 0, 0, SRCCOPY);
    } else {
      // An entry without a mask is opaque throughout, which a mask shows as black.
      PatBlt(hdc, x, y, w, h, BLACKNESS);
    }
  } else {
    // The image, blended with the foreground colour when selected/focused.
    HBITMAP work = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
    {
      // The blending works on a copy, so the stored image stays as it was.
      MemDC src(im.image), dst(work);
      BitBlt(dst.dc, 0, 0, l->cx, l->cy, src.dc, 0, 0, SRCCOPY);
      if (style & (ILD_BLEND25 | ILD_BLEND50)) {
        COLORREF fg = rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
        int percent = (style & ILD_BLEND50) ? 50 : 25;
        for (int yy = 0; yy < l->cy; ++yy)
          for (int xx = 0; xx < l->cx; ++xx) {
            COLORREF p = GetPixel(dst.dc, xx, yy);
            // With 25 percent, a channel of 200 blended towards 0 gives 150; with 50 percent it
            // gives 100. If both style bits are set, 50 applies.
            auto mix = [&](int a, int b) { return static_cast<BYTE>((a * (100 - percent) + b * percent) / 100); };
            SetPixel(dst.dc, xx, yy, RGB(mix(GetRValue(p), GetRValue(fg)), mix(GetGValue(p), GetGValue(fg)),
                                         mix(GetBValue(p), GetBValue(fg))));
          }
      }
    }
    MemDC w32(work);
    if (im.mask && !(style & ILD_IMAGE)) {
      // The background is filled first, because the masked copy below leaves the transparent
      // pixels alone.
      if (!transparent) {
        HBRUSH br = CreateSolidBrush(rgbBk);
        RECT r{x, y, x + w, y + h};
        FillRect(hdc, &r, br);
        DeleteObject(br);
      }
      // Mask bit 1 keeps the destination, 0 takes the image.
      MaskBlt(hdc, x, y, w, h, w32.dc, 0, 0, im.mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
    } else {
      BitBlt(hdc, x, y, w, h, w32.dc, 0, 0, SRCCOPY);
    }
    // A bitmap can't be deleted while selected, and w32 lives until the end of the block, so work
    // is taken out by hand. Its destructor will still select whatever old holds, hence the
    // harmless pen.
    SelectObject(w32.dc, w32.old);
    DeleteObject(work);
    w32.old = SelectObject(w32.dc, GetStockObject(BLACK_PEN));  // nothing of ours left selected
  }
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style) {
  // Zero sizes mean the full image, and CLR_DEFAULT stands for the list's own background colour.
  return ImageList_DrawEx(himl, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

// ---------------------------------------------------------------------------
// Dragging an image over the screen

namespace {

// State of the one drag the program can have at a time. Positions are kept even while the image is
// hidden, so showing it again puts it at the latest place.
struct ImageDrag {
  bool active = false;
  POINT hotspot{};
  POINT origin{};  // the lock window's top left corner on the screen
  POINT at{};      // the hot spot, relative to the origin
  bool shown = false;

  static ImageDrag& Get() {
    static ImageDrag d;
    return d;
  }
  void Place() const {
    // With the window at 100, the hot spot at 30 inside it and 8 pixels into the image, the
    // image's left edge lands at 122.
    PlaceScreenOverlay(origin.x + at.x - hotspot.x, origin.y + at.y - hotspot.y, shown);
  }
};

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
  HIMAGELIST__* l = AsList(himlTrack);
  if (!l || iTrack < 0 || iTrack >= static_cast<int>(l->images.size())) return FALSE;
  // A drag still under way is ended first, since there is one overlay for all.
  ImageList_EndDrag();
  ImageDrag& d = ImageDrag::Get();
  SetScreenOverlay(l->images[iTrack].image, l->images[iTrack].mask);
  // Resets the position and leaves shown false, so the image stays unseen until
  // ImageList_DragEnter places it.
  d = ImageDrag{};
  d.active = true;
  d.hotspot = {dxHotspot, dyHotspot};
  return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
  ImageDrag& d = ImageDrag::Get();
  if (!d.active) return FALSE;
  // Without a window the origin stays at zero, so x and y are then screen coordinates.
  RECT r{};
  if (hwndLock) GetWindowRect(hwndLock, &r);
  d.origin = {r.left, r.top};
  d.at = {x, y};
  d.shown = true;
  d.Place();
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  ImageDrag& d = ImageDrag::Get();
  if (!d.active) return FALSE;
  // Relative to the window given to ImageList_DragEnter; its corner is not read again, so the
  // window is taken to stay put during the drag.
  d.at = {x, y};
  d.Place();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow) {
  ImageDrag& d = ImageDrag::Get();
  if (!d.active) return FALSE;
  d.shown = fShow != FALSE;
  d.Place();
  return TRUE;
}

// Hides the image but leaves the drag active, so a later ImageList_DragEnter can show it in
// another window.
BOOL ImageList_DragLeave(HWND) { return ImageList_DragShowNolock(FALSE); }

void ImageList_EndDrag() {
  ImageDrag& d = ImageDrag::Get();
  // Does nothing without a drag, which lets ImageList_BeginDrag call it unconditionally.
  if (!d.active) return;
  d = ImageDrag{};
  SetScreenOverlay(nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Change links

QUILLA_IMPLEMENT_CLASS(TChangeLink)

TChangeLink::~TChangeLink() {
  // The list holds plain pointers to its links, so a dying link has to take itself out. The list's
  // destructor does the reverse by clearing Sender in the links that remain.
  if (Sender) Sender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (Sender) OnChange(Sender);
}

// ---------------------------------------------------------------------------
// The component

QUILLA_PUBLISHED(TCustomImageList)

QUILLA_PUBLISHED(TImageList,
  Property("AllocBy", &Self::AllocBy).Default(4),
  Property("BlendColor", &Self::BlendColor, &Self::SetBlendColor).Idents(TColorTypeInfo()).Default(clNone),
  Property("BkColor", &Self::BkColor, &Self::SetBkColor).Idents(TColorTypeInfo()).Default(clNone),
  Property("DrawingStyle", &Self::DrawingStyle, &Self::SetDrawingStyle).Default(dsNormal),
  Property("Height", &Self::Height, &Self::SetHeight).Default(16),
  Property("ImageType", &Self::ImageType, &Self::SetImageType).Default(itImage),
  Property("Masked", &Self::Masked, &Self::SetMasked).Default(true),
  Property("ShareImages", &Self::ShareImages).Default(false),
  Property("Width", &Self::Width, &Self::SetWidth).Default(16),
  Property("OnChange", &Self::OnChange))

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight) : TComponent(AOwner) {
  FWidth = std::max(AWidth, 1);
  FHeight = std::max(AHeight, 1);
}

TCustomImageList::~TCustomImageList() {
  for (TChangeLink* c : FClients) c->Sender = nullptr;
  // With ShareImages set the handle belongs to someone else and is left alone.
  if (FHandle && !ShareImages) ImageList_Destroy(FHandle);
}

// Creates the list on first use, from the size, mask and background set so far. Methods that only
// look at the images test FHandle instead, so that asking doesn't create an empty list.
HIMAGELIST TCustomImageList::Handle() {
  if (!FHandle) {
    FHandle = ImageList_Create(FWidth, FHeight, (FMasked ? ILC_MASK : 0) | ILC_COLOR32, AllocBy, AllocBy);
    ImageList_SetBkColor(FHandle, FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor));
  }
  return FHandle;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
  // The old list is destroyed only if this object owns it and it isn't the very one being
  // assigned. The size and background are then taken from the new list, overriding the properties.
  if (FHandle && !ShareImages && FHandle != Value) ImageList_Destroy(FHandle);
  FHandle = Value;
  if (FHandle) {
    ImageList_GetIconSize(FHandle, &FWidth, &FHeight);
    COLORREF bk = ImageList_GetBkColor(FHandle);
    FBkColor = bk == CLR_NONE ? clNone : static_cast<TColor>(bk);
  }
  Change();
}

int TCustomImageList::Count() { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

// Images can't change size or gain masks in place, so the list is dropped with its contents. The
// next call to Handle builds an empty one from the new properties.
void TCustomImageList::Recreate() {
  if (FHandle && !ShareImages) ImageList_Destroy(FHandle);
  FHandle = nullptr;
  Change();
}

void TCustomImageList::SetWidth(int Value) {
  // Setting the present width again must not reach Recreate, as that would lose the images.
  if (Value == FWidth || Value <= 0) return;
  FWidth = Value;
  Recreate();
}

void TCustomImageList::SetHeight(int Value) {
  if (Value == FHeight || Value <= 0) return;
  FHeight = Value;
  Recreate();
}

void TCustomImageList::SetBkColor(TColor Value) {
  FBkColor = Value;
  if (FHandle) ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : ColorToRGB(Value));
  Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
  FBlendColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  FImageType = Value;
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (FMasked == Value) return;
  FMasked = Value;
  Recreate();
}

void TCustomImageList::CheckIndex(int Index) {
  // Count is 0 without a handle, so every index fails then, and callers may use FHandle directly
  // once this returns.
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid image list index");
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image) return -1;
  // A wide bitmap may add several images; the result is the index of the first.
  int r = ImageList_Add(Handle(), Image->Handle(), Mask ? Mask->Handle() : nullptr);
  if (r < 0) throw EInvalidOperation("Failed to add the image");
  Change();
  return r;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image) return -1;
  // The colour is used only if the list is masked and the colour isn't clNone; otherwise the
  // bitmap is added whole.
  int r = FMasked && MaskColor != clNone ? ImageList_AddMasked(Handle(), Image->Handle(), ColorToRGB(MaskColor))
                                         : ImageList_Add(Handle(), Image->Handle(), nullptr);
  if (r < 0) throw EInvalidOperation("Failed to add the image");
  Change();
  return r;
}

int TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || !Image->Handle()) return -1;
  int r = ImageList_ReplaceIcon(Handle(), -1, Image->Handle());
  Change();
  return r;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  if (!Value) return;
  for (int i = 0; i < Value->Count(); ++i) {
    HIMAGELIST__* s = AsList(Value->Handle());
    // The bitmaps are copied by Cut, so each list goes on owning its own.
    ImageList_Add(Handle(), s->images[i].image, s->images[i].mask);
  }
  Change();
}

void TCustomImageList::Insert(int Index, TBitmap* Image, TBitmap* Mask) {
  // An index equal to Count is allowed and appends. CheckIndex would refuse it.
  if (Index < 0 || Index > Count() || !Image) throw EInvalidOperation("Invalid image list index");
  AddStrip(AsList(Handle()), Image->Handle(), Mask ? Mask->Handle() : nullptr, nullptr, Index);
  Change();
}

void TCustomImageList::InsertMasked(int Index, TBitmap* Image, TColor MaskColor) {
  if (Index < 0 || Index > Count() || !Image) throw EInvalidOperation("Invalid image list index");
  COLORREF c = ColorToRGB(MaskColor);
  AddStrip(AsList(Handle()), Image->Handle(), nullptr, &c, Index);
  Change();
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index);
  if (!ImageList_Replace(FHandle, Index, Image->Handle(), Mask ? Mask->Handle() : nullptr))
    throw EInvalidOperation("Failed to replace the image");
  Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index);
  HIMAGELIST__* l = AsList(FHandle);
  COLORREF c = ColorToRGB(MaskColor);
  // The new entry is cut before the old one is freed, and the colour makes Cut build a mask
  // whether or not the list is masked.
  auto im = Cut(l, NewImage->Handle(), nullptr, 0, &c);
  FreeImage(l->images[Index]);
  l->images[Index] = im;
  Change();
}

void TCustomImageList::Delete(int Index) {
  CheckIndex(Index);
  ImageList_Remove(FHandle, Index);
  Change();
}

void TCustomImageList::Clear() {
  // The list itself stays, with its size and background, ready for new images.
  if (FHandle) ImageList_Remove(FHandle, -1);
  Change();
}

void TCustomImageList::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  HIMAGELIST__* l = AsList(FHandle);
  // The handles change place with no bitmap copied or freed. NewIndex counts after the removal:
  // moving 0 to 2 in A B C D gives B C A D.
  auto im = l->images[CurIndex];
  l->images.erase(l->images.begin() + CurIndex);
  l->images.insert(l->images.begin() + NewIndex, im);
  Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  // A bad index draws nothing and raises no error, so controls can pass -1 for no image.
  if (!FHandle || Index < 0 || Index >= Count() || !Canvas) return;
  HDC dc = Canvas->Handle();
  if (Enabled) {
    UINT style = AImageType == itMask ? ILD_MASK : ILD_NORMAL;
    if (ADrawingStyle == dsFocus) style |= ILD_FOCUS;
    else if (ADrawingStyle == dsSelected) style |= ILD_SELECTED;
    else if (ADrawingStyle == dsTransparent) style |= ILD_TRANSPARENT;
    // clNone becomes CLR_NONE, which makes ImageList_DrawEx leave the transparent pixels of the
    // canvas as they are.
    COLORREF bk = FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor);
    COLORREF fg = FBlendColor == clNone ? CLR_NONE : FBlendColor == clDefault ? CLR_DEFAULT : ColorToRGB(FBlendColor);
    ImageList_DrawEx(FHandle, Index, dc, X, Y, 0, 0, bk, fg, style);
    return;
  }
  // The disabled look: every pixel of the image that is not transparent and
  // not near white is drawn in the highlight colour one pixel down and to
  // the right, then in the shadow colour in place.
  HBITMAP mono = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  HBITMAP colour = CreateBitmap(FWidth, FHeight, 1, 32, nullptr);
  {
    MemDC c(colour), m(mono);
    // Starting from white makes the transparent pixels count as light below, so they are left out
    // of the embossed shape.
    PatBlt(c.dc, 0, 0, FWidth, FHeight, WHITENESS);
    ImageList_DrawEx(FHandle, Index, c.dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
    for (int yy = 0; yy < FHeight; ++yy)
      for (int xx = 0; xx < FWidth; ++xx) {
        COLORREF p = GetPixel(c.dc, xx, yy);
        // The limit is a sum of 576: a grey of 200, 200, 200 gives 600 and is light, while pure
        // red gives 255 and is dark.
        bool light = GetRValue(p) + GetGValue(p) + GetBValue(p) >= 3 * 192;
        SetPixel(m.dc, xx, yy, light ? RGB(255, 255, 255) : RGB(0, 0, 0));
      }
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HBRUSH sh = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, hi);
    // The highlight goes first so that the shadow, drawn one pixel up and to the left, covers it
    // where they overlap.
    BitBlt(dc, X + 1, Y + 1, FWidth, FHeight, m.dc, 0, 0, 0x00B8074A);  // PSDPxax: pattern where the mask is 0
    SelectObject(dc, sh);
    BitBlt(dc, X, Y, FWidth, FHeight, m.dc, 0, 0, 0x00B8074A);
    // The canvas gets its own brush back before ours are deleted, since a selected brush can't be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(hi);
    DeleteObject(sh);
    SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBk);
  }
  DeleteObject(mono);
  DeleteObject(colour);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled) {
  Draw(Canvas, X, Y, ImageIndex, Enabled);
  // Overlay is an ordinary image index drawn on top of the first image; a negative one means no
  // overlay.
  if (Overlay >= 0) Draw(Canvas, X, Y, Overlay, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return;
  Image->SetSize(FWidth, FHeight);
  TCanvas* c = Image->Canvas();
  // The drawing below skips transparent pixels, so the bitmap is filled first, with the window
  // colour if the list has no background.
  c->Brush()->SetColor(FBkColor == clNone ? clWindow : FBkColor);
  c->FillRect(Rect(0, 0, FWidth, FHeight));
  ImageList_DrawEx(FHandle, Index, c->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
}

void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomImageList*>(Source)) {
    // Copying a list to itself would destroy its images before they could be read.
    if (s == this) return;
    // Holds back notifications, so the links hear of one change at EndUpdate rather than one per
    // step.
    BeginUpdate();
    if (FHandle && !ShareImages) ImageList_Destroy(FHandle);
    FHandle = nullptr;
    // Cleared after the test above has used the old value: the list built from here on belongs to
    // this object.
    ShareImages = false;
    // The properties must be set before AddImages, because its call to Handle creates the new list
    // from them.
    FWidth = s->FWidth;
    FHeight = s->FHeight;
    FMasked = s->FMasked;
    FBkColor = s->FBkColor;
    FBlendColor = s->FBlendColor;
    FDrawingStyle = s->FDrawingStyle;
    FImageType = s->FImageType;
    AddImages(s);
    EndUpdate();
    return;
  }
  inherited::Assign(Source);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  Value->Sender = this;
  // Registering twice keeps a single entry, so a link is not notified twice.
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it != FClients.end()) {
    (*it)->Sender = nullptr;
    FClients.erase(it);
  }
}

void TCustomImageList::EndUpdate() {
  // With nested calls only the outermost one notifies, once, and only if something changed
  // meanwhile. A call without a matching BeginUpdate does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  // Walks over a copy, so a handler may register or unregister links without upsetting the loop.
  // The list's own event comes after the links.
  for (TChangeLink* c : std::vector<TChangeLink*>(FClients)) c->Change();
  OnChange(this);
}

void TCustomImageList::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The last argument says whether there is anything to store, so an empty list writes no data.
  Filer->DefineBinaryProperty(
      "Bitmap", [this](TStream* s) { ReadLeft(s); }, [this](TStream* s) { WriteLeft(s); }, Count() > 0);
}

// The images in form files: a count, then each image and mask as BMP data.
void TCustomImageList::ReadLeft(TStream* Stream) {
  std::int32_t n = 0;
  Stream->ReadBuffer(&n, 4);
  // The count comes from the stream, so it is checked before the present images are cleared.
  if (n < 0 || n > 65536) throw EInvalidGraphic("Invalid image list data");
  Clear();
  for (int i = 0; i < n; ++i) {
    TBitmap image, mask;
    std::uint8_t hasMask = 0;
    std::int32_t size = 0;
    Stream->ReadBuffer(&size, 4);
    {
      TMemoryStream part;
      // The size must fit in what is left of the stream. The image is copied to a stream of its
      // own, so the loader can't read on into the next entry.
      if (size < 0 || size > Stream->Size() - Stream->Position()) throw EInvalidGraphic("Invalid image list data");
      part.CopyFrom(Stream, size);
      part.SetPosition(0);
      image.LoadFromStream(&part);
    }
    Stream->ReadBuffer(&hasMask, 1);
    if (hasMask) {
      Stream->ReadBuffer(&size, 4);
      TMemoryStream part;
      if (size < 0 || size > Stream->Size() - Stream->Position()) throw EInvalidGraphic("Invalid image list data");
      part.CopyFrom(Stream, size);
      part.SetPosition(0);
      mask.LoadFromStream(&part);
    }
    // Goes through Add, so the images end up in the current size of the list, which must be set
    // before this data is read.
    Add(&image, hasMask ? &mask : nullptr);
  }
}

void TCustomImageList::WriteLeft(TStream* Stream) {
  std::int32_t n = Count();
  Stream->WriteBuffer(&n, 4);
  // Null if there is no list, but n is 0 then and the loop doesn't run.
  HIMAGELIST__* l = AsList(FHandle);
  for (int i = 0; i < n; ++i) {
    // Writes one bitmap as a four byte length followed by its BMP data. The length has to come
    // first because ReadLeft uses it to find the end.
    auto put = [&](HBITMAP b, TPixelFormat f) {
      TBitmap tmp;
      tmp.SetPixelFormat(f);
      tmp.SetSize(FWidth, FHeight);
      MemDC src(b);
      if (f == pf1bit) {
        SetTextColor(tmp.Canvas()->Handle(), RGB(0, 0, 0));
        ::SetBkColor(tmp.Canvas()->Handle(), RGB(255, 255, 255));
      }
      BitBlt(tmp.Canvas()->Handle(), 0, 0, FWidth, FHeight, src.dc, 0, 0, SRCCOPY);
      TMemoryStream part;
      tmp.SaveToStream(&part);
      std::int32_t size = static_cast<std::int32_t>(part.Size());
      Stream->WriteBuffer(&size, 4);
      part.SetPosition(0);
      Stream->CopyFrom(&part, size);
    };
    // Stored with 24 bits, so the fourth byte of each pixel is not kept. The flag byte that
    // follows tells ReadLeft whether a mask comes next.
    put(l->images[i].image, pf24bit);
    std::uint8_t hasMask = l->images[i].mask != nullptr;
    Stream->WriteBuffer(&hasMask, 1);
    if (hasMask) put(l->images[i].mask, pf1bit);
  }
}

// ===========================================================================
// TDragImageList

QUILLA_PUBLISHED(TDragImageList)

bool TDragImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY) {
  // Stores the image and hot spot for the next BeginDrag; a drag already running does not pick
  // them up.
  if (Index < 0 || Index >= Count()) return false;
  FDragIndex = Index;
  FHotspot = {HotSpotX, HotSpotY};
  return true;
}

TDragImageList::~TDragImageList() {
  if (FOnScreen) ImageList_EndDrag();
}

bool TDragImageList::BeginDrag(HWND Window, int X, int Y) {
  if (FDragging) return false;
  FWindow = Window;
  FPos = {X, Y};
  FDragging = FShowing = true;
  // The drag begins even if no image can be put on screen, and the result is still true. FOnScreen
  // records whether the overlay is in use, and the other methods touch it only then.
  if (ShowOnScreen && HandleAllocated() && ImageList_BeginDrag(Handle(), FDragIndex, FHotspot.x, FHotspot.y)) {
    FOnScreen = true;
    ImageList_DragEnter(Window, X, Y);
  }
  return true;
}

bool TDragImageList::DragMove(int X, int Y) {
  if (!FDragging) return false;
  FPos = {X, Y};
  if (FOnScreen) ImageList_DragMove(X, Y);
  return true;
}

void TDragImageList::ShowDragImage() {
  // Outside a drag this stays false, so the call has no effect.
  FShowing = FDragging;
  if (FOnScreen) ImageList_DragShowNolock(TRUE);
}

void TDragImageList::HideDragImage() {
  FShowing = false;
  if (FOnScreen) ImageList_DragShowNolock(FALSE);
}

bool TDragImageList::EndDrag() {
  if (!FDragging) return false;
  FDragging = FShowing = false;
  FWindow = nullptr;
  if (FOnScreen) ImageList_EndDrag();
  // Cleared so that the destructor doesn't end a drag that another list has started since; the
  // overlay is shared by all lists.
  FOnScreen = false;
  return true;
}
