// The print preview window of grid printouts.
#include "UPrintPreviewForm.h"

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

// The window cannot go while a render walks the grid it shows.
void TPrintPreviewForm::FormCloseQuery(TObject*, bool& CanClose) { CanClose = !Busy(); }

void TPrintPreviewForm::PBoxPrinterPreviewChanged(TObject*) {
  const bool busy = Busy();
  btStop->SetEnabled(busy);
  atClose->SetEnabled(!busy);
  atPrint->SetEnabled(!busy);
  btPrinterSetup->SetEnabled(!busy);
  atPrevious->SetEnabled(PBox->CurrentPage > 1);
  atNext->SetEnabled(PBox->CurrentPage < PBox->PageCount);
  lPageinfo->SetCaption("第 " + IntToStr(PBox->CurrentPage) + " 页  共 " + IntToStr(PBox->PageCount) + " 页");
  GridPrint->PageFooter()->CenterText()->SetText("--" + IntToStr(PBox->CurrentPage) + "--");
}

void TPrintPreviewForm::PrinterSetupHandler(TObject*) {
  PBox->PrinterPreview()->SetPrinterSetupHandler(TNotifyEvent(this, &TPrintPreviewForm::PrinterSetupHandler));
  if (!GridPrint->ShowSetupDialog()) return;
  LayOutAgain(this);
}

void TPrintPreviewForm::btPrinterSetupClick(TObject*) { PBox->PrinterSetup(); }

void TPrintPreviewForm::btStopClick(TObject*) { PBox->PrinterPreview()->Abort(); }

void TPrintPreviewForm::atPrintExecute(TObject*) { PBox->PrintWithDialog(); }

void TPrintPreviewForm::atPreviousExecute(TObject*) { PBox->GoToPage(PBox->CurrentPage - 1); }

void TPrintPreviewForm::atNextExecute(TObject*) { PBox->GoToPage(PBox->CurrentPage + 1); }

void TPrintPreviewForm::atCloseExecute(TObject*) { Close(); }

void TPrintPreviewForm::btZoomInClick(TObject*) { PBox->ZoomIn(); }

void TPrintPreviewForm::btZoomOutClick(TObject*) { PBox->ZoomOut(); }

void TPrintPreviewForm::btPageWidthClick(TObject*) { PBox->SetViewMode(8); }
