// A test whose program runs with its clock set: the test runs again in a
// child process with libfaketime preloaded, whose clock the test then sets
// and resets as it goes (the times the system writes on files stay the
// real ones, as they do when only the program's clock is wrong):
//
//   TEST_F(Suite, Name) {
//     if (!UnderFakeClock()) return RunUnderFakeClock("+1d");
//     ... the test, SetFakeClock("-4y") and SetFakeClock("+0") as it goes
//   }
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimit.h"

inline constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Whether this process runs under the set clock (the child).
inline bool UnderFakeClock() { return std::getenv("QUILLA_FAKE_CLOCK") != nullptr; }

// Sets this process's clock (in the child): libfaketime's offsets from the
// real time ("+1d", "-4y", "+0") or a moment ("@2031-06-15 10:00:00").
inline void SetFakeClock(const std::string& Clock) { ::setenv("FAKETIME", Clock.c_str(), 1); }

// Runs the current test again in a child whose clock starts at Clock, and
// fails the test when the child fails, or has not ended within Rounds wait
// limits (it is then killed).
inline void RunUnderFakeClock(const std::string& Clock, int Rounds = 3) {
  ASSERT_EQ(::access(kFakeTimeLibrary, R_OK), 0) << "libfaketime is not installed (scripts/setup.sh installs it)";
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0 &&
        std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
      env.push_back(*e);
  for (const std::string& set : {std::string("LD_PRELOAD=") + kFakeTimeLibrary, "FAKETIME=" + Clock,
                                 std::string("FAKETIME_NO_CACHE=1"), std::string("DONT_FAKE_MONOTONIC=1"),
                                 std::string("QUILLA_FAKE_CLOCK=1")})
    env.push_back(set);
  // Under the address checker, its runtime refuses to start behind the
  // preloaded clock library unless told not to check the order; the
  // clock library only answers the time.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
#if defined(__SANITIZE_ADDRESS__)
  asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
#endif
  if (!asan.empty()) env.push_back("ASAN_OPTIONS=" + asan);
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", arg = filter;
  argv = {self.data(), arg.data(), nullptr};
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(exe, argv.data(), envp.data());
    ::_exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + Rounds * kWaitLimit;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the test under the clock " << Clock << " did not end within " << Rounds << " wait limits";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test under the clock " << Clock << " failed (its output is above), status " << status;
}
