// TTimer: a window timer on a hidden window of its own.
#include "vcl/Timer.h"

#include "vcl/Forms.h"

QUILLA_PUBLISHED(TTimer,
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("Interval", &Self::Interval, &Self::SetInterval).Default(1000),
  Property("OnTimer", &Self::GetOnTimer, &Self::SetOnTimer))

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  FEnabled = false;
  if (FWindowHandle) {
    KillTimer(FWindowHandle, 1);
    DeallocateHWnd(FWindowHandle);
  }
}

// Stops the running timer and starts it afresh from the current fields, so a changed interval
// counts from zero. While loading it only stops; Loaded calls it again once the properties are
// read.
void TTimer::UpdateTimer() {
  if (FWindowHandle) KillTimer(FWindowHandle, 1);
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
  // OnTimer is a public field: a handler assigned directly still gets its ticks.
  if (FInterval == 0 || !FEnabled) return;
  // The hidden window is made at the first start and kept across later stops, until the
  // destructor.
  if (!FWindowHandle) FWindowHandle = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
  if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOSError("Not enough timers available");
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  OnTimer = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  // A WM_TIMER already queued when the timer was stopped can still arrive, so FEnabled is tested
  // again here.
  if (FEnabled) OnTimer(this);
}

void TTimer::WndProc(TMessage& Msg) {
  if (Msg.Msg == WM_TIMER) {
    // An exception from the handler must not leave the window procedure; it is reported and the
    // timer keeps ticking.
    try {
      Timer();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
    return;
  }
  Msg.Result = DefWindowProc(FWindowHandle, Msg.Msg, Msg.WParam, Msg.LParam);
}
