// The drop-down value editors: the pocket calculator (results of key
// sequences, its popup taking clicks and handing the value to its owner on
// "Ok"), the popup month calendar closing through its owner, and the list
// of remembered texts.
#include <gtest/gtest.h>

#include "../../platform/vcl/StdCtrlsTestUtil.h"
#include "gridB/CalculatorEh.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

struct Owner : IDropDownOwnerEh {
  std::vector<bool> closed;
  void CloseUp(bool Accept) override { closed.push_back(Accept); }
};

// A component that owns a calendar and closes it.
struct CalendarOwner : TComponent, IDropDownOwnerEh {
  CalendarOwner() : TComponent(nullptr) {}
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

TEST(MRUListEh, RemembersTheMostRecentWithinTheLimit) {
  TMRUListEh list;
  auto items = [&] {
    std::vector<String> v;
    for (int i = 0; i < list.Items()->Count(); ++i) v.push_back(list.Items()->Strings(i));
    return v;
  };
  list.SetLimit(3);
  for (const char* t : {"A", "B", "C", "D"}) list.Remember(t);
  EXPECT_EQ(items(), (std::vector<String>{"B", "C", "D"}));
  list.Remember("B");
  EXPECT_EQ(items(), (std::vector<String>{"C", "D", "B"}));
  list.Remember("   ");
  list.Remember("d");  // the spelling remembered first stays
  EXPECT_EQ(items(), (std::vector<String>{"C", "B", "D"}));
  list.Remember("E ");
  EXPECT_EQ(items(), (std::vector<String>{"B", "D", "E "}));
  list.SetLimit(2);
  EXPECT_EQ(items(), (std::vector<String>{"D", "E "}));
  list.CaseSensitive = true;
  list.Remember("d");
  EXPECT_EQ(items(), (std::vector<String>{"E ", "d"}));

  // Filtering by what is typed, case aside unless asked; a waiting key
  // press stops a long filtering early.
  TMRUListEh names;
  for (const char* t : {"宫保鸡丁", "宫廷糕点", "apple", "Apricot", "banana"}) names.Remember(t);
  TStringList shown;
  struct Case {
    const char* typed;
    bool caseSensitive;
    std::vector<String> found;
  };
  const Case cases[] = {
      {"ap", false, {"apple", "Apricot"}},
      {"Ap", true, {"Apricot"}},
      {"宫保", false, {"宫保鸡丁"}},
      {"", false, {"宫保鸡丁", "宫廷糕点", "apple", "Apricot", "banana"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    names.CaseSensitive = c.caseSensitive;
    EXPECT_TRUE(names.FilterByPrefix(&shown, c.typed));
    std::vector<String> got;
    for (int i = 0; i < shown.Count(); ++i) got.push_back(shown.Strings(i));
    EXPECT_EQ(got, c.found);
  }
}

TEST_F(CalculatorEhTest, MRUFilteringStopsForAWaitingKey) {
  TMRUListEh list;
  list.SetLimit(1000);
  for (int i = 0; i < 1000; ++i) list.Remember("item" + IntToStr(i));
  TStringList shown;
  PostMessage(form->Handle(), WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(list.FilterByPrefix(&shown, "item"));
  EXPECT_EQ(shown.Count(), 1);
  PumpVcl();
  EXPECT_TRUE(list.FilterByPrefix(&shown, "item"));
  EXPECT_EQ(shown.Count(), 1000);
}

TEST_F(CalculatorEhTest, CalendarClosesThroughItsOwner) {
  CalendarOwner owner;
  auto* cal = new TPopupMonthCalendarEh(&owner);
  cal->HandleNeeded();
  const TPoint at = form->ClientToScreen(TPoint{20, 20});
  SetWindowPos(cal->Handle(), HWND_TOPMOST, at.x, at.y, cal->Width(), cal->Height(), SWP_SHOWWINDOW);
  cal->SetVisible(true);
  cal->SetDate(EncodeDate(2026, 12, 13));
  cal->SetFocus();
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(cal->Handle(), String(QUILLA_TEST_TMP) + "/gridB_calendar.png"));
  EXPECT_GT(cal->Width(), 100);
  // Enter accepts, Escape does not.
  SimulateKey(VK_RETURN);
  PumpVcl();
  SimulateKey(VK_ESCAPE);
  PumpVcl();
  EXPECT_EQ(owner.closed, (std::vector<bool>{true, false}));
  // A click on a day accepts.
  owner.closed.clear();
  ClickAt(cal, cal->ClientWidth() / 2, cal->ClientHeight() * 3 / 5);
  EXPECT_EQ(owner.closed, std::vector<bool>{true});
  // Without an owner that closes it, the keys are swallowed and it stays.
  auto* alone = new TPopupMonthCalendarEh(form);
  alone->HandleNeeded();
  alone->SetVisible(true);
  alone->SetFocus();
  PumpVcl();
  SimulateKey(VK_RETURN);
  PumpVcl();
  EXPECT_TRUE(alone->Visible());
  delete cal;
}

}  // namespace
