/*
 * Checks the rich text reader and writer and the document between them without opening a window.
 * ReadRtf turns bytes into an RtfDocument, WriteRtf turns a document or a range of it back into
 * bytes, and the tests compare text and formats on either side. A document keeps one character
 * format index and one paragraph format index per character, pointing into tables of distinct
 * formats, with a separate index for the last paragraph. The tests on damaged input check that
 * these arrays stay the same length and the indexes within their tables.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "comctl/RtfDocument.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The per-character entry is an index into the format table, so pos must be less than Length().
const RtfCharFormat& CharAt(const RtfDocument& d, int pos) { return d.charFormats[d.charFmt[static_cast<std::size_t>(pos)]]; }
// Unlike CharAt this accepts Length(), which stands for the last paragraph, the one with no break
// after it.
const RtfParaFormat& ParaOf(const RtfDocument& d, int pos) { return d.paraFormats[d.ParaAt(pos)]; }

TEST(RtfReader, GbkEscapesReadAsChineseText) {
  RtfDocument d = ReadRtf(ReadFile(QUILLA_TEST_DATA "/comctl/note-gbk.rtf"));
  EXPECT_EQ(d.Utf8(0, d.Length()), "店铺备忘：今天盘点\r早班Tel 12345 — 交接");
  EXPECT_EQ(CharAt(d, 0).face, "宋体");
  EXPECT_EQ(CharAt(d, 0).sizeTwips, 180);
  // The second paragraph has 16 characters, 2 + 3 + 1 + 5 + 1 + 1 + 1 + 2, and counting back from
  // the end avoids counting the first.
  int early = d.Length() - 16;  // "早" at the start of the second paragraph
  EXPECT_EQ(d.Utf8(early, early + 2), "早班");
  EXPECT_TRUE(CharAt(d, early).effects & CFE_BOLD);
  EXPECT_EQ(CharAt(d, early).color, RGB(255, 0, 0));
  EXPECT_FALSE(CharAt(d, early).autoColor);
  EXPECT_EQ(CharAt(d, early + 2).face, "Arial");
  EXPECT_FALSE(CharAt(d, early + 2).effects & CFE_BOLD);
}

TEST(RtfReader, ControlWordsOfTheSubset) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  const Case cases[] = {
      {R"({\rtf1 a\tab b\line c})", "a\tb\vc"},
      {R"({\rtf1 x\{y\}\\z})", "x{y}\\z"},
      {R"({\rtf1\uc1 \u20320?\u22909?!})", "你好!"},
      {R"({\rtf1\uc2 \u20320\'c4\'e3 ok})", "你 ok"},
      {R"({\rtf1 {\*\unknown hidden}shown})", "shown"},
      {R"({\rtf1 {\pntext\'b7\tab}item\par})", "item"},
      {R"({\rtf1{\info{\title T}}body})", "body"},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
      {"{\\rtf1 one\r\ntwo}", "onetwo"},
      {R"({\rtf1 caf\'e9})", "café"},
      {R"({\rtf1\ansicpg936 \'c4\'e3})", "你"},
      {"plain\r\ntext\n", "plain\rtext\r"},
      {R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\rc"},
      // A surrogate pair is one character; half of one alone is the
      // replacement character where it stands, whatever follows it.
      {R"({\rtf1 \u55357?\u56832?x})", "😀x"},
      {R"({\rtf1 \u55357?\u65? \u56832?x})", "\xEF\xBF\xBD" "A \xEF\xBF\xBDx"},
      {R"({\rtf1 \u55357?abc})", "\xEF\xBF\xBD" "abc"},
      {R"({\rtf1 a\u55357?\par b})", "a\xEF\xBF\xBD\rb"},
      {R"({\rtf1 \u55357?\u55357?\u56832?})", "\xEF\xBF\xBD😀"},
      {R"({\rtf1 end\u55357?})", "end\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    RtfDocument d = ReadRtf(c.rtf);
    EXPECT_EQ(d.Utf8(0, d.Length()), c.text) << c.rtf;
  }
}

TEST(RtfReader, ParagraphFormats) {
  RtfDocument d = ReadRtf(
      R"({\rtf1\ansi\pard\qc centre\par\pard\li720\fi-360\ri144\tx1440\tx2880 hang\par)"
      R"(\pard{\*\pn\pnlvlblt{\pntxtb\'b7}}\qr bullet\par\pard\qj last})");
  // The paragraphs start at 0, 7, 12 and 19, so positions 8 and 13 below fall in "hang" and
  // "bullet".
  ASSERT_EQ(d.Utf8(0, d.Length()), "centre\rhang\rbullet\rlast");
  EXPECT_EQ(ParaOf(d, 0).alignment, PFA_CENTER);
  const RtfParaFormat& h = ParaOf(d, 8);
  // The document stores the first line's indent and the shift of the later lines from it: \li720
  // with \fi-360 gives 720 - 360 = 360 for the first and 360 for the second.
  EXPECT_EQ(h.startIndent, 360);
  EXPECT_EQ(h.offset, 360);
  EXPECT_EQ(h.rightIndent, 144);
  EXPECT_EQ(h.tabs, (std::vector<LONG>{1440, 2880}));
  EXPECT_EQ(ParaOf(d, 13).numbering, PFN_BULLET);
  EXPECT_EQ(ParaOf(d, 13).alignment, PFA_RIGHT);
  EXPECT_EQ(ParaOf(d, d.Length()).alignment, PFA_JUSTIFY);
  // \pard resets the paragraph, so the bullet before it must not carry over.
  EXPECT_EQ(ParaOf(d, d.Length()).numbering, 0);
}

// Builds a document of three paragraphs, 0 to 18, 18 to 34 and 34 to 36. It holds braces, a
// backslash, a tab and a character beyond 16 bits, all of which the writer must escape or encode
// to get them back.
RtfDocument Sample() {
  RtfDocument d;
  RtfCharFormat bold;
  bold.effects = CFE_BOLD | CFE_UNDERLINE;
  bold.sizeTwips = 280;
  bold.color = RGB(0, 128, 255);
  bold.autoColor = false;
  RtfCharFormat latin;
  latin.face = "Arial";
  latin.charset = ANSI_CHARSET;
  latin.effects = CFE_ITALIC | CFE_STRIKEOUT;
  latin.backColor = RGB(255, 255, 0);
  latin.autoBackColor = false;
  RtfParaFormat centred;
  centred.alignment = PFA_CENTER;
  centred.startIndent = 720;
  centred.offset = -360;
  centred.rightIndent = 100;
  centred.tabs = {1000, 2000};
  centred.lineSpacingRule = 4;
  centred.lineSpacing = 300;
  RtfParaFormat bullet;
  bullet.numbering = PFN_BULLET;
  bullet.spaceBefore = 120;
  bullet.lineSpacingRule = 5;
  bullet.lineSpacing = 30;
  // ReplaceText and SetParaAt take format indexes, so a format is interned in the same document
  // first. The empty range at the end appends.
  d.ReplaceText(0, 0, U"标题 {brace} \\ back\r", d.InternChar(bold));
  d.SetParaAt(0, d.InternPara(centred));
  d.ReplaceText(d.Length(), d.Length(), U"Ünïcode ✓ 😀\tend\r", d.InternChar(latin));
  d.ReplaceText(d.Length(), d.Length(), U"默认", 0);
  d.SetParaAt(d.Length(), d.InternPara(bullet));
  return d;
}

TEST(RtfWriter, WrittenDocumentReadsBackWithTextAndFormats) {
  RtfDocument d = Sample();
  std::string rtf = WriteRtf(d);
  EXPECT_NE(rtf.find("\\ansicpg936"), std::string::npos);
  // The loop variable is unsigned on purpose: where char is signed, bytes from 0x80 up would be
  // negative and pass the test.
  for (unsigned char c : rtf) ASSERT_LT(c, 0x80) << "rich text is 7-bit";
  RtfDocument back = ReadRtf(rtf);
  ASSERT_EQ(back.Utf8(0, back.Length()), d.Utf8(0, d.Length()));
  for (int i = 0; i < d.Length(); ++i) {
    // Formats on the paragraph breaks themselves are not compared.
    if (d.text[static_cast<std::size_t>(i)] == U'\r') continue;
    const RtfCharFormat& a = CharAt(d, i);
    const RtfCharFormat& b = CharAt(back, i);
    EXPECT_EQ(a.face, b.face) << i;
    EXPECT_EQ(a.sizeTwips, b.sizeTwips) << i;
    EXPECT_EQ(a.effects, b.effects) << i;
    EXPECT_EQ(a.autoColor, b.autoColor) << i;
    EXPECT_EQ(a.color, b.color) << i;
    EXPECT_EQ(a.autoBackColor, b.autoBackColor) << i;
    EXPECT_EQ(a.backColor, b.backColor) << i;
  }
  // One position in each of the three paragraphs; the last is reached through Length().
  for (int p : {0, 20, d.Length()}) EXPECT_EQ(ParaOf(d, p), ParaOf(back, p)) << p;
}

TEST(RtfWriter, RangeAndEmptyDocument) {
  RtfDocument d = Sample();
  // 3 to 10 is "{brace}", so the range needs escaping as well.
  RtfDocument part = ReadRtf(WriteRtf(d, 3, 10));
  EXPECT_EQ(part.Utf8(0, part.Length()), d.Utf8(3, 10));
  RtfDocument empty;
  RtfDocument back = ReadRtf(WriteRtf(empty));
  EXPECT_EQ(back.Length(), 0);
  // A document that ends with an empty paragraph keeps it.
  RtfDocument trailing;
  // Since the reader drops a final \par, the writer has to mark the empty last paragraph in a way
  // that survives.
  trailing.ReplaceText(0, 0, U"a\r", 0);
  RtfDocument t2 = ReadRtf(WriteRtf(trailing));
  EXPECT_EQ(t2.Utf8(0, t2.Length()), "a\r");
}

// Damaged files: truncations, flipped bytes, unbalanced groups and huge
// numbers never crash the reader, and plain text around the damage survives.
TEST(RtfReader, MalformedInputLoadsWhatItCan) {
  const char* damaged[] = {
      "{\\rtf1 start {\\b bold",
      "{\\rtf1 }}}}} after",
      "{\\rtf1 \\'z1\\'4 text\\",
      "{\\rtf1 \\fs99999999999999999999 big \\u-99999999999? \\uc99999 x}",
      "{\\rtf1 {\\fonttbl{\\f0 unterminated",
      "{\\rtf1 {\\colortbl \\red999;} \\cf77 c \\highlight-5 h}",
      "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz1 long}",
  };
  for (const char* s : damaged) {
    RtfDocument d = ReadRtf(s);
    EXPECT_EQ(d.charFmt.size(), d.text.size());
  }
  EXPECT_EQ(ReadRtf("{\\rtf1 start {\\b bold").Utf8(0, 10), "start bold");
  std::string deep = "{\\rtf1 ";
  // A reader that called itself for each group could run out of stack at this depth.
  for (int i = 0; i < 100000; ++i) deep += '{';
  deep += "deep";
  RtfDocument d = ReadRtf(deep);
  EXPECT_EQ(d.Utf8(0, d.Length()), "deep");
}

TEST(RtfReader, MutatedFilesNeverCrash) {
  std::string base = ReadFile(QUILLA_TEST_DATA "/comctl/note-gbk.rtf") + WriteRtf(Sample());
  // The fixed seed makes a failing round come out the same on the next run.
  std::mt19937 rng(12345);
  const char alphabet[] = "{}\\'09azAZ*;- \r\n\x80\xff";
  for (int round = 0; round < 3000; ++round) {
    std::string s = base;
    int edits = 1 + static_cast<int>(rng() % 8);
    // An edit may empty the string, and the remainder by its size would then divide by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        // The size of the array includes the terminator, so one is taken off to keep it out of the
        // choice.
        case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        case 1: s.erase(at, 1 + rng() % 16); break;
        case 2: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        default: s.resize(at); break;
      }
    }
    RtfDocument d = ReadRtf(s);
    ASSERT_EQ(d.charFmt.size(), d.text.size());
    ASSERT_EQ(d.paraFmt.size(), d.text.size());
    // An index outside its table would make CharAt, and any other lookup of the format, read past
    // the end.
    for (auto c : d.charFmt) ASSERT_LT(c, d.charFormats.size());
    ASSERT_LT(d.finalPara, d.paraFormats.size());
    (void)WriteRtf(d);
  }
}

TEST(RtfDocument, EditingKeepsFormatsAligned) {
  RtfDocument d = Sample();
  int n = d.Length();
  // Replaces " {b", so the text now starts "标题x\ryrace}" with its first break at 3. That gives the
  // paragraph start of 4 for position 5 and the end of 3 for position 0 checked below; the end is
  // the place of the break, not the one after it.
  d.ReplaceText(2, 5, U"x\ry", 0);
  EXPECT_EQ(d.Length(), n - 3 + 3);
  EXPECT_EQ(d.charFmt.size(), d.text.size());
  RtfDocument piece = d.Slice(0, 6);
  d.ReplaceWith(d.Length(), d.Length(), piece);
  EXPECT_EQ(d.Utf8(d.Length() - 6, d.Length()), piece.Utf8(0, 6));
  EXPECT_EQ(d.ParagraphStart(5), 4);
  EXPECT_EQ(d.ParagraphEnd(0), 3);
}

}  // namespace
