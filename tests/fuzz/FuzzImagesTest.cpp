// Bitmaps, JPEG pictures and icons from damaged files: each one that loads is
// drawn too, so that its pixels are converted.
#include <gtest/gtest.h>

#include "FuzzSupport.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"

namespace {

// Writing leaves the position at the end of the stream, so it goes back to 0 before the load.
// Empty input skips the write and the graphic is given an empty stream. Drawing once at natural
// size and once scaled takes both drawing paths, and the fixed 8 by 8 target stays small whatever
// size the damaged header claims.
void LoadAndDraw(TGraphic& graphic, const std::string& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  graphic.LoadFromStream(&stream);
  TBitmap target;
  target.SetSize(8, 8);
  target.Canvas()->Draw(0, 0, &graphic);
  target.Canvas()->StretchDraw(Rect(0, 0, 8, 8), &graphic);
}

struct Case {
  // Names the test instance, so it must be unique and hold only letters, digits and underscores;
  // it also seeds the mutations and begins the names of saved failures.
  const char* name;
  const char* fixture;
  std::function<std::unique_ptr<TGraphic>()> make;
};

class FuzzImages : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzImages, DamagedFilesLoadOrRaiseAClearError) {
  const Case& c = GetParam();
  fuzz::Run(c.name, fuzz::ReadFixture(c.fixture), [&](const std::string& bytes) {
    // A new graphic for each input keeps a half-finished load from affecting the next one.
    std::unique_ptr<TGraphic> graphic = c.make();
    LoadAndDraw(*graphic, bytes);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Readers, FuzzImages,
    ::testing::Values(Case{"bmp_24bit", "web/logo.bmp", [] { return std::make_unique<TBitmap>(); }},
                      Case{"bmp_rle8", "vcl/rle8.bmp", [] { return std::make_unique<TBitmap>(); }},
                      Case{"bmp_rle4", "vcl/rle4.bmp", [] { return std::make_unique<TBitmap>(); }},
                      Case{"bmp_1bit_core_header", "vcl/mono-core.bmp", [] { return std::make_unique<TBitmap>(); }},
                      Case{"bmp_16bit_masks", "vcl/rgb565.bmp", [] { return std::make_unique<TBitmap>(); }},
                      Case{"jpeg", "gdi/blocks-24x16.jpg", [] { return std::make_unique<TJPEGImage>(); }},
                      Case{"icon", "vcl/small.ico", [] { return std::make_unique<TIcon>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
