// The class library's printer object: the printers of the machine, the
// selected one with its settings, and a canvas on its device context for
// drawing the pages of a job. `Printer()` is the application's current
// printer; `SetPrinter` puts another printer object in its place.
#pragma once

#include <memory>
#include <vector>

#include "classes/Sets.h"
#include "print/PrintSystem.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

QUILLA_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientation { poPortrait, poLandscape };
enum TPrinterCapability { pcCopies, pcOrientation, pcCollation };
using TPrinterCapabilities = Set<TPrinterCapability>;

class TPrinter : public TObject {
  QUILLA_CLASS(TPrinter, TObject)
 public:
  TPrinter();
  ~TPrinter() override;

  // A job: BeginDoc starts the document and its first page, NewPage ends a
  // page and starts the next, EndDoc ends the last page and the document
  // (EPrinter when it could not be written or handed to the printer), Abort
  // discards the document. Each raises EPrinter when called in the wrong
  // state ("Printing in progress", "Printing not in progress").
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  // Reads the printer list again (the selection is kept by name).
  void Refresh();

  // The selected printer's device name, driver and port, and a handle to its
  // settings (a DEVMODE owned by this object, valid until the selection or
  // settings change).
  void GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode);
  // Selects the printer named ADevice (EPrinter "Printer selected is not
  // valid" when there is none of that name) with a copy of the settings in
  // ADeviceMode (nullptr: the printer's defaults).
  void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, HANDLE ADeviceMode);

  // True from Abort until the next BeginDoc.
  bool Aborted() const { return FAborted; }
  TCanvas* Canvas();
  TPrinterCapabilities Capabilities();
  int Copies();
  void SetCopies(int Value);
  // Font families of the printer.
  TStrings* Fonts();
  // The printer's device context (with no printer installed, one with the
  // fixed geometry of that case).
  HDC Handle();
  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation Value);
  // The printable area in device pixels.
  int PageHeight();
  int PageWidth();
  // 1 for the first page of a job, 0 outside a job.
  int PageNumber() const { return FPageNumber; }
  // The selected printer's index in Printers (the default printer until one
  // is chosen; -1 when there is no printer, or none to take unasked, see
  // ListTrouble). Setting -1 selects the default.
  int PrinterIndex();
  void SetPrinterIndex(int Value);
  bool Printing() const { return FPrinting; }
  TStrings* Printers();
  // Why the list holds none of the print server's queues though it has
  // some (PrintListTrouble of its last reading); empty when it was read.
  // No printer is then selected until one is chosen.
  const String& ListTrouble() const { return FListTrouble; }
  // The job's title: the document name of the next job.
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }

 private:
  class TPrinterCanvas;
  void CheckPrinting(bool Value) const;
  void LoadPrinters();
  [[noreturn]] void Fail(const char* Fallback);
  void SelectIndex(int Index, const DEVMODE* Mode);
  void FreeHandle();
  const TPrintDeviceInfo* Selected();

  std::vector<TPrintDeviceInfo> FInfos;
  String FListTrouble;
  bool FLoaded = false;
  std::unique_ptr<TStringList> FPrinters;
  std::unique_ptr<TStringList> FFonts;
  int FPrinterIndex = -1;
  DEVMODE FDevMode{};
  HDC FDC = nullptr;
  DEVMODE FDCMode{};  // the settings FDC was made with
  std::unique_ptr<TCanvas> FCanvas;
  String FTitle;
  bool FPrinting = false;
  bool FAborted = false;
  int FPageNumber = 0;
};

// Tells the person at the screen that a print failed and why, in a message
// box: "打印失败：" and the reason (the message of the printer's exception,
// in Chinese). Every way of printing calls it on failure and counts
// nothing as printed.
void ShowPrintFailure(const String& Reason);

// The application's current printer, created on first use; it lives until
// the program ends.
TPrinter* Printer();
// Makes NewPrinter the current printer and returns the previous one, which
// the caller then owns (and typically puts back later).
TPrinter* SetPrinter(TPrinter* NewPrinter);
