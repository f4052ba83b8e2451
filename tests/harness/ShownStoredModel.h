// The shown-equals-stored harness's model of what the keys asked for: the
// steps a sequence is made of, the plain editing model a typed control
// follows, and the texts a field's stored value must show (money, numbers,
// dates, flags, rich text), each worked out by the harness itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cctype>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "../pos/IdleScript.h"
#include "HarnessSupport.h"
#include "HarnessText.h"
#include "ShownStored.h"
#include "ShownStoredDatePicker.h"
#include "gridA/GridATestSupport.h"
#include "rtl/DateUtils.h"
#include "rtl/Gbk.h"
#include "rtl/Utf8.h"
#include "rtl/SysUtils.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "Wwdbcomb.h"
#include "Wwdbgrid.h"
#include "wwDateTimePicker.h"
#include "wwdbedit.h"
#include "wwDBLookupList.h"
#include "wwdblook.h"
#include "wwrcdvw.h"
#include "wwriched.h"


namespace shown_stored {

enum class TAct { Type, Key, Paste, Escape, LeaveAndBack, NavPost, NavCancel, PostInPlace, Enter, ClickItem };

struct TStep {
  TAct Act;
  String Text;  // typed or pasted
  BYTE Vk = 0;  // a key (or the item clicked)
  UINT Mods = 0;
  bool ByKeys = false;  // typed by key presses (digits and small letters), not as committed text
  const char* Cell = nullptr;  // a grid's column typed into (its field's name)
};

// --- the editing model -----------------------------------------------------

inline std::vector<String> CodePoints(const String& s) {
  std::vector<String> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A line break is one place for the caret, as the keys move over it.
    const std::size_t n = s.compare(i, 2, "\r\n") == 0 ? 2 : c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// A plain edit's text with its caret and selection, as a user expects them
// to change; Known goes false after anything it does not model.
struct TEditModel {
  bool Known = false;
  std::vector<String> Text;
  int Caret = 0, Anchor = 0;

  String Started;  // the text the control showed for the field when the model started
  bool Changed = false;

  void Start(const String& shown) {
    Known = true;
    Started = shown;
    Changed = false;
    Text = CodePoints(shown);
    Caret = Anchor = static_cast<int>(Text.size());
  }
  static bool Break(const String& c) { return c == "\r\n" || c == "\r" || c == "\n"; }
  // Home and End keep to the caret's line.
  int LineStart() const {
    int i = Caret;
    while (i > 0 && !Break(Text[static_cast<std::size_t>(i - 1)])) --i;
    return i;
  }
  int LineEnd() const {
    int i = Caret;
    while (i < static_cast<int>(Text.size()) && !Break(Text[static_cast<std::size_t>(i)])) ++i;
    return i;
  }
  // Typed back to the text the control showed itself.
  bool Unchanged() const { return Known && Changed && Joined() == Started; }
  String Joined() const {
    String s;
    for (const String& c : Text) s += c;
    return s;
  }
  void Replace(const String& with) {
    Changed = true;
    const int a = std::min(Caret, Anchor), b = std::max(Caret, Anchor);
    Text.erase(Text.begin() + a, Text.begin() + b);
    const std::vector<String> in = CodePoints(with);
    Text.insert(Text.begin() + a, in.begin(), in.end());
    Caret = Anchor = a + static_cast<int>(in.size());
    // A control that keeps its text to the field's size cuts what goes
    // past it; texts up to the field's size otherwise (a control's own
    // limit is not modelled).
    if (CutsAtLimit && static_cast<int>(Text.size()) > Limit) {
      const int past = static_cast<int>(Text.size()) - Limit;
      Text.erase(Text.begin() + Caret - past, Text.begin() + Caret);
      Caret = Anchor = Caret - past;
    }
    // Past the field's size a text is followed on: the field refuses it
    // when it is stored, or stores the whole of it. A number past its
    // digits is not followed.
    if (static_cast<int>(Text.size()) > Limit && !FollowsPastLimit) Known = false;
  }
  bool FollowsPastLimit = false;
  bool CutsAtLimit = false;
  // Typed or pasted text, through the control's filter of characters when
  // it has one: a refused key changes nothing, a refused paste is refused
  // in whole.
  std::function<int(const String&, int, const String&, String&)> Filter;
  // A combo's items, in order (empty: not a combo).
  std::vector<String> Items;
  // The combo selects its text on Up and Down only when the item changed.
  bool StepSelectsOnlyWhenMoved = false;
  // Up and Down step from the item the text shows; a text that is no item
  // leaves the step to the list's own choice, which is not modelled.
  // The lines the control shows its text on, where it shows them on more
  // than one (a memo wraps long lines): the first place of each and the
  // place its End goes to, as the control lays out the text it holds for
  // its width. Home, End and the arrows up and down keep to those lines;
  // the layout is the control's, where the caret goes on it the model's.
  std::function<bool(std::vector<int>&, std::vector<int>&)> ScreenLines;
  // End on a line wrapped at a blank stops before that blank (a rich edit).
  bool EndBeforeWrapBlank = false;
  // The place of screen line `line` nearest below or above the place
  // `place` on the screen (-1 when the control answers none).
  std::function<int(int, int)> PlaceOnLine;
  // What Up and Down do, besides choosing in a combo's closed list.
  enum class TUpDown {
    NotModelled,
    LikeLeftRight,  // a one-line edit: one place back or on, a selection collapsing to its start or end
    Lines,          // the line above or below; from the first or last line the caret stays
    TextEnds,       // on a rich edit's one line: the text's start or end
  };
  TUpDown UpDown = TUpDown::NotModelled;
  // What Enter does: nothing (a one-line edit), or a line break (a memo).
  enum class TEnter { NotModelled, Nothing, Break };
  TEnter Enter = TEnter::NotModelled;
  // A memo: pastes keep their tabs and line breaks.
  bool MultiLine = false;
  // The longest text modelled: the field's size for a text.
  int Limit = 16;
  bool PastesAnyText = false;
  void Type(const String& with, bool paste) {
    if (!Filter) return Replace(with);
    TEditModel after = *this;
    for (const String& ch : CodePoints(with)) {
      const int a = std::min(after.Caret, after.Anchor), b = std::max(after.Caret, after.Anchor);
      String rest;
      for (int i = 0; i < static_cast<int>(after.Text.size()); ++i)
        if (i < a || i >= b) rest += after.Text[static_cast<std::size_t>(i)];
      String before;
      for (int i = 0; i < a; ++i) before += after.Text[static_cast<std::size_t>(i)];
      String insert;
      const int taken = Filter(rest, static_cast<int>(before.size()), ch, insert);
      if (taken < 0) {
        Known = false;
        return;
      }
      if (taken == 0 && paste) {
        // A paste the control takes as text, to refuse it when left.
        if (PastesAnyText) Known = false;
        return;
      }
      if (taken == 1) after.Replace(insert);
      if (!after.Known) {
        Known = false;
        return;
      }
    }
    Text = after.Text;
    Caret = after.Caret;
    Anchor = after.Anchor;
    Changed = true;
  }
  // The line the caret stands on: its index, first place and End's place,
  // among `Lines` lines; false when the control answers no layout.
  bool CaretLine(int& line, int& start, int& end, int& lines) const {
    const int len = static_cast<int>(Text.size());
    if (!ScreenLines) {
      line = 0;
      lines = 1;
      start = LineStart();
      end = LineEnd();
      return true;
    }
    std::vector<int> starts, ends;
    if (!ScreenLines(starts, ends) || starts.empty() || starts.size() != ends.size()) return false;
    // The last line that starts at or before the caret: a caret at the end
    // of a wrapped line stands at the start of the next.
    line = 0;
    while (line + 1 < static_cast<int>(starts.size()) && starts[static_cast<std::size_t>(line + 1)] <= Caret) ++line;
    lines = static_cast<int>(starts.size());
    start = std::clamp(starts[static_cast<std::size_t>(line)], 0, len);
    end = std::clamp(ends[static_cast<std::size_t>(line)], start, len);
    if (EndBeforeWrapBlank && line + 1 < lines && end == starts[static_cast<std::size_t>(line + 1)] && end > start &&
        Text[static_cast<std::size_t>(end - 1)] == " ")
      --end;
    return true;
  }
  // The first place of line `line`.
  int LineStartOf(int line) const {
    std::vector<int> starts, ends;
    if (!ScreenLines || !ScreenLines(starts, ends) || line >= static_cast<int>(starts.size())) return -1;
    return std::clamp(starts[static_cast<std::size_t>(line)], 0, static_cast<int>(Text.size()));
  }
  // Where Up or Down takes the caret; -1 when not modelled.
  int UpDownTo(bool up, bool shift) const {
    const int len = static_cast<int>(Text.size());
    const bool sel = Caret != Anchor;
    switch (UpDown) {
      case TUpDown::LikeLeftRight:
        if (!shift && sel) return up ? std::min(Caret, Anchor) : std::max(Caret, Anchor);
        return std::clamp(Caret + (up ? -1 : 1), 0, len);
      case TUpDown::TextEnds: {
        int line = 0, start = 0, end = 0, lines = 0;
        if (!CaretLine(line, start, end, lines) || lines != 1) return -1;
        return up ? 0 : len;
      }
      case TUpDown::Lines: {
        int line = 0, start = 0, end = 0, lines = 0;
        if (!CaretLine(line, start, end, lines)) return -1;
        const int target = std::clamp(line + (up ? -1 : 1), 0, lines - 1);
        // From the line's start to the start of the line above or below.
        if (Caret == start) return target == line ? Caret : LineStartOf(target);
        // Past the first or the last line the caret keeps its place (where
        // no character of no width stands at it, which the caret's place
        // on the screen cannot tell from the next).
        if (target == line && (Caret >= len || Text[static_cast<std::size_t>(Caret)] != "\xE2\x80\x8B")) return Caret;
        // Elsewhere to the place of the line above or below that stands
        // under (or over) the caret on the screen.
        return PlaceOnLine ? PlaceOnLine(Caret, target) : -1;
      }
      case TUpDown::NotModelled: return -1;
    }
    return -1;
  }
  void Apply(const TStep& s) {
    if (!Known) return;
    const int len = static_cast<int>(Text.size());
    const bool sel = Caret != Anchor;
    switch (s.Act) {
      case TAct::Type: Type(s.Text, false); return;
      case TAct::Paste:
        // A memo takes tabs and line breaks as they come; what a one-line
        // edit makes of them is not modelled.
        if ((!MultiLine && s.Text.find_first_of("\t\r\n") != String::npos) || s.Text.empty()) Known = false;
        else Type(s.Text, true);
        return;
      case TAct::Enter:
        if (Enter == TEnter::Nothing) return;
        if (Enter == TEnter::Break) Replace("\r\n");
        else Known = false;
        return;
      case TAct::Key: {
        if (s.Vk == 'A' && s.Mods == SIM_CONTROL) {
          Anchor = 0;
          Caret = len;
          return;
        }
        const bool shift = s.Mods == SIM_SHIFT;
        if (s.Mods != 0 && !shift) {
          Known = false;
          return;
        }
        int to = Caret;  // where the caret goes
        switch (s.Vk) {
          case VK_BACK:
          case VK_DELETE:
            if (shift) {
              Known = false;
              return;
            }
            Changed = true;
            if (sel) Replace("");
            else if (s.Vk == VK_BACK && Caret > 0) {
              // A line break goes whole, as one place.
              Text.erase(Text.begin() + Caret - 1);
              Anchor = --Caret;
            } else if (s.Vk == VK_DELETE && Caret < len) {
              Text.erase(Text.begin() + Caret);
            }
            return;
          case VK_HOME:
          case VK_END: {
            int line = 0, start = 0, end = 0, lines = 0;
            if (!CaretLine(line, start, end, lines)) {
              Known = false;
              return;
            }
            to = s.Vk == VK_HOME ? start : end;
            break;
          }
          case VK_LEFT:
            // A selection collapses to its start; a line break is one place.
            to = !shift && sel ? std::min(Caret, Anchor) : std::max(0, Caret - 1);
            break;
          case VK_RIGHT:
            to = !shift && sel ? std::max(Caret, Anchor) : std::min(len, Caret + 1);
            break;
          case VK_UP:
          case VK_DOWN: {
            if (!Items.empty()) {
              if (shift) {
                Known = false;
                return;
              }
              // A combo's closed list: the item before or after the one
              // chosen is chosen, the whole of it selected.
              const auto at = std::find(Items.begin(), Items.end(), Joined());
              if (at == Items.end()) {
                Known = false;
                return;
              }
              const int from = static_cast<int>(at - Items.begin());
              const int i = std::clamp(from + (s.Vk == VK_DOWN ? 1 : -1), 0, static_cast<int>(Items.size()) - 1);
              // Past the first or the last item a combo that selects only
              // when it steps leaves text and caret as they were.
              if (i == from && StepSelectsOnlyWhenMoved) return;
              Changed = true;
              Text = CodePoints(Items[static_cast<std::size_t>(i)]);
              Anchor = 0;
              Caret = static_cast<int>(Text.size());
              return;
            }
            to = UpDownTo(s.Vk == VK_UP, shift);
            if (to < 0) {
              Known = false;
              return;
            }
            break;
          }
          default: Known = false; return;
        }
        Caret = to;
        if (!shift) Anchor = to;
        return;
      }
      default: Known = false; return;
    }
  }
};

// Closes what a key opened as a modal window (a grid's memo editor on F2,
// say) once its loop waits with nothing typed: Escape, and at last a
// cancel, so that the sequence goes on.

// What a date field shows of its stored value in `Format`, written by the
// harness from the value taken apart by the harness (a stored text that is
// no date shows as it is); a format the harness does not write names itself,
// so that it never matches what is shown.
String StoredDateText(TField* f, const String& Format);

std::vector<TShownControl>& Controls();

String StripLineEnds(String s);

// The plain text of a rich edit's stored document without the mark that
// closes its last paragraph (every document ends one): line ends and all
// otherwise, as typed.
String WithoutClosingParagraph(String s);

// A number in plain decimal notation ("12", "-3.25", ".5", "5."), as the
// harness reads it: digits and their scale.
bool ReadDecimal(const String& text, long long& digits, int& scale);

bool ReadDecimal(const String& text, double& value);

// A decimal number (digits at a scale) to `decimals` places, half a unit
// of the last place rounding away from zero, written with the digits of its
// whole part grouped by thousands when `grouped`: the harness's own
// writing of a number, never the product's formatter.
String FixedDecimal(long long digits, int scale, int decimals, bool grouped);

// A money value (ten-thousandths of a yuan) as a money field shows it,
// worked out from the value and the display format: with none, the
// regional currency format (the currency sign where the regional settings
// put it, thousands grouped, the currency's decimals); with a format of a
// prefix, "0", "#0" or "#,##0", a point and zeros, and a suffix, that
// prefix, the decimals and the suffix, a minus sign in front. Half a fen
// (half a unit of the last place shown) rounds away from zero. Nothing
// when the format is none of these or the value has more digits than a
// float shows (15).
std::optional<String> MoneyText(long long raw, const String& format);

// A number of ten-thousandths as it is written with no format: its four
// decimals less the trailing zeros (and the point with none left).
String PlainMoney(long long raw);

// A float as a float field shows it, its fifteen digits (or as many as
// `Digits`), by the harness.
String FloatText(double v, int Digits = 15);

// What a field shows for the value the row stores, worked out by the
// harness from that value and the field's display format: money, whole
// numbers, floats as a float shows its fifteen digits; dates and times in
// the field's display format, or the regional short date (and long time, a
// field of dates and times) where it has none; a flag in the field's two
// words, or the program's, or "True" and "False"; a memo's marker. Nothing
// for a number the harness does not write (a float past fifteen digits or
// one written with an exponent, a number with a display format of its own).
std::optional<String> ExpectedFieldText(TField* f);
// What a focused edit shows of a money field in its currency form (marked
// as money, no display or edit format): the number to the currency's
// decimals, no sign of the currency, no grouping (half a unit of the last
// place away from zero). Nothing for any other field, whose focused edit
// shows what ExpectedFieldText or the plain number gives.
std::optional<String> CurrencyEditText(TField* f);

// A stored date and time taken apart by the harness, to the second.
harness::TDateParts StoredParts(TField* f);

// Such parts as the messages quote them.
String PartsText(const harness::TDateParts& p);

// A stored value as the harness writes it to tell one from another (not as
// any control shows it): "null", the text, the whole number, money to its
// last digit, a float to seventeen digits, a flag as true or false, a date
// and time (to the millisecond where it has one).
String StoredValueText(TField* f);

// Whether a grid's sequence only types into one cell (and takes back
// characters), or opens one by F2 and types or pastes into it.
bool IsCellSequence(const TShownControl& c, const std::vector<TStep>& steps);

// Whether such a sequence ends with Escape, which takes the typing back.
bool CellEscaped(const std::vector<TStep>& steps);

// The column such a sequence types into.
String CellColumn(const std::vector<TStep>& steps);

// The text a cell holds after such a sequence, the cell having held `Held`.
String CellText(const std::vector<TStep>& steps, const String& Held = String());
// Whether a cell sequence opens the cell's editor by F2 first.
bool OpensCell(const std::vector<TStep>& steps);

// The lines an edit window shows its text on, for its width: the place
// each starts at and the place its End goes to.
bool EditScreenLines(HWND Edit, const String& Text, std::vector<int>& Starts, std::vector<int>& Ends);

// The place of an edit window's line `Line` at the screen column of the
// place `Place`, as the window answers where a point of the screen falls;
// -1 when it answers none.
int EditPlaceOnLine(HWND Edit, const String& Text, int Place, int Line);

// The same of a rich edit, whose places are its characters (a paragraph's
// end one).
bool RichScreenLines(HWND Edit, std::vector<int>& Starts, std::vector<int>& Ends);

// A data-aware edit of a number field.
bool IsNumberField(const TShownControl& c);

// A data-aware edit of a date field (of dates and times, or of dates
// only), typed as text.
bool IsDateEdit(const TShownControl& c);

// A date typed as "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss",
// as the harness reads it, of a day and time that exist: false for any other
// text.
bool ReadDate(const String& text, harness::TDateParts& value);

// Whether a step may store the record before the control is left.
bool StoresOnTheWay(const std::vector<TStep>& steps);

// The plain text of rich text as a row stores it, read by the harness
// itself: the header's groups (fonts, colours, starred destinations)
// skipped, \par a line break, \tab a tab, \'xx the bytes of code page 936,
// \uN a character (its stand-in after it skipped), escaped braces and
// backslashes as themselves.
// A stored text the reader cannot read (an escape cut short, a number
// out of range, braces that do not close) is named in `Malformed`, with
// the byte it is at; what was read up to there is answered.
String RichPlainText(const std::string& Rtf, String* Malformed);

}  // namespace shown_stored
