// The counter at work for the crash test: takes orders, adds dishes and set
// menus, holds some, settles others with member points and member-card
// payments, until it is killed. It first takes up the orders an earlier
// (killed) run left open or held, as a cashier does after a restart.
//
//   order_crash_child <program folder> <round> <seed>
//
// Writes "ready" on its standard output once the data modules are open,
// then a '.' after each order it has finished working on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"

namespace {

const String Table = "快餐收银";

struct Dish {
  const char* id;
  const char* name;
  double price;
  WORD type;  // 0: a set menu
};
const Dish Dishes[] = {{"01001", "鱼香肉丝盖饭", 17.5, 1},
                       {"TC001", "超值午餐", 25, 0},
                       {"01002", "宫保鸡丁盖饭", 18, 1},
                       {"TC002", "汉堡套餐", 28, 0}};
const char* const Members[] = {"K001", "K002", "K003"};

class TCounter {
 public:
  TCounter(std::uint32_t seed) : FRandom(seed) {
    FSys = std::make_unique<THVSysDM>(nullptr);
    FDb = std::make_unique<TDinDB>(nullptr);
    FSet = std::make_unique<TSysSetDM>(nullptr);
    FDb->SysConfigure.MemberPaySum = true;
    FDb->SysConfigure.PaySumCoef = 2;
  }

  void AddDish(const String& order) {
    const Dish& d = Dishes[FRandom() % std::size(Dishes)];
    TOrderMenuXHV m;
    m.TableName = Table;
    m.EMPID = "Admin";
    m.EMPName = "超级用户";
    m.TypeID = d.type;
    m.TypeName = d.type == 0 ? "套餐" : "盖浇饭";
    m.MenuID = d.id;
    m.MenuName = d.name;
    m.MenuNum = static_cast<float>(1 + FRandom() % 3);
    m.Price = Currency(d.price);
    m.MenuUnit = "份";
    m.MenuState = "即起";
    FDb->AddOrderLine(Table, order, m, Table);
  }

  // Holds the order or settles it, walk-in or member, by cash or partly by
  // the member's card.
  void Finish(const String& order, bool mayHold) {
    TSumOrderXHV sum;
    FDb->SumOrder(Table, order, sum);
    if (!FDb->OpenOrderInfo(Table, order)) return;
    TOrderCheckOutXHV c;
    c.TableName6 = Table;
    c.OrderID = order;
    c.SumTotal = c.AR = c.PaidUpM = c.CusPayment = sum.SumTotal;
    c.COEMPID = "Admin";
    c.COEMPName = "超级用户";
    c.MemberCode = WalkInMemberCode;
    c.MemberName = WalkInMemberName;
    c.MemberDiscount = Currency(1.0);
    c.AllDiscount = Currency(1.0);
    if (mayHold && FRandom() % 4 == 0) {
      c.OrderState = OrderStateHeld;
      FDb->WriteCheckout(c);
      return;
    }
    c.OrderState = OrderStatePaid;
    if (FRandom() % 3 == 0) {
      FDb->WriteCheckout(c);
      return;
    }
    c.IsMemberOrder = true;
    c.MemberCode = Members[FRandom() % std::size(Members)];
    c.MemberName = c.MemberCode;
    const Currency balance = FDb->GetStoreMoney(c.MemberCode);
    const Currency card = FRandom() % 2 ? std::min(balance, sum.SumTotal) : Currency();
    if (card <= Currency()) {
      FDb->WriteCheckout(c);
      return;
    }
    // A card payment: the balance, its transaction row and the settled
    // order are one unit.
    c.MemberCardInCome = card;
    c.CusPayment = sum.SumTotal - card;
    FDb->ADOMainC->BeginTrans();
    FDb->SetStoreMoney(c.MemberCode, balance - card);
    TMemberRec rec;
    rec.MemberCode = c.MemberCode;
    rec.MemberName = c.MemberName;
    rec.ExchangeDateTime = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now());
    rec.IsChalkItUp = ChalkItUpNo;
    rec.ExchangeType = ExchangeConsume;
    rec.ExchangeMoney = -card;
    rec.OrderID = order;
    rec.COEMPID = "Admin";
    rec.COEMPName = "超级用户";
    rec.SysID = 7;
    FSet->InsertMemberRec(rec);
    FDb->WriteCheckout(c);
    FDb->ADOMainC->CommitTrans();
  }

  std::unique_ptr<TADOQuery> Query(const String& sql) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FDb->ADOMainC);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }

  // The orders an earlier run left open or held.
  std::vector<String> Unfinished() {
    std::vector<String> ids;
    auto q = Query("select OrderID from OrderInfo where OrderID like 'KC2606%' and (OrderState = " +
                   SqlQuoted(OrderStateOpen) + " or OrderState = " + SqlQuoted(OrderStateHeld) + ")");
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("OrderID")->AsString());
    return ids;
  }

  void TakeUp(const String& order) {
    auto q = Query("select count(*) as n from OrderList where OrderID = " + SqlQuoted(order));
    if (q->FieldByName("n")->AsInteger() == 0) AddDish(order);
    Finish(order, false);
  }

  void NewOrder(TDateTime at) {
    FDb->NewOrderInfo(Table, 0, Currency(), Currency(), 1, OrderStateOpen, "", 1, 0, 0, "Admin", at);
    const String order = TDinDB::OrderIDAt(at);
    for (int i = 1 + static_cast<int>(FRandom() % 4); i > 0; --i) AddDish(order);
    if (FRandom() % 5) Finish(order, true);
  }

 private:
  std::mt19937 FRandom;
  std::unique_ptr<THVSysDM> FSys;
  std::unique_ptr<TDinDB> FDb;
  std::unique_ptr<TSysSetDM> FSet;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  SetProgramFolder(argv[1]);
  const int round = std::atoi(argv[2]);
  TCounter counter(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  std::puts("ready");
  std::fflush(stdout);
  auto done = [] {
    std::fputc('.', stdout);
    std::fflush(stdout);
  };
  for (const String& order : counter.Unfinished()) {
    counter.TakeUp(order);
    done();
  }
  // Each run has its own hour, so that order ids never meet.
  const TDateTime start = IncHour(EncodeDateTime(2026, 6, 1, 0, 0, 0, 0), round);
  for (int n = 0; n < 3600; ++n) {
    counter.NewOrder(IncSecond(start, n));
    done();
  }
  return 0;
}
