// The reader of skin files: a ZIP-format archive that begins with "SK" and
// holds the member "SKINDATA.SK2" (deflated, optionally with the traditional
// ZIP encryption), a chain of named picture, integer, switch and text
// entries. The DEFLATE decoder is the library's own. Every offset and size
// read from the file is checked: a damaged file raises ESkinFileError.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

QUILLA_EXCEPTION(ESkinFileError, Exception)

// The message every damaged skin file raises (followed by the reason).
extern const char* const SSkinFileReadFailed;  // "Failed to read skin file!"

// A DEFLATE decoding table: a direct lookup array of 2^MaxBits entries, each
// with the symbol, its code length and its extra-bit count.
class THuffmanTree {
 public:
  struct TEntry {
    std::uint16_t Symbol = 0;
    std::uint8_t Length = 0;  // 0: no code reaches this entry
    std::uint8_t ExtraBits = 0;
  };
  // Builds the table from code lengths (0 = unused symbol); false when the
  // lengths over-subscribe the code space.
  bool Build(const std::uint8_t* Lengths, int Count, const std::uint8_t* ExtraBits = nullptr);
  int MaxBits() const { return FMaxBits; }
  const TEntry& Lookup(unsigned ReversedBits) const { return FTable[ReversedBits & ((1u << FMaxBits) - 1)]; }
  bool Empty() const { return FTable.empty(); }

 private:
  std::vector<TEntry> FTable;
  int FMaxBits = 0;
};

// The fixed-Huffman tables, built once for the whole run.
void BuildFixedHuffmanTrees();

// Inflates raw DEFLATE data. Output beyond MaxOutput, a truncated stream or
// an invalid code raises ESkinFileError with the reason.
std::vector<std::uint8_t> InflateRaw(const std::uint8_t* Data, std::size_t Size, std::size_t MaxOutput);

// Results of ExtractSkinData.
constexpr int SKIN_EXTRACT_OK = 0;
constexpr int SKIN_EXTRACT_FAILED = 1;
constexpr int SKIN_EXTRACT_PASSWORD = 2;

// Extracts the member (name compared without regard to case) of the skin
// archive into Output. 0 extracted; 2 password missing or wrong; 1 failed,
// with the reason in Error.
int ExtractSkinData(const std::vector<std::uint8_t>& Archive, const String& MemberName,
                    std::vector<std::uint8_t>& Output, const String& Password, String& Error);

class Tsk2SkinFileReader {
 public:
  Tsk2SkinFileReader();
  ~Tsk2SkinFileReader();

  // Loads the skin file. A damaged file raises ESkinFileError ("Failed to
  // read skin file!" and the reason); a missing or wrong password leaves the
  // reader not loaded without an error.
  void LoadFromFile(const String& FileName, const String& Password);
  // The same from the file's bytes.
  void LoadFromBytes(const std::vector<std::uint8_t>& Archive, const String& Password);
  bool Loaded() const { return FLoaded; }

  // The picture of the key (owned by the reader), or nullptr.
  TBitmap* GetBitmap(const String& Key) const;
  // The integer of the key; -1 when missing or not a number.
  int GetInteger(const String& Key) const;
  // The switch of the key; false when missing or not a number.
  bool GetBool(const String& Key) const;
  // The text of the key ("" when missing).
  String GetText(const String& Key) const;

 private:
  void ReadSkinData(const std::vector<std::uint8_t>& Data);
  void Clear();

  std::map<String, std::unique_ptr<TBitmap>> FBitmaps;
  std::map<String, String> FIntegers;
  std::map<String, String> FBools;
  std::map<String, String> FTexts;
  bool FLoaded = false;
};
