// A local account made for one test (no login), removed when the test ends
// however it ends. Needs root and useradd.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

struct TThrowAwayAccount {
  // The name is Prefix and this process's number. Without Home, a system
  // account with no home folder; with it, an ordinary account (a cashier's)
  // whose home is the folder Home, made with a Desktop folder in it, both
  // the account's, and removed with the account.
  explicit TThrowAwayAccount(const std::string& Prefix, const std::string& Home = {})
      : Name(Prefix + std::to_string(getpid() % 100000)), Home(WithoutSlash(Home)) {
    (void)!std::system(("userdel " + Name + " >/dev/null 2>&1").c_str());
    const std::string how = this->Home.empty() ? "-r" : "-d '" + this->Home + "'";
    if (std::system(("useradd -M " + how + " -s /usr/sbin/nologin " + Name + " >/dev/null 2>&1").c_str()) != 0)
      return;
    const passwd* pw = getpwnam(Name.c_str());
    if (!pw) return;
    Uid = pw->pw_uid;
    Gid = pw->pw_gid;
    Made = true;
    if (this->Home.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(this->Home + "/Desktop", ec);
    Made = !ec && chown(this->Home.c_str(), Uid, Gid) == 0 && chown((this->Home + "/Desktop").c_str(), Uid, Gid) == 0 &&
           chmod(this->Home.c_str(), 0755) == 0;
  }
  ~TThrowAwayAccount() {
    (void)!std::system(("userdel " + Name + " >/dev/null 2>&1").c_str());
    std::error_code ec;
    if (!Home.empty()) std::filesystem::remove_all(Home, ec);
  }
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
  std::string Home;  // without a trailing separator; empty for none
  uid_t Uid = 0;     // 0 when the account could not be made
  gid_t Gid = 0;
  bool Made = false;  // the account, and its home when asked for, are there

 private:
  static std::string WithoutSlash(std::string Path) {
    while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
    return Path;
  }
};
