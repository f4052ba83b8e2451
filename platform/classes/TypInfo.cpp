/*
 * Builds and searches the run-time tables through which an object's properties, fields and methods
 * are reached by name. Type descriptions are made once, on first use, and handed out as pointers
 * that stay valid, so other tables may keep them. Each class's table starts as a copy of its
 * nearest ancestor's and adds its own entries, so a lookup needs just one table. A call by name
 * goes from the object's class to that table, finds the property, checks its kind (and, for a
 * write, that it has a setter) and ends in the property's accessor, which touches the object. A
 * separate registry, under its own lock, maps class names to classes.
 */
#include "classes/TypInfo.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "classes/ClassRegistry.h"

QUILLA_IMPLEMENT_CLASS(EFilerError)
QUILLA_IMPLEMENT_CLASS(EClassNotFound)
QUILLA_IMPLEMENT_CLASS(EMethodNotFound)
QUILLA_IMPLEMENT_CLASS(EInvalidImage)
QUILLA_IMPLEMENT_CLASS(EPropertyError)
QUILLA_IMPLEMENT_CLASS(EParserError)
QUILLA_IMPLEMENT_CLASS(EComponentError)
QUILLA_IMPLEMENT_CLASS(EResNotFound)

namespace {

// Names of classes, properties and identifiers are ASCII and compared without
// regard to case.
String Upper(const String& s) {
  // The result is the key form of the name maps, so each insertion and lookup has to pass through
  // here. Bytes outside a to z stay as they are, whatever the locale.
  String r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Folds case by the same rule as Upper, but compares in place without building strings, which
// suits the linear searches through value names and identifiers. The two must agree, or a name
// could be found by one route and missed by the other.
bool SameIdent(const String& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  // Both strings must end together; otherwise a mere prefix such as "alT" would match "alTop".
  return i == a.size() && !b[i];
}

String TrimBlanks(const String& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone gives an empty string; without this return, substr would be called with
  // npos as its start and throw.
  if (b == String::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

[[noreturn]] void UnknownProperty(const String& name) { throw EPropertyError("Property " + name + " does not exist"); }
// Being noreturn, it lets the value-returning accessors below consist of this call alone, with no
// return statement.
[[noreturn]] void InvalidPropertyType() { throw EPropertyError("Invalid property type"); }

// One lock for the three maps of class, set and method types below. It is not recursive, so
// nothing called while it is held may ask for one of those types.
std::mutex& TypeMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type information.

TTypeInfo MakeEnumTypeInfo(const char* name, const char* valueNames) {
  // Splits the text of the enumerators, as the macro captured it, at the commas. For "False, True"
  // the first item is "False", the next start is 6, " True" is trimmed to "True", and the range
  // becomes 0 to 1. A name's value is its position in the list, so the names fit enumerations that
  // count up from 0 without gaps.
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = name;
  String all = valueNames;
  size_t start = 0;
  // The comparison includes the end so that the last item, which has no comma after it, is still
  // taken. The empty item this yields after a trailing comma is dropped below.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == String::npos) comma = all.size();
    String item = all.substr(start, comma - start);
    size_t eq = item.find('=');
    // An enumerator written with an explicit value keeps only its name here; the value after the
    // equals sign plays no part in the numbering.
    if (eq != String::npos) item = item.substr(0, eq);
    item = TrimBlanks(item);
    if (!item.empty()) info.Names.push_back(item);
    start = comma + 1;
  }
  info.MinValue = 0;
  // An empty list gives a maximum of -1, below the minimum of 0, so GetEnumName finds no value in
  // range and never indexes the empty vector.
  info.MaxValue = static_cast<int64_t>(info.Names.size()) - 1;
  return info;
}

TTypeInfo MakeIntegerTypeInfo(const char* name, const TIdentMapEntry* idents, int count) {
  TTypeInfo info;
  info.Kind = tkInteger;
  info.Name = name;
  info.MinValue = INT32_MIN;
  info.MaxValue = INT32_MAX;
  // The table is referred to, not copied, so it has to live as long as the type information; a
  // static array does.
  info.Idents = idents;
  info.IdentCount = count;
  return info;
}

String GetEnumName(const TTypeInfo* info, int64_t value) {
  if (!info) return {};
  if (info->Kind == tkEnumeration) {
    // The range check guards the index into Names. A value outside it gives an empty string, not
    // its number; the decimal form is for types that are not enumerations.
    if (value >= info->MinValue && value <= info->MaxValue)
      return info->Names[static_cast<size_t>(value - info->MinValue)];
    return {};
  }
  return std::to_string(value);
}

// The search is linear and the first match wins. Because the enumerations built above start at 0,
// -1 cannot be mistaken for a real value, and SetEnumProp and StringToSet rely on that.
int64_t GetEnumValue(const TTypeInfo* info, const String& name) {
  if (!info || info->Kind != tkEnumeration) return -1;
  for (size_t i = 0; i < info->Names.size(); ++i)
    if (SameIdent(name, info->Names[i].c_str())) return info->MinValue + static_cast<int64_t>(i);
  return -1;
}

// On failure value is left as the caller set it. Types without an identifier table have a count of
// 0, so they fall straight through to false.
bool IdentToInt(const TTypeInfo* info, const String& ident, int64_t& value) {
  if (!info) return false;
  for (int i = 0; i < info->IdentCount; ++i)
    if (SameIdent(ident, info->Idents[i].Name)) {
      value = info->Idents[i].Value;
      return true;
    }
  return false;
}

// When several identifiers share a value, the earliest in the table is the one returned, so the
// order of the table decides which name is written for that value.
bool IntToIdent(const TTypeInfo* info, int64_t value, String& ident) {
  if (!info) return false;
  for (int i = 0; i < info->IdentCount; ++i)
    if (info->Idents[i].Value == value) {
      ident = info->Idents[i].Name;
      return true;
    }
  return false;
}

const TTypeInfo* BooleanTypeInfo() {
  // The order of the names matters: False must be at 0 and True at 1, to match what the bool
  // traits produce.
  static const TTypeInfo info = MakeEnumTypeInfo("Boolean", "False, True");
  return &info;
}

// Fills in a description without names. Kinds that have no ordinal range, such as floats and
// strings, keep 0 for both limits.
static TTypeInfo Simple(TTypeKind kind, const char* name, int64_t lo = 0, int64_t hi = 0) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = name;
  info.MinValue = lo;
  info.MaxValue = hi;
  return info;
}

const TTypeInfo* IntegerTypeInfo() {
  static const TTypeInfo info = Simple(tkInteger, "Integer", INT32_MIN, INT32_MAX);
  return &info;
}
const TTypeInfo* Int64TypeInfo() {
  static const TTypeInfo info = Simple(tkInt64, "Int64", INT64_MIN, INT64_MAX);
  return &info;
}
const TTypeInfo* CharTypeInfo() {
  // The range is that of an unsigned byte because the char traits go through unsigned char: a char
  // holding -1 is reported as 255.
  static const TTypeInfo info = Simple(tkChar, "Char", 0, 255);
  return &info;
}
const TTypeInfo* FloatTypeInfo() {
  static const TTypeInfo info = Simple(tkFloat, "Double");
  return &info;
}
const TTypeInfo* VariantTypeInfo() {
  static const TTypeInfo info = Simple(tkVariant, "Variant");
  return &info;
}
const TTypeInfo* StringTypeInfo() {
  static const TTypeInfo info = Simple(tkLString, "String");
  return &info;
}

// The function is stored, not called. Calling it could build that class's published table, whose
// entries ask for class types again: that would lock TypeMutex a second time on the same thread,
// and for a class with a property of its own type it would re-enter a static still being
// initialised.
const TTypeInfo* ClassTypeInfo(TClass (*cls)()) {
  std::lock_guard lock(TypeMutex());
  // A std::map never moves its elements when others are added, so the pointers already handed out
  // stay good. The same holds for the two maps below.
  static std::map<TClass (*)(), TTypeInfo> infos;
  auto [it, added] = infos.try_emplace(cls);
  if (added) {
    it->second.Kind = tkClass;
    it->second.ClassFn = cls;
  }
  return &it->second;
}

// There is one description per element type, keyed by its address. The element type must not be
// null, since its name is read on first use, and it must outlive the program's use of the set
// type, since only the pointer is kept.
const TTypeInfo* SetTypeInfo(const TTypeInfo* compType) {
  std::lock_guard lock(TypeMutex());
  static std::map<const TTypeInfo*, TTypeInfo> infos;
  auto [it, added] = infos.try_emplace(compType);
  if (added) {
    it->second.Kind = tkSet;
    it->second.Name = "set of " + compType->Name;
    it->second.CompType = compType;
  }
  return &it->second;
}

// The key is the address of the tag variable of a signature, so all events of one signature share
// a description. The name is the same for each of them; MethodSig tells them apart.
const TTypeInfo* MethodTypeInfo(const void* sig) {
  std::lock_guard lock(TypeMutex());
  static std::map<const void*, TTypeInfo> infos;
  auto [it, added] = infos.try_emplace(sig);
  if (added) {
    it->second.Kind = tkMethod;
    it->second.Name = "TMethod";
    it->second.MethodSig = sig;
  }
  return &it->second;
}

// ---------------------------------------------------------------------------
// Property access.

int64_t TPropAccess::GetOrd(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetOrd(TObject*, int64_t) const { InvalidPropertyType(); }
double TPropAccess::GetFloat(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetFloat(TObject*, double) const { InvalidPropertyType(); }
String TPropAccess::GetStr(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetStr(TObject*, const String&) const { InvalidPropertyType(); }
TObject* TPropAccess::GetObject(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetObject(TObject*, TObject*) const { InvalidPropertyType(); }
TMethod TPropAccess::GetMethod(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetMethod(TObject*, const TMethod&) const { InvalidPropertyType(); }
TPropVariant TPropAccess::GetVariant(TObject*) const { InvalidPropertyType(); }
void TPropAccess::SetVariant(TObject*, const TPropVariant&) const { InvalidPropertyType(); }
bool TPropAccess::IsStored(TObject*) const { return StoredRule != 0; }

bool TPropInfo::IsStored(TObject* obj) const {
  // An override set by a republished entry wins outright, and the accessor's own rule, including a
  // stored function, is then not asked. The accessor is shared with the ancestor's entry, which is
  // why the override lives in the property record.
  if (StoredOverride >= 0) return StoredOverride != 0;
  return Access->IsStored(obj);
}

// ---------------------------------------------------------------------------
// Published tables.

TClassExt::TClassExt(TClass parent, std::initializer_list<TPublishedItem> items, TObject* (*create)(TObject*))
    : Create(create) {
  // The copied lists hold pointers into the ancestor's own vectors. They stay valid because that
  // table is a static inside the ancestor's StaticClass, and it is complete by now because the
  // class was obtained before this constructor began.
  if (const TClassExt* p = ClassExtOf(parent)) {
    props = p->props;
    byName = p->byName;
    methods = p->methods;
    methodsByName = p->methodsByName;
    fields = p->fields;
    fieldsByName = p->fieldsByName;
  }
  // First pass: counts the entries of each sort, so that the vectors can be given their final size
  // before any address is taken.
  size_t nProps = 0, nMethods = 0, nFields = 0;
  for (const TPublishedItem& item : items) {
    if (item.Kind == TPublishedItem::ikProperty || item.Kind == TPublishedItem::ikRepublish) ++nProps;
    else if (item.Kind == TPublishedItem::ikMethod) ++nMethods;
    else ++nFields;
  }
  // Reserved so that the pointers handed out stay valid.
  own.reserve(nProps);
  ownMethods.reserve(nMethods);
  ownFields.reserve(nFields);
  for (const TPublishedItem& item : items) {
    switch (item.Kind) {
      case TPublishedItem::ikProperty:
      case TPublishedItem::ikRepublish: {
        String key = Upper(item.Prop.Name);
        auto found = byName.find(key);
        if (item.Kind == TPublishedItem::ikRepublish) {
          if (found == byName.end()) throw EPropertyError("Property " + item.Prop.Name + " does not exist");
          // Starts from a copy of the inherited record, so type and accessor carry over; the
          // accessor is shared through its shared_ptr. The ancestor's record itself is not
          // changed, and objects of the ancestor class keep their old default.
          TPropInfo info = *found->second;
          info.Default = item.Prop.Default;
          if (item.OverrideStored) info.StoredOverride = item.StoredValue ? 1 : 0;
          own.push_back(std::move(info));
        } else {
          own.push_back(item.Prop);
        }
        TPropInfo& info = own.back();
        // A name already known keeps its slot, any other goes to the end. If the ancestor has
        // Caption at 0 and Width at 1, and this class publishes Width again and then Kind, the new
        // Width record replaces the pointer in slot 1 and Kind gets index 2.
        if (found != byName.end()) {
          info.NameIndex = found->second->NameIndex;
          props[static_cast<size_t>(info.NameIndex)] = &info;
        } else {
          info.NameIndex = static_cast<int>(props.size());
          props.push_back(&info);
        }
        byName[key] = &info;
        break;
      }
      case TPublishedItem::ikMethod:
        ownMethods.push_back(item.MethodEntry);
        methods.push_back(&ownMethods.back());
        // A method with an ancestor's name takes over the name, but the ancestor's entry remains
        // in the methods list, so its code can still be turned back into a name. Fields work the
        // same way.
        methodsByName[Upper(item.MethodEntry.Name)] = &ownMethods.back();
        break;
      case TPublishedItem::ikField:
        ownFields.push_back(item.FieldInfo);
        fields.push_back(&ownFields.back());
        fieldsByName[Upper(item.FieldInfo.Name)] = &ownFields.back();
        break;
    }
  }
}

PPropInfo TClassExt::FindProperty(const String& name) const {
  auto it = byName.find(Upper(name));
  return it == byName.end() ? nullptr : it->second;
}

const TMethodInfo* TClassExt::FindMethod(const String& name) const {
  auto it = methodsByName.find(Upper(name));
  return it == methodsByName.end() ? nullptr : it->second;
}

const TMethodInfo* TClassExt::FindMethodByCode(const TMethod& code) const {
  // Searches from the end so that the entries of the class itself come before inherited ones. Only
  // the code pointer is compared; the instance in the method's data plays no part.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if ((*it)->Code.Code == code.Code) return *it;
  return nullptr;
}

const TFieldInfo* TClassExt::FindField(const String& name) const {
  auto it = fieldsByName.find(Upper(name));
  return it == fieldsByName.end() ? nullptr : it->second;
}

const TPropList& TClassExt::ReferenceProperties() const {
  // The list is filled once even when several threads ask together, and is not changed afterwards,
  // so returning a reference to it needs no lock.
  std::call_once(refsOnce, [this] {
    for (PPropInfo p : props) {
      if (p->Kind() != tkClass || !p->IsWritable()) continue;
      // This calls the StaticClass of the property's declared class, which may build that class's
      // table in turn.
      TClass cls = p->PropType->ClassType();
      if (cls && cls->InheritsFrom(quilla_rtti::ComponentClass())) refs.push_back(p);
    }
  });
  return refs;
}

const TClassExt* ClassExtOf(TClass cls) {
  // Classes without a table of their own are passed over, so a descendant that publishes nothing
  // answers with its ancestor's properties. A null class gives nullptr.
  for (TClass c = cls; c; c = c->Parent)
    if (c->Ext) return static_cast<const TClassExt*>(c->Ext);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The class registry.

namespace {
struct Registry {
  std::mutex lock;
  std::unordered_map<String, TClass> classes;
};
// A static inside a function is created on first call. Classes register themselves while the
// program's static objects are being initialised, in no fixed order between source files, and so
// the registry exists whichever comes first.
Registry& TheRegistry() {
  static Registry r;
  return r;
}
}  // namespace

// The result is always true; it exists so that the call can initialise a static variable, which is
// what makes it run at load time.
bool quilla_rtti::RegisterOnLoad(TClass cls) {
  RegisterClass(cls);
  return true;
}

void RegisterClass(TClass cls) {
  if (!cls) return;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  // The first class registered under a name keeps it.
  r.classes.try_emplace(Upper(cls->Name), cls);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
  if (!cls) return;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(Upper(cls->Name));
  // The entry is removed only if it belongs to this very class. Where two classes share a name,
  // the second was never entered, and unregistering it must not take out the first.
  if (it != r.classes.end() && it->second == cls) r.classes.erase(it);
}

TClass GetClass(const String& name) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(Upper(name));
  return it == r.classes.end() ? nullptr : it->second;
}

std::vector<TClass> RegisteredClasses() {
  std::vector<TClass> all;
  {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    all.reserve(r.classes.size());
    for (const auto& [name, cls] : r.classes) all.push_back(cls);
  }
  // The map has no useful order, so the copy is sorted to give a repeatable one, after the lock
  // has been released. This comparison does regard case: "TZoo" comes before "Tab".
  std::sort(all.begin(), all.end(), [](TClass a, TClass b) { return String(a->Name) < String(b->Name); });
  return all;
}

TClass FindClass(const String& name) {
  TClass cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + name + " not found");
  return cls;
}

// Compares names, not class pointers, so the class asked about need not be registered. The class
// itself counts as well as its ancestors.
bool ClassNameInherits(TClass cls, const String& name) {
  for (TClass c = cls; c; c = c->Parent)
    if (SameIdent(name, c->Name)) return true;
  return false;
}

bool ClassNameInherits(const TObject* obj, const String& name) { return obj && ClassNameInherits(obj->ClassType(), name); }

TObject* CreateObjectOf(TClass cls, TObject* ownerOrCollection) {
  if (!cls) throw EClassNotFound("Class not found");
  // Looks at the class's own table and not, as ClassExtOf would, at an ancestor's: the ancestor's
  // Create would return an object of the ancestor class. Create is null for abstract classes,
  // among others, and those end in the same exception.
  const TClassExt* ext = cls->Ext ? static_cast<const TClassExt*>(cls->Ext) : nullptr;
  if (!ext || !ext->Create) throw EInvalidOperation(String("Cannot create an instance of ") + cls->Name);
  return ext->Create(ownerOrCollection);
}

// ---------------------------------------------------------------------------
// Properties by name.

PPropInfo GetPropInfo(TClass cls, const String& name) {
  const TClassExt* ext = ClassExtOf(cls);
  return ext ? ext->FindProperty(name) : nullptr;
}

PPropInfo GetPropInfo(const TObject* obj, const String& name) { return obj ? GetPropInfo(obj->ClassType(), name) : nullptr; }

PPropInfo GetPropInfo(const TObject* obj, const String& name, TTypeKinds kinds) {
  PPropInfo info = GetPropInfo(obj, name);
  // A property that exists but is of another kind is reported as nullptr, just like a missing one.
  return info && kinds.Contains(info->Kind()) ? info : nullptr;
}

bool IsPublishedProp(TClass cls, const String& name) { return GetPropInfo(cls, name) != nullptr; }
bool IsPublishedProp(const TObject* obj, const String& name) { return GetPropInfo(obj, name) != nullptr; }

TPropList GetPropList(TClass cls, TTypeKinds kinds) {
  TPropList list;
  if (const TClassExt* ext = ClassExtOf(cls))
    for (PPropInfo p : ext->Properties())
      if (kinds.Contains(p->Kind())) list.push_back(p);
  return list;
}

TPropList GetPropList(const TObject* obj, TTypeKinds kinds) { return obj ? GetPropList(obj->ClassType(), kinds) : TPropList{}; }

// The functions that take a property name come through here, then call their counterpart taking a
// PPropInfo. A null object finds no property and so raises the same exception as an unknown name.
static PPropInfo Need(const TObject* obj, const String& name) {
  PPropInfo info = GetPropInfo(obj, name);
  if (!info) UnknownProperty(name);
  return info;
}

// An accessor without a setter quietly ignores a write, so without this check an assignment to a
// read-only property would be lost with no sign of it.
static void NeedWritable(PPropInfo info) {
  if (!info->IsWritable()) throw EPropertyError("Property " + info->Name + " is read-only");
}

TTypeKind PropType(const TObject* obj, const String& name) { return Need(obj, name)->Kind(); }
// A missing property raises EPropertyError here and does not answer false; IsPublishedProp can be
// asked first.
bool PropIsType(const TObject* obj, const String& name, TTypeKind kind) { return PropType(obj, name) == kind; }

bool IsDefaultPropertyValue(TObject* obj, PPropInfo info) {
  switch (info->Kind()) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64:
      // NoDefault is tested first, so a property without a default is never taken for one at its
      // default, even if it holds that very number, and its getter is not called.
      return info->Default != NoDefault && info->Access->GetOrd(obj) == info->Default;
    case tkFloat:
      return info->Access->GetFloat(obj) == 0.0;
    case tkString:
    case tkLString:
    case tkWString:
      return info->Access->GetStr(obj).empty();
    case tkClass:
      return info->Access->GetObject(obj) == nullptr;
    case tkMethod:
      // Only the code decides: a method with an instance but no code counts as unassigned.
      return info->Access->GetMethod(obj).Code == nullptr;
    case tkVariant:
      return info->Access->GetVariant(obj).Kind == TPropVariant::pvUnassigned;
    default:
      return false;
  }
}

bool IsStoredProp(TObject* obj, PPropInfo info) { return info->IsStored(obj); }

// Sets belong here because their value travels as a 64-bit mask, one bit for each element.
static bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet || k == tkWChar || k == tkInt64;
}

int64_t GetOrdProp(TObject* obj, PPropInfo info) {
  if (!IsOrdinal(info->Kind())) InvalidPropertyType();
  return info->Access->GetOrd(obj);
}
int64_t GetOrdProp(TObject* obj, const String& name) { return GetOrdProp(obj, Need(obj, name)); }
void SetOrdProp(TObject* obj, PPropInfo info, int64_t value) {
  if (!IsOrdinal(info->Kind())) InvalidPropertyType();
  NeedWritable(info);
  info->Access->SetOrd(obj, value);
}
void SetOrdProp(TObject* obj, const String& name, int64_t value) { SetOrdProp(obj, Need(obj, name), value); }

String GetEnumProp(TObject* obj, PPropInfo info) { return GetEnumName(info->PropType, GetOrdProp(obj, info)); }
String GetEnumProp(TObject* obj, const String& name) { return GetEnumProp(obj, Need(obj, name)); }
void SetEnumProp(TObject* obj, PPropInfo info, const String& value) {
  int64_t v = GetEnumValue(info->PropType, value);
  // Raised for an unknown name and also when the property is not an enumeration, since the lookup
  // gives -1 for both. This comes before the read-only check in SetOrdProp.
  if (v < 0) throw EPropertyError("Invalid property element: " + value);
  SetOrdProp(obj, info, v);
}
void SetEnumProp(TObject* obj, const String& name, const String& value) { SetEnumProp(obj, Need(obj, name), value); }

String SetToString(const TTypeInfo* setType, int64_t value, bool brackets) {
  const TTypeInfo* comp = setType->CompType;
  String out;
  // Bit i stands for the element with value i. With elements a, b, c, the value 5 has bits 0 and 2
  // set and gives "a,c", or "[a,c]" with brackets; an empty set gives "" or "[]". The value is
  // shifted as unsigned so that bit 63 needs no special care.
  for (int64_t i = 0; i < 64; ++i)
    if ((static_cast<uint64_t>(value) >> i) & 1) {
      if (!out.empty()) out += ',';
      out += comp ? GetEnumName(comp, i) : std::to_string(i);
    }
  return brackets ? "[" + out + "]" : out;
}

int64_t StringToSet(const TTypeInfo* setType, const String& value) {
  String s = TrimBlanks(value);
  // Either bracket may be absent, so text from SetToString is accepted in both of its forms.
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  uint64_t bits = 0;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == String::npos) comma = s.size();
    String item = TrimBlanks(s.substr(start, comma - start));
    // Empty items are skipped, which is how "[]" becomes 0. With a at 0 and c at 2, "[a, c]" sets
    // bits 0 and 2 and gives 5; naming an element twice changes nothing.
    if (!item.empty()) {
      int64_t v = GetEnumValue(setType->CompType, item);
      // Values above 63 have no bit in the mask, and shifting by 64 or more would be undefined. An
      // unknown name arrives here as -1, as does any name when the set has no element type.
      if (v < 0 || v > 63) throw EPropertyError("Invalid property element: " + item);
      bits |= uint64_t(1) << v;
    }
    start = comma + 1;
  }
  return static_cast<int64_t>(bits);
}

String GetSetProp(TObject* obj, PPropInfo info, bool brackets) {
  if (info->Kind() != tkSet) InvalidPropertyType();
  return SetToString(info->PropType, info->Access->GetOrd(obj), brackets);
}
String GetSetProp(TObject* obj, const String& name, bool brackets) { return GetSetProp(obj, Need(obj, name), brackets); }
void SetSetProp(TObject* obj, PPropInfo info, const String& value) {
  // The kind is checked before the text is parsed, because only a set type has the element type
  // that StringToSet needs. SetOrdProp then does the check for a read-only property.
  if (info->Kind() != tkSet) InvalidPropertyType();
  SetOrdProp(obj, info, StringToSet(info->PropType, value));
}
void SetSetProp(TObject* obj, const String& name, const String& value) { SetSetProp(obj, Need(obj, name), value); }

static bool IsString(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString; }

String GetStrProp(TObject* obj, PPropInfo info) {
  if (!IsString(info->Kind())) InvalidPropertyType();
  return info->Access->GetStr(obj);
}
String GetStrProp(TObject* obj, const String& name) { return GetStrProp(obj, Need(obj, name)); }
void SetStrProp(TObject* obj, PPropInfo info, const String& value) {
  if (!IsString(info->Kind())) InvalidPropertyType();
  NeedWritable(info);
  info->Access->SetStr(obj, value);
}
void SetStrProp(TObject* obj, const String& name, const String& value) { SetStrProp(obj, Need(obj, name), value); }

double GetFloatProp(TObject* obj, PPropInfo info) {
  if (info->Kind() != tkFloat) InvalidPropertyType();
  return info->Access->GetFloat(obj);
}
double GetFloatProp(TObject* obj, const String& name) { return GetFloatProp(obj, Need(obj, name)); }
void SetFloatProp(TObject* obj, PPropInfo info, double value) {
  if (info->Kind() != tkFloat) InvalidPropertyType();
  NeedWritable(info);
  info->Access->SetFloat(obj, value);
}
void SetFloatProp(TObject* obj, const String& name, double value) { SetFloatProp(obj, Need(obj, name), value); }

int64_t GetInt64Prop(TObject* obj, PPropInfo info) { return GetOrdProp(obj, info); }
int64_t GetInt64Prop(TObject* obj, const String& name) { return GetOrdProp(obj, name); }
void SetInt64Prop(TObject* obj, PPropInfo info, int64_t value) { SetOrdProp(obj, info, value); }
void SetInt64Prop(TObject* obj, const String& name, int64_t value) { SetOrdProp(obj, name, value); }

TObject* GetObjectProp(TObject* obj, PPropInfo info, TClass minClass) {
  if (info->Kind() != tkClass) InvalidPropertyType();
  TObject* v = info->Access->GetObject(obj);
  // An object of another class is answered with nullptr, so the caller cannot tell it from an
  // empty property.
  if (v && minClass && !v->InheritsFrom(minClass)) return nullptr;
  return v;
}
TObject* GetObjectProp(TObject* obj, const String& name, TClass minClass) {
  return GetObjectProp(obj, Need(obj, name), minClass);
}
void SetObjectProp(TObject* obj, PPropInfo info, TObject* value) {
  if (info->Kind() != tkClass) InvalidPropertyType();
  NeedWritable(info);
  // The accessor casts down to the property's class without checking, so an object of an unrelated
  // class has to be stopped here. A null value passes and clears the property.
  if (value && !value->InheritsFrom(info->PropType->ClassType())) throw EPropertyError("Invalid property value");
  info->Access->SetObject(obj, value);
}
void SetObjectProp(TObject* obj, const String& name, TObject* value) { SetObjectProp(obj, Need(obj, name), value); }

TMethod GetMethodProp(TObject* obj, PPropInfo info) {
  if (info->Kind() != tkMethod) InvalidPropertyType();
  return info->Access->GetMethod(obj);
}
TMethod GetMethodProp(TObject* obj, const String& name) { return GetMethodProp(obj, Need(obj, name)); }
void SetMethodProp(TObject* obj, PPropInfo info, const TMethod& value) {
  if (info->Kind() != tkMethod) InvalidPropertyType();
  NeedWritable(info);
  info->Access->SetMethod(obj, value);
}
void SetMethodProp(TObject* obj, const String& name, const TMethod& value) { SetMethodProp(obj, Need(obj, name), value); }

const TMethodInfo* FindPublishedMethod(TClass cls, const String& name) {
  const TClassExt* ext = ClassExtOf(cls);
  return ext ? ext->FindMethod(name) : nullptr;
}

TMethod MethodAddress(TObject* obj, const String& name) {
  const TMethodInfo* m = obj ? FindPublishedMethod(obj->ClassType(), name) : nullptr;
  if (!m) return {};
  // The table holds the code without an instance, as it is shared by all objects of the class;
  // pairing it with obj makes it callable.
  return {m->Code.Code, obj};
}

String MethodName(TClass cls, const TMethod& method) {
  const TClassExt* ext = ClassExtOf(cls);
  // The reverse of MethodAddress: the name comes from cls and its ancestors, and the instance
  // inside method is not looked at.
  const TMethodInfo* m = ext ? ext->FindMethodByCode(method) : nullptr;
  return m ? m->Name : String();
}
