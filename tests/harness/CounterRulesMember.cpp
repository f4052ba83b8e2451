// The counter's member rules: an order is stored for a member the keys
// chose, with the member's name and factor (the walk-in guest makes no
// member order); the take-away order's customer is the member's or what
// was typed by hand; a member's points and consumption grow by what the
// member's paid orders earn, the stored value stays, no card transaction is
// written.
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckMemberRules(const TStored& s) {
  auto heads = Query("select OrderID, OrderState, PaidUpM, MemberCode, MemberName, IsMemberOrder, MemberDiscount, "
                     "Discount, CustomInfo, CustomMob, MemoInfo from OrderInfo order by OrderID");
  // What paid member orders earn: points and consumption per member.
  std::map<String, std::pair<int, long long>> earned;
  for (heads->First(); !heads->Eof(); heads->Next()) {
    auto f = [&](const char* n) { return heads->FieldByName(n); };
    const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
    if (!Stored(state)) continue;
    // The order's member: one the keys chose, stored with the fixture's
    // name and factor; the walk-in guest makes no member order and has no
    // discount. (A member not chosen, a refused one taken, a factor not
    // the member's are caught here.)
    const String code = Trim(f("MemberCode")->AsString());
    const TMember* member = MemberOf(code);
    String names;
    for (const String& c : s.Chosen) names += (names.empty() ? "" : ", ") + c;
    if (!member || s.Chosen.count(code) == 0) {
      Fail("member taken: order " + id + " (" + state + ") is stored for the member \"" + code +
           "\", but the keys chose " + names);
    } else {
      const bool isMember = code != kWalkIn;
      const long long factor = FactorOf(s, code, state);
      const long long storedFactor = f("MemberDiscount")->AsCurrency().Val;
      if (Trim(f("MemberName")->AsString()) != member->Name || f("IsMemberOrder")->AsBoolean() != isMember ||
          storedFactor != factor || (state == "外卖" && std::llround(f("Discount")->AsFloat() * 10000) != factor))
        Fail("member columns: order " + id + " (" + state + ") of " + code + " stores the name \"" +
             f("MemberName")->AsString() + "\", member order " + (f("IsMemberOrder")->AsBoolean() ? "yes" : "no") +
             ", factor " + CurrToStr(f("MemberDiscount")->AsCurrency()) + " (discount " +
             FloatToStr(f("Discount")->AsFloat()) + "), not \"" + member->Name + "\", " + (isMember ? "yes" : "no") +
             ", " + CurrToStr(Currency::FromRaw(factor)));
    }
    // A member's paid order earns a point per PaySumCoef whole yuan of its
    // due and adds the due to the member's consumption (while MemberPaySum
    // is on).
    if (state == OrderStatePaid && member && code != kWalkIn) {
      const auto [points, consumed] = EarnedOf(DueOf(ModelAmount(s, id), FactorOf(s, code, state)));
      earned[code].first += points;
      earned[code].second += consumed;
    }
    // The take-away order's customer: the member's name and level and
    // phones where a member was chosen and nothing was typed into the
    // customer's fields since (a name typed by hand before the member
    // stays), the text typed by hand where no member was ever looked up.
    if (Window == TWindow::TakeAway) {
      const String info = f("CustomInfo")->AsString(), mob = f("CustomMob")->AsString();
      String wantInfo, wantMob;
      bool checkInfo = false, checkMob = false;
      if (member && code != kWalkIn && Customer.MemberLooked && !Customer.TouchedAfterMember) {
        wantInfo = member->Name + "[" + member->Level + "]";
        wantMob = member->Phones;
        checkInfo = true;
        if (Customer.HandTyped) {
          checkInfo = Customer.Info.has_value();
          if (checkInfo) wantInfo = *Customer.Info;
        }
        checkMob = !Customer.MobTouched;
      } else if (code == kWalkIn && !Customer.TouchedAfterMember) {
        // No member looked up, or each one replaced by the walk-in guest
        // since: what a member filled in went with the member, what was
        // typed by hand stays.
        checkInfo = Customer.Info.has_value();
        if (checkInfo) wantInfo = *Customer.Info;
        checkMob = !Customer.MobTouched;
      }
      if ((checkInfo && info != wantInfo) || (checkMob && mob != wantMob))
        Fail("customer text: order " + id + " (" + state + ") of " + code + " stores the customer \"" + info +
             "\", phone \"" + mob + "\", not " + (checkInfo ? "\"" + wantInfo + "\"" : String("(any)")) + ", " +
             (checkMob ? "\"" + wantMob + "\"" : String("(any)")));
      // The delivery address: what 送餐地址 held when the order was
      // finished, as the keys typed it there; once the order was opened
      // again from the list (修改) and finished again, what it held then,
      // followed from the address the edit opened with.
      const String address = f("MemoInfo")->AsString();
      if (Finished && Customer.Address && address != *Customer.Address)
        Fail(String(EditFinished ? "edited delivery address" : "delivery address") + ": order " + id + " (" +
             state + ") stores 送餐地址 \"" + address + "\", but the field held \"" + *Customer.Address + "\" when the " +
             (EditFinished ? "edited order was finished again" : "order was finished"));
      if (Finished && Customer.Address && !Customer.Address->empty()) ++Stats.Addresses;
    }
  }
  // Each member's points, consumption and stored value: as the fixture
  // had them, plus what the member's paid orders earned; no card
  // transaction is written.
  auto q = Query("select MemberCode, CurPaySum, ConsumeSum, StoreMoney from MemberInfo");
  for (q->First(); !q->Eof(); q->Next()) {
    const TMember* m = MemberOf(q->FieldByName("MemberCode")->AsString());
    if (!m) continue;
    const auto e = earned.find(m->Code);
    const int points = m->Points + (e == earned.end() ? 0 : e->second.first);
    const long long consumed = m->Consumed + (e == earned.end() ? 0 : e->second.second);
    if (q->FieldByName("CurPaySum")->AsInteger() != points ||
        q->FieldByName("ConsumeSum")->AsCurrency().Val != consumed ||
        q->FieldByName("StoreMoney")->AsCurrency().Val != m->Stored) {
      Fail("member account: " + m->Code + " holds " + IntToStr(q->FieldByName("CurPaySum")->AsInteger()) +
           " points, consumption " + CurrToStr(q->FieldByName("ConsumeSum")->AsCurrency()) + ", stored value " +
           CurrToStr(q->FieldByName("StoreMoney")->AsCurrency()) + ", not " + IntToStr(points) + ", " +
           CurrToStr(Currency::FromRaw(consumed)) + ", " + CurrToStr(Currency::FromRaw(m->Stored)));
      break;
    }
  }
  if (Count("MemberRec") != CardRecords)
    Fail("card transactions: " + IntToStr(Count("MemberRec") - CardRecords) +
         " written at the counter, which takes no stored value");
}

// A member looked up, then a text naming no member: the walk-in guest's.
const char kWalkInAfterMember[] =
    "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | "
    "click code | click member | End Shift+Home type \"77777\" Enter | click code | F5";

// Each member rule finds the fault it exists for.
const TRuleCase kMemberRuleCases[] = {
    // Each member column alone: the name, whether it is a member order, the
    // factor stored below the member's, the take-away order's discount.
    {"member columns", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberName = '林小满'"},
    {"member columns", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set IsMemberOrder = false"},
    {"member columns", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberDiscount = 0.91"},
    {"member columns", TWindow::TakeAway, false, kMemberSettled, "update OrderInfo set MemberDiscount = 0.91"},
    {"member columns", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set Discount = 0.91"},
    {"member columns", TWindow::Cashier, false, kSettle, "update OrderInfo set MemberName = '林小满'"},
    {"member taken", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberCode = '88000001'"},
    {"member account", TWindow::TakeAway, false, kMemberSettled,
     "update MemberInfo set CurPaySum = CurPaySum + 1 where MemberCode = '88000002'"},
    {"member account", TWindow::TakeAway, false, kMemberSettled,
     "update MemberInfo set ConsumeSum = ConsumeSum + 0.01 where MemberCode = '88000002'"},
    {"member account", TWindow::TakeAway, false, kMemberSettled,
     "update MemberInfo set StoreMoney = StoreMoney - 0.01 where MemberCode = '88000002'"},
    {"card transactions", TWindow::Cashier, false, kSettle, "insert into MemberRec (MemberCode) values ('88000001')"},
    {"customer text", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set CustomInfo = '周储值'"},
    {"customer text", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set CustomMob = '13900002222'"},
    {"customer text", TWindow::TakeAway, false, kHandTyped, "update OrderInfo set CustomInfo = '王'"},
    {"customer text", TWindow::TakeAway, false, kHandTypedMember, "update OrderInfo set CustomInfo = '周储值[充值金卡]'"},
    {"customer text", TWindow::TakeAway, false, kHandTypedMember, "update OrderInfo set CustomMob = ''"},
    // 读卡 with no card after a member: the order stored as the walk-in
    // guest's, or with the customer's texts emptied, as a read that
    // changed the member would leave it.
    {"member taken", TWindow::TakeAway, false, kNoCardAfterMember,
     "update OrderInfo set MemberCode = '--------', MemberName = '普通宾客', IsMemberOrder = false"},
    {"customer text", TWindow::TakeAway, false, kNoCardAfterMember, "update OrderInfo set CustomInfo = ''"},
    // A whole name inside another's: the order stored for the other
    // member, or for nobody, as a lookup without the whole-name step
    // leaves it.
    {"member taken", TWindow::TakeAway, false, kWholeName,
     "update OrderInfo set MemberCode = '660001', MemberName = '张伟明'"},
    {"member taken", TWindow::TakeAway, false, kCodeInside,
     "update OrderInfo set MemberCode = '19660001', MemberName = '赵敏'"},
    {"member taken", TWindow::TakeAway, false, kWholeName,
     "update OrderInfo set MemberCode = '--------', MemberName = '普通宾客', IsMemberOrder = false"},
    // The delivery address stored as it was before the last part typed,
    // or not at all.
    {"delivery address", TWindow::TakeAway, false, kAddress, "update OrderInfo set MemoInfo = '幸福路8号'"},
    {"delivery address", TWindow::TakeAway, false, kAddress, "update OrderInfo set MemoInfo = ''"},
    // The order opened again from the list and finished again: its address
    // as it was stored before the edit (an edit that writes no 送餐地址), or
    // the edit's text without what the entry opened with.
    {"edited delivery address", TWindow::TakeAway, false, kEditedAddress,
     "update OrderInfo set MemoInfo = '幸福路8号'"},
    {"edited delivery address", TWindow::TakeAway, false, kEditedAddress, "update OrderInfo set MemoInfo = '3单元'"},
    // A member replaced by the walk-in guest: the member's name and phones
    // kept.
    {"customer text", TWindow::TakeAway, false, kWalkInAfterMember,
     "update OrderInfo set CustomInfo = '周储值[充值金卡]'"},
    {"customer text", TWindow::TakeAway, false, kWalkInAfterMember, "update OrderInfo set CustomMob = '13900002222'"},
};

TEST_F(CounterRound, MemberRulesFindTheirFaults) { ExpectRulesFind(kMemberRuleCases); }

}  // namespace counter_harness
