// What the installer does so that no other account can read the cashier's
// data or hold the install up: the data folders and their files are the
// account's alone after an install and a reinstall, and a child of the
// installer that runs as the account and is stopped by it is waited for a
// few seconds only.
#include <grp.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "../ThrowAwayAccount.h"
#include "InstallData.h"
#include "InstallSystem.h"
#include "InstallerTestSupport.h"
#include "UDatabaseFile.h"

namespace fs = std::filesystem;

namespace {

// The mode bits of Path itself, or -1.
int ModeOf(const String& Path) {
  struct stat st{};
  return lstat(Path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Every data folder below the product folder Product is 0700 and every
// file in it 0600.
void ExpectDataPrivate(const String& Product) {
  for (const String& folder : DataFolders()) {
    const String path = Product + folder;
    EXPECT_EQ(ModeOf(path), 0700) << path;
    for (const auto& e : fs::directory_iterator(std::string(path)))
      EXPECT_EQ(ModeOf(e.path().string()), 0600) << e.path();
  }
}

}  // namespace

// Another account reads none of the shop's data: after an install the data
// folders are 0700 and their files 0600; a reinstall over an older install
// that left them readable to all (a backup among them) makes them so again.
TEST_F(InstallerTest, TheDataIsTheAccountsAloneAfterAnInstallAndAReinstall) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  const String product = Product(Home);
  {
    SCOPED_TRACE("install");
    ExpectDataPrivate(product);
  }
  std::ofstream(product + "Backup/ZTHVKCDB202612010900.dat") << "an older backup";
  for (const String& folder : DataFolders()) {
    ASSERT_EQ(chmod((product + folder).c_str(), 0755), 0);
    for (const auto& e : fs::directory_iterator(std::string(product + folder))) chmod(e.path().c_str(), 0644);
  }
  StartWizard();
  ASSERT_TRUE(Wizard->Reuse());
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  SCOPED_TRACE("reinstall");
  ExpectDataPrivate(product);
  EXPECT_TRUE(fs::exists(std::string(product + "Backup/ZTHVKCDB202612010900.dat")));
}

// Root installs for the cashier through sudo; the cashier stops every
// process of its own as soon as it exists (SIGSTOP), the child that writes
// the desktop entries as the cashier among them. Root's installer waits for
// that child a few seconds only, ends it, and says in Chinese which process
// it was and whose; the install ends on its error page.
TEST_F(InstallerTest, AChildTheAccountStopsHoldsTheInstallerUpOnlyAFewSeconds) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TThrowAwayAccount cash("qs102c", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  // The account's desktop lies deep below its home: making its folders
  // keeps the child busy for a while once it runs as the account.
  std::string deep = "$HOME";
  for (int i = 0; i < 1200; ++i) deep += "/d";
  fs::create_directories(cash.Home + "/.config");
  std::ofstream(cash.Home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << deep << "/Desktop\"\n";
  for (const char* p : {"/.config", "/.config/user-dirs.dirs"})
    ASSERT_EQ(chown((cash.Home + p).c_str(), cash.Uid, cash.Gid), 0);

  // As the account: every other process of the account stopped, again and
  // again; and, should the installer wait for ever, every one of them
  // ended after the test's limit, so that the test goes on to say so.
  auto asAccount = [&](int Signal, bool Repeat) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgroups(1, &cash.Gid) != 0 || setgid(cash.Gid) != 0 || setuid(cash.Uid) != 0) _exit(1);
      do {
        kill(-1, Signal);
        usleep(200);
      } while (Repeat);
      _exit(0);
    }
    return pid;
  };
  const pid_t stopper = asAccount(SIGSTOP, true);
  ASSERT_GT(stopper, 0);
  TWatchdog watchdog([&] {
    kill(stopper, SIGKILL);
    waitpid(asAccount(SIGKILL, false), nullptr, 0);
  });

  const auto started = std::chrono::steady_clock::now();
  setenv("SUDO_USER", cash.Name.c_str(), 1);
  StartWizard();
  RunWizardToEnd();
  const auto took = std::chrono::steady_clock::now() - started;
  unsetenv("SUDO_USER");
  watchdog.Over();
  kill(stopper, SIGKILL);
  waitpid(stopper, nullptr, 0);

  const String report = Wizard->mInstallReport->Lines()->Text();
  EXPECT_NE(report.find("秒内没有结束，已将其终止"), String::npos) << report;
  EXPECT_NE(report.find("用户 " + cash.Name), String::npos) << report;
  EXPECT_LT(took, kWaitLimit) << "the installer waited for the stopped child without a bound";
  EXPECT_EQ(Wizard->PageIndex(), 7) << "an install whose entries were not made does not say it is complete";
  // Every file was copied and the data handed over: the install is
  // recorded as the cashier's all the same, and the report names the
  // entry that is missing.
  EXPECT_NE(report.find("没有创建Quilla桌面快捷方式"), String::npos) << report;
  TZTRegInfo record;
  ReadInstallRecord(record);
  EXPECT_TRUE(record.Valid) << report;
  EXPECT_EQ(record.SetupAccount, cash.Name);
  EXPECT_EQ(ResolvedFolder(record.SetupPath), ResolvedFolder(Home));
}

// A FIFO in the place of a data file the reinstall keeps (the note file)
// would hold the program's start: the reinstall puts the installation's
// file in its place, says so, and keeps the data files that are files.
TEST_F(InstallerTest, AReinstallReplacesAFifoInADataFilesPlace) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  const String product = Product(Home), note = product + "DataBase/NoteFile.txt";
  const std::string database = ReadFile(product + "DataBase/ZTHVKCDB.dat");
  ASSERT_EQ(unlink(note.c_str()), 0);
  ASSERT_EQ(mkfifo(note.c_str(), 0600), 0);
  StartWizard();
  ASSERT_TRUE(Wizard->Reuse());
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  const String report = Wizard->mInstallReport->Lines()->Text();
  Finish();
  struct stat st{};
  ASSERT_EQ(lstat(note.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the FIFO was kept";
  EXPECT_NE(report.find("原有的不是普通文件，已替换：" + note), String::npos) << report;
  EXPECT_EQ(ReadFile(product + "DataBase/ZTHVKCDB.dat"), database) << "the database is kept";
}

// A reinstall keeps the database whatever it holds. One the program would
// refuse (cut short by a power cut, another program's) is named on the end
// page with what is wrong, as the program's start finds it; a sound one
// made read-only, or readable to all, is its account's alone again (0600)
// and the end page says only that the install is complete.
TEST_F(InstallerTest, AReinstallNamesAKeptDatabaseTheProgramWouldRefuse) {
  const String finished = InstallAndFinish();
  const String product = Product(Home), database = product + "DataBase/ZTHVKCDB.dat";
  const std::string sound = ReadFile(database);
  ASSERT_GT(sound.size(), 300000u);
  struct TCase {
    const char* What;
    std::function<void()> Make;
    String Named;  // what the end page says of the database, empty: nothing
  };
  const TCase cases[] = {
      {"cut short", [&] { ASSERT_EQ(truncate(database.c_str(), 300000), 0); }, "（数据库文件已损坏）"},
      {"another program's",
       [&] {
         unlink(database.c_str());
         sqlite3* db = nullptr;
         sqlite3_open(database.c_str(), &db);
         sqlite3_exec(db, "create table Notes (Id integer primary key, Body text)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "（不是本系统的数据库文件（缺少数据表 "},
      {"read-only", [&] { ASSERT_EQ(chmod(database.c_str(), 0400), 0); }, ""},
      {"readable to all", [&] { ASSERT_EQ(chmod(database.c_str(), 0644), 0); }, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    {
      std::ofstream out(std::string(database), std::ios::binary | std::ios::trunc);
      out << sound;
    }
    chmod(database.c_str(), 0600);
    c.Make();
    const std::string kept = ReadFile(database);
    StartWizard();
    ASSERT_TRUE(Wizard->Reuse());
    RunWizardToEnd();
    ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
    const String caption = Wizard->lbFinished->Caption();
    const bool shown = Wizard->mInstallFinishReport->Visible();
    const std::vector<String> lines = Lines(Wizard->mInstallFinishReport);
    Finish();
    EXPECT_EQ(ReadFile(database), kept) << "the database was not kept";
    struct stat st{};
    ASSERT_EQ(stat(database.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (c.Named.empty()) {
      EXPECT_EQ(caption, finished);
      EXPECT_FALSE(shown);
      EXPECT_EQ(DatabaseStartProblem(database), "") << "the start and the installer disagree";
      continue;
    }
    EXPECT_NE(caption, finished);
    EXPECT_TRUE(shown) << "the end page does not show what is wrong";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("保留的数据库文件无法使用：" + database + c.Named, 0), 0u) << lines[0];
    EXPECT_NE(DatabaseStartProblem(database).find(c.Named.substr(3)), String::npos)
        << "the start and the installer disagree: " << DatabaseStartProblem(database);
  }
}

// Something other than a plain file (a FIFO, here: another program's, or
// left there) at a name beside the kept database that the program opens at
// its start: the engine's journal, its log and the log's index, and the
// installation's lock. The reinstall neither waits on it nor opens it: it
// completes, keeps the database, and names the file on its end page, as
// the program's start names it.
TEST_F(InstallerTest, AReinstallNamesAnythingButAPlainFileBesideTheKeptDatabase) {
  const String finished = InstallAndFinish();
  const String product = Product(Home), database = product + "DataBase/ZTHVKCDB.dat";
  const std::string kept = ReadFile(database);
  for (const char* name : {"ZTHVKCDB.dat-journal", "ZTHVKCDB.dat-wal", "ZTHVKCDB.dat-shm", "Quilla.lock"}) {
    SCOPED_TRACE(name);
    const String beside = product + "DataBase/" + name;
    TPlantedFifo fifo(beside);
    ASSERT_TRUE(fifo.Made);
    const auto started = std::chrono::steady_clock::now();
    StartWizard();
    ASSERT_TRUE(Wizard->Reuse());
    RunWizardToEnd();
    const auto took = std::chrono::steady_clock::now() - started;
    fifo.Over();
    EXPECT_LT(took, kWaitLimit) << "the reinstall waited on the FIFO";
    ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
    EXPECT_NE(Wizard->lbFinished->Caption(), finished);
    EXPECT_TRUE(Wizard->mInstallFinishReport->Visible()) << "the end page does not name the file";
    const std::vector<String> lines = Lines(Wizard->mInstallFinishReport);
    Finish();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("保留的数据库文件无法使用：" + database + "（旁边的文件“" + beside + "”不是普通文件）", 0), 0u)
        << lines[0];
    EXPECT_EQ(ReadFile(database), kept) << "the database was not kept";
    if (String(name) != "Quilla.lock") {
      EXPECT_NE(DatabaseStartProblem(database).find(beside), String::npos)
          << "the start and the installer disagree: " << DatabaseStartProblem(database);
    }
  }
}

// Root reinstalls for the cashier through sudo, and the copy fails half-way
// (something that is no file lies where a library goes, after the data
// files): the error page comes, and every file the copy wrote into the data
// folders (the database's settings among them) is the cashier's, not root's.
TEST_F(InstallerTest, AReinstallThatFailsLeavesWhatItWroteInTheDataFoldersTheAccounts) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TThrowAwayAccount cash("qfl132", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  ASSERT_NO_FATAL_FAILURE(InstallThroughSudo(cash.Name));
  const String product = Product(cash.Home + "/");
  fs::remove(std::string(product + "LibaryDir/libZTD104.so"));
  fs::create_directories(std::string(product + "LibaryDir/libZTD104.so/in-the-way"));
  setenv("SUDO_USER", cash.Name.c_str(), 1);
  OpenTypePage();
  ASSERT_TRUE(Wizard->Reuse());
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, kWaitLimit.count()));
  unsetenv("SUDO_USER");
  ASSERT_EQ(Wizard->PageIndex(), 7) << Wizard->mInstallReport->Lines()->Text();
  const String report = Wizard->mInstallReport->Lines()->Text();
  EndWizard();
  EXPECT_NE(report.find("成功复制：" + product + "DataBase/ZTDB.ini"), String::npos) << report;
  for (const String& folder : DataFolders())
    for (const auto& e : fs::directory_iterator(std::string(product + folder)))
      EXPECT_EQ(OwnerOf(e.path().string()), cash.Uid) << e.path();
}
