// The cashier window's two hot paths, each against its floor in the same
// run: one keystroke in the dish search to the dish grid repainted (over the
// demo's dishes and over 10,000 dishes; floor: the same LIKE query stepped
// through in the bare engine plus one repaint of the grid), and one dish
// added with Enter to the lines grid repainted (floor: the same line
// inserted and committed in the bare engine).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "IdleScript.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "db/SqliteEngine.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

fs::path PrepareFolder(const char* name, int dishes) {
  const fs::path root = fs::temp_directory_path() / name;
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog", "LibaryDir"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  if (dishes > 0) {
    TSqliteDatabase bare;
    bare.Open((root / "DataBase/ZTHVKCDB.dat").string(), true);
    bare.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(dishes) +
        ") INSERT INTO Menu (MenuID, MenuName30, MenuName10, TypeID, Price1, Unit1, IsWithout, "
        "AllowPriceChangeFlag, InputModel) SELECT printf('B%05d', i), '测试菜' || i, printf('CSC%05d', i), "
        "1 + i % 5, 10 + i % 20, '份', 0, 0, 0 FROM n");
    bare.Close();
  }
  return root;
}

// The program's modules and the cashier window, logged in and shown.
struct Cashier {
  explicit Cashier(const char* name, int dishes) {
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    root = PrepareFolder(name, dishes);
    SetProgramFolder(root.string());
    sys = std::make_unique<THVSysDM>(nullptr);
    db = std::make_unique<TDinDB>(nullptr);
    setDM = std::make_unique<TSysSetDM>(nullptr);
    main = new TKCGLMDMainForm(nullptr);
    TIdleScript login({[] { SimulateKey(VK_TAB); }, [] { SimulateText("583160"); }, [] { SimulateKey(VK_F5); }});
    login.Attach();
    main->Show();
    for (int i = 0; i < 10; ++i) Application->ProcessMessages();
    login.Detach();
  }
  ~Cashier() {
    main->SetQuietClose(true);
    delete main;
    setDM.reset();
    db.reset();
    sys.reset();
    SetProgramFolder("");
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  fs::path root;
  std::unique_ptr<THVSysDM> sys;
  std::unique_ptr<TDinDB> db;
  std::unique_ptr<TSysSetDM> setDM;
  TKCGLMDMainForm* main = nullptr;
};

// One keystroke: "g" typed after "c" or taken back again, alternately.
void BM_DishSearchKeystroke(benchmark::State& state) {
  Cashier c("quilla_cashier_search_bench", static_cast<int>(state.range(0)));
  // Measured as typing on: every text asked for anew. (Two texts taken in
  // turn would otherwise be given back from the search's reading before.)
  c.main->asTMVKC->KeepReadings = false;
  c.main->etMenuID->SetFocus();
  SimulateText("c");
  Cashier::Settle();
  bool typed = false;
  for (auto _ : state) {
    if (typed)
      SimulateKey(VK_BACK);
    else
      SimulateText("g");
    typed = !typed;
    Cashier::Settle();
    // The messages settled include the grid's paint; anything of it still
    // pending is painted now (a forced second paint would count it twice).
    c.main->dbgProjectList->Update();
  }
  state.counters["rows_shown"] = c.main->asTMVKC->RecordCount();
}
BENCHMARK(BM_DishSearchKeystroke)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same search in the bare engine, stepped through, plus one repaint.
void BM_DishSearchFloor(benchmark::State& state) {
  // The program holds its database alone: the bare engine reads a copy
  // with the same dishes.
  const fs::path copy = PrepareFolder("quilla_cashier_search_floor_bare", static_cast<int>(state.range(0)));
  Cashier c("quilla_cashier_search_floor", static_cast<int>(state.range(0)));
  TSqliteDatabase bare;
  bare.Open((copy / "DataBase/ZTHVKCDB.dat").string(), false);
  auto st = bare.Prepare(
      "select * from VMenuFindList where MenuID like ? ESCAPE '\\' or MenuName10 like ? ESCAPE '\\' "
      "order by TypeID");
  bool typed = false;
  for (auto _ : state) {
    const char* pattern = typed ? "%c%" : "%cg%";
    typed = !typed;
    st->Reset();
    st->BindText(1, pattern);
    st->BindText(2, pattern);
    int rows = 0;
    while (st->Step()) {
      for (int i = 0; i < st->ColumnCount(); ++i) benchmark::DoNotOptimize(st->ColumnText(i));
      ++rows;
    }
    benchmark::DoNotOptimize(rows);
    c.main->dbgProjectList->Repaint();
  }
  st.reset();
  bare.Close();
}
BENCHMARK(BM_DishSearchFloor)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timed part of one dish added: Enter, the messages settled, the lines
// grid painted. The first dish of an order (which writes the order's head
// too) and the next ones are functions of their own, so that instruction
// counts can be taken of each: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*AddNextDish*'.
inline __attribute__((always_inline)) void AddDishTimed(Cashier& c) {
  SimulateKey(VK_RETURN);
  Cashier::Settle();
  c.main->dbgOrderList->Update();
}
__attribute__((noipa)) void AddFirstDish(Cashier& c) { AddDishTimed(c); }
__attribute__((noipa)) void AddNextDish(Cashier& c) { AddDishTimed(c); }

// One dish added with Enter, to the lines grid repainted.
void BM_AddDish(benchmark::State& state) {
  Cashier c("quilla_cashier_add_bench", 0);
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (added % 20 == 0) {
      // A fresh order now and then, so that the order does not grow long.
      c.db->DeleteOrder(c.main->OrderID());
      c.main->NewOrder();
    }
    c.main->etMenuID->SetText("01001");
    c.main->etMenuID->SetFocus();
    Cashier::Settle();
    state.ResumeTiming();
    if (added % 20 == 0)
      AddFirstDish(c);
    else
      AddNextDish(c);
    ++added;
  }
}
BENCHMARK(BM_AddDish)->Unit(benchmark::kMillisecond)->UseRealTime();

// The line's writes in the bare engine: the next sort number and the
// insert, committed (a function of its own, as AddNextDish).
__attribute__((noipa)) void AddOneLine(TSqliteDatabase& bare, TSqliteStatement& next, TSqliteStatement& insert,
                                          const String& id) {
  bare.BeginTransaction();
  next.Reset();
  next.BindText(1, id);
  next.BindText(2, "快餐收银");
  next.Step();
  const std::int64_t sort = next.ColumnInt(0) + 1;
  insert.Reset();
  insert.BindText(1, id);
  insert.BindInt(2, sort);
  insert.Step();
  bare.Commit();
}

void BM_AddDishFloor(benchmark::State& state) {
  const fs::path root = PrepareFolder("quilla_cashier_add_floor", 0);
  TSqliteDatabase bare;
  bare.Open((root / "DataBase/ZTHVKCDB.dat").string(), true);
  auto next = bare.Prepare("select Max(SortID) from OrderList where OrderID = ? and TableName6 = ?");
  auto insert = bare.Prepare(
      "insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, TypeName, "
      "MenuName, IsSetMenu, MenuID, MenuNum, ExitNum, MenuUnit, Price, OtherPrice, OtherNum, OrderTime, MenuState, "
      "MenuState2, IsOrder, Discount, HurryTick, IsUp, PrintTick, MenuMemo, EMPID, EMPName, SysID) values (0, ?, "
      "'快餐收银', '快餐收银', ?, 0, 1, '盖浇饭', '鱼香肉丝盖饭', 0, '01001', 1, 0, '份', 17.5, 0, 1, "
      "'2026-01-01 08:00:00', '即起', 0, 0, 1, 0, 0, 0, '', 'Admin', '超级用户', 7)");
  int order = 0, added = 0;
  for (auto _ : state) {
    if (added++ % 20 == 0) ++order;
    const String id = "KC" + std::to_string(100000000000LL + order);
    AddOneLine(bare, *next, *insert, id);
  }
  next.reset();
  insert.reset();
  bare.Close();
}
BENCHMARK(BM_AddDishFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
