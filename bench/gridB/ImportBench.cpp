// The data grid's imports of 2,500, 25,000 and 100,000 order rows, as
// tab-separated text and in the binary record format, into an empty table
// under a grid with a sum footer, against the floor: the same rows inserted
// with SQLite's own calls (one prepared insert, values bound, one
// transaction) into a table of the same definition, on the same disk with
// the same journal and syncing. Both files lie in /tmp, not in memory: a
// write that waits for the disk is part of what is measured.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/platform/db/DbTestBase.h"
#include "db/SqliteEngine.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhImpExp.h"
#include "vcl/Forms.h"

namespace {

struct Row {
  std::string order, table;
  int guests;
  long long cents;
  std::string memo;
};

Row MakeRow(int i) {
  static const char* tables[] = {"快餐收银", "快餐吧台", "A01", "B12"};
  return {"KC" + std::to_string(131126000000LL + i), tables[i % 4], i % 6 + 1, (i % 997) * 25 + 5,
          "备注 " + std::to_string(i)};
}

std::string MoneyText(long long Cents) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", Cents / 100, Cents % 100);
  return buf;
}

struct World {
  String path = "/tmp/bench_gridB_import.dat";
  String rawPath = "/tmp/bench_gridB_import_raw.dat";
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* conn = nullptr;
  TADOQuery* orders = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  String tableSql;
  World() {
    InitApplication();
    CreateTestDatabase(path);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("create table Imported (ID COUNTER PRIMARY KEY, OrderID TEXT(16), TableName TEXT(10), Guests LONG, "
                  "Amount CURRENCY, Memo TEXT(40))");
    {
      auto st = conn->FileEngine()->Prepare("select sql from sqlite_master where name = 'Imported'");
      st->Step();
      tableSql = st->ColumnText(0);
    }
    orders = new TADOQuery(owner.get());
    orders->SetConnection(conn);
    orders->SQL()->SetText("select * from Imported order by ID");
    orders->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(orders);
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 700, 400);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 680, 380);
    grid->SetOptions(grid->Options() - TDBGridOptions{dgTitles});
    grid->SetFooterRowCount(1);
    for (const char* f : {"OrderID", "TableName", "Guests", "Amount", "Memo"}) grid->Columns()->Add()->SetFieldName(f);
    grid->Columns()->Items(3)->Footer()->SetValueType(fvtSum);
    grid->SetDataSource(source);
    grid->SumList()->SetActive(true);
    form->Show();
    Application->ProcessMessages();
  }
  void Empty() {
    conn->Execute("delete from Imported");
    orders->Close();
    orders->Open();
  }
};

// The window system's per-thread state is gone before static objects are
// destroyed, so the world is never freed; at exit only its files go.
World& TheWorld() {
  static World* w = [] {
    auto* made = new World;
    std::atexit([] {
      for (const String& p : {TheWorld().path, TheWorld().rawPath}) {
        std::remove(p.c_str());
        std::remove((p + "-journal").c_str());
      }
    });
    return made;
  }();
  return *w;
}

void ImportCounters(benchmark::State& state, World& w) {
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  if (w.orders->RecordCount() != state.range(0)) state.SkipWithError("rows missing after the import");
}

template <class I>
void RunImport(benchmark::State& state, TMemoryStream& Data) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    w.Empty();
    Data.SetPosition(0);
    state.ResumeTiming();
    ImportGridFromStream<I>(w.grid, &Data, true);
  }
  ImportCounters(state, w);
}

void BM_ImportText(benchmark::State& state) {
  TMemoryStream data;
  for (int i = 0; i < state.range(0); ++i) {
    const Row r = MakeRow(i);
    const std::string line = r.order + "\t" + r.table + "\t" + std::to_string(r.guests) + "\t" + MoneyText(r.cents) +
                             "\t" + r.memo + "\r\n";
    data.WriteBuffer(line.data(), static_cast<int>(line.size()));
  }
  RunImport<TDBGridEhImportAsText>(state, data);
}
BENCHMARK(BM_ImportText)->Arg(2500)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The binary format, as a copy from the grid itself writes it.
void BM_ImportBinary(benchmark::State& state) {
  World& w = TheWorld();
  w.Empty();
  TSqliteDatabase* db = w.conn->FileEngine();
  db->BeginTransaction();
  auto ins = db->Prepare("insert into Imported (OrderID, TableName, Guests, Amount, Memo) values (?, ?, ?, ?, ?)");
  for (int i = 0; i < state.range(0); ++i) {
    const Row r = MakeRow(i);
    ins->Bind(1, Variant(String(r.order)));
    ins->Bind(2, Variant(String(r.table)));
    ins->Bind(3, Variant(r.guests));
    ins->Bind(4, Variant(Currency::FromRaw(r.cents * 100)));
    ins->Bind(5, Variant(String(r.memo)));
    ins->Step();
    ins->Reset();
  }
  ins.reset();
  db->Commit();
  w.orders->Close();
  w.orders->Open();
  TMemoryStream data;
  ExportGridToStream<TDBGridEhExportAsVCLDBIF>(w.grid, &data, true);
  RunImport<TDBGridEhImportAsVCLDBIF>(state, data);
}
BENCHMARK(BM_ImportBinary)->Arg(2500)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: the same rows, their numbers given, with SQLite's own calls
// into a table made by the same definition, with the program's journal and
// syncing.
void BM_RawSqliteInsert(benchmark::State& state) {
  World& w = TheWorld();
  std::remove(w.rawPath.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(w.rawPath.c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_exec(db, w.tableSql.c_str(), nullptr, nullptr, nullptr);
  std::vector<Row> rows;
  for (int i = 0; i < state.range(0); ++i) rows.push_back(MakeRow(i));
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into Imported (ID, OrderID, TableName, Guests, Amount, Memo) values (?, ?, ?, ?, ?, ?)",
                     -1, &ins, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, "delete from Imported", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int id = 0;
    for (const Row& r : rows) {
      sqlite3_bind_int(ins, 1, ++id);
      sqlite3_bind_text(ins, 2, r.order.c_str(), static_cast<int>(r.order.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, r.table.c_str(), static_cast<int>(r.table.size()), SQLITE_STATIC);
      sqlite3_bind_int(ins, 4, r.guests);
      sqlite3_bind_double(ins, 5, static_cast<double>(r.cents) / 100);
      sqlite3_bind_text(ins, 6, r.memo.c_str(), static_cast<int>(r.memo.size()), SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(ins);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(ins);
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RawSqliteInsert)->Arg(2500)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
