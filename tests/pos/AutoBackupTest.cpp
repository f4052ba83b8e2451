// The day's automatic backup: made after the login window and while the
// counter goes on, counted only when its copy passes the check, the old
// backups given up by the rule the README states (and logged), the disk
// filling up told to the manager, and nothing written through a file put
// at the copy's temporary name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "../WaitLimit.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UBaseForm.h"
#include "UDatabaseFile.h"
#include "UKCGLMDMainForm.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string FileBytes(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ino_t Inode(const String& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Holds the backup's checking thread at a stage until released (or the
// wait limit passes).
class THeldStage {
 public:
  explicit THeldStage(const char* Stage) {
    TBackgroundBackup::StageHook = [this, stage = String(Stage)](const String& At) {
      if (At != stage) return;
      std::unique_lock l(FLock);
      FReached = true;
      FChanged.notify_all();
      FChanged.wait_for(l, kWaitLimit, [this] { return FReleased; });
    };
  }
  ~THeldStage() {
    Release();
    TBackgroundBackup::StageHook = nullptr;
  }
  void Release() {
    std::lock_guard l(FLock);
    FReleased = true;
    FChanged.notify_all();
  }
  bool Reached() {
    std::lock_guard l(FLock);
    return FReached;
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FReached = false, FReleased = false;
};

}  // namespace

class AutoBackupTest : public PosTest {
 protected:
  void TearDown() override {
    script.Detach();
    delete Main;
    Main = nullptr;
    Pump();
    FreeSpaceQuery = FSavedQuery;
    TBackgroundBackup::StageHook = nullptr;
    PosTest::TearDown();
  }
  void BackupDue() {
    Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 1, UpBackupTime = " +
         SqlQuoted(FormatDateTime("yyyy-mm-dd", Date() - 2)));
    Db->LoadSysConfigure();
  }
  void Start(std::vector<std::function<void()>> login = {}) {
    Main = new TKCGLMDMainForm(nullptr);
    if (login.empty()) login = {[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }};
    script.Set(std::move(login));
    script.Attach();
    Main->Show();
    Pump();
    script.Detach();
  }
  bool BackupDone() {
    return PumpUntil([this] { return !Main->AutoBackupRunning(); });
  }
  String BackupFolder() { return Folder + "Backup/"; }
  std::set<String> Names() {
    std::set<String> out;
    for (const auto& e : fs::directory_iterator(std::string(BackupFolder()))) out.insert(e.path().filename().string());
    return out;
  }
  // The files of the backup folder that were not there before.
  std::vector<String> NewNames(const std::set<String>& Before) {
    std::vector<String> out;
    for (const String& n : Names())
      if (!Before.count(n)) out.push_back(n);
    return out;
  }
  // The error log, read from its GBK.
  String ErrorLog() {
    const String file = Folder + "EventLog/Error.txt";
    if (!FileExists(file)) return String();
    TStringList lines;
    lines.LoadFromFile(file, TEncoding::GBK);
    return lines.Text();
  }
  int OrdersIn(const String& File) {
    TSqliteDatabase db;
    db.Open(File, false);
    auto q = db.Prepare("select count(*) from OrderInfo");
    const int n = q->Step() ? q->ColumnInt(0) : -1;
    q.reset();
    db.Close();
    return n;
  }
  void Plant(const String& Name) { std::ofstream(std::string(BackupFolder() + Name)) << "placed by hand"; }

  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
  decltype(FreeSpaceQuery) FSavedQuery = FreeSpaceQuery;
};

// The login window comes first and the cashier types while the copy is
// checked; the backup takes its name only once the check has passed, and
// then the time of the last backup is today's.
TEST_F(AutoBackupTest, LoginComesFirstAndTheCounterAnswersWhileTheCopyIsChecked) {
  BackupDue();
  const std::set<String> before = Names();
  THeldStage held("copied");
  Start();
  ASSERT_TRUE(Main->Visible());
  EXPECT_EQ(Main->UIf().EMPID, "Admin") << "the login was answered";
  EXPECT_TRUE(Main->AutoBackupRunning()) << "the backup was made before the login";
  ASSERT_TRUE(PumpUntil([&] { return held.Reached(); }));
  // Keys answered meanwhile: the quick-input box takes what is typed.
  Press(VK_F1);
  Type("ABC");
  Pump();
  EXPECT_EQ(Main->etQuickInputBase->Text(), "ABC");
  for (const String& n : NewNames(before))
    EXPECT_NE(n.find(".tmp-"), String::npos) << "a backup name before the check: " << n;
  held.Release();
  ASSERT_TRUE(BackupDone());
  const std::vector<String> made = NewNames(before);
  ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made);
  EXPECT_EQ(made[0].rfind("ZTHVKCDB", 0), 0u);
  EXPECT_EQ(made[0].size(), String("ZTHVKCDB202612151530.dat").size());
  EXPECT_EQ(CheckDatabaseFile(BackupFolder() + made[0]), "");
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date()));
}

// What the program writes while its database is being copied is in the
// copy: it is the database as it stands when the copy ends, not a mixture.
TEST_F(AutoBackupTest, WritesMadeDuringTheCopyAreInTheBackup) {
  // The demo database has some 190 pages: the copy takes several slices.
  NewOneLineOrder(TableCashier, Currency(12), Now() - 1);
  const int orders = Count("OrderInfo");
  const String target = BackupFolder() + "ZTHVKCDB209901010000.dat";
  {
    TBackgroundBackup backup(Db->ADOMainC, target);
    ASSERT_FALSE(backup.Step(0)) << backup.Failure();
    NewOneLineOrder(TableCashier, Currency(99), Now());
    Exec("delete from OrderList where OrderID = (select min(OrderID) from OrderInfo)");
    ASSERT_TRUE(PumpUntil([&] { return backup.Step(1); }));
    ASSERT_EQ(backup.Failure(), "");
  }
  EXPECT_EQ(CheckDatabaseFile(target), "");
  EXPECT_EQ(OrdersIn(target), orders + 1);
  EXPECT_EQ(Count("OrderInfo"), orders + 1);
}

// A copy that fails its check (the working file torn by a failing disk) is
// never kept as the newest backup, and no older backup is given up for it.
TEST_F(AutoBackupTest, ACopyThatFailsItsCheckIsNotKeptAndRemovesNothing) {
  BackupDue();
  // Forty days of older backups: a passing backup would give most of them up.
  for (int d = 1; d <= 40; ++d) Plant("ZTHVKCDB" + FormatDateTime("yyyymmdd", Date() - d) + "0900.dat");
  const std::set<String> before = Names();
  // Torn in a table the cashier window does not read at its start.
  // Its page found in a copy (the file itself is open).
  fs::copy_file(std::string(Folder + "DataBase/ZTHVKCDB.dat"), std::string(Folder + "layout.dat"));
  TSqliteDatabase layout;
  layout.Open(Folder + "layout.dat", false);
  int64_t offset = 0;
  {
    auto page = layout.Prepare("PRAGMA page_size");
    ASSERT_TRUE(page->Step());
    auto root = layout.Prepare("select rootpage from sqlite_master where name = 'ClearingInfo'");
    ASSERT_TRUE(root->Step());
    offset = static_cast<int64_t>(root->ColumnInt(0) - 1) * page->ColumnInt(0);
  }
  layout.Close();
  {
    std::fstream file(std::string(Folder + "DataBase/ZTHVKCDB.dat"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(std::string(64, '\xFF').data(), 64);
    ASSERT_TRUE(file.good());
  }
  Start();
  ASSERT_TRUE(BackupDone());
  EXPECT_EQ(Names(), before) << "no new backup, no temporary file, nothing removed";
  EXPECT_NE(ErrorLog().find("备份失败"), String::npos);
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date() - 2));
}

// Which backups are kept, by their names' moments: the newest of each of
// the seven latest days and of each of the twelve latest months; files of
// other names are never removed.
TEST(BackupsKept, NewestDaysAndOneAMonth) {
  struct Case {
    std::vector<String> names;
    std::vector<String> removed;
  } cases[] = {
      // Two a day: the earlier of a day goes once it is not its month's newest.
      {{"ZTHVKCDB202612150900.dat", "ZTHVKCDB202612151400.dat", "ZTHVKCDB202612140900.dat"},
       {"ZTHVKCDB202612150900.dat"}},
      // Nine days in a row: the two oldest go (the 1st too, December's
      // newest being the 9th).
      {{"ZTHVKCDB202612010800.dat", "ZTHVKCDB202612020800.dat", "ZTHVKCDB202612030800.dat", "ZTHVKCDB202612040800.dat",
        "ZTHVKCDB202612050800.dat", "ZTHVKCDB202612060800.dat", "ZTHVKCDB202612070800.dat", "ZTHVKCDB202612080800.dat",
        "ZTHVKCDB202612090800.dat"},
       {"ZTHVKCDB202612010800.dat", "ZTHVKCDB202612020800.dat"}},
      // A shop closed for weeks keeps its last seven days, however old.
      {{"ZTHVKCDB202601100800.dat", "ZTHVKCDB202601090800.dat", "ZTHVKCDB202601080800.dat"}, {}},
      // Older months: each keeps its newest, for twelve months; the
      // thirteenth month back goes.
      {{"ZTHVKCDB202612150800.dat", "ZTHVKCDB202611300800.dat", "ZTHVKCDB202611010800.dat",
        "ZTHVKCDB202511300800.dat", "ZTHVKCDB202510300800.dat", "ZTHVKCDB202510010800.dat"},
       {}},
      // Other names stay: the start's database, one renamed by hand, a
      // temporary copy, another database's backups, a name of eleven digits.
      {{"InitDB.dat", "ZTHVKCDB保留202001010000.dat", "ZTHVKCDB202001010000.dat.tmp-12", "OTHER202001010000.dat",
        "ZTHVKCDB20200101000.dat", "ZTHVKCDB2020010100000.dat", "ZTHVKCDB202001010000.DAT"},
       {}},
  };
  // Thirteen months back, fourteen files: the oldest month goes.
  std::vector<String> year;
  for (int m = 0; m < 14; ++m)
    year.push_back("ZTHVKCDB" + FormatDateTime("yyyymm", IncMonth(EncodeDate(2026, 12, 1), -m)) + "010800.dat");
  for (const Case& c : cases) {
    std::vector<String> removed = BackupsNoLongerKept(c.names, "ZTHVKCDB");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, c.removed) << testing::PrintToString(c.names);
  }
  std::vector<String> removed = BackupsNoLongerKept(year, "ZTHVKCDB");
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<String>{year[13], year[12]}));
}

// A passing automatic backup gives up the old backups of its naming and
// says each in the log; InitDB.dat and files of other names stay. The
// count kept stays bounded whatever the days before.
TEST_F(AutoBackupTest, OldBackupsAreRemovedAndLogged) {
  BackupDue();
  std::vector<String> old;
  for (int d = 1; d <= 60; ++d) {
    old.push_back("ZTHVKCDB" + FormatDateTime("yyyymmdd", Date() - d) + "0900.dat");
    Plant(old.back());
  }
  Plant("ZTHVKCDB手动备份.dat");
  const std::set<String> before = Names();
  ASSERT_TRUE(before.count("InitDB.dat"));
  Start();
  ASSERT_TRUE(BackupDone());
  const std::set<String> after = Names();
  for (const char* kept : {"InitDB.dat", "ZTHVKCDB手动备份.dat"}) EXPECT_TRUE(after.count(kept)) << kept;
  // Today's backup, the six latest old days, and the newest of each of the
  // other months (today's month's newest being today's).
  std::set<String> expected = {"InitDB.dat", "ZTHVKCDB手动备份.dat"};
  std::set<String> months = {FormatDateTime("yyyymm", Date())};
  for (int d = 1; d <= 60; ++d) {
    const String month = FormatDateTime("yyyymm", Date() - d);
    const bool newestOfMonth = months.insert(month).second;
    if (d <= 6 || newestOfMonth) expected.insert(old[d - 1]);
  }
  std::set<String> oldKept;
  for (const String& n : after)
    if (n.size() == String("ZTHVKCDB202612151530.dat").size() && n.substr(16, 4) == "0900") oldKept.insert(n);
  oldKept.insert("InitDB.dat");
  oldKept.insert("ZTHVKCDB手动备份.dat");
  EXPECT_EQ(oldKept, expected);
  EXPECT_EQ(after.size(), expected.size() + 1) << "today's backup besides";
  const String log = ErrorLog();
  for (const String& n : old) {
    if (expected.count(n)) continue;
    EXPECT_FALSE(after.count(n)) << n;
    EXPECT_NE(log.find(n), String::npos) << n << " removed but not in the log";
  }
}

// A disk short of its margin is told, once, to an operator with the right
// of 数据库备份/恢复 after the login, and not to a cashier without it; a disk
// with room tells nothing.
TEST_F(AutoBackupTest, ADiskFillingUpIsToldToTheManager) {
  const unsigned long long size = fs::file_size(std::string(Folder + "DataBase/ZTHVKCDB.dat"));
  static unsigned long long free;
  FreeSpaceQuery = [](const String&, unsigned long long& Free) {
    Free = free;
    return true;
  };
  String rights(41, '0');
  auto defined = Query("select SysPowerID, Tag from BaseSysPowerDefine where SysID = 7");
  for (defined->First(); !defined->Eof(); defined->Next())
    if (defined->FieldByName("Tag")->AsInteger() == 101101) rights[defined->FieldByName("SysPowerID")->AsInteger()] = '1';
  Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
       "values ('CASH', 7, '收银员', '" + rights + "', 41)");
  Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('E01', '王芳', '1', 0, 2)");
  Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID, GroupOrUser, PowerType, "
       "InheritMarkType) values ('E01', '王芳', 'CASH', 7, '0', '0', '1')");
  struct Case {
    unsigned long long free;
    bool cashier;
    bool told;
  } cases[] = {
      {(1ULL << 30) - 1, false, true},  // under the 1 GB floor
      {900ULL << 20, true, false},      // the cashier is not the one to tell
      {(1ULL << 30) + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    free = c.free;
    Boxes().clear();
    TAnswerWhenShown ok("可用空间", VK_RETURN);
    if (c.cashier)
      Start({[] {
               ClearFocusedEdit();
               Type("E01");
             },
             [] { Press(VK_TAB); }, [] { Type("1"); }, [] { Press(VK_F5); }});
    else
      Start();
    ASSERT_TRUE(Main->Visible());
    EXPECT_EQ(Main->DiskWarning().empty(), c.free >= (1ULL << 30));
    if (c.told) {
      ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); })) << "not told";
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].Caption, "提示");
      EXPECT_NE(Boxes()[0].Text.find("只剩 " + std::to_string(c.free >> 20) + " MB"), String::npos) << Boxes()[0].Text;
      EXPECT_NE(Boxes()[0].Text.find("1024 MB"), String::npos) << "the margin is said";
      Pump(20);
      EXPECT_EQ(Boxes().size(), 1u) << "told once";
    } else {
      // The warning is looked at every second: two seconds and more pass.
      const auto from = std::chrono::steady_clock::now();
      PumpUntil([&] { return std::chrono::steady_clock::now() - from > std::chrono::milliseconds(2100); });
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0].Text;
    }
    script.Detach();
    delete Main;
    Main = nullptr;
    Pump();
  }
  EXPECT_LT(3 * size, 1ULL << 30) << "the demo database's margin is the 1 GB floor";
}

// Nothing is written through what lies at the copy's temporary name before
// a backup (a hard link to another file, a link to one, another account's
// file): what it points at stays as it was, and the backup is made whole,
// as a file of its own. Both the automatic backup and 数据库备份.
TEST_F(AutoBackupTest, NothingIsWrittenThroughAFilePutAtTheTemporaryName) {
  const String victim = Folder + "victim.txt";
  const std::string content = "another file, not to be written";
  enum Kind { HardLink, SymLink, OwnFile };
  for (const bool automatic : {true, false}) {
    for (const Kind kind : {HardLink, SymLink, OwnFile}) {
      SCOPED_TRACE(std::string(automatic ? "automatic " : "manual ") + std::to_string(kind));
      std::ofstream(std::string(victim), std::ios::trunc) << content;
      const String target = BackupFolder() + "ZTHVKCDB20990101000" + std::to_string(kind) + ".dat";
      const String temp = target + (automatic ? ".auto.tmp-" : ".tmp-") + std::to_string(::getpid());
      if (kind == HardLink) ASSERT_EQ(::link(victim.c_str(), temp.c_str()), 0);
      if (kind == SymLink) ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
      if (kind == OwnFile) {
        std::ofstream(std::string(temp)) << content;
        if (::geteuid() == 0) ASSERT_EQ(::chown(temp.c_str(), 4243, 4243), 0);
        ::chmod(temp.c_str(), 0666);
      }
      if (automatic) {
        TBackgroundBackup backup(Db->ADOMainC, target);
        ASSERT_TRUE(PumpUntil([&] { return backup.Step(); }));
        EXPECT_EQ(backup.Failure(), "");
      } else {
        EXPECT_EQ(BackupDatabaseFile(Db->ADOMainC, Folder + "DataBase/ZTHVKCDB.dat", target), "");
      }
      EXPECT_EQ(FileBytes(victim), content) << "written through the temporary name";
      EXPECT_EQ(CheckDatabaseFile(target), "");
      EXPECT_NE(Inode(target), Inode(victim));
      struct stat st {};
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, ::geteuid());
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_FALSE(fs::exists(fs::symlink_status(std::string(temp)))) << "the temporary name is left";
      fs::remove(std::string(target));
    }
  }
}

// 数据库备份 in the same minute as an automatic backup names the same
// backup file. Made while the automatic copy is checked (held there until
// the hand's backup is done), each goes through a temporary file of its
// own: the automatic one then takes the backup's name with its own copy,
// not failing for want of one the hand's took away, and no temporary file
// of either is left.
TEST_F(AutoBackupTest, ABackupByHandWhileTheAutomaticOneIsCheckedIsMade) {
  const String target = BackupFolder() + "ZTHVKCDB209901011200.dat";
  const std::set<String> before = Names();
  std::atomic<bool> handDone{false};
  TBackgroundBackup::StageHook = [&](const String& Stage) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Stage == "checked" && !handDone && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  TBackgroundBackup automatic(Db->ADOMainC, target);
  // The whole small database in one step: its check then begins.
  ASSERT_FALSE(automatic.Step(10000));
  EXPECT_EQ(BackupDatabaseFile(Db->ADOMainC, Folder + "DataBase/ZTHVKCDB.dat", target), "");
  handDone = true;
  ASSERT_TRUE(PumpUntil([&] { return automatic.Step(); }));
  EXPECT_EQ(automatic.Failure(), "");
  EXPECT_EQ(CheckDatabaseFile(target), "");
  EXPECT_EQ(NewNames(before), std::vector<String>{ExtractFileName(target)});
}

// Killed between the checked copy and its rename, the program leaves only
// the temporary copy, under no backup's name; the next start removes it and
// makes a sound backup.
TEST_F(AutoBackupTest, KilledBeforeTheRenameTheNextStartMakesTheBackup) {
  BackupDue();
  const std::set<String> before = Names();
  const String target = BackupFolder() + "ZTHVKCDB" + FormatDateTime("yyyymmddhhnn", Now()) + ".dat";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TBackgroundBackup::StageHook = [](const String& Stage) {
      if (Stage == "checked") ::raise(SIGKILL);
    };
    TBackgroundBackup backup(Db->ADOMainC, target);
    while (!backup.Step()) {
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_TRUE(WaitChildWithinLimit(child, &status)) << "the backup did not reach its check";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::vector<String> left = NewNames(before);
  ASSERT_EQ(left.size(), 1u) << testing::PrintToString(left);
  EXPECT_EQ(left[0], ExtractFileName(target) + ".auto.tmp-" + std::to_string(child));

  // The next start: the program's main routine removes copies of processes
  // gone, then the main window makes the day's backup.
  EXPECT_EQ(RemoveStaleCopies(BackupFolder()), 1);
  Start();
  ASSERT_TRUE(BackupDone());
  const std::vector<String> made = NewNames(before);
  ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made);
  EXPECT_EQ(made[0].find(".tmp-"), String::npos);
  EXPECT_EQ(CheckDatabaseFile(BackupFolder() + made[0]), "");
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date()));
}
