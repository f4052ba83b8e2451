// The table's filter language: comparisons of fields with constants joined by
// AND and OR, with + - * / and brackets, e.g.
//   Name = "Cola" AND Price > 5
// The text is parsed into an expression tree whose right operands take the
// type of the field they are compared with, and the tree is written out as
// the dataset's own Filter text, which the dataset evaluates per record.
// The text comes from the user: malformed text, or text nested deeper than
// the dataset reads (MaxFilterNesting, in the text or in what it is written
// out as), fails the compilation instead of crashing. A chain of one kind of
// AND or OR is written flat, so its length costs no nesting.
#pragma once

#include <functional>
#include <memory>

#include "db/DB.h"
#include "db/FilterLimits.h"

// One node of the expression tree; a node owns both children.
class TNode {
 public:
  TNode() = default;
  // Frees a long chain down the left side in a loop, not by recursion.
  ~TNode();
  enum : unsigned char { nkComparison = 0, nkLogical = 1, nkArithmetic = 2, nkOperand = 3 };
  unsigned char Kind = nkOperand;
  // For operands: the type taken from the field compared with (see
  // OperandTypeOfField); 0 leaves the operand a field reference.
  unsigned char OperandType = 0;
  unsigned BCDSize = 0;
  String Text;
  // How deeply the dataset nests in reading this node as it is written out
  // (for an operator node: as a condition or a bracketed value).
  int Nesting = 0;
  std::unique_ptr<TNode> Left, Right;
};

// 1 string, 2 float, 3 timestamp, 4 date, 5 time, 6 boolean, 7 integer,
// 8 BCD, 9 small integer; 0 for every other field type.
unsigned char OperandTypeOfField(const TField* Field);

// Shows the warning for an operand on the left that is not a field of the
// table; MessageDlg unless replaced (tests capture it).
using TFilterWarning = std::function<void(const String&)>;
void SetFilterWarning(TFilterWarning Warning);

// Parses `Text` for `Table` and returns the dataset Filter text, or an empty
// string when the text does not parse; `Reason`, when given, then says what
// was expected and where. Conversion errors of constants (EConvertError)
// reach the caller.
String CompileFilter(const String& Text, TDataSet* Table, String* Reason = nullptr);

// Parses `Text` into its tree (nullptr when it does not parse).
std::unique_ptr<TNode> ParseFilter(const String& Text, TDataSet* Table, String* Reason = nullptr);

// Removes the filter `Handle` names from the dataset and clears it.
void DropFilter(TDataSet* DataSet, String& Handle);

// Compiles `Text` and installs it on `Table` (see the .cpp). False when the
// text does not compile, a constant cannot be read as its field's type, or
// the dataset refuses the result; the previous filter is then removed,
// `Handle` cleared and `Reason`, when given, says why. It raises nothing of
// its own.
bool ApplyFilterText(const String& Text, TDataSet* Table, String& Handle, bool Opening, String* Reason = nullptr);
