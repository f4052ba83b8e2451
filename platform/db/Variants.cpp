/*
 * Carries one value together with a type tag that decides where the value lies: a number, flag or
 * array pointer in the union U, or a text in S beside it. Conversions mostly meet in NumberOf,
 * which turns what it can into a double and raises a cast error for the rest; texts, money and
 * whole numbers take shorter routes where a double would lose digits or the wrong parser would
 * run. Equality and ordering build on those conversions, and the last two functions carry values
 * to and from the property form used for form files. An array is owned by exactly one value, which
 * the copy, move and destroy code must keep true.
 */
#include "Variants.h"

#include <cmath>
#include <limits>

#include "DbText.h"

QUILLA_IMPLEMENT_CLASS(EVariantError)
QUILLA_IMPLEMENT_CLASS(EVariantTypeCastError)

namespace {
// The types listed here keep their value unscaled in U.I, so callers read that field directly once
// this answers true. Currency also uses U.I, but scaled by 10000, and Boolean uses U.B, so neither
// belongs in the list.
bool IsIntegerCode(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}
}  // namespace

// An array is cloned element by element, because each value deletes its own vector on destruction
// and a shared pointer would be deleted twice.
Variant::Variant(const Variant& o) : Type(o.Type), S(o.S) {
  if (IsArray()) U.Arr = new std::vector<Variant>(*o.U.Arr);
  else U = o.U;
}

Variant::Variant(Variant&& o) noexcept : Type(o.Type), U(o.U), S(std::move(o.S)) {
  // The source becomes Empty so that its destructor no longer deletes the array now owned here.
  o.Type = varEmpty;
  o.U.I = 0;
}

Variant& Variant::operator=(const Variant& o) {
  if (this == &o) return *this;
  if (o.IsArray()) {
    // The clone is made before anything here changes, so a failed allocation leaves this value as
    // it was; the move then frees the old array and takes the clone over.
    Variant copy(o);
    *this = std::move(copy);
    return *this;
  }
  // The text is assigned first (it reuses this one's room, and leaves this
  // value as it was if it throws); then the rest, which cannot fail.
  S = o.S;
  if (IsArray()) delete U.Arr;
  Type = o.Type;
  U = o.U;
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  // Without this test, moving a value onto itself would delete its array and then leave it Empty.
  if (this != &o) {
    if (IsArray()) delete U.Arr;
    Type = o.Type;
    U = o.U;
    // Most values carry no text: two empty texts need no move.
    if (!S.empty() || !o.S.empty()) S = std::move(o.S);
    o.Type = varEmpty;
    o.U.I = 0;
  }
  return *this;
}

Variant::~Variant() {
  if (IsArray()) delete U.Arr;
}

void Variant::Clear() { *this = Variant(); }

Variant Variant::FromDateTime(double dt) {
  Variant v;
  v.Type = varDate;
  v.U.D = dt;
  return v;
}

// A type that is not one of the integer codes is replaced by Int64. The number is stored in 64
// bits as given, whatever tag it gets.
Variant Variant::FromInteger(std::int64_t i, TVarType type) {
  Variant v;
  v.Type = IsIntegerCode(type) ? type : varInt64;
  v.U.I = i;
  return v;
}

Variant Variant::MakeNull() {
  Variant v;
  v.Type = varNull;
  return v;
}

Variant Variant::ArrayOf(std::vector<Variant> values) {
  Variant v;
  v.Type = varArray | varVariant;
  v.U.Arr = new std::vector<Variant>(std::move(values));
  return v;
}

// A text is not numeric here even when it would parse as a number, and neither is a Boolean.
bool Variant::IsNumeric() const { return IsIntegerCode(Type) || IsFloat() || Type == varCurrency; }
// Boolean counts as ordinal though it is not held in U.I, so code that goes on to compare raw
// integers has to exclude it first, as VarCompareValue does.
bool Variant::IsOrdinal() const { return IsIntegerCode(Type) || Type == varBoolean; }

// Callers end on this call without returning a value, so it must throw on every path.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(Type) + ") into type (" +
                              VarTypeName(to) + ")");
}

// Empty reads as 0, while Null, arrays and texts that do not parse raise the cast error. The
// argument does not affect the result; it only names the wanted type in that error.
double Variant::NumberOf(TVarType to) const {
  if (IsIntegerCode(Type)) return static_cast<double>(U.I);
  switch (Type) {
    case varEmpty: return 0;
    case varSingle: case varDouble: case varDate: return U.D;
    // Money is held in ten-thousandths: a raw 125000 reads as 12.5.
    case varCurrency: return static_cast<double>(U.I) / 10000.0;
    // True is -1 here, whereas VarCompareValue counts it as 1.
    case varBoolean: return U.B ? -1 : 0;
    case varString: case varOleStr: {
      double v;
      if (dbtext::ParseNumber(S, v)) return v;
      break;
    }
    default: break;
  }
  CastError(to);
}

int Variant::AsInteger() const {
  if (IsIntegerCode(Type)) return static_cast<int>(U.I);
  double d = NumberOf(varInteger);
  // NaN fails every comparison, so it would slip past both bounds if it were not tested by itself.
  if (std::isnan(d) || d > std::numeric_limits<int>::max() + 0.5 || d < std::numeric_limits<int>::min() - 0.5)
    throw EVariantError("Arithmetic overflow converting variant to Integer");
  // For example, 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int>(std::nearbyint(d));  // rounds half to even
}

std::int64_t Variant::AsInt64() const {
  if (IsIntegerCode(Type)) return U.I;
  // No range check is needed: a raw 64-bit amount divided by 10000 stays below about 9.3e14.
  if (Type == varCurrency) return std::llrint(static_cast<double>(U.I) / 10000.0);
  double d = NumberOf(varInt64);
  // The limit lies a little under 2^63, about 9.223e18, so whatever passes still fits after
  // rounding.
  if (std::isnan(d) || std::fabs(d) > 9.2e18) throw EVariantError("Arithmetic overflow converting variant to Int64");
  return std::llrint(d);
}

double Variant::AsDouble() const { return NumberOf(varDouble); }

Currency Variant::AsCurrency() const {
  // The raw amount is handed on unchanged, without a detour through double that could lose its
  // last digits.
  if (Type == varCurrency) return Currency::FromRaw(U.I);
  if (IsIntegerCode(Type)) {
    // Whole yuan past the money range (922337203685477) would wrap.
    if (U.I > INT64_MAX / 10000 || U.I < -(INT64_MAX / 10000))
      throw EVariantError("Arithmetic overflow converting variant to Currency");
    return Currency(static_cast<long long>(U.I));
  }
  // Text has its own parser here instead of going through NumberOf, so an amount is not first
  // turned into a double by this function.
  if (Type == varString || Type == varOleStr) {
    Currency c;
    if (TryStrToCurr(S, c)) return c;
    CastError(varCurrency);
  }
  return Currency::FromDouble(NumberOf(varCurrency));
}

// A text may be "true" or "false" in any letter case, or a number, where anything but zero is
// true. Other texts raise the cast error, and so does Null.
bool Variant::AsBoolean() const {
  switch (Type) {
    case varEmpty: return false;
    case varBoolean: return U.B;
    case varString: case varOleStr:
      if (dbtext::EqualNoCase(S, "true")) return true;
      if (dbtext::EqualNoCase(S, "false")) return false;
      break;
    default: break;
  }
  return NumberOf(varBoolean) != 0;
}

// Empty gives an empty text, but Null and arrays raise; VarToStr is the form that accepts Null.
String Variant::AsString() const {
  if (IsIntegerCode(Type)) return std::to_string(U.I);
  switch (Type) {
    case varEmpty: return String();
    case varString: case varOleStr: return S;
    case varBoolean: return U.B ? "True" : "False";
    case varSingle: case varDouble: return dbtext::FloatText(U.D);
    case varCurrency: return CurrToStr(Currency::FromRaw(U.I));
    case varDate: return dbtext::FormatDateTimeText(U.D);
    default: CastError(varString);
  }
}

// A text must parse as a date and is not tried as a plain number. Other values are taken as the
// date's number directly, so Integer 2 gives the date value 2.0.
TDateTime Variant::AsDateTime() const {
  if (Type == varString || Type == varOleStr) {
    double dt;
    if (dbtext::ParseDateTime(S, dt)) return dt;
    CastError(varDate);
  }
  return NumberOf(varDate);
}

// An empty array answers -1, so a loop from 0 to the high bound does not run.
int Variant::ArrayHighBound() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return static_cast<int>(U.Arr->size()) - 1;
}

const Variant& Variant::operator[](int i) const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  if (i < 0 || i >= static_cast<int>(U.Arr->size())) throw EVariantError("Variant array index out of bounds");
  return (*U.Arr)[static_cast<std::size_t>(i)];
}

// Goes through the const form to share its checks. The reference points into the array and is dead
// once this value is assigned or cleared.
Variant& Variant::operator[](int i) {
  return const_cast<Variant&>(static_cast<const Variant&>(*this)[i]);
}

// Arrays are equal when their sizes and all elements are. Null equals only Null, so Null and Empty
// differ here although VarCompareValue ranks them the same.
bool operator==(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) {
    if (!a.IsArray() || !b.IsArray() || a.U.Arr->size() != b.U.Arr->size()) return false;
    for (std::size_t i = 0; i < a.U.Arr->size(); ++i)
      if ((*a.U.Arr)[i] != (*b.U.Arr)[i]) return false;
    return true;
  }
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsEmpty() && b.IsEmpty()) return true;
  if (a.IsString() && b.IsString()) return a.S == b.S;
  // Values of different types are compared by VarCompareValue, so Integer 1 equals the text "1". A
  // pair whose conversion raises EVariantError counts as unequal.
  try {
    return VarCompareValue(a, b) == 0;
  } catch (const EVariantError&) {
    return false;
  }
}

String VarToStr(const Variant& v) { return v.IsNull() ? String() : v.AsString(); }
// Empty gives the default as well, where VarToStr turns it into an empty text.
String VarToStrDef(const Variant& v, const String& def) { return v.IsNull() || v.IsEmpty() ? def : v.AsString(); }

// Conversion runs through the As methods, so their rounding and errors apply: 2.5 as Smallint
// gives 2. A Null source raises unless the target is Empty or Null.
Variant VarAsType(const Variant& v, TVarType type) {
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      return Variant::FromInteger(v.AsInteger(), type);
    // LongWord takes the 64-bit route because 3000000000, for one, does not fit an int.
    case varLongWord: case varInt64: return Variant::FromInteger(v.AsInt64(), type);
    case varSingle: return Variant(static_cast<float>(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDateTime(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: case varOleStr: return Variant(v.AsString());
    default: throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(v.VType()) +
                                         ") into type (" + VarTypeName(type) + ")");
  }
}

// Answers -1, 0 or 1. Null and Empty rank equal and below every other value. The order of the
// tests matters: the exact comparisons come first, and only pairs they leave over are compared as
// doubles.
int VarCompareValue(const Variant& a, const Variant& b, bool caseInsensitive) {
  bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (a.IsString() && b.IsString()) {
    int c = caseInsensitive ? dbtext::CompareNoCase(a.RawString(), b.RawString())
                            : a.RawString().compare(b.RawString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (a.VType() == varCurrency && b.VType() == varCurrency) {
    return a.RawInt() < b.RawInt() ? -1 : (a.RawInt() > b.RawInt() ? 1 : 0);
  }
  // Comparing the raw integers keeps large numbers apart: 9007199254740993 and 9007199254740992
  // would be the same double.
  if (a.IsOrdinal() && b.IsOrdinal() && a.VType() != varBoolean && b.VType() != varBoolean)
    return a.RawInt() < b.RawInt() ? -1 : (a.RawInt() > b.RawInt() ? 1 : 0);
  if (a.VType() == varBoolean && b.VType() == varBoolean)
    return a.AsBoolean() == b.AsBoolean() ? 0 : (a.AsBoolean() ? 1 : -1);
  // A number against a text that is no number compares as text.
  if (a.IsString() || b.IsString()) {
    // These two only receive the parse results; the numbers compared at the end are read again. So
    // 10 against "9" gives 1 as numbers, while 10 against "abc" compares "10" with "abc" and gives
    // -1.
    double x, y;
    bool ax = a.IsString() ? dbtext::ParseNumber(a.RawString(), x) : true;
    bool by = b.IsString() ? dbtext::ParseNumber(b.RawString(), y) : true;
    if (!ax || !by) {
      String sa = a.AsString(), sb = b.AsString();
      int c = caseInsensitive ? dbtext::CompareNoCase(sa, sb) : sa.compare(sb);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  // True counts as 1 here, so it equals Integer 1 and ranks above -1.
  double x = a.VType() == varBoolean ? (a.AsBoolean() ? 1 : 0) : a.AsDouble();
  double y = b.VType() == varBoolean ? (b.AsBoolean() ? 1 : 0) : b.AsDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

String VarTypeName(TVarType type) {
  // The mask strips the array bit, so the second call names the element type: an array from
  // ArrayOf reads "Array Variant".
  if (type & varArray) return "Array " + VarTypeName(type & varTypeMask);
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    // An unknown code gets a name instead of an exception, since this runs while error messages
    // are being built.
    default: return "Unknown";
  }
}

// The width of an integer type is not kept, but Single, Double, Date and Currency each have their
// own kind so that PropToVariant can restore them. Arrays raise.
TPropVariant VariantToProp(const Variant& v) {
  TPropVariant p;
  switch (v.VType()) {
    case varEmpty: return p;
    case varNull: p.Kind = TPropVariant::pvNull; return p;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      p.Kind = TPropVariant::pvInteger;
      p.Int = v.AsInt64();
      return p;
    case varSingle: p.Kind = TPropVariant::pvSingle; p.Float = v.AsDouble(); return p;
    case varDouble: p.Kind = TPropVariant::pvFloat; p.Float = v.AsDouble(); return p;
    case varDate: p.Kind = TPropVariant::pvDate; p.Float = v.AsDateTime().Val; return p;
    // Money travels as its raw ten-thousandths, 12.5 as 125000, and PropToVariant must read it
    // back with FromRaw.
    case varCurrency: p.Kind = TPropVariant::pvCurrency; p.Int = v.AsCurrency().Val; return p;
    case varBoolean: p.Kind = TPropVariant::pvBoolean; p.Int = v.AsBoolean() ? 1 : 0; return p;
    case varString: case varOleStr: p.Kind = TPropVariant::pvString; p.Str = v.AsString(); return p;
    default:
      throw EVariantTypeCastError("A variant of type (" + VarTypeName(v.VType()) +
                                  ") cannot be written to a form file");
  }
}

// The reverse of VariantToProp except for integers: a Smallint 5 comes back as an Integer.
Variant PropToVariant(const TPropVariant& p) {
  switch (p.Kind) {
    case TPropVariant::pvUnassigned: return Variant();
    case TPropVariant::pvNull: return Null();
    case TPropVariant::pvInteger:
      // A number that fits an Integer is one, as the platform reads it.
      return p.Int >= INT32_MIN && p.Int <= INT32_MAX ? Variant(static_cast<int>(p.Int))
                                                      : Variant(static_cast<long long>(p.Int));
    case TPropVariant::pvFloat: return Variant(p.Float);
    case TPropVariant::pvSingle: return Variant(static_cast<float>(p.Float));
    case TPropVariant::pvDate: return Variant::FromDateTime(p.Float);
    case TPropVariant::pvCurrency: return Variant(Currency::FromRaw(p.Int));
    case TPropVariant::pvBoolean: return Variant(p.Int != 0);
    case TPropVariant::pvString: return Variant(p.Str);
  }
  // Reached only when Kind holds none of the values above; the result is then Empty.
  return Variant();
}
