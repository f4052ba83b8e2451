// The grid printer's setup dialog.
#include "gridB/PrnDgDlg.h"

#include <cmath>

#include "classes/TypInfo.h"
#include "print/Printers.h"
#include "vcl/Dialogs.h"

// Edits a grid printer's margins, fitting, font and options in one modal form that is created on
// first use and then kept. Execute copies the component's settings into the controls, shows the
// form and writes them back only after OK. FormCloseQuery stands between the two: it holds the
// form open while a margin is not a number, and Execute relies on that when it converts the texts.
// The handlers keep dependent controls in step while the form is open.
QUILLA_PUBLISHED(TfPrnDBGridEhSetupDialog,
  Field("gbPrintFields", &Self::gbPrintFields),
  Field("Label5", &Self::Label5),
  Field("Label6", &Self::Label6),
  Field("Label7", &Self::Label7),
  Field("Label8", &Self::Label8),
  Field("seUpMargin", &Self::seUpMargin),
  Field("seLowMargin", &Self::seLowMargin),
  Field("seLeftMargin", &Self::seLeftMargin),
  Field("seRightMargin", &Self::seRightMargin),
  Field("cbFitWidthToPage", &Self::cbFitWidthToPage),
  Field("ePrintFont", &Self::ePrintFont),
  Field("cbAutoStretch", &Self::cbAutoStretch),
  Field("bPrinterSetupDialog", &Self::bPrinterSetupDialog),
  Field("bPrintFont", &Self::bPrintFont),
  Field("bOk", &Self::bOk),
  Field("bCancel", &Self::bCancel),
  Field("FontDialog1", &Self::FontDialog1),
  Field("PrinterSetupDialog1", &Self::PrinterSetupDialog1),
  Field("cbColored", &Self::cbColored),
  Field("rgFitingType", &Self::rgFitingType),
  Field("cbOptimalColWidths", &Self::cbOptimalColWidths),
  Method("fPrnDBGridEHSetupDialogShow", &Self::fPrnDBGridEHSetupDialogShow),
  Method("cbFitWidthToPageClick", &Self::cbFitWidthToPageClick),
  Method("bPrintFontClick", &Self::bPrintFontClick),
  Method("bPrinterSetupDialogClick", &Self::bPrinterSetupDialogClick),
  Method("seMarginExit", &Self::seMarginExit),
  Method("FormCloseQuery", &Self::FormCloseQuery))

namespace {
// Stays null until the first Execute. The form is owned by Application, so nothing here deletes
// it.
TfPrnDBGridEhSetupDialog* gDialog = nullptr;

// A margin in its shortest decimal form.
String MarginText(const Currency& Value) { return FloatToStr(Value.ToLongDouble()); }
}  // namespace

TfPrnDBGridEhSetupDialog::TfPrnDBGridEhSetupDialog(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

// Gives null when the dialog has not been used yet, so callers must check.
TfPrnDBGridEhSetupDialog* TfPrnDBGridEhSetupDialog::Instance() { return gDialog; }

void TfPrnDBGridEhSetupDialog::fPrnDBGridEHSetupDialogShow(TObject*) {
  // Checked at every showing, because the form outlives a single call and the list of printers may
  // have changed.
  bPrinterSetupDialog->SetEnabled(Printer()->Printers()->Count() > 0);
}

void TfPrnDBGridEhSetupDialog::cbFitWidthToPageClick(TObject*) {
  // The way of fitting matters only when the grid is fitted to the page at all.
  rgFitingType->SetEnabled(cbFitWidthToPage->Checked());
}

void TfPrnDBGridEhSetupDialog::bPrintFontClick(TObject*) {
  FontDialog1->Font()->SetName(ePrintFont->Text());
  // Only the font's name is taken over; a size or style picked in the font dialog has no effect
  // here.
  if (FontDialog1->Execute()) ePrintFont->SetText(FontDialog1->Font()->Name());
}

void TfPrnDBGridEhSetupDialog::bPrinterSetupDialogClick(TObject*) { PrinterSetupDialog1->Execute(); }

void TfPrnDBGridEhSetupDialog::seMarginExit(TObject* Sender) {
  // The value is dropped on purpose: the call is there for the exception StrToFloat raises on text
  // that is not a number, which reports the mistake as the user leaves the edit.
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) StrToFloat(edit->Text());
}

// Confirming checks all four margins before anything is written back: one
// that is not a number keeps the dialog open, with the message and the
// focus on that edit, so a setup is applied whole or not at all.
void TfPrnDBGridEhSetupDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // Cancelling closes the form whatever the edits hold, since nothing will be read from them.
  if (ModalResult() != mrOk) return;
  for (TEdit* edit : {seUpMargin, seLowMargin, seLeftMargin, seRightMargin}) {
    double value = 0;
    if (TryStrToFloat(edit->Text(), value)) continue;
    CanClose = false;
    Application->MessageBox(("'" + edit->Text() + "' 不是有效的数值").c_str(), "提示", MB_OK | MB_ICONWARNING);
    if (edit->CanFocus()) edit->SetFocus();
    return;
  }
}

bool TfPrnDBGridEhSetupDialog::Execute(TPrintDBGridEh* Component) {
  if (!gDialog) gDialog = new TfPrnDBGridEhSetupDialog(Application);
  TfPrnDBGridEhSetupDialog* d = gDialog;
  TPageParams* page = Component->Page();
  d->seUpMargin->SetText(MarginText(page->TopMargin));
  d->seLowMargin->SetText(MarginText(page->BottomMargin));
  d->seLeftMargin->SetText(MarginText(page->LeftMargin));
  d->seRightMargin->SetText(MarginText(page->RightMargin));
  d->cbFitWidthToPage->SetChecked(Component->Options.Contains(pghFitGridToPageWidth));
  // Called directly so that the radio group matches the box from the start, even if setting the
  // box to the value it already had raises no click.
  d->cbFitWidthToPageClick(d->cbFitWidthToPage);
  d->ePrintFont->SetText(Component->PrintFontName);
  d->cbAutoStretch->SetChecked(Component->Options.Contains(pghRowAutoStretch));
  d->cbColored->SetChecked(Component->Options.Contains(pghColored));
  d->rgFitingType->SetItemIndex(Component->Options.Contains(pghFitingByColWidths) ? 1 : 0);
  d->cbOptimalColWidths->SetChecked(Component->Options.Contains(pghOptimalColWidths));
  // Any other result leaves the component untouched; the controls are filled afresh at the next
  // call.
  if (d->ShowModal() != mrOk) return false;
  // Every margin was checked when the dialog closed.
  auto margin = [](TEdit* Edit) { return Currency(std::nearbyint(StrToFloat(Edit->Text()) * 10000.0) / 10000.0); };
  // Margins are rounded to four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235. All
  // four are converted before the first is stored, so a failing conversion cannot leave the page
  // half changed.
  const Currency top = margin(d->seUpMargin), bottom = margin(d->seLowMargin), left = margin(d->seLeftMargin),
                 right = margin(d->seRightMargin);
  page->TopMargin = top;
  page->BottomMargin = bottom;
  page->LeftMargin = left;
  page->RightMargin = right;
  // Adds or removes a single option, so options that this dialog does not show keep their state.
  auto option = [&](TPrintDBGridEhOption O, bool On) {
    if (On) Component->Options += TPrintDBGridEhOptions{O};
    else Component->Options -= TPrintDBGridEhOptions{O};
  };
  option(pghFitGridToPageWidth, d->cbFitWidthToPage->Checked());
  Component->PrintFontName = d->ePrintFont->Text();
  option(pghRowAutoStretch, d->cbAutoStretch->Checked());
  option(pghColored, d->cbColored->Checked());
  option(pghFitingByColWidths, d->rgFitingType->ItemIndex() == 1);
  option(pghOptimalColWidths, d->cbOptimalColWidths->Checked());
  return true;
}
