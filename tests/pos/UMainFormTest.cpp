// The program end to end on a copy of the staged installation: the main
// routine's single instance, the cashier window's first showing with the
// login, closing with and without the question, the short-cut keys around
// the windows it opens, the automatic backup, the birthday count, the lock
// and the password change. Driven by injected keys only.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <set>

#include "CrashTestSupport.h"
#include "FmShiftInfo.h"
#include "../ThrowAwayAccount.h"
#include "../WaitLimit.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "UInfoPromptForm.h"
#include "UInitMainBaseForm.h"
#include "UKCGLMDMainForm.h"
#include "ULockSysForm.h"
#include "UModiOPPassForm.h"
#include "UOtherOrderForm.h"
#include "UQuillaMain.h"
#include "UBaseForm.h"
#include "UDatabaseFile.h"
#include "UToGoMainForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "shell/Mutex.h"
#include "skin/SUITitleBar.h"
#include "win/Display.h"

namespace fs = std::filesystem;

namespace {

int Files(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

}  // namespace

class MainFormTest : public PosTest {
 protected:
  // Every start of the program here takes the session's lock of this test
  // alone: a copy of the program or another test run on the machine holding
  // the account's own lock never answers for it.
  void SetUp() override {
    PosTest::SetUp();
    setenv("QUILLA_RUNTIME_DIR", (Folder + "run").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUILLA_RUNTIME_DIR");
    script.Detach();
    delete Main;
    Main = nullptr;
    Pump();
    PosTest::TearDown();
  }
  int LogRows(const String& remark) { return Count("PubSystemLog", "Remarks = " + SqlQuoted(remark)); }
  // Creates the cashier window and shows it; the login is answered by the
  // steps given (by default Admin with the demo password).
  void Start(std::vector<std::function<void()>> login = {}) {
    Main = new TKCGLMDMainForm(nullptr);
    if (login.empty())
      login = {[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }};
    script.Set(std::move(login));
    script.Attach();
    Main->Show();
    Pump();
  }
  // Closes the main window, answering the question with the key given.
  // A message box runs its own loop: the key waits in the queue for it.
  bool CloseAnswering(BYTE key) {
    Press(key);
    Main->Close();
    Pump();
    return !Main->Visible();
  }

  // Runs the program's main routine as a start that should be refused:
  // Enter answers its box, and a login that comes after all is cancelled,
  // so that the start ends either way. Answers its status, with what it
  // wrote on standard error and how long it took.
  int RunRefusedStart(String& Err, std::chrono::steady_clock::duration& Took) {
    Boxes().clear();
    Press(VK_RETURN);
    script.Set({[] { Press(VK_F4); }});
    script.Attach();
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const int status = WithinWaitLimit("the program's start to end", QuillaMain);
    Took = std::chrono::steady_clock::now() - started;
    Err = testing::internal::GetCapturedStderr();
    script.Detach();
    return status;
  }

  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
};

// A message box that nothing the test queued answers fails the test at
// once, naming the box, and goes as if unanswered, instead of holding the
// test until its time limit; a box answered by a queued key is no failure.
TEST_F(MainFormTest, ABoxNothingAnswersFailsTheTestAtOnce) {
  Start();
  ASSERT_TRUE(Main->Visible());
  Boxes().clear();
  static int answer = 0;
  EXPECT_NONFATAL_FAILURE(answer = Application->MessageBox("没有人回答", "提示", MB_YESNO | MB_ICONQUESTION),
                          "提示|没有人回答");
  EXPECT_EQ(answer, IDNO);
  Press('Y');
  EXPECT_EQ(Application->MessageBox("有人回答", "提示", MB_YESNO | MB_ICONQUESTION), IDYES);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text, "有人回答");
}

// A window other than a message box that a step left open, which nothing
// queued closes, fails the test at once naming its caption and goes as if
// cancelled: waited on by the test's own keys, or by an idle script whose
// steps ran out and whose Escape it does not take. A window closed by a
// queued key is no failure.
TEST_F(MainFormTest, AWindowNothingClosesFailsTheTestAtOnce) {
  static TForm* form = nullptr;
  static int result = 0;
  form = new TForm(nullptr);
  form->SetCaption("无人关闭");
  EXPECT_NONFATAL_FAILURE(result = form->ShowModal(), "无人关闭");
  EXPECT_EQ(result, mrCancel);
  script.Set({[] {}});
  script.Attach();
  EXPECT_NONFATAL_FAILURE(result = form->ShowModal(), "无人关闭");
  script.Detach();
  EXPECT_EQ(result, mrCancel);
  delete form;
  form = nullptr;

  std::unique_ptr<TModiOPPassForm> dialog(new TModiOPPassForm(nullptr));
  dialog->SetUIf(MakeUIf());
  Press(VK_F4);
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(MainFormTest, LoginLogsTheOperatorInAndYesClosesWithTheLogRow) {
  Start();
  const String caption = Main->Caption();
  EXPECT_EQ(caption, "Quilla管理软件V3.6 快餐版");
  EXPECT_EQ(LogRows("创建：" + caption), 1);
  EXPECT_EQ(LogRows("登陆:" + caption), 1);
  EXPECT_EQ(Main->UIf().EMPID, "Admin");
  EXPECT_EQ(Main->fcStatusBarBase->Panels()->GetItem(2)->Text(), "操作员:超级用户");
  EXPECT_EQ(Main->atStartOrderBase->ShortCut(), VK_F2) << "the keys are on after the login";
  EXPECT_EQ(Main->atCheckoutBase->ShortCut(), VK_F5);
  EXPECT_EQ(Main->atDeleteOrExitBase->ShortCut(), VK_DELETE);
  PosTest::SaveWindowPng(Main, "main_window");

  EXPECT_FALSE(CloseAnswering('N'));
  EXPECT_EQ(LogRows("关闭:" + caption), 0) << "No leaves everything as it was";
  EXPECT_TRUE(Main->Visible());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().Text, "退出系统吗？");

  EXPECT_TRUE(CloseAnswering(VK_RETURN));
  EXPECT_EQ(LogRows("关闭:" + caption), 1);
  EXPECT_EQ(LogRows("数据库恢复启动关闭:" + caption), 0);
}

// 来宾管理 → 退出系统 with an order on screen that is neither held nor
// settled names the order and its dishes in its question, so that the
// cashier can answer No and hold it first; held, the order stays and the
// plain question follows. An order without dishes gets the plain question.
TEST_F(MainFormTest, ClosingNamesTheOrderOnScreenThatItDeletes) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  Start();
  TMenuItem* exit = nullptr;
  for (int i = 0; i < Main->MainMenuBase->Items()->Count(); ++i)
    for (int j = 0; j < Main->MainMenuBase->Items()->Items(i)->Count(); ++j)
      if (Main->MainMenuBase->Items()->Items(i)->Items(j)->Action() == Main->atCloseSysBase)
        exit = Main->MainMenuBase->Items()->Items(i)->Items(j);
  ASSERT_NE(exit, nullptr);
  ASSERT_EQ(exit->Caption(), "退出系统");
  auto question = [&] {
    Boxes().clear();
    Press('N');
    exit->Click();
    Pump();
    EXPECT_TRUE(Main->Visible());
    return Boxes().empty() ? String() : Boxes().back().Text;
  };
  EXPECT_EQ(question(), "退出系统吗？") << "no dish on screen";

  const String id = Main->OrderID();
  for (const char* code : {"01001", "01002"}) {
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(code);
    Press(VK_RETURN);
    Pump();
  }
  ASSERT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id)), 2);
  const String asked = question();
  EXPECT_EQ(asked.rfind("当前订单 " + id + " 有 2 个菜，退出后将删除", 0), 0u) << asked;
  EXPECT_NE(asked.find("退出系统吗？"), String::npos) << asked;
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id)), 2) << "No keeps the order";

  // Held first (F2, yes): the plain question, and the order stays held.
  Press(VK_F2);
  Press('Y');
  Pump(10);
  ASSERT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)).AsString(), "挂单");
  EXPECT_EQ(question(), "退出系统吗？");
  Press('Y');
  exit->Click();
  Pump();
  EXPECT_FALSE(Main->Visible());
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id)), 2);
}

TEST_F(MainFormTest, CancelledLoginClosesQuietly) {
  Start({[] { Press(VK_F4); }});
  const String caption = Main->Caption();
  EXPECT_FALSE(Main->Visible());
  EXPECT_EQ(LogRows("数据库恢复启动关闭:" + caption), 1);
  EXPECT_EQ(LogRows("登陆:" + caption), 0);
  for (const TShownBox& box : Boxes()) EXPECT_NE(box.Text, "退出系统吗？");
}

TEST_F(MainFormTest, SecondStartShowsTheWarningAndChangesNothing) {
  HANDLE first = CreateMutex(nullptr, FALSE, QuillaMutexName);
  ASSERT_NE(first, nullptr);
  const int rows = Count("PubSystemLog");
  Press(VK_RETURN);  // waits in the queue for the message box
  testing::internal::CaptureStderr();
  EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1) << "a refused start is no success";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZeltoQuilla软件已经运行！\n");
  CloseHandle(first);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().Caption, "警告");
  EXPECT_EQ(Boxes().back().Text, "ZeltoQuilla软件已经运行！");
  EXPECT_EQ(Count("PubSystemLog"), rows);
}

// Another account locks every file and folder of the installation it can
// open (the installation is root's here): the program is not stopped by it
// and goes on to its database check (told a missing database here). A copy
// that holds the installation's lock still refuses a second start, whatever
// session folder that start has.
TEST_F(MainFormTest, AnotherAccountsLocksDoNotStopTheProgram) {
  if (TestOnServer()) GTEST_SKIP() << "the start it ends at is the missing database file's";
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount other("qb94f");
  ASSERT_NE(other.Uid, 0u) << "useradd failed";
  // The lock file is there, as an earlier start leaves it.
  { const TInstallationLock earlier(Folder); }
  std::vector<std::string> names{Folder};
  for (const auto& e : fs::recursive_directory_iterator(Folder)) names.push_back(e.path().string());
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Only system calls here: the test program has threads.
    int locked = 0;
    if (setgroups(0, nullptr) == 0 && setgid(other.Gid) == 0 && setuid(other.Uid) == 0)
      for (const std::string& name : names) {
        const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ++locked;
      }
    (void)!write(report[1], &locked, sizeof locked);
    for (;;) pause();
  }
  struct TEnd {
    pid_t Pid;
    ~TEnd() {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  } end{pid};
  close(report[1]);
  int locked = 0;
  ASSERT_EQ(read(report[0], &locked, sizeof locked), static_cast<ssize_t>(sizeof locked));
  close(report[0]);
  ASSERT_GT(locked, 0) << "the account could open nothing of the installation: nothing is shown";

  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  SetDM.reset();
  Db.reset();
  ASSERT_EQ(rename(file.c_str(), (file + ".kept").c_str()), 0);
  Press(VK_RETURN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
  const String err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(rename((file + ".kept").c_str(), file.c_str()), 0);
  EXPECT_NE(err.find("找不到数据库文件："), String::npos) << err;
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().Text, "ZeltoQuilla软件已经运行！") << "another account's lock stopped the start";

  const TInstallationLock running(Folder);
  ASSERT_FALSE(running.HeldElsewhere());
  Press(VK_RETURN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZeltoQuilla软件已经运行！\n");
  EXPECT_EQ(Boxes().back().Text, "ZeltoQuilla软件已经运行！");
}

// Root starts the program of an installation another account can change:
// its data folders given to the account (a sudo install), with a link the
// account put in place of its error log to a file of root's; the program
// folder in the account's home; the account's database file in a database
// folder of root's; a log folder all may write. Each time the
// program says whose installation it is and as whom to start it, and ends
// before it opens anything there (the installation's lock is not made).
// And the error log, whoever writes it, is never written through a link.
TEST_F(MainFormTest, RootRunsNoInstallationAnotherAccountCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "only root is kept from another account's installation";
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount cash("qrun");
  ASSERT_TRUE(cash.Made) << "useradd failed";
  const String secret = ExcludeTrailingPathDelimiter(Folder) + ".roots", log = Folder + "EventLog/Error.txt";
  const String lock = Folder + "DataBase/Quilla.lock", database = Folder + "DataBase/ZTHVKCDB.dat";
  std::ofstream(std::string(secret)) << "root's own\n";
  // Without its database the program ends at its first check, should it
  // get that far.
  SetDM.reset();
  Db.reset();
  ASSERT_EQ(rename(database.c_str(), (database + ".kept").c_str()), 0);
  struct TBack {
    String Database;
    ~TBack() { (void)!rename((Database + ".kept").c_str(), Database.c_str()); }
  } back{database};

  const String accounts = "这是用户" + cash.Name + "的Quilla管理软件安装";
  const String startAs = "请以用户" + cash.Name + "的身份启动Quilla管理软件";
  struct TCase {
    const char* What;
    std::function<void()> Change, Undo;
    std::vector<String> Said;
  };
  auto own = [&](const String& Path, uid_t Uid) { ASSERT_EQ(lchown(Path.c_str(), Uid, Uid), 0) << Path; };
  const TCase cases[] = {
      {"data folders given to the account, its log a link",
       [&] {
         for (const char* f : {"DataBase", "Backup", "EventLog"}) own(Folder + f, cash.Uid);
         unlink(log.c_str());
         ASSERT_EQ(symlink(secret.c_str(), log.c_str()), 0);
         own(log, cash.Uid);
       },
       [&] {
         unlink(log.c_str());
         for (const char* f : {"DataBase", "Backup", "EventLog"}) own(Folder + f, 0);
       },
       // What the account can change is named as its data folders, not as
       // the first of its files the look met.
       {accounts, startAs, "（" + Folder + "DataBase/、" + Folder + "Backup/、" + Folder + "EventLog/）"}},
      {"the program folder in the account's home", [&] { own(Folder, cash.Uid); }, [&] { own(Folder, 0); },
       {accounts, startAs}},
      // Below the first level: a file of the account's in a folder of root's.
      {"the account's database in root's database folder",
       [&] {
         std::ofstream(std::string(database)) << "";
         own(database, cash.Uid);
       },
       [&] { unlink(database.c_str()); }, {accounts, startAs, "（" + database + "）"}},
      {"a log folder all may write", [&] { chmod((Folder + "EventLog").c_str(), 0777); },
       [&] { chmod((Folder + "EventLog").c_str(), 0755); }, {"其他用户可以改动" + Folder + "EventLog"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    unlink(lock.c_str());
    c.Change();
    Press(VK_RETURN);
    testing::internal::CaptureStderr();
    const int status = WithinWaitLimit("the program's start to end", QuillaMain);
    const String err = testing::internal::GetCapturedStderr();
    c.Undo();
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(Boxes().empty());
    for (const String& said : c.Said) {
      EXPECT_NE(err.find(said), String::npos) << err;
      EXPECT_NE(Boxes().back().Text.find(said), String::npos) << Boxes().back().Text;
    }
    EXPECT_FALSE(fs::exists(std::string(lock))) << "the installation was opened";
  }

  // The log itself: a link at its name is not written through.
  unlink(log.c_str());
  ASSERT_EQ(symlink(secret.c_str(), log.c_str()), 0);
  try {
    WriteErrorLog("收银", "echo planted >/root/x.sh");
  } catch (const Exception&) {
  }
  unlink(log.c_str());
  std::ifstream in(secret);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "root's own\n");
}

// Another program holds a read transaction on the database: the start
// waits for it a few seconds, then says in Chinese which process holds it,
// and says nothing in the database engine's English.
TEST_F(MainFormTest, ADatabaseAnotherProgramReadsIsToldAtTheStart) {
  if (TestOnServer()) GTEST_SKIP() << "another program's read transaction holds the file";
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  SetDM.reset();
  Db.reset();
  int ask[2], answer[2];
  ASSERT_EQ(pipe(ask), 0);
  ASSERT_EQ(pipe(answer), 0);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    dup2(ask[0], 0);
    dup2(answer[1], 1);
    for (int fd : {ask[0], ask[1], answer[0], answer[1]}) close(fd);
    execlp("sqlite3", "sqlite3", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ask[0]);
  close(answer[1]);
  const std::string read = "BEGIN;\nSELECT count(*) > 0 FROM sqlite_master;\n";
  ASSERT_EQ(write(ask[1], read.data(), read.size()), static_cast<ssize_t>(read.size()));
  char got = 0;
  ASSERT_EQ(::read(answer[0], &got, 1), 1);
  ASSERT_EQ(got, '1') << "the reader did not read the database";

  Press(VK_RETURN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
  const String err = testing::internal::GetCapturedStderr();
  close(ask[1]);  // the reader ends
  close(answer[0]);
  waitpid(reader, nullptr, 0);
  EXPECT_NE(err.find("数据库文件正在被另一个程序使用"), String::npos) << err;
  EXPECT_NE(err.find("进程 " + std::to_string(reader) + "（sqlite3"), String::npos) << err;
  EXPECT_EQ(err.find("Could not use"), String::npos) << err;
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().Text.find("进程 " + std::to_string(reader)), String::npos) << Boxes().back().Text;
}

// What the program makes in its data folders is the account's alone,
// whatever mask the session started it with: the automatic backup, the
// database a restore copies back, and the error log with its folder made
// afresh.
TEST_F(MainFormTest, WhatTheProgramMakesInItsDataFoldersIsTheAccountsAlone) {
  auto mode = [](const String& Path) {
    struct stat st{};
    return ::stat(Path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 7, UpBackupTime = " +
       SqlQuoted(FormatDateTime("yyyy-mm-dd", Date() - 8)));
  Db->LoadSysConfigure();
  const fs::path backups = fs::path(Folder) / "Backup";
  std::set<fs::path> before;
  for (const auto& e : fs::directory_iterator(backups)) before.insert(e.path());
  Start();
  ASSERT_TRUE(PumpUntil([this] { return !Main->AutoBackupRunning(); }));
  String backup;
  for (const auto& e : fs::directory_iterator(backups))
    if (!before.count(e.path())) backup = e.path().string();
  ASSERT_FALSE(backup.empty()) << "no backup was made";
  EXPECT_EQ(mode(backup), 0600) << backup;
  script.Detach();
  delete Main;
  Main = nullptr;
  Pump();

  const String database = Folder + "DataBase/ZTHVKCDB.dat";
  ASSERT_EQ(CopyWithConnectionClosed(Db->ADOMainC, backup, database), "");
  EXPECT_EQ(mode(database), 0600) << "the restored database";

  // A second start, refused, is a start of the program all the same.
  HANDLE first = CreateMutex(nullptr, FALSE, QuillaMutexName);
  Press(VK_RETURN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
  testing::internal::GetCapturedStderr();
  CloseHandle(first);
  fs::remove_all(std::string(Folder + "EventLog"));
  WriteErrorLog("收银", "保存失败");
  EXPECT_EQ(mode(Folder + "EventLog"), 0700);
  EXPECT_EQ(mode(Folder + "EventLog/Error.txt"), 0600);
}

// The installation's lock file is the account's whose database folder it
// lies in, and only that account (and root) may open it: a start by root
// for an account's installation hands it over, and one that others could
// open (left by an earlier copy) is closed to them. A link or a second
// name in its place is never locked.
TEST_F(MainFormTest, TheInstallationsLockFileIsTheAccountsAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes the lock for another account";
  constexpr uid_t kAccount = 4243;
  const String folder = Folder + "DataBase", file = folder + "/Quilla.lock";
  struct stat dir{};
  ASSERT_EQ(stat(folder.c_str(), &dir), 0);
  struct TBack {
    String Folder;
    struct stat St;
    ~TBack() { (void)!chown(Folder.c_str(), St.st_uid, St.st_gid); }
  } back{folder, dir};
  ASSERT_EQ(chown(folder.c_str(), kAccount, kAccount), 0);
  unlink(file.c_str());
  std::ofstream(std::string(file)) << "";
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  {
    const TInstallationLock lock(Folder);
    EXPECT_FALSE(lock.HeldElsewhere());
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kAccount);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A second name of a file, a link, a file of a third account: none is
  // locked, so a lock another account holds on what they lead to stops
  // nothing.
  const String elsewhere = Folder + "elsewhere";
  std::ofstream(std::string(elsewhere)) << "";
  for (const String plant : {"a second name", "a link", "a third account's file"}) {
    unlink(file.c_str());
    if (plant == "a second name") {
      ASSERT_EQ(link(elsewhere.c_str(), file.c_str()), 0);
    } else if (plant == "a link") {
      ASSERT_EQ(symlink(elsewhere.c_str(), file.c_str()), 0);
    } else {
      std::ofstream(std::string(file)) << "";
      ASSERT_EQ(chown(file.c_str(), kAccount + 1, kAccount + 1), 0);
    }
    const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    {
      const TInstallationLock lock(Folder);
      EXPECT_FALSE(lock.HeldElsewhere()) << plant << " was locked";
    }
    close(held);
  }
  unlink(file.c_str());
  unlink(elsewhere.c_str());
}

// A database the program cannot work on is told at start, in Chinese, with
// the file and what to do, in a box and in one line on standard error; the
// program ends with status 1 before any window: an install stopped before
// the database was written, a file that is no database, and one on a disk
// this user cannot write (as for an install made by another account).
TEST_F(MainFormTest, StartTellsWhatIsWrongWithTheDatabase) {
  if (TestOnServer()) GTEST_SKIP() << "the database's faults told are the file's";
  const String file = Folder + "DataBase/ZTHVKCDB.dat";
  SetDM.reset();
  Db.reset();
  ASSERT_EQ(rename(file.c_str(), (file + ".kept").c_str()), 0);
  struct TCase {
    const char* Name;
    std::function<bool()> Make;  // false: the case cannot be made here
    const char* Says;
    const char* Does;
  };
  const String dbFolder = Folder + "DataBase";
  // The read-only mount goes however the test ends.
  struct TUnmount {
    String Folder;
    void Now() { umount2(Folder.c_str(), MNT_DETACH); }
    ~TUnmount() { Now(); }
  } unmount{dbFolder};
  // No backup to offer: a file that is no database is told with where the
  // backups are looked for.
  const String initial = Folder + "Backup/InitDB.dat";
  ASSERT_EQ(rename(initial.c_str(), (initial + ".kept").c_str()), 0);
  struct TBack {
    String File;
    ~TBack() { rename((File + ".kept").c_str(), File.c_str()); }
  } back{initial};
  const TCase cases[] = {
      {"missing", [] { return true; }, "找不到数据库文件：", "请重新运行安装程序 QuillaInstall"},
      {"not a database",
       [&] {
         std::ofstream(file) << std::string(4096, 'x');
         return true;
       },
       "数据库文件无法打开：", "备份文件夹中没有可以恢复的备份"},
      {"not writable",
       [&] {
         fs::remove(file);
         fs::copy_file(file + ".kept", file);
         // Even root cannot write to a folder mounted read-only.
         return mount(dbFolder.c_str(), dbFolder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                mount(nullptr, dbFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
       },
       "不能写入数据库文件：", "请用安装时指定的用户运行本软件"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Make()) {
      std::cout << "[ note ] no read-only mount here: the case \"" << c.Name << "\" is left out\n";
      continue;
    }
    Boxes().clear();
    Press(VK_RETURN);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
    const String err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Boxes().size(), 1u);
    const String text = Boxes()[0].Text;
    for (const String& part : {String(c.Says), file, String(c.Does)}) {
      EXPECT_NE(text.find(part), String::npos) << text;
      EXPECT_NE(err.find(part), String::npos) << err;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(Application->MainForm(), nullptr) << "no window after a refused start";
  }
  unmount.Now();
  fs::remove(file);
  ASSERT_EQ(rename((file + ".kept").c_str(), file.c_str()), 0);
}

namespace {

std::string Bytes(const String& Path) {
  std::ifstream in(std::string(Path), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The files in Folder whose names begin with Prefix.
std::vector<String> NamesBeginning(const String& Folder, const String& Prefix) {
  std::vector<String> out;
  for (const auto& e : fs::directory_iterator(std::string(Folder)))
    if (e.path().filename().string().rfind(Prefix, 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace

// The working database cut to its first 300,000 bytes, as a power cut
// leaves it; in Backup/ the morning's sound backup (its last order at
// 08:12:40) and a later one damaged as well. The start says what is wrong
// and offers the newest backup that passes a restore's check, with its
// time, size and last order. 否 ends the start and changes nothing; 是
// restores it, keeps the damaged file beside it under a new name, and the
// start goes on to the login.
TEST_F(MainFormTest, ADamagedDatabaseOffersTheNewestSoundBackupAtTheStart) {
  if (TestOnServer()) GTEST_SKIP() << "the damage and the backups are files";
  const String file = Folder + "DataBase/ZTHVKCDB.dat", backups = Folder + "Backup/";
  const String order = NewOneLineOrder(TableCashier, Currency(12), EncodeDateTime(2031, 3, 5, 8, 12, 40, 0));
  SetDM.reset();
  Db.reset();
  const String sound = backups + "ZTHVKCDB203103050830.dat", later = backups + "ZTHVKCDB203103051800.dat";
  fs::copy_file(std::string(file), std::string(sound));
  fs::copy_file(std::string(file), std::string(later));
  // Written when their names say, as the backups of that day were.
  for (const auto& [backup, hour, minute] : {std::tuple{sound, 8, 30}, std::tuple{later, 18, 0}}) {
    std::tm made{};
    made.tm_year = 2031 - 1900;
    made.tm_mon = 2;
    made.tm_mday = 5;
    made.tm_hour = hour;
    made.tm_min = minute;
    made.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&made), 0}, {std::mktime(&made), 0}};
    ASSERT_EQ(::utimes(backup.c_str(), times), 0);
  }
  ASSERT_EQ(truncate(later.c_str(), 300000), 0);
  ASSERT_EQ(truncate(file.c_str(), 300000), 0);
  const std::string cut = Bytes(file);
  const String offered[] = {"数据库文件无法打开：", file, "数据库文件已损坏", sound, "备份时间：2031-03-05 08:30",
                            IntToStr(static_cast<std::int64_t>(fs::file_size(std::string(sound)))) + " 字节",
                            "最后一笔订单：2031-03-05 08:12:40"};
  {
    SCOPED_TRACE("否");
    TAnswerWhenShown no("要用这个备份恢复数据库吗", 'N');
    testing::internal::CaptureStderr();
    EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
    const String err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Boxes().size(), 1u);
    for (const String& part : offered) EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
    EXPECT_EQ(Boxes()[0].Text.find(later), String::npos) << "a damaged backup was offered";
    EXPECT_NE(err.find("数据库文件已损坏"), String::npos) << err;
    EXPECT_EQ(Bytes(file), cut);
    EXPECT_TRUE(NamesBeginning(Folder + "DataBase", "ZTHVKCDB.dat.").empty());
  }
  SCOPED_TRACE("是");
  // The whole start, in a program of its own: it answers 是 and OK and
  // writes down the boxes, and says when its login dialog is up.
  int output = -1;
  const pid_t pid = StartChild(SESSION_END_CHILD, {Folder, "boxes"}, output);
  ASSERT_GT(pid, 0);
  std::vector<std::string> boxes;
  std::string line;
  bool login = false;
  for (;;) {
    line.clear();
    char c = 0;
    pollfd p{output, POLLIN, 0};
    while (poll(&p, 1, kWaitLimitMs) > 0 && read(output, &c, 1) == 1 && c != '\n') line += c;
    if (c != '\n') break;
    if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(4));
    if (line.rfind("ready", 0) == 0) {
      login = true;
      break;
    }
  }
  close(output);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(login) << "the start did not reach the login";
  const std::vector<String> kept = NamesBeginning(Folder + "DataBase", "ZTHVKCDB.dat.");
  ASSERT_EQ(kept.size(), 1u) << testing::PrintToString(kept);
  EXPECT_EQ(kept[0].rfind("ZTHVKCDB.dat.损坏-", 0), 0u) << kept[0];
  EXPECT_EQ(Bytes(Folder + "DataBase/" + kept[0]), cut) << "the damaged file is kept as it was";
  ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find(sound), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find(Folder + "DataBase/" + kept[0]), std::string::npos) << boxes[1];
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, ("select BeginDatetime from OrderInfo where OrderID = '" + order + "'").c_str(), -1,
                               &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "the backup's order is not in the database";
  EXPECT_EQ(String(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "2031-03-05 08:12:40");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// What the start tells when no backup can take the place of an unsound
// database, or when the one at its place is another program's: the
// reason a restore gives, the file, and where the backups are looked for
// (the initial database offered last, said to hold no orders).
TEST_F(MainFormTest, AnUnsoundDatabaseIsToldWithWhatTheBackupsOffer) {
  if (TestOnServer()) GTEST_SKIP() << "the unsound database and the backups are files";
  const String file = Folder + "DataBase/ZTHVKCDB.dat", backups = Folder + "Backup/";
  SetDM.reset();
  Db.reset();
  struct TCase {
    const char* What;
    std::function<void()> Make;
    BYTE Answer;
    std::vector<String> Says;
  };
  const TCase cases[] = {
      {"another program's database",
       [&] {
         fs::remove(std::string(file));
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "create table Notes (Id integer primary key, Body text); insert into Notes (Body) values ('x')",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       'N',
       {"不是本系统的数据库文件（缺少数据表 ", file, backups + "InitDB.dat", "初始数据库", "最后一笔订单："}},
      {"no backup passes",
       [&] {
         fs::copy_file(std::string(backups + "InitDB.dat"), std::string(file), fs::copy_options::overwrite_existing);
         ASSERT_EQ(truncate(file.c_str(), 300000), 0);
         fs::remove(std::string(backups + "InitDB.dat"));
         std::ofstream(std::string(backups + "ZTHVKCDB203103051800.dat")) << std::string(4096, 'x');
       },
       VK_RETURN, {"数据库文件已损坏", file, "备份文件夹中没有可以恢复的备份", backups}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Make();
    Boxes().clear();
    const std::string before = Bytes(file);
    TAnswerWhenShown answer(file, c.Answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WithinWaitLimit("the program's start to end", QuillaMain), 1);
    const String err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Boxes().size(), 1u);
    for (const String& part : c.Says)
      EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
    EXPECT_NE(err.find(c.Says[0]), String::npos) << err;
    EXPECT_EQ(Boxes()[0].Text.find("no such table"), String::npos) << Boxes()[0].Text;
    EXPECT_EQ(Bytes(file), before);
  }
}

// On a database folder mounted read-only, the lock file an earlier start
// left is still locked: a second copy meets the first.
TEST_F(MainFormTest, TheInstallationLockHoldsOnAReadOnlyFolder) {
  const String dbFolder = Folder + "DataBase";
  { const TInstallationLock earlier(Folder); }
  struct TUnmount {
    String Folder;
    ~TUnmount() { umount2(Folder.c_str(), MNT_DETACH); }
  } unmount{dbFolder};
  if (mount(dbFolder.c_str(), dbFolder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(nullptr, dbFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "no read-only mount here";
  const TInstallationLock first(Folder);
  EXPECT_FALSE(first.HeldElsewhere());
  const TInstallationLock second(Folder);
  EXPECT_TRUE(second.HeldElsewhere()) << "the second copy did not meet the first";
}

// A window whose showing fails.
class TFailingForm : public TForm {
 public:
  explicit TFailingForm(TComponent* AOwner) : TForm(AOwner) { OnShow = TNotifyEvent(this, &TFailingForm::Fail); }
  void Fail(TObject*) { throw Exception("show failed"); }
};

TEST_F(MainFormTest, KeysComeBackAfterAnOpenedWindowFails) {
  Start();
  EXPECT_THROW(Main->OpenModal(new TFailingForm(nullptr)), Exception);
  for (TAction* a : {Main->atQuickInputBase, Main->atStartOrderBase, Main->atAddOrderBase, Main->atOpenMoneyBoxBase})
    EXPECT_NE(a->ShortCut(), 0) << a->Name();
  EXPECT_EQ(Main->atCheckoutBase->ShortCut(), VK_F5);
  EXPECT_EQ(Main->atPrinterBase->ShortCut(), VK_F9);
}

TEST_F(MainFormTest, AutomaticBackupOncePerInterval) {
  Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 7, UpBackupTime = " +
       SqlQuoted(FormatDateTime("yyyy-mm-dd", Date() - 8)));
  Db->LoadSysConfigure();
  const fs::path backup = fs::path(Folder) / "Backup";
  const int before = Files(backup);
  Start();
  ASSERT_TRUE(PumpUntil([this] { return !Main->AutoBackupRunning(); }));
  EXPECT_EQ(Files(backup), before + 1);
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), FormatDateTime("yyyy-mm-dd", Date()));
  script.Detach();
  delete Main;
  Main = nullptr;
  Start();
  EXPECT_FALSE(Main->AutoBackupRunning()) << "the same day starts no second backup";
  EXPECT_EQ(Files(backup), before + 1) << "the same day writes no second backup";
}

TEST_F(MainFormTest, UnreadableBackupTimeStartsWithoutBackup) {
  Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 7, UpBackupTime = '不是日期'");
  Db->LoadSysConfigure();
  const fs::path backup = fs::path(Folder) / "Backup";
  const int before = Files(backup);
  Start();
  EXPECT_EQ(Files(backup), before);
  EXPECT_TRUE(Main->Visible());
}

TEST_F(MainFormTest, BirthdaysCountAcrossTheYearEnd) {
  Exec("update SysConfigure set PromptDay = 10");
  Db->LoadSysConfigure();
  Exec("delete from MemberInfo where MemberCode <> '--------'");
  struct Member {
    const char* code;
    const char* md;
  } members[] = {{"B1230", "1230"}, {"B0103", "0103"}, {"B0110", "0110"}, {"B1224", "1224"}};
  for (const Member& m : members)
    Exec("insert into MemberInfo (MemberCode, MemberName, MemBirthdayMD) values (" + SqlQuoted(m.code) + ", " +
         SqlQuoted(String("会员") + m.code) + ", " + SqlQuoted(m.md) + ")");
  Start();
  const TDateTime christmas = EncodeDate(2026, 12, 25);
  EXPECT_EQ(Main->CountBirthdays(christmas), 2) << "30 December and 3 January, not 10 January nor 24 December";
  EXPECT_EQ(Main->CountBirthdays(EncodeDate(2026, 6, 1)), 0);
  // A count of a year or more stored before the field was limited looks as
  // far as the field allows: every birthday, never only today's.
  for (int days : {364, 365, 400}) {
    Db->SysConfigure.PromptDay = days;
    EXPECT_EQ(Main->CountBirthdays(christmas), 4) << days;
  }
  Db->SysConfigure.PromptDay = 10;

  // The birthday window lists the same members, and a press in its list
  // keeps it open ten seconds longer.
  TInfoPromptForm prompt(nullptr);
  prompt.SetUIf(MakeUIf());
  prompt.SetPromptDay(10);
  prompt.LoadBirthdays(christmas);
  EXPECT_EQ(prompt.asMemberInfoB->RecordCount(), 2);
  prompt.Show();
  Pump();
  EXPECT_TRUE(prompt.TimerClose->Enabled());
  EXPECT_EQ(prompt.TimerClose->Interval(), 60000);
  TPoint p = prompt.dbgPrompt->ClientToScreen(TPoint{40, 30});
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(prompt.TimerClose->Interval(), 10000);
  PosTest::SaveWindowPng(&prompt, "birthday_window");
}

// Without the compiled help and without the guide of the cashier and the
// manager, 系统帮助 says that there is no help file (with the guide, it shows
// the guide: HelpGuideTest).
TEST_F(MainFormTest, HelpWithoutAnyHelpFileSaysSo) {
  fs::remove(Folder + "Helps/帮助说明.txt");
  Start();
  Boxes().clear();
  Press(VK_RETURN);
  Main->atZTHVHelp->Execute();
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "没有发现帮助文件！");
}

TEST_F(MainFormTest, LockOpensOnlyWithTheChangedPassword) {
  Start();
  // Change the password: old, new twice, OK.
  script.Set({[] { Type("583160"); },
              [] { Press(VK_TAB); },
              [] { Type("new-7"); },
              [] { Press(VK_TAB); },
              [] { Type("new-7"); },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the confirmation box
              }});
  script.Attach();
  Main->atModiOPPassBase->Execute();
  EXPECT_EQ(Main->UIf().EMPPassword, "new-7");
  EXPECT_EQ(Scalar("select Password from Employee where EMPID = 'Admin'").AsString(), "new-7");

  String lockPng;
  script.Set({[] { Type("583160"); },
              [] {
                Press(VK_F4);
                Press(VK_RETURN);  // the wrong-password box
              },
              [&] {
                auto* lock = dynamic_cast<TLockSysForm*>(Screen->ActiveForm());
                ASSERT_NE(lock, nullptr);
                lock->etLockPass->SetText("");
                lockPng = PosTest::SaveWindowPng(lock, "lock_window");
                // The yellow frame of its form file, and a title bar that
                // offers the close button and the control box.
                ComposeScreen();
                RECT r;
                GetWindowRect(lock->Handle(), &r);
                int yellow = 0;
                for (int y = r.bottom - 4; y < r.bottom; ++y)
                  yellow += GetScreenPixel((r.left + r.right) / 2, y) == static_cast<COLORREF>(10092543);
                EXPECT_GT(yellow, 0) << "the frame's bottom band";
                TsuiTitleBarButtons* buttons = lock->suBaseForm->TitleBar()->Buttons();
                for (int i = 0; i < buttons->Count(); ++i) {
                  const TsuiTitleBarBtnType type = buttons->Items(i)->ButtonType();
                  if (type == suiClose || type == suiControlBox) {
                    EXPECT_TRUE(buttons->Items(i)->Visible());
                  }
                }
              },
              [] { Type("NEW-7"); },
              [] {
                Press(VK_F4);
                Press(VK_RETURN);  // the wrong-password box
              },
              [] {
                auto* lock = dynamic_cast<TLockSysForm*>(Screen->ActiveForm());
                ASSERT_NE(lock, nullptr) << "letter case counts";
                lock->etLockPass->SetText("");
              },
              [] { Type("new-7"); },
              [] { Press(VK_F4); }});
  script.Attach();
  Main->atLockSysBase->Execute();
  EXPECT_TRUE(script.Done());
  int wrong = 0;
  for (const TShownBox& box : Boxes()) wrong += box.Text == "解锁密码错误码！";
  EXPECT_EQ(wrong, 2);
  EXPECT_EQ(Main->atStartOrderBase->ShortCut(), VK_F2) << "the keys come back after the lock";
}

// The operator works with the rights of his power group: an operator with
// only 挂单, 增加消费 and 收银结算 finds the other guarded actions off (their
// menu items, buttons and keys with them) and cannot open 系统设置 or lock;
// 退出系统 and the actions no right can be granted for stay. Admin keeps all,
// until Admin hands the shift over to that operator.
TEST_F(MainFormTest, OperatorWorksWithTheRightsOfItsPowerGroup) {
  String rights(41, '0');
  auto defined = Query("select SysPowerID, Tag from BaseSysPowerDefine where SysID = 7");
  for (defined->First(); !defined->Eof(); defined->Next()) {
    const int tag = defined->FieldByName("Tag")->AsInteger();
    if (tag == 101101 || tag == 102101 || tag == 102102) rights[defined->FieldByName("SysPowerID")->AsInteger()] = '1';
  }
  Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
       "values ('CASH', 7, '收银员', '" + rights + "', 41)");
  Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('E01', '王芳', '1', 0, 2)");
  Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID, GroupOrUser, PowerType, "
       "InheritMarkType) values ('E01', '王芳', 'CASH', 7, '0', '0', '1')");
  Start({[] {
           ClearFocusedEdit();
           Type("E01");
         },
         [] { Press(VK_TAB); }, [] { Type("1"); }, [] { Press(VK_F5); }});
  ASSERT_EQ(Main->UIf().EMPID, "E01");
  for (TAction* a : {Main->atStartOrderBase, Main->atAddOrderBase, Main->atCheckoutBase, Main->atAddMenuBase,
                     Main->atCloseSysBase, Main->atOpenMoneyBoxBase, Main->atDeleteOrExitBase, Main->atBlankOutBase,
                     Main->atQuickInputBase, Main->atAboutBase})
    EXPECT_TRUE(a->Enabled()) << a->Name();
  for (TAction* a : {Main->atSysSetBase, Main->atLockSysBase, Main->atShiftInfoBase, Main->atMemberInfoBase,
                     Main->atMemberStoreMoneyBase, Main->atSysPowerManageBase, Main->atDataToolBase,
                     Main->atSellFindBase, Main->atOutSellBase})
    EXPECT_FALSE(a->Enabled()) << a->Name();
  // Neither the key of 锁定系统 nor the toolbar button of 系统设置 opens its
  // window (a window that opened would be closed with Escape by the script).
  script.Set({});
  script.Attach();
  Press(VK_F8);
  Pump();
  int buttons = 0;
  for (int i = 0; i < Main->ComponentCount(); ++i) {
    auto* button = dynamic_cast<TControl*>(Main->Components(i));
    auto* link = button ? button->Action() : nullptr;
    if (link != Main->atSysSetBase || !dynamic_cast<TWinControl*>(button)) continue;
    EXPECT_FALSE(button->Enabled());
    ++buttons;
    auto* w = static_cast<TWinControl*>(button);
    SimulateClick(w->Handle(), w->Width() / 2, w->Height() / 2);
    Pump();
  }
  script.Detach();
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(LogRows("打开:快餐系统设置"), 0);
  EXPECT_EQ(LogRows("打开:锁定系统"), 0);
  delete Main;
  Main = nullptr;
  Pump();

  // Admin: every action as the window's design has it.
  Start();
  ASSERT_EQ(Main->UIf().EMPID, "Admin");
  for (int i = 0; i < Main->ComponentCount(); ++i) {
    if (auto* a = dynamic_cast<TAction*>(Main->Components(i))) {
      EXPECT_TRUE(a->Enabled()) << a->Name();
    }
  }

  // Admin hands the shift over to 王芳: her rights from then on.
  script.Set({[] {
                auto* f = dynamic_cast<TShiftInfoForm*>(Screen->ActiveForm());
                ASSERT_NE(f, nullptr);
                f->frEmpInfoList->cbEMPData->SetFocus();
                for (int i = 0; i < 10 && f->frEmpInfoList->EmpID() != "E01"; ++i) {
                  Press(VK_DOWN);
                  Application->ProcessMessages();
                }
                f->etPassword->SetFocus();
              },
              [] {
                Type("1");
                Press(VK_F5);
                Press(VK_RETURN);  // "交班成功,现在由接班员工操作!"
              }});
  script.Attach();
  Main->atShiftInfoBase->Execute();
  Pump();
  script.Detach();
  EXPECT_EQ(Main->UIf().EMPID, "E01");
  EXPECT_FALSE(Main->atSysSetBase->Enabled());
  EXPECT_FALSE(Main->atShiftInfoBase->Enabled());
  EXPECT_TRUE(Main->atCheckoutBase->Enabled());
  EXPECT_TRUE(Main->atCloseSysBase->Enabled());
}

TEST_F(MainFormTest, TakeAwayListAndCounterSaleOpenWithTheirTablesAndKeepTheKeys) {
  Start();
  String listTable, saleCaption;
  script.Set({[&] {
    auto* list = dynamic_cast<TToGoMainForm*>(Screen->ActiveForm());
    ASSERT_NE(list, nullptr);
    listTable = list->TableName();
    EXPECT_EQ(Main->atStartOrderBase->ShortCut(), VK_F2) << "opened without switching the keys off";
    list->Close();
  }});
  script.Attach();
  Main->atOutSellBase->Execute();
  EXPECT_EQ(listTable, "快餐外卖");
  script.Set({[&] {
    auto* sale = dynamic_cast<TOtherOrderForm*>(Screen->ActiveForm());
    ASSERT_NE(sale, nullptr);
    saleCaption = sale->suBaseForm->GetCaption();
    EXPECT_EQ(sale->TableName(), "快餐吧台");
    sale->Close();
  }});
  script.Attach();
  Main->atFronTableSellBase->Execute();
  EXPECT_EQ(saleCaption, "吧台销售");
  EXPECT_EQ(Main->atStartOrderBase->ShortCut(), VK_F2);
}

// A FIFO in the note file's place (another program's, or left there): the
// start neither waits on it nor reads it, says so in a box naming the
// file, and goes on to the login. Should the start wait on it after all,
// a writer ends the wait after the test's limit, so that the test goes on
// to say so.
TEST_F(MainFormTest, AFifoInTheNoteFilesPlaceHoldsNoStartUp) {
  const String note = Folder + "DataBase/NoteFile.txt";
  TPlantedFifo fifo(note);
  ASSERT_TRUE(fifo.Made);
  const auto started = std::chrono::steady_clock::now();
  {
    const TAnswerWhenShown answer("不是普通文件", VK_RETURN);
    Start();
    EXPECT_EQ(answer.Answered(), 1);
  }
  const auto took = std::chrono::steady_clock::now() - started;
  fifo.Over();
  EXPECT_LT(took, kWaitLimit) << "the start waited on the FIFO";
  const auto box = std::find_if(Boxes().begin(), Boxes().end(),
                                [](const TShownBox& b) { return b.Text.find("不是普通文件") != String::npos; });
  ASSERT_NE(box, Boxes().end());
  EXPECT_NE(box->Text.find(note), String::npos) << box->Text;
  EXPECT_EQ(Main->UIf().EMPID, "Admin") << "the login came after the box";
}

// The account's settings file, the first file the start reads, in the
// start's way: a FIFO (another program's, or left there) or a link put at
// its name, each holding or leading to sound settings. The start neither
// waits on it nor reads it: it says so in a box and on standard error,
// naming the file, and ends with status 1, holding neither the
// installation's lock nor the session's, so that the next start is not
// refused. Should the start go on after all, the login is cancelled, so
// that the test ends and says so.
TEST_F(MainFormTest, ASettingsFileThatIsNoPlainFileEndsTheStartWithABox) {
  SetDM.reset();
  Db.reset();
  const String file = String(std::getenv("QUILLA_CONFIG_HOME")) + "/registry.dat";
  ForceDirectories(ExtractFilePath(file));
  const String sound = Folder + "sound-registry.dat";
  const std::string hive = "QUILLA-REGISTRY 1\n[Control Panel\\International]\n\"sShortDate\"=sz:\"yyyy/MM/dd\"\n";
  std::ofstream(std::string(sound)) << hive;
  std::unique_ptr<TPlantedFifo> fifo;
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"a FIFO", [&] { fifo = std::make_unique<TPlantedFifo>(file, hive); }},
      {"a link", [&] {
         unlink(file.c_str());
         ASSERT_EQ(symlink(sound.c_str(), file.c_str()), 0);
       }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    plant();
    String err;
    std::chrono::steady_clock::duration took{};
    const int status = RunRefusedStart(err, took);
    if (fifo) fifo->Over();
    EXPECT_LT(took, kWaitLimit) << "the start waited on the FIFO";
    EXPECT_EQ(status, 1);
    const String said = "文件“" + file + "”不是普通文件";
    EXPECT_NE(err.find(said), String::npos) << err;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().Text.find(said), String::npos) << Boxes().back().Text;
    // Nothing is held: both locks are free for the next start.
    HANDLE next = CreateMutex(nullptr, FALSE, QuillaMutexName);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the session's lock is still held";
    if (next) CloseHandle(next);
    const int lock = open((Folder + "DataBase/Quilla.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0) << "the installation's lock is still held";
    close(lock);
    fifo.reset();
    unlink(file.c_str());
  }
}

// A FIFO (another program's, or left there) at each name the start opens
// beside the database, where the engine would wait on it for ever: its
// journal, its log and the log's index, the installation's lock, and the
// session's lock. The start waits on none of them: it says which file it
// is in a box and on standard error and ends with status 1, holding
// neither lock, so that the next start is not refused. Should it go on
// after all, the login is cancelled, so that the test ends and says so.
TEST_F(MainFormTest, AFifoBesideTheDatabaseEndsTheStartWithABoxNamingIt) {
  SetDM.reset();
  Db.reset();
  // The session's lock file, as the first start makes it.
  {
    HANDLE first = CreateMutex(nullptr, FALSE, QuillaMutexName);
    ASSERT_NE(first, nullptr);
    CloseHandle(first);
  }
  const std::vector<String> sessionLocks = NamesBeginning(Folder + "run", "");
  ASSERT_EQ(sessionLocks.size(), 1u) << testing::PrintToString(sessionLocks);
  const String database = Folder + "DataBase/ZTHVKCDB.dat";
  // The journal, the log and the log's index are the file engine's alone.
  std::vector<String> names;
  if (!TestOnServer()) names = {database + "-journal", database + "-wal", database + "-shm"};
  names.push_back(Folder + "DataBase/Quilla.lock");
  names.push_back(Folder + "run/" + sessionLocks[0]);
  for (const String& name : names) {
    SCOPED_TRACE(name);
    auto fifo = std::make_unique<TPlantedFifo>(name);
    ASSERT_TRUE(fifo->Made);
    String err;
    std::chrono::steady_clock::duration took{};
    const int status = RunRefusedStart(err, took);
    fifo->Over();
    EXPECT_LT(took, kWaitLimit) << "the start waited on the FIFO";
    EXPECT_EQ(status, 1);
    const String said = "文件“" + name + "”不是普通文件";
    EXPECT_NE(err.find(said), String::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].Text.find(said), String::npos) << Boxes()[0].Text;
    EXPECT_EQ(Application->MainForm(), nullptr) << "no window after a refused start";
    fifo.reset();
    // Nothing is held: both locks are free for the next start.
    HANDLE next = CreateMutex(nullptr, FALSE, QuillaMutexName);
    EXPECT_NE(next, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the session's lock is still held";
    const TInstallationLock installation(Folder);
    EXPECT_FALSE(installation.HeldElsewhere()) << "the installation's lock is still held";
    if (next) CloseHandle(next);
  }
  EXPECT_EQ(DatabaseStartProblem(database), "") << "the database itself was changed";
}

// The note pad's buttons lie whole inside their panel, on the side pane as
// the program shows it.
TEST_F(MainFormTest, NotePadButtonsLieInsideTheirPanel) {
  Start();
  Main->pgLeftBase->SetActivePage(Main->tsNoteBase);
  Pump();
  PosTest::SaveWindowPng(Main, "main_window_note_pad");
  TWinControl* panel = Main->btSaveNoteInfoBase->Parent();
  ASSERT_NE(panel, nullptr);
  for (TControl* button : {static_cast<TControl*>(Main->btAddDateTimeBase), static_cast<TControl*>(Main->btClearNoteInfoBase),
                           static_cast<TControl*>(Main->btSaveNoteInfoBase)}) {
    SCOPED_TRACE(button->Caption());
    EXPECT_GE(button->Left(), 0);
    EXPECT_LE(button->Left() + button->Width(), panel->ClientWidth());
    EXPECT_LE(button->Top() + button->Height(), panel->ClientHeight());
  }
}
