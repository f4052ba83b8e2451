// A timer on the UI thread: OnTimer runs every Interval milliseconds while
// Enabled, from the message loop.
#pragma once

#include "vcl/Controls.h"

class TTimer : public TComponent {
  QUILLA_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer;
  TNotifyEvent GetOnTimer() const { return OnTimer; }
  void SetOnTimer(const TNotifyEvent& Value);
  void Loaded() override;

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& Msg);
  HWND FWindowHandle = nullptr;
  unsigned FInterval = 1000;
  bool FEnabled = true;
};
