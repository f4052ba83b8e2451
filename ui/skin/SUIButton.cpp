/*
 * Draws and drives a family of push buttons: a base control handles mouse, keyboard, focus and
 * dialog messages, and the button kinds replace its painting steps. The handlers change the flags
 * FMouseIn and FMouseDown and call Invalidate; Paint then picks the state picture from them,
 * builds the button in an off-screen bitmap and copies it to the screen. Mouse, key and dialog
 * presses meet in Click, which sets the form's modal result. Style changes go through SetUIStyle
 * to UIStyleChanged, where the themed kinds take their settings from the skin file or the built-in
 * theme. In TsuiButton the order of painting matters, since PaintPic and PaintFocus leave values
 * that PaintText uses.
 */
#include "SUIButton.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace {

// Bit 29 of a key message's LParam, set while Alt is held down.
constexpr LPARAM kAltDownBit = 0x20000000;
const TColor kGrayText = MakeColor(128, 128, 128);

TShiftState ShiftOfKeyData(LPARAM KeyData) {
  TShiftState s;
  // GetKeyState returns a negative value while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if ((KeyData & kAltDownBit) || GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// A copy of the picture in grey, its transparent colour kept, for disabled
// glyphs.
void MakeGreyed(TBitmap* source, TBitmap* target, TColor maskColor) {
  target->Assign(source);
  // With 24 bits a pixel takes exactly three bytes, in the order blue, green, red, which the loop
  // below relies on.
  target->SetPixelFormat(pf24bit);
  COLORREF mask = ColorToRGB(maskColor);
  for (int y = 0; y < target->Height(); ++y) {
    auto* row = static_cast<std::uint8_t*>(target->ScanLine(y));
    for (int x = 0; x < target->Width(); ++x) {
      std::uint8_t* p = row + x * 3;
      if (RGB(p[2], p[1], p[0]) == mask) continue;
      // The weights add up to 100, so lum stays within 0 to 255. Pure red gives 255 * 30 / 100 =
      // 76.
      int lum = (p[2] * 30 + p[1] * 59 + p[0] * 11) / 100;
      // Squeezes the grey into the lighter half: black becomes 128, red 128 + 38 = 166 and white
      // 255.
      auto g = static_cast<std::uint8_t>(128 + lum / 2);
      p[0] = p[1] = p[2] = g;
    }
  }
}

// Draws the bitmap at (x, y), leaving out its top-left pixel's colour when
// masked.
void DrawMaskedAt(TCanvas* canvas, TBitmap* bitmap, const TRect& src, int x, int y, bool masked) {
  // The source is copied at its own size, and an empty rectangle draws nothing. The masked colour
  // is that of the whole bitmap's pixel (0, 0), not of src's corner.
  int w = src.right - src.left, h = src.bottom - src.top;
  if (w <= 0 || h <= 0) return;
  HDC from = bitmap->Canvas()->Handle();
  if (masked)
    TransparentBlt(canvas->Handle(), x, y, w, h, from, src.left, src.top, w, h,
                   ColorToRGB(bitmap->Canvas()->Pixels(0, 0)));
  else
    BitBlt(canvas->Handle(), x, y, w, h, from, src.left, src.top, SRCCOPY);
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiCustomButton

QUILLA_PUBLISHED(TsuiCustomButton,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false),
  Republish("TabStop").Default(true))

TsuiCustomButton::TsuiCustomButton(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Exclude(csAcceptsControls);
  // Without double clicks, the second press of a fast pair arrives as an ordinary MouseDown.
  FControlStyle.Exclude(csDoubleClicks);
  // Keeps the component's name from becoming its caption.
  FControlStyle.Exclude(csSetCaption);
  // With the mouse captured, moves outside the button still arrive during a press, and MouseMove
  // uses them to drop the pressed state.
  FControlStyle.Include(csCaptureMouse);
  FControlStyle.Include(csClickEvents);
  SetTabStop(true);
  FUIStyle = GetOwnerUIStyle(AOwner);
}

// The timer's event points back at this object, so it is stopped before the rest goes.
TsuiCustomButton::~TsuiCustomButton() { FreeTimer(); }

void TsuiCustomButton::SetCaption(const String& Value) {
  // Ends the round trip with CMTextChanged, which calls this setter again: FCaption is set before
  // SetText, so the nested call finds both values equal and returns.
  if (FCaption == Value && GetText() == Value) return;
  FCaption = Value;
  if (GetText() != Value) SetText(Value);
  CaptionChanged();
  Invalidate();
}

void TsuiCustomButton::SetAutoSize(bool Value) {
  FAutoSize = Value;
  UpdateAutoSize();
  Invalidate();
}

void TsuiCustomButton::SetTransparent(bool Value) {
  FTransparent = Value;
  TransparentChanged();
}

void TsuiCustomButton::SetDefault(bool Value) {
  FDefault = Value;
  // With a window in place, the form's focus message lets the buttons work out anew which one
  // answers Enter. Before that, CreateWnd takes the value over.
  if (HandleAllocated())
    if (TCustomForm* form = GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
}

void TsuiCustomButton::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  UIStyleChanged();
  Invalidate();
}

void TsuiCustomButton::SetFileTheme(TsuiFileTheme* Value) {
  // The old theme is released before the new one is registered, so that only the current theme's
  // removal is reported here.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  // Sets the same style again for its side effect: UIStyleChanged reads the settings of the new
  // theme.
  SetUIStyle(FUIStyle);
}

void TsuiCustomButton::SetFocusedRectMargin(int Value) {
  FFocusedRectMargin = Value;
  Invalidate();
}

void TsuiCustomButton::SetMouseContinuouslyDownInterval(int Value) { FMouseContinuouslyDownInterval = Value; }

void TsuiCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  // Checked first: the platform may clear published references itself.
  bool fileThemeGone = Operation == opRemove && AComponent == FFileTheme && AComponent;
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomControl::Notification(AComponent, Operation);
  // The style is changed only after the pointer is cleared, so that UIStyleChanged cannot reach
  // the removed theme.
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiCustomButton::UpdateAutoSize() {
  if (!FAutoSize) return;
  TBitmap strip;
  GetThemeBitmap(FUIStyle, SUI_THEME_BUTTON_IMAGE, &strip);
  int w = strip.Empty() ? 74 : strip.Width();
  int h = strip.Empty() ? 21 : strip.Height();
  // The strip holds the three state pictures side by side, so one of them takes a third of the
  // width: a strip 222 wide gives a button 74 wide.
  SetBounds(Left(), Top(), w / 3, h);
}

void TsuiCustomButton::FontChanged() {
  Canvas()->SetFont(Font());
  Invalidate();
}

void TsuiCustomButton::TransparentChanged() {
  // Paint hands FPicTransparent to the state picture, while FTransparent decides whether the
  // parent shows behind it.
  FPicTransparent = FTransparent;
  Invalidate();
}

// Index counts from 1: normal, mouse over, pressed. UsesFileTheme also fills in style, which the
// built-in branch needs.
void TsuiCustomButton::GetStatePic(TBitmap* Bitmap, int Index) {
  TsuiUIStyle style;
  if (UsesFileTheme(FFileTheme, FUIStyle, style))
    FFileTheme->GetBitmapPart(SKIN2_BUTTON, Bitmap, Index, 3);
  else
    GetThemeBitmapPart(style, SUI_THEME_BUTTON_IMAGE, Bitmap, Index, 3);
}

void TsuiCustomButton::GetNormalPic(TBitmap* Bitmap) { GetStatePic(Bitmap, 1); }
void TsuiCustomButton::GetMouseOnPic(TBitmap* Bitmap) { GetStatePic(Bitmap, 2); }
void TsuiCustomButton::GetMouseDownPic(TBitmap* Bitmap) { GetStatePic(Bitmap, 3); }
// Uses the normal picture; the base PaintPic turns it grey when the button is disabled.
void TsuiCustomButton::GetDisabledPic(TBitmap* Bitmap) { GetStatePic(Bitmap, 1); }

void TsuiCustomButton::PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) {
  if (Bitmap->Empty()) return;
  TRect all = Rect(0, 0, Bitmap->Width(), Bitmap->Height());
  if (!Enabled()) {
    TBitmap grey;
    // The grey copy keeps its masked pixels unchanged, so the colour at (0, 0) still works as the
    // mask in DrawMaskedAt.
    MakeGreyed(Bitmap, &grey, Bitmap->Canvas()->Pixels(0, 0));
    DrawMaskedAt(ACanvas, &grey, all, 0, 0, Bitmap->Transparent());
  } else {
    DrawMaskedAt(ACanvas, Bitmap, all, 0, 0, Bitmap->Transparent());
  }
}

void TsuiCustomButton::PaintText(TCanvas* ACanvas) {
  ACanvas->Brush()->SetStyle(bsClear);
  TRect client = ClientRect();
  TRect r = client;
  // Paint sets the canvas font anew each time, so the added bold lasts for this painting only.
  if (FBoldFont) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + TFontStyles{fsBold});
  auto drawIt = [&](TRect rect) {
    // Measured as wrapped text, then drawn centred in what is left over.
    TRect measured = rect;
    String text = FCaption;
    ACanvas->TextRect(measured, text, TTextFormat{tfCalcRect, tfWordBreak, tfExpandTabs});
    // Half of the spare room goes on each side: text 60 wide in a rectangle of 100 moves right by
    // 20.
    OffsetRect(&measured, ((rect.right - rect.left) - (measured.right - measured.left)) / 2,
               ((rect.bottom - rect.top) - (measured.bottom - measured.top)) / 2);
    text = FCaption;
    ACanvas->TextRect(measured, text, TTextFormat{tfCenter, tfWordBreak, tfExpandTabs});
  };
  if (!Enabled()) {
    // A white copy one pixel down and right, with grey drawn over it at the normal place, makes
    // the caption look engraved.
    OffsetRect(&r, 1, 1);
    ACanvas->Font()->SetColor(clWhite);
    drawIt(r);
    r = client;
    ACanvas->Font()->SetColor(kGrayText);
  } else if (FMouseDown) {
    // The pressed caption moves by one pixel each way.
    OffsetRect(&r, 1, 1);
  }
  drawIt(r);
  FBoldFont = false;
}

void TsuiCustomButton::PaintFocus(TCanvas* ACanvas) {
  int m = FFocusedRectMargin;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->DrawFocusRect(Rect(m, m, ClientWidth() - m, ClientHeight() - m));
}

void TsuiCustomButton::Paint() {
  TBitmap pic;
  try {
    // The order sets the priority: disabled wins over pressed, and pressed over mouse over.
    if (!Enabled()) GetDisabledPic(&pic);
    else if (FMouseDown) GetMouseDownPic(&pic);
    else if (FMouseIn) GetMouseOnPic(&pic);
    else GetNormalPic(&pic);
  } catch (const std::exception&) {
    pic.SetSize(0, 0);
    // When a theme cannot supply its picture, a blank one of this size takes its place and the
    // button still paints.
    pic.SetSize(74, 21);
  }
  pic.SetTransparent(FPicTransparent);

  int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Everything is drawn here first and copied in one step at the end, so half-drawn states do not
  // show on the screen.
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* c = image.Canvas();
  if (FTransparent) {
    TWinControl* parent = Parent();
    if (parent && parent->ClassNameIs("TTabSheet") && parent->Parent()) {
      // Under a platform tab sheet the sheet's parent shows through.
      HDC dc = c->Handle();
      int saved = SaveDC(dc);
      // Moves the origin by the sheet's own position, so that the image drawn for the sheet lines
      // up with it; RestoreDC takes the shift back.
      OffsetViewportOrgEx(dc, -parent->Left(), -parent->Top(), nullptr);
      DrawParentImage(c, parent);
      RestoreDC(dc, saved);
      // RestoreDC changed the selected objects behind the canvas's back, so the canvas must select
      // its own again.
      c->Refresh();
    } else {
      DrawParentImage(c, this);
    }
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(Rect(0, 0, w, h));
  }
  // The order is fixed: TsuiButton works out the caption's place in PaintPic, and its PaintFocus
  // may ask for a bold caption, both of which PaintText then uses.
  PaintPic(c, &pic);
  if (Focused() && TabStop()) PaintFocus(c);
  // Set after the picture and focus steps, which may have changed the font, so that PaintText
  // starts from the button's own.
  c->SetFont(Font());
  Canvas()->SetFont(Font());
  if (!Trim(FCaption).empty()) PaintText(c);
  Canvas()->CopyRect(ClientRect(), c, ClientRect());
}

void TsuiCustomButton::CreateWnd() {
  TCustomControl::CreateWnd();
  // Until the first focus message arrives, the default button is the one that answers Enter.
  FActive = FDefault;
}

void TsuiCustomButton::OnTimer(TObject* /*Sender*/) {
  // The interval is tested again, since it may have been set to 0 after the timer was started.
  if (FMouseContinuouslyDownInterval > 0 && OnMouseContinuouslyDown) OnMouseContinuouslyDown(this);
}

// May be called when no timer exists, as several handlers do after a press has already ended.
void TsuiCustomButton::FreeTimer() {
  if (FTimer) {
    FTimer->SetEnabled(false);
    FTimer.reset();
  }
}

void TsuiCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    FMouseDown = true;
    // A timer still there from an earlier press is kept, with the interval it was made with.
    if (!FTimer) {
      FTimer = std::make_unique<TTimer>(nullptr);
      // A negative interval would turn into a huge unsigned number; it becomes 0 here and leaves
      // the timer disabled.
      FTimer->SetInterval(static_cast<unsigned>(std::max(FMouseContinuouslyDownInterval, 0)));
      FTimer->SetOnTimer(TNotifyEvent(this, &TsuiCustomButton::OnTimer));
      FTimer->SetEnabled(FMouseContinuouslyDownInterval > 0);
    }
    if (TabStop() && CanFocus() && Enabled() && Visible()) {
      // A window that refuses the focus must not stop the press, so the exception is dropped.
      try {
        SetFocus();
      } catch (const std::exception&) {
      }
    }
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TsuiCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Once the pointer has left the button, the press is given up, and coming back does not restore
  // it.
  if (X < 0 || Y < 0 || X > Width() || Y > Height()) {
    if (FMouseIn || FMouseDown) {
      FMouseIn = false;
      FMouseDown = false;
      Invalidate();
    }
  }
}

void TsuiCustomButton::KeyDown(WORD& Key, TShiftState Shift) {
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused() && Enabled()) {
    // The key only shows the button pressed; the click follows in KeyUp.
    FMouseDown = true;
    Invalidate();
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TsuiCustomButton::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // Needs the pressed state, so a key that went down in another control and is released here does
  // not click.
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused() && FMouseDown && Enabled()) {
    // Cleared before Click, which then skips its own release step.
    FMouseDown = false;
    Invalidate();
    Click();
  }
}

void TsuiCustomButton::Click() {
  // The press ends before any event handler runs, so a handler that opens a window leaves no
  // running timer and no pressed button behind.
  if (FMouseDown) {
    FreeTimer();
    FMouseDown = false;
    Invalidate();
  }
  // The modal result is set before the inherited Click runs the event, so the handler can still
  // change it.
  if (Parent())
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

// Claims the background as erased. Paint covers the whole client area, and erasing it first would
// only flicker.
void TsuiCustomButton::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

void TsuiCustomButton::CMMouseEnter(TMessage& Message) {
  // LParam may name another control that the pointer entered; only 0 or this button counts.
  if (Message.LParam == 0 || Message.LParam == reinterpret_cast<LPARAM>(this)) {
    // In the form designer the button shows no mouse-over state and raises no event.
    if (!ComponentState().Contains(csDesigning)) {
      FMouseIn = true;
      Invalidate();
      if (OnMouseEnter) OnMouseEnter(this);
    }
  }
  TCustomControl::Dispatch(Message);
}

void TsuiCustomButton::CMMouseLeave(TMessage& Message) {
  if (Message.LParam == 0 || Message.LParam == reinterpret_cast<LPARAM>(this)) {
    FMouseIn = false;
    FMouseDown = false;
    FreeTimer();
    Invalidate();
    if (OnMouseExit) OnMouseExit(this);
  }
  TCustomControl::Dispatch(Message);
}

void TsuiCustomButton::CMCancelMode(TMessage& Message) {
  // Something else took over the input, so a press in progress ends without a click.
  FMouseIn = false;
  FMouseDown = false;
  FreeTimer();
  Invalidate();
  TCustomControl::Dispatch(Message);
}

void TsuiCustomButton::CMEnabledChanged(TMessage& Message) {
  // The inherited handling goes first, so the EnabledChanged hook runs after it.
  TCustomControl::Dispatch(Message);
  EnabledChanged();
  Invalidate();
}

void TsuiCustomButton::CMFontChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  FontChanged();
}

void TsuiCustomButton::CMTextChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Takes over text set through the window; when the caption already matches, the setter returns
  // at once.
  SetCaption(GetText());
}

void TsuiCustomButton::CMDialogKey(TWMKey& Message) {
  // Enter belongs to the active button and Escape to the cancel button, both only without Shift,
  // Ctrl or Alt.
  if (((Message.CharCode == VK_RETURN && FActive) || (Message.CharCode == VK_ESCAPE && FCancel)) &&
      ShiftOfKeyData(Message.KeyData).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  // Dispatch takes a plain message, so the key message is repacked and its result copied back.
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

void TsuiCustomButton::CMDialogChar(TWMKey& Message) {
  bool alt = (Message.KeyData & kAltDownBit) || GetKeyState(VK_MENU) < 0;
  if (IsAccel(Message.CharCode, FCaption)) {
    bool focusOnButton = false;
    if (!alt) {
      HWND focus = GetFocus();
      // Buttons of this family answer this message with 1. For the caption "&Save", Alt+S works
      // from anywhere, while S alone works only with the focus on such a button, so typing in an
      // edit field does not click.
      focusOnButton = focus && SendMessage(focus, SUIM_GETBUTTONACCEL, 0, 0) == 1;
    }
    if ((alt || focusOnButton) && Parent() && Parent()->Enabled() && Enabled() && Visible()) {
      Click();
      Message.Result = 1;
      return;
    }
  }
  // 0 leaves the character to the other controls of the form.
  Message.Result = 0;
}

void TsuiCustomButton::CMFocusChanged(TCMFocusChanged& Message) {
  // A focused TsuiButton takes Enter for itself alone. When the focus is on anything else, or on
  // nothing, Enter goes back to the default button.
  if (dynamic_cast<TsuiButton*>(Message.Sender)) FActive = Message.Sender == this;
  else FActive = FDefault;
  Invalidate();
  TMessage m(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Message.Sender));
  TCustomControl::Dispatch(m);
}

void TsuiCustomButton::WMFocusChange(TMessage& Message) {
  // Repainted after the inherited handling, because Paint asks Focused() whether to draw the focus
  // mark.
  TCustomControl::Dispatch(Message);
  Invalidate();
}

void TsuiCustomButton::SUIMGetButtonAccel(TMessage& Message) { Message.Result = 1; }

// ---------------------------------------------------------------------------
// TsuiButton

QUILLA_PUBLISHED(TsuiButton,
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent),
  Property("Cancel", &Self::Cancel, &Self::SetCancel).Default(false),
  Property("Default", &Self::Default, &Self::SetDefault).Default(false),
  Property("ModalResult", &Self::ModalResult, &Self::SetModalResult).Idents(TModalResultTypeInfo()).Default(mrNone),
  Property("FocusedRectMargin", &Self::FocusedRectMargin, &Self::SetFocusedRectMargin).Default(2),
  Property("Glyph", &Self::Glyph, &Self::SetGlyph),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(blGlyphLeft),
  Property("Spacing", &Self::Spacing, &Self::SetSpacing).Default(4),
  Property("MouseContinuouslyDownInterval", &Self::MouseContinuouslyDownInterval,
           &Self::SetMouseContinuouslyDownInterval).Default(100),
  Property("ResHandle", &Self::ResHandle, &Self::SetResHandle).Default(0),
  Property("OnMouseEnter", &Self::OnMouseEnter),
  Property("OnMouseExit", &Self::OnMouseExit),
  Property("OnMouseContinuouslyDown", &Self::OnMouseContinuouslyDown))

TsuiButton::TsuiButton(TComponent* AOwner) : TsuiCustomButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 80, 27);
  // A change made directly to the glyph bitmap, without SetGlyph, repaints the button too.
  FGlyph->OnChange = TNotifyEvent(this, &TsuiButton::GlyphChanged);
  // The style's switches apply from the start, as the style setter does.
  UIStyleChanged();
}

// Detached first, so that the glyph's own destruction cannot call back into a half-destroyed
// button.
TsuiButton::~TsuiButton() { FGlyph->OnChange = TNotifyEvent(); }

void TsuiButton::GlyphChanged(TObject* /*Sender*/) { Invalidate(); }

void TsuiButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  Invalidate();
}

void TsuiButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TsuiButton::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}

void TsuiButton::UIStyleChanged() {
  TsuiUIStyle style;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    // The theme overwrites the transparency and font colour set before, so own values must be set
    // after the style.
    SetTransparent(FFileTheme->GetBool(SKIN2_BUTTONTRANS));
    Font()->SetColor(FFileTheme->GetColor(SKIN2_BUTTONFONTCOLOR));
  } else {
    SetTransparent(GetThemeBool(style, SUI_THEME_BUTTON_TRANSPARENT_BOOL));
    Font()->SetColor(clBlack);
  }
}

void TsuiButton::PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) {
  DrawNinePart(Bitmap, ACanvas, ClientRect(), FPicTransparent);
  if (FGlyph->Empty()) return;

  // Paint sets the font only after this step, so it is needed here for the caption to be measured
  // in the right one.
  ACanvas->Font()->Assign(Font());
  int tw = ACanvas->TextWidth(FCaption), th = ACanvas->TextHeight(FCaption);
  int gw = FGlyph->Width(), gh = FGlyph->Height();
  // A glyph twice as wide as high, such as 32 by 16, holds the enabled and the disabled picture
  // side by side; one half is then the glyph's width.
  bool twoImages = gw == 2 * gh;
  if (twoImages) gw = gh;
  int w = Width(), h = Height(), s = FSpacing;
  int gx = 0, gy = 0;
  switch (FLayout) {
    case blGlyphLeft:
      // Glyph, spacing and caption are centred as one block. With width 80, glyph 16, caption 30
      // and spacing 4, the glyph starts at 15 and the caption at 35, leaving 15 on both sides.
      gx = (w - gw - tw - s) / 2;
      gy = (h - gh) / 2;
      FTextPosX = gx + gw + s;
      FTextPosY = (h - th) / 2;
      break;
    case blGlyphRight:
      // The mirrored case: the same numbers put the glyph at 49 and the caption at 15.
      gx = (w + tw + s - gw) / 2;
      gy = (h - gh) / 2;
      FTextPosX = gx - tw - s;
      FTextPosY = (h - th) / 2;
      break;
    case blGlyphTop:
      gx = (w - gw) / 2;
      gy = (h - th - gh - s) / 2;
      FTextPosX = (w - tw) / 2;
      FTextPosY = gy + gh + s;
      break;
    case blGlyphBottom:
      gx = (w - gw) / 2;
      // With height 60, caption 12, glyph 16 and spacing 4, the glyph starts at 30 and the caption
      // at 14, leaving 14 above and below.
      gy = (h + th + s - gh) / 2;
      FTextPosX = (w - tw) / 2;
      FTextPosY = gy - th - s;
      break;
  }
  // Only the glyph moves here; PaintText adds the same pixel to the caption, so FTextPosX and
  // FTextPosY stay unshifted.
  if (FMouseDown) {
    ++gx;
    ++gy;
  }
  TColor mask = FGlyph->Canvas()->Pixels(0, 0);
  if (twoImages) {
    int index = Enabled() ? 0 : 1;
    TRect src = Rect(index * gw, 0, index * gw + gw, gh);
    TransparentBlt(ACanvas->Handle(), gx, gy, gw, gh, FGlyph->Canvas()->Handle(), src.left, src.top, gw, gh,
                   ColorToRGB(mask));
  } else if (!Enabled()) {
    TBitmap grey;
    // The grey copy keeps the mask colour, so the same mask serves for drawing it.
    MakeGreyed(FGlyph.get(), &grey, mask);
    TransparentBlt(ACanvas->Handle(), gx, gy, gw, gh, grey.Canvas()->Handle(), 0, 0, gw, gh, ColorToRGB(mask));
  } else {
    TransparentBlt(ACanvas->Handle(), gx, gy, gw, gh, FGlyph->Canvas()->Handle(), 0, 0, gw, gh, ColorToRGB(mask));
  }
}

void TsuiButton::PaintText(TCanvas* ACanvas) {
  // PaintPic sets the caption's place only when there is a glyph; without one the base centres the
  // text itself.
  if (FGlyph->Empty()) {
    TsuiCustomButton::PaintText(ACanvas);
    return;
  }
  ACanvas->Brush()->SetStyle(bsClear);
  if (FBoldFont) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + TFontStyles{fsBold});
  int w = Width(), h = Height();
  // Draws on one line without wrapping, bounded by the button's right and bottom edges.
  auto line = [&](int x, int y) { ACanvas->TextRect(Rect(x, y, w, h), x, y, FCaption); };
  if (!Enabled()) {
    ACanvas->Font()->SetColor(clWhite);
    line(FTextPosX + 1, FTextPosY + 1);
    ACanvas->Font()->SetColor(kGrayText);
    line(FTextPosX, FTextPosY);
  } else if (FMouseDown) {
    line(FTextPosX + 1, FTextPosY + 1);
  } else {
    line(FTextPosX, FTextPosY);
  }
  FBoldFont = false;
}

void TsuiButton::PaintFocus(TCanvas* ACanvas) {
  TsuiUIStyle style = EffectiveUIStyle(FFileTheme, FUIStyle);
  // These two built-in styles show the focus by a bold caption instead of a rectangle; PaintText
  // reads the flag later in the same paint and clears it.
  if (FUIStyle != FromThemeFile && (style == MacOS || style == BlueGlass)) {
    FBoldFont = true;
    return;
  }
  TsuiCustomButton::PaintFocus(ACanvas);
}

void TsuiButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TsuiCustomButton::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  SetCaption(action->Caption());
  TCustomImageList* images = action->Images();
  // The action's image fills an empty glyph only, so a glyph already there stays, even when it
  // came from an earlier action.
  if (images && FGlyph->Empty() && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count()) {
    images->GetBitmap(action->ImageIndex(), FGlyph.get());
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiImageButton

QUILLA_PUBLISHED(TsuiImageButton,
  Property("Transparent", &Self::Transparent, &Self::SetTransparent),
  Property("FocusedRectMargin", &Self::FocusedRectMargin, &Self::SetFocusedRectMargin).Default(2),
  Property("PicNormal", &Self::PicNormal, &Self::SetPicNormal),
  Property("PicMouseOn", &Self::PicMouseOn, &Self::SetPicMouseOn),
  Property("PicMouseDown", &Self::PicMouseDown, &Self::SetPicMouseDown),
  Property("PicDisabled", &Self::PicDisabled, &Self::SetPicDisabled),
  Property("Stretch", &Self::Stretch, &Self::SetStretch).Default(false),
  Property("DrawFocused", &Self::DrawFocused, &Self::SetDrawFocused).Default(false),
  Property("UIStyle", &Self::GetUIStyle, &Self::SetImageUIStyle).Stored(false))

TsuiImageButton::TsuiImageButton(TComponent* AOwner)
    : TsuiCustomButton(AOwner),
      FPicNormal(std::make_unique<TPicture>()),
      FPicMouseOn(std::make_unique<TPicture>()),
      FPicMouseDown(std::make_unique<TPicture>()),
      FPicDisabled(std::make_unique<TPicture>()) {}

TsuiImageButton::~TsuiImageButton() = default;

// The shared path of the four picture setters: a new picture may change the automatic size as well
// as the look.
void TsuiImageButton::SetPic(TPicture* Target, TPicture* Value) {
  Target->Assign(Value);
  UpdateAutoSize();
  Invalidate();
}

void TsuiImageButton::SetPicNormal(TPicture* Value) { SetPic(FPicNormal.get(), Value); }
void TsuiImageButton::SetPicMouseOn(TPicture* Value) { SetPic(FPicMouseOn.get(), Value); }
void TsuiImageButton::SetPicMouseDown(TPicture* Value) { SetPic(FPicMouseDown.get(), Value); }
void TsuiImageButton::SetPicDisabled(TPicture* Value) { SetPic(FPicDisabled.get(), Value); }

void TsuiImageButton::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}

void TsuiImageButton::SetDrawFocused(bool Value) {
  FDrawFocused = Value;
  Invalidate();
}

void TsuiImageButton::CopyPic(TPicture* Pic, TBitmap* Bitmap) {
  // A state without its own picture shows the normal one. If that is empty too, Bitmap is left
  // untouched and PaintPic draws nothing.
  TPicture* source = Pic->Graphic() && !Pic->Graphic()->Empty() ? Pic : FPicNormal.get();
  if (!source->Graphic() || source->Graphic()->Empty()) return;
  Bitmap->Assign(source->Graphic());
}

void TsuiImageButton::SetSharedPictures(std::shared_ptr<TBitmap> Normal, std::shared_ptr<TBitmap> MouseOn,
                                        std::shared_ptr<TBitmap> MouseDown) {
  // Ownership is shared, so several buttons can use one set of bitmaps, which lives until its last
  // holder lets go.
  FSharedNormal = std::move(Normal);
  FSharedMouseOn = std::move(MouseOn);
  FSharedMouseDown = std::move(MouseDown);
  Invalidate();
}

// A shared picture is copied only for the paint that asks for it.
void TsuiImageButton::CopyShared(const std::shared_ptr<TBitmap>& Shared, TPicture* Pic, TBitmap* Bitmap) {
  // A shared picture comes first, then the shared normal one, and only then the button's own. A
  // shared normal picture thus hides PicMouseOn and PicMouseDown even where no shared counterpart
  // is given.
  const std::shared_ptr<TBitmap>& source = Shared && !Shared->Empty() ? Shared : FSharedNormal;
  if (source && !source->Empty()) Bitmap->Assign(source.get());
  else CopyPic(Pic, Bitmap);
}

void TsuiImageButton::GetNormalPic(TBitmap* Bitmap) { CopyShared(FSharedNormal, FPicNormal.get(), Bitmap); }
void TsuiImageButton::GetMouseOnPic(TBitmap* Bitmap) { CopyShared(FSharedMouseOn, FPicMouseOn.get(), Bitmap); }
void TsuiImageButton::GetMouseDownPic(TBitmap* Bitmap) { CopyShared(FSharedMouseDown, FPicMouseDown.get(), Bitmap); }
void TsuiImageButton::GetDisabledPic(TBitmap* Bitmap) { CopyPic(FPicDisabled.get(), Bitmap); }

void TsuiImageButton::UpdateAutoSize() {
  // Without a parent or a normal picture the size stays as it is; the other states' pictures do
  // not affect it.
  if (!Parent() || !FAutoSize || !FPicNormal->Graphic() || FPicNormal->Graphic()->Empty()) return;
  SetBounds(Left(), Top(), FPicNormal->Width(), FPicNormal->Height());
}

void TsuiImageButton::PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) {
  if (Bitmap->Empty()) return;
  // Names the top-left colour as the see-through one; whether it is used depends on the
  // transparency that Paint has set on the bitmap.
  Bitmap->SetTransparentColor(Bitmap->Canvas()->Pixels(0, 0));
  if (FStretch) ACanvas->StretchDraw(ClientRect(), Bitmap);
  else ACanvas->Draw(0, 0, Bitmap);
}

void TsuiImageButton::PaintFocus(TCanvas* ACanvas) {
  // The focus rectangle is off unless asked for, so that it does not cut across the picture.
  if (FDrawFocused) TsuiCustomButton::PaintFocus(ACanvas);
}

// ---------------------------------------------------------------------------
// TsuiArrowButton

QUILLA_PUBLISHED(TsuiArrowButton,
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("Arrow", &Self::Arrow, &Self::SetArrow).Default(suiUp))

TsuiArrowButton::TsuiArrowButton(TComponent* AOwner) : TsuiCustomButton(AOwner) { UIStyleChanged(); }

void TsuiArrowButton::SetArrow(TsuiArrowButtonType Value) {
  FArrow = Value;
  Invalidate();
}

void TsuiArrowButton::UIStyleChanged() {
  TsuiUIStyle style;
  // Takes only the transparency from the theme; the arrow itself is drawn in black under every
  // style.
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) SetTransparent(FFileTheme->GetBool(SKIN2_BUTTONTRANS));
  else SetTransparent(GetThemeBool(style, SUI_THEME_BUTTON_TRANSPARENT_BOOL));
}

void TsuiArrowButton::PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) {
  DrawNinePart(Bitmap, ACanvas, ClientRect(), FPicTransparent);
  // The arrow is 6 wide and 3 high, centred. A button of 18 by 15 gives x0 = 6 and y0 = 6, so the
  // up arrow joins (6, 9), (9, 6) and (12, 9).
  int x0 = (Width() - 6) / 2, y0 = (Height() - 3) / 2;
  std::vector<TPoint> points;
  if (FArrow == suiUp) points = {TPoint{x0, y0 + 3}, TPoint{x0 + 3, y0}, TPoint{x0 + 6, y0 + 3}};
  else points = {TPoint{x0, y0}, TPoint{x0 + 3, y0 + 3}, TPoint{x0 + 6, y0}};
  ACanvas->Pen()->SetColor(clBlack);
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(clBlack);
  ACanvas->Polygon(points);
}
