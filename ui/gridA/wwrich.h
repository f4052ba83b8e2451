// The page setup dialog of the rich edit: its print margins in its own
// units, the paper when it lays its text out to the printer's page, and the
// printer and orientation chosen, which become the program's printer
// settings.
#pragma once

#include <cstddef>

#include "vcl/CommDlg.h"

class TwwCustomRichEdit;

class TwwPageSetupDialog : public TCommonDialog {
  QUILLA_CLASS(TwwPageSetupDialog, TCommonDialog)
 public:
  explicit TwwPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // The rich edit whose settings the dialog edits (set before Execute).
  TwwCustomRichEdit* RichEdit = nullptr;
  bool Execute() override;
};

// Places the dialog centred across the screen and a third of the way down.
UINT_PTR PageSetupHook(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
// Selects the printer a device-names block names, with the given settings,
// and frees the block.
void SetPrinterFromDevNames(HANDLE DeviceMode, HANDLE DeviceNames);
// A new memory block holding a copy of Size bytes (the printer's settings
// are copied so they stay untouched until OK), or null for none.
HANDLE CopyGlobalBlock(const void* Data, std::size_t Size);
// The device-names block of the current printer, or null when it has no
// settings block.
HANDLE GetPrinterDevNames();

#include "vcl/Buttons.h"
#include "Wwdbcomb.h"
#include "wwriched.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TwwRulerPanel;

// The full-size modal editor of a rich edit: menus, toolbar, format bar,
// ruler and status bar around a second rich edit (the window editor). The
// rich edit's Execute creates it, fills it and takes the text back on OK.
class TwwRichEditForm : public TForm {
  QUILLA_CLASS(TwwRichEditForm, TForm)
 public:
  explicit TwwRichEditForm(TComponent* AOwner);
  ~TwwRichEditForm() override;

  TBevel* ToolBarBevel = nullptr;
  TPanel* Toolbar = nullptr;
  TSpeedButton *NewButton = nullptr, *PrintButton = nullptr, *FindButton = nullptr, *SpellButton = nullptr;
  TSpeedButton *CutButton = nullptr, *CopyButton = nullptr, *PasteButton = nullptr, *UndoButton = nullptr;
  TSpeedButton *RedoButton = nullptr, *LoadButton1 = nullptr, *SaveAsButton = nullptr;
  TBevel *Bevel1 = nullptr, *ToolbarBevel1 = nullptr, *Bevel2 = nullptr, *UserButtonBevel = nullptr;
  TBevel* FormatBarBevel = nullptr;
  TPanel* FormatBar = nullptr;
  TwwDBComboBox* FontNameCombo = nullptr;
  TwwDBComboBox* FontSizeCombo = nullptr;
  TSpeedButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr, *ColorButton = nullptr;
  TSpeedButton *LeftButton = nullptr, *CenterButton = nullptr, *RightButton = nullptr, *JustifyButton = nullptr;
  TSpeedButton *BulletButton = nullptr, *HighlightButton = nullptr;
  TBevel *Bevel3 = nullptr, *Bevel4 = nullptr, *RulerBevel = nullptr;
  TStatusBar* StatusBar = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem *File1 = nullptr, *Load1 = nullptr, *SaveAs1 = nullptr, *SaveExit1 = nullptr, *FileSep1 = nullptr;
  TMenuItem *Print1 = nullptr, *PageSetup1 = nullptr, *FileSep2 = nullptr, *Exit1 = nullptr;
  TMenuItem *Edit1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr, *EditSep1 = nullptr, *Cut1 = nullptr;
  TMenuItem *Copy1 = nullptr, *Paste1 = nullptr, *Clear1 = nullptr, *SelectAll1 = nullptr, *EditSep2 = nullptr;
  TMenuItem *Find1 = nullptr, *FindNext1 = nullptr, *Replace1 = nullptr;
  TMenuItem *View1 = nullptr, *Toolbar1 = nullptr, *FormatBar1 = nullptr, *StatusBar1 = nullptr, *Ruler1 = nullptr;
  TMenuItem *OptionsSep = nullptr, *Options1 = nullptr, *Insert1 = nullptr, *DateandTime1 = nullptr;
  TMenuItem *InsertObject1 = nullptr, *Format1 = nullptr, *Font1 = nullptr, *BulletStyle1 = nullptr;
  TMenuItem *Paragraph1 = nullptr, *Tabs1 = nullptr, *Help1 = nullptr, *Tools1 = nullptr, *Spelling1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  // The menu icons (drawn when the window is created).
  TImageList* ImageList1 = nullptr;

  // Set by the opener before the window shows.
  TwwCustomRichEdit* CallingControl = nullptr;
  TwwCustomRichEdit* RichEdit1 = nullptr;
  TwwRulerPanel* Ruler = nullptr;
  // The down state of the style button being clicked, taken at mouse down
  // (or by a key or menu); a click applies the opposite.
  bool StyleWasDown = false;

  void ApplyIntlTexts();
  void UpdateControls();
  void UpdateLockPanels();
  void ShowBars(bool ToolbarVisible, bool FormatBarVisible);
  void ApplyFontName();

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  void RichEdit1SelectionChange(TObject* Sender);
  void BoldButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BoldButtonClick(TObject* Sender);
  void ItalicButtonClick(TObject* Sender);
  void UnderlineButtonClick(TObject* Sender);
  void ColorButtonClick(TObject* Sender);
  void ColorItemClick(TObject* Sender);
  void LeftButtonClick(TObject* Sender);
  void CenterButtonClick(TObject* Sender);
  void RightButtonClick(TObject* Sender);
  void JustifyButtonClick(TObject* Sender);
  void BulletButtonClick(TObject* Sender);
  void HighlightButtonClick(TObject* Sender);
  void FontNameComboDropDown(TObject* Sender);
  void FontNameComboCloseUp(TObject* Sender, bool Select);
  void FontSizeComboCloseUp(TObject* Sender, bool Select);
  void NewButtonClick(TObject* Sender);
  void PrintButtonClick(TObject* Sender) { Print1Click(Sender); }
  void FindButtonClick(TObject* Sender) { Find1Click(Sender); }
  void SpellButtonClick(TObject* Sender) { Spelling1Click(Sender); }
  void CutButtonClick(TObject* Sender) { Cut1Click(Sender); }
  void CopyButtonClick(TObject* Sender) { Copy1Click(Sender); }
  void PasteButtonClick(TObject* Sender) { Paste1Click(Sender); }
  void UndoButtonClick(TObject* Sender) { Undo1Click(Sender); }
  void RedoButtonClick(TObject* Sender) { Redo1Click(Sender); }
  void LoadButton1Click(TObject* Sender) { Load1Click(Sender); }
  void SaveAsButtonClick(TObject* Sender) { SaveAs1Click(Sender); }
  void Load1Click(TObject* Sender);
  void SaveAs1Click(TObject* Sender);
  void SaveExit1Click(TObject* Sender);
  void Print1Click(TObject* Sender);
  void PageSetup1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void Edit1Click(TObject* Sender);
  void Undo1Click(TObject* Sender);
  void Redo1Click(TObject* Sender);
  void Cut1Click(TObject* Sender);
  void Copy1Click(TObject* Sender);
  void Paste1Click(TObject* Sender);
  void Clear1Click(TObject* Sender);
  void SelectAll1Click(TObject* Sender);
  void Find1Click(TObject* Sender);
  void FindNext1Click(TObject* Sender);
  void Replace1Click(TObject* Sender);
  void Toolbar1Click(TObject* Sender);
  void FormatBar1Click(TObject* Sender);
  void StatusBar1Click(TObject* Sender);
  void Ruler1Click(TObject* Sender);
  void InsertObject1Click(TObject* Sender);
  void Font1Click(TObject* Sender);
  void BulletStyle1Click(TObject* Sender);
  void Paragraph1Click(TObject* Sender);
  void Tabs1Click(TObject* Sender);
  void Spelling1Click(TObject* Sender);

 private:
  void PrepareColorMenu();
  void ColorMeasure(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
  void ColorDraw(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State);
  void ShowHintInStatus(TObject* Sender);
  void RepackBars();
  bool Editable();
  bool CallMenuEvent(const TwwRTFNotifyEvent& Event);
  TNotifyEvent FSavedHint;
  bool FHintSaved = false;
  TWinControl* FUserParent1 = nullptr;
  TWinControl* FUserParent2 = nullptr;
};
