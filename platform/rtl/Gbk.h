// GBK (code page 936) at the edges: files, printer bytes and the width
// arithmetic of print layouts. Inside the program text is UTF-8.
//
// A character with no GBK form becomes '?' in the bytes (and so counts one
// byte); a malformed UTF-8 sequence is treated the same way, byte by byte.
// Malformed GBK input becomes '?' too. No conversion ever fails or throws.
#pragma once

#include <string>

#include "System.h"

// UTF-8 text to GBK bytes.
std::string Utf8ToGbk(const String& utf8);
// GBK bytes to UTF-8 text.
String GbkToUtf8(const std::string& gbk);
// The length in bytes of the text's GBK form: a Chinese character is two.
int GbkLength(const String& utf8);
// Appends blanks until the GBK form is `width` bytes long; a longer text is
// returned unchanged (never cut).
String GbkPadRight(const String& utf8, int width);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);

// A text encoding for files and streams: UTF-8 or GBK.
class TEncoding {
 public:
  virtual ~TEncoding() = default;
  // Bytes of the file to UTF-8 text, and back.
  virtual String Decode(const std::string& bytes) const = 0;
  virtual std::string Encode(const String& text) const = 0;
  // The byte-order mark written before the text (empty for GBK).
  virtual std::string Preamble() const = 0;
  virtual String EncodingName() const = 0;

  static TEncoding* const UTF8;
  static TEncoding* const GBK;
  // Picks the encoding of file bytes that carry no explicit choice: UTF-8 when
  // they start with its byte-order mark or are well-formed UTF-8, else GBK.
  static TEncoding* Detect(const std::string& bytes);
};
