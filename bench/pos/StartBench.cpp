// The program's start on a copy of the staged installation, headless: from
// creating the data modules to the login dialog painted, and from the login
// accepted to the main window painted; the peak resident memory of the
// process afterwards. On a large database (a year of orders added to the
// demo database) the start to the login, with the day's automatic backup
// due and without (its floor), and the time the backup then takes to be
// made beside the running program, against a plain copy and check of the
// same file with SQLite's own calls.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sqlite3.h>

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The demo database with a year of counter orders added (164,000 heads of
// two lines each), built once with SQLite's own calls and kept.
fs::path LargeDatabase() {
  const fs::path file = fs::temp_directory_path() / "quilla_start_bench_year.dat";
  if (fs::exists(file)) return file;
  const fs::path building = file.string() + ".building";
  fs::copy_file(fs::path(CORE_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", building, fs::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  sqlite3_open(building.c_str(), &db);
  const char* sql =
      "begin;"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 164000) "
      "insert into OrderInfo (OrderID, TableName6, OrderState, BeginDatetime, EndDatetime, EMPID, EMPName, "
      "SumTotal, PaidUpM, CashIncome, MemoInfo) select printf('Y%015d', i), '快餐收银', '结账', "
      "strftime('%Y-%m-%d %H:%M:%S', '2025-01-01 10:00:00', '+' || (i * 192) || ' seconds'), "
      "strftime('%Y-%m-%d %H:%M:%S', '2025-01-01 10:05:00', '+' || (i * 192) || ' seconds'), 'Admin', '管理员', "
      "36, 40, 36, '' from n;"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 328000) "
      "insert into OrderList (OrderID, TableName6, SortID, MenuID, MenuName, Price, MenuNum, OrderTime, MenuState, "
      "EMPID, EMPName) select printf('Y%015d', (i + 1) / 2), '快餐收银', 1 + i % 2, '01001', '鱼香肉丝盖饭', 18, 1, "
      "strftime('%Y-%m-%d %H:%M:%S', '2025-01-01 10:00:00', '+' || (i * 96) || ' seconds'), '正常', 'Admin', "
      "'管理员' from n;"
      "commit;";
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "building the year's database: %s\n", error ? error : "?");
    std::abort();
  }
  sqlite3_close(db);
  fs::rename(building, file);
  return file;
}

fs::path PrepareFolder(bool Large = false) {
  const fs::path root = fs::temp_directory_path() / "quilla_start_bench";
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(Large ? LargeDatabase() : stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  SetProgramFolder(root.string());
  return root;
}

// Runs one step at the first idle pass of the login's modal loop (the login
// dialog is painted by then).
struct TAtIdle : TObject {
  std::function<void()> Step;
  void Idle(TObject*, bool& Done) {
    Done = true;
    if (auto step = std::move(Step)) {
      Step = nullptr;
      step();
    }
  }
};

// Due: -1 on the demo database as staged; 0 and 1 on the year's database
// with the day's backup not due and due (the login then waits until the
// backup is made, timed apart as "backup_s").
void Run(benchmark::State& state, bool toMain, int Due = -1) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  const fs::path root = PrepareFolder(Due >= 0);
  TAtIdle idle;
  double backup = 0;
  int backups = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now(), mark;
    auto* sys = new THVSysDM(nullptr);
    auto* db = new TDinDB(nullptr);
    if (Due >= 0) {
      db->ADOMainC->Execute(String("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 1, UpBackupTime = ") +
                            (Due == 1 ? "'2020-01-01'" : "'2999-01-01'"));
      db->LoadSysConfigure();
    }
    auto* setDM = new TSysSetDM(nullptr);
    auto* main = new TKCGLMDMainForm(nullptr);
    idle.Step = [&] {
      mark = Clock::now();
      if (Due == 1) {
        while (main->AutoBackupRunning()) Application->ProcessMessages();
        backup += std::chrono::duration<double>(Clock::now() - mark).count();
        ++backups;
      }
      if (toMain) {
        SimulateKey(VK_TAB);
        SimulateText("583160");
        SimulateKey(VK_F5);
      } else {
        SimulateKey(VK_F4);
      }
    };
    Application->OnIdle = TIdleEvent(&idle, &TAtIdle::Idle);
    main->Show();
    UpdateWindow(main->Handle());
    Application->ProcessMessages();
    Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(toMain ? end - mark : mark - start).count());
    Application->OnIdle = TIdleEvent();
    delete main;
    delete setDM;
    delete db;
    delete sys;
    Application->ProcessMessages();
    for (const auto& e : fs::directory_iterator(root / "Backup")) fs::remove(e.path());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
  state.counters["MB"] = static_cast<double>(fs::file_size(root / "DataBase/ZTHVKCDB.dat")) / 1e6;
  if (backups) state.counters["backup_s"] = backup / backups;
}

void BM_StartToLoginPainted(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_StartToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoginToMainPainted(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LoginToMainPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

// The year's database: the start to the login dialog painted with the day's
// backup due (Arg 1) and not due (Arg 0, the floor); with the backup due,
// also the time until it is made while the login waits ("backup_s").
void BM_StartToLoginOnAYear(benchmark::State& state) { Run(state, false, static_cast<int>(state.range(0))); }
BENCHMARK(BM_StartToLoginOnAYear)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the backup itself: the year's file copied and given a full
// integrity_check with SQLite's own calls, nothing else running.
void BM_CopyAndCheckFloor(benchmark::State& state) {
  const fs::path file = LargeDatabase();
  const fs::path copy = file.string() + ".copy";
  for (auto _ : state) {
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  fs::remove(copy);
}
BENCHMARK(BM_CopyAndCheckFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
