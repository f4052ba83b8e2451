// The database backup against a plain `cp` of the same file: a working
// database holding a year of counter orders (70,000 heads with three lines
// each), copied by the backup routine (temporary file, sync, rename, the
// connection closed and opened again around it) and by cp, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOrders = 70000;
constexpr int kLinesPerOrder = 3;

const fs::path& Root() {
  static const fs::path root = fs::temp_directory_path() / "quilla_backup_bench";
  return root;
}

// The year's database, built once and kept for later runs.
TDinDB& Database() {
  static std::unique_ptr<TDinDB> db = [] {
    const fs::path file = Root() / "DataBase/ZTHVKCDB.dat";
    const bool built = fs::exists(Root() / "built");
    if (!built) {
      fs::remove_all(Root());
      fs::create_directories(Root() / "DataBase");
      fs::create_directories(Root() / "Backup");
      fs::copy_file(fs::path(CORE_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", file);
    }
    SetProgramFolder(Root().string());
    auto d = std::make_unique<TDinDB>(nullptr);
    if (!built) {
      TADOConnection* c = d->ADOMainC;
      TDateTime moment = EncodeDateTime(2025, 1, 1, 10, 0, 0, 0);
      c->BeginTrans();
      for (int i = 0; i < kOrders; ++i) {
        moment = IncSecond(moment, 450);  // 70,000 orders spread over a year
        const String id = SqlQuoted(TDinDB::OrderIDAt(moment));
        const String at = SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", moment));
        c->Execute("insert into OrderInfo (OrderID, TableName6, OrderState, BeginDatetime, EndDatetime, EMPID, "
                   "SumTotal, PaidUpM, CashIncome) values (" + id + ", '快餐收银', '结账', " + at + ", " + at +
                   ", 'Admin', 36, 36, 36)");
        for (int k = 0; k < kLinesPerOrder; ++k)
          c->Execute("insert into OrderList (OrderID, TableName6, SortID, MenuID, MenuName, Price, MenuNum, "
                     "OrderTime) values (" + id + ", '快餐收银', " + std::to_string(k + 1) +
                     ", '01001', '鱼香肉丝盖饭', 12, 1, " + at + ")");
      }
      c->CommitTrans();
      std::ofstream(Root() / "built") << "ok";
    }
    return d;
  }();
  return *db;
}

String WorkingFile() { return (Root() / "DataBase/ZTHVKCDB.dat").string(); }
String BackupFile() { return (Root() / "Backup/ZTHVKCDB_bench.dat").string(); }

void BM_Backup(benchmark::State& state) {
  TDinDB& db = Database();
  for (auto _ : state) {
    const String failure = CopyWithConnectionClosed(db.ADOMainC, WorkingFile(), BackupFile());
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(WorkingFile())) / 1e6;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpOfTheSameFile(benchmark::State& state) {
  Database();
  const std::string cmd = "cp '" + WorkingFile() + "' '" + BackupFile() + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
  state.counters["MB"] = static_cast<double>(fs::file_size(WorkingFile())) / 1e6;
}
BENCHMARK(BM_CpOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// cp followed by sync of the copy: what the backup promises on top of cp.
void BM_CpAndSync(benchmark::State& state) {
  Database();
  const std::string cmd = "cp '" + WorkingFile() + "' '" + BackupFile() + "' && sync '" + BackupFile() + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
}
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check of the working database at every start (open, the schema a
// restore asks for, the engine's quick check of the pages), against the
// full check a restore makes of a backup, and against reading the file
// once (its floor: every page is read).
void BM_StartCheck(benchmark::State& state) {
  // Checked as at the start, with the program not yet holding it.
  TDinDB& db = Database();
  db.ADOMainC->Close();
  for (auto _ : state)
    if (const String problem = CheckDatabaseAtStart(WorkingFile()).Problem; !problem.empty())
      state.SkipWithError(problem.c_str());
  state.counters["MB"] = static_cast<double>(fs::file_size(WorkingFile())) / 1e6;
  db.ADOMainC->Open();
}
BENCHMARK(BM_StartCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreCheck(benchmark::State& state) {
  TDinDB& db = Database();
  db.ADOMainC->Close();
  for (auto _ : state)
    if (const String problem = CheckDatabaseFile(WorkingFile()); !problem.empty()) state.SkipWithError(problem.c_str());
  db.ADOMainC->Open();
}
BENCHMARK(BM_RestoreCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTheFileOnce(benchmark::State& state) {
  Database();
  const std::string cmd = "cat '" + WorkingFile() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
}
BENCHMARK(BM_ReadTheFileOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

