#include "UGridPrintSeam.h"

#include <memory>
#include <utility>

#include "UPrintPreviewForm.h"
#include "rtl/FreedMemory.h"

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
  auto form = std::unique_ptr<TPrintPreviewForm, void (*)(TPrintPreviewForm*)>(
      new TPrintPreviewForm(Owner), [](TPrintPreviewForm* f) {
        // Its pages go with the window, back to the system.
        delete f;
        ReturnFreedMemory();
      });
  TPrintDBGridEh* print = form->GridPrint;
  print->SetDBGridEh(Grid);
  // The title stands between two empty lines above and below.
  TStrings* header = print->PageHeader()->CenterText();
  header->Clear();
  for (const String& line : {String(), String(), Title, String(), String()}) header->Add(line);
  print->PageFooter()->LeftText()->SetText(FooterLine);
  form->PBox->PrinterPreview()->Grid = Grid;
  // The first page shows at once, the rest follows while the window answers.
  form->LayOut();
  form->ShowModal();
}

TGridPrintPreviewProc SetGridPrintPreviewProc(TGridPrintPreviewProc Proc) {
  return std::exchange(Installed(), std::move(Proc));
}
