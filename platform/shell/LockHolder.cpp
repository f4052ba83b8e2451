/*
 * Turns a lock on a file into a phrase naming the processes behind it. Both LockHolderText forms
 * stat the file, pass its device and inode to FileLockHolders and join one ProcessDescription for
 * each pid found. A failed stat and an empty list give the same general phrase, so the caller gets
 * some text either way.
 */
#include "shell/LockHolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

std::vector<pid_t> FileLockHolders(dev_t Device, ino_t Inode) {
  std::vector<pid_t> pids;
  // Lines as "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's
  // line carries "->" before its kind.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream in(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    in >> number >> kind;
    if (kind == "->") in >> kind;
    if (!(in >> mode >> access >> pid >> file) || pid <= 0 || pid == getpid()) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // Device numbers are read as hex and the inode as decimal: 08:01:5678 gives major 8, minor 1,
    // inode 5678.
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (inode != Inode || makedev(major, minor) != Device) continue;
    // A process with several locks on the file has several lines but is named once.
    if (std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(static_cast<pid_t>(pid));
  }
  return pids;
}

String ProcessDescription(pid_t Pid) {
  const std::string folder = "/proc/" + std::to_string(Pid);
  std::string program;
  // Stays empty when the process has ended meanwhile; the text then leaves the name out.
  std::ifstream(folder + "/comm") >> program;
  struct stat st{};
  String account;
  if (::stat(folder.c_str(), &st) == 0) {
    const passwd* pw = getpwuid(st.st_uid);
    // A user id without an account entry is shown as its number.
    account = pw ? String(pw->pw_name) : std::to_string(st.st_uid);
  }
  String text = "进程 " + std::to_string(Pid);
  if (!program.empty() || !account.empty()) {
    text += "（" + program;
    if (!account.empty()) text += (program.empty() ? "" : "，") + String("用户 ") + account;
    text += "）";
  }
  return text;
}

namespace {

String Described(const std::vector<pid_t>& Pids) {
  if (Pids.empty()) return "另一个进程";
  String text;
  for (pid_t pid : Pids) text += (text.empty() ? "" : "、") + ProcessDescription(pid);
  return text;
}

}  // namespace

String LockHolderText(int Fd) {
  struct stat st{};
  if (fstat(Fd, &st) != 0) return Described({});
  return Described(FileLockHolders(st.st_dev, st.st_ino));
}

String LockHolderText(const String& Path) {
  struct stat st{};
  if (::stat(Path.c_str(), &st) != 0) return Described({});
  return Described(FileLockHolders(st.st_dev, st.st_ino));
}
