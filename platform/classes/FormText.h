// The text form format as a tree: what a form file says, before it is
// applied to components. The parser checks the syntax and remembers the line
// of every object, property and value so that the reader can name it in its
// errors.
//
//   object frmMain: TfrmMain            (or `inherited` / `inline`)
//     Caption = 'Main ' + #20013#25991   strings: quoted pieces, #codes, +
//     Font.Style = [fsBold]               dotted paths, sets
//     Lines.Strings = ('a' 'b')           lists
//     Columns = <item Width = 10 end>     collections
//     Data = {0A0B}                       binary data
//     DataSource = DinDB.dsMenu           identifiers and references
//     object btnOK: TButton ... end       children
//   end
#pragma once

#include <cstdint>
#include <vector>

#include "classes/TypInfo.h"

enum TValueType {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
  vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
  vaInt64, vaUTF8String
};

struct TFormProperty;

// One collection item: `item ... end`.
struct TFormItem {
  int Line = 0;
  std::vector<TFormProperty> Props;
};

struct TFormValue {
  // vaInt64 (all integers), vaExtended (vaSingle, vaCurrency, vaDate when
  // marked with a letter: 1.5s, 1.5c, 1.5d), vaString, vaIdent (also True,
  // False, nil and Null: see IsIdent), vaSet, vaList, vaCollection, vaBinary.
  TValueType Type = vaNull;
  int Line = 0;
  int64_t Int = 0;
  double Float = 0;
  String Str;                    // string, identifier or the bytes of binary data
  std::vector<String> Elements;  // set elements
  std::vector<TFormValue> Items; // list values
  std::vector<TFormItem> CollectionItems;

  bool IsIdent(const char* ident) const;
  // Any floating-point number, marked or not.
  bool IsFloat() const { return Type == vaExtended || Type == vaSingle || Type == vaCurrency || Type == vaDate; }
  // The value as the form file writes it, shortened for messages.
  String Describe() const;
};

struct TFormProperty {
  int Line = 0;
  String Name;  // may be a dotted path: Font.Style
  TFormValue Value;
};

struct TFormObject {
  int Line = 0;
  bool Inherited = false;
  bool Inline = false;
  int Position = -1;  // `[n]` after the class name
  String Name;
  String ClassName;
  std::vector<TFormProperty> Props;
  std::vector<TFormObject> Children;
};

// Parses a whole form text; raises EParserError "Line %d: ..." naming the
// offending text.
TFormObject ParseFormText(const String& text);
