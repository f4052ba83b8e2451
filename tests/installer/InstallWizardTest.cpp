// The wizard driven as a technician drives it: into a folder below a
// temporary home, again over that install, onto a full disk, and cancelled
// in the middle of the copy.
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "InstallData.h"
#include "InstallSystem.h"
#include "InstallerTestSupport.h"
#include "UDatabaseFile.h"
#include "classes/Resources.h"
#include "db/ADODB.h"
#include "shell/ShellApi.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

std::string Resource(const String& Name) {
  HRSRC res = FindResource(HInstance, Name.c_str(), PayloadResType);
  if (!res) return std::string();
  return std::string(static_cast<const char*>(LockResource(LoadResource(HInstance, res))), SizeofResource(HInstance, res));
}

// A connection to an installed working database.
std::unique_ptr<TADOConnection> OpenDatabase(const String& Product) {
  auto c = std::make_unique<TADOConnection>(nullptr);
  c->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Product + "DataBase/ZTHVKCDB.dat");
  c->Open();
  return c;
}

int OrderCount(const String& Product, const String& OrderID) {
  auto c = OpenDatabase(Product);
  TADOQuery q(nullptr);
  q.SetConnection(c.get());
  q.SQL()->SetText("select count(*) from OrderInfo where OrderID = '" + OrderID + "'");
  q.Open();
  return q.Fields()->Fields(0)->Value().AsInteger();
}

// Runs an action when the wizard's notebook turns to a page: the moment
// between the folder check and the start of the copy, for instance.
class TPageWatch : public TObject {
 public:
  TPageWatch(TFormMain* Wizard, int Page, std::function<void()> Action)
      : FWizard(Wizard), FPage(Page), FAction(std::move(Action)) {
    Wizard->Notebook->OnPageChanged = TNotifyEvent(this, &TPageWatch::Changed);
  }
  ~TPageWatch() override { FWizard->Notebook->OnPageChanged = TNotifyEvent(); }

 private:
  void Changed(TObject*) {
    if (FWizard->Notebook->PageIndex() == FPage && FAction) std::exchange(FAction, nullptr)();
  }
  TFormMain* FWizard;
  int FPage;
  std::function<void()> FAction;
};

}  // namespace

TEST_F(InstallerTest, WizardInstallsIntoTheChosenFolderAndRecordsIt) {
  StartWizard();
  EXPECT_EQ(Wizard->Caption(), "欢迎使用ZeltoVelmi安装系统");
  EXPECT_EQ(Wizard->lbScan->Caption(), "扫描完成");
  EXPECT_EQ(Wizard->PanelTip->Caption(), "安装环境扫描完成");
  EXPECT_EQ(Wizard->lbSoftName->Caption(), "Quilla管理软件V8    [单机版]   [普通屏]");
  SavePng("page0-scan");

  // The agreement: Next only once it is accepted, and again refused when
  // the refusal is chosen again.
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 1);
  EXPECT_EQ(Wizard->Caption(), "软件许可协议");
  EXPECT_FALSE(Wizard->BitBtnNext->Enabled());
  EXPECT_NE(Wizard->mLicense->Lines()->Text().find("最终用户许可协议"), String::npos);
  SavePng("page1-license");
  Agree();
  Click(Wizard->R22);
  EXPECT_FALSE(Wizard->BitBtnNext->Enabled());
  Agree();

  Next();
  ASSERT_EQ(Wizard->PageIndex(), 2);
  SavePng("page2-notice");
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 3);
  SavePng("page3-type");
  // The desktop link can be left out and taken back.
  Click(Wizard->C30);
  EXPECT_EQ(Wizard->ShortcutFlags(), 6);
  Click(Wizard->C30);
  EXPECT_EQ(Wizard->ShortcutFlags(), 7);

  Next();
  ASSERT_EQ(Wizard->PageIndex(), 4);
  EXPECT_EQ(Wizard->EditRootPath->Text(), Home + ProductFolder);
  EXPECT_TRUE(AnsiEndsStr("MB", Wizard->lblDiskFreeSpace->Caption()));
  SavePng("page4-path");

  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  Pump();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(Wizard->Caption(), "Quilla管理软件安装完成");
  EXPECT_EQ(Wizard->BitBtnExit->Caption(), "完成(&S)");
  EXPECT_FALSE(Wizard->BitBtnPrev->Enabled());
  EXPECT_EQ(Wizard->gCopyProgress->Progress(), Wizard->gCopyProgress->MaxValue());
  EXPECT_EQ(Wizard->gTotalProgress->Progress(), 1);
  SavePng("page6-finish");

  // The report, newest first: the links, the end text, every file in
  // reverse order, and the header at the bottom.
  const auto report = Lines(Wizard->mInstallReport);
  const auto& files = PayloadFiles();
  ASSERT_EQ(report.size(), files.size() + 4);  // two links, the end, the header
  EXPECT_EQ(report[0], "成功创建开始菜单快捷方式");
  EXPECT_EQ(report[1], "成功创建Quilla桌面快捷方式");
  EXPECT_EQ(report[2], "****************安装完成系统********************");
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(report[3 + i], "成功复制：" + Home + files[files.size() - 1 - i].Dir + files[files.size() - 1 - i].FileName);
  EXPECT_EQ(report.back(), "准备安装Quilla管理软件V8    [单机版]   [普通屏]");
  EXPECT_EQ(Lines(Wizard->mInstallFinishReport), report);

  // Every file as carried, the program and libraries executable, the
  // folder tree whole and no temporary file left.
  for (const auto& f : files) {
    const String path = Home + f.Dir + f.FileName;
    EXPECT_EQ(ReadFile(path), Resource(f.ResName)) << path;
  }
  for (const String& folder : ProductFolders()) EXPECT_TRUE(fs::is_directory(Home + folder)) << folder;
  EXPECT_EQ(access((Product(Home) + "Quilla").c_str(), X_OK), 0);
  EXPECT_EQ(access((Product(Home) + "LibaryDir/libZTPrintIF.so").c_str(), X_OK), 0);
  // The program and the device libraries are laid down without their debug
  // information (no section of it is named in them).
  for (const auto& f : files) {
    const String name = f.FileName;
    if (name != ProgramFileName && !(name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)) continue;
    EXPECT_EQ(Resource(f.ResName).find(".debug_info"), std::string::npos) << name << " carries debug information";
  }
  EXPECT_TRUE(FilesEndingIn(Home, ".part").empty());
  EXPECT_EQ(OrderCount(Product(Home), "none"), 0);  // the database opens

  TZTRegInfo record;
  ReadInstallRecord(record);
  EXPECT_TRUE(record.Valid);
  EXPECT_EQ(record.SetupPath, Home);
  EXPECT_EQ(record.SysID, "7");
  EXPECT_EQ(record.Netproperty, "单机版");

  // The desktop entry and the menu entry start the installed program from
  // its folder.
  for (const String& entry : {Home + "Desktop/Quilla.desktop",
                              Home + ".local/share/applications/" + ProductFolder + "Quilla.desktop"}) {
    TShellLink link;
    ASSERT_EQ(link.Load(entry), S_OK) << entry;
    EXPECT_EQ(link.GetPath(), Product(Home) + "Quilla");
    EXPECT_EQ(link.GetWorkingDirectory(), Product(Home));
    EXPECT_NE(ReadFile(entry).find("Type=Application"), std::string::npos);
    // The program's icon, beside it, and what a menu files it under.
    EXPECT_EQ(link.GetIconLocation(), Product(Home) + "Quilla.png");
    EXPECT_EQ(link.GetDescription(), "快餐店收银和后台管理");
    EXPECT_EQ(link.GetCategories(), "Office;Finance;");
  }
  const std::string icon = ReadFile(Product(Home) + "Quilla.png");
  EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(icon, Resource("A137"));
  Finish();
}

// The working database the installer carries holds the shop's sample data
// and no member but the walk-in guest: no stored money that no card record
// explains. The demo installation's members hold what their card records
// add up to.
TEST_F(InstallerTest, NoMemberHoldsMoneyThatItsCardRecordsDoNotExplain) {
  const String carried = Scratch + "carried.dat";
  std::ofstream(carried, std::ios::binary) << Resource("A108");
  struct Case {
    const char* What;
    String File;
    int Members;  // besides the walk-in guest
  };
  const Case cases[] = {{"carried", carried, 0}, {"demo", CORE_STAGE_DIR "/DataBase/ZTHVKCDB.dat", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(c.File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto count = [db](const char* Sql) {
      sqlite3_stmt* st = nullptr;
      int n = -1;
      if (sqlite3_prepare_v2(db, Sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      return n;
    };
    EXPECT_EQ(count("select count(*) from MemberInfo where MemberCode <> '--------'"), c.Members);
    EXPECT_EQ(count("select count(*) from MemberInfo m where abs(coalesce(StoreMoney, 0) - (select "
                    "coalesce(sum(ExchangeMoney), 0) from MemberRec r where r.MemberCode = m.MemberCode)) > 0.00001"),
              0);
    EXPECT_EQ(count("select count(*) from MemberInfo where MemberCode = '--------'"), 1);
    // The sample data it ships with: dishes and the held orders.
    EXPECT_GE(count("select count(*) from Menu"), 922);
    EXPECT_EQ(count("select count(*) from OrderInfo where OrderState = '挂单'"), 3);
    sqlite3_close(db);
  }
  // The card file of every port of the installed reader settings lies in a
  // folder the installation's account owns (the product folder is root's).
  std::istringstream ini(Resource("A136"));
  int ports = 0;
  for (std::string line; std::getline(ini, line);) {
    if (line.rfind("CardFile=", 0) != 0) continue;
    ++ports;
    const String resolved = fs::path(ProductFolder + "LibaryDir/" + line.substr(9)).lexically_normal().string();
    EXPECT_TRUE(std::any_of(DataFolders().begin(), DataFolders().end(),
                            [&](const String& f) { return resolved.rfind(ProductFolder + f, 0) == 0; }))
        << line;
  }
  EXPECT_GT(ports, 0);
}

// The help file every installation carries is the guide of the cashier
// and the manager that the program's own tests try key by key (its keys,
// its menu paths): the staged guide, byte for byte.
TEST_F(InstallerTest, TheCarriedHelpFileIsTheGuideOfTheCashierAndTheManager) {
  const std::string guide = Resource("A115");
  EXPECT_EQ(guide, ReadFile(String(CORE_STAGE_DIR) + "/Helps/帮助说明.txt"));
  for (const char* part : {"一、收银员", "二、经理", "2. 收银窗口的按键"})
    EXPECT_NE(guide.find(part), std::string::npos) << part;
}

TEST_F(InstallerTest, ReinstallKeepsTheShopsDataAndSkipsThePathPage) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6);
  Finish();
  TZTRegInfo first;
  ReadInstallRecord(first);
  ASSERT_TRUE(first.Valid);

  // The shop works: an order, changed options and a note.
  const String product = Product(Home);
  {
    auto c = OpenDatabase(product);
    c->Execute("insert into OrderInfo (AreaID, OrderID, TableName6) values (1, 'T20261213001', 'A1')");
  }
  std::ofstream(product + "DataBase/ZTConF.ini", std::ios::app) << "[Shop]\r\nName=Test\r\n";
  const std::string options = ReadFile(product + "DataBase/ZTConF.ini");
  std::ofstream(product + "LibaryDir/libZTD100.so", std::ios::trunc) << "damaged";

  StartWizard();
  EXPECT_TRUE(Wizard->Reuse());
  Next();
  Agree();
  Next();
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 3);
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 5);  // the earlier folder, without asking again
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  Pump();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  const String report = Wizard->mInstallReport->Lines()->Text();
  EXPECT_NE(report.find("保留原有文件：" + product + "DataBase/ZTHVKCDB.dat"), String::npos);
  Finish();

  EXPECT_EQ(OrderCount(product, "T20261213001"), 1);
  EXPECT_EQ(ReadFile(product + "DataBase/ZTConF.ini"), options);
  EXPECT_EQ(ReadFile(product + "LibaryDir/libZTD100.so"), Resource("A116"));  // the program's files are renewed
  TZTRegInfo second;
  ReadInstallRecord(second);
  EXPECT_TRUE(second.Valid);
  EXPECT_EQ(second.SetupPath, Home);
}

// With an install record and its folders gone, starting the installer and
// quitting it leaves nothing behind: the folders are made once the copy is
// asked for. When they cannot be made then, that is said, and the folder
// page comes next.
TEST_F(InstallerTest, StartingTheInstallerMakesNothingUntilTheCopyIsAskedFor) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6);
  Finish();
  EndWizard();
  const String top = Home + "Zelto软件";
  fs::remove_all(std::string(top));

  StartWizard();
  EXPECT_TRUE(Wizard->Reuse());
  EXPECT_FALSE(fs::exists(std::string(top))) << "made when the installer started";
  EndWizard();
  EXPECT_FALSE(fs::exists(std::string(top)));

  // A file in the way of the recorded folder's tree.
  std::ofstream(top) << "in the way";
  OpenTypePage();
  Boxes().clear();
  SimulateKey('N', SIM_ALT);
  SimulateKey(VK_RETURN);
  Pump(10);
  EXPECT_EQ(Wizard->PageIndex(), 3);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("请选择的安装目录不是合法目录，请重新选择！"), String::npos) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find(top), String::npos) << Boxes()[0];
  Next();
  EXPECT_EQ(Wizard->PageIndex(), 4) << "the folder page, to choose again";
  EndWizard();

  fs::remove(std::string(top));
  StartWizard();
  RunWizardToEnd();
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(ReadFile(Product(Home) + ProgramFileName), Resource("A101"));
  Finish();
}

// Starting the installer and quitting it writes no settings: with no
// install record, not the machine's settings file nor its lock; with one,
// not the folder the copy's system files go into.
TEST_F(InstallerTest, StartingAndQuittingWritesNoSettings) {
  const String machine = Scratch + "machine";
  StartWizard();
  EndWizard();
  EXPECT_FALSE(fs::exists(std::string(machine))) << "made by starting and quitting";
  ASSERT_TRUE(WriteInstallRecord(NewInstallRecord(Home, TInstallOwner{})));
  MakeInstalledProgram(Home);
  const std::vector<String> before = FilesEndingIn(machine + "/", "");
  StartWizard();
  EXPECT_TRUE(Wizard->Reuse());
  EndWizard();
  EXPECT_EQ(FilesEndingIn(machine + "/", ""), before);
  EXPECT_FALSE(fs::exists(std::string(machine + "/Windows"))) << "made by starting and quitting";
}

// A disk that fills up during the copy: a small file system of its own
// when one can be mounted here, else a file size limit that makes the
// system refuse the larger files in the same way.
TEST_F(InstallerTest, AFullDiskEndsOnTheErrorPageWithoutARecord) {
  const String disk = Scratch + "disk/";
  fs::create_directories(disk);
  const bool mounted = mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=210m") == 0;
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  setenv("HOME", disk.c_str(), 1);
  StartWizard();
  {
    // The disk fills up once the folder has been checked.
    TPageWatch watch(Wizard, 5, [&] {
      if (mounted) {
        struct statvfs st{};
        statvfs(disk.c_str(), &st);
        const off_t room = static_cast<off_t>(st.f_bavail) * static_cast<off_t>(st.f_frsize);
        int fd = open((disk + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(posix_fallocate(fd, 0, room - 64 * 1024), 0);
        close(fd);
      } else {
        rlimit limit = oldLimit;
        limit.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
    });
    RunWizardToEnd();
  }
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(Wizard->PageIndex(), 7);
  EXPECT_EQ(Wizard->Caption(), "Quilla管理软件安装错误");
  const auto report = Lines(Wizard->mErrorInstallReport);
  ASSERT_FALSE(report.empty());
  EXPECT_TRUE(AnsiStartsStr("共有", report[0]) && AnsiEndsStr("项安装失败", report[0])) << report[0];
  EXPECT_EQ(Wizard->Failures(), static_cast<int>(std::count_if(report.begin(), report.end(), [](const String& l) {
              return AnsiStartsStr("有程序正在使用当前程序复制失败：", l);
            })));
  EXPECT_NE(Wizard->mErrorInstallReport->Lines()->Text().find("复制失败：" + ProductFolder + "Quilla（"),
            String::npos);
  // The reason in Chinese, not in the system's English.
  if (mounted) {
    EXPECT_NE(Wizard->mErrorInstallReport->Lines()->Text().find("（磁盘空间不足）"), String::npos)
        << Wizard->mErrorInstallReport->Lines()->Text();
  }
  EXPECT_EQ(Wizard->mErrorInstallReport->Lines()->Text().find("No space left"), String::npos);
  EXPECT_EQ(Wizard->mErrorInstallReport->Lines()->Text().find("安装完成系统"), String::npos);
  EXPECT_EQ(Wizard->gTotalProgress->Progress(), 0);
  SavePng("page7-error");
  TZTRegInfo record;
  ReadInstallRecord(record);
  EXPECT_FALSE(record.Valid);
  EXPECT_FALSE(fs::exists(Home + "Desktop/Quilla.desktop"));
  EXPECT_TRUE(FilesEndingIn(disk, ".part").empty());
  // What is there is whole: never a cut-off program.
  EXPECT_FALSE(fs::exists(Product(disk) + "Quilla"));
  SimulateKey(VK_ESCAPE);  // Exit closes without a question now
  Pump();
  EXPECT_FALSE(Wizard->Visible());
  EndWizard();
  if (mounted) umount2(disk.c_str(), MNT_DETACH);
  if (!mounted) std::cout << "[ note ] no file system could be mounted: a file size limit filled the disk\n";
}

TEST_F(InstallerTest, CancellingTheCopyKeepsTheEarlierInstallWhole) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6);
  Finish();
  TZTRegInfo first;
  ReadInstallRecord(first);
  ASSERT_TRUE(first.Valid);
  // An earlier install whose program a newer one would replace.
  const String program = Product(Home) + "Quilla";
  std::ofstream(program, std::ios::trunc) << "the earlier program";

  StartWizard();
  Next();
  Agree();
  Next();
  Next();
  {
    // Esc as the copy starts, and Yes to the question.
    TPageWatch watch(Wizard, 5, [] {
      SimulateKey(VK_ESCAPE);
      SimulateKey(VK_RETURN);
    });
    Next();
    ASSERT_TRUE(PumpUntil([&] { return !Wizard->Visible(); }, 120)) << "the wizard did not close";
  }
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("安装还没有完成! 您确认要退出吗？"), String::npos);
  const String report = Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(report.find("安装完成系统"), String::npos) << report;
  EXPECT_TRUE(FilesEndingIn(Home, ".part").empty());
  const std::string now = ReadFile(program);
  EXPECT_TRUE(now == "the earlier program" || now == Resource("A101")) << "a cut-off program";
  TZTRegInfo after;
  ReadInstallRecord(after);
  EXPECT_TRUE(after.Valid);
  EXPECT_EQ(after.InstallTime, first.InstallTime);
}

// The folder tree reads the disk again when a branch opens (a folder made
// after the wizard started shows up) and scrolls with the wheel over it,
// while the focus stays on Next.
TEST_F(InstallerTest, FolderTreeShowsNewFoldersAndScrollsWithTheWheel) {
  for (int i = 0; i < 40; ++i) fs::create_directories(Home + "shop" + (i < 10 ? "0" : "") + std::to_string(i));
  OpenPathPage();
  TFolderTreeView* tree = Wizard->InatallPath;
  TTreeNode* home = tree->Selected();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(tree->Path() + "/", Home);
  auto children = [&] {
    std::vector<String> names;
    for (int i = 0; i < home->Count(); ++i) names.push_back(home->Item(i)->Text());
    return names;
  };
  home->Expand(false);
  Pump();
  const auto before = children();
  ASSERT_EQ(std::count(before.begin(), before.end(), "shop05"), 1);
  fs::create_directories(Home + "shop05a");
  fs::remove(Home + "shop07");
  home->Collapse(false);
  home->Expand(false);
  Pump();
  const auto names = children();
  EXPECT_EQ(std::count(names.begin(), names.end(), "shop05a"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "shop07"), 0);
  const auto at = std::find(names.begin(), names.end(), "shop05a");
  ASSERT_NE(at, names.end());
  ASSERT_NE(at, names.begin());
  EXPECT_EQ(*(at - 1), "shop05") << "in the order of the disk's names";

  // The wheel over the tree, the focus on Next.
  ASSERT_TRUE(Wizard->BitBtnNext->Focused());
  tree->SetTopItem(tree->Items()->Item(0));
  Pump();
  const TTreeNode* top = tree->TopItem();
  const TPoint middle = tree->ClientToScreen(TPoint(tree->Width() / 2, tree->Height() / 2));
  SimulateWheel(middle.x, middle.y, -120);
  Pump();

  EXPECT_NE(tree->TopItem(), top) << "the wheel did not scroll the tree";
  EXPECT_TRUE(Wizard->BitBtnNext->Focused());
  SavePng("page4-folders");
}

TEST_F(InstallerTest, PathPageAsksTheDiskForItsFreeSpace) {
  struct TCase {
    const char* Size;
    String Shown;
    bool Passes;
  };
  // Under 500 MB the page warns; under 200 MB it refuses, naming the space.
  // The disk taken is 300 MB, or more where the payload of this build needs
  // it (a build with sanitizers carries a program many times the size), a
  // fifth and 32 MB beside for what the install writes besides.
  unsigned long long payload = 0;
  for (const TInstallFile& f : PayloadFiles())
    if (HRSRC res = FindResource(HInstance, f.ResName.c_str(), f.ResType.c_str()))
      payload += SizeofResource(HInstance, res);
  ASSERT_GT(payload, 0u);
  const std::string taken = std::to_string(std::max(300ULL, ((payload + payload / 5) >> 20) + 32));
  const std::string takenSize = taken + "m";
  const TCase cases[] = {{"150m", "150MB", false}, {takenSize.c_str(), taken + "MB", true}};
  for (const TCase& c : cases) {
    const String disk = Scratch + c.Size + "/";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, (String("size=") + c.Size).c_str()) != 0)
      GTEST_SKIP() << "no file system can be mounted here";
    setenv("HOME", disk.c_str(), 1);
    Boxes().clear();
    OpenPathPage();
    EXPECT_EQ(Wizard->lblDiskFreeSpace->Caption(), c.Shown);
    EXPECT_EQ(Wizard->lblWarn->Caption(), "您所选择的磁盘空间不足500MB，请另外选择");
    if (!c.Passes) {
      SavePng("page4-small-disk");
      SimulateKey('N', SIM_ALT);
      SimulateKey(VK_RETURN);
      Pump(10);
      EXPECT_EQ(Wizard->PageIndex(), 4);
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find("您选择的磁盘只有[150]M自由空间"), String::npos) << Boxes()[0];
      EXPECT_FALSE(fs::exists(disk + "Zelto软件"));
    } else {
      Next();
      EXPECT_TRUE(Boxes().empty());
      ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
      EXPECT_EQ(Wizard->PageIndex(), 6);
    }
    EndWizard();
    umount2(disk.c_str(), MNT_DETACH);
  }
}

// Every one-line label of the wizard that does not size itself and writes
// from its top is tall enough for a line of its font: no text is cut at its
// foot (a cut "。" reads as two dots). (The alarm sign centres one "!" in
// its square.)
TEST_F(InstallerTest, OneLineLabelsAreTallEnoughForTheirFont) {
  StartWizard();
  TBitmap measure;
  int checked = 0;
  for (int i = 0; i < Wizard->ComponentCount(); ++i) {
    auto* label = dynamic_cast<TLabel*>(Wizard->Components(i));
    if (!label || label->AutoSize() || label->WordWrap() || label->Layout() != tlTop) continue;
    SCOPED_TRACE(label->Name());
    measure.Canvas()->Font()->Assign(label->Font());
    const String sample = label->Caption().empty() ? String("国。") : label->Caption();
    EXPECT_GE(label->Height(), measure.Canvas()->TextHeight(sample));
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

// A folder so deep that the program could not open its database below it
// is refused at the folder page with the reason, before anything is made
// there; one at the limit is taken, and a database opens and is written at
// the longest path the program uses below it. A reinstall whose recorded
// folder is too deep shows the folder page again.
TEST_F(InstallerTest, AFolderTooDeepForTheDatabaseIsRefused) {
  const int limit = MaxInstallRootBytes();
  ASSERT_GT(limit, 100);
  // A root of Bytes bytes (its trailing separator counted), in Chinese
  // folder names as a technician might type them.
  auto deepRoot = [&](const String& Base, int Bytes) {
    String root = Base;
    while (static_cast<int>(root.size()) + 63 < Bytes) root += "收银台门店数据目录备份文件夹名称长长长长/";  // 61 bytes
    while (static_cast<int>(root.size()) + 1 < Bytes) root += "a";
    root += "/";
    return root;
  };
  struct TCase {
    int Bytes;
    bool Taken;
  };
  // (The one taken last: an install record would skip the folder page.)
  const TCase cases[] = {{limit + 1, false}, {773, false}, {limit, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const String root = deepRoot(Scratch + "deep" + std::to_string(c.Bytes) + "/", c.Bytes);
    ASSERT_EQ(static_cast<int>(root.size()), c.Bytes);
    fs::create_directories(root);
    Boxes().clear();
    OpenPathPage();
    Wizard->InatallPath->SetPath(root);
    Pump();
    ASSERT_EQ(Wizard->InatallPath->Path() + "/", root);
    if (!c.Taken) {
      SimulateKey('N', SIM_ALT);
      SimulateKey(VK_RETURN);
      Pump(10);
      EXPECT_EQ(Wizard->PageIndex(), 4);
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find("安装目录路径太长（" + std::to_string(c.Bytes) + "字节）"), String::npos) << Boxes()[0];
      EXPECT_NE(Boxes()[0].find("不能超过" + std::to_string(limit) + "字节"), String::npos) << Boxes()[0];
      EXPECT_FALSE(fs::exists(root + "Zelto软件"));
      EndWizard();
      continue;
    }
    Next();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
    EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
    Finish();
    EndWizard();
    // The longest database path of the program below that root works.
    const String longest = root + ProductFolder + LongestDatabaseName;
    fs::copy_file(root + ProductFolder + "DataBase/ZTHVKCDB.dat", longest);
    TADOConnection conn(nullptr);
    conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + longest);
    ASSERT_NO_THROW(conn.Open());
    EXPECT_NO_THROW(conn.Execute("insert into OrderInfo (AreaID, OrderID, TableName6) values (1, 'T1', 'A1')"));
  }

  // Recorded in a folder now refused: the reason before the window shows,
  // and the folder page is not skipped.
  const String recorded = deepRoot(Scratch + "recorded/", 773);
  fs::create_directories(recorded);
  MakeInstalledProgram(recorded);
  ASSERT_TRUE(WriteInstallRecord(NewInstallRecord(recorded, {})));
  Boxes().clear();
  SimulateKey(VK_RETURN);
  StartWizard();
  EXPECT_FALSE(Wizard->Reuse());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("安装目录路径太长（773字节）"), String::npos) << Boxes()[0];
  Next();
  Agree();
  Next();
  Next();
  Next();
  EXPECT_EQ(Wizard->PageIndex(), 4);
}

// The folder page looks at the folder a path really names: a home that is
// a short link to a folder too deep for the database is refused with the
// real folder's length. A folder that cannot be made says why: a file in
// the way, a read-only disk, a name with a backslash.
TEST_F(InstallerTest, TheFolderPageChecksTheRealFolderAndSaysWhyItIsRefused) {
  const int limit = MaxInstallRootBytes();
  String deep = Scratch + "real/";
  while (static_cast<int>(deep.size()) <= limit) deep += "收银台门店数据目录备份文件夹名称长长长长/";
  fs::create_directories(std::string(deep));
  const String link = Scratch + "home";
  fs::remove_all(std::string(link));
  ASSERT_EQ(symlink(ExcludeTrailingPathDelimiter(deep).c_str(), link.c_str()), 0);

  const String inTheWay = Scratch + "inway/";
  fs::create_directories(std::string(inTheWay));
  std::ofstream(inTheWay + "Zelto软件") << "a file";
  const String backslash = Scratch + "a\\b/";
  fs::create_directories(std::string(backslash));
  const String readOnly = Scratch + "readonly/";
  fs::create_directories(std::string(readOnly));
  bool mounted = false;
  if (geteuid() == 0) mounted = mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=300m") == 0;
  else chmod(readOnly.c_str(), 0555);

  struct TCase {
    String Folder;
    String Says;
  };
  const std::vector<TCase> cases = {
      {link + "/", "安装目录路径太长（" + std::to_string(deep.size()) + "字节）"},
      {inTheWay, inTheWay + "Zelto软件/：有一个同名的文件挡在那里"},
      {backslash, "文件夹名称中含有“\\”"},
      {readOnly, geteuid() == 0 ? readOnly + "Zelto软件/：磁盘是只读的" : readOnly + "Zelto软件/：没有写入的权限"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder);
    if (c.Folder == readOnly && geteuid() == 0 && !mounted) {
      std::cout << "[ note ] no file system could be mounted: the read-only case is left out\n";
      continue;
    }
    Boxes().clear();
    OpenPathPage();
    Wizard->InatallPath->SetPath(c.Folder);
    Pump();
    ASSERT_EQ(Wizard->InatallPath->Path() + "/", c.Folder);
    SimulateKey('N', SIM_ALT);
    SimulateKey(VK_RETURN);
    Pump(10);
    EXPECT_EQ(Wizard->PageIndex(), 4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(c.Says), String::npos) << Boxes()[0];
    EndWizard();
  }
  EXPECT_FALSE(fs::exists(std::string(deep + "Zelto软件")));
  if (mounted) umount2(readOnly.c_str(), MNT_DETACH);
  else chmod(readOnly.c_str(), 0755);
}

// A double click on Next turns one page: the second click lands on the
// next page's Next and goes nowhere, on the install-type page as on the
// others; the page's own Next works afterwards.
TEST_F(InstallerTest, ADoubleClickOnNextTurnsOnePage) {
  OpenTypePage();
  const TPoint at =
      Wizard->BitBtnNext->ClientToScreen(TPoint(Wizard->BitBtnNext->Width() / 2, Wizard->BitBtnNext->Height() / 2));
  SimulateClick(at.x, at.y);
  SimulateClick(at.x, at.y);
  Pump(10);
  EXPECT_EQ(Wizard->PageIndex(), 4) << "the second click installed into " << Wizard->InstallRoot();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(fs::exists(std::string(Product(Home))));
  // Pressed on its own, Next of the folder page goes on to the copy.
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
}

// A first install whose copy fails leaves no database: the program then
// says at its start that the install is incomplete and to run the installer
// again, and does not start on an installation without its libraries.
TEST_F(InstallerTest, AnInstallStoppedByAFailedFileLeavesNoDatabase) {
  // Something that is no file where the last library goes.
  const String product = Product(Home);
  ASSERT_TRUE(CreateTargetDirs(Home));
  fs::create_directories(std::string(product + "LibaryDir/libZTD104.so/in-the-way"));
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 7) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(Wizard->Failures(), 1) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_TRUE(fs::exists(std::string(product + "LibaryDir/ZTPrintIF.ini")));
  EXPECT_FALSE(fs::exists(std::string(product + "DataBase/ZTHVKCDB.dat")));
  const String said = DatabaseStartProblem(product + "DataBase/ZTHVKCDB.dat");
  EXPECT_NE(said.find("软件没有安装完整"), String::npos) << said;
  EXPECT_NE(said.find("请重新运行安装程序 QuillaInstall"), String::npos) << said;
  SimulateKey(VK_ESCAPE);
  Pump();
  EndWizard();
  // The next install, with the way clear, completes it.
  fs::remove_all(std::string(product + "LibaryDir/libZTD104.so"));
  StartWizard();
  EXPECT_FALSE(Wizard->Reuse()) << "no record of the failed install";
  RunWizardToEnd();
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(DatabaseStartProblem(product + "DataBase/ZTHVKCDB.dat"), "");
  Finish();
}

// A database that another running copy of the program holds is no reason
// to reinstall: the start says that the program runs, not that the
// installation is broken.
TEST_F(InstallerTest, ADatabaseHeldByARunningCopyIsNoReasonToReinstall) {
  const String database = Scratch + "ZTHVKCDB.dat";
  std::ofstream(database, std::ios::binary) << Resource("A108");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // As another running copy of the program holds it.
  const pid_t holder = StartWorkAgain({"hold", database}, nullptr, ready[1]);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(ReadableWithinLimit(ready[0])) << "the holder said nothing";
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, '1');
  const String said = DatabaseStartProblem(database);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_NE(said.find("正在被另一个运行中的Quilla管理软件使用"), String::npos) << said;
  EXPECT_EQ(said.find("重新运行安装程序"), String::npos) << said;
  EXPECT_EQ(DatabaseStartProblem(database), "") << "free again once that copy has ended";
}

// Root installing through sudo or pkexec installs for the account that
// asked: what the program writes and the desktop entries belong to that
// account (with the folders made for them), the program and its libraries
// stay root's, and that account can write its database.
TEST_F(InstallerTest, AnInstallForAnotherUserGivesThatUserTheDataAndTheEntries) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files to another account";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;

  struct TEnvCase {
    const char* SudoUser;
    const char* PkexecUid;
    bool Valid;
  };
  const String nobodyUid = std::to_string(uid);
  const TEnvCase envCases[] = {
      {"nobody", nullptr, true},  {nullptr, nobodyUid.c_str(), true}, {"root", nullptr, false},
      {nullptr, "0", false},      {"no-such-account", nullptr, false}, {nullptr, "12x", false},
      {nullptr, nullptr, false},
  };
  for (const TEnvCase& c : envCases) {
    SCOPED_TRACE(String(c.SudoUser ? c.SudoUser : "-") + " " + (c.PkexecUid ? c.PkexecUid : "-"));
    if (c.SudoUser) setenv("SUDO_USER", c.SudoUser, 1);
    else unsetenv("SUDO_USER");
    if (c.PkexecUid) setenv("PKEXEC_UID", c.PkexecUid, 1);
    else unsetenv("PKEXEC_UID");
    const TInstallOwner owner = InstallOwnerFromEnvironment();
    EXPECT_EQ(owner.Valid, c.Valid);
    if (c.Valid) {
      EXPECT_EQ(owner.Uid, uid);
      EXPECT_EQ(owner.Name, "nobody");
    }
  }
  unsetenv("SUDO_USER");
  unsetenv("PKEXEC_UID");

  // The user's home, without a desktop folder yet.
  fs::remove_all(Home + "Desktop");
  ASSERT_EQ(chown(Home.c_str(), uid, gid), 0);
  StartWizard();
  Wizard->Owner = TInstallOwner{true, uid, gid, "nobody", ExcludeTrailingPathDelimiter(Home)};
  RunWizardToEnd(Home);
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_NE(Wizard->mInstallReport->Lines()->Text().find("已交给用户nobody"), String::npos);
  Finish();

  const String product = Product(Home);
  const String menu = Home + ".local/share/applications/";
  for (const String& path :
       {product + "DataBase", product + "DataBase/ZTHVKCDB.dat", product + "DataBase/ZTConF.ini",
        product + "DataBase/NoteFile.txt", product + "Backup", product + "Backup/InitDB.dat", product + "EventLog",
        product + "EventLog/Error.txt", product + "LibaryDir/ZTPrintIF.ini", product + "LibaryDir/CardReader.ini",
        Home + "Desktop", Home + "Desktop/Quilla.desktop", Home + ".local", Home + ".local/share", menu,
        menu + "Zelto软件", menu + ProductFolder, menu + ProductFolder + "Quilla.desktop"})
    EXPECT_EQ(OwnerOf(path), uid) << path;
  // What root lays down, and the folders that hold it, stay root's, and
  // nobody else may write in those folders.
  for (const String& path : {product, product + "Quilla", product + "LibaryDir", product + "LibaryDir/libZTPrintIF.so",
                             product + "Helps", product + "Helps/MiniCN.html", Home + "Zelto软件"}) {
    struct stat st{};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, 0u) << path;
    EXPECT_EQ(st.st_mode & 022, 0u) << path;
  }
  // The files it prints into beside the program are that account's, and
  // they and its device settings are that account's alone.
  EXPECT_EQ(OwnerOf(product + "PrinterUSB.bin"), uid);
  // So is the card file the installed reader reads, an empty one: no card.
  EXPECT_EQ(OwnerOf(product + "DataBase/CardOnReader.txt"), uid);
  EXPECT_EQ(ReadFile(product + "DataBase/CardOnReader.txt"), "");
  for (const String& file : AccountFiles()) {
    struct stat st{};
    ASSERT_EQ(lstat((product + file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
  }

  // That account can write its database and the journal beside it.
  const String db = product + "DataBase/ZTHVKCDB.dat", dbFolder = product + "DataBase";
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = setgid(gid) == 0 && setuid(uid) == 0 && access(db.c_str(), W_OK) == 0 &&
                    access(dbFolder.c_str(), W_OK | X_OK) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody cannot write the database";
}

// The finish page's 马上运行 after an install made for another account
// starts the program as that account, in that account's home and in the
// program's folder; an install made for oneself starts it as oneself.
TEST_F(InstallerTest, TheProgramStartedAtTheEndRunsAsTheAccountInstalledFor) {
  if (geteuid() != 0) GTEST_SKIP() << "only root starts a program as another account";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  char folderName[] = "/tmp/quilla-start-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const String folder = String(folderName) + "/";
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const String program = folder + "Quilla", said = folder + "said";
  std::ofstream(program) << "#!/bin/sh\necho \"$(id -u) $HOME $(pwd)\" >\"$(pwd)/said.part\"\n"
                             "id -G | tr ' ' '\\n' | sort -n | tr '\\n' ' ' >>said.part\nmv said.part said\n";
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // The installer's own extra groups, which the account's program must not
  // keep: those of the account instead.
  std::vector<gid_t> rootGroups(static_cast<size_t>(getgroups(0, nullptr)));
  rootGroups.resize(static_cast<size_t>(getgroups(static_cast<int>(rootGroups.size()), rootGroups.data())));
  const gid_t extra[] = {4242, 4243};
  ASSERT_EQ(setgroups(2, extra), 0);
  int count = 64;
  std::vector<gid_t> nobodyGroups(64);
  ASSERT_GE(getgrouplist("nobody", nobody->pw_gid, nobodyGroups.data(), &count), 0);
  nobodyGroups.resize(static_cast<size_t>(count));
  std::sort(nobodyGroups.begin(), nobodyGroups.end());
  nobodyGroups.erase(std::unique(nobodyGroups.begin(), nobodyGroups.end()), nobodyGroups.end());
  String nobodyIds;
  for (gid_t g : nobodyGroups) nobodyIds += std::to_string(g) + " ";

  const char* rootHome = std::getenv("HOME");
  struct TCase {
    TInstallOwner Owner;
    String Expected;
    String Groups;  // empty: not looked at
  };
  const TCase cases[] = {
      {TInstallOwner{true, nobody->pw_uid, nobody->pw_gid, "nobody", "/home/cashier"},
       std::to_string(nobody->pw_uid) + " /home/cashier " + folderName, nobodyIds},
      {TInstallOwner{}, String("0 ") + (rootHome ? rootHome : "") + " " + folderName, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    fs::remove(std::string(said));
    ASSERT_TRUE(StartInstalledProgram(program, c.Owner));
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(std::string(said)); }));
    std::ifstream in(said);
    std::string line, groups;
    std::getline(in, line);
    std::getline(in, groups);
    EXPECT_EQ(line, c.Expected);
    if (!c.Groups.empty()) {
      EXPECT_EQ(groups, c.Groups);
    }
  }
  setgroups(rootGroups.size(), rootGroups.data());
  fs::remove_all(std::string(folderName));
}

// From a root terminal (its standard input a terminal, a pipe and a file
// of root's open, root's own settings in the environment), 马上运行 for
// the cashier's installation starts a program that holds none of it: a
// session of its own with no terminal, /dev/null on its standard
// descriptors and no other, and only the account's own environment with
// the display and language it needs.
TEST_F(InstallerTest, TheProgramStartedForAnAccountHoldsNothingOfRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "only root starts a program as another account";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  const String nobodyShell = nobody->pw_shell ? nobody->pw_shell : "";
  const TInstallOwner owner{true, nobody->pw_uid, nobody->pw_gid, "nobody", "/home/cashier"};
  char folderName[] = "/tmp/quilla-start-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const TRemovedAtEnd removed{folderName};
  const String folder = String(folderName) + "/";
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  // The program notes its process and then waits, looked at from here.
  const String program = folder + "Quilla", noted = folder + "pid";
  std::ofstream(program) << "#!/bin/sh\necho $$ >pid.part\nmv pid.part pid\nexec sleep 60\n";
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);

  // Root's terminal on standard input, a pipe and a file of root's open.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(side, 0);
  const int savedInput = dup(0);
  ASSERT_EQ(dup2(side, 0), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const int rootsFile = open((Scratch + "roots-file").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(rootsFile, 0);
  struct TSetting {
    const char* Name;
    const char* Value;
  };
  const TSetting roots[] = {{"PATH", "/root/bin:/usr/sbin:/usr/bin"}, {"ROOT_SECRET", "root's own"},
                            {"LD_LIBRARY_PATH", "/root/lib"}, {"DISPLAY", ":77"},
                            {"XAUTHORITY", "/tmp/xauth-of-the-session"}, {"LANG", "zh_CN.UTF-8"}};
  std::vector<std::pair<String, std::optional<String>>> before;
  for (const TSetting& r : roots) {
    const char* was = std::getenv(r.Name);
    before.push_back({r.Name, was ? std::optional<String>(was) : std::nullopt});
    setenv(r.Name, r.Value, 1);
  }
  // Root's own limits, as its terminal set them (ulimit -c unlimited -n
  // 8192 -s 65536 -u 300 -v 16000000 -t 5000 -l 64): core files of any
  // size, 8,192 open files, a 64 MB stack, 300 processes, a 16 GB address
  // space, 5,000 s of processor, 64 KB locked, some hard limits lowered.
  struct TRootsLimit {
    int Resource;
    rlimit Limit;
  };
  // A process that already maps more address space than that (a build with
  // sanitizers reserves terabytes it never touches) gets as much again
  // above what it maps: under a limit below it, nothing it or the child it
  // starts could map would fit, before the child's own limits are set.
  rlim_t rootsAddressSpace = 16000000ull * 1024;
  {
    std::istringstream status(ReadFile("/proc/self/status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) {
        const rlim_t mapped = std::stoull(line.substr(7)) * 1024;
        if (mapped > rootsAddressSpace / 2) rootsAddressSpace += mapped;
      }
  }
  const TRootsLimit rootsLimits[] = {
      {RLIMIT_CORE, {RLIM_INFINITY, RLIM_INFINITY}},
      {RLIMIT_NOFILE, {8192, 8192}},
      {RLIMIT_STACK, {65536 * 1024, 65536 * 1024}},
      {RLIMIT_NPROC, {300, 300}},
      {RLIMIT_AS, {rootsAddressSpace, rootsAddressSpace}},
      {RLIMIT_CPU, {5000, 5000}},
      {RLIMIT_MEMLOCK, {64 * 1024, 64 * 1024}},
  };
  // Root raises a hard limit only where it may (CAP_SYS_RESOURCE, which a
  // container may have taken away): without it, root's terminal lowered
  // the soft limits alone, and a login's hard limits above this process's
  // cannot be given.
  std::istringstream capabilities(ReadFile("/proc/self/status"));
  bool canRaise = false;
  for (std::string line; std::getline(capabilities, line);)
    if (line.rfind("CapEff:", 0) == 0) canRaise = (std::stoull(line.substr(7), nullptr, 16) >> CAP_SYS_RESOURCE) & 1;
  const String ownLimits = ReadFile("/proc/self/limits");
  std::vector<std::pair<int, rlimit>> rootsBefore;
  for (const TRootsLimit& l : rootsLimits) {
    rlimit was{};
    getrlimit(l.Resource, &was);
    rootsBefore.push_back({l.Resource, was});
    const rlimit set = canRaise ? l.Limit : rlimit{std::min(l.Limit.rlim_cur, was.rlim_max), was.rlim_max};
    ASSERT_EQ(setrlimit(l.Resource, &set), 0) << l.Resource;
  }
  const bool started = StartInstalledProgram(program, owner);
  for (const auto& [resource, was] : rootsBefore) setrlimit(resource, &was);
  for (const auto& [name, value] : before) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  dup2(savedInput, 0);
  for (int fd : {savedInput, side, terminal, pipeFds[0], pipeFds[1], rootsFile}) close(fd);
  ASSERT_TRUE(started);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(std::string(noted)); })) << "the program did not start";
  const String pid = Trim(String(ReadFile(noted)));
  const String proc = "/proc/" + pid + "/";
  struct TEnded {
    int Pid;
    ~TEnded() { kill(Pid, SIGKILL); }
  } ended{StrToInt(pid)};
  // Once it waits, it is the one looked at (sleep, started by the script).
  ASSERT_TRUE(PumpUntil([&] { return ReadFile(proc + "comm") == "sleep\n"; }));

  // Its session and its terminal: field 6 and 7 of its status line.
  std::istringstream stat(ReadFile(proc + "stat").substr(ReadFile(proc + "stat").rfind(')') + 2));
  std::string state, parent, group, session, tty;
  stat >> state >> parent >> group >> session >> tty;
  EXPECT_EQ(session, pid) << "not a session of its own";
  EXPECT_EQ(tty, "0") << "it has a terminal";

  // The limits a new login of the account starts with, every one, not
  // root's: those of the system's first process, with no core file and
  // 1,024 open files (this machine's pam limits files set nothing).
  auto limitsOf = [](const String& Text) {
    std::map<String, std::pair<String, String>> limits;
    std::istringstream limitLines(Text);
    for (std::string line; std::getline(limitLines, line);) {
      std::istringstream fields(line.substr(std::min<size_t>(line.size(), 26)));
      std::string soft, hard;
      fields >> soft >> hard;
      limits[Trim(String(line.substr(0, 26)))] = {soft, hard};
    }
    return limits;
  };
  const auto limits = limitsOf(ReadFile(proc + "limits"));
  auto login = limitsOf(ReadFile("/proc/1/limits"));
  ASSERT_EQ(login.size(), 17u) << "a heading and sixteen limits";
  login["Max core file size"].first = "0";
  const String files = login["Max open files"].second;
  login["Max open files"].first = files == "unlimited" || StrToInt64(files) > 1024 ? "1024" : files;
  auto lower = [](const String& A, const String& B) {
    if (A == "unlimited") return B;
    return B == "unlimited" || StrToInt64(A) <= StrToInt64(B) ? A : B;
  };
  if (!canRaise) {
    const auto own = limitsOf(ownLimits);
    for (auto& [name, limit] : login) {
      if (name == "Limit") continue;
      limit.second = lower(limit.second, own.at(name).second);
      limit.first = lower(limit.first, limit.second);
    }
  }
  bool pamSetsLimits = false;
  std::vector<String> pamFiles = {"/etc/security/limits.conf"};
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/etc/security/limits.d", ec)) pamFiles.push_back(e.path().string());
  for (const String& file : pamFiles) {
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);)
      pamSetsLimits |= !Trim(String(line.substr(0, line.find('#')))).empty();
  }
  if (!pamSetsLimits) {
    EXPECT_EQ(limits, login);
  } else {
    std::printf("the pam limits files set limits here: only core and open files compared\n");
    EXPECT_EQ(limits.at("Max core file size").first, "0");
    EXPECT_EQ(limits.at("Max open files").first, login["Max open files"].first);
  }

  // Its descriptors once it has started (the loader opens its libraries
  // for a moment first).
  std::map<String, String> fds;
  auto openNow = [&] {
    fds.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(std::string(proc + "fd"), ec))
      fds[e.path().filename().string()] = fs::read_symlink(e.path(), ec).string();
    return fds.size() <= 3;
  };
  PumpUntil(openNow, 10);
  const std::map<String, String> nulls = {{"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
  EXPECT_EQ(fds, nulls);

  std::map<String, String> env;
  std::istringstream environ(ReadFile(proc + "environ"));
  for (std::string entry; std::getline(environ, entry, '\0');) {
    const size_t eq = entry.find('=');
    env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env.erase("XDG_RUNTIME_DIR");  // the account's own session folder, where it has one
  env.erase("PWD");              // the script's shell passes on its folder
  const std::map<String, String> expected = {
      {"HOME", "/home/cashier"}, {"USER", "nobody"},         {"LOGNAME", "nobody"},
      {"SHELL", nobodyShell},    {"PATH", env["PATH"]},      {"LANG", "zh_CN.UTF-8"},
      {"DISPLAY", ":77"},        {"XAUTHORITY", "/tmp/xauth-of-the-session"}};
  EXPECT_EQ(env, expected);
  EXPECT_EQ(env["PATH"].find("/root"), String::npos) << env["PATH"];
}

// A reinstall while the installed program runs asks first to close it:
// Cancel goes back with the running program's file untouched, Retry once it
// has ended goes on and replaces it.
TEST_F(InstallerTest, AReinstallAsksToCloseTheRunningProgramFirst) {
  StartWizard();
  RunWizardToEnd();
  ASSERT_EQ(Wizard->PageIndex(), 6);
  Finish();
  // The installed program, running (a stand-in that waits).
  const String program = Product(Home) + "Quilla";
  fs::remove(program);
  fs::copy_file("/bin/sleep", program);
  const pid_t running = fork();
  if (running == 0) {
    execl(program.c_str(), "Quilla", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(PumpUntil([&] { return !RunningProcessesOf(program).empty(); }));
  EXPECT_EQ(RunningProcessesOf(program), std::vector<int>{running});
  const std::string before = ReadFile(program);

  ASSERT_NO_FATAL_FAILURE(NextOnAReinstallEscaped());
  EXPECT_EQ(Wizard->PageIndex(), 3) << "Cancel goes back";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Quilla管理软件正在运行（进程号 " + std::to_string(running) + "）"), String::npos)
      << Boxes()[0];
  EXPECT_EQ(ReadFile(program), before);

  // Retry while it still runs asks again; once it has ended, Retry goes
  // on. The program is ended while the second question is up.
  static pid_t toEnd;
  toEnd = running;
  const TTimedAnswer timed;
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR Id, DWORD) {
    if (Boxes().size() < 3) return;
    KillTimer(nullptr, Id);
    kill(toEnd, SIGKILL);
    waitpid(toEnd, nullptr, 0);
    SimulateKey(VK_RETURN);
  });
  SimulateKey('N', SIM_ALT);
  SimulateKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  EXPECT_EQ(ReadFile(program), Resource("A101"));
  Finish();
}
