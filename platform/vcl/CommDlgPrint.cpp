// The print and printer-setup dialogs, on the application's current printer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "print/Printers.h"
#include "rtl/SysUtils.h"
#include "vcl/CommDlg.h"
#include "vcl/CommDlgForm.h"

using namespace commdlg;

// Runs the print, printer setup and page setup dialogs and carries the user's choices into the
// printer object and the dialogs' own fields. The print and setup dialogs refresh the printer
// list, build a form from the current settings, show it and copy the result back after it is
// confirmed. Page setup goes through PageSetupDlg, which works on a record whose settings and
// printer names travel as global memory blocks; the component fills such a record, applies the
// result to the printer and frees the blocks. The page setup form extends the printer setup form
// with margins, so both share the choice of printer, paper and orientation.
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
  // The range is tested only after the text has parsed. With Low 1 and High 9999, "12 " gives 12,
  // while "0", "10000" and "abc" all end in the warning.
  if (!TryStrToInt(Trim(Edit->Text()), v) || v < Low || v > High) {
    Warn(Message);
    Edit->SetFocus();
    Edit->SelectAll();
    return false;
  }
  // Value is written only on success, so a rejected entry leaves the caller's earlier number in
  // place.
  Value = v;
  return true;
}

// Warns that there is no printer; the dialogs then return false.
bool HavePrinters() {
  // The print server's queues as they are now: one added, removed or made
  // the default since the last dialog shows so.
  if (!Printer()->Printing()) Printer()->Refresh();
  if (Printer()->Printers()->Count() > 0) return true;
  Warn(Tr("未安装打印机。\n要安装打印机，请在打印机设置中添加一台打印机。",
          "No printers are installed.\nAdd a printer in the printer settings first."));
  return false;
}

TComboBox* AddPrinterCombo(TDialogForm& form, int X, int Y, int W) {
  TComboBox* combo = form.AddCombo(X, Y, W);
  // The combo keeps the printer object's order, because an item index is later compared with
  // PrinterIndex and passed to SetPrinterIndex as it stands.
  combo->Items()->Assign(Printer()->Printers());
  // None chosen when the server's queues could not be read (ListTrouble):
  // the PDF printer left in the list is not the printer unless chosen.
  combo->SetItemIndex(Printer()->PrinterIndex());
  return combo;
}

// Shows the settings of a TPrintDialog without writing to it. OkClick checks the input and leaves
// the parsed numbers in the Value fields; Execute reads those and the check marks once the form
// has closed, so a cancelled form changes nothing in the dialog.
class TPrintForm : public TDialogForm {
 public:
  // The form is 236 high, or 260 when the printer list reports trouble, and the buttons move down
  // by the same 24. TroubleHeight is static because it is called here before the base form exists.
  explicit TPrintForm(TPrintDialog* Dialog)
      : TDialogForm(Tr("打印", "Print"), 380, 236 + TroubleHeight()), FDialog(Dialog) {
    const TPrintDialogOptions options = Dialog->Options();
    AddLabel(Tr("打印机", "Printer"), 8, 8);
    AddLabel(Tr("名称(&N):", "&Name:"), 16, 32, 64);
    Printers = AddPrinterCombo(*this, 84, 28, 286);

    AddLabel(Tr("打印范围", "Print range"), 8, 64);
    All = AddRadio(Tr("全部(&A)", "&All"), 16, 86, 150, Dialog->PrintRange() == prAllPages);
    Pages = AddRadio(Tr("页码范围(&G)", "Pa&ges"), 16, 110, 100, Dialog->PrintRange() == prPageNums);
    AddLabel(Tr("从(&F):", "&from:"), 16, 135, 40);
    // Page 0 stands for "not set" and is shown as an empty edit; the same holds for the last page
    // below.
    From = AddEdit(58, 131, 40, Dialog->FromPage() ? IntToStr(Dialog->FromPage()) : String());
    AddLabel(Tr("到(&T):", "&to:"), 106, 135, 30);
    To = AddEdit(138, 131, 40, Dialog->ToPage() ? IntToStr(Dialog->ToPage()) : String());
    Selection = AddRadio(Tr("选定范围(&S)", "&Selection"), 16, 160, 150, Dialog->PrintRange() == prSelection);
    Pages->SetEnabled(options.Contains(poPageNums));
    From->SetEnabled(options.Contains(poPageNums));
    To->SetEnabled(options.Contains(poPageNums));
    Selection->SetEnabled(options.Contains(poSelection));
    // The handlers are attached after the edits have their starting text, so filling the form does
    // not count as typing.
    From->OnChange = TNotifyEvent(this, &TPrintForm::RangeTyped);
    To->OnChange = TNotifyEvent(this, &TPrintForm::RangeTyped);

    AddLabel(Tr("份数", "Copies"), 200, 64);
    AddLabel(Tr("份数(&C):", "Number of &copies:"), 208, 90, 70);
    // Copies is 0 by default, which OkClick would refuse, so at least 1 is shown.
    Copies = AddEdit(282, 86, 50, IntToStr(std::max(1, Dialog->Copies())));
    Collate = AddCheck(Tr("逐份打印(&O)", "C&ollate"), 208, 116, 150, Dialog->Collate());
    if (options.Contains(poPrintToFile)) {
      // Created only when the option asks for it; otherwise ToFile stays null and Execute leaves
      // the dialog's setting alone.
      ToFile = AddCheck(Tr("打印到文件(&L)", "Print to fi&le"), 208, 160, 150, Dialog->PrintToFile());
      ToFile->SetEnabled(!options.Contains(poDisablePrintToFile));
    }
    // The printer list lacks the server's queues: said under the choices.
    if (TroubleHeight()) AddLabel(Printer()->ListTrouble(), 8, 186, 364);
    AddOkCancel(214, 204 + TroubleHeight());
    SetActiveControl(OkButton);
    // With no result of its own the button does not close the form. OkClick does that by setting
    // mrOk, after its checks have passed.
    OkButton->SetModalResult(mrNone);
    OkButton->OnClick = TNotifyEvent(this, &TPrintForm::OkClick);
  }

  TComboBox* Printers;
  TRadioButton *All, *Pages, *Selection;
  TEdit *From, *To, *Copies;
  TCheckBox* Collate;
  TCheckBox* ToFile = nullptr;
  // Filled in by OkClick. The two page numbers mean something only when Pages is checked, since
  // they are not read otherwise.
  int FromValue = 0, ToValue = 0, CopiesValue = 1;

 private:
  void RangeTyped(TObject*) {
    // Typing a page number moves the choice to the page range. The focus test keeps a change made
    // by code from doing the same.
    if (Pages->Enabled() && !Pages->Checked() && (Focused(From) || Focused(To))) Pages->SetChecked(true);
  }
  // The handle is tested first, so that the question about focus does not create a window.
  static bool Focused(TWinControl* c) { return c->HandleAllocated() && GetFocus() == c->Handle(); }

  static int TroubleHeight() { return Printer()->ListTrouble().empty() ? 0 : 24; }

  void OkClick(TObject*) {
    // The index is -1 when no printer could be preselected and the user chose none.
    if (Printers->ItemIndex() < 0) {
      Warn(Tr("请选择打印机。", "Choose a printer."));
      Printers->SetFocus();
      return;
    }
    if (Pages->Checked()) {
      const int low = FDialog->MinPage();
      // A MaxPage of 0 means no upper limit was given, so MinPage 1 and MaxPage 0 accept 1 to
      // 32767.
      const int high = FDialog->MaxPage() > 0 ? FDialog->MaxPage() : 0x7FFF;
      const String message = Tr("页码超出范围。\n请输入 ", "The page number is out of range.\nEnter a number between ") +
                             IntToStr(low) + Tr(" 和 ", " and ") + IntToStr(high) + Tr(" 之间的数字。", ".");
      if (!ReadNumber(From, low, high, message, FromValue)) return;
      if (!ReadNumber(To, low, high, message, ToValue)) return;
      // A single page such as 3 to 3 passes; 5 to 3 is refused and the focus goes back to the
      // first edit.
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

// Lets the user choose a printer, a paper and an orientation, and leaves the printer object as it
// is. Callers take the result from ChosenMode. The page setup form derives from it and asks for a
// taller form to make room for its margins.
class TPrinterSetupForm : public TDialogForm {
 public:
  // Starts from the printer named Device with the settings Mode (the
  // current printer and its settings when Device is empty).
  TPrinterSetupForm(const String& Caption, int ClientH, const String& Device = String(), const DEVMODE* Mode = nullptr)
      : TDialogForm(Caption, 380, ClientH) {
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
    // The buttons are placed from the bottom: at 144 in a form 176 high, at 236 in one 268 high.
    AddOkCancel(214, ClientH - 32);
    SetActiveControl(OkButton);

    const DEVMODE* dm = Mode;
    // An empty Device means the current printer, whose settings then replace Mode. A Device that
    // is not in the list leaves the current printer selected.
    if (Device.empty()) {
      String device, driver, port;
      HANDLE mode = nullptr;
      Printer()->GetPrinter(device, driver, port, mode);
      dm = static_cast<const DEVMODE*>(mode);
    } else if (int i = Printers->Items()->IndexOf(Device); i >= 0) {
      Printers->SetItemIndex(i);
    }
    // This has to follow the choice of the printer above, since the papers are looked up by the
    // combo's text. A 0 asks for the printer's default paper.
    FillPapers(dm ? dm->dmPaperSize : 0);
    const bool landscape = dm ? dm->dmOrientation == DMORIENT_LANDSCAPE : Printer()->Orientation() == poLandscape;
    Portrait->SetChecked(!landscape);
    Landscape->SetChecked(landscape);
  }

  // Base with the paper and orientation chosen on the form.
  DEVMODE ChosenMode(DEVMODE Base) const {
    // With no paper chosen the index is -1 and the paper in Base stays as it was.
    const int paper = Papers->ItemIndex();
    if (paper >= 0 && paper < static_cast<int>(PaperInfos.size())) {
      const TPaperInfo& info = PaperInfos[static_cast<std::size_t>(paper)];
      Base.dmPaperSize = info.Id;
      Base.dmPaperWidth = static_cast<short>(info.Width);
      Base.dmPaperLength = static_cast<short>(info.Height);
      // A standard paper is named by its id alone; only a user-defined one also declares its width
      // and length valid.
      Base.dmFields |= DM_PAPERSIZE | (info.Id == DMPAPER_USER ? DM_PAPERWIDTH | DM_PAPERLENGTH : 0);
    }
    Base.dmOrientation = Landscape->Checked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Base.dmFields |= DM_ORIENTATION;
    return Base;
  }
  // The chosen paper (portrait, tenths of a millimetre), or nullptr.
  const TPaperInfo* ChosenPaper() const {
    // The pointer leads into PaperInfos, so it holds until FillPapers replaces the list, which
    // happens when another printer is chosen.
    const int paper = Papers->ItemIndex();
    return paper >= 0 && paper < static_cast<int>(PaperInfos.size()) ? &PaperInfos[static_cast<std::size_t>(paper)]
                                                                      : nullptr;
  }

  TComboBox* Printers;
  TComboBox* Papers;
  TRadioButton *Portrait, *Landscape;
  // In the same order as the Papers combo, so that one index serves both.
  std::vector<TPaperInfo> PaperInfos;

 private:
  void FillPapers(short Current) {
    PaperInfos = PrintPaperSizes(Printers->Text());
    TPrintDeviceInfo info;
    // DefaultPaper is used as a position in the list. It is the fallback when Current is 0 or is
    // not among the printer's papers.
    int index = PrintFindPrinter(Printers->Text(), &info) ? info.DefaultPaper : 0;
    Papers->Items()->Clear();
    for (std::size_t i = 0; i < PaperInfos.size(); ++i) {
      Papers->Items()->Add(PaperInfos[i].Name);
      if (Current && PaperInfos[i].Id == Current) index = static_cast<int>(i);
    }
    // An empty list must be caught before the clamp, whose upper bound would be -1 and lie below
    // the lower one. With five papers, a default position of 7 becomes 4.
    Papers->SetItemIndex(PaperInfos.empty() ? -1 : std::clamp(index, 0, static_cast<int>(PaperInfos.size()) - 1));
  }
  // The paper chosen for the former printer is not carried over; the orientation buttons keep
  // their state.
  void PrinterSelect(TObject*) { FillPapers(0); }
};

}  // namespace

// Returns false, with the dialog's fields unchanged, when there is no printer or the form is not
// confirmed. Otherwise the printer is selected first, because the collation and copies set further
// down apply to the printer that is current by then.
bool TPrintDialog::Execute() {
  if (!HavePrinters()) return false;
  TPrintForm form(this);
  if (!RunForm(&form)) return false;
  // Choosing the printer anew would reset it to its defaults: the paper and
  // orientation set up for the current one stay unless another is chosen.
  if (form.Printers->ItemIndex() != Printer()->PrinterIndex()) Printer()->SetPrinterIndex(form.Printers->ItemIndex());
  // The page numbers below are stored for a page range only; for the other ranges the dialog keeps
  // the ones it had.
  FPrintRange = form.Pages->Checked() ? prPageNums : form.Selection->Checked() ? prSelection : prAllPages;
  if (FPrintRange == prPageNums) {
    FFromPage = form.FromValue;
    FToPage = form.ToValue;
  }
  FCopies = form.CopiesValue;
  FCollate = form.Collate->Checked();
  if (form.ToFile) FPrintToFile = form.ToFile->Checked();
  // Collation goes with the printer's settings, which the job carries.
  String device, driver, port;
  HANDLE handle = nullptr;
  Printer()->GetPrinter(device, driver, port, handle);
  if (handle) {
    static_cast<DEVMODE*>(handle)->dmCollate = FCollate ? 1 : 0;
    // A member of DEVMODE counts only when its bit in dmFields is set. The block is changed in
    // place, without a call to SetPrinter.
    static_cast<DEVMODE*>(handle)->dmFields |= DM_COLLATE;
  }
  Printer()->SetCopies(FCopies);
  return true;
}

bool TPrinterSetupDialog::Execute() {
  if (!HavePrinters()) return false;
  TPrinterSetupForm form(Tr("打印设置", "Print Setup"), 176);
  // No printer chosen (the server's list could not be read): nothing to set up.
  if (!RunForm(&form) || form.Printers->ItemIndex() < 0) return false;
  TPrinter* printer = Printer();
  // Selecting the printer comes first, so that GetPrinter returns the names and settings of the
  // chosen one. The paper and orientation are then laid over those settings and handed back, which
  // keeps the printer's other settings.
  printer->SetPrinterIndex(form.Printers->ItemIndex());
  String device, driver, port;
  HANDLE handle = nullptr;
  printer->GetPrinter(device, driver, port, handle);
  // Without settings to start from, the choices are laid over a zeroed record.
  DEVMODE mode = form.ChosenMode(handle ? *static_cast<const DEVMODE*>(handle) : DEVMODE{});
  printer->SetPrinter(device, driver, port, &mode);
  return true;
}

// ---------------------------------------------------------------------------
// Page setup.

HANDLE MakeDevNames(const String& Driver, const String& Device, const String& Port, bool IsDefault) {
  // Lays out a DEVNAMES block: the header, then driver, device and port, each ended by a zero
  // byte, which accounts for the 3. With an 8-byte header, "winspool", "PDF" and "FILE:" start at
  // 8, 17 and 21 in a block of 27 bytes. The caller owns the block and frees it with GlobalFree.
  const std::size_t head = sizeof(DEVNAMES);
  const std::size_t size = head + Driver.size() + Device.size() + Port.size() + 3;
  // GHND clears the memory, so the terminators are there already and put copies just the
  // characters.
  HANDLE block = GlobalAlloc(GHND, size);
  auto* base = static_cast<char*>(GlobalLock(block));
  auto* dn = reinterpret_cast<DEVNAMES*>(base);
  std::size_t at = head;
  auto put = [&](const String& text, WORD& offset) {
    offset = static_cast<WORD>(at);
    std::copy(text.begin(), text.end(), base + at);
    at += text.size() + 1;
  };
  put(Driver, dn->wDriverOffset);
  put(Device, dn->wDeviceOffset);
  put(Port, dn->wOutputOffset);
  dn->wDefault = IsDefault ? DN_DEFAULTPRN : 0;
  GlobalUnlock(block);
  return block;
}

bool ReadDevNames(HANDLE DevNames, String& Driver, String& Device, String& Port) {
  // Reads the three names of a DEVNAMES block, or returns false and leaves the output strings
  // untouched. The handle stays the caller's.
  if (!DevNames) return false;
  const std::size_t size = GlobalSize(DevNames);
  if (size < sizeof(DEVNAMES)) return false;
  const auto* base = static_cast<const char*>(GlobalLock(DevNames));
  const auto* dn = reinterpret_cast<const DEVNAMES*>(base);
  // Each name must start inside the block and end before its end.
  auto get = [&](WORD offset, String& out) {
    // An offset equal to the size is refused too, so memchr below has at least one byte to search
    // and stays inside the block.
    if (offset < sizeof(DEVNAMES) || offset >= size) return false;
    const char* end = static_cast<const char*>(std::memchr(base + offset, 0, size - offset));
    if (!end) return false;
    out.assign(base + offset, end);
    return true;
  };
  String driver, device, port;
  const bool ok = get(dn->wDriverOffset, driver) && get(dn->wDeviceOffset, device) && get(dn->wOutputOffset, port);
  // Unlocked before the result is looked at, so that success and failure both give the lock back.
  GlobalUnlock(DevNames);
  if (!ok) return false;
  // The names are handed over together or not at all; a caller keeps its own printer when the
  // block is malformed.
  Driver = driver;
  Device = device;
  Port = port;
  return true;
}

namespace {

// Units per millimetre of the record's measures.
double PerMillimetre(DWORD Flags) {
  // 210 mm comes to 21000 hundredths of a millimetre, or about 8268 thousandths of an inch.
  return Flags & PSD_INTHOUSANDTHSOFINCHES ? 1000.0 / 25.4 : 100.0;
}

// The margins are edited in millimetres (or inches with thousandths of an inch).
class TPageSetupForm : public TPrinterSetupForm {
 public:
  TPageSetupForm(const String& Device, const DEVMODE* Mode, const PAGESETUPDLG& Psd)
      : TPrinterSetupForm(Tr("页面设置", "Page Setup"), 268, Device, Mode), FPsd(Psd) {
    const bool inches = Psd.Flags & PSD_INTHOUSANDTHSOFINCHES;
    AddLabel(inches ? Tr("页边距(英寸)", "Margins (inches)") : Tr("页边距(毫米)", "Margins (millimetres)"), 8, 144);
    const RECT& m = Psd.rtMargin;
    Left = AddMargin(Tr("左(&L):", "&Left:"), 16, 168, m.left);
    Right = AddMargin(Tr("右(&R):", "&Right:"), 196, 168, m.right);
    Top = AddMargin(Tr("上(&T):", "&Top:"), 16, 196, m.top);
    Bottom = AddMargin(Tr("下(&B):", "&Bottom:"), 196, 196, m.bottom);
    // The record's flags lock groups of controls; a locked group still shows its values, and they
    // are read back on OK.
    Printers->SetEnabled(!(Psd.Flags & PSD_DISABLEPRINTER));
    Papers->SetEnabled(!(Psd.Flags & PSD_DISABLEPAPER));
    Portrait->SetEnabled(!(Psd.Flags & PSD_DISABLEORIENTATION));
    Landscape->SetEnabled(!(Psd.Flags & PSD_DISABLEORIENTATION));
    for (TEdit* e : {Left, Right, Top, Bottom}) e->SetEnabled(!(Psd.Flags & PSD_DISABLEMARGINS));
    OkButton->OnClick = TNotifyEvent(this, &TPageSetupForm::OkClick);
    OkButton->SetModalResult(mrNone);
  }

  // Complete only after the form has closed with mrOk; a refused OK may have filled in the first
  // sides already.
  RECT Margins{};

 private:
  // A margin shown in the form's measure: millimetres with one decimal, or
  // inches with two, and with as many more as the record's hundredths of a
  // millimetre or thousandths of an inch need, so that OK without a change
  // gives the record back its own value.
  TEdit* AddMargin(const String& Caption, int X, int Y, LONG Value) {
    AddLabel(Caption, X, Y + 4, 48);
    // 2540 hundredths of a millimetre show as 25.4 and 2545 as 25.45; 1000 thousandths of an inch
    // show as 1.00.
    const double v = Value / Unit();
    return AddEdit(X + 52, Y, 80, FormatFloat(Inches() ? "0.00#" : "0.0#", v));
  }
  bool Inches() const { return FPsd.Flags & PSD_INTHOUSANDTHSOFINCHES; }
  // Record units per unit shown on the form, an inch or a millimetre, whereas PerMillimetre counts
  // per millimetre in both cases.
  double Unit() const { return Inches() ? 1000.0 : 100.0; }
  // A margin typed in; it may not be negative nor take half of the paper.
  bool ReadMargin(TEdit* Edit, double Limit, LONG& Out) {
    double v = 0;
    // Limit is the paper's side in record units. On a side of 21000, half is 10500, so a margin of
    // 105 mm is refused and 104.9 mm is taken.
    if (!TryStrToFloat(Trim(Edit->Text()), v) || v < 0 || v * Unit() >= Limit / 2) {
      Warn(Tr("页边距无效。", "The margin is not valid."));
      Edit->SetFocus();
      Edit->SelectAll();
      return false;
    }
    // Rounded rather than cut, because a decimal times the unit can fall a hair below the whole
    // number meant.
    Out = static_cast<LONG>(std::lround(v * Unit()));
    return true;
  }
  void OkClick(TObject*) {
    const TPaperInfo* paper = ChosenPaper();
    // Paper sizes are in tenths of a millimetre: 2100 becomes 210 mm and then 21000 hundredths.
    // With no paper chosen, the huge value in effect lifts the limit.
    double w = paper ? paper->Width / 10.0 * PerMillimetre(FPsd.Flags) : 1e9;
    double h = paper ? paper->Height / 10.0 * PerMillimetre(FPsd.Flags) : 1e9;
    // Paper sizes are given in portrait, so landscape swaps them before left and right are held
    // against the width.
    if (Landscape->Checked()) std::swap(w, h);
    // The chain stops at the first bad side, so the user sees one warning, with the focus on the
    // edit it concerns.
    if (!ReadMargin(Left, w, Margins.left) || !ReadMargin(Right, w, Margins.right) || !ReadMargin(Top, h, Margins.top) ||
        !ReadMargin(Bottom, h, Margins.bottom))
      return;
    SetModalResult(mrOk);
  }

  // A reference, so the record must outlive the form; in PageSetupDlg it is the caller's own.
  const PAGESETUPDLG& FPsd;
  TEdit *Left, *Right, *Top, *Bottom;
};

}  // namespace

// Edits the caller's record and returns TRUE when it holds a new result. FALSE comes back for a
// null record, a wrong lStructSize, an empty printer list or a cancelled form; the memory blocks
// are untouched then, though the default unit and margins may already have been filled in.
BOOL PageSetupDlg(PAGESETUPDLG* Psd) {
  if (!Psd || Psd->lStructSize != sizeof(PAGESETUPDLG)) return FALSE;
  if (!(Psd->Flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)))
    Psd->Flags |= PSD_INHUNDREDTHSOFMILLIMETERS;
  if (!(Psd->Flags & PSD_MARGINS)) {
    // Without margins from the caller each side starts at one inch, in the unit settled just
    // above.
    const LONG inch = Psd->Flags & PSD_INTHOUSANDTHSOFINCHES ? 1000 : 2540;
    Psd->rtMargin = RECT{inch, inch, inch, inch};
  }
  if (Printer()->Printers()->Count() == 0) return FALSE;

  // Where the dialog starts: the record's printer and settings, else the current printer's.
  String device, driver, port;
  HANDLE current = nullptr;
  Printer()->GetPrinter(device, driver, port, current);
  DEVMODE mode = current ? *static_cast<const DEVMODE*>(current) : DEVMODE{};
  String givenDriver, givenDevice, givenPort;
  // The names and the settings are taken from the record independently of each other; whichever is
  // absent or too short falls back to the current printer's.
  if (ReadDevNames(Psd->hDevNames, givenDriver, givenDevice, givenPort)) {
    device = givenDevice;
    driver = givenDriver;
    port = givenPort;
  }
  if (Psd->hDevMode && GlobalSize(Psd->hDevMode) >= sizeof(DEVMODE)) {
    mode = *static_cast<const DEVMODE*>(GlobalLock(Psd->hDevMode));
    GlobalUnlock(Psd->hDevMode);
  }

  RECT margins = Psd->rtMargin;
  // With PSD_RETURNDEFAULT no form is shown, and the starting values go straight to the part that
  // fills in the record.
  if (!(Psd->Flags & PSD_RETURNDEFAULT)) {
    TPageSetupForm form(device, &mode, *Psd);
    if (Psd->Flags & PSD_ENABLEPAGESETUPHOOK && Psd->lpfnPageSetupHook) {
      // The dialog takes its centred place first, so that a hook that
      // places it on WM_INITDIALOG has the last word.
      form.SetBounds((GetSystemMetrics(SM_CXSCREEN) - form.Width()) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - form.Height()) / 2, form.Width(), form.Height());
      form.SetPosition(poDesigned);
      // The hook needs a window handle, so the window is created before ShowModal would do it.
      form.HandleNeeded();
      Psd->lpfnPageSetupHook(form.Handle(), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(Psd));
    }
    if (form.ShowModal() != mrOk) return FALSE;
    // Laid over the starting settings, so whatever the form does not offer is kept.
    mode = form.ChosenMode(mode);
    device = form.Printers->Text();
    margins = form.Margins;
    TPrintDeviceInfo info;
    // Looked up again because the user may have switched to a printer with another driver and
    // port.
    if (PrintFindPrinter(device, &info)) {
      driver = info.Driver;
      port = info.Port;
    }
  }
  // The field has a fixed size; a longer name is cut and still ends in a zero.
  std::snprintf(mode.dmDeviceName, sizeof mode.dmDeviceName, "%s", device.c_str());

  // The paper as oriented, in the record's units.
  const double perMm = PerMillimetre(Psd->Flags);
  double w = mode.dmPaperWidth / 10.0, h = mode.dmPaperLength / 10.0;
  // The size listed for the paper replaces the one in the settings. A user-defined paper with a
  // width of its own keeps it.
  for (const TPaperInfo& p : PrintPaperSizes(device))
    if (p.Id == mode.dmPaperSize && (p.Id != DMPAPER_USER || w <= 0)) {
      w = p.Width / 10.0;
      h = p.Height / 10.0;
    }
  // A paper of 210 by 297 mm in landscape is reported as 29700 by 21000 hundredths of a
  // millimetre.
  if (mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  Psd->ptPaperSize = POINT{static_cast<LONG>(std::lround(w * perMm)), static_cast<LONG>(std::lround(h * perMm))};
  Psd->rtMargin = margins;

  // The old blocks are freed only now that everything needed has been copied from them. Afterwards
  // the caller owns the new ones and must not use handles it saved before the call.
  if (Psd->hDevMode) GlobalFree(Psd->hDevMode);
  Psd->hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
  *static_cast<DEVMODE*>(GlobalLock(Psd->hDevMode)) = mode;
  GlobalUnlock(Psd->hDevMode);
  if (Psd->hDevNames) GlobalFree(Psd->hDevNames);
  // The first printer of the list is marked as the default one.
  Psd->hDevNames = MakeDevNames(driver, device, port, device == Printer()->Printers()->Strings(0));
  return TRUE;
}

QUILLA_PUBLISHED(TPageSetupDialog,
  Property("MarginBottom", &Self::MarginBottom, &Self::SetMarginBottom).Default(2500),
  Property("MarginLeft", &Self::MarginLeft, &Self::SetMarginLeft).Default(2500),
  Property("MarginRight", &Self::MarginRight, &Self::SetMarginRight).Default(2500),
  Property("MarginTop", &Self::MarginTop, &Self::SetMarginTop).Default(2500),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TPageSetupDialogOptions{psoDefaultMinMargins}),
  Property("Units", &Self::Units, &Self::SetUnits).Default(pmDefault))

bool TPageSetupDialog::Execute() {
  PAGESETUPDLG psd;
  // Units other than inches are handled as hundredths of a millimetre. PSD_MARGINS makes
  // PageSetupDlg start from the component's margins instead of one inch.
  psd.Flags = (FUnits == pmInches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS) | PSD_MARGINS;
  const std::pair<TPageSetupDialogOption, DWORD> flags[] = {{psoDisableMargins, PSD_DISABLEMARGINS},
                                                            {psoDisableOrientation, PSD_DISABLEORIENTATION},
                                                            {psoDisablePaper, PSD_DISABLEPAPER},
                                                            {psoDisablePrinter, PSD_DISABLEPRINTER}};
  for (const auto& [option, flag] : flags)
    if (FOptions.Contains(option)) psd.Flags |= flag;
  psd.rtMargin = RECT{FMarginLeft, FMarginTop, FMarginRight, FMarginBottom};
  // OnShow and OnClose frame the call itself, so both run when the dialog is cancelled as well.
  OnShow(this);
  const BOOL ok = PageSetupDlg(&psd);
  OnClose(this);
  if (ok) {
    String driver, device, port;
    if (ReadDevNames(psd.hDevNames, driver, device, port)) {
      // The printer gets the names and the settings in one call, and only when the names could be
      // read back.
      Printer()->SetPrinter(device, driver, port, GlobalLock(psd.hDevMode));
      GlobalUnlock(psd.hDevMode);
    }
    FMarginLeft = psd.rtMargin.left;
    FMarginTop = psd.rtMargin.top;
    FMarginRight = psd.rtMargin.right;
    FMarginBottom = psd.rtMargin.bottom;
    // The page size is as oriented, and in the same unit as the margins.
    FPageWidth = psd.ptPaperSize.x;
    FPageHeight = psd.ptPaperSize.y;
  }
  // PageSetupDlg leaves the blocks to its caller, so they are freed here after the printer has
  // been given the settings.
  if (psd.hDevMode) GlobalFree(psd.hDevMode);
  if (psd.hDevNames) GlobalFree(psd.hDevNames);
  return ok;
}
