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
