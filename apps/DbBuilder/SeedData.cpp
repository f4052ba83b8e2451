/*
 * Turns a schema text into a filled database, either a fresh local file or tables on a server.
 * Both builders open a connection and hand it to WriteRowsOnce, which writes the seed rows and
 * then, if asked for, the sample rows in one transaction. The order matters, since sample rows
 * refer to seeded ones. Seed values become SQL text in TSqlValue, and Insert joins them into
 * statements. The local build creates its tables before the transaction, the server build within
 * it.
 */
#include "SeedData.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <regex>
#include <utility>
#include <vector>

#include "Pinyin.h"
#include "UDatabaseServer.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"

namespace {

// A value as it goes into an INSERT: texts quoted, numbers bare.
struct TSqlValue {
  String Sql;
  // Needed beside the String constructor: without it a literal would convert to bool, a built-in
  // conversion that wins over one to String, and texts would be stored as 1.
  TSqlValue(const char* text) : Sql(SqlQuoted(text)) {}
  TSqlValue(const String& text) : Sql(SqlQuoted(text)) {}
  TSqlValue(int value) : Sql(std::to_string(value)) {}
  TSqlValue(bool value) : Sql(value ? "1" : "0") {}
  // Fixed notation with four decimals and no exponent: 0.88 gives 0.8800, and finer values are
  // rounded.
  TSqlValue(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    Sql = buf;
  }
};

using TRow = std::vector<std::pair<const char*, TSqlValue>>;

// Names and values are gathered in one pass, so they stay matched by position: SortID 1 and
// Discount 0.88 give (SortID, Discount) VALUES (1, 0.8800). Table and column names go in unquoted,
// so they have to be fixed names from the code. A row needs at least one column.
void Insert(TADOConnection* conn, const char* table, const TRow& row) {
  String cols, vals;
  for (const auto& [name, value] : row) {
    if (!cols.empty()) cols += ", ", vals += ", ";
    cols += name;
    vals += value.Sql;
  }
  conn->Execute(String("INSERT INTO ") + table + " (" + cols + ") VALUES (" + vals + ")");
}

String TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// ---------------------------------------------------------------------------
// Seed rows.

struct TPowerRow {
  const char* Name;
  int Tag;
  // The parent's Tag, 0 for the root: 101101 hangs below 101000, and that below 100000. Entries
  // are told apart by Tag and not by name, as 收银结算 is both the group 102000 and the entry 102102
  // in it.
  int SuperiorTag;
  int IfUse;
  const char* Remark;  // nullptr: the name
};

const TPowerRow PowerRows[] = {
    {"Quilla管理软件", 100000, 0, 1, nullptr},
    {"来宾管理", 101000, 100000, 1, nullptr},
    {"挂单", 101101, 101000, 1, nullptr},
    {"外卖管理", 101103, 101000, 1, nullptr},
    {"退出系统", 101108, 101000, 1, nullptr},
    {"收银结算", 102000, 100000, 1, nullptr},
    {"增加消费", 102101, 102000, 1, nullptr},
    {"收银结算", 102102, 102000, 1, nullptr},
    {"已挂账单结账", 102103, 102000, 1, nullptr},
    {"订单状态查询", 102104, 102000, 1, nullptr},
    {"历史明细查询", 102105, 102000, 1, nullptr},
    {"提取暂挂单", 102106, 102000, 1, nullptr},
    {"系统管理", 103000, 100000, 1, nullptr},
    {"票据打印设置", 103101, 103000, 1, nullptr},
    {"点单终端设置", 103102, 103000, 1, nullptr},
    {"系统设置", 103103, 103000, 1, nullptr},
    {"交班管理", 103104, 103000, 1, nullptr},
    {"会员管理", 103105, 103000, 1, nullptr},
    {"代金券管理", 103106, 103000, 1, nullptr},
    {"沽清商品管理", 103107, 103000, 1, nullptr},
    {"定义系统权限", 103108, 103000, 1, nullptr},
    {"系统权限分配", 103109, 103000, 1, nullptr},
    {"系统日志", 103110, 103000, 1, nullptr},
    {"数据管理", 103111, 103000, 1, nullptr},
    {"数据库备份/恢复", 103112, 103000, 1, nullptr},
    {"锁定系统", 103113, 103000, 1, nullptr},
    {"修改密码", 103114, 103000, 1, nullptr},
    {"会员充值", 103115, 103000, 1, nullptr},
    {"会员退款", 103116, 103000, 1, nullptr},
    {"短信群发", 103118, 103000, 1, nullptr},
    {"营业查询", 104000, 100000, 1, nullptr},
    {"营业报表", 104101, 104000, 1, nullptr},
    {"统计查询", 104102, 104000, 1, nullptr},
    {"会员卡交易查询", 104103, 104000, 1, nullptr},
    {"快捷功能", 105000, 100000, 1, nullptr},
    {"修改备注", 105105, 105000, 0, "修改消费备注"},
    {"修改[/]", 105106, 105000, 0, "修改消费数量"},
    {"打开钱箱", 105107, 105000, 0, nullptr},
    {"赠菜", 105108, 105000, 0, "赠送菜品"},
    {"退菜", 105109, 105000, 0, "退菜[Del]"},
    {"作废", 105110, 105000, 0, "订单作废"},
};

// The line remarks; the first eight are the ones every installation shows
// first.
const char* const Remarks[] = {
    "叫起", "即起", "整单叫起", "凉菜叫起", "热菜叫起", "主食叫起", "整单加急", "有高档菜",
    "少辣", "微辣", "中辣", "特辣", "不要辣", "少盐", "少油", "不要葱",
    "不要香菜", "不要蒜", "不要姜", "加饭", "加面", "打包", "走青", "多醋",
    "加蛋", "加肉", "少糖", "去冰", "少冰", "加冰", "热饮", "常温",
    "分开装", "快上", "慢上", "先上", "后上", "单上", "等叫", "不要味精",
    "清淡", "重口味", "加汤", "免汤", "饭少", "饭多", "面硬", "面软",
    "汤多", "汤少", "全熟", "七分熟", "加芝麻", "加花生", "免花生", "不要洋葱",
    "不要青椒", "多放葱", "多放香菜", "加辣椒油", "加酱油", "免酱", "酱多", "两套餐具",
    "三套餐具", "不要餐具", "加蒜泥", "加醋", "去皮", "切开", "分两份",
};
static_assert(sizeof(Remarks) / sizeof(Remarks[0]) == 71);

struct TExitReason {
  const char* Name;
  const char* Code;
};

const TExitReason ExitReasons[] = {
    {"时间过长", "SJGC"}, {"内招取消", "NZQX"}, {"客人要求", "KRYQ"},   {"菜品质量", "CPZL"},
    {"酒水质量", "JSZL"}, {"寿宴赠送", "SYZS"}, {"输错单", "SCD"},      {"沽清", "GQ"},
    {"口味问题", "KWWT"}, {"上错菜", "SCC"},    {"菜品流失", "CPLS"},   {"厨房未加工", "CFWJG"},
    {"海鲜补单", "HXBD"}, {"服务员输错单", "FWYSCD"}, {"菜品丢失", "CPDS"}, {"赠送菜品", "ZSCP"},
};

struct TMemberLevel {
  const char* Id;
  const char* Name;
  int InitPoints;
  double Discount;
  bool Deleted;
};

const TMemberLevel MemberLevels[] = {
    {"-1", "不是会员", 0, 1.0, true},     {"100", "金卡会员", 100, 0.88, false},
    {"101", "银卡会员", 120, 0.89, false}, {"102", "普通会员", 10, 0.99, false},
    {"103", "充值金卡", 1, 0.88, false},  {"104", "充值银卡", 56, 0.99, false},
    {"105", "学生卡", 563, 0.88, false},  {"106", "老主顾", 2000, 0.99, false},
};

}  // namespace

// Expects the tables to exist and to be empty: it adds rows and clears nothing, so it can't be
// used to refresh a filled database. Commit and rollback are left to WriteRowsOnce.
void WriteSeedRows(TADOConnection* conn) {
  Insert(conn, "Employee",
         {{"EMPID", "Admin"}, {"EMPName", "超级用户"}, {"Department", "技术部"}, {"Password", "583160"},
          {"Sex", "男"}, {"Descript", "超级用户"}, {"IsOP", 0}, {"AutoSortID", 1}});

  // One character for each of the 41 entries of PowerRows. PowerInfoLength below repeats the
  // number, so a new entry means changing the table and both numbers together.
  const String allRights(41, '1');
  for (int sys = 0; sys <= 11; ++sys) {
    TRow group = {{"PowerGroupID", "Admin"}, {"SysID", sys}, {"PowerGroupName", "超级用户"},
                  {"PowerType", "0"}, {"GroupOrUser", "2"}};
    // PowerRows is written for system 7, so only that group gets the rights string; the other
    // eleven rows leave both columns out.
    if (sys == 7) {
      group.push_back({"PowerInfo", allRights});
      group.push_back({"PowerInfoLength", 41});
    }
    Insert(conn, "PubSysGroupPowerManage", group);
    Insert(conn, "PubUserPowerManage",
           {{"EMPID", "Admin"}, {"EMPName", "超级用户"}, {"PowerGroupID", "Admin"}, {"SysID", sys},
            {"GroupOrUser", "0"}, {"PowerType", "0"}, {"InheritMarkType", "1"}});
  }

  int id = 0;
  for (const TPowerRow& r : PowerRows) {
    // SysPowerID counts from 0 but the three level ids from 1, so the last entry gets 40 and 41.
    // The name replaces a missing remark before the value is built, so no null pointer gets into
    // TSqlValue.
    Insert(conn, "BaseSysPowerDefine",
           {{"SysPowerID", id}, {"SysID", 7}, {"PowerName", r.Name}, {"FirstLevelID", id + 1},
            {"SecondLevelID", id + 1}, {"ThirdLevelID", id + 1}, {"Tag", r.Tag}, {"SuperiorTag", r.SuperiorTag},
            {"IfUse", r.IfUse}, {"Remark", r.Remark ? r.Remark : r.Name}, {"ActionType", 0},
            {"ActionFileName", ""}, {"ActionFuncName", ""}});
    ++id;
  }

  // Eight dashes are the code of the guest, so an order without a member can still name a member
  // row, as the sample orders do. Its discount of 1.0 takes nothing off.
  Insert(conn, "MemberInfo",
         {{"MemberCode", "--------"}, {"MemberName", "普通宾客"}, {"MemDiscount", 1.0}, {"UserState", "使用"},
          {"ConsumeSum", 0.0}, {"CurPaySum", 0}, {"StoreMoney", 0.0}});

  for (const TMemberLevel& l : MemberLevels)
    Insert(conn, "MemInfoType",
           {{"MemTypeID", l.Id}, {"MemTypeName", l.Name}, {"InitCurPaySum", l.InitPoints},
            {"MemDiscount", l.Discount}, {"IsDelete", l.Deleted}});

  Insert(conn, "MenuType",
         {{"TypeID", 0}, {"TypeName", "套餐"}, {"IsUse", true}, {"AutoID", 0}, {"IFType", -3}, {"IFString", ""},
          {"PortID", 9100}, {"OutType", "后厨出品"}});

  Insert(conn, "Discount", {{"SortID", 1}, {"DiscountName16", "88折"}, {"Discount", 0.88}, {"IsUse", true}});
  Insert(conn, "Discount", {{"SortID", 2}, {"DiscountName16", "55折"}, {"Discount", 0.55}, {"IsUse", true}});

  int sort = 1;
  for (const TExitReason& r : ExitReasons)
    Insert(conn, "ExitOrder",
           {{"SortID", sort++}, {"ExitOrderName16", r.Name}, {"ExitOrderName10", r.Code}, {"IsUse", true}});

  sort = 1;
  for (const char* remark : Remarks) {
    String code = PinyinInitials(remark);
    // Brings the code to exactly ten characters: four letters get six blanks, and anything beyond
    // ten is cut. The id below is filled up to four in the same way, so remark 7 gets 07 and two
    // blanks.
    code.resize(10, ' ');
    Insert(conn, "Additional",
           {{"AdditionalNameID", TwoDigits(sort) + "  "}, {"AdditionalName20", remark}, {"AdditionalName10", code},
            {"Operators", "+"}, {"OperatorsNull", false}, {"Price1", 0.0}, {"SortID", sort}, {"IsUse", true}});
    ++sort;
  }

  const char* const states[] = {"可供", "使用", "停用", "清扫", "预订", "钟点", "团体"};
  // The position in the list is the stored state number, from 0 for 可供 to 6 for 团体, so reordering
  // the names would change what a stored number means.
  for (int i = 0; i < 7; ++i) Insert(conn, "TableState", {{"TableState", i}, {"TalbeStateName", states[i]}});

  const char* const payments[][2] = {{"0", "所有付款方式"}, {"1", "现金"}, {"2", "信用卡"}, {"3", "借记卡"}};
  for (const auto& p : payments)
    Insert(conn, "PaymentType", {{"PaymentTypeID", p[0]}, {"PaymentTypeName", p[1]}, {"IsDelete", true}});

  Insert(conn, "PriceStandard",
         {{"PriceStandard", 0}, {"PriceStandardName", "无最低消费"}, {"Price", 0.0}, {"IsUse", true}});
  Insert(conn, "PriceStandard",
         {{"PriceStandard", 1}, {"PriceStandardName", "大厅消费最低标准"}, {"Price", 200.0}, {"IsUse", true}});

  for (int sys = 0; sys <= 11; ++sys) {
    // Two rows for each of the twelve systems, 24 in all: pass 0 is the front printer on USB, pass
    // 1 the kitchen printer on TCP.
    for (int kitchen = 0; kitchen <= 1; ++kitchen) {
      TRow row = {{"IFType", -3},
                  {"IFString", kitchen ? "TCP" : "USB"},
                  {"PortID", 9100},
                  {"PrinterName", kitchen ? "后厨打印机" : "前台打印机"},
                  {"PrinterType", "极速打印机"},
                  {"PrinterOption", kitchen ? "后厨" : "前台"},
                  {"AreaID", 0},
                  {"SysID", sys},
                  {"RepSize", 80},
                  {"HostName", kitchen ? "KITCHEN" : "FRONT"},
                  {"HostIP", kitchen ? "192.168.1.101" : "192.168.1.100"},
                  {"HostPortID", 5000}};
      if (sys == 7) row.push_back({"Remark", kitchen ? "快餐后厨打印机" : "快餐前台打印机"});
      Insert(conn, "PrinterInfo", row);
    }
  }

  // The type of each literal decides its SQL form: true becomes 1, 1.0 becomes 1.0000, and a
  // quoted time stays a text. ClientHHTypeID and ClientHHTypeName repeat the ClientHHType row
  // written next, so the two have to agree.
  Insert(conn, "SysConfigure",
         {{"IsICMember", true},          {"ReaderIF", 0},
          {"ReaderType", "ZTD103"},      {"MemberPaySum", true},
          {"PaySumCoef", 2},             {"AllowInput", false},
          {"AllowNameFind", true},       {"MemberDiscount", 1.0},
          {"BirthdayPrompt", true},      {"PromptDay", 10},
          {"ShowBirthPrompt", true},     {"StartupDiscount", true},
          {"Discount", 1.0},             {"FreewillDiscount", false},
          {"StartupCusShow", true},      {"CusShowDev", 1},
          {"TableState3To0", true},      {"TableState3To0Time", 1},
          {"StartupClientHH", true},     {"ClientHHTypeID", 1},
          {"ClientHHTypeName", "无线点菜宝"}, {"AutoTruncInt", true},
          {"AutodRound", true},          {"AutoBackupDB", true},
          {"AutoBackupTime", 1},         {"UpBackupTime", "2013-11-26"},
          {"StartupFrontPrinter", true}, {"PrinterIF", "USB"},
          {"RepTitle1", "Harvo前台小票"}, {"RepTitle2", "Harvo小票"},
          {"RepTail1", "欢迎使用Harvo系统"}, {"RepTail2", "谢谢惠顾，欢迎再来"},
          {"RepSize", 58},               {"AutoCutPaper", false},
          {"CheckoutPrint", true},       {"PrintNum", 1},
          {"AutoOpenMoneyBox", false},   {"SoundPromptCheckout", false},
          {"StartupCookroomSys", false}, {"StartupCookroomPrinter", true},
          {"PrinterIFCookroom", "TCP"},  {"RepTitleCookroom", "Harvo报表"},
          {"RepSizeCookroom", 58},       {"AutoCutPaperCookroom", false},
          {"PrintNumCookroom", 1},       {"AutoAccount", false},
          {"AutoAccountTime", "06:00:00"}, {"AreaID", 0},
          {"SysID", 0}});

  Insert(conn, "ClientHHType",
         {{"ClientHHTypeID", 1}, {"ClientHHTypeName", "无线点菜宝"}, {"MemoInfo", "标准无线点菜终端"}});

  // Areas count from 1 and channels from 0, so c == f - 1 is the area's own channel and f % 16 the
  // next one: area 1 takes 0 and 1, area 16 takes 15 and wraps round to 0.
  for (int f = 1; f <= 16; ++f) {
    TRow row = {{"floorID", f}, {"floorName", "区域" + std::to_string(f)}};
    static const char* const channels[] = {"ChannelID0", "ChannelID1", "ChannelID2", "ChannelID3",
                                           "ChannelID4", "ChannelID5", "ChannelID6", "ChannelID7",
                                           "ChannelID8", "ChannelID9", "ChannelID10", "ChannelID11",
                                           "ChannelID12", "ChannelID13", "ChannelID14", "ChannelID15"};
    // A sample layout: each area listens on its own channel and the next.
    for (int c = 0; c < 16; ++c) row.push_back({channels[c], c == f - 1 || c == f % 16});
    row.push_back({"IsUse", f <= 4});
    Insert(conn, "FloorInfo", row);
  }
  for (int a = 1; a <= 32; ++a)
    Insert(conn, "SlaveStation", {{"ADDID", a}, {"ADDNAME", "#" + std::to_string(a)}, {"IsSelect", a <= 4}});
}

// TEXT(20) becomes TEXT(20) COLLATE NOCASE, so comparing and sorting that column ignores the case
// of ASCII letters. The lookahead passes over columns that already have a COLLATE, so a second run
// adds nothing. Type names in small letters are not matched.
String WithNocaseTexts(const String& schemaText) {
  static const std::regex textColumn(R"((TEXT\(\d+\)|LONGTEXT)(?! COLLATE))");
  return std::regex_replace(schemaText, textColumn, "$1 COLLATE NOCASE");
}

namespace {

// The seed rows and the sample data samples names, after First (when
// given), in one transaction: all of them or none.
void WriteRowsOnce(TADOConnection* conn, TSampleData samples, const std::function<void()>& First) {
  // Stands before the try block, because a transaction that failed to start must not be rolled
  // back.
  conn->BeginTrans();
  try {
    if (First) First();
    WriteSeedRows(conn);
    if (samples != TSampleData::None) WriteSampleRows(conn, samples == TSampleData::Demo);
    // Inside the try block, so a failed commit also leads to the rollback, after which the
    // exception goes on to the caller.
    conn->CommitTrans();
  } catch (...) {
    conn->RollbackTrans();
    throw;
  }
}

}  // namespace

void BuildDatabase(const String& path, const String& schemaText, TSampleData samples) {
  // A missing file is normal on a first build, so the result isn't looked at. An existing database
  // at this path is lost here, before the schema has been tried.
  std::remove(path.c_str());
  // SQLite takes a journal beside a database for an interrupted transaction and may roll it back
  // into the file, so a leftover one has to go before the new file is opened.
  std::remove((path + "-journal").c_str());
  // The connection opens only an existing file.
  { std::ofstream create(path, std::ios::binary); }
  TADOConnection conn(nullptr);
  conn.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + path +
                           ";Mode=Share Deny Read|Share Deny Write");
  conn.LoginPrompt = false;
  conn.Open();
  // Runs outside the transaction, unlike in the server build: a file left half-made by a failure
  // here is replaced by the next run.
  conn.Execute(WithNocaseTexts(schemaText));
  WriteRowsOnce(&conn, samples, nullptr);
  conn.Close();
}

// Deletes nothing itself, unlike BuildDatabase, as the database belongs to the server.
// WriteServerSchema gets the schema text as read, without the collation WithNocaseTexts adds for
// the local file.
void BuildServerDatabase(const String& connectionString, const String& schemaText, TSampleData samples) {
  TADOConnection conn(nullptr);
  conn.SetConnectionString(connectionString);
  conn.LoginPrompt = false;
  conn.Open();
  // The tables too: a database left half-made would pass for the shop's.
  WriteRowsOnce(&conn, samples, [&] { WriteServerSchema(&conn, schemaText); });
  conn.Close();
}
