// Colours, fonts, pens, brushes and the canvas.
#include "vcl/Graphics.h"

#include "gdi/GdiSurface.h"
#include "vcl/Jpeg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

// ---------------------------------------------------------------------------
// Colours

namespace {

// One table serves both directions. ColorToIdent and IdentToColor search it from the top and stop
// at the first match, so if two names shared a value, the earlier one would be the name written
// out.
const TIdentMapEntry kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

const TIdentMapEntry kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},       {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},   {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"},
};

}  // namespace

const TTypeInfo* TColorTypeInfo() {
  // Built on the first call and shared by later ones, so the returned pointer stays the same and
  // needs no freeing.
  static const TTypeInfo info = MakeIntegerTypeInfo("TColor", kColors, static_cast<int>(std::size(kColors)));
  return &info;
}

const TTypeInfo* TFontCharsetTypeInfo() {
  static const TTypeInfo info = MakeIntegerTypeInfo("TFontCharset", kCharsets, static_cast<int>(std::size(kCharsets)));
  return &info;
}

COLORREF ColorToRGB(TColor Color) {
  // A TColor with its top bit set is negative and refers to a system colour: the low byte is the
  // index for GetSysColor, so 0x8000000F asks for index 15. The result follows the current system
  // colours, which is why callers resolve it when they make a handle or draw.
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return static_cast<COLORREF>(Color);
}

bool ColorToIdent(int Color, String& Ident) {
  for (const auto& e : kColors)
    if (e.Value == Color) {
      Ident = e.Name;
      return true;
    }
  return false;
}

bool IdentToColor(const String& Ident, int& Color) {
  // Both sides are put in upper case, so the spelling of the name does not matter. Color is left
  // as it was when nothing matches.
  String u = UpperCase(Ident);
  for (const auto& e : kColors)
    if (UpperCase(e.Name) == u) {
      Color = static_cast<int>(e.Value);
      return true;
    }
  return false;
}

String ColorToString(TColor Color) {
  String s;
  if (ColorToIdent(Color, s)) return s;
  // The dollar form is one that StringToColor reads back, so a colour without a name survives
  // being written and read.
  return "$" + IntToHex(static_cast<unsigned>(Color), 8);
}

TColor StringToColor(const String& S) {
  int c = 0;
  // Names are tried first, then hexadecimal after a dollar sign, then a plain integer.
  if (IdentToColor(S, c)) return c;
  if (!S.empty() && S[0] == '$') {
    unsigned v = 0;
    // One to eight digits may follow the sign, which is what fits in 32 bits; a lone "$" or a
    // ninth digit is refused.
    if (S.size() < 2 || S.size() > 9) throw EConvertError("'" + S + "' is not a valid integer value");
    for (size_t i = 1; i < S.size(); ++i) {
      char ch = S[i];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) throw EConvertError("'" + S + "' is not a valid integer value");
      // "$1F" goes 1, then 1 * 16 + 15 = 31.
      v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<TColor>(v);
  }
  return StrToInt(S);
}

// Describes the font for CreateFontIndirect. The colour is absent because a LOGFONT has no place
// for it; TCanvas::CreateFont sets it on the device context instead.
LOGFONT FontToLogFont(TFont* Font) {
  LOGFONT lf;
  lf.lfHeight = Font->Height();
  lf.lfWeight = Font->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = Font->Style().Contains(fsItalic);
  lf.lfUnderline = Font->Style().Contains(fsUnderline);
  lf.lfStrikeOut = Font->Style().Contains(fsStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(Font->Charset());
  // Both angles get the same value, so the characters turn with their line; TFont::SetHandle reads
  // only the escapement back.
  lf.lfEscapement = lf.lfOrientation = Font->Orientation();
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfPitchAndFamily = Font->Pitch() == fpFixed ? FIXED_PITCH : Font->Pitch() == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  std::strncpy(lf.lfFaceName, Font->Name().c_str(), LF_FACESIZE - 1);
  return lf;
}

// ---------------------------------------------------------------------------
// Graphics objects

QUILLA_PUBLISHED(TGraphicsObject)

void TGraphicsObject::Changed() { OnChange(this); }

// A handle that is not owned is merely forgotten. Ownership goes back to true because the next
// handle is one the object makes or takes over.
void TGraphicsObject::ReleaseHandle() {
  if (FHandle && FOwnsHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FOwnsHandle = true;
}

// Size is published but not stored: it is worked out from Height, and storing both would set the
// same field twice on reading.
QUILLA_PUBLISHED(TFont,
  Property("Charset", &Self::Charset, &Self::SetCharset).Idents(TFontCharsetTypeInfo()).Default(DEFAULT_CHARSET),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()),
  Property("Height", &Self::Height, &Self::SetHeight),
  Property("Name", &Self::Name, &Self::SetName),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(0),
  Property("Pitch", &Self::Pitch, &Self::SetPitch).Default(fpDefault),
  Property("Size", &Self::Size, &Self::SetSize).Stored(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(TFontStyles{}))

TFont::TFont() = default;
TFont::~TFont() { ReleaseHandle(); }

HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONT lf = FontToLogFont(this);
    FHandle = CreateFontIndirect(&lf);
    FOwnsHandle = true;
    // Marks the handle as built from the current fields, which is what lets Assign keep it when
    // the fields do not change.
    FHandleMade = true;
  }
  return FHandle;
}

void TFont::SetHandle(HFONT Value) {
  LOGFONT lf;
  // A null handle, or one that does not describe itself as a LOGFONT, leaves the font as it was.
  if (!Value || GetObject(Value, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return;
  ReleaseHandle();
  FHandle = Value;
  // The font takes the handle over and will delete it in ReleaseHandle.
  FOwnsHandle = true;
  // A handle from outside may hold details the fields do not, so Assign must drop it even when the
  // fields agree.
  FHandleMade = false;
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  FStyle = {};
  // The weight is reduced to bold or not: 700 and above count as bold, 600 does not.
  if (lf.lfWeight >= FW_BOLD) FStyle << fsBold;
  if (lf.lfItalic) FStyle << fsItalic;
  if (lf.lfUnderline) FStyle << fsUnderline;
  if (lf.lfStrikeOut) FStyle << fsStrikeOut;
  FCharset = lf.lfCharSet;
  FOrientation = lf.lfEscapement;
  // The low two bits hold the pitch, the higher ones the font family, so they are masked before
  // comparing.
  FPitch = (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? fpFixed : (lf.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable : fpDefault;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    // A negative height is a character height in pixels. Between fonts of different resolution it
    // is converted through the point size: -16 at 96 dpi is 12 points, which is -100 at 600 dpi.
    // Zero and positive heights are copied unchanged.
    int height = f->PixelsPerInch == PixelsPerInch || f->FHeight >= 0 ? f->FHeight : -MulDiv(f->Size(), PixelsPerInch, 72);
    // Canvases take their control's font before every item they draw: the
    // handle stays while what it is made of stays (the colour is not in it).
    if (!FHandleMade || FName != f->FName || FHeight != height || FStyle != f->FStyle || FCharset != f->FCharset ||
        FPitch != f->FPitch || FOrientation != f->FOrientation)
      ReleaseHandle();
    FName = f->FName;
    FHeight = height;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    // Sent even when the handle was kept: the colour may have changed, and a canvas sets the text
    // colour only when it selects the font again.
    Changed();
    return;
  }
  inherited::Assign(Source);
}

// Each of these fields goes into the LOGFONT, so the handle made from the old value is dropped
// before the field changes. An equal value returns early and keeps the handle.
#define FONT_SETTER(Setter, Type, Field)  \
  void TFont::Setter(Type Value) {        \
    if (Field == Value) return;           \
    ReleaseHandle();                      \
    Field = Value;                        \
    Changed();                            \
  }
FONT_SETTER(SetName, const String&, FName)
FONT_SETTER(SetHeight, int, FHeight)
FONT_SETTER(SetStyle, TFontStyles, FStyle)
FONT_SETTER(SetCharset, TFontCharset, FCharset)
FONT_SETTER(SetPitch, TFontPitch, FPitch)
FONT_SETTER(SetOrientation, int, FOrientation)
#undef FONT_SETTER

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;  // the colour is not part of the font handle
  // Still needed, because the canvas has the old text colour set on its device context.
  Changed();
}

// The sign is turned over because character heights are negative: -16 at 96 dpi gives 12 points. A
// positive height therefore reads as a negative size.
int TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }
// 10 points at 96 dpi is 13.33 pixels, stored as -13; reading that back gives 9.75, rounded to 10
// again.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

QUILLA_PUBLISHED(TPen,
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Default(clBlack),
  Property("Mode", &Self::Mode, &Self::SetMode).Default(pmCopy),
  Property("Style", &Self::Style, &Self::SetStyle).Default(psSolid),
  Property("Width", &Self::Width, &Self::SetWidth).Default(1))

TPen::~TPen() {
  ReleaseHandle();
  // ReleaseHandle knows only the current handle, so the one set aside is freed here.
  if (FSpare) DeleteObject(FSpare);
}

HPEN TPen::Handle() {
  if (!FHandle) {
    // Indexed by FStyle, so the order has to be that of TPenStyle.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    COLORREF rgb = ColorToRGB(FColor);
    // The spare is matched on the resolved colour, not the TColor, since a system colour can stand
    // for a different RGB value later. The exchange empties FSpare, so that one handle never has
    // two owners.
    if (FSpare && FSpareRGB == rgb && FSpareStyle == FStyle && FSpareWidth == FWidth) FHandle = std::exchange(FSpare, nullptr);
    else FHandle = CreatePen(styles[FStyle], FWidth, rgb);
    FOwnsHandle = true;
    FHandleMade = true;
    // Remembers the colour the handle was really made with; SetAside files it under that value.
    FHandleRGB = rgb;
  }
  return FHandle;
}

// Items are drawn with a pen in two colours by turns (their lines, then the
// frame of their text): the handle of the colour left is kept aside for when
// it comes back, instead of being made again for every item.
void TPen::SetAside() {
  // Only a handle the pen made itself is fully described by colour, style and width. One given
  // through SetHandle is released instead of being kept for reuse.
  if (!FHandle || !FHandleMade || !FOwnsHandle) {
    ReleaseHandle();
    return;
  }
  // There is room for one spare, so the older one goes.
  if (FSpare) DeleteObject(FSpare);
  FSpare = std::exchange(FHandle, nullptr);
  FSpareRGB = FHandleRGB;
  // Style and width still describe the handle at this point: SetColor calls this before changing
  // anything, and SetStyle and SetWidth release the handle rather than set it aside.
  FSpareStyle = FStyle;
  FSpareWidth = FWidth;
}

void TPen::SetHandle(HPEN Value) {
  LOGPEN lp;
  if (!Value || GetObject(Value, sizeof lp, &lp) != static_cast<int>(sizeof lp)) return;
  // Besides freeing the old handle this sets FOwnsHandle to true, so the pen also takes over the
  // handle it is given.
  ReleaseHandle();
  FHandle = Value;
  FHandleMade = false;
  FColor = static_cast<TColor>(lp.lopnColor);
  FWidth = lp.lopnWidth.x;
  int s = static_cast<int>(lp.lopnStyle & PS_STYLE_MASK);
  // The cast relies on TPenStyle starting in the order of PS_SOLID to PS_DASHDOTDOT. The null and
  // inside-frame styles are matched by name, and anything else counts as solid.
  FStyle = s == PS_NULL ? psClear : s == PS_INSIDEFRAME ? psInsideFrame : s <= PS_DASHDOTDOT ? static_cast<TPenStyle>(s) : psSolid;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    // The spare may stay, as Handle compares its colour, style and width again before using it.
    ReleaseHandle();
    FColor = p->FColor;
    FMode = p->FMode;
    FStyle = p->FStyle;
    FWidth = p->FWidth;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  // Going back to the colour set aside: the two handles change places, so
  // that a pen drawn in two colours by turns makes no handle at all.
  COLORREF rgb = ColorToRGB(Value);
  if (FHandle && FHandleMade && FOwnsHandle && FSpare && FSpareRGB == rgb && FSpareStyle == FStyle &&
      FSpareWidth == FWidth) {
    std::swap(FHandle, FSpare);
    // With a red handle in use and a blue one aside, asking for blue swaps the two, files the
    // spare as red and records blue for the handle in use.
    FSpareRGB = std::exchange(FHandleRGB, rgb);
    FColor = Value;
    Changed();
    return;
  }
  // A third colour, or a pen without a handle so far, ends up here. The next call of Handle makes
  // the new handle, or takes the spare if that one fits.
  SetAside();
  FColor = Value;
  Changed();
}
void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  // The mode is not part of the pen handle, so the handle stays; the notification makes the canvas
  // set the drawing mode again.
  FMode = Value;
  Changed();
}
void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  ReleaseHandle();
  FStyle = Value;
  Changed();
}
void TPen::SetWidth(int Value) {
  // Negative widths are ignored without an error; 0 is accepted.
  if (Value < 0 || FWidth == Value) return;
  ReleaseHandle();
  FWidth = Value;
  Changed();
}

QUILLA_PUBLISHED(TBrush,
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Default(clWhite),
  Property("Style", &Self::Style, &Self::SetStyle).Default(bsSolid))

TBrush::~TBrush() { ReleaseHandle(); }

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    // A non-empty pattern bitmap wins over the style, and colour and style then play no part.
    // Hatch styles are moved from the range starting at bsHorizontal to the one starting at
    // HS_HORIZONTAL, and SetHandle does the reverse.
    if (FBitmap && !FBitmap->Empty()) FHandle = CreatePatternBrush(FBitmap->Handle());
    else if (FStyle == bsSolid) FHandle = CreateSolidBrush(ColorToRGB(FColor));
    else if (FStyle == bsClear) FHandle = GetStockObject(NULL_BRUSH);
    else FHandle = CreateHatchBrush(static_cast<int>(FStyle) - bsHorizontal + HS_HORIZONTAL, ColorToRGB(FColor));
    FOwnsHandle = true;
  }
  return FHandle;
}

void TBrush::SetHandle(HBRUSH Value) {
  LOGBRUSH lb;
  // As with fonts and pens, an unusable handle leaves the brush alone, and an accepted one belongs
  // to the brush from then on.
  if (!Value || GetObject(Value, sizeof lb, &lb) != static_cast<int>(sizeof lb)) return;
  ReleaseHandle();
  FHandle = Value;
  FColor = static_cast<TColor>(lb.lbColor);
  FStyle = lb.lbStyle == BS_NULL ? bsClear
           : lb.lbStyle == BS_HATCHED ? static_cast<TBrushStyle>(bsHorizontal + static_cast<int>(lb.lbHatch))
                                      : bsSolid;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    ReleaseHandle();
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Both brushes now point to the same bitmap; the pattern is not copied.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  // The shortcut leaves out a clear brush, because setting even the colour it already has must
  // turn it solid.
  if (FColor == Value && FStyle != bsClear) return;
  ReleaseHandle();
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;  // a colour makes a clear brush solid
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  ReleaseHandle();
  FStyle = Value;
  Changed();
}
// The brush keeps the pointer and does not delete the bitmap, so the bitmap has to live as long as
// it serves as the pattern. There is no test for an equal value: setting the same bitmap again
// drops the handle, and the pattern is made afresh.
void TBrush::SetBitmap(TBitmap* Value) {
  ReleaseHandle();
  FBitmap = Value;
  Changed();
}

// ---------------------------------------------------------------------------
// Canvas

QUILLA_PUBLISHED(TCanvas)

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  // Tools report their changes here, and the canvas answers by marking them as not selected. The
  // next drawing call selects them again through RequiredState.
  FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
  // Has to happen in the body: the font, pen and brush are destroyed right after it, and their
  // handles should not still be selected then. The device context itself is not deleted here; that
  // is left to whoever made it.
  if (FHandle) DeselectHandles();
}

HDC TCanvas::Handle() {
  // Code that draws on the handle directly (DrawText and the like) expects
  // the canvas's font, pen and brush to be selected into it.
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  // The old context gets stock objects back, so that it does not go on holding this canvas's
  // tools.
  if (FHandle) DeselectHandles();
  FHandle = Value;
  // Nothing of this canvas is selected in the new context yet, so only the handle may count as
  // valid.
  FState = {};
  if (FHandle) FState << csHandleValid;
}

void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  // A stock object takes the place of each tool that was selected. The handle bit stays set, since
  // the context is still there.
  if (FState.Contains(csPenValid)) SelectObject(FHandle, GetStockObject(BLACK_PEN));
  if (FState.Contains(csBrushValid)) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  if (FState.Contains(csFontValid)) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState -= TCanvasState{csPenValid, csBrushValid, csFontValid};
}

void TCanvas::RequiredState(TCanvasState ReqState) {
  // Only what is missing is done, so a run of drawing calls with unchanged tools costs no
  // selection.
  TCanvasState needed = ReqState - FState;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    // Comes before the tools because they are selected into this handle. Descendants provide it by
    // calling SetHandle, as TBitmapCanvas does; if none results, the canvas cannot be drawn on.
    CreateHandle();
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
    FState << csHandleValid;
  }
  if (needed.Contains(csFontValid)) CreateFont();
  if (needed.Contains(csPenValid)) CreatePen();
  if (needed.Contains(csBrushValid)) CreateBrush();
  // The tool bits are set last, so a tool whose creation throws is not taken for selected.
  FState += needed;
}

void TCanvas::CreateFont() {
  SelectObject(FHandle, FFont->Handle());
  SetTextColor(FHandle, ColorToRGB(FFont->Color()));
}

void TCanvas::CreatePen() {
  // Indexed by the pen's mode, so the entries must follow the order of TPenMode.
  static const int modes[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,        R2_COPYPEN,  R2_NOTCOPYPEN,
                              R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                              R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  SelectObject(FHandle, FPen->Handle());
  SetROP2(FHandle, modes[FPen->Mode()]);
}

void TCanvas::CreateBrush() {
  // Has to come before the selection, since a brush's origin takes effect when the brush is
  // selected.
  UnrealizeObject(FBrush->Handle());
  SelectObject(FHandle, FBrush->Handle());
  if (FBrush->Style() == bsSolid) {
    // With a solid brush, text gets a background in the brush's colour.
    SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
    SetBkMode(FHandle, OPAQUE);
  } else {
    // For clear and hatched brushes the background is not painted. The background colour becomes
    // the inverse of the brush's, and the mask keeps it to the 24 bits of a COLORREF: white,
    // 0xFFFFFF, gives 0.
    SetBkColor(FHandle, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
    SetBkMode(FHandle, TRANSPARENT);
  }
}

void TCanvas::FontChanged(TObject*) {
  // The bit is cleared and a stock font is parked in the context; no new font is made here.
  // Several changes in a row therefore lead to a single new selection, at the next drawing call.
  if (FState.Contains(csFontValid)) {
    FState >> csFontValid;
    if (FHandle) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
}

void TCanvas::PenChanged(TObject*) {
  if (FState.Contains(csPenValid)) {
    FState >> csPenValid;
    if (FHandle) SelectObject(FHandle, GetStockObject(BLACK_PEN));
  }
}

void TCanvas::BrushChanged(TObject*) {
  // The background colour and mode follow too, as CreateBrush sets them when the brush is selected
  // again.
  if (FState.Contains(csBrushValid)) {
    FState >> csBrushValid;
    if (FHandle) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  }
}

// Makes the next drawing call select all the tools again, which helps after other code has
// selected its own objects into the same context.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changed() { OnChange(this); }
void TCanvas::Changing() { OnChanging(this); }

void TCanvas::Lock() {
  FLock.lock();
  // The count changes only while the lock is held: after locking here, and before unlocking in
  // Unlock.
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

TPoint TCanvas::PenPos() {
  RequiredState({csHandleValid});
  TPoint p;
  GetCurrentPositionEx(FHandle, &p);
  return p;
}

void TCanvas::SetPenPos(TPoint Value) { MoveTo(Value.x, Value.y); }

TColor TCanvas::Pixels(int X, int Y) {
  RequiredState({csHandleValid});
  COLORREF c = GetPixel(FHandle, X, Y);
  // GetPixel reports CLR_INVALID for a point outside the clipping region; callers see -1.
  return c == CLR_INVALID ? -1 : static_cast<TColor>(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  // Changing comes before the state is checked, so a handler may still alter the tools, and
  // Changed follows the drawing. The other drawing methods keep this order too.
  Changing();
  RequiredState({csHandleValid, csPenValid});
  SetPixel(FHandle, X, Y, ColorToRGB(Value));
  Changed();
}

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  TRect r;
  GetClipBox(FHandle, &r);
  return r;
}

TCanvasOrientation TCanvas::CanvasOrientation() {
  RequiredState({csHandleValid});
  return (GetLayout(FHandle) & LAYOUT_RTL) ? coRightToLeft : coLeftToRight;
}

// Expands to four statements with their semicolons, so it must stand alone in a function body and
// not behind an unbraced if. Callers put the state set in parentheses, because the commas inside
// its braces would otherwise split it into several macro arguments.
#define CANVAS_DRAW(states, call) \
  Changing();                     \
  RequiredState(states);          \
  call;                           \
  Changed();

// The first two points bound the ellipse. The last two only give directions from its centre, where
// the arc begins and ends, so they need not lie on the curve. Chord and Pie read their arguments
// in the same way.
void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
}
void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
}
void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4))
}
void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Ellipse(FHandle, X1, Y1, X2, Y2))
}
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Rectangle(FHandle, X1, Y1, X2, Y2))
}
void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3))
}
void TCanvas::Polygon(const TPoint* Points, int Count) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Polygon(FHandle, Points, Count))
}
void TCanvas::Polyline(const TPoint* Points, int Count) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::Polyline(FHandle, Points, Count))
}
// One starting point, then three more for each curve: 4 points make one curve and 7 make two.
void TCanvas::PolyBezier(const TPoint* Points, int Count) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}),
              ::PolyBezier(FHandle, Points, static_cast<DWORD>(Count)))
}
// Starts at the current pen position and moves it to the new point. That last point is itself not
// painted, which matters when separate lines are to meet.
void TCanvas::LineTo(int X, int Y) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csPenValid, csBrushValid}), ::LineTo(FHandle, X, Y))
}
// Draws nothing, so it sends neither Changing nor Changed and needs no tools.
void TCanvas::MoveTo(int X, int Y) {
  RequiredState({csHandleValid});
  MoveToEx(FHandle, X, Y, nullptr);
}
// Uses the brush alone; the right and bottom edges of the rectangle are not included.
void TCanvas::FillRect(const TRect& Rect) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csBrushValid}), ::FillRect(FHandle, &Rect, FBrush->Handle()))
}
// The frame is one unit wide and drawn with the brush, so its colour is the brush's and the pen
// plays no part.
void TCanvas::FrameRect(const TRect& Rect) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csBrushValid}), ::FrameRect(FHandle, &Rect, FBrush->Handle()))
}
// Drawn by inverting pixels, so a second call with the same rectangle removes it again.
void TCanvas::DrawFocusRect(const TRect& Rect) {
  CANVAS_DRAW((TCanvasState{csHandleValid, csBrushValid}), ::DrawFocusRect(FHandle, &Rect))
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  Changing();
  // The font is asked for though no text is drawn: a copy from a one-bit source takes its two
  // colours from the text and background colours of the target, which CreateFont and CreateBrush
  // set.
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  Canvas->RequiredState({csHandleValid, csBrushValid});
  // Rectangles of different size are scaled, and FCopyMode decides how source and target pixels
  // combine.
  StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Canvas->FHandle,
             Source.left, Source.top, Source.right - Source.left, Source.bottom - Source.top,
             static_cast<DWORD>(FCopyMode));
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  // Only the handle was required above, so the two colours that selecting a brush and a font would
  // bring are set by hand.
  SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
  SetTextColor(FHandle, ColorToRGB(FFont->Color()));
  Graphic->Draw(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  Graphic->Draw(this, R);
  Changed();
}

// Fills the target with the brush, then copies the bitmap over it except for pixels of the given
// colour. The effect is that this colour is replaced by the brush.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap) return;
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(FHandle, &Dest, FBrush->Handle());
  TransparentBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Bitmap->Canvas()->Handle(),
                 Source.left, Source.top, Source.right - Source.left, Source.bottom - Source.top, ColorToRGB(Color));
  Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  COLORREF c = ColorToRGB(Color);
  TRect clip;
  GetClipBox(FHandle, &clip);
  // Says whether a pixel belongs to the area: inside the clip box and, for fsSurface, of exactly
  // the given colour; otherwise, of a colour different from that border colour. GetPixel is not
  // reached for points outside the box.
  auto inside = [&](int x, int y) {
    if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return false;
    COLORREF p = GetPixel(FHandle, x, y);
    return FillStyle == fsSurface ? p == c : p != c;
  };
  // A starting point that does not belong to the area paints nothing, yet Changed still follows
  // the Changing already sent.
  if (!inside(X, Y)) {
    Changed();
    return;
  }
  // Collect first, then paint, so that the brush colour cannot stop the search.
  std::vector<std::uint8_t> seen(static_cast<size_t>(clip.right - clip.left) * static_cast<size_t>(clip.bottom - clip.top));
  // Row by row from the clip's corner: with a clip starting at (10, 20) and 4 wide, the point (12,
  // 21) has index 1 * 4 + 2 = 6. It is valid only for points inside the clip box, hence the order
  // of the test in the loop below.
  auto idx = [&](int x, int y) { return static_cast<size_t>(y - clip.top) * static_cast<size_t>(clip.right - clip.left) + (x - clip.left); };
  std::deque<TPoint> todo{{X, Y}};
  std::vector<TPoint> fill;
  // A pixel is marked when it is queued, not when it is taken out. Otherwise two neighbours could
  // both queue it and it would be painted twice.
  seen[idx(X, Y)] = 1;
  while (!todo.empty()) {
    TPoint p = todo.front();
    todo.pop_front();
    fill.push_back(p);
    // Areas connect through sides only, so a diagonal line of border pixels is enough to stop the
    // fill.
    const TPoint next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
    for (const TPoint& n : next)
      if (inside(n.x, n.y) && !seen[idx(n.x, n.y)]) {
        seen[idx(n.x, n.y)] = 1;
        todo.push_back(n);
      }
  }
  for (const TPoint& p : fill) {
    TRect r{p.x, p.y, p.x + 1, p.y + 1};
    ::FillRect(FHandle, &r, FBrush->Handle());
  }
  Changed();
}

TSize TCanvas::TextExtent(const String& Text) {
  // Measuring depends on the selected font, so that has to be in place; nothing is drawn, so no
  // events are sent.
  RequiredState({csHandleValid, csFontValid});
  TSize s;
  GetTextExtentPoint32(FHandle, Text.data(), static_cast<int>(Text.size()), &s);
  return s;
}

int TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }
int TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

void TCanvas::TextOut(int X, int Y, const String& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOut(FHandle, X, Y, static_cast<UINT>(FTextFlags), nullptr, Text.data(), static_cast<UINT>(Text.size()), nullptr);
  // The pen position is moved by hand to the end of the text: text 30 wide drawn at X = 10 leaves
  // it at 40, ready for more text.
  MoveToEx(FHandle, X + TextWidth(Text), Y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED | static_cast<UINT>(FTextFlags);
  // Any brush style but bsClear also fills the rectangle with the background colour. Callers that
  // draw over an existing picture clear the brush first, as TGauge::PaintText does.
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(FHandle, X, Y, options, &R, Text.data(), static_cast<UINT>(Text.size()), nullptr);
  Changed();
}

void TCanvas::TextRect(TRect& R, String& Text, TTextFormat TextFormat) {
  // One flag for each member of TTextFormats, found by the member's number, so the two orders must
  // agree from tfBottom to tfWordBreak.
  static const UINT flags[] = {DT_BOTTOM,      DT_CALCRECT,    DT_CENTER,       DT_EDITCONTROL, DT_END_ELLIPSIS,
                               DT_PATH_ELLIPSIS, DT_EXPANDTABS, DT_EXTERNALLEADING, DT_LEFT,     DT_MODIFYSTRING,
                               DT_NOCLIP,      DT_NOPREFIX,    DT_RIGHT,        DT_RTLREADING,  DT_SINGLELINE,
                               DT_TOP,         DT_VCENTER,     DT_WORDBREAK};
  UINT f = 0;
  for (int i = tfBottom; i <= tfWordBreak; ++i)
    if (TextFormat.Contains(static_cast<TTextFormats>(i))) f |= flags[i];
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  String buf = Text;
  int length = static_cast<int>(buf.size());
  // With DT_MODIFYSTRING, DrawTextEx may write up to four characters more than it was given, so
  // the copy gets that much room. The length passed on is the one from before.
  buf.resize(buf.size() + 4, '\0');
  // R is passed by address, so with DT_CALCRECT the caller gets the measured size back in it.
  DrawTextEx(FHandle, buf.data(), length, &R, f, nullptr);
  // Read up to the first null character, which drops the padding added above.
  if (f & DT_MODIFYSTRING) Text = String(buf.c_str());
  Changed();
}

// ---------------------------------------------------------------------------
// Graphic

QUILLA_IMPLEMENT_CLASS(EInvalidGraphic)
QUILLA_IMPLEMENT_CLASS(EInvalidGraphicOperation)
QUILLA_IMPLEMENT_CLASS(EOutOfResources)
QUILLA_PUBLISHED(TGraphic)

void TGraphic::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed(this);
}

void TGraphic::SetModified(bool Value) {
  // Setting it true goes through Changed and so reaches OnChange as well; clearing it is silent.
  if (Value) Changed(this);
  else FModified = false;
}

void TGraphic::Changed(TObject*) {
  // The flag is set before the event, so a handler already finds the graphic modified.
  FModified = true;
  OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName) {
  // Others may read the file meanwhile, but not write to it.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream);
}

void TGraphic::DefineProperties(TFiler* Filer) {
  // The data is written only for a graphic that is not empty.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !Empty());
}

// ---------------------------------------------------------------------------
// Bitmap

namespace {

const char* const kBadBitmap = "Bitmap image is not valid";

// Images with a side above this have no drawing surface; they are refused
// before any size arithmetic.
constexpr int kMaxImageSide = 32767;

[[noreturn]] void ImageTooLarge(int w, int h) {
  throw EInvalidGraphic("Bitmap image is too large: " + IntToStr(w) + " x " + IntToStr(h) + " pixels (at most " +
                        IntToStr(kMaxImageSide) + " a side)");
}

// The size was fine, the system could not give the surface.
[[noreturn]] void NoSurface(int w, int h) {
  throw EOutOfResources("Out of system resources: no drawing surface of " + IntToStr(w) + " x " + IntToStr(h) +
                        " pixels");
}

// Bits a pixel takes in memory: pf15bit fills 16 like pf16bit, and formats without a case of their
// own, pfDevice among them, count as 32.
int FormatBits(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// The colour table a new bitmap of few bits starts with.
std::vector<RGBQUAD> DefaultPalette(int bits) {
  std::vector<RGBQUAD> p;
  // Takes red, green, blue but stores them in the order of RGBQUAD, which starts with blue.
  auto add = [&](BYTE r, BYTE g, BYTE b) { p.push_back({b, g, r, 0}); };
  if (bits == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bits == 4) {
    static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                    {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : vga) add(c[0], c[1], c[2]);
  } else if (bits == 8) {
    // A cube of six levels each of red, green and blue, 51 apart: 216 colours, with (r, g, b) at
    // index 36r + 6g + b. The 40 greys after it bring the table to 256.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51));
    for (int i = 0; i < 40; ++i) {
      // Runs from 0 at i = 0 to 255 at i = 39; i = 20 gives 130.
      BYTE v = static_cast<BYTE>(i * 255 / 39);
      add(v, v, v);
    }
  }
  // Empty for deeper formats, which makes DibInfo write 0 colours.
  return p;
}

// A BITMAPINFO with room for a colour table.
struct DibInfo {
  std::vector<std::uint8_t> bytes;
  DibInfo(int w, int h, int bits, const std::vector<RGBQUAD>& palette, DWORD compression = BI_RGB) {
    // Always sized for the largest table plus three masks. Callers copy the masks to the place
    // right behind the header, where the colour table would begin, and GetDIBits can write a table
    // back.
    bytes.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 3 * sizeof(DWORD), 0);
    BITMAPINFOHEADER& hd = Info()->bmiHeader;
    hd = BITMAPINFOHEADER{};
    hd.biWidth = w;
    // The sign is the caller's choice: negative means the top row comes first in memory, positive
    // the bottom row.
    hd.biHeight = h;
    hd.biBitCount = static_cast<WORD>(bits);
    hd.biCompression = compression;
    hd.biClrUsed = static_cast<DWORD>(palette.size());
    if (!palette.empty())
      std::memcpy(bytes.data() + sizeof(BITMAPINFOHEADER), palette.data(), palette.size() * sizeof(RGBQUAD));
  }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
};

std::uint32_t Le32(const std::uint8_t* p) {
  // Lowest byte first: 78 56 34 12 in memory gives 0x12345678. The last byte is cast before
  // shifting, because a value of 0x80 or more would run into the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

std::vector<std::uint8_t> ReadRest(TStream* Stream) {
  // Takes all that lies behind the current position, so the stream is at its end afterwards. A
  // size that cannot be right is refused before memory is reserved, and the limit also keeps the
  // cast to int below within range.
  std::int64_t n = Stream->Size() - Stream->Position();
  if (n < 0 || n > 512ll * 1024 * 1024) throw EInvalidGraphic(kBadBitmap);
  std::vector<std::uint8_t> data(static_cast<size_t>(n));
  if (n > 0) Stream->ReadBuffer(data.data(), static_cast<int>(n));
  return data;
}

// Decodes RLE8/RLE4 data into 8-bit indices, bottom-up rows, bounds checked.
std::vector<std::uint8_t> DecodeRle(const std::uint8_t* p, size_t n, int w, int h, bool rle4) {
  // Starts as index 0 throughout, which is what pixels keep when the data skips them or ends
  // early.
  std::vector<std::uint8_t> out(static_cast<size_t>(DibRowBytes(w, 8)) * h, 0);
  int stride = DibRowBytes(w, 8);
  int x = 0, y = 0;
  size_t i = 0;
  // Pixels beyond the row are dropped, but x still moves on, so a run that is too long does not
  // spill into the next row.
  auto put = [&](int v) {
    if (x < w && y < h) out[static_cast<size_t>(y) * stride + x] = static_cast<std::uint8_t>(v);
    ++x;
  };
  while (i + 1 < n && y < h) {
    int count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // A run: one value repeated count times. In RLE4 the two halves of the byte take turns, so 5
      // times 0x37 gives 3, 7, 3, 7, 3.
      for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {
      // After a zero count the second byte is a command: 0 ends the row, 1 ends the image, 2 moves
      // the position, and a larger value announces that many literal pixels.
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= n) break;
      // The next two bytes move the position right and up without writing; a jump past the last
      // row ends the loop.
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {
      // Two RLE4 pixels share a byte, so 5 pixels take 3 bytes.
      int bytes = rle4 ? (value + 1) / 2 : value;
      if (i + static_cast<size_t>(bytes) > n) throw EInvalidGraphic(kBadBitmap);
      for (int k = 0; k < value; ++k) put(rle4 ? ((k & 1) ? p[i + k / 2] & 0xF : p[i + k / 2] >> 4) : p[i + k]);
      // Literal data is padded to an even length: 3 bytes are followed by one filler, so the
      // position moves by 4.
      i += static_cast<size_t>((bytes + 1) & ~1);
    }
  }
  return out;
}

}  // namespace

QUILLA_PUBLISHED(TBitmap)

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first because its context still has the bitmap selected.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FMaskHandle) DeleteObject(FMaskHandle);
}

int TBitmap::Bits() const { return FormatBits(FPixelFormat); }

// Replaces the image by a W x H one of the given format, white, with the
// pixels of CopyFrom (or of the current image) at the top left.
void TBitmap::NewImage(int W, int H, TPixelFormat Format, const TBitmap* CopyFrom) {
  // Only positive or zero sizes get past here; a negative height for the top-down layout is used
  // internally, never passed in.
  if (W < 0 || H < 0) throw EInvalidGraphic(kBadBitmap);
  if (W > kMaxImageSide || H > kMaxImageSide || static_cast<long long>(W) * H > 256ll * 1024 * 1024)
    ImageTooLarge(W, H);
  // A bitmap can be selected into one context at a time, so the canvas has to let go before the
  // old image is read below. It makes a new context when next used.
  if (FCanvas) FCanvas->FreeContext();
  const TBitmap* src = CopyFrom ? CopyFrom : this;
  HBITMAP old = FHandle;
  HBITMAP newHandle = nullptr;
  void* bits = nullptr;
  // With a side of 0 there is no surface and the handle stays null, yet size and format are stored
  // all the same.
  if (W > 0 && H > 0) {
    int b = FormatBits(Format);
    // The negative height puts row 0 first in memory, which ScanLine counts on.
    DibInfo info(W, -H, b, DefaultPalette(b), Format == pf16bit ? BI_BITFIELDS : BI_RGB);
    if (Format == pf16bit) {
      // Five bits of red, six of green and five of blue. Without masks a 16-bit image would be
      // read as 5-5-5, which is the layout pf15bit uses.
      DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(info.bytes.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
    }
    newHandle = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Thrown before any field changes, so the bitmap keeps its old image.
    if (!newHandle) NoSurface(W, H);
    GdiAnnounceDib(newHandle);  // the bits are used only through ScanLine
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ prev = SelectObject(dc, newHandle);
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    if (src->FHandle) {
      HDC sdc = CreateCompatibleDC(nullptr);
      HGDIOBJ sprev = SelectObject(sdc, src->FHandle);
      // Null when the source is still selected into another context; the new image then stays
      // white. Assign releases the source's canvas beforehand for this reason.
      if (sprev) {
        // Also converts between pixel formats. A larger image keeps white at the right and bottom,
        // a smaller one is cropped.
        BitBlt(dc, 0, 0, std::min(W, src->FWidth), std::min(H, src->FHeight), sdc, 0, 0, SRCCOPY);
        SelectObject(sdc, sprev);
      }
      DeleteDC(sdc);
    }
    SelectObject(dc, prev);
    DeleteDC(dc);
  }
  FHandle = newHandle;
  FBits = bits;
  FWidth = W;
  FHeight = H;
  FPixelFormat = Format;
  // The old image is deleted only now, since it was the source of the copy. Callers that must keep
  // it set FHandle to null before calling.
  if (old) DeleteObject(old);
  // The mask was made from the old pixels, so MaskHandle has to build it anew.
  if (FMaskHandle) {
    DeleteObject(FMaskHandle);
    FMaskHandle = nullptr;
  }
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  // NewImage does not notify by itself, so its callers end with Changed.
  NewImage(AWidth, AHeight, FPixelFormat, nullptr);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  if (Value == pfCustom) throw EInvalidGraphic("Invalid pixel format");
  NewImage(FWidth, FHeight, Value, nullptr);
  Changed(this);
}

HBITMAP TBitmap::Handle() {
  // Makes the surface when a size is set but no image exists; an empty bitmap keeps returning
  // null.
  if (!FHandle && FWidth > 0 && FHeight > 0) NewImage(FWidth, FHeight, FPixelFormat, nullptr);
  return FHandle;
}

void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  if (FCanvas) FCanvas->FreeContext();
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
  if (Value) {
    DIBSECTION ds;
    // GetObject fills the whole DIBSECTION for a section but returns a smaller size for an
    // ordinary bitmap, so any positive result will do here and the exact size is compared further
    // down.
    int n = GetObject(Value, sizeof ds, &ds);
    if (n <= 0) throw EInvalidGraphic(kBadBitmap);
    FWidth = ds.dsBm.bmWidth;
    FHeight = ds.dsBm.bmHeight;
    switch (ds.dsBm.bmBitsPixel) {
      case 1: FPixelFormat = pf1bit; break;
      case 4: FPixelFormat = pf4bit; break;
      case 8: FPixelFormat = pf8bit; break;
      case 16: FPixelFormat = pf16bit; break;
      case 24: FPixelFormat = pf24bit; break;
      default: FPixelFormat = pfDevice; break;
    }
    FHandle = Value;
    // Direct pixel access needs a section of ours: copy other bitmaps.
    bool topDownDib = n == static_cast<int>(sizeof(DIBSECTION)) && ds.dsBmih.biHeight < 0;
    if (topDownDib) {
      // A top-down section already has the row order ScanLine needs, so the handle and its memory
      // are taken over without a copy.
      FBits = ds.dsBm.bmBits;
    } else {
      // Wraps the given handle without copying it, so that NewImage can read from it like from any
      // other bitmap.
      TBitmap tmp;
      tmp.FHandle = Value;
      tmp.FWidth = FWidth;
      tmp.FHeight = FHeight;
      // Keeps NewImage from treating the given handle as the old image and deleting it.
      FHandle = nullptr;
      NewImage(FWidth, FHeight, FPixelFormat, &tmp);
      // Cleared so that tmp's destructor does not delete the handle as well; the next line does
      // so, exactly once.
      tmp.FHandle = nullptr;
      DeleteObject(Value);
    }
  }
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  // The caller gets the original handle and has to delete it, while the bitmap goes on with a
  // copy. An empty bitmap returns null.
  HBITMAP h = Handle();
  if (!h) return nullptr;
  // Without this the handle would still be selected into the canvas's context, and could be
  // neither copied from nor used by the caller.
  if (FCanvas) FCanvas->FreeContext();
  // Keep a copy of the pixels for ourselves.
  TBitmap tmp;
  tmp.FHandle = h;
  tmp.FWidth = FWidth;
  tmp.FHeight = FHeight;
  // Keeps NewImage from deleting the handle that is being given away.
  FHandle = nullptr;
  NewImage(FWidth, FHeight, FPixelFormat, &tmp);
  tmp.FHandle = nullptr;
  return h;
}

TCanvas* TBitmap::Canvas() {
  // Made when first asked for and owned by the bitmap, so callers must not delete it or keep it
  // beyond the bitmap's life.
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
  return FCanvas.get();
}

void* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight || !Handle()) throw EInvalidGraphicOperation("Scan line index out of range");
  // Done on each call, before the pointer is handed out; code that needs the pixels in memory
  // should therefore come through here and not use FBits itself.
  GdiDibAccess(FHandle);
  // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 9 bytes in a row of 12,
  // so row 2 starts at byte 24.
  return static_cast<std::uint8_t*>(FBits) + static_cast<size_t>(Row) * DibRowBytes(FWidth, Bits());
}

TColor TBitmap::TransparentColor() {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  // In automatic mode the pixel in the bottom left corner decides.
  return Canvas()->Pixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  // clDefault stands for no colour of its own and therefore switches back to automatic mode.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmAuto) FTransparentColor = clDefault;
  else if (FTransparentColor == clDefault) FTransparentColor = TransparentColor();
  FTransparentMode = Value;
  Changed(this);
}

void TBitmap::Mask(TColor Color) {
  if (FMaskHandle) DeleteObject(FMaskHandle);
  FMaskHandle = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  if (Empty()) return;
  // Read through the canvas's context, as the image may already be selected there and cannot be in
  // a second one.
  HDC src = Canvas()->Handle();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FMaskHandle);
  // The canvas's own background colour is kept and put back after the copy, since the canvas still
  // counts its brush as selected and would not set it again.
  COLORREF bk = SetBkColor(src, ColorToRGB(Color));
  BitBlt(dc, 0, 0, FWidth, FHeight, src, 0, 0, SRCCOPY);  // the background colour becomes 1
  SetBkColor(src, bk);
  SelectObject(dc, old);
  DeleteDC(dc);
}

HBITMAP TBitmap::MaskHandle() {
  // Built on demand; Changed throws it away, so it is made again after the image or the
  // transparent colour changes.
  if (!FMaskHandle) Mask(TransparentColor());
  return FMaskHandle;
}

void TBitmap::Assign(TPersistent* Source) {
  // Assigning null empties the bitmap but leaves its pixel format alone.
  if (!Source) {
    if (FCanvas) FCanvas->FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FBits = nullptr;
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    // NewImage has to select the source's image into a context of its own, which works only after
    // the source's canvas has let go of it.
    if (b->FCanvas) b->FCanvas->FreeContext();
    if (FCanvas) FCanvas->FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    NewImage(b->FWidth, b->FHeight, b->FPixelFormat, b);
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    // This notifies by itself when the setting differs, so OnChange can fire twice for one
    // assignment.
    SetTransparent(b->Transparent());
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::Changed(TObject* Sender) {
  // A change can make the mask outdated, so it goes before anyone is told.
  if (FMaskHandle) {
    DeleteObject(FMaskHandle);
    FMaskHandle = nullptr;
  }
  TGraphic::Changed(Sender);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty()) return;
  HDC dst = ACanvas->Handle();
  HDC src = Canvas()->Handle();
  COLORREF oldText = 0, oldBk = 0;
  bool mono = FPixelFormat == pf1bit;
  // A one-bit image can take the colours of its 0 and 1 bits from the target's text and background
  // colours, so these are set to black and white for the copy and put back afterwards.
  if (mono) {
    oldText = SetTextColor(dst, RGB(0, 0, 0));
    oldBk = SetBkColor(dst, RGB(255, 255, 255));
  }
  // The transparent way leaves out pixels of the transparent colour and does not look at the
  // canvas's copy mode.
  if (Transparent())
    TransparentBlt(dst, R.left, R.top, R.right - R.left, R.bottom - R.top, src, 0, 0, FWidth, FHeight,
                   ColorToRGB(TransparentColor()));
  else
    StretchBlt(dst, R.left, R.top, R.right - R.left, R.bottom - R.top, src, 0, 0, FWidth, FHeight,
               static_cast<DWORD>(ACanvas->CopyMode()));
  if (mono) {
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBk);
  }
}

void TBitmap::LoadFromStream(TStream* Stream) {
  // Reads to the end of the stream, so an image embedded among other data has to be cut out first,
  // as ReadData does.
  std::vector<std::uint8_t> d = ReadRest(Stream);
  LoadFromMemory(d.data(), d.size());
}

void TBitmap::LoadFromMemory(const void* Data, size_t Size, bool TrueColour) {
  const auto* d = static_cast<const std::uint8_t*>(Data);
  size_t n = Size;
  // 14 bytes of file header and at least 12 of info header must be there before any field is read.
  if (!d || n < 14 + 12 || d[0] != 'B' || d[1] != 'M') throw EInvalidGraphic(kBadBitmap);
  std::uint32_t offBits = Le32(&d[10]);
  std::uint32_t hdrSize = Le32(&d[14]);
  if (hdrSize < 12 || 14 + static_cast<size_t>(hdrSize) > n) throw EInvalidGraphic(kBadBitmap);
  const std::uint8_t* h = &d[14];
  int w, ht, bpp;
  DWORD compression = BI_RGB, clrUsed = 0;
  // The 12-byte header is the oldest form: 16-bit sizes, and colour entries of three bytes instead
  // of four.
  bool core = hdrSize == 12;
  if (core) {
    w = Le16(h + 4);
    ht = static_cast<std::int16_t>(Le16(h + 6));
    bpp = Le16(h + 10);
  } else {
    if (hdrSize < 40) throw EInvalidGraphic(kBadBitmap);
    w = static_cast<std::int32_t>(Le32(h + 4));
    ht = static_cast<std::int32_t>(Le32(h + 8));
    bpp = Le16(h + 14);
    compression = Le32(h + 16);
    clrUsed = Le32(h + 32);
  }
  if (ht == INT_MIN) throw EInvalidGraphic(kBadBitmap);  // before it is negated
  // A negative height in the file says that the top row comes first.
  bool topDown = ht < 0;
  int height = topDown ? -ht : ht;
  if (w <= 0 || height <= 0) throw EInvalidGraphic(kBadBitmap);
  // The pixel limit is stricter than the one in NewImage: 64 times 1024 * 1024 instead of 256
  // times.
  if (w > kMaxImageSide || height > kMaxImageSide || static_cast<long long>(w) * height > 64ll * 1024 * 1024)
    ImageTooLarge(w, height);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw EInvalidGraphic(kBadBitmap);
  bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  // Each run-length form belongs to one depth, masks to 16 or 32 bits, and run-length data has to
  // be bottom-up.
  if ((compression == BI_RLE8 && bpp != 8) || (compression == BI_RLE4 && bpp != 4) ||
      (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) || compression > BI_BITFIELDS || (rle && topDown))
    throw EInvalidGraphic(kBadBitmap);
  size_t pos = 14 + hdrSize;
  DWORD masks[3] = {0, 0, 0};
  if (compression == BI_BITFIELDS) {
    const std::uint8_t* m = nullptr;
    // From 52 bytes on, the header itself contains the masks. With a shorter one they follow it as
    // 12 bytes, and what comes next moves back by as much.
    if (hdrSize >= 52) m = h + 40;
    else {
      if (pos + 12 > n) throw EInvalidGraphic(kBadBitmap);
      m = &d[pos];
      pos += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = Le32(m + 4 * i);
  }
  std::vector<RGBQUAD> palette;
  if (bpp <= 8) {
    // A count of 0 means the full table, which is 16 entries at 4 bits; a larger count than the
    // depth allows is cut to that.
    size_t count = clrUsed ? std::min<size_t>(clrUsed, 1u << bpp) : (1u << bpp);
    size_t entry = core ? 3 : 4;
    if (clrUsed > 256) throw EInvalidGraphic(kBadBitmap);
    if (pos + count * entry > n) throw EInvalidGraphic(kBadBitmap);
    for (size_t i = 0; i < count; ++i) palette.push_back({d[pos + i * entry], d[pos + i * entry + 1], d[pos + i * entry + 2], 0});
    pos += count * entry;
  }
  // The offset in the file header counts only if it points behind the tables and into the file;
  // otherwise the pixels are taken to follow the tables directly.
  size_t dataStart = offBits >= pos && offBits < n ? offBits : pos;
  std::vector<std::uint8_t> rleRows;
  const std::uint8_t* pixels = nullptr;
  int srcBits = bpp;
  if (rle) {
    // Both run-length forms come out as one byte per pixel, so from here on the source is
    // described as 8-bit, with the colour table unchanged.
    rleRows = DecodeRle(&d[dataStart], n - dataStart, w, height, compression == BI_RLE4);
    pixels = rleRows.data();
    srcBits = 8;
  } else {
    // Rows are padded to four bytes: 10 pixels of 24 bits take 30 bytes, stored as 32. All rows
    // must be present.
    size_t need = static_cast<size_t>(DibRowBytes(w, bpp)) * height;
    if (dataStart + need > n) throw EInvalidGraphic(kBadBitmap);
    pixels = &d[dataStart];
  }
  TPixelFormat format = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : bpp == 8 ? pf8bit : bpp == 16 ? pf16bit : bpp == 24 ? pf24bit : pf32bit;
  if (TrueColour) format = pf32bit;
  // The new image keeps the file's colour table.
  if (FCanvas) FCanvas->FreeContext();
  // The checks on the file's contents lie above, so a malformed file throws while the current
  // image still exists.
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FBits = nullptr;
  DibInfo target(w, -height, FormatBits(format), palette.empty() ? DefaultPalette(FormatBits(format)) : palette,
                 format == pf16bit ? BI_BITFIELDS : BI_RGB);
  if (format == pf16bit) {
    // A 16-bit image is held as 5-6-5 whatever masks the file has; SetDIBits converts it.
    DWORD m16[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(target.bytes.data() + sizeof(BITMAPINFOHEADER), m16, sizeof m16);
  }
  void* bits = nullptr;
  HBITMAP hb = CreateDIBSection(nullptr, target.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hb) NoSurface(w, height);
  // Describes the pixels as they lie in the file, with the file's row order and masks, while the
  // target is always top-down. Run-length data is announced as plain, since it has been decoded.
  DibInfo source(w, topDown ? -height : height, srcBits, palette, compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB);
  if (compression == BI_BITFIELDS)
    std::memcpy(source.bytes.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
  SetDIBits(nullptr, hb, 0, static_cast<UINT>(height), pixels, source.Info(), DIB_RGB_COLORS);
  GdiAnnounceDib(hb);
  FHandle = hb;
  FBits = bits;
  FWidth = w;
  FHeight = height;
  FPixelFormat = format;
  // Comes after the new handle and size are in place, so handlers see the finished image.
  Changed(this);
}

void TBitmap::SaveToStream(TStream* Stream) {
  // A device-dependent image is written with 24 bits a pixel, without a colour table.
  int bits = FPixelFormat == pfDevice ? 24 : Bits();
  int rowBytes = DibRowBytes(FWidth, bits);
  std::vector<RGBQUAD> palette;
  // The entries only reserve space and set the count; GetDIBits fills in the real colours below.
  if (bits <= 8) palette.resize(static_cast<size_t>(1) << bits);
  DibInfo info(FWidth, FHeight, bits, palette);
  std::vector<std::uint8_t> pixels(static_cast<size_t>(rowBytes) * FHeight);
  if (!Empty()) {
    // GetDIBits needs the bitmap not to be selected into a context.
    if (FCanvas) FCanvas->FreeContext();
    GetDIBits(nullptr, Handle(), 0, static_cast<UINT>(FHeight), pixels.data(), info.Info(), DIB_RGB_COLORS);
  }
  // The same place in the buffer that GetDIBits wrote the table to, right behind the header.
  const auto* q = reinterpret_cast<const RGBQUAD*>(info.bytes.data() + sizeof(BITMAPINFOHEADER));
  std::vector<std::uint8_t> out;
  std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size() * 4);
  // File header, info header and table: an 8-bit image has its pixels at 14 + 40 + 1024 = 1078.
  std::uint32_t off = 14 + 40 + paletteBytes;
  out.push_back('B');
  out.push_back('M');
  Put32(out, off + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, off);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(FWidth));
  // Positive, so the rows are stored bottom-up, as info asked GetDIBits to deliver them.
  Put32(out, static_cast<std::uint32_t>(FHeight));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bits));
  Put32(out, BI_RGB);
  Put32(out, static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 3780);  // 96 dpi in pixels per metre
  Put32(out, 3780);
  Put32(out, static_cast<std::uint32_t>(palette.size()));
  Put32(out, 0);
  for (size_t i = 0; i < palette.size(); ++i) {
    out.push_back(q[i].rgbBlue);
    out.push_back(q[i].rgbGreen);
    out.push_back(q[i].rgbRed);
    out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  Stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

void TBitmap::ReadData(TStream* Stream) {
  std::int32_t size = 0;
  Stream->ReadBuffer(&size, 4);
  if (size < 0 || size > Stream->Size() - Stream->Position()) throw EInvalidGraphic(kBadBitmap);
  // LoadFromStream reads to the end of what it gets. The image is copied into a stream of its own
  // so that the data behind it in the form stays unread.
  TMemoryStream part;
  part.CopyFrom(Stream, size);
  part.SetPosition(0);
  LoadFromStream(&part);
}

void TBitmap::WriteData(TStream* Stream) {
  // Written to memory first, because the length has to stand before the image.
  TMemoryStream part;
  SaveToStream(&part);
  std::int32_t size = static_cast<std::int32_t>(part.Size());
  Stream->WriteBuffer(&size, 4);
  part.SetPosition(0);
  Stream->CopyFrom(&part, size);
}

namespace {
std::mutex& ResourceLock() {
  static std::mutex m;
  return m;
}
// Held in a function, like its lock, so that it exists on first use even when bitmaps are
// registered while other files' static objects are still being set up. Access it only with
// ResourceLock held.
std::vector<std::pair<String, std::vector<std::uint8_t>>>& Resources() {
  static std::vector<std::pair<String, std::vector<std::uint8_t>>> r;
  return r;
}
}  // namespace

void RegisterBitmapResource(const String& Name, const void* Data, size_t Size) {
  std::lock_guard lock(ResourceLock());
  // Names are stored and looked up in upper case, so case does not matter.
  String key = UpperCase(Name);
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(Data), static_cast<const std::uint8_t*>(Data) + Size);
  if (Size < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    // Resource bitmaps start at the info header: add the file header.
    std::uint32_t off = 14;
    if (Size >= 40) {
      std::uint32_t hdr = Le32(bytes.data());
      std::uint16_t bpp = Le16(bytes.data() + 14);
      std::uint32_t used = Le32(bytes.data() + 32);
      // The offset has to step over the colour table, or over three masks of four bytes. An 8-bit
      // bitmap with a count of 0 has 256 entries, so with a 40-byte header its pixels start at 14
      // + 40 + 1024 = 1078.
      std::uint32_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : (Le32(bytes.data() + 16) == BI_BITFIELDS ? 3 : 0);
      off = 14 + hdr + colours * 4;
    }
    std::vector<std::uint8_t> file{'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + Size));
    Put32(file, 0);
    Put32(file, off);
    file.insert(file.end(), bytes.begin(), bytes.end());
    bytes = std::move(file);
  }
  for (auto& [name, data] : Resources())
    if (name == key) {
      // Registering a name again replaces its data instead of adding a second entry.
      data = std::move(bytes);
      return;
    }
  Resources().emplace_back(key, std::move(bytes));
}

bool FindBitmapResource(const String& Name, std::vector<std::uint8_t>& Data) {
  std::lock_guard lock(ResourceLock());
  String key = UpperCase(Name);
  for (auto& [name, data] : Resources())
    if (name == key) {
      // Copied while the lock is held, so the caller can use the bytes after another thread has
      // replaced the entry.
      Data = data;
      return true;
    }
  return false;
}

void TBitmap::LoadFromResourceName(HINSTANCE, const String& ResName) {
  std::vector<std::uint8_t> data;
  // The instance is not used: the bitmap must have been registered under this name, and the
  // current image stays if it was not.
  if (!FindBitmapResource(ResName, data)) throw EInvalidGraphic("Resource " + ResName + " not found");
  TMemoryStream s;
  s.WriteBuffer(data.data(), static_cast<int>(data.size()));
  s.SetPosition(0);
  LoadFromStream(&s);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  // Numbers share the table with names: 101 is looked up as "#101", so it has to be registered in
  // that form.
  LoadFromResourceName(Instance, "#" + IntToStr(ResID));
}

QUILLA_PUBLISHED(TBitmapCanvas)

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

void TBitmapCanvas::CreateHandle() {
  if (!FBitmap->Handle()) {
    // An empty bitmap still has a canvas to measure with.
    HDC dc = CreateCompatibleDC(nullptr);
    // No bitmap is selected in this case, so FOldBitmap stays null and FreeContext has nothing to
    // put back.
    SetHandle(dc);
    return;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // The bitmap that came with the context is remembered, because it has to be selected again
  // before the context is deleted.
  FOldBitmap = SelectObject(dc, FBitmap->Handle());
  SetHandle(dc);
}

void TBitmapCanvas::FreeContext() {
  if (!FHandle) return;
  HDC dc = FHandle;
  // The order matters: this takes the tools out while the context still exists, then the bitmap is
  // taken out, then the context goes. The context is kept in a local variable because this call
  // clears FHandle.
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(dc, FOldBitmap);
  FOldBitmap = nullptr;
  DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Icon

QUILLA_PUBLISHED(TIcon)

TIcon::~TIcon() {
  if (FHandle) DestroyIcon(FHandle);
}

void TIcon::SetHandle(HICON Value) {
  // The icon owns its handle. Setting the same one again must not destroy it, so only a different
  // handle is freed; width and height are then read again.
  if (FHandle && FHandle != Value) DestroyIcon(FHandle);
  FHandle = Value;
  ICONINFO ii;
  if (Value && GetIconInfo(Value, &ii)) {
    BITMAP bm;
    GetObject(ii.hbmMask, sizeof bm, &bm);
    FWidth = bm.bmWidth;
    // Without a colour bitmap the mask holds two images on top of each other, so a mask 64 high
    // means an icon of 32.
    FHeight = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    DeleteObject(ii.hbmMask);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
  }
  Changed(this);
}

HICON TIcon::ReleaseHandle() {
  // The caller has to destroy the handle from here on. Width and height stay, and no change is
  // reported.
  HICON h = FHandle;
  FHandle = nullptr;
  return h;
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    if (i == this) return;
    // A real copy, so that each icon can destroy its own handle.
    SetHandle(i->FHandle ? CopyIcon(i->FHandle) : nullptr);
    return;
  }
  if (!Source) {
    SetHandle(nullptr);
    return;
  }
  inherited::Assign(Source);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R) {
  if (FHandle) DrawIconEx(ACanvas->Handle(), R.left, R.top, FHandle, R.right - R.left, R.bottom - R.top, 0, nullptr, DI_NORMAL);
}

void TIcon::LoadFromStream(TStream* Stream) {
  const char* bad = "Icon image is not valid";
  std::vector<std::uint8_t> d = ReadRest(Stream);
  // A zero word, then 1 for icons; cursor files have 2 there and are refused.
  if (d.size() < 6 || Le16(&d[0]) != 0 || Le16(&d[2]) != 1) throw EInvalidGraphic(bad);
  int count = Le16(&d[4]);
  if (count == 0 || 6 + 16u * count > d.size()) throw EInvalidGraphic(bad);
  int best = -1, bestScore = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = &d[6 + 16 * i];
    // The size is stored in one byte, so 0 stands for 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // The distance from 32 x 32, smallest wins. 16 x 16 and 48 x 48 both score 32, and the one
    // listed first is kept.
    int score = std::abs(w - 32) + std::abs(h - 32);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  const std::uint8_t* e = &d[6 + 16 * best];
  std::uint32_t size = Le32(e + 8), off = Le32(e + 12);
  // Compared by subtraction, since adding offset and size could pass 32 bits and wrap round.
  if (off >= d.size() || size > d.size() - off || size < 40) throw EInvalidGraphic(bad);
  const std::uint8_t* b = &d[off];
  std::uint32_t hdr = Le32(b);
  int w = static_cast<std::int32_t>(Le32(b + 4)), h2 = static_cast<std::int32_t>(Le32(b + 8));
  int bpp = Le16(b + 14);
  // The stored height counts the colour rows and the mask rows together, so the icon has half of
  // it.
  int h = h2 / 2;
  // An entry holding a PNG ends here as well: its first four bytes, read as a header size, are far
  // larger than the entry.
  if (hdr < 40 || hdr > size || w <= 0 || h <= 0 || w > 256 || h > 256 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    throw EInvalidGraphic(bad);
  size_t colors = bpp <= 8 ? (Le32(b + 32) ? std::min<std::uint32_t>(Le32(b + 32), 1u << bpp) : (1u << bpp)) : 0;
  size_t xorBytes = static_cast<size_t>(DibRowBytes(w, bpp)) * h, andBytes = static_cast<size_t>(DibRowBytes(w, 1)) * h;
  // Header, colour table, colour rows and mask rows follow each other. For 32 x 32 at 4 bits that
  // is 40 + 64 + 512 + 128 = 744 bytes, which the entry must at least have.
  size_t pixelsAt = hdr + colors * 4;
  if (pixelsAt + xorBytes + andBytes > size) throw EInvalidGraphic(bad);
  std::vector<RGBQUAD> pal(colors);
  if (colors) std::memcpy(pal.data(), b + hdr, colors * 4);
  DibInfo xi(w, h, bpp, pal);
  // The colours are held at 32 bits whatever depth the file has; SetDIBits converts them with the
  // table.
  HBITMAP color = CreateBitmap(w, h, 1, 32, nullptr);
  SetDIBits(nullptr, color, 0, static_cast<UINT>(h), b + pixelsAt, xi.Info(), DIB_RGB_COLORS);
  // Black and white for bits 0 and 1, so that the mask bits arrive unchanged: 0 shows the icon, 1
  // the background.
  DibInfo ai(w, h, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  SetDIBits(nullptr, mask, 0, static_cast<UINT>(h), b + pixelsAt + xorBytes, ai.Info(), DIB_RGB_COLORS);
  ICONINFO ii;
  ii.hbmColor = color;
  ii.hbmMask = mask;
  HICON icon = CreateIconIndirect(&ii);
  // CreateIconIndirect copies both bitmaps, so they are no longer needed.
  DeleteObject(color);
  DeleteObject(mask);
  SetHandle(icon);
}

void TIcon::SaveToStream(TStream* Stream) {
  // An icon without a handle writes nothing at all, not even an empty directory.
  if (!FHandle) return;
  ICONINFO ii;
  GetIconInfo(FHandle, &ii);
  int w = FWidth, h = FHeight;
  std::vector<std::uint8_t> xorBits(static_cast<size_t>(DibRowBytes(w, 32)) * h), andBits(static_cast<size_t>(DibRowBytes(w, 1)) * h);
  DibInfo xi(w, h, 32, {});
  if (ii.hbmColor) GetDIBits(nullptr, ii.hbmColor, 0, static_cast<UINT>(h), xorBits.data(), xi.Info(), DIB_RGB_COLORS);
  DibInfo ai(w, h, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  GetDIBits(nullptr, ii.hbmMask, 0, static_cast<UINT>(h), andBits.data(), ai.Info(), DIB_RGB_COLORS);
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  // 1 marks an icon file, and the 1 after it says that it holds a single image.
  Put16(out, 1);
  Put16(out, 1);
  // A side of 256 does not fit in the byte and is written as 0, the way LoadFromStream reads it.
  out.push_back(static_cast<std::uint8_t>(w >= 256 ? 0 : w));
  out.push_back(static_cast<std::uint8_t>(h >= 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  // Length of the image part: 40 + 4096 + 128 = 4264 bytes for 32 x 32.
  Put32(out, static_cast<std::uint32_t>(40 + xorBits.size() + andBits.size()));
  // The image starts behind the 6-byte header and the one 16-byte entry.
  Put32(out, 22);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  // Doubled because the mask rows are counted too.
  Put32(out, static_cast<std::uint32_t>(2 * h));
  Put16(out, 1);
  Put16(out, 32);
  // The remaining six header fields, which brings the header to its 40 bytes. Zero compression
  // means plain pixels.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  out.insert(out.end(), xorBits.begin(), xorBits.end());
  out.insert(out.end(), andBits.begin(), andBits.end());
  Stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

// ---------------------------------------------------------------------------
// Metafile

QUILLA_PUBLISHED(TMetafile)

TMetafile::~TMetafile() { Clear(); }

void TMetafile::Clear() {
  // Frees the recording but leaves width and height alone.
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = nullptr;
}

void TMetafile::SetHandle(HENHMETAFILE Value) {
  if (Value == FHandle) return;
  // The metafile takes the new handle over and deletes the one it had.
  Clear();
  FHandle = Value;
  ENHMETAHEADER h;
  if (Value && GetEnhMetaFileHeader(Value, sizeof h, &h)) {
    // In the pixels of the device it was recorded against.
    auto dpi = [](LONG px, LONG mm) { return px > 0 && mm > 0 ? static_cast<int>(std::lround(px * 25.4 / mm)) : 96; };
    // Resolution from pixels and millimetres: 1920 pixels across 508 mm give 1920 * 25.4 / 508 =
    // 96 dpi. A device without sizes counts as 96.
    int dpiX = dpi(h.szlDevice.cx, h.szlMillimeters.cx), dpiY = dpi(h.szlDevice.cy, h.szlMillimeters.cy);
    // The frame is in hundredths of a millimetre, 2540 to the inch, so a width of 5080 at 96 dpi
    // is 192 pixels.
    FWidth = MulDiv(h.rclFrame.right - h.rclFrame.left, dpiX, 2540);
    FHeight = MulDiv(h.rclFrame.bottom - h.rclFrame.top, dpiY, 2540);
  }
  Changed(this);
}

void TMetafile::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TMetafile*>(Source)) {
    if (m == this) return;
    Clear();
    FHandle = m->FHandle ? CopyEnhMetaFile(m->FHandle, nullptr) : nullptr;
    // Copied rather than worked out from the frame, as they may have been set separately, which
    // the canvas's destructor does.
    FWidth = m->FWidth;
    FHeight = m->FHeight;
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TMetafile::LoadFromStream(TStream*) { throw EInvalidGraphicOperation("Metafiles cannot be read from streams"); }
void TMetafile::SaveToStream(TStream*) { throw EInvalidGraphicOperation("Metafiles cannot be written to streams"); }

void TMetafile::Draw(TCanvas* ACanvas, const TRect& R) {
  if (FHandle) PlayEnhMetaFile(ACanvas->Handle(), FHandle, &R);
}

QUILLA_PUBLISHED(TMetafileCanvas)

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice)
    : FMetafile(AMetafile), FWidth(AMetafile->Width()), FHeight(AMetafile->Height()) {
  // The picture's pixels are the reference device's: a page recorded
  // against a 600 dpi printer keeps 600 dpi and, without a size of its own,
  // the printer's whole page as its frame (margins included).
  int dpiX = 96, dpiY = 96;
  if (ReferenceDevice) {
    // At least 1, since both values are used as divisors below.
    dpiX = std::max(1, GetDeviceCaps(ReferenceDevice, LOGPIXELSX));
    dpiY = std::max(1, GetDeviceCaps(ReferenceDevice, LOGPIXELSY));
  }
  // Pixels to hundredths of a millimetre: 600 pixels at 600 dpi make 2540, one inch.
  RECT frame{0, 0, MulDiv(FWidth, 2540, dpiX), MulDiv(FHeight, 2540, dpiY)};
  bool framed = FWidth > 0 && FHeight > 0;
  // Without a size, a device that is not at 96 dpi lends its own extent: 4800 pixels at 600 dpi
  // become 20320.
  if (!framed && ReferenceDevice && (dpiX != 96 || dpiY != 96)) {
    frame.right = MulDiv(GetDeviceCaps(ReferenceDevice, HORZRES), 2540, dpiX);
    frame.bottom = MulDiv(GetDeviceCaps(ReferenceDevice, VERTRES), 2540, dpiY);
    framed = frame.right > 0 && frame.bottom > 0;
  }
  // Without a frame, the picture's bounds are worked out from what is drawn.
  HDC dc = CreateEnhMetaFile(ReferenceDevice, nullptr, framed ? &frame : nullptr, nullptr);
  SetHandle(dc);
}

TMetafileCanvas::~TMetafileCanvas() {
  // The recording reaches the metafile only here, so the canvas has to be destroyed before the
  // metafile is drawn, and the metafile must outlive it. The tools are taken out of the context
  // first, then closing it yields the finished handle.
  HDC dc = FHandle;
  SetHandle(nullptr);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  FMetafile->SetHandle(emf);
  // The size asked for wins over the one SetHandle worked out from the frame, which may differ by
  // rounding.
  if (FWidth > 0 && FHeight > 0) {
    FMetafile->SetWidth(FWidth);
    FMetafile->SetHeight(FHeight);
  }
}

// ---------------------------------------------------------------------------
// Picture

namespace {
struct FileFormat {
  String Ext, Description;
  TGraphicClass Class;
};
std::vector<FileFormat>& Formats() {
  // Extensions are kept in lower case without the dot, the form LoadFromFile brings a file name to
  // before comparing.
  static std::vector<FileFormat> f{{"bmp", "Bitmaps", classid(TBitmap)},
                                   {"ico", "Icons", classid(TIcon)},
                                   {"emf", "Enhanced Metafiles", classid(TMetafile)},
                                   {"jpg", "JPEG Image File", classid(TJPEGImage)},
                                   {"jpeg", "JPEG Image File", classid(TJPEGImage)}};
  return f;
}
}  // namespace

TGraphic* CreateGraphic(TGraphicClass Class) {
  TObject* o = CreateObjectOf(Class, nullptr);
  auto* g = dynamic_cast<TGraphic*>(o);
  if (!g) {
    // An object of the wrong kind is destroyed here, so nothing is left over when this throws.
    // Otherwise the caller owns the result.
    delete o;
    throw EInvalidGraphic("Invalid graphic class");
  }
  return g;
}

QUILLA_PUBLISHED(TPicture)

TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
  String ext = LowerCase(Extension);
  for (auto& f : Formats())
    if (f.Ext == ext) {
      // A known extension is given its new class in place, so each extension has one entry.
      f.Description = Description;
      f.Class = GraphicClass;
      return;
    }
  Formats().push_back({ext, Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
  auto& f = Formats();
  // Removes each entry of the class: for TJPEGImage both "jpg" and "jpeg" go.
  f.erase(std::remove_if(f.begin(), f.end(), [&](const FileFormat& x) { return x.Class == AClass; }), f.end());
}

void TPicture::Adopt(TGraphic* NewGraphic) {
  // Takes ownership and deletes the previous graphic, so pointers to that one are no longer valid.
  // Null leaves the picture empty.
  FGraphic.reset(NewGraphic);
  // Later changes to the graphic are passed on as changes of the picture.
  if (FGraphic) FGraphic->OnChange = TNotifyEvent(this, &TPicture::Changed);
  Changed(this);
}

void TPicture::Changed(TObject*) { OnChange(this); }

void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    Adopt(nullptr);
    return;
  }
  if (Value == FGraphic.get()) return;
  // The picture keeps a copy of the same class; Value stays with the caller. If Assign throws, the
  // copy is freed and the old graphic stays. The event is hooked up only in Adopt, so filling the
  // copy is not reported.
  std::unique_ptr<TGraphic> g(CreateGraphic(Value->ClassType()));
  g->Assign(Value);
  Adopt(g.release());
}

void TPicture::SetBitmap(TBitmap* Value) { SetGraphic(Value); }

TBitmap* TPicture::Bitmap() {
  // Returns the graphic only if it is a bitmap already. Anything else is deleted and an empty
  // bitmap takes its place, so this is not a way to find out what the picture holds; Graphic is.
  if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get())) return b;
  Adopt(new TBitmap);
  return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon() {
  // The same rule as in Bitmap: another kind of graphic gives way to an empty icon.
  if (auto* i = dynamic_cast<TIcon*>(FGraphic.get())) return i;
  Adopt(new TIcon);
  return static_cast<TIcon*>(FGraphic.get());
}

TMetafile* TPicture::Metafile() {
  // Here too, another kind of graphic is replaced, by an empty metafile.
  if (auto* m = dynamic_cast<TMetafile*>(FGraphic.get())) return m;
  Adopt(new TMetafile);
  return static_cast<TMetafile*>(FGraphic.get());
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    // Goes through SetGraphic, so the two pictures do not share a graphic.
    SetGraphic(p->Graphic());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
    return;
  }
  inherited::Assign(Source);
}

void TPicture::LoadFromFile(const String& FileName) {
  String ext = LowerCase(ExtractFileExt(FileName));
  // ".BMP" has become ".bmp" above and now "bmp".
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const auto& f : Formats())
    if (f.Ext == ext) {
      // Loaded into a new graphic first, so a file that fails to load leaves the current picture
      // in place.
      std::unique_ptr<TGraphic> g(CreateGraphic(f.Class));
      g->LoadFromFile(FileName);
      Adopt(g.release());
      return;
    }
  throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}

void TPicture::SaveToFile(const String& FileName) {
  // The graphic writes its own format; the extension of the name does not cause a conversion. An
  // empty picture creates no file.
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::DefineProperties(TFiler* Filer) {
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); },
      FGraphic && !FGraphic->Empty());
}

// The class name as a short string, then the graphic's own data.
void TPicture::ReadData(TStream* Stream) {
  // One length byte, then the name: 7 and "TBitmap" for a bitmap.
  std::uint8_t len = 0;
  Stream->ReadBuffer(&len, 1);
  String name(len, '\0');
  if (len) Stream->ReadBuffer(name.data(), len);
  TClass cls = GetClass(name);
  // The name comes from the stream, so it has to be a known class that descends from TGraphic
  // before an object is made of it.
  if (!cls || !cls->InheritsFrom(classid(TGraphic))) throw EInvalidGraphic("Unknown picture format " + name);
  std::unique_ptr<TGraphic> g(CreateGraphic(cls));
  // The graphic reads its own part, in the form its WriteData wrote; the picture changes only
  // after that has succeeded.
  g->ReadData(Stream);
  Adopt(g.release());
}

void TPicture::WriteData(TStream* Stream) {
  if (!FGraphic) return;
  String name = FGraphic->ClassName();
  // The length has to fit in one byte, so a longer name would be cut at 255 characters.
  auto len = static_cast<std::uint8_t>(std::min<size_t>(name.size(), 255));
  Stream->WriteBuffer(&len, 1);
  Stream->WriteBuffer(name.data(), len);
  FGraphic->WriteData(Stream);
}
