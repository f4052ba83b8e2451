#include "wwFilterText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "rtl/DateUtils.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

namespace {

TFilterWarning GWarning;

// Thrown inside the parser when the text does not parse; caught by the
// compilation, which then gives no filter. Reason says what was expected
// and where.
struct EFilterSyntax {
  String Reason;
};

// The text is UTF-8: a character beyond ASCII begins with a byte of 146 or
// more, and every byte after the first belongs to the name with it.
bool IsNameChar(unsigned char c, bool first) {
  if (std::strchr("!#$*+-/@_`", c) && c) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 146) return true;
  return !first && ((c >= '0' && c <= '9') || c == ' ' || c >= 0x80);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsArithmetic(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
// An arithmetic operator written apart, with a blank (or the end of the
// text) after it: "Price * 2".
bool IsLoneOperator(const String& Text, std::size_t At) {
  return At < Text.size() && IsArithmetic(Text[At]) && (At + 1 == Text.size() || IsBlank(Text[At + 1]));
}

class TFilterParser {
 public:
  TFilterParser(const String& Text, TDataSet* Table) : Text(Text), Table(Table) {}

  // Anything left after the condition is ignored. A filter must be a
  // condition (ForFilter): a lone operand or sum (e.g. "Qty == 1", whose
  // "==" ends the condition after "Qty") would filter by the truth of a
  // value.
  std::unique_ptr<TNode> Run(bool ForFilter) {
    auto root = Condition();
    if (ForFilter && (root->Kind == TNode::nkOperand || root->Kind == TNode::nkArithmetic)) {
      SkipBlanks();
      Refuse("比较运算符（<、<=、=、>=、>、<>）");
    }
    return root;
  }

 private:
  // One level deeper while a bracket, or the right side of a product, is
  // parsed: the parser's recursion is bounded as the dataset's is.
  struct Nest {
    explicit Nest(TFilterParser& p) : P(p) {
      if (++P.Depth > MaxFilterNesting) throw EFilterSyntax{FilterNestingMessage()};
    }
    ~Nest() { --P.Depth; }
    TFilterParser& P;
  };

  void SkipBlanks() {
    while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
  }

  [[noreturn]] void Refuse(const String& Expected) const {
    throw EFilterSyntax{FilterTextPlace(Text, Pos, true) + "应是" + Expected};
  }

  // The next token, not consumed; empty when nothing fits. Where an operand
  // is wanted an operator is never a token of its own.
  String NextToken(bool Operand = false) {
    SkipBlanks();
    if (Pos >= Text.size()) return String();
    const char c = Text[Pos];
    if (c == '(' || c == ')') return Text.substr(Pos, 1);
    if (c && std::strchr("<=>", c))
      return Text.substr(Pos, Pos + 1 < Text.size() && Text[Pos + 1] && std::strchr("<=>", Text[Pos + 1]) ? 2 : 1);
    if (LogicalAllowed) {
      String up = UpperCase(Text.substr(Pos, 3));
      if (up.rfind("AND", 0) == 0) return Text.substr(Pos, 3);
      if (up.rfind("OR", 0) == 0) return Text.substr(Pos, 2);
    }
    // An operator standing apart is a token of its own where an operator may
    // come, and on the left of a comparison a field's name ends before one
    // ("Price * 2 > Cost"). Any other name runs on across blanks and
    // operators: on the right of a comparison it is a constant ("Name =
    // Price - b" compares with the text "Price - b"), and written without
    // blanks an operator is part of the name.
    if (!Operand && IsLoneOperator(Text, Pos)) return Text.substr(Pos, 1);
    std::size_t n = Pos;
    if (IsNameChar(static_cast<unsigned char>(c), true)) {
      while (n < Text.size() && IsNameChar(static_cast<unsigned char>(Text[n]), n == Pos)) {
        if (!RightOperand && n > Pos && IsBlank(Text[n])) {
          std::size_t m = n;
          while (m < Text.size() && IsBlank(Text[m])) ++m;
          if (IsLoneOperator(Text, m) && IsField(TrimRight(Text.substr(Pos, n - Pos)))) break;
        }
        ++n;
      }
      return TrimRight(Text.substr(Pos, n - Pos));
    }
    if (IsDigit(c)) {
      while (n < Text.size() && IsDigit(Text[n])) ++n;
      if (n + 1 < Text.size() && Text[n] == FormatSettings.DecimalSeparator && IsDigit(Text[n + 1])) {
        ++n;
        while (n < Text.size() && IsDigit(Text[n])) ++n;
      }
      return Text.substr(Pos, n - Pos);
    }
    if (c == '"') {
      std::size_t close = Text.find('"', Pos + 1);
      return close == String::npos ? String() : Text.substr(Pos, close + 1 - Pos);
    }
    return String();
  }

  bool AcceptToken(const String& t) {
    SkipBlanks();
    if (t.empty() || Text.compare(Pos, t.size(), t) != 0) return false;
    Pos += t.size();
    return true;
  }

  bool IsField(const String& Name) const { return Table && Table->FindField(Name); }

  static bool IsRelOp(const String& t) {
    return t == "<" || t == "<>" || t == "<=" || t == ">=" || t == "=" || t == ">";
  }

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
    const bool outer = RightOperand;
    RightOperand = true;
    auto right = Sum();
    RightOperand = outer;
    return MakeNode(TNode::nkComparison, t, std::move(left), std::move(right));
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
    auto left = Primary();
    String t = NextToken();
    if (t != "*" && t != "/") return left;
    AcceptToken(t);
    Nest nest(*this);
    return MakeNode(TNode::nkArithmetic, t, std::move(left), Product());
  }

  std::unique_ptr<TNode> Primary() {
    if (AcceptToken("(")) {
      Nest nest(*this);
      // A bracket holds a condition of its own, with its own left side.
      const bool outer = RightOperand;
      RightOperand = false;
      auto inner = Condition();
      RightOperand = outer;
      if (!AcceptToken(")")) Refuse("“)”");
      return inner;
    }
    String t = NextToken(true).substr(0, 64);
    if (!AcceptToken(t)) {
      if (Pos < Text.size() && Text[Pos] == '"')
        Refuse("结束文字的双引号");
      Refuse("字段名、数字或双引号中的文字");
    }
    auto n = std::make_unique<TNode>();
    n->Text = t;
    n->Nesting = 2;
    return n;
  }

  // How deeply the dataset nests in reading a node written out as a value
  // on the right of an operator: an operand is read at once, any other node
  // as its bracket.
  static int ValueNesting(const TNode* n) { return n->Kind == TNode::nkOperand ? 1 : n->Nesting; }

  // Joins two subtrees under an operator. An operand on the left must name a
  // field of the table; the right subtree then takes that field's type.
  std::unique_ptr<TNode> MakeNode(unsigned char kind, const String& op, std::unique_ptr<TNode> left,
                                  std::unique_ptr<TNode> right) {
    if (left->Kind == TNode::nkOperand) {
      TField* f = Table ? Table->FindField(left->Text) : nullptr;
      if (!f) {
        String msg = left->Text + "\n" + "表中没有这个字段。";
        if (GWarning) GWarning(msg);
        else MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK}, 0);
        throw EFilterSyntax{"“" + op + "”左边应是表中的字段，而不是“" + left->Text + "”"};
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
    // As written out (see Write): "(L op R)", a chain of one logical operator
    // as one bracket. The dataset goes a level deeper at each bracket and at
    // each operand it reads, and one more for the right side of arithmetic.
    if (kind == TNode::nkLogical)
      n->Nesting = left->Kind == TNode::nkLogical && left->Text == op ? std::max(left->Nesting, 1 + right->Nesting)
                                                                       : 1 + std::max(left->Nesting, right->Nesting);
    else
      n->Nesting = std::max(1 + left->Nesting, (kind == TNode::nkArithmetic ? 3 : 2) + ValueNesting(right.get()));
    if (n->Nesting > MaxFilterNesting) throw EFilterSyntax{FilterNestingMessage()};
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

  const String& Text;
  std::size_t Pos = 0;
  TDataSet* Table;
  int Depth = 0;
  bool LogicalAllowed = false;
  // While the right side of a comparison is read: names run across
  // operators there.
  bool RightOperand = false;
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

// v as a decimal field holds it: rounded to its decimal places (trailing
// zeros dropped, "2" rather than "2.0000").
String DecimalText(double v, unsigned Places) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(std::min(Places, 32u)));
  if (r.ec != std::errc()) return NumberText(v);
  String text(buf, r.ptr);
  if (text.find('.') != String::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? String("0") : text;
}

String ValueOf(const TNode* n) {
  switch (n->OperandType) {
    case 0:
      // A field reference; a name the dataset's bracket syntax cannot hold
      // is refused rather than written into the filter.
      if (n->Text.find_first_of("[]") != String::npos || n->Text.empty())
        throw EFilterSyntax{"字段名里不能有“[”或“]”：“" + n->Text + "”"};
      return "[" + n->Text + "]";
    case 1: return QuotedStr(ConstantText(n->Text));
    case 2: return NumberText(StrToFloat(n->Text));
    case 8: return DecimalText(StrToFloat(n->Text), n->BCDSize);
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
  throw EFilterSyntax{"“" + n->Text + "”的值类型未知"};
}

String Write(const TNode* n) {
  switch (n->Kind) {
    case TNode::nkOperand: return ValueOf(n);
    case TNode::nkComparison: return "(" + Write(n->Left.get()) + " " + n->Text + " " + Write(n->Right.get()) + ")";
    case TNode::nkLogical: {
      // A chain of one operator, as the parser builds it down the left side,
      // is written as one bracket: "(a or b or c)".
      std::vector<const TNode*> terms;
      const TNode* k = n;
      for (; k->Kind == TNode::nkLogical && k->Text == n->Text; k = k->Left.get()) terms.push_back(k->Right.get());
      terms.push_back(k);
      const char* joint = n->Text == "AND" ? " and " : " or ";
      String text = "(";
      for (auto t = terms.rbegin(); t != terms.rend(); ++t) text += (t == terms.rbegin() ? "" : joint) + Write(*t);
      return text + ")";
    }
    case TNode::nkArithmetic:
      // Evaluated by the dataset per record: a null operand or a division by
      // zero leaves the record out.
      return "(" + Write(n->Left.get()) + " " + n->Text + " " + Write(n->Right.get()) + ")";
  }
  throw EFilterSyntax{"这里应是运算符，而不是“" + n->Text + "”"};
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

TNode::~TNode() {
  std::unique_ptr<TNode> next = std::move(Left);
  while (next) next = std::move(next->Left);
}

namespace {
std::unique_ptr<TNode> Parse(const String& Text, TDataSet* Table, String* Reason, bool ForFilter) {
  try {
    return TFilterParser(Text, Table).Run(ForFilter);
  } catch (const EFilterSyntax& e) {
    if (Reason) *Reason = e.Reason;
    return nullptr;
  }
}
}  // namespace

std::unique_ptr<TNode> ParseFilter(const String& Text, TDataSet* Table, String* Reason) {
  return Parse(Text, Table, Reason, false);
}

String CompileFilter(const String& Text, TDataSet* Table, String* Reason) {
  auto root = Parse(Text, Table, Reason, true);
  if (!root) return String();
  try {
    return Write(root.get());
  } catch (const EFilterSyntax& e) {
    if (Reason) *Reason = e.Reason;
    return String();
  }
}

namespace {
// Removes the filter text. A record filter event (OnFilter's, or the
// application's own) is a filter of its own and stays in force.
void ClearFilterText(TDataSet* DataSet) {
  if (!(DataSet->OnFilterRecord.Assigned() && DataSet->Filtered())) DataSet->SetFiltered(false);
  DataSet->SetFilter(String());
}
}  // namespace

void DropFilter(TDataSet* DataSet, String& Handle) {
  if (Handle.empty()) return;
  ClearFilterText(DataSet);
  Handle.clear();
}

// Closed and not opening: nothing is installed. An empty text removes the
// filter. Otherwise the compiled text replaces the previous filter; when it
// does not compile, a constant cannot be read (a conversion error) or the
// dataset refuses it, no filter is left in force and the reason is given.
bool ApplyFilterText(const String& Text, TDataSet* Table, String& Handle, bool Opening, String* Reason) {
  if (Reason) Reason->clear();
  if (!Table->Active() && !Opening) {
    Handle.clear();
    return true;
  }
  if (Trim(Text).empty()) {
    DropFilter(Table, Handle);
    return true;
  }
  String expr;
  try {
    expr = CompileFilter(Text, Table, Reason);
  } catch (const Exception& e) {
    if (Reason) *Reason = e.Message;
  }
  DropFilter(Table, Handle);
  if (expr.empty()) return false;
  try {
    Table->SetFilter(expr);
    Table->SetFiltered(true);
  } catch (const Exception& e) {
    if (Reason) *Reason = e.Message;
    ClearFilterText(Table);
    return false;
  }
  Handle = expr;
  return true;
}
