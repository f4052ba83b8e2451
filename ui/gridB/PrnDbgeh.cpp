// The grid printer component, its margins, header and footer, its rich-text
// lists, and the outer steps of a print run: geometry, page macros, the page
// header and footer, the counting pass and the clean-up on every path.
#include "gridB/PrnDbgeh.h"

#include <algorithm>
#include <cmath>

#include "classes/TypInfo.h"
#include "gridB/PrViewEh.h"
#include "gridB/PrnDgDlg.h"
#include "print/Printers.h"
#include "vcl/TaskProgress.h"

QUILLA_PUBLISHED(TPageParams,
  Property("BottomMargin", &Self::BottomMargin).Stored(&Self::BottomStored),
  Property("RightMargin", &Self::RightMargin).Stored(&Self::RightStored),
  Property("LeftMargin", &Self::LeftMargin).Stored(&Self::LeftStored),
  Property("TopMargin", &Self::TopMargin).Stored(&Self::TopStored))

QUILLA_PUBLISHED(TPageColontitle,
  Property("CenterText", &Self::CenterText, &Self::SetCenterText),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("LeftText", &Self::LeftText, &Self::SetLeftText),
  Property("LineType", &Self::LineType).Default(pcltNon),
  Property("RightText", &Self::RightText, &Self::SetRightText))

QUILLA_PUBLISHED(TPrintDBGridEh,
  Property("DBGridEh", &Self::DBGridEh, &Self::SetDBGridEh),
  Property("Options", &Self::Options),
  Property("Page", &Self::Page, &Self::SetPage),
  Property("PageFooter", &Self::PageFooter, &Self::SetPageFooter),
  Property("PageHeader", &Self::PageHeader, &Self::SetPageHeader),
  Property("PrintFontName", &Self::PrintFontName),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("Units", &Self::Units, &Self::SetUnits).Default(MM),
  Property("OnAfterPrint", &Self::OnAfterPrint),
  Property("OnBeforePrint", &Self::OnBeforePrint),
  Property("OnPrinterSetupDialog", &Self::OnPrinterSetupDialog))

namespace {

// Rounds to the nearest whole number, ties to the even one.
int RoundEven(double X) { return static_cast<int>(std::nearbyint(X)); }

// The title of print jobs whose report names itself nowhere.
const char* const STabularInformation = "Tabular information";

// The first line with text among Lists, without its blanks.
String FirstTextLine(std::initializer_list<TStrings*> Lists) {
  // Lists come in order of preference: a print run passes its title first, then the header's
  // centre, left and right texts. A null list is skipped by the loop condition, and the result is
  // empty when no list has text, which lets the caller fall back to a fixed title.
  for (TStrings* lines : Lists)
    for (int i = 0; lines && i < lines->Count(); ++i) {
      const String line = Trim(lines->Strings(i));
      if (!line.empty()) return line;
    }
  return String();
}

// Folding only A to Z keeps the length, so a position found in the lowered copy is also valid in
// the original text.
String LowerAscii(String S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

// Every occurrence of Macro (any case) replaced by Value, except one that
// has "&" right before it; the character before an occurrence directly
// following the previous one is not looked at.
String ReplaceMacro(const String& Text, const String& Macro, const String& Value) {
  const String lower = LowerAscii(Text), key = LowerAscii(Macro);
  String out;
  size_t from = 0, lastEnd = String::npos;
  for (size_t at = lower.find(key); at != String::npos; at = lower.find(key, from)) {
    out += Text.substr(from, at - from);
    // With the value 3, "&[Page]" becomes "3", while "&&[Page]" comes out unchanged with both
    // ampersands. lastEnd starts as npos, so the first occurrence is always tested for the escape.
    const bool escaped = at > 0 && at != lastEnd && Text[at - 1] == '&';
    out += escaped ? Text.substr(at, key.size()) : Value;
    from = at + key.size();
    lastEnd = from;
  }
  out += Text.substr(from);
  return out;
}

}  // namespace

String JoinedLines(TStrings* Lines) {
  String t = Lines->Text();
  // Just one line break is taken off the end: "A", CRLF, "B", CRLF loses its last CRLF, while a
  // text ending in two breaks keeps one and with it its blank last line.
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  else if (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

// ===========================================================================
// Margins, header and footer

// Margins of 2 are not stored.
bool TPageParams::BottomStored() const { return BottomMargin != Currency(2); }
bool TPageParams::RightStored() const { return RightMargin != Currency(2); }
bool TPageParams::LeftStored() const { return LeftMargin != Currency(2); }
bool TPageParams::TopStored() const { return TopMargin != Currency(2); }

void TPageParams::Assign(TPersistent* Source) {
  // The cast also gives null for a null Source, so the base class deals with that case and with
  // foreign types. The margins are copied as bare numbers, with no conversion between units.
  auto* p = dynamic_cast<TPageParams*>(Source);
  if (!p) {
    TPersistent::Assign(Source);
    return;
  }
  BottomMargin = p->BottomMargin;
  RightMargin = p->RightMargin;
  LeftMargin = p->LeftMargin;
  TopMargin = p->TopMargin;
}

TPageColontitle::TPageColontitle()
    : FCenterText(std::make_unique<TStringList>()),
      FFont(std::make_unique<TFont>()),
      FLeftText(std::make_unique<TStringList>()),
      FRightText(std::make_unique<TStringList>()) {}

TPageColontitle::~TPageColontitle() = default;

void TPageColontitle::Assign(TPersistent* Source) {
  auto* p = dynamic_cast<TPageColontitle*>(Source);
  if (!p) {
    TPersistent::Assign(Source);
    return;
  }
  // The contents are copied into this object's own lists and font, so the two parts share nothing
  // afterwards.
  FLeftText->Assign(p->FLeftText.get());
  FCenterText->Assign(p->FCenterText.get());
  FRightText->Assign(p->FRightText.get());
  FFont->Assign(p->FFont.get());
  LineType = p->LineType;
}

// ===========================================================================
// Rich text lists

TPrintDBGridEh::TRichEditStrings::TRichEditStrings() : FRichEdit(std::make_unique<TRichEdit>(nullptr)) {
  FRichEdit->SetVisible(false);
  // A rich edit keeps its text in its window and needs a handle even though it is never shown. The
  // desktop serves as the parent because there is no form to put it on.
  FRichEdit->SetParentWindow(GetDesktopWindow());
  // With plain text off, the stream methods below read and write RTF, which is how the formatting
  // survives storing and assigning.
  FRichEdit->SetPlainText(false);
}

TPrintDBGridEh::TRichEditStrings::~TRichEditStrings() = default;

int TPrintDBGridEh::TRichEditStrings::Count() const { return FRichEdit->Lines()->Count(); }
String TPrintDBGridEh::TRichEditStrings::Strings(int Index) const { return FRichEdit->Lines()->Strings(Index); }
void TPrintDBGridEh::TRichEditStrings::SetStrings(int Index, const String& S) {
  FRichEdit->Lines()->SetStrings(Index, S);
}
void TPrintDBGridEh::TRichEditStrings::Insert(int Index, const String& S) { FRichEdit->Lines()->Insert(Index, S); }
void TPrintDBGridEh::TRichEditStrings::Delete(int Index) { FRichEdit->Lines()->Delete(Index); }
void TPrintDBGridEh::TRichEditStrings::Clear() { FRichEdit->Lines()->Clear(); }
void TPrintDBGridEh::TRichEditStrings::SetText(const String& Text) { FRichEdit->Lines()->SetText(Text); }

void TPrintDBGridEh::TRichEditStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
  try {
    FRichEdit->Lines()->LoadFromStream(Stream, Encoding);
  } catch (const Exception&) {
    // Callers see one exception type whatever the VCL error was; the original message is dropped.
    throw EOutOfResources("Failed to Load Stream");
  }
}

void TPrintDBGridEh::TRichEditStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) const {
  try {
    FRichEdit->Lines()->SaveToStream(Stream, Encoding);
  } catch (const Exception&) {
    throw EOutOfResources("Failed to Save Stream");
  }
}

// ===========================================================================
// The component

TPrintDBGridEh::TPrintDBGridEh(TComponent* AOwner)
    : TComponent(AOwner),
      FPage(std::make_unique<TPageParams>()),
      FPageFooter(std::make_unique<TPageColontitle>()),
      FPageHeader(std::make_unique<TPageColontitle>()),
      FTitle(std::make_unique<TStringList>()) {
  ComputeMacroValues(1);
}

TPrintDBGridEh::~TPrintDBGridEh() {
  // A run still going gives the grid's dataset back; its printer may be
  // gone already, so the document is left as it is.
  if (FRunning && FRunDataSet && FControlsOff) FRunDataSet->EnableControls();
  // Each watched component holds a pointer to this object, so the registrations are withdrawn
  // before it goes. SetDBGridEh(nullptr) does the same for the grid and, with a run still going,
  // drops what was gathered from its columns.
  for (TComponent* c : FRunWatched) c->RemoveFreeNotification(this);
  FRunWatched.clear();
  if (FDBGridEh) FDBGridEh->RemoveColumnsWatcher(this);
  SetDBGridEh(nullptr);
}

TStrings* TPrintDBGridEh::AfterGridText() {
  // The hidden editor and its window are made on first use. A null pointer therefore means the
  // text was never touched, which DefineProperties relies on to avoid creating one just to find it
  // empty.
  if (!FAfterGridText) FAfterGridText = std::make_unique<TRichEditStrings>();
  return FAfterGridText.get();
}

TStrings* TPrintDBGridEh::BeforeGridText() {
  if (!FBeforeGridText) FBeforeGridText = std::make_unique<TRichEditStrings>();
  return FBeforeGridText.get();
}

void TPrintDBGridEh::SetAfterGridText(TStrings* Value) {
  TMemoryStream m;
  // The text travels through a stream because line by line it would lose its formatting. Saving
  // leaves the position at the end, so it is set back to 0 before loading.
  Value->SaveToStream(&m);
  m.SetPosition(0);
  AfterGridText()->LoadFromStream(&m);
}

void TPrintDBGridEh::SetBeforeGridText(TStrings* Value) {
  TMemoryStream m;
  Value->SaveToStream(&m);
  m.SetPosition(0);
  BeforeGridText()->LoadFromStream(&m);
}

void TPrintDBGridEh::SetDBGridEh(TCustomDBGridEh* Value) {
  if (Value == FDBGridEh) return;
  if (FDBGridEh) {
    FDBGridEh->RemoveFreeNotification(this);
    FDBGridEh->RemoveColumnsWatcher(this);
  }
  // A run holds the grid it began on.
  if (FRunning) LoseRun();
  FDBGridEh = Value;
  // Without this registration FDBGridEh would dangle once the grid is freed; Notification clears
  // it instead.
  if (FDBGridEh) FDBGridEh->FreeNotification(this);
}

void TPrintDBGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDBGridEh) {
    FDBGridEh = nullptr;
    if (FRunning) LoseRun();
  }
  if (std::find(FRunWatched.begin(), FRunWatched.end(), AComponent) != FRunWatched.end()) {
    // A component that is going away must leave the list now, or FinishRun would later call
    // RemoveFreeNotification on a dead object. FRunDataSet is cleared only when the dataset itself
    // goes; when just a field goes, FinishRun can still restore the dataset's position and
    // controls.
    std::erase(FRunWatched, AComponent);
    if (AComponent == FRunDataSet) FRunDataSet = nullptr;
    LoseRun();
  }
}

void TPrintDBGridEh::GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem*) {
  if (FRunning && Grid == FDBGridEh) LoseRun();
}

// Only marks the run and drops what was derived from the grid. It is called from notifications,
// possibly in the middle of a step, so closing the document is left to the next StepRun, which
// gets there through EndLostRun.
void TPrintDBGridEh::LoseRun() {
  FLost = true;
  FPrintColumns.Clear();
  FDuplicateTexts.clear();
  FTitleLeaves.clear();
  FTitleRoot.reset();
}

bool TPrintDBGridEh::EndLostRun() {
  if (!FLost) return false;
  if (FRunning) FinishRun();
  return true;
}

void TPrintDBGridEh::SetUnits(TMeasureUnits Value) {
  if (Value == FUnits) return;
  FUnits = Value;
  // Margins being loaded are already in the stored unit, so converting them here would scale them
  // twice.
  if (ComponentState().Contains(csLoading)) return;
  // The unit other than Inches is the centimetre: a margin of 2 becomes 0.7874 on the way to
  // inches, and 2 inches become 5.08.
  const double factor = Value == Inches ? 0.3937 : 2.54;
  for (Currency* m : {&FPage->TopMargin, &FPage->BottomMargin, &FPage->LeftMargin, &FPage->RightMargin})
    *m = Currency(m->ToLongDouble() * factor);
}

void TPrintDBGridEh::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The last argument decides whether the data is written at all, so an untouched or empty text
  // leaves nothing in the form file.
  Filer->DefineBinaryProperty(
      "BeforeGridText_Data", [this](TStream* S) { ReadBeforeText(S); }, [this](TStream* S) { WriteBeforeText(S); },
      FBeforeGridText && FBeforeGridText->Count() > 0);
  Filer->DefineBinaryProperty(
      "AfterGridText_Data", [this](TStream* S) { ReadAfterText(S); }, [this](TStream* S) { WriteAfterText(S); },
      FAfterGridText && FAfterGridText->Count() > 0);
}

void TPrintDBGridEh::ReadBeforeText(TStream* S) { BeforeGridText()->LoadFromStream(S); }
void TPrintDBGridEh::WriteBeforeText(TStream* S) { BeforeGridText()->SaveToStream(S); }
void TPrintDBGridEh::ReadAfterText(TStream* S) { AfterGridText()->LoadFromStream(S); }
void TPrintDBGridEh::WriteAfterText(TStream* S) { AfterGridText()->SaveToStream(S); }

bool TPrintDBGridEh::ShowSetupDialog() { return TfPrnDBGridEhSetupDialog::Execute(this); }

// ===========================================================================
// Macros

void TPrintDBGridEh::ComputeMacroValues(int Pages) {
  // The clock is read once, so the date and time macros agree with each other and stay the same on
  // every page until the next call.
  const TDateTime now = Now();
  FShortDate = FormatDateTime(FormatSettings.ShortDateFormat, now);
  FLongDate = FormatDateTime(FormatSettings.LongDateFormat, now);
  FTime = FormatDateTime(FormatSettings.LongTimeFormat, now);
  FPages = Pages;
}

String TPrintDBGridEh::ReplaceMacros(const String& Text) {
  // The closing bracket is part of the key, so "&[Page]" does not match inside "&[Pages]" and the
  // order of the two is free. Outside a run there is no printer and the page number is 0.
  String s = ReplaceMacro(Text, "&[Page]", IntToStr(FVP ? FVP->PageNumber() : 0));
  s = ReplaceMacro(s, "&[ShortDate]", FShortDate);
  s = ReplaceMacro(s, "&[Date]", FShortDate);
  s = ReplaceMacro(s, "&[LongDate]", FLongDate);
  s = ReplaceMacro(s, "&[Time]", FTime);
  return ReplaceMacro(s, "&[Pages]", IntToStr(FPages));
}

// This is a plain search that does not look for the "&" escape, so an escaped macro also causes a
// counting pass, which changes nothing in the printed text.
bool TPrintDBGridEh::HasPagesMacro(const String& Text) { return LowerAscii(Text).find("&[pages]") != String::npos; }

// ===========================================================================
// Geometry and canvas

void TPrintDBGridEh::ApplyPrintFont(TFont* Font) {
  FCanvas->Font()->Assign(Font);
  if (!PrintFontName.empty()) FCanvas->Font()->SetName(PrintFontName);
}

void TPrintDBGridEh::ComputeGeometry() {
  // The unprintable border is taken as equal on both sides. A full width of 4960 with 4676
  // printable gives offX = 142.
  const int offX = (FVP->FullPageWidth() - FVP->PageWidth()) / 2;
  const int offY = (FVP->FullPageHeight() - FVP->PageHeight()) / 2;
  HDC screen = GetDC(nullptr);
  const int sx = std::max(1, GetDeviceCaps(screen, LOGPIXELSX)), sy = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  // The floor of 1 here and on the screen's values keeps the divisions below from meeting a zero
  // resolution.
  FPx = std::max(1, FVP->PixelsPerInchX());
  FPy = std::max(1, FVP->PixelsPerInchY());
  // Printer pixels per screen pixel; a device coarser than the screen gets
  // a scale below 1, not the inverse.
  FKx = static_cast<double>(FPx) / sx;
  FKy = static_cast<double>(FPy) / sy;
  const double divisor = FUnits == Inches ? 1.0 : 2.54;
  // Margins count from the paper's edge, while drawing starts at the printable area, hence the
  // offset. At 600 pixels per inch a 2 cm margin is 472 pixels; with offX = 142 and a page width
  // of 4676, FLeft is 330 and FRight is 4676 + 142 - 472 = 4346.
  FLeft = RoundEven(FPx * FPage->LeftMargin.ToDouble() / divisor) - offX;
  FTop = RoundEven(FPy * FPage->TopMargin.ToDouble() / divisor) - offY;
  FRight = FVP->PageWidth() + offX - RoundEven(FPx * FPage->RightMargin.ToDouble() / divisor);
  FBottom = FVP->PageHeight() + offY - RoundEven(FPy * FPage->BottomMargin.ToDouble() / divisor);
  const bool flat = FDBGridEh->Flat();
  // Insets are screen pixels scaled to the printer. For 600 against 96 pixels per inch FKx is
  // 6.25, so two pixels give 12.5, rounded to the even 12; a flat grid uses one pixel vertically,
  // which gives 6.
  FHInset = RoundEven(2 * FKx);
  FVInset = flat ? RoundEven(FKy) : RoundEven(2 * FKy);
  FTitleLineAllowance = flat ? RoundEven(FKy / 2) : RoundEven(FKy);
  // About a hundredth of an inch: 6 pixels at 600 by 600. Below a sum of 200 the integer division
  // gives 0, which GDI draws as a line one pixel wide.
  FLineWidth = (FPx + FPy) / 200;
}

void TPrintDBGridEh::PrepareCanvas() {
  FCanvas->Pen()->SetWidth(FLineWidth);
  FCanvas->Pen()->SetColor(clBlack);
  FCanvas->Brush()->SetStyle(bsClear);
  FCanvas->Brush()->SetColor(clWhite);
  FCanvas->Font()->Assign(FDBGridEh->Font());
  if (FScaled) {
    HDC dc = FCanvas->Handle();
    // The scale is FFitW / FFitG on both axes: 4000 over 8000 prints at half size. Multiplying
    // both vertical extents by FPx / FPy leaves that ratio alone. MM_ISOTROPIC needs the window
    // extent set before the viewport extent, so the order of the two calls matters.
    const int mode = FPx == FPy ? MM_ISOTROPIC : MM_ANISOTROPIC;
    if (SetMapMode(dc, mode) == 0) throw Exception(" function SetMapMode(Handle, MM_ISOTROPIC) has returned 0 ");
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, FFitG, static_cast<int>(static_cast<std::int64_t>(FFitG) * FPx / FPy), nullptr);
    SetViewportExtEx(dc, FFitW, static_cast<int>(static_cast<std::int64_t>(FFitW) * FPx / FPy), nullptr);
  }
}

void TPrintDBGridEh::StartNewPage() {
  // While counting, the printer is left alone: the page total goes up and the same scratch canvas
  // is used on.
  if (FCounting) {
    ++FPages;
    PrepareCanvas();
    return;
  }
  FVP->NewPage();
  // The canvas is fetched again because the printer may hand out another one for each page. Its
  // pen, font and mapping must be set before the header and footer are drawn, or they would miss
  // the scaling.
  FCanvas = FVP->Canvas();
  PrepareCanvas();
  PageColontitle(FPageHeader.get(), FHeaderRect, true, false);
  PageColontitle(FPageFooter.get(), FFooterRect, false, false);
}

int TPrintDBGridEh::PageColontitle(TPageColontitle* Part, const TRect& R, bool Header, bool Measure) {
  ApplyPrintFont(Part->Font());
  // Both the measuring call and the counting pass want only the height, so neither draws texts or
  // lines here.
  const bool measuring = Measure || FCounting;
  int textHeight = 0;
  const std::pair<TStrings*, TAlignment> texts[] = {
      {Part->LeftText(), taLeftJustify}, {Part->CenterText(), taCenter}, {Part->RightText(), taRightJustify}};
  for (const auto& [lines, alignment] : texts) {
    if (lines->Count() == 0) continue;
    const String text = ReplaceMacros(JoinedLines(lines));
    const int h = DrawTextInRect(R, false, 0, 0, text, alignment, Header ? tlTopEh : tlBottomEh, false, false, 0, 0,
                                 measuring, false, false);
    // The three texts share one rectangle side by side, so the tallest decides the height.
    textHeight = std::max(textHeight, h);
  }
  // At 600 pixels per inch gap is 30 and second is 20. A text 100 high then takes 130 without a
  // line, 160 with a single one and 180 with a double one. With neither text nor line the part
  // takes no room.
  const int gap = FPy / 20, second = FPy / 30;
  int height = textHeight;
  if (textHeight != 0) height += gap;
  const int lineSpace = Part->LineType == pcltNon ? 0 : Part->LineType == pcltSingleLine ? gap : gap + second;
  if (!measuring && Part->LineType != pcltNon) {
    auto line = [&](int y) {
      FCanvas->MoveTo(R.left, y);
      FCanvas->LineTo(R.right, y);
    };
    if (Header) {
      // Lines are placed from the edge that faces the grid. In a header of height 180 from the top
      // of R, the double line falls at 150 and 130, the upper one a gap below the text.
      line(R.bottom - gap);
      if (Part->LineType == pcltDoubleLine) line(R.bottom - gap - second);
    } else {
      line(R.top + gap);
      if (Part->LineType == pcltDoubleLine) line(R.top + gap + second);
    }
  }
  return height + lineSpace;
}

void TPrintDBGridEh::BeginScratchCanvas() {
  FScratchPage = std::make_unique<TMetafile>();
  HDC reference = FVP->Canvas() ? FVP->Canvas()->Handle() : FVP->Handle();
  if (auto* recorder = dynamic_cast<TPrinterPreview*>(FVP)) {
    FScratchCanvas = recorder->CreatePageCanvas(FScratchPage.get(), reference);
  } else {
    FScratchCanvas = std::make_unique<TMetafileCanvas>(FScratchPage.get(), reference);
    // Size is derived from the pixel height and the resolution, so it is read before the
    // resolution changes and set again afterwards. A font of 10 points then gets a height of about
    // 83 pixels at 600 per inch.
    const int size = FScratchCanvas->Font()->Size();
    FScratchCanvas->Font()->PixelsPerInch = std::min(FPx, FPy);
    FScratchCanvas->Font()->SetSize(size);
  }
  FCanvas = FScratchCanvas.get();
}

void TPrintDBGridEh::EndScratchCanvas() {
  // The canvas goes first because a metafile canvas writes its recording into the metafile when it
  // is destroyed.
  FScratchCanvas.reset();
  FScratchPage.reset();
  FCanvas = FVP->Canvas();
}

// ===========================================================================
// The print run

void TPrintDBGridEh::PrintToVirtualPrinter(TVirtualPrinter* APrinter) {
  if (!FDBGridEh || !APrinter || FRunning) return;
  HWND keep = nullptr;
  if (auto* recorder = dynamic_cast<TPrinterPreview*>(APrinter))
    if (recorder->PreviewBox())
      if (TCustomForm* form = GetParentForm(recorder->PreviewBox()))
        if (form->HandleAllocated()) keep = form->Handle();
  // Keeps the user to the preview while the run walks the grid's dataset:
  // only painting and the preview's stop button get through.
  TWindowsDisabled lock(keep);
  if (!BeginRun(APrinter)) return;
  // A run at once pumps messages while it draws; a second run asked for
  // meanwhile (the same grid and dataset under it) is refused.
  FPumping = true;
  while (StepRun()) {
  }
}

// True means a run is open, with the first page's header and footer drawn. The caller then calls
// StepRun until it returns false, or EndRun to stop early. The checks come before any state
// changes, so a refused call leaves a running document untouched.
bool TPrintDBGridEh::BeginRun(TVirtualPrinter* APrinter) {
  if (!FDBGridEh || !APrinter) return false;
  TDataSource* source = FDBGridEh->DataSource();
  TDataSet* ds = source ? source->DataSet() : nullptr;
  if (!ds || !ds->Active()) return false;
  if (FRunning) return false;
  FRunning = true;
  FPumping = false;
  FLost = false;
  FVP = APrinter;
  FRunDataSet = ds;
  FFailure.clear();
  // The run reads the grid's columns, the dataset and its fields between
  // its steps: it is told when any of them goes.
  FDBGridEh->AddColumnsWatcher(this);
  FRunWatched.push_back(ds);
  for (int i = 0; i < ds->Fields()->Count(); ++i) FRunWatched.push_back(ds->Fields()->Fields(i));
  for (TComponent* c : FRunWatched) c->FreeNotification(this);

  ComputeMacroValues(1);
  BuildPrintColumns();
  // One total for each footer row and print column, so the columns must be built first: 2 rows and
  // 5 columns make 10. A negative row count is taken as 0, since it would turn into a huge size.
  FFooterValues.assign(static_cast<size_t>(std::max(0, FDBGridEh->FooterRowCount()) * FPrintColumns.Count()), 0);
  try {
    FVP->BeginDoc();
  } catch (const EPrinter& e) {
    FVP = nullptr;
    FRunDataSet = nullptr;
    FRunning = false;
    ShowPrintFailure(e.Message);
    return false;
  }
  FCanvas = FVP->Canvas();
  FFirstPageFresh = true;
  FCounting = false;
  FScaled = false;
  // Taken before First() moves the dataset, so that FinishRun can return to the user's record.
  FRunBookmark = ds->Bookmark();
  // Set only after DisableControls has succeeded. If the OnBeforePrint handler throws, FinishRun
  // then makes no EnableControls call without a partner.
  FControlsOff = false;
  FSavedCursor = Screen->Cursor();
  return RunPart([&] {
    // The handler runs before the title, margins and header are read, so what it changes there
    // still takes effect.
    OnBeforePrint(this);
    FRunCellParams = std::make_unique<TColCellParamsEh>();
    FDuplicateTexts.clear();
    ds->DisableControls();
    FControlsOff = true;
    ds->First();
    // The job is named after the report ("日营业报表"): a PDF printout gets
    // that file name, a print queue shows it.
    String title = FirstTextLine({FTitle.get(), FPageHeader->CenterText(), FPageHeader->LeftText(),
                                  FPageHeader->RightText()});
    title = ReplaceMacros(title);
    FVP->SetTitle(title.empty() ? String(STabularInformation) : title);
    FCanvas->Brush()->SetStyle(bsClear);
    FCanvas->Brush()->SetColor(clWhite);
    FCanvas->Font()->Assign(FDBGridEh->Font());
    if (!PrintFontName.empty()) FCanvas->Font()->SetName(PrintFontName);
    ComputeGeometry();
    ComputeColumnWidths();
    FitByScaling();
    ComputeSlices();
    // PrepareCanvas applies FScaled, so the scaling is settled before it, and header and footer
    // are measured under the mapping they will be drawn with.
    PrepareCanvas();
    // An empty rectangle is enough for measuring. With FTop at 330 and a height of 160, the header
    // gets 330 to 490 and the grid starts at 490; the footer takes its room from FBottom in the
    // same way.
    const int headerHeight = PageColontitle(FPageHeader.get(), TRect(FLeft, FTop, FRight, FTop), true, true);
    FHeaderRect = TRect(FLeft, FTop, FRight, FTop + headerHeight);
    FTop += headerHeight;
    const int footerHeight = PageColontitle(FPageFooter.get(), TRect(FLeft, FBottom, FRight, FBottom), false, true);
    FFooterRect = TRect(FLeft, FBottom - footerHeight, FRight, FBottom);
    FBottom -= footerHeight;
    // Taken before FTop moves past the titles, so the grid area includes the title rows, while
    // FTop then marks where the records start.
    FGridArea = TRect(FLeft, FTop, FRight, FBottom);
    ComputeMinRowHeight();
    ComputeTitleHeight();
    ComputeTitleBandHeight();
    FTop += FTitleHeight + FTitleBandHeight;
    FVOffset = 0;
    bool pagesAsked = false;
    for (TPageColontitle* part : {FPageHeader.get(), FPageFooter.get()})
      for (TStrings* lines : {part->LeftText(), part->CenterText(), part->RightText()})
        if (HasPagesMacro(lines->Text())) pagesAsked = true;
    // Counting lays out the whole document once more, so it is done only when a header or footer
    // text asks for the page total.
    if (pagesAsked) {
      Screen->SetCursor(crHourGlass);
      BeginScratchCanvas();
      FCounting = true;
      // The first page is counted here, since StartNewPage adds one only for each page after it.
      FPages = 1;
      PrepareCanvas();
      PageLoop();
      const int counted = FPages;
      Screen->SetCursor(FSavedCursor);
      EndScratchCanvas();
      FCounting = false;
      // The rest of this block undoes what the counting pass moved: first-page flag, vertical
      // offset, dataset position, footer totals and remembered texts. Anything left over would
      // carry into the real pages, for example as doubled totals.
      ComputeMacroValues(counted);
      FFirstPageFresh = true;
      FVOffset = 0;
      ds->First();
      std::fill(FFooterValues.begin(), FFooterValues.end(), 0);
      FDuplicateTexts.clear();
      PrepareCanvas();
    }
    // StartNewPage draws these parts for later pages only; the first page was opened by BeginDoc
    // and gets them here.
    PageColontitle(FPageHeader.get(), FHeaderRect, true, false);
    PageColontitle(FPageFooter.get(), FFooterRect, false, false);
    PageLoopStart();
  });
}

bool TPrintDBGridEh::StepRun() {
  // The check comes before the step because a lost run has had its columns cleared, and the step
  // would work on them.
  if (!FRunning || EndLostRun()) return false;
  bool more = false;
  if (!RunPart([&] { more = PageLoopStep(); })) return false;
  if (!more) FinishRun();
  return more;
}

bool TPrintDBGridEh::RunPart(const std::function<void()>& Part) {
  try {
    Part();
  } catch (const EPrinter& e) {
    // The message is stored before the clean-up because FinishRun is what shows it. Other
    // exceptions go on to the caller after the same clean-up.
    FFailure = e.Message;
    FinishRun();
    return false;
  } catch (...) {
    FinishRun();
    throw;
  }
  return true;
}

// Stops early, or does nothing without a run. The document is closed and not aborted, so the pages
// made so far are kept.
void TPrintDBGridEh::EndRun() {
  if (FRunning) FinishRun();
}

void TPrintDBGridEh::FinishRun() {
  TDataSet* ds = FRunDataSet;
  // True only when the run stopped inside the counting pass; the scratch canvas must go before
  // FCanvas can point to the printer's again.
  if (FCounting) {
    Screen->SetCursor(FSavedCursor);
    EndScratchCanvas();
    FCounting = false;
  }
  // The handler runs while the document is still open, and before the dataset returns to its old
  // record.
  OnAfterPrint(this);
  if (ds && ds->Active()) {
    try {
      // The record may be gone by now; the dataset then stays where it is and the clean-up goes
      // on. Moving before EnableControls spares the attached controls a redraw at the last printed
      // record.
      if (!FRunBookmark.empty()) ds->SetBookmark(FRunBookmark);
    } catch (const Exception&) {
    }
  }
  if (ds && FControlsOff) ds->EnableControls();
  FControlsOff = false;
  try {
    FVP->EndDoc();
  } catch (const EPrinter& e) {
    // An earlier failure is kept, since an error on closing is often just its consequence.
    if (FFailure.empty()) FFailure = e.Message;
  }
  FRunCellParams.reset();
  FDuplicateTexts.clear();
  for (TComponent* c : FRunWatched) c->RemoveFreeNotification(this);
  FRunWatched.clear();
  if (FDBGridEh) FDBGridEh->RemoveColumnsWatcher(this);
  FLost = false;
  FCanvas = nullptr;
  FVP = nullptr;
  FRunDataSet = nullptr;
  FRunBookmark.clear();
  FRunning = false;
  FPumping = false;
  if (!FFailure.empty()) {
    // The message comes last, with the run's state already cleared, so messages handled while the
    // box is open find no run in progress. The copy lets FFailure be emptied before the box opens.
    const String failure = FFailure;
    FFailure.clear();
    ShowPrintFailure(failure);
  }
}
