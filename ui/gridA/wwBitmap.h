// TwwBitmap: a graphic that keeps its picture as a 24-bit pixel buffer
// (blue, green, red; rows padded to four bytes, top row first) that its
// operations address directly, with image effects on that buffer, smooth
// stretching, tiling and transparent drawing.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Graphics.h"

// Told of every change of the bitmaps it is linked to.
class TwwChangeLink : public TObject {
  QUILLA_CLASS(TwwChangeLink, TObject)
 public:
  virtual void Change() {
    if (OnChange) OnChange(Sender);
  }
  TObject* Sender = nullptr;
  TNotifyEvent OnChange;
};

class TwwBitmap : public TGraphic {
  QUILLA_CLASS(TwwBitmap, TGraphic)
 public:
  TwwBitmap();
  ~TwwBitmap() override;

  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int Value) override { SetSize(Value, FHeight); }
  void SetHeight(int Value) override { SetSize(FWidth, Value); }
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;

  virtual void RestorePalette(TCanvas* Canvas, HPALETTE OldPalette);
  virtual void SelectPalette(TCanvas* Canvas, HPALETTE& OldPalette);
  virtual void FreeImage();
  virtual void SetUpImage();
  virtual void NotifyChangeLinks();
  virtual void CreatePalette();
  virtual void AddChangeLink(TwwChangeLink* Link);
  virtual void RemoveChangeLink(TwwChangeLink* Link);
  virtual void Clear();
  virtual void FreeSavedImage();
  virtual void NewImage(int AWidth, int AHeight);
  virtual void LoadFromBitmap(TBitmap* Bitmap);
  virtual void LoadFromGraphic(TGraphic* Graphic);
  virtual void LoadFromObject(TPersistent* Source);
  virtual void LoadFromMemory(const void* Bits, int Size, int AWidth, int AHeight);
  virtual void SaveToBitmap(TBitmap* Bitmap);
  virtual void SetSize(int AWidth, int AHeight);
  virtual void Resize(int AWidth, int AHeight);
  virtual void SaveImage();
  virtual void DrawSmooth(TCanvas* ACanvas, const TRect& Rect);
  virtual void DrawStretched(TCanvas* ACanvas, const TRect& Rect);
  virtual void DrawTiled(TCanvas* ACanvas, const TRect& Rect);
  virtual void DrawTransparent(TCanvas* ACanvas, const TRect& Rect);
  virtual void RestoreImage();

  // Effects, in place on the pixel buffer.
  virtual void BlurPass(int Radius);
  virtual void Contrast(int Amount);
  virtual void Emboss();
  virtual void Flip(bool Horizontal);
  virtual void Blur(int Amount);
  virtual void Grayscale();
  virtual void Invert();
  virtual void Lightness(int Amount);
  virtual void MakeMask(int Color);
  virtual void RecolorPixels(int NewColor, int OldColor);
  virtual void AddRGB(int Red, int Green, int Blue);
  virtual void Tint(int Red, int Green, int Blue);
  virtual void Rotate(TPoint Center, double Angle);
  virtual void Saturation(int Amount);
  virtual void Sharpen(int Radius);
  virtual void Spray(int Amount);
  virtual void Wave(bool Wrap, int Amplitude, int RowPeriod, int ColumnPeriod);

  TCanvas* Canvas() const { return FCanvas.get(); }
  // The first byte of a row (blue of its first pixel).
  unsigned char* ScanLine(int Row) const { return FRows[static_cast<std::size_t>(Row)]; }
  int RowStride() const { return FStride; }
  int ImageSize() const { return FStride * FHeight; }
  TColor TransparentColor = clNone;
  TPixelFormat PixelFormat = pf24bit;
  bool SmoothStretching = false;
  bool RespectPalette = false;
  bool UseHalftonePalette = false;
  // Pixel of the image as a colour (red in the low byte).
  TColor Pixel(int X, int Y) const;

 protected:
  void Changed(TObject* Sender) override;
  void AssignTo(TPersistent* Dest) override;

 private:
  // A copy of the pixels at their own size; the source of the effects that
  // read neighbours.
  std::vector<unsigned char> CopyPixels() const;
  const unsigned char* PixelAt(const std::vector<unsigned char>& pixels, int X, int Y) const;
  void ApplyTable(const unsigned char (&Table)[256]);
  COLORREF TransparentRGB() const;

  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  HBITMAP FImage = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  unsigned char* FBits = nullptr;
  std::vector<unsigned char*> FRows;
  std::unique_ptr<TCanvas> FCanvas;
  std::vector<TwwChangeLink*> FChangeLinks;
  std::vector<unsigned char> FSavedImage;
  int FSavedWidth = 0;
  int FSavedHeight = 0;
  bool FSkipPalette = false;
  bool FCopyingOut = false;
  bool FIgnoreChange = false;
  bool FSourceHadColorTable = false;
  bool FSourceHadMoreColors = false;
  std::vector<RGBQUAD> FColorTable;
};
