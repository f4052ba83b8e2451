// The counter's money rules: each stored order's amount is the sum of its
// lines at the fixture's prices; a paid order's due is that amount at the
// checkout's settings and the member's factor; what was tendered less the
// change is the due, and the incomes add up to it, each as the keys paid
// it; an order not paid books nothing; a card's number only with a split.
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckMoneyRules(const TStored& s) {
  auto heads = Query(
      "select OrderID, OrderState, SumTotal, PaidUpM, CusPayment, OddChange, CashIncome, TokenIncome, "
      "CreditCardIncome, MemberCardInCome, LowPrice, MemberCode, IsUnionCheckout, CreditCardID, AllDiscount, "
      "StartupDiscount, AR, IsDiscount, Discount, IsPreferential, PreferentialPrice, TotalPreferential "
      "from OrderInfo order by OrderID");
  for (heads->First(); !heads->Eof(); heads->Next()) {
    auto f = [&](const char* n) { return heads->FieldByName(n); };
    const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
    // The counter's tables have no minimum charge: an order's amount is
    // its lines'.
    if (Fen(f("LowPrice")) != 0)
      Fail("order " + id + " has a minimum charge of " + CurrToStr(f("LowPrice")->AsCurrency()) +
           ", though its table has none");
    // A stored amount (settled, held, a finished take-away order) is the
    // harness's own sum of the lines.
    // (A held order recalled to the screen keeps the amount it was held
    // with until it is held or settled again.)
    if (Stored(state) || (state == OrderStateHeld && id != s.Current)) {
      const long long want = ModelAmount(s, id);
      if (Fen(f("SumTotal")) != want)
        Fail("order " + id + " (" + state + ") stores the amount " + CurrToStr(f("SumTotal")->AsCurrency()) +
             " but its lines at the dishes' prices add up to " + Yuan(want));
    }
    // Stored value is never paid at the counter: no member-card income.
    if (Stored(state) && f("MemberCardInCome")->AsCurrency().Val != 0)
      Fail("card income: order " + id + " books " + CurrToStr(f("MemberCardInCome")->AsCurrency()) +
           " as paid from a member's card, which the counter never takes");
    // Every order's incomes, whatever its state: only a paid order
    // books any, an order held, open, on account, free or returned none
    // (nor anything tendered or given back).
    if (state != OrderStatePaid) {
      for (const char* column :
           {"CashIncome", "TokenIncome", "CreditCardIncome", "MemberCardInCome", "CusPayment", "OddChange"})
        if (f(column)->AsCurrency().Val != 0) {
          Fail("income of an unpaid order: order " + id + " (" + state + ") books " + column + " " +
               CurrToStr(f(column)->AsCurrency()) + ", not 0");
          break;
        }
    }
    // An order settled on account, free or returned keeps the due its
    // checkout worked out; a held order's is its amount, made whole yuan
    // by the settings. Either stores the whole-bill factor applied (1 for
    // none, and for a held order), never the discount's flag.
    const bool held = state == OrderStateHeld && id != s.Current;
    if (Closed(state) && state != OrderStatePaid) {
      const long long due = DueOf(ModelAmount(s, id), FactorOf(s, Trim(f("MemberCode")->AsString()), state));
      if (Fen(f("PaidUpM")) != due)
        Fail("order " + id + " (" + state + ") stores the due " + CurrToStr(f("PaidUpM")->AsCurrency()) +
             " but its amount " + Yuan(ModelAmount(s, id)) + SettingsName(Discounted, Settings) + " is a due of " +
             Yuan(due));
    }
    if (held && Fen(f("PaidUpM")) != HeldDueOf(ModelAmount(s, id)))
      Fail("held due: order " + id + " stores the due " + CurrToStr(f("PaidUpM")->AsCurrency()) + " but its amount " +
           Yuan(ModelAmount(s, id)) + SettingsName(false, Settings) + " is held at " +
           Yuan(HeldDueOf(ModelAmount(s, id))));
    // A settled or held order's receivable is its amount; the counter gives
    // no line discount and no preferential price.
    if ((Closed(state) || held) &&
        (f("AR")->AsCurrency().Val != f("SumTotal")->AsCurrency().Val || f("IsDiscount")->AsBoolean() ||
         std::llround(f("Discount")->AsFloat() * 10000) != 10000 || f("IsPreferential")->AsBoolean() ||
         f("PreferentialPrice")->AsCurrency().Val != 0 || f("TotalPreferential")->AsCurrency().Val != 0))
      Fail("head columns: order " + id + " (" + state + ") stores AR " + CurrToStr(f("AR")->AsCurrency()) +
           " for the amount " + CurrToStr(f("SumTotal")->AsCurrency()) + ", IsDiscount " +
           (f("IsDiscount")->AsBoolean() ? "yes" : "no") + ", discount " + FloatToStr(f("Discount")->AsFloat()) +
           ", preferential " + (f("IsPreferential")->AsBoolean() ? "yes" : "no") + " " +
           CurrToStr(f("PreferentialPrice")->AsCurrency()) + " / " + CurrToStr(f("TotalPreferential")->AsCurrency()) +
           ", not the amount, no, 1, no 0 / 0");
    if (Closed(state) || held) {
      const long long factor = held ? 10000 : WholeBillOf();
      if (f("AllDiscount")->AsCurrency().Val != factor || f("StartupDiscount")->AsBoolean())
        Fail("whole-bill factor: order " + id + " (" + state + ") stores AllDiscount " +
             CurrToStr(f("AllDiscount")->AsCurrency()) + (f("StartupDiscount")->AsBoolean() ? " with" : " without") +
             " the discount's flag, not " + CurrToStr(Currency::FromRaw(factor)) + " without it" +
             SettingsName(Discounted, Settings));
    }
    if (state == OrderStatePaid) {
      const String code = Trim(f("MemberCode")->AsString());
      const long long factor = FactorOf(s, code, state);
      const long long amount = ModelAmount(s, id);
      const long long due = DueOf(amount, factor);
      if (Fen(f("PaidUpM")) != due)
        Fail("order " + id + " stores the due " + CurrToStr(f("PaidUpM")->AsCurrency()) + " but its amount " +
             Yuan(amount) + SettingsName(Discounted, Settings) +
             (factor != 10000 ? " at the member's " + CurrToStr(Currency::FromRaw(factor)) : String()) +
             " is a due of " + Yuan(due));
      const long long tendered = Fen(f("CusPayment")), change = Fen(f("OddChange"));
      if (tendered < 0 || change < 0 || tendered - change != due)
        Fail("order " + id + ": tendered " + CurrToStr(f("CusPayment")->AsCurrency()) + " - change " +
             CurrToStr(f("OddChange")->AsCurrency()) + " is not the due " + Yuan(due));
      const Currency incomes = f("CashIncome")->AsCurrency() + f("TokenIncome")->AsCurrency() +
                               f("CreditCardIncome")->AsCurrency() + f("MemberCardInCome")->AsCurrency();
      if (incomes.Val != due * 100)
        Fail("order " + id + ": the incomes add up to " + CurrToStr(incomes) + ", not the due " + Yuan(due));
      // Each income apart, to the fen. A single payment is cash: the cash
      // income is what was tendered less the change. A split books each
      // part as one of the splits OK'd for the order held it: cash its
      // cash part less the change (the change is what the parts pay over
      // the due), vouchers and the card as typed.
      const long long cash = Fen(f("CashIncome")), token = Fen(f("TokenIncome")), card = Fen(f("CreditCardIncome"));
      const String cardId = Trim(f("CreditCardID")->AsString());
      const String booked = "cash " + CurrToStr(f("CashIncome")->AsCurrency()) + ", vouchers " +
                            CurrToStr(f("TokenIncome")->AsCurrency()) + ", card " +
                            CurrToStr(f("CreditCardIncome")->AsCurrency()) + " (tendered " +
                            CurrToStr(f("CusPayment")->AsCurrency()) + ", change " +
                            CurrToStr(f("OddChange")->AsCurrency()) + ")";
      const auto log = Logs.find(id);
      if (!f("IsUnionCheckout")->AsBoolean()) {
        if (cash != tendered - change || token != 0 || card != 0)
          Fail("incomes apart: order " + id + ", paid in one sum, books " + booked + ", not all of it cash");
      } else if (log == Logs.end() || (log->second.Splits.empty() && !log->second.SplitsUnknown)) {
        Fail("incomes apart: order " + id + " is stored as split (" + booked + "), but no split was OK'd for it");
      } else if (!log->second.SplitsUnknown) {
        bool one = false;
        String typed;
        std::set<String> named;
        for (const TSplitOffer& o : log->second.Splits) {
          const long long paid = o.Part[kCash] + o.Part[kToken] + o.Part[kCard];
          const long long over = std::max(0LL, paid - due);
          one = one || (cash == o.Part[kCash] - over && token == o.Part[kToken] && card == o.Part[kCard] &&
                        tendered == paid && change == over && (o.Card == kAnyCard || o.Card == cardId));
          const String offer = Yuan(o.Part[kCash]) + " cash, " + Yuan(o.Part[kToken]) + " vouchers, " +
                               Yuan(o.Part[kCard]) + " card" +
                               (o.Card == kAnyCard ? String() : " number \"" + o.Card + "\"");
          if (typed.size() < 300 && named.insert(offer).second) typed += (typed.empty() ? "" : "; ") + offer;
        }
        if (!one)
          Fail("incomes apart: order " + id + ", split, books " + booked + " card number \"" + cardId +
               "\", which no split typed for it gives (due " + Yuan(due) + "; typed: " + typed + ")");
      }
    }
    // A card's number is stored only with a split that took it: an order
    // paid in one sum, or not paid, holds none.
    if (!f("IsUnionCheckout")->AsBoolean() && !Trim(f("CreditCardID")->AsString()).empty())
      Fail("card number: order " + id + " (" + state + ", not split) stores the card number \"" +
           f("CreditCardID")->AsString() + "\", which no split typed for it");
  }
}

// Each money rule finds the fault it exists for.
const TRuleCase kMoneyRuleCases[] = {
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set CashIncome = 8.5"},
    {"income of an unpaid order", TWindow::Cashier, false, kOnAccount,
     "update OrderInfo set CusPayment = 8.5, CashIncome = 8.5"},
    {"stores the amount", TWindow::Cashier, false, kSettle, "update OrderInfo set SumTotal = SumTotal + 0.01"},
    {"stores the due", TWindow::Cashier, true, kSettle, "update OrderInfo set PaidUpM = PaidUpM - 0.01"},
    // The due under each whole-yuan setting: 17.50 at 0.85 is 14.875, so
    // 14.88 to the fen and 15 rounded; 17.50 is 18 rounded (a half, also
    // with truncation on), 17 cut.
    {"stores the due", TWindow::Cashier, true, kSettleOne, "update OrderInfo set PaidUpM = 14.88",
     {8500, true, false}},
    {"stores the due", TWindow::Cashier, false, kSettleOne, "update OrderInfo set PaidUpM = 17", {8500, true, false}},
    {"stores the due", TWindow::Cashier, false, kSettleOne, "update OrderInfo set PaidUpM = 17.5", {8500, false, true}},
    {"stores the due", TWindow::Cashier, false, kSettleOne, "update OrderInfo set PaidUpM = 17", {8500, true, true}},
    {"stores the due", TWindow::Cashier, true, kOnAccount, "update OrderInfo set PaidUpM = 14.87"},
    {"held due", TWindow::Cashier, false, kHold, "update OrderInfo set PaidUpM = 17.5", {8500, true, false}},
    {"held due", TWindow::Cashier, false, kHold, "update OrderInfo set PaidUpM = 18", {8500, false, true}},
    {"held due", TWindow::Cashier, false, kHold, "update OrderInfo set PaidUpM = 17"},
    {"whole-bill factor", TWindow::Cashier, true, kSettle, "update OrderInfo set AllDiscount = 1"},
    {"whole-bill factor", TWindow::Cashier, false, kSettle, "update OrderInfo set AllDiscount = 0.85"},
    {"whole-bill factor", TWindow::Cashier, true, kSettle, "update OrderInfo set StartupDiscount = true"},
    {"whole-bill factor", TWindow::Cashier, false, kHold, "update OrderInfo set AllDiscount = 0.88"},
    // Each head column alone, of an order settled and of one held.
    {"head columns", TWindow::Cashier, false, kSettle, "update OrderInfo set AR = AR - 0.01"},
    {"head columns", TWindow::Cashier, false, kHold, "update OrderInfo set AR = 0"},
    {"head columns", TWindow::TakeAway, false, kMemberSettled, "update OrderInfo set IsDiscount = true"},
    {"head columns", TWindow::TakeAway, false, kMemberSettled, "update OrderInfo set Discount = 0.92"},
    {"head columns", TWindow::Cashier, false, kSettle, "update OrderInfo set IsPreferential = true"},
    {"head columns", TWindow::Cashier, false, kSettle, "update OrderInfo set PreferentialPrice = 1"},
    {"head columns", TWindow::Cashier, false, kOnAccount, "update OrderInfo set TotalPreferential = 1"},
    {"is not the due", TWindow::Cashier, false, kSettle, "update OrderInfo set OddChange = OddChange + 1"},
    {"the incomes add up", TWindow::Cashier, false, kSettle, "update OrderInfo set CashIncome = CashIncome - 1"},
    {"incomes apart", TWindow::Cashier, false, kSettle,
     "update OrderInfo set CashIncome = CashIncome - 1, TokenIncome = 1"},
    {"incomes apart", TWindow::Cashier, false, kSplitCard, "update OrderInfo set CreditCardID = '6222020012345679'"},
    {"card number", TWindow::Cashier, false, kSettle, "update OrderInfo set CreditCardID = '6222020012345678'"},
    {"stores the amount", TWindow::Cashier, false, kGiftSecond, "update OrderInfo set SumTotal = 49.5"},
    {"minimum charge", TWindow::Cashier, false, kSettle, "update OrderInfo set LowPrice = 5"},
    {"card income", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberCardInCome = 1"},
    // Each income column of an order held, alone.
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set TokenIncome = 1"},
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set CreditCardIncome = 1"},
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set MemberCardInCome = 1"},
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set CusPayment = 1"},
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set OddChange = 1"},
    // What was tendered, alone; a voucher or card income over the due.
    {"is not the due", TWindow::Cashier, false, kSettle, "update OrderInfo set CusPayment = CusPayment + 1"},
    {"the incomes add up", TWindow::Cashier, false, kSettle, "update OrderInfo set TokenIncome = 0.01"},
    {"the incomes add up", TWindow::Cashier, false, kSettle, "update OrderInfo set CreditCardIncome = 0.01"},
    // A split's parts moved from the card to cash; a split stored as paid
    // in one sum; a sum paid at once stored as split.
    {"incomes apart", TWindow::Cashier, false, kSplitCard,
     "update OrderInfo set CashIncome = 1, CreditCardIncome = CreditCardIncome - 1"},
    {"incomes apart", TWindow::Cashier, false, kSplitCard, "update OrderInfo set IsUnionCheckout = false"},
    {"incomes apart", TWindow::Cashier, false, kSettle, "update OrderInfo set IsUnionCheckout = true"},
};

TEST_F(CounterRound, MoneyRulesFindTheirFaults) { ExpectRulesFind(kMoneyRuleCases); }

}  // namespace counter_harness
