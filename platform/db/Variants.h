// Variants: a value that carries its own type, as the class library's
// Variant. Datasets hand field values, locate keys and parameters around as
// variants; a list of several values is a variant array (VarArrayOf).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "classes/TypInfo.h"
#include "rtl/Currency.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

// The type codes of the platform.
using TVarType = std::uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

class EVariantError : public Exception {
  QUILLA_CLASS(EVariantError, Exception)
 public:
  using Exception::Exception;
};
// A value that cannot be converted to the type asked for.
class EVariantTypeCastError : public EVariantError {
  QUILLA_CLASS(EVariantTypeCastError, EVariantError)
 public:
  using EVariantError::EVariantError;
};

class Variant {
 public:
  // Unassigned (varEmpty).
  Variant() = default;
  Variant(int v) : Type(varInteger) { U.I = v; }
  Variant(long v) : Type(varInt64) { U.I = v; }
  Variant(long long v) : Type(varInt64) { U.I = v; }
  Variant(unsigned v) : Type(varInt64) { U.I = v; }
  Variant(double v) : Type(varDouble) { U.D = v; }
  Variant(float v) : Type(varSingle) { U.D = v; }
  Variant(bool v) : Type(varBoolean) { U.B = v; }
  Variant(const Currency& v) : Type(varCurrency) { U.I = v.Val; }
  Variant(TDateTime v) : Type(varDate) { U.D = v.Val; }
  Variant(const String& v) : Type(varString), S(v) {}
  Variant(String&& v) : Type(varString), S(std::move(v)) {}
  Variant(const char* v) : Type(varString), S(v ? v : "") {}
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant();

  // A date and time (days since 1899-12-30), as varDate.
  static Variant FromDateTime(double dt);
  // An integer of a given integer code (varSmallint, varByte, varWord ...).
  static Variant FromInteger(std::int64_t v, TVarType type);
  static Variant MakeNull();
  // A variant array holding the values (varArray | varVariant).
  static Variant ArrayOf(std::vector<Variant> values);

  TVarType VType() const { return Type; }
  bool IsNull() const { return Type == varNull; }
  bool IsEmpty() const { return Type == varEmpty; }
  bool IsArray() const { return (Type & varArray) != 0; }
  bool IsNumeric() const;  // an integer, float or currency code
  bool IsOrdinal() const;  // an integer or boolean code
  bool IsFloat() const { return Type == varSingle || Type == varDouble; }
  bool IsString() const { return Type == varString || Type == varOleStr; }

  // Conversions. Unassigned reads as 0, "" or false; Null raises
  // EVariantTypeCastError, as does a text that is not a number.
  int AsInteger() const;
  std::int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  String AsString() const;
  TDateTime AsDateTime() const;

  operator int() const { return AsInteger(); }
  operator long long() const { return AsInt64(); }
  operator double() const { return AsDouble(); }
  operator bool() const { return AsBoolean(); }
  operator String() const { return AsString(); }
  operator Currency() const { return AsCurrency(); }
  operator TDateTime() const { return AsDateTime(); }

  // Arrays: bounds and elements (0-based, as VarArrayOf builds them).
  int ArrayHighBound() const;
  int ArrayCount() const { return ArrayHighBound() + 1; }
  const Variant& operator[](int i) const;
  Variant& operator[](int i);
  void Clear();

  // Equality as the platform compares variants: numbers by value, texts
  // exactly, Null equals only Null, arrays element by element.
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

  // The raw parts, for code that stores values compactly.
  const String& RawString() const { return S; }
  std::int64_t RawInt() const { return U.I; }
  double RawDouble() const { return U.D; }

 private:
  [[noreturn]] void CastError(TVarType to) const;
  double NumberOf(TVarType to) const;

  TVarType Type = varEmpty;
  union {
    std::int64_t I;
    double D;
    bool B;
    std::vector<Variant>* Arr;
  } U{0};
  String S;
};

// A value a Variant would hold, held plainly where making the Variant is
// not needed: a text (viewed, not owned), a whole number, a currency amount
// (Int, in ten-thousandths) or Null. Other stands for every other value,
// which is then read as a Variant.
struct TPlainValue {
  enum TKind : unsigned char { Other, Null, Text, Whole, Money };
  TKind Kind = Other;
  std::int64_t Int = 0;
  std::string_view Chars;
};

using TVariant = Variant;
using OleVariant = Variant;

// The platform's constants and helpers.
inline Variant Null() { return Variant::MakeNull(); }
inline Variant Unassigned() { return Variant(); }
inline Variant VarArrayOf(std::initializer_list<Variant> values) { return Variant::ArrayOf(std::vector<Variant>(values)); }
inline Variant VarArrayOf(std::vector<Variant> values) { return Variant::ArrayOf(std::move(values)); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline TVarType VarType(const Variant& v) { return v.VType(); }
inline int VarArrayLowBound(const Variant&, int = 1) { return 0; }
inline int VarArrayHighBound(const Variant& v, int = 1) { return v.ArrayHighBound(); }
// Null and Unassigned read as "".
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& def);
// The value converted to another type code; raises EVariantTypeCastError.
Variant VarAsType(const Variant& v, TVarType type);
// Three-way comparison used by sorting and ranges: Null sorts first,
// numbers by value, texts by their bytes (or without regard to case).
int VarCompareValue(const Variant& a, const Variant& b, bool caseInsensitive = false);
// The platform's name of a type code ("Integer", "String", "Null" ...).
String VarTypeName(TVarType type);

// A published Variant property: the form files write Null, numbers (with
// the platform's letters for single, currency and date), True/False and
// strings. An array or another type raises EVariantTypeCastError.
TPropVariant VariantToProp(const Variant& v);
Variant PropToVariant(const TPropVariant& v);
template <>
struct TPropTraits<Variant> {
  static constexpr TPropCategory Category = TPropCategory::Variant;
  static const TTypeInfo* Info() { return VariantTypeInfo(); }
  static TPropVariant ToVariant(const Variant& v) { return VariantToProp(v); }
  static Variant FromVariant(const TPropVariant& v) { return PropToVariant(v); }
};
