#include "PrinterTarget.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

using devsupport::ParseInt;
using devsupport::Trim;
using devsupport::Upper;

PrinterTarget ParsePrinterTarget(const std::string& value, const std::string& folder) {
  PrinterTarget t;
  auto colon = value.find(':');
  if (colon == std::string::npos) return t;
  std::string scheme = Upper(Trim(value.substr(0, colon)));
  std::string rest = Trim(value.substr(colon + 1));
  if (rest.empty()) return t;
  if (scheme == "DEV") {
    t.kind = PrinterTarget::Device;
    t.path = devsupport::ResolvePath(folder, rest);
  } else if (scheme == "FILE") {
    t.kind = PrinterTarget::File;
    t.path = devsupport::ResolvePath(folder, rest);
  } else if (scheme == "TCP") {
    auto last = rest.rfind(':');
    long port = 9100;
    std::string host = rest;
    if (last != std::string::npos) {
      if (!ParseInt(rest.substr(last + 1), port) || port <= 0 || port > 65535) return t;
      host = rest.substr(0, last);
    }
    if (host.empty()) return t;
    t.kind = PrinterTarget::Tcp;
    t.path = host;
    t.port = static_cast<int>(port);
  } else if (scheme == "SERIAL") {
    auto last = rest.rfind(':');
    long baud = 9600;
    std::string device = rest;
    if (last != std::string::npos && ParseInt(rest.substr(last + 1), baud)) device = rest.substr(0, last);
    if (device.empty() || baud <= 0) return t;
    t.kind = PrinterTarget::Serial;
    t.path = devsupport::ResolvePath(folder, device);
    t.baud = baud;
  }
  return t;
}

// "LPT3" -> 3; 0 when the text is not the prefix followed by a number >= 1.
static long PortNumber(const std::string& upperText, const std::string& prefix) {
  if (upperText.size() <= prefix.size() || upperText.compare(0, prefix.size(), prefix) != 0) return 0;
  long n = 0;
  if (!ParseInt(upperText.substr(prefix.size()), n) || n < 1 || upperText[prefix.size()] == '+') return 0;
  return n;
}

// A printer answers status requests unless its key says no.
static bool AnswersStatus(const devsupport::IniText& ini, const std::string& key) {
  const std::string v = Upper(ini.Value("AnswersStatus", key));
  return v != "NO" && v != "0" && v != "OFF" && v != "FALSE";
}

// The target of a port text by the defaults, for a text without a key.
static PrinterTarget DefaultTarget(const std::string& upper) {
  PrinterTarget t;
  if (upper == "USB") {
    t.kind = PrinterTarget::Device;
    t.path = "/dev/usb/lp0";
  } else if (long lpt = PortNumber(upper, "LPT"); lpt > 0) {
    t.kind = PrinterTarget::Device;
    t.path = "/dev/lp" + std::to_string(lpt - 1);
  } else if (long com = PortNumber(upper, "COM"); com > 0) {
    t.kind = PrinterTarget::Serial;
    t.path = "/dev/ttyS" + std::to_string(com - 1);
    t.baud = 9600;
  }
  return t;
}

PrinterTarget ResolvePrinterTarget(const std::string& portText, const devsupport::IniText& ini,
                                   const std::string& folder) {
  std::string key = Trim(portText);
  if (key.empty()) return {};
  PrinterTarget t = ini.Has("Ports", key) ? ParsePrinterTarget(ini.Value("Ports", key), folder) : DefaultTarget(Upper(key));
  t.answersStatus = AnswersStatus(ini, key);
  return t;
}

// Resolves a printer's host name within the time limit: a name server that
// does not answer must not hang the program. A lookup still running when the
// time is up is left to finish on its own (its request is not freed).
static addrinfo* Resolve(const std::string& host, int port, std::chrono::steady_clock::time_point deadline) {
  auto* request = new gaicb{};
  auto* hints = new addrinfo{};
  auto* name = new std::string(host);
  auto* service = new std::string(std::to_string(port));
  hints->ai_family = AF_UNSPEC;
  hints->ai_socktype = SOCK_STREAM;
  request->ar_name = name->c_str();
  request->ar_service = service->c_str();
  request->ar_request = hints;
  gaicb* list[] = {request};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    delete request;
    delete hints;
    delete name;
    delete service;
    return nullptr;
  }
  while (gai_error(request) == EAI_INPROGRESS) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (gai_cancel(request) != EAI_CANCELED) return nullptr;  // still running: leave it
      break;
    }
    timespec wait{static_cast<time_t>(left.count() / 1000), static_cast<long>(left.count() % 1000) * 1000000L};
    gai_suspend(list, 1, &wait);
  }
  addrinfo* result = gai_error(request) == 0 ? request->ar_result : nullptr;
  delete request;
  delete hints;
  delete name;
  delete service;
  return result;
}

static int ConnectTcp(const std::string& host, int port, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo* list = Resolve(host, port, deadline);
  if (list == nullptr) return -1;
  int result = -1;
  for (addrinfo* a = list; a != nullptr && result < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      int err = ETIMEDOUT;
      if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1) {
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
      rc = err == 0 ? 0 : -1;
    }
    if (rc == 0) {
      result = fd;
    } else {
      ::close(fd);
    }
  }
  freeaddrinfo(list);
  return result;
}

// A print file holds the receipts (the shop's sales, its members' cards
// and balances): it is the account's alone, made 0600 and narrowed to that
// when an earlier one was left wider. It is never written through a link
// put at its name, and a FIFO there neither holds the job nor takes it:
// only a regular file, or a character device standing for one (/dev/null),
// is written.
static int OpenPrintFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    err = ENXIO;
  } else if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && ::fchmod(fd, 0600) != 0) {
    err = errno;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int OpenPrinterTarget(const PrinterTarget& target, int timeoutMs) {
  switch (target.kind) {
    case PrinterTarget::Device: {
      // A bidirectional device answers status requests; one that only takes
      // bytes opens for writing alone.
      // Only a character device is written (see OpenCharDevice).
      int fd = devsupport::OpenCharDevice(target.path, O_RDWR);
      return fd >= 0 || errno == ENODEV ? fd : devsupport::OpenCharDevice(target.path, O_WRONLY);
    }
    case PrinterTarget::File:
      return OpenPrintFile(target.path);
    case PrinterTarget::Serial:
      return devsupport::OpenSerial(target.path, target.baud, true);
    case PrinterTarget::Tcp:
      return ConnectTcp(target.path, target.port, timeoutMs);
    case PrinterTarget::None:
      break;
  }
  return -1;
}

bool PrinterTargetAnswers(const PrinterTarget& target, int fd) {
  if (fd < 0 || !target.answersStatus) return false;
  switch (target.kind) {
    case PrinterTarget::Tcp:
    case PrinterTarget::Serial: return true;
    case PrinterTarget::Device: {
      // A file standing in for the device keeps bytes only.
      struct stat st {};
      return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    }
    default: return false;
  }
}

PrinterStatus AskPrinterStatus(int fd, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  // Bytes left from before would be taken for answers.
  char stale[64];
  while (::read(fd, stale, sizeof stale) > 0) {
  }
  // DLE EOT 1: printer status; 2: why it is offline; 4: the paper sensor.
  const std::string request = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x04};
  if (!devsupport::WriteAll(fd, request, std::max(1, timeoutMs))) return PrinterStatus::NoAnswer;
  unsigned char answers[3];
  std::size_t got = 0;
  while (got < 3) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t n = ::read(fd, answers + got, 3 - got);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the other side is gone or has nothing to say
    got += static_cast<std::size_t>(n);
  }
  if (got < 3) return PrinterStatus::NoAnswer;
  // Every status byte has bit 1 and bit 4 set, bit 0 and bit 7 clear.
  for (unsigned char b : answers)
    if ((b & 0x93) != 0x12) return PrinterStatus::NoAnswer;
  const unsigned char printer = answers[0], cause = answers[1], paper = answers[2];
  if ((cause & 0x04) != 0) return PrinterStatus::CoverOpen;
  if ((cause & 0x20) != 0 || (paper & 0x60) != 0) return PrinterStatus::PaperEnd;
  if ((printer & 0x08) != 0) return PrinterStatus::Offline;
  return PrinterStatus::Ready;
}
