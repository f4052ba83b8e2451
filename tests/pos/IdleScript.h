// Drives a window that runs its own modal loop: each step runs on one idle
// pass of the application, in order. A modal window still open when the
// steps have run out is closed with Escape; one that Escape does not close
// fails the test at once, naming its caption, and is closed as if
// cancelled, so that a test fails instead of waiting for ever.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

// The form whose modal loop runs innermost and waits for its result: the
// one modal form the others' loops left enabled.
inline TCustomForm* WaitingModalForm() {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Modal() && f->ModalResult() == mrNone && f->HandleAllocated() && IsWindowEnabled(f->Handle()))
      return f;
  }
  return nullptr;
}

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
      // One more pass after the last step, which looks at the windows it
      // left even when it queued nothing.
      Done = false;
      return;
    }
    Done = true;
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
  std::vector<std::function<void()>> FSteps;
  size_t FNext = 0;
  // The modal window the last Escapes went to, and how many went there.
  TCustomForm* FEscaped = nullptr;
  int FEscapes = 0;
};
