// The reader of filter-row expressions.
#include "gridB/DbUtilsEh.h"

#include <cstring>

#include "gridB/DBGridEh.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"

// Parses filter-cell text into operators and operands, and searches a grid's dataset for a text.
// Parsing moves one position, P, through the trimmed text: a condition asks for lexemes, and a
// lexeme is an operator or a value list. Operands stay text until the whole expression has been
// read, and only then are converted to the value kind. The search is independent of the parser: it
// moves the dataset's own cursor and tries to put it back when nothing matches.
const char* const FilterOperatorTexts[16] = {"",   "=",  "<>",   ">",    "<",   ">=",  "<=", "~",
                                             "!~", "In", "!In", "Null", "Null", "AND", "OR", ""};
// Indexed by operator code, so the order must follow the enum. Codes 11 and 12 have different
// texts here, while the table above shows Null for both.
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

  // Both texts are held by reference and must outlive the reader. T is what gets parsed; Whole
  // only completes the error messages.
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
    // The test for codes below 32 must come first, because strchr would also find its terminating
    // zero. Bytes from 128 up are not stops, so multi-byte characters stay inside a word.
    return c < 32 || std::strchr(" !\"&'()+,-.<=>|~", c) != nullptr;
  }

  String WordAt(size_t At) const {
    size_t e = At;
    while (e < T.size() && !IsWordStop(static_cast<unsigned char>(T[e]))) ++e;
    return T.substr(At, e - At);
  }

  static int OperatorForWord(const String& Word) {
    // The whole word is compared, without regard to case: "and" is an operator, "android" is part
    // of a value.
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
    // Two-character operators are tried first; otherwise ">=5" would be read as > with the operand
    // "=5".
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
    // A "not" counts only when like, in or null comes after it. So the value "do not enter" stays
    // in one piece, while "a not like b" ends its first value before "not".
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
        if (close == String::npos) Fail("缺少引号：");
        v += T.substr(at, close - at);
        if (close + 1 < T.size() && T[close + 1] == '\'') {
          // For 'it''s' the first piece is "it", the doubled mark adds one quotation mark, and the
          // search goes on behind the pair, giving it's.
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
      // An operator ends an unquoted value only after a blank: "a & b" stops at the first blank,
      // but "a&b" is one value.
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
    // A single value is returned plain, not as an array, so "in (5)" yields foIn with a scalar
    // operand. Code using foIn must accept both forms.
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
      // The recursive call has already consumed the lexeme after "not", including the opening
      // parenthesis of an In. A second "not" gives none of the three accepted codes, so double
      // negation ends as foNon.
      const int next = ReadLexeme(ignored);
      if (next == foLike) return foNotLike;
      if (next == foIn) return foNotIn;
      if (next == foNull) return foNull + 1;
      return foNon;
    }
    if (op == foIn) {
      if (AtEnd() || T[P] != '(') Fail("缺少“(”：");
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
    // With "5 and" the second condition is empty: the junction stays set and the second operator
    // remains foNon.
    if (lx == foNon && AtEnd() && !CheckClose) return false;
    if (lx == foValue) {
      // A value without an operator picks its own: "1, 2" becomes foIn with two items, "abc" in a
      // text column foLike, and "5" in a number column foEqual.
      Operator = value.IsArray() ? foIn : Kind == fvkText ? foLike : foEqual;
      Operand = value;
      return true;
    }
    if (lx == foNon || lx == foAND || lx == foOR) Fail("表达式有错：");
    Operator = static_cast<std::uint8_t>(lx);
    const bool list = lx == foIn || lx == foNotIn;
    // Inside the parentheses a comma separates values even when it is also the decimal separator:
    // "in (1,5)" has two items, while ">1,5" is one number. ApplyCommaRule below restores the
    // normal rule before the next condition.
    if (list) CommaList = true;
    SkipBlanks();
    lx = ReadLexeme(value);
    if (lx == foNull) {
      // Null is no operand but changes the operator: "=Null" becomes foNull and "<>Null"
      // foNotNull. The operand keeps the Null it was cleared to.
      if (Operator == foEqual) Operator = foNull;
      else if (Operator == foNotEqual) Operator = foNotNull;
      else Fail("Null 前面不能有表达式：");
      return true;
    }
    if (lx != foValue) Fail("运算符后面缺少值：");
    Operand = value;
    if (list) {
      // The first condition's list must be closed; the second's may run to
      // the end of the text.
      SkipBlanks();
      if (!AtEnd() && T[P] == ')') ++P;
      else if (CheckClose) Fail("缺少“)”：");
    }
    ApplyCommaRule();
    return true;
  }
};

Variant ConvertValue(const Variant& V, std::uint8_t Kind) {
  if (V.IsNull()) return V;
  // Quoted values can still have blanks at their ends, so they are trimmed before conversion.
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
  // This relies on the enum's order: codes 1 to 10 take an operand, while the Null tests and foNon
  // do not.
  if (Operator >= foEqual && Operator <= foNotIn) Operand = ConvertOperandValues(Operand, Kind);
  else Operand = Null();
}

}  // namespace

void ParseFilterExpression(const String& Text, TSTFilterExpressionEh& Expression) {
  // Clearing first keeps parts of an earlier expression from surviving; blank text therefore
  // yields an empty filter.
  ClearFilterExpression(Expression);
  const String text = Trim(Text);
  if (text.empty()) return;
  TFilterReader r(text, Text, Expression.ValueKind);
  r.ApplyCommaRule();
  // The result can be ignored: with CheckClose set, the call either returns true or raises.
  r.ReadCondition(Expression.FirstOperator, Expression.FirstOperand, true);
  r.SkipBlanks();
  Variant value;
  const int junction = r.ReadLexeme(value);
  if (junction == foNon) {
    if (!r.AtEnd()) r.Fail("表达式不正确：");
  } else {
    if (junction != foAND && junction != foOR) r.Fail("这里不能有 AND 或 OR：");
    Expression.Junction = static_cast<std::uint8_t>(junction);
    r.ReadCondition(Expression.SecondOperator, Expression.SecondOperand, false);
    r.SkipBlanks();
    if (!r.AtEnd()) r.Fail("表达式不正确：");
  }
  // Conversion waits for the full parse, so a syntax error anywhere is raised before a bad number
  // or date. For numbers, ">5 and <10" ends as foGreaterThan 5, foAND, foLessThan 10.
  ConvertOperand(Expression.FirstOperator, Expression.FirstOperand, Expression.ValueKind);
  ConvertOperand(Expression.SecondOperator, Expression.SecondOperand, Expression.ValueKind);
}

// ===========================================================================
// The default text search.

bool LocateTextInDataSet(TCustomDBGridEh* Grid, const String& /*FieldName*/, const String& Text, int Options,
                         int Direction, int Matching, int /*TreeFindRange*/) {
  if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet()) return false;
  TDataSet* ds = Grid->DataSource()->DataSet();
  if (!ds->Active()) return false;
  // Cells are read through the list of visible columns, by position, so that
  // every visible column is searched (also those scrolled out of view) and
  // no hidden one is.
  TColumnsEhList& columns = Grid->VisibleColumns();
  const int count = columns.Count();
  if (count == 0) return false;
  const bool ignoreCase = (Options & 1) != 0;
  const bool allColumns = (Options & 2) != 0;
  const bool displayed = (Options & 4) != 0;
  const bool backward = Direction == 0;
  // c is a position among the visible columns, not a column's Index. It stays 0 when the selected
  // column is not among them.
  int c = 0;
  if (TColumnEh* selected = Grid->SelectedColumn())
    for (int i = 0; i < count; ++i)
      if (columns.Items(i) == selected) c = i;
  const String wanted = ignoreCase ? AnsiUpperCase(Text) : Text;
  auto matches = [&](TColumnEh* Column) {
    // A column narrower than a pixel shows nothing to find, and the key
    // never rests on it.
    if (allColumns && !Grid->ColumnHasWidth(Column->Index())) return false;
    String cell;
    if (displayed) cell = Column->GetDisplayedText();
    else if (TField* f = Column->Field()) cell = f->AsString();
    if (ignoreCase) cell = AnsiUpperCase(cell);
    switch (Matching) {
      case 1: return cell == wanted;
      // A cell shorter than the wanted text compares as unequal, so no length test is needed.
      case 2: return cell.compare(0, wanted.size(), wanted) == 0;
      default: return cell.find(wanted) != String::npos;
    }
  };
  // Moves to the next cell to test. With three columns, going down from c = 2 leads to the next
  // record at c = 0; going up from c = 0 leads to the prior record at c = 2.
  auto step = [&] {
    if (!allColumns) {
      if (backward) ds->Prior();
      else ds->Next();
    } else if (backward) {
      if (c > 0) {
        --c;
      } else {
        ds->Prior();
        c = count - 1;
      }
    } else if (c < count - 1) {
      ++c;
    } else {
      ds->Next();
      c = 0;
    }
  };
  const TBookmark saved = ds->IsEmpty() ? TBookmark() : ds->Bookmark();
  bool found = false;
  ds->DisableControls();
  // The destructor enables the controls again on every way out, including an exception from
  // reading a cell.
  struct Enable {
    TDataSet* ds;
    ~Enable() { ds->EnableControls(); }
  } enable{ds};
  // Stepping before the first test lets a repeated search leave the match it stands on. After
  // First the starting cell itself is tested.
  if (Direction == 2) ds->First();
  else step();
  while (backward ? !ds->Bof() : !ds->Eof()) {
    if (matches(columns.Items(c))) {
      found = true;
      break;
    }
    step();
  }
  if (!found) {
    if (!saved.empty() && ds->BookmarkValid(saved)) ds->GotoBookmark(saved);
    return false;
  }
  // SetSelectedIndex takes the column's own Index. With column 1 hidden, position 1 in the visible
  // list is the column with Index 2.
  if (allColumns) Grid->SetSelectedIndex(columns.Items(c)->Index());
  return true;
}
