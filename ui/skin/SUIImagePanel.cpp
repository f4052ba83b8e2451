/*
 * Paints two kinds of panel into an off-screen bitmap that is then copied to the screen in one go.
 * The picture panel redraws whenever its picture, draw style or text changes, and can take its
 * size from the picture. The collapsible panel takes its caption bar's height from the title
 * bitmap, and layout, button position and collapsed height all follow from that. Its Push and Pop
 * animate the height while FAnimating and FExpanded tell Resize which heights to remember.
 */
#include "SUIImagePanel.h"

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace {

// Draws Text single-line and vertically centred in R, placed by Alignment.
void DrawCaption(TCanvas* c, TRect r, const String& Text, TAlignment Alignment) {
  // Without tfNoPrefix an ampersand in the caption would be taken as an accelerator mark and not
  // drawn.
  TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix};
  if (Alignment == taCenter) format.Include(tfCenter);
  else if (Alignment == taRightJustify) format.Include(tfRight);
  String text = Text;
  c->TextRect(r, text, format);
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiCustomPanel

QUILLA_PUBLISHED(TsuiCustomPanel)

QUILLA_PUBLISHED(TsuiImagePanel,
  Property("Picture", &Self::Picture, &Self::SetPicture),
  Property("DrawStyle", &Self::DrawStyle, &Self::SetDrawStyle).Default(suiNormal),
  Property("AutoSize", &Self::PanelAutoSize, &Self::SetAutoSize).Default(false),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taCenter),
  Property("Caption", &Self::Caption, &Self::SetCaption))

TsuiCustomPanel::TsuiCustomPanel(TComponent* AOwner)
    : TCustomPanel(AOwner), FPicture(std::make_unique<TPicture>()) {
  FPicture->OnChange = TNotifyEvent(this, &TsuiCustomPanel::PictureChanged);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
}

// Unhooked first, so that nothing the picture does while being destroyed can call back into a
// panel that is already going.
TsuiCustomPanel::~TsuiCustomPanel() { FPicture->OnChange = TNotifyEvent(); }

void TsuiCustomPanel::SetPicture(TPicture* Value) {
  // Copies the content into the panel's own picture object, so the caller keeps Value and the
  // OnChange hook stays in place.
  FPicture->Assign(Value);
  ClearBackground();
  Invalidate();
}

void TsuiCustomPanel::SetDrawStyle(TsuiDrawStyle Value) {
  FDrawStyle = Value;
  ClearBackground();
  Invalidate();
}

void TsuiCustomPanel::SetTransparent(bool Value) {
  FTransparent = Value;
  if (FPicture->Graphic()) FPicture->Graphic()->SetTransparent(Value);
  Invalidate();
}

void TsuiCustomPanel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // Switching the option off leaves the panel at its present size, as ApplyAutoSize then returns
  // at once.
  if (FPicture->Graphic()) ApplyAutoSize();
}

void TsuiCustomPanel::ApplyAutoSize() {
  if (!FAutoSize || !FPicture->Graphic()) return;
  int w = Width(), h = Height();
  // A dimension that the alignment dictates is left alone. A panel 200 by 50 aligned to the top
  // with a 32 by 24 picture becomes 200 by 24; one aligned to the client keeps both dimensions.
  if (Align() != alTop && Align() != alBottom && Align() != alClient) w = FPicture->Width();
  if (Align() != alLeft && Align() != alRight && Align() != alClient) h = FPicture->Height();
  SetBounds(Left(), Top(), w, h);
}

// Only a panel hosted in a window that is no control of this library needs
// its background cleared by hand.
void TsuiCustomPanel::ClearBackground() {
  // The handle is tested before the canvas is touched, so setters called before the window exists
  // draw nothing.
  if (!ParentWindow() || !HandleAllocated()) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
}

void TsuiCustomPanel::PictureChanged(TObject* /*Sender*/) {
  if (TGraphic* g = FPicture->Graphic()) {
    ApplyAutoSize();
    // A newly loaded graphic brings its own transparency flag, so the panel's setting is applied
    // again.
    g->SetTransparent(FTransparent);
  }
  ClearBackground();
  Invalidate();
}

void TsuiCustomPanel::Paint() {
  int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* c = image.Canvas();
  TRect client = ClientRect();
  if (FTransparent) {
    DrawParentImage(c, this);
  } else {
    // Also under a picture smaller than the panel.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(client);
  }
  TGraphic* g = FPicture->Graphic();
  if (g && !g->Empty()) {
    if (FDrawStyle == suiStretch) c->StretchDraw(client, g);
    else if (FDrawStyle == suiTile) TileDraw(c, g, client);
    else c->Draw(0, 0, g);
  }
  // A caption of blanks counts as none; the group box relies on this to draw its caption itself.
  if (!Trim(Caption()).empty()) {
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    DrawCaption(c, client, Caption(), Alignment());
    FLastCaptionRect = client;
  }
  Canvas()->CopyRect(client, c, client);
}

void TsuiCustomPanel::Resize() {
  TCustomPanel::Resize();
  Invalidate();
}

// Reports the background as erased: Paint covers the whole client area, and a separate erase would
// only flicker.
void TsuiCustomPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }
void TsuiCustomPanel::SUIMPaintCopy(TMessage& Message) { Message.Result = PaintContainerCopy(this, Message.WParam); }

void TsuiCustomPanel::CMTextChanged(TMessage& /*Message*/) {
  // Descendants get the area of the caption last painted, which is an empty rectangle until a
  // caption has been drawn. The base version does nothing.
  TextAreaChanged(FLastCaptionRect);
  Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiPanel

QUILLA_PUBLISHED(TsuiPanel,
  Property("Height", &Self::PanelHeight, &Self::SetPanelHeight),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("CaptionFontColor", &Self::CaptionFontColor, &Self::SetCaptionFontColor).Idents(TColorTypeInfo()),
  Property("ShowButton", &Self::ShowButton, &Self::SetShowButton).Default(true),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("OnPush", &Self::OnPush),
  Property("OnPop", &Self::OnPop))

TsuiPanel::TsuiPanel(TComponent* AOwner) : TCustomPanel(AOwner), FTitleBitmap(std::make_shared<TBitmap>()) {
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetWidth(100);
  SetPanelHeight(100);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

TsuiPanel::~TsuiPanel() = default;

void TsuiPanel::SetPanelHeight(int Value) {
  FExpandedHeight = Value;
  // While collapsed at run time the new height is only remembered, and the next Pop expands to it.
  if (FExpanded || ComponentState().Contains(csDesigning)) SetHeight(Value);
}

void TsuiPanel::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  // During SetFileTheme a built-in style stops here, so assigning a theme that the style does not
  // use leaves the current colours and title bitmap untouched.
  if (FSettingFileTheme && FUIStyle != FromThemeFile) return;
  SetColor(clWhite);
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    SkinBitmapOrDeepBlue(FFileTheme, SKIN2_SIDECHANNELTITLE, SUI_THEME_SIDECHANNEL_BAR_IMAGE, FTitleBitmap);
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    FCaptionFontColor = FFileTheme->GetColor(SKIN2_CONTROLFONTCOLOR);
  } else {
    FTitleBitmap = std::make_shared<TBitmap>();  // its own: the one shown before may be shared
    GetThemeBitmap(style, SUI_THEME_SIDECHANNEL_BAR_IMAGE, FTitleBitmap.get());
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    FCaptionFontColor = CaptionBarFontColor(style);
  }
  // The new title bitmap may have another height, which moves the top of the child area.
  Realign();
  Invalidate();
}

void TsuiPanel::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  FSettingFileTheme = true;
  SetUIStyle(FUIStyle);
  FSettingFileTheme = false;
}

void TsuiPanel::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiPanel::SetCaptionFontColor(TColor Value) {
  FCaptionFontColor = Value;
  Invalidate();
}

void TsuiPanel::SetShowButton(bool Value) {
  FShowButton = Value;
  Invalidate();
}

void TsuiPanel::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // Cleared before the restyling below, so that SetUIStyle cannot reach the dying theme. The
  // children are told separately because SetUIStyle restyles only the panel itself.
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) {
    BroadcastUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
}

void TsuiPanel::Push() {
  if (Align() == alLeft || Align() == alRight || Align() == alClient)
    throw Exception("Can't push when Align is alClient, alLeft or alRight.");
  int target = BarHeight();
  // An empty title bitmap has height 0, which would collapse the panel to nothing.
  if (target == 0) target = 20;
  FAnimating = true;
  try {
    // Shrinks by 15 while that stays above the target, then sets the target exactly: from 100 to
    // 20 it passes 85, 70, 55, 40 and 25.
    while (target < Height() - 15) {
      SetHeight(Height() - 15);
      Refresh();
      Application->ProcessMessages();
    }
  } catch (...) {
    FAnimating = false;
    throw;
  }
  // FAnimating must still be set here, with FExpanded still true, or Resize would store the
  // collapsed height as the one to expand to.
  SetHeight(target);
  Refresh();
  FAnimating = false;
  FExpanded = false;
  Invalidate();
  if (OnPush) OnPush(this);
}

void TsuiPanel::Pop() {
  FAnimating = true;
  try {
    // The mirror of Push: from 20 to 100 it passes 35, 50, 65, 80 and 95 before the exact height
    // is set.
    while (Height() + 15 < FExpandedHeight) {
      SetHeight(Height() + 15);
      Refresh();
      Application->ProcessMessages();
    }
  } catch (...) {
    FAnimating = false;
    throw;
  }
  SetHeight(FExpandedHeight);
  Refresh();
  FAnimating = false;
  FExpanded = true;
  Invalidate();
  if (OnPop) OnPop(this);
}

void TsuiPanel::Resize() {
  // Only a resize of the expanded panel at rest changes the height that Pop restores.
  if (FExpanded && !FAnimating) FExpandedHeight = Height();
  TCustomPanel::Resize();
}

void TsuiPanel::AdjustClientRect(TRect& Rect) {
  Rect = ClientRect();
  Rect.left += 3;
  Rect.right -= 3;
  Rect.bottom -= 3;
  Rect.top = BarHeight() + 3;
}

bool TsuiPanel::ButtonShows() const {
  // Hides the button for the same alignments that Push refuses, so a click on it cannot raise that
  // exception.
  return FShowButton && Align() != alLeft && Align() != alRight && Align() != alClient;
}

TRect TsuiPanel::ButtonRect() const {
  // Centres the hit area in the bar: with a bar 24 high and a panel 100 wide it is (82, 6) to (95,
  // 18).
  int t = (BarHeight() - SUI_PANEL_BUTTON_HEIGHT) / 2;
  return Rect(Width() - 18, t, Width() - 5, t + SUI_PANEL_BUTTON_HEIGHT);
}

bool TsuiPanel::CursorOnButton() {
  if (!HandleAllocated()) return false;
  POINT p{};
  GetCursorPos(&p);
  TPoint client = ScreenToClient(TPoint{p.x, p.y});
  return PointInRect(client, ButtonRect());
}

void TsuiPanel::DrawButton(TCanvas* ACanvas) {
  FMouseOnButton = CursorOnButton();
  // Parts 1 and 2 are the expanded panel's button, plain and under the cursor; 3 and 4 are the
  // same pair for the collapsed panel.
  int part = (FExpanded ? 1 : 3) + (FMouseOnButton ? 1 : 0);
  TBitmap strip, button;
  strip.LoadFromResourceName(nullptr, "PANEL_BUTTON");
  GetBitmapFrame(&strip, &button, 4, part);
  int t = (BarHeight() - SUI_PANEL_BUTTON_HEIGHT) / 2;
  ACanvas->Draw(Width() - 17, t / 2 + 2, &button);
}

void TsuiPanel::Paint() {
  // The bitmap has the expanded height even while collapsed, but the border below is drawn to the
  // current Height(), so its bottom edge follows the animation.
  int w = Width(), h = FExpandedHeight;
  if (w <= 0 || h <= 0 || Height() <= 0) return;
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* c = image.Canvas();
  int bar = BarHeight();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(FBorderColor);
  c->Rectangle(Rect(0, 0, w, Height()));
  // Inset by one pixel on each side to leave the side borders visible.
  if (!FTitleBitmap->Empty()) c->StretchDraw(Rect(1, 0, w - 1, bar), FTitleBitmap.get());
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  // Set after SetFont, which would bring back the panel font's own colour.
  c->Font()->SetColor(FCaptionFontColor);
  DrawCaption(c, Rect(10, 0, w - 1, bar), Caption(), taLeftJustify);
  if (ButtonShows()) DrawButton(c);
  Canvas()->CopyRect(Rect(0, 0, w, h), c, Rect(0, 0, w, h));
}

void TsuiPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (Y >= BarHeight() || !ButtonShows()) return;
  // DrawButton records the state it painted in FMouseOnButton, so a repaint is asked for only when
  // the cursor has crossed the button's edge since.
  if (CursorOnButton() != FMouseOnButton) Invalidate();
}

void TsuiPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) FButtonPressed = ButtonShows() && PointInRect(TPoint{X, Y}, ButtonRect());
}

void TsuiPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMouseOnButton = PointInRect(TPoint{X, Y}, ButtonRect());
  const bool ownPress = FButtonPressed;
  // Cleared before Push or Pop, whose loops process messages, so a release handled in the middle
  // of the animation cannot use this press again.
  FButtonPressed = false;
  if (ownPress && FMouseOnButton && ButtonShows()) {
    if (FExpanded) Push();
    else Pop();
  }
  Invalidate();
}

void TsuiPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }
void TsuiPanel::SUIMPaintCopy(TMessage& Message) { Message.Result = PaintContainerCopy(this, Message.WParam); }
