/*
 * Stores and edits formatted text as three parallel sequences: the characters, a character format
 * index for each and a paragraph format index for each. Edits clamp their range, then change all
 * three alike, so that one position addresses the same character everywhere. Indices point into
 * the document's own format tables, which interning extends without moving existing entries;
 * content from another document must therefore be renumbered on the way in. Paragraph queries scan
 * for the CR that ends the paragraph and read the format there, or finalPara if there is none.
 */
#include "RtfDocument.h"

#include <algorithm>

#include "rtl/Utf8.h"

std::u32string Utf8ToU32(const String& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    long cp;
    pos += Utf8Decode(s, pos, cp);
    // A negative code from the decoder marks bytes that form no character; U+FFFD stands in for
    // them, so bad input still yields text.
    out.push_back(cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp));
  }
  return out;
}

namespace {
// Picks the sequence length by the size of the code point and spreads its bits in groups of six:
// U+4E2D becomes E4 B8 AD. Values above U+10FFFF recurse once with U+FFFD, which takes the
// three-byte branch.
void AppendUtf8(String& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    AppendUtf8(out, 0xFFFD);
  }
}
}  // namespace

String U32ToUtf8(const std::u32string& s) {
  String out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

RtfDocument::RtfDocument() {
  // Entry 0 of both tables must exist from the start: finalPara and defaultChar begin at 0, and
  // interning falls back to it.
  charFormats.push_back(RtfCharFormat{});
  paraFormats.push_back(RtfParaFormat{});
}

// Searches linearly, so equal formats share one index and can be compared by number. Once the
// table holds 0xFFFF entries, an unknown format gets index 0, the default, instead of an index
// that would overflow 16 bits.
std::uint16_t RtfDocument::InternChar(const RtfCharFormat& f) {
  for (std::size_t i = 0; i < charFormats.size(); ++i)
    if (charFormats[i] == f) return static_cast<std::uint16_t>(i);
  if (charFormats.size() >= 0xFFFF) return 0;
  charFormats.push_back(f);
  return static_cast<std::uint16_t>(charFormats.size() - 1);
}

std::uint16_t RtfDocument::InternPara(const RtfParaFormat& f) {
  for (std::size_t i = 0; i < paraFormats.size(); ++i)
    if (paraFormats[i] == f) return static_cast<std::uint16_t>(i);
  if (paraFormats.size() >= 0xFFFF) return 0;
  paraFormats.push_back(f);
  return static_cast<std::uint16_t>(paraFormats.size() - 1);
}

// A CR belongs to the paragraph it ends: in "ab", CR, "cd", position 2 gives 0 and position 4
// gives 3.
int RtfDocument::ParagraphStart(int pos) const {
  pos = std::clamp(pos, 0, Length());
  while (pos > 0 && text[static_cast<std::size_t>(pos - 1)] != U'\r') --pos;
  return pos;
}

int RtfDocument::ParagraphEnd(int pos) const {
  pos = std::clamp(pos, 0, Length());
  while (pos < Length() && text[static_cast<std::size_t>(pos)] != U'\r') ++pos;
  return pos;
}

std::uint16_t RtfDocument::ParaAt(int pos) const {
  int e = ParagraphEnd(pos);
  return e < Length() ? paraFmt[static_cast<std::size_t>(e)] : finalPara;
}

void RtfDocument::SetParaAt(int pos, std::uint16_t pf) {
  int e = ParagraphEnd(pos);
  // Only the entry on the CR is written; those on the paragraph's other characters are not
  // consulted by ParaAt.
  if (e < Length()) paraFmt[static_cast<std::size_t>(e)] = pf;
  else finalPara = pf;
}

std::uint16_t RtfDocument::CharFormatAt(int pos) const {
  if (text.empty()) return defaultChar;
  pos = std::clamp(pos, 0, Length());
  if (pos > 0 && text[static_cast<std::size_t>(pos - 1)] != U'\r') return charFmt[static_cast<std::size_t>(pos - 1)];
  if (pos < Length()) return charFmt[static_cast<std::size_t>(pos)];
  // Reached only at the end of text that closes with a CR; the empty last paragraph then continues
  // the format of that CR.
  return charFmt[static_cast<std::size_t>(pos - 1)];
}

void RtfDocument::ReplaceText(int from, int to, const std::u32string& s, std::uint16_t cf) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  // Must be read before the edit, because the CR that holds this format may lie in the removed
  // range.
  std::uint16_t pf = ParaAt(from);
  auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  // Removing a CR joins two paragraphs: the joined one keeps the format of
  // the paragraph that ends last. New CRs take the format of the paragraph
  // they split.
  text.replace(f, t - f, s);
  charFmt.erase(charFmt.begin() + static_cast<std::ptrdiff_t>(f), charFmt.begin() + static_cast<std::ptrdiff_t>(t));
  paraFmt.erase(paraFmt.begin() + static_cast<std::ptrdiff_t>(f), paraFmt.begin() + static_cast<std::ptrdiff_t>(t));
  charFmt.insert(charFmt.begin() + static_cast<std::ptrdiff_t>(f), s.size(), cf);
  paraFmt.insert(paraFmt.begin() + static_cast<std::ptrdiff_t>(f), s.size(), pf);
}

void RtfDocument::ReplaceWith(int from, int to, const RtfDocument& piece) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  // Map the piece's indices to this document's: its format 1 may become 4 here, or an existing
  // index if an equal format is already present.
  std::vector<std::uint16_t> cmap(piece.charFormats.size()), pmap(piece.paraFormats.size());
  for (std::size_t i = 0; i < cmap.size(); ++i) cmap[i] = InternChar(piece.charFormats[i]);
  for (std::size_t i = 0; i < pmap.size(); ++i) pmap[i] = InternPara(piece.paraFormats[i]);
  auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  text.replace(f, t - f, piece.text);
  charFmt.erase(charFmt.begin() + static_cast<std::ptrdiff_t>(f), charFmt.begin() + static_cast<std::ptrdiff_t>(t));
  paraFmt.erase(paraFmt.begin() + static_cast<std::ptrdiff_t>(f), paraFmt.begin() + static_cast<std::ptrdiff_t>(t));
  // The CRs of the piece keep their own paragraph formats; its last
  // paragraph joins the paragraph it lands in, whose format stays.
  std::vector<std::uint16_t> cf(piece.text.size()), pfs(piece.text.size());
  for (std::size_t i = 0; i < piece.text.size(); ++i) {
    cf[i] = cmap[piece.charFmt[i]];
    pfs[i] = pmap[piece.paraFmt[i]];
  }
  charFmt.insert(charFmt.begin() + static_cast<std::ptrdiff_t>(f), cf.begin(), cf.end());
  paraFmt.insert(paraFmt.begin() + static_cast<std::ptrdiff_t>(f), pfs.begin(), pfs.end());
}

RtfDocument RtfDocument::Slice(int from, int to) const {
  RtfDocument d;
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  // Copying the tables whole keeps the copied indices valid without renumbering.
  d.charFormats = charFormats;
  d.paraFormats = paraFormats;
  d.defaultChar = defaultChar;
  auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  d.text = text.substr(f, t - f);
  d.charFmt.assign(charFmt.begin() + static_cast<std::ptrdiff_t>(f), charFmt.begin() + static_cast<std::ptrdiff_t>(t));
  d.paraFmt.assign(paraFmt.begin() + static_cast<std::ptrdiff_t>(f), paraFmt.begin() + static_cast<std::ptrdiff_t>(t));
  // Taken from the paragraph containing `to`: slicing [0, 3) of "ab", CR, "cd" leaves an empty
  // last paragraph in the format of "cd".
  d.finalPara = ParaAt(to);
  return d;
}

String RtfDocument::Utf8(int from, int to) const {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  return U32ToUtf8(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

// The format tables, finalPara and defaultChar stay, so indices held elsewhere remain valid and
// new text starts in defaultChar.
void RtfDocument::Clear() {
  text.clear();
  charFmt.clear();
  paraFmt.clear();
}
