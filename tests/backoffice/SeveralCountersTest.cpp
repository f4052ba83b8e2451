// Several counters of one shop on one server database, each a process of
// its own (CounterChild) with its own counter number: the same member card
// settled, topped up and refunded at two counters at once, and four
// counters taking orders in the same second.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "TestEngine.h"
#include "WaitLimit.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/IniFiles.h"

namespace {

// A card of the test's own, new and empty.
const char* const Card = "CT01";

// A counter process: its standard input takes the word to start, its
// standard output gives its lines. Killed and reaped at the end whatever
// happened.
class TCounterProcess {
 public:
  TCounterProcess(const String& Folder, const std::vector<std::string>& Args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      std::vector<std::string> all{COUNTER_CHILD, Folder};
      all.insert(all.end(), Args.begin(), Args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(COUNTER_CHILD, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TCounterProcess() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      int status;
      ::waitpid(FPid, &status, 0);
    }
    if (FIn >= 0) ::close(FIn);
    if (FOut >= 0) ::close(FOut);
  }
  TCounterProcess(const TCounterProcess&) = delete;
  TCounterProcess& operator=(const TCounterProcess&) = delete;

  // The next line it writes; empty when none came within the wait limit or
  // it ended.
  std::string Line() {
    std::string line;
    char c;
    while (ReadableWithinLimit(FOut) && ::read(FOut, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  void Start() { (void)!::write(FIn, "\n", 1); }
  // Whether it ended by itself within the limit with status 0.
  bool EndedWell() {
    int status = 0;
    const bool ended = WaitChildWithinLimit(FPid, &status);
    FPid = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
};

class SeveralCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestOnServer()) GTEST_SKIP() << "several counters share a database on a server only";
    Database = TestServerDatabase("counters");
    // The test's own view of the shop's database.
    const String own = MakeProgramFolder("counters_test", false);
    WriteServerOptions(own, Database);
    Connection = std::make_unique<TADOConnection>(nullptr);
    Connection->SetConnectionString(TestConnectionString(Database));
    Connection->LoginPrompt = false;
    Connection->Open();
  }
  void TearDown() override {
    Counters.clear();
    if (Connection) Connection->Close();
  }

  // A program folder of counter `Number` on the shop's database.
  String CounterFolder(const String& Number) {
    const String folder = MakeProgramFolder("counter_" + Number, false);
    WriteServerOptions(folder, Database);
    TMemIniFile options(folder + "DataBase/ZTConF.ini");
    options.WriteString("ZTOption", "FrontID", Number);
    options.UpdateFile();
    return folder;
  }

  // Starts one counter per entry, waits until every one has its modules
  // open, then lets them all go at once.
  void RunTogether(const std::vector<std::pair<String, std::vector<std::string>>>& Work) {
    for (const auto& [number, args] : Work)
      Counters.push_back(std::make_unique<TCounterProcess>(CounterFolder(number), args));
    for (auto& c : Counters) ASSERT_EQ(c->Line(), "ready");
    for (auto& c : Counters) c->Start();
  }

  Variant Scalar(const String& Sql) {
    TADOQuery q(nullptr);
    q.SetConnection(Connection.get());
    q.SQL()->SetText(Sql);
    q.Open();
    return q.Fields()->Fields(0)->Value();
  }
  Currency Money(const String& Sql) {
    const Variant v = Scalar(Sql);
    return v.IsNull() ? Currency() : v.AsCurrency();
  }

  String Database;
  std::unique_ptr<TADOConnection> Connection;
  std::vector<std::unique_ptr<TCounterProcess>> Counters;
};

struct TBooked {
  int TopUps = -1, Refunds = -1, Settled = -1, Refused = -1;
};

TBooked ParseBooked(const std::string& Line) {
  std::istringstream in(Line);
  std::string word;
  TBooked b;
  in >> word >> b.TopUps >> b.Refunds >> b.Settled >> b.Refused;
  return word == "booked" ? b : TBooked{};
}

// Two counters, a hundred rounds each, on one card at the same time: each
// round an order of 25.00 settled as the card's (12 points: one per two
// whole yuan), a top-up and a refund. Counter 01 tops up 30.00 and refunds
// 10.00, counter 02 tops up 20.00 and refunds 5.00: every booking is its
// own money, so every one must be booked. Then both refund the whole
// balance at once: one is booked, the other refused.
TEST_F(SeveralCountersTest, OneCardAtTwoCountersIsBookedOnceForEveryBooking) {
  const String card = SqlQuoted(Card);
  Connection->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                      "StoreMoney) values (" + card + ", " + card + ", '使用', '2099-12-31', 0, 0, 0)");
  const int rounds = 100;
  RunTogether({{"01", {"card", Card, std::to_string(rounds), "2500", "3000", "1000"}},
               {"02", {"card", Card, std::to_string(rounds), "2500", "2000", "500"}}});
  for (auto& c : Counters) {
    const std::string line = c->Line();
    const TBooked b = ParseBooked(line);
    EXPECT_EQ(b.TopUps, rounds) << line;
    EXPECT_EQ(b.Refunds, rounds) << line;
    EXPECT_EQ(b.Settled, rounds) << line;
    EXPECT_EQ(b.Refused, 0) << line;
    EXPECT_TRUE(c->EndedWell());
  }
  Counters.clear();
  const Currency balance = Currency(rounds) * Currency(20 + 15);  // 3500.00
  auto stored = [&] { return Money("select StoreMoney from MemberInfo where MemberCode = " + card); };
  auto records = [&] { return Money("select sum(ExchangeMoney) from MemberRec where MemberCode = " + card); };
  EXPECT_EQ(stored(), balance);
  EXPECT_EQ(records(), balance);
  EXPECT_EQ(Scalar("select count(*) from MemberRec where MemberCode = " + card).AsInteger(), 4 * rounds);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = " + card).AsInteger(), 2 * rounds * 12);
  EXPECT_EQ(Money("select ConsumeSum from MemberInfo where MemberCode = " + card), Currency(2 * rounds * 25));
  // Each slip number ends in the number of the counter that booked it: half
  // of them each counter's.
  std::map<std::string, int> slips;
  {
    TADOQuery q(nullptr);
    q.SetConnection(Connection.get());
    q.SQL()->SetText("select OrderID from MemberRec where MemberCode = " + card);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string id = q.FieldByName("OrderID")->AsString();
      EXPECT_EQ(id.size(), 16u) << id;
      ++slips[id.size() == 16 ? id.substr(14) : id];
    }
  }
  EXPECT_EQ(slips, (std::map<std::string, int>{{"01", 2 * rounds}, {"02", 2 * rounds}}));

  const std::string all = std::to_string(rounds * 3500);  // the balance in fen
  RunTogether({{"01", {"refund", Card, all}}, {"02", {"refund", Card, all}}});
  int booked = 0, refused = 0;
  for (auto& c : Counters) {
    const TBooked b = ParseBooked(c->Line());
    booked += b.Refunds;
    refused += b.Refused;
    EXPECT_TRUE(c->EndedWell());
  }
  EXPECT_EQ(booked, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(stored(), Currency());
  EXPECT_EQ(records(), Currency());
}

// Four counters each open three orders, all at one second: twelve orders,
// twelve ids. A counter's second and third orders take the next seconds
// (one order a second at one counter); the counters in the same second are
// told apart by their numbers at the end of the id.
TEST_F(SeveralCountersTest, FourCountersInOneSecondTakeFourOrders) {
  RunTogether({{"01", {"orders", "3", "20260314123000"}},
               {"02", {"orders", "3", "20260314123000"}},
               {"03", {"orders", "3", "20260314123000"}},
               {"04", {"orders", "3", "20260314123000"}}});
  std::set<std::string> ids;
  for (auto& c : Counters) {
    for (std::string line = c->Line(); line != "end"; line = c->Line()) {
      ASSERT_FALSE(line.empty() || line.rfind("error", 0) == 0) << line;
      EXPECT_TRUE(ids.insert(line).second) << line << " given twice";
    }
    EXPECT_TRUE(c->EndedWell());
  }
  std::set<std::string> expected;
  for (const char* second : {"00", "01", "02"})
    for (const char* counter : {"01", "02", "03", "04"}) expected.insert(std::string("KC2603141230") + second + counter);
  EXPECT_EQ(ids, expected);
  for (const std::string& id : expected) {
    EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID = " + SqlQuoted(id)).AsInteger(), 1) << id;
    EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = " + SqlQuoted(id)).AsInteger(), 1) << id;
  }
  EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID like 'KC2603141230%'").AsInteger(), 12);
}

}  // namespace

// Three counters sell and top up one card at once, thirty rounds each,
// every one handing over its drawer after every seventh round and at the
// end, with nothing handed up. Each counter sells at a price and tops up by
// an amount of its own, so a handover that counted another counter's sale
// or top-up, missed one of its own or carried another counter's drawer
// shows a wrong figure.
TEST_F(SeveralCountersTest, EachCounterHandsOverItsOwnDrawerAndTheHandoversAddUpToTheDay) {
  for (const char* table : {"ShiftInfo", "OrderInfo", "OrderList", "OrderTable", "MemberRec"})
    Connection->Execute(String("delete from ") + table);
  const String card = SqlQuoted(Card);
  Connection->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                      "StoreMoney) values (" + card + ", " + card + ", '使用', '2099-12-31', 0, 0, 0)");
  const int rounds = 30, every = 7;
  struct TCounterWork {
    const char* Number;
    int PriceFen, TopUpFen;
  };
  const TCounterWork work[] = {{"01", 1200, 1000}, {"02", 1500, 2000}, {"03", 1800, 3000}};
  std::vector<std::pair<String, std::vector<std::string>>> run;
  for (const TCounterWork& w : work)
    run.push_back({w.Number, {"shift", Card, std::to_string(rounds), std::to_string(w.PriceFen),
                              std::to_string(w.TopUpFen), std::to_string(every)}});
  RunTogether(run);
  const int handovers = rounds / every + 1;  // after rounds 7, 14, 21 and 28, and at the end
  for (auto& c : Counters) {
    EXPECT_EQ(c->Line(), "handed " + std::to_string(handovers));
    EXPECT_TRUE(c->EndedWell());
  }
  Counters.clear();

  auto fen = [](int Fen) { return Currency::FromRaw(100 * static_cast<std::int64_t>(Fen)); };
  Currency dayCash, dayTopUps;
  for (const TCounterWork& w : work) {
    SCOPED_TRACE(w.Number);
    const String mine = " from ShiftInfo where FrontID = " + SqlQuoted(w.Number);
    const Currency cash = fen(rounds * w.PriceFen), topUps = fen(rounds * w.TopUpFen);
    EXPECT_EQ(Scalar("select count(*)" + mine).AsInteger(), handovers);
    EXPECT_EQ(Money("select sum(CashIncome)" + mine), cash);
    EXPECT_EQ(Money("select sum(StoreMoney)" + mine), topUps);
    // Nothing handed up: the last handover leaves the whole drawer.
    EXPECT_EQ(Money("select ShiftSum" + mine + " and AutoID = (select max(AutoID)" + mine + ")"), cash + topUps);
    dayCash += cash;
    dayTopUps += topUps;
  }
  // The shop's day: every sale and top-up in exactly one handover.
  EXPECT_EQ(Money("select sum(CashIncome) from ShiftInfo"), dayCash);
  EXPECT_EQ(Money("select sum(StoreMoney) from ShiftInfo"), dayTopUps);
  EXPECT_EQ(Money("select sum(CashIncome) from OrderInfo where OrderState = '结账'"), dayCash);
  EXPECT_EQ(Money("select sum(ExchangeMoney) from MemberRec where ExchangeType = '充值'"), dayTopUps);
  EXPECT_EQ(Scalar("select count(*) from MemberRec where IsChalkItUp = '未记'").AsInteger(), 0);
}
