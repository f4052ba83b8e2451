// A shop's lunch hour on one database server: 1, 2, 4 and 8 counters
// selling at once, each a process of its own with its own counter number
// 01..08, every round an order of one dish, its checkout as a member's order
// and a top-up of a member's card. The Counters runs drive the counter's own
// code (counter_child sell, tests/backoffice/CounterChild.cpp); the Floor
// runs write the same rows by bare libpq from as many processes
// (bench_counter_floor, CounterFloor.cpp).
//
// Each configuration reports the orders settled per second over the whole
// shop (orders_per_s), the median and 99th percentile of a checkout (p50_ms,
// p99_ms), how many times one counter the shop sold (speedup), the share of
// the floor's rate (of_floor), and what a check of the database after the
// run found: orders or top-ups missing (lost) or written twice (doubled),
// and orders not whole or balances unequal to their records (broken). All
// three are 0 when nothing was lost or doubled.
//
// Run: build/bench/pos/pos_counters_bench. It starts the tests' own server
// (tests/pg-server.sh) in a folder of its own under /tmp and stops it at the
// end; QUILLA_BENCH_PGHOST (a socket folder or a host) and
// QUILLA_BENCH_PGUSER name another server, where it makes its databases
// with the database builder. QUILLA_BENCH_ROUNDS sets the rounds each
// counter sells (200 by default). Each configuration sells QUILLA_BENCH_TRIES
// times (3 by default), each on a fresh database: the rate reported is the
// best try's, the checkout times and the check's counts are those of all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/Gbk.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMembers = 16;
// How long a counter may take to answer before the run is given up.
constexpr int kAnswerLimitMs = 300000;

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "counters bench: %s\n", What.c_str());
  std::exit(1);
}

void Run(const std::string& Command) {
  if (std::system(Command.c_str()) != 0) Fail("failed: " + Command);
}

int Rounds() {
  const int n = std::atoi(Env("QUILLA_BENCH_ROUNDS").c_str());
  return n > 0 ? n : 200;
}

// The run's server: started here and stopped at the program's end unless
// one is named.
struct TServer {
  std::string Host, User, Folder;
  bool Own = false;
  TServer() {
    Host = Env("QUILLA_BENCH_PGHOST");
    if (!Host.empty()) {
      User = Env("QUILLA_BENCH_PGUSER");
      return;
    }
    // The socket's path must stay short: a folder of its own below /tmp.
    Folder = "/tmp/quilla-pgcounters-" + std::to_string(getpid());
    Own = true;
    Run(std::string(PG_SERVER_SCRIPT) + " start " + Folder + " " + DB_BUILDER + " --server @CONNECTION@ " +
        SCHEMA_SQL + " >/dev/null");
    Host = Folder;
    User = getuid() == 0 ? "quillapg" : (Env("USER").empty() ? "postgres" : Env("USER"));
  }
  ~TServer() {
    // The counters' program folders go, and the server with its folder.
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("quilla-counters-" + std::to_string(getpid())), ec);
    if (!Own) return;
    if (std::system((std::string(PG_SERVER_SCRIPT) + " stop " + Folder + " >/dev/null").c_str()) != 0)
      std::fprintf(stderr, "counters bench: the server did not stop\n");
    else
      fs::remove_all(Folder, ec);
  }
  std::string Conninfo(const std::string& Db) const {
    return "host=" + Host + " user=" + User + " dbname=" + Db + " connect_timeout=5";
  }
  std::string Connection(const std::string& Db) const {
    return "Provider=PostgreSQL;Data Source=" + Host + ";Initial Catalog=" + Db + ";User ID=" + User + ";Password=";
  }
};

TServer& Server() {
  static TServer server;
  return server;
}

// A bare connection, for making the databases and checking them.
class TBare {
 public:
  explicit TBare(const std::string& Db) : FConn(PQconnectdb(Server().Conninfo(Db).c_str())) {
    if (PQstatus(FConn) != CONNECTION_OK) Fail("cannot reach the server: " + std::string(PQerrorMessage(FConn)));
  }
  ~TBare() { PQfinish(FConn); }
  void Exec(const std::string& Sql) {
    PGresult* r = PQexec(FConn, Sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok) Fail(Sql + ": " + PQerrorMessage(FConn));
  }
  long Number(const std::string& Sql) {
    PGresult* r = PQexec(FConn, Sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
      PQclear(r);
      Fail(Sql + ": " + PQerrorMessage(FConn));
    }
    const long n = std::atol(PQgetvalue(r, 0, 0));
    PQclear(r);
    return n;
  }

 private:
  PGconn* FConn;
};

// A fresh shop database for one run, without orders or card records, with
// the pool of members the counters sell to, every balance, point and
// consumption 0.
void MakeShop(const std::string& Db) {
  {
    TBare admin("postgres");
    admin.Exec("DROP DATABASE IF EXISTS " + Db);
    admin.Exec("CREATE DATABASE " + Db + (Server().Own ? " TEMPLATE quilla_stage" : ""));
  }
  if (!Server().Own)
    Run(std::string(DB_BUILDER) + " --server '" + Server().Connection(Db) + "' " + SCHEMA_SQL + " >/dev/null");
  TBare shop(Db);
  // The seed's orders and card records go: every order and record the
  // check finds is the run's.
  shop.Exec("delete from OrderListSet; delete from OrderList; delete from OrderTable; delete from OrderInfo; "
            "delete from MemberRec");
  std::string rows;
  for (int i = 0; i < kMembers; ++i)
    rows += std::string(rows.empty() ? "" : ", ") + "('BM" + std::to_string(100 + i) +
            "', '会员', '使用', '2099-12-31', 0, 0, 0, 1, '100', '金卡会员')";
  shop.Exec("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
            "StoreMoney, MemDiscount, MemTypeID, MemTypeName) values " + rows);
  shop.Exec("ANALYZE");
}

// The program folder of counter Number on the database Db: the staged
// files the counter's start reads, and its options file naming the server
// and the number.
std::string CounterFolder(const std::string& Db, const std::string& Number) {
  const fs::path root = fs::temp_directory_path() / ("quilla-counters-" + std::to_string(getpid())) / Number;
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "Backup/InitDB.dat", root / "Backup/InitDB.dat");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  const std::string options = "[ZTV]\r\nZTHVV=1.0.0.0\r\n\r\n[ZTOption]\r\nLanguageID=CN\r\nShopID=999\r\nFrontID=" +
                              Number + "\r\nDBEngine=PostgreSQL\r\nSIPOrName=" + Server().Host + "\r\nDBName=" + Db +
                              "\r\nDBUserName=" + Server().User + "\r\nDBUserPWD=\r\n";
  const fs::path file = root / "DataBase/ZTConF.ini";
  const std::string bytes = Utf8ToGbk(options);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    Fail("cannot write " + file.string());
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  return root.string() + "/";
}

// One seller process: its standard input takes the word to start, its
// standard output gives its lines. Killed and reaped when it goes.
class TSeller {
 public:
  // Args: the program, then its arguments.
  TSeller(const std::vector<std::string>& Args, const std::string& Config) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) Fail("no pipe");
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      // The regional settings the counter imports go to a folder of its own.
      setenv("QUILLA_CONFIG_HOME", (Config + "config").c_str(), 1);
      setenv("QUILLA_MACHINE_CONFIG", (Config + "machine").c_str(), 1);
      std::vector<std::string> all = Args;
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TSeller() {
    ::kill(FPid, SIGKILL);
    int status;
    ::waitpid(FPid, &status, 0);
    ::close(FIn);
    ::close(FOut);
  }
  TSeller(const TSeller&) = delete;
  TSeller& operator=(const TSeller&) = delete;

  // Its next line; the run fails when none comes within the limit.
  std::string Line() {
    std::string line;
    for (;;) {
      pollfd p{FOut, POLLIN, 0};
      if (::poll(&p, 1, kAnswerLimitMs) != 1) Fail("a counter did not answer");
      char buffer[4096];
      const ssize_t n = ::read(FOut, buffer, sizeof buffer);
      if (n <= 0) Fail("a counter ended: " + FPending);
      FPending.append(buffer, static_cast<std::size_t>(n));
      const std::size_t end = FPending.find('\n');
      if (end != std::string::npos) {
        line = FPending.substr(0, end);
        FPending.erase(0, end + 1);
        if (line.rfind("error", 0) == 0) Fail("a counter failed: " + line);
        return line;
      }
    }
  }
  // Lines are read whole: what came after a line waits in FPending.
  std::string NextLine() {
    const std::size_t end = FPending.find('\n');
    if (end == std::string::npos) return Line();
    std::string line = FPending.substr(0, end);
    FPending.erase(0, end + 1);
    return line;
  }
  void Start() { (void)!::write(FIn, "\n", 1); }

 private:
  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  std::string FPending;
};

// What the database holds after a run, against what the counters did.
struct TCheck {
  long Lost = 0, Doubled = 0, Broken = 0;
};

TCheck CheckShop(const std::string& Db, long Settled, long TopUps) {
  TBare shop(Db);
  TCheck c;
  auto diff = [&c](long Found, long Told) {
    if (Found < Told) c.Lost += Told - Found;
    if (Found > Told) c.Doubled += Found - Told;
  };
  diff(shop.Number("select count(*) from OrderInfo where OrderState = '结账'"), Settled);
  diff(shop.Number("select count(*) from MemberRec where ExchangeType = '充值'"), TopUps);
  c.Doubled += shop.Number("select count(*) - count(distinct OrderID) from OrderInfo");
  // Every order whole: its one line, its table link, its total that of
  // its line, and none left open.
  c.Broken += shop.Number(
      "select count(*) from OrderInfo o where OrderState <> '结账' or "
      "(select count(*) from OrderList l where l.OrderID = o.OrderID) <> 1 or "
      "(select count(*) from OrderTable t where t.OrderID = o.OrderID) <> 1 or "
      "o.SumTotal <> (select sum(Price * MenuNum) from OrderList l where l.OrderID = o.OrderID)");
  // Every balance equal to its card records, every consumption to the
  // member's settled orders and every point to one per two whole yuan of
  // each of them.
  c.Broken += shop.Number(
      "select count(*) from MemberInfo m where MemberCode like 'BM%' and ("
      "StoreMoney <> coalesce((select sum(ExchangeMoney) from MemberRec r where r.MemberCode = m.MemberCode), 0) or "
      "ConsumeSum <> coalesce((select sum(PaidUpM) from OrderInfo o where o.MemberCode = m.MemberCode and "
      "o.OrderState = '结账'), 0) or "
      "CurPaySum <> coalesce((select sum(floor(PaidUpM)::int / 2) from OrderInfo o where "
      "o.MemberCode = m.MemberCode and o.OrderState = '结账'), 0))");
  return c;
}

double Percentile(std::vector<long>& Values, double P) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const std::size_t at = std::min(Values.size() - 1, static_cast<std::size_t>(P * static_cast<double>(Values.size())));
  return static_cast<double>(Values[at]) / 1000.0;
}

// Orders per second by kind and number of counters, for the ratios.
std::map<std::pair<bool, int>, double>& Rates() {
  static std::map<std::pair<bool, int>, double> rates;
  return rates;
}

// What one lunch hour of the shop came to.
struct THour {
  double Seconds = 0;
  long Settled = 0;
  std::vector<long> Checkouts;  // microseconds
  TCheck Check;
};

// Counters processes (or the floor's) selling Rounds rounds each at once on
// a fresh database Db, checked after.
THour SellHour(const std::string& Db, bool Floor, int Counters, int Rounds) {
  MakeShop(Db);
  std::vector<std::unique_ptr<TSeller>> sellers;
  for (int k = 1; k <= Counters; ++k) {
    const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
    const std::string folder = CounterFolder(Db, number);
    const std::string first = std::to_string((k - 1) * kMembers / Counters);
    std::vector<std::string> args =
        Floor ? std::vector<std::string>{COUNTER_FLOOR, Server().Conninfo(Db), number, std::to_string(Rounds),
                                         std::to_string(kMembers), first}
              : std::vector<std::string>{COUNTER_CHILD, folder, "sell", std::to_string(Rounds),
                                         std::to_string(kMembers), first};
    sellers.push_back(std::make_unique<TSeller>(args, folder));
  }
  for (auto& s : sellers)
    if (s->NextLine() != "ready") Fail("a counter did not get ready");
  const auto start = Clock::now();
  for (auto& s : sellers) s->Start();
  THour hour;
  long topUps = 0;
  for (auto& s : sellers) {
    std::istringstream done(s->NextLine());
    std::string word;
    long n = 0, t = 0;
    done >> word >> n >> t;
    if (word != "done") Fail("a counter said no more than: " + word);
    hour.Settled += n;
    topUps += t;
    std::istringstream lat(s->NextLine());
    lat >> word;
    for (long us; lat >> us;) hour.Checkouts.push_back(us);
  }
  hour.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sellers.clear();
  hour.Check = CheckShop(Db, hour.Settled, topUps);
  return hour;
}

// How many times each configuration sells its hour: on a machine shared
// with other work, the best rate of a few is the one least disturbed.
int Tries() {
  const int n = std::atoi(Env("QUILLA_BENCH_TRIES").c_str());
  return n > 0 ? n : 3;
}

void Shop(benchmark::State& State, bool Floor) {
  const int counters = static_cast<int>(State.range(0));
  const std::string db = std::string(Floor ? "quilla_floor_" : "quilla_counters_") + std::to_string(counters);
  for (auto _ : State) {
    // The best rate of the tries; every checkout and every fault of all.
    double rate = 0, seconds = 0;
    std::vector<long> checkouts;
    TCheck check;
    for (int n = Tries(); n > 0; --n) {
      const THour hour = SellHour(db, Floor, counters, Rounds());
      const double r = static_cast<double>(hour.Settled) / hour.Seconds;
      if (r > rate) {
        rate = r;
        seconds = hour.Seconds;
      }
      checkouts.insert(checkouts.end(), hour.Checkouts.begin(), hour.Checkouts.end());
      check.Lost += hour.Check.Lost;
      check.Doubled += hour.Check.Doubled;
      check.Broken += hour.Check.Broken;
    }
    State.SetIterationTime(seconds);
    Rates()[{Floor, counters}] = rate;
    State.counters["orders_per_s"] = rate;
    State.counters["p50_ms"] = Percentile(checkouts, 0.50);
    State.counters["p99_ms"] = Percentile(checkouts, 0.99);
    State.counters["lost"] = static_cast<double>(check.Lost);
    State.counters["doubled"] = static_cast<double>(check.Doubled);
    State.counters["broken"] = static_cast<double>(check.Broken);
    if (Rates().count({Floor, 1})) State.counters["speedup"] = rate / Rates()[{Floor, 1}];
    if (!Floor && Rates().count({true, counters})) State.counters["of_floor"] = rate / Rates()[{true, counters}];
  }
}

void BM_Floor(benchmark::State& State) { Shop(State, true); }
void BM_Counters(benchmark::State& State) { Shop(State, false); }

// The floor first, so that each run of the counters' code has its floor's
// rate beside it.
BENCHMARK(BM_Floor)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Counters)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
