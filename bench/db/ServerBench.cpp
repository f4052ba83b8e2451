// The data layer on the database server beside the same work on the
// database file, and beside the same statements sent by bare libpq (the
// floor), in one run: a dish added to an order, a checkout, a member's
// top-up, the month report and a year's order list, over a year of orders
// (30,000 orders, 100,000 lines) written into both databases once per run.
//
// The layer's side runs the program's Jet texts through the ADO classes as
// the program does (core/UDinDB.cpp, backoffice); the bare side sends the
// same statements, translated once before the timing, as prepared
// statements, and reads the values with PQgetvalue. The *_Floor programs
// time the two sides in turns and report their ratio.
//
// The server: the tests' own (tests/pg-server.sh), started and stopped by
// the program in a folder of its own, or the one QUILLA_BENCH_PGHOST (a
// socket folder or a host) and QUILLA_BENCH_PGUSER name, where the program
// makes its database with the database builder.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "UDinDB.h"
#include "db/ADODB.h"
#include "db/JetPg.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"

namespace fs = std::filesystem;

namespace {

const char* const kDatabase = "quilla_bench";
const int kOrders = 30000;  // a year of a busy counter: about 82 a day
const char* const kTables[] = {"快餐收银", "快餐吧台", "快餐外卖", "A01", "B02"};
const char* const kStates[] = {"结账", "结账", "结账", "结账", "挂账", "免费", "退单", "结账", "取消", "结账"};
const char* const kMember = "BENCH001";
// The open orders the dishes go to, and the one the checkout settles.
const char* const kOpenTable = "快餐收银";
const char* const kCheckoutOrder = "KC200101120000";

String Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? String(v) : String();
}

void Fail(const String& what) {
  std::fprintf(stderr, "server bench: %s\n", what.c_str());
  std::exit(1);
}

// --- the bare side's statements ------------------------------------------------

// A translated text with its "?" markers numbered $1, $2 ... (the texts
// quoted in it hold none).
std::string Dollars(const String& sql) {
  std::string out;
  bool quoted = false;
  int n = 0;
  for (char ch : sql) {
    if (ch == '\'') quoted = !quoted;
    if (ch == '?' && !quoted) out += "$" + std::to_string(++n);
    else out += ch;
  }
  return out;
}

std::string ServerText(const String& jet) { return Dollars(JetToPostgres(jet)); }

// The program's order line select (TDinDB's OrderListSQL).
String OrderLinesSelect() {
  return " select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, "
         "MenuMemo, MenuName, MenuNum,  " + String(LineAmountSql) + " as ARTotal,  MenuState, MenuState2, "
         "MenuUnit, OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, "
         "SortID, SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList ";
}

// The texts the program sends, by the values it puts in them.
String MaxSortIdText(const String& order, const String& table) {
  return "select Max(SortID) as IDcount from OrderList  where  OrderID = " + order + " and TableName6 =" + table;
}
String TableLinesText(const String& order, const String& table) {
  return OrderLinesSelect() + " where  TableName6 = " + table + " and OrderID =" + order + " Order by SortID ";
}
String MemberUsableText(const String& member) {
  return "select MemberCode from MemberInfo where  MemberCode = " + member + " and " + TDinDB::MemberInUseWhere();
}
String MemberText(const String& member) { return " Select * from MemberInfo Where  MemberCode = " + member; }
String MonthText(const String& pattern) {
  return OrderListSelect() + " where   BeginDatetime like " + pattern + " Order by OrderID ";
}
String YearText(const String& from, const String& to) {
  return OrderListSelect() + " where   EndDatetime>=" + from + " and EndDatetime<=" + to + " Order by OrderID ";
}

// The columns an order line is written with (AddOrderLine's), the order
// head's columns a checkout writes (WriteCheckoutHead's) and a member
// record's (InsertMemberRec's).
const char* const kLineColumns[] = {"AreaID", "OrderID", "TableName6", "SubTableName6", "SortID", "SequenceID",
                                    "TypeID", "TypeName", "MenuName", "IsSetMenu", "MenuID", "MenuNum", "ExitNum",
                                    "MenuUnit", "Price", "OtherPrice", "OtherNum", "OrderTime", "MenuState",
                                    "MenuState2", "IsOrder", "Discount", "HurryTick", "IsUp", "PrintTick",
                                    "MenuMemo", "EMPID", "EMPName", "SysID"};
const char* const kHeadColumns[] = {"OrderState", "SumTotal", "COEMPID", "COEMPName", "MemberCode", "MemberName",
                                    "IsMemberOrder", "MemberDiscount", "IsDiscount", "Discount", "IsPreferential",
                                    "PreferentialPrice", "TotalPreferential", "AR", "PaidUpM", "CusPayment",
                                    "OddChange", "IsUnionCheckout", "CashIncome", "TokenIncome", "CreditCardIncome",
                                    "CreditCardID", "MemberCardInCome", "EndDatetime", "PrintOrder",
                                    "StartupDiscount", "AllDiscount"};
const char* const kRecColumns[] = {"MemberCode", "MemberName", "ExchangeDateTime", "ChalkItUpDateTime", "IsChalkItUp",
                                   "ExchangeType", "ExchangeMoney", "OrderID", "COEMPID", "COEMPName", "SysID"};

// "insert into <table> (<columns>) values ", the values to follow.
template <std::size_t N>
String InsertHead(const char* table, const char* const (&columns)[N]) {
  String cols;
  for (const char* c : columns) cols += (cols.empty() ? "" : ", ") + String(c);
  return "insert into " + String(table) + " (" + cols + ") values ";
}

template <std::size_t N>
String InsertText(const char* table, const char* const (&columns)[N]) {
  String marks;
  for (std::size_t k = 0; k < N; ++k) marks += k ? ", ?" : "?";
  return InsertHead(table, columns) + "(" + marks + ")";
}

template <std::size_t N>
String UpdateText(const char* table, const char* const (&columns)[N], const String& where) {
  String sets;
  for (const char* c : columns) sets += (sets.empty() ? "" : ", ") + String(c) + " = ?";
  return "update " + String(table) + " set " + sets + " where " + where;
}

// A connection of bare libpq with its prepared statements.
class TBare {
 public:
  explicit TBare(PGconn* c) : C(c) {}
  ~TBare() { PQfinish(C); }
  TBare(const TBare&) = delete;
  TBare& operator=(const TBare&) = delete;

  void Prepare(const char* name, const std::string& sql) {
    PGresult* r = PQprepare(C, name, sql.c_str(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail("cannot prepare " + sql + ": " + PQerrorMessage(C));
    PQclear(r);
  }
  // Runs a prepared statement; the caller clears the result.
  PGresult* Run(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> v(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) v[k] = values[k].c_str();
    PGresult* r = PQexecPrepared(C, name, static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Fail(String(name) + ": " + PQerrorMessage(C));
    return r;
  }
  void RunOnly(const char* name, const std::vector<std::string>& values) { PQclear(Run(name, values)); }
  void Exec(const char* sql) {
    PGresult* r = PQexec(C, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail(String(sql) + ": " + PQerrorMessage(C));
    PQclear(r);
  }
  PGconn* C;
};

// Every value of the named columns of every row, as a reader of the rows
// takes them.
std::size_t ReadColumns(PGresult* r, std::initializer_list<const char*> names) {
  std::vector<int> cols;
  for (const char* n : names) {
    int found = -1;
    for (int c = 0; c < PQnfields(r) && found < 0; ++c)
      if (strcasecmp(PQfname(r, c), n) == 0) found = c;
    if (found < 0) Fail(String("no column ") + n);
    cols.push_back(found);
  }
  std::size_t bytes = 0;
  const int rows = PQntuples(r);
  for (int row = 0; row < rows; ++row)
    for (int c : cols) bytes += std::char_traits<char>::length(PQgetvalue(r, row, c));
  return bytes;
}

// --- the run's databases ---------------------------------------------------------

// The server of the run: started here (and stopped at the end) unless one
// is named.
struct TServer {
  String Host, User, Folder;
  bool Own = false;
  ~TServer() {
    if (!Own) return;
    const String stop = String(PG_SERVER_SCRIPT) + " stop " + Folder + " >/dev/null";
    if (std::system(stop.c_str()) != 0) {
      std::fprintf(stderr, "server bench: the server did not stop; its folder %s is kept\n", Folder.c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(Folder.c_str(), ignored);
  }
  String Connection() const {
    return "Provider=PostgreSQL;Data Source=" + Host + ";Initial Catalog=" + kDatabase + ";User ID=" + User +
           ";Password=";
  }
  PGconn* Connect(const char* db) const {
    const char* const keys[] = {"host", "user", "dbname", "connect_timeout", nullptr};
    const char* const values[] = {Host.c_str(), User.c_str(), db, "5", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) Fail("cannot reach the server " + Host + ": " + PQerrorMessage(c));
    return c;
  }
};

void Run(const String& command) {
  if (std::system(command.c_str()) != 0) Fail("failed: " + command);
}

// A year of orders, 2019, into the database of `conn`, in statements of
// many rows: 30,000 settled orders of 3 or 4 lines (100,000 lines).
void FillYear(TADOConnection* conn) {
  const TDateTime start = EncodeDateTime(2019, 1, 1, 0, 0, 0, 0);
  const int step = 365 * 86400 / kOrders;
  const int batch = 500;
  conn->BeginTrans();
  for (int first = 0; first < kOrders; first += batch) {
    String heads, lines;
    for (int i = first; i < std::min(first + batch, kOrders); ++i) {
      const TDateTime begin = IncSecond(start, static_cast<std::int64_t>(i) * step);
      const String id = SqlQuoted("KC" + FormatDateTime("yymmddhhnnss", begin));
      const String table = SqlQuoted(kTables[i % 5]);
      const String from = SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", begin));
      const String to = SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", IncSecond(begin, 1200)));
      const int count = i % 3 == 0 ? 4 : 3;
      double sum = 0;
      for (int k = 0; k < count; ++k) {
        const double price = 12 + (i * 7 + k * 3) % 40 * 0.5;
        sum += price;
        char row[400];
        std::snprintf(row, sizeof row,
                      "%s(0, %s, %s, %s, %d, 0, 1, '盖浇饭', '鱼香肉丝盖饭', 0, '0100%d', 1, 0, '份', %.2f, 0, 0, "
                      "%s, '即起', 0, 1, 1, 0, 0, 1, '', 'Admin', '超级用户', 7)",
                      lines.empty() ? "" : ", ", id.c_str(), table.c_str(), table.c_str(), k + 1, k, price,
                      from.c_str());
        lines += row;
      }
      char head[600];
      std::snprintf(head, sizeof head,
                    "%s(0, %s, %s, 0, '--------', '普通宾客', 0, 1, 'Admin', '李四', 'Admin', '超级用户', %s, %s, "
                    "%d, '%s', 0, %.2f, 1, %.2f, %.2f, %.2f, 0, %.2f, 1, 7)",
                    heads.empty() ? "" : ", ", id.c_str(), table.c_str(), from.c_str(), to.c_str(), 1 + i % 6,
                    kStates[i % 10], sum, sum, sum, sum, sum);
      heads += head;
    }
    conn->Execute("insert into OrderInfo (AreaID, OrderID, TableName6, SequenceID, MemberCode, MemberName, "
                  "IsMemberOrder, MemberDiscount, EMPID, EMPName, COEMPID, COEMPName, BeginDatetime, EndDatetime, "
                  "CustomHumans, OrderState, LowPrice, SumTotal, Discount, AR, PaidUpM, CusPayment, OddChange, "
                  "CashIncome, Tables, SysID) values " + heads);
    conn->Execute(InsertHead("OrderList", kLineColumns) + lines);
  }
  // The member the checkouts and top-ups book to, and the open orders the
  // dishes go to (the one settled among them).
  conn->Execute("insert into MemberInfo (MemberCode, MemberName, UserState, ValidDate, ConsumeSum, CurPaySum, "
                "StoreMoney, MemDiscount, MemTypeID, MemTypeName) values (" + SqlQuoted(kMember) +
                ", '王芳', '使用', '2099-12-31', 0, 0, 100, 1, '100', '金卡会员')");
  String open;
  for (int i = 0; i < 100; ++i) {
    char row[200];
    std::snprintf(row, sizeof row, "%s(0, 'KC2001011200%02d', %s, '2020-01-01 12:00:00', '消费', 7)",
                  open.empty() ? "" : ", ", i, SqlQuoted(kOpenTable).c_str());
    open += row;
  }
  conn->Execute("insert into OrderInfo (AreaID, OrderID, TableName6, BeginDatetime, OrderState, SysID) values " +
                open);
  conn->CommitTrans();
}

struct TRun {
  TServer Server;
  std::unique_ptr<TADOConnection> File, Db;
  std::unique_ptr<TBare> Bare;

  TRun() {
    const fs::path root = fs::temp_directory_path() / "quilla_server_bench";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path file = root / "ZTHVKCDB.dat";
    fs::copy_file(fs::path(CORE_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", file);

    Server.Host = Env("QUILLA_BENCH_PGHOST");
    if (Server.Host.empty()) {
      // The socket's path must stay short: a folder of its own below /tmp,
      // which the server's account can reach.
      Server.Folder = "/tmp/quilla-pgbench-" + std::to_string(getpid());
      Server.Own = true;
      Run(String(PG_SERVER_SCRIPT) + " start " + Server.Folder + " " + DB_BUILDER + " --demo --server @CONNECTION@ " +
          SCHEMA_SQL + " >/dev/null");
      Server.Host = Server.Folder;
      Server.User = "quillapg";
      if (getuid() != 0) Server.User = Env("USER").empty() ? String("postgres") : Env("USER");
      TBare admin(Server.Connect("postgres"));
      admin.Exec((String("CREATE DATABASE ") + kDatabase + " TEMPLATE quilla_stage").c_str());
    } else {
      Server.User = Env("QUILLA_BENCH_PGUSER");
      TBare admin(Server.Connect("postgres"));
      admin.Exec((String("DROP DATABASE IF EXISTS ") + kDatabase).c_str());
      admin.Exec((String("CREATE DATABASE ") + kDatabase).c_str());
      Run(String(DB_BUILDER) + " --demo --server '" + Server.Connection() + "' " + SCHEMA_SQL + " >/dev/null");
    }

    File = std::make_unique<TADOConnection>(nullptr);
    File->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + file.string() +
                              ";Mode=Share Deny Read|Share Deny Write");
    File->Open();
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetConnectionString(Server.Connection());
    Db->Open();
    FillYear(File.get());
    FillYear(Db.get());
    Db->ExecuteNative("ANALYZE");
    Bare = std::make_unique<TBare>(Server.Connect(kDatabase));
  }
};

TRun& TheRun() {
  static TRun run;
  return run;
}

// --- the workloads -----------------------------------------------------------------
// Each has the layer's side (on either engine) and the bare side.

// A dish added to an open order, as AddOrderLine does: the next SortID, the
// line inserted through the order's lines dataset in one transaction, the
// order's lines opened again. The dishes go to 100 orders in turn.
struct TDishAdded {
  std::unique_ptr<TADOQuery> Lines;
  int Serial = 0;
  TDishAdded(TADOConnection* c) : Lines(std::make_unique<TADOQuery>(nullptr)) { Lines->SetConnection(c); }
  static String OrderOf(int serial) {
    char id[20];
    std::snprintf(id, sizeof id, "KC2001011200%02d", serial % 100);
    return id;
  }
  void Ado() {
    TADOConnection* c = Lines->Connection();
    const String order = SqlQuoted(OrderOf(Serial++));
    const String table = SqlQuoted(kOpenTable);
    c->BeginTrans();
    int sortId = 1;
    {
      TADOQuery q(nullptr);
      q.SetConnection(c);
      q.SQL()->SetText(MaxSortIdText(order, table));
      q.Open();
      sortId = q.FieldByName("IDcount")->AsInteger() + 1;
    }
    if (!Lines->Active()) {
      Lines->SQL()->SetText(OrderLinesSelect() + " where  OrderID = " + order);
      Lines->Open();
    }
    auto f = [this](const char* name) { return Lines->FieldByName(name); };
    Lines->Insert();
    f("AreaID")->SetAsInteger(0);
    f("OrderID")->SetAsString(OrderOf(Serial - 1));
    f("TableName6")->SetAsString(kOpenTable);
    f("SubTableName6")->SetAsString(kOpenTable);
    f("SortID")->SetAsInteger(sortId);
    f("SequenceID")->SetAsInteger(0);
    f("TypeID")->SetAsInteger(1);
    f("TypeName")->SetAsString("盖浇饭");
    f("MenuName")->SetAsString("鱼香肉丝盖饭");
    f("IsSetMenu")->SetAsBoolean(false);
    f("MenuID")->SetAsString("01001");
    f("MenuNum")->SetAsFloat(1);
    f("ExitNum")->SetAsFloat(0);
    f("MenuUnit")->SetAsString("份");
    f("Price")->SetAsCurrency(Currency::FromRaw(175000));
    f("OtherPrice")->SetAsCurrency(Currency());
    f("OtherNum")->SetAsInteger(0);
    f("OrderTime")->SetAsString("2020-01-01 12:01:00");
    f("MenuState")->SetAsString("即起");
    f("MenuState2")->SetAsInteger(0);
    f("IsOrder")->SetAsBoolean(false);
    f("Discount")->SetAsFloat(1);
    f("HurryTick")->SetAsInteger(0);
    f("IsUp")->SetAsBoolean(false);
    f("PrintTick")->SetAsInteger(0);
    f("MenuMemo")->SetAsString("");
    f("EMPID")->SetAsString("Admin");
    f("EMPName")->SetAsString("超级用户");
    f("SysID")->SetAsInteger(7);
    Lines->Post();
    c->CommitTrans();
    Lines->Close();
    Lines->SQL()->SetText(TableLinesText(order, table));
    Lines->Open();
    Lines->Last();
  }
  static void PrepareBare(TBare& b) {
    b.Prepare("dish_max", ServerText(MaxSortIdText("?", "?")));
    b.Prepare("dish_insert", ServerText(InsertText("OrderList", kLineColumns)));
    b.Prepare("dish_lines", ServerText(TableLinesText("?", "?")));
  }
  void Bare(TBare& b) {
    const std::string order = OrderOf(Serial++).c_str();
    b.Exec("BEGIN");
    PGresult* r = b.Run("dish_max", {order, kOpenTable});
    const int sortId = std::atoi(PQgetvalue(r, 0, 0)) + 1;
    PQclear(r);
    b.RunOnly("dish_insert", {"0", order, kOpenTable, kOpenTable, std::to_string(sortId), "0", "1", "盖浇饭",
                              "鱼香肉丝盖饭", "0", "01001", "1", "0", "份", "17.5000", "0.0000", "0",
                              "2020-01-01 12:01:00", "即起", "0", "0", "1", "0", "0", "0", "", "Admin", "超级用户",
                              "7"});
    b.Exec("COMMIT");
    r = b.Run("dish_lines", {kOpenTable, order});
    benchmark::DoNotOptimize(ReadColumns(r, {"menuid", "menuname", "menunum", "price", "artotal", "sortid"}));
    PQclear(r);
  }
};

// The values a checkout writes; the two sets alternate, so that every
// column changes at every checkout.
struct TCheckoutValues {
  String State, Time, Card;
  Currency Sum, Paid, Cash;
  explicit TCheckoutValues(int serial)
      : State(serial % 2 ? "结账" : "挂账"),
        Time(serial % 2 ? "2020-01-01 12:30:00" : "2020-01-01 12:31:00"),
        Card(serial % 2 ? "6222000011112222" : "6222000011113333"),
        Sum(Currency::FromRaw(555000 + serial % 2 * 10000)),
        Paid(Currency::FromRaw(555000 + serial % 2 * 10000)),
        Cash(Currency::FromRaw(600000 + serial % 2 * 10000)) {}
};

// A checkout, as WriteCheckout does: the open head written and the member's
// points booked, in one transaction. The head stays open from one checkout
// to the next (the dialog opens it before).
struct TCheckout {
  std::unique_ptr<TADOQuery> Head;
  int Serial = 0;
  TCheckout(TADOConnection* c) : Head(std::make_unique<TADOQuery>(nullptr)) {
    Head->SetConnection(c);
    Head->SQL()->SetText(" select * from OrderInfo  where  TableName6 = :TableName6 and OrderID =:OrderID");
    Head->Parameters()->SetParamValues("TableName6", Variant(String(kOpenTable)));
    Head->Parameters()->SetParamValues("OrderID", Variant(String(kCheckoutOrder)));
    Head->Open();
  }
  void Ado() {
    const TCheckoutValues v(Serial++);
    TADOConnection* c = Head->Connection();
    c->BeginTrans();
    auto f = [this](const char* name) { return Head->FieldByName(name); };
    Head->Edit();
    f("OrderState")->SetAsString(v.State);
    f("SumTotal")->SetAsCurrency(v.Sum);
    f("COEMPID")->SetAsString(Serial % 2 ? "Admin" : "W01");
    f("COEMPName")->SetAsString(Serial % 2 ? "超级用户" : "服务员一");
    f("MemberCode")->SetAsString(kMember);
    f("MemberName")->SetAsString(Serial % 2 ? "王芳" : "王芳 ");
    f("IsMemberOrder")->SetAsBoolean(Serial % 2);
    f("MemberDiscount")->SetAsCurrency(Currency::FromRaw(9000 + Serial % 2 * 500));
    f("IsDiscount")->SetAsBoolean(Serial % 2);
    f("Discount")->SetAsFloat(Serial % 2 ? 0.9 : 0.95);
    f("IsPreferential")->SetAsBoolean(Serial % 2);
    f("PreferentialPrice")->SetAsCurrency(Currency::FromRaw(Serial % 2 * 10000));
    f("TotalPreferential")->SetAsCurrency(Currency::FromRaw(Serial % 2 * 10000));
    f("AR")->SetAsCurrency(v.Sum);
    f("PaidUpM")->SetAsCurrency(v.Paid);
    f("CusPayment")->SetAsCurrency(v.Cash);
    f("OddChange")->SetAsCurrency(v.Cash - v.Paid);
    f("IsUnionCheckout")->SetAsBoolean(Serial % 2);
    f("CashIncome")->SetAsCurrency(v.Paid);
    f("TokenIncome")->SetAsCurrency(Currency::FromRaw(Serial % 2 * 10000));
    f("CreditCardIncome")->SetAsCurrency(Currency::FromRaw(Serial % 2 * 20000));
    f("CreditCardID")->SetAsString(v.Card);
    f("MemberCardInCome")->SetAsCurrency(Currency::FromRaw(Serial % 2 * 30000));
    f("EndDatetime")->SetAsString(v.Time);
    f("PrintOrder")->SetAsString(v.Time);
    f("StartupDiscount")->SetAsBoolean(Serial % 2);
    f("AllDiscount")->SetAsCurrency(Currency::FromRaw(10000 - Serial % 2 * 500));
    Head->Post();
    // The member's points (AddMemberPoints).
    {
      TADOQuery q(nullptr);
      q.SetConnection(c);
      q.SQL()->SetText(MemberUsableText(SqlQuoted(kMember)));
      q.Open();
      if (q.RecordCount() != 1) Fail("the member is not usable");
    }
    TADOQuery m(nullptr);
    m.SetConnection(c);
    m.SQL()->SetText(MemberText(SqlQuoted(kMember)));
    m.Open();
    m.Edit();
    m.FieldByName("CurPaySum")->SetAsInteger(m.FieldByName("CurPaySum")->AsInteger() + 55);
    m.FieldByName("ConsumeSum")->SetAsCurrency(m.FieldByName("ConsumeSum")->AsCurrency() + v.Paid);
    m.Post();
    c->CommitTrans();
  }
  static void PrepareBare(TBare& b) {
    b.Prepare("checkout_head", ServerText(UpdateText("OrderInfo", kHeadColumns,
                                                     "AreaID = ? and OrderID = ? and TableName6 = ?")));
    b.Prepare("checkout_usable", ServerText(MemberUsableText("?")));
    b.Prepare("checkout_member", ServerText(MemberText("?")));
    b.Prepare("checkout_points",
              ServerText(UpdateText("MemberInfo", {"CurPaySum", "ConsumeSum"}, "AutoID = ?")));
  }
  void Bare(TBare& b) {
    const TCheckoutValues v(Serial++);
    const bool odd = Serial % 2;
    auto money = [](const Currency& c) { return std::string(FormatCurr("0.0000", c).c_str()); };
    b.Exec("BEGIN");
    b.RunOnly("checkout_head",
              {v.State, money(v.Sum), odd ? "Admin" : "W01", odd ? "超级用户" : "服务员一", kMember,
               odd ? "王芳" : "王芳 ", odd ? "1" : "0", odd ? "0.9500" : "0.9000", odd ? "1" : "0",
               odd ? "0.9" : "0.95", odd ? "1" : "0", odd ? "1.0000" : "0.0000", odd ? "1.0000" : "0.0000",
               money(v.Sum), money(v.Paid), money(v.Cash), money(v.Cash - v.Paid), odd ? "1" : "0", money(v.Paid),
               odd ? "1.0000" : "0.0000", odd ? "2.0000" : "0.0000", v.Card, odd ? "3.0000" : "0.0000", v.Time,
               v.Time, odd ? "1" : "0", odd ? "0.9500" : "1.0000", "0", kCheckoutOrder, kOpenTable});
    PGresult* r = b.Run("checkout_usable", {kMember});
    if (PQntuples(r) != 1) Fail("the member is not usable");
    PQclear(r);
    r = b.Run("checkout_member", {kMember});
    const int points = std::atoi(PQgetvalue(r, 0, PQfnumber(r, "curpaysum"))) + 55;
    const double consumed = std::atof(PQgetvalue(r, 0, PQfnumber(r, "consumesum")));
    const std::string id = PQgetvalue(r, 0, PQfnumber(r, "autoid"));
    PQclear(r);
    b.RunOnly("checkout_points", {std::to_string(points), money(Currency(consumed) + v.Paid), id});
    b.Exec("COMMIT");
  }
};

// A member's top-up, as BookCardExchange does: the stored value changed by
// the server in one statement with its limits, the balance read back, and
// the member record, in one transaction.
String TopUpBookText(const String& change, const String& member, const String& least, const String& most) {
  return "update MemberInfo set StoreMoney = StoreMoney + " + change + " where MemberCode = " + member + " and " +
         TDinDB::MemberInUseWhere() + " and StoreMoney >= " + least + " and StoreMoney <= " + most;
}
String TopUpBalanceText(const String& member) {
  return "select StoreMoney from MemberInfo where  MemberCode = " + member + " and " + TDinDB::MemberInUseWhere();
}
const Currency kTopUpAmount = Currency::FromRaw(500000);
const Currency kTopUpMost = Currency(100000000);

struct TTopUp {
  TADOConnection* C;
  explicit TTopUp(TADOConnection* c) : C(c) {}
  void Ado() {
    C->BeginTrans();
    auto book = std::make_unique<TADOQuery>(nullptr);
    book->SetConnection(C);
    book->SQL()->SetText(TopUpBookText(":Change", ":MemberCode", ":Least", ":Most"));
    book->Parameters()->SetParamValues("Change", Variant(kTopUpAmount));
    book->Parameters()->SetParamValues("MemberCode", Variant(String(kMember)));
    book->Parameters()->SetParamValues("Least", Variant(-kTopUpAmount - Currency::FromRaw(1)));
    book->Parameters()->SetParamValues("Most", Variant(kTopUpMost - kTopUpAmount + Currency::FromRaw(1)));
    if (book->ExecSQL() != 1) Fail("no member to top up");
    auto member = std::make_unique<TADOQuery>(nullptr);
    member->SetConnection(C);
    member->SQL()->SetText(TopUpBalanceText(SqlQuoted(kMember)));
    member->Open();
    if (member->IsEmpty()) Fail("no member to top up");
    benchmark::DoNotOptimize(member->FieldByName("StoreMoney")->AsCurrency());
    member->Close();
    // The member record (TSysSetDM::InsertMemberRec).
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(C);
    q->SQL()->SetText(" Select * from MemberRec where AutoID = 0");
    q->Open();
    auto f = [&q](const char* name) { return q->FieldByName(name); };
    q->Insert();
    f("MemberCode")->SetAsString(kMember);
    f("MemberName")->SetAsString("王芳");
    f("ExchangeDateTime")->SetAsString("2020-01-01 12:00:00");
    f("ChalkItUpDateTime")->SetAsString("2020-01-01 12:00:00");
    f("IsChalkItUp")->SetAsString("未记");
    f("ExchangeType")->SetAsString("充值");
    f("ExchangeMoney")->SetAsCurrency(kTopUpAmount);
    f("OrderID")->SetAsString("CZ20010112000001");
    f("COEMPID")->SetAsString("Admin");
    f("COEMPName")->SetAsString("超级用户");
    f("SysID")->SetAsInteger(7);
    q->Post();
    q->Close();
    C->CommitTrans();
  }
  static void PrepareBare(TBare& b) {
    b.Prepare("topup_book", ServerText(TopUpBookText("?", "?", "?", "?")));
    b.Prepare("topup_balance", ServerText(TopUpBalanceText("?")));
    b.Prepare("topup_rec", ServerText(InsertText("MemberRec", kRecColumns)));
  }
  void Bare(TBare& b) {
    b.Exec("BEGIN");
    PGresult* booked = b.Run("topup_book", {"50.0000", kMember, "-50.0001", "99999950.0001"});
    if (std::string(PQcmdTuples(booked)) != "1") Fail("no member to top up");
    PQclear(booked);
    PGresult* r = b.Run("topup_balance", {kMember});
    if (PQntuples(r) != 1) Fail("no member to top up");
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
    b.RunOnly("topup_rec", {kMember, "王芳", "2020-01-01 12:00:00", "2020-01-01 12:00:00", "未记", "充值", "50.0000",
                            "CZ20010112000001", "Admin", "超级用户", "7"});
    b.Exec("COMMIT");
  }
};

// The columns a reader of an order list takes from every row.
#define ORDER_LIST_COLUMNS "OrderID", "TableName6", "BeginDatetime", "SumTotal", "NetPayment", "TakenPaidUpM"

// A list of orders opened and read through, every row's listed columns.
std::size_t ReadOrders(TADOConnection* c, const String& sql) {
  TADOQuery q(nullptr);
  q.SetConnection(c);
  q.SQL()->SetText(sql);
  q.Open();
  std::vector<TField*> fields;
  for (const char* name : {ORDER_LIST_COLUMNS}) fields.push_back(q.FieldByName(name));
  std::size_t bytes = 0;
  for (q.First(); !q.Eof(); q.Next())
    for (TField* f : fields) bytes += f->AsString().size();
  q.Close();
  return bytes;
}

// The month report (the month page of the day and month report): June's orders.
struct TMonthReport {
  TADOConnection* C;
  explicit TMonthReport(TADOConnection* c) : C(c) {}
  void Ado() { benchmark::DoNotOptimize(ReadOrders(C, MonthText(SqlQuoted("2019-06-%")))); }
  static void PrepareBare(TBare& b) { b.Prepare("month", ServerText(MonthText("?"))); }
  void Bare(TBare& b) {
    PGresult* r = b.Run("month", {"2019-06-%"});
    benchmark::DoNotOptimize(ReadColumns(r, {"orderid", "tablename6", "begindatetime", "sumtotal", "netpayment",
                                             "takenpaidupm"}));
    PQclear(r);
  }
};

// A year's order list (the order search, by closing time): every order of 2019.
struct TYearList {
  TADOConnection* C;
  explicit TYearList(TADOConnection* c) : C(c) {}
  void Ado() {
    benchmark::DoNotOptimize(ReadOrders(C, YearText(SqlQuoted("2019-01-01 00:00:00"), SqlQuoted("2019-12-31 23:59:59"))));
  }
  static void PrepareBare(TBare& b) { b.Prepare("year", ServerText(YearText("?", "?"))); }
  void Bare(TBare& b) {
    PGresult* r = b.Run("year", {"2019-01-01 00:00:00", "2019-12-31 23:59:59"});
    benchmark::DoNotOptimize(ReadColumns(r, {"orderid", "tablename6", "begindatetime", "sumtotal", "netpayment",
                                             "takenpaidupm"}));
    PQclear(r);
  }
};

// --- the programs ------------------------------------------------------------------

template <class W>
void PrepareOnce(TBare& b) {
  static bool done = false;
  if (done) return;
  done = true;
  W::PrepareBare(b);
}

template <class W>
void OnFile(benchmark::State& state) {
  W work(TheRun().File.get());
  for (auto _ : state) work.Ado();
}

template <class W>
void OnServer(benchmark::State& state) {
  W work(TheRun().Db.get());
  for (auto _ : state) work.Ado();
}

template <class W>
void Bare(benchmark::State& state) {
  TRun& run = TheRun();
  PrepareOnce<W>(*run.Bare);
  W work(run.Db.get());
  for (auto _ : state) work.Bare(*run.Bare);
}

template <class F>
double Seconds(F work) {
  auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The layer on the server and the bare side timed in turns, `batch` of the
// work a turn, best of `rounds` turns each: the ratio of the two.
template <class W>
void Floor(benchmark::State& state, int rounds, int batch) {
  TRun& run = TheRun();
  PrepareOnce<W>(*run.Bare);
  W layer(run.Db.get()), bare(run.Db.get());
  double bestLayer = 1e300, bestBare = 1e300;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      bestLayer = std::min(bestLayer, Seconds([&] {
                             for (int k = 0; k < batch; ++k) layer.Ado();
                           }));
      bestBare = std::min(bestBare, Seconds([&] {
                            for (int k = 0; k < batch; ++k) bare.Bare(*run.Bare);
                          }));
    }
  }
  state.counters["server_ms"] = bestLayer * 1e3 / batch;
  state.counters["bare_ms"] = bestBare * 1e3 / batch;
  state.counters["ratio"] = bestLayer / bestBare;
}

// The four programs of a workload: on the file, on the server, bare, and
// the floor's ratio.
template <class W>
bool Register(const char* title, benchmark::TimeUnit unit, int rounds, int batch) {
  const std::string name = std::string("BM_") + title;
  benchmark::RegisterBenchmark((name + "_File").c_str(), OnFile<W>)->Unit(unit);
  benchmark::RegisterBenchmark((name + "_Server").c_str(), OnServer<W>)->Unit(unit);
  benchmark::RegisterBenchmark((name + "_BareLibpq").c_str(), Bare<W>)->Unit(unit);
  benchmark::RegisterBenchmark((name + "_Floor").c_str(),
                               [rounds, batch](benchmark::State& state) { Floor<W>(state, rounds, batch); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}

[[maybe_unused]] const bool kRegistered =
    Register<TDishAdded>("DishAdded", benchmark::kMicrosecond, 30, 20) &&
    Register<TCheckout>("Checkout", benchmark::kMicrosecond, 30, 20) &&
    Register<TTopUp>("TopUp", benchmark::kMicrosecond, 30, 20) &&
    Register<TMonthReport>("MonthReport", benchmark::kMillisecond, 20, 1) &&
    Register<TYearList>("YearList", benchmark::kMillisecond, 10, 1);

}  // namespace
