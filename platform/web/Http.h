// The page fetcher of the news pane: GET over http:// and https:// through
// libcurl, redirects followed up to five times, chunked and length-delimited
// bodies, the proxy named by the environment (http_proxy, https_proxy,
// no_proxy; local addresses never go through it), and one overall time
// limit. It blocks the calling thread, so the browser runs it in the
// background.
#pragma once

#include <atomic>

#include "rtl/System.h"

struct THttpResponse {
  bool Ok = false;      // a response was read completely
  int Status = 0;       // the final status code
  String Error;         // why there is no response
  String Url;           // the final address, after redirects
  String ContentType;   // the Content-Type header
  std::string Body;     // the body bytes, undecoded
};

struct THttpUrl {
  String Host;
  int Port = 80;
  String Path = "/";  // with the query
  bool Secure = false;  // https://
};

// Splits an http:// or https:// address; false for anything else.
bool ParseHttpUrl(const String& Url, THttpUrl& Out);

// Fetches an address within TimeoutMs milliseconds in total. Cancel, when
// given, is checked at least every 50 ms and ends the fetch early.
THttpResponse HttpGet(const String& Url, int TimeoutMs, const std::atomic<bool>* Cancel = nullptr);

// The certificate authorities (a PEM file) that a secure page's certificate
// must be signed by; empty (the default) for the system's own.
void SetHttpCaFile(const String& Path);
String HttpCaFile();

// The charset parameter of a Content-Type value, lower case, or "".
String HttpCharset(const String& ContentType);
