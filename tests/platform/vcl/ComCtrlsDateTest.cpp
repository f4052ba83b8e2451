/*
 * Checks the date-time picker and the month calendar on a real form, comparing what each wrapper
 * returns with what its native window shows. Each test makes its controls through the fixture,
 * sets values or simulates input, and handles waiting messages before looking at the result. The
 * larger tests walk tables of cases: they first restore a known value and known limits, then call
 * one setter and expect either the value to be taken or an EDateTimeError that leaves everything
 * as it was. Dates are day counts from 1899-12-30, with the time of day as the fraction.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "comctl/DateTimePickApi.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

namespace {

// Counts each kind of event, so that a test can tell one notification from none and from two.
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
    // Deleting the form also frees the controls that Make gave it as owner. Events is a member of
    // the fixture and still exists then, so a handler called while they go has a live target.
    delete Form;
    Pump();
  }
  template <class T>
  T* Make(int left, int top, int width, int height) {
    // The form is both owner, which frees the control, and parent, which gives it a place to be
    // shown.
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
  // The picker's format and FormatDateTime use different letters: the month is MM here but mm
  // there, where the minutes are nn.
  p->SetFormat("yyyy-MM-dd");
  p->SetDateTime(EncodeDateTime(2026, 12, 12, 9, 41, 5, 0));
  EXPECT_EQ(WindowText(p), "2026-12-12");
  // SetDate replaces the day and SetTime the time of day; each has to leave the other half alone,
  // so 09:41:05 survives the new date.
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
  // Simulated keys go to the focused window, and the year, the first field, is expected to receive
  // the digits.
  p->SetFocus();
  Pump();
  SimulateText("2024");
  SimulateKey(VK_UP);  // the month, now active
  Pump();
  // The fourth digit completes the year and moves on to the month. Up then takes December round to
  // January without touching the year.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", p->Date()), "2024-01-12");
  // One change for the year as a whole and one for the month, not one for each digit.
  EXPECT_EQ(Events.Changes, 2);
}

TEST_F(DateVclTest, DropDownAndCloseUpEvents) {
  auto* p = Make<TDateTimePicker>(10, 10, 150, 24);
  p->OnDropDown = TNotifyEvent(&Events, &TDateEvents::Drop);
  p->OnCloseUp = TNotifyEvent(&Events, &TDateEvents::Close);
  p->SetFocus();
  Pump();
  // F4 opens the drop-down calendar and Escape closes it again; each must raise its own event
  // once.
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
  // A picker of the time kind has arrows in place of a drop-down calendar, which shows in the
  // window style.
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
  // The day after the maximum is refused with an exception, not moved to the limit, and the value
  // set before it stays.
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
  // The expected messages are built with DateToStr, so the test holds under any date format
  // setting.
  const String above = "Date exceeds maximum of " + DateToStr(EncodeDate(9999, 12, 31));
  const String below = "Date is less than minimum of " + DateToStr(EncodeDate(1601, 1, 1));
  // A value that is no number is expected to give the "maximum" message, the same as one that is
  // too large.
  struct Case {
    double Value;
    const String* Error;  // nullptr: shown
    const char* Shown;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), &above, nullptr},
      {inf, &above, nullptr},
      {1e300, &above, nullptr},
      {EncodeDate(9999, 12, 31) + 1, &above, nullptr},
      {-inf, &below, nullptr},
      {-1e300, &below, nullptr},
      {EncodeDate(1600, 12, 31), &below, nullptr},
      {EncodeDateTime(9999, 12, 31, 23, 59, 59, 0), nullptr, "9999-12-31 23:59:59"},
      // Within the last day, although it would round to 10000-01-01.
      {EncodeDate(9999, 12, 31) + (SecsPerDay - 0.4) / SecsPerDay, nullptr, "9999-12-31 23:59:59"},
      {EncodeDate(1601, 1, 1), nullptr, "1601-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    // Each case starts from the same moment, so a refused value can be told from one that was left
    // over by an earlier case.
    p->SetDateTime(kept);
    if (c.Error) {
      try {
        p->SetDateTime(c.Value);
        // Reached only if the setter took a value it had to refuse. It records the failure and
        // lets the remaining cases run.
        ADD_FAILURE() << "taken";
      } catch (const EDateTimeError& e) {
        EXPECT_EQ(e.Message, *c.Error);
      }
      // The window and the property are both compared, because a refusal must leave neither of
      // them changed.
      EXPECT_EQ(WindowText(p), "2026-12-12 09:41:05");
      EXPECT_EQ(static_cast<double>(p->DateTime()), kept);
    } else {
      p->SetDateTime(c.Value);
      EXPECT_EQ(WindowText(p), c.Shown);
    }
  }
}

// Set must raise the date error naming Limit: Which is "max" for the
// maximum message, "min" for the minimum one.
void ExpectRefused(const std::function<void()>& Set, const char* Which, double Limit) {
  // Only the date error is caught; an exception of another type leaves this function and fails the
  // test that called it.
  try {
    Set();
    ADD_FAILURE() << "taken";
  } catch (const EDateTimeError& e) {
    const String text = String(Which) == "max" ? "Date exceeds maximum of " : "Date is less than minimum of ";
    EXPECT_EQ(e.Message, text + DateToStr(Limit));
  }
}

// Every date setter of the picker refuses what the picker cannot show: no
// number, a day outside 1601-01-01 .. 9999-12-31, a moment outside the limits,
// a minimum after the maximum. The message names the limit; the value and the
// limits stay. Days before 1899-12-30 with a time of day count as moments.
TEST_F(DateVclTest, EveryPickerSetterRefusesWhatThePickerCannotShow) {
  auto* p = Make<TDateTimePicker>(10, 10, 180, 24);
  p->SetFormat("yyyy-MM-dd HH:mm:ss");
  const double kept = EncodeDateTime(2026, 3, 15, 9, 41, 5, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The widest range the picker has, which is also the limit named in the message when a case sets
  // no limits of its own.
  const double first = EncodeDate(1601, 1, 1), last = EncodeDate(9999, 12, 31);
  const double min = EncodeDate(2026, 1, 1), max = EncodeDate(2026, 12, 31);
  const double oldMin = EncodeDate(1700, 1, 1), oldMax = EncodeDate(1700, 6, 30);  // before 1899-12-30
  enum Setter { DateTime, Date, Time, MinDate, MaxDate };
  // The taken cases before 1899-12-30 are the delicate ones. Noon on 1601-01-01 is stored as first
  // - 0.5, which is the smaller number although it is the later moment, so a plain comparison with
  // first would refuse it.
  struct Case {
    Setter Set;
    double Value;
    double Min, Max;      // the limits set first (0: none)
    const char* Error;    // "max" or "min" (naming Limit); nullptr: taken
    double Limit;
  } cases[] = {
      {Date, nan, 0, 0, "max", last},
      {Date, -inf, 0, 0, "min", first},
      {Date, EncodeDate(1600, 12, 31), 0, 0, "min", first},
      {Time, inf, 0, 0, "max", last},
      {Time, nan, 0, 0, "max", last},
      {MinDate, nan, 0, 0, "max", last},
      {MinDate, EncodeDate(1500, 1, 1), 0, 0, "min", first},
      {MaxDate, -inf, 0, 0, "min", first},
      {MaxDate, 1e300, 0, 0, "max", last},
      {MinDate, max + 1, min, max, "max", max},  // a minimum after the maximum
      {MaxDate, min - 1, min, max, "min", min},  // a maximum before the minimum
      {DateTime, min - 0.5, min, max, "min", min},
      {DateTime, max + 1, min, max, "max", max},
      {Date, nan, min, max, "max", max},
      {DateTime, EncodeDate(1700, 7, 1), oldMin, oldMax, "max", oldMax},
      {DateTime, EncodeDateTime(1700, 6, 30, 23, 59, 59, 0), oldMin, oldMax, nullptr, 0},
      {DateTime, EncodeDateTime(1601, 1, 1, 12, 0, 0, 0), 0, 0, nullptr, 0},
      {DateTime, EncodeDateTime(2026, 12, 31, 23, 0, 0, 0), min, max, nullptr, 0},
  };
  for (const Case& c : cases) {
    // The setter is printed as its number in the enum, so 0 is DateTime and 4 is MaxDate.
    SCOPED_TRACE(testing::Message() << "setter " << c.Set << " value " << c.Value);
    // Limits from the case before are lifted first, 0 meaning none; otherwise they could refuse
    // the starting value below.
    p->SetMinDate(0);
    p->SetMaxDate(0);
    // The start must lie within the limits that follow. The value kept from 2026 would break those
    // of 1700, so a case with limits starts one day after its minimum, such as 1700-01-02.
    p->SetDateTime(c.Min != 0 ? c.Min + 1 : kept);  // within the limits
    p->SetMinDate(c.Min);
    p->SetMaxDate(c.Max);
    // Read after the limits are set, so that the comparison below sees only what the tested setter
    // did.
    const double before = p->DateTime();
    const String shown = WindowText(p);
    auto set = [&] {
      switch (c.Set) {
        case DateTime: p->SetDateTime(c.Value); break;
        case Date: p->SetDate(c.Value); break;
        case Time: p->SetTime(c.Value); break;
        case MinDate: p->SetMinDate(c.Value); break;
        case MaxDate: p->SetMaxDate(c.Value); break;
      }
    };
    if (!c.Error) {
      set();
      // Compared as text down to the second, so tiny differences in the fractions don't matter.
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", p->DateTime()), FormatDateTime("yyyy-mm-dd hh:nn:ss", c.Value));
      continue;
    }
    ExpectRefused(set, c.Error, c.Limit);
    EXPECT_EQ(static_cast<double>(p->DateTime()), before);
    EXPECT_EQ(WindowText(p), shown);
    // A refused limit must not be half applied: both limits still have to be those set before the
    // call.
    EXPECT_EQ(static_cast<double>(p->MinDate()), c.Min);
    EXPECT_EQ(DateToStr(p->MaxDate()), DateToStr(c.Max));
  }
}

// The month calendar shows the days from 1601-01-01 to 9999-12-31 within its
// limits. Its date, end date and limit setters refuse any other day, a value
// that is no number included, naming the limit; the selected day, the limits
// and the window stay as they were.
TEST_F(DateVclTest, DaysTheCalendarCannotShowAreRefused) {
  auto* m = Make<TMonthCalendar>(200, 10, 200, 160);
  const double kept = EncodeDate(2026, 3, 15);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double first = EncodeDate(1601, 1, 1), last = EncodeDate(9999, 12, 31);
  // The kept day, 2026-03-15, lies between these limits, so setting them does not move the
  // selection.
  const double min = EncodeDate(2001, 1, 1), max = EncodeDate(2030, 6, 30);
  enum Setter { Date, EndDate, MinDate, MaxDate };
  // Limit has two uses: for a refused value it is the limit the message names, for a taken one the
  // day that must be selected. So last + 0.5 and max + 0.9 both count as moments of the last
  // allowed day and give that day.
  struct Case {
    Setter Set;
    double Value;
    bool Limits;         // min and max set first
    const char* Error;   // "max" or "min" (naming Limit); nullptr: taken
    double Limit;        // taken: the day shown
  } cases[] = {
      {Date, nan, false, "max", last},
      {Date, inf, false, "max", last},
      {Date, 1e300, false, "max", last},
      {Date, last + 1, false, "max", last},
      {Date, -inf, false, "min", first},
      {Date, -1e300, false, "min", first},
      {Date, first - 1, false, "min", first},
      {Date, nan, true, "max", max},
      {Date, max + 1, true, "max", max},
      {Date, min - 0.5, true, "min", min},
      {EndDate, nan, false, "max", last},
      {EndDate, max + 1, true, "max", max},
      {MinDate, nan, false, "max", last},
      {MinDate, first - 1, false, "min", first},
      {MinDate, max + 1, true, "max", max},
      {MaxDate, -inf, false, "min", first},
      {MaxDate, min - 1, true, "min", min},
      {Date, EncodeDateTime(1601, 1, 1, 12, 0, 0, 0), false, nullptr, first},
      {Date, last + 0.5, false, nullptr, last},
      {Date, max + 0.9, true, nullptr, max},
  };
  for (const Case& c : cases) {
    // The numbers in this trace differ from the picker's test: here 0 is Date and 3 is MaxDate.
    SCOPED_TRACE(testing::Message() << "setter " << c.Set << " value " << c.Value);
    // The limits are cleared before the date is set, since those of the previous case might not
    // admit it.
    m->SetMinDate(0);
    m->SetMaxDate(0);
    m->SetDate(kept);
    if (c.Limits) {
      m->SetMinDate(min);
      m->SetMaxDate(max);
    }
    auto set = [&] {
      switch (c.Set) {
        case Date: m->SetDate(c.Value); break;
        case EndDate: m->SetEndDate(c.Value); break;
        case MinDate: m->SetMinDate(c.Value); break;
        case MaxDate: m->SetMaxDate(c.Value); break;
      }
    };
    if (!c.Error) {
      set();
      // The calendar selects whole days, so only the day is compared and the time of day in the
      // value has no effect.
      EXPECT_EQ(DateToStr(m->Date()), DateToStr(c.Limit));
      continue;
    }
    ExpectRefused(set, c.Error, c.Limit);
    SYSTEMTIME st{};
    // Asks the native window directly, so a wrapper that merely remembers the old date would not
    // pass.
    ASSERT_TRUE(SendMessage(m->Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st)));
    // Year, month and day are packed into one number: 2026 * 10000 + 3 * 100 + 15 = 20260315.
    EXPECT_EQ(st.wYear * 10000 + st.wMonth * 100 + st.wDay, 20260315);
    EXPECT_EQ(static_cast<double>(m->Date()), kept);
    EXPECT_EQ(static_cast<double>(m->EndDate()), kept);
    EXPECT_EQ(static_cast<double>(m->MinDate()), c.Limits ? min : 0);
    EXPECT_EQ(static_cast<double>(m->MaxDate()), c.Limits ? max : 0);
  }
}

TEST_F(DateVclTest, MonthCalendarDateAndNavigation) {
  auto* m = Make<TMonthCalendar>(200, 10, 200, 160);
  // Set before the handlers are hooked up, so this date can't add to the counts checked below.
  m->SetDate(EncodeDate(2026, 3, 15));
  m->OnChange = TNotifyEvent(&Events, &TDateEvents::Change);
  m->OnClick = TNotifyEvent(&Events, &TDateEvents::Click);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-03-15");
  // The next-month button moves the selection a month on.
  RECT rc;
  GetClientRect(m->Handle(), &rc);
  POINT next{-1, -1};
  // The button's place depends on font and size, so it is searched for by hit tests: from the
  // right edge inwards, through the top 30 rows of each column. The inner break ends one column,
  // and next.x no longer being negative ends the search.
  for (int x = rc.right - 1; x > 0 && next.x < 0; --x)
    for (int y = 0; y < 30; ++y) {
      MCHITTESTINFO ht;
      ht.pt = {x, y};
      if (SendMessage(m->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)) == MCHT_TITLEBTNNEXT) {
        next = {x, y};
        break;
      }
    }
  // Still -1 if no point hit the button; the test stops here instead of clicking outside the
  // window.
  ASSERT_GE(next.x, 0);
  SimulateClick(m->Handle(), next.x, next.y);
  Pump();
  // The month moves on and the day of the month stays the 15th.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-04-15");
  EXPECT_EQ(Events.Changes, 1);
  m->SetMinDate(EncodeDate(2026, 4, 20));
  // The selected 15th now lies before the minimum, so the selection moves up to the 20th.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m->Date()), "2026-04-20");
  EXPECT_EQ(Events.Clicks, 1) << "the mouse click on the button";
}

}  // namespace

// The picker keeps whole seconds, rounded on the time line: a moment of the
// maximum day is taken (its last second when it would round past it), and a
// time of day before 1899-12-30 rounds forward as any other does.
TEST_F(DateVclTest, MomentsRoundToTheNearestSecondWithinTheMaximumDay) {
  auto* p = Make<TDateTimePicker>(10, 10, 180, 24);
  p->SetFormat("yyyy-MM-dd HH:mm:ss");
  // Only a maximum is set, so the dates in 1899 below remain allowed.
  p->SetMaxDate(EncodeDate(2026, 6, 30));
  // A day and a time of day as the platform joins them (subtracted before
  // 1899-12-30).
  auto moment = [](TDateTime day, double seconds) {
    const double d = day, t = seconds / SecsPerDay;
    return d < 0 ? d - t : d + t;
  };
  // With 86400 seconds in a day, 86399.6 rounds to the next midnight. On 29 June that is 30 June
  // 00:00:00, but on 30 June it would pass the maximum, so 23:59:59 is kept. In 1899 the same
  // fraction must lead forward to the 26th, not back to the 24th.
  struct Case {
    double Value;
    const char* Shown;
  } cases[] = {
      {moment(EncodeDate(2026, 6, 30), SecsPerDay - 0.6), "2026-06-30 23:59:59"},
      {moment(EncodeDate(2026, 6, 30), SecsPerDay - 0.4), "2026-06-30 23:59:59"},
      {moment(EncodeDate(2026, 6, 29), SecsPerDay - 0.4), "2026-06-30 00:00:00"},
      {moment(EncodeDate(1899, 12, 25), SecsPerDay - 0.5), "1899-12-26 00:00:00"},
      {moment(EncodeDate(1899, 12, 25), SecsPerDay - 0.4), "1899-12-26 00:00:00"},
      {moment(EncodeDate(1899, 12, 25), SecsPerDay - 0.6), "1899-12-25 23:59:59"},
      {moment(EncodeDate(1899, 12, 25), 3600.4), "1899-12-25 01:00:00"},
      {moment(EncodeDate(1899, 12, 29), SecsPerDay - 0.4), "1899-12-30 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    // Rounding must not turn a moment of the maximum day into a refusal.
    EXPECT_NO_THROW(p->SetDateTime(c.Value));
    EXPECT_EQ(WindowText(p), c.Shown);
    // The value read back has to be the rounded one that the window shows, not the fraction that
    // was passed in.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", p->DateTime()), c.Shown);
  }
}
