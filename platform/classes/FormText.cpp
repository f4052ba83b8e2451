/*
 * Turns form text into a tree of objects, properties and values by recursive descent with one
 * token of lookahead. The constructor reads the first token; after that the parse methods examine
 * tok, call Next to replace it, and leave it on the first token after what they parsed. Lexer and
 * parser share pos and line, which lets binary data be read straight from the characters. A syntax
 * error throws EParserError, so no partial tree comes back. Whether a class or property exists is
 * not checked here.
 */
#include "classes/FormText.h"
#include "rtl/Utf8.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Deep nesting only comes from a damaged file; refuse it before the stack does.
constexpr int kMaxDepth = 256;

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that IsHex accepted: 'b' gives 98 - 97 + 10 = 11.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

void AppendUtf8(String& out, uint32_t cp) { out += Utf8Encode(static_cast<char32_t>(cp)); }

// Ignores the case of ASCII letters, so End matches end. Both must finish together: ends against
// end stops at i = 3 with a letter left over, which gives false.
bool SameIdent(const String& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

enum TokenKind { tEOF, tSymbol, tString, tInteger, tFloat, tChar };

// Kind decides which value fields count; the others keep their defaults because Next starts from a
// fresh Token.
struct Token {
  TokenKind Kind = tEOF;
  int Line = 1;
  String Text;     // symbol text or string value
  int64_t Int = 0;
  double Float = 0;
  char Ch = 0;
  char Suffix = 0;  // of a float: 's' single, 'c' currency, 'd' date
};

class Parser {
 public:
  // Keeps a reference to the text, so the string must outlive the parser. The first token is read
  // here, so construction can already throw.
  explicit Parser(const String& text) : src(text) {
    // Editors may start the file with a UTF-8 byte order mark.
    if (src.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    Next();
  }

  TFormObject ParseRoot() {
    TFormObject root = ParseObject(0);
    // A second root object or stray text after the final end is an error.
    if (tok.Kind != tEOF) Error("end of file expected but " + Describe(tok) + " found");
    return root;
  }

 private:
  // A line of 0 stands for the line where the current token began; code that reads characters
  // beyond that token passes its own.
  [[noreturn]] void Error(const String& message, int line = 0) {
    throw EParserError("Line " + std::to_string(line ? line : tok.Line) + ": " + message);
  }

  static String Describe(const Token& t) {
    switch (t.Kind) {
      case tEOF: return "end of file";
      case tSymbol: return "'" + t.Text + "'";
      case tString: {
        String s = t.Text.size() > 40 ? t.Text.substr(0, 40) + "..." : t.Text;
        return "string '" + s + "'";
      }
      case tInteger: return "'" + std::to_string(t.Int) + "'";
      case tFloat: return "number";
      case tChar: return String("'") + t.Ch + "'";
    }
    return {};
  }

  // A comment is skipped up to its newline but not over it, so the next round counts that line.
  void SkipBlanks() {
    while (pos < src.size()) {
      char c = src[pos];
      if (c == '\n') {
        ++line;
        ++pos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        ++pos;
      } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '/') {
        while (pos < src.size() && src[pos] != '\n') ++pos;
      } else {
        break;
      }
    }
  }

  void Next() {
    SkipBlanks();
    tok = Token();
    // Set before the end check, so that end-of-file errors carry the line reached.
    tok.Line = line;
    if (pos >= src.size()) return;
    char c = src[pos];
    if (IsAlpha(c)) {
      size_t start = pos;
      while (pos < src.size() && (IsAlpha(src[pos]) || IsDigit(src[pos]))) ++pos;
      tok.Kind = tSymbol;
      tok.Text = src.substr(start, pos - start);
    } else if (c == '\'' || c == '#') {
      ReadString();
    } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && pos + 1 < src.size() &&
                                          (IsDigit(src[pos + 1]) || src[pos + 1] == '$'))) {
      // A sign belongs to a number only with a digit or $ right behind it. The + in 'a' + #66
      // therefore becomes a character token, which ParseValue uses to join strings.
      ReadNumber();
    } else if (static_cast<unsigned char>(c) >= 0x80 || c < 0x20) {
      // Bytes beyond ASCII are accepted within quotes and comments, which are consumed elsewhere;
      // they cannot start a token.
      Error("Invalid character in form text (byte " + std::to_string(static_cast<unsigned char>(c)) + ")");
    } else {
      tok.Kind = tChar;
      tok.Ch = c;
      ++pos;
    }
  }

  void ReadString() {
    tok.Kind = tString;
    String value;
    // Quoted pieces and # codes that touch form one token: 'A'#66'C' gives ABC. A blank ends the
    // token, which is what makes ('a' 'b') two list values.
    for (;;) {
      if (pos < src.size() && src[pos] == '\'') {
        ++pos;
        for (;;) {
          if (pos >= src.size() || src[pos] == '\n' || src[pos] == '\r') Error("Unterminated string");
          if (src[pos] == '\'') {
            // Two quotes in a row stand for one and do not close the piece: 'it''s' gives it's.
            if (pos + 1 < src.size() && src[pos + 1] == '\'') {
              value += '\'';
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          value += src[pos++];
        }
      } else if (pos < src.size() && src[pos] == '#') {
        ++pos;
        uint32_t code = 0;
        bool hex = pos < src.size() && src[pos] == '$';
        if (hex) ++pos;
        size_t start = pos;
        while (pos < src.size() && (hex ? IsHex(src[pos]) : IsDigit(src[pos]))) {
          code = code * (hex ? 16 : 10) + static_cast<uint32_t>(hex ? HexValue(src[pos]) : src[pos] - '0');
          // Checked after each digit, so code is at most 0x10FFFF before the next multiplication
          // and cannot wrap in 32 bits.
          if (code > 0x10FFFF) Error("Invalid character code in string");
          ++pos;
        }
        if (pos == start) Error("Invalid character code in string");
        AppendUtf8(value, code);
      } else {
        break;
      }
    }
    tok.Text = std::move(value);
  }

  void ReadNumber() {
    size_t start = pos;
    bool negative = false;
    if (src[pos] == '-' || src[pos] == '+') {
      negative = src[pos] == '-';
      ++pos;
    }
    if (pos < src.size() && src[pos] == '$') {
      ++pos;
      size_t digits = pos;
      uint64_t v = 0;
      while (pos < src.size() && IsHex(src[pos])) {
        // The top four bits must be free before another digit is shifted in: sixteen digits fit,
        // and a seventeenth is refused unless the leading digit is zero.
        if (v >> 60) Error("Integer too large: " + src.substr(start, pos - start + 1));
        v = v * 16 + static_cast<uint64_t>(HexValue(src[pos++]));
      }
      if (pos == digits) Error("Invalid number");
      tok.Kind = tInteger;
      // The 64 bits are taken as a signed value, so $FFFFFFFFFFFFFFFF reads as -1.
      tok.Int = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
      return;
    }
    while (pos < src.size() && IsDigit(src[pos])) ++pos;
    bool isFloat = false;
    if (pos < src.size() && src[pos] == '.' && pos + 1 < src.size() && IsDigit(src[pos + 1])) {
      isFloat = true;
      ++pos;
      while (pos < src.size() && IsDigit(src[pos])) ++pos;
    }
    if (pos < src.size() && (src[pos] == 'e' || src[pos] == 'E')) {
      size_t save = pos;
      ++pos;
      if (pos < src.size() && (src[pos] == '+' || src[pos] == '-')) ++pos;
      if (pos < src.size() && IsDigit(src[pos])) {
        isFloat = true;
        while (pos < src.size() && IsDigit(src[pos])) ++pos;
      } else {
        // An e without exponent digits is not part of the number: 10end goes back to the e and
        // gives 10, then the symbol end.
        pos = save;
      }
    }
    String text = src.substr(start, pos - start);
    // A type letter is looked for after a float only: 1.5c is a currency value, while 5c is the
    // integer 5 followed by the symbol c.
    if (isFloat) {
      tok.Kind = tFloat;
      tok.Float = std::strtod(text.c_str(), nullptr);
      // The platform marks single, currency and date values with a letter.
      if (pos < src.size() && (src[pos] == 's' || src[pos] == 'S' || src[pos] == 'c' || src[pos] == 'C' ||
                               src[pos] == 'd' || src[pos] == 'D'))
        tok.Suffix = static_cast<char>(src[pos++] | 0x20);
    } else {
      // strtoll sets errno on overflow but does not clear it on success, so an older error would
      // be mistaken for one here.
      errno = 0;
      long long v = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == ERANGE) Error("Integer too large: " + text);
      tok.Kind = tInteger;
      tok.Int = v;
    }
  }

  bool IsChar(char c) const { return tok.Kind == tChar && tok.Ch == c; }
  bool IsSymbol(const char* s) const { return tok.Kind == tSymbol && SameIdent(tok.Text, s); }

  void ExpectChar(char c) {
    if (!IsChar(c)) Error(String("'") + c + "' expected but " + Describe(tok) + " found");
    Next();
  }

  String ExpectSymbol(const char* what) {
    if (tok.Kind != tSymbol) Error(String(what) + " expected but " + Describe(tok) + " found");
    String s = tok.Text;
    Next();
    return s;
  }

  // name(.name)*
  String DottedName(const char* what) {
    // The point is a token of its own, so blanks around it are dropped: Font . Style becomes
    // Font.Style.
    String name = ExpectSymbol(what);
    while (IsChar('.')) {
      Next();
      name += '.';
      name += ExpectSymbol(what);
    }
    return name;
  }

  // Objects and values share this count, a property's value lying one deeper than its object.
  // Depth 256 passes and 257 throws.
  void CheckDepth(int depth) {
    if (depth > kMaxDepth) Error("Form text nested too deeply");
  }

  TFormObject ParseObject(int depth) {
    CheckDepth(depth);
    TFormObject obj;
    obj.Line = tok.Line;
    if (IsSymbol("inherited"))
      obj.Inherited = true;
    else if (IsSymbol("inline"))
      obj.Inline = true;
    else if (!IsSymbol("object"))
      Error("'object' expected but " + Describe(tok) + " found");
    Next();
    // Whether this is the name or the class shows only at the next token: a colon makes it the
    // name, and without one it is the class of an unnamed object.
    String first = ExpectSymbol("Identifier");
    if (IsChar(':')) {
      Next();
      obj.Name = first;
      obj.ClassName = ExpectSymbol("Class name");
    } else {
      obj.ClassName = first;
    }
    if (IsChar('[')) {
      Next();
      if (tok.Kind != tInteger) Error("Integer expected but " + Describe(tok) + " found");
      obj.Position = static_cast<int>(tok.Int);
      Next();
      ExpectChar(']');
    }
    // Properties must come before children: the first nested object ends this loop, and a property
    // after it is refused by the next.
    while (!IsSymbol("end") && !IsSymbol("object") && !IsSymbol("inherited") && !IsSymbol("inline")) {
      if (tok.Kind == tEOF) Error("'end' expected but end of file found");
      obj.Props.push_back(ParseProperty(depth));
    }
    while (!IsSymbol("end")) {
      if (tok.Kind == tEOF) Error("'end' expected but end of file found");
      if (!IsSymbol("object") && !IsSymbol("inherited") && !IsSymbol("inline"))
        Error("'end' expected but " + Describe(tok) + " found");
      obj.Children.push_back(ParseObject(depth + 1));
    }
    Next();
    return obj;
  }

  TFormProperty ParseProperty(int depth) {
    TFormProperty prop;
    prop.Line = tok.Line;
    if (tok.Kind != tSymbol) Error("Property name expected but " + Describe(tok) + " found");
    prop.Name = DottedName("Property name");
    ExpectChar('=');
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  TFormValue ParseValue(int depth) {
    CheckDepth(depth);
    TFormValue v;
    v.Line = tok.Line;
    switch (tok.Kind) {
      case tInteger:
        v.Type = vaInt64;
        v.Int = tok.Int;
        Next();
        return v;
      case tFloat:
        v.Type = tok.Suffix == 's' ? vaSingle : tok.Suffix == 'c' ? vaCurrency : tok.Suffix == 'd' ? vaDate : vaExtended;
        v.Float = tok.Float;
        Next();
        return v;
      case tString:
        v.Type = vaString;
        v.Str = tok.Text;
        Next();
        // Joins pieces across lines, since the newline between them is skipped as a blank.
        while (IsChar('+')) {
          Next();
          if (tok.Kind != tString) Error("String expected but " + Describe(tok) + " found");
          v.Str += tok.Text;
          Next();
        }
        return v;
      case tSymbol:
        v.Type = vaIdent;
        v.Str = DottedName("Identifier");
        return v;
      case tEOF:
        // Error does not return, so this case does not run on into the next.
        Error("Value expected but end of file found");
      case tChar:
        break;
    }
    switch (tok.Ch) {
      case '[':
        v.Type = vaSet;
        Next();
        if (!IsChar(']')) {
          for (;;) {
            v.Elements.push_back(ExpectSymbol("Set element"));
            // A comma must be followed by another name, so [a,] is refused.
            if (IsChar(']')) break;
            ExpectChar(',');
          }
        }
        Next();
        return v;
      case '(':
        v.Type = vaList;
        Next();
        while (!IsChar(')')) {
          if (tok.Kind == tEOF) Error("')' expected but end of file found");
          // List values follow one another without commas and may themselves be lists.
          v.Items.push_back(ParseValue(depth + 1));
        }
        Next();
        return v;
      case '<':
        v.Type = vaCollection;
        Next();
        while (!IsChar('>')) {
          if (!IsSymbol("item")) Error("'item' expected but " + Describe(tok) + " found");
          TFormItem item;
          item.Line = tok.Line;
          Next();
          if (IsChar('[')) {  // an old order index: accepted and ignored
            Next();
            if (tok.Kind != tInteger) Error("Integer expected but " + Describe(tok) + " found");
            Next();
            ExpectChar(']');
          }
          while (!IsSymbol("end")) {
            if (tok.Kind == tEOF) Error("'end' expected but end of file found");
            item.Props.push_back(ParseProperty(depth + 1));
          }
          Next();
          v.CollectionItems.push_back(std::move(item));
        }
        Next();
        return v;
      case '{':
        v.Type = vaBinary;
        // Next must not be called first: pos already stands behind the brace, and reading a token
        // would swallow the first digits.
        ParseBinary(v);
        return v;
      default:
        Error("Invalid property value " + Describe(tok));
    }
  }

  // Hex digits up to '}', read straight from the text (digit runs would
  // otherwise be taken as numbers).
  void ParseBinary(TFormValue& v) {
    // The first half of a byte, or -1 when none is waiting. For 0A the 0 waits, then A completes 0
    // * 16 + 10 = 10.
    int nibble = -1;
    for (;;) {
      if (pos >= src.size()) Error("'}' expected but end of file found");
      char c = src[pos++];
      if (c == '}') break;
      // SkipBlanks is bypassed here, so newlines must be counted to keep later line numbers right.
      if (c == '\n') {
        ++line;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') continue;
      if (!IsHex(c)) Error(String("Invalid binary value: '") + c + "'", line);
      if (nibble < 0) {
        nibble = HexValue(c);
      } else {
        v.Str += static_cast<char>(nibble * 16 + HexValue(c));
        nibble = -1;
      }
    }
    // tok is still the opening brace, so the line reached is passed explicitly.
    if (nibble >= 0) Error("Invalid binary value: odd number of digits", line);
    Next();
  }

  const String& src;
  size_t pos = 0;
  int line = 1;
  Token tok;
};

}  // namespace

bool TFormValue::IsIdent(const char* ident) const { return Type == vaIdent && SameIdent(Str, ident); }

String TFormValue::Describe() const {
  auto shorten = [](const String& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; };
  switch (Type) {
    case vaInt64: return std::to_string(Int);
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate: return std::to_string(Float);
    case vaString: return "'" + shorten(Str) + "'";
    case vaIdent: return shorten(Str);
    case vaSet: {
      String s = "[";
      for (size_t i = 0; i < Elements.size(); ++i) s += (i ? ", " : "") + Elements[i];
      // Shortened before the bracket is added, so a long set still ends in one.
      return shorten(s) + "]";
    }
    case vaList: return "(...)";
    case vaCollection: return "<...>";
    case vaBinary: return "{...}";
    default: return "?";
  }
}

TFormObject ParseFormText(const String& text) {
  Parser parser(text);
  return parser.ParseRoot();
}
