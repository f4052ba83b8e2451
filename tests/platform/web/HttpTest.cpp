/*
 * Checks the HTTP fetcher from address parsing to HTTPS. HttpGet blocks its caller until an
 * answer, a failure, the time limit or a cancel, and reports through Ok, Error, Status, Body and
 * the final Url. The tests run it against servers on this machine whose handlers return raw
 * answers, well formed or broken, or an empty string to stay silent. The secure test starts the
 * openssl tool as a child process. The authority file and the proxy variable are process-wide
 * settings, so guards reset them when a test ends.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../WaitLimit.h"
#include "TestHttpServer.h"
#include "web/Http.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(HttpUrl, SplitsWebAddressesOnly) {
  struct Case {
    const char* Url;
    bool Ok;
    const char* Host;
    int Port;
    const char* Path;
  } cases[] = {
      {"http://news.example/MiniCN_7.html", true, "news.example", 80, "/MiniCN_7.html"},
      {"HTTP://News.Example:8080", true, "News.Example", 8080, "/"},
      {"http://127.0.0.1:81/a?b=c#frag", true, "127.0.0.1", 81, "/a?b=c"},
      {"http://host?q", true, "host", 80, "/?q"},
      {"http://user@host/x", true, "host", 80, "/x"},
      {"http://[::1]:8000/x", true, "::1", 8000, "/x"},
      {"https://secure.example/", true, "secure.example", 443, "/"},
      {"HTTPS://secure.example:8443/p?q", true, "secure.example", 8443, "/p?q"},
      {"https:/secure.example/", false, "", 0, ""},
      {"ftp://files.example/", false, "", 0, ""},
      {"http://", false, "", 0, ""},
      {"http://host:99999/", false, "", 0, ""},
      {"http://host:8a/", false, "", 0, ""},
      {"/opt/pos/Helps/MiniCN.html", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    THttpUrl u;
    ASSERT_EQ(ParseHttpUrl(c.Url, u), c.Ok) << c.Url;
    if (!c.Ok) continue;
    EXPECT_EQ(u.Host, c.Host) << c.Url;
    EXPECT_EQ(u.Port, c.Port) << c.Url;
    EXPECT_EQ(u.Path, c.Path) << c.Url;
    EXPECT_EQ(u.Secure, std::string(c.Url).rfind("http://", 0) != 0 && std::string(c.Url).rfind("HTTP://", 0) != 0)
        << c.Url;
  }
  EXPECT_EQ(HttpCharset("text/html; charset=GB2312"), "gb2312");
  EXPECT_EQ(HttpCharset("text/html;charset=\"utf-8\"; x=y"), "utf-8");
  EXPECT_EQ(HttpCharset("text/html"), "");
}

TEST(HttpGet, ReadsBodiesByLengthChunksAndEndOfStream) {
  TTestHttpServer server([](const std::string& path, const std::string&) -> std::string {
    // The length of 36 covers the 16 bytes of the paragraph and the 20 of "trailing junk is cut";
    // the rest must not reach the body.
    if (path == "/length")
      return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 36\r\n\r\n"
             "<p>by length</p>trailing junk is cut and this is beyond the length";
    if (path == "/chunked")
      return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\n\r\n";
    if (path == "/close") return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end";
    if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    return "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n";
  });
  THttpResponse r = HttpGet(server.Url("/length"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>by length</p>trailing junk is cut");
  EXPECT_EQ(r.ContentType, "text/html; charset=utf-8");
  // The request is a plain GET with Host and Connection: close.
  std::string req = server.LastRequest();
  // rfind with position 0 matches at the start only, so this tests how the request begins.
  EXPECT_EQ(req.rfind("GET /length HTTP/1.1\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("\r\nConnection: close\r\n"), std::string::npos) << req;

  r = HttpGet(server.Url("/chunked"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "hello, world");
  r = HttpGet(server.Url("/close"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "until the end");
  r = HttpGet(server.Url("/missing"), kWaitLimitMs);
  // Ok tells that a complete answer arrived, not that the page exists; a caller has to look at
  // Status as well.
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Status, 404);
}

TEST(HttpGet, BrokenAnswersAreFailuresNotPages) {
  TTestHttpServer server([](const std::string& path, const std::string&) -> std::string {
    // Promises 100 bytes and sends 13 before the connection ends.
    if (path == "/short") return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a little";
    if (path == "/badchunk") return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nxx\r\n0\r\n\r\n";
    // Chunk sizes are hexadecimal: 40 announces 64 bytes, and five arrive.
    if (path == "/cutchunk") return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\nshort";
    if (path == "/nohead") return "garbage without a head";
    return "not http at all\r\n\r\n";
  });
  for (const char* path : {"/short", "/badchunk", "/cutchunk", "/nohead", "/other"}) {
    THttpResponse r = HttpGet(server.Url(path), 2000);
    EXPECT_FALSE(r.Ok) << path;
    EXPECT_FALSE(r.Error.empty()) << path;
  }
}

TEST(HttpGet, FollowsRedirectsUpToFive) {
  TTestHttpServer server([](const std::string& path, const std::string&) -> std::string {
    if (path.rfind("/hop", 0) == 0) {
      // Counts down to /hop0, which leads to the final page. /hop4 therefore takes five redirects:
      // to hop3, hop2, hop1, hop0 and /final.html.
      int n = std::stoi(path.substr(4));
      std::string next = n == 0 ? "/final.html" : "/hop" + std::to_string(n - 1);
      return "HTTP/1.1 302 Found\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n";
    }
    if (path == "/loop") return "HTTP/1.1 301 Moved\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
    return TTestHttpServer::Ok("arrived");
  });
  THttpResponse r = HttpGet(server.Url("/hop4"), kWaitLimitMs);  // five redirects
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "arrived");
  EXPECT_EQ(r.Url, server.Url("/final.html"));
  r = HttpGet(server.Url("/hop5"), kWaitLimitMs);  // six
  EXPECT_FALSE(r.Ok);
  r = HttpGet(server.Url("/loop"), kWaitLimitMs);
  EXPECT_FALSE(r.Ok);
}

TEST(HttpGet, FailsQuicklyWithoutAServerAndInTimeWithASilentOne) {
  // A port nobody listens on: refused at once.
  int freePort;
  {
    TTestHttpServer probe([](const std::string&, const std::string&) { return std::string("x"); });
    freePort = probe.Port();
  }
  auto t = Clock::now();
  THttpResponse r = HttpGet("http://127.0.0.1:" + std::to_string(freePort) + "/", 3000);
  EXPECT_FALSE(r.Ok);
  // Far below the 3000 ms limit, so the refusal itself must have ended the fetch.
  EXPECT_LT(MsSince(t), 1000);

  TTestHttpServer silent([](const std::string&, const std::string&) { return std::string(); });
  t = Clock::now();
  r = HttpGet(silent.Url("/never"), 400);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "timed out");
  long long took = MsSince(t);
  // The lower bound shows that the fetcher really waited for the silent server; it lies a little
  // under the 400 ms limit to allow for timer rounding.
  EXPECT_GE(took, 350);
  EXPECT_LT(took, 1500);

  // Other schemes are not attempted.
  t = Clock::now();
  // A server does listen on this port, so the failure comes from the scheme and not from the
  // connection.
  r = HttpGet("ftp://127.0.0.1:" + std::to_string(silent.Port()) + "/", 3000);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "unsupported address");
  EXPECT_LT(MsSince(t), 100);
}

TEST(HttpGet, CancelEndsTheWait) {
  TTestHttpServer silent([](const std::string&, const std::string&) { return std::string(); });
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    cancel = true;
  });
  auto t = Clock::now();
  // With a limit of 10 seconds, an end within 1.5 seconds can only come from the cancel set after
  // 150 ms.
  THttpResponse r = HttpGet(silent.Url("/"), 10000, &cancel);
  // Joined before the checks, because the thread writes to the local cancel flag and must be
  // finished before both go out of scope.
  stopper.join();
  EXPECT_FALSE(r.Ok);
  EXPECT_LT(MsSince(t), 1500);
}

// Sets an environment variable for the run of a block.
struct TEnvGuard {
  std::string Name;
  TEnvGuard(const char* name, const std::string& value) : Name(name) { ::setenv(name, value.c_str(), 1); }
  ~TEnvGuard() { ::unsetenv(Name.c_str()); }
};

TEST(HttpGet, GoesThroughTheProxyOfTheEnvironmentButNotForLocalAddresses) {
  // A proxy is sent the whole address in the request line, so the path seen here is the full URL.
  // Names under .invalid never resolve, so an answer for one has to come from the proxy.
  TTestHttpServer proxy([](const std::string& path, const std::string&) -> std::string {
    return TTestHttpServer::Ok("via proxy for " + path);
  });
  TTestHttpServer direct([](const std::string&, const std::string&) { return TTestHttpServer::Ok("direct"); });
  TEnvGuard env("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
  // A remote name is asked of the proxy with the whole address.
  THttpResponse r = HttpGet("http://news.invalid/MiniCN_7.html", kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "via proxy for http://news.invalid/MiniCN_7.html");
  // A page on this machine is fetched directly.
  r = HttpGet(direct.Url("/local"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "direct");
}

// An HTTPS server on 127.0.0.1: the openssl tool's own web server, over a
// certificate for 127.0.0.1 made for the test, serving the files of a
// folder.
class TTestHttpsServer {
 public:
  // Dir has to be an absolute path: the child changes into it before openssl opens the certificate
  // and key by the paths built here.
  explicit TTestHttpsServer(const std::filesystem::path& Dir) : FDir(Dir) {
    std::filesystem::create_directories(Dir);
    const std::string key = (Dir / "key.pem").string(), cert = CertFile();
    // The key is written without a passphrase, so the server starts unattended. The address stands
    // in subjectAltName because that is where a client looks for the IP it connected to. The
    // certificate signs itself and so can serve as its own authority.
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                             " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                             key + "' -out '" + cert + "' >/dev/null 2>&1";
    // Leaves FPid at -1 and FReady false, so Ready() reports the failure and the destructor has
    // nothing to stop.
    if (std::system(make.c_str()) != 0) return;
    {
      // Finds a free port and releases it at the end of the block, so that openssl can bind it.
      TTestHttpServer probe([](const std::string&, const std::string&) { return std::string("x"); });
      FPort = probe.Port();
    }
    FPid = ::fork();
    if (FPid == 0) {
      // With -WWW openssl serves files relative to its current folder. A failure ends the child
      // through _exit, which skips the exit handlers and static destructors copied from the test
      // program.
      if (::chdir(Dir.c_str()) != 0) ::_exit(127);
      const std::string accept = "127.0.0.1:" + std::to_string(FPort);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execlp("openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept", accept.c_str(), "-cert",
               cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it takes connections.
    for (auto until = Clock::now() + kWaitLimit; Clock::now() < until && !FReady;) {
      // A new socket for each try, since one whose connect failed is not used again.
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(FPort));
      FReady = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~TTestHttpsServer() {
    // The check matters: a pid of -1 would make kill signal every process it may reach. waitpid
    // then collects the ended child.
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      ::waitpid(FPid, nullptr, 0);
    }
  }
  bool Ready() const { return FReady; }
  std::string CertFile() const { return (FDir / "cert.pem").string(); }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(FPort) + path; }
  // Files can be added while the server runs, as it opens them when asked. The stream closes at
  // the end of the statement, so the content is complete by then.
  void Put(const std::string& name, const std::string& body) const { std::ofstream(FDir / name) << body; }

 private:
  std::filesystem::path FDir;
  int FPort = 0;
  pid_t FPid = -1;
  bool FReady = false;
};

// A fetch still running while the program ends: the browser does not wait
// for its fetch threads at exit, so one may start a fetch after the
// program's static objects are gone. Made here of an object of this file,
// ended after the fetcher's own (its file comes later in the link).
struct TFetchAtExit {
  // Set in the child process of the death test only, so a normal run ends without this fetch.
  bool Armed = false;
  ~TFetchAtExit() {
    // Joined at once, so the program's end waits for the fetch. Its result does not matter, only
    // that it runs without a crash.
    if (Armed) std::thread([] { HttpGet("http://127.0.0.1:1/MiniCN_7.html", 200); }).join();
  }
} gFetchAtExit;

TEST(HttpGetDeathTest, AFetchWhileTheProgramEndsStillFindsTheFetchersSettings) {
  // This style starts the test program afresh for the child instead of continuing from a fork of
  // the running one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit runs the destructors of static objects, and with them the armed fetch. A crash there
  // would replace the exit code 0 that is expected.
  EXPECT_EXIT(
      {
        SetHttpCaFile(std::string(QUILLA_TEST_TMP) + "/authorities/of/the/news/pane.pem");
        gFetchAtExit.Armed = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HttpGet, FetchesSecurePagesSignedByTheTrustedAuthority) {
  TTestHttpsServer secure(std::filesystem::path(QUILLA_TEST_TMP) / "https");
  ASSERT_TRUE(secure.Ready()) << "the openssl tool could not serve HTTPS";
  secure.Put("MiniCN_7.html", "<p>secure news</p>");
  // Resets the authority file on every way out of the test, a failed ASSERT included, because the
  // setting would otherwise carry over into later tests.
  struct TCaGuard {
    ~TCaGuard() { SetHttpCaFile(""); }
  } restore;

  // Signed by nobody the fetcher trusts: refused.
  SetHttpCaFile("");
  THttpResponse r = HttpGet(secure.Url("/MiniCN_7.html"), kWaitLimitMs);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "certificate not trusted");

  // Trusted through the fetcher's authorities.
  SetHttpCaFile(secure.CertFile());
  r = HttpGet(secure.Url("/MiniCN_7.html"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>secure news</p>");
  EXPECT_EQ(r.Url, secure.Url("/MiniCN_7.html"));

  // A plain page that moved to the secure server is followed there.
  TTestHttpServer plain([&](const std::string&, const std::string&) -> std::string {
    return "HTTP/1.1 301 Moved\r\nLocation: " + secure.Url("/MiniCN_7.html") + "\r\nContent-Length: 0\r\n\r\n";
  });
  r = HttpGet(plain.Url("/old.html"), kWaitLimitMs);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "<p>secure news</p>");
  EXPECT_EQ(r.Url, secure.Url("/MiniCN_7.html"));
}

}  // namespace
