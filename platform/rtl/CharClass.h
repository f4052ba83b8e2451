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
// The Unicode simple case fold: the one form every case of a letter folds
// to, so that two texts equal but for case fold to the same text (Ä and ä
// to ä; Ω, ω and the ohm sign to ω; ẞ and ß to ß; ſ to s; ς to σ). The
// Turkish dotted and dotless i fold to themselves, as the simple fold has
// them.
char32_t FoldChar(char32_t Ch);
// A capital that stands for the letter's whole fold: the capital of its
// folded form, or the folded form itself where that capital would stand
// for another letter too (ı, whose capital I is also i's).
char32_t FoldedUpperChar(char32_t Ch);
