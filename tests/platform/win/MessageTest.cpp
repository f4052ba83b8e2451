/*
 * Drives the window message machinery with windows of the "Recorder" class, whose procedure logs
 * what reaches it, and compares that log with the expected order. A test typically drains the
 * queue with Pump, clears the log, posts, sends or simulates input, pumps again and reads the
 * result through MessagesOf or Log. Handlers lets a test supply its own answer to one message.
 * Hook, timer and subclass procedures are plain functions without captures, so they report through
 * variables at namespace scope, which the test using them resets first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../../WaitLimit.h"

#include "WinTestUtil.h"
#include "win/Simulate.h"

namespace {

// Cleaning up before as well as after keeps windows left by tests outside this fixture from
// disturbing a test here. Lambdas put into Handlers capture locals by reference, so they must not
// be called once their test has returned.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
  // The default style makes the window visible, as the tests of focus and keyboard input need.
  // Tests that pass WS_OVERLAPPEDWINDOW alone keep the window hidden, which keeps activation and
  // paint messages out of the log.
  HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 10, int y = 10) {
    return CreateWindowEx(0, "Recorder", "w", style, x, y, 200, 150, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(MessageTest, SentMessagesRunAtOncePostedOnesInOrderWhenPumped) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  Log().clear();
  PostMessage(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(SendMessage(w, WM_USER + 2, 0, 0), 0);
  PostMessage(w, WM_USER + 3, 0, 0);
  // The first post is older than the send, yet it still waits in the queue, because a send on the
  // window's own thread calls the procedure directly.
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 2}));
  Pump();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 3}));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
  HWND a = MakeWindow(WS_OVERLAPPEDWINDOW);
  HWND b = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_KEYDOWN, 'A', 1);
  PostMessage(a, WM_USER + 2, 2, 0);
  MSG m;
  // The key filter passes over the older post to `a`, and PM_NOREMOVE leaves the key queued for
  // the last check of this test.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_EQ(m.message, WM_KEYDOWN);
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessage(&m, a, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // Both posts to `a` are gone by now, and the key belongs to `b`, so the window filter hides it.
  EXPECT_FALSE(PeekMessage(&m, a, WM_USER, WM_USER + 10, PM_REMOVE));
  // The key stayed in the queue.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
}

TEST_F(MessageTest, QuitEndsGetMessageAfterPendingPostsWithItsCode) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  // Quitting sets a state of the thread instead of queuing a message, so WM_QUIT is produced only
  // when no posted message is left. The WM_USER posted afterwards therefore still comes out first.
  PostQuitMessage(7);
  PostMessage(w, WM_USER, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessageTest, PostingToADestroyedWindowFailsAndItsQueuedMessagesAreDropped) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  PostMessage(w, WM_USER, 0, 0);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
  // Destruction sends messages of its own, so the log is emptied here; anything found after
  // pumping would be the stale post delivered late.
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(w).empty());
}

TEST_F(MessageTest, RegisteredMessagesAreStableAndCaseInsensitive) {
  UINT a = RegisterWindowMessage("IPEXPANDBUTTONDROPDOWN");
  // Registered messages are numbered from 0xC000 to 0xFFFF, above the WM_USER and WM_APP ranges,
  // and 0 reports failure.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("ipexpandbuttondropdown"), a);
  EXPECT_NE(RegisterWindowMessage("Another"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WNDPROC oldProc = nullptr;
int subclassCalls = 0;
// Answers one message itself and forwards the rest, so a 42 or a missing log entry shows which
// procedure ran. `oldProc` must hold the previous procedure before anything is forwarded.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++subclassCalls;
  if (msg == WM_USER + 5) return 42;
  return CallWindowProc(oldProc, hwnd, msg, wParam, lParam);
}

TEST_F(MessageTest, SubclassingReplacesAndRestoresTheWindowProcedure) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(oldProc, RecorderProc);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
  // Reset after the procedure is installed, so only the two sends below are counted.
  subclassCalls = 0;
  Log().clear();
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 42);
  SendMessage(w, WM_USER + 6, 0, 0);  // passed on to the original
  EXPECT_EQ(subclassCalls, 2);
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 6}));
  // Restore: the original sees everything again.
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
  // The recorder's 0 instead of 42, with the count still at 2, shows that the subclass is out of
  // the path.
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(subclassCalls, 2);
}

TEST_F(MessageTest, SendFromAnotherThreadBlocksUntilTheWindowThreadHandlesIt) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  std::atomic<bool> returned{false};
  std::atomic<DWORD> handlerThread{0};
  // Runs on the window's thread while the sender waits: 21 goes in and 42 comes back. Both atomics
  // are shared between the threads; `result` can be plain because it is read only after the join.
  Handlers()[WM_USER + 9] = [&](HWND, WPARAM wp, LPARAM) -> LRESULT {
    handlerThread = GetCurrentThreadId();
    return static_cast<LRESULT>(wp * 2);
  };
  LRESULT result = 0;
  std::thread worker([&] {
    result = SendMessage(w, WM_USER + 9, 21, 0);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);  // nobody handled it yet
  MSG m;
  auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!returned && std::chrono::steady_clock::now() < deadline) {
    // Peeking delivers sends waiting from other threads as a side effect and does not return them
    // in `m`, so there is nothing to dispatch here.
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(handlerThread, GetCurrentThreadId());
}

TEST_F(MessageTest, PostFromAnotherThreadWakesGetMessage) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  std::thread worker([w] {
    // The delay gives the main thread time to block in GetMessage first, so that the post has to
    // wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, WM_USER + 11, 5, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, w, WM_USER + 11, WM_USER + 11));
  EXPECT_EQ(m.wParam, 5u);
  worker.join();
}

TEST_F(MessageTest, TimersFireInAPumpedLoopAndStopWhenKilled) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  Pump();
  int ticks = 0;
  Handlers()[WM_TIMER] = [&](HWND, WPARAM id, LPARAM) -> LRESULT {
    if (id == 3) ++ticks;
    return 0;
  };
  ASSERT_EQ(SetTimer(w, 3, 10, nullptr), 3u);
  MSG m;
  // The loop stops at the third tick and one dispatch adds at most one, so the count can be
  // compared exactly. The deadline ends it if ticks arrive too slowly.
  auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(KillTimer(w, 3));
  EXPECT_FALSE(KillTimer(w, 3));
  // Three timer periods, long enough for a timer that survived KillTimer to show itself as a
  // fourth tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Pump();
  EXPECT_EQ(ticks, 3);
}

int callbackTicks = 0;
void TimerCallback(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++callbackTicks;
}

TEST_F(MessageTest, ATimerWithoutWindowCallsItsProcedure) {
  callbackTicks = 0;
  // Without a window the requested id is ignored and a new one is returned, which KillTimer needs.
  // DispatchMessage calls the procedure directly, as there is no window to receive WM_TIMER.
  UINT_PTR id = SetTimer(nullptr, 0, 10, TimerCallback);
  ASSERT_NE(id, 0u);
  MSG m;
  while (callbackTicks < 2 && GetMessageWithinLimit(m)) DispatchMessage(&m);
  KillTimer(nullptr, id);
  EXPECT_EQ(callbackTicks, 2);
}

std::vector<std::pair<WPARAM, bool>> hookSeen;
HHOOK keyHook = nullptr;
// Searches the log at the moment of the call, so the stored flag tells whether the window already
// had this key down. Returning 1 without calling the next hook discards the key; VK_F2 is passed
// on and VK_F9 is not.
LRESULT KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    bool windowSawIt = false;
    for (const Seen& s : Log())
      if (s.msg == WM_KEYDOWN && s.wParam == wParam) windowSawIt = true;
    hookSeen.push_back({wParam, windowSawIt});
    if (wParam == VK_F9) return 1;  // eaten
  }
  return CallNextHookEx(keyHook, code, wParam, lParam);
}

TEST_F(MessageTest, AKeyboardHookSeesKeysBeforeTheFocusedWindowAndCanEatThem) {
  HWND w = MakeWindow();
  Pump();
  // Keyboard input goes to the focused window, so without focus the log would stay empty whatever
  // the hook did.
  ASSERT_EQ(GetFocus(), w);
  hookSeen.clear();
  keyHook = SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(keyHook, nullptr);
  Log().clear();
  SimulateKey(VK_F2);
  SimulateKey(VK_F9);
  Pump();
  UnhookWindowsHookEx(keyHook);
  ASSERT_GE(hookSeen.size(), 2u);
  EXPECT_EQ(hookSeen[0].first, VK_F2);
  EXPECT_FALSE(hookSeen[0].second);
  std::vector<WPARAM> downs;
  for (const Seen& s : Log())
    if (s.msg == WM_KEYDOWN) downs.push_back(s.wParam);
  EXPECT_EQ(downs, (std::vector<WPARAM>{VK_F2}));  // F9 went to the hook only
}

std::vector<int> chain;
HHOOK hookA = nullptr, hookB = nullptr;
// Records 1, and HookB records 2, before passing the call on. An older hook runs only because the
// newer one calls CallNextHookEx.
LRESULT HookA(int code, WPARAM wp, LPARAM lp) {
  chain.push_back(1);
  return CallNextHookEx(hookA, code, wp, lp);
}
LRESULT HookB(int code, WPARAM wp, LPARAM lp) {
  chain.push_back(2);
  return CallNextHookEx(hookB, code, wp, lp);
}

TEST_F(MessageTest, HooksRunNewestFirstAndPassAlongTheChain) {
  HWND w = MakeWindow();
  Pump();
  hookA = SetWindowsHookEx(WH_GETMESSAGE, HookA, nullptr, GetCurrentThreadId());
  hookB = SetWindowsHookEx(WH_GETMESSAGE, HookB, nullptr, GetCurrentThreadId());
  chain.clear();
  PostMessage(w, WM_USER, 0, 0);
  Pump();
  // B was installed last and so stands at the front: one retrieved message gives 2, then 1.
  EXPECT_EQ(chain, (std::vector<int>{2, 1}));
  UnhookWindowsHookEx(hookB);
  chain.clear();
  PostMessage(w, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(chain, (std::vector<int>{1}));
  UnhookWindowsHookEx(hookA);
}

TEST_F(MessageTest, TranslateTurnsKeysIntoCharactersByTheKeyboardState) {
  HWND w = MakeWindow();
  Pump();
  struct Case {
    BYTE vk;
    bool shift;
    UINT ch;
  } cases[] = {{'A', false, 'a'}, {'A', true, 'A'}, {'1', true, '!'}, {VK_RETURN, false, 13},
               {VK_OEM_7, false, '\''}, {VK_MULTIPLY, false, '*'}, {VK_NUMPAD7, false, '7'}};
  // The state belongs to the thread and outlives the window, so it is put back after the loop for
  // later tests.
  BYTE saved[256];
  GetKeyboardState(saved);
  for (const Case& c : cases) {
    BYTE keys[256] = {};
    keys[VK_NUMLOCK] = 1;
    // The high bit means the key is down and the low bit is its toggle state; NumLock above needs
    // only the toggle.
    if (c.shift) keys[VK_SHIFT] = 0x81;
    SetKeyboardState(keys);
    Log().clear();
    PostMessage(w, WM_KEYDOWN, c.vk, 1);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_REMOVE));
    // Translation posts WM_CHAR to the queue instead of returning it, so a second peek fetches it.
    // For '1' with Shift that message carries '!'.
    TranslateMessage(&m);
    DispatchMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_REMOVE)) << int(c.vk);
    EXPECT_EQ(m.message, WM_CHAR) << int(c.vk);
    EXPECT_EQ(m.wParam, c.ch) << int(c.vk);
  }
  SetKeyboardState(saved);
}

TEST_F(MessageTest, TypedTextArrivesAsUnicodeCharactersAfterTheKeyDown) {
  HWND w = MakeWindow();
  Pump();
  Log().clear();
  SimulateKey('B', SIM_SHIFT);
  SimulateText("汉a");
  Pump();
  std::vector<WPARAM> chars;
  for (const Seen& s : Log())
    if (s.msg == WM_CHAR) chars.push_back(s.wParam);
  // Shift+B gives a capital, and the Chinese character arrives as one WM_CHAR holding its code
  // point U+6C49.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'B', 0x6C49, 'a'}));
  auto order = MessagesOf(w, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], WM_KEYDOWN);  // Shift
}

TEST_F(MessageTest, AltCombinationsAreSystemKeysAndAltSpaceReachesTheSystemCommand) {
  HWND w = MakeWindow();
  Pump();
  Log().clear();
  SimulateKey(VK_SPACE, SIM_ALT);
  Pump();
  auto seen = MessagesOf(w, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR, WM_SYSCOMMAND});
  // The two key downs are Alt and then Space. No plain WM_KEYDOWN or WM_CHAR may appear, which is
  // why both are in the filter.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND}));
  for (const Seen& s : Log())
    if (s.msg == WM_SYSCOMMAND) {
      // The system uses the low four bits of wParam internally, so they are masked off before
      // comparing.
      EXPECT_EQ(s.wParam & 0xFFF0, SC_KEYMENU);
      EXPECT_EQ(s.lParam, ' ');
    }
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
}

}  // namespace

namespace {

std::vector<int> cbtCodes;
HWND refuseActivation = nullptr;
// For HCBT_ACTIVATE wParam is the window about to become active, and a nonzero answer prevents it.
LRESULT CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  cbtCodes.push_back(code);
  if (code == HCBT_ACTIVATE && reinterpret_cast<HWND>(wParam) == refuseActivation) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(CbtHook, SeesCreationActivationFocusAndDestructionAndCanRefuse) {
  RegisterRecorder();
  cbtCodes.clear();
  HHOOK hook = SetWindowsHookEx(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
  HWND a = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // Created hidden, so that `refuseActivation` can name it before ShowWindow first tries to
  // activate it.
  HWND b = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  refuseActivation = b;
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), a);
  DestroyWindow(b);
  DestroyWindow(a);
  UnhookWindowsHookEx(hook);
  auto count = [](int code) { return std::count(cbtCodes.begin(), cbtCodes.end(), code); };
  EXPECT_EQ(count(HCBT_CREATEWND), 2);
  // The refused attempt on `b` counts too, since the code is recorded before the hook decides.
  EXPECT_GE(count(HCBT_ACTIVATE), 2);
  EXPECT_GE(count(HCBT_SETFOCUS), 1);
  EXPECT_EQ(count(HCBT_DESTROYWND), 2);
}

}  // namespace
