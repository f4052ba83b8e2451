// Picture masks: a small pattern language for the shape of an entry.
//
//   #  a digit            ?  a letter          &  a letter, upper-cased
//   ~  a letter, lower-cased                   @  any character
//   !  any character, upper-cased             ;  the next character is literal
//   *n the following element n times; * alone: any number of times
//   [ ] an optional part  { } a group          ,  separates alternatives
//   any other character stands for itself (ASCII letters without regard to case)
//
// The validator works on characters, not bytes: a Chinese character is one
// position and counts as a letter, and is never split or case-mapped.
#pragma once

#include <string>

#include "rtl/System.h"

// Results of a match. prAmbiguous and prIncompNoFill never leave the validator.
enum TwwPicResult {
  prComplete = 0,
  prIncomplete = 1,
  prEmpty = 2,
  prError = 3,
  prSyntax = 4,
  prAmbiguous = 5,
  prIncompNoFill = 6,
};

class TwwPictureValidator : public TObject {
  QUILLA_CLASS(TwwPictureValidator, TObject)
 public:
  TwwPictureValidator(const String& Mask, bool AutoFill);

  // True unless the text can no longer match (filling when the validator was
  // made with auto-fill and SuppressFill is false).
  virtual bool AcceptsInput(String& Text, bool SuppressFill);
  // True for a complete or empty text (no filling; the text is not changed).
  virtual bool IsValidText(const String& Text);
  // Matches the text, converting letters as the mask asks and, with Fill,
  // appending the literal characters that must come next.
  virtual TwwPicResult MatchPicture(String& Text, bool Fill);

  // 0 for a well-formed mask, 1 otherwise.
  int Status = 0;
  // 4, plus 1 with auto-fill.
  int Options = 4;
  const String& Mask() const { return FMaskText; }

 private:
  bool SyntaxCheck() const;
  char32_t M(int k) const;
  char32_t In(int k) const;
  int GroupEnd(int k, int term) const;
  int ElementEnd(int k, int term) const { return GroupEnd(k, term); }
  bool SkipToComma(int term);
  int SkipOptional(int k, int term, int depth) const;
  TwwPicResult Process(int term);
  TwwPicResult Scan(int term, bool& spaceFlag);
  TwwPicResult CheckComplete(TwwPicResult r, int term) const;
  TwwPicResult Group(int term);
  TwwPicResult Iteration(int term);
  void Consume(char32_t c);

  String FMaskText;
  std::u32string FMask;
  std::u32string FInput;
  int i = 1;
  int j = 1;
  int FDepth = 0;
};
