// Writers of skin files for the tests and benchmarks: the archive (a ZIP
// member deflated with fixed Huffman codes or stored, optionally with the
// traditional ZIP encryption), the skin data's chain of entries, and
// bitmap files of any size in a few bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "rtl/System.h"

namespace skin_file_writer {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as ZIP and bitmap fields need; bits above the sixteenth are dropped.
inline void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Overwrites four bytes that must already exist, for fields whose value is known only after later
// data is placed.
inline void Set32(Bytes& b, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[pos + i] = (v >> (8 * i)) & 0xFF;
}

inline std::uint32_t Crc32(const Bytes& data) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  // The final inversion cancels the starting value for empty data, which gives 0.
  return ~crc;
}

// DEFLATE writers: stored blocks, and fixed-Huffman blocks with literals and
// runs of one repeated byte (length 3..10 at distance 1).
class TBitWriter {
 public:
  void Bits(unsigned value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go out from their first (most significant) bit.
  void Code(unsigned code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Fills the last byte with zero bits. Call it once, at the end, because the partial byte is not
  // cleared.
  Bytes Finish() {
    if (FCount) FOut.push_back(FCurrent);
    return FOut;
  }

 private:
  void Bit(unsigned b) {
    // The first bit goes to the lowest free place, so b must be 0 or 1.
    FCurrent |= b << FCount;
    if (++FCount == 8) {
      FOut.push_back(FCurrent);
      FCurrent = 0;
      FCount = 0;
    }
  }
  Bytes FOut;
  std::uint8_t FCurrent = 0;
  int FCount = 0;
};

// The fixed code has four ranges. Symbol 65 becomes 0x71 in 8 bits, 256 seven zero bits, and 285
// becomes 0xC5 in 8 bits.
inline void FixedLiteral(TBitWriter& w, unsigned sym) {
  if (sym < 144) w.Code(0x30 + sym, 8);
  else if (sym < 256) w.Code(0x190 + sym - 144, 9);
  else if (sym < 280) w.Code(sym - 256, 7);
  else w.Code(0xC0 + sym - 280, 8);
}

inline Bytes DeflateFixed(const Bytes& data) {
  TBitWriter w;
  // Marks the only block as the last one; the next two bits choose the fixed codes.
  w.Bits(1, 1);
  w.Bits(1, 2);
  std::size_t i = 0;
  while (i < data.size()) {
    // Counts the bytes equal to the one just written, so the first byte of the data is always a
    // literal. Ten equal bytes give one literal and a run of 9, symbol 263.
    std::size_t run = 0;
    while (i > 0 && i + run < data.size() && run < 258 && data[i + run] == data[i - 1]) ++run;
    if (run == 258) {
      FixedLiteral(w, 285);  // length 258, no extra bits
      w.Code(0, 5);          // distance 1
      i += run;
    } else if (run >= 3) {
      // A run of 11 to 257 is cut to 10 and the rest is taken up by the next rounds: 25 goes out
      // as 10, 10 and 5.
      run = std::min<std::size_t>(run, 10);
      FixedLiteral(w, 257 + static_cast<unsigned>(run) - 3);  // lengths 3..10 have no extra bits
      w.Code(0, 5);                                            // distance 1
      i += run;
    } else {
      FixedLiteral(w, data[i++]);
    }
  }
  // The end-of-block symbol, needed even when there is no data.
  FixedLiteral(w, 256);
  return w.Finish();
}

inline Bytes DeflateStored(const Bytes& data) {
  Bytes out;
  std::size_t pos = 0;
  // The body runs at least once, so empty data still yields a final block of length 0. 70000 bytes
  // give blocks of 65535 and 4465, and only the second is marked final.
  do {
    std::size_t n = std::min<std::size_t>(65535, data.size() - pos);
    out.push_back(pos + n == data.size() ? 1 : 0);
    Put16(out, static_cast<unsigned>(n));
    // The length again with its bits inverted, which a reader uses as a check.
    Put16(out, static_cast<unsigned>(n ^ 0xFFFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < data.size());
  return out;
}

// The traditional ZIP encryption, encrypting side.
class TZipEncrypt {
 public:
  explicit TZipEncrypt(const String& password) {
    for (unsigned char c : password) Update(c);
  }
  std::uint8_t Encrypt(std::uint8_t plain) {
    // Kept to 16 bits so that the product below fits in 32.
    std::uint32_t t = (FKeys[2] | 2) & 0xFFFFu;
    std::uint8_t c = plain ^ static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8);
    // The keys advance with the plain byte, so bytes must be encrypted strictly in stream order.
    Update(plain);
    return c;
  }

 private:
  // One step of the checksum, without the inversions at start and end that Crc32 makes.
  static std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    return crc;
  }
  // The order matters: the second key uses the new first key, and the third uses the top byte of
  // the new second.
  void Update(std::uint8_t c) {
    FKeys[0] = Crc(FKeys[0], c);
    FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813u + 1;
    FKeys[2] = Crc(FKeys[2], static_cast<std::uint8_t>(FKeys[1] >> 24));
  }
  std::uint32_t FKeys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

struct TEntry {
  // At most 64 bytes, because the kind is stored at offset 64 of the record.
  String Key;
  int Kind;  // 0 picture, 1 integer, 2 switch, 3 text
  Bytes Data;
};

// The member's content: a 24-byte header, then each entry's record and data.
inline Bytes SkinData(const std::vector<TEntry>& entries) {
  Bytes d(24, 0);
  Set32(d, 12, 24);
  Set32(d, 20, entries.empty() ? 0 : 24);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TEntry& e = entries[i];
    std::size_t rec = d.size();
    // 64 bytes of key, one of kind and three 32-bit numbers make 77; the zero fill pads a short
    // key.
    d.resize(rec + 77, 0);
    std::copy(e.Key.begin(), e.Key.end(), d.begin() + static_cast<std::ptrdiff_t>(rec));
    d[rec + 64] = static_cast<std::uint8_t>(e.Kind);
    Set32(d, rec + 65, static_cast<std::uint32_t>(rec + 77));
    Set32(d, rec + 69, static_cast<std::uint32_t>(e.Data.size()));
    d.insert(d.end(), e.Data.begin(), e.Data.end());
    // Set after the data is added, when the size is the next record's position; 0 ends the chain.
    // With 5 bytes of data the first record is at 24, its data at 101 and the next record at 106.
    Set32(d, rec + 73, i + 1 < entries.size() ? static_cast<std::uint32_t>(d.size()) : 0);
  }
  return d;
}

struct TArchiveOptions {
  String MemberName = "SKINDATA.SK2";
  String Password;
  bool Stored = false;
  // Goes only into the member's local header; the two later signatures keep their 'P'.
  char First = 'S';
};

// Offsets inside the archive the damaged cases change.
struct TArchive {
  Bytes Data;
  std::size_t CentralEntry = 0;
  // Just after the member name; with a password this is where the 12 encrypted header bytes begin.
  std::size_t MemberData = 0;
};

inline TArchive Archive(const Bytes& content, const TArchiveOptions& o = {}) {
  TArchive a;
  Bytes packed = o.Stored ? DeflateStored(content) : DeflateFixed(content);
  // Taken over the unpacked content, before any packing or encryption.
  std::uint32_t crc = Crc32(content);
  unsigned flags = 0;
  if (!o.Password.empty()) {
    flags = 1;
    TZipEncrypt enc(o.Password);
    Bytes sealed;
    // Fixed filler instead of random bytes, so the same input gives the same archive.
    for (int i = 0; i < 11; ++i) sealed.push_back(enc.Encrypt(static_cast<std::uint8_t>(17 * i + 3)));
    // The twelfth byte lets a reader test the password against the checksum before unpacking.
    sealed.push_back(enc.Encrypt(static_cast<std::uint8_t>(crc >> 24)));
    for (std::uint8_t b : packed) sealed.push_back(enc.Encrypt(b));
    packed.swap(sealed);
  }
  Bytes& z = a.Data;
  z = {static_cast<std::uint8_t>(o.First), 'K', 3, 4};
  Put16(z, 20);
  Put16(z, flags);
  // Method 8 is deflate, and it holds for Stored too, since stored blocks are part of that format.
  Put16(z, 8);
  Put16(z, 0x6000);
  Put16(z, 0x5A21);
  Put32(z, crc);
  // The packed size includes the 12 encryption bytes when there is a password.
  Put32(z, static_cast<std::uint32_t>(packed.size()));
  Put32(z, static_cast<std::uint32_t>(content.size()));
  Put16(z, static_cast<unsigned>(o.MemberName.size()));
  Put16(z, 0);
  z.insert(z.end(), o.MemberName.begin(), o.MemberName.end());
  a.MemberData = z.size();
  z.insert(z.end(), packed.begin(), packed.end());
  std::size_t cd = z.size();
  a.CentralEntry = cd;
  Bytes central = {'P', 'K', 1, 2};
  Put16(central, 20);
  Put16(central, 20);
  Put16(central, flags);
  Put16(central, 8);
  Put16(central, 0x6000);
  Put16(central, 0x5A21);
  Put32(central, crc);
  Put32(central, static_cast<std::uint32_t>(packed.size()));
  Put32(central, static_cast<std::uint32_t>(content.size()));
  Put16(central, static_cast<unsigned>(o.MemberName.size()));
  Put16(central, 0);
  Put16(central, 0);
  Put16(central, 0);
  Put16(central, 0);
  Put32(central, 0);
  // The local header's position: the single member starts the archive.
  Put32(central, 0);
  central.insert(central.end(), o.MemberName.begin(), o.MemberName.end());
  z.insert(z.end(), central.begin(), central.end());
  Bytes end = {'P', 'K', 5, 6};
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, 1);
  Put16(end, 1);
  Put32(end, static_cast<std::uint32_t>(central.size()));
  Put32(end, static_cast<std::uint32_t>(cd));
  Put16(end, 0);
  z.insert(z.end(), end.begin(), end.end());
  return a;
}

// A bitmap file of W x H pixels in a few bytes: run-length coded, its data
// ending at once (the pixels are the first palette colour).
inline Bytes LargePicture(int w, int h) {
  Bytes b = {'B', 'M'};
  Put32(b, 14 + 40 + 8 + 2);
  Put32(b, 0);
  Put32(b, 14 + 40 + 8);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 1);  // BI_RLE8
  Put32(b, 2);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 2);  // colours used
  Put32(b, 0);
  // Written low byte first, so the file holds blue 0x99, green 0x66, red 0x33 and a zero.
  Put32(b, 0x00336699);
  Put32(b, 0x00FFFFFF);
  b.push_back(0);
  b.push_back(1);  // end of the picture
  return b;
}

// Skin data whose entries, one per key name, all point at one picture.
inline Bytes SharedPictureData(const std::vector<String>& keys, const Bytes& picture) {
  Bytes d(24, 0);
  Set32(d, 12, 24);
  const std::size_t data = d.size();
  d.insert(d.end(), picture.begin(), picture.end());
  // The picture lies between the header and the first record, so the chain starts behind it.
  Set32(d, 20, keys.empty() ? 0 : static_cast<std::uint32_t>(d.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t rec = d.size();
    d.resize(rec + 77, 0);
    std::copy(keys[i].begin(), keys[i].end(), d.begin() + static_cast<std::ptrdiff_t>(rec));
    d[rec + 64] = 0;
    // The same position, 24, in each record; adding a key costs 77 bytes however large the picture
    // is.
    Set32(d, rec + 65, static_cast<std::uint32_t>(data));
    Set32(d, rec + 69, static_cast<std::uint32_t>(picture.size()));
    // No data follows a record here, so the next one starts right at its end.
    Set32(d, rec + 73, i + 1 < keys.size() ? static_cast<std::uint32_t>(d.size()) : 0);
  }
  return d;
}

}  // namespace skin_file_writer
