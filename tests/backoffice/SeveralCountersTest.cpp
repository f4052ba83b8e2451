// Several counters of one shop on one server database, each a process of
// its own (CounterChild) with its own counter number: the same member card
// settled, topped up and refunded at two counters at once, and four
// counters taking orders in the same second.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "TestEngine.h"
#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "UShopServer.h"
#include "WaitLimit.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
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
  // Sends one command line (the commands mode) and answers the line it
  // writes back.
  std::string Ask(const std::string& Command) {
    Send(Command);
    return Line();
  }
  void Send(const std::string& Command) { (void)!::write(FIn, (Command + "\n").data(), Command.size() + 1); }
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

  // A program folder of counter `Number` on the shop's database (`Apart`
  // tells apart folders of counters of one number).
  String CounterFolder(const String& Number, const String& Apart = String()) {
    const String folder = MakeProgramFolder("counter_" + Number + Apart, false);
    WriteServerOptions(folder, Database);
    TMemIniFile options(folder + "DataBase/ZTConF.ini");
    options.WriteString("ZTOption", "FrontID", Number);
    options.UpdateFile();
    return folder;
  }

  // Starts one counter per entry, waits until every one has its modules
  // open, then lets them all go at once.
  void RunTogether(const std::vector<std::pair<String, std::vector<std::string>>>& Work) {
    for (const auto& [number, args] : Work) {
      Folders.push_back(CounterFolder(number));
      Counters.push_back(std::make_unique<TCounterProcess>(Folders.back(), args));
    }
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
  std::vector<String> Folders;  // of the counters started, in their order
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

// --- the daily backup and the restore of the shop ---------------------------

// This machine's name, as a counter's session names it.
String HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// The backups in a counter's Backup folder.
int BackupsIn(const String& Folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(Folder + "Backup"))
    n += e.path().filename().string().rfind("ZTHVKCDB2", 0) == 0;
  return n;
}

// Three counters start at once with the daily backup due: one makes it, the
// other two are told which counter makes or made it. A fourth started later
// that day reads the day of the backup made and makes none.
TEST_F(SeveralCountersTest, TheDailyBackupIsMadeOnceForTheShop) {
  Connection->Execute("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 1, UpBackupTime = '2000-01-01'");
  RunTogether({{"01", {"backup"}}, {"02", {"backup"}}, {"03", {"backup"}}});
  const std::vector<String> numbers = {"01", "02", "03"};
  std::vector<std::string> lines;
  String maker;
  for (std::size_t i = 0; i < Counters.size(); ++i) {
    lines.push_back(Counters[i]->Line());
    if (lines.back() == "made") {
      EXPECT_TRUE(maker.empty()) << "made twice";
      maker = numbers[i];
    }
    EXPECT_TRUE(Counters[i]->EndedWell());
  }
  ASSERT_FALSE(maker.empty()) << lines[0] << " / " << lines[1] << " / " << lines[2];
  const String makerText = maker + " 号机（" + HostName() + "）";
  for (const std::string& line : lines)
    if (line != "made") {
      EXPECT_EQ(line.rfind("told 数据库自动备份", 0), 0u) << line;
      EXPECT_NE(line.find(makerText), std::string::npos) << line;
    }
  int backups = 0;
  for (const String& folder : Folders) backups += BackupsIn(folder);
  EXPECT_EQ(backups, 1);
  const String today = FormatDateTime("yyyy-mm-dd", Date());
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), today);

  Counters.clear();
  RunTogether({{"04", {"backup"}}});
  EXPECT_EQ(Counters[0]->Line(), "told ") << "not due by the day it read, and nothing to tell";
  EXPECT_TRUE(Counters[0]->EndedWell());
  EXPECT_EQ(BackupsIn(Folders.back()), 0);
}

// A restore on the server while counter 02 is connected (waiting for its
// second word) is refused, naming it, and changes nothing; once 02 has
// ended, the same restore is made.
TEST_F(SeveralCountersTest, ARestoreIsRefusedWhileAnotherCounterIsConnected) {
  const String folder = MakeProgramFolder("restoring_office", false);
  const String dump = folder + "Backup/before.dat";
  ASSERT_EQ(BackupServerDatabase(Connection.get(), dump), "");
  // Made after the dump: a restore takes it away.
  Connection->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                      "StoreMoney) values ('CT02', 'CT02', '使用', '2099-12-31', 0, 0, 0)");
  auto members = [&] { return Scalar("select count(*) from MemberInfo where MemberCode = 'CT02'").AsInteger(); };
  const String target = folder + "DataBase/ZTHVKCDB.dat";
  RunTogether({{"02", {"stay"}}});
  String kept;
  TDatabaseReplacement done = RestoreDatabaseFile(Connection.get(), dump, target, kept);
  EXPECT_NE(done.Failure.find("02 号机（" + HostName() + "）"), std::string::npos) << done.Failure;
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(members(), 1);

  Counters[0]->Start();
  EXPECT_EQ(Counters[0]->Line(), "end");
  EXPECT_TRUE(Counters[0]->EndedWell());
  // The server sees the session end a moment after the process's.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!OtherCountersConnected(Connection.get()).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  done = RestoreDatabaseFile(Connection.get(), dump, target, kept);
  EXPECT_EQ(done.Failure, "");
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(members(), 0);
}

}  // namespace

// --- which counter is which, and which counter has an order ----------------

namespace {

class CounterClaimTest : public SeveralCountersTest {
 protected:
  // A counter of number Number working by commands, ready to take them;
  // its first line when it did not get ready (a refusal) in Refusal.
  TCounterProcess& Counter(const String& Number, std::string* Refusal = nullptr) {
    Counters.push_back(std::make_unique<TCounterProcess>(CounterFolder(Number, "_" + std::to_string(Counters.size())),
                                                         std::vector<std::string>{"commands"}));
    TCounterProcess& c = *Counters.back();
    const std::string first = c.Line();
    if (first == "ready") c.Start();
    if (Refusal) *Refusal = first == "ready" ? std::string() : first;
    return c;
  }
  // A new order of counter Number, held there: free for any counter to
  // recall.
  std::string HeldOrder(const String& Number) {
    TCounterProcess& c = Counter(Number);
    const std::string id = c.Ask("order 1800");
    EXPECT_EQ(c.Ask("hold " + id), "held");
    return id;
  }
  String OrderColumn(const std::string& Id, const String& Column) {
    const Variant v = Scalar("select " + Column + " from OrderInfo where OrderID = " + SqlQuoted(Id));
    return v.IsNull() ? String() : v.AsString();
  }
};

String Host() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A second counter started with a number the first one holds is refused,
// told which counter has it, and ends. The number is the first one's
// session's: taken again by its session after a lost connection, and free
// once the first one was killed.
TEST_F(CounterClaimTest, ACounterNumberIsOneCountersAtATime) {
  TCounterProcess& first = Counter("01");
  EXPECT_EQ(Scalar("select count(*) from pg_stat_activity where datname = current_database() and application_name = " +
                   SqlQuoted("Quilla 01 " + Host()))
                .AsInteger(),
            1);
  std::string refusal;
  TCounterProcess& second = Counter("1", &refusal);
  EXPECT_EQ(refusal.rfind("error 本机的机号 01 已被另一台收银台使用：" + Host(), 0), 0u) << refusal;
  EXPECT_FALSE(second.EndedWell());
  Counter("02", &refusal);
  EXPECT_EQ(refusal, "");

  // Its session ended by the server: the next statement after the lost one
  // connects again and takes the number again.
  // (This database's only: the other test programs on the server go by
  // counter 01 too.)
  Scalar("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = current_database() and "
         "application_name like 'Quilla 01 %'");
  const std::string lost = first.Ask("ping");  // may be the lost connection's error
  EXPECT_EQ(lost == "ok" ? lost : first.Ask("ping"), "ok") << lost;
  Counter("01", &refusal);
  EXPECT_EQ(refusal.rfind("error 本机的机号 01", 0), 0u) << refusal;

  // Killed: the number is free as soon as the server has ended its session.
  Counters.erase(Counters.begin());
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  do {
    Counter("01", &refusal);
  } while (!refusal.empty() && std::chrono::steady_clock::now() < limit);
  EXPECT_EQ(refusal, "");
}

// A held order recalled at two counters at once is taken by one; the other
// is refused, naming the counter that has it, and can neither hold, settle
// nor delete it. Settled, it is no longer held anywhere.
TEST_F(CounterClaimTest, AHeldOrderIsRecalledAtOneCounter) {
  const std::string id = HeldOrder("03");
  EXPECT_EQ(OrderColumn(id, "HeldBy"), "03");
  EXPECT_EQ(OrderColumn(id, "TakenBy"), "");
  TCounterProcess& one = Counter("01");
  TCounterProcess& two = Counter("02");
  one.Send("take " + id);
  two.Send("take " + id);
  const std::string answers[] = {one.Line(), two.Line()};
  const bool firstWon = answers[0] == "taken";
  TCounterProcess& winner = firstWon ? one : two;
  TCounterProcess& loser = firstWon ? two : one;
  const std::string winnerNumber = firstWon ? "01" : "02";
  EXPECT_EQ(answers[firstWon ? 1 : 0], "refused " + winnerNumber) << answers[0] << " / " << answers[1];
  EXPECT_EQ(OrderColumn(id, "TakenBy"), winnerNumber);
  const std::string taken = "error 订单 " + id + " 正在 " + winnerNumber + " 号机操作，不能在本机同时操作！";
  for (const char* command : {"settle ", "hold ", "delete "}) EXPECT_EQ(loser.Ask(command + id), taken) << command;
  EXPECT_EQ(OrderColumn(id, "OrderState"), "挂单");

  EXPECT_EQ(winner.Ask("settle " + id), "settled");
  EXPECT_EQ(OrderColumn(id, "OrderState"), "结账");
  EXPECT_EQ(OrderColumn(id, "TakenBy"), "");
  EXPECT_EQ(loser.Ask("take " + id), "refused ");
  EXPECT_EQ(loser.Ask("delete " + id), "error 订单 " + id + " 已在其他收银台结账，不能删除！");
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = " + SqlQuoted(id)).AsInteger(), 1);
}

// Twenty member bills put on account, each settled at two counters at the
// same moment: each settled once, the member's points (one per two whole
// yuan of 25.00: 12) and consumption booked once per bill.
TEST_F(CounterClaimTest, AnOnAccountBillIsSettledOnce) {
  const String card = SqlQuoted("CT03");
  Connection->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                      "StoreMoney) values (" + card + ", " + card + ", '使用', '2099-12-31', 0, 0, 0)");
  const int bills = 20;
  std::vector<std::string> ids;
  {
    TCounterProcess& taker = Counter("03");
    for (int n = 0; n < bills; ++n) ids.push_back(taker.Ask("order 2500"));
  }
  for (const std::string& id : ids)
    Connection->Execute("update OrderInfo set OrderState = '挂账', TakenBy = null, IsMemberOrder = 1, MemberCode = " +
                        card + ", MemberName = " + card + " where OrderID = " + SqlQuoted(id));
  TCounterProcess& one = Counter("01");
  TCounterProcess& two = Counter("02");
  int settled = 0;
  for (const std::string& id : ids) {
    one.Send("settle " + id);
    two.Send("settle " + id);
    for (TCounterProcess* c : {&one, &two}) {
      const std::string answer = c->Line();
      if (answer == "settled") ++settled;
      else EXPECT_EQ(answer, "error 此单已在其他收银台结账或改动，本次结账没有完成！");
    }
    EXPECT_EQ(OrderColumn(id, "OrderState"), "结账");
  }
  EXPECT_EQ(settled, bills);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = " + card).AsInteger(), bills * 12);
  EXPECT_EQ(Money("select ConsumeSum from MemberInfo where MemberCode = " + card), Currency(bills * 25));
}

// A counter killed in the middle of a member's settlement, with a held
// order recalled: another counter sells meanwhile without waiting for it;
// of the settlement nothing stays (the order open, the member without its
// points); the recalled order is free for the other counter.
TEST_F(CounterClaimTest, ACounterKilledMidSaleLeavesNothingHalfDone) {
  const String card = SqlQuoted("CT04");
  Connection->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                      "StoreMoney) values (" + card + ", " + card + ", '使用', '2099-12-31', 0, 0, 0)");
  const std::string held = HeldOrder("03");
  TCounterProcess& lost = Counter("01");
  TCounterProcess& other = Counter("02");
  ASSERT_EQ(lost.Ask("take " + held), "taken");
  const std::string sale = lost.Ask("order 2500");
  ASSERT_EQ(lost.Ask("stall " + sale + " CT04"), "stalled");

  const std::string own = other.Ask("order 1200");
  EXPECT_EQ(other.Ask("settle " + own), "settled");
  EXPECT_EQ(other.Ask("take " + held), "refused 01");

  Counters.erase(std::find_if(Counters.begin(), Counters.end(), [&](const auto& c) { return c.get() == &lost; }));
  std::string answer;
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  do {
    answer = other.Ask("take " + held);
  } while (answer != "taken" && std::chrono::steady_clock::now() < limit);
  EXPECT_EQ(answer, "taken");
  EXPECT_EQ(other.Ask("settle " + held), "settled");

  EXPECT_EQ(OrderColumn(sale, "OrderState"), "消费");
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = " + card).AsInteger(), 0);
  EXPECT_EQ(Money("select ConsumeSum from MemberInfo where MemberCode = " + card), Currency());
  EXPECT_EQ(OrderColumn(own, "OrderState"), "结账");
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
