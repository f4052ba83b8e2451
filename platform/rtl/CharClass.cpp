#include "rtl/CharClass.h"

#include <clocale>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

namespace {

// The zero of every run of ten decimal digits beyond ASCII.
constexpr char32_t kDigitZeros[] = {
    0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,  0x0D66,
    0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,
    0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,
    0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730,
    0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

// Letter-like numbers the C library counts as letters: Roman numerals,
// the ideographic zero and the Hangzhou numerals.
bool IsLetterNumber(char32_t c) {
  return (c >= 0x2160 && c <= 0x2188) || c == 0x3007 || (c >= 0x3021 && c <= 0x3029) ||
         (c >= 0x3038 && c <= 0x303A) || (c >= 0x16EE && c <= 0x16F0);
}

// The Unicode character classes of the C library's UTF-8 locale.
locale_t UnicodeLocale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// The unified ideographs have no case: a Chinese text's characters are
// mapped without asking the C library.
bool IsIdeograph(char32_t Ch) { return Ch >= 0x3400 && Ch <= 0x9FFF; }

}  // namespace

bool IsDecimalDigitChar(char32_t Ch) {
  if (Ch < 0x80) return Ch >= '0' && Ch <= '9';
  for (char32_t zero : kDigitZeros)
    if (Ch >= zero && Ch < zero + 10) return true;
  return false;
}

bool IsLetterChar(char32_t Ch) {
  if (Ch < 0x80) return (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z');
  if (IsDecimalDigitChar(Ch) || IsLetterNumber(Ch)) return false;
  if (locale_t loc = UnicodeLocale()) return iswalpha_l(static_cast<wint_t>(Ch), loc) != 0;
  // Without the locale: the Latin-1 symbols (½, ², ×, ÷) are no letters.
  return Ch >= 0xC0 && Ch != 0xD7 && Ch != 0xF7;
}

char32_t UpperChar(char32_t Ch) {
  if (Ch < 0x80) return Ch >= 'a' && Ch <= 'z' ? Ch - 'a' + 'A' : Ch;
  if (IsIdeograph(Ch)) return Ch;
  if (locale_t loc = UnicodeLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(Ch), loc));
  return Ch;
}

char32_t LowerChar(char32_t Ch) {
  if (Ch < 0x80) return Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 'a' : Ch;
  if (IsIdeograph(Ch)) return Ch;
  if (locale_t loc = UnicodeLocale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(Ch), loc));
  return Ch;
}

char32_t FoldChar(char32_t Ch) {
  if (Ch < 0x80) return Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 'a' : Ch;
  // The dotted capital and the dotless small i fold to themselves.
  if (Ch == 0x130 || Ch == 0x131) return Ch;
  // Cherokee folds to its capitals.
  if (Ch >= 0x13A0 && Ch <= 0x13F5) return Ch;
  if (Ch >= 0x13F8 && Ch <= 0x13FD) return Ch - 8;
  if (Ch >= 0xAB70 && Ch <= 0xABBF) return Ch - 0xAB70 + 0x13A0;
  // The small form of the capital: ς, ϐ, ſ and the titlecase letters reach
  // the small letter their capital has.
  return LowerChar(UpperChar(Ch));
}

char32_t FoldedUpperChar(char32_t Ch) {
  if (Ch < 0x80 || IsIdeograph(Ch)) return UpperChar(Ch);
  const char32_t folded = FoldChar(Ch);
  const char32_t upper = UpperChar(folded);
  return FoldChar(upper) == folded ? upper : folded;
}
