// How long a test waits for something that should happen: a timer's tick, a
// window, a row, a page, another thread's or process's answer. A wait on a
// condition ends as soon as the condition holds, so the limit costs nothing
// when all is well; it is generous because the suite may run on two loaded
// cores, where a test program can go without the processor for seconds.
// Bounds that a test asserts about the product (a time limit it promises, a
// cancel that must be quick) are not this limit.
#pragma once

#include <chrono>

inline constexpr std::chrono::seconds kWaitLimit{60};
inline constexpr int kWaitLimitMs = static_cast<int>(std::chrono::milliseconds(kWaitLimit).count());

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs Action on a thread of its own unless Over() comes (or the watchdog
// goes) within kWaitLimit: what releases a test that would otherwise wait
// for ever on what it checks (a FIFO, a stopped process), so that it goes
// on to fail.
class TWatchdog {
 public:
  explicit TWatchdog(std::function<void()> Action)
      : FThread([this, Action = std::move(Action)] {
          std::unique_lock l(FLock);
          if (!FChanged.wait_for(l, kWaitLimit, [this] { return FOver; })) Action();
        }) {}
  ~TWatchdog() { Over(); }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;
  void Over() {
    {
      std::lock_guard l(FLock);
      FOver = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FOver = false;
  std::thread FThread;
};
