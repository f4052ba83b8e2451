// The shop's database on a server: the engine the options file chooses, the
// connection string it gives, the options file's protection, the start's
// check, and the server's dumps and restores with their client programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../WaitLimit.h"
#include "UDatabaseServer.h"
#include "UMoveToServer.h"
#include "UPublicFunc.h"
#include "db/ADODB.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"

#include "TestEngine.h"

namespace {

String TestFolder(const String& Name) {
  const String folder = String(QUILLA_TEST_TMP) + "/server/" + Name + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "DataBase");
  return folder;
}

void WriteAll(const String& Path, const String& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Bytes;
}

bool Contains(const std::vector<String>& List, const String& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

// What the connection string's reader gives back for Key.
String ParamOf(const String& ConnectionString, const String& Key) {
  TADOConnection c(nullptr);
  c.SetConnectionString(ConnectionString);
  return c.ConnectionParam(Key);
}

// The options file of each case, read as the start reads it, and the
// connection string it gives read back key by key: every value comes back
// as it was written, whatever it holds.
TEST(DatabaseServer, TheOptionsChooseTheEngineAndNameTheServer) {
  struct TCase {
    const char* Lines;  // [ZTOption] lines
    bool Server;
    const char* Source, *Database, *User, *Password;
  } cases[] = {
      // No engine named: the file, whatever the other keys hold.
      {"SIPOrName=10.0.0.5\r\nDBName=shop\r\nDBUserName=u\r\nDBUserPWD=p\r\n", false, "", "", "", ""},
      {"DBEngine=SQLite\r\nSIPOrName=/run/postgresql\r\n", false, "", "", "", ""},
      {"DBEngine=\r\nSIPOrName=/run/postgresql\r\n", false, "", "", "", ""},
      // A socket folder, a host, a host and port; the word in any case.
      {"DBEngine=PostgreSQL\r\nSIPOrName=/run/postgresql\r\nDBName=quilla\r\nDBUserName=counter\r\nDBUserPWD=pw\r\n",
       true, "/run/postgresql", "quilla", "counter", "pw"},
      {"DBEngine=postgresql\r\nSIPOrName=db.shop.lan\r\nDBName=ZTHVDB\r\nDBUserName=sa\r\nDBUserPWD=\r\n", true,
       "db.shop.lan", "ZTHVDB", "sa", ""},
      {"DBEngine=POSTGRESQL\r\nSIPOrName=192.168.1.20:5433\r\nDBName=shop\r\nDBUserName=cashier\r\n", true,
       "192.168.1.20:5433", "shop", "cashier", ""},
      // Keys left out take the options file's defaults.
      {"DBEngine=PostgreSQL\r\n", true, "127.0.0.1", "ZTHVDB", "sa", ""},
      // Passwords that hold the string's own separators and quotes.
      {"DBEngine=PostgreSQL\r\nSIPOrName=h\r\nDBName=d\r\nDBUserName=u\r\nDBUserPWD=a;b=c\r\n", true, "h", "d", "u",
       "a;b=c"},
      {"DBEngine=PostgreSQL\r\nSIPOrName=h\r\nDBName=d\r\nDBUserName=u\r\nDBUserPWD=\"x\";Provider=SQLite\r\n", true, "h",
       "d", "u", "\"x\";Provider=SQLite"},
      {"DBEngine=PostgreSQL\r\nSIPOrName=h\r\nDBName=d\r\nDBUserName=u\r\nDBUserPWD='it''s\r\n", true, "h", "d", "u",
       "'it''s"},
      {"DBEngine=PostgreSQL\r\nSIPOrName=h\r\nDBName=门店 一\r\nDBUserName=收银;1\r\nDBUserPWD=密码=1\r\n", true, "h",
       "门店 一", "收银;1", "密码=1"},
  };
  const String folder = TestFolder("options");
  for (const TCase& c : cases) {
    // The options file is GBK, as the installer writes it.
    WriteAll(folder + "DataBase/ZTConF.ini", Utf8ToGbk(String("[ZTOption]\r\n") + c.Lines));
    THVOption option;
    ReadHVOption(folder, option);
    ASSERT_EQ(UsesServer(option), c.Server) << c.Lines;
    if (!c.Server) continue;
    const String text = ServerConnectionString(option);
    EXPECT_TRUE(SameText(ParamOf(text, "Provider"), "PostgreSQL")) << text;
    EXPECT_EQ(ParamOf(text, "Data Source"), c.Source) << text;
    EXPECT_EQ(ParamOf(text, "Initial Catalog"), c.Database) << text;
    EXPECT_EQ(ParamOf(text, "User ID"), c.User) << text;
    EXPECT_EQ(ParamOf(text, "Password"), c.Password) << text;
  }
}

// Values the options file cannot carry (blanks at the ends) still come back
// whole from the connection string.
TEST(DatabaseServer, EveryValueComesBackFromTheConnectionString) {
  for (const String& value : {String(" lead"), String("trail "), String("\"\""), String(";"), String("="),
                             String("a\"b;c'd"), String(""), String("plain")}) {
    const String text = "Provider=PostgreSQL;Password=" + ConnectionStringValue(value) + ";User ID=u";
    EXPECT_EQ(ParamOf(text, "Password"), value) << text;
    EXPECT_EQ(ParamOf(text, "User ID"), "u") << text;
  }
}

TEST(DatabaseServer, AServerWithoutItsNameOrDatabaseOrUserIsRefusedNamingTheKey) {
  const String file = "/shop/DataBase/ZTConF.ini";
  THVOption option;
  option.DBEngine = "PostgreSQL";
  option.SIPOrName = "h", option.DBName = "d", option.DBUserName = "u";
  EXPECT_EQ(ServerOptionsProblem(option, file), "");
  for (String THVOption::*key : {&THVOption::SIPOrName, &THVOption::DBName, &THVOption::DBUserName}) {
    THVOption missing = option;
    missing.*key = "  ";
    const String problem = ServerOptionsProblem(missing, file);
    EXPECT_NE(problem.find(file), String::npos) << problem;
    const String name = key == &THVOption::SIPOrName ? "SIPOrName" : key == &THVOption::DBName ? "DBName" : "DBUserName";
    EXPECT_NE(problem.find("的 " + name + " 是空的"), String::npos) << problem;
    // The start says so at once, without trying a server.
    EXPECT_EQ(ServerStartProblem(missing, file, 60000), problem);
  }
}

// The options file holding a password: only the counter's account may read
// it. Without a password its mode does not matter.
TEST(DatabaseServer, AnOptionsFileWithAPasswordOthersMayReadIsRefused) {
  const String folder = TestFolder("mode");
  const String file = folder + "DataBase/ZTConF.ini";
  struct TCase {
    const char* Password;
    mode_t Mode;
    bool Refused;
  } cases[] = {
      {"secret", 0600, false}, {"secret", 0400, false}, {"secret", 0640, true}, {"secret", 0604, true},
      {"secret", 0644, true},  {"secret", 0660, true},  {"", 0644, false},      {"", 0666, false},
  };
  for (const TCase& c : cases) {
    WriteAll(file, String("[ZTOption]\r\nDBEngine=PostgreSQL\r\nDBUserPWD=") + c.Password + "\r\n");
    ASSERT_EQ(::chmod(file.c_str(), c.Mode), 0);
    THVOption option;
    ReadHVOption(folder, option);
    const String refusal = OptionsFileRefusal(file, option);
    EXPECT_EQ(!refusal.empty(), c.Refused) << std::oct << c.Mode << " " << c.Password;
    if (c.Refused) {
      EXPECT_NE(refusal.find(file), String::npos) << refusal;
      EXPECT_NE(refusal.find("chmod 600"), String::npos) << refusal;
    }
  }
}

TEST(DatabaseServer, TheDataSourceGivesHostAndPort) {
  const struct {
    const char* Source;
    const char* Host;
    const char* Port;
  } cases[] = {
      {"/run/postgresql", "/run/postgresql", ""}, {"/tmp/a:5432", "/tmp/a:5432", ""},
      {"db.shop.lan", "db.shop.lan", ""},          {"192.168.1.20:5433", "192.168.1.20", "5433"},
      {"[::1]:6000", "::1", "6000"},               {"::1", "::1", ""},
      {"host:port", "host:port", ""},              {" 10.0.0.1 ", "10.0.0.1", ""},
  };
  for (const auto& c : cases) {
    const TServerAddress a = ServerHostOf(c.Source);
    EXPECT_EQ(a.Host, c.Host) << c.Source;
    EXPECT_EQ(a.Port, c.Port) << c.Source;
  }
}

// The password goes to the client programs in their environment alone;
// the environment's own settings for them do not reach them; a database
// name with quotes in it stays a name.
TEST(DatabaseServer, TheClientCommandsCarryNoPassword) {
  TServerAddress a;
  a.Host = "db.lan", a.Port = "5433", a.Database = "sh'op=1 x", a.User = "u", a.Password = "pw;'\"secret";
  ::setenv("PGDATABASE", "another", 1);
  ::setenv("PGPASSWORD", "inherited", 1);
  const std::vector<String> env = ClientEnvironment(a);
  ::unsetenv("PGDATABASE");
  ::unsetenv("PGPASSWORD");
  EXPECT_TRUE(Contains(env, "PGPASSWORD=" + a.Password));
  EXPECT_EQ(std::count_if(env.begin(), env.end(), [](const String& e) { return e.rfind("PGPASSWORD=", 0) == 0; }), 1);
  EXPECT_FALSE(Contains(env, "PGDATABASE=another"));
  for (const std::vector<String>& command :
       {DumpCommand(a, "/b/x.dat"), RestoreCommand(a, "/b/x.dat"), ListCommand("/b/x.dat")}) {
    for (const String& arg : command) EXPECT_EQ(arg.find("secret"), String::npos) << arg;
  }
  const std::vector<String> dump = DumpCommand(a, "/b/x.dat");
  EXPECT_EQ(dump.front(), "pg_dump");
  for (const String& arg : {String("--format=custom"), String("--file=/b/x.dat"), String("--host=db.lan"),
                            String("--port=5433"), String("--username=u"), String("--dbname=dbname='sh\\'op=1 x'")})
    EXPECT_TRUE(Contains(dump, arg)) << arg;
  const std::vector<String> restore = RestoreCommand(a, "/b/x.dat");
  EXPECT_EQ(restore.front(), "pg_restore");
  for (const String& arg : {String("--clean"), String("--if-exists"), String("--single-transaction"),
                            String("--exit-on-error"), String("--dbname=dbname='sh\\'op=1 x'")})
    EXPECT_TRUE(Contains(restore, arg)) << arg;
  EXPECT_EQ(restore.back(), "/b/x.dat");
  // No password: none given, not even an empty one.
  a.Password.clear();
  const std::vector<String> none = ClientEnvironment(a);
  EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const String& e) { return e.rfind("PGPASSWORD", 0) == 0; }), 0);
}

// A client program is waited for within its limit, and ended with what it
// started when it runs over; what it says and its status are kept.
TEST(DatabaseServer, AClientProgramNeverOutlivesItsLimit) {
  const std::vector<String> env = {"PATH=/usr/bin:/bin"};
  const TClientRun said = RunClient({"sh", "-c", "echo said; echo err >&2; exit 3"}, env, kWaitLimitMs);
  EXPECT_TRUE(said.Started);
  EXPECT_EQ(said.ExitCode, 3);
  EXPECT_NE(said.Output.find("said"), String::npos);
  EXPECT_NE(said.Output.find("err"), String::npos);
  EXPECT_FALSE(said.Succeeded());
  EXPECT_NE(said.Failure().find("3"), String::npos);

  // Over its limit, with a child of its own that holds the output open.
  const String marker = String(QUILLA_TEST_TMP) + "/server-grandchild-" + std::to_string(::getpid());
  const auto start = std::chrono::steady_clock::now();
  const TClientRun slow = RunClient({"sh", "-c", "(sleep 30; touch " + marker + ") & sleep 30"}, env, 300);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(slow.TimedOut);
  EXPECT_FALSE(slow.Succeeded());
  EXPECT_LT(took, std::chrono::seconds(10));

  std::atomic<bool> stop{true};
  EXPECT_TRUE(RunClient({"sleep", "30"}, env, kWaitLimitMs, &stop).Stopped);

  const TClientRun missing = RunClient({"no-such-client-program"}, env, kWaitLimitMs);
  EXPECT_FALSE(missing.Started);
  EXPECT_NE(missing.Failure().find("no-such-client-program"), String::npos);
}

// Runs Text on Database of the server at Address with the server's own
// client; what it printed.
TClientRun Psql(const TServerAddress& Address, const String& Database, const String& Text) {
  return RunClient({"psql", "--no-psqlrc", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "--host=" + Address.Host,
                    "--username=" + Address.User, "--dbname=" + Database, "-c", Text},
                   ClientEnvironment(Address), kWaitLimitMs);
}

// ---------------------------------------------------------------------------
// Dumps and restores on a server of the test's (QUILLA_TEST_PGHOST, a
// socket folder where QUILLA_TEST_PGUSER may make databases).

class ServerDump : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* host = std::getenv("QUILLA_TEST_PGHOST");
    const char* user = std::getenv("QUILLA_TEST_PGUSER");
    if (!host || !*host || !user || !*user) GTEST_SKIP() << "QUILLA_TEST_PGHOST/QUILLA_TEST_PGUSER name no test server";
    Address.Host = host;
    Address.User = user;
    Address.Database = "quilla_dump_" + std::to_string(::getpid());
    Sql("postgres", "DROP DATABASE IF EXISTS " + Address.Database);
    Sql("postgres", "CREATE DATABASE " + Address.Database);
    Folder = TestFolder("dump");
  }
  void TearDown() override {
    if (!Address.Database.empty()) Sql("postgres", "DROP DATABASE IF EXISTS " + Address.Database, false);
  }
  // Runs Text on Database with the server's own client; its output.
  String Sql(const String& Database, const String& Text, bool Check = true) {
    const TClientRun run = Psql(Address, Database, Text);
    if (Check) {
      EXPECT_TRUE(run.Succeeded()) << Text << "\n" << run.Failure();
    }
    return Trim(run.Output);
  }
  String Sql(const String& Text) { return Sql(Address.Database, Text); }
  TServerAddress Address;
  String Folder;
};

TEST_F(ServerDump, ADumpIsCheckedAndRestoresWhatItHeld) {
  Sql("CREATE TABLE shopmoney (id integer PRIMARY KEY, amount numeric(19,4)); "
      "INSERT INTO shopmoney VALUES (1, 12.3456), (2, -0.0001), (3, 922337203685477.5807); "
      "CREATE VIEW shopview AS SELECT id FROM shopmoney");
  const String dump = Folder + "ZTHVKCDB202401021530.dat";
  ASSERT_EQ(DumpServerDatabase(Address, dump, ".tmp-", nullptr, {"shopmoney", "ShopView"}), "");
  struct stat st {};
  ASSERT_EQ(::stat(dump.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_FALSE(std::filesystem::exists(dump + ".tmp-" + std::to_string(::getpid())));
  EXPECT_EQ(CheckServerDump(dump, {"SHOPMONEY", "shopview"}), "");
  const String missing = CheckServerDump(dump, {"shopmoney", "OrderInfo"});
  EXPECT_NE(missing.find("缺少数据表 OrderInfo"), String::npos) << missing;

  // Changed after the dump, then restored: as it was dumped.
  Sql("DELETE FROM shopmoney WHERE id = 1; UPDATE shopmoney SET amount = 0 WHERE id = 3; "
      "INSERT INTO shopmoney VALUES (4, 1)");
  ASSERT_EQ(RestoreServerDump(Address, dump), "");
  EXPECT_EQ(Sql("SELECT string_agg(id || ':' || amount, ',' ORDER BY id) FROM shopmoney"),
            "1:12.3456,2:-0.0001,3:922337203685477.5807");

  // A dump that asks for what the server's database does not hold is not
  // kept, and leaves the earlier one of its name as it was.
  const auto size = std::filesystem::file_size(dump);
  Sql("CREATE TABLE grown AS SELECT generate_series(1, 1000) AS n");
  EXPECT_NE(DumpServerDatabase(Address, dump, ".tmp-", nullptr, {"OrderInfo"}), "");
  EXPECT_EQ(std::filesystem::file_size(dump), size);
  EXPECT_EQ(CheckServerDump(dump, {"shopmoney"}), "");
  EXPECT_NE(CheckServerDump(dump, {"grown"}).find("缺少数据表 grown"), String::npos);
}

TEST_F(ServerDump, WhatIsNoDumpIsRefused) {
  const String text = Folder + "text.dat";
  WriteAll(text, "not a dump at all");
  EXPECT_NE(CheckServerDump(text, {}).find("不是有效的数据库服务器备份文件"), String::npos);
  EXPECT_NE(CheckServerDump(Folder + "absent.dat", {}).find("文件不存在"), String::npos);
  const String fifo = Folder + "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(CheckServerDump(fifo, {}).find("不是普通文件"), String::npos);
}

// A restore that fails half-way leaves the database as it was: one
// transaction.
TEST_F(ServerDump, ARestoreThatFailsChangesNothing) {
  Sql("CREATE TABLE kept (id integer PRIMARY KEY); INSERT INTO kept VALUES (1), (2)");
  const String dump = Folder + "kept.dat";
  ASSERT_EQ(DumpServerDatabase(Address, dump, ".tmp-", nullptr, {"kept"}), "");
  Sql("DELETE FROM kept; INSERT INTO kept VALUES (0); CREATE TABLE other (x integer); INSERT INTO other VALUES (7)");
  // The server refuses the restore's second statement.
  Sql("CREATE FUNCTION stop_restore() RETURNS event_trigger LANGUAGE plpgsql AS "
      "$$BEGIN RAISE EXCEPTION 'stopped'; END$$; "
      "CREATE EVENT TRIGGER stop_restore ON ddl_command_start WHEN TAG IN ('CREATE TABLE') "
      "EXECUTE FUNCTION stop_restore()");
  EXPECT_NE(RestoreServerDump(Address, dump).find("stopped"), String::npos);
  Sql("DROP EVENT TRIGGER stop_restore");
  EXPECT_EQ(Sql("SELECT string_agg(id::text, ',' ORDER BY id) FROM kept"), "0");
  EXPECT_EQ(Sql("SELECT x FROM other"), "7");
}

// The daily automatic backup on a connection to the server: the server's
// dump, made on its own thread while the program goes on, under the
// backups' name.
TEST_F(ServerDump, TheAutomaticBackupOnTheServerIsItsDump) {
  String ddl;
  for (const String& name : ProgramTableNames()) ddl += "CREATE TABLE " + name + " (x integer); ";
  Sql(ddl);
  TADOConnection conn(nullptr);
  conn.SetConnectionString("Provider=PostgreSQL;Data Source=" + ConnectionStringValue(Address.Host) +
                           ";Initial Catalog=" + Address.Database + ";User ID=" + Address.User + ";Password=");
  const String target = Folder + "Backup/ZTHVKCDB202405061200.dat";
  TBackgroundBackup backup(&conn, target);
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!backup.Step(8) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(backup.Finished());
  EXPECT_EQ(backup.Failure(), "");
  EXPECT_EQ(CheckServerDump(target, ProgramTableNames()), "");
  EXPECT_EQ(CheckRestoreFile(&conn, target), "");
  // A file of the database file is no backup of the server.
  WriteAll(Folder + "Backup/file.dat", "SQLite format 3");
  EXPECT_NE(CheckRestoreFile(&conn, Folder + "Backup/file.dat"), "");
}


// ---------------------------------------------------------------------------
// On the program's engine for the server.

TEST(DatabaseServerEngine, TheStartTellsAServerItCannotUseWithinItsLimit) {
  if (!TestOnServer()) GTEST_SKIP() << "not the server engine's run";
  const String file = "/shop/DataBase/ZTConF.ini";
  THVOption good;
  good.DBEngine = "PostgreSQL";
  good.SIPOrName = std::getenv("QUILLA_TEST_PGHOST");
  good.DBUserName = std::getenv("QUILLA_TEST_PGUSER");
  good.DBName = TestServerDatabase("start_check");
  EXPECT_EQ(ServerStartProblem(good, file), "");
  struct TCase {
    const char* What;
    String THVOption::*Key;
    String Value;
    const char* Told;
  } cases[] = {
      {"no server there", &THVOption::SIPOrName, String(QUILLA_TEST_TMP) + "/no-server-here", "无法使用数据库服务器"},
      {"no such database", &THVOption::DBName, "quilla_absent_db", "无法使用数据库服务器"},
      {"no such user", &THVOption::DBUserName, "quilla_absent_user", "无法使用数据库服务器"},
      // A host that never answers: the limit tells it.
      {"silent host", &THVOption::SIPOrName, "10.255.255.1", "数据库服务器"},
  };
  for (const TCase& c : cases) {
    THVOption option = good;
    option.*c.Key = c.Value;
    const auto start = std::chrono::steady_clock::now();
    const String problem = ServerStartProblem(option, file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kServerStartLimitMs + 1000)) << c.What;
    EXPECT_NE(problem.find(c.Told), String::npos) << c.What << ": " << problem;
    EXPECT_NE(problem.find(option.SIPOrName), String::npos) << c.What << ": " << problem;
  }
  // A database without the program's tables.
  THVOption bare = good;
  bare.DBName = "postgres";
  EXPECT_NE(ServerStartProblem(bare, file).find("没有Quilla的数据表"), String::npos);
}

// 数据库备份 and 数据库恢复 on the server, through the calls the window
// makes: the restore keeps the database it replaces as a dump, which
// undoes it.
TEST(DatabaseServerEngine, BackupAndRestoreOnTheServerKeepWhatTheyReplace) {
  if (!TestOnServer()) GTEST_SKIP() << "not the server engine's run";
  const String folder = TestFolder("engine_restore");
  TADOConnection conn(nullptr);
  conn.SetConnectionString(TestConnectionString(TestServerDatabase("backup_restore")));
  conn.LoginPrompt = false;
  conn.Open();
  conn.Execute("delete from PubSystemLog");
  conn.Execute("insert into PubSystemLog (EvenTime, EMPID, Remarks) values ('2024-01-01 10:00:00', 'a', 'before')");
  const String backup = folder + "Backup/ZTHVKCDB202401011000.dat";
  ASSERT_EQ(BackupDatabaseFile(&conn, folder + "DataBase/ZTHVKCDB.dat", backup), "");
  conn.Execute("insert into PubSystemLog (EvenTime, EMPID, Remarks) values ('2024-01-02 10:00:00', 'b', 'after')");
  String kept;
  const TDatabaseReplacement done = RestoreDatabaseFile(&conn, backup, folder + "DataBase/ZTHVKCDB.dat", kept);
  ASSERT_EQ(done.Failure + done.Refusal, "");
  ASSERT_TRUE(conn.Connected());
  auto remarks = [&] {
    String all;
    std::unique_ptr<TADOQuery> q = OpenQuery(&conn, "select Remarks from PubSystemLog order by EvenTime");
    for (q->First(); !q->Eof(); q->Next()) all += q->FieldByName("Remarks")->AsString() + ";";
    return all;
  };
  EXPECT_EQ(remarks(), "before;");
  EXPECT_NE(kept.find("ZTHVKCDB.恢复前-"), String::npos) << kept;
  // The kept dump undoes the restore.
  const String before = kept;
  String keptAgain;
  ASSERT_EQ(RestoreDatabaseFile(&conn, before, folder + "DataBase/ZTHVKCDB.dat", keptAgain).Failure, "");
  EXPECT_EQ(remarks(), "before;after;");
}

// Moving a shop: every table onto an empty server database in one
// transaction, compared and printed; a second move finds the rows there and
// writes nothing.
TEST(DatabaseServerEngine, AShopMovesOntoAnEmptyServerDatabaseOnce) {
  if (!TestOnServer()) GTEST_SKIP() << "not the server engine's run";
  const String folder = TestFolder("move");
  std::filesystem::copy_file(String(CORE_STAGE_DIR) + "/DataBase/ZTHVKCDB.dat", folder + "DataBase/ZTHVKCDB.dat");
  // An empty database, as the technician makes it.
  TServerAddress server;
  server.Host = std::getenv("QUILLA_TEST_PGHOST");
  server.User = std::getenv("QUILLA_TEST_PGUSER");
  const String db = "quilla_move_" + std::to_string(::getpid());
  Psql(server, "postgres", "DROP DATABASE IF EXISTS " + db);
  ASSERT_TRUE(Psql(server, "postgres", "CREATE DATABASE " + db).Succeeded());
  WriteServerOptions(folder, db);
  TADOConnection file(nullptr);
  file.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "DataBase/ZTHVKCDB.dat");
  file.Open();
  const std::int64_t dishes = OpenQuery(&file, "select count(*) as n from Menu")->FieldByName("n")->AsLargeInt();
  file.Close();
  std::ostringstream out;
  ASSERT_EQ(MoveToServer(folder, out), 0) << out.str();
  EXPECT_NE(out.str().find("Menu\t" + std::to_string(dishes) + "/" + std::to_string(dishes)), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("不一致"), std::string::npos) << out.str();
  std::ostringstream again;
  EXPECT_EQ(MoveToServer(folder, again), 1);
  EXPECT_NE(again.str().find("已经有数据"), std::string::npos) << again.str();
}


}  // namespace
