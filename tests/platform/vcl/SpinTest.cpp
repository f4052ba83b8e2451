/*
 * Exercises a spin edit and the arrow button inside it with keys, mouse clicks and typed text,
 * then the button on its own. The spin edit fixture starts at 3 in a range of 1 to 5 with the
 * focus in the control, and the expected values follow from there. A second edit is there to take
 * the focus away, which makes the spin edit correct its text.
 */
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "vcl/Spin.h"

namespace {

class TSpinEvents : public TObject {
 public:
  std::vector<String> Log;
  void Up(TObject*) { Log.push_back("up"); }
  void Down(TObject*) { Log.push_back("down"); }
};

class SpinEditTest : public BarsVclTest {
 protected:
  void SetUp() override {
    BarsVclTest::SetUp();
    Spin = Make<TSpinEdit>(20, 20, 100, 24);
    Spin->SetMinValue(1);
    Spin->SetMaxValue(5);
    Spin->SetValue(3);
    Other = Make<TBarsTestEdit>(20, 60, 100, 24);
    Pump();
    Spin->SetFocus();
    Pump();
  }
  void ClickArrow(bool up) {
    TSpinButton* b = Spin->Button();
    // A height of 2 lies in the upper arrow, and 3 pixels above the bottom in the lower one.
    Click(b, b->Width() / 2, up ? 2 : b->Height() - 3);
  }
  TSpinEdit* Spin = nullptr;
  TBarsTestEdit* Other = nullptr;
};

TEST_F(SpinEditTest, ArrowKeysAndButtonsStepWithinTheRange) {
  // Three Ups go 4, 5 and stay at 5; two clicks go back to 3, and six Downs stop at 1. With an
  // increment of 3 the next click gives 4.
  Key(VK_UP);
  EXPECT_EQ(Spin->Value(), 4);
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(Spin->Value(), 5);
  EXPECT_EQ(Spin->Text(), "5");
  ClickArrow(false);
  ClickArrow(false);
  EXPECT_EQ(Spin->Value(), 3);
  for (int i = 0; i < 6; ++i) Key(VK_DOWN);
  EXPECT_EQ(Spin->Value(), 1);
  EXPECT_EQ(GetFocus(), Spin->Handle());
  Spin->SetIncrement(3);
  ClickArrow(true);
  EXPECT_EQ(Spin->Value(), 4);
}

TEST_F(SpinEditTest, TheButtonSitsInsideAtTheRight) {
  TSpinButton* b = Spin->Button();
  EXPECT_EQ(b->Parent(), Spin);
  EXPECT_EQ(b->Left() + b->Width(), Spin->ClientWidth());
  EXPECT_EQ(b->Height(), Spin->ClientHeight());
}

TEST_F(SpinEditTest, OnlyNumbersAreTypedAndLeavingMendsTheValue) {
  Spin->SelectAll();
  // The x is refused, so the text is the 4 that replaced the selection.
  SimulateText("4x");
  Key('X');
  Pump();
  EXPECT_EQ(Spin->Text(), "4");
  Spin->SelectAll();
  SimulateText("99");
  Pump();
  EXPECT_EQ(Spin->Value(), 5);  // read within the range
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Spin->Text(), "5");  // and written back on leaving
  Spin->SetText("abc");
  // Text without a number reads as 1, the lower limit here.
  EXPECT_EQ(Spin->Value(), 1);
}

TEST_F(SpinEditTest, WithTheEditorDisabledOnlyTheArrowsChangeIt) {
  Spin->SetEditorEnabled(false);
  Spin->SelectAll();
  SimulateText("2");
  Pump();
  EXPECT_EQ(Spin->Text(), "3");
  Key(VK_UP);
  EXPECT_EQ(Spin->Value(), 4);
}

TEST_F(SpinEditTest, EqualLimitsMeanNoLimits) {
  // With both limits 0 the range no longer applies, so -40 is kept.
  Spin->SetMinValue(0);
  Spin->SetMaxValue(0);
  Spin->SetValue(-40);
  EXPECT_EQ(Spin->Value(), -40);
  Spin->SetValue(2147483647);
  ClickArrow(true);
  EXPECT_EQ(Spin->Value(), 2147483647);  // no overflow past the largest number
}

class SpinButtonTest : public BarsVclTest {};

TEST_F(SpinButtonTest, ArrowsRaiseTheirEventsAndFocusTheControl) {
  TSpinEvents events;
  auto* edit = Make<TBarsTestEdit>(10, 10, 80, 22);
  auto* b = Make<TSpinButton>(100, 10, 20, 25);
  b->OnUpClick = TNotifyEvent(&events, &TSpinEvents::Up);
  b->OnDownClick = TNotifyEvent(&events, &TSpinEvents::Down);
  b->SetFocusControl(edit);
  Pump();
  // The button is 25 high, so 3 hits the upper arrow and 21 the lower.
  Click(b, 10, 3);
  Click(b, 10, 21);
  Click(b, 10, 21);
  EXPECT_EQ(events.Log, (std::vector<String>{"up", "down", "down"}));
  EXPECT_EQ(GetFocus(), edit->Handle());
  // Deleting the edit must clear the button's reference to it; the next click then raises its
  // event with no control to focus.
  delete edit;
  EXPECT_EQ(b->FocusControl(), nullptr);
  Click(b, 10, 3);
  EXPECT_EQ(events.Log.size(), 4u);
}

}  // namespace
