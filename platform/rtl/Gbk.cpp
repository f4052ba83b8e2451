/*
 * Converts text between UTF-8 and GBK through iconv, and wraps both encodings as shared objects
 * behind one interface. Pure ASCII is the same in both, so the conversion functions return it at
 * once; other text goes through a converter belonging to the calling thread. The length and
 * padding functions measure the converted bytes, so their counts agree with what Utf8ToGbk
 * produces.
 */
#include "Gbk.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

#include "Utf8.h"

namespace {

// One converter per thread and direction, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~Converter() {
    if (FCd != reinterpret_cast<iconv_t>(-1)) iconv_close(FCd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; at each byte sequence that cannot be converted, writes '?'
  // and skips `skip(in, pos)` bytes.
  template <class Skip>
  std::string Run(std::string_view in, Skip skip) {
    std::string out;
    out.resize(in.size() * 2 + 16);
    // Puts the descriptor back in its initial state, since it is reused from call to call.
    iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      std::size_t dstLeft = out.size() - used;
      // iconv moves src and dst past what it has converted, so a full buffer is enlarged and the
      // work resumes at that point. Progress in the output is kept as an offset because resize may
      // move the buffer.
      const std::size_t r = iconv(FCd, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: an unconvertible or truncated sequence.
      if (out.size() - used < 1) out.resize(out.size() * 2);
      out[used++] = '?';
      const std::size_t pos = static_cast<std::size_t>(src - in.data());
      // A truncated sequence at the end may claim more bytes than are left. The skip must be at
      // least one byte, or the loop would not advance.
      const std::size_t n = std::min(skip(in, pos), srcLeft);
      src += n;
      srcLeft -= n;
      iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }

 private:
  iconv_t FCd;
};

Converter& ToGbk() {
  // An iconv descriptor carries state and must not be used by two threads at once, hence one for
  // each thread.
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

Converter& FromGbk() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}

bool IsAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

class Utf8Encoding : public TEncoding {
 public:
  String Decode(const std::string& bytes) const override {
    // The mark is dropped here and not put back by Encode; whoever writes a file adds Preamble
    // itself.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return bytes;
  }
  std::string Encode(const String& text) const override { return text; }
  std::string Preamble() const override { return "\xEF\xBB\xBF"; }
  String EncodingName() const override { return "UTF-8"; }
};

class GbkEncoding : public TEncoding {
 public:
  String Decode(const std::string& bytes) const override { return GbkToUtf8(bytes); }
  std::string Encode(const String& text) const override { return Utf8ToGbk(text); }
  std::string Preamble() const override { return {}; }
  String EncodingName() const override { return "GBK"; }
};

Utf8Encoding utf8Encoding;
GbkEncoding gbkEncoding;

}  // namespace

TEncoding* const TEncoding::UTF8 = &utf8Encoding;
TEncoding* const TEncoding::GBK = &gbkEncoding;

TEncoding* TEncoding::Detect(const std::string& bytes) {
  // Plain ASCII and empty input are well-formed UTF-8 too, so they are reported as UTF8.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 || IsValidUtf8(bytes)) return UTF8;
  return GBK;
}

bool IsValidUtf8(const std::string& bytes) {
  long cp;
  for (std::size_t pos = 0; pos < bytes.size();) {
    pos += Utf8Decode(bytes, pos, cp);
    if (cp < 0) return false;
  }
  return true;
}

std::string Utf8ToGbk(const String& utf8) {
  if (IsAscii(utf8)) return utf8;
  Converter& c = ToGbk();
  if (!c.Ok()) return utf8;
  // A well-formed character without a GBK form is skipped whole; a malformed
  // byte alone.
  return c.Run(utf8, [](std::string_view in, std::size_t pos) { return Utf8CharSize(in, pos); });
}

String GbkToUtf8(const std::string& gbk) {
  if (IsAscii(gbk)) return gbk;
  Converter& c = FromGbk();
  if (!c.Ok()) return gbk;
  // Only the offending byte is skipped; the one after it is tried again as the start of a
  // character.
  return c.Run(gbk, [](std::string_view, std::size_t) { return std::size_t{1}; });
}

int GbkLength(const String& utf8) {
  if (IsAscii(utf8)) return static_cast<int>(utf8.size());
  return static_cast<int>(Utf8ToGbk(utf8).size());
}

String GbkPadRight(const String& utf8, int width) {
  // The width counts GBK bytes, not characters: one Chinese character and one letter make 3, so
  // width 6 appends three blanks.
  const int len = GbkLength(utf8);
  if (len >= width) return utf8;
  return utf8 + String(static_cast<std::size_t>(width - len), ' ');
}
