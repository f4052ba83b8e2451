/*
 * Checks the graphics classes mainly in memory: a test fills a small bitmap through its canvas,
 * draws on it, and compares single pixels with colours worked out beforehand. Streams, files and
 * form properties are checked by a round trip, where a second object loads what the first one
 * saved and has to show the same picture. Bitmap files that must be refused are built byte by byte
 * from a header helper, so that single fields can be given impossible values. Where GDI handles
 * are created directly, a test deselects and deletes them itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gdi/GdiSurface.h"
#include "vcl/Graphics.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Sets the format before the size and then paints the whole area, so a test starts from known
// pixels. The canvas brush keeps the fill colour afterwards; a test that fills with another colour
// sets the brush again first.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor fill, TPixelFormat format = pfDevice) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(fill);
  b->Canvas()->FillRect(Rect(0, 0, w, h));
  return b;
}

TEST(Colour, SystemColoursResolveAndNamesRoundTrip) {
  EXPECT_EQ(clNone, 0x1FFFFFFF);
  EXPECT_EQ(clDefault, 0x20000000);
  // The high byte 0xFF marks a system colour and the low byte is its index, here 0x0F for
  // COLOR_BTNFACE. Such a value has to go through ColorToRGB before GDI can use it, while a plain
  // colour passes through unchanged.
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000F));
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(ColorToRGB(14072485), 14072485u);
  // -16777197 is 0xFF000013 as an unsigned number, and 0x13 is 19.
  EXPECT_EQ(static_cast<TColor>(-16777197), TColorSys(19));  // stored system colour 19
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("clWindow"), clWindow);
  // The digits run blue, green, red, so the last pair, FF, is the red part. Decimal text works
  // too: 12632256 is 0xC0C0C0.
  EXPECT_EQ(StringToColor("$0000FF"), clRed);
  EXPECT_EQ(StringToColor("12632256"), clSilver);
  EXPECT_THROW(StringToColor("notacolour"), EConvertError);
  int64_t v = 0;
  EXPECT_TRUE(IdentToInt(TColorTypeInfo(), "clHighlight", v));
  EXPECT_EQ(v, clHighlight);
}

// Counts notifications. It derives from TObject and Hit takes the sender so that the pair fits a
// TNotifyEvent.
struct Counter : TObject {
  int n = 0;
  void Hit(TObject*) { ++n; }
};

TEST(Font, SizeHeightAndNotification) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  // A negative height is the character height in pixels: 8 points at 96 dpi is 8 * 96 / 72, about
  // 10.7, rounded to 11. Nine points give exactly 12.
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  Counter c;
  f.OnChange = TNotifyEvent(&c, &Counter::Hit);
  f.SetSize(9);
  EXPECT_EQ(f.Height(), -12);
  f.SetSize(9);  // no change, no notification
  f.SetStyle(TFontStyles{fsBold});
  f.SetColor(clRed);
  // Size, style and colour count once each; the repeated SetSize(9) must add nothing.
  EXPECT_EQ(c.n, 3);
  LOGFONT lf;
  // Reads the font back from GDI, which shows that the properties reached the real handle and not
  // just the object's fields.
  GetObject(f.Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfHeight, -12);
  TFont g;
  g.Assign(&f);
  EXPECT_EQ(g.Height(), -12);
  EXPECT_EQ(g.Color(), clRed);
  EXPECT_TRUE(g.Style().Contains(fsBold));
}

TEST(Font, PublishedPropertiesAcceptFormValues) {
  TFont f;
  // Sets properties by name, as a form reader does, so this covers the published type information
  // and not only the setters.
  SetStrProp(&f, "Name", "宋体");
  SetOrdProp(&f, "Height", -13);
  SetOrdProp(&f, "Charset", GB2312_CHARSET);
  SetSetProp(&f, "Style", "[fsBold,fsUnderline]");
  PPropInfo color = GetPropInfo(&f, "Color");
  int64_t red = 0;
  // A colour property is an integer with named values, so the name is first turned into a number
  // by the property's own type and then stored as an ordinal.
  ASSERT_TRUE(IdentToInt(color->PropType, "clRed", red));
  SetOrdProp(&f, color, red);
  EXPECT_EQ(f.Name(), "宋体");
  EXPECT_EQ(f.Height(), -13);
  EXPECT_EQ(f.Charset(), GB2312_CHARSET);
  EXPECT_TRUE(f.Style().Contains(fsUnderline));
  EXPECT_EQ(f.Color(), clRed);
  EXPECT_FALSE(IsStoredProp(&f, GetPropInfo(&f, "Size")));  // Height carries it
  TPen p;
  SetEnumProp(&p, "Mode", "pmXor");
  SetEnumProp(&p, "Style", "psDot");
  EXPECT_EQ(p.Mode(), pmXor);
  EXPECT_EQ(p.Style(), psDot);
  TBrush b;
  SetEnumProp(&b, "Style", "bsClear");
  EXPECT_EQ(b.Style(), bsClear);
}

TEST(Canvas, DrawsWithItsPenBrushAndFont) {
  auto bmp = MakeBitmap(60, 30, clWhite);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(c->Pixels(5, 5), clRed);
  // A filled rectangle leaves out its right and bottom edges, so (10, 10) is the first pixel
  // outside it.
  EXPECT_EQ(c->Pixels(10, 10), clWhite);
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 20);
  c->LineTo(30, 20);
  // LineTo does not draw its end point: the last blue pixel is 29, though the pen position moves
  // on to 30.
  EXPECT_EQ(c->Pixels(29, 20), clBlue);
  EXPECT_EQ(c->PenPos(), (TPoint{30, 20}));
  // A font change after use is selected for the next text.
  c->Font()->SetHeight(-10);
  int small = c->TextWidth("Total");
  c->Font()->SetHeight(-20);
  // Measuring must use the new height at once; a font still selected from the earlier measurement
  // would give the same width again.
  EXPECT_GT(c->TextWidth("Total"), small);
  EXPECT_EQ(c->TextHeight("Ag"), c->TextExtent("Ag").cy);
  // TextOut leaves the pen after the text.
  c->TextOut(2, 2, "ab");
  EXPECT_EQ(c->PenPos(), (TPoint{2 + c->TextWidth("ab"), 2}));
  c->SetPixels(59, 29, clLime);
  EXPECT_EQ(c->Pixels(59, 29), clLime);
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 60, 30));
}

// A pen drawn in two colours by turns keeps the colour set aside for when it
// comes back; each line must still take the colour of its moment, also
// after a width change, whose lines are wider.
TEST(Canvas, PenInTwoColoursByTurnsDrawsEachLineInItsColour) {
  auto bmp = MakeBitmap(40, 40, clWhite);
  TCanvas* c = bmp->Canvas();
  const TColor colours[] = {clRed, clBlue, clRed, clBlue, clRed, clGreen, clRed};
  for (int i = 0; i < 7; ++i) {
    c->Pen()->SetColor(colours[i]);
    c->MoveTo(0, i * 2);
    c->LineTo(30, i * 2);
  }
  // Checked only after all seven lines are drawn, so a line that took the colour of a later or
  // earlier pen shows up with its own number.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c->Pixels(10, i * 2), colours[i]) << "line " << i;
  c->Pen()->SetWidth(3);
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 30);
  c->LineTo(30, 30);
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 36);
  c->LineTo(30, 36);
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 24);
  c->LineTo(30, 24);
  EXPECT_EQ(c->Pixels(10, 30), clBlue);
  EXPECT_EQ(c->Pixels(10, 36), clRed);
  EXPECT_EQ(c->Pixels(10, 24), clBlue);
  // Three pixels wide, the line at 24 covers rows 23 to 25 and the line at 30 covers 29 to 31, so
  // row 27 between them stays white.
  EXPECT_EQ(c->Pixels(10, 27), clWhite);
}

TEST(Canvas, ClearBrushTextIsTransparentSolidBrushIsOpaque) {
  auto a = MakeBitmap(50, 20, clWhite), b = MakeBitmap(50, 20, clWhite);
  a->Canvas()->Brush()->SetColor(clYellow);
  a->Canvas()->TextOut(0, 0, "I");
  // The last column of the top row belongs to the cell of the letter but not to its stroke, so its
  // colour tells whether the text background was painted.
  EXPECT_EQ(a->Canvas()->Pixels(a->Canvas()->TextWidth("I") - 1, 0), clYellow);
  b->Canvas()->Brush()->SetColor(clYellow);
  b->Canvas()->Brush()->SetStyle(bsClear);
  b->Canvas()->TextOut(0, 0, "I");
  EXPECT_EQ(b->Canvas()->Pixels(b->Canvas()->TextWidth("I") - 1, 0), clWhite);
}

TEST(Canvas, TextRectClipsAndFormats) {
  auto bmp = MakeBitmap(100, 30, clWhite);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetStyle(bsClear);
  // The text starts at 0, left of the rectangle, and ten wide letters run far past its right side,
  // so both edges have to cut it. Columns 9 and 20 are the nearest ones outside, since the right
  // edge is exclusive.
  c->TextRect(Rect(10, 0, 20, 30), 0, 5, "WWWWWWWWWW");
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(c->Pixels(9, y), clWhite);
    EXPECT_EQ(c->Pixels(20, y), clWhite);
  }
  TRect r = Rect(0, 0, 40, 0);
  String text = "one two three four five";
  // With tfCalcRect the rectangle is an output: its width of 40 sets where lines break, and the
  // bottom, 0 on entry, comes back as the height needed. More than one line height proves that the
  // text was wrapped.
  c->TextRect(r, text, TTextFormat{tfCalcRect, tfWordBreak});
  EXPECT_GT(r.bottom, c->TextHeight("A"));
}

TEST(Canvas, WithoutAHandleDrawingRaises) {
  TCanvas c;
  EXPECT_THROW(c.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  c.Lock();
  EXPECT_EQ(c.LockCount(), 1);
  // The same thread may take the lock again, which raises the count to 2, so two Unlock calls are
  // needed to get back to 0. Locking works without a handle, unlike drawing.
  EXPECT_TRUE(c.TryLock());
  c.Unlock();
  c.Unlock();
  EXPECT_EQ(c.LockCount(), 0);
}

TEST(Canvas, CopyRectAndXorPen) {
  auto src = MakeBitmap(4, 4, clRed), dst = MakeBitmap(8, 8, clWhite);
  // Source and target sizes differ, so the 4 x 4 picture is stretched to 8 x 8 and its red reaches
  // the far corner.
  dst->Canvas()->CopyRect(Rect(0, 0, 8, 8), src->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(dst->Canvas()->Pixels(7, 7), clRed);
  dst->Canvas()->SetCopyMode(cmSrcInvert);
  dst->Canvas()->CopyRect(Rect(0, 0, 4, 4), src->Canvas(), Rect(0, 0, 4, 4));
  // Red combined with the same red by XOR gives 0, which is black.
  EXPECT_EQ(dst->Canvas()->Pixels(1, 1), clBlack);
  // An XOR line drawn twice disappears.
  auto m = MakeBitmap(20, 5, clSilver);
  m->Canvas()->Pen()->SetMode(pmXor);
  m->Canvas()->Pen()->SetColor(clWhite);
  for (int i = 0; i < 2; ++i) {
    m->Canvas()->MoveTo(0, 2);
    m->Canvas()->LineTo(20, 2);
    // Silver 0xC0C0C0 XOR white 0xFFFFFF is 0x3F3F3F; the second pass applies white again and
    // brings silver back.
    EXPECT_EQ(m->Canvas()->Pixels(5, 2), i == 0 ? static_cast<TColor>(0x3F3F3F) : clSilver);
  }
}

TEST(Canvas, FloodFillStopsAtTheBorder) {
  auto b = MakeBitmap(10, 10, clWhite);
  TCanvas* c = b->Canvas();
  // A clear brush makes Rectangle draw only its outline, so the inside keeps the white that the
  // flood fill looks for.
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(2, 2, 8, 8);
  // Setting a colour also makes the clear brush solid again; otherwise the fill would have nothing
  // to paint with.
  c->Brush()->SetColor(clRed);
  // fsSurface spreads as long as pixels have the given colour. The black outline ends the white
  // area, so the white outside is not reached.
  c->FloodFill(4, 4, clWhite, fsSurface);
  EXPECT_EQ(c->Pixels(4, 4), clRed);
  EXPECT_EQ(c->Pixels(2, 4), clBlack);
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
}

TEST(Bitmap, SizeChangesKeepThePictureAndAddWhite) {
  auto b = MakeBitmap(4, 4, clRed);
  b->SetSize(8, 6);
  EXPECT_EQ(b->Width(), 8);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clRed);
  // (7, 5) lies outside the old 4 x 4 area, so it shows what newly gained pixels are filled with.
  EXPECT_EQ(b->Canvas()->Pixels(7, 5), clWhite);
  b->SetPixelFormat(pf24bit);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clRed);
  TBitmap copy;
  copy.Assign(b.get());
  b->Canvas()->SetPixels(0, 0, clBlue);
  EXPECT_EQ(copy.Canvas()->Pixels(0, 0), clRed);  // a copy, not a share
  EXPECT_EQ(copy.PixelFormat(), pf24bit);
  TBitmap empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_THROW(empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(Bitmap, ScanLinesAndCanvasShareThePixels) {
  auto b = MakeBitmap(3, 2, clWhite, pf24bit);
  // ScanLine counts rows from the top, like canvas coordinates, so row 1 is y = 1.
  auto* row = static_cast<std::uint8_t*>(b->ScanLine(1));
  row[0] = 255;  // blue byte of (0, 1)
  row[1] = 0;
  row[2] = 0;
  EXPECT_EQ(b->Canvas()->Pixels(0, 1), clBlue);
  b->Canvas()->SetPixels(2, 0, clRed);
  auto* top = static_cast<std::uint8_t*>(b->ScanLine(0));
  // A 24-bit pixel is stored as blue, green, red and starts at byte 3 * x. Pixel 2 therefore takes
  // bytes 6 to 8, and for red only byte 8 is 255.
  EXPECT_EQ(top[6], 0);
  EXPECT_EQ(top[8], 255);
  auto d = MakeBitmap(2, 2, clWhite);  // device format: 32-bit BGRA rows
  auto* px = static_cast<std::uint32_t*>(d->ScanLine(1));
  // As a 32-bit number the row holds red above green above blue, the reverse of TColor, where red
  // is the lowest byte. Green sits in the middle and reads the same in both.
  px[1] = 0x00FF00;  // green
  EXPECT_EQ(d->Canvas()->Pixels(1, 1), clLime);
}

// Drawing on a bitmap reaches its bits by the time they are used, through
// a scan line, after GdiFlush, or at once for whoever took the bits with
// GetObject; bits written by the caller reach the drawing, at every format.
TEST(Bitmap, DrawingAndScanLinesStayInStepAtEveryFormat) {
  for (TPixelFormat f : {pf8bit, pf16bit, pf24bit}) {
    SCOPED_TRACE(static_cast<int>(f));
    auto b = MakeBitmap(40, 30, clWhite, f);
    int bytes = f == pf8bit ? 1 : f == pf16bit ? 2 : 3;
    // Taken before any drawing and kept, so that a later check can read through this old pointer.
    auto* held = static_cast<std::uint8_t*>(b->ScanLine(15));
    // One pixel's bytes serve as the sample of white, because white is a palette index at 8 bits
    // and a packed value at 16. Comparing raw bytes then works at each format.
    std::vector<std::uint8_t> white(held, held + bytes);
    b->Canvas()->Brush()->SetColor(clBlack);
    b->Canvas()->FillRect(Rect(10, 10, 20, 20));
    auto* row = static_cast<std::uint8_t*>(b->ScanLine(15));
    EXPECT_NE(std::memcmp(row + 12 * bytes, white.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(row + 25 * bytes, white.data(), bytes), 0);
    // The caller's write, then more drawing: both show.
    std::memcpy(row + 30 * bytes, row + 12 * bytes, bytes);
    // This fill stays in columns 0 to 4, away from the caller's pixel at 30. If drawing worked on
    // pixels older than that write, the pixel would turn white again.
    b->Canvas()->FillRect(Rect(0, 0, 5, 30));
    EXPECT_EQ(b->Canvas()->Pixels(30, 15), clBlack);
    EXPECT_EQ(b->Canvas()->Pixels(25, 15), clWhite);
    // A pointer taken before the drawing reads it after GdiFlush.
    b->Canvas()->FillRect(Rect(35, 15, 38, 16));
    GdiFlush();
    EXPECT_EQ(std::memcmp(held + 36 * bytes, row + 12 * bytes, bytes), 0);
    // Column 2 was painted by the earlier fill of columns 0 to 4, so the old pointer must show
    // that drawing too.
    EXPECT_EQ(std::memcmp(held + 2 * bytes, row + 12 * bytes, bytes), 0);
    // Whoever takes the bits from the handle sees each drawing at once.
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(b->Handle(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    // Row 25 is found by counting down from the start of the bits, which relies on the rows being
    // stored from the top.
    auto* bits = static_cast<std::uint8_t*>(ds.dsBm.bmBits) + 25 * ds.dsBm.bmWidthBytes;
    b->Canvas()->FillRect(Rect(0, 25, 40, 26));
    // There is no GdiFlush or ScanLine between the fill and this read; having asked for the bits
    // through GetObject must be enough.
    EXPECT_EQ(std::memcmp(bits + 39 * bytes, row + 12 * bytes, bytes), 0);
    // Copied into another bitmap, the picture is whole.
    auto c = MakeBitmap(40, 30, clWhite, f);
    c->Canvas()->Draw(0, 0, b.get());
    // Pixel (30, 15) was written by the caller and (15, 12) by the canvas, so the copy has to
    // contain both kinds of change.
    EXPECT_EQ(c->Canvas()->Pixels(30, 15), clBlack);
    EXPECT_EQ(c->Canvas()->Pixels(15, 12), clBlack);
    EXPECT_EQ(c->Canvas()->Pixels(25, 15), clWhite);
  }
}

TEST(Bitmap, BmpRoundTripsAtEveryPixelFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    // A width of 7 makes row padding matter: at 24 bits a row has 21 bytes and is padded to 24.
    // The black pixels in opposite corners would move if rows were flipped or the padding
    // miscounted.
    auto b = MakeBitmap(7, 5, clWhite, f);
    b->Canvas()->SetPixels(0, 0, clBlack);
    b->Canvas()->SetPixels(6, 4, clBlack);
    // One bit per pixel has room for two colours only, so red is left out.
    if (f != pf1bit) {
      b->Canvas()->SetPixels(3, 2, clRed);
    }
    TMemoryStream s;
    b->SaveToStream(&s);
    // Saving leaves the stream position at the end, so it goes back to the start before loading.
    s.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&s);
    EXPECT_EQ(c.Width(), 7) << f;
    EXPECT_EQ(c.Height(), 5) << f;
    EXPECT_EQ(c.Canvas()->Pixels(0, 0), clBlack) << f;
    EXPECT_EQ(c.Canvas()->Pixels(6, 4), clBlack) << f;
    EXPECT_EQ(c.Canvas()->Pixels(1, 0), clWhite) << f;
    if (f != pf1bit) {
      EXPECT_EQ(c.Canvas()->Pixels(3, 2), clRed) << f;
    }
  }
}

// Builds only the 14-byte file header and the 40-byte info header; the caller appends the colour
// table and the pixels. The pixel offset allows 4 bytes for each colour, so two colours give 14 +
// 40 + 8 = 62. Arguments are written without checks, which lets tests describe impossible bitmaps.
std::vector<std::uint8_t> BmpHeader(int w, int h, int bpp, int compression, int colours, std::uint32_t imageBytes) {
  std::vector<std::uint8_t> v;
  // Writes the lowest byte first, the byte order of the BMP format, whatever the order of the
  // machine.
  auto u32 = [&](std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
  };
  std::uint32_t off = 14 + 40 + 4 * colours;
  v.push_back('B');
  v.push_back('M');
  u32(off + imageBytes);
  u32(0);
  u32(off);
  u32(40);
  u32(static_cast<std::uint32_t>(w));
  u32(static_cast<std::uint32_t>(h));
  u16(1);
  u16(static_cast<std::uint16_t>(bpp));
  u32(static_cast<std::uint32_t>(compression));
  u32(imageBytes);
  u32(0);
  u32(0);
  u32(static_cast<std::uint32_t>(colours));
  u32(0);
  return v;
}

// Goes through a memory stream and rewinds it, since writing leaves the position at the end.
// Exceptions from loading pass on to the caller.
void Load(TBitmap& b, const std::vector<std::uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  s.SetPosition(0);
  b.LoadFromStream(&s);
}

TEST(Bitmap, ReadsRunLengthEncodedBitmaps) {
  // 4 x 2, RLE8, palette {black, red}: bottom row "0 1 1 0", top row "1 1 1 1".
  auto v = BmpHeader(4, 2, 8, BI_RLE8, 2, 0);
  // Palette entries are blue, green, red and an unused byte, so 0, 0, 255, 0 is red.
  for (std::uint8_t b : {0, 0, 0, 0, 0, 0, 255, 0}) v.push_back(b);
  // Pairs are a count and a colour index: 1,0 2,1 1,0 give black, red, red, black. 0,0 ends the
  // row, 4,1 fills the next one with red, and 0,1 ends the bitmap. The first row lands at y = 1
  // because rows are stored from the bottom.
  for (std::uint8_t b : {1, 0, 2, 1, 1, 0, 0, 0, 4, 1, 0, 1}) v.push_back(b);
  TBitmap b;
  Load(b, v);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.Canvas()->Pixels(0, 1), clBlack);
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(3, 1), clBlack);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
}

TEST(Bitmap, MalformedFilesRaiseInsteadOfReadingPastTheData) {
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back({'B', 'M', 0, 0});                             // truncated header
  // The header promises 100 rows of 300 bytes, but nothing follows it.
  bad.push_back(BmpHeader(100, 100, 24, BI_RGB, 0, 30000));    // pixels missing
  bad.push_back(BmpHeader(70000, 70000, 24, BI_RGB, 0, 0));    // absurd size
  bad.push_back(BmpHeader(4, 4, 7, BI_RGB, 0, 0));             // no such depth
  bad.push_back(BmpHeader(4, 4, 8, BI_RGB, 300, 0));           // colour table too long
  auto rle = BmpHeader(4, 2, 8, BI_RLE8, 2, 0);
  for (std::uint8_t b : {0, 0, 0, 0, 0, 0, 255, 0}) rle.push_back(b);
  // A zero count followed by 200 announces 200 literal pixels, yet only two more bytes exist and
  // the row is just 4 wide.
  for (std::uint8_t b : {0, 200, 1, 2}) rle.push_back(b);      // literal run past the end
  bad.push_back(rle);
  auto wrong = BmpHeader(4, 4, 24, BI_RGB, 0, 64);
  wrong[0] = 'X';
  bad.push_back(wrong);
  for (size_t i = 0; i < bad.size(); ++i) {
    TBitmap b;
    EXPECT_THROW(Load(b, bad[i]), EInvalidGraphic) << "case " << i;
  }
}

TEST(Bitmap, SidesBeyondTheLargestSurfaceAreRefusedBeforeAnyPixelIsWritten) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Each added byte is 0x40, so at 24 bits a loaded pixel is the grey 0x404040.
  auto withPixels = [](std::vector<std::uint8_t> v, std::size_t n) {
    v.resize(v.size() + n, 0x40);
    return v;
  };
  auto rle4 = BmpHeader(8, 32768, 4, BI_RLE4, 16, 0);
  rle4.resize(rle4.size() + 64, 0);  // colour table
  // Eight pixels alternating colours 1 and 2, then the end mark. Compressed data may be this
  // short, so the missing bytes cannot be the ground for refusal; the height has to be.
  for (std::uint8_t b : {8, 0x12, 0, 1}) rle4.push_back(b);
  auto topDown = BmpHeader(4, 1, 24, BI_RGB, 0, 16);
  // The height field starts at byte 22, after the file header, the header size and the width. A
  // negative height means rows stored from the top, but INT_MIN has no positive counterpart in 32
  // bits, so it cannot simply be negated.
  topDown[22] = 0x00, topDown[23] = 0x00, topDown[24] = 0x00, topDown[25] = 0x80;  // height INT_MIN
  const Case cases[] = {
      {"32768 wide", withPixels(BmpHeader(32768, 1, 24, BI_RGB, 0, 98304), 98304)},
      {"32768 high", withPixels(BmpHeader(1, 32768, 24, BI_RGB, 0, 4 * 32768), 4 * 32768)},
      {"4-bit RLE 8 x 32768", rle4},
      {"height INT_MIN", withPixels(topDown, 16)},
  };
  for (const Case& c : cases) {
    TBitmap b;
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked as well.
    try {
      Load(b, c.bytes);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(e.Message.empty()) << c.name;
    }
    // A refused file must leave the bitmap empty, not sized without a picture.
    EXPECT_TRUE(b.Empty()) << c.name;
  }
  // The largest side still loads and draws.
  TBitmap wide;
  // 32767 * 3 is 98301, which padding brings to the same 98304 bytes.
  Load(wide, withPixels(BmpHeader(32767, 1, 24, BI_RGB, 0, 98304), 98304));
  EXPECT_EQ(wide.Width(), 32767);
  EXPECT_EQ(wide.Canvas()->Pixels(32766, 0), static_cast<TColor>(0x404040));
  TBitmap sized;
  EXPECT_THROW(sized.SetSize(40000, 2), EInvalidGraphic);
  EXPECT_TRUE(sized.Empty());
}

TEST(Bitmap, TransparentDrawingSkipsTheBottomLeftColour) {
  auto glyph = MakeBitmap(4, 4, clFuchsia);
  glyph->Canvas()->SetPixels(1, 1, clBlue);
  glyph->SetTransparent(true);
  // No colour was set, so it is taken from the bottom left pixel, which is still fuchsia.
  EXPECT_EQ(glyph->TransparentColor(), clFuchsia);
  auto target = MakeBitmap(6, 6, clGreen);
  target->Canvas()->Draw(1, 1, glyph.get());
  // Drawn at (1, 1), the glyph's blue pixel (1, 1) lands on (2, 2), while its fuchsia corner
  // leaves the green at (1, 1).
  EXPECT_EQ(target->Canvas()->Pixels(2, 2), clBlue);
  EXPECT_EQ(target->Canvas()->Pixels(1, 1), clGreen);
  glyph->SetTransparentColor(clBlue);
  // Naming a colour ends the choice by corner pixel. Blue is now the colour left out, and fuchsia
  // is drawn like any other.
  EXPECT_EQ(glyph->TransparentMode(), tmFixed);
  auto t2 = MakeBitmap(6, 6, clGreen);
  t2->Canvas()->Draw(1, 1, glyph.get());
  EXPECT_EQ(t2->Canvas()->Pixels(2, 2), clGreen);
  EXPECT_EQ(t2->Canvas()->Pixels(1, 1), clFuchsia);
  // The mask marks the transparent colour with 1.
  glyph->Mask(clFuchsia);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, glyph->MaskHandle());
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
  // The mask is deselected before the DC goes away and is not deleted here, since its handle
  // belongs to the glyph.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Stretched.
  auto big = MakeBitmap(8, 8, clWhite);
  glyph->SetTransparent(false);
  big->Canvas()->StretchDraw(Rect(0, 0, 8, 8), glyph.get());
  // At double size the blue pixel (1, 1) covers 2 to 3 both ways. It shows although blue is the
  // transparent colour, because transparency was switched off.
  EXPECT_EQ(big->Canvas()->Pixels(3, 3), clBlue);
}

TEST(Bitmap, NamedResources) {
  auto b = MakeBitmap(10, 8, clRed, pf4bit);
  TMemoryStream s;
  b->SaveToStream(&s);
  std::vector<std::uint8_t> bytes(static_cast<size_t>(s.Size()));
  s.SetPosition(0);
  s.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  // As a resource compiler stores it: without the file header.
  RegisterBitmapResource("WWDROPDOWN", bytes.data() + 14, bytes.size() - 14);
  TBitmap r;
  // Registered in capitals and asked for in small letters: the name lookup ignores case.
  r.LoadFromResourceName(nullptr, "wwdropdown");
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.PixelFormat(), pf4bit);
  EXPECT_EQ(r.Canvas()->Pixels(9, 7), clRed);
  EXPECT_THROW(r.LoadFromResourceName(nullptr, "NOSUCH"), EInvalidGraphic);
  // The system's check box grid is 4 x 3 cells of 13 x 13.
  HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  BITMAP bm;
  GetObject(boxes, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth / 4, 13);
  EXPECT_EQ(bm.bmHeight / 3, 13);
  DeleteObject(boxes);
}

TEST(Bitmap, MonochromeBitmapsDrawBlackAndWhite) {
  auto m = MakeBitmap(2, 1, clWhite, pf1bit);
  m->Canvas()->SetPixels(0, 0, clBlack);
  auto t = MakeBitmap(2, 1, clRed);
  // GDI normally paints one-bit pictures in the target's text and background colours. The blue
  // font and red ground would show up if Draw let those through.
  t->Canvas()->Font()->SetColor(clBlue);
  t->Canvas()->Draw(0, 0, m.get());
  EXPECT_EQ(t->Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(t->Canvas()->Pixels(1, 0), clWhite);
}

TEST(Icon, StreamRoundTripKeepsImageAndMask) {
  HBITMAP colour = CreateBitmap(16, 16, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, colour);
  RECT all{0, 0, 16, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  RECT right{8, 0, 16, 16};
  // An icon is drawn by ANDing the mask with the target and then XORing the colours. Where the
  // mask is 1 the target is kept, and black is the one colour that leaves it unchanged.
  FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));  // black where transparent
  SelectObject(dc, mask);
  FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));  // right half transparent
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO ii;
  ii.hbmColor = colour;
  ii.hbmMask = mask;
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&ii));
  // CreateIconIndirect makes its own copies, so both bitmaps can be deleted while the icon lives
  // on.
  DeleteObject(colour);
  DeleteObject(mask);
  EXPECT_EQ(icon.Width(), 16);
  TMemoryStream s;
  icon.SaveToStream(&s);
  s.SetPosition(0);
  TIcon back;
  back.LoadFromStream(&s);
  EXPECT_EQ(back.Width(), 16);
  auto target = MakeBitmap(16, 16, clGreen);
  target->Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(target->Canvas()->Pixels(2, 2), clRed);
  // The right half is transparent, so the green below shows only if the mask came through the
  // stream as well as the colours.
  EXPECT_EQ(target->Canvas()->Pixels(12, 2), clGreen);
}

TEST(Metafile, CanvasRecordsAndStretchDrawReplays) {
  TMetafile mf;
  mf.SetWidth(96);
  mf.SetHeight(48);
  {
    // The inner block matters: the recording is stored in the metafile when its canvas is
    // destroyed, so mf has no picture to use until the block ends.
    TMetafileCanvas mc(&mf, nullptr);
    mc.Brush()->SetColor(clRed);
    mc.FillRect(Rect(0, 0, 48, 48));
    mc.Pen()->SetColor(clBlue);
    mc.MoveTo(48, 10);
    mc.LineTo(96, 10);
  }
  EXPECT_FALSE(mf.Empty());
  EXPECT_EQ(mf.Width(), 96);
  auto target = MakeBitmap(192, 96, clWhite);
  target->Canvas()->StretchDraw(Rect(0, 0, 192, 96), &mf);
  // Stretching doubles everything: the 48 x 48 red square ends at pixel 95, and the line at y = 10
  // from 48 to 96 moves to about y = 20 from 96 to 192.
  EXPECT_EQ(target->Canvas()->Pixels(95, 95), clRed);
  EXPECT_EQ(target->Canvas()->Pixels(96, 50), clWhite);
  EXPECT_EQ(target->Canvas()->Pixels(150, 20), clBlue);
  TMetafile copy;
  copy.Assign(&mf);
  auto t2 = MakeBitmap(96, 48, clWhite);
  t2->Canvas()->Draw(0, 0, &copy);
  EXPECT_EQ(t2->Canvas()->Pixels(10, 10), clRed);
  TMemoryStream s;
  // Saving a metafile to a stream is expected to raise, not to write something that cannot be read
  // back.
  EXPECT_THROW(mf.SaveToStream(&s), EInvalidGraphicOperation);
}

// A page recorded against a 600 dpi printer plays back into a 600 dpi
// printer at its own size, margins and all.
TEST(Metafile, APrinterPageKeepsItsResolutionAndFrame) {
  const int W = 4960, H = 7016, M = 300;  // A4 at 600 dpi, half-inch margins
  HDC ref = GdiCreatePrinterDC(W, H, 600, 100, 100);
  TMetafile page;
  {
    TMetafileCanvas mc(&page, ref);
    mc.Brush()->SetColor(clBlack);
    mc.FillRect(Rect(M, M, W - M, H - M));
  }
  // No width or height was set on the page; both have to come from the reference DC it was
  // recorded against.
  EXPECT_EQ(page.Width(), W);
  EXPECT_EQ(page.Height(), H);
  HDC out = GdiCreatePrinterDC(W, H, 600, 100, 100);
  TCanvas c;
  c.SetHandle(out);
  c.Draw(0, 0, &page);
  // The probes sit 1 to 3 pixels on either side of the frame's corners, so a page shifted or
  // scaled by only a few pixels fails. The frame ends before W - M = 4660: column 4657 is black
  // and 4661 is white.
  struct Probe {
    int x, y;
    COLORREF want;
  } probes[] = {{M - 2, M - 2, RGB(255, 255, 255)}, {M + 2, M + 2, RGB(0, 0, 0)},
                {W - M + 1, H - M + 1, RGB(255, 255, 255)}, {W - M - 3, H - M - 3, RGB(0, 0, 0)},
                {W - M - 3, M + 2, RGB(0, 0, 0)}, {M + 2, H - M - 3, RGB(0, 0, 0)}, {W / 2, H - M / 2, RGB(255, 255, 255)}};
  for (const Probe& p : probes) EXPECT_EQ(GetPixel(out, p.x, p.y), p.want) << p.x << "," << p.y;
  // The canvas outlives both DCs, so it lets go of its handle before that DC is deleted.
  c.SetHandle(nullptr);
  DeleteDC(out);
  DeleteDC(ref);
}

TEST(Picture, LoadsByExtensionAndSwitchesKinds) {
  auto b = MakeBitmap(5, 3, clRed);
  String file = String(QUILLA_TEST_TMP) + "/pic.bmp";
  b->SaveToFile(file);
  TPicture p;
  Counter c;
  p.OnChange = TNotifyEvent(&c, &Counter::Hit);
  p.LoadFromFile(file);
  ASSERT_TRUE(p.Graphic());
  EXPECT_EQ(p.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(p.Width(), 5);
  // Only asks for at least one notification, since loading may report more than one change.
  EXPECT_GT(c.n, 0);
  p.LoadFromFile(String(QUILLA_TEST_DATA) + "/gdi/blocks-24x16.jpg");
  EXPECT_EQ(p.Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(p.Width(), 24);
  EXPECT_EQ(p.Bitmap()->Width(), 0);  // asking for a bitmap replaces the graphic
  // The extension selects the graphic class, so an unknown one raises EInvalidGraphic.
  EXPECT_THROW(p.LoadFromFile(String(QUILLA_TEST_TMP) + "/x.xyz"), EInvalidGraphic);
  TPicture q;
  p.Bitmap()->Assign(b.get());
  q.Assign(&p);
  EXPECT_EQ(q.Bitmap()->Canvas()->Pixels(0, 0), clRed);
}

// Captures what a graphic streams to form files under its binary property.
class BinaryFiler : public TFiler {
 public:
  String Name;
  // The callbacks are kept so that a test can run them later on a stream of its own, in the place
  // of a real form reader or writer. Has records whether the object reported any data to store.
  TStreamProc Read, Write;
  bool Has = false;
  void DefineProperty(const String&, const TReaderProc&, const TWriterProc&, bool) override {}
  void DefineBinaryProperty(const String& N, const TStreamProc& R, const TStreamProc& W, bool H) override {
    Name = N;
    Read = R;
    Write = W;
    Has = H;
  }
};

TEST(Picture, FormDataNamesTheGraphicClass) {
  TPicture p;
  // The temporary bitmap is gone after this statement; the picture keeps its own copy.
  p.Bitmap()->Assign(MakeBitmap(3, 2, clRed).get());
  BinaryFiler out;
  p.DefineProperties(&out);
  EXPECT_EQ(out.Name, "Data");
  ASSERT_TRUE(out.Has);
  TMemoryStream data;
  out.Write(&data);
  data.SetPosition(0);
  // The data starts with one length byte and the class name, followed by the graphic itself. The
  // name comes first because the reader must know which class to create before it can load the
  // rest.
  char len = 0;
  data.ReadBuffer(&len, 1);
  String cls(static_cast<size_t>(len), ' ');
  data.ReadBuffer(cls.data(), len);
  EXPECT_EQ(cls, "TBitmap");
  data.SetPosition(0);
  TPicture q;
  BinaryFiler in;
  q.DefineProperties(&in);
  // An empty picture has nothing to write, yet it must still hand over a Read callback, or a form
  // could never fill it.
  EXPECT_FALSE(in.Has);
  in.Read(&data);
  ASSERT_TRUE(q.Graphic());
  EXPECT_EQ(q.Width(), 3);
  EXPECT_EQ(q.Bitmap()->Canvas()->Pixels(2, 1), clRed);
  // A glyph property keeps the bitmap alone, its size first.
  TBitmap glyph;
  BinaryFiler g;
  glyph.Assign(MakeBitmap(2, 2, clBlue).get());
  glyph.DefineProperties(&g);
  TMemoryStream gd;
  g.Write(&gd);
  gd.SetPosition(0);
  std::int32_t size = 0;
  gd.ReadBuffer(&size, 4);
  // The size counts only the bytes after itself, so it is the stream's length less its own 4.
  EXPECT_EQ(size, gd.Size() - 4);
  gd.SetPosition(0);
  TBitmap back;
  BinaryFiler r;
  back.DefineProperties(&r);
  // Reading starts at position 0, as the callback expects to find the size in front of the bitmap.
  r.Read(&gd);
  EXPECT_EQ(back.Canvas()->Pixels(1, 1), clBlue);
}

}  // namespace
