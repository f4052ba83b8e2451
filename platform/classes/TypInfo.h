// Run-time type information by name: the published properties, published
// fields and published methods of a class, the class registry, and the
// functions that read and write a property of any object by its name.
//
// A class publishes in its .cpp, in place of QUILLA_IMPLEMENT_CLASS:
//
//   QUILLA_PUBLISHED(TMyButton,
//     Property("Caption", &Self::GetCaption, &Self::SetCaption),
//     Property("Width", &Self::FWidth).Default(75),
//     Property("Kind", &Self::FKind, &Self::SetKind).Default(bkCustom),
//     Property("Font", &Self::GetFont, &Self::SetFont),
//     Property("OnClick", &Self::FOnClick))
//
// and a form lists its component fields and handler methods the same way:
//
//   QUILLA_PUBLISHED(TfrmLogin,
//     Field("btnOK", &Self::btnOK),
//     Method("btnOKClick", &Self::btnOKClick))
//
// Entries are kept in the order given; the parent's properties come first,
// and a property published again by a descendant (`Republish` to change only
// its default or stored rule) keeps the parent's place. The table is built
// inside the class's StaticClass(), so private fields and accessors may be
// named. Every published class is registered for FindClass by name.
//
// Enumerations carry their value names: `QUILLA_ENUM(TAlign, alNone, alTop)`
// declares the enumeration with them, QUILLA_ENUM_INFO names an existing one.
// An integer type whose values have names (colours, cursors) is an enum with
// QUILLA_INTEGER_IDENTS, or a plain integer property given `.Idents(info)`.
// `.Stored(false)`, `.Stored(&Self::IsColorStored)` (a const member) or
// `.Stored(&ColorStored)` (a function `bool ColorStored(const T*)`) sets the
// stored rule;
// `.Default(v)` (ordinals and sets) the value not written. Strings, floats,
// objects and events are not written when empty, zero or unassigned;
// variants (a type with TPropTraits of category Variant) when unassigned.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "classes/Sets.h"
#include "rtl/Currency.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/System.h"

class TComponent;
class TCollection;

// ---------------------------------------------------------------------------
// Errors of the component model and of the form files.

QUILLA_EXCEPTION(EFilerError, EStreamError)
QUILLA_EXCEPTION(EClassNotFound, EFilerError)
QUILLA_EXCEPTION(EMethodNotFound, EFilerError)
QUILLA_EXCEPTION(EInvalidImage, EFilerError)
QUILLA_EXCEPTION(EPropertyError, Exception)
// A syntax error in a form text; a read error like the others.
QUILLA_EXCEPTION(EParserError, EReadError)
QUILLA_EXCEPTION(EComponentError, Exception)
QUILLA_EXCEPTION(EResNotFound, Exception)

// ---------------------------------------------------------------------------
// Types.

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
  tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface,
  tkInt64, tkDynArray
};
using TTypeKinds = Set<TTypeKind>;
inline const TTypeKinds tkAny = TTypeKinds::FromBits((uint64_t(1) << (tkDynArray + 1)) - 1);
inline const TTypeKinds tkProperties = tkAny - TTypeKinds{tkMethod, tkUnknown, tkArray, tkRecord, tkInterface};
inline const TTypeKinds tkMethods{tkMethod};

// Identifiers standing for integer values (colours, cursors): the form files
// write `clBtnFace` where the property holds a number.
struct TIdentMapEntry {
  int64_t Value;
  const char* Name;
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  // Enumerations: the value names, from MinValue upward.
  std::vector<String> Names;
  int64_t MinValue = 0;
  int64_t MaxValue = 0;
  // Sets: the type of the elements.
  const TTypeInfo* CompType = nullptr;
  // Class references: the declared class (asked for when needed, as a class
  // may publish a property of its own type).
  TClass (*ClassFn)() = nullptr;
  TClass ClassType() const { return ClassFn ? ClassFn() : nullptr; }
  // Events: identifies the signature, shared with published methods.
  const void* MethodSig = nullptr;
  // Integers written as identifiers.
  const TIdentMapEntry* Idents = nullptr;
  int IdentCount = 0;
};

// The type information of enumerations and other value types is found by
// argument-dependent lookup of QuillaTypeInfo(T*), which these macros define.
TTypeInfo MakeEnumTypeInfo(const char* name, const char* valueNames);
TTypeInfo MakeIntegerTypeInfo(const char* name, const TIdentMapEntry* idents, int count);

#define QUILLA_ENUM_INFO(Type, ...)                                                  \
  inline const TTypeInfo* QuillaTypeInfo(Type*) {                                    \
    static const TTypeInfo info = MakeEnumTypeInfo(#Type, #__VA_ARGS__);             \
    return &info;                                                                    \
  }

#define QUILLA_ENUM(Type, ...)  \
  enum Type { __VA_ARGS__ };    \
  QUILLA_ENUM_INFO(Type, __VA_ARGS__)

// An integer type whose values the form files may name (`clRed`, `crHandPoint`).
#define QUILLA_INTEGER_IDENTS(Type, Table)                                                      \
  inline const TTypeInfo* QuillaTypeInfo(Type*) {                                               \
    static const TTypeInfo info =                                                               \
        MakeIntegerTypeInfo(#Type, Table, static_cast<int>(sizeof(Table) / sizeof(Table[0])));  \
    return &info;                                                                               \
  }

// Names of enumeration values, as the class library's GetEnumName/GetEnumValue
// (-1 when the name is unknown; compared without regard to case).
String GetEnumName(const TTypeInfo* info, int64_t value);
int64_t GetEnumValue(const TTypeInfo* info, const String& name);
template <class E>
String GetEnumName(E value) {
  return GetEnumName(QuillaTypeInfo(static_cast<E*>(nullptr)), static_cast<int64_t>(value));
}

// Integer identifiers: every table given to QUILLA_INTEGER_IDENTS can also be
// searched on its own.
bool IdentToInt(const TTypeInfo* info, const String& ident, int64_t& value);
bool IntToIdent(const TTypeInfo* info, int64_t value, String& ident);

// Identifies an event signature; a published method may only be bound to an
// event of the same signature.
template <class Sig>
inline const char QuillaSignatureTag = 0;

// ---------------------------------------------------------------------------
// How a value type is stored in a property: its kind, type information and
// conversion to the untyped forms. Specialise for other value types.

enum class TPropCategory { Ordinal, Float, String, Object, Method, Variant };

// The value of a Variant property as the property system and the form files
// carry it. A variant type of the class library converts to and from it in
// its TPropTraits (ToVariant, FromVariant).
struct TPropVariant {
  enum TKind : unsigned char { pvUnassigned, pvNull, pvInteger, pvFloat, pvSingle, pvCurrency, pvDate, pvBoolean, pvString };
  TKind Kind = pvUnassigned;
  int64_t Int = 0;   // pvInteger; pvBoolean (0 or 1); pvCurrency in ten-thousandths
  double Float = 0;  // pvFloat, pvSingle; pvDate as days since 1899-12-30
  String Str;        // pvString
  bool operator==(const TPropVariant&) const = default;
};

template <class V, class = void>
struct TPropTraits;

const TTypeInfo* BooleanTypeInfo();
const TTypeInfo* IntegerTypeInfo();
const TTypeInfo* Int64TypeInfo();
const TTypeInfo* CharTypeInfo();
const TTypeInfo* FloatTypeInfo();
const TTypeInfo* StringTypeInfo();
const TTypeInfo* ClassTypeInfo(TClass (*cls)());
const TTypeInfo* SetTypeInfo(const TTypeInfo* compType);
const TTypeInfo* MethodTypeInfo(const void* sig);
const TTypeInfo* VariantTypeInfo();

template <>
struct TPropTraits<bool> {
  static constexpr TPropCategory Category = TPropCategory::Ordinal;
  static const TTypeInfo* Info() { return BooleanTypeInfo(); }
  static int64_t ToOrd(bool v) { return v ? 1 : 0; }
  static bool FromOrd(int64_t v) { return v != 0; }
};

template <>
struct TPropTraits<char> {
  static constexpr TPropCategory Category = TPropCategory::Ordinal;
  static const TTypeInfo* Info() { return CharTypeInfo(); }
  static int64_t ToOrd(char v) { return static_cast<unsigned char>(v); }
  static char FromOrd(int64_t v) { return static_cast<char>(v); }
};

template <class V>
struct TPropTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool> && !std::is_same_v<V, char>>> {
  static constexpr TPropCategory Category = TPropCategory::Ordinal;
  static const TTypeInfo* Info() { return sizeof(V) >= 8 ? Int64TypeInfo() : IntegerTypeInfo(); }
  static int64_t ToOrd(V v) { return static_cast<int64_t>(v); }
  static V FromOrd(int64_t v) { return static_cast<V>(v); }
};

template <class V>
struct TPropTraits<V, std::enable_if_t<std::is_enum_v<V>>> {
  static constexpr TPropCategory Category = TPropCategory::Ordinal;
  static const TTypeInfo* Info() { return QuillaTypeInfo(static_cast<V*>(nullptr)); }
  static int64_t ToOrd(V v) { return static_cast<int64_t>(v); }
  static V FromOrd(int64_t v) { return static_cast<V>(v); }
};

template <class V>
struct TPropTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static constexpr TPropCategory Category = TPropCategory::Float;
  static const TTypeInfo* Info() { return FloatTypeInfo(); }
  static double ToFloat(V v) { return static_cast<double>(v); }
  static V FromFloat(double v) { return static_cast<V>(v); }
};

// Money and moments are floating-point properties, as on the platform.
template <>
struct TPropTraits<Currency> {
  static constexpr TPropCategory Category = TPropCategory::Float;
  static const TTypeInfo* Info() { return FloatTypeInfo(); }
  static double ToFloat(const Currency& v) { return v.ToDouble(); }
  static Currency FromFloat(double v) { return Currency(v); }
};

template <>
struct TPropTraits<TDateTime> {
  static constexpr TPropCategory Category = TPropCategory::Float;
  static const TTypeInfo* Info() { return FloatTypeInfo(); }
  static double ToFloat(TDateTime v) { return v.Val; }
  static TDateTime FromFloat(double v) { return TDateTime(v); }
};

template <>
struct TPropTraits<String> {
  static constexpr TPropCategory Category = TPropCategory::String;
  static const TTypeInfo* Info() { return StringTypeInfo(); }
};

template <class E>
struct TPropTraits<Set<E>> {
  static constexpr TPropCategory Category = TPropCategory::Ordinal;
  static const TTypeInfo* Info() { return SetTypeInfo(QuillaTypeInfo(static_cast<E*>(nullptr))); }
  static int64_t ToOrd(Set<E> v) { return static_cast<int64_t>(v.ToBits()); }
  static Set<E> FromOrd(int64_t v) { return Set<E>::FromBits(static_cast<uint64_t>(v)); }
};

template <class T>
struct TPropTraits<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
  static constexpr TPropCategory Category = TPropCategory::Object;
  static const TTypeInfo* Info() { return ClassTypeInfo(&T::StaticClass); }
  static TObject* ToObject(T* v) { return v; }
  static T* FromObject(TObject* v) { return static_cast<T*>(v); }
};

template <>
struct TPropTraits<TPropVariant> {
  static constexpr TPropCategory Category = TPropCategory::Variant;
  static const TTypeInfo* Info() { return VariantTypeInfo(); }
  static TPropVariant ToVariant(const TPropVariant& v) { return v; }
  static TPropVariant FromVariant(const TPropVariant& v) { return v; }
};

template <class R, class... A>
struct TPropTraits<TClosure<R(A...)>> {
  static constexpr TPropCategory Category = TPropCategory::Method;
  static const TTypeInfo* Info() { return MethodTypeInfo(&QuillaSignatureTag<R(A...)>); }
};

// ---------------------------------------------------------------------------
// Published properties.

// Reads and writes one property of an object; implemented per property.
class TPropAccess {
 public:
  virtual ~TPropAccess() = default;
  virtual int64_t GetOrd(TObject* obj) const;
  virtual void SetOrd(TObject* obj, int64_t v) const;
  virtual double GetFloat(TObject* obj) const;
  virtual void SetFloat(TObject* obj, double v) const;
  virtual String GetStr(TObject* obj) const;
  virtual void SetStr(TObject* obj, const String& v) const;
  virtual TObject* GetObject(TObject* obj) const;
  virtual void SetObject(TObject* obj, TObject* v) const;
  virtual TMethod GetMethod(TObject* obj) const;
  virtual void SetMethod(TObject* obj, const TMethod& v) const;
  virtual TPropVariant GetVariant(TObject* obj) const;
  virtual void SetVariant(TObject* obj, const TPropVariant& v) const;
  virtual bool IsStored(TObject* obj) const;
  bool Writable = true;
  // -1 always stored, 0 never, 1 ask IsStored.
  int StoredRule = -1;
};

// The value meaning "no default": an ordinal property without one is always written.
constexpr int64_t NoDefault = INT64_MIN;

struct TPropInfo {
  String Name;
  const TTypeInfo* PropType = nullptr;
  std::shared_ptr<const TPropAccess> Access;
  int64_t Default = NoDefault;
  // Position among the properties of the class, inherited ones first.
  int NameIndex = 0;
  // A descendant's `stored` that replaces the accessor's rule: -1 none, 0/1.
  signed char StoredOverride = -1;

  TTypeKind Kind() const { return PropType->Kind; }
  bool IsWritable() const { return Access->Writable; }
  bool IsStored(TObject* obj) const;
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

struct TMethodInfo {
  String Name;
  TMethod Code;  // Data left empty: bound to an instance when used
  const void* Sig = nullptr;
};

// A published field of a form: the owner's member pointing at the component of
// that name, kept in step as components are named, read and freed.
class TFieldAccess {
 public:
  virtual ~TFieldAccess() = default;
  virtual void Set(TObject* owner, TComponent* value) const = 0;
  virtual TComponent* Get(TObject* owner) const = 0;
};
struct TFieldInfo {
  String Name;
  TClass FieldClass = nullptr;
  std::shared_ptr<const TFieldAccess> Access;
};

// One entry of a published table; built by Property, Republish, Field and Method.
struct TPublishedItem {
  enum TItemKind { ikProperty, ikRepublish, ikField, ikMethod } Kind = ikProperty;
  TPropInfo Prop;
  bool OverrideStored = false;
  bool StoredValue = true;
  TFieldInfo FieldInfo;
  TMethodInfo MethodEntry;
};

namespace quilla_rtti {

template <class T, class G>
decltype(auto) GetValue(T* obj, G g) {
  if constexpr (std::is_member_function_pointer_v<G>)
    return (obj->*g)();
  else
    return (obj->*g);
}

template <class G>
struct GetterClass;
template <class C, class V>
struct GetterClass<V C::*> {
  using type = C;
};
template <class C, class V>
struct GetterClass<V (C::*)() const> {
  using type = C;
};
template <class C, class V>
struct GetterClass<V (C::*)()> {
  using type = C;
};

template <class T, class V, class G, class S>
class Access final : public TPropAccess {
 public:
  using Traits = TPropTraits<V>;
  Access(G g, S s) : Getter(g), Setter(s) { Writable = !std::is_same_v<S, std::nullptr_t>; }

  static T* Cast(TObject* obj) { return static_cast<T*>(obj); }
  V Get(TObject* obj) const { return static_cast<V>(GetValue(Cast(obj), Getter)); }
  void Put(TObject* obj, const V& v) const {
    if constexpr (std::is_member_function_pointer_v<S>)
      (Cast(obj)->*Setter)(v);
    else if constexpr (std::is_member_object_pointer_v<S>)
      Cast(obj)->*Setter = v;
    else
      (void)obj, (void)v;
  }

  int64_t GetOrd(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::Ordinal) return Traits::ToOrd(Get(obj));
    else return TPropAccess::GetOrd(obj);
  }
  void SetOrd(TObject* obj, int64_t v) const override {
    if constexpr (Traits::Category == TPropCategory::Ordinal) Put(obj, Traits::FromOrd(v));
    else TPropAccess::SetOrd(obj, v);
  }
  double GetFloat(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::Float) return Traits::ToFloat(Get(obj));
    else return TPropAccess::GetFloat(obj);
  }
  void SetFloat(TObject* obj, double v) const override {
    if constexpr (Traits::Category == TPropCategory::Float) Put(obj, Traits::FromFloat(v));
    else TPropAccess::SetFloat(obj, v);
  }
  String GetStr(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::String) return Get(obj);
    else return TPropAccess::GetStr(obj);
  }
  void SetStr(TObject* obj, const String& v) const override {
    if constexpr (Traits::Category == TPropCategory::String) Put(obj, v);
    else TPropAccess::SetStr(obj, v);
  }
  TObject* GetObject(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::Object) return Traits::ToObject(Get(obj));
    else return TPropAccess::GetObject(obj);
  }
  void SetObject(TObject* obj, TObject* v) const override {
    if constexpr (Traits::Category == TPropCategory::Object) Put(obj, Traits::FromObject(v));
    else TPropAccess::SetObject(obj, v);
  }
  TMethod GetMethod(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::Method) return Get(obj).AsMethod();
    else return TPropAccess::GetMethod(obj);
  }
  void SetMethod(TObject* obj, const TMethod& v) const override {
    if constexpr (Traits::Category == TPropCategory::Method) Put(obj, V(v));
    else TPropAccess::SetMethod(obj, v);
  }
  TPropVariant GetVariant(TObject* obj) const override {
    if constexpr (Traits::Category == TPropCategory::Variant) return Traits::ToVariant(Get(obj));
    else return TPropAccess::GetVariant(obj);
  }
  void SetVariant(TObject* obj, const TPropVariant& v) const override {
    if constexpr (Traits::Category == TPropCategory::Variant) Put(obj, Traits::FromVariant(v));
    else TPropAccess::SetVariant(obj, v);
  }
  bool IsStored(TObject* obj) const override {
    if (StoredRule == 0) return false;
    if (StoredRule == 1) {
      if (StoredFn) return (Cast(obj)->*StoredFn)();
      if (StoredPred) return StoredPred(Cast(obj));
    }
    return true;
  }

  G Getter;
  S Setter;
  bool (T::*StoredFn)() const = nullptr;
  // A stored rule given as a function of the object.
  std::function<bool(T*)> StoredPred;
};

template <class V>
int64_t DefaultToOrd(const V& v) {
  if constexpr (requires { TPropTraits<V>::ToOrd(v); }) return TPropTraits<V>::ToOrd(v);
  else return static_cast<int64_t>(v);
}

}  // namespace quilla_rtti

// Builder of one property entry; converts to TPublishedItem.
template <class T, class V, class G, class S>
class TPropertyDef {
 public:
  using AccessType = quilla_rtti::Access<T, V, G, S>;
  TPropertyDef(const char* name, G g, S s) : access(std::make_shared<AccessType>(g, s)) {
    item.Prop.Name = name;
    item.Prop.PropType = TPropTraits<V>::Info();
  }
  // The value not written to form files (ordinals and sets only).
  template <class D>
  TPropertyDef&& Default(const D& v) && {
    item.Prop.Default = quilla_rtti::DefaultToOrd(static_cast<V>(v));
    return std::move(*this);
  }
  // stored False (constant), or stored by a const member function or by a
  // function of the object (`bool F(const T*)`), asked each time a form is
  // written.
  TPropertyDef&& Stored(bool stored) && {
    access->StoredRule = stored ? -1 : 0;
    return std::move(*this);
  }
  template <class C>
  TPropertyDef&& Stored(bool (C::*fn)() const) && {
    access->StoredRule = 1;
    access->StoredFn = static_cast<bool (T::*)() const>(fn);
    return std::move(*this);
  }
  template <class P>
    requires std::is_convertible_v<T*, P*>
  TPropertyDef&& Stored(bool (*fn)(P*)) && {
    access->StoredRule = 1;
    access->StoredPred = [fn](T* obj) { return fn(obj); };
    return std::move(*this);
  }
  // Anything else (a pointer, a non-const member function, a number) would
  // convert to `true` and store the property always: refused.
  template <class X>
    requires(!std::is_same_v<std::remove_cvref_t<X>, bool>)
  TPropertyDef&& Stored(X) && = delete;
  // An integer property whose values the form files may name.
  TPropertyDef&& Idents(const TTypeInfo* info) && {
    item.Prop.PropType = info;
    return std::move(*this);
  }
  operator TPublishedItem() && {
    item.Prop.Access = std::move(access);
    return std::move(item);
  }

 private:
  std::shared_ptr<AccessType> access;
  TPublishedItem item;
};

// Property(name, getter [, setter]): getter is a field or a const member
// function; setter a field, a member function taking the value, or absent
// (read-only). Property(name, field) reads and writes the field.
template <class G, class S>
auto Property(const char* name, G getter, S setter) {
  using T = typename quilla_rtti::GetterClass<G>::type;
  using V = std::remove_cvref_t<decltype(quilla_rtti::GetValue(static_cast<T*>(nullptr), getter))>;
  return TPropertyDef<T, V, G, S>(name, getter, setter);
}
template <class G>
auto Property(const char* name, G getter) {
  if constexpr (std::is_member_object_pointer_v<G>)
    return Property(name, getter, getter);
  else
    return Property(name, getter, nullptr);
}

// Publishes an inherited property again with another default or stored rule.
class TRepublishDef {
 public:
  explicit TRepublishDef(const char* name) {
    item.Kind = TPublishedItem::ikRepublish;
    item.Prop.Name = name;
  }
  template <class D>
  TRepublishDef&& Default(const D& v) && {
    item.Prop.Default = quilla_rtti::DefaultToOrd(v);
    return std::move(*this);
  }
  TRepublishDef&& NoDefaultValue() && {
    item.Prop.Default = NoDefault;
    return std::move(*this);
  }
  TRepublishDef&& Stored(bool stored) && {
    item.OverrideStored = true;
    item.StoredValue = stored;
    return std::move(*this);
  }
  // Only a constant: a pointer would convert to `true`.
  template <class X>
    requires(!std::is_same_v<std::remove_cvref_t<X>, bool>)
  TRepublishDef&& Stored(X) && = delete;
  operator TPublishedItem() && { return std::move(item); }

 private:
  TPublishedItem item;
};
inline TRepublishDef Republish(const char* name) { return TRepublishDef(name); }

namespace quilla_rtti {
template <class C, class T>
class FieldAccess final : public TFieldAccess {
 public:
  explicit FieldAccess(T* C::*f) : field(f) {}
  void Set(TObject* owner, TComponent* value) const override {
    static_cast<C*>(owner)->*field = static_cast<T*>(value);
  }
  TComponent* Get(TObject* owner) const override { return static_cast<C*>(owner)->*field; }

 private:
  T* C::*field;
};
}  // namespace quilla_rtti

// Field(name, &Self::member): the owner's member that holds its component `name`.
template <class C, class T>
TPublishedItem Field(const char* name, T* C::*field) {
  static_assert(std::is_base_of_v<TComponent, T>, "a published field holds a component");
  TPublishedItem item;
  item.Kind = TPublishedItem::ikField;
  item.FieldInfo.Name = name;
  item.FieldInfo.FieldClass = T::StaticClass();
  item.FieldInfo.Access = std::make_shared<quilla_rtti::FieldAccess<C, T>>(field);
  return item;
}

template <class C, class R, class... A>
TPublishedItem Method(const char* name, R (C::*method)(A...)) {
  TPublishedItem item;
  item.Kind = TPublishedItem::ikMethod;
  item.MethodEntry.Name = name;
  using Base = R (TObject::*)(A...);
  item.MethodEntry.Code.Code = std::bit_cast<void (TObject::*)()>(static_cast<Base>(method));
  item.MethodEntry.Sig = &QuillaSignatureTag<R(A...)>;
  return item;
}

// ---------------------------------------------------------------------------
// What the component model hangs on TClassInfo::Ext.

class TClassExt {
 public:
  TClassExt(TClass parent, std::initializer_list<TPublishedItem> items, TObject* (*create)(TObject*));

  // Creates an instance the way the streaming system does: a component with
  // its owner, a collection item in its collection, a persistent from nothing.
  TObject* (*Create)(TObject* ownerOrCollection) = nullptr;

  // All properties, inherited first, in published order.
  const TPropList& Properties() const { return props; }
  PPropInfo FindProperty(const String& name) const;
  const TMethodInfo* FindMethod(const String& name) const;
  const TMethodInfo* FindMethodByCode(const TMethod& code) const;
  const TFieldInfo* FindField(const String& name) const;
  const std::vector<const TFieldInfo*>& Fields() const { return fields; }
  // The writable properties that hold a component (references to clear when
  // the component is freed).
  const TPropList& ReferenceProperties() const;

 private:
  std::vector<TPropInfo> own;
  std::vector<TMethodInfo> ownMethods;
  std::vector<TFieldInfo> ownFields;
  TPropList props;
  std::unordered_map<String, PPropInfo> byName;  // upper-cased names
  std::unordered_map<String, const TMethodInfo*> methodsByName;
  std::unordered_map<String, const TFieldInfo*> fieldsByName;
  std::vector<const TMethodInfo*> methods;
  std::vector<const TFieldInfo*> fields;
  // Worked out on first use: property classes are not known while the
  // table of a class that refers to itself is being built.
  mutable std::once_flag refsOnce;
  mutable TPropList refs;
};

// The extension of a class, or of its nearest ancestor that has one.
const TClassExt* ClassExtOf(TClass cls);

namespace quilla_rtti {
TComponent* AsComponent(TObject* obj);
TClass ComponentClass();
TCollection* AsCollection(TObject* obj);
template <class Cls>
TObject* CreateInstance(TObject* arg) {
  if constexpr (std::is_constructible_v<Cls, TComponent*>)
    return new Cls(AsComponent(arg));
  else if constexpr (std::is_constructible_v<Cls, TCollection*>)
    return new Cls(AsCollection(arg));
  else
    return (void)arg, new Cls();
}
// The virtual constructor of Cls, or nullptr when it cannot be made from an
// owner, a collection or nothing (abstract classes, collections).
template <class Cls>
constexpr auto Creator() -> TObject* (*)(TObject*) {
  if constexpr (std::is_abstract_v<Cls>)
    return nullptr;
  else if constexpr (std::is_constructible_v<Cls, TComponent*> || std::is_constructible_v<Cls, TCollection*> ||
                     std::is_default_constructible_v<Cls>)
    return &CreateInstance<Cls>;
  else
    return nullptr;
}
bool RegisterOnLoad(TClass cls);
}  // namespace quilla_rtti

// Defines StaticClass() of Cls with its published table (see the top of this
// file) and registers the class by name. `Self` names Cls inside the entries.
#define QUILLA_PUBLISHED(Cls, ...)                                                         \
  TClass Cls::StaticClass() {                                                              \
    typedef Cls Self __attribute__((unused));                                              \
    static const TClassExt ext(Cls::inherited::StaticClass(), {__VA_ARGS__},              \
                               quilla_rtti::Creator<Cls>());                         \
    static const TClassInfo info{#Cls, Cls::inherited::StaticClass(), &ext};               \
    return &info;                                                                          \
  }                                                                                        \
  [[maybe_unused]] static const bool quilla_registered_##Cls =                             \
      quilla_rtti::RegisterOnLoad(Cls::StaticClass());

// ---------------------------------------------------------------------------
// The class registry.

void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// nullptr when no class of that name is registered.
TClass GetClass(const String& name);
// Raises EClassNotFound "Class %s not found".
TClass FindClass(const String& name);
// True when the class of obj or one of its ancestors has that name (case ignored).
bool ClassNameInherits(TClass cls, const String& name);
bool ClassNameInherits(const TObject* obj, const String& name);

// Creates an object of a registered class, as the form reader does. Raises
// EClassNotFound for an unknown name and EInvalidOperation for a class that
// cannot be created that way.
TObject* CreateObjectOf(TClass cls, TObject* ownerOrCollection);

// ---------------------------------------------------------------------------
// Properties by name. Functions taking a name raise EPropertyError
// "Property %s does not exist" when the object does not publish it.

PPropInfo GetPropInfo(TClass cls, const String& name);
PPropInfo GetPropInfo(const TObject* obj, const String& name);
PPropInfo GetPropInfo(const TObject* obj, const String& name, TTypeKinds kinds);
bool IsPublishedProp(TClass cls, const String& name);
bool IsPublishedProp(const TObject* obj, const String& name);
TPropList GetPropList(TClass cls, TTypeKinds kinds = tkAny);
TPropList GetPropList(const TObject* obj, TTypeKinds kinds = tkAny);
TTypeKind PropType(const TObject* obj, const String& name);
bool PropIsType(const TObject* obj, const String& name, TTypeKind kind);
// True when the property is stored and its value is not the default, that is,
// when a form file would contain it.
bool IsStoredProp(TObject* obj, PPropInfo info);
bool IsDefaultPropertyValue(TObject* obj, PPropInfo info);

int64_t GetOrdProp(TObject* obj, PPropInfo info);
int64_t GetOrdProp(TObject* obj, const String& name);
void SetOrdProp(TObject* obj, PPropInfo info, int64_t value);
void SetOrdProp(TObject* obj, const String& name, int64_t value);
String GetEnumProp(TObject* obj, PPropInfo info);
String GetEnumProp(TObject* obj, const String& name);
// Raises EPropertyError "Invalid property element: %s" for an unknown name.
void SetEnumProp(TObject* obj, PPropInfo info, const String& value);
void SetEnumProp(TObject* obj, const String& name, const String& value);
// Sets as text "a,b" (or "[a,b]" with brackets).
String GetSetProp(TObject* obj, PPropInfo info, bool brackets = false);
String GetSetProp(TObject* obj, const String& name, bool brackets = false);
void SetSetProp(TObject* obj, PPropInfo info, const String& value);
void SetSetProp(TObject* obj, const String& name, const String& value);
String SetToString(const TTypeInfo* setType, int64_t value, bool brackets = false);
int64_t StringToSet(const TTypeInfo* setType, const String& value);
String GetStrProp(TObject* obj, PPropInfo info);
String GetStrProp(TObject* obj, const String& name);
void SetStrProp(TObject* obj, PPropInfo info, const String& value);
void SetStrProp(TObject* obj, const String& name, const String& value);
double GetFloatProp(TObject* obj, PPropInfo info);
double GetFloatProp(TObject* obj, const String& name);
void SetFloatProp(TObject* obj, PPropInfo info, double value);
void SetFloatProp(TObject* obj, const String& name, double value);
int64_t GetInt64Prop(TObject* obj, PPropInfo info);
int64_t GetInt64Prop(TObject* obj, const String& name);
void SetInt64Prop(TObject* obj, PPropInfo info, int64_t value);
void SetInt64Prop(TObject* obj, const String& name, int64_t value);
// minClass: answer nullptr unless the object inherits from it.
TObject* GetObjectProp(TObject* obj, PPropInfo info, TClass minClass = nullptr);
TObject* GetObjectProp(TObject* obj, const String& name, TClass minClass = nullptr);
// Raises EPropertyError "Invalid property value" when value is not of the property's class.
void SetObjectProp(TObject* obj, PPropInfo info, TObject* value);
void SetObjectProp(TObject* obj, const String& name, TObject* value);
TMethod GetMethodProp(TObject* obj, PPropInfo info);
TMethod GetMethodProp(TObject* obj, const String& name);
void SetMethodProp(TObject* obj, PPropInfo info, const TMethod& value);
void SetMethodProp(TObject* obj, const String& name, const TMethod& value);

// Published methods of a class (the handlers a form file may name).
const TMethodInfo* FindPublishedMethod(TClass cls, const String& name);
// The method of obj published under name, bound to obj; empty when absent.
TMethod MethodAddress(TObject* obj, const String& name);
// The published name of a bound method's code in cls; empty when not published.
String MethodName(TClass cls, const TMethod& method);
