// The common dialogs: choosing a file to open or save, printing and printer
// settings, a font, a colour, and a line of text (InputBox/InputQuery).
// Each is a component that the program drops on a form and runs with
// Execute; the dialog itself is a modal form of ours in the classic look,
// worked with the keyboard (Tab, Enter, Escape) as well as the mouse.
// Captions are Chinese unless MsgDlgLanguage asks for English.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "classes/Sets.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

class TCommonDialog : public TComponent {
  QUILLA_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Runs the dialog; true when the user confirmed it.
  virtual bool Execute() { return false; }

  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  // The dialog's form while Execute runs, else nullptr (tests and OnShow
  // handlers look at it).
  TForm* DialogForm() const { return FForm; }

 protected:
  // Shows Form modally with OnShow/OnClose around it; true for mrOk.
  bool RunForm(TForm* Form);

 private:
  bool FCtl3D = true;
  int FHelpContext = 0;
  TForm* FForm = nullptr;
};

// ---------------------------------------------------------------------------
// Open and save dialogs.

QUILLA_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
            ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
            ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
            ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = Set<TOpenOption>;

// One entry of a filter string "说明|*.ext;*.ext2|说明|*.x": a description
// and its patterns.
struct TFileFilter {
  String Description;
  String Patterns;
};
// Splits a filter string into its entries. A trailing description without
// patterns is dropped; an empty string gives no entries (all files shown).
std::vector<TFileFilter> ParseFileFilter(const String& Filter);
// True when Name matches one of the ';'-separated Patterns ('*' and '?',
// letters compared without regard to case; "*.*" and "*" match everything).
bool MatchesFilePatterns(const String& Name, const String& Patterns);

class TOpenDialog : public TCommonDialog {
  QUILLA_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;

  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  // The chosen file with its full path after Execute; before it, the file
  // (and folder) the dialog starts with.
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  // The chosen files (one, as the dialog chooses a single file).
  TStrings* Files() const { return FFiles.get(); }
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  // 1-based index of the filter entry shown first and, after Execute, the
  // one chosen.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  const String& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TNotifyEvent OnTypeChange;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnSelectionChange;
  // The order of the files listed (folders come first, by name): whether
  // the file named first comes before the other. By name, letter case
  // aside, when not set. The first file listed is the one selected.
  std::function<bool(const String&, const String&)> FileOrder;

  virtual bool IsSaveDialog() const { return false; }

 private:
  String FDefaultExt;
  String FFileName;
  std::unique_ptr<TStringList> FFiles;
  String FFilter;
  int FFilterIndex = 1;
  String FInitialDir;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  String FTitle;
};

class TSaveDialog : public TOpenDialog {
  QUILLA_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  bool IsSaveDialog() const override { return true; }
};

// The save dialog offered for pictures: its filter lists the picture file
// kinds unless the program gives its own.
class TSavePictureDialog : public TSaveDialog {
  QUILLA_CLASS(TSavePictureDialog, TSaveDialog)
 public:
  explicit TSavePictureDialog(TComponent* AOwner);
};

// ---------------------------------------------------------------------------
// Print and printer-setup dialogs (on the application's current printer).

QUILLA_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
QUILLA_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
using TPrintDialogOptions = Set<TPrintDialogOption>;

class TPrintDialog : public TCommonDialog {
  QUILLA_CLASS(TPrintDialog, TCommonDialog)
 public:
  explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // Lets the user choose the printer, the pages and the copies; on OK the
  // printer becomes the current printer with that many copies.
  bool Execute() override;

  bool Collate() const { return FCollate; }
  void SetCollate(bool Value) { FCollate = Value; }
  int Copies() const { return FCopies; }
  void SetCopies(int Value) { FCopies = Value; }
  int FromPage() const { return FFromPage; }
  void SetFromPage(int Value) { FFromPage = Value; }
  int ToPage() const { return FToPage; }
  void SetToPage(int Value) { FToPage = Value; }
  int MinPage() const { return FMinPage; }
  void SetMinPage(int Value) { FMinPage = Value; }
  int MaxPage() const { return FMaxPage; }
  void SetMaxPage(int Value) { FMaxPage = Value; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }

 private:
  bool FCollate = false;
  int FCopies = 0;
  int FFromPage = 0;
  int FToPage = 0;
  int FMinPage = 0;
  int FMaxPage = 0;
  TPrintDialogOptions FOptions;
  TPrintRange FPrintRange = prAllPages;
  bool FPrintToFile = false;
};

class TPrinterSetupDialog : public TCommonDialog {
  QUILLA_CLASS(TPrinterSetupDialog, TCommonDialog)
 public:
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // Lets the user choose the printer, its paper and the orientation; on OK
  // they become the current printer's settings.
  bool Execute() override;
};

// ---------------------------------------------------------------------------
// Page setup: paper, orientation and margins of the printed page.

// A printer's driver, device and port names in one memory block
// (GlobalAlloc): this header, then the three NUL-terminated names at the
// offsets it gives (counted in characters from the start of the block).
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;
// A new DEVNAMES block; the caller frees it with GlobalFree.
HANDLE MakeDevNames(const String& Driver, const String& Device, const String& Port, bool IsDefault);
// The names of a DEVNAMES block; false when the block is missing or its
// offsets lie outside it.
bool ReadDevNames(HANDLE DevNames, String& Driver, String& Device, String& Port);

constexpr DWORD PSD_MINMARGINS = 0x00000001;
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_DISABLEMARGINS = 0x00000010;
constexpr DWORD PSD_DISABLEPRINTER = 0x00000020;
constexpr DWORD PSD_DISABLEORIENTATION = 0x00000100;
constexpr DWORD PSD_DISABLEPAPER = 0x00000200;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x00002000;
using LPPAGESETUPHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct PAGESETUPDLG {
  DWORD lStructSize = sizeof(PAGESETUPDLG);
  HWND hwndOwner = nullptr;
  HANDLE hDevMode = nullptr;   // a DEVMODE block, or nullptr for the current printer's
  HANDLE hDevNames = nullptr;  // a DEVNAMES block, or nullptr
  DWORD Flags = 0;
  POINT ptPaperSize{};  // out: the paper as oriented, in the units of Flags
  RECT rtMinMargin{};
  RECT rtMargin{};  // in with PSD_MARGINS, out always
  HINSTANCE hInstance = nullptr;
  LPARAM lCustData = 0;
  LPPAGESETUPHOOK lpfnPageSetupHook = nullptr;  // with PSD_ENABLEPAGESETUPHOOK: WM_INITDIALOG
};
// Runs the page-setup dialog. On OK it puts new DEVMODE and DEVNAMES blocks
// (the old ones freed) in the record, with the paper size and the margins
// in thousandths of an inch or hundredths of a millimetre, and returns TRUE;
// Cancel returns FALSE and changes nothing. PSD_RETURNDEFAULT fills the
// record from the current printer without showing anything.
BOOL PageSetupDlg(PAGESETUPDLG* Psd);

QUILLA_ENUM(TPageSetupDialogOption, psoDefaultMinMargins, psoDisableMargins, psoDisableOrientation,
            psoDisablePaper, psoDisablePrinter, psoMargins, psoMinMargins)
using TPageSetupDialogOptions = Set<TPageSetupDialogOption>;
QUILLA_ENUM(TPageMeasureUnits, pmDefault, pmMillimeters, pmInches)

class TPageSetupDialog : public TCommonDialog {
  QUILLA_CLASS(TPageSetupDialog, TCommonDialog)
 public:
  explicit TPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // Shows the current printer's paper and orientation and the margins; on
  // OK the printer takes the paper, orientation (and printer) chosen and the
  // dialog keeps the margins and the page size.
  bool Execute() override;

  // Margins and page size in the dialog's units: hundredths of a millimetre
  // (pmMillimeters, and pmDefault) or thousandths of an inch (pmInches).
  int MarginLeft() const { return FMarginLeft; }
  void SetMarginLeft(int Value) { FMarginLeft = Value; }
  int MarginTop() const { return FMarginTop; }
  void SetMarginTop(int Value) { FMarginTop = Value; }
  int MarginRight() const { return FMarginRight; }
  void SetMarginRight(int Value) { FMarginRight = Value; }
  int MarginBottom() const { return FMarginBottom; }
  void SetMarginBottom(int Value) { FMarginBottom = Value; }
  TPageSetupDialogOptions Options() const { return FOptions; }
  void SetOptions(TPageSetupDialogOptions Value) { FOptions = Value; }
  TPageMeasureUnits Units() const { return FUnits; }
  void SetUnits(TPageMeasureUnits Value) { FUnits = Value; }
  int PageWidth() const { return FPageWidth; }
  int PageHeight() const { return FPageHeight; }

 private:
  int FMarginLeft = 2500;
  int FMarginTop = 2500;
  int FMarginRight = 2500;
  int FMarginBottom = 2500;
  TPageSetupDialogOptions FOptions{psoDefaultMinMargins};
  TPageMeasureUnits FUnits = pmDefault;
  int FPageWidth = 0;
  int FPageHeight = 0;
};

// ---------------------------------------------------------------------------
// Font and colour dialogs.

QUILLA_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
QUILLA_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
            fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
            fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
using TFontDialogOptions = Set<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
  QUILLA_CLASS(TFontDialog, TCommonDialog)
 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  // Shows the font's name, style, size (and with fdEffects colour,
  // underline and strike-out); on OK the font takes the choice.
  bool Execute() override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
  int MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(int Value) { FMinFontSize = Value; }
  int MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(int Value) { FMaxFontSize = Value; }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions Value) { FOptions = Value; }

 private:
  std::unique_ptr<TFont> FFont;
  TFontDialogDevice FDevice = fdScreen;
  int FMinFontSize = 0;
  int FMaxFontSize = 0;
  TFontDialogOptions FOptions{fdEffects};
};

QUILLA_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = Set<TColorDialogOption>;

// The 48 basic colours of the colour dialog, row by row.
const std::vector<TColor>& ColorDialogBasicColors();

class TColorDialog : public TCommonDialog {
  QUILLA_CLASS(TColorDialog, TCommonDialog)
 public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  // Shows the basic colours (the current one selected when it is one of
  // them) and the red, green and blue of the choice; on OK Color takes it.
  bool Execute() override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // "ColorA=RRGGBB" .. "ColorP=RRGGBB" lines (hexadecimal, blue-green-red
  // as the platform's colour values).
  TStrings* CustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

 private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

// ---------------------------------------------------------------------------
// Find and replace dialogs (modeless).

QUILLA_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
            frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
            frShowHelp)
using TFindOptions = Set<TFindOption>;

// The dialogs tell their owner window what the user asked for with the
// message registered under this name (RegisterWindowMessage), its lParam a
// FINDREPLACE with the flags below.
inline constexpr const char FINDMSGSTRING[] = "commdlg_FindReplace";
#include "win/FindFlags.h"
constexpr DWORD FR_FINDNEXT = 0x8;
constexpr DWORD FR_REPLACE = 0x10;
constexpr DWORD FR_REPLACEALL = 0x20;
constexpr DWORD FR_DIALOGTERM = 0x40;
struct FINDREPLACE {
  DWORD lStructSize = sizeof(FINDREPLACE);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  DWORD Flags = 0;
  const char* lpstrFindWhat = nullptr;
  const char* lpstrReplaceWith = nullptr;
  WORD wFindWhatLen = 0;
  WORD wReplaceWithLen = 0;
  LPARAM lCustData = 0;
};

class TFindDialog : public TCommonDialog {
  QUILLA_CLASS(TFindDialog, TCommonDialog)
 public:
  explicit TFindDialog(TComponent* AOwner);
  ~TFindDialog() override;
  // Shows the dialog (or brings it forward) and returns at once: true.
  // The user's requests arrive as OnFind (and OnReplace) while it stays open.
  bool Execute() override;
  // Closes the dialog as its Cancel button does (OnClose follows).
  void CloseDialog();

  const String& FindText() const { return FFindText; }
  void SetFindText(const String& Value);
  TFindOptions Options() const { return FOptions; }
  void SetOptions(TFindOptions Value) { FOptions = Value; }
  // The hidden window the dialog's messages go to.
  HWND Handle() const { return FHandle; }
  // The dialog's form while it is open, else nullptr.
  TForm* FindForm() const { return FForm; }
  TNotifyEvent OnFind;

 protected:
  virtual bool IsReplaceDialog() const { return false; }
  virtual void Find();
  virtual void Replace() {}
  String FReplaceText;

 private:
  friend class TFindForm;
  void WndProc(TMessage& Message);
  void FormClosed();
  String FFindText;
  TFindOptions FOptions{frDown};
  HWND FHandle = nullptr;
  TForm* FForm = nullptr;
};

class TReplaceDialog : public TFindDialog {
  QUILLA_CLASS(TReplaceDialog, TFindDialog)
 public:
  explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}
  const String& ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const String& Value);
  TNotifyEvent OnReplace;

 protected:
  bool IsReplaceDialog() const override { return true; }
  void Replace() override;
};

// ---------------------------------------------------------------------------
// A line of text.

// Asks for a line of text under APrompt, starting with Value; true and the
// typed text in Value on OK (Enter), false and Value unchanged on Cancel
// (Escape).
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// The typed text, or ADefault when cancelled.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
