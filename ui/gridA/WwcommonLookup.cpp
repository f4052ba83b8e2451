// Lookup tables of a dataset: calculated fields that show a value of another
// table, described by the LookupFields and LookupLinks lists.
#include <map>
#include <set>
#include <vector>

#include "Wwcommon.h"
#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "wwtable.h"

namespace {

TStringList Split(const String& line) {
  TStringList items;
  SplitToList(line, ";", &items);
  return items;
}

// A null list or an index past the end gives an empty string, so callers can read a short line or
// a missing links list without checks of their own. A negative index is not caught.
String Item(TStrings* items, int index) { return items && index < items->Count() ? items->Strings(index) : String(); }

// The link line a lookup table was opened for, kept on the table itself.
constexpr const char* kLinkLineProp = "LookupLinkLine";

// Tables whose class has no such property keep it here.
std::map<const TDataSet*, String>& LinkLines() {
  static std::map<const TDataSet*, String> lines;
  return lines;
}

// The property comes first, the map serves the other classes. A table found in neither gives an
// empty line, which matches just a lookup without links.
String StoredLinkLine(TDataSet* Table) {
  if (GetPropInfo(Table, kLinkLineProp)) return GetStrProp(Table, kLinkLineProp);
  auto it = LinkLines().find(Table);
  return it == LinkLines().end() ? String() : it->second;
}

// Set while LookupLinkResultField positions a lookup table. If the move leads back into that
// method for a calculated field, the nested call returns null instead of searching again. One flag
// serves all datasets.
bool InLookupSearchBusy = false;

// The lookups of a dataset whose table could not be opened, by their
// LookupFields and LookupLinks lines: not tried again for every record, only
// once a line changes. Forgotten when the dataset goes.
class TFailedLookups : public TComponent {
 public:
  TFailedLookups() : TComponent(nullptr) {}
  bool Failed(TDataSet* DataSet, const String& Key) {
    auto it = FFailed.find(DataSet);
    return it != FFailed.end() && it->second.count(Key) > 0;
  }
  // Asks for the removal notice once, at the dataset's first failure. Without it the entry would
  // outlive the dataset, and a later one at the same address would inherit its failures.
  void Remember(TDataSet* DataSet, const String& Key) {
    if (FFailed.find(DataSet) == FFailed.end()) DataSet->FreeNotification(this);
    FFailed[DataSet].insert(Key);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) FFailed.erase(AComponent);
  }

 private:
  // Keyed by the dataset as a component: the notification of its removal
  // comes from the component's own destructor, when it is a dataset no more.
  std::map<const TComponent*, std::set<String>> FFailed;
};

TFailedLookups& FailedLookups() {
  static TFailedLookups failed;
  return failed;
}

// Per table and pass: searched already, and found.
struct TPassState {
  bool Visited = false;
  bool Found = false;
};

// The index fields of a LookupFields line of six or more items: item 6, and
// with eight or more items also items 7 to the second-last.
String LookupIndexFields(TStrings* items) {
  // Item counts from 0, so index 5 is the sixth item. From "a;b;c;d;e;F1;F2;Y" the loop adds index
  // 6 alone, which gives "F1;F2"; the last item is the extension flag. With seven items just the
  // sixth is taken.
  String fields = Item(items, 5);
  for (int k = 6; k < items->Count() - 1 && items->Count() >= 8; ++k) fields += ";" + items->Strings(k);
  return fields;
}

}  // namespace

String TableNameBeforeDot(const String& Text) { return Text.substr(0, Text.find('.')); }

bool LookupEntryStripsExtension(TStrings* LineItems) {
  return LineItems && LineItems->Count() >= 6 && LineItems->Strings(LineItems->Count() - 1) == "N";
}

// Both names are compared exactly, case included, while the callers compare the link line with
// SameText. The table name of the line loses its extension first if the line ends in "N".
bool LookupEntryMatchesTable(TDataSet* Table, TStrings* LineItems) {
  if (!Table || !LineItems) return false;
  const String table = LookupEntryStripsExtension(LineItems) ? TableNameBeforeDot(Item(LineItems, 2)) : Item(LineItems, 2);
  return GetDatabaseNameProp(Table) == Item(LineItems, 1) && GetTableNameProp(Table) == table;
}

TList* LookupTableListOf(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  for (const char* cls : {"TwwTable", "TwwQuery", "TwwQBE", "TwwStoredProc"})
    if (ClassNameInherits(DataSet->ClassType(), cls))
      return GetPropInfo(DataSet, kLookupTableListProp)
                 ? dynamic_cast<TList*>(GetObjectProp(DataSet, kLookupTableListProp))
                 : nullptr;
  return nullptr;
}

TParam* CallFieldParamCallback(const TwwFieldParamCallback& Callback, const String& FieldName) {
  return Callback ? Callback(FieldName) : nullptr;
}

// The two lists run in parallel: line i of LookupFields has its links on line i of LookupLinks.
// The first line for the field wins, and a links list that is too short gives an empty entry.
String LookupLinksEntryFor(TDataSet* DataSet, const String& FieldName) {
  TStrings* fields = GetLookupFieldsProp(DataSet);
  TStrings* links = GetLookupLinksProp(DataSet);
  if (!fields || !links) return {};
  for (int i = 0; i < fields->Count(); ++i) {
    TStringList items = Split(fields->Strings(i));
    if (Item(&items, 0) == FieldName) return Item(links, i);
  }
  return {};
}

String LookupResultFieldNameFor(TDataSet* DataSet, const String& FieldName) {
  TStrings* fields = GetLookupFieldsProp(DataSet);
  if (!fields) return {};
  for (int i = 0; i < fields->Count(); ++i) {
    TStringList items = Split(fields->Strings(i));
    if (Item(&items, 0) == FieldName) return Item(&items, 3);
  }
  return {};
}

// Items 0 to 3 of a line are the field, the database, the table and the result field. The outputs
// are cleared first, so nothing old is left when no line fits; Database then falls back to that of
// the dataset itself.
void LookupDefinitionOf(TField* Field, String& Database, String& Table, String& Links, String& ResultField) {
  Database.clear(), Table.clear(), Links.clear(), ResultField.clear();
  TDataSet* dataSet = Field ? Field->DataSet() : nullptr;
  if (!dataSet) return;
  TStrings* fields = GetLookupFieldsProp(dataSet);
  TStrings* links = GetLookupLinksProp(dataSet);
  if (fields)
    for (int i = 0; i < fields->Count(); ++i) {
      TStringList items = Split(fields->Strings(i));
      if (items.Count() <= 4 || items[0] != Field->FieldName) continue;
      Database = items[1];
      Table = items[2];
      ResultField = items[3];
      Links = Item(links, i);
      return;
    }
  Database = GetDatabaseNameProp(dataSet);
}

// LinkItems alternates master field and lookup field. With an index, "CustNo;ID;Year;Y" makes a
// key of the values of CustNo and Year; ID and Y are not read, so the index must have its fields
// in the order of the pairs. Six pairs are the limit, and an odd count gives false. Without an
// index the first pair alone goes to Locate.
bool PositionLookupTable(TDataSet* Table, TDataSet* Master, TStrings* LinkItems) {
  if (!Table || !Master || !LinkItems || LinkItems->Count() < 2) return false;
  if (Table->IndexFieldCount() == 0) {
    TField* master = Master->FindField(LinkItems->Strings(0));
    return master && LocateValueCounted(Table, LinkItems->Strings(1), master->AsString());
  }
  const int count = LinkItems->Count();
  if (count % 2 != 0 || count > 12) return false;
  std::vector<Variant> values;
  for (int k = 0; k < count; k += 2) {
    TField* master = Master->FindField(LinkItems->Strings(k));
    if (!master) return false;
    values.push_back(Variant(master->AsString()));
  }
  try {
    return TableFindKey(Table, values);
  } catch (const EConvertError&) {
    return false;
  }
}

// Takes the key values from the callback's parameters where PositionLookupTable reads master
// fields. A TwwTable is searched by key with up to six pairs. Other datasets use Locate with the
// first pair, and without a callback its value comes from DataSet's own field.
bool PositionLookupTableByCallback(TDataSet* DataSet, TDataSet* LookupDataSet, TStrings* LinkItems,
                                   const TwwFieldParamCallback& Callback) {
  if (!LookupDataSet || !LinkItems || LinkItems->Count() < 2) return false;
  try {
    if (ClassNameInherits(LookupDataSet->ClassType(), "TwwTable")) {
      const int count = LinkItems->Count();
      if (count % 2 != 0 || count > 12) return false;
      std::vector<Variant> values;
      for (int k = 0; k < count; k += 2) {
        TParam* param = CallFieldParamCallback(Callback, LinkItems->Strings(k));
        values.push_back(Variant(param ? param->AsString() : String()));
      }
      return TableFindKey(LookupDataSet, values);
    }
    if (Callback) {
      TParam* param = Callback(LinkItems->Strings(0));
      return LookupDataSet->Locate(LinkItems->Strings(1), Variant(param ? param->AsString() : String()), {});
    }
    TField* own = DataSet ? DataSet->FindField(LinkItems->Strings(0)) : nullptr;
    if (!own) return false;
    // A null stays a null variant; as text it would become "" and the search would look for an
    // empty value instead.
    const Variant value = own->IsNull() ? own->AsVariant() : Variant(own->AsString());
    return LookupDataSet->Locate(LinkItems->Strings(1), value, {});
  } catch (const EConvertError&) {
    return false;
  }
}

// The result is a field of the lookup table, so its value holds only while that table stays on the
// record found here. Calculated fields go through the dataset's list of lookup tables, fkLookup
// fields through their own LookupDataSet. Other kinds, and searches that fail, give null.
TField* LookupLinkResultField(TDataSet* DataSet, TField* Field, const TwwFieldParamCallback& Callback) {
  if (!DataSet || !Field) return nullptr;
  if (Field->FieldKind == fkCalculated) {
    TList* tables = LookupTableListOf(DataSet);
    if (InLookupSearchBusy || !tables) return nullptr;
    TStringList linkItems = Split(LookupLinksEntryFor(DataSet, Field->FieldName));
    TStrings* fields = GetLookupFieldsProp(DataSet);
    TStrings* links = GetLookupLinksProp(DataSet);
    if (!fields) return nullptr;
    for (int i = 0; i < fields->Count(); ++i) {
      TStringList items = Split(fields->Strings(i));
      if (!SameText(Item(&items, 0), Field->FieldName)) continue;
      for (int t = 0; t < tables->Count(); ++t) {
        auto* table = static_cast<TDataSet*>(tables->Items(t));
        // The link line tells tables apart too: one table opened for two different links is in the
        // list twice, each with its own position.
        if (!LookupEntryMatchesTable(table, &items) || !SameText(StoredLinkLine(table), Item(links, i))) continue;
        InLookupSearchBusy = true;
        bool positioned = false;
        try {
          positioned = PositionLookupTableByCallback(DataSet, table, &linkItems, Callback);
        } catch (...) {
          // Reset before the exception goes on; a flag left true would make each later calculated
          // lookup return null.
          InLookupSearchBusy = false;
          throw;
        }
        InLookupSearchBusy = false;
        return positioned ? table->FindField(LookupResultFieldNameFor(DataSet, Field->FieldName)) : nullptr;
      }
    }
    return nullptr;
  }
  if (Field->FieldKind == fkLookup && Field->LookupDataSet) {
    TStringList items;
    int p1 = 1;
    int p2 = 1;
    // Merges the two key lists into the alternating form the positioning needs: "A;B" and "X;Y"
    // become A, X, B, Y. It stops at the first name without a partner.
    while (p1 > 0 && p2 > 0) {
      String key;
      String lookupKey;
      ExtractToken(Field->KeyFields, ";", p1, key);
      ExtractToken(Field->LookupKeyFields, ";", p2, lookupKey);
      if (key.empty() || lookupKey.empty()) break;
      items.Add(key);
      items.Add(lookupKey);
    }
    if (PositionLookupTableByCallback(DataSet, Field->LookupDataSet, &items, Callback))
      return Field->LookupDataSet->FindField(Field->LookupResultField);
  }
  return nullptr;
}

// ResultField starts as Field itself and changes once a lookup table matches, even if the search
// then fails; it is null when that table lacks the result field. Text gets the value of the first
// link field, not that of the result.
bool LookupResultOfField(TField* Field, String& Text, TField*& ResultField) {
  ResultField = Field;
  TDataSet* dataSet = Field ? Field->DataSet() : nullptr;
  TList* tables = LookupTableListOf(dataSet);
  if (!tables) return false;
  String database, table, links, result;
  LookupDefinitionOf(Field, database, table, links, result);
  for (int t = 0; t < tables->Count(); ++t) {
    auto* lookup = static_cast<TDataSet*>(tables->Items(t));
    if (GetDatabaseNameProp(lookup) != database || GetTableNameProp(lookup) != table ||
        !SameText(StoredLinkLine(lookup), links))
      continue;
    ResultField = lookup->FindField(result);
    TStringList linkItems = Split(links);
    TField* key = dataSet->FindField(Item(&linkItems, 0));
    Text = key ? key->AsString() : String();
    try {
      return TableFindKey(lookup, {Variant(Text)});
    } catch (const EConvertError&) {
      return false;
    }
  }
  return false;
}

// Works line by line: finds the table in TableList or creates and opens it, positions it for
// DataSet's current record and copies the result into the target field. Lines with the same table
// and links share one table and one search, so CustName and CustCity of the same customer cost a
// single move.
void OpenLookupTables(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TList* TableList) {
  if (!DataSet || !LookupFields || !TableList) return;
  // One entry per table, at the same index as in TableList. The push_back after TableList->Add
  // keeps the two in step, as found is used as an index into both.
  std::vector<TPassState> state(static_cast<std::size_t>(TableList->Count()));
  for (int i = 0; i < LookupFields->Count(); ++i) {
    TStringList items = Split(LookupFields->Strings(i));
    const String linkLine = Item(LookupLinks, i);
    int found = -1;
    for (int t = 0; t < TableList->Count() && found < 0; ++t) {
      auto* table = static_cast<TDataSet*>(TableList->Items(t));
      if (LookupEntryMatchesTable(table, &items) && SameText(StoredLinkLine(table), linkLine)) found = t;
    }
    const String failureKey = LookupFields->Strings(i) + "\n" + linkLine;
    if (found < 0) {
      TClass cls = GetClass("TwwTable");
      if (!cls || FailedLookups().Failed(DataSet, failureKey)) continue;
      TDataSet* table = nullptr;
      try {
        table = dynamic_cast<TDataSet*>(CreateObjectOf(cls, DataSet));
        if (!table) continue;
        SetDatabaseNameProp(table, Item(&items, 1));
        if (GetPropInfo(table, "TableName"))
          SetStrProp(table, "TableName",
                     LookupEntryStripsExtension(&items) ? TableNameBeforeDot(Item(&items, 2)) : Item(&items, 2));
        // A short line names the index in its fifth item. A longer one lists the index fields, and
        // the index is searched for by these; if there is none, no index name is set.
        if (items.Count() < 6) {
          table->SetIndexName(Item(&items, 4));
        } else if (auto* wwTable = dynamic_cast<TwwTable*>(table)) {
          String index;
          if (wwTable->FindIndexForField(LookupIndexFields(&items), index)) table->SetIndexName(index);
        }
        if (GetPropInfo(table, "ReadOnly")) SetOrdProp(table, "ReadOnly", 1);
        if (GetPropInfo(table, kLinkLineProp)) SetStrProp(table, kLinkLineProp, linkLine);
        else LinkLines()[table] = linkLine;
        table->Open();
      } catch (const Exception&) {
        // A table that cannot be set up is freed at once, and not tried
        // again for the next record.
        LinkLines().erase(table);
        // Still null if the creation itself threw, and delete then does nothing. The stored link
        // line is erased first, so that a later table at the same address does not inherit it.
        delete table;
        FailedLookups().Remember(DataSet, failureKey);
        continue;
      }
      TableList->Add(table);
      state.push_back({});
      found = TableList->Count() - 1;
    }
    auto* table = static_cast<TDataSet*>(TableList->Items(found));
    if (!table->Active()) table->Open();
    TStringList linkItems = Split(linkLine);
    for (int k = 0; k < linkItems.Count(); k += 2)
      if (!DataSetHasField(DataSet, linkItems[k])) {
        if (TField* target = DataSet->FindField(Item(&items, 0))) target->SetVisible(false);
        return;
      }
    TPassState& pass = state[static_cast<std::size_t>(found)];
    if (!pass.Visited) {
      if (GetPropInfo(table, "InLookupSearch")) SetOrdProp(table, "InLookupSearch", 1);
      pass.Found = PositionLookupTable(table, DataSet, &linkItems);
      if (GetPropInfo(table, "InLookupSearch")) SetOrdProp(table, "InLookupSearch", 0);
    }
    TField* target = DataSet->FindField(Item(&items, 0));
    if (target) {
      TField* result = table->FindField(Item(&items, 3));
      // The field is written also when nothing was found, so that no value of another record stays
      // in it.
      if (!pass.Found || !result)
        target->SetAsString("");
      else if (dynamic_cast<TBlobField*>(result))
        target->SetAsString(result->AsString());
      else
        target->SetAsString(result->Text());
    }
    // Set after a failed search too, so that the next line with this table reuses the miss instead
    // of repeating it.
    pass.Visited = true;
  }
}

// Takes the first line for the field whose table fits, compared without case and extension:
// "Cust.DB" fits "cust". The index is set before the search because the key is looked up in it.
// MasterField is filled once the search has run, found or not; it stays empty if no line fits or a
// link field is missing.
bool SyncLookupTableForField(TDataSet* DataSet, TDataSet* LookupTable, const String& FieldName,
                             String& MasterField) {
  MasterField.clear();
  if (!DataSet || !LookupTable) return false;
  TStrings* fields = GetLookupFieldsProp(DataSet);
  TStrings* links = GetLookupLinksProp(DataSet);
  DropMissingFieldEntries(DataSet, fields, links, GetControlTypeProp(DataSet));
  if (!fields) return false;
  for (int i = 0; i < fields->Count(); ++i) {
    TStringList items = Split(fields->Strings(i));
    if (!SameText(Item(&items, 0), FieldName) ||
        UpperCase(TableNameBeforeDot(Item(&items, 2))) != UpperCase(TableNameBeforeDot(GetTableNameProp(LookupTable))))
      continue;
    if (items.Count() < 6) {
      if (LookupTable->IndexName() != Item(&items, 4)) LookupTable->SetIndexName(Item(&items, 4));
    } else if (auto* wwTable = dynamic_cast<TwwTable*>(LookupTable)) {
      // The index is chosen by the line's fields alone, whatever the
      // table's master link holds.
      wwTable->IgnoreMasterLink = true;
      wwTable->SetIndexForField(LookupIndexFields(&items));
      wwTable->IgnoreMasterLink = false;
    }
    TStringList linkItems = Split(Item(links, i));
    for (int k = 0; k < linkItems.Count(); k += 2)
      if (!DataSetHasField(DataSet, linkItems[k])) {
        if (TField* target = DataSet->FindField(Item(&items, 0))) target->SetVisible(false);
        return false;
      }
    const bool found = PositionLookupTable(LookupTable, DataSet, &linkItems);
    MasterField = Item(&linkItems, 0);
    return found;
  }
  return false;
}
