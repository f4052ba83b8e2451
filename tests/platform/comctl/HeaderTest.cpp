/*
 * Drives a header control with simulated mouse input and checks what it reports to its parent and
 * how its item widths react. The fixture inserts three items of 80 pixels before a test body runs,
 * so the dividers stand at 80, 160 and 240 and the tests pick their points from that. Replies to
 * notifications come from the shared Answers() map, which teardown empties so that the next test
 * starts with default answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TreeViewTestUtil.h"
#include "comctl/HeaderApi.h"

namespace {

struct HeaderFixture : ::testing::Test {
  HWND host = nullptr;
  HWND header = nullptr;
  void SetUp() override {
    host = CreateHost();
    header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 10, 10, 300, 22, host,
                            reinterpret_cast<HMENU>(5), nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      HDITEM it;
      it.mask = HDI_TEXT | HDI_WIDTH;
      it.pszText = const_cast<char*>(i == 0 ? "Name" : i == 1 ? "Price" : "Qty");
      it.cxy = 80;
      Header_InsertItem(header, i, &it);
    }
    Pump();
  }
  void TearDown() override {
    DestroyWindow(host);
    Pump();
    Answers().clear();
  }
  int Width(int i) {
    HDITEM it;
    it.mask = HDI_WIDTH;
    SendMessage(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return it.cxy;
  }
};

TEST_F(HeaderFixture, ClickReportsTheButtonAndReleaseElsewhereDoesNot) {
  std::vector<int> clicked;
  Answers()[HDN_ITEMCLICK] = [&](NMHDR* h) -> LRESULT {
    clicked.push_back(reinterpret_cast<NMHEADER*>(h)->iItem);
    return 0;
  };
  POINT p = ScreenPoint(header, 120, 10);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  // Pressed on one button, released outside it: no click.
  POINT q = ScreenPoint(header, 40, 10);
  // The release lies 80 pixels below the press and the header is 22 high, so the button is left
  // and the list keeps its single entry.
  SimulateDrag(q.x, q.y, q.x, q.y + 80);
  Pump();
  EXPECT_EQ(clicked, (std::vector<int>{1}));
}

TEST_F(HeaderFixture, DraggingADividerResizesUnlessRefused) {
  HDHITTESTINFO hit;
  hit.pt = POINT{80, 10};
  SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, HHT_ONDIVIDER);
  EXPECT_EQ(hit.iItem, 0);
  POINT a = ScreenPoint(header, 80, 10);
  SimulateDrag(a.x, a.y, a.x + 30, a.y);
  Pump();
  EXPECT_EQ(Width(0), 110);
  RECT r{};
  Header_GetItemRect(header, 1, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(CountNotes(HDN_ENDTRACK), 1);
  // TRUE refuses the change: the drag 50 to the left would have made the item 60 wide, but it
  // stays at 110.
  Answers()[HDN_ITEMCHANGING] = [](NMHDR*) -> LRESULT { return TRUE; };
  POINT b = ScreenPoint(header, 110, 10);
  SimulateDrag(b.x, b.y, b.x - 50, b.y);
  Pump();
  EXPECT_EQ(Width(0), 110);
}

}  // namespace
