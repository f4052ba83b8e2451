// Every data-aware control of the platform, of grid family A, of grid family
// B and of the skinned library, bound to a small table of the field types it
// serves (text, integer, money, float, date-time, memo, flag; a record with
// values, one of nulls, one of empty texts; the field sometimes read-only),
// gets seeded random sequences of what a user does: characters (ASCII,
// Chinese, full-width digits, signs and separators), Backspace, Delete,
// Home/End, Shift selections, select-all then typing, pastes of random and
// hostile texts through Ctrl+V and Shift+Insert, Escape, leaving and coming
// back, F2/F4/Alt+Down where the control has a list or calendar, the
// navigator's Post and Cancel, and the dataset posting while the control
// still has the focus. Everything goes through the injected input, the path
// real keys take. After each sequence the control is left, and:
//  - what it shows is the row's value as stored, written by the harness
//    itself from that value and the field's display format, never by the
//    program's formatter (money rounded half a fen away from zero, whole
//    numbers, floats; dates and times taken apart by the harness and written
//    in the field's format letters, the 24-hour clock, leading zeros and
//    all; flags in the field's two words; a memo's marker), or it refused
//    with its message, and Escape brought the field's value back; focused, a
//    number field shows the number as typed, or in its display format where
//    it has no edit format; a date typed is the date stored, both read by
//    the harness;
//  - texts and memos are followed to their end, past the field's size (a
//    refusal, or the whole text stored); a rich text the harness's reader
//    cannot read is a finding;
//  - text typed into a free-text control is what it shows once left;
//  - a field that cannot change is unchanged and no box appeared;
//  - nothing raised past the control.
// A failing sequence is shortened to the fewest steps that still fail, and
// printed with its seed and number so that it can be run again alone. Each
// rule has a case of its own (ShownStoredRules) that puts the fault it
// exists for into the stored row and expects it named; the harness's
// writing of money (ShownStoredMoney) and of dates, times and flags
// (ShownStoredTexts) is checked against texts written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// What a date field shows of its stored value in `Format`, written by the
// harness from the value taken apart by the harness (a stored text that is
// no date shows as it is); a format the harness does not write names itself,
// so that it never matches what is shown.
String StoredDateText(TField* f, const String& Format) {
  if (!f || f->IsNull()) return String();
  if (auto* date = dynamic_cast<TDateTimeField*>(f))
    if (const String* text = date->StoredText()) return *text;
  const std::optional<String> text = harness::DateText(Format, harness::DateParts(f->AsDateTime().Val));
  return text ? *text : "(a display format the harness does not write: " + Format + ")";
}

}  // namespace

String DateOnlyText(TWinControl*, TField* Stored) { return StoredDateText(Stored, FormatSettings.ShortDateFormat); }

namespace {

using harness::TPick;

constexpr std::uint32_t kSuiteSeed = 20261214;
constexpr int kSuiteCount = 200;

void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

// --- steps -----------------------------------------------------------------

enum class TAct { Type, Key, Paste, Escape, LeaveAndBack, NavPost, NavCancel, PostInPlace, Enter, ClickItem };

struct TStep {
  TAct Act;
  String Text;  // typed or pasted
  BYTE Vk = 0;  // a key (or the item clicked)
  UINT Mods = 0;
  bool ByKeys = false;  // typed by key presses (digits and small letters), not as committed text
  const char* Cell = nullptr;  // a grid's column typed into (its field's name)
};

String Quoted(const String& s) {
  String out = "\"";
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else out += static_cast<char>(c);
  }
  if (out.size() > 60) {
    // Cut at a character's start, never inside an escape.
    std::size_t cut = 50;
    while (cut > 1 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    while (cut > 1 && out[cut - 1] == '\\') --cut;
    out = out.substr(0, cut) + "...(" + IntToStr(static_cast<int>(s.size())) + " bytes)";
  }
  return out + "\"";
}

String KeyName(BYTE vk, UINT mods) {
  String n;
  if (mods & SIM_CONTROL) n += "Ctrl+";
  if (mods & SIM_ALT) n += "Alt+";
  if (mods & SIM_SHIFT) n += "Shift+";
  switch (vk) {
    case VK_BACK: return n + "Backspace";
    case VK_DELETE: return n + "Delete";
    case VK_HOME: return n + "Home";
    case VK_END: return n + "End";
    case VK_LEFT: return n + "Left";
    case VK_RIGHT: return n + "Right";
    case VK_UP: return n + "Up";
    case VK_DOWN: return n + "Down";
    case VK_F2: return n + "F2";
    case VK_F4: return n + "F4";
    case VK_SPACE: return n + "Space";
    case VK_INSERT: return n + "Insert";
    case 'A': return n + "A";
    default: return n + "key " + IntToStr(vk);
  }
}

String Describe(const TStep& s) {
  switch (s.Act) {
    case TAct::Type: return (s.ByKeys ? "keys " : "type ") + Quoted(s.Text) + (s.Cell ? String(" into ") + s.Cell : String());
    case TAct::Key: return KeyName(s.Vk, s.Mods);
    case TAct::Paste: return String(s.Mods & SIM_SHIFT ? "Shift+Insert" : "Ctrl+V") + " of " + Quoted(s.Text);
    case TAct::Escape: return "Escape";
    case TAct::LeaveAndBack: return "Tab away, click back";
    case TAct::NavPost: return "navigator Post";
    case TAct::NavCancel: return "navigator Cancel";
    case TAct::PostInPlace: return "dataset posts with the focus in the control";
    case TAct::Enter: return "Enter";
    case TAct::ClickItem: return "click on item " + IntToStr(s.Vk);
  }
  return "?";
}

String Describe(const std::vector<TStep>& steps) {
  String out;
  for (const TStep& s : steps) out += (out.empty() ? "" : ", ") + Describe(s);
  return out.empty() ? String("(nothing typed)") : out;
}

// --- what is typed ---------------------------------------------------------

const std::vector<String> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "2024", "07", "31"};
const std::vector<String> kNumberParts = {".5", "-3", "5-", "-", ".", "0.5", "+1", "1,000", "3.25", "0.75", "12.34", "7.05"};
const std::vector<String> kDates = {"2024-02-29", "2023-12-31 23:59", "2025-01-01", "2024-03-15 08:30:00",
                                    "2026-07-04 12:05", "1999-11-30"};
const std::vector<String> kSigns = {"-", "+", ".", ",", "/", ":", " ", "e", "E", "$", "%"};
const std::vector<String> kAscii = {"a", "Z", "x", "ab", "Q9", "'", "\"", ";", "\\"};
const std::vector<String> kChinese = {"少", "辣", "少辣", "宫保", "汉堡包", "元", "年"};
const std::vector<String> kWide = {"１", "２", "９", "１２", "．", "－", "＋", "，"};
const std::vector<String> kOther = {"😀", "é", "ß", "\xE2\x80\x8B"};
// Lines longer than a memo is wide, which it wraps at their blanks (or
// cuts, a word longer than the memo).
const std::vector<String> kLongLines = {"cola with ice and lemon, no straw please",
                                        "宫保鸡丁 汉堡包 少辣 宫保鸡丁 汉堡包 少辣",
                                        "a b c d e f g h i j k l m n o p q r s t u v w x y z",
                                        "twentyfourcharacterwordsx and more"};
const std::vector<String> kPastes = {"12.5", "-3", ".5", "5-", "2024-02-29", "2024-13-45", "2024-03-15 23:59",
                                     "0001-01-01", "12:30", "abc", "汉字", "１２．５", "1e999", "-0", "  7  ",
                                     "'; drop table Items;--", "a\tb", "line\r\nline", "", "¥12.50", "99999999999",
                                     String(300, 'x'), "宫保鸡丁宫保鸡丁宫保鸡丁", "Cola", "Juice", "TRUE"};

String TypedText(TPick& pick, TValueKind kind) {
  const int r = pick.Below(100);
  switch (kind) {
    case TValueKind::Number:
      if (r < 50) return pick.One(kDigits);
      if (r < 65) return pick.One(kNumberParts);
      if (r < 80) return pick.One(kSigns);
      if (r < 90) return pick.One(kWide);
      return r < 95 ? pick.One(kAscii) : pick.One(kChinese);
    case TValueKind::Date:
      if (r < 75) return pick.One(kDigits).substr(0, 1);
      if (r < 88) return pick.One(kSigns);
      return r < 94 ? pick.One(kWide) : pick.One(kAscii);
    case TValueKind::Bool:
      return r < 60 ? String(" ") : pick.One(kAscii);
    case TValueKind::Memo:
      if (r < 10) return pick.One(kLongLines);
      [[fallthrough]];
    default:
      if (r < 30) return pick.One(kAscii);
      if (r < 60) return pick.One(kChinese);
      if (r < 72) return pick.One(kDigits);
      if (r < 82) return pick.One(kWide);
      if (r < 92) return pick.One(kSigns);
      return pick.One(kOther);
  }
}

// A lookup of the list of names.
bool IsLookup(const TShownControl& c) {
  return c.Kind == TValueKind::List && String(c.Name).find("Lookup") != String::npos;
}
// A lookup that is a list of its own (a grid of the names): it is made
// high enough to show them, and nothing drops down from it.
bool IsLookupList(const TShownControl& c) {
  const String name = c.Name;
  return name.find("LookupGrid") != String::npos || name.find("LookupList") != String::npos;
}
// The names of the lookup list, in its order.
const std::vector<String> kLookupNames = {"Cola", "Juice", "Tea"};
// The name the arrow keys choose in a lookup from the name `From`, in its
// list opened by F4 and taken by Enter, or (`ClosedMoves`) with the list
// closed: false when the sequence has other steps, starts from no name, or
// the closed list does not move.
bool LookupChoice(std::vector<TStep> steps, const String& From, bool ClosedMoves, String& Chosen) {
  auto at = std::find(kLookupNames.begin(), kLookupNames.end(), From);
  const bool open = steps.size() >= 2 && steps.front().Act == TAct::Key && steps.front().Vk == VK_F4 &&
                    steps.back().Act == TAct::Enter;
  if (open) steps = std::vector<TStep>(steps.begin() + 1, steps.end() - 1);
  // The beginning of a name typed: the first name it begins, in any case.
  if (steps.size() == 1 && steps[0].Act == TAct::Type && (open || ClosedMoves)) {
    auto lower = [](String t) {
      for (char& ch : t)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      return t;
    };
    const String typed = lower(steps[0].Text);
    for (const String& name : kLookupNames)
      if (lower(name).rfind(typed, 0) == 0) {
        Chosen = name;
        return true;
      }
    return false;
  }
  if (at == kLookupNames.end() || steps.empty() || (!open && !ClosedMoves)) return false;
  int i = static_cast<int>(at - kLookupNames.begin());
  for (const TStep& s : steps) {
    if (s.Act != TAct::Key || s.Mods != 0 || (s.Vk != VK_UP && s.Vk != VK_DOWN)) return false;
    i = std::clamp(i + (s.Vk == VK_DOWN ? 1 : -1), 0, static_cast<int>(kLookupNames.size()) - 1);
  }
  Chosen = kLookupNames[static_cast<std::size_t>(i)];
  return true;
}

String CellText(const std::vector<TStep>& steps);

std::vector<TStep> MakeSequence(TPick& pick, const TShownControl& c) {
  std::vector<TStep> steps;
  const int n = 1 + pick.Below(12);
  const bool grid = c.Kind == TValueKind::Grid;
  const bool bound = grid || c.Field[0];
  if (grid && pick.Chance(40)) {
    // Typing into one cell, a character taken back now and then: of the
    // text column, a number column (a number with at most one point) or a
    // date column (a whole date, its last digit typed again).
    const int column = pick.Below(100);
    const char* cell = column < 40 ? "Name" : column < 55 ? "Qty" : column < 68 ? "Price" : column < 76 ? "Rate"
                     : column < 90 ? "Born" : "Day";
    const String kind = cell;
    if (kind == "Born" || kind == "Day") {
      steps.push_back({TAct::Type, pick.One(kDates), 0, 0, false, cell});
      if (pick.Chance(40)) {
        steps.push_back({TAct::Key, "", VK_BACK, 0, false, cell});
        steps.push_back({TAct::Type, pick.One(kDigits).substr(0, 1), 0, 0, pick.Chance(60), cell});
      }
      return steps;
    }
    static const std::vector<String> kCellNumbers = {"12", "7", "2024", "0.5", "3.25", "0.75", "7.05", "12.34"};
    bool point = false;
    for (int i = 0; i < n; ++i) {
      TStep s{TAct::Type, "", 0, 0, false, cell};
      const int r = pick.Below(100);
      if (kind == "Name") s.Text = r < 40 ? pick.One(kAscii) : r < 75 ? pick.One(kChinese) : pick.One(kDigits);
      else if (kind == "Qty" || point) s.Text = pick.One(kDigits);
      else s.Text = i == 0 ? pick.One(kCellNumbers) : r < 15 ? String(".5") : pick.One(kDigits);
      // Numbers of at most eight characters: whole numbers in range, money
      // with few decimals.
      if (kind != "Name" && CellText(steps).size() + s.Text.size() > 8) break;
      point = point || s.Text.find('.') != String::npos;
      if (s.Text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == String::npos) s.ByKeys = pick.Chance(60);
      steps.push_back(s);
      if (pick.Chance(20)) steps.push_back({TAct::Key, "", VK_BACK, 0, false, cell});
    }
    // Now and then Escape takes the typing back.
    if (pick.Chance(15)) steps.push_back({TAct::Escape, "", 0, 0, false, cell});
    return steps;
  }
  if (IsDatePickerControl(c.Name) && pick.Chance(60)) return DatePickerSequence<TStep>(pick);
  // Grid family A's lookup list on its own takes only the arrow keys: a
  // character typed into it edits the list's table, which it does not
  // store.
  if (IsLookup(c) && (pick.Chance(40) || c.Name == String("gridA_lookup_wwDBLookupList_Name"))) {
    // A record chosen in a lookup by the arrow keys, in its list opened
    // by F4 and taken by Enter (or with the list closed).
    // A lookup grid is its own list: nothing opens.
    const bool open = pick.Chance(70) && !IsLookupList(c);
    if (open) steps.push_back({TAct::Key, "", VK_F4, 0});
    // Or the beginning of a name typed, into grid family A's combo's
    // list or grid family B's lookup grid, which search the list by it.
    static const std::vector<String> kSearches = {"J", "j", "T", "te", "C", "Co", "ju", "x"};
    const String name = c.Name;
    if ((name == "gridA_lookup_wwDBCustomLookupCombo_Name" || name == "gridB_DBLookupGridEh_Name") &&
        pick.Chance(35))
      steps.push_back({TAct::Type, pick.One(kSearches)});
    else
      for (int i = 0; i < n && i < 4; ++i) steps.push_back({TAct::Key, "", pick.Chance(60) ? VK_DOWN : VK_UP, 0});
    if (open) steps.push_back({TAct::Enter, ""});
    return steps;
  }
  // A radio group's items clicked (the names, in their order): the last
  // one clicked is chosen.
  if (String(c.Name).find("RadioGroup") != String::npos && pick.Chance(50)) {
    for (int i = 0; i < n && i < 3; ++i) steps.push_back({TAct::ClickItem, "", static_cast<BYTE>(pick.Below(3))});
    return steps;
  }
  // A combo with a list of its own now and then only steps through its
  // closed list by Up and Down, from the item it shows (a step that goes
  // too far shows once left, before further steps hide it at the list's
  // end); grid family B's, whose list has two items, more often.
  const bool gridBCombo = String(c.Name) == "gridB_DBComboBoxEh_Name";
  if (c.Kind == TValueKind::List && c.Typed && pick.Chance(gridBCombo ? 25 : 15)) {
    for (int i = 0; i < n && i < (gridBCombo ? 4 : 3); ++i)
      steps.push_back({TAct::Key, "", pick.Chance(gridBCombo ? 50 : 60) ? VK_DOWN : VK_UP, 0});
    return steps;
  }
  static const BYTE moves[] = {VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_LEFT, VK_RIGHT};
  static const BYTE shifted[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
  for (int i = 0; i < n; ++i) {
    const int r = pick.Below(100);
    TStep s{TAct::Type, ""};
    if (r < 38) {
      s.Text = TypedText(pick, c.Kind);
    } else if (r < 58) {
      s.Act = TAct::Key;
      s.Vk = moves[pick.Below(6)];
      // A combo with a list of its own steps through it by Up and Down
      // while closed.
      if (c.Kind == TValueKind::List && c.Typed && pick.Chance(40)) s.Vk = pick.Chance(60) ? VK_DOWN : VK_UP;
    } else if (r < 66) {
      s.Act = TAct::Key;
      s.Vk = shifted[pick.Below(4)];
      s.Mods = SIM_SHIFT;
    } else if (r < 70 || ((c.Kind == TValueKind::Number || c.Kind == TValueKind::Date) && pick.Chance(10))) {
      // Select all, then type over it (a number or a whole date, half the
      // time).
      if (c.Kind != TValueKind::Memo && pick.Chance(30)) {
        steps.push_back({TAct::Key, "", 'A', SIM_CONTROL});
      } else {
        steps.push_back({TAct::Key, "", VK_HOME, 0});
        steps.push_back({TAct::Key, "", VK_END, SIM_SHIFT});
      }
      s.Text = c.Kind == TValueKind::Number && pick.Chance(50) ? pick.One(kNumberParts)
               : c.Kind == TValueKind::Date && pick.Chance(50) ? pick.One(kDates)
                                                               : TypedText(pick, c.Kind);
    } else if (r < 77) {
      s.Act = TAct::Paste;
      s.Text = pick.Chance(50) ? pick.One(kPastes) : TypedText(pick, c.Kind) + TypedText(pick, c.Kind);
      s.Mods = pick.Chance(50) ? SIM_SHIFT : SIM_CONTROL;
    } else if (r < 80) {
      s.Act = TAct::Escape;
    } else if (r < 84) {
      s.Act = TAct::LeaveAndBack;
    } else if (r < 87 && bound) {
      s.Act = TAct::NavPost;
    } else if (r < 89 && bound) {
      s.Act = TAct::NavCancel;
    } else if (r < 91 && bound) {
      s.Act = TAct::PostInPlace;
    } else if (r < 95 && (c.Lists || grid)) {
      s.Act = TAct::Key;
      const int k = pick.Below(3);
      s.Vk = k == 0 ? VK_F2 : k == 1 ? VK_F4 : VK_DOWN;
      s.Mods = k == 2 ? SIM_ALT : 0;
    } else if (r < 97) {
      s.Act = TAct::Key;
      s.Vk = pick.Chance(50) ? VK_UP : VK_DOWN;
      // The arrows up and down select too, with Shift, in an edit.
      if ((c.Kind == TValueKind::Text || c.Kind == TValueKind::Memo || c.Kind == TValueKind::Number) &&
          pick.Chance(25))
        s.Mods = SIM_SHIFT;
    } else {
      s.Act = TAct::Enter;
    }
    // Digits and small letters come as key presses too, as a keyboard
    // types them.
    if (s.Act == TAct::Type && !s.Text.empty() &&
        s.Text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == String::npos)
      s.ByKeys = pick.Chance(60);
    // A check box takes Space as a key press.
    if (s.Act == TAct::Type && c.Kind == TValueKind::Bool && s.Text == " ") s.ByKeys = true;
    steps.push_back(s);
  }
  return steps;
}

// --- the editing model -----------------------------------------------------

std::vector<String> CodePoints(const String& s) {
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
class TModalCloser : public TObject {
 public:
  TModalCloser() {
    FSaved = Application->OnIdle;
    Application->OnIdle = TIdleEvent(this, &TModalCloser::Idle);
  }
  ~TModalCloser() override { Application->OnIdle = FSaved; }

 private:
  void Idle(TObject*, bool& Done) {
    TCustomForm* form = WaitingModalForm();
    Done = form == nullptr;
    if (!form) return;
    if (form != FLast) {
      FLast = form;
      FTries = 0;
    }
    if (++FTries <= 3) SimulateKey(VK_ESCAPE);
    else form->SetModalResult(mrCancel);
  }
  TIdleEvent FSaved;
  TCustomForm* FLast = nullptr;
  int FTries = 0;
};

// --- the table and the round -----------------------------------------------

String StripLineEnds(String s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
// The plain text of a rich edit's stored document without the mark that
// closes its last paragraph (every document ends one): line ends and all
// otherwise, as typed.
String WithoutClosingParagraph(String s) {
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  return s;
}

std::vector<TShownControl>& Controls();

// A number in plain decimal notation ("12", "-3.25", ".5", "5."), as the
// harness reads it: digits and their scale.
bool ReadDecimal(const String& text, long long& digits, int& scale) {
  String t = text;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t = t.substr(1);
  }
  const std::size_t point = t.find('.');
  const String whole = t.substr(0, point), part = point == String::npos ? String() : t.substr(point + 1);
  if (whole.empty() && part.empty()) return false;
  if ((whole + part).find_first_not_of("0123456789") != String::npos || whole.size() + part.size() > 15) return false;
  digits = 0;
  for (char ch : whole + part) digits = digits * 10 + (ch - '0');
  if (negative) digits = -digits;
  scale = static_cast<int>(part.size());
  return true;
}
bool ReadDecimal(const String& text, double& value) {
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(text, digits, scale)) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A decimal number (digits at a scale) to `decimals` places, half a unit
// of the last place rounding away from zero, written with the digits of its
// whole part grouped by thousands when `grouped`: the harness's own
// writing of a number, never the product's formatter.
String FixedDecimal(long long digits, int scale, int decimals, bool grouped) {
  const bool negative = digits < 0;
  unsigned long long v = static_cast<unsigned long long>(negative ? -digits : digits);
  for (; scale < decimals; ++scale) v *= 10;
  if (scale > decimals) {
    // Once, by the whole of the places cut: half of it rounds up.
    unsigned long long cut = 1;
    for (; scale > decimals; --scale) cut *= 10;
    v = (v + cut / 2) / cut;
  }
  unsigned long long unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  String whole = std::to_string(v / unit), part = std::to_string(v % unit);
  part = String(static_cast<std::size_t>(decimals) - std::min<std::size_t>(part.size(), static_cast<std::size_t>(decimals)), '0') + part;
  if (grouped)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<std::size_t>(at), String(1, FormatSettings.ThousandSeparator));
  String out = whole;
  if (decimals > 0) out += String(1, FormatSettings.DecimalSeparator) + part;
  // A value that rounds to zero shows no sign.
  return negative && v != 0 ? "-" + out : out;
}

// A money value (ten-thousandths of a yuan) as a money field shows it,
// worked out from the value and the display format: with none, the
// regional currency format (the currency sign where the regional settings
// put it, thousands grouped, the currency's decimals); with a format of a
// prefix, "0", "#0" or "#,##0", a point and zeros, and a suffix, that
// prefix, the decimals and the suffix, a minus sign in front. Half a fen
// (half a unit of the last place shown) rounds away from zero. Nothing
// when the format is none of these or the value has more digits than a
// float shows (15).
std::optional<String> MoneyText(long long raw, const String& format) {
  if (raw >= 1000000000000000LL || raw <= -1000000000000000LL) return std::nullopt;
  if (format.empty()) {
    const String cs = FormatSettings.CurrencyString;
    const String num = FixedDecimal(raw < 0 ? -raw : raw, 4, FormatSettings.CurrencyDecimals, true);
    const bool negative = raw < 0 && FixedDecimal(raw, 4, FormatSettings.CurrencyDecimals, false)[0] == '-';
    if (!negative) {
      switch (FormatSettings.CurrencyFormat) {
        case 1: return num + cs;
        case 2: return cs + " " + num;
        case 3: return num + " " + cs;
        default: return cs + num;
      }
    }
    // The regional negative money formats the round's settings use.
    if (FormatSettings.NegCurrFormat == 1) return "-" + cs + num;
    if (FormatSettings.NegCurrFormat == 5) return "-" + num + cs;
    return std::nullopt;
  }
  const std::size_t first = format.find_first_of("#0");
  const std::size_t last = format.find_last_of("#0");
  if (first == String::npos) return std::nullopt;
  const String prefix = format.substr(0, first), body = format.substr(first, last - first + 1),
               suffix = format.substr(last + 1);
  if (prefix.find_first_of("#0.,;\"'") != String::npos || suffix.find_first_of("#0.,;\"'") != String::npos)
    return std::nullopt;
  const std::size_t point = body.find('.');
  const String whole = body.substr(0, point), part = point == String::npos ? String() : body.substr(point + 1);
  if (whole != "0" && whole != "#0" && whole != "#,##0") return std::nullopt;
  if (part.find_first_not_of('0') != String::npos) return std::nullopt;
  String num = FixedDecimal(raw, 4, static_cast<int>(part.size()), whole == "#,##0");
  const bool negative = !num.empty() && num[0] == '-';
  if (negative) num = num.substr(1);
  return (negative ? "-" : "") + prefix + num + suffix;
}

// A number of ten-thousandths as it is written with no format: its four
// decimals less the trailing zeros (and the point with none left).
String PlainMoney(long long raw) {
  String text = FixedDecimal(raw, 4, 4, false);
  while (text.back() == '0') text.pop_back();
  if (text.back() == FormatSettings.DecimalSeparator) text.pop_back();
  return text;
}
// A float as a float field shows it, its fifteen digits (or as many as
// `Digits`), by the harness.
String FloatText(double v, int Digits = 15) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", Digits, v);
  return buf;
}

// What a field shows for the value the row stores, worked out by the
// harness from that value and the field's display format: money, whole
// numbers, floats as a float shows its fifteen digits; dates and times in
// the field's display format, or the regional short date (and long time, a
// field of dates and times) where it has none; a flag in the field's two
// words, or the program's, or "True" and "False"; a memo's marker. Nothing
// for a number the harness does not write (a float past fifteen digits or
// one written with an exponent, a number with a display format of its own).
std::optional<String> ExpectedFieldText(TField* f) {
  if (!f) return String();
  if (auto* date = dynamic_cast<TDateTimeField*>(f)) {
    const String format = !date->GetDisplayFormat().empty() ? date->GetDisplayFormat()
                          : f->DataType() == ftDate         ? FormatSettings.ShortDateFormat
                          : f->DataType() == ftTime         ? FormatSettings.LongTimeFormat
                                                    : FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat;
    return StoredDateText(f, format);
  }
  // A memo shows a marker of its own: one for a memo holding a text (an
  // empty one too), one for none.
  if (f->DataType() == ftMemo || f->DataType() == ftWideMemo) return String(f->IsNull() ? "(memo)" : "(MEMO)");
  // A null shows as nothing.
  if (f->IsNull()) return String();
  if (auto* flag = dynamic_cast<TBooleanField*>(f))
    return harness::FlagText(f->AsBoolean(),
                             flag->DisplayValues.empty() ? FieldDisplayDefaults().BooleanValues : flag->DisplayValues);
  if (auto* money = dynamic_cast<TCurrencyField*>(f)) {
    const long long raw = money->AsCurrency().Val;
    if (!money->GetDisplayFormat().empty()) return MoneyText(raw, money->GetDisplayFormat());
    // No display format: a field marked as money shows the regional
    // currency format; a plain one the program's money format, or with
    // none the number itself, its four decimals less the trailing zeros.
    if (money->Currency) return MoneyText(raw, String());
    if (!FieldDisplayDefaults().MoneyFormat.empty()) return MoneyText(raw, FieldDisplayDefaults().MoneyFormat);
    return PlainMoney(raw);
  }
  if (auto* whole = dynamic_cast<TIntegerField*>(f)) {
    // (A whole number is written with its digits alone.)
    if (!whole->GetDisplayFormat().empty()) return std::nullopt;
    return String(std::to_string(whole->AsLargeInt()));
  }
  if (auto* real = dynamic_cast<TFloatField*>(f)) {
    if (!real->GetDisplayFormat().empty() || real->Currency) return std::nullopt;
    const String text = FloatText(real->AsFloat());
    if (text.find_first_of("eEn") != String::npos) return std::nullopt;
    return text;
  }
  if (f->DataType() == ftString || f->DataType() == ftWideString) return f->AsString();
  return std::nullopt;
}

// A stored date and time taken apart by the harness, to the second.
harness::TDateParts StoredParts(TField* f) {
  harness::TDateParts p = harness::DateParts(f->AsDateTime().Val);
  p.MS = 0;
  return p;
}
// Such parts as the messages quote them.
String PartsText(const harness::TDateParts& p) { return *harness::DateText("yyyy-mm-dd hh:nn:ss", p); }
// A stored value as the harness writes it to tell one from another (not as
// any control shows it): "null", the text, the whole number, money to its
// last digit, a float to seventeen digits, a flag as true or false, a date
// and time (to the millisecond where it has one).
String StoredValueText(TField* f) {
  if (f->IsNull()) return "null";
  if (auto* date = dynamic_cast<TDateTimeField*>(f)) {
    if (const String* text = date->StoredText()) return *text;
    const harness::TDateParts p = harness::DateParts(f->AsDateTime().Val);
    return PartsText(p) + (p.MS ? "." + std::to_string(p.MS) : String());
  }
  if (dynamic_cast<TBooleanField*>(f)) return f->AsBoolean() ? "true" : "false";
  if (dynamic_cast<TCurrencyField*>(f)) return PlainMoney(f->AsCurrency().Val);
  if (dynamic_cast<TIntegerField*>(f)) return std::to_string(f->AsLargeInt());
  if (dynamic_cast<TFloatField*>(f)) return FloatText(f->AsFloat(), 17);
  return f->AsString();
}

// Whether a grid's sequence only types into one cell (and takes back
// characters).
bool IsCellSequence(const TShownControl& c, const std::vector<TStep>& steps) {
  if (c.Kind != TValueKind::Grid || steps.empty() || steps[0].Act != TAct::Type) return false;
  for (const TStep& s : steps)
    if (s.Act != TAct::Type && !(s.Act == TAct::Key && s.Vk == VK_BACK && s.Mods == 0) &&
        !(s.Act == TAct::Escape && &s == &steps.back()))
      return false;
  return true;
}
// Whether such a sequence ends with Escape, which takes the typing back.
bool CellEscaped(const std::vector<TStep>& steps) { return !steps.empty() && steps.back().Act == TAct::Escape; }
// The column such a sequence types into.
String CellColumn(const std::vector<TStep>& steps) {
  return steps.empty() || !steps[0].Cell ? String("Name") : String(steps[0].Cell);
}
// The text a cell holds after such a sequence: the first character typed
// opens the cell's editor over the text it held, the rest are typed on.
String CellText(const std::vector<TStep>& steps) {
  std::vector<String> text;
  for (const TStep& s : steps) {
    if (s.Act == TAct::Type) {
      const std::vector<String> in = CodePoints(s.Text);
      text.insert(text.end(), in.begin(), in.end());
    } else if (s.Act == TAct::Key && !text.empty()) {
      text.pop_back();
    }
  }
  String out;
  for (const String& ch : text) out += ch;
  return out;
}
// An edit window's text by places (a line break one): the byte offset
// each place starts at (and the text's end), and the place at each byte
// offset (-1 inside a place).
struct TPlaces {
  std::vector<std::size_t> Offset{0};
  std::vector<int> Place;
  explicit TPlaces(const String& Text) : Place(Text.size() + 1, -1) {
    for (const String& ch : CodePoints(Text)) {
      Place[Offset.back()] = static_cast<int>(Offset.size()) - 1;
      Offset.push_back(Offset.back() + ch.size());
    }
    Place[Text.size()] = static_cast<int>(Offset.size()) - 1;
  }
  int At(LRESULT offset) const {
    return offset < 0 || offset >= static_cast<LRESULT>(Place.size()) ? -1 : Place[static_cast<std::size_t>(offset)];
  }
};
// The lines an edit window shows its text on, for its width: the place
// each starts at and the place its End goes to.
bool EditScreenLines(HWND Edit, const String& Text, std::vector<int>& Starts, std::vector<int>& Ends) {
  const TPlaces places(Text);
  const LRESULT n = SendMessage(Edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    const LRESULT end = start + SendMessage(Edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (places.At(start) < 0 || places.At(end) < 0) return false;
    Starts.push_back(places.At(start));
    Ends.push_back(places.At(end));
  }
  return true;
}
// The place of an edit window's line `Line` at the screen column of the
// place `Place`, as the window answers where a point of the screen falls;
// -1 when it answers none.
int EditPlaceOnLine(HWND Edit, const String& Text, int Place, int Line) {
  const TPlaces places(Text);
  if (Place < 0 || Place >= static_cast<int>(places.Offset.size())) return -1;
  const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(Line), 0);
  if (start < 0) return -1;
  const auto from =
      static_cast<DWORD>(SendMessage(Edit, EM_POSFROMCHAR, places.Offset[static_cast<std::size_t>(Place)], 0));
  const auto to = static_cast<DWORD>(SendMessage(Edit, EM_POSFROMCHAR, static_cast<WPARAM>(start), 0));
  const auto hit = static_cast<DWORD>(SendMessage(Edit, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(from), HIWORD(to))));
  return places.At(LOWORD(hit));
}
// The same of a rich edit, whose places are its characters (a paragraph's
// end one).
bool RichScreenLines(HWND Edit, std::vector<int>& Starts, std::vector<int>& Ends) {
  const LRESULT n = SendMessage(Edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    if (start < 0) return false;
    Starts.push_back(static_cast<int>(start));
    Ends.push_back(static_cast<int>(start + SendMessage(Edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0)));
  }
  return true;
}
// A data-aware edit of a number field.
bool IsNumberField(const TShownControl& c) {
  const String f = c.Field;
  return c.Kind == TValueKind::Number && (f == "Qty" || f == "Price" || f == "Rate");
}
// A data-aware edit of a date field (of dates and times, or of dates
// only), typed as text.
bool IsDateEdit(const TShownControl& c) {
  return c.Kind == TValueKind::Date && (String(c.Field) == "Day" || String(c.Field) == "Born") &&
         String(c.Name).find("Edit") != String::npos;
}
// A date typed as "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss",
// as the harness reads it, of a day and time that exist: false for any other
// text.
bool ReadDate(const String& text, harness::TDateParts& value) {
  harness::TDateParts p;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &p.Y, &p.M, &p.D, &p.H, &p.N, &p.S, &tail);
  const std::size_t want = n == 3 ? 10 : n == 5 ? 16 : n == 6 ? 19 : 0;
  if (want == 0 || text.size() != want) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep ? ch != (i == 10 ? ' ' : i < 10 ? '-' : ':') : (ch < '0' || ch > '9')) return false;
  }
  if (!harness::DateExists(p.Y, p.M, p.D) || p.H > 23 || p.N > 59 || p.S > 59) return false;
  value = p;
  return true;
}
// Whether a step may store the record before the control is left.
bool StoresOnTheWay(const std::vector<TStep>& steps) {
  for (const TStep& s : steps)
    if (s.Act == TAct::LeaveAndBack || s.Act == TAct::NavPost || s.Act == TAct::PostInPlace ||
        s.Act == TAct::Enter || s.Act == TAct::NavCancel || s.Act == TAct::Escape ||
        (s.Act == TAct::Key && (s.Vk == VK_UP || s.Vk == VK_DOWN)))
      return true;
  return false;
}

// The plain text of rich text as a row stores it, read by the harness
// itself: the header's groups (fonts, colours, starred destinations)
// skipped, \par a line break, \tab a tab, \'xx the bytes of code page 936,
// \uN a character (its stand-in after it skipped), escaped braces and
// backslashes as themselves.
// A stored text the reader cannot read (an escape cut short, a number
// out of range, braces that do not close) is named in `Malformed`, with
// the byte it is at; what was read up to there is answered.
String RichPlainText(const std::string& Rtf, String* Malformed) {
  auto malformed = [&](const String& what, std::size_t at) {
    if (Malformed && Malformed->empty()) *Malformed = what + " at byte " + std::to_string(at);
  };
  auto hex = [](char h) {
    return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
  };
  String out;
  std::string gbk;  // bytes of code page 936 not yet turned into text
  auto flush = [&] {
    if (!gbk.empty()) out += GbkToUtf8(gbk);
    gbk.clear();
  };
  std::vector<bool> skipped{false};
  int skipNext = 0;  // characters standing in for a \u character
  char32_t high = 0;
  for (std::size_t i = 0; i < Rtf.size();) {
    const char ch = Rtf[i];
    const bool skip = skipped.back();
    if (ch == '{') {
      skipped.push_back(skip);
      ++i;
      continue;
    }
    if (ch == '}') {
      if (skipped.size() > 1) skipped.pop_back();
      ++i;
      continue;
    }
    if (ch == '\r' || ch == '\n') {
      ++i;
      continue;
    }
    if (ch != '\\') {
      if (!skip) {
        if (skipNext > 0) --skipNext;
        else {
          flush();
          out += ch;
        }
      }
      ++i;
      continue;
    }
    // A control symbol or word.
    const char next = i + 1 < Rtf.size() ? Rtf[i + 1] : 0;
    if (next == '\\' || next == '{' || next == '}') {
      if (!skip) {
        flush();
        out += next;
      }
      i += 2;
      continue;
    }
    if (next == '\'') {
      const int h1 = i + 2 < Rtf.size() ? hex(Rtf[i + 2]) : -1, h2 = i + 3 < Rtf.size() ? hex(Rtf[i + 3]) : -1;
      if (h1 < 0 || h2 < 0) {
        malformed("a \\' escape without its two hexadecimal digits", i);
        break;
      }
      if (!skip) {
        if (skipNext > 0) --skipNext;
        else gbk += static_cast<char>(h1 * 16 + h2);
      }
      i += 4;
      continue;
    }
    if (next == '*') {
      skipped.back() = true;
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    while (j < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[j]))) ++j;
    const std::string word = Rtf.substr(i + 1, j - i - 1);
    std::size_t k = j;
    if (k < Rtf.size() && Rtf[k] == '-') ++k;
    while (k < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[k]))) ++k;
    const std::string number = Rtf.substr(j, k - j);
    if (k < Rtf.size() && Rtf[k] == ' ') ++k;
    i = k;
    if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "pntxtb") skipped.back() = true;
    if (skip) continue;
    if (word == "par" || word == "line") {
      flush();
      out += "\r\n";
    } else if (word == "tab") {
      flush();
      out += "\t";
    } else if (word == "u" && !number.empty()) {
      flush();
      // A number of 16 bits, written signed or not.
      const bool minus = number[0] == '-';
      if (number.size() > (minus ? 6u : 5u) || (minus && number.size() == 1)) {
        malformed("a \\u number out of range (" + number + ")", i);
        break;
      }
      int v = 0;
      for (std::size_t d = minus ? 1 : 0; d < number.size(); ++d) v = v * 10 + (number[d] - '0');
      if (minus) v = -v;
      if (v < -32768 || v > 65535) {
        malformed("a \\u number out of range (" + number + ")", i);
        break;
      }
      if (v < 0) v += 65536;
      if (v >= 0xD800 && v < 0xDC00) {
        high = static_cast<char32_t>(v);
      } else {
        char32_t c = static_cast<char32_t>(v);
        if (v >= 0xDC00 && v < 0xE000 && high) c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        high = 0;
        out += Utf8Encode(c);
      }
      skipNext = 1;
    }
  }
  flush();
  if (skipped.size() > 1) malformed("a group not closed", Rtf.size());
  return out;
}

// Notes an exception out of a handler that is not a field refusing a text
// (a conversion or database error); every one is shown as the program
// shows it.
class TRaisedNoter : public TObject {
 public:
  TRaisedNoter() {
    FSaved = Application->OnException;
    Application->OnException = TExceptionEvent(this, &TRaisedNoter::Raise);
  }
  ~TRaisedNoter() override { Application->OnException = FSaved; }
  std::vector<String> Raised;

 private:
  void Raise(TObject*, Exception* E) {
    if (!dynamic_cast<EConvertError*>(E) && !dynamic_cast<EDatabaseError*>(E)) Raised.push_back(E->Message);
    Application->ShowException(E);
  }
  TExceptionEvent FSaved;
};

// The field name of the column a grid's current cell is in (empty when
// the control is no grid or has none).
String GridColumn(TWinControl* w) {
  TField* f = nullptr;
  if (auto* g = dynamic_cast<TCustomDBGrid*>(w)) f = g->SelectedField();
  else if (auto* a = dynamic_cast<TwwCustomDBGrid*>(w)) f = a->SelectedField();
  else return GridBColumn(w);
  return f ? f->FieldName : String();
}

class ShownStoredRound : public GridADbTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // The scratch database is named after the test, whose name holds
    // slashes: its folders are made first.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path db =
        std::filesystem::path(QUILLA_TEST_TMP) / (String(info->test_suite_name()) + "_" + info->name());
    std::filesystem::create_directories(db.parent_path());
    GridADbTest::SetUp();
    Run("create table Items (Id integer primary key, Name TEXT(100), Qty LONG, Price CURRENCY, Rate DOUBLE, "
        "Day DATETIME, Note MEMO, Flag BOOLEAN, Born DATE)");
    Run("insert into Items values (1, 'Cola', 12, 12.5, 0.25, '2024-03-15 08:30:00', 'cold', 1, '2024-03-15'), "
        "(2, null, null, null, null, null, null, null, null), (3, '', null, null, null, null, '', 0, null)");
    Run("create table Names (Name TEXT(20))");
    Run("insert into Names values ('Cola'), ('Juice'), ('Tea')");
    Items = Open("select * from Items order by Id");
    Items->Close();
    MakeItemsFields();
    Items->Open();
    Names = Open("select * from Names order by Name");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Items);
    Context.Names = Names;
    Context.NamesSource = new TDataSource(Owner.get());
    Context.NamesSource->SetDataSet(Names);
  }

  // The fields of the closed Items afresh, the dataset's own so that the
  // DATE column is a field of dates only (a default field would take it as
  // a date and time).
  void MakeItemsFields() {
    while (Items->FieldCount() > 0) delete Items->Fields()->Fields(0);
    for (int i = 0; i < Items->FieldDefs()->Count(); ++i) {
      TFieldDef* d = Items->FieldDefs()->Items(i);
      if (d->Name != "Born") {
        d->CreateField(Items, Items);
        continue;
      }
      auto* born = new TDateField(Items);
      born->FieldName = "Born";
      born->SetDataSet(Items);
    }
  }

  // Runs one sequence from a fresh start: the table as above, the record
  // `Record`, the field read-only when `ReadOnlyField`, the whole dataset
  // when `ReadOnlyDataSet`. Answers what failed, empty when every rule held.
  String RunSequence(const TShownControl& c, const std::vector<TStep>& steps, int Record, bool ReadOnlyField,
                     bool ReadOnlyDataSet = false) {
    if (Items->State() != dsBrowse) Items->Cancel();
    // The three records afresh (a grid's sequence may have typed over an
    // Id, or added a record).
    Run("delete from Items");
    Run("insert into Items values (1, 'Cola', 12, 12.5, 0.25, '2024-03-15 08:30:00', 'cold', 1, '2024-03-15'), "
        "(2, null, null, null, null, null, null, null, null), (3, '', null, null, null, null, '', 0, null)");
    Items->Close();
    MakeItemsFields();
    Items->LockType = ReadOnlyDataSet ? ltReadOnly : ltOptimistic;
    Items->Open();
    // A grid given only typing goes to one cell, of the column typed
    // into, among every column of the table: the arrow keys take the
    // grid there first, and every other cell must keep what it held.
    const bool cell = IsCellSequence(c, steps);
    Items->MoveBy(Record - 1);
    TField* field = c.Field[0] ? Items->FieldByName(c.Field) : nullptr;
    for (int i = 0; i < Items->FieldCount(); ++i) Items->Fields()->Fields(i)->ReadOnly = false;
    dynamic_cast<TCurrencyField*>(Items->FieldByName("Price"))->SetDisplayFormat("");
    if (field && c.PrepareField) c.PrepareField(field);
    if (field) field->ReadOnly = ReadOnlyField;
    // A number field edited as text: what is typed is what is stored.
    const bool valued = IsNumberField(c);
    // A date field edited as text: the date typed is what is stored.
    const bool dated = IsDateEdit(c);
    const bool modelled = c.Typed || valued || dated;
    // A check box: the number of times it was toggled (Space, a click)
    // decides what it stores; CheckKnown goes false after anything whose
    // effect is not modelled.
    const bool checkBox = c.Kind == TValueKind::Bool && c.Field[0];
    int toggles = 0;
    bool checkKnown = checkBox;
    // Whether nothing may change, and what then must stay.
    const bool fixed = ReadOnlyField || ReadOnlyDataSet;
    // What is stored, read again from the database, each value written by
    // the harness.
    auto recordText = [&] {
      std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
      String all;
      for (; !q->Eof(); q->Next())
        for (int i = 0; i < q->FieldCount(); ++i) all += StoredValueText(q->Fields()->Fields(i)) + "|";
      return all;
    };
    const String before = recordText();
    // Every cell of the table by record and column, read by SQL.
    auto tableCells = [&] {
      std::map<std::pair<String, String>, String> cells;
      std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
      for (int row = 1; !q->Eof(); q->Next(), ++row)
        for (int i = 0; i < q->FieldCount(); ++i) {
          TField* f = q->Fields()->Fields(i);
          cells[{IntToStr(row), f->FieldName}] = StoredValueText(f);
        }
      return cells;
    };
    const auto cellsBefore = tableCells();

    String failure;
    Findings.clear();
    auto fail = [this, &failure](const String& what) {
      if (failure.empty()) failure = what;
      Findings.push_back(what);
    };
    std::vector<String> boxes;
    std::vector<String> refusals;
    // An exception out of a handler other than a field's refusal of a text
    // (a conversion or database error, shown in a box) is a fault.
    TRaisedNoter raised;
    {
      TForm form(nullptr);
      form.SetBounds(100, 100, 460, 360);
      TWinControl* control = c.Make(&form, Context);
      control->SetParent(&form);
      control->SetBounds(16, 16, 220,
                         c.Kind == TValueKind::Grid || c.Kind == TValueKind::Memo || IsLookupList(c) ||
                                 dynamic_cast<TCustomRadioGroup*>(control)
                             ? 120
                             : 24);
      if (c.Kind == TValueKind::Grid || c.Field[0]) SetObjectProp(control, "DataSource", Source);
      if (c.Field[0]) SetStrProp(control, "DataField", c.Field);
      auto* other = new TEdit(&form);
      other->SetParent(&form);
      other->SetBounds(16, 160, 100, 24);
      auto* nav = new TDBNavigator(&form);
      nav->SetParent(&form);
      nav->SetBounds(16, 300, 400, 25);
      nav->SetDataSource(Source);
      form.Show();
      Pump();
      auto clickOn = [](TWinControl* w, int x, int y) {
        SimulateClick(w->Handle(), x, y);
        Pump();
      };
      auto navClick = [&](TNavigateBtn b) {
        const TRect r = nav->ButtonRect(b);
        clickOn(nav, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      };
      TModalCloser closer;
      TEditModel model;
      // A date picker: the date its keys ask for, from the row as stored.
      const auto picker =
          MakeDatePickerModel(c.Name, fixed, Record, [this](const String& s) { return Open(s); }, control);
      if (c.Typing)
        model.Filter = [&](const String& text, int at, const String& ch, String& insert) {
          return c.Typing(control, text, at, ch, insert);
        };
      else if (valued && (String(c.Name).rfind("platform_", 0) == 0 || String(c.Name).rfind("skin_", 0) == 0)) {
        // A number field takes digits and signs as typed (a whole number
        // no point nor exponent); other keys change nothing.
        const bool whole = String(c.Field) == "Qty";
        model.Filter = [whole](const String&, int, const String& ch, String& insert) {
          insert = ch;
          if (ch.size() != 1) return 0;
          const char k = ch[0];
          if ((k >= '0' && k <= '9') || k == '+' || k == '-') return 1;
          return !whole && (k == '.' || k == 'e' || k == 'E') ? 1 : 0;
        };
        model.PastesAnyText = true;
      } else if (valued) {
        // The other families' number edits take digits, a minus sign and a
        // point (in a whole number, not the point); which other keys they
        // refuse is not modelled.
        const bool whole = String(c.Field) == "Qty";
        model.Filter = [whole](const String&, int, const String& ch, String& insert) {
          insert = ch;
          const char k = ch.size() == 1 ? ch[0] : 0;
          return (k >= '0' && k <= '9') || k == '-' || (k == '.' && !whole) ? 1 : -1;
        };
      } else if (dated && String(c.Name).rfind("gridA_", 0) == 0) {
        // Grid family A's date edit completes the date on a blank (the
        // current year, month or day), which is not modelled.
        model.Filter = [](const String&, int, const String& ch, String& insert) {
          insert = ch;
          return ch == " " ? -1 : 1;
        };
      }
      // Memos and rich edits, not one-line edits of a memo field.
      model.MultiLine = c.Kind == TValueKind::Memo && (String(c.Name).find("Memo") != String::npos ||
                                                       String(c.Name).find("RichEdit") != String::npos);
      // The field's size: a text of 100 characters, a memo of any length
      // (followed to its end); numbers up to 16 characters.
      model.Limit = String(c.Field) == "Name" ? 100 : c.Kind == TValueKind::Memo ? 1 << 30 : 16;
      model.FollowsPastLimit = String(c.Field) == "Name" || String(c.Field) == "Note";
      // The data-aware one-line edits keep a text to the field's size.
      model.CutsAtLimit = String(c.Field) == "Name" && String(c.Name).find("DBEdit_") != String::npos;
      if (c.Kind == TValueKind::List && c.Typed) {
        if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(control, "Items")))
          for (int i = 0; i < items->Count(); ++i) model.Items.push_back(items->Strings(i));
        model.StepSelectsOnlyWhenMoved =
            String(c.Name).rfind("gridA_", 0) == 0 || String(c.Name).rfind("gridB_", 0) == 0;
      }
      // The caret's lines and keys by the kind of window: a rich edit, an
      // edit of several lines (a memo, which wraps its long lines), or of
      // one; a memo and a rich edit take Enter as a line break, a one-line
      // edit and a combo change nothing on it.
      const bool rich = dynamic_cast<TCustomRichEdit*>(control) != nullptr;
      const bool lines = rich || (model.Items.empty() && (GetWindowLong(control->Handle(), GWL_STYLE) & ES_MULTILINE));
      if (rich) {
        model.ScreenLines = [control](std::vector<int>& starts, std::vector<int>& ends) {
          return RichScreenLines(control->Handle(), starts, ends);
        };
        model.EndBeforeWrapBlank = true;
        model.UpDown = TEditModel::TUpDown::TextEnds;
      } else if (lines) {
        model.ScreenLines = [control](std::vector<int>& starts, std::vector<int>& ends) {
          return EditScreenLines(control->Handle(), control->Text(), starts, ends);
        };
        model.PlaceOnLine = [control](int place, int line) {
          return EditPlaceOnLine(control->Handle(), control->Text(), place, line);
        };
        model.UpDown = TEditModel::TUpDown::Lines;
      } else if (model.Items.empty()) {
        model.UpDown = TEditModel::TUpDown::LikeLeftRight;
      }
      // The spin edit steps its number on Up and Down, which is not
      // modelled.
      if (dynamic_cast<TsuiSpinEdit*>(control)) model.UpDown = TEditModel::TUpDown::NotModelled;
      model.Enter = rich || String(c.Name).find("Memo") != String::npos ? TEditModel::TEnter::Break
                                                                         : TEditModel::TEnter::Nothing;
      // The model starts from the text shown, line breaks and all, with
      // the caret at its end: End for one line, Ctrl+End past every line
      // (and every line a memo wraps).
      auto startModel = [&] {
        const String shown = c.Shown(control);
        SimulateKey(VK_END, shown.find_first_of("\r\n") == String::npos && !lines ? 0 : SIM_CONTROL);
        Pump();
        model.Start(shown);
      };
      auto focus = [&] {
        control->SetFocus();
        Pump();
        if (cell) {
          // To the column typed into, by Left and Right as a user moves
          // there, the columns in the table's order.
          const String want = CellColumn(steps);
          auto place = [&](const String& name) {
            for (int i = 0; i < Items->FieldCount(); ++i)
              if (Items->Fields()->Fields(i)->FieldName == name) return i;
            return -1;
          };
          for (int tries = 0; tries < 2 * Items->FieldCount(); ++tries) {
            const String at = GridColumn(control);
            if (at == want || place(at) < 0) break;
            SimulateKey(place(at) < place(want) ? VK_RIGHT : VK_LEFT);
            Pump();
          }
          if (GridColumn(control) != want)
            fail("the arrow keys did not take the grid to the column " + want + " (it is on " +
                 GridColumn(control) + ")");
        }
        if (modelled && c.Shown) startModel();
      };
      try {
        boxes = AnsweringBoxes([&] {
          focus();
          // Focused, a number field's edit shows its number as it is typed:
          // plain digits that read as the row's value (a field with a
          // display format and no edit format edits in its display format).
          if (valued && !fixed && c.Shown && !c.PrepareField) {
            String stored;
            const String shown = c.Shown(control);
            if (ShowsStored(c, control, shown, Record, stored) != 1)
              fail("focused, shows " + Quoted(shown) + " for the number the row holds, " + Quoted(stored));
          } else if (valued && !fixed && c.Shown && field) {
            // A field with a display format and no edit format edits in its
            // display format: the row's value so written, worked out here.
            std::unique_ptr<TListedQuery> row(Open("select * from Items where Id = " + IntToStr(Record)));
            TField* stored = row->FieldByName(c.Field);
            if (auto* money = dynamic_cast<TCurrencyField*>(stored)) money->SetDisplayFormat("");
            c.PrepareField(stored);
            const String shown = c.Shown(control);
            if (const std::optional<String> want = ExpectedFieldText(stored); want && shown != *want)
              fail("focused, shows " + Quoted(shown) + " for the number the row holds, " + Quoted(*want) +
                   " in its display format");
          }
          bool dropped = false;
          // Whether a step so far may have written the field or stored the
          // record.
          bool wrote = false;
          for (const TStep& s : steps) {
            try {
              // Space toggles a check box that has the focus (an arrow key
            // may have moved it on).
            if (s.Act == TAct::Type && s.ByKeys && s.Text == " " && control->Focused()) ++toggles;
            switch (s.Act) {
                case TAct::Type:
                  if (s.ByKeys)
                    for (char ch : s.Text) SimulateKey(static_cast<BYTE>(ch >= 'a' ? ch - 'a' + 'A' : ch));
                  else
                    SimulateText(s.Text);
                  break;
                case TAct::Key: SimulateKey(s.Vk, s.Mods); break;
                case TAct::Paste:
                  Clipboard()->SetAsText(s.Text);
                  if (s.Mods & SIM_SHIFT) SimulateKey(VK_INSERT, SIM_SHIFT);
                  else SimulateKey('V', SIM_CONTROL);
                  break;
                case TAct::Escape: SimulateKey(VK_ESCAPE); break;
                case TAct::Enter: SimulateKey(VK_RETURN); break;
                case TAct::ClickItem:
                  if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) clickOn(group->Buttons(s.Vk), 6, 8);
                  break;
                case TAct::LeaveAndBack:
                  SimulateKey(VK_TAB);
                  Pump();
                  if (!control->Focused()) {
                    clickOn(control, 6, 8);
                    ++toggles;  // a check box clicked back toggles
                  }
                  break;
                case TAct::NavPost: navClick(nbPost); break;
                case TAct::NavCancel: navClick(nbCancel); break;
                case TAct::PostInPlace:
                  // The program's own post: a text the field cannot take is
                  // refused with the field's message, as a box would say it.
                  if (Items->State() == dsEdit || Items->State() == dsInsert) {
                    try {
                      Items->Post();
                    } catch (const Exception& e) {
                      refusals.push_back(e.Message);
                      if (model.Unchanged())
                        fail("refused the text it showed itself, " + Quoted(model.Started) + ": " + e.Message);
                    }
                  }
                  break;
              }
              Pump();
            } catch (const Exception& e) {
              fail("raised past the control: " + e.Message);
            }
            model.Apply(s);
            if (picker) picker->Apply(AsPickerStep(s));
            if (s.Act == TAct::Escape || s.Act == TAct::NavCancel) checkKnown = false;
            // After Escape, the navigator's Post or Cancel or the dataset's
            // post, the model starts again from what the control shows when
            // that is the row as stored, read by SQL; after Cancel the
            // control must show it.
            if (modelled && c.Shown && field && !dropped &&
                (s.Act == TAct::Escape || s.Act == TAct::NavCancel || s.Act == TAct::NavPost ||
                 s.Act == TAct::PostInPlace)) {
              const String shown = c.Shown(control);
              String stored;
              const int agrees = ShowsStored(c, control, shown, Record, stored);
              if (agrees == 1 && control->Focused()) startModel();
              if (agrees == 0 && s.Act == TAct::NavCancel && Items->State() == dsBrowse)
                fail("navigator Cancel left " + Quoted(shown) + " shown but the row holds " + Quoted(stored));
              // Escape, with nothing written to the field before it, takes
              // back what was typed: the control shows the row as stored.
              if (agrees == 0 && s.Act == TAct::Escape && !wrote && control->Focused())
                fail("Escape left " + Quoted(shown) + " shown but the row holds " + Quoted(stored));
            }
            wrote = wrote || StoresOnTheWay({s});
            // A list or calendar the control dropped may still be open
            // after a post: the model waits until Escape, Enter or leaving
            // has closed it.
            if (s.Act == TAct::Escape || s.Act == TAct::Enter || s.Act == TAct::LeaveAndBack) dropped = false;
            if (c.Lists && s.Act == TAct::Key &&
                (s.Vk == VK_F2 || s.Vk == VK_F4 || ((s.Vk == VK_DOWN || s.Vk == VK_UP) && (s.Mods & SIM_ALT))))
              dropped = true;
            if (s.Act == TAct::LeaveAndBack && modelled && c.Shown && control->Focused()) {
              startModel();
              // A text the field refused when left stays shown: the control
              // did not show it of itself.
              if (field && model.Started != field->Text()) model.Started = "\x01";
            }
            // A refusal stops the model: what the control then holds is
            // its own business until left.
            if (!refusals.empty()) model.Known = checkKnown = false;
          }
        });
      } catch (const Exception& e) {
        fail("raised past the control: " + e.Message);
      }
      // Leave the control by a click on another; a control that refuses to
      // let go has said why, and Escape takes the field's value back. It
      // never refuses the text it showed itself.
      const bool ownText = model.Unchanged();
      std::vector<String> leaving;
      try {
        leaving = AnsweringBoxes([&] {
          clickOn(other, 10, 10);
          if (control->Focused() || (GetFocus() && IsChild(control->Handle(), GetFocus()))) {
            model.Known = false;
            SimulateKey(VK_ESCAPE);
            Pump();
            clickOn(other, 10, 10);
          }
        });
      } catch (const Exception& e) {
        fail("raised past the control when left: " + e.Message);
      }
      if (ownText && !leaving.empty())
        fail("refused the text it showed itself, " + Quoted(model.Started) + ", when left: " + leaving[0]);
      boxes.insert(boxes.end(), leaving.begin(), leaving.end());
      // (A rule's own test puts a fault into the stored row here, the
      // record posted first; the control shows it again when asked.)
      if (Tamper) {
        if (Items->State() == dsEdit || Items->State() == dsInsert) {
          try {
            Items->Post();
          } catch (const Exception&) {
            Items->Cancel();
          }
        }
        Tamper();
        if (TamperReloads) {
          Items->Close();
          Items->Open();
          Items->MoveBy(Record - 1);
          Pump();
        }
      }
      const bool refused = !boxes.empty() || !refusals.empty();
      if (!failure.empty()) return failure;
      if (picker && !refused) fail(picker->Left());
      // A message about the dataset's state refuses nothing the user typed:
      // the control wrote where it could not.
      for (const String& b : boxes)
        if (b.find("not in edit or insert mode") != String::npos) fail("dataset-state box: " + b);
      if (fixed) {
        if (!boxes.empty()) fail("box over a field that cannot change: " + boxes[0]);
        if (!refusals.empty()) fail("a field that cannot change had a text to post: " + refusals[0]);
        if (recordText() != before) fail("unchangeable record changed from " + Quoted(before) + " to " +
                                              Quoted(recordText()));
      }
      // What the control shows against the row as stored, read again by
      // SQL (not the field the control has just loaded), formatted as the
      // control's field formats it; a control with no field against its
      // own value.
      auto shownAgainstStored = [&](const char* when) {
        if (!c.Shown) return;
        std::unique_ptr<TListedQuery> row;
        TField* stored = nullptr;
        if (field) {
          row.reset(Open("select * from Items where Id = " + IntToStr(Record)));
          if (row->Eof()) return fail(String("the record is gone (") + when + ")");
          stored = row->FieldByName(c.Field);
          if (auto* money = dynamic_cast<TCurrencyField*>(stored)) money->SetDisplayFormat("");
          if (c.PrepareField) c.PrepareField(stored);
        }
        const String shown = c.Shown(control);
        const std::optional<String> want = c.Expected ? c.Expected(control, stored) : ExpectedFieldText(stored);
        if (!want) return;
        const String expected = *want;
        if (shown != expected)
          fail(String("shown ") + Quoted(shown) + " but stored " + Quoted(expected) + " (" + when + ")");
      };
      // Once left with the record stored (or nothing to store); a record
      // still being edited is compared once posted below.
      if (Items->State() == dsBrowse) shownAgainstStored("left");
      if (c.Typed && model.Known && !refused && !(fixed)) {
        String want = model.Joined();
        bool certain = true;
        if (c.AfterLeave) certain = c.AfterLeave(control, want, want);
        const String shown = c.Shown(control);
        if (certain && shown != want) fail("typed " + Quoted(want) + " but shows " + Quoted(shown) + " once left");
      }
      // The navigator's Post writes the record; the control shows it as
      // stored.
      if (failure.empty() && (Items->State() == dsEdit || Items->State() == dsInsert)) {
        std::vector<String> more;
        try {
          more = AnsweringBoxes([&] { navClick(nbPost); });
        } catch (const Exception& e) {
          fail("raised past the navigator: " + e.Message);
        }
        if (Items->State() != dsBrowse) {
          Items->Cancel();
          Pump();
        }
        if (fixed && !more.empty()) fail("box over a field that cannot change, at Post: " + more[0]);
        if (!more.empty()) model.Known = false;
        shownAgainstStored("posted");
      }
      if (failure.empty() && picker && !refused) fail(picker->Stored());
      if (fixed && recordText() != before)
        fail("unchangeable record stored as " + Quoted(recordText()));
      // A number the control holds of its own is the number typed.
      if (c.Held && model.Known && !refused && !fixed) {
        double held = 0, typed = 0;
        const bool holds = c.Held(control, held);
        if (ReadDecimal(model.Joined(), typed) && (!holds || held != typed))
          fail("typed " + Quoted(model.Joined()) + " but holds " +
               (holds ? Quoted(FloatText(held)) : String("no number")) + " once left");
      }
      // The stored row, read by SQL, holds the number typed into a number
      // field, the text typed into a grid's cell.
      if (valued && model.Known && !refused && !fixed) {
        const String want = StoredNumberFault(c.Field, model.Joined(), Record);
        if (!want.empty()) fail(want);
      }
      // The date typed into a date field, as the row holds it.
      if (dated && model.Known && !refused && !fixed) {
        const String want = StoredDateFault(c.Field, model.Joined(), Record);
        if (!want.empty()) fail(want);
      }
      // The text typed into a text or memo field, as the row holds it.
      // (A rich edit's field holds rich text, read by the harness.)
      const bool richText = String(c.Name).find("RichEdit_Note") != String::npos;
      const String storedText = c.Field;
      if (c.Typed && model.Known && !refused && !fixed &&
          (storedText == "Name" || storedText == "Note")) {
        std::unique_ptr<TListedQuery> q(Open("select " + storedText + " from Items where Id = " + IntToStr(Record)));
        TField* f = q->Fields()->Fields(0);
        String malformed;
        const String stored = f->IsNull()  ? String()
                              : richText ? WithoutClosingParagraph(RichPlainText(f->AsString(), &malformed))
                                         : f->AsString();
        if (!malformed.empty())
          fail("typed " + Quoted(model.Joined()) + " into " + storedText + " but stored rich text the reader cannot read: " +
               malformed + " (" + Quoted(f->AsString()) + ")");
        const String typed = model.Joined();
        if (malformed.empty() && stored != typed)
          fail("typed " + Quoted(typed) + " into " + storedText + " but stored " + Quoted(stored));
      }
      // A lookup stores the record the arrow keys chose.
      String chosen;
      if (IsLookup(c) && !refused && !fixed &&
          LookupChoice(steps, Record == 1 ? String("Cola") : String(),
                       String(c.Name).rfind("platform_", 0) == 0 || IsLookupList(c),
                       chosen)) {
        std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
        const String stored = q->Fields()->Fields(0)->AsString();
        if (stored != chosen) fail("chose " + Quoted(chosen) + " but stored " + Quoted(stored));
      }
      // A radio group stores the name of the item clicked last.
      if (!refused && !fixed && !steps.empty() &&
          std::all_of(steps.begin(), steps.end(), [](const TStep& s) { return s.Act == TAct::ClickItem; })) {
        const String clicked = kLookupNames[steps.back().Vk];
        std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
        const String stored = q->Fields()->Fields(0)->AsString();
        if (stored != clicked) fail("clicked " + Quoted(clicked) + " but stored " + Quoted(stored));
      }
      // A check box stores its first state toggled as often as it was
      // toggled; untouched, the row keeps what it held (a null too).
      if (checkBox && checkKnown && !refused && !fixed) {
        std::unique_ptr<TListedQuery> q(Open("select Flag from Items where Id = " + IntToStr(Record)));
        TField* f = q->Fields()->Fields(0);
        const String stored = f->IsNull() ? String("null") : f->AsBoolean() ? String("true") : String("false");
        const String first = Record == 1 ? "true" : Record == 2 ? "null" : "false";
        const String want = toggles == 0 ? first : ((Record == 1) != (toggles % 2 == 1)) ? "true" : "false";
        if (stored != want)
          fail("toggled " + IntToStr(toggles) + " times from " + first + " but stored " + stored + ", not " + want);
      }
      // What was typed into a cell is what the row stores: the text, the
      // number with the field's decimals, the date (the day alone in a
      // column of dates).
      const String cellColumn = CellColumn(steps);
      // Escape after the typing leaves the row as it was.
      const bool cellEscaped = cell && CellEscaped(steps);
      if (cellEscaped && !refused && !fixed && recordText() != before)
        fail("typed " + Quoted(CellText(steps)) + " into the cell, then Escape, but stored " + Quoted(recordText()) +
             ", not " + Quoted(before));
      // Typing into one cell changes no other cell of the table (a cell
      // written into the column beside it, another record's).
      if (cell && !cellEscaped && !refused && !fixed) {
        const auto cellsAfter = tableCells();
        for (const auto& [at, was] : cellsBefore) {
          if (at.first == IntToStr(Record) && at.second == cellColumn) continue;
          const auto now = cellsAfter.find(at);
          const String is = now == cellsAfter.end() ? String("(gone)") : now->second;
          if (is != was) {
            fail("typed " + Quoted(CellText(steps)) + " into " + cellColumn + " of record " + IntToStr(Record) +
                 ", but " + at.second + " of record " + at.first + " changed from " + Quoted(was) + " to " +
                 Quoted(is));
            break;
          }
        }
      }
      if (cell && !cellEscaped && !refused && !fixed && cellColumn == "Name") {
        const String typed = CellText(steps);
        std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
        const String stored = q->Fields()->Fields(0)->IsNull() ? String() : q->Fields()->Fields(0)->AsString();
        if (!typed.empty() && stored != typed)
          fail("typed " + Quoted(typed) + " into the cell but stored " + Quoted(stored) + " (the table holds " +
               Quoted(recordText()) + ")");
      } else if (cell && !cellEscaped && !refused && !fixed && !CellText(steps).empty() &&
                 !(String(c.Name).rfind("gridA_", 0) == 0 && (cellColumn == "Born" || cellColumn == "Day"))) {
        // (Grid family A edits a date cell in its date picker, part by
        // part: what typed text makes of that is not modelled here.)
        const bool date = cellColumn == "Born" || cellColumn == "Day";
        const String want = date ? StoredDateFault(cellColumn, CellText(steps), Record)
                                 : StoredNumberFault(cellColumn, CellText(steps), Record);
        if (!want.empty()) fail(want + " (in the cell)");
      }
      // Every data cell the grid shows, read through the text path that
      // paints it, is the row as stored.
      if (failure.empty() && c.Cells && Items->State() == dsBrowse) {
        const String wrong = CellsFault(c, control);
        if (!wrong.empty()) fail(wrong);
      }
      // A text the field refused when the control was left leaves the
      // record as it was (nothing was stored on the way).
      if (failure.empty() && !fixed && modelled && !leaving.empty() && refusals.empty() &&
          boxes.size() == leaving.size() && !StoresOnTheWay(steps) && recordText() != before)
        fail("refused when left (" + leaving[0] + ") but stored " + Quoted(recordText()) + ", not " + Quoted(before));
      if (failure.empty() && !raised.Raised.empty()) fail("raised out of a handler: " + raised.Raised[0]);
      form.Hide();
    }
    Pump();
    return failure;
  }

  std::vector<String> Findings;   // every rule the last sequence broke, the first answered
  std::function<void()> Tamper;  // run on the stored row before the rules read it
  bool TamperReloads = false;

  // Whether `Shown`, what a control shows for its field, is the row's
  // value as stored, read by SQL and read as the harness reads a typed
  // text: 1 it is, 0 it is not, -1 the text says nothing certain. `Stored`
  // gets the stored value as the row holds it.
  int ShowsStored(const TShownControl& c, TWinControl* control, const String& Shown, int Record, String& Stored) {
    const String name = c.Field;
    std::unique_ptr<TListedQuery> q(Open("select " + name + " from Items where Id = " + IntToStr(Record)));
    if (q->Eof()) return -1;
    TField* f = q->Fields()->Fields(0);
    Stored = StoredValueText(f);
    // A rich edit's field holds rich text: what it reads as, through a
    // reader of its own.
    if (String(c.Name).find("RichEdit_Note") != String::npos)
      return StripLineEnds(Shown) == StripLineEnds(c.Expected(control, f)) ? 1 : 0;
    if (name == "Name" || name == "Note") return Shown == (f->IsNull() ? String() : f->AsString()) ? 1 : 0;
    if (Shown.empty()) return f->IsNull() ? 1 : 0;
    if (name == "Day") {
      harness::TDateParts shown;
      if (!ReadDate(Shown, shown)) return -1;
      if (f->IsNull()) return 0;
      return StoredParts(f) == shown ? 1 : 0;
    }
    long long digits = 0;
    int scale = 0;
    if (!ReadDecimal(Shown, digits, scale)) return -1;
    if (f->IsNull()) return 0;
    if (name == "Qty") {
      for (int i = 0; i < scale; ++i) {
        if (digits % 10 != 0) return 0;
        digits /= 10;
      }
      return f->AsLargeInt() == digits ? 1 : 0;
    }
    if (name == "Price") {
      if (scale > 4) return -1;
      for (int i = scale; i < 4; ++i) digits *= 10;
      return f->AsCurrency().Val == digits ? 1 : 0;
    }
    if (name == "Rate") {
      const double want = std::strtod(Shown.c_str(), nullptr), got = f->AsFloat();
      return std::fabs(got - want) <= 1e-12 * std::max(1.0, std::fabs(want)) ? 1 : 0;
    }
    return -1;
  }

  // What the stored row, read by SQL, holds of a number field after
  // `typed` was typed into its control, against the typed number with the
  // field's decimals (whole numbers, money to four places, floats as read):
  // empty when they agree or the text says nothing certain.
  String StoredNumberFault(const String& Field, const String& Typed, int Record) {
    std::unique_ptr<TListedQuery> q(Open("select " + Field + " from Items where Id = " + IntToStr(Record)));
    TField* stored = q->Fields()->Fields(0);
    const String shown = StoredValueText(stored);
    auto fault = [&](const String& want) {
      return "typed " + Quoted(Typed) + " into " + Field + " but stored " + Quoted(shown) + ", not " + want;
    };
    if (Typed.empty()) return stored->IsNull() ? String() : fault("null");
    long long digits = 0;
    int scale = 0;
    if (!ReadDecimal(Typed, digits, scale)) return String();
    if (stored->IsNull()) return fault("a number");
    if (Field == "Qty") {
      long long whole = digits;
      for (int i = 0; i < scale; ++i) {
        if (whole % 10 != 0) return String();  // a fraction: refused, or not certain
        whole /= 10;
      }
      // A whole number past the range of a LONG has no place in the
      // field: it is refused (this is asked only where nothing refused it).
      if (whole > 2147483647LL || whole < -2147483648LL)
        return fault("a refusal, " + Quoted(Typed) + " being past the range of a whole number");
      return stored->AsLargeInt() == whole ? String() : fault(IntToStr(static_cast<int>(whole)));
    }
    if (Field == "Price") {
      if (scale > 4) return String();
      long long raw = digits;
      for (int i = scale; i < 4; ++i) raw *= 10;
      return stored->AsCurrency().Val == raw ? String() : fault(PlainMoney(raw));
    }
    const double want = std::strtod(Typed.c_str(), nullptr), got = stored->AsFloat();
    return std::fabs(got - want) <= 1e-12 * std::max(1.0, std::fabs(want)) ? String() : fault(FloatText(want));
  }

  // What the stored row holds of a date field after `Typed` was typed into
  // its edit or cell: empty when it is the date typed (its day alone in a
  // field of dates only) or the text says nothing certain.
  String StoredDateFault(const String& Field, const String& Typed, int Record) {
    std::unique_ptr<TListedQuery> q(Open("select " + Field + " from Items where Id = " + IntToStr(Record)));
    TField* stored = q->Fields()->Fields(0);
    const String shown = stored->IsNull() ? String("null") : PartsText(StoredParts(stored));
    auto fault = [&](const String& want) {
      return "typed " + Quoted(Typed) + " into " + Field + " but stored " + Quoted(shown) + ", not " + want;
    };
    if (Typed.empty()) return stored->IsNull() ? String() : fault("null");
    harness::TDateParts want;
    if (!ReadDate(Typed, want)) return String();
    if (Field == "Born") want.H = want.N = want.S = 0;
    const String wanted = PartsText(want);
    return shown == wanted ? String() : fault(wanted);
  }

  // What a grid's data rows show against the rows as stored, read again by
  // SQL and formatted by the fresh fields of that reading (a column of dates
  // by the harness): a row is known by the record it is of, or by its place.
  // Empty when every cell agrees.
  String CellsFault(const TShownControl& c, TWinControl* control) {
    const TShownCells shown = c.Cells(control);
    std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
    std::vector<std::map<String, String>> stored;
    String table;
    for (; !q->Eof(); q->Next()) {
      std::map<String, String> row;
      for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields()->Fields(i);
        const std::optional<String> own = ExpectedFieldText(f);
        // (A number the harness cannot write matches whatever is shown.)
        String text = own ? *own : String("\x01any");
        if (f->FieldName == "Born") text = DateOnlyText(nullptr, f);
        // Grid family A marks a memo cell instead of showing its text.
        else if (f->FieldName == "Note" && String(c.Name).rfind("gridA_", 0) == 0) text = "(Memo)";
        // Grid family B shows a null as an empty cell.
        else if (f->IsNull() && String(c.Name).rfind("gridB_", 0) == 0) text = String();
        row[f->FieldName] = text;
        table += text + "|";
      }
      stored.push_back(row);
    }
    const int rows = static_cast<int>(stored.size());
    // The grid is high enough for three rows at least.
    if (static_cast<int>(shown.size()) < std::min(rows, 3) || static_cast<int>(shown.size()) > rows)
      return "the grid shows " + IntToStr(static_cast<int>(shown.size())) + " rows of " + IntToStr(rows) +
             " stored " + Quoted(table);
    // Each row is known by the record it is of in the grid's dataset (the
    // Id the row shows is a cell like any other).
    auto recordOf = [](const std::vector<std::pair<String, String>>& row, String& id) {
      for (const auto& [name, text] : row)
        if (name == kRecordId) {
          id = text;
          return true;
        }
      return false;
    };
    // Records posted with no Id get the next ones from the database, which
    // the dataset does not read back: their rows show no Id. Each is one of
    // the stored rows no other row is of, the one whose cells it shows.
    std::vector<int> unseen;
    for (int i = 0; i < rows; ++i) {
      const String id = stored[static_cast<std::size_t>(i)]["Id"];
      String of;
      if (std::none_of(shown.begin(), shown.end(), [&](const auto& r) { return recordOf(r, of) && of == id; }))
        unseen.push_back(i);
    }
    std::map<std::size_t, int> given;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      String id;
      if (!recordOf(shown[k], id) || !id.empty() || unseen.empty()) continue;
      auto fits = [&](int i) {
        const auto& row = stored[static_cast<std::size_t>(i)];
        return std::all_of(shown[k].begin(), shown[k].end(), [&](const auto& p) {
          const auto it = row.find(p.first);
          return p.first == "Id" || it == row.end() || it->second == p.second || it->second == "\x01any";
        });
      };
      auto it = std::find_if(unseen.begin(), unseen.end(), fits);
      if (it == unseen.end()) it = unseen.end() - 1;  // reported against the last one stored
      given[k] = *it;
      stored[static_cast<std::size_t>(*it)].erase("Id");
      unseen.erase(it);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
      int at = static_cast<int>(k);
      String id;
      if (given.count(k)) {
        at = given[k];
      } else if (recordOf(shown[k], id)) {
        at = -1;
        for (int i = 0; i < rows; ++i)
          if (stored[static_cast<std::size_t>(i)]["Id"] == id) at = i;
        if (at < 0) return "a row is of the record with Id " + Quoted(id) + " that is not stored " + Quoted(table);
      }
      if (at >= rows) return "the grid shows a row past the stored ones " + Quoted(table);
      for (const auto& [name, text] : shown[k]) {
        auto& row = stored[static_cast<std::size_t>(at)];
        const auto it = row.find(name);
        if (it != row.end() && it->second != text && it->second != "\x01any")
          return "cell " + name + " shows " + Quoted(text) + " but stored " + Quoted(it->second) + " (row " +
                 IntToStr(static_cast<int>(k) + 1) + ", table " + Quoted(table) + ")";
      }
    }
    return String();
  }

  TListedQuery* Items = nullptr;
  TListedQuery* Names = nullptr;
  TDataSource* Source = nullptr;
  TShownContext Context{};
};

// Stops the program when one sequence runs far too long (a modal loop that
// nothing closes), naming it, instead of waiting for the suite's limit.
class TWatchdog {
 public:
  TWatchdog() {
    FThread = std::thread([this] {
      std::unique_lock<std::mutex> l(FLock);
      while (!FDone) {
        const int seen = FBeat.load();
        if (FWake.wait_for(l, std::chrono::seconds(60), [this] { return FDone; })) return;
        if (seen == FBeat.load()) {
          std::fprintf(stderr, "No progress for 60 s in %s\n", FWhere.c_str());
          std::fflush(stderr);
          std::_Exit(3);
        }
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> l(FLock);
      FDone = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  void Beat(const String& where) {
    {
      std::lock_guard<std::mutex> l(FLock);
      FWhere = where;
    }
    ++FBeat;
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FDone = false;
  std::atomic<int> FBeat{0};
  String FWhere;
  std::thread FThread;
};

// The kind of a failure: its words without the texts it quotes, up to its
// first colon ("shown _ but stored _ (left)", "dataset-state box").
String KindOf(const String& failure) {
  String kind;
  bool quoted = false;
  for (std::size_t i = 0; i < failure.size(); ++i) {
    const char ch = failure[i];
    if (quoted) {
      if (ch == '\\') ++i;
      else if (ch == '"') quoted = false;
      continue;
    }
    if (ch == '"') {
      quoted = true;
      kind += '_';
    } else if (ch == ':') {
      break;
    } else if (ch >= '0' && ch <= '9') {
      // A count is no part of the kind: "toggled 2 times" and "toggled 3
      // times" are one kind.
      if (kind.empty() || kind.back() != '#') kind += '#';
    } else {
      kind += ch;
    }
  }
  return kind;
}

// The texts a failure quotes, unescaped.
std::vector<String> QuotedTexts(const String& failure) {
  std::vector<String> out;
  bool quoted = false;
  for (std::size_t i = 0; i < failure.size(); ++i) {
    const char ch = failure[i];
    if (!quoted) {
      if (ch == '"') {
        quoted = true;
        out.emplace_back();
      }
      continue;
    }
    if (ch == '"') {
      quoted = false;
    } else if (ch == '\\' && i + 1 < failure.size()) {
      const char next = failure[++i];
      out.back() += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out.back() += ch;
    }
  }
  return out;
}
// A whole text read as a number.
bool WholeNumber(const String& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Faults of the product the harness has found and that are being mended
// elsewhere: a failure that is one of them is counted and named, not
// reported, so that the rest of the round still binds. Answers the fault's
// name, empty for any other failure. Take a fault out once it is mended.
String KnownProductFault(const TShownControl& c, const std::vector<TStep>& /*steps*/, const String& failure) {
  const std::vector<String> texts = QuotedTexts(failure);
  if (texts.size() < 2) return String();
  const String &a = texts[0], &b = texts[1];
  const String field = c.Field;
  double x = 0, y = 0;
  // A money column keeps its value as a double: past eleven whole digits
  // the fourth decimal is lost.
  if (field == "Price" && WholeNumber(a, x) && WholeNumber(b, y) && std::fabs(x) >= 1e11 &&
      std::fabs(x - y) < 1e-3)
    return "money past eleven whole digits stored through a double";
  return String();
}

TEST_P(ShownStoredRound, ShowsWhatItStores) {
  const TShownControl& c = Controls()[static_cast<std::size_t>(GetParam())];
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, kSuiteCount);
  TWatchdog watchdog;
  // Each kind of failure is shortened and reported once (up to Failures
  // kinds); further sequences failing the same way are counted.
  std::map<String, int> broken;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, c.Name, n);
    TPick pick(random);
    const int record = 1 + pick.Below(3);
    const bool readOnly = c.Field[0] && pick.Chance(12);
    const std::vector<TStep> steps = MakeSequence(pick, c);
    watchdog.Beat(String(c.Name) + " sequence " + IntToStr(n) + ": " + Describe(steps));
    String failure = RunSequence(c, steps, record, readOnly);
    // Some sequences again over a dataset that cannot be modified.
    std::mt19937 again = harness::SequenceRandom(round.Seed, String(c.Name) + "/read-only dataset", n);
    const bool bound = c.Field[0] || c.Kind == TValueKind::Grid;
    const bool readOnlySet = failure.empty() && bound && !readOnly && TPick(again).Chance(8);
    if (readOnlySet) failure = RunSequence(c, steps, record, false, true);
    if (failure.empty()) continue;
    if (const String known = KnownProductFault(c, steps, failure); !known.empty()) {
      std::printf("%s sequence %d: known fault (%s): %s\n", c.Name, n, known.c_str(), failure.c_str());
      continue;
    }
    // The same kind of failure is kept while shortening.
    const String kind = KindOf(failure);
    if (broken[kind]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("%s sequence %d fails again: %s\n", c.Name, n, failure.c_str());
      continue;
    }
    const std::vector<TStep> shortest = harness::Shorten<TStep>(
        steps,
        [&](const std::vector<TStep>& candidate) {
          watchdog.Beat(String(c.Name) + " shortening " + IntToStr(n));
          const String again = RunSequence(c, candidate, record, readOnly, readOnlySet);
          return KindOf(again) == kind;
        },
        300);
    const String last = RunSequence(c, shortest, record, readOnly, readOnlySet);
    ADD_FAILURE() << c.Name << ": " << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence "
                  << n << ", record " << record << (readOnly ? " (field read-only)" : readOnlySet ? " (dataset read-only)" : "") << "\n  keys: "
                  << Describe(shortest) << "\n  (" << steps.size() << " steps before shortening: "
                  << Describe(steps) << ")\n  again alone: "
                  << harness::RunAgain("harness_shown_stored", String("*") + c.Name + "*", round.Seed, n);
  }
  for (const auto& [kind, times] : broken) std::printf("%s: %d sequences: %s\n", c.Name, times, kind.c_str());
}

// --- the controls ----------------------------------------------------------

String TextOf(TWinControl* w) { return w->Text(); }
// A memo shows its field's text (a memo field's display text is its kind).
String AsText(TWinControl*, TField* f) { return f->AsString(); }

template <class T>
std::function<TWinControl*(TForm*, const TShownContext&)> Plain() {
  return [](TForm* f, const TShownContext&) -> TWinControl* { return new T(f); };
}

// Three items, so that a step through the closed list that goes one too
// far lands on an item of its own, not on the last one again.
void AddItems(TObject* c) {
  auto* list = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"));
  list->Add("Cola");
  list->Add("Juice");
  list->Add("Tea");
}

// A number edit formats what it holds with its mask once left.
// The number edit takes digits; one point where its mask has one (a point
// with no digit before it comes as "0."); a minus sign only first, once, and
// only where its mask has one. A digit past the decimals the mask shows is
// not modelled.
int NumberEditTyping(TWinControl* w, const String& text, int at, const String& typed, String& insert) {
  const String mask = dynamic_cast<TsuiNumberEdit*>(w)->Mask();
  // The full-width digits and point count as their plain ones.
  String ch = typed;
  if (ch.size() == 3 && ch.compare(0, 2, "\xEF\xBC") == 0) {
    const unsigned char last = static_cast<unsigned char>(ch[2]);
    if (last >= 0x90 && last <= 0x99) ch = String(1, static_cast<char>('0' + (last - 0x90)));
    else if (last == 0x8E) ch = ".";
  }
  insert = ch;
  const std::size_t point = text.find('.');
  if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') {
    if (text.find('-') != String::npos && at == 0) return -1;
    // A digit past the decimals the mask shows is taken too: the number
    // then stays as typed when left.
    return 1;
  }
  if (ch == ".") {
    if (mask.find('.') == String::npos || point != String::npos) return 0;
    const String before = text.substr(0, static_cast<std::size_t>(at));
    if (before.empty() || before == "-") insert = "0.";
    return 1;
  }
  if (ch == "-") return mask.find('-') != String::npos && at == 0 && text.find('-') == String::npos ? 1 : 0;
  return 0;
}

// A text of digits with at most one point and a leading minus sign read
// as the number it writes, whatever its length.
bool ReadPlainNumber(const String& text, double& value) {
  const String digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  if (digits.empty() || digits == "." || digits.find_first_not_of("0123456789.") != String::npos ||
      digits.find('.') != digits.rfind('.'))
    return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A number as the mask "0.00" writes it, worked out by the harness: its
// shortest exact decimal rounded to two places, half away from zero.
String TwoPlaces(double v) {
  const String text = FloatText(v);
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(text, digits, scale)) return text;
  return FixedDecimal(digits, scale, 2, false);
}

bool NumberEditAfterLeave(TWinControl* w, const String& typed, String& out) {
  auto* e = dynamic_cast<TsuiNumberEdit*>(w);
  double v = 0;
  String t = typed;
  if (t.empty() || t.find_first_not_of("0123456789.-+") != String::npos) return false;
  // ".5" reads as 0.5, "5." as 5.
  String n = t;
  if (n[0] == '.') n = "0" + n;
  if (n.size() > 1 && (n[0] == '-' || n[0] == '+') && n[1] == '.') n = n.substr(0, 1) + "0" + n.substr(1);
  if (n.back() == '.') n += "0";
  (void)e;
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(n[0] == '+' ? n.substr(1) : n, digits, scale)) return false;
  v = std::strtod(n.c_str(), nullptr);
  // The value by the mask (two places), or the number as typed where the
  // mask would show another number.
  double back = 0;
  out = FixedDecimal(digits, scale, 2, false);
  if (!ReadDecimal(out, back) || back != v) {
    out = t;
    return true;
  }
  // Zeros typed before the whole part's first digit stay in front of it
  // ("007" shows as "007", "00.5" as "00.50").
  const std::size_t sign = t[0] == '-' ? 1 : 0;
  std::size_t zeros = 0;
  while (sign + zeros + 1 < t.size() && t[sign + zeros] == '0' && isdigit(static_cast<unsigned char>(t[sign + zeros + 1])))
    ++zeros;
  out.insert(!out.empty() && out[0] == '-' ? 1 : 0, String(zeros, '0'));
  return true;
}

// The spin edit of the round holds a whole number from 1 to 10.
constexpr int kSpinMin = 1, kSpinMax = 10;
// The spin edit takes digits (the full-width ones as their plain digits)
// and minus signs anywhere; it refuses other keys with a beep.
int SpinEditTyping(TWinControl*, const String&, int, const String& typed, String& insert) {
  insert = typed;
  if (typed.size() == 3 && typed.compare(0, 2, "\xEF\xBC") == 0) {
    const unsigned char last = static_cast<unsigned char>(typed[2]);
    if (last >= 0x90 && last <= 0x99) insert = String(1, static_cast<char>('0' + (last - 0x90)));
  }
  return insert.size() == 1 && ((insert[0] >= '0' && insert[0] <= '9') || insert[0] == '-') ? 1 : 0;
}
// Once left it shows the whole number typed, held to its limits; a text
// that is no whole number (a sign alone, "5-", nothing) as its lower limit.
bool SpinEditAfterLeave(TWinControl*, const String& typed, String& out) {
  long long digits = 0;
  int scale = 0;
  const bool whole = ReadDecimal(typed, digits, scale) && scale == 0 && typed.back() != '.' &&
                     digits >= -2147483648LL && digits <= 2147483647LL;
  out = std::to_string(whole ? std::clamp<long long>(digits, kSpinMin, kSpinMax) : kSpinMin);
  return true;
}

// What the platform's grid (and the skinned one) paints in its data cells:
// each cell's field text as the drawing of the cell reads it, logged by the
// grid's drawing event while it paints itself again.
class TPaintedCells : public TObject {
 public:
  std::map<int, std::vector<std::pair<String, String>>> Rows;  // by the row's top
  void Draw(TObject*, const TRect& Rect, int, TColumn* Column, TGridDrawState) {
    TField* f = Column->Field();
    Rows[Rect.top].emplace_back(Column->FieldName(), f ? f->DisplayText() : String());
  }
};
// The Id of the record in a grid's buffer row, through its data link: how
// the row is known.
String RecordIdAt(TDataLink* Link, int Row) {
  const int active = Link->ActiveRecord();
  Link->SetActiveRecord(Row);
  const String id = Link->DataSet()->FieldByName("Id")->AsString();
  Link->SetActiveRecord(active);
  return id;
}
}  // namespace

TShownCells PaintRows(TWinControl* Grid, TDataLink* Link, const std::function<void(bool)>& Hook,
                      const std::map<int, std::vector<std::pair<String, String>>>& Logged) {
  Hook(true);
  Grid->Invalidate();
  Grid->Update();
  Pump();
  Hook(false);
  TShownCells rows;
  for (const auto& [top, cells] : Logged) {
    rows.push_back(cells);
    if (static_cast<int>(rows.size()) <= Link->RecordCount())
      rows.back().emplace_back(kRecordId, RecordIdAt(Link, static_cast<int>(rows.size()) - 1));
  }
  return rows;
}

namespace {

TShownCells PaintedCells(TWinControl* w) {
  auto* grid = dynamic_cast<TCustomDBGrid*>(w);
  TPaintedCells log;
  return PaintRows(grid, grid->DataLink(), [&](bool on) {
    if (on) grid->OnDrawColumnCell = TDrawColumnCellEvent(&log, &TPaintedCells::Draw);
    else grid->OnDrawColumnCell = nullptr;
  }, log.Rows);
}

// What grid family A's data rows show: the text it paints for each column,
// read while it paints each cell (on the record the painting puts in
// place for the row), logged by its drawing event.
class TGridAPaintedCells : public TObject {
 public:
  explicit TGridAPaintedCells(TwwCustomDBGrid* Grid) : FGrid(Grid) {}
  std::map<int, std::vector<std::pair<String, String>>> Rows;  // by the row's top
  void Draw(TObject*, const TRect& Rect, TField* Field, TGridDrawState) {
    for (int col = 0; Field && col < FGrid->FieldCount(); ++col)
      if (FGrid->FieldAt(col) == Field) Rows[Rect.top].emplace_back(Field->FieldName, FGrid->GetCellText(col));
  }

 private:
  TwwCustomDBGrid* FGrid;
};
TShownCells GridACells(TWinControl* w) {
  auto* grid = dynamic_cast<TwwCustomDBGrid*>(w);
  TGridAPaintedCells log(grid);
  return PaintRows(grid, grid->DataLink(), [&](bool on) {
    if (on) grid->OnDrawDataCell = TwwDrawDataCellEvent(&log, &TGridAPaintedCells::Draw);
    else grid->OnDrawDataCell = nullptr;
  }, log.Rows);
}

std::vector<TShownControl> MakeControls() {
  using K = TValueKind;
  std::vector<TShownControl> all = {
      // The platform's data-aware controls.
      {"platform_DBEdit_Name", K::Text, "Name", Plain<TDBEdit>(), TextOf, nullptr, true},
      {"platform_DBEdit_Qty", K::Number, "Qty", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Price", K::Number, "Price", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Rate", K::Number, "Rate", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Day", K::Date, "Day", Plain<TDBEdit>(), TextOf},
      {"platform_DBMemo_Note", K::Memo, "Note", Plain<TDBMemo>(), TextOf, AsText, true},
      {"platform_DBCheckBox_Flag", K::Bool, "Flag", Plain<TDBCheckBox>(),
       [](TWinControl* w) { return String(dynamic_cast<TDBCheckBox*>(w)->Checked() ? "checked" : "not checked"); },
       [](TWinControl*, TField* f) { return String(!f->IsNull() && f->AsBoolean() ? "checked" : "not checked"); }},
      {"platform_DBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      {"platform_DBLookupComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TDBLookupComboBox(f);
         SetObjectProp(c, "ListSource", x.NamesSource);
         SetStrProp(c, "KeyField", "Name");
         SetStrProp(c, "ListField", "Name");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return String(v == "Cola" || v == "Juice" || v == "Tea" ? v : String());
       },
       false, true},
      {"platform_DBRadioGroup_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TDBRadioGroup(f);
         for (const String& name : kLookupNames) c->Items()->Add(name);
         return c;
       },
       [](TWinControl* w) { return dynamic_cast<TDBRadioGroup*>(w)->Value(); },
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return std::find(kLookupNames.begin(), kLookupNames.end(), v) != kLookupNames.end() ? v : String();
       }},
      GridControl("platform_DBGrid", Plain<TDBGrid>(), PaintedCells),
      // A money field with a display format: shown with it once left, typed
      // as plain digits.
      {"platform_DBEdit_PriceFormatted", K::Number, "Price", Plain<TDBEdit>(), TextOf, nullptr, false, false, nullptr,
       [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetDisplayFormat("¥0.00"); }},
      {"platform_DBEdit_Born", K::Date, "Born", Plain<TDBEdit>(), TextOf, DateOnlyText},
      // Grid family A.
      {"gridA_wwDBEdit_Name", K::Text, "Name", Plain<TwwDBEdit>(), TextOf, nullptr, true},
      {"gridA_wwDBEdit_Qty", K::Number, "Qty", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Price", K::Number, "Price", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Day", K::Date, "Day", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Rate", K::Number, "Rate", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Note", K::Memo, "Note", Plain<TwwDBEdit>(), TextOf, AsText, true},
      {"gridA_wwDBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      {"gridA_wwDBCheckBox_Flag", K::Bool, "Flag", Plain<TwwDBCheckBox>(),
       [](TWinControl* w) { return String(dynamic_cast<TwwDBCheckBox*>(w)->Checked() ? "checked" : "not checked"); },
       [](TWinControl*, TField* f) { return String(!f->IsNull() && f->AsBoolean() ? "checked" : "not checked"); }},
      {"gridA_lookup_wwDBCustomLookupCombo_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TwwDBCustomLookupCombo(f);
         SetObjectProp(c, "LookupTable", x.Names);
         SetStrProp(c, "LookupField", "Name");
         return c;
       },
       TextOf, [](TWinControl*, TField* f) { return f->AsString(); }, false, true},
      // The lookup list on its own, bound to the field: the arrow keys
      // choose a name from the one the field holds.
      {"gridA_lookup_wwDBLookupList_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TwwDBLookupList(f);
         c->SetLookupTable(x.Names);
         c->SetLookupField("Name");
         return c;
       },
       [](TWinControl* w) { return dynamic_cast<TwwDBLookupList*>(w)->DisplayValue(); },
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return std::find(kLookupNames.begin(), kLookupNames.end(), v) != kLookupNames.end() ? v : String();
       }},
      {"gridA_datetime_wwDBDateTimePicker_Day", K::Date, "Day",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBDateTimePicker(f);
         c->SetDisplayFormat("yyyy-MM-dd HH:mm");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) { return StoredDateText(f, "yyyy-mm-dd hh:nn"); },
       false, true},
      {"gridA_datetime_wwDBDateTimePicker_DateOnly", K::Date, "Day",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBDateTimePicker(f);
         c->SetDisplayFormat("yyyy-MM-dd");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) { return StoredDateText(f, "yyyy-mm-dd"); },
       false, true},
      {"gridA_richedit_wwDBRichEdit_Note", K::Memo, "Note", Plain<TwwDBRichEdit>(),
       [](TWinControl* w) { return dynamic_cast<TwwDBRichEdit*>(w)->GetText(); },
       [](TWinControl*, TField* f) {
         // What the stored rich text reads as, through the harness's own
         // reader (a text it cannot read shows as no text can).
         if (f->IsNull()) return String();
         String malformed;
         const String text = WithoutClosingParagraph(RichPlainText(f->AsString(), &malformed));
         return malformed.empty() ? text : "(stored rich text the reader cannot read: " + malformed + ")";
       },
       true},
      {"gridA_richedit_wwDBRichEdit_Name", K::Text, "Name", Plain<TwwDBRichEdit>(),
       [](TWinControl* w) { return dynamic_cast<TwwDBRichEdit*>(w)->GetText(); },
       [](TWinControl*, TField* f) { return f->AsString(); }, true},
      GridControl("gridA_grid_wwDBGrid", Plain<TwwDBGrid>(), GridACells),
      {"gridA_wwDBEdit_Born", K::Date, "Born", Plain<TwwDBEdit>(), TextOf, DateOnlyText},
      // The skinned library.
      {"skin_suiDBEdit_Name", K::Text, "Name", Plain<TsuiDBEdit>(), TextOf, nullptr, true},
      {"skin_suiDBEdit_Price", K::Number, "Price", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Qty", K::Number, "Qty", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Rate", K::Number, "Rate", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Day", K::Date, "Day", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Born", K::Date, "Born", Plain<TsuiDBEdit>(), TextOf, DateOnlyText},
      GridControl("skin_suiDBGrid", Plain<TsuiDBGrid>(), PaintedCells),
      {"skin_suiDBMemo_Note", K::Memo, "Note", Plain<TsuiDBMemo>(), TextOf, AsText, true},
      {"skin_suiDBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      // The skinned number and spin edits hold their own value: what they
      // show once left is that value as they format it.
      {"skin_suiNumberEdit", K::Number, "",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiNumberEdit(f);
         c->SetMask("0.00");
         c->SetValue(12.5);
         return c;
       },
       TextOf,
       [](TWinControl* w, TField*) {
         // The value by its mask, or the number as typed where the mask
         // would show another number (the window refuses that one).
         auto* e = dynamic_cast<TsuiNumberEdit*>(w);
         double shown = 0;
         if (ReadPlainNumber(e->Text(), shown) && shown == e->Value()) return e->Text();
         return TwoPlaces(e->Value());
       },
       true, false, NumberEditAfterLeave, nullptr, NumberEditTyping,
       [](TWinControl* w, double& v) {
         v = dynamic_cast<TsuiNumberEdit*>(w)->Value();
         return true;
       }},
      {"skin_suiSpinEdit", K::Number, "",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiSpinEdit(f);
         c->SetMinValue(kSpinMin);
         c->SetMaxValue(kSpinMax);
         c->SetValue(5);
         return c;
       },
       TextOf,
       [](TWinControl* w, TField*) {
         // The value, or the text when it reads as that value ("09" is 9).
         auto* e = dynamic_cast<TsuiSpinEdit*>(w);
         const String text = e->Text();
         int shown = 0;
         if (!text.empty() && text.find_first_not_of("0123456789") == String::npos && text.size() < 10 &&
             (shown = std::atoi(text.c_str()), shown == e->Value()))
           return text;
         return String(std::to_string(e->Value()));
       },
       true, false, SpinEditAfterLeave, nullptr, SpinEditTyping},
  };
  AddGridBShownControls(all);
  return all;
}

std::vector<TShownControl>& Controls() {
  static std::vector<TShownControl> all = MakeControls();
  return all;
}

// Each rule of the round finds the fault it exists for: a short sequence
// whose stored row every rule passes, then the same with one stored value
// made wrong as a faulty control would store it (and, where the control
// shows it, read again by the control); the rule must name it.
struct TRuleCase {
  const char* Rule;  // what the finding must hold
  const char* Control;
  int Record;
  bool ReadOnly;
  std::vector<TStep> Steps;
  const char* Fault;  // SQL putting the fault into the stored row
  bool Reload;        // the control shows the faulty row (else it shows what it had)
  // Instead of the SQL: the fault put into how the control's dataset shows
  // a field (Fault says what it is).
  std::function<void(TDataSet*)> Shows = nullptr;
};

class ShownStoredRules : public ShownStoredRound {};

TEST_F(ShownStoredRules, RulesFindTheirFaults) {
  auto control = [](const char* name) -> const TShownControl* {
    for (const TShownControl& c : Controls())
      if (String(c.Name) == name) return &c;
    return nullptr;
  };
  const TStep selectAll{TAct::Key, "", VK_HOME, SIM_SHIFT};
  const TStep post{TAct::NavPost};
  auto typed = [](const char* t) { return TStep{TAct::Type, t}; };
  auto cell = [](const char* t, const char* column) { return TStep{TAct::Type, t, 0, 0, false, column}; };
  const std::vector<TRuleCase> cases = {
      {"into Qty but stored", "platform_DBEdit_Qty", 1, false, {selectAll, typed("42"), post},
       "update Items set Qty = 43 where Id = 1", true},
      {"into Price but stored", "platform_DBEdit_Price", 1, false, {selectAll, typed("7.05"), post},
       "update Items set Price = 7.1 where Id = 1", true},
      {"into Name but stored", "platform_DBEdit_Name", 2, false, {typed("Q9"), post},
       "update Items set Name = 'Q' where Id = 2", true},
      {"into Note but stored", "platform_DBMemo_Note", 1, false, {typed("ab"), post},
       "update Items set Note = 'colda' where Id = 1", true},
      {"the reader cannot read", "gridA_richedit_wwDBRichEdit_Note", 1, false, {typed("x"), post},
       "update Items set Note = '{\\rtf1 cold\\''4' where Id = 1", false},
      {"toggled 1 times", "platform_DBCheckBox_Flag", 1, false, {TStep{TAct::Type, " ", 0, 0, true}, post},
       "update Items set Flag = 1 where Id = 1", true},
      {"unchangeable record", "platform_DBEdit_Name", 1, true, {typed("Q")},
       "update Items set Name = 'Colb' where Id = 1", false},
      // The money shown in its display format against the stored value:
      // typed 12.125, shown "¥12.13" (half a fen away from zero), stored
      // 12.5 by a faulty control.
      {"shown \"¥12.13\" but stored \"¥12.50\"", "platform_DBEdit_PriceFormatted", 1, false,
       {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      {"shown \"¥12.13\" but stored \"¥12.50\"", "gridB_DBEditEh_PriceFormatted", 1, false,
       {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      // A cell typed into written into the column beside it too, or into
      // another record.
      {"Qty of record 1 changed", "platform_DBGrid", 1, false, {cell("4", "Price")},
       "update Items set Qty = 13 where Id = 1", true},
      {"Name of record 2 changed", "gridA_grid_wwDBGrid", 1, false, {cell("Z", "Name")},
       "update Items set Name = 'Z' where Id = 2", true},
      {"into the cell but stored", "skin_suiDBGrid", 3, false, {cell("Z", "Name")},
       "update Items set Name = 'Y' where Id = 3", true},
      // A date and a flag shown other than stored (the evening's hour on
      // the morning's clock, a flag not set): the harness writes the
      // stored ones itself.
      {"shown \"2024-03-15 08:30:00\" but stored \"2024-03-15 20:30:00\"", "platform_DBEdit_Day", 1, false,
       {selectAll, typed("2024-03-15 08:30:00"), post}, "update Items set Day = '2024-03-15 20:30:00' where Id = 1",
       false},
      // A grid that shows a flag's words swapped, a date with its minute
      // where the month goes, in its cells.
      // (A cell typed into takes the grid to its column and those beside.)
      {"cell Flag shows \"False\" but stored \"True\"", "platform_DBGrid", 1, false,
       {cell("2024-03-16", "Born")}, "the flag's words swapped", false,
       [](TDataSet* d) { dynamic_cast<TBooleanField*>(d->FieldByName("Flag"))->SetDisplayValues("False;True"); }},
      {"cell Day shows \"2024-30-15 08:30:00\" but stored \"2024-03-15 08:30:00\"", "gridB_grid_DBGridEh", 1,
       false, {cell("2024-03-15 08:30:00", "Day")}, "the minute where the month goes", false,
       [](TDataSet* d) { dynamic_cast<TDateTimeField*>(d->FieldByName("Day"))->SetDisplayFormat("yyyy-nn-dd hh:nn:ss"); }},
  };
  for (const TRuleCase& k : cases) {
    const TShownControl* c = control(k.Control);
    ASSERT_NE(c, nullptr) << k.Control;
    Tamper = nullptr;
    EXPECT_EQ(RunSequence(*c, k.Steps, k.Record, k.ReadOnly), "")
        << k.Control << ": the stored row breaks a rule before any fault is put in: " << Describe(k.Steps);
    Tamper = [this, &k] {
      if (k.Shows) k.Shows(Items);
      else Run(k.Fault);
    };
    TamperReloads = k.Reload;
    RunSequence(*c, k.Steps, k.Record, k.ReadOnly);
    Tamper = nullptr;
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(k.Rule), String::npos)
        << k.Control << ": the rule \"" << k.Rule << "\" did not find: " << k.Fault << "\n  steps: " << Describe(k.Steps)
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

// The harness's own writing of money: the value and the display format
// alone, half a fen away from zero.
TEST(ShownStoredMoney, TextFromValueAndFormat) {
  const struct {
    long long Raw;
    const char* Format;
    const char* Text;
  } cases[] = {
      {125000, "¥0.00", "¥12.50"},      {121250, "¥0.00", "¥12.13"},   {121249, "¥0.00", "¥12.12"},
      {-121250, "¥0.00", "-¥12.13"},    {-40, "¥0.00", "¥0.00"},       {-50, "¥0.00", "-¥0.01"},
      {999999999991234LL, "#,##0.00", "99,999,999,999.12"},    {5, "0.00", "0.00"},
      {121250, "", "\xEF\xBF\xA5" "12.13"}, {123456789050, "", "\xEF\xBF\xA5" "12,345,678.91"},
      {-121250, "", "-\xEF\xBF\xA5" "12.13"}, {0, "", "\xEF\xBF\xA5" "0.00"},
  };
  for (const auto& c : cases) {
    const std::optional<String> text = MoneyText(c.Raw, c.Format);
    EXPECT_TRUE(text && *text == c.Text) << c.Raw << " in \"" << c.Format << "\": " << (text ? *text : String("nothing"));
  }
  EXPECT_FALSE(MoneyText(1000000000000000LL, ""));
}

// The harness's own writing of dates, times and flags: stored values
// (days since 1899-12-30) and formats, the texts written out by hand.
TEST(ShownStoredTexts, DatesAndFlagsFromValueAndFormat) {
  const double evening = (20 * 3600 + 5 * 60 + 9) / 86400.0;  // 20:05:09
  TFormatSettings slashes = FormatSettings;
  slashes.DateSeparator = '/';
  slashes.TimeSeparator = '.';
  const struct {
    double Value;
    const char* Format;
    const char* Text;
    bool Slashes = false;
  } cases[] = {
      // The 24-hour clock; the month and the minute apart.
      {45366 + evening, "yyyy-mm-dd hh:nn:ss", "2024-03-15 20:05:09"},
      {45366 + evening, "yyyy-MM-dd HH:mm", "2024-03-15 20:05"},
      {45366 + 8.5 / 24, "yyyy-mm-dd hh:nn:ss", "2024-03-15 08:30:00"},
      {45366 + 8.5 / 24, "hh:mm:ss", "08:30:00"},
      // Without leading zeros; two-digit years.
      {45366 + evening, "yy-m-d h:n:s", "24-3-15 20:5:9"},
      {38354, "yy-m-d", "05-1-2"},
      {36525.75, "yy-mm-dd hh", "99-12-31 18"},
      {45366, "d.m.yyyy", "15.3.2024"},
      // The separators of the settings; quoted texts.
      {45366 + evening, "yyyy/mm/dd hh:nn", "2024/03/15 20.05", true},
      {45366 + evening, "yyyy/mm/dd hh:nn", "2024-03-15 20:05"},
      {45366, "'Day' dd \"of\" mm", "Day 15 of 03"},
      // A leap day, the first day, days before it (the time still after
      // midnight), the first and last days of the calendar, a time that
      // rounds to the next midnight.
      {45351, "yyyy-mm-dd", "2024-02-29"},
      {0, "yyyy-mm-dd hh:nn:ss", "1899-12-30 00:00:00"},
      {-1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00"},
      {2, "yyyy-mm-dd", "1900-01-01"},
      {-693593, "yyyy-mm-dd", "0001-01-01"},
      {2958465, "yyyy-mm-dd", "9999-12-31"},
      {45366.9999999999, "yyyy-mm-dd hh:nn:ss", "2024-03-16 00:00:00"},
  };
  for (const auto& c : cases) {
    const std::optional<String> text =
        harness::DateText(c.Format, harness::DateParts(c.Value), c.Slashes ? slashes : FormatSettings);
    EXPECT_TRUE(text && *text == c.Text) << c.Value << " in \"" << c.Format << "\": " << (text ? *text : String("nothing"));
  }
  // Names of months and days and the am/pm markers are not written.
  for (const char* format : {"dddd", "mmm yyyy", "hh:nn am/pm", "yyyyy"})
    EXPECT_FALSE(harness::DateText(format, harness::DateParts(45366))) << format;

  const struct {
    bool Value;
    const char* Words;
    const char* Text;
  } flags[] = {{true, "", "True"},     {false, "", "False"}, {true, "是;否", "是"},
               {false, "是;否", "否"}, {true, "Yes", "Yes"}, {false, "Yes", ""}};
  for (const auto& f : flags)
    EXPECT_EQ(harness::FlagText(f.Value, f.Words), f.Text) << f.Value << " in \"" << f.Words << "\"";
}

INSTANTIATE_TEST_SUITE_P(Every, ShownStoredRound,
                         ::testing::Range(0, static_cast<int>(Controls().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(Controls()[static_cast<std::size_t>(i.param)].Name);
                         });

}  // namespace
