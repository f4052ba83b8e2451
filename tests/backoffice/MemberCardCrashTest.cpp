// Crash safety of the member-card bookings: a counter (MemberCardCrashChild)
// tops up and refunds cards on a copy of the working database and is killed
// with SIGKILL at a random moment, 200 times in a row. After every kill the
// file must pass SQLite's integrity check and every member's stored money
// must be the opening balance plus the sum of that member's transaction
// rows, each with its two log rows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "CoreTestSupport.h"
#include "CrashTestSupport.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"

namespace {

const char* const Members[] = {"K001", "K002", "K003"};
const Currency OpeningBalance(300);

String CheckStore(TStore& store) {
  auto check = store.Query("PRAGMA integrity_check");
  if (check->Fields()->Fields(0)->AsString() != "ok") return "integrity check: " + check->Fields()->Fields(0)->AsString();
  for (const char* code : Members) {
    const Currency held = store.Query("select StoreMoney from MemberInfo where MemberCode = " + SqlQuoted(code))
                              ->Fields()->Fields(0)->AsCurrency();
    auto recs = store.Query("select count(*), sum(ExchangeMoney) from MemberRec where MemberCode = " + SqlQuoted(code));
    const int rows = recs->Fields()->Fields(0)->AsInteger();
    const Currency booked = rows ? recs->Fields()->Fields(1)->AsCurrency() : Currency();
    if (held != OpeningBalance + booked)
      return String(code) + " holds " + CurrToStr(held) + ", the transactions give " + CurrToStr(OpeningBalance + booked);
    if (held < Currency()) return String(code) + " holds less than nothing";
    const int logs = store.Query("select count(*) from PubSystemLog where Remarks like " + SqlQuoted(String(code) + "%"))
                         ->Fields()->Fields(0)->AsInteger();
    if (logs != 2 * rows) return String(code) + " has " + IntToStr(rows) + " transactions and " + IntToStr(logs) + " log rows";
  }
  return "";
}

TEST(MemberCardCrashTest, KilledCounterLeavesBalancesAndTransactionsInStep) {
  const String folder = MakeProgramFolder("card_crash");
  const String file = folder + "DataBase/ZTHVKCDB.dat";
  TStore(file).AddMembers(Members, OpeningBalance);
  std::mt19937 random(20261213);
  int booked = 0;
  for (int round = 0; round < 200; ++round) {
    int output = -1;
    pid_t pid =
        StartChild(MEMBER_CARD_CRASH_CHILD, {folder.substr(0, folder.size() - 1), std::to_string(random())}, output);
    ASSERT_GT(pid, 0);
    if (random() % 10 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    } else {
      ASSERT_TRUE(WaitFor(output, 6 + static_cast<int>(random() % 10))) << "round " << round << ": the counter stopped";
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(output);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the counter ended by itself (status " << status << ")";
    TStore store(file);
    ASSERT_EQ(CheckStore(store), "") << "after kill " << round + 1;
    booked = store.Query("select count(*) from MemberRec")->Fields()->Fields(0)->AsInteger();
  }
  // The kills fell among many bookings.
  EXPECT_GT(booked, 200);
  SetProgramFolder("");
}

}  // namespace
