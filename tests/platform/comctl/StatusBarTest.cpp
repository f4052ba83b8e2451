/*
 * Checks a status bar control from the outside, through window messages: a test puts a bar in a
 * fresh parent window, sets its parts and texts, and compares what the bar reports or paints with
 * what was set. The fixture creates the parent before a test and destroys it afterwards, and its
 * helpers wrap the messages for creating a bar, setting parts and reading a part's rectangle. The
 * event log behind BarsEvents is shared state, so tests that count notifications or draw requests
 * clear it just before the step they measure.
 */
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/StatusBarApi.h"

namespace {

class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = BarsParent(400, 300); }
  // Destroying the parent destroys its child bars too, so most tests leave their bars to it.
  void TearDown() override {
    DestroyWindow(parent);
    BarsPump();
  }
  // An empty rectangle is enough because the bar places itself. The id 7 is the number that the
  // owner-draw test expects back in wParam and CtlID.
  HWND Bar(DWORD style = 0) {
    return BarsChild(parent, STATUSCLASSNAME, style, {0, 0, 0, 0}, 7);
  }
  // Each edge is the right end of a part in client coordinates, and -1 means the end of the bar.
  // ASSERT_TRUE needs a void function; on failure it leaves only this helper, and the calling test
  // goes on.
  void Parts(HWND bar, std::vector<int> edges) {
    ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())));
  }
  // For parts that must exist, since a refused request fails the test. Checks of bad indices send
  // SB_GETRECT themselves.
  RECT PartRect(HWND bar, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessage(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  HWND parent = nullptr;
};

TEST_F(StatusBarTest, PlacesItselfAlongTheBottomOfItsParent) {
  HWND bar = Bar();
  RECT pc, br;
  GetClientRect(parent, &pc);
  GetWindowRect(bar, &br);
  // Turns screen coordinates into the parent's client coordinates; a RECT is passed as its two
  // corner points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
  EXPECT_EQ(br.left, 0);
  EXPECT_EQ(br.right, pc.right);
  EXPECT_EQ(br.bottom, pc.bottom);
  EXPECT_GE(br.bottom - br.top, 18);
  // It follows the parent when told the parent's size changed.
  SetWindowPos(parent, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
  // The message carries a size of 0 by 0, so the bar can match the new width only by asking the
  // parent for its client area.
  SendMessage(bar, WM_SIZE, 0, 0);
  GetClientRect(parent, &pc);
  GetWindowRect(bar, &br);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
  EXPECT_EQ(br.right, pc.right);
  EXPECT_EQ(br.bottom, pc.bottom);
  // CCS_NORESIZE keeps it for good.
  HWND fixed = BarsChild(parent, STATUSCLASSNAME, CCS_NORESIZE, {5, 5, 205, 31}, 9);
  SendMessage(fixed, WM_SIZE, 0, 0);
  GetWindowRect(fixed, &br);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
  EXPECT_EQ(br.top, 5);
}

TEST_F(StatusBarTest, LastPartWithEdgeMinusOneFillsToTheEnd) {
  struct Case {
    DWORD style;
    std::vector<int> edges;
  };
  // The last case has no -1: 900 lies far beyond a bar in this parent, so the part's rectangle
  // must stop at the client edge, while SB_GETPARTS must still give back 900.
  for (const Case& c : {Case{0, {100, 250, -1}}, Case{SBARS_SIZEGRIP, {100, 250, -1}}, Case{0, {-1}},
                        Case{SBARS_SIZEGRIP, {50, 900}}}) {
    HWND bar = Bar(c.style);
    Parts(bar, c.edges);
    RECT client;
    GetClientRect(bar, &client);
    int end = client.right;  // under the grip when there is one
    int n = static_cast<int>(c.edges.size());
    RECT last = PartRect(bar, n - 1);
    EXPECT_EQ(last.right, end) << "style " << c.style << " parts " << n;
    EXPECT_GT(last.right, last.left);
    if (n > 1) {
      EXPECT_EQ(PartRect(bar, 0).right, c.edges[0]);
      EXPECT_GT(PartRect(bar, 1).left, c.edges[0]);  // a gap between parts
    }
    std::vector<int> back(static_cast<std::size_t>(n));
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, n, reinterpret_cast<LPARAM>(back.data())), n);
    // The edges come back as they were set: -1 stays -1 and is not replaced by the position it
    // stands for.
    EXPECT_EQ(back, c.edges);
    DestroyWindow(bar);
  }
}

TEST_F(StatusBarTest, TextsKeepTheirStylesAndBadPartsAreRefused) {
  HWND bar = Bar();
  Parts(bar, {100, 200, -1});
  // The wParam joins the part index in its low byte with the drawing style above it. SB_GETTEXT
  // answers in the same spirit, with the length in the low word and the style in the high word.
  EXPECT_TRUE(SendMessage(bar, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("操作员:张三")));
  char buf[64] = {};
  LRESULT r = SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "操作员:张三");
  EXPECT_EQ(LOWORD(r), std::strlen("操作员:张三"));
  EXPECT_EQ(HIWORD(r), SBT_POPOUT);
  EXPECT_EQ(LOWORD(SendMessage(bar, SB_GETTEXTLENGTH, 0, 0)), 0);
  EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 3, reinterpret_cast<LPARAM>("x")));  // only three parts
  RECT rc;
  EXPECT_FALSE(SendMessage(bar, SB_GETRECT, 5, reinterpret_cast<LPARAM>(&rc)));
  EXPECT_FALSE(SendMessage(bar, SB_SETPARTS, 0, 0));
  // Fewer parts keep the texts of those that remain.
  Parts(bar, {150, -1});
  SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "操作员:张三");
  // WM_SETTEXT writes the first part.
  SetWindowText(bar, "ready");
  SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "ready");
}

TEST_F(StatusBarTest, SimpleModeShowsOneTextAcrossTheBarAndKeepsTheParts) {
  HWND bar = Bar(SBARS_SIZEGRIP);
  Parts(bar, {100, -1});
  SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("part zero"));
  // The simple text has a slot of its own, apart from the parts, so it can be set early. Setting
  // it must not switch the mode, as the next check shows.
  SendMessage(bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("simple"));
  EXPECT_FALSE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
  BarsEvents().clear();
  SendMessage(bar, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
  // SBN_SIMPLEMODECHANGE has the value of SBN_FIRST. The vector has one element, so a second
  // notification would fail as well.
  EXPECT_EQ(BarsCodes(WM_NOTIFY), std::vector<UINT>{SBN_FIRST});
  RECT client, r = PartRect(bar, SB_SIMPLEID);
  GetClientRect(bar, &client);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, client.right);
  char buf[32];
  SendMessage(bar, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "simple");
  SendMessage(bar, SB_SIMPLE, FALSE, 0);
  SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "part zero");
  EXPECT_EQ(PartRect(bar, 0).right, 100);
}

TEST_F(StatusBarTest, OwnerDrawnPartsAskTheParentToDrawThem) {
  HWND bar = Bar();
  Parts(bar, {120, 240, -1});
  // With SBT_OWNERDRAW the lParam is the caller's own value, not a string. 0x1234 is no valid text
  // address, so a bar that read it as text would go wrong here.
  SendMessage(bar, SB_SETTEXT, 1 | SBT_OWNERDRAW, 0x1234);
  SendMessage(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("plain"));
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 1, 0), 0x1234);  // the data, not a text
  BarsEvents().clear();
  InvalidateRect(bar, nullptr, TRUE);
  // Paints at once, so that the draw request is in the log before the loop below reads it.
  UpdateWindow(bar);
  std::vector<BarsEvent> draws;
  for (const BarsEvent& e : BarsEvents())
    if (e.msg == WM_DRAWITEM) draws.push_back(e);
  ASSERT_EQ(draws.size(), 1u);
  const DRAWITEMSTRUCT& d = draws[0].draw;
  EXPECT_EQ(draws[0].wParam, 7u);
  EXPECT_EQ(d.CtlID, 7u);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 0x1234u);
  EXPECT_EQ(d.hwndItem, bar);
  RECT part = PartRect(bar, 1);
  EXPECT_GE(d.rcItem.left, part.left);
  EXPECT_LE(d.rcItem.right, part.right);
  // What the parent drew shows inside the part.
  int midY = (d.rcItem.top + d.rcItem.bottom) / 2;
  EXPECT_EQ(BarsPixel(bar, (d.rcItem.left + d.rcItem.right) / 2, midY), RGB(0, 128, 0));
  // x = 60 is the middle of the first part, which ends at 120; green there would mean the parent's
  // drawing had left its own part.
  EXPECT_NE(BarsPixel(bar, 60, midY), RGB(0, 128, 0));
}

TEST_F(StatusBarTest, TheSizeGripSizesTheTopLevelWindow) {
  HWND bar = Bar(SBARS_SIZEGRIP);
  RECT client;
  GetClientRect(bar, &client);
  POINT grip{client.right - 3, client.bottom - 3}, middle{client.right / 2, client.bottom / 2};
  // WM_NCHITTEST takes screen coordinates, so both points are converted before they are sent.
  ClientToScreen(bar, &grip);
  ClientToScreen(bar, &middle);
  EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTCLIENT);
  HWND plain = Bar();
  // Both bars place themselves along the bottom of the same parent, so the grip's point also lies
  // in this one, which has no grip to report.
  EXPECT_EQ(SendMessage(plain, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCLIENT);
}

}  // namespace
