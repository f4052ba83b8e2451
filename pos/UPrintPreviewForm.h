// The print preview of a grid: the grid printer renders the grid the opener
// hands it into the preview box; the window turns pages, stops a render,
// zooms (it opens at the page's width), prints a range of pages and opens
// the printer setup (the grid printer's
// setup dialog, after which the grid is rendered again).
//
// The opener sets GridPrint's grid and texts, renders into PBox's page
// recorder and shows the window modally:
//   form->GridPrint->SetDBGridEh(grid);
//   form->GridPrint->PageHeader()->CenterText()->SetText(...);
//   form->PBox->PrinterPreview()->Grid = grid;
//   form->LayOut();  // or GridPrint->PrintToVirtualPrinter(recorder), all at once
//   form->ShowModal();
// LayOut records the first page at once and the rest in slices from the
// window's own message loop, so that the window paints, turns to the pages
// recorded so far and answers keys meanwhile; the page count says it is
// still counting until the last page is recorded. Stop or closing the
// window ends the layout.
#pragma once

#include <functional>

#include "gridB/PrViewEh.h"
#include "gridB/PrnDbgeh.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"

class TPrintPreviewForm : public TForm {
  QUILLA_CLASS(TPrintPreviewForm, TForm)
 public:
  explicit TPrintPreviewForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
  ~TPrintPreviewForm() override;

  TPreviewBox* PBox = nullptr;
  TPrintDBGridEh* GridPrint = nullptr;
  TPanel* pnlTools = nullptr;
  TLabel* lPageinfo = nullptr;
  TButton* btPrinterSetup = nullptr;
  TButton* btStop = nullptr;
  TButton* btPrevious = nullptr;
  TButton* btNext = nullptr;
  TButton* btPrint = nullptr;
  TButton* btClose = nullptr;
  TButton* btSave = nullptr;
  TButton* btZoomIn = nullptr;
  TButton* btZoomOut = nullptr;
  TButton* btPageWidth = nullptr;
  TActionList* alPreview = nullptr;
  TAction* atPrint = nullptr;
  TAction* atPrevious = nullptr;
  TAction* atNext = nullptr;
  TAction* atClose = nullptr;
  TAction* atSave = nullptr;

  void FormCreate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void PBoxPrinterPreviewChanged(TObject* Sender);
  void PrinterSetupHandler(TObject* Sender);
  void LayOutAgain(TObject* Sender);
  void btPrinterSetupClick(TObject* Sender);
  void btStopClick(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void atPreviousExecute(TObject* Sender);
  void atNextExecute(TObject* Sender);
  void atCloseExecute(TObject* Sender);
  void btZoomInClick(TObject* Sender);
  void btZoomOutClick(TObject* Sender);
  void btPageWidthClick(TObject* Sender);

  // True while the grid printer is rendering into the preview.
  bool Busy() const;
  // Starts recording the grid's pages: the first before it returns, the
  // rest in slices on a timer of the window.
  void LayOut();
  // Ends a layout in slices where it is (its pages stay).
  void StopLayout();
  // Asked before each step of a layout's slice on the window's loop: a step
  // refused ends the slice there, and the next slice asks again. None: every
  // step goes. Tests hold a layout part-way with it.
  static inline std::function<bool()> LayoutStepAllowed;

 private:
  void LayoutTick(TObject* Sender);
  TTimer* FLayoutTimer = nullptr;
  bool FLayingOut = false;  // a layout in slices is going
};
