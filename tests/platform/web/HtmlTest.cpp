/*
 * Checks the HTML reader on small inputs: building the tree, decoding entities and bytes, finding
 * the title and resolving links. Page bytes go through HtmlBytesToUtf8 first and then through
 * ParseHtml, whose tree Dump turns into one line of text for comparison. Most tests are tables of
 * an input and its expected output, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rtl/Gbk.h"
#include "web/Html.h"

namespace {

// Opened as binary so that the GBK bytes arrive unchanged. A missing file gives an empty string,
// which the caller has to rule out.
std::string ReadFixture(const std::string& name) {
  std::ifstream f(std::string(QUILLA_TEST_DATA) + "/web/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The tree as text: elements as tag(children...), text in quotes, spaces
// collapsed so that the layout of the source does not matter.
std::string Dump(const THtmlNode* n) {
  std::string out;
  for (const auto& c : n->Children) {
    if (!out.empty()) out += ' ';
    if (c->Kind == THtmlNode::nkText) {
      out += "'" + c->Text + "'";
    } else {
      out += c->Tag;
      if (!c->Children.empty()) out += "(" + Dump(c.get()) + ")";
    }
  }
  return out;
}

// An end tag also closes the elements still open inside it: in "<b>bold<i>both</b>after" the </b>
// ends the i too, and "after" lands beside the b. Text around a dropped tag stays one node, which
// is why 'abc' is a single string. Script content is kept as text, tags included.
TEST(HtmlParse, ContextClosesUnclosedElements) {
  struct Case {
    const char* Html;
    const char* Tree;
  } cases[] = {
      {"<p>a<p>b", "p('a') p('b')"},
      {"<ul><li>a<li>b</ul>c", "ul(li('a') li('b')) 'c'"},
      {"<table><tr><td>1<td>2<tr><td>3</table>", "table(tr(td('1') td('2')) tr(td('3')))"},
      {"<p>x<div>y</div>", "p('x') div('y')"},
      {"<b>bold<i>both</b>after", "b('bold' i('both')) 'after'"},
      {"a</span>b</p>c", "'abc'"},                     // stray end tags are dropped
      {"<td>x</table>y", "td('xy')"},                   // a stray table end does nothing
      {"<table><tr><td><p>in</td></tr></table>z", "table(tr(td(p('in')))) 'z'"},
      {"x<br>y<img src=a.bmp>z", "'x' br 'y' img 'z'"},
      {"<P CLASS=x>Up</P>", "p('Up')"},
      {"<script>if (a < b) { x = '</p>'; }</script>t", "script('if (a < b) { x = '</p>'; }') 't'"},
      {"<!-- <p>hidden</p> -->shown<!doctype html>", "'shown'"},
      {"1 < 2 and 3 > 2", "'1 < 2 and 3 > 2'"},
      {"<dl><dt>a<dd>b<dt>c</dl>", "dl(dt('a') dd('b') dt('c'))"},
  };
  for (const Case& c : cases) {
    auto root = ParseHtml(c.Html);
    EXPECT_EQ(Dump(root.get()), c.Tree) << c.Html;
  }
}

TEST(HtmlParse, AttributesInAllQuotingStyles) {
  auto root = ParseHtml(R"(<a HREF="x y.html" target='_blank' data=plain checked title="A &amp; B" href="dup">t</a>)");
  const THtmlNode* a = root->Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Attr("href"), "x y.html");  // the first of two wins
  EXPECT_EQ(a->Attr("target"), "_blank");
  EXPECT_EQ(a->Attr("data"), "plain");
  // An attribute without a value and a missing one both read as empty; HasAttr tells them apart.
  EXPECT_TRUE(a->HasAttr("checked"));
  EXPECT_EQ(a->Attr("checked"), "");
  EXPECT_EQ(a->Attr("title"), "A & B");
  EXPECT_EQ(a->Attr("missing"), "");
}

TEST(HtmlParse, EntitiesDecodeAndUnknownOnesStay) {
  // Decimal 20013 and hexadecimal 4E2D are the same character. A non-breaking space becomes
  // U+00A0, not a plain space, and whatever cannot be read as an entity stays as typed.
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;p&gt;", "<p>"},
      {"&#20013;&#x6587;", "中文"},
      {"&#X4E2D;", "中"},
      {"x&nbsp;y", "x\xC2\xA0y"},
      {"&copy 2026", "\xC2\xA9 2026"},  // without the semicolon, as browsers accept
      {"&bogus; & &#; &#xZZ;", "&bogus; & &#; &#xZZ;"},
      {"&#0;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // invalid code points become U+FFFD
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"AT&T", "AT&T"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlDecodeEntities(c.In), c.Out) << c.In;
}

// Runs of white space, line breaks included, become one space, and both ends are trimmed.
TEST(HtmlParse, TitleIsCollapsedAndEntitiesDecoded) {
  auto root = ParseHtml("<html><head><title>\n  Zelto软件 &amp;\n  MM消息 </title></head><body>x</body>");
  EXPECT_EQ(HtmlTitle(root.get()), "Zelto软件 & MM消息");
  EXPECT_EQ(HtmlTitle(ParseHtml("<p>no title</p>").get()), "");
  // An unclosed title takes the rest of the page, without crashing.
  EXPECT_EQ(HtmlTitle(ParseHtml("<title>open <b>x").get()), "open <b>x");
}

TEST(HtmlParse, DeepNestingIsBounded) {
  std::string html;
  // Opens 10000 elements, two in each round, and closes none.
  for (int i = 0; i < 5000; ++i) html += "<div><b>";
  html += "deep";
  auto root = ParseHtml(html);
  int depth = 0;
  const THtmlNode* n = root.get();
  // Follows the last child at each level down to a node without children. The limit below allows
  // one level more than HtmlMaxDepth, which leaves room for the text node under the deepest
  // element.
  while (!n->Children.empty()) {
    n = n->Children.back().get();
    ++depth;
  }
  EXPECT_LE(depth, HtmlMaxDepth + 1);
  // Text beyond the depth limit is still kept in the tree.
  EXPECT_NE(root->InnerText().find("deep"), std::string::npos);
}

TEST(HtmlCharset, MetaDeclarationDecidesTheDecoding) {
  std::string gbk = ReadFixture("gbk.html");
  ASSERT_FALSE(gbk.empty());
  // Names are reported in one common form: GB18030 below also comes back as "gbk", and "UTF-8" in
  // lower case.
  EXPECT_EQ(HtmlDeclaredCharset(gbk), "gbk");
  auto root = ParseHtml(HtmlBytesToUtf8(gbk));
  EXPECT_EQ(HtmlTitle(root.get()), "中文标题");
  EXPECT_NE(root->InnerText().find("简体中文页面"), std::string::npos);

  EXPECT_EQ(HtmlDeclaredCharset("<meta charset=\"UTF-8\">"), "utf-8");
  EXPECT_EQ(HtmlDeclaredCharset("<META HTTP-EQUIV=content-type CONTENT='text/html; charset=GB18030'>"), "gbk");
  EXPECT_EQ(HtmlDeclaredCharset("<p>charset=gbk outside a meta</p>"), "");
}

// The server's charset comes first, then the page's own declaration, then a guess from the bytes.
// Decoding leaves the declaration in the text as it was, so the result may still say utf-8 or
// iso-8859-1.
TEST(HtmlCharset, ServerCharsetWinsAndUndeclaredBytesAreGuessed) {
  std::string gbkText = Utf8ToGbk("<p>菜单</p>");
  // Declared UTF-8 by the page, but the server says GBK.
  EXPECT_EQ(HtmlBytesToUtf8("<meta charset=utf-8>" + gbkText, "GB2312"), "<meta charset=utf-8><p>菜单</p>");
  // Nothing declared: bytes that are not UTF-8 are read as GBK.
  EXPECT_EQ(HtmlBytesToUtf8(gbkText), "<p>菜单</p>");
  EXPECT_EQ(HtmlBytesToUtf8("<p>菜单</p>"), "<p>菜单</p>");
  // A byte order mark is dropped.
  EXPECT_EQ(HtmlBytesToUtf8("\xEF\xBB\xBFok"), "ok");
  // Latin-1 pages keep their accented letters.
  EXPECT_EQ(HtmlBytesToUtf8("<meta charset=iso-8859-1>caf\xE9"), "<meta charset=iso-8859-1>caf\xC3\xA9");
}

TEST(HtmlUrl, LinksResolveAgainstThePage) {
  struct Case {
    const char* Base;
    const char* Href;
    const char* Out;
  } cases[] = {
      {"http://news.example/a/b/page.html", "other.html", "http://news.example/a/b/other.html"},
      {"http://news.example/a/b/page.html", "../up.html", "http://news.example/a/up.html"},
      {"http://news.example/a/b/page.html", "/root.html?x=1", "http://news.example/root.html?x=1"},
      {"http://news.example/a/b/page.html", "//cdn.example/p.jpg", "http://cdn.example/p.jpg"},
      {"http://news.example:8080", "x.html", "http://news.example:8080/x.html"},
      {"http://news.example/a/page.html?q=1", "#top", "http://news.example/a/page.html?q=1#top"},
      {"http://news.example/a/page.html", "../../../x", "http://news.example/x"},
      {"http://news.example/a/page.html", "https://secure.example/", "https://secure.example/"},
      {"/opt/pos/Helps/MiniCN.html", "pic/logo.bmp", "/opt/pos/Helps/pic/logo.bmp"},
      {"/opt/pos/Helps/MiniCN.html", "..\\Data\\x.html", "/opt/pos/Data/x.html"},
      {"/opt/pos/Helps/MiniCN.html", "/abs/y.html", "/abs/y.html"},
      {"/opt/pos/Helps/MiniCN.html", "http://news.example/", "http://news.example/"},
      {"/opt/pos/Helps/MiniCN.html", "page2.html#part", "/opt/pos/Helps/page2.html#part"},
      {"/opt/pos/Helps/MiniCN.html", "  spaced.html ", "/opt/pos/Helps/spaced.html"},
      {"/opt/pos/Helps/MiniCN.html", "", "/opt/pos/Helps/MiniCN.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlResolveUrl(c.Base, c.Href), c.Out) << c.Base << " + " << c.Href;
}

}  // namespace
