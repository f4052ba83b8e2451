/*
 * Decodes a small JPEG of flat colour blocks and compares pixels with the expected colours, within
 * a tolerance because the format is lossy. Loading, scaling, greyscale, drawing and compressing
 * are each checked through a TBitmap or a canvas. The last two tests feed damaged data and pin
 * down whether the error comes at loading or at decoding.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Jpeg.h"

namespace {

// The fixture: 24 x 16, blocks of 8 x 8 in red, green, blue over white,
// black, grey (128).
const TColor kBlocks[2][3] = {{clRed, clLime, clBlue}, {clWhite, clBlack, static_cast<TColor>(0x808080)}};

String Fixture() { return String(QUILLA_TEST_DATA) + "/gdi/blocks-24x16.jpg"; }

// Compares the three colour bytes one by one and ignores the top byte. With tolerance 6, 249
// passes against 255 and 248 does not.
bool Near(TColor a, TColor b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(Jpeg, FixtureDecodesToItsSizeAndColours) {
  TJPEGImage j;
  j.LoadFromFile(Fixture());
  EXPECT_EQ(j.Width(), 24);
  EXPECT_EQ(j.Height(), 16);
  TBitmap b;
  b.Assign(&j);
  ASSERT_EQ(b.Width(), 24);
  ASSERT_EQ(b.Height(), 16);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 3; ++bx) {
      // Samples each block's centre, away from the edges where neighbouring colours can blend;
      // block 2,1 is read at 20,12.
      TColor got = b.Canvas()->Pixels(bx * 8 + 4, by * 8 + 4);
      EXPECT_TRUE(Near(got, kBlocks[by][bx], 6)) << bx << "," << by << " got " << std::hex << got;
    }
}

TEST(Jpeg, ScaledAndGreyDecoding) {
  TJPEGImage j;
  j.LoadFromFile(Fixture());
  j.SetScale(jsHalf);
  EXPECT_EQ(j.Width(), 12);
  TBitmap b;
  b.Assign(&j);
  EXPECT_EQ(b.Width(), 12);
  EXPECT_EQ(b.Height(), 8);
  // The same loaded image is decoded again with new settings, without another LoadFromFile.
  j.SetScale(jsFullSize);
  j.SetGrayscale(true);
  b.Assign(&j);
  TColor red = b.Canvas()->Pixels(4, 4);
  // Grey means three equal channels; the level itself is not checked.
  EXPECT_EQ(red & 0xFF, (red >> 8) & 0xFF);
  EXPECT_EQ(red & 0xFF, (red >> 16) & 0xFF);
}

TEST(Jpeg, DrawsOnACanvas) {
  TJPEGImage j;
  j.LoadFromFile(Fixture());
  TBitmap target;
  target.SetSize(30, 20);
  target.Canvas()->Draw(3, 2, &j);
  // With the image placed at 3,2, this is its own pixel 12,4, the centre of the lime block.
  EXPECT_TRUE(Near(target.Canvas()->Pixels(3 + 12, 2 + 4), clLime, 6));
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);
}

TEST(Jpeg, BitmapsCompressAndComeBack) {
  TBitmap src;
  src.SetSize(16, 16);
  src.Canvas()->Brush()->SetColor(clNavy);
  // Only the top half is painted; the rest keeps a new bitmap's white. The border at y = 8 falls
  // between 8 x 8 blocks, so both halves compress as flat colour.
  src.Canvas()->FillRect(Rect(0, 0, 16, 8));
  TJPEGImage j;
  j.CompressionQuality = 95;
  j.Assign(&src);
  TMemoryStream s;
  j.SaveToStream(&s);
  EXPECT_GT(s.Size(), 100);
  // Saving leaves the position at the end, and loading reads from the current position.
  s.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(&s);
  TBitmap b;
  b.Assign(&back);
  EXPECT_TRUE(Near(b.Canvas()->Pixels(3, 3), clNavy, 8));
  EXPECT_TRUE(Near(b.Canvas()->Pixels(3, 12), clWhite, 8));
}

TEST(Jpeg, NonJpegDataRaises) {
  TMemoryStream s;
  const char junk[] = "this is not a jpeg at all, just text";
  s.WriteBuffer(junk, sizeof junk);
  s.SetPosition(0);
  TJPEGImage j;
  EXPECT_THROW(j.LoadFromStream(&s), EJPEG);
  EXPECT_TRUE(j.Empty());
  // A truncated file: the header reads, the pixels fail or come out partial, never a crash.
  TFileStream f(Fixture(), fmOpenRead);
  TMemoryStream half;
  half.CopyFrom(&f, f.Size() / 2);
  half.SetPosition(0);
  TJPEGImage t;
  TBitmap b;
  // Either outcome passes, but an exception other than EJPEG would escape and fail the test.
  try {
    t.LoadFromStream(&half);
    b.Assign(&t);
  } catch (const EJPEG&) {
  }
  SUCCEED();
}

TEST(Jpeg, ASideBeyondTheLargestSurfaceRaisesWhenDecoded) {
  TMemoryStream file;
  file.LoadFromFile(Fixture());
  std::vector<std::uint8_t> d(static_cast<std::size_t>(file.Size()));
  file.SetPosition(0);
  file.ReadBuffer(d.data(), static_cast<int>(d.size()));
  // The frame header (FF C0): length, precision, height, width.
  std::size_t sof = 0;
  // The bound keeps sof + 8 inside the data. The last match wins, and 0 can stand for "not found"
  // because a JPEG begins with FF D8.
  for (std::size_t i = 0; i + 9 < d.size(); ++i)
    if (d[i] == 0xFF && d[i + 1] == 0xC0) sof = i;
  ASSERT_GT(sof, 0u);
  // Counted from the FF byte, height is at 5 and 6 and width at 7 and 8, high byte first: 80 00 is
  // 32768.
  d[sof + 7] = 0x80;  // width 32768
  d[sof + 8] = 0x00;
  TMemoryStream s;
  s.WriteBuffer(d.data(), static_cast<int>(d.size()));
  s.SetPosition(0);
  TJPEGImage j;
  // Loading accepts the changed header and reports its width; the error comes only when Draw needs
  // the pixels.
  j.LoadFromStream(&s);
  EXPECT_EQ(j.Width(), 32768);
  TBitmap target;
  target.SetSize(4, 4);
  EXPECT_THROW(target.Canvas()->Draw(0, 0, &j), EInvalidGraphic);
}

}  // namespace
