// The filter dialog component: criteria, fields, and the SQL and Filter texts.
#include "wwfltdlg.h"

#include <cmath>

#include "db/DbText.h"

#include <algorithm>
#include <cstdio>

#include "Wwcommon.h"
#include "Wwstr.h"
#include "Wwfltdum.h"
#include "wwtable.h"
#include "classes/TypInfo.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Dialogs.h"

namespace {
void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0); }

using wwfilterrule::IsDateType;
using wwfilterrule::IsFloatType;
using wwfilterrule::IsIntegerType;
using wwfilterrule::IsMoneyType;
bool IsNumberType(TFieldType T) { return IsIntegerType(T) || IsFloatType(T) || IsMoneyType(T); }
bool IsBlobType(TFieldType T) { return T == ftBlob || T == ftMemo || T == ftOraBlob || T == ftOraClob; }
// Types whose values are compared without Upper().
bool IsCaselessType(TFieldType T) { return IsNumberType(T) || IsDateType(T) || T == ftBoolean; }

// The highest code point: a text that begins with a range's end bound sorts
// below the bound followed by it, whatever comes next (Chinese text too).
const String kTopCharacter = "\xF4\x8F\xBF\xBF";

// A number in the invariant form the statement and the Filter text read:
// 15 significant digits, which give back the same double.
String NumberText(double V) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", V);
  return buf;
}

// A number typed for an integer, money or decimal field, read as the line
// reads it and written back in the invariant form; anything else raises
// the platform's conversion error.
String NumberLiteral(const String& Token, TFieldType Type) {
  if (IsIntegerType(Type)) return IntToStr(wwfilterrule::IntegerValue(Token, Type));
  // Money to the ten-thousandth, every digit of it (15 significant digits
  // would turn 123456789012.3456 into another amount).
  const double v = wwfilterrule::NumberValue(Token);  // refuses what is no number
  if (IsMoneyType(Type)) {
    String dotted = Trim(Token);
    std::replace(dotted.begin(), dotted.end(), '.', FormatSettings.DecimalSeparator);
    Currency c;
    if (TryStrToCurr(Trim(Token), c) || TryStrToCurr(dotted, c)) {
      const bool negative = c.Val < 0;
      const unsigned long long raw = negative ? 0ULL - static_cast<unsigned long long>(c.Val) : c.Val;
      String text = (negative ? "-" : "") + std::to_string(raw / 10000);
      if (raw % 10000 != 0) {
        char decimals[8];
        std::snprintf(decimals, sizeof decimals, "%04llu", raw % 10000);
        String d = decimals;
        while (d.back() == '0') d.pop_back();
        text += "." + d;
      }
      return text;
    }
  }
  return NumberText(v);
}

String BooleanLiteral(const String& Token) { return wwfilterrule::BooleanValue(Token) ? "True" : "False"; }

// A LIKE operand for the dataset's Filter text, where '*' is a wildcard too.
String FilterLikePattern(const String& Value, const String& Before, const String& After) {
  String escaped = SqlLikeEscape(Value);
  String out;
  for (char c : escaped) {
    if (c == '*') out += '\\';
    out += c;
  }
  return SqlQuoted(Before + out + After) + " ESCAPE '\\'";
}

bool IsTextType(TFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }

// The wildcard a pattern of the match type has before (or after) the value:
// none before for a match at the start (none after for one at the end or
// an exact match).
String Wildcard(unsigned char MatchType, bool Before, const String& W) {
  if (Before) return MatchType == mtAnywhere || MatchType == mtEnd ? W : String();
  return MatchType == mtStart || MatchType == mtAnywhere ? W : String();
}

// A line the Filter text cannot run. With both filter types the record
// matcher runs it and the Filter text leaves the whole line out; with the
// Filter text alone it is refused.
class ELineCannotRun : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A column compared by its characters, with regard to case: the statement's
// text columns compare without case by their own collation (as the
// database builder declares them), a function's result does not.
String CaseSensitiveColumn(const String& Column) { return "Mid(" + Column + ", 1)"; }

// The record matcher shows dates with the regional formats; the statement
// and the Filter text can give a date's text only in the database's form
// (2026-01-02, 2026-01-02 09:30:00, 09:30:00). Their texts agree only when
// the regional formats are that form.
bool DatesShownAsStored() {
  const TDateTime day = EncodeDate(2001, 2, 3), moment = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
  return DateToStr(day) == "2001-02-03" && DateTimeToStr(day) == "2001-02-03" &&
         DateTimeToStr(moment) == "2001-02-03 04:05:06" && TimeToStr(EncodeTime(4, 5, 6, 0)) == "04:05:06";
}
}  // namespace

namespace wwfilterrule {
bool IsIntegerType(TFieldType T) {
  return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc || T == ftLargeint;
}
bool IsFloatType(TFieldType T) { return T == ftFloat; }
bool IsMoneyType(TFieldType T) { return T == ftCurrency || T == ftBCD || T == ftFMTBcd; }
bool IsDateType(TFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp; }

std::int64_t IntegerValue(const String& Token, TFieldType Type) {
  const String t = Trim(Token);
  std::int64_t v = 0;
  if (!TryStrToInt64(t, v)) throw EConvertError("“" + t + "”不是有效的整数");
  std::int64_t lo = INT64_MIN, hi = INT64_MAX;
  if (Type == ftSmallint) lo = -32768, hi = 32767;
  else if (Type == ftWord) lo = 0, hi = 65535;
  else if (Type != ftLargeint) lo = INT32_MIN, hi = INT32_MAX;
  if (v < lo || v > hi) throw EConvertError("“" + t + "”超出了这个字段能保存的整数范围");
  return v;
}

double NumberValue(const String& Token) {
  const String t = Trim(Token);
  double v;
  if (TryStrToFloat(t, v)) return v;
  // The decimal point is also accepted where the locale uses a comma.
  String dotted = t;
  std::replace(dotted.begin(), dotted.end(), '.', FormatSettings.DecimalSeparator);
  if (TryStrToFloat(dotted, v)) return v;
  throw EConvertError("“" + t + "”不是有效的数字");
}

bool BooleanValue(const String& Token) {
  const String t = AnsiLowerCase(Trim(Token));
  if (t == "true" || t == "1" || t == "yes" || t == "t" || t == "y") return true;
  if (t == "false" || t == "0" || t == "no" || t == "f" || t == "n") return false;
  throw EConvertError("“" + Token + "”不是有效的是/否值");
}

namespace {
double Significant15(double V) { return std::strtod(NumberText(V).c_str(), nullptr); }
}  // namespace
double FloatLow(double Value, double Epsilon) { return Significant15(Value - Epsilon); }
double FloatHigh(double Value, double Epsilon) { return Significant15(Value + Epsilon); }

String DateMatchText(double Value, TFieldType Type) {
  if (Type == ftDate) return DateToStr(Value);
  if (Type == ftTime || (std::trunc(Value) == 0 && Value != 0)) return TimeToStr(Value);
  return DateTimeToStr(Value);
}

bool IgnoresCase(const TwwFieldInfo& Line, TFieldType Type) { return !Line.CaseSensitive && !IsCaselessType(Type); }

String CaseText(const String& Text, bool IgnoreCase) { return IgnoreCase ? dbtext::Upper(Text) : Text; }

int CompareText(const String& A, const String& B) {
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
}  // namespace wwfilterrule

// ---------------------------------------------------------------------------
// Option objects

QUILLA_PUBLISHED(TwwFieldOperators,
  Property("OrChar", &Self::OrChar, &Self::SetOrChar),
  Property("AndChar", &Self::AndChar, &Self::SetAndChar),
  Property("NullChar", &Self::NullChar, &Self::SetNullChar))
QUILLA_PUBLISHED(TwwFilterDialogRounding,
  Property("Epsilon", &Self::Epsilon),
  Property("RoundingMethod", &Self::RoundingMethod).Default(fdrmFixed))
QUILLA_PUBLISHED(TwwFilterPropertyOptions,
  Property("DatasetFilterType", &Self::DatasetFilterType).Default(fdUseOnFilter),
  Property("UseLikeOperator", &Self::UseLikeOperator).Default(false),
  Property("LikeWildcardChar", &Self::LikeWildcardChar),
  Property("LikeSupportsUpperKeyword", &Self::LikeSupportsUpperKeyword).Default(false),
  Property("UseBracketsAroundFields", &Self::UseBracketsAroundFields).Default(true))
QUILLA_PUBLISHED(TwwFilterDataLink)
QUILLA_PUBLISHED(TwwSQLTablesCollectionItem,
  Property("TableName", &Self::TableName),
  Property("TableAliasName", &Self::TableAliasName))
QUILLA_IMPLEMENT_CLASS(TwwSQLTablesCollection)

String TwwSQLTablesCollectionItem::DisplayName() const {
  String name = !TableAliasName.empty() ? TableAliasName : !TableName.empty() ? TableName : String("<Unassigned>");
  return IntToStr(Index()) + " - " + name;
}

void TwwSQLTablesCollectionItem::Assign(TPersistent* Source) {
  if (auto* item = dynamic_cast<TwwSQLTablesCollectionItem*>(Source)) {
    TableName = item->TableName;
    TableAliasName = item->TableAliasName;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TwwFieldOperators::Check() {
  if (SameText(FOr, FAnd) || SameText(FOr, FNull) || SameText(FAnd, FNull))
    Warn("运算符的值不唯一。");
}
void TwwFieldOperators::SetOrChar(const String& Value) {
  if (Trim(Value) == FOr) return;
  FOr = Trim(Value);
  Check();
}
void TwwFieldOperators::SetAndChar(const String& Value) {
  if (Trim(Value) == FAnd) return;
  FAnd = Trim(Value);
  Check();
}
void TwwFieldOperators::SetNullChar(const String& Value) {
  if (Trim(Value) == FNull) return;
  FNull = Trim(Value);
  Check();
}

void TwwFilterDataLink::ActiveChanged() {
  if (FDialog) FDialog->DataSetActiveChanged(Active());
}

// ---------------------------------------------------------------------------
// Value syntax

std::vector<String> ValueWords(const String& Text) {
  std::vector<String> words;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t')) ++i;
    if (i >= Text.size()) break;
    String w;
    if (Text[i] == '"') {
      size_t end = Text.find('"', i + 1);
      if (end == String::npos) end = Text.size();
      w = Text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < Text.size() && Text[i] != ' ' && Text[i] != '\t') w += Text[i++];
    }
    words.push_back(w);
  }
  return words;
}

TwwValueOperator FindValueOperator(const String& Text, TwwFieldOperators* Operators) {
  std::vector<String> words = ValueWords(Text);
  for (size_t i = 1; i < words.size(); ++i) {
    if (SameText(words[i], Operators->OrChar())) return voOr;
    if (SameText(words[i], Operators->AndChar())) return voAnd;
  }
  return voSingle;
}

std::vector<String> ValueTokens(const String& Text, TwwFieldOperators* Operators) {
  TwwValueOperator op = FindValueOperator(Text, Operators);
  // A single value is its words too, their double quotes dropped as a list's
  // are: "cola" finds cola, and "tea or milk" a text holding the OR word.
  if (op == voSingle) {
    String value;
    bool any = false;
    for (const String& w : ValueWords(Text)) value += (any ? " " : "") + w, any = true;
    return {Trim(value)};
  }
  const String& word = op == voOr ? Operators->OrChar() : Operators->AndChar();
  std::vector<String> tokens;
  String current;
  bool any = false;
  for (const String& w : ValueWords(Text)) {
    if (SameText(w, word)) {
      if (any) tokens.push_back(Trim(current));
      current.clear();
      any = false;
      continue;
    }
    current += (any ? " " : "") + w;
    any = true;
  }
  if (any) tokens.push_back(Trim(current));
  return tokens;
}

String NextSQLToken(const String& Line, int& Pos) {
  int n = static_cast<int>(Line.size());
  while (Pos < n && (Line[Pos] == ' ' || Line[Pos] == '\t')) ++Pos;
  if (Pos >= n) return "";
  char c = Line[Pos];
  if (c == '"' || c == '\'') {
    size_t end = Line.find(c, Pos + 1);
    if (end == String::npos) {
      Pos = n;
      return "";
    }
    String t = Line.substr(Pos, end - Pos + 1);
    Pos = static_cast<int>(end) + 1;
    return t;
  }
  int start = Pos;
  while (Pos < n && (Line[Pos] == '$' || Line[Pos] == '.' || Line[Pos] == '_' || (Line[Pos] >= '0' && Line[Pos] <= '9') ||
                     (Line[Pos] >= 'A' && Line[Pos] <= 'Z')))
    ++Pos;
  if (Pos == start) {
    ++Pos;
    return Line.substr(start, 1);
  }
  return Line.substr(start, Pos - start);
}

bool IsSQLClauseKeyword(const String& Token) {
  for (const char* k : {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR"})
    if (Token == k) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The component

QUILLA_PUBLISHED(TwwFilterDialog,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Options", &Self::Options),
  Property("SortBy", &Self::SortBy).Default(fdSortByFieldNo),
  Property("Caption", &Self::Caption),
  Property("FilterMethod", &Self::FilterMethod, &Self::SetFilterMethod).Default(fdByFilter),
  Property("DefaultMatchType", &Self::DefaultMatchType).Default(fdMatchStart),
  Property("DefaultFilterBy", &Self::DefaultFilterBy).Default(fdSmartFilter),
  Property("DefaultField", &Self::DefaultField),
  Property("FieldsFetchMethod", &Self::FieldsFetchMethod).Default(fmUseTTable),
  Property("FieldOperators", &Self::FieldOperators),
  Property("Rounding", &Self::Rounding),
  Property("FilterPropertyOptions", &Self::FilterPropertyOptions),
  Property("OnFilterPropertyOptions", &Self::OnFilterPropertyOptions),
  Property("SelectedFields", &Self::SelectedFields),
  Property("FilterOptimization", &Self::FilterOptimization).Default(fdNone),
  Property("UpperRangePadChar", &Self::UpperRangePadChar).Default(122),
  Property("DlgHeight", &Self::DlgHeight, &Self::SetDlgHeight).Default(267),
  Property("QueryFormatDateMode", &Self::QueryFormatDateMode).Default(qfdMonthDayYear),
  Property("SQLTables", &Self::SQLTables, &Self::SetSQLTables),
  Property("SQLUpperString", &Self::SQLUpperString),
  Property("SQLPropertyName", &Self::SQLPropertyName),
  Property("OnEncodeValue", &Self::OnEncodeValue),
  Property("OnEncodeDateTime", &Self::OnEncodeDateTime),
  Property("OnAcceptFilterRecord", &Self::OnAcceptFilterRecord),
  Property("OnSelectField", &Self::OnSelectField),
  Property("OnDialogSummary", &Self::OnDialogSummary),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnExecuteSQL", &Self::OnExecuteSQL),
  Property("OnInitTempDataSet", &Self::OnInitTempDataSet))

TwwFilterDialog::TwwFilterDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner),
      FDataLink(std::make_unique<TwwFilterDataLink>(this)),
      FOperators(std::make_unique<TwwFieldOperators>()),
      FRounding(std::make_unique<TwwFilterDialogRounding>()),
      FPropertyOptions(std::make_unique<TwwFilterPropertyOptions>()),
      FSelectedFields(std::make_unique<TStringList>()),
      FSQLTables(std::make_unique<TwwSQLTablesCollection>(this)) {
  FMatcher = std::make_unique<TwwDummyForm>(this);
}

TwwFilterDialog::~TwwFilterDialog() {
  if (TDataSet* ds = DataSet()) {
    if (ds->OnFilterRecord.Data == FMatcher.get()) ds->OnFilterRecord = TFilterRecordEvent();
  }
  FDataLink->SetDataSource(nullptr);
}

void TwwFilterDialog::SetDataSource(TDataSource* Value) {
  if (Value && Value->DataSet() && ClassNameInherits(Value->DataSet(), "TTable")) FFilterMethod = fdByFilter;
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwFilterDialog::SetDlgHeight(int Value) {
  if (Value > 267) FDlgHeight = Value;
}

String TwwFilterDialog::GetSQLPropertyName() {
  if (!SQLPropertyName.empty()) return SQLPropertyName;
  TDataSet* ds = DataSet();
  if (ds && (ClassNameInherits(ds, "TClientDataSet") || ClassNameInherits(ds, "TADODataSet") ||
             ClassNameInherits(ds, "TSimpleDataSet")))
    return "CommandText";
  return "SQL";
}

TDataSet* TwwFilterDialog::GetFilterDataSet(TDataSet* DataSet) {
  TDataSet* ds = DataSet ? DataSet : this->DataSet();
  if (ds && ClassNameInherits(ds, "TSimpleDataSet")) return GetDataSetProp(ds);
  return ds;
}

void TwwFilterDialog::SetFilterMethod(TwwFilterMethod Value) {
  TDataSet* ds = DataSet();
  if (!DataSource() || !ds || ClassNameInherits(ds, "TQuery") || IsPublishedProp(ds, GetSQLPropertyName()) ||
      ClassNameInherits(ds, "TSimpleDataSet")) {
    FFilterMethod = Value;
    return;
  }
  FFilterMethod = fdByFilter;
  if (Value == fdByQueryModify)
    Warn("此数据集的筛选方式（FilterMethod）无效。\r这种数据集只支持 fdByFilter");
}

TwwDBFieldInfo* TwwFilterDialog::FindFieldInfo(const String& Name) {
  for (auto& f : FFields)
    if (SameText(f.FieldName, Name)) return &f;
  return nullptr;
}

void TwwFilterDialog::ClearCriteria() {
  FCriteria.clear();
  // A range the criteria put on the table goes with them.
  if (FRangeSet && DataSet() && DataSet()->Active()) DataSet()->CancelRange();
  FRangeSet = false;
  if (FFilterMethod == fdByQueryModify && FHasSavedSQL) {
    TStringList lines;
    lines.SetText(FSavedSQL);
    WriteSQLLines(&lines);
    FHasSavedSQL = false;
    FSavedSQL.clear();
  }
}

void TwwFilterDialog::FetchFields() {
  if (FFilterMethod == fdByQueryModify)
    FetchFieldsFromSQL();
  else
    FetchFieldsFromTFields();
}

void TwwFilterDialog::FetchFieldsFromTFields() {
  FFields.clear();
  TDataSet* ds = DataSet();
  if (!ds) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    FFields.push_back({f->FieldName, f->FieldName, "", f->DataType(), FieldEntryLabel(ds, f), f->Size()});
  }
}

std::vector<std::pair<String, String>> TwwFilterDialog::SQLTableList(TStrings* SQL) {
  std::vector<std::pair<String, String>> tables;
  for (int i = 0; i < FSQLTables->Count(); ++i) {
    TwwSQLTablesCollectionItem* item = FSQLTables->Items(i);
    if (!item->TableName.empty())
      tables.emplace_back(item->TableName, item->TableAliasName.empty() ? item->TableName : item->TableAliasName);
  }
  if (!tables.empty() || !SQL) return tables;
  // The words after FROM, read in their own case: a quoted name loses its
  // quotes and is followed by its alias, a bare name is its own alias unless
  // a word (after an optional AS) names another, and a comma continues the
  // list.
  bool afterFrom = false, expectName = true, expectAlias = false, bareAlias = false;
  String pendingName;
  for (int i = 0; i < SQL->Count(); ++i) {
    const String line = SQL->Strings(i);
    const String up = AsciiUpperCase(line);
    int pos = 0;
    while (pos < static_cast<int>(up.size())) {
      int before = pos;
      while (before < static_cast<int>(up.size()) && (up[before] == ' ' || up[before] == '\t')) ++before;
      String token = NextSQLToken(up, pos);
      if (token.empty()) break;
      String original = line.substr(before, token.size());
      if (token == "[") {
        // A bracketed name, kept with its brackets (the engine reads them).
        size_t close = line.find(']', before);
        if (close == String::npos) return tables;
        original = line.substr(before, close - before + 1);
        token = AsciiUpperCase(original);
        pos = static_cast<int>(close) + 1;
      }
      if (!afterFrom) {
        afterFrom = token == "FROM";
        continue;
      }
      if (expectAlias) {
        tables.emplace_back(pendingName, original);
        expectAlias = false;
        expectName = false;
        continue;
      }
      if (expectName) {
        if (token[0] == '"' || token[0] == '\'') {
          pendingName = original.substr(1, original.size() - 2);
          expectAlias = true;
        } else {
          tables.emplace_back(original, original);
          bareAlias = true;
        }
        expectName = false;
        continue;
      }
      if (token == ",") {
        expectName = true;
        bareAlias = false;
        continue;
      }
      if (bareAlias && token == "AS") continue;
      bool word = (token[0] >= 'A' && token[0] <= 'Z') || token[0] == '_' || token[0] == '[';
      bool keyword = IsSQLClauseKeyword(token);
      for (const char* k : {"JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "FULL", "CROSS", "ON", "NATURAL"})
        keyword = keyword || token == k;
      if (bareAlias && word && !keyword) {
        tables.back().second = original;
        bareAlias = false;
        continue;
      }
      return tables;
    }
  }
  if (expectAlias) tables.emplace_back(pendingName, pendingName);
  return tables;
}

void TwwFilterDialog::DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet) {
  if (OnInitTempDataSet) OnInitTempDataSet(this, OrigDataSet, TempDataSet);
}

// The fields of every table of the statement, each read through a
// temporary dataset of the dataset's own class that selects the table.
void TwwFilterDialog::FetchFieldsFromSQL() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  if (FieldsFetchMethod == fmUseTFields) {
    ds->FieldDefs()->Update();
    FetchFieldsFromTFields();
    String alias;
    if (FSQLTables->Count() > 0)
      alias = FSQLTables->Items(0)->TableAliasName.empty() ? FSQLTables->Items(0)->TableName
                                                            : FSQLTables->Items(0)->TableAliasName;
    for (TwwDBFieldInfo& info : FFields) {
      info.TableAlias = alias;
      if (ds->FieldDefs()->IndexOf(info.FieldName) >= 0) {
        TFieldDef* def = ds->FieldDefs()->Find(info.FieldName);
        info.DataType = def->DataType;
        info.Size = def->Size;
      }
    }
    return;
  }
  FFields.clear();
  TStringList sql;
  ReadSQLLines(&sql);
  std::vector<std::pair<String, String>> tables = SQLTableList(&sql);
  TDataSet* source = GetFilterDataSet();
  std::vector<String> seen;
  for (const auto& [table, alias] : tables) {
    std::unique_ptr<TDataSet> temp(dynamic_cast<TDataSet*>(CreateObjectOf(source->ClassType(), nullptr)));
    if (!temp) break;
    if (auto* from = dynamic_cast<TCustomADODataSet*>(source)) {
      auto* to = static_cast<TCustomADODataSet*>(temp.get());
      to->SetConnectionString(from->GetConnectionString());
      to->SetConnection(from->Connection());
      to->CursorLocation = clUseServer;
      to->MaxRecords = 1;
    }
    TStringList selectText;
    selectText.Add("Select * from " + table);
    String prop = GetSQLPropertyName();
    if (auto* lines = dynamic_cast<TStrings*>(GetPropInfo(temp.get(), prop) ? GetObjectProp(temp.get(), prop) : nullptr))
      lines->Assign(&selectText);
    else if (GetPropInfo(temp.get(), prop))
      SetStrProp(temp.get(), prop, selectText.Strings(0));
    DoInitTempDataSet(ds, temp.get());
    temp->FieldDefs()->Update();
    for (int i = 0; i < temp->FieldDefs()->Count(); ++i) {
      TFieldDef* def = temp->FieldDefs()->Items(i);
      String upper = AsciiUpperCase(def->Name);
      if (std::find(seen.begin(), seen.end(), upper) != seen.end()) continue;
      seen.push_back(upper);
      String unique = def->Name;
      while (FindFieldInfo(unique)) unique += "_1";
      String label = def->Name;
      if (TField* f = temp->FindField(def->Name))
        label = FieldEntryLabel(temp.get(), f);
      else if (TField* f = ds->FindField(def->Name))
        label = FieldEntryLabel(ds, f);
      FFields.push_back({unique, def->Name, alias, def->DataType, label, def->Size});
    }
  }
}

void TwwFilterDialog::DoAcceptFilterRecord(TDataSet* DataSet, bool& Accept, bool& DefaultFiltering) {
  if (OnAcceptFilterRecord) OnAcceptFilterRecord(this, DataSet, Accept, DefaultFiltering);
}

void TwwFilterDialog::DataSetActiveChanged(bool Active) {
  if (Active || FReopening) return;
  if (OnFilterPropertyOptions.Contains(fdClearWhenCloseDataSet) && FFilterMethod == fdByFilter) FCriteria.clear();
}

String TwwFilterDialog::PadUpper(const String& Text, int Size) const {
  if (UpperRangePadChar == 0) return Text;
  String out = Text;
  while (static_cast<int>(Utf8Count(out)) < Size) out += static_cast<char>(UpperRangePadChar);
  return out;
}

namespace {
String DateText(TwwQueryFormatDateMode Mode, TDateTime D) {
  unsigned short y, m, d;
  DecodeDate(D, y, m, d);
  switch (Mode) {
    case qfdDayMonthYear: return IntToStr(d) + "/" + IntToStr(m) + "/" + IntToStr(y);
    case qfdYearMonthDay: return IntToStr(y) + "/" + IntToStr(m) + "/" + IntToStr(d);
    default: return IntToStr(m) + "/" + IntToStr(d) + "/" + IntToStr(y);
  }
}
String TimeText(TDateTime T) {
  unsigned short h, n, s, ms;
  DecodeTime(T, h, n, s, ms);
  return IntToStr(h) + ":" + IntToStr(n) + ":" + IntToStr(s);
}
}  // namespace

String TwwFilterDialog::FormatSQLDate(const String& Value, TFieldType Type, const String& FieldName) {
  if (Trim(Value).empty()) return "";
  TDateTime d = StrToDateTime(Trim(Value));  // the platform's conversion error for a text that is no date
  String text = DateText(QueryFormatDateMode, d);
  if (OnEncodeDateTime) OnEncodeDateTime(d, Type, FieldName, text);
  return text;
}

String TwwFilterDialog::FormatSQLTime(const String& Value, TFieldType Type, const String& FieldName) {
  if (Trim(Value).empty()) return "";
  TDateTime t = StrToTime(Trim(Value));
  String text = TimeText(t);
  if (OnEncodeDateTime) OnEncodeDateTime(t, Type, FieldName, text);
  return text;
}

// A date, time or date-time value as a line compares it: in the one form
// the statement reads every stored form in ("yyyy-MM-dd HH:mm:ss", the day
// "yyyy-MM-dd" of a date, the time "HH:mm:ss" of a time), or the form the
// dataset shows it in (the Filter text, which compares it as a date), so
// that every way of filtering finds the records the record matcher finds.
// OnEncodeDateTime may still replace the text.
String TwwFilterDialog::DateValueText(TDateTime d, TFieldType Type, const String& FieldName, bool Sql) {
  String text;
  if (Sql) {
    int y, m, day, hh, nn, ss, ms;
    dbtext::DecodeDateTime(d.Val, y, m, day, hh, nn, ss, ms);
    char buf[32];
    if (Type == ftDate)
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
    else if (Type == ftTime)
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, nn, ss);
    else
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, day, hh, nn, ss);
    text = buf;
  } else {
    text = dbtext::FormatDateTimeText(d.Val);
  }
  if (OnEncodeDateTime) OnEncodeDateTime(d, Type, FieldName, text);
  return text;
}

namespace {
// A date column as the statement compares it: the database keeps a day
// alone ("2026-01-02") or with its midnight, a time alone ("09:30:00") or
// on 1899-12-30; Format writes each in the one form DateValueText gives.
String SqlDateColumn(const String& Column, TFieldType Type) {
  const char* form = Type == ftDate ? "yyyy-mm-dd" : Type == ftTime ? "hh:nn:ss" : "yyyy-mm-dd hh:nn:ss";
  return "Format(" + Column + ", '" + form + "')";
}
}  // namespace

// A day without a time of day is a whole day wherever that matters, by the
// record matcher's rules: a range's end takes its whole day (the line stops
// before the next day begins). An empty date text, which the database may
// hold, is an empty field: it lies in no range.
String TwwFilterDialog::DateCondition(const String& Column, const String& Op, const String& Value, TFieldType Type,
                                      const String& FieldName, bool Sql) {
  const String v = Trim(Value);
  TDateTime d = Type == ftTime ? StrToTime(v) : StrToDateTime(v);  // the conversion error for a text that is no date
  if (Type == ftDate) d = std::floor(d.Val);
  if (Type == ftTime) d = d.Val - std::floor(d.Val);
  const String column = Sql ? SqlDateColumn(Column, Type) : Column;
  String line;
  if (Op != " <= " || Type == ftTime || (Type != ftDate && DateEndHasTime(v)))
    line = column + Op + SqlQuoted(DateValueText(d, Type, FieldName, Sql));
  else
    line = column + " < " + SqlQuoted(DateValueText(std::floor(d.Val) + 1, Type, FieldName, Sql));
  // Format leaves an empty text as it is, below every date.
  if (Sql && Op == " <= ") line += " and " + Column + "<>''";
  return line;
}

String TwwFilterDialog::FormatSQLDateTime(const String& Value, TFieldType Type, const String& FieldName) {
  if (Trim(Value).empty()) return "";
  TDateTime d = StrToDateTime(Trim(Value));
  String text = DateText(QueryFormatDateMode, d) + " " + TimeText(d);
  if (OnEncodeDateTime) OnEncodeDateTime(d, Type, FieldName, text);
  return text;
}

// --- building the texts --------------------------------------------------------------

void TwwFilterDialog::ResolveFieldName(TwwFieldInfo& C) {
  if (!C.FieldName.empty()) return;
  for (int i = 0; i < FSelectedFields->Count(); ++i) {
    String line = FSelectedFields->Strings(i);
    size_t sep = line.find(';');
    if (sep != String::npos && SameText(Trim(line.substr(sep + 1)), C.DisplayName)) {
      C.FieldName = Trim(line.substr(0, sep));
      return;
    }
  }
  String byLabel = FieldNameForDisplayLabel(DataSet(), C.DisplayName);
  C.FieldName = byLabel.empty() ? C.DisplayName : byLabel;
}

String TwwFilterDialog::ColumnText(const TwwDBFieldInfo& Info) {
  String col = Info.SQLFieldName;
  if (col.find_first_of(" -") != String::npos) col = "\"" + col + "\"";
  if (!Info.TableAlias.empty())
    col = (Info.TableAlias.find('.') != String::npos ? "\"" + Info.TableAlias + "\"" : Info.TableAlias) + "." + col;
  return col;
}

void TwwFilterDialog::CannotRun(const String& FieldName, bool Sql) {
  const String way = Sql ? "SQL 语句" : "筛选文本";
  throw ELineCannotRun("字段 " + FieldName + " 的查询条件无法用" + way + "执行。");
}

// Start, anywhere and end on a number or a date compare the text the field
// shows, as the record matcher does: whole numbers as their digits, dates
// as wwfilterrule::DateMatchText has them (2026-01-02, the day alone at
// midnight; 09:30:00, a time of day alone; 2026-01-02 09:30:00). Numbers
// with decimals are shown otherwise than the database writes them: such a
// line is left to the record matcher.
String TwwFilterDialog::ShownTextCondition(const String& Token, TFieldType Type, const String& FieldName,
                                           const String& Column, bool Sql, unsigned char MatchType) {
  const bool date = IsDateType(Type);
  if (!IsIntegerType(Type) && !date) CannotRun(FieldName, Sql);
  if (date && (!DatesShownAsStored() || (!Sql && Type == ftTime))) CannotRun(FieldName, Sql);
  if (Sql) {
    String shown = Column;
    if (Type == ftDate)
      shown = "Format(" + Column + ", 'yyyy-mm-dd')";
    else if (Type == ftTime)
      shown = "Format(" + Column + ", 'hh:nn:ss')";
    else if (date)
      shown = "IIf(Format(" + Column + ", 'hh:nn:ss')='00:00:00', Format(" + Column + ", 'yyyy-mm-dd'), IIf(Format(" +
              Column + ", 'yyyy-mm-dd')='1899-12-30', Format(" + Column + ", 'hh:nn:ss'), Format(" + Column +
              ", 'yyyy-mm-dd hh:nn:ss')))";
    return shown + " like " + SqlLikePattern(Token, Wildcard(MatchType, true, "%"), Wildcard(MatchType, false, "%"));
  }
  return FilterTextMatch(Token, FieldName, Column, MatchType);
}

// A match at the start, anywhere or at the end in the Filter text: with LIKE
// when the dataset's filter has it; without, only a match at the start can
// be said (by a value ending in '*').
String TwwFilterDialog::FilterTextMatch(const String& Token, const String& FieldName, const String& Column,
                                        unsigned char MatchType) {
  const TwwFilterPropertyOptions* o = FPropertyOptions.get();
  if (o->UseLikeOperator) {
    const String w = o->LikeWildcardChar.empty() ? String("%") : o->LikeWildcardChar;
    return Column + " like " + FilterLikePattern(Token, Wildcard(MatchType, true, w), Wildcard(MatchType, false, w));
  }
  if (MatchType != mtStart) CannotRun(FieldName, false);
  if (Token.find('*') != String::npos) return Column + " like " + FilterLikePattern(Token, "", "%");
  return Column + "=" + SqlQuoted(Token + "*");
}

// Column is the field's column, wrapped in the upper-casing function when
// the line ignores case (the token is then upper-cased the same way).
String TwwFilterDialog::EncodeToken(const String& Raw, TFieldType Type, const String& FieldName,
                                    const String& Column, bool Sql, unsigned char MatchType, int Size,
                                    bool IgnoreCase) {
  String token = Trim(Raw);
  // The null word finds an empty field, as the record matcher does: null,
  // or for a text an empty text.
  // A date column may hold an empty text, which is an empty field too.
  if (SameText(token, FOperators->NullChar()))
    return IsCaselessType(Type) && !IsDateType(Type) ? Column + " is NULL"
                                                     : "(" + Column + " is NULL or " + Column + "='')";
  token = wwfilterrule::CaseText(token, IgnoreCase);
  if (OnEncodeValue) OnEncodeValue(Type, Sql ? FieldName : Column, token);
  // A boolean is read as one whatever the match type.
  if (Type == ftBoolean) return Column + "=" + BooleanLiteral(token);
  if (!IsTextType(Type) && !IsBlobType(Type) && wwfilterrule::ByShownText(MatchType))
    return ShownTextCondition(token, Type, FieldName, Column, Sql, MatchType);
  if (IsFloatType(Type)) {
    const double v = wwfilterrule::NumberValue(token), eps = FRounding->Epsilon;
    return "(" + Column + " >= " + NumberText(wwfilterrule::FloatLow(v, eps)) + " and " + Column +
           " <= " + NumberText(wwfilterrule::FloatHigh(v, eps)) + ")";
  }
  if (IsNumberType(Type)) return Column + "=" + NumberLiteral(token, Type);
  if (Type == ftDate) return DateCondition(Column, "=", token, Type, FieldName, Sql);
  if (Type == ftTime || Type == ftDateTime || Type == ftTimeStamp)
    return (Sql ? "   " : "") + DateCondition(Column, "=", token, Type, FieldName, Sql);
  if (Sql) {
    if (!IgnoreCase) {
      // The database's LIKE and its text columns ignore case: a line that
      // minds case compares the characters themselves.
      const String quoted = SqlQuoted(token);
      switch (MatchType) {
        case mtStart: return "InStr(" + Column + ", " + quoted + ")=1";
        case mtAnywhere: return "InStr(" + Column + ", " + quoted + ")>0";
        case mtEnd: return "Right(" + Column + ", " + IntToStr(static_cast<int>(Utf8Count(token))) + ")=" + quoted;
        default: return CaseSensitiveColumn(Column) + "=" + quoted;
      }
    }
    if (MatchType == mtExact && !IsBlobType(Type)) return Column + "=" + SqlQuoted(token);
    return Column + " like " + SqlLikePattern(token, Wildcard(MatchType, true, "%"), Wildcard(MatchType, false, "%"));
  }
  if (MatchType == mtExact) {
    // A trailing '*' would make the Filter text's '=' compare by prefix.
    if (token.find('*') != String::npos) return Column + " like " + FilterLikePattern(token, "", "");
    return Column + "=" + SqlQuoted(token);
  }
  return FilterTextMatch(token, FieldName, Column, MatchType);
}

// The Filter text is read by the dataset, whose Upper is always known; a
// dataset's own upper-casing word is used where the options name it.
String TwwFilterDialog::UpperColumn(const String& Column, bool Sql) const {
  const String fn = Sql || FPropertyOptions->LikeSupportsUpperKeyword ? UpperFunctionName() : String("Upper");
  return fn + "(" + Column + ")";
}

String TwwFilterDialog::SQLValueLine(const TwwFieldInfo& C, const TwwDBFieldInfo& Info, bool Sql) {
  String column = Sql ? ColumnText(Info)
                      : (FPropertyOptions->UseBracketsAroundFields ? "[" + Info.FieldName + "]" : Info.FieldName);
  // Case as the line says, in every way: the Filter text has Upper too.
  const bool ignoreCase = wwfilterrule::IgnoresCase(C, Info.DataType);
  if (ignoreCase)
    column = UpperColumn(column, Sql);
  TwwValueOperator op = FindValueOperator(C.FilterValue, FOperators.get());
  String joiner = op == voAnd ? " and " : " or ";
  String out;
  for (const String& t : ValueTokens(C.FilterValue, FOperators.get())) {
    String cond = EncodeToken(t, Info.DataType, Info.FieldName, column, Sql, C.MatchType, Info.Size, ignoreCase);
    if (cond.empty()) continue;
    if (!out.empty()) out += joiner;
    out += cond;
  }
  return out.empty() ? String() : "(" + out + ")";
}

std::vector<String> TwwFilterDialog::RangeLines(const TwwFieldInfo& C, const String& Column, TFieldType Type,
                                                int Size, bool Sql) {
  std::vector<String> lines;
  // A range on a memo takes every record, as the record matcher has it.
  if (IsBlobType(Type)) return lines;
  String start = Trim(C.MinValue), end = Trim(C.MaxValue);
  String fieldName = C.FieldName;
  // A text range takes the order of the characters, with case as the line
  // says, whatever the column's own collation.
  const bool ignoreCase = wwfilterrule::IgnoresCase(C, Type);
  String column = Column;
  if (IsTextType(Type)) {
    if (ignoreCase)
      column = UpperColumn(Column, Sql);
    else if (Sql)
      column = CaseSensitiveColumn(Column);
  }
  auto encode = [&](String v, bool isEnd) -> String {
    if (v.empty()) return "";
    if (IsTextType(Type)) {
      v = wwfilterrule::CaseText(v, ignoreCase);
      if (OnEncodeValue) OnEncodeValue(Type, fieldName, v);
      // Values that begin with the end bound are inside the range, whatever
      // characters follow it (Chinese text sorts above any padding letter).
      if (isEnd && UpperRangePadChar != 0) v += kTopCharacter;
      return SqlQuoted(v);
    }
    if (OnEncodeValue) OnEncodeValue(Type, fieldName, v);
    // Booleans in their order, false before true.
    if (Type == ftBoolean) return BooleanLiteral(v);
    // A float range takes the values within Epsilon of its bounds.
    if (IsFloatType(Type)) {
      const double bound = wwfilterrule::NumberValue(v), eps = FRounding->Epsilon;
      return NumberText(isEnd ? wwfilterrule::FloatHigh(bound, eps) : wwfilterrule::FloatLow(bound, eps));
    }
    if (IsNumberType(Type)) return NumberLiteral(v, Type);
    return SqlQuoted(v);
  };
  (void)Size;
  String indent = Sql ? "   " : "";
  auto wrap = [&](const String& line) { return Sql ? indent + line : "(" + line + ")"; };
  String s, e;
  if (IsDateType(Type)) {
    if (!start.empty()) s = DateCondition(Column, " >= ", start, Type, fieldName, Sql);
    if (!end.empty()) e = DateCondition(Column, " <= ", end, Type, fieldName, Sql);
  } else {
    if (!start.empty()) s = column + " >= " + encode(start, false);
    if (!end.empty()) e = column + " <= " + encode(end, true);
  }
  if (!s.empty()) lines.push_back(wrap(s));
  if (!e.empty()) {
    if (!s.empty()) lines.push_back(" and");
    lines.push_back(wrap(e));
  }
  return lines;
}

namespace {
// A record whose field is null matches a value criterion only through the
// null word: one of an OR list, or every value of an AND list (or the one
// value) being it.
bool NullMatches(const TwwFieldInfo& C, TwwFieldOperators* Operators) {
  const std::vector<String> tokens = ValueTokens(C.FilterValue, Operators);
  auto isNull = [&](const String& t) { return SameText(Trim(t), Operators->NullChar()); };
  if (FindValueOperator(C.FilterValue, Operators) == voOr) return std::any_of(tokens.begin(), tokens.end(), isNull);
  return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), isNull);
}

// The condition of a non-matching line, which the connector line negates:
// a comparison with a null is unknown, and its negation would drop the
// record that the record matcher keeps (a null matches no value). Such a
// field counts as not matching.
String NonMatchingLine(const TwwFieldInfo& C, TwwFieldOperators* Operators, const String& Line, const String& Column) {
  if (!C.NonMatching || C.MatchType == mtRange || Line.empty() || NullMatches(C, Operators)) return Line;
  return "(" + Line + " and " + Column + " is not NULL)";
}
}  // namespace

std::vector<String> TwwFilterDialog::BuildSQLConditions() {
  if (FFields.empty()) FetchFields();
  std::vector<String> lines;
  bool first = true;
  for (TwwFieldInfo& c : FCriteria) {
    ResolveFieldName(c);
    TwwDBFieldInfo* info = FindFieldInfo(c.FieldName);
    if (!info) throw EDatabaseError("TwwFilterDialog：找不到字段（" + c.FieldName + "）");
    if (c.MatchType != mtRange) {
      if (c.NonMatching)
        lines.push_back(first ? "  not" : "  and not");
      else if (!first)
        lines.push_back(" and");
      lines.push_back(NonMatchingLine(c, FOperators.get(), SQLValueLine(c, *info, true), ColumnText(*info)));
    } else {
      std::vector<String> r = RangeLines(c, ColumnText(*info), info->DataType, info->Size, true);
      if (r.empty()) continue;
      if (!first) lines.push_back(" and");
      lines.insert(lines.end(), r.begin(), r.end());
    }
    first = false;
  }
  return lines;
}

std::vector<String> TwwFilterDialog::BuildFilterConditions() {
  TDataSet* ds = DataSet();
  std::vector<String> lines;
  bool produced = false;
  for (TwwFieldInfo& c : FCriteria) {
    ResolveFieldName(c);
    TField* f = ds ? ds->FindField(c.FieldName) : nullptr;
    if (!f) throw EDatabaseError("查询涉及的表中没有这个字段。\r" + c.FieldName);
    // A line the Filter text cannot run is left to the record matcher when
    // both filter; with the Filter text alone it is refused, so that the
    // rows shown are never more than the line allows.
    const bool matcherRuns = FPropertyOptions->DatasetFilterType != fdUseFilterProp;
    std::vector<String> cond;
    try {
      // A range on a memo takes every record, in the record matcher too.
      if (f->IsBlob() && c.MatchType == mtRange) continue;
      if (f->IsBlob() || f->Lookup() || f->Calculated()) CannotRun(f->FieldName, false);
      TwwDBFieldInfo info{f->FieldName, f->FieldName, "", f->DataType(), f->DisplayLabel(), f->Size()};
      const String column = FPropertyOptions->UseBracketsAroundFields ? "[" + f->FieldName + "]" : f->FieldName;
      if (c.MatchType != mtRange) {
        String line = NonMatchingLine(c, FOperators.get(), SQLValueLine(c, info, false), column);
        if (!line.empty()) cond.push_back(line);
      } else {
        cond = RangeLines(c, column, f->DataType(), f->Size(), false);
      }
    } catch (const ELineCannotRun&) {
      if (matcherRuns) continue;
      throw;
    }
    if (cond.empty()) continue;
    if (c.MatchType != mtRange && c.NonMatching)
      lines.push_back(produced ? "and not" : "not");
    else if (produced)
      lines.push_back("and");
    lines.insert(lines.end(), cond.begin(), cond.end());
    produced = true;
  }
  return lines;
}

// --- the SQL text ----------------------------------------------------------------

TStrings* TwwFilterDialog::ReadSQLLines(TStrings* Into) {
  TDataSet* ds = GetFilterDataSet();
  Into->Clear();
  if (!ds) return Into;
  String name = GetSQLPropertyName();
  PPropInfo p = GetPropInfo(ds, name);
  if (!p) return Into;
  if (auto* lines = dynamic_cast<TStrings*>(GetObjectProp(ds, name)))
    Into->Assign(lines);
  else
    Into->Add(GetStrProp(ds, name));
  return Into;
}

void TwwFilterDialog::WriteSQLLines(TStrings* Lines) {
  TDataSet* ds = GetFilterDataSet();
  if (!ds) return;
  String name = GetSQLPropertyName();
  if (auto* lines = dynamic_cast<TStrings*>(GetPropInfo(ds, name) ? GetObjectProp(ds, name) : nullptr))
    lines->Assign(Lines);
  else if (GetPropInfo(ds, name))
    SetStrProp(ds, name, Lines->Text());
}

// The existing condition and the new ones are each put in parentheses, so
// an OR in the statement's own condition cannot swallow the new ones.
void TwwFilterDialog::InsertWhereLines(TStrings* SQL, const std::vector<String>& Conditions) {
  if (SQL->Count() == 0 || Conditions.empty()) return;
  int kwLine = -1, kwStart = 0, kwEnd = 0;
  String kw;
  for (int i = 0; i < SQL->Count() && kwLine < 0; ++i) {
    String up = AsciiUpperCase(SQL->Strings(i));
    int pos = 0;
    while (pos < static_cast<int>(up.size())) {
      int before = pos;
      while (before < static_cast<int>(up.size()) && (up[before] == ' ' || up[before] == '\t')) ++before;
      String t = NextSQLToken(up, pos);
      if (IsSQLClauseKeyword(t)) {
        kwLine = i;
        kwStart = before;
        kwEnd = pos;
        kw = t;
        break;
      }
      if (t.empty() && pos >= static_cast<int>(up.size())) break;
    }
  }
  TStringList out;
  auto addConditions = [&] {
    for (const String& c : Conditions) out.Add(c);
  };
  if (kwLine < 0) {
    out.Assign(SQL);
    out.Add("Where");
    addConditions();
  } else if (kw == "WHERE") {
    // The next clause after the existing condition.
    int nextLine = -1, nextPos = 0;
    for (int i = kwLine; i < SQL->Count() && nextLine < 0; ++i) {
      String up = AsciiUpperCase(SQL->Strings(i));
      int pos = i == kwLine ? kwEnd : 0;
      while (pos < static_cast<int>(up.size())) {
        int before = pos;
        while (before < static_cast<int>(up.size()) && (up[before] == ' ' || up[before] == '\t')) ++before;
        String t = NextSQLToken(up, pos);
        if (IsSQLClauseKeyword(t)) {
          nextLine = i;
          nextPos = before;
          break;
        }
        if (t.empty() && pos >= static_cast<int>(up.size())) break;
      }
    }
    for (int i = 0; i < kwLine; ++i) out.Add(SQL->Strings(i));
    String head = SQL->Strings(kwLine);
    String afterWhere;
    int endLine = nextLine < 0 ? SQL->Count() - 1 : nextLine;
    // The existing condition: from after WHERE up to the next clause.
    String existingFirst = head.substr(kwEnd);
    String lead = head.substr(0, kwEnd);
    if (endLine == kwLine) {
      String cond = nextLine < 0 ? existingFirst : head.substr(kwEnd, nextPos - kwEnd);
      out.Add(lead + " (" + cond + ")");
    } else {
      out.Add(lead + " (" + existingFirst);
      for (int i = kwLine + 1; i < endLine; ++i) out.Add(SQL->Strings(i));
      String last = SQL->Strings(endLine);
      out.Add((nextLine < 0 ? last : last.substr(0, nextPos)) + ")");
    }
    out.Add("And (");
    addConditions();
    out.Add(")");
    if (nextLine >= 0) {
      out.Add(SQL->Strings(nextLine).substr(nextPos));
      for (int i = nextLine + 1; i < SQL->Count(); ++i) out.Add(SQL->Strings(i));
    }
  } else {
    for (int i = 0; i < kwLine; ++i) out.Add(SQL->Strings(i));
    String line = SQL->Strings(kwLine);
    String before = line.substr(0, kwStart);
    size_t b = before.find_first_not_of(" \t");
    if (b != String::npos) out.Add(before);
    out.Add("Where");
    addConditions();
    out.Add(line.substr(kwStart));
    for (int i = kwLine + 1; i < SQL->Count(); ++i) out.Add(SQL->Strings(i));
  }
  SQL->Assign(&out);
}

// Every field and value is checked before the dataset is closed; a failure
// afterwards puts the statement as it was back and opens it again.
void TwwFilterDialog::ApplySQLFilter() {
  TDataSet* ds = GetFilterDataSet();
  if (!ds) return;
  TStringList sql;
  ReadSQLLines(&sql);
  std::vector<String> conditions;
  try {
    conditions = BuildSQLConditions();
  } catch (const EDatabaseError& e) {
    Warn(e.Message);
    return;
  } catch (const EConvertError& e) {
    Warn(e.Message);  // a value its field cannot hold
    return;
  }
  if (!FHasSavedSQL) {
    FSavedSQL = sql.Text();
    FHasSavedSQL = true;
  } else {
    sql.SetText(FSavedSQL);
  }
  TParams* params = GetParamsProp(ds);
  std::unique_ptr<TParams> keep;
  if (params) {
    keep = std::make_unique<TParams>();
    keep->Assign(params);
  }
  FLastConditions = conditions;
  FReopening = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FReopening};
  ds->Close();
  InsertWhereLines(&sql, conditions);
  WriteSQLLines(&sql);
  if (keep && params) params->Assign(keep.get());
  try {
    if (OnExecuteSQL && ClassNameInherits(ds, "TQuery")) OnExecuteSQL(FForm, ds);
    ds->Open();
  } catch (const Exception&) {
    String text = "Unable to Execute SQL:\r";
    for (int i = 0; i < sql.Count(); ++i) text += sql.Strings(i) + "\r";
    TStringList saved;
    saved.SetText(FSavedSQL);
    WriteSQLLines(&saved);
    if (keep && params) params->Assign(keep.get());
    try {
      ds->Open();
    } catch (const Exception&) {
    }
    Warn(text);
    throw;
  }
}

void TwwFilterDialog::ClearFilterHandlers() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  // The family's datasets filter through their own OnFilter event.
  if (GetPropInfo(ds, "OnFilter")) SetMethodProp(ds, "OnFilter", TMethod());
  else ds->OnFilterRecord = TFilterRecordEvent();
}

bool TwwFilterDialog::ApplyFilterProperty() {
  TDataSet* ds = DataSet();
  if (!ds) return false;
  std::vector<String> lines;
  try {
    lines = BuildFilterConditions();
  } catch (const EDatabaseError& e) {
    Warn(e.Message);
    return false;
  } catch (const EConvertError& e) {
    Warn(e.Message);  // a value its field cannot hold
    return false;
  }
  String filter;
  for (const String& l : lines) filter += " " + l;
  FReopening = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FReopening};
  String previous = ds->Filter;
  try {
    ds->SetFiltered(false);
    ds->SetFilter(filter);
    if (FPropertyOptions->DatasetFilterType == fdUseBothFilterTypes) ClearFilterHandlers();
    ds->SetFiltered(!filter.empty());
    if (!ds->Active()) ds->Open();
  } catch (const Exception&) {
    String text = "Unable to Execute Filter:\r";
    for (const String& l : lines) text += l + "\r";
    ds->SetFiltered(false);
    ds->SetFilter("");
    if (!ds->Active()) ds->Open();
    Warn(text);
    return false;
  }
  return true;
}

// Every value a line reads as a number, a boolean or a date is read as the
// statement and the Filter text read it, before anything is applied: a
// value its field cannot hold (5000000000 for an integer, 1.5 for a whole
// number, a word for a boolean) raises the conversion error, so that the
// record matcher refuses the line as they do rather than failing record by
// record. Texts, and lines matched by the text a field shows, read nothing.
void TwwFilterDialog::CheckLineValues() {
  TDataSet* ds = DataSet();
  for (TwwFieldInfo& c : FCriteria) {
    ResolveFieldName(c);
    TField* f = ds ? ds->FindField(c.FieldName) : nullptr;
    if (!f || f->IsBlob()) continue;
    const TFieldType type = f->DataType();
    auto read = [&](const String& Value) {
      const String v = Trim(Value);
      if (v.empty() || SameText(v, FOperators->NullChar())) return;
      if (type == ftBoolean) wwfilterrule::BooleanValue(v);
      else if (IsIntegerType(type)) wwfilterrule::IntegerValue(v, type);
      else if (IsNumberType(type)) wwfilterrule::NumberValue(v);
      else if (type == ftTime) StrToTime(v);
      else if (IsDateType(type)) StrToDateTime(v);
    };
    if (c.MatchType == mtRange) {
      read(c.MinValue);
      read(c.MaxValue);
    } else if (c.MatchType == mtExact || type == ftBoolean) {
      for (const String& t : ValueTokens(c.FilterValue, FOperators.get())) read(t);
    }
  }
}

void TwwFilterDialog::ApplyLocalFilter() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  try {
    CheckLineValues();
  } catch (const EConvertError& e) {
    Warn(e.Message);
    return;
  }
  TwwDatasetFilterType t = FPropertyOptions->DatasetFilterType;
  if (t == fdUseFilterProp || t == fdUseBothFilterTypes) {
    if (!ApplyFilterProperty() || t == fdUseFilterProp) return;
  }
  if (!ds->Active()) ds->Open();
  ClearFilterHandlers();
  if (ClassNameInherits(ds, "TwwTable")) OptimizeTableRange();
  if (FCriteria.empty() && OnFilterPropertyOptions.Contains(fdClearWhenNoCriteria)) {
    ds->SetFiltered(false);
    return;
  }
  const TFilterRecordEvent matcher(FMatcher.get(), &TwwDummyForm::FilterRecord);
  const bool ownEvent = GetPropInfo(ds, "OnFilter") != nullptr;
  if (ownEvent) SetMethodProp(ds, "OnFilter", matcher.AsMethod());
  else ds->OnFilterRecord = matcher;
  if (!ownEvent || ClassNameInherits(ds, "TClientDataSet")) {
    FReopening = true;
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    FReopening = false;
  }
}

void TwwFilterDialog::ApplyCriteria() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  SetFilterEnabledOption(ds, true);
  if (!ClassNameInherits(ds, "TQuery") && !IsPublishedProp(GetFilterDataSet(), GetSQLPropertyName())) {
    ApplyLocalFilter();
    return;
  }
  if (FFilterMethod == fdByFilter)
    ApplyLocalFilter();
  else
    ApplySQLFilter();
}

// --- narrowing a table by its index ------------------------------------------------

namespace {
// Sets a range on the table's current index over its first field: from the
// start (none for an open start) to the end (none for an open end). A text
// end takes in every value that begins with it. False when a bound is no
// value of the field.
bool SetFirstFieldRange(TDataSet* Table, const String& Start, const String& End) {
  TField* field = Table->IndexFields(0);
  try {
    Table->SetRangeStart();
    if (!Start.empty()) field->SetAsString(Start);
    Table->SetRangeEnd();
    if (!End.empty()) field->SetAsString(End);
    Table->ApplyRange();
  } catch (const Exception&) {
    if (Table->State() == dsSetKey) Table->Cancel();
    return false;
  }
  return true;
}

// The index whose fields are exactly the field, with the case rule asked
// for first; empty when there is none.
String IndexForField(TDataSet* Table, const String& FieldName, bool CaseSensitive) {
  if (auto* table = dynamic_cast<TwwTable*>(Table)) {
    String name;
    if (table->FindIndexForFields(FieldName, CaseSensitive, name) ||
        table->FindIndexForFields(FieldName, !CaseSensitive, name))
      return name;
    return "";
  }
  Table->IndexDefs()->Update();
  for (bool wantCaseInsensitive : {!CaseSensitive, CaseSensitive})
    for (int i = 0; i < Table->IndexDefs()->Count(); ++i) {
      TIndexDef* def = Table->IndexDefs()->Items(i);
      if (SameText(def->Fields, FieldName) && def->Options.Contains(ixCaseInsensitive) == wantCaseInsensitive)
        return def->Name;
    }
  return "";
}
}  // namespace

void TwwFilterDialog::OptimizeTableRange() {
  TDataSet* ds = DataSet();
  if (!ds || !ClassNameInherits(ds, "TwwTable") || ds->MasterSource()) return;
  if (FRangeSet) {
    if (auto* table = dynamic_cast<TwwTable*>(ds)) table->ClearRange();
    else ds->CancelRange();
    FRangeSet = false;
  }
  if (FilterOptimization == fdNone) return;
  for (TwwFieldInfo& c : FCriteria) {
    if (c.NonMatching || FindValueOperator(c.FilterValue, FOperators.get()) != voSingle) continue;
    ResolveFieldName(c);
    bool range = c.MatchType == mtRange;
    String value = Trim(c.FilterValue);
    if (!range && value.empty()) continue;
    if (range && Trim(c.MinValue).empty() && Trim(c.MaxValue).empty()) continue;
    if (FilterOptimization == fdUseAllIndexes) {
      String index = IndexForField(ds, c.FieldName, c.CaseSensitive && !range);
      if (index.empty()) continue;
      ds->SetIndexName(index);
    }
    if (ds->IndexFieldCount() == 0 || !SameText(FirstIndexFieldOf(ds), c.FieldName)) continue;
    TField* field = ds->IndexFields(0);
    bool text = field->DataType() == ftString || field->DataType() == ftFixedChar || field->DataType() == ftWideString;
    // Dates and floating-point numbers match within a day or a tolerance the
    // index cannot express: they are left to the record matcher.
    if (!text && !IsIntegerType(field->DataType())) continue;
    bool set = false;
    if (range)
      set = SetFirstFieldRange(ds, Trim(c.MinValue), Trim(c.MaxValue));
    else if (c.MatchType == mtExact || (c.MatchType == mtStart && text))
      set = SetFirstFieldRange(ds, value, value);
    if (set) {
      FRangeSet = true;
      return;
    }
  }
}
