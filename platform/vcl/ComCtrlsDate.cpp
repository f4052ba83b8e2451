/*
 * Puts the two native date windows behind controls that work with or without a window. The fields
 * hold the settings and the last known value; CreateWnd sends them to a new window, and getters
 * such as Date and DateTime first read a live window back into the fields. A setter stores its
 * value and then sends a message, or rebuilds the window where the setting is a creation style.
 * New dates and limits pass RefuseUnshowable before a field is changed. User changes arrive in
 * CNNotify, which updates the fields before it raises the events.
 */
#include "vcl/ComCtrlsDate.h"

#include <cmath>

#include "comctl/CommCtrl.h"
#include "comctl/DateTimePickApi.h"

namespace {

SYSTEMTIME ToSystemTime(TDateTime v) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(v, y, m, d, h, n, s, ms);
  SYSTEMTIME st;
  st.wYear = y, st.wMonth = m, st.wDay = d, st.wHour = h, st.wMinute = n, st.wSecond = s;
  // DayOfWeek counts from 1 for Sunday and SYSTEMTIME from 0, so a Saturday goes from 7 to 6.
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(v) - 1);
  return st;
}

// Back from the window's fields, to the whole second: the milliseconds are passed as 0. Fields
// that form no valid date give 0, the value that also stands for "no limit" in the limit fields.
TDateTime FromSystemTime(const SYSTEMTIME& st) {
  TDateTime t;
  if (!TryEncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0, t)) return 0;
  return t;
}

// The days the date windows show: 1601-01-01 to 9999-12-31.
constexpr double kFirstDay = -109205;
// Day numbers count from 1899-12-30 as day 0, so the first day is negative.
constexpr double kLastDay = 2958465;

// Refuses a value the date windows cannot show, before anything is changed:
// one that is no number, lies outside the days they show, or lies before
// Min or after Max (0: no limit). WholeDays compares the day of the value
// with the days of the limits, otherwise moments are compared (on a straight
// time line, so that a time of day before 1899-12-30 is no part of the day
// number). The message names the limit passed, or the first or last day
// there is.
void RefuseUnshowable(TDateTime Value, TDateTime Min, TDateTime Max, bool WholeDays) {
  // These two are for the messages: the limit set by the caller, or the end of the windows' own
  // span where there is none.
  const TDateTime above = static_cast<double>(Max) != 0 ? Max : TDateTime(kLastDay);
  const TDateTime below = static_cast<double>(Min) != 0 ? Min : TDateTime(kFirstDay);
  auto raiseAbove = [&] { throw EDateTimeError("Date exceeds maximum of " + DateToStr(above)); };
  auto raiseBelow = [&] { throw EDateTimeError("Date is less than minimum of " + DateToStr(below)); };
  const double v = Value;
  // Written as a negated "less than" because every comparison with a value that is no number is
  // false, which lands it here. The margin of 2 days makes this a rough gate that keeps huge
  // values from the date functions below; the exact test follows on the day number.
  if (!(v < kLastDay + 2)) raiseAbove();  // no number too
  if (!(v > kFirstDay - 2)) raiseBelow();
  const double day = DateOf(Value);
  // With a limit of 45000 (midnight) a value of 45000.9 passes as a whole day, since both fall on
  // day 45000, but is too late when moments are compared.
  auto cmp = [&](TDateTime limit) { return WholeDays ? CompareDate(Value, limit) : CompareDateTime(Value, limit); };
  // The day number is compared, not the value, so that any time of day on the last day still
  // passes: 2958465.75 has day 2958465.
  if (day > kLastDay || (static_cast<double>(Max) != 0 && cmp(Max) > 0)) raiseAbove();
  // The same holds at the other end: -109205.75 is 18:00 on the first day and passes, though as a
  // plain number it is below kFirstDay.
  if (day < kFirstDay || (static_cast<double>(Min) != 0 && cmp(Min) < 0)) raiseBelow();
}

// A moment as whole seconds on a straight time line (a day before 1899-12-30
// keeps its time of day as a positive fraction behind its negative day
// number, which this undoes), and back.
double ToLinearSeconds(TDateTime Value) {
  // For example -1.25 is 06:00 on 1899-12-29: day -1 plus a quarter gives -0.75 days, or -64800
  // seconds.
  const double v = Value;
  const double day = std::trunc(v);
  return (day + std::fabs(v - day)) * SecsPerDay;
}

TDateTime FromLinearSeconds(double Seconds) {
  // Rounds down, not towards zero, so that the rest is a positive time of day. For -64800 seconds
  // the day is -1 and the time 0.25, and since the day is negative the result is -1 - 0.25 = -1.25
  // again.
  const double day = std::floor(Seconds / SecsPerDay);
  const double time = (Seconds - day * SecsPerDay) / SecsPerDay;
  return day >= 0 ? day + time : day - time;
}

// Sends a minimum and maximum (0: none) as a range message.
void SendRangeTo(HWND h, UINT msg, TDateTime lo, TDateTime hi) {
  // The flags tell the window which of the two entries count; an entry without its flag stays
  // unfilled. The message goes out with no flag set as well, so that taking a limit away reaches
  // the window too.
  SYSTEMTIME r[2];
  WPARAM flags = 0;
  if (static_cast<double>(lo) != 0) flags |= GDTR_MIN, r[0] = ToSystemTime(lo);
  if (static_cast<double>(hi) != 0) flags |= GDTR_MAX, r[1] = ToSystemTime(hi);
  SendMessage(h, msg, flags, reinterpret_cast<LPARAM>(r));
}

}  // namespace

QUILLA_IMPLEMENT_CLASS(EDateTimeError)

// ---------------------------------------------------------------------------
// TMonthCalColors

QUILLA_PUBLISHED(TMonthCalColors,
  Property("BackColor", &Self::BackColor, &Self::SetBackColor).Default(clWindow),
  Property("TextColor", &Self::TextColor, &Self::SetTextColor).Default(clWindowText),
  Property("TitleBackColor", &Self::TitleBackColor, &Self::SetTitleBackColor).Default(clActiveCaption),
  Property("TitleTextColor", &Self::TitleTextColor, &Self::SetTitleTextColor).Default(clCaptionText),
  Property("MonthBackColor", &Self::MonthBackColor, &Self::SetMonthBackColor).Default(clWindow),
  Property("TrailingTextColor", &Self::TrailingTextColor, &Self::SetTrailingTextColor).Default(clGrayText))

void TMonthCalColors::Assign(TPersistent* Source) {
  // Copies the array directly and sends the colours once at the end; going through SetColor would
  // send all six for each colour copied.
  if (auto* c = dynamic_cast<TMonthCalColors*>(Source)) {
    for (int i = 0; i < 6; ++i) FColors[i] = c->FColors[i];
    Apply();
    return;
  }
  TPersistent::Assign(Source);
}

// Sends the whole set for one changed colour; Index must be 0 to 5, as the property setters pass
// it.
void TMonthCalColors::SetColor(int Index, TColor Value) {
  FColors[Index] = Value;
  Apply();
}

void TMonthCalColors::Apply() {
  // Without a window the colours just stay in FColors. CreateWnd of either control calls this
  // again once there is a window to take them.
  if (!FOwner || !FOwner->HandleAllocated()) return;
  // The picker has no calendar of its own to colour until it drops down, so it takes the colours
  // through a message of its own and hands them on.
  UINT msg = dynamic_cast<TDateTimePicker*>(FOwner) ? DTM_SETMCCOLOR : MCM_SETCOLOR;
  // The position in FColors is sent as the colour's index, so the order of the array must not
  // change. ColorToRGB turns system colours such as clWindow into the plain values the window
  // expects.
  for (int i = 0; i < 6; ++i)
    SendMessage(FOwner->Handle(), msg, static_cast<WPARAM>(i), static_cast<LPARAM>(ColorToRGB(FColors[i])));
}

// ---------------------------------------------------------------------------
// TMonthCalendar

QUILLA_PUBLISHED(TMonthCalendar,
  Property("CalColors", &Self::CalColors, &Self::SetCalColors),
  Property("Date", &Self::Date, &Self::SetDate),
  Property("FirstDayOfWeek", &Self::FirstDayOfWeek, &Self::SetFirstDayOfWeek).Default(dowLocaleDefault),
  Property("MaxDate", &Self::MaxDate, &Self::SetMaxDate),
  Property("MaxSelectRange", &Self::MaxSelectRange, &Self::SetMaxSelectRange).Default(31),
  Property("MinDate", &Self::MinDate, &Self::SetMinDate),
  Property("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(false),
  Property("ShowToday", &Self::ShowToday, &Self::SetShowToday).Default(true),
  Property("ShowTodayCircle", &Self::ShowTodayCircle, &Self::SetShowTodayCircle).Default(true),
  Republish("TabStop").Default(true),
  Property("WeekNumbers", &Self::WeekNumbers, &Self::SetWeekNumbers).Default(false),
  Property("OnChange", &Self::OnChange))

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  // The colours keep a plain pointer back to this control, which owns them, so that pointer cannot
  // outlive its target.
  FCalColors = std::make_unique<TMonthCalColors>(this);
  // Starts on today without a time of day, since this control deals in whole days.
  FDate = FEndDate = DateOf(Now());
  SetBounds(0, 0, 191, 154);
  SetTabStop(true);
}

TMonthCalendar::~TMonthCalendar() = default;

void TMonthCalendar::CreateParams(TCreateParams& Params) {
  // Registers the common control classes, which must be done before CreateSubClass refers to one
  // by name.
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, MONTHCAL_CLASS);
  if (FMultiSelect) Params.Style |= MCS_MULTISELECT;
  // The window has styles for leaving these two out, hence the inverted tests.
  if (!FShowToday) Params.Style |= MCS_NOTODAY;
  if (!FShowTodayCircle) Params.Style |= MCS_NOTODAYCIRCLE;
  if (FWeekNumbers) Params.Style |= MCS_WEEKNUMBERS;
  // With these class styles each change of size would repaint the whole window, which flickers.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Brings a new window up to the state of the fields. This runs on first creation and after each
// RecreateWnd, so a setting that is sent by message must be sent here too or it is lost when the
// window is rebuilt.
void TMonthCalendar::CreateWnd() {
  TWinControl::CreateWnd();
  HWND h = FHandle;
  // The enum starts at Monday as 0, like the window's own numbering, so its value is passed
  // unchanged; dowLocaleDefault is no day and goes as -1.
  if (FFirstDayOfWeek != dowLocaleDefault) SendMessage(h, MCM_SETFIRSTDAYOFWEEK, 0, static_cast<LPARAM>(FFirstDayOfWeek));
  else SendMessage(h, MCM_SETFIRSTDAYOFWEEK, 0, -1);
  // The limits go before the selection, so that the window judges the selection by the limits
  // meant for it.
  SendRange();
  if (FMultiSelect) {
    // Must come before the selection: a new window allows 7 days at most and refuses a longer
    // range.
    SendMessage(h, MCM_SETMAXSELCOUNT, static_cast<WPARAM>(FMaxSelectRange), 0);
    SYSTEMTIME r[2] = {ToSystemTime(FDate), ToSystemTime(FEndDate)};
    SendMessage(h, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(r));
  } else {
    SYSTEMTIME st = ToSystemTime(FDate);
    SendMessage(h, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
  }
  FCalColors->Apply();
  // The window is at least as large as one month needs.
  RECT need{};
  // Grows the control if either side is too small and never shrinks it. With 191 x 154 and a need
  // of 220 x 150 the width becomes 224 and the height stays at 154.
  if (SendMessage(h, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need)) && (FWidth < need.right || FHeight < need.bottom))
    SetBounds(FLeft, FTop, std::max<int>(FWidth, need.right + 4), std::max<int>(FHeight, need.bottom + 4));
}

void TMonthCalendar::SendRange() {
  if (FHandle) SendRangeTo(FHandle, MCM_SETRANGE, FMinDate, FMaxDate);
}

// Reads the window's selection into FDate, so the field is also current for later use. If the
// window gives no answer, the last known day is returned.
TDateTime TMonthCalendar::Date() {
  if (FHandle) {
    // A window with multiple selection does not answer MCM_GETCURSEL, so the range is read and its
    // first day taken.
    if (FMultiSelect) {
      SYSTEMTIME r[2];
      if (SendMessage(FHandle, MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(r))) FDate = FromSystemTime(r[0]);
    } else {
      SYSTEMTIME st;
      if (SendMessage(FHandle, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) FDate = FromSystemTime(st);
    }
  }
  return FDate;
}

void TMonthCalendar::SetDate(TDateTime Value) {
  // Checked by whole days before FDate changes, so a time of day in Value does not matter and a
  // refused value leaves the selection alone.
  RefuseUnshowable(Value, FMinDate, FMaxDate, true);
  FDate = DateOf(Value);
  // With MultiSelect the end stays where it is unless the new start passes it: from 10 to 12,
  // setting 11 gives 11 to 12, but setting 15 gives 15 to 15.
  if (!FMultiSelect || FEndDate < FDate) FEndDate = FDate;
  if (!FHandle) return;
  if (FMultiSelect) {
    SYSTEMTIME r[2] = {ToSystemTime(FDate), ToSystemTime(FEndDate)};
    SendMessage(FHandle, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(r));
  } else {
    SYSTEMTIME st = ToSystemTime(FDate);
    SendMessage(FHandle, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
  }
}

TDateTime TMonthCalendar::EndDate() {
  // Without MultiSelect the range is a single day, so its end is that day and FEndDate is not
  // consulted.
  if (!FMultiSelect) return Date();
  if (FHandle) {
    SYSTEMTIME r[2];
    if (SendMessage(FHandle, MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(r))) FEndDate = FromSystemTime(r[1]);
  }
  return FEndDate;
}

void TMonthCalendar::SetEndDate(TDateTime Value) {
  RefuseUnshowable(Value, FMinDate, FMaxDate, true);
  FEndDate = DateOf(Value);
  if (FHandle && FMultiSelect) {
    // Date() asks the window for the start, so a start picked by the user is kept while the end
    // moves.
    SYSTEMTIME r[2] = {ToSystemTime(Date()), ToSystemTime(FEndDate)};
    SendMessage(FHandle, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(r));
  }
}

// A limit (0: none) is a day the calendar shows; a minimum after the maximum,
// or a maximum before the minimum, is refused.
void TMonthCalendar::SetMinDate(TDateTime Value) {
  // The old minimum is passed as 0, since the limit being replaced must not restrict the new one.
  // The maximum still applies, and 0 itself skips the check because it removes the limit.
  if (static_cast<double>(Value) != 0) RefuseUnshowable(Value, 0, FMaxDate, true);
  FMinDate = DateOf(Value);
  SendRange();
}

void TMonthCalendar::SetMaxDate(TDateTime Value) {
  if (static_cast<double>(Value) != 0) RefuseUnshowable(Value, FMinDate, 0, true);
  FMaxDate = DateOf(Value);
  SendRange();
}

void TMonthCalendar::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // The style is set in CreateParams, so a live window has to be rebuilt; CreateWnd then sends the
  // dates, limits and colours again. The setters below that rebuild work the same way.
  if (FHandle) RecreateWnd();
}

void TMonthCalendar::SetMaxSelectRange(int Value) {
  // At least one day must be selectable, so 0 or -5 becomes 1. A window without multiple selection
  // has no use for the count and is not sent it.
  FMaxSelectRange = std::max(1, Value);
  if (FHandle && FMultiSelect) SendMessage(FHandle, MCM_SETMAXSELCOUNT, static_cast<WPARAM>(FMaxSelectRange), 0);
}

void TMonthCalendar::SetFirstDayOfWeek(TCalDayOfWeek Value) {
  FFirstDayOfWeek = Value;
  if (FHandle) SendMessage(FHandle, MCM_SETFIRSTDAYOFWEEK, 0, Value == dowLocaleDefault ? -1 : static_cast<LPARAM>(Value));
}

void TMonthCalendar::SetShowToday(bool Value) {
  if (FShowToday == Value) return;
  FShowToday = Value;
  if (FHandle) RecreateWnd();
}

void TMonthCalendar::SetShowTodayCircle(bool Value) {
  if (FShowTodayCircle == Value) return;
  FShowTodayCircle = Value;
  if (FHandle) RecreateWnd();
}

void TMonthCalendar::SetWeekNumbers(bool Value) {
  if (FWeekNumbers == Value) return;
  FWeekNumbers = Value;
  if (FHandle) RecreateWnd();
}

// Both ends are stored before OnChange is raised, so a handler that looks at the control finds the
// new selection.
void TMonthCalendar::CNNotify(TWMNotify& Message) {
  if (!Message.NMHdr) return;
  if (Message.NMHdr->code == MCN_SELCHANGE) {
    auto* sc = reinterpret_cast<NMSELCHANGE*>(Message.NMHdr);
    FDate = FromSystemTime(sc->stSelStart);
    FEndDate = FromSystemTime(sc->stSelEnd);
    if (OnChange) OnChange(this);
  }
}

// ---------------------------------------------------------------------------
// TDateTimePicker

QUILLA_PUBLISHED(TDateTimePicker,
  Property("CalAlignment", &Self::CalAlignment, &Self::SetCalAlignment).Default(dtaLeft),
  Property("CalColors", &Self::CalColors, &Self::SetCalColors),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(true),
  Property("Date", &Self::Date, &Self::SetDate),
  Property("DateFormat", &Self::DateFormat, &Self::SetDateFormat).Default(dfShort),
  Property("DateMode", &Self::DateMode, &Self::SetDateMode).Default(dmComboBox),
  Property("Format", &Self::Format, &Self::SetFormat),
  Property("Kind", &Self::Kind, &Self::SetKind).Default(dtkDate),
  Property("MaxDate", &Self::MaxDate, &Self::SetMaxDate),
  Property("MinDate", &Self::MinDate, &Self::SetMinDate),
  Property("ShowCheckbox", &Self::ShowCheckbox, &Self::SetShowCheckbox).Default(false),
  Republish("TabStop").Default(true),
  Property("Time", &Self::Time, &Self::SetTime),
  Property("OnChange", &Self::OnChange),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnDropDown", &Self::OnDropDown))

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  FCalColors = std::make_unique<TMonthCalColors>(this);
  // Whole seconds: the window keeps no milliseconds.
  FDateTime = std::floor(static_cast<double>(Now()) * SecsPerDay) / SecsPerDay;
  SetBounds(0, 0, 186, 21);
  SetTabStop(true);
  // Together with the next line this gives the picker the window colour instead of that of its
  // parent.
  FParentColor = false;
  FColor = clWindow;
}

TDateTimePicker::~TDateTimePicker() = default;

void TDateTimePicker::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, DATETIMEPICK_CLASS);
  // The time format wins over the long date format, so dfLong has no effect while Kind is dtkTime.
  if (FKind == dtkTime) Params.Style |= DTS_TIMEFORMAT;
  else if (FDateFormat == dfLong) Params.Style |= DTS_LONGDATEFORMAT;
  // Asked for with dates alone, because DTS_TIMEFORMAT already includes the up-down style.
  if (FKind == dtkDate && FDateMode == dmUpDown) Params.Style |= DTS_UPDOWN;
  if (FShowCheckbox) Params.Style |= DTS_SHOWNONE;
  if (FCalAlignment == dtaRight) Params.Style |= DTS_RIGHTALIGN;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Format and limits are in place before the value is sent, so that the window judges the value by
// the right range.
void TDateTimePicker::CreateWnd() {
  TWinControl::CreateWnd();
  // With an empty format nothing is sent and the window shows the format that its style selects.
  if (!FFormat.empty()) SendMessage(FHandle, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(FFormat.c_str()));
  SendRange();
  SendValue();
  FCalColors->Apply();
}

// Sends the value first and clears the check box after it. GDT_NONE carries no time, so a picker
// that starts unchecked would otherwise not have been given FDateTime at all.
void TDateTimePicker::SendValue() {
  if (!FHandle) return;
  SYSTEMTIME st = ToSystemTime(FDateTime);
  SendMessage(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  if (FShowCheckbox && !FChecked) SendMessage(FHandle, DTM_SETSYSTEMTIME, static_cast<WPARAM>(GDT_NONE), 0);
}

void TDateTimePicker::SendRange() {
  if (FHandle) SendRangeTo(FHandle, DTM_SETRANGE, FMinDate, FMaxDate);
}

// Refreshes both FDateTime and FChecked from the window, which Checked() relies on. After
// GDT_ERROR both keep what they had.
TDateTime TDateTimePicker::DateTime() {
  if (FHandle) {
    SYSTEMTIME st;
    LRESULT r = SendMessage(FHandle, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    if (r != GDT_ERROR) {
      FDateTime = FromSystemTime(st);
      FChecked = r == GDT_VALID;
    }
  }
  return FDateTime;
}

void TDateTimePicker::SetDateTime(TDateTime Value) {
  // A value it cannot show (one that is no number included) is refused
  // rather than dropped or made into another day; the limits are those of
  // the value given. The control keeps whole seconds: where rounding would
  // pass a limit (9999-12-31 23:59:59.6), the second inside is kept.
  // A maximum given as a day (kept as its last whole second) takes every
  // moment of that day; what is kept is then that last second.
  TDateTime max = FMaxDate;
  // Recognises a maximum that stands for a whole day by its time of 86399 seconds, which
  // SetMaxDate gives it. The limit for this check then moves on to 23:59:59.999. The seconds are
  // rounded because 86399/86400 has no exact value in a double.
  if (static_cast<double>(FMaxDate) != 0 && std::lround(static_cast<double>(TimeOf(FMaxDate)) * SecsPerDay) == SecsPerDay - 1)
    max = FromLinearSeconds(ToLinearSeconds(DateOf(FMaxDate)) + SecsPerDay - 0.001);
  RefuseUnshowable(Value, FMinDate, max, false);
  // Rounded on the time line, so that a time of day before 1899-12-30 rounds
  // towards the next day as any other does.
  const double given = ToLinearSeconds(Value);
  // Half a second and more goes up: 10.6 becomes 11 and 10.4 becomes 10.
  double secs = std::floor(given + 0.5);
  try {
    RefuseUnshowable(FromLinearSeconds(secs), FMinDate, FMaxDate, false);
  } catch (const EDateTimeError&) {
    // Value itself has passed the check, so only the rounding can have crossed a limit and is
    // taken back the other way. With a maximum of 12:00:10.7, a value of 12:00:10.6 rounds to
    // second 11, which is refused, and second 10 is kept.
    secs = secs > given ? std::floor(given) : std::ceil(given);
  }
  FDateTime = FromLinearSeconds(secs);
  // Setting a value also ticks the check box. Both fields must be set before SendValue, which
  // reads them.
  FChecked = true;
  SendValue();
}

TDateTime TDateTimePicker::Date() { return DateOf(DateTime()); }

void TDateTimePicker::SetDate(TDateTime Value) {
  // The time of day already set is kept.
  RefuseUnshowable(Value, FMinDate, FMaxDate, true);
  // DateTime() reads the window first, so the time kept is the one the user sees. The sum then
  // passes the limits once more, this time as a moment.
  SetDateTime(static_cast<double>(DateOf(Value)) + static_cast<double>(TimeOf(DateTime())));
}

TDateTime TDateTimePicker::Time() { return TimeOf(DateTime()); }

void TDateTimePicker::SetTime(TDateTime Value) {
  // Only the time of day is taken, from a value that is a moment at all.
  RefuseUnshowable(Value, 0, 0, true);
  // A day in Value is dropped: 45000.5 sets noon on the day already shown. The result is still
  // held to the limits in SetDateTime.
  SetDateTime(static_cast<double>(DateOf(DateTime())) + static_cast<double>(TimeOf(Value)));
}

void TDateTimePicker::SetKind(TDateTimeKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  if (FHandle) RecreateWnd();
}

void TDateTimePicker::SetFormat(const String& Value) {
  FFormat = Value;
  // An empty format sends a null pointer, which returns the window to the format of its style.
  if (FHandle) SendMessage(FHandle, DTM_SETFORMAT, 0, FFormat.empty() ? 0 : reinterpret_cast<LPARAM>(FFormat.c_str()));
}

// A limit (0: none) is a moment the picker shows; a minimum after the
// maximum, or a maximum before the minimum, is refused.
void TDateTimePicker::SetMinDate(TDateTime Value) {
  // Compared by whole days, so a minimum on the same day as the maximum is accepted. The time of
  // day is then dropped and the limit starts at midnight.
  if (static_cast<double>(Value) != 0) RefuseUnshowable(Value, 0, FMaxDate, true);
  FMinDate = DateOf(Value);
  SendRange();
}

void TDateTimePicker::SetMaxDate(TDateTime Value) {
  if (static_cast<double>(Value) != 0) RefuseUnshowable(Value, FMinDate, 0, true);
  // A maximum with a time of day is kept as that moment. One at midnight moves on by 86399 seconds
  // to 23:59:59, and that is what MaxDate() returns afterwards.
  FMaxDate = Value;
  // A maximum day includes its whole day.
  if (static_cast<double>(FMaxDate) != 0 && static_cast<double>(TimeOf(FMaxDate)) == 0)
    FMaxDate = IncSecond(FMaxDate, static_cast<std::int64_t>(SecsPerDay) - 1);
  SendRange();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
  if (FDateMode == Value) return;
  FDateMode = Value;
  if (FHandle) RecreateWnd();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  if (FDateFormat == Value) return;
  FDateFormat = Value;
  if (FHandle) RecreateWnd();
}

void TDateTimePicker::SetCalAlignment(TDTCalAlignment Value) {
  if (FCalAlignment == Value) return;
  FCalAlignment = Value;
  if (FHandle) RecreateWnd();
}

void TDateTimePicker::SetShowCheckbox(bool Value) {
  if (FShowCheckbox == Value) return;
  FShowCheckbox = Value;
  if (FHandle) RecreateWnd();
}

bool TDateTimePicker::Checked() {
  // Called for its side effect of refreshing FChecked; the date it returns is not needed.
  if (FHandle && FShowCheckbox) DateTime();
  return FChecked;
}

void TDateTimePicker::SetChecked(bool Value) {
  FChecked = Value;
  // Without a check box the value is only stored, and SendValue applies it to a later window that
  // has one.
  if (!FHandle || !FShowCheckbox) return;
  if (Value) {
    // Ticking the box needs a date to go with it, so the last known one is sent again.
    SYSTEMTIME st = ToSystemTime(FDateTime);
    SendMessage(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  } else {
    SendMessage(FHandle, DTM_SETSYSTEMTIME, static_cast<WPARAM>(GDT_NONE), 0);
  }
}

// The window has a calendar handle to give only while its calendar is dropped down, so any handle
// means open.
bool TDateTimePicker::DroppedDown() { return FHandle && SendMessage(FHandle, DTM_GETMONTHCAL, 0, 0) != 0; }

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TDateTimePicker::CNNotify(TWMNotify& Message) {
  if (!Message.NMHdr) return;
  switch (Message.NMHdr->code) {
    case DTN_DATETIMECHANGE: {
      auto* dc = reinterpret_cast<NMDATETIMECHANGE*>(Message.NMHdr);
      FChecked = dc->dwFlags == GDT_VALID;
      // A notice from an unchecked picker carries no usable date, so FDateTime keeps the last one
      // for when the box is ticked again.
      if (FChecked) FDateTime = FromSystemTime(dc->st);
      Change();
      break;
    }
    case DTN_DROPDOWN:
      if (OnDropDown) OnDropDown(this);
      break;
    case DTN_CLOSEUP:
      if (OnCloseUp) OnCloseUp(this);
      break;
    default:
      break;
  }
}

// Notes that the current message has reached the window class; WMMouse looks at this after the
// control's own handling.
void TMonthCalendar::DefaultHandler(TMessage& Message) {
  FPassedOn = true;
  TWinControl::DefaultHandler(Message);
}

void TMonthCalendar::WMMouse(TMessage& Message) {
  FPassedOn = false;
  // Calls the base class's Dispatch by name. The virtual one would look in this class's message
  // map and come straight back here.
  TWinControl::Dispatch(Message);
  // Passes the message on if the base handling did not, so the window gets it in either case and
  // not a second time from here.
  if (!FPassedOn) DefaultHandler(Message);
}

void TDateTimePicker::DefaultHandler(TMessage& Message) {
  FPassedOn = true;
  TWinControl::DefaultHandler(Message);
}

// Works like TMonthCalendar::WMMouse: clear the flag, let the base class handle the message, and
// pass it to the window class if DefaultHandler was not reached on the way.
void TDateTimePicker::WMMouse(TMessage& Message) {
  FPassedOn = false;
  TWinControl::Dispatch(Message);
  if (!FPassedOn) DefaultHandler(Message);
}
