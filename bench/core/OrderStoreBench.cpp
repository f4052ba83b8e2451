// The order store at the counter's pace: one order of 50 lines, each line a
// committed write through AddOrderLine, then settled with WriteCheckout;
// 200 orders in a row on a copy of the built working database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "rtl/DateUtils.h"

namespace {

void BM_OrderOf50LinesAndCheckout(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "quilla_core_bench";
  fs::remove_all(root);
  fs::create_directories(root / "DataBase");
  fs::copy_file(fs::path(CORE_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  SetProgramFolder(root.string());
  auto db = std::make_unique<TDinDB>(nullptr);

  const String table = "快餐收银";
  TOrderMenuXHV dish;
  dish.EMPID = "Admin";
  dish.EMPName = "超级用户";
  dish.TypeID = 1;
  dish.TypeName = "盖浇饭";
  dish.MenuID = "01001";
  dish.MenuName = "鱼香肉丝盖饭";
  dish.MenuNum = 1;
  dish.Price = Currency(17.5);
  dish.MenuUnit = "份";
  dish.MenuState = "即起";

  TDateTime moment = EncodeDateTime(2026, 1, 1, 8, 0, 0, 0);
  for (auto _ : state) {
    moment = IncSecond(moment, 1);
    db->NewOrderInfo(table, 0, Currency(), Currency(), 1, OrderStateOpen, "", 1, 0, 0, "Admin", moment);
    const String order = TDinDB::OrderIDAt(moment);
    for (int i = 0; i < 50; ++i) db->AddOrderLine(table, order, dish, table);
    TSumOrderXHV sum;
    db->SumOrder(table, order, sum);
    db->OpenOrderInfo(table, order);
    TOrderCheckOutXHV c;
    c.TableName6 = table;
    c.OrderID = order;
    c.OrderState = OrderStatePaid;
    c.SumTotal = c.AR = c.PaidUpM = c.CusPayment = sum.SumTotal;
    c.MemberCode = WalkInMemberCode;
    c.MemberName = WalkInMemberName;
    db->WriteCheckout(c);
  }
  // Seconds of wall-clock time per order line (shown with an SI prefix:
  // "4m" is 4 ms).
  state.counters["s_per_line"] =
      benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  db.reset();
  SetProgramFolder("");
  fs::remove_all(root);
}
BENCHMARK(BM_OrderOf50LinesAndCheckout)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
