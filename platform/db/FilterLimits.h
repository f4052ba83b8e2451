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
  return "筛选条件的嵌套超过 " + std::to_string(MaxFilterNesting) + " 层";
}

// Where in Text the byte position Pos lies, for a refusal: "at the end of
// the text", "at position 5 (a line break)" or "at position 5, near \"Qty
// = 3\"" (positions count characters from 1; the text near it is cut at a
// line break and after 12 characters). Chinese: the same said to the user
// ("在文字末尾", "在第 5 个字符（换行处）", "在第 5 个字符，“Qty = 3”附近").
inline String FilterTextPlace(const String& Text, std::size_t Pos, bool Chinese = false) {
  if (Pos >= Text.size()) return Chinese ? "在文字末尾" : "at the end of the text";
  const std::string number = std::to_string(Utf8Count(std::string_view(Text).substr(0, Pos)) + 1);
  const String at = Chinese ? "在第 " + number + " 个字符" : "at position " + number;
  if (Text[Pos] == '\n' || Text[Pos] == '\r') return at + (Chinese ? "（换行处）" : " (a line break)");
  std::size_t end = Pos;
  for (int n = 0; n < 12 && end < Text.size() && Text[end] != '\n' && Text[end] != '\r'; ++n)
    end += Utf8CharSize(Text, end);
  const String near = Text.substr(Pos, end - Pos);
  return Chinese ? at + "，“" + near + "”附近" : at + ", near \"" + near + "\"";
}
