// The installer's routines outside its window: the install record, the
// product folder tree, the desktop and menu entries, and the database
// connection dialog with its checks and its connection strings.
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "InstallData.h"
#include "InstallSystem.h"
#include "InstallerTestSupport.h"
#include "UDataBaseReg.h"
#include "shell/Registry.h"
#include "shell/ShellApi.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

TEST_F(InstallerTest, InstallRecordIsWrittenWholeReadBackAndDeleted) {
  TZTRegInfo none;
  none.SetupPath = "stale";
  ReadInstallRecord(none);
  EXPECT_FALSE(none.Valid);
  EXPECT_TRUE(none.SetupPath.empty());
  // Reading makes nothing: no key, and no file in the machine's settings.
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(InstallRecordKey));
  }
  EXPECT_FALSE(fs::exists(std::string(Scratch + "machine"))) << "made by reading the record";

  TZTRegInfo r = NewInstallRecord("/opt/shop/", TInstallOwner{true, 1234, 1234, "cashier", "/home/cashier"});
  ASSERT_TRUE(WriteInstallRecord(r));
  TZTRegInfo back;
  ReadInstallRecord(back);
  EXPECT_TRUE(back.Valid);
  for (auto field : {&TZTRegInfo::RelDateTime, &TZTRegInfo::RelVersion, &TZTRegInfo::UpdateAddr,
                     &TZTRegInfo::InstallTime, &TZTRegInfo::SetupPath, &TZTRegInfo::DBVersion, &TZTRegInfo::DBType,
                     &TZTRegInfo::SysID, &TZTRegInfo::Netproperty, &TZTRegInfo::TouchScreen,
                     &TZTRegInfo::SetupAccount})
    EXPECT_EQ(back.*field, r.*field);
  EXPECT_EQ(back.DBType, "ACCESSDB");
  EXPECT_EQ(back.SetupAccount, "cashier");
  EXPECT_EQ(back.InstallTime.size(), 19u);

  // A newer record replaces the older one whole: no value of it stays.
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(InstallRecordKey, false));
    reg.WriteString("Leftover", "x");
  }
  ASSERT_TRUE(WriteInstallRecord(NewInstallRecord("/srv/pos/", {})));
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(InstallRecordKey, false));
    EXPECT_FALSE(reg.ValueExists("Leftover"));
    EXPECT_EQ(reg.ReadString("SetupPath"), "/srv/pos/");
  }

  DeleteInstallRecord();
  DeleteInstallRecord();  // a missing record is no failure
  ReadInstallRecord(back);
  EXPECT_FALSE(back.Valid);
}

TEST_F(InstallerTest, TargetFoldersAreMadeUnderAnExistingParentOnly) {
  struct TCase {
    String Root;
    bool Made;
  };
  const TCase cases[] = {
      {Scratch + "new/", true},                // the root itself is made (one level)
      {Scratch + "new/", true},                // an existing tree is fine
      {Scratch + "no/such/parent/", false},    // its parent is missing
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CreateTargetDirs(c.Root), c.Made) << c.Root;
    for (const String& folder : ProductFolders()) EXPECT_EQ(fs::is_directory(c.Root + folder), c.Made) << folder;
  }
}

// An installation made before the program's folders stayed root's: its
// product folder and a library folder an account's, open to all. Root
// making the tree again takes them back, and leaves the data folders with
// their account.
TEST_F(InstallerTest, RootTakesBackTheProgramsFoldersFromAnAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "only root takes folders back";
  const String root = Scratch + "root/", product = Product(root);
  const TRemovedAtEnd removed{root};
  ASSERT_TRUE(CreateTargetDirs(root));
  constexpr uid_t kAccount = 4242;
  for (const String& folder : {product, product + "LibaryDir", product + "DataBase"}) {
    ASSERT_EQ(chown(folder.c_str(), kAccount, kAccount), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  }
  ASSERT_TRUE(CreateTargetDirs(root));
  for (const String& folder : {product, product + "LibaryDir"}) {
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
  EXPECT_EQ(OwnerOf(product + "DataBase"), kAccount);
}

TEST_F(InstallerTest, ShortcutsFollowTheFlagsAndReportEachLink) {
  StartWizard();
  const String root = Scratch + "root/";
  MakeInstalledProgram(root);
  const String desktop = Home + "Desktop/Quilla.desktop";
  const String menu = Home + ".local/share/applications/" + ProductFolder + "Quilla.desktop";
  struct TCase {
    WORD Content;
    BYTE Flags;
    bool Result;
    bool Desktop;
    bool Menu;
    std::vector<String> Report;  // newest first
  };
  const TCase cases[] = {
      {270, 7, true, true, true, {"成功创建开始菜单快捷方式", "成功创建Quilla桌面快捷方式"}},
      {270, 6, true, false, true, {"成功创建开始菜单快捷方式"}},
      {270, 1, true, true, false, {"成功创建Quilla桌面快捷方式"}},
      {0x0106, 7, true, false, false, {}},  // program files not chosen
      {0x000E, 7, false, false, false, {}},  // no choice made at all
  };
  for (const TCase& c : cases) {
    fs::remove(desktop);
    fs::remove(menu);
    Wizard->mInstallReport->Lines()->Clear();
    EXPECT_EQ(CreateShortcuts(Wizard->Handle(), c.Content, root, c.Flags), c.Result) << int(c.Flags);
    EXPECT_EQ(fs::exists(desktop), c.Desktop) << int(c.Flags);
    EXPECT_EQ(fs::exists(menu), c.Menu) << int(c.Flags);
    EXPECT_EQ(Lines(Wizard->mInstallReport), c.Report) << int(c.Flags);
    if (!c.Report.empty()) {
      EXPECT_EQ(Wizard->InstallInfoList->Caption(), c.Report.front());
    }
  }
}

// On a Chinese desktop the desktop folder is ~/桌面, as the user's folder
// settings say; the link goes there and no ~/Desktop is made for it.
TEST_F(InstallerTest, TheDesktopLinkLandsInTheFolderTheUsersSettingsName) {
  StartWizard();
  const String root = Scratch + "root/";
  MakeInstalledProgram(root);
  const String settings = Scratch + "xdg/";
  fs::create_directories(settings);
  std::ofstream(settings + "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n";
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  unsetenv("XDG_DESKTOP_DIR");
  fs::remove_all(Home + "Desktop");
  EXPECT_TRUE(CreateShortcuts(Wizard->Handle(), 270, root, 1));
  TShellLink link;
  ASSERT_EQ(link.Load(Home + "桌面/Quilla.desktop"), S_OK);
  EXPECT_EQ(link.GetPath(), root + ProductFolder + ProgramFileName);
  EXPECT_FALSE(fs::exists(Home + "Desktop"));
}

// An install that could not write its record is refused on the folder page,
// before anything is copied, with what to do about it. So is one whose
// record would lie in a folder another account may write (the README's
// second way, with the variable naming a shared folder): there the record,
// which names the account an installation belongs to, could be rewritten
// or taken, and a record found there is not taken either.
TEST_F(InstallerTest, MachineSettingsThatCannotBeWrittenAreFoundBeforeTheCopy) {
  EXPECT_EQ(InstallRecordProblem(), "");
  // Root may write anywhere: a read-only file system stops it too, else a
  // path through a file.
  const String ro = Scratch + "ro/";
  fs::create_directories(ro);
  String machine = ro + "quilla";
  const bool mounted = mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
  if (!mounted) {
    std::ofstream(Scratch + "afile") << "x";
    machine = Scratch + "afile/quilla";
  }
  const String shared = Scratch + "shared/";
  fs::create_directories(shared);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  std::ofstream(shared + "registry.dat") << "QUILLA-REGISTRY 1\n[SOFTWARE\\Zelto软件\\Quilla管理软件]\n"
                                            "\"SetupPath\"=sz:\"/tmp/theirs/\"\n\"SetupAccount\"=sz:\"mallory\"\n";
  struct TCase {
    const char* What;
    String Folder;
    String Said;  // in the problem
    const char* Png;
  } cases[] = {
      {"a folder that cannot be written", machine, mounted ? "磁盘为只读" : "路径中有一项不是文件夹",
       "page4-machine-settings"},
      {"a folder others may write", shared, "其他用户可以改动" + ExcludeTrailingPathDelimiter(shared),
       "page4-machine-settings-shared"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    setenv("QUILLA_MACHINE_CONFIG", c.Folder.c_str(), 1);
    TZTRegInfo record;
    ReadInstallRecord(record);
    EXPECT_FALSE(record.Valid) << "a record was taken: " << record.SetupAccount;
    const String problem = InstallRecordProblem();
    EXPECT_NE(problem.find(ExcludeTrailingPathDelimiter(c.Folder)), String::npos) << problem;
    EXPECT_NE(problem.find(c.Said), String::npos) << problem;

    OpenPathPage();
    Boxes().clear();
    SimulateKey('N', SIM_ALT);
    SimulateKey(VK_RETURN);
    Pump(10);
    EXPECT_EQ(Wizard->PageIndex(), 4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("不能写入本机设置（" + problem + "）"), String::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("用 sudo 运行安装程序"), String::npos) << "as the README says";
    EXPECT_NE(Boxes()[0].find("QUILLA_MACHINE_CONFIG"), String::npos);
    EXPECT_NE(Boxes()[0].find("其他用户不能改动的文件夹"), String::npos) << Boxes()[0];
    EXPECT_FALSE(fs::exists(Home + "Zelto软件")) << "nothing is made or copied";
    SavePng(c.Png);
    EndWizard();
  }
  if (mounted) umount2(ro.c_str(), MNT_DETACH);
  EXPECT_NE(ReadFile(shared + "registry.dat").find("mallory"), std::string::npos) << "the shared file was rewritten";
}

TEST(ConnectionStringValue, KeepsEveryValueOneValue) {
  const String values[] = {"sa", "", "p;Provider=evil", "a=b", "say \"hi\"", "it's", " padded ", "密码"};
  for (const String& v : values) {
    const TDBInitData d = BuildDBInitData("srv", "ZTHV", "sa", v);
    TADOConnection c(nullptr);
    c.SetConnectionString(d.Joined());
    EXPECT_EQ(c.ConnectionParam("Password"), v) << d.Joined();
    EXPECT_EQ(c.ConnectionParam("Provider"), "SQLOLEDB.1") << d.Joined();
    EXPECT_EQ(c.ConnectionParam("Data Source"), "srv") << d.Joined();
  }
  EXPECT_EQ(BuildDBInitData("srv", "ZTHV", "sa", "pw").Joined(),
            "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=true;User ID=sa;Initial Catalog=ZTHV;Data Source=srv");
}

TEST_F(InstallerTest, ConnectionDialogChecksEachFieldAndFocusesIt) {
  InitApplication();
  auto form = std::make_unique<TDQDataBaseRegForm>(nullptr);
  form->Show();
  Pump();
  struct TCase {
    String Server, DBName, User, Password;
    String Message;
    TEdit* TDQDataBaseRegForm::*Focus;
  };
  const TCase cases[] = {
      {"", "ZTHV", "sa", "pw", "请输入服务器的名称！", &TDQDataBaseRegForm::ServerNameET},
      {"srv", "", "sa", "pw", "请输入数据库名称！", &TDQDataBaseRegForm::DBNameET},
      {"srv", "ZTHV", "", "pw", "请输入用户ID！", &TDQDataBaseRegForm::UserNameET},
      {"srv", "ZTHV", "sa", "", "请输入用户密码！", &TDQDataBaseRegForm::UserPasswordET},
  };
  for (const TCase& c : cases) {
    Boxes().clear();
    form->ServerNameET->SetText(c.Server);
    form->DBNameET->SetText(c.DBName);
    form->UserNameET->SetText(c.User);
    form->UserPasswordET->SetText(c.Password);
    SimulateKey(VK_RETURN);  // answers the box
    form->BtOKClick(form->BtOK);
    Pump();
    ASSERT_EQ(Boxes().size(), 1u) << c.Message;
    EXPECT_NE(Boxes()[0].find(c.Message), String::npos) << Boxes()[0];
    EXPECT_EQ(form->ActiveControl(), form.get()->*c.Focus) << c.Message;
    EXPECT_EQ(form->Label2->Caption(), "");
  }

  // Every field filled: the server cannot be reached from here, which is
  // said; the parameters are kept as typed and not taken as valid.
  Boxes().clear();
  form->ServerNameET->SetText("db.example");
  form->DBNameET->SetText("  ZTHV  ");
  form->UserNameET->SetText("sa");
  form->UserPasswordET->SetText("x;y");
  SimulateKey(VK_RETURN);
  form->BtOKClick(form->BtOK);
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("不能连接数据库，请检查您的数据库服务器！"), String::npos);
  EXPECT_EQ(form->Label2->Caption(), "");
  EXPECT_FALSE(form->ConnDBData.Valid);
  EXPECT_EQ(form->ConnDBData.DBName, "  ZTHV  ");
  EXPECT_NE(form->TargetConnectionString.find("Initial Catalog=ZTHV;"), String::npos);
  EXPECT_NE(form->MasterConnectionString.find("Initial Catalog=master;"), String::npos);
  EXPECT_NE(form->MasterConnectionString.find("Password=\"x;y\";"), String::npos);
  EXPECT_FALSE(form->ADOConnection1->Connected());
  EXPECT_FALSE(fs::exists("db.example"));  // never taken for a database file
  form->UserPasswordET->OnExit = TNotifyEvent();  // closing is not leaving the edit to check
  form->Close();
  Pump();
}

// The reinstall's check for a running program finds it also when its file
// was already replaced on the disk (the process then runs a deleted file).
TEST_F(InstallerTest, ARunningProgramIsFoundAfterItsFileWasReplaced) {
  const String folder = Scratch + "prog/", program = folder + "Quilla";
  fs::create_directories(std::string(folder));
  fs::copy_file("/bin/sleep", std::string(program));
  const pid_t running = fork();
  if (running == 0) {
    execl(program.c_str(), "Quilla", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_TRUE(PumpUntil([&] { return RunningProcessesOf(program) == std::vector<int>{running}; }));
  // Replaced as the installer replaces it: a new file renamed over it.
  fs::copy_file("/bin/sleep", std::string(folder + "new"));
  fs::rename(std::string(folder + "new"), std::string(program));
  EXPECT_EQ(RunningProcessesOf(program), std::vector<int>{running});
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_TRUE(RunningProcessesOf(program).empty());
}

namespace {

// While it lives, a thread keeps exchanging two names in a folder, as an
// account can in a folder of its own, millions of times a second.
class TNameSwapper {
 public:
  TNameSwapper(const String& A, const String& B)
      : FThread([this, A, B] {
          while (!FStop) renameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE);
        }) {}
  ~TNameSwapper() {
    FStop = true;
    FThread.join();
  }
  TNameSwapper(const TNameSwapper&) = delete;
  TNameSwapper& operator=(const TNameSwapper&) = delete;

 private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace

// The account's backup folder holds a file root made, which the hand-over
// gives to the account, and a second name of a file of root's own, which it
// must not give; the two names are swapped all the while. However the
// swaps fall, root's own file stays root's.
TEST_F(InstallerTest, TheHandOverGivesNothingASwappedNamePutsInItsPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files to another account";
  const String root = Scratch + "root/", product = Product(root);
  const TRemovedAtEnd removed{root};
  ASSERT_TRUE(CreateTargetDirs(root));
  const String secret = Scratch + "secret", given = product + "Backup/given.dat", second = product + "Backup/second.dat";
  std::ofstream(secret) << "root's own\n";
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  std::ofstream(given) << "the account's backup\n";
  ASSERT_EQ(link(secret.c_str(), second.c_str()), 0);
  const int givenFd = open(given.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(givenFd, 0);
  constexpr uid_t kAccount = 4242;
  const TInstallOwner owner{true, kAccount, kAccount, "cashier", ExcludeTrailingPathDelimiter(Home)};
  {
    const TNameSwapper swapper(given, second);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < end;) {
      ASSERT_EQ(fchown(givenFd, 0, 0), 0);  // root's again, to be given again
      GiveDataToOwner(root, owner);
      struct stat st{};
      ASSERT_EQ(stat(secret.c_str(), &st), 0);
      ASSERT_EQ(st.st_uid, 0u) << "root's own file was given to the account";
    }
  }
  // With the names left alone, the account's file is given.
  ASSERT_EQ(fchown(givenFd, 0, 0), 0);
  EXPECT_EQ(GiveDataToOwner(root, owner), "");
  struct stat st{};
  ASSERT_EQ(fstat(givenFd, &st), 0);
  EXPECT_EQ(st.st_uid, kAccount);
  close(givenFd);
}

// The account's folder settings are a FIFO: the entries are still made for
// it (on its desktop folder by default), and nothing opens the FIFO, which
// would hold the install until somebody writes to it.
TEST_F(InstallerTest, AFifoForTheAccountsFolderSettingsHoldsNothingUp) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  StartWizard();
  const String root = Scratch + "root/";
  MakeInstalledProgram(root);
  constexpr uid_t kAccount = 4242;
  const String home = Scratch + "cash/", fifo = home + ".config/user-dirs.dirs";
  const TRemovedAtEnd homeRemoved{home};
  fs::create_directories(std::string(home + ".config"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const String& path : {home, home + ".config", fifo}) ASSERT_EQ(lchown(path.c_str(), kAccount, kAccount), 0);
  // Somebody waiting to read the FIFO lets a writer open it at once: then
  // it is noted, and the reader let go with nothing to read.
  std::atomic<bool> done{false}, opened{false};
  std::thread watch([&] {
    while (!done) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const TInstallOwner owner{true, kAccount, kAccount, "cashier", ExcludeTrailingPathDelimiter(home)};
  const bool made = CreateShortcuts(Wizard->Handle(), 270, root, 1, owner);
  done = true;
  watch.join();
  EXPECT_FALSE(opened) << "the FIFO was opened";
  EXPECT_TRUE(made);
  EXPECT_EQ(OwnerOf(home + "Desktop/Quilla.desktop"), kAccount);
}

// Whose installation a reinstall by root updates: the account its record
// names, whoever asks; for a record written before records named it, the
// account its product folder was given to then; a first install (no
// record, or another folder) is the asker's.
TEST_F(InstallerTest, TheRecordNamesWhoseInstallationItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for another account";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  const String root = Scratch + "root/", product = Product(root);
  const TRemovedAtEnd removed{root};
  ASSERT_TRUE(CreateTargetDirs(root));
  const TInstallOwner asker{true, 4242, 4242, "asker", "/home/asker"};
  auto record = [&](const String& Path, const String& Account) {
    TZTRegInfo r = NewInstallRecord(Path, {});
    r.SetupAccount = Account;
    return r;
  };
  struct TCase {
    const char* What;
    TZTRegInfo Record;
    uid_t FolderOwner;
    String Expected;  // the account's name, empty for root's own
  };
  const TCase cases[] = {
      {"names the account", record(root, "nobody"), 0, "nobody"},
      {"names root", record(root, "root"), nobody->pw_uid, ""},
      {"older record, folder given", record(root, ""), nobody->pw_uid, "nobody"},
      {"older record, folder root's", record(root, ""), 0, ""},
      {"another folder's record", record(Scratch + "other/", "nobody"), 0, "asker"},
      {"no record", TZTRegInfo{}, nobody->pw_uid, "asker"},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(chown(product.c_str(), c.FolderOwner, c.FolderOwner), 0);
    const TInstallOwner owner = InstallationOwner(root, asker, c.Record);
    EXPECT_EQ(owner.Valid ? owner.Name : String(), c.Expected) << c.What;
  }
}

// What lies in the account's folders from before (when the product folder
// was its own) is given only where it is the account's to have: a link, to
// a folder or to a file, is neither followed nor given, and a file of a
// third account stays that account's.
TEST_F(InstallerTest, TheHandOverFollowsNoLinkAndTakesNoOtherAccountsFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files to another account";
  const String root = Scratch + "root/", product = Product(root), secrets = Scratch + "secrets/";
  const TRemovedAtEnd removed{root}, secretsRemoved{secrets};
  ASSERT_TRUE(CreateTargetDirs(root));
  fs::create_directories(std::string(secrets + "folder"));
  std::ofstream(std::string(secrets + "folder/inside")) << "root's own\n";
  std::ofstream(std::string(secrets + "file")) << "root's own\n";
  ASSERT_EQ(symlink((secrets + "folder").c_str(), (product + "Backup/folder").c_str()), 0);
  ASSERT_EQ(symlink((secrets + "file").c_str(), (product + "PrinterUSB.bin").c_str()), 0);
  ASSERT_EQ(symlink((secrets + "file").c_str(), (product + "DataBase/file").c_str()), 0);
  constexpr uid_t kAccount = 4242, kThird = 4243;
  const String third = product + "EventLog/third.log";
  std::ofstream(std::string(third)) << "a third account's\n";
  ASSERT_EQ(chown(third.c_str(), kThird, kThird), 0);
  const TInstallOwner owner{true, kAccount, kAccount, "cashier", ExcludeTrailingPathDelimiter(Home)};
  EXPECT_EQ(GiveDataToOwner(root, owner), "");
  for (const String& path : {secrets + "folder", secrets + "folder/inside", secrets + "file"})
    EXPECT_EQ(OwnerOf(path), 0u) << path << " was given to the account";
  EXPECT_EQ(OwnerOf(third), kThird);
  EXPECT_EQ(OwnerOf(product + "Backup"), kAccount);  // what is the account's is given
}

// Root runs a program only where no other account may change it: neither
// the file nor any folder above it is another account's or writable by
// others (a shared folder with the sticky bit lets nobody rename what is
// not theirs).
TEST_F(InstallerTest, ThePathOthersCanChangeIsTheFirstThatIsNotRootsAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only root's own files are judged here";
  const String top = Scratch + "path/";
  const TRemovedAtEnd removed{top};
  fs::create_directories(std::string(top + "folder"));
  ASSERT_EQ(chmod(Scratch.c_str(), 0755), 0);
  ASSERT_EQ(chmod(top.c_str(), 0755), 0);
  const String folder = fs::canonical(std::string(top + "folder")).string(), file = folder + "/Quilla";
  std::ofstream(std::string(file)) << "program";
  constexpr uid_t kAccount = 4242;
  struct TCase {
    const char* What;
    mode_t FolderMode;
    uid_t FolderOwner;
    mode_t FileMode;
    uid_t FileOwner;
    String Expected;
  };
  const TCase cases[] = {
      {"root's alone", 0755, 0, 0755, 0, ""},
      {"a shared folder with the sticky bit", 01777, 0, 0755, 0, ""},
      {"a folder all may write in", 0777, 0, 0755, 0, folder},
      {"a folder the group may write in", 0775, 0, 0755, 0, folder},
      {"a folder of another account", 0755, kAccount, 0755, 0, folder},
      {"a file all may write", 0755, 0, 0757, 0, file},
      {"a file of another account", 0755, 0, 0755, kAccount, file},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(chown(folder.c_str(), c.FolderOwner, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);
    ASSERT_EQ(chown(file.c_str(), c.FileOwner, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), c.FileMode), 0);
    EXPECT_EQ(PathOthersCanChange(file), c.Expected) << c.What;
  }
}

// A "CtroPanelReg.reg" beside the installer is what root imports into the
// settings when the copy runs. One another account could have put there or
// changed (its own file, one all may write, one in a folder of the
// account's, a link) is not read at all; and none changes the install
// record, even one that names its key or deletes a key above it.
TEST_F(InstallerTest, RootImportsNoRegionalSettingsAnAccountCouldHavePlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "only root is kept from another account's settings file";
  ASSERT_TRUE(WriteInstallRecord(NewInstallRecord(Home, TInstallOwner{})));
  const String folder = Scratch + "installer/", good = Scratch + "good.reg";
  constexpr uid_t kAccount = 4242;
  const String planted =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QuillaTest]\r\n\"Planted\"=\"yes\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zelto软件\\Quilla管理软件]\r\n\"SetupPath\"=\"/home/other/\"\r\n";
  struct TCase {
    const char* What;
    String Text;
    uid_t FileOwner;
    mode_t FileMode;
    uid_t FolderOwner;
    bool Link;
    bool Imported;
  };
  const TCase cases[] = {
      {"root's file in root's folder", planted, 0, 0644, 0, false, true},
      {"and a key above the record deleted", planted + "\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n", 0, 0644, 0, false,
       true},
      {"the account's file", planted, kAccount, 0644, 0, false, false},
      {"a file all may write", planted, 0, 0666, 0, false, false},
      {"a folder of the account's", planted, 0, 0644, kAccount, false, false},
      {"a link to root's file", planted, 0, 0644, 0, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(std::string(folder));
    fs::create_directories(std::string(folder));
    ASSERT_EQ(chown(folder.c_str(), c.FolderOwner, c.FolderOwner), 0);
    const String file = folder + RegionalSettingsFileName;
    const String written = c.Link ? good : file;
    std::ofstream(std::string(written), std::ios::binary) << c.Text;
    ASSERT_EQ(chown(written.c_str(), c.FileOwner, c.FileOwner), 0);
    ASSERT_EQ(chmod(written.c_str(), c.FileMode), 0);
    if (c.Link) {
      ASSERT_EQ(symlink(good.c_str(), file.c_str()), 0);
    }
    {
      TRegistry user;
      user.DeleteKey("\\Software\\QuillaTest");
    }
    EXPECT_EQ(ImportRegionalSettings(folder), c.Imported);
    TRegistry user;
    EXPECT_EQ(user.OpenKeyReadOnly("\\Software\\QuillaTest") && user.ReadString("Planted") == "yes", c.Imported);
    TZTRegInfo record;
    ReadInstallRecord(record);
    EXPECT_EQ(record.SetupPath, Home);
  }
}

// A new login's limits: the first process's, a login's core and open files,
// and the pam limits files' lines for the account, its groups or everyone,
// the account's own lines over its groups' over everyone's, a later line
// over an earlier one of the same reach, sizes in KB and cpu in minutes.
TEST(LoginLimits, TheFirstProcessesThenThePamLimitsFiles) {
  const String first =
      "Limit                     Soft Limit           Hard Limit           Units     \n"
      "Max cpu time              unlimited            unlimited            seconds   \n"
      "Max file size             unlimited            unlimited            bytes     \n"
      "Max data size             unlimited            unlimited            bytes     \n"
      "Max stack size            8388608              unlimited            bytes     \n"
      "Max core file size        0                    0                    bytes     \n"
      "Max resident set          unlimited            unlimited            bytes     \n"
      "Max processes             96347                96347                processes \n"
      "Max open files            65536                65536                files     \n"
      "Max locked memory         8388608              8388608              bytes     \n"
      "Max address space         unlimited            unlimited            bytes     \n"
      "Max file locks            unlimited            unlimited            locks     \n"
      "Max pending signals       96347                96347                signals   \n"
      "Max msgqueue size         819200               819200               bytes     \n"
      "Max nice priority         0                    0                    \n"
      "Max realtime priority     0                    0                    \n"
      "Max realtime timeout      unlimited            unlimited            us        \n";
  const std::vector<String> conf = {
      "# the main file\n"
      "*            soft    nofile    4096\n"
      "*            hard    nofile    8192\n"
      "@cashiers    soft    nofile    2048      # a group's over everyone's\n"
      "cashier      -       nproc     500\n"
      "*            soft    nproc     100       # the account's own stays\n"
      "*            hard    core      unlimited\n"
      "*            soft    stack     16384\n"
      "@others      soft    as        1000      # a group it is not in\n"
      "root         hard    cpu       1\n"
      "half a line\n"
      "*            soft    cpu       2\n"
      "*            -       nice      -5\n"
      "*            -       memlock   64\n",
      "@cashiers    soft    nofile    3072      # later, the same reach\n"
      "*            soft    stack     unlimited\n"
      "%cashiers    hard    maxlogins 1\n"
      "1000:        soft    nproc     1\n"
      "*            soft    rss       many\n"};
  const rlim_t none = RLIM_INFINITY;
  auto limits = [](const std::vector<TResourceLimit>& List) {
    std::map<int, std::pair<rlim_t, rlim_t>> byResource;
    for (const TResourceLimit& l : List) byResource[l.Resource] = {l.Soft, l.Hard};
    return byResource;
  };
  const std::map<int, std::pair<rlim_t, rlim_t>> cashier = {
      {RLIMIT_CPU, {120, none}},
      {RLIMIT_FSIZE, {none, none}},
      {RLIMIT_DATA, {none, none}},
      {RLIMIT_STACK, {none, none}},
      {RLIMIT_CORE, {0, none}},
      {RLIMIT_RSS, {none, none}},
      {RLIMIT_NPROC, {500, 500}},
      {RLIMIT_NOFILE, {3072, 8192}},
      {RLIMIT_MEMLOCK, {64 * 1024, 64 * 1024}},
      {RLIMIT_AS, {none, none}},
      {RLIMIT_LOCKS, {none, none}},
      {RLIMIT_SIGPENDING, {96347, 96347}},
      {RLIMIT_MSGQUEUE, {819200, 819200}},
      {RLIMIT_NICE, {25, 25}},
      {RLIMIT_RTPRIO, {0, 0}},
      {RLIMIT_RTTIME, {none, none}},
  };
  const TLoginAccount account{"cashier", 990, 990, {{"cashier", 990}, {"cashiers", 1200}, {"lp", 7}}};
  EXPECT_EQ(limits(LoginLimitsFrom(first, conf, account)), cashier);
  // Root takes its own lines only; a login's core and open files still.
  std::map<int, std::pair<rlim_t, rlim_t>> root = cashier;
  root[RLIMIT_CPU] = {60, 60};
  root[RLIMIT_STACK] = {8388608, none};
  root[RLIMIT_CORE] = {0, 0};
  root[RLIMIT_NPROC] = {96347, 96347};
  root[RLIMIT_NOFILE] = {1024, 65536};
  root[RLIMIT_MEMLOCK] = {8388608, 8388608};
  root[RLIMIT_NICE] = {0, 0};
  EXPECT_EQ(limits(LoginLimitsFrom(first, conf, TLoginAccount{"root", 0, 0, {{"root", 0}, {"cashiers", 1200}}})), root);
}

// Every domain form of a limits line, as a login of the system takes it
// (tried with logins of a throw-away account and of root): the account's
// name and uid ranges over its groups' names and gid ranges over everyone's,
// a later line over an earlier one of the same reach; a gid range with a
// lower end looks at the primary group only, an exact one at every group;
// the '%' forms count logins and set no limit; root takes its name and the
// ranges only.
TEST(LoginLimits, EveryDomainFormALoginTakes) {
  const String first = "Max msgqueue size         819200               819200               bytes     \n";
  // Uid 1005, its primary group cashier (1005), and cashiers (1200) and lp (7).
  const TLoginAccount cashier{"cashier", 1005, 1005, {{"cashier", 1005}, {"cashiers", 1200}, {"lp", 7}}};
  // Uid 1005 again, its primary group staff (1100) of another number, and
  // cashiers (1200): a uid range looks at 1005 alone, a gid range at 1100
  // (or 1200 for "@:gid") alone.
  const TLoginAccount clerk{"clerk", 1005, 1100, {{"staff", 1100}, {"cashiers", 1200}}};
  const TLoginAccount root{"root", 0, 0, {{"root", 0}, {"cashiers", 1200}}};
  struct TCase {
    const char* Lines;
    const TLoginAccount& Account;
    rlim_t Soft;  // the msgqueue limit the login starts with
  };
  const TCase cases[] = {
      {"1000:1010 soft msgqueue 123456", cashier, 123456},
      {":1005 soft msgqueue 123456", cashier, 123456},
      {":1006 soft msgqueue 123456", cashier, 819200},
      {"1000: soft msgqueue 123456", cashier, 123456},
      {"1006: soft msgqueue 123456", cashier, 819200},
      {"1000:1004 soft msgqueue 123456", cashier, 819200},
      {"1010:1000 soft msgqueue 123456", cashier, 819200},
      {"@1000:1010 soft msgqueue 123456", cashier, 123456},
      {"@1005: soft msgqueue 123456", cashier, 123456},
      {"@1100:1300 soft msgqueue 123456", cashier, 819200},
      {"@:1200 soft msgqueue 123456", cashier, 123456},
      {"@:1201 soft msgqueue 123456", cashier, 819200},
      {"%cashiers soft msgqueue 123456", cashier, 819200},
      {"%:1200 soft msgqueue 123456", cashier, 819200},
      {"% soft msgqueue 123456", cashier, 819200},
      {"a:b soft msgqueue 123456", cashier, 819200},
      {": soft msgqueue 123456", cashier, 819200},
      {"cashier soft msgqueue 333333\n1000: soft msgqueue 123456", cashier, 123456},
      {"1000: soft msgqueue 123456\ncashier soft msgqueue 333333", cashier, 333333},
      {"1000: soft msgqueue 123456\n@cashiers soft msgqueue 222222", cashier, 123456},
      {"@cashiers soft msgqueue 222222\n@1000: soft msgqueue 123456", cashier, 123456},
      {"@1000: soft msgqueue 123456\n@cashiers soft msgqueue 222222", cashier, 222222},
      {"@:1200 soft msgqueue 123456\n* soft msgqueue 111111", cashier, 123456},
      {"%cashiers soft msgqueue 123456\n* soft msgqueue 111111", cashier, 111111},
      {"1000:1010 soft msgqueue 123456", clerk, 123456},
      {":1005 soft msgqueue 123456", clerk, 123456},
      {"1100: soft msgqueue 123456", clerk, 819200},
      {":1100 soft msgqueue 123456", clerk, 819200},
      {"1100:1300 soft msgqueue 123456", clerk, 819200},
      {"@1000:1010 soft msgqueue 123456", clerk, 819200},
      {"@:1005 soft msgqueue 123456", clerk, 819200},
      {"@1005: soft msgqueue 123456", clerk, 123456},
      {"@1100: soft msgqueue 123456", clerk, 123456},
      {"@1101: soft msgqueue 123456", clerk, 819200},
      {"@:1100 soft msgqueue 123456", clerk, 123456},
      {"1005: soft msgqueue 333333\n@1100:1100 soft msgqueue 123456", clerk, 333333},
      {":0 soft msgqueue 123456", root, 123456},
      {"0: soft msgqueue 123456", root, 123456},
      {"@:0 soft msgqueue 123456", root, 123456},
      {"@0: soft msgqueue 123456", root, 123456},
      {"@:1200 soft msgqueue 123456", root, 123456},
      {"* soft msgqueue 123456", root, 819200},
      {"@root soft msgqueue 123456", root, 819200},
      {"1:5 soft msgqueue 123456", root, 819200},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(String(c.Lines) + " for " + c.Account.Name);
    rlim_t soft = 0, hard = 0;
    for (const TResourceLimit& l : LoginLimitsFrom(first, {c.Lines}, c.Account))
      if (l.Resource == RLIMIT_MSGQUEUE) {
        soft = l.Soft;
        hard = l.Hard;
      }
    EXPECT_EQ(soft, c.Soft);
    EXPECT_EQ(hard, 819200u) << "a soft line changed the hard limit";
  }
}

// Each size of a limits.conf line counts in kilobytes, the line alone in
// its file: seven of them are 7,168 bytes of the process's limit, soft and
// hard; a message queue's size counts in bytes.
TEST(LoginLimits, EachSizeOfALineIsInKilobytes) {
  const String first =
      "Limit                     Soft Limit           Hard Limit           Units     \n"
      "Max file size             unlimited            unlimited            bytes     \n"
      "Max data size             unlimited            unlimited            bytes     \n"
      "Max stack size            8388608              unlimited            bytes     \n"
      "Max core file size        unlimited            unlimited            bytes     \n"
      "Max resident set          unlimited            unlimited            bytes     \n"
      "Max locked memory         8388608              8388608              bytes     \n"
      "Max address space         unlimited            unlimited            bytes     \n"
      "Max msgqueue size         819200               819200               bytes     \n";
  const struct {
    const char* item;
    int resource;
    rlim_t limit;  // of 7 in the line
  } cases[] = {
      {"fsize", RLIMIT_FSIZE, 7 * 1024}, {"data", RLIMIT_DATA, 7 * 1024},       {"stack", RLIMIT_STACK, 7 * 1024},
      {"core", RLIMIT_CORE, 7 * 1024},   {"rss", RLIMIT_RSS, 7 * 1024},         {"memlock", RLIMIT_MEMLOCK, 7 * 1024},
      {"as", RLIMIT_AS, 7 * 1024},       {"msgqueue", RLIMIT_MSGQUEUE, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const std::vector<String> conf = {"*    -    " + String(c.item) + "    7\n"};
    bool found = false;
    for (const TResourceLimit& l : LoginLimitsFrom(first, conf, TLoginAccount{"cashier", 990, 990, {{"cashier", 990}}})) {
      if (l.Resource != c.resource) continue;
      found = true;
      EXPECT_EQ(l.Soft, c.limit);
      EXPECT_EQ(l.Hard, c.limit);
    }
    EXPECT_TRUE(found);
  }
}

// QUILLA_PROGRAM_FILES as the README gives it: a folder is taken only when
// no account but root can replace what goes into it, every folder above it
// included; a sticky folder such as /tmp/ lets others remove only their own
// entries and does not refuse it. Anything else leaves the page in /opt/.
TEST_F(InstallerTest, TheProgramsFolderIsTakenOnlyWhereNoAccountButRootCanReplaceIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root's folders are taken";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  struct stat tmp {};
  if (stat("/tmp", &tmp) != 0 || tmp.st_uid != 0 || !(tmp.st_mode & S_ISVTX)) GTEST_SKIP() << "no sticky /tmp here";
  char made[] = "/tmp/quilla-programs-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const String top = made;
  const TRemovedAtEnd removed{top + "/"};
  const String saved = std::getenv("QUILLA_PROGRAM_FILES") ? std::getenv("QUILLA_PROGRAM_FILES") : "";
  auto folder = [](const String& Path, mode_t Mode, uid_t Owner = 0) {
    fs::create_directories(Path);
    chmod(Path.c_str(), Mode);
    EXPECT_EQ(chown(Path.c_str(), Owner, 0), 0);
  };
  folder(top, 0755);
  folder(top + "/shop", 0755);
  folder(top + "/group", 0775);
  folder(top + "/theirs", 0755, nobody->pw_uid);
  folder(top + "/open", 0777);
  folder(top + "/open/shop", 0755);
  folder(top + "/sticky", 01777);
  folder(top + "/sticky/shop", 0755);
  fs::create_directory_symlink(top + "/shop", top + "/link");
  struct TCase {
    String path, taken;
  };
  const TCase cases[] = {
      {top, top + "/"},
      {top + "/shop", top + "/shop/"},
      {top + "/link", top + "/shop/"},
      {top + "/sticky/shop", top + "/sticky/shop/"},
      {"tmp/shop", "/opt/"},
      {top + "/missing", "/opt/"},
      {top + "/group", "/opt/"},
      {top + "/theirs", "/opt/"},
      {top + "/open/shop", "/opt/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    setenv("QUILLA_PROGRAM_FILES", c.path.c_str(), 1);
    EXPECT_EQ(ProgramFilesFolder(), c.taken);
  }
  if (saved.empty()) unsetenv("QUILLA_PROGRAM_FILES");
  else setenv("QUILLA_PROGRAM_FILES", saved.c_str(), 1);
}
