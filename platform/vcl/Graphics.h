// The class library's graphics: colours, fonts, pens and brushes with change
// notification, the canvas over a device context, and the graphic classes
// (bitmaps, icons, metafiles, pictures).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "classes/Classes.h"
#include "gdi/Gdi.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// Colours: 0x00BBGGRR values, or a system colour 0xFF000000 | COLOR_x.

using TColor = int;

constexpr TColor TColorSys(int index) { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index)); }

constexpr TColor clScrollBar = TColorSys(COLOR_SCROLLBAR);
constexpr TColor clBackground = TColorSys(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = TColorSys(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = TColorSys(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = TColorSys(COLOR_MENU);
constexpr TColor clWindow = TColorSys(COLOR_WINDOW);
constexpr TColor clWindowFrame = TColorSys(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = TColorSys(COLOR_MENUTEXT);
constexpr TColor clWindowText = TColorSys(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = TColorSys(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = TColorSys(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = TColorSys(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = TColorSys(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = TColorSys(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = TColorSys(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = TColorSys(COLOR_BTNFACE);
constexpr TColor clBtnShadow = TColorSys(COLOR_BTNSHADOW);
constexpr TColor clGrayText = TColorSys(COLOR_GRAYTEXT);
constexpr TColor clBtnText = TColorSys(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = TColorSys(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = TColorSys(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = TColorSys(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = TColorSys(COLOR_3DLIGHT);
constexpr TColor clInfoText = TColorSys(COLOR_INFOTEXT);
constexpr TColor clInfoBk = TColorSys(COLOR_INFOBK);
constexpr TColor clHotLight = TColorSys(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = TColorSys(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = TColorSys(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = TColorSys(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = TColorSys(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour resolved to its RGB value; other colours unchanged.
COLORREF ColorToRGB(TColor Color);
// "clRed", or "$00BBGGRR" for colours without a name.
String ColorToString(TColor Color);
// Accepts the names, "$hex" and decimal numbers; EConvertError otherwise.
TColor StringToColor(const String& S);
bool ColorToIdent(int Color, String& Ident);
bool IdentToColor(const String& Ident, int& Color);
// The type information that lets form files name colours.
const TTypeInfo* TColorTypeInfo();
const TTypeInfo* TFontCharsetTypeInfo();

// ---------------------------------------------------------------------------
// Fonts, pens, brushes.

QUILLA_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = Set<TFontStyle>;
QUILLA_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = int;
using TFontName = String;

QUILLA_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
QUILLA_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
            pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
QUILLA_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

class TBitmap;
class TCanvas;

// The base of fonts, pens and brushes: tells its owner about changes.
class TGraphicsObject : public TPersistent {
  QUILLA_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange;
  // Owners that track changes compare this to see whether anything happened.
  bool HandleAllocated() const { return FHandle != nullptr; }

 protected:
  virtual void Changed();
  // Drops the handle; the next Handle() creates it again from the values.
  void ReleaseHandle();
  HGDIOBJ FHandle = nullptr;
  bool FOwnsHandle = true;
};

class TFont : public TGraphicsObject {
  QUILLA_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  ~TFont() override;
  void Assign(TPersistent* Source) override;

  HFONT Handle();
  // Adopts a font handle: the properties take its values.
  void SetHandle(HFONT Value);

  const String& Name() const { return FName; }
  void SetName(const String& Value);
  // Size in points (positive), from Height and PixelsPerInch.
  int Size() const;
  void SetSize(int Value);
  // Negative: the character height in pixels; positive: the cell height.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Tenths of a degree, counter-clockwise.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int Value);
  int PixelsPerInch = 96;

 private:
  String FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  int FOrientation = 0;
  bool FHandleMade = false;  // the handle was made from the fields above
};

class TPen : public TGraphicsObject {
  QUILLA_CLASS(TPen, TGraphicsObject)
 public:
  TPen() = default;
  ~TPen() override;
  void Assign(TPersistent* Source) override;

  HPEN Handle();
  void SetHandle(HPEN Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);

 private:
  void SetAside();

  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  int FWidth = 1;
  bool FHandleMade = false;  // the handle was made from the fields above
  COLORREF FHandleRGB = 0;
  // The handle of the colour before the last change of colour, kept for
  // when the colour comes back.
  HGDIOBJ FSpare = nullptr;
  COLORREF FSpareRGB = 0;
  TPenStyle FSpareStyle = psSolid;
  int FSpareWidth = 1;
};

class TBrush : public TGraphicsObject {
  QUILLA_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(TPersistent* Source) override;

  HBRUSH Handle();
  void SetHandle(HBRUSH Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap (not owned); nullptr for none.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---------------------------------------------------------------------------
// The canvas: drawing with the pen, brush and font on a device context.

class TGraphic;

using TCopyMode = int;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

enum TCanvasOrientation { coLeftToRight, coRightToLeft };
enum TFillStyle { fsSurface, fsBorder };
enum TTextFormats {
  tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
  tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
  tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak
};
using TTextFormat = Set<TTextFormats>;

class TCanvas : public TPersistent {
  QUILLA_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  // The device context with the font, pen and brush selected; a canvas
  // without one asks CreateHandle (which the window and bitmap canvases
  // implement) and raises EInvalidOperation "Canvas does not allow drawing"
  // when there is still none.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(TPoint Value);
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);
  // The clip box in logical units.
  TRect ClipRect();
  // DrawText flags added to TextOut/TextRect (ETO_RTLREADING...).
  int TextFlags() const { return FTextFlags; }
  void SetTextFlags(int Value) { FTextFlags = Value; }
  TCanvasOrientation CanvasOrientation();
  int LockCount() const { return FLockCount; }

  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  void DrawFocusRect(const TRect& Rect);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.left, Rect.top, Rect.right, Rect.bottom); }
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);
  void LineTo(int X, int Y);
  void MoveTo(int X, int Y);
  void Polygon(const TPoint* Points, int Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<int>(Points.size())); }
  void Polyline(const TPoint* Points, int Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<int>(Points.size())); }
  void PolyBezier(const TPoint* Points, int Count);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.left, Rect.top, Rect.right, Rect.bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  // Copies the rectangle of Source, leaving out its pixels of colour Color.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

  TSize TextExtent(const String& Text);
  int TextHeight(const String& Text);
  int TextWidth(const String& Text);
  void TextOut(int X, int Y, const String& Text);
  // Text at (X, Y) clipped to Rect (filled first unless the brush is clear).
  void TextRect(const TRect& Rect, int X, int Y, const String& Text);
  // Text formatted in Rect; tfCalcRect measures into Rect.
  void TextRect(TRect& Rect, String& Text, TTextFormat TextFormat);

  // Re-selects the canvas objects after someone changed the DC behind it.
  void Refresh();
  // Serialises drawing from several threads; counted.
  void Lock();
  void Unlock();
  bool TryLock();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  virtual void Changed();
  virtual void Changing();
  // Selects what the next operation needs into the DC.
  enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
  using TCanvasState = Set<TCanvasStates>;
  void RequiredState(TCanvasState ReqState);
  void DeselectHandles();
  HDC FHandle = nullptr;

 private:
  void FontChanged(TObject* Sender);
  void PenChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);
  void CreateFont();
  void CreatePen();
  void CreateBrush();

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TCanvasState FState;
  TCopyMode FCopyMode = cmSrcCopy;
  int FTextFlags = 0;
  int FLockCount = 0;
  HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
  std::recursive_mutex FLock;
};

// ---------------------------------------------------------------------------
// Graphics.

QUILLA_EXCEPTION(EInvalidGraphic, Exception)
QUILLA_EXCEPTION(EInvalidGraphicOperation, Exception)
// The system cannot give what was asked for: an image whose surface cannot
// be made, a list or combo box that cannot take another item.
QUILLA_EXCEPTION(EOutOfResources, Exception)

class TGraphic : public TPersistent, public TDefinesProperties {
  QUILLA_CLASS(TGraphic, TPersistent)
 public:
  TGraphic() = default;

  virtual bool Empty() const = 0;
  virtual int Height() const = 0;
  virtual void SetHeight(int Value) = 0;
  virtual int Width() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value);

  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  // EFOpenError / EFCreateError from the file stream.
  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName);

  // Form files keep the graphic's stream under "Data".
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnChange;
  // How a canvas draws the graphic.
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

 protected:
  friend class TPicture;
  virtual void Changed(TObject* Sender);
  virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
  virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }

 private:
  bool FTransparent = false;
  bool FModified = false;
};
using TGraphicClass = TClass;

QUILLA_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
QUILLA_ENUM(TTransparentMode, tmAuto, tmFixed)
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmapCanvas;

class TBitmap : public TGraphic {
  QUILLA_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Height() const override { return FHeight; }
  void SetHeight(int Value) override { SetSize(FWidth, Value); }
  int Width() const override { return FWidth; }
  void SetWidth(int Value) override { SetSize(Value, FHeight); }
  void SetSize(int AWidth, int AHeight);

  TCanvas* Canvas();
  // The bitmap handle, made on demand. Setting adopts a handle (owned).
  HBITMAP Handle();
  void SetHandle(HBITMAP Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Gives the handle away; the bitmap keeps a copy of the pixels.
  HBITMAP ReleaseHandle();
  TBitmapHandleType HandleType() const { return bmDIB; }
  void SetHandleType(TBitmapHandleType) {}
  void Dormant() {}
  void FreeImage() {}

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value) { SetPixelFormat(Value ? pf1bit : pfDevice); }
  // The bytes of a row (row 0 at the top): 1, 4, 8, 16, 24 or 32 bits a
  // pixel as the pixel format says (pfDevice: 32, as BGRA).
  void* ScanLine(int Row);

  // The colour treated as transparent: the bottom-left pixel (tmAuto) or
  // the one set (tmFixed).
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  // A monochrome mask: 1 (white) where the pixel has TransparentColor.
  void Mask(TColor TransparentColor);
  HBITMAP MaskHandle();
  bool IgnorePalette = true;

  // BMP files: 1, 4, 8 bits with colour tables (RLE too), 16, 24 and 32
  // bits; headers, sizes and offsets are checked (EInvalidGraphic "Bitmap
  // image is not valid").
  void LoadFromStream(TStream* Stream) override;
  // The same from a BMP file's bytes in memory, read where they lie;
  // TrueColour keeps the picture in 32 bits a pixel whatever the file's
  // depth (the one form the screen's surface shares with the pixels, so
  // the picture takes 4 bytes a pixel and no more).
  void LoadFromMemory(const void* Data, size_t Size, bool TrueColour = false);
  void SaveToStream(TStream* Stream) override;
  // A bitmap the program registered under that name (RegisterBitmapResource);
  // EInvalidGraphic "Resource X not found" otherwise. Ids are looked up as "#id".
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  void LoadFromResourceID(HINSTANCE Instance, int ResID);
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 protected:
  void Changed(TObject* Sender) override;
  // Form data: the BMP stream prefixed by its size.
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

 private:
  friend class TBitmapCanvas;
  void NewImage(int W, int H, TPixelFormat Format, const TBitmap* CopyFrom);
  int Bits() const;

  int FWidth = 0, FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  HBITMAP FHandle = nullptr;
  void* FBits = nullptr;
  HBITMAP FMaskHandle = nullptr;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

// The canvas of a bitmap: a memory DC with the bitmap selected.
class TBitmapCanvas : public TCanvas {
  QUILLA_CLASS(TBitmapCanvas, TCanvas)
 public:
  explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
  ~TBitmapCanvas() override;
  void FreeContext();

 protected:
  void CreateHandle() override;

 private:
  TBitmap* FBitmap;
  HGDIOBJ FOldBitmap = nullptr;
};

class TIcon : public TGraphic {
  QUILLA_CLASS(TIcon, TGraphic)
 public:
  TIcon() = default;
  ~TIcon() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FHandle == nullptr; }
  int Height() const override { return FHeight; }
  void SetHeight(int Value) override { FHeight = Value; }
  int Width() const override { return FWidth; }
  void SetWidth(int Value) override { FWidth = Value; }
  HICON Handle() const { return FHandle; }
  void SetHandle(HICON Value);
  HICON ReleaseHandle();
  // ICO files with BMP images (the entry nearest 32 x 32 is used).
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  HICON FHandle = nullptr;
  int FWidth = 32, FHeight = 32;
};

// A recorded picture (enhanced metafile) replayed scaled into a rectangle.
class TMetafile : public TGraphic {
  QUILLA_CLASS(TMetafile, TGraphic)
 public:
  TMetafile() = default;
  ~TMetafile() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FHandle == nullptr; }
  int Height() const override { return FHeight; }
  void SetHeight(int Value) override { FHeight = Value; }
  int Width() const override { return FWidth; }
  void SetWidth(int Value) override { FWidth = Value; }
  // Size in .01 mm.
  int MMWidth() const { return FWidth * 2540 / 96; }
  int MMHeight() const { return FHeight * 2540 / 96; }
  HENHMETAFILE Handle() const { return FHandle; }
  void SetHandle(HENHMETAFILE Value);
  bool Enhanced = true;
  void Clear();
  // Metafiles stay in memory; streams refuse them (EInvalidGraphicOperation).
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  HENHMETAFILE FHandle = nullptr;
  int FWidth = 0, FHeight = 0;
};

// A canvas recording into a metafile; the metafile receives the picture
// when the canvas is destroyed.
class TMetafileCanvas : public TCanvas {
  QUILLA_CLASS(TMetafileCanvas, TCanvas)
 public:
  TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
  ~TMetafileCanvas() override;

 private:
  TMetafile* FMetafile;
  int FWidth, FHeight;
};

class TPicture : public TPersistent, public TDefinesProperties {
  QUILLA_CLASS(TPicture, TPersistent)
 public:
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Takes a copy of Value (nullptr clears).
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap, icon or metafile; replaces another kind.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  TIcon* Icon();
  TMetafile* Metafile();
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }

  // By file extension among the registered formats (.bmp, .ico, .emf, and
  // what other units register, such as .jpg); EInvalidGraphic "Unknown
  // picture file extension (.xyz)".
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass AClass);

  void DefineProperties(TFiler* Filer) override;
  TNotifyEvent OnChange;

 protected:
  virtual void Changed(TObject* Sender);

 private:
  void Adopt(TGraphic* NewGraphic);
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  std::unique_ptr<TGraphic> FGraphic;
};

// Creates a graphic of a registered graphic class (TBitmap, TJPEGImage...).
TGraphic* CreateGraphic(TGraphicClass Class);

// The program's bitmap resources: BMP data (with or without the 14-byte
// file header) registered by name before windows load them.
void RegisterBitmapResource(const String& Name, const void* Data, size_t Size);
bool FindBitmapResource(const String& Name, std::vector<std::uint8_t>& Data);

// Logical font of a TFont, for code that builds fonts itself.
LOGFONT FontToLogFont(TFont* Font);
