#include "wwrich.h"

#include <cstring>

#include "print/Printers.h"
#include "print/WinSpool.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"
#include "wwriched.h"

QUILLA_PUBLISHED(TwwPageSetupDialog)

HANDLE CopyGlobalBlock(const void* Data, std::size_t Size) {
  if (!Data) return nullptr;
  HANDLE copy = GlobalAlloc(GHND, Size);
  std::memcpy(GlobalLock(copy), Data, Size);
  GlobalUnlock(copy);
  return copy;
}

HANDLE GetPrinterDevNames() {
  String device, driver, port;
  HANDLE mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  if (!mode) return nullptr;
  return MakeDevNames(driver, device, port, false);
}

void SetPrinterFromDevNames(HANDLE DeviceMode, HANDLE DeviceNames) {
  String driver, device, port;
  if (ReadDevNames(DeviceNames, driver, device, port)) {
    Printer()->SetPrinter(device, driver, port, DeviceMode ? GlobalLock(DeviceMode) : nullptr);
    if (DeviceMode) GlobalUnlock(DeviceMode);
  }
  if (DeviceNames) GlobalFree(DeviceNames);
}

UINT_PTR PageSetupHook(HWND Wnd, UINT Msg, WPARAM, LPARAM) {
  if (Msg == WM_INITDIALOG) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(Wnd, nullptr, (sw - w) / 2, (sh - h) / 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

bool TwwPageSetupDialog::Execute() {
  PAGESETUPDLG psd;
  psd.hwndOwner = Application->Handle();
  String device, driver, port;
  HANDLE current = nullptr;
  Printer()->GetPrinter(device, driver, port, current);
  psd.hDevMode = CopyGlobalBlock(current, sizeof(DEVMODE));
  psd.hDevNames = GetPrinterDevNames();
  psd.lpfnPageSetupHook = PageSetupHook;
  const bool printerWidth = RichEdit->UsesPrinterWidth();
  const bool inches = RichEdit->MeasurementUnits() == muInches;
  psd.Flags = PSD_MARGINS | PSD_ENABLEPAGESETUPHOOK;
  if (!printerWidth) psd.Flags |= PSD_DISABLEPAPER;
  psd.Flags |= inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
  TwwPrintMargins* m = RichEdit->PrintMargins();
  psd.rtMargin = RECT{static_cast<LONG>(m->Left * 1000), static_cast<LONG>(m->Top * 1000),
                      static_cast<LONG>(m->Right * 1000), static_cast<LONG>(m->Bottom * 1000)};
  if (printerWidth && psd.hDevMode) {
    static_cast<DEVMODE*>(GlobalLock(psd.hDevMode))->dmPaperSize = static_cast<short>(RichEdit->PrintPageSize());
    GlobalUnlock(psd.hDevMode);
  }
  if (!PageSetupDlg(&psd)) {
    if (psd.hDevMode) GlobalFree(psd.hDevMode);
    if (psd.hDevNames) GlobalFree(psd.hDevNames);
    return false;
  }
  m->Left = psd.rtMargin.left / 1000.0;
  m->Right = psd.rtMargin.right / 1000.0;
  m->Top = psd.rtMargin.top / 1000.0;
  m->Bottom = psd.rtMargin.bottom / 1000.0;
  int paper = RichEdit->PrintPageSize();
  bool landscape = false;
  if (psd.hDevMode) {
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(psd.hDevMode));
    paper = mode->dmPaperSize;
    landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
    GlobalUnlock(psd.hDevMode);
  }
  // The printer copies the settings block; ours is freed after.
  SetPrinterFromDevNames(psd.hDevMode, psd.hDevNames);
  if (psd.hDevMode) GlobalFree(psd.hDevMode);
  Printer()->SetOrientation(landscape ? poLandscape : poPortrait);
  RichEdit->SetPrintPageSize(paper);
  RichEdit->ApplyPrintPageSize();
  return true;
}
