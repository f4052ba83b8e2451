// Simple-text filter expressions of the data grid's filter row: at most two
// conditions (an operator and an operand each) joined by AND or OR, read from
// what a user types in a column's filter cell ("abc", ">5 and <10",
// "in (1, 2)", "=Null") and written back as text.
#pragma once

#include <cstdint>

#include "db/Variants.h"

// Operator codes; FilterOperatorTexts and FilterOperatorSqlTexts give their
// texts by code.
enum : std::uint8_t {
  foNon = 0,
  foEqual = 1,
  foNotEqual = 2,
  foGreaterThan = 3,
  foLessThan = 4,
  foGreaterOrEqual = 5,
  foLessOrEqual = 6,
  foLike = 7,
  foNotLike = 8,
  foIn = 9,
  foNotIn = 10,
  foNull = 11,
  foNotNull = 12,
  foAND = 13,
  foOR = 14,
  foValue = 15,
};

// Kinds of operand values: texts, numbers (read as doubles), dates and times.
enum : std::uint8_t { fvkNone = 0, fvkText = 1, fvkNumber = 2, fvkDateTime = 3, fvkBoolean = 4 };

struct TSTFilterExpressionEh {
  std::uint8_t ValueKind = fvkNone;
  std::uint8_t FirstOperator = foNon;
  Variant FirstOperand = Null();
  std::uint8_t Junction = foNon;
  std::uint8_t SecondOperator = foNon;
  Variant SecondOperand = Null();
};

extern const char* const FilterOperatorTexts[16];
extern const char* const FilterOperatorSqlTexts[16];
// The comment that marks the filter part inside an SQL text.
extern const char* const SqlFilterMarker;

// Both operators and the junction none, both operands Null; the value kind
// stays.
void ClearFilterExpression(TSTFilterExpressionEh& Expression);

// Reads Text into Expression (whose ValueKind the caller sets). Raises
// Exception with the error and the whole text on bad syntax, and the
// platform's conversion error on a value that is not a number or date of
// the value kind; Expression then holds what was read up to the error.
void ParseFilterExpression(const String& Text, TSTFilterExpressionEh& Expression);

// --- the default text search of a grid's dataset

class TCustomDBGridEh;

// Walks the grid's dataset from the current record for Text. Options: bit 0
// ignore case, bit 1 every visible column (from the current one to the
// right, then the next record from its first column), bit 2 the texts the
// cells show rather than the fields' own. Direction: 0 up, 1 down, 2 from
// the first record down. Matching: 0 any part, 1 the whole text, 2 its
// beginning. The field name and the tree range serve datasets with searches
// of their own and are not used here. Stops on the first match (true; with
// bit 1 on its column too); without one the grid's row and column stay.
bool LocateTextInDataSet(TCustomDBGridEh* Grid, const String& FieldName, const String& Text, int Options,
                         int Direction, int Matching, int TreeFindRange);
