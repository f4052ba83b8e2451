// How deeply a dataset's Filter text may nest (brackets, NOT, arithmetic
// chains): a deeper text is refused with FilterNestingMessage() rather than
// read with a stack that has no bound. Code that writes Filter texts from
// the user's own filter language keeps to the same limit and message.
#pragma once

#include <string>

#include "rtl/System.h"

constexpr int MaxFilterNesting = 256;

inline String FilterNestingMessage() {
  return "Filter nested deeper than " + std::to_string(MaxFilterNesting) + " levels";
}
