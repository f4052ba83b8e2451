// The server engine under the ADO classes: a PostgreSQL database reached
// through libpq, chosen by a connection string whose Provider is
// "PostgreSQL" (see ADODB.h). Internal to the data-access layer.
//
// The texts are the program's Jet texts translated by JetToPostgres
// (JetPg.h); ":name" and "?" markers become $1.. here. Result columns get
// their Jet class and the original case of their names from the schema's
// column comments ("MenuID TEXT(20)"), computed columns from their type.
// Money is exact: a numeric is read straight into a Currency. A lost
// connection raises EDatabaseError; the next call reconnects, and nothing
// whose outcome is unknown is sent again.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "DbEngine.h"

struct pg_conn;
struct pg_result;

struct TPgConnectParams {
  String Server;    // host, host:port or a socket folder
  String Database;
  String User;
  String Password;
  // The name the server lists the session under (pg_stat_activity).
  String ApplicationName = "Quilla";
  // Run at the start of every session: the opening and every reconnection
  // after a lost connection (a new session keeps nothing of the last one's,
  // its session locks included). Its statements go to the new session; an
  // exception it raises fails the opening, or the call that reconnected,
  // and the next call runs it again.
  std::function<void()> SessionStarted;
};

class TPgDatabase;

class TPgStatement final : public TDbStatement {
 public:
  // Sql in the server's dialect, its parameters still ":name" or "?".
  TPgStatement(TPgDatabase* db, const String& sql, const String& keptName = String());
  ~TPgStatement() override;
  TPgStatement(const TPgStatement&) = delete;
  TPgStatement& operator=(const TPgStatement&) = delete;

  bool Step() override;
  void Reset() override;
  int ColumnCount() const override;
  String ColumnName(int i) const override;
  String ColumnDeclType(int i) const override;
  String ColumnTable(int i) const override;
  String ColumnOrigin(int i) const override;
  int ColumnType(int i) const override;
  std::int64_t ColumnInt(int i) const override;
  double ColumnDouble(int i) const override;
  String ColumnText(int i) const override;
  Variant ColumnValue(int i, TJetKind kind) const override;
  std::size_t PackRow(unsigned char* out, std::size_t room) const override;
  std::size_t PackedRowLeast() const override;

  int ParameterCount() const override { return static_cast<int>(FParamNames.size()); }
  String ParameterName(int i) const override;
  void Bind(int i, const Variant& v) override;
  void BindText(int i, const String& s) override;
  void BindInt(int i, std::int64_t v) override;
  void BindDouble(int i, double v) override;
  void BindNull(int i) override;
  void ClearBindings() override;

  // The text as sent to the server ($n markers).
  const String& Sql() const { return FSql; }
  int Changes() const { return FChanges; }

  // How a result column's text is read.
  enum class TClass : unsigned char { Text, Int, Bool, Float, Numeric, Bytea };
  struct TColumn {
    String Name, DeclType, Table, Origin;
    int Result = 0;  // its place in the server's result
    TClass Class = TClass::Text;
  };

 private:
  friend class TPgDatabase;
  void Describe() const;
  void Columns(const pg_result* r) const;
  void Execute();
  // Whether the text selects no row whatever the tables hold (see
  // NoRowsByConstruction in PgEngine.cpp): it then runs without the server.
  bool SelectsNothing();
  const char* Cell(int i, int* len) const;

  TPgDatabase* Db;
  String FSql;
  String FName;  // the server's name of the prepared statement, "" when run unprepared
  std::int64_t FPreparedOn = -1;  // the connection's generation it was prepared on
  std::vector<String> FParamNames;
  std::vector<std::optional<String>> FValues;
  pg_result* FResult = nullptr;
  int FRow = -1;
  int FRows = 0;
  bool FRan = false;
  int FChanges = 0;
  mutable bool FDescribed = false;
  mutable std::vector<TColumn> FColumns;
  // Its condition can hold for no row: Always; or only for an autonumber
  // below 1 of FEmptyColumn of FEmptyTable, which no row has.
  enum class TEmpty : unsigned char { No, Always, AutoNumberBelowOne };
  TEmpty FEmpty = TEmpty::No;
  String FEmptyTable, FEmptyColumn;
  signed char FEmptyKnown = -1;  // the autonumber's case looked up: 1 empty, 0 not
};

class TPgDatabase final : public TDbEngine {
 public:
  TPgDatabase() = default;
  ~TPgDatabase() override;
  TPgDatabase(const TPgDatabase&) = delete;
  TPgDatabase& operator=(const TPgDatabase&) = delete;

  // Connects (within 5 s); raises EDatabaseError naming the server and the reason.
  void Open(const TPgConnectParams& params);
  void Close() override;
  bool IsOpen() const override { return FConn != nullptr; }
  String Where() const override { return FParams.Server + "/" + FParams.Database; }
  const TPgConnectParams& Params() const { return FParams; }

  String Translate(const String& jet) const override;
  String QuoteName(const String& name) const override;

  int Execute(const String& sql) override;
  std::unique_ptr<TDbStatement> NewStatement(const String& sql) override;
  std::unique_ptr<TPgStatement> Prepare(const String& sql);
  TPgStatement& PrepareKept(const String& sql, bool Unbind = true) override;
  // A kept statement of the text, made (after room is made for it) but not
  // yet prepared on the server.
  std::unique_ptr<TPgStatement> NewKept(const String& sql);
  // Binds and runs a kept statement to its end; the rows it changed.
  int RunKept(TPgStatement& st, const std::function<void(TDbStatement&)>& Bind);
  int Run(const String& sql, const std::function<void(TDbStatement&)>& Bind) override;
  int Changes() const override { return FChanges; }

  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  int TransactionLevel() const override { return FLevel; }
  void Savepoint() override;
  void Release() override;
  void RollbackToSavepoint() override;

  const TDbTableInfo* Table(const String& name) override;
  std::vector<TDbIndexInfo> Indexes(const String& table) override;

  String KeyTerm(const String& quotedColumn, TJetKind kind, bool KeyColumn) const override;
  bool InsertReturns() const override { return true; }
  String ReadBackSql(const String&, const String&) const override { return String(); }
  std::int64_t LastInsertRowId() const override { return -1; }

  // The server cannot tell cheaply that nothing changed (other counters
  // write too): kept readings are always read again.
  std::int64_t ReadingStamp(const std::vector<String>&, bool) override { return -1; }
  std::int64_t EverythingStamp() const override { return FEverything; }

  [[noreturn]] void RaiseError(const String& context = {}) const override;
  pg_conn* Handle() const { return FConn; }

  // One table's columns as the server keeps them, by attribute number.
  struct TPgTable {
    TDbTableInfo Info;
    std::map<int, int> ByAttnum;  // attribute number -> index in Info.Columns (hidden ones absent)
    std::vector<int> Attnums;     // per column of Info.Columns
    std::vector<bool> CaseInsensitive;
    int RowKeyAttnum = 0;         // quilla_rowid's, 0 when none
    bool View = false;            // a view, not a table
  };
  const TPgTable* TableByOid(unsigned oid);

 private:
  friend class TPgStatement;
  // Runs one call to the server: reconnects first when the connection was
  // lost and no transaction was open; inside a transaction guards the
  // statement with a savepoint so that a failed one leaves the
  // transaction usable (as on the file). Raises EDatabaseError.
  // Queue, when given, queues the statement (and what it needs first) in a
  // pipeline and answers how many queries it queued, 0 when it could not:
  // a guarded statement then goes with its savepoint and the savepoint's
  // release in one round trip to the server.
  pg_result* Call(const std::function<pg_result*()>& Send, bool Guard, const std::function<int()>& Queue = {});
  // A query of the server's catalog with one text parameter ($1), sent as Call sends it.
  pg_result* CatalogQuery(const char* Sql, const String& Value);
  // Begins is true when the statement is the first of the program's
  // transaction, whose BEGIN is still to be sent: it goes with the
  // statement, which needs no savepoint (a failure rolls the whole
  // transaction back, as nothing came before it, and the BEGIN is sent
  // again with the next statement).
  pg_result* Pipelined(const std::function<int()>& Queue, bool Begins);
  // Sends the BEGIN of the program's transaction when it is still to be sent.
  void SendBegin();
  void Simple(const String& sql);  // a statement with no rows and no parameters, unguarded
  void CheckUsable();
  void AfterConnect();
  [[noreturn]] void Lost(const String& reason);
  [[noreturn]] void Failed(pg_result* r);
  void SchemaChanged();
  String ServerName() const { return FParams.Server; }

  pg_conn* FConn = nullptr;
  TPgConnectParams FParams;
  std::int64_t FGeneration = 0;  // grows at each (re)connection: prepared statements are the connection's
  std::int64_t FEverything = 0;
  std::int64_t FKeptSerial = 0;
  int FLevel = 0;
  // The program began its transaction and nothing was sent in it yet: its
  // BEGIN goes to the server with the first statement, in the same round
  // trip, and a transaction with no statement sends nothing at all.
  bool FBeginPending = false;
  int FSavepoint = 0;
  std::vector<bool> FSavepointBegan;  // per savepoint: whether it began the transaction
  int FChanges = 0;
  // The connection was lost inside the program's transaction: it failed,
  // and every statement fails until the program ends it.
  bool FLost = false;
  // The session's start (SessionStarted) has not been run through yet.
  bool FSessionUnready = false;
  // SessionStarted is running: its own statements go straight to the session.
  bool FStarting = false;
  std::map<String, std::unique_ptr<TPgStatement>> FKept;
  std::map<unsigned, std::unique_ptr<TPgTable>> FTables;  // by table oid
  std::map<String, unsigned> FTableOids;                  // by lower-case name
};
