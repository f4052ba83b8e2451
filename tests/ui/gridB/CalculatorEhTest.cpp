// The pocket calculator: results of key sequences, and its popup taking
// clicks on its buttons and handing the value to its owner on "Ok".
#include <gtest/gtest.h>

#include "../../platform/vcl/StdCtrlsTestUtil.h"
#include "gridB/CalculatorEh.h"

namespace {

struct Owner : IDropDownOwnerEh {
  std::vector<bool> closed;
  void CloseUp(bool Accept) override { closed.push_back(Accept); }
};

class CalculatorEhTest : public VclFormTest {};

TEST_F(CalculatorEhTest, KeySequencesShowTheirResults) {
  auto* calc = Make<TCalculatorEh>(10, 10);
  PumpVcl();
  struct Case {
    const char* keys;
    const char* shown;
    const char* equals;  // the equals button afterwards
  };
  const Case cases[] = {
      {"12+3\r", "15", "Ok"},
      {"12+3\r2", "2", "Ok"},  // a digit after a result starts a new number
      {"200+10%", "220", "Ok"},
      {"50*10%", "5", "Ok"},
      {"7-2*3=", "15", "Ok"},
      {"8/0=", "Error", "Ok"},
      {"8/0=5+", "Error", "Ok"},  // only C leaves the error
      {"8/0=C", "0", "Ok"},
      {"12345678901234567890", "123456789012345", "Ok"},
      {"1I23456789012345678", "-123456789012345", "Ok"},
      {"5I\b", "0", "Ok"},
      {"123\b", "12", "Ok"},
      {"1.5+1,25=", "2.75", "Ok"},
      {"9S", "3", "Ok"},
      {"4R", "0.25", "Ok"},
      {"0R", "Error", "Ok"},
      {"5IS", "Error", "Ok"},
      // A pending operation on an operand of 0 still computes.
      {"0+5", "5", "="},
      {"0-5\r", "-5", "Ok"},
      {"0*5\r", "0", "Ok"},
      {"12-12=-5\r", "-5", "Ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    calc->ResetCalculator();
    for (const char* k = c.keys; *k; ++k) calc->HandleCalcKey(*k);
    EXPECT_EQ(calc->ShownText(), c.shown);
    EXPECT_EQ(calc->EqualsCaption(), c.equals);
  }
}

TEST_F(CalculatorEhTest, PopupComputesThenHandsTheValueOver) {
  auto* calc = new TPopupCalculatorEh(form);
  Owner owner;
  calc->DropDownOwner = &owner;
  calc->HandleNeeded();
  const TPoint at = form->ClientToScreen(TPoint{20, 20});
  SetWindowPos(calc->Handle(), HWND_TOPMOST, at.x, at.y, calc->Width(), calc->Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  calc->SetVisible(true);
  calc->SetValue(Variant(0.0));
  PumpVcl();
  auto click = [&](const char* name) {
    auto* b = dynamic_cast<TControl*>(calc->FindComponent(name));
    ASSERT_NE(b, nullptr) << name;
    ClickAt(calc, b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
  };
  // 0 - 5: the equals button reads "=" and computes; then "Ok" accepts.
  click("SpeedButton14");
  click("SpeedButton9");
  EXPECT_EQ(calc->EqualsCaption(), "=");
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(calc->Handle(), String(QUILLA_TEST_TMP) + "/gridB_calculator.png"));
  click("spEqual");
  EXPECT_TRUE(owner.closed.empty());
  EXPECT_EQ(calc->ShownText(), "-5");
  click("spEqual");
  EXPECT_EQ(owner.closed, std::vector<bool>{true});
  EXPECT_EQ(calc->GetValue().AsDouble(), -5.0);
  // The C button lies over Cancel: a click there clears; the error state
  // gives no value.
  click("SpeedButton24");
  EXPECT_EQ(calc->ShownText(), "0");
  calc->HandleCalcKey('R');
  calc->SetValue(Variant(0.0));
  calc->HandleCalcKey('R');
  EXPECT_TRUE(calc->GetValue().IsEmpty());
}

}  // namespace
