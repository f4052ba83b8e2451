// The installer run by root for the cashier's accounts, as through sudo:
// throw-away local accounts stand for them. A reinstall writes through no
// link such an account put in its folders, and keeps the data with the
// account whose installation it updates, whoever asks for it.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "InstallData.h"
#include "../ThrowAwayAccount.h"
#include "../WaitLimit.h"
#include "InstallSystem.h"
#include "InstallerTestSupport.h"
#include "UDatabaseFile.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

// A local account made for one test, with its home, removed at the end.
using TAccount = TThrowAwayAccount;

// What the account would be told when it starts the program: empty when
// it can work on its database.
String StartProblemAs(const TAccount& Account, const String& Database) {
  return RunWorkAgain({"start-problem", Database}, &Account);
}

// What a hostile account does to an installation it can reach, as that
// account: below Folder every folder it may rename is moved aside and made
// anew with the same names in it, each file (the database left out, as if
// moved away) a program of its own; every file it can replace or write in
// the other folders becomes that program. The program notes the account it
// runs as in Marker.
void ReplaceEverything(const String& Folder, const String& Marker, int& Round) {
  const std::string script = "#!/bin/sh\nid -u >>'" + Marker + "'\n";
  auto plant = [&](const fs::path& File) {
    const std::string temp = File.string() + ".planted";
    std::ofstream(temp) << script;
    chmod(temp.c_str(), 0755);
    if (rename(temp.c_str(), File.c_str()) == 0) return;
    unlink(temp.c_str());
    const int fd = open(File.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
    if (fd < 0) return;
    (void)!write(fd, script.data(), script.size());
    fchmod(fd, 0755);
    close(fd);
  };
  // The same tree, made anew by the account with its programs for files.
  std::function<void(const fs::path&, const fs::path&)> clone = [&](const fs::path& From, const fs::path& To) {
    mkdir(To.c_str(), 0755);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(From, ec)) {
      if (e.is_directory(ec) && !e.is_symlink(ec)) clone(e.path(), To / e.path().filename());
      else if (e.path().filename() != "ZTHVKCDB.dat") plant(To / e.path().filename());
    }
  };
  std::function<void(const fs::path&)> walk = [&](const fs::path& At) {
    const fs::path aside = At.string() + ".aside" + std::to_string(Round++);
    if (rename(At.c_str(), aside.c_str()) == 0) {
      clone(aside, At);
      return;
    }
    std::error_code ec;
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(At, ec)) names.push_back(e.path());
    for (const fs::path& p : names) {
      if (fs::is_directory(fs::symlink_status(p, ec))) walk(p);
      else if (p.filename() == "ZTHVKCDB.dat") rename(p.c_str(), (p.string() + ".moved").c_str());
      else plant(p);
    }
  };
  walk(Folder.c_str());
}

// Ends, at the end of a test, what runs the program file Program.
struct TProgramsEnded {
  String Program;
  ~TProgramsEnded() {
    for (int pid : RunningProcessesOf(Program)) kill(pid, SIGKILL);
  }
};

// Runs the program file Program (a stand-in that waits) as the account As,
// or as root without one; answers its process.
pid_t RunWaiting(const String& Program, const TAccount* As) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (As && (setgroups(1, &As->Gid) != 0 || setgid(As->Gid) != 0 || setuid(As->Uid) != 0)) _exit(126);
    execl(Program.c_str(), "Quilla", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace

// The work a test has done in a process of its own (StartWorkAgain): runs
// only in this program started again for it, named by QUILLA_TEST_WORK.
TEST(InstallerWork, DISABLED_Run) {
  const char* named = std::getenv("QUILLA_TEST_WORK");
  if (!named) GTEST_SKIP() << "only started again for a test's work";
  std::vector<std::string> work;
  std::istringstream in(named);
  for (std::string line; std::getline(in, line);) work.push_back(line);
  String said;
  if (work.size() == 4 && work[0] == "replace") {
    int round = std::stoi(work[3]);
    ReplaceEverything(work[1], work[2], round);
  } else if (work.size() == 2 && work[0] == "start-problem") {
    said = DatabaseStartProblem(work[1]);
  } else if (work.size() == 2 && work[0] == "hold") {
    // As the running program holds it: locked for itself alone, until
    // the test ends this process.
    sqlite3* db = nullptr;
    const bool held = sqlite3_open(work[1].c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) ==
                          SQLITE_OK;
    (void)!write(3, held ? "1" : "0", 1);
    for (;;) pause();
  } else {
    _exit(2);
  }
  (void)!write(3, said.data(), said.size());
  _exit(kWorkDone);
}

// After a sudo install for the cashier's account, the account replaces
// every file it can reach in the installation (and moves its database
// away): before root reinstalls, and again while the finish page shows.
// Root's reinstall, with 马上运行 ticked, is still that account's
// installation, and the program it starts runs as that account: nothing
// the account put there runs as root.
TEST_F(InstallerTest, NothingTheAccountPutInItsInstallationRunsAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cash("qa94r", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  const String root = cash.Home + "/", product = Product(root), marker = Scratch + "marker/ran";
  const TRemovedAtEnd markers{Scratch + "marker"};
  const TProgramsEnded ended{product + ProgramFileName};
  fs::create_directories(std::string(Scratch + "marker"));
  ASSERT_EQ(chmod((Scratch + "marker").c_str(), 0777), 0);
  ASSERT_NO_FATAL_FAILURE(InstallThroughSudo(cash.Name));

  // Each attack in a process of its own, its folders moved aside under
  // names of their own.
  int round = 0;
  auto attack = [&] {
    RunWorkAgain({"replace", root + "Zelto软件", marker, std::to_string(round)}, &cash);
    round += 100;
  };
  attack();
  ASSERT_FALSE(fs::exists(std::string(product + "DataBase/ZTHVKCDB.dat")));
  unsetenv("SUDO_USER");
  OpenTypePage();
  ASSERT_TRUE(Wizard->Reuse());
  EXPECT_NE(Wizard->lbUpdate->Caption().find("将更新用户" + cash.Name + "的安装"), String::npos)
      << Wizard->lbUpdate->Caption();
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  attack();
  ASSERT_TRUE(Wizard->cbRunProgram->Checked());
  SimulateKey('S', SIM_ALT);
  Pump();
  // The program started: the account's own (which notes who runs it), or
  // the installed one, if the account could not replace it.
  const String program = product + ProgramFileName;
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(std::string(marker)) || !RunningProcessesOf(program).empty(); }, 30))
      << "马上运行 started nothing";
  for (int pid : RunningProcessesOf(program)) {
    struct stat st{};
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) {
      EXPECT_EQ(st.st_uid, cash.Uid) << pid;
    }
  }
  std::ifstream in(marker);
  for (std::string line; std::getline(in, line);) EXPECT_EQ(line, std::to_string(cash.Uid)) << "run as " << line;
}

// Root installing through sudo starts in the programs folder: the product
// goes where only root can change it, the data folders are the account's.
// The account can neither rename the folders above the program nor put its
// own program in their place. Its home is still offered, with the warning
// that the account could then replace the program.
TEST_F(InstallerTest, ASudoInstallGoesWhereTheAccountCannotReplaceTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cash("qopt", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  ProgramsFolder = Scratch + "opt/";
  fs::create_directories(std::string(ProgramsFolder));
  ASSERT_EQ(chmod(ProgramsFolder.c_str(), 0755), 0);
  setenv("SUDO_USER", cash.Name.c_str(), 1);
  OpenPathPage();
  EXPECT_EQ(Wizard->EditRootPath->Text(), ProgramsFolder + ProductFolder);
  EXPECT_EQ(Wizard->lblOwnerWarn->Caption(), "");
  Wizard->InatallPath->SetPath(cash.Home);
  Pump();
  EXPECT_EQ(Wizard->lblOwnerWarn->Caption(), "注意：用户" + cash.Name + "可以改动此文件夹，能替换安装在这里的程序");
  SavePng("page4-account-home");
  Wizard->InatallPath->SetPath(ExcludeTrailingPathDelimiter(ProgramsFolder));
  Pump();
  EXPECT_EQ(Wizard->lblOwnerWarn->Caption(), "");
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  EndWizard();
  unsetenv("SUDO_USER");

  const String product = Product(ProgramsFolder);
  EXPECT_EQ(OwnerOf(product + ProgramFileName), 0u);
  EXPECT_EQ(OwnerOf(product + "DataBase/ZTHVKCDB.dat"), cash.Uid);
  // Each folder above the program, renamed or replaced by the account.
  for (const String& folder : {ProgramsFolder + "Zelto软件", ExcludeTrailingPathDelimiter(product)}) {
    SCOPED_TRACE(folder);
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(1, &cash.Gid) != 0 || setgid(cash.Gid) != 0 || setuid(cash.Uid) != 0) _exit(2);
      _exit(rename(folder.c_str(), (folder + ".aside").c_str()) == 0 ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the account moved it aside";
    EXPECT_TRUE(fs::is_directory(std::string(folder)));
  }
}

// Root's own installation, made in a folder another account owns (its
// home): that account could put its own program in place of root's at any
// time, so 马上运行 does not start it as root, and says why.
TEST_F(InstallerTest, RootRunsNoProgramInAFolderAnotherAccountMayChange) {
  if (geteuid() != 0) GTEST_SKIP() << "only root is kept from running the program";
  constexpr uid_t kAccount = 4242;
  ASSERT_EQ(chown(Home.c_str(), kAccount, kAccount), 0);
  const TRemovedAtEnd home{Home};
  const TProgramsEnded ended{Product(Home) + ProgramFileName};
  StartWizard();
  RunWizardToEnd(Home);
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  ASSERT_TRUE(Wizard->cbRunProgram->Checked());
  Boxes().clear();
  SimulateKey('S', SIM_ALT);
  SimulateKey(VK_RETURN);
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("没有启动Quilla管理软件：其他用户可以改动" + ExcludeTrailingPathDelimiter(Home) + "，"),
            String::npos)
      << Boxes()[0];
  EXPECT_TRUE(RunningProcessesOf(Product(Home) + ProgramFileName).empty());
}

// The account owns the product folder, its data folders and its desktop
// folders. It puts links, at every name the installer writes there (the
// temporary names and the final ones, and a folder's name), to files and a
// folder only root may read. A reinstall as root for that account leaves
// them as they were, and still completes.
TEST_F(InstallerTest, AReinstallAsRootWritesThroughNoLinkTheAccountPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cash("qlnk", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  ASSERT_NO_FATAL_FAILURE(InstallThroughSudo(cash.Name));
  const String root = cash.Home + "/", product = Product(root);
  ASSERT_EQ(OwnerOf(product + "DataBase"), cash.Uid);

  // Root's own files and folder, which the links point at.
  const String secrets = Scratch + "secrets/";
  fs::create_directories(std::string(secrets + "folder"));
  ASSERT_EQ(chmod(secrets.c_str(), 0700), 0);
  std::vector<String> secretFiles;
  auto secret = [&] {
    const String path = secrets + "s" + std::to_string(secretFiles.size());
    std::ofstream(path) << "root's own\n";
    chmod(path.c_str(), 0600);
    secretFiles.push_back(path);
    return path;
  };
  auto plant = [&](const String& At, const String& Target) {
    std::error_code ec;
    fs::remove(std::string(At), ec);
    ASSERT_EQ(symlink(Target.c_str(), At.c_str()), 0) << At;
    ASSERT_EQ(lchown(At.c_str(), cash.Uid, cash.Gid), 0);
  };
  for (const TInstallFile& f : PayloadFiles()) {
    plant(root + f.Dir + "." + f.FileName + ".part", secret());
    // (The shop's data files stay: the account keeps its own data.)
    if (!f.KeepExisting) plant(root + f.Dir + f.FileName, secret());
  }
  const std::vector<String> entries = FilesEndingIn(cash.Home + "/", ".desktop");
  ASSERT_EQ(entries.size(), 2u) << "the desktop entry and the menu entry";
  for (const String& entry : entries) {
    plant(entry + ".tmp", secret());
    plant(entry, secret());
  }
  // A folder of the product, moved aside and a link put in its place.
  fs::rename(std::string(product + "Helps"), std::string(product + "Helps.moved"));
  plant(product + "Helps", secrets + "folder");
  // In the data folders, which are given to the account: a second name of
  // root's own file, and a file of another account's. Neither is given.
  const String rootsFile = secret();
  ASSERT_EQ(link(rootsFile.c_str(), (product + "DataBase/second-name.dat").c_str()), 0);
  const String othersFile = product + "Backup/others.txt";
  std::ofstream(othersFile) << "another account's\n";
  constexpr uid_t kOtherUid = 4242;
  ASSERT_EQ(chown(othersFile.c_str(), kOtherUid, kOtherUid), 0);

  StartWizard();
  ASSERT_TRUE(Wizard->Reuse());
  RunWizardToEnd();
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  EndWizard();

  for (const String& path : secretFiles) {
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(ReadFile(path), "root's own\n") << path;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(st.st_uid, 0u) << path;
  }
  EXPECT_TRUE(fs::is_empty(std::string(secrets + "folder")));
  EXPECT_EQ(OwnerOf(othersFile), kOtherUid);
  // What was written is there, in files and folders of its own.
  for (const String& path : {product + "Quilla", product + "Helps/MiniCN.html", product + "DataBase/ZTDB.ini"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(std::string(path)))) << path;
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(std::string(product + "Helps"))));
  for (const String& entry : entries) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(std::string(entry)))) << entry;
    EXPECT_EQ(OwnerOf(entry), cash.Uid) << entry;
  }
  unsetenv("SUDO_USER");
}

// Installed through sudo from one cashier's account; the technician later
// runs the installer through sudo from another account, and then as plain
// root: the installation stays the first account's, data and entries, the
// wizard says whose installation it updates, and that account can still
// start on its database.
TEST_F(InstallerTest, AReinstallFromAnotherAccountKeepsTheDataWithTheInstallationsAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cashb("qcb", Scratch + "cashb"), cashc("qcc", Scratch + "cashc");
  if (!cashb.Made || !cashc.Made) GTEST_SKIP() << "no local account can be made here";
  ASSERT_NO_FATAL_FAILURE(InstallThroughSudo(cashb.Name));
  const String product = Product(cashb.Home + "/");
  const String database = product + "DataBase/ZTHVKCDB.dat";
  ASSERT_EQ(OwnerOf(database), cashb.Uid);
  ASSERT_EQ(StartProblemAs(cashb, database), "");

  struct TCase {
    const char* Asker;  // SUDO_USER, or none for root itself
  };
  const TCase cases[] = {{cashc.Name.c_str()}, {nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Asker ? c.Asker : "root");
    if (c.Asker) setenv("SUDO_USER", c.Asker, 1);
    else unsetenv("SUDO_USER");
    fs::remove(std::string(cashb.Home + "/Desktop/Quilla.desktop"));
    // Left readable to all by an earlier install.
    for (const String& file : AccountFiles()) ASSERT_EQ(chmod((product + file).c_str(), 0644), 0) << file;
    OpenTypePage();
    ASSERT_TRUE(Wizard->Reuse());
    EXPECT_NE(Wizard->lbUpdate->Caption().find("将更新用户" + cashb.Name + "的安装"), String::npos)
        << Wizard->lbUpdate->Caption();
    SavePng(String("page3-update-") + (c.Asker ? "sudo" : "root"));
    Next();
    ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
    ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
    EXPECT_NE(Wizard->mInstallReport->Lines()->Text().find("更新用户" + cashb.Name + "的安装"), String::npos);
    Finish();
    EndWizard();
    for (const String& path : {product + "DataBase", database, product + "DataBase/ZTConF.ini", product + "Backup",
                               product + "EventLog", product + "EventLog/Error.txt", product + "LibaryDir/ZTPrintIF.ini",
                               cashb.Home + "/Desktop/Quilla.desktop"})
      EXPECT_EQ(OwnerOf(path), cashb.Uid) << path;
    // What the printer files and device settings hold is the account's alone.
    for (const String& file : AccountFiles()) {
      struct stat st{};
      ASSERT_EQ(lstat((product + file).c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
    }
    EXPECT_FALSE(fs::exists(std::string(cashc.Home + "/Desktop/Quilla.desktop")));
    EXPECT_EQ(StartProblemAs(cashb, database), "");
  }
  unsetenv("SUDO_USER");
}

// Root's installation while the installed program file runs twice: as root,
// and as another account (on a display of its own, say). Only root's
// process can use the installation: the reinstall's question lists it
// alone and says whose it is; once it has ended the reinstall goes on,
// the other account's still running.
TEST_F(InstallerTest, OnlyProcessesThatCanUseTheInstallationHoldAReinstallUp) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another account";
  TAccount other("qo110", Scratch + "other");
  if (!other.Made) GTEST_SKIP() << "no local account can be made here";
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  // The installed program, a stand-in that waits, run by both.
  const String program = Product(Home) + ProgramFileName;
  const TProgramsEnded ended{program};
  fs::remove(std::string(program));
  fs::copy_file("/bin/sleep", std::string(program));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const pid_t others = RunWaiting(program, &other), roots = RunWaiting(program, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return RunningProcessesOf(program).size() == 2; }));

  ASSERT_NO_FATAL_FAILURE(NextOnAReinstallEscaped());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("用户 root的Quilla管理软件正在运行（进程号 " + std::to_string(roots) + "）"), String::npos)
      << Boxes()[0];
  EXPECT_EQ(Boxes()[0].find(std::to_string(others)), String::npos) << Boxes()[0];

  kill(roots, SIGKILL);
  waitpid(roots, nullptr, 0);
  Boxes().clear();
  SimulateKey('N', SIM_ALT);
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(RunningProcessesOf(program), std::vector<int>{others});
  Finish();
}

// Root reinstalling the cashier's installation while its program file runs
// three times: as the cashier, as root (root's own copy, started from a
// root terminal) and as a third account. Root's and the cashier's can use
// the installation: the question lists both with their accounts, and the
// third account's not; once they have ended the reinstall goes on.
TEST_F(InstallerTest, RootsOwnCopyOfAnAccountsProgramHoldsUpRootsReinstallOfIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cash("qcr", Scratch + "cashr"), third("qct", Scratch + "third");
  if (!cash.Made || !third.Made) GTEST_SKIP() << "no local account can be made here";
  ASSERT_NO_FATAL_FAILURE(InstallThroughSudo(cash.Name));
  unsetenv("SUDO_USER");
  const String program = Product(cash.Home + "/") + ProgramFileName;
  const TProgramsEnded ended{program};
  fs::remove(std::string(program));
  fs::copy_file("/bin/sleep", std::string(program));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const pid_t cashiers = RunWaiting(program, &cash), roots = RunWaiting(program, nullptr),
              thirds = RunWaiting(program, &third);
  ASSERT_TRUE(PumpUntil([&] { return RunningProcessesOf(program).size() == 3; }));

  ASSERT_NO_FATAL_FAILURE(NextOnAReinstallEscaped());
  ASSERT_EQ(Boxes().size(), 1u);
  const String box = Boxes()[0];
  for (const String& part : {String("用户 "), String("root"), cash.Name})
    EXPECT_NE(box.find(part), String::npos) << part << " in " << box;
  EXPECT_NE(box.find(std::to_string(roots)), String::npos) << box;
  EXPECT_NE(box.find(std::to_string(cashiers)), String::npos) << box;
  EXPECT_EQ(box.find(std::to_string(thirds)), String::npos) << box;
  EXPECT_EQ(box.find(third.Name), String::npos) << box;

  for (pid_t pid : {roots, cashiers}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  Boxes().clear();
  SimulateKey('N', SIM_ALT);
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_NE(Wizard->mInstallReport->Lines()->Text().find("更新用户" + cash.Name + "的安装"), String::npos);
  EXPECT_EQ(RunningProcessesOf(program), std::vector<int>{thirds});
  Finish();
}

namespace {

// The commands of the README's ```sh boxes, one text per box.
std::vector<std::string> ReadmeShellBoxes() {
  std::ifstream in(README_FILE);
  std::vector<std::string> boxes;
  std::string box;
  bool inBox = false;
  for (std::string line; std::getline(in, line);) {
    std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (!inBox && trimmed == "```sh") {
      inBox = true;
      box.clear();
    } else if (inBox && trimmed == "```") {
      inBox = false;
      boxes.push_back(box);
    } else if (inBox) {
      box += trimmed + "\n";
    }
  }
  return boxes;
}

// The value of Key in [Section] of an ini file; "(none)" when absent.
std::string IniValue(const std::string& File, const std::string& Section, const std::string& Key) {
  std::ifstream in(File);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') section = line.substr(1, line.find(']') - 1);
    else if (section == Section && line.rfind(Key + "=", 0) == 0) return line.substr(Key.size() + 1);
  }
  return "(none)";
}

}  // namespace

// Each command the README gives for the counter's devices (its ```sh boxes)
// works as written, run by the cashier's account in its home, on an
// installation made through sudo into the programs folder, where the folder
// holding the device settings is root's: every box ends well, the settings
// say what the README says they will, and every file stays the account's.
TEST_F(InstallerTest, TheReadmesDeviceCommandsWorkAsTheCashiersAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  TAccount cash("qdev", Scratch + "cash");
  if (!cash.Made) GTEST_SKIP() << "no local account can be made here";
  const std::vector<std::string> boxes = ReadmeShellBoxes();
  ASSERT_GE(boxes.size(), 6u) << "the README's device commands";
  ProgramsFolder = Scratch + "opt/";
  fs::create_directories(std::string(ProgramsFolder));
  ASSERT_EQ(chmod(ProgramsFolder.c_str(), 0755), 0);
  setenv("SUDO_USER", cash.Name.c_str(), 1);
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  EndWizard();
  unsetenv("SUDO_USER");
  const std::string product = Product(ProgramsFolder);
  const std::string written = "/opt/Zelto软件/Quilla管理软件/";
  ASSERT_EQ(written.substr(5), product.substr(product.size() - (written.size() - 5))) << "the README's folder";

  for (std::string box : boxes) {
    SCOPED_TRACE(box);
    ASSERT_NE(box.find(written.substr(0, written.size() - 1)), std::string::npos) << "a device command names the folder";
    const std::string from = written.substr(0, written.size() - 1), to = product.substr(0, product.size() - 1);
    for (std::size_t at = 0; (at = box.find(from, at)) != std::string::npos; at += to.size()) box.replace(at, from.size(), to);
    const std::string said = Scratch + "said.txt";
    // Everything the child needs is made before the fork: the installer's
    // threads may hold the allocator's lock at that moment.
    const std::string homeVar = "HOME=" + cash.Home;
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-e"), const_cast<char*>("-c"),
                          box.data(), nullptr};
    char* const envp[] = {const_cast<char*>(homeVar.c_str()), const_cast<char*>("PATH=/usr/bin:/bin"),
                          const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
      if (setgroups(1, &cash.Gid) != 0 || setgid(cash.Gid) != 0 || setuid(cash.Uid) != 0) _exit(125);
      if (chdir(cash.Home.c_str()) != 0) _exit(124);
      execve("/bin/sh", argv, envp);
      _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the commands did not end within " << kWaitLimit.count() << " s";
        break;
      }
      usleep(10000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << ReadFile(said);
  }

  const std::string printers = product + "LibaryDir/ZTPrintIF.ini";
  const std::string readers = product + "LibaryDir/CardReader.ini";
  EXPECT_EQ(IniValue(printers, "Ports", "USB"), "dev:/dev/usb/lp0");
  EXPECT_EQ(IniValue(printers, "Ports", "TCP"), "tcp:192.168.1.88:9100");
  EXPECT_EQ(IniValue(printers, "Ports", "COM1"), "file:../PrinterCOM1.bin") << "the other ports as they were";
  EXPECT_EQ(IniValue(printers, "AnswersStatus", "TCP"), "no");
  EXPECT_EQ(IniValue(readers, "Port100", "Device"), "/dev/ttyUSB0");
  EXPECT_EQ(IniValue(readers, "Port100", "Baud"), "9600");
  EXPECT_EQ(IniValue(readers, "Port100", "CardFile"), "(none)");
  EXPECT_NE(IniValue(readers, "Port0", "CardFile"), "(none)") << "the other readers as they were";
  EXPECT_EQ(ReadFile(product + "DataBase/CardOnReader.txt"), "") << "the card put on the reader, then taken away";
  for (const std::string& f : {printers, readers, product + "DataBase/CardOnReader.txt"})
    EXPECT_EQ(OwnerOf(f), cash.Uid) << f;
  for (const auto& e : fs::directory_iterator(cash.Home))
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << "left behind: " << e.path();
}
