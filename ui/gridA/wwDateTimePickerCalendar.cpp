// The month calendar of grid family A: a value whose time of day survives
// date changes, limits that hold on every path, the title's buttons and its
// month and year menus, bold days, multi-day ranges and mouse events that
// tell the date under the mouse.
#include <algorithm>

#include "Wwcommon.h"
#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"
#include "vcl/CommDlg.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"
#include "wwDateTimePicker.h"

using wwdt::DayPart;
using wwdt::Join;
using wwdt::RaiseAboveMax;
using wwdt::RaiseBelowMin;
using wwdt::TimePart;

// ---------------------------------------------------------------------------
// TwwPopupYearOptions

QUILLA_PUBLISHED(TwwPopupYearOptions,
  Property("YearsPerColumn", &Self::YearsPerColumn, &Self::SetYearsPerColumn).Default(10),
  Property("NumberColumns", &Self::NumberColumns, &Self::SetNumberColumns).Default(2),
  Property("StartYear", &Self::StartYear, &Self::SetStartYear).Default(1990),
  Property("ShowEditYear", &Self::ShowEditYear, &Self::SetShowEditYear).Default(false))

void TwwPopupYearOptions::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwPopupYearOptions*>(Source)) {
    FYearsPerColumn = s->FYearsPerColumn;
    FNumberColumns = s->FNumberColumns;
    FStartYear = s->FStartYear;
    FShowEditYear = s->FShowEditYear;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwDateTimeColors

QUILLA_PUBLISHED(TwwDateTimeColors,
  Property("TextColor", &Self::TextColor, &Self::SetTextColor).Default(clWindowText),
  Property("TitleBackColor", &Self::TitleBackColor, &Self::SetTitleBackColor).Default(clActiveCaption),
  Property("TitleTextColor", &Self::TitleTextColor, &Self::SetTitleTextColor).Default(clWhite),
  Property("MonthBackColor", &Self::MonthBackColor, &Self::SetMonthBackColor).Default(clWhite),
  Property("TrailingTextColor", &Self::TrailingTextColor, &Self::SetTrailingTextColor)
      .Default(clInactiveCaptionText))

void TwwDateTimeColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwDateTimeColors*>(Source)) {
    for (int i = 1; i < 6; ++i) ApplyColor(i, s->FColors[i]);
    return;
  }
  AssignError(Source);
}

void TwwDateTimeColors::ApplyColor(int Index, TColor Value) {
  auto* cal = dynamic_cast<TwwMonthCalendar*>(FOwner);
  if (cal && cal->HandleAllocated())
    SendMessage(cal->Handle(), MCM_SETCOLOR, static_cast<WPARAM>(Index), static_cast<LPARAM>(ColorToRGB(Value)));
  FColors[Index] = Value;
}

void TwwDateTimeColors::ApplyAllColors() {
  for (int i = 0; i < 6; ++i) ApplyColor(i, FColors[i]);
}

// ---------------------------------------------------------------------------
// TCalendarPopupMenu

QUILLA_PUBLISHED(TCalendarPopupMenu)

TCalendarPopupMenu::TCalendarPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) { SetAutoHotkeys(maManual); }

void TCalendarPopupMenu::Popup(int X, int Y) {
  FIsShowing = true;
  try {
    TPopupMenu::Popup(X, Y);
  } catch (...) {
    FIsShowing = false;
    throw;
  }
  FIsShowing = false;
}

// ---------------------------------------------------------------------------
// TwwMonthCalendar

QUILLA_PUBLISHED(TwwMonthCalendar,
  Property("Date", &Self::Date, &Self::SetDate),
  Property("Time", &Self::Time, &Self::SetTime).Stored(false),
  Property("MinDate", &Self::MinDate, &Self::SetMinDate),
  Property("MaxDate", &Self::MaxDate, &Self::SetMaxDate),
  Property("FirstDayOfWeek", &Self::FirstDayOfWeek, &Self::SetFirstDayOfWeek).Default(wwdowLocaleDefault),
  Property("OnChange", &Self::OnChange),
  Property("MaxSelectCount", &Self::MaxSelectCount, &Self::SetMaxSelectCount).Default(31),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsNone),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TwwMonthOptions{mdoDayState}),
  Property("PopupYearOptions", &Self::PopupYearOptions, &Self::SetPopupYearOptions),
  Property("CalColors", &Self::CalColors, &Self::SetCalColors),
  Property("OnCalcBoldDay", &Self::OnCalcBoldDay),
  Property("OnMouseDown", &Self::OnMouseDown),
  Property("OnMouseUp", &Self::OnMouseUp),
  Property("OnMouseMove", &Self::OnMouseMove))

namespace {
// The day states of the months a calendar asks for, shared by all calendars.
constexpr int kDayStateMonths = 14;
MONTHDAYSTATE gDayStates[kDayStateMonths];

TDateTime DayOfParts(int Year, int Month, int Day) {
  TDateTime d;
  if (Month < 1 || Month > 12 || Year < 1 || Year > 9999) return 0;
  return TryEncodeDate(Year, Month, std::min(Day, DaysInAMonth(Year, Month)), d) ? d : TDateTime(0);
}

// A value set in code that is no number, or lies after 9999-12-31 or before
// 0001-01-01, names no day the calendar can show: it is refused, never made
// into another day. The message names the limit, or else the last or first
// day there is.
bool Showable(TDateTime Value) {
  const double v = Value;
  return v < wwdt::LastDay + 1 && v > wwdt::FirstDay - 1;
}
[[noreturn]] void RaiseUnshowable(TDateTime Value, TDateTime MaxLimit, TDateTime MinLimit) {
  if (!(static_cast<double>(Value) < wwdt::LastDay + 1))
    wwdt::RaiseAboveMax(MaxLimit != 0 ? MaxLimit : TDateTime(wwdt::LastDay));
  wwdt::RaiseBelowMin(MinLimit != 0 ? MinLimit : TDateTime(wwdt::FirstDay));
}
}  // namespace

TwwMonthCalendar::TwwMonthCalendar(TComponent* AOwner) : TMonthCalendar(AOwner), FValue(Now()) {
  TMonthCalendar::OnChange = TNotifyEvent(this, &TwwMonthCalendar::NativeChange);
  SetTabStop(true);
  SetWidth(155);
  SetMaxSelectRange(31);
  FMonthMenu = new TCalendarPopupMenu(this);
  FMonthMenu->Alignment = paRight;
  for (int m = 1; m <= 12; ++m) {
    auto* item = new TMenuItem(FMonthMenu);
    item->SetCaption(FormatSettings.LongMonthNames[m - 1]);
    item->Tag = m;
    item->OnClick = TNotifyEvent(this, &TwwMonthCalendar::MonthItemClick);
    FMonthMenu->Items()->Add(item);
  }
}

void TwwMonthCalendar::SetOptions(TwwMonthOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  // The base control re-creates its window for each of these.
  SetMultiSelect(Value.Contains(mdoMultiSelect));
  SetWeekNumbers(Value.Contains(mdoWeekNumbers));
  SetShowToday(!Value.Contains(mdoNoToday));
  SetShowTodayCircle(!Value.Contains(mdoNoTodayCircle));
  if (HandleAllocated() && !ComponentState().Contains(csLoading)) RecreateWnd();
}

void TwwMonthCalendar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  RECT need{};
  if (HandleAllocated() && (AWidth != Width() || AHeight != Height()) &&
      SendMessage(Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need))) {
    AWidth = std::max<int>(AWidth, need.right - need.left);
    AHeight = std::max<int>(AHeight, need.bottom - need.top);
  }
  TMonthCalendar::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TwwMonthCalendar::FitToMinimumSize() {
  RECT need{};
  if (!HandleAllocated() || !SendMessage(Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need))) return;
  if (Height() < need.bottom - need.top || Width() < need.right - need.left)
    TMonthCalendar::SetBounds(Left(), Top(), std::max<int>(Width(), need.right - need.left),
                              std::max<int>(Height(), need.bottom - need.top));
}

void TwwMonthCalendar::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated() && !ComponentState().Contains(csLoading)) RecreateWnd();
}

void TwwMonthCalendar::Loaded() {
  TMonthCalendar::Loaded();
  RecreateWnd();
}

void TwwMonthCalendar::SetMaxSelectCount(int Value) {
  if (Value != MaxSelectRange()) SetMaxSelectRange(Value);
}

void TwwMonthCalendar::SetPopupYearOptions(TwwPopupYearOptions* Value) {
  if (Value && Value != FPopupYearOptions.get()) FPopupYearOptions->Assign(Value);
}

void TwwMonthCalendar::SetCalColors(TwwDateTimeColors* Value) {
  if (Value && Value != FCalColors.get()) FCalColors->Assign(Value);
}

void TwwMonthCalendar::CreateParams(TCreateParams& Params) {
  TMonthCalendar::CreateParams(Params);
  if (FOptions.Contains(mdoDayState)) Params.Style |= MCS_DAYSTATE;
  if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
  Params.WindowClass.style |= CS_DBLCLKS;
}

bool TwwMonthCalendar::Allowed(int Year, int Month, int Day) const {
  TDateTime d = DayOfParts(Year, Month, Day);
  if (d == 0) return false;
  if (FMaxLimit != 0 && DayPart(d) > DayPart(FMaxLimit)) return false;
  if (FMinLimit != 0 && DayPart(d) < DayPart(FMinLimit)) return false;
  return true;
}

UINT TwwMonthCalendar::HitAt(int X, int Y, int& Year, int& Month, int& Day) {
  MCHITTESTINFO hit = {};
  hit.pt = {X, Y};
  SendMessage(Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  Year = hit.st.wYear;
  Month = hit.st.wMonth;
  Day = (hit.uHit & MCHT_CALENDAR) && (hit.uHit & 0xFFFF) == (MCHT_CALENDARDATE & 0xFFFF) ? hit.st.wDay : 0;
  if ((hit.uHit & MCHT_TITLE) && !(hit.uHit & MCHT_CALENDAR) && hit.st.wMonth == 0) {
    // The title shows the first visible month.
    SYSTEMTIME first, last;
    VisibleMonths(first, last);
    Year = first.wYear;
    Month = first.wMonth;
  }
  return hit.uHit;
}

void TwwMonthCalendar::VisibleMonths(SYSTEMTIME& First, SYSTEMTIME& Last) {
  SYSTEMTIME r[2] = {};
  SendMessage(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(r));
  First = r[0];
  Last = r[1];
}

void TwwMonthCalendar::WndProc(TMessage& Message) {
  if (!HandleAllocated() || ComponentState().Contains(csDesigning)) {
    TMonthCalendar::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case CN_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
      if (hdr && hdr->code == MCN_GETDAYSTATE) {
        if (!ComponentState().Contains(csLoading)) DayState(hdr);
        Message.Result = 0;
        return;
      }
      if (hdr && hdr->code == MCN_SELCHANGE) {
        auto* sc = reinterpret_cast<NMSELCHANGE*>(hdr);
        SelChange(sc->stSelStart, sc->stSelEnd);
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      int x = static_cast<short>(LOWORD(Message.LParam)), y = static_cast<short>(HIWORD(Message.LParam));
      int yr, mo, dy;
      HitAt(x, y, yr, mo, dy);
      TShiftState shift = KeysToShiftState(static_cast<WORD>(Message.WParam));
      if (Message.Msg == WM_MOUSEMOVE && OnMouseMove) OnMouseMove(this, shift, x, y, mo, dy, yr);
      bool outside = dy >= 1 && dy <= 31 && yr < 10000 && !Allowed(yr, mo, dy);
      if (Message.Msg == WM_LBUTTONUP) {
        if (!outside) TMonthCalendar::WndProc(Message);
        ReleaseCapture();
        if (OnMouseUp) OnMouseUp(this, mbLeft, shift, x, y, mo, dy >= 1 && dy <= 32 ? dy : 0, yr);
        // A drag over several days ends the range change.
        if (FOptions.Contains(mdoMultiSelect) && FRangeChanged) {
          FRangeChanged = false;
          NotifyChange();
        }
        Message.Result = 0;
        return;
      }
      if (outside) {
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int x = static_cast<short>(LOWORD(Message.LParam)), y = static_cast<short>(HIWORD(Message.LParam));
      FYearMenuWasShowing = FYearMenu && FYearMenu->IsShowing();
      FMonthMenuWasShowing = FMonthMenu->IsShowing();
      if (CalendarMouseDown(mbLeft, KeysToShiftState(static_cast<WORD>(Message.WParam)), x, y)) {
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_RBUTTONDOWN: {
      int x = static_cast<short>(LOWORD(Message.LParam)), y = static_cast<short>(HIWORD(Message.LParam));
      int yr, mo, dy;
      HitAt(x, y, yr, mo, dy);
      if (OnMouseDown) {
        try {
          OnMouseDown(this, mbRight, KeysToShiftState(static_cast<WORD>(Message.WParam)), x, y, mo, dy, yr);
        } catch (const Exception&) {
        }
      }
      break;
    }
    case CM_VISIBLECHANGED:
      FAfterMonthMenu = FAfterYearMenu = false;
      break;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      // A new colour or font repaints the whole calendar, background too; a
      // larger font needs a larger window.
      TMonthCalendar::WndProc(Message);
      if (Message.Msg == CM_FONTCHANGED) FitToMinimumSize();
      InvalidateRect(Handle(), nullptr, TRUE);
      return;
  }
  TMonthCalendar::WndProc(Message);
}

// The calendar's own handling of a left press. True when the press was
// taken here (the title, or a day beyond a limit): the control never sees it.
bool TwwMonthCalendar::CalendarMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!dynamic_cast<TwwPopupCalendar*>(this)) FocusIfVisible();
  int yr, mo, dy;
  UINT hit = HitAt(X, Y, yr, mo, dy);
  if (OnMouseDown) {
    try {
      OnMouseDown(this, Button, Shift, X, Y, mo, dy >= 1 && dy <= 32 ? dy : 0, yr);
    } catch (const Exception&) {
      FAfterMonthMenu = FAfterYearMenu = false;
      return true;
    }
  }
  if (dy >= 1 && dy <= 31) {
    FAfterMonthMenu = FAfterYearMenu = false;
    if (yr >= 10000 || Allowed(yr, mo, dy)) return false;
    TDateTime clicked = DayOfParts(yr, mo, dy);
    bool after = FMaxLimit != 0 && DayPart(clicked) > DayPart(FMaxLimit);
    ApplyDateTime(Join(DayPart(after ? FMaxLimit : FMinLimit), TimePart(FValue)));
    NotifyChange();
    return true;
  }
  if (hit == MCHT_TITLEBTNPREV || hit == MCHT_TITLEBTNNEXT) {
    FAfterMonthMenu = FAfterYearMenu = false;
    TitleButton(hit == MCHT_TITLEBTNNEXT);
    return true;
  }
  if (hit == MCHT_TITLEYEAR || hit == MCHT_TITLEMONTH) {
    bool month = hit == MCHT_TITLEMONTH;
    SYSTEMTIME first, last;
    VisibleMonths(first, last);
    int titleYear = yr >= 1 && mo >= 1 ? yr : first.wYear, titleMonth = mo >= 1 ? mo : first.wMonth;
    if (month) {
      FAfterYearMenu = false;
      if ((FMonthMenuWasShowing || FAfterMonthMenu) && titleMonth == FLastMenuMonth) {
        FAfterMonthMenu = FAfterYearMenu = false;
        return true;
      }
    } else {
      FAfterMonthMenu = false;
      if ((FYearMenuWasShowing || FAfterYearMenu) && titleMonth == FLastMenuMonth) {
        FAfterYearMenu = false;
        return true;
      }
    }
    OpenTitleMenu(month, X, Y, titleYear, titleMonth);
    return true;
  }
  FAfterMonthMenu = FAfterYearMenu = false;
  return false;
}

// Previous and next: one scroll step of months, the day kept where the month
// has it; a step past a limit ends on the limit with a beep.
void TwwMonthCalendar::TitleButton(bool Next) {
  SYSTEMTIME first, last;
  VisibleMonths(first, last);
  int step = static_cast<int>(SendMessage(Handle(), MCM_GETMONTHDELTA, 0, 0));
  if (step < 1) step = 1;
  unsigned short vy, vm, vd;
  DecodeDate(FValue, vy, vm, vd);
  if (!Next) {
    int y = first.wYear, m = first.wMonth - step;
    while (m < 1) m += 12, --y;
    TDateTime target = DayOfParts(y, m, vd);
    if (target != 0 && (FMinLimit == 0 || DayPart(target) >= DayPart(FMinLimit))) {
      SetDateValue(target);
    } else {
      if (FMinLimit != 0) SetDateValue(FMinLimit);
      MessageBeep(0);
    }
  } else {
    int y = last.wYear, m = last.wMonth + step;
    bool wraps = m > 12;
    while (m > 12) m -= 12, ++y;
    TDateTime target = DayOfParts(y, m, vd);
    if (FMaxLimit != 0 && (target == 0 || DayPart(target) > DayPart(FMaxLimit))) {
      SetDateValue(FMaxLimit);
      MessageBeep(0);
    } else if (wraps && last.wYear > 9998) {
      MessageBeep(0);
    } else if (target != 0) {
      SetDateValue(target);
    }
  }
  NotifyChange();
}

int TwwMonthCalendar::TitleYear() const { return YearOf(FMenuTitleDate); }

int TwwMonthCalendar::TitleMonth() const { return MonthOf(FMenuTitleDate); }

// Where a title menu pops up, in the calendar's coordinates: one pixel below
// the first row under the title's text area; the year menu starts at the
// area's first column, the month menu (aligned by its right edge) ends at its
// last column, so each menu hangs under the text it was opened on.
TPoint TwwMonthCalendar::TitleMenuPoint(bool MonthTitle, int X, int Y) {
  const UINT area = MonthTitle ? MCHT_TITLEMONTH : MCHT_TITLEYEAR;
  const int width = ClientWidth(), height = ClientHeight();
  int yr, mo, dy;
  int y = Y;
  while (y < height && HitAt(X, y, yr, mo, dy) == area) ++y;
  const int lastRow = y - 1;
  int x = X;
  if (MonthTitle) {
    while (x < width && HitAt(x, lastRow, yr, mo, dy) == area) ++x;
    return TPoint{x - 1, y + 1};
  }
  while (x >= 0 && HitAt(x, lastRow, yr, mo, dy) == area) --x;
  return TPoint{x + 1, y + 1};
}

void TwwMonthCalendar::OpenTitleMenu(bool MonthTitle, int X, int Y, int Year, int Month) {
  FLastMenuMonth = Month;
  TPoint pt = TitleMenuPoint(MonthTitle, X, Y);
  unsigned short vy, vm, vd;
  DecodeDate(FValue, vy, vm, vd);
  if (MonthTitle) {
    for (int i = 0; i < FMonthMenu->Items()->Count(); ++i) {
      TMenuItem* item = FMonthMenu->Items()->Items(i);
      item->SetChecked(item->Tag == Month);
      item->SetEnabled(true);
      item->SetEnabled(Allowed(Year, static_cast<int>(item->Tag), vd));
    }
    pt = ClientToScreen(pt);
    FMenuTitleDate = EncodeDate(Year, Month, 1);
    FAfterMonthMenu = false;
    FMonthMenu->Popup(pt.x, pt.y);
    FAfterMonthMenu = true;
    return;
  }
  if (!FYearMenu) FYearMenu = new TCalendarPopupMenu(Owner() ? Owner() : this);
  FYearMenu->Items()->Clear();
  const TwwPopupYearOptions& o = *FPopupYearOptions;
  const int perColumn = o.YearsPerColumn();
  const bool editYear = o.ShowEditYear();
  const String label = GlobalIntl ? GlobalIntl->MonthCalendar()->PopupYearLabel : String("修改年份");
  if (editYear) {
    auto* ask = new TMenuItem(FYearMenu);
    ask->SetCaption(label);
    ask->OnClick = TNotifyEvent(this, &TwwMonthCalendar::EditYearClick);
    FYearMenu->Items()->Add(ask);
    auto* line = new TMenuItem(FYearMenu);
    line->SetCaption("-");
    FYearMenu->Items()->Add(line);
  }
  // YearsPerColumn x NumberColumns years; a column count or length of 0 (or
  // less) lists none rather than dividing by zero.
  const int count = perColumn > 0 && o.NumberColumns() > 0 ? perColumn * o.NumberColumns() : 0;
  for (int i = 0; i < count; ++i) {
    int year = o.StartYear() + i;
    auto* item = new TMenuItem(FYearMenu);
    item->SetCaption(IntToStr(year));
    item->Tag = year;
    item->SetChecked(year == Year);
    item->SetEnabled(Allowed(year, vm, vd));
    if ((i > 0 && i % perColumn == 0) || (i == 0 && editYear && perColumn != 1)) item->SetBreak(mbBarBreak);
    item->OnClick = TNotifyEvent(this, &TwwMonthCalendar::YearItemClick);
    FYearMenu->Items()->Add(item);
  }
  if (editYear && perColumn != 1) {
    // The year-entry item has a column of its own left of the years: the
    // menu moves left by that column so that the years start under the title.
    int labelWidth = 0;
    if (TCustomForm* form = GetParentForm(this); form && form->Canvas()) {
      labelWidth = form->Canvas()->TextWidth(label);
    } else {
      HDC dc = GetDC(Handle());
      HGDIOBJ old = SelectObject(dc, Font()->Handle());
      SIZE sz = {};
      GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &sz);
      SelectObject(dc, old);
      ReleaseDC(Handle(), dc);
      labelWidth = sz.cx;
    }
    pt.x -= labelWidth + MulDiv(45, Screen->PixelsPerInch(), 96);
  }
  pt = ClientToScreen(pt);
  FMenuTitleDate = EncodeDate(Year, Month, 1);
  FAfterYearMenu = false;
  FYearMenu->Popup(pt.x, pt.y);
  FAfterYearMenu = true;
}

// The item's month is its tag, set when the menu was built: the captions are
// the regional month names of that moment, which need not match the names in
// force when the item is chosen.
void TwwMonthCalendar::MonthItemClick(TObject* Sender) {
  FAfterMonthMenu = FAfterYearMenu = false;
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || item->Tag == TitleMonth()) return;
  unsigned short y, m, d;
  DecodeDate(FValue, y, m, d);
  const int chosen = static_cast<int>(item->Tag), title = TitleMonth();
  TDateTime target = DayOfParts(TitleYear(), chosen, d);
  if (target == 0) return;
  // The view first moves by as many months as the choice lies from the
  // title's month, counted from the last visible month for a later month and
  // from the first for an earlier one, so that the chosen month takes the
  // place of the title the menu hung under.
  SYSTEMTIME first, last;
  VisibleMonths(first, last);
  const SYSTEMTIME& from = chosen > title ? last : first;
  const int shifted = from.wYear * 12 + (from.wMonth - 1) + (chosen - title);
  if (from.wYear > 0 && shifted >= 12) {
    const TDateTime view = DayOfParts(shifted / 12, shifted % 12 + 1, 1);
    if (view != 0) ApplyDateTime(Join(view, TimePart(FValue)));
  }
  ApplyDateTime(Join(DayPart(target), TimePart(FValue)));
  NotifyChange();
}

void TwwMonthCalendar::ChangeYear(int Year) {
  if (Year == TitleYear() || Year < 1 || Year > 9999) return;
  unsigned short y, m, d;
  DecodeDate(FValue, y, m, d);
  TDateTime target = DayOfParts(Year, m, d);
  if (target == 0) return;
  ApplyDateTime(Join(DayPart(target), TimePart(FValue)));
  NotifyChange();
}

void TwwMonthCalendar::YearItemClick(TObject* Sender) {
  FAfterMonthMenu = FAfterYearMenu = false;
  if (auto* item = dynamic_cast<TMenuItem*>(Sender)) ChangeYear(static_cast<int>(item->Tag));
}

bool TwwMonthCalendar::AskYear(const String& Caption, const String& Prompt, String& Value) {
  return InputQuery(Caption, Prompt, Value);
}

// The year-entry item: asks until the answer is a year whose date (the
// value's month and day) lies within the limits; cancelling takes the
// suggested year.
void TwwMonthCalendar::EditYearClick(TObject*) {
  FAfterMonthMenu = FAfterYearMenu = false;
  unsigned short vy, vm, vd;
  DecodeDate(FValue, vy, vm, vd);
  bool hasMin = FMinLimit != 0, hasMax = FMaxLimit != 0;
  int lowest = 1, highest = 9999;
  if (hasMin) {
    lowest = YearOf(FMinLimit);
    TDateTime d = DayOfParts(lowest, vm, vd);
    if (d == 0 || DayPart(d) < DayPart(FMinLimit)) ++lowest;
  }
  if (hasMax) {
    highest = YearOf(FMaxLimit);
    TDateTime d = DayOfParts(highest, vm, vd);
    if (d == 0 || DayPart(FMaxLimit) < DayPart(d)) --highest;
  }
  auto valid = [&](int year) {
    TDateTime d = DayOfParts(year, vm, vd);
    if (d == 0) return false;
    return !(hasMax && DayPart(d) > DayPart(FMaxLimit)) && !(hasMin && DayPart(d) < DayPart(FMinLimit));
  };
  auto suggest = [&](int year) {
    TDateTime d = DayOfParts(year, vm, vd);
    if (hasMax && (d == 0 || DayPart(d) > DayPart(FMaxLimit)) && year > highest) return highest;
    if (hasMin && (d == 0 || DayPart(d) < DayPart(FMinLimit)) && year < lowest) return lowest;
    return year;
  };
  const String prompt = GlobalIntl ? GlobalIntl->MonthCalendar()->EnterYearPrompt : String("请输入有效的年份");
  int suggested = suggest(TitleYear());
  for (int asked = 0;; ++asked) {
    String caption = prompt, question = "新的年份：";
    if (hasMin && hasMax) {
      caption += " (" + IntToStr(lowest) + "-" + IntToStr(highest) + ")";
      if (asked == 0) question = "";
    } else if (hasMin) {
      caption += " (>=" + IntToStr(lowest) + ")";
    } else if (hasMax) {
      caption += " (<=" + IntToStr(highest) + ")";
    } else {
      question = " ";
    }
    String answer = IntToStr(suggested);
    bool ok = AskYear(caption, question, answer);
    if (!ok) answer = IntToStr(suggested);
    int year = 0;
    bool number = TryStrToInt(Trim(answer), year);
    if (number && valid(year)) {
      ChangeYear(year);
      return;
    }
    // A cancel whose suggestion cannot be taken (limits narrower than a
    // year's dates) changes nothing rather than asking for ever.
    if (!ok) return;
    if (number) suggested = suggest(year);
  }
}

void TwwMonthCalendar::CreateWnd() {
  TMonthCalendar::CreateWnd();
  FitToMinimumSize();
  FCalColors->ApplyAllColors();
  if (FOptions.Contains(mdoMultiSelect)) {
    SendMessage(Handle(), MCM_SETMAXSELCOUNT, static_cast<WPARAM>(MaxSelectRange()), 0);
    if (FRangeStart != 0 && FRangeEnd != 0)
      SelectRange(FRangeStart, FRangeEnd);
    else
      ApplyDateTime(FValue);
  } else {
    ApplyDateTime(FValue);
  }
  // The control asked for its bold days while it had no owner to answer:
  // answer now for the months it shows.
  if (FOptions.Contains(mdoDayState) && OnCalcBoldDay) {
    SYSTEMTIME r[2] = {};
    int count = static_cast<int>(SendMessage(Handle(), MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(r)));
    NMDAYSTATE ds;
    ds.stStart = r[0];
    ds.stStart.wDay = 1;
    ds.cDayState = count;
    ds.prgDayState = nullptr;
    DayState(&ds.nmhdr);
    if (ds.prgDayState) SendMessage(Handle(), MCM_SETDAYSTATE, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(ds.prgDayState));
  }
}

// Bold days: each asked month from the request's start gets a bit for each
// day the OnCalcBoldDay handler accepts. More months than the shared table
// holds stay unanswered.
void TwwMonthCalendar::DayState(void* Request) {
  auto* ds = static_cast<NMDAYSTATE*>(Request);
  if (ds->cDayState > kDayStateMonths || ds->cDayState < 0) return;
  int startMonth = ds->stStart.wMonth, startYear = ds->stStart.wYear;
  for (int i = 0; i < ds->cDayState; ++i) {
    int m = (startMonth + i) % 12;
    if (m == 0) m = 12;
    int year = startYear + (startMonth + i - 1) / 12;
    gDayStates[i] = 0;
    if (year >= 10000 || year < 1) continue;
    int days = DaysInAMonth(year, m);
    for (int d = 1; d <= days; ++d) {
      bool accept = false;
      if (OnCalcBoldDay) OnCalcBoldDay(this, EncodeDate(year, m, d), m, d, year, accept);
      if (accept) gDayStates[i] |= 1u << (d - 1);
    }
  }
  ds->prgDayState = gDayStates;
}

void TwwMonthCalendar::ApplyDateTime(TDateTime Value) {
  // The calendar has no day after 9999-12-31 or before 0001-01-01.
  if (!(static_cast<double>(Value) < wwdt::LastDay + 1)) Value = wwdt::LastDay;
  else if (!(static_cast<double>(Value) > wwdt::FirstDay - 1)) Value = wwdt::FirstDay;
  if (FMaxLimit != 0 && DayPart(Value) > DayPart(FMaxLimit))
    Value = Join(DayPart(FMaxLimit), TimePart(Value));
  else if (FMinLimit != 0 && DayPart(Value) < DayPart(FMinLimit))
    Value = Join(DayPart(FMinLimit), TimePart(Value));
  else if (FMinLimit == 0 && DayPart(Value) < 0)
    Value = 1;

  if (FOptions.Contains(mdoMultiSelect)) FRangeStart = FRangeEnd = DayPart(Value);
  FApplying = true;
  try {
    if (FOptions.Contains(mdoMultiSelect))
      SelectRange(DayPart(Value), DayPart(Value));
    else
      TMonthCalendar::SetDate(DayPart(Value));
  } catch (...) {
    FApplying = false;
    throw;
  }
  FApplying = false;
  FValue = Value;
}

void TwwMonthCalendar::SetDateValue(TDateTime Value) {
  if (!Showable(Value)) {
    ApplyDateTime(FValue);
    RaiseUnshowable(Value, FMaxLimit, FMinLimit);
  }
  if (DayPart(Value) == DayPart(FValue)) return;
  TDateTime nv = Join(DayPart(Value), TimePart(FValue));
  if (nv == 0) {
    Invalidate();
    return;
  }
  if (FMaxLimit != 0 && DayPart(nv) > DayPart(FMaxLimit)) {
    ApplyDateTime(FValue);
    RaiseAboveMax(FMaxLimit);
  }
  if (FMinLimit != 0 && DayPart(nv) < DayPart(FMinLimit)) {
    ApplyDateTime(FValue);
    RaiseBelowMin(FMinLimit);
  }
  ApplyDateTime(nv);
}

void TwwMonthCalendar::SetTimeValue(TDateTime Value) {
  if (!Showable(Value)) RaiseUnshowable(Value, FMaxLimit, FMinLimit);
  if (TimePart(Value) == TimePart(FValue)) return;
  TDateTime nv = Join(DayPart(FValue), TimePart(Value));
  if (nv != 0) ApplyDateTime(nv);
}

void TwwMonthCalendar::SetMaxLimit(TDateTime Value) {
  if (Value != 0 && FMinLimit != 0 && DayPart(Value) < DayPart(FMinLimit)) RaiseBelowMin(FMinLimit);
  if (Value == FMaxLimit) return;
  TMonthCalendar::SetMaxDate(DayPart(Value));
  FMaxLimit = Value;
}

void TwwMonthCalendar::SetMinLimit(TDateTime Value) {
  if (Value != 0 && FMaxLimit != 0 && DayPart(Value) > DayPart(FMaxLimit)) RaiseAboveMax(FMaxLimit);
  if (Value == FMinLimit) return;
  TMonthCalendar::SetMinDate(DayPart(Value));
  FMinLimit = Value;
}

bool TwwMonthCalendar::SelectRange(TDateTime A, TDateTime B) {
  if (!FOptions.Contains(mdoMultiSelect)) return false;
  TDateTime lo = std::min<double>(DayPart(A), DayPart(B)), hi = std::max<double>(DayPart(A), DayPart(B));
  // The range is the one the control shows: one it refuses (longer than
  // MaxSelectCount, beyond its days) leaves the range as it was.
  bool ok = hi - lo + 1 <= MaxSelectCount();
  if (ok && HandleAllocated()) {
    SYSTEMTIME r[2] = {};
    for (int i = 0; i < 2; ++i) {
      unsigned short y, m, d;
      DecodeDate(i == 0 ? lo : hi, y, m, d);
      r[i].wYear = y, r[i].wMonth = m, r[i].wDay = d;
    }
    ok = SendMessage(Handle(), MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(r)) != 0;
  }
  if (!ok) return false;
  FRangeStart = lo;
  FRangeEnd = hi;
  return true;
}

// Sets one end of the range: a day beyond a limit ends on the limit and
// raises; a day of 0 only repaints.
void TwwMonthCalendar::SetRangeEdge(TDateTime& Edge, TDateTime Value) {
  if (!Showable(Value)) RaiseUnshowable(Value, FMaxLimit, FMinLimit);
  if (DayPart(Value) == 0) {
    Invalidate();
    return;
  }
  if (FMaxLimit != 0 && DayPart(Value) > DayPart(FMaxLimit)) {
    Edge = DayPart(FMaxLimit);
    RaiseAboveMax(FMaxLimit);
  }
  if (FMinLimit != 0 && DayPart(Value) < DayPart(FMinLimit)) {
    Edge = DayPart(FMinLimit);
    RaiseBelowMin(FMinLimit);
  }
  Edge = DayPart(Value);
  if (FRangeStart != 0 && FRangeEnd != 0 && FRangeEnd != FRangeStart) SelectRange(FRangeStart, FRangeEnd);
}

void TwwMonthCalendar::SetRangeStart(TDateTime Value) { SetRangeEdge(FRangeStart, Value); }

void TwwMonthCalendar::SetRangeEnd(TDateTime Value) { SetRangeEdge(FRangeEnd, Value); }

// The control's selection moved (mouse, its own keys): the range follows,
// and a one-day selection becomes the value with its own time of day.
void TwwMonthCalendar::SelChange(const SYSTEMTIME& Start, const SYSTEMTIME& End) {
  if (FApplying) return;
  TDateTime oldStart = FRangeStart, oldEnd = FRangeEnd;
  TDateTime start = DayOfParts(Start.wYear, Start.wMonth, Start.wDay);
  TDateTime end = DayOfParts(End.wYear, End.wMonth, End.wDay);
  try {
    if (FMinLimit != 0 && DayPart(start) < DayPart(FMinLimit))
      SetRangeStart(FMinLimit);
    else
      FRangeStart = DayPart(start);
    if (FOptions.Contains(mdoMultiSelect)) {
      if (FMaxLimit != 0 && DayPart(end) > DayPart(FMaxLimit))
        SetRangeEnd(FMaxLimit);
      else
        FRangeEnd = DayPart(end);
      if (FRangeStart != oldStart || FRangeEnd != oldEnd) FRangeChanged = true;
    } else {
      SetRangeEnd(FRangeStart);
    }
  } catch (const EDateTimeError&) {
  }
  if (FRangeStart == FRangeEnd && DayPart(FRangeStart) != DayPart(FValue) && FRangeStart != 0) {
    const TDateTime nv = Join(DayPart(FRangeStart), TimePart(FValue));
    if (FMinLimit == 0 && DayPart(nv) < 0) {
      // Without a minimum no day before 1899-12-31 is taken, whichever
      // key or click reached it.
      const TDateTime old = FValue;
      ApplyDateTime(nv);
      if (DayPart(FValue) != DayPart(old)) NotifyChange();
      return;
    }
    FApplying = true;
    FValue = nv;
    FApplying = false;
    NotifyChange();
  }
}

void TwwMonthCalendar::NotifyChange() {
  if (OnChange) OnChange(this);
}

void TwwMonthCalendar::FocusIfVisible() {
  if (Visible() && CanFocus() && !Focused()) SetFocus();
}

// The base control's change event (its notification reflected to it).
void TwwMonthCalendar::NativeChange(TObject*) {
  if (FApplying) return;
  TDateTime day = TMonthCalendar::Date();
  if (FOptions.Contains(mdoMultiSelect) || DayPart(day) == DayPart(FValue)) return;
  ApplyDateTime(Join(DayPart(day), TimePart(FValue)));
  NotifyChange();
}

void TwwMonthCalendar::KeyDown(WORD& Key, TShiftState Shift) {
  TMonthCalendar::KeyDown(Key, Shift);
  if (Key != VK_PRIOR && Key != VK_NEXT && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)
    return;
  const WORD key = Key;
  Key = 0;
  bool multi = FOptions.Contains(mdoMultiSelect);
  TDateTime v = FValue;
  double lo = FMinLimit != 0 ? DayPart(FMinLimit) : -1e9, hi = FMaxLimit != 0 ? DayPart(FMaxLimit) : 1e9;
  if (key == VK_PRIOR || key == VK_NEXT) {
    // A longer range makes the page keys do nothing.
    if (multi && FRangeStart != FRangeEnd) return;
    TDateTime from = multi ? FRangeStart : TDateTime(DayPart(v));
    if (from == 0) from = DayPart(v);
    // There is no month after December 9999 (or before January of the
    // year 1): the page keys stop at the last (or first) day there is.
    unsigned short fy, fm, fd;
    DecodeDate(from, fy, fm, fd);
    const int months = fy * 12 + fm - 1 + (key == VK_PRIOR ? -1 : 1);
    TDateTime target = months >= 12 * 10000 ? TDateTime(wwdt::LastDay)
                       : months < 12     ? TDateTime(wwdt::FirstDay)
                                         : IncMonth(from, key == VK_PRIOR ? -1 : 1);
    target = Join(std::min(std::max(DayPart(target), lo), hi), TimePart(v));
    if (DayPart(target) != DayPart(v)) ApplyDateTime(target);
    NotifyChange();
    return;
  }
  int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -7 : 7;
  if (multi && Shift.Contains(ssShift)) {
    // The far end of the range moves; the value stays at the other end.
    if (DayPart(v) < DayPart(FRangeEnd)) {
      double e = DayPart(FRangeEnd) + step;
      if (e >= lo && e <= hi) SelectRange(v, e);
    } else {
      double s = DayPart(FRangeStart) + step;
      if (s >= lo && s <= hi) SelectRange(s, v);
    }
    NotifyChange();
    return;
  }
  double target = DayPart(v) + step;
  if (target >= lo && target <= hi) ApplyDateTime(Join(target, TimePart(v)));
  NotifyChange();
}
