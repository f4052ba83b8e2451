// The counter's rules on orders' states: no order settled twice, a
// settled state other than paid with its receipt only by a box ticked, no
// order left open but the one on screen, a held order keeps its lines, and
// a receipt counted as printed reached the printer.
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckOrderRules(const TStored& s) {
  auto heads = Query("select OrderID, OrderState, PrintOrder from OrderInfo order by OrderID");
  int settled = 0;
  std::vector<String> printedIds;
  for (heads->First(); !heads->Eof(); heads->Next()) {
    auto f = [&](const char* n) { return heads->FieldByName(n); };
    const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
    const bool closed = Closed(state);
    if (closed) ++settled;
    static const std::vector<TLine> none;
    const auto found = s.Lines.find(id);
    const std::vector<TLine>& list = found == s.Lines.end() ? none : found->second;
    if (closed && !Trim(f("PrintOrder")->AsString()).empty()) {
      printedIds.push_back(id);
    }
    // The checkout's boxes (on account, free, returned; print the
    // receipt, ticked at first) change only by Space, the key that
    // ticks a box.
    if (closed && (state != OrderStatePaid || Trim(f("PrintOrder")->AsString()).empty())) {
      const auto log = Logs.find(id);
      if (log == Logs.end() || !log->second.Space)
        Fail("order " + id + " was stored " + state +
             (Trim(f("PrintOrder")->AsString()).empty() ? String(" without its receipt") : String()) +
             ", though no box was ticked (no Space pressed)");
    }
    if (state == OrderStateOpen && id != s.Current)
      Fail("order " + id + " is left open but is neither on screen (" + s.Current + ") nor held");
    // An order held (by F2, or in the place of one recalled) keeps every
    // line it held when it last left the screen.
    if (state == OrderStateHeld && id != s.Current) {
      const auto log = Logs.find(id);
      if (log != Logs.end() && !log->second.Left.empty()) {
        std::set<int> now;
        for (const TLine& l : list) now.insert(l.Sort);
        for (const int sort : log->second.Left.back())
          if (now.count(sort) == 0) {
            Fail("held order " + id + " lost its line " + IntToStr(sort) + ": it held " +
                 IntToStr(static_cast<int>(log->second.Left.back().size())) + " line(s) when it left the screen, " +
                 IntToStr(static_cast<int>(now.size())) + " now");
            break;
          }
      }
    }
  }
  int settledBoxes = 0, notPrinted = 0;
  for (const TShownBox& b : Boxes()) {
    settledBoxes += b.Text == kPrinting || b.Text == kDone;
    notPrinted += b.Text == kNotPrinted;
  }
  if (settledBoxes > settled)
    Fail("settled " + IntToStr(settledBoxes) + " times, but " + IntToStr(settled) + " orders are settled");

  // Receipts counted as printed reached the printer.
  std::string paper;
  if (s.Server) {
    for (const std::string& job : s.Server->Jobs()) paper += job;
  } else if (fs::exists(Folder + "PrinterUSB.bin")) {
    std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
    paper.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int missing = 0;
  String missingId;
  for (const String& id : printedIds)
    if (paper.find(id) == std::string::npos) {
      ++missing;
      missingId = id;
    }
  if (missing > notPrinted)
    Fail("the receipt of order " + missingId + " counts as printed but never reached the printer (" +
         IntToStr(missing) + " missing, " + IntToStr(notPrinted) + " reported unprinted)");
}

// Each rule on orders' states finds the fault it exists for.
const TRuleCase kOrderRuleCases[] = {
    {"held order", TWindow::Cashier, false, kHold, "delete from OrderList"},
    {"left open", TWindow::Cashier, false, kHold, "update OrderInfo set OrderState = '消费'"},
    // A settled order stored as held: its message counts a settlement.
    {"times, but", TWindow::Cashier, false, kSettle, "update OrderInfo set OrderState = '挂单'"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set PrintOrder = ''"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set OrderState = '免费'"},
};

TEST_F(CounterRound, OrderRulesFindTheirFaults) { ExpectRulesFind(kOrderRuleCases); }

}  // namespace counter_harness
