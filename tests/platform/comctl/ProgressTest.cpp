/*
 * Checks a progress bar in two ways: by the answers to its messages and by the colour of pixels it
 * paints. Each test gets a fresh parent, and destroying that parent at the end takes the bar with
 * it.
 */
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/ProgressApi.h"

namespace {

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = BarsParent(); }
  void TearDown() override {
    DestroyWindow(parent);
    BarsPump();
  }
  HWND parent = nullptr;
};

TEST_F(ProgressTest, PositionsStayWithinTheRange) {
  HWND bar = BarsChild(parent, PROGRESS_CLASS, 0, {10, 10, 210, 30});
  struct Case {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    int pos;
  };
  // The cases share one bar and must run in this order. Setting a range or position answers the
  // previous one. The second step starts at 190 with a step of 30: 220 is 20 past the top of 200,
  // so the position becomes 20.
  const Case cases[] = {
      {PBM_SETRANGE32, 0, 200, MAKELONG(0, 100), 0},
      {PBM_SETPOS, 50, 0, 0, 50},
      {PBM_SETPOS, 500, 0, 50, 200},      // clamped to the top
      {PBM_DELTAPOS, WPARAM(-250), 0, 200, 0},  // and to the bottom
      {PBM_SETSTEP, 30, 0, 10, 0},
      {PBM_STEPIT, 0, 0, 0, 30},
      {PBM_SETPOS, 190, 0, 30, 190},
      {PBM_STEPIT, 0, 0, 190, 20},        // past the end it starts again
      {PBM_SETRANGE, 0, MAKELPARAM(50, 60), MAKELONG(0, 200), 50},  // the position follows the range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(bar, c.msg, c.wParam, c.lParam), c.answer) << std::hex << c.msg;
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), c.pos) << std::hex << c.msg;
  }
  PBRANGE range;
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 50);
  EXPECT_EQ(range.iHigh, 60);
}

TEST_F(ProgressTest, TheBarFillsInProportionToThePosition) {
  HWND bar = BarsChild(parent, PROGRESS_CLASS, PBS_SMOOTH, {10, 10, 210, 30});
  SendMessage(bar, PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
  // A quarter of a bar about 200 pixels wide ends near x 50, so x 30 is filled and x 60 is not.
  SendMessage(bar, PBM_SETPOS, 25, 0);
  EXPECT_EQ(BarsPixel(bar, 30, 10), RGB(0, 0, 255));
  EXPECT_EQ(BarsPixel(bar, 60, 10), GetSysColor(COLOR_BTNFACE));
  SendMessage(bar, PBM_SETPOS, 100, 0);
  EXPECT_EQ(BarsPixel(bar, 196, 10), RGB(0, 0, 255));
  // An empty range draws an empty bar rather than dividing by zero.
  SendMessage(bar, PBM_SETRANGE32, 5, 5);
  EXPECT_EQ(BarsPixel(bar, 30, 10), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
