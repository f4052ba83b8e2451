// The grid printer's setup dialog: margins, fitting to the page width, row
// stretching, colours, optimal column widths and the print font, with
// buttons for printer setup and the font dialog. One dialog serves the
// whole program.
#pragma once

#include "gridB/PrnDbgeh.h"
#include "vcl/CommDlg.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TfPrnDBGridEhSetupDialog : public TForm {
  QUILLA_CLASS(TfPrnDBGridEhSetupDialog, TForm)
 public:
  explicit TfPrnDBGridEhSetupDialog(TComponent* AOwner);

  TGroupBox* gbPrintFields = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TEdit* seUpMargin = nullptr;
  TEdit* seLowMargin = nullptr;
  TEdit* seLeftMargin = nullptr;
  TEdit* seRightMargin = nullptr;
  TCheckBox* cbFitWidthToPage = nullptr;
  TEdit* ePrintFont = nullptr;
  TCheckBox* cbAutoStretch = nullptr;
  TButton* bPrinterSetupDialog = nullptr;
  TButton* bPrintFont = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
  TCheckBox* cbColored = nullptr;
  TRadioGroup* rgFitingType = nullptr;
  TCheckBox* cbOptimalColWidths = nullptr;

  void fPrnDBGridEHSetupDialogShow(TObject* Sender);
  void cbFitWidthToPageClick(TObject* Sender);
  void bPrintFontClick(TObject* Sender);
  void bPrinterSetupDialogClick(TObject* Sender);
  void seMarginExit(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);

  // Fills the dialog from Component, shows it and, when it closes with OK,
  // writes the values back; true then.
  static bool Execute(TPrintDBGridEh* Component);
  // The program's one dialog, created on first use (nullptr before).
  static TfPrnDBGridEhSetupDialog* Instance();
};
