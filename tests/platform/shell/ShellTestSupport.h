// Shared by the shell tests: a private configuration for each test, and a
// second process started from the helper program.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../WaitLimit.h"

// Points the user's and the machine's configuration (and the lock files of
// named mutexes) at fresh folders below the test's scratch folder.
inline std::string UseScratchConfig(const std::string& name) {
  namespace fs = std::filesystem;
  std::string root = std::string(QUILLA_TEST_TMP) + "/" + name;
  fs::remove_all(root);
  fs::create_directories(root);
  setenv("QUILLA_CONFIG_HOME", (root + "/user").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root + "/machine").c_str(), 1);
  setenv("QUILLA_RUNTIME_DIR", (root + "/run").c_str(), 1);
  return root;
}

#ifdef SHELL_CHILD
// A child process running the helper program; its standard output is read
// line by line. With an account's Uid (not 0), it runs as that account.
struct ChildProcess {
  pid_t Pid = -1;
  int Out = -1;

  explicit ChildProcess(const std::vector<std::string>& args, uid_t Uid = 0, gid_t Gid = 0) {
    int fds[2];
    if (pipe(fds) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      if (Uid != 0 && (setgroups(0, nullptr) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0)) _exit(126);
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      static std::string program = SHELL_CHILD;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    Out = fds[0];
  }
  ~ChildProcess() {
    Kill();
    if (Out >= 0) close(Out);
  }
  // The next line the child writes ("" at its end).
  std::string ReadLine() {
    std::string line;
    char c;
    while (ReadableWithinLimit(Out) && read(Out, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  void Kill() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
      Pid = -1;
    }
  }
  // The exit code once the child ends within Limit; -2 (the child killed)
  // when it does not.
  int WaitWithin(std::chrono::milliseconds Limit) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    int status = 0;
    while (Pid > 0 && waitpid(Pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        Kill();
        return -2;
      }
      usleep(10000);
    }
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Wait() {
    int status = 0;
    if (Pid > 0) waitpid(Pid, &status, 0);
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};
#endif
