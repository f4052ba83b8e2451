// Backup and restore, the data tools and the operation log viewer end to
// end on a copy of the built database: the windows driven by injected keys,
// then the files on the disk, the rows left in the database, the messages
// shown, and the main window's quiet close when a tool asks for a restart.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "FmDBTBackupRestore.h"
#include "FmDataTool.h"
#include "FmShiftInfo.h"
#include "FmSysLog.h"
#include "FullDisk.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UDatabaseFile.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

// The file's inode: a file replaced by a rename gets another one.
ino_t Inode(const String& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Overwrites 64 bytes at the start of the root page of `Table` with 0xFF,
// as a failing disk would; the page is found in `Layout`, a copy of the file
// (the file itself may be open).
void TearRootPage(const String& File, const String& Table, const String& Layout) {
  std::int64_t offset = 0;
  {
    TSqliteDatabase db;
    db.Open(Layout, false);
    auto page = db.Prepare("PRAGMA page_size");
    ASSERT_TRUE(page->Step());
    auto root = db.Prepare("select rootpage from sqlite_master where type = 'table' and name = '" + Table + "'");
    ASSERT_TRUE(root->Step());
    offset = (root->ColumnInt(0) - 1) * page->ColumnInt(0);
    db.Close();
  }
  std::fstream file(File, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  const std::string damage(64, '\xFF');
  file.write(damage.data(), static_cast<std::streamsize>(damage.size()));
  ASSERT_TRUE(file.good());
}

std::string FileBytes(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

class AdminToolsTest : public PosTest {
 protected:
  void TearDown() override {
    script.Detach();
    delete Backup;
    Backup = nullptr;
    delete Tool;
    Tool = nullptr;
    delete Main;
    Main = nullptr;
    Pump();
    PosTest::TearDown();
  }
  TUIf As(const String& id) {
    TUIf u = MakeUIf();
    u.EMPID = id;
    return u;
  }
  void OpenBackup(const String& operatorID = "Admin") {
    delete Backup;
    Boxes().clear();
    Backup = new TDBTBackupRestoreForm(nullptr);
    Backup->SetUIf(As(operatorID));
    Backup->Show();
    Pump(5);
  }
  // Runs the backup; Enter answers the message that follows.
  void RunBackup() {
    Press(VK_RETURN);
    Backup->atBackupDBFile->Execute();
    Pump(5);
  }
  // Runs the restore of `file`; the keys answer the question and the
  // message, in this order.
  void RunRestore(const String& file, std::vector<BYTE> answers = {'Y', VK_RETURN}) {
    Backup->PageControl1->SetActivePageIndex(1);
    Backup->etRestoreFile->SetText(file);
    for (BYTE key : answers) Press(key);
    Backup->atRetoreDBFiles->Execute();
    Pump(5);
  }
  // The restore's question: its details, then the question itself.
  static bool IsRestoreQuestion(const String& CaptionAndText) {
    const String question = "执行恢复后，现数据将会被覆盖，真的要恢复吗！";
    return CaptionAndText.rfind("提示|", 0) == 0 && CaptionAndText.size() >= question.size() &&
           CaptionAndText.compare(CaptionAndText.size() - question.size(), question.size(), question) == 0;
  }
  std::vector<String> BoxTexts() const {
    std::vector<String> out;
    for (const TShownBox& b : Boxes()) out.push_back(b.Caption + "|" + b.Text);
    return out;
  }
  String WorkingFile() { return Folder + "DataBase/ZTHVKCDB.dat"; }
  std::vector<String> BackupFiles() {
    std::vector<String> out;
    if (!fs::exists(Folder + "Backup")) return out;
    for (const auto& e : fs::directory_iterator(Folder + "Backup"))
      if (e.path().filename().string() != "InitDB.dat") out.push_back(e.path().filename().string());
    return out;
  }
  // The database still answers and takes an order.
  void ExpectTakesOrders() {
    ASSERT_TRUE(Db->ADOMainC->Connected());
    const int before = Count("OrderInfo");
    NewOneLineOrder(TableCashier, Currency(12), Now() + 1.0 / 86400 * (++FOrders));
    EXPECT_EQ(Count("OrderInfo"), before + 1);
    EXPECT_EQ(Scalar("PRAGMA integrity_check").AsString(), "ok");
  }
  int OrdersIn(const String& file) {
    auto conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetConnectionString(TDinDB::ConnectionStringFor(file));
    conn->Open();
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(conn.get());
    q->SQL()->SetText("select count(*) as n from OrderInfo");
    q->Open();
    const int n = q->FieldByName("n")->AsInteger();
    q->Close();
    conn->Close();
    return n;
  }

  // Makes a backup through the window, then an order the backup does not
  // hold; answers the backup's path.
  String BackUpThenTakeAnOrder() {
    OpenBackup();
    RunBackup();
    EXPECT_EQ(BackupFiles().size(), 1u);
    const String backup = BackupFiles().empty() ? String() : Folder + "Backup/" + BackupFiles()[0];
    NewOneLineOrder(TableCashier, Currency(31), Now() - 0.05);
    return backup;
  }

  // The cashier window, shown and logged in as Admin.
  void StartMain() {
    Main = new TKCGLMDMainForm(nullptr);
    script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
    script.Attach();
    Main->Show();
    Pump();
    script.Detach();
  }

  TDBTBackupRestoreForm* Backup = nullptr;
  void OpenInternalTool() {
    Tool = new TSysDataToolForm(nullptr);
    Tool->SetUIf(MakeUIf());
    Tool->Show();
    Pump();
  }
  // Chooses the deletion of all data and answers yes to its four questions.
  void DeleteAllThroughInternalTool() {
    static_cast<TSysDataToolForm*>(Tool)->rdDeleteAllData->SetChecked(true);
    Press(VK_F5);
    for (int i = 0; i < 4; ++i) {
      Press('Y');
      Press(VK_RETURN);
    }
    Pump(10);
  }
  TDateToolForm* Tool = nullptr;
  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
  int FOrders = 0;
};

TEST_F(AdminToolsTest, BackupOfADayRestoresEveryOrder) {
  for (int i = 0; i < 5; ++i) NewOneLineOrder(TableCashier, Currency(10 + i), Now() - 0.2 + i / 1440.0);
  const int orders = Count("OrderInfo");
  OpenBackup();
  SaveWindowPng(Backup, "backup_window");
  RunBackup();
  EXPECT_EQ(Backup->ModalResult(), mrOk);
  EXPECT_EQ(Backup->Restart(), 0);
  ASSERT_EQ(BackupFiles().size(), 1u);
  const String file = Folder + "Backup/" + BackupFiles()[0];
  // The message names the file, to be copied off the machine.
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|备份完成！\n备份文件：" + file});
  EXPECT_EQ(BackupFiles()[0].size(), String("ZTHVKCDB202612121530.dat").size());
  EXPECT_EQ(CheckDatabaseFile(file), "");
  EXPECT_EQ(OrdersIn(file), orders);
  ExpectTakesOrders();

  // A later order is gone once the backup is restored.
  OpenBackup();
  Backup->PageControl1->SetActivePageIndex(1);
  Pump(5);
  SaveWindowPng(Backup, "restore_window");
  RunRestore(file);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_TRUE(IsRestoreQuestion(BoxTexts()[0])) << BoxTexts()[0];
  EXPECT_EQ(BoxTexts()[1].rfind("提示|恢复完成,请重新启动系统！", 0), 0u) << BoxTexts()[1];
  EXPECT_EQ(Backup->ModalResult(), mrOk);
  EXPECT_EQ(Backup->Restart(), 1);
  EXPECT_EQ(Count("OrderInfo"), orders);
  ExpectTakesOrders();
}

// The restore's file dialog lists the backups newest first and has the
// newest chosen, the initial database last; the initial database chosen
// is told to hold no data before the question.
TEST_F(AdminToolsTest, RestoreOffersTheNewestBackupAndTellsTheEmptyInitialDatabase) {
  fs::create_directories(Folder + "Backup");
  fs::copy_file(CORE_STAGE_DIR "/Backup/InitDB.dat", Folder + "Backup/InitDB.dat", fs::copy_options::overwrite_existing);
  // Made in this order of the minutes in their names, not of their names'
  // letters or of their files' times.
  const char* const made[] = {"ZTHVKCDB202612031200.dat", "ZTHVKCDB202611301800.dat", "ZTHVKCDB202612011030.dat"};
  for (const char* name : made) fs::copy_file(WorkingFile(), Folder + "Backup/" + name);
  OpenBackup();
  Backup->PageControl1->SetActivePageIndex(1);
  Pump(5);
  std::vector<String> listed;
  String selected, named;
  script.Set({[&] {
    TCustomForm* files = Screen->ActiveForm();
    ASSERT_NE(files, Backup);
    for (int i = 0; i < files->ComponentCount(); ++i) {
      if (auto* list = dynamic_cast<TListBox*>(files->Components(i))) {
        for (int j = 0; j < list->Items()->Count(); ++j) listed.push_back(list->Items()->Strings(j));
        if (list->ItemIndex() >= 0) selected = list->Items()->Strings(list->ItemIndex());
      }
      if (auto* edit = dynamic_cast<TEdit*>(files->Components(i))) named = edit->Text();
    }
    Press(VK_RETURN);
  }});
  script.Attach();
  Backup->btBrown->Click();
  Pump(5);
  script.Detach();
  EXPECT_EQ(listed, (std::vector<String>{made[0], made[2], made[1], "InitDB.dat"}));
  EXPECT_EQ(selected, made[0]);
  EXPECT_EQ(named, made[0]);
  EXPECT_EQ(Backup->etRestoreFile->Text(), Folder + "Backup/" + made[0]);

  // The initial database: said to hold no data, in the question itself;
  // 否 leaves everything.
  const int orders = Count("OrderInfo");
  RunRestore(Folder + "Backup/InitDB.dat", {'N'});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text.find("InitDB.dat是安装时的初始数据库，其中没有任何数据"), 0u) << Boxes()[0].Text;
  EXPECT_NE(Boxes()[0].Text.find("真的要恢复吗"), String::npos);
  EXPECT_EQ(Count("OrderInfo"), orders);
  // A backup's question says nothing of the initial database.
  Boxes().clear();
  RunRestore(Folder + "Backup/" + made[0], {'N'});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(IsRestoreQuestion(BoxTexts()[0])) << BoxTexts()[0];
  EXPECT_EQ(BoxTexts()[0].find("InitDB.dat"), String::npos) << BoxTexts()[0];
}

TEST_F(AdminToolsTest, RestoreRefusesWhatIsNotADatabaseOfThisProgram) {
  fs::create_directories(Folder + "Backup");
  std::ofstream(Folder + "Backup/text.dat") << "not a database";
  const std::string bytes = FileBytes(WorkingFile());
  std::ofstream(Folder + "Backup/half.dat", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const ino_t working = Inode(WorkingFile());
  const int orders = Count("OrderInfo");
  {
    // A sound database that lacks a table the program needs.
    fs::copy_file(WorkingFile(), Folder + "Backup/other.dat");
    auto other = std::make_unique<TADOConnection>(nullptr);
    other->SetConnectionString(TDinDB::ConnectionStringFor(Folder + "Backup/other.dat"));
    other->Open();
    other->Execute("drop table ShiftInfo");
    other->Close();
  }
  {
    // One whose members have no stored money.
    fs::copy_file(WorkingFile(), Folder + "Backup/column.dat");
    TSqliteDatabase other;
    other.Open(Folder + "Backup/column.dat", false);
    other.Execute("alter table MemberInfo drop column StoreMoney");
    other.Close();
  }
  // A sound file of this program whose dish list a failing disk tore.
  fs::copy_file(WorkingFile(), Folder + "Backup/torn.dat");
  TearRootPage(Folder + "Backup/torn.dat", "Menu", Folder + "Backup/torn.dat");
  struct Case {
    String operatorID, file, message;
  };
  const Case cases[] = {
      {"Boss", Folder + "Backup/text.dat", "提示|你不是“Admin”用户，没有权限！"},
      {"Admin", Folder + "Backup/missing.dat", "提示|恢复文件不存在！"},
      {"Admin", Folder + "Backup/text.dat", "警告|恢复文件不是本系统的有效数据库，不能恢复！"},
      {"Admin", Folder + "Backup/half.dat", "警告|恢复文件不是本系统的有效数据库，不能恢复！"},
      {"Admin", Folder + "Backup/other.dat", "警告|恢复文件不是本系统的有效数据库，不能恢复！"},
      {"Admin", Folder + "Backup/column.dat", "警告|恢复文件不是本系统的有效数据库，不能恢复！"},
      {"Admin", Folder + "Backup/torn.dat", "警告|恢复文件不是本系统的有效数据库，不能恢复！"},
      {"Admin", WorkingFile(), "警告|这是正在使用的数据库，不能用它恢复！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenBackup(c.operatorID);
    // Tab and Enter close the refusal, and answer No should the restore ask
    // whether to go on: the file is refused, or the test fails at once.
    RunRestore(c.file, {VK_TAB, VK_RETURN});
    ASSERT_EQ(Boxes().size(), 1u) << "a box after the refusal: " << testing::PrintToString(BoxTexts());
    ASSERT_EQ(Boxes()[0].Caption + "|" + Boxes()[0].Text.substr(0, c.message.size() - Boxes()[0].Caption.size() - 1),
              c.message)
        << "the restore did not refuse the file: " << Boxes()[0].Text;
    EXPECT_EQ(Backup->Restart(), 0);
    EXPECT_NE(Backup->ModalResult(), mrOk);
    EXPECT_EQ(Inode(WorkingFile()), working) << "the working database was not replaced";
    EXPECT_EQ(Count("OrderInfo"), orders);
    // The reason is told in Chinese, not in the database engine's English.
    if (c.file == Folder + "Backup/text.dat" && c.operatorID == "Admin") {
      EXPECT_NE(Boxes()[0].Text.find("文件不是数据库"), String::npos) << Boxes()[0].Text;
    }
    EXPECT_EQ(Boxes()[0].Text.find("file is not a database"), String::npos) << Boxes()[0].Text;
  }
  ExpectTakesOrders();
}

// A backup into a folder that is not there yet (removed, or never made):
// the folder is made for the account alone, whatever mask the program
// runs with, and so is the backup in it.
TEST_F(AdminToolsTest, BackupIntoAFolderMadeAfreshIsTheAccountsAlone) {
  auto mode = [](const String& Path) {
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  fs::remove_all(Folder + "Backup");
  const mode_t mask = ::umask(022);
  OpenBackup();
  RunBackup();
  ::umask(mask);
  ASSERT_EQ(BackupFiles().size(), 1u);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|备份完成！\n备份文件：" + Folder + "Backup/" + BackupFiles()[0]});
  EXPECT_EQ(mode(Folder + "Backup"), 0700);
  EXPECT_EQ(mode(Folder + "Backup/" + BackupFiles()[0]), 0600);
}

// A backup of a working database that a failing disk tore is no backup.
TEST_F(AdminToolsTest, BackupOfATornDatabaseFails) {
  fs::copy_file(WorkingFile(), Folder + "layout.dat");
  TearRootPage(WorkingFile(), "Menu", Folder + "layout.dat");
  OpenBackup();
  RunBackup();
  ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text.rfind("备份失败！", 0), 0u) << Boxes()[0].Text;
  EXPECT_NE(Backup->ModalResult(), mrOk);
  EXPECT_TRUE(BackupFiles().empty()) << testing::PrintToString(BackupFiles());
}

TEST_F(AdminToolsTest, BackupOntoAFullDiskFailsAndTheDatabaseGoesOn) {
  FullDisk full(Folder + "Backup", 64 * 1024);
  RecordProperty("full_disk", full.Mounted() ? "tmpfs" : "file size limit");
  OpenBackup();
  RunBackup();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text.rfind("备份失败！", 0), 0u) << Boxes()[0].Text;
  EXPECT_NE(Backup->ModalResult(), mrOk);
  EXPECT_TRUE(BackupFiles().empty()) << "no half-written backup or temporary file is left";
  full.Release();
  ExpectTakesOrders();
}

TEST_F(AdminToolsTest, RestoreOntoAFullDiskLeavesTheWorkingDatabase) {
  NewOneLineOrder(TableCashier, Currency(30), Now() - 0.1);
  const String backup = BackUpThenTakeAnOrder();
  ASSERT_FALSE(backup.empty());
  const int orders = Count("OrderInfo");
  // The working database's folder on a disk with room for the database
  // and its journal, not for a second copy.
  const std::uintmax_t size = fs::file_size(WorkingFile());
  Db->ADOMainC->Close();
  const String saved = Folder + "saved.dat";
  fs::rename(WorkingFile(), saved);
  fs::rename(Folder + "DataBase", Folder + "DataBaseSaved");
  FullDisk full(Folder + "DataBase", size + size / 2);
  if (full.Mounted()) {
    for (const auto& e : fs::directory_iterator(Folder + "DataBaseSaved")) fs::copy(e.path(), Folder + "DataBase/");
    fs::copy_file(saved, WorkingFile());
  } else {
    fs::rename(Folder + "DataBaseSaved", Folder + "DataBase");
    fs::rename(saved, WorkingFile());
  }
  Db->ADOMainC->Open();
  const ino_t working = Inode(WorkingFile());

  OpenBackup();
  RunRestore(backup);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().Caption, "警告");
  EXPECT_EQ(Boxes().back().Text.rfind("恢复失败，现有数据未被改动！", 0), 0u) << Boxes().back().Text;
  EXPECT_EQ(Backup->Restart(), 0);
  EXPECT_EQ(Inode(WorkingFile()), working);
  EXPECT_EQ(Count("OrderInfo"), orders);
  for (const auto& e : fs::directory_iterator(Folder + "DataBase"))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
  ExpectTakesOrders();
  Db->ADOMainC->Close();
  full.Release();
}

// Runs Change once, at the first message box that waits for its answer,
// before anything answers it: what another account does to a file while
// the question before a restore is open.
class TAtFirstBox {
 public:
  explicit TAtFirstBox(std::function<void()> Change) : FChange(std::move(Change)) {
    Current = this;
    FHook = SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~TAtFirstBox() {
    UnhookWindowsHookEx(FHook);
    Current = nullptr;
  }
  bool Ran() const { return !FChange; }

 private:
  static LRESULT Hook(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    TAtFirstBox* self = Current;
    if (!self) return 0;
    if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX && self->FChange) {
      const std::function<void()> change = std::move(self->FChange);
      self->FChange = nullptr;
      change();
    }
    return CallNextHookEx(self->FHook, Code, W, L);
  }
  static inline TAtFirstBox* Current = nullptr;
  std::function<void()> FChange;
  HHOOK FHook = nullptr;
};

// Makes the connection's next opening fail, as a database that passed its
// check yet does not open would; and notes what lay in the database's
// folder at that moment.
class TRefusedOpening : public TObject {
 public:
  TRefusedOpening(TADOConnection* Connection, String Folder) : FConnection(Connection), FFolder(std::move(Folder)) {
    FConnection->BeforeConnect = TNotifyEvent(this, &TRefusedOpening::Refuse);
  }
  ~TRefusedOpening() override { FConnection->BeforeConnect = TNotifyEvent(); }
  std::vector<String> Seen;

 private:
  void Refuse(TObject*) {
    if (FDone) return;
    FDone = true;
    for (const auto& e : fs::directory_iterator(std::string(FFolder))) Seen.push_back(e.path().filename().string());
    throw EDatabaseError("无法打开（测试）");
  }
  TADOConnection* FConnection;
  String FFolder;
  bool FDone = false;
};

// The file chosen for a restore changes between its check and the answer
// to the question: another account replaces it with 37 bytes of text, or
// it is still being written (half of it there yet). What takes the working
// database's place is the copy, checked again: the working database stays
// the very file it was, with every order. A copy that passed its check but
// does not open gives the old database back, and that is said truly. Left
// alone, the restore puts the backup's orders in place. No copy or kept
// database is left in the folder.
TEST_F(AdminToolsTest, RestoreReplacesTheDatabaseOnlyWithACheckedCopy) {
  NewOneLineOrder(TableCashier, Currency(30), Now() - 0.1);
  OpenBackup();
  RunBackup();
  ASSERT_EQ(BackupFiles().size(), 1u);
  const String backup = Folder + "Backup/" + BackupFiles()[0];
  const int backedUp = OrdersIn(backup);
  NewOneLineOrder(TableCashier, Currency(31), Now() - 0.05);
  const int orders = Count("OrderInfo");
  ASSERT_EQ(orders, backedUp + 1);
  // The file lies in a folder of its own, as on a stick or in another
  // account's folder.
  fs::create_directories(Folder + "stick");
  const String source = Folder + "stick/ZTHVKCDB.dat";
  const std::string text = "this is not a database, just 37 bytes";
  ASSERT_EQ(text.size(), 37u);
  struct TCase {
    const char* What;
    std::function<void()> AtQuestion;
    bool Refused;     // the restore opening refuses the new database
    String Said;      // the start of the second box
    int OrdersAfter;  // in the working database
  };
  const TCase cases[] = {
      {"replaced by text",
       [&] {
         std::ofstream(Folder + "stick/text") << text;
         ASSERT_EQ(::rename((Folder + "stick/text").c_str(), source.c_str()), 0);
       },
       false, "警告|恢复文件不是本系统的有效数据库，不能恢复！", orders},
      {"still being written",
       [&] { ASSERT_EQ(::truncate(source.c_str(), static_cast<off_t>(fs::file_size(backup) / 2)), 0); }, false,
       "警告|恢复文件不是本系统的有效数据库，不能恢复！", orders},
      {"the new one does not open", [] {}, true, "警告|恢复失败，现有数据未被改动！\n新的数据库无法打开：", orders},
      {"left alone", [] {}, false, "提示|恢复完成,请重新启动系统！", backedUp},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fs::copy_file(backup, source, fs::copy_options::overwrite_existing);
    const ino_t working = Inode(WorkingFile());
    OpenBackup();
    std::unique_ptr<TRefusedOpening> refuse;
    if (c.Refused) refuse = std::make_unique<TRefusedOpening>(Db->ADOMainC, Folder + "DataBase");
    {
      TAnswerWhenShown result("恢复", VK_RETURN);
      TAnswerWhenShown question("真的要恢复吗", 'Y');
      TAtFirstBox change(c.AtQuestion);
      RunRestore(source, {});
      EXPECT_TRUE(change.Ran()) << "no question was asked";
    }
    ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
    EXPECT_TRUE(IsRestoreQuestion(BoxTexts()[0])) << BoxTexts()[0];
    EXPECT_EQ(BoxTexts()[1].rfind(c.Said, 0), 0u) << BoxTexts()[1];
    EXPECT_EQ(Backup->Restart(), c.OrdersAfter == orders ? 0 : 1);
    if (c.OrdersAfter == orders)
      EXPECT_EQ(Inode(WorkingFile()), working) << "the working database was replaced";
    if (refuse) {
      // While the new one was opened, the old one was kept beside it.
      EXPECT_EQ(std::count_if(refuse->Seen.begin(), refuse->Seen.end(),
                              [](const String& n) { return n.rfind("ZTHVKCDB.dat.kept-", 0) == 0; }),
                1)
          << testing::PrintToString(refuse->Seen);
      refuse.reset();
    }
    ASSERT_TRUE(Db->ADOMainC->Connected());
    EXPECT_EQ(Count("OrderInfo"), c.OrdersAfter);
    for (const auto& e : fs::directory_iterator(Folder + "DataBase")) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name.find(".tmp-") == std::string::npos && name.find(".kept-") == std::string::npos) << name;
    }
  }
  ExpectTakesOrders();
}

// Makes the file Path whole again (Whole) the moment the first reader that
// opened it after this was made closes it: a restore file still being
// written to a USB stick, cut short while the copy reads it and whole by
// the time anything looks at it again. Every opening of the file waits for
// the watcher (a permission event), so a later reader sees the whole file
// for certain. Needs the right to watch files (root).
class TWholeAfterTheCopy {
 public:
  TWholeAfterTheCopy(const String& Path, std::string Whole) : FWhole(std::move(Whole)) {
    FWriter = ::open(Path.c_str(), O_WRONLY | O_CLOEXEC);
    FNotify = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    if (FWriter < 0 || FNotify < 0 || ::pipe2(FStop, O_CLOEXEC) != 0 ||
        fanotify_mark(FNotify, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_CLOSE_NOWRITE, AT_FDCWD, Path.c_str()) != 0)
      return;
    FThread = std::thread([this] { Listen(); });
  }
  ~TWholeAfterTheCopy() {
    if (FThread.joinable()) {
      (void)!::write(FStop[1], "x", 1);
      FThread.join();
    }
    for (int fd : {FWriter, FNotify, FStop[0], FStop[1]})
      if (fd >= 0) ::close(fd);
  }
  bool Watching() const { return FThread.joinable(); }
  bool MadeWhole() const { return FMadeWhole; }

 private:
  void Listen() {
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{FNotify, POLLIN, 0}, {FStop[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const ssize_t n = ::read(FNotify, buffer, sizeof buffer);
      if (n <= 0) continue;
      auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (ssize_t left = n; FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
        if ((e->mask & FAN_CLOSE_NOWRITE) && !FMadeWhole) {
          FMadeWhole = ::pwrite(FWriter, FWhole.data(), FWhole.size(), 0) == static_cast<ssize_t>(FWhole.size());
        }
        if (e->mask & FAN_OPEN_PERM) {
          fanotify_response allow{e->fd, FAN_ALLOW};
          (void)!::write(FNotify, &allow, sizeof allow);
        }
        if (e->fd >= 0) ::close(e->fd);
      }
    }
  }
  std::string FWhole;
  int FWriter = -1, FNotify = -1;
  int FStop[2] = {-1, -1};
  std::atomic<bool> FMadeWhole{false};
  std::thread FThread;
};

// The restore file is cut short at the question (still being written to a
// stick), and whole again as soon as the copy has read it: what is checked
// is the copy that would take the working database's place, so the restore
// is refused and the working database stays the very file it was.
TEST_F(AdminToolsTest, RestoreChecksItsCopyNotTheFileThatChangedAfterIt) {
  const String backup = BackUpThenTakeAnOrder();
  ASSERT_FALSE(backup.empty());
  const int orders = Count("OrderInfo");
  fs::create_directories(Folder + "stick");
  const String source = Folder + "stick/ZTHVKCDB.dat";
  fs::copy_file(backup, source);
  const std::string whole = FileBytes(source);
  const ino_t working = Inode(WorkingFile());
  OpenBackup();
  std::unique_ptr<TWholeAfterTheCopy> watch;
  {
    TAnswerWhenShown result("恢复", VK_RETURN);
    TAnswerWhenShown question("真的要恢复吗", 'Y');
    TAtFirstBox change([&] {
      ASSERT_EQ(::truncate(source.c_str(), static_cast<off_t>(whole.size() / 2)), 0);
      watch = std::make_unique<TWholeAfterTheCopy>(source, whole);
    });
    RunRestore(source, {});
    ASSERT_TRUE(change.Ran()) << "no question was asked";
  }
  if (!watch->Watching()) GTEST_SKIP() << "files cannot be watched here (fanotify)";
  // The watcher hears of the copy's close some time after it: this opening
  // waits for the watcher, which takes the events in their order, so the
  // close has been answered once it is let through.
  const std::string after = FileBytes(source);
  EXPECT_TRUE(watch->MadeWhole()) << "the copy did not read the file";
  watch.reset();
  EXPECT_EQ(after, whole);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts()[1].rfind("警告|恢复文件不是本系统的有效数据库，不能恢复！", 0), 0u) << BoxTexts()[1];
  EXPECT_EQ(Inode(WorkingFile()), working) << "the working database was replaced";
  ASSERT_TRUE(Db->ADOMainC->Connected());
  EXPECT_EQ(Count("OrderInfo"), orders);
}

// A file, or a second name of another file, lies at the name of the
// restore's copy (<database>.tmp-<this process>) before the restore: it is
// neither written into nor taken for the copy. The restore puts the
// backup's orders in place, and the other file keeps what it held.
TEST_F(AdminToolsTest, RestoreWritesThroughNothingPlantedAtItsCopysName) {
  const String backup = BackUpThenTakeAnOrder();
  ASSERT_FALSE(backup.empty());
  const int backedUp = OrdersIn(backup);
  const String copyName = WorkingFile() + ".tmp-" + std::to_string(::getpid());
  const String elsewhere = Folder + "elsewhere.txt";
  // Longer than the backup: a copy written into it would keep its tail.
  const std::string kept = "not the copy\n" + std::string(static_cast<size_t>(fs::file_size(backup)), 'k');
  for (const char* plant : {"a file", "a second name"}) {
    SCOPED_TRACE(plant);
    if (Count("OrderInfo") == backedUp) NewOneLineOrder(TableCashier, Currency(31), Now() - 0.05);
    ASSERT_GT(Count("OrderInfo"), backedUp);
    std::ofstream(std::string(elsewhere), std::ios::binary | std::ios::trunc) << kept;
    ::unlink(copyName.c_str());
    if (std::string(plant) == "a file")
      std::ofstream(std::string(copyName), std::ios::binary) << kept;
    else
      ASSERT_EQ(::link(elsewhere.c_str(), copyName.c_str()), 0);
    OpenBackup();
    RunRestore(backup);
    ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(BoxTexts()[1].rfind("提示|恢复完成,请重新启动系统！", 0), 0u) << BoxTexts()[1];
    EXPECT_EQ(FileBytes(elsewhere), kept) << "written through the planted name";
    ASSERT_TRUE(Db->ADOMainC->Connected());
    EXPECT_EQ(Count("OrderInfo"), backedUp);
    EXPECT_FALSE(fs::exists(std::string(copyName)));
  }
}

// Watches a fifo while the code under test runs: the moment anything opens
// it for reading, the watcher notes it and opens the writing end once, which
// lets a blocked opening go on, so the test ends instead of hanging.
class FifoWatch {
 public:
  explicit FifoWatch(const String& Path)
      : FThread([this, Path] {
          while (!FStop) {
            const int fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              FOpened = true;
              ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~FifoWatch() {
    FStop = true;
    FThread.join();
  }
  bool Opened() const { return FOpened; }

 private:
  std::atomic<bool> FStop{false}, FOpened{false};
  std::thread FThread;
};

// A pipe in the backup folder is refused before it is opened, with the
// reason, by the restore and by the copy beneath it.
TEST_F(AdminToolsTest, RestoreRefusesAPipeWithoutOpeningIt) {
  fs::create_directories(Folder + "Backup");
  const String fifo = Folder + "Backup/x.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const ino_t working = Inode(WorkingFile());
  const int orders = Count("OrderInfo");
  {
    FifoWatch watch(fifo);
    OpenBackup();
    RunRestore(fifo, {VK_TAB, VK_RETURN});
    EXPECT_FALSE(watch.Opened()) << "the restore opened the pipe";
  }
  ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text, "恢复文件不是本系统的有效数据库，不能恢复！\n不是普通文件（管道或设备等）：" + fifo);
  EXPECT_EQ(Backup->Restart(), 0);
  EXPECT_EQ(Inode(WorkingFile()), working);
  EXPECT_EQ(Count("OrderInfo"), orders);
  {
    FifoWatch watch(fifo);
    EXPECT_EQ(CopyWithConnectionClosed(nullptr, fifo, Folder + "copy.dat"), "不是普通文件（管道或设备等）：" + fifo);
  }
  EXPECT_FALSE(fs::exists(Folder + "copy.dat"));
  ExpectTakesOrders();
}

TEST_F(AdminToolsTest, DataToolsAreOnlyForAdmin) {
  const int logRows = Count("PubSystemLog");
  for (const char* who : {"Boss", "admin"}) {
    SCOPED_TRACE(who);
    delete Tool;
    Boxes().clear();
    Tool = new TDateToolForm(nullptr);
    Tool->SetUIf(As(who));
    Tool->Show();
    Pump();
    Tool->rdDeleteSysLog->SetChecked(true);
    Press(VK_F5);
    Press(VK_RETURN);
    Pump(5);
    EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|你不是“Admin”用户，没有权限！"});
    EXPECT_GE(Count("PubSystemLog"), logRows);
  }
}

TEST_F(AdminToolsTest, DeletingBusinessDataKeepsTablesMembersAndShifts) {
  Exec("update TableInfo set TableState = 2");
  const int tables = Count("TableInfo");
  const int memberRecs = Count("MemberRec");
  Tool = new TDateToolForm(nullptr);
  Tool->SetUIf(MakeUIf());
  Tool->Show();
  Pump();
  SaveWindowPng(Tool, "data_tool");
  Tool->rdDeleteOrderDate->SetChecked(true);
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);
  Pump(5);
  EXPECT_EQ(BoxTexts(), (std::vector<String>{"提示|删除所有营业数据，执行吗！", "提示|所有营业数据被删除，请重新启动系统！"}));
  EXPECT_EQ(Count("OrderInfo") + Count("OrderList") + Count("OrderTable"), 0);
  EXPECT_EQ(Count("TableInfo"), tables);
  EXPECT_EQ(Count("TableInfo", "TableState > 0"), 0);
  EXPECT_EQ(Count("MemberRec"), memberRecs);
  EXPECT_EQ(Tool->ModalResult(), mrOk);
  EXPECT_EQ(Tool->Restart(), 1);
}

TEST_F(AdminToolsTest, InitialisationReplacesTheDatabaseAndTheMainWindowClosesQuietly) {
  ASSERT_TRUE(fs::exists(Folder + "Backup/InitDB.dat"));
  NewOneLineOrder(TableCashier, Currency(99), Now());
  ASSERT_GT(Count("OrderInfo"), 0);
  StartMain();
  const String caption = Main->Caption();
  Boxes().clear();
  script.Set({[] {
                auto* tool = dynamic_cast<TDateToolForm*>(Screen->ActiveForm());
                ASSERT_NE(tool, nullptr);
                tool->rbInitDB->SetChecked(true);
                Press(VK_F5);
                Press('Y');
                Press(VK_RETURN);
              },
              [] {}});
  script.Attach();
  Main->atDataToolBase->Execute();
  Pump(10);
  script.Detach();
  EXPECT_EQ(BoxTexts(), (std::vector<String>{"提示|数据库初始化，数据将消除，执行吗！", "提示|初始化完成,请重新启动系统！"}));
  EXPECT_FALSE(Main->Visible()) << "the program ends";
  for (const TShownBox& box : Boxes()) EXPECT_NE(box.Text, "退出系统吗？");
  EXPECT_EQ(Count("OrderInfo"), OrdersIn(Folder + "Backup/InitDB.dat"));
  EXPECT_EQ(Count("PubSystemLog", "Remarks = '数据库恢复启动关闭:" + caption + "'"), 1);
}

TEST_F(AdminToolsTest, InternalToolDeletesAllButTheBasics) {
  OpenInternalTool();
  SaveWindowPng(Tool, "internal_data_tool");
  DeleteAllThroughInternalTool();
  EXPECT_EQ(Boxes().size(), 8u);
  EXPECT_EQ(Count("MenuType", "TypeID > 0"), 0);
  EXPECT_EQ(Count("MenuType", "TypeID = 0"), 1);
  EXPECT_EQ(Count("MemberInfo"), Count("MemberInfo", "AutoID = 1"));
  EXPECT_EQ(Count("Menu") + Count("ShiftInfo") + Count("MemberRec") + Count("OrderInfo"), 0);
  EXPECT_GT(Count("Employee"), 0);
  EXPECT_EQ(Count("SysConfigure"), 1);
  EXPECT_NE(Tool->ModalResult(), mrOk) << "the internal tool stays open";
}

// The internal tool's deletion of all data is one unit of work: a
// statement that fails half-way leaves every master row where it was.
TEST_F(AdminToolsTest, InternalToolDeletesAllDataOrNothing) {
  // The last table it empties is gone, so the last statement fails.
  Exec("drop table PriceMeasureYL");
  const char* const kept[] = {"Menu", "MenuType", "MemberInfo", "MemberRec", "TableInfo", "ShiftInfo",
                              "TakenIncomTable", "SetMenu"};
  std::vector<int> before;
  for (const char* t : kept) before.push_back(Count(t));
  ASSERT_GT(before[0] + before[1] + before[4], 0);
  OpenInternalTool();
  DeleteAllThroughInternalTool();
  EXPECT_EQ(BoxTexts().back(), "提示|删除数据，执行吗！") << "no message of a deletion that did not happen";
  std::vector<int> after;
  for (const char* t : kept) after.push_back(Count(t));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Scalar("PRAGMA integrity_check").AsString(), "ok");
  ExpectTakesOrders();
}

// The automatic backup at start counts only a complete copy that reads back
// as a sound database: the copy of a working file that a failing disk tore
// leaves no file, replaces no earlier backup of the same name and keeps the
// time of the last backup, so that the next start tries again.
TEST_F(AdminToolsTest, TornAutomaticBackupLeavesNoFileAndKeepsTheOlderOne) {
  const String last = FormatDateTime("yyyy-mm-dd", Date() - 8);
  Exec("update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 7, UpBackupTime = " + SqlQuoted(last));
  Db->LoadSysConfigure();
  const String sound = Folder + "sound.dat";
  fs::copy_file(WorkingFile(), sound);
  // Earlier backups under the names this start's backup takes (this
  // minute's and, should the clock turn meanwhile, the next one's).
  fs::create_directories(Folder + "Backup");
  std::map<String, ino_t> older;
  for (TDateTime at : {Now(), TDateTime(Now() + 1.0 / 1440)}) {
    const String name = Folder + "Backup/ZTHVKCDB" + FormatDateTime("yyyymmddhhnn", at) + ".dat";
    fs::copy_file(sound, name, fs::copy_options::overwrite_existing);
    older[name] = Inode(name);
  }
  std::vector<String> files = BackupFiles();
  std::sort(files.begin(), files.end());
  // A table the cashier window does not read as it starts.
  TearRootPage(WorkingFile(), "ClearingInfo", sound);
  {
    // The damage the backup's check found is told, with a backup offered:
    // 否 here.
    TAnswerWhenShown no("要用这个备份恢复数据库吗", 'N');
    StartMain();
    EXPECT_TRUE(Main->Visible());
    ASSERT_TRUE(PumpUntil([this] { return !Main->AutoBackupRunning(); }));
    ASSERT_TRUE(PumpUntil([&] { return no.Answered() == 1; })) << "the damage was not told";
  }
  std::vector<String> after = BackupFiles();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, files) << "no new backup and no temporary file";
  for (const auto& [name, inode] : older) {
    EXPECT_EQ(Inode(name), inode) << name << " was replaced";
    EXPECT_EQ(CheckDatabaseFile(name), "") << name;
  }
  EXPECT_EQ(Scalar("select UpBackupTime from SysConfigure").AsString(), last);
}

TEST_F(AdminToolsTest, LogViewerListsThePeriodAndDeletesARow) {
  Exec("delete from PubSystemLog");
  const String today = FormatDateTime("yyyy-mm-dd", Date());
  auto at = [](int days, const char* time) { return FormatDateTime("yyyy-mm-dd", Date() - days) + " " + time; };
  struct Row {
    String time;
    bool listed;
  };
  const Row rows[] = {{at(3, "23:59:59"), false}, {at(2, "00:00:00"), true}, {at(1, "12:00:00"), true},
                      {at(0, "23:59:59"), true},  {at(-1, "00:00:00"), false}};
  for (const Row& r : rows)
    Exec("insert into PubSystemLog (EvenTime, EMPID, EMPName, ComputerName, Remarks, Tag, SysID) values ('" + r.time +
         "', 'Admin', '超级用户', 'POS1', '" + r.time + "', 0, 7)");
  std::unique_ptr<TSysLogForm> log(new TSysLogForm(nullptr));
  log->SetUIf(MakeUIf());
  log->Show();
  Pump(5);
  SaveWindowPng(log.get(), "system_log");
  std::vector<String> listed;
  for (log->PubSystemLog->First(); !log->PubSystemLog->Eof(); log->PubSystemLog->Next())
    listed.push_back(log->PubSystemLog->FieldByName("Remarks")->AsString());
  std::vector<String> expected;
  for (const Row& r : rows)
    if (r.listed) expected.push_back(r.time);
  // The viewer's own opening is in the log as well, stamped now.
  std::erase_if(listed, [](const String& s) { return s.rfind("打开:", 0) == 0; });
  EXPECT_EQ(listed, expected);
  // The indicator button opens the locate dialog with its Chinese texts.
  String located;
  script.Set({[&located] {
    if (auto* dialog = dynamic_cast<TwwLocateDlg*>(Screen->ActiveForm()))
      located = dialog->Caption() + "|" + dialog->FirstButton->Caption() + "|" + dialog->ExactMatchBtn->Caption();
    SimulateKey(VK_ESCAPE);
  }});
  script.Attach();
  ASSERT_NE(log->wwDBGrid1->IndicatorButton(), nullptr);
  log->wwDBGrid1->IndicatorButton()->Click();
  Pump(5);
  script.Detach();
  EXPECT_EQ(located, "查询系统日志|第一个|精确查询");

  const int before = Count("PubSystemLog");
  log->PubSystemLog->First();
  // Del in a date picker edits the date; it deletes no event.
  log->dtBeginDateTime->SetFocus();
  Press(VK_DELETE);
  Pump(5);
  EXPECT_EQ(Count("PubSystemLog"), before);
  log->wwDBGrid1->SetFocus();
  Press(VK_DELETE);
  Pump(5);
  EXPECT_EQ(Count("PubSystemLog"), before - 1);
  // The button deletes the current event wherever the focus is.
  log->dtEndDateTime->SetFocus();
  log->BitBtn2->Click();
  Pump(5);
  EXPECT_EQ(Count("PubSystemLog"), before - 2);
  // Nothing listed: Del does nothing.
  log->dtBeginDateTime->SetDateTime(Date() + 10);
  log->dtEndDateTime->SetDateTime(Date() + 11);
  log->BitBtn1Click(nullptr);
  log->wwDBGrid1->SetFocus();
  Press(VK_DELETE);
  Pump(5);
  EXPECT_EQ(Count("PubSystemLog"), before - 2);
}

TEST_F(AdminToolsTest, AfterAHandoverTheNextOperatorTakesTheMainWindow) {
  Exec("insert into Employee (EMPID, EMPName, Password, IsOP) values ('E09', '孙丽', '9', 0)");
  StartMain();
  ASSERT_EQ(Main->UIf().EMPID, "Admin");
  script.Set({[] {
                auto* shift = dynamic_cast<TShiftInfoForm*>(Screen->ActiveForm());
                ASSERT_NE(shift, nullptr);
                shift->frEmpInfoList->cbEMPData->SetItemIndex(1);
                shift->frEmpInfoList->cbEMPDataChange(nullptr);
                shift->etPassword->SetFocus();
                Type("9");
              },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);
              },
              [] {}});
  script.Attach();
  Main->atShiftInfoBase->Execute();
  Pump(10);
  script.Detach();
  EXPECT_EQ(Main->UIf().EMPID, "E09");
  EXPECT_EQ(Main->UIf().EMPName, "孙丽");
  EXPECT_EQ(Main->UIf().EMPPassword, "9");
  EXPECT_EQ(Main->fcStatusBarBase->Panels()->GetItem(2)->Text(), "操作员:孙丽");
  EXPECT_TRUE(Main->Visible()) << "a handover does not end the program";
  EXPECT_EQ(Count("ShiftInfo", "EMPID_Next = 'E09'"), 1);
}

// A backup closes the connection for the copy; the cashier window's lists
// (dishes, held bills) are open again afterwards, so selling goes on.
TEST_F(AdminToolsTest, TheCashierWindowKeepsItsListsAfterABackup) {
  StartMain();
  std::vector<std::pair<TDataSet*, int>> lists;
  for (TwwDBGrid* grid : {Main->dbgProjectList, Main->dbgTempOrderAppend}) {
    TDataSet* set = grid->DataSource()->DataSet();
    ASSERT_TRUE(set->Active());
    lists.emplace_back(set, set->RecordCount());
  }
  ASSERT_GT(lists[0].second, 0);
  Main->dbgProjectList->DataSource()->DataSet()->SetRecNo(3);
  Boxes().clear();
  script.Set({[] {
                auto* backup = dynamic_cast<TDBTBackupRestoreForm*>(Screen->ActiveForm());
                ASSERT_NE(backup, nullptr);
                Press(VK_RETURN);
                backup->atBackupDBFile->Execute();
              },
              [] {}});
  script.Attach();
  Main->atDBBackupRetoreBase->Execute();
  Pump(10);
  script.Detach();
  ASSERT_EQ(BackupFiles().size(), 1u);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|备份完成！\n备份文件：" + Folder + "Backup/" + BackupFiles()[0]});
  ASSERT_TRUE(Main->Visible());
  for (const auto& [set, count] : lists) {
    EXPECT_TRUE(set->Active()) << set->Name();
    EXPECT_EQ(set->RecordCount(), count) << set->Name();
  }
  EXPECT_EQ(Main->dbgProjectList->DataSource()->DataSet()->RecNo(), 3);
  SaveWindowPng(Main, "cashier_after_backup");
}

// 数据库恢复 keeps the database it replaces beside it, under a name that
// says so, and its question names the backup's time and what the restore
// removes: the two orders and the card row made after the backup. A
// restore of the kept database undoes the first: every order and card row
// is back, and that restore's question says it removes nothing.
TEST_F(AdminToolsTest, ARestoreIsUndoneFromTheDatabaseItKept) {
  const String backup = BackUpThenTakeAnOrder();
  ASSERT_FALSE(backup.empty());
  NewOneLineOrder(TableCashier, Currency(32), Now() - 0.04);
  Exec("insert into MemberRec (MemberCode, MemberName, ExchangeDateTime, ExchangeType, ExchangeMoney) "
       "values ('M0001', '张三', " + SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())) + ", '充值', 50)");
  const int orders = Count("OrderInfo"), cards = Count("MemberRec");
  const int backedUp = OrdersIn(backup);
  ASSERT_EQ(orders, backedUp + 2);
  // The backup's time, as its name gives it.
  const String stamp = ExtractFileName(backup).substr(8, 12);
  const String made = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                      stamp.substr(8, 2) + ":" + stamp.substr(10, 2);
  auto keptNames = [&] {
    std::vector<String> out;
    for (const auto& e : fs::directory_iterator(Folder + "DataBase"))
      if (e.path().filename().string().rfind("ZTHVKCDB.恢复前-", 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  OpenBackup();
  RunRestore(backup);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_TRUE(IsRestoreQuestion(BoxTexts()[0])) << BoxTexts()[0];
  for (const String& part : {"恢复文件：" + backup, "备份时间：" + made, String("删除备份之后的 2 笔订单和 1 条会员卡记录")})
    EXPECT_NE(BoxTexts()[0].find(part), String::npos) << part << "\n" << BoxTexts()[0];
  EXPECT_EQ(Backup->Restart(), 1);
  EXPECT_EQ(Count("OrderInfo"), backedUp);
  EXPECT_EQ(Count("MemberRec"), cards - 1);
  const std::vector<String> kept = keptNames();
  ASSERT_EQ(kept.size(), 1u);
  const String keptFile = Folder + "DataBase/" + kept[0];
  EXPECT_NE(BoxTexts()[1].find(keptFile), String::npos) << BoxTexts()[1];
  EXPECT_EQ(CheckDatabaseFile(keptFile), "");
  EXPECT_EQ(OrdersIn(keptFile), orders);

  // Undone from the kept database.
  OpenBackup();
  RunRestore(keptFile);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_NE(BoxTexts()[0].find("删除备份之后的 0 笔订单和 0 条会员卡记录"), String::npos) << BoxTexts()[0];
  EXPECT_EQ(BoxTexts()[1].rfind("提示|恢复完成,请重新启动系统！", 0), 0u) << BoxTexts()[1];
  EXPECT_EQ(Count("OrderInfo"), orders);
  EXPECT_EQ(Count("MemberRec"), cards);
  EXPECT_EQ(keptNames().size(), 2u) << "the restored backup's state is kept too";
  ExpectTakesOrders();
}

// The restore's message names the database it kept and says to restore
// from it to undo: done as a user does it, in 数据库恢复 → >>> with 向上
// and a double click on DataBase, the kept database is highlighted and
// named (the working one, listed last, is no restore source), a click on
// its row keeps it, and 打开 then 恢复 undoes the restore.
TEST_F(AdminToolsTest, ARestoreIsUndoneThroughTheFileDialogAsItsMessageSays) {
  const String backup = BackUpThenTakeAnOrder();
  ASSERT_FALSE(backup.empty());
  const int orders = Count("OrderInfo");
  OpenBackup();
  RunRestore(backup);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  ASSERT_EQ(Count("OrderInfo"), orders - 1);
  // The kept database as the message names it.
  const String said = BoxTexts()[1];
  const String before = "恢复前的数据库保存为：\n", after = "\n要撤销这次恢复";
  const std::size_t from = said.find(before), to = said.find(after);
  ASSERT_TRUE(from != String::npos && to != String::npos) << said;
  const String kept = said.substr(from + before.size(), to - from - before.size());
  ASSERT_EQ(ExtractFileDir(kept) + "/", Folder + "DataBase/");

  OpenBackup();
  Backup->PageControl1->SetActivePageIndex(1);
  Pump(5);
  TListBox* list = nullptr;
  TEdit* name = nullptr;
  TButton* up = nullptr;
  auto find = [&] {
    TCustomForm* files = Screen->ActiveForm();
    ASSERT_NE(files, Backup);
    for (int i = 0; i < files->ComponentCount(); ++i) {
      if (auto* l = dynamic_cast<TListBox*>(files->Components(i))) list = l;
      if (auto* e = dynamic_cast<TEdit*>(files->Components(i))) name = e;
      if (auto* b = dynamic_cast<TButton*>(files->Components(i)); b && !up) up = b;
    }
    ASSERT_TRUE(list && name && up);
    ASSERT_EQ(up->Caption(), "向上");
  };
  auto rowPoint = [&](const String& row) {
    int at = -1;
    for (int i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Strings(i) == row) at = i;
    EXPECT_GE(at, 0) << row;
    const TRect r = list->ItemRect(std::max(at, 0));
    return list->ClientToScreen(TPoint{r.left + 20, r.top + 4});
  };
  std::vector<String> listed;
  String highlighted, named, namedAfterClick;
  script.Set({[&] {
                find();
                SimulateClick(up->Handle(), up->Width() / 2, up->Height() / 2);
              },
              [&] {
                const TPoint p = rowPoint("DataBase");
                SimulateDblClick(p.x, p.y);
              },
              [&] {
                for (int i = 0; i < list->Items()->Count(); ++i) listed.push_back(list->Items()->Strings(i));
                if (list->ItemIndex() >= 0) highlighted = list->Items()->Strings(list->ItemIndex());
                named = name->Text();
                const TPoint p = rowPoint(highlighted);
                SimulateClick(p.x, p.y);
              },
              [&] {
                namedAfterClick = name->Text();
                Press(VK_RETURN);  // 打开
              }});
  script.Attach();
  Backup->btBrown->Click();
  Pump(5);
  script.Detach();
  EXPECT_EQ(listed, (std::vector<String>{ExtractFileName(kept), "ZTHVKCDB.dat"}));
  EXPECT_EQ(highlighted, ExtractFileName(kept));
  EXPECT_EQ(named, ExtractFileName(kept));
  EXPECT_EQ(namedAfterClick, ExtractFileName(kept));
  ASSERT_EQ(Backup->etRestoreFile->Text(), kept);

  // 恢复, answered Yes: the order taken after the backup is back.
  Boxes().clear();
  for (BYTE key : {BYTE('Y'), BYTE(VK_RETURN)}) Press(key);
  Backup->atRetoreDBFiles->Execute();
  Pump(5);
  ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts()[1].rfind("提示|恢复完成,请重新启动系统！", 0), 0u) << BoxTexts()[1];
  EXPECT_EQ(Count("OrderInfo"), orders);
}

// The databases restores kept follow the backups' retention, each ranked
// as a backup of its minute, except that every one of the seven latest
// days stays (a second restore the same day must not take the state before
// the first): of nine days in a row the two oldest go, two kept in one
// minute of the latest day both stay; of two in one minute of an older
// month, the earlier goes.
TEST_F(AdminToolsTest, TheDatabasesRestoresKeptFollowTheBackupsRetention) {
  const String folder = Folder + "kept/";
  fs::create_directories(folder);
  std::vector<String> names;
  for (int day = 1; day <= 9; ++day) names.push_back("ZTHVKCDB.恢复前-202612" + String(day < 10 ? "0" : "") + std::to_string(day) + "080000.dat");
  names.push_back("ZTHVKCDB.恢复前-20261209080030.dat");
  names.push_back("ZTHVKCDB.恢复前-20261105080000.dat");
  names.push_back("ZTHVKCDB.恢复前-20261105080030.dat");
  names.push_back("ZTHVKCDB.dat.损坏-20261201080000");
  for (const String& name : names) std::ofstream(folder + name) << name;
  std::vector<String> removed = RemoveOldKeptDatabases(folder, "ZTHVKCDB");
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<String>{"ZTHVKCDB.恢复前-20261105080000.dat", "ZTHVKCDB.恢复前-20261201080000.dat",
                                          "ZTHVKCDB.恢复前-20261202080000.dat"}));
  for (const String& name : names)
    EXPECT_EQ(fs::exists(folder + name), std::find(removed.begin(), removed.end(), name) == removed.end()) << name;
}

// An order held when the backup was made and settled afterwards (37.50
// taken), a card row booked in a handover, and the handover itself: the
// restore's question says it puts the order back as it was and takes the
// booking and the handover away, with their money, though it removes no
// order and no card row.
TEST_F(AdminToolsTest, TheRestoreQuestionSaysWhatTheRestoreChangesBack) {
  const String order = NewOneLineOrder(TableCashier, Currency(37.5), Now() - 0.05);
  Exec("update OrderInfo set OrderState = '挂单', PaidUpM = 0 where OrderID = " + SqlQuoted(order));
  Exec("insert into MemberRec (MemberCode, MemberName, ExchangeDateTime, ExchangeType, ExchangeMoney, IsChalkItUp) "
       "values ('M0001', '张三', " + SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())) + ", '充值', 50, '未记')");
  OpenBackup();
  RunBackup();
  ASSERT_EQ(BackupFiles().size(), 1u);
  const String backup = Folder + "Backup/" + BackupFiles()[0];
  Exec("update OrderInfo set OrderState = '结账', PaidUpM = 37.5 where OrderID = " + SqlQuoted(order));
  Exec("update MemberRec set IsChalkItUp = '已记' where MemberCode = 'M0001'");
  Exec("insert into ShiftInfo (ShiftTime, EMPID_Cur, ShiftSum) values (" +
       SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())) + ", 'Admin', 87.5)");
  OpenBackup();
  RunRestore(backup, {'N'});
  ASSERT_EQ(Boxes().size(), 1u);
  for (const String& part : {String("删除备份之后的 0 笔订单和 0 条会员卡记录"),
                             String("备份之后结账、退单或改动的 1 笔订单将恢复为备份时的状态（实收 37.50 元）"),
                             String("备份之后在交班时记账或改动的 1 条会员卡记录将恢复为备份时的状态（金额 50.00 元）"),
                             String("备份之后的 1 次交班将被删除（交班金额 87.50 元）")})
    EXPECT_NE(Boxes()[0].Text.find(part), String::npos) << part << "\n" << Boxes()[0].Text;
  EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(order)).AsString(), "结账")
      << "否 changes nothing";
}

// The index OrderInfoOrderID lost the entry of an order (a torn write), the
// automatic backup off: 数据库备份 finds it with its full check, rebuilds
// the index in its copy and in the working database, and is made, saying
// so in Chinese; the order is found by its number again.
TEST_F(AdminToolsTest, BackupByHandRebuildsAnIndexThatLostAnEntry) {
  Exec("update SysConfigure set AutoBackupDB = 0");
  const String order = NewOneLineOrder(TableCashier, Currency(12), Now() - 0.01);
  const String byNumber = "OrderID = " + SqlQuoted(order);
  Db->ADOMainC->Close();
  {
    TSqliteDatabase db;
    db.Open(WorkingFile(), false);
    for (const String& sql :
         {String("drop index OrderInfoOrderID"),
          "create index OrderInfoOrderID on OrderInfo (OrderID) where OrderID <> " + SqlQuoted(order),
          String("pragma writable_schema = on"),
          String("update sqlite_master set sql = 'CREATE INDEX OrderInfoOrderID ON OrderInfo (OrderID)' "
                 "where name = 'OrderInfoOrderID'"),
          String("pragma writable_schema = off")})
      db.Execute(sql);
    db.Close();
  }
  Db->ADOMainC->Open();
  ASSERT_EQ(Count("OrderInfo", byNumber), 0) << "the index did not lose the entry";
  OpenBackup();
  RunBackup();
  ASSERT_EQ(BackupFiles().size(), 1u) << testing::PrintToString(BoxTexts());
  const String file = Folder + "Backup/" + BackupFiles()[0];
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|备份完成！\n备份文件：" + file +
                                            "\n\n完整检查发现索引与数据不一致，已重建索引，数据没有改动。"});
  EXPECT_EQ(CheckDatabaseFile(file), "");
  EXPECT_EQ(Count("OrderInfo", byNumber), 1) << "the working database's index was not rebuilt";
  EXPECT_EQ(Scalar("PRAGMA integrity_check").AsString(), "ok");
}
