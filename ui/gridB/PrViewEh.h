// The page recorder and the preview box. The recorder is a printer interface
// that keeps every page of a document as a recorded page (a metafile drawn
// against its own printer) and reports to its preview box, which shows one
// page at a time, zooms, pans, turns pages, prints the recorded pages through
// the print dialog and opens printer setup.
#pragma once

#include <memory>
#include <vector>

#include "classes/ComponentRef.h"
#include "gridB/PrntsEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

class TPreviewBox;
class TCustomDBGridEh;

// Page geometry of the recorder when no printer is installed.
constexpr int kNoPrinterPageWidth = 4676;
constexpr int kNoPrinterPageHeight = 6744;
constexpr int kNoPrinterOffsetX = 130;
constexpr int kNoPrinterOffsetY = 150;
constexpr int kNoPrinterPixelsPerInch = 600;
constexpr int kNoPrinterHorzSize = 198;
constexpr int kNoPrinterVertSize = 285;

class TPrinterPreview : public TVirtualPrinter {
  QUILLA_CLASS(TPrinterPreview, TVirtualPrinter)
 public:
  TPrinterPreview();
  ~TPrinterPreview() override;

  bool Aborted() override { return FAborted; }
  TCanvas* Canvas() override { return FCanvas.get(); }
  TPrinterCapabilities Capabilities() override;
  TStrings* Fonts() override;
  HDC Handle() override;
  int Copies() override;
  TPrinterOrientation Orientation() override;
  int PageHeight() override;
  int PageWidth() override;
  int PageNumber() override { return FPageNumber; }
  bool Printing() override { return FPrinting; }
  String GetTitle() override;
  int FullPageWidth() override;
  int FullPageHeight() override;
  int PrinterIndex() override;
  TStrings* Printers() override;
  int PixelsPerInchX() override;
  int PixelsPerInchY() override;
  void SetPrinterIndex(int Value) override;
  void SetCopies(int Value) override;
  void SetOrientation(TPrinterOrientation Value) override;
  void SetTitle(const String& Value) override;
  void Abort() override { FAborted = true; }
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  void GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode) override;
  void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, HANDLE ADeviceMode) override;
  virtual void Reserved() {}

  // Draws recorded page PageNumber (from 1) at the origin of ACanvas.
  void DrawPage(TObject* Sender, TCanvas* ACanvas, int PageNumber);
  // The box calls Handler instead of the standard printer-setup dialog,
  // for the next document only.
  void SetPrinterSetupHandler(TNotifyEvent Handler) { FPrinterSetupHandler = Handler; }
  TPrinter* OwnPrinter() const { return FPrinter.get(); }
  void SetPreviewBox(TPreviewBox* Box) { FPreviewBox = Box; }
  TPreviewBox* PreviewBox() const { return FPreviewBox; }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TMetafile* Pages(int Index) const { return FPages[static_cast<size_t>(Index)].get(); }

  // True when the own printer lists no printer.
  bool NoPrinter();
  // A canvas recording into Metafile against the own printer, its font
  // keeping its point size at the printer's resolution.
  std::unique_ptr<TMetafileCanvas> CreatePageCanvas(TMetafile* Metafile, HDC Reference);
  // The smaller of the two resolutions fonts are measured at.
  int FontPixelsPerInch();

  // A grid the caller prints; handed to the box at EndDoc (nothing when it
  // was freed meanwhile).
  TComponentRef<TCustomDBGridEh> Grid;

 private:
  void StartPage();
  bool FAborted = false;
  std::unique_ptr<TMetafileCanvas> FCanvas;
  std::vector<std::unique_ptr<TMetafile>> FPages;
  TNotifyEvent FPrinterSetupHandler;
  int FPageNumber = 0;
  TPreviewBox* FPreviewBox = nullptr;
  std::unique_ptr<TPrinter> FPrinter;
  bool FPrinting = false;
};

// The page panel: paints the box's current page; clicks zoom, drags pan.
class TDrawPanel : public TPanel {
  QUILLA_CLASS(TDrawPanel, TPanel)
 public:
  explicit TDrawPanel(TComponent* AOwner);
  int X = 0, Y = 0;  // drag origin

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int AX, int AY) override;
  void MouseMove(TShiftState Shift, int AX, int AY) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int AX, int AY) override;

 private:
  TPreviewBox* Box() const;
  void CMCancelMode(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_CANCELMODE, TMessage, CMCancelMode)
  END_MESSAGE_MAP(TPanel)
};

class TPreviewBox : public TScrollBox {
  QUILLA_CLASS(TPreviewBox, TScrollBox)
 public:
  explicit TPreviewBox(TComponent* AOwner);
  ~TPreviewBox() override;

  // The print dialog, then the chosen pages on the chosen printer; true
  // when they were printed (a failure is told in a message box).
  bool PrintWithDialog();
  void PrinterSetup();
  void GoToPage(int N);
  void SetViewMode(int Mode);
  // One step of the fixed zooms up or down from the scale shown now (keys
  // + and -, Ctrl with the wheel, the preview window's buttons).
  void ZoomIn();
  void ZoomOut();
  void SetGrid(TCustomDBGridEh* Value);
  void LayoutPage();
  // Repaints the box and its page.
  void InvalidatePage();

  TNotifyEvent OnOpenPreviewer;
  TNotifyEvent OnPrinterPreviewChanged;
  TNotifyEvent PrinterSetupHandler;
  // Records the pages again on the preview's printer as it is now. Printing
  // calls it when the print dialog chose a printer or paper whose page
  // differs from the one the pages were laid out for, so that no row is
  // cut off; without it such pages print as they are.
  TNotifyEvent LayoutHandler;
  int PageCount = 0;
  int CurrentPage = 1;
  TPrinterPreview* PrinterPreview() const { return FPrinterPreview.get(); }
  TCustomDBGridEh* Grid() const { return FGrid; }
  int ViewMode() const { return FViewMode; }
  int ZoomPercent() const { return FZoomPercent; }
  TDrawPanel* PagePanel() const { return FDrawPanel; }
  TPanel* ShadowPanel() const { return FShadowPanel; }

  // The geometry the box lays out with: from the recorder's printer, or the
  // fixed values without one.
  int PrinterPixelsPerInch();
  int PrinterHorzSize();
  int PrinterVertSize();
  int PrinterOffsetX();
  int PrinterOffsetY();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  friend class TDrawPanel;
  void WMGetDlgCode(TMessage& Message);
  void Changed() { OnPrinterPreviewChanged(this); }
  // The scale of the page panel against the page at the screen's size, in
  // percent (whole-page mode reports 100 whatever it shows).
  int ShownPercent();
  void Zoom(bool In);
  TDrawPanel* FDrawPanel = nullptr;
  TCustomDBGridEh* FGrid = nullptr;
  int FViewMode = 9;
  TPanel* FShadowPanel = nullptr;
  int FZoomPercent = 100;
  std::unique_ptr<TPrinterPreview> FPrinterPreview;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TScrollBox)
};

// Cursor ids of the page panel's magnifier and hand, registered at start-up.
TCursor MagnifierCursor();
TCursor HandCursor();
// Registers the cursor resource ResName of the program under the first free
// cursor id from 1 and returns that id.
TCursor RegisterCursorResource(const String& ResName);
// The resource type of the program's cursors, and a cursor picture as such
// a resource: 32 rows of '#' black, '.' white, anything else transparent,
// stored as the hot spot (x, y) in two bytes, then the AND plane and the
// XOR plane, one bit a pixel.
inline constexpr const char* CursorResourceType = "CURSOR";
std::vector<unsigned char> CursorResourceData(const char* const (&rows)[32], int hotX, int hotY);
