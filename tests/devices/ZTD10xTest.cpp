#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "../../devices/ZTD10x/CardReader.h"
#include "../../devices/support/DeviceSupport.h"
#include "../WaitLimit.h"
#include "DeviceTestSupport.h"
#include "ZTD10x.h"

namespace {

using devtest::Library;
using devtest::WriteFile;
namespace fs = std::filesystem;

struct SerialCase {
  const char* text;
  bool ok;
  uint32_t serial;
};

TEST(ParseSerial, HexTextOfAtMostEightDigits) {
  const SerialCase cases[] = {
      {"1A2B", true, 0x1A2B},         {"00001a2b\r\n", true, 0x1A2B}, {"0xDEADBEEF", true, 0xDEADBEEF},
      {"  FFFFFFFF ", true, 0xFFFFFFFF}, {"", false, 0},              {"   \n", false, 0},
      {"123456789", false, 0},        {"12G4", false, 0},             {"0x", false, 0},
      {"-1", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t serial = 0;
    EXPECT_EQ(cardreader::ParseSerial(c.text, serial), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(serial, c.serial) << c.text;
    }
  }
}

// Every port a reader model can be opened on from the settings (0 .. 6, and
// 100 for the USB readers) has a card file in the installation's ini.
TEST(StagedIni, EveryReaderPortHasACardFile) {
  auto ini = devsupport::IniText::Load(DEVICE_STAGE_DIR "/CardReader.ini");
  for (int port : {0, 1, 2, 3, 4, 5, 6, 100})
    EXPECT_FALSE(ini.Value("Port" + std::to_string(port), "CardFile").empty()) << port;
}

fs::path LibraryFile(int model) { return fs::path(ZTD_LIBRARY_DIR) / ("libZTD" + std::to_string(model) + ".so"); }

TEST(ZTD10x, EachModelExportsItsOwnCalls) {
  const std::vector<std::string> all = {"rf_init", "rf_request", "rf_anticoll", "rf_card", "rf_get_status",
                                        "rf_beep", "rf_exit",    "fw_init",     "fw_card", "fw_beep",
                                        "fw_exit", "dc_init",    "dc_card",     "dc_beep", "dc_exit"};
  const std::map<int, std::set<std::string>> expected = {
      {100, {"rf_init", "rf_request", "rf_anticoll", "rf_beep", "rf_exit"}},
      {101, {"rf_init", "rf_card", "rf_beep", "rf_exit"}},
      {102, {"fw_init", "fw_card", "fw_beep", "fw_exit"}},
      {103, {"dc_init", "dc_card", "dc_beep", "dc_exit"}},
      {104, {"rf_init", "rf_get_status", "rf_card", "rf_beep", "rf_exit"}},
  };
  auto dir = devtest::FreshFolder("exports");
  for (const auto& [model, names] : expected) {
    Library lib(LibraryFile(model), dir / std::to_string(model));
    for (const auto& name : all) EXPECT_EQ(lib.Exports(name.c_str()), names.count(name) == 1) << model << " " << name;
    EXPECT_FALSE(lib.Exports("_ZN10cardreader4OpenERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEii"));
  }
}

TEST(ZTD10x, ReadsTheCardFileOfTheConfiguredPort) {
  auto dir = devtest::FreshFolder("cardfile");
  WriteFile(dir / "LibaryDir" / "CardReader.ini",
            "[Port2]\nCardFile=../card2.txt\n[port100]\ncardfile=../card100.txt\n[Port5]\nDevice=\n");
  Library lib(LibraryFile(101), dir / "LibaryDir");
  auto init = lib.Get<ZTReaderInitFn>("rf_init");
  auto card = lib.Get<ZTReaderCardFn>("rf_card");
  auto beep = lib.Get<ZTReaderBeepFn>("rf_beep");
  auto exit = lib.Get<ZTReaderExitFn>("rf_exit");

  int32_t h = init(2, 9600);
  ASSERT_GT(h, 0);
  uint32_t serial = 0;
  EXPECT_EQ(card(h, 0, &serial), 1) << "no card file yet";
  WriteFile(dir / "card2.txt", "");
  EXPECT_EQ(card(h, 0, &serial), 1) << "empty file";
  WriteFile(dir / "card2.txt", "1a2b\n");
  EXPECT_EQ(card(h, 0, &serial), 0);
  EXPECT_EQ(serial, 0x1A2Bu);
  EXPECT_EQ(card(h, 0, nullptr), -1);
  EXPECT_EQ(beep(h, 30), 0);
  EXPECT_EQ(exit(h), 0);
  EXPECT_EQ(exit(h), -1) << "closed twice";
  EXPECT_EQ(card(h, 0, &serial), -1) << "closed handle";

  WriteFile(dir / "card100.txt", "CAFE0001");
  int32_t usb = init(100, 0);
  ASSERT_GT(usb, 0);
  EXPECT_NE(usb, h);
  EXPECT_EQ(card(usb, 0, &serial), 0);
  EXPECT_EQ(serial, 0xCAFE0001u);
  exit(usb);

  EXPECT_LT(init(3, 9600), 0) << "no section";
  EXPECT_LT(init(5, 9600), 0) << "a section without a device";
}

TEST(ZTD10x, RequestThenAnticollision) {
  auto dir = devtest::FreshFolder("request");
  WriteFile(dir / "LibaryDir" / "CardReader.ini", "[Port0]\nCardFile=card.txt\n");
  Library lib(LibraryFile(100), dir / "LibaryDir");
  auto init = lib.Get<ZTReaderInitFn>("rf_init");
  auto request = lib.Get<ZTReaderRequestFn>("rf_request");
  auto anticoll = lib.Get<ZTReaderAnticollFn>("rf_anticoll");
  auto exit = lib.Get<ZTReaderExitFn>("rf_exit");
  int32_t h = init(0, 115200);
  ASSERT_GT(h, 0);
  uint16_t type = 0;
  uint32_t serial = 0;
  EXPECT_EQ(request(h, 0, &type), 1) << "no card";
  EXPECT_EQ(anticoll(h, 0, &serial), 1) << "nothing requested";
  WriteFile(dir / "LibaryDir" / "card.txt", "00C0FFEE");
  EXPECT_EQ(request(h, 0, &type), 0);
  EXPECT_EQ(anticoll(h, 0, &serial), 0);
  EXPECT_EQ(serial, 0xC0FFEEu);
  EXPECT_EQ(anticoll(h, 0, &serial), 1) << "taken once";
  exit(h);
}

TEST(ZTD10x, StatusOfAnOpenReader) {
  auto dir = devtest::FreshFolder("status");
  WriteFile(dir / "LibaryDir" / "CardReader.ini", "[Port1]\nCardFile=card.txt\n");
  Library lib(LibraryFile(104), dir / "LibaryDir");
  auto init = lib.Get<ZTReaderInitFn>("rf_init");
  auto status = lib.Get<ZTReaderStatusFn>("rf_get_status");
  auto exit = lib.Get<ZTReaderExitFn>("rf_exit");
  uint8_t buffer[ZT_READER_STATUS_SIZE + 4];
  std::memset(buffer, 0xAA, sizeof buffer);
  int32_t h = init(1, 115200);
  ASSERT_GT(h, 0);
  EXPECT_EQ(status(h, buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "READY");
  EXPECT_EQ(buffer[ZT_READER_STATUS_SIZE], 0xAA) << "writes only the 20 bytes";
  exit(h);
  EXPECT_EQ(status(h, buffer), -1);
}

// The reader's settings file and its card file, planted as a FIFO that
// holds sound settings or a card (or, the settings, as a link to sound
// ones): no reader is opened and no card read, without waiting, and the
// file refused is named on standard error. Should a read wait after all, a
// writer ends the wait after the test's limit and the test says so.
TEST(CardReaderDevice, SettingsOrACardFileThatIsNoPlainFileAreRefusedWithoutWaiting) {
  auto dir = devtest::FreshFolder("device-plain");
  const std::string folder = dir.string() + "/", ini = folder + "CardReader.ini", card = folder + "card.txt";
  const std::string settings = "[Port4]\nCardFile=card.txt\n";
  struct TCase {
    const char* What;
    std::function<void()> Plant;
    std::string Named;  // the file said to be refused
  };
  std::unique_ptr<TPlantedFifo> fifo;
  const TCase cases[] = {
      {"the settings, a FIFO", [&] { fifo = std::make_unique<TPlantedFifo>(ini, settings); }, ini},
      {"the settings, a link",
       [&] {
         WriteFile(dir / "sound.ini", settings);
         ASSERT_EQ(::symlink((folder + "sound.ini").c_str(), ini.c_str()), 0);
       },
       ini},
      {"the card file, a FIFO",
       [&] {
         WriteFile(ini, settings);
         fifo = std::make_unique<TPlantedFifo>(card, "1a2b\n");
       },
       card},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ::unlink(ini.c_str());
    ::unlink(card.c_str());
    c.Plant();
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const int32_t h = cardreader::Open(folder, 4, 9600);
    uint32_t serial = 0;
    const int32_t read = h > 0 ? cardreader::Read(h, serial) : -1;
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string err = testing::internal::GetCapturedStderr();
    if (fifo) fifo->Over();
    fifo.reset();
    if (h > 0) cardreader::Close(h);
    EXPECT_LT(took, kWaitLimit) << "the reader waited on the FIFO";
    EXPECT_NE(read, 0) << "a card was read";
    EXPECT_EQ(serial, 0u);
    EXPECT_NE(err.find("文件“" + c.Named + "”不是普通文件"), std::string::npos) << err;
  }
}

// A reader on a pseudo-terminal whose line held `waiting` (else the end of
// the line before) when the read started and that sends the parts of `sent` one after another once the
// read has started, each once the reader has taken the one before (so that
// each comes in a read of its own). The read starts when the library has
// taken what the line held: the test sees the line's input through a near
// end of its own.
struct LineCase {
  const char* what;
  std::string waiting;
  std::vector<std::string> sent;
  int32_t result;
  uint32_t serial;
};

TEST(CardReaderDevice, ReadsTheFirstWholeLineBegunAfterTheReadStarted) {
  const LineCase cases[] = {
      {"one line sent once", "", {"00001A2B\r\n"}, 0, 0x1A2B},
      {"one line ended by a carriage return alone", "", {"1A2B\r"}, 0, 0x1A2B},
      {"a line split across two reads", "", {"0000", "1A2B\r\n"}, 0, 0x1A2B},
      {"two lines in one read", "", {"00001A2B\r\n00003C4D\r\n"}, 0, 0x1A2B},
      {"garbage first", "", {"READER V2\r\n00003C4D\r\n"}, 0, 0x3C4D},
      {"whole lines waiting before the read", "00000001\r\n", {"00001A2B\r\n"}, 0, 0x1A2B},
      {"the head of a line waiting before the read", "0000", {"0001\r\n00001A2B\r\n"}, 0, 0x1A2B},
      {"a line without its end", "", {"00001A2B"}, 1, 0},
      // The tail of a line the line held when the read started is no card,
      // even when it reads as one and nothing follows it, when it comes in
      // parts, or when the line held more than one read takes.
      {"the tail of a waiting line alone", "0000", {"0001\r\n"}, 1, 0},
      {"the tail of a waiting line in parts", "0000", {"00", "01\r\n", "00001A2B\r\n"}, 0, 0x1A2B},
      {"many whole lines and the head of one waiting",
       [] {
         std::string lines;
         for (int i = 0; i < 40; ++i) lines += "00000001\r\n";
         return lines + "0000";
       }(),
       {"0001\r\n00001A2B\r\n"},
       0,
       0x1A2B},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int far = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (far < 0 || ::grantpt(far) != 0 || ::unlockpt(far) != 0) GTEST_SKIP() << "no pseudo-terminal";
    const std::string path = ::ptsname(far);
    const int near = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(near, 0);
    auto dir = devtest::FreshFolder("lines");
    WriteFile(dir / "CardReader.ini", "[Port2]\nDevice=" + path + "\n");
    const int32_t h = cardreader::Open(dir.string() + "/", 2, 9600);
    ASSERT_GT(h, 0);
    // What the reader's line holds for the library to read.
    auto held = [&] {
      int n = 0;
      return ::ioctl(near, FIONREAD, &n) == 0 ? n : -1;
    };
    // Until the read has taken them, or has ended without.
    std::atomic<bool> readEnded{false};
    auto waitTaken = [&] {
      for (const auto until = std::chrono::steady_clock::now() + kWaitLimit;
           held() != 0 && !readEnded && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The line holds at least the end of the line before (the reader's
    // last card), so that the test sees when the read has taken it.
    const std::string waiting = c.waiting.empty() ? std::string("\r\n") : c.waiting;
    ASSERT_EQ(::write(far, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit;
         held() < static_cast<int>(waiting.size()) && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread reader([&] {
      waitTaken();
      for (const std::string& part : c.sent) {
        (void)!::write(far, part.data(), part.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waitTaken();
      }
    });
    uint32_t serial = 0;
    const int32_t rc = cardreader::Read(h, serial);
    readEnded = true;
    reader.join();
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(serial, c.serial) << std::hex << serial;
    cardreader::Close(h);
    ::close(near);
    ::close(far);
  }
}

// A reader unplugged while a read waits for its line (its line hangs up)
// ends the read as the reader's fault (-1), not as a read that found no
// card; so does every read after it.
TEST(CardReaderDevice, AReaderUnpluggedWhileAReadWaitsIsToldAsUnplugged) {
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far < 0 || ::grantpt(far) != 0 || ::unlockpt(far) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const std::string path = ::ptsname(far);
  auto dir = devtest::FreshFolder("unplugged");
  WriteFile(dir / "CardReader.ini", "[Port3]\nDevice=" + path + "\n");
  const int32_t h = cardreader::Open(dir.string() + "/", 3, 9600);
  ASSERT_GT(h, 0);
  // The read has started once it has taken what the line held (the end of
  // the reader's last line); then the reader goes.
  const int near = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(near, 0);
  ASSERT_EQ(::write(far, "\r\n", 2), 2);
  std::thread unplug([&] {
    auto held = [&] {
      int n = 0;
      return ::ioctl(near, FIONREAD, &n) == 0 ? n : -1;
    };
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit;
         held() != 0 && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(far);
  });
  uint32_t serial = 0;
  const int32_t rc = cardreader::Read(h, serial);
  unplug.join();
  EXPECT_EQ(rc, -1) << "an unplugged reader was told as a read without a card";
  EXPECT_EQ(serial, 0u);
  EXPECT_EQ(cardreader::Read(h, serial), -1);
  EXPECT_EQ(cardreader::Close(h), 0);
  ::close(near);
}

TEST(CardReaderDevice, TakesTheSerialLineTheReaderSends) {
  auto dir = devtest::FreshFolder("device");
  // The reader's serial line: a pseudo-terminal whose far end is the test's.
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far < 0 || ::grantpt(far) != 0 || ::unlockpt(far) != 0) GTEST_SKIP() << "no pseudo-terminal";
  fs::create_symlink(::ptsname(far), dir / "reader-link");
  WriteFile(dir / "CardReader.ini", "[Port4]\nDevice=" + std::string(::ptsname(far)) + "\nBaud=19200\n");
  int32_t h = cardreader::Open(dir.string() + "/", 4, 9600);
  ASSERT_GT(h, 0);
  // What the line held before the read is not read, nor what comes before
  // the first line end after it starts (the tail of a line, here a whole
  // stale card): the reader's next whole line is, sent while the read
  // waits.
  const char stale[] = "0002\r\n00000001\r\n";
  ASSERT_EQ(::write(far, stale, sizeof stale - 1), static_cast<ssize_t>(sizeof stale - 1));
  std::atomic<bool> read{false};
  std::thread sender([&] {
    const char line[] = "4A2B\r\nnoise\r\n00001A2B\r\n";
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit;
         !read && std::chrono::steady_clock::now() < until;) {
      (void)!::write(far, line, sizeof line - 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  uint32_t serial = 0;
  const int32_t rc = cardreader::Read(h, serial);
  read = true;
  sender.join();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(serial == 0x1A2Bu || serial == 0x4A2Bu) << std::hex << serial;
  // Nothing more sent: no card within the wait, whatever was left before.
  EXPECT_EQ(cardreader::Read(h, serial), 1);
  EXPECT_EQ(cardreader::Close(h), 0);

  // Only a character device is a reader: a FIFO another account writes
  // its serials into, a file, or a link put at the name in a folder all
  // may write (as /tmp) are refused.
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  const fs::path fifo = dir / "reader";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  WriteFile(dir / "card.txt", "00001A2B\n");
  for (const char* device : {"missing-device", "reader", "card.txt", "reader-link"}) {
    SCOPED_TRACE(device);
    WriteFile(dir / "CardReader.ini", std::string("[Port4]\nDevice=") + device + "\n");
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // the FIFO has a far end
    EXPECT_LT(cardreader::Open(dir.string() + "/", 4, 9600), 0);
    ::close(writer);
  }
  ::close(far);
}

}  // namespace
