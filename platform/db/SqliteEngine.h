// The database engine under the ADO classes: one SQLite file, its
// statements, the Jet functions the texts call, and the rules the Jet engine
// kept that SQLite does not (text lengths, autonumbers). Internal to the
// data-access layer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "DbEngine.h"
#include "Variants.h"

struct sqlite3;
struct sqlite3_stmt;

class TSqliteStatement;

// The files the engine opens beside the database file File: its rollback
// journal, its write-ahead log and that log's index, named as the engine
// names them (beside the file File's links lead to).
std::vector<String> EngineFilesBeside(const String& File);
// The first of the database file File (reached through its links) and
// EngineFilesBeside(File) (never through a link) at whose name lies
// something other than a plain file: a FIFO, a device, a socket, a folder
// or a link there would hold the engine's open for ever or be read and
// written as the database's own. Empty when there is none. Whatever is
// checked here, the engine itself opens no FIFO, device or socket in this
// program: it is refused as a file that cannot be opened.
String NotPlainEngineFile(const String& File);

// How long the program waits, in milliseconds, for another process's short
// read of its database file (a copy being taken, a look with a tool) to end
// before it takes the file for itself: the start's check and the open alike,
// so that a read beginning between the two does not stop the start.
constexpr int kShortReadWaitMs = 3000;

// Reads Bytes bytes at Offset of the database file Device/Inode through the
// handle by which an engine of this process holds it open, never opening the
// file again: the system ends every lock a process holds on a file when any
// one of its handles to that file is closed, so a file opened and closed
// beside the engine would take the engine's hold on its database with it.
// Empty when no engine of this process holds that file; otherwise whether
// the bytes were read.
std::optional<bool> ReadHeldDatabaseFile(dev_t Device, ino_t Inode, void* Buffer, int Bytes, std::int64_t Offset);

class TSqliteStatement final : public TDbStatement {
 public:
  TSqliteStatement(TSqliteDatabase* db, sqlite3_stmt* stmt) : Db(db), Stmt(stmt) {}
  ~TSqliteStatement() override;
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  // true while there is a row; raises EDatabaseError on failure.
  bool Step() override;
  void Reset() override;
  int ColumnCount() const override;
  String ColumnName(int i) const override;
  String ColumnDeclType(int i) const override;
  String ColumnTable(int i) const override;   // the base table of a plain column, or ""
  String ColumnOrigin(int i) const override;  // its name in that table, or ""
  // The value of a column in the current row: 1 integer, 2 float, 3 text, 4 blob, 5 null.
  int ColumnType(int i) const override;
  std::int64_t ColumnInt(int i) const override;
  double ColumnDouble(int i) const override;
  String ColumnText(int i) const override;
  // The value read as a variant of the Jet kind given.
  Variant ColumnValue(int i, TJetKind kind) const override;
  // The current row, every column, packed into `out` (see UnpackValue).
  // Returns the bytes the row takes; when that is more than `room`, what
  // was written is not to be used, and the row can be packed again into
  // that much room. PackedRowLeast is the room a row takes at least.
  std::size_t PackRow(unsigned char* out, std::size_t room) const override;
  std::size_t PackedRowLeast() const override;

  int ParameterCount() const override;
  String ParameterName(int i) const override;  // 1-based, as ":name" or "" for "?"
  void Bind(int i, const Variant& v) override;  // 1-based
  void BindText(int i, const String& s) override;
  void BindInt(int i, std::int64_t v) override;
  void BindDouble(int i, double v) override;
  void BindNull(int i) override;
  void ClearBindings() override;
  sqlite3_stmt* Handle() const { return Stmt; }

 private:
  TSqliteDatabase* Db;
  sqlite3_stmt* Stmt;
};

// What the schema says of a table and its columns (DbEngine.h).
using TSqliteColumnInfo = TDbColumnInfo;
using TSqliteTableInfo = TDbTableInfo;

// The file engine: one of the two engines under the ADO classes. Final, so
// that the datasets' per-row calls on its statements are direct calls.
class TSqliteDatabase final : public TDbEngine {
 public:
  TSqliteDatabase() = default;
  ~TSqliteDatabase() override;
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  // Opens an existing file; exclusive takes a lock that keeps every other
  // process out until Close. Raises EDatabaseError.
  void Open(const String& path, bool exclusive);
  void Close() override;
  bool IsOpen() const override { return Db != nullptr; }
  TSqliteDatabase* File() override { return this; }
  String Where() const override { return FPath; }
  String Translate(const String& jet) const override;
  String QuoteName(const String& name) const override;
  // Whether the file keeps its texts in UTF-8 (the engine's default).
  bool Utf8() const { return FUtf8; }
  const String& Path() const { return FPath; }

  // Runs one statement already in SQLite's dialect; answers the rows it changed.
  int Execute(const String& sql) override;
  std::unique_ptr<TSqliteStatement> Prepare(const String& sql);
  std::unique_ptr<TDbStatement> NewStatement(const String& sql) override;
  // The statement of a text read again and again (a dataset's select, read
  // on every opening and refresh), prepared once and kept while the file is
  // open and its schema unchanged. It is handed out reset and unbound; the
  // caller steps it and resets it when done, before the text is asked for
  // again. A caller that binds every parameter itself passes Unbind false:
  // the values of the last use are then replaced instead of cleared first.
  TSqliteStatement& PrepareKept(const String& sql, bool Unbind = true) override;
  // Runs every statement of a text in turn, calling Bind on each before it
  // runs; answers the rows the statements changed.
  int Run(const String& sql, const std::function<void(TDbStatement&)>& Bind) override;
  std::int64_t LastInsertRowId() const override;
  int Changes() const override;

  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  int TransactionLevel() const override { return FLevel; }

  // Savepoints around one write of a dataset, so that it is all or nothing
  // even inside a transaction the program began.
  void Savepoint() override;
  void Release() override;
  void RollbackToSavepoint() override;

  // The columns of a table, read from the schema; nullptr when no such table.
  const TSqliteTableInfo* Table(const String& name) override;
  std::vector<TDbIndexInfo> Indexes(const String& table) override;

  String KeyTerm(const String& quotedColumn, TJetKind kind, bool KeyColumn) const override;
  bool InsertReturns() const override { return false; }
  String ReadBackSql(const String& columns, const String& quotedTable) const override;

  // A number that stays the same while nothing the statement reads can have
  // changed, and grows when it may have: a write of this connection to a
  // table it reads, a commit of another connection, a change of the schema,
  // a rollback. -1 when the statement's rows cannot be told unchanged this
  // way (it calls a function whose value changes by itself, or reads no
  // table). A reader that keeps rows may use them again while the number
  // stays.
  std::int64_t ReadingStamp(const TSqliteStatement& Stmt);
  // The same for a statement known by the tables it reads (as its Reads and
  // Opaque told them).
  std::int64_t ReadingStamp(const std::vector<String>& Reads, bool Opaque) override;
  // Grows whenever anything may have changed at all (a schema change, a
  // rollback, another connection's commit): what was learnt of a statement
  // before, such as the tables it reads, holds while this stays.
  std::int64_t EverythingStamp() const override { return FEverything; }

  // That the database file is in use by another process, and by which.
  String InUseText() const;
  [[noreturn]] void RaiseError(const String& context = {}) const override;
  sqlite3* Handle() const { return Db; }

 private:
  void InstallRules();
  void RefreshRules();
  void RegisterFunctions();

  friend class TSqliteStatement;
  // What a statement being prepared reads and writes, told by the engine's
  // authorizer while it compiles the statement.
  struct TStatementUse {
    std::vector<String> Reads, Writes;
    bool Opaque = false;
  };
  static int Authorize(void* Self, int Action, const char* A, const char* B, const char* DbName, const char* Inner);
  static void RolledBack(void* Self);
  static int Committed(void* Self);
  sqlite3_stmt* PrepareUse(const char* sql, int bytes, const char** tail, TStatementUse& Use);
  void TableWritten(const String& LowerName);
  void Unsettled() { FEverything = ++FSerial; }
  void NoteWrites(const std::vector<String>& Tables);

  TStatementUse* FPreparing = nullptr;
  // Per table, the serial of its last possible change; FEverything is the
  // serial of the last change that may have touched every table.
  std::map<String, std::int64_t> FWritten;
  std::int64_t FSerial = 0;
  std::int64_t FEverything = 0;
  std::unique_ptr<TSqliteStatement> FDataVersion;
  std::int64_t FSeenDataVersion = -1;
  std::vector<String> FDeterministic;  // lower-case names of registered functions

  sqlite3* Db = nullptr;
  // The file open, as the system knows it (see ReadHeldDatabaseFile).
  dev_t FDevice = 0;
  ino_t FInode = 0;
  friend std::optional<bool> ReadHeldDatabaseFile(dev_t, ino_t, void*, int, std::int64_t);
  // Opened in exclusive locking mode: no other connection can change the
  // file until Close, so its data and schema versions change only by what
  // this connection does.
  bool FExclusive = false;
  bool FUtf8 = false;
  String FPath;
  int FLevel = 0;
  int FSavepoint = 0;
  // The engine itself rolled back the transaction the program began (a full
  // disk, an I/O error): what the program writes after it would otherwise
  // be committed statement by statement, leaving its unit of work half
  // done. Until the program ends the transaction, every statement fails.
  mutable bool FLost = false;
  void NoteLostTransaction() const;
  void CheckNotLost() const;
  std::map<String, std::unique_ptr<TSqliteTableInfo>> FTables;  // by lower-case name
  bool FTablesRead = false;
  // The kept statements by text, and the schema version they were prepared on.
  std::map<String, std::unique_ptr<TSqliteStatement>> FKept;
  std::unique_ptr<TSqliteStatement> FSchemaVersion;
  // The outermost transaction's statements, run at every write the program
  // groups: prepared once.
  std::unique_ptr<TSqliteStatement> FBegin, FCommit;
  void RunKept(std::unique_ptr<TSqliteStatement>& Stmt, const char* Sql);
  std::int64_t FKeptSchema = -1;
  // When the schema version was last read: inside a write transaction, how
  // many write transactions had ended, and the serial of everything.
  bool FKeptWriting = false;
  std::int64_t FKeptWritesEnded = 0;
  std::int64_t FKeptEverything = 0;
  std::int64_t FWritesEnded = 0;  // write transactions committed or rolled back

 public:
  // What a column accepts: a text of at most Width characters, or a whole
  // number within Lo..Hi (the Jet sizes of BYTE, SHORT and LONG).
  struct TColumnRule {
    String Name;
    int Width = 0;
    bool Ranged = false;
    std::int64_t Lo = 0, Hi = 0;
  };
  // The rules per table, by lower-case table name.
  std::map<String, std::vector<TColumnRule>> ColumnRules;
};
