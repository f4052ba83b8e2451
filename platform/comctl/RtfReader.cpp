// Reading rich text format into a document: a flat tokenizer over the bytes
// with an explicit stack of group states (no recursion, so deep nesting in a
// damaged file cannot exhaust the stack).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "RtfDocument.h"
#include "rtl/Gbk.h"

namespace {

// What a character that cannot be shown (half a surrogate pair) becomes.
constexpr char32_t kReplacementChar = 0xFFFD;

// Where the bytes of a group go: into the document, into one of the two tables, or nowhere. Pn
// drops its text too, but its control words can still turn on bullets.
enum class Dest { Text, FontTable, ColorTable, Skip, Pn };

// What a group inherits and gives back: '{' pushes a copy and '}' drops it, so changes end with
// the group. Paragraph formatting is not part of it and lives on in pf_ after a group closes.
struct GroupState {
  Dest dest = Dest::Text;
  RtfCharFormat cf;
  int fontIndex = 0;
  int ucSkip = 1;
  bool fontHasCharset = false;  // inside the font table: the entry's \fcharset
};

// The name stays raw bytes until the entry is complete, since its charset decides how to decode
// it. A charset of -1 means none was given.
struct FontEntry {
  std::string nameBytes;
  String name;
  int charset = -1;
};

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char32_t kCp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Counts the states on the stack, the base one included. Deeper groups share the top state and are
// only counted.
constexpr std::size_t kMaxDepth = 512;
// Keeps parameters small enough that the later sums and the multiplication by 10 fit in an int.
constexpr long kMaxParam = 1L << 24;

// Text bytes collect in pending_ and are decoded together by Flush, which hands them to Emit with
// the format then in force. Code that changes the font or format therefore calls Flush first. The
// object refers to the caller's bytes, which must outlive it, and Run can be called only once
// because it moves the document out.
class Reader {
 public:
  explicit Reader(const std::string& b) : bytes_(b) {}

  RtfDocument Run() {
    GroupState st;
    stack_.push_back(st);
    sawRtf_ = false;
    std::size_t n = bytes_.size();
    while (pos_ < n) {
      char c = bytes_[pos_];
      if (c == '{') {
        ++pos_;
        // Before the push or pop, because the pending bytes belong to the state that is on top
        // now.
        Flush();
        if (stack_.size() < kMaxDepth) stack_.push_back(stack_.back());
        else ++overflow_;
        star_ = false;
      } else if (c == '}') {
        ++pos_;
        Flush();
        EndGroup();
        // Uncounted groups close first. If two '{' arrive with the stack full, the next two '}'
        // only bring overflow_ back to 0. The base state is never popped, so Top() stays valid
        // with surplus '}'.
        if (overflow_ > 0) --overflow_;
        else if (stack_.size() > 1) stack_.pop_back();
        star_ = false;
      } else if (c == '\\') {
        ++pos_;
        ControlSequence();
      } else if (c == '\r' || c == '\n') {
        // Line ends in the source are not text; paragraphs come from control words.
        ++pos_;
      } else {
        ++pos_;
        TextByte(static_cast<unsigned char>(c));
      }
    }
    Flush();
    if (highSurrogate_) {
      // Cleared first, or Emit would find it still waiting and add a second replacement character.
      highSurrogate_ = 0;
      Emit(std::u32string(1, kReplacementChar));
    }
    // A document that ends with a paragraph mark has no empty paragraph
    // after it: the last \par only closes the last paragraph.
    if (!doc_.text.empty() && doc_.text.back() == U'\r') {
      // Taken from the CR before it is removed: "a\par" leaves the text "a" and the CR's paragraph
      // format as the final one. The three arrays run in parallel and must shrink together.
      doc_.finalPara = doc_.paraFmt.back();
      doc_.text.pop_back();
      doc_.charFmt.pop_back();
      doc_.paraFmt.pop_back();
    } else {
      doc_.finalPara = doc_.InternPara(pf_);
    }
    if (!doc_.text.empty()) doc_.defaultChar = doc_.charFmt.front();
    else doc_.defaultChar = doc_.InternChar(Top().cf);
    return std::move(doc_);
  }

 private:
  GroupState& Top() { return stack_.back(); }

  void EndGroup() {
    GroupState& st = Top();
    // Completes a name that the closing brace ends without a ';'. It has to run while the font
    // table's state is still on top.
    if (st.dest == Dest::FontTable && curFont_ >= 0) FinishFontName();
  }

  // The code page of text bytes: GBK under a Chinese font or document code
  // page, else Windows-1252.
  bool GbkText() {
    auto it = fonts_.find(Top().fontIndex);
    if (it != fonts_.end() && it->second.charset == 134) return true;
    // Charset 0 means Windows-1252 even in a document of code page 936. An unknown font or another
    // charset leaves the choice to the code page.
    if (it != fonts_.end() && it->second.charset == 0) return false;
    return codepage_ == 936;
  }

  void TextByte(unsigned char b) {
    GroupState& st = Top();
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    switch (st.dest) {
      case Dest::Text:
        // Bytes are not decoded one at a time because a GBK character can take two: \'d6\'d0 must
        // reach the decoder as a pair.
        pending_.push_back(static_cast<char>(b));
        break;
      case Dest::FontTable:
        if (b == ';') FinishFontName();
        else if (curFont_ >= 0) fonts_[curFont_].nameBytes.push_back(static_cast<char>(b));
        break;
      case Dest::ColorTable:
        if (b == ';') {
          // An entry without components means the default color. In
          // "{\colortbl;\red255\green0\blue0;}" the first ';' makes entry 0 the default, so \cf1
          // finds red.
          colors_.push_back(colorSet_ ? RGB(red_, green_, blue_) : CLR_DEFAULT);
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
        break;
      default:
        break;
    }
  }

  void FinishFontName() {
    if (curFont_ < 0) return;
    FontEntry& f = fonts_[curFont_];
    std::string nb = f.nameBytes;
    while (!nb.empty() && (nb.back() == ' ')) nb.pop_back();
    while (!nb.empty() && nb.front() == ' ') nb.erase(nb.begin());
    bool gbk = f.charset == 134 || (f.charset != 0 && codepage_ == 936);
    f.name = gbk ? GbkToUtf8(nb) : DecodeCp1252(nb);
    // Further bytes are ignored until the next \f opens an entry.
    curFont_ = -1;
  }

  static String DecodeCp1252(const std::string& s) {
    std::u32string u;
    for (unsigned char b : s) {
      // Only 0x80 to 0x9F need the table: 0x93 becomes U+201C, while 0xE9 is already U+00E9.
      if (b < 0x80) u.push_back(b);
      else if (b < 0xA0) u.push_back(kCp1252[b - 0x80]);
      else u.push_back(b);
    }
    return U32ToUtf8(u);
  }

  // Appends the pending text bytes, decoded, in the current format.
  void Flush() {
    if (pending_.empty()) return;
    String utf8 = GbkText() ? GbkToUtf8(pending_) : DecodeCp1252(pending_);
    pending_.clear();
    Emit(Utf8ToU32(utf8));
  }

  void Emit(const std::u32string& s) {
    if (s.empty()) return;
    // Anything else after a high surrogate leaves it unpaired.
    if (highSurrogate_) {
      // Reset before the nested call, which would otherwise meet the same condition again without
      // end.
      highSurrogate_ = 0;
      Emit(std::u32string(1, kReplacementChar));
    }
    GroupState& st = Top();
    RtfCharFormat cf = st.cf;
    auto it = fonts_.find(st.fontIndex);
    // The font is looked up again at output, so text in the \deff font gets its face and charset
    // even though no \f copied them into the state.
    if (it != fonts_.end()) {
      if (!it->second.name.empty()) cf.face = it->second.name;
      if (it->second.charset >= 0) cf.charset = static_cast<BYTE>(it->second.charset);
    }
    std::uint16_t ci = doc_.InternChar(cf);
    std::uint16_t pi = doc_.InternPara(pf_);
    for (char32_t c : s) {
      doc_.text.push_back(c);
      doc_.charFmt.push_back(ci);
      doc_.paraFmt.push_back(pi);
    }
  }

  // Adds a character that is already Unicode. Flushing first keeps it behind the text bytes read
  // before it.
  void EmitChar(char32_t c) {
    if (Top().dest != Dest::Text) return;
    Flush();
    Emit(std::u32string(1, c));
  }

  void ControlSequence() {
    std::size_t n = bytes_.size();
    if (pos_ >= n) return;
    char c = bytes_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    std::string word;
    while (pos_ < n && std::isalpha(static_cast<unsigned char>(bytes_[pos_])) && word.size() < 32)
      word.push_back(bytes_[pos_++]);
    while (pos_ < n && std::isalpha(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;  // over-long word
    // The rest of an over-long word is consumed above so that it does not turn up as text.
    bool hasParam = false, neg = false;
    long param = 0;
    if (pos_ < n && bytes_[pos_] == '-') {
      neg = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < n && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
      if (digits < 10) param = param * 10 + (bytes_[pos_] - '0');
      ++digits;
      ++pos_;
      hasParam = true;
    }
    param = std::clamp(neg ? -param : param, -kMaxParam, kMaxParam);
    // One space after a control word belongs to the word; a second one is text.
    if (pos_ < n && bytes_[pos_] == ' ') ++pos_;
    Word(word, hasParam, param);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        TextByte(static_cast<unsigned char>(c));
        break;
      case '\'': {
        int v = 0, got = 0;
        while (got < 2 && pos_ < bytes_.size() && std::isxdigit(static_cast<unsigned char>(bytes_[pos_]))) {
          char h = bytes_[pos_++];
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
          ++got;
        }
        // \'d6 gives 13 * 16 + 6 = 214. With fewer than two hex digits nothing is added.
        if (got == 2) TextByte(static_cast<unsigned char>(v));
        break;
      }
      case '*':
        star_ = true;
        break;
      case '~':
        EmitChar(0xA0);
        break;
      case '_':
        EmitChar(U'-');
        break;
      case '\r':
      case '\n':
        EmitParagraph();
        break;
      case '\t':
        EmitChar(U'\t');
        break;
      default:
        break;  // \- (optional hyphen), \| and others
    }
  }

  // The CR is stored like any character and carries the paragraph format in force at the end of
  // the paragraph.
  void EmitParagraph() {
    if (Top().dest != Dest::Text) return;
    Flush();
    Emit(U"\r");
  }

  void Word(const std::string& w, bool hasParam, long p) {
    GroupState& st = Top();
    bool starred = star_;
    // \* applies to the very next word only.
    star_ = false;
    if (skipChars_ > 0 && w != "u") skipChars_ = 0;
    // \b and \b1 switch on, \b0 switches off.
    auto on = [&] { return !hasParam || p != 0; };
    auto setEffect = [&](DWORD e) {
      Flush();
      if (on()) Top().cf.effects |= e;
      else Top().cf.effects &= ~e;
    };
    // Destinations.
    if (w == "rtf") {
      sawRtf_ = true;
      return;
    }
    if (w == "fonttbl") {
      st.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      st.dest = Dest::ColorTable;
      return;
    }
    // Tested ahead of the starred check, so that a group opened with \*\pn is read rather than
    // skipped.
    if (w == "pn") {
      st.dest = Dest::Pn;
      return;
    }
    // Groups whose content is not body text. pntext and listtext hold a written-out bullet or
    // number, and fldinst holds a field's code rather than its result.
    static const char* const kSkip[] = {"stylesheet", "info", "pict", "object", "header", "footer", "headerl",
                                        "headerr", "headerf", "footerl", "footerr", "footerf", "fldinst",
                                        "pntext", "listtable", "listoverridetable", "rsidtbl", "generator",
                                        "themedata", "colorschememapping", "latentstyles", "datastore",
                                        "xmlnstbl", "filetbl", "revtbl", "footnote", "nonshppict", "xe", "tc",
                                        "template", "bkmkstart", "bkmkend", "mmathPr", "listtext", "fldtype",
                                        "objdata", "result", "shp", "shpinst", "sp"};
    for (const char* s : kSkip)
      if (w == s) {
        Flush();
        st.dest = Dest::Skip;
        return;
      }
    // \* marks a destination that readers may ignore if they do not know it, so the rest of the
    // group is dropped.
    if (starred) {
      Flush();
      st.dest = Dest::Skip;
      return;
    }
    if (st.dest == Dest::Skip) return;
    if (st.dest == Dest::FontTable) {
      if (w == "f") {
        // A new \f closes an entry still open, then starts its own from empty, replacing an
        // earlier one with the same number.
        if (curFont_ >= 0) FinishFontName();
        curFont_ = static_cast<int>(p);
        fonts_[curFont_] = FontEntry{};
      } else if (w == "fcharset" && curFont_ >= 0) {
        fonts_[curFont_].charset = static_cast<int>(std::clamp(p, 0L, 255L));
      }
      return;
    }
    if (st.dest == Dest::ColorTable) {
      int v = static_cast<int>(std::clamp(p, 0L, 255L));
      // colorSet_ tells black, written as three zeros, from an entry with no components.
      if (w == "red") red_ = v, colorSet_ = true;
      else if (w == "green") green_ = v, colorSet_ = true;
      else if (w == "blue") blue_ = v, colorSet_ = true;
      return;
    }
    if (st.dest == Dest::Pn) {
      // Set in the paragraph format, so the bullet outlasts this group and holds until \pard.
      if (w == "pnlvlblt" || w == "pnlvlbody" || w == "pnlvlcont") pf_.numbering = PFN_BULLET;
      else if (w == "pntxtb" || w == "pntxta") st.dest = Dest::Skip;
      return;
    }
    // Document.
    if (w == "ansicpg") {
      codepage_ = static_cast<int>(p);
    } else if (w == "deff") {
      defaultFont_ = static_cast<int>(p);
      st.fontIndex = defaultFont_;
    } else if (w == "uc") {
      st.ucSkip = static_cast<int>(std::clamp(p, 0L, 8L));
    } else if (w == "u") {
      // Values above 32767 are written as negative numbers: -10179 stands for 0xD83D.
      long v = p < 0 ? p + 65536 : p;
      // Has to come before highSurrogate_ is read: if text stands between the two halves, Emit
      // sees the waiting one and replaces it in its place.
      Flush();
      // A high surrogate waits for the low one that must come next; either
      // half alone becomes the replacement character where it stands.
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (v >= 0xD800 && v <= 0xDBFF) {
        if (high) EmitChar(kReplacementChar);
        highSurrogate_ = static_cast<char32_t>(v);
      } else if (v >= 0xDC00 && v <= 0xDFFF) {
        // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        EmitChar(high ? 0x10000 + ((high - 0xD800) << 10) + (static_cast<char32_t>(v) - 0xDC00) : kReplacementChar);
      } else {
        if (high) EmitChar(kReplacementChar);
        if (v > 0 && v < 0x110000) EmitChar(static_cast<char32_t>(v));
      }
      skipChars_ = st.ucSkip;
    }
    // Paragraphs.
    else if (w == "par" || w == "row" || w == "page" || w == "sect") {
      EmitParagraph();
    } else if (w == "cell") {
      // A table row becomes one paragraph with its cells parted by tabs.
      EmitChar(U'\t');
    } else if (w == "line") {
      EmitChar(U'\v');
    } else if (w == "tab") {
      EmitChar(U'\t');
    } else if (w == "emdash") {
      EmitChar(0x2014);
    } else if (w == "endash") {
      EmitChar(0x2013);
    } else if (w == "bullet") {
      EmitChar(0x2022);
    } else if (w == "lquote") {
      EmitChar(0x2018);
    } else if (w == "rquote") {
      EmitChar(0x2019);
    } else if (w == "ldblquote") {
      EmitChar(0x201C);
    } else if (w == "rdblquote") {
      EmitChar(0x201D);
    } else if (w == "pard") {
      Flush();
      pf_ = RtfParaFormat{};
      // The raw RTF values go back to 0 too, or a later \li would be combined with the \fi of an
      // earlier paragraph.
      liRtf_ = fiRtf_ = slRtf_ = 0;
      slMult_ = false;
    } else if (w == "ql") {
      Flush(), pf_.alignment = PFA_LEFT;
    } else if (w == "qc") {
      Flush(), pf_.alignment = PFA_CENTER;
    } else if (w == "qr") {
      Flush(), pf_.alignment = PFA_RIGHT;
    } else if (w == "qj") {
      Flush(), pf_.alignment = PFA_JUSTIFY;
    } else if (w == "li") {
      Flush(), liRtf_ = p, Indents();
    } else if (w == "fi") {
      Flush(), fiRtf_ = p, Indents();
    } else if (w == "ri") {
      Flush(), pf_.rightIndent = p;
    } else if (w == "tx") {
      Flush();
      if (pf_.tabs.size() < MAX_TAB_STOPS && p >= 0) pf_.tabs.push_back(p);
    } else if (w == "sb") {
      Flush(), pf_.spaceBefore = p;
    } else if (w == "sa") {
      Flush(), pf_.spaceAfter = p;
    } else if (w == "sl") {
      // The spacing is worked out again after either word, so \sl and \slmult may come in any
      // order.
      Flush(), slRtf_ = p, LineSpacing();
    } else if (w == "slmult") {
      Flush(), slMult_ = p != 0, LineSpacing();
    }
    // Characters.
    else if (w == "plain") {
      Flush();
      st.cf = RtfCharFormat{};
      st.cf.sizeTwips = 240;
      st.fontIndex = defaultFont_;
    } else if (w == "b") {
      setEffect(CFE_BOLD);
    } else if (w == "i") {
      setEffect(CFE_ITALIC);
    } else if (w == "ul") {
      setEffect(CFE_UNDERLINE);
    } else if (w == "ulnone") {
      Flush(), st.cf.effects &= ~CFE_UNDERLINE;
    } else if (w == "strike") {
      setEffect(CFE_STRIKEOUT);
    } else if (w == "protect") {
      setEffect(CFE_PROTECTED);
    } else if (w == "fs") {
      Flush();
      // The parameter is in half points, each 10 twips: \fs24 gives 240, or 12 points. The cap
      // keeps sizes at 32760 twips or less.
      if (p > 0) st.cf.sizeTwips = static_cast<int>(std::min(p, 3276L) * 10);
    } else if (w == "f") {
      Flush();
      st.fontIndex = static_cast<int>(p);
      auto it = fonts_.find(st.fontIndex);
      if (it != fonts_.end()) {
        // Copied into the state as well, because a document without text takes its default format
        // straight from there.
        if (!it->second.name.empty()) st.cf.face = it->second.name;
        if (it->second.charset >= 0) st.cf.charset = static_cast<BYTE>(it->second.charset);
      }
    } else if (w == "cf") {
      Flush();
      // Index 0, an index past the table and a default entry all select the automatic color.
      if (p > 0 && static_cast<std::size_t>(p) < colors_.size() && colors_[static_cast<std::size_t>(p)] != CLR_DEFAULT) {
        st.cf.color = colors_[static_cast<std::size_t>(p)];
        st.cf.autoColor = false;
      } else {
        st.cf.autoColor = true;
        st.cf.color = 0;
      }
    } else if (w == "cb" || w == "highlight") {
      Flush();
      if (p > 0 && static_cast<std::size_t>(p) < colors_.size() && colors_[static_cast<std::size_t>(p)] != CLR_DEFAULT) {
        st.cf.backColor = colors_[static_cast<std::size_t>(p)];
        st.cf.autoBackColor = false;
      } else {
        st.cf.autoBackColor = true;
        st.cf.backColor = 0xFFFFFF;
      }
    } else if (w == "up") {
      Flush(), st.cf.offset = static_cast<int>(p) * 10;
    } else if (w == "dn") {
      Flush(), st.cf.offset = -static_cast<int>(p) * 10;
    }
  }

  // \sl in twips: positive at least, negative exactly; with \slmult1 a
  // multiple of single spacing (240 = one line).
  void LineSpacing() {
    if (slRtf_ == 0) {
      pf_.lineSpacingRule = 0;
      pf_.lineSpacing = 0;
    } else if (slMult_) {
      pf_.lineSpacingRule = 5;
      // \sl360 with \slmult1 gives 30 twentieths, that is one and a half lines.
      pf_.lineSpacing = std::abs(slRtf_) / 12;
    } else {
      pf_.lineSpacingRule = slRtf_ > 0 ? 3 : 4;
      pf_.lineSpacing = std::abs(slRtf_);
    }
  }

  // RTF gives the left indent of all lines and the first line relative to
  // it; the paragraph format keeps the first line's indent and the others'
  // offset from it.
  void Indents() {
    // \li720\fi-360 gives a start indent of 360 and an offset of 360, so the first line begins at
    // 360 and the others at 720.
    pf_.startIndent = liRtf_ + fiRtf_;
    pf_.offset = -fiRtf_;
  }

  const std::string& bytes_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  std::size_t overflow_ = 0;
  bool star_ = false;
  bool sawRtf_ = false;
  int codepage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, FontEntry> fonts_;
  int curFont_ = -1;
  std::vector<COLORREF> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  RtfParaFormat pf_;
  // Kept as read, since \li and \fi arrive separately and each recomputes both fields of the
  // paragraph format.
  long liRtf_ = 0, fiRtf_ = 0;
  long slRtf_ = 0;
  bool slMult_ = false;
  std::string pending_;
  int skipChars_ = 0;
  char32_t highSurrogate_ = 0;
  RtfDocument doc_;
};

}  // namespace

bool LooksLikeRtf(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
  // Leading blanks are passed over. Empty or too short input simply compares unequal.
  return bytes.compare(i, 5, "{\\rtf") == 0;
}

RtfDocument ReadRtf(const std::string& bytes) {
  if (!LooksLikeRtf(bytes)) {
    // Plain text: lines become paragraphs (CR LF, LF or CR).
    RtfDocument doc;
    TEncoding* enc = TEncoding::Detect(bytes);
    std::u32string u = Utf8ToU32(enc->Decode(bytes));
    std::u32string t;
    for (std::size_t i = 0; i < u.size(); ++i) {
      // Of a CR LF pair only the LF is kept, and it then becomes the CR that ends the paragraph. A
      // lone CR passes unchanged.
      if (u[i] == U'\r' && i + 1 < u.size() && u[i + 1] == U'\n') continue;
      t.push_back(u[i] == U'\n' ? U'\r' : u[i]);
    }
    doc.ReplaceText(0, 0, t, 0);
    return doc;
  }
  Reader r(bytes);
  return r.Run();
}
