/*
 * Imports registry text in two phases, so that a fault anywhere in the text is found before the
 * first change is made. The bytes are decoded to UTF-8, split into lines and parsed into two edit
 * lists, one for the user root and one for the machine root. Edits that would change a kept
 * machine key are then dropped, and each list that still has edits is applied to its root. Within
 * the parser a key line sets the current target, path and deletion state, and the value lines
 * after it rely on them.
 */
#include "shell/RegImport.h"

#include <algorithm>
#include <cstdint>

#include "rtl/Gbk.h"
#include "rtl/PlainFile.h"
#include "shell/Regional.h"
#include "shell/Registry.h"
#include "rtl/Utf8.h"

namespace {

void AppendUtf8(String& out, std::uint32_t cp) { out += Utf8Encode(static_cast<char32_t>(cp)); }

// UTF-16LE bytes to UTF-8; a lone surrogate becomes U+FFFD.
String Utf16ToUtf8(const BYTE* p, size_t n) {
  String out;
  // Works on whole two-byte units; an odd last byte is dropped.
  for (size_t i = 0; i + 1 < n; i += 2) {
    std::uint32_t u = p[i] | (p[i + 1] << 8);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      std::uint32_t lo = p[i + 2] | (p[i + 3] << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of two skips the low half, which would otherwise be read again as a lone
        // surrogate.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  return out;
}

// A parse error with its line counted from 1, as an editor shows it.
struct Fault {
  int Line;
  String What;
};

String Trim(const String& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == String::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Folds ASCII letters only; other bytes, such as those of Chinese text, must match exactly.
bool StartsWithNoCase(const String& s, const String& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// Returns -1 for a character that is no hex digit, so callers use one call both as test and as
// value.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text starting at s[pos] == '"'; on return pos is past the quote.
bool ReadQuoted(const String& s, size_t& pos, String& out) {
  out.clear();
  for (size_t i = pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[++i];
      continue;
    }
    out += c;
  }
  // Without a closing quote pos is left unchanged and out holds the text read so far.
  return false;
}

// The edits for each root in file order, which matters when a file deletes a key and then creates
// it again.
struct Parsed {
  std::vector<TRegEdit> User, Machine;
  bool TouchesInternational = false;
};

// Keeps a reference to the lines, so the vector must outlive the parser. Run is meant for one
// pass: the current key is carried in the fields and is not reset at its start.
class Parser {
 public:
  explicit Parser(const std::vector<String>& lines) : FLines(lines) {}

  // Fills result; returns false with FFault set on the first fault.
  bool Run(Parsed& result) {
    size_t i = 0;
    while (i < FLines.size() && Trim(FLines[i]).empty()) ++i;
    if (i == FLines.size()) return Fail(1, "the file is empty");
    String header = Trim(FLines[i]);
    if (header == "REGEDIT4") {
      FVersion5 = false;
    } else if (header == "Windows Registry Editor Version 5.00") {
      FVersion5 = true;
    } else {
      return Fail(static_cast<int>(i) + 1, "not a registry file (unknown header)");
    }
    // Begins on the line after the header. The number for messages is the index plus one, which
    // holds because SplitLines keeps empty lines.
    for (++i; i < FLines.size(); ++i) {
      int lineNo = static_cast<int>(i) + 1;
      String line = Trim(FLines[i]);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        if (!KeyLine(line, lineNo, result)) return false;
        continue;
      }
      if (line[0] == '"' || line[0] == '@') {
        // Hex data may continue on the following lines.
        while (!line.empty() && line.back() == '\\' && i + 1 < FLines.size() && IsHexValue(line)) {
          // Drops the backslash and appends the next line trimmed, so its indentation does not
          // matter. lineNo was taken before joining, so a fault in any continuation line is
          // reported at the line where the value starts.
          line.pop_back();
          line += Trim(FLines[++i]);
        }
        if (!ValueLine(line, lineNo, result)) return false;
        continue;
      }
      return Fail(lineNo, "unexpected text");
    }
    return true;
  }

  Fault FFault{0, ""};

 private:
  bool Fail(int line, const String& what) {
    FFault = {line, what};
    return false;
  }

  static bool IsHexValue(const String& line) {
    size_t eq = line.find("\"=hex");
    if (eq == String::npos) eq = line.find("@=hex");
    return eq != String::npos;
  }

  // Resolves the root, makes this key the current one for the following value lines and records
  // the edit for the key itself. A key line without values therefore still creates its key.
  bool KeyLine(const String& line, int lineNo, Parsed& result) {
    if (line.back() != ']') return Fail(lineNo, "a key line must end with ']'");
    String body = line.substr(1, line.size() - 2);
    bool remove = !body.empty() && body[0] == '-';
    if (remove) body.erase(0, 1);
    size_t slash = body.find('\\');
    String rootName = body.substr(0, slash);
    String path = slash == String::npos ? String() : body.substr(slash + 1);
    if (rootName == "HKEY_CURRENT_USER" || rootName == "HKCU") {
      FTarget = &result.User;
    } else if (rootName == "HKEY_LOCAL_MACHINE" || rootName == "HKLM") {
      FTarget = &result.Machine;
    } else if (rootName == "HKEY_CLASSES_ROOT" || rootName == "HKCR") {
      FTarget = &result.Machine;
      // Classes live below a machine key here: HKCR\.txt becomes SOFTWARE\Classes\.txt in the
      // machine list.
      path = path.empty() ? "SOFTWARE\\Classes" : "SOFTWARE\\Classes\\" + path;
    } else {
      return Fail(lineNo, "unknown root key \"" + rootName + "\"");
    }
    // Names as the store reads them: "[-HKEY_CURRENT_USER\\]" names the root.
    const size_t depth = RegKeyPathNames(path).size();
    if (remove && depth == 0) return Fail(lineNo, "a whole root cannot be deleted");
    if (depth > RegMaxKeyDepth)
      return Fail(lineNo, "键的层次太深（超过" + std::to_string(RegMaxKeyDepth) + "层），文件没有导入");
    // The backslash added to the path lets the key itself match the prefix, while a longer name
    // such as "InternationalX" does not.
    if (FTarget == &result.User && StartsWithNoCase(path + "\\", "Control Panel\\International\\"))
      result.TouchesInternational = true;
    // The same test with the roles swapped: deleting a parent, such as "Control Panel", takes the
    // international settings with it.
    if (FTarget == &result.User && remove && StartsWithNoCase("Control Panel\\International\\", path + "\\"))
      result.TouchesInternational = true;
    FPath = path;
    // Value lines below a deleted key are still parsed in full, so a fault in one of them stops
    // the import even though its edit is discarded.
    FDeleted = remove;
    TRegEdit e;
    e.Kind = remove ? TRegEdit::ekDeleteKey : TRegEdit::ekCreateKey;
    e.Path = path;
    FTarget->push_back(std::move(e));
    return true;
  }

  // The text of a string stored as hex bytes: UTF-16 in a version 5 file,
  // the 8-bit code page (GBK) in a REGEDIT4 file, whatever the file's text.
  std::vector<BYTE> TextBytes(const std::vector<BYTE>& raw) {
    String text;
    if (FVersion5) text = Utf16ToUtf8(raw.data(), raw.size());
    else text = GbkToUtf8(std::string(raw.begin(), raw.end()));  // the 8-bit code page
    return std::vector<BYTE>(text.begin(), text.end());
  }

  // Reads the name, the equals sign and then the data, whose first characters choose the kind of
  // edit. The default value, written as @, keeps an empty name.
  bool ValueLine(const String& line, int lineNo, Parsed&) {
    if (!FTarget) return Fail(lineNo, "a value before the first key");
    String name;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      return Fail(lineNo, "the value name has no closing quote");
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return Fail(lineNo, "'=' expected after the value name");
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    String data = line.substr(pos);

    TRegEdit e;
    e.Path = FPath;
    e.Name = name;
    if (data == "-") {
      e.Kind = TRegEdit::ekDeleteValue;
    } else if (!data.empty() && data[0] == '"') {
      size_t p = 0;
      String text;
      if (!ReadQuoted(data, p, text)) return Fail(lineNo, "the text has no closing quote");
      String rest = Trim(data.substr(p));
      if (!rest.empty() && rest[0] != ';') return Fail(lineNo, "unexpected text after the closing quote");
      e.Kind = TRegEdit::ekSetValue;
      e.Type = REG_SZ;
      e.Data.assign(text.begin(), text.end());
      // The terminating zero is part of the stored data.
      e.Data.push_back(0);
    } else if (StartsWithNoCase(data, "dword:")) {
      String digits = Trim(data.substr(6));
      // Eight digits fill exactly 32 bits, so the sum below cannot overflow.
      if (digits.empty() || digits.size() > 8) return Fail(lineNo, "a dword needs 1 to 8 hex digits");
      DWORD v = 0;
      for (char c : digits) {
        int h = Hex(c);
        if (h < 0) return Fail(lineNo, "a dword needs 1 to 8 hex digits");
        v = v * 16 + static_cast<DWORD>(h);
      }
      e.Kind = TRegEdit::ekSetValue;
      e.Type = REG_DWORD;
      e.Data.resize(4);
      // Stored with the low byte first: dword:00000102 becomes 02 01 00 00.
      for (int b = 0; b < 4; ++b) e.Data[b] = static_cast<BYTE>(v >> (8 * b));
    } else if (StartsWithNoCase(data, "hex")) {
      size_t p = 3;
      // Plain "hex:" means binary data; a number in parentheses, itself in hex, replaces this
      // type.
      DWORD type = REG_BINARY;
      if (p < data.size() && data[p] == '(') {
        size_t close = data.find(')', p);
        if (close == String::npos || close == p + 1) return Fail(lineNo, "a hex type needs a closing ')'");
        type = 0;
        for (size_t k = p + 1; k < close; ++k) {
          int h = Hex(data[k]);
          // close - p counts the opening bracket too, so 9 stands for eight digits, the most a
          // DWORD can hold.
          if (h < 0 || close - p > 9) return Fail(lineNo, "the hex type is not a number");
          type = type * 16 + static_cast<DWORD>(h);
        }
        p = close + 1;
      }
      if (p >= data.size() || data[p] != ':') return Fail(lineNo, "':' expected after hex");
      std::vector<BYTE> bytes;
      String list = data.substr(p + 1);
      size_t k = 0;
      while (k < list.size()) {
        while (k < list.size() && (list[k] == ' ' || list[k] == '\t')) ++k;
        if (k >= list.size()) break;
        if (list[k] == ';') break;  // a comment after the bytes
        int h1 = Hex(list[k]);
        if (h1 < 0) return Fail(lineNo, "a byte must be written in hex");
        int v = h1;
        ++k;
        // A byte may have one or two digits: "a" and "0a" both give 10. A third digit is left for
        // the separator check below, which refuses it.
        if (k < list.size() && Hex(list[k]) >= 0) v = v * 16 + Hex(list[k++]);
        bytes.push_back(static_cast<BYTE>(v));
        while (k < list.size() && (list[k] == ' ' || list[k] == '\t')) ++k;
        // A comma at the very end is accepted, since the loop then finds nothing more to read.
        if (k < list.size() && list[k] == ',') {
          ++k;
        } else if (k < list.size() && list[k] != ';') {
          return Fail(lineNo, "bytes must be separated by commas");
        }
      }
      e.Kind = TRegEdit::ekSetValue;
      e.Type = type;
      if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        // Stored as this system's text: UTF-8 with its zeros.
        std::vector<BYTE> utf8;
        // Width of one character's code unit in the file, which is also the width of its
        // terminating zero.
        size_t unit = FVersion5 ? 2 : 1;
        size_t start = 0;
        // Converts the text between zeros piece by piece, so that each wide zero becomes a single
        // zero byte. In a version 5 file 41 00 00 00 42 00 00 00 becomes 41 00 42 00. Stepping by
        // whole units keeps the zero high byte of 41 00 from being taken for an end.
        for (size_t b = 0; b + unit <= bytes.size(); b += unit) {
          bool zero = bytes[b] == 0 && (unit == 1 || bytes[b + 1] == 0);
          if (!zero) continue;
          auto part = TextBytes(std::vector<BYTE>(bytes.begin() + static_cast<long>(start),
                                                    bytes.begin() + static_cast<long>(b)));
          utf8.insert(utf8.end(), part.begin(), part.end());
          utf8.push_back(0);
          start = b + unit;
        }
        // Text after the last zero is kept, and no zero is added to it.
        if (start < bytes.size()) {
          auto part = TextBytes(std::vector<BYTE>(bytes.begin() + static_cast<long>(start), bytes.end()));
          utf8.insert(utf8.end(), part.begin(), part.end());
        }
        e.Data = std::move(utf8);
      } else {
        e.Data = std::move(bytes);
      }
    } else {
      return Fail(lineNo, "unknown kind of value");
    }
    // Values below a deleted key are not written (as the registry editor does).
    if (!FDeleted) FTarget->push_back(std::move(e));
    return true;
  }

  const std::vector<String>& FLines;
  bool FVersion5 = true;
  // Null until the first key line, then points into the Parsed given to Run.
  std::vector<TRegEdit>* FTarget = nullptr;
  String FPath;
  bool FDeleted = false;
};

// Takes CR, LF and CR LF each as one line break. Empty lines are kept so that line numbers stay
// right: "a\r\n\r\nb" gives "a", "" and "b". A break at the very end adds no further line.
std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  String cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// Key is Below itself or a key below it, both as the names the store reads
// from them (RegKeyPathNames): however a key is written (a doubled, leading
// or trailing separator, other case), it stands for the key the store
// would change.
bool KeyAtOrBelow(const std::vector<String>& Key, const std::vector<String>& Below) {
  // Compares whole names rather than characters, so Software\AB does not count as below
  // Software\A.
  return Key.size() >= Below.size() && std::equal(Below.begin(), Below.end(), Key.begin());
}

// Drops from Edits what would change one of the keys Kept.
void KeepKeys(std::vector<TRegEdit>& Edits, const std::vector<String>& Kept) {
  for (const String& keptPath : Kept) {
    const std::vector<String> kept = RegKeyPathNames(keptPath);
    // An empty path would stand at or above every key, and all edits would be dropped.
    if (kept.empty()) continue;
    std::erase_if(Edits, [&](const TRegEdit& e) {
      const std::vector<String> path = RegKeyPathNames(e.Path);
      // With A\B kept, edits at A\B or A\B\C go, and so does deleting A, which would remove A\B
      // with it. Creating A or setting a value in it stays.
      return KeyAtOrBelow(path, kept) || (e.Kind == TRegEdit::ekDeleteKey && KeyAtOrBelow(kept, path));
    });
  }
}

TRegImportResult Refused(const String& Message) {
  TRegImportResult result;
  result.Ok = false;
  result.Message = Message;
  return result;
}

TRegImportResult TooLarge(const String& FileName, std::uint64_t Size) {
  return Refused(FileName + "：注册文件太大（" + std::to_string(Size) + "字节），最多导入" +
                 std::to_string(RegImportMaxBytes) + "字节，文件没有导入");
}

}  // namespace

TRegImportResult ImportRegBytes(const std::string& bytes, const String& FileName,
                                const std::vector<String>& KeptMachineKeys) {
  TRegImportResult result;
  if (bytes.size() > RegImportMaxBytes) return TooLarge(FileName, bytes.size());
  String text;
  auto b = reinterpret_cast<const BYTE*>(bytes.data());
  // A byte order mark decides first. Without one, text that is valid UTF-8 is taken as such, and
  // GBK is the fallback for the rest; plain ASCII passes the UTF-8 check.
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    text = Utf16ToUtf8(b + 2, bytes.size() - 2);
  } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    text = bytes.substr(3);
  } else if (IsValidUtf8(bytes)) {
    text = bytes;
  } else {
    text = GbkToUtf8(bytes);
  }
  std::vector<String> lines = SplitLines(text);
  // The parser refers to lines, which therefore stays a named local until parsing is done.
  Parser parser(lines);
  Parsed parsed;
  if (!parser.Run(parsed)) {
    result.Ok = false;
    result.Line = parser.FFault.Line;
    result.Message = FileName + ": line " + std::to_string(result.Line) + ": " + parser.FFault.What;
    return result;
  }
  // Must come before the edits are applied. The user's list is not filtered, as the kept keys are
  // machine keys only.
  KeepKeys(parsed.Machine, KeptMachineKeys);
  for (auto [root, edits] : {std::pair{HKEY_CURRENT_USER, &parsed.User}, std::pair{HKEY_LOCAL_MACHINE, &parsed.Machine}}) {
    // Skips a root for which the file has no edits, or none left after the filter.
    if (edits->empty()) continue;
    LONG rc = RegApplyEdits(root, *edits);
    if (rc != ERROR_SUCCESS) {
      result.Ok = false;
      result.Message = rc == ERROR_FILE_TOO_LARGE
                           ? FileName + "：导入后设置文件将超过" + std::to_string(RegMaxHiveBytes) + "字节，文件没有导入"
                           : FileName + ": cannot write the registry (error " + std::to_string(rc) + ")";
      return result;
    }
  }
  // Done after both lists are written, so that the reload comes after the new values are in place.
  if (parsed.TouchesInternational) LoadRegionalSettings();
  return result;
}

TRegImportResult ImportRegFile(const String& FileName) {
  std::string bytes;
  std::uint64_t size = 0;
  // Reads with the same limit that ImportRegBytes checks; size serves the message when the file
  // exceeds it.
  switch (ReadPlainFile(FileName, bytes, RegImportMaxBytes, &size)) {
    case TPlainFileRead::Done: return ImportRegBytes(bytes, FileName);
    case TPlainFileRead::TooLarge: return TooLarge(FileName, size);
    case TPlainFileRead::NotAPlainFile: return Refused(FileName + "：不是普通文件，没有导入");
    // Leaves the switch for the general refusal below.
    case TPlainFileRead::CannotOpen: break;
  }
  return Refused(FileName + ": cannot open the file");
}
