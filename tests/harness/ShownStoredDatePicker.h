// The typed-date model of grid family A's date pickers in the shown-equals-
// stored harness: the date the keys ask for, kept section by section (year,
// month, day, hour, minute) from the row as stored, and compared with the
// row read back by SQL after each post and once left, and with what the
// picker shows once left, formatted by the harness.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "HarnessSupport.h"
#include "rtl/Strings.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

class TDataSet;
class TWinControl;

// One step of a sequence as the model reads it.
struct TPickerStep {
  enum TWhat { Keys, Chars, Key, Paste, Escape, Enter, LeaveAndBack, Post, Cancel, PostInPlace, Other };
  TWhat What = Other;
  String Text;  // the characters typed (Keys: one key each) or pasted
  BYTE Vk = 0;
  UINT Mods = 0;
};

// A harness step (any type with the members Act, Text, Vk, Mods and ByKeys
// and an Act enumeration naming the harness's acts) as the model reads it;
// an act it does not know is Other, on which the model gives up.
template <class S>
TPickerStep AsPickerStep(const S& s) {
  using A = decltype(s.Act);
  TPickerStep p;
  p.Text = s.Text;
  p.Vk = s.Vk;
  p.Mods = s.Mods;
  switch (s.Act) {
    case A::Type: p.What = s.ByKeys ? TPickerStep::Keys : TPickerStep::Chars; break;
    case A::Key: p.What = TPickerStep::Key; break;
    case A::Paste: p.What = TPickerStep::Paste; break;
    case A::Escape: p.What = TPickerStep::Escape; break;
    case A::Enter: p.What = TPickerStep::Enter; break;
    case A::LeaveAndBack: p.What = TPickerStep::LeaveAndBack; break;
    case A::NavPost: p.What = TPickerStep::Post; break;
    case A::NavCancel: p.What = TPickerStep::Cancel; break;
    case A::PostInPlace: p.What = TPickerStep::PostInPlace; break;
    default: p.What = TPickerStep::Other; break;
  }
  return p;
}

// Whether a control of the harness is a date picker the model serves.
bool IsDatePickerControl(const char* Name);

// A sequence of what a user does to a date picker, section by section:
// digits typed as key presses (whole years, months and days, impossible
// ones among them), the arrows, Home and End, Delete and Backspace, Enter,
// the calendar by F4 and Alt+Down with the arrows, Escape, leaving and
// coming back, the navigator's Post and Cancel and a post in place, a date
// pasted. S is the harness's step type.
template <class S>
std::vector<S> DatePickerSequence(harness::TPick& pick) {
  using A = decltype(S::Act);
  static const std::vector<String> kChunks = {
      "2024", "2023", "2025", "1999", "2000", "018", "202", "20", "2", "9999", "1899", "02", "2",  "12",
      "13",   "1",    "0",    "09",   "29",   "31",   "30",  "28", "4", "3",    "23",   "24", "59", "60", "6", "05"};
  static const std::vector<String> kPasted = {"2024-02-29", "2023-12-31 23:59", "2025-01-01", "2024-03-15 08:30:00",
                                              "1999-11-30", "2024-13-45", "0001-01-01", "12:30"};
  auto key = [](BYTE vk, UINT mods = 0) {
    S s{};
    s.Act = A::Key;
    s.Vk = vk;
    s.Mods = mods;
    return s;
  };
  auto act = [](A a) {
    S s{};
    s.Act = a;
    return s;
  };
  std::vector<S> steps;
  const int n = 1 + pick.Below(14);
  for (int i = 0; i < n; ++i) {
    const int r = pick.Below(100);
    if (r < 30) {
      S s = act(A::Type);
      s.Text = pick.One(kChunks);
      s.ByKeys = true;
      steps.push_back(s);
    } else if (r < 36) {
      // The 29th of February, then a year over it.
      static const std::vector<String> kYears = {"2023", "2025", "2100", "1999", "2024", "2020"};
      steps.push_back(key('A', SIM_CONTROL));
      steps.push_back(key(VK_RIGHT));
      S s = act(A::Type);
      s.ByKeys = true;
      s.Text = "0229";
      steps.push_back(s);
      steps.push_back(key('A', SIM_CONTROL));
      s.Text = pick.One(kYears);
      steps.push_back(s);
    } else if (r < 44) {
      // A day at or past the end of a month of 28, 29, 30 or 31 days (a
      // year without and with the 29th of February, April, January),
      // typed over the whole date; then the day stepped past the end (Left
      // back to it, Up or Down), another month typed over it (the day cut
      // to that month's length) or another year.
      static const std::vector<String> kMonths = {"202302", "202402", "202404", "202409", "202401", "202312"};
      static const std::vector<String> kDays = {"28", "29", "30", "31"};
      static const std::vector<String> kOtherMonths = {"02", "04", "11", "01"};
      static const std::vector<String> kYears = {"2023", "2024", "2100", "2000"};
      steps.push_back(key('A', SIM_CONTROL));
      S s = act(A::Type);
      s.ByKeys = true;
      s.Text = pick.One(kMonths) + pick.One(kDays);
      steps.push_back(s);
      const int then = pick.Below(4);
      if (then == 0) {
        steps.push_back(key(VK_LEFT));
        steps.push_back(key(pick.Chance(70) ? VK_UP : VK_DOWN));
      } else if (then == 1) {
        steps.push_back(key('A', SIM_CONTROL));
        steps.push_back(key(VK_RIGHT));
        s.Text = pick.One(kOtherMonths);
        steps.push_back(s);
      } else if (then == 2) {
        steps.push_back(key('A', SIM_CONTROL));
        s.Text = pick.One(kYears);
        steps.push_back(s);
      }
    } else if (r < 52) {
      steps.push_back(key(pick.Chance(60) ? VK_RIGHT : VK_LEFT));
    } else if (r < 63) {
      steps.push_back(key(pick.Chance(50) ? VK_UP : VK_DOWN));
    } else if (r < 67) {
      steps.push_back(key(pick.Chance(50) ? VK_HOME : VK_END));
    } else if (r < 71) {
      steps.push_back(key(pick.Chance(50) ? VK_DELETE : VK_BACK));
    } else if (r < 74) {
      steps.push_back(act(A::Enter));
    } else if (r < 80) {
      steps.push_back(pick.Chance(60) ? key(VK_F4) : key(VK_DOWN, SIM_ALT));
    } else if (r < 83) {
      steps.push_back(act(A::Escape));
    } else if (r < 87) {
      steps.push_back(act(A::LeaveAndBack));
    } else if (r < 92) {
      steps.push_back(act(pick.Chance(50) ? A::NavPost : A::PostInPlace));
    } else if (r < 94) {
      steps.push_back(act(A::NavCancel));
    } else if (r < 96) {
      S s = act(A::Paste);
      s.Text = pick.One(kPasted);
      s.Mods = pick.Chance(50) ? SIM_SHIFT : SIM_CONTROL;
      steps.push_back(s);
    } else if (r < 98) {
      const int k = pick.Below(4);
      steps.push_back(k == 0   ? key(VK_RIGHT, SIM_SHIFT)
                      : k == 1 ? key(VK_HOME, SIM_SHIFT)
                      : k == 2 ? key('A', SIM_CONTROL)
                               : key(VK_F2));
    } else {
      S s = act(A::Type);
      s.Text = pick.Chance(50) ? "x" : " ";
      s.ByKeys = s.Text == "x";
      steps.push_back(s);
    }
  }
  // The calendar is mostly closed before the harness leaves the picker (by
  // a click the calendar may cover).
  bool open = false;
  for (const S& s : steps) {
    if (s.Act == A::Key && (s.Vk == VK_F4 || (s.Vk == VK_DOWN && s.Mods == SIM_ALT))) open = !open;
    else if (s.Act == A::Enter || s.Act == A::Escape || s.Act == A::LeaveAndBack) open = false;
  }
  if (open && pick.Chance(75)) steps.push_back(act(pick.Chance(60) ? A::Enter : A::Escape));
  return steps;
}

// The model of one sequence over one picker.
class TDatePickerModel {
 public:
  virtual ~TDatePickerModel() = default;
  // After a step ran.
  virtual void Apply(const TPickerStep& Step) = 0;
  // Once the picker was left: a failure found on the way (at a post), or
  // what it shows against the date modelled; empty when they agree or the
  // model gave up.
  virtual String Left() = 0;
  // Once the record was posted: the row read by SQL against the date
  // modelled.
  virtual String Stored() = 0;
};

// The model for the control `Name` over the record `Record`, reading rows
// through `Open` and what the picker shows from `Control`; none for another
// control, or when nothing may change.
std::unique_ptr<TDatePickerModel> MakeDatePickerModel(const char* Name, bool Fixed, int Record,
                                                      std::function<TDataSet*(const String&)> Open,
                                                      TWinControl* Control);
