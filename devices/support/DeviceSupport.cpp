#include "DeviceSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace devsupport {

std::string FolderOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "./";
  std::string path = info.dli_fname;
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::string ResolvePath(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return folder + path;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool ParseInt(const std::string& s, long& value) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
    if (v > 1000000000L) return false;
  }
  value = s[0] == '-' ? -v : v;
  return true;
}

bool ReadPlainFile(const std::string& fileName, std::string& bytes) {
  bytes.clear();
  int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  const bool refused = (fd < 0 && errno == ELOOP) || (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)));
  if (refused) {
    std::fprintf(stderr, "文件“%s”不是普通文件（它可能是链接、管道或设备），没有打开。\n", fileName.c_str());
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buffer[65536];
  bool ok = true;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

IniText IniText::Load(const std::string& fileName) {
  std::string text;
  if (!ReadPlainFile(fileName, text)) return {};
  return Parse(text);
}

IniText IniText::Parse(const std::string& text) {
  IniText ini;
  std::string section;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      section = Upper(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Upper(Trim(line.substr(0, eq)));
    // The first value of a repeated key wins, as INI readers usually do.
    ini.values_.emplace(section + "\n" + key, Trim(line.substr(eq + 1)));
  }
  return ini;
}

std::string IniText::Value(const std::string& section, const std::string& key) const {
  auto it = values_.find(Upper(section) + "\n" + Upper(key));
  return it == values_.end() ? std::string() : it->second;
}

bool IniText::Has(const std::string& section, const std::string& key) const {
  return values_.count(Upper(section) + "\n" + Upper(key)) != 0;
}

static speed_t BaudConstant(long baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

// Whether the link at `path` is one only root could have put there: the
// link is root's, in a folder of root's that no other account may write.
static bool LinkOfRoot(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat link {}, dir {};
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid == 0 &&
         ::stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) && dir.st_uid == 0 && (dir.st_mode & 022) == 0;
}

int OpenCharDevice(const std::string& path, int accessMode) {
  const int flags = accessMode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP && LinkOfRoot(path)) fd = ::open(path.c_str(), flags);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  return fd;
}

static long BaudOf(speed_t speed) {
  switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
  }
}

long LineBytesPerSecond(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return 0;
  return BaudOf(cfgetospeed(&tio)) / 10;
}

int LineTimeMs(int fd, std::size_t bytes) {
  const long rate = LineBytesPerSecond(fd);
  if (rate <= 0) return 0;
  const long long ms = (static_cast<long long>(bytes) * 1000 + rate - 1) / rate;
  return static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}

// Whether the port keeps a queue of its own that the kernel can count: a
// socket (its bytes not yet acknowledged) or a terminal (its output queue).
static bool HasQueue(int fd) {
  struct stat st {};
  return (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) || ::isatty(fd);
}

std::size_t Unsent(int fd) {
  // On a socket the terminal's request counts the bytes its peer has not
  // acknowledged, sent or not.
  int queued = 0;
  if (!HasQueue(fd) || ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return 0;
  return static_cast<std::size_t>(queued);
}

namespace {

// Whether the port takes a write now.
bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

// Follows how much a port has taken: progress is any byte written or
// passed on, and a network peer that is busy (PeerBusy) or a device that
// has not yet taken the last write, for as long as the printer may need to
// print what its buffer holds (see WaitDrained); Stalled once there was
// none for the limit.
class Progress {
 public:
  Progress(int fd, int stallMs, std::chrono::steady_clock::time_point busyUntil, PortPace* pace)
      : fd_(fd), limit_(std::chrono::milliseconds(std::max(0, stallMs))), busyUntil_(busyUntil), pace_(pace),
        queued_(Unsent(fd)), last_(std::chrono::steady_clock::now()), moved_(last_) {}
  void Wrote(std::size_t written) {
    if (pace_) pace_->Wrote(written);
    queued_ = Unsent(fd_);
    last_ = moved_ = std::chrono::steady_clock::now();
    if (pace_) pace_->Saw(written - std::min(written, queued_), false, last_);
  }
  // Looks at the port's queue: bytes passed on since count as progress;
  // so does, for a while, a port held by a printer that prints what it
  // holds: a network peer that is busy, or a device that has not yet taken
  // the last write (a USB printer with a full buffer).
  void Look() {
    const std::size_t now = Unsent(fd_);
    const auto at = std::chrono::steady_clock::now();
    const bool full = now > 0 ? PeerBusy(fd_) : !HasQueue(fd_) && !Writable(fd_);
    if (now < queued_) last_ = moved_ = at;
    if (pace_) pace_->Saw(pace_->Written() - std::min(pace_->Written(), now), full, at);
    // A full port counts as progressing up to the end of its busy time, so
    // that the limit runs from there and not from the last look before it
    // (up to a step earlier).
    if (full && at < BusyUntil()) last_ = BusyUntil();
    queued_ = now;
  }
  std::size_t Queued() const { return queued_; }
  bool Stalled() const { return std::chrono::steady_clock::now() - last_ >= limit_; }
  // How long to wait before looking again: what is left of the limit, at
  // most a short step.
  int StepMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_ + limit_ -
                                                                            std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 1, 50));
  }

 private:
  // A full port counts as busy printing until then.
  std::chrono::steady_clock::time_point BusyUntil() const {
    return pace_ ? moved_ + pace_->TimeAtSlowest(pace_->Buffer()) : busyUntil_;
  }

  int fd_;
  std::chrono::milliseconds limit_;
  std::chrono::steady_clock::time_point busyUntil_;
  PortPace* pace_;
  std::size_t queued_;
  std::chrono::steady_clock::time_point last_;   // the last progress
  std::chrono::steady_clock::time_point moved_;  // the last byte written or passed on
};

// A socket whose connection failed (reset, refused) holds nothing more
// that will go.
bool SocketFailed(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0;
}

}  // namespace

bool PeerBusy(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
  // A kernel too old to tell the peer's window tells nothing of it.
  if (len < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) return false;
  // Probes the peer has not answered: one may be on its way; more are a
  // peer gone from the network.
  constexpr unsigned kEstablished = 1;
  return info.tcpi_state == kEstablished && info.tcpi_snd_wnd == 0 && info.tcpi_probes < 2;
}

bool WaitDrained(int fd, int stallMs, std::chrono::steady_clock::time_point busyUntil, PortPace* pace) {
  if (!HasQueue(fd)) {
    // A device takes more once it has passed on what it was given (a
    // printer device whose last write completed); a file has taken it all.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISCHR(st.st_mode)) return true;
    Progress progress(fd, stallMs, busyUntil, pace);
    for (;;) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, progress.StepMs());
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return false;
      // A device gone (unplugged, its line hung up) holds nothing that will go.
      if (r == 1) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
      progress.Look();
      if (progress.Stalled()) return false;
    }
  }
  Progress progress(fd, stallMs, busyUntil, pace);
  for (;;) {
    if (SocketFailed(fd)) return false;
    progress.Look();
    if (progress.Queued() == 0) return true;
    if (progress.Stalled()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(progress.StepMs()));
  }
}

int OpenSerial(const std::string& device, long baud, bool forReading) {
  int fd = OpenCharDevice(device, forReading ? O_RDWR : O_WRONLY);
  if (fd < 0) return -1;
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB);
    cfsetispeed(&tio, BaudConstant(baud));
    cfsetospeed(&tio, BaudConstant(baud));
    tcsetattr(fd, TCSANOW, &tio);
  }
  // A character device that is not a terminal is used as it is.
  return fd;
}

bool WriteAll(int fd, const std::string& data, int stallMs, const std::function<void(std::size_t)>& written,
              std::chrono::steady_clock::time_point busyUntil, PortPace* pace) {
  size_t done = 0;
  Progress progress(fd, stallMs, busyUntil, pace);
  while (done < data.size()) {
    // send() keeps a printer that hangs up from raising SIGPIPE in the
    // program; anything that is not a socket takes the plain write().
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      progress.Wrote(done);
      if (written) written(done);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The port is full: it is waited for while it passes on what it holds.
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, progress.StepMs());
      if (r < 0 && errno != EINTR) return false;
      if (r == 0) {
        progress.Look();
        if (progress.Stalled()) return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

PortPace::PortPace(long assumedBytesPerSecond, Clock::time_point started)
    : assumed_(std::max(1L, assumedBytesPerSecond)), started_(started), takenAt_(started) {}

void PortPace::Wrote(std::size_t bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  written_ = bytes;
}

std::size_t PortPace::Written() const {
  std::lock_guard<std::mutex> hold(lock_);
  return written_;
}

void PortPace::Saw(std::size_t taken, bool full, Clock::time_point at) {
  std::lock_guard<std::mutex> hold(lock_);
  if (taken > taken_) {
    taken_ = taken;
    takenAt_ = at;
  }
  if (!full) return;
  if (!full_) {
    full_ = true;
    buffer_ = fullTaken_ = taken_;
    fullAt_ = at;
    return;
  }
  // The speed from one full moment to the next, over a span long enough
  // to be measured.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - fullAt_).count();
  if (taken_ == fullTaken_ || ms < 200) return;
  latest_ = std::max(1L, static_cast<long>(static_cast<long long>(taken_ - fullTaken_) * 1000 / ms));
  slowest_ = slowest_ == 0 ? latest_ : std::min(slowest_, latest_);
  fullTaken_ = taken_;
  fullAt_ = at;
}

std::size_t PortPace::Taken() const {
  std::lock_guard<std::mutex> hold(lock_);
  return taken_;
}

PortPace::Clock::time_point PortPace::TakenLast() const {
  std::lock_guard<std::mutex> hold(lock_);
  return takenAt_;
}

std::size_t PortPace::Buffer() const {
  std::lock_guard<std::mutex> hold(lock_);
  return full_ ? buffer_ : taken_;
}

long PortPace::SlowestBytesPerSecond() const {
  std::lock_guard<std::mutex> hold(lock_);
  return slowest_ > 0 ? slowest_ : assumed_;
}

std::chrono::milliseconds PortPace::TimeAtSlowest(std::size_t bytes) const {
  const long rate = SlowestBytesPerSecond();
  return std::chrono::milliseconds((static_cast<long long>(bytes) * 1000 + rate - 1) / rate);
}

std::size_t PortPace::Printed(Clock::time_point at) const {
  std::lock_guard<std::mutex> hold(lock_);
  long long printed = 0;
  if (full_) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - fullAt_).count();
    printed = static_cast<long long>(fullTaken_) - static_cast<long long>(buffer_) +
              std::max<long long>(0, ms) * (latest_ > 0 ? latest_ : assumed_) / 1000;
  } else {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - started_).count();
    printed = std::max<long long>(0, ms) * assumed_ / 1000;
  }
  return static_cast<std::size_t>(std::clamp<long long>(printed, 0, static_cast<long long>(taken_)));
}

void CloseDiscarding(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) {
    // Closing with a linger time of nothing resets the connection.
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  } else if (::isatty(fd)) {
    ::tcflush(fd, TCOFLUSH);
  }
  ::close(fd);
}

}  // namespace devsupport
