// The start check of the working database, made as an account that is not
// root: root writes whatever the permission bits say, so only another
// account sees a database it may not write, or a folder where it may not
// make the journal a write needs beside the file (the first sale would then
// fail to save).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../ThrowAwayAccount.h"
#include "UDatabaseFile.h"

namespace fs = std::filesystem;

namespace {

// The program's database as the build makes it.
const fs::path kBuiltDatabase = fs::path(CORE_STAGE_DIR) / "DataBase/ZTHVKCDB.dat";

// DatabaseStartProblem(File) as the account: run in a child process that
// has become it.
std::string StartProblemAs(const TThrowAwayAccount& User, const std::string& File) {
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (::setgid(User.Gid) != 0 || ::setuid(User.Uid) != 0) ::_exit(2);
    const String problem = DatabaseStartProblem(File);
    (void)!::write(out[1], problem.data(), problem.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<the check did not run as the account>";
  return text;
}

}  // namespace

TEST(DatabaseStartTest, AnotherAccountNeedsTheFileAndItsFolderWritable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a throw-away account";
  if (std::system("command -v useradd >/dev/null 2>&1 && command -v userdel >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "useradd/userdel are not installed";
  TThrowAwayAccount user("qdbchk");
  ASSERT_TRUE(user.Made) << "useradd failed";
  char base[] = "/tmp/quilla-dbstart-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const fs::path folder = fs::path(base) / "DataBase";
  fs::create_directories(folder);
  ::chmod(base, 0755);
  const std::string file = (folder / "ZTHVKCDB.dat").string();
  fs::copy_file(kBuiltDatabase, file);
  struct Case {
    mode_t File, Folder;
    bool Problem;
  } cases[] = {
      {0666, 0777, false},
      {0666, 0755, true},  // the file, but no journal beside it
      {0644, 0777, true},  // not the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.File) + " in " + std::to_string(c.Folder));
    ::chmod(file.c_str(), c.File);
    ::chmod(folder.c_str(), c.Folder);
    const std::string problem = StartProblemAs(user, file);
    if (c.Problem)
      EXPECT_NE(problem.find("不能写入数据库文件"), std::string::npos) << problem;
    else
      EXPECT_EQ(problem, "");
  }
  // As root, every case passes: what the account sees is the check's own.
  EXPECT_EQ(DatabaseStartProblem(file), "");
  fs::remove_all(base);
}

// The account's own database without its write right (copied back from a
// read-only medium), or its own database folder made read-only: the start
// says that the file or the folder is read-only and how to make it
// writable, not to start as another user. A file of another account is
// still told as that account's.
TEST(DatabaseStartTest, TheAccountsOwnReadOnlyDatabaseIsToldAsReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a throw-away account";
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount user("qdbro");
  ASSERT_TRUE(user.Made) << "useradd failed";
  char base[] = "/tmp/quilla-dbro-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  ::chmod(base, 0755);
  const fs::path folder = fs::path(base) / "DataBase";
  fs::create_directories(folder);
  const std::string file = (folder / "ZTHVKCDB.dat").string();
  fs::copy_file(kBuiltDatabase, file);
  ASSERT_EQ(::chown(folder.c_str(), user.Uid, user.Gid), 0);
  struct Case {
    const char* What;
    mode_t File, Folder;
    bool Accounts;  // the file is the account's
    std::vector<std::string> Says;
  } cases[] = {
      {"its file read-only", 0400, 0700, true, {"数据库文件是只读的", file, "chmod 600 \"" + file + "\""}},
      {"its folder read-only", 0600, 0500, true,
       {"数据库所在的文件夹是只读的", folder.string(), "chmod 700 \"" + folder.string() + "\""}},
      {"root's file", 0644, 0777, false, {"不能写入数据库文件", "（数据库属于用户root）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(::chown(file.c_str(), c.Accounts ? user.Uid : 0, c.Accounts ? user.Gid : 0), 0);
    ::chmod(file.c_str(), c.File);
    ::chmod(folder.c_str(), c.Folder);
    const std::string problem = StartProblemAs(user, file);
    for (const std::string& part : c.Says) EXPECT_NE(problem.find(part), std::string::npos) << part << "\n" << problem;
    if (c.Accounts) EXPECT_EQ(problem.find("请用安装时指定的用户运行本软件"), std::string::npos) << problem;
  }
  fs::remove_all(base);
}
