/*
 * Keeps a picture as a 24-bit DIB section selected into its own memory DC, so the same pixels can
 * be edited as bytes and drawn on through GDI. NewImage and SetUpImage build this state and
 * FreeImage takes it down; any change of size passes through them. Loading goes by way of a
 * TBitmap, and drawing chooses between plain, masked, stretched and smoothed copies. The effects
 * rewrite the bytes in place, working from a copy when they read neighbouring pixels, and then
 * call Changed, which tells the change links unless FIgnoreChange holds it back.
 */
#include "wwBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "gdi/Gdi.h"

QUILLA_IMPLEMENT_CLASS(TwwChangeLink)
QUILLA_IMPLEMENT_CLASS(TwwBitmap)

namespace {

// Saturates, so an effect that overshoots ends at black or full intensity instead of wrapping
// round.
unsigned char Clamp255(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }
int ClampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }
// Packed colour of the effects: red x 65536 + green x 256 + blue.
int PackedOf(const unsigned char* p) { return p[2] * 65536 + p[1] * 256 + p[0]; }
// Integer division toward zero of a rounded value.
int HalfDown(long v) { return static_cast<int>(v / 2); }

}  // namespace

TwwBitmap::TwwBitmap() : FCanvas(std::make_unique<TCanvas>()) {}

TwwBitmap::~TwwBitmap() {
  // The list holds plain pointers: the links are forgotten here, not deleted.
  FChangeLinks.clear();
  FreeImage();
}

// --- the image ----------------------------------------------------------------

void TwwBitmap::FreeImage() {
  // The canvas lets go of the DC before the DC is deleted.
  FCanvas->SetHandle(nullptr);
  if (FDC) {
    // GDI does not delete a bitmap that is still selected into a DC, so the former one goes back
    // in first.
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FImage) DeleteObject(FImage);
  FDC = nullptr;
  FImage = nullptr;
  FOldBitmap = nullptr;
  // The bits belong to the DIB section and went with it; the row pointers lead into the same
  // memory.
  FBits = nullptr;
  FRows.clear();
  // With zero sizes the pixel loops of the effects do nothing.
  FWidth = FHeight = FStride = 0;
}

void TwwBitmap::SetUpImage() {
  if (!FImage || FWidth == 0 || FHeight == 0) {
    FreeImage();
    return;
  }
  // Rows of a DIB are padded to four bytes, and width % 4 is just the padding three-byte pixels
  // need: width 5 gives 15 + 1 = 16, width 3 gives 9 + 3 = 12.
  FStride = FWidth * 3 + FWidth % 4;
  FRows.resize(static_cast<std::size_t>(FHeight));
  // Row 0 is the top row, because NewImage asks for a top-down image.
  for (int y = 0; y < FHeight; ++y) FRows[static_cast<std::size_t>(y)] = FBits + static_cast<std::ptrdiff_t>(y) * FStride;
  FDC = CreateCompatibleDC(nullptr);
  FOldBitmap = SelectObject(FDC, FImage);
  FCanvas->SetHandle(FDC);
  // Each successful NewImage therefore announces a change while the picture is still white;
  // callers that fill it afterwards set FIgnoreChange or call Changed again.
  Changed(this);
}

void TwwBitmap::NewImage(int AWidth, int AHeight) {
  // The old picture is gone even if the new size is refused or the allocation fails; the bitmap is
  // then empty.
  FreeImage();
  if (AWidth <= 0 || AHeight <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = AWidth;
  // A negative height makes the DIB top-down, so the first byte belongs to the top left pixel.
  info.bmiHeader.biHeight = -AHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FImage = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FImage || !bits) {
    FImage = nullptr;
    return;
  }
  FBits = static_cast<unsigned char*>(bits);
  FWidth = AWidth;
  FHeight = AHeight;
  std::memset(FBits, 255, static_cast<std::size_t>((AWidth * 3 + AWidth % 4) * AHeight));
  SetUpImage();
}

void TwwBitmap::Clear() { FreeImage(); }

// The same size keeps the pixels; another size replaces them with a white picture. Resize is the
// one that keeps the content.
void TwwBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth != FWidth || AHeight != FHeight) NewImage(AWidth, AHeight);
}

void TwwBitmap::Resize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  if (Empty()) {
    NewImage(AWidth, AHeight);
    return;
  }
  // NewImage frees the current pixels, so the stretched picture has to be made in a second bitmap
  // first.
  TwwBitmap stretched;
  stretched.NewImage(AWidth, AHeight);
  if (stretched.Empty()) {
    FreeImage();
    return;
  }
  SetStretchBltMode(stretched.FDC, COLORONCOLOR);
  StretchBlt(stretched.FDC, 0, 0, AWidth, AHeight, FDC, 0, 0, FWidth, FHeight, SRCCOPY);
  NewImage(AWidth, AHeight);
  // Both bitmaps now have the same size and so the same stride, which allows one block copy.
  std::memcpy(FBits, stretched.FBits, static_cast<std::size_t>(ImageSize()));
  Changed(this);
}

TColor TwwBitmap::Pixel(int X, int Y) const {
  const unsigned char* p = ScanLine(Y) + X * 3;
  // The bytes lie blue, green, red in memory, while RGB takes red first. X is not checked here.
  return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

// Moves the pixels into plain memory and releases the GDI objects. The bitmap has no image until
// RestoreImage, which uses the saved copy up.
void TwwBitmap::SaveImage() {
  FSavedImage.assign(FBits, FBits + ImageSize());
  FSavedWidth = FWidth;
  FSavedHeight = FHeight;
  FreeImage();
}

void TwwBitmap::RestoreImage() {
  if (FSavedImage.empty()) return;
  NewImage(FSavedWidth, FSavedHeight);
  // The smaller of both sizes limits the copy, so it overruns neither buffer.
  if (FBits) std::memcpy(FBits, FSavedImage.data(), std::min<std::size_t>(FSavedImage.size(), ImageSize()));
  FreeSavedImage();
  Changed(this);
}

void TwwBitmap::FreeSavedImage() {
  FSavedImage.clear();
  FSavedWidth = FSavedHeight = 0;
}

void TwwBitmap::LoadFromMemory(const void* Bits, int Size, int AWidth, int AHeight) {
  NewImage(AWidth, AHeight);
  // The bytes must already have this class's layout: top row first, blue-green-red, rows padded to
  // four bytes. If Size is short, the rest stays white; surplus bytes are ignored.
  if (FBits && Bits) std::memcpy(FBits, Bits, static_cast<std::size_t>(std::min(Size, ImageSize())));
  Changed(this);
}

// --- palettes: the displays here have more than 8 bits a pixel ----------------

void TwwBitmap::SelectPalette(TCanvas*, HPALETTE& OldPalette) { OldPalette = nullptr; }
void TwwBitmap::RestorePalette(TCanvas*, HPALETTE) {}
void TwwBitmap::CreatePalette() {}

// --- change links ------------------------------------------------------------------

void TwwBitmap::AddChangeLink(TwwChangeLink* Link) {
  // A null link or one already in the list is ignored, so a link is told once per change.
  if (Link && std::find(FChangeLinks.begin(), FChangeLinks.end(), Link) == FChangeLinks.end()) {
    Link->Sender = this;
    FChangeLinks.push_back(Link);
  }
}

void TwwBitmap::RemoveChangeLink(TwwChangeLink* Link) { std::erase(FChangeLinks, Link); }

void TwwBitmap::NotifyChangeLinks() {
  // Walks a copy, because a link's Change may add or remove links and would upset a loop over the
  // list itself.
  for (TwwChangeLink* link : std::vector<TwwChangeLink*>(FChangeLinks)) link->Change();
}

void TwwBitmap::Changed(TObject* Sender) {
  // Holds back both the inherited notice and the links while a multi-step load is under way.
  if (FIgnoreChange) return;
  TGraphic::Changed(Sender);
  NotifyChangeLinks();
}

// --- loading and saving --------------------------------------------------------------

void TwwBitmap::LoadFromBitmap(TBitmap* Bitmap) {
  const int w = Bitmap->Width();
  const int h = Bitmap->Height();
  // The pixels are held in 24 bits whatever the source had; PixelFormat only remembers the
  // source's format so that SaveToBitmap can return to it.
  PixelFormat = Bitmap->PixelFormat() == pfCustom ? pf24bit : Bitmap->PixelFormat();
  FSourceHadColorTable = PixelFormat == pf1bit || PixelFormat == pf4bit || PixelFormat == pf8bit;
  FSourceHadMoreColors = false;
  // NewImage would announce a blank picture; with the flag set, listeners hear once, after the
  // pixels have arrived.
  FIgnoreChange = true;
  NewImage(w, h);
  // FDC is null when the source had no area or the image could not be made.
  if (FDC) BitBlt(FDC, 0, 0, w, h, Bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
  FIgnoreChange = false;
  Changed(this);
}

void TwwBitmap::SaveToBitmap(TBitmap* Bitmap) {
  Bitmap->SetPixelFormat(PixelFormat);
  Bitmap->SetSize(FWidth, FHeight);
  // The target has taken the format and the zero size by now; there are no pixels to copy.
  if (Empty()) return;
  FCopyingOut = true;
  BitBlt(Bitmap->Canvas()->Handle(), 0, 0, FWidth, FHeight, FDC, 0, 0, SRCCOPY);
  FCopyingOut = false;
}

void TwwBitmap::LoadFromGraphic(TGraphic* Graphic) {
  TBitmap bitmap;
  // The intermediate bitmap is 24-bit, so PixelFormat ends as pf24bit for graphics loaded this
  // way.
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(Graphic->Width(), Graphic->Height());
  bitmap.Canvas()->Draw(0, 0, Graphic);
  LoadFromBitmap(&bitmap);
}

void TwwBitmap::LoadFromObject(TPersistent* Source) {
  TBitmap bitmap;
  bitmap.Assign(Source);
  LoadFromBitmap(&bitmap);
}

void TwwBitmap::LoadFromStream(TStream* Stream) {
  TBitmap bitmap;
  bitmap.LoadFromStream(Stream);
  LoadFromBitmap(&bitmap);
}

void TwwBitmap::SaveToStream(TStream* Stream) {
  TBitmap bitmap;
  SaveToBitmap(&bitmap);
  bitmap.SaveToStream(Stream);
}

void TwwBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    if (bitmap->Empty()) {
      Clear();
      return;
    }
    LoadFromBitmap(bitmap);
    SetTransparent(bitmap->Transparent());
    // The source's colour is taken only if it is transparent; otherwise the present
    // TransparentColor stays.
    if (bitmap->Transparent()) TransparentColor = bitmap->TransparentColor();
    return;
  }
  // Another TwwBitmap is kept out of this branch and left to the inherited Assign. Drawing it onto
  // a bitmap would lose its settings, which AssignTo copies one by one.
  if (auto* graphic = dynamic_cast<TGraphic*>(Source); graphic && !dynamic_cast<TwwBitmap*>(Source)) {
    LoadFromGraphic(graphic);
    return;
  }
  TGraphic::Assign(Source);
}

void TwwBitmap::AssignTo(TPersistent* Dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    SaveToBitmap(bitmap);
    bitmap->SetTransparent(Transparent());
    // clNone means the colour comes from the top left pixel, so there is no fixed colour to pass
    // on.
    if (TransparentColor != clNone) bitmap->SetTransparentColor(TransparentColor);
    return;
  }
  if (auto* other = dynamic_cast<TwwBitmap*>(Dest)) {
    if (Empty()) {
      // An empty source only clears the target; the target's settings stay.
      other->Clear();
      return;
    }
    // Suppresses the notice from NewImage and from the setters, so the target reports one change
    // when it is complete.
    other->FIgnoreChange = true;
    other->RespectPalette = RespectPalette;
    other->UseHalftonePalette = UseHalftonePalette;
    other->NewImage(FWidth, FHeight);
    if (other->FBits) std::memcpy(other->FBits, FBits, static_cast<std::size_t>(ImageSize()));
    other->SetTransparent(Transparent());
    other->SmoothStretching = SmoothStretching;
    other->TransparentColor = TransparentColor;
    other->PixelFormat = PixelFormat;
    other->FColorTable = FColorTable;
    other->FSourceHadColorTable = FSourceHadColorTable;
    other->FSourceHadMoreColors = FSourceHadMoreColors;
    other->FIgnoreChange = false;
    other->Changed(other);
    return;
  }
  TGraphic::AssignTo(Dest);
}

// --- drawing -----------------------------------------------------------------------------

COLORREF TwwBitmap::TransparentRGB() const {
  // With no colour set, the top left pixel serves as the mask colour, and its value follows any
  // edit of that pixel.
  if (TransparentColor == clNone) return Empty() ? 0 : static_cast<COLORREF>(Pixel(0, 0));
  return ColorToRGB(TransparentColor);
}

void TwwBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HPALETTE old = nullptr;
  // DrawTiled sets FSkipPalette because it selects the palette once around all its tiles.
  if (!FSkipPalette) SelectPalette(ACanvas, old);
  const int w = Rect.right - Rect.left;
  const int h = Rect.bottom - Rect.top;
  // At the original size no scaling is needed, so SmoothStretching has no effect there.
  if (w == FWidth && h == FHeight) {
    if (Transparent() && !FCopyingOut)
      DrawTransparent(ACanvas, Rect);
    else
      BitBlt(ACanvas->Handle(), Rect.left, Rect.top, w, h, FDC, 0, 0, SRCCOPY);
  } else if (SmoothStretching) {
    DrawSmooth(ACanvas, Rect);
  } else {
    DrawStretched(ACanvas, Rect);
  }
  if (!FSkipPalette) RestorePalette(ACanvas, old);
}

void TwwBitmap::DrawTransparent(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  // Nothing is scaled here: a larger rectangle is filled only as far as the picture reaches, and a
  // smaller one cuts it off.
  const int w = std::min<int>(Rect.right - Rect.left, FWidth);
  const int h = std::min<int>(Rect.bottom - Rect.top, FHeight);
  if (w <= 0 || h <= 0) return;
  // The target area is copied out, the picture's pixels that are not of the
  // mask colour are put on it, and it goes back: mask pixels leave the
  // canvas as it was.
  const COLORREF key = TransparentRGB();
  TwwBitmap area;
  area.NewImage(w, h);
  if (area.Empty()) return;
  HDC dc = ACanvas->Handle();
  BitBlt(area.FDC, 0, 0, w, h, dc, Rect.left, Rect.top, SRCCOPY);
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = ScanLine(y);
    unsigned char* dst = area.ScanLine(y);
    for (int x = 0; x < w; ++x, src += 3, dst += 3)
      if (RGB(src[2], src[1], src[0]) != key) std::memcpy(dst, src, 3);
  }
  BitBlt(dc, Rect.left, Rect.top, w, h, area.FDC, 0, 0, SRCCOPY);
}

void TwwBitmap::DrawStretched(TCanvas* ACanvas, const TRect& Rect) {
  const int w = Rect.right - Rect.left;
  const int h = Rect.bottom - Rect.top;
  if (Empty() || w <= 0 || h <= 0) return;
  if (Transparent() && !FCopyingOut) {
    TwwBitmap stretched;
    stretched.NewImage(w, h);
    if (stretched.Empty()) return;
    // COLORONCOLOR drops or repeats pixels without mixing them, so mask pixels keep their exact
    // colour and the comparison in DrawTransparent still finds them.
    SetStretchBltMode(stretched.FDC, COLORONCOLOR);
    StretchBlt(stretched.FDC, 0, 0, w, h, FDC, 0, 0, FWidth, FHeight, SRCCOPY);
    // The colour is fixed from this picture; left at clNone, the copy would take its own corner
    // pixel instead.
    stretched.TransparentColor = static_cast<TColor>(TransparentRGB());
    stretched.DrawTransparent(ACanvas, Rect);
    return;
  }
  HDC dc = ACanvas->Handle();
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, Rect.left, Rect.top, w, h, FDC, 0, 0, FWidth, FHeight, SRCCOPY);
  // The canvas belongs to the caller, so its stretch mode is put back.
  SetStretchBltMode(dc, oldMode);
}

void TwwBitmap::DrawSmooth(TCanvas* ACanvas, const TRect& Rect) {
  const int tw = Rect.right - Rect.left;
  const int th = Rect.bottom - Rect.top;
  if (Empty() || tw <= 0 || th <= 0) return;
  TwwBitmap target;
  target.NewImage(tw, th);
  if (target.Empty()) return;
  if (tw == FWidth && th == FHeight) {
    std::memcpy(target.FBits, FBits, static_cast<std::size_t>(ImageSize()));
  } else {
    // Source steps in 15-bit fixed point, 32768 being one pixel. From 3 to 4 columns the step is 2
    // * 32768 / 4 = 16384, so column 1 samples halfway between source columns 0 and 1.
    const long stepX = (static_cast<long>(FWidth - 1) * 32768) / tw;
    const long stepY = (static_cast<long>(FHeight - 1) * 32768) / th;
    long accY = 0;
    for (int y = 0; y < th; ++y, accY += stepY) {
      const int sy = static_cast<int>(accY >> 15);
      const long fy = accY & 32767;
      const unsigned char* row0 = ScanLine(std::min(sy, FHeight - 1));
      // At the bottom edge the lower row falls back to the last one instead of reading past the
      // image.
      const unsigned char* row1 = ScanLine(std::min(sy + 1, FHeight - 1));
      unsigned char* out = target.ScanLine(y);
      long accX = 0;
      for (int x = 0; x < tw; ++x, accX += stepX, out += 3) {
        const int sx = static_cast<int>(accX >> 15);
        const int sx1 = std::min(sx + 1, FWidth - 1);
        const long fx = accX & 32767;
        // Bilinear weights of the four surrounding pixels. They add up to 32768, so the shift by
        // 15 brings the sum back to 0..255. With fx and fy both at 16384 each weight is 8192, a
        // quarter.
        const long w1 = (32768 - fy) - ((fx * (32768 - fy)) >> 15);
        const long w2 = (fx * (32768 - fy)) >> 15;
        const long w3 = fy - ((fx * fy) >> 15);
        const long w4 = (fx * fy) >> 15;
        for (int ch = 0; ch < 3; ++ch)
          out[ch] = static_cast<unsigned char>(
              (row0[sx * 3 + ch] * w1 + row0[sx1 * 3 + ch] * w2 + row1[sx * 3 + ch] * w3 + row1[sx1 * 3 + ch] * w4) >>
              15);
      }
    }
  }
  if (Transparent() && !FCopyingOut) {
    target.TransparentColor = static_cast<TColor>(TransparentRGB());
    target.DrawTransparent(ACanvas, Rect);
  } else {
    BitBlt(ACanvas->Handle(), Rect.left, Rect.top, tw, th, target.FDC, 0, 0, SRCCOPY);
  }
}

void TwwBitmap::DrawTiled(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HPALETTE old = nullptr;
  SelectPalette(ACanvas, old);
  // Keeps Draw from selecting and restoring the palette for each tile.
  FSkipPalette = true;
  for (int y = 0; y < Rect.bottom; y += FHeight)
    for (int x = 0; x < Rect.right; x += FWidth) {
      // A tile has exactly the picture's size, so Draw takes its unscaled path.
      const TRect tile{x - Rect.left, y - Rect.top, x - Rect.left + FWidth, y - Rect.top + FHeight};
      Draw(ACanvas, tile);
    }
  FSkipPalette = false;
  RestorePalette(ACanvas, old);
}

// --- effects ---------------------------------------------------------------------------------

std::vector<unsigned char> TwwBitmap::CopyPixels() const {
  // Effects that read other pixels work from this copy; reading the live rows would mix in pixels
  // already changed.
  return Empty() ? std::vector<unsigned char>() : std::vector<unsigned char>(FBits, FBits + ImageSize());
}

const unsigned char* TwwBitmap::PixelAt(const std::vector<unsigned char>& pixels, int X, int Y) const {
  // Coordinates outside are pulled to the nearest edge pixel, so effects can look past the border.
  // The image must not be empty, and pixels must have the current size and stride.
  X = ClampTo(X, 0, FWidth - 1);
  Y = ClampTo(Y, 0, FHeight - 1);
  return pixels.data() + static_cast<std::ptrdiff_t>(Y) * FStride + X * 3;
}

void TwwBitmap::ApplyTable(const unsigned char (&Table)[256]) {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    // One table serves all three channels. The loop ends with the last pixel, so the row padding
    // is left alone.
    for (int k = 0; k < FWidth * 3; ++k) p[k] = Table[p[k]];
  }
  Changed(this);
}

void TwwBitmap::BlurPass(int Radius) {
  if (Empty()) return;
  const auto src = CopyPixels();
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* out = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, out += 3) {
      const unsigned char* a = PixelAt(src, x - Radius, y - Radius);
      const unsigned char* b = PixelAt(src, x + Radius, y - Radius);
      const unsigned char* c = PixelAt(src, x - Radius, y + Radius);
      const unsigned char* d = PixelAt(src, x + Radius, y + Radius);
      // Averages the four diagonal neighbours at distance Radius; the pixel's own value does not
      // enter.
      for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<unsigned char>((a[ch] + b[ch] + c[ch] + d[ch]) / 4);
    }
  }
  Changed(this);
}

void TwwBitmap::Blur(int Amount) {
  // Goes from the widest radius down to 1, each pass working on the result of the one before.
  // Amount 3 makes three passes and three change notices; zero or less does nothing.
  for (int r = Amount; r >= 1; --r) BlurPass(r);
}

// Moves each value away from the middle in proportion to its distance. With Amount 128, 200
// becomes 200 + 72 * 128 / 256 = 236 and 50 becomes 50 - 39 = 11. A negative Amount draws values
// towards the middle.
void TwwBitmap::Contrast(int Amount) {
  unsigned char table[256];
  for (int v = 0; v < 256; ++v)
    table[v] = v < 127 ? Clamp255(v - std::abs(128 - v) * Amount / 256) : Clamp255(v + std::abs(128 - v) * Amount / 256);
  ApplyTable(table);
}

// Covers a share of the way to white, or to black for a negative Amount. With 128, 100 becomes 100
// + (128 * 155 >> 8) = 177; with -128 it becomes 50.
void TwwBitmap::Lightness(int Amount) {
  unsigned char table[256];
  for (int v = 0; v < 256; ++v)
    table[v] = Amount > 0 ? Clamp255(v + ((Amount * (255 - v)) >> 8)) : Clamp255(v - ((v * std::abs(Amount)) >> 8));
  ApplyTable(table);
}

void TwwBitmap::Emboss() {
  // The pixel taken for the lowest rows stands in column 1, so two columns are needed.
  if (FWidth < 2 || FHeight < 2) return;
  const auto src = CopyPixels();
  const unsigned char* bottom = PixelAt(src, 1, FHeight - 1);
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* out = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, out += 3) {
      const unsigned char* n = y >= FHeight - 2 ? bottom : PixelAt(src, std::min(x + 1, FWidth - 1), y + 1);
      // Averages the pixel with the inverse of its lower right neighbour. Equal pixels give 127, a
      // flat grey; 200 beside 100 gives (200 + 155) / 2 = 177.
      for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<unsigned char>((out[ch] + (255 - n[ch])) / 2);
    }
  }
  Changed(this);
}

void TwwBitmap::Flip(bool Horizontal) {
  if (Empty()) return;
  if (Horizontal) {
    for (int y = 0; y < FHeight; ++y) {
      unsigned char* row = ScanLine(y);
      // Stopping at half the width keeps pairs from being swapped back; the middle column of an
      // odd width stays.
      for (int x = 0; x < FWidth / 2; ++x)
        std::swap_ranges(row + x * 3, row + x * 3 + 3, row + (FWidth - 1 - x) * 3);
    }
  } else {
    for (int y = 0; y <= (FHeight - 1) / 2; ++y) {
      const int mirror = FHeight - 1 - y;
      // The middle row of an odd height is its own mirror, and swap_ranges must not be given
      // overlapping ranges.
      if (mirror != y) std::swap_ranges(ScanLine(y), ScanLine(y) + FWidth * 3, ScanLine(mirror));
    }
  }
  Changed(this);
}

void TwwBitmap::Grayscale() {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    // Each channel is divided before adding, so the sum fits a byte, at the cost of some rounding
    // down: 100, 100, 100 gives 99, while white stays 255.
    for (int x = 0; x < FWidth; ++x, p += 3) p[0] = p[1] = p[2] = static_cast<unsigned char>(p[0] / 3 + p[1] / 3 + p[2] / 3);
  }
  Changed(this);
}

void TwwBitmap::Invert() {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int k = 0; k < FWidth * 3; ++k) p[k] = static_cast<unsigned char>(255 - p[k]);
  }
  Changed(this);
}

// Color is packed as PackedOf does it, with red in the high byte, unlike a COLORREF: pure red is
// 0xFF0000. Matching pixels turn black, all others white.
void TwwBitmap::MakeMask(int Color) {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 3) std::memset(p, PackedOf(p) == Color ? 0 : 255, 3);
  }
  Changed(this);
}

// Both colours use the packing of PackedOf, and only exact matches are replaced.
void TwwBitmap::RecolorPixels(int NewColor, int OldColor) {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 3)
      if (PackedOf(p) == OldColor) {
        p[0] = static_cast<unsigned char>(NewColor & 0xFF);
        p[1] = static_cast<unsigned char>((NewColor >> 8) & 0xFF);
        p[2] = static_cast<unsigned char>((NewColor >> 16) & 0xFF);
      }
  }
  Changed(this);
}

// Negative amounts darken a channel; results stop at 0 and 255.
void TwwBitmap::AddRGB(int Red, int Green, int Blue) {
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 3) {
      p[0] = Clamp255(p[0] + Blue);
      p[1] = Clamp255(p[1] + Green);
      p[2] = Clamp255(p[2] + Red);
    }
  }
  Changed(this);
}

void TwwBitmap::Tint(int Red, int Green, int Blue) {
  const bool skip = TransparentColor != clNone;
  const COLORREF key = skip ? ColorToRGB(TransparentColor) : 0;
  // Half the argument less 128 is the shift: 256 leaves the channel as it is, 0 lowers it by 128,
  // and larger values raise it.
  const int db = static_cast<int>(std::trunc(Blue * 0.5)) - 128;
  const int dg = static_cast<int>(std::trunc(Green * 0.5)) - 128;
  const int dr = static_cast<int>(std::trunc(Red * 0.5)) - 128;
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 3) {
      // Mask pixels keep their colour, or they would no longer match it and would show up when
      // drawn.
      if (skip && RGB(p[2], p[1], p[0]) == key) continue;
      p[0] = Clamp255(p[0] + db);
      p[1] = Clamp255(p[1] + dg);
      p[2] = Clamp255(p[2] + dr);
    }
  }
  Changed(this);
}

void TwwBitmap::Rotate(TPoint Center, double Angle) {
  if (Empty()) return;
  const auto src = CopyPixels();
  // A negative coordinate selects the middle of the picture on that axis.
  const int cx = Center.x < 0 ? FWidth / 2 : Center.x;
  const int cy = Center.y < 0 ? FHeight / 2 : Center.y;
  // The angle is negated because the loop goes backwards: it asks for each target pixel where it
  // came from, so the turned picture has no holes.
  const double e = -Angle * M_PI / 180.0;
  const double c = std::cos(e);
  const double s = std::sin(e);
  // Target pixels whose origin lies outside get the colour of the old top left pixel.
  const unsigned char* fill = src.data();
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* out = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, out += 3) {
      // Doubled coordinates plus one address pixel centres in whole numbers. At angle 0 with cx 5
      // and x 7, u is 5 and sx is 5 + (5 - 1) / 2 = 7, the same pixel.
      const long u = 2L * x - 2L * cx + 1;
      const long w = 2L * y - 2L * cy + 1;
      const int sx = cx + HalfDown(std::lround(u * c - w * s) - 1);
      const int sy = cy + HalfDown(std::lround(u * s + w * c) - 1);
      const unsigned char* from =
          sx >= 0 && sx < FWidth && sy >= 0 && sy < FHeight ? PixelAt(src, sx, sy) : fill;
      std::memcpy(out, from, 3);
    }
  }
  Changed(this);
}

void TwwBitmap::Saturation(int Amount) {
  // Negative amounts shift the magnitude and keep the sign.
  auto scaled = [Amount](int v) -> int {
    const long product = static_cast<long>(Amount) * v;
    return product >= 0 ? static_cast<int>(product >> 8) : -static_cast<int>((-product) >> 8);
  };
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* p = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, p += 3) {
      const int g = p[0] / 3 + p[1] / 3 + p[2] / 3;
      // Scales the distance from grey by Amount / 256: 256 changes nothing and 0 gives grey. With
      // 128, a channel of 200 over a grey of 100 becomes 100 + 100 - 50 = 150.
      for (int ch = 0; ch < 3; ++ch) p[ch] = Clamp255(g + scaled(p[ch]) - scaled(g));
    }
  }
  Changed(this);
}

void TwwBitmap::Sharpen(int Radius) {
  if (Empty()) return;
  const auto src = CopyPixels();
  static const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  static const int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* out = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, out += 3) {
      const unsigned char* v = PixelAt(src, x, y);
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int k = 0; k < 8; ++k) sum += PixelAt(src, x + dx[k] * Radius, y + dy[k] * Radius)[ch];
        // Twice the pixel less an eighth of each of the eight neighbours. Equal pixels stay as
        // they are; 100 among neighbours of 80 becomes (25600 - 10240) / 128 = 120.
        out[ch] = Clamp255((256 * v[ch] - 16 * sum) / 128);
      }
    }
  }
  Changed(this);
}

void TwwBitmap::Spray(int Amount) {
  if (Empty() || Amount <= 0) return;
  const auto src = CopyPixels();
  // The seed depends on the size alone, so the same picture and Amount scatter the same way on
  // each run.
  std::mt19937 rng(static_cast<unsigned>(FWidth * 7919 + FHeight));
  // Zero is caught here because c can be 0, and a remainder by zero is undefined.
  auto random = [&rng](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int y = 0; y < FHeight; ++y) {
    unsigned char* out = ScanLine(y);
    for (int x = 0; x < FWidth; ++x, out += 3) {
      const int c = random(Amount);
      // The offset lies between 1 - c and c: with c at 3 it runs from -2 to 3. A fresh c for each
      // pixel makes short moves more frequent than long ones.
      const int sx = ClampTo(c + x - random(2 * c), 0, FWidth - 1);
      const int sy = ClampTo(c + y - random(2 * c), 0, FHeight - 1);
      std::memcpy(out, PixelAt(src, sx, sy), 3);
    }
  }
  Changed(this);
}

void TwwBitmap::Wave(bool Wrap, int Amplitude, int RowPeriod, int ColumnPeriod) {
  // Both periods are divisors below.
  if (Empty() || RowPeriod == 0 || ColumnPeriod == 0) return;
  // The wrap below takes a remainder by FHeight - 1, which would be zero for a single row.
  if (Wrap && FHeight < 2) return;
  const auto src = CopyPixels();
  // Without wrapping, places that receive no source pixel stay white.
  std::vector<unsigned char> result(src.size(), 255);
  // The sideways shift depends only on the row, so it is worked out once and not per pixel.
  std::vector<int> rowShift(static_cast<std::size_t>(FHeight));
  for (int y = 0; y < FHeight; ++y)
    rowShift[static_cast<std::size_t>(y)] = static_cast<int>(std::lround(Amplitude * std::sin(static_cast<double>(y) / RowPeriod)));
  for (int x = 0; x < FWidth; ++x) {
    int sourceRow = static_cast<int>(std::lround(Amplitude * std::sin(static_cast<double>(x) / ColumnPeriod)));
    if (Wrap) {
      // Counts back from the bottom: with 10 rows, -1 gives 9, -10 gives 0 and -11 gives 9 again.
      if (sourceRow < 0) sourceRow = FHeight - 1 - ((-sourceRow - 1) % FHeight);
      else if (sourceRow >= FHeight) sourceRow %= FHeight - 1;
    }
    for (int y = 0; y < FHeight; ++y, ++sourceRow) {
      int sx = rowShift[static_cast<std::size_t>(y)] + x;
      if (Wrap) {
        sx %= FWidth;
        // The remainder of a negative number is negative or zero in C++, so it is lifted back into
        // the row.
        if (sx < 0) sx += FWidth;
        if (sourceRow >= FHeight) sourceRow = 0;
      } else {
        // The source row only grows down the column, so nothing more can follow; a row still above
        // the top may yet enter, hence the continue below.
        if (sourceRow >= FHeight) break;
        if (sourceRow < 0 || sx < 0 || sx >= FWidth) continue;
      }
      std::memcpy(result.data() + static_cast<std::ptrdiff_t>(y) * FStride + x * 3,
                  src.data() + static_cast<std::ptrdiff_t>(sourceRow) * FStride + sx * 3, 3);
    }
  }
  // The result has the length of the copied pixels, so it fills the image exactly.
  std::memcpy(FBits, result.data(), result.size());
  Changed(this);
}
