/*
 * Skins the data-bound edit, memo, combo box and grid: the platform class handles a message first,
 * then the border or frame is drawn on top. SetUIStyle turns a style or file theme into colours,
 * and a change or loss of the theme leads back to it. The memo and the grid can also be tied to
 * separate scroll bar controls through TsuiScrollBarLinks, which works in both directions:
 * messages make it place the bars and copy the platform's scroll state to them, and a bar's change
 * event scrolls the control. The flags Syncing and ScrollingFromBar keep one direction from
 * setting off the other.
 */
#include "SUIDBCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "SUI2Define.h"
#include "SUIComboBox.h"
#include "SUIEdit.h"
#include "SUIMgr.h"
#include "SUIPublic.h"

namespace {

// The skinned border of the edit, the memo and the grid: a non-client frame
// of Inset pixels, framed after every paint and background erase.
void AfterBorderMessage(TWinControl* Control, TMessage& Message, int Inset, TColor BorderColor) {
  // Must run after the control's own window procedure: the size case shrinks the client rectangle
  // that the platform has just worked out, and the border has to go over what was just painted.
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      if (!r) return;
      InflateRect(r, -Inset, -Inset);
      // A control narrower than both insets would end up inverted. With an inset of 2, a width of
      // 3 gives left 2 and right 1, so right is raised to 2 and the client area is empty.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      break;
    }
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
      DrawControlBorder(Control, BorderColor, Control->Color(), true);
      break;
    default:
      break;
  }
}

// Sets FileTheme with its free notification on behalf of a control.
void LinkFileTheme(TComponent* Self, TsuiFileTheme*& Slot, TsuiFileTheme* Value) {
  // Slot refers to the control's own pointer. The old theme gives up its registration before the
  // pointer is overwritten, and null simply ends the link.
  if (Slot) Slot->RemoveFreeNotification(Self);
  Slot = Value;
  if (Slot) Slot->FreeNotification(Self);
}

// Answers true only if the component being removed is the linked theme, and clears the pointer at
// once. The caller keeps the answer and restyles after its base class has been notified.
bool FileThemeGone(TComponent* AComponent, TOperation Operation, TsuiFileTheme*& Slot) {
  if (Operation != opRemove || !AComponent || AComponent != Slot) return false;
  Slot = nullptr;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiScrollBarLinks

TsuiScrollBarLinks::TsuiScrollBarLinks(TWinControl* Control, int Inset, bool Grid)
    : FControl(Control), FInset(Inset), FGrid(Grid) {}

// Slot must be the VBar or HBar member itself, because it is overwritten here. Passing null
// unlinks the bar, and passing the bar already linked does nothing.
void TsuiScrollBarLinks::Link(TsuiScrollBar*& Slot, TsuiScrollBar* Value, TsuiProgressBarOrientation Orientation,
                              const TNotifyEvent& OnChange) {
  if (Slot == Value) return;
  if (Slot) {
    Slot->RemoveFreeNotification(FControl);
    // A released bar must no longer call this control. It also gets back a maximum of 100 and is
    // enabled, since SyncOne may have left it disabled with another range.
    Slot->OnChange = TNotifyEvent();
    Slot->SetLineButton(0);
    Slot->SetMax(100);
    Slot->SetEnabled(true);
  }
  Slot = Value;
  if (!Slot) return;
  Slot->FreeNotification(FControl);
  Slot->SetOrientation(Orientation);
  Slot->OnChange = OnChange;
  Slot->BringToFront();
  Place();
  // Moves the bar while its OnChange is already attached. The controls' handlers ignore those
  // changes because Syncing is set meanwhile.
  Sync();
}

// Forgets a bar that is being destroyed without calling into it. The result tells the owner
// whether a link was lost.
bool TsuiScrollBarLinks::Drop(TComponent* AComponent) {
  if (AComponent && AComponent == VBar) {
    VBar = nullptr;
    return true;
  }
  if (AComponent && AComponent == HBar) {
    HBar = nullptr;
    return true;
  }
  return false;
}

void TsuiScrollBarLinks::SetStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme) {
  for (TsuiScrollBar* bar : {VBar, HBar}) {
    if (!bar) continue;
    // A null theme is not passed on, so a bar keeps the file theme it already has.
    if (FileTheme) bar->SetFileTheme(FileTheme);
    bar->SetUIStyle(Style);
  }
}

// Lays the bars along the right and bottom edges. For a memo at (10, 20), 200 by 100, with bars 16
// thick and an inset of 1, the vertical bar gets x 193, y 21 and height 80, and the horizontal one
// x 11, y 103 and width 182.
void TsuiScrollBarLinks::Place() {
  // The grid's bounds may still change during loading; its Loaded calls this again.
  if (FGrid && FControl->ComponentState().Contains(csLoading)) return;
  const int left = FControl->Left(), top = FControl->Top();
  const int width = FControl->Width(), height = FControl->Height();
  // In a grid, a hidden vertical bar takes no room from the horizontal one. For a memo its width
  // is always left free.
  const bool vShown = VBar && (!FGrid || VBar->Visible());
  if (HBar) {
    // The bounds below are in the coordinates of the control's parent, so a bar must be a sibling
    // of the control, not its child.
    if (HBar->Parent() != FControl->Parent()) HBar->SetParent(FControl->Parent());
    int w = width - 2;
    if (vShown) w -= VBar->Width() + (FGrid ? 1 : 0);
    int y = top + height - HBar->Height() - FInset;
    // A grid lower than the bar would push it above the grid's top edge, so it is held at the top.
    if (FGrid && height < HBar->Height()) y = top;
    HBar->SetBounds(left + 1, y, std::max(w, 0), HBar->Height());
  }
  if (VBar) {
    if (VBar->Parent() != FControl->Parent()) VBar->SetParent(FControl->Parent());
    int h = height - (FGrid ? 1 : 2);
    if (HBar) h -= HBar->Height() + (FGrid ? 1 : 2);
    int x = left + width - VBar->Width() - FInset;
    if (FGrid && width < VBar->Width()) x = left;
    VBar->SetBounds(x, top + 1, VBar->Width(), std::max(h, 0));
  }
}

// Copies one platform scroll bar to its linked bar: first whether it can be used and how long the
// thumb is, then the range and position. Without a window there is nothing to read, and asking for
// Handle would create one.
void TsuiScrollBarLinks::SyncOne(TsuiScrollBar* Bar, LONG ObjectId) {
  if (!Bar || !FControl->HandleAllocated()) return;
  SCROLLBARINFO info{};
  info.cbSize = sizeof(SCROLLBARINFO);
  if (!DynGetScrollBarInfo(FControl->Handle(), ObjectId, &info)) {
    Bar->SetVisible(false);
    return;
  }
  // The first state entry describes the scroll bar as a whole; the later ones describe its parts.
  const DWORD state = info.rgstate[0];
  const bool usable = !(state & STATE_SYSTEM_INVISIBLE) && !(state & STATE_SYSTEM_UNAVAILABLE);
  if (usable && FControl->Enabled()) {
    // The thumb's length is the distance between its two ends: 40 and 70 give 30.
    Bar->SetLineButton(std::abs(info.xyThumbBottom - info.xyThumbTop));
    Bar->SetEnabled(true);
    Bar->SetThumbShown(true);
    if (!FGrid && ObjectId == OBJID_HSCROLL) Bar->SetSmallChange(3 * Bar->PageSize());
    if (FGrid) Bar->SetVisible(true);
  } else {
    Bar->SetLineButton(0);
    Bar->SetEnabled(false);
    Bar->SetThumbShown(false);
    // The control may simply be disabled while its platform bar is still usable. The grid's bar
    // then stays visible but disabled, and is hidden only if the platform's bar is invisible or
    // unavailable.
    if (FGrid && (state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))) Bar->SetVisible(false);
  }
  SCROLLINFO si{};
  si.cbSize = sizeof(SCROLLINFO);
  si.fMask = SIF_ALL;
  GetScrollInfo(FControl->Handle(), ObjectId == OBJID_VSCROLL ? SB_VERT : SB_HORZ, &si);
  // A platform bar stops one page before its end. With nMax 99 and nPage 20 the last reachable
  // position is 80, which becomes the maximum. The position is written last, after the range it
  // belongs to.
  Bar->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
  Bar->SetMin(si.nMin);
  Bar->SetPosition(si.nPos);
}

void TsuiScrollBarLinks::Sync() {
  // Setting a bar's values can send messages that lead back here; the flag ends that loop.
  if (Syncing) return;
  if (FGrid && FControl->ComponentState().Contains(csLoading)) return;
  Syncing = true;
  try {
    SyncOne(VBar, OBJID_VSCROLL);
    SyncOne(HBar, OBJID_HSCROLL);
  } catch (...) {
    // If the flag stayed set after an exception, later syncs and bar changes would all be ignored.
    Syncing = false;
    throw;
  }
  Syncing = false;
}

// Call it after the control has handled the message, since Sync reads the scroll state that
// results from it.
void TsuiScrollBarLinks::AfterMessage(const TMessage& Message) {
  if (!VBar && !HBar) return;
  switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case WM_MOVE:
      Place();
      Sync();
      break;
    case CM_VISIBLECHANGED:
      // The bars are siblings of the control, so they do not disappear with it and must be
      // switched along. When it is shown again, Sync may hide a grid's bar that is not needed.
      for (TsuiScrollBar* bar : {VBar, HBar})
        if (bar) bar->SetVisible(FControl->Visible());
      if (FControl->Visible()) {
        Place();
        Sync();
      }
      break;
    case WM_MOUSEMOVE:
      // Only a move with the left button held, such as dragging a selection, can scroll the
      // control.
      if (!(Message.WParam & MK_LBUTTON)) break;
      [[fallthrough]];
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_SETTEXT:
    case CM_ENABLEDCHANGED:
      Sync();
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // When the scroll came from a linked bar, a sync would write a position back to the bar that
      // is just being moved.
      if (!ScrollingFromBar) Sync();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// TsuiDBEdit

QUILLA_PUBLISHED(TsuiDBEdit,
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme))

TsuiDBEdit::TsuiDBEdit(TComponent* AOwner) : TDBEdit(AOwner) {
  FControlStyle.Include(csOpaque);
  // The platform's border is turned off because AfterBorderMessage makes room for the skinned one
  // and draws it.
  SetBorderStyle(bsNone);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

// The requested style is kept in FUIStyle, while the colour is looked up with the style
// UsesFileTheme settles on. A border colour set by hand is replaced.
void TsuiDBEdit::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
  else FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
  Invalidate();
}

void TsuiDBEdit::SetFileTheme(TsuiFileTheme* Value) {
  LinkFileTheme(this, FFileTheme, Value);
  SetUIStyle(FUIStyle);
}

void TsuiDBEdit::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  // The link is cleared before the base class is notified and the style set last, so no colour is
  // read from the theme being destroyed.
  bool gone = FileThemeGone(AComponent, Operation, FFileTheme);
  TDBEdit::Notification(AComponent, Operation);
  if (gone) SetUIStyle(DeepBlue);
}

void TsuiDBEdit::WndProc(TMessage& Message) {
  // Caught before the platform sees it, so its own paste does not run for a numeric field. Without
  // a field the cast gives null and the ordinary paste follows.
  if (Message.Msg == WM_PASTE && dynamic_cast<TNumericField*>(Field())) return PasteNumber();
  TDBEdit::WndProc(Message);
  AfterBorderMessage(this, Message, 2, FBorderColor);
}

// A paste into an edit bound to a number column goes through the filter of
// a number field's paste (TypedPaste): each character one the column takes
// when typed, the text then a number; otherwise nothing goes in and a
// message says so.
void TsuiDBEdit::PasteNumber() {
  TField* f = Field();
  if (ReadOnly() || !DataLink()->CanModify()) return;
  // Each character is offered unchanged, and the field itself decides. WndProc calls this method
  // only when there is a numeric field, so f is not null.
  const TTypedKeyTest takes = [f](char Key, const String&, int, String& Insert) {
    Insert = String(1, Key);
    return f->IsValidChar(static_cast<unsigned char>(Key));
  };
  String typed;
  // The order matters: Edit is asked only after the text has been accepted, so a refused paste
  // does not put the dataset into edit mode. If Edit fails, the text stays as it was.
  if (!TypedPaste(this, takes, NumberTextOrUnderway, typed) || !DataLink()->Edit()) return;
  SetSelText(typed);
}

// ---------------------------------------------------------------------------
// TsuiDBMemo

QUILLA_PUBLISHED(TsuiDBMemo,
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("VScrollBar", &Self::VScrollBar, &Self::SetVScrollBar),
  Property("HScrollBar", &Self::HScrollBar, &Self::SetHScrollBar))

TsuiDBMemo::TsuiDBMemo(TComponent* AOwner) : TDBMemo(AOwner) {
  FControlStyle.Include(csOpaque);
  SetBorderStyle(bsNone);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

void TsuiDBMemo::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
  else FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
  // Hands the bars the style found above together with the theme, so they match the memo's border.
  FLinks.SetStyle(style, FFileTheme);
  Invalidate();
}

void TsuiDBMemo::SetFileTheme(TsuiFileTheme* Value) {
  LinkFileTheme(this, FFileTheme, Value);
  SetUIStyle(FUIStyle);
}

void TsuiDBMemo::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiDBMemo::SetVScrollBar(TsuiScrollBar* Value) {
  // The slot must be filled before UpdateScrollBars, which looks at both slots to choose the
  // platform bars.
  FLinks.Link(FLinks.VBar, Value, suiVertical, TNotifyEvent(this, &TsuiDBMemo::BarChanged));
  UpdateScrollBars();
}

void TsuiDBMemo::SetHScrollBar(TsuiScrollBar* Value) {
  FLinks.Link(FLinks.HBar, Value, suiHorizontal, TNotifyEvent(this, &TsuiDBMemo::BarChanged));
  UpdateScrollBars();
}

// Each linked bar needs its platform counterpart switched on, because SyncOne reads range and
// position from there. With only a vertical bar linked this gives ssVertical, with none ssNone.
void TsuiDBMemo::UpdateScrollBars() {
  if (FLinks.VBar && FLinks.HBar) SetScrollBars(ssBoth);
  else if (FLinks.VBar) SetScrollBars(ssVertical);
  else if (FLinks.HBar) SetScrollBars(ssHorizontal);
  else SetScrollBars(ssNone);
}

// Serves both bars and tells them apart by the sender. The cast holds because Link attaches this
// handler only to a TsuiScrollBar.
void TsuiDBMemo::BarChanged(TObject* Sender) {
  if (FLinks.Syncing || !HandleAllocated()) return;
  auto* bar = static_cast<TsuiScrollBar*>(Sender);
  // The scroll message below passes through WndProc and reaches AfterMessage, which must not sync
  // the bar that sent it.
  FLinks.ScrollingFromBar = true;
  UINT msg = bar == FLinks.VBar ? WM_VSCROLL : WM_HSCROLL;
  // The message carries the scroll code in its low word and the position in its high word.
  Perform(msg, MAKEWPARAM(SB_THUMBPOSITION, bar->Position()), 0);
  Invalidate();
  FLinks.ScrollingFromBar = false;
}

void TsuiDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  bool gone = FileThemeGone(AComponent, Operation, FFileTheme);
  bool barGone = Operation == opRemove && FLinks.Drop(AComponent);
  TDBMemo::Notification(AComponent, Operation);
  if (gone) SetUIStyle(DeepBlue);
  // Without the bar its platform counterpart is no longer wanted, but a memo that is itself being
  // destroyed is not changed any more.
  if (barGone && !ComponentState().Contains(csDestroying)) UpdateScrollBars();
}

void TsuiDBMemo::Loaded() {
  TDBMemo::Loaded();
  FLinks.Place();
}

void TsuiDBMemo::WndProc(TMessage& Message) {
  // The platform goes first; the border and the bars both build on its result.
  TDBMemo::WndProc(Message);
  AfterBorderMessage(this, Message, 2, FBorderColor);
  FLinks.AfterMessage(Message);
}

// ---------------------------------------------------------------------------
// TsuiDBComboBox

QUILLA_PUBLISHED(TsuiDBComboBox,
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("ArrowColor", &Self::ArrowColor, &Self::SetArrowColor).Idents(TColorTypeInfo()),
  Property("ButtonColor", &Self::ButtonColor, &Self::SetButtonColor).Idents(TColorTypeInfo()),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme))

TsuiDBComboBox::TsuiDBComboBox(TComponent* AOwner) : TDBComboBox(AOwner) {
  FControlStyle.Include(csOpaque);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

void TsuiDBComboBox::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  // As in the plain skinned combo box, a style change sets the arrow back to black.
  FArrowColor = clBlack;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    // The button takes the theme's form colour, where TsuiCustomComboBox takes its control colour.
    FButtonColor = FFileTheme->GetColor(SKIN2_FORMCOLOR);
  } else {
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    FButtonColor = GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR);
  }
  Invalidate();
}

void TsuiDBComboBox::SetFileTheme(TsuiFileTheme* Value) {
  LinkFileTheme(this, FFileTheme, Value);
  SetUIStyle(FUIStyle);
}

void TsuiDBComboBox::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiDBComboBox::SetArrowColor(TColor Value) {
  FArrowColor = Value;
  Invalidate();
}

void TsuiDBComboBox::SetButtonColor(TColor Value) {
  FButtonColor = Value;
  Invalidate();
}

void TsuiDBComboBox::SetEnabled(bool Value) {
  TDBComboBox::SetEnabled(Value);
  // The arrow is drawn greyed when disabled, so the frame has to be painted again after the state
  // has changed.
  Invalidate();
}

void TsuiDBComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  bool gone = FileThemeGone(AComponent, Operation, FFileTheme);
  TDBComboBox::Notification(AComponent, Operation);
  if (gone) SetUIStyle(DeepBlue);
}

// The outline drawn around the list lies outside the combo box: the parent
// repaints to remove it.
void TsuiDBComboBox::CloseUp() {
  TDBComboBox::CloseUp();
  if (Parent()) Parent()->Invalidate();
}

void TsuiDBComboBox::PaintFrame() {
  // The shared routine gets the style in effect, not the requested one. The lambda reads Enabled
  // and FArrowColor when it runs, so the arrow follows their current values.
  SuiPaintComboFrame(this, EffectiveUIStyle(FFileTheme, FUIStyle), FBorderColor, FButtonColor,
                     [this](TCanvas* c, int x, int y) { SuiDrawComboArrow(c, x, y, Enabled(), FArrowColor); });
}

void TsuiDBComboBox::WndProc(TMessage& Message) {
  TDBComboBox::WndProc(Message);
  // Drawn after the platform's own painting, which would otherwise cover the frame.
  if (Message.Msg == WM_PAINT || Message.Msg == WM_ERASEBKGND) PaintFrame();
}

// ---------------------------------------------------------------------------
// TsuiDBGrid

QUILLA_PUBLISHED(TsuiDBGrid,
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("FocusedColor", &Self::FocusedColor, &Self::SetFocusedColor).Idents(TColorTypeInfo()),
  Property("SelectedColor", &Self::SelectedColor, &Self::SetSelectedColor).Idents(TColorTypeInfo()),
  Property("BGColor", &Self::BGColor, &Self::SetBGColor).Idents(TColorTypeInfo()),
  Property("FixedBGColor", &Self::FixedBGColor, &Self::SetFixedBGColor).Idents(TColorTypeInfo()),
  Property("FontColor", &Self::FontColor, &Self::SetFontColor).Idents(TColorTypeInfo()),
  Property("TitleFontColor", &Self::TitleFontColor, &Self::SetTitleFontColor).Idents(TColorTypeInfo()),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("VScrollBar", &Self::VScrollBar, &Self::SetVScrollBar),
  Property("HScrollBar", &Self::HScrollBar, &Self::SetHScrollBar))

TsuiDBGrid::TsuiDBGrid(TComponent* AOwner) : TDBGrid(AOwner) {
  FControlStyle.Include(csOpaque);
  SetBorderStyle(bsNone);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

// Besides the border this sets the grid's colour, its fixed colour and both font colours, so
// values given earlier for those are lost.
void TsuiDBGrid::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    SetFixedColor(FFileTheme->GetColor(SKIN2_SELECTEDMENUCOLOR));
    SetColor(FFileTheme->GetColor(SKIN2_CONTROLCOLOR));
    Font()->SetColor(FFileTheme->GetColor(SKIN2_CONTROLFONTCOLOR));
    TitleFont()->SetColor(FFileTheme->GetColor(SKIN2_SELECTEDMENUFONTCOLOR));
  } else {
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    SetFixedColor(GetThemeColor(style, SUI_THEME_MENU_SELECTED_BACKGROUND_COLOR));
    SetColor(GetThemeColor(style, SUI_THEME_CONTROL_BACKGROUND_COLOR));
    TitleFont()->SetColor(GetThemeColor(style, SUI_THEME_MENU_SELECTED_FONT_COLOR));
    TColor text = GetThemeColor(style, SUI_THEME_MENU_FONT_COLOR);
    // White menu text is replaced with black for the cells, which have the control background and
    // not the menu's; other colours are used as they are.
    Font()->SetColor(text == clWhite ? clBlack : text);
  }
  // Unlike the memo, the grid passes no theme: its bars get the style and keep their own file
  // theme.
  FLinks.SetStyle(style, nullptr);
  Invalidate();
}

void TsuiDBGrid::SetFileTheme(TsuiFileTheme* Value) {
  LinkFileTheme(this, FFileTheme, Value);
  SetUIStyle(FUIStyle);
}

void TsuiDBGrid::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiDBGrid::SetFocusedColor(TColor Value) {
  FFocusedColor = Value;
  Invalidate();
}

void TsuiDBGrid::SetSelectedColor(TColor Value) {
  FSelectedColor = Value;
  Invalidate();
}

void TsuiDBGrid::SetTitleFontColor(TColor Value) {
  TitleFont()->SetColor(Value);
  Invalidate();
}

void TsuiDBGrid::SetVScrollBar(TsuiScrollBar* Value) {
  // VBar is passed as the member itself, as Link stores the new bar in it.
  FLinks.Link(FLinks.VBar, Value, suiVertical, TNotifyEvent(this, &TsuiDBGrid::VScrollBarChange));
}

void TsuiDBGrid::SetHScrollBar(TsuiScrollBar* Value) {
  FLinks.Link(FLinks.HBar, Value, suiHorizontal, TNotifyEvent(this, &TsuiDBGrid::HScrollBarChange));
}

// With a dataset, the bar's position is taken as a record number and moves the dataset, not the
// window. With 50 records, 1 or less goes to the first, 2 to 49 to that record, and 50 or more to
// the last.
void TsuiDBGrid::VScrollBarChange(TObject* /*Sender*/) {
  if (FLinks.Syncing || !FLinks.VBar) return;
  FLinks.ScrollingFromBar = true;
  try {
    const int position = FLinks.VBar->Position();
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!ds) {
      // Without a dataset there are no records to move through, so the grid gets an ordinary
      // scroll message.
      if (HandleAllocated()) Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
    } else if (position <= 1) {
      ds->First();
    } else if (position < ds->RecordCount()) {
      ds->SetRecNo(position);
    } else {
      ds->Last();
    }
  } catch (...) {
    // Moving to another record can throw, for instance when pending changes cannot be posted. The
    // flag must be cleared even then, or the bar would no longer follow scroll messages.
    FLinks.ScrollingFromBar = false;
    throw;
  }
  FLinks.ScrollingFromBar = false;
}

void TsuiDBGrid::HScrollBarChange(TObject* /*Sender*/) {
  if (FLinks.Syncing || !FLinks.HBar || !HandleAllocated()) return;
  // Keeps the scroll message sent below from syncing the bar while it is the source of the
  // movement.
  FLinks.ScrollingFromBar = true;
  Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, FLinks.HBar->Position()), 0);
  Invalidate();
  FLinks.ScrollingFromBar = false;
}

void TsuiDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  bool gone = FileThemeGone(AComponent, Operation, FFileTheme);
  // Clears the link before the base class is notified, so that no later Place or Sync touches the
  // destroyed bar.
  if (Operation == opRemove) FLinks.Drop(AComponent);
  TDBGrid::Notification(AComponent, Operation);
  if (gone) SetUIStyle(DeepBlue);
}

void TsuiDBGrid::Loaded() {
  TDBGrid::Loaded();
  // Place and Sync both return early for a grid that is still loading, so this is where linked
  // bars first get their bounds and values.
  FLinks.Place();
  FLinks.Sync();
}

void TsuiDBGrid::WndProc(TMessage& Message) {
  TDBGrid::WndProc(Message);
  // The grid's border is one pixel wide, against two for the edit and the memo.
  AfterBorderMessage(this, Message, 1, FBorderColor);
  FLinks.AfterMessage(Message);
}

void TsuiDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // Fills the background of data cells before the platform draws them; fixed cells are left to it
  // entirely. A cell that is both focused and selected gets the focused colour, as that is tested
  // first.
  if (!AState.Contains(gdFixed)) {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    if (AState.Contains(gdFocused)) c->Brush()->SetColor(FFocusedColor);
    else if (AState.Contains(gdSelected)) c->Brush()->SetColor(FSelectedColor);
    else c->Brush()->SetColor(Color());
    c->FillRect(ARect);
  }
  TDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TsuiDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
  if (!State.Contains(gdSelected)) {
    TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
    return;
  }
  // The selected cell (the whole current row with row selection) in the
  // selected colour with the grid's own text colour; the platform's drawing
  // then only runs the drawing events.
  TCanvas* c = Canvas();
  c->Font()->SetColor(Font()->Color());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FSelectedColor);
  TGridDrawState plain = State;
  // Without these two flags the default drawing treats the cell as an ordinary one and has no
  // reason to use its own highlight colours.
  plain.Exclude(gdSelected);
  plain.Exclude(gdFocused);
  DefaultDrawColumnCell(Rect, DataCol, Column, plain);
  const bool defaultDrawing = DefaultDrawing();
  // Switched off so that the inherited call does not draw the cell a second time. It still gets
  // the full State, so a drawing event can see that the cell is selected.
  SetDefaultDrawingWhilePainting(false);
  try {
    TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
  } catch (...) {
    // The setting belongs to the whole grid, so it is restored even when a drawing event throws;
    // otherwise the later cells would be left without default drawing.
    SetDefaultDrawingWhilePainting(defaultDrawing);
    throw;
  }
  SetDefaultDrawingWhilePainting(defaultDrawing);
}
