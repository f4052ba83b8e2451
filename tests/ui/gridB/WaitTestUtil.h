// Running the message loop for a while in real time, for timers (auto
// repeat, pauses) to fire.
#pragma once

#include <chrono>
#include <thread>

#include "../../platform/vcl/StdCtrlsTestUtil.h"

inline void WaitPumping(int Ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpVcl();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
