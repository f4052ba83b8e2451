#include "shell/Mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "../../ThrowAwayAccount.h"
#include "ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;


class MutexTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScratchConfig(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
};

const char* const kName = "ZeltoQuilla软件";

TEST_F(MutexTest, ASecondProcessSeesTheMutexUntilTheFirstIsKilled) {
  ChildProcess first({"mutex", kName});
  ASSERT_EQ(first.ReadLine(), "created");

  SetLastError(12345);
  HANDLE h = CreateMutex(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CloseHandle(h));
  {
    ChildProcess second({"mutex", kName});
    EXPECT_EQ(second.ReadLine(), "exists");
  }

  first.Kill();  // SIGKILL: the process cannot clean up
  h = CreateMutex(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Now this process holds it, and another one sees that.
  ChildProcess third({"mutex", kName});
  EXPECT_EQ(third.ReadLine(), "exists");
  third.Kill();
  CloseHandle(h);
}

TEST_F(MutexTest, NamesAreKeptApartAndReleasedOnClose) {
  HANDLE a = CreateMutex(nullptr, FALSE, "Global\\one/two");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateMutex(nullptr, FALSE, "Global\\one_two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE again = CreateMutex(nullptr, FALSE, "Global\\one/two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  CloseHandle(a);
  HANDLE after = CreateMutex(nullptr, FALSE, "Global\\one/two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(after);
  CloseHandle(b);
  EXPECT_FALSE(CloseHandle(b));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MutexTest, OnlyTheOwnerReleases) {
  HANDLE notOwned = CreateMutex(nullptr, FALSE, "release-a");
  EXPECT_FALSE(ReleaseMutex(notOwned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  HANDLE owned = CreateMutex(nullptr, TRUE, "release-b");
  EXPECT_TRUE(ReleaseMutex(owned));
  EXPECT_FALSE(ReleaseMutex(owned));
  HANDLE unnamed = CreateMutex(nullptr, TRUE, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseMutex(unnamed));
  for (HANDLE h : {notOwned, owned, unnamed}) CloseHandle(h);
}

// The account's lock files are never made where another account chose: in a
// folder of the shared temporary folder that account made first, through a
// link it put there, or in a runtime folder that is not the account's own.
// A start of the account still holds the lock and a second one sees it.
TEST_F(MutexTest, NoFolderOrLinkOfAnotherAccountIsUsed) {
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount cashier("qb94c"), other("qb94o");
  ASSERT_NE(cashier.Uid, 0u) << "useradd failed";
  ASSERT_NE(other.Uid, 0u) << "useradd failed";
  const std::string root = UseScratchConfig("NoFolderOrLinkOfAnotherAccountIsUsed");
  unsetenv("QUILLA_RUNTIME_DIR");
  unsetenv("XDG_RUNTIME_DIR");
  const std::string shared = "/tmp/quilla-" + std::to_string(cashier.Uid);
  // The shared folder's names of this account, gone however the test ends.
  struct TRemoveShared {
    std::string Base;
    void Now() const {
      std::error_code ec;
      fs::remove_all(Base, ec);
      for (int i = 1; i < 16; ++i) fs::remove_all(Base + "-" + std::to_string(i), ec);
    }
    ~TRemoveShared() { Now(); }
  } removeShared{shared};
  removeShared.Now();
  // A folder the cashier may write to: where a link would have the lock
  // file made.
  const std::string target = root + "/cashier";
  fs::create_directories(target);
  ASSERT_EQ(chown(target.c_str(), cashier.Uid, cashier.Gid), 0);
  ASSERT_EQ(chmod(target.c_str(), 0700), 0);
  const std::string xdg = root + "/xdg";
  const char* const name = "qb94-lock";  // its lock file: qb94-lock.lock
  struct TCase {
    const char* Name;
    std::function<void()> Plant;
    bool Runtime;  // XDG_RUNTIME_DIR names the planted folder
  };
  const TCase cases[] = {
      {"another account's folder with a link in it",
       [&] {
         ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
         ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
         ASSERT_EQ(chown(shared.c_str(), other.Uid, other.Gid), 0);
         const std::string link = shared + "/qb94-lock.lock";
         ASSERT_EQ(symlink((target + "/made").c_str(), link.c_str()), 0);
         ASSERT_EQ(lchown(link.c_str(), other.Uid, other.Gid), 0);
       },
       false},
      {"a link to a folder of the account",
       [&] {
         ASSERT_EQ(symlink(target.c_str(), shared.c_str()), 0);
         ASSERT_EQ(lchown(shared.c_str(), other.Uid, other.Gid), 0);
       },
       false},
      {"a runtime folder of another account open to all",
       [&] {
         fs::create_directories(xdg);
         ASSERT_EQ(chmod(xdg.c_str(), 0777), 0);
         ASSERT_EQ(chown(xdg.c_str(), other.Uid, other.Gid), 0);
       },
       true},
      {"another account's folder closed to the account",
       [&] {
         ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
         ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
         ASSERT_EQ(chown(shared.c_str(), other.Uid, other.Gid), 0);
       },
       false},
      {"a folder of the account open to all, with another account's link in it",
       [&] {
         ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
         ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
         ASSERT_EQ(chown(shared.c_str(), cashier.Uid, cashier.Gid), 0);
         const std::string link = shared + "/qb94-lock.lock";
         ASSERT_EQ(symlink((target + "/made").c_str(), link.c_str()), 0);
         ASSERT_EQ(lchown(link.c_str(), other.Uid, other.Gid), 0);
       },
       false},
      {"a runtime folder of the account open to all",
       [&] {
         fs::create_directories(xdg);
         ASSERT_EQ(chmod(xdg.c_str(), 0777), 0);
         ASSERT_EQ(chown(xdg.c_str(), cashier.Uid, cashier.Gid), 0);
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Plant();
    if (c.Runtime) setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    {
      ChildProcess first({"mutex", name}, cashier.Uid, cashier.Gid);
      ASSERT_EQ(first.ReadLine(), "created");
      ChildProcess second({"mutex", name}, cashier.Uid, cashier.Gid);
      EXPECT_EQ(second.ReadLine(), "exists") << "the lock is taken in the same folder at every start";
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(fs::is_empty(target)) << "a file was made through the link";
    if (c.Runtime) {
      EXPECT_TRUE(fs::is_empty(xdg)) << "a folder was made in the runtime folder of another account";
    }
    removeShared.Now();
  }
}

// Another account has taken every name the shared temporary folder offers
// the account (/tmp/quilla-<uid> and the fifteen after it) before the
// account's first start, which runs without a session (no runtime folder):
// the lock is still held, in a folder of the account's home that no other
// account can take, and a second start sees it.
TEST_F(MutexTest, EveryNameInTheSharedFolderTakenTheLockIsStillHeld) {
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string root = UseScratchConfig("EveryNameInTheSharedFolderTakenTheLockIsStillHeld");
  TThrowAwayAccount cashier("qb110c", root + "/cashier"), other("qb110o");
  ASSERT_TRUE(cashier.Made) << "useradd failed";
  ASSERT_NE(other.Uid, 0u) << "useradd failed";
  const std::string base = "/tmp/quilla-" + std::to_string(cashier.Uid);
  struct TRemoveShared {
    std::string Base;
    ~TRemoveShared() {
      std::error_code ec;
      fs::remove_all(Base, ec);
      for (int i = 1; i < 16; ++i) fs::remove_all(Base + "-" + std::to_string(i), ec);
    }
  } removeShared{base};
  for (int i = 0; i < 16; ++i) {
    const std::string name = i ? base + "-" + std::to_string(i) : base;
    fs::remove_all(name);
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chown(name.c_str(), other.Uid, other.Gid), 0);
  }
  struct TEnv {
    std::string Home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ~TEnv() { setenv("HOME", Home.c_str(), 1); }
  } env;
  unsetenv("QUILLA_RUNTIME_DIR");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", cashier.Home.c_str(), 1);
  const char* const name = "qb110-lock";
  ChildProcess first({"mutex", name}, cashier.Uid, cashier.Gid);
  ASSERT_EQ(first.ReadLine(), "created");
  ChildProcess second({"mutex", name}, cashier.Uid, cashier.Gid);
  EXPECT_EQ(second.ReadLine(), "exists");
  struct stat st{};
  ASSERT_EQ(lstat((cashier.Home + "/.quilla-run/qb110-lock.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, cashier.Uid);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(fs::is_empty(i ? base + "-" + std::to_string(i) : base));
}

// Started by root: another account's runtime folder is not used, and in a
// folder of its own neither a link nor another account's file at the lock
// file's name is taken for the lock (the start is refused instead).
TEST_F(MutexTest, StartedByRootNoFolderOrFileOfAnotherIsUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t kOther = 4244;
  const std::string root = UseScratchConfig("StartedByRootNoFolderOrFileOfAnotherIsUsed");
  const std::string name = "qb94-root-" + std::to_string(getpid()), lock = name + ".lock";
  struct TEnv {
    ~TEnv() {
      unsetenv("QUILLA_RUNTIME_DIR");
      unsetenv("XDG_RUNTIME_DIR");
    }
  } env;
  // Another account's runtime folder (as sudo may leave it set).
  const std::string xdg = root + "/xdg";
  fs::create_directories(xdg);
  ASSERT_EQ(chown(xdg.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chmod(xdg.c_str(), 0700), 0);
  unsetenv("QUILLA_RUNTIME_DIR");
  setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
  HANDLE h = CreateMutex(nullptr, FALSE, name.c_str());
  ASSERT_NE(h, nullptr);
  CloseHandle(h);
  unlink(("/tmp/quilla-0/" + lock).c_str());
  EXPECT_TRUE(fs::is_empty(xdg)) << "a folder was made in another account's runtime folder";
  unsetenv("XDG_RUNTIME_DIR");

  const std::string own = root + "/own", target = root + "/target";
  fs::create_directories(own);
  fs::create_directories(target);
  ASSERT_EQ(chmod(own.c_str(), 0700), 0);
  setenv("QUILLA_RUNTIME_DIR", own.c_str(), 1);
  ASSERT_EQ(symlink((target + "/made").c_str(), (own + "/" + lock).c_str()), 0);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, name.c_str()), nullptr) << "a link was taken for the lock";
  EXPECT_TRUE(fs::is_empty(target)) << "a file was made through the link";
  ASSERT_EQ(unlink((own + "/" + lock).c_str()), 0);
  std::ofstream(own + "/" + lock) << "";
  ASSERT_EQ(chown((own + "/" + lock).c_str(), kOther, kOther), 0);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, name.c_str()), nullptr) << "another account's file was taken for the lock";
}

}  // namespace
