/*
 * Searches, splits, trims and replaces in UTF-8 text. AwareFind carries the separator searches and
 * steps by whole characters, while the trimming and counting loops work byte by byte. The
 * tokenizers hand their place back through a 1-based position, so the caller loops by passing it
 * in again. Letter case is folded for ASCII only.
 */
#include "Wwstr.h"

#include "Wwintl.h"
#include "rtl/Utf8.h"

std::size_t AwareFind(const String& text, const String& sub, std::size_t from) {
  // An empty text is found right at from, provided from is not past the end.
  if (sub.empty()) return from <= text.size() ? from : String::npos;
  // Walks from the start, so a from inside a multi-byte character moves up to the next boundary.
  std::size_t pos = 0;
  while (pos < from && pos < text.size()) pos += Utf8CharSize(text, pos);
  for (; pos + sub.size() <= text.size(); pos += Utf8CharSize(text, pos))
    if (text.compare(pos, sub.size(), sub) == 0) return pos;
  return String::npos;
}

// The length stays the same, so an offset found in the folded copy also holds in the original;
// ExtractToken relies on this.
String AsciiUpperCase(const String& text) {
  String out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

TwwCharSet BlankChars() {
  TwwCharSet set;
  set.set(9);
  set.set(32);
  return set;
}

String ExtractFileStem(const String& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  const String name = slash == String::npos ? path : path.substr(slash + 1);
  // Only the name is searched, so dots in directories do not count. The first dot cuts: "a.b.txt"
  // gives "a", and a name without a dot gives an empty result.
  const std::size_t dot = name.find('.');
  return dot == String::npos ? String() : name.substr(0, dot);
}

void ExtractToken(const String& text, const String& sep, int& pos, String& token) {
  token.clear();
  if (pos <= 0) return;
  // Reached after a trailing separator: "a," gives "a" with pos 3, then an empty token with pos
  // -1.
  if (pos > static_cast<int>(text.size())) {
    pos = -1;
    return;
  }
  const String rest = text.substr(pos - 1);
  std::size_t found;
  std::size_t sepLength;
  if (Utf8Count(sep) == 1) {
    found = AwareFind(rest, sep);
    sepLength = sep.size();
  } else {
    const String word = " " + sep + " ";
    found = AwareFind(AsciiUpperCase(rest), AsciiUpperCase(word));
    sepLength = word.size();
  }
  if (found == String::npos) {
    token = rest;
    pos = -1;
    return;
  }
  token = rest.substr(0, found);
  // Steps over the separator and its blanks: in "a and b" the word " and " is found at 1 and is 5
  // long, so pos goes from 1 to 7, the "b".
  pos += static_cast<int>(found + sepLength);
}

void SplitToList(const String& text, const String& sep, TStrings* list) {
  list->Clear();
  String rest = text;
  for (;;) {
    // An empty separator would never move on: the text is one item.
    const std::size_t found = sep.empty() ? String::npos : AwareFind(rest, sep);
    // The remainder is added even when empty, so "a," gives two items and an empty text gives one.
    if (found == String::npos) {
      list->Add(rest);
      return;
    }
    list->Add(rest.substr(0, found));
    // Drops a single character, which is why the separator must be one.
    rest.erase(0, found + Utf8CharSize(rest, found));
  }
}

void TrimLeftChars(String& text, const TwwCharSet& chars) {
  std::size_t i = 0;
  while (i < text.size() && chars.test(static_cast<unsigned char>(text[i]))) ++i;
  text.erase(0, i);
}

void TrimRightChars(String& text, const TwwCharSet& chars) {
  std::size_t n = text.size();
  while (n > 0 && chars.test(static_cast<unsigned char>(text[n - 1]))) --n;
  text.resize(n);
}

void TrimBlanks(String& text) {
  TrimLeftChars(text, BlankChars());
  TrimRightChars(text, BlankChars());
}

String RemoveChar(const String& text, char c) {
  String out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != c) out += ch;
  return out;
}

String ReplaceCharWithText(const String& text, char oldChar, const String& newText) {
  String out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = Utf8CharSize(text, pos);
    // Only one-byte characters are compared; longer ones are copied whole.
    if (n == 1 && text[pos] == oldChar)
      out += newText;
    else
      out.append(text, pos, n);
    pos += n;
  }
  return out;
}

String ReplaceChar(const String& text, char oldChar, char newChar) {
  return ReplaceCharWithText(text, oldChar, String(1, newChar));
}

bool TextEquals(const String& a, const String& b) { return AsciiUpperCase(a) == AsciiUpperCase(b); }

int CountChar(const String& text, char c) {
  int n = 0;
  for (char ch : text)
    if (ch == c) ++n;
  return n;
}

int MaxOf(int a, int b) { return b > a ? b : a; }

void NextWord(const String& text, int& pos, unsigned char options, String& word, const TwwCharSet& delimiters) {
  word.clear();
  const int length = static_cast<int>(text.size());
  // Leaves pos as it is, with an empty word.
  if (pos <= 0 || pos > length) return;
  auto at = [&](int i) { return static_cast<unsigned char>(text[i - 1]); };
  int i = pos;
  if (options & nwSkipBlanks) {
    while (i <= length && (at(i) == ' ' || at(i) == '\t')) ++i;
    pos = i;
  }
  if ((options & nwQuoted) && i <= length && at(i) == '"') {
    ++i;
    while (i <= length && at(i) != '"') ++i;
    // Without a closing quote the word runs to the end of the text.
    if (i <= length) {
      word = text.substr(pos - 1, i - pos + 1);
      pos = i + 1;
    } else {
      word = text.substr(pos - 1);
      pos = length + 1;
    }
    if ((options & nwStripQuotes) && !word.empty() && (word[0] == '"' || word[0] == '\'')) {
      word.erase(0, 1);
      if (!word.empty() && (word.back() == '"' || word.back() == '\'')) word.pop_back();
    }
    return;
  }
  // Bytes below this limit end a word: control characters and, unless nwBlanksInWord is set, the
  // blank.
  const unsigned char lowest = (options & nwBlanksInWord) ? 32 : 33;
  while (i <= length && !delimiters.test(at(i)) && at(i) >= lowest) ++i;
  // A delimiter standing at pos itself is returned as a one-character word, so the scan cannot
  // stall on it.
  const int count = MaxOf(i - pos, 1);
  word = text.substr(pos - 1, count);
  pos = word.size() >= 2 ? i : i + 1;
}

String TextAfterChar(const String& text, char c) {
  const std::size_t at = text.find(c);
  return at == String::npos ? String() : text.substr(at + 1);
}

String TextBeforeChar(const String& text, char c) {
  const std::size_t at = text.find(c);
  return at == String::npos ? String() : text.substr(0, at);
}

// 65536 stands in until GlobalIntl exists.
int GetFilterMemoSize() { return GlobalIntl ? GlobalIntl->FilterMemoSize : 65536; }
