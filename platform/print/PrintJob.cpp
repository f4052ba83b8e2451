// Printer device contexts and their jobs. The drawing layer draws a page
// into the DC's bitmap at the printer's resolution; at the end of each page
// the bitmap becomes one page of a PDF document of the paper's size, placed
// at the unprintable margins. At the end of the job the document is moved
// into the PDF printer's folder, written to the requested file, or handed
// to the print server.
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "gdi/GdiSurface.h"
#include "print/PrintSystem.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

struct PrintDevice {
  TPrinterInfo printer;
  bool noPrinter = false;  // measures only
  DEVMODE mode{};
  TPrintGeometry geo;
  // The job.
  bool inDoc = false;
  bool inPage = false;
  int jobId = 0;
  String title;
  String output;  // requested file, or empty
  String temp;    // the document being written
  cairo_surface_t* pdf = nullptr;
  int pages = 0;
};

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

void DiscardDocument(PrintDevice* d) {
  if (d->pdf) {
    cairo_surface_destroy(d->pdf);
    d->pdf = nullptr;
  }
  if (!d->temp.empty()) {
    std::error_code ec;
    fs::remove(d->temp, ec);
  }
  d->temp.clear();
  d->inDoc = d->inPage = false;
  d->pages = 0;
}

// Fills the page bitmap with paper white.
void ClearPage(HDC hdc) {
  HBITMAP bmp = GdiGetDCBitmap(hdc);
  GdiPixels px;
  if (!bmp || !GdiGetBitmapPixels(bmp, &px)) return;
  cairo_surface_t* s = GdiBitmapSurface(bmp);
  if (s) cairo_surface_flush(s);
  for (int y = 0; y < px.height; ++y)
    std::memset(reinterpret_cast<char*>(px.data) + static_cast<size_t>(y) * px.stride, 0xFF,
                static_cast<size_t>(px.width) * 4);
  if (s) cairo_surface_mark_dirty(s);
}

// The smallest rectangle holding every pixel that is not paper white;
// empty for a blank page.
RECT InkBox(const GdiPixels& px) {
  RECT box{px.width, px.height, 0, 0};
  for (int y = 0; y < px.height; ++y) {
    const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(px.data) +
                                                                        static_cast<size_t>(y) * px.stride);
    int x = 0;
    while (x < px.width && (row[x] & 0xFFFFFF) == 0xFFFFFF) ++x;
    if (x == px.width) continue;
    int right = px.width;
    while ((row[right - 1] & 0xFFFFFF) == 0xFFFFFF) --right;
    box.left = std::min<LONG>(box.left, x);
    box.right = std::max<LONG>(box.right, right);
    box.top = std::min<LONG>(box.top, y);
    box.bottom = y + 1;
  }
  if (box.right <= box.left) return {};
  return box;
}

// A copy of part of the page, which the PDF document keeps until it has
// written it out; the page bitmap itself is drawn on again for the next page.
cairo_surface_t* CopyPart(const GdiPixels& px, const RECT& r) {
  int w = r.right - r.left, h = r.bottom - r.top;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * stride,
                reinterpret_cast<const char*>(px.data) + static_cast<size_t>(r.top + y) * px.stride + r.left * 4,
                static_cast<size_t>(w) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

double ToPoints(int px, int dpi) { return px * 72.0 / dpi; }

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
  if (copies > 1 && (d->mode.dmFields & DM_COLLATE))
    numOptions = cupsAddOption("collate", d->mode.dmCollate ? "true" : "false", numOptions, &options);
  const String& queue = d->printer.Name;
  int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.substr(0, queue.find('/')).c_str(), d->temp.c_str(),
                           d->title.empty() ? "Document" : d->title.c_str(), numOptions, options);
  cupsFreeOptions(numOptions, options);
  return job > 0 ? job : SP_ERROR;
}

}  // namespace

HDC PrintCreateDC(const String& name, const DEVMODE* mode) {
  auto dev = std::make_unique<PrintDevice>();
  String wanted = name.empty() ? PrintDefaultPrinter() : name;
  if (wanted.empty()) {
    if (!name.empty()) return nullptr;
    dev->noPrinter = true;
    dev->geo = PrintNoPrinterGeometry();
  } else {
    if (!PrintFindPrinter(wanted, &dev->printer)) return nullptr;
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
  const TPrintGeometry& g = dev->geo;
  HDC dc = GdiCreatePrinterDC(g.PageWidth, g.PageHeight, g.Dpi, g.OffsetX, g.OffsetY);
  if (!dc) return nullptr;
  std::lock_guard lock(Lock());
  Devices()[dc] = std::move(dev);
  return dc;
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
  DiscardDocument(dev.get());
  return DeleteDC(hdc);
}

int StartDoc(HDC hdc, const DOCINFO* info) {
  std::lock_guard lock(Lock());
  PrintDevice* d = Find(hdc);
  if (!d || d->noPrinter || d->inDoc) return SP_ERROR;
  d->title = info && info->lpszDocName ? info->lpszDocName : "";
  d->output = info && info->lpszOutput ? info->lpszOutput : "";
  int job = g_nextJob++;
  String part = "." + IntToStr(static_cast<int>(getpid())) + "-" + IntToStr(job) + ".part";
  if (!d->output.empty()) {
    fs::path out(d->output);
    d->temp = (out.parent_path() / ("." + out.filename().string() + part)).string();
  } else if (d->printer.Kind == TPrinterKind::Pdf) {
    d->temp = (fs::path(PrintPdfFolder()) / (".print" + part)).string();
  } else {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    d->temp = (tmp / ("quilla-print" + part)).string();
  }
  const TPrintGeometry& g = d->geo;
  d->pdf = cairo_pdf_surface_create(d->temp.c_str(), ToPoints(g.PaperWidth(), g.Dpi), ToPoints(g.PaperHeight(), g.Dpi));
  if (cairo_surface_status(d->pdf) != CAIRO_STATUS_SUCCESS) {
    DiscardDocument(d);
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
  ClearPage(hdc);
  d->inPage = true;
  return 1;
}

namespace {

int EndPageLocked(HDC hdc, PrintDevice* d) {
  if (!d || !d->inDoc || !d->inPage) return SP_ERROR;
  d->inPage = false;
  HBITMAP bmp = GdiGetDCBitmap(hdc);
  GdiPixels px;
  if (!bmp || !GdiGetBitmapPixels(bmp, &px)) return SP_ERROR;
  if (cairo_surface_t* s = GdiBitmapSurface(bmp)) cairo_surface_flush(s);
  const TPrintGeometry& g = d->geo;
  RECT ink = InkBox(px);
  cairo_surface_t* part = nullptr;
  if (!IsRectEmpty(&ink)) {
    part = CopyPart(px, ink);
    cairo_t* cr = cairo_create(d->pdf);
    cairo_scale(cr, 72.0 / g.Dpi, 72.0 / g.Dpi);
    cairo_translate(cr, g.OffsetX + ink.left, g.OffsetY + ink.top);
    cairo_rectangle(cr, 0, 0, ink.right - ink.left, ink.bottom - ink.top);
    cairo_clip(cr);
    cairo_set_source_surface(cr, part, 0, 0);
    // Device pixels stay sharp: no smoothing between them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // Released once the page is out, so that the document need not keep a
  // copy of it.
  cairo_surface_show_page(d->pdf);
  if (part) cairo_surface_destroy(part);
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
  if (ok && pages > 0) {
    std::error_code ec;
    if (!d->output.empty()) {
      fs::rename(d->temp, d->output, ec);
      ok = !ec;
    } else if (d->printer.Kind == TPrinterKind::Pdf) {
      fs::rename(d->temp, PdfPrinterTarget(d->title), ec);
      ok = !ec;
    } else {
      ok = SubmitToServer(d) > 0;
    }
  }
  // A document without pages prints nothing; that is not a failure.
  DiscardDocument(d);
  return ok ? job : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  std::lock_guard lock(Lock());
  PrintDevice* d = Find(hdc);
  if (!d || !d->inDoc) return SP_ERROR;
  DiscardDocument(d);
  return 1;
}
