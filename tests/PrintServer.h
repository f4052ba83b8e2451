// A print server of the test's own: a private cupsd with its configuration,
// spool, logs and socket in a folder of the test, and queues whose device is
// a socket this object listens on, so that every job the server sends lands
// in a file of the test. While it lives, CUPS_SERVER points at its socket;
// afterwards at a socket that does not exist, so that no test ever reaches
// the machine's own print server. The server is stopped when the object goes
// (and killed with the test program, should that die first).
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WaitLimit.h"

namespace printserver {

namespace fs = std::filesystem;

// The PPDs the queues are made with: a PostScript queue whose paper is A4
// (the PDF writer's driver) and a PDF queue whose paper is Letter.
inline const char* const kA4PostScriptPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
inline const char* const kLetterPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Points the print system at nothing: a socket that does not exist.
inline void ShutOutPrintServers(const fs::path& where) {
  setenv("CUPS_SERVER", (where / "no-print-server.sock").c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(nullptr);
}

// Waits until `done` holds or the wait limit runs out; true when it held.
inline bool WaitFor(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class TestPrintServer {
 public:
  // Starts the server in `folder` (made empty first). Check Running().
  explicit TestPrintServer(const fs::path& folder) : dir_(fs::absolute(folder)) {
    fs::remove_all(dir_);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd", "ssl", "jobs"})
      fs::create_directories(dir_ / sub);
    // Filters run as the server's own account and write their temporary files here.
    chmod((dir_ / "tmp").c_str(), 01777);
    chmod((dir_ / "jobs").c_str(), 0777);
    // A socket's name has room for about a hundred bytes: one in a folder
    // too deep goes into a private folder of the temporary folder instead.
    // Each server has a name of its own: the program remembers a server
    // that did not answer for a while, by name.
    static std::atomic<int> count{0};
    const std::string name = "cups" + std::to_string(++count) + ".sock";
    socket_ = (dir_ / name).string();
    if (socket_.size() >= sizeof(sockaddr_un::sun_path)) {
      std::string tmpl = (fs::temp_directory_path() / "quilla-cups-XXXXXX").string();
      if (mkdtemp(tmpl.data())) socketDir_ = tmpl;
      socket_ = (fs::path(socketDir_) / name).string();
    }
    std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket_ << "\n"
                                       << "LogLevel debug\nMaxLogSize 0\n"
                                       << "DefaultPaperSize Letter\n"
                                       << "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       << "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                       << "</Policy>\n";
    std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << dir_.string() << "\n"
                                            << "RequestRoot " << (dir_ / "spool").string() << "\n"
                                            << "TempDir " << (dir_ / "tmp").string() << "\n"
                                            << "CacheDir " << (dir_ / "cache").string() << "\n"
                                            << "StateDir " << (dir_ / "state").string() << "\n"
                                            << "AccessLog " << (dir_ / "log/access_log").string() << "\n"
                                            << "ErrorLog " << (dir_ / "log/error_log").string() << "\n"
                                            << "PageLog " << (dir_ / "log/page_log").string() << "\n"
                                            << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    Start();
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    cupsSetServer(nullptr);
    listener_ = std::thread([this] { Listen(); });
  }

  ~TestPrintServer() {
    Stop();
    stopping_ = true;
    if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
    if (listener_.joinable()) listener_.join();
    for (auto& [fd, queue] : listeners_) close(fd);
    if (stopPipe_[0] >= 0) close(stopPipe_[0]);
    if (stopPipe_[1] >= 0) close(stopPipe_[1]);
    ShutOutPrintServers(dir_);
    if (!socketDir_.empty()) {
      std::error_code ec;
      fs::remove_all(socketDir_, ec);
    }
  }

  TestPrintServer(const TestPrintServer&) = delete;
  TestPrintServer& operator=(const TestPrintServer&) = delete;

  bool Running() const { return pid_ > 0 && Answers(); }
  const std::string& Socket() const { return socket_; }
  const fs::path& Folder() const { return dir_; }

  // The end of the server's log, for a failure's message.
  std::string LogTail(size_t bytes = 4000) const {
    std::ifstream in(dir_ / "log/error_log");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return s.size() > bytes ? s.substr(s.size() - bytes) : s;
  }

  // A queue whose device is a socket of this object; `ppd` empty for a raw
  // queue. The queue is enabled and accepts jobs. True when made.
  bool AddQueue(const std::string& name, const std::string& ppd) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      if (fd >= 0) close(fd);
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      listeners_[fd] = name;
    }
    (void)!write(stopPipe_[1], "n", 1);  // the listener takes up the new socket
    std::vector<std::string> args = {"lpadmin", "-p", name, "-E", "-v",
                                     "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/?snmp=false"};
    if (!ppd.empty()) {
      args.push_back("-P");
      args.push_back(ppd);
    }
    return Run(args) == 0;
  }

  // Runs a client command of the print server (lpadmin, cupsreject ...)
  // against this server; its exit status.
  int Run(const std::vector<std::string>& args) const {
    std::string cmd = "CUPS_SERVER='" + socket_ + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >>'" + (dir_ / "log/commands").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The jobs that reached the device of `queue`, whole, oldest first.
  std::vector<fs::path> Received(const std::string& queue) const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_ / "jobs"))
      if (e.path().extension() == ".out" && e.path().stem().string().rfind(queue + "-", 0) == 0)
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Waits until `count` jobs reached `queue`'s device.
  bool WaitReceived(const std::string& queue, size_t count) const {
    return WaitFor([&] { return Received(queue).size() >= count; });
  }

  // The server's jobs (finished ones too) with their attributes as text,
  // by name ("job-id", "job-name", "copies", "media", ...), oldest first.
  std::vector<std::map<std::string, std::string>> Jobs() const {
    std::vector<std::map<std::string, std::string>> jobs;
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) return jobs;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::map<std::string, std::string> job;
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
      if (!ippGetName(a)) {
        if (!job.empty()) jobs.push_back(job);
        job.clear();
        continue;
      }
      if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
      char value[2048];
      ippAttributeString(a, value, sizeof value);
      job[ippGetName(a)] = value;
    }
    if (!job.empty()) jobs.push_back(job);
    ippDelete(response);
    // A finished job's list entry may hold only what the server keeps in
    // its cache: each job's own attributes are asked for one by one.
    for (auto& j : jobs) {
      ipp_t* one = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
      ippAddString(one, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, j["job-uri"].c_str());
      ippAddString(one, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
      ipp_t* answer = cupsDoRequest(http, one, "/");
      for (ipp_attribute_t* a = answer ? ippFirstAttribute(answer) : nullptr; a; a = ippNextAttribute(answer)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        j[ippGetName(a)] = value;
      }
      ippDelete(answer);
    }
    httpClose(http);
    auto id = [](const std::map<std::string, std::string>& job) {
      auto it = job.find("job-id");
      return it == job.end() ? 0 : std::atoi(it->second.c_str());
    };
    std::sort(jobs.begin(), jobs.end(), [&](const auto& x, const auto& y) { return id(x) < id(y); });
    return jobs;
  }

  // The server stops answering (SIGSTOP) and answers again.
  void Pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  void Resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }

  // Stops the server (it may be started again).
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    bool gone = WaitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!gone) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  // Starts it again after Stop, with its queues and jobs.
  void Start() {
    if (pid_ > 0) return;
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // Goes with the test program, however that ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      setpgid(0, 0);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ / "cupsd.conf").c_str(), "-s",
            (dir_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    WaitFor([&] { return Answers() || waitpid(pid_, nullptr, WNOHANG) == pid_; });
  }

 private:
  // The socket takes a connection and the server answers a request.
  bool Answers() const {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_.c_str());
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    if (!ok) return false;
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 2000, nullptr);
    if (!http) return false;
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    ok = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    httpClose(http);
    return ok;
  }

  // Takes the jobs of the queues' devices: each connection's bytes go to
  // jobs/<queue>-<n>.out, named so only once the sender is done.
  void Listen() {
    int n = 0;
    for (;;) {
      std::vector<pollfd> fds{{stopPipe_[0], POLLIN, 0}};
      std::vector<std::string> names{""};
      {
        std::lock_guard lock(mutex_);
        for (auto& [fd, queue] : listeners_) {
          fds.push_back({fd, POLLIN, 0});
          names.push_back(queue);
        }
      }
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) {
        char c = 0;
        (void)!read(stopPipe_[0], &c, 1);
        if (stopping_) return;
        continue;
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        int c = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "-%04d", ++n);
        fs::path part = dir_ / "jobs" / (names[i] + name + ".part");
        {
          std::ofstream out(part, std::ios::binary);
          char buf[65536];
          while (!stopping_) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t got = read(c, buf, sizeof buf);
            if (got <= 0) break;
            out.write(buf, got);
          }
        }
        close(c);
        fs::rename(part, fs::path(part).replace_extension(".out"));
      }
    }
  }

  fs::path dir_;
  std::string socket_;
  std::string socketDir_;  // the socket's own folder, when not in dir_
  pid_t pid_ = -1;
  int stopPipe_[2] = {-1, -1};  // wakes the listener: a new socket, or stop
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<int, std::string> listeners_;
  std::thread listener_;
};

}  // namespace printserver
