/*
 * Holds the settings of a flat edit frame and paints it inside an edit control's client area. The
 * setters store a value and then invalidate, resize or recreate the control; painting happens when
 * PaintEditFrame is called with the focus state, which selects the focused or the unfocused
 * borders and style. A transparent frame depends on its parent's pixels, so invalidation then goes
 * to the parent, and further up while the ancestors are transparent too. The free functions find a
 * control's frame, button effects and other properties by name through type information, so they
 * work on unrelated control classes and tolerate a missing property.
 */
#include "wwframe.h"

#include <algorithm>
#include <cstdlib>

#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "comctl/StdCtrlsApi.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"
#include "win/WinUser.h"

// The defaults repeat the field initializers in the header, so changing one of them means changing
// the other as well.
QUILLA_PUBLISHED(TwwEditFrame,
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("AutoSizeHeightAdjust", &Self::AutoSizeHeightAdjust).Default(0),
  Property("FocusBorders", &Self::FocusBorders, &Self::SetFocusBorders)
      .Default(TwwEditFrameEnabledSet{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}),
  Property("NonFocusBorders", &Self::NonFocusBorders, &Self::SetNonFocusBorders)
      .Default(TwwEditFrameEnabledSet{efBottomBorder}),
  Property("FocusStyle", &Self::FocusStyle).Default(efsFrameBox),
  Property("NonFocusStyle", &Self::NonFocusStyle, &Self::SetNonFocusStyle).Default(efsFrameBox),
  Property("NonFocusTextOffsetX", &Self::NonFocusTextOffsetX).Default(0),
  Property("NonFocusTextOffsetY", &Self::NonFocusTextOffsetY).Default(0),
  Property("NonFocusTransparentFontColor", &Self::NonFocusTransparentFontColor).Default(clNone),
  Property("NonFocusColor", &Self::NonFocusColor).Default(clNone),
  Property("NonFocusFontColor", &Self::NonFocusFontColor).Default(clNone),
  Property("MouseEnterSameAsFocus", &Self::MouseEnterSameAsFocus).Default(false))

QUILLA_PUBLISHED(TwwButtonEffects,
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false))

namespace {

// The edge bits for DrawEdge, and whether BF_MONO is added to its side flags to draw the edge
// flat.
struct TStyleEdge {
  UINT Edge;
  bool Mono;
};

// efsFrameBox and efsFrameSunken share the same edge bits; only Mono separates the flat box from
// the sunken look.
TStyleEdge EdgeOf(TwwEditFocusStyle Style) {
  switch (Style) {
    case efsFrameBox: return {BDR_SUNKENOUTER | BDR_SUNKENINNER, true};
    case efsFrameSunken: return {BDR_SUNKENOUTER | BDR_SUNKENINNER, false};
    case efsFrameRaised: return {BDR_RAISEDOUTER | BDR_RAISEDINNER, false};
    case efsFrameEtched: return {BDR_SUNKENOUTER | BDR_RAISEDINNER, false};
    case efsFrameBump: return {BDR_RAISEDOUTER | BDR_SUNKENINNER, false};
    case efsFrameSingle: return {BDR_SUNKENOUTER, true};
  }
  return {BDR_SUNKENOUTER | BDR_SUNKENINNER, true};
}

}  // namespace

// These are the two styles that EdgeOf marks Mono. A new flat style has to be added in both
// places, because the text margins and offsets depend on this answer.
bool IsFlatFrameStyle(TwwEditFocusStyle Style) { return Style == efsFrameBox || Style == efsFrameSingle; }

// An owner that is not a windowed control leaves Control null, so methods that can run without a
// control must test it or go through IsEditControl, which is false for null.
TwwEditFrame::TwwEditFrame(TComponent* Owner) { Control = dynamic_cast<TWinControl*>(Owner); }

bool TwwEditFrame::IsEditControl() const { return dynamic_cast<TCustomEdit*>(Control) != nullptr; }

// Goes through AssignFrame without Force: a disabled source passes on only Enabled and
// Transparent, and this frame keeps its other settings.
void TwwEditFrame::Assign(TPersistent* Source) {
  if (auto* frame = dynamic_cast<TwwEditFrame*>(Source)) {
    AssignFrame(frame, false);
    return;
  }
  TPersistent::Assign(Source);
}

void TwwEditFrame::AssignFrame(TwwEditFrame* Source, bool Force) {
  SetEnabled(Source->Enabled());
  SetTransparent(Source->Transparent());
  // Tests this frame's own state, which SetEnabled has just updated, so Enabled has to be copied
  // before this line.
  if (!Force && !Enabled()) return;
  ClearBackgroundOnRepaint = Source->ClearBackgroundOnRepaint;
  MouseEnterSameAsFocus = Source->MouseEnterSameAsFocus;
  AutoSizeHeightAdjust = Source->AutoSizeHeightAdjust;
  SetFocusBorders(Source->FocusBorders());
  SetNonFocusBorders(Source->NonFocusBorders());
  FocusStyle = Source->FocusStyle;
  SetNonFocusStyle(Source->NonFocusStyle());
  NonFocusTextOffsetX = Source->NonFocusTextOffsetX;
  NonFocusTextOffsetY = Source->NonFocusTextOffsetY;
  NonFocusTransparentFontColor = Source->NonFocusTransparentFontColor;
  NonFocusColor = Source->NonFocusColor;
  NonFocusFontColor = Source->NonFocusFontColor;
}

// FEnabled is stored before AdjustHeight runs, because the height includes AutoSizeHeightAdjust
// only while the frame is enabled. The window border is switched off on enabling, since the frame
// is drawn in its place.
void TwwEditFrame::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (!IsEditControl()) return;
  if (Value) SetBorderStyleProp(Control, false);
  if (GetAutoSizeProp(Control)) AdjustHeight();
  Control->Invalidate();
}

// A parent with WS_CLIPCHILDREN does not paint beneath its children, so a transparent control has
// to recreate its window there. EditFrameActive also proves that Control is not null, so it must
// stay ahead of the tests that dereference it.
void TwwEditFrame::RecreateForTransparency() {
  if (FTransparent && EditFrameActive(this) && !(Control->ComponentState().Contains(csDesigning)) &&
      Control->HandleAllocated() && Control->Parent() && Control->Parent()->HandleAllocated() &&
      (GetWindowLong(Control->Parent()->Handle(), GWL_STYLE) & WS_CLIPCHILDREN))
    Control->Perform(CM_RECREATEWND, 0, 0);
}

void TwwEditFrame::SetTransparent(bool Value) {
  if (Value != FTransparent) {
    TransparentOnCreate = Value;
    FTransparent = Value;
    RecreateForTransparency();
  }
  // A rich edit with a window is recreated on each call, even when the value did not change.
  if (Control && Control->HandleAllocated() && ClassNameInherits(Control->ClassType(), "TwwCustomRichEdit"))
    Control->Perform(CM_RECREATEWND, 0, 0);
}

void TwwEditFrame::SetFocusBorders(TwwEditFrameEnabledSet Value) {
  FFocusBorders = Value;
  if (IsEditControl()) Control->Invalidate();
}

void TwwEditFrame::SetNonFocusStyle(TwwEditFocusStyle Value) {
  if (Value == FNonFocusStyle) return;
  FNonFocusStyle = Value;
  if (IsEditControl()) Control->Invalidate();
}

// Uses InvalidateFrameArea instead of a plain Invalidate, because borders that disappear from a
// transparent frame must uncover the parent's background.
void TwwEditFrame::SetNonFocusBorders(TwwEditFrameEnabledSet Value) {
  FNonFocusBorders = Value;
  if (IsEditControl()) InvalidateFrameArea();
}

// Left and top are set outright, while right is reduced from what the caller passes in, so Rect
// must arrive with its right side filled; bottom is untouched. With right = 100 and all borders,
// efsFrameBox gives left 2, top 2, right 99, and efsFrameSunken gives left 3, top 3, right 98.
void TwwEditFrame::GetTextMargins(TRect& Rect) {
  if (IsFlatFrameStyle(FocusStyle)) {
    Rect.left = 2;
    Rect.top = 2;
    if (FFocusBorders.Contains(efRightBorder) && FocusStyle == efsFrameBox) Rect.right -= 1;
    return;
  }
  Rect.top = 3;
  if (!FFocusBorders.Contains(efLeftBorder))
    Rect.left = 1;
  else if (FocusStyle == efsFrameSunken || FocusStyle == efsFrameBump)
    Rect.left = 3;
  else
    Rect.left = 2;
  Rect.right -= 2;
}

// With zero extra offsets, the default unfocused frame (bottom border only, flat) gives X = 1 and
// Y = 2, and the focused one with all sides gives X = 2 and Y = 2. A sunken frame with left and
// top borders gives 3 and 3.
void TwwEditFrame::GetTextOffset(int& X, int& Y, bool Focused) {
  const TwwEditFrameEnabledSet sides = Focused ? FFocusBorders : FNonFocusBorders;
  const TwwEditFocusStyle style = Focused ? FocusStyle : FNonFocusStyle;
  const bool flat = IsFlatFrameStyle(style);
  X = sides.Contains(efLeftBorder) ? (flat ? 2 : 3) : 1;
  Y = sides.Contains(efTopBorder) && !flat ? 3 : 2;
  X += NonFocusTextOffsetX;
  Y += NonFocusTextOffsetY;
}

// The height is the font's text height plus room for borders. With a text height of 13, a window
// border, SM_CYBORDER of 1 and Ctl3D on, the result is 13 + 8 = 21; an enabled frame with
// AutoSizeHeightAdjust of 2 makes it 23.
void TwwEditFrame::AdjustHeight() {
  if (!Control) return;
  HDC dc = GetDC(nullptr);
  TEXTMETRIC systemMetrics{};
  GetTextMetrics(dc, &systemMetrics);
  HGDIOBJ saved = SelectObject(dc, Control->Font()->Handle());
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  // The old font goes back before the release, so that the screen DC does not keep the control's
  // font selected.
  SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  int extra;
  if (HasBorderProp(Control))
    extra = GetSystemMetrics(SM_CYBORDER) * (Control->Ctl3D() ? 8 : 6);
  else
    extra = 6;
  if (FEnabled) extra += AutoSizeHeightAdjust;
  Control->SetHeight(metrics.tmHeight + extra);
}

void TwwEditFrame::InvalidateFrameArea() {
  if (!Control) return;
  // The bounds are already in the parent's client coordinates, so they can be invalidated there
  // directly; the parent then repaints what shows through the control.
  if (FEnabled && FTransparent && Control->Parent() && Control->Parent()->HandleAllocated()) {
    TRect r = Control->BoundsRect();
    InvalidateRect(Control->Parent()->Handle(), &r, FALSE);
    return;
  }
  Control->Invalidate();
}

// Restores the background under the frame in one of three ways: through transparent parents, by
// having the parent repaint a windowless sibling, or by filling with the parent's colour. Here b
// is in parent coordinates and serves only the sibling case, while f is the edit's text rectangle
// in its own client coordinates.
void TwwEditFrame::EraseFrameArea(bool WholeClient, bool Focused) {
  if (!Control || !Control->Parent() || !Control->HandleAllocated()) return;
  TRect b = Control->BoundsRect();
  TRect f{};
  Control->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&f));
  if (!WholeClient) {
    if (!Focused) {
      // For bounds (10, 10, 110, 31) this leaves (12, 12, 108, 31), and left goes back to 10 when
      // there is no left border.
      InflateRect(&b, -2, -2);
      if (!FNonFocusBorders.Contains(efLeftBorder)) b.left -= 2;
      b.bottom += 2;
    } else if (!HasBorderProp(Control)) {
      InflateRect(&b, -2, -2);
      if (!FNonFocusBorders.Contains(efLeftBorder)) b.left -= 2;
      const bool button = GetButtonEffectsProp(Control) && std::abs(f.right - b.right) > 8;
      b.right = b.left + f.right + (button ? 3 : 1);
    }
  }
  if (ParentIsTransparent(Control)) {
    RepaintTransparentBackground(Control);
    return;
  }
  TWinControl* parent = Control->Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* sibling = parent->Controls(i);
    // Only visible windowless siblings count: the parent paints them, so one lying under the
    // control's top left corner is part of the background, and a plain fill would cover it.
    if (dynamic_cast<TWinControl*>(sibling) || !sibling->Visible()) continue;
    const TRect sr = sibling->BoundsRect();
    if (Control->Left() >= sr.left && Control->Left() < sr.right && Control->Top() >= sr.top &&
        Control->Top() < sr.bottom) {
      InvalidateRect(parent->Handle(), &b, ClearBackgroundOnRepaint);
      return;
    }
  }
  HDC dc = GetDC(Control->Handle());
  HBRUSH brush = CreateSolidBrush(ColorToRGB(parent->Color()));
  TRect area = Control->ClientRect();
  if (!WholeClient) {
    const TRect client = area;
    area = f;
    InflateRect(&area, 1, 1);
    if (!FNonFocusBorders.Contains(efLeftBorder)) area.left = std::max(0L, static_cast<long>(area.left) - 1);
    // Takes in two more pixels only when over three remain below: with a client bottom of 21, an
    // area bottom of 17 becomes 19, while 18 stays.
    if (client.bottom > area.bottom + 3) area.bottom += 2;
  }
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDC(Control->Handle(), dc);
}

void TwwButtonEffects::Assign(TPersistent* Source) {
  if (auto* effects = dynamic_cast<TwwButtonEffects*>(Source)) {
    SetFlat(effects->Flat());
    SetTransparent(effects->Transparent());
    return;
  }
  TPersistent::Assign(Source);
}

// Without a button the value is only stored. Otherwise the button is drawn flat as soon as either
// setting asks for it, so switching one off does not undo the other.
void TwwButtonEffects::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  if (!Button) return;
  SetOrdPropByName(Button, "Transparent", FFlat || Value);
  SetOrdPropByName(Button, "Flat", FFlat || FTransparent);
  Refresh();
  Button->Invalidate();
}

void TwwButtonEffects::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  if (!Button) return;
  SetOrdPropByName(Button, "Flat", Value || FTransparent);
  Refresh();
  Button->Invalidate();
}

// The sides become BF_ flags and the style becomes the edge bits. With an empty side set DrawEdge
// has no side to draw, so nothing appears.
void PaintEditFrame(TWinControl* Control, TwwEditFrame* Frame, TCanvas* Canvas, bool Focused) {
  TRect r = Control->ClientRect();
  const TwwEditFrameEnabledSet sides = Focused ? Frame->FocusBorders() : Frame->NonFocusBorders();
  const TwwEditFocusStyle style = Focused ? Frame->FocusStyle : Frame->NonFocusStyle();
  if (!sides.Contains(efRightBorder) && Frame->Transparent()) r.right -= 2;
  UINT flags = 0;
  if (sides.Contains(efLeftBorder)) flags |= BF_LEFT;
  if (sides.Contains(efTopBorder)) flags |= BF_TOP;
  if (sides.Contains(efRightBorder)) flags |= BF_RIGHT;
  if (sides.Contains(efBottomBorder)) flags |= BF_BOTTOM;
  const TStyleEdge edge = EdgeOf(style);
  if (edge.Mono) flags |= BF_MONO;
  DrawEdge(Canvas->Handle(), &r, edge.Edge, flags);
}

// Accepts a null frame. A control whose parent is a grid counts as having no active frame, even if
// the frame is enabled.
bool EditFrameActive(TwwEditFrame* Frame) {
  return Frame && Frame->Enabled() && Frame->Control && !ParentIsGrid(Frame->Control);
}

bool IsTransparentFrameActive(TWinControl* Control) {
  TwwEditFrame* frame = GetEditFrameProp(Control);
  return frame && frame->Transparent() && EditFrameActive(frame) && !IsDesigning(Control);
}

bool FireFrameMouseEvent(const TNotifyEvent& Event, TObject* Sender, TwwEditFrame* Frame, bool Focused) {
  try {
    if (Event) Event(Sender);
  } catch (const Exception&) {
    return false;
  }
  return EditFrameActive(Frame) && !Focused && Frame->MouseEnterSameAsFocus;
}

bool CursorOverClient(TWinControl* Control) {
  POINT p;
  GetCursorPos(&p);
  const TPoint c = Control->ScreenToClient(TPoint{p.x, p.y});
  const TRect r = Control->ClientRect();
  return Control->HandleAllocated() && PtInRect(&r, POINT{c.x, c.y});
}

bool ParentIsTransparent(TWinControl* Control) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  return parent && parent->HandleAllocated() && (GetWindowLong(parent->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

// Climbs from the parent, mapping the control's area into each ancestor by way of screen
// coordinates. It stops after the first ancestor without WS_EX_TRANSPARENT, because that one
// paints its own background and nothing above it shows through.
void InvalidateTransparentParents(TWinControl* Control, bool Erase) {
  if (!Control || !Control->Parent()) return;
  TWinControl* ancestor = Control->Parent();
  while (ancestor && ancestor->HandleAllocated() && Control->HandleAllocated()) {
    POINT p{0, 0};
    if (Control->Left() < 0) p.x += -Control->Left();
    if (Control->Top() < 0) p.y += -Control->Top();
    ClientToScreen(Control->Handle(), &p);
    ScreenToClient(ancestor->Handle(), &p);
    TRect r{p.x, p.y, p.x + Control->Width(), p.y + Control->Height()};
    if (Control->Left() < 0) r.right += -Control->Left();
    if (Control->Top() < 0) r.top += -Control->Top();
    InvalidateRect(ancestor->Handle(), &r, Erase);
    if (!(GetWindowLong(ancestor->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)) break;
    ancestor = ancestor->Parent();
  }
}

void RepaintTransparentBackground(TWinControl* Control) {
  TwwEditFrame* frame = GetEditFrameProp(Control);
  InvalidateTransparentParents(Control, frame && frame->ClearBackgroundOnRepaint);
}

// The first of the two names that is a class property decides: if its object is not a TwwEditFrame
// the result is null, and the second name is not tried.
TwwEditFrame* GetEditFrameProp(TObject* Control) {
  if (!Control) return nullptr;
  for (const char* name : {"Frame", "EditFrame"})
    if (PPropInfo info = GetPropInfo(Control, name); info && info->Kind() == tkClass)
      return dynamic_cast<TwwEditFrame*>(GetObjectProp(Control, info));
  return nullptr;
}

TwwButtonEffects* GetButtonEffectsProp(TObject* Control) {
  if (!Control) return nullptr;
  PPropInfo info = GetPropInfo(Control, "ButtonEffects");
  return info && info->Kind() == tkClass ? dynamic_cast<TwwButtonEffects*>(GetObjectProp(Control, info)) : nullptr;
}

bool GetAutoSizeProp(TObject* Control) {
  if (!Control) return false;
  PPropInfo info = GetPropInfo(Control, "AutoSize");
  return info && info->Kind() == tkEnumeration && GetOrdProp(Control, info) != 0;
}

// A property that is missing, read-only or not ordinal is skipped silently, so callers can set
// options on button classes that may lack them.
void SetOrdPropByName(TObject* Control, const String& Name, int64_t Value) {
  if (!Control) return;
  PPropInfo info = GetPropInfo(Control, Name);
  if (info && (info->Kind() == tkInteger || info->Kind() == tkEnumeration || info->Kind() == tkChar ||
               info->Kind() == tkSet) && info->IsWritable())
    SetOrdProp(Control, info, Value);
}
