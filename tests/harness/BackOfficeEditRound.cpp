// The back office's edit dialogs that write back stored columns (a dish's
// price, a member level's and a member's discount, a discount setting, a
// voucher's value), driven headless by seeded random sequences of what a
// manager presses: the row's value stored with more decimals than the
// dialog shows (as an older version or an import leaves it), the dialog
// opened on it, Tab and Shift+Tab through its fields, the focus passed
// through the value's field, a value typed over it (within the dialog's
// decimals and range), then OK (F5) or Escape.
//
// The harness keeps what the keys asked for: the value last typed, or none.
// After each sequence the row, read by SQL, must hold:
//  - the value typed, where OK'd after typing (a value typed as the field
//    showed it may keep the stored one: nothing changed on screen);
//  - the value as stored, to its last decimal, where nothing was typed or
//    the dialog was left with Escape;
//  - every other column as it was before the dialog opened;
//  - and OK closes the dialog with no box: every value typed is one it
//    takes;
//  - what the back office shows is what is stored: the dialog's field as it
//    opens shows the stored value, and the window's list, once the dialog
//    closed, the value then stored, each written by the harness itself (a
//    factor with at least two decimals and every further one it holds, an
//    amount to the fen, half a fen away from zero).
// A second round (MemberDialogs) adds members through the member dialog and
// edits a stored one, writing its valid date by the date picker's keys
// (sections chosen by Home, End and the arrows, stepped by Up and Down,
// typed as two digits) from dates at the ends of months of 28, 29, 30 and
// 31 days; its level chosen in the level list or its factor typed. After
// each sequence the member's row must hold the date the keys asked for, the
// factor typed or else the level's (a new member) or the one stored (an
// edit) to the last decimal; the dialog must show the stored factor, amount
// and date as it opens, and the member list the stored ones once it closed.
// A failing sequence is shortened and printed with its seed, so that it can
// be run again alone; each rule has a case of its own
// (RulesFindTheirFaults) that puts the fault it exists for into the row
// after a short sequence and expects it named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ctime>

#include "HarnessSupport.h"
#include "HarnessText.h"
#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "UBasicDataDialogs.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberTypeForm.h"
#include "USysSetDM.h"
#include "USysSetEasyKCForm.h"
#include "UTakenIncomAddEditForm.h"
#include "UTakenIncomForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIGroupBox.h"
#include "win/Simulate.h"

namespace backoffice_harness {

using harness::TPick;

constexpr std::uint32_t kSuiteSeed = 20261214;
constexpr int kSuiteCount = 120;

// What a manager does in the dialog.
enum class TAct { Tab, ShiftTab, Through, Retype, Ok, Cancel };
struct TStep {
  TStep(TAct AAct, String AText = String()) : Act(AAct), Text(std::move(AText)) {}
  TAct Act;
  String Text;  // typed (Retype)
};

String Describe(const std::vector<TStep>& steps) {
  String out;
  for (const TStep& s : steps) {
    const String one = s.Act == TAct::Tab        ? String("Tab")
                       : s.Act == TAct::ShiftTab ? String("Shift+Tab")
                       : s.Act == TAct::Through  ? String("into the value's field, Tab")
                       : s.Act == TAct::Retype   ? "the value's field emptied, type \"" + s.Text + "\""
                       : s.Act == TAct::Ok       ? String("F5")
                                                 : String("Escape");
    out += (out.empty() ? "" : " | ") + one;
  }
  return out;
}

// What the back office shows of a stored value, written by the harness: a
// factor with at least two decimals and every further one it holds; an
// amount to the fen, half a fen away from zero.
enum class TShown { Factor, Money };
String ShownOf(TShown kind, const Currency& value) {
  const long long raw = value.Val;
  const unsigned long long a = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  char buf[48];
  if (kind == TShown::Money) {
    const unsigned long long fen = (a + 50) / 100;
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", raw < 0 && fen ? "-" : "", fen / 100, fen % 100);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", raw < 0 ? "-" : "", a / 10000, a % 10000);
  String text = buf;
  while (text.size() - text.find('.') > 3 && text.back() == '0') text.pop_back();
  return text;
}

// One edit dialog: the row it edits (table, condition), the column of the
// value, values stored with more decimals than the dialog shows, values a
// manager types (each within the dialog's decimals and range).
struct TDialog {
  const char* Name;
  const char* Table;
  const char* Column;
  const char* Where;
  std::vector<String> Stored, Typed;
  TShown Kind;
};
const std::vector<String> kStoredMoney = {"12.345", "12.3456", "7.1", "0.005", "18"};
const std::vector<String> kTypedMoney = {"12.34", "5", "0.01", "100", "7.5", "12.35"};
const std::vector<String> kStoredFactors = {"0.875", "0.8751", "0.88", "0.9", "0.999"};
const std::vector<String> kTypedFactors = {"0.86", "0.9", "1", "0.5", "0.01", "0.88"};
const TDialog kDialogs[] = {
    {"菜品信息[修改] 价格", "Menu", "Price1", " where MenuID = '01001'", kStoredMoney, kTypedMoney, TShown::Money},
    {"会员等级[编辑] 折扣", "MemInfoType", "MemDiscount", " where MemTypeID = '101'", kStoredFactors, kTypedFactors,
     TShown::Factor},
    {"会员[编辑] 折扣", "MemberInfo", "MemDiscount", " where MemberCode = '13800002'", kStoredFactors, kTypedFactors,
     TShown::Factor},
    {"打折设置[修改] 折扣", "Discount", "Discount", " where SortID = 1", kStoredFactors, kTypedFactors,
     TShown::Factor},
    {"代金劵信息[修改] 面值", "TakenIncomTable", "TokenIncome", " where TokenIncomeID = '88'", kStoredMoney,
     kTypedMoney, TShown::Money},
};

// The keys of one sequence: a few steps through the dialog, then OK (most
// often) or Escape.
std::vector<TStep> MakeSteps(TPick& pick, const TDialog& d) {
  std::vector<TStep> steps;
  const int n = pick.Below(5);
  for (int i = 0; i < n; ++i) {
    const int r = pick.Below(100);
    if (r < 30) steps.push_back({TAct::Tab});
    else if (r < 45) steps.push_back({TAct::ShiftTab});
    else if (r < 65) steps.push_back({TAct::Through});
    else steps.push_back({TAct::Retype, pick.One(d.Typed)});
  }
  steps.push_back({pick.Chance(80) ? TAct::Ok : TAct::Cancel});
  return steps;
}

class BackOfficeEditRound : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // Links the group box, which the settings window's form file names by
    // its class alone.
    delete new TsuiGroupBox(nullptr);
    // A voucher issued today, which the vouchers window lists.
    Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
         "values ('88', 50, " + SqlQuoted(FormatDateTime("yyyy-MM-dd", Date())) + ", '有效', '', 7)");
  }
  void TearDown() override {
    Script.Detach();
    CloseWindow();
    MemberTest::TearDown();
  }
  void CloseWindow() {
    if (Window) Window->Close();
    delete Window;
    Window = nullptr;
    Pump();
  }
  template <class T>
  T* OpenWindow() {
    auto* form = new T(nullptr);
    form->SetUIf(MakeUIf());
    form->Show();
    Pump();
    Window = form;
    return form;
  }
  // The dialog's window opened on the row; answers the edit action.
  TAction* Open(std::size_t dialog) {
    switch (dialog) {
      case 0: {
        auto* w = OpenWindow<TSysSetEasyKCForm>();
        Db->asMenuSysSet->Locate("MenuID", Variant(String("01001")), TLocateOptions{});
        return w->atEditMenuInfo;
      }
      case 1: {
        auto* w = OpenWindow<TMemberMainForm>();
        Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{});
        return w->atEditType;
      }
      case 2: {
        auto* w = OpenWindow<TMemberMainForm>();
        Db->asMemberInfo->Locate("MemberCode", Variant(String("13800002")), TLocateOptions{});
        return w->atEditMemberInfo;
      }
      case 3: {
        auto* w = OpenWindow<TSysSetEasyKCForm>();
        Db->asDiscountSysSet->Locate("SortID", Variant(1), TLocateOptions{});
        return w->atEditDiscountInfo;
      }
      default: {
        auto* w = OpenWindow<TTakenIncomForm>();
        SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("88")), TLocateOptions{});
        return w->atEdit;
      }
    }
  }
  // The dialog's field of the value, when the dialog shown is that one.
  static TWinControl* Field(std::size_t dialog) {
    TCustomForm* f = Screen->ActiveForm();
    switch (dialog) {
      case 0:
        if (auto* d = dynamic_cast<TMenuInfoEasyForm*>(f)) return d->etPrice1;
        break;
      case 1:
        if (auto* d = dynamic_cast<TMemberTypeForm*>(f)) return d->neMemDiscount;
        break;
      case 2:
        if (auto* d = dynamic_cast<TMemberEditZYForm*>(f)) return d->etMemDiscount;
        break;
      case 3:
        if (auto* d = dynamic_cast<TDiscountInfoForm*>(f)) return d->etDiscount;
        break;
      default:
        if (auto* d = dynamic_cast<TTakenIncomAddEditForm*>(f)) return d->etTokenIncome;
        break;
    }
    return nullptr;
  }
  // What the window's list shows of the dialog's value on its row, as the
  // dialog left it (the list's row found again by its key).
  String ListShows(std::size_t dialog) {
    TDataSet* list = nullptr;
    const char* column = kDialogs[dialog].Column;
    switch (dialog) {
      case 0:
        list = Db->asMenuSysSet;
        if (list->Active()) list->Locate("MenuID", Variant(String("01001")), TLocateOptions{});
        break;
      case 1:
        list = Db->asMemInfoType;
        if (list->Active()) list->Locate("MemTypeID", Variant(String("101")), TLocateOptions{});
        break;
      case 2:
        list = Db->asMemberInfo;
        if (list->Active()) list->Locate("MemberCode", Variant(String("13800002")), TLocateOptions{});
        break;
      case 3:
        list = Db->asDiscountSysSet;
        if (list->Active()) list->Locate("SortID", Variant(1), TLocateOptions{});
        break;
      default:
        list = SetDM->asTakenIncomTable;
        if (list->Active()) list->Locate("TokenIncomeID", Variant(String("88")), TLocateOptions{});
        break;
    }
    if (!list || !list->Active() || list->IsEmpty()) return "(no list)";
    return list->FieldByName(column)->DisplayText();
  }
  // The row as text, column by column.
  std::map<String, String> Row(const TDialog& d) { return Row(d.Table, d.Where); }
  std::map<String, String> Row(const char* Table, const String& Where) {
    std::map<String, String> row;
    std::unique_ptr<TADOQuery> q = Query(String("select * from ") + Table + Where);
    if (q->Eof()) return row;
    for (int i = 0; i < q->FieldCount(); ++i) {
      TField* f = q->Fields()->Fields(i);
      row[f->FieldName] = f->IsNull() ? String("(null)") : f->AsString();
    }
    return row;
  }
  Currency Value(const TDialog& d) {
    return Scalar(String("select ") + d.Column + " from " + d.Table + d.Where).AsCurrency();
  }

  void Fail(const String& what) {
    if (Failure.empty()) Failure = what;
    Findings.push_back(what);
  }

  // Opens a window and runs the action `Open` answers; once its dialog is
  // shown, `Keys` types into it and answers it (none when it did not
  // open). A dialog still open after the keys (a value refused) is left
  // with Escape, and at last cancelled. Answers whether it stayed open;
  // `boxes` gets the message boxes shown meanwhile.
  bool RunDialog(const std::function<TAction*()>& Open, const std::function<TCustomForm*()>& Keys,
                 std::vector<String>& boxes) {
    bool stayed = false;
    TAnswerWhenShown answer("", VK_RETURN);
    const std::size_t boxesBefore = Boxes().size();
    TAction* action = Open();
    Script.Set({[&] {
      TCustomForm* form = Keys();
      if (!form) return;
      if (form->ModalResult() == mrNone) {
        stayed = true;
        Press(VK_ESCAPE);
        Pump();
      }
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    }});
    Script.Attach();
    action->Execute();
    Pump();
    Script.Detach();
    for (std::size_t k = boxesBefore; k < Boxes().size(); ++k) boxes.push_back(Boxes()[k].Text);
    return stayed;
  }

  // Runs one sequence on a dialog from the value stored; answers the first
  // rule broken, empty when all held.
  String RunSequence(std::size_t dialog, const String& stored, const std::vector<TStep>& steps) {
    const TDialog& d = kDialogs[dialog];
    Failure.clear();
    Findings.clear();
    Exec(String("update ") + d.Table + " set " + d.Column + " = " + stored + d.Where);
    const std::map<String, String> before = Row(d);
    if (before.empty()) return "the row " + String(d.Table) + d.Where + " is not there";
    // What the keys asked for: the value last typed, the text the field
    // showed as the dialog opened; whether OK was pressed last.
    std::optional<String> typed;
    String shownAtOpen;
    bool opened = false, ok = false;
    std::vector<String> boxes;
    auto keys = [&]() -> TCustomForm* {
      TWinControl* field = Field(dialog);
      TCustomForm* form = Screen->ActiveForm();
      opened = field != nullptr;
      if (!field) return static_cast<TCustomForm*>(nullptr);
      shownAtOpen = ShownFault ? *ShownFault : field->Text();
      for (const TStep& s : steps) {
        switch (s.Act) {
          case TAct::Tab:
            Press(VK_TAB);
            break;
          case TAct::ShiftTab:
            Press(VK_TAB, SIM_SHIFT);
            break;
          case TAct::Through:
            field->SetFocus();
            Pump();
            Press(VK_TAB);
            break;
          case TAct::Retype:
            field->SetFocus();
            Pump();
            ClearFocusedEdit();
            Type(s.Text);
            Pump();
            typed = s.Text;
            break;
          case TAct::Ok:
            ok = true;
            Press(VK_F5);
            break;
          case TAct::Cancel:
            ok = false;
            Press(VK_ESCAPE);
            break;
        }
        Pump();
        // (A dialog closing has its modal result; it goes once this step
        // returns.)
        if (form->ModalResult() != mrNone) break;
      }
      return form;
    };
    const bool stayed = RunDialog([&] { return Open(dialog); }, keys, boxes);
    if (Tamper) Tamper();
    const String listed = ListFault ? *ListFault : ListShows(dialog);
    CloseWindow();
    if (!opened) return String("the dialog ") + d.Name + " did not open";
    const std::map<String, String> after = Row(d);
    const Currency now = Value(d);
    // What the dialog showed as it opened, what the list shows now: each
    // the value stored then, as the harness writes it.
    if (shownAtOpen != ShownOf(d.Kind, StrToCurr(stored)))
      Fail("shown: " + String(d.Name) + " opened showing \"" + shownAtOpen + "\" for the stored " + stored +
           ", which shows as \"" + ShownOf(d.Kind, StrToCurr(stored)) + "\"");
    if (listed != ShownOf(d.Kind, now))
      Fail("listed: the list of " + String(d.Name) + " shows \"" + listed + "\" for the stored " + CurrToStr(now) +
           ", which shows as \"" + ShownOf(d.Kind, now) + "\"");
    // OK closes the dialog, with no box: every value typed is one it takes.
    if (ok && (stayed || !boxes.empty()))
      Fail("refused: " + String(d.Name) + " stayed open on OK" +
           (boxes.empty() ? String() : " with the box \"" + boxes.front() + "\""));
    if (ok && typed && !stayed) {
      // The value typed; one typed as the field showed it may keep the
      // stored one.
      const bool asShown = *typed == shownAtOpen;
      if (now != StrToCurr(*typed) && !(asShown && now == StrToCurr(stored)))
        Fail("typed: " + String(d.Name) + " stores " + CurrToStr(now) + ", but \"" + *typed + "\" was typed over \"" +
             shownAtOpen + "\" (stored " + stored + ")");
    } else if (now != StrToCurr(stored)) {
      Fail("written back: " + String(d.Name) + " stores " + CurrToStr(now) + ", but the value stored was " + stored +
           " and " + (ok ? String("nothing was typed") : String("the dialog was left with Escape")));
    }
    for (const auto& [column, value] : before) {
      if (column == d.Column) continue;
      const auto found = after.find(column);
      const String nowText = found == after.end() ? String("(gone)") : found->second;
      if (nowText != value) {
        Fail("other column: " + String(d.Name) + " changed " + column + " from \"" + value + "\" to \"" + nowText +
             "\", which no key touched");
        break;
      }
    }
    return Failure;
  }

  TCustomForm* Window = nullptr;
  TIdleScript Script;
  String Failure;
  std::vector<String> Findings;
  std::function<void()> Tamper;
  // A rule's own test: what a faulty dialog would show as it opens, or the
  // list once it closed, in place of what is shown.
  std::optional<String> ShownFault, ListFault;
};

TEST_F(BackOfficeEditRound, EditDialogs) {
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, kSuiteCount);
  std::map<String, int> broken;
  int typedOk = 0, untouchedOk = 0, cancelled = 0;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, "EditDialogs", n);
    TPick pick(random);
    const std::size_t dialog = static_cast<std::size_t>(pick.Below(static_cast<int>(std::size(kDialogs))));
    const String stored = pick.One(kDialogs[dialog].Stored);
    const std::vector<TStep> steps = MakeSteps(pick, kDialogs[dialog]);
    const bool typed = std::any_of(steps.begin(), steps.end(), [](const TStep& s) { return s.Act == TAct::Retype; });
    (steps.back().Act == TAct::Cancel ? cancelled : typed ? typedOk : untouchedOk)++;
    const String failure = RunSequence(dialog, stored, steps);
    if (failure.empty()) continue;
    const String rule = failure.substr(0, failure.find(':'));
    if (broken[rule]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("sequence %d breaks again: %s\n", n, failure.c_str());
      continue;
    }
    // (The last step, OK or Escape, stays.)
    std::vector<TStep> body(steps.begin(), steps.end() - 1);
    std::vector<TStep> shortest = harness::Shorten<TStep>(
        body,
        [&](std::vector<TStep> candidate) {
          candidate.push_back(steps.back());
          const String again = RunSequence(dialog, stored, candidate);
          return !again.empty() && again.substr(0, again.find(':')) == rule;
        },
        40);
    shortest.push_back(steps.back());
    const String last = RunSequence(dialog, stored, shortest);
    ADD_FAILURE() << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence " << n << ", "
                  << kDialogs[dialog].Name << ", stored " << stored << "\n  keys: " << Describe(shortest)
                  << "\n  (before shortening: " << Describe(steps) << ")\n  again alone: "
                  << harness::RunAgain("harness_backoffice", "BackOfficeEditRound.EditDialogs", round.Seed, n);
  }
  for (const auto& [rule, times] : broken) std::printf("broken %d times: %s\n", times, rule.c_str());
  std::printf("%d sequences: %d OK'd with a value typed, %d OK'd untouched, %d left with Escape\n", round.Count,
              typedOk, untouchedOk, cancelled);
}

// --- the member dialog: members added and edited, valid dates by keys ---

// What a manager does in the member dialog: in the valid date's picker a
// section chosen (Home: the year, End: the day, Left and Right), stepped
// (Up, Down) or typed as two digits; the level list stepped down (Level,
// its text the number of Downs); a factor typed over the one shown; then
// OK (F5) or Escape.
enum class TMAct { Home, End, Left, Right, Up, Down, Digits, Level, Factor, Ok, Cancel };
struct TMStep {
  TMStep(TMAct AAct, String AText = String()) : Act(AAct), Text(std::move(AText)) {}
  TMAct Act;
  String Text;
};
bool DateKey(const TMStep& s) { return s.Act <= TMAct::Digits; }

String Describe(const std::vector<TMStep>& steps) {
  String out;
  for (const TMStep& s : steps) {
    const String one = s.Act == TMAct::Home     ? String("Home")
                       : s.Act == TMAct::End    ? String("End")
                       : s.Act == TMAct::Left   ? String("Left")
                       : s.Act == TMAct::Right  ? String("Right")
                       : s.Act == TMAct::Up     ? String("Up")
                       : s.Act == TMAct::Down   ? String("Down")
                       : s.Act == TMAct::Digits ? "type \"" + s.Text + "\""
                       : s.Act == TMAct::Level  ? "the level list, Down x" + s.Text
                       : s.Act == TMAct::Factor ? "the factor emptied, type \"" + s.Text + "\""
                       : s.Act == TMAct::Ok     ? String("F5")
                                                : String("Escape");
    out += (out.empty() ? "" : " | ") + one;
  }
  return out;
}

// The member edited: its valid date stored at the end of a month of 28,
// 29, 30 or 31 days (or inside one), its factor with two, three or four
// decimals, its stored value with more decimals than the fen.
const char kEdited[] = "13800002";
const std::vector<String> kStoredDates = {"2023-02-28", "2024-02-29", "2024-04-30", "2024-01-31",
                                          "2025-11-30", "2026-12-31", "2027-06-15"};
const std::vector<String> kStoredAmounts = {"0", "12.345", "300", "0.005", "1234.5678"};
// The levels' factors, given to the levels in the order of their ids.
const std::vector<String> kLevelFactors = {"0.875", "0.8765", "0.9", "0.85", "0.925", "0.9999", "0.99"};
// Months typed into the picker's month; those whose last day a sequence
// goes to (February more often: 28 or 29 days by the year).
const std::vector<String> kTypedMonths = {"02", "04", "09", "11", "12", "01"};
const std::vector<String> kEndMonths = {"02", "02", "02", "04", "11", "01", "12"};

// One sequence: add a member (its code and name typed) or edit the stored
// one; a few blocks of keys in the valid date's picker (each from Home or
// End), the level stepped (a new member), a factor typed now and then;
// OK, or Escape.
struct TMemberCase {
  bool Add = false;
  String Date, Factor, Amount;  // stored before an edit
  std::vector<TMStep> Steps;
};
TMemberCase MakeMemberCase(TPick& pick) {
  TMemberCase c;
  c.Add = pick.Chance(40);
  c.Date = pick.One(kStoredDates);
  c.Factor = pick.One(kStoredFactors);
  c.Amount = pick.One(kStoredAmounts);
  if (c.Add && pick.Chance(60)) c.Steps.push_back({TMAct::Level, IntToStr(pick.Below(4))});
  const int blocks = 1 + pick.Below(3);
  for (int b = 0; b < blocks; ++b) {
    const int r = pick.Below(100);
    if (r < 40) {
      // A month's last day: now and then the year stepped first (a leap
      // year), a month typed, the day 01, one back; now and then the month
      // stepped from there (the day cut to the next month's length) or the
      // year (the 29th of February cut to the 28th).
      c.Steps.push_back({TMAct::Home});
      if (pick.Chance(60)) c.Steps.push_back({pick.Chance(70) ? TMAct::Up : TMAct::Down});
      c.Steps.push_back({TMAct::Right});
      c.Steps.push_back({TMAct::Digits, pick.One(kEndMonths)});
      c.Steps.push_back({TMAct::Digits, "01"});
      c.Steps.push_back({TMAct::Down});
      const int then = pick.Below(3);
      if (then == 1) {
        c.Steps.push_back({TMAct::Left});
        c.Steps.push_back({pick.Chance(60) ? TMAct::Up : TMAct::Down});
      } else if (then == 2) {
        c.Steps.push_back({TMAct::Home});
        c.Steps.push_back({pick.Chance(50) ? TMAct::Up : TMAct::Down});
      }
    } else if (r < 62) {
      // A month typed (the day cut to its length), the day stepped past
      // its end or before its first.
      c.Steps.push_back({TMAct::Home});
      c.Steps.push_back({TMAct::Right});
      c.Steps.push_back({TMAct::Digits, pick.One(kTypedMonths)});
      if (pick.Chance(60)) c.Steps.push_back({pick.Chance(50) ? TMAct::Up : TMAct::Down});
    } else {
      // A walk of the arrows.
      c.Steps.push_back({pick.Chance(50) ? TMAct::Home : TMAct::End});
      const int n = 1 + pick.Below(5);
      static const std::vector<TMAct> kMoves = {TMAct::Left, TMAct::Right, TMAct::Up, TMAct::Up, TMAct::Down,
                                                TMAct::Down};
      for (int k = 0; k < n; ++k) c.Steps.push_back({pick.One(kMoves)});
    }
  }
  if (pick.Chance(25)) c.Steps.push_back({TMAct::Factor, pick.One(kTypedFactors)});
  c.Steps.push_back({pick.Chance(85) ? TMAct::Ok : TMAct::Cancel});
  return c;
}

// The valid date's picker as the keys leave it, by the harness's calendar:
// the date, and the section Home, End, Left and Right chose (0 the year, 1
// the month, 2 the day). Up and Down step the section (the year within
// 1601..9999, the month and the day wrapping inside the year and the
// month), a day past the end of its month then its last; two digits typed
// set the section (a month then goes on to the day). Whatever the model
// does not follow gives it up.
struct TPickerModel {
  int Y = 0, M = 0, D = 0;
  int Section = -1;
  bool Known = true;
  int Cut[32] = {};  // days cut to a month's end, by the month's length
  int Wrapped = 0;   // days stepped past a month's end or before its first
  void CutDay() {
    if (D > harness::DaysInMonth(Y, M)) {
      ++Cut[harness::DaysInMonth(Y, M)];
      D = harness::DaysInMonth(Y, M);
    }
  }
  void Apply(const TMStep& s) {
    if (!Known) return;
    const auto wrap = [](int x, int lo, int hi) { return x < lo ? hi : x > hi ? lo : x; };
    switch (s.Act) {
      case TMAct::Home: Section = 0; break;
      case TMAct::End: Section = 2; break;
      case TMAct::Left: if (Section > 0) --Section; break;
      case TMAct::Right: if (Section >= 0 && Section < 2) ++Section; break;
      case TMAct::Up:
      case TMAct::Down: {
        const int dir = s.Act == TMAct::Up ? 1 : -1;
        if (Section == 0) Y = std::clamp(Y + dir, 1601, 9999);
        else if (Section == 1) M = wrap(M + dir, 1, 12);
        else if (Section == 2) {
          const int next = D + dir;
          if (next < 1 || next > harness::DaysInMonth(Y, M)) ++Wrapped;
          D = wrap(next, 1, harness::DaysInMonth(Y, M));
        } else Known = false;
        CutDay();
        break;
      }
      case TMAct::Digits: {
        const int v = std::atoi(s.Text.c_str());
        if (Section == 1 && v >= 1 && v <= 12) {
          M = v;
          CutDay();
          Section = 2;
        } else if (Section == 2 && v >= 1 && v <= harness::DaysInMonth(Y, M)) {
          D = v;
        } else {
          Known = false;
        }
        break;
      }
      default: break;
    }
  }
  String Text() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", Y, M, D);
    return buf;
  }
};

// The day `days` from today, by the harness's calendar.
TPickerModel DayFromToday(int days) {
  const std::time_t t = std::time(nullptr);
  std::tm d{};
  localtime_r(&t, &d);
  TPickerModel m;
  harness::FromDayNumber(harness::DayNumber(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday) + days, m.Y, m.M, m.D);
  return m;
}
TPickerModel DateOf(const String& text) {
  TPickerModel m;
  m.Y = std::atoi(text.substr(0, 4).c_str());
  m.M = std::atoi(text.substr(5, 2).c_str());
  m.D = std::atoi(text.substr(8, 2).c_str());
  return m;
}
// A stored date and time as the harness reads it: its day.
String StoredDay(TField* f) {
  if (f->IsNull()) return "(null)";
  const harness::TDateParts p = harness::DateParts(static_cast<double>(f->AsDateTime()));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Y, p.M, p.D);
  return buf;
}

class MemberDialogRound : public BackOfficeEditRound {
 protected:
  void SetUp() override {
    BackOfficeEditRound::SetUp();
    // The code is typed (no card reader in the way); the levels' factors
    // of two, three and four decimals.
    Exec("update SysConfigure set IsICMember = 0");
    Db->LoadSysConfigure();
    Db->SysConfigure.IsICMember = false;
    auto levels = Query("select MemTypeID from MemInfoType where MemTypeID <> '-1' order by MemTypeID");
    std::vector<String> ids;
    for (levels->First(); !levels->Eof(); levels->Next()) ids.push_back(levels->FieldByName("MemTypeID")->AsString());
    for (std::size_t k = 0; k < ids.size(); ++k)
      Exec("update MemInfoType set MemDiscount = " + kLevelFactors[k % kLevelFactors.size()] +
           " where MemTypeID = " + SqlQuoted(ids[k]));
  }

  // What the member list shows of the member's column, as the dialog left
  // the list.
  String Listed(const String& code, const char* column) {
    TDataSet* list = Db->asMemberInfo;
    if (!list->Active() || !list->Locate("MemberCode", Variant(code), TLocateOptions{})) return "(not listed)";
    return list->FieldByName(column)->DisplayText();
  }
  // The harness's writing of a stored date as the list's field shows it.
  static String ListedDate(TField* f) {
    if (f->IsNull()) return String();
    auto* date = dynamic_cast<TDateTimeField*>(f);
    const String format = date && !date->GetDisplayFormat().empty() ? date->GetDisplayFormat()
                                                                     : FormatSettings.ShortDateFormat;
    return harness::DateText(format, harness::DateParts(static_cast<double>(f->AsDateTime())))
        .value_or("(no writing of " + format + ")");
  }

  String RunMember(const TMemberCase& c, const String& code) {
    Failure.clear();
    Findings.clear();
    Exec("delete from MemberInfo where MemberCode like 'H%'");
    if (!c.Add)
      Exec("update MemberInfo set ValidDate = " + SqlQuoted(c.Date) + ", MemDiscount = " + c.Factor +
           ", StoreMoney = " + c.Amount + " where MemberCode = " + SqlQuoted(kEdited));
    const std::map<String, String> before = Row("MemberInfo", " where MemberCode = " + SqlQuoted(kEdited));
    TPickerModel date = c.Add ? DayFromToday(365) : DateOf(c.Date);
    std::optional<String> typed, levelName;
    String shownFactor, shownAmount, shownDate;
    bool opened = false, ok = false;
    std::vector<String> boxes;
    const bool stayed = RunDialog(
        [&] {
          auto* w = OpenWindow<TMemberMainForm>();
          Db->asMemberInfo->Locate("MemberCode", Variant(String(kEdited)), TLocateOptions{});
          return c.Add ? w->atAddMemberInfo : w->atEditMemberInfo;
        },
        [&]() -> TCustomForm* {
          auto* d = dynamic_cast<TMemberEditZYForm*>(Screen->ActiveForm());
          opened = d != nullptr;
          if (!d) return static_cast<TCustomForm*>(nullptr);
          shownFactor = ShownFault ? *ShownFault : d->etMemDiscount->Text();
          shownAmount = d->etStoreMoney->Text();
          {
            const harness::TDateParts p = harness::DateParts(static_cast<double>(d->dtValidDate->Date()));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Y, p.M, p.D);
            shownDate = buf;
          }
          // (The dialog puts its focus on a field of its own as it comes up:
          // each control is typed into once it has the focus.)
          auto focus = [](TWinControl* w) {
            for (int k = 0; k < 5 && !(w->HandleAllocated() && GetFocus() == w->Handle()); ++k) {
              w->SetFocus();
              Pump();
            }
          };
          if (c.Add) {
            for (auto [field, text] : {std::pair<TWinControl*, String>{d->etMemberCode, code},
                                       std::pair<TWinControl*, String>{d->etMemberName, "新会员" + code}}) {
              focus(field);
              Type(text);
              Pump();
            }
          }
          bool inPicker = false;
          for (const TMStep& s : c.Steps) {
            if (DateKey(s) && !inPicker) {
              focus(d->dtValidDate);
              inPicker = true;
            }
            if (!DateKey(s)) inPicker = false;
            // The picker's keys, each a key of its own.
            static const std::map<TMAct, BYTE> kPickerKeys = {{TMAct::Home, VK_HOME}, {TMAct::End, VK_END},
                                                               {TMAct::Left, VK_LEFT}, {TMAct::Right, VK_RIGHT},
                                                               {TMAct::Up, VK_UP},     {TMAct::Down, VK_DOWN}};
            if (const auto key = kPickerKeys.find(s.Act); key != kPickerKeys.end()) Press(key->second);
            switch (s.Act) {
              case TMAct::Digits:
                Type(s.Text);
                break;
              case TMAct::Level: {
                TsuiComboBox* list = d->frMemTypeList->cbMemType;
                focus(list);
                const int downs = std::atoi(s.Text.c_str());
                for (int k = 0; k < downs; ++k) {
                  Press(VK_DOWN);
                  Pump();
                }
                // The level now shown, as the manager reads it.
                levelName = list->Text();
                break;
              }
              case TMAct::Factor:
                focus(d->etMemDiscount);
                ClearFocusedEdit();
                Type(s.Text);
                typed = s.Text;
                break;
              case TMAct::Ok:
                ok = true;
                Press(VK_F5);
                break;
              case TMAct::Cancel:
                ok = false;
                Press(VK_ESCAPE);
                break;
              default:
                break;
            }
            Pump();
            date.Apply(s);
            if (d->ModalResult() != mrNone) break;
          }
          return d;
        },
        boxes);
    if (!opened) {
      CloseWindow();
      return String("the member dialog did not open");
    }
    const String who = c.Add ? "the new member " + code : String("the member ") + kEdited;
    const String subject = c.Add ? code : String(kEdited);
    if (Tamper) Tamper();
    // What the list shows once the dialog closed, before the window goes.
    const String listedFactor = ListFault ? *ListFault : Listed(subject, "MemDiscount");
    const String listedDate = Listed(subject, "ValidDate");
    const String listedAmount = Listed(subject, "StoreMoney");
    CloseWindow();
    Stats.Sequences++;
    if (ok && (stayed || !boxes.empty()))
      Fail("refused: the member dialog stayed open on OK" +
           (boxes.empty() ? String() : " with the box \"" + boxes.front() + "\""));
    // The dialog as it opened on the stored member.
    if (!c.Add) {
      if (shownFactor != ShownOf(TShown::Factor, StrToCurr(c.Factor)))
        Fail("shown: the member dialog opened showing the factor \"" + shownFactor + "\" for the stored " + c.Factor);
      if (shownAmount != ShownOf(TShown::Money, StrToCurr(c.Amount)))
        Fail("shown: the member dialog opened showing the stored value \"" + shownAmount + "\" for the stored " +
             c.Amount);
      if (shownDate != c.Date)
        Fail("shown: the member dialog opened showing the valid date " + shownDate + " for the stored " + c.Date);
    }
    std::unique_ptr<TADOQuery> q =
        Query("select * from MemberInfo where MemberCode = " + SqlQuoted(subject));
    const bool stored = !q->Eof();
    if (c.Add && !(ok && !stayed)) {
      if (stored) Fail("stored: " + who + " is stored, though the dialog was left with Escape");
      return Failure;
    }
    if (!stored) {
      Fail("stored: " + who + " is not stored");
      return Failure;
    }
    const bool written = ok && !stayed;
    // The valid date: the one the keys asked for (an edit left: as stored).
    const String validNow = StoredDay(q->FieldByName("ValidDate"));
    if (written && date.Known) {
      Stats.Dates++;
      for (int len = 28; len <= 31; ++len) Stats.Cut[len] += date.Cut[len] > 0;
      Stats.Wrapped += date.Wrapped > 0;
      Stats.LastDays[harness::DaysInMonth(date.Y, date.M)] += date.D == harness::DaysInMonth(date.Y, date.M);
    }
    if (written && date.Known && validNow != date.Text())
      Fail("valid date: " + who + " stores the valid date " + validNow + ", but the keys asked for " + date.Text());
    if (!written && validNow != c.Date)
      Fail("valid date: " + who + " stores the valid date " + validNow + ", but the dialog was left and it was " +
           c.Date);
    // The factor: typed; else the level's (a new member) or the one stored.
    const Currency factorNow = q->FieldByName("MemDiscount")->AsCurrency();
    if (written && typed) {
      if (factorNow != StrToCurr(*typed))
        Fail("factor: " + who + " stores the factor " + CurrToStr(factorNow) + ", but \"" + *typed + "\" was typed");
    } else if (c.Add) {
      const String level = levelName ? *levelName : q->FieldByName("MemTypeName")->AsString();
      const Currency want = Scalar("select MemDiscount from MemInfoType where MemTypeName = " + SqlQuoted(level))
                                .AsCurrency();
      if (factorNow != want)
        Fail("factor: " + who + " of the level " + level + " stores the factor " + CurrToStr(factorNow) +
             ", but the level's is " + CurrToStr(want));
      if (levelName && q->FieldByName("MemTypeName")->AsString() != *levelName)
        Fail("factor: " + who + " stores the level " + q->FieldByName("MemTypeName")->AsString() +
             ", but the dialog showed " + *levelName);
    } else if (factorNow != StrToCurr(c.Factor)) {
      Fail("factor: " + who + " stores the factor " + CurrToStr(factorNow) + ", but " + c.Factor +
           " was stored and no factor typed");
    }
    // What the list shows is what is stored.
    if (listedFactor != ShownOf(TShown::Factor, factorNow))
      Fail("listed: the member list shows the factor \"" + listedFactor + "\" of " + who + ", stored " +
           CurrToStr(factorNow));
    if (listedAmount != ShownOf(TShown::Money, q->FieldByName("StoreMoney")->AsCurrency()))
      Fail("listed: the member list shows the stored value \"" + listedAmount + "\" of " + who + ", stored " +
           CurrToStr(q->FieldByName("StoreMoney")->AsCurrency()));
    if (listedDate != ListedDate(q->FieldByName("ValidDate")))
      Fail("listed: the member list shows the valid date \"" + listedDate + "\" of " + who + ", stored " + validNow);
    // An edit keeps every column it did not ask to change.
    if (!c.Add) {
      const std::map<String, String> after = Row("MemberInfo", " where MemberCode = " + SqlQuoted(kEdited));
      for (const auto& [column, value] : before) {
        if (column == "ValidDate" || column == "MemDiscount") continue;
        const auto found = after.find(column);
        const String nowText = found == after.end() ? String("(gone)") : found->second;
        if (nowText != value) {
          Fail("other column: the member dialog changed " + column + " from \"" + value + "\" to \"" + nowText +
               "\", which no key touched");
          break;
        }
      }
    }
    return Failure;
  }

  struct {
    int Sequences = 0, Dates = 0, Wrapped = 0;
    int Cut[32] = {}, LastDays[32] = {};
  } Stats;
};

// Fixed cases run before a round's own: the stored member's valid date
// taken past the end of a month of each length by the picker's keys.
struct TFixedMemberCase {
  const char* Name;
  const char* Stored;
  std::vector<TMStep> Steps;
};
const TFixedMemberCase kFixedMemberCases[] = {
    // 28 February stepped into a leap year, then past the 28th: the 29th.
    {"to the 29th of February", "2023-02-28", {{TMAct::Home}, {TMAct::Up}, {TMAct::End}, {TMAct::Up}, {TMAct::Ok}}},
    // The 29th of February a year on: the 28th.
    {"the 29th of February a year on", "2024-02-29", {{TMAct::Home}, {TMAct::Up}, {TMAct::Ok}}},
    // The 31st of January a month on, in a leap year: the 29th of February.
    {"the 31st of January a month on", "2024-01-31", {{TMAct::Home}, {TMAct::Right}, {TMAct::Up}, {TMAct::Ok}}},
    // Past the 30th of April and the 31st of December: the 1st.
    {"past the 30th of April", "2024-04-30", {{TMAct::End}, {TMAct::Up}, {TMAct::Ok}}},
    {"past the 31st of December", "2026-12-31", {{TMAct::End}, {TMAct::Up}, {TMAct::Ok}}},
    // Before the 1st of March of a year without the 29th of February: the
    // 31st of March; then February: the 28th.
    {"back from the 1st of March", "2023-03-01",
     {{TMAct::End}, {TMAct::Down}, {TMAct::Left}, {TMAct::Down}, {TMAct::Ok}}},
};

TEST_F(MemberDialogRound, MemberDialogs) {
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, 80);
  if (round.Only < 0 && round.First == 0)
    for (const TFixedMemberCase& f : kFixedMemberCases) {
      TMemberCase c;
      c.Date = f.Stored;
      c.Factor = "0.8751";
      c.Amount = "12.345";
      c.Steps = f.Steps;
      const String failure = RunMember(c, "H0");
      if (!failure.empty())
        ADD_FAILURE() << failure << "\n  fixed case (" << f.Name << "), the member stored valid until " << f.Stored
                      << "\n  keys: " << Describe(f.Steps);
    }
  std::map<String, int> broken;
  int adds = 0, edits = 0, cancelled = 0, typedFactors = 0;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, "MemberDialogs", n);
    TPick pick(random);
    const TMemberCase c = MakeMemberCase(pick);
    (c.Add ? adds : edits)++;
    cancelled += c.Steps.back().Act == TMAct::Cancel;
    typedFactors += std::any_of(c.Steps.begin(), c.Steps.end(), [](const TMStep& s) { return s.Act == TMAct::Factor; });
    const String code = "H" + IntToStr(n);
    const String failure = RunMember(c, code);
    if (failure.empty()) continue;
    const String rule = failure.substr(0, failure.find(':'));
    if (broken[rule]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("sequence %d breaks again: %s\n", n, failure.c_str());
      continue;
    }
    TMemberCase shortest = c;
    std::vector<TMStep> body(c.Steps.begin(), c.Steps.end() - 1);
    body = harness::Shorten<TMStep>(
        body,
        [&](std::vector<TMStep> candidate) {
          TMemberCase again = c;
          candidate.push_back(c.Steps.back());
          again.Steps = std::move(candidate);
          const String f = RunMember(again, code);
          return !f.empty() && f.substr(0, f.find(':')) == rule;
        },
        40);
    body.push_back(c.Steps.back());
    shortest.Steps = body;
    const String last = RunMember(shortest, code);
    ADD_FAILURE() << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence " << n << ", "
                  << (c.Add ? String("a member added") : "the member edited, stored valid until " + c.Date +
                                                             " at " + c.Factor + " with " + c.Amount)
                  << "\n  keys: " << Describe(shortest.Steps) << "\n  (before shortening: " << Describe(c.Steps)
                  << ")\n  again alone: "
                  << harness::RunAgain("harness_backoffice", "MemberDialogRound.MemberDialogs", round.Seed, n);
  }
  for (const auto& [rule, times] : broken) std::printf("broken %d times: %s\n", times, rule.c_str());
  std::printf("%d sequences: %d members added, %d edited, %d left with Escape, %d with a factor typed; %d valid "
              "dates followed to the day, %d of them stepped past a month's end or before its first; a day cut to "
              "the end of a month of 28 days in %d, 29 in %d, 30 in %d, 31 in %d; ending on the last day of a "
              "month of 28 days %d, 29 %d, 30 %d, 31 %d\n",
              round.Count, adds, edits, cancelled, typedFactors, Stats.Dates, Stats.Wrapped, Stats.Cut[28],
              Stats.Cut[29], Stats.Cut[30], Stats.Cut[31], Stats.LastDays[28], Stats.LastDays[29],
              Stats.LastDays[30], Stats.LastDays[31]);
}

// The member dialog's rules find their faults: a valid date stored a day
// off, a level's factor of four decimals stored rounded, the dialog
// showing a stored factor rounded, the list showing one rounded.
TEST_F(MemberDialogRound, RulesFindTheirFaults) {
  const struct {
    const char* Rule;
    bool Add;
    const char* Date;
    std::vector<TMStep> Steps;
    const char* Fault;  // SQL (with "%s" for the member's code), or what is shown ("shown:", "listed:")
  } cases[] = {
      // The 29th of February stepped past (to the 1st) and back, stored as
      // the 28th.
      {"valid date", false, "2024-02-29", {{TMAct::End}, {TMAct::Up}, {TMAct::Down}, {TMAct::Ok}},
       "update MemberInfo set ValidDate = '2024-02-28' where MemberCode = '%s'"},
      // April's last day reached from its 1st, stored as the day after.
      {"valid date", true, "", {{TMAct::Home}, {TMAct::Right}, {TMAct::Digits, "04"}, {TMAct::Digits, "01"},
                                {TMAct::Down}, {TMAct::Ok}},
       "update MemberInfo set ValidDate = '2028-05-01' where MemberCode = '%s'"},
      {"factor", true, "", {{TMAct::Level, "1"}, {TMAct::Ok}},
       "update MemberInfo set MemDiscount = 0.88 where MemberCode = '%s'"},
      {"factor", false, "2026-12-31", {{TMAct::End}, {TMAct::Up}, {TMAct::Ok}},
       "update MemberInfo set MemDiscount = 0.88 where MemberCode = '%s'"},
      {"other column", false, "2024-01-31", {{TMAct::End}, {TMAct::Down}, {TMAct::Ok}},
       "update MemberInfo set StoreMoney = StoreMoney + 0.01 where MemberCode = '%s'"},
      {"shown", false, "2024-04-30", {{TMAct::Ok}}, "shown:0.88"},
      {"listed", false, "2025-11-30", {{TMAct::Cancel}}, "listed:0.88"},
  };
  int k = 0;
  for (const auto& c : cases) {
    TMemberCase mc;
    mc.Add = c.Add;
    mc.Date = c.Add ? String("2027-06-15") : String(c.Date);
    mc.Factor = "0.8751";
    mc.Amount = "12.345";
    mc.Steps = c.Steps;
    const String code = "H9" + IntToStr(k++);
    const String subject = c.Add ? code : String(kEdited);
    Tamper = nullptr;
    ShownFault.reset();
    ListFault.reset();
    EXPECT_EQ(RunMember(mc, code), "") << "the member breaks a rule before any fault is put in: " << Describe(c.Steps);
    const String fault = c.Fault;
    if (fault.rfind("shown:", 0) == 0) ShownFault = fault.substr(6);
    else if (fault.rfind("listed:", 0) == 0) ListFault = fault.substr(7);
    else {
      String sql = fault;
      sql.replace(sql.find("%s"), 2, subject);
      Tamper = [this, sql] { Exec(sql); };
    }
    RunMember(mc, code);
    Tamper = nullptr;
    ShownFault.reset();
    ListFault.reset();
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos)
        << "the rule \"" << c.Rule << "\" did not find: " << c.Fault << "\n  keys: " << Describe(c.Steps)
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

// Each rule finds the fault it exists for, put into the row after a short
// sequence that every rule passes.
TEST_F(BackOfficeEditRound, RulesFindTheirFaults) {
  const struct {
    const char* Rule;
    std::size_t Dialog;
    const char* Stored;
    std::vector<TStep> Steps;
    const char* Fault;
  } cases[] = {
      // An untouched value written back rounded to the dialog's decimals.
      {"written back", 0, "12.345", {{TAct::Through}, {TAct::Ok}},
       "update Menu set Price1 = 12.35 where MenuID = '01001'"},
      {"written back", 2, "0.875", {{TAct::Ok}}, "update MemberInfo set MemDiscount = 0.88 where MemberCode = '13800002'"},
      // Escape that wrote the value typed.
      {"written back", 1, "0.875", {{TAct::Retype, "0.5"}, {TAct::Cancel}},
       "update MemInfoType set MemDiscount = 0.5 where MemTypeID = '101'"},
      // A value typed not stored.
      {"typed", 3, "0.875", {{TAct::Retype, "0.5"}, {TAct::Ok}}, "update Discount set Discount = 0.875 where SortID = 1"},
      {"typed", 4, "12.345", {{TAct::Retype, "7.5"}, {TAct::Tab}, {TAct::Ok}},
       "update TakenIncomTable set TokenIncome = 7.49 where TokenIncomeID = '88'"},
      // Another column of the row changed.
      {"other column", 0, "12.345", {{TAct::Tab}, {TAct::Ok}},
       "update Menu set MenuName30 = MenuName30 || 'x' where MenuID = '01001'"},
      {"other column", 2, "0.875", {{TAct::Retype, "0.9"}, {TAct::Ok}},
       "update MemberInfo set StoreMoney = StoreMoney + 0.01 where MemberCode = '13800002'"},
  };
  for (const auto& c : cases) {
    Tamper = nullptr;
    EXPECT_EQ(RunSequence(c.Dialog, c.Stored, c.Steps), "")
        << "the row breaks a rule before any fault is put in: " << kDialogs[c.Dialog].Name << ", " << Describe(c.Steps);
    Tamper = [this, &c] { Exec(c.Fault); };
    RunSequence(c.Dialog, c.Stored, c.Steps);
    Tamper = nullptr;
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos)
        << "the rule \"" << c.Rule << "\" did not find: " << c.Fault << "\n  keys: " << Describe(c.Steps)
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
  // What a dialog shows as it opens, or the list once it closed, other than
  // what is stored: a factor or an amount cut to two decimals, an amount
  // with all its decimals.
  const struct {
    const char* Rule;
    std::size_t Dialog;
    const char* Stored;
    std::vector<TStep> Steps;
    bool InList;
    const char* Shown;
  } shownCases[] = {
      {"shown", 2, "0.875", {{TAct::Ok}}, false, "0.88"},
      {"shown", 0, "12.345", {{TAct::Tab}, {TAct::Ok}}, false, "12.34"},
      {"shown", 3, "0.9", {{TAct::Cancel}}, false, "0.9"},
      {"listed", 1, "0.8751", {{TAct::Through}, {TAct::Ok}}, true, "0.88"},
      {"listed", 4, "12.3456", {{TAct::Ok}}, true, "12.3456"},
      {"listed", 2, "0.88", {{TAct::Retype, "0.86"}, {TAct::Ok}}, true, "0.88"},
  };
  for (const auto& c : shownCases) {
    ShownFault.reset();
    ListFault.reset();
    EXPECT_EQ(RunSequence(c.Dialog, c.Stored, c.Steps), "")
        << "the row breaks a rule before any fault is put in: " << kDialogs[c.Dialog].Name << ", " << Describe(c.Steps);
    (c.InList ? ListFault : ShownFault) = String(c.Shown);
    RunSequence(c.Dialog, c.Stored, c.Steps);
    ShownFault.reset();
    ListFault.reset();
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos)
        << "the rule \"" << c.Rule << "\" did not find " << kDialogs[c.Dialog].Name << " showing \"" << c.Shown
        << "\" " << (c.InList ? "in its list" : "as it opened") << " for " << c.Stored
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

}  // namespace backoffice_harness
