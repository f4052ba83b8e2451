/*
 * Opens the device libraries with dlopen and turns their exported symbols into tables of typed
 * function pointers. Printer() and Reader() first look for a finished table, then get a handle
 * through Load() and resolve each entry by name. Handles are cached by library name separately
 * from the tables, so a table that fails halfway leaves its library open for the next attempt. No
 * lock guards these caches.
 */
#include "UDeviceLibraries.h"

#include <dlfcn.h>

QUILLA_IMPLEMENT_CLASS(EDeviceLibraryError)

TDeviceLibraries& TDeviceLibraries::Instance() {
  static TDeviceLibraries instance;
  return instance;
}

TDeviceLibraries::~TDeviceLibraries() { UnloadAll(); }

String TDeviceLibraries::LibaryDir() const {
  if (!dir_.empty()) return dir_;
  return ExtractFilePath(ParamStr(0)) + "LibaryDir/";
}

void TDeviceLibraries::SetLibaryDir(const String& dir) {
  // Load() finds handles by name alone, so one left from the old folder would still be returned
  // after the change.
  UnloadAll();
  // An empty folder stays empty because LibaryDir() takes that as the sign to use the default.
  dir_ = dir.empty() ? dir : IncludeTrailingPathDelimiter(dir);
}

String TDeviceLibraries::LibraryFileName(const String& name) { return "lib" + name + ".so"; }

void* TDeviceLibraries::Load(const String& name) {
  auto it = handles_.find(name);
  if (it != handles_.end()) return it->second;
  String path = LibaryDir() + LibraryFileName(name);
  // RTLD_NOW makes unresolved functions fail here instead of at a later device call. RTLD_LOCAL
  // keeps equal names apart, as several reader libraries export rf_init.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw EDeviceLibraryError("无法加载设备库 " + path + (why ? String(": ") + why : String()));
  }
  handles_[name] = handle;
  return handle;
}

void* TDeviceLibraries::Symbol(void* handle, const String& name, const char* entry) {
  void* p = dlsym(handle, entry);
  if (p == nullptr)
    throw EDeviceLibraryError("设备库 " + LibaryDir() + LibraryFileName(name) + " 缺少入口 " + entry);
  return p;
}

const TPrinterLibrary& TDeviceLibraries::Printer() {
  if (printer_) return *printer_;
  const String name = "ZTPrintIF";
  void* h = Load(name);
  // Filled aside and stored last: if an entry is missing, printer_ stays null and the next call
  // tries again.
  auto lib = std::make_unique<TPrinterLibrary>();
  lib->ZTOpenPrinter = reinterpret_cast<ZTOpenPrinterFn>(Symbol(h, name, "ZTOpenPrinter"));
  lib->ZTPrinterInfo = reinterpret_cast<ZTPrinterInfoFn>(Symbol(h, name, "ZTPrinterInfo"));
  lib->ZTPrinterLF = reinterpret_cast<ZTPrinterLFFn>(Symbol(h, name, "ZTPrinterLF"));
  lib->ZTPrinterNLine = reinterpret_cast<ZTPrinterNLineFn>(Symbol(h, name, "ZTPrinterNLine"));
  lib->ZTPrinterAlign = reinterpret_cast<ZTPrinterAlignFn>(Symbol(h, name, "ZTPrinterAlign"));
  lib->ZTPrinterFontSize = reinterpret_cast<ZTPrinterFontSizeFn>(Symbol(h, name, "ZTPrinterFontSize"));
  lib->ZTPrinterCutPaper = reinterpret_cast<ZTPrinterCutPaperFn>(Symbol(h, name, "ZTPrinterCutPaper"));
  lib->ZTPrinterCtrMoneyBox = reinterpret_cast<ZTPrinterCtrMoneyBoxFn>(Symbol(h, name, "ZTPrinterCtrMoneyBox"));
  lib->ZTClosePrinter = reinterpret_cast<ZTClosePrinterFn>(Symbol(h, name, "ZTClosePrinter"));
  // Plain dlsym, since Symbol() would raise for this optional entry.
  lib->ZTPrinterProgress = reinterpret_cast<ZTPrinterProgressFn>(dlsym(h, "ZTPrinterProgress"));
  printer_ = std::move(lib);
  return *printer_;
}

const TCardReaderLibrary& TDeviceLibraries::Reader(int model) {
  auto found = readers_.find(model);
  if (found != readers_.end()) return found->second;
  if (model < 100 || model > 104) throw EDeviceLibraryError("没有读卡器型号 ZTD" + IntToStr(model));
  const String name = "ZTD" + IntToStr(model);
  void* h = Load(name);
  // Model 103 loads libZTD103.so and resolves dc_init, while 104 resolves rf_init from
  // libZTD104.so.
  const String family = model == 102 ? "fw_" : model == 103 ? "dc_" : "rf_";
  auto entry = [&](const char* call) { return Symbol(h, name, (family + call).c_str()); };
  TCardReaderLibrary lib;
  lib.Init = reinterpret_cast<ZTReaderInitFn>(entry("init"));
  if (model == 100) {
    lib.Request = reinterpret_cast<ZTReaderRequestFn>(entry("request"));
    lib.Anticoll = reinterpret_cast<ZTReaderAnticollFn>(entry("anticoll"));
  } else {
    lib.Card = reinterpret_cast<ZTReaderCardFn>(entry("card"));
  }
  if (model == 104) lib.GetStatus = reinterpret_cast<ZTReaderStatusFn>(entry("get_status"));
  lib.Beep = reinterpret_cast<ZTReaderBeepFn>(entry("beep"));
  lib.Exit = reinterpret_cast<ZTReaderExitFn>(entry("exit"));
  // Map nodes do not move, so references handed out earlier survive adding other models.
  return readers_.emplace(model, lib).first->second;
}

void TDeviceLibraries::LoadAll() {
  Printer();
  for (int model = 100; model <= 104; ++model) Reader(model);
}

bool TDeviceLibraries::IsLoaded(const String& name) const { return handles_.count(name) != 0; }

void TDeviceLibraries::UnloadAll() {
  // The tables go before their libraries are closed. References and function pointers callers kept
  // from Printer() or Reader() must not be used afterwards.
  printer_.reset();
  readers_.clear();
  for (auto& [name, handle] : handles_) dlclose(handle);
  handles_.clear();
}
