// What the data-aware edit shows beyond its text: the button group at the
// right edge, the image at the left, the flat border, the required mark,
// its own painting of right- and centre-aligned text, its height and tool
// tips; and the drop-down of the texts it posted before.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEhUtils.h"
#include "comctl/StdCtlCommon.h"
#include "rtl/Utf8.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

// Lays out and paints around the text of a native edit window, and routes its messages. Button
// changes and resizing lead to RebuildButtonControls, which sets FButtonWidth; CreateWnd sets
// FImageWidth. The area functions, the format rectangle, hit testing and painting work from these
// two widths, so they have to be current before ApplyFormatRect runs. WndProc is the entry for
// input: it offers a message to the in-place holder, then to the open list of remembered texts,
// then to its own cases and the base class. Typed changes end in UserTextChanged, which opens or
// closes that list through FMRUList.
QUILLA_IMPLEMENT_CLASS(TMRUListboxEh)
QUILLA_IMPLEMENT_CLASS(TToolTipsWindow)

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  // AData carries the font that the edit puts into HintData on CM_HINTSHOW. It has to be assigned
  // before the base class measures, or the tip would be sized for another font than the one it
  // draws with.
  if (AData) Font()->Assign(static_cast<TFont*>(AData));
  return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}

// ===========================================================================
// Buttons.

void TCustomDBEditEh::InitButtons() {
  FEditButton.reset(NewEditButton());
  FEditButton->EditControl = this;
  FEditButton->OnChangeNotify = TNotifyEvent(this, &TCustomDBEditEh::ButtonsChanged);
  // The old collection is disconnected before it is replaced, so that its teardown cannot call
  // ButtonsChanged on a half-built edit.
  if (FEditButtons) FEditButtons->OnChangeNotify = TNotifyEvent();
  FEditButtons.reset(NewEditButtons());
  FEditButtons->OnChangeNotify = TNotifyEvent(this, &TCustomDBEditEh::ButtonsChanged);
}

// The bounds are placeholders: RebuildButtonControls sets the real ones. The edit is both owner
// and parent.
TEditButtonControlEh* TCustomDBEditEh::NewButtonControl() {
  auto* b = new TEditButtonControlEh(this);
  b->SetBounds(0, 0, 10, 17);
  b->SetVisible(true);
  b->SetParent(this);
  return b;
}

void TCustomDBEditEh::ButtonsChanged(TObject*) {
  // Without a window there is nothing to lay out; CreateWnd runs the same steps later. The rebuild
  // comes first because ApplyFormatRect needs the new FButtonWidth, and the repaint is asked for
  // here because setting the rectangle does not redraw.
  if (!HandleAllocated()) return;
  RebuildButtonControls();
  SyncButtonControls();
  ApplyFormatRect();
  Invalidate();
}

namespace {
// Such a frame is drawn inside the client area by PaintWindow, so the area functions have to leave
// one pixel for it themselves.
bool NewStyleFrame(TCustomEdit* E) { return !E->Ctl3D() && E->BorderStyle() == bsSingle; }
}  // namespace

// Works in client coordinates. Without the inner frame, a client width of 200 and FButtonWidth 17
// give 183 to 200; right-to-left reading shifts that by -183, to 0 to 17.
TRect TCustomDBEditEh::ButtonArea() {
  const int cw = ClientWidth(), ch = ClientHeight();
  TRect r = NewStyleFrame(this) ? TRect{cw - FButtonWidth - 1, 1, cw - 1, ch - 1} : TRect{cw - FButtonWidth, 0, cw, ch};
  if (UseRightToLeftAlignment()) OffsetRect(&r, -(cw - FButtonWidth), 0);
  return r;
}

// The rectangle for the edit's own text painting, between image and buttons. With a width of 200,
// image 20, buttons 17 and no inner frame it runs from 20 to 182; right-to-left shifts it by 17 -
// 20 = -3, to 17 to 179, since the two sides change places.
TRect TCustomDBEditEh::TextRectOfPaint() {
  const int cw = ClientWidth(), ch = ClientHeight();
  TRect r = NewStyleFrame(this) ? TRect{FImageWidth + 1, 1, cw - FButtonWidth - 2, ch - 1}
                                : TRect{FImageWidth, 0, cw - FButtonWidth - 1, ch};
  if (UseRightToLeftAlignment()) OffsetRect(&r, FButtonWidth - FImageWidth, 0);
  return r;
}

TRect TCustomDBEditEh::ImageArea() {
  TRect r{0, 0, FImageWidth, ClientHeight()};
  if (UseRightToLeftAlignment()) OffsetRect(&r, ClientWidth() - FImageWidth, 0);
  return r;
}

// Gives what is left of the client area beside the buttons and the image. The format rectangle,
// the required mark and the tool tip test all measure against it. The image counts only while it
// is visible and has a list.
void TCustomDBEditEh::ComputeEditRect(TRect& R) {
  const bool rtl = UseRightToLeftAlignment();
  R = rtl ? TRect{FButtonWidth, 0, ClientWidth(), ClientHeight()}
          : TRect{0, 0, ClientWidth() - FButtonWidth, ClientHeight()};
  if (FEditImage->Visible() && FEditImage->Images()) {
    if (rtl) R.right -= FImageWidth;
    else R.left += FImageWidth;
  }
}

void TCustomDBEditEh::ApplyFormatRect() {
  if (!HandleAllocated()) return;
  TRect r;
  ComputeEditRect(r);
  // A pixel in from the frame, as the window's own text sits.
  RECT rc{r.left + 1, r.top + 1, std::max<LONG>(r.left + 1, r.right - 1), r.bottom};
  // EM_SETRECTNP sets the rectangle without redrawing. The right side computed above is held at or
  // beyond the left one, so buttons wider than the client area cannot turn the rectangle inside
  // out. The caret is scrolled into view afterwards, against the new rectangle.
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rc));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

// Copies one button's settings to its control and separator, and lowers MinHeight to the height
// this button wants. Positions are left to RebuildButtonControls, which needs the widths of the
// whole row first.
void TCustomDBEditEh::ApplyButtonToControl(int Index, TEditButtonEh* Button, int AvailableHeight, int& MinHeight) {
  TEditButtonControlEh* c = FButtonControls[Index].second;
  TShape* line = FButtonControls[Index].first;
  c->SetVisible(Button->Visible());
  c->SetEnabled(Button->Enabled());
  c->SetStyle(Button->Style());
  c->SetGlyph(Button->Glyph());
  c->SetNumGlyphs(Button->NumGlyphs());
  c->SetHint(Button->Hint());
  c->SetFlat(FFlat);
  int width = 0;
  if (Button->Visible()) {
    MeasureToolCtrls();
    // A width set on the button wins; otherwise a flat edit takes the flat button width and a
    // raised one the system's scroll bar width. A hidden button keeps width 0 and so takes no room
    // in the row.
    width = Button->Width() > 0 ? Button->Width() : FFlat ? FlatEditButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
    int height = AvailableHeight;
    // A button more than one and a half times as tall as wide gets a height derived from its width
    // instead. For width 17 the limit is (51 + 1) / 2 = 26: with 26 pixels available it fills
    // them, with 27 it does not.
    if (AvailableHeight > (width * 3 + 1) / 2) height = EditButtonHeightFor(width, FFlat);
    MinHeight = std::min(MinHeight, height);
  }
  c->SetWidth(width);
  const bool lineVisible = Button->Visible() && FFlat;
  line->SetVisible(lineVisible);
  line->SetWidth(lineVisible ? 1 : 0);
  c->OnDown = TButtonDownEventEh(this, &TCustomDBEditEh::ButtonDownHandler);
  c->OnClick = TNotifyEvent(this, &TCustomDBEditEh::ButtonClickHandler);
  c->OnMouseMove = TMouseMoveEvent(this, &TCustomDBEditEh::ButtonMouseMoveHandler);
  c->OnMouseUp = TMouseEvent(this, &TCustomDBEditEh::ButtonMouseUpHandler);
  // The handlers find their button through this Tag: 0 is the main button, i is item i - 1 of
  // FEditButtons. SyncButtonControls relies on the same order of the vector.
  c->Tag = Index;
}

// Keeps one pair of separator and control for the main button and one for each item, sets them up,
// then places them and stores the total width. Existing pairs are reused, so a resize does not
// recreate windows.
void TCustomDBEditEh::RebuildButtonControls() {
  const int n = FEditButtons->Count();
  int minHeight = std::numeric_limits<int>::max();
  // FButtonWidth may still be the old one here. Only top and bottom of the area are used, and they
  // do not depend on it.
  const TRect area = ButtonArea();
  const int available = area.bottom - area.top;
  // Surplus pairs go from the back, so the main button's pair at index 0 stays.
  while (static_cast<int>(FButtonControls.size()) > n + 1) {
    delete FButtonControls.back().second;
    delete FButtonControls.back().first;
    FButtonControls.pop_back();
  }
  while (static_cast<int>(FButtonControls.size()) < n + 1) {
    TEditButtonControlEh* c = NewButtonControl();
    auto* line = new TShape(this);
    line->SetParent(this);
    line->SetVisible(false);
    FButtonControls.emplace_back(line, c);
  }
  ApplyButtonToControl(0, FEditButton.get(), available, minHeight);
  for (int i = 0; i < n; ++i) ApplyButtonToControl(i + 1, FEditButtons->Items(i), available, minHeight);
  // The maximum is still there when no button is visible; the full height then stands in for it.
  if (minHeight == std::numeric_limits<int>::max()) minHeight = available;
  // From the right edge leftwards, the last item first: the main button
  // ends up leftmost, each button with its separator to its left.
  const bool rtl = UseRightToLeftAlignment();
  // x is the inner edge of what has been placed so far. In a flat edit 200 wide, with a main
  // button and one item of 17 each, the item goes to 183, its line to 182, the main button to 165
  // and its line to 164, so FButtonWidth becomes 36.
  int x = rtl ? 0 : ClientWidth();
  for (int i = n; i >= 0; --i) {
    TEditButtonControlEh* c = FButtonControls[i].second;
    TShape* line = FButtonControls[i].first;
    const int w = c->Width();
    if (rtl) {
      c->SetBounds(x, area.top, w, minHeight);
      x += w;
      line->SetBounds(x, area.top, line->Width(), minHeight);
      x += line->Width();
    } else {
      c->SetBounds(x - w, area.top, w, minHeight);
      x -= w;
      line->SetBounds(x - line->Width(), area.top, line->Width(), minHeight);
      x -= line->Width();
    }
  }
  FButtonWidth = rtl ? x : ClientWidth() - x;
}

// Narrows the enabled state that ApplyButtonToControl took from the button alone: a disabled edit
// disables its buttons too. While the border is inactive the separators take the edit's own colour
// and so vanish into the background. The vector has to match the collection when this runs.
void TCustomDBEditEh::SyncButtonControls() {
  for (size_t i = 0; i < FButtonControls.size(); ++i) {
    TEditButtonEh* b = i == 0 ? FEditButton.get() : FEditButtons->Items(static_cast<int>(i) - 1);
    FButtonControls[i].second->SetEnabled(Enabled() && b->Enabled());
    FButtonControls[i].second->SetActive(FBorderActive);
    FButtonControls[i].first->Pen()->SetColor(FBorderActive ? clBtnFace : Color());
  }
}

// Runs in a fixed order: take the focus, swallow a press that belongs to a closing menu, let the
// event handler act, then show the button's menu or, for the main button, open the list. A handler
// that sets Handled stops the last two.
void TCustomDBEditEh::ButtonDownHandler(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  auto* control = dynamic_cast<TEditButtonControlEh*>(Sender);
  if (!control) return;
  if (CanFocus() && !Focused()) SetFocus();
  Handled = false;
  // The press that closed the button's own drop-down menu does nothing more.
  MSG pending{};
  // The message is posted further down, once the menu has closed, with the button's index in
  // wParam. A press on the same button while it still waits in the queue is swallowed, and
  // removing it keeps the next press from being swallowed too. If the queue delivers it first,
  // WndProc just answers it.
  if (HandleAllocated() &&
      PeekMessage(&pending, Handle(), PendingButtonMessageEh, PendingButtonMessageEh, PM_NOREMOVE) &&
      pending.wParam == static_cast<WPARAM>(control->Tag)) {
    PeekMessage(&pending, Handle(), PendingButtonMessageEh, PendingButtonMessageEh, PM_REMOVE);
    return;
  }
  const int index = control->Tag;
  TEditButtonEh* button = index == 0 ? FEditButton.get() : FEditButtons->Items(index - 1);
  if (index == 0) {
    if (OnButtonDown) OnButtonDown(Sender, TopButton, AutoRepeat, Handled);
  } else if (button->OnDown) {
    button->OnDown(Sender, TopButton, AutoRepeat, Handled);
  }
  if (Handled) return;
  if (TPopupMenu* menu = button->DropdownMenu()) {
    TPoint p = control->ClientToScreen(TPoint{0, control->Height()});
    if (menu->Alignment == paRight) p.x += control->Width();
    menu->Popup(p.x, p.y);
    PostMessage(Handle(), PendingButtonMessageEh, static_cast<WPARAM>(index), 0);
    // The menu took over the mouse, so the control is sent the button release itself, at a point
    // outside its area, to end its press.
    control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-1), static_cast<WORD>(-1)));
    return;
  }
  // A main button with an action leaves the work to that action on the click; only one without
  // opens the list on the press.
  if (index == 0 && !button->Action()) ButtonPressed(!TopButton);
}

void TCustomDBEditEh::ButtonPressed(bool /*IsDown*/) {
  // An up-down button has no list, and a second press on an open list leaves the closing to the
  // click handler.
  if (FEditButton->Style() == ebsUpDownEh || FDroppedDown) return;
  OpenList();
  // The click that ends this same press must not close the list again. First press: opened, flag
  // set; its click: flag cleared, list stays. Second press: nothing; its click: the list closes.
  FNoClickCloseUp = true;
}

void TCustomDBEditEh::OpenList() {
  if (!FButtonControls.empty()) FButtonControls[0].second->SetHeldDown(true);
  FDroppedDown = true;
  // The remembered texts would otherwise stay open beside the main list.
  if (FMRUList->IsDroppedDown) FMRUList->NotifyCloseUp(false);
}

void TCustomDBEditEh::CloseList(bool /*Accept*/) {
  if (!FButtonControls.empty()) FButtonControls[0].second->SetHeldDown(false);
  FDroppedDown = false;
}

void TCustomDBEditEh::ButtonClickHandler(TObject* Sender) {
  auto* control = dynamic_cast<TEditButtonControlEh*>(Sender);
  if (!control) return;
  bool handled = false;
  const int index = control->Tag;
  if (index == 0) {
    FEditButton->ExecuteClick(Sender, handled);
    if (!handled && OnButtonClick) OnButtonClick(Sender, handled);
  } else {
    FEditButtons->Items(index - 1)->ExecuteClick(Sender, handled);
  }
  // Only a click on the main button closes the list, and only if no handler took the click and the
  // list was not opened by this very press. The flag is spent either way.
  if (!handled && FDroppedDown && !FNoClickCloseUp && index == 0) CloseList(false);
  FNoClickCloseUp = false;
}

void TCustomDBEditEh::ButtonMouseMoveHandler(TObject*, TShiftState, int, int) {}

void TCustomDBEditEh::ButtonMouseUpHandler(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  auto* c = dynamic_cast<TControl*>(Sender);
  // A release outside the button brings no click to clear the flag, so it is cleared here;
  // otherwise the next click would fail to close the list.
  if (c && (X < 0 || Y < 0 || X >= c->ClientWidth() || Y >= c->ClientHeight())) FNoClickCloseUp = false;
}

// ===========================================================================
// Border, image, height, painting.

void TCustomDBEditEh::UpdateBorderActive() {
  // Properties are still arriving while loading; CreateWnd calls this again. After that the frame
  // is active at design time, with the focus, under the mouse, or when it is set to show
  // permanently, and only a change of that state repaints.
  if (ComponentState().Contains(csLoading)) return;
  const bool active =
      ComponentState().Contains(csDesigning) || FFocused || Focused() || FMouseAbove || FAlwaysShowBorder;
  if (active == FBorderActive) return;
  FBorderActive = active;
  if (FFlat && Ctl3D() && BorderStyle() == bsSingle && HandleAllocated()) PaintFlatFrame(nullptr, active);
  SyncButtonControls();
}

// Paints two rings in window coordinates: the outer one sunken when active and plain when not, the
// inner one plain. A null DC means that the window's own is fetched and released here; a DC passed
// in stays the caller's.
void TCustomDBEditEh::PaintFlatFrame(HDC DC, bool Active) {
  if (!HandleAllocated() || !Ctl3D() || BorderStyle() != bsSingle) return;
  const bool own = !DC;
  if (own) DC = GetWindowDC(Handle());
  RECT wr;
  GetWindowRect(Handle(), &wr);
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (Active) DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT);
  else FrameRect(DC, &r, face);
  InflateRect(&r, -1, -1);
  FrameRect(DC, &r, face);
  if (own) ReleaseDC(Handle(), DC);
}

void TCustomDBEditEh::SetAlwaysShowBorder(bool Value) {
  if (Value == FAlwaysShowBorder) return;
  FAlwaysShowBorder = Value;
  UpdateBorderActive();
}

void TCustomDBEditEh::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  // Button widths, separators, height and frame all depend on the flat setting, and creating the
  // window anew runs through all of them in CreateWnd.
  RecreateWnd();
}

void TCustomDBEditEh::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  // An edit window cannot change between one line and several after its creation, so CreateParams
  // has to run again.
  RecreateWnd();
}

void TCustomDBEditEh::SetHighlightRequired(bool Value) {
  if (Value == FHighlightRequired) return;
  FHighlightRequired = Value;
  Invalidate();
}

void TCustomDBEditEh::SetShowHint(bool Value) {
  if (Value == FOwnShowHint) return;
  FOwnShowHint = Value;
  SyncShowHint();
}

void TCustomDBEditEh::SetTooltips(bool Value) {
  if (Value == FTooltips) return;
  FTooltips = Value;
  SyncShowHint();
}

// The control's real hint flag must be on for either purpose, since without it no CM_HINTSHOW
// arrives. FOwnShowHint keeps the caller's wish apart, so that CM_HINTSHOW can hold back the
// ordinary hint when only tool tips are wanted.
void TCustomDBEditEh::SyncShowHint() { TControl::SetShowHint(FTooltips || FOwnShowHint); }

void TCustomDBEditEh::SetEditAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  SyncFixedHeight();
}

void TCustomDBEditEh::SyncFixedHeight() {
  if (FAutoSize && BorderStyle() == bsSingle) {
    FControlStyle.Include(csFixedHeight);
    FitHeight();
  } else {
    FControlStyle.Exclude(csFixedHeight);
  }
}

void TCustomDBEditEh::FitHeight() {
  if (!HandleAllocated()) return;
  // With a system border of 1 pixel, a raised edit adds 8, a flat one 6, and one without Ctl3D 6
  // or 4. A flat edit with a 13 pixel font is thus 19 high, and 22 if a 16 pixel image sets the
  // height.
  const int extra = ((Ctl3D() ? 8 : 6) - (FFlat ? 2 : 0)) * GetSystemMetrics(SM_CYBORDER);
  int textHeight = ScreenFontHeight(Font());
  if (FEditImage->Visible() && FEditImage->Images() && FEditImage->UseImageHeight())
    textHeight = std::max(textHeight, FEditImage->Images()->Height());
  SetHeight(extra + textHeight);
}

void TCustomDBEditEh::RefreshImageIndex() {
  if (!FEditImage->Visible() || !FEditImage->Images()) return;
  // Later sources override earlier ones: the base index, then a numeric value rounded to the
  // nearest whole number (2.6 gives image 3), then the event.
  int i = BaseImageIndex();
  const Variant v = Value();
  if (v.IsNumeric()) i = static_cast<int>(std::lround(v.AsDouble()));
  if (OnGetImageIndex) OnGetImageIndex(this, i);
  FEditImage->SetImageIndex(i);
}

void TCustomDBEditEh::PaintImage(HDC DC) {
  if (!FEditImage->Visible() || !FEditImage->Images() || FEditImage->ImageIndex() < 0) return;
  TRect r = ImageArea();
  // The 4 pixels that CreateWnd adds to the image's width are taken off again here, two on either
  // side.
  InflateRect(&r, -2, -1);
  DrawListImage(DC, r, FEditImage->Images(), false, FEditImage->ImageIndex());
}

String TCustomDBEditEh::TextForPaint() {
  if (ComponentState().Contains(csDesigning) && !FDataLink->IsReady()) return Name();
  // A paint copy shows the field's current record, which the window's text need not hold. The
  // window applies its letter case only to its own text, so here it is applied by hand.
  if (FControlState.Contains(csPaintCopy) && Field()) {
    String s = Field()->DisplayText();
    if (CharCase() == ecUpperCase) s = AnsiUpperCase(s);
    else if (CharCase() == ecLowerCase) s = AnsiLowerCase(s);
    return s;
  }
  return EditText();
}

void TCustomDBEditEh::DrawRequiredMark(TCanvas* Canvas) {
  bool draw = false;
  if (FHighlightRequired && FDataLink->IsReady()) {
    // Without a field, a null value or empty text counts as missing. With one, the mark appears
    // only while the data set is being edited or inserted into and the required field is null.
    if (IsUnbound()) {
      draw = Value().IsNull() || Text().empty();
    } else if (TField* f = Field()) {
      TDataSet* d = f->DataSet();
      draw = d && (d->State() == dsEdit || d->State() == dsInsert) && f->Required && f->IsNull();
    }
  }
  // The event comes last and can turn the mark on as well as off, even when highlighting is
  // disabled.
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
  if (!draw) return;
  TRect r;
  ComputeEditRect(r);
  Canvas->Pen()->SetColor(clRed);
  Canvas->Pen()->SetStyle(psDot);
  Canvas->MoveTo(r.left + 2, ClientHeight() - 1);
  Canvas->LineTo(r.right - 3, ClientHeight() - 1);
  // The canvas is shared with the other painting, so the dotted style must not remain in it.
  Canvas->Pen()->SetStyle(psSolid);
}

void TCustomDBEditEh::PaintWindow(HDC DC) {
  // From here on al means the side on the screen: right-to-left reading swaps left and right,
  // while centre stays.
  TAlignment al = Alignment();
  if (UseRightToLeftAlignment()) {
    if (al == taLeftJustify) al = taRightJustify;
    else if (al == taRightJustify) al = taLeftJustify;
  }
  const TCanvasOnDCEh bound(FCanvas.get(), DC);
  TCanvas* c = FCanvas.get();
  // The native window paints while the text is left-aligned, being edited or wrapped. A paint
  // copy, or an edit without ready data at design time, is drawn by hand in any alignment, because
  // its text differs from the window's.
  const bool normal = (al == taLeftJustify || FFocused || Focused() || FWordWrap) &&
                      !FControlState.Contains(csPaintCopy) &&
                      !(ComponentState().Contains(csDesigning) && !FDataLink->IsReady());
  if (normal) {
    TCustomMaskEdit::PaintWindow(DC);
    PaintImage(DC);
    DrawRequiredMark(c);
    return;
  }
  // Right or centre alignment while not being edited: drawn here.
  c->Font()->Assign(Font());
  TRect r = ClientRect();
  if (BorderStyle() == bsSingle && !Ctl3D()) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    InflateRect(&r, -1, -1);
  }
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  r = TextRectOfPaint();
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  String s = TextForPaint();
  // One mark per character, not per byte: a text of three two-byte letters shows three marks.
  if (PasswordChar()) s = String(Utf8Count(s), PasswordChar());
  const int margin = BorderStyle() == bsNone ? 0 : Ctl3D() ? 1 : 2;
  const int xMargin = margin + 1;
  int x = xMargin;
  const int w = c->TextWidth(s);
  // In a Ctl3D edit 200 wide with 17 pixels of buttons, r.right is 182 and xMargin 2, so a text 50
  // wide starts at 130.
  if (al == taRightJustify) x = r.right - w - xMargin;
  else if (al == taCenter) x = (r.right - w) / 2;
  c->TextRect(r, x, margin + 1, s);
  PaintImage(DC);
  DrawRequiredMark(c);
}

// Measures on a screen DC with the edit's font, without drawing. A one-line text can exceed the
// width; a wrapped one mainly grows in height, so both are compared. Two pixels of the width are
// kept for margins: in a rectangle 100 wide, a text of 99 already counts as too long.
bool TCustomDBEditEh::TextDoesNotFit() {
  TRect e;
  ComputeEditRect(e);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  RECT m{0, 0, std::max<LONG>(1, e.right - e.left), 0};
  const String t = Text();
  DrawText(dc, t.c_str(), -1, &m, DT_CALCRECT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : 0));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return (e.right - e.left) - 2 < m.right - m.left || (e.bottom - e.top) < m.bottom - m.top;
}

// ===========================================================================
// Window.

void TCustomDBEditEh::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  if (FWordWrap) {
    // Wrapping needs a multi-line window without automatic horizontal scrolling; with it, a long
    // line would run on instead of breaking.
    Params.Style |= ES_MULTILINE;
    Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    Params.Style &= ~static_cast<DWORD>(ES_RIGHT | ES_CENTER);
    const bool rtl = UseRightToLeftAlignment();
    const TAlignment al = Alignment();
    // The alignment bits are set afresh, mirrored for right-to-left: left-justified text then gets
    // ES_RIGHT and right-justified text gets neither bit.
    if (al == taCenter) Params.Style |= ES_CENTER;
    else if ((al == taRightJustify) != rtl) Params.Style |= ES_RIGHT;
  }
}

void TCustomDBEditEh::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  SyncFixedHeight();
  UpdateBorderActive();
  RebuildButtonControls();
  SyncButtonControls();
  // A 16 pixel image without a width of its own takes 20 pixels. This has to be known before
  // ApplyFormatRect, which keeps the text clear of the image.
  FImageWidth = FEditImage->Visible() && FEditImage->Images()
                    ? (FEditImage->Width() > 0 ? FEditImage->Width() : FEditImage->Images()->Width()) + 4
                    : 0;
  RefreshImageIndex();
  ApplyFormatRect();
  SyncReadOnly();
}

void TCustomDBEditEh::Resize() {
  TCustomMaskEdit::Resize();
  if (!HandleAllocated()) return;
  // In left-to-right layout the buttons hang on the right edge, so a new width moves them; the
  // format rectangle follows from the result.
  RebuildButtonControls();
  ApplyFormatRect();
}

// Returns true when the open list has used up the message and the edit must not see it. The edit
// keeps the focus while the list is open, so the list gets its keys and wheel turns from here.
bool TCustomDBEditEh::MRURouted(TMessage& Message) {
  if (!FMRUList->IsDroppedDown || !FMRUListControl) return false;
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const WORD key = static_cast<WORD>(Message.WParam);
      // Bit 29 of a key message's LParam tells that Alt is down; such arrow keys are left to the
      // edit.
      const bool alt = (Message.LParam & (1 << 29)) != 0;
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      // Home and End move the caret in the text, so they go to the list only together with Ctrl.
      if (((key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && !alt) ||
          ((key == VK_HOME || key == VK_END) && ctrl)) {
        SendMessage(FMRUListControl->Handle(), Message.Msg, Message.WParam, Message.LParam);
        Message.Result = 0;
        return true;
      }
      if (key == VK_RETURN || key == VK_ESCAPE) {
        FMRUList->NotifyCloseUp(key == VK_RETURN);
        Message.Result = 0;
        return true;
      }
      return false;
    }
    case WM_CHAR:
      if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
        FMRUList->NotifyCloseUp(Message.WParam == VK_RETURN);
        Message.Result = 0;
        return true;
      }
      return false;
    case CM_WANTSPECIALKEY:
      // Claims Enter and Escape before the form's default or cancel button can take them, but only
      // while an entry is selected.
      if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && FMRUListControl->ItemIndex() >= 0) {
        Message.Result = 1;
        return true;
      }
      return false;
    case WM_MOUSEWHEEL:
    case CM_MOUSEWHEEL:
      SendMessage(FMRUListControl->Handle(), WM_MOUSEWHEEL, Message.WParam, Message.LParam);
      Message.Result = 1;
      return true;
    case WM_KILLFOCUS:
      // Focus moving to the list itself must not close it. The edit still handles the message,
      // hence false.
      if (reinterpret_cast<HWND>(Message.WParam) != FMRUListControl->Handle()) FMRUList->NotifyCloseUp(false);
      return false;
    default: return false;
  }
}

void TCustomDBEditEh::WndProc(TMessage& Message) {
  if (FInplaceMode && FHolder) {
    // In place, the holder sees each message first, and a result other than zero means that it is
    // done with.
    FHolder->HolderWndProc(this, Message);
    if (Message.Result != 0) return;
    switch (Message.Msg) {
      case WM_SETFOCUS: {
        // The holder stays the form's focused control while its edit has
        // the keyboard.
        TCustomForm* form = GetParentForm(this);
        // When the form refuses the focus change, the edit does not handle the message any
        // further.
        if (form && !form->SetFocusedControl(FInplaceEditHolder)) return;
        Dispatch(Message);
        UpdateBorderActive();
        return;
      }
      case WM_LBUTTONDOWN: {
        // The holder's press showed the edit under the mouse: a second
        // press here soon after it makes a double click.
        TPoint at{};
        long time = 0;
        FHolder->HolderMouseDownInfo(at, time);
        const TPoint p = ClientToScreen(
            TPoint{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))});
        const long interval = static_cast<long>(GetMessageTime()) - time;
        // Both points are in screen coordinates, since the first press went to another window. A
        // negative interval is not taken as a double click. Otherwise the message is relabelled
        // and goes on through the cases below.
        if (interval >= 0 && IsSecondClickOfDouble(at, p, static_cast<unsigned>(interval)))
          Message.Msg = WM_LBUTTONDBLCLK;
        break;
      }
      case CM_SHOWINGCHANGED: return;
      default: break;
    }
  }
  if (MRURouted(Message)) return;
  switch (Message.Msg) {
    case WM_CHAR: {
      // Characters beyond ASCII skip KeyPress: checked and started here.
      const auto ch = static_cast<char32_t>(Message.WParam);
      // Holds the character as UTF-8 while this message is being handled. The guard below empties
      // it on each way out, the early returns included.
      FFullCharTyped = ch >= 0x80 ? stdctl::Utf8Encode(static_cast<UINT>(ch)) : String(1, static_cast<char>(ch));
      struct Clear {
        String& s;
        ~Clear() { s.clear(); }
      } clear{FFullCharTyped};
      if (ch >= 0x80) {
        if (!IsUnbound() && Field() && !AcceptsChar(ch)) {
          MessageBeep(0);
          Message.Result = 0;
          return;
        }
        // The data link has to be in edit state before the base class puts the character into the
        // text.
        if (!FReadOnly) FDataLink->StartEdit();
      }
      // Enter, Tab and Ctrl+Enter are not typed into a one-line edit.
      if (ch == '\r' || ch == '\t' || ch == '\n') {
        if (!FWordWrap || ch != '\r') {
          TCustomMaskEdit::WndProc(Message);
          return;
        }
      }
      // Comparing the text before and after finds real changes only: a backspace at the start or a
      // refused character does not open the remembered texts.
      const String before = EditText();
      TCustomMaskEdit::WndProc(Message);
      // Escape brings the stored text back: no text the user typed, so the
      // remembered texts stay closed.
      if (ch != 27 && EditText() != before) UserTextChanged();
      return;
    }
    case WM_PASTE:
    case WM_CUT:
    case WM_UNDO:
    case WM_CLEAR: {
      if (Message.Msg != WM_CLEAR) FDataLink->StartEdit();
      const String before = EditText();
      TCustomMaskEdit::WndProc(Message);
      if (EditText() != before) UserTextChanged();
      return;
    }
    case WM_KEYDOWN: {
      // Delete changes the text without a character.
      const String before = EditText();
      TCustomMaskEdit::WndProc(Message);
      if (Message.WParam == VK_DELETE && EditText() != before) UserTextChanged();
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      // Clicks on the buttons' or the image's area do not reach the text;
      // a button control there takes its own.
      const TPoint p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
      const TRect b = ButtonArea(), i = ImageArea();
      const bool aside = (FButtonWidth > 0 && PtInRect(&b, POINT{p.x, p.y})) ||
                         (FImageWidth > 0 && PtInRect(&i, POINT{p.x, p.y}));
      // While the edit holds the mouse, as when a selection is dragged over the buttons, the
      // message still goes to the text.
      if (aside && GetCapture() != Handle()) {
        TControl* c = ControlAtPos(p, false);
        // A windowless control at this point gets its mouse messages through the base class, so
        // the press is passed on. Over bare area or a windowed control the press only brings the
        // focus.
        if (!c || c->IsWindowed()) {
          if (Message.Msg == WM_LBUTTONDOWN && CanFocus() && !Focused()) SetFocus();
          Message.Result = 0;
          return;
        }
      }
      TCustomMaskEdit::WndProc(Message);
      // If the press took the mouse but the focus did not follow, the capture is let go, so that
      // no selection is dragged in an unfocused edit.
      if (Message.Msg == WM_LBUTTONDOWN && GetCapture() == Handle() && !Focused()) ReleaseCapture();
      return;
    }
    case WM_SETCURSOR: {
      POINT sp{};
      GetCursorPos(&sp);
      const TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
      const TRect b = ButtonArea(), i = ImageArea();
      // The text cursor would suggest typing over the buttons and the image, so the arrow is set
      // there and the message ends.
      if (Screen && ((FButtonWidth > 0 && PtInRect(&b, POINT{p.x, p.y})) ||
                     (FImageWidth > 0 && PtInRect(&i, POINT{p.x, p.y})))) {
        ::SetCursor(Screen->Cursors(crArrow));
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
      // In place, Tab stays in the edit when its holder keeps it.
      if (FInplaceMode && FInplaceEditHolder &&
          (FInplaceEditHolder->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) != 0)
        Message.Result |= DLGC_WANTTAB;
      return;
    case CM_PARENTSHOWHINTCHANGED:
      // Hints follow the parent's setting into the edit's own flag.
      if (ParentShowHint() && Parent()) {
        FOwnShowHint = Parent()->ShowHint();
        SyncShowHint();
      }
      return;
    case CM_WANTSPECIALKEY:
      TCustomMaskEdit::WndProc(Message);
      // With changed text, Escape belongs to the edit, to bring the old text back, not to the
      // form's cancel button. The base class runs first, so its answer cannot overwrite this one.
      if (Message.WParam == VK_ESCAPE && Modified()) Message.Result = 1;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomMaskEdit::WndProc(Message);
      if (Message.Msg == WM_KILLFOCUS) {
        UpdateBorderActive();
        // Without the focus, right- or centre-aligned text is drawn by PaintWindow itself, so the
        // whole client area has to be painted again.
        Invalidate();
      } else {
        UpdateBorderActive();
      }
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      FMouseAbove = Message.Msg == CM_MOUSEENTER;
      TCustomMaskEdit::WndProc(Message);
      UpdateBorderActive();
      return;
    case WM_NCPAINT:
      // The flat frame replaces the system's non-client painting altogether.
      if (FFlat && Ctl3D() && BorderStyle() == bsSingle) {
        PaintFlatFrame(nullptr, FBorderActive);
        Message.Result = 1;
        return;
      }
      break;
    case WM_SIZE:
      TCustomMaskEdit::WndProc(Message);
      if (HandleAllocated()) {
        RebuildButtonControls();
        ApplyFormatRect();
      }
      return;
    case CM_FONTCHANGED:
      TCustomMaskEdit::WndProc(Message);
      // The base class has to take in the new font first, since the height is measured from it.
      if (FControlStyle.Contains(csFixedHeight)) FitHeight();
      ApplyFormatRect();
      return;
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
      TCustomMaskEdit::WndProc(Message);
      SyncButtonControls();
      return;
    case CM_SYSCOLORCHANGE:
      TCustomMaskEdit::WndProc(Message);
      FlushButtonPictures();
      return;
    case CM_HINTSHOW:
      // A tip with the full text goes before the ordinary hint. Its font travels in HintData to
      // TToolTipsWindow, and its place is just below the edit.
      if (FTooltips && TextDoesNotFit()) {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        info->HintStr = Text();
        info->HintPos = ClientToScreen(TPoint{0, Height()});
        info->HintWindowClass = classid(TToolTipsWindow);
        info->HintData = Font();
        Message.Result = 0;
        return;
      }
      // The hint flag may be on for tool tips alone; the result 1 then keeps the ordinary hint
      // from showing.
      if (!FOwnShowHint) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_CANCELMODE: {
      TCustomMaskEdit::WndProc(Message);
      // A button of the edit holding the mouse lets it go.
      if (HWND capture = GetCapture(); capture && IsChild(Handle(), capture)) SendMessage(capture, WM_CANCELMODE, 0, 0);
      // A press on another control of the form closes the remembered texts.
      auto* sender = reinterpret_cast<TControl*>(Message.LParam);
      // A press inside the edit or the list does not count as one elsewhere, so the list stays
      // open for it.
      if (sender && FMRUList->IsDroppedDown && !ContainsControl(sender) &&
          !(FMRUListControl && FMRUListControl->ContainsControl(sender)))
        FMRUList->NotifyCloseUp(false);
      return;
    }
    case CM_GETDATALINK: Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); return;
    // FImageWidth is worked out in CreateWnd, so a changed image needs a new window.
    case ImageChangedMessageEh: RecreateWnd(); return;
    case PendingButtonMessageEh: Message.Result = 0; return;
    default: break;
  }
  TCustomMaskEdit::WndProc(Message);
}

// ===========================================================================
// The drop-down of remembered texts.

TMRUListboxEh::TMRUListboxEh(TComponent* AOwner, std::function<void(bool Accept)> CloseUp)
    : TPopupListboxEh(AOwner, std::move(CloseUp)) {
  FScrollBar = new TScrollBar(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetTabStop(false);
  FScrollBar->SetVisible(false);
  FScrollBar->SetParent(this);
  FScrollBar->OnScroll = TScrollEvent(this, &TMRUListboxEh::ScrollBarScroll);
}

void TMRUListboxEh::CreateParams(TCreateParams& Params) {
  TPopupListboxEh::CreateParams(Params);
  // Only the own scroll bar scrolls, so that it can leave room for the grip.
  Params.Style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
}

void TMRUListboxEh::ScrollBarScroll(TObject*, TScrollCode, int& ScrollPos) { SetTopIndex(ScrollPos); }

// Places the list's own scroll bar at the right edge, clear of the size grip when that sits in a
// right-hand corner, and shows it only when there are more items than whole rows.
void TMRUListboxEh::LayoutScrollBar() {
  if (!HandleAllocated()) return;
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  const int ch = ClientHeight(), cw = ClientWidth();
  TSizeGripEh* grip = SizeGrip();
  const bool gripShown = grip->HandleAllocated() && IsWindowVisible(grip->Handle());
  const TSizeGripCorner corner = grip->Corner();
  int top = 0, bottom = ch;
  if (gripShown && corner == GripBottomRight) bottom = grip->Top();
  else if (gripShown && corner == GripTopRight) top = grip->Top() + grip->Height();
  const int rows = std::max(1, ch / std::max(1, ItemHeight()));
  const int count = Items()->Count();
  const bool rightSide = corner == GripBottomRight || corner == GripTopRight;
  if (count > rows) {
    FScrollBar->SetBounds(cw - w, top, w, std::max(0, bottom - top));
    // The old page is cleared first, so that one left from a longer list is not weighed against
    // the new range. With 10 items and 4 rows the range is 0 to 9 and the page 4, so the thumb
    // stops at 6, where the last four items show.
    FScrollBar->SetPageSize(0);
    FScrollBar->SetParams(TopIndex(), 0, count - 1);
    FScrollBar->SetPageSize(rows);
    FScrollBar->SetVisible(true);
    grip->SetTriangularShape(!rightSide);
  } else {
    FScrollBar->SetVisible(false);
    grip->SetTriangularShape(true);
  }
}

void TMRUListboxEh::WndProc(TMessage& Message) {
  // The base class scrolls or resizes first; the layout then reads the resulting top index and
  // size.
  TPopupListboxEh::WndProc(Message);
  switch (Message.Msg) {
    case WM_SIZE:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case LB_SETCURSEL:
    case LB_SETTOPINDEX:
    case SizeGripPositionMessage: LayoutScrollBar(); break;
    default: break;
  }
}

void TMRUListboxEh::ShowUnder(const TRect& Anchor) {
  const TPoint p = PlaceDropDownRect(Anchor, this, paLeft);
  // Shown without activation, so the keyboard stays with the edit and typing can go on while the
  // list is open. The size is the one set beforehand by Prepare or FitRows.
  SetWindowPos(Handle(), HWND_TOPMOST, p.x, p.y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  LayoutScrollBar();
}

// Readies the list for a new opening. The font has to be set before the item height is taken from
// it, and both before the rows are fitted. No entry is selected, so Enter without a choice leaves
// the text as it is.
void TMRUListboxEh::Prepare(TWinControl* Owner, int Width, int Rows, const TNotifyEvent& OnResized) {
  SetColor(Owner->Color());
  SetFont(Owner->Font());
  SetItemHeight(TextHeight());
  SetItemIndex(-1);
  SetWidth(Width);
  FitRows(Rows);
  SetVisible(true);
  SizeGrip()->ShowGrip(true);
  GripResized = false;
  SizeGrip()->OnHostResized = OnResized;
  LayoutScrollBar();
}

void TMRUListboxEh::HideList(TWinControl* Owner) {
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  // Noted before hiding, because a hidden window loses the focus and the question could no longer
  // be answered.
  const bool hadFocus = HandleAllocated() && GetFocus() == Handle();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetVisible(false);
  if (hadFocus && Owner->CanFocus()) Owner->SetFocus();
}

TMRUListboxEh* TCustomDBEditEh::NewMRUListControl() {
  auto* l = new TMRUListboxEh(this, [this](bool Accept) { FMRUList->NotifyCloseUp(Accept); });
  l->SetVisible(false);
  l->SetSorted(true);
  return l;
}

TMRUListboxEh* TCustomDBEditEh::MRUListControl() {
  if (!FMRUListControl) FMRUListControl = NewMRUListControl();
  return FMRUListControl;
}

// A release inside the list accepts the entry; one outside, after dragging off it, closes without
// accepting.
void TCustomDBEditEh::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FMRUListControl) return;
  const TRect r = FMRUListControl->ClientRect();
  FMRUList->NotifyCloseUp(PtInRect(&r, POINT{X, Y}));
}

// Compares the start of the entry with the typed text: with "Ber" typed, "Berlin" matches. The
// length is counted in characters and then turned into a byte offset, so a multi-byte letter is
// not cut. The event has the last word.
void TCustomDBEditEh::MRUEntryMatches(const String& Text, bool& Accept) {
  const String own = this->Text();
  const String head = Text.substr(0, Utf8Offset(Text, Utf8Count(own)));
  Accept = FMRUList->CaseSensitive ? AnsiCompareStr(head, own) == 0 : AnsiCompareText(head, own) == 0;
  if (FMRUList->OnAcceptItem) FMRUList->OnAcceptItem(this, Accept);
}

void TCustomDBEditEh::MRUBoxResized(TObject*) {
  // Sizes that change while the list is being prepared are ignored, because IsDroppedDown is set
  // only after it is shown. A later one is kept, and MRUDropDown uses the stored row count as its
  // upper limit.
  if (!FMRUList->IsDroppedDown || !FMRUListControl) return;
  FMRUList->Rows = FMRUListControl->RowCount();
  FMRUList->Width = FMRUListControl->Width();
}

// The format rectangle in screen coordinates, so that the list lines up with the text and not with
// the image or the buttons.
TRect TCustomDBEditEh::MRUAnchor() {
  RECT fr{};
  SendMessage(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  const TPoint tl = ClientToScreen(TPoint{fr.left, fr.top});
  const TPoint br = ClientToScreen(TPoint{fr.right, fr.bottom});
  return TRect{tl.x, tl.y, br.x, br.y};
}

// Serves both the first opening and each refresh while the list is open. The items are filtered by
// the current text first; an open list is then refitted and placed again, or closed when nothing
// matches.
void TCustomDBEditEh::MRUDropDown(TObject*) {
  TMRUListboxEh* l = MRUListControl();
  l->HandleNeeded();
  // Remembered because the refit below also changes the size; it is put back afterwards so that
  // the user's own resizing is still known.
  const bool gripResized = l->GripResized;
  if (!FMRUList->FilterByPrefix(l->Items(), Text())) FMRUList->NotifyCloseUp(false);
  const int count = l->Items()->Count();
  if (FMRUList->IsDroppedDown) {
    l->FitRows(std::min(count, FMRUList->Rows));
    if (count == 0) {
      FMRUList->NotifyCloseUp(false);
      return;
    }
    l->ShowUnder(MRUAnchor());
    l->GripResized = gripResized;
    return;
  }
  if (count == 0) return;
  // The first opening: as wide as the text.
  const TRect anchor = MRUAnchor();
  // The stored row count is only a limit: 3 matches with a limit of 8 give a list of 3 rows.
  l->Prepare(this, anchor.right - anchor.left, std::min(count, FMRUList->Rows),
             TNotifyEvent(this, &TCustomDBEditEh::MRUBoxResized));
  l->ShowUnder(anchor);
  FMRUList->IsDroppedDown = true;
}

void TCustomDBEditEh::MRUCloseUp(TObject*, bool Accept) {
  if (!FMRUList->IsDroppedDown || !FMRUListControl) return;
  TMRUListboxEh* l = FMRUListControl;
  // Hiding comes first, since it can hand the focus back to the edit, and the selection below
  // depends on that focus.
  l->HideList(this);
  FMRUList->IsDroppedDown = false;
  // The text is replaced only if the edit is writable and the data link agrees to edit. With no
  // entry selected the text stays.
  if (Accept && !FReadOnly && FDataLink->StartEdit()) {
    if (l->ItemIndex() >= 0) AssignTextOnly(l->Items()->Strings(l->ItemIndex()));
    if (Focused()) SelectAll();
  }
}

void TCustomDBEditEh::UserTextChanged() {
  // A masked edit without input still shows its mask's literals and blanks, so emptiness is judged
  // against the formatted empty mask.
  const String blank = IsMasked() ? FormatMaskText(EditMask(), String()) : String();
  // Text emptied by the user closes the list. Other text opens or refreshes it, provided that
  // remembering is active, the edit is showing and focused, and its main list is not open.
  if (FMRUList->IsDroppedDown && Text() == blank) {
    FMRUList->NotifyCloseUp(false);
  } else if (FMRUList->Active() && Showing() && !FDroppedDown && Text() != blank && Focused()) {
    FMRUList->NotifyDropDown();
  }
}
