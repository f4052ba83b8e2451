// Drives a window that runs its own modal loop: each step runs on one idle
// pass of the application, in order. A modal window still open when the
// steps have run out is closed with Escape, so that a test fails instead of
// waiting for ever.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

class TIdleScript : public TObject {
 public:
  explicit TIdleScript(std::vector<std::function<void()>> Steps = {}) : FSteps(std::move(Steps)) {}
  ~TIdleScript() override { Detach(); }

  void Attach() { Application->OnIdle = TIdleEvent(this, &TIdleScript::Idle); }
  void Detach() {
    if (Application && Application->OnIdle == TIdleEvent(this, &TIdleScript::Idle)) Application->OnIdle = TIdleEvent();
  }
  void Add(std::function<void()> Step) { FSteps.push_back(std::move(Step)); }
  void Set(std::vector<std::function<void()>> Steps) {
    FSteps = std::move(Steps);
    FNext = 0;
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
  void Idle(TObject*, bool& Done) {
    if (FNext < FSteps.size()) {
      auto step = FSteps[FNext++];
      step();
      Done = FNext >= FSteps.size();
      return;
    }
    Done = true;
    if (Screen->ActiveForm() && Screen->ActiveForm()->Modal()) SimulateKey(VK_ESCAPE);
  }
  std::vector<std::function<void()>> FSteps;
  size_t FNext = 0;
};
