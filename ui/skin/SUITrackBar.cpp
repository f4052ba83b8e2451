/*
 * Draws a slider over a picture groove and turns mouse, paging and key input into an integer
 * position within a range. Rebuild refreshes the pictures, fits the control's thickness to them
 * and places the slider, and it runs after style, orientation, bar picture or size changes.
 * Setters, keys and paging pass through UpdateSlider, which moves the slider child and raises
 * OnChange; dragging does the same work inside MouseMove. SliderPos and ValueAt convert between
 * position and pixels in opposite directions, so a change to one needs the matching change in the
 * other.
 */
#include "SUITrackBar.h"

#include <algorithm>
#include <cmath>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"

// ---------------------------------------------------------------------------
// TsuiTrackBar

QUILLA_PUBLISHED(TsuiTrackBar,
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("Max", &Self::Max, &Self::SetMax).Default(10),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("PageSize", &Self::PageSize, &Self::SetPageSize).Default(2),
  Property("LineSize", &Self::LineSize, &Self::SetLineSize).Default(1),
  Property("Frequency", &Self::Frequency, &Self::SetFrequency).Default(1),
  Property("ShowTick", &Self::ShowTick, &Self::SetShowTick).Default(true),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(suiHorizontal),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("BarImage", &Self::BarImage, &Self::SetBarImage),
  Property("SliderImage", &Self::SliderImage, &Self::SetSliderImage),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("OnChange", &Self::OnChange))

TsuiTrackBar::TsuiTrackBar(TComponent* AOwner)
    : TCustomPanel(AOwner), FBarImage(std::make_shared<TBitmap>()), FGroove(std::make_unique<TBitmap>()) {
  FControlStyle.Exclude(csAcceptsControls);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  FSlider = new TsuiImagePanel(this);
  FSlider->SetParent(this);
  FSlider->OnMouseDown = TMouseEvent(this, &TsuiTrackBar::SliderMouseDown);
  FSlider->OnMouseUp = TMouseEvent(this, &TsuiTrackBar::SliderMouseUp);
  SetParentColor(true);
  SetTabStop(true);
  FUIStyle = GetOwnerUIStyle(AOwner);
  SetBounds(Left(), Top(), 150, 25);
  Rebuild();
}

// Stops the paging timer first, so it cannot call back while the members are being destroyed.
TsuiTrackBar::~TsuiTrackBar() {
  if (FTimer) FTimer->SetEnabled(false);
}

// The newest bound wins: it pushes the other bound and the position along. With 0..10 and position
// 4, setting Min to 20 gives 20..20 and position 20, and OnChange is raised.
void TsuiTrackBar::SetMin(int Value) {
  FMin = Value;
  if (FMax < FMin) FMax = FMin;
  FPosition = std::clamp(FPosition, FMin, FMax);
  UpdateSlider();
}

void TsuiTrackBar::SetMax(int Value) {
  FMax = Value;
  if (FMin > FMax) FMin = FMax;
  FPosition = std::clamp(FPosition, FMin, FMax);
  UpdateSlider();
}

void TsuiTrackBar::SetPosition(int Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  UpdateSlider();
}

// A value outside 0..FMax is ignored without an error. The check uses the maximum at the time of
// the call, so lowering Max later does not trim the page size.
void TsuiTrackBar::SetPageSize(int Value) {
  if (Value < 0 || Value > FMax) return;
  FPageSize = Value;
}

void TsuiTrackBar::SetLineSize(int Value) {
  if (Value < 0 || Value > FMax) return;
  FLineSize = Value;
}

void TsuiTrackBar::SetFrequency(int Value) {
  FFrequency = Value;
  Invalidate();
}

void TsuiTrackBar::SetShowTick(bool Value) {
  FShowTick = Value;
  Invalidate();
}

void TsuiTrackBar::SetOrientation(TsuiProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Turning the bar swaps its sides, so 150x25 becomes 25x150. While loading, the stored bounds
  // are left alone.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  Rebuild();
}

void TsuiTrackBar::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = EffectiveUIStyle(FFileTheme, FUIStyle);
  // Transparency is switched on here but not switched back when another style is chosen later.
  if (style == MacOS && !PicturesFromOwner()) FTransparent = true;
  Rebuild();
}

void TsuiTrackBar::SetFileTheme(TsuiFileTheme* Value) {
  // The free notification follows the pointer, so that Notification can clear FFileTheme when the
  // theme is destroyed first.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiTrackBar::SetBarImage(TBitmap* Value) {
  // The copy goes into a new bitmap because the current FBarImage may be shared with other
  // controls of the file theme; assigning into it would change their grooves too.
  auto own = std::make_shared<TBitmap>();
  own->Assign(Value);
  FBarImage = std::move(own);
  Rebuild();
}

void TsuiTrackBar::SetSliderImage(TPicture* Value) {
  FSlider->SetPicture(Value);
  Invalidate();
}

void TsuiTrackBar::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TsuiTrackBar::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // The pointer is cleared before anything else runs, so the restyle below cannot reach the dying
  // theme and falls back to a built-in style.
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

// Fills FBarImage and the slider's picture from the file theme or the built-in style, then sizes
// the slider to its picture. It does nothing when PicturesFromOwner says the pictures are supplied
// elsewhere.
void TsuiTrackBar::BuildPictures() {
  if (PicturesFromOwner()) return;
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    // The skin's pictures, the slider on the form's colour, made once for
    // every control of the file theme and shared.
    if (auto bar = FFileTheme->SharedPicture(SKIN2_TRACKBAR, 0, 0, pfDevice, false)) FBarImage = std::move(bar);
    const TColor trans = FFileTheme->GetColor(SKIN2_TRANSCOLOR), form = FFileTheme->GetColor(SKIN2_FORMCOLOR);
    auto shared = FFileTheme->SharedFinished(
        FOrientation == suiHorizontal ? SKIN2_TRACKBARSLIDER : SKIN2_TRACKBARVSLIDER, kSliderOnFormColor,
        [trans, form](TBitmap* b) {
          ReplaceColor(b, trans, form);
          b->SetTransparentColor(SUI_TRANSPARENT_COLOR);
        });
    // Without a shared picture an empty bitmap stands in, which leaves the slider with no size
    // instead of dereferencing null.
    TsuiSharedBitmap picture(shared ? shared : std::make_shared<TBitmap>());
    picture.SetTransparent(SliderTransparent());
    FSlider->Picture()->SetGraphic(&picture);
    FSlider->SetTransparent(SliderTransparent());
    FSlider->SetBounds(FSlider->Left(), FSlider->Top(), picture.Width(), picture.Height());
    BuildGroove();
    return;
  }
  FBarImage = std::make_shared<TBitmap>();  // its own: the one shown before may be shared
  TBitmap slider;
  GetThemeBitmap(style, SUI_THEME_TRACKBAR_BAR, FBarImage.get());
  GetThemeBitmap(style, FOrientation == suiHorizontal ? SUI_THEME_TRACKBAR_SLIDER : SUI_THEME_TRACKBAR_SLIDER_V,
                 &slider);
  BuildGroove();
  slider.SetTransparent(SliderTransparent());
  if (SliderTransparent()) slider.SetTransparentColor(SUI_TRANSPARENT_COLOR);
  FSlider->Picture()->SetBitmap(&slider);
  FSlider->SetTransparent(SliderTransparent());
  FSlider->SetBounds(FSlider->Left(), FSlider->Top(), slider.Width(), slider.Height());
}

// Composes the groove lying down at the bar's full length and then turns it for a vertical bar.
// FBarImage's height is therefore the groove's thickness in both orientations: a bar 150 long with
// a picture 8 high gives 150x8, turned into 8x150. An empty bar picture or a zero length leaves
// the groove empty, and Paint skips it.
void TsuiTrackBar::BuildGroove() {
  int length = FOrientation == suiHorizontal ? Width() : Height();
  FGroove->SetSize(0, 0);
  if (length > 0 && !FBarImage->Empty()) {
    FGroove->SetSize(length, FBarImage->Height());
    TCanvas* c = FGroove->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(Rect(0, 0, length, FBarImage->Height()));
    DrawThreePartOnColor(FBarImage.get(), c, Rect(0, 0, length, FBarImage->Height()), true, Color(), false);
    if (FOrientation == suiVertical) RotateBitmapLeft(FGroove.get());
  }
}

// Changes just the side across the track, to the larger of bar picture and slider. The length
// stays as it was, so the groove already built still fits.
void TsuiTrackBar::FitSize() {
  int barHeight = FBarImage->Height();
  if (FOrientation == suiHorizontal)
    SetBounds(Left(), Top(), Width(), std::max(barHeight, FSlider->Height()));
  else
    SetBounds(Left(), Top(), std::max(barHeight, FSlider->Width()), Height());
}

void TsuiTrackBar::Rebuild() {
  // FitSize can cause a Resize, which calls back here; the flag stops that recursion.
  if (FRebuilding) return;
  FRebuilding = true;
  try {
    BuildPictures();
    FitSize();
    UpdateSlider();
  } catch (...) {
    // The flag must be cleared on failure as well, or later rebuilds would return at once.
    FRebuilding = false;
    throw;
  }
  FRebuilding = false;
  Invalidate();
}

void TsuiTrackBar::Resize() {
  TCustomPanel::Resize();
  Rebuild();
}

// Maps the position to the slider's top-left corner; the travel is the bar's length less the
// slider's. For width 150, slider width 10, range 0..10 and position 3, x is 3 * 140 / 10 = 42. An
// empty range puts the slider at the start and avoids dividing by zero.
TPoint TsuiTrackBar::SliderPos() const {
  const int sw = FSlider->Width(), sh = FSlider->Height();
  if (FOrientation == suiHorizontal) {
    int y = std::max(Height() - sh, 0) / 2;
    int x = FMax == FMin ? 0 : (FPosition - FMin) * (Width() - sw) / (FMax - FMin);
    return TPoint{x, y};
  }
  int x = std::max(Width() - sw, 0) / 2;
  int y = FMax == FMin ? 0 : (FPosition - FMin) * (Height() - sh) / (FMax - FMin);
  return TPoint{x, y};
}

// The inverse of SliderPos, less the point where the slider was grabbed. With a travel of 140,
// range 0..10 and a grab offset of 4, coordinate 46 gives 42 * 10 / 140 = 3. The result is not
// clamped, so a mouse beyond the ends yields values outside the range and callers must limit them.
int TsuiTrackBar::ValueAt(int C) const {
  int length = FOrientation == suiHorizontal ? Width() - FSlider->Width() : Height() - FSlider->Height();
  if (length == 0) return 0;
  double v = static_cast<double>(C - FGrabOffset) * (FMax - FMin) / length;
  return FMin + static_cast<int>(std::nearbyint(v));
}

void TsuiTrackBar::UpdateSlider() {
  TPoint p = SliderPos();
  FSlider->SetBounds(p.x, p.y, FSlider->Width(), FSlider->Height());
  Invalidate();
  // FLastPosition holds the position last reported, so rebuilding or setting the same value raises
  // no event. It is updated before the call, so a handler that sets the position again compares
  // against the right value.
  if (FPosition != FLastPosition) {
    FLastPosition = FPosition;
    if (OnChange) OnChange(this);
  }
}

void TsuiTrackBar::DrawTicks(TCanvas* ACanvas) {
  if (FMin == FMax) return;
  ACanvas->Pen()->SetColor(clBlack);
  ACanvas->Pen()->SetStyle(psSolid);
  auto tick = [&](int v) {
    if (FOrientation == suiHorizontal) {
      // Half the slider's width is added so that a tick lies under the slider's middle when it
      // stands at that value.
      int x = (Width() - FSlider->Width()) * (v - FMin) / (FMax - FMin) + FSlider->Width() / 2;
      ACanvas->MoveTo(x, Height() - 3);
      ACanvas->LineTo(x, Height());
    } else {
      int y = (Height() - FSlider->Height()) * (v - FMin) / (FMax - FMin) + FSlider->Height() / 2;
      ACanvas->MoveTo(0, y);
      ACanvas->LineTo(3, y);
      ACanvas->MoveTo(Width() - 3, y);
      ACanvas->LineTo(Width(), y);
    }
  };
  // A frequency of zero or less would keep the loop from ending, so the step is at least 1. The
  // maximum gets its own tick even off the step: 0..10 with frequency 3 marks 0, 3, 6, 9 and 10.
  int step = std::max(FFrequency, 1);
  for (int v = FMin; v < FMax; v += step) tick(v);
  tick(FMax);
}

void TsuiTrackBar::Paint() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Everything is composed off screen and copied over in one go, which avoids flicker, since
  // WMEraseBkgnd suppresses the separate background erase.
  TBitmap image;
  image.SetSize(w, h);
  TCanvas* c = image.Canvas();
  if (FTransparent) {
    DrawParentImage(c, this);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(Rect(0, 0, w, h));
  }
  if (!FGroove->Empty()) {
    if (FOrientation == suiHorizontal) c->Draw(0, (h - FBarImage->Height()) / 2, FGroove.get());
    else c->Draw((w - FBarImage->Height()) / 2, 0, FGroove.get());
  }
  if (HandleAllocated() && Focused() && TabStop()) {
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(Rect(0, 0, w, h));
  }
  if (FShowTick) DrawTicks(c);
  Canvas()->CopyRect(Rect(0, 0, w, h), c, Rect(0, 0, w, h));
}

// Taking focus is optional for a mouse press, so a failing SetFocus is swallowed and the press
// carries on.
void TsuiTrackBar::TakeFocus() {
  if (!WantFocus() || !Enabled() || !CanFocus()) return;
  try {
    SetFocus();
  } catch (const std::exception&) {
  }
}

// Moves one step towards the coordinate without passing the value under it, so repeated paging
// comes to rest at the mouse. From position 2 with step 2 and value 3 under the mouse, the result
// is min(4, 3) = 3. The side is judged from the slider's leading edge.
void TsuiTrackBar::StepToward(int C, int Step) {
  int edge = FOrientation == suiHorizontal ? FSlider->Left() : FSlider->Top();
  if (C > edge) SetPosition(std::min(FPosition + Step, ValueAt(C)));
  else if (C < edge) SetPosition(std::max(FPosition - Step, ValueAt(C)));
}

void TsuiTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  StepToward(Along(X, Y), FPageSize);
  // The first page step has already been made; the timer repeats it every 100 ms until the button
  // is released or the mouse is seen outside the bar.
  if (!FTimer) {
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer(TNotifyEvent(this, &TsuiTrackBar::PageTimerFired));
    FTimer->SetEnabled(true);
  }
  TakeFocus();
}

void TsuiTrackBar::PageTimerFired(TObject* /*Sender*/) {
  if (!HandleAllocated()) return;
  // A mouse held still sends no move messages, so the cursor position is read afresh on each tick.
  POINT p{};
  GetCursorPos(&p);
  TPoint c = ScreenToClient(TPoint{p.x, p.y});
  StepToward(Along(c.x, c.y), FOrientation == suiHorizontal ? 3 * FPageSize : FPageSize);
}

void TsuiTrackBar::SliderMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft) return;
  // X and Y are relative to the slider here. Keeping the grabbed point lets the drag continue
  // without the slider jumping to the mouse.
  FGrabOffset = Along(X, Y);
  FDragging = true;
  TakeFocus();
  // Capture goes to the bar, so the following moves reach MouseMove in the bar's coordinates, even
  // outside it.
  SetCaptureControl(this);
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X + FSlider->Left(), Y + FSlider->Top());
}

void TsuiTrackBar::SliderMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int X, int Y) {
  MouseUp(Button, Shift, X + FSlider->Left(), Y + FSlider->Top());
}

void TsuiTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (FDragging) {
    int value = std::clamp(ValueAt(Along(X, Y)), FMin, FMax);
    bool changed = value != FPosition;
    // The position is set directly, already clamped, and the slider snaps to whole values.
    // FLastPosition is kept in step below so that a later UpdateSlider does not report the same
    // change twice.
    FPosition = value;
    TPoint p = SliderPos();
    FSlider->SetBounds(p.x, p.y, FSlider->Width(), FSlider->Height());
    if (changed) {
      FLastPosition = FPosition;
      if (OnChange) OnChange(this);
    }
  } else if ((X < 0 || Y < 0 || X > Width() || Y > Height()) && FTimer) {
    FTimer.reset();
  }
}

void TsuiTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Paging and dragging both end here, before the base class handles the release, and the slider's
  // own release is forwarded here too.
  FTimer.reset();
  FDragging = false;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  TCustomPanel::MouseUp(Button, Shift, X, Y);
}

void TsuiTrackBar::KeyDown(WORD& Key, TShiftState Shift) {
  // The base class receives Key by reference first, so a key it changes is the one acted on below.
  // Steps past either end are clamped by SetPosition.
  TCustomPanel::KeyDown(Key, Shift);
  switch (Key) {
    case VK_PRIOR: SetPosition(FPosition - FPageSize); break;
    case VK_NEXT: SetPosition(FPosition + FPageSize); break;
    case VK_END: SetPosition(FMax); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + FLineSize); break;
    default: break;
  }
}

// Reports the background as erased, because Paint covers the whole client area itself.
void TsuiTrackBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Asks for the arrow keys, which a dialog would otherwise use to move between controls.
void TsuiTrackBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TsuiTrackBar::WMFocusChange(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  // The focus rectangle is part of Paint, so gaining or losing focus needs a repaint.
  Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiScrollTrackBar

QUILLA_PUBLISHED(TsuiScrollTrackBar)

TsuiScrollTrackBar::TsuiScrollTrackBar(TComponent* AOwner) : TsuiTrackBar(AOwner) {
  // Paint tests TabStop as well as focus, so this also turns off the focus rectangle.
  SetTabStop(false);
  FSlider->SetTabStop(false);
  // The base built a groove before this variant existed; the scroll bar
  // gives the track its pictures instead.
  FBarImage->SetSize(0, 0);
  // Paint draws no groove while this is empty, and an empty bar picture keeps BuildGroove from
  // making one.
  FGroove->SetSize(0, 0);
}
