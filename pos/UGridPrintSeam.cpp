#include "UGridPrintSeam.h"

#include <utility>

namespace {

TGridPrintPreviewProc& Installed() {
  static TGridPrintPreviewProc proc;
  return proc;
}

}  // namespace

void ShowGridPrintPreview(TComponent* Owner, TDBGridEh* Grid, const String& Title, const String& FooterLine) {
  if (Installed()) {
    Installed()(Owner, Grid, Title, FooterLine);
    return;
  }
  // SEAM: the grid print preview window goes here: set its grid printer's
  // grid, the page header's centre lines (two empty lines, Title, two empty
  // lines) and the page footer's left text (FooterLine), render the grid
  // into its preview box and show it modally.
  (void)Owner;
  (void)Grid;
  (void)Title;
  (void)FooterLine;
}

TGridPrintPreviewProc SetGridPrintPreviewProc(TGridPrintPreviewProc Proc) {
  return std::exchange(Installed(), std::move(Proc));
}
