// The print and printer-setup dialogs, on the application's current printer.
#include <algorithm>

#include "print/Printers.h"
#include "rtl/SysUtils.h"
#include "vcl/CommDlg.h"
#include "vcl/CommDlgForm.h"

using namespace commdlg;

QUILLA_PUBLISHED(TPrintDialog,
  Property("Collate", &Self::Collate, &Self::SetCollate).Default(false),
  Property("Copies", &Self::Copies, &Self::SetCopies).Default(0),
  Property("FromPage", &Self::FromPage, &Self::SetFromPage).Default(0),
  Property("MinPage", &Self::MinPage, &Self::SetMinPage).Default(0),
  Property("MaxPage", &Self::MaxPage, &Self::SetMaxPage).Default(0),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TPrintDialogOptions{}),
  Property("PrintRange", &Self::PrintRange, &Self::SetPrintRange).Default(prAllPages),
  Property("PrintToFile", &Self::PrintToFile, &Self::SetPrintToFile).Default(false),
  Property("ToPage", &Self::ToPage, &Self::SetToPage).Default(0))

QUILLA_PUBLISHED(TPrinterSetupDialog)

namespace {

// A whole number in [Low, High] typed into Edit; otherwise shows Message,
// puts the focus back on the edit and returns false.
bool ReadNumber(TEdit* Edit, int Low, int High, const String& Message, int& Value) {
  int v = 0;
  if (!TryStrToInt(Trim(Edit->Text()), v) || v < Low || v > High) {
    Warn(Message);
    Edit->SetFocus();
    Edit->SelectAll();
    return false;
  }
  Value = v;
  return true;
}

// Warns that there is no printer; the dialogs then return false.
bool HavePrinters() {
  if (Printer()->Printers()->Count() > 0) return true;
  Warn(Tr("未安装打印机。\n要安装打印机，请在打印机设置中添加一台打印机。",
          "No printers are installed.\nAdd a printer in the printer settings first."));
  return false;
}

TComboBox* AddPrinterCombo(TDialogForm& form, int X, int Y, int W) {
  TComboBox* combo = form.AddCombo(X, Y, W);
  combo->Items()->Assign(Printer()->Printers());
  combo->SetItemIndex(std::max(0, Printer()->PrinterIndex()));
  return combo;
}

class TPrintForm : public TDialogForm {
 public:
  explicit TPrintForm(TPrintDialog* Dialog) : TDialogForm(Tr("打印", "Print"), 380, 236), FDialog(Dialog) {
    const TPrintDialogOptions options = Dialog->Options();
    AddLabel(Tr("打印机", "Printer"), 8, 8);
    AddLabel(Tr("名称(&N):", "&Name:"), 16, 32, 64);
    Printers = AddPrinterCombo(*this, 84, 28, 286);

    AddLabel(Tr("打印范围", "Print range"), 8, 64);
    All = AddRadio(Tr("全部(&A)", "&All"), 16, 86, 150, Dialog->PrintRange() == prAllPages);
    Pages = AddRadio(Tr("页码范围(&G)", "Pa&ges"), 16, 110, 100, Dialog->PrintRange() == prPageNums);
    AddLabel(Tr("从(&F):", "&from:"), 16, 135, 40);
    From = AddEdit(58, 131, 40, Dialog->FromPage() ? IntToStr(Dialog->FromPage()) : String());
    AddLabel(Tr("到(&T):", "&to:"), 106, 135, 30);
    To = AddEdit(138, 131, 40, Dialog->ToPage() ? IntToStr(Dialog->ToPage()) : String());
    Selection = AddRadio(Tr("选定范围(&S)", "&Selection"), 16, 160, 150, Dialog->PrintRange() == prSelection);
    Pages->SetEnabled(options.Contains(poPageNums));
    From->SetEnabled(options.Contains(poPageNums));
    To->SetEnabled(options.Contains(poPageNums));
    Selection->SetEnabled(options.Contains(poSelection));
    From->OnChange = TNotifyEvent(this, &TPrintForm::RangeTyped);
    To->OnChange = TNotifyEvent(this, &TPrintForm::RangeTyped);

    AddLabel(Tr("份数", "Copies"), 200, 64);
    AddLabel(Tr("份数(&C):", "Number of &copies:"), 208, 90, 70);
    Copies = AddEdit(282, 86, 50, IntToStr(std::max(1, Dialog->Copies())));
    Collate = AddCheck(Tr("逐份打印(&O)", "C&ollate"), 208, 116, 150, Dialog->Collate());
    if (options.Contains(poPrintToFile)) {
      ToFile = AddCheck(Tr("打印到文件(&L)", "Print to fi&le"), 208, 160, 150, Dialog->PrintToFile());
      ToFile->SetEnabled(!options.Contains(poDisablePrintToFile));
    }
    AddOkCancel(214, 204);
    SetActiveControl(OkButton);
    OkButton->SetModalResult(mrNone);
    OkButton->OnClick = TNotifyEvent(this, &TPrintForm::OkClick);
  }

  TComboBox* Printers;
  TRadioButton *All, *Pages, *Selection;
  TEdit *From, *To, *Copies;
  TCheckBox* Collate;
  TCheckBox* ToFile = nullptr;
  int FromValue = 0, ToValue = 0, CopiesValue = 1;

 private:
  void RangeTyped(TObject*) {
    if (Pages->Enabled() && !Pages->Checked() && (Focused(From) || Focused(To))) Pages->SetChecked(true);
  }
  static bool Focused(TWinControl* c) { return c->HandleAllocated() && GetFocus() == c->Handle(); }

  void OkClick(TObject*) {
    if (Pages->Checked()) {
      const int low = FDialog->MinPage();
      const int high = FDialog->MaxPage() > 0 ? FDialog->MaxPage() : 0x7FFF;
      const String message = Tr("页码超出范围。\n请输入 ", "The page number is out of range.\nEnter a number between ") +
                             IntToStr(low) + Tr(" 和 ", " and ") + IntToStr(high) + Tr(" 之间的数字。", ".");
      if (!ReadNumber(From, low, high, message, FromValue)) return;
      if (!ReadNumber(To, low, high, message, ToValue)) return;
      if (FromValue > ToValue) {
        Warn(Tr("起始页码不能大于结束页码。", "The first page cannot come after the last page."));
        From->SetFocus();
        return;
      }
    }
    if (!ReadNumber(Copies, 1, 9999, Tr("份数必须是 1 到 9999 之间的数字。", "Copies must be between 1 and 9999."),
                    CopiesValue))
      return;
    SetModalResult(mrOk);
  }

  TPrintDialog* FDialog;
};

class TPrinterSetupForm : public TDialogForm {
 public:
  TPrinterSetupForm() : TDialogForm(Tr("打印设置", "Print Setup"), 380, 176) {
    AddLabel(Tr("打印机", "Printer"), 8, 8);
    AddLabel(Tr("名称(&N):", "&Name:"), 16, 32, 64);
    Printers = AddPrinterCombo(*this, 84, 28, 286);
    Printers->OnSelect = TNotifyEvent(this, &TPrinterSetupForm::PrinterSelect);
    AddLabel(Tr("纸张", "Paper"), 8, 64);
    AddLabel(Tr("大小(&Z):", "Si&ze:"), 16, 88, 64);
    Papers = AddCombo(84, 84, 160);
    AddLabel(Tr("方向", "Orientation"), 260, 64);
    Portrait = AddRadio(Tr("纵向(&O)", "P&ortrait"), 268, 86, 100);
    Landscape = AddRadio(Tr("横向(&A)", "L&andscape"), 268, 110, 100);
    AddOkCancel(214, 144);
    SetActiveControl(OkButton);

    String device, driver, port;
    HANDLE mode = nullptr;
    Printer()->GetPrinter(device, driver, port, mode);
    const auto* dm = static_cast<const DEVMODE*>(mode);
    FillPapers(dm ? dm->dmPaperSize : 0);
    const bool landscape = Printer()->Orientation() == poLandscape;
    Portrait->SetChecked(!landscape);
    Landscape->SetChecked(landscape);
  }

  TComboBox* Printers;
  TComboBox* Papers;
  TRadioButton *Portrait, *Landscape;
  std::vector<TPaperInfo> PaperInfos;

 private:
  void FillPapers(short Current) {
    PaperInfos = PrintPaperSizes(Printers->Text());
    TPrinterInfo info;
    int index = PrintFindPrinter(Printers->Text(), &info) ? info.DefaultPaper : 0;
    Papers->Items()->Clear();
    for (std::size_t i = 0; i < PaperInfos.size(); ++i) {
      Papers->Items()->Add(PaperInfos[i].Name);
      if (Current && PaperInfos[i].Id == Current) index = static_cast<int>(i);
    }
    Papers->SetItemIndex(PaperInfos.empty() ? -1 : std::clamp(index, 0, static_cast<int>(PaperInfos.size()) - 1));
  }
  void PrinterSelect(TObject*) { FillPapers(0); }
};

}  // namespace

bool TPrintDialog::Execute() {
  if (!HavePrinters()) return false;
  TPrintForm form(this);
  if (!RunForm(&form)) return false;
  Printer()->SetPrinterIndex(form.Printers->ItemIndex());
  FPrintRange = form.Pages->Checked() ? prPageNums : form.Selection->Checked() ? prSelection : prAllPages;
  if (FPrintRange == prPageNums) {
    FFromPage = form.FromValue;
    FToPage = form.ToValue;
  }
  FCopies = form.CopiesValue;
  FCollate = form.Collate->Checked();
  if (form.ToFile) FPrintToFile = form.ToFile->Checked();
  Printer()->SetCopies(FCopies);
  return true;
}

bool TPrinterSetupDialog::Execute() {
  if (!HavePrinters()) return false;
  TPrinterSetupForm form;
  if (!RunForm(&form)) return false;
  TPrinter* printer = Printer();
  printer->SetPrinterIndex(form.Printers->ItemIndex());
  String device, driver, port;
  HANDLE handle = nullptr;
  printer->GetPrinter(device, driver, port, handle);
  DEVMODE mode = handle ? *static_cast<const DEVMODE*>(handle) : DEVMODE{};
  const int paper = form.Papers->ItemIndex();
  if (paper >= 0 && paper < static_cast<int>(form.PaperInfos.size())) {
    const TPaperInfo& info = form.PaperInfos[static_cast<std::size_t>(paper)];
    mode.dmPaperSize = info.Id;
    mode.dmPaperWidth = static_cast<short>(info.Width);
    mode.dmPaperLength = static_cast<short>(info.Height);
    mode.dmFields |= DM_PAPERSIZE | (info.Id == DMPAPER_USER ? DM_PAPERWIDTH | DM_PAPERLENGTH : 0);
  }
  mode.dmOrientation = form.Landscape->Checked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode.dmFields |= DM_ORIENTATION;
  printer->SetPrinter(device, driver, port, &mode);
  return true;
}
