/*
 * Turns ranges of a formatted document into positioned lines and paints them through GDI. Lines
 * walks the paragraphs with one running y, and LayoutParagraph measures the characters, breaks
 * them into RtfLine records and adds their heights to that y. Draw relies on those records alone
 * for positions, so it must get the same document, unchanged since the layout. Fonts and their
 * metrics are cached by character format for the life of the object, and measuring and painting
 * share the font cache.
 */
#include "RtfLayout.h"

#include <algorithm>
#include <cstring>

RtfLayout::RtfLayout(HDC dc, int dpiX, int dpiY) : dc_(dc), dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96) {}

RtfLayout::~RtfLayout() {
  // The object owns the fonts it hands out through Font, so callers must not delete them or use
  // them after this.
  for (auto& f : fonts_) DeleteObject(f.second);
}

// Looks the format up in a linear cache before creating a font. Colors are left out of the
// comparison, so runs that differ only in color share one handle. An index past the table falls
// back to format 0.
HFONT RtfLayout::Font(const RtfDocument& doc, std::uint16_t cf) {
  const RtfCharFormat& f = doc.charFormats[cf < doc.charFormats.size() ? cf : 0];
  for (auto& e : fonts_) {
    const RtfCharFormat& k = e.first;
    if (k.face == f.face && k.sizeTwips == f.sizeTwips && k.effects == f.effects && k.charset == f.charset)
      return e.second;
  }
  LOGFONT lf;
  // A negative height asks GDI for the character height rather than the cell height. 240 twips at
  // 96 dpi give -16.
  lf.lfHeight = -std::max(1, MulDiv(f.sizeTwips, dpiY_, 1440));
  lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
  lf.lfUnderline = (f.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
  lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = f.charset;
  std::strncpy(lf.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
  HFONT h = CreateFontIndirect(&lf);
  fonts_.emplace_back(f, h);
  return h;
}

// Selects the font only on a cache miss and puts the old one back at once. The ascent is kept at 1
// or more, which lets LayoutParagraph read an ascent of 0 as a line without characters.
RtfLayout::Metrics RtfLayout::FontMetrics(const RtfDocument& doc, std::uint16_t cf) {
  const RtfCharFormat& f = doc.charFormats[cf < doc.charFormats.size() ? cf : 0];
  for (auto& e : metrics_)
    if (e.first.face == f.face && e.first.sizeTwips == f.sizeTwips && e.first.effects == f.effects) return e.second;
  HGDIOBJ old = SelectObject(dc_, Font(doc, cf));
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  SelectObject(dc_, old);
  Metrics m{std::max<int>(1, tm.tmAscent), std::max<int>(0, tm.tmDescent)};
  metrics_.emplace_back(f, m);
  return m;
}

namespace {
// Text in this range may break before or after each character, without a space. U+4E00 is inside,
// Latin letters are not.
bool IsCjk(char32_t c) { return c >= 0x2E80 && c < 0xFFF0; }
}  // namespace

void RtfLayout::LayoutParagraph(const RtfDocument& doc, int ps, int pe, int width, int& y,
                                std::vector<RtfLine>& out) {
  const RtfParaFormat& pf = doc.paraFormats[doc.ParaAt(ps)];
  const int n = pe - ps;
  // Widths of the characters, measured run by run.
  std::vector<int> w(static_cast<std::size_t>(n), 0);
  // Tabs and line breaks keep width 0 here: a tab's width depends on where it lands on the line,
  // so it is worked out during breaking.
  for (int i = 0; i < n;) {
    char32_t c = doc.text[static_cast<std::size_t>(ps + i)];
    if (c == U'\t' || c == U'\v') {
      ++i;
      continue;
    }
    std::uint16_t cf = doc.charFmt[static_cast<std::size_t>(ps + i)];
    int j = i;
    while (j < n && doc.charFmt[static_cast<std::size_t>(ps + j)] == cf) {
      char32_t d = doc.text[static_cast<std::size_t>(ps + j)];
      if (d == U'\t' || d == U'\v') break;
      ++j;
    }
    String s = doc.Utf8(ps + i, ps + j);
    std::vector<INT> dx(static_cast<std::size_t>(j - i) + 1, 0);
    HGDIOBJ old = SelectObject(dc_, Font(doc, cf));
    INT fit = 0;
    SIZE sz;
    GetTextExtentExPoint(dc_, s.c_str(), static_cast<int>(s.size()), 0x3FFFFFFF, &fit, dx.data(), &sz);
    SelectObject(dc_, old);
    int prev = 0;
    // The extents are cumulative, so a character's width is the difference from the one before: 7,
    // 12, 20 become 7, 5, 8. Characters past the fitted count get width 0.
    for (int k = 0; k < j - i; ++k) {
      int e = k < fit ? dx[static_cast<std::size_t>(k)] : prev;
      w[static_cast<std::size_t>(i + k)] = std::max(0, e - prev);
      prev = e;
    }
    i = j;
  }

  // startIndent belongs to the first line, and offset moves the other lines relative to it.
  int firstLeft = TwipsX(pf.startIndent);
  int restLeft = TwipsX(pf.startIndent + pf.offset);
  int right = width - TwipsX(pf.rightIndent);
  if (pf.numbering == PFN_BULLET) {
    std::uint16_t cf = n > 0 ? doc.charFmt[static_cast<std::size_t>(ps)] : doc.CharFormatAt(ps);
    HGDIOBJ old = SelectObject(dc_, Font(doc, cf));
    SIZE sz{};
    GetTextExtentPoint32(dc_, "\xE2\x80\xA2 ", 4, &sz);
    SelectObject(dc_, old);
    // Text after a bullet starts at the indent of the other lines, or right behind the bullet if
    // that is wider. With indents 0 and 24 and a bullet 12 wide, it starts at 24.
    firstLeft = std::max(restLeft, firstLeft + static_cast<int>(sz.cx));
  }
  auto nextTab = [&](int x) {
    for (LONG t : pf.tabs) {
      int tx = TwipsX(t);
      if (tx > x) return tx;
    }
    // Past the listed stops, tabs fall on every half inch. At 96 dpi the step is 48, so x = 50
    // goes to 96, and x = 48 also goes to 96 because a tab must advance.
    int step = std::max(1, TwipsX(720));
    return (x / step + 1) * step;
  };

  y += TwipsY(pf.spaceBefore);
  bool hasCr = pe < doc.Length();
  int i = ps;
  bool first = true;
  // Runs at least once, so an empty paragraph still gets a line. A line break at the very end of
  // the paragraph leads to one more line for what follows it.
  do {
    RtfLine L;
    L.start = i;
    L.paraStart = first;
    int left = first ? firstLeft : restLeft;
    int avail = std::max(right - left, 1);
    std::vector<int> xs;
    int x = 0, j = i, lastBreak = -1;
    bool hardBreak = false;
    for (; j < pe; ++j) {
      char32_t c = doc.text[static_cast<std::size_t>(j)];
      if (c == U'\v') {
        xs.push_back(x);
        ++j;
        hardBreak = true;
        break;
      }
      int cw = c == U'\t' ? nextTab(left + x) - (left + x) : w[static_cast<std::size_t>(j - ps)];
      // Spaces may hang past the right edge, and the first character is taken whatever its width,
      // so each pass moves forward. With widths of 10 and 40 available, "ab cd" overflows at d and
      // goes back to the break after the space, leaving "ab ". A word without a break is cut where
      // it overflows.
      if (x + cw > avail && j > i && c != U' ') {
        if (IsCjk(c)) lastBreak = std::max(lastBreak, j);
        if (lastBreak > i) j = lastBreak;
        break;
      }
      if (IsCjk(c) && j > i) lastBreak = j;
      xs.push_back(x);
      x += cw;
      if (c == U' ' || c == U'\t' || IsCjk(c)) lastBreak = j + 1;
    }
    // Going back to a break leaves positions of characters that now belong to the next line; they
    // are cut off here. x still counts them, so endX is computed afresh.
    xs.resize(static_cast<std::size_t>(j - i));
    // x past the last character kept.
    int endX = 0;
    if (j > i) {
      int k = j - 1;
      char32_t c = doc.text[static_cast<std::size_t>(k)];
      int cw = c == U'\t' ? nextTab(left + xs.back()) - (left + xs.back())
               : c == U'\v' ? 0 : w[static_cast<std::size_t>(k - ps)];
      endX = xs.back() + cw;
    }
    bool last = j >= pe && !hardBreak;
    if (last && hasCr) {
      // The CR has no width but needs its own entry, so that xs holds one more entry than the line
      // has characters. "ab" with widths of 10 and a CR gives 0, 10, 20, 20.
      xs.push_back(endX);  // the CR
      ++j;
    }
    L.end = j;
    xs.push_back(endX);
    // Line height from the fonts on it.
    int asc = 0, desc = 0;
    for (int k = L.start; k < L.end; ++k) {
      Metrics m = FontMetrics(doc, doc.charFmt[static_cast<std::size_t>(k)]);
      asc = std::max(asc, m.ascent);
      desc = std::max(desc, m.descent);
    }
    // Reached only by a line without any character, which takes its height from the format at that
    // position.
    if (asc == 0) {
      Metrics m = FontMetrics(doc, doc.CharFormatAt(L.start));
      asc = m.ascent;
      desc = m.descent;
    }
    // Alignment of the text without its trailing blanks.
    int visible = endX;
    // Blanks at the end must not push centered or right-aligned text to the left. Tabs count as
    // visible.
    for (int k = j - 1; k >= L.start; --k) {
      char32_t c = doc.text[static_cast<std::size_t>(k)];
      if (c != U' ' && c != U'\r' && c != U'\v') break;
      visible = xs[static_cast<std::size_t>(k - L.start)];
    }
    int shift = 0;
    if (pf.alignment == PFA_CENTER) shift = std::max(0, (avail - visible) / 2);
    else if (pf.alignment == PFA_RIGHT) shift = std::max(0, avail - visible);
    L.left = left + shift;
    L.xs = std::move(xs);
    L.ascent = asc;
    L.height = asc + desc;
    // Line spacing: 1 one and a half, 2 double, 3 at least and 4 exactly
    // dyLineSpacing twips, 5 dyLineSpacing / 20 lines.
    switch (pf.lineSpacingRule) {
      case 1: L.height = L.height * 3 / 2; break;
      case 2: L.height *= 2; break;
      case 3: L.height = std::max(L.height, TwipsY(pf.lineSpacing)); break;
      case 4: L.height = std::max(1, TwipsY(pf.lineSpacing)); break;
      // In twentieths of a line: a height of 16 with a value of 30 becomes 24. The ascent stays as
      // it was under each rule, so added space falls below the text.
      case 5: L.height = std::max(1, static_cast<int>(L.height * pf.lineSpacing / 20)); break;
      default: break;
    }
    L.y = y;
    y += L.height;
    out.push_back(std::move(L));
    i = j;
    first = false;
    if (last) break;
  } while (i <= pe);
  y += TwipsY(pf.spaceAfter);
}

std::vector<RtfLine> RtfLayout::Lines(const RtfDocument& doc, int from, int to, int width, int* height) {
  std::vector<RtfLine> out;
  int y = 0;
  int p = doc.ParagraphStart(from);
  to = std::clamp(to, p, doc.Length());
  while (true) {
    int pe = doc.ParagraphEnd(p);
    LayoutParagraph(doc, p, pe, width, y, out);
    // A paragraph starting exactly at `to` is still laid out, which gives the empty paragraph
    // after a final CR its line.
    if (pe >= doc.Length() || pe + 1 > to) break;
    p = pe + 1;
  }
  if (height) *height = y;
  return out;
}

void RtfLayout::Draw(const RtfDocument& doc, const std::vector<RtfLine>& lines, int dx, int dy, int selFrom,
                     int selTo, int stop) {
  int oldMode = SetBkMode(dc_, TRANSPARENT);
  // Baseline alignment lets pieces in different fonts on one line share the same y.
  UINT oldAlign = SetTextAlign(dc_, TA_LEFT | TA_BASELINE);
  COLORREF oldColor = GetTextColor(dc_);
  HGDIOBJ oldFont = GetCurrentObject(dc_, OBJ_FONT);
  for (const RtfLine& L : lines) {
    int top = dy + L.y;
    int base = top + L.ascent;
    int end = std::min(L.end, stop);
    if (L.paraStart && doc.paraFormats[doc.ParaAt(L.start)].numbering == PFN_BULLET) {
      std::uint16_t cf = doc.CharFormatAt(L.start + (L.start < doc.Length() && doc.text[static_cast<std::size_t>(L.start)] != U'\r' ? 1 : 0));
      SelectObject(dc_, Font(doc, cf));
      const RtfCharFormat& f = doc.charFormats[cf];
      SetTextColor(dc_, f.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : f.color);
      // The bullet stands at the paragraph's start indent and does not follow the shift that
      // centering or right alignment gives the text.
      TextOut(dc_, dx + TwipsX(doc.paraFormats[doc.ParaAt(L.start)].startIndent), base, "\xE2\x80\xA2", 3);
    }
    for (int k = L.start; k < end;) {
      std::uint16_t cf = doc.charFmt[static_cast<std::size_t>(k)];
      bool sel = k >= selFrom && k < selTo;
      // A run ends where the format changes or the selection starts or ends, so one background and
      // one text color serve all of it.
      int j = k + 1;
      while (j < end && doc.charFmt[static_cast<std::size_t>(j)] == cf && ((j >= selFrom && j < selTo) == sel)) ++j;
      int x0 = dx + L.left + L.xs[static_cast<std::size_t>(k - L.start)];
      int x1 = dx + L.left + L.xs[static_cast<std::size_t>(j - L.start)];
      const RtfCharFormat& f = doc.charFormats[cf];
      if (sel || !f.autoBackColor) {
        // A selected CR has no width of its own; the 4 units make it visible, even in an empty
        // paragraph.
        RECT r{x0, top, std::max(x1, x0 + (sel && doc.text[static_cast<std::size_t>(j - 1)] == U'\r' ? 4 : 0)), top + L.height};
        HBRUSH b = CreateSolidBrush(sel ? GetSysColor(COLOR_HIGHLIGHT) : f.backColor);
        FillRect(dc_, &r, b);
        DeleteObject(b);
      }
      // Text without tabs, breaks and the CR, drawn piece by piece.
      SelectObject(dc_, Font(doc, cf));
      SetTextColor(dc_, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : f.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : f.color);
      int a = k;
      while (a < j) {
        while (a < j) {
          char32_t c = doc.text[static_cast<std::size_t>(a)];
          if (c != U'\t' && c != U'\v' && c != U'\r') break;
          ++a;
        }
        int b = a;
        while (b < j) {
          char32_t c = doc.text[static_cast<std::size_t>(b)];
          if (c == U'\t' || c == U'\v' || c == U'\r') break;
          ++b;
        }
        if (b > a) {
          String s = doc.Utf8(a, b);
          // Each piece starts at its measured x, so rounding inside one piece does not move the
          // next. A positive offset raises the text, as y grows downwards.
          TextOut(dc_, dx + L.left + L.xs[static_cast<std::size_t>(a - L.start)], base - TwipsY(f.offset), s.c_str(),
                  static_cast<int>(s.size()));
        }
        a = b;
      }
      k = j;
    }
  }
  // The cached font must leave the DC before it can be deleted, and the caller gets its colors and
  // modes back.
  SelectObject(dc_, oldFont);
  SetTextColor(dc_, oldColor);
  SetTextAlign(dc_, oldAlign);
  SetBkMode(dc_, oldMode);
}
