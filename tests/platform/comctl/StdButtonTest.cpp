/*
 * Drives the standard button class with simulated mouse and keyboard input as well as direct
 * messages, and checks both the state a button reports and what its parent hears. Input is
 * simulated first and then pumped, after which the tests read the host's log of notifications or
 * the list of drawn items. Both are shared between steps, so a test clears them when it starts a
 * new count.
 */
#include <gtest/gtest.h>

#include "StdTestUtil.h"

namespace {

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { host = MakeHost(); }
  void TearDown() override { DestroyAll(); }
  // Without a position, buttons land on the same spot; a test that clicks one of several must
  // space them out or destroy the earlier one.
  HWND Button(DWORD style, const char* text = "Button", int x = 10, int y = 10, int id = 100) {
    return MakeChild(host, "BUTTON", text, style | WS_TABSTOP, x, y, 90, 24, id);
  }
  HWND host = nullptr;
};

TEST_F(ButtonTest, ClickNotifiesOnceAndDraggingOffCancels) {
  HWND b = Button(BS_PUSHBUTTON);
  SimulateClick(b, 20, 10);
  Pump();
  EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
  EXPECT_EQ(GetFocus(), b);
  HostLog().clear();
  // The button is 90 wide, so x = 200 lies well outside it and the mouse button is released off
  // the control.
  POINT in = ScreenOf(b, 20, 10), out = ScreenOf(b, 200, 10);
  SimulateDrag(in.x, in.y, out.x, out.y);
  Pump();
  EXPECT_EQ(CountCode(b, BN_CLICKED), 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
  EnableWindow(b, FALSE);
  SendMessage(b, BM_CLICK, 0, 0);
  // The log was not cleared after the BM_CLICK above, so a count still at 1 means the disabled
  // button added nothing.
  EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
}

TEST_F(ButtonTest, CheckBoxKindsStepThroughTheirStates) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> after;  // the check state after each click
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the owner decides
  };
  for (const Case& c : cases) {
    HWND b = Button(c.style, "Check");
    HostLog().clear();
    for (LRESULT want : c.after) {
      SimulateClick(b, 5, 12);
      Pump();
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), want) << c.style;
    }
    EXPECT_EQ(CountCode(b, BN_CLICKED), 3);
    // The next kind is created at the same place, where this box would otherwise still be in the
    // way of the clicks.
    DestroyWindow(b);
  }
  HWND two = Button(BS_AUTOCHECKBOX);
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);  // a two-state box has no third state
  EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  HWND push = Button(BS_PUSHBUTTON);
  SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
  // Push buttons have no check state, so BM_SETCHECK leaves them unchecked.
  EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, SpaceTogglesACheckBoxOnce) {
  HWND b = Button(BS_AUTOCHECKBOX);
  SetFocus(b);
  // One press brings a key down, a character and a key up. If two of them toggled the box, it
  // would end unchecked with two clicks reported.
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
}

TEST_F(ButtonTest, AutoRadioButtonsUncheckOnlyTheirGroup) {
  // WS_GROUP opens a group that runs up to the next sibling with WS_GROUP: r1, r2 and r3 form one
  // group, and "Other" starts the next. Creation order therefore matters here.
  HWND r1 = Button(BS_AUTORADIOBUTTON | WS_GROUP, "One", 10, 10, 1);
  HWND r2 = Button(BS_AUTORADIOBUTTON, "Two", 10, 40, 2);
  HWND r3 = Button(BS_AUTORADIOBUTTON, "Three", 10, 70, 3);
  HWND other = Button(BS_AUTORADIOBUTTON | WS_GROUP, "Other", 10, 100, 4);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  SimulateClick(r2, 5, 12);
  Pump();
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(r2, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(ButtonTest, OwnerDrawAsksTheParentWithTheState) {
  HWND b = Button(BS_OWNERDRAW, "", 10, 10, 7);
  UpdateWindow(b);
  ASSERT_FALSE(DrawnItems().empty());
  EXPECT_EQ(DrawnItems().back().CtlType, ODT_BUTTON);
  EXPECT_EQ(DrawnItems().back().CtlID, 7u);
  EXPECT_EQ(DrawnItems().back().itemState & ODS_SELECTED, 0u);
  DrawnItems().clear();
  // Sets the pushed look without a click; the repaint must then carry ODS_SELECTED to the parent.
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  UpdateWindow(b);
  ASSERT_FALSE(DrawnItems().empty());
  EXPECT_TRUE(DrawnItems().back().itemState & ODS_SELECTED);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(ButtonTest, GroupBoxLetsClicksThroughAndDialogCodes) {
  HWND g = MakeChild(host, "BUTTON", "Group", BS_GROUPBOX, 10, 10, 200, 100);
  // The point is the middle of the 200 by 100 box. A group box must not take it, so the press has
  // to show up in the parent's log as WM_LBUTTONDOWN.
  SimulateClick(g, 100, 50);
  Pump();
  bool parentHeard = false;
  for (const Heard& h : HostLog()) parentHeard |= h.msg == WM_LBUTTONDOWN;
  EXPECT_TRUE(parentHeard);
  EXPECT_EQ(SendMessage(g, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  HWND def = Button(BS_DEFPUSHBUTTON, "OK", 10, 150);
  EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // Dialogs find their default button through WM_GETDLGCODE, so the answer has to follow a style
  // changed at run time.
  SendMessage(def, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

}  // namespace
