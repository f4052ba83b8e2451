// A local account made for one test (no home folder, no login), removed
// when the test ends however it ends. Needs root and useradd.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct TThrowAwayAccount {
  // The name is Prefix and this process's number.
  explicit TThrowAwayAccount(const std::string& Prefix) : Name(Prefix + std::to_string(getpid() % 100000)) {
    (void)!std::system(("userdel " + Name + " >/dev/null 2>&1").c_str());
    if (std::system(("useradd -M -r -s /usr/sbin/nologin " + Name + " >/dev/null 2>&1").c_str()) != 0) return;
    if (const passwd* pw = getpwnam(Name.c_str())) {
      Uid = pw->pw_uid;
      Gid = pw->pw_gid;
    }
  }
  ~TThrowAwayAccount() { (void)!std::system(("userdel " + Name + " >/dev/null 2>&1").c_str()); }
  TThrowAwayAccount(const TThrowAwayAccount&) = delete;
  TThrowAwayAccount& operator=(const TThrowAwayAccount&) = delete;
  // Why a test that needs accounts cannot make them here; empty when it can.
  static std::string Unavailable() {
    if (geteuid() != 0) return "needs root to make throw-away accounts";
    if (std::system("command -v useradd >/dev/null 2>&1 && command -v userdel >/dev/null 2>&1") != 0)
      return "useradd/userdel are not installed";
    return {};
  }
  std::string Name;
  uid_t Uid = 0;  // 0 when the account could not be made
  gid_t Gid = 0;
};
