// Skin files and printer byte streams from damaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "EscPosDump.h"
#include "FuzzSupport.h"
#include "skin/SUI2SkinReader.h"

namespace {

TEST(FuzzSkin, SkinFiles) {
  const String path = String(QUILLA_TEST_TMP) + "/fuzz.skn";
  fuzz::Run("skin", fuzz::ReadFixture("skin/small.skn"), [&](const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the reader opens the path. Truncating drops the tail of a longer previous input.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Tsk2SkinFileReader reader;
    reader.LoadFromFile(path, "");
    // A damaged skin may load without this bitmap, hence the null test.
    if (TBitmap* b = reader.GetBitmap("SKIN2_BUTTON")) b->Canvas()->Pixels(0, 0);
    reader.GetInteger("SKIN2_BUTTONFONTCOLOR");
    reader.GetBool("SKIN2_BUTTONTRANS");
    reader.GetText("SKIN2_NOTE");
  });
}

TEST(FuzzEscPos, ReceiptBytes) {
  // The decoded result is dropped; only what the decoder throws counts.
  fuzz::Run("escpos", fuzz::ReadFixture("devices/receipt.escpos"),
            [](const std::string& bytes) { DecodeEscPos(bytes); });
}

}  // namespace
