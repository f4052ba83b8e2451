// Inside the control library: the formatted text the rich edit holds, and
// its reading from and writing to rich text format.
//
// The text is a sequence of characters (code points). A paragraph ends with
// a CR; the last paragraph has none. Each character carries a character
// format; each paragraph's format sits on its CR (the last paragraph's in
// `finalPara`). Formats are interned in tables and referred to by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comctl/RichEditApi.h"
#include "rtl/System.h"

struct RtfCharFormat {
  String face = "宋体";
  int sizeTwips = 180;
  COLORREF color = 0;
  bool autoColor = true;
  COLORREF backColor = 0xFFFFFF;
  bool autoBackColor = true;
  DWORD effects = 0;  // CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED, CFE_LINK
  BYTE charset = GB2312_CHARSET;
  int offset = 0;  // twips above the baseline
  bool operator==(const RtfCharFormat&) const = default;
};

struct RtfParaFormat {
  WORD alignment = PFA_LEFT;
  LONG startIndent = 0;  // twips, first line
  LONG rightIndent = 0;
  LONG offset = 0;  // other lines, relative to the first
  std::vector<LONG> tabs;
  WORD numbering = 0;  // 0 or PFN_BULLET
  LONG spaceBefore = 0;
  LONG spaceAfter = 0;
  LONG lineSpacing = 0;
  BYTE lineSpacingRule = 0;
  bool operator==(const RtfParaFormat&) const = default;
};

class RtfDocument {
 public:
  RtfDocument();

  std::u32string text;
  std::vector<std::uint16_t> charFmt;  // one per character
  std::vector<std::uint16_t> paraFmt;  // one per character; meaningful on CRs
  std::uint16_t finalPara = 0;
  std::vector<RtfCharFormat> charFormats;
  std::vector<RtfParaFormat> paraFormats;
  // The format new text takes where no character gives one (empty text).
  std::uint16_t defaultChar = 0;

  int Length() const { return static_cast<int>(text.size()); }
  std::uint16_t InternChar(const RtfCharFormat& f);
  std::uint16_t InternPara(const RtfParaFormat& f);

  // Paragraph bounds around a position: its first character and its CR (or
  // the end of the text for the last paragraph).
  int ParagraphStart(int pos) const;
  int ParagraphEnd(int pos) const;
  std::uint16_t ParaAt(int pos) const;
  void SetParaAt(int pos, std::uint16_t pf);
  // The format typing at `pos` continues: the character before it, or the
  // one at it at the start of a paragraph.
  std::uint16_t CharFormatAt(int pos) const;

  // Replaces [from, to) with plain text in one character format; CRs start
  // paragraphs in the format of the paragraph they split.
  void ReplaceText(int from, int to, const std::u32string& s, std::uint16_t cf);
  // Replaces [from, to) with formatted content of another document. The
  // inserted last paragraph joins the paragraph it lands in.
  void ReplaceWith(int from, int to, const RtfDocument& piece);
  // A copy of [from, to) as a document of its own.
  RtfDocument Slice(int from, int to) const;

  String Utf8(int from, int to) const;
  void Clear();
};

std::u32string Utf8ToU32(const String& s);
String U32ToUtf8(const std::u32string& s);

// Reads rich text format. Never fails: malformed input yields what text
// could be read. Text in code page 936 (\ansicpg936, \'xx escapes, fonts with
// \fcharset134) is decoded from GBK. Plain text that does not start with
// "{\rtf" is read as text.
RtfDocument ReadRtf(const std::string& bytes);
// Writes [from, to) of the document as rich text format (to < 0: the end).
std::string WriteRtf(const RtfDocument& doc, int from = 0, int to = -1);
// True when the bytes start as rich text format.
bool LooksLikeRtf(const std::string& bytes);
