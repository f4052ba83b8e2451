#include "DeviceSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sstream>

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

int OpenSerial(const std::string& device, long baud, bool forReading) {
  int fd = ::open(device.c_str(), (forReading ? O_RDWR : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
  // A device that is not a terminal (a plain file, a pipe) is used as it is.
  return fd;
}

bool WriteAll(int fd, const std::string& data, int timeoutMs) {
  size_t done = 0;
  while (done < data.size()) {
    // send() keeps a printer that hangs up from raising SIGPIPE in the
    // program; anything that is not a socket takes the plain write().
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, timeoutMs);
      if (r <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace devsupport
