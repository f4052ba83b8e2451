// Printer device contexts and their jobs. While a page prints, the drawing
// layer draws on the DC as vectors, text and images straight onto the page
// of a PDF document of the paper's size, placed at the unprintable margins.
// At the end of the job the document is moved into the PDF printer's
// folder, written to the requested file, or handed to the print server.
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "gdi/GdiSurface.h"
#include "print/PrintServerConnection.h"
#include "print/PrintSystem.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

struct PrintDevice {
  TPrintDeviceInfo printer;
  bool noPrinter = false;  // measures only
  String noPrinterWhy;     // why it has no printer, when the list said (PrintListTrouble)
  DEVMODE mode{};
  TPrintGeometry geo;
  // The job.
  bool inDoc = false;
  bool inPage = false;
  int jobId = 0;
  String title;
  String output;  // requested file, or empty
  String temp;    // the document being written
  String tempFolder;  // the folder made for it, for the print server
  int fd = -1;        // open on temp while the document is written
  // What the document writer gave and the file has not had yet: the writer
  // gives the document in pieces of a few bytes, each of which would be a
  // call of the system of its own.
  std::string pending;
  bool writeFailed = false;
  cairo_surface_t* pdf = nullptr;
  int pages = 0;
};

std::atomic<TPdfWrittenHandler> g_pdfWritten{nullptr};

// Never destroyed, so that printer objects freed late in the program's
// shutdown still find them.
std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HDC, std::unique_ptr<PrintDevice>>& Devices() {
  static auto* d = new std::map<HDC, std::unique_ptr<PrintDevice>>;
  return *d;
}
std::atomic<int> g_nextJob{1};

PrintDevice* Find(HDC hdc) {
  auto it = Devices().find(hdc);
  return it == Devices().end() ? nullptr : it->second.get();
}

void DiscardDocument(HDC hdc, PrintDevice* d) {
  GdiSetPrinterOutput(hdc, nullptr);
  if (d->pdf) {
    cairo_surface_destroy(d->pdf);
    d->pdf = nullptr;
  }
  if (d->fd >= 0) ::close(d->fd);
  d->fd = -1;
  d->pending.clear();
  d->writeFailed = false;
  std::error_code ec;
  if (!d->temp.empty()) fs::remove(d->temp, ec);
  if (!d->tempFolder.empty()) fs::remove(d->tempFolder, ec);
  d->temp.clear();
  d->tempFolder.clear();
  d->inDoc = d->inPage = false;
  d->pages = 0;
}

double ToPoints(int px, int dpi) { return px * 72.0 / dpi; }

// Makes the file the job's document is written to, new and the account's
// alone (0600, made with O_EXCL under a name no one could choose
// beforehand, so never a file or a link somebody put there): beside the
// file asked for, in the PDF printer's folder, or for the print server in
// a folder made for the job. A name asked for that holds anything but a
// regular file (a link, a FIFO, a device) is refused. The descriptor, or
// -1 with errno.
int MakeJobFile(PrintDevice* d) {
  if (!d->output.empty()) {
    struct stat st {};
    if (::lstat(d->output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
      return -1;
    }
    return CreateTempFileBeside(d->output, d->temp);
  }
  if (d->printer.Kind == TPrinterKind::Pdf)
    return CreateTempFileBeside((fs::path(PrintPdfFolder()) / "print").string(), d->temp);
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  std::string folder = (tmp / "quilla-print-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return -1;
  d->tempFolder = folder;
  d->temp = folder + "/job.pdf";
  return ::open(d->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Writes what the job's document holds back into its file; false when the
// file took it not whole.
bool FlushJob(PrintDevice* d) {
  const char* data = d->pending.data();
  std::size_t length = d->pending.size();
  while (length > 0 && !d->writeFailed) {
    const ssize_t n = ::write(d->fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      d->writeFailed = true;
      break;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  d->pending.clear();
  return !d->writeFailed;
}

// Cairo's writer of the document: into the job's file, in blocks.
cairo_status_t WriteJob(void* closure, const unsigned char* data, unsigned int length) {
  constexpr std::size_t kBlock = 64 * 1024;
  auto* d = static_cast<PrintDevice*>(closure);
  d->pending.append(reinterpret_cast<const char*>(data), length);
  if (d->pending.size() >= kBlock && !FlushJob(d)) return CAIRO_STATUS_WRITE_ERROR;
  return d->writeFailed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The file a finished document of the PDF printer goes to: the title in
// the printer's folder, numbered when that name is taken so that earlier
// printouts are kept.
fs::path PdfPrinterTarget(const String& title) {
  fs::path dir = PrintPdfFolder();
  String base = PrintSafeFileName(title);
  fs::path p = dir / (base + ".pdf");
  for (int n = 2; fs::exists(p); ++n) p = dir / (base + " (" + IntToStr(n) + ").pdf");
  return p;
}

int SubmitToServer(PrintDevice* d) {
  int numOptions = 0;
  cups_option_t* options = nullptr;
  int copies = (d->mode.dmFields & DM_COPIES) && d->mode.dmCopies > 1 ? d->mode.dmCopies : 1;
  numOptions = cupsAddOption("copies", IntToStr(copies).c_str(), numOptions, &options);
  if (copies > 1 && (d->mode.dmFields & DM_COLLATE)) {
    numOptions = cupsAddOption("collate", d->mode.dmCollate ? "true" : "false", numOptions, &options);
    numOptions = cupsAddOption("multiple-document-handling",
                               d->mode.dmCollate ? "separate-documents-collated-copies"
                                                 : "separate-documents-uncollated-copies",
                               numOptions, &options);
  }
  // The paper and orientation the document was laid out for.
  const String media = PrintServerMedia(d->printer, d->mode);
  if (!media.empty()) numOptions = cupsAddOption("media", media.c_str(), numOptions, &options);
  const bool landscape = (d->mode.dmFields & DM_ORIENTATION) && d->mode.dmOrientation == DMORIENT_LANDSCAPE;
  numOptions = cupsAddOption("orientation-requested", landscape ? "4" : "3", numOptions, &options);
  const String& queue = d->printer.Name;
  TPrintServerConnection server;
  int job = server.Http() ? PrintServerSubmit(server.Http(), queue.substr(0, queue.find('/')), d->temp,
                                              d->title.empty() ? "Document" : d->title, numOptions, options)
                          : 0;
  cupsFreeOptions(numOptions, options);
  if (job <= 0) PrintSetLastError(server.Failure(queue));
  return job > 0 ? job : SP_ERROR;
}

// The device of the printer `printer` with the settings `mode`.
void SetUpDevice(PrintDevice* dev, const TPrintDeviceInfo& printer, const DEVMODE* mode) {
  dev->printer = printer;
  dev->mode = PrintDefaultMode(dev->printer);
  if (mode) {
    DWORD f = mode->dmFields;
    if (f & DM_ORIENTATION) dev->mode.dmOrientation = mode->dmOrientation;
    if (f & DM_PAPERSIZE) dev->mode.dmPaperSize = mode->dmPaperSize;
    if (f & (DM_PAPERWIDTH | DM_PAPERLENGTH)) {
      dev->mode.dmPaperWidth = mode->dmPaperWidth;
      dev->mode.dmPaperLength = mode->dmPaperLength;
      if (!(f & DM_PAPERSIZE)) dev->mode.dmPaperSize = DMPAPER_USER;
      dev->mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
    if (f & DM_COPIES) dev->mode.dmCopies = mode->dmCopies;
    if (f & DM_COLLATE) dev->mode.dmCollate = mode->dmCollate;
  }
  dev->geo = PrintGeometry(dev->printer, &dev->mode);
}

HDC AddDevice(std::unique_ptr<PrintDevice> dev) {
  const TPrintGeometry& g = dev->geo;
  HDC dc = GdiCreatePrinterDC(g.PageWidth, g.PageHeight, g.Dpi, g.OffsetX, g.OffsetY);
  if (!dc) return nullptr;
  std::lock_guard lock(Lock());
  Devices()[dc] = std::move(dev);
  return dc;
}

}  // namespace

HDC PrintCreateDC(const String& name, const DEVMODE* mode) {
  auto dev = std::make_unique<PrintDevice>();
  String wanted = name.empty() ? PrintDefaultPrinter() : name;
  if (wanted.empty()) {
    if (!name.empty()) return nullptr;
    dev->noPrinter = true;
    dev->noPrinterWhy = PrintListTrouble();
    dev->geo = PrintNoPrinterGeometry();
  } else {
    TPrintDeviceInfo printer;
    if (!PrintFindPrinter(wanted, &printer)) {
      PrintSetLastError(PrintMissingPrinter(wanted));
      return nullptr;
    }
    SetUpDevice(dev.get(), printer, mode);
  }
  return AddDevice(std::move(dev));
}

HDC PrintCreateDCFor(const TPrintDeviceInfo& printer, const DEVMODE* mode) {
  auto dev = std::make_unique<PrintDevice>();
  SetUpDevice(dev.get(), printer, mode);
  return AddDevice(std::move(dev));
}

BOOL PrintDeleteDC(HDC hdc) {
  std::unique_ptr<PrintDevice> dev;
  {
    std::lock_guard lock(Lock());
    auto it = Devices().find(hdc);
    if (it == Devices().end()) return FALSE;
    dev = std::move(it->second);
    Devices().erase(it);
  }
  DiscardDocument(hdc, dev.get());
  return DeleteDC(hdc);
}

int StartDoc(HDC hdc, const DOCINFO* info) {
  std::lock_guard lock(Lock());
  PrintDevice* d = Find(hdc);
  if (d && d->noPrinter && !d->noPrinterWhy.empty()) PrintSetLastError(d->noPrinterWhy);
  if (!d || d->noPrinter || d->inDoc) return SP_ERROR;
  d->title = info && info->lpszDocName ? info->lpszDocName : "";
  d->output = info && info->lpszOutput ? info->lpszOutput : "";
  int job = g_nextJob++;
  d->fd = MakeJobFile(d);
  if (d->fd < 0) {
    DiscardDocument(hdc, d);
    return SP_ERROR;
  }
  const TPrintGeometry& g = d->geo;
  d->pdf = cairo_pdf_surface_create_for_stream(WriteJob, d, ToPoints(g.PaperWidth(), g.Dpi),
                                               ToPoints(g.PaperHeight(), g.Dpi));
  if (cairo_surface_status(d->pdf) != CAIRO_STATUS_SUCCESS) {
    DiscardDocument(hdc, d);
    return SP_ERROR;
  }
  if (!d->title.empty()) cairo_pdf_surface_set_metadata(d->pdf, CAIRO_PDF_METADATA_TITLE, d->title.c_str());
  d->jobId = job;
  d->inDoc = true;
  d->pages = 0;
  return job;
}

int StartPage(HDC hdc) {
  std::lock_guard lock(Lock());
  PrintDevice* d = Find(hdc);
  if (!d || !d->inDoc || d->inPage) return SP_ERROR;
  // A new page of the document is blank paper: painted white, so that
  // operations which blend with what is under them (inversions, XOR) find
  // paper there rather than nothing.
  cairo_t* cr = cairo_create(d->pdf);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  GdiSetPrinterOutput(hdc, d->pdf);
  d->inPage = true;
  return 1;
}

namespace {

int EndPageLocked(HDC hdc, PrintDevice* d) {
  if (!d || !d->inDoc || !d->inPage) return SP_ERROR;
  d->inPage = false;
  GdiSetPrinterOutput(hdc, nullptr);
  cairo_surface_show_page(d->pdf);
  ++d->pages;
  if (cairo_surface_status(d->pdf) != CAIRO_STATUS_SUCCESS) return SP_ERROR;
  return 1;
}

}  // namespace

int EndPage(HDC hdc) {
  std::lock_guard lock(Lock());
  return EndPageLocked(hdc, Find(hdc));
}

int EndDoc(HDC hdc) {
  String written;
  int result = SP_ERROR;
  {
    std::lock_guard lock(Lock());
    PrintDevice* d = Find(hdc);
    if (!d || !d->inDoc) return SP_ERROR;
    bool ok = true;
    if (d->inPage) ok = EndPageLocked(hdc, d) > 0;
    int job = d->jobId;
    int pages = d->pages;
    cairo_surface_finish(d->pdf);
    ok = ok && cairo_surface_status(d->pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d->pdf);
    d->pdf = nullptr;
    ok = FlushJob(d) && ok;
    ok = ::close(d->fd) == 0 && ok;
    d->fd = -1;
    if (!ok) PrintSetLastError("打印文件无法写入");
    if (ok && pages > 0) {
      std::error_code ec;
      if (!d->output.empty()) {
        fs::rename(d->temp, d->output, ec);
        ok = !ec;
        if (!ok) PrintSetLastError("无法写入文件“" + d->output + "”");
      } else if (d->printer.Kind == TPrinterKind::Pdf) {
        const fs::path target = PdfPrinterTarget(d->title);
        fs::rename(d->temp, target, ec);
        ok = !ec;
        if (ok) written = target.string();
        else PrintSetLastError("无法写入文件“" + target.string() + "”");
      } else {
        ok = SubmitToServer(d) > 0;
      }
    }
    // A document without pages prints nothing; that is not a failure.
    DiscardDocument(hdc, d);
    result = ok ? job : SP_ERROR;
  }
  // The handler may show a window: no lock of the print jobs is held.
  if (TPdfWrittenHandler handler = g_pdfWritten.load(); handler && !written.empty()) handler(written);
  return result;
}

void PrintSetPdfWrittenHandler(TPdfWrittenHandler handler) { g_pdfWritten = handler; }

int AbortDoc(HDC hdc) {
  std::lock_guard lock(Lock());
  PrintDevice* d = Find(hdc);
  if (!d || !d->inDoc) return SP_ERROR;
  DiscardDocument(hdc, d);
  return 1;
}
