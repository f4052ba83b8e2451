// Three-dimensional edges and frame controls in the classic look.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

// Fills the half-open rectangle [l, r) x [t, b); empty or inverted ones are dropped here, so the
// figures below may pass widths that have shrunk to nothing.
void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  FillSolidRect(hdc, RECT{l, t, r, b}, c);
}

void Pixel(HDC hdc, int x, int y, COLORREF c) { Fill(hdc, x, y, x + 1, y + 1, c); }

// One ring of an edge: top and left in `tl`, bottom and right in `br`;
// the bottom and right lines own the corners they meet.
void Ring(HDC hdc, const RECT& r, UINT sides, COLORREF tl, COLORREF br) {
  // The top line gives up its last pixel only if a right line is drawn there. With all sides of a
  // 4x4 rectangle, top and left paint 3 pixels each, bottom and right 4 each; without BF_RIGHT the
  // top runs the full width.
  if (sides & BF_TOP) Fill(hdc, r.left, r.top, r.right - ((sides & BF_RIGHT) ? 1 : 0), r.top + 1, tl);
  if (sides & BF_LEFT) Fill(hdc, r.left, r.top, r.left + 1, r.bottom - ((sides & BF_BOTTOM) ? 1 : 0), tl);
  if (sides & BF_BOTTOM) Fill(hdc, r.left, r.bottom - 1, r.right, r.bottom, br);
  if (sides & BF_RIGHT) Fill(hdc, r.right - 1, r.top, r.right, r.bottom, br);
}

// Steps inside the ring just drawn. Sides that were not drawn do not move, so a later ring or the
// middle still reaches the rectangle's border there.
void Shrink(RECT& r, UINT sides) {
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

// A triangle arrow pointing in `dir` (0 up, 1 down, 2 left, 3 right) centred in r.
void Arrow(HDC hdc, const RECT& r, int dir, COLORREF c, int dx = 0, int dy = 0) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // For a 16x16 rectangle k is (16 + 1) / 4 = 4, so the arrow is 4 pixels high with a base of 7.
  // The lower limit of 1 keeps a single pixel in tiny rectangles.
  int k = std::max(1, (std::min(w, h) + 1) / 4);  // height; base 2k - 1
  bool vertical = dir <= 1;
  int cx = r.left + w / 2 + dx, cy = r.top + h / 2 + dy;
  for (int i = 0; i < k; ++i) {
    // Half the width of line i, counted from the top or left. Up and left start at the tip (0, 1,
    // 2, 3 for k = 4), down and right start at the base (3, 2, 1, 0).
    int half = (dir == 0 || dir == 2) ? i : k - 1 - i;
    if (vertical) {
      int y = cy - k / 2 + i;
      Fill(hdc, cx - half, y, cx + half + 1, y + 1, c);
    } else {
      int x = cx - k / 2 + i;
      Fill(hdc, x, cy - half, x + 1, cy + half + 1, c);
    }
  }
}

// The 7x7 mark, one string per row; callers centre it by subtracting 7 from the space they have.
const char* const kCheck[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// Drawn a run of marked pixels at a time.
void CheckMark(HDC hdc, int x, int y, COLORREF c) {
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7;) {
      if (kCheck[row][col] != '#') {
        ++col;
        continue;
      }
      // Finds the end of the run, exclusive. Row 2, "#...###", gives two fills: column 0, then
      // columns 4 to 6.
      int end = col;
      while (end < 7 && kCheck[row][end] == '#') ++end;
      Fill(hdc, x + col, y + row, x + end, y + row + 1, c);
      col = end;
    }
}

// The checkerboard follows the parity of x + y in the DC's own coordinates, not the rectangle's
// corner, so neighbouring dithered areas join without a seam.
void Dither(HDC hdc, const RECT& r, COLORREF a, COLORREF b) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Pixel(hdc, x, y, ((x + y) & 1) ? a : b);
}

// Draws the button frame and, unless DFCS_TRANSPARENT is set, its face. All drawing works on
// copies of rc; the caller's rectangle changes only at the end, through DFCS_ADJUSTRECT.
void DrawPushButton(HDC hdc, RECT& rc, UINT state) {
  UINT flat = (state & DFCS_FLAT) ? BF_FLAT : 0;
  UINT mono = (state & DFCS_MONO) ? BF_MONO : 0;
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    if (flat || mono) {
      RECT r = rc;
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | flat | mono | ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE));
    } else {
      // Pressed: a dark frame round a shadowed face.
      Ring(hdc, rc, BF_RECT, SysColor(COLOR_WINDOWFRAME), SysColor(COLOR_WINDOWFRAME));
      RECT in = rc;
      InflateRect(&in, -1, -1);
      Ring(hdc, in, BF_RECT, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));
      InflateRect(&in, -1, -1);
      if (!(state & DFCS_TRANSPARENT)) {
        // A button that is checked but not held down gets the dithered face; while pushed it shows
        // the plain one, even if it is also checked.
        if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED))
          Dither(hdc, in, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNHIGHLIGHT));
        else
          Fill(hdc, in.left, in.top, in.right, in.bottom, SysColor(COLOR_BTNFACE));
      }
    }
  } else {
    RECT r = rc;
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | flat | mono | ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE));
  }
  // Each frame above is two pixels thick, so this leaves the caller the area inside it.
  if (state & DFCS_ADJUSTRECT) InflateRect(&rc, -2, -2);
}

// Paints a check box filling the square `box`: every pixel of it is set.
void PaintCheckBox(HDC hdc, const RECT& box, UINT state) {
  // A held button shows the same grey face as a disabled one; only DFCS_INACTIVE also greys the
  // mark further down.
  bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  COLORREF face = grey ? SysColor(COLOR_BTNFACE) : SysColor(COLOR_WINDOW);
  RECT r = box;
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    Ring(hdc, r, BF_RECT, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    Fill(hdc, r.left, r.top, r.right, r.bottom, face);
  } else {
    // BF_ADJUST makes DrawEdge hand back the inside of the edge in r, which the face and the mark
    // are then placed in. A 13-pixel box leaves 9x9.
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED)) Dither(hdc, r, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNHIGHLIGHT));
    else Fill(hdc, r.left, r.top, r.right, r.bottom, face);
  }
  if (state & DFCS_CHECKED) {
    COLORREF mark = (state & DFCS_BUTTON3STATE) || (state & DFCS_INACTIVE) ? SysColor(COLOR_BTNSHADOW)
                                                                            : SysColor(COLOR_WINDOWTEXT);
    // Centres the mark in what is left of r: for 9 pixels the offset is (9 - 7) / 2 = 1. Below 7
    // pixels the mark runs over the edge.
    int cx = r.left + (r.right - r.left - 7) / 2, cy = r.top + (r.bottom - r.top - 7) / 2;
    CheckMark(hdc, cx, cy, mark);
  }
}

void PaintRadio(HDC hdc, const RECT& box, UINT state);

// A check box's or radio button's picture depends only on its state, its
// size and the system colours: lists and trees draw the same few on every
// row, so the pictures are kept and copied in whole. A radio button leaves
// its corners alone: its picture keeps which pixels it sets.
struct ButtonPicture {
  bool radio = false;
  UINT state = 0;
  int size = 0;
  // Part of the key: after a change of system colours old entries no longer match and age out, so
  // nothing has to clear the store.
  std::array<COLORREF, 8> colours{};
  // size * size pixels, row by row with no padding.
  std::vector<std::uint32_t> px;
  std::vector<std::uint8_t> set;  // radio buttons: 1 where a pixel is painted
};

// The state bits the two painters read. Others are masked off so that they don't split the store
// into equal pictures; a painter that starts to read a further bit needs it added here, or it will
// be given the wrong picture.
constexpr UINT kButtonPictureBits = DFCS_FLAT | DFCS_MONO | DFCS_INACTIVE | DFCS_PUSHED | DFCS_CHECKED | DFCS_BUTTON3STATE;
// A check box's mark needs a box of at least this side to stay inside it.
constexpr int kCheckPictureMinSide = 11;
// With 4 bytes a pixel, a picture of this side takes 16 KiB, so a full store holds at most 512 KiB
// of pixels, plus one byte a pixel for radio buttons.
constexpr int kButtonPictureMaxSide = 64;
constexpr size_t kButtonPictureMax = 32;

// Has to cover each system colour that PaintCheckBox, PaintRadio and the edge they draw can use. A
// colour left out could change without the kept pictures being drawn anew.
std::array<COLORREF, 8> ButtonColours() {
  return {SysColor(COLOR_BTNFACE),    SysColor(COLOR_WINDOW),    SysColor(COLOR_BTNSHADOW),
          SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_WINDOWTEXT), SysColor(COLOR_3DDKSHADOW),
          SysColor(COLOR_3DLIGHT),    SysColor(COLOR_WINDOWFRAME)};
}

// The button painted on a square of `fill`, its pixels row by row.
std::vector<std::uint32_t> RenderButton(bool radio, UINT state, int size, COLORREF fill) {
  // Stays empty when the DC, the bitmap or its pixels can't be had; ButtonPictureOf takes that as
  // failure.
  std::vector<std::uint32_t> out;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = GdiCreateSurfaceBitmap(size, size, fill);
  if (mem && bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT box{0, 0, size, size};
    // Calls the painters directly. DrawRadio and DrawCheckBox would come back through
    // CopyButtonPicture to ButtonPictureOf, which already holds its non-recursive lock here.
    if (radio) PaintRadio(mem, box, state);
    else PaintCheckBox(mem, box, state);
    // The bitmap must leave the DC before it can be deleted below.
    SelectObject(mem, old);
    GdiPixels pixels;
    if (GdiGetBitmapPixels(bmp, &pixels)) {
      out.resize(static_cast<size_t>(size) * size);
      // Copied a row at a time because the bitmap's stride, in bytes here, may be larger than size
      // * 4.
      for (int y = 0; y < size; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * size],
                    reinterpret_cast<const std::uint8_t*>(pixels.data) + static_cast<size_t>(y) * pixels.stride,
                    static_cast<size_t>(size) * 4);
    }
  }
  if (mem) DeleteDC(mem);
  if (bmp) DeleteObject(bmp);
  return out;
}

// Finds the picture for this look or renders and keeps it; null when rendering fails. The lock
// covers only the lookup and the insertion, while the returned pointer is used after it is
// released and lasts until its entry is dropped from the front.
const ButtonPicture* ButtonPictureOf(bool radio, UINT state, int size) {
  static std::mutex lock;
  static std::deque<ButtonPicture> pictures;
  state &= kButtonPictureBits;
  std::array<COLORREF, 8> colours = ButtonColours();
  std::lock_guard guard(lock);
  for (const ButtonPicture& p : pictures)
    if (p.radio == radio && p.state == state && p.size == size && p.colours == colours) return &p;
  ButtonPicture p;
  p.radio = radio;
  p.state = state;
  p.size = size;
  p.colours = colours;
  p.px = RenderButton(radio, state, size, RGB(0, 0, 0));
  // A failure is not stored, so the next call tries again.
  if (p.px.empty()) return nullptr;
  if (radio) {
    // Painted pixels come out the same on black and on white.
    std::vector<std::uint32_t> onWhite = RenderButton(radio, state, size, RGB(255, 255, 255));
    if (onWhite.size() != p.px.size()) return nullptr;
    p.set.resize(p.px.size());
    // A pixel the figure never touched still shows the fill, black in one rendering and white in
    // the other, so it compares unequal and gets 0.
    for (size_t i = 0; i < p.px.size(); ++i) p.set[i] = p.px[i] == onWhite[i];
  }
  // Pictures are looked up by address while drawing: the oldest goes only
  // when the store is full, and a deque keeps the others where they are.
  if (pictures.size() >= kButtonPictureMax) pictures.pop_front();
  pictures.push_back(std::move(p));
  return &pictures.back();
}

// Copies a kept picture onto a 32-bit pixel target without scaling; false
// when the DC needs the figures drawn one by one (metafiles, printing
// pages, monochrome bitmaps, scaled mappings, raster operations other than
// copying for the radio button's figures).
bool CopyButtonPicture(HDC hdc, const RECT& box, UINT state, bool radio) {
  int size = box.right - box.left;
  if (size < (radio ? 1 : kCheckPictureMinSide) || size > kButtonPictureMaxSide || Recording(hdc)) return false;
  // The dither of a sunken three-state box follows the pixel grid, not the box.
  if (!radio && (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED) && !(state & (DFCS_FLAT | DFCS_MONO)))
    return false;
  if (radio && hdc->st.rop2 != R2_COPYPEN) return false;
  Affine a = Transform(hdc);
  // An offset between logical and device coordinates is fine, as ToDevice applies it to the
  // corner; any scale or mirroring would need other pixels than the kept ones.
  if (a.ax != 1 || a.ay != 1) return false;
  Target t;
  // From here on each way out passes through EndDraw, with an empty rectangle when nothing was
  // drawn.
  if (!BeginDraw(hdc, &t)) return false;
  if (t.vector || t.mono) {
    EndDraw(hdc, t, {});
    return false;
  }
  const ButtonPicture* picture = ButtonPictureOf(radio, state, size);
  if (!picture) {
    EndDraw(hdc, t, {});
    return false;
  }
  POINT o = ToDevice(hdc, box.left, box.top);
  RECT dest{o.x, o.y, o.x + size, o.y + size};
  // The picture is copied once for each clip rectangle, cut to the part of dest that lies in it.
  for (const RECT& c : EffectiveClip(hdc)) {
    RECT part;
    if (!IntersectRect(&part, &c, &dest)) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      // Index in the picture of the first visible pixel of this row. With size 13, one row down
      // and two columns clipped off at the left, that is 1 * 13 + 2 = 15.
      size_t from = static_cast<size_t>(y - dest.top) * size + (part.left - dest.left);
      std::uint32_t* row = &t.px[static_cast<size_t>(y) * t.stride];
      // An empty set means a check box, which paints its whole square, so rows can be copied in
      // one go. Radio buttons go pixel by pixel to leave the background at their corners.
      if (picture->set.empty()) {
        std::memcpy(row + part.left, &picture->px[from], static_cast<size_t>(part.right - part.left) * 4);
        continue;
      }
      for (int x = part.left; x < part.right; ++x, ++from)
        if (picture->set[from]) row[x] = picture->px[from];
    }
  }
  EndDraw(hdc, t, dest);
  return true;
}

void DrawCheckBox(HDC hdc, const RECT& rc, UINT state) {
  // The box is the largest square that fits, centred: in a 20x13 rectangle it is 13 wide and
  // starts 3 pixels from the left.
  int size = std::min<int>(rc.right - rc.left, rc.bottom - rc.top);
  RECT box{rc.left, rc.top + (rc.bottom - rc.top - size) / 2, 0, 0};
  box.left = rc.left + (rc.right - rc.left - size) / 2;
  box.right = box.left + size;
  box.bottom = box.top + size;
  if (!CopyButtonPicture(hdc, box, state, false)) PaintCheckBox(hdc, box, state);
}

// Paints a radio button in the square `box`; its corners stay as they were.
void PaintRadio(HDC hdc, const RECT& box, UINT state) {
  int size = box.right - box.left;
  int l = box.left, t = box.top;
  bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  // Draws one filled circle `inset` pixels inside the box. The old pen and brush are put back
  // before the new ones are deleted, since a selected object must not be deleted.
  auto ellipse = [&](int inset, COLORREF pen, COLORREF fill) {
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    HBRUSH b = CreateSolidBrush(fill);
    HGDIOBJ op = SelectObject(hdc, p), ob = SelectObject(hdc, b);
    Ellipse(hdc, l + inset, t + inset, l + size - inset, t + size - inset);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(p);
    DeleteObject(b);
  };
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    ellipse(0, SysColor(COLOR_BTNSHADOW), grey ? SysColor(COLOR_BTNFACE) : SysColor(COLOR_WINDOW));
  } else {
    ellipse(0, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
    // Laid over the first circle one pixel further in, so only a thin rim of that one stays
    // visible.
    ellipse(1, SysColor(COLOR_3DDKSHADOW), grey ? SysColor(COLOR_BTNFACE) : SysColor(COLOR_WINDOW));
  }
  if (state & DFCS_CHECKED) {
    COLORREF dot = (state & DFCS_INACTIVE) ? SysColor(COLOR_BTNSHADOW) : SysColor(COLOR_WINDOWTEXT);
    int d = std::max(2, size / 3);
    // For size 13, d is 4 and the inset (13 - 4) / 2 = 4, which leaves a dot 5 pixels wide:
    // rounding down keeps it centred.
    int inset = (size - d) / 2;
    ellipse(inset, dot, dot);
  }
}

// Fits and centres a square as DrawCheckBox does, then tries the kept picture before painting the
// figure itself.
void DrawRadio(HDC hdc, const RECT& rc, UINT state) {
  int size = std::min<int>(rc.right - rc.left, rc.bottom - rc.top);
  int l = rc.left + (rc.right - rc.left - size) / 2, t = rc.top + (rc.bottom - rc.top - size) / 2;
  RECT box{l, t, l + size, t + size};
  if (!CopyButtonPicture(hdc, box, state, true)) PaintRadio(hdc, box, state);
}

// Draws either a size grip or a scroll arrow on its button; the low five bits of state choose
// which, the higher ones only change the look.
void DrawScroll(HDC hdc, const RECT& rc, UINT state) {
  UINT kind = state & 0x1F;
  if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
    Fill(hdc, rc.left, rc.top, rc.right, rc.bottom, SysColor(COLOR_BTNFACE));
    int n = std::min(rc.right - rc.left, rc.bottom - rc.top);
    for (int k = 0; k < 3; ++k) {
      // The three diagonals start 3, 7 and 11 pixels in. With n = 13 they are 10, 6 and 2 pixels
      // long, and in smaller grips the inner ones vanish because the loop doesn't run.
      int off = 3 + 4 * k;
      for (int i = 0; i < n - off; ++i) {
        Pixel(hdc, rc.right - 1 - i, rc.bottom - n + off + i - 0, SysColor(COLOR_BTNHIGHLIGHT));
        // The shadow lies one pixel below the highlight and is held to the last row, so it can't
        // leave the rectangle.
        Pixel(hdc, rc.right - 1 - i, rc.bottom - n + off + i + 1 < rc.bottom ? rc.bottom - n + off + i + 1 : rc.bottom - 1,
              SysColor(COLOR_BTNSHADOW));
      }
    }
    return;
  }
  bool pushed = state & DFCS_PUSHED;
  RECT r = rc;
  if (pushed) {
    if (state & DFCS_FLAT) Ring(hdc, r, BF_RECT, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));
    else Ring(hdc, r, BF_RECT, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    Fill(hdc, r.left, r.top, r.right, r.bottom, SysColor(COLOR_BTNFACE));
  } else {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
  }
  // Kinds not listed below keep the down arrow.
  int dir = 1;
  switch (kind) {
    case DFCS_SCROLLUP: dir = 0; break;
    case DFCS_SCROLLDOWN: case DFCS_SCROLLCOMBOBOX: dir = 1; break;
    case DFCS_SCROLLLEFT: dir = 2; break;
    case DFCS_SCROLLRIGHT: dir = 3; break;
  }
  int shift = pushed ? 1 : 0;
  if (state & DFCS_INACTIVE) {
    // The highlight goes first, one pixel right and down, and the shadow arrow covers most of it;
    // what shows along the edge makes the arrow look engraved. The other order would bury the
    // shadow.
    Arrow(hdc, rc, dir, SysColor(COLOR_BTNHIGHLIGHT), 1 + shift, 1 + shift);
    Arrow(hdc, rc, dir, SysColor(COLOR_BTNSHADOW), shift, shift);
  } else {
    Arrow(hdc, rc, dir, SysColor(COLOR_BTNTEXT), shift, shift);
  }
}

void Line(HDC hdc, int x0, int y0, int x1, int y1, COLORREF c, int width) {
  HPEN p = CreatePen(PS_SOLID, width, c);
  HGDIOBJ old = SelectObject(hdc, p);
  MoveToEx(hdc, x0, y0, nullptr);
  LineTo(hdc, x1, y1);
  SelectObject(hdc, old);
  DeleteObject(p);
}

// Draws a caption button's symbol in one colour. It paints no button of its own, so
// DrawFrameControl can call it twice with different shifts for the disabled look.
void CaptionGlyph(HDC hdc, const RECT& r, UINT kind, COLORREF c, int shift) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // The symbol keeps about 4 pixels of margin on each side: a 16x14 button gives s = 14 - 8 = 6,
  // placed at offset 5, 4. In very small buttons it stops shrinking at 4.
  int s = std::max(4, std::min(w, h) - 8);
  int l = r.left + (w - s) / 2 + shift, t = r.top + (h - s) / 2 + shift;
  switch (kind) {
    case DFCS_CAPTIONCLOSE:
      for (int i = 0; i < s; ++i) {
        Fill(hdc, l + i, t + i, l + i + 2, t + i + 1, c);
        Fill(hdc, l + s - 2 - i, t + i, l + s - i, t + i + 1, c);
      }
      break;
    case DFCS_CAPTIONMIN: Fill(hdc, l, t + s - 2, l + s - 2, t + s, c); break;
    case DFCS_CAPTIONMAX:
      Ring(hdc, {l, t, l + s, t + s}, BF_RECT, c, c);
      Fill(hdc, l, t + 1, l + s, t + 2, c);
      break;
    case DFCS_CAPTIONRESTORE:
      Ring(hdc, {l + 2, t, l + s, t + s - 2}, BF_RECT, c, c);
      Fill(hdc, l + 2, t + 1, l + s, t + 2, c);
      // Clears the front window's area before its frame is drawn, or the lines of the window
      // behind would show through it.
      Fill(hdc, l, t + 2, l + s - 2, t + s, SysColor(COLOR_BTNFACE));
      Ring(hdc, {l, t + 2, l + s - 2, t + s}, BF_RECT, c, c);
      Fill(hdc, l, t + 3, l + s - 2, t + 4, c);
      break;
    case DFCS_CAPTIONHELP: {
      HDC dc = hdc;
      RECT tr = r;
      OffsetRect(&tr, shift, shift);
      COLORREF old = SetTextColor(dc, c);
      int mode = SetBkMode(dc, TRANSPARENT);
      DrawText(dc, "?", 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SetBkMode(dc, mode);
      SetTextColor(dc, old);
      break;
    }
  }
}

}  // namespace
}  // namespace gdi

using namespace gdi;

// Draws up to two nested rings and, with BF_MIDDLE, the area inside. It works on a copy, so *rc
// changes only with BF_ADJUST, to what the drawn sides leave: both rings on all sides turn
// 0,0,20,20 into 2,2,18,18.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  RECT r = *rc;
  UINT sides = flags & BF_RECT;
  COLORREF light = SysColor(COLOR_3DLIGHT), hilight = SysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = SysColor(COLOR_BTNSHADOW), dark = SysColor(COLOR_3DDKSHADOW);
  COLORREF face = SysColor(COLOR_BTNFACE);
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  bool soft = flags & BF_SOFT;
  // BF_MONO wins over BF_FLAT, and both win over raised or sunken. BF_SOFT swaps the two light
  // colours of a raised edge between the rings: here the highlight moves to the outer one, and
  // innerColors does the reverse.
  auto outerColors = [&](COLORREF& tl, COLORREF& br) {
    if (flags & BF_MONO) tl = br = SysColor(COLOR_WINDOWFRAME);
    else if (flags & BF_FLAT) tl = br = shadow;
    else if (outer & BDR_RAISEDOUTER) {
      tl = soft ? hilight : light;
      br = dark;
    } else {
      tl = shadow;
      br = hilight;
    }
  };
  auto innerColors = [&](COLORREF& tl, COLORREF& br) {
    if (flags & BF_MONO) tl = br = SysColor(COLOR_WINDOW);
    else if (flags & BF_FLAT) tl = br = face;
    else if (inner & BDR_RAISEDINNER) {
      tl = soft ? light : hilight;
      br = shadow;
    } else {
      tl = dark;
      br = light;
    }
  };
  if (flags & BF_DIAGONAL) {
    // Diagonal edges: one line of each ring from corner to corner.
    COLORREF tl = 0, br = 0;
    outerColors(tl, br);
    Line(hdc, r.left, r.bottom - 1, r.right - 1, r.top, tl, 1);
    if (flags & BF_ADJUST) *rc = r;
    return TRUE;
  }
  if (outer) {
    COLORREF tl = 0, br = 0;
    outerColors(tl, br);
    Ring(hdc, r, sides, tl, br);
    // The inner ring must start inside this one; without the step it would paint over it. With no
    // outer ring the inner one is drawn on the border itself.
    Shrink(r, sides);
  }
  if (inner) {
    COLORREF tl = 0, br = 0;
    innerColors(tl, br);
    Ring(hdc, r, sides, tl, br);
    Shrink(r, sides);
  }
  if (flags & BF_MIDDLE) {
    COLORREF mid = (flags & BF_MONO) ? SysColor(COLOR_WINDOW) : face;
    Fill(hdc, r.left, r.top, r.right, r.bottom, mid);
  }
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

// Picks the painter by type and returns FALSE for an unknown one. Only a push button can change
// *rc, through DFCS_ADJUSTRECT; the other painters take it as const.
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  if (!ValidDC(hdc) || !rc) return FALSE;
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0x1F;
      // The push bit is tested first and the radio kinds next; whatever is left, including 0 and
      // the three-state kind, is drawn as a check box.
      if (kind & DFCS_BUTTONPUSH) DrawPushButton(hdc, *rc, state);
      else if (kind & DFCS_BUTTONRADIO || kind == DFCS_BUTTONRADIOIMAGE || kind == DFCS_BUTTONRADIOMASK) DrawRadio(hdc, *rc, state);
      else DrawCheckBox(hdc, *rc, state);
      return TRUE;
    }
    case DFC_SCROLL: DrawScroll(hdc, *rc, state); return TRUE;
    case DFC_CAPTION: {
      RECT r = *rc;
      // The glyph is placed in the full *rc afterwards, so the button gets a copy and loses the
      // adjust flag.
      DrawPushButton(hdc, r, state & ~DFCS_ADJUSTRECT);
      int shift = (state & DFCS_PUSHED) ? 1 : 0;
      if (state & DFCS_INACTIVE) {
        // The same engraved look as a disabled scroll arrow: highlight one pixel further, shadow
        // on top.
        CaptionGlyph(hdc, *rc, state & 0xF, SysColor(COLOR_BTNHIGHLIGHT), shift + 1);
        CaptionGlyph(hdc, *rc, state & 0xF, SysColor(COLOR_BTNSHADOW), shift);
      } else {
        CaptionGlyph(hdc, *rc, state & 0xF, SysColor(COLOR_BTNTEXT), shift);
      }
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are black on white masks.
      Fill(hdc, rc->left, rc->top, rc->right, rc->bottom, RGB(255, 255, 255));
      UINT kind = state & 0xF;
      if (kind == DFCS_MENUCHECK) {
        CheckMark(hdc, rc->left + (rc->right - rc->left - 7) / 2, rc->top + (rc->bottom - rc->top - 7) / 2, 0);
      } else if (kind == DFCS_MENUBULLET) {
        int cx = (rc->left + rc->right) / 2, cy = (rc->top + rc->bottom) / 2;
        // Stock objects are shared and are not deleted; only the DC's former brush and pen have to
        // be put back.
        HGDIOBJ ob = SelectObject(hdc, GetStockObject(BLACK_BRUSH)), op = SelectObject(hdc, GetStockObject(BLACK_PEN));
        Ellipse(hdc, cx - 3, cy - 3, cx + 3, cy + 3);
        SelectObject(hdc, ob);
        SelectObject(hdc, op);
      } else {
        // Each kind other than check and bullet gets an arrow. DFCS_MENUARROWRIGHT points left
        // (2), the rest point right (3).
        Arrow(hdc, *rc, kind == DFCS_MENUARROWRIGHT ? 2 : 3, 0);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// Draws the system's stock bitmaps on demand instead of loading them. Each call makes a new bitmap
// that belongs to the caller; null for a module's own resources, string names and ids not handled
// below.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  // For an integer resource the pointer itself carries the number and must not be read as text.
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  auto draw = [](int w, int h, const std::function<void(HDC)>& paint) {
    HBITMAP b = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    RECT all{0, 0, w, h};
    // FillRect takes a system colour's index plus one in place of a brush. The ground matters
    // because radio buttons leave their corners unpainted.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    paint(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
  };
  switch (id) {
    case OBM_CHECKBOXES:
      // Columns: unchecked, checked, pushed, pushed checked; rows: check
      // box, radio button, three-state box.
      return draw(4 * 13, 3 * 13, [](HDC dc) {
        const UINT rows[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
        const UINT cols[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) {
            // Cells are 13 pixels square in a 52x39 sheet: row 1, column 2, the pushed radio
            // button, starts at 26, 13.
            RECT cell{c * 13, r * 13, c * 13 + 13, r * 13 + 13};
            DrawFrameControl(dc, &cell, DFC_BUTTON, rows[r] | cols[c]);
          }
      });
    case OBM_CHECK:
      return draw(13, 13, [](HDC dc) {
        RECT r{0, 0, 13, 13};
        DrawFrameControl(dc, &r, DFC_MENU, DFCS_MENUCHECK);
      });
    case OBM_COMBO: case OBM_DNARROW: case OBM_UPARROW: case OBM_RGARROW: case OBM_LFARROW: {
      // OBM_COMBO and OBM_DNARROW both end up at the last choice, the down arrow.
      UINT kind = id == OBM_UPARROW ? DFCS_SCROLLUP : id == OBM_RGARROW ? DFCS_SCROLLRIGHT
                : id == OBM_LFARROW ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN;
      return draw(16, 16, [kind](HDC dc) {
        RECT r{0, 0, 16, 16};
        DrawFrameControl(dc, &r, DFC_SCROLL, kind);
      });
    }
    default: return nullptr;
  }
}
