// What the crash tests share: a child program started with its output on a
// pipe, waiting for the marks it writes as it works, and a store opened on
// the database file after the child was killed. For a short unit of work,
// a child forked from the test itself (no program to start, the data
// modules already made) that stops at a chosen point of the unit's writes.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "UDinDB.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"

class TStore {
 public:
  explicit TStore(const String& file) {
    FConnection.SetConnectionString(TDinDB::ConnectionStringFor(file));
    FConnection.LoginPrompt = false;
    FConnection.Open();
  }
  std::unique_ptr<TADOQuery> Query(const String& sql) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(&FConnection);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }
  // Adds the members with codes `Codes`, each holding `Opening` of stored
  // money, as the crash tests start from.
  template <class TCodes>
  void AddMembers(const TCodes& Codes, const Currency& Opening) {
    for (const char* code : Codes)
      FConnection.Execute(
          "insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, StoreMoney) "
          "values (" + SqlQuoted(code) + ", " + SqlQuoted(code) + ", '使用', '2099-12-31', 0, 0, " +
          CurrToStr(Opening) + ")");
  }
  TADOConnection FConnection{nullptr};
};

// Starts `program` with `args`; answers its process id and a pipe on its
// output.
inline pid_t StartChild(const char* program, const std::vector<std::string>& args, int& output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(fds[1]);
  output = fds[0];
  return pid;
}

// Waits (up to five minutes for each, as a loaded machine may need) until the
// child has written `count` more characters: its "ready" line, or the marks
// of finished work.
inline bool WaitFor(int output, int count) {
  char c;
  for (int n = 0; n < count; ++n) {
    pollfd p{output, POLLIN, 0};
    if (poll(&p, 1, 300000) <= 0 || read(output, &c, 1) != 1) return false;
  }
  return true;
}

// Runs `Work` in a child forked from this process, with a pipe for its
// marks (Work gets the pipe's end to write to); answers the child's process
// id and the pipe's other end. A child whose work is done writes '#' and
// waits to be killed; one whose work failed writes 'E' and ends.
inline pid_t ForkChild(const std::function<void(int)>& Work, int& output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char mark = '#';
    try {
      Work(fds[1]);
    } catch (...) {
      mark = 'E';
    }
    [[maybe_unused]] ssize_t n = write(fds[1], &mark, 1);
    if (mark == 'E') _exit(1);
    for (;;) pause();
  }
  close(fds[1]);
  output = fds[0];
  return pid;
}

// Reads the child's marks until one of `Stops` (or the end, or a minute);
// answers that mark (0 for none) and counts the '.' marks on the way.
inline char ReadUntil(int output, const char* Stops, int* Dots = nullptr) {
  char c;
  for (;;) {
    pollfd p{output, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0 || read(output, &c, 1) != 1) return 0;
    if (c == '.' && Dots) ++*Dots;
    if (std::strchr(Stops, c)) return c;
  }
}

// The points between the writes of a unit of work on a connection: the
// start of each statement and each row a statement changes, counted from
// 1. Writes '.' for each; at point `StopAt` (0: none) writes '!' and stops
// there until the process is killed. For the child only.
class TKillPoints {
 public:
  TKillPoints(TADOConnection* Connection, int Output, int StopAt) : FOutput(Output), FStopAt(StopAt) {
    sqlite3* db = Connection->Engine()->Handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &TKillPoints::Statement, this);
    sqlite3_update_hook(db, &TKillPoints::Row, this);
  }

 private:
  void Point() {
    char mark = ++FCount == FStopAt ? '!' : '.';
    [[maybe_unused]] ssize_t n = write(FOutput, &mark, 1);
    if (mark == '!')
      for (;;) pause();
  }
  static int Statement(unsigned, void* Self, void*, void*) {
    static_cast<TKillPoints*>(Self)->Point();
    return 0;
  }
  static void Row(void* Self, int, const char*, const char*, sqlite3_int64) { static_cast<TKillPoints*>(Self)->Point(); }

  int FOutput;
  int FStopAt;
  int FCount = 0;
};

// The rounds of a kill test of one unit of work, each run in a child forked
// from the test and killed with SIGKILL: the first round runs the work to
// its end and counts its points; then even rounds stop at each point in
// turn (a point beyond the last lets the work end), odd ones at a random
// moment within the time the whole work takes.
class TKillRounds {
 public:
  // Round `Round`: in the child, `Prepare` readies the work and answers the
  // connection whose writes are the points, then `Work` runs. Answers
  // whether the work finished before the kill.
  bool Run(int Round, const std::function<TADOConnection*()>& Prepare, const std::function<void()>& Work) {
    int stopAt = 0;
    std::chrono::microseconds delay(0);
    if (Round == 0) stopAt = 1000000;
    else if (Round % 2 == 0) stopAt = 1 + (Round / 2 - 1) % (Points + 1);
    else delay = std::chrono::microseconds(Random() % (FTook.count() * 3 / 2 + 1));
    int dots = 0;
    const bool finished = KillDuring(stopAt, delay, Prepare, Work, &dots);
    if (Round == 0) {
      EXPECT_TRUE(finished) << "the work did not run to its end";
      Points = dots;
    }
    return finished;
  }

  int Points = 0;  // of the work, counted in the first round
  std::mt19937 Random{20261213};

 private:
  // Runs the work in a child: stopped at point `StopAt` when not 0, else
  // killed `Delay` after the child is ready ('r').
  bool KillDuring(int StopAt, std::chrono::microseconds Delay, const std::function<TADOConnection*()>& Prepare,
                  const std::function<void()>& Work, int* Dots) {
    int output = -1;
    pid_t pid = ForkChild(
        [&](int out) {
          TKillPoints points(Prepare(), out, StopAt);
          [[maybe_unused]] ssize_t n = write(out, "r", 1);
          Work();
        },
        output);
    EXPECT_GT(pid, 0);
    char seen = ReadUntil(output, "rE");
    EXPECT_EQ(seen, 'r') << "the child did not get ready";
    const auto ready = std::chrono::steady_clock::now();
    if (StopAt) {
      seen = ReadUntil(output, "!#E", Dots);
    } else {
      std::this_thread::sleep_for(Delay);
      seen = 0;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!seen) {
      // What the child wrote before it died: did it finish?
      char c;
      while (read(output, &c, 1) == 1)
        if (c == '#' || c == 'E') seen = c;
    }
    close(output);
    EXPECT_NE(seen, 'E') << "the unit of work failed in the child";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    if (StopAt && seen == '#')
      FTook = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - ready);
    return seen == '#';
  }

  std::chrono::microseconds FTook{0};
};
