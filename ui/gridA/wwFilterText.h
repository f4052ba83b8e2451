// The table's filter language: comparisons of fields with constants joined by
// AND and OR, with + - * / and brackets, e.g.
//   Name = "Cola" AND Price > 5
// The text is parsed into an expression tree whose right operands take the
// type of the field they are compared with, and the tree is written out as
// the dataset's own Filter text, which the dataset evaluates per record.
// The text comes from the user: malformed text, or text nested deeper than
// MaxFilterDepth, fails the compilation instead of crashing.
#pragma once

#include <functional>
#include <memory>

#include "db/DB.h"

// One node of the expression tree; a node owns both children.
class TNode {
 public:
  enum : unsigned char { nkComparison = 0, nkLogical = 1, nkArithmetic = 2, nkOperand = 3 };
  unsigned char Kind = nkOperand;
  // For operands: the type taken from the field compared with (see
  // OperandTypeOfField); 0 leaves the operand a field reference.
  unsigned char OperandType = 0;
  unsigned BCDSize = 0;
  String Text;
  int Depth = 0;  // levels of operators below and including this node
  std::unique_ptr<TNode> Left, Right;
};

// Nesting of brackets and products, and depth of the tree, beyond which a
// text is refused.
constexpr int MaxFilterDepth = 300;

// 1 string, 2 float, 3 timestamp, 4 date, 5 time, 6 boolean, 7 integer,
// 8 BCD, 9 small integer; 0 for every other field type.
unsigned char OperandTypeOfField(const TField* Field);

// Shows the warning for an operand on the left that is not a field of the
// table; MessageDlg unless replaced (tests capture it).
using TFilterWarning = std::function<void(const String&)>;
void SetFilterWarning(TFilterWarning Warning);

// Parses `Text` for `Table` and returns the dataset Filter text, or an empty
// string when the text does not parse. Conversion errors of constants
// (EConvertError) reach the caller.
String CompileFilter(const String& Text, TDataSet* Table);

// Parses `Text` into its tree (nullptr when it does not parse).
std::unique_ptr<TNode> ParseFilter(const String& Text, TDataSet* Table);

// Removes the filter `Handle` names from the dataset and clears it.
void DropFilter(TDataSet* DataSet, String& Handle);

// Compiles `Text` and installs it on `Table` (see the .cpp). False when the
// text does not compile or the dataset refuses it; the previous filter is
// then removed and `Handle` cleared.
bool ApplyFilterText(const String& Text, TDataSet* Table, String& Handle, bool Opening);
