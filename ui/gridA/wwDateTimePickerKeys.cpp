// The date-time picker's keys, mouse, clipboard and drop-down calendar.
#include <cmath>

#include "Wwscan.h"
#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"
#include "win/WinUser.h"
#include "wwDateTimePicker.h"

namespace {
using wwdt::DayPart;
using wwdt::Join;
using wwdt::TimePart;
bool IsEditKey(WORD k) {
  return k == VK_DELETE || k == VK_BACK || k == VK_DOWN || k == VK_UP || k == VK_HOME || k == VK_END ||
         (k >= 'A' && k <= 'Z') || k > 128 || (k >= '0' && k <= '9');
}
// Where a day lies in its week, 0 for the first day. Weeks start on Monday
// (the regional setting of this system).
int WeekIndex(TDateTime v) { return (DayOfWeek(v) - 2 + 7) % 7; }
}  // namespace

// The first value of an empty picker when a value key arrives: today within
// the limits (a time kind starts at midnight for a digit, now otherwise).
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
      StartValue(Key);
      allSelected = false;
      if (Key == VK_RIGHT || Key == VK_SPACE) {
        Key = 0;
        return;
      }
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

    if (IsEditKey(Key)) {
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
      if (FValue == 0 && (Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN)) FValue = ::Date();
      BeginEdit();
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
    switch (Key) {
      case VK_BACK:
      case VK_DELETE:
        if (IsDateOnly()) {
          FValue = 0;
          SetTextIfDifferent("");
        } else {
          FValue = 0;
          SetTextIfDifferent("");
          FBlankWhenZero = true;
        }
        FCurrentField = 1;
        ShowCaret(Handle());
        apply = true;
        break;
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
              int idx = WeekIndex(cur);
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
              TDateTime t = end ? std::min<double>(cur + (6 - WeekIndex(cur)), DayPart(hi))
                                : std::max<double>(cur - WeekIndex(cur), DayPart(lo));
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
            break;
        }
        apply = true;
        break;
      }
      case VK_F2: SelectCurrentField(); break;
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
            int idx = WeekIndex(cur);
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
            char up = static_cast<char>(Key);
            if (up == 'P' && H < 12) H += 12;
            if (up == 'A' && H >= 12) H -= 12;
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
          } else if (!IsTimeKind() && kind == 'y' && f.Token == "yyyy") {
            FPending = 0;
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

void TwwDBCustomDateTimePicker::KeyPress(char& Key) {
  unsigned char k = static_cast<unsigned char>(Key);
  if ((k >= 32 || Key == '\b') && !CanModify()) {
    Key = 0;
    return;
  }
  TCustomEdit::KeyPress(Key);
  if (!Key) return;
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
    SelectCurrentField();
    if (!Text().empty()) FBlankWhenZero = false;
    return;
  }
  // Editing happens in KeyDown: printable characters, Backspace and the
  // clipboard characters never reach the edit.
  if (k >= 32 || Key == '\b' || Key == 0x16 || Key == 0x18) Key = 0;
}

void TwwDBCustomDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || Text().empty()) return;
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

// Paste reads the clipboard's text as a value. A text that cannot be read, or
// a date beyond the limits, leaves both the old value and the old text.
void TwwDBCustomDateTimePicker::DoPaste() {
  if (!CanModify()) return;
  BeginEdit();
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

void TwwDBCustomDateTimePicker::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE: DoPaste(); Message.Result = 0; return;
    case WM_CUT: DoCut(); Message.Result = 0; return;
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
      if (IsDroppedDown()) CloseUp(true);
      break;
    case CM_CANCELMODE:
      if (IsDroppedDown()) CloseUp(true);
      Message.Result = 0;
      return;
    case WM_SETFOCUS:
      FFocusValue = FValue;
      break;
    case WM_SIZE:
      TCustomEdit::WndProc(Message);
      LayoutButton();
      return;
  }
  TCustomEdit::WndProc(Message);
  if (Message.Msg == WM_SETFOCUS && !Text().empty()) SelectCurrentField();
  if (Message.Msg == WM_KILLFOCUS) {
    FinishTyping();
    if (Modified() && Field()) {
      try {
        CommitToField();
      } catch (const Exception&) {
      }
    }
    FPending = 0;
  }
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

bool TwwDBCustomDateTimePicker::IsDroppedDown() const {
  return FCalendar && FCalendar->HandleAllocated() && IsWindowVisible(FCalendar->Handle());
}

void TwwDBCustomDateTimePicker::ButtonClick() {
  if (CanFocus() && !Focused()) SetFocus();
  if (IsDroppedDown())
    CloseUp(true);
  else
    DropDown();
}

void TwwDBCustomDateTimePicker::DropDown() {
  if (IsDroppedDown() || Unresolved() || IsTimeKind()) return;
  if (!CanModify()) {
    TCustomEdit::SetReadOnly(true);
    return;
  }
  TCustomEdit::SetReadOnly(false);
  FinishTyping();
  FTyping = false;
  if (!FCalendar) {
    FCalendar = std::make_unique<TwwPopupCalendar>(nullptr);
    FCalendar->Picker = this;
    FCalendar->OnCalcBoldDay = OnCalcBoldDay;
  }
  FDropValue = FValue;
  FCalendar->SetMinLimit(0);
  FCalendar->SetMaxLimit(FMaxDate);
  FCalendar->SetMinLimit(FMinDate);
  FCalendar->HandleNeeded();
  if (Text().empty() || FValue == 0) {
    BeginEdit();
    SetModifiedFlag(true);
  }
  if (Text().empty()) {
    TDateTime today = ::Date();
    if (DayPart(today) < DayPart(EffectiveMinDate())) today = DayPart(EffectiveMinDate());
    if (DayPart(today) > DayPart(EffectiveMaxDate())) today = DayPart(EffectiveMaxDate());
    if (FAutoFillDateAndTime && !IsDateOnly() && !IsGeneralFormat() && DayPart(today) == DayPart(::Date())) today = Now();
    FValue = today;
    FBlankWhenZero = false;
  }
  SetTextIfDifferent(FormatValue(FValue));
  FCalendar->ApplyDateTime(FValue);
  RECT need = {};
  SendMessage(FCalendar->Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  POINT pt = {0, Height()};
  RECT wr;
  GetWindowRect(Handle(), &wr);
  pt.x = wr.left;
  pt.y = wr.bottom;
  int w = std::max<int>(need.right - need.left + 2, 155), h = std::max<int>(need.bottom - need.top + 2, 100);
  SetWindowPos(FCalendar->Handle(), HWND_TOPMOST, pt.x, pt.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FCalendar->SetBounds(pt.x, pt.y, w, h);
  if (!gMouseHook) gMouseHook = SetWindowsHookEx(WH_MOUSE, DropMouseHook, nullptr, GetCurrentThreadId());
  gDroppedPicker = this;
  if (OnDropDown) OnDropDown(this);
  SelectCurrentField();
}

void TwwDBCustomDateTimePicker::CloseUp(bool Accept) {
  if (gDroppedPicker == this) RemoveDropHook();
  if (!IsDroppedDown() || FClosing) return;
  FClosing = true;
  ShowWindow(FCalendar->Handle(), SW_HIDE);
  try {
    if (Accept) {
      if (CanModify()) {
        BeginEdit();
        TDateTime day = DayPart(FCalendar->DateTime());
        double t = FValue != 0 ? TimePart(FValue) : 0;
        if (FValue == 0) FBlankWhenZero = false;
        SetDateTime(Join(day, t));
        SetModifiedFlag(true);
      }
    } else {
      FValue = FDropValue;
      RefreshText();
    }
  } catch (const EDateTimeError&) {
    RefreshText();
  }
  FClosing = false;
  SelectCurrentField();
  if (OnCloseUp) OnCloseUp(this);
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
