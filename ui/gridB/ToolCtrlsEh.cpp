// Button and check box painting, and the drawing, placement and value helpers.
#include "gridB/ToolCtrlsEh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classes/TypInfo.h"
#include "comctl/MonthCalApi.h"
#include "gridB/GridsEh.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace {

// The system check box: a quarter of the width and a third of the height of
// the system's check box picture.
void MeasureCheckBox(int& W, int& H) {
  // 13 by 13 stands when the picture cannot be loaded or its size read. A picture of 52 by 39
  // gives 13 by 13 as well.
  W = H = 13;
  if (HBITMAP bmp = LoadBitmap(nullptr, reinterpret_cast<const char*>(static_cast<uintptr_t>(OBM_CHECKBOXES)))) {
    BITMAP info{};
    if (GetObject(bmp, sizeof info, &info)) {
      W = info.bmWidth / 4;
      H = info.bmHeight / 3;
    }
    DeleteObject(bmp);
  }
}

// A negative D grows the rectangle: {0,0,10,10} becomes {1,1,9,9} with 1 and {-1,-1,11,11} with
// -1. Nothing stops a tiny rectangle from turning inside out, which Fill then ignores.
TRect Shrunk(TRect R, int D) { return TRect{R.left + D, R.top + D, R.right - D, R.bottom - D}; }

void Fill(HDC DC, const TRect& R, TColor Color) {
  if (R.right <= R.left || R.bottom <= R.top) return;
  // ColorToRGB turns system colours such as clBtnFace into real ones before the brush is made. The
  // brush lives for this one call and must be deleted, or each fill would leak a GDI object.
  HBRUSH b = CreateSolidBrush(ColorToRGB(Color));
  FillRect(DC, &R, b);
  DeleteObject(b);
}

void Frame(HDC DC, const TRect& R, TColor Color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(Color));
  FrameRect(DC, &R, b);
  DeleteObject(b);
}

// Fills a glyph in the button-text colour; disabled glyphs are embossed: the
// highlight colour one pixel right and down, then the shadow colour.
template <class Draw>
void GlyphColours(bool Enabled, Draw draw) {
  if (Enabled) {
    draw(0, clBtnText);
  } else {
    // The order matters: the shadow is drawn second so that it covers the highlight where the two
    // overlap.
    draw(1, clBtnHighlight);
    draw(0, clBtnShadow);
  }
}

}  // namespace

// These hold their starting values until MeasureToolCtrls has run, so code that reads them
// directly must call it first, as CheckBoxPlacement does.
int SystemCheckBoxWidth = 13;
int SystemCheckBoxHeight = 13;
int FlatEditButtonWidth = 0;

// The measurements need the window system, so they are taken on first use
// rather than while the program's statics are being built.
void MeasureToolCtrls() {
  // The static's initialiser runs once; later calls cost only a check, and a later change of the
  // system's font or sizes is not picked up.
  static const bool measured = [] {
    MeasureCheckBox(SystemCheckBoxWidth, SystemCheckBoxHeight);
    FlatEditButtonWidth = FlatButtonWidthFromFont();
    return true;
  }();
  (void)measured;
}

// ---------------------------------------------------------------------------
// The picture cache.

// The pictures are drawing surfaces, freed through the drawing layer's
// tables of live surfaces. Those tables are made on first use and destroyed
// at exit in the reverse order of their making: a picture made and freed
// before the cache makes them older than the cache, so at exit the cache frees
// its pictures while the tables still stand.
TButtonsBitmapCache& ButtonsBitmapCache() {
  static const bool drawingTablesFirst = [] {
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Handle();
    return true;
  }();
  (void)drawingTablesFirst;
  static TButtonsBitmapCache cache;
  return cache;
}

// Pictures keep the system colours they were painted with, and the keys built in this code name
// size, kind and state but no colour. Emptying the cache is what makes the next painting use new
// colours.
void FlushButtonPictures() { ButtonsBitmapCache().Clear(); }

TBitmap* TButtonsBitmapCache::LookupButtonPicture(ButtonBitmapKey Key) {
  MeasureToolCtrls();
  // Negative sizes become 0 before the search, so that the key compared is the same as the key
  // stored.
  Key.Width = std::max(0, Key.Width);
  Key.Height = std::max(0, Key.Height);
  // The cache owns the bitmap it returns. The pointer holds only until the entry is dropped or the
  // cache is cleared, so use it at once and do not store it.
  for (auto& e : FEntries)
    if (e->Key == Key) return e->Bitmap.get();
  // A full cache drops the entry made first; a hit does not move an entry, so this is order of
  // making, not of use.
  if (static_cast<int>(FEntries.size()) >= MaxEntries) FEntries.erase(FEntries.begin());
  auto entry = std::make_unique<TButtonBitmapInfoBitmapEh>();
  entry->Key = Key;
  entry->Bitmap = std::make_unique<TBitmap>();
  entry->Bitmap->SetSize(Key.Width, Key.Height);
  HDC dc = entry->Bitmap->Canvas()->Handle();
  TRect r{0, 0, Key.Width, Key.Height};
  // The check box has its own painter and is tested first. A kind that matches neither branch is
  // still cached, with nothing painted into it.
  if (Key.DrawKind == bkCheckBoxEh)
    PaintCheckBox(dc, r, Key.CheckState, Key.Active, Key.Pressed, Key.Flat, Key.Enabled);
  else if (Key.DrawKind <= bkMinusEh)
    PaintButtonKind(dc, static_cast<TDrawButtonKindEh>(Key.DrawKind), r, Key.LowerHalf, Key.Pressed, Key.Active,
                    Key.Flat, Key.Enabled);
  // The entry joins the list only after painting, so an exception on the way leaves no half-made
  // picture to be found later.
  FEntries.push_back(std::move(entry));
  return FEntries.back()->Bitmap.get();
}

namespace {

void CopyPicture(HDC DC, const TRect& R, const ButtonBitmapKey& Key) {
  TBitmap* bmp = ButtonsBitmapCache().LookupButtonPicture(Key);
  if (R.right <= R.left || R.bottom <= R.top) return;
  // The callers build the key from the size of R, so source and target are equally large and the
  // copy is not really stretched.
  StretchBlt(DC, R.left, R.top, R.right - R.left, R.bottom - R.top, bmp->Canvas()->Handle(), 0, 0, bmp->Width(),
             bmp->Height(), SRCCOPY);
}

}  // namespace

// ---------------------------------------------------------------------------
// Painting.

void PaintEditButtonFace(HDC DC, TRect Rect, TColor ParentColor, TDrawButtonKindEh DrawKind, int DownPart, bool Flat,
                         bool Active, bool Enabled, int CheckState) {
  // The check box is cut to a centred square first. For 20 by 13 the surplus is 7: the left side
  // moves in by 3 and the right by 4, and the odd pixel is not lost.
  if (DrawKind == bkCheckBoxEh) {
    int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
    if (w > h) {
      int d = w - h;
      Rect.left += d / 2;
      Rect.right -= d - d / 2;
    } else if (h > w) {
      int d = h - w;
      Rect.top += d / 2;
      Rect.bottom -= d - d / 2;
    }
    // The picture of a flat box is one pixel smaller on each side; the rectangle is grown back
    // below so that the sunken edge or the frame in the parent's colour takes the ring left free.
    if (Flat) Rect = Shrunk(Rect, 1);
    ButtonBitmapKey key{Rect.right - Rect.left, Rect.bottom - Rect.top, bkCheckBoxEh, Flat, DownPart != 0, Active,
                        Enabled, false, static_cast<std::uint8_t>(CheckState)};
    CopyPicture(DC, Rect, key);
    if (!Flat) return;
    Rect = Shrunk(Rect, -1);
    if (Active) DrawEdge(DC, &Rect, BDR_SUNKENOUTER, BF_RECT);
    else Frame(DC, Rect, ParentColor);
    return;
  }
  // A flat button that is not active is painted one pixel inside its rectangle, and the ring
  // around it gets the parent's colour at the end. The full height is taken before shrinking
  // because the two halves of an up-down button are divided from it.
  const bool frameMode = Flat && !Active;
  const int fullHeight = Rect.bottom - Rect.top;
  if (frameMode) Rect = Shrunk(Rect, 1);
  if (DrawKind == bkUpDownEh) {
    // Both halves get fullHeight / 2, measured from the outer top and bottom, so an odd row is
    // left in the middle: height 17 gives rows 0 to 7 and 9 to 16, with row 8 between.
    TRect outer = frameMode ? Shrunk(Rect, -1) : Rect;
    TRect upper{Rect.left, outer.top, Rect.right, outer.top + fullHeight / 2};
    TRect lower{Rect.left, outer.bottom - fullHeight / 2, Rect.right, outer.bottom};
    if (frameMode) {
      upper = Shrunk(upper, 1);
      lower = Shrunk(lower, 1);
    }
    // DownPart tells which half is pressed, 1 for the upper and 2 for the lower. For the other
    // kinds, anything but 0 means pressed.
    ButtonBitmapKey up{upper.right - upper.left, upper.bottom - upper.top, bkUpDownEh, Flat, DownPart == 1, Active,
                       Enabled, false, 0};
    ButtonBitmapKey down{lower.right - lower.left, lower.bottom - lower.top, bkUpDownEh, Flat, DownPart == 2, Active,
                         Enabled, true, 0};
    CopyPicture(DC, upper, up);
    CopyPicture(DC, lower, down);
    if (fullHeight % 2 == 1 || frameMode) {
      int mid = (outer.top + outer.bottom) / 2;
      // The band covers the gap between the halves. In frame mode each half was also shrunk by
      // one, so the band grows by a row each way: with height 17 the halves cover rows 1 to 6 and
      // 10 to 15, and the band rows 7 to 9.
      TRect band{outer.left, mid, outer.right, mid + fullHeight % 2};
      if (frameMode) {
        band.top -= 1;
        band.bottom += 1;
      }
      Fill(DC, band, ParentColor);
    }
  } else {
    ButtonBitmapKey key{Rect.right - Rect.left, Rect.bottom - Rect.top, static_cast<std::uint8_t>(DrawKind), Flat,
                        DownPart != 0, Active, Enabled, false, 0};
    CopyPicture(DC, Rect, key);
  }
  // Rect was shrunk above, so growing it by one restores the outer border for the frame.
  if (frameMode) Frame(DC, Shrunk(Rect, -1), ParentColor);
}

void PaintEllipsisGlyph(HDC DC, TRect Rect, bool Pressed, bool Flat, bool Enabled) {
  // Three square dots are placed around the centre. A raised button 17 wide leaves W = 13, so dots
  // of 2 with gaps of 2 start at 1, 5 and 9 inside g. Widths of 7 or less get single-pixel dots.
  TRect g = Shrunk(Rect, Flat ? 1 : 2);
  const int W = g.right - g.left, H = g.bottom - g.top;
  const int size = W > 7 ? 2 : 1;
  const int gap = W < 12 ? 1 : 2;
  // A pressed button moves its glyph one pixel right and down.
  const int P = Pressed ? 1 : 0;
  const int midLeft = g.left + W / 2 + P - size / 2;
  const int top = g.top + H / 2 + P - size / 2;
  GlyphColours(Enabled, [&](int shift, TColor c) {
    for (int i = -1; i <= 1; ++i) {
      int x = midLeft + i * (gap + size) + shift;
      Fill(DC, TRect{x, top + shift, x + size, top + shift + size}, c);
    }
  });
}

void PaintPlusMinusGlyph(HDC DC, TRect Rect, bool Plus, bool Pressed, bool Flat, bool Enabled) {
  TRect g = Shrunk(Rect, Flat ? 1 : 2);
  const int W = g.right - g.left, H = g.bottom - g.top;
  const int M = std::min(W, H);
  // The bar is about four sevenths of the shorter side and a third as thick, each at least 1. For
  // a raised 17 by 17 button M is 13, L is 7 and T is 2.
  int L = std::max(1, M * 4 / 7);
  const int T = std::max(1, L / 3);
  if (Flat) --L;
  // Bar and area must both be odd or both be even in length, or the bar could not sit in the exact
  // middle.
  if ((L % 2) != (M % 2)) ++L;
  // For a plus, the length must also match the thickness in parity so that the arms are equal.
  // With L = 7 and T = 2 at M = 13, L drops to 6, which leaves arms of 2 on either side of the
  // crossing. Small glyphs are lengthened instead.
  if (Plus && (L % 2) != (T % 2)) L += M < 12 ? 1 : -1;
  const int P = Pressed ? 1 : 0;
  const int X = g.left + (W - L) / 2 + P, Y = g.top + (H - T) / 2 + P;
  GlyphColours(Enabled, [&](int s, TColor c) {
    Fill(DC, TRect{X + s, Y + s, X + s + L, Y + s + T}, c);
    if (Plus) {
      // The upright is the same bar turned about the crossing: it starts as far above the level
      // bar as the level bar reaches to the left of the upright.
      int vx = X + L / 2 - T / 2, vy = Y - (L / 2 - T / 2);
      Fill(DC, TRect{vx + s, vy + s, vx + s + T, vy + s + L}, c);
    }
  });
}

void PaintButtonKind(HDC DC, TDrawButtonKindEh Kind, TRect Rect, bool LowerHalf, bool Pressed, bool Active, bool Flat,
                     bool Enabled) {
  // The classic look (no visual themes on this platform).
  std::unique_ptr<ClipTo> clip;
  const TRect outer = Rect;
  // The system's frame control brings its own border. For an active flat button the drawing is
  // grown by one and clipped one pixel inside, so the outer ring stays free for the thin edge
  // drawn last. An inactive one is grown by two without a clip; in a cached picture the surplus
  // falls outside the bitmap.
  if (Flat && Active) clip = std::make_unique<ClipTo>(DC, Shrunk(Rect, 1));
  if (Flat) Rect = Shrunk(Rect, Active ? -1 : -2);
  UINT flags = (Pressed ? DFCS_PUSHED : 0) | (Flat ? DFCS_FLAT : 0) | (Enabled ? 0 : DFCS_INACTIVE);
  switch (Kind) {
    case bkDropDownEh: DrawFrameControl(DC, &Rect, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | flags); break;
    case bkUpDownEh:
      DrawFrameControl(DC, &Rect, DFC_SCROLL, (LowerHalf ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | flags);
      break;
    case bkEllipsisEh:
    case bkPlusEh:
    case bkMinusEh: {
      TRect face = Rect;
      if (Flat) {
        Fill(DC, face, clBtnFace);
        if (Kind != bkEllipsisEh) face = Shrunk(face, 1);
      } else {
        // Without BF_ADJUST, DrawEdge leaves face as it was, so it is shrunk by the two pixels of
        // the edge before the fill.
        DrawEdge(DC, &face, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (Kind != bkEllipsisEh) {
          face = Shrunk(face, 2);
          Fill(DC, face, clBtnFace);
        }
      }
      // The glyph gets Rect, not the shrunk face, because the glyph painters take off the border
      // themselves.
      if (Kind == bkEllipsisEh) PaintEllipsisGlyph(DC, Rect, Pressed, Flat, Enabled);
      else PaintPlusMinusGlyph(DC, Rect, Kind == bkPlusEh, Pressed, Flat, Enabled);
      break;
    }
    default: break;
  }
  if (clip) {
    // The clip has to end first, as the edge lies on the very pixels it excludes.
    clip.reset();
    TRect e = outer;
    DrawEdge(DC, &e, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

void PaintCheckBox(HDC DC, TRect Rect, int CheckState, bool Active, bool /*Pressed*/, bool Flat, bool Enabled) {
  // The largest centred square is used: in 20 by 13 the side is 13 and the box starts 3 from the
  // left.
  const int side = std::min(Rect.right - Rect.left, Rect.bottom - Rect.top);
  TRect box{Rect.left + (Rect.right - Rect.left - side) / 2, Rect.top + (Rect.bottom - Rect.top - side) / 2, 0, 0};
  box.right = box.left + side;
  box.bottom = box.top + side;
  UINT state = DFCS_BUTTONCHECK;
  if (CheckState == 1) state |= DFCS_CHECKED;
  // State 2 is the undecided state: both flags together make the system draw its grey tick.
  if (CheckState == 2) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (!Enabled) state |= DFCS_INACTIVE;
  // A pressed classic check box would show a grey face; the picture is the
  // same pressed or not, as the owner draws the pressed look itself.
  if (Flat) {
    {
      // Growing the picture and clipping it inside the box cuts off the system's sunken border; a
      // single-pixel frame takes its place. The inner block ends the clip before that frame is
      // drawn.
      ClipTo clip(DC, Shrunk(box, 1));
      TRect grown = Shrunk(box, -1);
      DrawFrameControl(DC, &grown, DFC_BUTTON, state);
    }
    Frame(DC, box, Active ? clBtnFace : clBtnShadow);
  } else {
    DrawFrameControl(DC, &box, DFC_BUTTON, state);
  }
}

TRect CheckBoxPlacement(const TRect& ClientRect, TAlignment Alignment, TTextLayout Layout) {
  MeasureToolCtrls();
  const int cw = ClientRect.right - ClientRect.left, ch = ClientRect.bottom - ClientRect.top;
  // In an area smaller than the box, the box is cut to the area and stays at its left or top edge.
  // Otherwise it is aligned: centred in a width of 50, a box of 13 starts at 25 - 6 = 19.
  const int w = std::min(SystemCheckBoxWidth, cw), h = std::min(SystemCheckBoxHeight, ch);
  int x = ClientRect.left, y = ClientRect.top;
  if (cw > SystemCheckBoxWidth) {
    if (Alignment == taRightJustify) x = ClientRect.right - w;
    else if (Alignment == taCenter) x = ClientRect.left + cw / 2 - w / 2;
  }
  if (ch > SystemCheckBoxHeight) {
    if (Layout == tlCenter) y = ClientRect.top + ch / 2 - h / 2;
    else if (Layout == tlBottom) y = ClientRect.bottom - h;
  }
  return TRect{x, y, x + w, y + h};
}

int FlatButtonWidthFromFont() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The former font goes back before the context is released, so that the shared screen context is
  // returned as it was.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Two thirds of the font height, made odd: a height of 15 gives 10, then 11. The scroll bar's
  // width is the upper limit and is applied last, so it wins even when it is an even number.
  int w = static_cast<int>(std::lround(tm.tmHeight * 2.0 / 3.0));
  if (w % 2 == 0) ++w;
  return std::min(w, GetSystemMetrics(SM_CXVSCROLL));
}

int EditButtonHeightFor(int ButtonWidth, bool Flat) {
  if (!Flat) return ButtonWidth;
  // Width x 3 / 2, a half to the even neighbour.
  int twice = ButtonWidth * 3;
  int q = twice / 2;
  // Width 11 gives 16.5, which goes to 16; width 9 gives 13.5, which goes to 14.
  if (twice % 2 != 0 && q % 2 != 0) ++q;
  return q;
}

// ---------------------------------------------------------------------------
// Drawing helpers.

COLORREF ImageListColor(TColor Color) {
  if (Color == clNone) return 0xFFFFFFFF;  // CLR_NONE
  if (Color == clDefault) return 0xFF000000;  // CLR_DEFAULT
  return ColorToRGB(Color);
}

void DrawListImage(HDC DC, const TRect& Rect, TCustomImageList* Images, bool Selected, int ImageIndex) {
  if (!Images) return;
  const int w = Images->Width(), h = Images->Height();
  const int x = (Rect.left + Rect.right - w) / 2, y = (Rect.top + Rect.bottom - h) / 2;
  // The clip is set only when the centred picture sticks out of the rectangle.
  const bool inside = x >= Rect.left && y >= Rect.top && x + w <= Rect.right && y + h <= Rect.bottom;
  std::unique_ptr<ClipTo> clip;
  if (!inside) clip = std::make_unique<ClipTo>(DC, Rect);
  // An empty list without a handle has nothing to draw, so the method ends before asking for one.
  if (!Images->HandleAllocated() && Images->Count() == 0) return;
  UINT style = Images->ImageType() == itMask ? ILD_MASK : ILD_NORMAL;
  if (Selected) style |= ILD_SELECTED;
  ImageList_DrawEx(Images->Handle(), ImageIndex, DC, x, y, 0, 0, ImageListColor(Images->BkColor()),
                   ImageListColor(Selected ? clHighlight : Images->BlendColor()), style);
}

void DrawDottedLine(TCanvas* Canvas, TPoint From, int Length, bool OddPhase, bool Horizontal) {
  // The first dot must lie where x + y is odd for OddPhase and even otherwise. If From does not
  // fit, the line starts one pixel later and is one shorter, so separately drawn pieces of one
  // line keep the same pattern.
  if (OddPhase != (((From.x + From.y) & 1) != 0)) {
    if (Horizontal) ++From.x;
    else ++From.y;
    --Length;
  }
  const int step = 2 * std::max(1, Canvas->Pen()->Width());
  // With a pen of width 1 the step is 2: a length of 7 gives 3 + 1 = 4 dots, at 0, 2, 4 and 6.
  int dots = Length / step + (Length % 2 != 0 ? 1 : 0);
  std::vector<POINT> pts;
  for (int i = 0; i < dots; ++i) {
    POINT a{From.x, From.y}, b = a;
    if (Horizontal) {
      a.x += i * step;
      b = POINT{a.x + 1, a.y};
    } else {
      a.y += i * step;
      b = POINT{a.x, a.y + 1};
    }
    pts.push_back(a);
    pts.push_back(b);
  }
  if (pts.empty()) return;
  // Each dot is a two-point line one pixel long, whose end point GDI leaves out; all of them go to
  // the device in one call.
  std::vector<DWORD> counts(pts.size() / 2, 2);
  PolyPolyline(Canvas->Handle(), pts.data(), counts.data(), static_cast<DWORD>(counts.size()));
}

void DrawTreeGlyph(TCanvas* Canvas, TRect Rect, int Kind, bool ShiftLeft, double UnitY, double UnitX, bool OddPhase) {
  const TPoint c{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
  const int u4x = static_cast<int>(4 * UnitX), u4y = static_cast<int>(4 * UnitY);
  // With units of 1 the box reaches from 4 before the centre to 5 after it, the right and bottom
  // edges being exclusive: 9 by 9 pixels.
  TRect box{c.x - u4x, c.y - u4y, c.x + u4x + 1, c.y + u4y + 1};
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetColor(clBtnShadow);
  // Kinds from 6 on have lines only: 6 runs through with a branch to the right, 7 comes from the
  // top and branches, 9 runs through without a branch, and the rest go from the centre down and
  // branch.
  if (Kind >= 6) {
    auto vertical = [&](int from, int to) { DrawDottedLine(Canvas, TPoint{c.x, from}, to - from, OddPhase, false); };
    if (Kind == 6 || Kind == 9) vertical(Rect.top, Rect.bottom);
    else if (Kind == 7) vertical(Rect.top, c.y);
    else vertical(c.y, Rect.bottom);
    if (Kind != 9) DrawDottedLine(Canvas, c, Rect.right - c.x, false, true);
    return;
  }
  // Kinds 0 to 2 show a minus and 3 to 5 a plus. In both groups the first has a line above and
  // below, the second only above and the third only below.
  const bool minus = Kind <= 2;
  const bool above = Kind == 0 || Kind == 1 || Kind == 3 || Kind == 4;
  const bool below = Kind == 0 || Kind == 2 || Kind == 3 || Kind == 5;
  if (ShiftLeft) {
    box.left -= 1;
    box.right -= 1;
  }
  // Pen and brush are not restored, so the canvas keeps the colours set here and callers must set
  // their own afterwards.
  Canvas->Brush()->SetColor(clWindow);
  Canvas->Rectangle(box);
  Canvas->Pen()->SetColor(clWindowText);
  const int u2x = static_cast<int>(2 * UnitX), u2y = static_cast<int>(2 * UnitY);
  // LineTo leaves out its end point, so in a box 9 wide the bar covers pixels 2 to 6, the middle
  // five.
  Canvas->MoveTo(box.left + u2x, c.y);
  Canvas->LineTo(box.right - u2x, c.y);
  if (!minus) {
    Canvas->MoveTo(c.x, box.top + u2y);
    Canvas->LineTo(c.x, box.bottom - u2y);
  }
  Canvas->Pen()->SetColor(clBtnShadow);
  // The branch starts one unit beyond the box, which leaves a small gap before the first dot.
  const int bx = box.right + static_cast<int>(UnitX);
  DrawDottedLine(Canvas, TPoint{bx, c.y}, Rect.right - bx, false, true);
  if (above) DrawDottedLine(Canvas, TPoint{c.x, Rect.top}, box.top - Rect.top, OddPhase, false);
  if (below) {
    const int by = box.bottom + static_cast<int>(UnitY);
    DrawDottedLine(Canvas, TPoint{c.x, by}, Rect.bottom - by, OddPhase, false);
  }
}

// ---------------------------------------------------------------------------
// Drop-down placement.

TPoint PlaceDropDownRect(const TRect& MasterRect, TWinControl* DropDown, TPopupAlignment Align) {
  MONITORINFO mi{};
  // GetMonitorInfo requires the size to be filled in before the call. The work area it gives
  // leaves out the taskbar.
  mi.cbSize = sizeof mi;
  GetMonitorInfo(MonitorFromRect(&MasterRect, MONITOR_DEFAULTTONEAREST), &mi);
  const TRect work = mi.rcWork;
  TPoint result{MasterRect.left, MasterRect.top};
  int height = DropDown->Height();
  const bool fitsBelow = MasterRect.bottom + height <= work.bottom;
  const bool fitsAbove = MasterRect.top - height >= work.top;
  // Below is preferred. Above is taken when only that side fits, or when neither fits and there is
  // more room above. With a work area from 0 to 1000, a master from 700 to 720 and a height of
  // 400, 1120 is too low, so the top becomes 300.
  const bool above = (!fitsBelow && fitsAbove) ||
                     (!fitsBelow && !fitsAbove && work.bottom - MasterRect.bottom < MasterRect.top - work.top);
  int side;
  if (above) {
    // When neither side fits, the height is cut to the room on the chosen side, so the drop-down
    // does not cover its master.
    if (!fitsAbove) height = MasterRect.top - work.top;
    result.y = MasterRect.top - height;
    side = 2;
  } else {
    if (!fitsBelow) height = work.bottom - MasterRect.bottom;
    result.y = MasterRect.bottom;
    side = 3;
  }
  if (height != DropDown->Height()) DropDown->SetHeight(height);
  // The window is told its side twice: 2 (above) or 3 (below) here, then 0 or 1 for the horizontal
  // side once that is settled.
  if (DropDown->HandleAllocated()) SendMessage(DropDown->Handle(), SizeGripPositionMessage, side, 0);
  int width = DropDown->Width();
  if (Align == paRight) result.x = MasterRect.right - width;
  else if (Align == paCenter) result.x = MasterRect.left - (width - (MasterRect.right - MasterRect.left)) / 2;
  // The width is cut before the edges are checked, so a drop-down as wide as the work area ends up
  // exactly at its left edge.
  if (width > work.right - work.left) {
    width = work.right - work.left;
    DropDown->SetWidth(width);
  }
  if (result.x + width > work.right) {
    result.x = work.right - width;
    side = 0;
  } else if (result.x < work.left) {
    result.x = work.left;
    side = 1;
  } else {
    side = Align == paRight ? 0 : 1;
  }
  if (DropDown->HandleAllocated()) SendMessage(DropDown->Handle(), SizeGripPositionMessage, side, 0);
  return result;
}

TPoint PlaceDropDownWindow(TControl* Master, TWinControl* DropDown, TPopupAlignment Align) {
  // Left and Top are relative to the parent's client area, hence the conversion; without a parent
  // they are used as screen coordinates.
  TPoint p = Master->Parent() ? Master->Parent()->ClientToScreen(TPoint{Master->Left(), Master->Top()})
                              : TPoint{Master->Left(), Master->Top()};
  return PlaceDropDownRect(TRect{p.x, p.y, p.x + Master->Width(), p.y + Master->Height()}, DropDown, Align);
}

bool IsSecondClickOfDouble(TPoint OldPos, TPoint NewPos, unsigned Interval) {
  // Interval is in milliseconds, and one equal to the system's double-click time still counts.
  if (Interval > GetDoubleClickTime()) return false;
  return std::abs(NewPos.x - OldPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(NewPos.y - OldPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

// ---------------------------------------------------------------------------
// Values and fields.

bool VariantsEqual(const Variant& V1, const Variant& V2) {
  try {
    if (V1.IsArray() != V2.IsArray()) return false;
    if (V1.IsArray()) {
      // Only the upper bounds are compared and the elements are read from 0, so arrays are taken
      // to start at 0. Two empty arrays are equal.
      if (V1.ArrayHighBound() != V2.ArrayHighBound()) return false;
      for (int i = 0; i <= V1.ArrayHighBound(); ++i)
        if (!(V1[i] == V2[i])) return false;
      return true;
    }
    // An unassigned value can equal only another unassigned one.
    if (V1.IsEmpty() != V2.IsEmpty()) return false;
    return V1 == V2;
  } catch (const Exception&) {
    // Values of kinds that do not compare are not equal.
    return false;
  }
}

void CollectFields(std::vector<TField*>* List, TDataSet* DataSet, TComponent* Control, const String& FieldNames) {
  size_t pos = 0;
  // The names are split at semicolons and trimmed, and empty ones are skipped: "ID; Name;" gives
  // ID and Name. Moving pos past the last separator ends the loop.
  while (pos <= FieldNames.size()) {
    size_t end = FieldNames.find(';', pos);
    if (end == String::npos) end = FieldNames.size();
    String name = Trim(FieldNames.substr(pos, end - pos));
    pos = end + 1;
    if (name.empty()) continue;
    TField* f = DataSet->FindField(name);
    // An unknown name raises an error, and the fields found before it are then already in List.
    // With a null List the call only checks that the names exist.
    if (!f) DatabaseError("Field '" + name + "' not found", Control);
    if (List) List->push_back(f);
  }
}

void FieldsArray(TDataSet* DataSet, TComponent* Control, const String& FieldNames, TFieldsArrEh& Fields) {
  std::vector<TField*> list;
  CollectFields(&list, DataSet, Control, FieldNames);
  // Assigned only after every name was found, so a failure leaves Fields as it was.
  Fields = list;
}

void SetFieldsValue(TDataSet* DataSet, const String& FieldNames, const Variant& Value) {
  // A single Null stands for all the named fields and clears each one. Other values, arrays
  // included, go to the dataset together with the names.
  if (VariantsEqual(Value, Null())) {
    std::vector<TField*> list;
    DataSet->GetFieldList(list, FieldNames);
    for (TField* f : list) f->Clear();
  } else {
    DataSet->SetFieldValues(FieldNames, Value);
  }
}

// ===========================================================================
// The remembered texts.

QUILLA_PUBLISHED(TMRUListEh,
  Property("AutoAdd", &Self::AutoAdd).Default(true),
  Property("Active", &Self::Active, &Self::SetActive).Default(false),
  Property("CaseSensitive", &Self::CaseSensitive).Default(false),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("Limit", &Self::Limit, &Self::SetLimit).Default(100),
  Property("Rows", &Self::Rows).Default(7))

TMRUListEh::TMRUListEh(TPersistent* Owner) : FOwner(Owner), FItems(std::make_unique<TStringList>()) {}

TMRUListEh::~TMRUListEh() = default;

void TMRUListEh::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  // Called after the field has changed, so the handler sees the new state, and only for a real
  // change.
  if (OnActiveToggled) OnActiveToggled(this);
}

void TMRUListEh::SetItems(TStringList* Value) { FItems->Assign(Value); }

void TMRUListEh::SetLimit(int Value) {
  if (Value == FLimit) return;
  FLimit = Value;
  ApplyLimit();
}

// The newest text is last, so trimming takes from the front. A negative limit counts as 0 and
// empties the list.
void TMRUListEh::ApplyLimit() {
  while (FItems->Count() > std::max(0, FLimit)) FItems->Delete(0);
}

void TMRUListEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TMRUListEh*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(src->Active());
  SetItems(src->Items());
  // The limit follows the items so that, if it differs from the present one, it trims the copied
  // list.
  SetLimit(src->Limit());
  Rows = src->Rows;
  CaseSensitive = src->CaseSensitive;
}

void TMRUListEh::NotifyCloseUp(bool Accept) {
  if (OnCloseUpNotify) OnCloseUpNotify(this, Accept);
}

void TMRUListEh::NotifyDropDown() {
  if (OnDropDownNotify) OnDropDownNotify(this);
}

void TMRUListEh::Remember(const String& Text) {
  // Blank text is not remembered; other text is stored with its spaces as given.
  if (Trim(Text).empty()) return;
  for (int i = 0; i < FItems->Count(); ++i) {
    const String& item = FItems->Strings(i);
    if (CaseSensitive ? item == Text : AnsiCompareText(item, Text) == 0) {
      // The remembered spelling stays; the entry becomes the most recent.
      const String kept = item;
      // The copy above is needed because item can refer to the very string that is deleted here.
      FItems->Delete(i);
      FItems->Add(kept);
      return;
    }
  }
  FItems->Add(Text);
  // With a limit of 3, adding D to A, B, C leaves B, C, D.
  ApplyLimit();
}

bool TMRUListEh::FilterByPrefix(TStrings* Target, const String& MaskText) {
  Target->BeginUpdate();
  // The destructor ends the update on both ways out and on an exception; otherwise the target
  // would stay locked.
  struct End {
    TStrings* t;
    ~End() { t->EndUpdate(); }
  } end{Target};
  Target->Clear();
  // The prefix is measured in characters, not bytes, since letters that differ only in case can
  // take different numbers of bytes. An empty mask matches every item.
  const size_t chars = Utf8Count(MaskText);
  for (int i = 0; i < FItems->Count(); ++i) {
    const String& item = FItems->Strings(i);
    const String head = item.substr(0, Utf8Offset(item, chars));
    bool accept = CaseSensitive ? AnsiCompareStr(head, MaskText) == 0 : AnsiCompareText(head, MaskText) == 0;
    if (OnAcceptItem) OnAcceptItem(this, accept);
    if (accept) Target->Add(item);
    // A key waiting to be handled matters more than a long list.
    MSG pending{};
    // The queue is looked at for items 0, 100, 200 and so on, and the key stays in it. A result of
    // false means that Target holds only part of the matches.
    if (i % 100 == 0 && StopOnPendingKey && PeekMessage(&pending, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
      return false;
  }
  return true;
}

// ===========================================================================
// The popup month calendar.

QUILLA_PUBLISHED(TPopupMonthCalendarEh)

TPopupMonthCalendarEh::TPopupMonthCalendarEh(TComponent* AOwner) : TMonthCalendar(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetVisible(false);
  // A window of its own on the desktop, shown where its owner places it.
  SetParentWindow(GetDesktopWindow());
}

IDropDownOwnerEh* TPopupMonthCalendarEh::DropDownOwner() const { return dynamic_cast<IDropDownOwnerEh*>(Owner()); }

void TPopupMonthCalendarEh::CloseUp(bool Accept) {
  // Without an owner that implements the interface this does nothing; closing is entirely the
  // owner's work.
  if (IDropDownOwnerEh* owner = DropDownOwner()) owner->CloseUp(Accept);
}

void TPopupMonthCalendarEh::QueueCloseUp(bool Accept) {
  // Posted rather than sent, so the closing happens after the present message is finished; WndProc
  // turns it into CloseUp.
  if (HandleAllocated()) PostMessage(Handle(), CloseUpMessage, Accept, 0);
}

void TPopupMonthCalendarEh::CreateParams(TCreateParams& Params) {
  TMonthCalendar::CreateParams(Params);
  // A popup instead of a child can reach beyond its owner's window. WS_VISIBLE is removed so that
  // it does not appear before it is placed.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

void TPopupMonthCalendarEh::CreateWnd() {
  TMonthCalendar::CreateWnd();
  // As large as the calendar needs, with the border around it.
  RECT r{};
  SendMessage(Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r));
  // An unanswered message leaves the rectangle empty, and the size then stays as it is.
  if (r.right > r.left && r.bottom > r.top)
    SetBounds(Left(), Top(), r.right - r.left + 2 * FBorderWidth, r.bottom - r.top + 2 * FBorderWidth);
}

void TPopupMonthCalendarEh::KeyDown(WORD& Key, TShiftState Shift) {
  TMonthCalendar::KeyDown(Key, Shift);
  // Key is tested after the base class, so a key it has set to 0 no longer closes. Enter accepts
  // and Escape does not; clearing Key ends its handling here.
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
  }
}

bool TPopupMonthCalendarEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TMonthCalendar::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // When the base class does not use the wheel, a negative delta goes one day on and any other one
  // day back, whatever its size.
  SetDate(Date() + (WheelDelta < 0 ? 1 : -1));
  return true;
}

void TPopupMonthCalendarEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CloseUpMessage: CloseUp(Message.WParam != 0); return;
    case WM_GETDLGCODE:
      TMonthCalendar::WndProc(Message);
      // Added to the base class's answer so that arrows, Tab and characters reach the calendar
      // instead of moving the focus.
      Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return;
    case CM_WANTSPECIALKEY:
      // Enter and Escape are the calendar's own: its key handling closes it
      // (once).
      if (DropDownOwner() && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS: {
      const HWND to = reinterpret_cast<HWND>(Message.WParam);
      // Focus going to a child window of the calendar keeps it open. The close is queued because
      // the focus change is still under way.
      if (!to || GetParent(to) != Handle()) QueueCloseUp(false);
      break;
    }
    case WM_LBUTTONDOWN: {
      // The casts to short keep the sign: with the mouse captured, a point left of or above the
      // window is negative, and 0xFFFB must read as -5.
      const TPoint p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
      if (p.x < 0 || p.y < 0 || p.x >= ClientWidth() || p.y >= ClientHeight()) {
        CloseUp(false);
        return;
      }
      break;
    }
    case WM_LBUTTONUP: {
      const TPoint p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
      // The calendar handles the release first, so the date is up to date when the close accepts
      // it.
      TMonthCalendar::WndProc(Message);
      if (!DropDownOwner() || p.x < 0 || p.y < 0 || p.x >= ClientWidth() || p.y >= ClientHeight()) return;
      MCHITTESTINFO hit{};
      hit.pt = POINT{p.x, p.y};
      SendMessage(Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      // A day (also of the neighbouring months), the background, a week
      // number, the month name or the today line accept; the weekday row
      // and the month arrows do not.
      if ((hit.uHit & MCHT_CALENDARDATE) != 0 && hit.uHit != MCHT_CALENDARDAY && hit.uHit != MCHT_TITLEBTNNEXT &&
          hit.uHit != MCHT_TITLEBTNPREV)
        CloseUp(true);
      return;
    }
    default: break;
  }
  TMonthCalendar::WndProc(Message);
}
