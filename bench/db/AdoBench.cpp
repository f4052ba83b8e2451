// The ADO layer against the engine's bare statements on the same workloads,
// in one run: reading a 10,000-row OrderInfo query, posting 1,000 order
// lines, and a Locate over 10,000 rows. The bare side calls SQLite once per
// step, column and binding (the engine's one-call wrappers), as a program
// without datasets would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "db/ADODB.h"
#include "db/SqliteEngine.h"

namespace {

// Runs the same reads, inserts and searches twice, once through TADOConnection and TADOQuery and
// once through the SQLite engine beneath them. A Session builds the shared database file on first
// use and opens a connection, whose FileEngine() gives the bare side its database. The plain
// benchmarks report each side separately. The two floor benchmarks alternate the sides in rounds,
// keep the fastest time of each and pass the pair to ReportFloor, which compares their ratio with
// a limit.
const char* kOrderInfo =
    "CREATE TABLE OrderInfo (AreaID SHORT, OrderID TEXT(16) COLLATE NOCASE, TableName6 TEXT(10) COLLATE NOCASE, "
    "SequenceID LONG, MemberCode TEXT(48) COLLATE NOCASE, MemberName TEXT(48) COLLATE NOCASE, IsMemberOrder BOOLEAN, "
    "MemberDiscount CURRENCY, EMPID TEXT(20) COLLATE NOCASE, EMPName TEXT(20) COLLATE NOCASE, "
    "COEMPID TEXT(20) COLLATE NOCASE, COEMPName TEXT(20) COLLATE NOCASE, SlaveAddress SHORT, MasterAddress SHORT, "
    "BeginDatetime TEXT(20) COLLATE NOCASE, EndDatetime TEXT(20) COLLATE NOCASE, CustomInfo TEXT(48) COLLATE NOCASE, "
    "CustomHumans LONG, CustomMob TEXT(20) COLLATE NOCASE, CustomTel TEXT(20) COLLATE NOCASE, "
    "MemoInfo TEXT(50) COLLATE NOCASE, OrderState TEXT(10) COLLATE NOCASE, LowPrice CURRENCY, SumTotal CURRENCY, "
    "IsDiscount BOOLEAN, Discount SINGLE, IsPreferential BOOLEAN, PreferentialPrice CURRENCY, "
    "TotalPreferential CURRENCY, AR CURRENCY, PaidUpM CURRENCY, CusPayment CURRENCY, OddChange CURRENCY, "
    "IsUnionCheckout BOOLEAN, CashIncome CURRENCY, TokenIncome CURRENCY, CreditCardIncome CURRENCY, "
    "CreditCardID TEXT(24) COLLATE NOCASE, MemberCardInCome CURRENCY, PrintOrder TEXT(20) COLLATE NOCASE, "
    "AppendCheckout TEXT(50) COLLATE NOCASE, MakeInvoice TEXT(20) COLLATE NOCASE, IsBook BOOLEAN, "
    "BookTime TEXT(20) COLLATE NOCASE, ArriveTime TEXT(20) COLLATE NOCASE, CancelTime TEXT(20) COLLATE NOCASE, "
    "BookMoney CURRENCY, BookDayJD LONG, CancelOrder TEXT(20) COLLATE NOCASE, Tables SHORT, StartupDiscount BOOLEAN, "
    "AllDiscount CURRENCY, IsSend BOOLEAN, SysID LONG, PaymentTypeID TEXT(6) COLLATE NOCASE, "
    "PaymentTypeName TEXT(12) COLLATE NOCASE, BookEndDatetime TEXT(20) COLLATE NOCASE, "
    "PRIMARY KEY (AreaID, OrderID, TableName6));";

const char* kOrderList =
    "CREATE TABLE OrderList (AreaID SHORT, OrderID TEXT(16) COLLATE NOCASE, TableName6 TEXT(6) COLLATE NOCASE, "
    "SubTableName6 TEXT(6) COLLATE NOCASE, SortID SHORT, SequenceID LONG, TypeID LONG, MenuID TEXT(20) COLLATE NOCASE, "
    "MenuName TEXT(30) COLLATE NOCASE, MenuNum SINGLE, IsSetMenu BOOLEAN, ExitNum SINGLE, MenuUnit TEXT(6) COLLATE "
    "NOCASE, Price CURRENCY, Discount SINGLE, OtherPrice CURRENCY, PieceNO BYTE, OtherNum SHORT, OrderTime TEXT(20) "
    "COLLATE NOCASE, MenuState TEXT(10) COLLATE NOCASE, MenuState2 BYTE, HurryTick SHORT, HurryTime TEXT(20) COLLATE "
    "NOCASE, IsUp BOOLEAN, PrintTick LONG, PrintTime TEXT(50) COLLATE NOCASE, IsOrder BOOLEAN, MenuMemo TEXT(255) "
    "COLLATE NOCASE, EMPID TEXT(20) COLLATE NOCASE, EMPName TEXT(20) COLLATE NOCASE, TypeName TEXT(16) COLLATE NOCASE, "
    "SysID LONG, PRIMARY KEY (AreaID, OrderID, TableName6, SubTableName6, SortID));";

const String kPath = "/tmp/quilla_db_bench.dat";

// One database for the whole run: 10,000 settled orders.
void CreateDatabase() {
  // Every Session calls this, but the file is built by the first call alone; later benchmarks in
  // the process share its contents, so whatever they add they must take out again.
  static bool done = false;
  if (done) return;
  done = true;
  // Starts from an empty file, whatever an earlier run left. SQLite accepts a zero-length file as
  // a new, empty database.
  std::remove(kPath.c_str());
  { std::ofstream create(kPath); }
  TSqliteDatabase db;
  db.Open(kPath, false);
  db.Run(kOrderInfo, nullptr);
  db.Run(kOrderList, nullptr);
  db.Close();
  db.Open(kPath, false);
  // One transaction around all the inserts, so that the disk is not waited for after each of the
  // 10,000 rows.
  db.BeginTransaction();
  auto st = db.Prepare(
      "INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, EMPID, EMPName, COEMPID, COEMPName, "
      "BeginDatetime, EndDatetime, CustomHumans, OrderState, SumTotal, Discount, AR, CusPayment, SysID) "
      "VALUES (0, ?, ?, ?, 'W01', '服务员一', 'Admin', '超级用户', ?, ?, ?, '已结账', ?, 1, ?, ?, 7)");
  for (int i = 0; i < 10000; ++i) {
    char id[32], begin[32];
    // The row number closes the id and keeps it unique. For i = 100 the month is 1 + 4 and the day
    // 1 + 16, which gives "2013051700100" and a begin time of "2013-05-17 12:40:00".
    std::snprintf(id, sizeof id, "2013%02d%02d%05d", 1 + i % 12, 1 + i % 28, i);
    std::snprintf(begin, sizeof begin, "2013-%02d-%02d 12:%02d:00", 1 + i % 12, 1 + i % 28, i % 60);
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    st->Reset();
    st->BindText(1, id);
    st->BindText(2, "T" + std::to_string(i % 40));
    st->BindInt(3, i);
    st->BindText(4, begin);
    st->BindText(5, begin);
    st->BindInt(6, 1 + i % 6);
    // Amounts run from 10 to 259.5 in steps of 0.5 and repeat every 500 rows; the payment bound
    // last is 10 higher.
    st->BindDouble(7, 10 + (i % 500) * 0.5);
    st->BindDouble(8, 10 + (i % 500) * 0.5);
    st->BindDouble(9, 20 + (i % 500) * 0.5);
    st->Step();
  }
  // Lets go of the statement itself, unlike the Reset() in the loop, which rewinds it for another
  // row. This comes before Close, as an open statement would keep hold of the connection.
  st.reset();
  db.Commit();
  db.Close();
}

String ConnectionString() {
  return "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + kPath + ";Mode=Share Deny Read|Share Deny Write";
}

// The file is created before the connection opens it. Queries and statements that use Conn are
// declared after the Session in each benchmark, so that they are destroyed before the connection
// is.
struct Session {
  Session() {
    CreateDatabase();
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(ConnectionString());
    Conn->Open();
  }
  std::unique_ptr<TADOConnection> Conn;
};

// --- reading -----------------------------------------------------------------

void BM_Read_Ado(benchmark::State& state) {
  Session s;
  TADOQuery q(nullptr);
  q.SetConnection(s.Conn.get());
  q.SQL()->SetText("select * from OrderInfo");
  for (auto _ : state) {
    // Opening and closing lie inside the loop, so the cost of running the query and fetching its
    // rows counts along with reading the fields.
    q.Open();
    std::int64_t sum = 0;
    std::size_t chars = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      // The fields are looked up by name again for every row, which makes the lookup part of the
      // measured cost.
      chars += q.FieldByName("OrderID")->AsString().size();
      chars += q.FieldByName("TableName6")->AsString().size();
      sum += q.FieldByName("CustomHumans")->AsInteger();
      sum += q.FieldByName("AR")->AsCurrency().Val;
      chars += q.FieldByName("BeginDatetime")->AsString().size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    q.Close();
  }
}
BENCHMARK(BM_Read_Ado)->Unit(benchmark::kMillisecond);

void BM_Read_Bare(benchmark::State& state) {
  Session s;
  TSqliteDatabase* db = s.Conn->FileEngine();
  for (auto _ : state) {
    auto st = db->Prepare("select * from OrderInfo");
    std::int64_t sum = 0;
    std::size_t chars = 0;
    while (st->Step()) {
      // Positions in kOrderInfo, counted from 0: 1 OrderID, 2 TableName6, 17 CustomHumans, 29 AR,
      // 14 BeginDatetime. A column added or moved in that table shifts them, and the two sides
      // would then read different data.
      chars += st->ColumnText(1).size();
      chars += st->ColumnText(2).size();
      sum += st->ColumnInt(17);
      // Brings the amount to the scale of Currency's raw value, four decimals held in an integer:
      // 12.5 becomes 125000.
      sum += static_cast<std::int64_t>(st->ColumnDouble(29) * 10000);
      chars += st->ColumnText(14).size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_Read_Bare)->Unit(benchmark::kMillisecond);

// The floor of any cursor that keeps the rows: every column of every row
// taken out of the engine once.
void BM_Read_BareAllColumns(benchmark::State& state) {
  Session s;
  TSqliteDatabase* db = s.Conn->FileEngine();
  for (auto _ : state) {
    auto st = db->Prepare("select * from OrderInfo");
    int n = st->ColumnCount();
    std::size_t bytes = 0;
    while (st->Step()) {
      for (int i = 0; i < n; ++i) {
        // SQLite's type codes: 1 integer, 2 floating point, 3 text. Nulls, as in the columns the
        // insert leaves out, take the default branch and add nothing.
        switch (st->ColumnType(i)) {
          case 1: bytes += static_cast<std::size_t>(st->ColumnInt(i)); break;
          case 2: bytes += static_cast<std::size_t>(st->ColumnDouble(i)); break;
          case 3: bytes += st->ColumnText(i).size(); break;
          default: break;
        }
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_Read_BareAllColumns)->Unit(benchmark::kMillisecond);

// --- posting -----------------------------------------------------------------
// Inside one transaction on both sides, so that the figure is the layer's own
// cost and not the disk's (every commit waits for the disk).

// 1,000 order lines appended through a dataset, in one transaction.
void PostAdo(Session& s, TADOQuery& q) {
  // Expects a closed query over OrderList and leaves it open. The caller closes it and deletes the
  // rows before the next call, because the rows are the same each time and would collide on the
  // primary key.
  q.Open();
  s.Conn->BeginTrans();
  for (int i = 0; i < 1000; ++i) {
    q.Append();
    q.FieldByName("AreaID")->SetAsInteger(0);
    q.FieldByName("OrderID")->SetAsString("2013060100001");
    q.FieldByName("TableName6")->SetAsString("T1");
    q.FieldByName("SubTableName6")->SetAsString("T1");
    // The one key column that differs between the rows; it keeps the 1,000 lines distinct under
    // the primary key.
    q.FieldByName("SortID")->SetAsInteger(i);
    q.FieldByName("MenuID")->SetAsString("001");
    q.FieldByName("MenuName")->SetAsString("宫保鸡丁");
    q.FieldByName("MenuNum")->SetAsFloat(1);
    q.FieldByName("ExitNum")->SetAsFloat(0);
    // Raw value with four decimals, thus 12.5, the same price the bare side binds as a double.
    q.FieldByName("Price")->SetAsCurrency(Currency::FromRaw(125000));
    q.FieldByName("Discount")->SetAsFloat(1);
    q.FieldByName("OrderTime")->SetAsString("2013-06-01 12:00:00");
    q.Post();
  }
  s.Conn->CommitTrans();
}

// The same 1,000 rows as bare inserts, in one transaction.
void PostBare(TSqliteDatabase* db) {
  db->BeginTransaction();
  // Prepared anew on each call, so preparing is part of the bare side's time, as opening the
  // dataset is part of the layer's.
  auto st = db->Prepare(
      "INSERT INTO OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, MenuID, MenuName, MenuNum, "
      "ExitNum, Price, Discount, OrderTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < 1000; ++i) {
    st->Reset();
    st->BindInt(1, 0);
    st->BindText(2, "2013060100001");
    st->BindText(3, "T1");
    st->BindText(4, "T1");
    st->BindInt(5, i);
    st->BindText(6, "001");
    st->BindText(7, "宫保鸡丁");
    st->BindDouble(8, 1);
    st->BindDouble(9, 0);
    st->BindDouble(10, 12.5);
    st->BindDouble(11, 1);
    st->BindText(12, "2013-06-01 12:00:00");
    st->Step();
  }
  st.reset();
  db->Commit();
}

void BM_Post_Ado(benchmark::State& state) {
  Session s;
  TADOQuery q(nullptr);
  q.SetConnection(s.Conn.get());
  q.SQL()->SetText("select * from OrderList where OrderID = ''");
  for (auto _ : state) {
    PostAdo(s, q);
    // Emptying the table is kept out of the time but cannot be left out: the next pass inserts the
    // same keys.
    state.PauseTiming();
    q.Close();
    s.Conn->Execute("delete from OrderList");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Post_Ado)->Unit(benchmark::kMillisecond);

void BM_Post_Bare(benchmark::State& state) {
  Session s;
  TSqliteDatabase* db = s.Conn->FileEngine();
  for (auto _ : state) {
    PostBare(db);
    state.PauseTiming();
    db->Execute("delete from OrderList");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Post_Bare)->Unit(benchmark::kMillisecond);

// --- locating ----------------------------------------------------------------
// The order near the end of the 10,000 rows, by a case-insensitive whole key.

const char* kLastOrder = "2013041109999";

void BM_Locate_Ado(benchmark::State& state) {
  Session s;
  TADOQuery q(nullptr);
  q.SetConnection(s.Conn.get());
  q.SQL()->SetText("select * from OrderInfo");
  q.Open();
  for (auto _ : state) {
    // Returns to the first row so that each search begins from the same place. The query was
    // opened ahead of the loop and its cost is not in the figure.
    q.First();
    bool found = q.Locate("OrderID", kLastOrder, {loCaseInsensitive});
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Locate_Ado)->Unit(benchmark::kMicrosecond);

// The bare side scans the same rows in the engine, without an index.
void BM_Locate_BareScan(benchmark::State& state) {
  Session s;
  TSqliteDatabase* db = s.Conn->FileEngine();
  // The unary plus keeps SQLite from using an index for this term, so the rows are scanned. The
  // column's NOCASE collation still applies to the comparison.
  auto st = db->Prepare("select rowid from OrderInfo where +OrderID = ?");
  for (auto _ : state) {
    st->Reset();
    st->BindText(1, kLastOrder);
    // One Step runs to the first match, or to the end of the table if there is none.
    bool found = st->Step();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Locate_BareScan)->Unit(benchmark::kMicrosecond);

// --- the floors ----------------------------------------------------------------
// Each side timed in turns within one run, best of the rounds: the layer must
// stay within its floor of the engine (posting 1.5x, locating 2x). A run
// above the floor reports an error.

// Each side answers the seconds its measured part took; the best of each
// side, in milliseconds.
struct TBest {
  // Starting values beyond any real timing, so the first round replaces both.
  double Layer = 1e300, Engine = 1e300;
};
template <class A, class B>
TBest BestOf(int rounds, A layer, B engine) {
  TBest best;
  // The sides take turns, so a slow spell of the machine tends to hit both. The minimum is kept
  // because interference lengthens a run and does not shorten it. Both callables return seconds,
  // stored as milliseconds.
  for (int r = 0; r < rounds; ++r) {
    best.Layer = std::min(best.Layer, layer() * 1e3);
    best.Engine = std::min(best.Engine, engine() * 1e3);
  }
  return best;
}

// Times just the callable it is given, on a clock that is never set back. Cleanup done by the
// caller afterwards stays out of the result.
template <class F>
double Seconds(F work) {
  auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ReportFloor(benchmark::State& state, const TBest& best, double floor, const char* what) {
  const double ratio = best.Layer / best.Engine;
  state.counters["layer_ms"] = best.Layer;
  state.counters["engine_ms"] = best.Engine;
  state.counters["ratio"] = ratio;
  state.counters["floor"] = floor;
  if (ratio > floor) {
    char text[200];
    std::snprintf(text, sizeof text, "%s: %.2fx the engine (%.2f ms against %.2f ms), above the floor of %.1fx", what,
                  ratio, best.Layer, best.Engine, floor);
    state.SkipWithError(text);
  }
}

void BM_Post_Floor(benchmark::State& state) {
  Session s;
  TADOQuery q(nullptr);
  q.SetConnection(s.Conn.get());
  q.SQL()->SetText("select * from OrderList where OrderID = ''");
  TSqliteDatabase* db = s.Conn->FileEngine();
  TBest best;
  for (auto _ : state) {
    best = BestOf(
        30,
        [&] {
          // Seconds covers the posting alone. Closing the query and deleting the rows follow once
          // the time is taken, yet still run inside the benchmark's own loop, so the counters hold
          // the comparison and the overall time does not.
          double t = Seconds([&] { PostAdo(s, q); });
          q.Close();
          s.Conn->Execute("delete from OrderList");
          return t;
        },
        [&] {
          double t = Seconds([&] { PostBare(db); });
          db->Execute("delete from OrderList");
          return t;
        });
  }
  ReportFloor(state, best, 1.5, "posting 1,000 rows");
}
// A single iteration, since BestOf repeats the work itself and a further pass would overwrite the
// result of the one before.
BENCHMARK(BM_Post_Floor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Locate_Floor(benchmark::State& state) {
  Session s;
  TADOQuery q(nullptr);
  q.SetConnection(s.Conn.get());
  q.SQL()->SetText("select * from OrderInfo");
  q.Open();
  auto st = s.Conn->FileEngine()->Prepare("select rowid from OrderInfo where +OrderID = ?");
  TBest best;
  for (auto _ : state) {
    best = BestOf(
        50,
        [&] {
          // Both sides include their rewind in the time: First() for the dataset, Reset() and the
          // binding for the statement. Opening the query and preparing the statement were done
          // before.
          return Seconds([&] {
            q.First();
            benchmark::DoNotOptimize(q.Locate("OrderID", kLastOrder, {loCaseInsensitive}));
          });
        },
        [&] {
          return Seconds([&] {
            st->Reset();
            st->BindText(1, kLastOrder);
            benchmark::DoNotOptimize(st->Step());
          });
        });
  }
  ReportFloor(state, best, 2.0, "locating near the end of 10,000 rows");
}
BENCHMARK(BM_Locate_Floor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
