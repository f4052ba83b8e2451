// The family's table dataset: a table of the database, or instead the rows
// of a SQL or QBE text, with the lists the grids and edit controls read, a
// text filter in the family's filter language, the record filter event,
// index choice by field names, ranges, key searches and picture masks.
#pragma once

#include <vector>

#include "db/DBTables.h"
#include "wwDataSetExtras.h"

class TwwTable : public TTable {
  QUILLA_CLASS(TwwTable, TTable)
 public:
  explicit TwwTable(TComponent* AOwner);
  ~TwwTable() override;

  WW_DATASET_EXTRAS_MEMBERS
  bool ValidateWithMask() const { return FExtras.ValidateWithMask; }
  void SetValidateWithMask(bool Value) { FExtras.ValidateWithMask = Value; }
  // Stores the event and installs it at once (or removes it).
  void SetOnFilter(TwwFilterEvent Value);

  // Filter condition lines, joined by AND; compiled on open and on change.
  TStrings* wwFilter() const { return FwwFilter.get(); }
  void SetwwFilter(TStrings* Value);
  // SQL or QBE text run instead of opening the table.
  TStrings* Query() const { return FQuery.get(); }
  void SetQuery(TStrings* Value);
  // A non-empty name clears Query.
  void SetTableName(const String& Value);
  String GetTableName() const { return TableName(); }
  bool SyncSQLByRange = false;
  bool NarrowSearch = false;
  WORD NarrowSearchUpperChar = 255;

  // "SQL" or "QBE", decided when the table opens with Query lines.
  String QueryType = "SQL";
  // Raised while a find routine of the table runs.
  int InFindRecordCount = 0;
  bool InLookupLink = false;
  bool InLookupSearch = false;
  bool IgnoreMasterLink = false;
  // The lookup link line the table was opened for (as a lookup table).
  String LookupLinkLine;
  // Called while the table is destroyed, before its base is.
  TNotifyEvent OnDestroy;
  // Flags set to true when the table is destroyed (its dependants' flags).
  std::vector<bool*> DependantFlags;

  bool IsDBaseTable() const;
  // The filter text: the wwFilter lines, the first as it is, each further
  // one appended as " AND (" line ")".
  String wwFilterText() const;
  // The SQL text of Query (joined with blanks), or the QBE text translated.
  String RunQuery() const;

  void UpdateIndexDefsIfNeeded();
  // The name of the index over the fields ("?" when none fits).
  bool FindIndexForFields(const String& Fields, bool CaseSensitive, String& IndexName);
  bool FindIndexForField(const String& Fields, String& IndexName);
  String FirstIndexFieldName();
  bool SetIndexForField(const String& Field);
  bool SetIndexForSelected(TStrings* Selected);
  void SetIndexByName(const String& Name);

  // The records from the values onward.
  void ApplyRangeFrom(const std::vector<Variant>& Values);
  void ClearRange();
  void ResetCurrentRange();
  bool IncrementalFind(const String& Text, int Position);
  bool GetParadoxPictureMask(const String& FieldName, String& Mask);
  void ReadParadoxMasks();
  // The database is a server with server-side ranges (never here: the
  // database is a file).
  virtual bool IsSQLBased() const { return false; }
  // Not while the record filter or the filter text decides the records.
  bool IsSequenced() const override;

 protected:
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  String SelectText() const override;
  String IndexTable() const override;
  void DoBeforePost() override;
  void DoOnCalcFields() override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;

 private:
  bool HasQuery() const { return FQuery->Count() > 0; }
  void ApplyTableFilters(bool Opening);
  TwwDataSetExtras FExtras{this, false};
  std::unique_ptr<TStringList> FwwFilter = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FQuery = std::make_unique<TStringList>();
  String FFilterHandle;
  std::unique_ptr<TStringList> FParadoxMasks = std::make_unique<TStringList>();
  bool FParadoxMasksToRead = true;
};

bool IsParadoxTable(TDataSet* Table);
// The fields of the index named so ("PrimaryKey" for an empty name).
String IndexFieldsOf(TDataSet* Table, const String& IndexName);
bool FindIndexMatch(TDataSet* Table, const String& Fields, bool CaseInsensitive, bool Exact, String& IndexName);
void ApplyRangeFromDataSet(TwwTable* Table, TDataSet* Source);
bool LocateValueCounted(TwwTable* Table, const String& FieldName, const String& Text, bool CaseSensitive,
                        bool Partial);
// A key search on the table's index with up to as many values as it has
// fields; true when the table stands on a matching record.
bool TableFindKey(TDataSet* Table, const std::vector<Variant>& Values);
// A value as the key search compares it.
String ValueText(const Variant& Value);
