/*
 * Checks a 20 MiB resource linked into the test program against bytes that FillPayload makes again
 * in memory. The payload is read as a stream, after a seek and through a saved file; the second
 * test covers the find, load, lock and size calls and what they return on failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Payload.h"
#include "classes/Resources.h"
#include "classes/TypInfo.h"

namespace {

constexpr std::size_t kPayloadSize = 20u << 20;

TEST(ResourcesTest, TwentyMegabytesReadBackByteForByte) {
  TResourceStream rs(HInstance, "PAYLOAD", RT_RCDATA);
  ASSERT_EQ(rs.Size(), static_cast<std::int64_t>(kPayloadSize));
  // Read in uneven blocks, as a copy loop does.
  std::vector<unsigned char> got(kPayloadSize), want(kPayloadSize);
  FillPayload(want.data(), kPayloadSize);
  std::size_t at = 0;
  int block = 1;
  while (at < kPayloadSize) {
    int n = rs.Read(got.data() + at, block);
    // A read that returned 0 before the end would leave at unchanged and loop forever, so the
    // assertion ends the test.
    ASSERT_GT(n, 0) << "at " << at;
    at += static_cast<std::size_t>(n);
    // Sizes run 1, 8, 57, 400, 2801 and so on, between 1 and 1000003, so blocks start at odd
    // offsets and the product fits an int.
    block = block * 7 % 1000003 + 1;
  }
  EXPECT_EQ(rs.Read(got.data(), 10), 0);
  EXPECT_EQ(rs.Position(), static_cast<std::int64_t>(kPayloadSize));
  EXPECT_EQ(std::memcmp(got.data(), want.data(), kPayloadSize), 0);

  // Seeking back reads the same bytes again.
  rs.Seek(12345678, soBeginning);
  // Offset 12345678 is 6 past a multiple of 8, so the part starts inside a payload word.
  unsigned char part[64];
  ASSERT_EQ(rs.Read(part, 64), 64);
  EXPECT_EQ(std::memcmp(part, want.data() + 12345678, 64), 0);

  // Saved to a file, all of it arrives.
  std::filesystem::path file = std::filesystem::path(QUILLA_TEST_TMP) / "payload.out";
  rs.SaveToFile(file.string());
  EXPECT_EQ(std::filesystem::file_size(file), kPayloadSize);
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> back(kPayloadSize);
  in.read(reinterpret_cast<char*>(back.data()), static_cast<std::streamsize>(kPayloadSize));
  EXPECT_EQ(std::memcmp(back.data(), want.data(), kPayloadSize), 0);
}

TEST(ResourcesTest, TheWindowsCallsFindLockAndMeasure) {
  // Names are found without regard to case.
  HRSRC info = FindResource(HInstance, "readme", RT_RCDATA);
  ASSERT_NE(info, nullptr);
  DWORD size = SizeofResource(HInstance, info);
  const char* text = static_cast<const char*>(LockResource(LoadResource(HInstance, info)));
  ASSERT_NE(text, nullptr);
  // Searching backwards from position 0 can match only there, which makes this a prefix test.
  EXPECT_EQ(std::string(text, size).rfind("object ", 0), 0u);
  EXPECT_GT(size, 20u);

  struct Case {
    const char* name;
    const char* type;
  };
  // An unknown name, a known name under another type, and a number in place of a name.
  for (const Case& c : {Case{"NoSuchThing", RT_RCDATA}, Case{"PAYLOAD", MAKEINTRESOURCE(2)}, Case{MAKEINTRESOURCE(7), RT_RCDATA}}) {
    EXPECT_EQ(FindResource(HInstance, c.name, c.type), nullptr);
  }
  EXPECT_EQ(SizeofResource(HInstance, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  try {
    TResourceStream missing(HInstance, "NoSuchThing", RT_RCDATA);
    FAIL() << "a missing resource opened";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource NoSuchThing not found");
  }
  TResourceStream rs(HInstance, "Readme", RT_RCDATA);
  EXPECT_THROW(rs.Write("x", 1), EStreamError);
}

}  // namespace
