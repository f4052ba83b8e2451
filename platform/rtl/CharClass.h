// What a character is, by its Unicode class rather than its bytes: a letter
// of any script (Chinese characters, accented Latin, Greek, kana) or a digit.
// Digits of other scripts (full-width ３, Arabic-Indic), fractions such as
// ½, punctuation and symbols are no letters.
#pragma once

// A letter of any script.
bool IsLetterChar(char32_t Ch);
// A decimal digit of any script (0-9, full-width ０-９, Arabic-Indic ...).
bool IsDecimalDigitChar(char32_t Ch);
// The capital and the small form of a letter of any script (ä and Ä, ω
// and Ω); a character without one comes back as it is.
char32_t UpperChar(char32_t Ch);
char32_t LowerChar(char32_t Ch);
