// The filter dialog component of grid family A: search criteria over the
// fields of a dataset, applied locally (the dataset's filter event and, when
// asked, its Filter text) or by rewriting the WHERE clause of its SQL text.
// Every typed value enters a SQL or Filter text only through the quoting
// helpers; numbers, dates and booleans are read and written back from the
// parsed value, so no typed text can change a statement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Wwtypes.h"
#include "classes/Classes.h"
#include "db/DB.h"
#include "vcl/Forms.h"

QUILLA_ENUM(TwwFilterDialogOption, fdCaseSensitive, fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary,
            fdShowFieldOrder, fdShowValueRangeTab, fdShowNonMatching, fdHidePartialAnywhere,
            fdDisableDateTimePicker, fdSizeable, fdTabsAtTop)
using TwwFilterDialogOptions = Set<TwwFilterDialogOption>;
QUILLA_ENUM(TwwFilterDialogSort, fdSortByFieldNo, fdSortByFieldName)
QUILLA_ENUM(TwwFilterMethod, fdByFilter, fdByQueryModify)
QUILLA_ENUM(TwwDefaultMatchType, fdMatchStart, fdMatchAny, fdMatchExact)
QUILLA_ENUM(TwwDefaultFilterBy, fdSmartFilter, fdFilterByRange, fdFilterByValue)
QUILLA_ENUM(TwwFilterFieldsFetchType, fmUseTTable, fmUseSQL, fmUseTFields)
QUILLA_ENUM(TwwFilterOptimization, fdNone, fdUseAllIndexes, fdUseActiveIndex)
QUILLA_ENUM(TwwQueryFormatDateMode, qfdMonthDayYear, qfdDayMonthYear, qfdYearMonthDay)
QUILLA_ENUM(TwwOnFilterPropertyOption, fdClearWhenNoCriteria, fdClearWhenCloseDataSet)
using TwwOnFilterPropertyOptions = Set<TwwOnFilterPropertyOption>;
QUILLA_ENUM(TwwDatasetFilterType, fdUseOnFilter, fdUseFilterProp, fdUseBothFilterTypes)
QUILLA_ENUM(TwwFilterRoundingMethod, fdrmFixed, fdrmRelative)

// Match types of a criterion.
enum : unsigned char { mtStart = 0, mtAnywhere = 1, mtExact = 2, mtEnd = 3, mtRange = 4 };

class TwwFilterDialog;

class TwwFieldOperators : public TPersistent {
  QUILLA_CLASS(TwwFieldOperators, TPersistent)
 public:
  const String& OrChar() const { return FOr; }
  void SetOrChar(const String& Value);
  const String& AndChar() const { return FAnd; }
  void SetAndChar(const String& Value);
  const String& NullChar() const { return FNull; }
  void SetNullChar(const String& Value);

 private:
  void Check();
  String FOr = "or", FAnd = "and", FNull = "null";
};

class TwwFilterDialogRounding : public TPersistent {
  QUILLA_CLASS(TwwFilterDialogRounding, TPersistent)
 public:
  double Epsilon = 0.0001;
  TwwFilterRoundingMethod RoundingMethod = fdrmFixed;
};

class TwwFilterPropertyOptions : public TPersistent {
  QUILLA_CLASS(TwwFilterPropertyOptions, TPersistent)
 public:
  TwwDatasetFilterType DatasetFilterType = fdUseOnFilter;
  bool UseLikeOperator = false;
  String LikeWildcardChar = "%";
  bool LikeSupportsUpperKeyword = false;
  bool UseBracketsAroundFields = true;
};

// One criterion.
struct TwwFieldInfo {
  String FieldName;
  String DisplayName;
  unsigned char MatchType = mtStart;
  String FilterValue;
  String MinValue, MaxValue;
  bool CaseSensitive = false;
  bool NonMatching = false;
};

// The rules a line follows whichever way it runs: the record matcher, the
// dataset's Filter text and the rewritten statement all read a line
// through these, so that each finds the same records.
namespace wwfilterrule {
// A text field (string or memo) is compared without regard to case unless
// the line is case-sensitive; numbers, dates and booleans have no case.
bool IgnoresCase(const TwwFieldInfo& Line, TFieldType Type);
// A text as a line compares it: when case is ignored, its letters A to Z
// upper-cased, as the database's Upper and the Filter text's Upper do.
String CaseText(const String& Text, bool IgnoreCase);
// The order a text range takes: by characters (UTF-8 bytes, so code
// points), the order the database and the Filter text compare texts in.
int CompareText(const String& A, const String& B);
// A line matching at the start, anywhere or at the end compares the text
// the field shows, whatever its type: 12 starts with 1, a date-time
// 2026-01-02 09:30:00 contains 2026. A boolean has no such text: every
// line on one reads its values as booleans.
inline bool ByShownText(unsigned char MatchType) { return MatchType != mtExact && MatchType != mtRange; }

// The kinds of field whose values a line reads as values rather than texts.
bool IsIntegerType(TFieldType Type);
// Floating-point numbers, which a line finds within Rounding.Epsilon.
bool IsFloatType(TFieldType Type);
// Money and decimal numbers, which are exact.
bool IsMoneyType(TFieldType Type);
bool IsDateType(TFieldType Type);

// A whole number typed for an integer field: read whole, and within what
// the field's kind holds (a small integer, a word, 32 or 64 bits); any
// other text raises the platform's conversion error.
std::int64_t IntegerValue(const String& Token, TFieldType Type);
// A number typed for a float or money field (the decimal point is taken
// where the locale writes a comma); raises the conversion error.
double NumberValue(const String& Token);
// A boolean typed in any case: true, yes, t, y or 1, false, no, f, n or 0;
// raises the conversion error for anything else.
bool BooleanValue(const String& Token);
// The values a float line takes: its value, or its bounds, widened by
// Epsilon, to the 15 significant digits a double always holds; the record
// matcher compares with these numbers, the texts write them.
double FloatLow(double Value, double Epsilon);
double FloatHigh(double Value, double Epsilon);
// The text a date, time or date-time is matched by at the start, anywhere
// or at the end, in the regional formats: the day alone at midnight, the
// time alone on a time of day (a value on 1899-12-30, as the database
// writes a time), else the day and the time. The statement and the Filter
// text give the database's form of the same text.
String DateMatchText(double Value, TFieldType Type);
}  // namespace wwfilterrule

// One filterable field.
struct TwwDBFieldInfo {
  String FieldName;
  String SQLFieldName;
  String TableAlias;
  TFieldType DataType = ftUnknown;
  String DisplayLabel;
  int Size = 0;
};

using TwwOnEncodeValueEvent = TClosure<void(TFieldType AFieldType, String AFieldName, String& AUserValue)>;
using TwwOnEncodeDateTimeEvent =
    TClosure<void(TDateTime ADateTime, TFieldType AFieldType, String AFieldName, String& FormattedDateStr)>;
using TwwOnAcceptFilterRecord =
    TClosure<void(TObject* Sender, TDataSet* DataSet, bool& Accept, bool& DefaultFiltering)>;

class TwwFilterDataLink : public TDataLink {
  QUILLA_CLASS(TwwFilterDataLink, TDataLink)
 public:
  explicit TwwFilterDataLink(TwwFilterDialog* Dialog) : FDialog(Dialog) {}

 protected:
  void ActiveChanged() override;

 private:
  TwwFilterDialog* FDialog;
};

// The tables (and their aliases) of the dataset's SQL statement, given when
// they are not to be read from its FROM clause.
class TwwSQLTablesCollectionItem : public TCollectionItem {
  QUILLA_CLASS(TwwSQLTablesCollectionItem, TCollectionItem)
 public:
  explicit TwwSQLTablesCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  String TableName;
  String TableAliasName;
  String DisplayName() const override;
  void Assign(TPersistent* Source) override;
};

class TwwSQLTablesCollection : public TOwnedCollection {
  QUILLA_CLASS(TwwSQLTablesCollection, TOwnedCollection)
 public:
  explicit TwwSQLTablesCollection(TPersistent* Owner)
      : TOwnedCollection(Owner, classid(TwwSQLTablesCollectionItem)) {}
  TwwSQLTablesCollectionItem* Items(int Index) const {
    return static_cast<TwwSQLTablesCollectionItem*>(TCollection::Items(Index));
  }
};

class TwwDummyForm;
class TwwFilterDlg;
using TwwOnInitFilterDlgEvent = TClosure<void(TwwFilterDlg* Dialog)>;
struct TwwFieldInfo;
using TwwFilterDialogSummaryEvent =
    TClosure<void(TObject* Sender, std::vector<TwwFieldInfo>* AFieldInfo, bool& DoDefault)>;
using TwwFormShownEvent = TClosure<void(TForm* Form)>;
using TwwOnExecuteSQLEvent = TClosure<void(TwwFilterDlg* Dialog, TDataSet* Query)>;
using TwwOnInitTempDataSetEvent = TClosure<void(TObject* Sender, TDataSet* OrigDataSet, TDataSet* TempDataSet)>;
using TwwOnSelectFilterField =
    TClosure<void(TObject* Sender, String FieldName, String& PictureMask, TStrings* ComboList)>;

class TwwFilterDialog : public TwwCustomDialog {
  QUILLA_CLASS(TwwFilterDialog, TwwCustomDialog)
 public:
  explicit TwwFilterDialog(TComponent* AOwner);
  ~TwwFilterDialog() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }
  TwwFilterDialogOptions Options{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                 fdShowValueRangeTab};
  TwwFilterDialogSort SortBy = fdSortByFieldNo;
  String Caption;
  TwwFilterMethod FilterMethod() const { return FFilterMethod; }
  void SetFilterMethod(TwwFilterMethod Value);
  TwwDefaultMatchType DefaultMatchType = fdMatchStart;
  TwwDefaultFilterBy DefaultFilterBy = fdSmartFilter;
  String DefaultField;
  TwwFilterFieldsFetchType FieldsFetchMethod = fmUseTTable;
  TwwFieldOperators* FieldOperators() const { return FOperators.get(); }
  TwwFilterDialogRounding* Rounding() const { return FRounding.get(); }
  TwwFilterPropertyOptions* FilterPropertyOptions() const { return FPropertyOptions.get(); }
  TwwOnFilterPropertyOptions OnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet};
  TStrings* SelectedFields() const { return FSelectedFields.get(); }
  TwwFilterOptimization FilterOptimization = fdNone;
  unsigned short UpperRangePadChar = 122;
  int DlgHeight() const { return FDlgHeight; }
  void SetDlgHeight(int Value);
  TwwQueryFormatDateMode QueryFormatDateMode = qfdMonthDayYear;
  String SQLUpperString;
  String SQLPropertyName;
  TwwSQLTablesCollection* SQLTables() const { return FSQLTables.get(); }
  void SetSQLTables(TwwSQLTablesCollection* Value) { FSQLTables->Assign(Value); }
  // Called before a rewritten query is opened.
  TwwOnExecuteSQLEvent OnExecuteSQL;
  // Prepares the temporary dataset that reads the fields of a table.
  TwwOnInitTempDataSetEvent OnInitTempDataSet;

  TwwOnEncodeValueEvent OnEncodeValue;
  TwwOnEncodeDateTimeEvent OnEncodeDateTime;
  TwwOnAcceptFilterRecord OnAcceptFilterRecord;
  TwwOnInitFilterDlgEvent OnInitDialog;
  // Supplies a picture mask and a list of values for the field being edited.
  TwwOnSelectFilterField OnSelectField;
  // Called with the window once it is on the screen (callers that drive it).
  TwwOnInitFilterDlgEvent OnShown;

  TwwFilterDialogSummaryEvent OnDialogSummary;
  // Called with the summary view once it is on the screen (callers that drive it).
  TwwFormShownEvent OnViewShown;

  // Shows the window; true when it was closed with OK.
  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override { return DataSet(); }
  // The summary of the criteria: OnDialogSummary first, then the view.
  virtual void ShowSummary(std::vector<TwwFieldInfo>& Criteria);
  // Shows a window of the dialog modally, telling OnViewShown once it is up.
  int RunModal(TForm* Form);
  TwwFilterDlg* Form() const { return FForm; }

  // The criteria and the filterable fields.
  std::vector<TwwFieldInfo>& FieldInfo() { return FCriteria; }
  std::vector<TwwDBFieldInfo>& AllFields() { return FFields; }
  TwwDBFieldInfo* FindFieldInfo(const String& Name);
  void ClearCriteria();
  virtual String GetSQLPropertyName();
  virtual TDataSet* GetFilterDataSet(TDataSet* DataSet = nullptr);
  virtual void FetchFields();
  virtual void FetchFieldsFromTFields();
  virtual void FetchFieldsFromSQL();
  virtual void DoAcceptFilterRecord(TDataSet* DataSet, bool& Accept, bool& DefaultFiltering);
  virtual void DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet);
  // The tables and aliases of the statement: SQLTables, else those after FROM.
  std::vector<std::pair<String, String>> SQLTableList(TStrings* SQL);
  virtual void DataSetActiveChanged(bool Active);

  // Text construction.
  String UpperFunctionName() const { return SQLUpperString.empty() ? String("Upper") : SQLUpperString; }
  String FormatSQLDate(const String& Value, TFieldType Type, const String& FieldName);
  String FormatSQLTime(const String& Value, TFieldType Type, const String& FieldName);
  String FormatSQLDateTime(const String& Value, TFieldType Type, const String& FieldName);
  String DateValueText(TDateTime Value, TFieldType Type, const String& FieldName, bool Sql);
  // The condition of a date, time or date-time value: Op is "=" (a value),
  // " >= " (a range's start) or " <= " (a range's end).
  String DateCondition(const String& Column, const String& Op, const String& Value, TFieldType Type,
                       const String& FieldName, bool Sql);
  String PadUpper(const String& Text, int Size) const;
  // The condition lines of the SQL text; raises when a field is missing or a
  // value cannot be a number, date or boolean for its field.
  std::vector<String> BuildSQLConditions();
  // The lines of the dataset's Filter text.
  std::vector<String> BuildFilterConditions();
  virtual void InsertWhereLines(TStrings* SQL, const std::vector<String>& Conditions);
  void ApplySQLFilter();
  bool ApplyFilterProperty();
  void ApplyLocalFilter();
  // Reads every value the lines take as numbers, booleans and dates; raises
  // the conversion error for one its field cannot hold.
  void CheckLineValues();
  // Narrows a table of the grid family by a range of its index for the
  // first criterion that gives one, before the records are matched.
  void OptimizeTableRange();
  bool TableRangeSet() const { return FRangeSet; }
  void ClearFilterHandlers();
  // Applies the criteria as the dialog does after OK.
  void ApplyCriteria();
  TwwDummyForm* Matcher() const { return FMatcher.get(); }
  const std::vector<String>& LastConditions() const { return FLastConditions; }
  const String& SavedSQL() const { return FSavedSQL; }
  TStrings* ReadSQLLines(TStrings* Into);
  void WriteSQLLines(TStrings* Lines);

 private:
  String ColumnText(const TwwDBFieldInfo& Info);
  String SQLValueLine(const TwwFieldInfo& Criterion, const TwwDBFieldInfo& Info, bool Sql);
  std::vector<String> RangeLines(const TwwFieldInfo& Criterion, const String& Column, TFieldType Type, int Size,
                                 bool Sql);
  String EncodeToken(const String& Token, TFieldType Type, const String& FieldName, const String& Column, bool Sql,
                     unsigned char MatchType, int Size, bool IgnoreCase);
  // The column wrapped in the upper-casing function of the way it runs in.
  String UpperColumn(const String& Column, bool Sql) const;
  // A value line matched by the text a number or date field shows.
  String ShownTextCondition(const String& Token, TFieldType Type, const String& FieldName, const String& Column,
                            bool Sql, unsigned char MatchType);
  String FilterTextMatch(const String& Token, const String& FieldName, const String& Column, unsigned char MatchType);
  // A line the Filter text or the statement cannot run: refused before
  // anything is applied (EDatabaseError with the reason).
  [[noreturn]] void CannotRun(const String& FieldName, bool Sql);
  void ResolveFieldName(TwwFieldInfo& Criterion);
  std::unique_ptr<TwwFilterDataLink> FDataLink;
  std::unique_ptr<TwwFieldOperators> FOperators;
  std::unique_ptr<TwwFilterDialogRounding> FRounding;
  std::unique_ptr<TwwFilterPropertyOptions> FPropertyOptions;
  std::unique_ptr<TStringList> FSelectedFields;
  std::unique_ptr<TwwSQLTablesCollection> FSQLTables;
  bool FRangeSet = false;
  std::unique_ptr<TwwDummyForm> FMatcher;
  std::vector<TwwFieldInfo> FCriteria;
  std::vector<TwwDBFieldInfo> FFields;
  std::vector<String> FLastConditions;
  String FSavedSQL;
  bool FHasSavedSQL = false;
  TwwFilterDlg* FForm = nullptr;
  TwwFilterMethod FFilterMethod = fdByFilter;
  int FDlgHeight = 267;
  bool FReopening = false;
};

// Value syntax of a criterion: a single value, or an OR or AND list.
enum TwwValueOperator { voSingle, voOr, voAnd };
std::vector<String> ValueWords(const String& Text);
TwwValueOperator FindValueOperator(const String& Text, TwwFieldOperators* Operators);
// The value's tokens, split at the list's operator word.
std::vector<String> ValueTokens(const String& Text, TwwFieldOperators* Operators);
String NextSQLToken(const String& Line, int& Pos);
bool IsSQLClauseKeyword(const String& Token);
