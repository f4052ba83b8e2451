/*
 * Drives card reading through reader libraries and checks three things: the calls a library
 * receives, the serial handed back and the outcome reported. The fixture points the one shared
 * TDeviceLibraries instance at a folder of recording doubles, which are steered by environment
 * variables and write each call to a log that the tests compare. The remaining tests use an empty
 * folder, the default folder and real libraries fed from card files. Folder and environment are
 * process-wide, so the folder has to be set before a read and put back afterwards.
 */
#include "UCardReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "UDeviceLibraries.h"

namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Wipes the folder before making it, so files of an earlier run can't satisfy a test. A second
// call with the same name also deletes what the first one's caller put there.
fs::path Tmp(const std::string& name) {
  fs::path dir = fs::path(QUILLA_TEST_TMP) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads through the recording stand-in libraries.
class CardReaderCalls : public ::testing::Test {
 protected:
  // Clearing these variables here is what keeps the tests apart: they set the serial, handle,
  // status or result and leave it set, and TearDown removes the log variable alone. A new steering
  // variable needs its own unsetenv here.
  void SetUp() override {
    log_ = Tmp("calls") / "calls.log";
    setenv("QUILLA_CARD_LOG", log_.c_str(), 1);
    unsetenv("QUILLA_CARD_SERIAL");
    unsetenv("QUILLA_CARD_HANDLE");
    unsetenv("QUILLA_CARD_STATUS");
    unsetenv("QUILLA_CARD_RESULT");
    TDeviceLibraries::Instance().SetLibaryDir(CARD_DOUBLE_DIR);
  }
  void TearDown() override {
    unsetenv("QUILLA_CARD_LOG");
    TDeviceLibraries::Instance().SetLibaryDir("");
  }
  // Returns the calls of this one read, since the old log is removed first. If no library is
  // called, no log exists, the stream fails to open and the list comes back empty.
  Calls Read(int port, const String& model, String& serial) {
    fs::remove(log_);
    ReadCardSerial(port, model, serial);
    Calls calls;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  fs::path log_;
};

// ZTD100 passes the port on unchanged, while the others pass one less, so port 3 opens 2. Port 0
// doesn't go to -1: ZTD101 and ZTD104 keep 0, and ZTD102 and ZTD103 turn it into port 100 with
// speed 0. Port 1 on ZTD103 gives 0 at 9600, distinct from its port 0 case.
TEST_F(CardReaderCalls, PortArithmeticOfEachModel) {
  struct Case {
    const char* model;
    int port;
    const char* init;
  };
  const Case cases[] = {
      {"ZTD100", 0, "rf_init 0 115200"}, {"ZTD100", 3, "rf_init 3 115200"},
      {"ZTD101", 0, "rf_init 0 9600"},   {"ZTD101", 3, "rf_init 2 9600"},
      {"ZTD102", 0, "fw_init 100 0"},    {"ZTD102", 3, "fw_init 2 9600"},
      {"ZTD103", 0, "dc_init 100 0"},    {"ZTD103", 3, "dc_init 2 9600"},
      {"ZTD104", 0, "rf_init 0 115200"}, {"ZTD104", 3, "rf_init 2 115200"},
      {"ZTD103", 1, "dc_init 0 9600"},
  };
  setenv("QUILLA_CARD_SERIAL", "1A2B", 1);
  for (const auto& c : cases) {
    String serial;
    Calls calls = Read(c.port, c.model, serial);
    // Has to be fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(calls.empty()) << c.model;
    EXPECT_EQ(calls.front(), c.init) << c.model << " port " << c.port;
    EXPECT_EQ(serial, "00001A2B") << c.model;
  }
}

// Whole lists are compared, so an extra, missing or reordered call fails. The 7 is the handle the
// doubles return while QUILLA_CARD_HANDLE is unset; it must reach each later call, and the exit
// comes last, after a single beep.
TEST_F(CardReaderCalls, SequencesOfASuccessfulRead) {
  setenv("QUILLA_CARD_SERIAL", "DEADBEEF", 1);
  const std::pair<const char*, Calls> cases[] = {
      {"ZTD100", {"rf_init 2 115200", "rf_request 7 0", "rf_anticoll 7 0", "rf_beep 7 30", "rf_exit 7"}},
      {"ZTD101", {"rf_init 1 9600", "rf_card 7 0", "rf_beep 7 30", "rf_exit 7"}},
      {"ZTD102", {"fw_init 1 9600", "fw_card 7 0", "fw_beep 7 30", "fw_exit 7"}},
      {"ZTD103", {"dc_init 1 9600", "dc_card 7 0", "dc_beep 7 30", "dc_exit 7"}},
      {"ZTD104", {"rf_init 1 115200", "rf_get_status 7", "rf_card 7 1", "rf_beep 7 30", "rf_exit 7"}},
  };
  for (const auto& [model, expected] : cases) {
    String serial;
    EXPECT_EQ(Read(2, model, serial), expected) << model;
    EXPECT_EQ(serial, "DEADBEEF") << model;
  }
}

TEST_F(CardReaderCalls, NoCardBeepsTwiceAndCloses) {
  const std::pair<const char*, Calls> cases[] = {
      // The anticollision call is not made when the request fails.
      {"ZTD100", {"rf_init 0 115200", "rf_request 7 0", "rf_beep 7 30", "rf_beep 7 30", "rf_exit 7"}},
      {"ZTD101", {"rf_init 0 9600", "rf_card 7 0", "rf_beep 7 30", "rf_beep 7 30", "rf_exit 7"}},
      {"ZTD102", {"fw_init 100 0", "fw_card 7 0", "fw_beep 7 30", "fw_beep 7 30", "fw_exit 7"}},
      {"ZTD103", {"dc_init 100 0", "dc_card 7 0", "dc_beep 7 30", "dc_beep 7 30", "dc_exit 7"}},
      {"ZTD104", {"rf_init 0 115200", "rf_get_status 7", "rf_card 7 1", "rf_beep 7 30", "rf_beep 7 30", "rf_exit 7"}},
  };
  for (const auto& [model, expected] : cases) {
    // Starts with old text to prove that a failed read overwrites the caller's serial instead of
    // leaving the previous card in it.
    String serial = "stale";
    EXPECT_EQ(Read(0, model, serial), expected) << model;
    EXPECT_EQ(serial, "--------") << model;
  }
}

// A reader that opened and then failed in the read (unplugged while the
// read waited: its card call answers below 0) is told as no reader; one
// that answered no card (1) as no card. Either way nothing is read.
TEST_F(CardReaderCalls, AReaderThatFailsInTheReadIsToldAsNoReader) {
  const std::pair<const char*, TCardRead> answers[] = {{"1", TCardRead::NoCard}, {"-1", TCardRead::NoReader}};
  for (const char* model : {"ZTD101", "ZTD102", "ZTD103", "ZTD104"})
    for (const auto& [answer, told] : answers) {
      SCOPED_TRACE(std::string(model) + " answering " + answer);
      setenv("QUILLA_CARD_RESULT", answer, 1);
      String serial = "stale";
      EXPECT_EQ(ReadCard(1, model, serial), told);
      EXPECT_EQ(serial, NoCardSerial);
      EXPECT_STREQ(CardReadFailureText(told), told == TCardRead::NoReader ? NoReaderText : NoCardReadText);
    }
}

// A card is present throughout, so only the handle or the status can stop the read. Handles 0 and
// -3 both count as not opened, yet are still passed to rf_exit; status 2 ends the read before the
// card call. None of these cases beeps.
TEST_F(CardReaderCalls, ModelZTD104StopsQuietlyWhenNotReady) {
  setenv("QUILLA_CARD_SERIAL", "1", 1);
  String serial;
  setenv("QUILLA_CARD_HANDLE", "0", 1);
  EXPECT_EQ(Read(1, "ZTD104", serial), (Calls{"rf_init 0 115200", "rf_exit 0"}));
  EXPECT_EQ(serial, "--------");
  setenv("QUILLA_CARD_HANDLE", "-3", 1);
  EXPECT_EQ(Read(1, "ZTD104", serial), (Calls{"rf_init 0 115200", "rf_exit -3"}));
  setenv("QUILLA_CARD_HANDLE", "5", 1);
  setenv("QUILLA_CARD_STATUS", "2", 1);
  EXPECT_EQ(Read(1, "ZTD104", serial), (Calls{"rf_init 0 115200", "rf_get_status 5", "rf_exit 5"}));
  EXPECT_EQ(serial, "--------");
}

// The number is written in hexadecimal, padded with zeros on the left: abc becomes 00000ABC. Card
// 0 is a real card and gives eight zeros, not the dashes of a failed read, and ffffffff covers the
// full 32 bits.
TEST_F(CardReaderCalls, SerialIsEightUpperCaseDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"1A2B", "00001A2B"}, {"0", "00000000"}, {"ffffffff", "FFFFFFFF"}, {"abc", "00000ABC"}};
  for (const auto& [card, text] : cases) {
    setenv("QUILLA_CARD_SERIAL", card, 1);
    String serial;
    Read(4, "ZTD101", serial);
    EXPECT_EQ(serial, text) << card;
  }
}

// The model must match exactly: another case, a leading blank, a shorter or a longer name is
// unknown. With a card set, the dashes can only come from the model being turned down.
TEST_F(CardReaderCalls, UnknownModelTouchesNoLibrary) {
  setenv("QUILLA_CARD_SERIAL", "1A2B", 1);
  for (const char* model : {"", "ZTD105", "ztd103", "ZTD10", " ZTD103", "ZTD1030"}) {
    String serial;
    EXPECT_TRUE(Read(1, model, serial).empty()) << model;
    EXPECT_EQ(serial, "--------") << model;
  }
  for (const char* name : {"ZTD100", "ZTD101", "ZTD102", "ZTD103", "ZTD104", "ZTPrintIF"})
    EXPECT_FALSE(TDeviceLibraries::Instance().IsLoaded(name)) << name;
}

// The same missing file is met in two ways: a read swallows it and gives the no-card text, whereas
// LoadAll throws an error holding the full path.
TEST(CardReaderLibraries, MissingLibraryGivesNoCard) {
  auto empty = Tmp("empty");
  TDeviceLibraries::Instance().SetLibaryDir(empty.string());
  String serial;
  ReadCardSerial(0, "ZTD103", serial);
  EXPECT_EQ(serial, "--------");
  try {
    TDeviceLibraries::Instance().LoadAll();
    ADD_FAILURE() << "loaded from an empty folder";
  } catch (const EDeviceLibraryError& e) {
    EXPECT_NE(e.Message.find((empty / "libZTPrintIF.so").string()), String::npos) << e.Message;
  }
  TDeviceLibraries::Instance().SetLibaryDir("");
}

// An empty folder name selects the default, taken from the running executable's own path, so the
// working directory has no influence. The result ends in a slash.
TEST(CardReaderLibraries, DefaultFolderIsBesideTheProgram) {
  TDeviceLibraries::Instance().SetLibaryDir("");
  String dir = TDeviceLibraries::Instance().LibaryDir();
  EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path().string() + "/LibaryDir/");
}

// The shipped reader libraries with cards in files: port 3 holds one card,
// port 2 another, so each model shows which port its init call opened.
TEST(CardReaderLibraries, ShippedLibrariesReadTheCardFiles) {
  auto dir = Tmp("shipped");
  fs::create_directories(dir / "LibaryDir");
  for (int model = 100; model <= 104; ++model) {
    auto name = "libZTD" + std::to_string(model) + ".so";
    fs::copy_file(fs::path(ZTD_LIBRARY_DIR) / name, dir / "LibaryDir" / name);
  }
  // Port0 names a file that is never written, so that port has no card; port 5 has no section at
  // all. Both must read as dashes. Port100 is where ZTD102 and ZTD103 arrive when asked for port
  // 0.
  WriteFile(dir / "LibaryDir" / "CardReader.ini",
            "[Port3]\nCardFile=../port3.txt\n[Port2]\nCardFile=../port2.txt\n"
            "[Port0]\nCardFile=../port0.txt\n[Port100]\nCardFile=../usb.txt\n");
  WriteFile(dir / "port3.txt", "33333333\n");
  // Lower case and short, so it must come back as 00001A2B. The usb file has no line end, unlike
  // the others, and must read just as well.
  WriteFile(dir / "port2.txt", "1a2b\n");
  WriteFile(dir / "usb.txt", "0000ABCD");
  TDeviceLibraries::Instance().SetLibaryDir((dir / "LibaryDir").string());

  const std::tuple<const char*, int, const char*> cases[] = {
      {"ZTD100", 3, "33333333"}, {"ZTD101", 3, "00001A2B"}, {"ZTD102", 3, "00001A2B"},
      {"ZTD103", 3, "00001A2B"}, {"ZTD104", 3, "00001A2B"}, {"ZTD102", 0, "0000ABCD"},
      {"ZTD103", 0, "0000ABCD"}, {"ZTD101", 0, "--------"}, {"ZTD104", 0, "--------"},
      {"ZTD100", 0, "--------"}, {"ZTD100", 5, "--------"},
  };
  for (const auto& [model, port, expected] : cases) {
    String serial;
    ReadCardSerial(port, model, serial);
    EXPECT_EQ(serial, expected) << model << " port " << port;
  }
  TDeviceLibraries::Instance().SetLibaryDir("");
}

}  // namespace
