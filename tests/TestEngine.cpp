#include "TestEngine.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"

namespace {

String ServerSetting(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw Exception(String(name) + " is not set: this test program does not run on the tests' database server");
  return value;
}

String ServerHost() { return ServerSetting("QUILLA_TEST_PGHOST"); }
String ServerUser() { return ServerSetting("QUILLA_TEST_PGUSER"); }

using TConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// A connection to the server's maintenance database, from which databases
// are made and dropped.
TConnection ConnectToServer() {
  const String host = ServerHost();
  const String user = ServerUser();
  const char* const keys[] = {"host", "user", "dbname", "connect_timeout", nullptr};
  const char* const values[] = {host.c_str(), user.c_str(), "postgres", "5", nullptr};
  TConnection c(PQconnectdbParams(keys, values, 0), &PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw Exception("cannot reach the tests' database server " + host + ": " + PQerrorMessage(c.get()));
  return c;
}

// Runs `sql`; answers the SQLSTATE of its failure, empty when it succeeded.
String Execute(PGconn* c, const String& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  String state;
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    state = code ? code : "?";
  }
  PQclear(r);
  return state;
}

// The databases this program made, each dropped when the process that made
// it ends (a forked copy of the program shares the list, not the
// databases).
class TMadeDatabases {
 public:
  void Add(const String& name) {
    std::lock_guard<std::mutex> hold(lock_);
    made_.push_back({getpid(), name});
  }
  ~TMadeDatabases() {
    std::vector<String> mine;
    for (const auto& [maker, name] : made_)
      if (maker == getpid()) mine.push_back(name);
    if (mine.empty()) return;
    try {
      TConnection c = ConnectToServer();
      for (const String& name : mine) Execute(c.get(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (...) {
      // The server is gone already: the next run starts a fresh one.
    }
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<pid_t, String>> made_;
};

TMadeDatabases& MadeDatabases() {
  static TMadeDatabases made;
  return made;
}

// `name` as an unquoted identifier: lower-case letters, digits and '_'.
String IdentifierPart(const String& name) {
  String id;
  for (unsigned char ch : name) {
    if (id.size() >= 40) break;
    id += std::isalnum(ch) && ch < 0x80 ? static_cast<char>(std::tolower(ch)) : '_';
  }
  return id;
}

}  // namespace

bool TestOnServer() {
  const char* engine = std::getenv("QUILLA_TEST_ENGINE");
  return engine && String(engine) == "postgresql";
}

String TestServerDatabase(const String& name) {
  TMadeDatabases& made = MadeDatabases();
  TConnection c = ConnectToServer();
  static std::atomic<int> count{0};
  // The process id keeps programs running at once apart; a name left by an
  // earlier program of the same id is passed over.
  for (int tries = 0; tries < 100; ++tries) {
    const int n = ++count;
    const String db = "t_" + IdentifierPart(name) + "_" + std::to_string(getpid()) + "_" + std::to_string(n);
    const String state = Execute(c.get(), "CREATE DATABASE " + db + " TEMPLATE quilla_stage");
    if (state.empty()) {
      made.Add(db);
      return db;
    }
    if (state != "42P04")  // duplicate_database
      throw Exception("cannot make the test database " + db + " on " + ServerHost() + ": " +
                      PQerrorMessage(c.get()));
  }
  throw Exception("no free name for the test database " + name);
}

String TestConnectionString(const String& db) {
  return "Provider=PostgreSQL;Data Source=" + ServerHost() + ";Initial Catalog=" + db + ";User ID=" +
         ServerUser() + ";Password=";
}

void WriteServerOptions(const String& folder, const String& db) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(folder) / "DataBase" / "ZTConF.ini";
  fs::create_directories(file.parent_path());
  if (!fs::exists(file)) fs::copy_file(fs::path(CORE_STAGE_DIR) / "DataBase" / "ZTConF.ini", file);
  TMemIniFile options(file.string());
  options.WriteString("ZTOption", "DBEngine", "PostgreSQL");
  options.WriteString("ZTOption", "SIPOrName", ServerHost());
  options.WriteString("ZTOption", "DBName", db);
  options.WriteString("ZTOption", "DBUserName", ServerUser());
  options.WriteString("ZTOption", "DBUserPWD", "");
  options.UpdateFile();
  if (chmod(file.c_str(), 0600) != 0) throw Exception("cannot restrict " + file.string());
}

TestWriteFault ReadOnlyFault() {
  if (TestOnServer()) return {"SET default_transaction_read_only = on", "SET default_transaction_read_only = off"};
  return {"PRAGMA query_only = 1", "PRAGMA query_only = 0"};
}

TestWriteFault DiskFault(const String& name, const String& event, const String& table, bool diskFull) {
  const String on = " before " + event + " on " + table;
  if (TestOnServer()) {
    // The server's own codes for the two, which its engine reads.
    const String code = diskFull ? "disk_full" : "io_error";
    return {"create function " + name + "_raise() returns trigger language plpgsql as 'begin raise exception using errcode = ''" +
                code + "''; end'; create trigger " + name + on + " for each row execute function " + name + "_raise()",
            "drop trigger " + name + " on " + table + "; drop function " + name + "_raise()"};
  }
  const String reason = diskFull ? "database or disk is full" : "disk I/O error";
  return {"create trigger " + name + on + " begin select raise(abort, '" + reason + "'); end", "drop trigger " + name};
}
