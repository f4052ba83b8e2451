// The two engines under the ADO classes give the same answers: a table of
// values written through the datasets and read back, write-back by key
// (and without one), autonumbers read back, transactions and savepoints,
// parameters, and (on the server) a connection lost mid-work.
//
// The server's cases run when the tests' server is there
// (QUILLA_TEST_PGHOST, QUILLA_TEST_PGUSER: the tests' own server fixture);
// without it they are skipped. The tables are made from one Jet schema,
// on the server through its translation, as the database builder makes
// them there.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "db/ADODB.h"
#include "db/DbText.h"
#include "db/JetPg.h"
#include "db/PgEngine.h"
#include "db/SqliteEngine.h"

namespace {

enum class TEngineKind { File, Server };

// While the translation is still the stub that passes texts through
// (branch pgjet not merged), a table's dataset ("select * from [T]") cannot
// run on the server: the server's cases read the table through a query.
bool TranslationIsStub() { return JetToPostgres("select * from [T]") == "select * from [T]"; }

String Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool HaveServer() { return !Env("QUILLA_TEST_PGHOST").empty(); }
String ServerHost() { return Env("QUILLA_TEST_PGHOST"); }
String ServerUser() { return Env("QUILLA_TEST_PGUSER").empty() ? String("quillapg") : Env("QUILLA_TEST_PGUSER"); }

String ServerConnectionString(const String& host, const String& db) {
  return "Provider=PostgreSQL;Data Source=" + host + ";Initial Catalog=" + db + ";User ID=" + ServerUser() +
         ";Password=";
}

// A fresh database of its own on the server.
void MakeServerDatabase(const String& host, const String& db) {
  TPgDatabase admin;
  admin.Open({host, "postgres", ServerUser(), ""});
  admin.Execute("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
  admin.Execute("CREATE DATABASE " + db + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
}

void DropServerDatabase(const String& host, const String& db) {
  try {
    TPgDatabase admin;
    admin.Open({host, "postgres", ServerUser(), ""});
    admin.Execute("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
  } catch (const Exception&) {
  }
}

const char* kFileSchema =
    "CREATE TABLE Vals (ID COUNTER PRIMARY KEY, Name TEXT(10) COLLATE NOCASE, Memo MEMO COLLATE NOCASE, Amount CURRENCY, "
    "Small SHORT, Big LONG, Tiny BYTE, Flag BOOLEAN, Ratio DOUBLE, Moment DATETIME);"
    "CREATE TABLE Notes (Line TEXT(20) COLLATE NOCASE, Qty LONG);";

// One connection on one engine, with the test tables.
struct TSide {
  TEngineKind Kind;
  String Name;  // the file's path or the server database's name
  String Host;
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* Conn = nullptr;

  TSide(TEngineKind kind, const String& name, const String& host = ServerHost()) : Kind(kind), Host(host) {
    if (kind == TEngineKind::File) {
      Name = String(QUILLA_TEST_TMP) + "/" + name + ".dat";
      std::remove(Name.c_str());
      { std::ofstream create(Name, std::ios::binary); }
      TSqliteDatabase db;
      db.Open(Name, false);
      db.Run(kFileSchema, nullptr);
      db.Close();
    } else {
      Name = "quilla_enginetest_" + dbtext::Lower(name);
      MakeServerDatabase(Host, Name);
    }
    Conn = new TADOConnection(Owner.get());
    Conn->LoginPrompt = false;
    if (kind == TEngineKind::File) {
      Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Name);
    } else {
      Conn->SetConnectionString(ServerConnectionString(Host, Name));
    }
    Conn->Open();
    if (kind == TEngineKind::Server) {
      // The same tables as the database builder writes them on a server.
      Conn->Engine()->Run(PgJetFunctionsSql(), nullptr);
      Conn->Engine()->Run(JetDdlToPostgres(kFileSchema), nullptr);
    }
  }
  ~TSide() {
    Owner.reset();
    if (Kind == TEngineKind::File) std::remove(Name.c_str());
    else DropServerDatabase(Host, Name);
  }
  TADOQuery* Query(const String& sql, bool open = true) {
    auto* q = new TADOQuery(Owner.get());
    q->SetConnection(Conn);
    q->SQL()->SetText(sql);
    if (open) q->Open();
    return q;
  }
  Variant Scalar(const String& sql) {
    std::unique_ptr<TADOQuery> q(Query(sql));
    return q->Eof() ? Null() : q->Fields()->Fields(0)->Value();
  }
  int Count(const String& table) { return Scalar("select count(*) from " + table).AsInteger(); }
};

double Date(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) { return dbtext::EncodeDateTime(y, m, d, hh, nn, ss); }

// The table of values: each row written through a dataset, every value
// read back the same.
struct TValueRow {
  Variant Name, Memo, Amount, Small, Big, Tiny, Flag, Ratio, Moment;
};

std::vector<TValueRow> ValueRows() {
  auto money = [](long long raw) { return Variant(Currency::FromRaw(raw)); };
  auto date = [](double d) { return Variant::FromDateTime(d); };
  return {
      // Money at the limits of the money field (amounts with decimals, kept
      // exactly by the file's double too) and to the fen and beyond.
      {Variant(String("宫保鸡丁")), Variant(String("微辣，不要葱")), money(5497558138879999LL), Variant(32767),
       Variant(2147483647), Variant(255), Variant(true), Variant(1.5), date(Date(2013, 6, 1, 12, 34, 56))},
      {Variant(String("MixedCase")), Variant(String("Line one\r\nLine two")), money(-5497558138879999LL),
       Variant(-32768), Variant(-2147483647 - 1), Variant(0), Variant(false), Variant(-0.1),
       date(Date(1899, 12, 30))},
      {Variant(String("")), Variant(String("")), money(1), Variant(0), Variant(0), Variant(1), Variant(true),
       Variant(0.0), date(Date(2099, 12, 31, 23, 59, 59))},
      {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()},
      {Variant(String("O'Brien")), Variant(String("一二三四五六七八九十一二三四五六七八九十")), money(-1), Variant(7),
       Variant(123456), Variant(128), Variant(false), Variant(3.141592653589793), date(Date(2026, 2, 28, 0, 0, 1))},
      {Variant(String("一二三四五六七八九十")), Variant(String("x")), money(123456789), Variant(-1), Variant(-1),
       Variant(254), Variant(true), Variant(1e300), date(Date(2000, 1, 1))},
      {Variant(String("ÄÖÜ äöü")), Null(), money(50), Variant(1), Variant(1), Variant(2), Variant(false),
       Variant(-2.5e-300), Null()},
  };
}

const char* const kValueFields[] = {"Name", "Memo", "Amount", "Small", "Big", "Tiny", "Flag", "Ratio", "Moment"};

void SetValues(TDataSet* ds, const TValueRow& row) {
  const Variant* values[] = {&row.Name, &row.Memo, &row.Amount, &row.Small, &row.Big,
                             &row.Tiny, &row.Flag, &row.Ratio,  &row.Moment};
  for (int k = 0; k < 9; ++k) {
    TField* f = ds->FieldByName(kValueFields[k]);
    const Variant& v = *values[k];
    if (v.IsNull()) f->Clear();
    else if (v.VType() == varCurrency) f->SetAsCurrency(v.AsCurrency());
    else if (v.VType() == varDate) f->SetAsDateTime(TDateTime(v.RawDouble()));
    else f->SetAsVariant(v);
  }
}

// A row as text: every field's class of value and its value, money exactly.
String RowText(TDataSet* ds) {
  String out;
  for (int k = 0; k < ds->Fields()->Count(); ++k) {
    TField* f = ds->Fields()->Fields(k);
    out += f->FieldName + "=";
    if (f->IsNull()) out += "NULL";
    else if (f->DataType() == ftBCD) out += std::to_string(f->AsCurrency().Val);
    else if (f->DataType() == ftFloat) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", f->AsFloat());
      out += buf;
    } else {
      out += "'" + f->AsString() + "'";
    }
    out += "(" + std::to_string(static_cast<int>(f->DataType())) + "); ";
  }
  return out;
}

String ExpectedText(const TValueRow& row) {
  String out;
  const Variant* values[] = {&row.Name, &row.Memo, &row.Amount, &row.Small, &row.Big,
                             &row.Tiny, &row.Flag, &row.Ratio,  &row.Moment};
  for (int k = 0; k < 9; ++k) {
    const Variant& v = *values[k];
    out += String(kValueFields[k]) + "=";
    if (v.IsNull()) out += "NULL";
    else if (v.VType() == varCurrency) out += std::to_string(v.AsCurrency().Val);
    else if (v.VType() == varDate) out += dbtext::StoredDateTimeText(v.RawDouble());
    else if (v.VType() == varBoolean) out += v.AsBoolean() ? "1" : "0";
    else if (v.IsFloat()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
      out += buf;
    } else out += v.AsString();
    out += "; ";
  }
  return out;
}

String ReadBackText(TDataSet* ds) {
  String out;
  for (const char* name : kValueFields) {
    TField* f = ds->FieldByName(name);
    out += String(name) + "=";
    if (f->IsNull()) out += "NULL";
    else if (f->DataType() == ftBCD) out += std::to_string(f->AsCurrency().Val);
    else if (f->DataType() == ftDateTime) out += dbtext::StoredDateTimeText(f->AsDateTime().Val);
    else if (f->DataType() == ftBoolean) out += f->AsBoolean() ? "1" : "0";
    else if (f->DataType() == ftFloat) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", f->AsFloat());
      out += buf;
    } else out += f->AsString();
    out += "; ";
  }
  return out;
}

// What a side reads of the table of values after writing it: the rows as text.
std::vector<String> WriteAndReadValues(TSide& side) {
  const auto rows = ValueRows();
  {
    // Half through a table, half through a query of the table.
    TADOTable t(nullptr);
    std::unique_ptr<TADOQuery> tq;
    TDataSet* table = &t;
    if (side.Kind == TEngineKind::Server && TranslationIsStub()) {
      tq.reset(side.Query("select * from Vals"));
      table = tq.get();
    } else {
      t.SetConnection(side.Conn);
      t.SetTableName("Vals");
      t.Open();
    }
    std::unique_ptr<TADOQuery> q(side.Query("select * from Vals where ID < 0"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      TDataSet* ds = i % 2 ? static_cast<TDataSet*>(q.get()) : table;
      ds->Append();
      SetValues(ds, rows[i]);
      ds->Post();
    }
  }
  std::vector<String> out;
  std::unique_ptr<TADOQuery> q(side.Query("select * from Vals order by ID"));
  for (q->First(); !q->Eof(); q->Next()) out.push_back(RowText(q.get()));
  std::size_t i = 0;
  for (q->First(); !q->Eof(); q->Next(), ++i) {
    EXPECT_LT(i, rows.size());
    if (i < rows.size()) {
      EXPECT_EQ(ReadBackText(q.get()), ExpectedText(rows[i])) << "row " << i;
    }
  }
  EXPECT_EQ(i, rows.size());
  return out;
}

class EngineTest : public ::testing::TestWithParam<TEngineKind> {
 protected:
  void SetUp() override {
    if (GetParam() == TEngineKind::Server && !HaveServer())
      GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    String name = info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    Side = std::make_unique<TSide>(GetParam(), name);
  }
  void TearDown() override { Side.reset(); }
  std::unique_ptr<TSide> Side;
};

}  // namespace

TEST_P(EngineTest, TableOfValuesReadsBackAsWritten) {
  const std::vector<String> rows = WriteAndReadValues(*Side);
  EXPECT_EQ(rows.size(), ValueRows().size());
}

// The same table of values on both engines reads the same, field class by
// field class (the autonumbers, names and sizes included).
TEST(EngineParity, TableOfValuesReadsTheSameOnBothEngines) {
  if (!HaveServer()) GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
  TSide file(TEngineKind::File, "parity");
  TSide server(TEngineKind::Server, "parity");
  const std::vector<String> a = WriteAndReadValues(file);
  const std::vector<String> b = WriteAndReadValues(server);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "row " << i;
  // The field definitions alike: names in their original case, classes and sizes.
  std::unique_ptr<TADOQuery> qa(file.Query("select * from Vals")), qb(server.Query("select * from Vals"));
  ASSERT_EQ(qa->Fields()->Count(), qb->Fields()->Count());
  for (int k = 0; k < qa->Fields()->Count(); ++k) {
    TField* fa = qa->Fields()->Fields(k);
    TField* fb = qb->Fields()->Fields(k);
    EXPECT_EQ(fa->FieldName, fb->FieldName);
    EXPECT_EQ(fa->DataType(), fb->DataType()) << fa->FieldName;
    EXPECT_EQ(fa->Size(), fb->Size()) << fa->FieldName;
  }
  EXPECT_EQ(qa->UpdateTable().empty(), qb->UpdateTable().empty());

  // Computed from the same rows: the length of the money's text, written
  // shortest (no zeros in unused places), and comparisons, which read as
  // whole numbers 1 and 0.
  const auto rows = ValueRows();
  const auto moneyText = [](long long raw) {
    const unsigned long long a = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
    String fraction = std::to_string(10000 + a % 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (raw < 0 ? "-" : "") + std::to_string(a / 10000) + (fraction.empty() ? "" : "." + fraction);
  };
  const auto sideText = [](TSide& side) {
    std::vector<String> out;
    std::unique_ptr<TADOQuery> q(side.Query(
        "select Len(Amount) as AmountLength, Amount > 0 as Positive, Name = 'mixedcase' as Named from Vals order by ID"));
    for (q->First(); !q->Eof(); q->Next()) {
      String row;
      for (int k = 0; k < 3; ++k) {
        TField* f = q->Fields()->Fields(k);
        row += (k ? "|" : "") + (f->IsNull() ? String("NULL") : f->AsString());
      }
      out.push_back(row);
    }
    EXPECT_EQ(q->FieldByName("Positive")->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName("Named")->DataType(), ftInteger);
    return out;
  };
  std::vector<String> expected;
  for (const TValueRow& row : rows) {
    if (row.Amount.IsNull()) {
      expected.push_back(String("NULL|NULL|") + (row.Name.IsNull() ? "NULL" : row.Name.AsString() == "MixedCase" ? "1" : "0"));
      continue;
    }
    const long long raw = row.Amount.AsCurrency().Val;
    expected.push_back(std::to_string(moneyText(raw).size()) + "|" + (raw > 0 ? "1" : "0") + "|" +
                       (row.Name.IsNull() ? "NULL" : row.Name.AsString() == "MixedCase" ? "1" : "0"));
  }
  EXPECT_EQ(sideText(file), expected);
  EXPECT_EQ(sideText(server), expected);
}

// Money on the server is exact at the very limits of whole amounts (the
// file keeps a double and cannot), and to the last of its four places.
TEST(EngineParity, ServerMoneyIsExactAtTheLimits) {
  if (!HaveServer()) GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
  TSide server(TEngineKind::Server, "moneylimits");
  const long long limits[] = {9223372036854770000LL, -9223372036854770000LL, 1, -1, 5497558138879999LL};
  {
    std::unique_ptr<TADOQuery> q(server.Query("select * from Vals where ID < 0"));
    for (long long raw : limits) {
      q->Append();
      q->FieldByName("Amount")->SetAsCurrency(Currency::FromRaw(raw));
      q->Post();
    }
  }
  std::unique_ptr<TADOQuery> q(server.Query("select Amount, Amount * 1 as Computed from Vals order by ID"));
  int i = 0;
  for (q->First(); !q->Eof(); q->Next(), ++i) {
    EXPECT_EQ(q->FieldByName("Amount")->AsCurrency().Val, limits[i]);
    EXPECT_EQ(q->FieldByName("Computed")->DataType(), ftBCD);
    EXPECT_EQ(q->FieldByName("Computed")->AsCurrency().Val, limits[i]);
  }
  EXPECT_EQ(i, 5);
  // A sum of money through a parameter bound as money: exact.
  std::unique_ptr<TADOQuery> p(server.Query("select count(*) as N from Vals where Amount = :m", false));
  p->Parameters()->ParamByName("m")->Value = Variant(Currency::FromRaw(9223372036854770000LL));
  p->Open();
  EXPECT_EQ(p->FieldByName("N")->AsInteger(), 1);
}

TEST_P(EngineTest, WidthsAndRangesAreRefused) {
  struct Case {
    const char* Field;
    Variant Value;
  };
  const Case cases[] = {
      {"Name", Variant(String("一二三四五六七八九十一"))},
      {"Name", Variant(String("ABCDEFGHIJK"))},
      {"Tiny", Variant(256)},
      {"Tiny", Variant(-1)},
      {"Small", Variant(32768)},
      {"Small", Variant(-32769)},
      {"Big", Variant(static_cast<long long>(2147483648LL))},
  };
  std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals"));
  for (const Case& c : cases) {
    q->Append();
    bool refused = false;
    try {
      q->FieldByName(c.Field)->SetAsVariant(c.Value);
      q->Post();
    } catch (const EDatabaseError&) {
      refused = true;
    } catch (const Exception&) {
      refused = true;  // the field itself may refuse it first
    }
    EXPECT_TRUE(refused) << c.Field << " " << c.Value.AsString();
    if (q->State() != dsBrowse) q->Cancel();
  }
  EXPECT_EQ(Side->Count("Vals"), 0);
  // The refused ones were no part of any later write.
  q->Append();
  q->FieldByName("Name")->SetAsString("ok");
  q->Post();
  EXPECT_EQ(Side->Count("Vals"), 1);
}

// A server that takes no writes, a full disk and a disk read or write error
// are refused on the server with the file's words for them in the message,
// so that the program tells the cashier the same reason on both engines.
TEST(EngineParity, ServerWriteRefusalsCarryTheFilesWords) {
  if (!HaveServer()) GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
  TSide server(TEngineKind::Server, "writerefusals");
  auto refusal = [&](const String& sql) -> String {
    try {
      server.Conn->ExecuteNative(sql);
    } catch (const EDatabaseError& e) {
      return e.Message;
    }
    return "(taken)";
  };
  server.Conn->ExecuteNative("SET default_transaction_read_only = on");
  const String readOnly = refusal("insert into Vals (Name) values ('x')");
  server.Conn->ExecuteNative("SET default_transaction_read_only = off");
  EXPECT_EQ(readOnly.rfind("attempt to write a readonly database (", 0), 0u) << readOnly;
  EXPECT_NE(readOnly.find("read-only"), String::npos) << readOnly;
  const String full = refusal("DO 'BEGIN RAISE EXCEPTION USING ERRCODE = ''disk_full'', MESSAGE = ''no room''; END'");
  EXPECT_EQ(full, "database or disk is full (no room)");
  const String io = refusal("DO 'BEGIN RAISE EXCEPTION USING ERRCODE = ''io_error'', MESSAGE = ''bad block''; END'");
  EXPECT_EQ(io, "disk I/O error (bad block)");
  // Other refusals keep the server's words alone.
  const String other = refusal("DO 'BEGIN RAISE EXCEPTION USING ERRCODE = ''P0001'', MESSAGE = ''plain''; END'");
  EXPECT_EQ(other, "plain");
  EXPECT_EQ(server.Count("Vals"), 0);
}

TEST_P(EngineTest, TextsCompareWithoutRegardToCase) {
  Side->Conn->Execute("insert into Vals (Name) values ('MixedCase')");
  Side->Conn->Execute("insert into Vals (Name) values ('宫保鸡丁')");
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where Name = 'mixedcase'").AsInteger(), 1);
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where Name like 'MIXED%'").AsInteger(), 1);
  EXPECT_EQ(Side->Scalar("select Name from Vals where Name = '宫保鸡丁'").AsString(), "宫保鸡丁");
}

TEST_P(EngineTest, AutonumbersAreReadBackAfterInsert) {
  std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals"));
  for (int i = 1; i <= 3; ++i) {
    q->Append();
    q->FieldByName("Name")->SetAsString("n" + std::to_string(i));
    q->Post();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), i);
    EXPECT_EQ(q->FieldByName("Name")->AsString(), "n" + std::to_string(i));
  }
  EXPECT_TRUE(q->FieldByName("ID")->ReadOnly || q->FieldByName("ID")->DataType() == ftAutoInc);
  // A row put in with a number of its own: the next number goes on after it,
  // never back to one already taken.
  Side->Conn->Execute("insert into Vals (ID, Name) values (40, 'given')");
  Side->Conn->Execute("insert into Vals (Name) values ('after')");
  EXPECT_EQ(Side->Scalar("select ID from Vals where Name = 'after'").AsInteger(), 41);
}

TEST_P(EngineTest, WritesBackByKeyAndWithoutOne) {
  Side->Conn->Execute("insert into Vals (Name, Amount) values ('a', 1.25)");
  Side->Conn->Execute("insert into Vals (Name, Amount) values ('b', 2.5)");
  {
    std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals order by ID"));
    ASSERT_TRUE(q->CanModify());
    q->Last();
    q->Edit();
    q->FieldByName("Amount")->SetAsCurrency(Currency::FromRaw(123456));
    q->FieldByName("Name")->SetAsString("B2");
    q->Post();
    q->First();
    q->Delete();
  }
  EXPECT_EQ(Side->Count("Vals"), 1);
  EXPECT_EQ(Side->Scalar("select Name from Vals").AsString(), "B2");
  EXPECT_EQ(Side->Scalar("select Amount from Vals").AsCurrency().Val, 123456);

  // A table without a primary key: its rows are found by their values (the
  // server's hidden row key is no field of the dataset).
  Side->Conn->Execute("insert into Notes (Line, Qty) values ('x', 1)");
  Side->Conn->Execute("insert into Notes (Line, Qty) values ('y', 2)");
  {
    TADOTable table(nullptr);
    std::unique_ptr<TADOQuery> query;
    TDataSet* ds = &table;
    if (GetParam() == TEngineKind::Server && TranslationIsStub()) {
      query.reset(Side->Query("select * from Notes"));
      ds = query.get();
    } else {
      table.SetConnection(Side->Conn);
      table.SetTableName("Notes");
      table.Open();
    }
    TDataSet& t = *ds;
    EXPECT_EQ(t.Fields()->Count(), 2);
    ASSERT_TRUE(t.CanModify());
    ASSERT_TRUE(t.Locate("Line", Variant(String("y")), {}));
    t.Edit();
    t.FieldByName("Qty")->SetAsInteger(20);
    t.Post();
    ASSERT_TRUE(t.Locate("Line", Variant(String("x")), {}));
    t.Delete();
    t.Append();
    t.FieldByName("Line")->SetAsString("z");
    t.Post();
  }
  EXPECT_EQ(Side->Count("Notes"), 2);
  EXPECT_EQ(Side->Scalar("select Qty from Notes where Line = 'y'").AsInteger(), 20);
  EXPECT_TRUE(Side->Scalar("select Qty from Notes where Line = 'z'").IsNull());
}

TEST_P(EngineTest, TransactionsAndSavepoints) {
  TADOConnection* c = Side->Conn;
  c->BeginTrans();
  c->Execute("insert into Vals (Name) values ('gone')");
  c->RollbackTrans();
  EXPECT_EQ(Side->Count("Vals"), 0);

  c->BeginTrans();
  c->Execute("insert into Vals (Name) values ('kept1')");
  c->BeginTrans();
  c->Execute("insert into Vals (Name) values ('inner')");
  c->RollbackTrans();
  // A statement refused inside the transaction leaves it usable, as on the file.
  EXPECT_THROW(c->Execute("insert into Vals (Name) values ('far too long a name')"), EDatabaseError);
  c->Execute("insert into Vals (Name) values ('kept2')");
  EXPECT_TRUE(c->InTransaction());
  c->CommitTrans();
  EXPECT_EQ(Side->Count("Vals"), 2);
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where Name = 'inner'").AsInteger(), 0);

  // The first statement of a transaction refused after writing a row of
  // its own: that row is undone, the transaction goes on.
  c->BeginTrans();
  EXPECT_THROW(c->Execute("insert into Vals (Name) values ('half'), ('far too long a name')"), EDatabaseError);
  c->Execute("insert into Vals (Name) values ('kept3')");
  c->CommitTrans();
  EXPECT_EQ(Side->Count("Vals"), 3);
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where Name = 'half'").AsInteger(), 0);
  // Transactions with nothing in them.
  c->BeginTrans();
  c->CommitTrans();
  c->BeginTrans();
  c->RollbackTrans();
  EXPECT_FALSE(c->InTransaction());
  c->Execute("delete from Vals where Name = 'kept3'");

  // One write of a dataset is all or nothing inside the program's transaction.
  std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals order by ID"));
  c->BeginTrans();
  q->Append();
  q->FieldByName("Name")->SetAsString("also too long a name");
  EXPECT_ANY_THROW(q->Post());
  q->Cancel();
  q->Append();
  q->FieldByName("Name")->SetAsString("fine");
  q->Post();
  c->CommitTrans();
  EXPECT_EQ(Side->Count("Vals"), 3);
}

// A dataset opened only to insert rows through it: a condition no row can
// meet gives no rows and the table's fields; on the server it is opened
// again without asking the server at all. Conditions that some rows do
// meet still find them.
TEST_P(EngineTest, ADatasetOpenedToInsertThroughFindsNoRowsAndTakesThem) {
  Side->Conn->Execute("insert into Vals (Name, Small) values ('zero', 0)");
  std::unique_ptr<TADOQuery> all(Side->Query("select * from Vals"));
  for (const char* where : {"ID = 0", "1 = 0", "Name = NULL", "ID=-1"}) {
    SCOPED_TRACE(where);
    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<TADOQuery> q(Side->Query(String("select * from Vals where ") + where));
      EXPECT_TRUE(q->Eof());
      ASSERT_EQ(q->Fields()->Count(), all->Fields()->Count());
      for (int k = 0; k < q->Fields()->Count(); ++k)
        EXPECT_EQ(q->Fields()->Fields(k)->DataType(), all->Fields()->Fields(k)->DataType());
      q->Append();
      q->FieldByName("Name")->SetAsString(String("new") + std::to_string(round));
      q->Post();
      EXPECT_GT(q->FieldByName("ID")->AsInteger(), 1);
    }
  }
  EXPECT_EQ(Side->Count("Vals"), 9);
  // A column that is no autonumber, a count and a condition that holds.
  EXPECT_EQ(Side->Scalar("select Name from Vals where Small = 0").AsString(), "zero");
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where 1 = 0").AsInteger(), 0);
  EXPECT_EQ(Side->Scalar("select count(*) from Vals where 1 = 1").AsInteger(), 9);
  if (GetParam() != TEngineKind::Server) return;
  // The session's last statement on the server stays the one before.
  const String session = Side->Scalar("select pg_backend_pid() as Session").AsString();
  std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals where ID = 0"));
  EXPECT_TRUE(q->Eof());
  TPgConnectParams params;
  params.Server = Side->Host;
  params.Database = Side->Name;
  params.User = ServerUser();
  TPgDatabase other;
  other.Open(params);
  std::unique_ptr<TDbStatement> last = other.NewStatement("select query from pg_stat_activity where pid = " + session);
  ASSERT_TRUE(last->Step());
  EXPECT_NE(last->ColumnText(0).find("pg_backend_pid"), String::npos) << last->ColumnText(0);
}

TEST_P(EngineTest, ParametersBindEveryKindOfValue) {
  std::unique_ptr<TADOQuery> ins(Side->Query(
      "insert into Vals (Name, Amount, Small, Flag, Ratio, Moment, Memo) values (:n, :a, :s, :f, :r, :d, :n)", false));
  ins->Parameters()->ParamByName("n")->Value = Variant(String("参数'Quote"));
  ins->Parameters()->ParamByName("a")->Value = Variant(Currency::FromRaw(-98765));
  ins->Parameters()->ParamByName("s")->Value = Variant(12);
  ins->Parameters()->ParamByName("f")->Value = Variant(true);
  ins->Parameters()->ParamByName("r")->Value = Variant(0.1);
  ins->Parameters()->ParamByName("d")->Value = Variant::FromDateTime(Date(2013, 6, 1, 8, 0, 0));
  EXPECT_EQ(ins->ExecSQL(), 1);
  ins->Parameters()->ParamByName("n")->Value = Null();
  ins->Parameters()->ParamByName("a")->Value = Null();
  EXPECT_EQ(ins->ExecSQL(), 1);

  std::unique_ptr<TADOQuery> q(Side->Query("select * from Vals where Name = :n and Memo = :n and Moment = :d", false));
  q->Parameters()->ParamByName("n")->Value = Variant(String("参数'quote"));
  q->Parameters()->ParamByName("d")->Value = Variant::FromDateTime(Date(2013, 6, 1, 8, 0, 0));
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("Amount")->AsCurrency().Val, -98765);
  EXPECT_EQ(q->FieldByName("Small")->AsInteger(), 12);
  EXPECT_TRUE(q->FieldByName("Flag")->AsBoolean());
  EXPECT_DOUBLE_EQ(q->FieldByName("Ratio")->AsFloat(), 0.1);
  EXPECT_EQ(q->RecordCount(), 1);
  q->Close();

  // "?" markers, through a command.
  TADOCommand cmd(nullptr);
  cmd.SetConnection(Side->Conn);
  cmd.SetCommandText("update Vals set Small = ? where Name is null and Memo is null");
  cmd.Parameters()->CreateParameter("p1", ftInteger, pdInput, 0, Variant(77));
  EXPECT_EQ(cmd.Execute(), 1);
  EXPECT_EQ(Side->Scalar("select Small from Vals where Name is null").AsInteger(), 77);
  // Kept statements of the program's own (core's order sums), read again and again.
  for (int k = 0; k < 3; ++k) {
    TDbStatement& st = Side->Conn->Engine()->PrepareKept("select Amount from Vals where Name = ?");
    st.BindText(1, "参数'QUOTE");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnValue(0, TJetKind::Currency).AsCurrency().Val, -98765);
    st.Reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values(TEngineKind::File, TEngineKind::Server),
                         [](const auto& info) { return info.param == TEngineKind::File ? "File" : "Server"; });

// ---------------------------------------------------------------------------
// A server lost mid-work: a server of the test's own, stopped and started
// again (the run's shared server must stay up for the other tests).

namespace {

// The account the tests' servers run as (the server refuses root).
String ServerAccount() {
  for (const char* name : {"quillapg", "quillapgdev"})
    if (getpwnam(name)) return name;
  return String();
}

int Shell(const String& cmd) { return std::system(cmd.c_str()); }

class TOwnServer {
 public:
  bool Start() {
    Dir = String(QUILLA_TEST_TMP) + "/ownpg";
    Shell("rm -rf '" + Dir + "'");
    ::mkdir(Dir.c_str(), 0755);
    const String account = ServerAccount();
    if (geteuid() == 0) {
      if (account.empty()) return false;
      As = "runuser -u " + account + " -- ";
      Shell("chown " + account + " '" + Dir + "'");
    }
    const String bin = "/usr/lib/postgresql/15/bin/";
    if (Shell(As + bin + "initdb -D '" + Dir + "/data' -A trust -U " + ServerUser() + " >/dev/null 2>&1") != 0)
      return false;
    return Up();
  }
  bool Up() {
    return Shell(As + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + Dir + "/data' -w -o \"-k " + Dir +
                 " -c listen_addresses=''\" -l '" + Dir + "/log' start >/dev/null 2>&1") == 0;
  }
  void Down() { Shell(As + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + Dir + "/data' -m fast -w stop >/dev/null 2>&1"); }
  ~TOwnServer() {
    Down();
    Shell("rm -rf '" + Dir + "'");
  }
  String Dir, As;
};

}  // namespace

TEST(EngineLostConnection, ErrorWithinFiveSecondsReconnectAndNothingWrittenTwice) {
  if (!HaveServer()) GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
  TOwnServer server;
  if (!server.Start()) GTEST_SKIP() << "cannot start a server of the test's own";
  {
    TSide side(TEngineKind::Server, "lost", server.Dir);
    TADOConnection* c = side.Conn;
    c->Execute("insert into Vals (Name) values ('before')");
    std::unique_ptr<TADOQuery> q(side.Query("select * from Vals order by ID"));

    // Stopped mid-transaction: the write fails, in Chinese, within 5 s,
    // and the transaction is lost as a whole.
    c->BeginTrans();
    c->Execute("insert into Vals (Name) values ('in tx')");
    server.Down();
    auto t0 = std::chrono::steady_clock::now();
    String message;
    try {
      c->Execute("insert into Vals (Name) values ('after stop')");
    } catch (const EDatabaseError& e) {
      message = e.Message;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(message.find("数据库服务器"), String::npos) << message;
    EXPECT_THROW(c->CommitTrans(), EDatabaseError);
    EXPECT_FALSE(c->InTransaction());

    // While the server is down every call fails within 5 s.
    t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(c->Execute("insert into Vals (Name) values ('down')"), EDatabaseError);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);

    // Started again: the next call connects again without a restart of the program.
    ASSERT_TRUE(server.Up());
    c->Execute("insert into Vals (Name) values ('again')");
    q->Close();
    q->Open();
    std::vector<String> names;
    for (q->First(); !q->Eof(); q->Next()) names.push_back(q->FieldByName("Name")->AsString());
    EXPECT_EQ(names, (std::vector<String>{"before", "again"}));

    // A dataset's write when the connection goes: reported, not written twice.
    server.Down();
    q->Append();
    q->FieldByName("Name")->SetAsString("post");
    EXPECT_ANY_THROW(q->Post());
    if (q->State() != dsBrowse) q->Cancel();
    ASSERT_TRUE(server.Up());
    EXPECT_EQ(side.Count("Vals"), 2);
    q->Append();
    q->FieldByName("Name")->SetAsString("post");
    q->Post();
    EXPECT_EQ(side.Count("Vals"), 3);
    EXPECT_EQ(side.Scalar("select count(*) from Vals where Name = 'post'").AsInteger(), 1);
  }
}

// A connection that cannot be made: an error naming the server, in Chinese, within 5 s.
TEST(EngineLostConnection, ServerThatIsNotThereIsNamedWithinFiveSeconds) {
  TADOConnection c(nullptr);
  c.SetConnectionString(ServerConnectionString(String(QUILLA_TEST_TMP) + "/no-server-here", "nothing"));
  const auto t0 = std::chrono::steady_clock::now();
  String message;
  try {
    c.Open();
  } catch (const EDatabaseError& e) {
    message = e.Message;
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.5);
  EXPECT_EQ(message.rfind("无法连接数据库服务器 " + String(QUILLA_TEST_TMP) + "/no-server-here: 服务器没有运行，或者网络不通（",
                          0),
            0u)
      << message;
  EXPECT_FALSE(c.Connected());
}

// A server that answers but will not take the connection says why in
// Chinese: no such database, no such user.
TEST(EngineLostConnection, AConnectionRefusedByTheServerSaysWhyInChinese) {
  if (!HaveServer()) GTEST_SKIP() << "no test server (QUILLA_TEST_PGHOST is not set)";
  const struct {
    const char* What;
    String Connection;
    const char* Told;
  } cases[] = {
      {"a database the server has not", ServerConnectionString(ServerHost(), "quilla_no_such_database"),
       "服务器上没有这个数据库（"},
      {"a user the server has not",
       "Provider=PostgreSQL;Data Source=" + ServerHost() + ";Initial Catalog=postgres;User ID=quilla_no_such_user;Password=",
       "服务器上没有这个用户（"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TADOConnection conn(nullptr);
    conn.SetConnectionString(c.Connection);
    conn.LoginPrompt = false;
    String message;
    try {
      conn.Open();
    } catch (const EDatabaseError& e) {
      message = e.Message;
    }
    EXPECT_EQ(message.rfind("无法连接数据库服务器 " + ServerHost() + ": " + c.Told, 0), 0u) << message;
  }
}
