// The control that shows an edit button on its owner: its painting, the
// pressed part, the held-down state and the auto-repeat of up-down buttons.
#include "classes/TypInfo.h"
#include "gridB/EditButtonsEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/Timer.h"

// Runs an edit button as a speed button with a pressed part: none, upper or whole, or lower. The
// mouse handlers let the base class update its state first and then derive the part from it. A
// left press fires OnDown and may start a timer, whose ticks fire it again until the release stops
// it. Painting combines the style, the pressed part and the owner's active state.
QUILLA_PUBLISHED(TEditButtonControlEh)

QUILLA_PUBLISHED(TSpeedButtonEh,
  Property("Active", &Self::Active, &Self::SetActive).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(ebsDropDownEh))

namespace {
// This interval also marks the first tick: RepeatTimerTick compares the timer with it to know when
// to switch to the shorter one.
constexpr unsigned FirstRepeatInterval = 400;
constexpr unsigned NextRepeatInterval = 100;
}  // namespace

TEditButtonControlEh* TEditButtonEh::CreateButtonControl() {
  // EditControl becomes both owner and parent, so it must be set before this call. The button's
  // style and handlers are not carried over; a caller that needs them has to set them.
  auto* b = new TEditButtonControlEh(EditControl);
  b->SetBounds(0, 0, 10, 17);
  b->SetVisible(true);
  b->SetParent(EditControl);
  return b;
}

TEditButtonControlEh::TEditButtonControlEh(TComponent* AOwner) : TSpeedButton(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetBounds(Left(), Top(), 10, 17);
}

TEditButtonControlEh::~TEditButtonControlEh() = default;

void TEditButtonControlEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  Invalidate();
}

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

void TEditButtonControlEh::SetHeldDown(bool Value) {
  if (FHeldDown == Value) return;
  FHeldDown = Value;
  if (Value) {
    // The order matters: a speed button outside a group cannot stay down, so the group index is
    // set before SetDown.
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    FPressedPart = 1;
  } else {
    // A grouped button refuses to come up while AllowAllUp is false, so that is lifted first, and
    // the group is left last.
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    FPressedPart = 0;
  }
  Invalidate();
}

void TEditButtonControlEh::FireButtonDown(bool TopButton, bool& AutoRepeat) {
  bool handled = false;
  // The handler can change AutoRepeat, which the callers read afterwards; its handled flag is not
  // passed on.
  if (OnDown) OnDown(this, TopButton, AutoRepeat, handled);
}

void TEditButtonControlEh::UpdatePressedPart(int /*X*/, int Y) {
  const int old = FPressedPart;
  if (State() != bsDown && State() != bsExclusive) {
    FPressedPart = 0;
  } else if (FStyle == ebsUpDownEh) {
    const int h = Height(), half = h / 2;
    // The middle belongs to neither half. At height 17, half is 8: rows 0 to 7 are the upper part,
    // rows from 10 the lower, and rows 8 and 9 give 0.
    FPressedPart = Y < half ? 1 : Y > h - half ? 2 : 0;
  } else {
    FPressedPart = 1;
  }
  if (FPressedPart != old) Invalidate();
}

void TEditButtonControlEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  bool autoRepeat = FStyle == ebsUpDownEh;
  // The base class must run first, because UpdatePressedPart reads the state it sets.
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  UpdatePressedPart(X, Y);
  // Remembered apart from FPressedPart, which drops to 0 while the mouse is off the half.
  FPressedAtDown = FPressedPart;
  if (FPressedPart > 0) {
    FireButtonDown(FPressedPart == 1, autoRepeat);
    if (autoRepeat) RestartRepeatTimer(FirstRepeatInterval);
  }
}

void TEditButtonControlEh::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  if (FStyle != ebsUpDownEh || FPressedAtDown == 0 || GetCapture() == nullptr) return;
  // The pressed half lets go while the mouse is off it, and is pressed
  // again when the mouse comes back.
  const int h = Height(), half = h / 2;
  const bool onPressedHalf = X >= 0 && X < Width() && (FPressedAtDown == 1 ? Y < half : Y > h - half);
  // If the upper half of a button 17 high is pressed, moving to row 12 gives 0 and returning to
  // row 5 gives 1 again. Meanwhile the timer runs on, but its ticks fire nothing.
  const int part = onPressedHalf && State() == bsDown ? FPressedAtDown : 0;
  if (part != FPressedPart) {
    FPressedPart = part;
    Invalidate();
  }
}

void TEditButtonControlEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // An up-down button released off its pressed half does not click.
  const bool suppress = FStyle == ebsUpDownEh && (State() != bsDown || FPressedPart == 0);
  // SuppressClick is public and may already be set by the owner, so its former value is restored,
  // also when a click handler throws.
  const bool saved = SuppressClick;
  if (suppress) SuppressClick = true;
  try {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    SuppressClick = saved;
    throw;
  }
  SuppressClick = saved;
  if (Button == mbLeft) FPressedAtDown = 0;
  UpdatePressedPart(X, Y);
  // A button held down for an open drop-down stays drawn as pressed after the mouse is released.
  if (FHeldDown) FPressedPart = 1;
  StopRepeatTimer();
}

void TEditButtonControlEh::Click() {
  if (!SuppressClick) TSpeedButton::Click();
}

void TEditButtonControlEh::RestartRepeatTimer(unsigned Interval) {
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = TNotifyEvent(this, &TEditButtonControlEh::RepeatTimerTick);
  }
  // A timer already running at this interval is left alone, so its current wait is not started
  // over.
  if (FRepeatTimer->Enabled() && FRepeatTimer->Interval() == Interval) return;
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(Interval);
  FRepeatTimer->SetEnabled(true);
}

void TEditButtonControlEh::StopRepeatTimer() {
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TEditButtonControlEh::RepeatTimerTick(TObject*) {
  bool autoRepeat = FStyle == ebsUpDownEh;
  // The timer is not stopped here, so the repeat resumes when the mouse returns to the pressed
  // half.
  if (State() != bsDown || FPressedPart == 0) return;
  // Switches after the first tick: a press at 0 ms repeats at about 400, 500 and 600 ms.
  if (FRepeatTimer->Interval() == FirstRepeatInterval) RestartRepeatTimer(NextRepeatInterval);
  FireButtonDown(FPressedPart == 1, autoRepeat);
  // autoRepeat starts afresh on each tick. An up-down button repeats until its handler clears it;
  // with other styles the handler must set it every time.
  if (!autoRepeat) StopRepeatTimer();
}

void TEditButtonControlEh::Paint() {
  // The glyph style is drawn by the base class, which paints the picture.
  if (FStyle == ebsGlyphEh) {
    TSpeedButton::Paint();
    return;
  }
  TDrawButtonKindEh kind = bkDropDownEh;
  switch (FStyle) {
    case ebsEllipsisEh: kind = bkEllipsisEh; break;
    case ebsUpDownEh: kind = bkUpDownEh; break;
    case ebsPlusEh: kind = bkPlusEh; break;
    case ebsMinusEh: kind = bkMinusEh; break;
    default: break;
  }
  const bool down = State() == bsDown || State() == bsExclusive || FHeldDown;
  // Without a parent the standard button face color stands in for the background.
  const TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
  PaintEditButtonFace(Canvas()->Handle(), ClientRect(), parentColor, kind, down ? FPressedPart : 0, Flat(), FActive,
                      Enabled(), 0);
}
