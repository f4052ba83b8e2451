// Cell text, the ellipsis and drop-down buttons, and the grid's focus frame.
#include "Wwcommon.h"
#include <cstring>
#include <utility>

#include "gdi/Gdi.h"

int RectWidth(const TRect& Rect) { return Rect.right - Rect.left; }
int RectHeight(const TRect& Rect) { return Rect.bottom - Rect.top; }

// Measures one blank in the font selected into DC, so the canvas font must already be selected.
// The cell counts as single-line while there is no room for more than a line, two borders and 3
// pixels: with a 16-pixel line and 1-pixel borders, a height of 21 or less answers true.
bool IsSingleLineCell(HDC DC, const TRect& Rect, UINT Format) {
  TRect measured = Rect;
  const int height = DrawText(DC, " ", 1, &measured, Format | DT_CALCRECT);
  return height + 2 * GetSystemMetrics(SM_CYBORDER) + 3 >= RectHeight(Rect);
}

void DrawCellText(TCanvas* Canvas, const TRect& Cell, int LeftMargin, int TopMargin, const String& Text,
                  TAlignment Alignment, unsigned char Flags) {
  const int w = RectWidth(Cell);
  const int h = RectHeight(Cell);
  TRect r;
  switch (Alignment) {
    // Rectangles are built relative to the cell and moved into place below. A right-aligned cell
    // 100 wide at left 50 ends its text at 148, 2 pixels short of the edge.
    case taRightJustify: r = TRect{LeftMargin, TopMargin, w - 2, h - 1}; break;
    case taCenter: r = TRect{LeftMargin <= 3 ? 0 : 2, TopMargin, w, h - 1}; break;
    default: r = TRect{LeftMargin, TopMargin, w, h - 1}; break;
  }
  OffsetRect(&r, Cell.left, Cell.top);
  // Handle() selects the canvas's own font and brush into the context.
  Canvas->Brush()->SetStyle(bsSolid);
  // Fills the whole cell, not the text rectangle, so the margins are painted too.
  if (!(Flags & dctTransparent)) Canvas->FillRect(Cell);
  HDC dc = Canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_EXPANDTABS | DT_NOPREFIX;
  format |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  if (Flags & dctPrefix) format &= ~DT_NOPREFIX;
  if (Flags & dctWordWrap) format |= DT_WORDBREAK;
  if (Flags & dctSingleLine) format |= DT_VCENTER | DT_SINGLELINE;
  // Wrapping is dropped when only one line fits or when an end ellipsis is asked for. The test
  // needs dc with its font selected and uses r, which the margins have already made smaller than
  // the cell.
  if ((format & DT_WORDBREAK) && (IsSingleLineCell(dc, r, format) || (Flags & dctEllipsis))) format &= ~DT_WORDBREAK;
  if (Flags & dctEllipsis) format |= DT_END_ELLIPSIS;
  DrawText(dc, Text.c_str(), static_cast<int>(std::strlen(Text.c_str())), &r, format);
}

void DrawEllipsisButton(TCanvas* Canvas, const TRect& Rect, int ButtonState, bool /*Enabled*/, bool Flat,
                        bool Transparent, TControlState ControlState) {
  const bool pressed = ButtonState == 2;
  const bool copy = InPaintCopy(ControlState);
  HDC dc = Canvas->Handle();
  UINT flags = BF_RECT;
  if (pressed && !copy) flags |= BF_FLAT;
  if (!Transparent) flags |= BF_MIDDLE;
  TRect r = Rect;
  if (!Flat) DrawEdge(dc, &r, EDGE_RAISED, flags);
  const int p = pressed ? 1 : 0;
  // The dots grow with the button, at least 1 pixel each. For a width of 17, s is 18 / 8 = 2 and x
  // is left + 7, so the dots start at 3, 7 and 11 with 2-pixel gaps.
  int s = static_cast<int>(static_cast<unsigned>(Rect.right - Rect.left + 1) / 8);
  if (s < 1) s = 1;
  const int x = Rect.left + (Rect.right - Rect.left) / 2 - 1 + p;
  const int y = Rect.top + static_cast<int>(static_cast<unsigned>(Rect.bottom - Rect.top + 1) / 2) - 1 + p;
  PatBlt(dc, x, y, s, s, BLACKNESS);
  PatBlt(dc, x - 2 * s, y, s, s, BLACKNESS);
  PatBlt(dc, x + 2 * s, y, s, s, BLACKNESS);
}

void DrawComboArrowButton(TCanvas* Canvas, const TRect& Rect, int ButtonState, bool Enabled,
                          TControlState ControlState) {
  UINT state = DFCS_SCROLLCOMBOBOX;
  // Disabled wins over pressed, and a paint copy is not shown pushed.
  if (!Enabled)
    state = DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE;
  else if (ButtonState != 0 && !InPaintCopy(ControlState))
    state = DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT;
  TRect r = Rect;
  DrawFrameControl(Canvas->Handle(), &r, DFC_SCROLL, state);
}

void DrawFocusFrame(TCanvas* Canvas, const TRect& Rect) {
  const TBrushStyle brushStyle = Canvas->Brush()->Style();
  const TColor penColor = Canvas->Pen()->Color();
  HDC dc = Canvas->Handle();
  const COLORREF textColor = GetTextColor(dc);
  // A clear brush keeps Rectangle from painting over the cell's text; only the highlight-coloured
  // outline is drawn.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Pen()->SetColor(clHighlight);
  Canvas->Rectangle(Rect);
  SetTextColor(Canvas->Handle(), ColorToRGB(clHighlight));
  Canvas->Brush()->SetStyle(brushStyle);
  Canvas->Pen()->SetColor(penColor);
  TRect r = Rect;
  if (Canvas->CanvasOrientation() == coRightToLeft) std::swap(r.left, r.right);
  DrawFocusRect(Canvas->Handle(), &r);
  SetTextColor(Canvas->Handle(), textColor);
}
