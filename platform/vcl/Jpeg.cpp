// JPEG through libjpeg, from and to memory.
#include "vcl/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// `pub` has to stay the first member: libjpeg only keeps a pointer to it, and OnError casts that
// pointer back to the whole struct to reach `jump` and `message`.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  // libjpeg does not expect error_exit to return, so control jumps to the setjmp branch of Decode
  // or Encode, which finds the text already in `message`.
  std::longjmp(err->jump, 1);
}

// Drops warnings and trace output, so damage that libjpeg can work around does not make decoding
// fail.
void OnMessage(j_common_ptr, int) {}

// The enumerator's value is the exponent: 0 gives 1, 3 gives 8.
int Denominator(TJPEGScale s) { return 1 << static_cast<int>(s); }

// Decodes `data` into RGB rows. Returns false with `error` on failure. Only
// trivially destructible objects live between setjmp and the decoder calls.
bool Decode(const std::vector<std::uint8_t>& data, int denom, bool gray, bool fast, std::vector<std::uint8_t>& rgb,
            int& width, int& height, bool headerOnly, char* error) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = 0;
  // Set up before jpeg_create_decompress, since that call can already report an error. The first
  // pass returns 0 and falls through; a jump from OnError lands here with a nonzero value.
  if (setjmp(err.jump)) {
    std::snprintf(error, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The source is not copied, so `data` must stay unchanged until decoding ends.
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (headerOnly) {
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  // These settings belong between jpeg_read_header, which fills in defaults, and
  // jpeg_start_decompress, which fixes the output size from them.
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denom);
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  if (fast) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
  }
  jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  int comps = cinfo.output_components;
  // The limit is 67,108,864 pixels, so 8192 x 8192 just passes. The product is computed in 64
  // bits, and tested before the row buffer is allocated.
  if (static_cast<long long>(width) * height > 64ll * 1024 * 1024) {
    std::snprintf(error, JMSG_LENGTH_MAX, "%s", "Image too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Three bytes per pixel even for grey output, so callers handle a single layout.
  rgb.resize(static_cast<size_t>(width) * height * 3);
  std::uint8_t* row = rgb.data();
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    // With width 3, x = 2 fills bytes 6 to 8, then x = 1 fills 3 to 5. Going upwards, x = 0 would
    // overwrite samples 1 and 2 before they were read.
    if (comps == 1) {
      // Spread grey samples to RGB in place, from the end.
      for (int x = width - 1; x >= 0; --x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = row[x];
    }
    row += static_cast<size_t>(width) * 3;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Takes tightly packed RGB rows, also when `gray` is set; libjpeg then does the conversion. `out`
// is assigned only on success.
bool Encode(const std::vector<std::uint8_t>& rgb, int width, int height, int quality, bool progressive, bool gray,
            std::vector<std::uint8_t>& out, char* error) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    std::snprintf(error, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the other parameters, so colour space,
  // quality and progression must follow it.
  jpeg_set_defaults(&cinfo);
  if (gray) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<std::uint8_t*>(rgb.data()) + static_cast<size_t>(cinfo.next_scanline) * width * 3};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // `buffer` and `size` are final only after jpeg_finish_compress. The memory was allocated by
  // libjpeg and is released here with free.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return true;
}

}  // namespace

QUILLA_IMPLEMENT_CLASS(EJPEG)
QUILLA_PUBLISHED(TJPEGImage)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// The picture can exist as compressed FData, as a decoded FBitmap, or both; the missing form is
// made on demand by DIBNeeded or JPEGNeeded.
bool TJPEGImage::Empty() const { return FData.empty() && !FBitmap; }

int TJPEGImage::Width() const {
  if (FBitmap) return FBitmap->Width();
  int d = Denominator(FScale);
  // Rounds up as libjpeg does when scaling: 101 pixels at a denominator of 4 give (101 + 3) / 4 =
  // 26. The size is thus known without decoding.
  return (FWidth + d - 1) / d;
}

int TJPEGImage::Height() const {
  if (FBitmap) return FBitmap->Height();
  int d = Denominator(FScale);
  return (FHeight + d - 1) / d;
}

void TJPEGImage::ReadHeader() {
  std::vector<std::uint8_t> none;
  char error[JMSG_LENGTH_MAX] = {};
  int w = 0, h = 0;
  // Reads just the unscaled dimensions. On failure the data is dropped, so later calls do not try
  // to decode it.
  if (!Decode(FData, 1, false, false, none, w, h, true, error)) {
    FData.clear();
    FWidth = FHeight = 0;
    throw EJPEG(String("JPEG error: ") + error);
  }
  FWidth = w;
  FHeight = h;
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  std::int64_t n = Stream->Size() - Stream->Position();
  // Reads from the current position to the end; the upper bound also keeps the size within the int
  // passed to ReadBuffer.
  if (n <= 0 || n > 256ll * 1024 * 1024) throw EJPEG("JPEG error: empty input file");
  FData.resize(static_cast<size_t>(n));
  Stream->ReadBuffer(FData.data(), static_cast<int>(n));
  FBitmap.reset();
  ReadHeader();
  Changed(this);
}

// Existing compressed data is written back byte for byte, so scale and greyscale settings do not
// alter it.
void TJPEGImage::SaveToStream(TStream* Stream) {
  JPEGNeeded();
  if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

void TJPEGImage::DIBNeeded() {
  if (FBitmap || FData.empty()) return;
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  char error[JMSG_LENGTH_MAX] = {};
  if (!Decode(FData, Denominator(FScale), FGrayscale, Performance == jpBestSpeed, rgb, w, h, false, error))
    throw EJPEG(String("JPEG error: ") + error);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    auto* dst = static_cast<std::uint8_t*>(bmp->ScanLine(y));
    const std::uint8_t* src = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      // Swaps red and blue, because 24-bit bitmap rows are stored blue first.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  FBitmap = std::move(bmp);
}

void TJPEGImage::Compress() {
  if (!FBitmap) return;
  int w = FBitmap->Width(), h = FBitmap->Height();
  TBitmap rgbBmp;
  // Converts a copy to 24 bits, leaving the pixel format of FBitmap as it was.
  rgbBmp.Assign(FBitmap.get());
  rgbBmp.SetPixelFormat(pf24bit);
  std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(rgbBmp.ScanLine(y));
    std::uint8_t* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  char error[JMSG_LENGTH_MAX] = {};
  std::vector<std::uint8_t> out;
  if (!Encode(rgb, w, h, std::clamp(CompressionQuality, 1, 100), ProgressiveEncoding, FGrayscale, out, error))
    throw EJPEG(String("JPEG error: ") + error);
  FData = std::move(out);
  FWidth = w;
  FHeight = h;
}

void TJPEGImage::JPEGNeeded() {
  // Existing data wins, so a later change of CompressionQuality does not recompress it.
  if (FData.empty()) Compress();
}

void TJPEGImage::SetGrayscale(bool Value) {
  if (FGrayscale == Value) return;
  FGrayscale = Value;
  // The bitmap is discarded only when it can be decoded again from FData; otherwise it is the sole
  // copy of the picture.
  if (!FData.empty()) FBitmap.reset();
  Changed(this);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (FScale == Value) return;
  FScale = Value;
  if (!FData.empty()) FBitmap.reset();
  Changed(this);
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& R) {
  DIBNeeded();
  if (FBitmap) ACanvas->StretchDraw(R, FBitmap.get());
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
    // Without this check, self-assignment would reset FBitmap before copying from it.
    if (j == this) return;
    FData = j->FData;
    FWidth = j->FWidth;
    FHeight = j->FHeight;
    FScale = j->FScale;
    FGrayscale = j->FGrayscale;
    CompressionQuality = j->CompressionQuality;
    FBitmap.reset();
    if (j->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(j->FBitmap.get());
    }
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(b);
    // The old compressed data must go, or JPEGNeeded would keep it and SaveToStream would write
    // the previous picture.
    FData.clear();
    FScale = jsFullSize;
    FWidth = b->Width();
    FHeight = b->Height();
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    DIBNeeded();
    b->Assign(FBitmap.get());
    return;
  }
  inherited::AssignTo(Dest);
}
