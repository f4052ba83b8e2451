/*
 * Walks the byte stream once from front to back, a handler for each prefix byte (ESC, GS, FS)
 * consuming its command and the main loop collecting everything else as raw GBK. Alignment, size
 * and pending text live in the decoder between bytes, and a feed or cut turns them into an entry.
 * Conversion to UTF-8 waits until a line ends, so iconv sees whole characters. Input that breaks
 * off inside a command gives a marker, not an error.
 */
#include "EscPosDump.h"

#include <iconv.h>

#include <cerrno>

#include <cstdio>

std::string GbkBytesToUtf8(const std::string& gbk) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "GBK");
  // Without a GBK converter the bytes come back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  size_t pos = 0;
  char buf[256];
  while (pos < gbk.size()) {
    char* in = const_cast<char*>(gbk.data() + pos);
    size_t inLeft = gbk.size() - pos;
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    // Resumes where iconv stopped. A full buffer (E2BIG) just means another round: 200 Chinese
    // characters of three UTF-8 bytes each need three, as 256 bytes hold 85.
    pos = gbk.size() - inLeft;
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or a character cut at the end: show it and go on.
      out += '?';
      ++pos;
      // Puts the converter back in its initial state before it goes on after the skipped byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

namespace {

class Decoder {
 public:
  // Keeps a reference, so the bytes must outlive the decoder. Run moves the result out and is
  // meant for one call.
  explicit Decoder(const std::string& b) : bytes_(b) {}

  std::vector<std::string> Run() {
    while (pos_ < bytes_.size()) {
      unsigned char c = Byte(pos_);
      if (c == 0x1B) {
        Escape();
      } else if (c == 0x1D) {
        GroupSeparator();
      } else if (c == 0x1C) {
        FileSeparator();
      } else if (c == '\n') {
        EndLine();
        ++pos_;
      } else if (c == '\r' || c == 0) {
        ++pos_;
      } else if (c >= 0x81 && c != 0xFF && Byte(pos_ + 1) >= 0x40 && Byte(pos_ + 1) != 0x7F &&
                 Byte(pos_ + 1) != 0xFF && pos_ + 1 < bytes_.size()) {
        text_.append(bytes_, pos_, 2);  // a double-byte character
        pos_ += 2;
      } else {
        text_ += static_cast<char>(c);
        ++pos_;
      }
    }
    if (!text_.empty()) EndLine();
    return std::move(out_);
  }

 private:
  // Reads past the end give 0, which lets callers look ahead without a bounds check.
  unsigned char Byte(size_t i) const { return i < bytes_.size() ? static_cast<unsigned char>(bytes_[i]) : 0; }
  bool Has(size_t n) const { return pos_ + n <= bytes_.size(); }

  // The tag takes the alignment and size in force when the line ends, not when its text arrived.
  // align_ must stay within 0..2, as it indexes kAlign.
  void EndLine() {
    static const char kAlign[] = {'L', 'C', 'R'};
    std::string tag(1, kAlign[align_]);
    if (width_ != 1 || height_ != 1) {
      tag += std::to_string(width_);
      if (width_ != height_) tag += "x" + std::to_string(height_);
    }
    out_.push_back(tag + "|" + GbkBytesToUtf8(text_));
    text_.clear();
  }

  // Expects pos_ on the prefix byte. Arguments of an unknown command are not skipped, since their
  // number is not known; they are read as ordinary bytes.
  void Unknown(const char* prefix, size_t length) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", Byte(pos_ + 1));
    out_.push_back(std::string("<") + prefix + " " + (Has(2) ? code : "end") + ">");
    pos_ += length;
  }

  // Every path here must move pos_ forward, or Run would never finish.
  void Escape() {
    if (!Has(2)) return Unknown("ESC", 1);
    unsigned char cmd = Byte(pos_ + 1);
    switch (cmd) {
      case '@':
        align_ = 0;
        width_ = height_ = 1;
        pos_ += 2;
        return;
      case 'a':
        if (!Has(3)) return Unknown("ESC", 2);
        align_ = Byte(pos_ + 2) % 48 <= 2 ? Byte(pos_ + 2) % 48 : 0;  // 0..2 or '0'..'2'
        pos_ += 3;
        return;
      case 'd':
        if (!Has(3)) return Unknown("ESC", 2);
        // The first round ends the pending line and the others add empty ones: "A" with n = 3
        // gives "L|A", "L|", "L|". With n = 0 the text stays pending.
        for (int i = 0; i < Byte(pos_ + 2); ++i) EndLine();
        pos_ += 3;
        return;
      case 'J':
        if (!Has(3)) return Unknown("ESC", 2);
        EndLine();
        pos_ += 3;
        return;
      case '!':
        if (!Has(3)) return Unknown("ESC", 2);
        height_ = (Byte(pos_ + 2) & 0x10) ? 2 : 1;
        width_ = (Byte(pos_ + 2) & 0x20) ? 2 : 1;
        pos_ += 3;
        return;
      case 'p': {
        if (!Has(5)) return Unknown("ESC", 2);
        unsigned m = Byte(pos_ + 2) % 48;
        // Times count in units of 2 ms, so 50 shows as 100ms. Pending text is not ended, so a
        // pulse within a line is listed before it.
        out_.push_back("<drawer pin " + std::to_string(m == 1 ? 5 : 2) + " on " + std::to_string(Byte(pos_ + 3) * 2) +
                       "ms off " + std::to_string(Byte(pos_ + 4) * 2) + "ms>");
        pos_ += 5;
        return;
      }
      case '2':
        pos_ += 2;
        return;
      case '3': case 'E': case '-': case 't': case 'R': case 'M': case 'G': case '{': case 'V': case ' ':
        // Settings that do not change what is read: skipped with their argument.
        if (!Has(3)) return Unknown("ESC", 2);
        pos_ += 3;
        return;
      default:
        return Unknown("ESC", 2);
    }
  }

  void GroupSeparator() {
    if (!Has(2)) return Unknown("GS", 1);
    unsigned char cmd = Byte(pos_ + 1);
    switch (cmd) {
      case '!':
        if (!Has(3)) return Unknown("GS", 2);
        // The high half holds width less one, the low half height less one: 0x10 gives width 2,
        // height 1.
        width_ = ((Byte(pos_ + 2) >> 4) & 7) + 1;
        height_ = (Byte(pos_ + 2) & 7) + 1;
        pos_ += 3;
        return;
      case 'V': {
        if (!Has(3)) return Unknown("GS", 2);
        unsigned m = Byte(pos_ + 2);
        // Ends the pending line first, so that it is listed before the cut.
        if (!text_.empty()) EndLine();
        bool full = m == 0 || m == 48 || m == 65;
        out_.push_back(full ? "<cut full>" : "<cut partial>");
        // Modes 65 and 66 carry a feed amount.
        pos_ += (m == 65 || m == 66) ? 4 : 3;
        return;
      }
      case 'B': case 'h': case 'w': case 'H': case 'f':
        if (!Has(3)) return Unknown("GS", 2);
        pos_ += 3;
        return;
      case 'L': case 'W':
        if (!Has(4)) return Unknown("GS", 2);
        pos_ += 4;
        return;
      default:
        return Unknown("GS", 2);
    }
  }

  void FileSeparator() {
    if (!Has(2)) return Unknown("FS", 1);
    switch (Byte(pos_ + 1)) {
      case '&': case '.':
        pos_ += 2;  // Chinese character mode on or off
        return;
      case '!': case '-': case 'W':
        // The Chinese size goes along with GS !, which this reader follows.
        if (!Has(3)) return Unknown("FS", 2);
        pos_ += 3;
        return;
      default:
        return Unknown("FS", 2);
    }
  }

  const std::string& bytes_;
  size_t pos_ = 0;
  std::string text_;
  int align_ = 0;
  int width_ = 1;
  int height_ = 1;
  std::vector<std::string> out_;
};

}  // namespace

std::vector<std::string> DecodeEscPos(const std::string& bytes) { return Decoder(bytes).Run(); }
