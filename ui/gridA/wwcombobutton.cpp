// The drop-down edits' push button and its shared glyph images.
#include "wwcombobutton.h"

#include <algorithm>

#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "vcl/Menus.h"

QUILLA_PUBLISHED(TGlyphList)
QUILLA_PUBLISHED(TGlyphCache)
QUILLA_PUBLISHED(TwwComboButtonGlyph)

// ---------------------------------------------------------------------------
// Image lists shared by size

TGlyphList::TGlyphList(int AWidth, int AHeight) : TCustomImageList(nullptr, AWidth, AHeight) {}

// Gives the image a slot number that stays valid until Delete is called for it. The lowest free
// slot is reused before the list grows.
int TGlyphList::AddMasked(TBitmap* Image, TColor MaskColor) {
  int slot = -1;
  for (size_t i = 0; i < FUsed.size(); ++i)
    if (!FUsed[i]) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0) {
    TBitmap blank;
    blank.SetSize(Width(), Height());
    // A blank image is appended first so that ReplaceMasked has a slot to fill. FUsed grows by one
    // in the same step, which keeps its positions equal to the image indexes.
    TCustomImageList::AddMasked(&blank, clNone);
    FUsed.push_back(false);
    slot = static_cast<int>(FUsed.size()) - 1;
  }
  ReplaceMasked(slot, Image, MaskColor);
  FUsed[slot] = true;
  ++FCount;
  return slot;
}

// Only marks the slot as free; the picture stays in the list. Removing it would shift the later
// images, whose indexes other glyph holders keep in FIndexs. With slots 0, 1 and 2 in use,
// deleting 1 leaves 2 valid, and the next image goes into 1. A bad index or a slot already free is
// ignored, so FCount can't drop twice for one image.
void TGlyphList::Delete(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FUsed.size()) || !FUsed[Index]) return;
  FUsed[Index] = false;
  --FCount;
}

namespace {
// Made by the first glyph holder and deleted by a holder's destructor once no list is left in it.
TGlyphCache* gGlyphCache = nullptr;
}

TGlyphCache* GlyphCache() { return gGlyphCache; }

TGlyphCache::~TGlyphCache() {
  for (TGlyphList* l : FLists) delete l;
}

// Adds a list only when none of that size exists, so holders asking for the same size get the same
// pointer.
TGlyphList* TGlyphCache::GetList(int AWidth, int AHeight) {
  for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
    if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return *it;
  auto* l = new TGlyphList(AWidth, AHeight);
  FLists.push_back(l);
  return l;
}

// A list goes away only when its last slot has been freed; until then another holder is still
// using it. The caller must drop its pointer afterwards, since the list may be gone.
void TGlyphCache::ReturnList(TGlyphList* List) {
  if (!List || List->Count() != 0) return;
  auto it = std::find(FLists.begin(), FLists.end(), List);
  if (it == FLists.end()) return;
  FLists.erase(it);
  delete List;
}

// ---------------------------------------------------------------------------
// The glyph holder

TwwComboButtonGlyph::TwwComboButtonGlyph() : FOriginal(std::make_unique<TBitmap>()) {
  // Direct edits of the bitmap, not just SetGlyph, must throw away the state images cut from it.
  FOriginal->OnChange = TNotifyEvent(this, &TwwComboButtonGlyph::GlyphChanged);
  if (!gGlyphCache) gGlyphCache = new TGlyphCache;
}

TwwComboButtonGlyph::~TwwComboButtonGlyph() {
  // Detached first so that nothing done to the bitmap during destruction calls back into this
  // object.
  FOriginal->OnChange = TNotifyEvent();
  ReleaseImages();
  // ReleaseImages has to come before this test, because it may hand back the last list and so
  // empty the cache.
  if (gGlyphCache && gGlyphCache->Empty()) {
    delete gGlyphCache;
    gGlyphCache = nullptr;
  }
}

// Frees the slots first and returns the list second, since ReturnList keeps a list that still has
// used slots. Afterwards the indexes are -1 and the list pointer is null, so MakeStateImage starts
// afresh and a second call does nothing.
void TwwComboButtonGlyph::ReleaseImages() {
  for (int& i : FIndexs) {
    if (i != -1 && FGlyphList) FGlyphList->Delete(i);
    i = -1;
  }
  if (FGlyphList && gGlyphCache) gGlyphCache->ReturnList(FGlyphList);
  FGlyphList = nullptr;
}

void TwwComboButtonGlyph::GlyphChanged(TObject* /*Sender*/) {
  // An empty bitmap leaves the last transparent colour in place.
  if (FOriginal->Height() > 0) FTransparentColor = FOriginal->TransparentColor();
  ReleaseImages();
  if (OnChange) OnChange(this);
}

void TwwComboButtonGlyph::SetGlyph(TBitmap* Value) {
  ReleaseImages();
  // The handler is off during the assignment, so GlyphChanged doesn't run before the new image
  // count is known.
  FOriginal->OnChange = TNotifyEvent();
  if (Value)
    FOriginal->Assign(Value);
  else
    FOriginal->SetSize(0, 0);
  FOriginal->OnChange = TNotifyEvent(this, &TwwComboButtonGlyph::GlyphChanged);
  if (Value && Value->Height() > 0) {
    FTransparentColor = Value->TransparentColor();
    // A strip of square images tells its own count: 64 x 16 gives 4. A result of 5 or more, such
    // as 80 x 16, is taken as one wide image. If the width is no multiple of the height, the count
    // set earlier stays.
    if (Value->Width() % Value->Height() == 0) {
      int n = Value->Width() / Value->Height();
      SetNumGlyphs(n < 5 ? n : 1);
    }
  }
  if (OnChange) OnChange(this);
}

// Values above 4 are cut to 4; zero and negative ones are ignored. The state images are released
// because their width is the strip's width divided by this count.
void TwwComboButtonGlyph::SetNumGlyphs(int Value) {
  if (Value > 4) Value = 4;
  if (Value <= 0 || Value == FNumGlyphs) return;
  ReleaseImages();
  FNumGlyphs = Value;
  // The bitmap itself is unchanged, but the owner has to hear that it must repaint.
  GlyphChanged(FOriginal.get());
}

namespace {
// Recolours the pixels of Source that pass the test into Target at an offset.
template <class Test>
void PaintMask(TBitmap* Source, TBitmap* Target, int Left, int W, int H, int DX, int DY, TColor Color, Test test) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      int tx = x + DX, ty = y + DY;
      // The embossed look shifts pixels right and down, so the last column and row can fall
      // outside the target.
      if (tx >= W || ty >= H) continue;
      if (test(static_cast<TColor>(ColorToRGB(Source->Canvas()->Pixels(Left + x, y))))) Target->Canvas()->SetPixels(tx, ty, Color);
    }
}
}  // namespace

// Looks up the state's image or cuts it from the strip, recolours it if needed and stores it in
// the shared list. The strip holds up, disabled, down and exclusive in that order, matching the
// enum values.
int TwwComboButtonGlyph::MakeStateImage(int State) {
  // Done before the lookup, so that a strip without a down image shares the up slot instead of
  // storing the same picture twice.
  if (State == cbstDown && FNumGlyphs < 3) State = cbstUp;
  if (FIndexs[State] != -1) return FIndexs[State];
  if (FOriginal->Empty()) return -1;
  int w = FOriginal->Width() / FNumGlyphs, h = FOriginal->Height();
  if (w <= 0 || h <= 0) return -1;
  // Another holder's destructor may have deleted the cache while this one had no list in it.
  if (!gGlyphCache) gGlyphCache = new TGlyphCache;
  if (!FGlyphList) FGlyphList = gGlyphCache->GetList(w, h);
  TBitmap work;
  work.SetSize(w, h);
  // A state beyond the end of the strip uses the first image: with two images, cbstExclusive (3)
  // takes image 0.
  int src = State < FNumGlyphs ? State : 0;
  if (State == cbstDisabled) {
    work.Canvas()->Brush()->SetColor(clBtnFace);
    work.Canvas()->FillRect(TRect{0, 0, w, h});
    if (FNumGlyphs < 2) {
      // No disabled image: an embossed outline of the first image's dark
      // pixels (the white ones of a monochrome glyph).
      bool mono = FOriginal->Monochrome();
      auto dark = [mono](TColor c) { return mono ? c == 0xFFFFFF : c == 0; };
      // The highlight copy is drawn first, one pixel right and down, and the shadow copy over it.
      // Where both fall on one pixel the shadow wins, which leaves a light rim.
      PaintMask(FOriginal.get(), &work, 0, w, h, 1, 1, clBtnHighlight, dark);
      PaintMask(FOriginal.get(), &work, 0, w, h, 0, 0, clBtnShadow, dark);
    } else {
      // White, mid grey and the transparent colour are replaced by system button colours; other
      // pixels keep theirs. White is tested first, so it becomes the highlight even if it is also
      // the transparent colour. The system colours end up in the stored image, so it is out of
      // date once they change.
      TColor tc = static_cast<TColor>(ColorToRGB(FTransparentColor));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          TColor c = static_cast<TColor>(ColorToRGB(FOriginal->Canvas()->Pixels(src * w + x, y)));
          TColor out = c;
          if (c == 0xFFFFFF)
            out = clBtnHighlight;
          else if (c == 0x808080)
            out = clBtnShadow;
          else if (c == tc)
            out = clBtnFace;
          work.Canvas()->SetPixels(x, y, out);
        }
    }
    FIndexs[State] = FGlyphList->AddMasked(&work, clDefault);
  } else {
    TRect from{src * w, 0, (src + 1) * w, h};
    work.Canvas()->CopyRect(TRect{0, 0, w, h}, FOriginal->Canvas(), from);
    // With a fixed transparent colour the stored one is the mask. Otherwise it is the bottom-left
    // pixel of this state's own image, so the images in a strip may have different backgrounds.
    TColor mask = FOriginal->TransparentMode() == tmFixed ? FTransparentColor : clDefault;
    if (mask == clDefault) mask = static_cast<TColor>(ColorToRGB(FOriginal->Canvas()->Pixels(src * w, h - 1)));
    FIndexs[State] = FGlyphList->AddMasked(&work, mask);
  }
  return FIndexs[State];
}

// Works out both positions relative to a client area starting at 0, 0, and adds the client origin
// and the pressed offset at the end. Centring across the layout direction comes first, then Margin
// and Spacing settle the direction along it.
void TwwComboButtonGlyph::PlaceGlyphAndText(TCanvas* Canvas, const TRect& Client, const TPoint& Offset,
                                            const String& Caption, TButtonLayout Layout, int Margin, int Spacing,
                                            TPoint& GlyphPos, TRect& TextBounds, UINT TextFlags, bool Themed) {
  // Right-aligned text swaps the left and right layouts, so the button is mirrored for
  // right-to-left reading.
  if (TextFlags & DT_RIGHT) {
    if (Layout == blGlyphLeft)
      Layout = blGlyphRight;
    else if (Layout == blGlyphRight)
      Layout = blGlyphLeft;
  }
  TPoint clientSize{Client.right - Client.left, Client.bottom - Client.top};
  TPoint glyphSize{0, 0};
  if (!FOriginal->Empty()) glyphSize = TPoint{FOriginal->Width() / FNumGlyphs, FOriginal->Height()};
  TPoint textSize{0, 0};
  TextBounds = TRect{0, 0, clientSize.x, 0};
  if (!Caption.empty()) {
    // DT_CALCRECT only measures: it changes TextBounds to the size of the text and draws nothing.
    DrawText(Canvas->Handle(), Caption.c_str(), -1, &TextBounds, DT_CALCRECT | TextFlags);
    textSize = TPoint{TextBounds.right - TextBounds.left, TextBounds.bottom - TextBounds.top};
  }
  TPoint textPos;
  if (Layout == blGlyphLeft || Layout == blGlyphRight) {
    // The added 1 rounds an odd remainder up: a glyph 16 high in a client 23 high starts at (23 -
    // 16 + 1) / 2 = 4.
    GlyphPos.y = (clientSize.y - glyphSize.y + 1) / 2;
    textPos.y = (clientSize.y - textSize.y + 1) / 2;
  } else {
    GlyphPos.x = (clientSize.x - glyphSize.x + 1) / 2;
    textPos.x = (clientSize.x - textSize.x + 1) / 2;
  }
  // With only a glyph or only a caption there is no gap to keep. This also replaces a Spacing of
  // -1, so with a Margin of -1 the single item is centred below.
  if (textSize.x == 0 || glyphSize.x == 0) Spacing = 0;
  bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  int extent = horizontal ? clientSize.x : clientSize.y;
  int gExt = horizontal ? glyphSize.x : glyphSize.y;
  int tExt = horizontal ? textSize.x : textSize.y;
  if (Margin == -1) {
    // Both automatic: the free room is split into three equal parts. An extent of 100 with a glyph
    // of 16 and text of 24 leaves 60, so Margin and Spacing are 20 each.
    if (Spacing == -1) {
      Margin = (extent - gExt - tExt) / 3;
      Spacing = Margin;
    } else {
      // Fixed spacing: glyph, gap and text are centred as one block. For 80 with 16 + 4 + 30 the
      // margin is (80 - 50 + 1) / 2 = 15.
      Margin = (extent - (gExt + Spacing + tExt) + 1) / 2;
    }
  } else if (Spacing == -1) {
    // Fixed margin: the text is centred in the room left beyond the glyph. For 100 with a margin
    // of 10, a glyph of 16 and text of 24 the gap is (74 - 24) / 2 = 25.
    Spacing = ((extent - Margin - gExt) - tExt) / 2;
  }
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.x = Margin;
      textPos.x = GlyphPos.x + glyphSize.x + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.x = clientSize.x - Margin - glyphSize.x;
      textPos.x = GlyphPos.x - Spacing - textSize.x;
      break;
    case blGlyphTop:
      GlyphPos.y = Margin;
      textPos.y = GlyphPos.y + glyphSize.y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.y = clientSize.y - Margin - glyphSize.y;
      textPos.y = GlyphPos.y - Spacing - textSize.y;
      break;
  }
  GlyphPos.x += Client.left + Offset.x;
  GlyphPos.y += Client.top + Offset.y;
  // When Themed is set the caption stays where it is while the glyph still moves with the offset.
  int ox = Client.left + (Themed ? 0 : Offset.x), oy = Client.top + (Themed ? 0 : Offset.y);
  TextBounds = TRect{textPos.x + ox, textPos.y + oy, textPos.x + textSize.x + ox, textPos.y + textSize.y + oy};
}

void TwwComboButtonGlyph::DrawGlyph(TCanvas* Canvas, const TPoint& Pos, int State, bool Transparent) {
  int index = MakeStateImage(State);
  // Tested after MakeStateImage, which is what sets FGlyphList on first need.
  if (index < 0 || !FGlyphList) return;
  // The held-down state gets no background fill, because it would cover the dither that the button
  // paints before the glyph.
  if (!(Transparent || State == cbstExclusive)) {
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(TRect{Pos.x, Pos.y, Pos.x + FGlyphList->Width(), Pos.y + FGlyphList->Height()});
  }
  FGlyphList->Draw(Canvas, Pos.x, Pos.y, index);
}

void TwwComboButtonGlyph::DrawCaption(TCanvas* Canvas, const String& Caption, TRect Bounds, int State, UINT Flags) {
  Canvas->Brush()->SetStyle(bsClear);
  HDC dc = Canvas->Handle();
  UINT f = Flags | DT_CENTER | DT_VCENTER;
  if (State == cbstDisabled) {
    OffsetRect(&Bounds, 1, 1);
    Canvas->Font()->SetColor(clBtnHighlight);
    DrawText(dc, Caption.c_str(), -1, &Bounds, f);
    OffsetRect(&Bounds, -1, -1);
    Canvas->Font()->SetColor(clBtnShadow);
  }
  DrawText(dc, Caption.c_str(), -1, &Bounds, f);
}

// Returns the caption's rectangle in canvas coordinates; for an empty caption it has no width or
// height.
TRect TwwComboButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const String& Caption,
                                TButtonLayout Layout, int Margin, int Spacing, int State, bool Transparent,
                                UINT TextFlags, bool Themed) {
  TPoint pos;
  TRect text;
  PlaceGlyphAndText(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, pos, text, TextFlags, Themed);
  DrawGlyph(Canvas, pos, State, Transparent);
  if (!Caption.empty()) DrawCaption(Canvas, Caption, text, State, TextFlags);
  return text;
}

// ---------------------------------------------------------------------------
// The button

QUILLA_PUBLISHED(TwwComboButton,
  Property("AllowAllUp", &Self::AllowAllUp, &Self::SetAllowAllUp).Default(false),
  Property("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0),
  Property("Down", &Self::Down, &Self::SetDown).Default(false),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("Glyph", &Self::Glyph, &Self::SetGlyph),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(blGlyphLeft),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(-1),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs).Default(1),
  Property("Spacing", &Self::Spacing, &Self::SetSpacing).Default(4),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(true))

TwwComboButton::TwwComboButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TwwComboButtonGlyph>()) {
  FGlyph->OnChange = TNotifyEvent(this, &TwwComboButton::GlyphChanged);
  SetBounds(0, 0, 22, 23);
  // Capturing the mouse brings the moves and the release here even when the pointer has left the
  // button, which MouseMove and MouseUp count on. csOpaque is left out to match FTransparent,
  // which starts as true.
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetParentFont(true);
  SetColor(clBtnFace);
}

// The glyph holder is destroyed after this body, and must not reach the button by then.
TwwComboButton::~TwwComboButton() { FGlyph->OnChange = TNotifyEvent(); }

void TwwComboButton::GlyphChanged(TObject* /*Sender*/) { Invalidate(); }

void TwwComboButton::SetGlyph(TBitmap* Value) {
  FGlyph->SetGlyph(Value);
  Invalidate();
}

void TwwComboButton::SetNumGlyphs(TNumGlyphs Value) {
  if (Value > 4) Value = 4;
  if (Value <= 0 || Value == FGlyph->NumGlyphs()) return;
  FGlyph->SetNumGlyphs(Value);
  Invalidate();
}

void TwwComboButton::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  Invalidate();
}

void TwwComboButton::SetLayout(TButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TwwComboButton::SetMargin(int Value) {
  // -1 asks for an automatic margin; anything lower is ignored.
  if (Value == FMargin || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TwwComboButton::SetSpacing(int Value) {
  if (Value == FSpacing) return;
  FSpacing = Value;
  Invalidate();
}

void TwwComboButton::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  // An opaque control promises to fill its whole area, so the flag has to follow FTransparent.
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TwwComboButton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // The members of the new group must learn of this button: if it is down, the one held there so
  // far comes up.
  UpdateExclusive();
}

void TwwComboButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

// Outside a group a button can't stay down, so there the request becomes false. In a group, FDown
// and FState change together and the other members are told last.
void TwwComboButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Without AllowAllUp the held button can't be raised from here; it comes up when another member
  // goes down and CMButtonPressed clears FDown directly.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    if (FState == cbstUp) Invalidate();
    FState = cbstExclusive;
  } else {
    FState = cbstUp;
    Repaint();
  }
  // Sent after FDown is set, because the receivers ask the sender for Down().
  if (Value) UpdateExclusive();
}

// Tells the parent's controls about this button's state and AllowAllUp; each receiver compares the
// group number itself. Without a parent or a group nothing is sent.
void TwwComboButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage m(CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this));
  Parent()->Broadcast(m);
}

void TwwComboButton::CMButtonPressed(TMessage& Message) {
  if (static_cast<int>(Message.WParam) != FGroupIndex || FGroupIndex == 0) return;
  auto* sender = dynamic_cast<TwwComboButton*>(reinterpret_cast<TObject*>(Message.LParam));
  // The broadcast also comes back to the button that sent it, which must not raise itself.
  if (!sender || sender == this) return;
  // Two buttons of one group are down, so the one receiving the message gives way to the sender.
  if (sender->Down() && FDown) {
    FDown = false;
    FState = cbstUp;
    Invalidate();
  }
  // The whole group shares one AllowAllUp. The field is set directly, since SetAllowAllUp would
  // send another broadcast from each receiver.
  FAllowAllUp = sender->AllowAllUp();
}

void TwwComboButton::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
    Click();
    // Marks the key as handled, so the search for a matching accelerator ends here.
    Message.Result = 1;
  }
}

void TwwComboButton::CMEnabledChanged(TMessage& /*Message*/) {
  // FState still has its old value here and is only brought into line in Paint, so the image is
  // chosen by Enabled().
  FGlyph->MakeStateImage(Enabled() ? cbstUp : cbstDisabled);
  UpdateTracking();
  Repaint();
}

void TwwComboButton::Loaded() {
  TGraphicControl::Loaded();
  // Glyph and NumGlyphs have both been read by now, so the strip can be cut with its final count.
  FGlyph->MakeStateImage(Enabled() ? cbstUp : cbstDisabled);
}

void TwwComboButton::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }
void TwwComboButton::CMFontChanged(TMessage& /*Message*/) { Invalidate(); }

void TwwComboButton::CMSysColorChange(TMessage& /*Message*/) {
  // The stored disabled image contains the old system colours, so the images are dropped and made
  // again.
  FGlyph->ReleaseImages();
  FGlyph->MakeStateImage(FState);
  Invalidate();
}


void TwwComboButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (IsDesigning(this)) return;
  // A flat button doesn't light up while some control has the mouse captured, as during a drag
  // that passes over it.
  if (FFlat && !FMouseInControl && Enabled() && !GetCaptureControl()) {
    FMouseInControl = true;
    if (Enabled()) Repaint();
  }
}

void TwwComboButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (IsDesigning(this)) return;
  // While the button is pressed it stays hot even if the pointer leaves; MouseUp sorts this out
  // later.
  if (FFlat && FMouseInControl && Enabled() && !FDragging) {
    FMouseInControl = false;
    if (Enabled()) Invalidate();
  }
}

// The hot flag follows the control under the pointer (flat, enabled buttons).
void TwwComboButton::UpdateTracking() {
  if (!FFlat || !Enabled()) return;
  POINT p;
  GetCursorPos(&p);
  bool under = FindDragTarget(TPoint{p.x, p.y}, true) == this;
  // The enter and leave handlers act only on a change, so the flag is first set to the opposite of
  // what is wanted. With the pointer over the button it becomes false, and CMMouseEnter then sets
  // it to true and repaints.
  FMouseInControl = !under;
  TMessage m(under ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
  Dispatch(m);
}

void TwwComboButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A double click tells only a button held down.
  if (Shift.Contains(ssDouble) && FDown && OnDblClick) OnDblClick(this);
  // A button already held keeps cbstExclusive through the press; only a raised one shows the down
  // state.
  if (!FDown) {
    FState = cbstDown;
    Invalidate();
  }
  // Marks the press as begun here; MouseUp does nothing without it.
  FDragging = true;
}

namespace {
// The bottom edge counts as inside, the right edge does not.
bool InsideButton(TControl* C, int X, int Y) {
  return X >= 0 && X < C->ClientWidth() && Y >= 0 && Y <= C->ClientHeight();
}
}  // namespace

void TwwComboButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (FDragging) {
    // Dragging off the button shows it as it would be if released there, and coming back presses
    // it again. A held button looks the same in both places.
    int s = FDown ? cbstExclusive : cbstUp;
    if (InsideButton(this, X, Y)) s = FDown ? cbstExclusive : cbstDown;
    if (s != FState) {
      FState = s;
      Invalidate();
    }
  } else if (!FMouseInControl) {
    // Catches an enter that CMMouseEnter refused because the mouse was captured at that moment.
    UpdateTracking();
  }
}

void TwwComboButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  // Cleared before UpdateTracking runs, since CMMouseLeave ignores a button that is still being
  // dragged.
  FDragging = false;
  bool in = InsideButton(this, X, Y);
  if (FGroupIndex == 0) {
    FState = cbstUp;
    FMouseInControl = false;
    // If released outside, the last MouseMove has already invalidated the raised look.
    if (in) Invalidate();
  } else if (in) {
    // Toggles the held state. When AllowAllUp is off, SetDown refuses to raise a held button, so
    // clicking it again leaves it down.
    SetDown(!FDown);
    // SetDown invalidates only when coming from cbstUp, and after a press the state is cbstDown,
    // so the repaint is done here.
    if (FDown) Repaint();
  } else {
    if (FDown) FState = cbstExclusive;
    Repaint();
  }
  // Runs after the state is settled, so the click handler sees the new Down().
  if (in) Click();
  UpdateTracking();
}

// Brings FState into line with Enabled() first, then draws frame, dither and content in that
// order, each over the one before. Disabling the button also ends a press in progress; enabling it
// again brings back the held look if FDown is set.
void TwwComboButton::Paint() {
  if (!Enabled()) {
    FState = cbstDisabled;
    FDragging = false;
  } else if (FState == cbstDisabled) {
    FState = (FDown && FGroupIndex != 0) ? cbstExclusive : cbstUp;
  }
  TCanvas* c = Canvas();
  c->SetFont(Font());
  HDC dc = c->Handle();
  TRect r = ClientRect();
  bool pressed = FState == cbstDown || FState == cbstExclusive;
  if (FFlat) {
    if (pressed || (FMouseInControl && FState != cbstDisabled) || IsDesigning(this)) {
      // A flat button has an edge only while pressed, hot or in the designer. BF_MIDDLE also fills
      // the inside, which a transparent button must leave alone.
      DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (FTransparent ? 0 : BF_MIDDLE));
    } else if (!FTransparent) {
      c->Brush()->SetColor(Color());
      c->FillRect(r);
    }
    // Done whether or not an edge was drawn, so the content doesn't jump when the button becomes
    // hot.
    InflateRect(&r, -1, -1);
  } else {
    // DFCS_ADJUSTRECT shrinks r to the area inside the frame, which the dither and the layout
    // below use.
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
  }
  TPoint offset{0, 0};
  if (pressed) {
    offset = TPoint{1, 1};
    // A flat button under the pointer goes without the dither, so it still shows a hot look while
    // held.
    if (FState == cbstExclusive && !(FFlat && FMouseInControl)) {
      // The dither of a button held down.
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) c->SetPixels(x, y, ((x + y) & 1) ? clBtnHighlight : clBtnFace);
    }
  }
  if (Ellipsis && Glyph()->Empty() && Caption().empty()) {
    // Three dots in the middle.
    int s = std::max(1, ClientWidth() / 8);
    // Finds the left and top of the middle dot. For a flat button 22 wide, s is 22 / 8 = 2 and r
    // runs from 1 to 21, so cx is 10 and the dots start at 6, 10 and 14, each 2 wide with gaps of
    // 2. The pressed offset moves all three.
    int cx = r.left + (r.right - r.left) / 2 - 1 + offset.x, cy = r.top + (r.bottom - r.top) / 2 - 1 + offset.y;
    c->Brush()->SetColor(Enabled() ? clBlack : clBtnShadow);
    for (int dx : {-2 * s, 0, 2 * s}) c->FillRect(TRect{cx + dx, cy, cx + dx + s, cy + s});
    return;
  }
  // For right-to-left reading DT_RIGHT does more than align the text: it also makes
  // PlaceGlyphAndText swap the glyph's side.
  FGlyph->Draw(c, r, offset, Caption(), FLayout, FMargin, FSpacing, FState, FTransparent,
               UseRightToLeftReading() ? DT_RIGHT | DT_RTLREADING : 0u, false);
}
