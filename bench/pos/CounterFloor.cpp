// The floor of the several-counters benchmark (CountersBench.cpp): one
// counter's rounds as the counter's own code sells them (counter_child
// sell, tests/backoffice/CounterChild.cpp), the same rows written by bare
// libpq with prepared statements, a process of its own. Each round: an
// order of one dish at 18 to 22 yuan opened and stored with its dish, read
// and settled in cash as the order of member BM<100 + i> (i taking turns
// from <first> through a pool of <members>) with points and consumption,
// and a top-up of 50 yuan on that member's card with its record and the
// two lines of the operation log.
//
//   bench_counter_floor <libpq connection> <counter number> <rounds> <members> <first>
//
// It writes "ready" once connected, waits for a line on its standard input,
// works, then writes "done <settled> <top-ups>" and one line "lat" with
// each checkout's time in microseconds. A failure writes "error <reason>"
// and ends with 1.
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "db/JetPg.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

const String Table = "快餐收银";
// The card's top-up each round, and the dish's price by round (yuan).
constexpr int kTopUpYuan = 50;
int DishYuan(int Round) { return 18 + Round % 5; }
String MemberCode(int Index) { return "BM" + IntToStr(100 + Index); }

void Say(const std::string& Line) {
  std::fputs((Line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool WaitForStart() {
  char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1;
}

// What a run did, as the counter knows it.
struct TTally {
  int Settled = 0;
  int TopUps = 0;
  std::vector<long> Checkouts;  // microseconds
};

// An id moment of this counter: the clock, or the second after its last
// order's, so that the counter's next id is free at the first look (a
// counter selling faster than an order a second moves its ids ahead).
class TIdMoments {
 public:
  TDateTime Next() {
    TDateTime now = Now();
    if (FLast != 0 && now < IncSecond(FLast, 1)) now = IncSecond(FLast, 1);
    return FLast = now;
  }

 private:
  TDateTime FLast = 0;
};

// --- the same rows by bare libpq ---------------------------------------------

class TFloorCounter {
 public:
  TFloorCounter(const std::string& Connection, const std::string& Number) : FNumber(Number) {
    FConn = PQconnectdb(Connection.c_str());
    if (PQstatus(FConn) != CONNECTION_OK) throw Exception(String("cannot connect: ") + PQerrorMessage(FConn));
    // The program's texts, translated once as the program's engine does.
    Prepare("head",
            "insert into OrderInfo (AreaID, OrderID, TableName6, SequenceID, EMPID, EMPName, SlaveAddress, "
            "MasterAddress, BeginDatetime, CustomHumans, MemoInfo, OrderState, Discount, Tables, SumTotal, LowPrice, "
            "IsBook, SysID) values (0, ?, ?, 0, 'Admin', '超级用户', 0, 0, ?, 1, '', '消费', 1, 1, 0, 0, false, 7)");
    Prepare("link",
            "insert into OrderTable (AreaID, OrderID, TableName6, SubTableName6, SequenceID, SysID) "
            "values (0, ?, ?, ?, 0, 7)");
    Prepare("line",
            "insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, "
            "TypeName, MenuName, IsSetMenu, MenuID, MenuNum, ExitNum, MenuUnit, Price, OtherPrice, OtherNum, "
            "OrderTime, MenuState, MenuState2, IsOrder, Discount, HurryTick, IsUp, PrintTick, MenuMemo, EMPID, "
            "EMPName, SysID) values (0, ?, ?, ?, 1, 0, 1, '盖浇饭', '鱼香肉丝盖饭', false, '01001', 1, 0, '份', "
            "?, 0, 0, ?, '即起', 0, false, 1, 0, false, 0, '', 'Admin', '超级用户', 7)");
    Prepare("sum", "select Sum(Price * (MenuNum - ExitNum)) from OrderList where OrderID = ? and TableName6 = ?");
    Prepare("read", "select * from OrderInfo where TableName6 = ? and OrderID = ?");
    Prepare("settle",
            "update OrderInfo set OrderState = '结账', SumTotal = ?, COEMPID = 'Admin', COEMPName = '超级用户', "
            "MemberCode = ?, MemberName = ?, IsMemberOrder = true, MemberDiscount = 1, AR = ?, PaidUpM = ?, "
            "CusPayment = ?, OddChange = 0, CashIncome = ?, EndDatetime = ?, AllDiscount = 1 "
            "where OrderID = ? and TableName6 = ? and OrderState = '消费'");
    Prepare("points",
            "update MemberInfo set CurPaySum = CurPaySum + ?, ConsumeSum = ConsumeSum + ? where MemberCode = ? "
            "and UserState = '使用' and ValidDate >= ?");
    Prepare("topup",
            "update MemberInfo set StoreMoney = StoreMoney + ? where MemberCode = ? and UserState = '使用' and "
            "ValidDate >= ? and StoreMoney <= ?");
    Prepare("log",
            "insert into PubSystemLog (EvenTime, EMPID, EMPName, ComputerName, Remarks, Tag, SysID) "
            "values (?, 'Admin', '超级用户', 'bench', ?, 88800101, 7)");
    Prepare("rec",
            "insert into MemberRec (MemberCode, MemberName, ExchangeDateTime, ChalkItUpDateTime, IsChalkItUp, "
            "ExchangeType, ExchangeMoney, OrderID, COEMPID, COEMPName, SysID) "
            "values (?, ?, ?, ?, '未记', '充值', ?, ?, 'Admin', '超级用户', 7)");
  }
  ~TFloorCounter() { PQfinish(FConn); }

  void Round(int Round, const String& Member, TTally& Tally) {
    const std::string price = std::to_string(DishYuan(Round));
    const TDateTime moment = FMoments.Next();
    const std::string id = "KC" + FormatDateTime("yyMMddHHmmss", moment) + FNumber;
    const std::string at = FormatDateTime("yyyy-MM-dd HH:mm:ss", moment);
    const std::string table = Table, member = Member;
    Exec("BEGIN");
    Run("head", {id, table, at});
    Run("link", {id, table, table});
    Run("line", {id, table, table, price, at});
    Exec("COMMIT");

    const auto start = Clock::now();
    PGresult* s = Run("sum", {id, table}, false);
    const std::string total = PQgetvalue(s, 0, 0);
    PQclear(s);
    PQclear(Run("read", {table, id}, false));
    const std::string now = FormatDateTime("yyyy-MM-dd HH:mm:ss", Now());
    const std::string today = FormatDateTime("yyyy-mm-dd", Date());
    const std::string points = std::to_string(std::atoi(total.c_str()) / 2);
    Exec("BEGIN");
    PGresult* r = Run("settle", {total, member, member, total, total, total, total, now, id, table}, false);
    const bool settled = std::string(PQcmdTuples(r)) == "1";
    PQclear(r);
    if (settled) Run("points", {points, total, member, today});
    Exec("COMMIT");
    Tally.Checkouts.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    Tally.Settled += settled;

    const std::string amount = std::to_string(kTopUpYuan);
    Exec("BEGIN");
    r = Run("topup", {amount, member, today, "100000"}, false);
    const bool booked = std::string(PQcmdTuples(r)) == "1";
    PQclear(r);
    if (booked) {
      const std::string slip = "CZ" + FormatDateTime("yyMMddhhmmss", Now()) + FNumber;
      Run("log", {now, member + "充值成功" + amount});
      Run("log", {now, member + "充值" + amount});
      Run("rec", {member, member, now, now, amount, slip});
    }
    Exec("COMMIT");
    Tally.TopUps += booked;
  }

 private:
  void Prepare(const char* Name, const String& Jet) {
    std::string sql;
    int n = 0;
    bool quoted = false;
    for (char ch : std::string(JetToPostgres(Jet))) {
      if (ch == '\'') quoted = !quoted;
      if (ch == '?' && !quoted) sql += "$" + std::to_string(++n);
      else sql += ch;
    }
    PGresult* r = PQprepare(FConn, Name, sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) throw Exception("cannot prepare " + sql + ": " + PQerrorMessage(FConn));
  }
  void Exec(const char* Sql) {
    PGresult* r = PQexec(FConn, Sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) throw Exception(String(Sql) + ": " + PQerrorMessage(FConn));
  }
  // Runs a prepared statement; with Clear false answers its result (the
  // caller clears it), else clears it itself and answers null.
  PGresult* Run(const char* Name, const std::vector<std::string>& Values, bool Clear = true) {
    std::vector<const char*> values;
    for (const std::string& v : Values) values.push_back(v.c_str());
    PGresult* r = PQexecPrepared(FConn, Name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
      const String what = String(Name) + ": " + PQerrorMessage(FConn);
      PQclear(r);
      throw Exception(what);
    }
    if (!Clear) return r;
    PQclear(r);
    return nullptr;
  }

  PGconn* FConn = nullptr;
  std::string FNumber;
  TIdMoments FMoments;
};

int Sell(TFloorCounter& C, int Rounds, int Members, int First) {
  Say("ready");
  if (!WaitForStart()) throw Exception("no word to start");
  TTally tally;
  tally.Checkouts.reserve(static_cast<std::size_t>(Rounds));
  for (int n = 0; n < Rounds; ++n) C.Round(n, MemberCode((First + n) % Members), tally);
  Say("done " + std::to_string(tally.Settled) + " " + std::to_string(tally.TopUps));
  std::string lat = "lat";
  for (long us : tally.Checkouts) lat += " " + std::to_string(us);
  Say(lat);
  return 0;
}

int Work(int argc, char** argv) {
  if (argc != 6) throw Exception("usage: bench_counter_floor <connection> <number> <rounds> <members> <first>");
  TFloorCounter counter(argv[1], argv[2]);
  return Sell(counter, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Work(argc, argv);
  } catch (const std::exception& e) {
    Say(std::string("error ") + e.what());
    return 1;
  }
}
