// The desktop database engine's dataset classes, standing on the ADO
// datasets: a database is a file the connection string names (directly or
// through an alias of the session), a table is read whole and kept sorted
// by its index in memory, a query is SQL with ":name" parameters, and a
// stored procedure is a saved query (a view) of the file. Indexes, ranges,
// keys, filters and master-detail links are the dataset's own.
//
// The OLE stand-in lives here too: the program can start and stop OLE, but
// no automation server is installed, so creating one fails as it does on a
// machine without it.
#pragma once

#include <map>
#include <memory>

#include "db/ADODB.h"

QUILLA_ENUM(TTableType, ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII)

// A dataset of a named database of a session.
class TDBDataSet : public TCustomADODataSet {
  QUILLA_CLASS(TDBDataSet, TCustomADODataSet)
 public:
  explicit TDBDataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}
  // An alias of the session or the path of a database file; used when the
  // dataset has no Connection.
  String DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const String& Value);
  String SessionName() const { return FSessionName; }
  void SetSessionName(const String& Value) { FSessionName = Value; }

 protected:
  void InternalInitFieldDefs() override;
  // Points the dataset's own connection at its database.
  void ResolveDatabase();

 private:
  String FDatabaseName;
  String FSessionName;
};

class TTable : public TDBDataSet {
  QUILLA_CLASS(TTable, TDBDataSet)
 public:
  explicit TTable(TComponent* AOwner);
  String TableName() const { return FTableName; }
  void SetTableName(const String& Value);
  TTableType TableType() const { return FTableType; }
  void SetTableType(TTableType Value) { FTableType = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Exclusive() const { return FExclusive; }
  void SetExclusive(bool Value) { FExclusive = Value; }
  bool CanModify() const override { return !FReadOnly && TDBDataSet::CanModify(); }

 protected:
  String SelectText() const override;
  String IndexTable() const override { return FTableName; }

 private:
  String FTableName;
  TTableType FTableType = ttDefault;
  bool FReadOnly = false;
  bool FExclusive = false;
};

// SQL with ":name" parameters: ParamByName(...)->SetAsString(...) before
// Open or ExecSQL.
class TQuery : public TDBDataSet {
  QUILLA_CLASS(TQuery, TDBDataSet)
 public:
  explicit TQuery(TComponent* AOwner);
  ~TQuery() override;
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(TStrings* Value) { FSQL->Assign(Value); }
  TParams* Params() const { return FParams.get(); }
  void SetParams(TParams* Value) { FParams->Assign(Value); }
  // Raises EDatabaseError "Parameter 'X' not found".
  TParam* ParamByName(const String& Value) const { return FParams->ParamByName(Value); }
  int ParamCount() const { return FParams->Count(); }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  bool RequestLive() const { return FRequestLive; }
  void SetRequestLive(bool Value) { FRequestLive = Value; }
  void Prepare() {}
  void UnPrepare() {}
  // Runs the SQL as a statement; answers the rows it changed.
  int ExecSQL();
  int RowsAffected() const { return FRowsAffected; }

 protected:
  String SelectText() const override;
  void InternalInitFieldDefs() override;

 private:
  void SQLChanged(TObject* Sender);
  // Hands the values of Params to the statement's parameters.
  void CopyParams();
  std::unique_ptr<TStringList> FSQL;
  std::unique_ptr<TParams> FParams;
  bool FParamCheck = true;
  bool FRequestLive = false;
  int FRowsAffected = -1;
};

// A saved query of the database, opened as a dataset. It returns rows only:
// ExecProc raises EDatabaseError.
class TStoredProc : public TDBDataSet {
  QUILLA_CLASS(TStoredProc, TDBDataSet)
 public:
  explicit TStoredProc(TComponent* AOwner);
  ~TStoredProc() override;
  String StoredProcName() const { return FStoredProcName; }
  void SetStoredProcName(const String& Value);
  TParams* Params() const { return FParams.get(); }
  void SetParams(TParams* Value) { FParams->Assign(Value); }
  TParam* ParamByName(const String& Value) const { return FParams->ParamByName(Value); }
  void Prepare() {}
  void ExecProc();

 protected:
  String SelectText() const override;

 private:
  String FStoredProcName;
  std::unique_ptr<TParams> FParams;
};

using TPasswordEvent = TClosure<void(TObject* Sender, bool& Continue)>;

// The sessions of the engine: aliases naming database files, and the
// passwords of encrypted tables (kept, never needed by the files here).
class TSession : public TComponent {
  QUILLA_CLASS(TSession, TComponent)
 public:
  explicit TSession(TComponent* AOwner);
  String SessionName() const { return FSessionName; }
  void SetSessionName(const String& Value) { FSessionName = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  void Open() { FActive = true; }
  void Close() { FActive = false; }
  bool KeepConnections() const { return FKeepConnections; }
  void SetKeepConnections(bool Value) { FKeepConnections = Value; }

  // Aliases: a name standing for a database file ("PATH=" in Params, or
  // Path of AddStandardAlias). Names compare without regard to case.
  void AddStandardAlias(const String& Name, const String& Path, const String& DefaultDriver);
  void AddAlias(const String& Name, const String& Driver, TStrings* List);
  void DeleteAlias(const String& Name);
  bool IsAlias(const String& Name) const;
  void GetAliasNames(TStrings* List) const;
  void GetDatabaseNames(TStrings* List) const { GetAliasNames(List); }
  // The database file of a database name: the alias's path, else the name.
  String DatabaseFile(const String& DatabaseName) const;

  void AddPassword(const String& Password);
  void RemovePassword(const String& Password);
  void RemoveAllPasswords();
  // Asks OnPassword for passwords; true when it says to go on.
  bool GetPassword();
  TPasswordEvent OnPassword;

 private:
  String FSessionName = "Default";
  bool FActive = false;
  bool FKeepConnections = true;
  std::map<String, String> FAliases;  // upper-cased name -> path
  std::map<String, String> FAliasNames;
  std::vector<String> FPasswords;
};

// The default session, made on first use.
TSession* Session();

// ---------------------------------------------------------------------------
// OLE.

// The same result type the shell's calls answer with.
using HRESULT = LONG;
#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

class EOleError : public Exception {
  QUILLA_CLASS(EOleError, Exception)
 public:
  using Exception::Exception;
};

class EOleSysError : public EOleError {
  QUILLA_CLASS(EOleSysError, EOleError)
 public:
  EOleSysError(const String& Message, HRESULT ErrorCode) : EOleError(Message), ErrorCode(ErrorCode) {}
  HRESULT ErrorCode;
};

// Start and stop OLE for the thread; they always succeed (S_OK).
HRESULT OleInitialize(void* Reserved);
void OleUninitialize();
// No automation server is installed: raises EOleSysError "Invalid class
// string" (CO_E_CLASSSTRING) for any program id.
Variant CreateOleObject(const String& ClassName);
