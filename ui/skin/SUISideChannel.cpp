/*
 * Runs a docked panel that folds to a narrow bar and slides open again. A mouse move or click
 * calls Pop, which widens it to FOpenWidth and starts a timer; each tick checks the cursor and
 * calls Push once it has left. The pin button stops that timer to hold the channel open.
 * FAnimating is set during a slide, when messages are still processed, and keeps the mouse, timer
 * and resize code from interfering. Setting a style loads the pictures and colours and passes the
 * style on to the controls inside.
 */
#include "SUISideChannel.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"

QUILLA_PUBLISHED(TsuiSideChannel,
  Property("Width", &Self::ChannelWidth, &Self::SetChannelWidth),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("CaptionFontColor", &Self::CaptionFontColor, &Self::SetCaptionFontColor).Idents(TColorTypeInfo()),
  Property("SideBarColor", &Self::SideBarColor, &Self::SetSideBarColor).Idents(TColorTypeInfo()),
  Property("SideBarWidth", &Self::SideBarWidth, &Self::SetSideBarWidth).Stored(false),
  Property("ShowButton", &Self::ShowButton, &Self::SetShowButton).Default(true),
  Property("Popped", &Self::Popped, &Self::SetPopped).Stored(false),
  Property("Align", &Self::ChannelAlign, &Self::SetChannelAlign).Default(TsuiSideChannelAlign::suiLeft),
  Property("StayOn", &Self::StayOn, &Self::SetStayOn).Default(false),
  Property("PopupMode", &Self::PopupMode, &Self::SetPopupMode).Default(suiMouseOn),
  Property("QuickMove", &Self::QuickMove, &Self::SetQuickMove).Default(false),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taCenter),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("OnPop", &Self::OnPop),
  Property("OnPush", &Self::OnPush),
  Property("OnPin", &Self::OnPin),
  Property("OnUnPin", &Self::OnUnPin))

TsuiSideChannel::TsuiSideChannel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FHandleBitmap(std::make_shared<TBitmap>()),
      FTitleBitmap(std::make_shared<TBitmap>()),
      FTimer(std::make_unique<TTimer>(nullptr)) {
  FOpenWidth = Width();
  FPinButton = new TSpeedButton(this);
  FPinButton->SetParent(this);
  FPinButton->SetFlat(true);
  // A group of its own that allows all buttons up makes this single button a toggle that stays
  // down or up.
  FPinButton->SetGroupIndex(1);
  FPinButton->SetAllowAllUp(true);
  LoadPinGlyph(false);
  FPinButton->SetBounds(FOpenWidth - 20 - 1, 1, 20, 16);
  FPinButton->OnClick = TNotifyEvent(this, &TsuiSideChannel::PinClick);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(1000);
  FTimer->SetOnTimer(TNotifyEvent(this, &TsuiSideChannel::AutoPushCheck));
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetAlign(alLeft);
  SetParentFont(false);
  Font()->SetName("Tahoma");
  SetUIStyle(GetOwnerUIStyle(AOwner));
  // At run time the channel starts folded, without a slide; in the designer it stays open so that
  // it can be filled.
  if (!ComponentState().Contains(csDesigning)) Push(true);
}

// Stopped first, so that no tick reaches AutoPushCheck during destruction.
TsuiSideChannel::~TsuiSideChannel() { FTimer->SetEnabled(false); }

// The picture is loaded afresh each time, so the turn for the pinned state never adds up over
// several clicks.
void TsuiSideChannel::LoadPinGlyph(bool Down) {
  TBitmap glyph;
  glyph.LoadFromResourceName(nullptr, "SIDECHANNEL_BTN");
  if (Down) RotateBitmapRight(&glyph);
  FPinButton->SetGlyph(&glyph);
}

// While folded, the value is only remembered and takes effect at the next Pop.
void TsuiSideChannel::SetChannelWidth(int Value) {
  FOpenWidth = Value;
  if (FPopped || ComponentState().Contains(csDesigning)) SetWidth(Value);
}

void TsuiSideChannel::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  // During SetFileTheme a style that does not come from the theme file has nothing to reload.
  if (FSettingFileTheme && FUIStyle != FromThemeFile) return;
  SetColor(clWhite);
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    FSideBarColor = FFileTheme->GetColor(SKIN2_FORMCOLOR);
    SkinBitmapOrDeepBlue(FFileTheme, SKIN2_SIDECHANNELBAR, SUI_THEME_SIDECHANNEL_HANDLE_IMAGE, FHandleBitmap);
    SkinBitmapOrDeepBlue(FFileTheme, SKIN2_SIDECHANNELTITLE, SUI_THEME_SIDECHANNEL_BAR_IMAGE, FTitleBitmap);
    FBorderColor = FFileTheme->GetColor(SKIN2_SIDECHANNELBORDERCOLOR);
    FCaptionFontColor = FFileTheme->GetColor(SKIN2_CONTROLFONTCOLOR);
    // The controls inside are to follow the skin file too, so this is the style broadcast below.
    style = FromThemeFile;
  } else {
    FSideBarColor = GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR);
    // Pictures of its own: those shown before may be a skin file's.
    FHandleBitmap = std::make_shared<TBitmap>();
    FTitleBitmap = std::make_shared<TBitmap>();
    GetThemeBitmap(style, SUI_THEME_SIDECHANNEL_HANDLE_IMAGE, FHandleBitmap.get());
    GetThemeBitmap(style, SUI_THEME_SIDECHANNEL_BAR_IMAGE, FTitleBitmap.get());
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    FCaptionFontColor = CaptionBarFontColor(style);
  }
  if (FShowButton) {
    // Centred in the title bar but never lower than 5: a bar of 20 and a button of 16 give 2, a
    // bar of 40 gives 5 instead of 12.
    FPinButton->SetTop(std::min((BarHeight() - FPinButton->Height()) / 2, 5));
  } else {
    // Moved out of sight above the client area instead of being hidden, because Pop and Push set
    // Visible themselves.
    FPinButton->SetTop(-50);
    SetStayOn(true);
  }
  BroadcastUIStyle(this, style, FFileTheme);
  // Comes after the new pictures, as the children's area depends on BarHeight.
  Realign();
  Invalidate();
}

void TsuiSideChannel::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  FSettingFileTheme = true;
  SetUIStyle(FUIStyle);
  FSettingFileTheme = false;
}

void TsuiSideChannel::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // Cleared before the restyling below, which would otherwise read colours and pictures from the
  // theme being destroyed.
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) {
    BroadcastUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
}

void TsuiSideChannel::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiSideChannel::SetCaptionFontColor(TColor Value) {
  FCaptionFontColor = Value;
  Invalidate();
}

void TsuiSideChannel::SetSideBarColor(TColor Value) {
  FSideBarColor = Value;
  Invalidate();
}

// Hiding the button also pins the channel open; showing it again does not unpin it.
void TsuiSideChannel::SetShowButton(bool Value) {
  FShowButton = Value;
  if (FShowButton) {
    FPinButton->SetTop(1);
  } else {
    FPinButton->SetTop(-50);
    SetStayOn(true);
  }
}

void TsuiSideChannel::SetChannelAlign(TsuiSideChannelAlign Value) {
  FAlign = Value;
  SetAlign(Value == TsuiSideChannelAlign::suiLeft ? alLeft : alRight);
}

void TsuiSideChannel::SetStayOn(bool Value) {
  FStayOn = Value;
  const bool designing = ComponentState().Contains(csDesigning);
  if (Value) {
    if (!designing) Pop(FQuickMove);
    FPinButton->SetDown(true);
  } else {
    FPinButton->SetDown(false);
    if (!designing) Push(true);
  }
  Resize();
  // Runs PinClick with the state just set. When pinning, this has to come after Pop, which starts
  // the timer that PinClick then stops.
  if (!designing) FPinButton->Click();
}

void TsuiSideChannel::PinClick(TObject* /*Sender*/) {
  const bool down = FPinButton->Down();
  FTimer->SetEnabled(!down);
  LoadPinGlyph(down);
  // The field is set directly: SetStayOn would click the button again and end up back here.
  FStayOn = down;
  if (down) {
    if (OnPin) OnPin(this);
  } else if (OnUnPin) {
    OnUnPin(this);
  }
}

void TsuiSideChannel::Pop(bool Quick) {
  FAnimating = true;
  FPinButton->SetVisible(true);
  try {
    if (!Quick) {
      // Steps of 15 pixels, the rest being set after the loop: with an open width of 200, a width
      // of 170 goes to 185 and then straight to 200.
      while (Width() + 15 < FOpenWidth) {
        SetWidth(Width() + 15);
        Refresh();
        Application->ProcessMessages();
      }
    }
  } catch (...) {
    // If the flag stayed set after an exception from a handler, the channel would ignore the mouse
    // and the timer from then on.
    FAnimating = false;
    throw;
  }
  SetWidth(FOpenWidth);
  Refresh();
  FTimer->SetEnabled(true);
  FAnimating = false;
  FPopped = true;
  Invalidate();
  if (OnPop) OnPop(this);
}

void TsuiSideChannel::Push(bool Quick) {
  FAnimating = true;
  // Cleared before the slide, so Paint leaves out the caption while the channel narrows at run
  // time.
  FPopped = false;
  FTimer->SetEnabled(false);
  try {
    if (!Quick) {
      while (Width() - 15 > SUI_SIDECHANNEL_BAR_WIDTH) {
        SetWidth(Width() - 15);
        Refresh();
        Application->ProcessMessages();
      }
    }
  } catch (...) {
    FAnimating = false;
    throw;
  }
  // Has to happen while FAnimating is still set, since CanResize refuses a width under 50 as long
  // as the pin button is visible.
  SetWidth(SUI_SIDECHANNEL_BAR_WIDTH);
  Refresh();
  FPinButton->SetVisible(false);
  FAnimating = false;
  Invalidate();
  if (OnPush) OnPush(this);
}

void TsuiSideChannel::AutoPushCheck(TObject* /*Sender*/) {
  if (FAnimating) return;
  if (!Parent()) {
    Push();
    return;
  }
  // Both corners are converted to screen coordinates because GetCursorPos answers in those.
  TPoint topLeft = ClientToScreen(TPoint{0, 0});
  TPoint bottomRight = ClientToScreen(TPoint{Width(), Height()});
  POINT p{};
  GetCursorPos(&p);
  bool inside = p.x > topLeft.x && p.x < bottomRight.x && p.y > topLeft.y && p.y < bottomRight.y;
  if (!inside) Push(FQuickMove);
}

void TsuiSideChannel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (FPopped || FAnimating || FPopupMode != suiMouseOn) return;
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  // Passing over the channel of an inactive window does not open it. An MDI main form need not be
  // Active itself, but must still satisfy IsFormActive.
  if ((form->Active() || form->FormStyle() == fsMDIForm) && IsFormActive(form)) Pop(FQuickMove);
}

void TsuiSideChannel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (!FPopped && !FAnimating && FPopupMode == suiMouseClick) Pop(FQuickMove);
}

void TsuiSideChannel::Resize() {
  // A width set from outside becomes the new open width. Widths during a slide and that of the
  // folded bar are not taken over, or Pop would no longer know how far to open.
  if (!FAnimating && Width() > SUI_SIDECHANNEL_BAR_WIDTH) FOpenWidth = Width();
  // Placed by the open width, not the current one, so the button keeps its position within the
  // channel during a slide.
  FPinButton->SetLeft(FOpenWidth - FPinButton->Width() - 1);
  TCustomPanel::Resize();
}

bool TsuiSideChannel::CanResize(int& NewWidth, int& NewHeight) {
  if (NewWidth < 50 && FPinButton && FPinButton->Visible() && !FAnimating) return false;
  return TCustomPanel::CanResize(NewWidth, NewHeight);
}

// Replaces the rectangle passed in. For a client of 200 x 300 and a title bar of 20, the children
// get 13, 23 to 197, 297.
void TsuiSideChannel::AdjustClientRect(TRect& Rect) {
  Rect = ClientRect();
  Rect.left += 13;
  Rect.right -= 3;
  Rect.bottom -= 3;
  Rect.top += BarHeight() + 3;
}

// Draws everything into a bitmap and copies it over in one go, which together with the suppressed
// erasing avoids flicker.
void TsuiSideChannel::Paint() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  const int bar = BarHeight();
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* c = image.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetStyle(psSolid);
  c->Rectangle(Rect(0, 0, w, h));
  if (!FTitleBitmap->Empty()) c->StretchDraw(Rect(1, 0, w - 1, bar), FTitleBitmap.get());
  if (FPopped || ComponentState().Contains(csDesigning)) {
    TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix};
    if (Alignment() == taCenter) format.Include(tfCenter);
    else if (Alignment() == taRightJustify) format.Include(tfRight);
    c->SetFont(Font());
    c->Font()->SetColor(FCaptionFontColor);
    c->Brush()->SetStyle(bsClear);
    // The button's width is left free on both sides, so a centred caption stays in the middle and
    // does not run under the pin.
    TRect r = Rect(FPinButton->Width(), 0, w - FPinButton->Width(), bar);
    String text = Caption();
    c->TextRect(r, text, format);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FSideBarColor);
  c->FillRect(Rect(1, bar, SUI_SIDECHANNEL_BAR_WIDTH - 1, h - 1));
  c->Pen()->SetColor(MakeColor(128, 128, 128));
  c->MoveTo(SUI_SIDECHANNEL_BAR_WIDTH - 1, bar);
  c->LineTo(SUI_SIDECHANNEL_BAR_WIDTH - 1, h - 1);
  if (!FHandleBitmap->Empty()) {
    // Centred over the height but kept below the title bar: a height of 60, a handle of 50 and a
    // bar of 20 give 21 instead of 5.
    int y = std::max((h - FHandleBitmap->Height()) / 2, bar + 1);
    c->Draw(1, y, FHandleBitmap.get());
  }
  Canvas()->CopyRect(Rect(0, 0, w, h), c, Rect(0, 0, w, h));
}

void TsuiSideChannel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }
// Lets a control inside obtain the background beneath it, which erasing does not paint here.
void TsuiSideChannel::SUIMPaintCopy(TMessage& Message) { Message.Result = PaintContainerCopy(this, Message.WParam); }

// The caption is drawn by Paint, so a new text shows only after a repaint.
void TsuiSideChannel::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }
