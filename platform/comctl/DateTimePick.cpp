// The date-time picker window: the value shown through a format of fields
// (year, month, day, hours, minutes, seconds ...) and literal text. A field
// takes typed digits and steps with Up/Down; Left/Right move between fields.
// Dates drop down a month calendar (an owned popup); times and the up-down
// style show two arrow buttons. DTS_SHOWNONE adds a check box that clears
// the value.

#include <algorithm>
#include <cstring>

#include "CommCtrlInternal.h"
#include "comctl/DateTimePickApi.h"
#include "rtl/DateUtils.h"

namespace {

// Literal marks text that navigation and clicks skip. MonthName edits the same month as Month, and
// Hour24, Hour12 and AmPm all edit the one hour of Value, which is kept as 0 to 23.
enum class Kind { Literal, Year, Month, MonthName, Day, DayName, Hour24, Hour12, Minute, Second, AmPm };

// One piece of the parsed format. ParseFormat creates it and Paint fills rect, which MouseDown
// then uses for hit testing, so clicks are matched against the last painted layout.
struct Field {
  Kind kind = Kind::Literal;
  int count = 0;       // letters in the format (yyyy = 4)
  String text;         // literal text
  RECT rect{};         // where it was drawn
};

// The picker's date and time to the second. The default comparison over the six numbers is what
// SetValue uses to decide whether the parent hears of a change.
struct Value {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // Encodes to a TDateTime number for range checks and day arithmetic. The day is cut to the
  // month's length first, so 31 April encodes as 30 April; a value that still can't be encoded
  // gives 0.
  double Serial() const {
    TDateTime t;
    if (!TryEncodeDateTime(year, month, std::min(day, DaysInAMonth(year, month)), hour, minute, second, 0, t)) return 0;
    return t;
  }
  bool operator==(const Value&) const = default;
};

// The milliseconds are dropped here, so a value taken from Now() holds whole seconds.
Value FromSerial(double v) {
  Value r;
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(TDateTime(v), y, m, d, h, n, s, ms);
  r.year = y, r.month = m, r.day = d, r.hour = h, r.minute = n, r.second = s;
  return r;
}

// Checks and copies a caller's SYSTEMTIME. On null or an out-of-range part it returns false and
// leaves v as it was, which DTM_SETRANGE relies on for a bound that isn't given. wDayOfWeek and
// wMilliseconds are ignored.
bool FromSystemTime(const SYSTEMTIME* st, Value& v) {
  // The order matters: year and month are checked before DaysInAMonth is asked about them.
  if (!st || st->wYear < 1601 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInAMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59)
    return false;
  v.year = st->wYear, v.month = st->wMonth, v.day = st->wDay;
  v.hour = st->wHour, v.minute = st->wMinute, v.second = st->wSecond;
  return true;
}

void ToSystemTime(const Value& v, SYSTEMTIME* st) {
  *st = SYSTEMTIME{};
  st->wYear = static_cast<WORD>(v.year);
  st->wMonth = static_cast<WORD>(v.month);
  st->wDay = static_cast<WORD>(v.day);
  st->wHour = static_cast<WORD>(v.hour);
  st->wMinute = static_cast<WORD>(v.minute);
  st->wSecond = static_cast<WORD>(v.second);
  TDateTime t;
  // DayOfWeek counts from 1 for Sunday and wDayOfWeek from 0, hence the minus one. A date that
  // can't be encoded leaves 0.
  if (TryEncodeDate(v.year, v.month, v.day, t)) st->wDayOfWeek = static_cast<WORD>(DayOfWeek(t) - 1);
}

// The state of one picker window, created in WM_NCCREATE and deleted in WM_NCDESTROY. The two
// fonts are borrowed handles that the picker doesn't delete.
struct Picker {
  HWND hwnd = nullptr;
  Value value;
  bool checked = true;
  String format;  // empty: the style's format
  std::vector<Field> fields;
  // Points at a field that isn't Literal, or is -1 when the format has none; code that indexes
  // fields with it has to check for -1 first.
  int current = -1;  // index of the active field
  String typed;      // digits typed into the active field so far
  DWORD rangeFlags = 0;
  // A bound counts only while its GDTR_ bit is set in rangeFlags; without the bit the number here
  // means nothing.
  double minValue = 0, maxValue = 0;
  HFONT font = nullptr;
  HFONT mcFont = nullptr;
  COLORREF mcColors[6] = {};
  // Tells a colour that was set to 0 (black) from one that was not set, so that DropDown leaves
  // the calendar's own defaults alone.
  bool mcColorSet[6] = {};
  HWND popup = nullptr;
  // The calendar's own window procedure, saved before PopupProc replaces it. It stays set after
  // popup is cleared, because PopupProc still needs it while the calendar is being destroyed.
  WNDPROC popupProc = nullptr;
  bool focused = false;
  RECT checkRect{}, buttonRect{};
};

// Reads the pointer from the window's extra bytes. It is null for messages that arrive before
// WM_NCCREATE and after WM_NCDESTROY has cleared it.
Picker* Get(HWND hwnd) { return reinterpret_cast<Picker*>(GetWindowLongPtr(hwnd, 0)); }

DWORD Style(Picker* p) { return static_cast<DWORD>(GetWindowLong(p->hwnd, GWL_STYLE)); }
// Compares with the whole mask because in the Win32 headers DTS_TIMEFORMAT (0x0009) includes the
// DTS_UPDOWN bit (0x0001); a test for nonzero would take an up-down date picker for a time picker.
bool IsTime(Picker* p) { return (Style(p) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }
bool HasUpDown(Picker* p) { return (Style(p) & DTS_UPDOWN) != 0; }

// Date formats of the settings use 'm' for months as well; the picker's own
// formats keep 'M' for months and 'm' for minutes.
String DateFormatFromSettings(const String& f) {
  String out;
  bool quoted = false;
  for (char c : f) {
    // Both quote characters become an apostrophe, the one quote ParseFormat knows. For example d
    // "de" mmmm yyyy becomes d 'de' MMMM yyyy, and an m inside the quotes stays as it is.
    if (c == '\'' || c == '"') quoted = !quoted, c = '\'';
    out += (!quoted && c == 'm') ? 'M' : c;
  }
  return out;
}

String EffectiveFormat(Picker* p) {
  if (!p->format.empty()) return p->format;
  // The time format skips the conversion, so its m keeps meaning minutes.
  if (IsTime(p)) return FormatSettings.LongTimeFormat;
  if (Style(p) & DTS_LONGDATEFORMAT) return DateFormatFromSettings(FormatSettings.LongDateFormat);
  return DateFormatFromSettings(FormatSettings.ShortDateFormat);
}

// Splits the effective format into fields: a run of one format letter becomes a field with the
// run's length as count, and the rest becomes literal text. It has to run again whenever the
// format or the styles that choose it change.
void ParseFormat(Picker* p) {
  p->fields.clear();
  const String f = EffectiveFormat(p);
  // Appends to a literal that is already last, so neighbouring pieces of text end up in one field.
  auto literal = [&](const String& s) {
    if (!p->fields.empty() && p->fields.back().kind == Kind::Literal) p->fields.back().text += s;
    else p->fields.push_back({Kind::Literal, 0, s, {}});
  };
  for (std::size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '\'') {
      std::size_t j = i + 1;
      String s;
      while (j < f.size()) {
        if (f[j] == '\'') {
          // A doubled apostrophe inside quotes stands for one: h 'o''clock' gives an Hour12 field
          // and the single literal " o'clock".
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            s += '\'';
            j += 2;
            continue;
          }
          break;
        }
        s += f[j++];
      }
      // An empty pair of quotes is also one apostrophe. A quote that isn't closed takes the rest
      // of the format as text; i then passes the end and the loop stops.
      literal(i + 1 == j && j < f.size() ? String("'") : s);
      i = j + 1;
      continue;
    }
    if (std::strchr("yMdHhmst", c)) {
      std::size_t j = i;
      while (j < f.size() && f[j] == c) ++j;
      int n = static_cast<int>(j - i);
      Kind k = Kind::Literal;
      switch (c) {
        case 'y': k = Kind::Year; break;
        // Three or more letters ask for the name and fewer for the number: MM is 05 where MMM is
        // the short month name. The same holds for d.
        case 'M': k = n >= 3 ? Kind::MonthName : Kind::Month; break;
        case 'd': k = n >= 3 ? Kind::DayName : Kind::Day; break;
        case 'H': k = Kind::Hour24; break;
        case 'h': k = Kind::Hour12; break;
        case 'm': k = Kind::Minute; break;
        case 's': k = Kind::Second; break;
        case 't': k = Kind::AmPm; break;
        default: break;
      }
      p->fields.push_back({k, n, "", {}});
      i = j;
      continue;
    }
    literal(String(1, c));
    ++i;
  }
  // The old index and the typed digits belonged to the previous field list, so both are reset; the
  // first field that isn't literal becomes active.
  p->current = -1;
  for (std::size_t i = 0; i < p->fields.size(); ++i)
    if (p->fields[i].kind != Kind::Literal) {
      p->current = static_cast<int>(i);
      break;
    }
  p->typed.clear();
}

// Pads with zeros on the left and doesn't cut: Pad(5, 2) is "05" and Pad(12, 1) stays "12".
String Pad(int v, int width) {
  String s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s = "0" + s;
  return s;
}

// The text of one field. With active set, digits that are still being typed are shown in place of
// the stored value.
String FieldText(Picker* p, const Field& f, bool active) {
  const Value& v = p->value;
  if (active && !p->typed.empty()) return p->typed;
  switch (f.kind) {
    case Kind::Literal: return f.text;
    // For the year 2005, yyyy shows 2005, yy shows 05 and y shows 5.
    case Kind::Year: return f.count >= 3 ? Pad(v.year, 4) : f.count == 2 ? Pad(v.year % 100, 2) : std::to_string(v.year % 100);
    case Kind::Month: return Pad(v.month, f.count);
    case Kind::MonthName: return f.count == 3 ? FormatSettings.ShortMonthNames[v.month - 1] : FormatSettings.LongMonthNames[v.month - 1];
    case Kind::Day: return Pad(v.day, f.count);
    case Kind::DayName: {
      TDateTime t;
      int dow = TryEncodeDate(v.year, v.month, v.day, t) ? DayOfWeek(t) - 1 : 0;
      return f.count == 3 ? FormatSettings.ShortDayNames[dow] : FormatSettings.LongDayNames[dow];
    }
    case Kind::Hour24: return Pad(v.hour, f.count);
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    case Kind::Hour12: return Pad(v.hour % 12 == 0 ? 12 : v.hour % 12, f.count);
    case Kind::Minute: return Pad(v.minute, f.count);
    case Kind::Second: return Pad(v.second, f.count);
    case Kind::AmPm: {
      String s = v.hour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
      return f.count == 1 ? s.substr(0, 1) : s;
    }
  }
  return {};
}

// Passes false for active, so the window text reports the committed value and not half-typed
// digits.
String DisplayText(Picker* p) {
  String s;
  for (std::size_t i = 0; i < p->fields.size(); ++i) s += FieldText(p, p->fields[i], false);
  return s;
}

// ---------------------------------------------------------------------------
// Changes

double Clamp(Picker* p, double v) {
  // The order of the two tests doesn't matter, because DTM_SETRANGE refuses a minimum above the
  // maximum.
  if ((p->rangeFlags & GDTR_MIN) && v < p->minValue) v = p->minValue;
  if ((p->rangeFlags & GDTR_MAX) && v > p->maxValue) v = p->maxValue;
  return v;
}

// The record carries the date even when the box is unchecked; the parent has to look at dwFlags to
// know whether it counts.
void NotifyChange(Picker* p) {
  NMDATETIMECHANGE dc;
  dc.dwFlags = p->checked ? GDT_VALID : GDT_NONE;
  ToSystemTime(p->value, &dc.st);
  SendNotify(p->hwnd, DTN_DATETIMECHANGE, &dc.nmhdr);
}

// Sets the value (kept within the range); tells the parent when it changed.
void SetValue(Picker* p, Value v, bool notify) {
  // Cutting the day first keeps a month or year step valid: 31 January stepped to February of 2023
  // becomes the 28th.
  v.day = std::min(v.day, DaysInAMonth(v.year, v.month));
  double s = Clamp(p, v.Serial());
  // The value is decoded again only when the range moved it, so an ordinary change keeps its exact
  // numbers and skips a trip through floating point.
  if (s != v.Serial()) v = FromSerial(s);
  bool changed = !(v == p->value);
  p->value = v;
  InvalidateRect(p->hwnd, nullptr, TRUE);
  if (changed && notify) NotifyChange(p);
}

// The largest number that can be typed into a field; v is needed because the last day depends on
// the month and year.
int MaxOf(Kind k, const Value& v) {
  switch (k) {
    case Kind::Year: return 9999;
    case Kind::Month:
    case Kind::MonthName: return 12;
    case Kind::Day: return DaysInAMonth(v.year, v.month);
    case Kind::Hour24: return 23;
    case Kind::Hour12: return 12;
    case Kind::Minute:
    case Kind::Second: return 59;
    default: return 0;
  }
}

int DigitsOf(const Field& f) { return f.kind == Kind::Year && f.count >= 3 ? 4 : 2; }

// Puts a number into a field of the value.
Value WithField(Value v, const Field& f, int n) {
  switch (f.kind) {
    case Kind::Year:
      // A two-digit year lies in 2000 to 2099: 99 becomes 2099.
      if (f.count < 3) n = 2000 + n % 100;
      v.year = std::clamp(n, 1601, 9999);
      break;
    case Kind::Month:
    case Kind::MonthName: v.month = std::clamp(n, 1, 12); break;
    case Kind::Day: v.day = std::clamp(n, 1, DaysInAMonth(v.year, v.month)); break;
    case Kind::Hour24: v.hour = std::clamp(n, 0, 23); break;
    // Typing keeps the half of the day. At 15:00 a typed 3 gives 15 and a typed 12 gives 12; at
    // 9:00 a typed 12 gives 0.
    case Kind::Hour12: v.hour = (std::clamp(n, 1, 12) % 12) + (v.hour >= 12 ? 12 : 0); break;
    case Kind::Minute: v.minute = std::clamp(n, 0, 59); break;
    case Kind::Second: v.second = std::clamp(n, 0, 59); break;
    default: break;
  }
  return v;
}

// Ends typing in the active field: the digits typed so far become its value.
void CommitTyped(Picker* p) {
  if (p->typed.empty() || p->current < 0) return;
  const Field& f = p->fields[static_cast<std::size_t>(p->current)];
  int n = std::stoi(p->typed);
  // One or two digits typed into a four-digit year are a year of this
  // century; three or more are the year as written ("018" is the year 18,
  // which the picker does not hold, not 2018).
  const bool shortYear = p->typed.size() <= 2;
  // Cleared before SetValue notifies the parent: a parent that answers with DTM_GETSYSTEMTIME
  // comes back into this function, which must then find nothing to commit.
  p->typed.clear();
  // In a yyyy field "5" becomes 2005, while "150" is below 1601 and leaves the year as it was.
  if (f.kind == Kind::Year && f.count >= 3 && n < 100 && shortYear) n += 2000;
  else if (f.kind == Kind::Year && f.count >= 3 && n < 1601) n = p->value.year;
  // Zero is a real hour, minute or second, and a year of 00 was mapped above. For the other fields
  // it is dropped and the old value is painted again.
  if (n == 0 && f.kind != Kind::Hour24 && f.kind != Kind::Minute && f.kind != Kind::Second && f.kind != Kind::Year) {
    InvalidateRect(p->hwnd, nullptr, TRUE);
    return;  // no day or month 0
  }
  // A typed year whose month has no such day (29 February of a year
  // without it) is refused: the day is not cut to the month's end.
  const Value v = WithField(p->value, f, n);
  // With 29 February 2024 shown, typing 2023 beeps and keeps 2024. Without this test SetValue
  // would turn the date into 28 February 2023.
  if (f.kind == Kind::Year && v.day > DaysInAMonth(v.year, v.month)) {
    MessageBeep(0);
    InvalidateRect(p->hwnd, nullptr, TRUE);
    return;
  }
  SetValue(p, v, true);
}

// Moves to the next field in direction dir, passing over literals. At either end the active field
// stays; there is no wrapping.
void MoveField(Picker* p, int dir) {
  // Comes first because the digits belong to the field that is still current.
  CommitTyped(p);
  int n = static_cast<int>(p->fields.size());
  for (int i = p->current + dir; i >= 0 && i < n; i += dir)
    if (p->fields[static_cast<std::size_t>(i)].kind != Kind::Literal) {
      p->current = i;
      break;
    }
  InvalidateRect(p->hwnd, nullptr, TRUE);
}

// Changes the active field by one, for the Up and Down keys and the arrow buttons. Typed digits
// are committed first so that the step starts from them.
void Step(Picker* p, int dir) {
  if (p->current < 0 || !p->checked) return;
  CommitTyped(p);
  const Field& f = p->fields[static_cast<std::size_t>(p->current)];
  Value v = p->value;
  // Fields wrap within themselves and don't carry: 59 minutes plus one is 0 with the same hour,
  // and 31 January plus one day is 1 January.
  auto wrap = [](int x, int lo, int hi) { return x < lo ? hi : x > hi ? lo : x; };
  switch (f.kind) {
    case Kind::Year: v.year = std::clamp(v.year + dir, 1601, 9999); break;
    case Kind::Month:
    case Kind::MonthName: v.month = wrap(v.month + dir, 1, 12); break;
    case Kind::Day: v.day = wrap(v.day + dir, 1, DaysInAMonth(v.year, v.month)); break;
    // The day name steps the whole date, so unlike the day number it crosses month ends.
    case Kind::DayName: v = FromSerial(v.Serial() + dir); break;
    case Kind::Hour24:
    // Both hour forms step through 0 to 23, so 11 AM plus one turns into 12 PM.
    case Kind::Hour12: v.hour = wrap(v.hour + dir, 0, 23); break;
    case Kind::Minute: v.minute = wrap(v.minute + dir, 0, 59); break;
    case Kind::Second: v.second = wrap(v.second + dir, 0, 59); break;
    // Either direction adds half a day modulo 24: 3 becomes 15 and 15 becomes 3.
    case Kind::AmPm: v.hour = (v.hour + 12) % 24; break;
    default: break;
  }
  SetValue(p, v, true);
}

// Collects digits for the active field and commits as soon as no further digit could fit, then
// moves on to the next field. Until then the value is unchanged and the digits are just displayed.
void TypeDigit(Picker* p, char c) {
  if (p->current < 0 || !p->checked) return;
  Field& f = p->fields[static_cast<std::size_t>(p->current)];
  if (f.kind == Kind::DayName || f.kind == Kind::AmPm) return;
  p->typed += c;
  int n = std::stoi(p->typed);
  int digits = DigitsOf(f);
  int max = f.kind == Kind::Year ? (digits == 4 ? 9999 : 99) : MaxOf(f.kind, p->value);
  // In a month field "1" waits, as 10 to 12 are possible; a following "3" would make 13, so the 1
  // is dropped and 3 starts afresh.
  if (n > max && p->typed.size() > 1) {
    // The digit cannot continue the number: it starts a new one.
    p->typed = String(1, c);
    n = c - '0';
  }
  // A month typed as 4 commits at once, since 4 * 10 is above 12. In a day field 3 waits, because
  // 30 isn't above 31. A four-digit year waits for its fourth digit.
  if (static_cast<int>(p->typed.size()) >= digits || n * 10 > max) {
    CommitTyped(p);
    MoveField(p, 1);
  } else {
    InvalidateRect(p->hwnd, nullptr, TRUE);
  }
}

// The user's way of switching the check box, which notifies the parent; DTM_SETSYSTEMTIME sets the
// flag directly and stays silent.
void SetChecked(Picker* p, bool on) {
  if (p->checked == on) return;
  CommitTyped(p);
  p->checked = on;
  InvalidateRect(p->hwnd, nullptr, TRUE);
  NotifyChange(p);
}

// ---------------------------------------------------------------------------
// The drop-down calendar

void CloseUp(Picker* p, bool accept) {
  if (!p->popup) return;
  HWND popup = p->popup;
  if (accept) {
    SYSTEMTIME st;
    if (SendMessage(popup, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) {
      Value v = p->value;
      v.year = st.wYear, v.month = st.wMonth, v.day = st.wDay;  // the time of day is kept
      bool wasUnchecked = !p->checked;
      p->checked = true;
      // Checking the box is itself a change even if the date is the same, so SetValue stays silent
      // then and the next line notifies; either way there is at most one notification.
      SetValue(p, v, !wasUnchecked);
      if (wasUnchecked) NotifyChange(p);
    }
  }
  // Cleared before the window is destroyed: losing the focus then no longer counts as a reason to
  // close in PopupProc, and a nested CloseUp returns at once.
  p->popup = nullptr;
  DestroyWindow(popup);
  NMHDR hdr;
  SendNotify(p->hwnd, DTN_CLOSEUP, &hdr);
  if (IsWindowVisible(p->hwnd)) SetFocus(p->hwnd);
  InvalidateRect(p->hwnd, nullptr, TRUE);
}

// The drop-down calendar names the picker it belongs to in this property
// (it sends its notifications there too).
constexpr const char* kNotifyProp = "Quilla.MonthCal.NotifyTo";
// Private message from PopupProc to the picker, posted so that the closing happens after the
// current input has been handled.
constexpr UINT kCloseLater = WM_USER + 0x7F0;

// Replaces the calendar's window procedure while it is dropped down: Escape closes without
// accepting, loss of focus asks for a later close, and the other messages go on to the calendar's
// own procedure.
LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HWND owner = static_cast<HWND>(GetProp(hwnd, kNotifyProp));
  Picker* p = owner && IsWindow(owner) ? Get(owner) : nullptr;
  WNDPROC base = p && p->popupProc ? p->popupProc : DefWindowProc;
  if (p && p->popup == hwnd) {
    if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
      CloseUp(p, false);
      return 0;
    }
    if (msg == WM_KILLFOCUS) {
      LRESULT r = CallWindowProc(base, hwnd, msg, wp, lp);
      HWND to = reinterpret_cast<HWND>(wp);
      if (to != hwnd && p->popup == hwnd) PostMessage(owner, kCloseLater, 0, 0);  // close after the focus moved
      return r;
    }
  }
  return CallWindowProc(base, hwnd, msg, wp, lp);
}

// Creates a new calendar, hands it the stored font, colours, range and date, then sizes,
// subclasses and shows it. Time and up-down pickers have no calendar.
void DropDown(Picker* p) {
  if (p->popup || IsTime(p) || HasUpDown(p)) return;
  CommitTyped(p);
  NMHDR hdr;
  // Sent before the calendar exists, so fonts, colours or a range the parent sets in its handler
  // are still picked up below.
  SendNotify(p->hwnd, DTN_DROPDOWN, &hdr);
  RECT wr;
  GetWindowRect(p->hwnd, &wr);
  HWND cal = CreateWindowEx(WS_EX_TOOLWINDOW, MONTHCAL_CLASS, "", WS_POPUP | WS_BORDER, wr.left, wr.bottom, 10, 10,
                            p->hwnd, nullptr, nullptr, nullptr);
  if (!cal) return;
  SetProp(cal, kNotifyProp, p->hwnd);
  if (p->mcFont) SendMessage(cal, WM_SETFONT, reinterpret_cast<WPARAM>(p->mcFont), 0);
  for (int i = 0; i < 6; ++i)
    if (p->mcColorSet[i]) SendMessage(cal, MCM_SETCOLOR, static_cast<WPARAM>(i), static_cast<LPARAM>(p->mcColors[i]));
  // Both bounds are sent, and rangeFlags tells the calendar which of them counts.
  if (p->rangeFlags) {
    SYSTEMTIME r[2];
    ToSystemTime(FromSerial(p->minValue), &r[0]);
    ToSystemTime(FromSerial(p->maxValue), &r[1]);
    SendMessage(cal, MCM_SETRANGE, p->rangeFlags, reinterpret_cast<LPARAM>(r));
  }
  SYSTEMTIME st;
  ToSystemTime(p->value, &st);
  SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
  RECT need{};
  SendMessage(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  // Right alignment puts the two right edges together; the 2 is the one-pixel border on both
  // sides. With wr.right 500 and a needed width of 180, x is 318.
  int x = (Style(p) & DTS_RIGHTALIGN) ? wr.right - (need.right + 2) : wr.left;
  SetWindowPos(cal, nullptr, x, wr.bottom, need.right + 2, need.bottom + 2, SWP_NOZORDER | SWP_NOACTIVATE);
  // Set after the date has been sent, so an MCN_SELECT arriving during the setup would not match
  // popup in WM_NOTIFY and could not close the calendar.
  p->popup = cal;
  p->popupProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(cal, GWLP_WNDPROC));
  SetWindowLongPtr(cal, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProc));
  ShowWindow(cal, SW_SHOWNOACTIVATE);
  SetFocus(cal);
  InvalidateRect(p->hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Painting and input

void Layout(Picker* p) {
  RECT r;
  GetClientRect(p->hwnd, &r);
  int h = r.bottom - r.top;
  // At most 13 pixels, less in a low window: a height of 21 gives 13 and a height of 10 gives 6.
  int box = std::min(13, std::max(0, h - 4));
  // Without DTS_SHOWNONE the rectangle has no width, so Paint can start the text at its right edge
  // plus 3 in both cases: 3 without the box, 19 with a full-size one.
  p->checkRect = (Style(p) & DTS_SHOWNONE) ? RECT{r.left + 3, r.top + (h - box) / 2, r.left + 3 + box, r.top + (h - box) / 2 + box}
                                           : RECT{r.left, r.top, r.left, r.top};
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  p->buttonRect = {r.right - bw, r.top, r.right, r.bottom};
}

void Paint(Picker* p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(p->hwnd, &ps);
  Layout(p);
  RECT r;
  GetClientRect(p->hwnd, &r);
  bool enabled = IsWindowEnabled(p->hwnd) != 0;
  HBRUSH bg = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  // WM_ERASEBKGND does nothing, so the whole client area has to be filled here.
  FillRect(dc, &r, bg);
  DeleteObject(bg);
  HGDIOBJ oldFont = SelectObject(dc, p->font ? p->font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (Style(p) & DTS_SHOWNONE) {
    RECT cb = p->checkRect;
    DrawFrameControl(dc, &cb, DFC_BUTTON, DFCS_BUTTONCHECK | (p->checked ? DFCS_CHECKED : 0));
  }
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int x = p->checkRect.right + 3;
  int y = (r.bottom - r.top - tm.tmHeight) / 2;
  bool grey = !enabled || !p->checked;
  for (std::size_t i = 0; i < p->fields.size(); ++i) {
    Field& f = p->fields[i];
    // The highlight goes away while the calendar is open, since the keyboard input is there then.
    bool active = p->focused && static_cast<int>(i) == p->current && p->checked && !p->popup;
    String s = FieldText(p, f, static_cast<int>(i) == p->current);
    SIZE sz{};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    f.rect = {x, y, x + sz.cx, y + tm.tmHeight};
    if (active) {
      HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
      FillRect(dc, &f.rect, hb);
      DeleteObject(hb);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    }
    TextOut(dc, x, y, s.c_str(), static_cast<int>(s.size()));
    x += sz.cx;
  }
  // Drawn after the fields, so that text too long for the window disappears beneath the button.
  RECT b = p->buttonRect;
  if (IsTime(p) || HasUpDown(p)) {
    RECT up{b.left, b.top, b.right, (b.top + b.bottom) / 2}, down{b.left, up.bottom, b.right, b.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (enabled ? 0 : DFCS_INACTIVE));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (enabled ? 0 : DFCS_INACTIVE));
  } else {
    DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (p->popup ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  }
  SelectObject(dc, oldFont);
  EndPaint(p->hwnd, &ps);
}

void KeyDown(Picker* p, WPARAM vk) {
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  // Left, Right, Home and End choose a field, Up and Down step it, and Alt+Down or F4 opens the
  // calendar.
  switch (vk) {
    case VK_LEFT: MoveField(p, -1); break;
    case VK_RIGHT: MoveField(p, 1); break;
    case VK_UP: Step(p, 1); break;
    case VK_DOWN:
      if (alt) DropDown(p);
      else Step(p, -1);
      break;
    case VK_F4: DropDown(p); break;
    case VK_HOME:
    case VK_END: {
      CommitTyped(p);
      int n = static_cast<int>(p->fields.size());
      for (int i = vk == VK_HOME ? 0 : n - 1; i >= 0 && i < n; i += vk == VK_HOME ? 1 : -1)
        if (p->fields[static_cast<std::size_t>(i)].kind != Kind::Literal) {
          p->current = i;
          break;
        }
      InvalidateRect(p->hwnd, nullptr, TRUE);
      break;
    }
    default: break;
  }
}

void MouseDown(Picker* p, POINT pt) {
  // Taking the focus from an open calendar merely posts kCloseLater, so popup is still set below
  // and a click on the button closes it. Closing at once would make the same click open it again.
  if (GetFocus() != p->hwnd) SetFocus(p->hwnd);
  Layout(p);
  // Tested on x alone, so the strip around the box and 2 pixels to its right switch it too.
  if ((Style(p) & DTS_SHOWNONE) && pt.x < p->checkRect.right + 2) {
    SetChecked(p, !p->checked);
    return;
  }
  if (PtInRect(&p->buttonRect, pt)) {
    if (IsTime(p) || HasUpDown(p)) Step(p, pt.y < (p->buttonRect.top + p->buttonRect.bottom) / 2 ? 1 : -1);
    else if (p->popup) CloseUp(p, false);
    else DropDown(p);
    return;
  }
  for (std::size_t i = 0; i < p->fields.size(); ++i) {
    const Field& f = p->fields[i];
    if (f.kind != Kind::Literal && pt.x >= f.rect.left && pt.x < f.rect.right) {
      CommitTyped(p);
      p->current = static_cast<int>(i);
      InvalidateRect(p->hwnd, nullptr, TRUE);
      return;
    }
  }
}

// Owns the Picker's lifetime and turns window messages into calls to the functions above. Changes
// made by the user notify the parent; those made through the DTM_ setters pass false to SetValue
// and don't.
LRESULT PickerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Picker* p = Get(hwnd);
  if (msg == WM_NCCREATE) {
    p = new Picker;
    p->hwnd = hwnd;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(p));
    p->value = FromSerial(static_cast<double>(Now()));
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  if (!p) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      ParseFormat(p);
      if (IsTime(p)) p->value = FromSerial(static_cast<double>(Now()));
      return 0;
    case WM_NCDESTROY:
      if (p->popup && IsWindow(p->popup)) {
        HWND popup = p->popup;
        p->popup = nullptr;
        // Destroyed while the window still stores the Picker, because PopupProc finds the
        // calendar's own procedure through it.
        DestroyWindow(popup);
      }
      SetWindowLongPtr(hwnd, 0, 0);
      delete p;
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_STYLECHANGED:
      // A format set by DTM_SETFORMAT doesn't depend on the style, so it is left alone.
      if (p->format.empty()) ParseFormat(p);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(p);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      p->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(p->font);
    case WM_GETDLGCODE:
      // Claims arrows and characters that a dialog would otherwise use for moving between
      // controls; Tab isn't claimed and still leaves the picker.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      p->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      p->focused = false;
      // Leaving the picker ends typing, so a lone 5 in a yyyy field becomes 2005 here.
      CommitTyped(p);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With Alt held, Down arrives as WM_SYSKEYDOWN. The other Alt keys go to the system;
      // otherwise Alt+F4 would open the calendar instead of closing the window.
      if (msg == WM_SYSKEYDOWN && wp != VK_DOWN) return DefWindowProc(hwnd, msg, wp, lp);
      KeyDown(p, wp);
      return 0;
    case WM_CHAR:
      if (wp >= '0' && wp <= '9') TypeDigit(p, static_cast<char>(wp));
      else if (wp == ' ' && (Style(p) & DTS_SHOWNONE)) SetChecked(p, !p->checked);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(p, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && p->popup && hdr->hwndFrom == p->popup && hdr->code == MCN_SELECT) CloseUp(p, true);
      return 0;
    }
    case kCloseLater:
      // Checked again because the focus may have returned, or the calendar been closed, since the
      // message was posted.
      if (p->popup && GetFocus() != p->popup) CloseUp(p, false);
      return 0;
    case WM_GETTEXT: {
      if (!lp || wp == 0) return 0;
      String s = p->checked ? DisplayText(p) : String();
      // wp counts the terminating zero: for "2024-05-17" and a buffer of 5, four characters are
      // copied and 4 is returned.
      std::size_t n = std::min<std::size_t>(s.size(), wp - 1);
      std::memcpy(reinterpret_cast<char*>(lp), s.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return p->checked ? static_cast<LRESULT>(DisplayText(p).size()) : 0;
    case DTM_GETSYSTEMTIME:
      if (!lp) return GDT_ERROR;
      // Makes the answer include typed digits; this can send DTN_DATETIMECHANGE before the call
      // returns.
      CommitTyped(p);
      ToSystemTime(p->value, reinterpret_cast<SYSTEMTIME*>(lp));
      return p->checked ? GDT_VALID : GDT_NONE;
    case DTM_SETSYSTEMTIME: {
      if (wp == static_cast<WPARAM>(GDT_NONE)) {
        // Without a check box there is no empty state, so clearing is refused.
        if (!(Style(p) & DTS_SHOWNONE)) return FALSE;
        p->checked = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      Value v;
      if (!FromSystemTime(reinterpret_cast<SYSTEMTIME*>(lp), v)) return FALSE;
      // Dropped, since a later commit would write the old digits over the new value.
      p->typed.clear();
      p->checked = true;
      SetValue(p, v, false);
      if (p->popup) {
        SYSTEMTIME st;
        ToSystemTime(p->value, &st);
        SendMessage(p->popup, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
      }
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      if (st) {
        // A bound that isn't set is returned as an all-zero record.
        st[0] = st[1] = SYSTEMTIME{};
        if (p->rangeFlags & GDTR_MIN) ToSystemTime(FromSerial(p->minValue), &st[0]);
        if (p->rangeFlags & GDTR_MAX) ToSystemTime(FromSerial(p->maxValue), &st[1]);
      }
      return static_cast<LRESULT>(p->rangeFlags);
    }
    case DTM_SETRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
      DWORD flags = 0;
      Value lo, hi;
      // A requested bound with an invalid date is treated as not given; calling with neither flag
      // removes the range.
      if ((wp & GDTR_MIN) && st && FromSystemTime(&st[0], lo)) flags |= GDTR_MIN;
      if ((wp & GDTR_MAX) && st && FromSystemTime(&st[1], hi)) flags |= GDTR_MAX;
      // Returns before anything is stored, so the previous range stays in force.
      if ((flags & GDTR_MIN) && (flags & GDTR_MAX) && lo.Serial() > hi.Serial()) return FALSE;
      p->rangeFlags = flags;
      p->minValue = lo.Serial();
      p->maxValue = hi.Serial();
      // Brings the current value into the new range without telling the parent.
      SetValue(p, p->value, false);
      return TRUE;
    }
    case DTM_SETFORMAT:
      // A null pointer gives the empty string, which brings back the format chosen by the style.
      p->format = lp ? String(reinterpret_cast<const char*>(lp)) : String();
      ParseFormat(p);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case DTM_SETMCCOLOR: {
      // Bounds the index into the colour arrays. Colours are stored here because each drop-down
      // creates a fresh calendar.
      if (wp > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      COLORREF old = p->mcColors[wp];
      p->mcColors[wp] = static_cast<COLORREF>(lp);
      p->mcColorSet[wp] = true;
      if (p->popup) SendMessage(p->popup, MCM_SETCOLOR, wp, lp);
      return static_cast<LRESULT>(old);
    }
    case DTM_GETMCCOLOR:
      return wp > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(CLR_INVALID) : static_cast<LRESULT>(p->mcColors[wp]);
    case DTM_GETMONTHCAL:
      return reinterpret_cast<LRESULT>(p->popup);
    case DTM_SETMCFONT:
      p->mcFont = reinterpret_cast<HFONT>(wp);
      if (p->popup) SendMessage(p->popup, WM_SETFONT, wp, lp);
      return 0;
    case DTM_GETMCFONT:
      return reinterpret_cast<LRESULT>(p->mcFont);
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterDateTimePickClass() {
  WNDCLASS wc;
  // CS_DBLCLKS turns the second of two quick clicks into WM_LBUTTONDBLCLK, which PickerProc treats
  // as another press, so fast clicking on the arrows loses no steps.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = PickerProc;
  // Room for the Picker pointer that Get reads at offset 0.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = DATETIMEPICK_CLASS;
  RegisterClass(&wc);
}
