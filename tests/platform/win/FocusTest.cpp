/*
 * Tests activation, focus, modal loops, mouse and keyboard by simulating input and comparing the
 * messages that the windows receive. Windows of the recorder class leave what they get in Log(),
 * and a test can answer a message itself through Handlers(). Simulated input waits until a message
 * loop such as Pump() retrieves it, so the usual course is to clear the log, simulate, pump and
 * then compare. The log and the handlers are shared between tests, which therefore call CleanUp()
 * before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WinTestUtil.h"
#include "win/Simulate.h"

namespace {

class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
  HWND Top(DWORD style, RECT r, DWORD ex = 0, HWND owner = nullptr, const char* cls = "Recorder") {
    return CreateWindowEx(ex, cls, "top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr,
                          nullptr, nullptr);
  }
  HWND Child(HWND parent, RECT r) {
    return CreateWindowEx(0, "Recorder", "child", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  }
  // Keeps the log's order across windows, so a test can check how the messages of two windows
  // interleave; MessagesOf() looks at a single window.
  static std::vector<std::pair<HWND, UINT>> Trace(const std::vector<UINT>& only) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Seen& s : Log())
      if (std::find(only.begin(), only.end(), s.msg) != only.end()) out.push_back({s.hwnd, s.msg});
    return out;
  }
};

TEST_F(FocusTest, ActivationAndFocusMessagesComeInThePlatformsOrder) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HWND edit = Child(a, {10, 10, 100, 30});
  SetFocus(edit);
  // Created without WS_VISIBLE, so the activation waits for ShowWindow() and comes after the log
  // was cleared.
  HWND b = Top(WS_OVERLAPPEDWINDOW, {50, 50, 350, 250});
  Log().clear();
  ShowWindow(b, SW_SHOW);
  // WM_ACTIVATEAPP is looked for but absent from the expected list: the activation stays within
  // one application, so the message must not come.
  auto trace = Trace({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATEAPP});
  // The old window is told first, then the new one, and the focus moves after both activations.
  std::vector<std::pair<HWND, UINT>> expected{{a, WM_NCACTIVATE}, {a, WM_ACTIVATE},    {b, WM_NCACTIVATE},
                                              {b, WM_ACTIVATE},   {edit, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
  EXPECT_EQ(trace, expected);
  // Each message names the other side: the window that the activation or the focus goes to, or the
  // one it comes from.
  for (const Seen& s : Log()) {
    if (s.hwnd == a && s.msg == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(s.wParam), WA_INACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), b);
    }
    if (s.hwnd == b && s.msg == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(s.wParam), WA_ACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), a);
    }
    if (s.msg == WM_KILLFOCUS) {
      EXPECT_EQ(reinterpret_cast<HWND>(s.wParam), b);
    }
    if (s.msg == WM_SETFOCUS) {
      EXPECT_EQ(reinterpret_cast<HWND>(s.wParam), edit);
    }
  }
  // Focusing a window of the inactive one activates it first.
  Log().clear();
  SetFocus(edit);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), edit);
  auto again = Trace({WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS});
  // Activating a first gives a itself the focus, so the focus passes from b to a and from there to
  // edit.
  std::vector<std::pair<HWND, UINT>> expected2{
      {b, WM_ACTIVATE}, {a, WM_ACTIVATE}, {b, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {edit, WM_SETFOCUS}};
  EXPECT_EQ(again, expected2);
}

TEST_F(FocusTest, HidingTheActiveWindowActivatesItsOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HWND popup = Top(WS_POPUP | WS_VISIBLE, {10, 10, 100, 100}, 0, owner);
  ASSERT_EQ(GetActiveWindow(), popup);
  // other was activated later than owner, so going by the most recent window would pick other; the
  // popup's owner has to win.
  ShowWindow(popup, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
  // The owner takes its popup with it, which leaves other.
  EXPECT_EQ(GetActiveWindow(), other);
}

// Runs a modal loop as the class library does: the owner is disabled while
// the dialog lives and enabled again before the dialog goes away.
std::map<HWND, bool> ended;
void ModalLoop(HWND dialog, HWND owner) {
  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  MSG m;
  // Looking up a dialog that is not in the map yet adds it as false, so the loop runs until the
  // WM_CLOSE handler sets the entry. A false result from GetMessageWithinLimit() ends it too.
  while (!ended[dialog] && GetMessageWithinLimit(m)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The owner is enabled before the dialog is destroyed: while disabled it could not take the
  // activation back, which would then go to some other window.
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
}

// Two loops nest here. The outer one, for first, dispatches WM_USER, and the handler runs the loop
// for second inside that dispatch. The inner loop retrieves the click on second, whose handler
// posts WM_CLOSE; once that has ended the inner loop, the WM_USER handler goes on and closes first
// in the same way.
TEST_F(FocusTest, NestedModalLoopsDisableAndReEnableTheirOwners) {
  ended.clear();
  HWND main = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 600, 500});
  HWND first = Top(WS_POPUP | WS_CAPTION | WS_SYSMENU, {50, 50, 350, 300}, 0, main);
  HWND second = Top(WS_POPUP | WS_CAPTION | WS_SYSMENU, {400, 100, 550, 250}, 0, first);
  std::vector<std::string> events;
  // Answering without the default handling keeps the window alive; ModalLoop() destroys it after
  // it has enabled the owner.
  Handlers()[WM_CLOSE] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
    ended[h] = true;
    return 0;
  };
  Handlers()[WM_USER] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
    if (h == first) {
      ModalLoop(second, first);
      events.push_back("second closed");
      events.push_back(IsWindowEnabled(first) ? "first enabled" : "first disabled");
      events.push_back(GetActiveWindow() == first ? "first active" : "first not active");
      PostMessage(first, WM_CLOSE, 0, 0);
    }
    return 0;
  };
  Handlers()[WM_LBUTTONDOWN] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
    if (h == first) events.push_back("first clicked");
    if (h == second) {
      events.push_back(IsWindowEnabled(main) || IsWindowEnabled(first) ? "owners enabled" : "owners disabled");
      // A click on the window under the modal one is refused.
      SimulateClick(first, 10, 10);
      PostMessage(second, WM_CLOSE, 0, 0);
    }
    return 0;
  };
  // Both wait in the queue before a loop runs: the posted message opens second, and the click then
  // finds it shown.
  PostMessage(first, WM_USER, 0, 0);
  SimulateClick(second, 20, 20);
  ModalLoop(first, main);
  // No "first clicked" in the list shows that the click on the disabled window was refused.
  EXPECT_EQ(events, (std::vector<std::string>{"owners disabled", "second closed", "first enabled", "first active"}));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(second));
}

// A disabled window (the owner of a modal dialog) gets no mouse input at
// all: no press, move, release or wheel reaches it or its children, so that
// a release can never act on a press the window did not have. A press only
// brings its enabled popup forward.
TEST_F(FocusTest, ADisabledWindowGetsNoMouseInputAtAll) {
  const std::vector<UINT> mouse{WM_MOUSEMOVE,   WM_LBUTTONDOWN,   WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                WM_RBUTTONUP,   WM_NCMOUSEMOVE,   WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_MOUSEWHEEL,
                                WM_SETCURSOR,   WM_MOUSEACTIVATE};
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HWND child = Child(owner, {10, 10, 100, 60});
  HWND popup = Top(WS_POPUP | WS_VISIBLE, {400, 0, 500, 100}, 0, owner);
  SetFocus(child);
  Pump();
  EnableWindow(owner, FALSE);
  SetActiveWindow(popup);
  // The first two are client points and are converted below. onCaption is used as a screen point
  // as it stands, since owner sits at 0, 0.
  POINT inChild{20, 20}, inOwner{200, 150}, onCaption{150, 5};
  ClientToScreen(child, &inChild);
  ClientToScreen(owner, &inOwner);
  for (POINT p : {inChild, inOwner, onCaption}) {
    // Pumping before the clear keeps what is left from the round before out of this one.
    Pump();
    Log().clear();
    SimulateMouseMove(p.x, p.y);
    SimulateMouseDown(p.x, p.y);
    // The release comes a little away from the press, which makes a small drag; a right click
    // (button 1) and the wheel follow.
    SimulateMouseMove(p.x + 3, p.y + 2);
    SimulateMouseUp(p.x + 3, p.y + 2);
    SimulateClick(p.x, p.y, 1);
    SimulateWheel(p.x, p.y, 120);
    Pump();
    EXPECT_EQ(MessagesOf(owner, mouse), std::vector<UINT>{}) << p.x << "," << p.y;
    EXPECT_EQ(MessagesOf(child, mouse), std::vector<UINT>{}) << p.x << "," << p.y;
    EXPECT_EQ(GetActiveWindow(), popup);
  }
  // Enabled again, the same input reaches it.
  EnableWindow(owner, TRUE);
  Log().clear();
  SimulateMouseMove(inChild.x, inChild.y);
  SimulateClick(inChild.x, inChild.y);
  Pump();
  // There are two moves because SimulateClick() moves the pointer itself before it presses, after
  // the move simulated on its own.
  EXPECT_EQ(MessagesOf(child, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// The wheel goes to the focus or the active window: not when that window
// is disabled.
TEST_F(FocusTest, TheWheelDoesNotReachADisabledActiveWindow) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  Pump();
  ASSERT_EQ(GetActiveWindow(), a);
  EnableWindow(a, FALSE);
  // Disabling a window does not deactivate it, so the wheel still has this window as its target
  // and must be held back because of the disabling.
  ASSERT_EQ(GetActiveWindow(), a);
  Log().clear();
  SimulateWheel(50, 50, 120);
  Pump();
  EXPECT_EQ(MessagesOf(a, {WM_MOUSEWHEEL}), std::vector<UINT>{});
  EnableWindow(a, TRUE);
  SimulateWheel(50, 50, 120);
  Pump();
  EXPECT_EQ(MessagesOf(a, {WM_MOUSEWHEEL}), std::vector<UINT>{WM_MOUSEWHEEL});
}

TEST_F(FocusTest, CaptureKeepsTheMouseDuringADragEvenOutsideTheWindow) {
  HWND a = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = Top(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  Handlers()[WM_LBUTTONDOWN] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
    SetCapture(h);
    return 0;
  };
  Handlers()[WM_LBUTTONUP] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    ReleaseCapture();
    return 0;
  };
  Pump();
  Log().clear();
  // Two steps give moves to 150, 55 and to 250, 60; with the move to the start, the press and the
  // release that makes five messages. The drag ends over b, yet all five must go to a, which holds
  // the capture.
  SimulateDrag(50, 50, 250, 60, 2);
  Pump();
  std::vector<Seen> mouse;
  for (const Seen& s : Log())
    if (s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) mouse.push_back(s);
  ASSERT_EQ(mouse.size(), 5u);  // move, down, move, move, up
  for (const Seen& s : mouse) EXPECT_EQ(s.hwnd, a);
  EXPECT_EQ(GET_X_LPARAM(mouse[3].lParam), 250);  // client coordinates of a, beyond its edge
  EXPECT_EQ(mouse[4].msg, WM_LBUTTONUP);
  EXPECT_EQ(MessagesOf(a, {WM_CAPTURECHANGED}).size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
  Log().clear();
  // With the capture released, a move goes to the window under the pointer again.
  SimulateMouseMove(260, 50);
  Pump();
  EXPECT_EQ(MessagesOf(b, {WM_MOUSEMOVE}).size(), 1u);
}

TEST_F(FocusTest, DraggingTheCaptionMovesTheWindow) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Pump();
  SimulateDrag(200, 110, 250, 140, 3);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  // The pointer went 50 to the right and 30 down, and the window with it at an unchanged size: 100
  // + 50 = 150 and 100 + 30 = 130.
  EXPECT_EQ(r, (RECT{150, 130, 450, 330}));
  // And the bottom-right corner sizes it.
  SimulateDrag(448, 328, 468, 348, 2);
  Pump();
  GetWindowRect(w, &r);
  // The corner moved by 20 both ways while left and top stayed: 450 + 20 = 470 and 330 + 20 = 350.
  EXPECT_EQ(r, (RECT{150, 130, 470, 350}));
}

TEST_F(FocusTest, DoubleClicksOnlyForClassesThatAskForThem) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = "PlainClicks";
  RegisterClass(&wc);
  HWND dbl = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND plain = Top(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, 0, nullptr, "PlainClicks");
  Pump();
  Log().clear();
  SimulateDblClick(50, 50);
  SimulateDblClick(250, 50);
  Pump();
  std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  // WM_LBUTTONDBLCLK takes the place of the second press and is still followed by a release of its
  // own.
  EXPECT_EQ(MessagesOf(dbl, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(MessagesOf(plain, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(FocusTest, ClicksActivateExceptOnNonActivatingPopups) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 0, 500, 200});
  HWND list = Top(WS_POPUP | WS_BORDER | WS_VISIBLE, {600, 0, 700, 100}, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, b);
  Pump();
  ASSERT_EQ(GetActiveWindow(), b);
  SimulateClick(100, 100);
  Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  SetActiveWindow(b);
  Log().clear();
  // The list has WS_EX_NOACTIVATE, so it receives the press while b keeps both the activation and
  // the focus.
  SimulateClick(650, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(MessagesOf(list, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(FocusTest, MouseLeaveIsPostedOnceWhenTracked) {
  HWND a = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  // Tracking ends once the leave has been posted, so it is asked for anew at each move. The moves
  // outside a do not reach a and so cannot start it again, which leaves one message for two moves.
  Handlers()[WM_MOUSEMOVE] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = h;
    TrackMouseEvent(&t);
    return 0;
  };
  SimulateMouseMove(50, 50);
  Pump();
  Log().clear();
  SimulateMouseMove(500, 500);
  SimulateMouseMove(510, 500);
  Pump();
  EXPECT_EQ(MessagesOf(a, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(FocusTest, KeyStateFollowsTheMessagesRetrieved) {
  HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  Pump();
  bool shiftSeenDown = false;
  Handlers()[WM_KEYDOWN] = [&](HWND, WPARAM vk, LPARAM) -> LRESULT {
    // Shift is already up again when Pump() starts, as all the key events were queued before.
    // Seeing it down here shows that GetKeyState() goes by the messages retrieved so far.
    if (vk == 'X') shiftSeenDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    return 0;
  };
  SimulateKeyDown(VK_SHIFT);
  // The asynchronous state follows the input at once, without a message being retrieved.
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);  // not yet retrieved
  SimulateKey('X');
  SimulateKeyUp(VK_SHIFT);
  Pump();
  EXPECT_TRUE(shiftSeenDown);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  // Numeric pad keys keep their own codes.
  Log().clear();
  SimulateKey(VK_ADD);
  SimulateKey(VK_DELETE);
  SimulateKey(VK_F9);
  Pump();
  std::vector<WPARAM> downs;
  for (const Seen& s : Log())
    if (s.msg == WM_KEYDOWN && s.hwnd == a) downs.push_back(s.wParam);
  // The values of VK_ADD, VK_DELETE and VK_F9; the first stays 107 and does not turn into the code
  // of the '+' key in the main block.
  EXPECT_EQ(downs, (std::vector<WPARAM>{107, 46, 120}));
}

}  // namespace

namespace {

class FocusMoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
};

TEST_F(FocusMoreTest, ATitleBarControlStartsASystemMoveOfItsForm) {
  // A caption-less form whose title bar is a child control: pressing it
  // hands the drag to the system as a caption press.
  HWND form = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND bar = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 24, form, nullptr, nullptr, nullptr);
  Handlers()[WM_LBUTTONDOWN] = [bar, form](HWND h, WPARAM, LPARAM) -> LRESULT {
    if (h == bar) {
      // Any capture is given up first, so that the system's move can take the mouse for itself.
      ReleaseCapture();
      SendMessage(form, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    return 0;
  };
  Pump();
  SimulateDrag(150, 110, 190, 150, 4);
  Pump();
  RECT r;
  GetWindowRect(form, &r);
  // The pointer went from 150, 110 to 190, 150, so both edges move by 40: 100 + 40 = 140.
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 140);
  // Without the button held there is nothing to follow.
  SendMessage(form, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  GetWindowRect(form, &r);
  EXPECT_EQ(r.left, 140);
  // No move was started, so nothing holds the mouse afterwards.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FocusMoreTest, HidingOrDestroyingTheFocusedChildReturnsTheFocusToItsParent) {
  HWND form = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND a = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, form, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, form, nullptr, nullptr, nullptr);
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), form);
  SetFocus(b);
  // Cleared here so that the one WM_KILLFOCUS counted below comes from the destruction.
  Log().clear();
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), form);
  EXPECT_EQ(MessagesOf(b, {WM_KILLFOCUS}).size(), 1u);
}

TEST_F(FocusMoreTest, TheWheelGoesToTheFocusAndUpToParentsThatHandleIt) {
  HWND form = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND grid = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, form, nullptr, nullptr, nullptr);
  SetFocus(grid);
  Pump();
  Log().clear();
  // The pointer is at 250, 150, off the grid, yet the grid gets the wheel because it has the
  // focus. It leaves the message to the default handling, which passes it on to the parent with
  // the same delta of -120.
  SimulateWheel(250, 150, -WHEEL_DELTA);
  Pump();
  std::vector<std::pair<HWND, int>> got;
  for (const Seen& s : Log())
    if (s.msg == WM_MOUSEWHEEL) got.push_back({s.hwnd, GET_WHEEL_DELTA_WPARAM(s.wParam)});
  EXPECT_EQ(got, (std::vector<std::pair<HWND, int>>{{grid, -120}, {form, -120}}));
}

// A result other than 0 eats the message; whatever the hook does not want goes on through
// CallNextHookEx().
LRESULT EatRightClicks(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == WM_RBUTTONDOWN) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FocusMoreTest, AMouseHookCanEatClicks) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HHOOK hook = SetWindowsHookEx(WH_MOUSE, EatRightClicks, nullptr, GetCurrentThreadId());
  Pump();
  Log().clear();
  SimulateClick(50, 50, 1);
  SimulateClick(50, 50, 0);
  Pump();
  // Taken off here, or it would go on eating right clicks in later tests.
  UnhookWindowsHookEx(hook);
  // The right release still arrives although its press was eaten, because the hook looks for
  // WM_RBUTTONDOWN alone.
  EXPECT_EQ(MessagesOf(w, {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_RBUTTONUP, WM_LBUTTONDOWN}));
}

}  // namespace

namespace {

TEST(KeyNames, KeysAndCharactersMapBothWays) {
  struct Case {
    BYTE vk;
    const char* name;
  } cases[] = {{VK_F5, "F5"}, {VK_DELETE, "Del"}, {'A', "A"}, {VK_ADD, "Num +"}, {VK_RETURN, "Enter"}, {VK_NUMPAD3, "Num 3"}};
  for (const Case& c : cases) {
    char buf[32];
    // The key goes into bits 16 to 23, the place of the scan code in a key message's lParam; here
    // the virtual key code itself is put there, so VK_F5, 0x74, becomes 0x740000.
    GetKeyNameText(static_cast<LONG>(c.vk) << 16, buf, sizeof buf);
    EXPECT_STREQ(buf, c.name);
  }
  EXPECT_EQ(VkKeyScan('a'), 'A');
  // The low byte is the key and 0x100 means that Shift is needed, so 'A' gives 0x141.
  EXPECT_EQ(VkKeyScan('A'), 0x100 | 'A');
  EXPECT_EQ(VkKeyScan('?'), 0x100 | VK_OEM_2);
  EXPECT_EQ(VkKeyScan('-'), VK_OEM_MINUS);
  BYTE keys[256] = {};
  WORD ch = 0;
  // 0x80 marks a key as held down. The 1 stored for VK_CAPITAL further on is the other bit in use,
  // which marks a key as switched on.
  keys[VK_SHIFT] = 0x80;
  EXPECT_EQ(ToAscii(VK_OEM_7, 0, keys, &ch, 0), 1);
  EXPECT_EQ(ch, '"');
  keys[VK_SHIFT] = 0;
  keys[VK_CAPITAL] = 1;
  EXPECT_EQ(ToAscii('Q', 0, keys, &ch, 0), 1);
  EXPECT_EQ(ch, 'Q');
  // A function key has no character, so the result is 0 and ch is not looked at again.
  EXPECT_EQ(ToAscii(VK_F2, 0, keys, &ch, 0), 0);
}

}  // namespace

namespace {

TEST(MouseHover, IsPostedOnceAfterThePointerRests) {
  RegisterRecorder();
  CleanUp();
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The pointer has to be inside w before tracking starts, and the hover message must report this
  // position, 40, 30.
  SimulateMouseMove(40, 30);
  Pump();
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_HOVER;
  t.hwndTrack = w;
  t.dwHoverTime = 30;
  TrackMouseEvent(&t);
  Log().clear();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, w, WM_MOUSEHOVER, WM_MOUSEHOVER));
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 30);
  // 50 ms is longer than the hover time of 30 ms, so a second hover would be waiting by now if
  // tracking had not ended with the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(PeekMessage(&m, w, WM_MOUSEHOVER, WM_MOUSEHOVER, PM_REMOVE));
  CleanUp();
}

}  // namespace

namespace {

TEST(InputOrder, PeekingForKeysLeavesAPendingClickUntouched) {
  RegisterRecorder();
  CleanUp();
  HWND a = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ASSERT_EQ(GetActiveWindow(), b);
  SimulateClick(100, 100);
  SimulateKey(VK_F3);
  // The filter passes over the click that was queued before the key. Handling that click just to
  // find out where the key belongs would already activate a.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, b);  // the key went where the focus was when it was looked at
  EXPECT_EQ(GetActiveWindow(), b);  // the click has not happened yet
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Emptying the queue brought the click out, and that activated a.
  EXPECT_EQ(GetActiveWindow(), a);
  CleanUp();
}

}  // namespace
