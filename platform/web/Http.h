// A small HTTP/1.1 client for plain http:// pages: GET with Host and
// Connection: close, bodies by Content-Length, chunks or end of stream,
// redirects followed up to five times, and one overall time limit. It
// blocks the calling thread, so the browser runs it in the background.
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
};

// Splits an http:// address; false for anything else (https:// included).
bool ParseHttpUrl(const String& Url, THttpUrl& Out);

// Fetches an address within TimeoutMs milliseconds in total. Cancel, when
// given, is checked between reads and ends the fetch early.
THttpResponse HttpGet(const String& Url, int TimeoutMs, const std::atomic<bool>* Cancel = nullptr);

// The charset parameter of a Content-Type value, lower case, or "".
String HttpCharset(const String& ContentType);
