/*
 * Unpacks a skin archive and turns the entry chain of its data member into lookup maps of
 * pictures, integers, switches and texts. LoadFromFile reads the bytes and hands them to
 * LoadFromBytes, which has ExtractSkinData find, decrypt and inflate the member and ReadSkinData
 * walk its records. The low-level readers report bad input through Fail, which throws
 * ESkinFileError; ExtractSkinData turns that into a result code, and LoadFromBytes turns a failure
 * back into an exception. Each load clears the maps first, and Loaded() turns true only after the
 * whole chain has been read. The getters look keys up in upper case, the form in which they are
 * stored.
 */
#include "SUI2SkinReader.h"

#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "SUI2Define.h"
#include "rtl/Streams.h"

QUILLA_IMPLEMENT_CLASS(ESkinFileError)

const char* const SSkinFileReadFailed = "Failed to read skin file!";

namespace {

// Does not return, so code after a failed check may rely on the check having held.
[[noreturn]] void Fail(const String& reason) { throw ESkinFileError(String(SSkinFileReadFailed) + " (" + reason + ")"); }

// Little-endian reads, each checked against the buffer.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t pos, const char* what) {
  // Testing pos first keeps the subtraction from wrapping. With 10 bytes and pos 8, 2 remain and
  // the read is refused; a test on pos + 4 could wrap for a huge pos.
  if (pos > b.size() || b.size() - pos < 4) Fail(String(what) + " lies beyond the end of the data");
  // The top byte is widened to unsigned before the shift, as a byte of 0x80 or more would
  // otherwise reach the sign bit of an int.
  return b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | (static_cast<std::uint32_t>(b[pos + 3]) << 24);
}

std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t pos, const char* what) {
  if (pos > b.size() || b.size() - pos < 2) Fail(String(what) + " lies beyond the end of the data");
  return static_cast<std::uint16_t>(b[pos] | (b[pos + 1] << 8));
}

// Lengths of the length and distance codes of DEFLATE.
const std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Runs parallel to kLengthBase, indexed by symbol minus 257. Symbol 266 is index 9: base 13 with
// one extra bit, so length 13 or 14.
const std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself. Symbol 4 has base 5 and one extra bit, so distance 5 or
// 6; symbol 29 reaches 24577 + 8191 = 32768.
const std::uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                     193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Extra-bit counts by symbol for the literal/length and distance alphabets.
std::array<std::uint8_t, 288> LitExtra() {
  // Literals, the end code 256 and the symbols 286 and 287 keep 0, so Build can index the array by
  // any symbol of the fixed alphabet.
  std::array<std::uint8_t, 288> e{};
  for (int i = 0; i < 29; ++i) e[257 + i] = kLengthExtra[i];
  return e;
}
std::array<std::uint8_t, 32> DistExtra() {
  // The fixed distance code has 32 symbols; 30 and 31 keep 0 here and are refused by InflateRaw
  // when decoded.
  std::array<std::uint8_t, 32> e{};
  for (int i = 0; i < 30; ++i) e[i] = kDistExtra[i];
  return e;
}

// The trees of block type 1, whose code lengths the DEFLATE format sets. All 288 literal/length
// symbols take part, although 286 and 287 may not occur in data, because leaving them out would
// change the codes of other symbols.
struct TFixedTrees {
  THuffmanTree Lit, Dist;
  TFixedTrees() {
    std::uint8_t lengths[288];
    for (int i = 0; i < 144; ++i) lengths[i] = 8;
    for (int i = 144; i < 256; ++i) lengths[i] = 9;
    for (int i = 256; i < 280; ++i) lengths[i] = 7;
    for (int i = 280; i < 288; ++i) lengths[i] = 8;
    auto le = LitExtra();
    Lit.Build(lengths, 288, le.data());
    std::uint8_t d[32];
    std::memset(d, 5, sizeof d);
    auto de = DistExtra();
    Dist.Build(d, 32, de.data());
  }
};

const TFixedTrees& FixedTrees() {
  // Built on the first call and shared by every later one; C++ makes this initialisation happen
  // once even with several threads.
  static const TFixedTrees trees;
  return trees;
}

// Bits from the least significant end, as DEFLATE packs them.
class TBitReader {
 public:
  TBitReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  // Takes n bits off the low end. From a buffer of 10110, Bits(3) returns 110 (6) and leaves 10.
  // Bits(0) returns 0 and consumes nothing, which symbols without extra bits rely on.
  unsigned Bits(int n) {
    Need(n);
    unsigned v = static_cast<unsigned>(FBuf & ((1ull << n) - 1));
    FBuf >>= n;
    FCount -= n;
    return v;
  }
  // Decodes one symbol: peeks up to MaxBits (fewer near the end of the data).
  const THuffmanTree::TEntry& Decode(const THuffmanTree& tree) {
    // Fill does not fail at the end of the data, since the last code may be shorter than MaxBits;
    // missing bits then read as 0. The tree must not be empty, as Lookup indexes its table without
    // a check.
    Fill(tree.MaxBits());
    const auto& e = tree.Lookup(static_cast<unsigned>(FBuf));
    // An incomplete code leaves table entries that no symbol owns, and these have length 0.
    if (e.Length == 0) Fail("invalid DEFLATE code");
    // Catches a match that was found only with the help of the zero bits past the end.
    if (e.Length > FCount) Fail("DEFLATE data truncated");
    FBuf >>= e.Length;
    FCount -= e.Length;
    return e;
  }
  // Fill adds whole bytes, so the remainder by 8 is what is left of a partly read byte. After the
  // 3 header bits of a fresh byte, 5 bits remain and are dropped.
  void AlignToByte() {
    int drop = FCount % 8;
    FBuf >>= drop;
    FCount -= drop;
  }
  // Whole bytes, after AlignToByte (buffered bytes first).
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Bits(8)); }
  // Counts whole bytes already moved into the buffer too, because decoding may have read ahead.
  std::size_t BytesLeft() const { return FSize - FPos + FCount / 8; }

 private:
  // The callers ask for at most 16 bits, so the buffer holds at most 15 + 8 = 23 and the 64-bit
  // value cannot overflow.
  void Fill(int n) {
    while (FCount < n && FPos < FSize) {
      FBuf |= static_cast<std::uint64_t>(FData[FPos++]) << FCount;
      FCount += 8;
    }
  }
  void Need(int n) {
    Fill(n);
    if (FCount < n) Fail("DEFLATE data truncated");
  }
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
  std::uint64_t FBuf = 0;
  int FCount = 0;
};

// The traditional ZIP encryption.
class TZipCrypto {
 public:
  // Feeds the password through the key update byte by byte. The object then holds the running
  // state for one member and must be given its bytes from the first one on.
  explicit TZipCrypto(const String& password) {
    for (unsigned char c : password) Update(c);
  }
  // The keys advance with the decrypted byte, not the encrypted one, so bytes must be passed in
  // order and none may be skipped.
  std::uint8_t Decrypt(std::uint8_t c) {
    // Unsigned arithmetic: the product of two 16-bit values overflows an int.
    std::uint32_t temp = (FKeys[2] | 2) & 0xFFFFu;
    std::uint8_t plain = c ^ static_cast<std::uint8_t>((temp * (temp ^ 1u)) >> 8);
    Update(plain);
    return plain;
  }

 private:
  static std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) {
    // The 256 table entries are computed on the first call, one CRC-32 step for each of the 8
    // bits, low bit first.
    static const auto table = [] {
      std::array<std::uint32_t, 256> t{};
      for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
      }
      return t;
    }();
    return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  }
  void Update(std::uint8_t c) {
    // The order matters: the new first key feeds the second, and the top byte of the new second
    // key feeds the third.
    FKeys[0] = Crc(FKeys[0], c);
    FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813u + 1;
    FKeys[2] = Crc(FKeys[2], static_cast<std::uint8_t>(FKeys[1] >> 24));
  }
  std::uint32_t FKeys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Skin data larger than this is refused rather than allocated; so is a
// file larger than such data packed could be.
constexpr std::size_t kMaxSkinData = 64u << 20;
constexpr std::size_t kMaxSkinFile = kMaxSkinData + (1u << 20);

// A skin file names a few hundred keys: a chain of more entries is refused
// before its walk costs more than reading the data did.
constexpr std::size_t kMaxSkinEntries = 16384;

// What a text costs beyond its key's and its own bytes: the two strings
// and the node that keeps them.
constexpr std::uint64_t kTextKeeping = 2 * sizeof(String) + 64;

// What a skin file's pictures (decoded, 4 bytes a pixel) and texts may take
// together; a file that asks for more is refused before the picture that
// would pass it is decoded.
constexpr std::uint64_t kMaxSkinHeld = 64u << 20;

String Upper(const String& s) { return UpperCase(s); }

}  // namespace

// ---------------------------------------------------------------------------
// Huffman tables

bool THuffmanTree::Build(const std::uint8_t* Lengths, int Count, const std::uint8_t* ExtraBits) {
  // The old table goes first, so every early return leaves the tree Empty().
  FTable.clear();
  FMaxBits = 0;
  int blCount[16] = {0};
  for (int i = 0; i < Count; ++i) {
    // DEFLATE codes have at most 15 bits, and the count arrays have slots 0 to 15 only.
    if (Lengths[i] > 15) return false;
    // Unused symbols are not counted, so blCount[0] stays 0 and adds nothing to the first code.
    if (Lengths[i]) ++blCount[Lengths[i]];
    FMaxBits = std::max<int>(FMaxBits, Lengths[i]);
  }
  // No symbol in use is not an error: a block of literals alone needs no distance codes. Callers
  // test Empty() before decoding.
  if (FMaxBits == 0) return true;
  // Canonical codes; a code space used more than once is refused.
  int nextCode[16] = {0};
  // Lengths 2, 1, 3, 3 for symbols 0 to 3 give first codes 0 for one bit, 10 for two and 110 for
  // three, so symbols 2 and 3 get 110 and 111.
  int code = 0;
  // The free codes at the current length, doubled by each further bit. Three codes of length 1
  // give 2 - 3 = -1 and are refused; codes left over at the end are accepted.
  int left = 1;
  for (int bits = 1; bits <= 15; ++bits) {
    left <<= 1;
    left -= blCount[bits];
    if (left < 0) return false;
    code = (code + blCount[bits - 1]) << 1;
    nextCode[bits] = code;
  }
  FTable.assign(std::size_t(1) << FMaxBits, TEntry{});
  for (int sym = 0; sym < Count; ++sym) {
    int len = Lengths[sym];
    if (!len) continue;
    unsigned c = static_cast<unsigned>(nextCode[len]++);
    // Codes are read bit by bit from the first bit: index by reversed code.
    unsigned rev = 0;
    // Code 110 of length 3 becomes 011, index 3.
    for (int i = 0; i < len; ++i) rev |= ((c >> i) & 1u) << (len - 1 - i);
    TEntry e;
    e.Symbol = static_cast<std::uint16_t>(sym);
    e.Length = static_cast<std::uint8_t>(len);
    e.ExtraBits = ExtraBits ? ExtraBits[sym] : 0;
    // A code shorter than FMaxBits owns each index whose low bits match it. Code 0 of length 1 in
    // a table of 8 fills 0, 2, 4 and 6.
    for (unsigned idx = rev; idx < FTable.size(); idx += 1u << len) FTable[idx] = e;
  }
  return true;
}

// Calling this early moves the cost of building the trees away from the first skin load.
void BuildFixedHuffmanTrees() { (void)FixedTrees(); }

// ---------------------------------------------------------------------------
// Inflate

std::vector<std::uint8_t> InflateRaw(const std::uint8_t* Data, std::size_t Size, std::size_t MaxOutput) {
  std::vector<std::uint8_t> out;
  // Room for all of it at once: a growing buffer would hold twice its size
  // while it moves.
  out.reserve(MaxOutput);
  TBitReader in(Data, Size);
  // The limit also keeps the vector within its reserved room, so it does not reallocate.
  auto put = [&](std::uint8_t b) {
    if (out.size() >= MaxOutput) Fail("inflated data larger than its recorded size");
    out.push_back(b);
  };
  static const auto litExtra = LitExtra();
  static const auto distExtra = DistExtra();
  bool last = false;
  while (!last) {
    // The flag is read before the block but acted on after it, when the loop condition is tested
    // again.
    last = in.Bits(1) != 0;
    unsigned type = in.Bits(2);
    if (type == 0) {
      // A stored block starts at the next byte boundary after its 3 header bits.
      in.AlignToByte();
      unsigned len = in.Bits(16);
      unsigned nlen = in.Bits(16);
      // The second number is the complement of the first: length 0x0005 must be followed by
      // 0xFFFA.
      if ((len ^ 0xFFFF) != nlen) Fail("stored DEFLATE block with a bad length");
      if (in.BytesLeft() < len) Fail("DEFLATE data truncated");
      for (unsigned i = 0; i < len; ++i) put(in.Byte());
      continue;
    }
    if (type == 3) Fail("invalid DEFLATE block type");
    // These trees live for one block only; lit and dist point to them for type 2 and stay on the
    // fixed trees for type 1.
    THuffmanTree dynLit, dynDist;
    const THuffmanTree* lit = &FixedTrees().Lit;
    const THuffmanTree* dist = &FixedTrees().Dist;
    if (type == 2) {
      unsigned hlit = in.Bits(5) + 257;
      unsigned hdist = in.Bits(5) + 1;
      unsigned hclen = in.Bits(4) + 4;
      // The five-bit fields could give up to 288 and 32; the refusal also keeps the lengths within
      // the 316 slots below.
      if (hlit > 286 || hdist > 30) Fail("bad DEFLATE table sizes");
      static const std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      std::uint8_t clen[19] = {0};
      // Lengths come in this fixed order and may stop early, after at least 4; those not sent stay
      // 0.
      for (unsigned i = 0; i < hclen; ++i) clen[order[i]] = static_cast<std::uint8_t>(in.Bits(3));
      THuffmanTree clTree;
      if (!clTree.Build(clen, 19) || clTree.Empty()) Fail("bad DEFLATE code-length table");
      std::uint8_t lengths[286 + 30] = {0};
      unsigned n = 0;
      // Both alphabets form one run of lengths, so a repeat may cross from the literal part into
      // the distance part.
      while (n < hlit + hdist) {
        unsigned sym = in.Decode(clTree).Symbol;
        if (sym < 16) {
          lengths[n++] = static_cast<std::uint8_t>(sym);
          continue;
        }
        unsigned repeat;
        std::uint8_t value = 0;
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
        // 138 zeros.
        if (sym == 16) {
          if (n == 0) Fail("bad DEFLATE code-length repeat");
          value = lengths[n - 1];
          repeat = 3 + in.Bits(2);
        } else if (sym == 17) {
          repeat = 3 + in.Bits(3);
        } else {
          repeat = 11 + in.Bits(7);
        }
        // Checked before writing: with 258 lengths expected and 250 read, a repeat of 11 is
        // refused.
        if (n + repeat > hlit + hdist) Fail("bad DEFLATE code-length repeat");
        while (repeat--) lengths[n++] = value;
      }
      // Without code 256 the block could never end. The test also ensures that the literal tree is
      // not empty when Decode uses it.
      if (lengths[256] == 0) Fail("DEFLATE block without an end code");
      if (!dynLit.Build(lengths, static_cast<int>(hlit), litExtra.data()) ||
          !dynDist.Build(lengths + hlit, static_cast<int>(hdist), distExtra.data()))
        Fail("bad DEFLATE code lengths");
      lit = &dynLit;
      dist = &dynDist;
    }
    for (;;) {
      const auto& e = in.Decode(*lit);
      unsigned sym = e.Symbol;
      if (sym < 256) {
        put(static_cast<std::uint8_t>(sym));
        continue;
      }
      if (sym == 256) break;
      if (sym > 285) Fail("invalid DEFLATE length code");
      // The length's extra bits stand before the distance code and must be read first. Symbol 266
      // with extra bit 1 gives 13 + 1 = 14.
      unsigned length = kLengthBase[sym - 257] + in.Bits(e.ExtraBits);
      if (dist->Empty()) Fail("invalid DEFLATE distance code");
      const auto& d = in.Decode(*dist);
      if (d.Symbol > 29) Fail("invalid DEFLATE distance code");
      unsigned distance = kDistBase[d.Symbol] + in.Bits(d.ExtraBits);
      if (distance > out.size()) Fail("DEFLATE distance beyond the start of the data");
      std::size_t from = out.size() - distance;
      // Copied byte by byte from the front because source and target may overlap: distance 1 with
      // length 5 repeats the last byte five times.
      for (unsigned i = 0; i < length; ++i) put(out[from + i]);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The archive

int ExtractSkinData(const std::vector<std::uint8_t>& Archive, const String& MemberName,
                    std::vector<std::uint8_t>& Output, const String& Password, String& Error) {
  Output.clear();
  Error.clear();
  try {
    const auto& a = Archive;
    // An end record without comment takes 22 bytes and the mark 2; the size test also keeps the
    // subtraction below from wrapping.
    if (a.size() < 22 + 2 || a[0] != 'S' || a[1] != 'K') Fail("not a skin archive");
    std::size_t end = a.size() - 22;
    if (Read32(a, end, "end record") != 0x06054B50u) Fail("no end record (or an archive comment)");
    std::uint32_t cdSize = Read32(a, end + 12, "central directory size");
    std::uint32_t cdOffset = Read32(a, end + 16, "central directory offset");
    if (cdOffset > end || cdSize > end - cdOffset) Fail("central directory outside the archive");
    // The central directory, up to the end record.
    std::size_t pos = cdOffset;
    bool found = false;
    std::uint16_t flags = 0;
    std::uint16_t modTime = 0;
    std::uint32_t crc = 0, compSize = 0, plainSize = 0, localOffset = 0;
    while (pos < end) {
      if (Read32(a, pos, "directory entry") != 0x02014B50u) Fail("bad central directory entry");
      if (end - pos < 46) Fail("directory entry lies beyond the directory");
      std::uint16_t nameLen = Read16(a, pos + 28, "directory entry");
      std::uint16_t extraLen = Read16(a, pos + 30, "directory entry");
      std::uint16_t commentLen = Read16(a, pos + 32, "directory entry");
      // The fixed part has 46 bytes, so pos always moves forward and the walk ends.
      std::size_t next = pos + 46 + nameLen + extraLen + commentLen;
      if (next > end) Fail("directory entry name lies beyond the directory");
      String name(reinterpret_cast<const char*>(&a[pos + 46]), nameLen);
      if (SameText(name, MemberName)) {
        found = true;
        flags = Read16(a, pos + 8, "directory entry");
        modTime = Read16(a, pos + 12, "directory entry");
        crc = Read32(a, pos + 16, "directory entry");
        compSize = Read32(a, pos + 20, "directory entry");
        plainSize = Read32(a, pos + 24, "directory entry");
        localOffset = Read32(a, pos + 42, "directory entry");
        break;
      }
      pos = next;
    }
    if (!found) Fail("member " + MemberName + " missing");
    if (localOffset > end || end - localOffset < 30) Fail("member header offset outside the archive");
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // and they decide where the data starts. Sizes and checksum come from the directory.
    std::uint16_t localName = Read16(a, localOffset + 26, "member header");
    std::uint16_t localExtra = Read16(a, localOffset + 28, "member header");
    std::size_t data = localOffset + 30 + localName + localExtra;
    if (data > end || compSize > end - data) Fail("member data size beyond the archive");
    // Must precede InflateRaw, which reserves this many bytes at once.
    if (plainSize > kMaxSkinData) Fail("member size too large");
    // Plain data is inflated where it lies in the archive; only encrypted
    // data is copied, to be decrypted.
    const std::uint8_t* packed = a.data() + data;
    std::size_t packedSize = compSize;
    std::vector<std::uint8_t> plain;
    if (flags & 1) {
      // The password result leaves Error empty; only failures carry a reason.
      if (Password.empty()) return SKIN_EXTRACT_PASSWORD;
      if (packedSize < 12) Fail("encrypted member shorter than its header");
      TZipCrypto crypto(Password);
      std::uint8_t check = 0;
      // Only the twelfth byte is compared, but all twelve must pass through Decrypt to bring the
      // keys to the start of the data.
      for (int i = 0; i < 12; ++i) check = crypto.Decrypt(packed[i]);
      // With flag bit 3 the checksum was not yet known when the header was written, so the high
      // byte of the time stands in. Otherwise a checksum of 0xA1B2C3D4 expects 0xA1.
      std::uint8_t expected = (flags & 8) ? static_cast<std::uint8_t>(modTime >> 8) : static_cast<std::uint8_t>(crc >> 24);
      if (check != expected) return SKIN_EXTRACT_PASSWORD;
      plain.resize(packedSize - 12);
      // Goes on with the same object, since a new one would restart the key stream.
      for (std::size_t i = 12; i < packedSize; ++i) plain[i - 12] = crypto.Decrypt(packed[i]);
      packed = plain.data();
      packedSize = plain.size();
    }
    Output = InflateRaw(packed, packedSize, plainSize);
    if (Output.empty()) Fail("member is empty");
    // Only too little data gets here; too much has already failed inside InflateRaw.
    if (Output.size() != plainSize) Fail("member size differs from its recorded size");
    return SKIN_EXTRACT_OK;
  } catch (const std::exception& e) {
    Output.clear();
    Error = e.what();
    return SKIN_EXTRACT_FAILED;
  }
}

// ---------------------------------------------------------------------------
// Tsk2SkinFileReader

Tsk2SkinFileReader::Tsk2SkinFileReader() = default;
Tsk2SkinFileReader::~Tsk2SkinFileReader() = default;

void Tsk2SkinFileReader::Clear() {
  // Destroys the pictures, so pointers from GetBitmap do not outlive the next load.
  FBitmaps.clear();
  FIntegers.clear();
  FBools.clear();
  FTexts.clear();
  FLoaded = false;
}

void Tsk2SkinFileReader::LoadFromFile(const String& FileName, const String& Password) {
  Clear();
  std::vector<std::uint8_t> bytes;
  // Carried out of the try block so that its message is not wrapped as a read failure by the
  // handler.
  bool tooLarge = false;
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    const std::int64_t size = stream.Size();
    tooLarge = size < 0 || static_cast<std::uint64_t>(size) > kMaxSkinFile;
    if (!tooLarge) {
      bytes.resize(static_cast<std::size_t>(size));
      if (size) stream.ReadBuffer(bytes.data(), static_cast<int>(size));
    }
  } catch (const std::exception& e) {
    Fail(String("cannot read ") + FileName + ": " + e.what());
  }
  if (tooLarge) Fail("file larger than " + IntToStr(static_cast<int>(kMaxSkinFile >> 20)) + " MB");
  LoadFromBytes(bytes, Password);
}

void Tsk2SkinFileReader::LoadFromBytes(const std::vector<std::uint8_t>& Archive, const String& Password) {
  Clear();
  std::vector<std::uint8_t> data;
  String error;
  int result = ExtractSkinData(Archive, "SKINDATA.SK2", data, Password, error);
  // Not an error for the caller, who learns of it from Loaded().
  if (result == SKIN_EXTRACT_PASSWORD) return;
  if (result != SKIN_EXTRACT_OK) throw ESkinFileError(error);
  try {
    ReadSkinData(data);
  } catch (...) {
    // A failure halfway through the entries must not leave some of them readable.
    Clear();
    throw;
  }
  FLoaded = true;
}

namespace {

// The kinds whose keys the components read, by key name (upper case): a
// bit for each kind (1 picture, 2 integer or colour, 4 switch).
const std::unordered_map<String, unsigned>& ReadKeys() {
  static const std::unordered_map<String, unsigned> keys = [] {
    std::unordered_map<String, unsigned> k;
    // Bits are combined, so a name used for several kinds is accepted for each of them.
    for (int i = 0; i < SKIN2_BITMAP_COUNT; ++i) k[UpperCase(Skin2BitmapKey(i))] |= 1;
    for (int i = 0; i < SKIN2_COLOR_COUNT; ++i) k[UpperCase(Skin2ColorKey(i))] |= 2;
    for (int i = 0; i < SKIN2_INT_COUNT; ++i) k[UpperCase(Skin2IntKey(i))] |= 2;
    for (int i = 0; i < SKIN2_BOOL_COUNT; ++i) k[UpperCase(Skin2BoolKey(i))] |= 4;
    return k;
  }();
  return keys;
}

// Key must already be in upper case, as ReadSkinData passes it.
bool KnownKey(const String& Key, unsigned KindBit) {
  const auto& keys = ReadKeys();
  auto it = keys.find(Key);
  return it != keys.end() && (it->second & KindBit);
}


// The memory a picture's bitmap file asks for once decoded (4 bytes a
// pixel), read from its header; 0 when the header cannot tell, which the
// bitmap loader then refuses.
std::uint64_t DecodedPictureBytes(const std::uint8_t* Data, std::size_t Size) {
  // 26 bytes are the 14-byte file header and the shortest picture header of 12.
  if (Size < 26 || Data[0] != 'B' || Data[1] != 'M') return 0;
  const std::uint8_t* h = Data + 14;
  const std::uint32_t headerSize = h[0] | (h[1] << 8) | (h[2] << 16) | (static_cast<std::uint32_t>(h[3]) << 24);
  std::int64_t w = 0, ht = 0;
  if (headerSize == 12) {
    w = h[4] | (h[5] << 8);
    ht = static_cast<std::int16_t>(h[6] | (h[7] << 8));
  } else {
    if (Size < 14 + 12 + 4) return 0;
    w = static_cast<std::int32_t>(h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24));
    ht = static_cast<std::int32_t>(h[8] | (h[9] << 8) | (h[10] << 16) | (static_cast<std::uint32_t>(h[11]) << 24));
  }
  if (w <= 0 || ht == 0) return 0;
  // A negative height means rows stored top down, so its magnitude counts: 100 by -50 gives 20000
  // bytes. Even the largest 32-bit sizes fit the 64-bit product.
  return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(ht < 0 ? -ht : ht) * 4;
}

}  // namespace

void Tsk2SkinFileReader::ReadSkinData(const std::vector<std::uint8_t>& d) {
  // A record is a 64-byte name, a kind byte, then data offset, data size and next offset of 4
  // bytes each: 64 + 1 + 12 = 77.
  constexpr std::size_t kRecord = 77;
  std::uint32_t headerLen = Read32(d, 12, "skin data header");
  if (headerLen > 24) Fail("skin data header longer than 24 bytes");
  if (d.size() < 24) Fail("skin data header truncated");
  // Every record is checked; what is kept is, per key, the last entry of a
  // key name the components read (any name for a text). Nothing else is
  // decoded, so that entries repeated under many names cost nothing.
  struct TKept {
    std::uint8_t Kind;
    std::uint32_t Offset, Size;
  };
  std::map<std::pair<std::uint8_t, String>, TKept> kept;
  std::uint32_t offset = Read32(d, 20, "first entry offset");
  std::unordered_set<std::uint32_t> seen;
  while (offset != 0) {
    // An offset met before would lead round the same entries for ever.
    if (!seen.insert(offset).second) Fail("entry chain loops");
    if (seen.size() > kMaxSkinEntries) Fail("more than " + IntToStr(static_cast<int>(kMaxSkinEntries)) + " entries");
    if (offset > d.size() || d.size() - offset < kRecord) Fail("entry record offset outside the skin data");
    const std::uint8_t* rec = &d[offset];
    // The name ends at its first zero byte, or fills all 64 bytes without one.
    std::size_t nameLen = 0;
    while (nameLen < 64 && rec[nameLen]) ++nameLen;
    String key = Upper(String(reinterpret_cast<const char*>(rec), nameLen));
    std::uint8_t kind = rec[64];
    std::uint32_t dataOffset = Read32(d, offset + 65, "entry");
    std::uint32_t dataSize = Read32(d, offset + 69, "entry");
    std::uint32_t next = Read32(d, offset + 73, "entry");
    // Entries of other kinds are skipped, but their link to the next entry is still followed.
    if (kind <= 3) {
      if (dataOffset > d.size() || dataSize > d.size() - dataOffset)
        Fail("data of entry " + key + " outside the skin data");
      if (kind == 1 && dataSize != 4) Fail("integer entry " + key + " is not 4 bytes");
      if (kind == 2 && dataSize != 1) Fail("switch entry " + key + " is not 1 byte");
      const bool known = kind == 3 || (kind == 0 && KnownKey(key, 1)) || (kind == 1 && KnownKey(key, 2)) ||
                         (kind == 2 && KnownKey(key, 4));
      if (known) kept[{kind, key}] = TKept{kind, dataOffset, dataSize};
    }
    offset = next;
  }
  std::uint64_t held = 0;
  auto take = [&held](const String& key, std::uint64_t bytes) {
    // held never exceeds the bound, so the subtraction cannot wrap, whereas adding first could.
    if (bytes > kMaxSkinHeld - held)
      Fail("pictures and texts take more than " + IntToStr(static_cast<int>(kMaxSkinHeld >> 20)) +
           " MB once decoded (at entry " + key + ")");
    held += bytes;
  };
  for (const auto& [kindAndKey, e] : kept) {
    const String& key = kindAndKey.second;
    const std::uint8_t* p = d.data() + e.Offset;
    switch (e.Kind) {
      case 0: {
        // The size is checked from the header before anything is decoded.
        take(key, DecodedPictureBytes(p, e.Size));
        auto bmp = std::make_unique<TBitmap>();
        try {
          // Decoded from the skin data itself, without a copy of the file,
          // into 4 bytes a pixel: what the bound counts is what it takes.
          bmp->LoadFromMemory(p, e.Size, true);
        } catch (const std::exception& ex) {
          Fail("picture " + key + ": " + ex.what());
        }
        FBitmaps[key] = std::move(bmp);
        break;
      }
      case 1: {
        auto v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
        // Kept as decimal text, which GetInteger parses back; bytes FF FF FF FF become "-1".
        FIntegers[key] = IntToStr(v);
        break;
      }
      case 2:
        FBools[key] = IntToStr(p[0]);
        break;
      case 3:
        take(key, e.Size + key.size() + kTextKeeping);
        FTexts[key] = String(reinterpret_cast<const char*>(p), e.Size);
        break;
    }
  }
}

TBitmap* Tsk2SkinFileReader::GetBitmap(const String& Key) const {
  auto it = FBitmaps.find(Upper(Key));
  return it == FBitmaps.end() ? nullptr : it->second.get();
}

// A stored -1 looks the same to the caller as a missing key.
int Tsk2SkinFileReader::GetInteger(const String& Key) const {
  auto it = FIntegers.find(Upper(Key));
  int v;
  if (it == FIntegers.end() || !TryStrToInt(it->second, v)) return -1;
  return v;
}

bool Tsk2SkinFileReader::GetBool(const String& Key) const {
  auto it = FBools.find(Upper(Key));
  int v;
  if (it == FBools.end() || !TryStrToInt(it->second, v)) return false;
  return v != 0;
}

String Tsk2SkinFileReader::GetText(const String& Key) const {
  auto it = FTexts.find(Upper(Key));
  return it == FTexts.end() ? String() : it->second;
}
