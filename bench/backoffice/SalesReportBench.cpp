// The month report over a year of 70,000 orders: from the query to the
// month grid painted with its footers (count, guests, amounts due and paid),
// against the same rows read and the same sums taken with SQLite's own calls
// on a copy of the same file, in one run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FmDayMonthRep.h"
#include "SalesData.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOrders = 70000;
const char* const kMonthSql = " select * from OrderInfo  where   BeginDatetime like '2013-06-%' Order by OrderID ";

// The program folder with the staged database and a year of orders, and a
// copy of that database for the bare reads (the program holds its file
// exclusively).
struct TYearOfOrders {
  TYearOfOrders() {
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    root = fs::temp_directory_path() / "quilla_sales_bench";
    fs::remove_all(root);
    for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
    const fs::path stage = CORE_STAGE_DIR;
    fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
    fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
    fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
    setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
    SetProgramFolder(root.string());
    {
      // Generated on a connection of its own, then copied for the bare side.
      std::unique_ptr<TADOConnection> c(new TADOConnection(nullptr));
      c->SetConnectionString(TDinDB::ConnectionStringFor((root / "DataBase/ZTHVKCDB.dat").string()));
      c->LoginPrompt = false;
      c->Open();
      c->Execute("delete from OrderInfo");
      GenerateYearOfOrders(c.get(), 2013, kOrders);
      c->Close();
    }
    fs::copy_file(root / "DataBase/ZTHVKCDB.dat", root / "bare.dat");
    sys = new THVSysDM(nullptr);
    db = new TDinDB(nullptr);
    setDM = new TSysSetDM(nullptr);
  }
  fs::path root;
  THVSysDM* sys = nullptr;
  TDinDB* db = nullptr;
  TSysSetDM* setDM = nullptr;
};

TYearOfOrders& Year() {
  static TYearOfOrders year;
  return year;
}

void BM_MonthReportPainted(benchmark::State& state) {
  TYearOfOrders& year = Year();
  TUIf uif;
  uif.Connection = year.db->ADOMainC;
  uif.SysID = 7;
  uif.EMPName = "超级用户";
  std::unique_ptr<TDayMonthRepForm> form(new TDayMonthRepForm(nullptr));
  form->SetUIf(uif);
  form->Show();
  form->suiPageControl1->SetActivePage(form->tsMonth);
  form->cbYear->SetItemIndex(form->cbYear->Items()->IndexOf("2013"));
  form->cbMon->SetItemIndex(5);
  Application->ProcessMessages();
  int rows = 0;
  for (auto _ : state) {
    form->QueryMonth();
    form->MonthGrid->Invalidate();
    UpdateWindow(form->MonthGrid->Handle());
    rows = form->asMonthOrderInfo->RecordCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_MonthReportPainted)->Unit(benchmark::kMillisecond);

void BM_MonthRowsAndSumsBare(benchmark::State& state) {
  TYearOfOrders& year = Year();
  sqlite3* db = nullptr;
  sqlite3_open_v2((year.root / "bare.dat").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // Held as the program holds its file: no lock taken and dropped per read.
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  int rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kMonthSql, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    int humansColumn = -1, dueColumn = -1, paidColumn = -1;
    for (int c = 0; c < columns; ++c) {
      const std::string name = sqlite3_column_name(st, c);
      if (name == "CustomHumans") humansColumn = c;
      if (name == "AR") dueColumn = c;
      if (name == "CusPayment") paidColumn = c;
    }
    long long humans = 0, dueSum = 0, paidSum = 0;
    std::string text;
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      // Every column is read, as the report's dataset reads the row.
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        else
          benchmark::DoNotOptimize(sqlite3_column_double(st, c));
      }
      humans += sqlite3_column_int64(st, humansColumn);
      dueSum += std::llround(sqlite3_column_double(st, dueColumn) * 10000);
      paidSum += std::llround(sqlite3_column_double(st, paidColumn) * 10000);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(humans + dueSum + paidSum);
  }
  sqlite3_close(db);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_MonthRowsAndSumsBare)->Unit(benchmark::kMillisecond);

}  // namespace
