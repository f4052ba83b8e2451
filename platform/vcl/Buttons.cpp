// Buttons with pictures.
#include "vcl/Buttons.h"

#include <algorithm>

// Draws and runs two kinds of picture button. A paint works out the size of one picture in the
// glyph strip, measures the caption, lets LayoutGlyphAndText place the pair and then draws both; a
// disabled state without its own picture is engraved. TBitBtn is a window that paints from
// owner-draw messages, and its kind fills in caption, modal result and picture. TSpeedButton has
// no window: its mouse methods move FState between up, down and staying down, and grouped buttons
// keep each other exclusive through a message broadcast by their parent. Setters store a value and
// ask for a repaint.
void LayoutGlyphAndText(const TRect& Client, TSize Glyph, TSize Text, TButtonLayout Layout, int Margin, int Spacing,
                        TPoint& GlyphPos, TRect& TextRect) {
  int cw = Client.right - Client.left, ch = Client.bottom - Client.top;
  bool horz = Layout == blGlyphLeft || Layout == blGlyphRight;
  int clientSize = horz ? cw : ch;
  int glyphSize = horz ? Glyph.cx : Glyph.cy;
  int textSize = horz ? Text.cx : Text.cy;
  // With only one of the two present there is no gap to keep. This also turns a Spacing of -1 into
  // 0, so a lone caption is halved into the centre below, not placed by thirds.
  if (glyphSize == 0 || textSize == 0) Spacing = 0;
  if (Margin == -1) {
    if (Spacing == -1) {
      int total = glyphSize + textSize;
      // Both automatic: the free room is split in three equal parts. With 100 pixels, a glyph of
      // 16 and a text of 30, margin and spacing are both 54 / 3 = 18.
      Margin = (clientSize - total) / 3;
      Spacing = Margin;
    } else {
      int total = glyphSize + Spacing + textSize;
      // Only the margin is automatic, so the pair is centred as a block. 100 pixels, glyph 16,
      // spacing 4 and text 30 give (100 - 50) / 2 = 25.
      Margin = (clientSize - total) / 2;
    }
  } else if (Spacing == -1) {
    // The caption is centred in what the margin and glyph leave. With 100 pixels, margin 10, glyph
    // 16 and text 30, the gap is 44 / 2 = 22.
    Spacing = (clientSize - Margin - glyphSize - textSize) / 2;
  }
  int glyphAt = 0, textAt = 0;
  switch (Layout) {
    case blGlyphLeft:
    case blGlyphTop:
      glyphAt = Margin;
      textAt = Margin + glyphSize + Spacing;
      break;
    case blGlyphRight:
    case blGlyphBottom:
      // Mirrored layouts measure from the far edge: with 100 pixels, margin 25, glyph 16, spacing
      // 4 and text 30, the glyph starts at 59 and the text at 25.
      glyphAt = clientSize - Margin - glyphSize;
      textAt = glyphAt - Spacing - textSize;
      break;
  }
  // The sums above ran along one axis only; on the other axis glyph and text are each centred on
  // their own.
  if (horz) {
    GlyphPos = TPoint{Client.left + glyphAt, Client.top + (ch - Glyph.cy) / 2};
    TextRect = Rect(Client.left + textAt, Client.top + (ch - Text.cy) / 2, Client.left + textAt + Text.cx,
                    Client.top + (ch - Text.cy) / 2 + Text.cy);
  } else {
    GlyphPos = TPoint{Client.left + (cw - Glyph.cx) / 2, Client.top + glyphAt};
    TextRect = Rect(Client.left + (cw - Text.cx) / 2, Client.top + textAt, Client.left + (cw - Text.cx) / 2 + Text.cx,
                    Client.top + textAt + Text.cy);
  }
}

namespace {

// Draws picture Index of a glyph strip at Pos; a disabled button without a
// picture of its own shows the first one engraved.
void DrawGlyph(HDC dc, TBitmap* glyph, int numGlyphs, int index, TPoint pos, bool enabled) {
  if (!glyph || glyph->Empty()) return;
  numGlyphs = std::max(1, numGlyphs);
  // The strip holds pictures of equal width side by side: 64 by 16 pixels with four pictures gives
  // 16 each, and picture 2 starts at x = 32.
  int w = glyph->Width() / numGlyphs, h = glyph->Height();
  HDC src = glyph->Canvas()->Handle();
  // The bottom left pixel of the strip names the transparent colour for every picture in it.
  COLORREF clear = GetPixel(src, 0, h - 1);
  // A state the strip has no picture for falls back to the first one.
  if (index >= numGlyphs) index = 0;
  if (enabled || numGlyphs > 1) {
    TransparentBlt(dc, pos.x, pos.y, w, h, src, index * w, 0, w, h, clear);
    return;
  }
  COLORREF hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
  // The highlight goes down first, one pixel right and below, so the shadow copy wins wherever the
  // two overlap.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = GetPixel(src, x, y);
        if (c == clear) continue;
        // The weights add up to 100, so the brightness stays within 0 to 255. Pure green gives 150
        // and is drawn; pure yellow gives 226 and is left out as a light area.
        int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        if (lum > 192) continue;
        if (pass == 0) SetPixel(dc, pos.x + x + 1, pos.y + y + 1, hi);
        else SetPixel(dc, pos.x + x, pos.y + y, sh);
      }
}

TSize TextSize(HDC dc, const String& text) {
  // A zero size tells LayoutGlyphAndText that there is no caption, which drops the spacing.
  if (text.empty()) return TSize{0, 0};
  TRect r = Rect(0, 0, 0, 0);
  // DT_CALCRECT only measures. The font must already be selected into the DC, and an ampersand
  // counts as an accelerator mark here just as in DrawCaption, so the width matches what is drawn.
  DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
  return TSize{r.right - r.left, r.bottom - r.top};
}

void DrawCaption(HDC dc, const String& text, TRect r, bool enabled) {
  SetBkMode(dc, TRANSPARENT);
  UINT f = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
  if (enabled) {
    SetTextColor(dc, ColorToRGB(clBtnText));
    DrawText(dc, text.c_str(), -1, &r, f);
    return;
  }
  // A disabled caption is engraved like the glyph: a highlight copy one pixel right and down, then
  // the shadow copy over it.
  TRect r2 = r;
  OffsetRect(&r2, 1, 1);
  SetTextColor(dc, ColorToRGB(clBtnHighlight));
  DrawText(dc, text.c_str(), -1, &r2, f);
  SetTextColor(dc, ColorToRGB(clBtnShadow));
  DrawText(dc, text.c_str(), -1, &r, f);
}

// The pictures of the standard kinds, drawn in 16 by 16 pixels on a
// background the colour of the bottom left pixel (transparent).
void MakeKindGlyph(TBitmap* bmp, TBitBtnKind kind) {
  bmp->SetSize(16, 16);
  TCanvas* c = bmp->Canvas();
  // This fill becomes the transparent colour in DrawGlyph, so no picture may draw over the bottom
  // left pixel or use this colour for its lines.
  c->Brush()->SetColor(clOlive);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(Rect(0, 0, 16, 16));
  c->Pen()->SetWidth(2);
  // With a clear brush the ellipse and rectangle stay outlines, and the background inside them
  // remains transparent.
  c->Brush()->SetStyle(bsClear);
  auto lines = [&](TColor col, std::initializer_list<TPoint> pts) {
    c->Pen()->SetColor(col);
    std::vector<TPoint> v(pts);
    c->Polyline(v);
  };
  switch (kind) {
    case bkOK:
    case bkYes: lines(clGreen, {TPoint{2, 8}, TPoint{6, 12}, TPoint{13, 3}}); break;
    case bkAll:
      lines(clGreen, {TPoint{1, 8}, TPoint{4, 11}, TPoint{9, 4}});
      lines(clGreen, {TPoint{6, 8}, TPoint{9, 11}, TPoint{14, 4}});
      break;
    case bkCancel:
    case bkAbort:
      lines(clRed, {TPoint{3, 3}, TPoint{12, 12}});
      lines(clRed, {TPoint{12, 3}, TPoint{3, 12}});
      break;
    case bkNo:
      c->Pen()->SetColor(clRed);
      c->Ellipse(2, 2, 14, 14);
      lines(clRed, {TPoint{4, 4}, TPoint{12, 12}});
      break;
    case bkHelp:
      lines(clBlue, {TPoint{4, 5}, TPoint{5, 3}, TPoint{10, 3}, TPoint{11, 5}, TPoint{8, 8}, TPoint{8, 10}});
      lines(clBlue, {TPoint{8, 12}, TPoint{8, 14}});
      break;
    case bkClose:
      c->Pen()->SetColor(clMaroon);
      c->Rectangle(3, 1, 12, 15);
      lines(clNavy, {TPoint{9, 7}, TPoint{9, 9}});
      break;
    case bkRetry:
      c->Pen()->SetColor(clGreen);
      c->Arc(2, 2, 14, 14, 14, 8, 8, 2);
      lines(clGreen, {TPoint{8, 1}, TPoint{10, 3}, TPoint{8, 5}});
      break;
    case bkIgnore:
      lines(clNavy, {TPoint{3, 12}, TPoint{7, 4}, TPoint{8, 9}, TPoint{13, 3}});
      break;
    case bkCustom: bmp->SetSize(0, 0); break;
  }
}

// What a standard kind gives the button besides its picture.
struct KindInfo {
  const char* caption;
  TModalResult result;
};
KindInfo InfoOf(TBitBtnKind k) {
  switch (k) {
    case bkOK: return {"OK", mrOk};
    case bkCancel: return {"Cancel", mrCancel};
    case bkHelp: return {"&Help", mrNone};
    case bkYes: return {"&Yes", mrYes};
    case bkNo: return {"&No", mrNo};
    // No modal result here, because TBitBtn::Click closes the form itself for this kind.
    case bkClose: return {"&Close", mrNone};
    case bkAbort: return {"Abort", mrAbort};
    case bkRetry: return {"&Retry", mrRetry};
    case bkIgnore: return {"&Ignore", mrIgnore};
    case bkAll: return {"&All", mrAll};
    default: return {"", mrNone};
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TBitBtn

QUILLA_PUBLISHED(TBitBtn,
  Property("Glyph", &Self::Glyph, &Self::SetGlyph),
  Property("Kind", &Self::Kind, &Self::SetKind).Default(bkCustom),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(blGlyphLeft),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(-1),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs).Default(1),
  Property("Spacing", &Self::Spacing, &Self::SetSpacing).Default(4))

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
}

// The handler is unhooked first, so the bitmap cannot call back into a button that is already
// being destroyed.
TBitBtn::~TBitBtn() { FGlyph->OnChange = TNotifyEvent(); }

void TBitBtn::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The button type is a number in the masked bits, not a set of flags, so the old type has to be
  // cleared before owner-draw is put in.
  Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

// Choosing bkCustom only changes the kind and keeps the present caption, picture and modal result;
// the other kinds overwrite them.
void TBitBtn::SetKind(TBitBtnKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  if (Value == bkCustom) {
    Invalidate();
    return;
  }
  KindInfo info = InfoOf(Value);
  // Assigning the picture below triggers GlyphChanged, which would otherwise set the new kind
  // straight back to bkCustom.
  FSettingKind = true;
  SetCaption(info.caption);
  SetModalResult(info.result);
  if (Value == bkOK || Value == bkYes) SetDefault(true);
  if (Value == bkCancel || Value == bkNo) SetCancel(true);
  TBitmap glyph;
  MakeKindGlyph(&glyph, Value);
  FGlyph->Assign(&glyph);
  // The standard pictures have no disabled version, so DrawGlyph engraves them when needed.
  FNumGlyphs = 1;
  FSettingKind = false;
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  if (Value && !Value->Empty() && Value->Height() > 0) {
    // Guesses the count from square pictures: 32 by 16 gives 2, 16 by 32 gives 0 and is raised to
    // 1, 100 by 16 gives 6 and is cut to 4. SetNumGlyphs can correct the guess afterwards.
    int n = Value->Width() / Value->Height();
    FNumGlyphs = std::clamp(n, 1, 4);
  }
}

void TBitBtn::GlyphChanged(TObject* /*Sender*/) {
  // A picture changed from outside SetKind no longer belongs to a standard kind.
  if (!FSettingKind) FKind = bkCustom;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(int Value) {
  // -1 is the lowest value with a meaning (centred), so anything smaller becomes -1.
  FMargin = std::max(-1, Value);
  Invalidate();
}

void TBitBtn::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  Invalidate();
}

// For bkClose with a parent form, closing the form replaces the inherited click; without a form
// the button clicks as usual.
void TBitBtn::Click() {
  if (FKind == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      form->Close();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::SetButtonStyle(bool ADefault) {
  // Despite its name FIsFocused holds the default-button state passed in here; DrawItem combines
  // it with the real focus from the item state.
  if (ADefault == FIsFocused) return;
  FIsFocused = ADefault;
  Invalidate();
}

void TBitBtn::CNMeasureItem(TMessage& Message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  mis->itemWidth = static_cast<UINT>(Width());
  mis->itemHeight = static_cast<UINT>(Height());
  Message.Result = 1;
}

void TBitBtn::CNDrawItem(TMessage& Message) {
  DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam));
  Message.Result = 1;
}

void TBitBtn::CMFocusChanged2(TCMFocusChanged& Message) {
  TMessage m(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Message.Sender));
  // The message is rebuilt in its plain form and sent to the base class by name. A plain Dispatch
  // would find this handler in the message map again.
  TButton::Dispatch(m);
  Invalidate();
}

void TBitBtn::CMTextChanged(TMessage& Message) {
  TButton::Dispatch(Message);
  Invalidate();
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  TRect r = dis.rcItem;
  bool down = (dis.itemState & ODS_SELECTED) != 0;
  bool focused = (dis.itemState & ODS_FOCUS) != 0;
  bool enabled = !(dis.itemState & ODS_DISABLED);
  bool isDefault = FIsFocused || focused;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // A pressed default button gets a flat shadow frame in place of the sunken edge.
  if (down && isDefault) FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  else DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  // The face is taken from the full rectangle, not from the shrunken r, so glyph and caption do
  // not move when the default frame appears.
  TRect face = dis.rcItem;
  InflateRect(&face, -3, -3);
  if (down) OffsetRect(&face, 1, 1);
  // Has to come before TextSize, which measures with the font selected in the DC; the old font
  // goes back afterwards because the DC is borrowed.
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  String text = Caption();
  int gw = FGlyph->Empty() ? 0 : FGlyph->Width() / std::max(1, FNumGlyphs);
  int gh = FGlyph->Empty() ? 0 : FGlyph->Height();
  TPoint gp;
  TRect tr;
  LayoutGlyphAndText(face, TSize{gw, gh}, TextSize(dc, text), FLayout, FMargin, FSpacing, gp, tr);
  // Disabled wins over pressed: picture 1 when disabled, 2 when pressed, otherwise 0.
  DrawGlyph(dc, FGlyph.get(), FNumGlyphs, !enabled ? 1 : down ? 2 : 0, gp, enabled);
  DrawCaption(dc, text, tr, enabled);
  SelectObject(dc, old);
  if (focused) {
    TRect f = dis.rcItem;
    InflateRect(&f, -4, -4);
    // DrawFocusRect inverts pixels, so a second call would erase it; the face fill at the start
    // gives each paint a fresh ground.
    DrawFocusRect(dc, &f);
  }
}

// ---------------------------------------------------------------------------
// TSpeedButton

QUILLA_PUBLISHED(TSpeedButton,
  Property("AllowAllUp", &Self::AllowAllUp, &Self::SetAllowAllUp).Default(false),
  Property("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0),
  Property("Down", &Self::Down, &Self::SetDown).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("Glyph", &Self::Glyph, &Self::SetGlyph),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(blGlyphLeft),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(-1),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs).Default(1),
  Property("Spacing", &Self::Spacing, &Self::SetSpacing).Default(4))

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // Capturing the mouse keeps moves and the release coming when the pointer leaves the button,
  // which MouseMove and MouseUp rely on.
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 23, 22);
  FGlyph->OnChange = TNotifyEvent(this, &TSpeedButton::GlyphChanged);
}

TSpeedButton::~TSpeedButton() { FGlyph->OnChange = TNotifyEvent(); }

void TSpeedButton::GlyphChanged(TObject* /*Sender*/) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  // Same guess from square pictures as in TBitBtn; here a fourth picture has a use, the state of
  // staying down.
  if (Value && !Value->Empty() && Value->Height() > 0) FNumGlyphs = std::clamp(Value->Width() / Value->Height(), 1, 4);
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  FMargin = std::max(-1, Value);
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  // The broadcast carries the new setting to the rest of the group, so its buttons agree on it.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int Value) {
  FGroupIndex = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // A button without a group cannot stay down, so GroupIndex has to be set before Down.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;  // one of the group stays down
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  // Only going down concerns the others; when a button comes up, none of them has to change.
  if (Value) UpdateExclusive();
}

// Tells the other buttons of the group that this one went down (and of the
// group's AllowAllUp).
void TSpeedButton::UpdateExclusive() {
  // Group 0 means no group, and without a parent there are no neighbours to tell.
  if (FGroupIndex == 0 || !FParent) return;
  TMessage m(CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this));
  FParent->Broadcast(m);
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
  if (static_cast<int>(Message.WParam) != FGroupIndex || FGroupIndex == 0) return;
  // Whoever sends this message must pass a TSpeedButton in LParam, since the cast is not checked.
  auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  if (sender == this) return;
  if (sender->FDown && FDown) {
    // The fields are set directly: SetDown(false) would refuse while AllowAllUp is off.
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  FAllowAllUp = sender->FAllowAllUp;
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A button that already stays down keeps its look while pressed; only the drag is noted.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  bool in = X >= 0 && X < Width() && Y >= 0 && Y < Height();
  // An up button follows the pointer, pressed inside and raised outside, while one that stays down
  // does not change during the drag.
  TButtonState s = FDown ? bsExclusive : (in ? bsDown : bsUp);
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  bool in = X >= 0 && X < Width() && Y >= 0 && Y < Height();
  if (FGroupIndex == 0) {
    // The button is raised before Click, so a handler already finds it in its final state.
    FState = bsUp;
    Invalidate();
    if (in) Click();
    return;
  }
  if (in) SetDown(!FDown);
  // Read back from FDown, because SetDown may have refused or the release may have been outside. A
  // press dragged off an up button thus ends as bsUp, not bsDown.
  FState = FDown ? bsExclusive : bsUp;
  Invalidate();
  if (in) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && Enabled() && Visible() && FParent && FParent->Showing()) {
    // The accelerator only runs Click; Down and FState stay as they are.
    Click();
    Message.Result = 1;
  }
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  FMouseIn = true;
  // Only a flat, enabled button shows the pointer over it, so others need no repaint.
  if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  FMouseIn = false;
  if (FFlat && Enabled()) Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  bool enabled = Enabled();
  TRect r = ClientRect();
  bool pressed = FState == bsDown || FState == bsExclusive;
  if (FFlat) {
    if (FParent) c->Brush()->SetColor(FParent->Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    if (FState == bsExclusive) {
      TRect in = r;
      FillRect(dc, &in, GetSysColorBrush(COLOR_3DLIGHT));
    }
    // At rest a flat button has no edge; it is raised under the pointer and sunken when pressed.
    if (pressed || (FMouseIn && enabled)) DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    if (FState == bsExclusive) {
      TRect in = r;
      // The light fill stays two pixels inside, so it does not cover the pushed frame.
      InflateRect(&in, -2, -2);
      FillRect(dc, &in, GetSysColorBrush(COLOR_3DLIGHT));
    }
  }
  TRect face = r;
  InflateRect(&face, -2, -2);
  if (pressed) OffsetRect(&face, 1, 1);
  c->Font()->Assign(FFont.get());
  c->TextHeight("0");  // selects the font into the DC
  dc = c->Handle();
  String text = Caption();
  int gw = FGlyph->Empty() ? 0 : FGlyph->Width() / std::max(1, FNumGlyphs);
  int gh = FGlyph->Empty() ? 0 : FGlyph->Height();
  TPoint gp;
  TRect tr;
  LayoutGlyphAndText(face, TSize{gw, gh}, TextSize(dc, text), FLayout, FMargin, FSpacing, gp, tr);
  // Picture 3 is for staying down. With a strip of two, DrawGlyph gets index 3 and falls back to
  // picture 0.
  int index = !enabled ? 1 : FState == bsDown ? 2 : FState == bsExclusive ? 3 : 0;
  DrawGlyph(dc, FGlyph.get(), FNumGlyphs, index, gp, enabled);
  DrawCaption(dc, text, tr, enabled);
}
