// The engine's dataset classes over the ADO datasets, the sessions, and the
// OLE stand-in.
#include "db/DBTables.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TDBDataSet

QUILLA_PUBLISHED(TDBDataSet,
  Property("DatabaseName", &Self::DatabaseName, &Self::SetDatabaseName),
  Property("SessionName", &Self::SessionName, &Self::SetSessionName))

void TDBDataSet::SetDatabaseName(const String& Value) {
  // Assigning the same name returns early and leaves an open dataset open; a real change closes it
  // first, while the old name is still in place.
  if (Value == FDatabaseName) return;
  if (Active()) Close();
  FDatabaseName = Value;
}

// Turns the database name into a connection string just before use, so an alias may be added or
// redefined after `DatabaseName` is set. An explicit `Connection` wins, and an empty name leaves
// `ConnectionString` as it is. With alias `Sales` mapped to `C:\data\sales.mdb`, the string ends
// in `Data Source=C:\data\sales.mdb`.
void TDBDataSet::ResolveDatabase() {
  if (Connection() || FDatabaseName.empty()) return;
  ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Session()->DatabaseFile(FDatabaseName);
}

// The connection string has to be settled before the inherited step runs, and the index lookup
// comes after it.
void TDBDataSet::InternalInitFieldDefs() {
  ResolveDatabase();
  TCustomADODataSet::InternalInitFieldDefs();
  // An index chosen by name before opening orders the records from the start
  // (EDatabaseError "Index 'X' not found" for a name the table lacks).
  if (!IndexName().empty()) {
    IndexDefs()->Updated = false;
    IndexDefs()->Update();
    // The result is dropped; the call is made for the error it raises on an unknown name.
    IndexDefs()->Find(IndexName());
  }
}

// ---------------------------------------------------------------------------
// TTable

QUILLA_PUBLISHED(TTable,
  Property("Exclusive", &Self::Exclusive, &Self::SetExclusive).Default(false),
  Property("IndexName", &Self::IndexName, &Self::SetIndexName),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TableName", &Self::TableName, &Self::SetTableName),
  Property("TableType", &Self::TableType, &Self::SetTableType).Default(ttDefault))

TTable::TTable(TComponent* AOwner) : TDBDataSet(AOwner) { CommandType = cmdTable; }

void TTable::SetTableName(const String& Value) {
  if (Value == FTableName) return;
  if (Active()) Close();
  FTableName = Value;
}

// Unlike the name setters, this has no equality test, so assigning the current value also closes
// an open table.
void TTable::SetReadOnly(bool Value) {
  if (Active()) Close();
  FReadOnly = Value;
}

String TTable::SelectText() const {
  // `DatabaseError` raises, so the code below can rely on a name being present. The cast is needed
  // because this method is const and the error takes a non-const component.
  if (FTableName.empty()) DatabaseError("Missing TableName property", const_cast<TTable*>(this));
  // The engine's table names may carry the file's extension ("ORDERS.DB").
  String name = FTableName;
  // Only a dot in the last path part counts as an extension. `ORDERS.DB` becomes `ORDERS`, while
  // `data.v1/orders` stays whole because a slash follows its last dot.
  if (size_t dot = name.rfind('.'); dot != String::npos && name.find_first_of("/\\", dot) == String::npos)
    name.erase(dot);
  // The brackets let a name with spaces stand as one identifier, as in `select * from [ORDER
  // ITEMS]`.
  return "select * from [" + name + "]";
}

// ---------------------------------------------------------------------------
// TQuery

QUILLA_PUBLISHED(TQuery,
  Property("ParamCheck", &Self::ParamCheck, &Self::SetParamCheck).Default(true),
  Property("RequestLive", &Self::RequestLive, &Self::SetRequestLive).Default(false),
  Property("SQL", &Self::SQL, &Self::SetSQL))

TQuery::TQuery(TComponent* AOwner)
    : TDBDataSet(AOwner), FSQL(std::make_unique<TStringList>()), FParams(std::make_unique<TParams>()) {
  // Edits made directly on the list, not just through the `SQL` property, reach `SQLChanged` by
  // this handler.
  FSQL->OnChange = TNotifyEvent(this, &TQuery::SQLChanged);
}

// Unhooks the handler before the members are destroyed, so no change notice can reach a query that
// is partly gone.
TQuery::~TQuery() { FSQL->OnChange = TNotifyEvent(); }

// Any change to the text closes the query, since its open rows belong to the old statement.
// `FParams` is parsed again only while `ParamCheck` is on; with it off, the list stays as the
// caller left it.
void TQuery::SQLChanged(TObject*) {
  if (Active()) Close();
  if (FParamCheck) FParams->ParseSQL(FSQL->Text(), true);
}

String TQuery::SelectText() const { return FSQL->Text(); }

// Carries values from `FParams`, which callers fill, to `FParameters`, which is rebuilt from the
// current text each time. Matching is by name: for text with `:id` and `:day`, an `id` of 7 in
// `FParams` is copied, and an entry the text doesn't mention is skipped.
void TQuery::CopyParams() {
  FParameters->ParseSQL(FSQL->Text(), true);
  for (int i = 0; i < FParams->Count(); ++i) {
    TParam* p = FParams->Items(i);
    if (TParameter* target = FParameters->FindParam(p->Name)) {
      target->Value = p->Value;
      target->DataType = p->DataType;
    }
  }
}

// Copying here, at each build of the field definitions, picks up parameter values assigned since
// the query was last opened.
void TQuery::InternalInitFieldDefs() {
  CopyParams();
  TDBDataSet::InternalInitFieldDefs();
}

// Runs the statement without building field definitions, so it must do the two preparations itself
// that `InternalInitFieldDefs` does when opening: settle the connection string and copy the
// parameters.
int TQuery::ExecSQL() {
  ResolveDatabase();
  CopyParams();
  FRowsAffected = ExecuteText(FSQL->Text());
  return FRowsAffected;
}

// ---------------------------------------------------------------------------
// TStoredProc

QUILLA_PUBLISHED(TStoredProc,
  Property("StoredProcName", &Self::StoredProcName, &Self::SetStoredProcName))

TStoredProc::TStoredProc(TComponent* AOwner) : TDBDataSet(AOwner), FParams(std::make_unique<TParams>()) {
  CommandType = cmdStoredProc;
}

TStoredProc::~TStoredProc() = default;

void TStoredProc::SetStoredProcName(const String& Value) {
  if (Value == FStoredProcName) return;
  if (Active()) Close();
  FStoredProcName = Value;
}

// Reads the procedure by selecting from its name as if it were a table; an empty name raises
// first.
String TStoredProc::SelectText() const {
  if (FStoredProcName.empty()) DatabaseError("Missing StoredProcName property", const_cast<TStoredProc*>(this));
  return "select * from [" + FStoredProcName + "]";
}

// Always raises and runs nothing; `SelectText` is what supplies the statement for reading the
// rows.
void TStoredProc::ExecProc() {
  DatabaseError("Stored procedure " + FStoredProcName + " returns rows: open it instead", this);
}

// ---------------------------------------------------------------------------
// TSession

QUILLA_PUBLISHED(TSession,
  Property("Active", &Self::Active, &Self::SetActive).Default(false),
  Property("KeepConnections", &Self::KeepConnections, &Self::SetKeepConnections).Default(true),
  Property("SessionName", &Self::SessionName, &Self::SetSessionName),
  Property("OnPassword", &Self::OnPassword))

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {}

// Both maps share the upper-cased name as key, which makes aliases case-insensitive: adding
// `Sales` and then `SALES` leaves one entry, with the later path and spelling. `FAliasNames` keeps
// the spelling for display.
void TSession::AddStandardAlias(const String& Name, const String& Path, const String&) {
  FAliases[UpperCase(Name)] = Path;
  FAliasNames[UpperCase(Name)] = Name;
}

// Takes only the `PATH` entry from the list, in any letter case, and the last one wins if there
// are several. A null list or one without `PATH` still registers the alias, with an empty path.
void TSession::AddAlias(const String& Name, const String&, TStrings* List) {
  String path;
  for (int i = 0; List && i < List->Count(); ++i)
    if (SameText(List->Names(i), "PATH")) path = List->ValueFromIndex(i);
  AddStandardAlias(Name, path, String());
}

// Both maps must lose the key together, or `GetAliasNames` would list a name that `IsAlias`
// denies. An unknown name changes nothing.
void TSession::DeleteAlias(const String& Name) {
  FAliases.erase(UpperCase(Name));
  FAliasNames.erase(UpperCase(Name));
}

bool TSession::IsAlias(const String& Name) const { return FAliases.count(UpperCase(Name)) > 0; }

// Replaces whatever the list held; unlike in `AddAlias`, the list must not be null.
void TSession::GetAliasNames(TStrings* List) const {
  List->Clear();
  for (const auto& [key, name] : FAliasNames) List->Add(name);
}

// A name that is no alias comes back unchanged, so `DatabaseName` can also hold a file path
// directly.
String TSession::DatabaseFile(const String& DatabaseName) const {
  auto it = FAliases.find(UpperCase(DatabaseName));
  return it == FAliases.end() ? DatabaseName : it->second;
}

// Keeps each password once, in the order first added.
void TSession::AddPassword(const String& Password) {
  if (std::find(FPasswords.begin(), FPasswords.end(), Password) == FPasswords.end()) FPasswords.push_back(Password);
}

void TSession::RemovePassword(const String& Password) {
  FPasswords.erase(std::remove(FPasswords.begin(), FPasswords.end(), Password), FPasswords.end());
}

void TSession::RemoveAllPasswords() { FPasswords.clear(); }

// The answer starts as false and stays so when no handler is assigned.
bool TSession::GetPassword() {
  bool go = false;
  if (OnPassword) OnPassword(this, go);
  return go;
}

// The one shared session is built on the first call and lives until the program exits. It has no
// owner and callers must not delete it.
TSession* Session() {
  static TSession session(nullptr);
  return &session;
}

// ---------------------------------------------------------------------------
// OLE

QUILLA_IMPLEMENT_CLASS(EOleError)
QUILLA_IMPLEMENT_CLASS(EOleSysError)

HRESULT OleInitialize(void*) { return S_OK; }

// Nothing to release, as `OleInitialize` acquires nothing and just reports success.
void OleUninitialize() {}

// Throws for every class name, so callers need to handle `EOleSysError` and can't count on getting
// an object.
Variant CreateOleObject(const String&) { throw EOleSysError("Invalid class string", CO_E_CLASSSTRING); }
