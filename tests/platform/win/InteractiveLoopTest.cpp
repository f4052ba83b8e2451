// The message loop as the interactive program runs it: the SDL2 presenter
// (on its offscreen driver) waits for device input, and posts, sends and
// timers from the program must still wake it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "WinTestUtil.h"
#include "display/Presenter.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

class InteractiveLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto p = CreateSdlPresenter(640, 480);
    if (p) StartDisplay(std::move(p));
  }
  void SetUp() override {
    if (!DisplayInteractive()) GTEST_SKIP() << "SDL2 has no offscreen video driver here";
    RegisterRecorder();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
};

TEST_F(InteractiveLoop, TheScreenFollowsThePresenter) {
  EXPECT_STREQ(DisplayName(), "sdl2");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST_F(InteractiveLoop, GetMessageWakesForPostsSendsAndTimers) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
  Pump();
  LRESULT sent = 0;
  Handlers()[WM_USER + 1] = [](HWND, WPARAM wp, LPARAM) -> LRESULT { return static_cast<LRESULT>(wp + 1); };
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sent = SendMessage(w, WM_USER + 1, 41, 0);
    PostMessage(w, WM_USER + 2, 0, 0);
  });
  MSG m;
  auto start = std::chrono::steady_clock::now();
  while (GetMessageWithinLimit(m)) {
    DispatchMessage(&m);
    if (m.message == WM_USER + 2) break;
  }
  worker.join();
  EXPECT_EQ(sent, 42);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  SetTimer(w, 1, 15, nullptr);
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_EQ(m.wParam, 1u);
  KillTimer(w, 1);
  // Injected input takes the same path as the devices'.
  Log().clear();
  SimulateClick(50, 50);
  Pump();
  EXPECT_EQ(MessagesOf(w, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ComposeScreen();
}

TEST_F(InteractiveLoop, TheClipboardReachesTheDesktop) {
  SetClipboardText("coupon 5折");
  EXPECT_EQ(GetClipboardText(), "coupon 5折");
}

}  // namespace
