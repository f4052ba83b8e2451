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
//    takes.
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

#include "HarnessSupport.h"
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

// One edit dialog: the row it edits (table, condition), the column of the
// value, values stored with more decimals than the dialog shows, values a
// manager types (each within the dialog's decimals and range).
struct TDialog {
  const char* Name;
  const char* Table;
  const char* Column;
  const char* Where;
  std::vector<String> Stored, Typed;
};
const std::vector<String> kStoredMoney = {"12.345", "12.3456", "7.1", "0.005", "18"};
const std::vector<String> kTypedMoney = {"12.34", "5", "0.01", "100", "7.5", "12.35"};
const std::vector<String> kStoredFactors = {"0.875", "0.8751", "0.88", "0.9", "0.999"};
const std::vector<String> kTypedFactors = {"0.86", "0.9", "1", "0.5", "0.01", "0.88"};
const TDialog kDialogs[] = {
    {"菜品信息[修改] 价格", "Menu", "Price1", " where MenuID = '01001'", kStoredMoney, kTypedMoney},
    {"会员等级[编辑] 折扣", "MemInfoType", "MemDiscount", " where MemTypeID = '101'", kStoredFactors, kTypedFactors},
    {"会员[编辑] 折扣", "MemberInfo", "MemDiscount", " where MemberCode = '13800002'", kStoredFactors, kTypedFactors},
    {"打折设置[修改] 折扣", "Discount", "Discount", " where SortID = 1", kStoredFactors, kTypedFactors},
    {"代金劵信息[修改] 面值", "TakenIncomTable", "TokenIncome", " where TokenIncomeID = '88'", kStoredMoney,
     kTypedMoney},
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
  // The row as text, column by column.
  std::map<String, String> Row(const TDialog& d) {
    std::map<String, String> row;
    std::unique_ptr<TADOQuery> q = Query(String("select * from ") + d.Table + d.Where);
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
    bool opened = false, ok = false, stayed = false;
    std::vector<String> boxes;
    {
      TAnswerWhenShown answer("", VK_RETURN);
      const std::size_t boxesBefore = Boxes().size();
      TAction* action = Open(dialog);
      Script.Set({[&] {
        TWinControl* field = Field(dialog);
        TCustomForm* form = Screen->ActiveForm();
        opened = field != nullptr;
        if (!field) return;
        shownAtOpen = field->Text();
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
        // A dialog still open (a value refused) is left with Escape, and
        // at last cancelled.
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
    }
    CloseWindow();
    if (!opened) return String("the dialog ") + d.Name + " did not open";
    if (Tamper) Tamper();
    const std::map<String, String> after = Row(d);
    const Currency now = Value(d);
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
}

}  // namespace backoffice_harness
