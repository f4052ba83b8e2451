// Drives a window that runs its own modal loop: each step runs on one idle
// pass of the application, in order. A modal window still open when the
// steps have run out is closed with Escape; one that Escape does not close
// fails the test at once, naming its caption, and is closed as if
// cancelled, so that a test fails instead of waiting for ever. Steps not
// yet run are bounded by kWaitLimit from the last one (see
// ModalWaitLimit.h); a step that waits for a condition on the idle passes
// (Until) fails the test, naming it, when it does not hold in kWaitLimit.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../ModalWaitLimit.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

class TIdleScript : public TObject {
 public:
  explicit TIdleScript(std::vector<std::function<void()>> Steps = {}) { Set(std::move(Steps)); }
  ~TIdleScript() override { Detach(); }

  void Attach() {
    Application->OnIdle = TIdleEvent(this, &TIdleScript::Idle);
    Bound();
  }
  void Detach() {
    if (Application && Application->OnIdle == TIdleEvent(this, &TIdleScript::Idle)) Application->OnIdle = TIdleEvent();
    FLimit.reset();
  }
  void Add(std::function<void()> Step) {
    FSteps.push_back({std::move(Step), {}, {}});
    Bound();
  }
  void Set(std::vector<std::function<void()>> Steps) {
    FSteps.clear();
    for (auto& step : Steps) FSteps.push_back({std::move(step), {}, {}});
    FNext = 0;
    FWaitingSince.reset();
    Bound();
  }
  // A step that waits on the idle passes until Holds() (What says what for),
  // then runs Then. Not holding within kWaitLimit, it fails the test naming
  // What, and the steps after it are dropped (the windows left are closed).
  void Until(std::string What, std::function<bool()> Holds, std::function<void()> Then = {}) {
    FSteps.push_back({std::move(Then), std::move(Holds), std::move(What)});
    Bound();
  }
  bool Done() const { return FNext >= FSteps.size(); }
  // Runs the action with the steps on the idle passes of the modal windows
  // it opens, in order; detached again when it returns.
  void Run(TBasicAction* Action, std::vector<std::function<void()>> Steps) {
    Set(std::move(Steps));
    Attach();
    Action->Execute();
    Detach();
  }

 private:
  struct TStep {
    std::function<void()> Run;
    std::function<bool()> Holds;  // none: a plain step
    std::string What;
  };
  // The bound of the steps not yet run, while attached.
  void Bound() {
    if (Application && Application->OnIdle == TIdleEvent(this, &TIdleScript::Idle) && !Done() && !FLimit)
      FLimit = std::make_unique<TModalWaitLimit>("the idle steps of a window");
  }
  void Idle(TObject*, bool& Done) {
    if (FNext < FSteps.size()) {
      TStep& next = FSteps[FNext];
      if (next.Holds) {
        const auto now = std::chrono::steady_clock::now();
        if (!FWaitingSince) FWaitingSince = now;
        if (!next.Holds()) {
          if (now - *FWaitingSince < kWaitLimit) {
            // This wait has a bound of its own, which names what it waits for.
            if (FLimit) FLimit->Progress();
            // Asked again on the next pass, which comes at once; a moment's
            // pause leaves the processor to what is waited for.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Done = false;
            return;
          }
          ADD_FAILURE() << "Waited " << kWaitLimit.count() << " s for " << next.What;
          FNext = FSteps.size();
          FWaitingSince.reset();
          Done = false;
          return;
        }
        FWaitingSince.reset();
      }
      auto step = FSteps[FNext++].Run;
      if (FLimit) FLimit->Progress();
      if (step) step();
      // One more pass after the last step, which looks at the windows it
      // left even when it queued nothing.
      Done = false;
      return;
    }
    Done = true;
    // The steps have run out: what waits now is the windows' Escape below.
    FLimit.reset();
    TCustomForm* form = WaitingModalForm();
    if (!form) {
      FEscaped = nullptr;
      return;
    }
    if (form != FEscaped) {
      FEscaped = form;
      FEscapes = 0;
    }
    ++FEscapes;
    if (FEscapes <= 3) {
      SimulateKey(VK_ESCAPE);
      return;
    }
    ADD_FAILURE() << "A window was left open that Escape does not close: " << form->Caption();
    if (FEscapes > 6) {
      // Its close is refused each time: the test cannot go on.
      std::fprintf(stderr, "The window %s refuses to close; the test ends here\n", form->Caption().c_str());
      std::fflush(stderr);
      std::_Exit(3);
    }
    form->SetModalResult(mrCancel);
  }
  std::vector<TStep> FSteps;
  size_t FNext = 0;
  std::optional<std::chrono::steady_clock::time_point> FWaitingSince;
  std::unique_ptr<TModalWaitLimit> FLimit;
  // The modal window the last Escapes went to, and how many went there.
  TCustomForm* FEscaped = nullptr;
  int FEscapes = 0;
};
