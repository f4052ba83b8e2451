// The databases the build ships: every seed row the program relies on, the
// two views, and the sample data of the working database.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Pinyin.h"
#include "TestEngine.h"
#include "db/ADODB.h"
#include "db/JetSql.h"

namespace {

// Runs each test once for every shipped database named at the end of the file. The parameter is
// the database's path below the stage folder, and the tests work on a connection of their own,
// opened afresh for each test.
class BuiltDatabaseTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const String source = String(CORE_STAGE_DIR) + "/" + GetParam();
    // The copy's name comes from the file name alone: "DataBase/ZTHVKCDB.dat" becomes
    // "built_ZTHVKCDB.dat".
    Path = String(QUILLA_TEST_TMP) + "/built_" + std::filesystem::path(GetParam()).filename().string();
    // Working on a copy keeps the shipped file unchanged when a test writes to it. A copy left
    // behind by an interrupted run is simply overwritten.
    std::filesystem::copy_file(source, Path, std::filesystem::copy_options::overwrite_existing);
    Conn = std::make_unique<TADOConnection>(nullptr);
    // On the server copy the working database is the one the builder wrote
    // onto the tests' server (with the demo data).
    Conn->SetConnectionString(TestOnServer() && Working() ? TestConnectionString(TestServerDatabase("built"))
                                                          : "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Path);
    // Without this, opening the connection could ask for a user name and password, and nobody is
    // there to answer.
    Conn->LoginPrompt = false;
    Conn->Open();
  }
  void TearDown() override {
    // The connection is closed before its file is removed.
    Conn.reset();
    std::filesystem::remove(Path);
  }
  // The caller owns the opened query. It keeps a bare pointer to the fixture's connection, so it
  // must not outlive the test.
  std::unique_ptr<TADOQuery> Query(const String& sql) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(Conn.get());
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }
  // The table text goes into the statement as given, so it may carry an alias, as in "OrderList
  // l", for conditions that refer back to the outer row.
  int Count(const String& table, const String& where = "") {
    return Query("select count(*) from " + table + (where.empty() ? "" : " where " + where))
        ->Fields()
        ->Fields(0)
        ->AsInteger();
  }
  // Tells the two databases apart by file name; only the working one has sample data and a
  // counterpart on the server.
  bool Working() const { return String(GetParam()).find("ZTHVKCDB") != String::npos; }

  String Path;
  std::unique_ptr<TADOConnection> Conn;
};

TEST_P(BuiltDatabaseTest, OperatorAndRights) {
  auto admin = Query("select * from Employee where EMPID = 'Admin'");
  ASSERT_EQ(admin->RecordCount(), 1);
  EXPECT_EQ(admin->FieldByName("EMPName")->AsString(), "超级用户");
  EXPECT_EQ(admin->FieldByName("Department")->AsString(), "技术部");
  EXPECT_EQ(admin->FieldByName("Sex")->AsString(), "男");
  EXPECT_EQ(admin->FieldByName("Descript")->AsString(), "超级用户");
  EXPECT_EQ(admin->FieldByName("IsOP")->AsInteger(), 0);
  EXPECT_EQ(admin->FieldByName("AutoSortID")->AsInteger(), 1);
  EXPECT_EQ(admin->FieldByName("Password")->AsString(), "583160");

  // SysID 0 to 11, both ends included, gives twelve values, and twelve rows are expected.
  EXPECT_EQ(Count("PubSysGroupPowerManage", "PowerGroupID = 'Admin' and PowerGroupName = '超级用户' and "
                                            "PowerType = '0' and GroupOrUser = '2' and SysID between 0 and 11"),
            12);
  EXPECT_EQ(Count("PubUserPowerManage", "EMPID = 'Admin' and PowerGroupID = 'Admin' and GroupOrUser = '0' and "
                                        "PowerType = '0' and InheritMarkType = '1'"),
            12);
  auto group = Query("select PowerInfo, PowerInfoLength from PubSysGroupPowerManage where SysID = 7");
  // A string of 41 ones, as long as the number of rights defined for SysID 7, which is counted
  // below. Adding a right means changing this string, its stored length and both counts.
  EXPECT_EQ(group->FieldByName("PowerInfo")->AsString(), String(41, '1'));
  EXPECT_EQ(group->FieldByName("PowerInfoLength")->AsInteger(), 41);

  // The rights tree.
  struct Right {
    // One row of the rights tree: superior is the Tag of the row it hangs below, and 0 marks the
    // root.
    int id;
    const char* name;
    int tag, superior, ifUse;
    const char* remark;
  };
  // A selection of the 41 rows, not the whole tree; the counts that follow cover the others.
  const Right rights[] = {
      {0, "Quilla管理软件", 100000, 0, 1, "Quilla管理软件"}, {4, "退出系统", 101108, 101000, 1, "退出系统"},
      {7, "收银结算", 102102, 102000, 1, "收银结算"},       {24, "数据库备份/恢复", 103112, 103000, 1, "数据库备份/恢复"},
      {29, "短信群发", 103118, 103000, 1, "短信群发"},       {34, "快捷功能", 105000, 100000, 1, "快捷功能"},
      {35, "修改备注", 105105, 105000, 0, "修改消费备注"},   {36, "修改[/]", 105106, 105000, 0, "修改消费数量"},
      {38, "赠菜", 105108, 105000, 0, "赠送菜品"},           {39, "退菜", 105109, 105000, 0, "退菜[Del]"},
      {40, "作废", 105110, 105000, 0, "订单作废"},
  };
  EXPECT_EQ(Count("BaseSysPowerDefine", "SysID = 7"), 41);
  // The three level columns repeat the row's number plus one, so row 7 holds 8 in each of them.
  // This count is not limited to SysID 7.
  EXPECT_EQ(Count("BaseSysPowerDefine", "FirstLevelID = SysPowerID + 1 and SecondLevelID = SysPowerID + 1 and "
                                        "ThirdLevelID = SysPowerID + 1 and ActionType = 0 and ActionFileName = '' "
                                        "and ActionFuncName = ''"),
            41);
  for (const Right& r : rights) {
    auto row = Query("select * from BaseSysPowerDefine where SysID = 7 and SysPowerID = " + std::to_string(r.id));
    ASSERT_EQ(row->RecordCount(), 1) << r.id;
    EXPECT_EQ(row->FieldByName("PowerName")->AsString(), r.name);
    EXPECT_EQ(row->FieldByName("Tag")->AsInteger(), r.tag);
    EXPECT_EQ(row->FieldByName("SuperiorTag")->AsInteger(), r.superior);
    EXPECT_EQ(row->FieldByName("IfUse")->AsInteger(), r.ifUse);
    EXPECT_EQ(row->FieldByName("Remark")->AsString(), r.remark);
  }
  // Every row but the root hangs below an existing row.
  EXPECT_EQ(Count("BaseSysPowerDefine a", "a.SuperiorTag <> 0 and not exists (select * from BaseSysPowerDefine b "
                                          "where b.Tag = a.SuperiorTag)"),
            0);

  // The login reads the rights through the view.
  auto view = Query("select * from ViUserSysPowerInfo where EMPID = 'Admin' order by SysID");
  EXPECT_EQ(view->RecordCount(), 12);
  // Locate also moves the cursor, and the two checks after it read the row it stopped on.
  ASSERT_TRUE(view->Locate("SysID", 7, {}));
  EXPECT_EQ(view->FieldByName("PowerInfo")->AsString(), String(41, '1'));
  EXPECT_EQ(view->FieldByName("PowerGroupName")->AsString(), "超级用户");
}

TEST_P(BuiltDatabaseTest, MembersVocabularyAndPlaces) {
  auto guest = Query("select * from MemberInfo where AutoID = 1");
  EXPECT_EQ(guest->FieldByName("MemberCode")->AsString(), "--------");
  EXPECT_EQ(guest->FieldByName("MemberName")->AsString(), "普通宾客");
  // The guest's rate is 1.0, that is, no reduction, on the same scale as the rates of the levels
  // below.
  EXPECT_EQ(guest->FieldByName("MemDiscount")->AsCurrency(), Currency(1.0));
  EXPECT_EQ(guest->FieldByName("UserState")->AsString(), "使用");

  struct Level {
    const char* id;
    const char* name;
    int points;
    double discount;
  };
  const Level levels[] = {{"100", "金卡会员", 100, 0.88}, {"101", "银卡会员", 120, 0.89},
                          {"102", "普通会员", 10, 0.99},  {"103", "充值金卡", 1, 0.88},
                          {"104", "充值银卡", 56, 0.99},  {"105", "学生卡", 563, 0.88},
                          {"106", "老主顾", 2000, 0.99}};
  for (const Level& l : levels) {
    // MemTypeID is compared as text, hence the quotes; the row without membership has '-1' there.
    auto row = Query(String("select * from MemInfoType where MemTypeID = '") + l.id + "'");
    ASSERT_EQ(row->RecordCount(), 1) << l.id;
    EXPECT_EQ(row->FieldByName("MemTypeName")->AsString(), l.name);
    EXPECT_EQ(row->FieldByName("InitCurPaySum")->AsInteger(), l.points);
    // Both sides are Currency, which has four fixed decimals, so 0.88 compares exactly and not as
    // a rounded binary fraction.
    EXPECT_EQ(row->FieldByName("MemDiscount")->AsCurrency(), Currency(l.discount));
  }
  EXPECT_EQ(Count("MemInfoType", "MemTypeID = '-1' and MemTypeName = '不是会员' and IsDelete = 1"), 1);

  auto cat0 = Query("select * from MenuType where TypeID = 0");
  EXPECT_EQ(cat0->FieldByName("TypeName")->AsString(), "套餐");
  // The same IFType and PortID are expected of the printer rows further down.
  EXPECT_EQ(cat0->FieldByName("IFType")->AsInteger(), -3);
  EXPECT_EQ(cat0->FieldByName("PortID")->AsInteger(), 9100);
  EXPECT_EQ(cat0->FieldByName("OutType")->AsString(), "后厨出品");

  // The rate is the share of the price still to be paid: '88折' goes with 0.88, not with 0.12.
  EXPECT_EQ(Count("Discount", "(SortID = 1 and DiscountName16 = '88折' and Discount = 0.88) or "
                              "(SortID = 2 and DiscountName16 = '55折' and Discount = 0.55)"),
            2);
  // Each reason with its quick code. The position gives the key, so the first pair must be SortID
  // 1 and the last SortID 16; a new reason belongs at the end.
  const char* const exits[][2] = {{"时间过长", "SJGC"}, {"内招取消", "NZQX"}, {"客人要求", "KRYQ"},
                                  {"菜品质量", "CPZL"}, {"酒水质量", "JSZL"}, {"寿宴赠送", "SYZS"},
                                  {"输错单", "SCD"},    {"沽清", "GQ"},       {"口味问题", "KWWT"},
                                  {"上错菜", "SCC"},    {"菜品流失", "CPLS"}, {"厨房未加工", "CFWJG"},
                                  {"海鲜补单", "HXBD"}, {"服务员输错单", "FWYSCD"}, {"菜品丢失", "CPDS"},
                                  {"赠送菜品", "ZSCP"}};
  // The total is checked as well as the single rows, so an extra reason fails too.
  EXPECT_EQ(Count("ExitOrder"), 16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(Count("ExitOrder", "SortID = " + std::to_string(i + 1) + " and ExitOrderName16 = " +
                                     SqlQuoted(exits[i][0]) + " and ExitOrderName10 = " + SqlQuoted(exits[i][1])),
              1)
        << exits[i][0];

  auto remarks = Query("select * from Additional order by SortID");
  ASSERT_EQ(remarks->RecordCount(), 71);
  // Only the first eight names are compared literally; the other 63 rows are checked through their
  // number and the code derived from their name.
  const char* const first[] = {"叫起", "即起", "整单叫起", "凉菜叫起", "热菜叫起", "主食叫起", "整单加急", "有高档菜"};
  for (int i = 0; !remarks->Eof(); remarks->Next(), ++i) {
    char id[16];
    // The stored number is two digits followed by two blanks, so the first row holds "01  ".
    std::snprintf(id, sizeof id, "%02d  ", i + 1);
    const String name = remarks->FieldByName("AdditionalName20")->AsString();
    EXPECT_EQ(remarks->FieldByName("AdditionalNameID")->AsString(), id);
    if (i < 8) {
      EXPECT_EQ(name, first[i]);
    }
    // The stored code always has ten characters: shorter initials are filled up with blanks and
    // longer ones cut off. 叫起 gives "JQ" and eight blanks.
    String code = PinyinInitials(name);
    code.resize(10, ' ');
    EXPECT_EQ(remarks->FieldByName("AdditionalName10")->AsString(), code) << name;
    EXPECT_EQ(remarks->FieldByName("Operators")->AsString(), "+");
    EXPECT_EQ(remarks->FieldByName("Price1")->AsCurrency(), Currency());
  }

  // The index in this array is the state's number, so the order matters. The column name in the
  // query below is spelled as the database has it.
  const char* const states[] = {"可供", "使用", "停用", "清扫", "预订", "钟点", "团体"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Count("TableState", "TableState = " + std::to_string(i) + " and TalbeStateName = " + SqlQuoted(states[i])),
              1);
  // Each alternative in the condition stands for one row, so the four together must give four.
  // Further payment types would not disturb this count.
  EXPECT_EQ(Count("PaymentType", "IsDelete = 1 and ((PaymentTypeID = '0' and PaymentTypeName = '所有付款方式') or "
                                 "(PaymentTypeID = '1' and PaymentTypeName = '现金') or (PaymentTypeID = '2' and "
                                 "PaymentTypeName = '信用卡') or (PaymentTypeID = '3' and PaymentTypeName = '借记卡'))"),
            4);
  EXPECT_EQ(Count("PriceStandard", "(PriceStandard = 0 and PriceStandardName = '无最低消费' and Price = 0) or "
                                   "(PriceStandard = 1 and PriceStandardName = '大厅消费最低标准' and Price = 200)"),
            2);
  EXPECT_EQ(Count("PrinterInfo", "IFType = -3 and AreaID = 0 and RepSize = 80 and PortID = 9100 and HostPortID = "
                                 "5000 and PrinterType = '极速打印机' and ((PrinterName = '前台打印机' and "
                                 "PrinterOption = '前台') or (PrinterName = '后厨打印机' and PrinterOption = '后厨'))"),
            24);
  // Picks out the pair for SysID 7, one front and one kitchen printer, by the remarks only these
  // carry.
  EXPECT_EQ(Count("PrinterInfo", "SysID = 7 and ((PrinterOption = '前台' and Remark = '快餐前台打印机') or "
                                 "(PrinterOption = '后厨' and Remark = '快餐后厨打印机'))"),
            2);
  EXPECT_EQ(Count("ClientHHType", "ClientHHTypeID = 1"), 1);
  EXPECT_EQ(Count("FloorInfo"), 16);
  // The highest number equals the total just counted, and its name contains it; the stations below
  // are checked the same way with 32.
  EXPECT_EQ(Count("FloorInfo", "floorID = 16 and floorName = '区域16'"), 1);
  EXPECT_EQ(Count("SlaveStation"), 32);
  EXPECT_EQ(Count("SlaveStation", "ADDID = 32 and ADDNAME = '#32'"), 1);
}

TEST_P(BuiltDatabaseTest, SettingsRow) {
  auto row = Query("select * from SysConfigure");
  // The settings are a single row, which is why the query needs no condition and the fields are
  // read without moving the cursor.
  ASSERT_EQ(row->RecordCount(), 1);
  const std::pair<const char*, int> numbers[] = {
      {"IsICMember", 1},        {"ReaderIF", 0},       {"MemberPaySum", 1},       {"PaySumCoef", 2},
      {"AllowInput", 0},        {"AllowNameFind", 1},  {"BirthdayPrompt", 1},     {"PromptDay", 10},
      {"ShowBirthPrompt", 1},   {"StartupDiscount", 1}, {"FreewillDiscount", 0},  {"StartupCusShow", 1},
      {"CusShowDev", 1},        {"TableState3To0", 1}, {"TableState3To0Time", 1}, {"StartupClientHH", 1},
      {"ClientHHTypeID", 1},    {"AutoTruncInt", 1},   {"AutodRound", 1},         {"AutoBackupDB", 1},
      {"AutoBackupTime", 1},    {"StartupFrontPrinter", 1}, {"RepSize", 58},      {"AutoCutPaper", 0},
      {"CheckoutPrint", 1},     {"PrintNum", 1},       {"AutoOpenMoneyBox", 0},   {"SoundPromptCheckout", 0},
      {"StartupCookroomSys", 0}, {"StartupCookroomPrinter", 1}, {"RepSizeCookroom", 58},
      {"AutoCutPaperCookroom", 0}, {"PrintNumCookroom", 1}, {"AutoAccount", 0}, {"AreaID", 0}, {"SysID", 0},
  };
  // The column's name is added to the message, as the bare numbers would not tell which setting
  // differs.
  for (const auto& [name, value] : numbers) EXPECT_EQ(row->FieldByName(name)->AsInteger(), value) << name;
  // Dates and times are compared as text too, so "06:00:00" has to keep its leading zero.
  const std::pair<const char*, const char*> texts[] = {
      {"ReaderType", "ZTD103"},       {"UpBackupTime", "2013-11-26"},   {"PrinterIF", "USB"},
      {"RepTitle1", "Harvo前台小票"}, {"RepTitle2", "Harvo小票"},       {"RepTail1", "欢迎使用Harvo系统"},
      {"PrinterIFCookroom", "TCP"},   {"RepTitleCookroom", "Harvo报表"}, {"AutoAccountTime", "06:00:00"},
  };
  for (const auto& [name, value] : texts) EXPECT_EQ(row->FieldByName(name)->AsString(), value) << name;
  EXPECT_EQ(row->FieldByName("MemberDiscount")->AsCurrency(), Currency(1.0));
  EXPECT_EQ(row->FieldByName("Discount")->AsCurrency(), Currency(1.0));
}

TEST_P(BuiltDatabaseTest, SampleDataOnlyInTheWorkingDatabase) {
  // The initial database stops here: it has the seed rows but no dishes, orders, card transactions
  // or log rows.
  if (!Working()) {
    // The one category is number 0, the set menus; the one member counted below is the guest.
    EXPECT_EQ(Count("MenuType"), 1);
    for (const char* table : {"Menu", "SetMenu", "SetMenuList", "OrderInfo", "OrderList", "OrderListSet",
                              "OrderTable", "PubSystemLog", "MemberRec", "ShiftInfo"})
      EXPECT_EQ(Count(table), 0) << table;
    EXPECT_EQ(Count("MemberInfo"), 1);
    return;
  }
  // Category 0 and the 27 sample categories.
  EXPECT_EQ(Count("MenuType"), 28);
  EXPECT_EQ(Count("MenuType", "TypeID between 1 and 27"), 27);
  // Spread over 27 categories, 922 dishes make 34 each with 4 left over, so four categories hold
  // 35, which is the range checked next.
  EXPECT_EQ(Count("Menu", "TypeID > 0"), 922);
  // Every sample category has its share of them.
  EXPECT_EQ(Count("MenuType t", "TypeID between 1 and 27 and (select count(*) from Menu m where m.TypeID = "
                                "t.TypeID) between 34 and 35"),
            27);
  // Quick codes are the names' pinyin initials; prices and units are set.
  auto menu = Query("select MenuName30, MenuName10, Price1, Unit1 from Menu");
  for (; !menu->Eof(); menu->Next()) {
    const String name = menu->FieldByName("MenuName30")->AsString();
    // Unlike the remarks' codes, a dish's code is stored without trailing blanks, so it must equal
    // the initials exactly.
    EXPECT_EQ(menu->FieldByName("MenuName10")->AsString(), PinyinInitials(name)) << name;
    EXPECT_GT(menu->FieldByName("Price1")->AsCurrency(), Currency());
    EXPECT_FALSE(menu->FieldByName("Unit1")->AsString().empty());
  }
  EXPECT_EQ(Count("OrderInfo", "OrderState = '挂单'"), 3);
  EXPECT_EQ(Count("OrderTable"), 3);
  EXPECT_EQ(Count("OrderList"), 11);
  // No order line may be left without its order.
  EXPECT_EQ(Count("OrderList l", "not exists (select * from OrderInfo h where h.OrderID = l.OrderID)"), 0);
  // The operation log holds rows as the program writes them.
  EXPECT_GT(Count("PubSystemLog"), 0);
  // Counts the rows that differ, so zero means every log row has these two values, the same ones a
  // window writes when it opens and closes.
  EXPECT_EQ(Count("PubSystemLog", "Tag <> 88800101 or SysID <> 7"), 0);
  EXPECT_EQ(Count("PubSystemLog", "Remarks = '登陆:Quilla管理软件' and EMPID = 'Admin'"), 1);

  // The dish search view: every dish not sold out, with its category name.
  Conn->Execute("update Menu set IsWithout = 1 where MenuID = '01001'");
  auto view = Query("select * from VMenuFindList");
  // The view is opened after the update, so it must already leave out dish 01001; comparing with a
  // count on Menu avoids a fixed number here.
  EXPECT_EQ(view->RecordCount(), Count("Menu", "IsWithout = 0"));
  EXPECT_FALSE(view->Locate("MenuID", "01001", {}));
  // Dish 01002 is still on sale, and the cursor has to stand on it for the two checks that follow.
  ASSERT_TRUE(view->Locate("MenuID", "01002", {}));
  EXPECT_EQ(view->FieldByName("TypeName")->AsString(), "盖浇饭");
  EXPECT_EQ(view->FieldByName("MenuName30")->AsString(), "宫保鸡丁盖饭");
}

// Both paths are relative to the stage folder. The working database's name must keep "ZTHVKCDB",
// because Working() looks for it.
INSTANTIATE_TEST_SUITE_P(Shipped, BuiltDatabaseTest,
                         ::testing::Values("DataBase/ZTHVKCDB.dat", "Backup/InitDB.dat"));

}  // namespace
