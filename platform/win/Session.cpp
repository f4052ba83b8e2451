// The end of the desktop session as the system tells it to a process:
// SIGTERM (shutdown, logout) and SIGHUP (the session or terminal went away)
// become the end-of-session message to every top-level window of the thread
// that runs the display, which then ends as it would when the session ends.
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "win/WinInternal.h"

namespace win {

namespace {

int gPipe[2] = {-1, -1};
std::atomic<bool> gPending{false};
std::atomic<bool> gEnding{false};
std::atomic<DWORD> gUiThread{0};

// Only what is safe in a signal handler: one byte into the pipe.
void OnSignal(int) {
  const int saved = errno;
  const char c = 1;
  ssize_t n = write(gPipe[1], &c, 1);
  (void)n;
  errno = saved;
}

// Turns the bytes of the handler into a wake-up of the display thread.
void WatchSignals() {
  for (;;) {
    char c = 0;
    ssize_t n = read(gPipe[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    gPending = true;
    PostThreadMessage(gUiThread, WM_NULL, 0, 0);
  }
}

}  // namespace

void InstallSessionEndSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  gUiThread = GetCurrentThreadId();
  if (pipe(gPipe) != 0) return;
  for (int fd : gPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
  std::thread(WatchSignals).detach();
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void CheckSessionEnd() {
  if (!gPending.load(std::memory_order_relaxed) || GetCurrentThreadId() != gUiThread) return;
  if (!gPending.exchange(false)) return;
  gEnding = true;
  std::vector<HWND> windows;
  for (Wnd* w : Desktop()->children)
    if (w->threadId == gUiThread) windows.push_back(w->hwnd);
  for (HWND h : windows)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, TRUE, 0);
}

bool SessionEnding() { return gEnding; }

void EndSessionNow() {
  gPending = true;
  PostThreadMessage(gUiThread, WM_NULL, 0, 0);
}

}  // namespace win
