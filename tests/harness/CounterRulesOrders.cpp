// The counter's rules on orders' states: no order settled twice, a
// settled state other than paid with its receipt only by a box ticked, no
// order left open but the one on screen, a held order keeps its lines, and
// a receipt counted as printed reached the printer.
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckOrderRules(const TStored& s) {
  auto heads = Query("select OrderID, OrderState, PrintOrder, MemoInfo from OrderInfo order by OrderID");
  int settled = 0;
  std::vector<String> printedIds;
  for (heads->First(); !heads->Eof(); heads->Next()) {
    auto f = [&](const char* n) { return heads->FieldByName(n); };
    const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
    const bool closed = Closed(state);
    if (closed) ++settled;
    // The order's memo (the cashier window's remark, the take-away entry's
    // 送餐地址) holds only characters typed or pasted while that order was
    // on screen (the cashier window's and the counter sale's remark stays
    // from one order to the next: there, any typed in the sequence): a
    // memo the program made up is not. An order stores the memo it showed
    // as it last left the screen (the cashier window's remark as shown
    // then, where known; otherwise the one stored then, which nothing
    // changes while the order is off screen). The cashier window's order
    // on screen may have written a remark typed since.
    const String memo = f("MemoInfo")->AsString();
    const auto log = Logs.find(id);
    if (log != Logs.end() && !(Window == TWindow::Cashier && id == s.Current)) {
      const std::optional<String>& left = log->second.RemarkLeft ? log->second.RemarkLeft : log->second.MemoLast;
      if (left && *left != memo)
        Fail("order memo: order " + id + " (" + state + ") stores the memo \"" + memo +
             "\", but it left the screen with \"" + *left + "\"");
    }
    if (!memo.empty()) {
      const String typed =
          (Window == TWindow::TakeAway ? (log == Logs.end() ? String() : log->second.Typed) : SequenceTyped) + MemoStart;
      for (std::size_t k = 0, n = Utf8Count(memo); k < n; ++k) {
        const std::size_t at = Utf8Offset(memo, k);
        const String one = memo.substr(at, Utf8Offset(memo, k + 1) - at);
        if (typed.find(one) == String::npos) {
          Fail("order memo: order " + id + " (" + state + ") stores the memo \"" + memo + "\", but \"" + one +
               "\" was never typed while it was on screen");
          break;
        }
      }
    }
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

  // The order slip printed (F9) for a recalled order carries its memo as
  // its title, as the printer takes text (GBK); the slips go to the
  // kitchen's port, a file that takes every job.
  std::string slips;
  if (fs::exists(Folder + "PrinterCOM1.bin")) {
    std::ifstream in(Folder + "PrinterCOM1.bin", std::ios::binary);
    slips.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const auto& [id, title] : SlipsWanted) {
    if (title.empty()) continue;
    const std::string gbk = Utf8ToGbk(title);
    if (ShownFault == "screen: slip")
      for (std::size_t at = slips.find(gbk); at != std::string::npos; at = slips.find(gbk)) slips.erase(at, gbk.size());
    if (slips.find(gbk) == std::string::npos || slips.find(id.c_str()) == std::string::npos) {
      Fail("memo on the slip: the order slip of order " + id + " recalled does not carry its memo \"" + title +
           "\"");
      break;
    }
  }
}

// A memo typed for an order held (after the 送 its remark starts with),
// another typed for the next, the first recalled (the second held in its
// place) and settled.
const char kRecallMemo[] =
    "click customer | type \"少辣\" | click code | type \"01001\" | Enter | F2 | Y | click customer | "
    "type \"走冰\" | click code | type \"01002\" | Enter | F1 | Enter | Y | Y | click code | F5 | F5 | Y | Enter";

// Each rule on orders' states finds the fault it exists for.
const TRuleCase kOrderRuleCases[] = {
    {"held order", TWindow::Cashier, false, kHold, "delete from OrderList"},
    {"left open", TWindow::Cashier, false, kHold, "update OrderInfo set OrderState = '消费'"},
    {"order memo", TWindow::Cashier, false, kHold, "update OrderInfo set MemoInfo = '少辣'"},
    {"order memo", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemoInfo = '少辣'"},
    // An order held, another taken, the first recalled and settled: the
    // first stored with the memo of the second.
    {"order memo", TWindow::Cashier, false, kRecallMemo,
     "update OrderInfo set MemoInfo = '送走冰1号桌' where MemoInfo = '送少辣1号桌'"},
    // The remark typed after the first dish of an order held, recalled and
    // settled stored without it (the remark of its first dish).
    {"order memo", TWindow::Cashier, false, kRecallMemoShown,
     "update OrderInfo set MemoInfo = '送1号桌' where MemoInfo = '送1号桌少辣'"},
    // The recalled order's memo shown as the other order's: on screen, in
    // its checkout, missing from its slip.
    {"memo shown", TWindow::Cashier, false, kRecallMemoShown, "screen: remark 送1号桌走冰"},
    {"memo in the checkout", TWindow::Cashier, false, kRecallMemoShown, "screen: checkout 送1号桌走冰"},
    {"memo on the slip", TWindow::Cashier, false, kRecallMemoShown, "screen: slip"},
    // A settled order stored as held: its message counts a settlement.
    {"times, but", TWindow::Cashier, false, kSettle, "update OrderInfo set OrderState = '挂单'"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set PrintOrder = ''"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set OrderState = '免费'"},
};

TEST_F(CounterRound, OrderRulesFindTheirFaults) { ExpectRulesFind(kOrderRuleCases); }

}  // namespace counter_harness
