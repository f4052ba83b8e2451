#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../../devices/ZTPrintIF/PrinterTarget.h"
#include "../ThrowAwayAccount.h"
#include "DeviceTestSupport.h"
#include "TestPrinterServer.h"
#include "EscPosDump.h"
#include "ZTPrintIF.h"

namespace {

using devtest::Library;
using devtest::ReadFile;
using devtest::WriteFile;
namespace fs = std::filesystem;

// --- port texts to targets -------------------------------------------------

struct TargetCase {
  const char* portText;
  PrinterTarget::Kind kind;
  const char* path;
  int port;
  long baud;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << '"' << c.portText << '"'; }

class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResolveTarget, FollowsTheIniThenTheDefaults) {
  auto ini = devsupport::IniText::Parse(
      "[ports]\n"
      "usb = dev:/dev/usb/lp1\n"
      "Tcp=tcp:10.0.0.5:9101\n"
      "NET=tcp:printer.local\n"
      "Com1=serial:/dev/ttyUSB0:19200\n"
      "COM2=serial:/dev/ttyUSB1\n"
      "FILE=file:out/front.bin\n"
      "ABS=file:/var/tmp/r.bin\n"
      "BAD=tcp:host:99999\n"
      "ODD=paper:somewhere\n");
  const auto& c = GetParam();
  PrinterTarget t = ResolvePrinterTarget(c.portText, ini, "/opt/shop/LibaryDir/");
  EXPECT_EQ(t.kind, c.kind) << c.portText;
  if (c.kind == PrinterTarget::None) return;
  EXPECT_EQ(t.path, c.path) << c.portText;
  if (c.kind == PrinterTarget::Tcp) {
    EXPECT_EQ(t.port, c.port) << c.portText;
  }
  if (c.kind == PrinterTarget::Serial) {
    EXPECT_EQ(t.baud, c.baud) << c.portText;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ResolveTarget,
    ::testing::Values(TargetCase{"USB", PrinterTarget::Device, "/dev/usb/lp1", 0, 0},
                      TargetCase{"TCP", PrinterTarget::Tcp, "10.0.0.5", 9101, 0},
                      TargetCase{"net", PrinterTarget::Tcp, "printer.local", 9100, 0},
                      TargetCase{"COM1", PrinterTarget::Serial, "/dev/ttyUSB0", 0, 19200},
                      TargetCase{"COM2", PrinterTarget::Serial, "/dev/ttyUSB1", 0, 9600},
                      TargetCase{"File", PrinterTarget::File, "/opt/shop/LibaryDir/out/front.bin", 0, 0},
                      TargetCase{"ABS", PrinterTarget::File, "/var/tmp/r.bin", 0, 0},
                      TargetCase{"BAD", PrinterTarget::None, "", 0, 0},
                      TargetCase{"ODD", PrinterTarget::None, "", 0, 0},
                      // Defaults for texts without a key.
                      TargetCase{"LPT1", PrinterTarget::Device, "/dev/lp0", 0, 0},
                      TargetCase{"lpt3", PrinterTarget::Device, "/dev/lp2", 0, 0},
                      TargetCase{"COM3", PrinterTarget::Serial, "/dev/ttyS2", 0, 9600},
                      TargetCase{"COM0", PrinterTarget::None, "", 0, 0},
                      TargetCase{"COMX", PrinterTarget::None, "", 0, 0},
                      TargetCase{"LPT-1", PrinterTarget::None, "", 0, 0},
                      TargetCase{"", PrinterTarget::None, "", 0, 0},
                      TargetCase{"PRN", PrinterTarget::None, "", 0, 0}),
    [](const auto& info) {
      std::string n = std::to_string(info.index) + "_";
      for (const char* c = info.param.portText; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

// A printer answers status requests unless the key of its port text in
// [AnswersStatus] says no, also for a port text without a key in [Ports].
TEST(ResolveTargetStatus, AnswersUnlessItsKeySaysNo) {
  auto ini = devsupport::IniText::Parse(
      "[AnswersStatus]\nA=no\nb=0\nC=Off\nD=FALSE\nE=yes\nF=1\nG=\nCOM3=no\n"
      "[Ports]\nA=tcp:h\nB=tcp:h\nC=serial:/dev/ttyS4\nD=dev:/dev/usb/lp1\nE=tcp:h\nF=tcp:h\nG=tcp:h\nH=tcp:h\n");
  const std::pair<const char*, bool> cases[] = {{"A", false}, {"B", false},   {"C", false},   {"D", false},
                                                {"E", true},  {"F", true},    {"G", true},    {"H", true},
                                                {"COM3", false}, {"COM4", true}, {"usb", true}};
  for (const auto& [port, answers] : cases) {
    PrinterTarget t = ResolvePrinterTarget(port, ini, "/x/");
    EXPECT_NE(t.kind, PrinterTarget::None) << port;
    EXPECT_EQ(t.answersStatus, answers) << port;
  }
}

TEST(ResolveTargetDefaults, UsbAndNoTcpWithoutIni) {
  devsupport::IniText none;
  EXPECT_EQ(ResolvePrinterTarget("USB", none, "/x/").path, "/dev/usb/lp0");
  EXPECT_EQ(ResolvePrinterTarget("TCP", none, "/x/").kind, PrinterTarget::None);
}

// The installation's ini sends every port the settings offer to a file in
// the program folder.
TEST(StagedIni, EveryOfferedPortPrintsToAFile) {
  auto ini = devsupport::IniText::Load(DEVICE_STAGE_DIR "/ZTPrintIF.ini");
  for (const char* port : {"USB", "TCP", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}) {
    PrinterTarget t = ResolvePrinterTarget(port, ini, "/opt/shop/LibaryDir/");
    EXPECT_EQ(t.kind, PrinterTarget::File) << port;
    EXPECT_EQ(fs::path(t.path).lexically_normal().parent_path(), "/opt/shop") << port;
  }
}

// --- the library -------------------------------------------------------------

ZTOpenRecord Record(const std::string& port) {
  ZTOpenRecord r{};
  r.Flag = -1;
  std::memcpy(r.PortText, port.data(), std::min(port.size(), sizeof r.PortText));
  return r;
}

struct PrinterLib {
  explicit PrinterLib(const fs::path& folder, const std::string& ini)
      : lib(ZTPRINTIF_LIBRARY, folder / "LibaryDir") {
    WriteFile(folder / "LibaryDir" / "ZTPrintIF.ini", ini);
    Open = lib.Get<ZTOpenPrinterFn>("ZTOpenPrinter");
    Info = lib.Get<ZTPrinterInfoFn>("ZTPrinterInfo");
    LF = lib.Get<ZTPrinterLFFn>("ZTPrinterLF");
    NLine = lib.Get<ZTPrinterNLineFn>("ZTPrinterNLine");
    Align = lib.Get<ZTPrinterAlignFn>("ZTPrinterAlign");
    FontSize = lib.Get<ZTPrinterFontSizeFn>("ZTPrinterFontSize");
    Cut = lib.Get<ZTPrinterCutPaperFn>("ZTPrinterCutPaper");
    Drawer = lib.Get<ZTPrinterCtrMoneyBoxFn>("ZTPrinterCtrMoneyBox");
    Close = lib.Get<ZTClosePrinterFn>("ZTClosePrinter");
  }
  void Print(const std::string& text) {
    Info(text.data(), static_cast<int>(text.size()));
    LF();
  }
  // A small job using every call.
  void SampleJob() {
    Align(2);
    FontSize(1, 1);
    Print("\xD6\xD0\xCE\xC4");  // "中文" in GBK
    FontSize(0, 0);
    Align(0);
    Print("line 1");
    NLine(2);
    Drawer(2, 100, 100);
    Drawer(5, 100, 100);
    Cut(1);
  }
  Library lib;
  devtest::Bounded<ZTOpenPrinterFn> Open;
  devtest::Bounded<ZTPrinterInfoFn> Info;
  devtest::Bounded<ZTPrinterLFFn> LF;
  devtest::Bounded<ZTPrinterNLineFn> NLine;
  devtest::Bounded<ZTPrinterAlignFn> Align;
  devtest::Bounded<ZTPrinterFontSizeFn> FontSize;
  devtest::Bounded<ZTPrinterCutPaperFn> Cut;
  devtest::Bounded<ZTPrinterCtrMoneyBoxFn> Drawer;
  devtest::Bounded<ZTClosePrinterFn> Close;
};

const std::vector<std::string> kSampleLines = {"C2|中文",
                                               "L|line 1",
                                               "L|",
                                               "L|",
                                               "<drawer pin 2 on 100ms off 100ms>",
                                               "<drawer pin 5 on 100ms off 100ms>",
                                               "<cut partial>"};

TEST(ZTPrintIF, ExportsTheNineEntryPoints) {
  auto dir = devtest::FreshFolder("exports");
  Library lib(ZTPRINTIF_LIBRARY, dir);
  for (const char* name : {"ZTOpenPrinter", "ZTPrinterInfo", "ZTPrinterLF", "ZTPrinterNLine", "ZTPrinterAlign",
                           "ZTPrinterFontSize", "ZTPrinterCutPaper", "ZTPrinterCtrMoneyBox", "ZTClosePrinter"})
    EXPECT_TRUE(lib.Exports(name)) << name;
  EXPECT_FALSE(lib.Exports("ResolvePrinterTarget"));
  EXPECT_EQ(sizeof(ZTOpenRecord), 22u);
}

TEST(ZTPrintIF, FileTargetGetsTheJobWhenItCloses) {
  auto dir = devtest::FreshFolder("file");
  PrinterLib p(dir, "[Ports]\nUSB=file:../out.bin\n");
  ASSERT_NE(p.Open(Record("USB")), 0);
  p.SampleJob();
  EXPECT_FALSE(fs::exists(dir / "out.bin") && fs::file_size(dir / "out.bin") > 0) << "nothing before the close";
  EXPECT_NE(p.Close(), 0);
  std::string bytes = ReadFile(dir / "out.bin");
  EXPECT_EQ(bytes.substr(0, 4), "\x1B@\x1C&");
  EXPECT_EQ(DecodeEscPos(bytes), kSampleLines);

  // A second job is appended.
  ASSERT_NE(p.Open(Record("usb")), 0);
  p.Print("again");
  p.Close();
  auto lines = DecodeEscPos(ReadFile(dir / "out.bin"));
  EXPECT_EQ(lines.back(), "L|again");
}

// The port file holds whole receipts: it is the account's alone however
// it came to be there (made by the job, or left readable to all by an
// earlier install), whatever mask the program runs with. What another
// account put at its name instead is not printed into: a link to a file
// of the account's is not written through, and a FIFO that account reads
// gets nothing and holds nothing up.
TEST(ZTPrintIF, ThePortFileIsTheAccountsAloneAndNothingPutInItsPlaceGetsTheJob) {
  auto dir = devtest::FreshFolder("portfile");
  const fs::path port = dir / "PrinterUSB.bin", secret = dir / "secret.dat";
  PrinterLib p(dir, "[Ports]\nUSB=file:../PrinterUSB.bin\n");
  const mode_t mask = ::umask(022);
  struct TMask {
    mode_t Old;
    ~TMask() { ::umask(Old); }
  } restore{mask};
  auto mode = [](const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  struct TCase {
    const char* What;
    std::function<void()> Plant;
    bool Prints;
  };
  int fifoReader = -1;
  const TCase cases[] = {
      {"made by the job", [&] { fs::remove(port); }, true},
      {"left readable to all", [&] {
         fs::remove(port);
         WriteFile(port, "");
         fs::permissions(port, fs::perms(0644));
       }, true},
      {"a link to the account's database", [&] {
         fs::remove(port);
         fs::create_symlink(secret, port);
       }, false},
      {"a FIFO another account reads", [&] {
         fs::remove(port);
         ASSERT_EQ(::mkfifo(port.c_str(), 0666), 0);
         fifoReader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(fifoReader, 0);
       }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile(secret, "the account's own");
    fs::permissions(secret, fs::perms(0600));
    c.Plant();
    const int opened = p.Open(Record("USB"));
    if (opened != 0) {
      p.Print("receipt");
      EXPECT_NE(p.Close(), 0);
    }
    EXPECT_EQ(opened != 0, c.Prints);
    EXPECT_EQ(ReadFile(secret), "the account's own");
    if (c.Prints) {
      EXPECT_EQ(DecodeEscPos(ReadFile(port)), std::vector<std::string>{"L|receipt"});
      EXPECT_EQ(mode(port), 0600);
    }
    if (fifoReader >= 0) {
      char buffer[64];
      EXPECT_LE(::read(fifoReader, buffer, sizeof buffer), 0) << "the FIFO's reader got the job";
      ::close(fifoReader);
      fifoReader = -1;
    }
  }
}

TEST(ZTPrintIF, MissingDeviceFailsAndPrintsNothing) {
  auto dir = devtest::FreshFolder("missing");
  PrinterLib p(dir, "[Ports]\nUSB=dev:" + (dir / "no-such-lp0").string() + "\nFILE=file:../out.bin\n");
  EXPECT_EQ(p.Open(Record("USB")), 0);
  EXPECT_EQ(p.Info("x", 1), 0);
  EXPECT_EQ(p.LF(), 0);
  EXPECT_EQ(p.Cut(1), 0);
  EXPECT_EQ(p.Close(), 0);
  EXPECT_FALSE(fs::exists(dir / "no-such-lp0"));
  // A text without any key or default (the network printer has no default).
  EXPECT_EQ(p.Open(Record("TCP")), 0);
  EXPECT_EQ(p.Open(Record("")), 0);
}

TEST(ZTPrintIF, PortTextFillingTheWholeRecord) {
  auto dir = devtest::FreshFolder("longport");
  const std::string port18 = "ABCDEFGHIJKLMNOPQR";  // 18 bytes, no terminator in the record
  PrinterLib p(dir, "[Ports]\n" + port18 + "=file:../out18.bin\nABCDEFGHIJKLMNOPQ=file:../out17.bin\n");
  ZTOpenRecord r = Record(port18);
  ASSERT_EQ(std::string(r.PortText, 18), port18);
  ASSERT_NE(p.Open(r), 0);
  p.Print("18");
  p.Close();
  EXPECT_EQ(DecodeEscPos(ReadFile(dir / "out18.bin")), std::vector<std::string>{"L|18"});
  ASSERT_NE(p.Open(Record("ABCDEFGHIJKLMNOPQ")), 0);
  p.Close();
  EXPECT_TRUE(fs::exists(dir / "out17.bin"));
}

TEST(ZTPrintIF, CallsOutsideAJobDoNothing) {
  auto dir = devtest::FreshFolder("nojob");
  PrinterLib p(dir, "");
  EXPECT_EQ(p.Info("x", 1), 0);
  EXPECT_EQ(p.NLine(1), 0);
  EXPECT_EQ(p.Align(1), 0);
  EXPECT_EQ(p.FontSize(1, 1), 0);
  EXPECT_EQ(p.Drawer(2, 100, 100), 0);
  EXPECT_EQ(p.Close(), 0);
}

// A one-connection printer on 127.0.0.1 that keeps what it receives and
// whose settings say it does not answer status requests: it is not asked.
TEST(ZTPrintIF, NetworkPrinterReceivesTheJobByteForByte) {
  auto dir = devtest::FreshFolder("tcp");
  TestPrinterServer server;
  PrinterLib p(dir, "[AnswersStatus]\nTCP=no\n[Ports]\nTCP=tcp:127.0.0.1:" + std::to_string(server.Port()) +
                        "\nFILE=file:../same.bin\n");
  ASSERT_NE(p.Open(Record("TCP")), 0);
  p.SampleJob();
  EXPECT_NE(p.Close(), 0);
  std::string received = server.Received();

  ASSERT_NE(p.Open(Record("FILE")), 0);
  p.SampleJob();
  p.Close();
  EXPECT_EQ(received, ReadFile(dir / "same.bin"));
  EXPECT_EQ(DecodeEscPos(received), kSampleLines);
}

// The status a printer reports at open decides whether the job goes to it;
// one that gives no status answer is not ready, from the first job on. The
// open never takes longer than three seconds.
TEST(ZTPrintIF, StatusAtOpenRefusesAPrinterThatCannotPrint) {
  const std::string ready = StatusPrinterServer::Ready;
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> scripts;  // per open: the answers to its requests
    std::vector<int> opened;
  } cases[] = {
      {"ready", {{ready, ready}}, {1}},
      {"paper end", {{"\x12\x32\x72"}}, {0}},
      {"paper end by the sensor only", {{"\x12\x12\x72"}}, {0}},
      {"cover open", {{"\x1A\x16\x12"}}, {0}},
      {"offline", {{"\x1A\x12\x12"}}, {0}},
      {"stops answering after it answered", {{ready, ready}, {}}, {1, 0}},
      {"never answers", {{}, {}}, {0, 0}},
      {"never answers, then answers", {{}, {ready, ready}}, {0, 1}},
      {"answers what is no status", {{"abc", "abc"}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = devtest::FreshFolder("status");
    StatusPrinterServer server(c.scripts);
    PrinterLib p(dir, "[Ports]\nTCP=tcp:127.0.0.1:" + std::to_string(server.Port()) + "\n");
    std::vector<int> opened;
    for (std::size_t i = 0; i < c.scripts.size(); ++i) {
      auto start = std::chrono::steady_clock::now();
      int ok = p.Open(Record("TCP"));
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3200));
      opened.push_back(ok ? 1 : 0);
      if (ok) {
        p.Print("receipt");
        EXPECT_NE(p.Close(), 0);
      }
    }
    EXPECT_EQ(opened, c.opened);
    std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), c.opened.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
      EXPECT_EQ(DecodeEscPos(jobs[i]), c.opened[i] ? std::vector<std::string>{"L|receipt"} : std::vector<std::string>{})
          << "open " << i;
  }
}

// A pseudo-terminal standing in for a printer line that nothing answers
// on: its other end is held by the test, which reads what was sent.
struct SilentLine {
  SilentLine() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && (::grantpt(master) != 0 || ::unlockpt(master) != 0)) {
      ::close(master);
      master = -1;
    }
    if (master >= 0) path = ::ptsname(master);
  }
  ~SilentLine() {
    if (master >= 0) ::close(master);
  }
  std::string Sent() const {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  int master = -1;
  std::string path;
};

// Every printer that can be asked is asked by default: the network printer,
// the serial printer and the device that is read as well as written. One
// that gives no status answer (it never answers, it reads nothing, nothing
// answers on its line) is not ready and gets no job. A printer whose
// settings say it does not answer is not asked, and its jobs go; a file is
// never asked.
TEST(ZTPrintIF, APrinterThatGivesNoStatusAnswerIsNotReadyUnlessItsSettingsSaySo) {
  const std::string ready = StatusPrinterServer::Ready;
  struct Printer {
    const char* name;
    std::vector<std::string> script;  // a network printer's, else a line or a file
    const char* scheme;               // "serial:", "dev:" or "file:" for a line or a file
    bool answers;
  } printers[] = {
      {"network printer that answers", {ready, ready}, nullptr, true},
      {"network printer that never answers", {}, nullptr, false},
      {"network printer that reads nothing", {StatusPrinterServer::ReadsNothing}, nullptr, false},
      {"serial printer nothing answers on", {}, "serial:", false},
      {"device nothing answers on", {}, "dev:", false},
      {"file", {}, "file:", false},
  };
  for (const Printer& printer : printers) {
    for (const char* key : {"", "no"}) {
      SCOPED_TRACE(std::string(printer.name) + ", AnswersStatus=" + key);
      const bool network = printer.scheme == nullptr, file = !network && std::string(printer.scheme) == "file:";
      const bool asked = std::string(key) != "no" && !file;
      auto dir = devtest::FreshFolder("asked");
      StatusPrinterServer server(network ? std::vector<std::vector<std::string>>{printer.script}
                                         : std::vector<std::vector<std::string>>{});
      SilentLine line;
      std::string value = "tcp:127.0.0.1:" + std::to_string(server.Port());
      if (!network) {
        if (!file && line.master < 0) GTEST_SKIP() << "no pseudo-terminal";
        value = std::string(printer.scheme) + (file ? "../out.bin" : line.path);
      }
      PrinterLib p(dir, std::string("[AnswersStatus]\nPRN=") + key + "\n[Ports]\nPRN=" + value + "\n");
      auto start = std::chrono::steady_clock::now();
      const int opened = p.Open(Record("PRN"));
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3200));
      EXPECT_EQ(opened != 0, printer.answers || !asked);
      if (opened) {
        p.Print("receipt");
        EXPECT_NE(p.Close(), 0);
      }
      const bool readsNothing = printer.script == std::vector<std::string>{StatusPrinterServer::ReadsNothing};
      std::string sent;
      if (network) {
        const std::vector<int> requests = server.Asked();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0] > 0, asked && !readsNothing);
        sent = server.Jobs()[0];
      } else if (file) {
        sent = ReadFile(dir / "out.bin");
      } else {
        sent = line.Sent();
        EXPECT_EQ(sent.find(StatusPrinterServer::Request) != std::string::npos, asked);
      }
      EXPECT_EQ(sent.find("receipt") != std::string::npos, opened && !readsNothing);
    }
  }
}

// The close tells whether the job reached the printer. A printer that
// answered the status at open has the job only when it answers ready once
// more after it, within the time limit; one whose settings say it does not
// answer has it when every byte was written.
TEST(ZTPrintIF, CloseFailsWhenThePrinterDidNotTakeTheJob) {
  const std::string ready = StatusPrinterServer::Ready;
  struct Case {
    const char* name;
    std::vector<std::string> script;
    bool printed;
    const char* answersStatus = "";
  } cases[] = {
      {"answers again after the job", {ready, ready}, true},
      {"never answers, not asked", {}, true, "no"},
      {"hangs up after its answer at open", {ready, StatusPrinterServer::HangUp}, false},
      {"falls silent after the job", {ready, ""}, false},
      {"runs out of paper in the job", {ready, StatusPrinterServer::PaperEnd}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = devtest::FreshFolder("close");
    StatusPrinterServer server({c.script});
    PrinterLib p(dir, std::string("[AnswersStatus]\nTCP=") + c.answersStatus + "\n[Ports]\nTCP=tcp:127.0.0.1:" +
                          std::to_string(server.Port()) + "\n");
    ASSERT_NE(p.Open(Record("TCP")), 0);
    p.Print("receipt");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.Close() != 0, c.printed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    if (c.printed) {
      EXPECT_EQ(DecodeEscPos(jobs[0]), std::vector<std::string>{"L|receipt"});
    }
  }
}

// A serial printer at 9600 baud takes 960 bytes a second: two copies of a
// twenty-line receipt (some 3,500 bytes) are still on the line when three
// seconds have passed, and the printer's answer to the status request comes
// behind them. The printer that answers has the whole receipt, both drawer
// pulses and the cut once, and the close says so: nothing is asked again.
// One that falls silent after its answer at open is given up the three
// seconds after the job's time on the line, not sooner and not much later;
// one unplugged mid-receipt is given up at once.
TEST(ZTPrintIF, ALongReceiptOnASlowSerialLineIsNotTakenAsLost) {
  constexpr int kBaud = 9600, kBytesPerSecond = kBaud / 10;
  struct Case {
    const char* name;
    int copies;
    int answered;             // status requests answered: at open, after the job
    std::size_t unplugAfter;  // bytes of the job; 0: stays plugged in
    bool printed;
  } cases[] = {
      {"one line, answers", 0, SerialLinePrinter::AnswersAll, 0, true},
      {"two copies of twenty lines, answers", 2, SerialLinePrinter::AnswersAll, 0, true},
      {"two copies of twenty lines, silent after the open", 2, 1, 0, false},
      {"two copies of twenty lines, unplugged mid-receipt", 2, SerialLinePrinter::AnswersAll, 1200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialLinePrinter printer(kBytesPerSecond, c.answered, c.unplugAfter);
    if (!printer.Made()) GTEST_SKIP() << "no pseudo-terminal";
    auto dir = devtest::FreshFolder("slowline");
    PrinterLib p(dir, "[Ports]\nCOM1=serial:" + printer.Path() + ":" + std::to_string(kBaud) + "\n");
    ASSERT_NE(p.Open(Record("COM1")), 0);
    // The receipt as the cashier's window sends it, and what it prints.
    std::vector<std::string> expected;
    for (int copy = 0; copy < std::max(1, c.copies); ++copy) {
      for (int line = 1; line <= (c.copies == 0 ? 1 : 20); ++line) {
        std::string text = "copy " + std::to_string(copy + 1) + " line " + std::to_string(line) + " ";
        text.resize(84, '.');
        p.Print(text);
        expected.push_back("L|" + text);
      }
    }
    p.Drawer(2, 100, 100);
    p.Drawer(5, 100, 100);
    p.Cut(1);
    for (const char* tail : {"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>", "<cut partial>"})
      expected.push_back(tail);
    // Its bytes: the opening two commands, each line and its line feed, the
    // two pulses and the cut.
    std::size_t bytes = 4 + 5 + 5 + 3;
    for (std::size_t i = 0; i + 3 < expected.size(); ++i) bytes += expected[i].size() - 2 + 1;
    const auto lineTime = std::chrono::milliseconds(bytes * 1000 / kBytesPerSecond);
    if (c.copies == 2) {
      ASSERT_GT(lineTime, std::chrono::milliseconds(3300)) << bytes << " bytes";
    }

    const auto start = std::chrono::steady_clock::now();
    const int closed = p.Close();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(closed != 0, c.printed);
    if (c.unplugAfter > 0) {
      // The far end reads at the line's pace on a thread of its own, which a
      // loaded machine may hold back a little behind the library's end.
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           !printer.Unplugged() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_TRUE(printer.Unplugged());
      EXPECT_LT(took, std::chrono::milliseconds(c.unplugAfter * 1000 / kBytesPerSecond + 2000));
      continue;
    }
    if (!c.printed) {
      EXPECT_GE(took, lineTime + std::chrono::milliseconds(2900));
      EXPECT_LE(took, lineTime + std::chrono::milliseconds(4500));
    }
    // Received as sent, once; asked at open and once after the job.
    EXPECT_EQ(DecodeEscPos(printer.Received()), expected);
    EXPECT_EQ(printer.Received().size(), bytes);
    EXPECT_EQ(printer.Asked(), 2);
  }
}

// A network printer that takes bytes no faster than it prints needs more
// than three seconds to take a job after the connection has taken it all:
// at 2,000 bytes a second through a 1 KB buffer, and at 480 a second (a
// 58 mm printer) through a 4 KB buffer, which shuts its window for seconds
// at a time, or behind the system's buffers, which take the whole job at
// once so that only the printer's answer tells that it came to its end.
// Whether it answers status requests or not, the close waits while it
// keeps taking bytes and says the job was taken, all of it once; one that
// answers is asked only then. While the close sends, another thread sees
// the share taken grow to the whole job. A printer that hangs part way
// through with its buffer full looks busy to the sender: it is given up
// three seconds after its buffer could have been printed at the speed it
// was seen printing at.
TEST(ZTPrintIF, ANetworkPrinterIsGivenTheTimeToTakeTheJobWhileItTakesBytes) {
  struct Case {
    const char* name;
    int rate;
    int buffer;  // the printer's receive buffer; 0: the system's
    int lines;   // of 80 bytes each
    const char* answersStatus;
    std::size_t hangAfter;
    bool printed;
  } cases[] = {{"answers", 2000, 1024, 100, "", 0, true},
               {"does not answer", 2000, 1024, 100, "no", 0, true},
               {"480 a second, a 4 KB buffer", 480, 4096, 60, "", 0, true},
               {"480 a second, the system's buffers", 480, 0, 60, "", 0, true},
               {"hangs", 2000, 1024, 30, "", 1500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowNetworkPrinter printer(c.rate, c.hangAfter, c.buffer);
    auto dir = devtest::FreshFolder("slownet");
    PrinterLib p(dir, std::string("[AnswersStatus]\nTCP=") + c.answersStatus + "\n[Ports]\nTCP=tcp:127.0.0.1:" +
                          std::to_string(printer.Port()) + "\n");
    auto progress = p.lib.Get<int (*)(int32_t*, int32_t*)>("ZTPrinterProgress");
    ASSERT_TRUE(progress);
    ASSERT_NE(p.Open(Record("TCP")), 0);
    const std::string text(79, 'x');
    for (int line = 0; line < c.lines; ++line) p.Print(text);
    const std::size_t bytes = 4 + std::size_t(c.lines) * 80;
    std::atomic<bool> closed{false};
    std::vector<std::pair<int32_t, int32_t>> seen;
    std::thread watcher([&] {
      while (!closed) {
        int32_t taken = 0, total = 0;
        if (progress(&taken, &total) != 0) seen.emplace_back(taken, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    const int result = p.Close();
    const auto end = std::chrono::steady_clock::now();
    closed = true;
    watcher.join();
    EXPECT_EQ(result != 0, c.printed);
    int32_t taken = 0, total = 0;
    EXPECT_EQ(progress(&taken, &total), 0) << "no job is being sent";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().second, static_cast<int32_t>(bytes)) << "the job's bytes";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the share taken only grows";
    if (c.printed) {
      EXPECT_GT(end - start, std::chrono::milliseconds(3000)) << "the printer took its time";
      // The printer still prints what its buffer holds once it has taken it.
      ASSERT_TRUE(printer.WaitEnded(1)) << "the printer read the whole connection";
      const std::vector<std::string> jobs = printer.Jobs();
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_EQ(jobs[0].size(), bytes);
      EXPECT_EQ(DecodeEscPos(jobs[0]), std::vector<std::string>(std::size_t(c.lines), "L|" + text));
      EXPECT_EQ(printer.Asked(), std::string(c.answersStatus) == "no" ? 0 : 2);
    } else {
      EXPECT_EQ(printer.Jobs().size(), 1u);
      ASSERT_TRUE(printer.HungAt().has_value());
      // The system gives a connection up to twice the buffer asked for.
      const auto bufferTime = std::chrono::milliseconds(2 * std::max(c.buffer, 2304) * 1000 / c.rate);
      EXPECT_LT(end - *printer.HungAt(), std::chrono::milliseconds(3000) + bufferTime + std::chrono::milliseconds(1500));
      EXPECT_GT(end - *printer.HungAt(), std::chrono::milliseconds(2500));
    }
  }
}

// A receipt of `Lines` lines of 79 bytes, two copies, the drawer pulsed and
// the paper cut after them; what it prints.
std::vector<std::string> PrintTwoCopies(PrinterLib& p, int Lines) {
  std::vector<std::string> paper;
  for (int copy = 1; copy <= 2; ++copy)
    for (int line = 0; line < Lines; ++line) {
      std::string text = "copy " + std::to_string(copy) + " line " + std::to_string(line) + " ";
      text.resize(79, '.');
      p.Print(text);
      paper.push_back("L|" + text);
    }
  p.Drawer(2, 100, 100);
  p.Drawer(5, 100, 100);
  p.Cut(1);
  for (const char* tail : {"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>", "<cut partial>"})
    paper.push_back(tail);
  return paper;
}

// Printers that take bytes as slowly as they print, 120 bytes a second and
// slower, through small buffers: a network printer whose connection's
// buffer fills at once and then shows nothing taken for seconds at a time,
// and a device file (a pseudo-terminal) that takes the whole job at once
// and shows nothing more. Each is given the time to print it, and answers
// after it: the close says printed, and the printer has the job once. While
// the close waits, the share the library tells never runs ahead of what the
// printer has read (its paper) by more than a few lines, and the close
// comes only once the printer has read the whole job.
TEST(ZTPrintIF, APrinterStillTakingBytesIsNeverGivenUpWhateverItsSpeed) {
  struct Case {
    const char* name;
    bool device;
    int rate;
    int lines;  // of each of the two copies
  } cases[] = {{"network, 120 a second", false, 120, 10},
               {"network, 60 a second", false, 60, 6},
               {"device file, 120 a second", true, 120, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowNetworkPrinter network(c.rate, 0, 512);
    SerialLinePrinter device(c.rate, SerialLinePrinter::AnswersAll);
    if (c.device && !device.Made()) GTEST_SKIP() << "no pseudo-terminal";
    auto dir = devtest::FreshFolder("stilltaking");
    PrinterLib p(dir, "[Ports]\nPRN=" + (c.device ? "dev:" + device.Path()
                                                  : "tcp:127.0.0.1:" + std::to_string(network.Port())) + "\n");
    auto progress = p.lib.Get<int (*)(int32_t*, int32_t*)>("ZTPrinterProgress");
    ASSERT_NE(p.Open(Record("PRN")), 0);
    const std::vector<std::string> paper = PrintTwoCopies(p, c.lines);
    // What the printer has read of the job: the answer at open is read
    // before it (the request is 9 bytes).
    auto readByPrinter = [&]() -> std::size_t {
      const std::size_t now = c.device ? device.Received().size() : network.ReadNow();
      return now > 9 && !c.device ? now - 9 : now;
    };
    std::atomic<bool> closed{false};
    long ahead = 0;  // the most the share told ran ahead of the paper
    std::thread watcher([&] {
      while (!closed) {
        int32_t taken = 0, total = 0;
        const std::size_t paperNow = readByPrinter();
        if (progress(&taken, &total) != 0) ahead = std::max(ahead, long(taken) - long(paperNow));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const int closedAs = p.Close();
    const std::size_t readAtClose = c.device ? device.Received().size() : network.Jobs().back().size();
    closed = true;
    watcher.join();
    EXPECT_NE(closedAs, 0);
    const std::string job = c.device ? device.Received() : network.Jobs().back();
    EXPECT_EQ(readAtClose, job.size()) << "the close came before the printer had the whole job";
    EXPECT_EQ(DecodeEscPos(job), paper);
    EXPECT_LE(ahead, 3 * 80) << "the share told ran ahead of the paper";
    if (!c.device) {
      EXPECT_EQ(network.Asked(), 2);
    } else {
      EXPECT_EQ(device.Asked(), 2);
    }
  }
}

// A job the library gives up is dropped at once: a network printer that
// stops reading with its buffer full, and a device file (a pseudo-terminal)
// that stops reading with its line full (a job longer than the line
// holds), are given up once their buffer could have printed at the speed
// they were seen printing; when they read on
// afterwards, what the port had not yet passed on never reaches them, so
// neither the drawer pulses nor the cut at the job's end are printed.
TEST(ZTPrintIF, AJobGivenUpIsDroppedAtOnce) {
  struct Case {
    const char* name;
    bool device;
    int rate;
    std::size_t stopAfter;
    int lines;  // of each of the two copies
  } cases[] = {{"network", false, 2000, 3000, 40}, {"device file", true, 8000, 20000, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowNetworkPrinter network(c.rate, c.stopAfter, 1024, true);
    SerialLinePrinter device(c.rate, SerialLinePrinter::AnswersAll, 0, c.stopAfter);
    if (c.device && !device.Made()) GTEST_SKIP() << "no pseudo-terminal";
    auto dir = devtest::FreshFolder("dropped");
    PrinterLib p(dir, "[Ports]\nPRN=" + (c.device ? "dev:" + device.Path()
                                                  : "tcp:127.0.0.1:" + std::to_string(network.Port())) + "\n");
    ASSERT_NE(p.Open(Record("PRN")), 0);
    const std::vector<std::string> paper = PrintTwoCopies(p, c.lines);
    EXPECT_EQ(p.Close(), 0);
    std::string got;
    if (c.device) {
      EXPECT_TRUE(device.Stopped());
      device.Resume();
      ASSERT_TRUE(device.WaitIdle());
      got = device.Received();
    } else {
      ASSERT_TRUE(network.WaitEnded(1));
      got = network.Jobs().back();
    }
    const std::vector<std::string> printed = DecodeEscPos(got);
    EXPECT_LT(printed.size(), paper.size());
    for (const std::string& line : printed) EXPECT_EQ(line.find('<'), std::string::npos) << line;
  }
}

// The share of a job the library tells while it sends is what the printer
// has taken, never what the connection merely queued for it: a network
// printer seen printing 2,000 bytes a second that hangs part way through a
// long job (after 8,000 bytes, its buffer full) has taken at most those
// bytes and what its buffer holds (the system gives a connection up to
// twice the buffer asked for, at least 2,304 bytes), however long the close
// waits before it gives the job up and whatever the printer's pace would
// have printed meanwhile, though the job, some 40 KB, is queued on.
TEST(ZTPrintIF, TheShareToldIsWhatThePrinterTookNotWhatWasQueued) {
  constexpr std::size_t kHangAfter = 8000;
  constexpr int kBuffer = 1024;
  SlowNetworkPrinter printer(2000, kHangAfter, kBuffer);
  auto dir = devtest::FreshFolder("sharetold");
  PrinterLib p(dir, "[AnswersStatus]\nTCP=no\n[Ports]\nTCP=tcp:127.0.0.1:" + std::to_string(printer.Port()) + "\n");
  auto progress = p.lib.Get<int (*)(int32_t*, int32_t*)>("ZTPrinterProgress");
  ASSERT_TRUE(progress);
  ASSERT_NE(p.Open(Record("TCP")), 0);
  const int lines = 500;
  for (int line = 0; line < lines; ++line) p.Print(std::string(79, 'x'));
  const std::size_t bytes = 4 + std::size_t(lines) * 80;
  const std::size_t mostTaken = kHangAfter + 2 * std::max<std::size_t>(kBuffer, 2304);
  ASSERT_GT(bytes, 3 * mostTaken);
  std::atomic<bool> closed{false};
  int32_t mostTold = 0;
  std::thread watcher([&] {
    while (!closed) {
      int32_t taken = 0, total = 0;
      if (progress(&taken, &total) != 0) mostTold = std::max(mostTold, taken);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  EXPECT_EQ(p.Close(), 0) << "a printer that hung took the job";
  closed = true;
  watcher.join();
  ASSERT_TRUE(printer.HungAt().has_value());
  std::printf("told at most %d bytes taken, of %zu queued; the printer took at most %zu\n", mostTold, bytes, mostTaken);
  EXPECT_LE(static_cast<std::size_t>(mostTold), mostTaken) << "the share told ran past what the printer took";
}

// A printer that has taken the whole job and then stays silent is given up
// the time limit after it could have printed what its buffer holds at the
// speed it was seen printing: not before it has read the job, and within
// the time limit and its buffer's time at half its speed after that (the
// system gives a connection up to twice the buffer asked for, at least
// 2,304 bytes), well before the job could have printed at a pace assumed
// for any printer.
TEST(ZTPrintIF, APrinterSilentAfterTheWholeJobIsAskedOnceItsBufferCouldHavePrinted) {
  constexpr int kRate = 240, kBuffer = 1024;
  SlowNetworkPrinter printer(kRate, 0, kBuffer, false, 1);
  auto dir = devtest::FreshFolder("silentafter");
  PrinterLib p(dir, "[Ports]\nPRN=tcp:127.0.0.1:" + std::to_string(printer.Port()) + "\n");
  ASSERT_NE(p.Open(Record("PRN")), 0);
  PrintTwoCopies(p, 14);
  const int closed = p.Close();
  const auto end = std::chrono::steady_clock::now();
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(printer.WaitEnded(1));
  const auto readAll = printer.LastReadAt();
  EXPECT_GT(end, readAll) << "given up before the printer came to the job's end";
  EXPECT_LT(end - readAll, std::chrono::milliseconds(3000 + 2 * std::max(2 * kBuffer, 2304) * 1000 / (kRate / 2)));
}

// A device or serial port is written only when its name is a character
// device: what another account put at the name (a FIFO it reads, a file of
// its own, a link of its own to a line) is refused as a printer that is not
// ready, written nothing and never counted as printed. A pseudo-terminal
// is a character device, and a link root put in a folder of root's (as the
// names under /dev/serial/) is followed.
TEST(ZTPrintIF, ADeviceOrSerialPortWritesOnlyToACharacterDevice) {
  const std::string reason = TThrowAwayAccount::Unavailable();
  std::unique_ptr<TThrowAwayAccount> other;
  if (reason.empty()) other = std::make_unique<TThrowAwayAccount>("qdev");
  const bool hasOther = other && other->Made;
  for (const char* scheme : {"dev:", "serial:"}) {
    struct Case {
      const char* what;
      bool prints;
      bool needsOther;  // planted by another account
    } cases[] = {
        {"a pseudo-terminal", true, false},
        {"a link of root's in a folder of root's to a pseudo-terminal", geteuid() == 0, false},
        {"a FIFO another account reads", false, false},
        {"a file of another account", false, true},
        {"a link of another account to a pseudo-terminal", false, true},
        {"a folder", false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(scheme) + " " + c.what);
      if (c.needsOther && !hasOther) {
        std::printf("skipped \"%s\": %s\n", c.what, reason.empty() ? "no account could be made" : reason.c_str());
        continue;
      }
      auto dir = devtest::FreshFolder("charport");
      ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
      const fs::path port = dir / "usblp0";
      SerialLinePrinter line(100000, SerialLinePrinter::AnswersAll);
      if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
      int fifoReader = -1;
      const std::string what = c.what;
      const std::string kept = "another account's own file";
      if (what == "a pseudo-terminal") {
        // The port names the line itself.
      } else if (what.find("link") != std::string::npos) {
        fs::create_symlink(line.Path(), port);
        if (c.needsOther) {
          ASSERT_EQ(::lchown(port.c_str(), other->Uid, other->Gid), 0);
        }
      } else if (what.find("FIFO") != std::string::npos) {
        ASSERT_EQ(::mkfifo(port.c_str(), 0666), 0);
        fifoReader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifoReader, 0);
      } else if (what.find("file") != std::string::npos) {
        WriteFile(port, kept);
        ASSERT_EQ(::chmod(port.c_str(), 0666), 0);
        ASSERT_EQ(::chown(port.c_str(), other->Uid, other->Gid), 0);
      } else {
        fs::create_directory(port);
      }
      const std::string target = what == "a pseudo-terminal" ? line.Path() : port.string();
      PrinterLib p(dir, std::string("[Ports]\nUSB=") + scheme + target + "\n");
      const int opened = p.Open(Record("USB"));
      EXPECT_EQ(opened != 0, c.prints);
      if (opened != 0) {
        p.Print("receipt 498");
        p.Drawer(2, 100, 100);
        EXPECT_NE(p.Close(), 0);
      }
      const bool lineGotIt = line.Received().find("receipt 498") != std::string::npos;
      EXPECT_EQ(lineGotIt, c.prints);
      if (!c.prints) {
        EXPECT_EQ(line.Received(), "");
        EXPECT_EQ(line.Asked(), 0);
      }
      if (fifoReader >= 0) {
        char buffer[64];
        EXPECT_LE(::read(fifoReader, buffer, sizeof buffer), 0) << "the FIFO's reader got bytes";
        ::close(fifoReader);
      }
      if (what.find("file") != std::string::npos) {
        EXPECT_EQ(ReadFile(port), kept);
      }
    }
  }
}

// A file that opens but takes no bytes (a full disk) fails the job at its
// close, when the library writes it out.
TEST(ZTPrintIF, FileThatTakesNoBytesFailsAtClose) {
  auto dir = devtest::FreshFolder("full");
  PrinterLib p(dir, "[Ports]\nUSB=file:/dev/full\n");
  ASSERT_NE(p.Open(Record("USB")), 0);
  p.SampleJob();
  EXPECT_EQ(p.Close(), 0);
}

// An empty text belongs to the job and prints nothing.
TEST(ZTPrintIF, EmptyTextIsTaken) {
  auto dir = devtest::FreshFolder("empty");
  PrinterLib p(dir, "[Ports]\nUSB=file:../out.bin\n");
  EXPECT_EQ(p.Info("", 0), 0) << "outside a job";
  ASSERT_NE(p.Open(Record("USB")), 0);
  EXPECT_NE(p.Info("", 0), 0);
  EXPECT_NE(p.Info(nullptr, 0), 0);
  EXPECT_EQ(p.Info("x", -1), 0);
  p.LF();
  EXPECT_NE(p.Close(), 0);
  EXPECT_EQ(DecodeEscPos(ReadFile(dir / "out.bin")), std::vector<std::string>{"L|"});
}

TEST(ZTPrintIF, NetworkPrinterByHostName) {
  auto dir = devtest::FreshFolder("tcpname");
  StatusPrinterServer server({{StatusPrinterServer::Ready, StatusPrinterServer::Ready}});
  PrinterLib p(dir, "[Ports]\nTCP=tcp:localhost:" + std::to_string(server.Port()) +
                        "\nGONE=tcp:no-such-printer.invalid:9100\n");
  ASSERT_NE(p.Open(Record("TCP")), 0);
  p.Print("by name");
  EXPECT_NE(p.Close(), 0);
  const std::vector<std::string> jobs = server.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(DecodeEscPos(jobs[0]), std::vector<std::string>{"L|by name"});

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.Open(Record("GONE")), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

int UnusedLocalPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(ZTPrintIF, RefusedConnectionFailsAtOnce) {
  auto dir = devtest::FreshFolder("refused");
  PrinterLib p(dir, "[Ports]\nTCP=tcp:127.0.0.1:" + std::to_string(UnusedLocalPort()) + "\n");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.Open(Record("TCP")), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ZTPrintIF, PrinterThatAcceptsNothingFailsWithinTheTimeLimit) {
  SilentPrinterListener silent;
  auto dir = devtest::FreshFolder("silent");
  PrinterLib p(dir, "[Ports]\nTCP=tcp:127.0.0.1:" + std::to_string(silent.Port()) + "\n");
  auto start = std::chrono::steady_clock::now();
  int opened = p.Open(Record("TCP"));
  auto took = std::chrono::steady_clock::now() - start;
  if (opened) p.Close();
  EXPECT_EQ(opened, 0);
  EXPECT_LT(took, std::chrono::milliseconds(4000));
}

}  // namespace

// A port that takes a write only once the printer has room for it (a USB
// printer with a full buffer, here a pipe of 4 KB read 2 KB a second)
// shows nothing taken for longer than the time limit while it prints what
// it holds. Until the job's time is up it counts as taking bytes, and the
// job goes whole; without that time it is given up at its first pause; one
// that stops reading is given up once the job's time is up and the limit
// has passed after that.
TEST(DeviceSupport, APortThatTakesWritesOnlyAsItPrintsIsBusyUntilTheJobsTime) {
  using clock = std::chrono::steady_clock;
  constexpr int kStallMs = 400;
  struct Case {
    const char* name;
    int jobMs;      // the job's time from the start; 0: none
    bool reads;     // the reader keeps reading
    bool whole;     // the write goes whole
  } cases[] = {{"given the job's time", 8000, true, true},
               {"given no time", 0, true, false},
               {"stops reading", 1500, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_GT(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    std::atomic<bool> done{false};
    std::size_t read = 0;
    std::thread reader([&] {
      // Reads 2 KB a second, in one go each second: pauses of a second.
      char buf[2048];
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (!c.reads) continue;
        const ssize_t n = ::read(ends[0], buf, sizeof buf);
        if (n > 0) read += static_cast<std::size_t>(n);
      }
    });
    const std::string data(10 * 1024, 'x');
    const auto start = clock::now();
    const auto busyUntil = c.jobMs > 0 ? start + std::chrono::milliseconds(c.jobMs) : clock::time_point{};
    const bool whole = devsupport::WriteAll(ends[1], data, kStallMs, {}, busyUntil);
    const auto took = clock::now() - start;
    done = true;
    reader.join();
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(whole, c.whole);
    if (c.jobMs > 0 && !c.reads) {
      EXPECT_GE(took, std::chrono::milliseconds(c.jobMs + kStallMs - 50));
      EXPECT_LT(took, std::chrono::milliseconds(c.jobMs + kStallMs + 1500));
    }
    if (c.jobMs == 0) {
      EXPECT_LT(took, std::chrono::milliseconds(1000 + kStallMs + 1500)) << "given up at a pause";
    }
  }
}

// A printer device that is no serial line (a USB printer's device file)
// and whose poll says it hung up (unplugged, switched off) holds nothing
// that will go: the wait for it to pass on what it holds answers "not
// taken" at once, not after the time limit, while a device that takes
// every write (the null device) has passed it all on at once. The device
// that has hung up is the kernel's filesystem-in-userspace device opened
// with no filesystem behind it, whose poll answers with an error.
TEST(DeviceSupport, ADeviceThatIsNoLineAndHasHungUpHoldsNothing) {
  constexpr int kStallMs = 3000;
  const struct {
    const char* device;
    bool drained;
  } cases[] = {{"/dev/null", true}, {"/dev/fuse", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const int fd = ::open(c.device, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << c.device << " cannot be opened here";
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    ASSERT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_FALSE(::isatty(fd));
    const auto start = std::chrono::steady_clock::now();
    const bool drained = devsupport::WaitDrained(fd, kStallMs);
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(fd);
    EXPECT_EQ(drained, c.drained);
    EXPECT_LT(took, std::chrono::milliseconds(kStallMs - 1000)) << "waited for the time limit";
  }
}

namespace {

// Sets the loopback interface of this process's network up or down.
bool SetLoopback(bool Up) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq req{};
  std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
  bool done = ::ioctl(s, SIOCGIFFLAGS, &req) == 0;
  if (done) {
    req.ifr_flags = static_cast<short>(Up ? (req.ifr_flags | IFF_UP) : (req.ifr_flags & ~IFF_UP));
    done = ::ioctl(s, SIOCSIFFLAGS, &req) == 0;
  }
  ::close(s);
  return done;
}

// Waits, at most Limit, until Done holds.
bool WaitUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
  for (const auto until = std::chrono::steady_clock::now() + Limit; !Done();) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// What a child process that runs the case in a network of its own ends
// with.
enum ProbeCase { kPeerGone = 0, kNoNetworkOfItsOwn = 77, kNotFull = 2, kNeverBusy = 3, kStillBusy = 4 };

// A connection in a network of the child's own: the printer's end reads
// nothing, so that its window shuts and it answers the connection's probes
// (busy); then the link drops (the network's interface goes down) and the
// probes go unanswered.
int PeerGoneCase() {
  if (::unshare(CLONE_NEWNET) != 0 || !SetLoopback(true)) return kNoNetworkOfItsOwn;
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 2048;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) != 0)
    return kNoNetworkOfItsOwn;
  const int sender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  if (::connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return kNoNetworkOfItsOwn;
  const int printer = ::accept(listener, nullptr, nullptr);
  if (printer < 0) return kNoNetworkOfItsOwn;
  ::fcntl(sender, F_SETFL, ::fcntl(sender, F_GETFL) | O_NONBLOCK);
  // The job fills the printer's buffer and the sender's.
  const std::string chunk(4096, 'x');
  const bool full = WaitUntil(
      [&] {
        while (::send(sender, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
        return errno == EAGAIN && devsupport::Unsent(sender) > 0;
      },
      std::chrono::seconds(10));
  if (!full) return kNotFull;
  if (!WaitUntil([&] { return devsupport::PeerBusy(sender); }, std::chrono::seconds(10))) return kNeverBusy;
  // Busy for as long as it answers.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!devsupport::PeerBusy(sender)) return kNeverBusy;
  SetLoopback(false);
  // Probes come at doubling gaps from a fifth of a second: the second one
  // unanswered within a few seconds.
  return WaitUntil([&] { return !devsupport::PeerBusy(sender); }, std::chrono::seconds(10)) ? kPeerGone : kStillBusy;
}

}  // namespace

// A network printer whose window is shut counts as busy while it answers
// the connection's probes, and no longer once it stops answering them (a
// dropped link, a printer switched off mid-job): it is then given up as any
// printer that takes nothing more. Run in a child process with a network of
// its own, whose link the test drops.
TEST(DeviceSupport, ANetworkPrinterThatStopsAnsweringTheProbesIsNotBusy) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(PeerGoneCase());
  int status = 0;
  ASSERT_TRUE(WaitChildWithinLimit(child, &status)) << "the case did not end";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  switch (WEXITSTATUS(status)) {
    case kPeerGone: break;
    case kNoNetworkOfItsOwn: GTEST_SKIP() << "no network of its own for a process here";
    case kNotFull: FAIL() << "the printer's buffer never filled";
    case kNeverBusy: FAIL() << "a printer that answers the probes with its window shut was not busy";
    case kStillBusy: FAIL() << "a printer that answered no probe for 10 s was still busy";
    default: FAIL() << "the case ended with " << WEXITSTATUS(status);
  }
}
