/*
 * Draws a strip of picture tabs with scroll buttons and runs the panel that carries it. Painting
 * is also the layout pass: DrawTabs measures the captions and stores tab widths and the need for
 * scrolling, and the mouse code later tests clicks against those stored values. A choice by mouse,
 * key or code goes through the strip's SetTabIndex, which repaints and calls the owner's
 * TabActivated, where the events fire. The strip reads font, images and border colour from its
 * owner, so the owner repaints it when one of these changes. The owner has no strip until
 * SetupTopPanel has run.
 */
#include "SUITabControl.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"

namespace {

// Part Index of Count equal parts of Source, copied into Target.
void PartOf(TBitmap* Source, TBitmap* Target, int Index, int Count) {
  // Index counts from 1. GetBitmapFrame takes the count before the index, the reverse of the order
  // here. An empty source gives an empty target, so a picture from an earlier style cannot linger.
  if (!Source || Source->Empty()) {
    Target->SetSize(0, 0);
    return;
  }
  GetBitmapFrame(Source, Target, Count, Index);
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiTabControlTopPanel

QUILLA_PUBLISHED(TsuiTabControlTopPanel,
  Property("Tabs", &Self::Tabs, &Self::SetTabs),
  Property("TabIndex", &Self::TabIndex, &Self::SetTabIndex).Default(0),
  Property("LeftMargin", &Self::LeftMargin, &Self::SetLeftMargin).Default(10),
  Property("TabPosition", &Self::TabPosition, &Self::SetTabPosition).Default(suiTop),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme))

TsuiTabControlTopPanel::TsuiTabControlTopPanel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FOwner(dynamic_cast<TsuiTab*>(AOwner)),
      FTabs(std::make_unique<TStringList>()),
      FActiveTab(std::make_shared<TBitmap>()),
      FInactiveTab(std::make_shared<TBitmap>()),
      FTabLine(std::make_shared<TBitmap>()),
      FScrollButtons(std::make_shared<TBitmap>()) {
  // The strip draws its tabs itself, so it must not take child controls dropped on it in a
  // designer.
  FControlStyle.Exclude(csAcceptsControls);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  // -1 marks a tab that has not been measured by a paint yet; MouseDown stops its search there.
  FTabWidths.fill(-1);
  FTabVisible.fill(true);
  FTabs->Add("Tab1");
  // Hooked up only after the first tab is added, so the constructor does not call back into
  // itself.
  FTabs->OnChange = TNotifyEvent(this, &TsuiTabControlTopPanel::TabsChanged);
  SetTabStop(true);
}

// The handler is taken off first, so that nothing the list does while it is torn down can call
// into a panel that is already being destroyed.
TsuiTabControlTopPanel::~TsuiTabControlTopPanel() { FTabs->OnChange = TNotifyEvent(); }

void TsuiTabControlTopPanel::TabsChanged(TObject* /*Sender*/) { Invalidate(); }

void TsuiTabControlTopPanel::SetLeftMargin(int Value) {
  FLeftMargin = Value;
  Invalidate();
}

// An index outside the fixed array counts as hidden, so callers need no range check of their own.
bool TsuiTabControlTopPanel::TabVisible(int Index) const {
  return Index >= 0 && Index < SUI_TAB_MAX ? FTabVisible[static_cast<std::size_t>(Index)] : false;
}

void TsuiTabControlTopPanel::SetTabVisible(int Index, bool Value) {
  if (Index < 0 || Index >= SUI_TAB_MAX) return;
  FTabVisible[static_cast<std::size_t>(Index)] = Value;
  Invalidate();
}

int TsuiTabControlTopPanel::TabWidth(int Index) const {
  return Index >= 0 && Index < SUI_TAB_MAX ? FTabWidths[static_cast<std::size_t>(Index)] : -1;
}

// Loads pictures and colours for the style and derives the strip's height from them. It also
// serves as the general reload: SetFileTheme and SetTabPosition call it with the unchanged style,
// so it must not return early when Value equals the current one.
void TsuiTabControlTopPanel::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  TBitmap whole;
  const bool bottom = FTabPosition == suiBottom;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    // The skin's pictures, made once for every control of the file theme
    // (already in the format and the turn they are drawn in); a picture the
    // skin lacks leaves the one shown before.
    auto take = [](std::shared_ptr<TBitmap>& Target, std::shared_ptr<TBitmap> Picture) {
      if (Picture) Target = std::move(Picture);
    };
    take(FActiveTab, FFileTheme->SharedPicture(SKIN2_TABCONTROL, 1, 2, pf24bit, bottom));
    take(FInactiveTab, FFileTheme->SharedPicture(SKIN2_TABCONTROL, 2, 2, pf24bit, bottom));
    take(FTabLine, FFileTheme->SharedPicture(SKIN2_TABCONTROLLINE, 0, 0, pfDevice, bottom));
    // Unlike the tab pictures, missing scroll buttons do not keep the former ones but fall back to
    // the built-in DeepBlue set. A new bitmap is made for that, because the old one may be shared
    // with other controls.
    if (auto buttons = FFileTheme->SharedPicture(SKIN2_SCROLLBUTTON, 0, 0, pfDevice, false)) {
      FScrollButtons = std::move(buttons);
    } else {
      FScrollButtons = std::make_shared<TBitmap>();
      GetThemeBitmap(DeepBlue, SUI_THEME_SCROLLBUTTON_IMAGE, FScrollButtons.get());
    }
    FActiveFontColor = FFileTheme->GetColor(SKIN2_TABCONTROLACTIVEFONTCOLOR);
    FInactiveFontColor = FFileTheme->GetColor(SKIN2_TABCONTROLINACTIVEFONTCOLOR);
  } else {
    // The control's own pictures: those it showed may be shared.
    FActiveTab = std::make_shared<TBitmap>();
    FInactiveTab = std::make_shared<TBitmap>();
    FTabLine = std::make_shared<TBitmap>();
    FScrollButtons = std::make_shared<TBitmap>();
    GetThemeBitmap(style, SUI_THEME_TAB_IMAGE, &whole);
    PartOf(&whole, FActiveTab.get(), 1, 2);
    PartOf(&whole, FInactiveTab.get(), 2, 2);
    GetThemeBitmap(style, SUI_THEME_TABLINE_IMAGE, FTabLine.get());
    GetThemeBitmap(style, SUI_THEME_SCROLLBUTTON_IMAGE, FScrollButtons.get());
    FActiveFontColor = clBlack;
    FInactiveFontColor = clBlack;
    // Brings the built-in pictures into the same format and turn that the file theme was asked for
    // above, so DrawTabs need not know where they came from.
    FActiveTab->SetPixelFormat(pf24bit);
    FInactiveTab->SetPixelFormat(pf24bit);
    if (bottom) {
      RotateBitmap180(FActiveTab.get());
      RotateBitmap180(FInactiveTab.get());
      RotateBitmap180(FTabLine.get());
    }
  }
  // The picture holds four frames side by side: right button idle and hovered, then left button
  // idle and hovered. A picture 72 pixels wide gives buttons of 18.
  FScrollButtonWidth = FScrollButtons->Width() / 4;
  FScrollButtonHeight = FScrollButtons->Height();
  SetHeight(FActiveTab->Height() + FTabLine->Height());
  Invalidate();
}

void TsuiTabControlTopPanel::SetFileTheme(TsuiFileTheme* Value) {
  // The free notification is moved from the old theme to the new one, so that Notification hears
  // when the theme in use is destroyed and no dangling pointer stays behind.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiTabControlTopPanel::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // The pointer is cleared before anything else runs, and the style is reloaded only after the
  // base class is done. SetUIStyle then sees no theme and cannot ask the dying one for pictures.
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiTabControlTopPanel::SetTabPosition(TsuiTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  // The pictures are turned by 180 degrees for a bottom strip, so a change of edge means loading
  // them again.
  SetUIStyle(FUIStyle);
}

// Moves the choice to another tab. An unchanged index does nothing, an empty list sets -1, and an
// index out of range keeps the old choice and merely repaints. TabActivated is called only after
// FTabIndex holds the new value, so event handlers can read it.
void TsuiTabControlTopPanel::SetTabIndex(int Value) {
  if (Value == FTabIndex) return;
  int count = FTabs->Count();
  if (count == 0) {
    FTabIndex = -1;
    Invalidate();
    return;
  }
  if (Value < 0 || Value >= count) {
    Invalidate();
    return;
  }
  // Only a click in MouseDown sets FMouseChoice, so a choice made by code or by the Tab key is not
  // put to OnChanging. A refusal leaves index and scroll position untouched.
  if (FMouseChoice && FOwner && FOwner->OnChanging) {
    bool allow = true;
    FOwner->OnChanging(FOwner, allow);
    if (!allow) return;
  }
  FTabIndex = Value;
  // The scrolling itself waits for Paint, because the widths it depends on are known only while
  // drawing.
  FBringIntoView = true;
  Invalidate();
  if (FOwner) FOwner->TabActivated(FTabIndex);
  Invalidate();
}

// Lays out and draws in one pass, leaving FTabWidths, FScrollNeeded and FActiveTabHeight behind
// for the mouse code. The result is the index before the tab that was cut, or the last index when
// none was; an empty list gives -1.
int TsuiTabControlTopPanel::DrawTabs(TCanvas* ACanvas) {
  const int H = Height(), W = Width();
  const int BW = FScrollButtonWidth;
  const int AH = FActiveTab->Height(), IH = FInactiveTab->Height(), LH = FTabLine->Height();
  // R1 is the left edge of the two scroll buttons, R0 the wider limit when no buttons are needed.
  // With W = 200 and BW = 18, R1 is 162 and R0 is 190.
  const int R1 = W - 2 * BW - 2;
  const int R0 = W - 10;
  FActiveTabHeight = AH;
  TColor border = FOwner ? FOwner->BorderColor() : clBlack;
  ACanvas->Pen()->SetColor(border);
  ACanvas->Pen()->SetStyle(psSolid);
  int activeTop, activeBottom, inactiveTop, inactiveBottom;
  if (FTabPosition == suiTop) {
    if (!FTabLine->Empty()) ACanvas->StretchDraw(Rect(1, IH, W - 1, IH + LH), FTabLine.get());
    ACanvas->MoveTo(0, IH);
    ACanvas->LineTo(0, IH + LH);
    ACanvas->MoveTo(W - 1, IH);
    ACanvas->LineTo(W - 1, IH + LH);
    inactiveTop = 0;
    inactiveBottom = IH;
    // The active tab sits one pixel lower than the others and so covers the top row of the line,
    // which makes it look joined to the body. The bottom strip mirrors this by moving it one pixel
    // up.
    activeTop = 1;
    activeBottom = IH + 1;
  } else {
    if (!FTabLine->Empty()) ACanvas->StretchDraw(Rect(1, 0, W - 1, LH), FTabLine.get());
    ACanvas->MoveTo(0, 0);
    ACanvas->LineTo(0, LH);
    ACanvas->MoveTo(W - 1, 0);
    ACanvas->LineTo(W - 1, LH);
    inactiveTop = H - IH;
    inactiveBottom = H;
    activeTop = H - IH - 1;
    activeBottom = H - 1;
  }
  TFont* font = FOwner ? FOwner->Font() : Font();
  ACanvas->SetFont(font);
  TCustomImageList* images = FOwner ? FOwner->Images() : nullptr;
  const int count = std::min(FTabs->Count(), SUI_TAB_MAX);
  int x = FLeftMargin;
  int result = count - 1;
  bool cut = false;
  int shown = 0;
  int limit = R1;
  for (int i = 0; i < count; ++i) {
    auto slot = static_cast<std::size_t>(i);
    // Only the last tab of an unscrolled strip may use the room of the buttons: if it fits there,
    // none are shown. With the numbers above, a last tab ending at 180 stays whole, but any
    // earlier tab ending there is cut.
    limit = (i == count - 1 && FFirstShownTab == 0) ? R0 : R1;
    if (!FTabVisible[slot]) {
      FTabWidths[slot] = 0;
      continue;
    }
    if (cut) break;
    const String caption = FTabs->Strings(i);
    // 20 pixels of padding go around the text, and an image adds its own width plus 4. A caption
    // 45 pixels wide takes 65, or 85 with a 16-pixel image.
    int width = caption.empty() ? 80 : ACanvas->TextWidth(caption) + 20;
    int imageIndex = -1;
    if (images && FOwner) {
      imageIndex = FOwner->GetTabImageIndex(i);
      if (imageIndex >= 0 && imageIndex < images->Count()) width += images->Width() + 4;
      else imageIndex = -1;
    }
    FTabWidths[slot] = width;
    ++shown;
    // FFirstShownTab is a number of visible tabs to skip, not a tab index. With tab 1 hidden and a
    // value of 2, tabs 0 and 2 are skipped and drawing starts at tab 3.
    if (shown <= FFirstShownTab) continue;
    const bool active = i == FTabIndex;
    TRect r = active ? Rect(x, activeTop, x + width, activeBottom) : Rect(x, inactiveTop, x + width, inactiveBottom);
    bool thisCut = false;
    if (r.right > limit) {
      // A tab that passes either limit is cut at R1, since the buttons will now be drawn beyond
      // it.
      r.right = R1;
      cut = true;
      thisCut = true;
      result = i - 1;
      // Stores only the part that shows, so MouseDown does not take clicks beyond it for this tab.
      // A tab at x = 150 with width 60 and R1 = 162 keeps 12; one starting past R1 keeps 0.
      if (!active) FTabWidths[slot] = std::max(0, r.right - r.left);
    }
    if (r.right > r.left) {
      DrawThreePartOnColor(active ? FActiveTab.get() : FInactiveTab.get(), ACanvas, r, true, Color(), false);
    }
    ACanvas->Font()->SetColor(active ? FActiveFontColor : FInactiveFontColor);
    // Advances by the full width even for a cut tab, so x ends up past the limit and FScrollNeeded
    // comes out true.
    x += width;
    TRect textRect = r;
    if (imageIndex >= 0) {
      int ih = images->Height();
      images->Draw(ACanvas, r.left + 8, std::max(r.top + 1, (r.bottom - r.top - ih) / 2), imageIndex);
      textRect.left += images->Width() + 4;
    }
    ACanvas->Brush()->SetStyle(bsClear);
    String text = caption;
    if (thisCut) {
      // A cut caption is aligned left so that its beginning stays readable; centring is kept for
      // tabs shown whole.
      textRect.left += 10;
      textRect.right -= 4;
      ACanvas->TextRect(textRect, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfLeft});
    } else {
      ACanvas->TextRect(textRect, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfCenter});
    }
    if (active && FOwner && FOwner->PageDrawFocused() && HandleAllocated() && Focused()) {
      ACanvas->Brush()->SetStyle(bsSolid);
      ACanvas->DrawFocusRect(Rect(r.left + 8, r.top + 1, r.right - 8, r.bottom - 1));
    }
  }
  FScrollNeeded = (x > limit || cut) && count > 0;
  return result;
}

int TsuiTabControlTopPanel::ScrollButtonTop() const {
  const int H = Height(), BH = FScrollButtonHeight;
  // Centres the buttons, then shifts them 2 pixels towards the outer edge, away from the line.
  // With H = 30 and BH = 16 the top is 5 here and 9 for a bottom strip. Buttons too tall for that
  // are set flush with the outer edge.
  if (FTabPosition == suiTop) return BH + 4 < H ? (H - BH) / 2 - 2 : 0;
  return BH + 4 < H ? (H - BH) / 2 + 2 : H - BH;
}

int TsuiTabControlTopPanel::ScrollButtonAt(int X, int Y) {
  // The same test as in DrawScrollButtons, so buttons that are not drawn cannot be hit. A strip
  // already scrolled keeps them even if the remaining tabs fit, or there would be no way back.
  if (!FScrollNeeded && FFirstShownTab <= 0) return 0;
  const int W = Width(), BW = FScrollButtonWidth, BH = FScrollButtonHeight;
  const int top = ScrollButtonTop();
  const int right = W - BW - 2;
  TPoint p{X, Y};
  if (PointInRect(p, Rect(right, top, W - 2, top + BH))) return 1;
  if (PointInRect(p, Rect(right - BW, top, right, top + BH))) return -1;
  return 0;
}

// Must run after DrawTabs, which decides whether buttons are needed and leaves their room free.
void TsuiTabControlTopPanel::DrawScrollButtons(TCanvas* ACanvas) {
  if (!FScrollNeeded && FFirstShownTab <= 0) return;
  if (FScrollButtons->Empty()) return;
  int hover = 0;
  if (HandleAllocated()) {
    // Hovering is taken from the real cursor position at paint time. The result is remembered so
    // that MouseMove can tell when the picture is out of date.
    POINT p{};
    GetCursorPos(&p);
    TPoint c = ScreenToClient(TPoint{p.x, p.y});
    hover = ScrollButtonAt(c.x, c.y);
  }
  FHoverScrollButton = hover;
  const int top = ScrollButtonTop();
  const int right = Width() - FScrollButtonWidth - 2;
  TBitmap part;
  GetBitmapFrame(FScrollButtons.get(), &part, 4, hover == 1 ? 2 : 1);
  ACanvas->Draw(right, top, &part);
  GetBitmapFrame(FScrollButtons.get(), &part, 4, hover == -1 ? 4 : 3);
  ACanvas->Draw(right - FScrollButtonWidth, top, &part);
}

void TsuiTabControlTopPanel::PaintBackground(TCanvas* ACanvas) {
  if (FOwner && FOwner->Parent()) {
    HDC dc = ACanvas->Handle();
    int saved = SaveDC(dc);
    // Only the strip's own rectangle of the parent's painting is wanted.
    IntersectClipRect(dc, 0, 0, Width(), Height());
    // Shifts the parent's painting so that the part behind the strip lands at 0, 0: for a strip at
    // Top = 170, row 170 comes out as row 0. The clip is set before the shift because its
    // rectangle is in strip coordinates.
    OffsetViewportOrgEx(dc, -Left(), -Top(), nullptr);
    DrawParentImage(ACanvas, FOwner);
    RestoreDC(dc, saved);
    // RestoreDC changes the selected pen, brush and font without the canvas knowing, so the canvas
    // has to select its own again.
    ACanvas->Refresh();
  } else {
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(Rect(0, 0, Width(), Height()));
  }
}

// Composes the strip off screen and copies it to the window in one step, which avoids flicker
// while DrawTabs may run several times.
void TsuiTabControlTopPanel::Paint() {
  const int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  // The parent's painting goes into a bitmap of its own: drawing on a
  // canvas the parent has painted on costs more.
  TBitmap background;
  background.SetSize(W, H);
  PaintBackground(background.Canvas());
  TBitmap image;
  image.SetSize(W, H);
  TCanvas* c = image.Canvas();
  c->CopyRect(Rect(0, 0, W, H), background.Canvas(), Rect(0, 0, W, H));
  FHoverScrollButton = 0;
  const int count = FTabs->Count();
  // The list may have shrunk since the last paint, and MouseDown lets the value reach count; both
  // are brought back into range here.
  FFirstShownTab = std::clamp(FFirstShownTab, 0, std::max(0, count - 1));
  if (FBringIntoView) {
    // Scrolls until the chosen tab shows whole; each attempt starts again
    // from the background so that no earlier attempt shows through.
    int last = DrawTabs(c);
    // If tab 4 is chosen and the first pass ends whole at tab 2, the strip scrolls one tab at a
    // time until DrawTabs answers at least 4. The bound on count ends the loop even when the tab
    // is wider than the strip. The widths stored by the final pass are those on screen.
    while (last < FTabIndex && FFirstShownTab < count - 1) {
      ++FFirstShownTab;
      c->CopyRect(Rect(0, 0, W, H), background.Canvas(), Rect(0, 0, W, H));
      last = DrawTabs(c);
    }
    FBringIntoView = false;
  } else {
    DrawTabs(c);
  }
  DrawScrollButtons(c);
  Canvas()->CopyRect(Rect(0, 0, W, H), c, Rect(0, 0, W, H));
}

void TsuiTabControlTopPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int count = FTabs->Count();
  // The buttons are tested before the tabs, so a press on one scrolls and cannot also choose a
  // tab.
  int button = ScrollButtonAt(X, Y);
  if (button == -1) {
    FFirstShownTab = std::clamp(FFirstShownTab - 1, 0, count);
    Invalidate();
    return;
  }
  if (button == 1 && FScrollNeeded) {
    FFirstShownTab = std::clamp(FFirstShownTab + 1, 0, count);
    Invalidate();
    return;
  }
  // Retraces the layout of DrawTabs: same start, same skipping of hidden and scrolled-off tabs,
  // and the widths it stored. A change to the layout there has to be made here too.
  int x = FLeftMargin;
  int shown = 0;
  const int top = FTabPosition == suiTop ? 0 : Height() - FActiveTabHeight;
  for (int i = 0; i < std::min(count, SUI_TAB_MAX); ++i) {
    auto slot = static_cast<std::size_t>(i);
    if (!FTabVisible[slot]) continue;
    ++shown;
    if (shown <= FFirstShownTab) continue;
    int w = FTabWidths[slot];
    if (w == -1) break;
    if (X > x && X < x + w && Y > top && Y < top + FActiveTabHeight) {
      FMouseChoice = true;
      SetTabIndex(i);
      FMouseChoice = false;
      // Set again because SetTabIndex returns early when the tab is already active; a click on an
      // active tab that is cut off still scrolls it into view.
      FBringIntoView = true;
      Invalidate();
      return;
    }
    x += w;
  }
}

void TsuiTabControlTopPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  // Repaints only when the pointer enters, leaves or changes a scroll button, not on each mouse
  // move.
  if (FScrollNeeded && ScrollButtonAt(X, Y) != FHoverScrollButton) Invalidate();
}

void TsuiTabControlTopPanel::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomPanel::KeyDown(Key, Shift);
  if (Key != VK_TAB) return;
  const int count = std::min(FTabs->Count(), SUI_TAB_MAX);
  // The next tab that shows, after the last the first.
  for (int step = 1; step <= count; ++step) {
    // With 4 tabs and tab 3 active, step 1 gives 0. An index of -1 also leads to tab 0. The last
    // step comes back to the current tab, which SetTabIndex ignores; with no tabs the loop does
    // not run, so there is no division by zero.
    int i = (FTabIndex + step) % count;
    if (FTabVisible[static_cast<std::size_t>(i)]) {
      SetTabIndex(i);
      break;
    }
  }
  // Marks the key as handled, even when no other tab could be chosen.
  Key = 0;
}

void TsuiTabControlTopPanel::DblClick() {
  // The focus is taken before the double-click event fires. The check is needed because SetFocus
  // raises an error in the VCL for a control that cannot take it.
  if (CanFocus()) SetFocus();
  TCustomPanel::DblClick();
}

// Claims the background as erased: Paint covers the whole strip, and erasing first would only
// flicker.
void TsuiTabControlTopPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Asks Windows to deliver the Tab key here instead of using it to move the focus; KeyDown depends
// on this.
void TsuiTabControlTopPanel::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTTAB; }

// Serves both gaining and losing the focus. The base class goes first so that its focus handling
// is done before the repaint adds or removes the focus rectangle.
void TsuiTabControlTopPanel::WMFocusChange(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiTab

QUILLA_PUBLISHED(TsuiTab,
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("LeftMargin", &Self::LeftMargin, &Self::SetLeftMargin).Default(10),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("TabPosition", &Self::TabPosition, &Self::SetTabPosition).Default(suiTop),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("PageDrawFocused", &Self::PageDrawFocused, &Self::SetPageDrawFocused).Default(true),
  Property("OnTabActive", &Self::OnTabActive),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging))

TsuiTab::TsuiTab(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBorderStyle(bsNone);
  SetText(" ");
  SetHeight(80);
  SetParentFont(false);
  // Only stored, not applied: the strip comes from a virtual method of the concrete class, which
  // cannot be reached from this constructor. SetupTopPanel applies it later.
  FUIStyle = GetOwnerUIStyle(AOwner);
}

TsuiTab::~TsuiTab() = default;

// To be called once from the constructor of the concrete class, when its CreateTopPanel can be
// reached. Until then the setters merely store values or do nothing, which is why they test
// FTopPanel.
void TsuiTab::SetupTopPanel() {
  FTopPanel = CreateTopPanel();
  FTopPanel->SetParent(this);
  FTopPanel->OnClick = TNotifyEvent(this, &TsuiTab::StripClick);
  FTopPanel->OnDblClick = TNotifyEvent(this, &TsuiTab::StripDblClick);
  SetUIStyle(FUIStyle);
  PlaceTopPanel();
}

// The strip covers part of the control, so its clicks are passed on as the control's own.
void TsuiTab::StripClick(TObject* /*Sender*/) { Click(); }
void TsuiTab::StripDblClick(TObject* /*Sender*/) { DblClick(); }

// The strip alone keeps the margin; before it exists, its default of 10 is answered.
int TsuiTab::LeftMargin() const { return FTopPanel ? FTopPanel->LeftMargin() : 10; }

void TsuiTab::SetLeftMargin(int Value) {
  if (FTopPanel) FTopPanel->SetLeftMargin(Value);
}

void TsuiTab::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  if (!FTopPanel) return;
  // The strip gets the theme before the style, so that its last reload works with both new values.
  FTopPanel->SetFileTheme(FFileTheme);
  FTopPanel->SetUIStyle(FUIStyle);
  ApplyUIStyle(FUIStyle, FFileTheme);
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    FTopPanel->SetColor(FFileTheme->GetColor(SKIN2_FORMCOLOR));
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    SetColor(FFileTheme->GetColor(SKIN2_FORMCOLOR));
  } else {
    FTopPanel->SetColor(GetThemeColor(style, SUI_THEME_CONTROL_BACKGROUND_COLOR));
    // A style brings its own border colour and replaces one set through SetBorderColor.
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    SetColor(style == WinXP ? clWhite : GetThemeColor(style, SUI_THEME_CONTROL_BACKGROUND_COLOR));
  }
  // New pictures can change the strip's height, so it is placed again, and the children are
  // realigned because AdjustClientRect counts that height.
  PlaceTopPanel();
  Realign();
  Invalidate();
  FTopPanel->Invalidate();
}

void TsuiTab::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiTab::ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme) { BroadcastUIStyle(this, Style, FileTheme); }

void TsuiTab::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  BorderColorChanged();
  Invalidate();
  // The strip draws the ends of its line in this colour, read from here at each paint.
  if (FTopPanel) FTopPanel->Invalidate();
}

void TsuiTab::SetTabPosition(TsuiTabPosition Value) {
  FTabPosition = Value;
  if (!FTopPanel) return;
  FTopPanel->SetTabPosition(Value);
  // The strip has reloaded its pictures by now, so its height is final and the bottom position can
  // be worked out from it.
  PlaceTopPanel();
  Realign();
  Invalidate();
}

void TsuiTab::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  // Images count towards the tab widths, so the strip has to lay itself out again.
  if (FTopPanel) FTopPanel->Invalidate();
}

void TsuiTab::SetPageDrawFocused(bool Value) {
  FPageDrawFocused = Value;
  if (FTopPanel) FTopPanel->Invalidate();
}

void TsuiTab::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  if (fileThemeGone) FFileTheme = nullptr;
  if (Operation == opRemove && AComponent && AComponent == FImages) {
    // The image list belongs to someone else; forgetting it here keeps the strip's next paint from
    // using a destroyed list.
    FImages = nullptr;
    if (FTopPanel) FTopPanel->Invalidate();
  }
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiTab::SelectTab(int TabIndex) {
  if (FTopPanel) FTopPanel->SetTabIndex(TabIndex);
}

void TsuiTab::TabActivated(int TabIndex) {
  // While the form is being loaded, index changes are restored values and not choices, so no
  // events fire.
  if (ComponentState().Contains(csLoading)) return;
  if (OnTabActive) OnTabActive(this, TabIndex);
  if (OnChange) OnChange(this);
}

// The strip keeps the height its pictures gave it and takes the control's full width.
void TsuiTab::PlaceTopPanel() {
  if (!FTopPanel) return;
  int h = FTopPanel->Height();
  if (FTabPosition == suiTop) FTopPanel->SetBounds(0, 0, Width(), h);
  else FTopPanel->SetBounds(0, Height() - h, Width(), h);
}

void TsuiTab::Resize() {
  PlaceTopPanel();
  TCustomPanel::Resize();
}

void TsuiTab::AdjustClientRect(TRect& Rect) {
  // Starts from the full client area and ignores the rectangle passed in. A control of 200 by 100
  // with a 30-pixel strip on top leaves its children 3, 33 to 197, 97.
  Rect = ClientRect();
  int strip = FTopPanel ? FTopPanel->Height() : 0;
  Rect.left += 3;
  Rect.right -= 3;
  if (FTabPosition == suiTop) {
    Rect.top += strip + 3;
    Rect.bottom -= 3;
  } else {
    Rect.top += 3;
    Rect.bottom -= strip + 3;
  }
}

void TsuiTab::Paint() {
  TCanvas* c = Canvas();
  TRect body = ClientRect();
  int strip = FTopPanel ? FTopPanel->Height() : 0;
  if (FTabPosition == suiTop) body.top += strip;
  else body.bottom -= strip;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(body);
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetStyle(psSolid);
  if (FTabPosition == suiTop) {
    // The frame stays open towards the strip, whose line picture closes it. It starts one row
    // above the body to meet the strip's side lines; LineTo leaves out its end point, so the right
    // side stops at body.top.
    c->MoveTo(0, body.top - 1);
    c->LineTo(0, body.bottom - 1);
    c->LineTo(body.right - 1, body.bottom - 1);
    c->LineTo(body.right - 1, body.top - 1);
  } else {
    c->MoveTo(body.right - 1, body.bottom - 1);
    c->LineTo(body.right - 1, body.top);
    c->LineTo(0, body.top);
    c->LineTo(0, body.bottom);
  }
}

// Paint fills the body and the strip paints its own area, so no erasing is needed.
void TsuiTab::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TsuiTab::CMFontChanged(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  // The strip measures and draws its captions with this control's font.
  if (FTopPanel) FTopPanel->Invalidate();
}

// The strip shows the control's cursor too.
void TsuiTab::CMCursorChanged(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  if (FTopPanel) FTopPanel->SetCursor(Cursor());
}
