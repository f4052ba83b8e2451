// The printer interface the grid printer draws through. The base class
// passes every operation on to the application's current printer, so a
// document drawn through it goes to paper; the page recorder of the preview
// (PrViewEh.h) records the pages instead. One shared instance exists for the
// program's lifetime.
#pragma once

#include "print/Printers.h"

class TVirtualPrinter : public TObject {
  QUILLA_CLASS(TVirtualPrinter, TObject)
 public:
  TVirtualPrinter() = default;
  ~TVirtualPrinter() override = default;

  virtual bool Aborted();
  virtual TCanvas* Canvas();
  virtual TPrinterCapabilities Capabilities();
  virtual TStrings* Fonts();
  virtual HDC Handle();
  virtual int Copies();
  virtual TPrinterOrientation Orientation();
  virtual int PageHeight();
  virtual int PageWidth();
  virtual int PageNumber();
  virtual bool Printing();
  virtual String GetTitle();
  // The whole sheet: the printable size plus the unprintable margin on both
  // sides.
  virtual int FullPageWidth();
  virtual int FullPageHeight();
  virtual int PrinterIndex();
  virtual TStrings* Printers();
  virtual int PixelsPerInchX();
  virtual int PixelsPerInchY();
  virtual void SetPrinterIndex(int Value);
  virtual void SetCopies(int Value);
  virtual void SetOrientation(TPrinterOrientation Value);
  virtual void SetTitle(const String& Value);
  virtual void Abort();
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void NewPage();
  virtual void GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode);
  virtual void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, HANDLE ADeviceMode);
};

// The shared instance (nothing in the program prints through it).
TVirtualPrinter* VirtualPrinter();
