// What the crash tests share: a child program started with its output on a
// pipe, waiting for the marks it writes as it works, and a store opened on
// the database file after the child was killed. For a short unit of work,
// a child forked from the test itself (no program to start, the data
// modules already made), or from a child that readied the work once, that
// stops at a chosen point of the unit's writes.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "UDinDB.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLA_CRASH_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLA_CRASH_TEST_ASAN 1
#endif
#endif
#ifdef QUILLA_CRASH_TEST_ASAN
extern "C" void __sanitizer_purge_allocator();
#endif

// Before a fork for a kill round. The address checker keeps freed memory
// back a long while, written through, over hundreds of megabytes: every page
// of it a forked child writes to again is copied first, and every page is
// mapped into the child and out again. Given back to the system, the pages
// a child writes come fresh and the fork and the kill map fewer. Nothing
// to do in an ordinary build.
inline void ShedFreedMemory() {
#ifdef QUILLA_CRASH_TEST_ASAN
  __sanitizer_purge_allocator();
#endif
}

class TStore {
 public:
  explicit TStore(const String& file) : TStore(TConnectionText{TDinDB::ConnectionStringFor(file)}) {}
  // A store on the database a connection string names (a server's).
  struct TConnectionText {
    String Text;
  };
  explicit TStore(const TConnectionText& connection) {
    FConnection.SetConnectionString(connection.Text);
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
  ShedFreedMemory();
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
    sqlite3* db = Connection->FileEngine()->Handle();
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

// The rounds of a kill test of one unit of work, each run in a child
// killed with SIGKILL: the first round runs the work to its end and counts
// its points; then even rounds stop at each point in turn (a point beyond
// the last lets the work end), odd ones at a random moment within the time
// the whole work takes.
//
// Each round's child is forked from the test and readies the work itself
// (Run with a `Prepare`), or, when readying costs far more than the work (a
// window opened and logged into), it is forked from a child that readied the
// work once (Ready, then Run without one): every round then starts from the
// same readied state, the database file put back as it was once readied.
class TKillRounds {
 public:
  TKillRounds() = default;
  TKillRounds(const TKillRounds&) = delete;
  TKillRounds& operator=(const TKillRounds&) = delete;
  ~TKillRounds() { EndReadied(); }

  // Round `Round`: in the child, `Prepare` readies the work and answers the
  // connection whose writes are the points, then `Work` runs. Answers
  // whether the work finished before the kill.
  bool Run(int Round, const std::function<TADOConnection*()>& Prepare, const std::function<void()>& Work) {
    const auto [stopAt, delay] = Plan(Round);
    int dots = 0;
    const bool finished = KillDuring(stopAt, delay, Prepare, Work, &dots);
    return Counted(Round, finished, dots);
  }

  // Forks the child that runs `Prepare` once, on the database file `File`,
  // and keeps the file's bytes as they then are; the rounds run `Work` from
  // there. False when the readying failed.
  bool Ready(const String& File, const std::function<TADOConnection*()>& Prepare, const std::function<void()>& Work) {
    EndReadied();
    FFile = File;
    int command[2], reply[2], marks[2];
    if (pipe(command) != 0 || pipe(reply) != 0 || pipe(marks) != 0) return false;
    ShedFreedMemory();
    FReadied = fork();
    if (FReadied == 0) {
      close(command[1]);
      close(reply[0]);
      close(marks[0]);
      ServeRounds(command[0], reply[1], marks[1], Prepare, Work);
    }
    close(command[0]);
    close(reply[1]);
    close(marks[1]);
    FCommand = command[1];
    FReply = reply[0];
    FMarks = marks[0];
    char ready = 0;
    if (FReadied < 0 || !ReadAll(FReply, &ready, 1) || ready != 'p') {
      EndReadied();
      return false;
    }
    std::ifstream in(FFile, std::ios::binary);
    FBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }

  // Round `Round` from the readied state.
  bool Run(int Round) {
    const auto [stopAt, delay] = Plan(Round);
    int dots = 0;
    const bool finished = KillReadiedDuring(stopAt, delay, &dots);
    return Counted(Round, finished, dots);
  }

  int Points = 0;  // of the work, counted in the first round
  std::mt19937 Random{20261213};

 private:
  // Where round `Round` stops: at a point (0: none), or after a delay.
  std::pair<int, std::chrono::microseconds> Plan(int Round) {
    if (Round == 0) return {1000000, std::chrono::microseconds(0)};
    if (Round % 2 == 0) return {1 + (Round / 2 - 1) % (Points + 1), std::chrono::microseconds(0)};
    return {0, std::chrono::microseconds(Random() % (FTook.count() * 3 / 2 + 1))};
  }
  bool Counted(int Round, bool Finished, int Dots) {
    if (Round == 0) {
      EXPECT_TRUE(Finished) << "the work did not run to its end";
      Points = Dots;
    }
    return Finished;
  }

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
    char seen = AwaitStop(output, StopAt, Delay, Dots);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return Ended(output, seen, status, StopAt, true);
  }

  // The same in a child forked from the readied one, which kills and reaps
  // it when told; the file first gets back the bytes it had once readied.
  bool KillReadiedDuring(int StopAt, std::chrono::microseconds Delay, int* Dots) {
    std::ofstream(FFile, std::ios::binary | std::ios::trunc) << FBytes;
    int status = 0;
    if (!WriteAll(FCommand, &StopAt, sizeof StopAt)) {
      ADD_FAILURE() << "the readied child is gone";
      return false;
    }
    char seen = AwaitStop(FMarks, StopAt, Delay, Dots);
    if (!WriteAll(FCommand, "k", 1) || !ReadAll(FReply, &status, sizeof status))
      ADD_FAILURE() << "the readied child is gone";
    return Ended(FMarks, seen, status, StopAt, false);
  }

  // Waits until the child is ready, then for its stop or the delay; answers
  // the mark seen (0 for none).
  char AwaitStop(int Output, int StopAt, std::chrono::microseconds Delay, int* Dots) {
    char seen = ReadUntil(Output, "rE");
    EXPECT_EQ(seen, 'r') << "the child did not get ready";
    FReadyAt = std::chrono::steady_clock::now();
    if (StopAt) return ReadUntil(Output, "!#E", Dots);
    std::this_thread::sleep_for(Delay);
    return 0;
  }

  // After the kill: what the child wrote before it died (whether it
  // finished), its status, and the time the whole work took.
  bool Ended(int Output, char Seen, int Status, int StopAt, bool Close) {
    if (!Seen) {
      char c;
      for (pollfd p{Output, POLLIN, 0}; poll(&p, 1, 0) == 1 && read(Output, &c, 1) == 1;)
        if (c == '#' || c == 'E') Seen = c;
    }
    if (Close) close(Output);
    EXPECT_NE(Seen, 'E') << "the unit of work failed in the child";
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "status " << Status;
    if (StopAt && Seen == '#')
      FTook = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - FReadyAt);
    return Seen == '#';
  }

  // The readied child: readies the work, gives up its hold on the file so
  // that the test can read the file between rounds, and says so ('p'; 'E'
  // when readying failed).
  // Then per round it forks a child that runs the work from there, told
  // where to stop, and kills and reaps that child when told ('k'), answering
  // its status. It ends when the test closes the command pipe.
  [[noreturn]] static void ServeRounds(int Command, int Reply, int Marks,
                                       const std::function<TADOConnection*()>& Prepare,
                                       const std::function<void()>& Work) {
    TADOConnection* connection = nullptr;
    try {
      connection = Prepare();
    } catch (...) {
    }
    if (!connection) {
      WriteAll(Reply, "E", 1);
      _exit(1);
    }
    // The program holds the file exclusively, and so keeps the rollback
    // journal open between its writes: the rounds' children, which share
    // this connection's open files, would write their journals into one the
    // test's check of a round removed. In the normal locking mode, which the
    // read after the switch brings in, the connection lets go of the file's
    // lock and the journal, and each round's child takes them itself.
    if (sqlite3_exec(connection->FileEngine()->Handle(), "PRAGMA locking_mode=NORMAL; SELECT count(*) FROM sqlite_master",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      WriteAll(Reply, "E", 1);
      _exit(1);
    }
    ShedFreedMemory();
    WriteAll(Reply, "p", 1);
    int stopAt = 0;
    while (ReadAll(Command, &stopAt, sizeof stopAt)) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(Command);
        close(Reply);
        char mark = '#';
        try {
          TKillPoints points(connection, Marks, stopAt);
          WriteAll(Marks, "r", 1);
          Work();
        } catch (...) {
          mark = 'E';
        }
        WriteAll(Marks, &mark, 1);
        if (mark == 'E') _exit(1);
        for (;;) pause();
      }
      char told = 0;
      const bool more = ReadAll(Command, &told, 1);
      int status = 0;
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      if (!more) break;
      WriteAll(Reply, &status, sizeof status);
    }
    _exit(0);
  }

  // Ends the readied child: closing the command pipe ends its loop.
  void EndReadied() {
    if (FReadied <= 0) return;
    close(FCommand);
    close(FReply);
    close(FMarks);
    int status = 0;
    waitpid(FReadied, &status, 0);
    FReadied = -1;
  }

  static bool WriteAll(int Fd, const void* Data, std::size_t Size) {
    return write(Fd, Data, Size) == static_cast<ssize_t>(Size);
  }
  static bool ReadAll(int Fd, void* Data, std::size_t Size) {
    auto* at = static_cast<char*>(Data);
    while (Size > 0) {
      const ssize_t n = read(Fd, at, Size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      Size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  std::chrono::microseconds FTook{0};
  std::chrono::steady_clock::time_point FReadyAt;
  pid_t FReadied = -1;  // the readied child
  int FCommand = -1, FReply = -1, FMarks = -1;
  String FFile;
  std::string FBytes;  // the file as readied
};
