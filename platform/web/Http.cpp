#include "web/Http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "web/Html.h"

namespace {

using Clock = std::chrono::steady_clock;

String Lower(String s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

String Trim(const String& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class TSocket {
 public:
  ~TSocket() {
    if (FFd >= 0) ::close(FFd);
  }
  // Connects to one of the host's addresses before the deadline.
  bool Connect(const THttpUrl& u, Clock::time_point deadline, const std::atomic<bool>* cancel, String& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    String port = std::to_string(u.Port);
    if (getaddrinfo(u.Host.c_str(), port.c_str(), &hints, &res) != 0 || !res) {
      error = "host not found";
      return false;
    }
    bool ok = false;
    for (addrinfo* a = res; a && !ok; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
      if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        while (MsLeft(deadline) > 0 && !(cancel && *cancel)) {
          int w = ::poll(&p, 1, std::min(MsLeft(deadline), 100));
          if (w > 0) break;
          if (w < 0 && errno != EINTR) break;
        }
        int err = ETIMEDOUT;
        socklen_t len = sizeof err;
        if (p.revents) getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        r = err == 0 ? 0 : -1;
      }
      if (r == 0) {
        FFd = fd;
        ok = true;
      } else {
        ::close(fd);
      }
    }
    freeaddrinfo(res);
    if (!ok) error = MsLeft(deadline) == 0 ? "timed out" : "cannot connect";
    return ok;
  }
  bool SendAll(const std::string& data, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < data.size()) {
      pollfd p{FFd, POLLOUT, 0};
      if (::poll(&p, 1, MsLeft(deadline)) <= 0) return false;
      ssize_t w = ::send(FFd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (w > 0) sent += static_cast<size_t>(w);
    }
    return true;
  }
  // Reads what has arrived: > 0 bytes, 0 at the end of the stream, < 0 on
  // an error or when the time is up.
  ssize_t Read(char* buf, size_t size, Clock::time_point deadline, const std::atomic<bool>* cancel) {
    for (;;) {
      if (cancel && *cancel) return -1;
      int left = MsLeft(deadline);
      if (left == 0) return -1;
      pollfd p{FFd, POLLIN, 0};
      int w = ::poll(&p, 1, std::min(left, 100));
      if (w < 0 && errno != EINTR) return -1;
      if (w <= 0) continue;
      ssize_t r = ::recv(FFd, buf, size, 0);
      if (r >= 0) return r;
      if (errno != EAGAIN && errno != EINTR) return -1;
    }
  }

 private:
  int FFd = -1;
};

// Decodes a chunked body; false when it is cut short.
bool Dechunk(const std::string& in, std::string& out) {
  size_t p = 0;
  for (;;) {
    size_t eol = in.find("\r\n", p);
    if (eol == std::string::npos) return false;
    String sizeText = in.substr(p, eol - p);
    size_t semi = sizeText.find(';');
    if (semi != String::npos) sizeText.resize(semi);
    sizeText = Trim(sizeText);
    if (sizeText.empty() || sizeText.size() > 8) return false;
    char* endp = nullptr;
    unsigned long size = std::strtoul(sizeText.c_str(), &endp, 16);
    if (*endp) return false;
    p = eol + 2;
    if (size == 0) return true;
    if (p + size > in.size()) return false;
    out.append(in, p, size);
    p += size;
    if (in.compare(p, 2, "\r\n") == 0) p += 2;
  }
}

}  // namespace

bool ParseHttpUrl(const String& Url, THttpUrl& Out) {
  String u = Trim(Url);
  if (Lower(u.substr(0, 7)) != "http://") return false;
  u = u.substr(7);
  size_t slash = u.find_first_of("/?#");
  String hostPort = slash == String::npos ? u : u.substr(0, slash);
  String path = slash == String::npos ? "/" : u.substr(slash);
  size_t hash = path.find('#');
  if (hash != String::npos) path.resize(hash);
  if (path.empty() || path[0] != '/') path = "/" + path;
  size_t at = hostPort.rfind('@');
  if (at != String::npos) hostPort = hostPort.substr(at + 1);
  Out.Port = 80;
  if (!hostPort.empty() && hostPort[0] == '[') {  // [v6 address]:port
    size_t close = hostPort.find(']');
    if (close == String::npos) return false;
    Out.Host = hostPort.substr(1, close - 1);
    String rest = hostPort.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      String port = rest.substr(1);
      if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != String::npos) return false;
      Out.Port = std::stoi(port);
    }
  } else {
    size_t colon = hostPort.find(':');
    Out.Host = hostPort.substr(0, colon);
    if (colon != String::npos) {
      String port = hostPort.substr(colon + 1);
      if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != String::npos) return false;
        Out.Port = std::stoi(port);
      }
    }
  }
  if (Out.Host.empty() || Out.Port <= 0 || Out.Port > 65535) return false;
  Out.Path = path;
  return true;
}

String HttpCharset(const String& ContentType) {
  String ct = Lower(ContentType);
  size_t p = ct.find("charset=");
  if (p == String::npos) return String();
  String v = ct.substr(p + 8);
  size_t e = v.find_first_of("; ");
  if (e != String::npos) v.resize(e);
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) v = v.substr(1);
  if (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.pop_back();
  return v;
}

THttpResponse HttpGet(const String& Url, int TimeoutMs, const std::atomic<bool>* Cancel) {
  THttpResponse resp;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  String url = Url;
  for (int hop = 0; hop <= 5; ++hop) {
    resp = THttpResponse();
    resp.Url = url;
    THttpUrl u;
    if (!ParseHttpUrl(url, u)) {
      resp.Error = "unsupported address";
      return resp;
    }
    TSocket sock;
    if (!sock.Connect(u, deadline, Cancel, resp.Error)) return resp;
    String hostHeader = u.Host.find(':') != String::npos ? "[" + u.Host + "]" : u.Host;
    if (u.Port != 80) hostHeader += ":" + std::to_string(u.Port);
    std::string request = "GET " + u.Path + " HTTP/1.1\r\nHost: " + hostHeader +
                          "\r\nUser-Agent: Quilla\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
                          "Connection: close\r\n\r\n";
    if (!sock.SendAll(request, deadline)) {
      resp.Error = "cannot send";
      return resp;
    }
    // Reads the whole answer; the server closes after it (Connection:
    // close), or the declared length ends it early.
    std::string data;
    char buf[16384];
    size_t headerEnd = std::string::npos;
    long long contentLength = -1;
    bool chunked = false;
    bool complete = false;
    for (;;) {
      ssize_t r = sock.Read(buf, sizeof buf, deadline, Cancel);
      if (r < 0) {
        resp.Error = (Cancel && *Cancel) ? "cancelled" : "timed out";
        return resp;
      }
      if (r == 0) {
        complete = true;
        break;
      }
      data.append(buf, static_cast<size_t>(r));
      if (data.size() > 64u * 1024 * 1024) {
        resp.Error = "too large";
        return resp;
      }
      if (headerEnd == std::string::npos) {
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
          String head = Lower(data.substr(0, headerEnd));
          size_t cl = head.find("\r\ncontent-length:");
          if (cl != String::npos) contentLength = std::atoll(head.c_str() + cl + 17);
          size_t te = head.find("\r\ntransfer-encoding:");
          if (te != String::npos && head.find("chunked", te) != String::npos) chunked = true;
        }
      }
      if (headerEnd != std::string::npos && !chunked && contentLength >= 0 &&
          data.size() >= headerEnd + 4 + static_cast<size_t>(contentLength))
        break;
      if (headerEnd != std::string::npos && chunked && data.size() >= 5 &&
          data.compare(data.size() - 5, 5, "0\r\n\r\n") == 0)
        break;
    }
    if (headerEnd == std::string::npos) {
      resp.Error = "bad response";
      return resp;
    }
    String head = data.substr(0, headerEnd);
    std::string body = data.substr(headerEnd + 4);
    // Status line.
    size_t eol = head.find("\r\n");
    String status = head.substr(0, eol);
    if (Lower(status.substr(0, 5)) != "http/" || status.find(' ') == String::npos) {
      resp.Error = "bad response";
      return resp;
    }
    resp.Status = std::atoi(status.c_str() + status.find(' ') + 1);
    String location;
    size_t p = eol == String::npos ? head.size() : eol + 2;
    while (p < head.size()) {
      size_t e = head.find("\r\n", p);
      if (e == String::npos) e = head.size();
      String line = head.substr(p, e - p);
      size_t colon = line.find(':');
      if (colon != String::npos) {
        String name = Lower(Trim(line.substr(0, colon)));
        String value = Trim(line.substr(colon + 1));
        if (name == "content-type") resp.ContentType = value;
        if (name == "location") location = value;
      }
      p = e + 2;
    }
    if (chunked) {
      std::string out;
      if (!Dechunk(body, out)) {
        resp.Error = "incomplete response";
        return resp;
      }
      body.swap(out);
    } else if (contentLength >= 0) {
      if (body.size() < static_cast<size_t>(contentLength)) {
        resp.Error = "incomplete response";
        return resp;
      }
      body.resize(static_cast<size_t>(contentLength));
    } else if (!complete) {
      resp.Error = "incomplete response";
      return resp;
    }
    if (resp.Status >= 300 && resp.Status < 400 && resp.Status != 304 && !location.empty()) {
      url = HtmlResolveUrl(url, location);
      continue;
    }
    resp.Body.swap(body);
    resp.Ok = true;
    return resp;
  }
  resp.Ok = false;
  resp.Error = "too many redirects";
  return resp;
}
