// The order store: lines, set menus, sums, checkout and member points, on a
// copy of the built working database.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>

#include "../FakeClock.h"
#include "CoreTestSupport.h"
#include "StatementPlans.h"
#include "TestEngine.h"
#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "rtl/DateUtils.h"

namespace {

const String Table = "快餐收银";

TOrderMenuXHV Dish(const String& id, const String& name, double price, float num = 1, WORD type = 1) {
  TOrderMenuXHV m;
  m.TableName = Table;
  m.EMPID = "Admin";
  m.EMPName = "超级用户";
  m.TypeID = type;
  m.TypeName = type == 0 ? "套餐" : "热菜";
  m.MenuID = id;
  m.MenuName = name;
  m.MenuNum = num;
  m.Price = Currency(price);
  m.MenuUnit = "份";
  m.MenuState = "即起";
  return m;
}

class OrderStoreTest : public CoreTest {
 protected:
  // Opens a new counter order at a fixed moment; answers its id.
  String NewOrder(int second = 0, const Currency& lowPrice = Currency()) {
    TDateTime at = EncodeDateTime(2026, 3, 14, 12, 30, second, 0);
    EXPECT_TRUE(Db->NewOrderInfo(Table, 0, lowPrice, Currency(), 1, OrderStateOpen, "", 2, 0, 0, "Admin", at));
    return TDinDB::OrderIDAt(at);
  }
  void Add(const String& order, const TOrderMenuXHV& m) { ASSERT_TRUE(Db->AddOrderLine(Table, order, m, Table)); }
  std::vector<int> SortIDs(const String& order) {
    std::vector<int> ids;
    auto q = Query("select SortID from OrderList where OrderID = '" + order + "' order by SortID");
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields()->Fields(0)->AsInteger());
    return ids;
  }
  TOrderCheckOutXHV Checkout(const String& order, const String& state, double due) {
    TOrderCheckOutXHV c;
    c.TableName6 = Table;
    c.OrderID = order;
    c.OrderState = state;
    c.SumTotal = c.AR = c.PaidUpM = Currency(due);
    c.COEMPID = "Admin";
    c.COEMPName = "超级用户";
    c.MemberCode = WalkInMemberCode;
    c.MemberName = WalkInMemberName;
    c.MemberDiscount = Currency(1.0);
    c.AllDiscount = Currency(1.0);
    return c;
  }
};

TEST_F(OrderStoreTest, NewOrderWritesHeadAndTableLink) {
  const String order = NewOrder();
  EXPECT_EQ(order, "KC26031412300001");
  auto head = Query("select * from OrderInfo where OrderID = '" + order + "'");
  ASSERT_EQ(head->RecordCount(), 1);
  EXPECT_EQ(head->FieldByName("EMPName")->AsString(), "超级用户");
  EXPECT_EQ(head->FieldByName("BeginDatetime")->AsString(), "2026-03-14 12:30:00");
  EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_EQ(head->FieldByName("CustomHumans")->AsInteger(), 2);
  EXPECT_EQ(head->FieldByName("SysID")->AsInteger(), 7);
  EXPECT_EQ(Count("OrderTable", "OrderID = '" + order + "' and SubTableName6 = '快餐收银'"), 1);
  EXPECT_TRUE(Db->IsOrderInfoOpen());
  // Opening the same moment again replaces the head instead of failing.
  NewOrder();
  EXPECT_EQ(Count("OrderInfo", "OrderID = '" + order + "'"), 1);
  EXPECT_EQ(Count("OrderTable", "OrderID = '" + order + "'"), 1);

  String name;
  EXPECT_EQ(Db->GetEmpName("nobody", name), "nobody");
  EXPECT_EQ(name, "nobody");
  // Ids compare without regard to case; a quote in an id is an id's letter.
  EXPECT_EQ(Db->GetEmpName("admin", name), "超级用户");
  EXPECT_EQ(Db->GetEmpName("O'Brien", name), "O'Brien");
}

// The moment an order's line is stored with is the server's clock on a
// server, whatever this counter's clock says (here two days behind), so
// that the moments of every counter compare; on the file it is the
// counter's own clock.
TEST_F(OrderStoreTest, ALineIsStoredAtTheServersMomentOnAServer) {
  if (!UnderFakeClock()) return RunUnderFakeClock("-2d");
  const String order = NewOrder();
  Add(order, Dish("01001", "鱼香肉丝盖饭", 17.5));
  const TDateTime counter = Now();
  const TDateTime expected = TestOnServer() ? TDateTime(counter + 2) : counter;
  const String stored = Scalar("select OrderTime from OrderList where OrderID = '" + order + "'").AsString();
  TDateTime at = 0;
  ASSERT_TRUE(TryStrToDateTime(stored, at)) << stored;
  EXPECT_LT(std::fabs(double(at) - double(expected)), 60.0 / SecsPerDay)
      << stored << " stored, " << FormatDateTime("yyyy-mm-dd hh:nn:ss", expected) << " expected";
}

TEST_F(OrderStoreTest, SortIdsContinueAfterTheHighestLine) {
  const String order = NewOrder();
  Add(order, Dish("01001", "鱼香肉丝盖饭", 17.5));
  EXPECT_EQ(SortIDs(order), std::vector<int>({1}));
  // The dataset is left on the new line.
  EXPECT_EQ(Db->asOthOrderListFind->FieldByName("SortID")->AsInteger(), 1);
  Add(order, Dish("01002", "宫保鸡丁盖饭", 16.5));
  Add(order, Dish("01003", "青椒肉丝盖饭", 15.5));
  ASSERT_TRUE(Db->asOthOrderListFind->Locate("SortID", 2, {}));
  EXPECT_TRUE(Db->DeleteOrderLine());
  Add(order, Dish("01004", "西红柿鸡蛋盖饭", 14.5));
  EXPECT_EQ(SortIDs(order), std::vector<int>({1, 3, 4}));
  EXPECT_EQ(Db->asOthOrderListFind->FieldByName("SortID")->AsInteger(), 4);

  auto line = Query("select * from OrderList where OrderID = '" + order + "' and SortID = 4");
  EXPECT_EQ(line->FieldByName("MenuName")->AsString(), "西红柿鸡蛋盖饭");
  EXPECT_EQ(line->FieldByName("Price")->AsCurrency(), Currency(14.5));
  EXPECT_EQ(line->FieldByName("Discount")->AsFloat(), 1.0);
  EXPECT_EQ(line->FieldByName("MenuState")->AsString(), "即起");
  EXPECT_FALSE(line->FieldByName("IsSetMenu")->AsBoolean());
  EXPECT_EQ(line->FieldByName("OrderTime")->AsString().size(), 19u);
}

TEST_F(OrderStoreTest, DeleteOrderLineWithoutLinesIsRefused) {
  Db->asOthOrderListFind->Close();
  EXPECT_FALSE(Db->DeleteOrderLine());
  EXPECT_FALSE(Db->SetLineMemo("x", true));
  Db->OpenTableOrderLines(Table, "KC000000000000");
  EXPECT_FALSE(Db->HasOrderLines());
  EXPECT_FALSE(Db->DeleteOrderLine());
}

TEST_F(OrderStoreTest, SetMenuLinesExpandAndDeleteOnlyTheirParts) {
  const String order = NewOrder();
  Add(order, Dish("TC001", "超值午餐", 25, 1, 0));
  Add(order, Dish("01001", "鱼香肉丝盖饭", 17.5));
  Add(order, Dish("TC002", "汉堡套餐", 28, 1, 0));
  // Another order with the same set menu at the same sort id.
  const String other = NewOrder(1);
  Add(other, Dish("TC001", "超值午餐", 25, 1, 0));

  auto parts = Query("select * from OrderListSet where OrderID = '" + order + "' and SortID = 1 order by SubSortID");
  ASSERT_EQ(parts->RecordCount(), 3);
  EXPECT_EQ(parts->FieldByName("SetMenuName30")->AsString(), "超值午餐");
  EXPECT_EQ(parts->FieldByName("MenuName30")->AsString(), "鱼香肉丝盖饭");
  EXPECT_EQ(parts->FieldByName("SubSortID")->AsInteger(), 1);
  parts->Last();
  EXPECT_EQ(parts->FieldByName("SubSortID")->AsInteger(), 3);
  EXPECT_EQ(Count("OrderListSet", "OrderID = '" + order + "' and SortID = 3"), 3);
  auto line = Query("select IsSetMenu from OrderList where OrderID = '" + order + "' and SortID = 1");
  EXPECT_TRUE(line->Fields()->Fields(0)->AsBoolean());

  Db->OpenTableOrderLines(Table, order);
  ASSERT_TRUE(Db->asOthOrderListFind->Locate("SortID", 1, {}));
  EXPECT_TRUE(Db->DeleteOrderLine());
  EXPECT_EQ(Count("OrderListSet", "OrderID = '" + order + "' and SortID = 1"), 0);
  EXPECT_EQ(Count("OrderListSet", "OrderID = '" + order + "' and SortID = 3"), 3);
  EXPECT_EQ(Count("OrderListSet", "OrderID = '" + other + "'"), 3);
  EXPECT_EQ(SortIDs(order), std::vector<int>({2, 3}));
}

TEST_F(OrderStoreTest, SumCountsOnlyPositiveQuantities) {
  const String order = NewOrder();
  Add(order, Dish("01001", "鱼香肉丝盖饭", 12.5, 2));
  Add(order, Dish("01002", "宫保鸡丁盖饭", 8, 1));
  Add(order, Dish("01003", "青椒肉丝盖饭", 8, -1));
  TSumOrderXHV sum;
  Db->SumOrder(Table, order, sum);
  EXPECT_EQ(sum.SumTotal, Currency(33.0));
  EXPECT_FLOAT_EQ(sum.Count, 3.0f);
  EXPECT_EQ(sum.CountText, "3.00");

  // A returned quantity (ExitNum) and a line discount count in the amount.
  Db->ADOMainC->Execute("update OrderList set ExitNum = -1, Discount = 0.5 where OrderID = '" + order +
                        "' and SortID = 1");
  Db->SumOrder(Table, order, sum);
  EXPECT_EQ(sum.SumTotal, Currency(14.25));
  EXPECT_FLOAT_EQ(sum.Count, 2.0f);

  // An order without lines sums to zero.
  Db->SumOrder(Table, "KC000000000000", sum);
  EXPECT_EQ(sum.SumTotal, Currency());
  EXPECT_EQ(sum.CountText, "0.00");
}

TEST_F(OrderStoreTest, SumAppliesTheLowPriceRule) {
  const String order = NewOrder(0, Currency(50.0));
  Add(order, Dish("01001", "鱼香肉丝盖饭", 30, 1));
  TSumOrderXHV sum;
  Db->SumOrder(Table, order, sum);
  EXPECT_EQ(sum.SumTotal, Currency(50.0));  // 50 > 30 - 50
  Add(order, Dish("01002", "宫保鸡丁盖饭", 100, 1));
  Db->SumOrder(Table, order, sum);
  EXPECT_EQ(sum.SumTotal, Currency(80.0));  // 130 - 50
}

// Totals kept from the lines added are those the order-sum query gives,
// line for line, also for amounts no double holds exactly, returns,
// discounts, parts of a fen and quantities of more than two decimals.
TEST_F(OrderStoreTest, KeptTotalsAreThoseTheSumGives) {
  struct Line {
    const char* What;
    double Price;
    float Num, Exit, Discount;
  };
  auto store = [&](const String& order, const Line& l) {
    Add(order, Dish("01001", "鱼香肉丝盖饭", l.Price, l.Num));
    char values[160];
    std::snprintf(values, sizeof values, "ExitNum = %.17g, Discount = %.17g", static_cast<double>(l.Exit),
                  static_cast<double>(l.Discount));
    Db->ADOMainC->Execute("update OrderList set " + String(values) + " where OrderID = '" + order +
                          "' and SortID = (select max(SortID) from OrderList where OrderID = '" + order + "')");
  };
  const Line kept[] = {
      {"2.5 of 12.00", 12, 2.5f, 0, 1},
      {"0.3 of 17.50", 17.5, 0.3f, 0, 1},
      {"0.33 of 0.15", 0.15, 0.33f, 0, 1},
      {"3 less 1 returned, at 0.85", 1.15, 3, -1, 0.85f},
      {"a gift", 25, 1, 0, 0},
      {"no quantity: left out", 8, -1, 0, 1},
      {"a large order", 99999.99, 999, 0, 1},
      {"half a ten-thousandth", 0.0001, 0.5f, 0, 1},
      {"a quantity below a hundredth", 10, 1e-7f, 0, 1},
      {"a quantity of thousands", 1, 4096, 0, 1},
  };
  const String order = NewOrder(0, Currency(3.5));
  TKeptOrderSum sum;
  sum.Start(Currency(3.5));
  for (const Line& l : kept) {
    store(order, l);
    ASSERT_TRUE(sum.Add(l.Num, l.Exit, Currency(l.Price), l.Discount)) << l.What;
    TSumOrderXHV read, shown;
    Db->SumOrder(Table, order, read);
    sum.Get(shown);
    EXPECT_EQ(shown.SumTotal, read.SumTotal) << l.What;
    EXPECT_EQ(shown.Count, read.Count) << l.What;
    EXPECT_EQ(shown.CountText, read.CountText) << l.What;
  }
  sum.Forget();
  EXPECT_FALSE(sum.Add(1, 0, Currency(12.0), 1)) << "nothing is kept once forgotten";
}

// A line's amount is its exact amount rounded to the fen, half away from
// zero, from the quantity's two decimals and the discount's four: the lines
// read back, shown and summed agree to the fen.
TEST_F(OrderStoreTest, LineAmountsAreRoundedToTheFenOnceAndAddUp) {
  struct Case {
    double num, exit, price, discount;
    const char* amount;
  };
  const Case cases[] = {
      {1.01, 0, 16.5, 1, "16.67"},                  // 16.665
      {1.00999999046325684, 0, 16.5, 1, "16.67"},  // the same quantity stored as a single
      {0.33, 0, 12.5, 1, "4.13"},                   // 4.125
      {3, -1, 1.15, 0.8500000238418579, "1.96"},    // 1.955, the discount stored as a single
      {-1.01, 0, 16.5, 1, "-16.67"},
      {2, 0, 9.99, 0, "0.00"},
      {0.07, 0, 0.5, 1, "0.04"},                    // 0.035
      {0.07, 0, 0.5, 0.88, "0.03"},                 // 0.0308
  };
  for (const Case& c : cases)
    EXPECT_EQ(CurrToStrF(OrderLineAmount(c.num, c.exit, Currency(c.price), c.discount), ffFixed, 2), c.amount)
        << c.num << " x " << c.price << " x " << c.discount;
  EXPECT_EQ(OrderQuantity(1.00999999046325684), Currency(1.01));
  EXPECT_EQ(StoredQuantity(static_cast<float>(1.01)), 1.01);

  // Stored through the order store as the windows store them (a single in
  // the record), read back by the lines' statement and summed.
  const String order = NewOrder();
  for (int i = 0; i < 3; ++i) Add(order, Dish("01002", "宫保鸡丁盖饭", 16.5, 1.01f));
  Db->OpenTableOrderLines(Table, order);
  Currency lines;
  for (Db->asOthOrderListFind->First(); !Db->asOthOrderListFind->Eof(); Db->asOthOrderListFind->Next()) {
    EXPECT_EQ(Db->asOthOrderListFind->FieldByName("MenuNum")->AsFloat(), 1.01);
    EXPECT_EQ(FormatFloat("0.00", Db->asOthOrderListFind->FieldByName("ARTotal")->AsFloat()), "16.67");
    lines += Db->asOthOrderListFind->FieldByName("ARTotal")->AsCurrency();
  }
  TSumOrderXHV sum;
  Db->SumOrder(Table, order, sum);
  EXPECT_EQ(sum.SumTotal, Currency(50.01));
  EXPECT_EQ(lines, sum.SumTotal);
  EXPECT_EQ(sum.CountText, "3.03");
}

TEST_F(OrderStoreTest, LineMemoOnCurrentOrAllLines) {
  const String order = NewOrder();
  Add(order, Dish("01001", "鱼香肉丝盖饭", 17.5));
  Add(order, Dish("01002", "宫保鸡丁盖饭", 16.5));
  EXPECT_TRUE(Db->SetLineMemo("少辣", false));
  EXPECT_EQ(Count("OrderList", "OrderID = '" + order + "' and MenuMemo = '少辣'"), 1);
  EXPECT_TRUE(Db->SetLineMemo("打包'带走", true));
  EXPECT_EQ(Count("OrderList", "OrderID = '" + order + "' and MenuMemo = '打包''带走'"), 2);
}

TEST_F(OrderStoreTest, TypedTextWithQuotesRoundTrips) {
  const String order = NewOrder();
  Add(order, Dish("X'1", "O'Brien's 鸡排", 9.5));
  auto line = Query("select MenuID, MenuName from OrderList where OrderID = '" + order + "'");
  EXPECT_EQ(line->FieldByName("MenuID")->AsString(), "X'1");
  EXPECT_EQ(line->FieldByName("MenuName")->AsString(), "O'Brien's 鸡排");
  TSumOrderXHV sum;
  Db->SumOrder("x' or '1'='1", order, sum);  // no order has this table
  EXPECT_EQ(sum.SumTotal, Currency());
  EXPECT_FALSE(Db->FindOrderByID("' or ''='"));
  EXPECT_FALSE(Db->FindOrdersByTable("快餐'收银"));
}

TEST_F(OrderStoreTest, CheckoutWithoutAnOpenHeadWritesNothing) {
  Db->asOthOrderInfo->Close();
  const int before = Count("OrderInfo", "OrderState = '结账'");
  EXPECT_FALSE(Db->WriteCheckout(Checkout("KC000000000000", OrderStatePaid, 10)));
  EXPECT_FALSE(Db->OpenOrderInfo(Table, "KC000000000000"));
  EXPECT_FALSE(Db->WriteCheckout(Checkout("KC000000000000", OrderStatePaid, 10)));
  EXPECT_EQ(Count("OrderInfo", "OrderState = '结账'"), before);
}

TEST_F(OrderStoreTest, CheckoutBooksTheCashKeptInTheDrawer) {
  struct Case {
    bool split;
    double tendered, cash, token, change, expectedCash;
  };
  const Case cases[] = {
      {false, 150, 0, 0, 50, 100},  // single payment: tendered less change
      {false, 100, 0, 0, 0, 100},
      {true, 0, 60, 40, 10, 50},  // split: the cash part less change
      {false, 80, 0, 0, -8.3, 80},  // underpaid: only the cash handed over
      {true, 0, 60, 20, -5, 60},
  };
  int second = 0;
  for (const Case& k : cases) {
    const String order = NewOrder(second++);
    Add(order, Dish("01001", "鱼香肉丝盖饭", 100));
    ASSERT_TRUE(Db->OpenOrderInfo(Table, order));
    TOrderCheckOutXHV c = Checkout(order, OrderStatePaid, 100);
    c.IsUnionCheckout = k.split;
    c.CusPayment = Currency(k.tendered);
    c.CashIncome = Currency(k.cash);
    c.TokenIncome = Currency(k.token);
    c.OddChange = Currency(k.change);
    c.PrintOrder = true;
    EXPECT_TRUE(Db->WriteCheckout(c));
    auto head = Query("select * from OrderInfo where OrderID = '" + order + "'");
    EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(head->FieldByName("CusPayment")->AsCurrency(), Currency(k.tendered));
    EXPECT_EQ(head->FieldByName("OddChange")->AsCurrency(), Currency(k.change));
    EXPECT_EQ(head->FieldByName("CashIncome")->AsCurrency(), Currency(k.expectedCash)) << k.tendered;
    EXPECT_EQ(head->FieldByName("TokenIncome")->AsCurrency(), Currency(k.token));
    EXPECT_EQ(head->FieldByName("COEMPName")->AsString(), "超级用户");
    const String end = head->FieldByName("EndDatetime")->AsString();
    EXPECT_EQ(end.size(), 19u);
    EXPECT_EQ(head->FieldByName("PrintOrder")->AsString(), end);
    EXPECT_EQ(head->FieldByName("MakeInvoice")->AsString(), "");
  }
}

// Every figure of the checkout has a value of its own, so that a stored
// field taken from the wrong figure shows.
TEST_F(OrderStoreTest, CheckoutStoresEveryFigureInItsOwnField) {
  Db->ADOMainC->Execute(
      "insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, StoreMoney) "
      "values ('M002', '钱七', '使用', '2099-12-31', 1000.05, 500, 0)");
  Db->SysConfigure.MemberPaySum = true;
  Db->SysConfigure.PaySumCoef = 3;
  struct Case {
    bool split;
    double cash;  // booked cash: tendered (single) or the cash part (split) less change
  };
  int second = 0, points = 500;
  Currency consumed(1000.05);
  for (const Case& k : {Case{false, 100.40 - 11.90}, Case{true, 70.50 - 11.90}}) {
    const String order = NewOrder(second++);
    ASSERT_TRUE(Db->OpenOrderInfo(Table, order));
    TOrderCheckOutXHV c;
    c.TableName6 = Table;
    c.OrderID = order;
    c.OrderState = OrderStatePaid;
    c.SumTotal = Currency(101.10);
    c.COEMPID = "C07";
    c.COEMPName = "收银乙";
    c.MemberCode = "M002";
    c.MemberName = "钱七会员";
    c.IsMemberOrder = true;
    c.MemberDiscount = Currency(0.87);
    c.IsDiscount = true;
    c.Discount = 0.93f;
    c.IsPreferential = true;
    c.PreferentialPrice = Currency(4.90);
    c.TotalPreferential = Currency(7.80);
    c.AR = Currency(96.20);
    c.PaidUpM = Currency(88.30);
    c.CusPayment = Currency(100.40);
    c.OddChange = Currency(11.90);
    c.IsUnionCheckout = k.split;
    c.CashIncome = Currency(70.50);
    c.TokenIncome = Currency(20.60);
    c.CreditCardIncome = Currency(9.70);
    c.CreditCardID = "6222-01";
    c.MemberCardInCome = Currency(3.80);
    c.MakeInvoice = true;
    c.StartupDiscount = true;
    c.AllDiscount = Currency(0.91);
    ASSERT_TRUE(Db->WriteCheckout(c));

    auto head = Query("select * from OrderInfo where OrderID = '" + order + "'");
    auto money = [&](const char* field) { return head->FieldByName(field)->AsCurrency(); };
    const struct {
      const char* field;
      Currency value;
    } figures[] = {
        {"SumTotal", Currency(101.10)},         {"MemberDiscount", Currency(0.87)},
        {"PreferentialPrice", Currency(4.90)},  {"TotalPreferential", Currency(7.80)},
        {"AR", Currency(96.20)},                {"PaidUpM", Currency(88.30)},
        {"CusPayment", Currency(100.40)},       {"OddChange", Currency(11.90)},
        {"CashIncome", Currency(k.cash)},       {"TokenIncome", Currency(20.60)},
        {"CreditCardIncome", Currency(9.70)},   {"MemberCardInCome", Currency(3.80)},
        {"AllDiscount", Currency(0.91)},
    };
    for (const auto& f : figures) EXPECT_EQ(money(f.field), f.value) << f.field << (k.split ? " split" : " single");
    EXPECT_FLOAT_EQ(head->FieldByName("Discount")->AsFloat(), 0.93f);
    EXPECT_EQ(head->FieldByName("COEMPID")->AsString(), "C07");
    EXPECT_EQ(head->FieldByName("COEMPName")->AsString(), "收银乙");
    EXPECT_EQ(head->FieldByName("MemberCode")->AsString(), "M002");
    EXPECT_EQ(head->FieldByName("MemberName")->AsString(), "钱七会员");
    EXPECT_EQ(head->FieldByName("CreditCardID")->AsString(), "6222-01");
    for (const char* flag : {"IsMemberOrder", "IsDiscount", "IsPreferential", "StartupDiscount"})
      EXPECT_TRUE(head->FieldByName(flag)->AsBoolean()) << flag;
    EXPECT_EQ(head->FieldByName("IsUnionCheckout")->AsBoolean(), k.split);
    EXPECT_EQ(head->FieldByName("PrintOrder")->AsString(), "");
    EXPECT_EQ(head->FieldByName("MakeInvoice")->AsString(), head->FieldByName("EndDatetime")->AsString());
    EXPECT_EQ(head->FieldByName("AppendCheckout")->AsString(), "");

    // Points from the amount due only: 88 whole yuan / 3.
    points += 29;
    consumed += Currency(88.30);
    auto member = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = 'M002'");
    EXPECT_EQ(member->FieldByName("CurPaySum")->AsInteger(), points);
    EXPECT_EQ(member->FieldByName("ConsumeSum")->AsCurrency(), consumed);
  }
}

TEST_F(OrderStoreTest, MemberPointsOnlyForPaidOrders) {
  Db->ADOMainC->Execute(
      "insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, StoreMoney) "
      "values ('M001', '赵六', '使用', '2099-12-31', 10, 5, 0)");
  struct Case {
    String state;
    int coef;
    int points;
    double consume;
  };
  const Case cases[] = {
      {OrderStatePaid, 2, 28, 57.80},      // 57.80 -> 57 yuan / 2 = 28 points
      {OrderStateOnAccount, 2, 0, 0},      // on account earns nothing
      {OrderStatePaid, 0, 0, 57.80},       // no coefficient: no points, no failure
  };
  int second = 0;
  for (const Case& k : cases) {
    Db->SysConfigure.PaySumCoef = k.coef;
    const String order = NewOrder(second++);
    ASSERT_TRUE(Db->OpenOrderInfo(Table, order));
    TOrderCheckOutXHV c = Checkout(order, k.state, 57.80);
    c.IsMemberOrder = true;
    c.MemberCode = "M001";
    c.MemberName = "赵六";
    auto before = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = 'M001'");
    const int points = before->FieldByName("CurPaySum")->AsInteger();
    const Currency consume = before->FieldByName("ConsumeSum")->AsCurrency();
    EXPECT_TRUE(Db->WriteCheckout(c));
    auto after = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = 'M001'");
    EXPECT_EQ(after->FieldByName("CurPaySum")->AsInteger() - points, k.points) << k.state << k.coef;
    EXPECT_EQ(after->FieldByName("ConsumeSum")->AsCurrency() - consume, Currency(k.consume)) << k.state;
    EXPECT_EQ(Count("OrderInfo", "OrderID = '" + order + "' and OrderState = '" + k.state + "'"), 1);
  }

  // Without the setting no points at all; an unknown member is not credited.
  Db->SysConfigure.PaySumCoef = 2;
  Db->SysConfigure.MemberPaySum = false;
  const String order = NewOrder(10);
  ASSERT_TRUE(Db->OpenOrderInfo(Table, order));
  TOrderCheckOutXHV c = Checkout(order, OrderStatePaid, 100);
  c.IsMemberOrder = true;
  c.MemberCode = "M001";
  const int points = Scalar("select CurPaySum from MemberInfo where MemberCode = 'M001'").AsInteger();
  Db->WriteCheckout(c);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = 'M001'").AsInteger(), points);
  TMemberSum sum{"NOPE", 5, Currency(1.0)};
  EXPECT_FALSE(Db->AddMemberPoints(sum));
}

TEST_F(OrderStoreTest, DeleteOrderRemovesEveryPart) {
  const String order = NewOrder();
  Add(order, Dish("TC001", "超值午餐", 25, 1, 0));
  Add(order, Dish("01001", "鱼香肉丝盖饭", 17.5));
  EXPECT_TRUE(Db->DeleteOrder(order));
  const String where = "OrderID = '" + order + "'";
  for (const char* table : {"OrderInfo", "OrderList", "OrderListSet", "OrderTable"})
    EXPECT_EQ(Count(table, where), 0) << table;
  // The held sample orders stay.
  EXPECT_EQ(Count("OrderInfo", "OrderState = '挂单'"), 3);
}

// A new order's id moves past the ids already stored and past the order on
// screen, a second at a time, and its moment moves with it.
TEST_F(OrderStoreTest, FreeOrderIdSkipsStoredIdsAndTheCurrentOne) {
  const TDateTime at = EncodeDateTime(2026, 3, 14, 12, 30, 0, 0);
  NewOrder(0);
  NewOrder(1);
  NewOrder(3);
  struct Case {
    TDateTime From;
    String Current;
    String Expected;
    int Seconds;  // how far the moment moved
  } cases[] = {
      {at, "", "KC26031412300201", 2},
      {IncSecond(at, 2), "", "KC26031412300201", 0},
      {IncSecond(at, 2), "KC26031412300201", "KC26031412300401", 2},
      {IncSecond(at, 4), "KC26031412300001", "KC26031412300401", 0},
  };
  for (const Case& c : cases) {
    TDateTime moment = c.From;
    EXPECT_EQ(FreeOrderIDOn(Db->ADOMainC, moment, c.Current), c.Expected) << c.Expected;
    EXPECT_EQ(SecondsBetween(c.From, moment), c.Seconds) << c.Expected;
    EXPECT_EQ(TDinDB::OrderIDAt(moment), c.Expected);
  }
}

TEST_F(OrderStoreTest, HeldOrdersAndDatasetSwitches) {
  Db->RefreshHeldOrders();
  EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), 3);
  EXPECT_EQ(Db->asOthOrderInfoGD->FieldByName("OrderID")->DisplayLabel(), "订单编号");
  Db->SetOrderSetsActive(true);
  EXPECT_TRUE(Db->asOthOrderListSet->Active());
  Db->SetOrderSetsActive(false);
  EXPECT_FALSE(Db->asOthOrderInfo->Active());
  Db->SetMenuSetsActive(true);
  EXPECT_TRUE(Db->asSetMenuList->Active());
  EXPECT_EQ(Db->asSetMenuList->RecordCount(), 9);
  EXPECT_GT(Db->asMenuList->RecordCount(), 300);
  EXPECT_EQ(Db->asMenuType->RecordCount(), 27);
  Db->SetMenuListsActive(false);
  EXPECT_FALSE(Db->asTypeMenuList->Active());
  EXPECT_TRUE(Db->asSetMenu->Active());
}

TEST_F(OrderStoreTest, OrderSearches) {
  const String a = NewOrder(0);
  Add(a, Dish("01001", "鱼香肉丝盖饭", 20));
  ASSERT_TRUE(Db->OpenOrderInfo(Table, a));
  TOrderCheckOutXHV c = Checkout(a, OrderStatePaid, 20);
  c.IsMemberOrder = true;
  c.MemberCode = "13800001";
  Db->WriteCheckout(c);
  const String b = NewOrder(1);
  ASSERT_TRUE(Db->OpenOrderInfo(Table, b));
  Db->WriteCheckout(Checkout(b, OrderStateOnAccount, 30));

  const TDateTime from = IncDay(Date(), -1), to = IncDay(Date(), 1);
  EXPECT_TRUE(Db->FindOrdersByEndTime(from, to));
  EXPECT_EQ(Db->asOrderInfo->RecordCount(), 2);
  EXPECT_TRUE(Db->FindOrdersByEndTimeAndState(OrderStateOnAccount, from, to));
  EXPECT_EQ(Db->asOrderInfo->FieldByName("OrderID")->AsString(), b);
  EXPECT_TRUE(Db->FindMemberOrdersByEndTime(from, to));
  EXPECT_EQ(Db->asOrderInfo->RecordCount(), 1);
  EXPECT_TRUE(Db->FindMemberOrderByID(a));
  EXPECT_FALSE(Db->FindMemberOrderByID(b));
  EXPECT_TRUE(Db->FindOrderByIDAndState(b, OrderStateOnAccount));
  EXPECT_FALSE(Db->FindOrderByIDAndState(b, OrderStatePaid));
  EXPECT_TRUE(Db->FindOrdersByTable("快餐吧台"));
  EXPECT_EQ(Db->asOrderInfo->RecordCount(), 1);
  EXPECT_FALSE(Db->FindOrdersByEndTime(IncDay(Date(), -10), IncDay(Date(), -9)));

  EXPECT_TRUE(Db->OpenOrderLines(a));
  ASSERT_EQ(Db->asOrderListFind->RecordCount(), 1);
  EXPECT_EQ(Db->asOrderListFind->FieldByName("ARTotal")->AsFloat(), 20.0);
  EXPECT_EQ(Db->asOrderListFind->FieldByName("ARTotal")->DisplayText(), "20.00");
  EXPECT_EQ(Db->asOrderListFind->FieldByName("Price")->DisplayText(), "20.00");
  EXPECT_EQ(Db->asOrderListFind->FieldByName("MenuName")->DisplayLabel(), "商品名称");
}

// The period searches find the orders of their period through an index:
// none reads every order of the file, whatever the period.
TEST_F(OrderStoreTest, PeriodSearchesReadOnlyTheirPeriod) {
  if (TestOnServer()) GTEST_SKIP() << "the statements' trace and plans are the file engine's";
  const String a = NewOrder();
  ASSERT_TRUE(Db->OpenOrderInfo(Table, a));
  Db->WriteCheckout(Checkout(a, OrderStatePaid, 20));
  TStatementLog log(Db->ADOMainC);
  const TDateTime from = IncDay(Date(), -1), to = IncDay(Date(), 1);
  EXPECT_TRUE(Db->FindOrdersByEndTime(from, to));
  EXPECT_TRUE(Db->FindOrdersByEndTimeAndState(OrderStatePaid, from, to));
  EXPECT_FALSE(Db->FindMemberOrdersByEndTime(from, to));
  EXPECT_EQ(log.Reading("OrderInfo").size(), 3u);
  EXPECT_EQ(log.Scans("OrderInfo"), std::vector<String>{});
  // An order asked for by its id and state is found by its id, not among
  // every order of that state.
  log.Statements.clear();
  EXPECT_TRUE(Db->FindOrderByIDAndState(a, OrderStatePaid));
  ASSERT_EQ(log.Statements.size(), 1u);
  EXPECT_EQ(log.Plan(log.Statements[0]), std::vector<String>{"SEARCH OrderInfo USING INDEX OrderInfoOrderID (OrderID=?)"});
}

// A database made before the schema's indexes (an installation's own, a
// backup restored) gets them when the program opens it, its rows as they
// were.
TEST_F(CoreTest, ADatabaseWithoutTheIndexesGetsThemWhenOpened) {
  if (TestOnServer()) GTEST_SKIP() << "indexes added at opening and file backups are the file's";
  // The declared indexes' names, or each as declared: its name, columns
  // and the rows it holds.
  auto indexes = [&](TADOConnection* c, const char* column) {
    TADOQuery q(nullptr);
    q.SetConnection(c);
    q.SQL()->SetText(String("select ") + column +
                     " from sqlite_master where type = 'index' and sql is not null order by name");
    q.Open();
    std::vector<String> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Fields()->Fields(0)->AsString());
    return out;
  };
  auto declared = [&](TADOConnection* c) { return indexes(c, "sql"); };
  const std::vector<String> built = declared(Db->ADOMainC);
  const String rows = "select count(*) || '|' || total(SumTotal) || '|' || max(OrderID) from OrderInfo";
  const String before = Scalar(rows).AsString();
  auto dropAll = [&] {
    for (const String& name : indexes(Db->ADOMainC, "name")) Db->ADOMainC->Execute("DROP INDEX " + name);
    ASSERT_EQ(declared(Db->ADOMainC), std::vector<String>{});
  };
  ASSERT_GE(built.size(), 2u);

  // Opened again.
  dropAll();
  Db->ADOMainC->Close();
  Db->ADOMainC->Open();
  EXPECT_EQ(declared(Db->ADOMainC), built);
  EXPECT_EQ(Scalar(rows).AsString(), before);

  // A backup of it restored: the backup lacks them, the working database
  // has them once it is in place.
  dropAll();
  const String working = Folder + "DataBase/ZTHVKCDB.dat";
  const String backup = Folder + "Backup/without_indexes.dat";
  ASSERT_EQ(BackupDatabaseFile(Db->ADOMainC, working, backup), "");
  {
    TADOConnection plain(nullptr);
    plain.SetConnectionString(TDinDB::ConnectionStringFor(backup));
    plain.LoginPrompt = false;
    plain.Open();
    EXPECT_EQ(declared(&plain), std::vector<String>{});
  }
  const TDatabaseReplacement done = ReplaceDatabaseFile(Db->ADOMainC, backup, working);
  EXPECT_EQ(done.Refusal + done.Failure, "");
  EXPECT_EQ(declared(Db->ADOMainC), built);
  EXPECT_EQ(Scalar(rows).AsString(), before);
}

// An older database whose members hold one code twice opens as before,
// without the unique index of member codes, and the system log says so
// with the counter's number; once the rows are mended the next opening
// makes the index, and a second member of one code is refused.
TEST_F(CoreTest, AUniqueIndexTheRowsRefuseIsLeftOutAndLogged) {
  TADOConnection* c = Db->ADOMainC;
  c->ExecuteNative("DROP INDEX MemberInfoMemberCodeUnique");
  for (const char* name : {"甲", "乙"})
    c->Execute(String("insert into MemberInfo (MemberCode, MemberName) values ('DUP1', '") + name + "')");
  auto logged = [&] {
    std::vector<String> out;
    auto q = Query("select Remarks, FrontID from PubSystemLog order by LogIndex");
    for (q->First(); !q->Eof(); q->Next())
      if (q->Fields()->Fields(0)->AsString().find("MemberInfoMemberCodeUnique") != String::npos)
        out.push_back(q->Fields()->Fields(1)->AsString());
    return out;
  };
  c->Close();
  c->Open();
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'DUP1'"), 2);
  EXPECT_EQ(logged(), std::vector<String>{"01"});
  c->Execute("delete from MemberInfo where MemberCode = 'DUP1' and MemberName = '乙'");
  c->Close();
  c->Open();
  EXPECT_EQ(logged(), std::vector<String>{"01"}) << "told once, while the rows held the code twice";
  EXPECT_THROW(c->Execute("insert into MemberInfo (MemberCode, MemberName) values ('dup1', '丙')"), EDatabaseError);
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'DUP1'"), 1);
}

// A database made before the columns that tell which counter has an order
// gets them when the program opens it, on either engine, its rows as they
// were; a copy of the file without them is still a database of this
// system.
TEST_F(CoreTest, ADatabaseWithoutTheCountersColumnsGetsThemWhenOpened) {
  const String rows = "select count(*) from OrderInfo";
  const int before = Scalar(rows).AsInteger();
  Db->ADOMainC->Close();
  if (TestOnServer()) {
    TADOConnection other(nullptr);
    other.SetConnectionString(Db->ADOMainC->ConnectionString);
    other.LoginPrompt = false;
    other.Open();
    // An older program made neither the columns nor the triggers that
    // watch them.
    other.ExecuteNative(
        "drop trigger quilla_held_insert on orderinfo; drop trigger quilla_held_update on orderinfo; "
        "drop trigger quilla_held_delete on orderinfo; alter table orderinfo drop column heldby, drop column takenby");
  } else {
    // The file as an older program left it, written without the program's
    // own checks.
    const String file = Folder + "DataBase/ZTHVKCDB.dat";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "DROP INDEX OrderInfoTaken; ALTER TABLE OrderInfo DROP COLUMN HeldBy; "
                           "ALTER TABLE OrderInfo DROP COLUMN TakenBy",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(CheckDatabaseFile(file), "");
  }
  Db->ADOMainC->Open();
  EXPECT_EQ(Scalar("select count(HeldBy) + count(TakenBy) from OrderInfo").AsInteger(), 0);
  EXPECT_EQ(Scalar(rows).AsInteger(), before);
  if (TestOnServer())
    EXPECT_EQ(Scalar("select count(*) from pg_trigger where tgname like 'quilla%held%'").AsInteger(), 3)
        << "the held orders' triggers are made again once the columns are there";
}

}  // namespace

namespace {

// A database made before rows carried the number of the counter that wrote
// them gets the columns when the program connects; its rows stay, without a
// number (counter 01's).
TEST_F(OrderStoreTest, AnOlderDatabaseGetsTheCountersColumnsWhenTheProgramConnects) {
  const String order = NewOrder();
  struct TColumn {
    const char* Table;
    const char* Column;
    const char* Index;  // an index of the column, dropped with it
  };
  const TColumn columns[] = {{"OrderInfo", "FrontID", nullptr},
                             {"OrderInfo", "ShiftID", "OrderInfoShiftID"},
                             {"MemberRec", "FrontID", nullptr},
                             {"MemberRec", "ShiftID", "MemberRecShiftID"},
                             {"ShiftInfo", "FrontID", nullptr}};
  for (const TColumn& c : columns) {
    if (c.Index) Db->ADOMainC->ExecuteNative(String("DROP INDEX IF EXISTS ") + c.Index);
    // The file's checks of text widths name every column of the table: gone
    // with the column, the connection makes them anew after the change.
    String drop;
    if (!IsServerConnection(Db->ADOMainC))
      for (const char* check : {"quilla_len_i_", "quilla_len_u_"})
        drop += String("DROP TRIGGER IF EXISTS temp.") + check + c.Table + "; ";
    Db->ADOMainC->ExecuteNative(drop + "ALTER TABLE " + c.Table + " DROP COLUMN " + c.Column);
  }
  ASSERT_EQ(Query("select * from OrderInfo where 1 = 0")->FindField("FrontID"), nullptr);
  SetDM.reset();
  Db.reset();
  Db = std::make_unique<TDinDB>(nullptr);
  SetDM = std::make_unique<TSysSetDM>(nullptr);
  for (const TColumn& c : columns)
    EXPECT_NE(Query(String("select * from ") + c.Table + " where 1 = 0")->FindField(c.Column), nullptr)
        << c.Table << "." << c.Column;
  EXPECT_EQ(Count("OrderInfo", "OrderID = '" + order + "' and FrontID is null"), 1);
}

}  // namespace
