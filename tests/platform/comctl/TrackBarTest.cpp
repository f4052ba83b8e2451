/*
 * Drives a trackbar with a range of 0 to 10 and a page of 3 through simulated keys, mouse input
 * and messages, then checks the thumb position and the recorded WM_HSCROLL codes. The fixture
 * builds a new parent and child for each test and empties the shared event record last, so that
 * setup leaves nothing in it. Input is followed by a pump before results are read.
 */
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/TrackBarApi.h"

namespace {

class TrackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = BarsParent();
    track = BarsChild(parent, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, {10, 10, 230, 45});
    SendMessage(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessage(track, TBM_SETPAGESIZE, 0, 3);
    SetFocus(track);
    BarsEvents().clear();
  }
  void TearDown() override {
    DestroyWindow(parent);
    BarsPump();
  }
  int Pos() { return static_cast<int>(SendMessage(track, TBM_GETPOS, 0, 0)); }
  HWND parent = nullptr;
  HWND track = nullptr;
};

TEST_F(TrackBarTest, KeysMoveTheThumbAndTellTheParent) {
  struct Step {
    BYTE key;
    int pos;
    WORD code;
  };
  // Each step starts where the one before ended, so the order matters: 0, 1, 4, 10, 10, 7, 6, 0.
  // Right at the maximum moves nothing but still sends TB_LINEDOWN.
  for (Step s : {Step{VK_RIGHT, 1, TB_LINEDOWN}, Step{VK_NEXT, 4, TB_PAGEDOWN}, Step{VK_END, 10, TB_BOTTOM},
                 Step{VK_RIGHT, 10, TB_LINEDOWN}, Step{VK_PRIOR, 7, TB_PAGEUP}, Step{VK_UP, 6, TB_LINEUP},
                 Step{VK_HOME, 0, TB_TOP}}) {
    BarsEvents().clear();
    SimulateKey(s.key);
    BarsPump();
    EXPECT_EQ(Pos(), s.pos) << int(s.key);
    std::vector<UINT> codes = BarsCodes(WM_HSCROLL);
    EXPECT_EQ(codes, (std::vector<UINT>{s.code, TB_ENDTRACK})) << int(s.key);
  }
}

TEST_F(TrackBarTest, DraggingTheThumbTracksAndClickingTheChannelPages) {
  RECT thumb, channel;
  SendMessage(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessage(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  POINT to{channel.right, from.y};
  ClientToScreen(track, &from);
  ClientToScreen(track, &to);
  SimulateDrag(from.x, from.y, to.x, to.y);
  BarsPump();
  EXPECT_EQ(Pos(), 10);
  std::vector<UINT> codes = BarsCodes(WM_HSCROLL);
  // Indexing size() - 2 below needs this check. The number of TB_THUMBTRACK entries is left open.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), TB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], TB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), TB_ENDTRACK);
  BarsEvents().clear();
  SimulateClick(track, channel.left + 2, (channel.top + channel.bottom) / 2);
  BarsPump();
  // The click lies left of the thumb, so one page of 3 comes off 10.
  EXPECT_EQ(Pos(), 7);
  EXPECT_EQ(BarsCodes(WM_HSCROLL), (std::vector<UINT>{TB_PAGEUP, TB_ENDTRACK}));
}

TEST_F(TrackBarTest, RangeAndTicksAreKept) {
  SendMessage(track, TBM_SETPOS, TRUE, 50);
  EXPECT_EQ(Pos(), 10);
  SendMessage(track, TBM_SETRANGEMAX, TRUE, 4);
  EXPECT_EQ(Pos(), 4);
  EXPECT_EQ(SendMessage(track, TBM_GETNUMTICS, 0, 0), 5);  // both ends and 1, 2, 3
  SendMessage(track, TBM_SETTICFREQ, 2, 0);
  // A frequency of 2 over 0 to 4 leaves ticks at 0, 2 and 4.
  EXPECT_EQ(SendMessage(track, TBM_GETNUMTICS, 0, 0), 3);
  EXPECT_FALSE(SendMessage(track, TBM_SETTIC, 0, 4));  // the ends always have one
  EXPECT_TRUE(SendMessage(track, TBM_SETTIC, 0, 3));
  EXPECT_EQ(SendMessage(track, TBM_GETTIC, 0, 0), 3);
}

}  // namespace
