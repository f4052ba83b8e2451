// The printers of the machine: the print server's queues, when a print
// server answers, and always our own "PDF" printer, which writes each
// document as a PDF file into a folder (the user's documents folder, or
// the folder named by QUILLA_PRINT_DIR). Also what the print and
// printer-setup dialogs list (names, default printer, paper sizes), and the
// creation of printer device contexts.
#pragma once

#include <vector>

#include "print/WinSpool.h"
#include "rtl/System.h"

// Name of our own PDF printer.
inline const String kPdfPrinterName = "PDF";

struct TPaperInfo {
  short Id = DMPAPER_USER;  // DMPAPER_ value, DMPAPER_USER when none fits
  String Name;              // "A4", "Letter", "80mm 卷纸", or the size ("100 x 150 mm")
  String Media;             // the print server's name of the paper; empty for the PDF printer
  int Width = 0;            // portrait, tenths of a millimetre
  int Height = 0;
  int MarginX = 0;  // unprintable margin at each side, tenths of a millimetre
  int MarginY = 0;
  bool operator==(const TPaperInfo&) const = default;
};

enum class TPrinterKind { Pdf, Server };

struct TPrintDeviceInfo {
  String Name;
  String Driver;  // "PDF" or "CUPS"
  String Port;    // the output folder of the PDF printer, the queue's device otherwise
  TPrinterKind Kind = TPrinterKind::Pdf;
  bool IsDefault = false;
  int Dpi = 300;
  std::vector<TPaperInfo> Papers;  // at least one
  int DefaultPaper = 0;            // index into Papers
  bool operator==(const TPrintDeviceInfo&) const = default;
};

// The printers, the server's queues first (in the server's order), then the
// PDF printer unless it is disabled. Asks the server each time.
std::vector<TPrintDeviceInfo> PrintListPrinters();
// Names of the printers, in list order.
std::vector<String> PrintPrinterNames();
// The default printer: the server's default queue, else the PDF printer;
// empty when there is no printer at all, and when the print server took the
// connection but did not tell its queues (PrintListTrouble).
String PrintDefaultPrinter();
// Why the printer list last read on this thread lacks the print server's
// queues, in the user's words ("无法读取打印服务器的打印机列表：打印服务器没有回应"):
// the server took the connection and did not answer in time. Empty when the
// server answered, or when there is no server to reach at all (then the
// PDF printer is the machine's printer).
String PrintListTrouble();
// The paper sizes of a printer (empty for an unknown printer).
std::vector<TPaperInfo> PrintPaperSizes(const String& printer);
// Looks a printer up by name (case-insensitive); false when unknown.
bool PrintFindPrinter(const String& name, TPrintDeviceInfo* out);

// Why the last failed call of this thread into the print system failed, in
// words for the person at the counter ("打印机“LASERQ”不接受打印任务"); empty
// when the call did not say. Set by PrintCreateDC and EndDoc.
String PrintLastError();
void PrintSetLastError(const String& reason);

// Every request to the print server gives up after this many seconds without
// an answer: a server that is stopped or unreachable never holds the program
// longer than that.
constexpr int kPrintServerTimeoutSeconds = 3;

// Includes or leaves out our PDF printer (on by default). With it left out
// and no print server, the machine has no printer.
void PrintSetPdfPrinterEnabled(bool enabled);
bool PrintPdfPrinterEnabled();

// The folder the PDF printer writes into: QUILLA_PRINT_DIR when set, else
// the user's documents folder (XDG_DOCUMENTS_DIR of the user-dirs file,
// else ~/Documents). Created when missing.
String PrintPdfFolder();
// A document title made fit for a file name: no path separators, control
// or reserved characters, no leading/trailing blanks or dots, at most 100
// bytes, "Document" when nothing is left.
String PrintSafeFileName(const String& title);

// Called on the printing thread, after the lock of the print jobs is let go,
// with the full name of each file the PDF printer has written into its
// folder: the program tells the person where the printout went. None by
// default (tests print silently).
using TPdfWrittenHandler = void (*)(const String& file);
void PrintSetPdfWrittenHandler(TPdfWrittenHandler handler);

// The page geometry of a printer device, in device pixels.
struct TPrintGeometry {
  int Dpi = 600;
  int PageWidth = 0;  // printable area
  int PageHeight = 0;
  int OffsetX = 0;  // unprintable margin at each side
  int OffsetY = 0;
  int PaperWidth() const { return PageWidth + 2 * OffsetX; }
  int PaperHeight() const { return PageHeight + 2 * OffsetY; }
};

// The geometry used when no printer is installed, so that page layout and
// preview still work: 600 dpi, 4676 x 6744 printable, offsets 130/150.
TPrintGeometry PrintNoPrinterGeometry();

// The geometry of `printer` with the settings of `mode` (paper, orientation;
// nullptr: the printer's defaults).
TPrintGeometry PrintGeometry(const TPrintDeviceInfo& printer, const DEVMODE* mode);
// The printer's default settings.
DEVMODE PrintDefaultMode(const TPrintDeviceInfo& printer);

// A printer DC for the named printer with the given settings (nullptr: its
// defaults). With no printer at all and an empty name, a DC with the
// no-printer geometry, which measures but cannot start a job. nullptr for
// an unknown printer. Free with PrintDeleteDC.
HDC PrintCreateDC(const String& printer, const DEVMODE* mode);
// The same for a printer as a list just read has it, without asking the
// print server again.
HDC PrintCreateDCFor(const TPrintDeviceInfo& printer, const DEVMODE* mode);
BOOL PrintDeleteDC(HDC hdc);
