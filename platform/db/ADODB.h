// The ADO classes over the database file: the connection, queries, tables,
// datasets with a command text, and commands. Every dataset reads its rows
// into memory (a client-side cursor); edits, inserts and deletes on a query
// of one table are written back to that table by its key.
#pragma once

#include <map>
#include <memory>

#include "DB.h"
#include "classes/ComponentRef.h"

class TDbEngine;
class TDbStatement;
class TSqliteDatabase;
class TCustomADODataSet;
class TADOCommand;

QUILLA_ENUM(TConnectMode, cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite,
            cmShareExclusive, cmShareDenyNone)
QUILLA_ENUM(TCursorLocation, clUseServer, clUseClient)
QUILLA_ENUM(TCursorType, ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic)
QUILLA_ENUM(TADOLockType, ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic)
QUILLA_ENUM(TConnectOption, coConnectUnspecified, coAsyncConnect)
QUILLA_ENUM(TIsolationLevel, ilUnspecified, ilChaos, ilReadUncommitted, ilBrowse, ilCursorStability,
            ilReadCommitted, ilRepeatableRead, ilSerializable, ilIsolated)
QUILLA_ENUM(TCommandType, cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect)
QUILLA_ENUM(TParameterDirection, pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue)

// ---------------------------------------------------------------------------
// Parameters of a command text (":name" markers).

class TParameter : public TCollectionItem {
  QUILLA_CLASS(TParameter, TCollectionItem)
 public:
  explicit TParameter(TCollection* Collection);
  String Name;
  TFieldType DataType = ftUnknown;
  TParameterDirection Direction = pdInput;
  int Size = 0;
  Variant Value;
  String DisplayName() const override { return Name.empty() ? TCollectionItem::DisplayName() : Name; }
  const String& GetName() const { return Name; }
  void SetName(const String& v) { Name = v; }
  void Assign(TPersistent* Source) override;
};

class TParameters : public TOwnedCollection {
  QUILLA_CLASS(TParameters, TOwnedCollection)
 public:
  explicit TParameters(TPersistent* Owner);
  TParameter* Items(int Index) const { return static_cast<TParameter*>(TCollection::Items(Index)); }
  TParameter* operator[](int Index) const { return Items(Index); }
  TParameter* AddParameter() { return static_cast<TParameter*>(Add()); }
  TParameter* CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction, int Size,
                              const Variant& Value);
  TParameter* FindParam(const String& Name) const;
  // Raises EDatabaseError "Parameter 'X' not found".
  TParameter* ParamByName(const String& Name) const;
  Variant ParamValues(const String& Name) const { return ParamByName(Name)->Value; }
  void SetParamValues(const String& Name, const Variant& Value) { ParamByName(Name)->Value = Value; }
  // Rebuilds the list from the ":name" markers of a text, keeping the values
  // of parameters that stay.
  void ParseSQL(const String& SQL, bool DoCreate = true);
};

// ---------------------------------------------------------------------------
// A function of numbers that the program adds to the SQL of every database
// it opens, beside the engine's own and the Jet ones. It gives the same
// value for the same arguments; an argument that is Null makes it Null.
// Registered before the first database is opened (for example while the
// program's units are initialised).
using TSqlNumberFunction = double (*)(const double* Args, int Count);
void RegisterSqlNumberFunction(const char* Name, int Args, TSqlNumberFunction Function);

// The longest path, in bytes, at which a database file can be opened: the
// engine refuses longer ones ("unable to open database file"), keeping room
// for the journal beside the file.
int MaxDatabasePathBytes();

// A value as a connection string carries it: unchanged when plain, else in
// double quotes with its double quotes doubled, so that ';', '=', quotes or
// outer blanks in a password or name can never add or change attributes.
String ConnectionStringValue(const String& Value);

// ---------------------------------------------------------------------------
// The connection.

class TADOConnection : public TComponent {
  QUILLA_CLASS(TADOConnection, TComponent)
 public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  // "Provider=...;Data Source=<file>;Mode=Share Deny Read|Share Deny Write;..."
  // or, for a database server, "Provider=PostgreSQL;Data Source=<host | host:port |
  // socket folder>;Initial Catalog=<database>;User ID=<user>;Password=<password>".
  String ConnectionString;
  const String& GetConnectionString() const { return ConnectionString; }
  void SetConnectionString(const String& Value);
  TConnectMode Mode = cmUnknown;
  bool KeepConnection = true;
  bool LoginPrompt = true;
  TCursorLocation CursorLocation = clUseClient;
  TConnectOption ConnectOptions = coConnectUnspecified;
  TIsolationLevel IsolationLevel = ilCursorStability;
  String Provider;
  String DefaultDatabase;
  int CommandTimeout = 30;
  int ConnectionTimeout = 15;

  bool Connected() const;
  void SetConnected(bool Value);
  void Open();
  void Open(const String& UserID, const String& Password);
  void Close();
  // The value of a key of the connection string ("" when absent).
  String ConnectionParam(const String& Key) const;
  // The file the connection opens: the connection string's Data Source.
  String DataSourceFile() const;

  // Runs a statement; answers the rows it changed.
  int Execute(const String& CommandText);
  // Runs a text already in the engine's own dialect, untranslated: the
  // schema and the server's functions as the database builder writes them.
  int ExecuteNative(const String& CommandText);
  int Execute(const String& CommandText, int& RecordsAffected);

  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  int DataSetCount() const { return static_cast<int>(FDataSets.size()); }
  TCustomADODataSet* DataSets(int Index) const;

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  // On a server: called at the start of every session with the server, the
  // opening (before AfterConnect) and every reconnection after a lost
  // connection, for what a session holds (session locks). An exception it
  // raises fails the opening, or the statement that reconnected; the next
  // statement calls it again. The connection string's "Application Name"
  // names the session on the server ("Quilla" when absent).
  TNotifyEvent AfterSessionStart;

  // The engine under the connection (for the data-access classes): the
  // database file's or a server's, chosen by the connection string's
  // Provider when the connection opens.
  TDbEngine* Engine() const { return FEngine.get(); }
  // The file engine when the connection is on a database file (for work on
  // the file itself), nullptr when it is on a server.
  TSqliteDatabase* FileEngine() const;
  // Whether the connection string names a database server.
  bool OnServer() const;
  void RegisterClient(TCustomADODataSet* DataSet, bool Add);
  void RegisterCommand(TADOCommand* Command, bool Add);
  void CheckConnected();

  void Loaded() override;

 private:
  std::unique_ptr<TDbEngine> FEngine;
  std::vector<TCustomADODataSet*> FDataSets;
  std::vector<TADOCommand*> FCommands;
  bool FStreamedConnected = false;
};

// ---------------------------------------------------------------------------
// Datasets.

class TCustomADODataSet : public TDataSet {
  QUILLA_CLASS(TCustomADODataSet, TDataSet)
 public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  // A dataset may also name its own database ("Data Source=..."); it then
  // opens a connection of its own.
  String ConnectionString;
  const String& GetConnectionString() const { return ConnectionString; }
  void SetConnectionString(const String& Value) { ConnectionString = Value; }
  String CommandText() const { return FCommandText; }
  void SetCommandText(const String& Value);
  TCommandType CommandType = cmdText;
  TCursorLocation CursorLocation = clUseClient;
  TCursorType CursorType = ctKeyset;
  TADOLockType LockType = ltOptimistic;
  int MaxRecords = 0;
  // A refresh that asks again for the rows of the reading before (the same
  // text and values) while no table they come from has changed gets those
  // rows back without reading them anew; the two readings are held.
  bool KeepReadings = false;
  // How a row written back is found (the "Update Criteria" of the platform's
  // client cursor): by its key alone (ucKey), or by its key and the values
  // read of every column the write changes (ucChangedColumns), so that a
  // column another writer changed since the row was read is not written
  // over: the write then changes no row and raises the "Row cannot be
  // located for updating" error (see IsRowChangedSinceRead).
  enum TUpdateCriteria { ucKey, ucChangedColumns };
  TUpdateCriteria UpdateCriteria = ucKey;
  TParameters* Parameters() const { return FParameters.get(); }
  void SetParameters(TParameters* Value) { FParameters->Assign(Value); }
  // Client-side sort: "Field [ASC|DESC], ...".
  String Sort() const { return FSort; }
  void SetSort(const String& Value);
  bool CanModify() const override;
  // A number that stays the same while the rows a new reading of the
  // dataset's text (with the same parameter values) would give cannot have
  // changed, and grows when they may have: a reader that kept what it read
  // compares it with the number taken then. -1 when that cannot be told.
  std::int64_t ReadingStamp();
  // The table the dataset writes to ("" when it cannot write).
  const String& UpdateTable() const { return FBaseTable; }
  void Requery();
  bool BeginWrites() override;
  void EndWrites(bool Keep) override;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // The text the engine runs (a query's SQL, a table's select).
  virtual String SelectText() const { return FCommandText; }
  // The table whose indexes IndexDefs lists.
  virtual String IndexTable() const { return FBaseTable; }
  void UpdateIndexDefs() override;
  TADOConnection* ActiveConnection();

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost(TRecord& NewRecord, const TRecord* OldRecord, bool Inserted) override;
  void InternalDelete(const TRecord& Record) override;
  void InternalRefresh() override;
  String ReadingKey() override;

  // Runs a statement with the parameters bound; answers the rows changed.
  int ExecuteText(const String& Text);
  void BindParameters(TDbStatement& Stmt);

  String FCommandText;
  std::unique_ptr<TParameters> FParameters;

 private:
  void Fetch();
  // The statement of SelectText, kept by the engine across re-reads.
  TDbStatement* SelectStatement(TDbEngine* db);
  // Reads the rows of stmt into FFetched (the engine's own statement type
  // S, so that the calls per row are direct where the engine allows).
  template <class S>
  void FetchRows(S& stmt);
  // Keeps the current row of stmt, packed, in the record arena.
  template <class S>
  const unsigned char* PackRow(S& stmt);
  void FetchAll(TDbStatement& stmt);
  Variant UnpackSlot(const TRecord& Record, int Slot) const override;
  TPlainValue PlainSlot(const TRecord& Record, int Slot) const override;
  String KeyWhere(const TRecord& Record, std::vector<Variant>& args) const;
  // The terms of UpdateCriteria ucChangedColumns, each with its value in args.
  String ReadValuesWhere(const TRecord& NewRecord, const TRecord& OldRecord, std::vector<Variant>& args) const;
  TDbStatement& Cached(const String& sql);

  TADOConnection* FConnection = nullptr;
  std::unique_ptr<TADOConnection> FOwnConnection;
  String FSort;
  String FBaseTable;
  bool FUpdatable = false;
  bool FKeyIsUnique = false;
  bool FReadBack = false;  // the table assigns values on insert
  // The insert text of the last set of columns posted (a record posts the
  // columns that hold a value): made again only when that set changes.
  std::vector<char> FInsertColumns;
  std::vector<char> FPostColumns;         // the columns of the row being inserted
  std::vector<const Variant*> FPostArgs;  // and their values
  String FInsertSql;
  std::vector<int> FKeySlots;
  // Rows read ahead of InternalOpen, their values already in the arena.
  std::vector<const unsigned char*> FFetched;
  TRecordArena FInfoArena;  // rows read for the definitions alone
  bool FHaveFetched = false;
  std::vector<int> FReadKinds;
  // The last select text and its translation for the engine.
  String FSelectText;
  String FSelectSql;
  // The tables that translation reads, as the engine told them when it was
  // last prepared, and the engine and its everything-stamp then.
  std::vector<String> FSelectReads;
  bool FSelectOpaque = true;
  const TDbEngine* FSelectReadsEngine = nullptr;
  std::int64_t FSelectReadsStamp = -1;
};

class TADOQuery : public TCustomADODataSet {
  QUILLA_CLASS(TADOQuery, TCustomADODataSet)
 public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;
  TStrings* SQL() const;
  void SetSQL(TStrings* Value);
  bool ParamCheck = true;
  bool Prepared = false;
  // May sit on another form: freed, it leaves the query.
  TComponentRef<TDataSource> DataSource;
  // Runs the SQL as a command; answers the rows it changed.
  int ExecSQL();
  int RowsAffected() const { return FRowsAffected; }

 protected:
  String SelectText() const override;

 private:
  void SQLChanged(TObject* Sender);
  std::unique_ptr<TStringList> FSQL;
  int FRowsAffected = -1;
};

class TADODataSet : public TCustomADODataSet {
  QUILLA_CLASS(TADODataSet, TCustomADODataSet)
 public:
  explicit TADODataSet(TComponent* AOwner);
};

class TADOTable : public TCustomADODataSet {
  QUILLA_CLASS(TADOTable, TCustomADODataSet)
 public:
  explicit TADOTable(TComponent* AOwner);
  String TableName() const { return FTableName; }
  void SetTableName(const String& Value);
  bool ReadOnly = false;
  void SetReadOnly(bool Value);
  bool GetReadOnly() const { return ReadOnly; }
  bool TableDirect = false;
  bool CanModify() const override { return !ReadOnly && TCustomADODataSet::CanModify(); }

 protected:
  String SelectText() const override;
  String IndexTable() const override { return FTableName; }

 private:
  String FTableName;
};

class TADOCommand : public TComponent {
  QUILLA_CLASS(TADOCommand, TComponent)
 public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override;
  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  String CommandText;
  const String& GetCommandText() const { return CommandText; }
  void SetCommandText(const String& Value);
  TCommandType CommandType = cmdText;
  TParameters* Parameters() const { return FParameters.get(); }
  bool ParamCheck = true;
  // Runs the command text; answers the rows it changed.
  int Execute();
  int Execute(int& RecordsAffected);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TADOConnection* FConnection = nullptr;
  std::unique_ptr<TParameters> FParameters;
};
