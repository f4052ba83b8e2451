// The start check of the working database, made as an account that is not
// root: root writes whatever the permission bits say, so only another
// account sees a database it may not write, or a folder where it may not
// make the journal a write needs beside the file (the first sale would then
// fail to save). Then the free space kept on its disk, and a damaged one
// kept beside the backup restored over it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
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
#include "db/SqliteEngine.h"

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

// A fresh installation's data folders below the scratch folder: the built
// database in DataBase/, an empty Backup/.
struct TFreshInstallation {
  fs::path Dir, Backups, Database;
};
TFreshInstallation FreshInstallation(const char* Name) {
  TFreshInstallation made;
  made.Dir = FreshFolder(Name);
  made.Backups = made.Dir / "Backup";
  made.Database = made.Dir / "DataBase/ZTHVKCDB.dat";
  fs::create_directories(made.Backups);
  fs::create_directories(made.Database.parent_path());
  fs::copy_file(kBuiltDatabase, made.Database);
  return made;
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

namespace {

// Runs Sql on the database File.
void RunSql(const fs::path& File, const std::string& Sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << Sql;
  sqlite3_close(db);
}

// The first column of the first row of Sql on the database File, as text.
std::string Answer(const fs::path& File, const std::string& Sql) {
  sqlite3* db = nullptr;
  std::string out = "<none>";
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

std::string Orders(const fs::path& File) { return Answer(File, "select count(*) from OrderInfo"); }

// An order of the number Number, settled for 10.
void AddOrder(const fs::path& File, const std::string& Number) {
  RunSql(File, "insert into OrderInfo (AreaID, OrderID, TableName6, OrderState, PaidUpM) values (1, '" + Number +
                "', 'A1', '结账', 10)");
}

// The time the machine's clock showed Days days from now.
std::time_t DaysFromNow(double Days) { return std::time(nullptr) + static_cast<std::time_t>(Days * 86400); }

std::string StampOf(std::time_t At, const char* Format) {
  std::tm local{};
  localtime_r(&At, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, Format, &local);
  return stamp;
}

// The file's time of its last write, as the machine's clock showed it.
void SetWritten(const fs::path& File, std::time_t At) {
  const timeval times[2] = {{At, 0}, {At, 0}};
  ASSERT_EQ(::utimes(File.c_str(), times), 0) << File;
}

// A backup the program makes (数据库备份) while the machine's clock shows At:
// named by it and written at it.
fs::path BackUpAt(const fs::path& Database, const fs::path& Folder, std::time_t At) {
  const fs::path target = Folder / ("ZTHVKCDB" + StampOf(At, "%Y%m%d%H%M") + ".dat");
  EXPECT_EQ(BackupDatabaseFile(nullptr, Database.string(), target.string()), "");
  SetWritten(target, At);
  return target;
}

}  // namespace

// The backup made last is the newest, whatever the machine's clock (the
// program's and the files' times) showed when each was made: a day or a
// year ahead and then put right, or behind and then put right; or set back
// a few hours, within the day, after a backup of the right time, so that the
// backup made last is named before the one made first on the same day. The
// one that holds the sale booked last is offered, listed first and kept.
TEST(BackupOrderTest, TheNewestBackupIsTheOneMadeLast) {
  // A few hours back, within today where the day has begun long enough
  // (always at least four minutes, so that the three names differ).
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int sinceMidnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const double setBack = std::max(240, std::min(3 * 3600, sinceMidnight / 2)) / 86400.0;
  struct Case {
    const char* what;
    double first;  // days from now the clock showed when the first backup was made
    double wrong;  // days the clock was off when the second backup was made
  };
  for (const Case& c : {Case{"a day ahead", -2, 1}, Case{"a year ahead", -2, 365}, Case{"a day behind", -2, -1},
                        Case{"a year behind", -2, -365}, Case{"set back within the day", 0, -setBack}}) {
    SCOPED_TRACE(c.what);
    const auto [dir, backups, database] = FreshInstallation("made-last");
    const fs::path first = BackUpAt(database, backups, DaysFromNow(c.first));
    AddOrder(database, "S1");
    fs::path last = BackUpAt(database, backups, DaysFromNow(c.wrong));
    // Ahead: the clock put right, one more sale and the backup of today.
    if (c.wrong > 0) {
      AddOrder(database, "S2");
      last = BackUpAt(database, backups, DaysFromNow(0));
    }
    // Set back: one more sale and a backup two minutes on, by the clock
    // still set back (named between the other two).
    const fs::path between = last;
    if (c.first == 0) {
      AddOrder(database, "S2");
      last = BackUpAt(database, backups, DaysFromNow(c.wrong + 120 / 86400.0));
    }
    const std::string booked = Orders(database);
    const std::vector<String> listed = BackupsNewestFirst(backups.string(), "ZTHVKCDB");
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), last.filename().string()) << testing::PrintToString(listed);
    const TRestorableBackup offered = NewestRestorableBackup(backups.string(), "ZTHVKCDB");
    EXPECT_EQ(offered.File, last.string());
    EXPECT_EQ(Orders(std::string(offered.File)), booked) << "a sale booked before the last backup is lost";
    RemoveOldBackups(backups.string(), "ZTHVKCDB");
    EXPECT_TRUE(fs::exists(last)) << "the last backup was given up";
    // Of the backups of one day the one made last is the day's.
    if (c.first == 0 && StampOf(DaysFromNow(c.first), "%Y%m%d") == StampOf(DaysFromNow(c.wrong), "%Y%m%d")) {
      EXPECT_FALSE(fs::exists(first)) << "the day kept the backup made first";
      EXPECT_FALSE(fs::exists(between)) << "the day kept a backup made before the last";
    }
  }
}

// The program's own database, held open by its engine, is read for its mark
// through the engine: opening and closing the file beside the engine would
// end the engine's lock on it (the system ends a process's locks on a file
// at the close of any of its handles to it), and another program could then
// write the database under the counter.
TEST(BackupOrderTest, ReadingTheOpenDatabasesMarkKeepsItsLock) {
  const auto [dir, backups, database] = FreshInstallation("mark-held");
  ASSERT_TRUE(SetMadeMark(database.string(), 41));
  struct stat st {};
  ASSERT_EQ(::stat(database.c_str(), &st), 0);
  // Whether this process holds a lock on the file, by the kernel's table.
  const std::string mine = " " + std::to_string(::getpid()) + " ";
  const std::string file = ":" + std::to_string(st.st_ino) + " ";
  auto held = [&] {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find(" POSIX ") != std::string::npos && line.find(mine) != std::string::npos &&
          line.find(file) != std::string::npos)
        return true;
    return false;
  };
  TSqliteDatabase engine;
  engine.Open(database.string(), true);
  ASSERT_TRUE(held());
  // As the automatic backup asks: the folders of the backups and of the
  // database, the database itself among them.
  EXPECT_EQ(MadeMark(database.string()), 41u);
  EXPECT_EQ(NextMadeMark({backups.string(), database.parent_path().string()}, database.string()), 42u);
  EXPECT_TRUE(held()) << "the engine's lock on its database went with the mark's reading";
  engine.Close();
  EXPECT_FALSE(held());
  EXPECT_EQ(MadeMark(database.string()), 41u);  // read from the file itself again
}

// The marks of the order the program made its files in are read from the
// plain files alone: a FIFO or a device at a backup's name (another
// account's, or one put in its place) is passed over without being opened
// even for a moment (its opening alone may act on it, or let go a writer
// that waits on the FIFO). Their openings are watched through inotify.
TEST(BackupOrderTest, WhatIsNoPlainFileAtABackupsNameIsNeverOpenedForItsMark) {
  const auto [dir, backups, database] = FreshInstallation("mark-unopened");
  std::vector<fs::path> planted = {backups / "ZTHVKCDB202001010000.dat"};
  ASSERT_EQ(::mkfifo(planted[0].c_str(), 0666), 0);
  // A device (the null device's numbers) where root may make one.
  const fs::path device = backups / "ZTHVKCDB202001020000.dat";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) planted.push_back(device);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const fs::path& p : planted) ASSERT_GE(::inotify_add_watch(watch, p.c_str(), IN_OPEN), 0) << p;
  // Nothing else in the folder: the next mark follows the database's own.
  EXPECT_EQ(NextMadeMark({backups.string()}, database.string()), MadeMark(database.string()) + 1);
  for (const fs::path& p : planted) EXPECT_EQ(MadeMark(p.string()), 0u) << p;
  alignas(inotify_event) char events[4096];
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "a FIFO or device at a backup's name was opened";
  ::close(watch);
}

// The databases restores kept are ranked the same way: one named and
// written while the clock was a year ahead takes none of the seven latest
// days, and the databases kept by the real restores of the week all stay.
TEST(BackupOrderTest, AKeptDatabaseNamedAheadTakesNoDayOfTheWeek) {
  const fs::path dir = FreshFolder("kept-ahead");
  std::vector<fs::path> week;
  for (int d = 0; d < 7; ++d) {
    const std::time_t at = DaysFromNow(-d - 0.01);
    week.push_back(dir / ("ZTHVKCDB.恢复前-" + StampOf(at, "%Y%m%d%H%M%S") + ".dat"));
    std::ofstream(week.back()) << "kept";
    SetWritten(week.back(), at);
  }
  const std::time_t ahead = DaysFromNow(365);
  const fs::path named = dir / ("ZTHVKCDB.恢复前-" + StampOf(ahead, "%Y%m%d%H%M%S") + ".dat");
  std::ofstream(named) << "kept ahead";
  SetWritten(named, ahead);
  EXPECT_EQ(RemoveOldKeptDatabases(dir.string(), "ZTHVKCDB"), std::vector<String>{});
  for (const fs::path& kept : week) EXPECT_TRUE(fs::exists(kept)) << kept;
  EXPECT_TRUE(fs::exists(named));
}

// A restore over the databases earlier restores kept: the working
// database it keeps is marked as made after every one of them, so that it
// is the newest kept, listed first, though two kept earlier today stand
// beside it under a clock that was half an hour ahead (one named after it,
// and one named before it whose mark comes after that one's); it holds the
// sale booked before the restore; and the retention keeps it, giving up the
// database of the eighth latest day.
TEST(BackupOrderTest, ARestoreOverOlderKeptDatabasesKeepsTheWorkingOneAsTheNewest) {
  const fs::path dir = FreshFolder("restore-over-kept"), data = dir / "DataBase", database = data / "ZTHVKCDB.dat",
                 backup = dir / "Backup/ZTHVKCDB202001010000.dat";
  fs::create_directories(data);
  fs::create_directories(backup.parent_path());
  fs::copy_file(kBuiltDatabase, database);
  fs::copy_file(kBuiltDatabase, backup);
  AddOrder(database, "W1");
  auto keptAt = [&](std::time_t At, std::uint32_t Mark) {
    const fs::path kept = data / ("ZTHVKCDB.恢复前-" + StampOf(At, "%Y%m%d%H%M%S") + ".dat");
    fs::copy_file(kBuiltDatabase, kept);
    if (Mark != 0) EXPECT_TRUE(SetMadeMark(kept.string(), Mark));
    SetWritten(kept, At);
    return kept;
  };
  const fs::path ahead = keptAt(DaysFromNow(30 / 1440.0), 1), before = keptAt(DaysFromNow(-10 / 1440.0), 2);
  std::vector<fs::path> week;
  for (int d = 1; d <= 7; ++d) week.push_back(keptAt(DaysFromNow(-d - 0.5), 0));
  String kept;
  const TDatabaseReplacement done = RestoreDatabaseFile(nullptr, backup.string(), database.string(), kept);
  ASSERT_EQ(done.Refusal + done.Failure, "");
  ASSERT_FALSE(kept.empty());
  EXPECT_GT(MadeMark(kept), 2u);
  EXPECT_EQ(Answer(kept, "select count(*) from OrderInfo where OrderID = 'W1'"), "1");
  const std::vector<String> listed = KeptDatabasesNewestFirst(data.string(), "ZTHVKCDB");
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), ExtractFileName(kept)) << testing::PrintToString(listed);
  EXPECT_TRUE(fs::exists(std::string(kept)));
  EXPECT_TRUE(fs::exists(ahead));
  EXPECT_TRUE(fs::exists(before));
  EXPECT_FALSE(fs::exists(week.back())) << "the eighth latest day kept";
}

// A restore killed at each of its steps leaves either the restore done,
// with the database it kept (the one before, under a name of its own), or
// nothing changed and no second name, once the next start has looked.
TEST(RestoreKillTest, LeavesTheRestoreDoneOrNothingChanged) {
  struct Case {
    const char* stage;  // killed there; "" for a restore that ends
    bool done;
  };
  for (const Case& c : {Case{"kept", false}, Case{"copied", false}, Case{"held", false}, Case{"replaced", true},
                        Case{"", true}}) {
    SCOPED_TRACE(c.stage);
    const fs::path dir = FreshFolder("restore-killed"), database = dir / "DataBase/ZTHVKCDB.dat",
                   backup = dir / "Backup/ZTHVKCDB202612010900.dat";
    fs::create_directories(database.parent_path());
    fs::create_directories(backup.parent_path());
    fs::copy_file(kBuiltDatabase, backup);
    fs::copy_file(kBuiltDatabase, database);
    AddOrder(database, "S1");
    const std::string before = Orders(database), backedUp = Orders(backup);
    ASSERT_NE(before, backedUp);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RestoreStageHook = [stage = String(c.stage)](const String& At) {
        if (At == stage) ::kill(::getpid(), SIGKILL);
      };
      String kept;
      const TDatabaseReplacement done = RestoreDatabaseFile(nullptr, backup.string(), database.string(), kept);
      ::_exit(done.Failure.empty() && done.Refusal.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(WaitChildWithinLimit(child, &status));
    EXPECT_EQ(WIFSIGNALED(status), c.stage[0] != 0);
    // The next start.
    RemoveStaleCopies(database.parent_path().string());
    RemoveUnfinishedRestoreNames(database.string());
    std::vector<fs::path> beside;
    for (const auto& e : fs::directory_iterator(database.parent_path()))
      if (e.path() != database) beside.push_back(e.path());
    if (c.done) {
      EXPECT_EQ(Orders(database), backedUp);
      ASSERT_EQ(beside.size(), 1u) << testing::PrintToString(beside);
      EXPECT_EQ(beside[0].filename().string().rfind("ZTHVKCDB.恢复前-", 0), 0u) << beside[0];
      EXPECT_EQ(Orders(beside[0]), before) << "the database before the restore is kept";
    } else {
      EXPECT_EQ(Orders(database), before);
      EXPECT_TRUE(beside.empty()) << testing::PrintToString(beside);
    }
  }
}

namespace {

// The initial database: its tables empty, each table and index one page.
const fs::path kInitialDatabase = fs::path(CORE_STAGE_DIR) / "Backup/InitDB.dat";

// Changes the last character of Text where it stands in the page of the
// table or index Name (a torn write of that page alone): to Changed.
void TearIn(const fs::path& File, const std::string& Name, const std::string& Text, char Changed) {
  const long pageSize = std::stol(Answer(File, "PRAGMA page_size"));
  const long root = std::stol(Answer(File, "select rootpage from sqlite_master where name = '" + Name + "'"));
  std::fstream file(File, std::ios::in | std::ios::out | std::ios::binary);
  std::string page(static_cast<size_t>(pageSize), '\0');
  file.seekg((root - 1) * pageSize);
  file.read(page.data(), pageSize);
  const size_t at = page.find(Text);
  ASSERT_NE(at, std::string::npos) << Text << " not in " << Name;
  file.seekp((root - 1) * pageSize + static_cast<long>(at + Text.size() - 1));
  file.put(Changed);
  ASSERT_TRUE(file.good());
}

}  // namespace

// A digit of a card number or of an order number changed, in its table's
// row or in an index's entry for it (as a torn write leaves it). An index
// is rebuilt, and the backup made, only when the damage is known to be the
// index's: its entry contradicted by the other index of the same column.
// A row the other index confirms is damaged, and the single index of the
// card number cannot tell: nothing is rebuilt (the damage would be made
// permanent), the backup is not made, and the damage is said in Chinese.
TEST(FullCheckTest, RebuildsAnIndexOnlyWhereTheDamageIsKnownToBeTheIndexs) {
  struct Case {
    const char* what;
    std::string page;  // where the digit changed
    std::string number;
    bool mended;
    std::string said;
  };
  for (const Case& c :
       {Case{"an order number in its row", "OrderInfo", "Q20261216000123", false, "这一行的数据已损坏"},
        Case{"an order number in its index", "OrderInfoOrderID", "Q20261216000123", true, ""},
        Case{"a card number in its row", "MemberInfo", "13800003", false, "无法判断是数据还是索引损坏"}}) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshFolder("full-check"), database = dir / "DataBase/ZTHVKCDB.dat",
                   target = dir / "Backup/ZTHVKCDB202612160900.dat";
    fs::create_directories(database.parent_path());
    fs::copy_file(kInitialDatabase, database);
    AddOrder(database, "Q20261216000123");
    RunSql(database, "insert into MemberInfo (MemberCode, MemberName) values ('13800003', '张三'), ('13800004', '李四')");
    TearIn(database, c.page, c.number, '4');
    ASSERT_NE(Answer(database, "PRAGMA integrity_check"), "ok");
    TCopyDamage damage;
    const String failure = BackupDatabaseFile(nullptr, database.string(), target.string(), &damage);
    EXPECT_EQ(failure.empty(), c.mended) << failure;
    EXPECT_EQ(fs::exists(target), c.mended);
    EXPECT_EQ(damage.MendedIndexes.empty(), !c.mended);
    if (c.mended) {
      EXPECT_EQ(Answer(target, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(Answer(target, "select count(*) from OrderInfo where OrderID = '" + c.number + "'"), "1");
    } else {
      EXPECT_NE(failure.find(c.said), String::npos) << failure;
      EXPECT_EQ(failure.find("missing from index"), String::npos) << "said in the engine's English: " << failure;
    }
  }
}
