#include "Pinyin.h"

#include "rtl/Gbk.h"
#include "rtl/Utf8.h"

// Generated at build time: 32 rows (lead bytes 0xD8..0xF7) of 94 cells
// (trail bytes 0xA1..0xFE).
extern const char PinyinLevel2Initials[];

namespace {

// Level 1 (0xB0A1-0xD7F9): the last code of each letter's range. The ranges
// are whole numeric intervals, so GBK extension characters whose codes fall
// inside one (trail bytes 0x40-0xA0) take its letter too.
struct Level1Range {
  int Last;
  char Letter;
};
constexpr Level1Range kLevel1[] = {
    {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'},
    {0xB8C0, 'F'}, {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'},
    {0xC2E7, 'L'}, {0xC4C2, 'M'}, {0xC5B5, 'N'}, {0xC5BD, 'O'}, {0xC6D9, 'P'},
    {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'}, {0xCDD9, 'T'}, {0xCEF3, 'W'},
    {0xD1B8, 'X'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'}};

constexpr int kLevel1First = 0xB0A1;
constexpr int kLevel2First = 0xD8A1;
constexpr int kLevel2Last = 0xF7FE;

}  // namespace

char PinyinInitialOfCode(int code) {
  if (code < kLevel1First) return ' ';
  for (const Level1Range& r : kLevel1)
    if (code <= r.Last) return r.Letter;
  if (code < kLevel2First || code > kLevel2Last) return ' ';
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (trail < 0xA1 || trail > 0xFE) return ' ';
  return PinyinLevel2Initials[(lead - 0xD8) * 94 + (trail - 0xA1)];
}

char PinyinInitialOf(const String& text) {
  const std::string gbk = Utf8ToGbk(text);
  // A one-byte text pairs its byte with the terminating zero.
  const int lead = gbk.empty() ? 0 : static_cast<unsigned char>(gbk[0]);
  const int trail = gbk.size() < 2 ? 0 : static_cast<unsigned char>(gbk[1]);
  return PinyinInitialOfCode(lead * 256 + trail);
}

String PinyinInitials(const String& text) {
  String out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = Utf8CharSize(text, pos);
    const String ch = text.substr(pos, len);
    pos += len;
    // A character that GBK cannot hold converts to '?', which has no
    // initial, so it is kept as it is.
    const char initial = PinyinInitialOf(ch);
    if (initial == ' ')
      out += ch;
    else
      out += initial;
  }
  return out;
}
