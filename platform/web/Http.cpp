/*
 * Runs a blocking GET through libcurl and reports the outcome in a THttpResponse. HttpGet first
 * checks the address with ParseHttpUrl, then drives a multi handle in short steps until the
 * transfer ends, the deadline passes or the caller cancels, while WriteBody gathers the bytes up
 * to a size limit. The handles and the body are local to each call, so fetches on several threads
 * share just the certificate path, which a lock guards, and libcurl's one-time initialisation. A
 * new path set with SetHttpCaFile therefore reaches fetches that start afterwards.
 */
#include "web/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// A body larger than this is refused: no page of the news pane comes near.
constexpr size_t kMaxBody = 64u * 1024 * 1024;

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

// The fetcher's settings. Never destroyed: the browser does not wait for
// its fetch threads when the program ends, and one may still start a fetch
// while the program's static objects are being destroyed.
struct TSettings {
  std::mutex Lock;
  String CaFile;
};
TSettings& Settings() {
  static TSettings* settings = new TSettings;
  return *settings;
}

void GlobalInit() {
  static std::once_flag once;
  // Fetches can start on several threads at once, and call_once makes the later ones wait until
  // the first has finished libcurl's global set-up.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TEasyFree {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct TMultiFree {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct TSlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct TBody {
  std::string Bytes;
  bool TooLarge = false;
};

size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
  auto* body = static_cast<TBody*>(User);
  const size_t n = Size * Count;
  // The size is tested before the bytes are appended, so Bytes stays within kMaxBody. Returning 0
  // makes libcurl fail the transfer with a write error, and TooLarge lets HttpGet report the real
  // reason instead.
  if (body->Bytes.size() + n > kMaxBody) {
    body->TooLarge = true;
    return 0;  // ends the transfer
  }
  body->Bytes.append(Data, n);
  return n;
}

// The hosts the environment keeps away from the proxy, and the local ones
// besides: a page on this machine is never fetched through another.
String NoProxyList() {
  const char* env = std::getenv("no_proxy");
  if (!env || !*env) env = std::getenv("NO_PROXY");
  String list = env ? Trim(env) : String();
  // A lone star tells libcurl to bypass the proxy for every host. With more names appended it
  // would no longer be that special value, so it is returned as it stands.
  if (list == "*") return list;
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

String ErrorText(CURLcode Code) {
  switch (Code) {
    case CURLE_OPERATION_TIMEDOUT: return "timed out";
    case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "host not found";
    case CURLE_COULDNT_CONNECT: return "cannot connect";
    case CURLE_PARTIAL_FILE: return "incomplete response";
    case CURLE_UNSUPPORTED_PROTOCOL: return "unsupported address";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return "certificate not trusted";
    default: return curl_easy_strerror(Code);
  }
}

}  // namespace

bool ParseHttpUrl(const String& Url, THttpUrl& Out) {
  String u = Trim(Url);
  const String scheme = Lower(u.substr(0, 8));
  if (scheme.rfind("http://", 0) == 0) {
    Out.Secure = false;
    u = u.substr(7);
  } else if (scheme == "https://") {
    Out.Secure = true;
    u = u.substr(8);
  } else {
    return false;
  }
  const int defaultPort = Out.Secure ? 443 : 80;
  size_t slash = u.find_first_of("/?#");
  String hostPort = slash == String::npos ? u : u.substr(0, slash);
  String path = slash == String::npos ? "/" : u.substr(slash);
  size_t hash = path.find('#');
  if (hash != String::npos) path.resize(hash);
  if (path.empty() || path[0] != '/') path = "/" + path;
  size_t at = hostPort.rfind('@');
  if (at != String::npos) hostPort = hostPort.substr(at + 1);
  Out.Port = defaultPort;
  if (!hostPort.empty() && hostPort[0] == '[') {  // [v6 address]:port
    size_t close = hostPort.find(']');
    if (close == String::npos) return false;
    Out.Host = hostPort.substr(1, close - 1);
    String rest = hostPort.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      String port = rest.substr(1);
      // Five digits at most keep std::stoi within the range of an int; the check at the end then
      // turns away 0 and numbers above 65535.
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
  resp.Url = Url;
  THttpUrl parsed;
  if (!ParseHttpUrl(Url, parsed)) {
    resp.Error = "unsupported address";
    return resp;
  }
  GlobalInit();
  const long timeout = std::max(1, TimeoutMs);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
  std::unique_ptr<CURL, TEasyFree> easy(curl_easy_init());
  std::unique_ptr<CURLM, TMultiFree> multi(curl_multi_init());
  if (!easy || !multi) {
    resp.Error = "out of memory";
    return resp;
  }
  CURL* e = easy.get();
  TBody body;
  // libcurl keeps a pointer to this list rather than a copy, so the list has to live until the
  // transfer is over.
  std::unique_ptr<curl_slist, TSlistFree> headers(curl_slist_append(nullptr, "Connection: close"));
  const String noProxy = NoProxyList();
  const String caFile = HttpCaFile();
  const String address = Trim(Url);
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Quilla");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_multi_add_handle(multi.get(), e);

  // Driven step by step so that a cancel is seen within 50 ms, also while
  // the server says nothing.
  bool cancelled = false, timedOut = false;
  int running = 1;
  while (running) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (!running) break;
    if (Cancel && *Cancel) {
      cancelled = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), nullptr);
  }
  CURLcode result = CURLE_OK;
  bool finished = false;
  int queued = 0;
  // The transfer's own result arrives as a message, not as the return value of curl_multi_perform.
  // No message means the loop was left before the transfer ended.
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
      result = msg->data.result;
      finished = true;
    }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // The strings libcurl returns here belong to the easy handle, so they are copied into the
  // response while the handle still exists.
  char* effective = nullptr;
  if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) resp.Url = effective;
  char* type = nullptr;
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) resp.ContentType = type;
  curl_multi_remove_handle(multi.get(), e);
  resp.Status = static_cast<int>(status);
  // The order decides which reason is given: a cancel or the deadline comes before libcurl's
  // result, and the size limit before the write error it caused. Status, address and content type
  // are filled in on failure too, but the body is handed over on success alone.
  if (cancelled) {
    resp.Error = "cancelled";
  } else if (timedOut || (!finished && Clock::now() >= deadline)) {
    resp.Error = "timed out";
  } else if (!finished) {
    resp.Error = "transfer failed";
  } else if (body.TooLarge) {
    resp.Error = "too large";
  } else if (result != CURLE_OK) {
    resp.Error = ErrorText(result);
  } else {
    // A 404 page also ends up here with Ok set, because libcurl does not count an HTTP error
    // status as a failure unless asked to; callers have to look at Status.
    resp.Body.swap(body.Bytes);
    resp.Ok = true;
  }
  return resp;
}

void SetHttpCaFile(const String& Path) {
  std::lock_guard<std::mutex> g(Settings().Lock);
  Settings().CaFile = Path;
}

String HttpCaFile() {
  // Returns a copy made under the lock, so HttpGet can go on using its path while another thread
  // sets a new one.
  std::lock_guard<std::mutex> g(Settings().Lock);
  return Settings().CaFile;
}
