#include "CardReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cctype>
#include <map>
#include <mutex>
#include <sstream>

#include "../support/DeviceSupport.h"

namespace cardreader {

namespace {

// How long a read waits for a desk reader to send the card's line.
constexpr int kReadWaitMs = 1000;

struct Session {
  std::string cardFile;  // empty for a serial device
  int fd = -1;
  bool requested = false;
  uint32_t requestedSerial = 0;
};

std::mutex gLock;
std::map<int32_t, Session> gSessions;
int32_t gNextHandle = 1;

bool ReadCardFile(const std::string& path, uint32_t& serial) {
  std::string text;
  return devsupport::ReadPlainFile(path, text) && ParseSerial(text, serial);
}

enum class LineRead { Card, NoCard, ReaderGone };

// Discards what the line held before the read starts: true when that ended
// inside a line, whose tail, still to come, is no line of this read. The
// line is drained by reading, never flushed: a flush would also drop what
// arrived after the last read (a card swiped as the read starts, or the
// tail of the waiting line that the flag above counts on seeing).
bool DiscardWaiting(int fd) {
  bool insideLine = false;
  char buf[128];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) insideLine = buf[n - 1] != '\r' && buf[n - 1] != '\n';
  return insideLine;
}

// Takes the first whole line the reader sends after the read starts that
// is a serial, waiting for it at most the read's time limit. A line counts
// when it began after the read started and its line end has come, however
// many reads its bytes take; of several, the first. What the line held when
// the read started is dropped, and so is the rest of a line it held part
// of. A line that hangs up (the reader unplugged) ends the read as the
// reader's fault.
LineRead ReadSerialLine(int fd, uint32_t& serial) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
  bool tailToDrop = DiscardWaiting(fd);
  std::string pending;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return LineRead::NoCard;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return LineRead::ReaderGone;
    if (r == 0) return LineRead::NoCard;
    char buf[128];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0 || (p.revents & (POLLHUP | POLLERR)) != 0) return LineRead::ReaderGone;
    pending.append(buf, static_cast<size_t>(n));
    size_t eol;
    while ((eol = pending.find_first_of("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      uint32_t value = 0;
      if (tailToDrop) {
        tailToDrop = false;
      } else if (ParseSerial(line, value)) {
        serial = value;
        return LineRead::Card;
      }
    }
  }
}

}  // namespace

bool ParseSerial(const std::string& text, uint32_t& serial) {
  std::string s = devsupport::Trim(text);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  serial = v;
  return true;
}

int32_t Open(const std::string& libraryFolder, int32_t port, int32_t baud) {
  auto ini = devsupport::IniText::Load(libraryFolder + "CardReader.ini");
  std::string section = "Port" + std::to_string(port);
  Session s;
  std::string cardFile = ini.Value(section, "CardFile");
  std::string device = ini.Value(section, "Device");
  if (!cardFile.empty()) {
    s.cardFile = devsupport::ResolvePath(libraryFolder, cardFile);
  } else if (!device.empty()) {
    long configured = 0;
    long rate = devsupport::ParseInt(ini.Value(section, "Baud"), configured) && configured > 0 ? configured
                : baud > 0                                                                  ? baud
                                                                                            : 9600;
    s.fd = devsupport::OpenSerial(devsupport::ResolvePath(libraryFolder, device), rate, true);
    if (s.fd < 0) return -1;
  } else {
    return -1;
  }
  std::lock_guard<std::mutex> hold(gLock);
  int32_t handle = gNextHandle++;
  gSessions.emplace(handle, std::move(s));
  return handle;
}

int32_t Read(int32_t handle, uint32_t& serial) {
  std::lock_guard<std::mutex> hold(gLock);
  auto it = gSessions.find(handle);
  if (it == gSessions.end()) return -1;
  const Session& s = it->second;
  if (s.fd < 0) return ReadCardFile(s.cardFile, serial) ? 0 : 1;
  switch (ReadSerialLine(s.fd, serial)) {
    case LineRead::Card: return 0;
    case LineRead::NoCard: return 1;
    case LineRead::ReaderGone: break;
  }
  return -1;
}

int32_t Request(int32_t handle, uint16_t& cardType) {
  uint32_t serial = 0;
  int32_t rc = Read(handle, serial);
  if (rc != 0) return rc;
  std::lock_guard<std::mutex> hold(gLock);
  auto it = gSessions.find(handle);
  if (it == gSessions.end()) return -1;
  it->second.requested = true;
  it->second.requestedSerial = serial;
  cardType = 0x0004;  // a one-kilobyte contactless card
  return 0;
}

int32_t TakeRequested(int32_t handle, uint32_t& serial) {
  std::lock_guard<std::mutex> hold(gLock);
  auto it = gSessions.find(handle);
  if (it == gSessions.end()) return -1;
  if (!it->second.requested) return 1;
  it->second.requested = false;
  serial = it->second.requestedSerial;
  return 0;
}

int32_t Beep(int32_t handle) {
  // The readers served here have no buzzer the library can reach.
  std::lock_guard<std::mutex> hold(gLock);
  return gSessions.count(handle) ? 0 : -1;
}

int32_t Status(int32_t handle, uint8_t* buffer, size_t size) {
  std::lock_guard<std::mutex> hold(gLock);
  if (buffer == nullptr || !gSessions.count(handle)) return -1;
  static const char kText[] = "READY";
  for (size_t i = 0; i < size; ++i) buffer[i] = i < sizeof kText - 1 ? static_cast<uint8_t>(kText[i]) : 0;
  return 0;
}

int32_t Close(int32_t handle) {
  std::lock_guard<std::mutex> hold(gLock);
  auto it = gSessions.find(handle);
  if (it == gSessions.end()) return -1;
  if (it->second.fd >= 0) ::close(it->second.fd);
  gSessions.erase(it);
  return 0;
}

}  // namespace cardreader
