/*
 * Exercises the window calls from outside: each test makes windows, acts on them and compares the
 * return values, rectangles and received messages with what it expects. Most windows belong to the
 * "Recorder" class, whose procedure appends every message to the shared log before a test's
 * handler or the default answers it. Tests therefore usually clear the log after their set-up,
 * act, and then filter it by window and message. Log and handlers are global to the process, so
 * the fixture empties them around each test, while the placement test at the end runs without the
 * fixture and tidies up its own window.
 */
#include <gtest/gtest.h>

#include "WinTestUtil.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the first call in the process registers the class; later ones return at once, so their
    // style and brush arguments would have no effect.
    RegisterRecorder();
    // Cleaning before the test as well as after it drops windows and log entries left by tests
    // that do not use this fixture.
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
  // The rectangle holds edges, not a size: {10, 10, 210, 160} makes a window 200 wide and 150
  // high. The owner travels in the parent argument, which means an owner as long as the style
  // lacks WS_CHILD.
  HWND Top(DWORD style, RECT r, DWORD ex = 0, HWND owner = nullptr) {
    return CreateWindowEx(ex, "Recorder", "top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                          nullptr, nullptr, nullptr);
  }
  // The rectangle counts from the parent's client area. For a child window the menu argument
  // carries the control id, hence the cast, and GetDlgItem later finds the child by it.
  HWND Child(HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0) {
    return CreateWindowEx(0, "Recorder", "child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
};

TEST_F(WindowTest, CreationSendsTheMessagesInOrder) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 160});
  ASSERT_TRUE(IsWindow(w));
  // The filter keeps order and repeats, so a second WM_SIZE during creation would fail the
  // comparison, while messages not listed may come anywhere.
  auto seen = MessagesOf(w, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE,
                             WM_SETFOCUS});
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                     WM_ACTIVATE, WM_SETFOCUS}));
}

TEST_F(WindowTest, AFailedCreateLeavesNoWindow) {
  // Answering WM_CREATE with -1 makes the creation fail, and the caller gets a null handle.
  Handlers()[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
  EXPECT_EQ(Top(WS_OVERLAPPEDWINDOW, {0, 0, 100, 100}), nullptr);
  // The next two have other reasons to fail: a class nobody registered, and a WS_CHILD window
  // without a parent.
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, DestroyReachesTheWholeSubtreeParentFirstThenNcDestroyChildrenFirst) {
  HWND top = Top(WS_OVERLAPPEDWINDOW, {0, 0, 300, 300});
  HWND child = Child(top, {10, 10, 100, 100});
  HWND grandchild = Child(child, {5, 5, 20, 20});
  HWND owned = Top(WS_POPUP, {0, 0, 50, 50}, 0, top);
  // Drops the creation messages, so that the log holds only the destruction.
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : Log())
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.push_back({s.hwnd, s.msg});
  // The owned popup is gone completely before its owner hears anything. Then WM_DESTROY goes down
  // from parent to child, and WM_NCDESTROY comes back up, so a parent gets its last message after
  // its children's.
  std::vector<std::pair<HWND, UINT>> expected{{owned, WM_DESTROY},     {owned, WM_NCDESTROY},
                                              {top, WM_DESTROY},       {child, WM_DESTROY},
                                              {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
                                              {child, WM_NCDESTROY},   {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND h : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DestroyingItselfInsideItsOwnProcedureIsSafe) {
  HWND w = Top(WS_OVERLAPPEDWINDOW, {0, 0, 100, 100});
  // The window disappears while its procedure is still running; the 5 must nevertheless reach the
  // sender.
  Handlers()[WM_USER] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
    DestroyWindow(h);
    return 5;
  };
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 5);
  EXPECT_FALSE(IsWindow(w));
}

// Every window here is 200 by 100, so the expected edges give the frame's thickness. WS_CAPTION
// alone has 3-pixel sides and a top of 3 + 19 = 22; a thick frame has 4, and 4 + 19 = 23 with a
// caption. The tool window's caption is 15 high, and each scroll bar takes 16 from the right or
// the bottom.
TEST_F(WindowTest, ClientAreaFollowsTheFrameStyles) {
  struct Case {
    DWORD style;
    DWORD ex;
    RECT client;  // in window coordinates
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 200, 100}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
      {WS_POPUP | WS_THICKFRAME, 0, {4, 4, 196, 96}},
      {WS_OVERLAPPED | WS_CAPTION, 0, {3, 22, 197, 97}},
      {WS_OVERLAPPEDWINDOW, 0, {4, 23, 196, 96}},
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 18, 197, 97}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
      {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 184, 84}},
  };
  for (const Case& c : cases) {
    HWND w = Top(c.style, {50, 60, 250, 160}, c.ex);
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    // A client rectangle starts at 0,0, so it is shifted by the client origin's distance from the
    // window's corner. For the plain caption the origin is (53, 82) and the client 194 by 75: left
    // 53 - 50 = 3, top 82 - 60 = 22, right 3 + 194 = 197, bottom 22 + 75 = 97.
    RECT got{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right, o.y - wr.top + cr.bottom};
    EXPECT_EQ(got, c.client) << std::hex << c.style << " " << c.ex;
    RECT adjusted = cr;
    // The reverse calculation: the client grown by its frame must be 200 wide again, as 194 + 3 +
    // 3 is. AdjustWindowRectEx does not count scroll bars, so the case with them is left out of
    // the comparison.
    AdjustWindowRectEx(&adjusted, c.style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, c.ex);
    if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
      EXPECT_EQ(adjusted.right - adjusted.left, 200) << std::hex << c.style;
    }
    DestroyWindow(w);
  }
}

// A frame that answers WM_NCCALCSIZE itself, as a skinned form does after
// removing its caption: the client reaches the top edge, 3-pixel sides.
LRESULT SkinnedCalc(HWND, WPARAM wParam, LPARAM lParam) {
  // With a nonzero wParam, rgrc[0] comes in as the window's new rectangle and must go out as its
  // client area. The top is not touched, which is what lets the client reach the upper edge.
  if (wParam) {
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    p->rgrc[0].left += 3;
    p->rgrc[0].right -= 3;
    p->rgrc[0].bottom -= 3;
    return WVR_VALIDRECTS;
  }
  return 0;
}

TEST_F(WindowTest, RemovingTheCaptionAtRunTimeShrinksTheFrameThroughNcCalcSize) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  RECT before;
  GetClientRect(w, &before);
  // The default frame takes 23 at the top (4 of border, 19 of caption) and 4 at the bottom,
  // leaving 173 of 200.
  EXPECT_EQ(before.bottom, 200 - 23 - 4);
  SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) & ~static_cast<LONG>(WS_CAPTION));
  Log().clear();
  // Installed only now, so that the creation above was measured with the default frame.
  Handlers()[WM_NCCALCSIZE] = SkinnedCalc;
  // Changing the style bits does not recalculate the frame by itself; FRAMECHANGED asks for
  // WM_NCCALCSIZE although the window neither moves nor changes size.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, 0x37);  // NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|FRAMECHANGED
  auto seen = MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
  // Both WM_MOVE and WM_SIZE are due because the client area's origin and size changed. Here the
  // move comes first, the reverse of the order at creation.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  RECT after;
  GetClientRect(w, &after);
  // 300 - 3 - 3 = 294 wide and 200 - 3 = 197 high.
  EXPECT_EQ(after, (RECT{0, 0, 294, 197}));
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(o.x, 103);
  EXPECT_EQ(o.y, 100);
  // The point lies on the window's topmost row, which now belongs to the client.
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(150, 100)), HTCLIENT);
}

TEST_F(WindowTest, HitTestCodesOfADefaultFrame) {
  // The window spans 100 to 400 by 100 to 300 on the screen, and WM_NCHITTEST takes screen
  // coordinates. The border is 4 thick, the caption follows down to 123, and the 16-pixel scroll
  // bar lies just inside the right border, from 380 to 396, so x = 385 hits it and x = 398 hits
  // the border.
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, {100, 100, 400, 300});
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {{150, 150, HTCLIENT}, {150, 110, HTCAPTION}, {101, 200, HTLEFT},     {398, 200, HTRIGHT},
               {200, 101, HTTOP},    {200, 298, HTBOTTOM},  {101, 101, HTTOPLEFT},  {398, 298, HTBOTTOMRIGHT},
               {385, 200, HTVSCROLL}, {50, 50, HTNOWHERE},  {390, 112, HTCLOSE}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(WindowTest, CoordinatesMapBetweenNestedWindowsAndTheScreen) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {100, 50, 500, 450});
  HWND a = Child(top, {10, 20, 210, 220});
  HWND b = Child(a, {5, 5, 50, 50});
  POINT p{1, 2};
  // The offsets of all levels add up: 100 + 10 + 5 + 1 = 116 and 50 + 20 + 5 + 2 = 77.
  ClientToScreen(b, &p);
  EXPECT_EQ(p, (POINT{116, 77}));
  // The client origin of a is (110, 70) on the screen, which leaves (6, 7).
  ScreenToClient(a, &p);
  EXPECT_EQ(p, (POINT{6, 7}));
  POINT pts[2] = {{0, 0}, {3, 3}};
  MapWindowPoints(b, top, pts, 2);
  EXPECT_EQ(pts[0], (POINT{15, 25}));
  EXPECT_EQ(pts[1], (POINT{18, 28}));
  EXPECT_EQ(WindowFromPoint({117, 78}), b);
  EXPECT_EQ(WindowFromPoint({300, 300}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, {12, 22}), a);
  // Inside the parent but on no child the answer is the parent itself; outside the parent it is
  // null.
  EXPECT_EQ(ChildWindowFromPoint(top, {300, 300}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, {900, 900}), nullptr);
  EnableWindow(b, FALSE);
  EXPECT_EQ(WindowFromPoint({117, 78}), a);  // a disabled child lets the point through
  ShowWindow(a, SW_HIDE);
  // Hiding a takes b off the screen with it, so the point falls through to the top window.
  EXPECT_EQ(WindowFromPoint({117, 78}), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, {12, 22}, CWP_SKIPINVISIBLE), top);
}

TEST_F(WindowTest, ChildrenKeepCreationOrderAndZOrderChangesWithSetWindowPos) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
  HWND a = Child(top, {0, 0, 10, 10}, WS_CHILD, 1);
  HWND b = Child(top, {0, 0, 10, 10}, WS_CHILD, 2);
  HWND c = Child(top, {0, 0, 10, 10}, WS_CHILD, 3);
  // Walks the siblings from the topmost down. New children join at the bottom, which is why the
  // list starts in creation order.
  auto order = [&] {
    std::vector<HWND> v;
    for (HWND h = GetWindow(top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
  // A window given as the second argument is the one to be placed behind: c leaves the front and
  // lands directly below b.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
  EXPECT_EQ(GetDlgItem(top, 3), c);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(GetParent(a), top);
}

TEST_F(WindowTest, TopMostWindowsStayAboveAndOwnedWindowsAboveTheirOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100});
  HWND topmost = Top(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  HWND owned = Top(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, 0, owner);
  HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100});
  // The top-most window stays first in the z-order although two windows were made after it.
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), topmost);
  EXPECT_EQ(GetActiveWindow(), other);
  // Activating the owner raises it above the other window, and its owned popup comes along,
  // staying directly above it.
  SetActiveWindow(owner);
  HWND first = GetWindow(GetDesktopWindow(), GW_CHILD);
  EXPECT_EQ(first, topmost);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), owned);
  EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
  // For a popup without a parent, GetParent answers with the owner.
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetActiveWindow(), owner);  // the top-most popup never took activation
}

TEST_F(WindowTest, ShowStatesSizeTheWindowAndTellIt) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Log().clear();
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  // Other WM_SIZE messages may be in the log, so one with SIZE_MAXIMIZED is enough.
  bool sawMaximized = false;
  for (const Seen& s : Log())
    if (s.msg == WM_SIZE && s.wParam == SIZE_MAXIMIZED) sawMaximized = true;
  EXPECT_TRUE(sawMaximized);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{100, 100, 400, 300}));
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_NE(GetActiveWindow(), w);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  // ShowWindow returns whether the window was visible before the call, so the first hide answers
  // true and the second false.
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(ShowWindow(w, SW_HIDE));
}

TEST_F(WindowTest, MovingAChildSendsMoveAndSizeOnlyForWhatChanged) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
  HWND c = Child(top, {10, 10, 60, 60});
  Log().clear();
  // The child was already 50 by 50, so only its x changes, from 10 to 20.
  MoveWindow(c, 20, 10, 50, 50, TRUE);
  EXPECT_EQ(MessagesOf(c, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  Log().clear();
  // SWP_NOMOVE makes the zeros for the position count for nothing; only the size is new.
  SetWindowPos(c, nullptr, 0, 0, 70, 40, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(MessagesOf(c, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_SIZE}));
  for (const Seen& s : Log())
    if (s.msg == WM_SIZE) {
      EXPECT_EQ(s.lParam, MAKELPARAM(70, 40));
    }
}

TEST_F(WindowTest, WindowDataAndTextRoundTrip) {
  HWND w = Top(WS_POPUP, {0, 0, 10, 10});
  SetWindowLongPtr(w, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), 1234);
  // The class asks for 16 extra bytes, so an 8-byte value at offset 8 just fits.
  SetWindowLongPtr(w, 8, 99);  // class extra bytes
  EXPECT_EQ(GetWindowLongPtr(w, 8), 99);
  EXPECT_EQ(GetWindowLongPtr(w, 100), 0);  // beyond the extra bytes
  SetWindowText(w, "点菜 Order");
  char buf[64];
  // The length counts bytes, not characters.
  EXPECT_EQ(GetWindowTextLength(w), static_cast<int>(std::string("点菜 Order").size()));
  GetWindowText(w, buf, sizeof buf);
  EXPECT_STREQ(buf, "点菜 Order");
  // Room for three bytes and the terminator, which is exactly the first character.
  GetWindowText(w, buf, 4);
  EXPECT_STREQ(buf, "点");  // cut at the buffer
  SetProp(w, "Tag", reinterpret_cast<HANDLE>(7));
  // Property names are matched without regard to case, as the class name is in FindWindow below.
  EXPECT_EQ(GetProp(w, "tag"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(RemoveProp(w, "TAG"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(GetProp(w, "Tag"), nullptr);
  GetClassName(w, buf, sizeof buf);
  EXPECT_STREQ(buf, "Recorder");
  EXPECT_EQ(FindWindow("recorder", "点菜 Order"), w);
}

TEST_F(WindowTest, SetParentMovesAChildToTheDesktopAndBack) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 400});
  HWND c = Child(top, {10, 10, 60, 60});
  // SetParent returns the previous parent, which for a child put on the desktop is the desktop
  // window.
  EXPECT_EQ(SetParent(c, nullptr), top);
  EXPECT_EQ(GetAncestor(c, GA_PARENT), GetDesktopWindow());
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 10);  // its position now counts from the screen
  EXPECT_EQ(SetParent(c, top), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, c));
  EXPECT_EQ(SetParent(top, c), nullptr);  // no cycles
}

TEST_F(WindowTest, EnumChildWindowsVisitsAllDescendants) {
  HWND top = Top(WS_POPUP, {0, 0, 100, 100});
  HWND a = Child(top, {0, 0, 10, 10});
  HWND b = Child(a, {0, 0, 5, 5});
  HWND c = Child(top, {0, 0, 10, 10});
  std::vector<HWND> seen;
  // The callback captures nothing, so the vector's address travels through the LPARAM; returning
  // TRUE keeps the enumeration going. The child of a is visited before the next sibling of a.
  EnumChildWindows(top, [](HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
}

}  // namespace

namespace {

TEST(Placement, KeepsTheNormalRectangleWhileMaximized) {
  // Without the fixture nothing else guarantees that the class is registered when this test runs
  // alone.
  RegisterRecorder();
  HWND w = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ShowWindow(w, SW_MAXIMIZE);
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // The rectangle to return to is kept as edges: 30 + 300 = 330 and 40 + 200 = 240.
  EXPECT_EQ(wp.rcNormalPosition, (RECT{30, 40, 330, 240}));
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = {10, 10, 110, 60};
  // One call both ends the maximized state and applies the new normal rectangle.
  SetWindowPlacement(w, &wp);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{10, 10, 110, 60}));
  DestroyWindow(w);
}

}  // namespace
