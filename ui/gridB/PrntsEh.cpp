// The printer interface over the application's current printer.
#include "gridB/PrntsEh.h"

#include <memory>

// Hands printer operations on to the object that Printer() returns at the moment of the call, so
// nothing is cached here and the answers follow that object. The sheet sizes and resolutions are
// worked out instead, from GetDeviceCaps on the device context that Handle() gives. They go
// through the virtual PageWidth, PageHeight and Handle, so a derived class that overrides those
// changes these results too. Callers reach the shared object through VirtualPrinter().
QUILLA_IMPLEMENT_CLASS(TVirtualPrinter)

bool TVirtualPrinter::Aborted() { return Printer()->Aborted(); }
TCanvas* TVirtualPrinter::Canvas() { return Printer()->Canvas(); }
TPrinterCapabilities TVirtualPrinter::Capabilities() { return Printer()->Capabilities(); }
TStrings* TVirtualPrinter::Fonts() { return Printer()->Fonts(); }
HDC TVirtualPrinter::Handle() { return Printer()->Handle(); }
int TVirtualPrinter::Copies() { return Printer()->Copies(); }
TPrinterOrientation TVirtualPrinter::Orientation() { return Printer()->Orientation(); }
int TVirtualPrinter::PageHeight() { return Printer()->PageHeight(); }
int TVirtualPrinter::PageWidth() { return Printer()->PageWidth(); }
int TVirtualPrinter::PageNumber() { return Printer()->PageNumber(); }
bool TVirtualPrinter::Printing() { return Printer()->Printing(); }
String TVirtualPrinter::GetTitle() { return Printer()->Title(); }
// PHYSICALOFFSETX is the unprintable strip at the left in device pixels, counted once for each
// side: a printable width of 4800 with an offset of 100 gives 5000.
int TVirtualPrinter::FullPageWidth() { return PageWidth() + 2 * GetDeviceCaps(Handle(), PHYSICALOFFSETX); }
int TVirtualPrinter::FullPageHeight() { return PageHeight() + 2 * GetDeviceCaps(Handle(), PHYSICALOFFSETY); }
int TVirtualPrinter::PrinterIndex() { return Printer()->PrinterIndex(); }
TStrings* TVirtualPrinter::Printers() { return Printer()->Printers(); }
int TVirtualPrinter::PixelsPerInchX() { return GetDeviceCaps(Handle(), LOGPIXELSX); }
int TVirtualPrinter::PixelsPerInchY() { return GetDeviceCaps(Handle(), LOGPIXELSY); }
void TVirtualPrinter::SetPrinterIndex(int Value) { Printer()->SetPrinterIndex(Value); }
void TVirtualPrinter::SetCopies(int Value) { Printer()->SetCopies(Value); }
void TVirtualPrinter::SetOrientation(TPrinterOrientation Value) { Printer()->SetOrientation(Value); }
void TVirtualPrinter::SetTitle(const String& Value) { Printer()->SetTitle(Value); }
void TVirtualPrinter::Abort() { Printer()->Abort(); }
void TVirtualPrinter::BeginDoc() { Printer()->BeginDoc(); }
void TVirtualPrinter::EndDoc() { Printer()->EndDoc(); }
void TVirtualPrinter::NewPage() { Printer()->NewPage(); }

void TVirtualPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode) {
  Printer()->GetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

void TVirtualPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                                 HANDLE ADeviceMode) {
  Printer()->SetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

TVirtualPrinter* VirtualPrinter() {
  // Built on the first call and destroyed at program exit; the unique_ptr keeps ownership, so
  // callers must not delete the pointer they get.
  static std::unique_ptr<TVirtualPrinter> instance = std::make_unique<TVirtualPrinter>();
  return instance.get();
}
