// The printer object over the printer list and printer device contexts.
#include "print/Printers.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "vcl/Forms.h"

QUILLA_IMPLEMENT_CLASS(EPrinter)
QUILLA_IMPLEMENT_CLASS(TPrinter)

// The canvas of a printer: draws on the printer's device context, with the
// font measured at the printer's resolution.
class TPrinter::TPrinterCanvas : public TCanvas {
 public:
  explicit TPrinterCanvas(TPrinter* Owner) : FOwner(Owner) {}

 protected:
  void CreateHandle() override {
    HDC dc = FOwner->Handle();
    int size = Font()->Size();
    Font()->PixelsPerInch = std::min(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    Font()->SetSize(size);
    SetHandle(dc);
  }

 private:
  TPrinter* FOwner;
};

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()), FFonts(std::make_unique<TStringList>()) {}

TPrinter::~TPrinter() {
  if (FPrinting) {
    AbortDoc(FDC);
    FPrinting = false;
  }
  FreeHandle();
}

void TPrinter::CheckPrinting(bool Value) const {
  if (FPrinting == Value) return;
  throw EPrinter(Value ? "Printing not in progress" : "Printing in progress");
}

// A failure of the print system: its own reason when it gave one, else the
// class library's message.
void TPrinter::Fail(const char* Fallback) {
  const String why = PrintLastError();
  throw EPrinter(why.empty() ? String(Fallback) : why);
}

void TPrinter::LoadPrinters() {
  if (FLoaded) return;
  FInfos = PrintListPrinters();
  FListTrouble = PrintListTrouble();
  FPrinters->Clear();
  for (const TPrintDeviceInfo& p : FInfos) FPrinters->Add(p.Name);
  FLoaded = true;
}

void TPrinter::Refresh() {
  CheckPrinting(false);
  const bool known = FPrinterIndex >= 0 && FPrinterIndex < static_cast<int>(FInfos.size());
  String current = known ? FInfos[FPrinterIndex].Name : String();
  // The default printer followed as the default: another queue made the
  // server's default since is taken instead.
  const bool wasDefault = known && FInfos[FPrinterIndex].IsDefault;
  const std::optional<TPrintDeviceInfo> before = known ? std::optional(FInfos[FPrinterIndex]) : std::nullopt;
  DEVMODE mode = FDevMode;
  // The device of the printer chosen, kept should the list have it as it
  // was, else made from the list just read: a device made by the printer's
  // name would ask the server for the list once more.
  HDC dc = FDC;
  FDC = nullptr;
  if (FCanvas) FCanvas->SetHandle(nullptr);
  FLoaded = false;
  LoadPrinters();
  FPrinterIndex = -1;
  if (!current.empty()) {
    for (size_t i = 0; i < FInfos.size(); ++i)
      if (FInfos[i].Name == current && (!wasDefault || FInfos[i].IsDefault)) SelectIndex(static_cast<int>(i), &mode);
  }
  const bool same = dc && FPrinterIndex >= 0 && before && *before == FInfos[FPrinterIndex] &&
                    std::memcmp(&mode, &FDevMode, sizeof mode) == 0;
  if (same) {
    FDC = dc;
    return;
  }
  if (dc) PrintDeleteDC(dc);
  if (const TPrintDeviceInfo* chosen = Selected()) {
    FDC = PrintCreateDCFor(*chosen, &FDevMode);
    FDCMode = FDevMode;
  }
}

TStrings* TPrinter::Printers() {
  LoadPrinters();
  return FPrinters.get();
}

namespace {
int AddFontFamily(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
  reinterpret_cast<TStringList*>(data)->Add(lf->lfFaceName);
  return 1;
}
}  // namespace

TStrings* TPrinter::Fonts() {
  // Documents are written with the machine's own fonts, so every printer
  // offers the same families: listed once, sorted, without repeats.
  if (FFonts->Count() == 0) {
    TStringList names;
    EnumFontFamiliesEx(Handle(), nullptr, AddFontFamily, reinterpret_cast<LPARAM>(&names), 0);
    FFonts->SetSorted(true);
    FFonts->SetDuplicates(dupIgnore);
    FFonts->AddStrings(&names);
  }
  return FFonts.get();
}

const TPrintDeviceInfo* TPrinter::Selected() {
  LoadPrinters();
  if (FPrinterIndex < 0 && !FInfos.empty()) {
    // Without a default, the first printer; but none while the server's
    // queues could not be read: what is left (the PDF printer) is only
    // taken when chosen.
    int def = FListTrouble.empty() ? 0 : -1;
    for (size_t i = 0; i < FInfos.size(); ++i)
      if (FInfos[i].IsDefault) def = static_cast<int>(i);
    if (def >= 0) SelectIndex(def, nullptr);
  }
  return FPrinterIndex >= 0 ? &FInfos[FPrinterIndex] : nullptr;
}

void TPrinter::SelectIndex(int Index, const DEVMODE* Mode) {
  FreeHandle();
  FPrinterIndex = Index;
  FDevMode = PrintDefaultMode(FInfos[Index]);
  if (Mode) {
    // Keep the settings that fit the new printer; the name is its own.
    char name[CCHDEVICENAME];
    std::memcpy(name, FDevMode.dmDeviceName, sizeof name);
    DWORD fields = FDevMode.dmFields;
    FDevMode = *Mode;
    std::memcpy(FDevMode.dmDeviceName, name, sizeof name);
    FDevMode.dmFields |= fields;
    FDevMode.dmSize = sizeof(DEVMODE);
  }
}

int TPrinter::PrinterIndex() {
  Selected();
  return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(int Value) {
  CheckPrinting(false);
  LoadPrinters();
  if (Value == -1) {
    FreeHandle();
    FPrinterIndex = -1;
    Selected();
    return;
  }
  if (Value < 0 || Value >= static_cast<int>(FInfos.size())) throw EPrinter("Printer selected is not valid");
  SelectIndex(Value, nullptr);
}

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode) {
  const TPrintDeviceInfo* p = Selected();
  ADevice = p ? p->Name : String();
  ADriver = p ? p->Driver : String();
  APort = p ? p->Port : String();
  ADeviceMode = p ? static_cast<HANDLE>(&FDevMode) : nullptr;
}

void TPrinter::SetPrinter(const String& ADevice, const String&, const String&, HANDLE ADeviceMode) {
  CheckPrinting(false);
  LoadPrinters();
  // A copy: the handle may be our own settings, edited in place.
  std::optional<DEVMODE> mode;
  if (ADeviceMode) mode = *static_cast<const DEVMODE*>(ADeviceMode);
  for (size_t i = 0; i < FInfos.size(); ++i)
    if (SameText(FInfos[i].Name, ADevice)) {
      SelectIndex(static_cast<int>(i), mode ? &*mode : nullptr);
      return;
    }
  throw EPrinter("Printer selected is not valid");
}

HDC TPrinter::Handle() {
  // Settings changed since the device was made (copies, orientation, or in
  // place through GetPrinter's handle): it is made again with them.
  if (FDC && !FPrinting && std::memcmp(&FDCMode, &FDevMode, sizeof FDevMode) != 0) FreeHandle();
  if (FDC) return FDC;
  const TPrintDeviceInfo* p = Selected();
  PrintSetLastError(String());
  FDC = PrintCreateDC(p ? p->Name : String(), p ? &FDevMode : nullptr);
  FDCMode = FDevMode;
  // The printer is gone (or the server did not answer): it stays the one
  // chosen, and each use says so, until another is chosen or the list is
  // read again (Refresh); a document is never sent to another in its place.
  if (!FDC) Fail("Printer selected is not valid");
  return FDC;
}

void TPrinter::FreeHandle() {
  if (FCanvas) FCanvas->SetHandle(nullptr);
  if (FDC) PrintDeleteDC(FDC);
  FDC = nullptr;
}

TCanvas* TPrinter::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TPrinterCanvas>(this);
    FCanvas->Handle();  // fonts measure at the printer's resolution from the start
  }
  return FCanvas.get();
}

TPrinterCapabilities TPrinter::Capabilities() {
  const TPrintDeviceInfo* p = Selected();
  if (!p) return {};
  if (p->Kind == TPrinterKind::Pdf) return {pcOrientation};
  return {pcCopies, pcOrientation, pcCollation};
}

int TPrinter::Copies() {
  Selected();
  return FDevMode.dmCopies > 0 ? FDevMode.dmCopies : 1;
}

void TPrinter::SetCopies(int Value) {
  CheckPrinting(false);
  Selected();
  const short copies = static_cast<short>(std::clamp(Value, 1, 9999));
  if ((FDevMode.dmFields & DM_COPIES) && FDevMode.dmCopies == copies) return;
  FreeHandle();
  FDevMode.dmCopies = copies;
  FDevMode.dmFields |= DM_COPIES;
}

TPrinterOrientation TPrinter::Orientation() {
  Selected();
  return FDevMode.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  CheckPrinting(false);
  Selected();
  const short orientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if ((FDevMode.dmFields & DM_ORIENTATION) && FDevMode.dmOrientation == orientation) return;
  FreeHandle();
  FDevMode.dmOrientation = orientation;
  FDevMode.dmFields |= DM_ORIENTATION;
}

int TPrinter::PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }
int TPrinter::PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  if (!Selected())
    throw EPrinter(FListTrouble.empty() ? String("There is no default printer currently selected") : FListTrouble);
  HDC dc = Handle();
  DOCINFO info;
  info.lpszDocName = FTitle.c_str();
  PrintSetLastError(String());
  if (StartDoc(dc, &info) <= 0) Fail("The print job could not be started");
  if (StartPage(dc) <= 0) {
    AbortDoc(dc);
    throw EPrinter("The print job could not be started");
  }
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  Canvas()->Refresh();
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  HDC dc = Handle();
  Canvas()->Refresh();
  if (EndPage(dc) <= 0 || StartPage(dc) <= 0) {
    AbortDoc(dc);
    FPrinting = false;
    FPageNumber = 0;
    throw EPrinter("The page could not be printed");
  }
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  // Ending a document that was aborted is allowed and does nothing more.
  if (FAborted && !FPrinting) return;
  CheckPrinting(true);
  HDC dc = Handle();
  Canvas()->Refresh();
  FPrinting = false;
  FPageNumber = 0;
  PrintSetLastError(String());
  if (::EndDoc(dc) <= 0) Fail("The document could not be printed");
}

void ShowPrintFailure(const String& Reason) {
  // The class library's own messages, in the user's words.
  static const std::pair<const char*, const char*> kWords[] = {
      {"Printer selected is not valid", "所选的打印机无效"},
      {"There is no default printer currently selected", "没有可用的打印机"},
      {"The print job could not be started", "打印任务无法开始"},
      {"The page could not be printed", "页面无法打印"},
      {"The document could not be printed", "文档无法打印"},
      {"Printing not in progress", "打印任务已中断"},
  };
  String why = Reason;
  for (const auto& [english, chinese] : kWords)
    if (why == english) why = chinese;
  Application->MessageBox(("打印失败：" + why).c_str(), "提示", MB_OK | MB_ICONERROR);
}

void TPrinter::Abort() {
  CheckPrinting(true);
  AbortDoc(Handle());
  Canvas()->Refresh();
  FAborted = true;
  FPrinting = false;
  FPageNumber = 0;
}

namespace {

// The current printer lives as long as the program: freeing it at exit
// would reach the drawing layer after its own state is gone.
struct CurrentPrinter {
  TPrinter* printer = nullptr;
};
CurrentPrinter& Current() {
  static CurrentPrinter c;
  return c;
}

}  // namespace

TPrinter* Printer() {
  if (!Current().printer) Current().printer = new TPrinter;
  return Current().printer;
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
  TPrinter* old = Current().printer;
  Current().printer = NewPrinter;
  return old;
}
