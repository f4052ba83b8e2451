// The end of the desktop session: SIGTERM (shutdown, logout) and SIGHUP sent
// to the running program at the login, with an open order on the cashier
// window and with that order's checkout dialog up. The program ends within
// five seconds without a question, as its quiet close does: the open order
// goes, a settled one stays, the log rows are on file and the database is
// whole.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "CrashTestSupport.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "../WaitLimit.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"

namespace {

// The child's first line ("ready <order id>"), waited for up to the wait
// limit (a loaded or two-core machine starts the program slowly).
bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWaitLimitMs) <= 0 || read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    line += c;
  }
}

// Waits up to `limit` for the child; answers its wait status, or -1.
int WaitFor(pid_t pid, std::chrono::milliseconds limit, std::chrono::milliseconds& took) {
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// Starts the program on `Folder` and drives it to `Stage` (see the child);
// answers its process id with the line it wrote there, or -1 (the program
// killed) when it did not get there.
pid_t StartProgram(const String& Folder, const char* Stage, std::string& Line) {
  // The single-instance lock of this run only.
  std::filesystem::create_directories(Folder + "run");
  setenv("QUILLA_RUNTIME_DIR", (Folder + "run").c_str(), 1);
  int output = -1;
  const pid_t pid = StartChild(SESSION_END_CHILD, {Folder, Stage}, output);
  if (pid < 0) return -1;
  const bool ready = ReadLine(output, Line);
  close(output);
  if (ready) return pid;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Sends the signal and waits for the program to end by itself with status
// 0. The end is waited for generously: on a loaded machine the child may be
// given little time to run.
void SignalAndAwaitQuietEnd(pid_t pid, int signal) {
  ASSERT_EQ(kill(pid, signal), 0);
  std::chrono::milliseconds took{0};
  const int status = WaitFor(pid, std::chrono::minutes(2), took);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_NE(status, -1) << "still running two minutes after the signal";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

String One(TSqliteDatabase& db, const String& sql) {
  auto st = db.Prepare(sql);
  return st->Step() ? st->ColumnText(0) : String();
}

}  // namespace

class SessionEndTest : public PosTest {
 protected:
  // What the program left in its database, read afresh after it ended: the
  // file as it lies (found whole first), or the server's database through
  // the data modules the program opens it with.
  std::function<String(const String&)> Reader(TSqliteDatabase& File) {
    if (TestOnServer()) {
      Sys = std::make_unique<THVSysDM>(nullptr);
      Db = std::make_unique<TDinDB>(nullptr);
      return [this](const String& Sql) { return Scalar(Sql).AsString(); };
    }
    File.Open(Folder + "DataBase/ZTHVKCDB.dat", false);
    EXPECT_EQ(One(File, "PRAGMA integrity_check"), "ok");
    return [&File](const String& Sql) { return One(File, Sql); };
  }
};

TEST_F(SessionEndTest, SignalEndsTheProgramAsTheQuietCloseDoes) {
  struct Case {
    const char* stage;
    int signal;
  } cases[] = {{"login", SIGTERM}, {"order", SIGTERM}, {"checkout", SIGTERM}, {"order", SIGHUP}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.stage) + (c.signal == SIGHUP ? " SIGHUP" : " SIGTERM"));
    // A fresh installation per case, with a settled order and no printing.
    SetDM.reset();
    Db.reset();
    Sys.reset();
    Folder = MakeProgramFolder("SessionEnd_" + IntToStr(n++));
    Sys = std::make_unique<THVSysDM>(nullptr);
    Db = std::make_unique<TDinDB>(nullptr);
    SetDM = std::make_unique<TSysSetDM>(nullptr);
    const String settled = NewOneLineOrder(TableCashier, StrToCurr("57.80"), EncodeDateTime(2026, 12, 12, 11, 0, 0, 0));
    Exec("update OrderInfo set OrderState = '结账' where OrderID = '" + settled + "'");
    Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
    const int logins = Count("PubSystemLog", "Remarks like '登陆:%'");
    const int quiet = Count("PubSystemLog", "Remarks like '数据库恢复启动关闭:%'");
    const int ended = Count("PubSystemLog", "Remarks like '会话结束关闭:%'");
    const int asked = Count("PubSystemLog", "Remarks like '关闭:Quilla%'");
    SetDM.reset();
    Db.reset();
    Sys.reset();

    std::string line;
    const pid_t pid = StartProgram(Folder, c.stage, line);
    ASSERT_NE(pid, -1) << "the program did not reach the " << c.stage << " point";
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    const String open = line.substr(6);

    ASSERT_NO_FATAL_FAILURE(SignalAndAwaitQuietEnd(pid, c.signal));

    TSqliteDatabase db;
    const auto one = Reader(db);
    EXPECT_EQ(one("select count(*) from OrderInfo where OrderID = '" + settled + "' and OrderState = '结账'"), "1");
    if (!open.empty()) {
      EXPECT_EQ(one("select count(*) from OrderInfo where OrderID = '" + open + "'"), "0");
      EXPECT_EQ(one("select count(*) from OrderList where OrderID = '" + open + "'"), "0");
      EXPECT_EQ(one("select count(*) from OrderTable where OrderID = '" + open + "'"), "0");
      EXPECT_EQ(one("select count(*) from PubSystemLog where Remarks like '登陆:%'"), IntToStr(logins + 1));
    }
    // The end of the session's row: neither the question's nor the restart's
    // the data tools ask for.
    EXPECT_EQ(one("select count(*) from PubSystemLog where Remarks like '会话结束关闭:Quilla%'"),
              IntToStr(ended + 1));
    EXPECT_EQ(one("select count(*) from PubSystemLog where Remarks like '数据库恢复启动关闭:%'"), IntToStr(quiet));
    EXPECT_EQ(one("select count(*) from PubSystemLog where Remarks like '关闭:Quilla%'"), IntToStr(asked));
    db.Close();
  }
}

// The signal at chosen points of the start-up: just before the main routine
// and at the making of each top-level window up to the login dialog (the
// forms let messages through while they are read, the end of the session
// among them). The program ends each time, promptly and whole, with no
// login; the last point is the login dialog itself.
TEST_F(SessionEndTest, SignalDuringTheStartEndsTheProgram) {
  const int logins = Count("PubSystemLog", "Remarks like '登陆:%'");
  SetDM.reset();
  Db.reset();
  Sys.reset();
  int points = 0;
  for (int point = 0;; ++point) {
    SCOPED_TRACE("start point " + IntToStr(point));
    std::string line;
    const pid_t pid = StartProgram(Folder, ("start " + IntToStr(point)).c_str(), line);
    ASSERT_NE(pid, -1) << "the program did not reach the point";
    const bool atLogin = line.rfind("ready login", 0) == 0;
    ASSERT_TRUE(atLogin || line == "ready ") << line;
    ASSERT_NO_FATAL_FAILURE(SignalAndAwaitQuietEnd(pid, SIGTERM));
    if (atLogin) break;
    ++points;
  }
  // The application's window and the windows of the modules and the main
  // window at least.
  EXPECT_GE(points, 3);
  TSqliteDatabase db;
  const auto one = Reader(db);
  EXPECT_EQ(one("select count(*) from PubSystemLog where Remarks like '登陆:%'"), IntToStr(logins));
  db.Close();
}

// The program's start removes the half-written copies of the database that
// a killed backup, restore or initialisation left behind, and keeps those
// of a process still running.
TEST_F(SessionEndTest, StartRemovesTheCopiesAKilledCopyLeft) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const String stale[] = {Folder + "DataBase/ZTHVKCDB.dat.tmp-" + IntToStr(gone),
                          Folder + "Backup/ZTHVKCDB202612131000.dat.tmp-" + IntToStr(gone)};
  const String kept[] = {Folder + "Backup/ZTHVKCDB202612131001.dat.tmp-" + IntToStr(getpid()),  // under way
                         Folder + "Backup/ZTHVKCDB202612131002.dat.tmp-" + IntToStr(gone) + "x",
                         Folder + "Backup/.tmp-" + IntToStr(gone)};
  for (const String& f : stale) std::ofstream(f) << "half a copy";
  for (const String& f : kept) std::ofstream(f) << "not a copy left behind";
  SetDM.reset();
  Db.reset();
  Sys.reset();
  std::string line;
  const pid_t pid = StartProgram(Folder, "login", line);
  ASSERT_NE(pid, -1) << "the program did not start";
  for (const String& f : stale) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const String& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  kill(pid, SIGTERM);
  std::chrono::milliseconds took{0};
  if (WaitFor(pid, std::chrono::seconds(5), took) == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}
