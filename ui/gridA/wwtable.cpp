/*
 * Opens a dataset either on a named table or on the rows of a SQL or QBE text, and adds a text
 * filter, index choice by field, ranges and key searches. A non-empty query empties the table
 * name, index fields and master link, and a non-empty table name empties the query, so one source
 * is in force at a time. The query kind is decided and the filter lines are compiled before the
 * base reads records. The class refreshes its index list before searching it, and its find
 * routines keep a counter on the table raised while they run.
 */
#include "wwtable.h"

#include "Wwintl.h"
#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "wwFilterText.h"
#include "wwqbe.h"

bool FindKeyValues(TDataSet* Table, const std::vector<Variant>& Values);

QUILLA_PUBLISHED(TwwTable,
  WW_DATASET_EXTRAS_PROPERTIES,
  Property("TableName", &Self::GetTableName, &Self::SetTableName),
  Property("wwFilter", &Self::wwFilter, &Self::SetwwFilter),
  Property("Query", &Self::Query, &Self::SetQuery),
  Property("SyncSQLByRange", &Self::SyncSQLByRange).Default(false),
  Property("NarrowSearch", &Self::NarrowSearch).Default(false),
  Property("NarrowSearchUpperChar", &Self::NarrowSearchUpperChar).Default(WORD{255}),
  Property("ValidateWithMask", &Self::ValidateWithMask, &Self::SetValidateWithMask).Default(true),
  Property("LookupLinkLine", &Self::LookupLinkLine).Stored(false),
  Property("InLookupSearch", &Self::InLookupSearch).Stored(false))

namespace {

const char* kFailToSetFilter = "无法设置筛选条件";

// Raised for the duration of a find routine of the table.
struct TFindCount {
  TwwTable* Table;
  // Any other kind of dataset gives a null Table here, and the guard then counts nothing, so
  // callers can pass a plain TDataSet. It is a counter and not a flag, so that guards may nest.
  explicit TFindCount(TDataSet* DataSet) : Table(dynamic_cast<TwwTable*>(DataSet)) {
    if (Table) ++Table->InFindRecordCount;
  }
  ~TFindCount() {
    if (Table) --Table->InFindRecordCount;
  }
};

struct THourGlass {
  THourGlass() {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~THourGlass() {
    if (Screen) Screen->SetCursor(crDefault);
  }
};

// "City;Name" gives "City". Without a semicolon find returns npos, and substr then takes the whole
// text.
String FirstItem(const String& Text) { return Trim(Text.substr(0, Text.find(';'))); }

int ItemCount(const String& Text) {
  if (Trim(Text).empty()) return 0;
  int n = 1;
  for (char c : Text) n += c == ';';
  return n;
}

// The first `Count` fields of the current index, joined with ";".
String IndexPrefix(TDataSet* Table, int Count) {
  // A Count beyond the index is cut to the fields it has. With index fields CustNo, City, Date a
  // Count of 2 gives "CustNo;City".
  String prefix;
  for (int i = 0; i < Count && i < Table->IndexFieldCount(); ++i)
    prefix += (i ? ";" : "") + Table->IndexFields(i)->FieldName;
  return prefix;
}

// Compares texts without regard to case, field by field in index order. Values must not be longer
// than the index has fields; TableFindKey checks this before it calls. An empty list matches
// whatever record is current.
bool CurrentRecordMatches(TDataSet* Table, const std::vector<Variant>& Values) {
  if (!Table->Active() || Table->IsEmpty()) return false;
  for (std::size_t i = 0; i < Values.size(); ++i)
    if (LowerCase(Table->IndexFields(static_cast<int>(i))->Text()) != LowerCase(ValueText(Values[i]))) return false;
  return true;
}

}  // namespace

TwwTable::TwwTable(TComponent* AOwner) : TTable(AOwner) {}

TwwTable::~TwwTable() {
  FExtras.FreeLookupTables();
  // The flags belong to the dependants, so each pointer in the list must still be valid at this
  // point.
  for (bool* flag : DependantFlags) *flag = true;
  if (OnDestroy) OnDestroy(this);
  // The record filter must not be asked about records while the base goes.
  OnFilterRecord = TFilterRecordEvent();
}

void TwwTable::SetOnFilter(TwwFilterEvent Value) { FExtras.SetOnFilter(Value, true); }

void TwwTable::SetwwFilter(TStrings* Value) {
  FwwFilter->Assign(Value);
  // A closed table only stores the lines; InternalOpen compiles them later. On an open table a
  // refused text is reported, but the lines stay assigned.
  if (!Active()) return;
  // A text that cannot be read is refused with the reason when there is one
  // (a constant that is no value of its field, the nesting limit).
  String reason;
  if (!ApplyFilterText(wwFilterText(), this, FFilterHandle, false, &reason))
    MessageDlg(reason.empty() ? String(kFailToSetFilter) : kFailToSetFilter + ("\n" + reason), mtWarning,
               TMsgDlgButtons{mbOK}, 0);
}

void TwwTable::SetQuery(TStrings* Value) {
  if (Active()) Close();
  if (Value && Value->Count() > 0) {
    // The base setter is called directly. The link and index settings go too, since they name
    // fields of a table that is no longer the source.
    TTable::SetTableName("");
    SetIndexFieldNames("");
    SetMasterSource(nullptr);
    SetMasterFields("");
  }
  FQuery->Assign(Value);
}

void TwwTable::SetTableName(const String& Value) {
  if (!Value.empty()) FQuery->Clear();
  TTable::SetTableName(Value);
}

bool TwwTable::IsDBaseTable() const {
  if (TableType() == ttDBase) return true;
  return SameText(ExtractFileExt(TableName()), ".DBF");
}

bool IsParadoxTable(TDataSet* Table) {
  auto* t = dynamic_cast<TTable*>(Table);
  if (!t) return false;
  if (t->TableType() == ttParadox) return true;
  if (t->TableType() != ttDefault) return false;
  const String name = LowerCase(t->TableName());
  // For a table of default type the name decides: "orders.db" ends in b and passes, while
  // "orders.dbf" contains ".db" but ends in f and does not.
  return name.find(".db") != String::npos && !name.empty() && name.back() == 'b';
}

String TwwTable::wwFilterText() const {
  String text;
  bool first = true;
  for (int i = 0; i < FwwFilter->Count(); ++i) {
    String line = FwwFilter->Strings(i);
    TwwCharSet blanks;
    blanks.set(' ');
    blanks.set('\t');
    TrimRightChars(line, blanks);
    if (line.empty()) continue;
    text += first ? line : " AND (" + line + ")";
    first = false;
  }
  return text;
}

String TwwTable::RunQuery() const {
  // QueryType must already be settled for the current lines; OpenCursor and InternalInitFieldDefs
  // do that. A QBE text that cannot be translated raises a database error with the translator's
  // message.
  if (QueryType == "QBE") {
    TQbeStatement statement;
    String error;
    if (TranslateQBE(FQuery.get(), statement, error) != 0) DatabaseError(error, const_cast<TwwTable*>(this));
    return statement.Sql;
  }
  String text;
  for (int i = 0; i < FQuery->Count(); ++i) text += (i ? " " : "") + FQuery->Strings(i);
  return text;
}

void TwwTable::OpenCursor(bool InfoQuery) {
  if (HasQuery()) {
    String first = Trim(FQuery->Strings(0));
    QueryType = LowerCase(first.substr(0, first.find_first_of(" \t"))) == "query" ? "QBE" : "SQL";
    TTable::SetTableName("");
    SetIndexFieldNames("");
    SetMasterSource(nullptr);
    SetMasterFields("");
  }
  if (!InfoQuery) FExtras.PrepareFilter();
  TTable::OpenCursor(InfoQuery);
}

void TwwTable::InternalInitFieldDefs() {
  if (HasQuery() && !Active()) {
    // Field definitions of a query come from running it.
    String first = Trim(FQuery->Strings(0));
    QueryType = LowerCase(first.substr(0, first.find_first_of(" \t"))) == "query" ? "QBE" : "SQL";
  }
  TTable::InternalInitFieldDefs();
}

void TwwTable::InternalOpen() {
  // The filter text is compiled against the fields, before the records are
  // read through it.
  ApplyTableFilters(true);
  TTable::InternalOpen();
}

void TwwTable::CloseCursor() {
  FExtras.FreeLookupTables();
  TTable::CloseCursor();
  // The handle belongs to the filter compiled for this opening, so it is dropped with the cursor
  // and the next opening compiles again.
  FFilterHandle.clear();
}

String TwwTable::SelectText() const { return HasQuery() ? RunQuery() : TTable::SelectText(); }

String TwwTable::IndexTable() const { return HasQuery() ? String() : TTable::IndexTable(); }

bool TwwTable::IsSequenced() const { return !FExtras.OnFilter && wwFilterText().empty() && TTable::IsSequenced(); }

void TwwTable::DoBeforePost() {
  // The checks run before the base's step, so an exception raised by them stops the post before
  // that step is reached.
  FExtras.ValidateBeforePost();
  TTable::DoBeforePost();
}

void TwwTable::DoOnCalcFields() {
  // Lookup fields are filled first, so that the base's calculation step already finds their
  // values.
  FExtras.CalcLookupFields();
  TTable::DoOnCalcFields();
}

void TwwTable::ApplyTableFilters(bool Opening) {
  const String text = wwFilterText();
  if (text.empty()) return;
  // On opening a text that does not compile leaves the table unfiltered.
  ApplyFilterText(text, this, FFilterHandle, Opening);
}

// --- indexes ------------------------------------------------------------------

void TwwTable::UpdateIndexDefsIfNeeded() {
  ResolveDatabase();  // a closed table reads them from its database too
  // The list is read again when it is empty or when its first entry carries a name made from the
  // component's own, such as "Table1Index0" for Table1. Updated must be cleared first, or Update
  // could take the list as current.
  if (IndexDefs()->Count() == 0 || IndexDefs()->Items(0)->Name == Name() + "Index0") {
    IndexDefs()->Updated = false;
    IndexDefs()->Update();
  }
}

String IndexFieldsOf(TDataSet* Table, const String& IndexName) {
  const String name = IndexName.empty() ? String("PrimaryKey") : IndexName;
  for (int i = 0; i < Table->IndexDefs()->Count(); ++i)
    if (Table->IndexDefs()->Items(i)->Name == name) return Table->IndexDefs()->Items(i)->Fields;
  return {};
}

// Looks for the first index whose fields begin with the wanted ones and whose case option agrees.
// For "City" without Exact, "City;Name" fits, but "CityCode" does not, because the next character
// must be a semicolon. IndexName is left untouched when nothing fits, so callers preset it to "?".
bool FindIndexMatch(TDataSet* Table, const String& Fields, bool CaseInsensitive, bool Exact, String& IndexName) {
  const String wanted = UpperCase(Fields);
  for (int i = 0; i < Table->IndexDefs()->Count(); ++i) {
    TIndexDef* def = Table->IndexDefs()->Items(i);
    const String fields = UpperCase(def->Fields);
    if (fields.compare(0, wanted.size(), wanted) != 0) continue;
    if (def->Options.Contains(ixCaseInsensitive) != CaseInsensitive) continue;
    if (Exact ? fields.size() != wanted.size() : fields.size() > wanted.size() && fields[wanted.size()] != ';')
      continue;
    IndexName = def->Name;
    return true;
  }
  return false;
}

bool TwwTable::FindIndexForFields(const String& Fields, bool CaseSensitive, String& IndexName) {
  IndexName = "?";
  UpdateIndexDefsIfNeeded();
  // An index over exactly these fields wins over a longer one that merely starts with them.
  return FindIndexMatch(this, Fields, !CaseSensitive, true, IndexName) ||
         FindIndexMatch(this, Fields, !CaseSensitive, false, IndexName);
}

bool TwwTable::FindIndexForField(const String& Fields, String& IndexName) {
  IndexName = "?";
  UpdateIndexDefsIfNeeded();
  // Exactness outranks case handling: both exact tries, case-insensitive first, come before the
  // two tries for a longer index.
  return FindIndexMatch(this, Fields, true, true, IndexName) || FindIndexMatch(this, Fields, false, true, IndexName) ||
         FindIndexMatch(this, Fields, true, false, IndexName) || FindIndexMatch(this, Fields, false, false, IndexName);
}

String TwwTable::FirstIndexFieldName() {
  // IndexFieldNames takes precedence. An index known only by name has its fields looked up in the
  // index list, and a table with neither gives an empty text.
  if (!IndexFieldNames().empty()) return FirstItem(IndexFieldNames());
  if (IndexName().empty()) return {};
  UpdateIndexDefsIfNeeded();
  return FirstItem(IndexFieldsOf(this, IndexName()));
}

bool TwwTable::SetIndexForField(const String& Field) {
  if (Field.empty() || HasQuery()) return false;
  UpdateIndexDefsIfNeeded();
  // Without a master link an index that already starts with the field is kept, even when another
  // would fit more exactly.
  if (!MasterSource() && TextEquals(FirstIndexFieldName(), Field)) return true;
  String name = "?";
  {
    TFindCount counting(this);
    // Under a master link the index must still begin with the linked fields. With one master field
    // and a current index on CustNo, asking for City searches for "CustNo;City".
    if (!MasterSource() || IgnoreMasterLink)
      FindIndexForField(Field, name);
    else
      FindIndexForField(IndexPrefix(this, ItemCount(MasterFields())) + ";" + FirstItem(Field), name);
  }
  if (name == "?") return false;
  String current;
  // The index in use may be given by its fields, so it is turned into a name before the
  // comparison. If none is found, current is "?" and the switch below takes place.
  if (!IndexFieldNames().empty())
    FindIndexForField(IndexFieldNames(), current);
  else
    current = IndexName();
  if (UpperCase(current) != UpperCase(name)) {
    if (MasterSource()) ResetCurrentRange();
    SetIndexByName(name);
  }
  return true;
}

bool TwwTable::SetIndexForSelected(TStrings* Selected) {
  if (!Selected || Selected->Count() == 0) return false;
  const String line = Selected->Strings(0);
  // The field name is the part of the first line before the first tab.
  return SetIndexForField(line.substr(0, line.find('\t')));
}

void TwwTable::SetIndexByName(const String& Name) {
  UpdateIndexDefsIfNeeded();
  for (int i = 0; i < IndexDefs()->Count(); ++i)
    if (SameText(IndexDefs()->Items(i)->Name, Name)) {
      // The first entry of that name, in any case, is used. An unknown name leaves the current
      // index in place without a message.
      SwitchTableIndex(this, IndexDefs()->Items(i));
      return;
    }
}

// --- ranges and searches ---------------------------------------------------------

void TwwTable::ApplyRangeFrom(const std::vector<Variant>& Values) {
  CheckBrowseMode();
  SetRangeStart();
  for (std::size_t i = 0; i < Values.size() && static_cast<int>(i) < IndexFieldCount(); ++i)
    IndexFields(static_cast<int>(i))->SetAsVariant(Values[i]);
  // No key field is set after this call, so the range has a start but no upper value. Values
  // beyond the index fields were ignored above.
  SetRangeEnd();
  ApplyRange();
}

void ApplyRangeFromDataSet(TwwTable* Table, TDataSet* Source) {
  if (!Table || !Source || Table == Source) return;
  THourGlass busy;
  Table->DisableControls();
  try {
    Table->SetRangeStart();
    for (int i = 0; i < Table->IndexFieldCount(); ++i) {
      TField* key = Table->IndexFields(i);
      // Key fields are matched to the source by name; those the source lacks get no start value.
      if (TField* from = Source->FindField(key->FieldName)) key->SetAsString(from->Text());
    }
    Table->SetRangeEnd();
    Table->ApplyRange();
  } catch (...) {
    // Controls are enabled again on the failing path too, so that each DisableControls has its
    // counterpart before the exception goes on.
    Table->EnableControls();
    throw;
  }
  Table->EnableControls();
}

void TwwTable::ClearRange() {
  if (GlobalIntl && GlobalIntl->ReopenOnClearRange && IsSQLBased()) {
    TStringList layout;
    // The field layout is saved before Close and put back after Open, since the reopening would
    // otherwise lose it. This path needs a descendant whose IsSQLBased returns true; otherwise the
    // range is simply cancelled.
    FieldsToSelected(this, &layout);
    Close();
    Open();
    ApplySelectedToFields(this, &layout);
    return;
  }
  CancelRange();
}

void TwwTable::ResetCurrentRange() {
  // The key buffers of the range are made anew, so that nothing of an
  // earlier range is carried over to the next one.
  if (!Active() || State() != dsBrowse) return;
  SetRangeStart();
  SetRangeEnd();
  // Cancel leaves key entry without ApplyRange, so the emptied buffers do not become a range
  // themselves.
  Cancel();
}

bool TwwTable::IncrementalFind(const String& Text, int Position) {
  TFindCount counting(this);
  return TableIncrementalFind(this, Text, Position);
}

bool LocateValueCounted(TwwTable* Table, const String& FieldName, const String& Text, bool CaseSensitive,
                        bool Partial) {
  TFindCount counting(Table);
  return LocateFieldText(Table, Text, FieldName, CaseSensitive, Partial ? mtPartialMatchStart : mtExactMatch);
}

String ValueText(const Variant& Value) {
  // Numbers and booleans are given a fixed text form, because CurrentRecordMatches compares this
  // text with the text of the key field.
  switch (VarType(Value)) {
    case varBoolean: return Value.AsBoolean() ? "True" : "False";
    case varDouble:
    case varSingle:
    case varCurrency: return FloatToStr(Value.AsDouble());
    default: return VarToStr(Value);
  }
}

bool TableFindKey(TDataSet* Table, const std::vector<Variant>& Values) {
  if (!Table || Table->IndexFieldCount() == 0) return false;
  // This check also protects the loops below, which call IndexFields for every value without
  // testing the field count again.
  if (static_cast<int>(Values.size()) > Table->IndexFieldCount()) {
    MessageDlg("表 " + Table->Name() + "：FindKey 给出的查找值比索引 " + Table->IndexName() + " 的字段多", mtWarning,
               TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // A value that is no value of its key field matches no record.
  for (std::size_t i = 0; i < Values.size(); ++i)
    if (Values[i].IsString() && !IsValidTextForField(Table->IndexFields(static_cast<int>(i)), VarToStr(Values[i])))
      return false;
  TFindCount counting(Table);
  auto* t = dynamic_cast<TwwTable*>(Table);
  if (t && t->IsSQLBased() && t->SyncSQLByRange) {
    if (CurrentRecordMatches(t, Values) && t->InLookupLink) return true;
    // An empty first value finds nothing. Under a lookup link the present range stays; otherwise
    // it is cancelled, so that all records show again.
    if (Values.empty() || ValueText(Values[0]).empty()) {
      if (t->InLookupLink) return false;
      t->CancelRange();
      return false;
    }
    // A lookup link sets the same values as start and end: key 7 leaves only the records with 7.
    // Otherwise the range starts at 7 and runs on, so a miss stands on the next higher key.
    if (t->InLookupLink) {
      t->SetRangeStart();
      for (std::size_t i = 0; i < Values.size(); ++i) t->IndexFields(static_cast<int>(i))->SetAsVariant(Values[i]);
      t->SetRangeEnd();
      for (std::size_t i = 0; i < Values.size(); ++i) t->IndexFields(static_cast<int>(i))->SetAsVariant(Values[i]);
      t->ApplyRange();
    } else {
      t->ApplyRangeFrom(Values);
    }
    t->First();
    return CurrentRecordMatches(t, Values);
  }
  // A range left by a narrowing search would hide records from the key search, so it is lifted
  // first.
  if (t && t->NarrowSearch) t->CancelRange();
  if (CurrentRecordMatches(Table, Values)) return true;
  try {
    return FindKeyValues(Table, Values);
  } catch (const EConvertError&) {
    // A value that is no value of its key field matches no record.
    return false;
  }
}

// --- picture masks ------------------------------------------------------------------

void TwwTable::ReadParadoxMasks() {
  if (!FParadoxMasksToRead || !IsParadoxTable(this)) return;
  // While designing, a closed table returns with the flag still set, so the reading is done at a
  // later call. Otherwise it happens once.
  if (ComponentState().Contains(csDesigning) && !Active()) return;
  FParadoxMasksToRead = false;
  // The database keeps no validity checks with its tables: the list stays
  // empty and every field is without a table picture.
  FParadoxMasks->Clear();
}

bool TwwTable::GetParadoxPictureMask(const String& FieldName, String& Mask) {
  Mask.clear();
  if (!IsParadoxTable(this)) return false;
  ReadParadoxMasks();
  for (int i = 0; i < FParadoxMasks->Count(); ++i) {
    const String line = FParadoxMasks->Strings(i);
    const auto tab = line.find('\t');
    // A line is a field name, a tab and the mask. Without a tab substr yields the whole line, so
    // the tab is tested as well.
    if (line.substr(0, tab) == FieldName && tab != String::npos) {
      Mask = line.substr(tab + 1);
      return true;
    }
  }
  return false;
}
