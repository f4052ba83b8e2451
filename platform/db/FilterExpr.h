// The dataset's Filter text, parsed once and evaluated per record. Internal
// to the data-access layer.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DB.h"
#include "DbText.h"
#include "FilterLimits.h"

// Filter expressions: the dataset's Filter text.
//
//   expr   := term { OR term }        term := factor { AND factor }
//   factor := NOT factor | '(' expr ')' | sum [op sum | IS [NOT] NULL]
//   sum    := product { (+ | -) product }
//   product:= value { (* | /) value }
//   value  := [field] | field | 'text' | "text" | number | TRUE | FALSE | NULL
//             | Upper(value) | Lower(value) | Trim(value) | '(' sum ')'
//   op     := = <> < > <= >= LIKE   (LIKE value [ESCAPE 'c'])
// Arithmetic works on numbers (money stays money, to the ten-thousandth);
// with an operand that is null or not a number, or a divisor of zero, it has
// no value: it is null. A comparison with a null operand is unknown, whatever
// the operator (IS NULL asks for nulls). AND, OR and NOT carry the unknown
// on: NOT of unknown is unknown, AND is false when one side is false, OR is
// true when one side is true, and otherwise either is unknown when a side is.
// A record matches only when the whole expression is true.
// Floating-point numbers compare as they are shown, to the significant
// digits of the float field involved (15, or 7 for a single-precision
// column), so that Price + 0.2 = Cost holds for 0.1 and 0.3.
// A date compared with a text that reads as a date compares as a date; a
// date field holding an empty text is empty, as a null is.
// A text ending in '*' compared with '=' matches by prefix unless
// foNoPartialCompare is set; LIKE takes '%' and '_' (and '*'); after the
// ESCAPE character of the comparison a wildcard (or the escape character
// itself) stands for itself: Name LIKE '50\%%' ESCAPE '\'.

class TFilterExpr {
 public:
  struct Node {
    enum Kind { Or, And, Not, Cmp, IsNull, IsNotNull, Field, Const, Func, Arith } K = Const;
    String Op;
    char Escape = 0;  // LIKE: the escape character, 0 for none
    // A number written with a decimal point and at most four decimals: exact
    // in money, so that "Price + 0.2" is computed to the ten-thousandth.
    bool ExactDecimal = false;
    // A float field, or arithmetic on one: the significant digits the value
    // is shown with (0 for anything else).
    int Digits = 0;
    // A date field: an empty text it holds is no date, but an empty field.
    bool DateField = false;
    TField* FieldRef = nullptr;
    String FieldName;
    Variant Value;
    std::vector<std::unique_ptr<Node>> Kids;
  };

  TFilterExpr(const String& text, TDataSet* ds) : Text(text), DS(ds) {
    Pos = 0;
    Root = ParseOr();
    SkipBlanks();
    if (Pos < Text.size()) Fail("AND, OR or the end of the text");
  }

  bool Eval(TFilterOptions opts) {
    Opts = opts;
    return Truth(Evaluate(Root.get()));
  }

 private:
  // The refusal says what was expected and where.
  [[noreturn]] void Fail(const char* Expected) const {
    DatabaseError("Filter expression incorrectly formed: " + String(Expected) + " expected " +
                      FilterTextPlace(Text, Pos) + ": " + Text,
                  DS);
  }
  [[noreturn]] void TooDeep() const { DatabaseError(FilterNestingMessage(), DS); }

  void SkipBlanks() {
    while (Pos < Text.size() && std::isspace(static_cast<unsigned char>(Text[Pos]))) ++Pos;
  }
  bool Keyword(const char* kw) {
    SkipBlanks();
    std::size_t n = std::strlen(kw);
    if (Pos + n <= Text.size() && dbtext::EqualNoCase(std::string_view(Text).substr(Pos, n), kw) &&
        (Pos + n == Text.size() || !(std::isalnum(static_cast<unsigned char>(Text[Pos + n])) || Text[Pos + n] == '_'))) {
      Pos += n;
      return true;
    }
    return false;
  }
  bool Punct(const char* p) {
    SkipBlanks();
    std::size_t n = std::strlen(p);
    if (Text.compare(Pos, n, p) == 0) {
      Pos += n;
      return true;
    }
    return false;
  }

  std::unique_ptr<Node> Make(Node::Kind k) {
    auto n = std::make_unique<Node>();
    n->K = k;
    return n;
  }

  // A chain of ORs (or of ANDs) is one node with a child per operand, so a
  // long list of alternatives costs no stack when it is evaluated or freed.
  std::unique_ptr<Node> ParseOr() {
    auto left = ParseAnd();
    if (!Keyword("or")) return left;
    auto n = Make(Node::Or);
    n->Kids.push_back(std::move(left));
    do n->Kids.push_back(ParseAnd());
    while (Keyword("or"));
    return n;
  }
  std::unique_ptr<Node> ParseAnd() {
    auto left = ParseFactor();
    if (!Keyword("and")) return left;
    auto n = Make(Node::And);
    n->Kids.push_back(std::move(left));
    do n->Kids.push_back(ParseFactor());
    while (Keyword("and"));
    return n;
  }
  // Every nesting (NOT, brackets, function calls) goes one level deeper;
  // text nested deeper than MaxFilterNesting is refused instead of
  // exhausting the stack.
  struct Nest {
    explicit Nest(TFilterExpr& e) : E(e) {
      if (++E.Depth > MaxFilterNesting) E.TooDeep();
    }
    ~Nest() { --E.Depth; }
    TFilterExpr& E;
  };
  std::unique_ptr<Node> ParseFactor() {
    Nest nest(*this);
    if (Keyword("not")) {
      auto n = Make(Node::Not);
      n->Kids.push_back(ParseFactor());
      return n;
    }
    SkipBlanks();
    std::unique_ptr<Node> left;
    if (Punct("(")) {
      // "(a) = b" is a parenthesised value; otherwise a group. The bracket is
      // parsed once either way: reading it again as a value would double the
      // work at every level of nesting.
      left = ParseOr();
      if (!Punct(")")) Fail("\")\"");
      SkipBlanks();
      if (ArithAhead()) left = ParseSum(ParseProduct(std::move(left)));
      else if (!(Pos < Text.size() && std::strchr("=<>", Text[Pos])) && !LikeAhead()) return left;
    } else {
      left = ParseSum();
    }
    if (Keyword("is")) {
      bool neg = Keyword("not");
      if (!Keyword("null")) Fail("NULL");
      auto n = Make(neg ? Node::IsNotNull : Node::IsNull);
      n->Kids.push_back(std::move(left));
      return n;
    }
    static const char* ops[] = {"<>", "<=", ">=", "=", "<", ">"};
    for (const char* op : ops) {
      if (Punct(op)) {
        auto n = Make(Node::Cmp);
        n->Op = op;
        n->Kids.push_back(std::move(left));
        n->Kids.push_back(ParseSum());
        return n;
      }
    }
    if (Keyword("like")) {
      auto n = Make(Node::Cmp);
      n->Op = "like";
      n->Kids.push_back(std::move(left));
      n->Kids.push_back(ParseValue());
      if (Keyword("escape")) {
        auto e = ParseValue();
        if (e->K != Node::Const || !e->Value.IsString() || e->Value.RawString().size() != 1)
          Fail("one character in quotes after ESCAPE");
        n->Escape = e->Value.RawString()[0];
      }
      return n;
    }
    return left;
  }
  bool ArithAhead() {
    SkipBlanks();
    return Pos < Text.size() && std::strchr("+-*/", Text[Pos]);
  }
  std::unique_ptr<Node> Arith(char op, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    auto n = Make(Node::Arith);
    n->Op = String(1, op);
    n->Digits = FewerDigits(left->Digits, right->Digits);
    n->Kids.push_back(std::move(left));
    n->Kids.push_back(std::move(right));
    return n;
  }
  // The digits both sides are shown with: the fewer of those given.
  static int FewerDigits(int a, int b) { return a && b ? std::min(a, b) : a + b; }
  // Operands joined by the operators in Ops, left to right. Each operator
  // goes one level deeper, so a chain too long to evaluate or free without
  // exhausting the stack is refused as nesting is.
  template <class TOperand>
  std::unique_ptr<Node> ParseChain(const char* Ops, std::unique_ptr<Node> left, TOperand operand) {
    int levels = 0;
    for (;;) {
      SkipBlanks();
      if (Pos >= Text.size() || !std::strchr(Ops, Text[Pos])) break;
      const char op = Text[Pos++];
      if (++Depth > MaxFilterNesting) TooDeep();
      ++levels;
      left = Arith(op, std::move(left), (this->*operand)());
    }
    Depth -= levels;
    return left;
  }
  std::unique_ptr<Node> ParseValueOnly() { return ParseValue(); }
  std::unique_ptr<Node> ParseProductOnly() { return ParseProduct(); }
  std::unique_ptr<Node> ParseProduct(std::unique_ptr<Node> first = nullptr) {
    return ParseChain("*/", first ? std::move(first) : ParseValue(), &TFilterExpr::ParseValueOnly);
  }
  std::unique_ptr<Node> ParseSum(std::unique_ptr<Node> first = nullptr) {
    return ParseChain("+-", first ? std::move(first) : ParseProduct(), &TFilterExpr::ParseProductOnly);
  }
  bool LikeAhead() {
    std::size_t save = Pos;
    bool r = Keyword("like") || Keyword("is");
    Pos = save;
    return r;
  }
  std::unique_ptr<Node> ParseValue() {
    Nest nest(*this);
    SkipBlanks();
    if (Pos >= Text.size()) Fail("a value");
    char c = Text[Pos];
    if (c == '\'' || c == '"') {
      const std::size_t start = Pos++;
      String s;
      while (Pos < Text.size()) {
        if (Text[Pos] == c) {
          if (Pos + 1 < Text.size() && Text[Pos + 1] == c) {
            s += c;
            Pos += 2;
            continue;
          }
          break;
        }
        s += Text[Pos++];
      }
      if (Pos >= Text.size()) {
        Pos = start;
        Fail(c == '"' ? "a closing double quote for the text beginning" : "a closing quote for the text beginning");
      }
      ++Pos;
      auto n = Make(Node::Const);
      n->Value = s;
      return n;
    }
    if (c == '[') {
      std::size_t close = Text.find(']', Pos);
      if (close == String::npos) Fail("\"]\" closing the field name beginning");
      auto n = FieldNode(Text.substr(Pos + 1, close - Pos - 1));
      Pos = close + 1;
      return n;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      double v;
      std::size_t used = 0;
      if (!dbtext::ParseNumber(std::string_view(Text).substr(Pos), v, false, &used)) Fail("a number");
      String num = Text.substr(Pos, used);
      Pos += used;
      auto n = Make(Node::Const);
      // A whole number stays whole, to every digit of a 64-bit integer:
      // 9223372036854775806 is not 9223372036854775807.
      std::int64_t whole = 0;
      const char* digits = num.c_str() + (num[0] == '+' ? 1 : 0);
      const char* end = num.c_str() + num.size();
      const auto read = std::from_chars(digits, end, whole);
      if (num.find_first_of(".eE") == String::npos && read.ec == std::errc() && read.ptr == end)
        n->Value = whole >= INT32_MIN && whole <= INT32_MAX ? Variant(static_cast<int>(whole))
                                                             : Variant(static_cast<long long>(whole));
      else n->Value = v;
      const std::size_t point = num.find('.');
      n->ExactDecimal = point != String::npos && num.find_first_of("eE") == String::npos &&
                        num.size() - point - 1 <= 4 && std::fabs(v) < 1e14;
      return n;
    }
    if (c == '(') {
      ++Pos;
      auto inner = ParseOr();
      if (!Punct(")")) Fail("\")\"");
      return inner;
    }
    std::size_t s = Pos;
    while (Pos < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[Pos])) || Text[Pos] == '_' ||
                                 static_cast<unsigned char>(Text[Pos]) >= 0x80 || Text[Pos] == '.'))
      ++Pos;
    if (s == Pos) Fail("a field name, a number, a quoted text, TRUE, FALSE or NULL");
    String word = Text.substr(s, Pos - s);
    if (dbtext::EqualNoCase(word, "true") || dbtext::EqualNoCase(word, "false")) {
      auto n = Make(Node::Const);
      n->Value = dbtext::EqualNoCase(word, "true");
      return n;
    }
    if (dbtext::EqualNoCase(word, "null")) {
      auto n = Make(Node::Const);
      n->Value = Null();
      return n;
    }
    SkipBlanks();
    if (Pos < Text.size() && Text[Pos] == '(') {
      auto n = Make(Node::Func);
      n->Op = dbtext::Lower(word);
      if (n->Op != "upper" && n->Op != "lower" && n->Op != "trim") {
        Pos = s;
        Fail("Upper, Lower or Trim");
      }
      ++Pos;
      n->Kids.push_back(ParseValue());
      if (!Punct(")")) Fail("\")\"");
      return n;
    }
    return FieldNode(word);
  }
  std::unique_ptr<Node> FieldNode(const String& name) {
    auto n = Make(Node::Field);
    n->FieldName = name;
    n->FieldRef = DS->FieldByName(name);
    if (auto* f = dynamic_cast<TFloatField*>(n->FieldRef)) n->Digits = f->Precision;
    const TFieldType type = n->FieldRef->DataType();
    n->DateField = type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
    return n;
  }

  // Unknown: a null, the value of a comparison with a null.
  static bool Unknown(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
  static bool Truth(const Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return false;
    try {
      return v.AsBoolean();
    } catch (const EVariantError&) {
      return false;
    }
  }

  static bool Like(std::string_view text, std::string_view pattern, bool ci, char esc) {
    // Without regard to case, both sides are folded first (in every
    // script); the wildcards and the escape character have no case.
    if (ci) return Like(dbtext::Lower(text), dbtext::Lower(pattern), false, esc);
    // Iterative wildcard match: '%' and '*' any run, '_' one character; the
    // character after the escape character is matched as it is.
    const std::string_view s = text, p = pattern;
    std::size_t si = 0, pi = 0, star = String::npos, mark = 0;
    auto eq = [](char a, char b) { return a == b; };
    while (si < s.size()) {
      bool escaped = esc && pi + 1 < p.size() && p[pi] == esc;
      if (pi < p.size() && !escaped && (p[pi] == '%' || p[pi] == '*')) {
        star = pi++;
        mark = si;
      } else if (pi < p.size() && (escaped ? eq(p[pi + 1], s[si]) : (p[pi] == '_' || eq(p[pi], s[si])))) {
        pi += escaped ? 2 : 1;
        ++si;
      } else if (star != String::npos) {
        pi = star + 1;
        si = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && (p[pi] == '%' || p[pi] == '*')) ++pi;
    return pi == p.size();
  }

  Variant Evaluate(Node* n) {
    switch (n->K) {
      case Node::Or:
      case Node::And: {
        // The first operand that decides (true for OR, false for AND) ends
        // the chain; else an unknown operand leaves the whole unknown.
        const bool decides = n->K == Node::Or;
        bool unknown = false;
        for (auto& k : n->Kids) {
          const Variant v = Evaluate(k.get());
          if (Unknown(v)) unknown = true;
          else if (Truth(v) == decides) return decides;
        }
        return unknown ? Null() : Variant(!decides);
      }
      case Node::Not: {
        const Variant v = Evaluate(n->Kids[0].get());
        return Unknown(v) ? v : Variant(!Truth(v));
      }
      case Node::IsNull: return Unknown(Evaluate(n->Kids[0].get()));
      case Node::IsNotNull: return !Unknown(Evaluate(n->Kids[0].get()));
      case Node::Field: {
        Variant v = n->FieldRef->AsVariant();
        if (n->DateField && v.IsString() && dbtext::Trim(v.RawString()).empty()) return Null();
        return v;
      }
      case Node::Arith:
        return Calculate(n->Op[0], Evaluate(n->Kids[0].get()), Evaluate(n->Kids[1].get()), n->Kids[0]->ExactDecimal,
                         n->Kids[1]->ExactDecimal);
      case Node::Const: return n->Value;
      case Node::Func: {
        Variant v = Evaluate(n->Kids[0].get());
        if (v.IsNull()) return v;
        if (n->Op == "upper") return dbtext::Upper(v.AsString());
        if (n->Op == "lower") return dbtext::Lower(v.AsString());
        if (n->Op == "trim") return dbtext::Trim(v.AsString());
        Fail("Upper, Lower or Trim");
      }
      case Node::Cmp: {
        Variant a = Evaluate(n->Kids[0].get()), b = Evaluate(n->Kids[1].get());
        bool ci = Opts.Contains(foCaseInsensitive);
        if (Unknown(a) || Unknown(b)) return Null();
        if (n->Op == "like") return Like(a.AsString(), b.AsString(), ci, n->Escape);
        if (b.IsString() && n->Op == "=" && !Opts.Contains(foNoPartialCompare) && !b.RawString().empty() &&
            b.RawString().back() == '*') {
          String prefix = b.RawString().substr(0, b.RawString().size() - 1);
          String s = a.AsString();
          return ci ? dbtext::StartsWithNoCase(s, prefix) : s.rfind(prefix, 0) == 0;
        }
        int c;
        double da, db;
        if (DateOperands(a, b, da, db)) {
          // To the millisecond, the finest part a date keeps.
          const long long x = std::llround(da * 86400000.0), y = std::llround(db * 86400000.0);
          c = x < y ? -1 : x > y ? 1 : 0;
        } else if (a.IsString() || b.IsString()) {
          double x, y;
          bool numeric = (!a.IsString() || dbtext::ParseNumber(a.RawString(), x)) &&
                         (!b.IsString() || dbtext::ParseNumber(b.RawString(), y)) && !(a.IsString() && b.IsString());
          if (numeric) c = VarCompareValue(a, b);
          else {
            String sa = a.AsString(), sb = b.AsString();
            c = ci ? dbtext::CompareNoCase(sa, sb) : sa.compare(sb);
          }
        } else if (MoneyAndDecimal(a, b, n->Kids[1]->ExactDecimal) || MoneyAndDecimal(b, a, n->Kids[0]->ExactDecimal)) {
          // Money against a number written with at most four decimals: to
          // the ten-thousandth, as money is kept.
          c = VarCompareValue(Variant(a.AsCurrency()), Variant(b.AsCurrency()));
        } else if ((a.IsFloat() || b.IsFloat()) && IsNumber(a) && IsNumber(b)) {
          const int digits = FewerDigits(n->Kids[0]->Digits, n->Kids[1]->Digits);
          const double x = Shown(a.AsDouble(), digits), y = Shown(b.AsDouble(), digits);
          c = x < y ? -1 : x > y ? 1 : 0;
        } else {
          c = VarCompareValue(a, b);
        }
        if (n->Op == "=") return c == 0;
        if (n->Op == "<>") return c != 0;
        if (n->Op == "<") return c < 0;
        if (n->Op == ">") return c > 0;
        if (n->Op == "<=") return c <= 0;
        return c >= 0;
      }
    }
    return false;
  }

  // A date compared with a text that reads as a date or a time compares as
  // a date: 09:30:00 (a time of day) lies before 1950-01-01, whatever the
  // order of the texts.
  static bool DateOperands(const Variant& a, const Variant& b, double& x, double& y) {
    auto read = [](const Variant& v, double& d) {
      if (v.VType() == varDate) {
        d = v.AsDouble();
        return true;
      }
      return v.IsString() && dbtext::ParseDateTime(v.RawString(), d);
    };
    return (a.VType() == varDate || b.VType() == varDate) && read(a, x) && read(b, y);
  }

  // A number of an operand: money, a whole number or a float; a text only
  // when it reads as a number. Anything else has no value for arithmetic:
  // null.
  static Variant Number(const Variant& v) {
    if (Unknown(v)) return Null();
    if (v.IsString()) {
      double d;
      if (!dbtext::ParseNumber(v.RawString(), d)) return Null();
      return d;
    }
    if (v.VType() == varBoolean || v.IsArray()) return Null();
    if (v.VType() == varDate) return v.AsDouble();
    return v;
  }
  static bool MoneyAndDecimal(const Variant& Money, const Variant& Number, bool ExactDecimal) {
    return Money.VType() == varCurrency && Number.IsFloat() && ExactDecimal &&
           std::fabs(Number.AsDouble()) < dbtext::MaxExactMoney.ToDouble();
  }
  static bool Whole(const Variant& v) { return v.IsOrdinal() && v.VType() != varBoolean; }
  static bool IsNumber(const Variant& v) { return v.IsFloat() || Whole(v) || v.VType() == varCurrency; }

  // v rounded to the significant digits it is shown with (at most 15, the
  // digits a double always holds).
  static double Shown(double v, int digits) {
    if (!std::isfinite(v) || v == 0) return v;
    digits = digits > 0 && digits < 15 ? digits : 15;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    return std::strtod(buf, nullptr);
  }

  // Money stays money with whole numbers and exact decimal constants; a
  // floating-point operand makes the result a float.
  static Variant Calculate(char op, const Variant& x, const Variant& y, bool xExact, bool yExact) {
    const Variant a = Number(x), b = Number(y);
    if (Unknown(a) || Unknown(b)) return Null();
    const bool money = (a.VType() == varCurrency || b.VType() == varCurrency) && (xExact || !a.IsFloat()) &&
                       (yExact || !b.IsFloat());
    if (op == '/' && (money ? b.AsCurrency().Val == 0 : b.AsDouble() == 0)) return Null();
    if (money) {
      const Currency ca = a.AsCurrency(), cb = b.AsCurrency();
      switch (op) {
        case '+': return ca + cb;
        case '-': return ca - cb;
        case '*': return Whole(b) ? ca * b.AsInteger() : Whole(a) ? cb * a.AsInteger() : ca * cb;
        default: return Whole(b) ? ca / b.AsInteger() : ca / cb;
      }
    }
    if (Whole(a) && Whole(b) && op != '/') {
      std::int64_t r;
      const std::int64_t ia = a.AsInt64(), ib = b.AsInt64();
      const bool overflow = op == '+'   ? __builtin_add_overflow(ia, ib, &r)
                            : op == '-' ? __builtin_sub_overflow(ia, ib, &r)
                                        : __builtin_mul_overflow(ia, ib, &r);
      if (!overflow) return static_cast<long long>(r);
    }
    const double da = a.AsDouble(), db = b.AsDouble();
    switch (op) {
      case '+': return da + db;
      case '-': return da - db;
      case '*': return da * db;
      default: return da / db;
    }
  }

  String Text;
  TDataSet* DS;
  std::size_t Pos = 0;
  int Depth = 0;
  std::unique_ptr<Node> Root;
  TFilterOptions Opts;
};
