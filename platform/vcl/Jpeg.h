// JPEG pictures: baseline and progressive JPEG decoded from memory into a
// bitmap, and bitmaps compressed back to JPEG.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Graphics.h"

QUILLA_ENUM(TJPEGPerformance, jpBestQuality, jpBestSpeed)
QUILLA_ENUM(TJPEGScale, jsFullSize, jsHalf, jsQuarter, jsEighth)
QUILLA_ENUM(TJPEGPixelFormat, jf24Bit, jf8Bit)

QUILLA_EXCEPTION(EJPEG, EInvalidGraphic)

class TJPEGImage : public TGraphic {
  QUILLA_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  // From another JPEG image or from a bitmap (compressed when needed).
  void Assign(TPersistent* Source) override;

  bool Empty() const override;
  // The size of the picture at the chosen Scale.
  int Height() const override;
  int Width() const override;
  // A JPEG picture is resized by assigning another bitmap.
  void SetHeight(int) override {}
  void SetWidth(int) override {}

  // Keeps the compressed bytes; decoding happens when pixels are needed.
  // A stream that is not a JPEG raises EJPEG ("JPEG error #n" style text
  // from the decoder).
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // Decodes now (DIBNeeded) or compresses now (JPEGNeeded / Compress).
  void DIBNeeded();
  void JPEGNeeded();
  void Compress();

  int CompressionQuality = 90;  // 1..100
  TJPEGPerformance Performance = jpBestQuality;
  bool ProgressiveEncoding = false;
  bool Smoothing = true;
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value);
  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  TJPEGPixelFormat PixelFormat = jf24Bit;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void ReadHeader();
  std::vector<std::uint8_t> FData;  // compressed bytes
  std::unique_ptr<TBitmap> FBitmap;  // decoded pixels
  int FWidth = 0, FHeight = 0;  // full size, from the header
  bool FGrayscale = false;
  TJPEGScale FScale = jsFullSize;
};
