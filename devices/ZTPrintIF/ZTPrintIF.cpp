// The receipt-printer library: turns the calls of one job into ESC/POS
// commands, keeps them until the job closes and then sends them to the port
// that the open record names (see PrinterTarget.h for the ini beside the
// library that maps port texts to devices, network printers and files).
#include "ZTPrintIF.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "PrinterTarget.h"

#define ZT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// How long a printer may take to accept the connection, to answer its
// status and to take the job.
constexpr int kTimeoutMs = 3000;

// The pace of the slowest receipt printer (a 58 mm printer at about 40 mm
// a second), in bytes a second: a network printer whose buffer is full may
// take that long to print what it holds before it takes more or answers,
// and the kernel's buffers on both sides may hold the whole job meanwhile.
constexpr long kSlowestPrinterBytesPerSecond = 400;

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;

struct Job {
  int fd = -1;
  bool answers = false;  // the printer answered ready at open
  std::string bytes;
};

std::mutex gLock;
Job gJob;

// Whether a printer that answers status requests is ready: false when it
// reports it cannot print (offline, out of paper, cover open) or gives no
// answer before the deadline, as a printer that has hung or reads nothing
// would take the job into the connection's buffer and print nothing.
bool PrinterReady(int fd, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return AskPrinterStatus(fd, static_cast<int>(std::max<long long>(0, left.count()))) == PrinterStatus::Ready;
}

// The job being sent, as ZTPrinterProgress tells it to another thread
// while ZTClosePrinter sends it: its own lock, as the sending holds gLock.
struct Sending {
  int fd = -1;
  std::size_t total = 0;    // the job's bytes
  std::size_t written = 0;  // handed to the port so far
  long lineRate = 0;        // bytes a second of a serial line, else 0
  std::chrono::steady_clock::time_point started;
  // The most told so far: what was taken stays taken, while the port's
  // queue is counted a moment before the bytes just written are.
  std::size_t told = 0;
};
std::mutex gSendingLock;
Sending gSending;
bool gSendingNow = false;

// What the printer has taken of the job: what was handed to the port less
// what the port still holds, and on a line no more than the line can have
// carried since the job started (the queue of a pseudo-terminal cannot be
// seen).
std::size_t TakenBytes(const Sending& s) {
  if (s.fd < 0) return s.total;
  const std::size_t held = std::min(s.written, devsupport::Unsent(s.fd));
  std::size_t taken = s.written - held;
  if (s.lineRate > 0) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.started).count();
    taken = std::min<std::size_t>(taken, static_cast<std::size_t>(ms * s.lineRate / 1000));
  }
  return taken;
}

// The time the line still needs to carry the job, going by its speed
// (0 for a port that is no line).
int LineTimeLeftMs(const Sending& s) {
  if (s.lineRate <= 0) return 0;
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.started).count();
  return static_cast<int>(std::max<long long>(0, devsupport::LineTimeMs(s.fd, s.total) - spent));
}

// Sends the job and closes the port; false when the printer did not take
// it all. Every port is given the time the printer needs to take the job,
// for as long as it keeps taking bytes: a network printer acknowledges them
// as they go into its buffer, a serial line sends its queue, a device takes
// the next write; one that takes nothing more for the time limit has not
// the job. A network printer with a full buffer shows nothing taken for
// seconds at a time while it prints what it holds; one that shuts its
// window and answers the connection's probes is busy, not gone, for as
// long as the job could take at the slowest printer's pace. Bytes taken are
// not yet printed, and the printer may have hung up meanwhile: a printer
// that answered the status at open has the job only when it answers ready
// again once it has taken it, within the time limit (the requests print
// nothing). The answer comes behind the job: on a serial line, which
// carries it at its speed, the time limit starts once the job has had its
// time on the line; on any other port, where the buffers between may hold
// all of it, once it could have printed at the slowest printer's pace.
bool FinishJob() {
  bool sent = true;
  if (gJob.fd >= 0) {
    const auto started = std::chrono::steady_clock::now();
    const auto busyUntil = started + std::chrono::milliseconds(static_cast<long long>(gJob.bytes.size()) * 1000 /
                                                               kSlowestPrinterBytesPerSecond);
    {
      std::lock_guard<std::mutex> hold(gSendingLock);
      gSending = Sending{gJob.fd, gJob.bytes.size(), 0, devsupport::LineBytesPerSecond(gJob.fd), started};
      gSendingNow = true;
    }
    sent = devsupport::WriteAll(
               gJob.fd, gJob.bytes, kTimeoutMs,
               [](std::size_t written) {
                 std::lock_guard<std::mutex> hold(gSendingLock);
                 gSending.written = written;
               },
               busyUntil) &&
           devsupport::WaitDrained(gJob.fd, kTimeoutMs, busyUntil);
    if (sent && gJob.answers) {
      long long leftMs = 0;
      {
        std::lock_guard<std::mutex> hold(gSendingLock);
        leftMs = gSending.lineRate > 0 ? LineTimeLeftMs(gSending)
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             busyUntil - std::chrono::steady_clock::now())
                                             .count();
      }
      sent = AskPrinterStatus(gJob.fd, static_cast<int>(std::max(0LL, leftMs)) + kTimeoutMs) == PrinterStatus::Ready;
    }
    {
      std::lock_guard<std::mutex> hold(gSendingLock);
      gSending = Sending{};
      gSendingNow = false;
    }
    if (::close(gJob.fd) != 0) sent = false;
  }
  gJob = Job{};
  return sent;
}

int Append(std::initializer_list<char> bytes) {
  std::lock_guard<std::mutex> hold(gLock);
  if (gJob.fd < 0) return 0;
  gJob.bytes.append(bytes.begin(), bytes.end());
  return 1;
}

char Clamp(int v, int lo, int hi) { return static_cast<char>(std::clamp(v, lo, hi)); }

}  // namespace

ZT_EXPORT int ZTOpenPrinter(ZTOpenRecord rec) {
  // The text fills at most the 18 bytes; a full record has no terminator.
  std::string portText(rec.PortText, strnlen(rec.PortText, ZT_PORT_TEXT_SIZE));
  std::string folder = devsupport::FolderOfAddress(reinterpret_cast<const void*>(&ZTOpenPrinter));
  auto ini = devsupport::IniText::Load(folder + "ZTPrintIF.ini");
  PrinterTarget target = ResolvePrinterTarget(portText, ini, folder);

  std::lock_guard<std::mutex> hold(gLock);
  FinishJob();  // a job left open is sent before the next one starts
  // Connecting and the status answer share one time limit.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  int fd = OpenPrinterTarget(target, kTimeoutMs);
  if (fd < 0) return 0;
  // A printer whose settings say it does not answer, or on a port that
  // cannot bring an answer back, takes the job without being asked.
  const bool answers = PrinterTargetAnswers(target, fd);
  if (answers && !PrinterReady(fd, deadline)) {
    ::close(fd);
    return 0;
  }
  gJob.fd = fd;
  gJob.answers = answers;
  gJob.bytes = {ESC, '@', FS, '&'};  // initialise, Chinese character mode
  return 1;
}

// An empty text prints nothing and succeeds: the slips print their optional
// texts (a customer field left empty) without asking whether they are set.
ZT_EXPORT int ZTPrinterInfo(const char* text, int len) {
  if (len < 0 || (text == nullptr && len > 0)) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  if (gJob.fd < 0) return 0;
  if (len > 0) gJob.bytes.append(text, static_cast<size_t>(len));
  return 1;
}

ZT_EXPORT int ZTPrinterLF(void) { return Append({'\n'}); }

ZT_EXPORT int ZTPrinterNLine(int n) {
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  if (gJob.fd < 0) return 0;
  while (n > 0) {
    int step = std::min(n, 255);
    gJob.bytes.append({ESC, 'd', static_cast<char>(step)});
    n -= step;
  }
  return 1;
}

// Mode 0 prints the lines that follow flush left; 1 and 2 (the titles and
// the footer of the slips) centre them.
ZT_EXPORT int ZTPrinterAlign(int mode) { return Append({ESC, 'a', static_cast<char>(mode == 0 ? 0 : 1)}); }

ZT_EXPORT int ZTPrinterFontSize(int width, int height) {
  int w = std::clamp(width, 0, 7), h = std::clamp(height, 0, 7);
  // GS ! scales the single-byte characters, FS ! the Chinese ones.
  char chinese = static_cast<char>((w > 0 ? 0x04 : 0) | (h > 0 ? 0x08 : 0));
  return Append({GS, '!', static_cast<char>((w << 4) | h), FS, '!', chinese});
}

ZT_EXPORT int ZTPrinterCutPaper(int mode) { return Append({GS, 'V', static_cast<char>(mode == 0 ? 0 : 1)}); }

ZT_EXPORT int ZTPrinterCtrMoneyBox(int pin, int onMs, int offMs) {
  // ESC p counts in units of 2 ms; pin 2 is connector 0, pin 5 connector 1.
  return Append({ESC, 'p', static_cast<char>(pin == 5 ? 1 : 0), Clamp(onMs / 2, 0, 255), Clamp(offMs / 2, 0, 255)});
}

ZT_EXPORT int ZTPrinterProgress(int32_t* taken, int32_t* total) {
  std::lock_guard<std::mutex> hold(gSendingLock);
  if (!gSendingNow) return 0;
  const std::size_t limit = INT32_MAX;
  gSending.told = std::max(gSending.told, std::min(TakenBytes(gSending), gSending.total));
  if (taken) *taken = static_cast<int32_t>(std::min(gSending.told, limit));
  if (total) *total = static_cast<int32_t>(std::min(gSending.total, limit));
  return 1;
}

ZT_EXPORT int ZTClosePrinter(void) {
  std::lock_guard<std::mutex> hold(gLock);
  if (gJob.fd < 0) return 0;
  return FinishJob() ? 1 : 0;
}
