/*
 * Runs Jet-style SQL and keeps editable result sets over two engines, an SQLite file or a
 * PostgreSQL server, behind the ADO component classes. A connection owns one engine, picks its
 * kind from the connection string on opening, and keeps lists of the datasets and commands
 * attached to it. A dataset translates its select text, prepares it, binds parameters, packs the
 * rows into an arena and hands them over as records. While the field definitions are made, the
 * dataset also works out which table and key columns let a row be written back; posting and
 * deleting rest on that result. Commands and ExecSQL share the translation and binding but keep no
 * rows.
 */
#include "ADODB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

#include "DbText.h"
#include "classes/ComponentRefProperty.h"
#include "JetSql.h"
#include "PgEngine.h"
#include "SqliteEngine.h"

namespace {

// A text in the engine's dialect. Queries made for one reading (a sum, a
// next number) and statements run with parameters bring the same few texts
// again and again: their translations are kept (per engine's dialect), and
// forgotten all at once when there are many (texts holding values come and
// go).
const String& Translated(const TDbEngine* db, const String& text) {
  // The reference returned points into the kept map, and a later call with a new text may clear
  // that map. Callers here copy the text at once.
  constexpr std::size_t Limit = 128;
  // One slot for the file engine's dialect, one for the other, because the same source text
  // translates differently. The maps are per thread, so they need no lock.
  const bool file = dynamic_cast<const TSqliteDatabase*>(db) != nullptr;
  thread_local std::unordered_map<String, String> translated[2];
  auto& kept = translated[file ? 0 : 1];
  auto it = kept.find(text);
  if (it != kept.end()) return it->second;
  // Cleared before the new entry goes in, so the entry returned survives: the text that finds 128
  // kept leaves a map of one.
  if (kept.size() >= Limit) kept.clear();
  return kept.emplace(text, db->Translate(text)).first->second;
}

// The field type and size of a column of a declared Jet type.
TFieldType FieldTypeOfKind(TJetKind kind) {
  // Single and Double both become ftFloat; InternalInitFieldDefs tells them apart by Precision.
  // Unknown falls through to ftUnknown, which stands for a computed column until its values have
  // been read.
  switch (kind) {
    case TJetKind::Text: return ftWideString;
    case TJetKind::Memo: return ftMemo;
    case TJetKind::Boolean: return ftBoolean;
    case TJetKind::Byte: return ftWord;
    case TJetKind::Short: return ftSmallint;
    case TJetKind::Long: return ftInteger;
    case TJetKind::AutoNumber: return ftAutoInc;
    case TJetKind::Largeint: return ftLargeint;
    case TJetKind::Single: return ftFloat;
    case TJetKind::Double: return ftFloat;
    case TJetKind::Currency: return ftBCD;
    case TJetKind::DateTime: return ftDateTime;
    case TJetKind::Blob: return ftBlob;
    case TJetKind::Unknown: break;
  }
  return ftUnknown;
}

// Splits "a=b;c=\"d;e\"" into its pairs.
std::vector<std::pair<String, String>> ParseConnectionString(const String& s) {
  // Pairs come out in the order written and repeated keys are all kept; ConnectionParam then takes
  // the first match. The example above gives (a, b) and (c, d;e).
  std::vector<std::pair<String, String>> out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    std::size_t eq = s.find('=', i);
    std::size_t semi = s.find(';', i);
    // A piece without '=' before its ';' is skipped. In "x;a=b" the ';' is at 1 and the '=' at 3,
    // so reading goes on at 2.
    if (eq == String::npos || (semi != String::npos && semi < eq)) {
      i = semi == String::npos ? n : semi + 1;
      continue;
    }
    String key = dbtext::Trim(s.substr(i, eq - i));
    std::size_t v = eq + 1;
    while (v < n && s[v] == ' ') ++v;
    String value;
    if (v < n && (s[v] == '"' || s[v] == '\'')) {
      char q = s[v++];
      while (v < n) {
        if (s[v] == q) {
          // A doubled quote inside a quoted value stands for one quote: "a""b" reads as a"b. A
          // value whose quote is not closed runs to the end of the string.
          if (v + 1 < n && s[v + 1] == q) {
            value += q;
            v += 2;
            continue;
          }
          ++v;
          break;
        }
        value += s[v++];
      }
      // Whatever stands between the closing quote and the next ';' is dropped.
      std::size_t next = s.find(';', v);
      i = next == String::npos ? n : next + 1;
    } else {
      std::size_t next = s.find(';', v);
      value = dbtext::Trim(s.substr(v, (next == String::npos ? n : next) - v));
      i = next == String::npos ? n : next + 1;
    }
    out.emplace_back(key, value);
  }
  return out;
}

bool SameValue(const Variant& a, const Variant& b) {
  // Null and Empty count as the same value, so a field never set and one set to Null are no change
  // for an update.
  bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn;
  if (a.VType() != b.VType()) return a == b;
  // Two strings of one type are compared by their raw text; values of differing types are left to
  // Variant's own comparison.
  if (a.IsString()) return a.RawString() == b.RawString();
  return a == b;
}

}  // namespace

// ===========================================================================
// Parameters

QUILLA_PUBLISHED(TParameter,
  Property("Name", &Self::GetName, &Self::SetName),
  Property("DataType", &Self::DataType).Default(ftUnknown),
  Property("Direction", &Self::Direction).Default(pdInput),
  Property("Size", &Self::Size).Default(0))

QUILLA_IMPLEMENT_CLASS(TParameters)

TParameter::TParameter(TCollection* Collection) : TCollectionItem(Collection) {}

void TParameter::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TParameter*>(Source)) {
    Name = p->Name;
    DataType = p->DataType;
    Direction = p->Direction;
    Size = p->Size;
    Value = p->Value;
    return;
  }
  // A source that is not a TParameter goes to the base class, which decides what to do with it.
  TCollectionItem::Assign(Source);
}

TParameters::TParameters(TPersistent* Owner) : TOwnedCollection(Owner, classid(TParameter)) {}

TParameter* TParameters::CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction,
                                         int Size, const Variant& Value) {
  // No look is taken for a parameter already bearing the name. A second one may be added, and
  // FindParam then still returns the first.
  TParameter* p = AddParameter();
  p->Name = Name;
  p->DataType = DataType;
  p->Direction = Direction;
  p->Size = Size;
  p->Value = Value;
  return p;
}

TParameter* TParameters::FindParam(const String& Name) const {
  // Names match without regard to case and the first match wins; nullptr means none. ParamByName
  // raises an error instead.
  for (int i = 0; i < Count(); ++i)
    if (dbtext::EqualNoCase(Items(i)->Name, Name)) return Items(i);
  return nullptr;
}

TParameter* TParameters::ParamByName(const String& Name) const {
  TParameter* p = FindParam(Name);
  if (!p) DatabaseError("Parameter '" + Name + "' not found");
  return p;
}

void TParameters::ParseSQL(const String& SQL, bool DoCreate) {
  TParams parsed;
  parsed.ParseSQL(SQL, true);
  // Without DoCreate the collection is left as it was.
  if (!DoCreate) return;
  // Keep the values of parameters that stay; drop the others.
  std::vector<std::pair<String, Variant>> keep;
  // Only names and values are carried over; type, direction and size start afresh. With parameters
  // a and b and a new text naming :b and :c, b keeps its value, a goes and c is new.
  for (int i = 0; i < Count(); ++i) keep.emplace_back(Items(i)->Name, Items(i)->Value);
  BeginUpdate();
  Clear();
  for (int i = 0; i < parsed.Count(); ++i) {
    TParameter* p = AddParameter();
    p->Name = parsed[i]->Name;
    for (auto& k : keep)
      if (dbtext::EqualNoCase(k.first, p->Name)) p->Value = k.second;
  }
  EndUpdate();
}

// ===========================================================================
// TADOConnection

QUILLA_PUBLISHED(TADOConnection,
  Property("Connected", &Self::Connected, &Self::SetConnected).Default(false),
  Property("ConnectionString", &Self::GetConnectionString, &Self::SetConnectionString),
  Property("CommandTimeout", &Self::CommandTimeout).Default(30),
  Property("ConnectionTimeout", &Self::ConnectionTimeout).Default(15),
  Property("ConnectOptions", &Self::ConnectOptions).Default(coConnectUnspecified),
  Property("CursorLocation", &Self::CursorLocation).Default(clUseClient),
  Property("DefaultDatabase", &Self::DefaultDatabase),
  Property("IsolationLevel", &Self::IsolationLevel).Default(ilCursorStability),
  Property("KeepConnection", &Self::KeepConnection).Default(true),
  Property("LoginPrompt", &Self::LoginPrompt).Default(true),
  Property("Mode", &Self::Mode).Default(cmUnknown),
  Property("Provider", &Self::Provider),
  Property("AfterConnect", &Self::AfterConnect),
  Property("AfterDisconnect", &Self::AfterDisconnect),
  Property("BeforeConnect", &Self::BeforeConnect),
  Property("BeforeDisconnect", &Self::BeforeDisconnect))

String ConnectionStringValue(const String& Value) {
  // The reader ends a bare value at ';', trims its blanks and reads one that
  // begins with a quote as quoted.
  if (Value.find_first_of(";=\"'") == String::npos && dbtext::Trim(Value) == Value) return Value;
  // Quotes inside are doubled so that ParseConnectionString gives the value back unchanged: a"b
  // becomes "a""b". A value with none of the special characters and no outer blanks has already
  // been returned bare.
  String quoted = "\"";
  for (const char c : Value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// An engine exists from the start, closed, so Connected() can ask it without a null check. Open
// replaces it when the connection string calls for the other kind.
TADOConnection::TADOConnection(TComponent* AOwner)
    : TComponent(AOwner), FEngine(std::make_unique<TSqliteDatabase>()) {}

TSqliteDatabase* TADOConnection::FileEngine() const { return FEngine ? FEngine->File() : nullptr; }

bool TADOConnection::OnServer() const {
  // A provider named in the connection string takes precedence over the Provider property; case
  // and outer blanks do not matter.
  String provider = ConnectionParam("Provider");
  if (provider.empty()) provider = Provider;
  return dbtext::EqualNoCase(dbtext::Trim(provider), "PostgreSQL");
}

TADOConnection::~TADOConnection() {
  // Marks the component as being destroyed before Close, which then raises neither
  // BeforeDisconnect nor AfterDisconnect.
  Destroying();
  // An exception must not leave a destructor, so a failure to close is swallowed and the detaching
  // below still takes place.
  try {
    Close();
  } catch (...) {
  }
  // Loops over copies because SetConnection(nullptr) calls back into RegisterClient or
  // RegisterCommand, which erase from the very lists being walked.
  for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(FDataSets)) ds->SetConnection(nullptr);
  for (TADOCommand* c : std::vector<TADOCommand*>(FCommands)) c->SetConnection(nullptr);
}

void TADOConnection::SetConnectionString(const String& Value) {
  // An open connection is not reopened here: the new string is read at the next Open. The Provider
  // property follows the string only when that names one.
  if (Value == ConnectionString) return;
  ConnectionString = Value;
  String provider = ConnectionParam("Provider");
  if (!provider.empty()) Provider = provider;
}

String TADOConnection::ConnectionParam(const String& Key) const {
  // The string is parsed again on each call, so there is no parsed copy to keep in step. An absent
  // key and an empty value both give an empty string.
  for (auto& kv : ParseConnectionString(ConnectionString))
    if (dbtext::EqualNoCase(kv.first, Key)) return kv.second;
  return String();
}

String TADOConnection::DataSourceFile() const {
  String path = ConnectionParam("Data Source");
  // Backslashes become forward slashes: data\shop.db is opened as data/shop.db.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool TADOConnection::Connected() const { return FEngine->IsOpen(); }

void TADOConnection::SetConnected(bool Value) {
  // While the component is being loaded its other properties may not have been read yet, so the
  // wish to be connected is only noted and Loaded acts on it.
  if (ComponentState().Contains(csLoading)) {
    FStreamedConnected = Value;
    return;
  }
  if (Value) Open();
  else Close();
}

void TADOConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) {
    // Cleared before Open, so an opening that fails is not tried again by a later Loaded.
    FStreamedConnected = false;
    Open();
  }
}

void TADOConnection::Open(const String&, const String&) { Open(); }

void TADOConnection::Open() {
  if (Connected()) return;
  // Runs before the connection string is looked at, so a string changed by the handler already
  // counts for this opening, the choice of engine included.
  BeforeConnect(this);
  if (OnServer()) {
    // The engine follows the connection string: a server's when it names one.
    if (!dynamic_cast<TPgDatabase*>(FEngine.get())) FEngine = std::make_unique<TPgDatabase>();
    TPgConnectParams params;
    params.Server = ConnectionParam("Data Source");
    params.Database = ConnectionParam("Initial Catalog");
    params.User = ConnectionParam("User ID");
    params.Password = ConnectionParam("Password");
    // Set only when the string names one; otherwise the default in TPgConnectParams stays.
    if (const String name = ConnectionParam("Application Name"); !name.empty()) params.ApplicationName = name;
    // The callback captures this connection, which owns the engine it is handed to.
    params.SessionStarted = [this] { AfterSessionStart(this); };
    // The cast holds because the test above has just made sure that FEngine is a TPgDatabase.
    static_cast<TPgDatabase*>(FEngine.get())->Open(params);
    AfterConnect(this);
    return;
  }
  // A connection that last used the server has no file engine, so a closed one is put in its
  // place.
  if (!FEngine->File()) FEngine = std::make_unique<TSqliteDatabase>();
  String path = DataSourceFile();
  if (path.empty()) DatabaseError("The connection string names no data source", this);
  String mode = dbtext::Lower(ConnectionParam("Mode"));
  // Exclusive use comes from the Mode property or from the string's Mode text, which is compared
  // in lower case. "Share Deny Read|Share Deny Write" counts because both halves are found; either
  // alone does not.
  bool exclusive = Mode == cmShareExclusive || mode.find("share exclusive") != String::npos ||
                   (mode.find("share deny read") != String::npos && mode.find("share deny write") != String::npos);
  FEngine->File()->Open(path, exclusive);
  AfterConnect(this);
}

void TADOConnection::Close() {
  if (!Connected()) return;
  if (!ComponentState().Contains(csDestroying)) BeforeDisconnect(this);
  // The datasets close while the engine is still open. The copy guards the loop against handlers
  // that attach or detach a dataset during it.
  for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(FDataSets)) ds->Close();
  FEngine->Close();
  if (!ComponentState().Contains(csDestroying)) AfterDisconnect(this);
}

void TADOConnection::CheckConnected() {
  // This is what opens a connection on first use: the calls that run or read something go through
  // here, so a program need not call Open itself.
  if (!Connected()) Open();
}

int TADOConnection::Execute(const String& CommandText) {
  CheckConnected();
  // No binder is passed, so the text must hold its values itself. It is translated afresh, not
  // kept by Translated.
  return FEngine->Run(FEngine->Translate(CommandText), nullptr);
}

int TADOConnection::ExecuteNative(const String& CommandText) {
  CheckConnected();
  // The text goes to the engine as given, without translation, so it must already be in that
  // engine's dialect.
  return FEngine->Run(CommandText, nullptr);
}

int TADOConnection::Execute(const String& CommandText, int& RecordsAffected) {
  RecordsAffected = Execute(CommandText);
  return RecordsAffected;
}

int TADOConnection::BeginTrans() {
  CheckConnected();
  FEngine->BeginTransaction();
  // Returns the nesting depth after the start: a call inside a transaction already begun gives a
  // higher number, and each level needs its own commit or rollback.
  return FEngine->TransactionLevel();
}

void TADOConnection::CommitTrans() {
  // Unlike BeginTrans, this does not open a closed connection, since one could hold no transaction
  // to commit.
  if (!Connected()) DatabaseError("Connection is not open", this);
  FEngine->Commit();
}

void TADOConnection::RollbackTrans() {
  if (!Connected()) DatabaseError("Connection is not open", this);
  FEngine->Rollback();
}

bool TADOConnection::InTransaction() const { return Connected() && FEngine->TransactionLevel() > 0; }

TCustomADODataSet* TADOConnection::DataSets(int Index) const {
  if (Index < 0 || Index >= DataSetCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FDataSets[static_cast<std::size_t>(Index)];
}

void TADOConnection::RegisterClient(TCustomADODataSet* DataSet, bool Add) {
  // Adding twice or removing something absent does nothing, so callers need not keep track. The
  // list holds plain pointers and owns no dataset.
  auto it = std::find(FDataSets.begin(), FDataSets.end(), DataSet);
  if (Add && it == FDataSets.end()) FDataSets.push_back(DataSet);
  if (!Add && it != FDataSets.end()) FDataSets.erase(it);
}

void TADOConnection::RegisterCommand(TADOCommand* Command, bool Add) {
  auto it = std::find(FCommands.begin(), FCommands.end(), Command);
  if (Add && it == FCommands.end()) FCommands.push_back(Command);
  if (!Add && it != FCommands.end()) FCommands.erase(it);
}

// ===========================================================================
// TCustomADODataSet

QUILLA_PUBLISHED(TCustomADODataSet,
  Property("Connection", &Self::Connection, &Self::SetConnection),
  Property("ConnectionString", &Self::GetConnectionString, &Self::SetConnectionString),
  Property("CursorLocation", &Self::CursorLocation).Default(clUseClient),
  Property("CursorType", &Self::CursorType).Default(ctKeyset),
  Property("LockType", &Self::LockType).Default(ltOptimistic),
  Property("CommandType", &Self::CommandType).Default(cmdText),
  Property("MaxRecords", &Self::MaxRecords).Default(0),
  Property("IndexFieldNames", &Self::IndexFieldNames, &Self::SetIndexFieldNames),
  Property("MasterFields", &Self::MasterFields, &Self::SetMasterFields),
  Property("MasterSource", &Self::MasterSource, &Self::SetMasterSource),
  Property("Parameters", &Self::Parameters, &Self::SetParameters))

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner)
    : TDataSet(AOwner), FParameters(std::make_unique<TParameters>(this)) {}

TCustomADODataSet::~TCustomADODataSet() {
  try {
    Close();
  } catch (...) {
  }
  // Takes this dataset out of the connection's list, which would otherwise hold a dangling
  // pointer. FConnection is already null here if the connection went first.
  if (FConnection) FConnection->RegisterClient(this, false);
}

void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  // Only the pointer is dropped: the connection is on its way out, so nothing may be called on it.
  if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

void TCustomADODataSet::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  // Closed while still attached to the old connection, because the records and the select
  // statement belong to that connection's engine.
  if (Active()) Close();
  if (FConnection) {
    FConnection->RegisterClient(this, false);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterClient(this, true);
    // Registration lets the connection close this dataset; the free notification clears
    // FConnection if the connection is destroyed. Both are undone above for the old connection.
    FConnection->FreeNotification(this);
  }
}

void TCustomADODataSet::SetCommandText(const String& Value) {
  // Setting the same text again neither closes the dataset nor rebuilds its parameters.
  if (Value == FCommandText) return;
  if (Active()) Close();
  FCommandText = Value;
  FParameters->ParseSQL(Value, true);
}

void TCustomADODataSet::SetSort(const String& Value) {
  FSort = Value;
  // The sort text is a field list with ASC/DESC words separated by commas.
  String fieldNames;
  // "Name DESC,City" becomes "Name DESC;City", the form IndexFieldNames takes.
  for (char c : Value) fieldNames += c == ',' ? ';' : c;
  SetIndexFieldNames(fieldNames);
}

bool TCustomADODataSet::CanModify() const {
  // FUpdatable is settled by InternalInitFieldDefs: it needs a single source table and at least
  // one column by which to find a row again.
  return TDataSet::CanModify() && FUpdatable && LockType != ltReadOnly;
}

TADOConnection* TCustomADODataSet::ActiveConnection() {
  // A Connection that has been set wins over ConnectionString. Failing that, a private connection
  // is made on first need and kept for later calls.
  if (FConnection) return FConnection;
  if (!ConnectionString.empty()) {
    if (!FOwnConnection) FOwnConnection = std::make_unique<TADOConnection>(nullptr);
    FOwnConnection->SetConnectionString(ConnectionString);
    return FOwnConnection.get();
  }
  DatabaseError("Missing Connection or ConnectionString", this);
}

void TCustomADODataSet::BindParameters(TDbStatement& Stmt) {
  int n = Stmt.ParameterCount();
  // Statement parameters count from 1 and the collection from 0. A marker with a name is looked up
  // without its prefix; one without takes its position, so the third takes Items(2). A marker with
  // no parameter stops the run before any row is read.
  for (int i = 1; i <= n; ++i) {
    String name = Stmt.ParameterName(i);
    TParameter* p = nullptr;
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$')) p = FParameters->FindParam(name.substr(1));
    else if (i - 1 < FParameters->Count()) p = FParameters->Items(i - 1);
    if (!p) DatabaseError("Parameter '" + name + "' not found", this);
    Stmt.Bind(i, p->Value);
  }
}

// Packs the statement's current row and returns where it lies. While opening or active the bytes
// go to the records' own arena, otherwise to FInfoArena, whose rows serve only to work out field
// types.
template <class S>
const unsigned char* TCustomADODataSet::PackRow(S& stmt) {
  // Packed straight into the arena's free room.
  TRecordArena* arena = State() == dsOpening || Active() ? RecordArena() : &FInfoArena;
  // The first try uses whatever room is free; PackRow returns the size the row needs, even when
  // that exceeds the room. With 64 bytes free and a row of 100, room for 100 is asked for and the
  // row packed again. Commit comes last, so a failed try takes up nothing.
  std::size_t room = 0;
  unsigned char* p = arena->Room(stmt.PackedRowLeast(), &room);
  std::size_t size = stmt.PackRow(p, room);
  if (size > room) {
    p = arena->Room(size, &room);
    stmt.PackRow(p, room);
  }
  arena->Commit(size);
  return p;
}

Variant TCustomADODataSet::UnpackSlot(const TRecord& Record, int Slot) const {
  // A slot is the column's place in the select, and FReadKinds must come from the same select, as
  // it tells how the packed bytes are read.
  return UnpackValue(Record.Packed, Slot, static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(Slot)]));
}

TPlainValue TCustomADODataSet::PlainSlot(const TRecord& Record, int Slot) const {
  return PlainValue(Record.Packed, Slot, static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(Slot)]));
}

namespace {

// A kept statement is left reset, whether its rows were all read or not.
struct TResetAfter {
  // Not owned: the engine keeps the statement. The destructor runs on exceptions too, so a read
  // that fails halfway leaves the statement ready for its next use.
  TDbStatement* Stmt;
  ~TResetAfter() { Stmt->Reset(); }
};

}  // namespace

TDbStatement* TCustomADODataSet::SelectStatement(TDbEngine* db) {
  // The same text is read again and again (every refresh, every opening of
  // a query whose text did not change): its translation and its statement
  // are kept.
  const String text = SelectText();
  if (text != FSelectText || FSelectSql.empty()) {
    FSelectSql = Translated(db, text);
    FSelectText = text;
  }
  if (dbtext::Trim(FSelectSql).empty()) DatabaseError("CommandText does not return a result set", this);
  TDbStatement* stmt = &db->PrepareKept(FSelectSql);
  // The tables read are remembered with the engine and the stamp they were learnt under.
  // ReadingStamp compares these same two to decide whether it must prepare again.
  if (FSelectReadsEngine != db || FSelectReadsStamp != db->EverythingStamp() || FSelectReads != stmt->Reads) {
    FSelectReads = stmt->Reads;
    FSelectOpaque = stmt->Opaque;
    FSelectReadsEngine = db;
    FSelectReadsStamp = db->EverythingStamp();
  }
  return stmt;
}

template <class S>
void TCustomADODataSet::FetchRows(S& stmt) {
  while (stmt.Step()) {
    // Zero means no limit. The test follows Step, so with a limit of 10 the eleventh row is
    // stepped to but not packed. FFetched must be empty at the start, since its size is the count.
    if (MaxRecords > 0 && static_cast<int>(FFetched.size()) >= MaxRecords) break;
    FFetched.push_back(PackRow(stmt));
  }
}

void TCustomADODataSet::FetchAll(TDbStatement& stmt) {
  // The file engine's statements are stepped and packed by direct calls:
  // the per-row work of the file's readings is what it was before engines
  // had a common face.
  if (auto* file = dynamic_cast<TSqliteStatement*>(&stmt)) FetchRows(*file);
  else FetchRows(stmt);
}

void TCustomADODataSet::Fetch() {
  TADOConnection* conn = ActiveConnection();
  conn->CheckConnected();
  TDbEngine* db = conn->Engine();
  TDbStatement* stmt = SelectStatement(db);
  // Set up before the binding, so that a missing parameter also leaves the statement reset.
  TResetAfter reset{stmt};
  BindParameters(*stmt);
  FFetched.clear();
  FetchAll(*stmt);
  // Set last: rows from a reading that threw are not taken for a full set.
  FHaveFetched = true;
}

void TCustomADODataSet::InternalInitFieldDefs() {
  TADOConnection* conn = ActiveConnection();
  conn->CheckConnected();
  TDbEngine* db = conn->Engine();
  TDbStatement* stmt = SelectStatement(db);
  TResetAfter reset{stmt};
  int n = stmt->ColumnCount();
  if (n == 0) DatabaseError("CommandText does not return a result set", this);

  // Which table the rows come from: a query of one table can write back.
  std::set<String> tables;
  // Names are gathered in lower case, so one table reported in two spellings counts once. Computed
  // columns name no table and do not stop a query from being writable.
  for (int i = 0; i < n; ++i) {
    String t = stmt->ColumnTable(i);
    if (!t.empty()) tables.insert(dbtext::Lower(t));
  }
  const TDbTableInfo* table = nullptr;
  // A join yields two or more names, so table stays null and the dataset becomes read-only.
  if (tables.size() == 1) table = db->Table(*tables.begin());
  FBaseTable = table ? table->Name : String();

  FieldDefs()->Clear();
  FReadKinds.assign(static_cast<std::size_t>(n), 0);
  std::vector<bool> computed(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    String name = stmt->ColumnName(i);
    String unique = name;
    // Field names must differ: three columns called ID become ID, ID_1 and ID_2.
    for (int k = 1; FieldDefs()->IndexOf(unique) >= 0; ++k) unique = name + "_" + std::to_string(k);
    TFieldDef* d = FieldDefs()->AddFieldDef();
    d->Name = unique;
    int width = 0;
    TJetKind kind = JetKindOfDeclType(stmt->ColumnDeclType(i), &width);
    String origin = stmt->ColumnOrigin(i);
    if (table && !origin.empty()) {
      // Found by the column's origin, not its shown name. For "select Name as N" the field is N
      // while BaseColumn is Name, and it is BaseColumn that the writes use.
      if (const TDbColumnInfo* c = table->Find(origin)) {
        d->BaseTable = table->Name;
        d->BaseColumn = c->Name;
        d->AutoIncrement = c->AutoNumber;
        d->InPrimaryKey = c->PrimaryKey;
        // The engine assigns autonumbers, so the field is not open to editing; InternalPost leaves
        // such columns out of its updates as well.
        d->ReadOnly = c->AutoNumber;
      }
    }
    d->DataType = FieldTypeOfKind(kind);
    d->Size = kind == TJetKind::Text ? width : 0;
    if (kind == TJetKind::Currency) d->Size = 4, d->Precision = 19;
    if (kind == TJetKind::Single) d->Precision = 7;
    FReadKinds[static_cast<std::size_t>(i)] = static_cast<int>(kind);
    computed[static_cast<std::size_t>(i)] = kind == TJetKind::Unknown;
  }

  // Read the rows now: computed columns take the type of their values.
  // (Asked for the definitions alone, the rows go to the heap: no records
  // are being made.)
  BindParameters(*stmt);
  // The row pointers go before the arena they may point into is released.
  FFetched.clear();
  FInfoArena.Release();
  FetchAll(*stmt);
  // Only an opening goes on to use these rows, so InternalOpen need not run the query twice. If
  // just the definitions were asked for, a later opening fetches again.
  FHaveFetched = State() == dsOpening;
  for (int i = 0; i < n; ++i) {
    if (!computed[static_cast<std::size_t>(i)]) continue;
    // One column may hold values of several types, and the widest wins: text over fraction over
    // whole number. Values 1 and 2.5 give a Double, 1 and "x" a Text, and a single 64-bit value
    // makes a whole-number column Largeint.
    bool anyFloat = false, anyInt = false, anyText = false, big = false;
    std::size_t longest = 0;
    for (const unsigned char* row : FFetched) {
      Variant v = UnpackValue(row, i, TJetKind::Unknown);
      if (v.IsNull()) continue;
      if (v.IsFloat()) anyFloat = true;
      else if (v.IsOrdinal()) {
        anyInt = true;
        if (v.VType() == varInt64) big = true;
      } else {
        anyText = true;
        longest = std::max(longest, dbtext::CharLength(v.RawString()));
      }
    }
    // The column is then read as the kind its values make it.
    TFieldDef* d = FieldDefs()->Items(i);
    TJetKind kind;
    if (anyText) {
      d->DataType = ftWideString;
      // At least 255 characters, more if a value is longer: a longest value of 300 gives 300.
      d->Size = static_cast<int>(std::max<std::size_t>(longest, 255));
      kind = TJetKind::Text;
    } else if (anyFloat) {
      d->DataType = ftFloat;
      d->Precision = 15;
      kind = TJetKind::Double;
    } else if (anyInt) {
      d->DataType = big ? ftLargeint : ftInteger;
      kind = big ? TJetKind::Largeint : TJetKind::Long;
    } else {
      // No rows, or nothing but Nulls, tells nothing about the type, so the column is read as
      // text.
      d->DataType = ftWideString;
      d->Size = 255;
      kind = TJetKind::Text;
    }
    FReadKinds[static_cast<std::size_t>(i)] = static_cast<int>(kind);
  }

  // Where the written rows are found again: the table's key when the query
  // reads all of it, else every plain column (and exactly one row must match).
  FKeySlots.clear();
  FUpdatable = table != nullptr;
  FReadBack = false;
  // The kept insert text names the columns of the previous select, so it is dropped and built anew
  // at the first insert.
  FInsertColumns.clear();
  FInsertSql.clear();
  // Any autonumber or default in the table, even in a column the query does not read, makes an
  // insert read its row back.
  if (table)
    for (const auto& c : table->Columns)
      if (c.AutoNumber || c.HasDefault) FReadBack = true;
  FKeyIsUnique = false;
  if (table) {
    // All columns of the key must be among those read. With a key of two columns and only one
    // selected, its value could match several rows, so the key is not used.
    bool allKey = !table->PrimaryKey.empty();
    std::vector<int> slots;
    for (int k : table->PrimaryKey) {
      const String& col = table->Columns[static_cast<std::size_t>(k)].Name;
      int found = -1;
      for (int i = 0; i < n; ++i)
        if (dbtext::EqualNoCase(FieldDefs()->Items(i)->BaseColumn, col)) found = i;
      if (found < 0) allKey = false;
      else slots.push_back(found);
    }
    if (allKey) {
      FKeySlots = slots;
      // Tells InternalPost and InternalDelete that the key can match at most one row, which spares
      // them a savepoint.
      FKeyIsUnique = true;
    } else {
      for (int i = 0; i < n; ++i) {
        TFieldDef* d = FieldDefs()->Items(i);
        TJetKind kind = static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(i)]);
        // Floating columns are left out: their stored doubles need not equal
        // the rounded values read.
        if (!d->BaseColumn.empty() && kind != TJetKind::Single && kind != TJetKind::Double &&
            kind != TJetKind::Currency && kind != TJetKind::Memo && kind != TJetKind::Blob)
          FKeySlots.push_back(i);
      }
      // With nothing to match by, a WHERE would be empty and hit the whole table, so the dataset
      // is made read-only.
      if (FKeySlots.empty()) FUpdatable = false;
    }
  }
}

void TCustomADODataSet::InternalOpen() {
  // Uses the rows InternalInitFieldDefs read during this opening; when there are none, for
  // instance because it did not run, they are fetched here.
  if (!FHaveFetched) Fetch();
  FHaveFetched = false;
  // A record takes only the pointer to its packed bytes, so the arena has to live as long as the
  // records do.
  for (const unsigned char* row : FFetched) AddRecord(false).Packed = row;
  FFetched.clear();
  FFetched.shrink_to_fit();
}

void TCustomADODataSet::InternalClose() {
  FFetched.clear();
  FHaveFetched = false;
}

void TCustomADODataSet::InternalRefresh() { ReloadRecords(); }

String TCustomADODataSet::ReadingKey() {
  // An empty key means the reading must not be kept. A limit on rows rules it out, as the limit is
  // not part of the key.
  if (!KeepReadings || MaxRecords > 0) return String();
  ActiveConnection()->CheckConnected();
  // Has to come before FSelectSql is used below, because ReadingStamp prepares the select again
  // when its text has changed.
  const std::int64_t stamp = ReadingStamp();
  if (stamp < 0) return String();
  String key = FSelectSql + '\x1f' + std::to_string(stamp);
  for (int i = 0; i < FParameters->Count(); ++i) {
    const Variant& v = FParameters->Items(i)->Value;
    if (v.IsArray()) return String();
    // The type number goes in ahead of the value, so the text "1" and the whole number 1 give
    // different keys. Null and Empty add their type alone.
    key += '\x1f' + std::to_string(v.VType()) + ':';
    if (v.IsString()) {
      key += v.RawString();
    } else if (v.IsFloat() || v.VType() == varDate) {
      char digits[40];
      // Seventeen significant digits tell any two different doubles apart; fewer could give two
      // close values one key.
      std::snprintf(digits, sizeof digits, "%.17g", v.AsDouble());
      key += digits;
    } else if (!v.IsNull() && !v.IsEmpty()) {
      key += v.AsString();
    }
  }
  return key;
}

std::int64_t TCustomADODataSet::ReadingStamp() {
  TADOConnection* conn = ActiveConnection();
  // A negative stamp means the rows' state cannot be vouched for, and ReadingKey then returns no
  // key.
  if (!conn->Connected()) return -1;
  TDbEngine* db = conn->Engine();
  // Asked for on every use of rows kept: the tables the select text reads
  // are those learnt when it was last prepared while the text is the same
  // and nothing (a schema change above all) may have changed at all since.
  if (FSelectReadsEngine != db || FSelectReadsStamp != db->EverythingStamp() || SelectText() != FSelectText ||
      FSelectSql.empty())
    SelectStatement(db);
  return db->ReadingStamp(FSelectReads, FSelectOpaque);
}

void TCustomADODataSet::UpdateIndexDefs() {
  IndexDefs()->Clear();
  String table = IndexTable();
  if (table.empty()) return;
  TADOConnection* conn = ActiveConnection();
  conn->CheckConnected();
  for (const TDbIndexInfo& index : conn->Engine()->Indexes(table)) {
    TIndexOptions options;
    if (index.Unique) options << ixUnique;
    if (index.Primary) options << ixPrimary;
    if (!index.CaseInsFields.empty()) options << ixCaseInsensitive;
    // The primary index is listed as PrimaryKey whatever the engine calls it; the others keep
    // their names.
    IndexDefs()->Add(index.Primary ? String("PrimaryKey") : index.Name, index.Fields, options);
    IndexDefs()->Items(IndexDefs()->Count() - 1)->CaseInsFields = index.CaseInsFields;
  }
}

void TCustomADODataSet::Requery() {
  CheckBrowseMode();
  Close();
  Open();
}

bool TCustomADODataSet::BeginWrites() {
  // False means that no transaction was begun, so EndWrites must not be called for it.
  if (!Active() || !FUpdatable) return false;
  // Within a transaction the program began this is a savepoint in it.
  ActiveConnection()->BeginTrans();
  return true;
}

void TCustomADODataSet::EndWrites(bool Keep) {
  TADOConnection* conn = ActiveConnection();
  if (Keep) {
    conn->CommitTrans();
    return;
  }
  // The records held are those written: an edit not posted goes, and the
  // rows are read again once the table is back as it was.
  Cancel();
  conn->RollbackTrans();
  Refresh();
}

TDbStatement& TCustomADODataSet::Cached(const String& sql) {
  // The writes of a table are the same few texts whichever dataset makes
  // them, and the same after the dataset is closed and opened again: the
  // engine keeps their statements. Every parameter of them is bound before
  // each step.
  return ActiveConnection()->Engine()->PrepareKept(sql, false);
}

String TCustomADODataSet::KeyWhere(const TRecord& Record, std::vector<Variant>& args) const {
  // Each key column matched, Null to Null, as the engine compares it.
  const TDbEngine* db = const_cast<TCustomADODataSet*>(this)->ActiveConnection()->Engine();
  // Appends one argument for each term, in the order of the terms, behind what args already holds.
  // Callers rely on this to match arguments to '?' marks by position. They test FUpdatable first,
  // which InternalInitFieldDefs leaves true only with at least one key slot, so the text is not
  // empty.
  String where;
  for (int slot : FKeySlots) {
    TFieldDef* d = FieldDefs()->Items(slot);
    if (!where.empty()) where += " AND ";
    const Variant& v = Record.Values[static_cast<std::size_t>(slot)];
    const TJetKind kind = static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(slot)]);
    where += db->KeyTerm(db->QuoteName(d->BaseColumn), kind, FKeyIsUnique);
    args.push_back(db->KeyValue(v, kind));
  }
  return where;
}

String TCustomADODataSet::ReadValuesWhere(const TRecord& NewRecord, const TRecord& OldRecord,
                                          std::vector<Variant>& args) const {
  // Each column the write changes, outside the key, still holding the value
  // read. Money is matched within half of its last stored place and a
  // fraction within a millionth of it, as a file's binary fractions and a
  // single-precision value read back are not the number written; a date is left out (the engines store it as text
  // or number, and no edit window keeps one as a date).
  const TDbEngine* db = const_cast<TCustomADODataSet*>(this)->ActiveConnection()->Engine();
  // Each term starts with AND because the text is appended to that of KeyWhere. An argument is
  // added only for a term with a '?', so IS NULL adds none.
  String where;
  const int n = FieldDefs()->Count();
  for (int i = 0; i < n; ++i) {
    TFieldDef* d = FieldDefs()->Items(i);
    if (d->BaseColumn.empty() || d->AutoIncrement) continue;
    if (std::find(FKeySlots.begin(), FKeySlots.end(), i) != FKeySlots.end()) continue;
    const Variant& read = OldRecord.Values[static_cast<std::size_t>(i)];
    // Columns this write leaves alone are not checked, so another user's change to one of them
    // does not stop the update.
    if (SameValue(NewRecord.Values[static_cast<std::size_t>(i)], read)) continue;
    const TJetKind kind = static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(i)]);
    const String column = db->QuoteName(d->BaseColumn);
    if (kind == TJetKind::DateTime || kind == TJetKind::Blob || kind == TJetKind::Memo) continue;
    if (read.IsNull() || read.IsEmpty()) {
      where += " AND " + column + " IS NULL";
      continue;
    }
    // Worked out: a Currency read as 12.5 still matches a stored 12.50004 but not 12.5001. For a
    // Double stored as 1000 the allowed difference is 0.000001 * 1001, about 0.001.
    switch (kind) {
      case TJetKind::Currency:
        where += " AND abs(" + column + " - ?) < 0.00005";
        break;
      case TJetKind::Single:
      case TJetKind::Double:
        where += " AND abs(" + column + " - ?) <= 0.000001 * (1 + abs(" + column + "))";
        break;
      default:
        where += " AND " + column + " = ?";
    }
    args.push_back(read);
  }
  return where;
}

void TCustomADODataSet::InternalPost(TRecord& NewRecord, const TRecord* OldRecord, bool Inserted) {
  if (!FUpdatable) DatabaseError("Cannot modify a read-only dataset", this);
  TDbEngine* db = ActiveConnection()->Engine();
  int n = FieldDefs()->Count();
  if (Inserted) {
    // The columns given a value, and those values; the lists keep their
    // room from row to row.
    std::vector<const Variant*>& args = FPostArgs;
    std::vector<char>& columns = FPostColumns;
    args.clear();
    columns.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      TFieldDef* d = FieldDefs()->Items(i);
      const Variant& v = NewRecord.Values[static_cast<std::size_t>(i)];
      // Columns without a value are left out of the insert, not written as Null, so that the
      // table's own defaults and autonumbers apply.
      if (d->BaseColumn.empty() || v.IsNull() || v.IsEmpty()) continue;
      columns[static_cast<std::size_t>(i)] = 1;
      // Pointers into NewRecord, not copies; they are bound below before any value is read back
      // over them.
      args.push_back(&v);
    }
    // What the engine assigned (autonumbers, defaults) is read back: the
    // columns of the dataset's table, in slot order.
    String select;
    // Entry k is the field slot that column k of the read-back fills.
    std::vector<int> slots;
    if (FReadBack) {
      for (int i = 0; i < n; ++i) {
        TFieldDef* d = FieldDefs()->Items(i);
        if (d->BaseColumn.empty()) continue;
        select += (select.empty() ? "" : ", ") + db->QuoteName(d->BaseColumn);
        slots.push_back(i);
      }
    }
    const bool returning = !select.empty() && db->InsertReturns();
    // The text is rebuilt only when a different set of columns has values. Rows that fill the
    // first and third of three columns all give 1, 0, 1 and share one text.
    if (FInsertSql.empty() || columns != FInsertColumns) {
      const String table = db->QuoteName(FBaseTable);
      String cols, marks;
      for (int i = 0; i < n; ++i) {
        if (!columns[static_cast<std::size_t>(i)]) continue;
        cols += (cols.empty() ? "" : ", ") + db->QuoteName(FieldDefs()->Items(i)->BaseColumn);
        marks += marks.empty() ? "?" : ", ?";
      }
      // With A and C given out of A, B and C this makes INSERT INTO T (A, C) VALUES (?, ?), names
      // quoted as the engine wants. A row with no values at all needs the DEFAULT VALUES form, as
      // an empty column list is not valid SQL.
      FInsertSql = cols.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                : "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
      if (returning) FInsertSql += " RETURNING " + select;
      FInsertColumns = columns;
    }
    TDbStatement& st = Cached(FInsertSql);
    for (std::size_t k = 0; k < args.size(); ++k) st.Bind(static_cast<int>(k) + 1, *args[k]);
    auto readBack = [&](TDbStatement& back) {
      for (std::size_t k = 0; k < slots.size(); ++k)
        NewRecord.Values[static_cast<std::size_t>(slots[k])] =
            back.ColumnValue(static_cast<int>(k), static_cast<TJetKind>(FReadKinds[static_cast<std::size_t>(slots[k])]));
    };
    if (returning) {
      // The row comes back with the insert itself.
      try {
        if (st.Step()) readBack(st);
      } catch (...) {
        // The statement is kept by the engine and used again, so it is reset on failure as well.
        st.Reset();
        throw;
      }
      st.Reset();
      return;
    }
    st.Step();
    st.Reset();
    if (select.empty()) return;
    // Read the row back by the row id of the insert.
    std::int64_t rowid = db->LastInsertRowId();
    TDbStatement& back = Cached(db->ReadBackSql(select, db->QuoteName(FBaseTable)));
    back.BindInt(1, rowid);
    if (back.Step()) readBack(back);
    back.Reset();
    return;
  }
  const String table = db->QuoteName(FBaseTable);
  String sets;
  std::vector<Variant> args;
  for (int i = 0; i < n; ++i) {
    TFieldDef* d = FieldDefs()->Items(i);
    if (d->BaseColumn.empty() || d->AutoIncrement) continue;
    const Variant& nv = NewRecord.Values[static_cast<std::size_t>(i)];
    // Only changed columns are written, so two users who edit different columns of one row do not
    // overwrite each other.
    if (SameValue(nv, OldRecord->Values[static_cast<std::size_t>(i)])) continue;
    sets += (sets.empty() ? "" : ", ") + db->QuoteName(d->BaseColumn) + " = ?";
    // An Empty value is written as Null.
    args.push_back(nv.IsEmpty() ? Null() : nv);
  }
  // A post that changed nothing sends no statement and cannot fail on a row altered by someone
  // else.
  if (sets.empty()) return;
  // Arguments must follow the order of the '?' marks: first the SET values already in args, then
  // the key, then the values read. Changing A and B under a one-column key gives A, B, key.
  String where = KeyWhere(*OldRecord, args);
  if (UpdateCriteria == ucChangedColumns) where += ReadValuesWhere(NewRecord, *OldRecord, args);
  TDbStatement& st = Cached("UPDATE " + table + " SET " + sets + " WHERE " + where);
  for (std::size_t k = 0; k < args.size(); ++k) st.Bind(static_cast<int>(k) + 1, args[k]);
  // Without a unique key the WHERE may match several rows, and the count is known only after they
  // have been changed. The savepoint lets that be undone. A unique key matches one row or none, so
  // a failed match has changed nothing.
  if (!FKeyIsUnique) db->Savepoint();
  try {
    st.Step();
    st.Reset();
    int changed = db->Changes();
    // Zero means that the row is gone or no longer holds the values matched; more than one means
    // that the key columns did not single it out.
    if (changed != 1)
      DatabaseError("Row cannot be located for updating. Some values may have been changed since it was last read.", this);
  } catch (...) {
    // Reset before the rollback, so that the statement is no longer running when its work is
    // undone.
    st.Reset();
    if (!FKeyIsUnique) db->RollbackToSavepoint();
    throw;
  }
  if (!FKeyIsUnique) db->Release();
}

void TCustomADODataSet::InternalDelete(const TRecord& Record) {
  if (!FUpdatable) DatabaseError("Cannot modify a read-only dataset", this);
  TDbEngine* db = ActiveConnection()->Engine();
  std::vector<Variant> args;
  String where = KeyWhere(Record, args);
  TDbStatement& st = Cached("DELETE FROM " + db->QuoteName(FBaseTable) + " WHERE " + where);
  for (std::size_t k = 0; k < args.size(); ++k) st.Bind(static_cast<int>(k) + 1, args[k]);
  // Same rule as for an update: without a unique key, equal rows would all be deleted, so anything
  // but exactly one is rolled back and reported.
  if (!FKeyIsUnique) db->Savepoint();
  try {
    st.Step();
    st.Reset();
    int changed = db->Changes();
    if (changed != 1)
      DatabaseError("Row cannot be located for deleting. Some values may have been changed since it was last read.", this);
  } catch (...) {
    st.Reset();
    if (!FKeyIsUnique) db->RollbackToSavepoint();
    throw;
  }
  if (!FKeyIsUnique) db->Release();
}

int TCustomADODataSet::ExecuteText(const String& Text) {
  TADOConnection* conn = ActiveConnection();
  conn->CheckConnected();
  TDbEngine* db = conn->Engine();
  // A text with parameters tends to come back unchanged, so its translation is kept. One without
  // is likely to carry its values and is translated each time, which keeps it from crowding the
  // others out.
  const String sql = FParameters->Count() > 0 ? Translated(db, Text) : db->Translate(Text);
  return db->Run(sql, [this](TDbStatement& st) { BindParameters(st); });
}

// ===========================================================================
// TADOQuery, TADODataSet, TADOTable

QUILLA_PUBLISHED(TADOQuery,
  Property("SQL", &Self::SQL, &Self::SetSQL),
  Property("ParamCheck", &Self::ParamCheck).Default(true),
  Property("Prepared", &Self::Prepared).Default(false),
  Property("DataSource", &Self::DataSource))

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
  // Any change to the lines, made through SetSQL or on the list directly, reaches SQLChanged.
  FSQL->OnChange = TNotifyEvent(this, &TADOQuery::SQLChanged);
}

// Detached first, so that nothing the list does while being destroyed calls into a query that is
// half gone.
TADOQuery::~TADOQuery() { FSQL->OnChange = TNotifyEvent(); }

TStrings* TADOQuery::SQL() const { return FSQL.get(); }

// Copies the lines and keeps the query's own list, so the caller still owns Value. The change
// handler does the rest.
void TADOQuery::SetSQL(TStrings* Value) { FSQL->Assign(Value); }

void TADOQuery::SQLChanged(TObject*) {
  // The rows shown belong to the old text, so the query closes before the new one is taken.
  if (Active()) Close();
  FCommandText = FSQL->Text();
  // With ParamCheck off the parameters stay as the program set them up, and it must supply one for
  // each marker itself.
  if (ParamCheck) FParameters->ParseSQL(FCommandText, true);
}

String TADOQuery::SelectText() const { return FSQL->Text(); }

int TADOQuery::ExecSQL() {
  FRowsAffected = ExecuteText(FSQL->Text());
  return FRowsAffected;
}

QUILLA_PUBLISHED(TADODataSet,
  Property("CommandText", &Self::CommandText, &Self::SetCommandText))

TADODataSet::TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

QUILLA_PUBLISHED(TADOTable,
  Property("TableName", &Self::TableName, &Self::SetTableName),
  Property("ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false),
  Property("TableDirect", &Self::TableDirect).Default(false),
  Property("IndexName", &Self::IndexName, &Self::SetIndexName))

TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) { CommandType = cmdTable; }

void TADOTable::SetTableName(const String& Value) {
  if (Value == FTableName) return;
  if (Active()) Close();
  FTableName = Value;
}

void TADOTable::SetReadOnly(bool Value) {
  // An open table is closed on any assignment, even of the value it already has.
  if (Active()) Close();
  ReadOnly = Value;
}

String TADOTable::SelectText() const {
  if (FTableName.empty()) DatabaseError("Missing TableName property", const_cast<TADOTable*>(this));
  // The brackets keep a name with blanks, such as Order Items, together as one name; the
  // translation then turns the text into the engine's own form.
  return "select * from [" + FTableName + "]";
}

// ===========================================================================
// TADOCommand

QUILLA_PUBLISHED(TADOCommand,
  Property("Connection", &Self::Connection, &Self::SetConnection),
  Property("CommandText", &Self::GetCommandText, &Self::SetCommandText),
  Property("CommandType", &Self::CommandType).Default(cmdText),
  Property("ParamCheck", &Self::ParamCheck).Default(true),
  Property("Parameters", &Self::Parameters))

TADOCommand::TADOCommand(TComponent* AOwner) : TComponent(AOwner), FParameters(std::make_unique<TParameters>(this)) {}

TADOCommand::~TADOCommand() {
  // Without this the connection's destructor would call SetConnection on a command that no longer
  // exists.
  if (FConnection) FConnection->RegisterCommand(this, false);
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The connection is being destroyed, so the pointer is cleared without calling it.
  if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

void TADOCommand::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  // The old connection is left before the new one is joined, so the command stands in one list at
  // a time.
  if (FConnection) {
    FConnection->RegisterCommand(this, false);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterCommand(this, true);
    FConnection->FreeNotification(this);
  }
}

void TADOCommand::SetCommandText(const String& Value) {
  CommandText = Value;
  // Values of parameters whose names remain in the new text are kept, so a program may set values
  // and then vary the text.
  if (ParamCheck) FParameters->ParseSQL(Value, true);
}

int TADOCommand::Execute() {
  // A command has no connection string of its own to fall back on, as a dataset has, so a
  // Connection is required.
  if (!FConnection) DatabaseError("Missing Connection or ConnectionString", this);
  FConnection->CheckConnected();
  // For the two table types CommandText is a bare table name and is made into a select here.
  String text = CommandType == cmdTable || CommandType == cmdTableDirect ? "select * from [" + CommandText + "]" : CommandText;
  TDbEngine* db = FConnection->Engine();
  const String sql = FParameters->Count() > 0 ? Translated(db, text) : db->Translate(text);
  return db->Run(sql, [this](TDbStatement& st) {
    int n = st.ParameterCount();
    for (int i = 1; i <= n; ++i) {
      String name = st.ParameterName(i);
      TParameter* p = nullptr;
      // A ':' marker is looked up by name; any other takes the parameter at its place, so marker 2
      // takes Items(1). One that finds none raises an error before the statement is run.
      if (!name.empty() && name[0] == ':') p = FParameters->FindParam(name.substr(1));
      else if (i - 1 < FParameters->Count()) p = FParameters->Items(i - 1);
      if (!p) DatabaseError("Parameter '" + name + "' not found", this);
      st.Bind(i, p->Value);
    }
  });
}

int TADOCommand::Execute(int& RecordsAffected) {
  RecordsAffected = Execute();
  return RecordsAffected;
}
