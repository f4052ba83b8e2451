// The print preview window of grid printouts.
#include "UPrintPreviewForm.h"

#include <chrono>

#include "classes/TypInfo.h"

QUILLA_PUBLISHED(TPrintPreviewForm,
  Field("PBox", &Self::PBox),
  Field("GridPrint", &Self::GridPrint),
  Field("pnlTools", &Self::pnlTools),
  Field("lPageinfo", &Self::lPageinfo),
  Field("btPrinterSetup", &Self::btPrinterSetup),
  Field("btStop", &Self::btStop),
  Field("btPrevious", &Self::btPrevious),
  Field("btNext", &Self::btNext),
  Field("btPrint", &Self::btPrint),
  Field("btClose", &Self::btClose),
  Field("btSave", &Self::btSave),
  Field("btZoomIn", &Self::btZoomIn),
  Field("btZoomOut", &Self::btZoomOut),
  Field("btPageWidth", &Self::btPageWidth),
  Field("alPreview", &Self::alPreview),
  Field("atPrint", &Self::atPrint),
  Field("atPrevious", &Self::atPrevious),
  Field("atNext", &Self::atNext),
  Field("atClose", &Self::atClose),
  Field("atSave", &Self::atSave),
  Method("FormCreate", &Self::FormCreate),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("PBoxPrinterPreviewChanged", &Self::PBoxPrinterPreviewChanged),
  Method("btPrinterSetupClick", &Self::btPrinterSetupClick),
  Method("btStopClick", &Self::btStopClick),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atPreviousExecute", &Self::atPreviousExecute),
  Method("atNextExecute", &Self::atNextExecute),
  Method("atCloseExecute", &Self::atCloseExecute),
  Method("btZoomInClick", &Self::btZoomInClick),
  Method("btZoomOutClick", &Self::btZoomOutClick),
  Method("btPageWidthClick", &Self::btPageWidthClick))

bool TPrintPreviewForm::Busy() const { return PBox->PrinterPreview()->Printing(); }

namespace {
// One slice of a layout keeps the window's loop this long; after it the
// window answers what waits (paint, keys, the mouse) before the next.
constexpr auto kLayoutSlice = std::chrono::milliseconds(40);
constexpr unsigned kLayoutPauseMs = 5;
}  // namespace

TPrintPreviewForm::~TPrintPreviewForm() {
  if (FLayingOut) StopLayout();
}

void TPrintPreviewForm::LayOut() {
  StopLayout();
  TPrinterPreview* recorder = PBox->PrinterPreview();
  FLayingOut = true;
  bool more = false;
  try {
    more = GridPrint->BeginRun(recorder);
    // The first page is recorded when the second begins.
    while (more && recorder->PageCount() < 2) more = GridPrint->StepRun();
  } catch (const EAbort&) {
    more = false;
  } catch (...) {
    FLayingOut = false;
    throw;
  }
  FLayingOut = more;
  if (more) {
    if (!FLayoutTimer) {
      FLayoutTimer = new TTimer(this);
      FLayoutTimer->SetEnabled(false);
      FLayoutTimer->SetInterval(kLayoutPauseMs);
      FLayoutTimer->OnTimer = TNotifyEvent(this, &TPrintPreviewForm::LayoutTick);
    }
    FLayoutTimer->SetEnabled(true);
  }
  PBoxPrinterPreviewChanged(this);
}

void TPrintPreviewForm::LayoutTick(TObject*) {
  FLayoutTimer->SetEnabled(false);
  if (!FLayingOut) return;
  const auto until = std::chrono::steady_clock::now() + kLayoutSlice;
  bool more = true;
  try {
    while (more && std::chrono::steady_clock::now() < until && (!LayoutStepAllowed || LayoutStepAllowed()))
      more = GridPrint->StepRun();
  } catch (const EAbort&) {
    more = false;
  } catch (...) {
    FLayingOut = false;
    PBoxPrinterPreviewChanged(this);
    throw;
  }
  FLayingOut = more;
  // Started again, so that the pause counts from the end of this slice.
  if (more) FLayoutTimer->SetEnabled(true);
  else PBoxPrinterPreviewChanged(this);
}

void TPrintPreviewForm::StopLayout() {
  if (FLayoutTimer) FLayoutTimer->SetEnabled(false);
  if (!FLayingOut) return;
  FLayingOut = false;
  GridPrint->EndRun();
  PBoxPrinterPreviewChanged(this);
}

void TPrintPreviewForm::FormCreate(TObject*) {
  // The page opens as wide as the window, where its text can be read; a
  // click on it shows the whole page.
  PBox->SetViewMode(8);
  PBox->PrinterPreview()->SetPrinterSetupHandler(TNotifyEvent(this, &TPrintPreviewForm::PrinterSetupHandler));
  PBox->LayoutHandler = TNotifyEvent(this, &TPrintPreviewForm::LayOutAgain);
  PBoxPrinterPreviewChanged(this);
}

// The grid's pages recorded again for the printer and paper chosen to print on.
void TPrintPreviewForm::LayOutAgain(TObject*) {
  TPrinterPreview* recorder = PBox->PrinterPreview();
  recorder->SetPrinterSetupHandler(TNotifyEvent(this, &TPrintPreviewForm::PrinterSetupHandler));
  recorder->Grid = PBox->Grid();
  GridPrint->PrintToVirtualPrinter(recorder);
}

// The window cannot go while a render at once walks the grid it shows; a
// layout in slices stops.
void TPrintPreviewForm::FormCloseQuery(TObject*, bool& CanClose) {
  StopLayout();
  CanClose = !Busy();
}

void TPrintPreviewForm::PBoxPrinterPreviewChanged(TObject*) {
  const bool busy = Busy();
  btStop->SetEnabled(busy);
  atClose->SetEnabled(!busy || FLayingOut);
  atPrint->SetEnabled(!busy);
  btPrinterSetup->SetEnabled(!busy);
  atPrevious->SetEnabled(PBox->CurrentPage > 1);
  atNext->SetEnabled(PBox->CurrentPage < PBox->PageCount);
  // While pages are still recorded the count says so.
  lPageinfo->SetCaption("第 " + IntToStr(PBox->CurrentPage) + " 页  " +
                        (busy ? "已排 " + IntToStr(PBox->PageCount) + " 页，正在排版…"
                              : "共 " + IntToStr(PBox->PageCount) + " 页"));
  // Pages turned while the rest is laid out leave the pages to come as a
  // layout at once would print them.
  if (!FLayingOut) GridPrint->PageFooter()->CenterText()->SetText("--" + IntToStr(PBox->CurrentPage) + "--");
}

void TPrintPreviewForm::PrinterSetupHandler(TObject*) {
  PBox->PrinterPreview()->SetPrinterSetupHandler(TNotifyEvent(this, &TPrintPreviewForm::PrinterSetupHandler));
  if (!GridPrint->ShowSetupDialog()) return;
  LayOutAgain(this);
}

void TPrintPreviewForm::btPrinterSetupClick(TObject*) { PBox->PrinterSetup(); }

void TPrintPreviewForm::btStopClick(TObject*) {
  PBox->PrinterPreview()->Abort();
  StopLayout();
}

void TPrintPreviewForm::atPrintExecute(TObject*) { PBox->PrintWithDialog(); }

void TPrintPreviewForm::atPreviousExecute(TObject*) { PBox->GoToPage(PBox->CurrentPage - 1); }

void TPrintPreviewForm::atNextExecute(TObject*) { PBox->GoToPage(PBox->CurrentPage + 1); }

void TPrintPreviewForm::atCloseExecute(TObject*) { Close(); }

void TPrintPreviewForm::btZoomInClick(TObject*) { PBox->ZoomIn(); }

void TPrintPreviewForm::btZoomOutClick(TObject*) { PBox->ZoomOut(); }

void TPrintPreviewForm::btPageWidthClick(TObject*) { PBox->SetViewMode(8); }
