// The date-time picker's keys, mouse, clipboard and drop-down calendar.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>

#include "Wwcommon.h"
#include "Wwdbigrd.h"
#include "Wwscan.h"
#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "win/WinUser.h"
#include "wwDateTimePicker.h"

namespace {
using wwdt::DayPart;
using wwdt::Join;
using wwdt::TimePart;
bool IsPickerEditKey(WORD k) {
  return k == VK_DELETE || k == VK_BACK || k == VK_DOWN || k == VK_UP || k == VK_HOME || k == VK_END ||
         (k >= 'A' && k <= 'Z') || k > 128 || (k >= '0' && k <= '9');
}
// Where a day lies in its week, 0 for the first day; First is the week's
// first day, 0 for Monday to 6 for Sunday.
int WeekIndex(TDateTime v, int First) { return (DayOfWeek(v) - 2 - First + 14) % 7; }
}  // namespace

// The first value of an empty picker when a value key arrives: today within
// the limits (a time kind starts at midnight for a digit, now otherwise).
// The half of the day by a letter typed on the AM/PM field: P (or the first
// letter of the regional PM text) moves a morning hour to the afternoon, A
// (or that of the AM text) back. When the regional texts begin alike any
// letter switches.
int TwwDBCustomDateTimePicker::AmPmByKey(char Letter, const String& Token, int Hour) const {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  char am = 'A', pm = 'P';
  if (LowerCase(Token) == "ampm") {
    const String& a = FormatSettings.TimeAMString;
    const String& p = FormatSettings.TimePMString;
    if (a.empty() || p.empty()) return Hour;
    if (upper(a[0]) == upper(p[0])) return Hour < 12 ? Hour + 12 : Hour - 12;
    am = upper(a[0]), pm = upper(p[0]);
  }
  if (upper(Letter) == pm && Hour < 12) return Hour + 12;
  if (upper(Letter) == am && Hour >= 12) return Hour - 12;
  return Hour;
}

void TwwDBCustomDateTimePicker::StartValue(WORD Key) {
  BeginEdit();
  TDateTime v;
  if (IsTimeKind()) {
    v = (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) ? TDateTime(0) : TDateTime(TimePart(Now()));
  } else {
    TDateTime today = ::Date();
    if (FMinDate != 0 && DayPart(today) < DayPart(FMinDate))
      v = DayPart(FMinDate);
    else if (FMaxDate != 0 && DayPart(today) > DayPart(FMaxDate))
      v = DayPart(FMaxDate);
    else if (FAutoFillDateAndTime)
      v = IsDateOnly() || IsGeneralFormat() ? today : Now();
    else
      v = today;
  }
  FBlankWhenZero = false;
  FValue = v;
  SetTextIfDifferent(FormatValue(v));
  SetModifiedFlag(true);
  FCurrentField = 1;
  SelectCurrentField();
}

void TwwDBCustomDateTimePicker::StepDatePart(const String& Token, int Delta, bool Wrap, int& Y, int& M, int& D) {
  TDateTime lo = EffectiveMinDate(), hi = EffectiveMaxDate();
  TDateTime cur;
  if (!TryEncodeDate(Y, M, std::min(D, DaysInAMonth(Y, M)), cur)) return;
  auto setParts = [&](TDateTime t) {
    unsigned short y, m, d;
    DecodeDate(t, y, m, d);
    Y = y, M = m, D = d;
  };
  auto clamp = [&](TDateTime t) {
    if (DayPart(t) < DayPart(lo)) return TDateTime(DayPart(lo));
    if (DayPart(t) > DayPart(hi)) return TDateTime(DayPart(hi));
    return t;
  };
  char k = Token.empty() ? 0 : Token[0];
  if (k == 'd') {
    TDateTime r = cur + Delta;
    if (DayPart(r) < DayPart(lo) || DayPart(r) > DayPart(hi)) {
      if (!Wrap) return;
    }
    if (Wrap && Token.size() <= 2) {
      int len = DaysInAMonth(Y, M);
      int step = std::abs(Delta) % len;
      int nd = Delta < 0 ? D - step : D + step;
      if (nd <= 0) nd += len;
      if (nd > len) nd -= len;
      TDateTime t = EncodeDate(Y, M, nd);
      setParts(clamp(t));
    } else if (DayPart(r) >= DayPart(lo) && DayPart(r) <= DayPart(hi)) {
      setParts(r);
    }
    return;
  }
  int months = k == 'm' ? Delta : 12 * Delta;
  int total = Y * 12 + (M - 1) + months;
  int ny = total / 12, nm = total % 12 + 1;
  if (ny < 1 || ny > 9999) return;
  int nd = std::min(D, DaysInAMonth(ny, nm));
  TDateTime moved = EncodeDate(ny, nm, nd);
  bool inside = DayPart(moved) >= DayPart(lo) && DayPart(moved) <= DayPart(hi);
  if (Wrap) {
    if (!inside) {
      setParts(clamp(moved));
    } else if (k == 'm') {
      M = nm;
      D = std::min(D, DaysInAMonth(Y, M));
    } else {
      Y = ny;
      D = std::min(D, DaysInAMonth(Y, M));
    }
  } else if (inside) {
    setParts(moved);
  }
}

bool TwwDBCustomDateTimePicker::MonthByLetter(char Letter, bool Strict, const String& Token, int& Y, int& M, int& D) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
  auto matches = [&](int month) {
    const String& name =
        Token.size() == 3 ? FormatSettings.ShortMonthNames[month - 1] : FormatSettings.LongMonthNames[month - 1];
    if (name.empty() || std::toupper(static_cast<unsigned char>(name[0])) != up) return false;
    return !Strict || DaysInAMonth(Y, month) >= D;
  };
  int found = 0;
  for (int m = M + 1; m <= 12 && !found; ++m)
    if (matches(m)) found = m;
  for (int m = 1; m < M && !found; ++m)
    if (matches(m)) found = m;
  if (!found) return false;
  int oldM = M;
  StepDatePart(Token, found - M, false, Y, M, D);
  return M != oldM;
}

namespace {
// Hands a key to the grid the picker edits in: the grid takes the focus and
// handles the key as its own.
void PassKeyToGrid(TCustomGrid* Grid, WORD& Key) {
  if (Grid->Visible() && Grid->CanFocus()) Grid->SetFocus();
  if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, 0);
  Key = 0;
}
}  // namespace

// Keys that move the grid rather than the date go to the grid the picker is
// the cell editor of; F2 starts editing at the first field. True when the
// key's handling ends here.
bool TwwDBCustomDateTimePicker::RouteGridKey(WORD& Key, TShiftState Shift) {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  if (!grid || !ClassNameInherits(grid, "TCustomGrid")) return false;
  bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt), down = IsDroppedDown();
  auto* wwGrid = dynamic_cast<TwwCustomDBGrid*>(grid);
  bool showsEditor = wwGrid && ClassNameInherits(grid, "TwwDBGrid") &&
                     wwGrid->Options().Contains(wwgrid::dgAlwaysShowEditor) && !down;
  int len = static_cast<int>(Text().size());
  bool atStart = SelStart() == 0, atEnd = SelStart() + SelLength() == len;
  bool allSelected = SelStart() == 0 && SelLength() == len;
  bool inspector = ClassNameInherits(grid, "TwwDataInspector");
  bool pass = false;
  switch (Key) {
    case VK_ESCAPE: pass = !Modified(); break;
    case VK_PRIOR:
    case VK_NEXT: pass = !down && !alt; break;
    case VK_END: pass = showsEditor && (ctrl || (atEnd && allSelected)); break;
    case VK_HOME: pass = showsEditor && (ctrl || (atStart && allSelected)); break;
    case VK_LEFT:
    case VK_RIGHT: {
      bool edge = Key == VK_LEFT ? atStart : atEnd;
      if (inspector) {
        if (!down && (ctrl || edge)) {
          grid->Perform(WM_KEYDOWN, Key, 0);
          Key = 0;
          return true;
        }
      } else {
        pass = showsEditor && (ctrl || edge);
      }
      break;
    }
    case VK_UP:
    case VK_DOWN: pass = ctrl || allSelected; break;
    case VK_INSERT: pass = !Shift.Contains(ssShift); break;
    case VK_DELETE: pass = ctrl; break;
    default: break;
  }
  if (!CanModify() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) pass = true;
  if (pass) {
    PassKeyToGrid(grid, Key);
    return true;
  }
  if (Key == VK_F2) {
    if (grid->OnKeyDown) grid->OnKeyDown(grid, Key, Shift);
    if (Key == VK_F2) {
      FinishTyping();
      SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(-1), 0);
      FCurrentField = 1;
      SelectCurrentField();
      Key = 0;
      return true;
    }
  } else if (Key && grid->OnKeyDown && !((Key == VK_RETURN || Key == VK_TAB) && Screen->ActiveControl() != this)) {
    grid->OnKeyDown(grid, Key, Shift);
  }
  return Key == 0;
}

void TwwDBCustomDateTimePicker::KeyDown(WORD& Key, TShiftState Shift) {
  bool alt = Shift.Contains(ssAlt);
  bool ctrl = Shift.Contains(ssCtrl);
  // Drop-down keys.
  if ((Key == VK_F4 && !alt) || ((Key == VK_UP || Key == VK_DOWN) && alt)) {
    if (IsDroppedDown())
      CloseUp(true);
    else
      DropDown();
    Key = 0;
    return;
  }
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && IsDroppedDown() && !alt) {
    FEscapeClosed = Key == VK_ESCAPE;
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  if (RouteGridKey(Key, Shift)) return;
  // Clipboard keys go through the cut and paste messages.
  if ((ctrl && Key == 'V') || (Shift.Contains(ssShift) && Key == VK_INSERT)) {
    SendMessage(Handle(), WM_PASTE, 0, 0);
    Key = 0;
    return;
  }
  if ((ctrl && Key == 'X') || (Shift.Contains(ssShift) && Key == VK_DELETE)) {
    SendMessage(Handle(), WM_CUT, 0, 0);
    Key = 0;
    return;
  }
  TCustomEdit::KeyDown(Key, Shift);
  if (!Key) return;
  bool allSelected = !Text().empty() && SelStart() == 0 && SelLength() == static_cast<int>(Text().size());
  if (Key == VK_BACK && !allSelected) Key = VK_LEFT;
  if (Unresolved()) return;
  // A required field is never cleared from the keyboard; only the time of a
  // general-format text may be dropped from one of its time fields.
  if (RequiredFieldLinked() && (Key == VK_BACK || Key == VK_DELETE) &&
      !(!allSelected && OnGeneralTimeField() && TextIsComplete())) {
    Key = 0;
    return;
  }
  if (FCurrentField == 1 && Shift.Contains(ssShift) && Key == VK_RIGHT) {
    SelectAll();
    Key = 0;
    return;
  }
  if (!CanModify()) {
    TCustomEdit::SetReadOnly(true);
    Key = 0;
    return;
  }
  TCustomEdit::SetReadOnly(false);
  if (!ctrl && !IsDroppedDown()) {
    bool valueKey = Key == VK_BACK || Key == VK_SPACE || Key == VK_RIGHT || Key == VK_DELETE ||
                    (Key >= 48 && Key <= 111) || Key > 145;
    bool noValue = FValue == 0 || (!IsTimeKind() && DayPart(FValue) == 0) || (IsTimeKind() && !IsDateKind() && false);
    if (valueKey && !alt && Text().empty() && noValue) {
      // The key then does what it does on a filled picker: Right and Space
      // move on to the second field.
      StartValue(Key);
      allSelected = false;
    } else if (!Text().empty() && allSelected) {
      FCurrentField = 1;
      SelectCurrentField();
    }
    if (alt) return;
    // Key translation.
    if (Key == VK_ADD || Key == 187) Key = VK_UP;
    else if (Key == VK_SUBTRACT || Key == 189) Key = VK_DOWN;
    else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) Key = static_cast<WORD>('0' + Key - VK_NUMPAD0);
    else if (FTyping && (Key == 191 || Key == VK_DIVIDE || Key == 186)) Key = VK_RIGHT;

    if (IsPickerEditKey(Key)) {
      FBlankWhenZero = false;
      if (Shift.Contains(ssShift) && (Key == VK_END || Key == VK_HOME)) {
        SelectAll();
        Key = 0;
        return;
      }
      if (Key == VK_DELETE && FTyping) {
        Key = 0;
        return;
      }
      bool letterOrDigit = (Key >= 'A' && Key <= 'Z') || Key > 128 || (Key >= '0' && Key <= '9');
      FTypingBefore = FTyping;
      if (letterOrDigit) FTyping = false;
      // The record goes into edit first: doing so reloads an empty field's
      // value, which must not undo the start from today.
      BeginEdit();
      if (FValue == 0 && (Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN)) FValue = ::Date();
    }
    unsigned short y, m, d, h, n, s, ms;
    auto decode = [&] { DecodeDateTime(FValue, y, m, d, h, n, s, ms); };
    decode();
    int Y = y, M = m, D = d, H = h, N = n, S = s;
    auto redecode = [&] {
      decode();
      Y = y, M = m, D = d, H = h, N = n, S = s;
    };
    TwwDTField f = LayoutField(FCurrentField, FValue);
    char kind = f.Kind;
    bool apply = false;
    TDateTime lo = EffectiveMinDate(), hi = EffectiveMaxDate();
    unsigned short ly, lm, ld, hy, hm, hd;
    DecodeDate(lo, ly, lm, ld);
    DecodeDate(hi, hy, hm, hd);
    // The week of the day-name keys starts where the calendar's does (the
    // regional default of this system is Monday).
    TwwCalDayOfWeek fdw = FCalendarAttributes->FirstDayOfWeek();
    const int firstDay = fdw == wwdowLocaleDefault ? 0 : static_cast<int>(fdw);
    switch (Key) {
      case VK_BACK:
      case VK_DELETE: {
        // A date-time field shown as a time keeps its date; a date keeps
        // nothing; a general-format text loses only its time when the key
        // comes on one of its time fields; anything else is cleared.
        auto* dtField = Field() && Field()->DataType() == ftDateTime ? Field() : nullptr;
        if (IsTimeKind() && dtField) {
          FValue = DayPart(FValue);
          SetTextIfDifferent("");
          FCurrentField = 1;
          FBlankWhenZero = true;
        } else if (IsDateOnly()) {
          FValue = 0;
          SetTextIfDifferent("");
          FCurrentField = 1;
        } else if (OnGeneralTimeField() && TextIsComplete()) {
          SetDateTime(DayPart(FValue));
          FCurrentField = VisibleFieldCount();
        } else {
          FValue = 0;
          SetTextIfDifferent("");
          FCurrentField = 1;
          FBlankWhenZero = true;
        }
        if (Text().empty()) ShowCaret(Handle());
        apply = true;
        break;
      }
      case VK_SPACE:
      case VK_RIGHT:
        if (FCurrentField < CountEditFields()) {
          FinishTyping();
          FCurrentField = std::min(FCurrentField + 1, VisibleFieldCount());
        } else {
          FinishTyping();
        }
        SelectCurrentField();
        break;
      case VK_LEFT:
        FinishTyping();
        FCurrentField = std::max(1, std::min(FCurrentField - 1, VisibleFieldCount()));
        SelectCurrentField();
        break;
      case VK_UP:
      case VK_DOWN: {
        int delta = Key == VK_UP ? 1 : -1;
        if (FTyping) {
          FinishTyping();
          redecode();
        }
        int iv = FInterval->MinutesInterval();
        switch (kind) {
          case 'a': H = H < 12 ? H + 12 : H - 12; break;
          case 'd':
            if (f.Token.size() >= 3) {
              TDateTime cur = EncodeDate(Y, M, D);
              int idx = WeekIndex(cur, firstDay);
              TDateTime t = delta > 0 ? (idx == 6 ? cur - 6 : cur + 1) : (idx == 0 ? cur + 6 : cur - 1);
              t = std::max<double>(DayPart(lo), std::min<double>(DayPart(hi), t));
              unsigned short ty, tm, td;
              DecodeDate(t, ty, tm, td);
              Y = ty, M = tm, D = td;
              break;
            }
            [[fallthrough]];
          case 'm':
          case 'y': StepDatePart(f.Token, delta, true, Y, M, D); break;
          case 'h': H = (H + delta + 24) % 24; break;
          case 'n':
            if (delta > 0) {
              N = (N + iv) % 60;
              if (FInterval->RoundMinutes()) N = N / iv * iv;
            } else if (FInterval->RoundMinutes() && N % iv != 0) {
              N = N / iv * iv;
            } else {
              N = (N - iv + 60) % 60;
            }
            break;
          case 's': S = (S + delta + 60) % 60; break;
        }
        apply = true;
        break;
      }
      case VK_END:
      case VK_HOME: {
        bool end = Key == VK_END;
        if (FTyping) {
          FinishTyping();
          redecode();
        }
        switch (kind) {
          case 'a':
            if (end && H < 12) H += 12;
            if (!end && H >= 12) H -= 12;
            break;
          case 'd':
            if (f.Token.size() >= 3) {
              TDateTime cur = EncodeDate(Y, M, D);
              TDateTime t = end ? std::min<double>(cur + (6 - WeekIndex(cur, firstDay)), DayPart(hi))
                                : std::max<double>(cur - WeekIndex(cur, firstDay), DayPart(lo));
              unsigned short ty, tm, td;
              DecodeDate(t, ty, tm, td);
              Y = ty, M = tm, D = td;
            } else if (end)
              D = (Y == hy && M == hm) ? hd : DaysInAMonth(Y, M);
            else
              D = (Y == ly && M == lm) ? ld : 1;
            break;
          case 'h': H = end ? 23 : 0; break;
          case 'n': N = end ? 59 : 0; break;
          case 's': S = end ? 59 : 0; break;
          case 'm':
            if (end)
              M = Y == hy ? (D > hd ? hm - 1 : hm) : 12;
            else
              M = Y == ly ? (D < ld ? lm + 1 : lm) : 1;
            break;
          case 'y':
            if (end)
              Y = (M > hm || (M == hm && D > hd)) ? hy - 1 : hy;
            else
              Y = (M < lm || (M == lm && D < ld)) ? ly + 1 : ly;
            // The year moves as a step does: 29 February becomes the 28th
            // in a year without it.
            D = std::min(D, DaysInAMonth(Y, M));
            break;
        }
        apply = true;
        break;
      }
      case VK_F2:
        // F2 leaves the digits typed so far as a key that leaves the field
        // does: finished with the whole date's check.
        FinishTyping();
        SelectCurrentField();
        break;
      default:
        if ((Key >= 'A' && Key <= 'Z') || Key > 128) {
          if (kind == 'm' && f.Token.size() >= 3) {
            if (!MonthByLetter(static_cast<char>(Key), true, f.Token, Y, M, D))
              MonthByLetter(static_cast<char>(Key), false, f.Token, Y, M, D);
            apply = true;
          } else if (kind == 'd' && f.Token.size() >= 3) {
            // The next day of the week whose name begins with the letter:
            // first the rest of the week, then its start.
            TDateTime cur = EncodeDate(Y, M, D);
            int idx = WeekIndex(cur, firstDay);
            auto named = [&](TDateTime t) {
              const String& name = f.Token.size() == 3 ? FormatSettings.ShortDayNames[DayOfWeek(t) - 1]
                                                       : FormatSettings.LongDayNames[DayOfWeek(t) - 1];
              return !name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == static_cast<int>(Key);
            };
            TDateTime found = 0;
            for (int i = idx + 1; i <= 6 && found == 0; ++i)
              if (named(cur + (i - idx)) && DayPart(cur + (i - idx)) <= DayPart(hi)) found = cur + (i - idx);
            for (int i = 0; i <= idx && found == 0; ++i) {
              TDateTime t = cur - (idx - i);
              if (named(t) && DayPart(t) >= DayPart(lo) && DayPart(t) <= DayPart(hi)) found = t;
            }
            if (found != 0) {
              unsigned short ty, tm, td;
              DecodeDate(found, ty, tm, td);
              Y = ty, M = tm, D = td;
            }
            apply = true;
          } else if (kind == 'a') {
            H = AmPmByKey(static_cast<char>(Key), f.Token, H);
            apply = true;
          } else {
            FTyping = FTypingBefore;
          }
        } else if (Key >= '0' && Key <= '9') {
          int v = TypeDigit(Key - '0');
          if (v < 0) {
            MessageBeep(0);
            FTyping = FTypingBefore;
            break;
          }
          redecode();
          int lastVisible = VisibleFieldCount();
          if (!FTyping) {
            if (FCurrentField < lastVisible) {
              FCurrentField += 1;
              SelectCurrentField();
            }
            FPending = 0;
            SetModifiedFlag(true);
          } else {
            UpdatePending(kind, v);
          }
        }
        break;
    }
    if (apply) {
      if (Key != VK_DELETE && Key != VK_BACK) ApplyParts(Y, M, D, H, N, S, ms);
      FPending = 0;
      SetModifiedFlag(true);
      SelectCurrentField();
    }
  }
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END)
    Key = 0;
  else if ((Key == VK_DELETE || Key == VK_BACK) && !FTyping)
    Key = 0;
}

int TwwDBCustomDateTimePicker::YearDigitsTyped() {
  TwwDTField f = LayoutField(FCurrentField, FValue);
  if (!f.Valid || f.Token != "yyyy") return 0;
  return std::max(0, SelStart() - f.Start);
}

void TwwDBCustomDateTimePicker::UpdatePending(char Kind, int V) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(FValue, y, m, d, h, n, s, ms);
  int Y = y, M = m, D = d, H = h, N = n, S = s;
  switch (Kind) {
    case 'd': D = V; break;
    case 'm': M = V; break;
    case 'y': Y = V; break;
    case 'h': H = HourFrom12(H, V); break;
    case 'n': N = V; break;
    case 's': S = V; break;
    default: return;
  }
  TDateTime t;
  if (!TryEncodeTime(H, N, S, ms, t)) return;
  if (IsTimeKind()) {
    // A time has no date to complete: the parts are the value at once.
    FValue = Join(DayPart(FValue), TimePart(t));
    SetModifiedFlag(true);
    return;
  }
  // One or two digits of a year read through the epoch; three digits are
  // the year as typed, as when the field is left with them.
  if (Y <= 99 && !(Kind == 'y' && YearDigitsTyped() >= 3)) Y = TwoDigitYear(Y);
  TDateTime day;
  FPending = 0;
  if (M != 0 && D != 0 && TryEncodeDate(Y, M, D, day) && DayPart(day) >= DayPart(EffectiveMinDate()) &&
      DayPart(day) <= DayPart(EffectiveMaxDate())) {
    FPending = Join(DayPart(day), TimePart(t));
    SetModifiedFlag(true);
  }
}

void TwwDBCustomDateTimePicker::KeyPress(char& Key) {
  // The grid the picker edits in sees a typed character first, through its
  // key-press event. The grid's own typing is not run: it would hand the
  // character back to the picker, its cell control, or open the grid's text
  // editor over the picker.
  if (auto* grid = dynamic_cast<TCustomGrid*>(Parent()); grid && ClassNameInherits(grid, "TCustomGrid")) {
    if (grid->OnKeyPress) grid->OnKeyPress(grid, Key);
    if (!Key) return;
  }
  unsigned char k = static_cast<unsigned char>(Key);
  if ((k >= 32 || Key == '\b') && !CanModify()) {
    Key = 0;
    return;
  }
  TCustomEdit::KeyPress(Key);
  if (!Key) return;
  // Space on an empty picker (one that no key-down filled, as text from an
  // input method) starts at now, kept within the limits.
  if (Key == ' ' && Text().empty() && !Unresolved()) {
    Key = 0;
    BeginEdit();
    TDateTime now = Now();
    const double lo = DayPart(EffectiveMinDate()), hi = DayPart(EffectiveMaxDate());
    if (DayPart(now) < lo) now = Join(lo, TimePart(now));
    if (DayPart(now) > hi) now = Join(hi, TimePart(now));
    SetDateTime(now);
    SetModifiedFlag(true);
    SelectCurrentField();
    return;
  }
  // A character the linked field refuses is answered with a beep.
  if (k >= 32 && Field() && !Field()->IsValidChar(k)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (Key == '\r') {
    if (FTyping) FinishTyping();
    Key = 0;
    return;
  }
  if (Key == 27) {
    Key = 0;
    if (FEscapeClosed) {
      FEscapeClosed = false;
      return;
    }
    Reset();
    SetTextIfDifferent(DisplayText(FValue));
    FTyping = false;
    FPending = 0;
    SelectCurrentField();
    if (Text().empty())
      ShowCaret(Handle());
    else
      FBlankWhenZero = false;
    // In a grid the grid takes the focus back; elsewhere the whole text is
    // selected.
    auto* grid = dynamic_cast<TCustomGrid*>(Parent());
    if (grid && !ClassNameInherits(grid, "TwwDataInspector")) {
      if (grid->CanFocus()) grid->SetFocus();
    } else if (!Text().empty()) {
      SelectAll();
    }
    return;
  }
  // Editing happens in KeyDown: printable characters, Backspace and the
  // clipboard characters never reach the edit.
  if (k >= 32 || Key == '\b' || Key == 0x16 || Key == 0x18) Key = 0;
}

void TwwDBCustomDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || Text().empty() || Shift.Contains(ssDouble)) return;
  if (IsDroppedDown()) CloseUp(true);
  if (FPending != 0) {
    FValue = FPending;
    FPending = 0;
    FTyping = false;
    RefreshText();
  }
  FinishTyping();
  HDC dc = GetDC(Handle());
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  String text = Text();
  for (int n = 1;; ++n) {
    TwwDTField f = LayoutField(n, FValue);
    if (!f.Valid) break;
    SIZE sz = {};
    GetTextExtentPoint32(dc, f.TextSoFar.c_str(), static_cast<int>(f.TextSoFar.size()), &sz);
    FCurrentField = n;
    if (f.TextSoFar.size() >= text.size() || X < sz.cx + 1) break;
  }
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  SelectCurrentField();
}

void TwwDBCustomDateTimePicker::DoCut() {
  if (!CanModify()) return;
  BeginEdit();
  CopyToClipboard();
  FValue = 0;
  SetTextIfDifferent("");
  ShowCaret(Handle());
  FCurrentField = 1;
  FBlankWhenZero = true;
  SetModifiedFlag(true);
}

namespace {
// A year written with three or four digits is the year meant: "0001-01-01"
// is the year 1, not 2001. False when the date read has another year than
// such a number in the date part of the text (before its time).
bool YearAsWritten(const String& Text, TDateTime Value) {
  const std::size_t end = std::min(Text.find(FormatSettings.TimeSeparator), Text.size());
  for (std::size_t i = 0; i < end;) {
    if (!std::isdigit(static_cast<unsigned char>(Text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && std::isdigit(static_cast<unsigned char>(Text[j]))) ++j;
    if (j - i == 3 || j - i == 4) return std::stoi(Text.substr(i, j - i)) == YearOf(Value);
    i = j;
  }
  return true;
}
}  // namespace

// Paste reads the clipboard's text as a value. A text that cannot be read, or
// a date beyond the limits, leaves both the old value and the old text.
void TwwDBCustomDateTimePicker::DoPaste() {
  if (!CanModify()) return;
  BeginEdit();
  // A field typed in part is finished (and its date checked) first; the
  // paste then stands on its own, and no digits are left to be finished
  // against the pasted text later.
  FinishTyping();
  String oldText = Text();
  TDateTime oldValue = FValue;
  SelectAll();
  FSettingText = true;
  TMessage native{};
  native.Msg = WM_PASTE;
  TCustomEdit::WndProc(native);
  FSettingText = false;
  String pasted = Text();
  bool stored = false;
  try {
    TDateTime v = 0;
    if (IsTimeKind()) {
      v = TimeFromText(pasted);
      if (v != 0) SetDateTime(v), stored = true;
    } else {
      v = DateTimeFromText(pasted);
      if (DayPart(v) == 0) v = DateFromText(pasted);
      // A year before the first day the picker holds is refused, not read
      // as a two-digit one.
      if (DayPart(v) != 0 && !YearAsWritten(pasted, v)) wwdt::RaiseBelowMin(EffectiveMinDate());
      if (DayPart(v) != 0) SetDateTime(v), stored = true;
    }
  } catch (const Exception&) {
    stored = false;
  }
  if (!stored) {
    FValue = oldValue;
    SetTextIfDifferent(oldText);
  }
  RefreshText();
  SelectCurrentField();
  if (stored) SetModifiedFlag(true);
}

namespace {
// Posted to a picker by its own focus exit: a picker that is still not
// focused when it arrives frees its drop-down calendar.
const UINT gDestroyCalendarMessage = RegisterWindowMessage("KRDATEPICKERDESTROYCALENDAR");
}  // namespace

void TwwDBCustomDateTimePicker::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE: DoPaste(); Message.Result = 0; return;
    case WM_CUT: DoCut(); Message.Result = 0; return;
    case WM_CHAR:
      // Characters beyond ASCII (an input method's) never reach KeyPress;
      // like every printable character they do not go into the text, and
      // one the linked field refuses beeps.
      if (Message.WParam >= 0x80) {
        if (CanModify() && Field() && !Field()->IsValidChar(static_cast<char32_t>(Message.WParam))) MessageBeep(0);
        Message.Result = 0;
        return;
      }
      break;
    case CN_KEYDOWN: {
      WORD k = static_cast<WORD>(Message.WParam);
      // Delete on a required field is the picker's own (which refuses it):
      // no form preview, menu or action short-cut sees it.
      if (k == VK_DELETE && RequiredFieldLinked()) {
        Message.Result = 0;
        return;
      }
      // Tab and Enter in a grid belong to the grid.
      if (k == VK_TAB && IsDroppedDown()) CloseUp(true);
      auto* grid = dynamic_cast<TCustomGrid*>(Parent());
      if (grid && (k == VK_RETURN || k == VK_TAB) && !IsDroppedDown()) {
        bool tabs = true;
        if (auto* ww = dynamic_cast<TwwCustomDBGrid*>(grid))
          tabs = ww->Options().Contains(wwgrid::dgTabs);
        else
          tabs = grid->Options().Contains(goTabs);
        if (k == VK_RETURN || tabs) {
          PassKeyToGrid(grid, k);
          Message.Result = 1;
          return;
        }
      }
      // A multi-line (borderless) picker would keep Enter and Escape from
      // the form: its default and cancel buttons get them first.
      if (!grid && !IsDroppedDown() && (k == VK_RETURN || (k == VK_ESCAPE && !Modified())) && HandleAllocated() &&
          (GetWindowLong(Handle(), GWL_STYLE) & ES_MULTILINE)) {
        if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGKEY, k, Message.LParam) != 0) {
          Message.Result = 1;
          return;
        }
      }
      break;
    }
    case WM_KEYDOWN:
      // While the calendar is down, keys other than the drop-down keys move
      // the calendar's date, which the picker takes at once.
      if (IsDroppedDown()) {
        WORD k = static_cast<WORD>(Message.WParam);
        bool alt = GetKeyState(VK_MENU) < 0;
        bool dropKey = k == VK_F4 || k == VK_RETURN || k == VK_ESCAPE || k == VK_TAB || alt;
        if (!dropKey) {
          SendMessage(FCalendar->Handle(), WM_KEYDOWN, Message.WParam, Message.LParam);
          Message.Result = 0;
          return;
        }
        if (k == VK_TAB) CloseUp(true);
      }
      break;
    case WM_KILLFOCUS:
      // The calendar's own month and year menus do not close it.
      if (IsDroppedDown() && !FCalendar->MenuShowing()) CloseUp(true);
      break;
    case CM_CANCELMODE: {
      // A press on the calendar or on the button itself does not close it.
      auto* sender = reinterpret_cast<TObject*>(Message.LParam);
      if (sender != FCalendar.get() && sender != FButton && sender != FBtnParent)
        CloseUp(true);
      else
        FinishTyping();
      Message.Result = 0;
      return;
    }
    case WM_SETFOCUS:
      FReportingRefusal = false;
      FFocusValue = FValue;
      FFocusedState = true;
      if (dynamic_cast<TCustomGrid*>(Parent())) FCurrentField = 1;
      UpdateEditRect();
      if (FButtonEffects->Flat()) FButton->Invalidate();
      // A focused transparent picker is the native edit: opaque until it
      // is left again.
      if (IsTransparentFrameActive(this)) {
        FFrame->TransparentOnCreate = false;
        SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
      }
      Invalidate();
      break;
    case WM_SIZE:
      TCustomEdit::WndProc(Message);
      LayoutButton();
      return;
    case WM_LBUTTONDBLCLK:
      // A double click selects the whole text.
      if (IsDroppedDown()) CloseUp(true);
      TCustomEdit::WndProc(Message);
      SelectAll();
      return;
    case WM_PAINT: {
      // The button follows ShowButton; a time has no calendar to drop down.
      const bool button = FShowButton && !IsTimeKind();
      if (FBtnParent->Visible() != button) FBtnParent->SetVisible(button);
      // A focused picker shows the native edit with its field selected; an
      // unfocused one, or one painted as a grid cell, paints its text itself.
      if (FFocusedState && ShowsEditWhenFocused() && !FocusedGridCell() && !InPaintCopy(ControlState())) {
        TCustomEdit::WndProc(Message);
        if (EditFrameActive(FFrame.get())) {
          if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
          FCanvas->SetControl(this);
          HDC dc = GetDC(Handle());
          FCanvas->SetHandle(dc);
          PaintFrame(FCanvas.get());
          FCanvas->SetHandle(nullptr);
          ReleaseDC(Handle(), dc);
        }
        return;
      } else {
        PAINTSTRUCT ps;
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        bool began = !dc;
        if (began) dc = BeginPaint(Handle(), &ps);
        CustomPaint(dc);
        if (began) EndPaint(Handle(), &ps);
        Message.Result = 0;
        return;
      }
    }
    case WM_ERASEBKGND:
      if (PaintingInInspector(this) || (IsTransparentFrameActive(this) && !FFocusedState)) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
      // A transparent picker does not erase its background: the old text
      // would stay behind the new one.
      if (IsTransparentFrameActive(this) && !FFocusedState) FFrame->EraseFrameArea(false, false);
      break;
    case CM_ENABLEDCHANGED:
      TCustomEdit::WndProc(Message);
      FButton->SetEnabled(Enabled());
      FBtnParent->SetEnabled(Enabled());
      return;
    case CM_MOUSEENTER:
      TCustomEdit::WndProc(Message);
      DoMouseEnter();
      return;
    case CM_MOUSELEAVE: {
      if (CursorOverClient(this)) return;
      TCustomEdit::WndProc(Message);
      DoMouseLeave();
      return;
    }
    case CM_GETDATALINK:
      Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
      return;
    case WM_SETFONT:
      TCustomEdit::WndProc(Message);
      ClearFramedMargins();
      return;
    case CM_FONTCHANGED:
      // The class library hands the new font to the edit window directly.
      TCustomEdit::WndProc(Message);
      ClearFramedMargins();
      if (!Owner() || !Owner()->ComponentState().Contains(csLoading)) UpdateEditRect();
      return;
    default:
      if (Message.Msg == gDestroyCalendarMessage && gDestroyCalendarMessage != 0) {
        if (!Focused() && FCalendar && !IsDroppedDown() && !FCalendar->MenuShowing()) FCalendar.reset();
        Message.Result = 0;
        return;
      }
      break;
  }
  TCustomEdit::WndProc(Message);
  if (Message.Msg == WM_SETFOCUS && !Text().empty()) {
    SelectCurrentField();
    // Entered with a value, the whole text is selected (the first key then
    // starts at the first field); not when the button's click brought the
    // focus, which drops the calendar down next.
    if (FValue != 0 && !FButtonClicking && HandleAllocated()) SelectAll();
  }
  if (Message.Msg == WM_KILLFOCUS) {
    FinishTyping();
    // A record that refuses the value: the picker has the focus back (in
    // CommitToField) and the person is told why, after the picker has
    // finished leaving.
    // The box that tells of a refusal takes the focus itself: no second
    // write is tried for it.
    std::exception_ptr refused;
    if (Modified() && Field() && !FReportingRefusal) {
      try {
        CommitToField();
      } catch (...) {
        refused = std::current_exception();
        FReportingRefusal = true;
      }
      if (refused && Focused()) std::rethrow_exception(refused);
    }
    if (HandleAllocated()) PostMessage(Handle(), gDestroyCalendarMessage, 0, 0);
    FFocusedState = false;
    if (FButtonEffects->Flat()) FButton->Invalidate();
    RecreateTransparent();
    Invalidate();
    if (FFrame->Enabled()) RepaintTransparentBackground(this);
    FPending = 0;
    if (refused) std::rethrow_exception(refused);
  }
}

// An unfocused transparent picker gets a see-through window again: the
// window is made anew with WS_EX_TRANSPARENT. The edit keeps its text,
// selection and modified flag across it; value, current field and focus
// state are the picker's own. Not while the drop-down's month or year menu
// is up: a new window would free the calendar under its own menu.
void TwwDBCustomDateTimePicker::RecreateTransparent() {
  if (!IsTransparentFrameActive(this) || !HandleAllocated()) return;
  FFrame->TransparentOnCreate = true;
  // A window losing the focus because it is being destroyed (or made anew)
  // is not made anew from inside that.
  if (ControlState().Contains(csDestroyingHandle) || ComponentState().Contains(csDestroying)) return;
  if (FCalendar && FCalendar->MenuShowing()) return;
  RecreateWnd();
  UpdateEditRect();
}

// A framed edit places its text by the frame's margins alone. New margins
// drop the edit's formatting rectangle, so it is set again.
void TwwDBCustomDateTimePicker::ClearFramedMargins() {
  if (!FFrame->Enabled() || !HandleAllocated()) return;
  SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  UpdateEditRect();
}

void TwwDBCustomDateTimePicker::DoMouseEnter() {
  if (FireFrameMouseEvent(OnMouseEnter, this, FFrame.get(), FFocusedState)) Invalidate();
}

void TwwDBCustomDateTimePicker::DoMouseLeave() {
  if (!FireFrameMouseEvent(OnMouseLeave, this, FFrame.get(), FFocusedState)) return;
  Invalidate();
  RecreateTransparent();
}

void TwwDBCustomDateTimePicker::Invalidate() {
  TCustomEdit::Invalidate();
  if (FButton) FButton->Invalidate();
}

bool TwwDBCustomDateTimePicker::ExecuteAction(TBasicAction* Action) {
  return TCustomEdit::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TwwDBCustomDateTimePicker::UpdateAction(TBasicAction* Action) {
  return TCustomEdit::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

bool TwwDBCustomDateTimePicker::FocusedGridCell() {
  return Field() && Parent() && ClassNameInherits(Parent(), "TwwDBGrid") && Parent()->Focused();
}

// ---------------------------------------------------------------------------
// The drop-down calendar

namespace {
// One mouse hook for the thread while a calendar is down: a press outside
// both the calendar and its picker closes it, accepting the date shown.
HHOOK gMouseHook = nullptr;
TwwDBCustomDateTimePicker* gDroppedPicker = nullptr;

bool Inside(HWND Wnd, POINT Pt) {
  RECT r;
  return Wnd && GetWindowRect(Wnd, &r) && PtInRect(&r, Pt);
}

LRESULT DropMouseHook(int Code, WPARAM W, LPARAM L) {
  LRESULT r = CallNextHookEx(gMouseHook, Code, W, L);
  if (Code == HC_ACTION && (W == WM_LBUTTONDOWN || W == WM_NCLBUTTONDOWN) && gDroppedPicker &&
      gDroppedPicker->IsDroppedDown()) {
    auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(L);
    if (!Inside(gDroppedPicker->Calendar()->Handle(), mh->pt) && !Inside(gDroppedPicker->Handle(), mh->pt))
      PostMessage(gDroppedPicker->Handle(), CM_CANCELMODE, 0, 0);
  }
  return r;
}

void RemoveDropHook() {
  if (gMouseHook) UnhookWindowsHookEx(gMouseHook);
  gMouseHook = nullptr;
  gDroppedPicker = nullptr;
}
}  // namespace

TwwDBCustomDateTimePicker::~TwwDBCustomDateTimePicker() {
  if (gDroppedPicker == this) RemoveDropHook();
  if (FCalendar) FCalendar->Picker = nullptr;
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
}

// The drop-down calendar's window is owned by the picker's: it goes first.
void TwwDBCustomDateTimePicker::DestroyWnd() {
  if (FCalendar) {
    if (gDroppedPicker == this) RemoveDropHook();
    FCalendar.reset();
  }
  TCustomEdit::DestroyWnd();
}

bool TwwDBCustomDateTimePicker::IsDroppedDown() const {
  return FCalendar && FCalendar->HandleAllocated() && IsWindowVisible(FCalendar->Handle());
}

// The button opens the calendar (taking the focus first) or closes it,
// taking the date shown.
void TwwDBCustomDateTimePicker::ButtonClick(TObject*) {
  if ((FButtonEffects->Flat() || FButtonEffects->Transparent()) && Parent() && Parent()->HandleAllocated()) {
    TRect r = FBtnParent->BoundsRect();
    TPoint tl = Parent()->ScreenToClient(ClientToScreen(TPoint{r.left, r.top}));
    RECT behind{tl.x, tl.y, tl.x + r.right - r.left, tl.y + r.bottom - r.top};
    InvalidateRect(Parent()->Handle(), &behind, TRUE);
    if (!ParentIsTransparent(this)) Parent()->Update();
  }
  FButton->Invalidate();
  if (IsDroppedDown()) {
    CloseUp(true);
    return;
  }
  FButtonClicking = true;
  try {
    if (CanFocus() && !Focused()) SetFocus();
  } catch (...) {
    FButtonClicking = false;
    throw;
  }
  FButtonClicking = false;
  if (Focused()) DropDown();
}

void TwwDBCustomDateTimePicker::DropDown() {
  if (IsDroppedDown() || Unresolved() || IsTimeKind()) return;
  if (!CanModify()) {
    HideCaret(Handle());
    TCustomEdit::SetReadOnly(true);
    return;
  }
  TCustomEdit::SetReadOnly(false);
  // A partly typed field is completed first, as leaving would: Escape on the
  // calendar goes back to that value and its text, never to the digits alone.
  FinishTyping();
  FTyping = false;
  FDropValue = FValue;
  FDropText = Text();
  FDropModified = Modified();
  HideCaret(Handle());
  if (!FCalendar) FCalendar = std::make_unique<TwwPopupCalendar>(nullptr, this);
  const TwwCalendarOptions& attrs = *FCalendarAttributes;
  FCalendar->SetBorderStyle(bsSingle);
  FCalendar->OnCalcBoldDay = OnCalcBoldDay;
  FCalendar->SetOptions(attrs.Options());
  FCalendar->CalColors()->Assign(attrs.Colors());
  FCalendar->Font()->Assign(attrs.Font());
  FCalendar->PopupYearOptions()->Assign(attrs.PopupYearOptions());
  FCalendar->SetFirstDayOfWeek(attrs.FirstDayOfWeek());
  FCalendar->SetMinLimit(0);
  FCalendar->SetMaxLimit(FMaxDate);
  FCalendar->SetMinLimit(FMinDate);
  FCalendar->HandleNeeded();
  // An empty picker opens on today (within the limits). The dataset is not
  // put into edit state for that: only a date taken from the calendar edits
  // the record, so opening and cancelling leaves it untouched.
  if (Text().empty() || FValue == 0) {
    TDateTime today = ::Date();
    if (DayPart(today) < DayPart(EffectiveMinDate())) today = DayPart(EffectiveMinDate());
    if (DayPart(today) > DayPart(EffectiveMaxDate())) today = DayPart(EffectiveMaxDate());
    if (FAutoFillDateAndTime && !IsDateOnly() && !IsGeneralFormat() && DayPart(today) == DayPart(::Date())) today = Now();
    FValue = today;
  }
  SetTextIfDifferent(FormatValue(FValue));
  FCalendar->ApplyDateTime(FValue);
  SendMessage(Handle(), EM_SETSEL, 0, 0);
  if (OnDropDown) OnDropDown(this);
  // No hint covers the calendar while it is down.
  FSavedShowHint = ShowHint();
  SetShowHint(false);
  RECT need = {};
  SendMessage(FCalendar->Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  int minW = std::max<int>(need.right - need.left + 2, 155), minH = std::max<int>(need.bottom - need.top + 2, 100);
  int w = attrs.Width >= minW ? attrs.Width : minW, h = attrs.Height >= minH ? attrs.Height : minH;
  RECT wr;
  GetWindowRect(Handle(), &wr);
  const int X = wr.left, Y = wr.top;
  int y = BorderStyle() == bsNone ? Y + Height() : Y + Height() - 1;
  // Below the picker, or above it when the work area ends first.
  TRect work;
  GetWorkArea(work);
  if (y + h > work.bottom && Y - h > 0) y = Y - h;
  // Lined up with the picker's left edge, left of its button, or centred;
  // always within the screen's width.
  const int b = std::max(GetSystemMetrics(SM_CXVSCROLL), 15), screenW = GetSystemMetrics(SM_CXSCREEN);
  int x = X;
  if (attrs.Alignment() == wwdtaRight) x = X + Width() - b - w - 1;
  if (attrs.Alignment() == wwdtaCenter) x = X + (Width() - w - b - 1) / 2;
  if (X + w >= screenW) x = X + Width() - 1 - w;
  if (attrs.Alignment() != wwdtaLeft) x = std::max(x, 0);
  SetWindowPos(FCalendar->Handle(), HWND_TOPMOST, x + 1, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FCalendar->SetBounds(x + 1, y, w, h);
  if (!gMouseHook) gMouseHook = SetWindowsHookEx(WH_MOUSE, DropMouseHook, nullptr, GetCurrentThreadId());
  gDroppedPicker = this;
  SelectCurrentField();
}

void TwwDBCustomDateTimePicker::CloseUp(bool Accept) {
  if (gDroppedPicker == this) RemoveDropHook();
  if (!IsDroppedDown() || FClosing) return;
  FClosing = true;
  ShowWindow(FCalendar->Handle(), SW_HIDE);
  try {
    if (Accept) {
      TDateTime day = DayPart(FCalendar->DateTime());
      TDateTime chosen = Join(day, FValue != 0 ? TimePart(FValue) : 0);
      // Taking the date the picker already showed edits nothing. The chosen
      // text is compared as formatted: a null field's display text is empty
      // once the calendar is closed, which would hide every date taken for it.
      bool changed = Field() ? FieldIsNull() || FormatValue(chosen) != DisplayText(FieldValue())
                             : FDropText.empty() || chosen != FDropValue;
      // Opening the calendar on an empty picker left the record alone: it
      // goes into edit now that a date is taken for it.
      if (changed && Field() && (FDropText.empty() || FDropValue == 0) && CanModify()) BeginEdit();
      if (changed && EditingOrCalculated()) {
        if (FValue == 0) FBlankWhenZero = false;
        SetDateTime(chosen);
        SetModifiedFlag(true);
      }
    } else {
      FValue = FDropValue;
      SetTextIfDifferent(FDropText);
      SetModified(FDropModified);
    }
  } catch (const EDateTimeError&) {
    RefreshText();
  }
  FClosing = false;
  if (OnCloseUp) OnCloseUp(this);
  SetShowHint(FSavedShowHint);
  Invalidate();
  SelectCurrentField();
  SelectAll();
}

// A date chosen in the calendar: the keys move it while the picker keeps the
// focus; a click on a day takes it and closes the calendar.
void TwwDBCustomDateTimePicker::CalendarChanged() {
  if (!IsDroppedDown() || FClosing || !CanModify()) return;
  BeginEdit();
  FFromCalendar = true;
  try {
    TDateTime day = DayPart(FCalendar->DateTime());
    double t = FValue != 0 ? TimePart(FValue) : 0;
    FBlankWhenZero = false;
    SetDateTime(Join(day, t));
    SetModifiedFlag(true);
  } catch (const EDateTimeError&) {
  }
  FFromCalendar = false;
}
