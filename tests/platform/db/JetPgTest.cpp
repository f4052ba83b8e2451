// The Jet SQL on the PostgreSQL server (platform/db/JetPg.h): the
// translation of texts, the schema built from apps/DbBuilder/Schema.sql,
// the Jet functions giving what the SQLite engine's give, and every SQL
// text the program sends (tests/fixtures/db/program-sql.txt) taken by the
// server. The server tests need QUILLA_TEST_PGHOST (the socket folder of
// a running server) and QUILLA_TEST_PGUSER, and are skipped without them.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "db/DbText.h"
#include "db/JetPg.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"

namespace {

// Reads in binary so the bytes arrive unchanged, which the UTF-8 Chinese text needs. A file that
// cannot be opened gives an empty string and no error, so callers must notice missing content
// themselves.
String ReadFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const String SchemaPath = String(QUILLA_TEST_DATA) + "/../../apps/DbBuilder/Schema.sql";

// An empty variable counts as unset, so a caller only has to test for null.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// One result: rows of columns of texts, NULL as nullopt-like marker.
struct Result {
  // Holds until a statement fails. A failed statement may leave Rows empty, so check this before
  // reading Rows[0][0].
  bool Ok = true;
  String Error;
  // The flag is what tells NULL from an empty text, since the text of a NULL is empty on the
  // server side too.
  std::vector<std::vector<std::pair<bool, String>>> Rows;  // (isNull, text)
};

// Owns one scratch database and the connection to it. Start makes both, Exec runs statements on
// them, and the destructor removes them, so an object that goes away leaves no database behind.
class Server {
 public:
  // Makes a database of its own, with the schema and the functions.
  bool Start(const String& name, String& why) {
    const char* host = Env("QUILLA_TEST_PGHOST");
    const char* user = Env("QUILLA_TEST_PGUSER");
    if (!host || !user) {
      why = "QUILLA_TEST_PGHOST/QUILLA_TEST_PGUSER not set: no test server";
      return false;
    }
    Host = host;
    User = user;
    // The process id keeps two runs at the same time apart, for example quilla_jetpg_4711. The
    // name goes unquoted into SQL, where it is folded to lower case, but unfolded into the
    // connection string, so it must be given in lower case.
    Db = name + "_" + std::to_string(::getpid());
    // CREATE and DROP DATABASE need a session in some other database, so a short connection to the
    // standard postgres database does that work.
    PGconn* admin = Connect("postgres");
    if (PQstatus(admin) != CONNECTION_OK) {
      why = String("no server at ") + host + ": " + PQerrorMessage(admin);
      PQfinish(admin);
      return false;
    }
    // A run that was killed may have left a database under the same process id, and CREATE
    // DATABASE would fail on it.
    Exec(admin, "DROP DATABASE IF EXISTS " + Db);
    // Texts compare and sort by code point, with every script's case
    // changed (the database the builder makes on a server is made alike).
    Result r = Exec(admin, "CREATE DATABASE " + Db +
                               " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'");
    // Closed before the result is looked at, so the failing and the succeeding path both release
    // it. The error text is already copied into r.
    PQfinish(admin);
    if (!r.Ok) {
      why = r.Error;
      return false;
    }
    Conn = Connect(Db);
    // Keeps notices, which libpq prints to stderr by default, out of the test output.
    Exec(Conn, "SET client_min_messages = warning");
    return PQstatus(Conn) == CONNECTION_OK;
  }
  // The order matters: PostgreSQL refuses to drop a database while a session is connected to it,
  // so Conn is finished first. Db stays empty when the environment was not set, and then no server
  // is contacted.
  ~Server() {
    if (Conn) PQfinish(Conn);
    if (!Db.empty()) {
      PGconn* admin = Connect("postgres");
      Exec(admin, "DROP DATABASE IF EXISTS " + Db);
      PQfinish(admin);
    }
  }
  // PQconnectdb hands back an object even when connecting fails, so the caller checks PQstatus and
  // must call PQfinish in either case. The timeout keeps a dead server from hanging the suite.
  PGconn* Connect(const String& db) {
    String info = "host='" + Host + "' user='" + User + "' dbname='" + db + "' connect_timeout=5";
    return PQconnectdb(info.c_str());
  }
  // PQexec takes several statements in one text, which is how the whole schema is sent in one
  // call. Outside an explicit transaction they run as one, so a failure undoes them all, and only
  // the last statement's result comes back.
  static Result Exec(PGconn* c, const String& sql) {
    Result out;
    PGresult* r = PQexec(c, sql.c_str());
    ExecStatusType st = PQresultStatus(r);
    // Anything other than these two states counts as failure, including an empty query. The
    // message is taken from the result, so it must be read before PQclear.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      out.Ok = false;
      out.Error = PQresultErrorMessage(r);
    } else if (st == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r); ++i) {
        out.Rows.emplace_back();
        for (int j = 0; j < PQnfields(r); ++j)
          out.Rows.back().emplace_back(PQgetisnull(r, i, j) != 0, PQgetvalue(r, i, j));
      }
    }
    // The cells were copied into strings above, so nothing in out points into the freed result.
    PQclear(r);
    return out;
  }
  Result Exec(const String& sql) { return Exec(Conn, sql); }
  String Host, User, Db;
  PGconn* Conn = nullptr;
};

// Gives the file engine's answer in the same shape as Server::Exec, so the two can be compared
// cell by cell. The engine reports errors by exception, and they are turned into Ok and Error
// here.
Result SqliteExec(TSqliteDatabase& db, const String& sql) {
  Result out;
  try {
    auto st = db.Prepare(sql);
    while (st->Step()) {
      out.Rows.emplace_back();
      // Column types 5 and 2 are SQLite's codes for NULL and floating point. Floats go through
      // FloatText so that their text is the program's own form and not SQLite's.
      for (int j = 0; j < st->ColumnCount(); ++j)
        out.Rows.back().emplace_back(st->ColumnType(j) == 5, st->ColumnType(j) == 2
                                                                  ? dbtext::FloatText(st->ColumnDouble(j))
                                                                  : st->ColumnText(j));
    }
  } catch (const Exception& e) {
    out.Ok = false;
    out.Error = e.Message;
  }
  return out;
}

// Two values the same: texts alike, numbers equal to the ten-thousandth.
bool SameValue(const std::pair<bool, String>& a, const std::pair<bool, String>& b) {
  // NULL matches only NULL. A NULL on one side and an empty text on the other is a difference.
  if (a.first || b.first) return a.first == b.first;
  if (a.second == b.second) return true;
  // The server's truth values are the file's 1 and 0.
  if ((a.second == "1" && b.second == "t") || (a.second == "0" && b.second == "f")) return true;
  // Needed because the engines write the same number differently: 12.35 from the file and 12.3500
  // from a numeric(19,4) column both scale to 123500. Both sides must parse as numbers, otherwise
  // differing texts stay different.
  double x, y;
  if (dbtext::ParseNumber(a.second, x) && dbtext::ParseNumber(b.second, y))
    return std::llround(x * 10000) == std::llround(y * 10000) || x == y;
  return false;
}

// Writes rows as [a|b][c], with NULL spelled out, and the tests compare this form with literals. A
// failed statement shows its error, so the mismatch explains itself.
String Show(const Result& r) {
  if (!r.Ok) return "error: " + r.Error;
  String s;
  for (auto& row : r.Rows) {
    s += "[";
    for (std::size_t j = 0; j < row.size(); ++j) s += (j ? "|" : "") + (row[j].first ? String("NULL") : row[j].second);
    s += "]";
  }
  return s;
}

}  // namespace

// --- The translation alone --------------------------------------------------

TEST(JetPgTranslation, DoesWhatTheFileTranslationDoes) {
  // The star after DELETE is Jet syntax that PostgreSQL does not accept. The next case adds the
  // FROM that Jet lets a statement leave out.
  EXPECT_EQ(JetToPostgres("delete * from OrderInfo"), "delete from OrderInfo");
  EXPECT_EQ(JetToPostgres("DELETE OrderList WHERE OrderID='1'"), "DELETE FROM OrderList WHERE OrderID='1'");
  EXPECT_EQ(JetToPostgres("select * from Menu where IsUse=true and IsWithout=False"),
            "select * from Menu where IsUse=1 and IsWithout=0");
  // TOP moves to the end as LIMIT. NULLS FIRST is added because PostgreSQL puts NULL last in
  // ascending order, which would change which five rows are returned.
  EXPECT_EQ(JetToPostgres("select top 5 MenuID from Menu order by MenuID"),
            "select MenuID from Menu order by MenuID NULLS FIRST LIMIT 5");
  EXPECT_EQ(JetToPostgres("select * from T where d >= #2024-03-05#"), "select * from T where d >= '2024-03-05'");
  EXPECT_EQ(JetToPostgres("select a & \"x\" from T"), "select a || 'x' AS \"a || 'x'\" from T");
}

TEST(JetPgTranslation, AliasesKeepTheirCaseAndAreFollowed) {
  // PostgreSQL folds unquoted names to lower case, so without the quotes the result column would
  // come back as sumtotal.
  EXPECT_EQ(JetToPostgres("select Sum(SumTotal) as SumTotal from OrderInfo"),
            "select Sum(SumTotal) as \"SumTotal\" from OrderInfo");
  EXPECT_EQ(JetToPostgres("select count(*) AS 数量 from Menu"), "select count(*) AS \"数量\" from Menu");
  // Once the alias is quoted, ORDER BY must quote it too, since a bare Total would fold to total
  // and not find it. Descending order gets NULLS LAST, the mirror of the ascending case.
  EXPECT_EQ(JetToPostgres("select MenuID, sum(Price) as Total from OrderList group by MenuID order by Total desc"),
            "select MenuID, sum(Price) as \"Total\" from OrderList group by MenuID order by \"Total\" desc NULLS LAST");
  // A table's alias is not a column's: it stays folded.
  EXPECT_EQ(JetToPostgres("select a.MenuID from Menu as a"), "select a.MenuID from Menu as a");
  // The AS inside CAST introduces a type, not an alias, and must stay unquoted.
  EXPECT_EQ(JetToPostgres("select cast(x as integer) as n from T"), "select cast(x as integer) as \"n\" from T");
  // A select around the one that names it.
  EXPECT_EQ(JetToPostgres("select t.Total from (select sum(x) as Total from T) t"),
            "select t.\"Total\" from (select sum(x) as \"Total\" from T) t");
  // An item that is neither a column nor named is named by its own text, as the file names it.
  EXPECT_EQ(JetToPostgres("select distinct Sum(CustomHumans), MenuID, b.*, (a+1) * 2, count(*) N from T b"),
            "select distinct Sum(CustomHumans) AS \"Sum(CustomHumans)\", MenuID, b.*, (a+1) * 2 AS \"(a+1) * 2\", "
            "count(*) N from T b");
  // The select list of a subquery gets names by the same rule, even where nothing reads them.
  EXPECT_EQ(JetToPostgres("select x from T where y in (select max(y) from U)"),
            "select x from T where y in (select max(y) AS \"max(y)\" from U)");
}

TEST(JetPgTranslation, FunctionsGetTheServersNames) {
  // PostgreSQL has its own left and right, which accept negative counts, hence the separate names.
  // The generated column name shows the new function name here, while Now() and the others in the
  // next case keep the Jet spelling in theirs.
  EXPECT_EQ(JetToPostgres("select Left(MenuID,2), Right(MenuID,3) from Menu"),
            "select JetLeft(MenuID,2) AS \"JetLeft(MenuID,2)\", JetRight(MenuID,3) AS \"JetRight(MenuID,3)\" from Menu");
  EXPECT_EQ(JetToPostgres("select Now(), Date(), Time(), Int(x), Format(x,'0.00'), Upper(a), Lower(b) from T"),
            "select jet_now() AS \"Now()\", jet_date() AS \"Date()\", jet_time() AS \"Time()\", jet_int(x) AS \"Int(x)\", "
            "jet_format(x,'0.00') AS \"Format(x,'0.00')\", UCase(a) AS \"Upper(a)\", LCase(b) AS \"Lower(b)\" from T");
  EXPECT_EQ(JetToPostgres("select a Mod 3 from T"), "select a % 3 AS \"a Mod 3\" from T");
}

TEST(JetPgTranslation, LeavesParametersAndQuotedTextsAlone) {
  // The quoted text holds a function name, an AS and a true, each of which would be rewritten
  // outside quotes.
  EXPECT_EQ(JetToPostgres("select * from T where a=:OrderID and b=? and c='Left( as X true'"),
            "select * from T where a=:OrderID and b=? and c='Left( as X true'");
  // Brackets become quotes where the name has a space in it. Plain Menu loses them and folds like
  // an unquoted name, so it still finds the table, while an alias is quoted regardless.
  EXPECT_EQ(JetToPostgres("select [Menu Name] as [金额] from [Menu]"), "select \"Menu Name\" as \"金额\" from Menu");
}

TEST(JetPgTranslation, TablesGetTheirCommentsTypesAndChecks) {
  String ddl = JetDdlToPostgres(
      "CREATE TABLE Menu (MenuID TEXT(20) COLLATE NOCASE PRIMARY KEY, Price1 CURRENCY, IsUse BOOLEAN, PieceNO BYTE,"
      " AutoID COUNTER, Memo LONGTEXT, RecDatetime DATETIME)");
  // citext compares without regard to case, standing in for COLLATE NOCASE. It takes no length, so
  // the width is kept by a CHECK that counts characters.
  EXPECT_NE(ddl.find("MenuID citext CHECK (char_length(MenuID) <= 20) PRIMARY KEY"), String::npos) << ddl;
  EXPECT_NE(ddl.find("Price1 numeric(19,4)"), String::npos) << ddl;
  // smallint reaches from -32768 to 32767, so the CHECK is what narrows it to the range of a BYTE.
  EXPECT_NE(ddl.find("PieceNO smallint CHECK (PieceNO BETWEEN 0 AND 255)"), String::npos) << ddl;
  // BY DEFAULT lets an insert supply its own number, where ALWAYS would refuse it.
  EXPECT_NE(ddl.find("AutoID integer GENERATED BY DEFAULT AS IDENTITY"), String::npos) << ddl;
  // The comment keeps the column's Jet name and type, which the server itself would lose by
  // folding the name and changing the type.
  EXPECT_NE(ddl.find("COMMENT ON COLUMN Menu.MenuID IS 'MenuID TEXT(20)'"), String::npos) << ddl;
  EXPECT_NE(ddl.find("COMMENT ON COLUMN Menu.Memo IS 'Memo LONGTEXT'"), String::npos) << ddl;
  // Menu declares a primary key and gets no extra column, while Log below declares none and gets
  // an identity column.
  EXPECT_EQ(ddl.find("quilla_rowid"), String::npos) << ddl;
  EXPECT_NE(JetDdlToPostgres("CREATE TABLE Log (A TEXT(5), B LONG)").find("quilla_rowid bigint GENERATED ALWAYS AS IDENTITY"),
            String::npos);
}

// --- On the server ------------------------------------------------------------

class JetPgServer : public ::testing::Test {
 protected:
  // Runs once for the suite, because making a database and its schema is slow. Failures are only
  // noted here and reported by SetUp, so a missing server leads to skipped tests and a broken
  // setup to failed ones.
  static void SetUpTestSuite() {
    Srv = std::make_unique<Server>();
    if (!Srv->Start("quilla_jetpg", Why)) {
      // Destroys the half-started server, which closes what it opened. The empty pointer is what
      // SetUp takes as the sign to skip.
      Srv.reset();
      return;
    }
    Result f = Srv->Exec(PgJetFunctionsSql());
    if (!f.Ok) SetupError = "functions: " + f.Error;
    Result s = Srv->Exec(JetDdlToPostgres(ReadFile(SchemaPath)));
    if (!s.Ok) SetupError += "schema: " + s.Error;
  }
  // Drops the database while the test program is still running normally, not during the
  // destruction of statics.
  static void TearDownTestSuite() { Srv.reset(); }
  void SetUp() override {
    if (!Srv) GTEST_SKIP() << Why;
    ASSERT_EQ(SetupError, "");
  }
  // Takes Jet text, as the program would write it. Statements already in PostgreSQL's dialect go
  // through Srv->Exec directly.
  static Result Pg(const String& jet) { return Srv->Exec(JetToPostgres(jet)); }

  // One database and one connection serve all tests, so a test that inserts rows wraps them in
  // BEGIN and ROLLBACK to leave the tables empty for the next.
  static std::unique_ptr<Server> Srv;
  static String Why, SetupError;
};
std::unique_ptr<Server> JetPgServer::Srv;
String JetPgServer::Why;
String JetPgServer::SetupError;

TEST_F(JetPgServer, BuildsTheWholeSchema) {
  String schema = ReadFile(SchemaPath);
  std::regex table(R"(CREATE TABLE (\w+))");
  int tables = 0;
  for (std::sregex_iterator it(schema.begin(), schema.end(), table), end; it != end; ++it) {
    ++tables;
    String name = dbtext::Lower((*it)[1].str());
    // Counts the columns lacking a comment, where zero is right. Positive attnum leaves out the
    // system columns, and quilla_rowid is excluded because it has no Jet declaration.
    Result r = Srv->Exec("SELECT count(*) FROM pg_attribute a WHERE a.attrelid = '" + name +
                         "'::regclass AND a.attnum > 0 AND col_description(a.attrelid, a.attnum) IS NULL"
                         " AND a.attname <> 'quilla_rowid'");
    // Must stop here on failure, for a table missing on the server makes the regclass cast fail
    // and Rows[0] would not exist.
    ASSERT_TRUE(r.Ok) << name << ": " << r.Error;
    EXPECT_EQ(r.Rows[0][0].second, "0") << name << " has columns without their Jet comment";
  }
  // Without this an unreadable or empty schema file would pass, as the loop would simply run zero
  // times.
  EXPECT_GT(tables, 60);
  Result n = Srv->Exec("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'");
  // Equal counts show that the translation neither lost a table nor added one.
  EXPECT_EQ(n.Rows[0][0].second, std::to_string(tables));
  Result note = Srv->Exec("SELECT col_description('menu'::regclass, (SELECT attnum FROM pg_attribute WHERE attrelid = "
                          "'menu'::regclass AND attname = 'menuid'))");
  EXPECT_EQ(note.Rows[0][0].second, "MenuID TEXT(20)");
  Result held = Srv->Exec("SELECT indexdef FROM pg_indexes WHERE indexname = 'orderinfoheld'");
  // Stops the test before Rows[0] is read if the index is absent.
  ASSERT_EQ(held.Rows.size(), 1u);
  EXPECT_NE(held.Rows[0][0].second.find("挂单"), String::npos) << held.Rows[0][0].second;
  Result view = Srv->Exec("SELECT col_description('vmenufindlist'::regclass, 1), "
                          "(SELECT col_description('vmenufindlist'::regclass, attnum) FROM pg_attribute "
                          "WHERE attrelid = 'vmenufindlist'::regclass AND attname = 'miswithout')");
  EXPECT_EQ(Show(view), "[MenuID TEXT(20)|MIsWithout BOOLEAN]");
  EXPECT_TRUE(Pg("select MIsWithout, MenuID from VMenuFindList").Ok);
  EXPECT_TRUE(Pg("select * from ViUserSysPowerInfo where EMPID='x'").Ok);
}

TEST_F(JetPgServer, EnforcesWidthsRangesCaseAndAutonumbersAsTheFile) {
  // After an error PostgreSQL refuses every further statement until the transaction ends. That is
  // why each insert expected to fail comes last in its own BEGIN and ROLLBACK below.
  Srv->Exec("BEGIN");
  // Widths count characters, Chinese ones too.
  EXPECT_TRUE(Pg("insert into PaymentType (PaymentTypeID, PaymentTypeName, IsDelete) values ('现金现金现金', 'a', false)").Ok);
  // One character too many: the six Chinese characters above fit although they take 18 bytes, and
  // these seven digits do not.
  EXPECT_FALSE(Pg("insert into PaymentType (PaymentTypeID, PaymentTypeName) values ('1234567', 'a')").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  EXPECT_TRUE(Pg("insert into Menu (MenuID, MenuName30, Price1) values ('Abc', '鱼香肉丝', 12.5)").Ok);
  // Keys and comparisons without regard to case.
  EXPECT_FALSE(Pg("insert into Menu (MenuID) values ('ABC')").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  // The rollback removed the first Abc, so the row is inserted again for the comparison.
  Pg("insert into Menu (MenuID, MenuName30, Price1) values ('Abc', 'Dish', 12.5)");
  // Both conditions differ from the stored texts in case, yet the key comes back in the spelling
  // it was stored with.
  EXPECT_EQ(Show(Pg("select MenuID from Menu where MenuID='aBC' and MenuName30 like 'DI%'")), "[Abc]");
  // BYTE 0..255, SHORT and LONG at their limits.
  EXPECT_FALSE(Pg("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, PieceNO) "
                  "values (1, 'o', 't', 's', 1, 256)").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  EXPECT_FALSE(Pg("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, PieceNO) "
                  "values (1, 'o', 't', 's', 1, -1)").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  // 32768 is one past the top of a 16-bit integer.
  EXPECT_FALSE(Pg("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID) "
                  "values (32768, 'o', 't', 's', 1)").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  // 2147483648 is one past the top of a 32-bit integer.
  EXPECT_FALSE(Pg("insert into OrderInfo (AreaID, OrderID, TableName6, SequenceID) values (1, 'o', 't', 2147483648)").Ok);
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  // The limits themselves are accepted: -32768, 32767 and 255. The row is otherwise like the
  // refused ones, which shows that those failed on their range.
  EXPECT_TRUE(Pg("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, PieceNO, MenuState2) "
                 "values (-32768, 'o', 't', 's', 32767, 255, 0)").Ok);
  // Autonumbers: assigned, and a given one kept.
  EXPECT_TRUE(Pg("insert into PubSystemLog (EMPID, Remarks) values ('1', 'a')").Ok);
  EXPECT_TRUE(Pg("insert into PubSystemLog (EMPID, Remarks) values ('1', 'b')").Ok);
  Result ids = Pg("select LogIndex from PubSystemLog order by LogIndex");
  ASSERT_EQ(ids.Rows.size(), 2u);
  // Only the order is checked, since an identity counter is not set back by a rollback and its
  // starting value here is no fixed number.
  EXPECT_LT(std::atoi(ids.Rows[0][0].second.c_str()), std::atoi(ids.Rows[1][0].second.c_str()));
  // Money exact at the limits of the money type.
  EXPECT_TRUE(Pg("insert into PaymentType (PaymentTypeID) values ('m')").Ok);
  EXPECT_TRUE(Pg("insert into MemberInfo (MemberCode, StoreMoney) values ('a', 922337203685477.5807)").Ok);
  EXPECT_TRUE(Pg("insert into MemberInfo (MemberCode, StoreMoney) values ('b', -922337203685477.5808)").Ok);
  // These are the ends of a signed 64-bit integer divided by 10000. The text must match to the
  // last digit, which a double could not hold.
  EXPECT_EQ(Show(Pg("select StoreMoney from MemberInfo order by MemberCode")),
            "[922337203685477.5807][-922337203685477.5808]");
  Srv->Exec("ROLLBACK");
}

// The same Jet texts on the file and on the server give the same rows.
TEST_F(JetPgServer, TheJetFunctionsAndQueriesGiveWhatTheFileGives) {
  const String path = String(QUILLA_TEST_TMP) + "/jetpg_compare.dat";
  // A leftover from an aborted run would already contain the tables, and creating them again would
  // fail.
  std::remove(path.c_str());
  { std::ofstream create(path, std::ios::binary); }
  TSqliteDatabase file;
  file.Open(path, false);
  // Adds the case-insensitive collation where the schema does not state one, to match citext on
  // the server. TEXT(20) PRIMARY KEY becomes TEXT(20) COLLATE NOCASE PRIMARY KEY, while a type
  // already followed by COLLATE is passed over.
  static const std::regex textColumn(R"((TEXT\(\d+\)|LONGTEXT)(?! COLLATE))");
  file.Run(std::regex_replace(ReadFile(SchemaPath), textColumn, "$1 COLLATE NOCASE"), nullptr);

  // Picked for their edges: the smallest money step, a large and a negative price, NULL beside an
  // empty name, accented and Chinese texts, and names differing in case. The last order gives its
  // date as a month-first Jet literal, to be stored like the ISO texts.
  const std::vector<String> rows = {
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('a1', 'apple', 0.0001, true, 1)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('B2', 'Banana', 922337203685.4775, false, 2)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('c3', '鱼香肉丝', 12.35, true, 3)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('D4', '宫保鸡丁', -0.005, true, 4)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('e5', 'Éclair', NULL, true, 5)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('f6', '', 0.1, true, 6)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('g7', NULL, 0.2, true, 7)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('h8', 'APPLE pie', 0.3, true, 8)",
      "insert into Menu (MenuID, MenuName30, Price1, IsUse, SortID) values ('i9', 'Nine', 12, true, 9)",
      "insert into OrderInfo (AreaID, OrderID, TableName6, SumTotal, BeginDatetime, OrderState) values "
      "(1, 'O1', 'T1', 0.1, '2024-03-05 14:07:09', '结账')",
      "insert into OrderInfo (AreaID, OrderID, TableName6, SumTotal, BeginDatetime, OrderState) values "
      "(1, 'O2', 'T1', 0.2, '2024-03-06 08:00:00', '挂单')",
      "insert into OrderInfo (AreaID, OrderID, TableName6, SumTotal, BeginDatetime, OrderState) values "
      "(1, 'O3', 'T2', 99999999.9999, '2024-12-31 23:59:59', '结账')",
      "insert into OrderInfo (AreaID, OrderID, TableName6, SumTotal, BeginDatetime, OrderState) values "
      "(1, 'O4', 'T2', -12.345, #03/07/2024#, '结账')",
  };
  // Keeps the rows out of the shared database. The file needs no such care, as it is deleted at
  // the end.
  Srv->Exec("BEGIN");
  for (const String& r : rows) {
    Result a = SqliteExec(file, JetToSqlite(r));
    Result b = Pg(r);
    ASSERT_TRUE(a.Ok && b.Ok) << r << "\nfile: " << a.Error << "\nserver: " << b.Error;
  }
  // Rows are compared by position, so a query whose engines could return rows in different orders
  // needs an ORDER BY. The clock functions are checked by length and against each other, because
  // the two engines read the time at different moments.
  const std::vector<String> queries = {
      "select MenuID, Mid(MenuName30, 2), Mid(MenuName30, 2, 2), Mid(MenuName30, 20, 1), Left(MenuName30, 2), "
      "Right(MenuName30, 2), Len(MenuName30), UCase(MenuName30), LCase(MenuName30), Upper(MenuName30), "
      "Lower(MenuName30) from Menu order by MenuID",
      "select MenuID from Menu order by MenuName30, MenuID",
      "select MenuID, Len(Price1), Len(Price1 * 2), Price1 > 1, Price1 = 12 from Menu order by MenuID",
      "select MenuName30 from Menu where MenuName30 like 'APP%' order by MenuName30",
      "select MenuID from Menu where MenuName30 = 'BANANA'",
      "select MenuID, IIf(IsUse, 'yes', 'no'), IIf(Price1 > 1, Price1, 0), IIf(MenuName30, 1, 2) from Menu order by MenuID",
      "select Val('12abc'), Val('  -3.5e2x'), Val('abc'), Val(''), Val('.5'), Val('1e'), Val(NULL), Val('+7')",
      "select Int(2.5), Int(-2.5), Int(-0.1), Int(3), Int(NULL), Int('-3.7')",
      "select Format(12.5, '0.00'), Format(1234567.125, '#,##0.00'), Format(-0.001, '0.00'), Format(0.256, '0.0%'), "
      "Format(3, 'Standard'), Format(2.5, 'Fixed'), Format(0.125, 'Percent'), Format(-1234.5, '#,##0.00'), "
      "Format(7, '000'), Format(0, '0.00'), Format(NULL, '0.00')",
      "select Format('2024-03-05 14:07:09', 'yyyy-mm-dd'), Format('2024-03-05 14:07:09', 'hh:nn:ss'), "
      "Format('2024-03-05 14:07:09', 'yyyy年m月d日 h时n分'), Format('2024-03-05', 'yy/mm/dd'), "
      "Format('abc', 'yyyy'), Format('2024-03-05 14:07:09', 'Short Date'), Format('2024-03-05 14:07:09', 'Long Time')",
      "select Format(BeginDatetime, 'yyyy-mm-dd'), Format(SumTotal, '0.00') from OrderInfo order by OrderID",
      "select Sum(SumTotal) as SumTotal, Count(*) as N from OrderInfo",
      "select Sum(Price1) as S from Menu where Price1 < 1000",
      "select OrderID, SumTotal from OrderInfo where BeginDatetime >= '2024-03-06' and BeginDatetime < #2025-01-01# "
      "order by OrderID",
      "select TableName6, Sum(SumTotal) as Total from OrderInfo group by TableName6 order by Total desc",
      "select OrderID & '-' & TableName6 from OrderInfo where OrderState = '挂单'",
      "select top 2 MenuID from Menu order by SortID desc",
      "select MenuID from Menu where MenuName30 is null or MenuName30 = ''",
      "select Len(Date()), Len(Now()), Len(Time()), Mid(Now(), 1, 10) = Date()",
  };
  for (const String& q : queries) {
    Result a = SqliteExec(file, JetToSqlite(q));
    Result b = Pg(q);
    ASSERT_TRUE(a.Ok) << q << "\nfile: " << a.Error;
    ASSERT_TRUE(b.Ok) << q << "\n" << JetToPostgres(q) << "\nserver: " << b.Error;
    // The counts are compared first, which keeps the indexing of b.Rows below in range. The loops
    // stop at the first difference.
    bool same = a.Rows.size() == b.Rows.size();
    for (std::size_t i = 0; same && i < a.Rows.size(); ++i) {
      same = a.Rows[i].size() == b.Rows[i].size();
      for (std::size_t j = 0; same && j < a.Rows[i].size(); ++j) same = SameValue(a.Rows[i][j], b.Rows[i][j]);
    }
    EXPECT_TRUE(same) << q << "\nfile:   " << Show(a) << "\nserver: " << Show(b);
  }
  // The money sum exact to the ten-thousandth on the server.
  EXPECT_EQ(Show(Pg("select Sum(SumTotal) from OrderInfo")), "[99999987.9549]");
  // The order line amount of core/UDinDB.cpp: 2 x 12.5 x 0.85 = 21.25; 3 x
  // 0.335 = 1.005 rounds away from zero to 1.01; returns subtract.
  EXPECT_EQ(Show(Pg("select LineAmount(2, 0, 12.5, 0.85), LineAmount(3, 0, 0.335, 1), LineAmount(-3, 0, 0.335, 1), "
                    "LineAmount(2, -1, 10, 1), LineAmount(NULL, 0, 1, 1)")),
            "[21.25|1.01|-1.01|10|NULL]");
  // Mid, Left and Right refuse what Jet refuses.
  EXPECT_FALSE(Pg("select Mid('abc', 0)").Ok);
  // The refused Mid has aborted the transaction, so the Left check needs a fresh one. This also
  // discards the rows inserted above.
  Srv->Exec("ROLLBACK");
  Srv->Exec("BEGIN");
  EXPECT_FALSE(Pg("select Left('abc', -1)").Ok);
  Srv->Exec("ROLLBACK");
  // The program's clock: the offset the engine sets moves Date() and Now().
  Srv->Exec("SET quilla.clock_offset = '86400'");
  // 86400 seconds are one day. The statement is sent untranslated because it is already
  // PostgreSQL.
  Result tomorrow = Srv->Exec("SELECT jet_date() = to_char(localtimestamp + interval '1 day', 'YYYY-MM-DD')");
  EXPECT_EQ(Show(tomorrow), "[t]");
  // The setting belongs to the session, which later tests share, so leaving it would shift their
  // clock.
  Srv->Exec("RESET quilla.clock_offset");
  file.Close();
  std::remove(path.c_str());
}

// Every SQL text the program sent in a run of the suite on the file
// (collected with QUILLA_SQL_LOG) is taken by the server: prepared, with
// its parameters as $n, on the schema. Nothing is executed.
TEST_F(JetPgServer, EveryTextOfTheProgramIsTakenByTheServer) {
  std::ifstream in(String(QUILLA_TEST_DATA) + "/db/program-sql.txt", std::ios::binary);
  ASSERT_TRUE(in) << "tests/fixtures/db/program-sql.txt";
  String line;
  int texts = 0;
  std::vector<String> refused;
  while (std::getline(in, line)) {
    // The fixture may carry blank lines and notes starting with #, which are not counted as texts.
    if (line.empty() || line[0] == '#') continue;
    String jet;
    // Each text sits on one line with its line breaks escaped. A backslash before n or r gives
    // that control character, before anything else it gives the character itself, and at the end
    // of the line it stays.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        char c = line[++i];
        jet += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      } else {
        jet += line[i];
      }
    }
    ++texts;
    String pg = JetToPostgres(jet);
    // Parameters outside quotes as $n (the engine's work; done here alike).
    String sql;
    // A repeated name shares one number, and names and question marks draw on the same counter:
    // a=:ID and b=? and c=:id becomes a=$1 and b=$2 and c=$1.
    std::map<String, int> named;
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < pg.size(); ++i) {
      char c = pg[i];
      // Quoted text is copied untouched. A doubled quote inside it closes and at once reopens the
      // state, so it needs no case of its own.
      if (quote) {
        sql += c;
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '\'' || c == '"') quote = c;
      if (c == '?') {
        sql += "$" + std::to_string(++next);
        continue;
      }
      // A parameter needs a letter or underscore after the colon. The look at the character before
      // it keeps a cast such as x::regclass from being read as a parameter.
      if (c == ':' && i + 1 < pg.size() && (std::isalpha(static_cast<unsigned char>(pg[i + 1])) || pg[i + 1] == '_') &&
          (i == 0 || pg[i - 1] != ':')) {
        std::size_t e = i + 1;
        while (e < pg.size() && (std::isalnum(static_cast<unsigned char>(pg[e])) || pg[e] == '_')) ++e;
        String name = dbtext::Lower(pg.substr(i + 1, e - i - 1));
        auto it = named.find(name);
        int n = it != named.end() ? it->second : (named[name] = ++next);
        sql += "$" + std::to_string(n);
        // The loop's own increment then lands on the first character after the name.
        i = e - 1;
        continue;
      }
      sql += c;
    }
    // Each statement of the text on its own; DDL run in a transaction
    // that is rolled back.
    Srv->Exec("BEGIN");
    String failure;
    std::size_t start = 0;
    quote = 0;
    // Runs one step past the end so that a last statement without a semicolon is handled too. It
    // stops at the first failure, because the aborted transaction would refuse everything after
    // it.
    for (std::size_t i = 0; i <= sql.size() && failure.empty(); ++i) {
      if (i < sql.size() && quote) {
        if (sql[i] == quote) quote = 0;
        continue;
      }
      if (i < sql.size() && (sql[i] == '\'' || sql[i] == '"')) {
        quote = sql[i];
        continue;
      }
      // Parameters are a dollar sign and digits, so $q can only open a dollar-quoted block. Its
      // inner semicolons must not split it, hence the jump to the end, which sends everything from
      // start on as one piece.
      if (i < sql.size() && sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] == 'q') {
        // a DO block of a view's comments: run whole
        i = sql.size();
      }
      if (i < sql.size() && sql[i] != ';') continue;
      String one = dbtext::Trim(sql.substr(start, i - start));
      start = i + 1;
      if (one.empty()) continue;
      // Seven characters are enough to recognise the six-letter verbs, and rfind with position 0
      // tests for a prefix.
      String head = dbtext::Lower(one.substr(0, 7));
      bool plain = head.rfind("select", 0) == 0 || head.rfind("insert", 0) == 0 || head.rfind("update", 0) == 0 ||
                   head.rfind("delete", 0) == 0;
      if (plain) {
        // Preparing makes the server parse the statement, look up its tables and columns and infer
        // the parameter types, without running it. The unnamed statement is replaced by the next
        // one, so nothing piles up.
        PGresult* r = PQprepare(Srv->Conn, "", one.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) failure = PQresultErrorMessage(r);
        PQclear(r);
      } else {
        // Other statements are really run, so that later ones in the same text can see what they
        // create.
        Result r = Srv->Exec(one);
        if (!r.Ok) failure = r.Error;
      }
    }
    Srv->Exec("ROLLBACK");
    // Collected instead of asserted, so one run reports every refused text with its translation
    // and the server's message.
    if (!failure.empty()) refused.push_back(jet + "\n    -> " + pg + "\n    " + failure);
  }
  // Guards against a fixture that is present but almost empty, which would otherwise pass with
  // nothing refused.
  EXPECT_GT(texts, 100);
  String all;
  for (const String& r : refused) all += r + "\n";
  EXPECT_TRUE(refused.empty()) << refused.size() << " of " << texts << " texts refused:\n" << all;
}
