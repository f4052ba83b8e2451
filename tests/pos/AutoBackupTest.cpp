// The day's automatic backup: made after the login window and while the
// counter goes on, counted only when its copy passes the check, the old
// backups given up by the rule the README states (and logged), the disk
// filling up told to the manager, and nothing written through a file put
// at the copy's temporary name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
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

#include "../FakeClock.h"
#include <sqlite3.h>

#include "../WaitLimit.h"
#include "../backoffice/FullDisk.h"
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

// Gives File the time Written as the system's time of its last write.
void SetWritten(const String& File, TDateTime Written) {
  unsigned short y, m, d, h, n, sec, ms;
  DecodeDateTime(Written, y, m, d, h, n, sec, ms);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimes(File.c_str(), times), 0) << File;
}

// How often Part stands in Text.
int Occurrences(const String& Text, const String& Part) {
  int n = 0;
  for (auto at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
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
  // The operator E01 (password 1), with the rights of a cashier but not
  // that of 数据库备份/恢复.
  void AddCashierWithoutTheBackupRight() {
    String rights(41, '0');
    auto defined = Query("select SysPowerID, Tag from BaseSysPowerDefine where SysID = 7");
    for (defined->First(); !defined->Eof(); defined->Next())
      if (defined->FieldByName("Tag")->AsInteger() == 101101)
        rights[defined->FieldByName("SysPowerID")->AsInteger()] = '1';
    Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
         "values ('CASH', 7, '收银员', '" + rights + "', 41)");
    Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('E01', '王芳', '1', 0, 2)");
    Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID, GroupOrUser, PowerType, "
         "InheritMarkType) values ('E01', '王芳', 'CASH', 7, '0', '0', '1')");
  }
  void StartAsTheCashier() {
    Start({[] {
             ClearFocusedEdit();
             Type("E01");
           },
           [] { Press(VK_TAB); }, [] { Type("1"); }, [] { Press(VK_F5); }});
  }
  // Pumps for two seconds and more: the backup's findings are looked at
  // every second.
  void PumpTwoSeconds() {
    const auto from = std::chrono::steady_clock::now();
    PumpUntil([&] { return std::chrono::steady_clock::now() - from > std::chrono::milliseconds(2100); });
  }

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

// A slice of the copy gives way as soon as something waits for the windows,
// however long its budget: the keys typed during the copy wait for a few
// pages, never for the slice. With nothing waiting, a budget long enough
// copies the whole file in one slice.
TEST_F(AutoBackupTest, ASliceOfTheCopyGivesWayWhenSomethingWaits) {
  const String target = BackupFolder() + "ZTHVKCDB209901010000.dat";
  THeldStage held("copied");
  TBackgroundBackup backup(Db->ADOMainC, target);
  int asked = 0;
  // The demo database has some 190 pages: more than one batch of pages.
  EXPECT_FALSE(backup.Step(60000, [&] {
    ++asked;
    return true;
  }));
  EXPECT_EQ(asked, 1) << "the slice went on after something waited";
  EXPECT_FALSE(held.Reached());
  EXPECT_FALSE(backup.Step(60000, [&] { return false; }));
  ASSERT_TRUE(PumpUntil([&] { return held.Reached(); })) << "the rest was not copied in one slice";
  held.Release();
  ASSERT_TRUE(PumpUntil([&] { return backup.Step(); }));
  EXPECT_EQ(backup.Failure(), "");
  EXPECT_EQ(CheckDatabaseFile(target), "");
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
  {
    // The damage is told after the login as the start tells it, with the
    // newest backup that passes a restore's check offered (the initial
    // database here: the forty are no databases); 否 changes nothing.
    TAnswerWhenShown no("要用这个备份恢复数据库吗", 'N');
    Start();
    ASSERT_TRUE(BackupDone());
    ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); })) << "the damage was not told";
    EXPECT_EQ(no.Answered(), 1);
  }
  ASSERT_EQ(Boxes().size(), 1u);
  for (const String& part : {String("自动备份时的完整检查发现数据库文件已损坏"), Folder + "DataBase/ZTHVKCDB.dat",
                             "找到可以恢复的备份：\n" + BackupFolder() + "InitDB.dat"})
    EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
  for (const auto& e : fs::directory_iterator(std::string(Folder + "DataBase")))
    EXPECT_EQ(e.path().filename().string().find(".损坏-"), std::string::npos) << "restored after 否: " << e.path();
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
  AddCashierWithoutTheBackupRight();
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
      StartAsTheCashier();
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
      PumpTwoSeconds();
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

// Which backups are kept when a clock was wrong. A file named by a clock
// that was ahead counts from when the system wrote it; one made after the
// clock's time (the system's clock ahead as well, or this clock put back)
// takes no place and is not removed; the backup just made always stays.
TEST(BackupsKept, ByTheTimeTheyWereMadeWhateverTheClockNamedThem) {
  const auto at = [](int y, int m, int d, int h, int n) { return EncodeDateTime(y, m, d, h, n, 0, 0); };
  const auto name = [](TDateTime t) { return "ZTHVKCDB" + FormatDateTime("yyyymmddhhnn", t) + ".dat"; };
  struct Case {
    const char* what;
    TDateTime now;
    std::vector<TBackupFile> files;
    String newest;
    std::vector<String> removed;
  };
  std::vector<Case> cases;
  // The real backups of 8 to 14 December, each written a minute after its
  // name's time, and today's (the 15th) just made.
  std::vector<TBackupFile> real;
  for (int d = 8; d <= 14; ++d) real.push_back({name(at(2026, 12, d, 9, 0)), at(2026, 12, d, 9, 1)});
  const TBackupFile today{name(at(2026, 12, 15, 10, 0)), at(2026, 12, 15, 10, 1)};
  {
    // The program's clock four years ahead from the 1st to the 7th, the
    // system's right: those seven are older than the real week.
    Case c{"program ahead", at(2026, 12, 15, 10, 5), real, today.Name, {real[0].Name}};
    c.files.push_back(today);
    for (int d = 1; d <= 7; ++d) {
      c.files.push_back({name(at(2030, 12, d + 7, 9, 0)), at(2026, 12, d, 9, 1)});
      c.removed.push_back(c.files.back().Name);
    }
    cases.push_back(c);
  }
  {
    // The whole computer's clock four years ahead for a week: those files
    // stay until their time comes, and the real week is kept.
    Case c{"system ahead", at(2026, 12, 15, 10, 5), real, today.Name, {real[0].Name}};
    c.files.push_back(today);
    for (int d = 8; d <= 14; ++d) c.files.push_back({name(at(2030, 12, d, 9, 0)), at(2030, 12, d, 9, 1)});
    cases.push_back(c);
  }
  {
    // The computer's clock put back four years now: the real backups of
    // the week before look ahead of it and stay, and so does the one made.
    Case c{"system put back", at(2022, 12, 15, 10, 5), real, name(at(2022, 12, 15, 10, 0)), {}};
    c.files.push_back({name(at(2026, 12, 7, 9, 0)), at(2026, 12, 7, 9, 1)});
    c.files.push_back({c.newest, at(2022, 12, 15, 10, 1)});
    c.files.push_back({name(at(2022, 11, 1, 9, 0)), at(2022, 11, 1, 9, 1)});
    cases.push_back(c);
  }
  {
    // The program's clock put back a day, the system's right: the backup
    // it named yesterday takes no place from yesterday's real one.
    Case c{"program put back a day", at(2026, 12, 15, 10, 5), real, today.Name, {real[0].Name}};
    c.files.push_back(today);
    c.files.push_back({name(at(2026, 12, 14, 9, 30)), at(2026, 12, 15, 9, 31)});
    c.removed.push_back(c.files.back().Name);
    cases.push_back(c);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> removed = BackupsNoLongerKept(c.files, "ZTHVKCDB", c.now, c.newest);
    std::sort(removed.begin(), removed.end());
    std::sort(c.removed.begin(), c.removed.end());
    EXPECT_EQ(removed, c.removed);
  }
}

// Started with the clock set wrong (a day or four years ahead, or back)
// and then right, the program makes the day's backup at each start that is
// due: a stored time of the last backup ahead of the clock counts as due,
// and is told once in the log, with the time found. The real backups of
// the days before stay.
TEST_F(AutoBackupTest, AClockSetWrongAndThenRightNeverStopsTheDailyBackups) {
  if (!UnderFakeClock()) return RunUnderFakeClock("+0", 8);
  const TDateTime today = Date();
  const String log = Folder + "EventLog/Error.txt";
  for (const char* wrong : {"+1d", "+4y", "-1d", "-4y"}) {
    SCOPED_TRACE(wrong);
    SetFakeClock("+0");
    const bool ahead = wrong[0] == '+';
    for (const String& n : Names())
      if (!BackupStamp(n, "ZTHVKCDB").empty()) fs::remove(std::string(BackupFolder() + n));
    std::vector<String> real;
    for (int d = 1; d <= 6; ++d) {
      real.push_back("ZTHVKCDB" + FormatDateTime("yyyymmdd", today - d) + "0900.dat");
      Plant(real.back());
      SetWritten(BackupFolder() + real.back(), today - d + EncodeTime(9, 1, 0, 0));
    }
    // Ahead: the last backup two days back. Back: today's is made already.
    const String stored = FormatDateTime("yyyy-mm-dd", ahead ? TDateTime(today - 2) : today);
    Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 1, UpBackupTime = " + SqlQuoted(stored));
    Db->LoadSysConfigure();
    fs::remove(std::string(log));
    const auto startOnce = [&](const String& Day) {
      const std::set<String> before = Names();
      Start();
      ASSERT_TRUE(BackupDone());
      script.Detach();
      delete Main;
      Main = nullptr;
      Pump();
      const std::vector<String> made = NewNames(before);
      ASSERT_EQ(made.size(), 1u) << "one backup at the start of " << Day << ": " << testing::PrintToString(made);
      EXPECT_EQ(made[0].substr(0, 16), "ZTHVKCDB" + StringReplace(Day, "-", "", {rfReplaceAll}));
      EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), Day);
    };
    SetFakeClock(wrong);
    const String wrongDay = FormatDateTime("yyyy-mm-dd", Date());
    startOnce(wrongDay);
    SetFakeClock("+0");
    startOnce(FormatDateTime("yyyy-mm-dd", today));
    // A third start the same day has nothing due.
    const std::set<String> before = Names();
    Start();
    Pump(20);
    EXPECT_FALSE(Main->AutoBackupRunning());
    EXPECT_EQ(Names(), before);
    const String told = ErrorLog();
    EXPECT_EQ(Occurrences(told, "晚于现在的时间"), 1) << told;
    // The time found: the wrong day once the clock is right again, today's
    // when the clock was put back.
    EXPECT_NE(told.find("上次自动备份的时间 " + (ahead ? wrongDay : stored)), String::npos) << told;
    for (const String& n : real) EXPECT_TRUE(FileExists(BackupFolder() + n)) << n << " removed";
    script.Detach();
    delete Main;
    Main = nullptr;
    Pump();
  }
}

// The index OrderInfoOrderID lost the entry of an order, as a torn write
// leaves it: the table holds the order, a look-up by its number finds
// nothing, and the engine's quick check (the start's) passes, so the start
// goes on. The day's backup finds it with its full check, rebuilds the
// index in its copy and in the working database (no stored row changed)
// and logs it, and is kept; the order is found by its number again, and
// the next login is told nothing.
TEST_F(AutoBackupTest, AnIndexThatLostAnEntryIsRebuiltByTheBackupAndLogged) {
  BackupDue();
  const String order = NewOneLineOrder(TableCashier, Currency(12), Now() - 0.01);
  const String byNumber = "OrderID = " + SqlQuoted(order);
  ASSERT_EQ(Count("OrderInfo", byNumber), 1);
  const int orders = Count("OrderInfo");
  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  Db->ADOMainC->Close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const String lose = "drop index OrderInfoOrderID; "
                        "create index OrderInfoOrderID on OrderInfo (OrderID) where OrderID <> " + SqlQuoted(order) + "; "
                        "pragma writable_schema = on; "
                        "update sqlite_master set sql = 'CREATE INDEX OrderInfoOrderID ON OrderInfo (OrderID)' "
                        "where name = 'OrderInfoOrderID'; "
                        "pragma writable_schema = off;";
    EXPECT_EQ(sqlite3_exec(db, lose.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  EXPECT_EQ(DatabaseStartProblem(file), "") << "the start does not go on";
  EXPECT_NE(CheckDatabaseFile(file).find("missing from index OrderInfoOrderID"), String::npos) << CheckDatabaseFile(file);
  Db->ADOMainC->Open();
  ASSERT_EQ(Count("OrderInfo", byNumber), 0) << "the index did not lose the entry";
  const std::set<String> before = Names();
  Start();
  ASSERT_TRUE(BackupDone());
  const std::vector<String> made = NewNames(before);
  ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made) << ErrorLog();
  EXPECT_EQ(CheckDatabaseFile(BackupFolder() + made[0]), "");
  EXPECT_EQ(OrdersIn(BackupFolder() + made[0]), orders);
  EXPECT_EQ(Count("OrderInfo", byNumber), 1) << "the working database's index was not rebuilt";
  EXPECT_EQ(Count("OrderInfo"), orders);
  EXPECT_EQ(Scalar("PRAGMA integrity_check").AsString(), "ok");
  EXPECT_NE(ErrorLog().find("已重建索引 OrderInfoOrderID"), String::npos) << ErrorLog();
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date()));
  // The next login: nothing to tell.
  delete Main;
  Main = nullptr;
  Pump();
  Boxes().clear();
  Start();
  ASSERT_TRUE(Main->Visible());
  PumpTwoSeconds();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0].Text;
}

// A backup that is not kept (a folder lies at its name) is told after the
// login of an operator with the right of 数据库备份/恢复, once, with why and
// the time of the newest backup kept; a cashier without the right is told
// nothing. With the initial database the only file in the backup folder,
// no backup is kept, and the box says so (the initial database, which
// holds none of the shop's data, is no backup).
TEST_F(AutoBackupTest, ABackupNotKeptIsToldToTheManagerAfterTheLogin) {
  ASSERT_TRUE(fs::exists(std::string(BackupFolder() + "InitDB.dat")));
  for (const auto& e : fs::directory_iterator(std::string(BackupFolder())))
    ASSERT_EQ(e.path().filename().string(), "InitDB.dat") << "the backup folder holds only the initial database";
  // In the way of the backup of this minute and of the next few.
  for (int m = 0; m < 4; ++m)
    fs::create_directories(std::string(BackupFolder() + "ZTHVKCDB" + FormatDateTime("yyyymmddhhnn", Now() + m / 1440.0) + ".dat"));
  BackupDue();
  Boxes().clear();
  {
    TAnswerWhenShown ok("没有保留", VK_RETURN);
    Start();
    ASSERT_TRUE(Main->Visible());
    ASSERT_TRUE(BackupDone());
    ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); })) << "not told";
    ASSERT_EQ(Boxes().size(), 1u);
    const String text = Boxes()[0].Text;
    EXPECT_NE(text.find("今天的数据库自动备份没有保留："), String::npos) << text;
    EXPECT_NE(text.find("备份文件夹中没有保留任何备份：\n" + BackupFolder()), String::npos) << text;
    EXPECT_EQ(text.find("InitDB.dat"), String::npos) << text;
    delete Main;
    Main = nullptr;
    Pump();
  }

  AddCashierWithoutTheBackupRight();
  fs::copy_file(std::string(Folder + "DataBase/ZTHVKCDB.dat"), std::string(BackupFolder() + "ZTHVKCDB202612010900.dat"));
  for (int m = 0; m < 6; ++m)
    fs::create_directories(std::string(BackupFolder() + "ZTHVKCDB" + FormatDateTime("yyyymmddhhnn", Now() + m / 1440.0) + ".dat"));
  for (const bool cashier : {true, false}) {
    SCOPED_TRACE(cashier ? "the cashier" : "Admin");
    BackupDue();
    Boxes().clear();
    TAnswerWhenShown ok("没有保留", VK_RETURN);
    if (cashier) StartAsTheCashier();
    else Start();
    ASSERT_TRUE(Main->Visible());
    ASSERT_TRUE(BackupDone());
    if (cashier) {
      PumpTwoSeconds();
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0].Text;
    } else {
      ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); })) << "not told";
      ASSERT_EQ(Boxes().size(), 1u);
      for (const String& part : {String("今天的数据库自动备份没有保留："), String("无法替换"),
                                 "最近保留的备份是 2026-12-01 09:00 的备份：\n" + BackupFolder() + "ZTHVKCDB202612010900.dat"})
        EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
      PumpTwoSeconds();
      EXPECT_EQ(Boxes().size(), 1u) << "told once";
    }
    delete Main;
    Main = nullptr;
    Pump();
  }
}

// A backup that fails says why, in the system's words: a full disk, a
// read-only folder; both the automatic one (in the log) and 数据库备份. The
// automatic backup is not made when it would leave less than its reserve
// free, and says so with the figures.
TEST_F(AutoBackupTest, AFailedBackupSaysWhy) {
  static unsigned long long free;
  FreeSpaceQuery = [](const String&, unsigned long long& Free) {
    Free = free;
    return true;
  };
  const String database = Folder + "DataBase/ZTHVKCDB.dat";
  const unsigned long long size = fs::file_size(std::string(database));
  // The reserve of a small database is 256 MB.
  free = size + (256ULL << 20) - 1;
  // The manager is told after the login: the disk below its floor, and the
  // backup not kept, with why.
  TAnswerWhenShown read("", VK_RETURN);
  BackupDue();
  Start();
  ASSERT_TRUE(BackupDone());
  ASSERT_TRUE(PumpUntil([] {
    return std::any_of(Boxes().begin(), Boxes().end(), [](const TShownBox& b) {
      return b.Text.find("今天的数据库自动备份没有保留：\n磁盘空间不足") != String::npos;
    });
  })) << "the backup not kept is told with why";
  String log = ErrorLog();
  EXPECT_NE(log.find("备份失败，没有保留：磁盘空间不足：备份需要 " + std::to_string((size + (1 << 20) - 1) >> 20) +
                     " MB，备份后还应留出 256 MB 给营业数据，磁盘只有 " + std::to_string(free >> 20) + " MB 可用空间"),
            String::npos)
      << log;
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date() - 2));
  script.Detach();
  delete Main;
  Main = nullptr;
  Pump();
  free = 1ULL << 40;

  enum Kind { Full, ReadOnly };
  for (const Kind kind : {Full, ReadOnly}) {
    SCOPED_TRACE(kind == Full ? "full" : "read-only");
    const String folder = Folder + (kind == Full ? "full/" : "readonly/");
    FullDisk disk(folder, 64 * 1024);
    if (kind == ReadOnly) {
      if (!disk.Mounted()) continue;  // a read-only folder needs a mount of its own
      ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    const String why = kind == ReadOnly ? "磁盘为只读" : disk.Mounted() ? "磁盘空间不足" : "文件超过系统允许的大小";
    const String target = folder + "ZTHVKCDB209901010000.dat";
    {
      TBackgroundBackup backup(Db->ADOMainC, target);
      ASSERT_TRUE(PumpUntil([&] { return backup.Step(); }));
      EXPECT_NE(backup.Failure().find(why), String::npos) << backup.Failure();
      EXPECT_EQ(backup.Failure().find("not an error"), String::npos) << backup.Failure();
    }
    const String manual = BackupDatabaseFile(Db->ADOMainC, database, target);
    if (kind == ReadOnly || disk.Mounted()) EXPECT_NE(manual.find(why), String::npos) << manual;
    else EXPECT_FALSE(manual.empty());
    disk.Release();
    EXPECT_FALSE(FileExists(target));
  }
}

// With the automatic backup off, the start makes the full check itself, by
// the backup's rule: the index OrderInfoOrderID that lost an order's entry
// is rebuilt (the order is found by its number again) and it is logged.
TEST_F(AutoBackupTest, WithTheAutomaticBackupOffTheStartChecksAndRebuildsALostIndexEntry) {
  Exec("update SysConfigure set AutoBackupDB = 0");
  Db->LoadSysConfigure();
  const String order = NewOneLineOrder(TableCashier, Currency(12), Now() - 0.01);
  const String byNumber = "OrderID = " + SqlQuoted(order);
  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  Db->ADOMainC->Close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const String lose = "drop index OrderInfoOrderID; "
                        "create index OrderInfoOrderID on OrderInfo (OrderID) where OrderID <> " + SqlQuoted(order) + "; "
                        "pragma writable_schema = on; "
                        "update sqlite_master set sql = 'CREATE INDEX OrderInfoOrderID ON OrderInfo (OrderID)' "
                        "where name = 'OrderInfoOrderID'; "
                        "pragma writable_schema = off;";
    EXPECT_EQ(sqlite3_exec(db, lose.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  Db->ADOMainC->Open();
  ASSERT_EQ(Count("OrderInfo", byNumber), 0) << "the index did not lose the entry";
  const std::set<String> before = Names();
  Start();
  ASSERT_TRUE(Main->Visible());
  EXPECT_EQ(Count("OrderInfo", byNumber), 1) << "the index was not rebuilt";
  EXPECT_EQ(Scalar("PRAGMA integrity_check").AsString(), "ok");
  EXPECT_NE(ErrorLog().find("已重建索引 OrderInfoOrderID"), String::npos) << ErrorLog();
  EXPECT_EQ(Names(), before) << "no backup is made";
  PumpTwoSeconds();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0].Text;
}

// A digit of a member's card number changed in its table row, its index
// left as it was (as a torn write of the row's page leaves it): card
// K0000003 finds nobody, K0000004 finds two. The day's backup finds it
// with its full check; the single index of the card number cannot tell
// the row's damage from its own, so nothing is rebuilt (a rebuild would
// make the changed number permanent). The backup is not kept, no older
// backup is given up, and the manager is told after the login, in Chinese,
// with the newest sound backup offered; 否 changes nothing.
TEST_F(AutoBackupTest, ADamagedRowIsToldWithTheBackupAndNeverRebuiltIntoTheIndex) {
  BackupDue();
  Exec("insert into MemberInfo (MemberCode, MemberName) values ('K0000003', '张三')");
  Exec("insert into MemberInfo (MemberCode, MemberName) values ('K0000004', '李四')");
  const String sound = "ZTHVKCDB" + FormatDateTime("yyyymmdd", Date() - 1) + "0900.dat";
  fs::copy_file(std::string(Folder + "DataBase/ZTHVKCDB.dat"), std::string(BackupFolder() + sound));
  SetWritten(BackupFolder() + sound, Date() - 1 + EncodeTime(9, 1, 0, 0));
  for (int d = 2; d <= 40; ++d) Plant("ZTHVKCDB" + FormatDateTime("yyyymmdd", Date() - d) + "0900.dat");
  const std::set<String> before = Names();
  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  Db->ADOMainC->Close();
  {
    // The index is not kept up while the row changes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const auto exec = [&](const String& Sql) {
      EXPECT_EQ(sqlite3_exec(db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << Sql;
    };
    const auto indexSql = [&](const String& Sql) {
      exec("pragma writable_schema = on; update sqlite_master set sql = '" + Sql +
           "' where name = 'MemberInfoMemberCodeUnique'; pragma writable_schema = off;");
      sqlite3_close(db);
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    };
    indexSql("CREATE UNIQUE INDEX MemberInfoMemberCodeUnique ON MemberInfo (MemberCode) WHERE 0");
    exec("update MemberInfo set MemberCode = 'K0000004' where MemberCode = 'K0000003'");
    indexSql("CREATE UNIQUE INDEX MemberInfoMemberCodeUnique ON MemberInfo (MemberCode)");
    sqlite3_close(db);
  }
  Db->ADOMainC->Open();
  ASSERT_EQ(Count("MemberInfo", "MemberCode = 'K0000003'"), 1) << "the index still holds the number";
  ASSERT_EQ(Count("MemberInfo", "MemberCode = 'K0000004'"), 1);
  {
    TAnswerWhenShown no("要用这个备份恢复数据库吗", 'N');
    Start();
    ASSERT_TRUE(BackupDone());
    ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); })) << "the damage was not told";
    EXPECT_EQ(no.Answered(), 1);
  }
  ASSERT_EQ(Boxes().size(), 1u);
  for (const String& part : {String("自动备份时的完整检查发现数据库文件已损坏"), String("数据表 MemberInfo"),
                             String("MemberCode 行中为 K0000004，索引中为 K0000003"),
                             "找到可以恢复的备份：\n" + BackupFolder() + sound})
    EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
  EXPECT_EQ(Boxes()[0].Text.find("missing from index"), String::npos) << Boxes()[0].Text;
  EXPECT_EQ(Names(), before) << "no new backup, nothing given up";
  EXPECT_NE(Scalar("PRAGMA integrity_check").AsString(), "ok") << "the index was rebuilt from the damaged row";
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'K0000003'"), 1);
  EXPECT_EQ(ErrorLog().find("已重建索引"), String::npos) << ErrorLog();
}
