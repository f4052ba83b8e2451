// Crash safety of the order store: a counter program (OrderCrashChild) works
// on a copy of the working database and is killed with SIGKILL at a random
// moment, 200 times in a row. After every kill the file must pass SQLite's
// integrity check, every settled order must have its lines, its set-menu
// parts and its total, and every member's points, consumption and card
// balance must agree with the settled orders and transaction rows on file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "CoreTestSupport.h"
#include "CrashTestSupport.h"
#include "TestEngine.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"
#include "rtl/IniFiles.h"

namespace {

const char* const Members[] = {"K001", "K002", "K003"};
const Currency OpeningBalance(300.0);

// What the file must show after a kill; answers the first disagreement.
String CheckStore(TStore& store) {
  if (!TestOnServer()) {
    auto check = store.Query("PRAGMA integrity_check");
    if (check->Fields()->Fields(0)->AsString() != "ok")
      return "integrity check: " + check->Fields()->Fields(0)->AsString();
  }

  const String settled = " OrderInfo.OrderID like 'KC2606%' and OrderInfo.OrderState = " + SqlQuoted(OrderStatePaid);
  for (auto q = store.Query("select OrderInfo.OrderID, OrderInfo.SumTotal, count(OrderList.SortID) as Lines, "
                            "sum(OrderList.MenuNum * OrderList.Price) as LineTotal from OrderInfo left join OrderList "
                            "on OrderList.OrderID = OrderInfo.OrderID where" + settled +
                            " group by OrderInfo.OrderID, OrderInfo.SumTotal");
       !q->Eof(); q->Next()) {
    const String id = q->FieldByName("OrderID")->AsString();
    if (q->FieldByName("Lines")->AsInteger() == 0) return "settled order " + id + " has no lines";
    if (q->FieldByName("SumTotal")->AsCurrency() != q->FieldByName("LineTotal")->AsCurrency())
      return "settled order " + id + " totals " + q->FieldByName("SumTotal")->AsString() + ", its lines " +
             q->FieldByName("LineTotal")->AsString();
  }
  // Every set-menu line of a settled order has all the parts of its set menu.
  for (auto q = store.Query("select OrderList.OrderID, OrderList.SortID, count(OrderListSet.SubSortID) as Parts, "
                            "(select count(*) from SetMenuList where SetMenuList.SetMenuID = OrderList.MenuID) as Wanted "
                            "from (OrderInfo inner join OrderList on OrderList.OrderID = OrderInfo.OrderID) "
                            "left join OrderListSet on OrderListSet.OrderID = OrderList.OrderID and "
                            "OrderListSet.SortID = OrderList.SortID where" + settled +
                            " and OrderList.IsSetMenu = 1 group by OrderList.OrderID, OrderList.SortID, OrderList.MenuID");
       !q->Eof(); q->Next())
    if (q->FieldByName("Parts")->AsInteger() != q->FieldByName("Wanted")->AsInteger())
      return "settled order " + q->FieldByName("OrderID")->AsString() + " has " + q->FieldByName("Parts")->AsString() +
             " of the " + q->FieldByName("Wanted")->AsString() + " parts of a set menu";

  std::map<String, int> points;
  std::map<String, Currency> consumed, balance;
  for (auto q = store.Query("select MemberCode, PaidUpM from OrderInfo where" + settled + " and IsMemberOrder = 1");
       !q->Eof(); q->Next()) {
    const Currency paid = q->FieldByName("PaidUpM")->AsCurrency();
    points[q->FieldByName("MemberCode")->AsString()] += static_cast<int>(paid.Trunc() / 2);
    consumed[q->FieldByName("MemberCode")->AsString()] += paid;
  }
  for (auto r = store.Query("select MemberCode, ExchangeMoney from MemberRec where OrderID like 'KC2606%'"); !r->Eof();
       r->Next())
    balance[r->FieldByName("MemberCode")->AsString()] += r->FieldByName("ExchangeMoney")->AsCurrency();

  for (const char* code : Members) {
    auto m = store.Query("select CurPaySum, ConsumeSum, StoreMoney from MemberInfo where MemberCode = " + SqlQuoted(code));
    if (m->FieldByName("CurPaySum")->AsInteger() != points[code])
      return String(code) + " has " + m->FieldByName("CurPaySum")->AsString() + " points, the orders give " +
             IntToStr(points[code]);
    if (m->FieldByName("ConsumeSum")->AsCurrency() != consumed[code])
      return String(code) + " consumed " + m->FieldByName("ConsumeSum")->AsString() + ", the orders give " +
             CurrToStr(consumed[code]);
    if (m->FieldByName("StoreMoney")->AsCurrency() != OpeningBalance + balance[code])
      return String(code) + " holds " + m->FieldByName("StoreMoney")->AsString() + ", the transactions give " +
             CurrToStr(OpeningBalance + balance[code]);
  }
  return "";
}

// The store the counter in `folder` works on: the folder's database file,
// or in the server copy the server database its options name.
std::unique_ptr<TStore> OpenStore(const String& folder) {
  if (!TestOnServer()) return std::make_unique<TStore>(folder + "DataBase/ZTHVKCDB.dat");
  const String db = TMemIniFile(folder + "DataBase/ZTConF.ini").ReadString("ZTOption", "DBName", "");
  return std::make_unique<TStore>(TStore::TConnectionText{TestConnectionString(db)});
}

TEST(OrderCrashTest, KilledCounterLeavesAConsistentStore) {
  const String folder = MakeProgramFolder("crash");
  OpenStore(folder)->AddMembers(Members, OpeningBalance);
  std::mt19937 random(20261212);
  int settled = 0;
  for (int round = 0; round < 200; ++round) {
    int output = -1;
    pid_t pid = StartChild(ORDER_CRASH_CHILD,
                           {folder.substr(0, folder.size() - 1), std::to_string(round), std::to_string(random())},
                           output);
    ASSERT_GT(pid, 0);
    // Mostly somewhere in the order after the first few it finished (the
    // moment follows its work, not the clock, so a slow build is hit alike);
    // now and then while it is still starting.
    if (random() % 10 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    } else {
      ASSERT_TRUE(WaitFor(output, 6 + static_cast<int>(random() % 6))) << "round " << round << ": the counter stopped";
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(output);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the counter ended by itself (status " << status << ")";

    const std::unique_ptr<TStore> store = OpenStore(folder);
    const String fault = CheckStore(*store);
    ASSERT_EQ(fault, "") << "after kill " << round + 1;
    settled = store->Query("select count(*) from OrderInfo where OrderID like 'KC2606%' and OrderState = " +
                          SqlQuoted(OrderStatePaid))->Fields()->Fields(0)->AsInteger();
  }
  // The kills fell while orders were being settled, not only before.
  EXPECT_GT(settled, 50);
  SetProgramFolder("");
}

}  // namespace
