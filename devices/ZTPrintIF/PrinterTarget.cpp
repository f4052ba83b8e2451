#include "PrinterTarget.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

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

PrinterTarget ResolvePrinterTarget(const std::string& portText, const devsupport::IniText& ini,
                                   const std::string& folder) {
  std::string key = Trim(portText);
  if (key.empty()) return {};
  if (ini.Has("Ports", key)) return ParsePrinterTarget(ini.Value("Ports", key), folder);
  std::string upper = Upper(key);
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

int OpenPrinterTarget(const PrinterTarget& target, int timeoutMs) {
  switch (target.kind) {
    case PrinterTarget::Device:
      return ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    case PrinterTarget::File:
      return ::open(target.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    case PrinterTarget::Serial:
      return devsupport::OpenSerial(target.path, target.baud, false);
    case PrinterTarget::Tcp:
      return ConnectTcp(target.path, target.port, timeoutMs);
    case PrinterTarget::None:
      break;
  }
  return -1;
}
