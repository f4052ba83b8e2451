// A printer library that writes the name of each call to the file named by
// QUILLA_PRINTER_LOG and refuses (answers 0) the call named by
// QUILLA_PRINTER_REFUSE; every other call answers 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZTPrintIF.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int Call(const char* name) {
  if (const char* path = std::getenv("QUILLA_PRINTER_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", name);
      std::fclose(f);
    }
  }
  const char* refused = std::getenv("QUILLA_PRINTER_REFUSE");
  return refused != nullptr && std::strcmp(refused, name) == 0 ? 0 : 1;
}

}  // namespace

EXPORT int ZTOpenPrinter(ZTOpenRecord) { return Call("ZTOpenPrinter"); }
EXPORT int ZTPrinterInfo(const char*, int) { return Call("ZTPrinterInfo"); }
EXPORT int ZTPrinterLF(void) { return Call("ZTPrinterLF"); }
EXPORT int ZTPrinterNLine(int) { return Call("ZTPrinterNLine"); }
EXPORT int ZTPrinterAlign(int) { return Call("ZTPrinterAlign"); }
EXPORT int ZTPrinterFontSize(int, int) { return Call("ZTPrinterFontSize"); }
EXPORT int ZTPrinterCutPaper(int) { return Call("ZTPrinterCutPaper"); }
EXPORT int ZTPrinterCtrMoneyBox(int, int, int) { return Call("ZTPrinterCtrMoneyBox"); }
EXPORT int ZTClosePrinter(void) { return Call("ZTClosePrinter"); }
