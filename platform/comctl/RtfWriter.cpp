// Writing a document as rich text format: code page 936, a font and colour
// table of what the text uses, paragraph properties in full after \pard and
// character properties as changes from run to run.

#include <algorithm>
#include <cstdio>

#include "RtfDocument.h"
#include "rtl/Gbk.h"

namespace {

// Turns a character range of a document into one RTF string. A first pass over the range gathers
// fonts and colours, because their tables stand before the text that refers to them by number. A
// second pass writes paragraph properties at each paragraph start, then character changes, then
// the character itself as plain ASCII, code page 936 bytes or a Unicode escape. The lambdas share
// the output string, the character state written so far and a flag saying that the last control
// word still needs a delimiting space.
void Hex(std::string& out, unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\'%02x", b);
  out += buf;
}

// Bytes of a name or text in code page 936, escaped.
void GbkEscaped(std::string& out, const String& utf8) {
  for (unsigned char b : Utf8ToGbk(utf8)) {
    if (b >= 0x80) Hex(out, b);
    else if (b == '\\' || b == '{' || b == '}') out += '\\', out += static_cast<char>(b);
    else out += static_cast<char>(b);
  }
}

void Unicode(std::string& out, char32_t c) {
  auto one = [&](unsigned v) {
    int s = v >= 0x8000 ? static_cast<int>(v) - 65536 : static_cast<int>(v);
    out += "\\u" + std::to_string(s) + "?";
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    one(0xD800 + static_cast<unsigned>(c >> 10));
    one(0xDC00 + static_cast<unsigned>(c & 0x3FF));
  } else {
    one(static_cast<unsigned>(c));
  }
}

// The charset is part of the key, so one face used with two charsets gets two table entries.
struct FontKey {
  String face;
  BYTE charset;
  bool operator==(const FontKey&) const = default;
};

}  // namespace

std::string WriteRtf(const RtfDocument& doc, int from, int to) {
  // A negative or too large end means the end of the document; a start past the end gives an empty
  // range.
  if (to < 0 || to > doc.Length()) to = doc.Length();
  from = std::clamp(from, 0, to);
  auto F = static_cast<std::size_t>(from), T = static_cast<std::size_t>(to);

  // Fonts and colours in use.
  std::vector<FontKey> fonts;
  std::vector<COLORREF> colors;
  auto fontOf = [&](const RtfCharFormat& cf) {
    FontKey k{cf.face, cf.charset};
    auto it = std::find(fonts.begin(), fonts.end(), k);
    if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
    fonts.push_back(k);
    return static_cast<int>(fonts.size() - 1);
  };
  // Returns a number counted from 1, because entry 0 of the written table is the empty one that
  // stands for the automatic colour.
  auto colorOf = [&](COLORREF c) {
    auto it = std::find(colors.begin(), colors.end(), c);
    if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
    colors.push_back(c);
    return static_cast<int>(colors.size());
  };
  // Registering this format first makes it font 0, the \deff0 default, and keeps the font list
  // non-empty for an empty range, since fonts[0] is read below.
  std::uint16_t firstCf = from < to ? doc.charFmt[F] : doc.CharFormatAt(from);
  fontOf(doc.charFormats[firstCf]);
  for (std::size_t i = F; i < T; ++i) {
    const RtfCharFormat& cf = doc.charFormats[doc.charFmt[i]];
    fontOf(cf);
    if (!cf.autoColor) colorOf(cf.color);
    if (!cf.autoBackColor) colorOf(cf.backColor);
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].charset) + " ";
    GbkEscaped(out, fonts[i].face);
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    out += "{\\colortbl ;";
    for (COLORREF c : colors)
      out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
             std::to_string(GetBValue(c)) + ";";
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";

  // Character state as written so far (RTF's defaults at the start).
  RtfCharFormat cur;
  cur.face = fonts[0].face;
  cur.charset = fonts[0].charset;
  // 240 twips are 12 points, the size RTF assumes without \fs, so text of that size needs no size
  // word.
  cur.sizeTwips = 240;
  int curFont = 0;
  bool needSpace = false;

  auto paraProps = [&](const RtfParaFormat& pf) {
    out += "\\pard";
    switch (pf.alignment) {
      case PFA_CENTER: out += "\\qc"; break;
      case PFA_RIGHT: out += "\\qr"; break;
      case PFA_JUSTIFY: out += "\\qj"; break;
      default: break;
    }
    // RTF measures the first line relative to \li. With startIndent 0 and offset 360 this gives
    // \fi-360\li360: the first line starts at 0 and later lines at 360.
    LONG li = pf.startIndent + pf.offset, fi = -pf.offset;
    if (fi) out += "\\fi" + std::to_string(fi);
    if (li) out += "\\li" + std::to_string(li);
    if (pf.rightIndent) out += "\\ri" + std::to_string(pf.rightIndent);
    if (pf.spaceBefore) out += "\\sb" + std::to_string(pf.spaceBefore);
    if (pf.spaceAfter) out += "\\sa" + std::to_string(pf.spaceAfter);
    // With \slmult1, 240 is single spacing, so 360 is one and a half lines. Rule 5 counts
    // twentieths of a line: 20 * 12 = 240. A negative \sl means an exact height, a positive one
    // with \slmult0 a minimum.
    switch (pf.lineSpacingRule) {
      case 1: out += "\\sl360\\slmult1"; break;
      case 2: out += "\\sl480\\slmult1"; break;
      case 3: out += "\\sl" + std::to_string(pf.lineSpacing) + "\\slmult0"; break;
      case 4: out += "\\sl-" + std::to_string(pf.lineSpacing) + "\\slmult0"; break;
      case 5: out += "\\sl" + std::to_string(pf.lineSpacing * 12) + "\\slmult1"; break;
      default: break;
    }
    for (LONG t : pf.tabs) out += "\\tx" + std::to_string(t);
    needSpace = true;
    // The numbering group comes last: text may follow its brace directly.
    if (pf.numbering == PFN_BULLET) {
      out += "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}";
      needSpace = false;
    }
  };
  // Writes the differences from cur, then makes cur the new format. \pard leaves character
  // properties alone, so cur stays valid across paragraphs.
  auto charProps = [&](const RtfCharFormat& cf) {
    std::string s;
    int f = fontOf(cf);
    if (f != curFont) s += "\\f" + std::to_string(f);
    // \fs counts half-points, which are 10 twips: 210 twips give \fs21, or 10.5 points.
    if (cf.sizeTwips != cur.sizeTwips) s += "\\fs" + std::to_string(std::max(1, (cf.sizeTwips + 5) / 10));
    if (cf.autoColor != cur.autoColor || cf.color != cur.color)
      s += "\\cf" + std::to_string(cf.autoColor ? 0 : colorOf(cf.color));
    if (cf.autoBackColor != cur.autoBackColor || cf.backColor != cur.backColor)
      s += "\\highlight" + std::to_string(cf.autoBackColor ? 0 : colorOf(cf.backColor));
    auto eff = [&](DWORD e, const char* on, const char* off) {
      if ((cf.effects & e) != (cur.effects & e)) s += (cf.effects & e) ? on : off;
    };
    eff(CFE_BOLD, "\\b", "\\b0");
    eff(CFE_ITALIC, "\\i", "\\i0");
    eff(CFE_UNDERLINE, "\\ul", "\\ulnone");
    eff(CFE_STRIKEOUT, "\\strike", "\\strike0");
    eff(CFE_PROTECTED, "\\protect", "\\protect0");
    if (cf.offset != cur.offset) s += cf.offset >= 0 ? "\\up" + std::to_string(cf.offset / 10) : "\\dn" + std::to_string(-cf.offset / 10);
    if (!s.empty()) {
      out += s;
      needSpace = true;
    }
    cur = cf;
    curFont = f;
  };

  bool paraOpen = false;
  // The pass at i == T does work when the range is empty or ends just after a paragraph mark: it
  // opens that last paragraph with its properties and character format.
  for (std::size_t i = F; i <= T; ++i) {
    if (!paraOpen) {
      paraProps(doc.paraFormats[doc.ParaAt(static_cast<int>(i))]);
      paraOpen = true;
      if (i == T) {
        charProps(doc.charFormats[doc.CharFormatAt(static_cast<int>(i))]);
        break;
      }
    }
    if (i == T) break;
    char32_t c = doc.text[i];
    charProps(doc.charFormats[doc.charFmt[i]]);
    if (c == U'\r') {
      out += "\\par\r\n";
      needSpace = false;
      paraOpen = false;
      continue;
    }
    if (c == U'\t' || c == U'\v') {
      out += c == U'\t' ? "\\tab" : "\\line";
      needSpace = true;
      continue;
    }
    // Without the space a letter after a control word would be read as part of it; the reader
    // swallows the space.
    if (needSpace) {
      out += ' ';
      needSpace = false;
    }
    if (c == U'\\' || c == U'{' || c == U'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      bool gbkFont = cur.charset == GB2312_CHARSET || cur.charset == DEFAULT_CHARSET;
      String one = U32ToUtf8(std::u32string(1, c));
      std::string g = gbkFont ? Utf8ToGbk(one) : std::string();
      if (gbkFont && !(g.size() == 1 && g[0] == '?')) {
        for (unsigned char b : g) Hex(out, b);
      } else {
        Unicode(out, c);
      }
    }
  }
  out += "\\par\r\n}\r\n";
  return out;
}
