// A bound on what a test runs inside the windows' own loops: a modal
// window, a message box, the program's main loop. A window that no step
// closes (a refused OK, a dialog the steps never reach, a start that was
// to be refused and opens its login instead) would keep its loop waiting
// for input that never comes; once kWaitLimit has passed, the test fails
// there, naming what it waited for and the window still open, and the
// windows are closed as if cancelled (the main loop asked to end), so that
// the test goes on to its end. A window that still does not close ends the
// test program a second kWaitLimit later, saying why.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WaitLimit.h"
#include "vcl/AppEvnts.h"
#include "vcl/Forms.h"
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

class TModalWaitLimit : public TObject {
 public:
  // Counts from now; What says what the loops run for ("the print dialog's
  // steps"). With Counts, only while it holds (the test's idle helper is
  // still the application's).
  explicit TModalWaitLimit(std::string What, std::function<bool()> Counts = {})
      : FWhat(std::move(What)),
        FCounts(std::move(Counts)),
        FThreadId(GetCurrentThreadId()),
        FDeadline(Clock::now() + kWaitLimit) {
    if (Live().empty()) BoxHook() = SetWindowsHookEx(WH_CALLWNDPROC, BoxIdle, nullptr, FThreadId);
    Live().push_back(this);
    FEvents = new TApplicationEvents(nullptr);
    FEvents->OnIdle = TIdleEvent(this, &TModalWaitLimit::Idle);
    FWaker = std::thread([this] { Wake(); });
  }
  ~TModalWaitLimit() override {
    {
      std::lock_guard l(FLock);
      FEnded = true;
    }
    FChanged.notify_all();
    FWaker.join();
    delete FEvents;
    Live().erase(std::find(Live().begin(), Live().end(), this));
    if (Live().empty()) UnhookWindowsHookEx(BoxHook());
  }
  TModalWaitLimit(const TModalWaitLimit&) = delete;
  TModalWaitLimit& operator=(const TModalWaitLimit&) = delete;

  // Something the test waited for came: the limit counts anew from now.
  void Progress() {
    {
      std::lock_guard l(FLock);
      FDeadline = Clock::now() + kWaitLimit;
    }
    FChanged.notify_all();
  }
  // True once the limit passed (the test has failed for it).
  bool Passed() const { return FPassed; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr const char* kMainLoop = "the program's main loop";
  // The limits that count now, and the one hook that watches the message
  // boxes for them all.
  static std::vector<TModalWaitLimit*>& Live() {
    static std::vector<TModalWaitLimit*> limits;
    return limits;
  }
  static HHOOK& BoxHook() {
    static HHOOK hook = nullptr;
    return hook;
  }
  bool Due() {
    if (FCounts && !FCounts()) return false;
    std::lock_guard l(FLock);
    return Clock::now() >= FDeadline;
  }
  // Fails the test the first time, naming what is still open. The same
  // window still there a second limit later, its close refused each time,
  // ends the test program: the test cannot go on.
  void Fail(const std::string& Open) {
    if (!FPassed) {
      FPassed = true;
      ADD_FAILURE() << "Waited " << kWaitLimit.count() << " s for " << FWhat << "; still open: " << Open;
    }
    if (Open == kMainLoop) return;  // asked to end: nothing refuses that
    if (Open != FLastOpen) {
      FLastOpen = Open;
      FPassedAt = Clock::now();
    }
    if (Clock::now() - FPassedAt < kWaitLimit) return;
    std::fprintf(stderr, "Waited %lld s for %s, and %s does not close; the test ends here\n",
                 static_cast<long long>(2 * kWaitLimit.count()), FWhat.c_str(), Open.c_str());
    std::fflush(stderr);
    std::_Exit(3);
  }
  // On the loops' idle passes: the innermost window waiting is cancelled,
  // or, with none and no modal loop running, the main loop asked to end (an
  // application asked to end cancels every modal window after).
  void Idle(TObject*, bool&) {
    if (!Due()) return;
    TCustomForm* form = WaitingModalForm();
    if (form) {
      Fail("the window " + std::string(form->Caption()));
      form->SetModalResult(mrCancel);
    } else if (Application->ModalLevel() == 0) {
      Fail(kMainLoop);
      Application->Terminate();
    }
  }
  // A message box's loop going idle sends its owner WM_ENTERIDLE.
  static LRESULT BoxIdle(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX)
      for (TModalWaitLimit* limit : Live())
        if (limit->Due()) {
          HWND box = reinterpret_cast<HWND>(call->lParam);
          char text[256] = {};
          GetWindowText(box, text, sizeof text);
          limit->Fail(std::string("the message box ") + text);
          DestroyWindow(box);
          break;
        }
    // Named, the hook lets the ones set before it see the message too.
    return CallNextHookEx(BoxHook(), Code, W, L);
  }
  // Past the deadline the waiting loop is woken again and again (an empty
  // message), so that its idle pass sees the limit.
  void Wake() {
    std::unique_lock l(FLock);
    while (!FEnded) {
      const Clock::time_point due = FDeadline;
      if (FChanged.wait_until(l, due, [&] { return FEnded || FDeadline != due; })) continue;
      while (!FEnded && FDeadline == due) {
        PostThreadMessage(FThreadId, WM_NULL, 0, 0);
        FChanged.wait_for(l, std::chrono::milliseconds(200));
      }
    }
  }

  std::string FWhat;
  std::function<bool()> FCounts;
  DWORD FThreadId;
  std::mutex FLock;
  std::condition_variable FChanged;
  Clock::time_point FDeadline;
  bool FEnded = false;
  bool FPassed = false;
  std::string FLastOpen;  // what was closed last, since FPassedAt
  Clock::time_point FPassedAt;
  TApplicationEvents* FEvents = nullptr;
  std::thread FWaker;
};

// Runs Call (a modal window's run, a dialog's Execute, the program's start)
// under a TModalWaitLimit for What; answers what Call answers.
template <class F>
auto WithinWaitLimit(std::string What, F&& Call) {
  TModalWaitLimit limit(std::move(What));
  return Call();
}

// The bound of a test's idle helper (a struct whose Idle runs the test's
// steps on the idle passes of the windows' loops): Step() at each step it
// runs, and the windows left open are bounded by kWaitLimit from the last
// one, for as long as the helper is the application's OnIdle.
class TIdleStepsBound {
 public:
  template <class T>
  void Step(T* Helper, void (T::*Idle)(TObject*, bool&)) {
    if (FLimit) {
      FLimit->Progress();
      return;
    }
    const TIdleEvent mine(Helper, Idle);
    FLimit = std::make_unique<TModalWaitLimit>("a test's idle steps",
                                               [mine] { return Application && Application->OnIdle == mine; });
  }

 private:
  std::unique_ptr<TModalWaitLimit> FLimit;
};
