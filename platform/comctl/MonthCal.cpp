// The month calendar window: one month under a title with previous and next
// buttons, a row of weekday names, six weeks of days (the neighbouring
// months' days greyed), today's marker and a "today" line; a selected day or
// range of days; keyboard and mouse selection with MCN_ notifications.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "CommCtrlInternal.h"
#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"

namespace {

// Days are counted as whole day numbers of TDateTime; kNoDay stands for a
// date that does not exist.
constexpr int kNoDay = INT_MIN;
// Cuts the TDateTime down to its whole days, so dates can be compared, stepped and subtracted as
// plain ints. An impossible date such as 30 February gives kNoDay, which must be caught before any
// arithmetic or Split.
int DayNumber(int y, int m, int d) {
  TDateTime t;
  if (!TryEncodeDate(y, m, d, t)) return kNoDay;
  return static_cast<int>(static_cast<double>(t));
}

// The days the calendar can show and select, whatever limits were set:
// 1601-01-01 to 9999-12-31.
const int kFirstDay = DayNumber(1601, 1, 1);
const int kLastDay = DayNumber(9999, 12, 31);

// The reverse of DayNumber. It does no check of its own, so the caller must pass a real day and
// never kNoDay.
void Split(int day, int& y, int& m, int& d) {
  unsigned short yy, mm, dd;
  DecodeDate(TDateTime(day), yy, mm, dd);
  y = yy, m = mm, d = dd;
}

// Uses the date fields alone; time and wDayOfWeek are ignored. On a null pointer or an impossible
// date, day keeps its old value, which MCM_SETRANGE relies on for a limit that was not given.
bool FromSystemTime(const SYSTEMTIME* st, int& day) {
  if (!st) return false;
  int n = DayNumber(st->wYear, st->wMonth, st->wDay);
  if (n == kNoDay) return false;
  day = n;
  return true;
}

void ToSystemTime(int day, SYSTEMTIME* st) {
  int y, m, d;
  Split(day, y, m, d);
  *st = SYSTEMTIME{};
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // DayOfWeek counts from 1 for Sunday, SYSTEMTIME from 0, hence the 1 taken off.
  st->wDayOfWeek = static_cast<WORD>(DayOfWeek(TDateTime(day)) - 1);
}

int Today() { return static_cast<int>(static_cast<double>(Date())); }

// State of one calendar window. It is created in WM_NCCREATE, reached through the pointer in the
// window's extra bytes, and deleted in WM_NCDESTROY. The selection is the inclusive range selStart
// to selEnd, equal for a single day, and is independent of the month in view.
struct MonthCal {
  HWND hwnd = nullptr;
  int selStart = 0, selEnd = 0;
  int today = 0;
  bool todaySet = false;
  int viewYear = 2000, viewMonth = 1;
  int firstDay = 0;  // 0 Monday ... 6 Sunday
  bool firstDaySet = false;
  // Each limit counts only while its GDTR_ bit is set in rangeFlags; otherwise the number here
  // means nothing. Read them through LowestDay and HighestDay.
  int minDay = 0, maxDay = 0;
  DWORD rangeFlags = 0;
  COLORREF colors[6] = {};
  int maxSel = 7;
  int delta = 0;  // 0: the number of months shown
  std::vector<MONTHDAYSTATE> dayState;  // months from the one before the view
  // Borrowed from whoever sent WM_SETFONT and not deleted here; null means the stock GUI font.
  HFONT font = nullptr;
  bool focused = false;
  bool tracking = false;
  // The day under the pointer since the press (or its last move): only a
  // move onto another day drags the selection.
  int trackDay = 0;

  // Without a day set by MCM_SETTODAY the clock is asked on each call, so the marker moves on at
  // the first repaint after midnight.
  int TodayDay() const { return todaySet ? today : Today(); }
};

MonthCal* Get(HWND hwnd) { return reinterpret_cast<MonthCal*>(GetWindowLongPtr(hwnd, 0)); }

// A calendar dropped down by a date picker tells the picker, named by this
// window property, instead of its owner window.
constexpr const char* kNotifyProp = "Quilla.MonthCal.NotifyTo";

// With the property set, the header is filled in by hand and WM_NOTIFY goes straight to that
// window. The record lives on the caller's stack and the send is synchronous, so the receiver's
// answers are in it on return.
LRESULT NotifyOwner(HWND hwnd, UINT code, NMHDR* record) {
  HWND to = static_cast<HWND>(GetProp(hwnd, kNotifyProp));
  if (!to) return ::SendNotify(hwnd, code, record);
  record->hwndFrom = hwnd;
  record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  record->code = code;
  return SendMessage(to, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

// ---------------------------------------------------------------------------
// Geometry

struct Geometry {
  // Rectangles are in client coordinates. Painting and hit testing both take them from Measure,
  // which keeps the clickable areas equal to what is drawn.
  int cellW, cellH;
  RECT title, prev, next, monthText, yearText, header, grid, todayLine;
  int weekCol;  // width of the week-number column (0 without it)
};

// Derives the whole layout from the font, working downwards from the top edge. With a text height
// of 16, cellH is 20, the title runs from 2 to 36, the weekday names from 38 to 58, the grid from
// 60 to 180 and the today line from 182 to 202.
Geometry Measure(MonthCal* mc, HDC dc) {
  Geometry g{};
  HGDIOBJ old = SelectObject(dc, mc->font ? mc->font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SIZE sz;
  GetTextExtentPoint32(dc, "Wed", 3, &sz);
  SelectObject(dc, old);
  g.cellW = std::max<int>(sz.cx + 6, tm.tmAveCharWidth * 3 + 8);
  g.cellH = tm.tmHeight + 4;
  DWORD style = static_cast<DWORD>(GetWindowLong(mc->hwnd, GWL_STYLE));
  g.weekCol = (style & MCS_WEEKNUMBERS) ? g.cellW : 0;
  RECT client;
  GetClientRect(mc->hwnd, &client);
  int width = g.weekCol + 7 * g.cellW + 8;
  // Centres the month in a wider window; in a narrower one it starts at the left edge, so the
  // overflow is cut on the right.
  int left = std::max<int>(client.left, (client.right - width) / 2);
  int top = 0;
  g.title = {left + 2, top + 2, left + width - 2, top + 2 + g.cellH * 3 / 2 + 4};
  // The title's height doubles as the buttons' width, which makes them square.
  int bh = g.title.bottom - g.title.top;
  g.prev = {g.title.left + 2, g.title.top, g.title.left + 2 + bh, g.title.bottom};
  g.next = {g.title.right - 2 - bh, g.title.top, g.title.right - 2, g.title.bottom};
  int mid = (g.title.left + g.title.right) / 2;
  // Month and year meet at one x position, the month aligned right and the year left, so the two
  // texts read as one while each stays a separate click target.
  g.monthText = {g.prev.right, g.title.top, mid + g.cellW / 2, g.title.bottom};
  g.yearText = {mid + g.cellW / 2, g.title.top, g.next.left, g.title.bottom};
  g.header = {left + 4 + g.weekCol, g.title.bottom + 2, left + 4 + g.weekCol + 7 * g.cellW, g.title.bottom + 2 + g.cellH};
  g.grid = {g.header.left, g.header.bottom + 2, g.header.right, g.header.bottom + 2 + 6 * g.cellH};
  g.todayLine = {left + 4, g.grid.bottom + 2, left + width - 4, g.grid.bottom + 2 + g.cellH};
  // An empty rectangle is the sign for no today line; Paint and HitTest both check bottom against
  // top.
  if (style & MCS_NOTODAY) g.todayLine.bottom = g.todayLine.top;
  return g;
}

// For use outside WM_PAINT, where no device context is at hand.
Geometry MeasureNow(MonthCal* mc) {
  HDC dc = GetDC(mc->hwnd);
  Geometry g = Measure(mc, dc);
  ReleaseDC(mc->hwnd, dc);
  return g;
}

// The first day shown in the grid (in the week holding the 1st).
int GridStart(MonthCal* mc) {
  int first = DayNumber(mc->viewYear, mc->viewMonth, 1);
  int dow = DayOfTheWeek(TDateTime(first)) - 1;  // 0 Monday
  // Days to go back from the 1st to the start of its week. A 1st on Thursday (3) gives 3 for weeks
  // from Monday, and (3 - 6 + 7) % 7 = 4 for weeks from Sunday.
  int back = (dow - mc->firstDay + 7) % 7;
  // The grid still has room: 7 days before and 31 in the month make 38 of the 42 cells.
  if (back == 0) back = 7;  // a whole week of the previous month shows first
  return first - back;
}

// Counts months in one running number so that year ends need no special case. January 2024 less
// one month is 24288 - 1 = 24287, which gives month 12 and year 2023. The year is not limited
// here; SetView does that.
int MonthShift(int y, int m, int months, int& outM) {
  int idx = y * 12 + (m - 1) + months;
  outM = idx % 12 + 1;
  return idx / 12;
}

// ---------------------------------------------------------------------------
// Notifications and changes

void SendDayState(MonthCal* mc) {
  if (!(GetWindowLong(mc->hwnd, GWL_STYLE) & MCS_DAYSTATE)) return;
  NMDAYSTATE ds;
  int m;
  int y = MonthShift(mc->viewYear, mc->viewMonth, -1, m);
  ToSystemTime(DayNumber(y, m, 1), &ds.stStart);
  mc->dayState.assign(3, 0);
  ds.cDayState = 3;
  ds.prgDayState = mc->dayState.data();
  NotifyOwner(mc->hwnd, MCN_GETDAYSTATE, &ds.nmhdr);
  // The owner may answer in a table of its own instead of filling ours.
  if (ds.prgDayState && ds.prgDayState != mc->dayState.data())
    std::copy(ds.prgDayState, ds.prgDayState + 3, mc->dayState.begin());
}

// Leaving early when nothing changes spares the owner a needless day state request. A step past
// either end stops at January 1601 or December 9999.
void SetView(MonthCal* mc, int y, int m) {
  if (y < 1601) y = 1601, m = 1;
  if (y > 9999) y = 9999, m = 12;
  if (y == mc->viewYear && m == mc->viewMonth) return;
  mc->viewYear = y;
  mc->viewMonth = m;
  SendDayState(mc);
  InvalidateRect(mc->hwnd, nullptr, TRUE);
}

void Notify(MonthCal* mc, UINT code) {
  NMSELCHANGE sc;
  ToSystemTime(mc->selStart, &sc.stSelStart);
  ToSystemTime(mc->selEnd, &sc.stSelEnd);
  NotifyOwner(mc->hwnd, code, &sc.nmhdr);
}

// The first and last day that may be selected: the limits set, within the
// days the calendar has.
int LowestDay(MonthCal* mc) { return (mc->rangeFlags & GDTR_MIN) ? std::max(mc->minDay, kFirstDay) : kFirstDay; }
// A limit beyond the calendar's own days is cut to them, so later arithmetic stays on days that
// can be shown.
int HighestDay(MonthCal* mc) { return (mc->rangeFlags & GDTR_MAX) ? std::min(mc->maxDay, kLastDay) : kLastDay; }

// Also turns away kNoDay, so the result of DayNumber can be passed in directly.
bool InRange(MonthCal* mc, int day) { return day != kNoDay && day >= LowestDay(mc) && day <= HighestDay(mc); }

// Selects a day (or a range from the anchor); tells the parent when the
// selection changed.
void Select(MonthCal* mc, int day, bool extend, bool notify) {
  // The upper bound is raised to at least the lower one because std::clamp requires low <= high. A
  // maximum set before 1601 would otherwise break that; the result is then the lowest day.
  if (!InRange(mc, day)) day = std::clamp(day, LowestDay(mc), std::max(LowestDay(mc), HighestDay(mc)));
  // Kept to tell at the end whether anything changed, since a click on the day already selected
  // must not send MCN_SELCHANGE.
  int a = mc->selStart, b = mc->selEnd;
  bool multi = (GetWindowLong(mc->hwnd, GWL_STYLE) & MCS_MULTISELECT) != 0;
  if (multi && extend) {
    int anchor = mc->selStart;
    int lo = std::min(anchor, day), hi = std::max(anchor, day);
    // Holds the range to maxSel days: from the 10th to the 20th with a limit of 7 becomes the 10th
    // to the 16th.
    if (hi - lo + 1 > mc->maxSel) hi = lo + mc->maxSel - 1;
    mc->selStart = lo, mc->selEnd = hi;
  } else {
    mc->selStart = mc->selEnd = day;
  }
  int y, m, d;
  Split(day, y, m, d);
  SetView(mc, y, m);
  // Needed besides SetView, which does not repaint when the month stays the same.
  InvalidateRect(mc->hwnd, nullptr, TRUE);
  // Sent after selection and view are both stored, so an owner that queries the calendar from its
  // handler sees the new state.
  if (notify && (a != mc->selStart || b != mc->selEnd)) Notify(mc, MCN_SELCHANGE);
}

// ---------------------------------------------------------------------------
// Hit testing

UINT HitTest(MonthCal* mc, POINT pt, int* day) {
  Geometry g = MeasureNow(mc);
  if (PtInRect(&g.title, pt)) {
    if (PtInRect(&g.prev, pt)) return MCHT_TITLEBTNPREV;
    if (PtInRect(&g.next, pt)) return MCHT_TITLEBTNNEXT;
    if (PtInRect(&g.monthText, pt)) return MCHT_TITLEMONTH;
    if (PtInRect(&g.yearText, pt)) return MCHT_TITLEYEAR;
    return MCHT_TITLEBK;
  }
  if (PtInRect(&g.header, pt)) return MCHT_CALENDARDAY;
  RECT weeks{g.grid.left - g.weekCol, g.grid.top, g.grid.left, g.grid.bottom};
  if (g.weekCol && PtInRect(&weeks, pt)) return MCHT_CALENDARWEEKNUM;
  if (PtInRect(&g.grid, pt)) {
    // PtInRect leaves out the right and bottom edges, so col stays within 0 to 6 and row within 0
    // to 5.
    int col = (pt.x - g.grid.left) / g.cellW, row = (pt.y - g.grid.top) / g.cellH;
    int n = GridStart(mc) + row * 7 + col;
    if (day) *day = n;
    int y, m, d;
    Split(n, y, m, d);
    UINT hit = MCHT_CALENDARDATE;
    // Year and month are compared as one number, so December sorts before the January that follows
    // it.
    if (y * 12 + m < mc->viewYear * 12 + mc->viewMonth) hit = MCHT_CALENDARDATEPREV;
    else if (y * 12 + m > mc->viewYear * 12 + mc->viewMonth) hit = MCHT_CALENDARDATENEXT;
    return hit;
  }
  if (g.todayLine.bottom > g.todayLine.top && PtInRect(&g.todayLine, pt)) return MCHT_TODAYLINK;
  RECT client;
  GetClientRect(mc->hwnd, &client);
  // With the mouse captured, points can come from outside the window; those give MCHT_NOWHERE.
  return PtInRect(&client, pt) ? MCHT_CALENDARBK : MCHT_NOWHERE;
}

// ---------------------------------------------------------------------------
// Painting

void Text(HDC dc, const String& s, RECT r, UINT fmt) { DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, fmt); }

// Draws an arrow centred in r, scaled to its height: 34 pixels give h = 8, an arrow 16 high and 8
// wide. The pen has the brush's colour so that the outline does not show.
void Triangle(HDC dc, RECT r, bool left, COLORREF c) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, h = std::max<int>(3, (r.bottom - r.top) / 4);
  POINT pts[3];
  if (left) pts[0] = {cx - h / 2, cy}, pts[1] = {cx + h / 2, cy - h}, pts[2] = {cx + h / 2, cy + h};
  else pts[0] = {cx + h / 2, cy}, pts[1] = {cx - h / 2, cy - h}, pts[2] = {cx - h / 2, cy + h};
  HBRUSH b = CreateSolidBrush(c);
  HPEN p = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
  Polygon(dc, pts, 3);
  // The old objects go back into the context first, because a pen or brush must not be deleted
  // while it is selected.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(p);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Paints the whole window back to front on each WM_PAINT: background, title, weekday names, days,
// week numbers, today line, focus frame. Since it covers the full client area, WM_ERASEBKGND has
// nothing to do.
void Paint(MonthCal* mc) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(mc->hwnd, &ps);
  Geometry g = Measure(mc, dc);
  RECT client;
  GetClientRect(mc->hwnd, &client);
  DWORD style = static_cast<DWORD>(GetWindowLong(mc->hwnd, GWL_STYLE));
  Fill(dc, client, mc->colors[MCSC_BACKGROUND]);
  RECT month{g.title.left, g.title.bottom, g.title.right, g.todayLine.bottom + 2};
  Fill(dc, month, mc->colors[MCSC_MONTHBK]);
  HGDIOBJ oldFont = SelectObject(dc, mc->font ? mc->font : GetStockObject(DEFAULT_GUI_FONT));
  // Lets the fills under the text show through; otherwise each text would bring its own background
  // box.
  SetBkMode(dc, TRANSPARENT);

  // Title.
  Fill(dc, g.title, mc->colors[MCSC_TITLEBK]);
  SetTextColor(dc, mc->colors[MCSC_TITLETEXT]);
  Text(dc, FormatSettings.LongMonthNames[mc->viewMonth - 1], g.monthText, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  Text(dc, " " + std::to_string(mc->viewYear), g.yearText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  Triangle(dc, g.prev, true, mc->colors[MCSC_TITLETEXT]);
  Triangle(dc, g.next, false, mc->colors[MCSC_TITLETEXT]);

  // Weekday names and the rule under them.
  SetTextColor(dc, mc->colors[MCSC_TITLEBK]);
  for (int c = 0; c < 7; ++c) {
    // For weeks from Monday (0) the first column gives index 1, Monday; for weeks from Sunday (6)
    // it gives 7 % 7 = 0, Sunday.
    int dow = (mc->firstDay + 1 + c) % 7;  // ShortDayNames[0] is Sunday
    RECT r{g.header.left + c * g.cellW, g.header.top, g.header.left + (c + 1) * g.cellW, g.header.bottom};
    Text(dc, FormatSettings.ShortDayNames[dow], r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  HPEN rule = CreatePen(PS_SOLID, 1, mc->colors[MCSC_TRAILINGTEXT]);
  // This pen stays selected while the days are drawn. Code that selects another one in between
  // must put it back, since the first pen is restored only at the end.
  HGDIOBJ oldPen = SelectObject(dc, rule);
  MoveToEx(dc, g.header.left, g.header.bottom, nullptr);
  LineTo(dc, g.header.right, g.header.bottom);

  // Days.
  int start = GridStart(mc), today = mc->TodayDay();
  for (int i = 0; i < 42; ++i) {
    int day = start + i, y, m, d;
    Split(day, y, m, d);
    RECT r{g.grid.left + (i % 7) * g.cellW, g.grid.top + (i / 7) * g.cellH, g.grid.left + (i % 7 + 1) * g.cellW,
           g.grid.top + (i / 7 + 1) * g.cellH};
    bool inMonth = y == mc->viewYear && m == mc->viewMonth;
    bool sel = day >= mc->selStart && day <= mc->selEnd;
    // Days outside the allowed range are greyed like those of the neighbouring months.
    COLORREF fg = inMonth && InRange(mc, day) ? mc->colors[MCSC_TEXT] : mc->colors[MCSC_TRAILINGTEXT];
    if (sel) {
      Fill(dc, r, mc->colors[MCSC_TITLEBK]);
      fg = mc->colors[MCSC_MONTHBK];
    }
    // Drawn after the selection's fill, which would cover it, and with a hollow brush, which
    // leaves that fill visible inside the frame.
    if (day == today && !(style & MCS_NOTODAYCIRCLE)) {
      HBRUSH hollow = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      HPEN red = CreatePen(PS_SOLID, 1, RGB(192, 0, 0));
      HGDIOBJ ob = SelectObject(dc, hollow), op = SelectObject(dc, red);
      Rectangle(dc, r.left + 1, r.top, r.right - 1, r.bottom);
      SelectObject(dc, ob);
      SelectObject(dc, op);
      DeleteObject(red);
    }
    // Day states mark days bold.
    bool bold = false;
    // 0 for the month before the view, 1 for the month in view, 2 for the one after, matching the
    // order of dayState. The size check covers an owner that supplied fewer months. Bit d - 1
    // stands for day d, so the 15th is bit 14.
    int monthIndex = (y * 12 + m) - (mc->viewYear * 12 + mc->viewMonth) + 1;
    if (monthIndex >= 0 && monthIndex < static_cast<int>(mc->dayState.size()))
      bold = (mc->dayState[static_cast<std::size_t>(monthIndex)] >> (d - 1)) & 1;
    HFONT boldFont = nullptr;
    HGDIOBJ prevFont = nullptr;
    if (bold) {
      LOGFONT lf;
      // The bold font is a copy of the one in use with a new weight, so it follows WM_SETFONT. It
      // lives for this one cell and is deleted once the previous font is selected again.
      GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
      lf.lfWeight = FW_BOLD;
      boldFont = CreateFontIndirect(&lf);
      prevFont = SelectObject(dc, boldFont);
    }
    SetTextColor(dc, fg);
    Text(dc, std::to_string(d), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (bold) {
      SelectObject(dc, prevFont);
      DeleteObject(boldFont);
    }
  }
  if (g.weekCol) {
    SetTextColor(dc, mc->colors[MCSC_TITLEBK]);
    for (int row = 0; row < 6; ++row) {
      // One number per row, worked out from the row's first day whatever weekday that is.
      const int week = MonthCalWeekOfRow(start + row * 7);
      RECT r{g.grid.left - g.weekCol, g.grid.top + row * g.cellH, g.grid.left, g.grid.top + (row + 1) * g.cellH};
      Text(dc, std::to_string(week), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  if (g.todayLine.bottom > g.todayLine.top) {
    SetTextColor(dc, mc->colors[MCSC_TEXT]);
    Text(dc, "Today: " + FormatDateTime(FormatSettings.ShortDateFormat, TDateTime(today)), g.todayLine,
         DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  if (mc->focused) {
    RECT f = client;
    DrawFocusRect(dc, &f);
  }
  // Pen and font go back before the pen is deleted and the paint ends.
  SelectObject(dc, oldPen);
  DeleteObject(rule);
  SelectObject(dc, oldFont);
  EndPaint(mc->hwnd, &ps);
}

// ---------------------------------------------------------------------------
// Input

void StepMonth(MonthCal* mc, int months) {
  int m;
  int y = MonthShift(mc->viewYear, mc->viewMonth, months, m);
  SetView(mc, y, m);
  // The selection follows into the new month (day kept where it exists),
  // as long as it is not a range.
  if (mc->selStart == mc->selEnd) {
    int sy, sm, sd;
    Split(mc->selStart, sy, sm, sd);
    // From 31 January one month on, the day becomes 28 or 29 February. Past the calendar's ends
    // the result is out of range or kNoDay, so the check below leaves the selection alone.
    int day = DayNumber(y, m, std::min(sd, DaysInAMonth(y, m)));
    if (InRange(mc, day)) {
      int keepY = mc->viewYear, keepM = mc->viewMonth;
      Select(mc, day, false, true);
      SetView(mc, keepY, keepM);
    }
  }
}

void MouseDown(MonthCal* mc, POINT pt, bool shift) {
  int day = 0;
  UINT hit = HitTest(mc, pt, &day);
  // An unset delta of 0 would make the buttons do nothing, so it counts as one month.
  int step = mc->delta > 0 ? mc->delta : 1;
  switch (hit) {
    case MCHT_TITLEBTNPREV: StepMonth(mc, -step); break;
    case MCHT_TITLEBTNNEXT: StepMonth(mc, step); break;
    case MCHT_CALENDARDATE:
    case MCHT_CALENDARDATEPREV:
    case MCHT_CALENDARDATENEXT:
      if (InRange(mc, day)) {
        Select(mc, day, shift, true);
        mc->tracking = true;
        // A grey day of the month before or after turns the page: the day
        // now under the pointer is another one, which a small move of the
        // pointer must not take.
        mc->trackDay = 0;
        // Measures again because Select may have changed the month, and with it the day under the
        // same point.
        HitTest(mc, pt, &mc->trackDay);
        // Keeps moves and the release coming to this window even when the pointer leaves it;
        // WM_LBUTTONUP ends both capture and tracking.
        SetCapture(mc->hwnd);
      }
      break;
    case MCHT_TODAYLINK:
      // The today link is a finished choice at once: no tracking starts and MCN_SELECT follows
      // directly, even if that day was already selected. Select clamps today into the allowed
      // range.
      Select(mc, mc->TodayDay(), false, true);
      Notify(mc, MCN_SELECT);
      break;
    default: break;
  }
}

void KeyDown(MonthCal* mc, WPARAM vk) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  int cur = mc->selEnd, y, m, d;
  Split(cur, y, m, d);
  int target = cur;
  switch (vk) {
    case VK_LEFT: target = cur - 1; break;
    case VK_RIGHT: target = cur + 1; break;
    case VK_UP: target = cur - 7; break;
    case VK_DOWN: target = cur + 7; break;
    case VK_PRIOR:
    case VK_NEXT: {
      int nm;
      int ny = MonthShift(y, m, vk == VK_PRIOR ? -1 : 1, nm);
      // Keeps the day of the month where the new month has it: Page Up from 31 March lands on the
      // last day of February.
      target = DayNumber(ny, nm, std::min(d, DaysInAMonth(ny, nm)));
      break;
    }
    case VK_HOME: target = DayNumber(y, m, 1); break;
    case VK_END: target = DayNumber(y, m, DaysInAMonth(y, m)); break;
    case VK_RETURN: Notify(mc, MCN_SELECT); return;
    default: return;
  }
  // A target outside the range is dropped and not clamped, so the selection stays put when a key
  // would lead past a limit.
  if (InRange(mc, target)) Select(mc, target, shift, true);
}

// Window procedure for the class. Changes made by messages (MCM_SETCURSEL, MCM_SETSELRANGE,
// MCM_SETRANGE) send no selection notifications; those made by mouse or keyboard do.
LRESULT MonthCalProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MonthCal* mc = Get(hwnd);
  if (msg == WM_NCCREATE) {
    mc = new MonthCal;
    mc->hwnd = hwnd;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(mc));
    mc->colors[MCSC_BACKGROUND] = GetSysColor(COLOR_WINDOW);
    mc->colors[MCSC_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
    mc->colors[MCSC_TITLEBK] = GetSysColor(COLOR_ACTIVECAPTION);
    mc->colors[MCSC_TITLETEXT] = GetSysColor(COLOR_CAPTIONTEXT);
    mc->colors[MCSC_MONTHBK] = GetSysColor(COLOR_WINDOW);
    mc->colors[MCSC_TRAILINGTEXT] = GetSysColor(COLOR_GRAYTEXT);
    int t = Today(), y, m, d;
    mc->selStart = mc->selEnd = t;
    Split(t, y, m, d);
    // Set directly and not through SetView, which would already send a notification; the first day
    // state request waits for WM_CREATE.
    mc->viewYear = y;
    mc->viewMonth = m;
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  // Covers messages that arrive before WM_NCCREATE or after WM_NCDESTROY, when there is no state
  // to use.
  if (!mc) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      SendDayState(mc);
      return 0;
    case WM_NCDESTROY:
      RemoveProp(hwnd, kNotifyProp);
      // The pointer is cleared before the delete so that a later message finds null and takes the
      // default path.
      SetWindowLongPtr(hwnd, 0, 0);
      delete mc;
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT:
      Paint(mc);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      mc->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(mc->font);
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      mc->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click. Treating it as a
    // press makes fast clicks on the month buttons all count.
    case WM_LBUTTONDBLCLK:
      // A calendar shown as a popup leaves the focus where it is.
      if (GetFocus() != hwnd && !(GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP)) SetFocus(hwnd);
      MouseDown(mc, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, (wp & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEMOVE:
      if (mc->tracking) {
        int day = 0;
        UINT hit = HitTest(mc, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &day);
        // The pointer is still on the same day, or still off the grid, where day stays 0. This
        // also keeps a small shake after a page turn from selecting another day.
        if (day == mc->trackDay) return 0;
        mc->trackDay = day;
        // Grey days are passed over, so dragging across them does not turn the page, and days
        // already inside the selection change nothing.
        if (hit == MCHT_CALENDARDATE && InRange(mc, day) && (day < mc->selStart || day > mc->selEnd))
          Select(mc, day, (wp & MK_SHIFT) != 0, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (mc->tracking) {
        mc->tracking = false;
        ReleaseCapture();
        // Comes last, after tracking and capture have ended, so the owner's handler finds the
        // calendar at rest.
        Notify(mc, MCN_SELECT);
      }
      return 0;
    case WM_KEYDOWN:
      KeyDown(mc, wp);
      return 0;
    case MCM_GETCURSEL:
      // Single-day messages are refused in multi-select mode, as the range messages are refused
      // without it.
      if (!lp || (GetWindowLong(hwnd, GWL_STYLE) & MCS_MULTISELECT)) return FALSE;
      ToSystemTime(mc->selStart, reinterpret_cast<SYSTEMTIME*>(lp));
      return TRUE;
    case MCM_SETCURSEL: {
      int day;
      if ((GetWindowLong(hwnd, GWL_STYLE) & MCS_MULTISELECT) || !FromSystemTime(reinterpret_cast<SYSTEMTIME*>(lp), day) ||
          !InRange(mc, day))
        return FALSE;
      Select(mc, day, false, false);
      return TRUE;
    }
    case MCM_GETMAXSELCOUNT:
      return mc->maxSel;
    case MCM_SETMAXSELCOUNT:
      // Changing the limit does not shorten a range already selected; it applies from the next
      // selection on.
      if (!(GetWindowLong(hwnd, GWL_STYLE) & MCS_MULTISELECT) || static_cast<int>(wp) < 1) return FALSE;
      mc->maxSel = static_cast<int>(wp);
      return TRUE;
    case MCM_GETSELRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      if (!st || !(GetWindowLong(hwnd, GWL_STYLE) & MCS_MULTISELECT)) return FALSE;
      ToSystemTime(mc->selStart, &st[0]);
      ToSystemTime(mc->selEnd, &st[1]);
      return TRUE;
    }
    case MCM_SETSELRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      int a, b;
      if (!st || !(GetWindowLong(hwnd, GWL_STYLE) & MCS_MULTISELECT) || !FromSystemTime(&st[0], a) ||
          !FromSystemTime(&st[1], b))
        return FALSE;
      if (a > b) std::swap(a, b);
      // Both ends count: with a limit of 7, the 1st to the 7th is accepted and the 1st to the 8th
      // refused. Nothing is changed on refusal.
      if (b - a + 1 > mc->maxSel || !InRange(mc, a) || !InRange(mc, b)) return FALSE;
      mc->selStart = a;
      mc->selEnd = b;
      int y, m, d;
      Split(a, y, m, d);
      SetView(mc, y, m);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMONTHRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      int first = DayNumber(mc->viewYear, mc->viewMonth, 1);
      int last = DayNumber(mc->viewYear, mc->viewMonth, DaysInAMonth(mc->viewYear, mc->viewMonth));
      // With GMR_DAYSTATE the grey days count too: 42 cells, so the last is first + 41, touching
      // three months. Otherwise the answer is the month in view alone.
      if (wp == GMR_DAYSTATE) {
        first = GridStart(mc);
        last = first + 41;
      }
      if (st) {
        ToSystemTime(first, &st[0]);
        ToSystemTime(last, &st[1]);
      }
      return wp == GMR_DAYSTATE ? 3 : 1;
    }
    case MCM_SETDAYSTATE: {
      auto* s = reinterpret_cast<const MONTHDAYSTATE*>(lp);
      if (!s || wp == 0) return FALSE;
      // Copies the owner's table, so it need not outlive the call. The first entry belongs to the
      // month before the view.
      mc->dayState.assign(s, s + std::min<WPARAM>(wp, 12));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMINREQRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      Geometry g = MeasureNow(mc);
      // The same sum as in Measure; change both together or the reported size will no longer fit
      // the layout.
      int width = g.weekCol + 7 * g.cellW + 8;
      *r = {0, 0, width, g.todayLine.bottom + 4};
      return TRUE;
    }
    case MCM_SETCOLOR: {
      // wp is unsigned, so the upper bound is the whole index check for colors.
      if (wp > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      COLORREF old = mc->colors[wp];
      mc->colors[wp] = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case MCM_GETCOLOR:
      return wp > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(CLR_INVALID) : static_cast<LRESULT>(mc->colors[wp]);
    case MCM_SETTODAY: {
      int day;
      if (lp && FromSystemTime(reinterpret_cast<SYSTEMTIME*>(lp), day)) {
        mc->today = day;
        mc->todaySet = true;
      } else {
        // A null pointer or an impossible date goes back to following the clock.
        mc->todaySet = false;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case MCM_GETTODAY:
      if (!lp) return FALSE;
      ToSystemTime(mc->TodayDay(), reinterpret_cast<SYSTEMTIME*>(lp));
      return TRUE;
    case MCM_HITTEST: {
      auto* ht = reinterpret_cast<MCHITTESTINFO*>(lp);
      if (!ht) return MCHT_NOWHERE;
      int day = 0;
      ht->uHit = HitTest(mc, ht->pt, &day);
      ht->st = SYSTEMTIME{};
      if ((ht->uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) ToSystemTime(day, &ht->st);
      return ht->uHit;
    }
    case MCM_SETFIRSTDAYOFWEEK: {
      // Low word the previous first day, high word whether it had been set explicitly. A value
      // outside 0 to 6 returns to the default, Monday.
      LRESULT old = MAKELONG(mc->firstDay, mc->firstDaySet ? 1 : 0);
      int v = static_cast<int>(lp);
      if (v < 0 || v > 6) {
        mc->firstDay = 0;
        mc->firstDaySet = false;
      } else {
        mc->firstDay = v;
        mc->firstDaySet = true;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case MCM_GETFIRSTDAYOFWEEK:
      return MAKELONG(mc->firstDay, mc->firstDaySet ? 1 : 0);
    case MCM_GETRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      if (st) {
        // A limit that is not set comes back as a zeroed SYSTEMTIME; the returned flags tell which
        // entries are real.
        st[0] = st[1] = SYSTEMTIME{};
        if (mc->rangeFlags & GDTR_MIN) ToSystemTime(mc->minDay, &st[0]);
        if (mc->rangeFlags & GDTR_MAX) ToSystemTime(mc->maxDay, &st[1]);
      }
      return static_cast<LRESULT>(mc->rangeFlags);
    }
    case MCM_SETRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      DWORD flags = 0;
      int lo = 0, hi = 0;
      // A limit counts only if it is both asked for and a real date. The call replaces the old
      // range as a whole, so giving just a minimum removes an earlier maximum, and giving neither
      // lifts both.
      if ((wp & GDTR_MIN) && st && FromSystemTime(&st[0], lo)) flags |= GDTR_MIN;
      if ((wp & GDTR_MAX) && st && FromSystemTime(&st[1], hi)) flags |= GDTR_MAX;
      // Checked before anything is stored, so a refused call leaves the old range in force.
      if ((flags & GDTR_MIN) && (flags & GDTR_MAX) && lo > hi) return FALSE;
      mc->rangeFlags = flags;
      mc->minDay = lo;
      mc->maxDay = hi;
      // The selection moves inside the new range.
      if (!InRange(mc, mc->selStart) || !InRange(mc, mc->selEnd)) {
        int day = mc->selStart;
        if ((flags & GDTR_MIN) && day < lo) day = lo;
        if ((flags & GDTR_MAX) && day > hi) day = hi;
        Select(mc, day, false, false);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMONTHDELTA:
      return mc->delta > 0 ? mc->delta : 1;
    case MCM_SETMONTHDELTA: {
      // Gives back the stored value as it is, 0 when unset, whereas MCM_GETMONTHDELTA reports the
      // 1 that is then in effect.
      LRESULT old = mc->delta;
      mc->delta = static_cast<int>(wp);
      return old;
    }
    case MCM_GETMAXTODAYWIDTH: {
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, mc->font ? mc->font : GetStockObject(DEFAULT_GUI_FONT));
      // Has to be the same text as Paint draws, or the width will not match the line.
      String s = "Today: " + FormatDateTime(FormatSettings.ShortDateFormat, TDateTime(mc->TodayDay()));
      SIZE sz{};
      GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      return sz.cx;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

// The row's Thursday decides the number (the week of the year that holds
// it), on whatever day of the week the row starts.
int MonthCalWeekOfRow(double FirstDayOfRow) {
  const int rowStart = static_cast<int>(std::floor(FirstDayOfRow));
  const int rowDow = DayOfTheWeek(TDateTime(rowStart)) - 1;  // 0 Monday
  // Steps forward 0 to 6 days, so the Thursday found lies in the same row. From a Sunday (6) it is
  // (3 - 6 + 7) % 7 = 4 days on.
  const int thursday = rowStart + (3 - rowDow + 7) % 7;
  int y, m, d;
  Split(thursday, y, m, d);
  return (thursday - DayNumber(y, 1, 1)) / 7 + 1;
}

// Must run before the first calendar window is created.
void RegisterMonthCalClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = MonthCalProc;
  // Room for the MonthCal pointer that Get reads at offset 0; without it the window would have
  // nowhere to keep its state.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = MONTHCAL_CLASS;
  RegisterClass(&wc);
}
