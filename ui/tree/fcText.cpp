/*
 * Lays out and paints a caption that can be rotated, wrapped, fully justified, shadowed, extruded,
 * embossed or outlined. Draw first fits FBounds to the alignment; the routine for the style then
 * calls PrepareFont, which saves the canvas font and works out FTextRect, paints from back to
 * front and calls ReleaseFont. Measuring and painting share FBounds, FTextRect and FFlags, so
 * bounds and text have to be in place before Draw. GetCanvas sends the work to the real canvas or
 * to Draw's temporary bitmap. Setters, those of the effect objects included, report changes
 * through the callbacks.
 */
#include "fcText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fcCommon.h"

namespace {

// A fractional pixel value becomes an integer by rounding down; a value a
// hair under an integer counts as that integer.
int Down(double v) { return static_cast<int>(std::floor(v + 0.0001)); }

double Radians(int degrees) { return degrees * 3.14159265358979323846 / 180.0; }

}  // namespace

// The step leads away from the named side or corner, with y growing downwards: fcTopLeft gives {1,
// 1}, right and down, and fcBottom gives {0, -1}, straight up. The extrusion walks along it and
// DrawOutline uses all eight steps as neighbouring pixels.
TPoint fcOrientationStep(TfcOrientation o) {
  switch (o) {
    case fcTopLeft: return {1, 1};
    case fcTopRight: return {-1, 1};
    case fcBottomLeft: return {1, -1};
    case fcBottomRight: return {-1, -1};
    case fcTop: return {0, 1};
    case fcRight: return {-1, 0};
    case fcLeft: return {1, 0};
    case fcBottom: return {0, -1};
  }
  return {0, 0};
}

TfcTextCallbacks MakeTextCallbacks(TNotifyEvent Changed, TNotifyEvent SizeChanged, TfcIsEnabledEvent IsEnabled) {
  return TfcTextCallbacks{Changed, SizeChanged, IsEnabled};
}

// ---------------------------------------------------------------------------
// Effect objects

QUILLA_PUBLISHED(TfcShadowEffects,
  Property("Color", &Self::Color, &Self::SetColor).Default(clBtnShadow),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false),
  Property("XOffset", &Self::XOffset, &Self::SetXOffset).Default(10),
  Property("YOffset", &Self::YOffset, &Self::SetYOffset).Default(10))

void TfcShadowEffects::Assign(TPersistent* Source) {
  // Copying goes through the setters, so the owning text hears of each value that differs and of
  // none that is equal. A source of another type is left to the base class.
  if (auto* s = dynamic_cast<TfcShadowEffects*>(Source)) {
    SetColor(s->FColor);
    SetEnabled(s->FEnabled);
    SetXOffset(s->FXOffset);
    SetYOffset(s->FYOffset);
    return;
  }
  TPersistent::Assign(Source);
}
void TfcShadowEffects::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // A colour leaves the extent alone, so only Changed is reported. FText may be null, and the
  // object then just stores the value.
  if (FText) FText->Changed();
}
void TfcShadowEffects::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // Switching the shadow on or off, like moving it, alters the extent that CalcRotatedExtent
  // returns, hence the size notice and not just a repaint.
  if (FText) FText->NotifySize();
}
void TfcShadowEffects::SetXOffset(int Value) {
  if (FXOffset == Value) return;
  FXOffset = Value;
  if (FText) FText->NotifySize();
}
void TfcShadowEffects::SetYOffset(int Value) {
  if (FYOffset == Value) return;
  FYOffset = Value;
  if (FText) FText->NotifySize();
}

QUILLA_PUBLISHED(TfcExtrudeEffects,
  Property("Depth", &Self::Depth, &Self::SetDepth).Default(10),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false),
  Property("FarColor", &Self::FarColor, &Self::SetFarColor).Default(clBlack),
  Property("NearColor", &Self::NearColor, &Self::SetNearColor).Default(clBlack),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(fcBottomRight),
  Property("Striated", &Self::Striated, &Self::SetStriated).Default(false))

void TfcExtrudeEffects::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TfcExtrudeEffects*>(Source)) {
    SetDepth(s->FDepth);
    SetEnabled(s->FEnabled);
    SetFarColor(s->FFarColor);
    SetNearColor(s->FNearColor);
    SetOrientation(s->FOrientation);
    SetStriated(s->FStriated);
    return;
  }
  TPersistent::Assign(Source);
}
void TfcExtrudeEffects::SetDepth(int Value) {
  if (FDepth == Value) return;
  FDepth = Value;
  if (FText) FText->NotifySize();
}
void TfcExtrudeEffects::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (FText) FText->NotifySize();
}
void TfcExtrudeEffects::SetFarColor(TColor Value) {
  if (FFarColor == Value) return;
  FFarColor = Value;
  if (FText) FText->Changed();
}
void TfcExtrudeEffects::SetNearColor(TColor Value) {
  if (FNearColor == Value) return;
  FNearColor = Value;
  if (FText) FText->Changed();
}
void TfcExtrudeEffects::SetOrientation(TfcOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // The direction counts for the size too: ShadowOffset compares it with the shadow's direction to
  // decide how much room the shadow adds.
  if (FText) FText->NotifySize();
}
void TfcExtrudeEffects::SetStriated(bool Value) {
  if (FStriated == Value) return;
  FStriated = Value;
  if (FText) FText->Changed();
}

QUILLA_PUBLISHED(TfcDisabledColors,
  Property("HighlightColor", &Self::HighlightColor, &Self::SetHighlightColor).Default(clBtnHighlight),
  Property("ShadeColor", &Self::ShadeColor, &Self::SetShadeColor).Default(clBtnShadow))

void TfcDisabledColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TfcDisabledColors*>(Source)) {
    SetHighlightColor(s->FHighlightColor);
    SetShadeColor(s->FShadeColor);
    return;
  }
  TPersistent::Assign(Source);
}
void TfcDisabledColors::SetHighlightColor(TColor Value) {
  if (FHighlightColor == Value) return;
  FHighlightColor = Value;
  if (FText) FText->Changed();
}
void TfcDisabledColors::SetShadeColor(TColor Value) {
  if (FShadeColor == Value) return;
  FShadeColor = Value;
  if (FText) FText->Changed();
}

// ---------------------------------------------------------------------------
// TfcText

QUILLA_IMPLEMENT_CLASS(TfcText)

QUILLA_PUBLISHED(TfcCaptionText,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("DisabledColors", &Self::DisabledColors, &Self::SetDisabledColors),
  Property("DoubleBuffered", &Self::DoubleBuffered, &Self::SetDoubleBuffered).Default(false),
  Property("ExtrudeEffects", &Self::ExtrudeEffects, &Self::SetExtrudeEffects),
  Property("HighlightColor", &Self::HighlightColor, &Self::SetHighlightColor).Default(clBtnHighlight),
  Property("LineSpacing", &Self::LineSpacing, &Self::SetLineSpacing).Default(5),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TfcTextOptions{toShowAccel}),
  Property("OutlineColor", &Self::OutlineColor, &Self::SetOutlineColor).Default(clBlack),
  Property("Rotation", &Self::Rotation, &Self::SetRotation).Default(0),
  Property("ShadeColor", &Self::ShadeColor, &Self::SetShadeColor).Default(clBtnShadow),
  Property("Shadow", &Self::Shadow, &Self::SetShadow),
  Property("Style", &Self::Style, &Self::SetStyle).Default(fclsDefault),
  Property("VAlignment", &Self::VAlignment, &Self::SetVAlignment).Default(vaTop),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TfcText::TfcText(const TfcTextCallbacks& Callbacks_, TFont* Font, TCanvas* Canvas)
    : Callbacks(Callbacks_),
      FCanvas(Canvas),
      FFont(Font),
      FShadow(std::make_unique<TfcShadowEffects>(this)),
      FExtrudeEffects(std::make_unique<TfcExtrudeEffects>(this)),
      FDisabledColors(std::make_unique<TfcDisabledColors>(this)) {}

TfcText::~TfcText() = default;

void TfcText::Changed() {
  if (Assigned(Callbacks.Changed)) Callbacks.Changed(this);
}

// The size callback runs before the general one, so an owner can adapt its layout before it is
// told to repaint.
void TfcText::NotifySize() {
  if (Assigned(Callbacks.SizeChanged)) Callbacks.SizeChanged(this);
  Changed();
}

// Without a callback the text counts as enabled.
bool TfcText::IsEnabled() { return Assigned(Callbacks.IsEnabled) ? Callbacks.IsEnabled() : true; }

void TfcText::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // FFlags is not touched here, because Draw rebuilds the DT_CENTER and DT_RIGHT bits from
  // FAlignment each time.
  Changed();
}
void TfcText::SetVAlignment(TfcVAlignment Value) {
  if (FVAlignment == Value) return;
  FVAlignment = Value;
  Changed();
}
void TfcText::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // FFlags mirrors the property for DrawText and the measuring calls; both have to change
  // together.
  FFlags = Value ? (FFlags | DT_WORDBREAK) : (FFlags & ~DT_WORDBREAK);
  Changed();
}
void TfcText::SetOptions(TfcTextOptions Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  // The sense is inverted: DT_NOPREFIX stops Windows from treating & as an accelerator mark, so it
  // is set when accelerators are not shown.
  FFlags = Value.Contains(toShowAccel) ? (FFlags & ~DT_NOPREFIX) : (FFlags | DT_NOPREFIX);
  FFlags = Value.Contains(toShowEllipsis) ? (FFlags | DT_END_ELLIPSIS) : (FFlags & ~DT_END_ELLIPSIS);
  NotifySize();
}
void TfcText::SetLineSpacing(int Value) {
  if (FLineSpacing == Value) return;
  FLineSpacing = Value;
  NotifySize();
}
void TfcText::SetRotation(int Value) {
  // Brings the angle into one turn: -90 becomes 360 - 90 = 270, and 450 becomes 90. There is no
  // test for an equal value, so each call notifies.
  FRotation = Value < 0 ? 360 - (std::abs(Value) % 360) : Value % 360;
  NotifySize();
}
void TfcText::SetStyle(TfcTextStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  NotifySize();
}
void TfcText::SetHighlightColor(TColor Value) {
  if (FHighlightColor == Value) return;
  FHighlightColor = Value;
  Changed();
}
void TfcText::SetShadeColor(TColor Value) {
  if (FShadeColor == Value) return;
  FShadeColor = Value;
  Changed();
}
void TfcText::SetOutlineColor(TColor Value) {
  if (FOutlineColor == Value) return;
  FOutlineColor = Value;
  Changed();
}

// FBufferCanvas is set only while Draw works double-buffered. Code that paints or measures has to
// ask here instead of using FCanvas, or it would bypass the bitmap.
TCanvas* TfcText::GetCanvas() { return FBufferCanvas ? FBufferCanvas : FCanvas; }

LOGFONT TfcText::GetLogFont() {
  LOGFONT lf;
  lf.lfHeight = FFont->Height();
  lf.lfWidth = 0;
  // Windows counts these angles in tenths of a degree, so 90 degrees is passed as 900.
  lf.lfEscapement = lf.lfOrientation = FRotation * 10;
  lf.lfWeight = FFont->Style().Contains(fsBold) ? 700 : 400;
  lf.lfItalic = FFont->Style().Contains(fsItalic);
  lf.lfUnderline = FFont->Style().Contains(fsUnderline);
  lf.lfStrikeOut = FFont->Style().Contains(fsStrikeOut);
  lf.lfCharSet = FFont->Charset() == 1 ? 0 : static_cast<BYTE>(FFont->Charset());
  // Upright text merely prefers a TrueType font (4), while rotated text insists on one (7), since
  // raster fonts generally cannot be turned.
  lf.lfOutPrecision = FRotation == 0 ? 4 : 7;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 2;
  // lfFaceName holds 32 characters with its terminator, so a longer name is cut to 31 and the copy
  // below includes the closing zero.
  String name = FFont->Name().substr(0, 31);
  std::memcpy(lf.lfFaceName, name.c_str(), name.size() + 1);
  return lf;
}

// Copies property by property into the font already in use, so the FFont pointer stays the same.
// FFont must not be null here, although the drawing code copes with that.
void TfcText::AssignFont(TFont* Font) {
  FFont->SetStyle(Font->Style());
  FFont->SetName(Font->Name());
  FFont->SetColor(Font->Color());
  FFont->SetHeight(Font->Height());
  FFont->SetPitch(Font->Pitch());
  FFont->SetCharset(Font->Charset());
}

// The canvas takes the text's font; the rotation goes with it only while
// characters are drawn, so that measuring sees the upright extent.
void TfcText::PrepareFont() {
  TCanvas* c = GetCanvas();
  // There is room for one saved font only. A second PrepareFont before ReleaseFont would overwrite
  // it with the prepared font, so calls must not be nested.
  FSavedFont.Assign(c->Font());
  FFontPrepared = true;
  if (FFont) c->Font()->Assign(FFont);
  c->Font()->SetOrientation(0);
  if (FFont) c->Font()->SetColor(FFont->Color());
  // Each pass begins with a fresh rectangle, clipped to the bounds. DrawExtrusion moves FTextRect,
  // and without this the shift would add up from one paint to the next.
  CalcTextRect(true, FTextRect);
}

void TfcText::ReleaseFont() {
  // The flag makes a repeated call harmless: the saved font is put back once per PrepareFont.
  if (!FFontPrepared) return;
  FFontPrepared = false;
  GetCanvas()->Font()->Assign(&FSavedFont);
}

// Measures with the text's own font for callers that have not prepared the canvas. FTextRect is
// recalculated as a side effect, and the canvas font is restored even when measuring throws.
void TfcText::CalcTextRectWithFont(bool Clip, TRect& Rect) {
  PrepareFont();
  try {
    CalcTextRect(Clip, Rect);
  } catch (...) {
    ReleaseFont();
    throw;
  }
  ReleaseFont();
}

// Room reserved when measuring: the full depth on both axes, whatever the direction. With depth 10
// and fcTop this gives {10, 10}, where ExtrudeDrawOffset gives {0, 10}.
TPoint TfcText::ExtrudeSizeOffset() const {
  if (!FExtrudeEffects->Enabled()) return {0, 0};
  return {FExtrudeEffects->Depth(), FExtrudeEffects->Depth()};
}

TPoint TfcText::ExtrudeDrawOffset() const {
  if (!FExtrudeEffects->Enabled()) return {0, 0};
  TPoint s = fcOrientationStep(FExtrudeEffects->Orientation());
  return {FExtrudeEffects->Depth() * std::abs(s.x), FExtrudeEffects->Depth() * std::abs(s.y)};
}

TPoint TfcText::ShadowOffset() const {
  if (!FShadow->Enabled()) return {0, 0};
  TPoint o{FShadow->XOffset(), FShadow->YOffset()};
  if (FExtrudeEffects->Enabled()) {
    TPoint s = fcOrientationStep(FExtrudeEffects->Orientation());
    // Beside an extrusion, the shadow adds room only on an axis where it runs the same way. An
    // offset of 10, 10 stays {10, 10} with fcTopLeft, whose step is {1, 1}, but becomes {0, 0}
    // with fcBottomRight, whose step is {-1, -1}. This concerns measuring; DrawShadow uses the
    // plain offsets.
    auto same = [](int v, int step) { return v != 0 && step != 0 && ((v > 0) == (step > 0)); };
    if (!same(o.x, s.x)) o.x = 0;
    if (!same(o.y, s.y)) o.y = 0;
  }
  return o;
}

TSize TfcText::CalcTextSize() {
  TCanvas* c = GetCanvas();
  String text = FText;
  // Accelerator marks are not painted as characters, so they must not count towards the width.
  if (FOptions.Contains(toShowAccel)) StripAccelerators(FText, text);
  int width = 0;
  if (FWordWrap) {
    TPoint sh = ShadowOffset(), ex = ExtrudeSizeOffset();
    // Wrapping leaves space for the wider of the two effects: bounds 100 wide, with an extrusion
    // of 10 and no shadow, wrap at 90. Without word wrap the width stays 0.
    width = RectWidthOf(FBounds) - LargerInt(sh.x, ex.x);
  }
  TPoint size;
  MeasureLines(c, text, FLineSpacing, size, FFlags & ~(DT_CENTER | DT_RIGHT), width);
  return TSize{size.x + 1, size.y};
}

TSize TfcText::CalcRotatedExtent(bool Clip, const TSize& Size) {
  TPoint ex = ExtrudeSizeOffset(), sh = ShadowOffset();
  double w = Size.cx + ex.x + sh.x, h = Size.cy + ex.y + sh.y;
  // The outline is painted one pixel off on every side, which adds two to each dimension.
  if (FStyle == fclsOutline) {
    w += 2;
    h += 2;
  }
  double a = Radians(FRotation);
  // The upright box that encloses the turned text. A size of 30 by 10 becomes 10 by 30 at 90
  // degrees; the absolute values keep it positive in all quadrants.
  TSize e{Down(std::fabs(std::cos(a)) * w + std::fabs(std::sin(a)) * h),
          Down(std::fabs(std::sin(a)) * w + std::fabs(std::cos(a)) * h)};
  if (Clip) {
    e.cx = SmallerInt(e.cx, RectWidthOf(FBounds));
    e.cy = SmallerInt(e.cy, RectHeightOf(FBounds));
  }
  return e;
}

void TfcText::CalcTextRect(bool Clip, TRect& Rect) {
  TSize size = CalcTextSize();
  // Starts at the middle of the bounds and goes back by half the text, measured along its turned
  // axes, to find where the text begins. In bounds of 100 by 40, text of 30 by 10 starts at 35, 15
  // when upright. At 90 degrees it starts at 45, 35, since it then runs upwards.
  int x = FBounds.left + RectWidthOf(FBounds) / 2;
  int y = FBounds.top + RectHeightOf(FBounds) / 2;
  TPoint sh = ShadowOffset(), ex = ExtrudeSizeOffset();
  x -= sh.x / 2 + ex.x / 2;
  y -= sh.y / 2 + ex.y / 2;
  double a = Radians(FRotation);
  x -= Down(std::cos(a) * size.cx) / 2;
  x -= Down(std::sin(a) * size.cy) / 2;
  y += Down(std::sin(a) * size.cx) / 2;
  y -= Down(std::cos(a) * size.cy) / 2;
  TSize e = CalcRotatedExtent(Clip, size);
  Rect = TRect{x, y, x + e.cx, y + e.cy};
  // Text too large for the bounds is pushed back to the left and top edges, so that its beginning
  // stays visible and any excess falls to the right or bottom.
  if (Rect.left < FBounds.left) OffsetRect(&Rect, FBounds.left - Rect.left, 0);
  if (Rect.top < FBounds.top) OffsetRect(&Rect, 0, FBounds.top - Rect.top);
}

void TfcText::DrawTextAt(int dx, int dy, TColor Color) {
  TCanvas* c = GetCanvas();
  // The colour stays on the canvas font, where DrawTextLines reads it; ReleaseFont brings the old
  // one back.
  c->Font()->SetColor(Color);
  TRect r = FTextRect;
  OffsetRect(&r, dx, dy);
  DrawTextLines(r);
}

void TfcText::DrawShadow(const TRect& Rect) {
  if (!FShadow->Enabled()) return;
  TRect saved = FTextRect;
  FTextRect = Rect;
  // The shadow is drawn from the given rectangle at its full offsets, and a disabled text uses the
  // disabled shade in place of the shadow's colour.
  DrawTextAt(FShadow->XOffset(), FShadow->YOffset(), IsEnabled() ? FShadow->Color() : FDisabledColors->ShadeColor());
  FTextRect = saved;
}

void TfcText::DrawExtrusion() {
  if (!FExtrudeEffects->Enabled()) return;
  BYTE n3, nb, ng, nr, f3, fb, fg, fr;
  SplitColorBytes(FExtrudeEffects->NearColor(), n3, nb, ng, nr);
  SplitColorBytes(FExtrudeEffects->FarColor(), f3, fb, fg, fr);
  TPoint step = fcOrientationStep(FExtrudeEffects->Orientation());
  TPoint half = ExtrudeDrawOffset();
  half.x /= 2;
  half.y /= 2;
  // Chooses the start so that the walk stays within the depth for either direction. With depth 10,
  // fcTopLeft starts at 0 and ends at 10, while fcBottomRight starts at 5 + 5 = 10 and ends at 0.
  OffsetRect(&FTextRect, half.x - step.x * half.x, half.y - step.y * half.y);
  int depth = FExtrudeEffects->Depth();
  // Copies run from far to near, each covering the one before, and FTextRect is left at the
  // nearest, where the face is then drawn. A depth of zero or less skips the loop, and with it the
  // divisions by depth.
  for (int i = 1; i <= depth; ++i) {
    OffsetRect(&FTextRect, step.x, step.y);
    auto channel = [&](int nearV, int farV) {
      // A linear blend that reaches the near colour at the last step: from far 0 to near 200 over
      // depth 10, step 1 gives 20 and step 10 gives 200.
      if (!FExtrudeEffects->Striated()) return Down(farV + static_cast<double>(nearV - farV) * i / depth);
      // Stripes come from quartering every second step and from wrapping at 256. With near 200,
      // far 0 and depth 10 the values run 20, 10, 60, 20; with near 200 and far 100, step 3 gives
      // 110 * 3 = 330, which wraps to 74.
      int v = ((nearV - farV) / depth + farV) * i;
      if (i % 2 == 0) v /= 4;
      return ((v % 256) + 256) % 256;
    };
    TColor colour = static_cast<TColor>(RGB(channel(nr, fr), channel(ng, fg), channel(nb, fb)));
    DrawTextAt(0, 0, colour);
  }
}

void TfcText::DrawHighlightCopy() {
  TPoint step = fcOrientationStep(FExtrudeEffects->Orientation());
  DrawTextAt(-step.x, -step.y, FHighlightColor);
  DrawTextAt(0, 0, FFont ? FFont->Color() : clWindowText);
}

void TfcText::DrawOutline() {
  bool enabled = IsEnabled();
  // Relies on the eight orientations being consecutive from fcTopLeft to fcBottom. The face is
  // painted after the loop, so that it covers the inner part of the outline copies.
  for (int o = fcTopLeft; o <= fcBottom; ++o) {
    TPoint s = fcOrientationStep(static_cast<TfcOrientation>(o));
    DrawTextAt(s.x, s.y, enabled ? FOutlineColor : FDisabledColors->ShadeColor());
  }
  DrawTextAt(0, 0, enabled ? (FFont ? FFont->Color() : clWindowText) : FDisabledColors->HighlightColor());
}

void TfcText::DrawNormal() {
  if (!IsEnabled()) {
    // Disabled text is painted as lowered text in the disabled colours. This happens before
    // PrepareFont, because DrawEmbossed prepares the font itself.
    DrawEmbossed(false);
    return;
  }
  PrepareFont();
  try {
    // The extrusion has to come first: it moves FTextRect to its near end, from which both the
    // shadow and the face are placed.
    DrawExtrusion();
    DrawShadow(FTextRect);
    DrawTextAt(0, 0, FFont ? FFont->Color() : clWindowText);
  } catch (...) {
    ReleaseFont();
    throw;
  }
  ReleaseFont();
}

void TfcText::DrawEmbossed(bool Raised) {
  PrepareFont();
  TCanvas* c = GetCanvas();
  // Locked after the font is prepared and unlocked before it is released, on the normal path and
  // on the exception path alike.
  c->Lock();
  try {
    DrawExtrusion();
    DrawShadow(FTextRect);
    bool enabled = IsEnabled();
    TColor light = enabled ? FHighlightColor : FDisabledColors->HighlightColor();
    TColor dark = enabled ? FShadeColor : FDisabledColors->ShadeColor();
    // The upper-left copy is light for raised and dark for lowered text, and the lower-right copy
    // is the reverse. A colour of clNone leaves its copy out. Disabled text gets only the
    // lower-right copy.
    if (enabled && !((dark == clNone && !Raised) || (light == clNone && Raised)))
      DrawTextAt(-1, -1, Raised ? light : dark);
    if (!((light == clNone && !Raised) || (dark == clNone && Raised))) DrawTextAt(1, 1, Raised ? dark : light);
    DrawTextAt(0, 0, enabled ? (FFont ? FFont->Color() : clWindowText) : FDisabledColors->ShadeColor());
  } catch (...) {
    c->Unlock();
    ReleaseFont();
    throw;
  }
  c->Unlock();
  ReleaseFont();
}

void TfcText::DrawOutlined() {
  PrepareFont();
  try {
    DrawExtrusion();
    DrawShadow(FTextRect);
    DrawOutline();
  } catch (...) {
    ReleaseFont();
    throw;
  }
  ReleaseFont();
}

void TfcText::Draw() {
  std::unique_ptr<TBitmap> buffer;
  TRect clip{};
  if (FDoubleBuffered) {
    clip = FCanvas->ClipRect();
    buffer = std::make_unique<TBitmap>();
    // Sized to the clip's right and bottom edges, not to its width and height, so the same
    // coordinates serve both canvases.
    buffer->SetWidth(clip.right);
    buffer->SetHeight(clip.bottom);
    // The background is fetched first because the text is painted transparently over it.
    buffer->Canvas()->CopyRect(clip, FCanvas, clip);
    FBufferCanvas = buffer->Canvas();
  }
  try {
    // The remainder also catches 360, which SetRotation produces from -360.
    if (FRotation % 360 == 0) {
      FFlags &= ~(DT_CENTER | DT_RIGHT);
      if (FAlignment == taCenter) FFlags |= DT_CENTER;
      if (FAlignment == taRightJustify) FFlags |= DT_RIGHT;
      TRect r;
      CalcTextRectWithFont(false, r);
      // CalcTextRect centres the text in FBounds, so alignment works by shrinking FBounds to the
      // text at the wanted edge. Bounds from 0 to 100 with text 30 wide become 70 to 100 when
      // right-aligned; centred text needs no change. The shrunk bounds remain after Draw.
      if (FAlignment == taLeftJustify) FBounds.right = FBounds.left + RectWidthOf(r);
      if (FAlignment == taRightJustify) FBounds.left = FBounds.right - RectWidthOf(r);
      if (FVAlignment == vaTop) FBounds.bottom = FBounds.top + RectHeightOf(r);
      if (FVAlignment == vaBottom) FBounds.top = FBounds.bottom - RectHeightOf(r);
    } else {
      FFlags &= ~(DT_CENTER | DT_RIGHT);
    }
    switch (FStyle) {
      case fclsDefault: DrawNormal(); break;
      case fclsLowered: DrawEmbossed(false); break;
      case fclsRaised: DrawEmbossed(true); break;
      case fclsOutline: DrawOutlined(); break;
    }
  } catch (...) {
    // The bitmap is destroyed as the exception leaves, so the pointer to its canvas must go first.
    // Nothing is copied to the real canvas in this case.
    FBufferCanvas = nullptr;
    throw;
  }
  if (buffer) {
    FCanvas->CopyRect(clip, buffer->Canvas(), clip);
    FBufferCanvas = nullptr;
  }
}

void TfcText::DrawTextLines(TRect Rect) {
  TCanvas* c = GetCanvas();
  HDC dc = c->Handle();
  // The sample has tall and descending letters, to stand for a full line. The minimum of 1
  // protects the division below.
  int lineHeight = LargerInt(1, MeasureTextHeight(c, FFlags, LargerInt(RectWidthOf(Rect), 5), "AgTpjW"));
  int maxLines = RectHeightOf(Rect) / lineHeight + 1;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  double a = Radians(FRotation);
  // Moves at right angles to the baseline: 12 pixels go straight down for upright text, but 12 to
  // the right at 90 degrees.
  auto down = [&](TRect& r, int s) { OffsetRect(&r, Down(std::sin(a) * s), Down(std::cos(a) * s)); };
  if (FRotation != 0) c->Font()->SetOrientation(FRotation * 10);
  if (FWordWrap && FOptions.Contains(toFullJustify)) {
    // Blank lines part the paragraphs if the text has any; otherwise each line break starts a new
    // paragraph.
    String separator = PieceCount(FText, "\n\n") >= 2 ? "\n\n" : "\r\n";
    int paragraphs = PieceCount(FText, separator);
    TfcCharSet delimiters = fcCharSet("\t ");
    for (int p = 0; p < paragraphs; ++p) {
      String para;
      PieceAt(FText, separator, p, para);
      int pos = 1;
      // Holds the word that did not fit, which opens the next line, as NextToken has already moved
      // pos past it.
      String pending;
      for (int line = 0; line < maxLines + 2; ++line) {
        String text = pending;
        pending.clear();
        // An empty paragraph still takes up one line.
        if (para.empty() || (pos > static_cast<int>(para.size()) && text.empty())) {
          down(Rect, lineHeight);
          break;
        }
        bool last = false;
        for (;;) {
          String token;
          NextToken(para, pos, 0, token, delimiters);
          if (token.empty()) {
            last = true;
            break;
          }
          if (token.size() == 1 && token != " ") token += " ";
          // The comparison is strict: a word that would fill the width exactly goes to the next
          // line.
          if (c->TextWidth(text) + c->TextWidth(token) < RectWidthOf(Rect)) {
            text += token;
          } else {
            if (!text.empty()) pending = token;  // waits for the next line
            break;
          }
        }
        // Outer blanks go before the counting, or part of the stretch would be spent on a blank at
        // the end and the right edge would not line up.
        text = Trim(text);
        SelectObject(dc, c->Font()->Handle());
        SetTextColor(dc, ColorToRGB(c->Font()->Color()));
        int blanks = static_cast<int>(std::count(text.begin(), text.end(), ' '));
        // Windows spreads the missing pixels over the blanks: a width of 200 with text of 180 and
        // 4 blanks adds 5 to each. The last line of a paragraph keeps its natural spacing.
        if (!last && blanks > 0) SetTextJustification(dc, RectWidthOf(Rect) - c->TextWidth(text), blanks);
        TextOut(dc, Rect.left, Rect.top, text.c_str(), static_cast<int>(text.size()));
        // The setting stays with the device context, so it is cleared before anything else is
        // measured or drawn.
        SetTextJustification(dc, 0, 0);
        down(Rect, lineHeight);
        if (last) {
          // In justified text the extra spacing separates paragraphs, not the lines within them.
          down(Rect, FLineSpacing);
          break;
        }
      }
    }
  } else {
    int n = PieceCount(FText, "\r\n");
    for (int i = 0; i < n; ++i) {
      String line;
      PieceAt(FText, "\r\n", i, line);
      // The output calls go straight to the device context, so font and colour are selected by
      // hand here.
      SelectObject(dc, c->Font()->Handle());
      SetTextColor(dc, ColorToRGB(c->Font()->Color()));
      if (FRotation != 0) {
        // DrawText supports only fonts without rotation, so turned lines go out through TextOut.
        TextOut(dc, Rect.left, Rect.top, line.c_str(), static_cast<int>(line.size()));
      } else {
        RECT r = Rect;
        DrawText(dc, line.c_str(), static_cast<int>(line.size()), &r, FFlags);
      }
      // One piece may wrap into several lines, so the advance is its measured height. An empty
      // piece is measured as a blank to keep its line.
      down(Rect, MeasureTextHeight(c, FFlags, RectWidthOf(Rect), line.empty() ? String(" ") : line) + FLineSpacing);
    }
  }
  if (FRotation != 0) c->Font()->SetOrientation(0);
  SetBkMode(dc, oldMode);
}

void TfcText::AssignTo(TPersistent* Dest) {
  auto* d = dynamic_cast<TfcText*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // Going through the setters keeps the target's FFlags in step and sends its notices. Font,
  // canvas, bounds and callbacks are not copied; they remain the target's own.
  d->SetAlignment(FAlignment);
  d->DisabledColors()->Assign(FDisabledColors.get());
  d->SetDoubleBuffered(FDoubleBuffered);
  d->SetWordWrap(FWordWrap);
  d->SetVAlignment(FVAlignment);
  d->ExtrudeEffects()->Assign(FExtrudeEffects.get());
  d->SetHighlightColor(FHighlightColor);
  d->SetLineSpacing(FLineSpacing);
  d->SetOptions(FOptions);
  d->SetOutlineColor(FOutlineColor);
  d->SetRotation(FRotation);
  d->SetShadeColor(FShadeColor);
  d->Shadow()->Assign(FShadow.get());
  d->SetStyle(FStyle);
  d->SetText(FText);
}
