// Pinyin quick codes: the initial letters of a name's pinyin, which the
// operator types instead of a dish, remark or return-reason name.
//
// The conversion works on the GBK form of the text: level 1 of GB2312 is
// ordered by pinyin, so its initials are code ranges; level 2 is ordered by
// radical and is looked up in a table of one letter per character. The
// result letters are 'A'..'Z' without 'I', 'U' and 'V'; ' ' means "no
// initial". The functions hold no state.
#pragma once

#include "rtl/System.h"

// The initial of a GBK character code, lead byte * 256 + trail byte.
char PinyinInitialOfCode(int code);

// The initial of the first character of `text` (UTF-8), judged by the first
// two bytes of its GBK form; a single-byte character gives ' '.
char PinyinInitialOf(const String& text);

// The quick code of `text` (UTF-8): each character replaced by its initial,
// or kept as it is when it has none. As many characters as the input.
String PinyinInitials(const String& text);
