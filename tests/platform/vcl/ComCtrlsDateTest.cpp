#include <gtest/gtest.h>

#include <limits>

#include "comctl/DateTimePickApi.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

namespace {

class TDateEvents : public TObject {
 public:
  int Changes = 0, Drops = 0, Closes = 0, Clicks = 0;
  void Change(TObject*) { ++Changes; }
  void Drop(TObject*) { ++Drops; }
  void Close(TObject*) { ++Closes; }
  void Click(TObject*) { ++Clicks; }
};

class DateVclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(30, 30, 480, 360);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    delete Form;
    Pump();
  }
  template <class T>
  T* Make(int left, int top, int width, int height) {
    T* c = new T(Form);
    static_cast<TControl*>(c)->SetParent(Form);
    c->SetBounds(left, top, width, height);
    return c;
  }
  static void Pump() { Application->ProcessMessages(); }
  static String WindowText(TWinControl* c) {
    char buf[128] = {};
    GetWindowText(c->Handle(), buf, sizeof buf);
    return buf;
  }
  TForm* Form = nullptr;
  TDateEvents Events;
};

TEST_F(DateVclTest, DatePickerKeepsTheTimeWhenTheDateChanges) {
  auto* p = Make<TDateTimePicker>(10, 10, 150, 24);
  p->SetFormat("yyyy-MM-dd");
  p->SetDateTime(EncodeDateTime(2026, 12, 12, 9, 41, 5, 0));
  EXPECT_EQ(WindowText(p), "2026-12-12");
  p->SetDate(EncodeDate(2025, 1, 31));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", p->DateTime()), "2025-01-31 09:41:05");
  EXPECT_EQ(static_cast<double>(p->Date()), static_cast<double>(EncodeDate(2025, 1, 31)));
  p->SetTime(EncodeTime(18, 0, 0, 0));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", p->DateTime()), "2025-01-31 18:00:00");
}

TEST_F(DateVclTest, TypingAndSteppingFireOnChange) {
  auto* p = Make<TDateTimePicker>(10, 10, 150, 24);
  p->SetFormat("yyyy-MM-dd");
  p->SetDateTime(EncodeDate(2026, 12, 12));
  p->OnChange = TNotifyEvent(&Events, &TDateEvents::Change);
  p->SetFocus();
  Pump();
  SimulateText("2024");
  SimulateKey(VK_UP);  // the month, now active
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", p->Date()), "2024-01-12");
  EXPECT_EQ(Events.Changes, 2);
}

TEST_F(DateVclTest, DropDownAndCloseUpEvents) {
  auto* p = Make<TDateTimePicker>(10, 10, 150, 24);
  p->OnDropDown = TNotifyEvent(&Events, &TDateEvents::Drop);
  p->OnCloseUp = TNotifyEvent(&Events, &TDateEvents::Close);
  p->SetFocus();
  Pump();
  SimulateKey(VK_F4);
  Pump();
  EXPECT_TRUE(p->DroppedDown());
  EXPECT_EQ(Events.Drops, 1);
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(p->DroppedDown());
  EXPECT_EQ(Events.Closes, 1);
}

TEST_F(DateVclTest, TimeKindCheckboxAndRange) {
  auto* t = Make<TDateTimePicker>(10, 40, 120, 24);
  t->SetKind(dtkTime);
  t->SetFormat("HH:mm:ss");
  t->SetTime(EncodeTime(7, 5, 9, 0));
  EXPECT_EQ(WindowText(t), "07:05:09");
  EXPECT_TRUE(GetWindowLong(t->Handle(), GWL_STYLE) & DTS_UPDOWN);

  auto* c = Make<TDateTimePicker>(10, 70, 150, 24);
  c->SetShowCheckbox(true);
  c->SetChecked(false);
  EXPECT_FALSE(c->Checked());
  c->SetChecked(true);
  EXPECT_TRUE(c->Checked());

  auto* r = Make<TDateTimePicker>(10, 100, 150, 24);
  r->SetDate(EncodeDate(2026, 6, 1));
  r->SetMinDate(EncodeDate(2026, 1, 1));
  r->SetMaxDate(EncodeDate(2026, 12, 31));
  r->SetDateTime(EncodeDateTime(2026, 12, 31, 23, 0, 0, 0));  // within the last day
  EXPECT_THROW(r->SetDate(EncodeDate(2027, 1, 1)), EDateTimeError);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", r->Date()), "2026-12-31");
}

// The picker shows the days from 1601-01-01 to 9999-12-31: any other value,
// one that is no number included, is refused and the shown value stays.
TEST_F(DateVclTest, DatesThePickerCannotShowAreRefused) {
  auto* p = Make<TDateTimePicker>(10, 10, 180, 24);
  p->SetFormat("yyyy-MM-dd HH:mm:ss");
  const double kept = EncodeDateTime(2026, 12, 12, 9, 41, 5, 0);
  const double inf = std::numeric_limits<double>::infinity();
  const String above = "Date exceeds maximum of " + DateToStr(EncodeDate(9999, 12, 31));
  const String below = "Date is less than minimum of " + DateToStr(EncodeDate(1601, 1, 1));
  struct Case {
    double Value;
    const String* Error;  // nullptr: shown
    const char* Shown;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), &above, nullptr},
      {inf, &above, nullptr},
      {1e300, &above, nullptr},
      {EncodeDate(9999, 12, 31) + 1, &above, nullptr},
      {EncodeDate(9999, 12, 31) + (SecsPerDay - 0.4) / SecsPerDay, &above, nullptr},  // rounds to 10000-01-01
      {-inf, &below, nullptr},
      {-1e300, &below, nullptr},
      {EncodeDate(1600, 12, 31), &below, nullptr},
      {EncodeDateTime(9999, 12, 31, 23, 59, 59, 0), nullptr, "9999-12-31 23:59:59"},
      {EncodeDate(1601, 1, 1), nullptr, "1601-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    p->SetDateTime(kept);
    if (c.Error) {
      try {
        p->SetDateTime(c.Value);
        ADD_FAILURE() << "taken";
      } catch (const EDateTimeError& e) {
        EXPECT_EQ(e.Message, *c.Error);
      }
      EXPECT_EQ(WindowText(p), "2026-12-12 09:41:05");
      EXPECT_EQ(static_cast<double>(p->DateTime()), kept);
    } else {
      p->SetDateTime(c.Value);
      EXPECT_EQ(WindowText(p), c.Shown);
    }
  }
}

TEST_F(DateVclTest, MonthCalendarDateAndNavigation) {
  auto* m = Make<TMonthCalendar>(200, 10, 200, 160);
  m->SetDate(EncodeDate(2026, 3, 15));
  m->OnChange = TNotifyEvent(&Events, &TDateEvents::Change);
  m->OnClick = TNotifyEvent(&Events, &TDateEvents::Click);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-03-15");
  // The next-month button moves the selection a month on.
  RECT rc;
  GetClientRect(m->Handle(), &rc);
  POINT next{-1, -1};
  for (int x = rc.right - 1; x > 0 && next.x < 0; --x)
    for (int y = 0; y < 30; ++y) {
      MCHITTESTINFO ht;
      ht.pt = {x, y};
      if (SendMessage(m->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)) == MCHT_TITLEBTNNEXT) {
        next = {x, y};
        break;
      }
    }
  ASSERT_GE(next.x, 0);
  SimulateClick(m->Handle(), next.x, next.y);
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-04-15");
  EXPECT_EQ(Events.Changes, 1);
  m->SetMinDate(EncodeDate(2026, 4, 20));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-04-20");
  EXPECT_EQ(Events.Clicks, 1) << "the mouse click on the button";
}

}  // namespace
