// The small shared routines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>

#include "../WaitLimit.h"
#include "UPublicFunc.h"
#include "rtl/SysUtils.h"

namespace {

// A file that cannot be opened reads as an empty text, without an error, so a test that cares
// about existence has to ask for it separately.
String ReadAll(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is flushed and closed on return, so a read straight afterwards sees all the bytes.
void WriteAll(const String& path, const String& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The expected values match adding 0.5 and dropping the fraction: 2.5 becomes 3.0 and gives 3,
// while -2.7 becomes -2.2 and gives -2, not -3. Negative amounts therefore do not mirror positive
// ones.
TEST(PublicFunc, RoundHalfUp) {
  const std::pair<double, std::int64_t> cases[] = {
      {2.5, 3}, {2.4999, 2}, {2.0, 2}, {0.5, 1}, {0.49, 0}, {57.8, 58},
      {-2.5, -2}, {-2.7, -2}, {-0.4, 0}, {1e9 + 0.5, 1000000001},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(RoundHalfUp(x), expected) << x;
}

TEST(PublicFunc, CopyFileByStreamReplacesTheTarget) {
  const String dir = String(QUILLA_TEST_TMP) + "/copy/";
  std::filesystem::create_directories(dir);
  String data;
  // Steps of 7 run through all 256 byte values, NUL and line ends included, so a copy in text mode
  // or one stopping at a NUL would show.
  for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 7);
  WriteAll(dir + "source.dat", data);
  WriteAll(dir + "target.dat", String(300000, 'x'));  // longer than the source
  EXPECT_TRUE(CopyFileByStream(dir + "source.dat", dir + "target.dat"));
  EXPECT_EQ(ReadAll(dir + "target.dat"), data);

  WriteAll(dir + "empty.dat", "");
  // The target still holds the 100000 bytes of the first copy; an empty source must empty it too.
  EXPECT_TRUE(CopyFileByStream(dir + "empty.dat", dir + "target.dat"));
  EXPECT_EQ(ReadAll(dir + "target.dat"), "");

  // The source is opened first, so a missing one leaves no empty target behind.
  EXPECT_THROW(CopyFileByStream(dir + "missing.dat", dir + "target2.dat"), EFOpenError);
  EXPECT_FALSE(std::filesystem::exists(dir + "target2.dat"));
  EXPECT_THROW(CopyFileByStream(dir + "source.dat", dir + "no/such/folder.dat"), EStreamError);
}

TEST(PublicFunc, OptionsFileWithMissingKeysTakesTheDefaults) {
  const String folder = String(QUILLA_TEST_TMP) + "/options/";
  std::filesystem::create_directories(folder + "DataBase");
  WriteAll(folder + "DataBase/ZTConF.ini", "[ZTOption]\r\nShopID=123\r\nDBUserPWD=secret\r\n");
  THVOption o;
  ReadHVOption(folder, o);
  EXPECT_EQ(o.Version, "1.0.0.0");
  EXPECT_EQ(o.ShopID, "123");
  EXPECT_EQ(o.SIPOrName, "127.0.0.1");
  EXPECT_EQ(o.DBUserPWD, "secret");

  THVOption untouched;
  untouched.ShopID = "kept";
  // With no file at all the record is left alone: not even the defaults are filled in, unlike a
  // file that merely lacks keys.
  ReadHVOption(folder + "nowhere/", untouched);
  EXPECT_EQ(untouched.ShopID, "kept");
  EXPECT_EQ(untouched.Version, "");
}

// The options file in the start's way, as a FIFO that holds other options
// or a link to them: not read, and refused with a message naming it, at
// once (the start shows it and ends). Should the read wait on the FIFO
// after all, a writer ends the wait after the test's limit.
TEST(PublicFunc, AnOptionsFileThatIsNoPlainFileIsRefusedWithoutWaiting) {
  const String folder = String(QUILLA_TEST_TMP) + "/options-planted/", file = folder + "DataBase/ZTConF.ini";
  std::filesystem::create_directories(folder + "DataBase");
  const String other = "[ZTOption]\r\nShopID=777\r\n";
  WriteAll(folder + "other.ini", other);
  // Declared outside the plants so that the FIFO and its writer live on while the options are
  // read.
  std::unique_ptr<TPlantedFifo> fifo;
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"a FIFO", [&] { fifo = std::make_unique<TPlantedFifo>(file, other); }},
      {"a link", [&] { ASSERT_EQ(symlink((folder + "other.ini").c_str(), file.c_str()), 0); }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    // Clears what the turn before or an earlier run left, as symlink fails on a name already
    // taken.
    unlink(file.c_str());
    plant();
    THVOption o;
    String said;
    const auto started = std::chrono::steady_clock::now();
    try {
      // If nothing is thrown, the message stays empty and the check for its text fails; another
      // kind of exception ends the test.
      ReadHVOption(folder, o);
    } catch (const EFOpenError& e) {
      said = e.Message;
    }
    const auto took = std::chrono::steady_clock::now() - started;
    if (fifo) fifo->Over();
    fifo.reset();
    EXPECT_LT(took, kWaitLimit) << "the read waited on the FIFO";
    EXPECT_NE(said.find("文件“" + file + "”不是普通文件"), String::npos) << said;
    // 777 stands only in the planted options, so finding it would mean they were read.
    EXPECT_NE(o.ShopID, "777");
  }
}

TEST(PublicFunc, WindowsDirAndProgramFolder) {
  EXPECT_FALSE(GetWindowsDir().empty());
  const String own = ProgramFolder();
  EXPECT_EQ(own.back(), '/');
  // Given without a slash, the folder comes back with one, so callers can append a relative path
  // directly.
  SetProgramFolder("/tmp/somewhere");
  EXPECT_EQ(ProgramFolder(), "/tmp/somewhere/");
  SetProgramFolder("");
  EXPECT_EQ(ProgramFolder(), own);
}

}  // namespace
