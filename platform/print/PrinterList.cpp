// The printer list: the print server's queues and our PDF printer, their
// papers, and the page geometry they give.
#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "print/PrintServerConnection.h"
#include "print/PrintSystem.h"
#include "rtl/SysUtils.h"
#include "shell/ShellApi.h"

namespace {

std::atomic<bool> g_pdfEnabled{true};

const char* const kNoAnswer = "打印服务器没有回应";

thread_local String t_lastError;
// Why this thread's last reading of the queues found none of the server's:
// empty when the server answered.
thread_local String t_serverTrouble;

// Paper sizes we know by name, in tenths of a millimetre, portrait.
struct KnownPaper {
  short id;
  const char* name;
  int width, height;
};
constexpr KnownPaper kKnownPapers[] = {
    {DMPAPER_A4, "A4", 2100, 2970},       {DMPAPER_A5, "A5", 1480, 2100},
    {DMPAPER_A3, "A3", 2970, 4200},       {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
    {DMPAPER_LETTER, "Letter", 2159, 2794}, {DMPAPER_LEGAL, "Legal", 2159, 3556},
};

TPaperInfo Known(const KnownPaper& k) {
  TPaperInfo p;
  p.Id = k.id;
  p.Name = k.name;
  p.Width = k.width;
  p.Height = k.height;
  return p;
}

int MmToPx(int tenthsMm, int dpi) { return static_cast<int>(std::lround(tenthsMm * dpi / 254.0)); }

TPrintDeviceInfo PdfPrinter() {
  TPrintDeviceInfo p;
  p.Name = kPdfPrinterName;
  p.Driver = "PDF";
  p.Kind = TPrinterKind::Pdf;
  p.Dpi = 300;
  for (const KnownPaper& k : kKnownPapers) p.Papers.push_back(Known(k));
  p.DefaultPaper = 0;  // A4
  return p;
}

// A server medium as one of our papers: its size (hundredths of a
// millimetre) matched against the known sizes within a millimetre, named as
// people name it: "A4", "Letter", "80mm 卷纸", else its size in millimetres.
TPaperInfo ServerPaper(const cups_size_t& size) {
  TPaperInfo p;
  p.Width = (size.width + 5) / 10;
  p.Height = (size.length + 5) / 10;
  if (p.Width > p.Height) std::swap(p.Width, p.Height);
  p.MarginX = (std::max(size.left, size.right) + 9) / 10;
  p.MarginY = (std::max(size.top, size.bottom) + 9) / 10;
  p.Media = size.media;
  auto mm = [](int tenths) { return FormatFloat("0.#", tenths / 10.0); };
  p.Name = mm(p.Width) + " x " + mm(p.Height) + " mm";
  for (const KnownPaper& k : kKnownPapers)
    if (std::abs(k.width - p.Width) <= 10 && std::abs(k.height - p.Height) <= 10) {
      p.Id = k.id;
      p.Name = k.name;
      return p;
    }
  for (int roll : {580, 800})
    if (std::abs(p.Width - roll) <= 10) p.Name = mm(roll) + "mm 卷纸";
  return p;
}

TPrintDeviceInfo ServerPrinter(http_t* http, cups_dest_t* dest) {
  TPrintDeviceInfo p;
  p.Name = dest->instance ? String(dest->name) + "/" + dest->instance : String(dest->name);
  p.Driver = "CUPS";
  const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
  p.Port = uri ? uri : "";
  p.Kind = TPrinterKind::Server;
  p.IsDefault = dest->is_default != 0;
  p.Dpi = 300;
  if (cups_dinfo_t* info = cupsCopyDestInfo(http, dest)) {
    int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
      cups_size_t size{};
      if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
      if (size.width <= 0 || size.length <= 0) continue;
      TPaperInfo paper = ServerPaper(size);
      bool dup = std::any_of(p.Papers.begin(), p.Papers.end(), [&](const TPaperInfo& q) { return q.Name == paper.Name; });
      if (!dup) p.Papers.push_back(paper);
    }
    // The queue's own default paper ("media" of the queue); the library's
    // default media is the server's paper of the place, not the queue's.
    cups_size_t def{};
    ipp_attribute_t* queueMedia = cupsFindDestDefault(http, dest, info, "media");
    const char* media = queueMedia ? ippGetString(queueMedia, 0, nullptr) : nullptr;
    if ((media && cupsGetDestMediaByName(http, dest, info, media, CUPS_MEDIA_FLAGS_DEFAULT, &def)) ||
        cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def)) {
      TPaperInfo d = ServerPaper(def);
      for (size_t i = 0; i < p.Papers.size(); ++i)
        if (p.Papers[i].Name == d.Name) {
          p.DefaultPaper = static_cast<int>(i);
          break;
        }
    }
    cupsFreeDestInfo(info);
  }
  if (p.Papers.empty()) {
    // A queue that does not tell its media: assume A4 with common margins.
    TPaperInfo a4 = Known(kKnownPapers[0]);
    a4.MarginX = a4.MarginY = 42;
    p.Papers.push_back(a4);
  }
  return p;
}

// The server's queues; none when it cannot be reached or stops answering
// while they are read (`trouble` then says which).
std::vector<TPrintDeviceInfo> ReadServerPrinters(String& trouble) {
  std::vector<TPrintDeviceInfo> list;
  TPrintServerConnection server;
  if (!server.Http()) {
    trouble = server.Failure(String());
    return list;
  }
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(server.Http(), &dests);
  for (int i = 0; i < n && !server.TimedOut(); ++i) list.push_back(ServerPrinter(server.Http(), &dests[i]));
  cupsFreeDests(n, dests);
  if (server.TimedOut()) {
    list.clear();
    trouble = server.Failure(String());
  }
  return list;
}

// The queues, read on a thread of their own: the caller (the window thread,
// mostly) waits for them a few seconds at most, whatever the print library
// does with a server that takes connections and never answers. A reading
// given up on ends on its own and is thrown away.
std::vector<TPrintDeviceInfo> ServerPrinters() {
  struct Reading {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<TPrintDeviceInfo> list;
    String trouble;
  };
  auto reading = std::make_shared<Reading>();
  std::thread([reading] {
    String trouble;
    std::vector<TPrintDeviceInfo> list = ReadServerPrinters(trouble);
    std::lock_guard lock(reading->mutex);
    reading->list = std::move(list);
    reading->trouble = std::move(trouble);
    reading->finished = true;
    reading->done.notify_all();
  }).detach();
  std::unique_lock lock(reading->mutex);
  if (!reading->done.wait_for(lock, std::chrono::seconds(kPrintServerTimeoutSeconds + 2),
                              [&] { return reading->finished; })) {
    TPrintServerConnection::KeepQuiet();
    t_serverTrouble = kNoAnswer;
    return {};
  }
  t_serverTrouble = reading->trouble;
  return std::move(reading->list);
}

String ReadUserDocumentsDir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  // A documents folder equal to the home folder means "not configured".
  const String v = XdgUserDir("DOCUMENTS");
  if (!v.empty() && std::filesystem::path(v) != std::filesystem::path(home)) return v;
  return std::string(home) + "/Documents";
}

}  // namespace

namespace {
// A server that let a request run out of time is not asked again for a
// little while: every print-related call in that time gives up at once.
constexpr auto kQuietAfterTimeout = std::chrono::seconds(10);
std::mutex g_quietMutex;
String g_quietServer;  // the server given up on, until then
std::chrono::steady_clock::time_point g_quietUntil;

bool Quiet(const String& server) {
  std::lock_guard lock(g_quietMutex);
  return server == g_quietServer && std::chrono::steady_clock::now() < g_quietUntil;
}
}  // namespace

TPrintServerConnection::TPrintServerConnection() {
  // The server named by the environment or the client settings, read anew.
  cupsSetServer(nullptr);
  if (Quiet(cupsServer())) {
    FTimedOut = true;
    return;
  }
  FHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kPrintServerTimeoutSeconds * 1000, nullptr);
  if (FHttp) httpSetTimeout(FHttp, kPrintServerTimeoutSeconds, &TPrintServerConnection::GiveUp, this);
}

TPrintServerConnection::~TPrintServerConnection() {
  if (FHttp) httpClose(FHttp);
}

int TPrintServerConnection::GiveUp(http_t* http, void* self) {
  // Once is enough: the requests that would follow on this connection fail
  // at once instead of waiting out their own limits.
  static_cast<TPrintServerConnection*>(self)->FTimedOut = true;
  httpShutdown(http);
  KeepQuiet();
  return 0;
}

void TPrintServerConnection::KeepQuiet() {
  cupsSetServer(nullptr);
  std::lock_guard lock(g_quietMutex);
  g_quietServer = cupsServer();
  g_quietUntil = std::chrono::steady_clock::now() + kQuietAfterTimeout;
}

int PrintServerSubmit(http_t* http, const String& queue, const String& file, const String& title, int numOptions,
                      cups_option_t* options) {
  // A Print-Job request of our own: the library's job calls ask the server
  // about the queue again on a connection of their own, without our time limit.
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  cupsEncodeOptions2(request, numOptions, options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, numOptions, options, IPP_TAG_JOB);
  ipp_t* response = cupsDoFileRequest(http, request, ("/printers/" + queue).c_str(), file.c_str());
  int job = 0;
  if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(id, 0);
  ippDelete(response);
  return job;
}

String PrintServerMedia(const TPrintDeviceInfo& printer, const DEVMODE& mode) {
  if (printer.Papers.empty()) return String();
  const TPaperInfo* paper = &printer.Papers.at(printer.DefaultPaper);
  if ((mode.dmFields & DM_PAPERSIZE) && mode.dmPaperSize != DMPAPER_USER) {
    for (const TPaperInfo& p : printer.Papers)
      if (p.Id == mode.dmPaperSize) {
        paper = &p;
        break;
      }
  } else if ((mode.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && mode.dmPaperWidth > 0) {
    for (const TPaperInfo& p : printer.Papers)
      if (std::abs(p.Width - mode.dmPaperWidth) <= 10 && std::abs(p.Height - mode.dmPaperLength) <= 10) {
        paper = &p;
        break;
      }
  }
  return paper->Media;
}

String TPrintServerConnection::Failure(const String& queue) const {
  if (FTimedOut) return kNoAnswer;
  if (!FHttp) return "无法连接打印服务器";
  const String printer = "打印机“" + queue + "”";
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return printer + "不接受打印任务";
    case IPP_STATUS_ERROR_NOT_FOUND: return printer + "已不存在";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED: return "打印服务器不允许这次打印";
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_OK: return "无法连接打印服务器";
    default: {
      const char* said = cupsLastErrorString();
      return "打印服务器拒绝了打印任务" + (said && *said ? "（" + String(said) + "）" : String());
    }
  }
}

String PrintLastError() { return t_lastError; }
void PrintSetLastError(const String& reason) { t_lastError = reason; }

String PrintMissingPrinter(const String& name) {
  return !t_serverTrouble.empty() ? t_serverTrouble : "打印机“" + name + "”已不存在";
}

String PrintListTrouble() {
  // A server that cannot be reached at all is a machine without one; one
  // that took the connection and did not answer has queues we do not know.
  return t_serverTrouble == kNoAnswer ? "无法读取打印服务器的打印机列表：" + t_serverTrouble : String();
}

std::vector<TPrintDeviceInfo> PrintListPrinters() {
  std::vector<TPrintDeviceInfo> list = ServerPrinters();
  if (g_pdfEnabled) {
    TPrintDeviceInfo pdf = PdfPrinter();
    pdf.Port = PrintPdfFolder();
    // Not the default in place of a server whose queues could not be read:
    // a document meant for one of them is never made a file unasked.
    pdf.IsDefault = std::none_of(list.begin(), list.end(), [](const TPrintDeviceInfo& p) { return p.IsDefault; }) &&
                    PrintListTrouble().empty();
    list.push_back(pdf);
  }
  return list;
}

std::vector<String> PrintPrinterNames() {
  std::vector<String> names;
  for (const TPrintDeviceInfo& p : PrintListPrinters()) names.push_back(p.Name);
  return names;
}

String PrintDefaultPrinter() {
  std::vector<TPrintDeviceInfo> list = PrintListPrinters();
  for (const TPrintDeviceInfo& p : list)
    if (p.IsDefault) return p.Name;
  return list.empty() || !PrintListTrouble().empty() ? String() : list.front().Name;
}

bool PrintFindPrinter(const String& name, TPrintDeviceInfo* out) {
  for (TPrintDeviceInfo& p : PrintListPrinters())
    if (SameText(p.Name, name)) {
      if (out) *out = std::move(p);
      return true;
    }
  return false;
}

std::vector<TPaperInfo> PrintPaperSizes(const String& printer) {
  TPrintDeviceInfo p;
  if (!PrintFindPrinter(printer, &p)) return {};
  return p.Papers;
}

void PrintSetPdfPrinterEnabled(bool enabled) { g_pdfEnabled = enabled; }
bool PrintPdfPrinterEnabled() { return g_pdfEnabled; }

String PrintPdfFolder() {
  const char* env = std::getenv("QUILLA_PRINT_DIR");
  String dir = (env && *env) ? String(env) : ReadUserDocumentsDir();
  if (dir.empty()) dir = std::filesystem::current_path().string();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

String PrintSafeFileName(const String& title) {
  String s;
  for (unsigned char c : title) {
    if (c < 0x20 || c == 0x7F || String("/\\:*?\"<>|").find(static_cast<char>(c)) != String::npos)
      s += '_';
    else
      s += static_cast<char>(c);
  }
  auto blank = [](char c) { return c == ' ' || c == '.' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  s = s.substr(start);
  if (s.size() > 100) {
    size_t cut = 100;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // keep whole characters
    s.resize(cut);
    while (!s.empty() && blank(s.back())) s.pop_back();
  }
  return s.empty() ? String("Document") : s;
}

TPrintGeometry PrintNoPrinterGeometry() {
  TPrintGeometry g;
  g.Dpi = 600;
  g.PageWidth = 4676;
  g.PageHeight = 6744;
  g.OffsetX = 130;
  g.OffsetY = 150;
  return g;
}

DEVMODE PrintDefaultMode(const TPrintDeviceInfo& printer) {
  DEVMODE dm;
  size_t n = std::min<size_t>(printer.Name.size(), CCHDEVICENAME - 1);
  while (n > 0 && n < printer.Name.size() && (static_cast<unsigned char>(printer.Name[n]) & 0xC0) == 0x80) --n;
  printer.Name.copy(dm.dmDeviceName, n);
  dm.dmDeviceName[n] = 0;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLLATE;
  const TPaperInfo& paper = printer.Papers.at(printer.DefaultPaper);
  dm.dmPaperSize = paper.Id;
  dm.dmPaperWidth = static_cast<short>(paper.Width);
  dm.dmPaperLength = static_cast<short>(paper.Height);
  dm.dmPrintQuality = dm.dmYResolution = static_cast<short>(printer.Dpi);
  return dm;
}

TPrintGeometry PrintGeometry(const TPrintDeviceInfo& printer, const DEVMODE* mode) {
  const TPaperInfo* paper = &printer.Papers.at(printer.DefaultPaper);
  TPaperInfo custom;
  bool landscape = false;
  if (mode) {
    if ((mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize != DMPAPER_USER) {
      for (const TPaperInfo& p : printer.Papers)
        if (p.Id == mode->dmPaperSize) paper = &p;
    } else if ((mode->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && mode->dmPaperWidth > 0 &&
               mode->dmPaperLength > 0) {
      custom = *paper;
      custom.Id = DMPAPER_USER;
      custom.Width = mode->dmPaperWidth;
      custom.Height = mode->dmPaperLength;
      paper = &custom;
    }
    landscape = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  }
  TPrintGeometry g;
  g.Dpi = printer.Dpi;
  int w = MmToPx(paper->Width, g.Dpi), h = MmToPx(paper->Height, g.Dpi);
  int ox = MmToPx(paper->MarginX, g.Dpi), oy = MmToPx(paper->MarginY, g.Dpi);
  if (landscape) {
    std::swap(w, h);
    std::swap(ox, oy);
  }
  g.OffsetX = ox;
  g.OffsetY = oy;
  g.PageWidth = std::max(1, w - 2 * ox);
  g.PageHeight = std::max(1, h - 2 * oy);
  return g;
}
