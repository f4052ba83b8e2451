/*
 * Matches text against a mask by recursive descent with backtracking, converting letters on the
 * way. MatchPicture decodes the text into FInput and starts i, the 1-based position in FMask, and
 * j, the one in FInput, at 1; the matching methods move both. Process tries the alternatives of a
 * stretch of mask that ends before term, Scan matches one alternative, and Group and Iteration
 * hand nested stretches back to Process. The results tell text that has failed from text that is
 * unfinished and from text that is complete but could go on, and this decides whether literals are
 * appended.
 */
#include "wwPictureValidator.h"

#include "Wwstr.h"
#include "rtl/CharClass.h"
#include "rtl/Utf8.h"

QUILLA_IMPLEMENT_CLASS(TwwPictureValidator)

namespace {

// Positions are 16-bit in the mask language; nesting beyond this depth is
// refused as a malformed mask rather than exhausting the stack.
constexpr std::size_t kMaxMaskLength = 65535;
constexpr int kMaxDepth = 200;

// Text as characters; a malformed byte keeps its value in a private range so
// that it comes back unchanged.
std::u32string Decode(const String& s) {
  std::u32string out;
  for (std::size_t pos = 0; pos < s.size();) {
    long cp;
    const std::size_t n = Utf8Decode(s, pos, cp);
    // A malformed byte 0xFF becomes 0xDCFF, and Encode turns 0xDC80 to 0xDCFF back into single
    // bytes. The range starts at 0x80 because lower bytes are ASCII and decode as themselves.
    out += cp < 0 ? static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(s[pos])) : static_cast<char32_t>(cp);
    pos += n;
  }
  return out;
}

String Encode(const std::u32string& s) {
  String out;
  for (char32_t c : s) out += c >= 0xDC80 && c <= 0xDCFF ? String(1, static_cast<char>(c - 0xDC00)) : Utf8Encode(c);
  return out;
}

// Counts a bracket or brace into the nesting levels.
void Nest(char32_t c, int& brackets, int& braces) {
  switch (c) {
    case '[': ++brackets; break;
    case ']': --brackets; break;
    case '{': ++braces; break;
    case '}': --braces; break;
    default: break;
  }
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// A letter of any script; a digit of another script, a fraction or a
// punctuation mark is none.
bool IsLetter(char32_t c) { return IsLetterChar(c); }
char32_t Upper(char32_t c) { return UpperChar(c); }
char32_t Lower(char32_t c) { return LowerChar(c); }
bool IsComplete(TwwPicResult r) { return r == prComplete || r == prAmbiguous; }
bool IsIncomplete(TwwPicResult r) { return r == prIncomplete || r == prIncompNoFill; }

// Characters that are not literals when the validator fills in text.
bool IsSpecial(char32_t c) {
  switch (c) {
    case 0: case '!': case '#': case '&': case '*': case ',': case '?': case '@':
    case '[': case ']': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

}  // namespace

TwwPictureValidator::TwwPictureValidator(const String& Mask, bool AutoFill)
    : Options(AutoFill ? 5 : 4), FMaskText(Mask), FMask(Decode(Mask)) {
  // An empty text makes MatchPicture return right after the syntax check, so this tests the mask
  // alone.
  String empty;
  if (MatchPicture(empty, false) != prEmpty) Status = 1;
}

// Outside the mask the answer is 0, which is no digit and no mask character, so look-ahead and the
// digit loops stop at the end by themselves.
char32_t TwwPictureValidator::M(int k) const {
  return k >= 1 && k <= static_cast<int>(FMask.size()) ? FMask[k - 1] : 0;
}

char32_t TwwPictureValidator::In(int k) const {
  return k >= 1 && k <= static_cast<int>(FInput.size()) ? FInput[k - 1] : 0;
}

bool TwwPictureValidator::SyntaxCheck() const {
  const int n = static_cast<int>(FMask.size());
  if (n == 0 || FMask.size() > kMaxMaskLength) return false;
  if (M(n) == ';') return false;
  // A '*' needs an element after it, so it may end the mask only when escaped, as in "#;*".
  if (M(n) == '*' && M(n - 1) != ';') return false;
  int brackets = 0;
  int braces = 0;
  for (int k = 1; k <= n; ++k) {
    // The character after ';' is passed over, so an escaped bracket does not count towards the
    // balance.
    if (M(k) == ';') ++k;
    else Nest(M(k), brackets, braces);
  }
  return brackets == 0 && braces == 0;
}

// The position after the element that starts at k (a group or optional part
// with its closing character, an iteration with its element, one character).
int TwwPictureValidator::GroupEnd(int k, int term) const {
  const int limit = static_cast<int>(FMask.size()) + 1;
  int brackets = 0;
  int braces = 0;
  // From position 1 of "{a,b}c" this runs until the brace count is back to 0 and answers 6; a
  // plain character ends it after one round.
  do {
    if (k >= term || k > limit) return k;
    if (M(k) == '*') {
      ++k;
      while (IsDigit(M(k))) ++k;
      k = GroupEnd(k, term);
      // In a do-while, continue goes to the condition: outside a group the loop ends here, within
      // one it goes on.
      continue;
    }
    if (M(k) == ';') ++k;
    else Nest(M(k), brackets, braces);
    ++k;
  } while (brackets > 0 || braces > 0);
  return k;
}

// Moves i by whole elements, so commas inside groups are passed over. True means that i stands at
// the start of a further alternative before term.
bool TwwPictureValidator::SkipToComma(int term) {
  do {
    i = GroupEnd(i, term);
  } while (i < term && M(i) != ',');
  if (M(i) == ',' && i < term) ++i;
  return i < term;
}

void TwwPictureValidator::Consume(char32_t c) {
  // Writing back is what carries case changes and the mask's own spelling of literals into the
  // text that MatchPicture returns.
  FInput[j - 1] = c;
  ++i;
  ++j;
}

// Skips, from k, the parts of the mask that may stay empty; answers where it
// stopped (term when everything left is optional).
int TwwPictureValidator::SkipOptional(int k, int term, int depth) const {
  if (depth > kMaxDepth) return k;
  while (k < term) {
    const char32_t c = M(k);
    if (c == '*' && !IsDigit(M(k + 1))) {
      k = GroupEnd(k + 1, term);
    } else if (c == '*') {
      int d = k + 1;
      while (IsDigit(M(d))) ++d;
      // A counted element can be left out here only if it is an optional part: "*3[#]" may stay
      // empty, "*3#" may not.
      if (M(d) != '[' || d >= term) break;
      k = GroupEnd(d, term);
    } else if (c == ',') {
      k = term;
    } else if (c == '[') {
      k = GroupEnd(k, term);
    } else if (c == '{') {
      const int end = GroupEnd(k, term);
      const int inner = end - 1;
      bool mayBeEmpty = false;
      int a = k + 1;
      // The test a <= inner admits an empty last alternative: in "{a,}" a reaches inner, nothing
      // is left to match, and the group may stay empty.
      while (a <= inner && !mayBeEmpty) {
        int altEnd = a;
        while (altEnd < inner && M(altEnd) != ',') altEnd = GroupEnd(altEnd, inner);
        if (SkipOptional(a, altEnd, depth + 1) >= altEnd) mayBeEmpty = true;
        a = altEnd + 1;
      }
      if (!mayBeEmpty) break;
      k = end;
    } else {
      break;
    }
  }
  return k;
}

TwwPicResult TwwPictureValidator::CheckComplete(TwwPicResult r, int term) const {
  if (!IsIncomplete(r)) return r;
  // With "#[#]" and the text "5", i is at '[' and the rest can stay empty, so the text is complete
  // although more may follow.
  return SkipOptional(i, term, 0) >= term ? prAmbiguous : r;
}

TwwPicResult TwwPictureValidator::Scan(int term, bool& spaceFlag) {
  // prEmpty lasts until the first element is matched. Iteration relies on it to tell input that
  // ran out between passes from input that ran out within one.
  TwwPicResult r = prEmpty;
  while (i < term && M(i) != ',') {
    if (j > static_cast<int>(FInput.size())) return CheckComplete(r, term);
    const char32_t c = In(j);
    switch (M(i)) {
      case '#':
        if (!IsDigit(c)) return prError;
        Consume(c);
        break;
      case '?':
        if (!IsLetter(c)) return prError;
        Consume(c);
        break;
      case '&':
        if (!IsLetter(c)) return prError;
        Consume(Upper(c));
        break;
      case '~':
        if (!IsLetter(c)) return prError;
        Consume(Lower(c));
        break;
      case '!':
        Consume(Upper(c));
        break;
      case '@':
        Consume(c);
        break;
      case '*':
        r = Iteration(term);
        if (!IsComplete(r)) return r;
        break;
      case '{':
        r = Group(term);
        if (!IsComplete(r)) return r;
        break;
      case '[':
        r = Group(term);
        if (IsIncomplete(r)) return r;
        // Process has put j back after the failure, so the optional part is skipped with nothing
        // read.
        if (r == prError) r = prAmbiguous;
        break;
      default: {
        if (M(i) == ';') ++i;
        const char32_t literal = M(i);
        const bool last = j == static_cast<int>(FInput.size());
        if (Upper(literal) == Upper(c)) {
          if (c == ' ' && last) spaceFlag = true;
          Consume(literal);
        } else if (!spaceFlag && c == ' ' && last) {
          // A space typed last stands for the literal due there: under "##-" the text "12 "
          // becomes "12-".
          Consume(literal);
        } else {
          return prError;
        }
        break;
      }
    }
    // After an ambiguous part more input could still belong to it, so nothing may be appended:
    // "*#-" with "12" ends as prIncompNoFill, while "##-" with "12" ends as prIncomplete and can
    // be filled to "12-".
    r = r == prAmbiguous ? prIncompNoFill : prIncomplete;
  }
  return r == prIncompNoFill ? prAmbiguous : prComplete;
}

TwwPicResult TwwPictureValidator::Group(int term) {
  const int t = GroupEnd(i, term);
  ++i;
  const TwwPicResult r = Process(t - 1);
  // On incomplete input i stays inside the group, where MatchPicture looks for literals to append.
  if (!IsIncomplete(r)) i = t;
  return r;
}

TwwPicResult TwwPictureValidator::Iteration(int term) {
  ++i;
  int n = 0;
  while (IsDigit(M(i))) {
    // The cap keeps n * 10 within int however many digits the mask has.
    n = std::min(n * 10 + static_cast<int>(M(i) - '0'), 1 << 20);
    ++i;
  }
  if (i > term) return prSyntax;
  const int k = i;
  const int e = GroupEnd(k, term);
  TwwPicResult r = prComplete;
  if (n > 0) {
    for (int count = 0; count < n; ++count) {
      i = k;
      const int before = j;
      r = Process(e);
      if (!IsComplete(r)) {
        // The input ran out between passes, with i still at the element: "*3#" with "12" stops
        // here on its third pass as prIncomplete.
        if (r == prEmpty) return M(i) == '[' ? prComplete : prIncomplete;
        return r;
      }
      // A pass that read nothing reads nothing again: the rest are the same.
      if (j == before) break;
    }
  } else {
    int before;
    // Without the comparison of j, an element that can match nothing would repeat for ever.
    do {
      i = k;
      before = j;
      r = Process(e);
    } while (j != before && IsComplete(r));
    // A failed last pass has read nothing, so the iteration succeeds with the passes before it.
    if (r == prEmpty || r == prError) r = prAmbiguous;
  }
  i = e;
  return r;
}

TwwPicResult TwwPictureValidator::Process(int term) {
  if (++FDepth > kMaxDepth) {
    --FDepth;
    return prSyntax;
  }
  struct TLeave {
    int& depth;
    ~TLeave() { --depth; }
  } leave{FDepth};
  bool incomplete = false;
  int incompleteI = 0;
  int incompleteJ = 0;
  int oldI = i;
  const int oldJ = j;
  TwwPicResult r;
  for (;;) {
    bool spaceFlag = false;
    r = Scan(term, spaceFlag);
    // An earlier alternative that got further into the text wins over a shorter complete one. For
    // "abc,a" and the text "ab", the first runs out at j = 3 and the second completes at j = 2, so
    // the answer stays prIncomplete.
    if (IsComplete(r) && incomplete && j < incompleteJ) {
      r = prIncomplete;
      j = incompleteJ;
    }
    if (r != prError && r != prIncomplete) break;
    // The first incomplete alternative is the one remembered, and its i is where filling starts.
    if (!incomplete && r == prIncomplete) {
      incomplete = true;
      incompleteI = i;
      incompleteJ = j;
    }
    i = oldI;
    j = oldJ;
    if (!SkipToComma(term)) {
      if (incomplete) {
        i = incompleteI;
        j = incompleteJ;
        return prIncomplete;
      }
      return r;
    }
    oldI = i;
  }
  // With "abc,ab" the text "ab" is complete by the second alternative but still open in the first,
  // so it is marked ambiguous and not filled.
  return r == prComplete && incomplete ? prAmbiguous : r;
}

TwwPicResult TwwPictureValidator::MatchPicture(String& Text, bool Fill) {
  // The two returns here leave Text untouched; past them it is rewritten from FInput, even on
  // prError.
  if (!SyntaxCheck()) return prSyntax;
  if (Text.empty()) return prEmpty;
  FInput = Decode(Text);
  const std::u32string kept = FInput;
  const int maskEnd = static_cast<int>(FMask.size()) + 1;
  i = 1;
  j = 1;
  FDepth = 0;
  TwwPicResult r = Process(maskEnd);
  if (r != prError && r != prSyntax && j <= static_cast<int>(FInput.size())) r = prError;
  if (r == prIncomplete && Fill) {
    bool appended = false;
    // Appends the run of literals at i: "##-##" with "12" gains the '-' and stops at the next '#'.
    while (i < maskEnd && !IsSpecial(M(i))) {
      if (M(i) == ';') ++i;
      if (i >= maskEnd) break;
      FInput += M(i);
      ++i;
      appended = true;
    }
    if (appended) {
      i = 1;
      j = 1;
      // The lengthened text is matched again from the start; if it fails, the text as it was given
      // comes back.
      r = Process(maskEnd);
      if (r == prError) {
        FInput = kept;
        r = prIncomplete;
      }
    }
  }
  if (r == prAmbiguous) r = prComplete;
  if (r == prIncompNoFill) r = prIncomplete;
  Text = Encode(FInput);
  return r;
}

bool TwwPictureValidator::AcceptsInput(String& Text, bool SuppressFill) {
  if (FMask.empty()) return true;
  // A malformed mask gives prSyntax and so blocks no typing here, whereas IsValidText refuses it.
  return MatchPicture(Text, (Options & 1) && !SuppressFill) != prError;
}

bool TwwPictureValidator::IsValidText(const String& Text) {
  if (FMask.empty()) return true;
  String copy = Text;
  const TwwPicResult r = MatchPicture(copy, false);
  return r == prComplete || r == prEmpty;
}
