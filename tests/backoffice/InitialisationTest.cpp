// 数据库初始化 and the restore of the initial database, on the file and on
// the server: the initial database's rows replace the working database's,
// with the file's questions and messages, and a failure part way leaves the
// working database as it was.
#include <gtest/gtest.h>

#include <memory>

#include "FmDBTBackupRestore.h"
#include "FmDataTool.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "rtl/SysUtils.h"

namespace {

class InitialisationTest : public PosTest {
 protected:
  void TearDown() override {
    delete Tool;
    Tool = nullptr;
    delete Backup;
    Backup = nullptr;
    Pump();
    PosTest::TearDown();
  }
  // Rows of Table in the initial database (the file, whatever the engine).
  int InitialCount(const String& Table) {
    auto conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetConnectionString(TDinDB::ConnectionStringFor(Folder + "Backup/InitDB.dat"));
    conn->Open();
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(conn.get());
    q->SQL()->SetText("select count(*) as n from " + Table);
    q->Open();
    const int n = q->FieldByName("n")->AsInteger();
    q->Close();
    conn->Close();
    return n;
  }
  // Runs 数据库初始化 as Admin and answers its question and message.
  void RunInitialisation() {
    Tool = new TDateToolForm(nullptr);
    Tool->SetUIf(MakeUIf());
    Tool->Show();
    Pump();
    Boxes().clear();
    Tool->rbInitDB->SetChecked(true);
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
    Pump(10);
  }
  std::vector<String> BoxTexts() const {
    std::vector<String> out;
    for (const TShownBox& b : Boxes()) out.push_back(b.Caption + "|" + b.Text);
    return out;
  }
  // Two orders of this test, and the rows every table of the check has.
  void WriteOrders() {
    NewOneLineOrder(TableCashier, Currency(99), Now() - 0.01);
    NewOneLineOrder(TableCashier, Currency(12), Now());
    ASSERT_GE(Count("OrderInfo"), 2);
  }
  std::vector<int> Counts() {
    std::vector<int> out;
    for (const char* t : kTables) out.push_back(Count(t));
    return out;
  }
  std::vector<int> InitialCounts() {
    std::vector<int> out;
    for (const char* t : kTables) out.push_back(InitialCount(t));
    return out;
  }
  static constexpr const char* kTables[] = {"OrderInfo", "OrderList", "Employee", "Menu", "MenuType",
                                            "TableInfo", "SysConfigure", "MemberInfo"};
  TDateToolForm* Tool = nullptr;
  TDBTBackupRestoreForm* Backup = nullptr;
};

TEST_F(InitialisationTest, TheInitialRowsReplaceTheOrdersWrittenBefore) {
  WriteOrders();
  const String order = Scalar("select max(OrderID) from OrderInfo").AsString();
  RunInitialisation();
  EXPECT_EQ(BoxTexts(), (std::vector<String>{"提示|数据库初始化，数据将消除，执行吗！", "提示|初始化完成,请重新启动系统！"}));
  EXPECT_EQ(Tool->ModalResult(), mrOk);
  EXPECT_EQ(Tool->Restart(), 1);
  EXPECT_EQ(Count("OrderInfo", "OrderID = '" + order + "'"), 0);
  const std::vector<int> initial = InitialCounts();
  EXPECT_GT(initial[2], 0) << "the initial database has its employees";
  EXPECT_EQ(Counts(), initial);
  // The database goes on taking orders after it.
  NewOneLineOrder(TableCashier, Currency(5), Now());
  EXPECT_EQ(Count("OrderInfo"), initial[0] + 1);
}

// A write that fails part way through leaves every row where it was and
// tells the failure, not a success.
TEST_F(InitialisationTest, AFailurePartWayLeavesTheDatabaseAsItWas) {
  if (!TestOnServer()) GTEST_SKIP() << "the file's initialisation writes no rows: it puts a copy of the file in place";
  WriteOrders();
  const std::vector<int> before = Counts();
  // SysConfigure's rows are written after the orders were emptied.
  const TestWriteFault fault = DiskFault("refuse_init", "insert", "SysConfigure", true);
  Db->ADOMainC->ExecuteNative(fault.Put);
  RunInitialisation();
  Db->ADOMainC->ExecuteNative(fault.Take);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], "提示|数据库初始化，数据将消除，执行吗！");
  EXPECT_EQ(Boxes()[1].Caption, "警告");
  EXPECT_EQ(Boxes()[1].Text.rfind("初始化失败，数据库未被改动！\n", 0), 0u) << Boxes()[1].Text;
  EXPECT_NE(Tool->ModalResult(), mrOk);
  EXPECT_EQ(Counts(), before);
  NewOneLineOrder(TableCashier, Currency(5), Now());
  EXPECT_EQ(Count("OrderInfo"), before[0] + 1);
}

// A failure at the very end, when the rows are in and agree and the server
// refuses the commit, leaves the autonumbers where they were: the next
// member record gets the number after the last one written before.
TEST_F(InitialisationTest, AFailureAtTheCommitLeavesTheAutonumbersWhereTheyWere) {
  if (!TestOnServer()) GTEST_SKIP() << "the file's initialisation puts a copy of the file in place";
  const auto newRecord = [this] {
    Db->ADOMainC->Execute("insert into MemberRec (MemberCode, ExchangeType) values ('AUTO01', '充值')");
    return Scalar("select max(AutoID) from MemberRec").AsInteger();
  };
  // More records than the initial database has: its highest number is not
  // where the counter stands.
  const int initialHighest = [this] {
    TADOConnection conn(nullptr);
    conn.SetConnectionString(TDinDB::ConnectionStringFor(Folder + "Backup/InitDB.dat"));
    conn.Open();
    std::unique_ptr<TADOQuery> q = OpenQuery(&conn, "select max(AutoID) as n from MemberRec");
    return q->FieldByName("n")->AsInteger();
  }();
  int last = newRecord();
  while (last <= initialHighest) last = newRecord();
  const std::vector<int> before = Counts();
  // The server refuses the commit: a check deferred to it fails.
  Db->ADOMainC->ExecuteNative(
      "create function refuse_commit_raise() returns trigger language plpgsql as 'begin raise exception using "
      "errcode = ''disk_full''; end'; create constraint trigger refuse_commit after insert on SysConfigure "
      "deferrable initially deferred for each row execute function refuse_commit_raise()");
  RunInitialisation();
  Db->ADOMainC->ExecuteNative("drop trigger refuse_commit on SysConfigure; drop function refuse_commit_raise()");
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text.rfind("初始化失败，数据库未被改动！\n", 0), 0u) << Boxes()[1].Text;
  EXPECT_EQ(Counts(), before);
  EXPECT_EQ(newRecord(), last + 1);
}

// The restore takes the initial database after its usual question, keeps
// the database as it was, and leaves only the initial rows.
TEST_F(InitialisationTest, RestoringTheInitialDatabaseKeepsTheOldOneAndLeavesTheInitialRows) {
  WriteOrders();
  Backup = new TDBTBackupRestoreForm(nullptr);
  Backup->SetUIf(MakeUIf());
  Backup->Show();
  Pump(5);
  Boxes().clear();
  Backup->PageControl1->SetActivePageIndex(1);
  Backup->etRestoreFile->SetText(Folder + "Backup/InitDB.dat");
  Press('Y');
  Press(VK_RETURN);
  Backup->atRetoreDBFiles->Execute();
  Pump(5);
  ASSERT_EQ(Boxes().size(), 2u) << BoxTexts()[0];
  EXPECT_EQ(Boxes()[0].Text.find("InitDB.dat是安装时的初始数据库，其中没有任何数据"), 0u) << Boxes()[0].Text;
  EXPECT_EQ(Boxes()[1].Text.rfind("恢复完成,请重新启动系统！", 0), 0u) << Boxes()[1].Text;
  // The database as it was is kept where the message says.
  const String said = Boxes()[1].Text;
  const String from = "恢复前的数据库保存为：\n";
  const std::size_t at = said.find(from), end = said.find("\n要撤销");
  ASSERT_NE(at, String::npos) << said;
  ASSERT_NE(end, String::npos) << said;
  EXPECT_TRUE(FileExists(said.substr(at + from.size(), end - at - from.size()))) << said;
  EXPECT_EQ(Counts(), InitialCounts());
}

}  // namespace
