// The rich edit of grid family A: the platform's rich edit with find and
// replace that wrap around, character and paragraph formats, measures in
// inches or centimetres, printing with margins, header and footer, and the
// data-aware descendant that shows and edits a field (rich text in blobs).
#pragma once

#include <memory>
#include <vector>

#include "Wwintl.h"
#include "comctl/RichEditApi.h"
#include "db/DB.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/CommDlg.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "wwframe.h"

QUILLA_ENUM(TwwMeasurementUnits, muInches, muCentimeters)
QUILLA_ENUM(TwwRichEditWidth, rewWindowSize, rewPrinterSize)
QUILLA_ENUM(TwwParaAttribute, paAlignment, paNumbering, paOffset, paRightIndent, paStartIndent, paTabStops,
            paSpaceBefore, paSpaceAfter, paLineSpacing)
using TwwParaAttributes = Set<TwwParaAttribute>;
QUILLA_ENUM(TwwFindOption, wfoMatchCase, wfoWholeWord, wfoReplaceAll)
using TwwFindOptions = Set<TwwFindOption>;
// What the editor window and the formatting dialogs offer.
QUILLA_ENUM(TwwRichEditOption, reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowPrint, reoShowPageSetup,
            reoShowFormatBar, reoShowToolBar, reoShowStatusBar, reoShowHints, reoShowRuler, reoShowInsertObject,
            reoCloseOnEscape, reoFlatButtons, reoShowSpellCheck, reoShowMainMenuIcons, reoShowJustifyButton,
            reoUseBackColor, reoNoConfirmation)
using TwwRichEditOptions = Set<TwwRichEditOption>;
// The items of the built-in popup menu.
QUILLA_ENUM(TwwRichEditPopupOption, rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold,
            rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs,
            rpoPopupFind, rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck)
using TwwRichEditPopupOptions = Set<TwwRichEditPopupOption>;

// A measure text without its trailing blanks, apostrophes and unit letters
// (c, m in either case).
String StripMeasureUnits(String Text);

class TwwPrintMargins : public TPersistent {
  QUILLA_CLASS(TwwPrintMargins, TPersistent)
 public:
  double Top = 1, Bottom = 1, Left = 1, Right = 1;
  void Assign(TPersistent* Source) override;
};

class TwwRTFHeaderFooter : public TPersistent {
  QUILLA_CLASS(TwwRTFHeaderFooter, TPersistent)
 public:
  TwwRTFHeaderFooter();
  double VertMargin = 0.5;  // inches
  String LeftText, CenterText, RightText;
  bool LineSeparator = false;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  void Assign(TPersistent* Source) override;

 private:
  std::unique_ptr<TFont> FFont;
};

class TwwCustomRichEdit;
class TSpeedButton;
class TForm;
// Where the editor window opens; a value of 0 or less keeps the design size
// or centres the window.
class TwwFormPosition : public TPersistent {
  QUILLA_CLASS(TwwFormPosition, TPersistent)
 public:
  int Left = 0, Top = 0, Width = 0, Height = 0;
  void Assign(TPersistent* Source) override;
};
using TwwOnRichEditDlgEvent = TClosure<void(TForm* Form)>;
using TwwRTFNotifyEvent = TClosure<void(TForm* Form, TwwCustomRichEdit* RichEdit, bool& DoDefault)>;
class TwwCustomRichEdit;
// The grid has its own URL event of another shape.
using TwwRichURLOpenEvent = TClosure<void(TwwCustomRichEdit* Sender, const String& URLLink, bool& UseDefault)>;
using TwwRTFDrawHeaderFooter = TClosure<void(TwwCustomRichEdit* Sender, TRect DrawRect, int PageNumber,
                                             String& LeftText, String& CenterText, String& RightText, bool& DoDefault)>;

class TwwCustomRichEdit : public TCustomRichEdit {
  QUILLA_CLASS(TwwCustomRichEdit, TCustomRichEdit)
 public:
  explicit TwwCustomRichEdit(TComponent* AOwner);
  ~TwwCustomRichEdit() override;

  // Measures: twips <-> the user's unit (centimetres by 2.537, as everywhere
  // in this library).
  TwwMeasurementUnits MeasurementUnits() const { return FMeasurementUnits; }
  void SetMeasurementUnits(TwwMeasurementUnits Value) { FMeasurementUnits = Value; }
  // A text that is empty or only a unit suffix counts as 0; other text that
  // is not a number raises EConvertError.
  int MeasureToTwips(const String& Text) const;
  double TwipsToMeasure(int Twips) const;
  String FormatMeasure(double Value) const;
  String FormatMeasureRounded(int Steps, double Value) const;

  // Switches of the data-aware control (false, false, false, false, false,
  // 0, false): [0] set while the control's own search runs (otherwise every
  // search sent to the window goes forward); [2] no realignment when shown
  // in an aligned parent of no size; [4] fonts applied to the selection take
  // the control font's character set. The others have no use here.
  std::vector<Variant> Switches;
  bool Switch(int Index) const {
    return Index < static_cast<int>(Switches.size()) && Switches[static_cast<std::size_t>(Index)].AsBoolean();
  }
  // The character set of the face as the screen lists it (or, with
  // Switches[4] or an unknown face, of the control's font).
  int CharsetOfFont(const String& FaceName);

  // Character formats of the selection.
  void ApplySelectionFont(const String& FaceName, int Size, TColor Color, TFontStyles Style);
  void ToggleSelStyle(int Kind, bool On);
  void SetSelectionBold(bool On) { BeginFieldEdit(), ToggleSelStyle(0, On); }
  void SetSelectionItalic(bool On) { BeginFieldEdit(), ToggleSelStyle(1, On); }
  void SetSelectionUnderline(bool On) { BeginFieldEdit(), ToggleSelStyle(2, On); }
  // Paragraph formats of the paragraphs the selection touches (twips).
  void SetBullets(bool On);
  void SetParaFormat(TwwParaAttributes Mask, const String& AlignText, bool Bullet, int Offset, int RightIndent,
                     int StartIndent, int TabCount, const std::vector<int>& Tabs, int SpaceBefore = 0,
                     int SpaceAfter = 0, int LineSpacing = 0, int LineSpacingRule = 0);
  void GetParaFormat(PARAFORMAT2& Format);
  void GetParaIndents(int& Offset, int& RightIndent, int& StartIndent);

  // Find and replace. The search runs forward from the caret and wraps once
  // to the start; "no more matches" is reported in a message box.
  String LastFindText;
  String ReplaceWith;
  TwwFindOptions FindOptions;
  int FindTextPlain(const String& SearchStr, int StartPos, int Length, TwwFindOptions Options);
  virtual void FindNext();
  virtual void ReplaceNextMatch();
  virtual bool ReplaceText(const String& SearchStr, const String& ReplaceStr, TwwFindOptions Options);
  // Starts a new search from the caret (what opening the find dialog does).
  void StartSearch();
  // What the find and replace dialogs open with: the selected text unless
  // it is empty or spans lines, else the last text searched for.
  String InitialFindText();
  bool CanFindNext() const { return !LastFindText.empty(); }
  bool HasSelection() { return !SelText().empty(); }
  // The number of "no more matches" messages shown (tests and callers that
  // need to know the search ended).
  int NoMatchCount = 0;

  // The content as rich text (or plain text), and loading it back. Loading
  // text that is not rich text shows it as plain text; nothing read from a
  // file or field can crash or hang the control.
  std::string RichText() { return StreamOut(false, false); }
  void LoadRichText(const std::string& Bytes);
  // Reads rich text (plain text in plain-text mode) from the stream's
  // position into the window, in place of the selection or of the whole
  // text; line breaks arrive as CR LF. A positive BlockLimit reads only the
  // start: 2 one block, 3 a second block cut before the first group after
  // the paragraph start. Rich text for the whole text that cannot be read is
  // read again as plain text; failing that, EOutOfResources.
  virtual void StreamInText(TStream* Stream, bool Selection, int BlockLimit);

  // Printing.
  TwwPrintMargins* PrintMargins() const { return FPrintMargins.get(); }
  TwwRTFHeaderFooter* PrintHeader() const { return FPrintHeader.get(); }
  TwwRTFHeaderFooter* PrintFooter() const { return FPrintFooter.get(); }
  String PrintJobName;
  TwwRTFDrawHeaderFooter OnPrintHeader;
  TwwRTFDrawHeaderFooter OnPrintFooter;
  int PageCount = 0;
  // The body rectangle of a page in twips (printable area coordinates).
  TRect MarginRect();
  // What a page's body is printed into: the control's page rectangle (in
  // printer pixels) when it has one, else MarginRect.
  TRect PrintBodyRect();
  virtual void PrintRichText(const String& Caption);
  // Counts the pages the text needs under the current margins.
  int CountPages();
  // The paper-size code of the printer settings (1 = letter) and the layout
  // width; the text is laid out to the printer's page only when a printer
  // is installed.
  int PrintPageSize() const { return FPrintPageSize; }
  void SetPrintPageSize(int Value);
  TwwRichEditWidth EditWidth = rewWindowSize;
  bool UsesPrinterWidth() const;
  // Writes PrintPageSize into the current printer's settings.
  void ApplyPrintPageSize();
  // Printing through the word processor's automation object. No such object
  // exists on this system: the user is told so and the result is false.
  bool PrintWithWord(const String& FileName);

  TColor HighlightColor = static_cast<TColor>(0xFFFF);

  // All from reoShowSaveExit to reoShowMainMenuIcons.
  TwwRichEditOptions EditorOptions{reoShowSaveExit,    reoShowPrint,   reoShowPageSetup,    reoShowFormatBar,
                                   reoShowToolBar,     reoShowStatusBar, reoShowHints,      reoShowRuler,
                                   reoShowInsertObject, reoCloseOnEscape, reoFlatButtons,   reoShowSpellCheck,
                                   reoShowMainMenuIcons};
  // The screen's vertical pixels per inch, read once at creation, and the
  // pixels added to the left edge of the text.
  int ScreenPixelsPerInch = 96;
  int GutterWidth = 3;
  // 2 for a control created in code; the paragraph dialog offers spacing only
  // above version 1.
  int RichEditVersion = 2;
  // The formatting dialogs for the current paragraph; true when confirmed.
  bool ParagraphDialog();
  bool TabDialog();
  // The font, find and replace dialogs for the selection.
  void FontDialog();
  void FindDialog();
  void ReplaceDialog();
  TFindDialog* FindDialogWindow() const { return FFindDialog.get(); }
  // True for text or rich text, also while read-only (the caller decides
  // about that), and for a metafile; a bitmap on the clipboard answers false.
  bool CanPaste();
  bool CanRedo();
  // Sets the selection's background; -1 removes the highlight marks and
  // gives back the edit's own colour.
  void SetSelBackColor(int Color);
  // Takes the highlight control words out of the selected rich text.
  virtual void RemoveHighlight();

  // The editor window: Execute edits the content in it and, on OK, takes the
  // edited text back (into the field when one is linked).
  String EditorCaption = "Edit Rich Text";
  TwwFormPosition* EditorPosition() const { return FEditorPosition.get(); }
  void SetEditorPosition(TwwFormPosition* Value) { FEditorPosition->Assign(Value); }
  TwwOnRichEditDlgEvent OnCreateDialog;
  TwwOnRichEditDlgEvent OnInitDialog;
  TwwOnRichEditDlgEvent OnCloseDialog;
  TwwRTFNotifyEvent OnMenuLoadClick;
  TwwRTFNotifyEvent OnMenuPrintClick;
  TwwRTFNotifyEvent OnMenuSaveAsClick;
  TwwRTFNotifyEvent OnMenuSaveAndExitClick;
  // The caller's own buttons that the editor window puts on its toolbar;
  // a button set here stays hidden while the window is not open.
  TSpeedButton* UserSpeedButton1() const { return FUserSpeedButton1; }
  void SetUserSpeedButton1(TSpeedButton* Value) { SetUserButton(FUserSpeedButton1, Value); }
  TSpeedButton* UserSpeedButton2() const { return FUserSpeedButton2; }
  void SetUserSpeedButton2(TSpeedButton* Value) { SetUserButton(FUserSpeedButton2, Value); }
  virtual bool Execute();
  void DoCreateDialog(TForm* Form) { OnCreateDialog(Form); }
  void DoInitDialog(TForm* Form) { OnInitDialog(Form); }
  void DoCloseDialog(TForm* Form) { OnCloseDialog(Form); }
  TForm* EditorForm() const { return FEditorForm; }
  // Set while the editor window lays itself out: painting is skipped.
  bool PaintSuspended = false;

  // Whether the text may be edited; a control bound to a field answers for
  // the field and its dataset as well.
  virtual bool ReadOnly() const { return TCustomRichEdit::ReadOnly(); }
  virtual void SetReadOnly(bool Value) { TCustomRichEdit::SetReadOnly(Value); }

  virtual void BeginFieldEdit() {}
  // The field the control writes its content to, when it has one.
  virtual TField* GetLinkedField() const { return nullptr; }

  // The built-in popup menu (the control's PopupMenu unless another is set):
  // its items, shown by PopupOptions and the control's state when it opens.
  TwwRichEditPopupOptions PopupOptions{rpoPopupEdit,   rpoPopupCut,       rpoPopupCopy, rpoPopupPaste,
                                       rpoPopupFont,   rpoPopupBullet,    rpoPopupParagraph, rpoPopupTabs,
                                       rpoPopupFind,   rpoPopupReplace,   rpoPopupInsertObject,
                                       rpoPopupMSWordSpellCheck};
  TPopupMenu* BuiltInPopup() const { return FPopup; }
  TMenuItem* PopupItem(int Index) const { return Index >= 0 && Index < kPopupItemCount ? FPopupItems[Index] : nullptr; }
  static constexpr int kPopupItemCount = 20;
  // Nothing to check the spelling with here: answers done.
  virtual bool SpellCheck() { return true; }

  // Addresses in the text are marked; a click on one fires OnURLOpen and,
  // unless the handler declines, opens it with the shell.
  bool AutoURLDetect() const { return FAutoURLDetect; }
  void SetAutoURLDetect(bool Value);
  TwwRichURLOpenEvent OnURLOpen;
  virtual void DoURLOpen(const String& URLLink, bool& UseDefault);

  // The edit frame drawn in place of the border, with its focus and
  // non-focus looks, colours and transparency.
  TwwEditFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }
  // The frame is transparent and active, outside design time.
  bool IsTransparent();
  // Sets the text's formatting rectangle inside the border, frame and gutter.
  void UpdateFormatRect();
  bool HasFocus() const { return FHasFocus; }

  // Everything is selected when the control gets the focus.
  bool AutoSelect = false;
  // In a grid's cell, Up, Down, Page Up and Page Down stay in the control
  // instead of moving the grid.
  bool WantNavigationKeys = false;
  // The rich edit library version asked for (one library serves all here)
  // and the title shown as the location of embedded objects.
  int MSVersion = 3;
  String Title;
  // The message time of the click with which a grid put the control into a
  // cell (0: none).
  DWORD ActivationClickTime = 0;

  void Loaded() override;
  void ReadState(TReader* Reader) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DoEnter() override;
  void DoExit() override;
  void SelectionChange() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Called as soon as the control takes or loses the focus, before the
  // platform's handling of it.
  virtual void HasFocusChanged() {}
  void DefineProperties(TFiler* Filer) override;
  virtual void CreatePopupItems();
  void DoPrintHeader(const TRect& R, int Page, String& L, String& C, String& Rt, bool& DoDefault);
  void DoPrintFooter(const TRect& R, int Page, String& L, String& C, String& Rt, bool& DoDefault);

 private:
  void NoMoreMatches();
  void NextMatch(bool Replacing);
  void SetUserButton(TSpeedButton*& Field, TSpeedButton* Value);
  std::unique_ptr<TwwFormPosition> FEditorPosition = std::make_unique<TwwFormPosition>();
  TSpeedButton* FUserSpeedButton1 = nullptr;
  TSpeedButton* FUserSpeedButton2 = nullptr;
  TwwMeasurementUnits FMeasurementUnits = muInches;
  int FPrintPageSize = 1;
  TForm* FEditorForm = nullptr;
  void FindDialogFind(TObject* Sender);
  void ReplaceDialogReplace(TObject* Sender);
  // The selection shows while a search dialog is open; HideSelection is
  // put back when it closes.
  void OpenSearchDialog(TFindDialog* Dialog);
  void SearchDialogClose(TObject* Sender);
  bool FSavedHideSelection = true;
  std::unique_ptr<TFindDialog> FFindDialog;
  std::unique_ptr<TReplaceDialog> FReplaceDialog;
  std::unique_ptr<TwwPrintMargins> FPrintMargins;
  std::unique_ptr<TwwRTFHeaderFooter> FPrintHeader;
  std::unique_ptr<TwwRTFHeaderFooter> FPrintFooter;
  int FSearchStart = 0;
  bool FWrapped = false;
  // Popup menu.
  void PopupMenuPopup(TObject* Sender);
  void PopupItemClick(TObject* Sender);
  void SetPopupCaptions();
  TPopupMenu* FPopup = nullptr;
  TMenuItem* FPopupItems[kPopupItemCount] = {};
  // Links.
  void LinkNotify(TMessage& Message);
  bool FAutoURLDetect = false;
  bool FLinkClickPending = false;
  // Form storage.
  bool FStoredDataRead = false;
  // Frame and focus.
  void PaintFrameAfter();
  std::unique_ptr<TwwEditFrame> FFrame;
  bool FHasFocus = false;
  bool FPainting = false;
  // The first visible character and the line count when the selection last
  // changed: the text scrolled when either moved.
  int FFirstVisibleChar = 0;
  int FLastLineCount = 0;
  TColor FSavedColor = clNone;
};

class TwwDBRichEdit : public TwwCustomRichEdit {
  QUILLA_CLASS(TwwDBRichEdit, TwwCustomRichEdit)
 public:
  explicit TwwDBRichEdit(TComponent* AOwner);
  ~TwwDBRichEdit() override;

  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value);
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  bool ContentLoaded() const { return FContentLoaded; }
  // A controller hands its frame settings to the control.
  TwwController* Controller() const { return FController; }
  void SetController(TwwController* Value);

  // Read-only when so set, or when the linked field or its dataset cannot
  // be changed (never at design time).
  bool ReadOnly() const override;
  void SetReadOnly(bool Value) override;

  void BeginFieldEdit() override;
  void WriteFieldData();
  void LoadFieldContent();
  void LoadFromBlobField(TField* AField);
  // Loads the start of a blob (see StreamInText's block limit) as rich text,
  // leaving the content marked as not loaded.
  void LoadFromFieldStream(TField* AField, int BlockLimit);
  TField* GetLinkedField() const override { return Field(); }
  // The editor that draws a record's field when a grid paints its rows.
  TwwDBRichEdit* PaintEditor() const { return FPaintEditor; }

 protected:
  void CreateWnd() override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  void DoExit() override;
  void HasFocusChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 public:
  void WndProc(TMessage& Message) override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  std::unique_ptr<TFieldDataLink> FDataLink;
  TwwController* FController = nullptr;
  bool FAutoDisplay = true;
  bool FContentLoaded = false;
  bool FInternalChange = false;
  String FEditStartText;
  // Set while a change of the person's puts the record into edit state.
  bool FStartingEdit = false;
  bool TakesUserChange() const;
  void PaintCopy(HDC DC);
  TwwDBRichEdit* FPaintEditor = nullptr;
};

// Copies Source's content (rich text) into Dest.
void CopyRichText(TwwCustomRichEdit* Source, TwwCustomRichEdit* Dest);
