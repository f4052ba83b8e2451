// The data-aware edit's window setup and its own painting of unfocused,
// aligned, framed and highlighted text.
#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "rtl/Utf8.h"
#include "vcl/Grids.h"
#include "wwdbedit.h"

// The base class fills in the styles first; the lines below then adjust its result, so they must
// stay after that call.
void TwwDBCustomEdit::CreateParams(TCreateParams& Params) {
  TwwCustomMaskEdit::CreateParams(Params);
  if (FFrame->Enabled()) Params.Style &= ~WS_BORDER;
  // Cleared first so that only the two conditions below decide the flag, whatever the base set.
  Params.ExStyle &= ~WS_EX_RIGHT;
  if (FEditAlignment == eaRightAlignEditing || (UseRightToLeftReading() && BiDiMode() == bdRightToLeft))
    Params.ExStyle |= WS_EX_RIGHT;
  if (IsTransparentFrameActive(this) && FFrame->TransparentOnCreate) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomEdit::CreateWnd() {
  TwwCustomMaskEdit::CreateWnd();
  if (IsTransparentFrameActive(this) && Parent()) ClearClipChildren(Parent());
}

// X and Y count from the rectangle's top left corner, not from the client area's.
void TwwDBCustomEdit::DrawOwnerText(TCanvas* Canvas, const TRect& Rect, const String& Text, int X, int Y) {
  Canvas->TextRect(Rect, Rect.left + X, Rect.top + Y, Text);
}

// True while unfocused text is aligned or framed, and in any focus state when there is no edit
// text, the parent data grid itself has the focus, or a paint copy is made.
bool TwwDBCustomEdit::NeedsCustomPaint() {
  bool copy = InPaintCopy(FControlState);
  bool focusedGrid = Parent() && ClassNameInherits(Parent(), "TwwDBGrid") && Parent()->Focused();
  if ((EffectiveAlignment() != taLeftJustify || EditFrameActive(FFrame.get())) && !FFocusedState) return true;
  return !HasEditText() || focusedGrid || copy;
}

// Paints from back to front: border ring, background, highlight fill, text, frame, focus
// rectangle. A later step covers an earlier one, so the order matters.
void TwwDBCustomEdit::CustomPaint(HDC DC) {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  TCanvas* c = FCanvas.get();
  c->SetHandle(DC);
  bool copy = InPaintCopy(FControlState);
  TCustomGrid* grid = ParentGrid();
  bool transparent = IsTransparentFrameActive(this);
  bool frameActive = EditFrameActive(FFrame.get());
  bool focused = Focused();
  bool focusedGrid = grid && ClassNameInherits(grid, "TwwDBGrid") && grid->Focused();
  c->SetFont(Font());
  // Disabled text turns grey unless the background is that same grey, where it would vanish.
  if (!Enabled() && Color() != clGrayText)
    c->Font()->SetColor(clGrayText);
  else if (grid && !copy)
    c->Font()->SetColor(grid->Font()->Color());
  TRect client = ClientRect();
  bool framed = BorderStyle() == bsSingle && !Ctl3D();
  if (framed) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(client);
  }
  if (!transparent && !(copy && grid)) {
    // Without a drawn frame the outer ring of the client area is background
    // too: left unpainted it would keep what the focused edit drew there.
    TRect bg = client;
    if (framed) InflateRect(&bg, -1, -1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    if (frameActive && !FFocusedState && FFrame->NonFocusColor != clNone) {
      // Undoes the inset above, so this fill also covers the border ring just drawn.
      bg = client;
      c->Brush()->SetColor(FFrame->NonFocusColor);
    }
    c->FillRect(bg);
  }
  TRect r = client;
  if (QueryShowButton() && !(copy && grid)) GetEditRect(r);
  InflateRect(&r, -1, -1);
  String text;
  // A paint copy takes its text from the field's current record, not from the edit's own text.
  if (copy && Field()) {
    if (!MapDisplayText(Field()->AsString(), text)) text = IsMemoField() ? Field()->AsString() : Field()->DisplayText();
  } else {
    text = IsMemoField() && Field() ? Field()->AsString() : Text();
  }
  bool highlight = !copy && (focusedGrid || (!HasEditText() && focused && !IsDroppedDown()));
  if (highlight) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  int y;
  if (ParentIsInspector(this))
    y = 1;
  else if (grid)
    y = ClassNameInherits(grid, "TwwDBGrid") ? 2 : 1;
  else
    y = (focusedGrid ? (BorderStyle() != bsNone ? 3 : 2) : 1);
  int x = grid ? 2 : y + 1;
  if (frameActive) FFrame->GetTextOffset(x, y, FFocusedState);
  int tw = c->TextWidth(text);
  TAlignment a = EffectiveAlignment();
  // The result is relative to r.left, and y doubles as right margin. With r from 1 to 99, text 30
  // wide and y = 1, x is 66: the text runs from 67 to 97.
  if (a == taRightJustify) {
    int right = (copy && grid) ? client.right : QueryShowButton() ? TextRightEdge() - (transparent ? 1 : 0) : r.right;
    x = right - tw - y - 1 - r.left;
    if (frameActive) x -= FFrame->NonFocusTextOffsetX;
  } else if (a == taCenter) {
    x = (r.left + r.right - tw) / 2 - r.left;
  }
  if (PasswordChar() != 0) text = String(Utf8Count(text), PasswordChar());
  if (copy) {
    if (ParentIsInspector(this) || !grid) --x;
    --x;
    --y;
  }
  if (!FFocusedState) {
    if (transparent && FFrame->NonFocusTransparentFontColor != clNone)
      c->Font()->SetColor(FFrame->NonFocusTransparentFontColor);
    else if (frameActive && FFrame->NonFocusFontColor != clNone)
      c->Font()->SetColor(FFrame->NonFocusFontColor);
  }
  if (highlight) {
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // Transparent text keeps what is already behind it: the grid's cell, the parent's background or
  // the highlight fill.
  unsigned char flags = (WordWrap() ? dctWordWrap : 0) | ((copy && grid) || (transparent && !FFocusedState) || highlight
                                                               ? dctTransparent
                                                               : 0);
  // A focused frame replaces the offsets worked out above, alignment included.
  if (frameActive && FFocusedState) {
    InflateRect(&r, IsFlatFrameStyle(FFrame->FocusStyle) ? -1 : -2, IsFlatFrameStyle(FFrame->FocusStyle) ? -1 : -2);
    x = 1;
    y = 0;
  }
  // Right-aligned text is passed as left-aligned because x already holds its starting point.
  if (IsOwnerDraw())
    DrawOwnerText(c, r, text, x, y);
  else
    DrawCellText(c, r, std::max(0, x), std::max(0, y), text, a == taRightJustify ? taLeftJustify : a, flags);
  if (frameActive) PaintFrame(c);
  if (highlight) {
    TRect fr;
    GetEditRect(fr);
    if (!(frameActive && FFocusedState)) fr.right -= grid ? 0 : 1;
    fr.top += 1;
    fr.bottom -= 1;
    fr.left += 1;
    c->Brush()->SetColor(clHighlight);
    // The solid ring comes first because DrawFocusRect inverts the pixels it finds there.
    c->FrameRect(fr);
    c->DrawFocusRect(fr);
  }
  // The canvas outlives this paint but the DC is the caller's, so it must be let go here.
  c->SetHandle(nullptr);
}
