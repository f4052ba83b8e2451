// The generator of a shop's months of trade, on three days written into a
// copy of the demo database: every kind of order is there, each order's
// total is the sum of its lines, each member's balance is its top-ups less
// its refunds, each handover counts exactly the orders and card transactions
// of its span; and the program's own handover window and day chart, opened
// on the generated days, show the generator's running totals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>

#include "FmCountPicRep.h"
#include "FmShiftInfo.h"
#include "PosTestSupport.h"
#include "ShopYear.h"
#include "UDinDB.h"
#include "rtl/DateUtils.h"

namespace {

constexpr int kDays = 3;

class ShopYearTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    demoOrders = Count("OrderInfo");
    demoMembers = Count("MemberInfo");
    demoCards = Count("MemberRec");
    demoCardTop = Scalar("select coalesce(max(AutoID), 0) from MemberRec").AsInteger();
    // The program holds its file alone: the generator writes while the
    // connection is closed.
    Db->ADOMainC->Close();
    TShopYearPlan plan;
    plan.Days = kDays;
    plan.LastDay = Date();
    year = WriteShopYear(Folder + "DataBase/ZTHVKCDB.dat", plan);
    Db->ADOMainC->Open();
  }
  static Currency MoneyOf(TDataSet* Set, const char* Field) {
    TField* f = Set->FieldByName(Field);
    return f->IsNull() ? Currency() : f->AsCurrency();
  }
  int demoOrders = 0, demoMembers = 0, demoCards = 0;
  int demoCardTop = 0;  // the demo members' top-ups, booked before the year
  TShopYear year;
};

TEST_F(ShopYearTest, EveryKindOfOrderIsWrittenAndEachTotalIsItsLines) {
  EXPECT_EQ(Count("OrderInfo"), demoOrders + 450 * kDays);
  EXPECT_EQ(year.Orders, 450 * kDays);
  EXPECT_EQ(Count("MemberInfo"), demoMembers + 3000);
  EXPECT_EQ(Count("MemberRec"), demoCards + 100 * kDays);
  EXPECT_EQ(Count("ShiftInfo"), kDays - 1);
  // Each kind, told apart by what is stored.
  const std::pair<const char*, const char*> kinds[] = {
      {"cash", "OrderState = '结账' and IsUnionCheckout = 0 and TableName6 = '快餐收银' and MemberCode = '--------'"},
      {"cash with change", "OrderState = '结账' and OddChange > 0 and IsUnionCheckout = 0"},
      {"split", "IsUnionCheckout = 1 and CashIncome > 0 and TokenIncome > 0 and CreditCardIncome > 0"},
      {"voucher", "IsUnionCheckout = 1 and TokenIncome = PaidUpM and CashIncome = 0"},
      {"card", "IsUnionCheckout = 1 and CreditCardIncome = PaidUpM and CreditCardID <> ''"},
      {"on account", "OrderState = '挂账'"},
      {"free", "OrderState = '免费'"},
      {"returned", "OrderState = '退单'"},
      {"member at the counter", "OrderState = '结账' and TableName6 = '快餐收银' and IsMemberOrder = 1"},
      {"member take-away", "OrderState = '结账' and TableName6 = '快餐外卖' and IsMemberOrder = 1"},
      {"guest take-away", "OrderState = '结账' and TableName6 = '快餐外卖' and MemberCode = '--------'"},
      {"take-away waiting", "OrderState = '外卖'"},
      {"held", "OrderState = '挂单' and OrderID > 'KC2'"},
  };
  for (const auto& [name, where] : kinds) EXPECT_GT(Count("OrderInfo", where), 0) << name;
  EXPECT_GT(Count("MemberRec", "ExchangeType = '充值' and ExchangeMoney > 0"), 0);
  EXPECT_GT(Count("MemberRec", "ExchangeType = '退款' and ExchangeMoney < 0"), 0);
  // Ids are the opening moment's and the counter's number (the one
  // counter of the shop is 01), each once.
  EXPECT_EQ(Scalar("select count(distinct OrderID) from OrderInfo").AsInteger(), Count("OrderInfo"));
  EXPECT_EQ(Count("OrderInfo", "OrderID > 'KC2' and OrderID <> 'KC' || substr(BeginDatetime, 3, 2) || "
                               "substr(BeginDatetime, 6, 2) || substr(BeginDatetime, 9, 2) || "
                               "substr(BeginDatetime, 12, 2) || substr(BeginDatetime, 15, 2) || "
                               "substr(BeginDatetime, 18, 2) || '01'"),
            0);

  // Each order's total from its lines, price times number added here.
  std::map<String, Currency> lines;
  int lineCount = 0;
  auto l = Query("select OrderID, Price, MenuNum from OrderList where OrderID > 'KC2'");
  for (l->First(); !l->Eof(); l->Next()) {
    lines[l->FieldByName("OrderID")->AsString()] +=
        MoneyOf(l.get(), "Price") * static_cast<int>(l->FieldByName("MenuNum")->AsFloat());
    ++lineCount;
  }
  EXPECT_EQ(lineCount, year.Lines);
  Currency due;
  auto h = Query("select * from OrderInfo where OrderID > 'KC2'");
  for (h->First(); !h->Eof(); h->Next()) {
    const String id = h->FieldByName("OrderID")->AsString();
    const String state = h->FieldByName("OrderState")->AsString();
    if (state == "外卖") continue;  // its total is written when it is paid
    EXPECT_EQ(MoneyOf(h.get(), "SumTotal"), lines[id]) << id;
    due += lines[id];
    if (state != "结账") continue;
    // What was taken is what was due, the change handed back apart.
    const Currency taken = MoneyOf(h.get(), "CashIncome") + MoneyOf(h.get(), "TokenIncome") +
                           MoneyOf(h.get(), "CreditCardIncome") + MoneyOf(h.get(), "MemberCardInCome");
    EXPECT_EQ(taken, MoneyOf(h.get(), "PaidUpM")) << id;
    EXPECT_EQ(MoneyOf(h.get(), "CusPayment") - MoneyOf(h.get(), "OddChange"), MoneyOf(h.get(), "PaidUpM")) << id;
  }
  EXPECT_EQ(due, year.Due);
}

TEST_F(ShopYearTest, EachMembersBalanceIsItsTopUpsLessItsRefunds) {
  std::map<String, Currency> booked;
  auto r = Query("select MemberCode, ExchangeMoney from MemberRec");
  for (r->First(); !r->Eof(); r->Next()) booked[r->FieldByName("MemberCode")->AsString()] += MoneyOf(r.get(), "ExchangeMoney");
  // What members paid for their settled orders.
  std::map<String, Currency> consumed;
  auto o = Query("select MemberCode, PaidUpM from OrderInfo where IsMemberOrder = 1 and OrderState = '结账'");
  for (o->First(); !o->Eof(); o->Next()) consumed[o->FieldByName("MemberCode")->AsString()] += MoneyOf(o.get(), "PaidUpM");
  int checked = 0;
  auto m = Query("select MemberCode, StoreMoney, ConsumeSum from MemberInfo where MemberCode like '139%'");
  for (m->First(); !m->Eof(); m->Next(), ++checked) {
    const String code = m->FieldByName("MemberCode")->AsString();
    EXPECT_EQ(MoneyOf(m.get(), "StoreMoney"), booked[code]) << code;
    EXPECT_GE(MoneyOf(m.get(), "StoreMoney"), Currency()) << code;
    EXPECT_EQ(MoneyOf(m.get(), "ConsumeSum"), consumed[code]) << code;
  }
  EXPECT_EQ(checked, 3000);
}

TEST_F(ShopYearTest, EachHandoverCountsTheOrdersAndCardTransactionsOfItsSpan) {
  String since;
  Currency carried;
  int handovers = 0;
  auto s = Query("select * from ShiftInfo order by AutoID");
  for (s->First(); !s->Eof(); s->Next(), ++handovers) {
    const String at = s->FieldByName("ShiftTime")->AsString();
    Currency cash, token, credit, onCredit, store, refund;
    auto o = Query("select * from OrderInfo where EndDatetime > '" + since + "' and EndDatetime <= '" + at + "'");
    for (o->First(); !o->Eof(); o->Next()) {
      const String state = o->FieldByName("OrderState")->AsString();
      if (state == "结账") {
        cash += MoneyOf(o.get(), "CashIncome");
        token += MoneyOf(o.get(), "TokenIncome");
        credit += MoneyOf(o.get(), "CreditCardIncome");
      }
      // A bill on account counts what it owes: its due, kept as PaidUpM.
      if (state == "挂账") onCredit += MoneyOf(o.get(), o->FieldByName("PaidUpM")->IsNull() ? "SumTotal" : "PaidUpM");
    }
    auto c = Query("select * from MemberRec where ExchangeDateTime > '" + since + "' and ExchangeDateTime <= '" + at +
                   "' and AutoID > " + IntToStr(demoCardTop));
    for (c->First(); !c->Eof(); c->Next()) {
      EXPECT_EQ(c->FieldByName("IsChalkItUp")->AsString(), "已记");
      EXPECT_EQ(c->FieldByName("ChalkItUpDateTime")->AsString(), since);
      (c->FieldByName("ExchangeType")->AsString() == "充值" ? store : refund) += MoneyOf(c.get(), "ExchangeMoney");
    }
    EXPECT_EQ(MoneyOf(s.get(), "CashIncome"), cash) << at;
    EXPECT_EQ(MoneyOf(s.get(), "TokenIncome"), token) << at;
    EXPECT_EQ(MoneyOf(s.get(), "CreditCardIncome"), credit) << at;
    EXPECT_EQ(MoneyOf(s.get(), "OnCredit"), onCredit) << at;
    EXPECT_EQ(MoneyOf(s.get(), "StoreMoney"), store) << at;
    EXPECT_EQ(MoneyOf(s.get(), "Refundment"), refund) << at;
    EXPECT_EQ(MoneyOf(s.get(), "BusinessSum"), carried + cash + token + credit + store + refund) << at;
    EXPECT_EQ(MoneyOf(s.get(), "ShiftSum"),
              MoneyOf(s.get(), "BusinessSum") - MoneyOf(s.get(), "BusinessSumUp") + MoneyOf(s.get(), "BusinessSumDown"));
    carried = MoneyOf(s.get(), "ShiftSum");
    since = at;
  }
  EXPECT_EQ(handovers, kDays - 1);
  // The last day's card transactions wait for the next handover.
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 100);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记' and ExchangeDateTime < '" + since + "'"), 0);
}

TEST_F(ShopYearTest, TheProgramsHandoverAndDayChartShowTheGeneratorsSums) {
  {
    std::unique_ptr<TShiftInfoForm> form(new TShiftInfoForm(nullptr));
    form->SetUIf(MakeUIf());
    form->Show();
    Pump(10);
    const TShiftFigures& f = form->Figures();
    EXPECT_EQ(form->LastShiftTime(), year.Open.Since);
    EXPECT_EQ(f.CashIncome, year.Open.CashIncome);
    EXPECT_EQ(f.TokenIncome, year.Open.TokenIncome);
    EXPECT_EQ(f.CreditCardIncome, year.Open.CreditCardIncome);
    EXPECT_EQ(f.OnCredit, year.Open.OnCredit);
    EXPECT_EQ(f.StoreMoney, year.Open.StoreMoney);
    EXPECT_EQ(f.Refundment, year.Open.Refundment);
    EXPECT_EQ(f.BusinessSum, year.Open.BusinessSum);
    EXPECT_EQ(form->etBusinessSum->Text(), FormatCurr("0.00", year.Open.BusinessSum));
    form->Close();
    Pump();
  }
  std::unique_ptr<TCountPicRepForm> chart(new TCountPicRepForm(nullptr));
  chart->SetUIf(MakeUIf());
  chart->Show();
  Pump();
  chart->dtBeginDate->SetDateTime(IncDay(Date(), 1 - kDays));
  chart->dtEndDate->SetDateTime(Date());
  chart->RDC2->SetChecked(true);
  chart->atFind1->Execute();
  ASSERT_EQ(chart->Series1->Count(), kDays);
  ASSERT_EQ(year.Days.size(), static_cast<size_t>(kDays));
  for (int d = 0; d < kDays; ++d) {
    EXPECT_EQ(Currency::FromDouble(chart->Series1->YValue(d)), year.Days[d].Turnover) << year.Days[d].Day;
    EXPECT_GT(year.Days[d].Turnover, Currency(5000)) << year.Days[d].Day;
  }
  chart->Close();
  Pump();
}

}  // namespace
