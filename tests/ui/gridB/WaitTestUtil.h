// Running the message loop for a while in real time, for timers (auto
// repeat, pauses) to fire.
#pragma once

#include <chrono>
#include <thread>

#include "../../WaitLimit.h"
#include "../../platform/vcl/StdCtrlsTestUtil.h"

inline void WaitPumping(int Ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpVcl();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the message loop until `Done` holds or the wait limit passes;
// answers whether it holds.
template <class F>
bool PumpUntil(F Done, std::chrono::milliseconds Limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + Limit;
  for (;;) {
    PumpVcl();
    if (Done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
