// A tiny HTTP server on 127.0.0.1 for the tests: each connection reads the
// request head and gets the answer the handler gives for the request's
// path; an empty answer means "never answer" (the connection is held open
// until the server stops).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One thread accepts connections and each connection is served on a thread of its own, so the
// handler can run on several threads at once and must lock what it shares. All of them watch
// FStop, which the destructor sets before it joins them.
class TTestHttpServer {
 public:
  using THandler = std::function<std::string(const std::string& path, const std::string& request)>;

  explicit TTestHttpServer(THandler handler) : FHandler(std::move(handler)) {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads the choice back.
    a.sin_port = 0;
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FListen, 16);
    socklen_t len = sizeof a;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { Run(); });
  }
  ~TTestHttpServer() {
    FStop = true;
    // The accept thread is joined first because it alone appends to FClients, and the list must
    // not grow while it is walked.
    FThread.join();
    for (std::thread& t : FClients) t.join();
    ::close(FListen);
  }
  int Port() const { return FPort; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(FPort) + path; }
  std::string LastRequest() {
    std::lock_guard<std::mutex> g(FLock);
    return FLastRequest;
  }

  // A complete response with a length.
  static std::string Ok(const std::string& body, const std::string& type = "text/html") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  void Run() {
    while (!FStop) {
      pollfd p{FListen, POLLIN, 0};
      // The 50 ms limit brings the loop back to FStop when nobody connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(FListen, nullptr, nullptr);
      if (fd < 0) continue;
      FClients.emplace_back([this, fd] { Serve(fd); });
    }
  }
  void Serve(int fd) {
    std::string req;
    char buf[4096];
    // Ends at the blank line after the head, at a closed connection or at the stop; in all three
    // cases the handler gets whatever has arrived.
    while (req.find("\r\n\r\n") == std::string::npos && !FStop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t r = ::recv(fd, buf, sizeof buf, 0);
      if (r <= 0) break;
      req.append(buf, static_cast<size_t>(r));
    }
    {
      std::lock_guard<std::mutex> g(FLock);
      FLastRequest = req;
    }
    size_t s = req.find(' ');
    // For "GET /a HTTP/1.1" s is 3 and e is 6, so the path is substr(4, 2), "/a". With a single
    // space e is npos and the path runs to the end of the request; with none it is empty.
    size_t e = s == std::string::npos ? s : req.find(' ', s + 1);
    std::string path = s == std::string::npos ? "" : req.substr(s + 1, e - s - 1);
    std::string answer = FHandler(path, req);
    if (answer.empty()) {
      while (!FStop) ::usleep(20000);  // never answers
    } else {
      size_t sent = 0;
      while (sent < answer.size()) {
        // send() may take just part of the answer, hence the loop. MSG_NOSIGNAL makes a peer that
        // has gone an error return instead of a SIGPIPE, which would end the test program.
        ssize_t w = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) break;
        sent += static_cast<size_t>(w);
      }
    }
    ::close(fd);
  }

  THandler FHandler;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::vector<std::thread> FClients;
  std::mutex FLock;
  std::string FLastRequest;
};
