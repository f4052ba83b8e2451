// How deeply a dataset's Filter text may nest (brackets, NOT, arithmetic
// chains): a deeper text is refused with FilterNestingMessage() rather than
// read with a stack that has no bound. Code that writes Filter texts from
// the user's own filter language keeps to the same limit and message, and
// says where a text it cannot read goes wrong with FilterTextPlace().
#pragma once

#include <string>

#include "rtl/System.h"
#include "rtl/Utf8.h"

constexpr int MaxFilterNesting = 256;

inline String FilterNestingMessage() {
  return "Filter nested deeper than " + std::to_string(MaxFilterNesting) + " levels";
}

// Where in Text the byte position Pos lies, for a refusal: "at the end of
// the text", "at position 5 (a line break)" or "at position 5, near \"Qty
// = 3\"" (positions count characters from 1; the text near it is cut at a
// line break and after 12 characters).
inline String FilterTextPlace(const String& Text, std::size_t Pos) {
  if (Pos >= Text.size()) return "at the end of the text";
  const String at = "at position " + std::to_string(Utf8Count(std::string_view(Text).substr(0, Pos)) + 1);
  if (Text[Pos] == '\n' || Text[Pos] == '\r') return at + " (a line break)";
  std::size_t end = Pos;
  for (int n = 0; n < 12 && end < Text.size() && Text[end] != '\n' && Text[end] != '\r'; ++n)
    end += Utf8CharSize(Text, end);
  return at + ", near \"" + Text.substr(Pos, end - Pos) + "\"";
}
