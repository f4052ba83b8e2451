// The pixel bitmap: its buffer layout, sizing, a few effects by their rules,
// and drawing at its own size, stretched and transparent.
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "wwBitmap.h"

namespace {

// Exercises TwwBitmap by writing raw bytes through ScanLine and reading colours back through Pixel
// or a canvas. Fill gives every pixel one colour, storing blue, green, red in three bytes each. It
// fetches the row pointer anew for each line because rows may end in padding, which a single
// running pointer would run into. The effects change the bitmap in place, so the tests work on a
// copy and assign the source again when they need the first colours back.
void Fill(TwwBitmap& bmp, unsigned char r, unsigned char g, unsigned char b) {
  for (int y = 0; y < bmp.Height(); ++y) {
    unsigned char* p = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x, p += 3) p[0] = b, p[1] = g, p[2] = r;
  }
}

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
};

TEST_F(BitmapTest, RowsArePaddedToFourBytes) {
  // Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes and gets 16,
  // width 4 needs 12 and gets no padding.
  const std::pair<int, int> cases[] = {{5, 16}, {4, 12}, {1, 4}, {3, 12}, {2, 8}};
  for (const auto& [width, stride] : cases) {
    TwwBitmap bmp;
    bmp.SetSize(width, 3);
    EXPECT_EQ(bmp.RowStride(), stride) << width;
    EXPECT_EQ(bmp.ImageSize(), stride * 3) << width;
    // A positive distance means the top row comes first in memory.
    EXPECT_EQ(bmp.ScanLine(2) - bmp.ScanLine(0), 2 * stride);
  }
}

TEST_F(BitmapTest, SizingKeepsOrClearsThePicture) {
  TwwBitmap bmp;
  bmp.SetSize(4, 4);
  EXPECT_EQ(bmp.Pixel(0, 0), static_cast<TColor>(RGB(255, 255, 255)));
  Fill(bmp, 10, 20, 30);
  // Setting the size it already has must keep the picture.
  bmp.SetSize(4, 4);
  EXPECT_EQ(bmp.Pixel(3, 3), static_cast<TColor>(RGB(10, 20, 30)));
  // A real change of size clears everything to white, even (3, 3), which lies inside both sizes.
  bmp.SetHeight(6);
  EXPECT_EQ(bmp.Width(), 4);
  EXPECT_EQ(bmp.Height(), 6);
  EXPECT_EQ(bmp.Pixel(3, 3), static_cast<TColor>(RGB(255, 255, 255)));
  bmp.SetSize(0, 0);
  EXPECT_TRUE(bmp.Empty());
}

TEST_F(BitmapTest, EffectsFollowTheirRules) {
  TwwBitmap bmp;
  bmp.SetSize(3, 2);
  Fill(bmp, 200, 100, 50);
  TwwBitmap copy;
  copy.Assign(&bmp);
  ASSERT_EQ(copy.Pixel(1, 1), static_cast<TColor>(RGB(200, 100, 50)));

  copy.Tint(255, 255, 255);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(199, 99, 49)));
  // Works on the result of the first tint: red 199 drops by 128 to 71, while green 99 and blue 49
  // stop at 0.
  copy.Tint(0, 0, 0);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(71, 0, 0)));

  copy.Assign(&bmp);
  copy.Blur(0);
  EXPECT_EQ(copy.Pixel(2, 1), static_cast<TColor>(RGB(200, 100, 50)));
  copy.Invert();
  EXPECT_EQ(copy.Pixel(2, 1), static_cast<TColor>(RGB(55, 155, 205)));
  copy.Assign(&bmp);
  copy.Grayscale();
  // Each third is cut to a whole number before adding: 66 + 33 + 16 = 115, where 350 / 3 would
  // give 116.
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(115, 115, 115)));  // 200/3 + 100/3 + 50/3
  copy.Assign(&bmp);
  copy.Saturation(256);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(200, 100, 50)));
  copy.Saturation(0);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(115, 115, 115)));
  copy.Assign(&bmp);
  copy.Sharpen(1);  // a flat picture stays as it is
  EXPECT_EQ(copy.Pixel(1, 0), static_cast<TColor>(RGB(200, 100, 50)));

  // Flips: a marked corner moves.
  copy.Assign(&bmp);
  copy.ScanLine(0)[2] = 1;  // red of (0, 0)
  // Flip(true) swaps left and right, so the mark moves to column 2, byte 2 * 3 + 2 of the same
  // row. Flip(false) then swaps top and bottom.
  copy.Flip(true);
  EXPECT_EQ(copy.ScanLine(0)[2 * 3 + 2], 1);
  copy.Flip(false);
  EXPECT_EQ(copy.ScanLine(1)[2 * 3 + 2], 1);
  // The new colour comes first, then the one to replace, both with red in the high byte, unlike
  // RGB(). The marked pixel has red 1, does not match and keeps its colour.
  copy.RecolorPixels(0x00FF00, 200 * 65536 + 100 * 256 + 50);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(0, 255, 0)));
  // Pixels of the given colour turn black and all others white, so the marked pixel at (2, 1) is
  // the white one.
  copy.MakeMask(0x00FF00);
  EXPECT_EQ(copy.Pixel(0, 0), static_cast<TColor>(RGB(0, 0, 0)));
  EXPECT_EQ(copy.Pixel(2, 1), static_cast<TColor>(RGB(255, 255, 255)));
}

TEST_F(BitmapTest, DrawingAtOwnSizeStretchedAndTransparent) {
  TwwBitmap bmp;
  bmp.SetSize(2, 2);
  Fill(bmp, 255, 0, 0);
  bmp.ScanLine(1)[3 + 0] = 255, bmp.ScanLine(1)[3 + 1] = 255, bmp.ScanLine(1)[3 + 2] = 255;  // (1,1) white

  TBitmap target;
  target.SetSize(8, 8);
  target.Canvas()->Brush()->SetColor(clBlue);
  target.Canvas()->FillRect(TRect{0, 0, 8, 8});
  // The right and bottom edges are exclusive: this rectangle is exactly 2 by 2, and (3, 3) stays
  // blue.
  bmp.Draw(target.Canvas(), TRect{1, 1, 3, 3});
  EXPECT_EQ(target.Canvas()->Pixels(1, 1) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(target.Canvas()->Pixels(2, 2) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(target.Canvas()->Pixels(3, 3) & 0xFFFFFF, RGB(0, 0, 255));

  // Twice the size: each source pixel covers a 2 by 2 block, so (4, 5) still shows (0, 0) and (7,
  // 7) shows (1, 1).
  bmp.Draw(target.Canvas(), TRect{4, 4, 8, 8});
  EXPECT_EQ(target.Canvas()->Pixels(4, 5) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(target.Canvas()->Pixels(7, 7) & 0xFFFFFF, RGB(255, 255, 255));

  // Transparent: pixels of the transparent colour leave the canvas unchanged.
  target.Canvas()->FillRect(TRect{0, 0, 8, 8});
  bmp.SetTransparent(true);
  bmp.TransparentColor = clWhite;
  bmp.Draw(target.Canvas(), TRect{0, 0, 2, 2});
  EXPECT_EQ(target.Canvas()->Pixels(0, 0) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(target.Canvas()->Pixels(1, 1) & 0xFFFFFF, RGB(0, 0, 255));
  bmp.SmoothStretching = true;
  bmp.Draw(target.Canvas(), TRect{4, 4, 8, 8});
  EXPECT_EQ(target.Canvas()->Pixels(4, 4) & 0xFFFFFF, RGB(255, 0, 0));

  // Round trip through a platform bitmap.
  TBitmap out;
  bmp.SetTransparent(false);
  out.Assign(&bmp);
  EXPECT_EQ(out.Width(), 2);
  EXPECT_EQ(out.Canvas()->Pixels(1, 1) & 0xFFFFFF, RGB(255, 255, 255));
  TwwBitmap back;
  back.Assign(&out);
  EXPECT_EQ(back.Pixel(0, 1), static_cast<TColor>(RGB(255, 0, 0)));
}

}  // namespace
