// Stand-ins for network receipt printers on 127.0.0.1: one that takes a job
// and never answers, one that never accepts a connection, and one that
// answers status requests by a script; and a serial printer on a
// pseudo-terminal.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../WaitLimit.h"

// A one-connection TCP server that keeps every byte it receives until the
// client closes.
class TestPrinterServer {
 public:
  TestPrinterServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(c, buf, sizeof buf)) > 0) received_.append(buf, static_cast<size_t>(n));
      ::close(c);
    });
  }
  ~TestPrinterServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  int Port() const { return port_; }
  std::string Received() {
    thread_.join();
    return received_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
};

// A listener whose queue is full: further connection attempts are left
// unanswered, as with a printer that is switched off behind a switch.
class SilentPrinterListener {
 public:
  SilentPrinterListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~SilentPrinterListener() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A network printer that answers the real-time status requests (DLE EOT 1,
// 2 and 4) by a script, one per connection: the answers to the
// connection's requests in turn, each three status bytes (printer, offline
// cause, paper sensor) or an empty text for a request left unanswered;
// HangUp right after an answer closes the connection at once; ReadsNothing
// alone is a connection that reads nothing at all until the other side
// hangs up (a hung printer). Requests past the script are left unanswered.
// Everything else it receives is kept as the connection's job.
class StatusPrinterServer {
 public:
  static inline const std::string Ready = "\x12\x12\x12";
  static inline const std::string PaperEnd = "\x12\x32\x72";
  static inline const std::string HangUp = "<hang up>";
  static inline const std::string ReadsNothing = "<reads nothing>";
  static inline const std::string Request = "\x10\x04\x01\x10\x04\x02\x10\x04\x04";

  explicit StatusPrinterServer(std::vector<std::vector<std::string>> scripts) : scripts_(std::move(scripts)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (const std::vector<std::string>& script : scripts_) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        asked_.push_back(0);
        jobs_.push_back(Serve(c, script, asked_.back()));
        ::close(c);
      }
      served_ = true;
    });
  }
  ~StatusPrinterServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  int Port() const { return port_; }
  // The jobs received, one per connection, once every connection has ended.
  // A connection still waiting to be taken is served first: a job sent
  // without a status request comes and goes without waiting for the server.
  std::vector<std::string> Jobs() {
    const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
    for (pollfd p{fd_, POLLIN, 0};
         !served_ && ::poll(&p, 1, 0) == 1 && std::chrono::steady_clock::now() < limit;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    return jobs_;
  }
  // How many status requests each connection received, once every
  // connection has ended.
  std::vector<int> Asked() {
    Jobs();
    return asked_;
  }

 private:
  // Reads one connection to its end (or the hang-up), counting the status
  // requests in `asked`; answers its job.
  static std::string Serve(int c, const std::vector<std::string>& script, int& asked) {
    if (script == std::vector<std::string>{ReadsNothing}) {
      // Only the hang-up wakes it; the bytes sent stay unread.
      pollfd p{c, POLLRDHUP, 0};
      while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
      }
      return {};
    }
    std::string got;
    std::size_t next = 0;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(c, buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<size_t>(n));
      for (std::size_t at; (at = got.find(Request)) != std::string::npos;) {
        got.erase(at, Request.size());
        ++asked;
        if (next >= script.size()) continue;
        const std::string& answer = script[next++];
        if (!answer.empty()) (void)!::write(c, answer.data(), answer.size());
        if (next < script.size() && script[next] == HangUp) return got;
      }
    }
    return got;
  }

  int fd_ = -1;
  int port_ = 0;
  std::vector<std::vector<std::string>> scripts_;
  std::thread thread_;
  std::vector<std::string> jobs_;
  std::vector<int> asked_;
  std::atomic<bool> served_{false};  // every scripted connection was served
};

// The printers of the windows' tests of the question whether to print again,
// with the cashier's answers to it in turn: a printer file that takes no
// bytes (yes, then no), a network printer that answers its status and hangs
// up before the job, one that never answers its status and one that reads
// nothing (each yes: the next connection takes it), and one that takes the
// job (nothing is asked).
struct RetryPrinter {
  const char* port;
  std::vector<std::vector<std::string>> connections;  // none: the file
  const char* answers;
};
inline std::vector<RetryPrinter> RetryPrinters() {
  const std::vector<std::string> hangsUp = {StatusPrinterServer::Ready, StatusPrinterServer::HangUp};
  const std::vector<std::string> takes = {StatusPrinterServer::Ready, StatusPrinterServer::Ready};
  const std::vector<std::string> silent = {};
  const std::vector<std::string> deaf = {StatusPrinterServer::ReadsNothing};
  return {{"FULL", {}, "YN"},
          {"DROPS", {hangsUp, takes}, "Y"},
          {"SILENT", {silent, takes}, "Y"},
          {"DEAF", {deaf, takes}, "Y"},
          {"TAKES", {takes}, ""}};
}
// Adds the printer's port to the printer library's ini: the file, or the
// server's address.
inline void AddPrinterPort(const std::string& iniFile, const RetryPrinter& printer, const StatusPrinterServer& server) {
  std::ofstream ini(iniFile, std::ios::app);
  if (printer.connections.empty())
    ini << printer.port << "=file:/dev/full\n";
  else
    ini << printer.port << "=tcp:127.0.0.1:" << server.Port() << "\n";
}
// How many whole slips the printed lines hold: each ends with the footer.
inline long SlipCopies(const std::vector<std::string>& paper) {
  return std::count(paper.begin(), paper.end(), "C|Zelto软件Harvo系统制表");
}

// A serial receipt printer at the far end of a pseudo-terminal, whose other
// end (Path()) the printer library opens as its serial line. A thread of its
// own takes the bytes as a printer on the line receives them, at most
// BytesPerSecond (960 for 9600 baud), and answers a status request ready
// once it has taken everything sent before it, as the request comes behind
// the job on the line: the first Answered requests, then it falls silent.
// With UnplugAfter > 0 the line goes away once it has taken that many
// bytes (the printer unplugged mid-receipt).
class SerialLinePrinter {
 public:
  static constexpr int AnswersAll = 1 << 30;

  SerialLinePrinter(int BytesPerSecond, int Answered, std::size_t UnplugAfter = 0)
      : rate_(BytesPerSecond), answered_(Answered), unplugAfter_(UnplugAfter) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ >= 0 && (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)) {
      ::close(master_);
      master_ = -1;
    }
    if (master_ < 0) return;
    path_ = ::ptsname(master_);
    // Held open here too, so that the line stays up between the jobs.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A raw line, as a serial port opened by the library is (a device port
    // leaves the line as it finds it).
    termios tio{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slave_, TCSANOW, &tio);
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~SerialLinePrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  SerialLinePrinter(const SerialLinePrinter&) = delete;
  SerialLinePrinter& operator=(const SerialLinePrinter&) = delete;

  bool Made() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& Path() const { return path_; }
  // What it received, the status requests taken out.
  std::string Received() {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
  }
  int Asked() {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
  }
  bool Unplugged() const { return unplugged_; }

 private:
  void Run() {
    // Each chunk read arrives when the line is free to carry it.
    auto lineFreeAt = std::chrono::steady_clock::now();
    std::string pending;
    const std::size_t chunk = static_cast<std::size_t>(std::max(1, rate_ / 50));
    while (!stop_ && !unplugged_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::vector<char> buf(chunk);
      const ssize_t n = ::read(master_, buf.data(), buf.size());
      if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      lineFreeAt = std::max(lineFreeAt, std::chrono::steady_clock::now()) +
                   std::chrono::microseconds(1000000LL * n / rate_);
      std::this_thread::sleep_until(lineFreeAt);
      pending.append(buf.data(), static_cast<std::size_t>(n));
      std::lock_guard<std::mutex> hold(lock_);
      // Whole requests are taken out of what is kept; a part of one waits.
      for (;;) {
        const std::size_t at = pending.find(StatusPrinterServer::Request);
        if (at == std::string::npos) break;
        received_ += pending.substr(0, at);
        pending.erase(0, at + StatusPrinterServer::Request.size());
        if (asked_++ < answered_)
          (void)!::write(master_, StatusPrinterServer::Ready.data(), StatusPrinterServer::Ready.size());
      }
      const std::size_t keep = std::min(pending.size(), StatusPrinterServer::Request.size() - 1);
      received_ += pending.substr(0, pending.size() - keep);
      pending.erase(0, pending.size() - keep);
      if (unplugAfter_ > 0 && received_.size() >= unplugAfter_) {
        // The far end goes: the line hangs up for whoever has it open.
        ::close(master_);
        master_ = -1;
        unplugged_ = true;
      }
    }
  }

  int rate_;
  int answered_;
  std::size_t unplugAfter_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::thread thread_;
  std::mutex lock_;
  std::string received_;
  int asked_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> unplugged_{false};
};
