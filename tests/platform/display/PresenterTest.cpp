#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <csignal>
#include <memory>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../WaitLimit.h"

#include "display/Presenter.h"

namespace {

// Sets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Presenter, HeadlessWhenAsked) {
  struct Case {
    const char* mode;
    const char* display;
    const char* screen;
    SIZE size;
  } cases[] = {
      {"headless", ":0", nullptr, {1024, 768}},
      {"headless", nullptr, "800x600", {800, 600}},
      {"headless", nullptr, "0x600", {1024, 768}},
      {"headless", nullptr, "garbage", {1024, 768}},
  };
  for (const Case& c : cases) {
    Env mode("QUILLA_DISPLAY", c.mode), display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", nullptr),
        screen("QUILLA_SCREEN", c.screen), driver("SDL_VIDEODRIVER", nullptr);
    auto p = CreatePresenter();
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->Name(), "headless");
    EXPECT_FALSE(p->Interactive());
    EXPECT_EQ(p->ScreenSize(), c.size) << (c.screen ? c.screen : "-");
  }
}

// A display number no X server listens on.
String DeadDisplay() {
  for (int n = 4321;; ++n)
    if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0) return ":" + std::to_string(n);
}

// Without a display a program must not run on unseen: it would hold the
// database and the single-start lock while nobody sees its window.
TEST(Presenter, NoDisplayIsAFailureThatSaysWhyUnlessHeadlessIsAsked) {
  const String dead = DeadDisplay();
  struct Case {
    const char* mode;
    const char* display;
    const char* says;
  } cases[] = {
      {nullptr, nullptr, "未设置 DISPLAY"},
      {nullptr, dead.c_str(), dead.c_str()},
      {"sdl2", dead.c_str(), dead.c_str()},
  };
  for (const Case& c : cases) {
    Env mode("QUILLA_DISPLAY", c.mode), display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    String failure;
    EXPECT_FALSE(CreatePresenter(&failure)) << (c.display ? c.display : "-");
    EXPECT_NE(failure.find(c.says), String::npos) << failure;
    EXPECT_NE(failure.find("QUILLA_DISPLAY=headless"), String::npos) << failure;
  }
}

// Standard error holds the program's own message alone, one line: nothing
// the display libraries write while they look for a server (a session
// without a runtime folder among them).
TEST(PresenterDeathTest, AProgramWithoutADisplayEndsWithAMessageAndStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const String dead = DeadDisplay();
  struct Case {
    const char* display;
    const char* wayland;
    String says;
  } cases[] = {
      {dead.c_str(), nullptr, "无法打开图形显示（DISPLAY=" + dead},
      {nullptr, "wayland-9", "无法打开图形显示（WAYLAND_DISPLAY=wayland-9"},
  };
  for (const Case& c : cases) {
    Env mode("QUILLA_DISPLAY", nullptr), display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
        driver("SDL_VIDEODRIVER", nullptr), runtime("XDG_RUNTIME_DIR", nullptr), socket("WAYLAND_SOCKET", nullptr);
    EXPECT_EXIT(CreatePresenter(), ::testing::ExitedWithCode(1),
                ::testing::AllOf(::testing::HasSubstr(c.says), ::testing::Truly([](const std::string& err) {
                                   return std::count(err.begin(), err.end(), '\n') == 1 && err.back() == '\n';
                                 })))
        << c.says;
  }
}

TEST(Presenter, HeadlessWaitEndsOnWakeFromAnotherThreadOrOnTimeout) {
  auto p = CreateHeadlessPresenter();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(p->Wait(20));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    p->Wake();
  });
  EXPECT_TRUE(p->Wait(kWaitLimitMs));
  t.join();
  p->Wake();  // a wake before the wait is not lost
  EXPECT_TRUE(p->Wait(0));
}

// An X server of its own for a test: started on a free display, ended at
// will (as a server that goes away) or with the object.
class TOwnXServer {
 public:
  TOwnXServer() {
    int numbered[2];
    if (pipe(numbered) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(numbered[0]);
      // The server writes only to a low descriptor: 3, as a shell gives it.
      dup2(numbered[1], 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "320x240x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numbered[1]);
    // The server writes its display's number, then an end of line, once it
    // takes connections; the pipe stays open until the line is whole, or
    // its write fails and the server ends.
    std::string line;
    char c = 0;
    {
      const TWaitBound bound("Xvfb to take connections");
      while (FPid > 0 && read(numbered[0], &c, 1) == 1 && c != '\n') line += c;
    }
    close(numbered[0]);
    if (c == '\n' && !line.empty()) Display = ":" + line;
  }
  ~TOwnXServer() { End(); }
  void End() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  std::string Display;  // empty when the server did not start

 private:
  pid_t FPid = -1;
};

// The program's window waits for input while the pointer moves over it and
// other threads wake it (a backup's or a print's messages), and its X
// server goes away: the program is told that its display went and goes on
// to close as it does at the end of a session. The display library must not
// end the process on the spot (status 1), as it does when the loss is met on
// a connection of its own that nobody watches.
TEST(SdlPresenterOnX, TheDisplayGoingDuringAWaitIsToldNeverFatal) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  struct TSink : TInputSink {
    void KeyEvent(BYTE, bool, bool) override {}
    void TextEvent(const String&) override {}
    void MouseMoveEvent(int, int) override {}
    void MouseButtonEvent(int, bool, int, int) override {}
    void WheelEvent(int, int, int) override {}
    void ScreenResized(int, int) override {}
    void ExposeEvent() override {}
    void CloseEvent() override {}
    void DisplayLostEvent() override { Lost = true; }
    bool Lost = false;
  };
  // The moment the server goes meets a wake in flight only now and then:
  // a few rounds, each with a server of its own.
  for (int round = 0; round < 6; ++round) {
    TOwnXServer server;
    ASSERT_FALSE(server.Display.empty()) << "Xvfb did not start";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      close(ready[0]);
      setenv("DISPLAY", server.Display.c_str(), 1);
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("WAYLAND_DISPLAY");
      // On one processor the window's thread, woken by the server's end,
      // waits for its turn while the other thread goes on waking it: as on
      // a loaded machine.
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
      sched_setaffinity(0, sizeof one, &one);
      std::unique_ptr<TPresenter> p = CreateSdlPresenter(320, 240);
      if (!p) _exit(3);
      std::atomic<bool> stop{false};
      std::thread waker([&] {
        while (!stop) {
          p->Wake();
          std::this_thread::yield();
        }
      });
      (void)!write(ready[1], "r", 1);
      TSink sink;
      const auto end = std::chrono::steady_clock::now() + kWaitLimit;
      while (!sink.Lost && std::chrono::steady_clock::now() < end) {
        p->Wait(50);
        p->Pump(sink);
      }
      stop = true;
      waker.join();
      // What the program does next touches the display no more.
      _exit(sink.Lost ? 0 : 2);
    }
    close(ready[1]);
    char got = 0;
    {
      const TWaitBound bound("the window to open on " + server.Display);
      ASSERT_EQ(read(ready[0], &got, 1), 1) << "the window did not open on " << server.Display;
    }
    close(ready[0]);
    // The pointer moving over the window all the while: events the window's
    // thread takes in during its waits.
    const pid_t mover = fork();
    ASSERT_GE(mover, 0);
    if (mover == 0) {
      setenv("DISPLAY", server.Display.c_str(), 1);
      execlp("sh", "sh", "-c", "while :; do xdotool mousemove 10 10 mousemove 300 200 >/dev/null 2>&1 || exit; done",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Let the waits and wakes run a moment, at a different point each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    {
      const TWaitBound bound("Xvfb and the pointer's mover to end");
      server.End();
      waitpid(mover, nullptr, 0);
    }
    int status = 0;
    {
      const TWaitBound bound("the program whose display went to end");
      ASSERT_EQ(waitpid(program, &status, 0), program);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": 1 is the library ending the process, 2 a loss never told";
  }
}

}  // namespace

#include "display/SdlKeys.h"

namespace {

TEST(SdlKeys, ScancodesBecomeTheVirtualKeysTheSystemQuotes) {
  struct Case {
    int scancode;  // USB usage number of the key
    BYTE vk;
    bool extended;
  } cases[] = {
      {4, 'A', false},    {29, 'Z', false},   {30, '1', false},   {39, '0', false},   {58, 112, false},  // F1
      {66, 120, false},   {69, 123, false},   {40, 13, false},    {41, 27, false},    {42, 8, false},
      {43, 9, false},     {44, 32, false},    {76, 46, true},     {73, 45, true},     {74, 36, true},
      {77, 35, true},     {75, 33, true},     {78, 34, true},     {80, 37, true},     {82, 38, true},
      {79, 39, true},     {81, 40, true},     {85, 106, false},   {87, 107, false},   {86, 109, false},
      {84, 111, true},    {89, 97, false},    {98, 96, false},    {99, 110, false},   {88, 13, true},
      {225, 16, false},   {229, 16, false},   {224, 17, false},   {228, 17, true},    {226, 18, false},
      {52, 222, false},   {51, 186, false},   {57, 20, false},    {83, 144, true},    {200, 0, false},
  };
  for (const Case& c : cases) {
    bool extended = !c.extended;
    EXPECT_EQ(SdlScancodeToVirtualKey(c.scancode, &extended), c.vk) << c.scancode;
    if (c.vk) {
      EXPECT_EQ(extended, c.extended) << c.scancode;
    }
  }
}

TEST(SdlPresenter, OpensPresentsAndWakesWithAnOffscreenDriver) {
  Env driver("SDL_VIDEODRIVER", "dummy");
  auto p = CreateSdlPresenter(320, 240);
  if (!p) GTEST_SKIP() << "SDL2 has no offscreen video driver here";
  EXPECT_STREQ(p->Name(), "sdl2");
  EXPECT_TRUE(p->Interactive());
  EXPECT_EQ(p->ScreenSize(), (SIZE{320, 240}));
  std::vector<std::uint32_t> pixels(320 * 240, 0xFF336699u);
  TScreenImage img;
  img.pixels = pixels.data();
  img.stride = 320 * 4;
  img.width = 320;
  img.height = 240;
  p->Present(img, {RECT{0, 0, 320, 240}, RECT{10, 10, 20, 20}});
  std::thread t([&] { p->Wake(); });
  t.join();
  EXPECT_TRUE(p->Wait(kWaitLimitMs));
}

}  // namespace
