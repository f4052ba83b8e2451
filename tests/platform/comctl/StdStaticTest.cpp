/*
 * Static labels and scroll bar controls are tested here through messages, the window scroll
 * functions and simulated clicks and drags. The host from the fixture records the WM_COMMAND,
 * WM_VSCROLL and WM_LBUTTONDOWN it receives, and the tests read that log after Pump.
 */
#include <gtest/gtest.h>

#include "StdTestUtil.h"

namespace {

class StaticScrollTest : public ::testing::Test {
 protected:
  void SetUp() override { host = MakeHost(); }
  void TearDown() override { DestroyAll(); }
  HWND host = nullptr;
};

// Without SS_NOTIFY a label lets the mouse through to its parent; with it, the label takes the
// click and sends STN_CLICKED. Two clicks therefore give one notification and one press on the
// host.
TEST_F(StaticScrollTest, StaticNotifiesOnlyWhenAsked) {
  HWND quiet = MakeChild(host, "STATIC", "quiet", SS_LEFT, 10, 10, 100, 20, 1);
  HWND loud = MakeChild(host, "STATIC", "loud", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 2);
  SimulateClick(quiet, 5, 5);
  SimulateClick(loud, 5, 5);
  Pump();
  EXPECT_EQ(Codes(quiet), std::vector<WORD>{});
  EXPECT_EQ(Codes(loud), std::vector<WORD>{STN_CLICKED});
  int parentClicks = 0;
  for (const Heard& h : HostLog()) parentClicks += h.msg == WM_LBUTTONDOWN;
  EXPECT_EQ(parentClicks, 1);  // the click on the quiet label went through
  SetWindowText(quiet, "changed");
  EXPECT_EQ(TextOf(quiet), "changed");
}

TEST_F(StaticScrollTest, ScrollBarMessagesKeepThePositionInRange) {
  HWND sb = MakeChild(host, "SCROLLBAR", "", SBS_VERT, 10, 10, 17, 150);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  // The highest position leaves a full page in view: 99 - 10 + 1 = 90, so 500 is cut to 90.
  si.nPos = 500;
  EXPECT_EQ(SendMessage(sb, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si)), 90);
  // SBM_SETPOS returns the position before the call, 90, while -5 is raised to the minimum, 0.
  EXPECT_EQ(SendMessage(sb, SBM_SETPOS, static_cast<WPARAM>(-5), TRUE), 90);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 0);
  int lo = -1, hi = -1;
  SendMessage(sb, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
}

TEST_F(StaticScrollTest, WindowScrollCallsOnAControlReachItsOwnState) {
  HWND sb = MakeChild(host, "SCROLLBAR", "", SBS_HORZ, 10, 10, 150, 17);
  // SB_CTL addresses the control's own state, so these calls and the SBM messages must agree.
  EXPECT_TRUE(SetScrollRange(sb, SB_CTL, 5, 50, TRUE));
  SetScrollPos(sb, SB_CTL, 20, TRUE);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 20);
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(sb, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 50);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  EXPECT_TRUE(GetScrollInfo(sb, SB_CTL, &si));
  EXPECT_EQ(si.nPos, 20);
  // The window's own bars are untouched by the control's state.
  EXPECT_EQ(GetScrollPos(host, SB_HORZ), 0);
}

TEST_F(StaticScrollTest, ScrollBarReportsArrowsPagesAndThumbToItsParent) {
  HWND sb = MakeChild(host, "SCROLLBAR", "", SBS_VERT, 10, 10, 17, 170);
  SendMessage(sb, SBM_SETRANGE, 0, 100);
  SendMessage(sb, SBM_SETPOS, 0, TRUE);
  // Collects the scroll codes in the order they arrived and checks that each message names this
  // bar as its sender.
  auto codes = [&] {
    std::vector<WORD> out;
    for (const Heard& h : HostLog())
      if (h.msg == WM_VSCROLL) {
        EXPECT_EQ(reinterpret_cast<HWND>(h.lParam), sb);
        out.push_back(LOWORD(h.wParam));
      }
    return out;
  };
  SimulateClick(sb, 8, 165);  // the down arrow
  Pump();
  EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  HostLog().clear();
  SimulateClick(sb, 8, 120);  // below the thumb
  Pump();
  EXPECT_EQ(codes(), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
  HostLog().clear();
  // The host only records WM_VSCROLL and never sets a position, so after the two clicks the thumb
  // is still at the top, where the drag starts.
  POINT a = ScreenOf(sb, 8, 20), b = ScreenOf(sb, 8, 90);  // the thumb, dragged down
  SimulateDrag(a.x, a.y, b.x, b.y);
  Pump();
  std::vector<WORD> got = codes();
  // The checks below read the first, the last but one and the last code, which must be three
  // different entries.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), SB_THUMBTRACK);
  EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(got.back(), SB_ENDSCROLL);
  for (const Heard& h : HostLog())
    if (h.msg == WM_VSCROLL && LOWORD(h.wParam) == SB_THUMBPOSITION) {
      // The high word carries the position. A drag over 70 of the bar's 170 pixels must lead well
      // into the range of 0 to 100.
      EXPECT_GT(HIWORD(h.wParam), 30);
    }
}

}  // namespace
