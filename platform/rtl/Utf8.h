// Walking UTF-8 text character by character. A malformed or truncated
// sequence counts as one character of one byte, so that any byte string can
// be walked without failing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the character at `pos`; returns its length in bytes (at least 1 when
// pos < size) and stores the code point, or -1 for a malformed byte.
inline std::size_t Utf8Decode(std::string_view s, std::size_t pos, long& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  long v;
  long min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, v = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, v = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, v = b0 & 0x07, min = 0x10000;
  } else {
    cp = -1;
    return 1;
  }
  if (pos + len > s.size()) {
    cp = -1;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      cp = -1;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    cp = -1;
    return 1;
  }
  cp = v;
  return len;
}

// Length in bytes of the character at `pos`.
inline std::size_t Utf8CharSize(std::string_view s, std::size_t pos) {
  long cp;
  return Utf8Decode(s, pos, cp);
}

// Number of characters.
inline std::size_t Utf8Count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); pos += Utf8CharSize(s, pos)) ++n;
  return n;
}

// Byte offset of the character with 0-based index `chars` (s.size() when the
// text is shorter).
inline std::size_t Utf8Offset(std::string_view s, std::size_t chars) {
  std::size_t pos = 0;
  while (chars > 0 && pos < s.size()) {
    pos += Utf8CharSize(s, pos);
    --chars;
  }
  return pos;
}

// The UTF-8 bytes of a code point.
inline std::string Utf8Encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}
