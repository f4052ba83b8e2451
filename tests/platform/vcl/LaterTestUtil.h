// Acting inside a modal loop: Later runs its action once, a moment after
// the loop has started, from a timer of the loop's own message pump.
#pragma once

#include <functional>
#include <memory>

#include "vcl/Timer.h"

struct Later : TObject {
  std::function<void()> Action;
  std::unique_ptr<TTimer> Timer;
  explicit Later(std::function<void()> action) : Action(std::move(action)), Timer(std::make_unique<TTimer>(nullptr)) {
    Timer->SetInterval(150);
    Timer->SetOnTimer(TNotifyEvent(this, &Later::Fire));
    Timer->SetEnabled(true);
  }
  void Fire(TObject*) {
    Timer->SetEnabled(false);
    Action();
  }
};
