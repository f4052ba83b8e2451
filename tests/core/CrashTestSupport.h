// What the crash tests share: a child program started with its output on a
// pipe, waiting for the marks it writes as it works, and a store opened on
// the database file after the child was killed.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "UDinDB.h"
#include "db/JetSql.h"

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
