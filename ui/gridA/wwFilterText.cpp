#include "wwFilterText.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "rtl/DateUtils.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

namespace {

TFilterWarning GWarning;

// Thrown inside the parser when the text does not parse; caught by the
// compilation, which then gives no filter.
struct EFilterSyntax {};

bool IsNameChar(unsigned char c, bool first) {
  if (std::strchr("!#$*+-/@_`", c) && c) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 146) return true;
  return !first && ((c >= '0' && c <= '9') || c == ' ');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsArithmetic(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
// An arithmetic operator written apart, with a blank (or the end of the
// text) after it: "Price * 2".
bool IsLoneOperator(const String& Text, std::size_t At) {
  return At < Text.size() && IsArithmetic(Text[At]) && (At + 1 == Text.size() || Text[At + 1] == ' ' || Text[At + 1] == '\t');
}

class TFilterParser {
 public:
  TFilterParser(const String& Text, TDataSet* Table) : Rest(Text), Table(Table) {}

  std::unique_ptr<TNode> Run() {
    auto root = Condition();
    // Anything left after the condition is ignored.
    return root;
  }

 private:
  // One level deeper while a bracket or a product is parsed.
  struct Nest {
    explicit Nest(TFilterParser& p) : P(p) {
      if (++P.Depth > MaxFilterDepth) throw EFilterSyntax{};
    }
    ~Nest() { --P.Depth; }
    TFilterParser& P;
  };

  void SkipBlanks() {
    std::size_t n = 0;
    while (n < Rest.size() && (Rest[n] == ' ' || Rest[n] == '\t')) ++n;
    Rest.erase(0, n);
  }

  // The next token, not consumed; empty when nothing fits.
  String NextToken() {
    SkipBlanks();
    if (Rest.empty()) return String();
    const char c = Rest[0];
    if (c == '(' || c == ')') return Rest.substr(0, 1);
    if (c && std::strchr("<=>", c)) return Rest.substr(0, Rest.size() > 1 && std::strchr("<=>", Rest[1]) && Rest[1] ? 2 : 1);
    if (LogicalAllowed) {
      String up = UpperCase(Rest.substr(0, 3));
      if (up.rfind("AND", 0) == 0) return Rest.substr(0, 3);
      if (up.rfind("OR", 0) == 0) return Rest.substr(0, 2);
    }
    std::size_t n = 0;
    // An operator standing apart is a token of its own, and a field's name
    // ends before one ("Price * 2 > Cost"). Any other name runs on across it
    // ("Name = a - b" compares with the text "a - b"), and written without
    // blanks an operator stays part of the name.
    if (IsLoneOperator(Rest, 0)) return Rest.substr(0, 1);
    if (IsNameChar(static_cast<unsigned char>(c), true)) {
      while (n < Rest.size() && IsNameChar(static_cast<unsigned char>(Rest[n]), n == 0)) {
        if (n > 0 && (Rest[n] == ' ' || Rest[n] == '\t')) {
          std::size_t m = n;
          while (m < Rest.size() && (Rest[m] == ' ' || Rest[m] == '\t')) ++m;
          if (IsLoneOperator(Rest, m) && IsField(TrimRight(Rest.substr(0, n)))) break;
        }
        ++n;
      }
      return TrimRight(Rest.substr(0, n));
    }
    if (IsDigit(c)) {
      while (n < Rest.size() && IsDigit(Rest[n])) ++n;
      if (n + 1 < Rest.size() && Rest[n] == FormatSettings.DecimalSeparator && IsDigit(Rest[n + 1])) {
        ++n;
        while (n < Rest.size() && IsDigit(Rest[n])) ++n;
      }
      return Rest.substr(0, n);
    }
    if (c == '"') {
      std::size_t close = Rest.find('"', 1);
      return close == String::npos ? String() : Rest.substr(0, close + 1);
    }
    return String();
  }

  bool AcceptToken(const String& t) {
    SkipBlanks();
    if (t.empty() || Rest.compare(0, t.size(), t) != 0) return false;
    Rest.erase(0, t.size());
    return true;
  }

  bool IsField(const String& Name) const { return Table && Table->FindField(Name); }

  static bool IsRelOp(const String& t) {
    return t == "<" || t == "<>" || t == "<=" || t == ">=" || t == "=" || t == ">";
  }

  static int DepthOf(const TNode* n) { return n ? n->Depth : 0; }

  std::unique_ptr<TNode> Condition() {
    auto left = Relation();
    for (;;) {
      LogicalAllowed = true;
      String t = NextToken();
      LogicalAllowed = false;
      String up = UpperCase(t);
      if ((up != "AND" && up != "OR") || !AcceptToken(t)) return left;
      left = MakeNode(TNode::nkLogical, up, std::move(left), Relation());
    }
  }

  std::unique_ptr<TNode> Relation() {
    auto left = Sum();
    String t = NextToken();
    if (!IsRelOp(t)) return left;
    AcceptToken(t);
    return MakeNode(TNode::nkComparison, t, std::move(left), Sum());
  }

  std::unique_ptr<TNode> Sum() {
    auto left = Product();
    for (;;) {
      String t = NextToken();
      if (t != "+" && t != "-") return left;
      AcceptToken(t);
      left = MakeNode(TNode::nkArithmetic, t, std::move(left), Product());
    }
  }

  std::unique_ptr<TNode> Product() {
    Nest nest(*this);
    auto left = Primary();
    String t = NextToken();
    if (t != "*" && t != "/") return left;
    AcceptToken(t);
    return MakeNode(TNode::nkArithmetic, t, std::move(left), Product());
  }

  std::unique_ptr<TNode> Primary() {
    if (AcceptToken("(")) {
      Nest nest(*this);
      auto inner = Condition();
      if (!AcceptToken(")")) throw EFilterSyntax{};
      return inner;
    }
    String t = NextToken().substr(0, 64);
    if (!AcceptToken(t)) throw EFilterSyntax{};
    auto n = std::make_unique<TNode>();
    n->Text = t;
    return n;
  }

  // Joins two subtrees under an operator. An operand on the left must name a
  // field of the table; the right subtree then takes that field's type.
  std::unique_ptr<TNode> MakeNode(unsigned char kind, const String& op, std::unique_ptr<TNode> left,
                                  std::unique_ptr<TNode> right) {
    if (left->Kind == TNode::nkOperand) {
      TField* f = Table ? Table->FindField(left->Text) : nullptr;
      if (!f) {
        String msg = left->Text + "\n" + "Field not found in Table. ";
        if (GWarning) GWarning(msg);
        else MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK}, 0);
        throw EFilterSyntax{};
      }
      // In a calculation a field on the right ("Price * Qty") stays a field.
      const bool fieldOperand = kind == TNode::nkArithmetic && right->Kind == TNode::nkOperand && IsField(right->Text);
      right->OperandType = fieldOperand ? 0 : OperandTypeOfField(f);
      if (f->DataType() == ftBCD && !fieldOperand) right->BCDSize = static_cast<unsigned>(f->Size());
    } else if (kind != TNode::nkLogical && right->Kind == TNode::nkOperand && IsNumberText(right->Text) &&
               !IsField(right->Text)) {
      // A number compared with a calculated value is a number, not a field.
      right->OperandType = 2;
    }
    auto n = std::make_unique<TNode>();
    n->Kind = kind;
    n->Text = op;
    n->Depth = 1 + std::max(DepthOf(left.get()), DepthOf(right.get()));
    // A long chain of ANDs grows the tree without nesting; its depth is
    // bounded too, since writing and freeing it recurse.
    if (n->Depth > MaxFilterDepth) throw EFilterSyntax{};
    n->Left = std::move(left);
    n->Right = std::move(right);
    return n;
  }

  static bool IsNumberText(const String& t) {
    std::size_t n = !t.empty() && t[0] == '-' ? 1 : 0;
    const std::size_t start = n;
    while (n < t.size() && IsDigit(t[n])) ++n;
    if (n == start) return false;
    if (n < t.size() && t[n] == FormatSettings.DecimalSeparator) {
      ++n;
      while (n < t.size() && IsDigit(t[n])) ++n;
    }
    return n == t.size();
  }

  String Rest;
  TDataSet* Table;
  int Depth = 0;
  bool LogicalAllowed = false;
};

// Text-typed constants lose their quotes, or else their trailing blanks.
String ConstantText(const String& t) {
  if (!t.empty() && t[0] == '"') return t.size() >= 2 ? t.substr(1, t.size() - 2) : String();
  return TrimRight(t);
}

// The shortest text that reads back as v; plain decimals are written without
// an exponent ("0.0001", not "1e-04") so that the dataset reads them as exact
// decimals.
String NumberText(double v) {
  char buf[64];
  const double a = std::fabs(v);
  const bool plain = a == 0 || (a >= 1e-4 && a < 1e15);
  auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                 : std::to_chars(buf, buf + sizeof buf, v);
  return String(buf, r.ptr);
}

String ValueOf(const TNode* n) {
  switch (n->OperandType) {
    case 0:
      // A field reference; a name the dataset's bracket syntax cannot hold
      // is refused rather than written into the filter.
      if (n->Text.find_first_of("[]") != String::npos || n->Text.empty()) throw EFilterSyntax{};
      return "[" + n->Text + "]";
    case 1: return QuotedStr(ConstantText(n->Text));
    case 2:
    case 8: return NumberText(StrToFloat(n->Text));
    case 3: {
      String s = ConstantText(n->Text);
      return NumberText(s.find(' ') == String::npos ? StrToDate(s) : StrToDateTime(s));
    }
    case 4: return NumberText(StrToDate(ConstantText(n->Text)));
    case 5: return NumberText(StrToTime(ConstantText(n->Text)));
    case 6: {
      String s = ConstantText(n->Text);
      return !s.empty() && (s[0] == 'T' || s[0] == 't') ? "True" : "False";
    }
    case 7: return IntToStr(StrToInt(n->Text));
    case 9: return IntToStr(static_cast<short>(StrToInt(n->Text)));
  }
  throw EFilterSyntax{};
}

String Write(const TNode* n) {
  switch (n->Kind) {
    case TNode::nkOperand: return ValueOf(n);
    case TNode::nkComparison: return "(" + Write(n->Left.get()) + " " + n->Text + " " + Write(n->Right.get()) + ")";
    case TNode::nkLogical:
      return "(" + Write(n->Left.get()) + (n->Text == "AND" ? " and " : " or ") + Write(n->Right.get()) + ")";
    case TNode::nkArithmetic:
      // Evaluated by the dataset per record: a null operand or a division by
      // zero leaves the record out.
      return "(" + Write(n->Left.get()) + " " + n->Text + " " + Write(n->Right.get()) + ")";
  }
  throw EFilterSyntax{};
}

}  // namespace

unsigned char OperandTypeOfField(const TField* Field) {
  switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return 1;
    case ftFloat:
    case ftCurrency: return 2;
    case ftDateTime:
    case ftTimeStamp: return 3;
    case ftDate: return 4;
    case ftTime: return 5;
    case ftBoolean: return 6;
    case ftInteger:
    case ftAutoInc: return 7;
    case ftBCD: return 8;
    case ftSmallint:
    case ftWord: return 9;
    default: return 0;
  }
}

void SetFilterWarning(TFilterWarning Warning) { GWarning = std::move(Warning); }

std::unique_ptr<TNode> ParseFilter(const String& Text, TDataSet* Table) {
  try {
    return TFilterParser(Text, Table).Run();
  } catch (const EFilterSyntax&) {
    return nullptr;
  }
}

String CompileFilter(const String& Text, TDataSet* Table) {
  auto root = ParseFilter(Text, Table);
  // A filter is a condition: a lone operand or sum (e.g. "Qty == 1", whose
  // "==" ends the condition after "Qty") would filter by the truth of a value.
  if (!root || root->Kind == TNode::nkOperand || root->Kind == TNode::nkArithmetic) return String();
  try {
    return Write(root.get());
  } catch (const EFilterSyntax&) {
    return String();
  }
}

void DropFilter(TDataSet* DataSet, String& Handle) {
  if (Handle.empty()) return;
  DataSet->SetFiltered(false);
  DataSet->SetFilter(String());
  Handle.clear();
}

// Closed and not opening: nothing is installed. An empty text removes the
// filter. Otherwise the compiled text replaces the previous filter; when it
// does not compile or the dataset refuses it, no filter is left in force.
bool ApplyFilterText(const String& Text, TDataSet* Table, String& Handle, bool Opening) {
  if (!Table->Active() && !Opening) {
    Handle.clear();
    return true;
  }
  if (Trim(Text).empty()) {
    DropFilter(Table, Handle);
    return true;
  }
  String expr = CompileFilter(Text, Table);
  DropFilter(Table, Handle);
  if (expr.empty()) return false;
  try {
    Table->SetFilter(expr);
    Table->SetFiltered(true);
  } catch (const Exception&) {
    Table->SetFiltered(false);
    Table->SetFilter(String());
    return false;
  }
  Handle = expr;
  return true;
}
