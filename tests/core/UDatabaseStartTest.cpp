// The start check of the working database, made as an account that is not
// root: root writes whatever the permission bits say, so only another
// account sees a database it may not write, or a folder where it may not
// make the journal a write needs beside the file (the first sale would then
// fail to save). Then the free space kept on its disk, and a damaged one
// kept beside the backup restored over it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ThrowAwayAccount.h"
#include "../WaitLimit.h"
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
  while (ReadableWithinLimit(out[0]) && (n = ::read(out[0], buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (!WaitChildWithinLimit(child, &status)) return "<the check as the account did not end>";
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

namespace {

// A folder of its own below the scratch folder, made empty.
fs::path FreshFolder(const char* Name) {
  const fs::path dir = fs::path(QUILLA_TEST_TMP) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Contents(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The free space kept for a database above the 1 GB floor is three times
// its size: a database of 600 MB (a sparse file, of no room on the disk)
// wants 1,800 MB free, told with its figures; with them free nothing is said.
TEST(LowDiskTest, ADatabaseAboveTheFloorWantsThreeTimesItsSizeFree) {
  const fs::path file = FreshFolder("low-disk") / "ZTHVKCDB.dat";
  std::ofstream(file).close();
  fs::resize_file(file, 600ULL << 20);
  const auto saved = FreeSpaceQuery;
  static unsigned long long free;
  FreeSpaceQuery = [](const String&, unsigned long long& Free) {
    Free = free;
    return true;
  };
  const unsigned long long margin = 3 * (600ULL << 20);  // 1,800 MB
  EXPECT_EQ(FreeSpaceMargin(file.string()), margin);
  const struct {
    unsigned long long free;
    bool told;
  } cases[] = {
      {(1ULL << 30) + (1ULL << 20), true},  // above the floor, below three times the database
      {margin - 1, true},
      {margin, false},
      {margin + (100ULL << 20), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free);
    free = c.free;
    const String warning = LowDiskWarning(file.string());
    EXPECT_EQ(warning.empty(), !c.told) << warning;
    if (c.told) {
      EXPECT_NE(warning.find("只剩 " + std::to_string(c.free >> 20) + " MB"), String::npos) << warning;
      EXPECT_NE(warning.find("应至少保留 1800 MB"), String::npos) << warning;
    }
  }
  FreeSpaceQuery = saved;
}

// A damaged database restored from a backup is kept beside under a name
// that no file holds: the names it would take in the coming seconds, with
// and without a number after them, are held by other files, which stay as
// they were; the damaged bytes are found under the name it answers, and the
// backup's at the working name.
TEST(DamagedDatabaseTest, IsKeptUnderANameNoFileHolds) {
  const fs::path dir = FreshFolder("damaged-kept");
  const fs::path target = dir / "ZTHVKCDB.dat", backup = dir / "backup.dat";
  fs::copy_file(kBuiltDatabase, backup);
  const std::string damaged = "SQLite format 3" + std::string(4000, '\x5a');
  std::ofstream(target, std::ios::binary) << damaged;
  const std::string other = "another file at this name";
  std::vector<fs::path> taken;
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 10; ++s) {
    const std::time_t at = now + s;
    std::tm local{};
    localtime_r(&at, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    for (const char* more : {"", "-1"}) {
      taken.push_back(dir / ("ZTHVKCDB.dat.损坏-" + std::string(stamp) + more));
      std::ofstream(taken.back(), std::ios::binary) << other;
    }
  }
  String kept;
  const TDatabaseReplacement result = RestoreOverDamaged(backup.string(), target.string(), kept);
  EXPECT_EQ(result.Refusal, "");
  EXPECT_EQ(result.Failure, "");
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(std::find(taken.begin(), taken.end(), fs::path(std::string(kept))), taken.end()) << kept;
  EXPECT_EQ(Contents(std::string(kept)), damaged) << "the damaged file is kept as it was";
  for (const fs::path& t : taken) EXPECT_EQ(Contents(t), other) << t;
  EXPECT_EQ(Contents(target), Contents(backup)) << "the backup is the working database";
}
