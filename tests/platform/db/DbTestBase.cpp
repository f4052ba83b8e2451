/*
 * Gives each database test its own freshly built data and an open connection to it. SetUp takes
 * one of two routes, chosen by TestOnServer(): a local SQLite file built before connecting, or a
 * server database emptied and filled through the connection itself. Both routes read the same
 * schema.sql and seed.sql. Query, Scalar and Count then work through Conn, which Owner keeps alive
 * until TearDown.
 */
#include "TestTmpDir.h"
#include "DbTestBase.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestEngine.h"
#include "db/JetPg.h"
#include "db/SqliteEngine.h"

// A file that cannot be opened gives an empty string, not an error.
String ReadTextFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void CreateTestDatabase(const String& path) {
  std::remove(path.c_str());
  // SQLite would try to roll a leftover journal back into the new file.
  std::remove((path + "-journal").c_str());
  { std::ofstream create(path, std::ios::binary); }
  TSqliteDatabase db;
  db.Open(path, false);
  db.Run(ReadTextFile(QUILLA_TEST_DATA "/db/schema.sql"), nullptr);
  db.BeginTransaction();
  db.Run(ReadTextFile(QUILLA_TEST_DATA "/db/seed.sql"), nullptr);
  db.Commit();
  db.Close();
}

String ConnectionStringFor(const String& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + path +
         ";Mode=Share Deny Read|Share Deny Write;Extended Properties=\"\";Jet OLEDB:System database=\"\";"
         "Jet OLEDB:Database Password=PLUMAV_837204;Jet OLEDB:Engine Type=5;Jet OLEDB:SFP=False";
}

void DbTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
  // Must finish before Conn opens, since Conn asks for exclusive use.
  if (!TestOnServer()) CreateTestDatabase(Path);
  Owner = std::make_unique<TComponent>(nullptr);
  Conn = new TADOConnection(Owner.get());
  Conn->SetConnectionString(TestOnServer() ? TestConnectionString(TestServerDatabase(info->name()))
                                           : ConnectionStringFor(Path));
  Conn->LoginPrompt = false;
  Conn->Mode = cmShareExclusive;
  Conn->Open();
  if (TestOnServer()) {
    // A database of its own on the tests' server, emptied of the staged
    // schema and given the test schema and seed rows through the connection.
    Conn->ExecuteNative("SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public");
    // Comes after the schema drop, which would take these functions with it.
    Conn->ExecuteNative(PgJetFunctionsSql());
    Conn->ExecuteNative(JetDdlToPostgres(ReadTextFile(QUILLA_TEST_DATA "/db/schema.sql")));
    Conn->BeginTrans();
    // Explicit numbers in seed rows do not advance identity sequences, so the block after the
    // commit does: a highest number of 12 makes the next 13, and an empty table starts at 1.
    Conn->Execute(ReadTextFile(QUILLA_TEST_DATA "/db/seed.sql"));
    Conn->CommitTrans();
    // The autonumbers go on after the seed rows' numbers, as on the file.
    Conn->ExecuteNative(
        "DO $$ DECLARE c record; BEGIN FOR c IN SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = 'public' AND is_identity = 'YES' LOOP EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, "
        "%L), coalesce((SELECT max(%I) FROM %I), 0) + 1, false)', c.table_name, c.column_name, c.column_name, "
        "c.table_name); END LOOP; END $$");
    // The connection reads the new schema afresh.
    Conn->Close();
    Conn->Open();
  }
}

void DbTest::TearDown() {
  // Frees the connection before its file is removed; Conn dangles from here on.
  Owner.reset();
  std::remove(Path.c_str());
}

// The query belongs to Owner, but a caller may delete it sooner, as Scalar does. Pass open as
// false to set parameters first.
TADOQuery* DbTest::Query(const String& sql, bool open) {
  auto* q = new TADOQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText(sql);
  if (open) q->Open();
  return q;
}

// The statement must yield at least one row.
Variant DbTest::Scalar(const String& sql) {
  std::unique_ptr<TADOQuery> q(Query(sql));
  return q->Fields()->Fields(0)->Value();
}

int DbTest::Count(const String& table, const String& where) {
  // Count("T", "x = 1") runs "select count(*) from T where x = 1".
  return Scalar("select count(*) from " + table + (where.empty() ? "" : " where " + where)).AsInteger();
}
