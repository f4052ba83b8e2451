// The device libraries of an installation: the receipt printer and the five
// card readers, loaded by name from the program folder's LibaryDir/. The
// program checks them all at start (LoadAll) and refuses to run without
// them; the printer interface and the card-reader layer take their entry
// points from here.
#pragma once

#include <map>
#include <memory>

#include "ZTD10x.h"
#include "ZTPrintIF.h"
#include "rtl/SysUtils.h"

QUILLA_EXCEPTION(EDeviceLibraryError, Exception)

struct TPrinterLibrary {
  ZTOpenPrinterFn ZTOpenPrinter = nullptr;
  ZTPrinterInfoFn ZTPrinterInfo = nullptr;
  ZTPrinterLFFn ZTPrinterLF = nullptr;
  ZTPrinterNLineFn ZTPrinterNLine = nullptr;
  ZTPrinterAlignFn ZTPrinterAlign = nullptr;
  ZTPrinterFontSizeFn ZTPrinterFontSize = nullptr;
  ZTPrinterCutPaperFn ZTPrinterCutPaper = nullptr;
  ZTPrinterCtrMoneyBoxFn ZTPrinterCtrMoneyBox = nullptr;
  ZTClosePrinterFn ZTClosePrinter = nullptr;
  // Null when the library does not have it: the job's progress is then
  // not known while it is sent.
  ZTPrinterProgressFn ZTPrinterProgress = nullptr;
};

// The calls of one reader library under their family prefix (rf_, fw_ or
// dc_); the calls its model does not have stay null.
struct TCardReaderLibrary {
  ZTReaderInitFn Init = nullptr;
  ZTReaderRequestFn Request = nullptr;    // rf_request (ZTD100)
  ZTReaderAnticollFn Anticoll = nullptr;  // rf_anticoll (ZTD100)
  ZTReaderCardFn Card = nullptr;
  ZTReaderStatusFn GetStatus = nullptr;   // rf_get_status (ZTD104)
  ZTReaderBeepFn Beep = nullptr;
  ZTReaderExitFn Exit = nullptr;
};

class TDeviceLibraries {
 public:
  static TDeviceLibraries& Instance();
  ~TDeviceLibraries();

  // The folder the libraries are loaded from (with a trailing '/');
  // LibaryDir/ of the program's folder unless set. Changing it unloads
  // what was loaded.
  String LibaryDir() const;
  void SetLibaryDir(const String& dir);

  // Loads every library; raises EDeviceLibraryError naming the first
  // library or entry point that is missing.
  void LoadAll();
  // Load on first use; raise EDeviceLibraryError like LoadAll.
  const TPrinterLibrary& Printer();
  // Reader library of a model: 100 .. 104.
  const TCardReaderLibrary& Reader(int model);

  // True when the library of that base name ("ZTPrintIF", "ZTD103") is loaded.
  bool IsLoaded(const String& name) const;
  void UnloadAll();

  // The file name a library of that base name has on this system.
  static String LibraryFileName(const String& name);

 private:
  TDeviceLibraries() = default;
  void* Load(const String& name);
  void* Symbol(void* handle, const String& name, const char* entry);

  String dir_;
  std::map<String, void*> handles_;
  std::unique_ptr<TPrinterLibrary> printer_;
  std::map<int, TCardReaderLibrary> readers_;
};
