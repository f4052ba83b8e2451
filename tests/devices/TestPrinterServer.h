// Stand-ins for network receipt printers on 127.0.0.1: one that takes a job
// and never answers, one that never accepts a connection, and one that
// answers status requests by a script; and a serial printer on a
// pseudo-terminal.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../WaitLimit.h"

// A listening TCP socket on 127.0.0.1 at a free port (named in `Port`),
// with the backlog given; a receive buffer of `ReceiveBuffer` bytes (0:
// the system's), which the connections it accepts take.
inline int ListenOnLoopback(int Backlog, int& Port, int ReceiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (ReceiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, Backlog);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  Port = ntohs(a.sin_port);
  return fd;
}

// A one-connection TCP server that keeps every byte it receives until the
// client closes.
class TestPrinterServer {
 public:
  TestPrinterServer() {
    fd_ = ListenOnLoopback(1, port_);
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
    fd_ = ListenOnLoopback(4, port_);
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

// Opens a pseudo-terminal's far end with `Flags` (beside O_RDWR and
// O_NOCTTY) and names its near end in `Path`: -1 when none can be made.
inline int OpenPseudoTerminal(int Flags, std::string& Path) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | Flags);
  if (master >= 0 && (::grantpt(master) != 0 || ::unlockpt(master) != 0)) {
    ::close(master);
    master = -1;
  }
  if (master >= 0) Path = ::ptsname(master);
  return master;
}

// A device of the tests' own at the far end of a pseudo-terminal (master_),
// whose near end (Path()) the library under test opens; the near end is
// held open here too (slave_), so that the line stays up between the
// library's opens, and a thread plays the device until the object goes.
class PseudoTerminalDevice {
 public:
  PseudoTerminalDevice(const PseudoTerminalDevice&) = delete;
  PseudoTerminalDevice& operator=(const PseudoTerminalDevice&) = delete;
  bool Made() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& Path() const { return path_; }

 protected:
  explicit PseudoTerminalDevice(int Flags) {
    master_ = OpenPseudoTerminal(Flags, path_);
    if (master_ >= 0) slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminalDevice() {
    Stop();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  void Start(std::function<void()> Play) { thread_ = std::thread(std::move(Play)); }
  // Called first by the device's own destructor: its thread uses its members.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};

 private:
  std::thread thread_;
};

// A serial receipt printer at the far end of a pseudo-terminal, whose other
// end (Path()) the printer library opens as its serial line. A thread of its
// own takes the bytes as a printer on the line receives them, at most
// BytesPerSecond (960 for 9600 baud), and answers a status request ready
// once it has taken everything sent before it, as the request comes behind
// the job on the line: the first Answered requests, then it falls silent.
// With UnplugAfter > 0 the line goes away once it has taken that many
// bytes (the printer unplugged mid-receipt).
class SerialLinePrinter : public PseudoTerminalDevice {
 public:
  static constexpr int AnswersAll = 1 << 30;

  SerialLinePrinter(int BytesPerSecond, int Answered, std::size_t UnplugAfter = 0, std::size_t StopAfter = 0)
      : PseudoTerminalDevice(O_NONBLOCK | O_CLOEXEC), rate_(BytesPerSecond), answered_(Answered),
        unplugAfter_(UnplugAfter), stopAfter_(StopAfter) {
    if (!Made()) return;
    // A raw line, as a serial port opened by the library is (a device port
    // leaves the line as it finds it).
    termios tio{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slave_, TCSANOW, &tio);
    }
    Start([this] { Run(); });
  }
  ~SerialLinePrinter() { Stop(); }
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
  // With StopAfter > 0 it stops reading once it has read that many bytes
  // (the printer held up), until Resume().
  bool Stopped() const { return stopped_; }
  void Resume() { resumed_ = true; }
  // Waits (at most the wait limit) until it has read all the line holds
  // for it: two looks in turn found nothing more; false if it did not.
  bool WaitIdle() {
    const int from = idle_;
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit; idle_ < from + 2;) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  void Run() {
    // Each chunk read arrives when the line is free to carry it.
    auto lineFreeAt = std::chrono::steady_clock::now();
    std::string pending;
    std::size_t read = 0;
    const std::size_t chunk = static_cast<std::size_t>(std::max(1, rate_ / 50));
    while (!stop_ && !unplugged_) {
      if (stopAfter_ > 0 && read >= stopAfter_ && !resumed_) {
        stopped_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) {
        ++idle_;
        continue;
      }
      std::vector<char> buf(stopAfter_ > 0 && !resumed_ ? std::min(chunk, stopAfter_ - read) : chunk);
      const ssize_t n = ::read(master_, buf.data(), buf.size());
      if (n > 0) read += static_cast<std::size_t>(n);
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
  std::size_t stopAfter_;
  std::mutex lock_;
  std::string received_;
  int asked_ = 0;
  std::atomic<bool> unplugged_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> resumed_{false};
  std::atomic<int> idle_{0};
};

// A network printer that takes bytes no faster than it prints: it reads
// BytesPerSecond, answering each status request ready as it comes to it.
// Its connection's buffer is ReceiveBuffer bytes: a small one lets the
// sender see the bytes taken as they go, in steps of half the buffer; with
// 0 the system's buffers take the whole job at once and only the answer
// tells when the printer came to its end. With HangAfter > 0 it stops
// reading once it has taken that many bytes of a job (it hangs
// mid-receipt) and holds the connection until the other side hangs up;
// with ReadsOnAfterHangUp it then reads on what reaches it still. It
// answers the first Answered status requests, then falls silent. One
// connection after another.
class SlowNetworkPrinter {
 public:
  static constexpr int AnswersAll = 1 << 30;

  SlowNetworkPrinter(int BytesPerSecond, std::size_t HangAfter = 0, int ReceiveBuffer = 1024,
                     bool ReadsOnAfterHangUp = false, int Answered = AnswersAll)
      : rate_(BytesPerSecond), hangAfter_(HangAfter), readsOn_(ReadsOnAfterHangUp), answered_(Answered) {
    fd_ = ListenOnLoopback(4, port_, ReceiveBuffer);
    thread_ = std::thread([this] {
      for (;;) {
        pollfd p{fd_, POLLIN, 0};
        while (!stop_ && ::poll(&p, 1, 20) == 0) {
        }
        if (stop_) return;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        Serve(c);
        ::close(c);
        ++ended_;
      }
    });
  }
  ~SlowNetworkPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  SlowNetworkPrinter(const SlowNetworkPrinter&) = delete;
  SlowNetworkPrinter& operator=(const SlowNetworkPrinter&) = delete;

  int Port() const { return port_; }
  // The jobs of the connections so far (status requests taken out), the
  // last one as far as it came.
  std::vector<std::string> Jobs() {
    std::lock_guard<std::mutex> hold(lock_);
    return jobs_;
  }
  int Asked() {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
  }
  // Waits (at most the wait limit) until `Connections` connections have
  // ended, the other side gone and all it sent read; false if they did not.
  bool WaitEnded(int Connections) {
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit; ended_ < Connections;) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // When it took its last byte before it hung; nothing before it hangs.
  std::optional<std::chrono::steady_clock::time_point> HungAt() {
    std::lock_guard<std::mutex> hold(lock_);
    return hungAt_;
  }
  // When it last read a byte.
  std::chrono::steady_clock::time_point LastReadAt() {
    std::lock_guard<std::mutex> hold(lock_);
    return lastReadAt_;
  }
  // What the current connection has read so far (the bytes of its job and
  // of the requests in it).
  std::size_t ReadNow() const { return readNow_; }

 private:
  void Serve(int c) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      jobs_.emplace_back();
    }
    std::string pending;
    std::size_t taken = 0;
    readNow_ = 0;
    bool hung = false;
    const std::size_t chunk = static_cast<std::size_t>(std::max(1, rate_ / 50));
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      if (hangAfter_ > 0 && taken >= hangAfter_ && !hung) {
        hung = true;
        {
          std::lock_guard<std::mutex> hold(lock_);
          if (!hungAt_) hungAt_ = std::chrono::steady_clock::now();
        }
        // Reads nothing more: only the hang-up wakes it.
        pollfd p{c, POLLRDHUP, 0};
        while (!stop_ && ::poll(&p, 1, 20) == 0) {
        }
        if (!readsOn_) return;
      }
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const std::size_t want = hangAfter_ > 0 && !hung ? std::min(chunk, hangAfter_ - taken) : chunk;
      const ssize_t n = ::read(c, buf, want);
      if (n <= 0) {
        // The other side is gone: what was kept back as a possible start
        // of a request is the job's end.
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.back() += pending;
        return;
      }
      taken += static_cast<std::size_t>(n);
      readNow_ += static_cast<std::size_t>(n);
      pending.append(buf, static_cast<std::size_t>(n));
      {
        std::lock_guard<std::mutex> hold(lock_);
        lastReadAt_ = std::chrono::steady_clock::now();
        for (std::size_t at; (at = pending.find(StatusPrinterServer::Request)) != std::string::npos;) {
          jobs_.back() += pending.substr(0, at);
          pending.erase(0, at + StatusPrinterServer::Request.size());
          if (asked_++ < answered_)
            (void)!::write(c, StatusPrinterServer::Ready.data(), StatusPrinterServer::Ready.size());
        }
        const std::size_t keep = std::min(pending.size(), StatusPrinterServer::Request.size() - 1);
        jobs_.back() += pending.substr(0, pending.size() - keep);
        pending.erase(0, pending.size() - keep);
      }
      // It prints what it read before it reads more.
      next = std::max(next, std::chrono::steady_clock::now() - std::chrono::milliseconds(100)) +
             std::chrono::microseconds(1000000LL * n / rate_);
      std::this_thread::sleep_until(next);
    }
  }

  int rate_;
  std::size_t hangAfter_;
  bool readsOn_;
  int answered_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> jobs_;
  int asked_ = 0;
  std::optional<std::chrono::steady_clock::time_point> hungAt_;
  std::chrono::steady_clock::time_point lastReadAt_;
  std::atomic<std::size_t> readNow_{0};
  std::atomic<int> ended_{0};
  std::atomic<bool> stop_{false};
};

// A card reader on a serial line (a pseudo-terminal) that sends slowly, a
// byte each ByteMs: each time the reader library opens the line, it sends
// Script (for example the tail of a line, then the card's whole line). It
// tells an open by the line's speed, which the library sets: the line is
// left at 1200 baud between the reads.
class SlowCardReaderLine : public PseudoTerminalDevice {
 public:
  SlowCardReaderLine(int ByteMs, std::string Script)
      : PseudoTerminalDevice(O_CLOEXEC), byteMs_(ByteMs), script_(std::move(Script)) {
    if (!Made()) return;
    Idle();
    Start([this] { Run(); });
  }
  ~SlowCardReaderLine() { Stop(); }
  // What it sends from the next open on.
  void SetScript(std::string Script) {
    std::lock_guard<std::mutex> hold(lock_);
    script_ = std::move(Script);
  }
  int Opens() const { return opens_; }
  // Puts `Text` on the line now, for the next read to find there when it
  // starts (the head of a line the reader was sending); false when the line
  // did not hold it within the wait limit.
  bool PutWaiting(const std::string& Text) {
    int before = 0;
    if (::ioctl(slave_, FIONREAD, &before) != 0) return false;
    if (::write(master_, Text.data(), Text.size()) != static_cast<ssize_t>(Text.size())) return false;
    for (const auto until = std::chrono::steady_clock::now() + kWaitLimit; std::chrono::steady_clock::now() < until;) {
      int held = 0;
      if (::ioctl(slave_, FIONREAD, &held) == 0 && held >= before + static_cast<int>(Text.size())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  void Idle() {
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) return;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B1200);
    ::cfsetospeed(&tio, B1200);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  bool Opened() {
    termios tio{};
    return ::tcgetattr(slave_, &tio) == 0 && ::cfgetospeed(&tio) != B1200;
  }
  void Run() {
    while (!stop_) {
      if (!Opened()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      Idle();
      ++opens_;
      std::string script;
      {
        std::lock_guard<std::mutex> hold(lock_);
        script = script_;
      }
      for (char c : script) {
        if (stop_) return;
        (void)!::write(master_, &c, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(byteMs_));
      }
    }
  }

  int byteMs_;
  std::string script_;
  std::mutex lock_;
  std::atomic<int> opens_{0};
};
