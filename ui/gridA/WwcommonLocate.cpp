// Value checks against field types, the small locate helpers and the
// incremental find on an indexed dataset. Typed text only ever reaches the
// dataset's own search operations as a value, never inside a statement.
#include <vector>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwlocate.h"
#include "Wwscan.h"
#include "Wwstr.h"
#include "db/DbText.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "wwtable.h"

namespace {

enum class TTextClass { Integer, Number, Date, Time, DateTime, Text };

// Types not listed here, strings and blobs among them, fall to Text, and IsValidTextForFieldType
// then accepts whatever is typed for them.
TTextClass ClassOf(TFieldType Type) {
  switch (Type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      return TTextClass::Integer;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return TTextClass::Number;
    case ftDate:
      return TTextClass::Date;
    case ftTime:
      return TTextClass::Time;
    case ftDateTime: case ftTimeStamp:
      return TTextClass::DateTime;
    default:
      return TTextClass::Text;
  }
}

// FindKey takes a brace list whose length is fixed when compiling, hence one case per size. No
// values, or more than six, give false without a search.
bool FindKeyOf(TDataSet* Table, const std::vector<Variant>& v) {
  switch (v.size()) {
    case 1: return Table->FindKey({v[0]});
    case 2: return Table->FindKey({v[0], v[1]});
    case 3: return Table->FindKey({v[0], v[1], v[2]});
    case 4: return Table->FindKey({v[0], v[1], v[2], v[3]});
    case 5: return Table->FindKey({v[0], v[1], v[2], v[3], v[4]});
    case 6: return Table->FindKey({v[0], v[1], v[2], v[3], v[4], v[5]});
    default: return false;
  }
}

// Gives no result: with no values, or more than four, the dataset stays where it is and the caller
// cannot tell. TableIncrementalFind therefore refuses a Position above 3 first.
void FindNearestOf(TDataSet* Table, const std::vector<Variant>& v) {
  switch (v.size()) {
    case 1: Table->FindNearest({v[0]}); break;
    case 2: Table->FindNearest({v[0], v[1]}); break;
    case 3: Table->FindNearest({v[0], v[1], v[2]}); break;
    case 4: Table->FindNearest({v[0], v[1], v[2], v[3]}); break;
    default: break;
  }
}

// Published switches of a grid-family table, read by name (false elsewhere).
bool TableSwitch(TDataSet* Table, const char* Name) { return GetOrdPropByName(Table, Name) != 0; }

struct TBusyCursor {
  TCursor saved;
  TBusyCursor() : saved(Screen ? Screen->Cursor() : crDefault) {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~TBusyCursor() {
    if (Screen) Screen->SetCursor(crDefault);
  }
};

// The destructor gives the controls back also when a range call throws. DataSet must not be null
// and must outlive the object.
struct TControlsHeld {
  TDataSet* DataSet;
  explicit TControlsHeld(TDataSet* d) : DataSet(d) { DataSet->DisableControls(); }
  ~TControlsHeld() { DataSet->EnableControls(); }
};

}  // namespace

bool FindKeyValues(TDataSet* Table, const std::vector<Variant>& Values) { return FindKeyOf(Table, Values); }

bool IsValidTextForFieldType(TFieldType Type, const String& Text) {
  switch (ClassOf(Type)) {
    case TTextClass::Integer: return IsIntegerText(Text);
    case TTextClass::Number: return IsFloatText(Text);
    case TTextClass::Date: return IsDateText(Text);
    case TTextClass::Time: return IsTimeText(Text);
    case TTextClass::DateTime: return IsDateTimeText(Text) || IsDateText(Text);
    case TTextClass::Text: return true;
  }
  return true;
}

bool IsValidTextForField(TField* Field, const String& Text) {
  return Field && IsValidTextForFieldType(Field->DataType(), Text);
}

// Empty text is decided here, before the type check: text fields can be searched for it, number,
// date and time fields cannot.
bool IsValidSearchText(TField* Field, const String& Text) {
  if (!Field) return false;
  if (Text.empty()) return ClassOf(Field->DataType()) == TTextClass::Text;
  return IsValidTextForField(Field, Text);
}

bool IsNumericFieldType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftFloat || Type == ftCurrency ||
         Type == ftAutoInc;
}

// The current record is tested first, by its whole text whatever MatchType says, so a record that
// already matches is kept and the dataset does not move.
bool LocateFieldText(TDataSet* DataSet, const String& Text, const String& FieldName, bool CaseSensitive,
                     TwwLocateMatchType MatchType) {
  if (!DataSet) return false;
  if (TField* field = DataSet->FindField(FieldName)) {
    const String current = field->Text();
    if (CaseSensitive ? current == Text : dbtext::EqualNoCase(current, Text)) return true;
  }
  return LocateFieldValue(true, DataSet, FieldName, Text, MatchType, CaseSensitive, false);
}

// Text that does not fit the field type, such as "abc" for an integer field, gives false without a
// search. As loPartialKey is not set, a value must match in full, though not in case.
bool LocateValueCounted(TDataSet* DataSet, const String& FieldName, const String& Value) {
  TField* field = DataSet ? DataSet->FindField(FieldName) : nullptr;
  if (!field || !IsValidTextForField(field, Value)) return false;
  try {
    return DataSet->Locate(FieldName, Variant(Value), TLocateOptions{loCaseInsensitive});
  } catch (const EConvertError&) {
    return false;
  }
}

// IndexFieldNames wins; the named index is looked up in the definitions when it is empty.
// "City;Name" gives "City"; without a semicolon find returns npos and the whole string is kept.
String FirstIndexFieldOf(TDataSet* Table) {
  if (!Table) return {};
  String names = Table->IndexFieldNames();
  if (names.empty() && !Table->IndexName().empty()) {
    Table->IndexDefs()->Update();
    if (TIndexDef* def = Table->IndexDefs()->Find(Table->IndexName())) names = def->Fields;
  }
  return Trim(names.substr(0, names.find(';')));
}

bool IndexIsCaseInsensitive(TDataSet* Table) {
  if (!Table) return false;
  const String first = FirstIndexFieldOf(Table);
  if (first.empty()) return false;
  if (!Table->IndexName().empty()) {
    Table->IndexDefs()->Update();
    if (TIndexDef* def = Table->IndexDefs()->Find(Table->IndexName()))
      return def->Options.Contains(ixCaseInsensitive) || AnsiContainsText(def->CaseInsFields, first);
  }
  // Text columns of the database compare without regard to case.
  TField* field = Table->FindField(first);
  return field && ClassOf(field->DataType()) == TTextClass::Text;
}

bool TableHasIndex(TDataSet* DataSet) {
  return DataSet && ClassNameInherits(DataSet->ClassType(), "TwwTable") && DataSet->IndexFieldCount() > 0;
}

// GetPropInfo is asked first, so that a class without a Query property yields null instead of a
// failing read. A property that is no TStrings counts as no query too.
bool TableHasQuery(TDataSet* DataSet) {
  if (!DataSet || !ClassNameInherits(DataSet->ClassType(), "TwwTable")) return false;
  auto* query = dynamic_cast<TStrings*>(GetPropInfo(DataSet, "Query") ? GetObjectProp(DataSet, "Query") : nullptr);
  return query && query->Count() > 0;
}

void SetIndexForFields(TDataSet* Table, const String& FieldNames) {
  if (!Table) return;
  Table->IndexDefs()->Update();
  TIndexDef* found = nullptr;
  // The first pass looks for a case-sensitive index, the second for a case-insensitive one, so the
  // former wins if both exist. SameText compares the whole list, so "A;B" does not match "B;A".
  // With no match the current index stays.
  for (bool wantCaseInsensitive : {false, true}) {
    for (int i = 0; i < Table->IndexDefs()->Count() && !found; ++i) {
      TIndexDef* def = Table->IndexDefs()->Items(i);
      if (SameText(def->Fields, FieldNames) && def->Options.Contains(ixCaseInsensitive) == wantCaseInsensitive)
        found = def;
    }
    if (found) break;
  }
  if (found) Table->SetIndexName(found->Name);
}

void SwitchTableIndex(TDataSet* DataSet, TIndexDef* IndexDef) {
  // No dataset of this platform sits on a SQL server with server-side
  // ranges: switching the index is all there is to do.
  if (DataSet && IndexDef) DataSet->SetIndexName(IndexDef->Name);
}

// Moves the dataset by a narrowed range, by Locate or by FindNearest, and then judges the record
// it ended on, since the result of the search itself is not used. False therefore does not mean
// that the dataset stayed where it was. Position counts the index fields from 0.
bool TableIncrementalFind(TDataSet* Table, const String& Text, int Position) {
  // The platform's datasets keep their records sorted by their index in
  // memory; any dataset with an index takes the part of the table here.
  if (!Table) return false;
  if (Table->IndexFieldCount() == 0) {
    MessageDlg("表 " + Table->Name() + "：找不到表的索引", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (Position < 0 || Position >= Table->IndexFieldCount()) return false;
  TField* indexField = Table->IndexFields(Position);
  if (!IsValidTextForField(indexField, Text)) return false;
  const TTextClass kind = ClassOf(indexField->DataType());
  if (TableSwitch(Table, "NarrowSearch")) {
    TBusyCursor busy;
    TControlsHeld held(Table);
    auto* wwTable = dynamic_cast<TwwTable*>(Table);
    if (Text.empty()) {
      if (wwTable) wwTable->ClearRange();
      else Table->CancelRange();
    } else if (kind == TTextClass::Text) {
      // The range runs to the text followed by the highest character, so
      // that every value starting with the text (Chinese included) is in.
      const String upper = Text + "\xF4\x8F\xBF\xBF";
      Table->SetRange({Variant(Text)}, {Variant(upper)});
    } else if (wwTable) {
      wwTable->ApplyRangeFrom({Variant(Text)});
    } else {
      // Both bounds are the same value, as a number or date cannot be extended the way a text
      // prefix can: typing 12 keeps the records with 12, not those with 120.
      Table->SetRange({Variant(Text)}, {Variant(Text)});
    }
  } else if (GlobalIntl && GlobalIntl->UseLocateMethodForSearch) {
    TLocateOptions options = IndexIsCaseInsensitive(Table) ? TLocateOptions{loCaseInsensitive, loPartialKey}
                                                           : TLocateOptions{loPartialKey};
    if (Text.empty()) {
      Table->First();
    } else if (Position == 0) {
      try {
        Table->Locate(indexField->FieldName, Variant(Text), options);
      } catch (const EConvertError&) {
        return false;
      }
    } else {
      String keys;
      std::vector<Variant> values;
      // For Position 1 on the index "City;Name" this builds the keys "City;Name" and the values of
      // the current City and the typed text, so the search stays within the current city. A null
      // in one of these fields ends the find before anything moves.
      for (int k = 0; k <= Position; ++k) {
        TField* f = Table->IndexFields(k);
        if (f->IsNull()) return false;
        keys += (k ? ";" : "") + f->FieldName;
        if (k < Position) values.push_back(Variant(f->Text()));
      }
      values.push_back(Variant(Text));
      try {
        Table->Locate(keys, VarArrayOf(values), options);
      } catch (const EConvertError&) {
        return false;
      }
    }
  } else {
    // Three leading fields and the typed text make the four values FindNearestOf can pass on.
    // Beyond that it would do nothing, and the test at the end would judge a record that never
    // moved.
    if (Position > 3) return false;
    std::vector<Variant> values;
    for (int k = 0; k < Position; ++k) values.push_back(Variant(Table->IndexFields(k)->Text()));
    values.push_back(Variant(Text));
    try {
      FindNearestOf(Table, values);
    } catch (const EConvertError&) {
      return false;
    }
  }
  // FindNearest may stop at the next greater value: typing "Ba" among "Anna" and "Carl" lands on
  // "Carl", and the prefix test turns that into false.
  switch (indexField->DataType()) {
    case ftFloat:
    case ftCurrency: {
      if (Text.empty()) return indexField->Text().empty();
      double value;
      // Compared as numbers, so a typed "1.50" matches a stored 1.5, which a comparison of the
      // texts would miss.
      return TryStrToFloat(Text, value) && !indexField->IsNull() && indexField->AsFloat() == value;
    }
    default:
      // Integers need the whole text: 12 does not match a record with 120. Dates, times and BCD
      // fields go on to the prefix test.
      if (kind == TTextClass::Integer) return indexField->Text() == Text;
      // Case folded in every script, as the dataset's search folds it.
      return dbtext::StartsWithNoCase(indexField->Text(), Text);
  }
}
