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

// The pace a printer is taken to print at, in bytes a second, until it has
// been seen printing: the slowest receipt printer served. A printer whose
// port takes a job whole into buffers (the kernel's on both sides of a
// connection, a pseudo-terminal's) shows nothing of its pace, and may need
// that long to print what they hold before it answers.
constexpr long kAssumedBytesPerSecond = 50;

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;

struct Job {
  int fd = -1;
  bool answers = false;  // the printer answered ready at open
  bool line = false;     // a serial line, which carries bytes at its speed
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
  const devsupport::PortPace* pace = nullptr;  // what the port shows of the printer's pace
  // The most told so far: what was taken stays taken, while the port's
  // queue is counted a moment before the bytes just written are.
  std::size_t told = 0;
};
std::mutex gSendingLock;
Sending gSending;
bool gSendingNow = false;

// How far the printer has come with the job: on a serial line what the
// line has sent (what was handed to it less its queue), no more than it
// can have carried since the job started; on any other port what the
// printer's pace tells has come out on paper, its buffer's share not yet.
std::size_t TakenBytes(const Sending& s) {
  if (s.fd < 0) return s.total;
  if (s.lineRate <= 0) return s.pace ? s.pace->Printed(std::chrono::steady_clock::now()) : 0;
  const std::size_t held = std::min(s.written, devsupport::Unsent(s.fd));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.started).count();
  return std::min<std::size_t>(s.written - held, static_cast<std::size_t>(ms * s.lineRate / 1000));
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
// it all. Every port gives the printer the time it needs to take the job,
// for as long as it keeps taking bytes, whatever its speed: a network
// printer acknowledges them as they go into its buffer, a serial line sends
// its queue, a device takes the next write; one that takes nothing more for
// the time limit has not the job. A printer whose buffer is full shows
// nothing taken for seconds at a time while it prints what it holds (a
// network printer shuts its window and answers the connection's probes, a
// device does not take the next write): it is busy, not gone, for as long
// as its buffer needs at the slowest speed it was seen printing. Bytes
// taken are not yet printed, and the printer may have hung up meanwhile: a
// printer that answered the status at open has the job only when it
// answers ready again once it has taken it, within the time limit (the
// requests print nothing). The answer comes behind the job: on a serial
// line the time limit starts once the job has had its time on the line; on
// any other port once the printer could have printed what its buffer holds
// at the slowest speed it was seen printing. A job given up is dropped at
// once: what the port still holds never reaches the printer, so that it
// prints no more than a part cut short, never the pulse and the cut at its
// end.
bool FinishJob() {
  bool sent = true;
  if (gJob.fd >= 0) {
    const auto started = std::chrono::steady_clock::now();
    devsupport::PortPace pace(kAssumedBytesPerSecond, started);
    {
      std::lock_guard<std::mutex> hold(gSendingLock);
      gSending = Sending{gJob.fd, gJob.bytes.size(), 0,
                         gJob.line ? devsupport::LineBytesPerSecond(gJob.fd) : 0, started, &pace};
      gSendingNow = true;
    }
    sent = devsupport::WriteAll(
               gJob.fd, gJob.bytes, kTimeoutMs,
               [](std::size_t written) {
                 std::lock_guard<std::mutex> hold(gSendingLock);
                 gSending.written = written;
               },
               {}, &pace) &&
           devsupport::WaitDrained(gJob.fd, kTimeoutMs, {}, &pace);
    if (sent && gJob.answers) {
      long long leftMs = 0;
      {
        std::lock_guard<std::mutex> hold(gSendingLock);
        leftMs = gSending.lineRate > 0 ? LineTimeLeftMs(gSending)
                                       : pace.TimeAtSlowest(std::min(pace.Buffer(), gJob.bytes.size())).count();
      }
      sent = AskPrinterStatus(gJob.fd, static_cast<int>(std::min<long long>(leftMs, INT_MAX - kTimeoutMs)) +
                                           kTimeoutMs) == PrinterStatus::Ready;
    }
    {
      std::lock_guard<std::mutex> hold(gSendingLock);
      gSending = Sending{};
      gSendingNow = false;
    }
    if (!sent) {
      devsupport::CloseDiscarding(gJob.fd);
    } else if (::close(gJob.fd) != 0) {
      sent = false;
    }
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
  gJob.line = target.kind == PrinterTarget::Serial;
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
