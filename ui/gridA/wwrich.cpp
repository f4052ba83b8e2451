/*
 * Runs the page setup dialog and the rich-text editor window that a rich edit opens on its own
 * content. TwwCustomRichEdit::Execute builds the form, a ruler and a second editor, copies the
 * caller's settings over and shows the window; FormShow then copies the text in and fits menus and
 * bars to the options. Button and menu handlers change that second editor, and UpdateControls
 * brings the buttons back in line with the selection. FormCloseQuery settles the modal result,
 * FormClose gives back what was borrowed from the application and the caller, and Execute writes
 * modified text back on mrOk.
 */
#include "wwrich.h"

#include <cmath>
#include <cstring>

#include "print/Printers.h"
#include "print/WinSpool.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"
#include "Wwintl.h"
#include "comctl/RichEditApi.h"
#include "rtl/SysUtils.h"
#include "wwRulerPanel.h"
#include "wwriched.h"

QUILLA_PUBLISHED(TwwPageSetupDialog)

HANDLE CopyGlobalBlock(const void* Data, std::size_t Size) {
  // Null data gives a null handle, which the page setup code takes as "no settings". Otherwise
  // Data must span at least Size bytes, and the caller owns the new movable block and has to free
  // it with GlobalFree.
  if (!Data) return nullptr;
  HANDLE copy = GlobalAlloc(GHND, Size);
  std::memcpy(GlobalLock(copy), Data, Size);
  GlobalUnlock(copy);
  return copy;
}

// Returns null when the printer reports no settings block; otherwise the caller owns the returned
// block. Mind the argument orders: GetPrinter takes the device first, MakeDevNames the driver.
HANDLE GetPrinterDevNames() {
  String device, driver, port;
  HANDLE mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  if (!mode) return nullptr;
  return MakeDevNames(driver, device, port, false);
}

// Takes over DeviceNames and frees it, whether or not it could be read, so the caller must not
// touch it again. DeviceMode is just locked for the length of the SetPrinter call and stays the
// caller's to free.
void SetPrinterFromDevNames(HANDLE DeviceMode, HANDLE DeviceNames) {
  String driver, device, port;
  if (ReadDevNames(DeviceNames, driver, device, port)) {
    Printer()->SetPrinter(device, driver, port, DeviceMode ? GlobalLock(DeviceMode) : nullptr);
    if (DeviceMode) GlobalUnlock(DeviceMode);
  }
  if (DeviceNames) GlobalFree(DeviceNames);
}

UINT_PTR PageSetupHook(HWND Wnd, UINT Msg, WPARAM, LPARAM) {
  if (Msg == WM_INITDIALOG) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Centres the dialog across the screen and leaves a third of the spare height above it: a 600
    // high dialog on a 900 high screen starts at 100. The zero size is ignored because of
    // SWP_NOSIZE.
    SetWindowPos(Wnd, nullptr, (sw - w) / 2, (sh - h) / 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Zero leaves the message to the dialog's own handling.
  return 0;
}

// Needs RichEdit set. The dialog works on copies of the printer's settings, so a false return
// leaves margins, page size and printer as they were. On success the margins and page size go to
// RichEdit, and the device and orientation go to the shared Printer object.
bool TwwPageSetupDialog::Execute() {
  PAGESETUPDLG psd;
  psd.hwndOwner = Application->Handle();
  String device, driver, port;
  HANDLE current = nullptr;
  Printer()->GetPrinter(device, driver, port, current);
  psd.hDevMode = CopyGlobalBlock(current, sizeof(DEVMODE));
  psd.hDevNames = GetPrinterDevNames();
  psd.lpfnPageSetupHook = PageSetupHook;
  const bool printerWidth = RichEdit->UsesPrinterWidth();
  const bool inches = RichEdit->MeasurementUnits() == muInches;
  psd.Flags = PSD_MARGINS | PSD_ENABLEPAGESETUPHOOK;
  // The paper choice matters just when text is laid out to the printer's width; otherwise the
  // paper controls are disabled and the margins remain to be set.
  if (!printerWidth) psd.Flags |= PSD_DISABLEPAPER;
  psd.Flags |= inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
  TwwPrintMargins* m = RichEdit->PrintMargins();
  // Thousandths of the unit, to the nearest: cut off, 1.005 would be 1004.
  auto units = [](double v) { return static_cast<LONG>(std::lround(v * 1000)); };
  // One factor serves both units: a thousandth of an inch, and a hundredth of a millimetre, which
  // is a thousandth of a centimetre. 0.75 inch is passed as 750 and 2.5 cm as 2500; the results
  // are divided by 1000 again below.
  psd.rtMargin = RECT{units(m->Left), units(m->Top), units(m->Right), units(m->Bottom)};
  if (printerWidth && psd.hDevMode) {
    static_cast<DEVMODE*>(GlobalLock(psd.hDevMode))->dmPaperSize = static_cast<short>(RichEdit->PrintPageSize());
    GlobalUnlock(psd.hDevMode);
  }
  // Zero means cancelled or failed. Both blocks are still ours then and are released here, since
  // SetPrinterFromDevNames is not reached.
  if (!PageSetupDlg(&psd)) {
    if (psd.hDevMode) GlobalFree(psd.hDevMode);
    if (psd.hDevNames) GlobalFree(psd.hDevNames);
    return false;
  }
  m->Left = psd.rtMargin.left / 1000.0;
  m->Right = psd.rtMargin.right / 1000.0;
  m->Top = psd.rtMargin.top / 1000.0;
  m->Bottom = psd.rtMargin.bottom / 1000.0;
  // Without a settings block the page size stays as it was and the orientation falls back to
  // portrait.
  int paper = RichEdit->PrintPageSize();
  bool landscape = false;
  if (psd.hDevMode) {
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(psd.hDevMode));
    paper = mode->dmPaperSize;
    landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
    GlobalUnlock(psd.hDevMode);
  }
  // The printer copies the settings block; ours is freed after.
  SetPrinterFromDevNames(psd.hDevMode, psd.hDevNames);
  if (psd.hDevMode) GlobalFree(psd.hDevMode);
  Printer()->SetOrientation(landscape ? poLandscape : poPortrait);
  RichEdit->SetPrintPageSize(paper);
  RichEdit->ApplyPrintPageSize();
  return true;
}

// ---------------------------------------------------------------------------
// The editor window

#define WW_FIELD(n) Field(#n, &Self::n)
#define WW_METHOD(n) Method(#n, &Self::n)
// The two macros use one name both as the published string and as the member pointer, so renaming
// a member renames its published entry too.
QUILLA_PUBLISHED(TwwRichEditForm,
  WW_FIELD(ToolBarBevel), WW_FIELD(Toolbar), WW_FIELD(NewButton), WW_FIELD(PrintButton), WW_FIELD(FindButton),
  WW_FIELD(SpellButton), WW_FIELD(CutButton), WW_FIELD(CopyButton), WW_FIELD(PasteButton), WW_FIELD(UndoButton),
  WW_FIELD(RedoButton), WW_FIELD(LoadButton1), WW_FIELD(SaveAsButton), WW_FIELD(Bevel1), WW_FIELD(ToolbarBevel1),
  WW_FIELD(Bevel2), WW_FIELD(UserButtonBevel), WW_FIELD(FormatBarBevel), WW_FIELD(FormatBar), WW_FIELD(FontNameCombo),
  WW_FIELD(FontSizeCombo), WW_FIELD(BoldButton), WW_FIELD(ItalicButton), WW_FIELD(UnderlineButton),
  WW_FIELD(ColorButton), WW_FIELD(LeftButton), WW_FIELD(CenterButton), WW_FIELD(RightButton), WW_FIELD(JustifyButton),
  WW_FIELD(BulletButton), WW_FIELD(HighlightButton), WW_FIELD(Bevel3), WW_FIELD(Bevel4), WW_FIELD(RulerBevel),
  WW_FIELD(StatusBar), WW_FIELD(PrintDialog1), WW_FIELD(OpenDialog1), WW_FIELD(SaveDialog1), WW_FIELD(MainMenu1),
  WW_FIELD(File1), WW_FIELD(Load1), WW_FIELD(SaveAs1), WW_FIELD(SaveExit1), WW_FIELD(FileSep1), WW_FIELD(Print1),
  WW_FIELD(PageSetup1), WW_FIELD(FileSep2), WW_FIELD(Exit1), WW_FIELD(Edit1), WW_FIELD(Undo1), WW_FIELD(Redo1),
  WW_FIELD(EditSep1), WW_FIELD(Cut1), WW_FIELD(Copy1), WW_FIELD(Paste1), WW_FIELD(Clear1), WW_FIELD(SelectAll1),
  WW_FIELD(EditSep2), WW_FIELD(Find1), WW_FIELD(FindNext1), WW_FIELD(Replace1), WW_FIELD(View1), WW_FIELD(Toolbar1),
  WW_FIELD(FormatBar1), WW_FIELD(StatusBar1), WW_FIELD(Ruler1), WW_FIELD(OptionsSep), WW_FIELD(Options1),
  WW_FIELD(Insert1), WW_FIELD(DateandTime1), WW_FIELD(InsertObject1), WW_FIELD(Format1), WW_FIELD(Font1),
  WW_FIELD(BulletStyle1), WW_FIELD(Paragraph1), WW_FIELD(Tabs1), WW_FIELD(Help1), WW_FIELD(Tools1),
  WW_FIELD(Spelling1), WW_FIELD(PopupMenu1), WW_FIELD(ImageList1),
  WW_METHOD(FormCreate), WW_METHOD(FormDestroy), WW_METHOD(FormShow), WW_METHOD(FormClose),
  WW_METHOD(FormCloseQuery), WW_METHOD(FormKeyPress), WW_METHOD(FormKeyUp), WW_METHOD(FormResize),
  WW_METHOD(BoldButtonMouseDown), WW_METHOD(BoldButtonClick), WW_METHOD(ItalicButtonClick),
  WW_METHOD(UnderlineButtonClick), WW_METHOD(ColorButtonClick), WW_METHOD(LeftButtonClick),
  WW_METHOD(CenterButtonClick), WW_METHOD(RightButtonClick), WW_METHOD(JustifyButtonClick),
  WW_METHOD(BulletButtonClick), WW_METHOD(HighlightButtonClick), WW_METHOD(FontNameComboDropDown),
  WW_METHOD(FontNameComboCloseUp), WW_METHOD(FontSizeComboCloseUp), WW_METHOD(NewButtonClick),
  WW_METHOD(PrintButtonClick), WW_METHOD(FindButtonClick), WW_METHOD(SpellButtonClick), WW_METHOD(CutButtonClick),
  WW_METHOD(CopyButtonClick), WW_METHOD(PasteButtonClick), WW_METHOD(UndoButtonClick), WW_METHOD(RedoButtonClick),
  WW_METHOD(LoadButton1Click), WW_METHOD(SaveAsButtonClick), WW_METHOD(Load1Click), WW_METHOD(SaveAs1Click),
  WW_METHOD(SaveExit1Click), WW_METHOD(Print1Click), WW_METHOD(PageSetup1Click), WW_METHOD(Exit1Click),
  WW_METHOD(Edit1Click), WW_METHOD(Undo1Click), WW_METHOD(Redo1Click), WW_METHOD(Cut1Click), WW_METHOD(Copy1Click),
  WW_METHOD(Paste1Click), WW_METHOD(Clear1Click), WW_METHOD(SelectAll1Click), WW_METHOD(Find1Click),
  WW_METHOD(FindNext1Click), WW_METHOD(Replace1Click), WW_METHOD(Toolbar1Click), WW_METHOD(FormatBar1Click),
  WW_METHOD(StatusBar1Click), WW_METHOD(Ruler1Click), WW_METHOD(InsertObject1Click), WW_METHOD(Font1Click),
  WW_METHOD(BulletStyle1Click), WW_METHOD(Paragraph1Click), WW_METHOD(Tabs1Click), WW_METHOD(Spelling1Click))
#undef WW_FIELD
#undef WW_METHOD

TwwRichEditForm::TwwRichEditForm(TComponent* AOwner) : TForm(AOwner) {
  // Has to come first: the code below uses the button members, which start out without their
  // controls.
  InitForm();
  // The bar buttons show short texts as their pictures.
  const std::pair<TSpeedButton*, const char*> faces[] = {
      {NewButton, "新"},   {PrintButton, "印"},  {FindButton, "找"},   {SpellButton, "拼"},  {CutButton, "剪"},
      {CopyButton, "复"},  {PasteButton, "贴"},  {UndoButton, "↶"},    {RedoButton, "↷"},    {LoadButton1, "开"},
      {SaveAsButton, "存"}, {BoldButton, "B"},   {ItalicButton, "I"},  {UnderlineButton, "U"}, {ColorButton, "A"},
      {LeftButton, "左"},  {CenterButton, "中"}, {RightButton, "右"},  {JustifyButton, "齐"}, {BulletButton, "•"},
      {HighlightButton, "亮"}};
  for (const auto& [button, face] : faces) button->SetCaption(face);
  BoldButton->Font()->SetStyle(TFontStyles{fsBold});
  ItalicButton->Font()->SetStyle(TFontStyles{fsItalic});
  UnderlineButton->Font()->SetStyle(TFontStyles{fsUnderline});
}

TwwRichEditForm::~TwwRichEditForm() {
  // Taking the menu off the window while the form goes resizes it; by then
  // this part of the form is gone, so its resize handler must not run.
  OnResize = TNotifyEvent();
  // Editable, RichEdit1SelectionChange and FormResize test these pointers, so a late event during
  // teardown finds null and does nothing.
  RichEdit1 = nullptr;
  Ruler = nullptr;
}

// The menu icons show the same short texts as the bar buttons, in the order
// of the menu items' image indexes. The transparent colour is the menu's own,
// so that the smoothed edges of the strokes blend into it.
void TwwRichEditForm::FormCreate(TObject*) {
  // The position in this list becomes the image index: in an empty image list the first face gets
  // 0 and the last 12. Inserting a face in the middle shifts the icons of the menu items after it.
  static const char* const faces[] = {"拼", "开", "存", "印", "↶", "↷", "贴", "剪", "复", "找", "•", "字", "¶"};
  const int w = ImageList1->Width(), h = ImageList1->Height();
  for (const char* face : faces) {
    std::unique_ptr<TBitmap> icon(new TBitmap());
    icon->SetSize(w, h);
    TCanvas* c = icon->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, w, h));
    c->Font()->Assign(Font());
    c->Font()->SetSize(9);
    c->Font()->SetColor(clWindowText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut((w - c->TextWidth(face)) / 2, (h - c->TextHeight(face)) / 2, face);
    // The image list takes a copy of the pixels, so the bitmap can be freed at the end of the
    // pass.
    ImageList1->AddMasked(icon.get(), clBtnFace);
  }
}
void TwwRichEditForm::FormDestroy(TObject*) {}

// False for a null editor as well as for a read-only one, so callers need no null test of their
// own.
bool TwwRichEditForm::Editable() { return RichEdit1 && !RichEdit1->ReadOnly(); }

void TwwRichEditForm::ShowHintInStatus(TObject*) { StatusBar->Panels()->Items(0)->SetText(Application->Hint()); }

// Needs RichEdit1. Each item's Tag holds its colour, which ColorDraw paints as a swatch and
// ColorItemClick applies. The item captioned "Automatic" gets its colour here, from the editor's
// font, so changing that caption would leave its Tag unset by this code.
void TwwRichEditForm::PrepareColorMenu() {
  for (int i = 0; i < PopupMenu1->Items()->Count(); ++i) {
    TMenuItem* item = PopupMenu1->Items()->Items(i);
    item->OnMeasureItem = TMenuMeasureItemEvent(this, &TwwRichEditForm::ColorMeasure);
    item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(this, &TwwRichEditForm::ColorDraw);
    item->OnClick = TNotifyEvent(this, &TwwRichEditForm::ColorItemClick);
    if (item->Caption() == "Automatic") item->Tag = RichEdit1->Font()->Color();
  }
  PopupMenu1->SetOwnerDraw(true);
}

void TwwRichEditForm::ColorMeasure(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
  const String caption = static_cast<TMenuItem*>(Sender)->Caption();
  Height = ACanvas->TextHeight(caption) + 2;
  // The swatch, the gap after it and a margin after the name (menus here
  // add no room of their own to an owner-drawn item).
  Width = ACanvas->TextWidth(caption) + 45 + 6;
}

// The swatch spans 40 pixels, from 3 to 43, and the name starts at 46. ColorMeasure reserves 51
// beyond the text width, which leaves 5 pixels after the name; change the two methods together.
void TwwRichEditForm::ColorDraw(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State) {
  auto* item = static_cast<TMenuItem*>(Sender);
  const bool selected = State.Contains(odSelected);
  ACanvas->Brush()->SetColor(selected ? clHighlight : clBtnFace);
  ACanvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
  ACanvas->Pen()->SetColor(selected ? clBlack : clWindowText);
  ACanvas->FillRect(ARect);
  ACanvas->Brush()->SetColor(static_cast<TColor>(item->Tag));
  ACanvas->Rectangle(ARect.left + 3, ARect.top + 2, ARect.left + 43, ARect.bottom - 2);
  // The brush still holds the swatch colour; without the clear style the text would be drawn on a
  // box of that colour.
  ACanvas->Brush()->SetStyle(bsClear);
  TRect text = ARect;
  text.left += 46;
  String caption = item->Caption();
  ACanvas->TextRect(text, text.left, text.top + (text.bottom - text.top - ACanvas->TextHeight(caption)) / 2, caption);
}

void TwwRichEditForm::ColorItemClick(TObject* Sender) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->SelAttributes()->SetColor(static_cast<TColor>(static_cast<TMenuItem*>(Sender)->Tag));
}

// Runs once the window is wired up, since it uses CallingControl, RichEdit1 and Ruler unchecked.
// The order counts: options are trimmed first, then items are hidden, bars packed, the caller's
// buttons placed, the form scaled, and the layout done last by FormResize.
void TwwRichEditForm::FormShow(TObject*) {
  PrepareColorMenu();
  // The application has a single hint handler, so the present one is kept for FormClose to put
  // back.
  FSavedHint = Application->OnHint;
  FHintSaved = true;
  Application->OnHint = TNotifyEvent(this, &TwwRichEditForm::ShowHintInStatus);
  // Copying the text out must not change whether the caller counts as modified, so its flag is
  // read before and restored after.
  const bool callerModified = CallingControl->Modified();
  CopyRichText(CallingControl, RichEdit1);
  CallingControl->SetModified(callerModified);
  // Ends the hourglass that Execute put up while building the window.
  Screen->SetCursor(crDefault);
  RichEdit1->GutterWidth = 6;

  FontNameCombo->Items()->Clear();
  TStrings* screenFonts = Screen->Fonts();
  // When text is laid out to the printer's width, the list is limited to screen fonts that the
  // printer has too; otherwise it holds the screen fonts as they are.
  TStrings* printerFonts = RichEdit1->UsesPrinterWidth() ? Printer()->Fonts() : nullptr;
  for (int i = 0; i < screenFonts->Count(); ++i)
    if (!printerFonts || printerFonts->IndexOf(screenFonts->Strings(i)) >= 0)
      FontNameCombo->Items()->Add(screenFonts->Strings(i));

  UpdateLockPanels();
  UpdateControls();
  // Filling the editor is not an edit by the user. Execute writes text back just when this flag is
  // set, so it has to be cleared after the copy.
  RichEdit1->SetModified(false);

  const bool readOnly = RichEdit1->ReadOnly();
  // A reference to the window editor's own set: what is removed here also counts for the later
  // tests in this method, while the caller's options stay as they are.
  TwwRichEditOptions& o = RichEdit1->EditorOptions;
  if (readOnly)
    for (TwwRichEditOption x : {reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowFormatBar, reoShowToolBar,
                                reoShowStatusBar, reoShowRuler, reoShowSpellCheck})
      o >> x;
  // Spelling needs the word processor's editor class, which this platform
  // does not have.
  if (!ClassNameInherits(RichEdit1->ClassType(), "TwwDBRichEditMSWord")) o >> reoShowSpellCheck;

  if (!o.Contains(reoShowLoad)) Load1->SetVisible(false), LoadButton1->SetVisible(false);
  if (!o.Contains(reoShowSaveAs)) SaveAs1->SetVisible(false), SaveAsButton->SetVisible(false);
  if (!o.Contains(reoShowPrint)) Print1->SetVisible(false), PrintButton->SetVisible(false);
  if (!o.Contains(reoShowSpellCheck) || readOnly)
    Tools1->SetVisible(false), Spelling1->SetVisible(false), SpellButton->SetVisible(false);
  JustifyButton->SetVisible(o.Contains(reoShowJustifyButton) && !readOnly);
  // Objects cannot be embedded on this platform.
  InsertObject1->SetVisible(false);
  Insert1->SetVisible(false);
  // A separator goes when the items it sets apart are both hidden; one remaining item keeps it.
  if (!o.Contains(reoShowPrint) && !o.Contains(reoShowPageSetup)) FileSep2->SetVisible(false);
  if (!o.Contains(reoShowPageSetup)) PageSetup1->SetVisible(false);
  if (!o.Contains(reoShowSaveExit)) SaveExit1->SetVisible(false);
  if (!o.Contains(reoShowLoad) && !o.Contains(reoShowSaveExit)) FileSep1->SetVisible(false);

  // Needs the final visibility of the buttons, set above, and must precede the caller's buttons,
  // which are placed from the undo button's position.
  RepackBars();

  StatusBar->SetVisible(o.Contains(reoShowStatusBar));
  FormatBar->SetVisible(o.Contains(reoShowFormatBar));
  FormatBarBevel->SetVisible(o.Contains(reoShowFormatBar));
  Toolbar->SetVisible(o.Contains(reoShowToolBar));
  ToolBarBevel->SetVisible(o.Contains(reoShowToolBar));
  Ruler->SetVisible(o.Contains(reoShowRuler));
  RulerBevel->SetVisible(o.Contains(reoShowRuler));
  if (readOnly) Format1->SetVisible(false), View1->SetVisible(false), NewButton->SetVisible(false);
  // The menu checks are read back from the bars, so they start out matching what is shown.
  Toolbar1->SetChecked(Toolbar->Visible());
  FormatBar1->SetChecked(FormatBar->Visible());
  StatusBar1->SetChecked(StatusBar->Visible());
  Ruler1->SetChecked(Ruler->Visible());

  // The caller's own buttons go onto the toolbar, right of the undo button.
  TSpeedButton* user[2] = {CallingControl->UserSpeedButton1(), CallingControl->UserSpeedButton2()};
  TWinControl** saved[2] = {&FUserParent1, &FUserParent2};
  int nextLeft = UndoButton->Left() + UndoButton->Width() + 32;
  for (int i = 0; i < 2; ++i) {
    TSpeedButton* b = user[i];
    if (!b) continue;
    UserButtonBevel->SetVisible(true);
    *saved[i] = b->Parent();
    // The button leaves the caller's form for as long as the window is open; its old parent was
    // stored just before, and FormClose uses that to return it. It keeps its width but takes the
    // undo button's top and height.
    b->SetParent(Toolbar);
    b->SetVisible(true);
    b->SetFlat(CallingControl->EditorOptions.Contains(reoFlatButtons));
    b->SetBounds(nextLeft, UndoButton->Top(), b->Width(), UndoButton->Height());
    nextLeft = b->Left() + b->Width();
  }

  // Buttons with borders need more room. The toolbar grows by 4 and its buttons move down 2, the
  // format bar by 2 and 1, so the extra height is split above and below. The caller's buttons are
  // children of the toolbar by now and are shifted along with the rest.
  if (!CallingControl->EditorOptions.Contains(reoFlatButtons)) {
    Toolbar->SetHeight(Toolbar->Height() + 4);
    FormatBar->SetHeight(FormatBar->Height() + 2);
    for (TPanel* bar : {Toolbar, FormatBar})
      for (int i = 0; i < bar->ControlCount(); ++i) {
        TControl* c = bar->Controls(i);
        if (auto* b = dynamic_cast<TSpeedButton*>(c)) {
          b->SetTop(b->Top() + (bar == Toolbar ? 2 : 1));
          b->SetMargin(b->Margin() - 1);
          b->SetFlat(false);
        } else if (auto* bevel = dynamic_cast<TBevel*>(c)) {
          bevel->SetVisible(false);
        }
      }
  }

  const int ppi = PixelsPerInch;
  // Sizes are given for 96 dots per inch: at 120, a width of 600 becomes 750. Execute allows for
  // this growth when it centres the form. Panel 0 is left out because FormResize sets its width.
  SetBounds(Left(), Top(), Width() * ppi / 96, Height() * ppi / 96);
  for (int i = 1; i <= 3; ++i) {
    TStatusPanel* panel = StatusBar->Panels()->Items(i);
    panel->SetWidth(panel->Width() * ppi / 96);
  }
  // Must follow the setting of OnHint above, because it clears that handler again when hints are
  // switched off.
  ApplyIntlTexts();
  // The caller's event comes after the window is set up, so its handler can still change it;
  // FormResize then lays out the result.
  RichEdit1->DoInitDialog(this);
  FormResize(this);
  if (o.Contains(reoShowMainMenuIcons)) MainMenu1->SetImages(ImageList1);
}

// Works from left to right, placing most controls by the one before, so the order of the lines
// matters and a new button has to be added at its place in the chain.
void TwwRichEditForm::RepackBars() {
  auto after = [](TControl* c) { return c->Left() + c->Width(); };
  if (!PrintButton->Visible()) Bevel1->SetLeft(Bevel1->Left() - Bevel1->Width());
  FindButton->SetLeft(Bevel1->Left() + 5);
  SpellButton->SetLeft(after(FindButton));
  // A hidden spell button leaves no gap: the bevel then follows the find button directly.
  ToolbarBevel1->SetLeft((SpellButton->Visible() ? after(SpellButton) : after(FindButton)) + 3);
  CutButton->SetLeft(ToolbarBevel1->Left() + 5);
  CopyButton->SetLeft(after(CutButton));
  PasteButton->SetLeft(after(CopyButton));
  Bevel2->SetLeft(after(PasteButton) + 3);
  UndoButton->SetLeft(Bevel2->Left() + 5);
  RedoButton->SetLeft(after(UndoButton));
  // The bevel before the caller's buttons follows the last visible one of undo and redo; with both
  // hidden it stays where it is.
  if (RedoButton->Visible())
    UserButtonBevel->SetLeft(after(RedoButton) + 3);
  else if (UndoButton->Visible())
    UserButtonBevel->SetLeft(after(UndoButton) + 3);
  const int ppi = PixelsPerInch;
  // Without the justify button the bevel moves to a fixed place, 485 at 96 dots per inch and 606
  // at 120. The bullet and highlight buttons are then placed from it.
  if (!JustifyButton->Visible()) Bevel4->SetLeft(485 * ppi / 96);
  BulletButton->SetLeft(Bevel4->Left() + 5);
  HighlightButton->SetLeft(BulletButton->Left() + 24 * ppi / 96);
}

void TwwRichEditForm::ApplyIntlTexts() {
  const TwwDBRichEditIntl* t = GlobalIntl->RichEdit();
  const TwwRichEditMenuLabels* m = t->MenuLabels();
  if (RichEdit1->EditorOptions.Contains(reoShowHints)) {
    // The part before the bar is the short tip at the control, the part after it the longer text
    // that reaches the status bar through Application->Hint.
    const String redo = t->RedoButtonHint.empty() ? String("Redo | Reverses the last undo action") : t->RedoButtonHint;
    const std::pair<TControl*, String> hints[] = {
        {FontNameCombo, t->FontNameComboHint}, {FontSizeCombo, t->FontSizeComboHint}, {NewButton, t->NewButtonHint},
        {LoadButton1, t->LoadButtonHint},      {SaveAsButton, t->SaveAsButtonHint},   {PrintButton, t->PrintButtonHint},
        {FindButton, t->FindButtonHint},       {CutButton, t->CutButtonHint},         {CopyButton, t->CopyButtonHint},
        {UndoButton, t->UndoButtonHint},       {RedoButton, redo},                    {PasteButton, t->PasteButtonHint},
        {BoldButton, t->BoldButtonHint},       {ColorButton, t->ColorButtonHint},
        {UnderlineButton, t->UnderlineButtonHint}, {ItalicButton, t->ItalicButtonHint},
        {LeftButton, t->LeftButtonHint},       {CenterButton, t->CenterButtonHint},   {RightButton, t->RightButtonHint},
        {JustifyButton, t->JustifyButtonHint}, {BulletButton, t->BulletButtonHint},
        {HighlightButton, t->HighlightButtonHint}, {SpellButton, t->SpellCheckHint}};
    for (const auto& [control, hint] : hints) {
      control->SetHint(hint);
      control->SetShowHint(true);
    }
    const std::pair<TMenuItem*, String> itemHints[] = {
        {Load1, t->LoadButtonHint}, {SaveAs1, t->SaveAsButtonHint}, {Print1, t->PrintButtonHint},
        {Undo1, t->UndoButtonHint}, {Cut1, t->CutButtonHint}, {Copy1, t->CopyButtonHint},
        {Paste1, t->PasteButtonHint}, {Find1, t->FindButtonHint}, {BulletStyle1, t->BulletButtonHint},
        {SaveExit1, t->SaveExitHint}, {PageSetup1, t->PageSetupHint}, {Exit1, t->ExitHint},
        {Clear1, t->ClearHint}, {SelectAll1, t->SelectAllHint}, {FindNext1, t->FindNextHint},
        {Replace1, t->ReplaceHint}, {InsertObject1, t->InsertObjectHint}, {Spelling1, t->SpellCheckHint},
        {Toolbar1, t->ToolbarHint}, {FormatBar1, t->FormatBarHint}, {StatusBar1, t->ViewStatusBarHint},
        {Options1, t->OptionsHint}, {Font1, t->FontHint}, {Paragraph1, t->ParagraphHint}, {Tabs1, t->TabsHint}};
    for (const auto& [item, hint] : itemHints) item->SetHint(hint);
  } else {
    // With hints off the status bar shows none either. FormClose still restores the handler that
    // was active before the window opened.
    Application->OnHint = TNotifyEvent();
  }
  // Insert, Ruler and Redo fall back to English when their translation is empty; the other
  // captions are taken as they are, empty ones included.
  auto orElse = [](const String& v, const char* d) { return v.empty() ? String(d) : v; };
  const std::pair<TMenuItem*, String> captions[] = {
      {File1, m->FileCaption},        {Load1, m->LoadCaption},         {SaveAs1, m->SaveAsCaption},
      {SaveExit1, m->SaveExitCaption}, {Print1, m->PrintCaption},      {PageSetup1, m->PageSetupCaption},
      {Exit1, m->ExitCaption},        {Edit1, m->EditCaption},         {Undo1, m->UndoCaption},
      {Cut1, m->CutCaption},          {Copy1, m->CopyCaption},         {Paste1, m->PasteCaption},
      {Clear1, m->ClearCaption},      {SelectAll1, m->SelectallCaption}, {Find1, m->FindCaption},
      {FindNext1, m->FindNextCaption}, {Replace1, m->ReplaceCaption},  {InsertObject1, m->InsertObjectCaption},
      {Insert1, orElse(m->InsertCaption, "&Insert")}, {Ruler1, orElse(m->RulerCaption, "&Ruler")},
      {Redo1, orElse(m->RedoCaption, "&Redo")}, {View1, m->ViewCaption}, {Tools1, m->ToolCaption},
      {Spelling1, m->SpellCheckCaption}, {Toolbar1, m->ToolbarCaption}, {FormatBar1, m->FormatBarCaption},
      {StatusBar1, m->ViewStatusBarCaption}, {Options1, m->OptionsCaption}, {Format1, m->FormatCaption},
      {Font1, m->FontCaption},        {BulletStyle1, m->BulletStyleCaption}, {Paragraph1, m->ParagraphCaption},
      {Tabs1, m->TabsCaption},        {Help1, m->HelpCaption}};
  for (const auto& [item, caption] : captions) item->SetCaption(caption);
}

// Called when the window shows and after a key is released. At that point the released key's
// "pressed" bit is clear, so a nonzero state for it comes from the toggle bit.
void TwwRichEditForm::UpdateLockPanels() {
  StatusBar->Panels()->Items(1)->SetText(GetKeyState(VK_CAPITAL) ? GlobalIntl->RichEdit()->CAPLockCaption : String());
  StatusBar->Panels()->Items(2)->SetText(GetKeyState(VK_NUMLOCK) ? GlobalIntl->RichEdit()->NUMLockCaption : String());
}

// Reads the format at the selection and sets buttons, combos and menu items from it; nothing is
// written to the text. Handlers call it after a change, so the buttons show what the editor
// accepted rather than what was clicked.
void TwwRichEditForm::UpdateControls() {
  CHARFORMAT2 cf;
  SendMessage(RichEdit1->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  BoldButton->SetDown(cf.dwEffects & CFE_BOLD);
  UnderlineButton->SetDown(cf.dwEffects & CFE_UNDERLINE);
  ItalicButton->SetDown(cf.dwEffects & CFE_ITALIC);
  const String face = cf.szFaceName;
  const int at = FontNameCombo->Items()->IndexOf(face);
  FontNameCombo->SetItemIndex(at);
  FontNameCombo->SetText(face);
  // A font that is missing from the list is still named, but in red: the low byte of a TColor is
  // its red part. FontNameComboDropDown sets the colour back to black.
  FontNameCombo->Font()->SetColor(at < 0 ? static_cast<TColor>(255) : clWindowText);
  // Heights are in twips, 20 to the point: 240 shows as 12. The division drops halves, so 210,
  // which is 10.5 points, shows as 10.
  const String size = IntToStr(cf.yHeight / 20);
  FontSizeCombo->SetItemIndex(FontSizeCombo->Items()->IndexOf(size));
  FontSizeCombo->SetText(size);

  PARAFORMAT2 pf;
  RichEdit1->GetParaFormat(pf);
  BulletButton->SetDown(pf.wNumbering == PFN_BULLET);
  BulletStyle1->SetChecked(BulletButton->Down());
  // The button is down when the text has a background of its own and it equals the highlight
  // colour. Both go through ColorToRGB so that a system colour compares equal to its actual value.
  HighlightButton->SetDown((cf.dwMask & CFM_BACKCOLOR) && !(cf.dwEffects & CFE_AUTOBACKCOLOR) &&
                           ColorToRGB(static_cast<TColor>(cf.crBackColor)) == ColorToRGB(RichEdit1->HighlightColor));
  // Presses the one matching button and does not release the others. An alignment that is none of
  // the three named ones counts as left.
  if (pf.wAlignment == PFA_JUSTIFY)
    JustifyButton->SetDown(true);
  else if (pf.wAlignment == PFA_RIGHT)
    RightButton->SetDown(true);
  else if (pf.wAlignment == PFA_CENTER)
    CenterButton->SetDown(true);
  else
    LeftButton->SetDown(true);

  const bool editable = Editable();
  TStrings* lines = RichEdit1->Lines();
  // A text without content can still report one empty line, so a single line counts just when it
  // has characters.
  const bool hasText = lines->Count() > 1 || (lines->Count() == 1 && !lines->Strings(0).empty());
  const bool selection = RichEdit1->HasSelection();
  // Commands that change the text also need an editable editor; copying, selecting and finding
  // work in a read-only one. The toolbar buttons follow the state of their menu items.
  Paste1->SetEnabled(RichEdit1->CanPaste() && editable);
  PasteButton->SetEnabled(Paste1->Enabled());
  Undo1->SetEnabled(RichEdit1->CanUndo());
  UndoButton->SetEnabled(Undo1->Enabled());
  Redo1->SetEnabled(RichEdit1->CanRedo());
  RedoButton->SetEnabled(Redo1->Enabled());
  Cut1->SetEnabled(selection && editable);
  CutButton->SetEnabled(Cut1->Enabled());
  Clear1->SetEnabled(Cut1->Enabled());
  Copy1->SetEnabled(selection);
  CopyButton->SetEnabled(selection);
  SelectAll1->SetEnabled(hasText);
  Find1->SetEnabled(hasText);
  FindButton->SetEnabled(hasText);
  FindNext1->SetEnabled(RichEdit1->CanFindNext());
  Replace1->SetEnabled(hasText && editable);
  if (Ruler) Ruler->SyncFromParagraph();
}

// Execute connects this event before it sets RichEdit1, so changes made while the window is being
// built arrive with a null pointer and are dropped.
void TwwRichEditForm::RichEdit1SelectionChange(TObject*) {
  if (RichEdit1 && RichEdit1->Visible()) UpdateControls();
}

// A speed button has already flipped its Down state when its click event comes. The state from
// before is kept here, and the bold, italic, underline and bullet handlers apply its opposite.
// Code that starts those handlers without the mouse must set StyleWasDown itself.
void TwwRichEditForm::BoldButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  StyleWasDown = static_cast<TSpeedButton*>(Sender)->Down();
}

void TwwRichEditForm::BoldButtonClick(TObject*) {
  RichEdit1->SetSelectionBold(!StyleWasDown);
  UpdateControls();
}

void TwwRichEditForm::ItalicButtonClick(TObject*) {
  RichEdit1->SetSelectionItalic(!StyleWasDown);
  UpdateControls();
}

void TwwRichEditForm::UnderlineButtonClick(TObject*) {
  RichEdit1->SetSelectionUnderline(!StyleWasDown);
  UpdateControls();
}

void TwwRichEditForm::ColorButtonClick(TObject*) {
  // Opens the colour menu along the lower edge of the button; a left click picks an entry.
  const TPoint at = ColorButton->ClientToScreen(TPoint{-1, ColorButton->Height()});
  PopupMenu1->TrackButton = tbLeftButton;
  PopupMenu1->Popup(at.x, at.y);
}

void TwwRichEditForm::LeftButtonClick(TObject*) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taLeftJustify);
  UpdateControls();
}

void TwwRichEditForm::CenterButtonClick(TObject*) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taCenter);
  UpdateControls();
}

void TwwRichEditForm::RightButtonClick(TObject*) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taRightJustify);
  UpdateControls();
}

void TwwRichEditForm::JustifyButtonClick(TObject*) {
  // TAlignment has no value for justified text, so this goes through SetParaFormat, which takes
  // the alignment as its translated caption. The mask names the alignment alone; the zeros for
  // indents are not applied.
  RichEdit1->SetParaFormat(TwwParaAttributes{paAlignment}, GlobalIntl->RichEdit()->ParagraphDialog()->AlignJustify,
                           false, 0, 0, 0, 0, {});
  UpdateControls();
}

void TwwRichEditForm::BulletButtonClick(TObject*) {
  RichEdit1->SetBullets(!StyleWasDown);
  UpdateControls();
}

void TwwRichEditForm::BulletStyle1Click(TObject*) {
  // The menu item has no mouse-down step, so the earlier state is read from the paragraph. For a
  // bulleted paragraph StyleWasDown becomes true, the button goes up, and the shared handler turns
  // bullets off.
  PARAFORMAT2 pf;
  RichEdit1->GetParaFormat(pf);
  StyleWasDown = pf.wNumbering == PFN_BULLET;
  BulletButton->SetDown(!StyleWasDown);
  BulletButtonClick(BulletButton);
}

void TwwRichEditForm::HighlightButtonClick(TObject*) {
  // Uses the button's state after the click, unlike the style buttons: down sets the highlight
  // colour, up passes -1 in place of a colour.
  RichEdit1->SetSelBackColor(HighlightButton->Down() ? RichEdit1->HighlightColor : -1);
  UpdateControls();
}

void TwwRichEditForm::FontNameComboDropDown(TObject*) { FontNameCombo->Font()->SetColor(clBlack); }

void TwwRichEditForm::ApplyFontName() {
  CHARFORMAT2 cf;
  SendMessage(RichEdit1->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  const String name = FontNameCombo->Text();
  // Choosing the face already in use leaves the text alone, so the field is not put into edit mode
  // for nothing.
  if (String(cf.szFaceName) != name) {
    RichEdit1->BeginFieldEdit();
    CHARFORMAT2 set;
    // The mask limits the change to face and character set, so size, colour and styles in the
    // selection survive.
    set.dwMask = CFM_FACE | CFM_CHARSET;
    // The structure holds 32 characters including the closing null, so longer names are cut to 31.
    std::snprintf(set.szFaceName, sizeof set.szFaceName, "%s", name.substr(0, 31).c_str());
    set.bCharSet = static_cast<BYTE>(RichEdit1->CharsetOfFont(name));
    SendMessage(RichEdit1->Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&set));
  }
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TwwRichEditForm::FontNameComboCloseUp(TObject*, bool Select) {
  // Ignores a list closed without a choice, and text that matches no entry.
  if (Select && FontNameCombo->ItemIndex() >= 0) ApplyFontName();
}

void TwwRichEditForm::FontSizeComboCloseUp(TObject*, bool Select) {
  // Closing the list without a choice, or with an empty box, leaves the selection's size as it is.
  if (!Select || FontSizeCombo->Text().empty()) return;
  // A typed size that is not a whole number above 0 changes nothing: the
  // combo shows the selection's size again.
  int size = 0;
  if (!TryStrToInt(Trim(FontSizeCombo->Text()), size) || size <= 0) {
    MessageBeep(0);
    UpdateControls();
    return;
  }
  RichEdit1->BeginFieldEdit();
  RichEdit1->SelAttributes()->SetSize(size);
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TwwRichEditForm::NewButtonClick(TObject*) {
  if (MessageDlg(GlobalIntl->UserMessages()->RichEditClearWarning, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) !=
      mrOk)
    return;
  RichEdit1->BeginFieldEdit();
  RichEdit1->Clear();
  // Marks the emptied text as an edit explicitly, so that Execute writes it back on confirmation.
  RichEdit1->SetModified(true);
}

// Lets the caller's handler replace a built-in command: by setting the flag to false it stops the
// default action. Without a handler the default runs. The handler receives the window's editor,
// not the calling control.
bool TwwRichEditForm::CallMenuEvent(const TwwRTFNotifyEvent& Event) {
  bool doDefault = true;
  if (Event) Event(this, RichEdit1, doDefault);
  return doDefault;
}

void TwwRichEditForm::Load1Click(TObject*) {
  if (!CallMenuEvent(CallingControl->OnMenuLoadClick)) return;
  if (!OpenDialog1->Execute()) return;
  RichEdit1->BeginFieldEdit();
  RichEdit1->Lines()->LoadFromFile(OpenDialog1->FileName());
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
}

void TwwRichEditForm::SaveAs1Click(TObject*) {
  if (!CallMenuEvent(CallingControl->OnMenuSaveAsClick)) return;
  if (!SaveDialog1->Execute()) return;
  const String file = SaveDialog1->FileName();
  // An existing file is overwritten on Yes alone; No, Cancel and closing the question leave it
  // untouched.
  if (FileExists(file) && MessageDlg(Format("要覆盖 %s 吗？", {file}), mtConfirmation,
                                     TMsgDlgButtons{mbYes, mbNo, mbCancel}) != mrYes)
    return;
  if (SaveDialog1->FilterIndex() == 2) {
    // Filter indexes start at 1, and the second one saves plain text. The plain mode is on just
    // for the save and is also taken back when saving throws; otherwise the editor would stay in
    // plain mode.
    RichEdit1->SetPlainText(true);
    try {
      RichEdit1->Lines()->SaveToFile(file);
    } catch (...) {
      RichEdit1->SetPlainText(false);
      throw;
    }
    RichEdit1->SetPlainText(false);
  } else {
    RichEdit1->Lines()->SaveToFile(file);
  }
}

void TwwRichEditForm::Print1Click(TObject*) {
  if (!CallMenuEvent(CallingControl->OnMenuPrintClick)) return;
  PrintDialog1->SetCollate(true);
  if (PrintDialog1->Execute()) RichEdit1->PrintRichText(CallingControl->PrintJobName);
}

void TwwRichEditForm::PageSetup1Click(TObject*) {
  std::unique_ptr<TwwPageSetupDialog> dialog(new TwwPageSetupDialog(this));
  dialog->RichEdit = RichEdit1;
  if (!dialog->Execute()) return;
  // A new page size changes the ruler's width, so the ruler is resized first, its markers are set
  // from the paragraph next, and the right marker is applied last. Without printer width or a
  // ruler, refreshing the text area is enough.
  if (RichEdit1->UsesPrinterWidth() && Ruler) {
    Ruler->SizeToPage();
    Ruler->SyncFromParagraph();
    Ruler->ApplyMarker(Ruler->RightMarker());
  } else {
    RichEdit1->UpdateFormatRect();
  }
}

void TwwRichEditForm::SaveExit1Click(TObject*) {
  if (CallMenuEvent(CallingControl->OnMenuSaveAndExitClick)) SetModalResult(mrOk);
}

// Asks to close without saving; FormCloseQuery may still turn this into mrOk or keep the window
// open.
void TwwRichEditForm::Exit1Click(TObject*) { SetModalResult(mrCancel); }

// Refreshes the items as the menu opens, since the clipboard can change without the editor
// noticing and Paste depends on it.
void TwwRichEditForm::Edit1Click(TObject*) { UpdateControls(); }

void TwwRichEditForm::Undo1Click(TObject*) {
  SendMessage(RichEdit1->Handle(), EM_UNDO, 0, 0);
  UpdateControls();
}

void TwwRichEditForm::Redo1Click(TObject*) {
  SendMessage(RichEdit1->Handle(), EM_REDO, 0, 0);
  UpdateControls();
}

void TwwRichEditForm::Cut1Click(TObject*) { RichEdit1->CutToClipboard(); }
void TwwRichEditForm::Copy1Click(TObject*) { RichEdit1->CopyToClipboard(); }
void TwwRichEditForm::Paste1Click(TObject*) { RichEdit1->PasteFromClipboard(); }
void TwwRichEditForm::Clear1Click(TObject*) { RichEdit1->ClearSelection(); }
void TwwRichEditForm::SelectAll1Click(TObject*) { RichEdit1->SelectAll(); }
void TwwRichEditForm::Find1Click(TObject*) { RichEdit1->FindDialog(); }
void TwwRichEditForm::FindNext1Click(TObject*) { RichEdit1->FindNext(); }
void TwwRichEditForm::Replace1Click(TObject*) { RichEdit1->ReplaceDialog(); }

void TwwRichEditForm::Font1Click(TObject*) {
  RichEdit1->FontDialog();
  UpdateControls();
}

void TwwRichEditForm::Paragraph1Click(TObject*) {
  // The dialog returns true when its values were applied; a cancelled one leaves the ruler as it
  // is.
  if (RichEdit1->ParagraphDialog() && Ruler) Ruler->SyncFromParagraph();
}

void TwwRichEditForm::Tabs1Click(TObject*) { RichEdit1->TabDialog(); }
void TwwRichEditForm::InsertObject1Click(TObject*) {}
void TwwRichEditForm::Spelling1Click(TObject*) {}

// Shows or hides the two bars with their bevels, in an order that keeps the toolbar above the
// format bar: the toolbar is settled before the format bar appears, and the format bar leaves
// before the toolbar is touched. The caller has to run FormResize afterwards to move the editor.
void TwwRichEditForm::ShowBars(bool ToolbarVisible, bool FormatBarVisible) {
  auto setToolbar = [&] {
    if (ToolbarVisible) {
      ToolBarBevel->SetVisible(true);
      Toolbar->SetVisible(true);
    } else {
      Toolbar->SetVisible(false);
      ToolBarBevel->SetVisible(false);
    }
  };
  if (FormatBarVisible) {
    setToolbar();
    FormatBarBevel->SetVisible(true);
    FormatBar->SetVisible(true);
  } else {
    FormatBar->SetVisible(false);
    FormatBarBevel->SetVisible(false);
    setToolbar();
  }
  // Top-aligned bars stack by their tops: keep toolbar, format bar, ruler.
  ToolBarBevel->SetTop(0);
  // Each top is taken from the element above, so these lines must run from top to bottom.
  Toolbar->SetTop(ToolBarBevel->Top() + ToolBarBevel->Height());
  FormatBarBevel->SetTop(Toolbar->Top() + Toolbar->Height());
  FormatBar->SetTop(FormatBarBevel->Top() + FormatBarBevel->Height());
  Toolbar1->SetChecked(ToolbarVisible);
  FormatBar1->SetChecked(FormatBarVisible);
}

void TwwRichEditForm::Toolbar1Click(TObject*) {
  // Flips one bar and passes the other's current state, so that one stays as it is.
  ShowBars(!Toolbar->Visible(), FormatBar->Visible());
  Toolbar1->SetChecked(Toolbar->Visible());
  FormResize(this);
}

void TwwRichEditForm::FormatBar1Click(TObject*) {
  ShowBars(Toolbar->Visible(), !FormatBar->Visible());
  FormatBar1->SetChecked(FormatBar->Visible());
  FormResize(this);
}

void TwwRichEditForm::StatusBar1Click(TObject*) {
  StatusBar->SetVisible(!StatusBar->Visible());
  StatusBar1->SetChecked(StatusBar->Visible());
  FormResize(this);
}

void TwwRichEditForm::Ruler1Click(TObject*) {
  Ruler->SetVisible(!Ruler->Visible());
  // The bevel belongs to the ruler and follows its visibility; the layout then gives the freed
  // height to the editor or takes it back.
  RulerBevel->SetVisible(Ruler->Visible());
  Ruler1->SetChecked(Ruler->Visible());
  FormResize(this);
}

// Stacks the bars, the ruler, the editor and the status bar to fit the window. Painting is
// suspended meanwhile, so the intermediate positions are not drawn. It returns at once until both
// the editor and the ruler exist.
void TwwRichEditForm::FormResize(TObject*) {
  if (!RichEdit1 || !Ruler) return;
  RichEdit1->PaintSuspended = true;
  try {
    const int ppi = PixelsPerInch;
    // With printer width the ruler keeps the size of the page; otherwise it follows the window.
    if (!RichEdit1->UsesPrinterWidth()) {
      Ruler->SetWidth(Width() - 8);
      Ruler->ComputeBand();
    }
    StatusBar->Panels()->Items(0)->SetWidth(Width() - 90 * ppi / 96);
    // Each visible bar counts with 2 pixels for its bevel. With both bars 30 high, top is 64; a 25
    // high ruler then sits at 66 and the editor starts at 91.
    int top = (FormatBar->Visible() ? FormatBar->Height() + 2 : 0) + (Toolbar->Visible() ? Toolbar->Height() + 2 : 0);
    if (Ruler->Visible()) {
      RulerBevel->SetBounds(0, top, ClientWidth(), 2);
      Ruler->SetTop(top + 2);
      top += Ruler->Height() + 2;
    }
    const int height = ClientHeight() - (StatusBar->Visible() ? StatusBar->Height() : 0) - top;
    // In a very low window the remaining height can go below zero; it is cut to 0.
    RichEdit1->SetBounds(RichEdit1->Left(), top, Width() - 8, std::max(0, height));
    // Half the marker's width is taken off so that its middle, not its left edge, stops at the end
    // of the band.
    if (TwwTrackIcon* right = Ruler->RightMarker()) right->MaxValue = Ruler->Band().right - right->Width() / 2;
    Ruler->SyncFromParagraph();
    if (StatusBar->Visible())
      StatusBar->SetBounds(0, RichEdit1->Top() + RichEdit1->Height(), RichEdit1->Width(), StatusBar->Height());
  } catch (...) {
    // A failure is reported instead of being passed on. Painting is switched on before the
    // message, and the code after the block still runs.
    RichEdit1->PaintSuspended = false;
    MessageDlg("调整大小时出错", mtError, TMsgDlgButtons{mbOK});
  }
  RichEdit1->UpdateFormatRect();
  // Text laid out to the page is laid out again: one pixel wider and back.
  if (RichEdit1->UsesPrinterWidth()) {
    RichEdit1->SetWidth(RichEdit1->Width() + 1);
    RichEdit1->SetWidth(RichEdit1->Width() - 1);
  }
  RichEdit1->PaintSuspended = false;
  RichEdit1->Invalidate();
}

// Handles keys for the whole window. In a read-only editor just Escape has a meaning here, closing
// the window; other keys pass through.
void TwwRichEditForm::FormKeyPress(TObject*, char& Key) {
  if (!Editable()) {
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
    return;
  }
  if (Key == VK_ESCAPE) {
    if (RichEdit1->EditorOptions.Contains(reoCloseOnEscape))
      SetModalResult(mrCancel);
    else
      Undo1Click(this);
    // Clearing the key stops it from being processed further by the editor.
    Key = 0;
    return;
  }
  // Ctrl+B, Ctrl+U and Ctrl+I arrive as control characters.
  const std::pair<char, TSpeedButton*> keys[] = {{2, BoldButton}, {21, UnderlineButton}, {9, ItalicButton}};
  // The Tab key also arrives as 9, the same code as Ctrl+I. Without this test a plain Tab would
  // switch italics instead of entering a tab.
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return;
  for (const auto& [code, button] : keys)
    if (Key == code) {
      // Does by hand what the mouse does: keep the old state, flip the button, then click. Click
      // alone runs the handler without flipping Down, and the handler would read a stale
      // StyleWasDown.
      StyleWasDown = button->Down();
      button->SetDown(!StyleWasDown);
      button->Click();
      Key = 0;
      return;
    }
}

void TwwRichEditForm::FormKeyUp(TObject*, WORD&, TShiftState) { UpdateLockPanels(); }

// Settles the modal result that Execute acts on. A confirmed close passes straight through, and
// reoNoConfirmation turns another close into a confirmed one. Otherwise unsaved changes in an
// editable text bring up the question, where Yes saves, No discards and the rest keeps the window
// open.
void TwwRichEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (ModalResult() == mrOk) return;
  if (CallingControl->EditorOptions.Contains(reoNoConfirmation)) {
    SetModalResult(mrOk);
    return;
  }
  if (RichEdit1->Modified() && Editable()) {
    switch (MessageDlg(GlobalIntl->UserMessages()->RichEditExitWarning, mtConfirmation,
                       TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
      case mrYes:
        SetModalResult(mrOk);
        return;
      case mrNo:
        SetModalResult(mrCancel);
        return;
      default:
        CanClose = false;
        return;
    }
  }
  // Reached when nothing was changed or the text is read-only, so there is nothing to write back.
  SetModalResult(mrCancel);
}

void TwwRichEditForm::FormClose(TObject*, TCloseAction&) {
  // Puts back the hint handler that FormShow replaced; the flag keeps a second close from
  // restoring it again.
  if (FHintSaved) Application->OnHint = FSavedHint;
  FHintSaved = false;
  TSpeedButton* user[2] = {CallingControl->UserSpeedButton1(), CallingControl->UserSpeedButton2()};
  TWinControl* parents[2] = {FUserParent1, FUserParent2};
  for (int i = 0; i < 2; ++i)
    if (user[i]) {
      // Hidden before it changes parent, so the button does not show up on the caller's form. It
      // must leave the toolbar before the form is destroyed.
      user[i]->SetVisible(false);
      user[i]->SetParent(parents[i]);
    }
}

// ---------------------------------------------------------------------------
// Opening the editor window

bool TwwCustomRichEdit::Execute() {
  std::unique_ptr<TwwRichEditForm> form(new TwwRichEditForm(Application));
  // Points to the window just while it exists; cleanup resets it before the form is freed.
  FEditorForm = form.get();
  const TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  TwwCustomRichEdit* editor = nullptr;
  // Shared by the normal and the failing way out. The editor can still be null if building the
  // window failed early, and the form is still alive here because its owner pointer was declared
  // first.
  auto cleanup = [&] {
    FEditorForm = nullptr;
    Screen->SetCursor(savedCursor);
    if (editor) editor->Lines()->Clear();
  };
  try {
    // Brings the field's content into the control first, since FormShow copies the text from
    // there.
    if (auto* db = dynamic_cast<TwwDBRichEdit*>(this)) db->LoadFieldContent();
    auto* ruler = new TwwRulerPanel(form.get());
    ruler->SetParent(form.get());
    ruler->SetTop(form->FormatBar->Top() + form->FormatBar->Height() + 10);
    ruler->SetHeight(form->PixelsPerInch <= 96 ? 25 : 27);
    ruler->SetBevelOuter(bvNone);
    ruler->SetWidth(form->ClientWidth());
    ruler->ComputeBand();

    // The window editor is of the control's own class.
    const TClassExt* ext = ClassExtOf(ClassType());
    // Creating the editor through its registered class keeps the behaviour of derived controls. If
    // the class is not registered, cannot be created or is of another kind, a TwwDBRichEdit takes
    // its place. The form owns the editor and frees it.
    editor = dynamic_cast<TwwCustomRichEdit*>(ext && ext->Create ? ext->Create(form.get()) : nullptr);
    if (!editor) editor = new TwwDBRichEdit(form.get());
    editor->SetScrollBars(ssVertical);
    editor->SetWordWrap(WordWrap());
    editor->SetParent(form.get());
    // A starting size; FormResize replaces it when the window shows.
    editor->SetBounds(0, ruler->Height() + 62, 595, 330);
    // Keeps the selection visible while the focus is in a combo of the format bar, whose choice
    // applies to that selection.
    editor->SetHideSelection(false);
    editor->SetTabOrder(3);
    editor->SetWantTabs(true);
    editor->OnSelectionChange = TNotifyEvent(form.get(), &TwwRichEditForm::RichEdit1SelectionChange);
    // The window's own editor offers only editing and formats in its popup:
    // no second editor window and no search (the window's menus have it).
    editor->PopupOptions = TwwRichEditPopupOptions{rpoPopupCut,  rpoPopupCopy,   rpoPopupPaste,
                                                   rpoPopupFont, rpoPopupBullet, rpoPopupParagraph};
    editor->EditorCaption = "Edit Rich Text";
    editor->SetMeasurementUnits(muInches);
    editor->SetName("RichEdit1");
    form->RichEdit1 = editor;
    form->SetActiveControl(editor);
    ruler->RichEdit = editor;
    ruler->CreateMarkers(this);
    if (UsesPrinterWidth()) ruler->SizeToPage();
    // Set after the markers exist, because FormResize and UpdateControls use the ruler as soon as
    // this pointer is not null.
    form->Ruler = ruler;
    form->SetCaption(EditorCaption);

    editor->Font()->Assign(Font());
    editor->PrintHeader()->Assign(PrintHeader());
    editor->PrintFooter()->Assign(PrintFooter());
    editor->OnPrintHeader = OnPrintHeader;
    editor->OnPrintFooter = OnPrintFooter;
    // FormShow and the menu handlers read the caller's text, options and events through this
    // pointer, so it has to be set before ShowModal. The settings copied around it must be in
    // place by then too, as FormShow fits the window to them.
    form->CallingControl = this;
    editor->SetWantReturns(true);
    editor->SetWantTabs(true);
    editor->SetMeasurementUnits(MeasurementUnits());
    editor->OnInitDialog = OnInitDialog;
    editor->PrintMargins()->Assign(PrintMargins());
    editor->EditWidth = EditWidth;
    editor->SetPrintPageSize(PrintPageSize());
    editor->HighlightColor = HighlightColor;
    if (EditorOptions.Contains(reoUseBackColor)) editor->SetColor(Color());
    editor->EditorOptions = EditorOptions;
    editor->SetReadOnly(ReadOnly());
    editor->SetMaxLength(MaxLength());
    editor->SetSelStart(SelStart());
    editor->SetAutoURLDetect(AutoURLDetect());
    editor->OnURLOpen = OnURLOpen;

    // Size and place within the work area.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Zero or a negative value means that no size was chosen and the form keeps its own.
    if (EditorPosition()->Width > 0) form->SetWidth(EditorPosition()->Width);
    if (EditorPosition()->Height > 0) form->SetHeight(EditorPosition()->Height);
    const int ppi = form->PixelsPerInch;
    // Centres by the size the form will have after FormShow has scaled it. On a work area 1920
    // wide at 120 dots per inch, a 600 wide form counts as 750 and starts at 585. A position of 0
    // also means centred.
    form->SetLeft(EditorPosition()->Left > 0 ? EditorPosition()->Left
                                          : work.left + (work.right - work.left - form->Width() * ppi / 96) / 2);
    form->SetTop(EditorPosition()->Top > 0 ? EditorPosition()->Top
                                        : work.top + (work.bottom - work.top - form->Height() * ppi / 96) / 2);
    DoCreateDialog(form.get());
    const bool ok = form->ShowModal() == mrOk;
    if (ok) {
      // A confirmed but unchanged text is not written back, so the caller is neither put into edit
      // mode nor marked as modified.
      if (editor->Modified()) {
        BeginFieldEdit();
        auto* db = dynamic_cast<TwwDBRichEdit*>(this);
        TField* field = db ? db->Field() : nullptr;
        // A field that is not a blob takes the text through the control, as
        // the control's own edits reach it.
        if (!field || !field->IsBlob())
          CopyRichText(editor, this);
        else
          field->SetAsString(editor->RichText());
        // The event runs after the text has been written, with the window still in existence.
        DoCloseDialog(form.get());
        SetModified(true);
      } else {
        DoCloseDialog(form.get());
      }
      // Margins and page size return on confirmation even when the text itself is unchanged. After
      // a cancel the caller keeps its own, though what page setup gave to the shared printer stays
      // in effect.
      PrintMargins()->Assign(editor->PrintMargins());
      SetPrintPageSize(editor->PrintPageSize());
    } else {
      DoCloseDialog(form.get());
    }
    cleanup();
    return ok;
  } catch (...) {
    // Undoes the cursor and the form pointer, then passes the exception on to the caller.
    cleanup();
    throw;
  }
}
