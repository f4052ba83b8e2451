/*
 * Turns the tree of a parsed page into a flat list of positioned boxes, then paints that list and
 * finds links in it. SetHtml builds the tree, Layout walks it with a TWebLayouter for a given
 * width, and Paint and LinkAt read the boxes Layout left behind, so Layout has to run again after
 * a new page or width. Styles are passed down by value, while boxes refer to fonts, images and
 * links by index into the page's lists. Table cells get nested layouters, first on scratch lists
 * to learn column widths, then on the real list.
 */
#include "web/WebPage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <tuple>

namespace {

constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kLink = RGB(0, 0, 238);
constexpr COLORREF kBorder = RGB(128, 128, 128);
constexpr int kPageMargin = 8;
// Tables nested deeper than this are laid out as plain blocks, which bounds the measuring work,
// since a nested table is measured again for each table around it.
constexpr int kMaxTableNesting = 6;
constexpr size_t kMaxTokenChars = 256;

String Lower(String s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

String Trim(const String& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The code point at s[i] and its length in bytes; bad bytes count as one.
unsigned DecodeAt(const String& s, size_t i, size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    len = 1;
    return c;
  }
  // The lead byte gives the length, and the mask keeps its payload bits: for E4 B8 AD n is 3, the
  // mask 0x0F leaves 4, and two rounds of six bits give 0x138 and then 0x4E2D. A stray
  // continuation byte, or a sequence cut off by the end of the text, yields U+FFFD and a length of
  // one byte, so a caller still moves on.
  int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n == 1 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  unsigned cp = c & (0x3F >> (n - 1));
  for (int k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  len = static_cast<size_t>(n);
  return cp;
}

// Characters a line may break before and after: Chinese, Japanese and
// Korean characters and full-width forms.
bool IsIdeographic(unsigned cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || cp >= 0x20000;
}

// Punctuation that never starts a line; it stays with the character before.
bool NoBreakBefore(unsigned cp) {
  switch (cp) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF01:
    case 0xFF09: case 0x300B: case 0x300D: case 0x300F: case 0x201D: case 0x2019: case 0x2026: case 0x3011:
    case ',': case '.': case ';': case ':': case '?': case '!': case ')':
      return true;
    default:
      return false;
  }
}

bool IsSpaceCp(unsigned cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f'; }

// A length: "120", "120px", "50%"; percentages of `whole`. -1 when absent
// or not understood.
int ParseLength(const String& text, int whole, int em = 16) {
  String t = Lower(Trim(text));
  if (t.empty()) return -1;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // Callers test for a negative result, so an absent or unusable value has to stay apart from a
  // real 0. With whole at 600, "50%" gives 300; "12pt" gives 16, and "1.5em" gives 24 at the
  // default em. Unknown units give -1.
  if (end == t.c_str() || v < 0 || v > 100000) return -1;
  String unit = Trim(String(end));
  if (unit == "%") return static_cast<int>(whole * v / 100);
  if (unit == "pt") return static_cast<int>(v * 4 / 3 + 0.5);
  if (unit == "em") return static_cast<int>(v * em + 0.5);
  if (unit.empty() || unit == "px") return static_cast<int>(v + 0.5);
  return -1;
}

// The look that content inherits. It is copied on the way down the tree, so a change made for one
// element does not reach its siblings. Link is an index into the page's links, with -1 for none.
struct TStyle {
  TWebFont Font;
  COLORREF Color = kText;
  int Align = 0;  // 0 left, 1 centre, 2 right
  int Link = -1;
  bool Pre = false;
  COLORREF Background = CLR_NONE;  // of the element itself, not inherited
};

int AlignOf(const String& v, int current) {
  String a = Lower(Trim(v));
  if (a == "center" || a == "middle") return 1;
  if (a == "right") return 2;
  if (a == "left" || a == "justify") return 0;
  return current;
}

String FirstFamily(const String& list) {
  String f = list.substr(0, list.find(','));
  f = Trim(f);
  if (f.size() >= 2 && (f[0] == '"' || f[0] == '\'')) f = f.substr(1, f.size() - 2);
  String l = Lower(f);
  if (l == "monospace") return "Courier New";
  if (l == "sans-serif") return "Arial";
  if (l == "serif") return "Times New Roman";
  return f;
}

// The declarations of a style attribute that this view understands.
void ApplyStyleAttr(const String& css, TStyle& st, int parentSize) {
  // Declarations are applied in order, so a later one overwrites an earlier one. A colour or size
  // that cannot be read leaves the style as it was.
  size_t p = 0;
  while (p < css.size()) {
    size_t e = css.find(';', p);
    if (e == String::npos) e = css.size();
    String decl = css.substr(p, e - p);
    p = e + 1;
    size_t colon = decl.find(':');
    if (colon == String::npos) continue;
    String name = Lower(Trim(decl.substr(0, colon)));
    String value = Trim(decl.substr(colon + 1));
    String lv = Lower(value);
    size_t imp = lv.find("!important");
    if (imp != String::npos) {
      value = Trim(value.substr(0, imp));
      lv = Lower(value);
    }
    if (name == "color") {
      COLORREF c = WebParseColor(value);
      if (c != CLR_NONE) st.Color = c;
    } else if (name == "background-color" || name == "background") {
      COLORREF c = WebParseColor(name == "background" ? value.substr(0, value.find(' ')) : value);
      if (c != CLR_NONE) st.Background = c;
    } else if (name == "font-size") {
      static const std::pair<const char*, int> kw[] = {{"xx-small", 9}, {"x-small", 10}, {"small", 13},
                                                       {"medium", 16},  {"large", 18},   {"x-large", 24},
                                                       {"xx-large", 32}, {"smaller", -1}, {"larger", -2}};
      // In the table -1 and -2 stand for sizes relative to the parent: from 20, "smaller" gives 16
      // and "larger" gives 24. Anything that is not a keyword goes through ParseLength, where both
      // percentages and em count from the parent's size.
      int size = -1;
      for (const auto& k : kw)
        if (lv == k.first) size = k.second == -1 ? parentSize * 5 / 6 : k.second == -2 ? parentSize * 6 / 5 : k.second;
      if (size < 0) size = ParseLength(lv, parentSize, parentSize);
      if (size > 0) st.Font.Size = std::clamp(size, 6, 200);
    } else if (name == "font-weight") {
      st.Font.Bold = lv == "bold" || lv == "bolder" || std::atoi(lv.c_str()) >= 600;
    } else if (name == "font-style") {
      st.Font.Italic = lv == "italic" || lv == "oblique";
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      if (lv.find("underline") != String::npos) st.Font.Underline = true;
      if (lv == "none") st.Font.Underline = false;
    } else if (name == "text-align") {
      st.Align = AlignOf(lv, st.Align);
    } else if (name == "font-family") {
      String f = FirstFamily(value);
      if (!f.empty()) st.Font.Face = f;
    }
  }
}

bool IsBlockTag(const String& t) {
  static const char* const v[] = {"html", "body", "div", "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li",
                                  "dl", "dt", "dd", "blockquote", "center", "pre", "form", "address", "section",
                                  "article", "header", "footer", "nav", "main", "aside", "figure", "figcaption",
                                  "fieldset", "noscript", "caption", "tr", "td", "th", "thead", "tbody", "tfoot",
                                  "listing", "xmp", "menu", "dir"};
  for (const char* n : v)
    if (t == n) return true;
  return false;
}

bool IsHidden(const String& t) {
  static const char* const v[] = {"head", "script", "style", "title", "meta", "link", "select", "option",
                                  "iframe", "object", "embed", "applet", "template", "input", "button",
                                  "textarea", "map", "area", "param", "base", "frameset", "frame"};
  for (const char* n : v)
    if (t == n) return true;
  return false;
}

}  // namespace

// Fonts are looked up by this order, so it has to cover each property that CreateFont gets in
// FontIndex. Two fonts that differ in a property left out here would share one handle.
bool TWebFont::operator<(const TWebFont& o) const {
  return std::tie(Face, Size, Bold, Italic, Underline) < std::tie(o.Face, o.Size, o.Bold, o.Italic, o.Underline);
}

COLORREF WebParseColor(const String& Text) {
  String t = Lower(Trim(Text));
  if (t.empty()) return CLR_NONE;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  String h = t[0] == '#' ? t.substr(1) : t;
  bool allHex = !h.empty() && std::all_of(h.begin(), h.end(), [&](char c) { return hex(c) >= 0; });
  // Six hex digits are accepted with or without the hash, three with it alone. "#0af" is doubled
  // to "00aaff" and becomes red 0, green 170, blue 255.
  if (allHex && (h.size() == 6 || (h.size() == 3 && t[0] == '#'))) {
    if (h.size() == 3) h = String{h[0], h[0], h[1], h[1], h[2], h[2]};
    return RGB(hex(h[0]) * 16 + hex(h[1]), hex(h[2]) * 16 + hex(h[3]), hex(h[4]) * 16 + hex(h[5]));
  }
  if (t.compare(0, 4, "rgb(") == 0) {
    int v[3] = {0, 0, 0};
    size_t p = 4;
    // Components are limited to 0 to 255, so "rgb(300, -5, 20)" gives 255, 0, 20. When a number is
    // missing the result is CLR_NONE, which callers take as no colour given.
    for (int k = 0; k < 3; ++k) {
      char* end = nullptr;
      long x = std::strtol(t.c_str() + p, &end, 10);
      if (end == t.c_str() + p) return CLR_NONE;
      v[k] = static_cast<int>(std::clamp(x, 0L, 255L));
      p = static_cast<size_t>(end - t.c_str());
      while (p < t.size() && (t[p] == ',' || t[p] == ' ' || t[p] == '%')) ++p;
    }
    return RGB(v[0], v[1], v[2]);
  }
  static const std::pair<const char*, COLORREF> kNames[] = {
      {"black", RGB(0, 0, 0)},         {"white", RGB(255, 255, 255)}, {"red", RGB(255, 0, 0)},
      {"green", RGB(0, 128, 0)},       {"blue", RGB(0, 0, 255)},      {"yellow", RGB(255, 255, 0)},
      {"navy", RGB(0, 0, 128)},        {"maroon", RGB(128, 0, 0)},    {"purple", RGB(128, 0, 128)},
      {"olive", RGB(128, 128, 0)},     {"teal", RGB(0, 128, 128)},    {"silver", RGB(192, 192, 192)},
      {"gray", RGB(128, 128, 128)},    {"grey", RGB(128, 128, 128)},  {"lime", RGB(0, 255, 0)},
      {"aqua", RGB(0, 255, 255)},      {"fuchsia", RGB(255, 0, 255)}, {"orange", RGB(255, 165, 0)},
      {"brown", RGB(165, 42, 42)},     {"pink", RGB(255, 192, 203)},  {"darkred", RGB(139, 0, 0)},
      {"darkblue", RGB(0, 0, 139)},    {"darkgreen", RGB(0, 100, 0)}, {"lightgrey", RGB(211, 211, 211)},
      {"lightgray", RGB(211, 211, 211)}, {"gold", RGB(255, 215, 0)},  {"cyan", RGB(0, 255, 255)},
      {"magenta", RGB(255, 0, 255)},   {"lightyellow", RGB(255, 255, 224)}, {"lightblue", RGB(173, 216, 230)},
      {"whitesmoke", RGB(245, 245, 245)}, {"beige", RGB(245, 245, 220)}, {"ivory", RGB(255, 255, 240)}};
  for (const auto& n : kNames)
    if (t == n.first) return n.second;
  return CLR_NONE;
}

// Places the boxes of one flow (the page, or a table cell) between a left
// and a right edge, line by line.
class TWebLayouter {
 public:
  // Boxes are appended to out, which may already hold those of the surrounding flow. After Finish
  // the creator reads Y for the end of the content and MaxRight for the widest extent reached.
  TWebLayouter(TWebPage& page, HDC dc, std::vector<TWebBox>& out, int left, int right, int y, int tableDepth)
      : P(page), Dc(dc), Out(out), Left(left), Right(right), Y(y), LineX(left), MaxRight(left),
        TableDepth(tableDepth) {}

  void Children(const THtmlNode* n, const TStyle& st) {
    for (const auto& c : n->Children) Node(c.get(), st);
  }

  // Ends the flow: the last line is placed.
  void Finish() { FlushLine(); }

  TWebPage& P;
  HDC Dc;
  std::vector<TWebBox>& Out;
  int Left, Right, Y;
  int LineX;
  int MaxRight;
  int TableDepth;
  bool Measuring = false;  // boxes go to a scratch list; no links are recorded

 private:
  // A box on the line still being filled. It is kept as an index because Out can move its elements
  // when it grows, which would leave a pointer dangling.
  struct TLineItem {
    size_t Box;
    int Ascent, Descent;
  };
  std::vector<TLineItem> Line;
  bool SpacePending = false;
  int PendingMargin = 0;
  int Align = 0;
  String Marker;       // a list item's marker, drawn with its first line
  TStyle MarkerStyle;

  // Adjacent margins merge into the largest instead of adding up: between two paragraphs with
  // margins of 16 the gap is 16. ApplyMargin spends the amount owed once, when something is really
  // placed.
  void AddMargin(int m) { PendingMargin = std::max(PendingMargin, m); }
  void ApplyMargin() {
    Y += PendingMargin;
    PendingMargin = 0;
  }

  int Measure(int font, const String& text) {
    SelectObject(Dc, P.FontHandle(font));
    SIZE sz{};
    GetTextExtentPoint32(Dc, text.c_str(), static_cast<int>(text.size()), &sz);
    return sz.cx;
  }

  void FlushLine() {
    SpacePending = false;
    // An empty line returns before ApplyMargin, so the margins of nested or adjacent blocks can
    // still merge.
    if (Line.empty()) return;
    int ascent = 0, descent = 0;
    // Until now the boxes had just their horizontal place and their height. Items are lined up on
    // a common baseline: with ascents of 13 and 26, the smaller one starts 13 below the top of the
    // line.
    for (const auto& it : Line) {
      ascent = std::max(ascent, it.Ascent);
      descent = std::max(descent, it.Descent);
    }
    ApplyMargin();
    // The room left over shifts the line: 100 spare pixels move it by 50 when centred and by 100
    // when aligned right. A line that is too long is not moved and sticks out on the right.
    int extra = Right - LineX;
    int dx = extra <= 0 ? 0 : Align == 1 ? extra / 2 : Align == 2 ? extra : 0;
    for (const auto& it : Line) {
      TWebBox& b = Out[it.Box];
      int h = b.Rect.bottom - b.Rect.top;
      b.Rect.left += dx;
      b.Rect.right += dx;
      b.Rect.top = Y + ascent - it.Ascent;
      b.Rect.bottom = b.Rect.top + h;
    }
    // The marker hangs to the left of the text, 6 pixels away, on the baseline of the item's first
    // line. It does not join Line, so it takes no room there, and clearing it keeps it off the
    // following lines.
    if (!Marker.empty()) {
      int f = P.FontIndex(MarkerStyle.Font);
      const TEXTMETRIC& tm = P.FontMetrics(f);
      int w = Measure(f, Marker);
      TWebBox b;
      b.Kind = TWebBox::bkText;
      b.Text = Marker;
      b.Font = f;
      b.Color = MarkerStyle.Color;
      b.Ascent = tm.tmAscent;
      b.Rect = {Left - w - 6, Y + ascent - tm.tmAscent, Left - 6, Y + ascent - tm.tmAscent + tm.tmHeight};
      Out.push_back(b);
      Marker.clear();
    }
    MaxRight = std::max(MaxRight, LineX + std::max(dx, 0));
    Y += ascent + descent;
    Line.clear();
    LineX = Left;
  }

  void Append(const String& tok, int w, bool space, int spaceW, const TStyle& st, int font) {
    if (!Line.empty()) {
      TWebBox& last = Out[Line.back().Box];
      // Text of the same look that continues where the last box ends is joined to it, which keeps
      // the box list short. Comparing Link as well keeps two neighbouring links apart, because
      // LinkAt gives one link for a box.
      if (last.Kind == TWebBox::bkText && last.Font == font && last.Color == st.Color && last.Link == st.Link &&
          last.Rect.right == LineX) {
        if (space) last.Text += ' ';
        last.Text += tok;
        last.Rect.right += (space ? spaceW : 0) + w;
        LineX = last.Rect.right;
        MaxRight = std::max(MaxRight, LineX);
        return;
      }
    }
    const TEXTMETRIC& tm = P.FontMetrics(font);
    TWebBox b;
    b.Kind = TWebBox::bkText;
    b.Text = tok;
    b.Font = font;
    b.Color = st.Color;
    b.Link = st.Link;
    b.Ascent = tm.tmAscent;
    int x = LineX + (space ? spaceW : 0);
    b.Rect = {x, 0, x + w, tm.tmHeight};
    Out.push_back(b);
    Line.push_back({Out.size() - 1, static_cast<int>(tm.tmAscent), static_cast<int>(tm.tmHeight - tm.tmAscent)});
    LineX = x + w;
    MaxRight = std::max(MaxRight, LineX);
  }

  // One unbreakable piece of text.
  void Place(String tok, const TStyle& st, bool nowrap) {
    int font = P.FontIndex(st.Font);
    for (;;) {
      int w = Measure(font, tok);
      bool space = SpacePending && !Line.empty();
      SpacePending = false;
      int spaceW = space ? Measure(font, " ") : 0;
      if (!nowrap && !Line.empty() && LineX + spaceW + w > Right) {
        FlushLine();
        space = false;
        spaceW = 0;
      }
      if (!nowrap && Line.empty() && w > Right - Left && tok.size() > 1) {
        // Wider than the whole line: as many characters as fit go on it.
        INT fit = 0;
        SIZE sz{};
        SelectObject(Dc, P.FontHandle(font));
        GetTextExtentExPoint(Dc, tok.c_str(), static_cast<int>(tok.size()), std::max(Right - Left, 1), &fit,
                             nullptr, &sz);
        size_t off = 0, len = 0;
        // At least one character is taken even when none fits, so the loop makes progress in a
        // very narrow cell. Counting is done by whole characters, which keeps a multi-byte one
        // from being cut in two. The rest goes round again as a new piece on the next line.
        for (int k = 0; k < std::max(fit, 1) && off < tok.size(); ++k) {
          DecodeAt(tok, off, len);
          off += len;
        }
        if (off >= tok.size()) {
          Append(tok, w, false, 0, st, font);
          return;
        }
        String head = tok.substr(0, off);
        Append(head, Measure(font, head), false, 0, st, font);
        FlushLine();
        tok = tok.substr(off);
        continue;
      }
      Append(tok, w, space, spaceW, st, font);
      return;
    }
  }

  void Text(const String& s, const TStyle& st) {
    if (st.Pre) {
      size_t p = 0;
      for (;;) {
        size_t e = s.find('\n', p);
        String line = s.substr(p, e == String::npos ? String::npos : e - p);
        String expanded;
        for (char c : line) {
          if (c == '\r') continue;
          if (c == '\t') {
            expanded.append(8 - expanded.size() % 8, ' ');
          } else {
            expanded += c;
          }
        }
        if (!expanded.empty()) Place(expanded, st, true);
        if (e == String::npos) break;
        LineBreak(st);
        p = e + 1;
      }
      return;
    }
    size_t i = 0, n = s.size(), len = 0;
    while (i < n) {
      unsigned cp = DecodeAt(s, i, len);
      if (IsSpaceCp(cp)) {
        // A run of whitespace is remembered as one flag, and the flag outlives this call, so a
        // space at the end of one text node still separates it from the next element.
        SpacePending = true;
        i += len;
        continue;
      }
      size_t start = i;
      if (IsIdeographic(cp)) {
        // An ideograph is a piece of its own, so a line can break on both sides of it. Closing
        // punctuation after it is taken along, which keeps that from starting a line.
        i += len;
        size_t l2 = 0;
        while (i < n && NoBreakBefore(DecodeAt(s, i, l2))) i += l2;
      } else {
        size_t count = 0;
        // The first character is neither a space nor an ideograph, so the piece holds at least
        // one. Longer words are cut at kMaxTokenChars and follow on without a space, since
        // SpacePending is not set between the parts.
        while (i < n && count < kMaxTokenChars) {
          unsigned c2 = DecodeAt(s, i, len);
          if (IsSpaceCp(c2) || IsIdeographic(c2)) break;
          i += len;
          ++count;
        }
      }
      Place(s.substr(start, i - start), st, false);
    }
  }

  void LineBreak(const TStyle& st) {
    // With something on the line a break just ends it; on an empty line it adds the height of one
    // line. Two breaks after a word therefore leave one blank line.
    if (Line.empty()) {
      ApplyMargin();
      Y += P.FontMetrics(P.FontIndex(st.Font)).tmHeight;
    } else {
      FlushLine();
    }
  }

  // Applies what an element says about the look of its content.
  TStyle StyleOf(const THtmlNode* n, const TStyle& parent) {
    TStyle st = parent;
    // A background belongs to the element that sets it, which Block or Table draws as one box;
    // passed on, it would be painted again for the elements inside.
    st.Background = CLR_NONE;
    const String& t = n->Tag;
    int base = parent.Font.Size;
    if (t == "b" || t == "strong" || t == "th" || t == "dt") st.Font.Bold = true;
    if (t == "i" || t == "em" || t == "cite" || t == "var" || t == "dfn" || t == "address") st.Font.Italic = true;
    if (t == "u" || t == "ins") st.Font.Underline = true;
    if (t == "big") st.Font.Size = base * 6 / 5;
    if (t == "small" || t == "sub" || t == "sup") st.Font.Size = std::max(6, base * 5 / 6);
    if (t == "tt" || t == "code" || t == "kbd" || t == "samp" || t == "pre" || t == "listing" || t == "xmp")
      st.Font.Face = "Courier New";
    if (t == "pre" || t == "listing" || t == "xmp") st.Pre = true;
    if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') {
      static const int sizes[] = {32, 24, 19, 16, 13, 11};
      st.Font.Size = sizes[t[1] - '1'];
      st.Font.Bold = true;
    }
    if (t == "center" || t == "th") st.Align = 1;
    if (t == "font") {
      COLORREF c = WebParseColor(n->Attr("color"));
      if (c != CLR_NONE) st.Color = c;
      String sz = Trim(n->Attr("size"));
      if (!sz.empty()) {
        static const int sizes[] = {10, 13, 16, 18, 24, 32, 48};
        int v = std::atoi(sz.c_str());
        // A signed size counts from 3: "+1" becomes 4 and selects 18, "-1" becomes 2 and selects
        // 13. The clamp brings 0, which text without a number also gives, up to 1.
        if (sz[0] == '+' || sz[0] == '-') v += 3;
        st.Font.Size = sizes[std::clamp(v, 1, 7) - 1];
      }
      String face = FirstFamily(n->Attr("face"));
      if (!face.empty()) st.Font.Face = face;
    }
    if (t == "a" && n->HasAttr("href")) {
      // Measuring passes only need the look of a link.
      st.Link = Measuring ? 0 : P.AddLink({HtmlResolveUrl(P.BaseUrl(), n->Attr("href")), n->Attr("target")});
      st.Color = kLink;
      st.Font.Underline = true;
    }
    if (n->HasAttr("align") && t != "img" && t != "table") st.Align = AlignOf(n->Attr("align"), st.Align);
    if (n->HasAttr("bgcolor")) st.Background = WebParseColor(n->Attr("bgcolor"));
    if (t == "body") {
      COLORREF c = WebParseColor(n->Attr("text"));
      if (c != CLR_NONE) st.Color = c;
    }
    // The style attribute comes last so that it overrides the older attributes and the link
    // colours set above. Relative sizes in it count from the parent's size, not from one that the
    // tag has just set.
    if (n->HasAttr("style")) ApplyStyleAttr(n->Attr("style"), st, base);
    return st;
  }

  void Node(const THtmlNode* n, const TStyle& parent) {
    if (n->Kind == THtmlNode::nkText) {
      Text(n->Text, parent);
      return;
    }
    const String& t = n->Tag;
    if (IsHidden(t)) return;
    if (t == "br") {
      LineBreak(parent);
      return;
    }
    if (t == "img") {
      Image(n, parent);
      return;
    }
    if (t == "hr") {
      FlushLine();
      AddMargin(8);
      ApplyMargin();
      TWebBox b;
      b.Kind = TWebBox::bkRule;
      b.Color = kBorder;
      b.Rect = {Left, Y, Right, Y + 2};
      Out.push_back(b);
      Y += 2;
      AddMargin(8);
      return;
    }
    if (t == "table") {
      // Past the nesting limit the table falls through to Block below, and its rows and cells,
      // being block tags, are stacked one under another.
      if (TableDepth < kMaxTableNesting) {
        Table(n, parent);
        return;
      }
    }
    TStyle st = StyleOf(n, parent);
    // The background of a top-level body goes to the page as a whole: it is stored in FBackground
    // and taken out of the style, so that Block adds no fill box for it. A body inside a table
    // cell is not treated this way.
    if (t == "body" && st.Background != CLR_NONE && TableDepth == 0) {
      P.FBackground = st.Background;
      st.Background = CLR_NONE;
    }
    if (IsBlockTag(t) || t == "table") {
      Block(n, st);
      return;
    }
    Children(n, st);
  }

  void Block(const THtmlNode* n, const TStyle& st) {
    const String& t = n->Tag;
    int em = st.Font.Size;
    int margin = 0, indentL = 0, indentR = 0;
    bool nestedList = n->Parent && (n->Parent->Tag == "li" || n->Parent->Tag == "ul" || n->Parent->Tag == "ol");
    if (t == "p" || t == "dl") margin = em;
    if (t == "ul" || t == "ol" || t == "menu" || t == "dir") {
      margin = nestedList ? 0 : em;
      indentL = 40;
    }
    if (t == "blockquote") {
      margin = em;
      indentL = indentR = 40;
    }
    if (t == "pre" || t == "listing" || t == "xmp") margin = em;
    if (t == "dd") indentL = 40;
    if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') {
      // Heading margins in percent of the font size, larger for small headings: the first level
      // gets 32 * 67 / 100 = 21 pixels, the sixth 11 * 233 / 100 = 25.
      static const int m[] = {67, 83, 100, 133, 167, 233};
      margin = em * m[t[1] - '1'] / 100;
    }
    FlushLine();
    AddMargin(margin);
    size_t fill = SIZE_MAX;
    int top = 0;
    // The fill box has to come before the content, because Paint draws in list order, but its
    // height is not known until the end; its index is kept so that the rectangle can be set then.
    // The margin is spent first so that it stays outside the coloured area.
    if (st.Background != CLR_NONE) {
      ApplyMargin();
      TWebBox b;
      b.Kind = TWebBox::bkFill;
      b.Color = st.Background;
      Out.push_back(b);
      fill = Out.size() - 1;
      top = Y;
    }
    int savedL = Left, savedR = Right, savedAlign = Align;
    Left += indentL;
    Right = std::max(Left + 1, Right - indentR);
    LineX = Left;
    Align = st.Align;
    if (t == "li") {
      MarkerStyle = st;
      const THtmlNode* list = n->Parent;
      if (list && list->Tag == "ol") {
        // A missing start gives 0, which is raised to 1. The number is found by counting the items
        // before this one: with start at 3 the third item is "5.".
        int k = std::max(1, std::atoi(list->Attr("start").c_str()));
        for (const auto& c : list->Children) {
          if (c.get() == n) break;
          if (c->Tag == "li") ++k;
        }
        Marker = std::to_string(k) + ".";
      } else {
        Marker = "\xE2\x80\xA2";  // a bullet
      }
    }
    Children(n, st);
    FlushLine();
    // An item without a line of its own would otherwise pass its marker on to the next line placed
    // after it.
    if (t == "li") Marker.clear();
    if (fill != SIZE_MAX) {
      ApplyMargin();
      Out[fill].Rect = {Left, top, Right, Y};
    }
    Left = savedL;
    Right = savedR;
    LineX = Left;
    Align = savedAlign;
    AddMargin(margin);
  }

  void Image(const THtmlNode* n, const TStyle& st) {
    String src = Trim(n->Attr("src"));
    int idx = src.empty() ? -1 : P.ImageIndex(HtmlResolveUrl(P.BaseUrl(), src));
    int natW = 0, natH = 0;
    bool loaded = idx >= 0 && P.Images()[idx].Bitmap;
    if (loaded) {
      natW = P.Images()[idx].Width;
      natH = P.Images()[idx].Height;
    }
    int avail = std::max(1, Right - Left);
    int w = ParseLength(n->Attr("width"), avail);
    int h = ParseLength(n->Attr("height"), avail);
    // With one side given the other follows from the picture's proportions: a 200 by 100 picture
    // with width 50 gets height 25. Without a loaded picture the given side is used for both.
    if (w < 0 && h < 0) {
      w = natW;
      h = natH;
    } else if (w < 0) {
      w = natH > 0 ? natW * h / natH : h;
    } else if (h < 0) {
      h = natW > 0 ? natH * w / natW : w;
    }
    w = std::min(w, 4000);
    h = std::min(h, 4000);
    // A picture that is not there shows its alternative text, unless the page gave it a size; then
    // a frame of that size holds its place, which Paint draws for an image index of -1.
    if (!loaded && (w <= 0 || h <= 0)) {
      String alt = n->Attr("alt");
      if (!alt.empty()) Text(alt, st);
      return;
    }
    if (w <= 0 || h <= 0) return;
    bool space = SpacePending && !Line.empty();
    SpacePending = false;
    int spaceW = space ? Measure(P.FontIndex(st.Font), " ") : 0;
    if (!Line.empty() && LineX + spaceW + w > Right) {
      FlushLine();
      spaceW = 0;
    }
    TWebBox b;
    b.Kind = TWebBox::bkImage;
    b.Image = loaded ? idx : -1;
    b.Link = st.Link;
    b.Color = kBorder;
    b.Rect = {LineX + spaceW, 0, LineX + spaceW + w, h};
    Out.push_back(b);
    // Full height as ascent and no descent sets the bottom edge on the baseline of the text.
    Line.push_back({Out.size() - 1, h, 0});
    LineX += spaceW + w;
    MaxRight = std::max(MaxRight, LineX);
  }

  struct TCell {
    const THtmlNode* Node;
    int Span;
    TStyle Style;
  };

  void CollectRows(const THtmlNode* n, const TStyle& st, std::vector<std::vector<TCell>>& rows,
                   std::vector<TStyle>& rowStyles) {
    // Rows are gathered in document order into one list, whatever section they stand in, with the
    // section's style passed on to them. rows and rowStyles grow together, so one index serves
    // both.
    for (const auto& c : n->Children) {
      if (c->Kind != THtmlNode::nkElement) continue;
      if (c->Tag == "thead" || c->Tag == "tbody" || c->Tag == "tfoot") {
        CollectRows(c.get(), StyleOf(c.get(), st), rows, rowStyles);
      } else if (c->Tag == "tr") {
        TStyle rs = StyleOf(c.get(), st);
        std::vector<TCell> cells;
        for (const auto& d : c->Children) {
          if (d->Kind != THtmlNode::nkElement || (d->Tag != "td" && d->Tag != "th")) continue;
          TStyle inherited = rs;
          inherited.Background = CLR_NONE;
          TCell cell{d.get(), std::clamp(std::atoi(d->Attr("colspan").c_str()), 1, 100), StyleOf(d.get(), inherited)};
          if (!d->HasAttr("align") && d->Tag == "td") cell.Style.Align = rs.Align;
          cells.push_back(cell);
        }
        rows.push_back(std::move(cells));
        rowStyles.push_back(rs);
      }
    }
  }

  void Table(const THtmlNode* n, const TStyle& parent) {
    TStyle st = StyleOf(n, parent);
    std::vector<std::vector<TCell>> rows;
    std::vector<TStyle> rowStyles;
    TStyle inner = st;
    inner.Background = CLR_NONE;
    inner.Align = 0;
    CollectRows(n, inner, rows, rowStyles);
    FlushLine();
    if (rows.empty()) return;
    const int border = n->HasAttr("border") ? std::clamp(n->Attr("border").empty() ? 1 : std::atoi(n->Attr("border").c_str()), 0, 20) : 0;
    const int spacing = n->HasAttr("cellspacing") ? std::clamp(std::atoi(n->Attr("cellspacing").c_str()), 0, 50) : 2;
    const int padding = n->HasAttr("cellpadding") ? std::clamp(std::atoi(n->Attr("cellpadding").c_str()), 0, 50) : 1;
    const int cb = border > 0 ? 1 : 0;
    const int avail = std::max(1, Right - Left);
    int tableW = ParseLength(n->Attr("width"), avail);
    if (tableW > avail) tableW = avail;

    size_t ncols = 0;
    for (const auto& r : rows) {
      size_t c = 0;
      for (const auto& cell : r) c += static_cast<size_t>(cell.Span);
      ncols = std::max(ncols, c);
    }
    ncols = std::min<size_t>(ncols, 1000);
    if (ncols == 0) return;
    // Each column's wish: the widest of its cells laid out on one line.
    std::vector<int> pref(ncols, 0);
    // Cells of one column are measured first, so that a spanning cell in the second pass adds just
    // what its columns lack. If it wants 100 and two columns have 60, counting the gap between
    // them, each gets 40 / 2 + 1 = 21 more.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& r : rows) {
        size_t col = 0;
        for (const auto& cell : r) {
          if (col >= ncols) break;
          size_t span = std::min<size_t>(static_cast<size_t>(cell.Span), ncols - col);
          if ((span == 1) != (pass == 0)) {
            col += span;
            continue;
          }
          std::vector<TWebBox> scratch;
          // The trial run uses a flow 100000 wide, so ordinary text stays on one line, and a
          // scratch list whose boxes are thrown away. Measuring keeps it from recording links a
          // second time.
          TWebLayouter m(P, Dc, scratch, 0, 100000, 0, TableDepth + 1);
          m.Measuring = true;
          m.Children(cell.Node, cell.Style);
          m.Finish();
          int want = m.MaxRight;
          int fixed = ParseLength(cell.Node->Attr("width"), tableW > 0 ? tableW : avail);
          if (fixed > 0) want = std::max(want, std::min(fixed, avail));
          if (span == 1) {
            pref[col] = std::max(pref[col], want);
          } else {
            int have = 0;
            for (size_t k = col; k < col + span; ++k) have += pref[k];
            have += static_cast<int>(span - 1) * (spacing + 2 * padding + 2 * cb);
            if (want > have) {
              int add = (want - have) / static_cast<int>(span) + 1;
              for (size_t k = col; k < col + span; ++k) pref[k] += add;
            }
          }
          col += span;
        }
      }
    }
    // Everything that is not cell content: three columns with padding 1, spacing 2 and no border
    // need 3 * 2 + 2 * 4 = 14 pixels.
    const int fixedPart = static_cast<int>(ncols) * (2 * padding + 2 * cb) + spacing * static_cast<int>(ncols + 1) + 2 * border;
    long long prefSum = 0;
    for (int p : pref) prefSum += p;
    int target = tableW > 0 ? tableW : static_cast<int>(std::min<long long>(prefSum + fixedPart, avail));
    std::vector<int> cols = pref;
    // Columns are scaled in proportion to their wishes: 100 and 300 in a space of 200 become 50
    // and 150. The floor of 8 per column can make the table wider than asked, so target is worked
    // out again.
    if (tableW > 0 || prefSum + fixedPart > avail) {
      int space = std::max(target - fixedPart, static_cast<int>(ncols) * 8);
      int used = 0;
      for (size_t c = 0; c < ncols; ++c) {
        cols[c] = prefSum > 0 ? static_cast<int>(pref[c] * static_cast<long long>(space) / prefSum)
                              : space / static_cast<int>(ncols);
        used += cols[c];
      }
      // Division drops fractions; the last column takes the remainder so that the columns add up
      // to space.
      cols[ncols - 1] += space - used;
      target = space + fixedPart;
    }
    int tableLeft = Left;
    String align = Lower(n->Attr("align"));
    if (align == "center" || (align.empty() && Align == 1)) tableLeft += std::max(0, (avail - target) / 2);
    if (align == "right") tableLeft += std::max(0, avail - target);

    ApplyMargin();
    const int tableTop = Y;
    size_t tableFill = SIZE_MAX;
    if (st.Background != CLR_NONE) {
      TWebBox b;
      b.Kind = TWebBox::bkFill;
      b.Color = st.Background;
      Out.push_back(b);
      tableFill = Out.size() - 1;
    }
    int y = tableTop + border + spacing;
    for (size_t r = 0; r < rows.size(); ++r) {
      // A cell placed in the current row. First and Last delimit its boxes in Out, so they can be
      // moved once the height of the row is known.
      struct TPlaced {
        int Left, Width, Height;
        size_t Fill, First, Last;
        bool Top;
      };
      std::vector<TPlaced> placed;
      int x = tableLeft + border + spacing;
      size_t col = 0;
      int rowH = 0;
      for (const auto& cell : rows[r]) {
        if (col >= ncols) break;
        size_t span = std::min<size_t>(static_cast<size_t>(cell.Span), ncols - col);
        int outer = 0;
        for (size_t k = col; k < col + span; ++k) outer += cols[k] + 2 * padding + 2 * cb;
        outer += static_cast<int>(span - 1) * spacing;
        TPlaced pl{x, outer, 0, SIZE_MAX, 0, 0, false};
        COLORREF bg = cell.Style.Background != CLR_NONE ? cell.Style.Background : rowStyles[r].Background;
        if (bg != CLR_NONE) {
          TWebBox b;
          b.Kind = TWebBox::bkFill;
          b.Color = bg;
          Out.push_back(b);
          pl.Fill = Out.size() - 1;
        }
        pl.First = Out.size();
        TWebLayouter sub(P, Dc, Out, x + cb + padding, x + outer - cb - padding, y + cb + padding, TableDepth + 1);
        sub.Align = cell.Style.Align;
        sub.Measuring = Measuring;
        sub.Children(cell.Node, cell.Style);
        sub.Finish();
        pl.Last = Out.size();
        pl.Height = sub.Y - y + cb + padding;
        String valign = Lower(cell.Node->Attr("valign"));
        if (valign.empty() && cell.Node->Parent) valign = Lower(cell.Node->Parent->Attr("valign"));
        pl.Top = valign == "top";
        int fixedH = ParseLength(cell.Node->Attr("height"), 0);
        rowH = std::max({rowH, pl.Height, fixedH});
        placed.push_back(pl);
        x += outer + spacing;
        col += span;
      }
      for (const auto& pl : placed) {
        // Content is centred in the row unless valign is "top": a cell of 20 in a row of 60 moves
        // down by 20. This waits until the whole row is placed, because a later cell can make it
        // taller.
        int shift = pl.Top ? 0 : (rowH - pl.Height) / 2;
        if (shift > 0)
          for (size_t k = pl.First; k < pl.Last; ++k) {
            Out[k].Rect.top += shift;
            Out[k].Rect.bottom += shift;
          }
        if (pl.Fill != SIZE_MAX) Out[pl.Fill].Rect = {pl.Left, y, pl.Left + pl.Width, y + rowH};
        if (cb) {
          TWebBox f;
          f.Kind = TWebBox::bkFrame;
          f.Color = kBorder;
          f.Rect = {pl.Left, y, pl.Left + pl.Width, y + rowH};
          Out.push_back(f);
        }
      }
      y += rowH + spacing;
    }
    int bottom = y + border;
    if (tableFill != SIZE_MAX) Out[tableFill].Rect = {tableLeft, tableTop, tableLeft + target, bottom};
    if (border > 0) {
      TWebBox f;
      f.Kind = TWebBox::bkFrame;
      f.Color = kBorder;
      f.Thickness = border;
      f.Rect = {tableLeft, tableTop, tableLeft + target, bottom};
      Out.push_back(f);
    }
    Y = bottom;
    LineX = Left;
    MaxRight = std::max(MaxRight, tableLeft + target);
  }
};

TWebPage::TWebPage() = default;

TWebPage::~TWebPage() {
  ReleaseImages();
  ReleaseFonts();
  if (FMeasureDc) DeleteDC(FMeasureDc);
}

void TWebPage::ReleaseImages() {
  for (auto& im : FImages)
    if (im.Bitmap) DeleteObject(im.Bitmap);
  FImages.clear();
  FImageByUrl.clear();
}

void TWebPage::ReleaseFonts() {
  // The three lists are parallel and share one index, so they are emptied together with the
  // lookup. Boxes from an earlier Layout no longer have valid font numbers afterwards.
  for (HFONT f : FFontHandles) DeleteObject(f);
  FFontHandles.clear();
  FFonts.clear();
  FMetrics.clear();
  FFontByDesc.clear();
}

void TWebPage::Clear() {
  FRoot.reset();
  FTitle.clear();
  FBase.clear();
  FBackground = RGB(255, 255, 255);
  FBoxes.clear();
  FLinks.clear();
  ReleaseImages();
  FHeight = 0;
  FWidth = 0;
}

void TWebPage::SetHtml(const String& Utf8, const String& BaseUrl) {
  Clear();
  FRoot = ParseHtml(Utf8);
  FTitle = HtmlTitle(FRoot.get());
  FBase = BaseUrl;
}

int TWebPage::FontIndex(const TWebFont& Font) {
  auto it = FFontByDesc.find(Font);
  if (it != FFontByDesc.end()) return it->second;
  HFONT f = CreateFont(-Font.Size, 0, 0, 0, Font.Bold ? FW_BOLD : FW_NORMAL, Font.Italic, Font.Underline, 0,
                       DEFAULT_CHARSET, 0, 0, 0, 0, Font.Face.c_str());
  if (!FMeasureDc) FMeasureDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(FMeasureDc, f);
  TEXTMETRIC tm{};
  GetTextMetrics(FMeasureDc, &tm);
  SelectObject(FMeasureDc, old);
  // Fallback for a font without usable metrics, so that lines keep a height: size 16 gives height
  // 20 and ascent 16.
  if (tm.tmHeight <= 0) {
    tm.tmHeight = Font.Size + Font.Size / 4;
    tm.tmAscent = Font.Size;
  }
  FFonts.push_back(Font);
  FFontHandles.push_back(f);
  FMetrics.push_back(tm);
  int idx = static_cast<int>(FFonts.size()) - 1;
  FFontByDesc[Font] = idx;
  return idx;
}

// A failed load is stored too, without a bitmap, so a broken address is tried once until Clear and
// not on each layout.
int TWebPage::ImageIndex(const String& Url) {
  auto it = FImageByUrl.find(Url);
  if (it != FImageByUrl.end()) return it->second;
  TWebImage im;
  im.Url = Url;
  if (FLoader) {
    HBITMAP bmp = nullptr;
    int w = 0, h = 0;
    try {
      // Bitmaps from the loader belong to the page: a usable one is deleted in ReleaseImages, and
      // one that comes with a failure or an empty size is deleted right here.
      if (FLoader(Url, bmp, w, h) && bmp && w > 0 && h > 0) {
        im.Bitmap = bmp;
        im.Width = w;
        im.Height = h;
      } else if (bmp) {
        DeleteObject(bmp);
      }
    } catch (...) {
      // A picture that cannot be read is left out, as a browser does.
    }
  }
  FImages.push_back(im);
  int idx = static_cast<int>(FImages.size()) - 1;
  FImageByUrl[Url] = idx;
  return idx;
}

int TWebPage::AddLink(const TWebLink& Link) {
  FLinks.push_back(Link);
  return static_cast<int>(FLinks.size()) - 1;
}

void TWebPage::Layout(HDC Dc, int Width) {
  FBoxes.clear();
  // Links are collected anew because the boxes hold indices into this list; fonts and images stay
  // cached between layouts.
  FLinks.clear();
  FBackground = RGB(255, 255, 255);
  FWidth = Width;
  FHeight = 0;
  if (!FRoot) return;
  HGDIOBJ oldFont = GetCurrentObject(Dc, OBJ_FONT);
  TWebLayouter l(*this, Dc, FBoxes, kPageMargin, std::max(kPageMargin + 1, Width - kPageMargin), kPageMargin, 0);
  TStyle st;
  st.Font.Face = "宋体";
  l.Children(FRoot.get(), st);
  l.Finish();
  // Measuring left one of the page's fonts selected, and a font should not be deleted while a
  // device context holds it.
  SelectObject(Dc, oldFont);
  FHeight = l.Y + kPageMargin;
}

void TWebPage::Paint(HDC Dc, int X, int Y, const TRect& Clip) const {
  int oldMode = SetBkMode(Dc, TRANSPARENT);
  COLORREF oldColor = GetTextColor(Dc);
  HGDIOBJ oldFont = GetCurrentObject(Dc, OBJ_FONT);
  HDC mem = nullptr;
  for (const TWebBox& b : FBoxes) {
    // Clip is in page coordinates, as the boxes are; X and Y are added after the test. List order
    // is paint order, so fills come out beneath their content.
    if (b.Rect.right <= Clip.left || b.Rect.left >= Clip.right || b.Rect.bottom <= Clip.top ||
        b.Rect.top >= Clip.bottom)
      continue;
    TRect r = b.Rect;
    OffsetRect(&r, X, Y);
    switch (b.Kind) {
      case TWebBox::bkFill:
      case TWebBox::bkRule: {
        HBRUSH br = CreateSolidBrush(b.Color);
        FillRect(Dc, &r, br);
        DeleteObject(br);
        break;
      }
      case TWebBox::bkFrame: {
        HBRUSH br = CreateSolidBrush(b.Color);
        int t = std::max(1, b.Thickness);
        TRect sides[4] = {{r.left, r.top, r.right, r.top + t},
                          {r.left, r.bottom - t, r.right, r.bottom},
                          {r.left, r.top, r.left + t, r.bottom},
                          {r.right - t, r.top, r.right, r.bottom}};
        for (const TRect& s : sides) FillRect(Dc, &s, br);
        DeleteObject(br);
        break;
      }
      case TWebBox::bkText:
        SelectObject(Dc, FFontHandles[b.Font]);
        SetTextColor(Dc, b.Color);
        TextOut(Dc, r.left, r.top, b.Text.c_str(), static_cast<int>(b.Text.size()));
        break;
      case TWebBox::bkImage: {
        const TWebImage* im = b.Image >= 0 ? &FImages[b.Image] : nullptr;
        if (im && im->Bitmap) {
          if (!mem) mem = CreateCompatibleDC(Dc);
          HGDIOBJ old = SelectObject(mem, im->Bitmap);
          int oldStretch = SetStretchBltMode(Dc, HALFTONE);
          StretchBlt(Dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, im->Width, im->Height,
                     SRCCOPY);
          SetStretchBltMode(Dc, oldStretch);
          // The bitmap is taken out again, because it can be selected into one context at a time
          // and has to be free before it is deleted.
          SelectObject(mem, old);
        } else {
          HBRUSH br = CreateSolidBrush(b.Color);
          FrameRect(Dc, &r, br);
          DeleteObject(br);
        }
        break;
      }
    }
  }
  if (mem) DeleteDC(mem);
  SelectObject(Dc, oldFont);
  SetTextColor(Dc, oldColor);
  SetBkMode(Dc, oldMode);
}

int TWebPage::LinkAt(int X, int Y) const {
  // Searching from the end finds the box painted last first. Right and bottom edges are excluded,
  // so a point on the border of two neighbouring boxes belongs to one.
  for (size_t i = FBoxes.size(); i-- > 0;) {
    const TWebBox& b = FBoxes[i];
    if (b.Link >= 0 && X >= b.Rect.left && X < b.Rect.right && Y >= b.Rect.top && Y < b.Rect.bottom) return b.Link;
  }
  return -1;
}
