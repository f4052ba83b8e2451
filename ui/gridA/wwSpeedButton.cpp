/*
 * Paints a panel that can let its parent show through, and a button with an image and a caption.
 * While transparent, the panel leaves its background alone and Invalidate passes the covered area
 * to the parent to redraw. The button keeps two flags, FMouseInControl and FLeftDown, which the
 * mouse handlers change before they invalidate; Paint reads them, partly through Pressed and
 * StateImageIndex, to choose the edge, the image and the shift of the contents. Its property
 * setters likewise store a changed value and leave the drawing to Paint.
 */
#include "wwSpeedButton.h"

#include "Wwcommon.h"
#include "vcl/ActnList.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TwwCustomTransparentPanel)
QUILLA_PUBLISHED(TwwDisabledTextColors,
  Property("ShadeColor", &Self::ShadeColor),
  Property("HighlightColor", &Self::HighlightColor))

// ---------------------------------------------------------------------------
// Transparent panel

TwwCustomTransparentPanel::TwwCustomTransparentPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  // Without csSetCaption the caption does not follow the component's name.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetBevelOuter(bvRaised);
}

void TwwCustomTransparentPanel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // csOpaque declares that the control covers its whole area, which a transparent panel does not.
  if (Value) SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
  else SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) Invalidate();
}

bool TwwCustomTransparentPanel::IsTransparent() const { return FTransparent && !IsDesigning(const_cast<TwwCustomTransparentPanel*>(this)); }

void TwwCustomTransparentPanel::Invalidate() {
  TWinControl* parent = Parent();
  // Without a parent window there is nothing to show through, so the ordinary repaint has to do.
  if (!IsTransparent() || !parent || !parent->HandleAllocated()) {
    TCustomPanel::Invalidate();
    return;
  }
  // BoundsRect is in the parent's client coordinates, as InvalidateRect on the parent's handle
  // expects.
  const TRect covered = BoundsRect();
  ::InvalidateRect(parent->Handle(), &covered, TRUE);
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TwwCustomTransparentPanel::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomPanel::AlignControls(AControl, Rect);
  if (IsTransparent()) Invalidate();
}

void TwwCustomTransparentPanel::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  // With this style Windows paints the siblings beneath the panel before the panel itself.
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomTransparentPanel::WMEraseBkgnd(TMessage& Message) {
  if (!IsTransparent()) {
    TCustomPanel::Dispatch(Message);
    return;
  }
  // A result of 1 tells Windows that the background is dealt with, so the parent's pixels stay.
  Message.Result = 1;
}

void TwwCustomTransparentPanel::WMMove(TMessage& Message) {
  // The inherited handling comes first so that Invalidate works from the new position.
  TCustomPanel::Dispatch(Message);
  if (IsTransparent()) Invalidate();
}

void TwwCustomTransparentPanel::Paint() {
  if (!IsTransparent()) {
    TCustomPanel::Paint();
    return;
  }
  // Only the bevels and the border: the interior and the caption stay the
  // parent's.
  TRect r = ClientRect();
  TCanvas* c = Canvas();
  auto bevel = [&](TPanelBevel b) {
    if (b == bvNone) return;
    bool lowered = b == bvLowered;
    // Frame3D shrinks r by the width it draws, so the outer bevel, the border and the inner bevel
    // nest inside one another.
    Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, BevelWidth());
  };
  bevel(BevelOuter());
  Frame3D(c, r, Color(), Color(), BorderWidth());
  bevel(BevelInner());
  // What is owed within the panel (its child windows) is painted at once,
  // so that the parent showing through and the children stay together.
  if (HandleAllocated()) UpdateWindow(Handle());
}

// ---------------------------------------------------------------------------
// Speed button

QUILLA_PUBLISHED(TwwSpeedButton,
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(-1),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs),
  Property("ShowText", &Self::ShowText, &Self::SetShowText).Default(false),
  Property("Spacing", &Self::Spacing, &Self::SetSpacing),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(true),
  Property("DisabledTextColors", &Self::DisabledTextColors))

TwwSpeedButton::TwwSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FDisabledTextColors(new TwwDisabledTextColors) {
  SetBounds(Left(), Top(), 25, 25);
  // csOpaque is removed to agree with FTransparent, which starts as true.
  SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks, csOpaque});
}

TwwSpeedButton::~TwwSpeedButton() { delete FDisabledTextColors; }

void TwwSpeedButton::SetImageIndex(int Value) { Change(FImageIndex, Value); }
void TwwSpeedButton::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  Invalidate();
}
void TwwSpeedButton::SetFlat(bool Value) { Change(FFlat, Value); }
void TwwSpeedButton::SetMargin(int Value) { Change(FMargin, Value); }
void TwwSpeedButton::SetNumGlyphs(int Value) { Change(FNumGlyphs, Value); }
void TwwSpeedButton::SetShowText(bool Value) { Change(FShowText, Value); }
void TwwSpeedButton::SetSpacing(int Value) { Change(FSpacing, Value); }

void TwwSpeedButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value) SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
  else SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  Invalidate();
}

void TwwSpeedButton::WndProc(TMessage& Message) {
  // The message is changed before the inherited WndProc sees it, so a quick second press arrives
  // in MouseDown. Putting csDoubleClicks back into the control style turns this off.
  if (Message.Msg == WM_LBUTTONDBLCLK && !ControlStyle().Contains(csDoubleClicks)) Message.Msg = WM_LBUTTONDOWN;
  TGraphicControl::WndProc(Message);
}

void TwwSpeedButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  FMouseInControl = true;
  Invalidate();
}

void TwwSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  // FLeftDown is left alone: Pressed needs both flags, so the button rises when the mouse is
  // dragged off and sinks again if it comes back with the button still held.
  FMouseInControl = false;
  Invalidate();
}

void TwwSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) {
    FLeftDown = true;
    // A press shows that the mouse is over the button even if no CM_MOUSEENTER came first; without
    // this, Pressed would stay false.
    FMouseInControl = true;
  }
  Invalidate();
}

void TwwSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) FLeftDown = false;
  Invalidate();
}

void TwwSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  // An action's image index has meaning only within its own list's images, so it is taken over
  // only when the button draws from the same image list.
  if (!action || !action->ActionList() || !FImages || action->ActionList()->Images() != FImages) return;
  // An index outside the list, such as -1 for no image, leaves the button's present image in
  // place.
  if (action->ImageIndex() >= 0 && action->ImageIndex() < FImages->Count()) SetImageIndex(action->ImageIndex());
}

// Disabled goes before pressed, and pressed before hot. With ImageIndex 8 and NumGlyphs 4 the hot
// image is 11; with NumGlyphs 3 there is none and 8 is drawn.
int TwwSpeedButton::StateImageIndex() const {
  if (!Enabled() && FNumGlyphs > 1) return FImageIndex + 1;
  if (Pressed() && FNumGlyphs > 2) return FImageIndex + 2;
  if (FMouseInControl && FNumGlyphs > 3) return FImageIndex + 3;
  return FImageIndex;
}

void TwwSpeedButton::Paint() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  TRect r = ClientRect();
  const bool pressed = Pressed();
  const bool themed = ThemesEnabledFor(Parent()) && !GetTransparentProp(Parent());
  if (themed) {
    // The themed face: a push button, or a toolbar button (face only when
    // hot or pressed) for a flat one.
    RECT e = r;
    if (!Enabled()) {
      if (!FFlat) DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
    } else if (pressed) {
      DrawEdge(dc, &e, FFlat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    } else if (FMouseInControl || !FFlat) {
      DrawEdge(dc, &e, FFlat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
  }
  const int image = StateImageIndex();
  if (!FFlat) {
    // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so image and caption are then laid out
    // within it; in the other cases r stays the whole client area.
    if (!themed) DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
  } else if (((FMouseInControl && Enabled()) || IsDesigning(this)) && !themed) {
    RECT e = r;
    DrawEdge(dc, &e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  const int pressOffset = FFlat ? 1 : 2;
  c->Brush()->SetStyle(bsClear);
  // A margin of -1 means centred; another value moves the contents in from the top left by that
  // amount. The press shift is added to either.
  if (FMargin != -1) OffsetRect(&r, FMargin, FMargin);
  if (pressed) OffsetRect(&r, pressOffset, pressOffset);

  TRect imageRect = r;
  // In a width of 25 an image 16 wide starts at (25 - 16) / 2 = 4. With a margin set, imageRect
  // stays equal to r and the image goes to its top left corner.
  if (FMargin == -1 && FImages) {
    int w = FImages->Width(), h = FImages->Height();
    imageRect.left = r.left + (RectWidth(r) - w) / 2;
    imageRect.top = r.top + (RectHeight(r) - h) / 2;
    imageRect.right = imageRect.left + w;
    imageRect.bottom = imageRect.top + h;
  }
  if (RectWidth(imageRect) % 2 != 0) OffsetRect(&imageRect, 1, 0);
  OffsetRect(&imageRect, 0, 1);

  const bool drawText = !Caption().empty() && FShowText;
  const bool drawImage = FImages && image != -1;
  int lift = 0;
  if (drawText) {
    // The font has to be set before the caption is measured, here and for textRect below.
    c->SetFont(Font());
    // The image goes up and the caption down by the same amount, which stacks them about the
    // centre: a text height of 13 and a spacing of 4 give 6 + 2 = 8.
    lift = c->TextHeight(Caption()) / 2 + FSpacing / 2;
    OffsetRect(&imageRect, 0, -lift);
  }
  // The last argument asks for normal drawing even when the button is disabled; that state is
  // already covered by the choice of image.
  if (drawImage) FImages->Draw(c, imageRect.left, imageRect.top, image, true);
  if (!drawText) return;
  TRect textRect = r;
  // With a margin set, textRect stays equal to r and DrawText does the centring within it.
  if (FMargin == -1) {
    int w = c->TextWidth(Caption()), h = c->TextHeight(Caption());
    textRect.left = r.left + (RectWidth(r) - w) / 2;
    textRect.top = r.top + (RectHeight(r) - h) / 2;
    textRect.right = textRect.left + w;
    textRect.bottom = textRect.top + h;
  }
  // Without an image there is nothing to make room for, and the caption keeps its place.
  if (drawImage) OffsetRect(&textRect, 0, lift);
  // The canvas's handle is asked for at each drawing: a font or brush changed
  // since it was last asked for is selected into it only then.
  auto drawCaption = [&](TRect rect) {
    DrawText(c->Handle(), Caption().c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  };
  // The highlight copy, one pixel down and right, must be drawn first so that the shade copy lies
  // over it and the caption looks engraved.
  if (!Enabled()) {
    TRect shifted = textRect;
    OffsetRect(&shifted, 1, 1);
    c->Font()->SetColor(FDisabledTextColors->HighlightColor);
    drawCaption(shifted);
    c->Font()->SetColor(FDisabledTextColors->ShadeColor);
  }
  drawCaption(textRect);
}
