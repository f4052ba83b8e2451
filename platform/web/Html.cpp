/*
 * Turns the bytes of a web page into valid UTF-8, parses them into a tree of THtmlNode, and
 * resolves the links found in it. HtmlBytesToUtf8 settles the character set first, and ParseHtml
 * then scans the string once from left to right, passing text runs, start tags and end tags to
 * TTreeBuilder. The builder keeps a stack of open elements and hangs new nodes under the top one;
 * parents own their children, while the stack and the Parent links are plain pointers. Malformed
 * markup is not reported: stray parts are dropped or kept as text. HtmlResolveUrl is independent
 * of the tree and works on strings alone.
 */
#include "web/Html.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "rtl/Gbk.h"
#include "rtl/Utf8.h"

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which UTF-8
// bytes would be where char is signed.
String Lower(String s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Zero, surrogates and values above 0x10FFFF are replaced by U+FFFD, so callers may pass an
// out-of-range number on purpose to get the replacement character.
void AppendUtf8(String& out, unsigned cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  out += Utf8Encode(static_cast<char32_t>(cp));
}

struct TEntity {
  const char* Name;
  unsigned Code;
};
// Names are compared exactly and with case, so "&AMP;" is left as written. HtmlDecodeEntities
// reads at most 10 characters of a name, so a longer entry here could not match.
const TEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"middot", 0xB7},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"yen", 0xA5},     {"times", 0xD7},   {"divide", 0xF7},
    {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"bull", 0x2022},  {"deg", 0xB0},     {"plusmn", 0xB1},
    {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}, {"sect", 0xA7},   {"para", 0xB6},
};

// Elements without content.
bool IsVoid(const String& t) {
  // Expects a lower-case tag. Start does not open these elements, so what follows "<br>" becomes
  // its sibling, not its child.
  static const char* const v[] = {"br", "img", "hr", "meta", "link", "input", "area", "base",
                                  "col", "wbr", "param", "source", "embed", "keygen", "track"};
  for (const char* n : v)
    if (t == n) return true;
  return false;
}

// Elements whose content is read as plain text up to their end tag.
bool IsRawText(const String& t) {
  // A tag listed here makes ParseHtml take everything up to the end tag as one text, so "<b>"
  // inside a script creates no element.
  return t == "script" || t == "style" || t == "title" || t == "textarea" || t == "xmp";
}

// Start tags that end an open paragraph.
bool ClosesParagraph(const String& t) {
  static const char* const v[] = {"p",  "div", "h1", "h2", "h3",    "h4",    "h5",         "h6",
                                  "ul", "ol",  "dl", "table", "pre", "blockquote", "hr", "center",
                                  "form", "address", "section", "article", "header", "footer", "nav", "li"};
  for (const char* n : v)
    if (t == n) return true;
  return false;
}

bool IsTableScope(const String& t) { return t == "table"; }

// Both search loops stop above index 0, so the root is not popped and FStack.back() is valid at
// each call. Nodes are held by unique_ptr in Children, so growth of that vector does not move them
// and the pointers on the stack stay good.
class TTreeBuilder {
 public:
  explicit TTreeBuilder(THtmlNode* root) { FStack.push_back(root); }

  // Joins adjacent text into one node. For "a<!-- x -->b" the parser calls this twice, and the
  // tree gets a single node "ab".
  void Text(const String& text) {
    if (text.empty()) return;
    THtmlNode* top = FStack.back();
    if (!top->Children.empty() && top->Children.back()->Kind == THtmlNode::nkText) {
      top->Children.back()->Text += text;
      return;
    }
    auto n = std::make_unique<THtmlNode>();
    n->Kind = THtmlNode::nkText;
    n->Text = text;
    n->Parent = top;
    top->Children.push_back(std::move(n));
  }

  // Returns the new element.
  THtmlNode* Start(const String& tag, std::vector<std::pair<String, String>> attrs) {
    // Implied end tags come before the new node is attached, since closing changes which element
    // is on top. With "<p>one<p>two" the second p pops the first, and the two become siblings.
    if (ClosesParagraph(tag)) CloseIfOpenWithin("p", {"table", "td", "th", "li", "div"});
    // The list elements in the scope protect nesting: in "<ul><li>a<ul><li>b" the search for an
    // open li stops at the inner ul, so the outer item stays open.
    if (tag == "li") CloseIfOpenWithin("li", {"ul", "ol", "table"});
    if (tag == "dt" || tag == "dd") {
      CloseIfOpenWithin("dt", {"dl", "table"});
      CloseIfOpenWithin("dd", {"dl", "table"});
    }
    // A new row ends the open cell and row of the same table. A stack of root, table, tr, td
    // shrinks to root, table; cells of an enclosing table lie beyond the scope and stay open.
    if (tag == "tr") {
      CloseIfOpenWithin("td", {"table"});
      CloseIfOpenWithin("th", {"table"});
      CloseIfOpenWithin("tr", {"table"});
    }
    if (tag == "td" || tag == "th") {
      CloseIfOpenWithin("td", {"table", "tr"});
      CloseIfOpenWithin("th", {"table", "tr"});
    }
    if (tag == "thead" || tag == "tbody" || tag == "tfoot") {
      CloseIfOpenWithin("td", {"table"});
      CloseIfOpenWithin("th", {"table"});
      CloseIfOpenWithin("tr", {"table"});
      CloseIfOpenWithin("thead", {"table"});
      CloseIfOpenWithin("tbody", {"table"});
      CloseIfOpenWithin("tfoot", {"table"});
    }
    if (tag == "option") CloseIfOpenWithin("option", {"select"});
    THtmlNode* top = FStack.back();
    auto n = std::make_unique<THtmlNode>();
    n->Tag = tag;
    n->Attrs = std::move(attrs);
    n->Parent = top;
    // Taken before the move, which leaves n empty.
    THtmlNode* raw = n.get();
    top->Children.push_back(std::move(n));
    // At the depth limit the element is still added to the tree but not opened, so later content
    // lands beside it and the tree grows no deeper.
    if (!IsVoid(tag) && static_cast<int>(FStack.size()) < HtmlMaxDepth) FStack.push_back(raw);
    return raw;
  }

  void End(const String& tag) {
    // Pops to the nearest open element of that name; a stray end tag is
    // ignored. An end tag does not reach out of an open table.
    for (size_t i = FStack.size(); i-- > 1;) {
      if (FStack[i]->Tag == tag) {
        // Also drops everything opened after the match: in "<b><i>x</b>" the end tag closes the i
        // as well.
        FStack.resize(i);
        return;
      }
      // Checked after the name, so that "</table>" can still close the table itself.
      if (IsTableScope(FStack[i]->Tag)) return;
    }
  }

 private:
  // Searches from the innermost open element outwards and closes the first one named tag, with all
  // it contains. Meeting a scope element first ends the search with nothing closed. The name is
  // tested before the scope.
  void CloseIfOpenWithin(const char* tag, std::initializer_list<const char*> scope) {
    for (size_t i = FStack.size(); i-- > 1;) {
      if (FStack[i]->Tag == tag) {
        FStack.resize(i);
        return;
      }
      for (const char* s : scope)
        if (FStack[i]->Tag == s) return;
    }
  }
  std::vector<THtmlNode*> FStack;
};

// A space is written only when another character follows, which trims both ends as well: "  a \n b
// " gives "a b".
String CollapseSpaces(const String& s) {
  String out;
  bool space = false;
  for (char c : s) {
    if (IsSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Bytes that are not UTF-8 become U+FFFD, so that everything drawn later
// is valid text.
String RepairUtf8(const String& s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. Continuation bytes, 0xC0, 0xC1 and anything above
    // 0xF4 cannot start a character and give 0.
    int n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n > 1 && IsValidUtf8(s.substr(i, n))) {
      out.append(s, i, n);
      i += n;
    } else if (ok && n == 1) {
      out += s[i++];
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so that good characters after a bad lead byte survive: E4 41 becomes
      // U+FFFD followed by "A".
      ++i;
    }
  }
  return out;
}

// An empty name stays empty, which HtmlBytesToUtf8 relies on to recognise that no charset was
// given.
String NormaliseCharset(String cs) {
  cs = Lower(cs);
  if (cs == "gb2312" || cs == "gb18030" || cs == "cp936" || cs == "x-gbk" || cs == "gbk" || cs == "euc-cn")
    return "gbk";
  if (cs == "utf8" || cs == "utf-8") return "utf-8";
  return cs;
}

}  // namespace

// ParseHtml stores attribute names in lower case, so Name must be lower case too. A missing
// attribute and one with an empty value both give an empty string; HasAttr tells them apart.
String THtmlNode::Attr(const String& Name) const {
  for (const auto& a : Attrs)
    if (a.first == Name) return a.second;
  return String();
}

bool THtmlNode::HasAttr(const String& Name) const {
  for (const auto& a : Attrs)
    if (a.first == Name) return true;
  return false;
}

const THtmlNode* THtmlNode::Find(const String& TagName) const {
  // Iterative, so that a deep tree cannot exhaust the stack.
  std::vector<const THtmlNode*> todo{this};
  while (!todo.empty()) {
    const THtmlNode* n = todo.back();
    todo.pop_back();
    if (n->Kind == nkElement && n->Tag == TagName) return n;
    // Children are pushed last to first, so the first child is popped next and the search runs in
    // document order. The node itself is tested before its descendants.
    for (size_t i = n->Children.size(); i-- > 0;) todo.push_back(n->Children[i].get());
  }
  return nullptr;
}

// Texts are joined in document order without separators, so "<p>a</p><p>b</p>" gives "ab". Script
// and style content counts as text too.
String THtmlNode::InnerText() const {
  String out;
  std::vector<const THtmlNode*> todo{this};
  while (!todo.empty()) {
    const THtmlNode* n = todo.back();
    todo.pop_back();
    if (n->Kind == nkText) out += n->Text;
    for (size_t i = n->Children.size(); i-- > 0;) todo.push_back(n->Children[i].get());
  }
  return out;
}

// Decodes in a single pass and does not read its own output again: "&amp;lt;" becomes "&lt;", not
// "<".
String HtmlDecodeEntities(const String& Text) {
  if (Text.find('&') == String::npos) return Text;
  String out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    char c = Text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < Text.size() && Text[j] == '#') {
      ++j;
      bool hex = j < Text.size() && (Text[j] == 'x' || Text[j] == 'X');
      if (hex) ++j;
      size_t start = j;
      unsigned long cp = 0;
      while (j < Text.size() &&
             (hex ? std::isxdigit(static_cast<unsigned char>(Text[j])) : std::isdigit(static_cast<unsigned char>(Text[j])))) {
        char d = Text[j];
        int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10);
        // Capping at each digit keeps a long number from wrapping round to a valid code.
        // "&#99999999;" stays at 0x110000, which AppendUtf8 turns into U+FFFD.
        cp = std::min<unsigned long>(cp * (hex ? 16 : 10) + v, 0x110000);
        ++j;
      }
      if (j == start) {  // "&#" without digits: kept as written
        out += '&';
        ++i;
        continue;
      }
      // The semicolon is optional: "&#65B" gives "AB".
      if (j < Text.size() && Text[j] == ';') ++j;
      AppendUtf8(out, static_cast<unsigned>(std::min<unsigned long>(cp, 0x110000)));
      i = j;
      continue;
    }
    // The whole run of letters and digits must be a known name, so "&copy=2" is decoded while
    // "&copy2" is not.
    size_t start = j;
    while (j < Text.size() && j - start < 10 && std::isalnum(static_cast<unsigned char>(Text[j]))) ++j;
    String name = Text.substr(start, j - start);
    bool found = false;
    for (const TEntity& e : kEntities) {
      if (name == e.Name) {
        AppendUtf8(out, e.Code);
        if (j < Text.size() && Text[j] == ';') ++j;
        i = j;
        found = true;
        break;
      }
    }
    if (!found) {
      out += '&';
      ++i;
    }
  }
  return out;
}

// Covers both forms of declaration: after the word "charset" it skips spaces, "=" and quotes, then
// reads the name. Both charset="gb2312" and content="text/html; charset=gb2312" give "gbk". Only
// the first 4096 bytes are searched.
String HtmlDeclaredCharset(const std::string& Bytes) {
  String head = Lower(Bytes.substr(0, 4096));
  size_t pos = 0;
  while ((pos = head.find("<meta", pos)) != String::npos) {
    size_t end = head.find('>', pos);
    if (end == String::npos) end = head.size();
    String tag = head.substr(pos, end - pos);
    size_t cs = tag.find("charset");
    if (cs != String::npos) {
      size_t k = cs + 7;
      while (k < tag.size() && (IsSpace(tag[k]) || tag[k] == '=' || tag[k] == '"' || tag[k] == '\'')) ++k;
      size_t s = k;
      while (k < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[k])) || tag[k] == '-' || tag[k] == '_'))
        ++k;
      if (k > s) return NormaliseCharset(tag.substr(s, k - s));
    }
    pos = end;
  }
  return String();
}

// A byte order mark outranks the Charset argument, which outranks the declaration in the page;
// failing all three, valid UTF-8 is taken as such and the rest as GBK. Text after a byte order
// mark is returned unchecked, and ParseHtml repairs it if needed.
String HtmlBytesToUtf8(const std::string& Bytes, const String& Charset) {
  std::string b = Bytes;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
      static_cast<unsigned char>(b[2]) == 0xBF)
    return b.substr(3);
  String cs = NormaliseCharset(Charset);
  if (cs.empty()) cs = HtmlDeclaredCharset(b);
  if (cs.empty()) cs = IsValidUtf8(b) ? "utf-8" : "gbk";
  if (cs == "gbk") return GbkToUtf8(b);
  // Bytes labelled UTF-8 that fail the check fall through to the Latin-1 loop below, where each
  // byte becomes a character of its own.
  if (cs == "utf-8" && IsValidUtf8(b)) return b;
  // Latin-1 and anything unknown: bytes above 127 as Latin-1 characters,
  // unless the bytes already are valid UTF-8.
  if (IsValidUtf8(b)) return b;
  String out;
  for (unsigned char c : b) AppendUtf8(out, c);
  return out;
}

// The caller owns the returned root, which exists even for empty input. Elements still open at the
// end need no closing, as they are already attached to the tree.
std::unique_ptr<THtmlNode> ParseHtml(const String& Utf8) {
  auto root = std::make_unique<THtmlNode>();
  TTreeBuilder tb(root.get());
  const String s = IsValidUtf8(Utf8) ? Utf8 : RepairUtf8(Utf8);
  const size_t n = s.size();
  size_t i = 0;
  String text;
  // Must run before a tag changes the stack, or the pending text would land in the wrong element.
  // Entities are decoded only here, after the scan, so "&lt;b&gt;" cannot turn into a tag.
  auto flushText = [&] {
    if (!text.empty()) tb.Text(HtmlDecodeEntities(text));
    text.clear();
  };
  while (i < n) {
    char c = s[i];
    if (c != '<') {
      text += c;
      ++i;
      continue;
    }
    // Comments, declarations and processing instructions are skipped.
    if (s.compare(i, 4, "<!--") == 0) {
      flushText();
      // The search starts behind "<!--", so its own dashes cannot end the comment. Without "-->"
      // the rest of the input is dropped.
      size_t e = s.find("-->", i + 4);
      i = e == String::npos ? n : e + 3;
      continue;
    }
    // Comes after the comment case because this one ends at the first ">", which a comment may
    // contain.
    if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
      flushText();
      size_t e = s.find('>', i);
      i = e == String::npos ? n : e + 1;
      continue;
    }
    bool end = i + 1 < n && s[i + 1] == '/';
    size_t j = i + (end ? 2 : 1);
    if (j >= n || !std::isalpha(static_cast<unsigned char>(s[j]))) {
      // "<" not starting a tag is text, as is "</" followed by a non-letter.
      if (end && j < n && s[j] == '>') {
        i = j + 1;  // "</>" is dropped
        continue;
      }
      text += c;
      ++i;
      continue;
    }
    flushText();
    size_t ns = j;
    while (j < n && !IsSpace(s[j]) && s[j] != '>' && s[j] != '/') ++j;
    String tag = Lower(s.substr(ns, j - ns));
    std::vector<std::pair<String, String>> attrs;
    // Attributes up to '>'.
    while (j < n && s[j] != '>') {
      // A slash before ">" is merely skipped, so "<div/>" opens a div like "<div>" does.
      if (IsSpace(s[j]) || s[j] == '/') {
        ++j;
        continue;
      }
      size_t as = j;
      while (j < n && !IsSpace(s[j]) && s[j] != '>' && s[j] != '=' && !(s[j] == '/' && j + 1 < n && s[j + 1] == '>'))
        ++j;
      // Without this step j would not move and the loop would never end.
      if (j == as) {  // a lone '=' or similar
        ++j;
        continue;
      }
      String name = Lower(s.substr(as, j - as));
      String value;
      // Looks ahead with k so that j stays put when no "=" follows: in "<input disabled class=x>"
      // disabled gets an empty value and class is read as the next attribute.
      size_t k = j;
      while (k < n && IsSpace(s[k])) ++k;
      if (k < n && s[k] == '=') {
        ++k;
        while (k < n && IsSpace(s[k])) ++k;
        if (k < n && (s[k] == '"' || s[k] == '\'')) {
          char q = s[k++];
          // A quoted value may contain ">". If the closing quote is missing, the value takes the
          // rest of the input.
          size_t e = s.find(q, k);
          if (e == String::npos) e = n;
          value = s.substr(k, e - k);
          j = e < n ? e + 1 : n;
        } else {
          size_t vs = k;
          while (k < n && !IsSpace(s[k]) && s[k] != '>') ++k;
          value = s.substr(vs, k - vs);
          j = k;
        }
      }
      // The first of several attributes with the same name wins. On end tags attributes are parsed
      // only to find the closing ">".
      if (!end && std::none_of(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; }))
        attrs.emplace_back(name, HtmlDecodeEntities(value));
    }
    i = j < n ? j + 1 : n;
    if (end) {
      tb.End(tag);
      continue;
    }
    tb.Start(tag, std::move(attrs));
    if (IsRawText(tag)) {
      // Content up to the matching end tag, case-insensitively.
      String closing = "</" + tag;
      size_t e = i;
      for (;;) {
        e = s.find("</", e);
        if (e == String::npos || Lower(s.substr(e, closing.size())) == closing) break;
        // Steps over an end tag of another name, so "</b>" within a script remains part of its
        // text.
        e += 2;
      }
      if (e == String::npos) e = n;
      String content = s.substr(i, e - i);
      if (tag == "title" || tag == "textarea" || tag == "xmp")
        tb.Text(tag == "xmp" ? content : HtmlDecodeEntities(content));
      else
        tb.Text(content);
      // Closes the element at once, since its end tag is consumed here and does not reach the main
      // loop.
      tb.End(tag);
      size_t close = s.find('>', e);
      i = (e == n || close == String::npos) ? n : close + 1;
    }
  }
  flushText();
  return root;
}

String HtmlTitle(const THtmlNode* Root) {
  if (!Root) return String();
  const THtmlNode* t = Root->Find("title");
  return t ? CollapseSpaces(t->InnerText()) : String();
}

String HtmlResolveUrl(const String& Base, const String& Href) {
  String h = Href;
  // Trim surrounding spaces, as browsers do.
  size_t a = 0, b = h.size();
  while (a < b && IsSpace(h[a])) ++a;
  while (b > a && IsSpace(h[b - 1])) --b;
  h = h.substr(a, b - a);
  if (h.empty()) return Base;
  String lower = Lower(h);
  size_t colon = h.find(':');
  size_t slash = h.find('/');
  // A colon at index 1 is not taken for a scheme, so "c:\x" counts as a path. In "a/b:c" the slash
  // comes first, which makes it relative.
  if (colon != String::npos && colon > 1 && (slash == String::npos || colon < slash)) return h;  // has a scheme
  String base = Base;
  size_t hash = base.find('#');
  if (hash != String::npos) base.resize(hash);
  if (h[0] == '#') return base + h;
  bool http = Lower(base.substr(0, 7)) == "http://" || Lower(base.substr(0, 8)) == "https://";
  if (http) {
    size_t hostStart = base.find("//") + 2;
    size_t pathStart = base.find('/', hostStart);
    String origin = pathStart == String::npos ? base : base.substr(0, pathStart);
    if (h.compare(0, 2, "//") == 0) return base.substr(0, hostStart - 2) + h;
    String path = pathStart == String::npos ? "/" : base.substr(pathStart);
    // The query goes before the last slash is looked up, as it may contain slashes itself.
    size_t q = path.find('?');
    if (q != String::npos) path.resize(q);
    String joined;
    if (h[0] == '/') {
      joined = h;
    } else if (h[0] == '?') {
      return origin + path + h;
    } else {
      joined = path.substr(0, path.rfind('/') + 1) + h;
    }
    // Removes "." and ".." segments.
    String query;
    // Set aside so that dots and slashes in the query or fragment are not folded.
    size_t qp = joined.find_first_of("?#");
    if (qp != String::npos) {
      query = joined.substr(qp);
      joined.resize(qp);
    }
    std::vector<String> parts;
    size_t p = 1;
    while (p <= joined.size()) {
      size_t e = joined.find('/', p);
      if (e == String::npos) e = joined.size();
      String seg = joined.substr(p, e - p);
      bool last = e == joined.size();
      // "/a/b/../c" becomes "/a/c", and a ".." above the root is ignored. As the last segment,
      // ".." or "." leaves an empty part, so "/a/b/.." ends as "/a/" with its slash.
      if (seg == "..") {
        if (!parts.empty()) parts.pop_back();
        if (last) parts.push_back("");
      } else if (seg == ".") {
        if (last) parts.push_back("");
      } else {
        parts.push_back(seg);
      }
      p = e + 1;
    }
    String out;
    for (const String& seg : parts) out += "/" + seg;
    if (out.empty()) out = "/";
    return origin + out + query;
  }
  // A local file: links are relative to the page's folder.
  if (lower.compare(0, 7, "file://") == 0) return h;
  String path = base;
  if (Lower(path.substr(0, 7)) == "file://") path = path.substr(7);
  String target = h;
  size_t qp = target.find_first_of("?#");
  String fragment;
  if (qp != String::npos) {
    fragment = target.substr(qp);
    target.resize(qp);
  }
  for (char& ch : target)
    if (ch == '\\') ch = '/';
  if (!target.empty() && target[0] == '/') return target + fragment;
  size_t sep = path.find_last_of("/\\");
  String dir = sep == String::npos ? String() : path.substr(0, sep + 1);
  String joined = dir + target;
  // Folds "dir/../" pairs so that the address stays readable.
  std::vector<String> parts;
  bool absolute = !joined.empty() && joined[0] == '/';
  size_t p = absolute ? 1 : 0;
  while (p <= joined.size()) {
    size_t e = joined.find_first_of("/\\", p);
    if (e == String::npos) e = joined.size();
    String seg = joined.substr(p, e - p);
    // With base "docs/a/page.html" and link "../img/x.png" the ".." removes "a", giving
    // "docs/img/x.png". A ".." with nothing left to remove is kept, so "a/../../b" gives "../b".
    if (seg == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (seg != "." && !(seg.empty() && e != joined.size())) {
      // Empty segments are dropped except at the end, where one preserves a trailing slash.
      parts.push_back(seg);
    }
    p = e + 1;
  }
  String out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out + fragment;
}
