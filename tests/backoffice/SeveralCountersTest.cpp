// Several counters of one shop on one server database, each a process of
// its own (CounterChild) with its own counter number: the same member card
// settled, topped up and refunded at two counters at once, and four
// counters taking orders in the same second.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
