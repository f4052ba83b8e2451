/*
 * Turns field definitions into typed field objects, keeps each dataset's list of them and converts
 * their values between the stored form and numbers, text, dates and money. A field holds no value
 * itself: reads go to its dataset through PlainData, which needs no Variant, or GetData, and
 * writes end in SetData, after the class has converted the value. A missing value is Null, which
 * the plain getters turn into 0, False or an empty text. A field joins or leaves a dataset only
 * while that dataset is closed, except when it is destroyed. The definition lists fill themselves
 * from the dataset on the first Update, and the parameter list is rebuilt from the markers of an
 * SQL text.
 */
#include "DB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DbText.h"
#include "classes/Streaming.h"
#include "rtl/Streams.h"

QUILLA_IMPLEMENT_CLASS(TFieldDef)
QUILLA_IMPLEMENT_CLASS(TFieldDefs)
QUILLA_IMPLEMENT_CLASS(TIndexDef)
QUILLA_IMPLEMENT_CLASS(TIndexDefs)
QUILLA_IMPLEMENT_CLASS(TParam)
QUILLA_IMPLEMENT_CLASS(TParams)
QUILLA_IMPLEMENT_CLASS(TDataLink)
QUILLA_IMPLEMENT_CLASS(TFieldDataLink)
QUILLA_IMPLEMENT_CLASS(TMasterDataLink)

Variant TDataSet::FNullValue = Null();

// Does not return: lookups such as FindIndexForFields and the catch blocks that end in AccessError
// have no return after it. The component's name goes before the message only when it has one.
void DatabaseError(const String& Message, TComponent* Component) {
  if (Component && !Component->Name().empty()) throw EDatabaseError(Component->Name() + ": " + Message);
  throw EDatabaseError(Message);
}

// Blanks around a name are cut and empty parts dropped, so "Id; Name;" gives "Id" and "Name". The
// last name needs no semicolon after it, hence the second trim and push after the loop.
std::vector<String> SplitFieldNames(const String& Names) {
  std::vector<String> out;
  String cur;
  for (char c : Names) {
    if (c == ';') {
      String t = dbtext::Trim(cur);
      if (!t.empty()) out.push_back(t);
      cur.clear();
    } else {
      cur += c;
    }
  }
  String t = dbtext::Trim(cur);
  if (!t.empty()) out.push_back(t);
  return out;
}

// ===========================================================================
// Field and index definitions.

TClass TFieldDef::FieldClass() const {
  // Several data types can share one class, so the class alone does not tell the type; CreateField
  // copies the exact type into the field. A type not listed gives nullptr, which CreateField
  // reports as an error.
  switch (DataType) {
    case ftString: case ftFixedChar: return classid(TStringField);
    case ftWideString: case ftFixedWideChar: case ftGuid: return classid(TWideStringField);
    case ftSmallint: return classid(TSmallintField);
    case ftInteger: return classid(TIntegerField);
    case ftWord: return classid(TWordField);
    case ftAutoInc: return classid(TAutoIncField);
    case ftLargeint: return classid(TLargeintField);
    case ftBoolean: return classid(TBooleanField);
    case ftFloat: return classid(TFloatField);
    case ftCurrency: return classid(TCurrencyField);
    case ftBCD: return classid(TBCDField);
    case ftFMTBcd: return classid(TFMTBCDField);
    case ftDate: return classid(TDateField);
    case ftTime: return classid(TTimeField);
    case ftDateTime: return classid(TDateTimeField);
    case ftTimeStamp: return classid(TSQLTimeStampField);
    case ftMemo: case ftFmtMemo: case ftOraClob: return classid(TMemoField);
    case ftWideMemo: return classid(TWideMemoField);
    case ftGraphic: return classid(TGraphicField);
    case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftOraBlob: case ftParadoxOle:
    case ftDBaseOle:
      return classid(TBlobField);
    default: return nullptr;
  }
}

// Makes the field for this definition and joins it to DataSet, which must be closed. Size and
// Precision of 0 mean not given and leave the class's own default, such as the size of 20 for a
// string field.
TField* TFieldDef::CreateField(TComponent* Owner, TDataSet* DataSet) const {
  TClass cls = FieldClass();
  if (!cls) DatabaseError("Field '" + Name + "' is of an unknown type", DataSet);
  TField* f = static_cast<TField*>(CreateObjectOf(cls, Owner));
  f->FieldName = Name;
  // Replaces the type the constructor set: an ftGuid definition makes a TWideStringField, which
  // starts out as ftWideString.
  f->FDataType = DataType;
  if (Size) f->FSize = Size;
  f->Required = Required;
  if (DataType == ftAutoInc || ReadOnly) f->ReadOnly = true;
  if (auto* ff = dynamic_cast<TFloatField*>(f)) {
    if (Precision) ff->Precision = Precision;
  }
  // Joining comes after the name is set, because SetDataSet checks the name for duplicates and the
  // field list files the field under it.
  f->SetDataSet(DataSet);
  return f;
}

TFieldDef* TFieldDefs::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<std::size_t>(Index)].get();
}

TFieldDef* TFieldDefs::AddFieldDef() {
  FItems.push_back(std::make_unique<TFieldDef>());
  // Counted after the push, so numbers start at 1: the first definition gets 1, while Items counts
  // from 0.
  FItems.back()->FieldNo = Count();
  return FItems.back().get();
}

void TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
  // Names are unique without regard to case. The check comes before anything is appended, so a
  // refused name leaves the list as it was.
  if (IndexOf(Name) >= 0) DatabaseError("Duplicate name '" + Name + "' in TFieldDefs", FDataSet);
  TFieldDef* d = AddFieldDef();
  d->Name = Name;
  d->DataType = DataType;
  d->Size = Size;
  d->Required = Required;
}

int TFieldDefs::IndexOf(const String& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (dbtext::EqualNoCase(FItems[static_cast<std::size_t>(i)]->Name, Name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const String& Name) const {
  int i = IndexOf(Name);
  if (i < 0) DatabaseError("Field '" + Name + "' not found", FDataSet);
  return Items(i);
}

void TFieldDefs::Clear() {
  FItems.clear();
  // Makes the next Update ask the dataset again.
  Updated = false;
}

void TFieldDefs::Update() {
  // While the dataset is open its definitions are left as they are; otherwise they are read once
  // and kept until Clear.
  if (FDataSet->Active() || Updated) return;
  FDataSet->InternalInitFieldDefs();
  // Set only after the read has succeeded, so that a read that raised is tried again at the next
  // Update.
  Updated = true;
}

TIndexDef* TIndexDefs::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<std::size_t>(Index)].get();
}

TIndexDef* TIndexDefs::AddIndexDef() {
  FItems.push_back(std::make_unique<TIndexDef>());
  return FItems.back().get();
}

void TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
  TIndexDef* d = AddIndexDef();
  d->Name = Name;
  d->Fields = Fields;
  d->Options = Options;
}

int TIndexDefs::IndexOf(const String& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (dbtext::EqualNoCase(FItems[static_cast<std::size_t>(i)]->Name, Name)) return i;
  return -1;
}

TIndexDef* TIndexDefs::Find(const String& Name) const {
  int i = IndexOf(Name);
  if (i < 0) DatabaseError("Index '" + Name + "' not found", FDataSet);
  return Items(i);
}

TIndexDef* TIndexDefs::FindIndexForFields(const String& Fields) const {
  for (auto& d : FItems)
    if (dbtext::EqualNoCase(d->Fields, Fields)) return d.get();
  // Only when no index matches the whole text is one taken whose field list begins with it: "City"
  // then finds an index on "City;Name". An exact match wins even when it stands later in the list.
  for (auto& d : FItems)
    if (dbtext::StartsWithNoCase(d->Fields, Fields)) return d.get();
  DatabaseError("No index for fields '" + Fields + "'", FDataSet);
}

void TIndexDefs::Clear() {
  FItems.clear();
  Updated = false;
}

void TIndexDefs::Update() {
  if (Updated) return;
  FDataSet->UpdateIndexDefs();
  Updated = true;
}

// ===========================================================================
// TFields

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FList[static_cast<std::size_t>(Index)];
}

void TFields::Add(TField* Field) {
  FList.push_back(Field);
  // The names known take the new field in (a name held already keeps its
  // first field, as a rehash would give it): a dataset making its fields one
  // by one, each checked against those before, does not hash them all again
  // for each.
  if (FHashValid) FByName.emplace(Field->FieldName, Field);
}

void TFields::Remove(TField* Field) {
  auto it = std::find(FList.begin(), FList.end(), Field);
  if (it != FList.end()) FList.erase(it);
  // The map of names and the recent places may still point to the removed field. Marking them
  // stale makes FindField rebuild both before it uses either, and lets another field of the same
  // name take over.
  FHashValid = false;
}

void TFields::Clear() {
  FList.clear();
  FHashValid = false;
}

int TFields::IndexOf(const TField* Field) const {
  auto it = std::find(FList.begin(), FList.end(), Field);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Must agree with TNameEqual: names that differ only in the case of A to Z need the same hash, or
// the map would miss them. "ID" and "id" are therefore both hashed as "id"; other bytes go in
// unchanged.
std::size_t TFields::TNameHash::operator()(const String& s) const noexcept {
  std::size_t h = 1469598103934665603ull;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') u = static_cast<unsigned char>(u + 32);
    h = (h ^ u) * 1099511628211ull;
  }
  return h;
}

bool TFields::TNameEqual::operator()(const String& a, const String& b) const noexcept {
  // Names are mostly asked for as they were written.
  return a.size() == b.size() && (a == b || dbtext::EqualNoCase(a, b));
}

void TFields::Rehash() const {
  FByName.clear();
  // emplace leaves a name already present alone, so of several fields with one name the first in
  // list order is found.
  for (TField* f : FList) FByName.emplace(f->FieldName, f);
  // The recent places hold bare field pointers, perhaps to fields since removed, so they are
  // emptied together with the map.
  for (TRecentName& r : FRecent) r = TRecentName();
  FHashValid = true;
}

// Picks a place from the length and the first and last characters: "Id" gives 2 * 7 + 73 * 3 + 100
// = 333, then the remainder by RecentPlaces. Names may share a place, so FindField compares the
// whole name. The empty name is handled first because it has no front or back.
std::size_t TFields::RecentPlace(const String& Name) noexcept {
  if (Name.empty()) return 0;
  const auto first = static_cast<unsigned char>(Name.front());
  const auto last = static_cast<unsigned char>(Name.back());
  return (Name.size() * 7 + first * 3 + last) % RecentPlaces;
}

// Looks in one recent place first, then in the map. The recent place matches only the exact
// spelling; a name in another case goes to the map, which ignores case, and then takes over the
// place.
TField* TFields::FindField(const String& FieldName) const {
  if (!FHashValid) Rehash();
  TRecentName& place = FRecent[RecentPlace(FieldName)];
  if (place.Field && place.Name == FieldName) return place.Field;
  auto it = FByName.find(FieldName);
  // A miss is not remembered. Add relies on this: it puts a new field into the map without
  // clearing the recent places, and the field is still found.
  if (it == FByName.end()) return nullptr;
  place.Name = FieldName;
  place.Field = it->second;
  return it->second;
}

TField* TFields::FieldByName(const String& FieldName) const {
  TField* f = FindField(FieldName);
  if (!f) DatabaseError("Field '" + FieldName + "' not found", FDataSet);
  return f;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  for (TField* f : FList)
    if (f->FieldNo() == FieldNo) return f;
  return nullptr;
}

// Value is the position the field ends up at, held within 0 to Count - 1. Moving A to 2 in A, B,
// C, D first takes it out, leaving B, C, D, and then inserts it before D, giving B, C, A, D.
void TFields::SetFieldIndex(TField* Field, int Value) {
  int cur = IndexOf(Field);
  if (cur < 0) return;
  if (Value < 0) Value = 0;
  if (Value >= Count()) Value = Count() - 1;
  if (Value == cur) return;
  FList.erase(FList.begin() + cur);
  FList.insert(FList.begin() + Value, Field);
  if (FDataSet) FDataSet->FieldListChanged();
}

// ===========================================================================
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the dataset's list so that no pointer to a destroyed field stays there. Unlike SetDataSet
// it does not call CheckInactive, since an exception must not leave a destructor.
TField::~TField() {
  if (FDataSet) {
    TDataSet* ds = FDataSet;
    FDataSet = nullptr;
    ds->Fields()->Remove(this);
  }
}

// Moves the field between datasets, both of which must be closed; nullptr only takes it out.
// FieldName should be set beforehand, as the duplicate check and the list's map of names use it.
void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    FDataSet->Fields()->Remove(this);
  }
  if (Value) {
    Value->CheckInactive();
    // Fields without a name yet pass this check, so several of them can sit in one dataset.
    if (Value->FindField(FieldName) && !FieldName.empty())
      DatabaseError("Duplicate field name '" + FieldName + "'", Value);
    Value->Fields()->Add(this);
  }
  FDataSet = Value;
  // (Adding and removing kept the names known up to date themselves.)
  if (FDataSet) FDataSet->FieldListChanged(false);
}

void TField::SetFieldName(const String& Value) {
  if (FDataSet && FDataSet->Active()) FDataSet->CheckInactive();
  FieldName = Value;
  // The full notice, without the false that SetDataSet passes: the list's map of names may still
  // hold this field under its old name.
  if (FDataSet) FDataSet->FieldListChanged();
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* Value) { SetDataSet(dynamic_cast<TDataSet*>(Value)); }

void TField::ReadState(TReader* Reader) {
  // Joins the dataset being read before TComponent::ReadState runs, so the field already has its
  // dataset while its own state is read.
  if (auto* ds = dynamic_cast<TDataSet*>(Reader->Parent())) SetDataSet(ds);
  TComponent::ReadState(Reader);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Drops the pointer when the lookup dataset is being destroyed; SetLookupDataSet asked for this
  // notice with FreeNotification.
  if (Operation == opRemove && AComponent == LookupDataSet) LookupDataSet = nullptr;
}

void TField::SetLookupDataSet(TDataSet* Value) {
  // A field cannot look its value up in the dataset it belongs to.
  if (Value && Value == FDataSet) DatabaseError("Circular datalinks are not allowed", this);
  LookupDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

int TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(int Value) {
  if (FDataSet) FDataSet->Fields()->SetFieldIndex(this, Value);
}

static void LayoutChangedOf(TDataSet* ds) {
  // A closed dataset is told nothing, so the display settings of its fields can be changed without
  // any event.
  if (ds && ds->Active()) ds->DataEvent(deLayoutChange, 0);
}

void TField::SetDisplayLabel(const String& Value) {
  // A label equal to the field name is stored as no label at all, so only a label that differs
  // from the name is kept.
  FDisplayLabel = Value == FieldName ? String() : Value;
  LayoutChangedOf(FDataSet);
}

// A width of 0 or less means none was set, and the class's own default applies.
int TField::DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }

void TField::SetDisplayWidth(int Value) {
  FDisplayWidth = Value;
  LayoutChangedOf(FDataSet);
}

void TField::SetAlignment(TAlignment Value) {
  Alignment = Value;
  LayoutChangedOf(FDataSet);
}

void TField::SetVisible(bool Value) {
  Visible = Value;
  LayoutChangedOf(FDataSet);
}

bool TField::CanModify() const {
  // A read-only field, one that is not a data field, or one whose dataset is closed can be changed
  // only while the dataset is in dsSetKey. Other fields follow the dataset's own answer.
  if (ReadOnly || FieldKind != fkData || !FDataSet || !FDataSet->Active()) return FDataSet && FDataSet->State() == dsSetKey;
  return FDataSet->CanModify();
}

void TField::FocusControl() {
  if (!FDataSet || !FDataSet->Active()) return;
  TField* f = this;
  // The event carries the address of a local variable, so a receiver may use it only during the
  // call.
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&f));
}

const Variant& TField::GetData() const {
  // Answers by reference, so a field without a dataset needs a value that outlives the call: the
  // one shared Null.
  if (!FDataSet) return TDataSet::FNullValue;
  return FDataSet->FieldData(this);
}

void TField::SetData(Variant v) {
  if (!FDataSet) DatabaseError("Field '" + DisplayName() + "' has no dataset", this);
  FDataSet->SetFieldData(this, std::move(v));
}

TPlainValue TField::PlainData() const {
  return FDataSet ? FDataSet->PlainFieldData(this) : TPlainValue();
}

bool TField::IsNull() {
  // The plain form settles most kinds without touching a Variant. Only the kind Other says nothing
  // about Null, so the Variant is asked then, and an empty one counts as Null too.
  const TPlainValue plain = PlainData();
  if (plain.Kind != TPlainValue::Other) return plain.Kind == TPlainValue::Null;
  const Variant& v = GetData();
  return v.IsNull() || v.IsEmpty();
}

Variant TField::OldValue() { return FDataSet ? FDataSet->FieldOldData(this) : Null(); }

void TField::AccessError(const char* TypeName) const {
  DatabaseError("Invalid type conversion to " + String(TypeName) + " for field '" + DisplayName() + "'", FDataSet);
}

String TField::GetText(bool) { return GetAsString(); }

String TField::GetAsString() {
  const TPlainValue plain = PlainData();
  if (plain.Kind == TPlainValue::Null) return String();
  if (plain.Kind == TPlainValue::Text) return String(plain.Chars);
  const Variant& v = GetData();
  return v.IsNull() || v.IsEmpty() ? String() : v.AsString();
}

int TField::GetAsInteger() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  // Only a failed Variant conversion is turned into a database error naming the field; other
  // exceptions pass through unchanged. The float, Boolean and date getters below work the same
  // way.
  try {
    return v.AsInteger();
  } catch (const EVariantError&) {
    AccessError("Integer");
  }
}

double TField::GetAsFloat() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  try {
    return v.AsDouble();
  } catch (const EVariantError&) {
    AccessError("Float");
  }
}

bool TField::GetAsBoolean() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return false;
  try {
    return v.AsBoolean();
  } catch (const EVariantError&) {
    AccessError("Boolean");
  }
}

TDateTime TField::GetAsDateTime() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return TDateTime();
  try {
    return v.AsDateTime();
  } catch (const EVariantError&) {
    AccessError("DateTime");
  }
}

Variant TField::GetAsVariant() {
  const Variant& v = GetData();
  return v.IsEmpty() ? Null() : v;
}

void TField::SetAsStringValue(const String& Value) { SetData(Value); }
void TField::SetAsIntegerValue(int Value) { SetData(Value); }
void TField::SetAsFloatValue(double Value) { SetData(Value); }
void TField::SetAsBooleanValue(bool Value) { SetData(Value); }
void TField::SetAsDateTimeValue(TDateTime Value) { SetData(Variant(Value)); }
void TField::SetAsVariantValue(const Variant& Value) { SetData(Value.IsEmpty() ? Null() : Value); }

void TField::SetText(const String& Value) {
  // An assigned OnSetText takes the place of storing: the handler has to put the value into the
  // field itself. TextOf does the same for reading with OnGetText.
  if (OnSetText.Assigned()) OnSetText(this, Value);
  else SetAsStringValue(Value);
}

bool TField::IsValidChar(char32_t Ch) const {
  bool valid = false;
  // A set of characters given for the field decides alone; the rule of the class below applies
  // only when there is none. The numeric classes keep the same order.
  if (SetValidChar(Ch, valid)) return valid;
  return Ch >= 32 || Ch == '\t';
}

TFieldChars TField::ValidChars() const {
  if (FValidCharsSet) return FValidChars;
  TFieldChars chars;
  // Built through the virtual IsValidChar, so each class's rule shows in the set. Only the codes 0
  // to 255 fit; characters above them can be asked for through IsValidChar alone.
  for (char32_t c = 0; c < 256; ++c) chars[c] = IsValidChar(c);
  return chars;
}

void TField::SetValidChars(const TFieldChars& Value) {
  FValidChars = Value;
  FValidCharsSet = true;
}

// Copies the value of another field, not its settings; a null source clears the field.
void TField::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* f = dynamic_cast<TField*>(Source)) {
    SetAsVariant(f->AsVariant());
    return;
  }
  TComponent::Assign(Source);
}

// The text shown or edited: OnGetText when assigned, else the class's own.
String TField::TextOf(bool display) {
  if (OnGetText.Assigned()) {
    String s;
    OnGetText(this, s, display);
    return s;
  }
  return GetText(display);
}

// --- strings ---------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  FDataType = ftString;
  FSize = 20;
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { FDataType = ftWideString; }

String TStringField::GetAsString() {
  const TPlainValue plain = PlainData();
  if (plain.Kind == TPlainValue::Null) return String();
  if (plain.Kind == TPlainValue::Text) return String(plain.Chars);
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return String();
  return v.IsString() ? v.RawString() : v.AsString();
}

int TStringField::GetAsInteger() {
  String s = GetAsString();
  // Null reads as 0, but an empty text that is not Null goes on to the conversion below. IsNull
  // tells the two apart.
  if (s.empty() && IsNull()) return 0;
  int v;
  if (!TryStrToInt(dbtext::Trim(s), v))
    throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

double TStringField::GetAsFloat() {
  String s = GetAsString();
  if (s.empty() && IsNull()) return 0;
  double v;
  if (!TryStrToFloat(dbtext::Trim(s), v)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

// Looks at the first letter only, after trimming: "yes" and "True" are true, while "no", "1" and
// an empty text are false.
bool TStringField::GetAsBoolean() {
  String s = dbtext::Trim(GetAsString());
  if (s.empty()) return false;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return c == 'T' || c == 'Y';
}

TDateTime TStringField::GetAsDateTime() {
  String s = GetAsString();
  if (s.empty()) return TDateTime();
  double dt;
  // The stored form is tried first, then the regional formats, where StrToDateTime raises if the
  // text is no date either.
  if (dbtext::ParseDateTime(s, dt)) return dt;
  return StrToDateTime(s);
}

void TStringField::SetAsStringValue(const String& Value) { SetData(Value); }
void TStringField::SetAsFloatValue(double Value) { SetData(FloatToStr(Value)); }

void TStringField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) SetData(Null());
  else SetData(Value.AsString());
}

// --- numbers ---------------------------------------------------------------

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { Alignment = taRightJustify; }

void TNumericField::SetDisplayFormat(const String& Value) {
  DisplayFormat = Value;
  LayoutChangedOf(DataSet());
}

bool TNumericField::IsValidChar(char32_t Ch) const {
  bool valid = false;
  if (SetValidChar(Ch, valid)) return valid;
  // Checks single characters, not their order, so "1-e" passes here and is refused only when the
  // text is converted. Both the point and the regional decimal separator are let through.
  return (Ch >= '0' && Ch <= '9') || Ch == '+' || Ch == '-' || Ch == '.' || Ch == 'e' || Ch == 'E' ||
         Ch == static_cast<unsigned char>(FormatSettings.DecimalSeparator);
}

namespace {
// A display format with '%' outside quotes shows the value times 100.
bool IsPercentFormat(const String& f) {
  // A '%' between quotes is literal text and does not scale: 0.125 under "0.0%" is multiplied to
  // 12.5, while under 0.0"%" it stays 0.125. A quote is closed only by the same kind of quote that
  // opened it.
  bool quoted = false;
  char q = 0;
  for (char c : f) {
    if (quoted) {
      if (c == q) quoted = false;
    } else if (c == '"' || c == '\'') {
      quoted = true;
      q = c;
    } else if (c == '%') {
      return true;
    }
  }
  return false;
}

String FormatNumberField(const String& fmt, long double v) {
  if (IsPercentFormat(fmt)) v *= 100;
  return FormatFloat(fmt, v);
}

String FormatMoneyField(const String& fmt, const Currency& c) {
  // Only a percent format leaves the exact Currency type; other formats work on the money value
  // itself.
  if (IsPercentFormat(fmt)) return FormatFloat(fmt, c.ToLongDouble() * 100);
  return FormatCurr(fmt, c);
}
}  // namespace

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { FDataType = ftInteger; }

bool TIntegerField::IsValidChar(char32_t Ch) const {
  bool valid = false;
  if (SetValidChar(Ch, valid)) return valid;
  return (Ch >= '0' && Ch <= '9') || Ch == '+' || Ch == '-';
}
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) { FDataType = ftSmallint; }
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) { FDataType = ftWord; }
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { FDataType = ftAutoInc; }
TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) { FDataType = ftLargeint; }

void TIntegerField::Range(std::int64_t& lo, std::int64_t& hi) const {
  lo = INT32_MIN;
  hi = INT32_MAX;
}
void TSmallintField::Range(std::int64_t& lo, std::int64_t& hi) const {
  lo = -32768;
  hi = 32767;
}
void TWordField::Range(std::int64_t& lo, std::int64_t& hi) const {
  lo = 0;
  hi = 65535;
}
void TLargeintField::Range(std::int64_t& lo, std::int64_t& hi) const {
  lo = INT64_MIN;
  hi = INT64_MAX;
}

void TIntegerField::CheckRange(std::int64_t v) {
  std::int64_t lo, hi;
  Range(lo, hi);
  // Both limits at 0 mean none are set, and the range of the type holds. As soon as one is set,
  // both replace it: MaxValue 10 with MinValue left at 0 allows 0 to 10 and refuses -1.
  if (MinValue != 0 || MaxValue != 0) lo = MinValue, hi = MaxValue;
  if (v < lo || v > hi)
    DatabaseError(std::to_string(v) + " is not a valid value for field '" + DisplayName() + "'. The allowed range is " +
                      std::to_string(lo) + " to " + std::to_string(hi),
                  DataSet());
}

std::int64_t TIntegerField::GetAsLargeInt() {
  const TPlainValue plain = PlainData();
  if (plain.Kind == TPlainValue::Null) return 0;
  if (plain.Kind == TPlainValue::Whole) return plain.Int;
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  return v.AsInt64();
}

int TIntegerField::GetAsInteger() { return static_cast<int>(GetAsLargeInt()); }

String TIntegerField::GetAsString() {
  if (IsNull()) return String();
  return std::to_string(GetAsLargeInt());
}

String TIntegerField::GetText(bool DisplayText) {
  if (IsNull()) return String();
  // Edited text uses EditFormat and falls back to DisplayFormat; shown text uses DisplayFormat
  // alone.
  const String& f = DisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  if (f.empty()) return GetAsString();
  return FormatNumberField(f, static_cast<long double>(GetAsLargeInt()));
}

Variant TIntegerField::GetAsVariant() {
  if (IsNull()) return Null();
  // A large integer must keep its 64 bits, since GetAsInteger would cut it to an int.
  if (FDataType == ftLargeint) return Variant(static_cast<long long>(GetAsLargeInt()));
  return Variant(GetAsInteger());
}

// The integer, text, float and Variant setters end here unless they store Null, so the range check
// stands in one place.
void TIntegerField::SetAsLargeIntValue(std::int64_t Value) {
  CheckRange(Value);
  if (FDataType == ftLargeint) SetData(Variant(static_cast<long long>(Value)));
  else SetData(Variant(static_cast<int>(Value)));
}

void TIntegerField::SetAsIntegerValue(int Value) { SetAsLargeIntValue(Value); }

void TIntegerField::SetAsStringValue(const String& Value) {
  String t = dbtext::Trim(Value);
  if (t.empty()) {
    SetData(Null());
    return;
  }
  std::int64_t v;
  if (!TryStrToInt64(t, v))
    DatabaseError("'" + Value + "' is not a valid integer value for field '" + DisplayName() + "'", DataSet());
  SetAsLargeIntValue(v);
}

// Rounds to the nearest whole number with halves away from zero: 2.5 becomes 3 and -2.5 becomes
// -3.
void TIntegerField::SetAsFloatValue(double Value) { SetAsLargeIntValue(std::llround(Value)); }

void TIntegerField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  if (Value.IsString()) return SetAsStringValue(Value.RawString());
  // True is written as 1 here, before the general conversion below can see it.
  if (Value.VType() == varBoolean) return SetAsLargeIntValue(Value.AsBoolean() ? 1 : 0);
  SetAsLargeIntValue(Value.AsInt64());
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { FDataType = ftFloat; }

// In these classes Currency is this flag, which hides the money type of the same name; that type
// is therefore written ::Currency throughout.
void TFloatField::SetCurrency(bool Value) {
  Currency = Value;
  LayoutChangedOf(DataSet());
}

double TFloatField::GetAsFloat() { return TField::GetAsFloat(); }
::Currency TFloatField::GetAsCurrency() { return ::Currency::FromDouble(GetAsFloat()); }
int TFloatField::GetAsInteger() { return static_cast<int>(std::llround(GetAsFloat())); }

String TFloatField::GetAsString() {
  if (IsNull()) return String();
  return FloatToStr(GetAsFloat());
}

String TFloatField::GetText(bool DisplayText) {
  if (IsNull()) return String();
  const String& f = DisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  // Without a format, a currency field shows its currency symbol, but the text for editing is a
  // plain number with fixed decimals. Other float fields use the general form with Precision
  // digits.
  if (f.empty()) {
    if (Currency) {
      return DisplayText ? FloatToStrF(GetAsFloat(), ffCurrency, Precision, FormatSettings.CurrencyDecimals)
                         : FloatToStrF(GetAsFloat(), ffFixed, Precision, FormatSettings.CurrencyDecimals);
    }
    return FloatToStrF(GetAsFloat(), ffGeneral, Precision, 0);
  }
  return FormatNumberField(f, GetAsFloat());
}

Variant TFloatField::GetAsVariant() {
  if (IsNull()) return Null();
  return Variant(GetAsFloat());
}

void TFloatField::SetAsFloatValue(double Value) {
  // As with integers, both limits at 0 mean no limits; otherwise both apply, and the limits
  // themselves are allowed.
  if ((MinValue != 0 || MaxValue != 0) && (Value < MinValue || Value > MaxValue))
    DatabaseError(FloatToStr(Value) + " is not a valid value for field '" + DisplayName() + "'. The allowed range is " +
                      FloatToStr(MinValue) + " to " + FloatToStr(MaxValue),
                  DataSet());
  SetData(Value);
}

void TFloatField::SetAsStringValue(const String& Value) {
  String t = dbtext::Trim(Value);
  if (t.empty()) return SetData(Null());
  double v;
  if (!TryStrToFloat(t, v))
    DatabaseError("'" + Value + "' is not a valid floating point value for field '" + DisplayName() + "'", DataSet());
  SetAsFloatValue(v);
}

void TFloatField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  if (Value.IsString()) return SetAsStringValue(Value.RawString());
  SetAsFloatValue(Value.AsDouble());
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  FDataType = ftCurrency;
  Currency = true;
}

TBCDField::TBCDField(TComponent* AOwner) : TCurrencyField(AOwner) {
  FDataType = ftBCD;
  // Keeps the exact money reading and writing of TCurrencyField but not its currency look, so
  // GetText goes on to the default money format or the plain number.
  Currency = false;
  FSize = 4;
  Precision = 19;
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TBCDField(AOwner) { FDataType = ftFMTBcd; }

// An amount that does not fit the money type is held as text, and that text is the sign of it. The
// plain kinds are ruled out first, so the Variant is fetched only when needed.
bool TCurrencyField::StoredOutOfRange() {
  const TPlainValue plain = PlainData();
  if (plain.Kind != TPlainValue::Other) return false;
  return GetData().IsString();
}

::Currency TCurrencyField::GetAsCurrency() {
  const TPlainValue plain = PlainData();
  if (plain.Kind == TPlainValue::Null) return ::Currency();
  // The plain form of money is its raw count of ten-thousandths, so 12.5 arrives as 125000 and no
  // rounding takes place.
  if (plain.Kind == TPlainValue::Money) return ::Currency::FromRaw(plain.Int);
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return ::Currency();
  // Raises rather than hand out a wrong amount. GetAsString, GetAsVariant and GetText test
  // StoredOutOfRange first, so such a field can still be shown.
  if (v.IsString())
    DatabaseError("Field '" + DisplayName() + "' holds " + v.RawString() + ", outside the range of money", DataSet());
  return v.AsCurrency();
}

double TCurrencyField::GetAsFloat() { return GetAsCurrency().ToDouble(); }

String TCurrencyField::GetAsString() {
  if (IsNull()) return String();
  if (StoredOutOfRange()) return OutOfRangeMoneyMark + GetData().RawString();
  return CurrToStr(GetAsCurrency());
}

Variant TCurrencyField::GetAsVariant() {
  if (IsNull()) return Null();
  if (StoredOutOfRange()) return Variant(GetAsString());
  return Variant(GetAsCurrency());
}

// Every money setter that stores an amount ends here, so the field's limits and the check for
// exact storage hold for text, floats, integers and Variants alike.
void TCurrencyField::SetAsCurrencyValue(const ::Currency& Value) {
  if ((MinValue != 0 || MaxValue != 0) && (Value.ToDouble() < MinValue || Value.ToDouble() > MaxValue))
    DatabaseError(CurrToStr(Value) + " is not a valid value for field '" + DisplayName() + "'. The allowed range is " +
                      FloatToStr(MinValue) + " to " + FloatToStr(MaxValue),
                  DataSet());
  if (!dbtext::MoneyStoredExactly(Value))
    DatabaseError(CurrToStr(Value) + " is not a valid value for field '" + DisplayName() +
                      "'. Amounts with decimals are allowed from " + CurrToStr(-dbtext::MaxExactMoney) + " to " +
                      CurrToStr(dbtext::MaxExactMoney),
                  DataSet());
  SetData(Variant(Value));
}

// A nonzero amount below a ten-thousandth is refused rather than made 0.
void TCurrencyField::RefuseLostAmount(const String& Text, const ::Currency& Value) {
  // Called only for a text known to hold a digit other than 0, so a result of 0 means that the
  // amount was lost in rounding.
  if (Value.Val == 0)
    DatabaseError(Text + " is not a valid value for field '" + DisplayName() + "'. The smallest amount is 0.0001",
                  DataSet());
}

// A computed amount is rounded to the ten-thousandth (what is typed comes as
// text, which SetAsStringValue reads).
void TCurrencyField::SetAsFloatValue(double Value) {
  ::Currency c;
  if (!dbtext::MoneyFromStored(Value, c)) RefusePastRange(FloatToStr(Value));
  SetAsCurrencyValue(c);
}

void TCurrencyField::RefusePastRange(const String& Amount) {
  DatabaseError(Amount + " is not a valid value for field '" + DisplayName() + "'", DataSet());
}

void TCurrencyField::SetAsLargeIntValue(std::int64_t Value) {
  ::Currency c;
  if (!dbtext::MoneyFromStored(Value, c)) RefusePastRange(std::to_string(Value));
  SetAsCurrencyValue(c);
}

// Reads typed money exactly, without passing through a double. "0.00001" becomes 0 although its
// digits hold a 1, so it is refused. In "0e5" the part before the exponent has only a 0, so 0 is
// accepted; the 5 does not count.
void TCurrencyField::SetAsStringValue(const String& Value) {
  String t = dbtext::Trim(Value);
  if (t.empty()) return SetData(Null());
  ::Currency c;
  double number;
  if (!TryStrToCurr(t, c)) {
    // A number all the same lies past the money range.
    if (dbtext::ParseNumber(t, number, true)) RefusePastRange(t);
    DatabaseError("'" + Value + "' is not a valid floating point value for field '" + DisplayName() + "'", DataSet());
  }
  // A digit other than 0 before the exponent: the amount typed is not 0.
  if (t.substr(0, t.find_first_of("eE")).find_first_of("123456789") != String::npos)
    RefuseLostAmount("'" + Value + "'", c);
  SetAsCurrencyValue(c);
}

// Each kind takes the path that loses least: text is parsed as typed, floats are rounded to the
// ten-thousandth, whole numbers go in as 64-bit integers. Booleans are refused before the ordinal
// and money conversions can make a number of them, whereas integer fields accept them.
void TCurrencyField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  if (Value.IsString()) return SetAsStringValue(Value.RawString());
  if (Value.VType() == varDouble || Value.VType() == varSingle) return SetAsFloatValue(Value.AsDouble());
  // True is no amount (it would be stored as -1).
  if (Value.VType() == varBoolean)
    DatabaseError("A Boolean value is not a valid value for field '" + DisplayName() + "'", DataSet());
  if (Value.IsOrdinal()) return SetAsLargeIntValue(Value.AsInt64());
  SetAsCurrencyValue(Value.AsCurrency());
}

// Money fields format exactly on their decimal digits.
String TCurrencyField::GetText(bool DisplayText) {
  if (IsNull()) return String();
  // Has to come before the formatting below, which calls GetAsCurrency and would raise for such an
  // amount.
  if (StoredOutOfRange()) return GetAsString();
  const String& f = DisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  if (f.empty()) {
    if (Currency) {
      return DisplayText ? FloatToStrF(GetAsFloat(), ffCurrency, Precision, FormatSettings.CurrencyDecimals)
                         : FormatCurr("0.00", GetAsCurrency());
    }
    // The program-wide money format applies only to shown text of a field with no format of its
    // own; text for editing is the plain amount.
    const String& money = FieldDisplayDefaults().MoneyFormat;
    if (DisplayText && !money.empty()) return FormatMoneyField(money, GetAsCurrency());
    return CurrToStr(GetAsCurrency());
  }
  return FormatMoneyField(f, GetAsCurrency());
}

TFieldDisplayDefaults& FieldDisplayDefaults() {
  // Made at the first call and shared by the whole program: a change reaches the fields that have
  // no format of their own the next time their text is built.
  static TFieldDisplayDefaults defaults;
  return defaults;
}

// --- booleans --------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { FDataType = ftBoolean; }

void TBooleanField::SetDisplayValues(const String& Value) {
  DisplayValues = Value;
  LayoutChangedOf(DataSet());
}

bool TBooleanField::GetAsBoolean() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return false;
  return v.AsBoolean();
}

String TBooleanField::GetAsString() {
  if (IsNull()) return String();
  return GetText(false);
}

String TBooleanField::GetText(bool DisplayText) {
  if (IsNull()) return String();
  bool b = GetAsBoolean();
  // The program-wide words serve only shown text. Without DisplayValues, GetAsString and edited
  // text stay "True" and "False", which SetAsStringValue reads back.
  const String& values =
      DisplayValues.empty() && DisplayText ? FieldDisplayDefaults().BooleanValues : DisplayValues;
  if (values.empty()) return b ? "True" : "False";
  auto semi = values.find(';');
  // The word before the semicolon stands for True and the one after it for False: "Yes;No". With a
  // single word and no semicolon, False is an empty text.
  if (semi == String::npos) return b ? values : String();
  return b ? values.substr(0, semi) : values.substr(semi + 1);
}

Variant TBooleanField::GetAsVariant() {
  if (IsNull()) return Null();
  return Variant(GetAsBoolean());
}

void TBooleanField::SetAsBooleanValue(bool Value) { SetData(Value); }

// Accepts the beginning of either word in any case, so "y" is enough for "Yes", as well as "1" and
// "0". True is tried first, so a text that begins both words counts as True. An empty text stores
// Null.
void TBooleanField::SetAsStringValue(const String& Value) {
  String t = dbtext::Trim(Value);
  if (t.empty()) return SetData(Null());
  String yes = "True", no = "False";
  if (!DisplayValues.empty()) {
    auto semi = DisplayValues.find(';');
    yes = DisplayValues.substr(0, semi);
    no = semi == String::npos ? String() : DisplayValues.substr(semi + 1);
  }
  if (dbtext::StartsWithNoCase(yes, t) || (t.size() >= 1 && dbtext::EqualNoCase(t, "1"))) return SetData(true);
  if (dbtext::StartsWithNoCase(no, t) || dbtext::EqualNoCase(t, "0")) return SetData(false);
  DatabaseError("'" + Value + "' is not a valid boolean value for field '" + DisplayName() + "'", DataSet());
}

void TBooleanField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  if (Value.IsString()) return SetAsStringValue(Value.RawString());
  SetData(Value.AsBoolean());
}

// --- dates -----------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { FDataType = ftDateTime; }
TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftTimeStamp; }
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftDate; }
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftTime; }

void TDateTimeField::SetDisplayFormat(const String& Value) {
  DisplayFormat = Value;
  LayoutChangedOf(DataSet());
}

String TDateTimeField::DefaultFormat() const { return FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat; }
String TDateField::DefaultFormat() const { return FormatSettings.ShortDateFormat; }
String TTimeField::DefaultFormat() const { return FormatSettings.LongTimeFormat; }

TDateTime TDateTimeField::GetAsDateTime() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return TDateTime();
  return v.AsDateTime();
}

String TDateTimeField::GetText(bool DisplayText) {
  if (IsNull()) return String();
  // A stored text that is no date shows as it is.
  if (const String* text = StoredText()) return *text;
  // DisplayFormat is left out of edited text, which always has the default regional form that
  // SetAsStringValue can read again.
  String f = DisplayText && !DisplayFormat.empty() ? DisplayFormat : DefaultFormat();
  return FormatDateTime(f, GetAsDateTime());
}

Variant TDateTimeField::GetAsVariant() {
  if (IsNull()) return Null();
  if (const String* text = StoredText()) return Variant(*text);
  return Variant(GetAsDateTime());
}

// Answers the stored text when it cannot be read as a date, else nullptr. The pointer leads into
// the dataset's own value, so use it at once and do not keep it across a change of the value or
// the row.
const String* TDateTimeField::StoredText() const {
  const Variant& v = GetData();
  if (!v.IsString()) return nullptr;
  double dt;
  return dbtext::ParseDateTime(v.RawString(), dt) ? nullptr : &v.RawString();
}

// Unlike SetAsStringValue, takes a text that is no date without an error and stores it as it is;
// GetText and GetAsVariant then give it back through StoredText.
void TDateTimeField::SetStoredText(const String& Value) {
  double dt;
  if (dbtext::ParseDateTime(Value, dt)) return SetAsDateTimeValue(dt);
  SetData(Variant(Value));
}

void TDateTimeField::SetAsDateTimeValue(TDateTime Value) {
  // A date field drops the time of day, which is the fraction of the number: 45000.75 is stored as
  // 45000.
  if (FDataType == ftDate) Value = std::trunc(Value.Val);
  SetData(Variant(Value));
}

void TDateTimeField::SetAsStringValue(const String& Value) {
  String t = dbtext::Trim(Value);
  if (t.empty()) return SetData(Null());
  // A typed date in the order of the short date format, a year of two
  // digits from the century base 1950, as every other road reads it.
  TDateTime typed;
  if (FDataType == ftTime ? TryStrToTime(t, typed) : TryStrToDateTime(t, typed)) return SetAsDateTimeValue(typed);
  // A date whose year is written whole, first (the stored form) or last,
  // in any regional order; a year of two digits is read only as above.
  const size_t firstEnd = t.find_first_not_of("0123456789");
  // Only the part before the first blank is searched for separators. In "05.03.24 10:20:30.250"
  // the last point belongs to the time, and its three digits would pass for a whole year.
  const String date = t.substr(0, t.find(' '));
  // Three or more digits in front or after the last separator count as a whole year. "2024-03-05"
  // has four in front; "05.03.2024" has its last separator at 5, leaving 10 - 5 - 1 = 4 behind it;
  // "05.03.24" has two at either end and does not qualify.
  const size_t lastSep = date.find_last_of("-/.");
  const bool wholeYear = (firstEnd != String::npos && firstEnd >= 3) ||
                         (lastSep != String::npos && date.size() - lastSep - 1 >= 3);
  double dt;
  if (wholeYear && dbtext::ParseDateTime(t, dt)) return SetAsDateTimeValue(dt);
  // A time alone in its stored form ("13:05:00.250").
  if (FDataType == ftTime && dbtext::ParseDateTime(t, dt)) return SetAsDateTimeValue(dt);
  // The earlier attempts failed silently; these conversions raise the usual error for a text that
  // cannot be read.
  SetAsDateTimeValue(FDataType == ftTime ? StrToTime(t) : StrToDateTime(t));
}

void TDateTimeField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  if (Value.IsString()) return SetAsStringValue(Value.RawString());
  SetAsDateTimeValue(Value.AsDateTime());
}

// --- blobs -----------------------------------------------------------------

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { FDataType = ftBlob; }
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
  FDataType = ftMemo;
  Transliterate = true;
}
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) { FDataType = ftWideMemo; }
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftGraphic; }

String TBlobField::GetAsString() {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return String();
  return v.IsString() ? v.RawString() : v.AsString();
}

// Stands for the content whether or not there is any, so raw bytes never reach a control as text.
// TMemoField replaces it, since a memo can be edited.
String TBlobField::GetText(bool) { return "(" + String(FDataType == ftGraphic ? "GRAPHIC" : "BLOB") + ")"; }

String TMemoField::GetText(bool DisplayText) {
  // The case of the word tells the two states apart: "(memo)" is a Null field and "(MEMO)" one
  // that holds a value.
  if (DisplayText) return IsNull() ? "(memo)" : "(MEMO)";
  return GetAsString();
}

Variant TBlobField::GetAsVariant() {
  if (IsNull()) return Null();
  return Variant(GetAsString());
}

// An empty text becomes Null here, so loading an empty stream or file also leaves the field Null.
// Only SetAsVariantValue can store an empty text as such.
void TBlobField::SetAsStringValue(const String& Value) { SetData(Value.empty() ? Null() : Variant(Value)); }

void TBlobField::SetAsVariantValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return SetData(Null());
  // An empty text given as a value is kept as one: only NULL is none.
  if (Value.IsString() && Value.RawString().empty()) return SetData(Value);
  SetAsStringValue(Value.AsString());
}

// Builds a copy of the whole content to measure it, in bytes; Null and an empty text both give 0.
int TBlobField::BlobSize() { return static_cast<int>(GetAsString().size()); }

void TBlobField::LoadFromStream(TStream* Stream) {
  String data;
  char buf[8192];
  // Reads the stream from its beginning wherever it stood and leaves it at its end. The content is
  // gathered whole before the field is set, so a read that raises leaves the old value in place.
  Stream->SetPosition(0);
  int n;
  while ((n = Stream->Read(buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
  SetAsStringValue(data);
}

void TBlobField::SaveToStream(TStream* Stream) {
  String data = GetAsString();
  // Writes at the stream's current position, and nothing at all for a Null or empty field.
  if (!data.empty()) Stream->WriteBuffer(data.data(), static_cast<int>(data.size()));
}

void TBlobField::LoadFromFile(const String& FileName) {
  TFileStream s(FileName, fmOpenRead);
  LoadFromStream(&s);
}

void TBlobField::SaveToFile(const String& FileName) {
  // The file is created before the content is written, so a Null field leaves an empty file.
  TFileStream s(FileName, fmCreate);
  SaveToStream(&s);
}

void TBlobField::Assign(TPersistent* Source) {
  if (auto* list = dynamic_cast<TStrings*>(Source)) {
    String t = list->Text();
    SetAsStringValue(t);
    return;
  }
  // Copies between blob fields as text, which makes an empty text in the source Null here. Sources
  // that are neither blobs nor string lists take the Variant path of TField::Assign.
  if (auto* f = dynamic_cast<TBlobField*>(Source)) {
    SetAsStringValue(f->GetAsString());
    return;
  }
  TField::Assign(Source);
}

void TBlobField::AssignTo(TPersistent* Dest) {
  if (auto* list = dynamic_cast<TStrings*>(Dest)) {
    list->SetText(GetAsString());
    return;
  }
  TField::AssignTo(Dest);
}

// ===========================================================================
// Parameters

void TParam::AssignField(TField* Field) {
  DataType = Field->DataType();
  // A name already given stays, so a parameter bound to a marker can take its value from a field
  // with another name.
  if (Name.empty()) Name = Field->FieldName;
  Value = Field->AsVariant();
}

void TParam::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TParam*>(Source)) {
    Name = p->Name;
    DataType = p->DataType;
    ParamType = p->ParamType;
    Value = p->Value;
    Size = p->Size;
    return;
  }
  if (auto* f = dynamic_cast<TField*>(Source)) {
    AssignField(f);
    return;
  }
  TPersistent::Assign(Source);
}

TParam* TParams::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<std::size_t>(Index)].get();
}

TParam* TParams::CreateParam(TFieldType DataType, const String& Name, TParamType ParamType) {
  // Does not look for a parameter of the same name; with duplicates, FindParam answers the first.
  FItems.push_back(std::make_unique<TParam>(Name, DataType));
  FItems.back()->ParamType = ParamType;
  return FItems.back().get();
}

TParam* TParams::FindParam(const String& Name) const {
  for (auto& p : FItems)
    if (dbtext::EqualNoCase(p->Name, Name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const String& Name) const {
  TParam* p = FindParam(Name);
  if (!p) DatabaseError("Parameter '" + Name + "' not found");
  return p;
}

void TParams::Assign(TPersistent* Source) {
  if (auto* ps = dynamic_cast<TParams*>(Source)) {
    // Clearing the list below would otherwise destroy the very items about to be copied.
    if (ps == this) return;
    // The old parameters are destroyed and fresh copies made, so a TParam pointer taken earlier is
    // no longer valid.
    FItems.clear();
    for (auto& p : ps->FItems) {
      FItems.push_back(std::make_unique<TParam>());
      FItems.back()->Assign(p.get());
    }
    return;
  }
  TPersistent::Assign(Source);
}

// Collects the ":name" markers in order, then rebuilds the list, moving over old parameters whose
// names still occur. With A = 1 and B = 2, the text "x = :b and y = :c or z = :B" leaves B, still
// 2, and a new c; A is destroyed, and pointers to it with it.
void TParams::ParseSQL(const String& SQL, bool DoCreate) {
  std::vector<String> names;
  std::size_t i = 0, n = SQL.size();
  while (i < n) {
    char c = SQL[i];
    // Quoted texts and bracketed names are skipped, so a colon inside them is no marker. A doubled
    // quote, as in 'it''s', simply reads as two quoted texts in a row. Without a closing quote the
    // scan runs to the end of the text.
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      ++i;
      while (i < n && SQL[i] != close) ++i;
      ++i;
    } else if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(SQL[i + 1])) || SQL[i + 1] == '_') &&
               (i == 0 || SQL[i - 1] != ':')) {
      // A marker needs a letter or underscore after the colon and no colon before it: "10:30" and
      // the cast "a::int" give none. The name is stored without its colon.
      std::size_t s = ++i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(SQL[i])) || SQL[i] == '_')) ++i;
      names.push_back(SQL.substr(s, i - s));
    } else {
      ++i;
    }
  }
  // With DoCreate false the existing list is left untouched.
  if (!DoCreate) return;
  std::vector<std::unique_ptr<TParam>> old;
  old.swap(FItems);
  for (const String& nm : names) {
    // Looks in the list being built, so a marker used several times gives one parameter, at the
    // place of its first use.
    if (FindParam(nm)) continue;
    std::unique_ptr<TParam> p;
    // A parameter moved to the new list leaves a null pointer behind in the old one, so each entry
    // is tested before its name is read.
    for (auto& o : old)
      if (o && dbtext::EqualNoCase(o->Name, nm)) p = std::move(o);
    if (!p) p = std::make_unique<TParam>(nm);
    FItems.push_back(std::move(p));
  }
}
