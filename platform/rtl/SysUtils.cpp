/*
 * Carries out the library's text, number, formatting and file routines on strings held as UTF-8.
 * Text routines take character indexes from 1 and turn them into byte offsets before they touch
 * the string. Numbers on their way out mostly become a TDecimal whose digits shared helpers lay
 * out; amounts in whole hundredths take a shorter way to the same text. The global FormatSettings
 * supplies separators and currency patterns, so reading and writing numbers both change with it.
 * Failed conversions and bad formats throw EConvertError, while the file routines report failure
 * through their return value.
 */
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "CharClass.h"
#include "Decimal.h"
#include "Gbk.h"
#include "PlainFile.h"
#include "Utf8.h"

QUILLA_IMPLEMENT_CLASS(Exception)
QUILLA_IMPLEMENT_CLASS(EAbort)
QUILLA_IMPLEMENT_CLASS(EConvertError)
QUILLA_IMPLEMENT_CLASS(EInvalidOperation)
QUILLA_IMPLEMENT_CLASS(EInvalidPointer)
QUILLA_IMPLEMENT_CLASS(EStreamError)
QUILLA_IMPLEMENT_CLASS(EFOpenError)
QUILLA_IMPLEMENT_CLASS(EFCreateError)
QUILLA_IMPLEMENT_CLASS(EReadError)
QUILLA_IMPLEMENT_CLASS(EWriteError)
QUILLA_IMPLEMENT_CLASS(EListError)
QUILLA_IMPLEMENT_CLASS(EStringListError)
QUILLA_IMPLEMENT_CLASS(EDatabaseError)
QUILLA_IMPLEMENT_CLASS(EInOutError)
QUILLA_IMPLEMENT_CLASS(EMathError)
QUILLA_IMPLEMENT_CLASS(EZeroDivide)
QUILLA_IMPLEMENT_CLASS(EOverflow)
QUILLA_IMPLEMENT_CLASS(EOSError)

TFormatSettings FormatSettings;

// Control never comes back to the caller: the EAbort unwinds until something catches it.
void Abort() { throw EAbort("Operation aborted"); }

// Compares byte by byte, so letters beyond single bytes are not folded here; AnsiSameText does
// that. The casts matter because tolower is defined only for unsigned char values and EOF, and a
// plain char may be negative.
bool SameText(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Strings


namespace {

// Byte offset of the 1-based character index (clipped to the text).
std::size_t CharToByte(const String& s, int index) {
  // An index of 1 or less means the start. In "中a" index 2 gives byte 3, since the first character
  // takes three bytes.
  return index <= 1 ? 0 : Utf8Offset(s, static_cast<std::size_t>(index - 1));
}

// 1-based character index of a byte offset.
int ByteToChar(const String& s, std::size_t offset) {
  // Counts the characters before the offset and adds one, so the offset must lie at a character
  // start. In "中a" offset 3 gives 2, the reverse of CharToByte.
  return static_cast<int>(Utf8Count(std::string_view(s).substr(0, offset))) + 1;
}

// Bytes from 0x80 up pass through unchanged, so the parts of a multi-byte character are never
// altered and the text keeps its length in bytes.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Counts the space and every control character below it as blank. Without the cast a platform with
// signed char would see the bytes of Chinese text as negative, and trimming would eat them.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Counts characters, not bytes, which means walking the whole text; keep it out of loop conditions
// on long strings.
int Length(const String& s) { return static_cast<int>(Utf8Count(s)); }

int Pos(const String& sub, const String& s) { return PosEx(sub, s, 1); }

int AnsiPos(const String& sub, const String& s) { return PosEx(sub, s, 1); }

// Gives the character index of the first match at or after offset, or 0 when there is none. The
// search runs on bytes and both ends are converted: for "b" in "中b" the match is at byte 3 and the
// result is 2.
int PosEx(const String& sub, const String& s, int offset) {
  // An empty pattern counts as not found; AnsiContainsStr has its own test for that case.
  if (sub.empty() || offset < 1) return 0;
  const std::size_t start = CharToByte(s, offset);
  if (start >= s.size()) return 0;
  // Match only at character starts so that a byte sequence inside another
  // character is never reported.
  for (std::size_t pos = s.find(sub, start); pos != String::npos; pos = s.find(sub, pos + 1)) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if ((b & 0xC0) != 0x80) return ByteToChar(s, pos);
  }
  return 0;
}

// Takes count characters from index on, clipped to the end: Copy("中文字", 2, 5) gives "文字". An index
// below 1 is moved to 1 without shortening count, and a start past the end gives an empty string.
String Copy(const String& s, int index, int count) {
  if (count <= 0) return {};
  if (index < 1) index = 1;
  const std::size_t from = CharToByte(s, index);
  if (from >= s.size()) return {};
  // The second offset is measured from the first one, so the count is applied to the remaining
  // text and a large count cannot overflow an index sum.
  const std::size_t to = from + Utf8Offset(std::string_view(s).substr(from), static_cast<std::size_t>(count));
  return s.substr(from, to - from);
}

void Delete(String& s, int index, int count) {
  // Unlike Copy, an index below 1 is not moved to 1; the string stays as it is.
  if (index < 1 || count <= 0) return;
  const std::size_t from = CharToByte(s, index);
  if (from >= s.size()) return;
  const std::size_t to = from + Utf8Offset(std::string_view(s).substr(from), static_cast<std::size_t>(count));
  s.erase(from, to - from);
}

void Insert(const String& source, String& s, int index) {
  if (index < 1) index = 1;
  // An index past the last character is clipped to the end of the text, so the source is then
  // appended.
  s.insert(CharToByte(s, index), source);
}

String LeftStr(const String& s, int count) { return Copy(s, 1, count); }

String RightStr(const String& s, int count) {
  const int len = Length(s);
  // Tested before the index is worked out, since a count larger than the text would give a start
  // below 1. With 5 characters and count 2 the start is 5 - 2 + 1 = 4.
  if (count >= len) return s;
  if (count <= 0) return {};
  return Copy(s, len - count + 1, count);
}

String StringOfChar(char c, int count) { return count > 0 ? String(static_cast<std::size_t>(count), c) : String(); }

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

String TrimLeft(const String& s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// Changes only a to z, so the result has as many bytes as the input. StringReplace depends on this
// when it uses positions found in the upper-case copy on the original text.
String UpperCase(const String& s) {
  String r = s;
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  for (char& c : r) c = AsciiLower(c);
  return r;
}

// The same ASCII-only change as UpperCase. Folding the letters of other scripts is left to the
// comparing and searching routines, which go through FoldedUpperChar and FoldChar.
String AnsiUpperCase(const String& s) { return UpperCase(s); }
String AnsiLowerCase(const String& s) { return LowerCase(s); }

// Orders by bytes, taken as unsigned, and narrows the result to -1, 0 or 1, as compare() promises
// only a sign.
int CompareStr(const String& a, const String& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Folds towards upper case, which decides where the signs between the two alphabets go: '_' sorts
// after every letter here, while folding to lower case would put it before them. When one text
// begins the other, the shorter comes first.
int CompareText(const String& a, const String& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

// Chooses between the plain byte routines and the slower ones that decode each character.
bool HasNonAscii(const String& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

namespace {

// The GBK code of a character (an ASCII character's own, a two-byte code as
// lead byte * 256 + trail byte); -1 for a character GBK has no code for.
int GbkCodeOf(char32_t Ch) {
  if (Ch < 0x80) return static_cast<int>(Ch);
  // The table below has one entry for each 16-bit code point, so anything higher would index past
  // its end.
  if (Ch > 0xFFFF) return -1;
  // Every two-byte code's character, read once.
  static const std::vector<uint16_t> codes = [] {
    // Indexed by code point; 0 marks a character without a two-byte code, which is free for that
    // use because every real code starts at 0x8140.
    std::vector<uint16_t> table(0x10000, 0);
    std::string pair(2, '\0');
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        // 0x7F is not a trail byte in GBK.
        if (trail == 0x7F) continue;
        pair[0] = static_cast<char>(lead);
        pair[1] = static_cast<char>(trail);
        const String text = GbkToUtf8(pair);
        long cp = 0;
        // Keeps a pair only if it converts to exactly one character that is neither ASCII nor too
        // large for the table. Pairs without an assigned character drop out here.
        if (text.empty() || Utf8Decode(text, 0, cp) != text.size() || cp < 0x80 || cp > 0xFFFF) continue;
        // The first code wins if two pairs give the same character, so the sort place does not
        // depend on later duplicates. The lead byte 0xB0 with trail 0xA1 is stored as 0xB0A1.
        if (table[static_cast<size_t>(cp)] == 0) table[static_cast<size_t>(cp)] = static_cast<uint16_t>(lead << 8 | trail);
      }
    return table;
  }();
  const uint16_t code = codes[Ch];
  return code ? code : -1;
}

// Where a character sorts: by its GBK code (so Chinese by its readings,
// ASCII first), a character GBK has no code for after all of them by its
// code point; a byte that is no UTF-8 sorts after everything. Different
// characters never sort alike.
long SortKey(char32_t Ch) {
  // Codes end below 0x10000, so adding 0x10000 to the code point of the others keeps the two
  // groups apart.
  const int code = GbkCodeOf(static_cast<char32_t>(Ch));
  return code >= 0 ? code : 0x10000L + static_cast<long>(Ch);
}

// The sort key of the character at At (its length in Length).
long SortKeyAt(const String& Text, size_t At, bool FoldCase, size_t& Length) {
  // Length returns the number of bytes read, and the caller steps on by it.
  long cp = 0;
  Length = Utf8Decode(Text, At, cp);
  // The highest key SortKey can give is 0x10000 + 0x10FFFF = 0x11FFFF, so keys from 0x120000 put
  // broken bytes last, in order of their own value.
  if (cp < 0) return 0x120000L + static_cast<unsigned char>(Text[At]);
  const auto ch = static_cast<char32_t>(cp);
  return SortKey(FoldCase ? FoldedUpperChar(ch) : ch);
}

// Compares the texts character by character; with FoldCase the letters of
// every script by their one folded form.
int CompareCharacters(const String& a, const String& b, bool FoldCase) {
  // Each text has its own position, because characters that compare equal after folding may differ
  // in their number of bytes.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    size_t n = 0, m = 0;
    const long kx = SortKeyAt(a, i, FoldCase, n), ky = SortKeyAt(b, j, FoldCase, m);
    if (kx != ky) return kx < ky ? -1 : 1;
    i += n;
    j += m;
  }
  // At least one text is used up here. If both are, they are equal; otherwise the one with
  // characters left sorts after the other.
  const bool aLeft = i < a.size(), bLeft = j < b.size();
  return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

// The text with every letter in its folded form.
String FoldedText(const String& s) {
  // A shortcut for pure ASCII. In a search one text may take it while the other does not, so
  // FoldChar has to map A to Z just as LowerCase does, or matches between the two would be missed.
  if (!HasNonAscii(s)) return LowerCase(s);
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    long cp = 0;
    const size_t n = Utf8Decode(s, i, cp);
    // A byte that does not decode is kept as it is, so broken text can still match itself.
    if (cp < 0) r += s[i];
    else r += Utf8Encode(FoldChar(static_cast<char32_t>(cp)));
    i += n;
  }
  return r;
}

}  // namespace

// Two ASCII texts need no table, because an ASCII character's sort key is its own code and byte
// order gives the same answer. One character beyond ASCII in either text sends both through the
// GBK order.
int AnsiCompareStr(const String& a, const String& b) {
  if (!HasNonAscii(a) && !HasNonAscii(b)) return CompareStr(a, b);
  return CompareCharacters(a, b, false);
}

int AnsiCompareText(const String& a, const String& b) {
  if (!HasNonAscii(a) && !HasNonAscii(b)) return CompareText(a, b);
  return CompareCharacters(a, b, true);
}
bool SameStr(const String& a, const String& b) { return a == b; }
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }
// Plain equality is enough, as the ordering never ranks different characters alike, and it avoids
// the decoding.
bool AnsiSameStr(const String& a, const String& b) { return a == b; }

// Both texts are folded before lengths are used, since folding may change the number of bytes. A
// sub longer than the text compares unequal because compare() clips to what is there; an empty sub
// matches.
bool AnsiStartsText(const String& sub, const String& s) {
  const String folded = FoldedText(s), foldedSub = FoldedText(sub);
  return folded.compare(0, foldedSub.size(), foldedSub) == 0;
}
bool AnsiStartsStr(const String& sub, const String& s) { return s.compare(0, sub.size(), sub) == 0; }
bool AnsiEndsText(const String& sub, const String& s) {
  const String folded = FoldedText(s), foldedSub = FoldedText(sub);
  // The size test must come first: the subtraction is unsigned and would wrap round to a huge
  // position.
  return folded.size() >= foldedSub.size() && folded.compare(folded.size() - foldedSub.size(), String::npos, foldedSub) == 0;
}
bool AnsiEndsStr(const String& sub, const String& s) {
  return s.size() >= sub.size() && s.compare(s.size() - sub.size(), sub.size(), sub) == 0;
}
// Takes the text first and the part second, the other way round from the Starts and Ends
// functions.
bool AnsiContainsText(const String& s, const String& sub) { return FoldedText(s).find(FoldedText(sub)) != String::npos; }
// The empty part is tested apart because Pos reports 0 for it, whereas an empty part counts as
// contained here, as in AnsiContainsText.
bool AnsiContainsStr(const String& s, const String& sub) { return sub.empty() || Pos(sub, s) > 0; }

// Finds matches in an upper-case copy when case is ignored, but copies the pieces between them
// from the original. Only ASCII letters are matched without regard to case. Replaced text is not
// searched again: "a" to "aa" in "aba" gives "aabaa".
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
  // An empty pattern would be found at the same place for ever, as from would not move on.
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  const String hay = ignoreCase ? UpperCase(s) : s;
  const String needle = ignoreCase ? UpperCase(oldPattern) : oldPattern;
  String r;
  std::size_t from = 0;
  for (;;) {
    std::size_t pos = hay.find(needle, from);
    // Never match in the middle of a character.
    while (pos != String::npos && (static_cast<unsigned char>(hay[pos]) & 0xC0) == 0x80) pos = hay.find(needle, pos + 1);
    if (pos == String::npos) break;
    r.append(s, from, pos - from);
    r += newPattern;
    from = pos + needle.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  // Adds what follows the last match, or the whole text if there was none.
  r.append(s, from, String::npos);
  return r;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, '\''); }

// Doubles each quote inside the text, so "it's" quoted with ' becomes 'it''s'. AnsiDequotedStr
// undoes this.
String AnsiQuotedStr(const String& s, char quote) {
  String r(1, quote);
  for (char c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

// Gives the text between the quotes with doubled quotes made single. Text without an opening
// quote, or without a closing one, comes back unchanged, so callers cannot tell from the result
// alone whether it was quoted.
String AnsiDequotedStr(const String& s, char quote) {
  if (s.empty() || s[0] != quote) return s;
  String r;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      // Two quotes in a row stand for one in the text; both are skipped so that the second is not
      // taken for the closing one.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
        continue;
      }
      return r;  // closing quote: the rest is dropped
    }
    r += s[i++];
  }
  return s;  // no closing quote: not a quoted string
}

// ---------------------------------------------------------------------------
// Integers

String IntToStr(std::int64_t v) { return std::to_string(v); }

// Digits is a least width, not a limit: 255 with 4 digits gives "00FF". A negative value shows its
// full 64-bit pattern, so -1 gives sixteen F whatever the width.
String IntToHex(std::int64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  String r = buf;
  if (static_cast<int>(r.size()) < digits) r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
  return r;
}

namespace {

// Reads an integer as the platform does: leading blanks, a sign, decimal
// digits or hexadecimal after '$', "0x" or "0X"; nothing may follow.
bool ParseInt64(const String& s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or a hexadecimal prefix alone is not a number.
  if (i >= s.size()) return false;
  unsigned long long mag = 0;
  const char* first = s.data() + i;
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, mag, base);
  // Fails on a number too large for 64 bits and on anything left over, trailing blanks included. A
  // second sign fails too, because reading into an unsigned type accepts none.
  if (ec != std::errc() || ptr != last) return false;
  if (base == 16) {
    // Hexadecimal spells the bit pattern: $FFFFFFFF is -1 for a 32-bit value.
    if (hi == INT32_MAX && mag <= 0xFFFFFFFFull) {
      std::int64_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(mag));
      out = neg ? -v : v;
      return true;
    }
    std::int64_t v = static_cast<std::int64_t>(mag);
    out = neg ? -v : v;
    return true;
  }
  if (neg) {
    // The limit is built from lo + 1 because negating the smallest 64-bit value would overflow.
    // For 32 bits it is 2147483647 + 1, so "-2147483648" is accepted and "-2147483649" is not.
    if (mag > static_cast<unsigned long long>(-(lo + 1)) + 1) return false;
    out = static_cast<std::int64_t>(0 - mag);
  } else {
    if (mag > static_cast<unsigned long long>(hi)) return false;
    out = static_cast<std::int64_t>(mag);
  }
  return true;
}

// Never returns, which lets the callers leave out a return value after it. The message quotes the
// text as the caller received it, blanks included.
[[noreturn]] void ConvertError(const String& text, const char* what) {
  throw EConvertError("'" + text + "' is not a valid " + what);
}

}  // namespace

// Leaves v alone on failure, so callers must look at the result before they read it.
bool TryStrToInt(const String& s, int& v) {
  std::int64_t r;
  if (!ParseInt64(s, INT32_MIN, INT32_MAX, r)) return false;
  v = static_cast<int>(r);
  return true;
}

int StrToInt(const String& s) {
  int v;
  if (!TryStrToInt(s, v)) ConvertError(s, "integer value");
  return v;
}

int StrToIntDef(const String& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const String& s, std::int64_t& v) { return ParseInt64(s, INT64_MIN, INT64_MAX, v); }

std::int64_t StrToInt64(const String& s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) ConvertError(s, "integer value");
  return v;
}

std::int64_t StrToInt64Def(const String& s, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Floating point

bool TryStrToFloat(const String& s, double& v) {
  // Blanks are allowed on both sides here, unlike in the integer routines, which skip only leading
  // spaces.
  const String t = Trim(s);
  if (t.empty()) return false;
  // Validate the shape first: sign, digits, one decimal separator, exponent.
  String norm;
  // While the shape is checked, norm collects the same number with '.' as its separator, because
  // from_chars knows no other. With ',' as the separator "3,5" is read as "3.5".
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') norm += t[i++];
  bool digits = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], digits = true;
  if (i < t.size() && t[i] == FormatSettings.DecimalSeparator) {
    norm += '.';
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], digits = true;
  }
  // At least one digit is needed on either side of the separator: "5." and ".5" pass, "." does
  // not. Words such as "nan" and "inf", which from_chars would accept, also stop here.
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm += t[i++];
    bool expDigits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], expDigits = true;
    if (!expDigits) return false;
  }
  if (i != t.size()) return false;
  const char* first = norm.data();
  // from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;
  double r;
  auto [ptr, ec] = std::from_chars(first, norm.data() + norm.size(), r);
  // A value out of the range of double, such as 1e999, fails here although its shape is right.
  if (ec != std::errc() || ptr != norm.data() + norm.size()) return false;
  v = r;
  return true;
}

double StrToFloat(const String& s) {
  double v;
  if (!TryStrToFloat(s, v)) ConvertError(s, "floating point value");
  return v;
}

double StrToFloatDef(const String& s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

// Tries the two words first, in any case, then any number, where everything except 0 is true: "-1"
// and "2.5" both give true. This reads back both forms that BoolToStr writes.
bool StrToBool(const String& s) {
  const String t = Trim(s);
  if (SameText(t, "True")) return true;
  if (SameText(t, "False")) return false;
  double d;
  if (TryStrToFloat(t, d)) return d != 0;
  ConvertError(s, "boolean value");
}

bool StrToBoolDef(const String& s, bool def) {
  try {
    return StrToBool(s);
  } catch (const EConvertError&) {
    // Only a failed conversion gives the default; other exceptions pass through.
    return def;
  }
}

String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? "True" : "False";
  // True is written as -1, the platform's number for it.
  return b ? "-1" : "0";
}

namespace {

// The general form: plain digits unless the exponent is out of reach of
// `precision` digits or the value is below 1E-4, then d.dddE[-]x.
String GeneralText(const TDecimal& d, int precision) {
  // Infinities and the like carry their text in Special and have no digits to lay out, so each
  // layout routine handles them first.
  if (!d.Special.empty()) return (d.Neg ? "-" : "") + d.Special;
  if (d.IsZero()) return "0";
  String r = d.Neg ? "-" : "";
  // The value is 0.Digits times ten to the power Exp. Digits 12345 with Exp 4 is 1234.5 and stays
  // plain; 0.0001 has Exp -3 and also stays plain, while 0.00001 has Exp -4 and becomes "1E-5".
  if (d.Exp > precision || d.Exp < -3) {
    r += d.Digits[0];
    if (d.Digits.size() > 1) r += FormatSettings.DecimalSeparator + d.Digits.substr(1);
    // The exponent is Exp - 1 because one digit now stands before the separator.
    r += "E" + std::to_string(d.Exp - 1);
    return r;
  }
  const std::string ip = d.IntDigits();
  const std::string fp = d.FracDigits();
  r += ip.empty() ? "0" : ip;
  if (!fp.empty()) r += FormatSettings.DecimalSeparator + fp;
  return r;
}

String GroupThousands(const std::string& digits) {
  String r;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes before a digit when the number of digits left is a multiple of three: with
    // seven digits before the second and the fifth, as in 1,234,567. A separator of zero turns
    // grouping off.
    if (i > 0 && (n - i) % 3 == 0 && FormatSettings.ThousandSeparator) r += FormatSettings.ThousandSeparator;
    r += digits[i];
  }
  return r;
}

// Fixed notation with `decimals` digits; `thousands` groups the integer part.
String FixedText(const TDecimal& value, int decimals, bool thousands, bool withSign = true) {
  if (!value.Special.empty()) return (value.Neg ? "-" : "") + value.Special;
  // Rounds before the parts are taken, so that a carry reaches the integer part: 9.996 with 2
  // decimals becomes 10.00.
  const TDecimal d = value.RoundedTo(decimals);
  std::string ip = d.IntDigits();
  if (ip.empty()) ip = "0";
  std::string fp = d.FracDigits();
  fp.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
  // The sign is decided after rounding, so -0.004 with 2 decimals gives "0.00" and not "-0.00".
  String r = (withSign && d.Neg && !d.IsZero()) ? "-" : "";
  r += thousands ? GroupThousands(ip) : ip;
  if (decimals > 0) r += FormatSettings.DecimalSeparator + fp;
  return r;
}

String ExponentText(const TDecimal& value, int precision, int expDigits) {
  if (!value.Special.empty()) return (value.Neg ? "-" : "") + value.Special;
  TDecimal d = value.RoundedToDigits(precision);
  String r = d.Neg ? "-" : "";
  std::string digits = d.Digits;
  // Pads with zeros to the full precision, and keeps at least one digit so that digits[0] below
  // exists even for zero.
  digits.resize(static_cast<std::size_t>(std::max(precision, 1)), '0');
  r += digits[0];
  if (digits.size() > 1) r += FormatSettings.DecimalSeparator + digits.substr(1);
  const int e = d.IsZero() ? 0 : d.Exp - 1;
  String ed = std::to_string(e < 0 ? -e : e);
  if (static_cast<int>(ed.size()) < expDigits) ed.insert(0, static_cast<std::size_t>(expDigits) - ed.size(), '0');
  r += e < 0 ? "E-" : "E+";
  r += ed;
  return r;
}

String CurrencyText(const TDecimal& value, int decimals) {
  // Asks for the number without its sign, as the patterns below place the minus or the brackets
  // themselves.
  const String num = FixedText(value, decimals, true, false);
  const String& cs = FormatSettings.CurrencyString;
  // A negative amount that rounds to zero uses the positive pattern, so it shows neither minus nor
  // brackets.
  const bool neg = value.Neg && !value.RoundedTo(decimals).IsZero();
  if (!neg) {
    // The two switches follow the platform's numbered currency patterns; a number outside the
    // listed ones falls to the plain form, "$1.23" or "-$1.23" with $ as the currency string.
    switch (FormatSettings.CurrencyFormat) {
      case 1: return num + cs;
      case 2: return cs + " " + num;
      case 3: return num + " " + cs;
      default: return cs + num;
    }
  }
  switch (FormatSettings.NegCurrFormat) {
    case 0: return "(" + cs + num + ")";
    case 2: return cs + "-" + num;
    case 3: return cs + num + "-";
    case 4: return "(" + num + cs + ")";
    case 5: return "-" + num + cs;
    case 6: return num + "-" + cs;
    case 7: return num + cs + "-";
    case 8: return "-" + num + " " + cs;
    case 9: return "-" + cs + " " + num;
    case 10: return num + " " + cs + "-";
    case 11: return cs + " " + num + "-";
    case 12: return cs + " -" + num;
    case 13: return num + "- " + cs;
    case 14: return "(" + cs + " " + num + ")";
    case 15: return "(" + num + " " + cs + ")";
    default: return "-" + cs + num;
  }
}

// The common way from a decimal to text for FloatToStrF and Format. Precision is held to 2 to 18
// significant digits and rounding to it comes before the decimals are cut, so digits beyond the
// precision show as zeros.
String FloatText(const TDecimal& d, TFloatFormat format, int precision, int digits) {
  if (precision < 2) precision = 2;
  if (precision > 18) precision = 18;
  const TDecimal p = d.Special.empty() ? d.RoundedToDigits(precision) : d;
  switch (format) {
    case ffGeneral: return GeneralText(p, precision);
    case ffExponent: return ExponentText(d, precision, std::clamp(digits, 0, 4));
    case ffFixed:
      // A number with more integer digits than the precision cannot be shown truthfully in fixed
      // notation and switches to the exponent: 1234567 with precision 5 gives "1.2346E6".
      if (p.Exp > precision) return GeneralText(p, precision);
      return FixedText(p, std::clamp(digits, 0, 18), false);
    case ffNumber:
      if (p.Exp > precision) return GeneralText(p, precision);
      return FixedText(p, std::clamp(digits, 0, 18), true);
    case ffCurrency: return CurrencyText(p, std::clamp(digits, 0, 18));
  }
  return {};
}

// ---- FormatFloat -------------------------------------------------------

// Splits a format into its ';' sections, leaving quoted text alone.
std::vector<String> SplitSections(const String& format) {
  // Starts with one empty section, so the result is never empty and sections[0] can always be
  // read.
  std::vector<String> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      // At most three sections, for positive, negative and zero. A later ';' is kept as ordinary
      // text of the third.
      if (sections.size() < 3) {
        sections.emplace_back();
        continue;
      }
    }
    sections.back() += c;
  }
  return sections;
}

// What one section of a format asks for. Analyse fills it in a first pass, because Render must
// know the number of placeholders before it writes the first digit.
struct SectionInfo {
  int IntPlaceholders = 0;
  // Least number of integer digits, counted from the first '0' to the point: "#,##0" needs 1,
  // "0##" needs 3.
  int IntRequired = 0;
  // Decimals up to the last '0' are always shown, those after it only when they are not trailing
  // zeros: "0.0#" has FracMin 1 and FracMax 2.
  int FracMin = 0;
  int FracMax = 0;
  bool Thousands = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

// Only counts and never writes. It must read quotes, the point and the exponent by the same rules
// as Render, or the digits would be placed wrongly.
SectionInfo Analyse(const String& section) {
  SectionInfo info;
  int firstZero = 0;
  bool pastPoint = false;
  bool inExp = false;
  char quote = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '0':
      case '#':
        if (inExp) {
          if (c == '0') ++info.ExpDigits;
        } else if (pastPoint) {
          ++info.FracMax;
          // Set to the position and not counted up, since a '0' also makes every '#' before it
          // required.
          if (c == '0') info.FracMin = info.FracMax;
        } else {
          ++info.IntPlaceholders;
          // Keeps the position of the first '0'; later ones do not matter, as every placeholder
          // after it is required anyway.
          if (c == '0' && !firstZero) firstZero = info.IntPlaceholders;
        }
        break;
      case '.':
        if (!inExp) pastPoint = true;
        break;
      case ',':
        if (!pastPoint && !inExp) info.Thousands = true;
        break;
      case 'E':
      case 'e':
        // An E counts as an exponent only when a sign follows; otherwise it is plain text.
        if (!inExp && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
          info.Scientific = true;
          inExp = true;
          ++i;
        }
        break;
      default: break;
    }
  }
  if (firstZero) info.IntRequired = info.IntPlaceholders - firstZero + 1;
  return info;
}

// Lays out an already rounded, non-negative value along one section.
String Render(const String& section, const SectionInfo& info, const TDecimal& value, int exponent) {
  std::string ip = value.IntDigits();
  // Fills up with leading zeros. For a value below 1 the integer part is empty, so "0.00" shows
  // "0.50" but "#.00" shows ".50".
  if (static_cast<int>(ip.size()) < info.IntRequired)
    ip.insert(0, static_cast<std::size_t>(info.IntRequired) - ip.size(), '0');
  std::string fp = value.FracDigits();
  if (static_cast<int>(fp.size()) < info.FracMin) fp.resize(static_cast<std::size_t>(info.FracMin), '0');
  const int len = static_cast<int>(ip.size());

  String out;
  int digitIndex = 0;  // next integer digit to write
  // Writes integer digits up to, but not including, position upTo and remembers where it stopped.
  // Positions are below 0 when there are more placeholders than digits; then nothing is written.
  auto emitIntDigit = [&](int upTo) {
    while (digitIndex < upTo && digitIndex < len) {
      if (info.Thousands && digitIndex > 0 && (len - digitIndex) % 3 == 0 && FormatSettings.ThousandSeparator)
        out += FormatSettings.ThousandSeparator;
      out += ip[static_cast<std::size_t>(digitIndex++)];
    }
  };

  int intSeen = 0;
  int fracSeen = 0;
  bool pastPoint = false;
  bool inExp = false;
  char quote = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '0':
      case '#':
        if (inExp) break;
        if (pastPoint) {
          // Placeholders beyond the digits left write nothing, which is how '#' drops trailing
          // zeros.
          if (fracSeen < static_cast<int>(fp.size())) out += fp[static_cast<std::size_t>(fracSeen)];
          ++fracSeen;
        } else {
          ++intSeen;
          // The first placeholder takes every digit that has no placeholder
          // of its own; each later one takes the digit aligned with it.
          emitIntDigit(len - (info.IntPlaceholders - intSeen));
        }
        break;
      case '.':
        if (inExp || pastPoint) break;
        pastPoint = true;
        // Writes the integer digits not yet out, so a section such as ".00" still shows them
        // before the separator.
        emitIntDigit(len);
        // Without decimals the separator is left out as well: 5 in "0.##" gives "5".
        if (!fp.empty()) out += FormatSettings.DecimalSeparator;
        break;
      case ',': break;
      case 'E':
      case 'e':
        if (!inExp && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
          emitIntDigit(len);
          inExp = true;
          const char sign = section[++i];
          out += c;
          // A negative exponent always shows its minus; a plus appears only for "E+", not for
          // "E-".
          if (exponent < 0) out += '-';
          else if (sign == '+') out += '+';
          String ed = std::to_string(exponent < 0 ? -exponent : exponent);
          if (static_cast<int>(ed.size()) < info.ExpDigits)
            ed.insert(0, static_cast<std::size_t>(info.ExpDigits) - ed.size(), '0');
          out += ed;
          break;
        }
        out += c;
        break;
      default: out += c; break;
    }
  }
  emitIntDigit(len);
  return out;
}

// Picks the section for the value's sign, rounds to what that section can show, and renders it. An
// empty format means the general form with 15 digits.
String FormatDecimal(const String& format, const TDecimal& value) {
  if (!value.Special.empty()) return (value.Neg ? "-" : "") + value.Special;
  if (format.empty()) return GeneralText(value.RoundedToDigits(15), 15);
  const std::vector<String> sections = SplitSections(format);

  // Gives the text and whether the value rounded to zero. In that case the text is empty and the
  // caller goes on to the zero section.
  auto layout = [&](const String& section, bool minus) -> std::pair<String, bool> {
    const SectionInfo info = Analyse(section);
    TDecimal v = value;
    v.Neg = false;
    int exponent = 0;
    if (info.Scientific) {
      const int intDigits = std::max(info.IntPlaceholders, 1);
      if (!v.IsZero()) {
        // Moves the point so that as many digits stand before it as there are placeholders. For
        // 1234.5 in "0.00E+00" Exp 4 becomes 1 and the exponent 3, giving "1.23E+03".
        exponent = v.Exp - intDigits;
        v.Exp = intDigits;
        v = v.RoundedTo(info.FracMax);
        // Rounding may carry into a further digit: 9.996 becomes 10.00. The point is then moved
        // back and the exponent raised, so 1.00 is shown.
        if (v.Exp > intDigits) {
          ++exponent;
          v.Exp = intDigits;
        }
      }
    } else {
      v = v.RoundedTo(info.FracMax);
    }
    if (v.IsZero()) return {String(), true};
    String text = Render(section, info, v, exponent);
    return {minus ? "-" + text : text, false};
  };

  // An empty section counts as missing, so in "0.00;;-" negative values use the first section with
  // a minus in front.
  const bool hasNeg = sections.size() > 1 && !sections[1].empty();
  const bool hasZero = sections.size() > 2 && !sections[2].empty();
  if (!value.IsZero()) {
    const String& section = (value.Neg && hasNeg) ? sections[1] : sections[0];
    // With a negative section of its own the value gets no minus; that section shows the sign in
    // its own way, for example by brackets.
    auto [text, zero] = layout(section, value.Neg && !hasNeg);
    if (!zero) return text;
  }
  // Zero, or a value that rounds to zero: the zero section, else the first.
  const String& section = hasZero ? sections[2] : sections[0];
  const SectionInfo info = Analyse(section);
  // Renders a fresh zero instead of the value, so a small negative amount such as -0.004 in "0.00"
  // comes out as "0.00" without a sign.
  return Render(section, info, TDecimal(), 0);
}

}  // namespace

String FloatToStr(long double v) { return GeneralText(TDecimal::FromFloat(v, 15), 15); }

namespace {

// Grids and totals show mostly amounts of whole hundredths (prices,
// quantities, sums) in the general form or as "0.00"; those are laid out
// here directly, with the text the decimal route gives them.

// The hundredths a value is the nearest double to, when it is one of
// fewer than 15 digits (its 15-digit decimal form is then exactly those
// hundredths).
bool ExactHundredths(long double v, long long& hundredths) {
  // The value must fit a double exactly, and the size limit keeps llround within range and turns
  // away infinities.
  const double d = static_cast<double>(v);
  if (static_cast<long double>(d) != v || !(std::fabs(d) < 1e12)) return false;
  const long long r = std::llround(d * 100);
  // Multiplying by 100 may be slightly off, so the result is checked backwards: 0.29 * 100 falls
  // just under 29, rounds to 29, and 29 / 100 is the same double as 0.29. A negative zero is left
  // to the decimal route.
  if (static_cast<double>(r) / 100 != d || (r == 0 && std::signbit(d))) return false;
  hundredths = r;
  return true;
}

// Hundredths as "-I.FF", or without the fraction's trailing zeros (and
// without the separator when none is left) as the general form writes them.
String HundredthsText(long long hundredths, bool trimZeros) {
  char buf[32];
  char* p = buf;
  // The sign is written on its own because a value such as -5 hundredths has an integer part of 0,
  // which would lose it; the result is "-0.05".
  if (hundredths < 0) *p++ = '-';
  // Negating as unsigned is defined even for the smallest long long.
  const unsigned long long a = hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths)
                                              : static_cast<unsigned long long>(hundredths);
  p = std::to_chars(p, buf + sizeof buf, a / 100).ptr;
  const unsigned f = static_cast<unsigned>(a % 100);
  if (trimZeros && f == 0) return String(buf, p);
  *p++ = FormatSettings.DecimalSeparator;
  *p++ = static_cast<char>('0' + f / 10);
  // With trimming 1250 gives "12.5", while 1205 gives "12.05" and 1200 has already left as "12".
  if (!trimZeros || f % 10 != 0) *p++ = static_cast<char>('0' + f % 10);
  return String(buf, p);
}

// Whether hundredths show whole, in plain digits, in the general form of
// `precision` digits: their significant digits and the digits before the
// point are no more than that.
bool FitsGeneral(long long hundredths, int precision) {
  // 12345.00 fits precision 5. 12345.67 does not, as it has seven significant digits, so the
  // decimal route rounds it to 12346.
  unsigned long long a = hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths)
                                        : static_cast<unsigned long long>(hundredths);
  auto digits = [](unsigned long long n) {
    int d = 0;
    for (; n; n /= 10) ++d;
    return d;
  };
  if (digits(a / 100) > precision) return false;
  while (a && a % 10 == 0) a /= 10;
  return digits(a) <= precision;
}

bool IsTwoDecimals(const String& format) { return format == "0.00"; }

}  // namespace

String FloatToStrF(long double v, TFloatFormat format, int precision, int digits) {
  long long hundredths;
  // The lower bound of 2 repeats the one in FloatText, so that both routes decide with the same
  // precision. Above 15 digits the decimal form may show more than the hundredths.
  if (format == ffGeneral && precision <= 15 && ExactHundredths(v, hundredths) &&
      FitsGeneral(hundredths, std::max(precision, 2)))
    return HundredthsText(hundredths, true);
  return FloatText(TDecimal::FromFloat(v, 18), format, precision, digits);
}

String FormatFloat(const String& format, long double v) {
  long long hundredths;
  if (IsTwoDecimals(format) && ExactHundredths(v, hundredths)) return HundredthsText(hundredths, false);
  // Past 1e15 fifteen digits no longer reach the point: such a value shows
  // every digit it holds, not a rounded one.
  return FormatDecimal(format, TDecimal::FromFloat(v, std::fabs(v) >= 1e15L ? 0 : 15));
}

String FormatFloat(const String& format, const Currency& v) { return FormatCurr(format, v); }

String FormatCurr(const String& format, const Currency& v) {
  // Val counts ten-thousandths, so a remainder of 0 by 100 means whole hundredths: 12.34 is 123400
  // and passes on 1234. Other amounts need rounding and go the long way.
  if (IsTwoDecimals(format) && v.Val % 100 == 0) return HundredthsText(v.Val / 100, false);
  return FormatDecimal(format, TDecimal::FromCurrency(v));
}

// The 19 digits hold every 64-bit amount, and the smallest, 0.0001, is still within the plain
// range, so an amount is never written with an exponent.
String CurrToStr(const Currency& v) { return GeneralText(TDecimal::FromCurrency(v), 19); }

String CurrToStrF(const Currency& v, TFloatFormat format, int digits) {
  const TDecimal d = TDecimal::FromCurrency(v);
  switch (format) {
    case ffGeneral: return CurrToStr(v);
    case ffExponent: return ExponentText(d, 19, std::clamp(digits, 0, 4));
    // Decimals are held to 4, as a Currency has no more.
    case ffFixed: return FixedText(d, std::clamp(digits, 0, 4), false);
    case ffNumber: return FixedText(d, std::clamp(digits, 0, 4), true);
    case ffCurrency: return CurrencyText(d, std::clamp(digits, 0, 4));
  }
  return {};
}

namespace {

std::int64_t CheckedInt(long double v) {
  // The check comes before the cast because casting a value out of range is undefined. The bounds
  // are not alike: two to the power 63 itself no longer fits, but its negative does. NaN fails the
  // isfinite test.
  if (!std::isfinite(v) || v >= 9223372036854775808.0L || v < -9223372036854775808.0L)
    throw EOverflow("Floating point overflow");
  return static_cast<std::int64_t>(v);
}

}  // namespace

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t Round(long double v) { return CheckedInt(std::nearbyintl(v)); }

std::int64_t Round(const Currency& v) {
  std::int64_t q = v.Val / 10000;
  const std::int64_t r = v.Val % 10000;
  const std::int64_t twice = (r < 0 ? -r : r) * 2;
  // Rounds halves to even in whole numbers, without floating point. For 3.5 q is 3 and twice is
  // 10000, and as 3 is odd the result is 4; 2.5 stays 2. The direction comes from Val, because q
  // is 0 for -0.7 and has no sign.
  if (twice > 10000 || (twice == 10000 && q % 2 != 0)) q += v.Val < 0 ? -1 : 1;
  return q;
}

std::int64_t Trunc(long double v) { return CheckedInt(std::truncl(v)); }

// Keeps the sign of the value: -1.25 gives -0.25.
long double Frac(long double v) { return v - std::truncl(v); }

// ---------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void FormatError(const String& format) {
  throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

TDecimal ArgDecimal(const TVarRec& a, const String& format, int precision) {
  switch (a.VType) {
    case TVarRec::vtExtended: return TDecimal::FromFloat(a.VExtended, precision);
    case TVarRec::vtCurrency: return TDecimal::FromCurrency(a.VCurrency);
    // Integers are not converted: a whole number given to a floating-point specifier raises the
    // format error.
    default: FormatError(format);
  }
}

}  // namespace

// Reads each specifier as %[index:][-][width][.precision]type and takes arguments in turn. Any
// fault in the format, a missing argument or one of the wrong type throws through FormatError, so
// no partial text is returned.
String Format(const String& format, const std::vector<TVarRec>& args) {
  String out;
  std::size_t argIndex = 0;
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= args.size()) FormatError(format);
    return args[argIndex++];
  };
  // Reads digits, or for '*' takes the next argument as the number, so arguments for width and
  // precision come before the value itself. Returns false if there was neither.
  auto readNumber = [&](std::size_t& i, int& value) -> bool {
    if (i < format.size() && format[i] == '*') {
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) FormatError(format);
      value = static_cast<int>(a.VInt);
      ++i;
      return true;
    }
    bool any = false;
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      value = value * 10 + (format[i++] - '0');
      any = true;
    }
    return any;
  };

  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= format.size()) FormatError(format);
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    // [index:]
    std::size_t j = i;
    int number = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') number = number * 10 + (format[j++] - '0');
    if (j > i && j < format.size() && format[j] == ':') {
      // The index stays in force: after "%0:s" the next plain specifier takes argument 1.
      argIndex = static_cast<std::size_t>(number);
      i = j + 1;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    readNumber(i, width);
    // Only a width given by '*' can be negative; it means left-aligned, as with '-'.
    if (width < 0) {
      left = true;
      width = -width;
    }
    // -1 stands for no precision given, which makes each type use its own default; a point without
    // digits means 0.
    int prec = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!readNumber(i, prec)) prec = 0;
    }
    if (i >= format.size()) FormatError(format);
    const char type = AsciiLower(format[i]);
    String text;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        const TVarRec& a = nextArg();
        if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) FormatError(format);
        std::int64_t v = a.VInt;
        bool neg = false;
        std::string digits;
        if (type == 'd') {
          neg = v < 0;
          // Works out the size without negating a signed value, which would overflow for the
          // smallest 64-bit number.
          const std::uint64_t mag = neg ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
          digits = std::to_string(mag);
        } else {
          std::uint64_t bits = static_cast<std::uint64_t>(v);
          // A 32-bit argument is cut to its own bits, so -1 shows as FFFFFFFF and not as sixteen
          // F.
          if (a.VType == TVarRec::vtInteger) bits &= 0xFFFFFFFFull;
          char buf[32];
          std::snprintf(buf, sizeof buf, type == 'x' ? "%llX" : "%llu", static_cast<unsigned long long>(bits));
          digits = buf;
        }
        // Precision is the least number of digits, and the sign goes on afterwards: -7 with "%.4d"
        // gives "-0007".
        if (prec > static_cast<int>(digits.size())) digits.insert(0, static_cast<std::size_t>(prec) - digits.size(), '0');
        text = (neg ? "-" : "") + digits;
        break;
      }
      case 'e': {
        const TVarRec& a = nextArg();
        // Here precision means significant digits, 15 by default, with at least 3 digits in the
        // exponent: 1234.5 gives "1.23450000000000E+003".
        text = FloatText(ArgDecimal(a, format, 18), ffExponent, prec < 0 ? 15 : prec, 3);
        break;
      }
      case 'f':
      case 'n': {
        const TVarRec& a = nextArg();
        const TDecimal d = ArgDecimal(a, format, 15);
        // Precision is the number of decimals, 2 by default. The 18 lets FloatText keep all digits
        // it was given and only switches to the exponent for larger numbers.
        text = FloatText(d, type == 'f' ? ffFixed : ffNumber, 18, prec < 0 ? 2 : prec);
        break;
      }
      case 'g': {
        const TVarRec& a = nextArg();
        text = FloatText(ArgDecimal(a, format, 18), ffGeneral, prec < 0 ? 15 : prec, 3);
        break;
      }
      case 'm': {
        const TVarRec& a = nextArg();
        text = FloatText(ArgDecimal(a, format, 15), ffCurrency, 18, prec < 0 ? FormatSettings.CurrencyDecimals : prec);
        break;
      }
      case 's': {
        const TVarRec& a = nextArg();
        if (a.VType != TVarRec::vtString && a.VType != TVarRec::vtChar) FormatError(format);
        // Precision is the largest number of characters, cut by Copy, so a Chinese character is
        // never split.
        text = prec >= 0 ? Copy(a.VString, 1, prec) : a.VString;
        break;
      }
      case 'p': {
        const TVarRec& a = nextArg();
        if (a.VType != TVarRec::vtPointer) FormatError(format);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a.VPointer)));
        text = buf;
        break;
      }
      default: FormatError(format);
    }
    // Widths count characters.
    const int len = Length(text);
    if (width > len) {
      const String pad(static_cast<std::size_t>(width - len), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Files and folders

namespace {

// Accepts both slashes, so paths written in the platform's style are taken apart as well.
bool IsDelim(char c) { return c == '/' || c == '\\'; }

std::size_t LastDelim(const String& s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (IsDelim(s[i - 1])) return i - 1;
  return String::npos;
}

}  // namespace

String ExtractFilePath(const String& fileName) {
  const std::size_t p = LastDelim(fileName);
  // Keeps the last delimiter, so path and ExtractFileName put together give the input again.
  return p == String::npos ? String() : fileName.substr(0, p + 1);
}

String ExtractFileDir(const String& fileName) {
  const std::size_t p = LastDelim(fileName);
  if (p == String::npos) return {};
  if (p == 0) return fileName.substr(0, 1);  // the root keeps its slash
  return fileName.substr(0, p);
}

String ExtractFileName(const String& fileName) {
  const std::size_t p = LastDelim(fileName);
  return p == String::npos ? fileName : fileName.substr(p + 1);
}

String ExtractFileExt(const String& fileName) {
  const String name = ExtractFileName(fileName);
  const std::size_t dot = name.rfind('.');
  // The dot belongs to the result: "a.tar.gz" gives ".gz". Looking only at the name keeps a dot in
  // a folder from being taken.
  return dot == String::npos ? String() : name.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& ext) {
  const std::size_t p = LastDelim(fileName);
  const std::size_t dot = fileName.rfind('.');
  // A dot before the last delimiter belongs to a folder: "/a.b/c" with ".txt" becomes
  // "/a.b/c.txt". The extension is added as given, so it must bring its own dot.
  if (dot == String::npos || (p != String::npos && dot < p)) return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

String IncludeTrailingPathDelimiter(const String& path) {
  if (!path.empty() && IsDelim(path.back())) return path;
  return path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& path) {
  String r = path;
  while (r.size() > 1 && IsDelim(r.back())) r.pop_back();
  return r;
}

String IncludeTrailingBackslash(const String& path) { return IncludeTrailingPathDelimiter(path); }
String ExcludeTrailingBackslash(const String& path) { return ExcludeTrailingPathDelimiter(path); }

// Makes a path absolute against the current folder and tidies it: "/a/b/../c" becomes "/a/c". As
// links are not looked up, ".." after a link drops the link's name and does not go to the parent
// of its target.
String ExpandFileName(const String& fileName) {
  String path = fileName;
  if (path.empty() || path[0] != '/') path = IncludeTrailingPathDelimiter(GetCurrentDir()) + path;
  // Resolve "." and ".." textually: the file need not exist.
  std::vector<String> parts;
  std::size_t i = 0;
  // Runs up to and including the size so that the last part, which has no slash after it, is
  // handled too.
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == String::npos) j = path.size();
    const String part = path.substr(i, j - i);
    if (part == "..") {
      // At the root ".." has nothing to remove and is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  String r;
  for (const String& p : parts) r += "/" + p;
  // The root has no parts and needs its slash; otherwise a trailing slash is kept when the caller
  // gave one.
  if (r.empty() || (!fileName.empty() && fileName.back() == '/')) r += "/";
  return r;
}

bool FileExists(const String& fileName) {
  struct stat st {};
  // Follows links, so a link to a missing file does not exist here. Anything but a folder counts,
  // pipes and devices included.
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& dir) {
  struct stat st {};
  return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the missing parents first by calling itself on each shorter path. It ends at a folder that
// exists, at a relative name without a parent, or where the parent is the path itself.
bool ForceDirectories(const String& dir) {
  const String d = ExcludeTrailingPathDelimiter(dir);
  if (d.empty()) return false;
  if (DirectoryExists(d)) return true;
  const String parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  // Looks again when creating fails, as another process may have made the folder since the first
  // test.
  return CreateDir(d) || DirectoryExists(d);
}

// Makes one level only and fails if the name exists; the process's umask takes its bits off the
// 0777.
bool CreateDir(const String& dir) { return ::mkdir(dir.c_str(), 0777) == 0; }
bool RemoveDir(const String& dir) { return ::rmdir(ExcludeTrailingPathDelimiter(dir).c_str()) == 0; }
// Given a link to a file, this removes the link and leaves its target.
bool DeleteFile(const String& fileName) { return FileExists(fileName) && ::unlink(fileName.c_str()) == 0; }

bool RenameFile(const String& oldName, const String& newName) {
  // As on the platform, an existing target is not replaced.
  struct stat st {};
  // Needed because rename itself silently replaces an existing file.
  if (::stat(newName.c_str(), &st) == 0) return false;
  return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

namespace {

// Opens fileName with the open(2) flags given, keeping it only when it is a
// regular file (ENXIO, EISDIR otherwise). Opened without waiting and
// without emptying it: a FIFO neither holds the program nor takes its
// bytes, and nothing is cut before it is known to be a regular file. Then
// it waits again on reads and writes (unless the flags ask for O_NONBLOCK)
// and is emptied when they ask for O_TRUNC.
int OpenRegularFile(const String& fileName, int flags, unsigned mode) {
  // What is known beforehand not to be a regular file is not opened at all:
  // even an opening that does not wait lets a writer waiting on a FIFO go
  // on. The check after the opening still catches one put there meanwhile.
  struct stat before {};
  // With O_NOFOLLOW the link itself is examined, else its target. If nothing is found the opening
  // goes ahead, so that O_CREAT can make the file or open sets the fitting error.
  if (((flags & O_NOFOLLOW) ? ::lstat(fileName.c_str(), &before) : ::stat(fileName.c_str(), &before)) == 0 &&
      !S_ISREG(before.st_mode)) {
    errno = S_ISLNK(before.st_mode) ? ELOOP : S_ISDIR(before.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  // O_TRUNC is held back until the type is known. O_NOCTTY keeps a terminal from becoming the
  // controlling one, and O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = ::open(fileName.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  else if (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  else if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)
    err = errno;
  // The error is kept in err because close may change errno, which callers read to learn the
  // reason.
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

// Refuses a path whose last part is a link, with ELOOP, so writing never goes through to the
// link's target. The caller gives the access mode and O_CREAT in flags and owns the descriptor
// returned.
int OpenForWriting(const String& fileName, int flags, unsigned mode) {
  return OpenRegularFile(fileName, flags | O_NOFOLLOW, mode);
}

int OpenForReading(const String& FileName, bool OwnFile) {
  // With OwnFile a link is refused as for writing; otherwise links are followed.
  return OpenRegularFile(FileName, O_RDONLY | (OwnFile ? O_NOFOLLOW : 0), 0);
}

// Turns the errors OpenRegularFile sets for things that are not regular files into a message. Any
// other code gives an empty string.
String NotRegularFileText(const String& fileName, int code) {
  if (code != ELOOP && code != ENXIO && code != EISDIR) return String();
  return "不能写入“" + fileName + "”：它不是普通文件（是链接、管道、设备或文件夹）。";
}

// Makes a new, uniquely named file in the target's folder, because rename works only within one
// file system. The caller owns both the descriptor and the file, and has to rename or delete it.
// On failure the result is negative and tempName is unchanged.
int CreateTempFileBeside(const String& target, String& tempName) {
  const String folder = ExtractFilePath(target);
  String name = folder + "." + ExtractFileName(target) + ".XXXXXX";
  // mkostemp writes the chosen letters over the XXXXXX in name, so name holds the real path only
  // after the call.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) tempName = name;
  return fd;
}

// Copies into a temporary file beside the target and renames it at the end, so the target is
// either the old file or the full copy, never a part. An existing target is replaced unless
// failIfExists is set.
bool CopyFile(const String& source, const String& target, bool failIfExists) {
  if (!FileExists(source)) return false;
  if (failIfExists && FileExists(target)) return false;
  if (DirectoryExists(target)) return false;
  const int in = OpenForReading(source, false);
  if (in < 0) return false;
  struct stat st {};
  String temp;
  // fstat comes first because st supplies the times set at the end.
  const int out = ::fstat(in, &st) == 0 ? CreateTempFileBeside(target, temp) : -1;
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      // A signal may interrupt the call before any data has moved; that is no failure and it is
      // tried again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than offered, so it is repeated from where it stopped.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // The copy keeps the source's modification time, as the platform's does.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // Must follow the last write, which would set the modification time anew. A failure here does
  // not make the copy fail.
  if (ok) ::futimens(out, times);
  // Some file systems report a write error only on closing, so this is checked before the rename
  // puts the copy in place.
  if (::close(out) != 0) ok = false;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Packs a time into the DOS form: year from 1980, month and day in the upper 16 bits, then hours,
// minutes and seconds halved in the lower. 2024-03-15 10:30:21 gives 22639 and 21450 for the two
// halves, and the odd second is lost.
int DateTimeToFileDate(TDateTime dt) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  // Seven bits hold the year, so 1980 + 127 = 2107 is the last; years outside give 0.
  if (y < 1980 || y > 2107) return 0;
  const unsigned date = static_cast<unsigned>(((y - 1980) << 9) | (m << 5) | d);
  const unsigned time = static_cast<unsigned>((h << 11) | (n << 5) | (s / 2));
  return static_cast<int>((date << 16) | time);
}

TDateTime FileDateToDateTime(int fileDate) {
  // Unsigned, because years from 2044 on set the top bit and a signed shift would fill the year
  // with ones.
  const auto u = static_cast<unsigned>(fileDate);
  const unsigned date = u >> 16;
  const unsigned time = u & 0xFFFF;
  return EncodeDateTime(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31),
                        static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2), 0);
}

namespace {

bool FileLocalTime(const String& fileName, TDateTime& dt) {
  struct stat st {};
  // Follows links and refuses folders; dt is written only on success.
  if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  struct tm tm {};
  ::localtime_r(&st.st_mtime, &tm);
  dt = EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      static_cast<int>(st.st_mtim.tv_nsec / 1000000));
  return true;
}

}  // namespace

// -1 for a missing file cannot be mistaken for a date, as it would mean month 15. The overload
// with a TDateTime keeps the milliseconds that this form drops.
int FileAge(const String& fileName) {
  TDateTime dt;
  if (!FileLocalTime(fileName, dt)) return -1;
  return DateTimeToFileDate(dt);
}

bool FileAge(const String& fileName, TDateTime& dateTime) { return FileLocalTime(fileName, dateTime); }

int FileSetDate(const String& fileName, int age) {
  const TDateTime dt = FileDateToDateTime(age);
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = s;
  // Lets mktime find out whether summer time applied on that date; a fixed value could shift the
  // time by an hour.
  tm.tm_isdst = -1;
  struct timespec times[2];
  // Reads the date as local time, as FileLocalTime shows it, and sets the access time along with
  // the modification time.
  times[0].tv_sec = times[1].tv_sec = ::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Returns 0 or the errno code, which SysErrorMessage can turn into text.
  return ::utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0 ? 0 : errno;
}

std::int64_t FileSizeOf(const String& fileName) {
  struct stat st {};
  // -1 marks a missing file or a folder, so that an empty file can give 0.
  if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

String GetCurrentDir() {
  char buf[4096];
  // An empty string means failure, for instance when the path does not fit the buffer.
  return ::getcwd(buf, sizeof buf) ? String(buf) : String();
}

bool SetCurrentDir(const String& dir) { return ::chdir(dir.c_str()) == 0; }

namespace {

// Reads the arguments from the proc file system, so no main function has to pass them on. Each
// ends with a zero byte, and an empty argument is kept so that the later ones hold their index.
std::vector<String> CommandLine() {
  std::vector<String> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  String arg;
  char c;
  while (in.get(c)) {
    if (c == '\0') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  if (!arg.empty()) args.push_back(arg);
  return args;
}

}  // namespace

String ParamStr(int index) {
  if (index == 0) {
    char buf[4096];
    // readlink adds no closing zero, so the string is built from the returned length. Index 0 thus
    // gives the program's real path, not the name it was called by.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? String(buf, static_cast<std::size_t>(n)) : String();
  }
  // Read once on first use. An index below 0 or past the last argument gives an empty string.
  static const std::vector<String> args = CommandLine();
  return index > 0 && static_cast<std::size_t>(index) < args.size() ? args[static_cast<std::size_t>(index)] : String();
}

int ParamCount() {
  static const std::vector<String> args = CommandLine();
  // The program's own name is not counted, so the valid arguments are 1 to ParamCount().
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

DWORD GetTickCount() {
  // A steady clock does not jump when the system time is set, so differences between two readings
  // can be trusted as durations. The cast drops the high bits and the count wraps round; subtract
  // as unsigned to stay right across that point.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

String SysErrorMessage(int errorCode) { return std::strerror(errorCode); }
