#include <gtest/gtest.h>

#include <chrono>

#include "TestHttpServer.h"
#include "web/Http.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(HttpUrl, SplitsPlainAddressesOnly) {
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
      {"https://secure.example/", false, "", 0, ""},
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
  }
  EXPECT_EQ(HttpCharset("text/html; charset=GB2312"), "gb2312");
  EXPECT_EQ(HttpCharset("text/html;charset=\"utf-8\"; x=y"), "utf-8");
  EXPECT_EQ(HttpCharset("text/html"), "");
}

TEST(HttpGet, ReadsBodiesByLengthChunksAndEndOfStream) {
  TTestHttpServer server([](const std::string& path, const std::string&) -> std::string {
    if (path == "/length")
      return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 36\r\n\r\n"
             "<p>by length</p>trailing junk is cut and this is beyond the length";
    if (path == "/chunked")
      return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\n\r\n";
    if (path == "/close") return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end";
    if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    return "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n";
  });
  THttpResponse r = HttpGet(server.Url("/length"), 3000);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, "<p>by length</p>trailing junk is cut");
  EXPECT_EQ(r.ContentType, "text/html; charset=utf-8");
  // The request is a plain GET with Host and Connection: close.
  std::string req = server.LastRequest();
  EXPECT_EQ(req.rfind("GET /length HTTP/1.1\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("\r\nConnection: close\r\n"), std::string::npos) << req;

  r = HttpGet(server.Url("/chunked"), 3000);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "hello, world");
  r = HttpGet(server.Url("/close"), 3000);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "until the end");
  r = HttpGet(server.Url("/missing"), 3000);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Status, 404);
}

TEST(HttpGet, BrokenAnswersAreFailuresNotPages) {
  TTestHttpServer server([](const std::string& path, const std::string&) -> std::string {
    if (path == "/short") return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a little";
    if (path == "/badchunk") return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nxx\r\n0\r\n\r\n";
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
      int n = std::stoi(path.substr(4));
      std::string next = n == 0 ? "/final.html" : "/hop" + std::to_string(n - 1);
      return "HTTP/1.1 302 Found\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n";
    }
    if (path == "/loop") return "HTTP/1.1 301 Moved\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
    return TTestHttpServer::Ok("arrived");
  });
  THttpResponse r = HttpGet(server.Url("/hop4"), 3000);  // five redirects
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "arrived");
  EXPECT_EQ(r.Url, server.Url("/final.html"));
  r = HttpGet(server.Url("/hop5"), 3000);  // six
  EXPECT_FALSE(r.Ok);
  r = HttpGet(server.Url("/loop"), 3000);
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
  EXPECT_LT(MsSince(t), 1000);

  TTestHttpServer silent([](const std::string&, const std::string&) { return std::string(); });
  t = Clock::now();
  r = HttpGet(silent.Url("/never"), 400);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "timed out");
  long long took = MsSince(t);
  EXPECT_GE(took, 350);
  EXPECT_LT(took, 1500);

  // A secure address is not attempted.
  t = Clock::now();
  EXPECT_FALSE(HttpGet("https://127.0.0.1:1/", 3000).Ok);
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
  THttpResponse r = HttpGet(silent.Url("/"), 10000, &cancel);
  stopper.join();
  EXPECT_FALSE(r.Ok);
  EXPECT_LT(MsSince(t), 1500);
}

}  // namespace
