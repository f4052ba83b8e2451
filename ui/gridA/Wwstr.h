// String routines of grid family A. Texts are UTF-8; positions handed in and
// out are 1-based byte positions. The "aware" searches match only at
// character boundaries, so a byte inside a multi-byte character is never
// taken for the character searched.
#pragma once

#include <bitset>

#include "rtl/Strings.h"
#include "rtl/System.h"

// A set of byte values.
using TwwCharSet = std::bitset<256>;

TwwCharSet BlankChars();
String ExtractFileStem(const String& path);
// The next token of `text` from `pos`; `pos` becomes -1 after the last one.
// A one-character separator is searched as it is; a longer one as a word with
// a blank on each side, without regard to ASCII case.
void ExtractToken(const String& text, const String& sep, int& pos, String& token);
// Splits at a one-character separator; the list is cleared first.
void SplitToList(const String& text, const String& sep, TStrings* list);
void TrimBlanks(String& text);
void TrimLeftChars(String& text, const TwwCharSet& chars);
void TrimRightChars(String& text, const TwwCharSet& chars);
String RemoveChar(const String& text, char c);
String ReplaceChar(const String& text, char oldChar, char newChar);
String ReplaceCharWithText(const String& text, char oldChar, const String& newText);
bool TextEquals(const String& a, const String& b);
int CountChar(const String& text, char c);
int MaxOf(int a, int b);

// Option bits of NextWord.
enum : unsigned char {
  nwSkipBlanks = 1,    // skip leading blanks
  nwQuoted = 2,        // a word starting with '"' runs to the closing '"'
  nwStripQuotes = 4,   // drop the quotes of such a word
  nwBlanksInWord = 8,  // only control characters end a word
};
void NextWord(const String& text, int& pos, unsigned char options, String& word, const TwwCharSet& delimiters);
String TextAfterChar(const String& text, char c);
String TextBeforeChar(const String& text, char c);
int GetFilterMemoSize();

// Byte offset (0-based) of `sub` in `text` at or after `from`, found only at
// character boundaries; npos when absent.
std::size_t AwareFind(const String& text, const String& sub, std::size_t from = 0);
// ASCII letters upper-cased, every other byte kept.
String AsciiUpperCase(const String& text);

// The names the grid's own units use for the same routines.
inline String FileBaseName(const String& path) { return ExtractFileStem(path); }
inline String ReplaceCharByText(const String& text, char c, const String& replacement) {
  return ReplaceCharWithText(text, c, replacement);
}
