// The typed-date model of grid family A's date pickers (see
// ShownStoredDatePicker.h). The picker shows "yyyy-MM-dd HH:mm" (five
// sections) or "yyyy-MM-dd" (three) of a date-time field. The model keeps
// the date the keys ask for as plain numbers, with calendar arithmetic of
// its own (the row read back is taken apart, today read from the system's
// clock and the texts written by the harness, none by the program's date
// routines), and follows the picker's rules for each key:
//  - digits fill the current section: a section is complete with its last
//    digit (two for a day, month, hour or minute, four for a year) or with a
//    first digit that cannot start a two-digit value (a day above 3, a
//    month above 1, an hour above 2, a minute above 5), and the next section
//    is current then; two digits of a day past the end of its month (a 30th
//    of February) are the month's last day; a digit that would make another
//    impossible date (a 13th month, a year in which the day does not exist)
//    is refused and changes nothing, except a year's fourth digit, which
//    refuses the whole year typed: the section shows the year held again;
//  - a section left with only some digits typed (Left, Right, Enter, Up,
//    Down, Home, End, the calendar, leaving) takes them: one or two year
//    digits through the two-digit-year rule (1950 to 2049), three as they
//    are; a date that then does not exist (29 February of a year without
//    it) or lies before 1899-12-31 is refused: the value stays;
//  - Left and Right move between sections, Up and Down step the current one
//    (a day or month wrapping inside its month or year, an hour or minute
//    inside its day or hour), Home and End jump to its first or last value;
//  - Delete, and Backspace over the whole text, empty the picker; the next
//    key that enters a value starts from today;
//  - F4 and Alt+Down open the calendar, whose arrows move the date by a day
//    or a week; Enter, F4, Alt+Down or leaving take it, Escape goes back;
//  - Escape goes back to the record's value; the navigator's Post stores the
//    date (the date being typed when a section is unfinished), Cancel the
//    row as stored;
//  - a pasted date replaces the value (a section typed in part is left
//    first, as above);
//  - a date-only picker keeps the time the record held.
// Where the picker's rules leave an effect open, the model gives up on the
// sequence (Known = false).
#include "ShownStoredDatePicker.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "HarnessText.h"
#include "db/DB.h"
#include "vcl/Controls.h"

namespace {

// A date and time as plain numbers.
struct TParts {
  int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0;
  bool operator==(const TParts&) const = default;
};

using harness::DayNumber;
int DaysIn(int y, int m) { return harness::DaysInMonth(y, m); }
bool Exists(int y, int m, int d) { return harness::DateExists(y, m, d); }
TParts FromDayNumber(long long z, const TParts& time) {
  TParts p = time;
  harness::FromDayNumber(z, p.Y, p.M, p.D);
  return p;
}
long long DayNumber(const TParts& p) { return DayNumber(p.Y, p.M, p.D); }

// The days a picker holds without limits of its own.
const long long kFirstDay = DayNumber(1899, 12, 31);
const long long kLastDay = DayNumber(9999, 12, 31);
bool Within(int y, int m, int d) {
  if (!Exists(y, m, d)) return false;
  const long long n = DayNumber(y, m, d);
  return n >= kFirstDay && n <= kLastDay;
}

// The two-digit-year rule of the pickers (1950 to 2049).
int TwoDigitYear(int yy) { return yy >= 50 ? 1900 + yy : 2000 + yy; }

String Text(const std::optional<TParts>& p, bool DateOnly) {
  if (!p) return String();
  char buf[40];
  if (DateOnly) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->Y, p->M, p->D);
  else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p->Y, p->M, p->D, p->H, p->N);
  return buf;
}
String Full(const std::optional<TParts>& p) {
  if (!p) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d %02d:%02d:%02d\"", p->Y, p->M, p->D, p->H, p->N, p->S);
  return buf;
}

// A pasted text the model reads: "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or
// "yyyy-mm-dd hh:nn:ss" of a day the picker holds.
bool ReadPasted(const String& t, TParts& p) {
  const std::size_t n = t.size();
  if (n != 10 && n != 16 && n != 19) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = t[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep ? ch != (i == 10 ? ' ' : i < 10 ? '-' : ':') : (ch < '0' || ch > '9')) return false;
  }
  auto num = [&t](std::size_t at, std::size_t len) { return std::stoi(t.substr(at, len)); };
  p = TParts{num(0, 4), num(5, 2), num(8, 2), n > 10 ? num(11, 2) : 0, n > 10 ? num(14, 2) : 0,
             n > 16 ? num(17, 2) : 0};
  return Within(p.Y, p.M, p.D) && p.H < 24 && p.N < 60 && p.S < 60;
}

class TModel : public TDatePickerModel {
 public:
  TModel(bool DateOnly, int Record, std::function<TDataSet*(const String&)> Open, TWinControl* Control)
      : FDateOnly(DateOnly), FSections(DateOnly ? 3 : 5), FRecord(Record), FOpen(std::move(Open)),
        FControl(Control) {
    // Today by the system's clock, in local time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FToday = TParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
    FRow = ReadRow();
    FBuffer = FRow;
    // The record shown on entry, the whole text selected, the first
    // section current.
    Load();
    if (FBuffer) FFocusValue = FValue;
  }

  void Apply(const TPickerStep& s) override {
    if (!Known) return;
    if (FDropped) return Dropped(s);
    switch (s.What) {
      case TPickerStep::Keys:
        for (char ch : s.Text) {
          if (ch >= '0' && ch <= '9') KeyDown(static_cast<BYTE>(ch), 0);
          else if (ch >= 'a' && ch <= 'z') KeyDown(static_cast<BYTE>(ch - 'a' + 'A'), 0);
          else GiveUp();
          if (!Known || FDropped) return;
        }
        return;
      case TPickerStep::Chars:
        // Characters without key presses are refused, but Space on an
        // empty picker starts it at the time of day, which the model does
        // not know.
        if (FEmpty && s.Text.find(' ') != String::npos) GiveUp();
        return;
      case TPickerStep::Key: return KeyDown(s.Vk, s.Mods);
      case TPickerStep::Paste: return Paste(s.Text, (s.Mods & SIM_SHIFT) != 0);
      case TPickerStep::Escape: return Escape();
      case TPickerStep::Enter:
        EveryKey();
        FinishTyping();
        return;
      case TPickerStep::LeaveAndBack:
        Exit();
        // A click back soon after the one before at the same place comes
        // as a double click, which leaves the focus where it is.
        if (!FControl->Focused()) return GiveUp();
        // Back by a click on the first section.
        if (FBuffer) FFocusValue = FValue;
        FSel = FEmpty ? TSel::All : TSel::Section;
        if (!FEmpty) FSection = 1;
        return;
      case TPickerStep::Post:
      case TPickerStep::PostInPlace: return Post();
      case TPickerStep::Cancel: return Cancel();
      default: GiveUp(); return;
    }
  }

  String Left() override {
    if (!FFailure.empty()) return FFailure;
    // The harness leaves by a click on a control that the calendar may
    // cover.
    if (FDropped) GiveUp();
    if (!Known) return String();
    Exit();
    if (!Known) return String();
    const String shown = FControl->Text();
    const String want = Text(FEmpty ? std::nullopt : std::optional<TParts>(FValue), FDateOnly);
    if (shown != want) return "keys asked for \"" + want + "\" but the picker shows \"" + shown + "\" once left";
    return String();
  }

  String Stored() override {
    if (!Known || !FFailure.empty()) return String();
    // The harness posts what is still being edited.
    if (FEditing || FEditingUnknown) FRow = FBuffer;
    return RowFault("once posted");
  }

 private:
  enum class TSel { All, Section, Caret };

  // False once a step's effect is not settled: nothing more is compared.
  bool Known = true;

  void GiveUp() { Known = false; }
  // The record goes into edit.
  void Edit() {
    FEditing = true;
    FEditingUnknown = false;
  }

  std::optional<TParts> ReadRow() {
    std::unique_ptr<TDataSet> q(FOpen("select Day from Items where Id = " + IntToStr(FRecord)));
    TField* f = q->Fields()->Fields(0);
    if (f->IsNull()) return std::nullopt;
    // The stored value taken apart by the harness.
    const harness::TDateParts p = harness::DateParts(f->AsDateTime().Val);
    return TParts{p.Y, p.M, p.D, p.H, p.N, p.S};
  }
  String RowFault(const char* When) {
    const std::optional<TParts> row = ReadRow();
    if (row == FRow) return String();
    return "keys asked for " + Full(FRow) + " but the row holds " + Full(row) + " (" + When + ")";
  }

  // The section kinds: year, month, day, hour, minute.
  char Kind(int Section) const { return "ymdhn"[Section - 1]; }

  // The picker shows the record buffer's value.
  void Load() {
    FEmpty = !FBuffer;
    if (FBuffer) FValue = *FBuffer;
    FSection = 1;
    FSel = TSel::All;
  }
  // What the record takes from the picker: its date, and for a date-only
  // picker the time the record held.
  std::optional<TParts> Written() const {
    if (FEmpty) return std::nullopt;
    TParts p = FValue;
    if (FDateOnly) {
      const TParts time = FBuffer ? *FBuffer : TParts{};
      p.H = time.H, p.N = time.N, p.S = time.S;
    }
    return p;
  }
  void Commit() {
    if (!FEditing) return;
    FBuffer = Written();
    if (FBuffer) FValue = *FBuffer;
  }
  // The picker loses the focus: the section being typed is finished and
  // the record takes the value.
  void Exit() {
    FinishTyping();
    if (!Known) return;
    FPending.reset();
    Commit();
  }

  // The parts applied as the value: a date that does not exist or lies
  // outside the days held leaves the value.
  void ApplyParts(TParts p) {
    if (!Within(p.Y, p.M, p.D)) return;
    FValue = p;
    FEmpty = false;
  }

  // What every key that reaches the sections does first: the whole text
  // selected starts again at the first section.
  void EveryKey() {
    if (!FEmpty && FSel == TSel::All) {
      FSection = 1;
      FSel = TSel::Section;
    }
  }

  void FinishTyping() {
    if (!FTyping) return;
    FTyping = false;
    FPending.reset();
    FPendingOpen = false;
    if (FSel != TSel::Caret) {
      // Digits typed, then the selection moved off them: the section keeps
      // its day, month or hour; what a year or minute becomes is not
      // settled.
      const char k = Kind(FSection);
      if (k != 'd' && k != 'm' && k != 'h') return GiveUp();
      FSel = TSel::Section;
      return;
    }
    FSel = TSel::Section;
    TParts p = FValue;
    const int k = static_cast<int>(FTyped.size());
    auto digit = [this](int i) { return FTyped[static_cast<std::size_t>(i)] - '0'; };
    switch (Kind(FSection)) {
      case 'y':
        if (k == 1) p.Y = TwoDigitYear(digit(0));
        else if (k == 2) p.Y = TwoDigitYear(10 * digit(0) + digit(1));
        else {
          const int v = 100 * digit(0) + 10 * digit(1) + digit(2);
          if (v == 0) return;
          p.Y = v;
        }
        break;
      case 'm': p.M = digit(0) ? digit(0) : p.M; break;
      case 'd': p.D = digit(0) ? digit(0) : p.D; break;
      case 'h': p.H = digit(0); break;
      case 'n': p.N = digit(0); break;
    }
    FTyped.clear();
    ApplyParts(p);
  }

  // Whether the number v makes a section of the parts w that the picker
  // takes (a month cuts the day to its length).
  bool Valid(char k, int v, TParts& w) const {
    switch (k) {
      case 'd': return v >= 1 && v <= 31 && v <= DaysIn(w.Y, w.M) && Within(w.Y, w.M, v);
      case 'm':
        if (v < 1 || v > 12) return false;
        w.D = std::min(w.D, DaysIn(w.Y, v));
        return Within(w.Y, v, w.D);
      case 'h': return v < 24;
      case 'n': return v < 60;
      case 'y': return v != 0 && Within(v, w.M, w.D);
    }
    return false;
  }
  static void SetPart(char k, int v, TParts& w) {
    switch (k) {
      case 'y': w.Y = v; break;
      case 'm': w.M = v; break;
      case 'd': w.D = v; break;
      case 'h': w.H = v; break;
      case 'n': w.N = v; break;
    }
  }
  // A section complete: the value takes it and the next section is current.
  void Complete(const TParts& w) {
    FTyping = false;
    FTypingOpen = false;
    FTyped.clear();
    FPending.reset();
    FPendingOpen = false;
    ApplyParts(w);
    if (FSection < FSections) ++FSection;
    FSel = TSel::Section;
  }
  // The date the digits typed so far make, which a post takes while the
  // section is unfinished.
  void Pending(TParts w) {
    if (w.Y <= 99) w.Y = TwoDigitYear(w.Y);
    if (w.M != 0 && w.D != 0 && Within(w.Y, w.M, w.D)) {
      FPending = w;
    } else if (FPending) {
      // Whether an earlier date typed into this section still stands is
      // not settled.
      FPendingOpen = true;
    }
  }

  void Digit(int d) {
    const char k = Kind(FSection);
    TParts w = FValue;
    // The digits typed so far count while the caret stands after them.
    const bool typing = FTyping && FSel == TSel::Caret;
    if (k != 'y') {
      if (typing) {
        int v = 10 * (FTyped[0] - '0') + d;
        // Two digits of a day past the end of its month (31 in April) are
        // the month's last day.
        if (k == 'd' && v <= 31 && v > DaysIn(w.Y, w.M)) v = DaysIn(w.Y, w.M);
        if (!Valid(k, v, w)) return;  // refused: the first digit stays typed
        SetPart(k, v, w);
        return Complete(w);
      }
      const bool completes = k == 'd' ? d > 3 : k == 'm' ? d > 1 : k == 'h' ? d > 2 : d > 5;
      if (completes) {
        if (!Valid(k, d, w)) return;
        SetPart(k, d, w);
        return Complete(w);
      }
      FTyping = true;
      FTypingOpen = false;
      FTyped = String(1, static_cast<char>('0' + d));
      FSel = TSel::Caret;
      FPending.reset();
      FPendingOpen = false;
      SetPart(k, d, w);
      return Pending(w);
    }
    const int typed = typing ? static_cast<int>(FTyped.size()) : 0;
    if (typed == 3) {
      const int v = std::stoi(FTyped) * 10 + d;
      if (v == 0) {
        // "0000": the year the picker held when it took the focus.
        if (!FFocusValue) return GiveUp();
        w.Y = FFocusValue->Y;
        return Complete(w);
      }
      if (!Valid(k, v, w)) {
        // Refused whole: the section shows the year held, selected, and
        // the next digit begins the year afresh.
        FTyping = false;
        FTyped.clear();
        FPending.reset();
        FPendingOpen = false;
        FSel = TSel::Section;
        return;
      }
      w.Y = v;
      return Complete(w);
    }
    if (!typed) {
      FPending.reset();
      FPendingOpen = false;
    }
    FTyped = (typed ? FTyped : String()) + String(1, static_cast<char>('0' + d));
    FTyping = true;
    FTypingOpen = false;
    FSel = TSel::Caret;
    w.Y = std::stoi(FTyped);
    // Three digits are the year as typed when the section is left, but
    // read through the two-digit-year rule for a post meanwhile: which
    // stands is not settled.
    if (FTyped.size() == 3 && w.Y <= 99) FPendingOpen = true;
    Pending(w);
  }

  // Up and Down on the current section.
  void Step(int delta) {
    TParts p = FValue;
    switch (Kind(FSection)) {
      case 'd': {
        // The day wraps inside its month.
        const int len = DaysIn(p.Y, p.M);
        const long long r = DayNumber(p);
        if (delta > 0 && r + 1 > kLastDay) return;
        if (delta > 0) p.D = p.D == len ? 1 : p.D + 1;
        else p.D = p.D == 1 ? len : p.D - 1;
        if (DayNumber(p) < kFirstDay) p = FromDayNumber(kFirstDay, p);
        break;
      }
      case 'm': {
        // The month wraps inside its year.
        const int m = p.M + delta;
        const TParts moved = m > 12 ? TParts{p.Y + 1, 1, std::min(p.D, 31), p.H, p.N, p.S}
                             : m < 1 ? TParts{p.Y - 1, 12, std::min(p.D, 31), p.H, p.N, p.S}
                                     : TParts{p.Y, m, std::min(p.D, DaysIn(p.Y, m)), p.H, p.N, p.S};
        if (moved.Y > 9999) break;  // the date stays
        if (moved.Y < 1) return;
        const long long n = DayNumber(moved);
        if (n < kFirstDay) p = FromDayNumber(kFirstDay, p);
        else if (n > kLastDay) p = FromDayNumber(kLastDay, p);
        else p.M = moved.M;
        break;
      }
      case 'y': {
        const int y = p.Y + delta;
        if (y > 9999) break;  // the date stays
        TParts moved{y, p.M, std::min(p.D, DaysIn(y, p.M)), p.H, p.N, p.S};
        const long long n = DayNumber(moved);
        if (n < kFirstDay) p = FromDayNumber(kFirstDay, p);
        else if (n > kLastDay) p = FromDayNumber(kLastDay, p);
        else p = moved;
        break;
      }
      case 'h': p.H = (p.H + delta + 24) % 24; break;
      case 'n': p.N = (p.N + delta + 60) % 60; break;
    }
    ApplyParts(p);
  }
  // Home and End on the current section.
  void Jump(bool end) {
    TParts p = FValue;
    switch (Kind(FSection)) {
      case 'd':
        if (end) p.D = DaysIn(p.Y, p.M);
        else p.D = p.Y == 1899 && p.M == 12 ? 31 : 1;
        break;
      case 'm':
        if (end) p.M = 12;
        else p.M = p.Y == 1899 ? 12 : 1;
        break;
      case 'y':
        if (end) p.Y = 9999;
        else p.Y = p.M == 12 && p.D == 31 ? 1899 : 1900;
        p.D = std::min(p.D, DaysIn(p.Y, p.M));  // as a step: 29 February becomes the 28th
        break;
      case 'h': p.H = end ? 23 : 0; break;
      case 'n': p.N = end ? 59 : 0; break;
    }
    ApplyParts(p);
  }

  // A key pressed while the calendar is up.
  void KeyDown(BYTE vk, UINT mods) {
    const bool shift = mods & SIM_SHIFT, ctrl = mods & SIM_CONTROL, alt = mods & SIM_ALT;
    // Shift, and Alt without Ctrl, are keys of their own, pressed first.
    if (shift) EveryKey();
    if (alt && !ctrl) EveryKey();
    if ((vk == VK_F4 && !alt && !ctrl && !shift) || ((vk == VK_UP || vk == VK_DOWN) && alt && !ctrl && !shift))
      return DropDown();
    if (ctrl) {
      // Ctrl+A selects the whole text.
      if (vk != 'A' || shift || alt) return GiveUp();
      FSel = TSel::All;
      return;
    }
    if (alt) return GiveUp();
    if (shift && vk != VK_LEFT && vk != VK_RIGHT && vk != VK_HOME && vk != VK_END) return GiveUp();
    // Backspace is Left unless the whole text is selected.
    if (vk == VK_BACK && !(!FEmpty && FSel == TSel::All)) vk = VK_LEFT;
    // Shift+Right on the first section selects the whole text.
    if (FSection == 1 && shift && vk == VK_RIGHT) {
      if (!FEmpty) FSel = TSel::All;
      return;
    }
    // A key that enters a value into an empty picker starts it at today,
    // at the first section.
    const bool valueKey = vk == VK_BACK || vk == VK_RIGHT || vk == VK_DELETE || (vk >= '0' && vk <= '9') ||
                          (vk >= 'A' && vk <= 'Z');
    if (valueKey && FEmpty) {
      FEmpty = false;
      FValue = FToday;
      Edit();
      FSection = 1;
      FSel = TSel::Section;
    } else {
      EveryKey();
    }
    const bool editKey = vk == VK_DELETE || vk == VK_BACK || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME ||
                         vk == VK_END || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    if (editKey) {
      if (shift && (vk == VK_HOME || vk == VK_END)) {
        if (!FEmpty) FSel = TSel::All;
        return;
      }
      if (vk == VK_DELETE && FTyping) {
        // Whether a post or cancel ended the typing is not settled.
        if (FTypingOpen) GiveUp();
        return;
      }
      if (FEmpty) {
        // Up, Down, Home and End on an empty picker start from today.
        FEmpty = false;
        FValue = FToday;
      }
      Edit();
    }
    switch (vk) {
      case VK_BACK:
      case VK_DELETE:
        // Empties the picker (a date-only one too: its record then holds
        // no date, not the time alone).
        FEmpty = true;
        FSection = 1;
        FPending.reset();
        return;
      case VK_RIGHT:
        FinishTyping();
        if (FSection < FSections) ++FSection;
        FSel = TSel::Section;
        return;
      case VK_LEFT:
        FinishTyping();
        FSection = std::max(1, FSection - 1);
        FSel = TSel::Section;
        return;
      case VK_UP:
      case VK_DOWN:
      case VK_HOME:
      case VK_END:
        FinishTyping();
        if (!Known) return;
        if (vk == VK_UP || vk == VK_DOWN) Step(vk == VK_UP ? 1 : -1);
        else Jump(vk == VK_END);
        FPending.reset();
        FSel = TSel::Section;
        return;
      case VK_F2:
        FSel = TSel::Section;
        return;
      default:
        if (vk >= '0' && vk <= '9') return Digit(vk - '0');
        // A letter on a numbered section changes nothing; while digits are
        // being typed, whether it drops the date they make is not settled.
        if (vk >= 'A' && vk <= 'Z') {
          if (FTyping && FPending) GiveUp();
          return;
        }
        return GiveUp();
    }
  }

  void Escape() {
    EveryKey();
    // Back to the record's value, the first section current.
    FTyping = false;
    FTyped.clear();
    FPending.reset();
    FPendingOpen = false;
    Load();
  }

  void Paste(const String& text, bool shiftInsert) {
    FinishTyping();
    if (!Known) return;
    // Shift+Insert: Shift is a key the sections see first.
    if (shiftInsert) EveryKey();
    TParts p;
    if (ReadPasted(text, p)) {
      FValue = p;
      FEmpty = false;
    } else if (HasDigit(text)) {
      return GiveUp();  // which other texts read as a date is the reader's own
    }
    // A text without a digit holds no date: the value stays.
    Edit();
    if (!FEmpty) FSel = TSel::Section;
  }
  static bool HasDigit(const String& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // ASCII digits, and the full-width ones (EF BC 90 to 99).
      if (c >= '0' && c <= '9') return true;
      if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBC &&
          static_cast<unsigned char>(text[i + 2]) >= 0x90 && static_cast<unsigned char>(text[i + 2]) <= 0x99)
        return true;
    }
    return false;
  }

  void Post() {
    if (FEditingUnknown) return GiveUp();
    if (!FEditing) return;
    const bool typing = FTyping;
    if (typing) {
      if (FPendingOpen) return GiveUp();
      if (FPending) FValue = *FPending, FEmpty = false;
    }
    FPending.reset();
    FPendingOpen = false;
    FTypingOpen = typing;
    FBuffer = Written();
    FRow = FBuffer;
    FEditing = false;
    // The record reloaded, the whole text selected (a section still being
    // typed keeps its flag, but no digits under the caret).
    Load();
    if (FFailure.empty()) FFailure = RowFault("at the post");
    const String shown = FControl->Text();
    if (FFailure.empty() && shown != Text(FRow, FDateOnly))
      FFailure = "keys asked for \"" + Text(FRow, FDateOnly) + "\" but the picker shows \"" + shown + "\" once posted";
  }

  void Cancel() {
    if (FEditingUnknown) return GiveUp();
    if (!FEditing) return;
    FBuffer = FRow;
    FEditing = false;
    FTypingOpen = FTyping;
    FPending.reset();
    FPendingOpen = false;
    Load();
  }

  // The calendar.
  void DropDown() {
    FDropTyping = FTyping;
    FDropEmpty = FEmpty;
    FDropValue = FValue;
    FinishTyping();
    if (!Known) return;
    if (FEmpty) {
      // An empty picker opens on today; whether the record is edited
      // before a date is taken is not settled.
      FEmpty = false;
      FValue = FToday;
      if (!FEditing) FEditingUnknown = true;
    }
    FDropped = true;
  }
  void Close(bool accept) {
    FDropped = false;
    FSel = TSel::All;
    if (accept) {
      // A date other than the record's is taken.
      if (Text(FValue, FDateOnly) != Text(FBuffer, FDateOnly)) Edit();
      return;
    }
    if (FDropTyping) return GiveUp();  // the digits typed before it opened: not settled
    FValue = FDropValue;
    FEmpty = FDropEmpty;
  }
  void Dropped(const TPickerStep& s) {
    switch (s.What) {
      case TPickerStep::Key: {
        if (s.Mods == 0 && (s.Vk == VK_F4)) return Close(true);
        if (s.Mods == SIM_ALT && (s.Vk == VK_DOWN || s.Vk == VK_UP)) return Close(true);
        if (s.Mods == SIM_CONTROL && s.Vk == 'A') {
          // The calendar takes no Ctrl+A; the record may go into edit.
          if (!FEditing) FEditingUnknown = true;
          return;
        }
        // The calendar has no multiple selection: Shift leaves the arrows
        // as they are.
        if (s.Mods != 0 && s.Mods != SIM_SHIFT) return GiveUp();
        if (s.Vk == VK_HOME || s.Vk == VK_END || s.Vk == VK_BACK || s.Vk == VK_DELETE || s.Vk == VK_F2)
          return GiveUp();  // what the calendar makes of these is its own
        int move = 0;
        if (s.Vk == VK_LEFT) move = -1;
        else if (s.Vk == VK_RIGHT) move = 1;
        else if (s.Vk == VK_UP) move = -7;
        else if (s.Vk == VK_DOWN) move = 7;
        else return GiveUp();
        // The calendar's day moves within the days held; the picker takes
        // it with its time.
        const long long n = DayNumber(FValue) + move;
        if (n >= kFirstDay && n <= kLastDay) {
          FValue = FromDayNumber(n, FValue);
          Edit();
        } else if (!FEditing) {
          FEditingUnknown = true;
        }
        return;
      }
      case TPickerStep::Keys:
        // Digits and letters go to the calendar, which takes none; the
        // record may go into edit meanwhile.
        if (!FEditing) FEditingUnknown = true;
        return;
      case TPickerStep::Enter: return Close(true);
      case TPickerStep::Escape: return Close(false);
      case TPickerStep::Chars: return;  // characters are refused
      case TPickerStep::LeaveAndBack:
        Close(true);
        return Apply(s);
      default: GiveUp(); return;
    }
  }

  const bool FDateOnly;
  const int FSections;
  const int FRecord;
  std::function<TDataSet*(const String&)> FOpen;
  TWinControl* FControl;
  TParts FToday;
  // The row as posted, the record being edited, the picker's value.
  std::optional<TParts> FRow, FBuffer;
  bool FEmpty = true;
  TParts FValue;
  std::optional<TParts> FFocusValue;
  int FSection = 1;
  TSel FSel = TSel::All;
  // Digits typed into the current section, not yet complete.
  bool FTyping = false, FTypingOpen = false;
  String FTyped;
  std::optional<TParts> FPending;
  bool FPendingOpen = false;
  // The record is being edited (unknown: it may be).
  bool FEditing = false, FEditingUnknown = false;
  bool FDropped = false, FDropTyping = false, FDropEmpty = false;
  TParts FDropValue;
  String FFailure;
};

}  // namespace

bool IsDatePickerControl(const char* Name) { return String(Name).find("wwDBDateTimePicker") != String::npos; }

std::unique_ptr<TDatePickerModel> MakeDatePickerModel(const char* Name, bool Fixed, int Record,
                                                      std::function<TDataSet*(const String&)> Open,
                                                      TWinControl* Control) {
  if (Fixed || !IsDatePickerControl(Name)) return nullptr;
  const bool dateOnly = String(Name).find("DateOnly") != String::npos;
  return std::make_unique<TModel>(dateOnly, Record, std::move(Open), Control);
}
