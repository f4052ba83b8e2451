/*
 * Tests the thread class, its hand-over to the user-interface thread, and the event and
 * critical-section types. Worker sends Recorder methods through Synchronize and blocks until the
 * test thread runs them, so a test has to pump, with Pump or inside WaitFor, before the worker can
 * go on. Recorder keeps the ids of the threads its notes ran on, which shows where the work was
 * done. Recorders are declared before the threads that use them and so outlive them.
 */
#include "classes/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "../../WaitLimit.h"

namespace {

using namespace std::chrono_literals;

// Records on which thread its methods run.
class Recorder : public TObject {
 public:
  // No lock guards this vector: it relies on Note and OnEnd running on the thread that also reads
  // it.
  std::vector<std::thread::id> Ran;
  std::atomic<int> Terminated{0};
  void Note() { Ran.push_back(std::this_thread::get_id()); }
  void Fail() { throw EConvertError("refused"); }
  void OnEnd(TObject*) {
    Ran.push_back(std::this_thread::get_id());
    ++Terminated;
  }
};

class Worker : public TThread {
 public:
  Worker(Recorder* r, bool suspended, int syncs) : TThread(suspended), FRecorder(r), FSyncs(syncs) {}
  // Execute reads this object's members: it must end before they go.
  ~Worker() override {
    // A worker that was not started has nothing to wait for. Terminate comes before WaitFor
    // because Loop would otherwise keep Execute running and the wait would not end.
    if (Started() && !Finished()) {
      Terminate();
      WaitFor();
    }
  }
  std::thread::id WorkerId;
  bool SawRefusal = false;
  std::atomic<bool> Loop{false};

 protected:
  void Execute() override {
    WorkerId = std::this_thread::get_id();
    for (int i = 0; i < FSyncs; ++i) Synchronize(TThreadMethod(FRecorder, &Recorder::Note));
    try {
      // Fail throws on the user-interface thread; the catch below is reached only if Synchronize
      // carries the exception back to this one.
      Synchronize(TThreadMethod(FRecorder, &Recorder::Fail));
    } catch (const EConvertError&) {
      SawRefusal = true;
    }
    while (Loop && !Terminated()) std::this_thread::sleep_for(1ms);
    ReturnValue = 42;
  }

 private:
  Recorder* FRecorder;
  int FSyncs;
};

// The user-interface thread pumps as a message loop does until `done`.
template <class Pred>
void Pump(Pred done) {
  auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done() && std::chrono::steady_clock::now() < until) CheckSynchronize(10);
}

TEST(ThreadTest, SynchronizeRunsOnTheUserInterfaceThreadWhileItPumps) {
  ASSERT_TRUE(InMainThread());
  Recorder rec;
  Worker w(&rec, true, 3);
  w.OnTerminate = TNotifyEvent(&rec, &Recorder::OnEnd);
  EXPECT_TRUE(w.Suspended());
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(w.Finished());  // suspended: nothing ran
  w.Start();
  EXPECT_THROW(w.Start(), EThread);
  Pump([&] { return rec.Terminated > 0; });
  EXPECT_EQ(w.WaitFor(), 42);
  EXPECT_TRUE(w.Finished());
  EXPECT_TRUE(w.SawRefusal);  // the method's exception went back to the worker
  ASSERT_EQ(rec.Ran.size(), 4u);  // three notes and OnTerminate
  for (auto id : rec.Ran) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_NE(w.WorkerId, std::this_thread::get_id());
  EXPECT_NE(w.ThreadID(), MainThreadID);
}

TEST(ThreadTest, WaitForOnTheUserInterfaceThreadKeepsSynchronizing) {
  Recorder rec;
  Worker w(&rec, false, 2);
  w.OnTerminate = TNotifyEvent(&rec, &Recorder::OnEnd);
  // OnTerminate is set first, so the handler is in place before this call; no Start follows, as
  // the worker was not made suspended.
  w.AfterConstruction();
  EXPECT_EQ(w.WaitFor(), 42);  // would deadlock if WaitFor did not pump
  EXPECT_EQ(rec.Ran.size(), 3u);
}

// Wakes counted by the hook the window system registers.
class Waker : public TObject {
 public:
  std::atomic<int> Count{0};
  void Wake(TObject*) { ++Count; }
};

TEST(ThreadTest, HandingOverWakesTheLoop) {
  Waker waker;
  WakeMainThread = TNotifyEvent(&waker, &Waker::Wake);
  Recorder rec;
  Worker w(&rec, true, 1);
  w.Start();
  w.WaitFor();
  // The hook is global and waker is local, so it must be cleared before waker goes.
  WakeMainThread = TNotifyEvent();
  EXPECT_GE(waker.Count.load(), 2);  // the note and the refusal
}

class SelfFreeing : public TThread {
 public:
  // The object deletes itself, so it has to come from new, and its pointer must not be used after
  // Start.
  explicit SelfFreeing(std::atomic<int>* destroyed) : TThread(true), FDestroyed(destroyed) { FreeOnTerminate = true; }
  ~SelfFreeing() override { ++*FDestroyed; }

 protected:
  void Execute() override { std::this_thread::sleep_for(5ms); }

 private:
  std::atomic<int>* FDestroyed;
};

TEST(ThreadTest, AThreadThatFreesItselfRunsOnTerminateFirst) {
  std::atomic<int> destroyed{0};
  Recorder rec;
  auto* t = new SelfFreeing(&destroyed);
  t->OnTerminate = TNotifyEvent(&rec, &Recorder::OnEnd);
  t->Start();
  Pump([&] { return destroyed > 0; });
  EXPECT_EQ(rec.Terminated.load(), 1);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(ThreadTest, DestroyingARunningThreadTerminatesAndWaits) {
  Recorder rec;
  auto w = std::make_unique<Worker>(&rec, true, 0);
  w->Loop = true;
  w->Start();
  std::this_thread::sleep_for(5ms);
  // The user-interface thread has not pumped so far, so the worker can still be blocked in
  // Synchronize for Fail. The destructor's WaitFor has to serve that call before Execute reaches
  // the loop and sees Terminated.
  w.reset();  // must not hang nor crash
  SUCCEED();
}

TEST(ThreadTest, QueueDoesNotWait) {
  class Queuer : public TThread {
   public:
    explicit Queuer(Recorder* r) : TThread(true), FRecorder(r) {}
    void Execute() override { Queue(TThreadMethod(FRecorder, &Recorder::Note)); }
    Recorder* FRecorder;
  };
  Recorder rec;
  Queuer q(&rec);
  q.Start();
  // Without pumping the worker still finishes; the queued note waits.
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (!q.Finished() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(q.Finished()) << "the worker did not finish";
  EXPECT_TRUE(rec.Ran.empty());
  EXPECT_TRUE(CheckSynchronize(100));
  EXPECT_EQ(rec.Ran.size(), 1u);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadTest, CheckSynchronizeBelongsToTheUserInterfaceThread) {
  bool raised = false;
  // The exception is caught inside the lambda because one that leaves a std::thread function ends
  // the program.
  std::thread t([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      raised = true;
    }
  });
  t.join();
  EXPECT_TRUE(raised);
}

TEST(ThreadTest, EventsSignalAndTimeOut) {
  TEvent manual(nullptr, true, false, "");
  EXPECT_EQ(manual.WaitFor(10), wrTimeout);
  std::thread setter([&] {
    std::this_thread::sleep_for(5ms);
    manual.SetEvent();
  });
  EXPECT_EQ(manual.WaitFor(INFINITE), wrSignaled);
  setter.join();
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);  // stays set
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(0), wrTimeout);

  TEvent automatic(nullptr, false, true, "");
  EXPECT_EQ(automatic.WaitFor(0), wrSignaled);
  EXPECT_EQ(automatic.WaitFor(0), wrTimeout);  // reset by the first waiter
}

TEST(ThreadTest, CriticalSectionIsReentrantAndExcludesOthers) {
  TCriticalSection cs;
  cs.Enter();
  cs.Enter();
  std::atomic<bool> other{true};
  // The attempt needs a second thread, as the owner would simply enter again. The flag starts
  // true, so false proves that TryEnter refused.
  std::thread t([&] { other = cs.TryEnter(); });
  t.join();
  EXPECT_FALSE(other);
  cs.Leave();
  cs.Leave();
  long counter = 0;
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int j = 0; j < 10000; ++j) {
        cs.Acquire();
        // A plain long: without the lock, increments from the four threads could be lost and the
        // sum fall short of 4 * 10000.
        ++counter;
        cs.Release();
      }
    });
  for (auto& x : ts) x.join();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
