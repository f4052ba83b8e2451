/*
 * Tooltips are tested in three ways of use: over a watched window, over a rectangle fed by relayed
 * mouse moves, and at a position set by the program. The fixture makes a host, a child to point at
 * and the tip. Showing after a delay depends on timers, so WaitShown keeps pumping until the state
 * is reached or the limit has passed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "../../WaitLimit.h"

#include "TreeViewTestUtil.h"
#include "comctl/ToolTipsApi.h"

namespace {

struct TipFixture : ::testing::Test {
  HWND host = nullptr;
  HWND target = nullptr;
  HWND tip = nullptr;

  void SetUp() override {
    host = CreateHost(50, 50, 400, 300);
    target = CreateWindowEx(0, "ComctlHost", "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 60, host, nullptr, nullptr, nullptr);
    tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, host, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    // The pointer is parked outside the host, whose corner is at 50, 50, so no test starts with it
    // over a tool.
    SimulateMouseMove(5, 5);
    Pump();
  }
  void TearDown() override {
    DestroyWindow(tip);
    DestroyWindow(host);
    Pump();
    // The handlers may hold references to a test's local variables, so they must not outlive it.
    Answers().clear();
  }
  // A tool is found by its owner window and id together. The 80 passed along is the size of the
  // buffer.
  std::string Text(HWND owner, UINT_PTR id) {
    char buf[80] = {};
    TOOLINFO ti;
    ti.hwnd = owner;
    ti.uId = id;
    ti.lpszText = buf;
    SendMessage(tip, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&ti));
    return buf;
  }
  // Pumps until the tip's visibility is `shown` or the wait limit has passed.
  bool WaitShown(bool shown) {
    // The steady clock is not moved by changes of the system time. Visibility is checked before
    // the limit, so even a late round can still succeed.
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
      Pump();
      if ((IsWindowVisible(tip) != FALSE) == shown) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

TEST_F(TipFixture, ShowsOverAWatchedWindowAndHidesWhenThePointerLeaves) {
  TOOLINFO ti;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip watch that window's
  // mouse messages by itself, without relaying.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = host;
  ti.uId = reinterpret_cast<UINT_PTR>(target);
  ti.lpszText = const_cast<char*>("Opens the drawer");
  ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(Text(host, ti.uId), "Opens the drawer");
  // The delay of 30 milliseconds is long enough for the single pump after the move to find the tip
  // still hidden.
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 30);
  POINT p = ScreenPoint(target, 50, 30);
  SimulateMouseMove(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));  // not before the delay
  ASSERT_TRUE(WaitShown(true));
  EXPECT_EQ(CountNotes(TTN_SHOW), 1);
  RECT r{};
  GetWindowRect(tip, &r);
  EXPECT_GE(r.top, p.y);  // below the pointer
  EXPECT_GT(r.right - r.left, 40);
  // Out of the tool: the tip goes.
  POINT away = ScreenPoint(host, 300, 200);
  SimulateMouseMove(away.x, away.y);
  ASSERT_TRUE(WaitShown(false));
  EXPECT_EQ(CountNotes(TTN_POP), 1);
  // A press on the tool hides a shown tip at once.
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  SimulateMouseMove(p.x, p.y);
  ASSERT_TRUE(WaitShown(true));
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(TipFixture, RectangleToolsAskForTextThroughRelayedMoves) {
  TOOLINFO ti;
  ti.hwnd = host;
  ti.uId = 9;
  ti.rect = RECT{200, 100, 260, 140};
  // No text is given here; the tip asks for it with TTN_GETDISPINFO, and the handler below writes
  // it into the structure's own buffer.
  ti.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  UINT_PTR askedFor = 0;
  Answers()[TTN_GETDISPINFO] = [&](NMHDR* h) -> LRESULT {
    askedFor = h->idFrom;
    std::strcpy(reinterpret_cast<NMTTDISPINFO*>(h)->szText, "现金");
    return 0;
  };
  POINT inside = ScreenPoint(host, 220, 120);
  // The cursor is set to the spot that the hand-made message reports. 220, 120 lies inside the
  // tool's rectangle, which runs from 200, 100 to 260, 140 in host coordinates.
  SetCursorPos(inside.x, inside.y);
  MSG m;
  m.hwnd = host;
  m.message = WM_MOUSEMOVE;
  m.lParam = MAKELPARAM(220, 120);
  // With a delay of 0 the tip must be visible when this call returns, without a pump.
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(askedFor, 9u);
  EXPECT_EQ(Text(host, 9), "现金");
  // Outside every rectangle: hidden.
  m.lParam = MAKELPARAM(10, 250);
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  EXPECT_FALSE(IsWindowVisible(tip));
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(TipFixture, TrackingToolsGoWhereTheProgramSays) {
  TOOLINFO ti;
  // A tracking tool appears when it is activated, not when the pointer passes, and TTF_ABSOLUTE
  // puts it exactly at the given screen point. The position is sent before the activation, so the
  // tip opens in place.
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = host;
  ti.uId = 1;
  ti.lpszText = const_cast<char*>("Total 12.50");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(150, 160));
  SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(IsWindowVisible(tip));
  RECT r{};
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 160);
  // Pending painting is handled first, so that the saved picture shows the finished tip.
  Pump();
  std::string file = std::string(QUILLA_TEST_TMP) + "/ToolTip.png";
  EXPECT_TRUE(SaveScreenPng(file));
  SendMessage(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
