/*
 * Shared helpers for the skinned controls: picture drawing, colour arithmetic, gradients,
 * geometry, form state and text. The picture routines cut a bitmap into frames or corners and
 * strips, and pass most pieces to DrawPart, which skips empty ones, so their callers need not test
 * each rectangle. The rotations share Remap and differ only in the pixel mapping they give it.
 * DrawParentImage lets a control show its parent's picture behind itself by having the parent
 * paint into the control's canvas. The routines keep no state of their own between calls.
 */
#include "SUIPublic.h"

#include <algorithm>
#include <cmath>

#include "SUIMgr.h"
#include "vcl/Forms.h"

namespace {

// Copies Src of the bitmap into Dest of the canvas, stretching as needed;
// Masked leaves out the pixels of MaskColor.
void DrawPart(TCanvas* canvas, TBitmap* bitmap, const TRect& src, const TRect& dest, bool masked, TColor maskColor) {
  int sw = src.right - src.left, sh = src.bottom - src.top;
  int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  // Empty or inverted rectangles draw nothing. The callers rely on this when a target is too small
  // for a middle piece; a negative size would otherwise make StretchBlt mirror the picture.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  HDC dst = canvas->Handle();
  HDC from = bitmap->Canvas()->Handle();
  // TransparentBlt needs a plain RGB value, so a system colour is resolved first.
  if (masked)
    TransparentBlt(dst, dest.left, dest.top, dw, dh, from, src.left, src.top, sw, sh, ColorToRGB(maskColor));
  else
    StretchBlt(dst, dest.left, dest.top, dw, dh, from, src.left, src.top, sw, sh, SRCCOPY);
}

// Bytes of one pixel in the scan lines of a 24- or 32-bit bitmap.
int PixelBytes(TBitmap* bitmap) {
  // Any other format is converted to 24 bits on the spot, so the call can change the bitmap.
  // pfDevice is counted as four bytes a pixel.
  switch (bitmap->PixelFormat()) {
    case pf24bit:
      return 3;
    case pf32bit:
    case pfDevice:
      return 4;
    default:
      bitmap->SetPixelFormat(pf24bit);
      return 3;
  }
}

// Rotation by pixel copy: Map gives the source pixel of a target pixel.
template <class Map>
void Remap(TBitmap* bitmap, int newWidth, int newHeight, Map map) {
  if (bitmap->Empty()) return;
  // Must come before the copy is made, as it may convert the bitmap; the byte count then holds for
  // both the source and the target.
  int bytes = PixelBytes(bitmap);
  // The pixels are read from a copy because the bitmap itself is resized and overwritten. The copy
  // gets the same pixel format, so whole pixels can be moved as raw bytes.
  TBitmap source;
  source.Assign(bitmap);
  source.SetPixelFormat(bitmap->PixelFormat());
  bitmap->SetSize(newWidth, newHeight);
  for (int y = 0; y < newHeight; ++y) {
    auto* dst = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < newWidth; ++x) {
      // Map must return a point inside the old size; it is not checked here.
      TPoint s = map(x, y);
      auto* src = static_cast<std::uint8_t*>(source.ScanLine(s.y)) + s.x * bytes;
      std::copy(src, src + bytes, dst + x * bytes);
    }
  }
  bitmap->SetModified(true);
}

// LineTo leaves out the end point, so a line from R.left to R.right colours the columns up to
// R.right - 1.
void LineColor(TCanvas* canvas, TColor color, int x1, int y1, int x2, int y2) {
  canvas->Pen()->SetColor(color);
  canvas->MoveTo(x1, y1);
  canvas->LineTo(x2, y2);
}

// The step is cut towards zero, so the result never passes the target for a fraction from 0 to 1:
// from 100 to 50 at 0.25 the step is -12.5, cut to -12, which gives 88.
int Channel(int from, int to, double fraction) { return from + static_cast<int>(std::trunc((to - from) * fraction)); }

TColor Blend(TColor from, TColor to, double fraction) {
  int r1, g1, b1, r2, g2, b2;
  SplitColor(from, r1, g1, b1);
  SplitColor(to, r2, g2, b2);
  return MakeColor(Channel(r1, r2, fraction), Channel(g1, g2, fraction), Channel(b1, b2, fraction));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures and frames

void GetBitmapFrame(TBitmap* Source, TBitmap* Target, int FrameCount, int FrameIndex) {
  // FrameIndex counts from 1 and is not checked against FrameCount.
  if (!Source || !Target || FrameCount < 1) return;
  int frameWidth = Source->Width() / FrameCount;
  int height = Source->Height();
  // The last frame is measured from the right edge, so spare columns fall before it. With 100
  // columns and 3 frames, each is 33 wide: frame 2 covers 33 to 66 and frame 3 covers 67 to 100,
  // leaving column 66 unused.
  TRect src = FrameIndex == FrameCount ? Rect(Source->Width() - frameWidth, 0, Source->Width(), height)
                                       : Rect((FrameIndex - 1) * frameWidth, 0, FrameIndex * frameWidth, height);
  Target->SetSize(frameWidth, height);
  if (frameWidth <= 0 || height <= 0) return;
  Target->Canvas()->CopyRect(Rect(0, 0, frameWidth, height), Source->Canvas(), src);
}

// Draws the outer thirds of the picture unscaled and stretches the middle third between them. The
// height stays the picture's own, so R.bottom is not used. A 30-pixel picture in a 100-pixel
// target gives two ends of 10 and a middle of 80.
void DrawThreePart(TBitmap* Picture, TCanvas* ACanvas, const TRect& R, TColor MaskColor, bool Masked) {
  if (!Picture || Picture->Empty()) return;
  int fw = Picture->Width() / 3;
  int h = Picture->Height();
  int width = R.right - R.left;
  // A target narrower than one third gets only the left columns of the picture. Between one and
  // two thirds the middle is empty and skipped, and the right end is drawn over part of the left
  // one.
  if (width < fw) {
    DrawPart(ACanvas, Picture, Rect(0, 0, width, h), Rect(R.left, R.top, R.left + width, R.top + h), Masked,
             MaskColor);
    return;
  }
  int right = Picture->Width() - fw;
  DrawPart(ACanvas, Picture, Rect(0, 0, fw, h), Rect(R.left, R.top, R.left + fw, R.top + h), Masked, MaskColor);
  DrawPart(ACanvas, Picture, Rect(fw, 0, 2 * fw, h), Rect(R.left + fw, R.top, R.right - fw, R.top + h), Masked,
           MaskColor);
  DrawPart(ACanvas, Picture, Rect(right, 0, right + fw, h), Rect(R.right - fw, R.top, R.right, R.top + h), Masked,
           MaskColor);
}

void DrawThreePartOnColor(TBitmap* Picture, TCanvas* ACanvas, const TRect& R, bool TakeTopRow, TColor Color,
                          bool SampleMask) {
  if (!Picture || Picture->Empty()) return;
  TColor mask = SUI_TRANSPARENT_COLOR;
  // The mask is read from the picture's left column, in the top or bottom row; otherwise the
  // common transparent colour is used.
  if (SampleMask) mask = Picture->Canvas()->Pixels(0, TakeTopRow ? 0 : Picture->Height() - 1);
  int fw = Picture->Width() / 3;
  int h = Picture->Height();
  int width = R.right - R.left;
  if (width < fw) {
    DrawPart(ACanvas, Picture, Rect(0, 0, width, h), Rect(R.left, R.top, R.left + width, R.top + h), true, mask);
    return;
  }
  // The middle frame over the colour, then stretched over the whole height.
  TBitmap middle;
  // Composing the middle on its own bitmap fills its masked pixels with Color, so the stretched
  // copy below can be drawn opaque. It reaches R.bottom, while the two ends keep the picture's
  // height and let the canvas show through their masked pixels.
  middle.SetSize(fw, h);
  middle.Canvas()->Brush()->SetColor(Color);
  middle.Canvas()->FillRect(Rect(0, 0, fw, h));
  DrawPart(middle.Canvas(), Picture, Rect(fw, 0, 2 * fw, h), Rect(0, 0, fw, h), true, mask);
  DrawPart(ACanvas, &middle, Rect(0, 0, fw, h), Rect(R.left + fw, R.top, R.right - fw, R.bottom), false, mask);
  int right = Picture->Width() - fw;
  DrawPart(ACanvas, Picture, Rect(0, 0, fw, h), Rect(R.left, R.top, R.left + fw, R.top + h), true, mask);
  DrawPart(ACanvas, Picture, Rect(right, 0, right + fw, h), Rect(R.right - fw, R.top, R.right, R.top + h), true, mask);
}

void DrawNinePart(TBitmap* Picture, TCanvas* ACanvas, const TRect& Rect_, bool Masked) {
  if (!Picture || Picture->Empty()) return;
  const int W = Picture->Width(), H = Picture->Height();
  // The right and bottom parts start one pixel past the half, which leaves a middle to stretch. A
  // width of 10 gives w2 = 5 and Wr = 6, so the middle is column 5 and the right corner has 4
  // columns; a width of 9 gives w2 = 4 and Wr = 6, a middle of two columns.
  const int w2 = W / 2, h2 = H / 2, Wr = W - w2 + 1, Hb = H - h2 + 1;
  // The target is taken to start at (0, 0): only the right and bottom of Rect_ are used.
  const int R = Rect_.right, B = Rect_.bottom;
  const int qw = R / 2, qh = B / 2;
  const TColor mask = SUI_TRANSPARENT_COLOR;

  // Corners, cut to their source quarter and target quadrant, kept unscaled.
  int cw = std::max(0, std::min(w2, qw)), ch = std::max(0, std::min(h2, qh));
  TRect tl = Rect(0, 0, cw, ch);
  DrawPart(ACanvas, Picture, Rect(0, 0, cw, ch), tl, Masked, mask);

  cw = std::max(0, std::min(w2, qw));
  ch = std::max(0, std::min(H - Hb, qh - 1));
  TRect bl = Rect(0, B - ch, cw, B);
  DrawPart(ACanvas, Picture, Rect(0, H - ch, cw, H), bl, Masked, mask);

  cw = std::max(0, std::min(W - Wr, qw - 1));
  ch = std::max(0, std::min(h2, qh));
  TRect tr = Rect(R - cw, 0, R, ch);
  DrawPart(ACanvas, Picture, Rect(W - cw, 0, W, ch), tr, Masked, mask);

  cw = std::max(0, std::min(W - Wr, qw - 1));
  ch = std::max(0, std::min(H - Hb, qh - 1));
  TRect br = Rect(R - cw, B - ch, R, B);
  DrawPart(ACanvas, Picture, Rect(W - cw, H - ch, W, H), br, Masked, mask);

  // The strips between the corners. An empty source strip (an even picture
  // size) takes the one row or column where it would start.
  auto strip = [&](TRect src, const TRect& dest, bool keepRight, bool keepBottom) {
    if (src.right <= src.left) src.right = std::min(W, src.left + 1);
    if (src.bottom <= src.top) src.bottom = std::min(H, src.top + 1);
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (dw <= 0 || dh <= 0) return;
    // A source larger than its target is cropped, not shrunk; a smaller one is stretched. The keep
    // flags choose the side that survives, so the right and bottom strips retain the picture's
    // outer edge.
    if (src.right - src.left > dw) {
      if (keepRight) src.left = src.right - dw;
      else src.right = src.left + dw;
    }
    if (src.bottom - src.top > dh) {
      if (keepBottom) src.top = src.bottom - dh;
      else src.bottom = src.top + dh;
    }
    // Strips leave out the mask colour whatever Masked says; that flag governs the corners only.
    DrawPart(ACanvas, Picture, src, dest, true, mask);
  };
  strip(Rect(0, h2, w2, H - h2), Rect(0, tl.bottom, tl.right, bl.top), false, false);
  strip(Rect(Wr, H - h2, W, h2 + 2), Rect(tr.left, tr.bottom, R, br.top), true, false);
  strip(Rect(w2, 0, Wr, h2), Rect(tl.right, 0, tr.left, tl.bottom), false, false);
  // The centre stops one row above the bottom corners and the bottom strip starts on that row, so
  // the two meet without a gap.
  strip(Rect(w2, h2, Wr, H - h2), Rect(tl.right, tl.bottom, tr.left, br.top - 1), false, false);
  strip(Rect(w2, H - h2, Wr, H), Rect(tl.right - 1, bl.top - 1, br.left, B), false, true);
}

void StretchBitmap(TBitmap* Bitmap, TCanvas* ACanvas, const TRect& R) {
  if (!Bitmap || Bitmap->Empty()) return;
  HDC dc = ACanvas->Handle();
  // HALFTONE averages source pixels for a smoother result. The old mode is put back so later
  // drawing on this canvas is not affected.
  int old = SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, R.left, R.top, R.right - R.left, R.bottom - R.top, Bitmap->Canvas()->Handle(), 0, 0,
             Bitmap->Width(), Bitmap->Height(), SRCCOPY);
  SetStretchBltMode(dc, old);
}

// Only the size of R counts: tiles start at the canvas origin. With tiles 10 wide and a width of
// 25, columns are drawn at 0, 10, 20 and 30, so clipping to the area is left to the canvas.
void TileDraw(TCanvas* ACanvas, TGraphic* Picture, const TRect& R) {
  if (!Picture || Picture->Empty()) return;
  int pw = Picture->Width(), ph = Picture->Height();
  for (int y = 0; y < ph + (R.bottom - R.top); y += ph)
    for (int x = 0; x < pw + (R.right - R.left); x += pw) ACanvas->Draw(x, y, Picture);
}

void ReplaceColor(TBitmap* Bitmap, TColor FromColor, TColor ToColor) {
  if (!Bitmap) return;
  // The loop steps three bytes a pixel, so the format is forced to 24 bits and stays so
  // afterwards. Pixels are stored blue, green, red, and only exact matches are replaced.
  Bitmap->SetPixelFormat(pf24bit);
  COLORREF from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  for (int y = 0; y < Bitmap->Height(); ++y) {
    auto* row = static_cast<std::uint8_t*>(Bitmap->ScanLine(y));
    for (int x = 0; x < Bitmap->Width(); ++x) {
      std::uint8_t* p = row + x * 3;
      if (RGB(p[2], p[1], p[0]) == from) {
        p[0] = GetBValue(to);
        p[1] = GetGValue(to);
        p[2] = GetRValue(to);
      }
    }
  }
  Bitmap->SetModified(true);
}

// A quarter turn anticlockwise: in a bitmap 4 wide and 2 high, the top right pixel (3, 0) ends at
// (0, 0). The width is captured by value because Remap resizes the bitmap before it calls the
// mapping.
void RotateBitmapLeft(TBitmap* Bitmap) {
  if (!Bitmap) return;
  int w = Bitmap->Width();
  // Source (x, y) goes to (y, w - 1 - x): target (tx, ty) takes (w - 1 - ty, tx).
  Remap(Bitmap, Bitmap->Height(), w, [w](int tx, int ty) { return TPoint{w - 1 - ty, tx}; });
}

// A quarter turn clockwise: in a bitmap 4 wide and 2 high, the bottom left pixel (0, 1) ends at
// (0, 0) and the top left one at (1, 0).
void RotateBitmapRight(TBitmap* Bitmap) {
  if (!Bitmap) return;
  int h = Bitmap->Height();
  Remap(Bitmap, h, Bitmap->Width(), [h](int tx, int ty) { return TPoint{ty, h - 1 - tx}; });
}

void RotateBitmap180(TBitmap* Bitmap) {
  if (!Bitmap) return;
  int w = Bitmap->Width(), h = Bitmap->Height();
  Remap(Bitmap, w, h, [w, h](int tx, int ty) { return TPoint{w - 1 - tx, h - 1 - ty}; });
}

namespace {

// Reaches a container's own painting steps, which a window's painting
// with a given device context runs with its windowed children left out.
struct TPaintSteps : TWinControl {
  // The painting steps can be named only through a derived type, but the member pointers obtained
  // that way work on any TWinControl. No TPaintSteps object is needed.
  static void Run(TWinControl* Container, HDC DC) {
    (Container->*&TPaintSteps::PaintWindow)(DC);
    (Container->*&TPaintSteps::PaintControls)(DC, nullptr);
  }
};

}  // namespace

// Returns 1 once painted and 0 when there is nothing to paint with, the same sense in which
// DrawParentImage reads the reply to SUIM_PAINTCOPY.
LRESULT PaintContainerCopy(TWinControl* Container, WPARAM DC) {
  auto dc = reinterpret_cast<HDC>(DC);
  if (!Container || !dc) return 0;
  TPaintSteps::Run(Container, dc);
  return 1;
}

void DrawParentImage(TCanvas* ACanvas, TControl* Control) {
  if (!Control || !Control->Parent()) return;
  TWinControl* parent = Control->Parent();
  HDC dc = ACanvas->Handle();
  // Saves the origin and clip region, which are changed below for the parent's painting.
  int saved = SaveDC(dc);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  // Moves the origin so that the parent's point under the control's corner lands on the canvas's
  // (0, 0). For a control at (30, 20) the origin shifts by (-30, -20). The clip rectangle that
  // follows is therefore in the parent's client coordinates.
  SetViewportOrgEx(dc, origin.x - Control->Left(), origin.y - Control->Top(), nullptr);
  IntersectClipRect(dc, 0, 0, parent->ClientWidth(), parent->ClientHeight());
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // A parent that does not answer the copy request with a nonzero result is asked to paint through
  // WM_PAINT with the same device context.
  if (!parent->Perform(SUIM_PAINTCOPY, reinterpret_cast<WPARAM>(dc), 0))
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
  // RestoreDC brings back the drawing objects selected earlier, behind the canvas's back; Refresh
  // makes the canvas select its own again before it next draws.
  ACanvas->Refresh();
}

void DrawControlBorder(TWinControl* Control, TColor OuterColor, TColor InnerColor, bool DrawInner) {
  // Without this test, asking for the handle would create the window just to frame it.
  if (!Control || !Control->HandleAllocated()) return;
  HWND wnd = Control->Handle();
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  RECT r{};
  GetWindowRect(wnd, &r);
  // A window device context has its origin at the window's top left corner, borders included, so
  // the screen rectangle is moved to (0, 0).
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH outer = CreateSolidBrush(ColorToRGB(OuterColor));
  FrameRect(dc, &r, outer);
  DeleteObject(outer);
  if (DrawInner) {
    InflateRect(&r, -1, -1);
    HBRUSH inner = CreateSolidBrush(ColorToRGB(InnerColor));
    FrameRect(dc, &r, inner);
    DeleteObject(inner);
  }
  ReleaseDC(wnd, dc);
}

// ---------------------------------------------------------------------------
// Colours and gradients

TColor MakeColor(int Red, int Green, int Blue) { return Red + Green * 256 + Blue * 65536; }

void SplitColor(TColor Color, int& Red, int& Green, int& Blue) {
  // Resolves system colours to RGB first, as their raw value holds an index and not channels.
  COLORREF c = ColorToRGB(Color);
  Red = GetRValue(c);
  Green = GetGValue(c);
  Blue = GetBValue(c);
}

void DrawVerticalGradient(TCanvas* ACanvas, const TRect& R, TColor FromColor, TColor ToColor) {
  int height = R.bottom - R.top;
  if (height <= 0) return;
  ACanvas->Pen()->SetStyle(psSolid);
  ACanvas->Pen()->SetWidth(1);
  LineColor(ACanvas, FromColor, R.left, R.top, R.right, R.top);
  // The first and last rows take the exact end colours. With a height of 10 from row 0, row 1
  // blends at 0 and row 8 at 0.7. At a height of 1, the ToColor line is drawn last and stays.
  for (int y = R.top + 1; y <= R.bottom - 2; ++y)
    LineColor(ACanvas, Blend(FromColor, ToColor, double(y - R.top - 1) / height), R.left, y, R.right, y);
  LineColor(ACanvas, ToColor, R.left, R.bottom - 1, R.right, R.bottom - 1);
}

void DrawHorizontalGradient(TCanvas* ACanvas, const TRect& R, TColor FromColor, TColor ToColor) {
  int width = R.right - R.left;
  if (width <= 0) return;
  ACanvas->Pen()->SetStyle(psSolid);
  ACanvas->Pen()->SetWidth(1);
  LineColor(ACanvas, FromColor, R.left, R.top, R.left, R.bottom);
  // Here the fraction counts from the left edge itself: with a width of 10 from column 0, column 1
  // blends at 0.1 and column 8 at 0.8.
  for (int x = R.left + 1; x <= R.right - 2; ++x)
    LineColor(ACanvas, Blend(FromColor, ToColor, double(x - R.left) / width), x, R.top, x, R.bottom);
  LineColor(ACanvas, ToColor, R.right - 1, R.top, R.right - 1, R.bottom);
}

// ---------------------------------------------------------------------------
// Geometry

bool PointInRect(const TPoint& P, const TRect& R) {
  // The right and bottom edges count as inside, unlike in the Windows PtInRect: (10, 10) lies in a
  // rectangle from (0, 0) to (10, 10).
  return P.x >= R.left && P.x <= R.right && P.y >= R.top && P.y <= R.bottom;
}

void SetControlPos(TControl* Control, const TPoint& P) {
  Control->SetBounds(P.x, P.y, Control->Width(), Control->Height());
}

void SetControlBounds(TControl* Control, const TRect& R) {
  Control->SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
}

void GetFormWorkArea(TRect& Rect) {
  if (Application && Application->MainForm()) {
    // Uses the monitor that shows the main form, so the area is right on a second screen too; the
    // system-wide work area below covers only the primary monitor.
    HMONITOR monitor = MonitorFromWindow(Application->MainForm()->Handle(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfo(monitor, &info)) {
      Rect = info.rcWork;
      return;
    }
  }
  RECT r{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  Rect = r;
}

// ---------------------------------------------------------------------------
// Forms and the style broadcast

bool IsFormActive(TCustomForm* Form) {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main) return Form ? Form->Active() : false;
  bool mdiParent = main->FormStyle() == fsMDIForm;
  // An MDI main form counts as active even while another program is in front, so this comes before
  // the application test.
  if (mdiParent && Form == main) return true;
  if (!Application->Active()) return false;
  // While the application is active, an ordinary main form counts as active even when another of
  // its forms has the focus; so does a null Form.
  if (!Form || Form == main) return true;
  if (mdiParent) return Form->Active();
  return Form->Active();
}

bool HasProperty(TObject* AObject, const String& PropertyName) {
  return AObject && IsPublishedProp(AObject, PropertyName);
}

void BroadcastUIStyle(TWinControl* Container, TsuiUIStyle UIStyle, TsuiFileTheme* FileTheme) {
  if (!Container) return;
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* control = Container->Controls(i);
    // Only direct children that publish both properties are touched; the loop does not descend
    // into containers.
    if (!HasProperty(control, "FileTheme") || !HasProperty(control, "UIStyle")) continue;
    // The theme is set before the style, so that it is already in place when the style setter
    // runs.
    SetObjectProp(control, "FileTheme", FileTheme);
    SetOrdProp(control, "UIStyle", UIStyle);
  }
}

// ---------------------------------------------------------------------------
// Text

String TruncateText(TCanvas* ACanvas, const String& Text, int Width) {
  if (ACanvas->TextWidth(Text) <= Width) return Text;
  // Prefixes grow by whole UTF-8 characters.
  for (std::size_t end = 1; end < Text.size(); ++end) {
    // Bytes of the form 10xxxxxx continue a character, so cutting before one would split it.
    if ((static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80) continue;
    String candidate = Text.substr(0, end) + "...";
    // Returns the first candidate at least Width wide, so the result can be slightly wider than
    // Width. If each character takes 10 pixels, eight letters in a width of 55 become three
    // letters and the dots, 60 wide. If no candidate gets that wide, the full text is returned.
    if (ACanvas->TextWidth(candidate) >= Width) return candidate;
  }
  return Text;
}

String PCharToStr(const char* P) { return P ? String(P) : String(); }

// ---------------------------------------------------------------------------
// Window-system lookups. The platform offers both functions directly, so the
// lookup never fails.

BOOL DynGetScrollBarInfo(HWND Wnd, LONG ObjectId, SCROLLBARINFO* Info) { return GetScrollBarInfo(Wnd, ObjectId, Info); }

BOOL DynGetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info) { return GetComboBoxInfo(Wnd, Info); }

// ---------------------------------------------------------------------------
// Caption bars

void SkinBitmapOrDeepBlue(TsuiFileTheme* FileTheme, int SkinIndex, int Position, std::shared_ptr<TBitmap>& Target) {
  // A picture found in the theme is shared, not copied, so it should not be drawn on through
  // Target. SkinIndex serves the theme and Position only the fallback.
  if (auto picture = FileTheme ? FileTheme->SharedPicture(SkinIndex, 0, 0, pfDevice, false) : nullptr) {
    Target = std::move(picture);
    return;
  }
  // A new bitmap is made instead of refilling the old one, which other holders of the pointer may
  // still use.
  Target = std::make_shared<TBitmap>();
  GetThemeBitmap(DeepBlue, Position, Target.get());
}

TColor CaptionBarFontColor(TsuiUIStyle Style) {
  return Style == MacOS ? clBlack : GetThemeColor(Style, SUI_THEME_MENU_SELECTED_FONT_COLOR);
}
