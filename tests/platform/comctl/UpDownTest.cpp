/*
 * Tests an up-down control paired with a buddy window: steps by key and click, range limits,
 * wrapping, number format, alignment and the parent's say over a step. The fixture makes the
 * parent and the buddy, and each test then creates the control with its own style and range.
 * Results are mostly read from the buddy's text, which the control writes and also reads back as
 * its current number.
 */
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/UpDownApi.h"

namespace {

// A bare window that keeps a text, standing in for an edit.
LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = BarsParent();
    // The class outlives a single test, and registering the same name twice fails, so the flag is
    // static.
    static bool registered = false;
    if (!registered) {
      registered = true;
      WNDCLASS wc;
      wc.lpfnWndProc = BuddyProc;
      wc.lpszClassName = "BarsBuddy";
      RegisterClass(&wc);
    }
    buddy = BarsChild(parent, "BarsBuddy", 0, {10, 10, 110, 32}, 2, "5");
  }
  void TearDown() override {
    DestroyWindow(parent);
    BarsPump();
  }
  // The order matters. With UDS_SETBUDDYINT, attaching the buddy writes the position into it, so
  // "5" is set afterwards to be the starting number. The events are emptied last, to leave out
  // those of the setup.
  HWND UpDown(DWORD style, int lower, int upper) {
    HWND ud = BarsChild(parent, UPDOWN_CLASS, style, {0, 0, 16, 22}, 4);
    SendMessage(ud, UDM_SETRANGE32, lower, upper);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SetWindowText(buddy, "5");  // as typed by a person
    BarsEvents().clear();
    return ud;
  }
  String Text() {
    char buf[64];
    GetWindowText(buddy, buf, sizeof buf);
    return buf;
  }
  void Key(BYTE vk) {
    SimulateKey(vk);
    BarsPump();
  }
  void Click(HWND ud, bool up) {
    RECT r;
    GetClientRect(ud, &r);
    // Aims at the middle of the upper or the lower half, where the two arrows are.
    SimulateClick(ud, r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    BarsPump();
  }
  HWND parent = nullptr;
  HWND buddy = nullptr;
};

TEST_F(UpDownTest, UpAndDownKeysInTheBuddyStepWithinTheRange) {
  HWND ud = UpDown(UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT, 0, 7);
  SetFocus(buddy);
  Key(VK_UP);
  EXPECT_EQ(Text(), "6");  // the number typed in the buddy counts
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(Text(), "7");  // held at the maximum
  // Seven steps reach 0 from 7; the other two must be held at the minimum.
  for (int i = 0; i < 9; ++i) Key(VK_DOWN);
  EXPECT_EQ(Text(), "0");
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 0);
  // The parent hears of each step and of the end of the run.
  std::vector<UINT> scroll = BarsCodes(WM_VSCROLL);
  ASSERT_FALSE(scroll.empty());
  EXPECT_EQ(scroll.front(), SB_THUMBPOSITION);
  EXPECT_EQ(scroll.back(), SB_ENDSCROLL);
}

TEST_F(UpDownTest, ClicksOnTheArrowsStepAndWrapWhenAskedTo) {
  HWND ud = UpDown(UDS_SETBUDDYINT | UDS_WRAP, 1, 3);
  SetWindowText(buddy, "3");
  Click(ud, true);
  EXPECT_EQ(Text(), "1");  // wrapped past the maximum
  Click(ud, false);
  EXPECT_EQ(Text(), "3");
  Click(ud, false);
  EXPECT_EQ(Text(), "2");
  EXPECT_EQ(GetFocus(), buddy);  // a click sends the focus to the buddy
}

TEST_F(UpDownTest, AReversedRangeMakesUpGoDown) {
  UpDown(UDS_SETBUDDYINT | UDS_ARROWKEYS, 10, 0);
  SetFocus(buddy);
  Key(VK_UP);
  // Up moves towards the upper limit, which is 0 here, so 5 becomes 4.
  EXPECT_EQ(Text(), "4");
}

TEST_F(UpDownTest, TheParentCanRefuseOrChangeAStep) {
  UpDown(UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 100);
  SetFocus(buddy);
  BarsAnswers()[UDN_DELTAPOS] = [](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMUPDOWN*>(h);
    if (nm->iDelta < 0) return TRUE;  // no going down
    // The control uses the delta left in the record: 5 + 10 = 15.
    nm->iDelta = 10;
    return FALSE;
  };
  Key(VK_DOWN);
  EXPECT_EQ(Text(), "5");
  Key(VK_UP);
  EXPECT_EQ(Text(), "15");
}

TEST_F(UpDownTest, NumbersAreFormattedAndReadBack) {
  HWND ud = UpDown(UDS_SETBUDDYINT, -5000, 5000);
  // The helper overwrote the text with "5", so the buddy is attached again to see the position
  // written.
  SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  EXPECT_EQ(Text(), "0");  // a new buddy shows the position at once
  SendMessage(ud, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(Text(), "1,234");
  SendMessage(ud, UDM_SETPOS32, 0, 99999);
  EXPECT_EQ(Text(), "5,000");  // clamped
  SendMessage(ud, UDM_SETPOS32, 0, -1234);
  EXPECT_EQ(Text(), "-1,234");
  SetWindowText(buddy, "2,001");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 2001);
  EXPECT_FALSE(error);
  SetWindowText(buddy, "abc");
  // Text that is no number leaves the last good position in place and sets the error flag.
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 2001);
  EXPECT_TRUE(error);
  // UDM_GETPOS reports the same error in its high word, as the buddy still holds "abc".
  EXPECT_EQ(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 1);
  SendMessage(ud, UDM_SETBASE, 16, 0);
  SendMessage(ud, UDM_SETPOS32, 0, 255);
  EXPECT_EQ(Text(), "0x00FF");
  EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 8, 0), 0);  // only 10 and 16
}

TEST_F(UpDownTest, AlignsItselfToTheBuddysRightEdge) {
  HWND ud = UpDown(UDS_ALIGNRIGHT, 0, 10);
  RECT b, u;
  GetWindowRect(buddy, &b);
  GetWindowRect(ud, &u);
  EXPECT_EQ(b.right, u.left);
  // The buddy was made 100 wide, from 10 to 110, and the two tens cancel out, so the right edge is
  // expected at b.left + 100.
  EXPECT_EQ(u.right, 10 + 100 + b.left - 10);  // the pair keeps the buddy's old width
  EXPECT_EQ(u.bottom - u.top, b.bottom - b.top);
}

TEST_F(UpDownTest, TheBuddysProcedureIsGivenBackWhenTheControlGoes) {
  auto before = GetWindowLongPtr(buddy, GWLP_WNDPROC);
  HWND ud = UpDown(UDS_ARROWKEYS, 0, 10);
  // To see arrow keys typed in the buddy, the control replaces its window procedure.
  EXPECT_NE(GetWindowLongPtr(buddy, GWLP_WNDPROC), before);
  DestroyWindow(ud);
  EXPECT_EQ(GetWindowLongPtr(buddy, GWLP_WNDPROC), before);
  SetFocus(buddy);
  Key(VK_UP);  // nothing happens, nothing breaks
  EXPECT_EQ(Text(), "5");
}

}  // namespace
