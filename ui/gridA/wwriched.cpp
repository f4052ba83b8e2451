// The rich edit of grid family A: formats, measures, find and replace,
// printing, and the field link of the data-aware control.
#include "wwriched.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "comctl/RichEditApi.h"
#include "classes/Streaming.h"
#include "Wwcommon.h"
#include "print/Printers.h"
#include "rtl/Utf8.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"

// ---------------------------------------------------------------------------
// Margins, header and footer

QUILLA_PUBLISHED(TwwPrintMargins,
  Property("Top", &Self::Top).Default(1.0),
  Property("Bottom", &Self::Bottom).Default(1.0),
  Property("Left", &Self::Left).Default(1.0),
  Property("Right", &Self::Right).Default(1.0))

void TwwPrintMargins::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TwwPrintMargins*>(Source)) Top = m->Top, Bottom = m->Bottom, Left = m->Left, Right = m->Right;
}

QUILLA_PUBLISHED(TwwRTFHeaderFooter,
  Property("VertMargin", &Self::VertMargin).Default(0.5),
  Property("LeftText", &Self::LeftText),
  Property("CenterText", &Self::CenterText),
  Property("RightText", &Self::RightText),
  Property("LineSeparator", &Self::LineSeparator).Default(false),
  Property("Font", &Self::Font, &Self::SetFont))

TwwRTFHeaderFooter::TwwRTFHeaderFooter() : FFont(std::make_unique<TFont>()) {}

void TwwRTFHeaderFooter::Assign(TPersistent* Source) {
  auto* h = dynamic_cast<TwwRTFHeaderFooter*>(Source);
  if (!h) return;
  VertMargin = h->VertMargin;
  LeftText = h->LeftText, CenterText = h->CenterText, RightText = h->RightText;
  LineSeparator = h->LineSeparator;
  FFont->Assign(h->FFont.get());
}

QUILLA_PUBLISHED(TwwFormPosition,
  Property("Left", &Self::Left).Default(0),
  Property("Top", &Self::Top).Default(0),
  Property("Width", &Self::Width).Default(0),
  Property("Height", &Self::Height).Default(0))

void TwwFormPosition::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TwwFormPosition*>(Source)) Left = p->Left, Top = p->Top, Width = p->Width, Height = p->Height;
}

// ---------------------------------------------------------------------------
// TwwCustomRichEdit

QUILLA_PUBLISHED(TwwCustomRichEdit,
  Property("MeasurementUnits", &Self::MeasurementUnits, &Self::SetMeasurementUnits).Default(muInches),
  Property("PrintMargins", &Self::PrintMargins),
  Property("PrintHeader", &Self::PrintHeader),
  Property("PrintFooter", &Self::PrintFooter),
  Property("PrintJobName", &Self::PrintJobName),
  Property("PrintPageSize", &Self::PrintPageSize, &Self::SetPrintPageSize).Default(1),
  Property("EditWidth", &Self::EditWidth).Default(rewWindowSize),
  Property("OnPrintHeader", &Self::OnPrintHeader),
  Property("OnPrintFooter", &Self::OnPrintFooter),
  Property("EditorCaption", &Self::EditorCaption),
  Property("EditorPosition", &Self::EditorPosition, &Self::SetEditorPosition),
  Property("HighlightColor", &Self::HighlightColor).Idents(TColorTypeInfo()).Default(static_cast<TColor>(0xFFFF)),
  Property("GutterWidth", &Self::GutterWidth).Default(3),
  Property("OnCreateDialog", &Self::OnCreateDialog),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnCloseDialog", &Self::OnCloseDialog),
  Property("OnMenuLoadClick", &Self::OnMenuLoadClick),
  Property("OnMenuPrintClick", &Self::OnMenuPrintClick),
  Property("OnMenuSaveAsClick", &Self::OnMenuSaveAsClick),
  Property("OnMenuSaveAndExitClick", &Self::OnMenuSaveAndExitClick),
  Property("EditorOptions", &Self::EditorOptions)
      .Default(TwwRichEditOptions{reoShowSaveExit, reoShowPrint, reoShowPageSetup, reoShowFormatBar, reoShowToolBar,
                                  reoShowStatusBar, reoShowHints, reoShowRuler, reoShowInsertObject, reoCloseOnEscape,
                                  reoFlatButtons, reoShowSpellCheck, reoShowMainMenuIcons}),
  Property("PopupOptions", &Self::PopupOptions)
      .Default(TwwRichEditPopupOptions{rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFont,
                                       rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupFind, rpoPopupReplace,
                                       rpoPopupInsertObject, rpoPopupMSWordSpellCheck}),
  Property("AutoURLDetect", &Self::AutoURLDetect, &Self::SetAutoURLDetect).Default(false),
  Property("AutoSelect", &Self::AutoSelect).Default(false),
  Property("WantNavigationKeys", &Self::WantNavigationKeys).Default(false),
  Property("MSVersion", &Self::MSVersion).Default(3),
  Property("Title", &Self::Title),
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("UserSpeedButton1", &Self::UserSpeedButton1, &Self::SetUserSpeedButton1),
  Property("UserSpeedButton2", &Self::UserSpeedButton2, &Self::SetUserSpeedButton2),
  Property("OnURLOpen", &Self::OnURLOpen))

TwwCustomRichEdit::TwwCustomRichEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner),
      FPrintMargins(std::make_unique<TwwPrintMargins>()),
      FPrintHeader(std::make_unique<TwwRTFHeaderFooter>()),
      FPrintFooter(std::make_unique<TwwRTFHeaderFooter>()),
      FFrame(std::make_unique<TwwEditFrame>(this)) {
  PrintJobName = Application ? Application->Title() : String();
  if (HDC dc = GetDC(nullptr)) {
    ScreenPixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  if (!ComponentState().Contains(csDesigning)) CreatePopupItems();
}

void TwwCustomRichEdit::SetUserButton(TSpeedButton*& Field, TSpeedButton* Value) {
  if (Field == Value) return;
  Field = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->SetVisible(false);
}

void TwwCustomRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRichEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FUserSpeedButton1) FUserSpeedButton1 = nullptr;
  if (AComponent == FUserSpeedButton2) FUserSpeedButton2 = nullptr;
}

// ---------------------------------------------------------------------------
// Storage in a form: the version of the control and, for a control without
// a field, its content as rich text (a 32-bit length, then the bytes).

void TwwCustomRichEdit::DefineProperties(TFiler* Filer) {
  TCustomRichEdit::DefineProperties(Filer);
  Filer->DefineProperty(
      "RichEditVersion",
      [this](TReader* Reader) {
        const int version = static_cast<int>(Reader->ReadInteger());
        const bool changed = version != RichEditVersion;
        RichEditVersion = version;
        if (changed && HandleAllocated()) RecreateWnd();
      },
      [this](TWriter* Writer) {
        RichEditVersion = 2;
        Writer->WriteInteger(2);
      },
      true);
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* Stream) {
        SetPlainText(false);
        std::int32_t length = 0;
        if (Stream->Read(&length, 4) != 4) length = 0;
        // The stored length is not trusted beyond the bytes that are there.
        const std::int64_t left = Stream->Size() - Stream->Position();
        if (length > 0 && !GetLinkedField()) {
          std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(length, std::max<std::int64_t>(left, 0))),
                            '\0');
          if (!bytes.empty()) Stream->Read(bytes.data(), static_cast<int>(bytes.size()));
          LoadRichText(bytes);
        }
        FStoredDataRead = true;
      },
      [this](TStream* Stream) {
        const std::string bytes = RichText();
        const auto length = static_cast<std::int32_t>(bytes.size());
        Stream->Write(&length, 4);
        Stream->Write(bytes.data(), length);
      },
      !GetLinkedField());
}


// A form file without the version entry holds a control of the first
// version. Lines a form gives (older forms kept the content so) are read as
// text and then taken as rich text, unless the form also holds Data.
void TwwCustomRichEdit::ReadState(TReader* Reader) {
  RichEditVersion = 1;
  if (GetLinkedField()) {
    TCustomRichEdit::ReadState(Reader);
    return;
  }
  const TCursor cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  FStoredDataRead = false;
  SetPlainText(true);
  try {
    TCustomRichEdit::ReadState(Reader);
    const std::string lines = FStoredDataRead ? std::string() : StreamOut(false, true);
    SetPlainText(false);
    if (!lines.empty()) LoadRichText(lines);
  } catch (...) {
    SetPlainText(false);
    Screen->SetCursor(cursor);
    throw;
  }
  Screen->SetCursor(cursor);
}

TwwCustomRichEdit::~TwwCustomRichEdit() = default;

namespace {
constexpr double kCmPerInch = 2.537;

// Positions in the window count characters; texts here are UTF-8.
int CharLength(const String& Text) { return static_cast<int>(Utf8Count(Text)); }

int TextLength(TCustomRichEdit* Edit) {
  GETTEXTLENGTHEX length;
  length.flags = GTL_NUMCHARS;
  return static_cast<int>(SendMessage(Edit->Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
}
}  // namespace

String StripMeasureUnits(String Text) {
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\'' || Text.back() == 'c' || Text.back() == 'm' ||
                           Text.back() == 'C' || Text.back() == 'M'))
    Text.pop_back();
  return Text;
}

int TwwCustomRichEdit::MeasureToTwips(const String& Text) const {
  String t = StripMeasureUnits(Text);
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  // No number ("cm", or nothing) is no measure: the conversion's own error.
  double v = StrToFloat(t);
  double twips = v * 1440;
  if (FMeasurementUnits == muCentimeters) twips /= kCmPerInch;
  return static_cast<int>(std::trunc(twips));
}

double TwwCustomRichEdit::TwipsToMeasure(int Twips) const {
  double v = Twips / 1440.0;
  if (FMeasurementUnits == muCentimeters) v *= kCmPerInch;
  return std::round(v * 100) / 100;
}

String TwwCustomRichEdit::FormatMeasure(double Value) const {
  return FloatToStr(Value) + (FMeasurementUnits == muCentimeters ? " cm" : "''");
}

String TwwCustomRichEdit::FormatMeasureRounded(int Steps, double Value) const {
  if (Steps == 0) Steps = FMeasurementUnits == muCentimeters ? 20 : 8;
  double moved = Value + (Value < 0 ? -1 : 1) / (1.5 * Steps);
  long long thousandths = static_cast<long long>(std::trunc(moved * 1000));
  long long unit = 1000 / Steps;
  thousandths = thousandths / unit * unit;
  return FormatMeasure(thousandths / 1000.0);
}

int TwwCustomRichEdit::CharsetOfFont(const String& FaceName) {
  const int own = Font()->Charset();
  if (Switch(4)) return own;
  struct Found {
    bool Any = false;
    int Charset = 0;
  } found;
  LOGFONT filter{};
  std::strncpy(filter.lfFaceName, FaceName.c_str(), LF_FACESIZE - 1);
  filter.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(nullptr);
  if (!dc) return own;
  EnumFontFamiliesEx(
      dc, &filter,
      [](const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
        auto* f = reinterpret_cast<Found*>(data);
        f->Any = true;
        f->Charset = lf->lfCharSet;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found.Any ? found.Charset : own;
}

void TwwCustomRichEdit::ApplySelectionFont(const String& FaceName, int Size, TColor Color, TFontStyles Style) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE;
  if (Color != clNone) cf.dwMask |= CFM_COLOR;
  std::strncpy(cf.szFaceName, FaceName.c_str(), LF_FACESIZE - 1);
  cf.bCharSet = static_cast<BYTE>(CharsetOfFont(FaceName));
  cf.crTextColor = Color != clNone ? ColorToRGB(Color) : 0;
  if (Style.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
  if (Style.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
  if (Style.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
  if (Style.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
  cf.yHeight = Size * 20;
  SendMessage(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void TwwCustomRichEdit::ToggleSelStyle(int Kind, bool On) {
  static const DWORD effects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
  static const DWORD masks[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT};
  if (Kind < 0 || Kind > 3) return;
  CHARFORMAT2 cf;
  SendMessage(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  cf.dwMask = masks[Kind];
  if (On)
    cf.dwEffects |= effects[Kind];
  else
    cf.dwEffects &= ~effects[Kind];
  SendMessage(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void TwwCustomRichEdit::SetSelBackColor(TColor Color) {
  if (Color == static_cast<TColor>(-1)) RemoveHighlight();
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BACKCOLOR;
  cf.crBackColor = ColorToRGB(Color == static_cast<TColor>(-1) ? this->Color() : Color);
  SendMessage(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  SetSelLength(0);
}

void TwwCustomRichEdit::SetBullets(bool On) {
  BeginFieldEdit();
  if (On) {
    SetParaFormat({paNumbering, paOffset}, "", true, 720, 0, 0, 0, {});
  } else {
    PARAFORMAT2 pf;
    pf.dwMask = PFM_NUMBERING;
    pf.wNumbering = 0;
    SendMessage(Handle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  }
}

void TwwCustomRichEdit::SetParaFormat(TwwParaAttributes Mask, const String& AlignText, bool Bullet, int Offset,
                                      int RightIndent, int StartIndent, int TabCount, const std::vector<int>& Tabs,
                                      int SpaceBefore, int SpaceAfter, int LineSpacing, int LineSpacingRule) {
  BeginFieldEdit();
  static const DWORD bits[] = {PFM_ALIGNMENT,   PFM_NUMBERING,   PFM_OFFSET,     PFM_RIGHTINDENT, PFM_STARTINDENT,
                               PFM_TABSTOPS,    PFM_SPACEBEFORE, PFM_SPACEAFTER, PFM_LINESPACING};
  PARAFORMAT2 pf;
  for (int i = 0; i < 9; ++i)
    if (Mask.Contains(static_cast<TwwParaAttribute>(i))) pf.dwMask |= bits[i];
  pf.wNumbering = Bullet ? PFN_BULLET : 0;
  pf.dxStartIndent = StartIndent;
  pf.dxRightIndent = RightIndent;
  pf.dxOffset = Offset;
  pf.dySpaceBefore = SpaceBefore;
  pf.dySpaceAfter = SpaceAfter;
  if (LineSpacingRule == 1)
    pf.bLineSpacingRule = 5, pf.dyLineSpacing = 30;
  else if (LineSpacingRule == 2)
    pf.bLineSpacingRule = 5, pf.dyLineSpacing = 40;
  else
    pf.bLineSpacingRule = static_cast<BYTE>(LineSpacingRule), pf.dyLineSpacing = LineSpacing;
  const TwwRichEditParagraphDlg* labels = GlobalIntl ? GlobalIntl->RichEdit()->ParagraphDialog() : nullptr;
  if (labels && AlignText == labels->AlignLeft)
    pf.wAlignment = PFA_LEFT;
  else if (labels && AlignText == labels->AlignRight)
    pf.wAlignment = PFA_RIGHT;
  else if (labels && AlignText == labels->AlignJustify)
    pf.wAlignment = PFA_JUSTIFY;
  else
    pf.wAlignment = PFA_CENTER;
  int n = std::min({TabCount, MAX_TAB_STOPS, static_cast<int>(Tabs.size())});
  pf.cTabCount = static_cast<SHORT>(std::max(n, 0));
  for (int i = 0; i < n; ++i) pf.rgxTabs[i] = Tabs[i];
  SendMessage(Handle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void TwwCustomRichEdit::GetParaFormat(PARAFORMAT2& Format) {
  Format = PARAFORMAT2();
  if (HandleAllocated()) SendMessage(Handle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Format));
}

void TwwCustomRichEdit::GetParaIndents(int& Offset, int& RightIndent, int& StartIndent) {
  PARAFORMAT2 pf;
  GetParaFormat(pf);
  Offset = pf.dxOffset, RightIndent = pf.dxRightIndent, StartIndent = pf.dxStartIndent;
}

// ---------------------------------------------------------------------------
// Find and replace

int TwwCustomRichEdit::FindTextPlain(const String& SearchStr, int StartPos, int Length, TwwFindOptions Options) {
  TSearchTypes types;
  if (Options.Contains(wfoMatchCase)) types << stMatchCase;
  if (Options.Contains(wfoWholeWord)) types << stWholeWord;
  // The search chooses its own direction.
  if (Switches.empty()) return FindText(SearchStr, StartPos, Length, types);
  const Variant saved = Switches[0];
  Switches[0] = true;
  int at = 0;
  try {
    at = FindText(SearchStr, StartPos, Length, types);
  } catch (...) {
    Switches[0] = saved;
    throw;
  }
  Switches[0] = saved;
  return at;
}

void TwwCustomRichEdit::StartSearch() {
  FWrapped = false;
  FSearchStart = SelStart();
}

void TwwCustomRichEdit::NoMoreMatches() {
  ++NoMatchCount;
  String text = GlobalIntl ? GlobalIntl->UserMessages()->LocateNoMoreMatches : String("没有更多匹配的内容");
  MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK});
  FSearchStart = SelStart();
  FWrapped = false;
}

// One step of a search, and with Replace All the steps until no match is
// left. After a replacement the search goes on from the end of the
// replacement itself, so a match right behind it is not skipped.
void TwwCustomRichEdit::NextMatch(bool Replacing) {
  if (LastFindText.empty()) return;
  const int findLen = CharLength(LastFindText);
  for (int guard = 0; guard < 1000000; ++guard) {
    int textLen = TextLength(this);
    int caret = SelStart();
    bool replaced = false;
    if (Replacing) {
      int at = FindTextPlain(LastFindText, caret, textLen, FindOptions);
      if (at == caret && SelLength() == findLen) {
        if (FWrapped) FSearchStart += CharLength(ReplaceWith) - findLen;
        SetSelText(ReplaceWith);
        replaced = true;
      }
    }
    caret = SelStart();
    textLen = TextLength(this);
    // Past the current selection only when it is a match left in place.
    bool onMatch = !replaced && SelLength() == findLen && FindTextPlain(LastFindText, caret, textLen, FindOptions) == caret;
    int from = onMatch ? std::min(caret + 1, textLen) : caret;
    int at = FindTextPlain(LastFindText, from, textLen, FindOptions);
    if (FWrapped && at >= FSearchStart) at = -1;
    if (!FWrapped && at < 0 && caret != 0) {
      at = FindTextPlain(LastFindText, 0, textLen, FindOptions);
      if (at >= FSearchStart) at = -1;
      FWrapped = true;
    }
    if (at < 0) {
      NoMoreMatches();
      return;
    }
    SetSelStart(at);
    SetSelLength(findLen);
    if (!Replacing || !FindOptions.Contains(wfoReplaceAll)) return;
  }
}

void TwwCustomRichEdit::FindNext() { NextMatch(false); }
void TwwCustomRichEdit::ReplaceNextMatch() { NextMatch(true); }

bool TwwCustomRichEdit::ReplaceText(const String& SearchStr, const String& ReplaceStr, TwwFindOptions Options) {
  int at = FindTextPlain(SearchStr, SelStart(), TextLength(this), Options);
  if (at < 0) return false;
  SetSelStart(at);
  SetSelLength(CharLength(SearchStr));
  SetSelText(ReplaceStr);
  return true;
}

void TwwCustomRichEdit::LoadRichText(const std::string& Bytes) {
  bool rtf = Bytes.compare(0, 5, "{\\rtf") == 0;
  try {
    StreamIn(Bytes, false, !rtf);
  } catch (const Exception&) {
    StreamIn(Bytes, false, true);
  }
}

// ---------------------------------------------------------------------------
// Printing

bool TwwCustomRichEdit::PrintWithWord(const String&) {
  const String text = GlobalIntl ? GlobalIntl->UserMessages()->RichEditMSWordNotFound : String();
  MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0);
  return false;
}

TRect TwwCustomRichEdit::MarginRect() {
  TPrinter* printer = Printer();
  HDC dc = printer->Handle();
  int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
  int physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (physW <= 0) physW = printer->PageWidth() + 2 * offX;
  if (physH <= 0) physH = printer->PageHeight() + 2 * offY;
  auto tx = [dpiX](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / dpiX); };
  auto ty = [dpiY](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / dpiY); };
  auto twips = [this](double m) { return MeasureToTwips(FloatToStr(m)); };
  TRect r;
  r.left = std::min(std::max(0, twips(FPrintMargins->Left) - tx(offX)), tx(physW - 2 * offX));
  r.right = tx(physW) - twips(FPrintMargins->Right) - tx(offX);
  r.right = std::min(std::max(r.left, r.right), tx(physW - 2 * offX));
  r.top = std::min(std::max(0, twips(FPrintMargins->Top) - ty(offY)), ty(physH - offY));
  r.bottom = ty(physH) - twips(FPrintMargins->Bottom) - ty(offY);
  r.bottom = std::min(std::max(r.top, r.bottom), ty(physH - 2 * offY));
  return r;
}

void TwwCustomRichEdit::DoPrintHeader(const TRect& R, int Page, String& L, String& C, String& Rt, bool& DoDefault) {
  if (OnPrintHeader) OnPrintHeader(this, R, Page, L, C, Rt, DoDefault);
}

void TwwCustomRichEdit::DoPrintFooter(const TRect& R, int Page, String& L, String& C, String& Rt, bool& DoDefault) {
  if (OnPrintFooter) OnPrintFooter(this, R, Page, L, C, Rt, DoDefault);
}

bool TwwCustomRichEdit::UsesPrinterWidth() const {
  return EditWidth != rewWindowSize && Printer()->Printers()->Count() > 0;
}

void TwwCustomRichEdit::SetPrintPageSize(int Value) {
  FPrintPageSize = Value;
  if (GetParentForm(this) && UsesPrinterWidth()) {
    ApplyPrintPageSize();
    UpdateFormatRect();
  }
}

// Only the paper changes: the current printer's other settings (the
// orientation chosen in page setup among them) stay, so the printer is not
// chosen anew, which would bring back its defaults.
void TwwCustomRichEdit::ApplyPrintPageSize() {
  TPrinter* printer = Printer();
  String device, driver, port;
  HANDLE handle = nullptr;
  printer->GetPrinter(device, driver, port, handle);
  if (!handle) return;
  DEVMODE mode = *static_cast<const DEVMODE*>(handle);
  mode.dmFields |= DM_PAPERSIZE;
  mode.dmPaperSize = static_cast<short>(FPrintPageSize);
  printer->SetPrinter(device, driver, port, &mode);
}

TRect TwwCustomRichEdit::PrintBodyRect() {
  if (PageRect.right <= PageRect.left || PageRect.bottom <= PageRect.top) return MarginRect();
  HDC dc = Printer()->Handle();
  const long long dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
  return TRect{static_cast<int>(PageRect.left * 1440 / dpiX), static_cast<int>(PageRect.top * 1440 / dpiY),
               static_cast<int>(PageRect.right * 1440 / dpiX), static_cast<int>(PageRect.bottom * 1440 / dpiY)};
}

int TwwCustomRichEdit::CountPages() {
  TPrinter* printer = Printer();
  HDC dc = printer->Handle();
  TRect body = PrintBodyRect();
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  fr.rcPage = body;
  const LONG len = TextLength(this);
  LONG pos = 0;
  int pages = 0;
  // Pages are counted directly: each pass that makes progress is one page.
  while (true) {
    fr.rc = body;
    fr.chrg = {pos, -1};
    LONG next = static_cast<LONG>(SendMessage(Handle(), EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)));
    ++pages;
    if (next <= pos || next >= len || next < 0) break;
    pos = next;
  }
  SendMessage(Handle(), EM_FORMATRANGE, FALSE, 0);
  return pages;
}

void TwwCustomRichEdit::PrintRichText(const String& Caption) {
  if (UsesPrinterWidth()) ApplyPrintPageSize();
  TPrinter* printer = Printer();
  printer->SetTitle(Caption);
  printer->BeginDoc();
  try {
    HDC dc = printer->Handle();
    int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    auto px = [dpiX](int t) { return static_cast<int>(static_cast<long long>(t) * dpiX / 1440); };
    auto pyv = [dpiY](int t) { return static_cast<int>(static_cast<long long>(t) * dpiY / 1440); };
    int physH = GetDeviceCaps(dc, PHYSICALHEIGHT), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    if (physH <= 0) physH = printer->PageHeight() + 2 * offY;
    TRect body = PrintBodyRect();
    const LONG len = TextLength(this);
    PageCount = 0;
    FORMATRANGE fr;
    fr.hdc = fr.hdcTarget = dc;
    fr.rcPage = body;
    LONG pos = 0;
    TCanvas* canvas = printer->Canvas();
    auto band = [&](TwwRTFHeaderFooter* hf, bool header) {
      TRect r;
      r.left = px(body.left);
      r.right = px(body.right);
      if (header) {
        r.top = static_cast<int>(dpiY * hf->VertMargin) - offY;
        r.bottom = pyv(body.top);
      } else {
        r.top = static_cast<int>(physH - dpiY * hf->VertMargin - px(720));
        r.bottom = static_cast<int>(physH - dpiY * hf->VertMargin - offY);
      }
      canvas->Font()->Assign(hf->Font());
      bool doDefault = true;
      String l = hf->LeftText, c = hf->CenterText, rt = hf->RightText;
      if (header)
        DoPrintHeader(r, printer->PageNumber(), l, c, rt, doDefault);
      else
        DoPrintFooter(r, printer->PageNumber(), l, c, rt, doDefault);
      if (!doDefault) return;
      int h = canvas->TextHeight("H");
      int y = header ? r.top : r.bottom - h;
      if (!l.empty()) canvas->TextOut(r.left, y, l);
      if (!rt.empty()) canvas->TextOut(r.right - canvas->TextWidth(rt), y, rt);
      if (!c.empty()) canvas->TextOut(r.left + (r.right - r.left - canvas->TextWidth(c)) / 2, y, c);
      if (hf->LineSeparator) {
        canvas->Pen()->SetWidth(std::max(1, px(6)));
        int ly = header ? r.top + h + px(28) : r.bottom - h - px(28);
        canvas->MoveTo(r.left, ly);
        canvas->LineTo(r.right, ly);
      }
    };
    while (true) {
      ++PageCount;
      band(FPrintHeader.get(), true);
      band(FPrintFooter.get(), false);
      fr.rc = body;
      fr.chrg = {pos, -1};
      LONG next = static_cast<LONG>(SendMessage(Handle(), EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
      // A pass that makes no progress ends the print after this page.
      if (next <= pos || next >= len || next < 0) break;
      pos = next;
      printer->NewPage();
    }
    SendMessage(Handle(), EM_FORMATRANGE, FALSE, 0);
  } catch (...) {
    SendMessage(Handle(), EM_FORMATRANGE, FALSE, 0);
    printer->Abort();
    throw;
  }
  printer->EndDoc();
}

// ---------------------------------------------------------------------------
// TwwDBRichEdit

QUILLA_PUBLISHED(TwwDBRichEdit,
  // The platform rich edit's own properties and events.
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("HideScrollBars", &Self::HideScrollBars, &Self::SetHideScrollBars).Default(true),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  // The content is kept as Data; lines in a form are read as rich text.
  Property("Lines", &Self::Lines, &Self::SetLines).Stored(false),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("ScrollBars", &Self::ScrollBars, &Self::SetScrollBars).Default(ssNone),
  Property("WantReturns", &Self::WantReturns, &Self::SetWantReturns).Default(true),
  Property("WantTabs", &Self::WantTabs, &Self::SetWantTabs).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnProtectChange", &Self::OnProtectChange),
  Property("OnResizeRequest", &Self::OnResizeRequest),
  Property("OnSaveClipboard", &Self::OnSaveClipboard),
  Property("OnSelectionChange", &Self::OnSelectionChange),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("AutoDisplay", &Self::AutoDisplay, &Self::SetAutoDisplay).Default(true),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("Controller", &Self::Controller, &Self::SetController))

TwwDBRichEdit::TwwDBRichEdit(TComponent* AOwner)
    : TwwCustomRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
  Switches = {false, false, false, false, false, 0, false};
  SetControlStyle(ControlStyle() << csReplicatable);
  FDataLink->OnDataChange = TNotifyEvent(this, &TwwDBRichEdit::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TwwDBRichEdit::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TwwDBRichEdit::UpdateData);
}

TwwDBRichEdit::~TwwDBRichEdit() {
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
}

void TwwDBRichEdit::SetDataField(const String& Value) {
  // A control being bound takes no typing until its field is there; one
  // being unbound is as read-only as it was set.
  if (!Value.empty() && !SameText(Value, DataField()))
    TCustomRichEdit::SetReadOnly(true);
  else if (Value.empty())
    TCustomRichEdit::SetReadOnly(FDataLink->ReadOnly());
  FDataLink->SetFieldName(Value);
  EditingChange(nullptr);
}

bool TwwDBRichEdit::ReadOnly() const {
  if (!Field() && DataField().empty()) return TwwCustomRichEdit::ReadOnly();
  if (FDataLink->ReadOnly()) return true;
  TDataSet* data = Field() ? Field()->DataSet() : nullptr;
  if (ComponentState().Contains(csDesigning) || !data) return false;
  return data->CanModify() ? Field()->ReadOnly : true;
}

void TwwDBRichEdit::SetReadOnly(bool Value) {
  if (!Field()) TwwCustomRichEdit::SetReadOnly(Value);
  FDataLink->SetReadOnly(Value);
  EditingChange(nullptr);
}

void TwwDBRichEdit::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  EditingChange(nullptr);
}

void TwwDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomRichEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (Operation == opRemove && AComponent == FController) FController = nullptr;
}

void TwwDBRichEdit::SetController(TwwController* Value) {
  if (Value == FController) return;
  SetControllerLink(FController, Value, this);
  if (FController && FController->Frame()) {
    Frame()->Assign(FController->Frame());
    if (HandleAllocated()) RecreateWnd();
  }
}

void TwwDBRichEdit::SetAutoDisplay(bool Value) {
  if (!Field() || Value == FAutoDisplay) {
    FAutoDisplay = Value;
    return;
  }
  FAutoDisplay = Value;
  if (Value) LoadFieldContent();
}

void TwwDBRichEdit::LoadFromBlobField(TField* AField) {
  bool saved = FInternalChange;
  FInternalChange = true;
  try {
    Lines()->Clear();
    LoadRichText(AField->IsNull() ? std::string() : std::string(AField->AsString()));
  } catch (...) {
    FInternalChange = saved;
    throw;
  }
  FInternalChange = saved;
}

void TwwDBRichEdit::LoadFieldContent() {
  if (!Field() || !Field()->IsBlob() || FContentLoaded) return;
  bool saved = FInternalChange;
  FInternalChange = true;
  FContentLoaded = true;
  try {
    LoadFromBlobField(Field());
    // An empty field starts a plain paragraph: no bullet or alignment and no
    // colour is kept from the text shown before.
    if (!ControlState().Contains(csPaintCopy) && Field()->AsString().empty()) {
      PARAFORMAT2 pf;
      pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
      pf.wNumbering = 0;
      pf.wAlignment = PFA_LEFT;
      SendMessage(Handle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
      DefAttributes()->SetColor(Font()->Color());
    }
  } catch (const EOutOfResources& e) {
    SetText(Format("(%s)", {e.Message}));
  } catch (...) {
    FInternalChange = saved;
    throw;
  }
  FInternalChange = saved;
  EditingChange(nullptr);
  SetModified(false);
}

void TwwDBRichEdit::DataChange(TObject*) {
  TField* f = Field();
  // The record going into edit state for the person's own change leaves the
  // field as it was: the control keeps what it shows (and what comes next).
  if (f && FStartingEdit && f->AsString() == FEditStartText) return;
  bool saved = FInternalChange;
  FInternalChange = true;
  if (!f) {
    SetText("");
    FContentLoaded = false;
  } else if (!f->IsBlob()) {
    FContentLoaded = false;
    SetText(HasFocus() && FDataLink->CanModify() ? f->Text() : f->DisplayText());
    FContentLoaded = true;
  } else if (FAutoDisplay || (FDataLink->Editing() && FContentLoaded)) {
    if (FEditStartText.empty() || FEditStartText != f->AsString()) {
      FContentLoaded = false;
      // A hidden control loads when it is next painted.
      if (Visible()) LoadFieldContent();
    }
  } else {
    FContentLoaded = false;
    SetText(Format("(%s)", {f->DisplayLabel()}));
  }
  FInternalChange = saved;
  SetModified(false);
}

// The window takes typing while the field can be changed (typing then puts
// the dataset into edit state) or while it is being edited with its content
// shown.
void TwwDBRichEdit::EditingChange(TObject*) {
  if (!Field()) return;
  // A field that cannot be changed takes no typing in any state of the
  // record, also while another field has put the record into edit.
  const bool canType = !ReadOnly() && ((FDataLink->Editing() && FContentLoaded) || FDataLink->CanModify());
  TCustomRichEdit::SetReadOnly(!canType);
}

void TwwDBRichEdit::UpdateData(TObject*) { WriteFieldData(); }

void TwwDBRichEdit::WriteFieldData() {
  if (!Field() || !Modified() || !FContentLoaded) return;
  if (Field()->IsBlob())
    Field()->SetAsString(RichText());
  else
    Field()->SetAsString(GetText());
}

void TwwDBRichEdit::BeginFieldEdit() {
  if (!Field()) return;
  if (!FDataLink->Editing()) {
    FEditStartText = Field()->AsString();
    // A field that cannot be changed is never put into editing by typing.
    if (DataSource() && DataSource()->State() == dsBrowse && DataSource()->AutoEdit && FDataLink->CanModify()) {
      FStartingEdit = true;
      try {
        FDataLink->Edit();
      } catch (...) {
        FStartingEdit = false;
        FEditStartText.clear();
        throw;
      }
      FStartingEdit = false;
    }
    FEditStartText.clear();
  }
  // In a grid's cell the record counts as changed as soon as editing starts.
  if (ParentIsGrid(this) && !ReadOnly() && FDataLink->Editing()) FDataLink->Modify();
}

// A change of the person's (typing, pasting, formatting) on a loaded field
// that can be changed.
bool TwwDBRichEdit::TakesUserChange() const {
  return Field() && FContentLoaded && !FInternalChange && !ReadOnly();
}

// A new window takes over the text the control held without one: no
// change of the person's, so the record is not put into editing.
void TwwDBRichEdit::CreateWnd() {
  const bool saved = FInternalChange;
  FInternalChange = true;
  try {
    TwwCustomRichEdit::CreateWnd();
  } catch (...) {
    FInternalChange = saved;
    throw;
  }
  FInternalChange = saved;
}

void TwwDBRichEdit::Change() {
  if (TakesUserChange()) {
    BeginFieldEdit();
    FDataLink->Modify();
  }
  TwwCustomRichEdit::Change();
}

void TwwDBRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // In a grid's cell, Escape without changes, the page keys and (unless the
  // control wants them) Up and Down, and Ctrl+Home or Ctrl+End move the grid.
  if (ParentIsGrid(this)) {
    TWinControl* grid = Parent();
    const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
    bool toGrid = false;
    switch (Key) {
      case VK_ESCAPE: toGrid = !Modified(); break;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN: toGrid = !WantNavigationKeys && !alt; break;
      case VK_HOME:
      case VK_END: toGrid = ctrl; break;
      default: break;
    }
    if (toGrid) {
      if (grid->CanFocus()) grid->SetFocus();
      if (grid->Focused()) grid->Perform(WM_KEYDOWN, Key, 0);
      Key = 0;
      return;
    }
  }
  if (Key == VK_F2 && PopupOptions.Contains(rpoPopupEdit)) {
    Key = 0;
    Execute();
    return;
  }
  // The field may have become read-only since the record changed state.
  EditingChange(nullptr);
  TwwCustomRichEdit::KeyDown(Key, Shift);
  if (!Key || !Field() || !FContentLoaded) return;
  bool paste = (Key == VK_INSERT && Shift.Contains(ssShift)) || (Shift.Contains(ssCtrl) && (Key == 'V' || Key == 'X'));
  if (Key == VK_DELETE || Key == VK_BACK || paste) BeginFieldEdit();
  if (Key == VK_RETURN) {
    if (WantReturns()) {
      BeginFieldEdit();
    } else {
      SetSelStart(0);
      SetSelLength(0);
      Key = 0;
    }
  }
}

void TwwDBRichEdit::KeyPress(char& Key) {
  if (Key == '\t' && !WantTabs()) {
    Key = 0;
    return;
  }
  TwwCustomRichEdit::KeyPress(Key);
  if (!Key || !Field()) return;
  EditingChange(nullptr);
  unsigned char k = static_cast<unsigned char>(Key);
  if (FContentLoaded) {
    // Without WantReturns, Enter only moved the caret (KeyDown): no break.
    if (Key == '\r' && !WantReturns()) {
      Key = 0;
      return;
    }
    // A character the field cannot hold (a letter in a number) is refused.
    if (k >= 32 && !Field()->IsValidChar(k)) {
      MessageBeep(0);
      Key = 0;
      return;
    }
    if (k >= 32 || Key == '\b' || Key == '\t' || Key == '\n' || Key == '\r' || Key == 22 || Key == 24)
      BeginFieldEdit();
    else if (Key == 27)
      FDataLink->Reset();
  } else {
    if (Key == '\r') LoadFieldContent();
    Key = 0;
  }
}

// A character beyond ASCII (Chinese, an accented letter, an emoji) is
// checked and starts the edit as any other typed character does, before it
// goes into the text: the record's going into edit state then cannot load
// the field over it.
void TwwDBRichEdit::WideKeyPress(UINT& Key) {
  TwwCustomRichEdit::WideKeyPress(Key);
  if (!Key || !Field()) return;
  EditingChange(nullptr);
  if (!FContentLoaded) {
    Key = 0;
    return;
  }
  if (!Field()->IsValidChar(static_cast<char32_t>(Key))) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  BeginFieldEdit();
}

void TwwDBRichEdit::DoExit() {
  if (Field()) {
    try {
      FDataLink->UpdateRecord();
    } catch (...) {
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  TwwCustomRichEdit::DoExit();
}

// A field that is not a blob is edited as its edit text and shown, without
// the focus, as its display text: the link shows the field again.
void TwwDBRichEdit::HasFocusChanged() {
  if (Field() && !Field()->IsBlob()) FDataLink->Reset();
}

// A grid drawing its rows paints the control as a copy for each record: a
// hidden second editor loads that record's field and lays it out into the
// paint's device context, so every row shows its own text.
void TwwDBRichEdit::PaintCopy(HDC DC) {
  TwwCustomRichEdit* drawn = this;
  if (Field()) {
    if (!FPaintEditor) {
      FPaintEditor = new TwwDBRichEdit(this);
      FPaintEditor->SetVisible(false);
      FPaintEditor->SetParent(Parent());
    }
    FPaintEditor->GutterWidth = GutterWidth;
    FPaintEditor->SetBounds(Left(), Top(), Width(), Height());
    FPaintEditor->SetWordWrap(WordWrap());
    FPaintEditor->Font()->Assign(Font());
    FPaintEditor->LoadFromBlobField(Field());
    drawn = FPaintEditor;
  }
  // A grid fills its cell itself; elsewhere the copy has the edit's colour.
  if (!ParentIsGrid(this)) {
    RECT client{0, 0, ClientWidth(), ClientHeight()};
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(DC, &client, brush);
    DeleteObject(brush);
  }
  RECT rect{};
  SendMessage(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  const int ppi = std::max(ScreenPixelsPerInch, 1);
  auto twips = [ppi](int pixels) { return static_cast<int>(static_cast<long long>(pixels) * 1440 / ppi); };
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = DC;
  fr.rc = {twips(rect.left), twips(rect.top), twips(rect.right + (WordWrap() ? 0 : 51) - 1),
           twips(ClientHeight() + 25)};
  fr.rcPage = fr.rc;
  POINT origin{0, 0};
  const LONG first = static_cast<LONG>(SendMessage(drawn->Handle(), EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&origin)));
  fr.chrg = {first, -1};
  SendMessage(drawn->Handle(), EM_FORMATRANGE, FALSE, 0);
  SendMessage(drawn->Handle(), EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr));
  SendMessage(drawn->Handle(), EM_FORMATRANGE, FALSE, 0);
}

void TwwDBRichEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam && ControlState().Contains(csPaintCopy)) {
    PaintCopy(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  // A blob whose loading was put off while the control was hidden is loaded
  // when it is first shown. Without AutoDisplay the field's label stays until
  // Enter or a double click asks for the content.
  if (Message.Msg == WM_PAINT && Field() && Field()->IsBlob() && !FContentLoaded &&
      (FAutoDisplay || FDataLink->Editing())) {
    const TCursor saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    try {
      LoadFieldContent();
    } catch (...) {
      Screen->SetCursor(saved);
      throw;
    }
    Screen->SetCursor(saved);
  }
  // A container that shows the control for other records reaches the field
  // through the link.
  if (Message.Msg == CM_GETDATALINK && Field()) {
    Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
    return;
  }
  if ((Message.Msg == WM_CUT || Message.Msg == WM_PASTE) && Field()) BeginFieldEdit();
  if (Message.Msg == WM_LBUTTONDBLCLK && Field() && !FContentLoaded) {
    LoadFieldContent();
    return;
  }
  // Text put in from code and formats (character, paragraph, highlight)
  // change the record as typing does: the record goes into edit before the
  // change, and a change of format alone, which the window does not report
  // as a change of its text, marks the record modified too.
  const bool userChange = (Message.Msg == EM_REPLACESEL || Message.Msg == EM_SETCHARFORMAT ||
                           Message.Msg == EM_SETPARAFORMAT || Message.Msg == EM_STREAMIN) &&
                          TakesUserChange();
  if (userChange) BeginFieldEdit();
  TwwCustomRichEdit::WndProc(Message);
  if (userChange && Modified() && Field() && FDataLink->Editing()) FDataLink->Modify();
}

// ---------------------------------------------------------------------------
// Font, find and replace dialogs; clipboard and undo states

void TwwCustomRichEdit::FontDialog() {
  std::unique_ptr<TFontDialog> dialog(new TFontDialog(this));
  CHARFORMAT2 cf;
  SendMessage(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  TFont* f = dialog->Font();
  f->SetName(cf.szFaceName[0] ? String(cf.szFaceName) : Font()->Name());
  f->SetSize(cf.yHeight > 0 ? cf.yHeight / 20 : Font()->Size());
  const TColor remembered = static_cast<TColor>(cf.crTextColor);
  f->SetColor(remembered);
  TFontStyles style;
  if (cf.dwEffects & CFE_BOLD) style << fsBold;
  if (cf.dwEffects & CFE_ITALIC) style << fsItalic;
  if (cf.dwEffects & CFE_UNDERLINE) style << fsUnderline;
  if (cf.dwEffects & CFE_STRIKEOUT) style << fsStrikeOut;
  f->SetStyle(style);
  // Text laid out to the printer's page offers the fonts both can show.
  if (UsesPrinterWidth())
    dialog->SetOptions(dialog->Options() << fdEffects << fdWysiwyg);
  else
    dialog->SetOptions((dialog->Options() << fdEffects) >> fdWysiwyg);
  if (!dialog->Execute()) return;
  BeginFieldEdit();
  // An unchanged colour is not applied: a selection of several colours
  // keeps them.
  ApplySelectionFont(f->Name(), f->Size(), f->Color() == remembered ? clNone : f->Color(), f->Style());
}

namespace {

TwwFindOptions FindOptionsOf(TFindOptions Options) {
  TwwFindOptions o;
  if (Options.Contains(frMatchCase)) o << wfoMatchCase;
  if (Options.Contains(frWholeWord)) o << wfoWholeWord;
  if (Options.Contains(frReplaceAll)) o << wfoReplaceAll;
  return o;
}

}  // namespace

void TwwCustomRichEdit::FindDialog() {
  if (!FFindDialog) {
    FFindDialog.reset(new TFindDialog(nullptr));
    // Searches always run forward and wrap around: no direction to choose.
    FFindDialog->SetOptions(FFindDialog->Options() << frHideUpDown);
    FFindDialog->OnFind = TNotifyEvent(this, &TwwCustomRichEdit::FindDialogFind);
    FFindDialog->OnClose = TNotifyEvent(this, &TwwCustomRichEdit::SearchDialogClose);
  }
  OpenSearchDialog(FFindDialog.get());
}

void TwwCustomRichEdit::OpenSearchDialog(TFindDialog* Dialog) {
  Dialog->SetFindText(InitialFindText());
  StartSearch();
  FSavedHideSelection = HideSelection();
  SetHideSelection(false);
  Dialog->Execute();
}

void TwwCustomRichEdit::SearchDialogClose(TObject*) { SetHideSelection(FSavedHideSelection); }

String TwwCustomRichEdit::InitialFindText() {
  const String selected = SelText();
  if (selected.empty() || selected.find_first_of("\r\n") != String::npos) return LastFindText;
  return selected;
}

void TwwCustomRichEdit::FindDialogFind(TObject* Sender) {
  auto* dialog = static_cast<TFindDialog*>(Sender);
  LastFindText = dialog->FindText();
  FindOptions = FindOptionsOf(dialog->Options());
  FindNext();
}

void TwwCustomRichEdit::ReplaceDialog() {
  if (!FReplaceDialog) {
    FReplaceDialog.reset(new TReplaceDialog(nullptr));
    FReplaceDialog->OnFind = TNotifyEvent(this, &TwwCustomRichEdit::FindDialogFind);
    FReplaceDialog->OnReplace = TNotifyEvent(this, &TwwCustomRichEdit::ReplaceDialogReplace);
    FReplaceDialog->OnClose = TNotifyEvent(this, &TwwCustomRichEdit::SearchDialogClose);
  }
  OpenSearchDialog(FReplaceDialog.get());
}

void TwwCustomRichEdit::ReplaceDialogReplace(TObject* Sender) {
  auto* dialog = static_cast<TReplaceDialog*>(Sender);
  LastFindText = dialog->FindText();
  ReplaceWith = dialog->ReplaceText();
  FindOptions = FindOptionsOf(dialog->Options());
  ReplaceNextMatch();
}

bool TwwCustomRichEdit::CanPaste() {
  if (!HandleAllocated()) return false;
  // A read-only window refuses every format: ask it as if it were editable.
  const bool readOnly = (GetWindowLong(Handle(), GWL_STYLE) & ES_READONLY) != 0;
  if (readOnly) SendMessage(Handle(), EM_SETREADONLY, FALSE, 0);
  bool answer = SendMessage(Handle(), EM_CANPASTE, 0, 0) != 0;
  if (readOnly) SendMessage(Handle(), EM_SETREADONLY, TRUE, 0);
  if (OpenClipboard(Handle())) {
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
      if (format == CF_METAFILEPICT || format == CF_ENHMETAFILE) {
        answer = true;
        break;
      }
      if (format == CF_BITMAP) answer = false;
    }
    CloseClipboard();
  }
  return answer;
}

namespace {
// Deletes every "\highlight" control word (with its number and the one space
// that ends it) from rich text; an escaped backslash followed by the letters
// is text and stays, as do longer control words that begin with them.
std::string WithoutHighlight(const std::string& Rtf) {
  static const std::string word = "\\highlight";
  std::string out;
  out.reserve(Rtf.size());
  std::size_t i = 0;
  while (i < Rtf.size()) {
    if (Rtf[i] != '\\') {
      out += Rtf[i++];
      continue;
    }
    if (Rtf.compare(i, word.size(), word) == 0) {
      std::size_t j = i + word.size();
      if (j >= Rtf.size() || !std::isalpha(static_cast<unsigned char>(Rtf[j]))) {
        if (j < Rtf.size() && Rtf[j] == '-') ++j;
        while (j < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[j]))) ++j;
        if (j < Rtf.size() && Rtf[j] == ' ') ++j;
        i = j;
        continue;
      }
    }
    // A backslash and the character it escapes (or that starts a word) pass.
    out += Rtf[i++];
    if (i < Rtf.size()) out += Rtf[i++];
  }
  return out;
}
}  // namespace

void TwwCustomRichEdit::RemoveHighlight() {
  if (!HandleAllocated()) return;
  const std::string cleaned = WithoutHighlight(StreamOut(true, false));
  const int start = SelStart();
  StreamIn(cleaned, true, false);
  // The text put back stays selected, for the colour that follows.
  const int end = SelStart();
  SetSelStart(start);
  SetSelLength(std::max(end - start, 0));
}
bool TwwCustomRichEdit::CanRedo() { return HandleAllocated() && SendMessage(Handle(), EM_CANREDO, 0, 0) != 0; }

void CopyRichText(TwwCustomRichEdit* Source, TwwCustomRichEdit* Dest) {
  TCursor saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  try {
    // A linked field not loaded yet: the destination reads it itself.
    if (auto* db = dynamic_cast<TwwDBRichEdit*>(Source); db && db->Field() && !db->ContentLoaded()) {
      if (auto* dest = dynamic_cast<TwwDBRichEdit*>(Dest)) {
        dest->LoadFromBlobField(db->Field());
        Screen->SetCursor(saved);
        return;
      }
      db->LoadFieldContent();
    }
    // One more character of room while the text moves, so that a full
    // control's text is not cut; a destination without a limit keeps none.
    const int max = Dest->MaxLength();
    if (max > 0) Dest->SetMaxLength(max + 1);
    try {
      Dest->LoadRichText(Source->RichText());
    } catch (...) {
      if (max > 0) Dest->SetMaxLength(max);
      throw;
    }
    if (max > 0) Dest->SetMaxLength(max);
  } catch (...) {
    Screen->SetCursor(saved);
    throw;
  }
  Screen->SetCursor(saved);
}
