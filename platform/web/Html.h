// Reading HTML pages: bytes to UTF-8 text by the page's character set, text
// to a tree of elements and text nodes. The reader is forgiving in the way
// browsers are: unclosed elements are closed by their context, stray end
// tags are ignored, unknown entities stay as written.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "rtl/System.h"

struct THtmlNode {
  enum TKind { nkElement, nkText };
  TKind Kind = nkElement;
  String Tag;   // lower case; empty for text and for the root
  String Text;  // text nodes: decoded text
  std::vector<std::pair<String, String>> Attrs;  // names in lower case, values decoded
  std::vector<std::unique_ptr<THtmlNode>> Children;
  THtmlNode* Parent = nullptr;

  // The value of an attribute, or "" when it is absent.
  String Attr(const String& Name) const;
  bool HasAttr(const String& Name) const;
  // The first element of this name in document order (this node included).
  const THtmlNode* Find(const String& TagName) const;
  // All text below this node, in document order.
  String InnerText() const;
};

// Elements are not nested deeper than this; deeper start tags become
// siblings, which keeps the later recursive passes within the stack.
constexpr int HtmlMaxDepth = 200;

// Decodes character references (&amp; &#20013; &#x4E2D; and the common
// names). References that are not known are kept as written.
String HtmlDecodeEntities(const String& Text);

// The character set a page declares in a <meta> element of its first
// kilobytes ("utf-8", "gbk", ...), lower case, or "" when none.
String HtmlDeclaredCharset(const std::string& Bytes);

// Page bytes to UTF-8: the given character set (from the server) wins,
// then the page's declaration, then a guess (valid UTF-8, else GBK).
// GB2312 and GB18030 pages are read as GBK.
String HtmlBytesToUtf8(const std::string& Bytes, const String& Charset = "");

// Builds the tree of a page. The root has no tag; it holds the top-level
// nodes. Never throws on bad input.
std::unique_ptr<THtmlNode> ParseHtml(const String& Utf8);

// The text of the page's <title>, whitespace collapsed; "" when none.
String HtmlTitle(const THtmlNode* Root);

// Resolves a link against the address of the page that holds it. Bases
// are http:// addresses or local file paths; the result is of the same
// kind unless the link is an absolute address.
String HtmlResolveUrl(const String& Base, const String& Href);
