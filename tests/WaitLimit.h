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

#include <cstdio>
#include <cstdlib>
#include <string>

// A call a test makes that may not return (a library's close, a device's
// read, a server's answer), bounded: should it not return within
// kWaitLimit, the test program ends, failing, and says what it waited for,
// rather than sitting there until the suite's own time limit kills it
// without a word. A thread stuck in a library cannot be taken back, so the
// program ends there.
class TWaitBound {
 public:
  explicit TWaitBound(std::string What)
      : FDog([What = std::move(What)] {
          std::fprintf(stderr, "\nwaited more than %lld s for %s: the test fails\n",
                       static_cast<long long>(kWaitLimit.count()), What.c_str());
          std::fflush(stderr);
          std::_Exit(1);
        }) {}

 private:
  TWatchdog FDog;
};

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// A FIFO made at Path in a file's place (whatever was there removed first),
// as another program could leave one. Should a reader wait on it for longer
// than kWaitLimit, a writer opens it (writing Text) and so ends the wait,
// and the test goes on to fail. Removed at its end.
class TPlantedFifo {
 public:
  explicit TPlantedFifo(std::string Path, std::string Text = {})
      : FPath(std::move(Path)), Made((::unlink(FPath.c_str()), ::mkfifo(FPath.c_str(), 0600) == 0)),
        FWriter([this, Text = std::move(Text)] {
          const int fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd < 0) return;
          (void)!::write(fd, Text.data(), Text.size());
          ::close(fd);
        }) {}
  ~TPlantedFifo() {
    Over();
    ::unlink(FPath.c_str());
  }
  // What waited on it is over: the writer is not needed.
  void Over() { FWriter.Over(); }

 private:
  std::string FPath;

 public:
  const bool Made;

 private:
  TWatchdog FWriter;
};

#include <poll.h>
#include <cerrno>
#include <signal.h>
#include <sys/wait.h>

// Waits for the child process Pid to end, for at most kWaitLimit; one that
// has not ended by then is killed (SIGKILL) and reaped, so that the test
// goes on to fail instead of waiting for ever. Answers whether it ended by
// itself within the limit; Status gets its wait status either way.
inline bool WaitChildWithinLimit(pid_t Pid, int* Status = nullptr) {
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  for (;;) {
    const pid_t ended = ::waitpid(Pid, &status, WNOHANG);
    if (ended == Pid || (ended < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(Pid, SIGKILL);
      while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (Status) *Status = status;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (Status) *Status = status;
  return true;
}

// Waits until Fd can be read, for at most kWaitLimit; false when nothing
// came by then (the reader goes on to fail instead of blocking for ever).
inline bool ReadableWithinLimit(int Fd) {
  pollfd p{Fd, POLLIN, 0};
  int n;
  while ((n = ::poll(&p, 1, kWaitLimitMs)) < 0 && errno == EINTR) {
  }
  return n > 0;
}
