// The counter harness's rules read the stored rows once per sequence: the
// lines by SQL, what the keys made of each line, the members the keys may
// have chosen. Each group of rules then compares what it reads with the
// model (CounterRules<group>.cpp, each with its own test beside it).
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckRules(const String& current, StatusPrinterServer* server) {
  TStored s;
  s.Current = current;
  s.Server = server;
  {
    auto q = Query("select OrderID, MenuID, MenuNum, Price, SortID, MenuName, MenuMemo, MenuState2, Discount "
                   "from OrderList order by OrderID, SortID");
    for (q->First(); !q->Eof(); q->Next()) {
      auto f = [&](const char* n) { return q->FieldByName(n); };
      s.Lines[f("OrderID")->AsString()].push_back(
          {f("MenuID")->AsString(), std::llround(f("MenuNum")->AsFloat() * 100),
           static_cast<long long>(f("Price")->AsCurrency().Val), f("SortID")->AsInteger(), f("MenuName")->AsString(),
           f("MenuMemo")->AsString(), f("MenuState2")->AsInteger(), std::llround(f("Discount")->AsFloat() * 10000)});
    }
  }
  // What the keys made of each stored line: a gift or not, its memo.
  for (const auto& [id, list] : s.Lines)
    for (const TLine& l : list) s.Wants[{id, l.Sort}] = LineWant(id, l.Sort, l.Dish);
  s.Chosen = ChosenMembers();
  // The member first: a member not chosen makes every due after it wrong,
  // and is named for what it is.
  CheckMemberRules(s);
  CheckMoneyRules(s);
  CheckOrderRules(s);
  CheckLineRules(s);
}

void CounterRound::ExpectRulesFind(const TRuleCase* cases, std::size_t count) {
  for (const TRuleCase& c : std::vector<TRuleCase>(cases, cases + count)) {
    Window = c.Window;
    Discounted = c.Discounted;
    Settings = c.Settings;
    const std::vector<TBurst> keys = ParseKeys(c.Keys);
    Tamper = nullptr;
    const String clean = RunSequence(keys, TPrinter::Answers);
    EXPECT_EQ(clean, "") << "the stored rows break a rule before any fault is put in: " << c.Keys;
    // (A fault in what the cashier window shows is put in as the
    // sequence runs.)
    const bool shown = String(c.Fault).rfind("screen: ", 0) == 0;
    if (shown) ShownFault = c.Fault;
    else Tamper = [this, &c] { Exec(c.Fault); };
    RunSequence(keys, TPrinter::Answers);
    Tamper = nullptr;
    ShownFault.clear();
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos)
        << "the rule \"" << c.Rule << "\" did not find: " << c.Fault << "\n  keys: " << c.Keys
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

}  // namespace counter_harness
