// The reader of filter-row expressions.
#include "gridB/DbUtilsEh.h"

#include <cstring>

#include "rtl/FormatSettings.h"

const char* const FilterOperatorTexts[16] = {"",   "=",  "<>",   ">",    "<",   ">=",  "<=", "~",
                                             "!~", "In", "!In", "Null", "Null", "AND", "OR", ""};
const char* const FilterOperatorSqlTexts[16] = {"",         "=",  "<>",     ">",       "<",           ">=",
                                                "<=",       "LIKE", "NOT LIKE", "IN", "NOT IN", "IS NULL",
                                                "IS NOT NULL", "AND", "OR", ""};
const char* const SqlFilterMarker = "/*FILTER*/";

void ClearFilterExpression(TSTFilterExpressionEh& Expression) {
  Expression.FirstOperator = foNon;
  Expression.FirstOperand = Null();
  Expression.Junction = foNon;
  Expression.SecondOperator = foNon;
  Expression.SecondOperand = Null();
}

namespace {

// The lexeme "not", which only combines with the lexeme after it.
constexpr int lxNot = 16;

class TFilterReader {
 public:
  TFilterReader(const String& Text, const String& Whole, std::uint8_t Kind)
      : T(Text), Whole(Whole), Kind(Kind) {}

  const String& T;
  const String& Whole;
  std::uint8_t Kind;
  size_t P = 0;
  bool CommaList = true;

  [[noreturn]] void Fail(const char* Message) const { throw Exception(String(Message) + Whole); }

  // Commas separate values unless a number's decimals are written with one.
  void ApplyCommaRule() { CommaList = !(Kind == fvkNumber && FormatSettings.DecimalSeparator == ','); }

  bool AtEnd() const { return P >= T.size(); }
  void SkipBlanks() {
    while (P < T.size() && T[P] == ' ') ++P;
  }

  static bool IsWordStop(unsigned char c) {
    return c < 32 || std::strchr(" !\"&'()+,-.<=>|~", c) != nullptr;
  }

  String WordAt(size_t At) const {
    size_t e = At;
    while (e < T.size() && !IsWordStop(static_cast<unsigned char>(T[e]))) ++e;
    return T.substr(At, e - At);
  }

  static int OperatorForWord(const String& Word) {
    const String w = UpperCase(Word);
    if (w == "NOT") return lxNot;
    if (w == "LIKE") return foLike;
    if (w == "AND") return foAND;
    if (w == "OR") return foOR;
    if (w == "IN") return foIn;
    if (w == "NULL") return foNull;
    return foNon;
  }

  // The operator lexeme at At and its length; foNon when there is none.
  int OperatorAt(size_t At, size_t& Len) const {
    Len = 0;
    if (At >= T.size()) return foNon;
    const String two = T.substr(At, 2);
    if (two == "<>" || two == "!=") return Len = 2, foNotEqual;
    if (two == ">=") return Len = 2, foGreaterOrEqual;
    if (two == "<=") return Len = 2, foLessOrEqual;
    switch (T[At]) {
      case '=': return Len = 1, foEqual;
      case '>': return Len = 1, foGreaterThan;
      case '<': return Len = 1, foLessThan;
      case '~': return Len = 1, foLike;
      case '!': return Len = 1, lxNot;
      case '&': return Len = 1, foAND;
      case '|': return Len = 1, foOR;
      default: break;
    }
    const String w = WordAt(At);
    if (w.empty()) return foNon;
    const int op = OperatorForWord(w);
    if (op != foNon) Len = w.size();
    return op;
  }

  // Whether an operator of codes 1 to 14 follows the blanks at At.
  bool OperatorFollows(size_t At) const {
    while (At < T.size() && T[At] == ' ') ++At;
    size_t len = 0;
    const int op = OperatorAt(At, len);
    if (op != lxNot) return op != foNon;
    At += len;
    while (At < T.size() && T[At] == ' ') ++At;
    const int next = OperatorAt(At, len);
    return next == foLike || next == foIn || next == foNull;
  }

  Variant ReadOperandText() {
    if (AtEnd()) return Null();
    if (T[P] == '\'') {
      // A doubled quotation mark inside the quotes stands for one.
      String v;
      size_t at = P + 1;
      for (;;) {
        const size_t close = T.find('\'', at);
        if (close == String::npos) Fail("Quote is absent: ");
        v += T.substr(at, close - at);
        if (close + 1 < T.size() && T[close + 1] == '\'') {
          v += '\'';
          at = close + 2;
          continue;
        }
        P = close + 1;
        return v;
      }
    }
    const size_t start = P;
    while (P < T.size()) {
      const char c = T[P];
      if (c == '(' || c == ')' || (c == ',' && CommaList)) break;
      if (c == ' ' && OperatorFollows(P)) break;
      ++P;
    }
    return TrimRight(T.substr(start, P - start));
  }

  Variant ReadOperandList() {
    std::vector<Variant> values;
    for (;;) {
      SkipBlanks();
      Variant v = ReadOperandText();
      if (v.IsNull()) break;
      values.push_back(std::move(v));
      if (!CommaList || AtEnd() || T[P] != ',') break;
      ++P;
    }
    if (values.empty()) return Null();
    if (values.size() == 1) return values[0];
    return VarArrayOf(std::move(values));
  }

  // One lexeme: an operator code, foValue with Value, or foNon.
  int ReadLexeme(Variant& Value) {
    Value = Null();
    if (AtEnd()) return foNon;
    if (T[P] == '(') {
      ++P;
      return foNon;
    }
    size_t len = 0;
    const int op = T[P] == '\'' ? foNon : OperatorAt(P, len);
    if (op == foNon) {
      Value = ReadOperandList();
      return Value.IsNull() ? foNon : foValue;
    }
    P += len;
    SkipBlanks();
    if (op == lxNot) {
      Variant ignored;
      const int next = ReadLexeme(ignored);
      if (next == foLike) return foNotLike;
      if (next == foIn) return foNotIn;
      if (next == foNull) return foNull + 1;
      return foNon;
    }
    if (op == foIn) {
      if (AtEnd() || T[P] != '(') Fail("'(' expected: ");
      ++P;
    }
    return op;
  }

  // One condition into Operator and Operand; false when the text ended
  // before it (allowed after a junction).
  bool ReadCondition(std::uint8_t& Operator, Variant& Operand, bool CheckClose) {
    SkipBlanks();
    Variant value;
    int lx = ReadLexeme(value);
    if (lx == foNon && AtEnd() && !CheckClose) return false;
    if (lx == foValue) {
      Operator = value.IsArray() ? foIn : Kind == fvkText ? foLike : foEqual;
      Operand = value;
      return true;
    }
    if (lx == foNon || lx == foAND || lx == foOR) Fail("Error in expression: ");
    Operator = static_cast<std::uint8_t>(lx);
    const bool list = lx == foIn || lx == foNotIn;
    if (list) CommaList = true;
    SkipBlanks();
    lx = ReadLexeme(value);
    if (lx == foNull) {
      if (Operator == foEqual) Operator = foNull;
      else if (Operator == foNotEqual) Operator = foNotNull;
      else Fail("Unexpected expression before Null: ");
      return true;
    }
    if (lx != foValue) Fail("Unexpected expression after operator: ");
    Operand = value;
    if (list) {
      // The first condition's list must be closed; the second's may run to
      // the end of the text.
      SkipBlanks();
      if (!AtEnd() && T[P] == ')') ++P;
      else if (CheckClose) Fail("')' expected: ");
    }
    ApplyCommaRule();
    return true;
  }
};

Variant ConvertValue(const Variant& V, std::uint8_t Kind) {
  if (V.IsNull()) return V;
  if (Kind == fvkNumber) return StrToFloat(Trim(V.AsString()));
  if (Kind == fvkDateTime) return Variant(StrToDateTime(Trim(V.AsString())));
  return V;
}

Variant ConvertOperandValues(const Variant& Operand, std::uint8_t Kind) {
  if (!Operand.IsArray()) return ConvertValue(Operand, Kind);
  std::vector<Variant> items;
  for (int i = 0; i < Operand.ArrayCount(); ++i) items.push_back(ConvertValue(Operand[i], Kind));
  return VarArrayOf(std::move(items));
}

void ConvertOperand(std::uint8_t Operator, Variant& Operand, std::uint8_t Kind) {
  if (Operator >= foEqual && Operator <= foNotIn) Operand = ConvertOperandValues(Operand, Kind);
  else Operand = Null();
}

}  // namespace

void ParseFilterExpression(const String& Text, TSTFilterExpressionEh& Expression) {
  ClearFilterExpression(Expression);
  const String text = Trim(Text);
  if (text.empty()) return;
  TFilterReader r(text, Text, Expression.ValueKind);
  r.ApplyCommaRule();
  r.ReadCondition(Expression.FirstOperator, Expression.FirstOperand, true);
  r.SkipBlanks();
  Variant value;
  const int junction = r.ReadLexeme(value);
  if (junction == foNon) {
    if (!r.AtEnd()) r.Fail("Incorrect expression: ");
  } else {
    if (junction != foAND && junction != foOR) r.Fail("Unexpected AND or OR: ");
    Expression.Junction = static_cast<std::uint8_t>(junction);
    r.ReadCondition(Expression.SecondOperator, Expression.SecondOperand, false);
    r.SkipBlanks();
    if (!r.AtEnd()) r.Fail("Incorrect expression: ");
  }
  ConvertOperand(Expression.FirstOperator, Expression.FirstOperand, Expression.ValueKind);
  ConvertOperand(Expression.SecondOperator, Expression.SecondOperand, Expression.ValueKind);
}
