// Scrolling controls, frames and forms: the modal loop, the close protocol,
// focus inside a form, dialog keys and short-cuts.
#include "vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classes/KindCache.h"
#include "vcl/ActnList.h"
#include "vcl/ActnShortCuts.h"
#include "vcl/Menus.h"

namespace {

// Whether Test holds for one of the action lists of the form or of the
// frames inside it.
template <class TTest>
bool AnyActionList(TComponent* Root, TTest&& Test) {
  // Components are asked in the form's own order and the first match ends the search. A frame owns
  // its components itself, so they do not appear in the form's list and the frame has to be
  // searched in turn; other component kinds are passed over.
  for (TComponent* c : Root->ComponentList()) {
    if (auto* list = KindCast<TCustomActionList>(c)) {
      if (Test(list)) return true;
    } else if (KindCast<TCustomFrame>(c)) {
      if (AnyActionList(c, Test)) return true;
    }
  }
  return false;
}

// Whether an action of the list has the key as its short-cut or a
// secondary one, enabled or not (what IsShortCut looks for).
bool ListHolds(const TCustomActionList* List, TShortCut Key) {
  // A list may hold actions that are not TCustomAction and so have no short-cut; the cast yields
  // null for them and they are skipped.
  for (int i = 0; i < List->ActionCount(); ++i) {
    auto* action = dynamic_cast<TCustomAction*>(List->Actions(i));
    if (action && (action->ShortCut() == Key || action->SecondaryShortCuts()->IndexOfShortCut(Key) != -1))
      return true;
  }
  return false;
}

// Keys a form looked up in its action lists (and its frames'), with what
// they found, while the action lists' short-cuts stay as they were: a key
// that starts no action (typing, Enter in a box) does not walk all the
// form's components each time.
struct TKeysLookedUp {
  // The value of ActionShortCutsGeneration() under which Keys was gathered. Once the two differ,
  // the stored answers no longer count.
  std::uint64_t Generation = 0;
  std::vector<std::pair<TShortCut, bool>> Keys;
};

// The map is created on first use and never deleted, so a form destroyed while the program shuts
// down can still erase its entry.
std::unordered_map<const TCustomForm*, TKeysLookedUp>& KeysLookedUp() {
  static auto* keys = new std::unordered_map<const TCustomForm*, TKeysLookedUp>;
  return *keys;
}

// Answers whether one of the form's action lists holds the key, from the stored answers when it
// can. IsShortCut calls this as a cheap test before the walk that really offers the key. Key 0 is
// refused first, so it never gets an entry.
bool ActionListsHold(TCustomForm* Form, TShortCut Key) {
  if (Key == 0) return false;
  TKeysLookedUp& seen = KeysLookedUp()[Form];
  // A changed generation means a short-cut somewhere was altered, so the form's answers are
  // dropped as a whole before the lookup.
  if (seen.Generation != ActionShortCutsGeneration()) {
    seen.Keys.clear();
    seen.Generation = ActionShortCutsGeneration();
  }
  for (const auto& [key, held] : seen.Keys)
    if (key == Key) return held;
  // A negative answer is kept as well as a positive one; it is the one that spares typing the full
  // walk.
  const bool held = AnyActionList(Form, [Key](TCustomActionList* list) { return ListHolds(list, Key); });
  // (Only keys pressed are kept: a few hundred at most.)
  if (seen.Keys.size() >= 512) seen.Keys.clear();
  seen.Keys.emplace_back(Key, held);
  return held;
}

}  // namespace

// ---------------------------------------------------------------------------
// TControlScrollBar

QUILLA_PUBLISHED(TControlScrollBar,
  Property("Increment", &Self::Increment, &Self::SetIncrement).Default(8),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(0),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("Range", &Self::Range, &Self::SetRange).Default(0),
  Property("Tracking", &Self::Tracking, &Self::SetTracking).Default(false),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

TControlScrollBar::TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind)
    : FControl(Control), FKind(Kind) {}

// The plain fields are copied without their setters, so the owner does not update its bars for
// each one. The position goes through SetPosition, which limits it to this bar's own range and
// moves the children.
void TControlScrollBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TControlScrollBar*>(Source)) {
    FIncrement = s->FIncrement;
    FRange = s->FRange;
    FVisible = s->FVisible;
    FTracking = s->FTracking;
    FMargin = s->FMargin;
    SetPosition(s->FPosition);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TControlScrollBar::GetOwner() const { return FControl; }

// The length of the client area along this bar's direction: the part of the range seen at one
// time.
int TControlScrollBar::ControlSize() {
  TRect r = FControl->ClientRect();
  return FKind == sbHorizontal ? r.right - r.left : r.bottom - r.top;
}

void TControlScrollBar::SetMargin(WORD Value) {
  FMargin = Value;
  FControl->UpdateScrollBars();
}

// The bar shows only when the range exceeds the view: a range of 300 in a client area of 300 needs
// none, 301 does.
bool TControlScrollBar::IsScrollBarVisible() { return FVisible && FCalcRange > ControlSize(); }

// A negative range becomes 0. The value takes effect through CalcAutoRange, which uses it as the
// range, or with AutoScroll as its lower limit.
void TControlScrollBar::SetRange(int Value) {
  FRange = std::max(Value, 0);
  FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
  FVisible = Value;
  FControl->UpdateScrollBars();
}

// Every way of scrolling ends here. With a range of 500 and a client size of 200 the highest
// position is 300, so a request for 350 gives 300; coming from 100, delta is -200 and the children
// move 200 pixels up or left.
void TControlScrollBar::SetPosition(int Value) {
  int maxPos = std::max(0, FCalcRange - ControlSize());
  Value = std::clamp(Value, 0, maxPos);
  if (Value == FPosition) return;
  int delta = FPosition - Value;
  // Stored before the children move, so that code run by ScrollBy already sees the new position.
  FPosition = Value;
  if (FKind == sbHorizontal)
    FControl->ScrollBy(delta, 0);
  else
    FControl->ScrollBy(0, delta);
  if (FControl->HandleAllocated())
    SetScrollPos(FControl->Handle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, FPosition, TRUE);
}

// Turns a scroll code into a new position and leaves the limits to SetPosition. A page is nine
// tenths of the view, so some of the old content stays visible (180 of 200 pixels), and at least 1
// so that a tiny window still moves.
void TControlScrollBar::ScrollMessage(TWMScroll& Msg) {
  int page = std::max(ControlSize() * 9 / 10, 1);
  switch (Msg.ScrollCode) {
    case SB_LINEUP: SetPosition(FPosition - FIncrement); break;
    case SB_LINEDOWN: SetPosition(FPosition + FIncrement); break;
    case SB_PAGEUP: SetPosition(FPosition - page); break;
    case SB_PAGEDOWN: SetPosition(FPosition + page); break;
    // Without Tracking the contents stay put while the thumb is dragged and move once, on
    // SB_THUMBPOSITION, when it is let go.
    case SB_THUMBTRACK:
      if (FTracking) SetPosition(Msg.Pos);
      break;
    case SB_THUMBPOSITION: SetPosition(Msg.Pos); break;
    case SB_TOP: SetPosition(0); break;
    // The full range lies beyond the last valid position; SetPosition cuts it down to the range
    // less the client size.
    case SB_BOTTOM: SetPosition(FCalcRange); break;
    default: break;
  }
}

// Brings the window's real scroll bar in line with the fields. Without a window there is nothing
// to do yet; CreateWnd asks again once there is one.
void TControlScrollBar::Update() {
  if (!FControl->HandleAllocated()) return;
  int bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
  if (IsScrollBarVisible()) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // nMax is inclusive. With a range of 500 and a page of 200, Windows lets the thumb reach 499 -
    // 200 + 1 = 300, the same limit SetPosition computes.
    si.nMax = FCalcRange - 1;
    si.nPage = static_cast<UINT>(ControlSize());
    si.nPos = FPosition;
    SetScrollInfo(FControl->Handle(), bar, &si, TRUE);
    ShowScrollBar(FControl->Handle(), bar, TRUE);
  } else {
    // With the bar gone the user could not scroll back, so the children return to their unscrolled
    // places first.
    if (FPosition != 0) SetPosition(0);
    ShowScrollBar(FControl->Handle(), bar, FALSE);
  }
}

// ---------------------------------------------------------------------------
// TScrollingWinControl

QUILLA_PUBLISHED(TScrollingWinControl,
  Property("AutoScroll", &Self::AutoScroll, &Self::SetAutoScroll).Default(true),
  Property("HorzScrollBar", &Self::HorzScrollBar, &Self::SetHorzScrollBar),
  Property("VertScrollBar", &Self::VertScrollBar, &Self::SetVertScrollBar))

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  UpdateScrollBars();
}

// The bars can only be set on an existing window, so their state is applied here, each time the
// window is created.
void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateScrollBars();
}

// The automatic range is measured from where the children stand, so it is computed after they have
// been aligned.
void TScrollingWinControl::AlignControls(TControl* AControl, TRect& ARect) {
  TWinControl::AlignControls(AControl, ARect);
  UpdateScrollBars();
}

void TScrollingWinControl::AdjustClientRect(TRect& Rect) {
  // Aligned children fill the scrolled area.
  Rect.left -= FHorzScrollBar->ScrollPos();
  Rect.top -= FVertScrollBar->ScrollPos();
  // The area is at least as wide as the range. Scrolled by 100 with a range of 500 in a client
  // width of 200, left becomes -100 and right 400; with a range smaller than the view, right stays
  // as it was.
  Rect.right = std::max(Rect.right, Rect.left + FHorzScrollBar->FCalcRange);
  Rect.bottom = std::max(Rect.bottom, Rect.top + FVertScrollBar->FCalcRange);
}

// Sets FCalcRange of both bars, the range the rest of the scrolling works with; FRange stays what
// the user asked for.
void TScrollingWinControl::CalcAutoRange() {
  if (!FAutoScroll) {
    FHorzScrollBar->FCalcRange = FHorzScrollBar->FRange;
    FVertScrollBar->FCalcRange = FVertScrollBar->FRange;
    return;
  }
  int right = 0, bottom = 0;
  // Hidden children do not extend the range.
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    // A child counts only in a direction in which it has a size of its own. One aligned to the
    // top, the bottom or the client area takes its width from the form's area, and counting it
    // would let the range hold itself up.
    if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alRight)
      right = std::max(right, c->Left() + c->Width() + FHorzScrollBar->ScrollPos() + FHorzScrollBar->FMargin);
    // Adding the scroll position undoes the shift of the children, so scrolling does not change
    // the range. A child at Top -100, 300 high, with position 100 and margin 10, gives 310.
    if (c->Align() == alNone || c->Align() == alTop || c->Align() == alBottom)
      bottom = std::max(bottom, c->Top() + c->Height() + FVertScrollBar->ScrollPos() + FVertScrollBar->FMargin);
  }
  // A range set by hand is the minimum; children reaching further extend it.
  FHorzScrollBar->FCalcRange = std::max(right, FHorzScrollBar->FRange);
  FVertScrollBar->FCalcRange = std::max(bottom, FVertScrollBar->FRange);
}

// Computes the ranges and applies them to both bars. Update can move children or change the client
// area, and AlignControls and WMSize call back into this method, so the flag turns such nested
// calls away. While loading, the children and their places are not complete, so nothing is
// measured.
void TScrollingWinControl::UpdateScrollBars() {
  if (FUpdatingScrollBars || ComponentState().Contains(csLoading)) return;
  FUpdatingScrollBars = true;
  CalcAutoRange();
  FHorzScrollBar->Update();
  FVertScrollBar->Update();
  FUpdatingScrollBars = false;
}

// Scrolls as little as needed to show the control, which may sit several parents deep; one that is
// not inside this control, or null, is ignored. SetFocusedControl calls this for each scrolling
// parent of the newly focused control.
void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || !ContainsControl(AControl)) return;
  // The control's corner in this control's client coordinates, so the scrolling done so far is
  // already in it.
  TPoint p = AControl->ClientToParent(Point(0, 0), this);
  TRect r = ClientRect();
  // The margins stay in view around the control.
  const int mx = FHorzScrollBar->FMargin, my = FVertScrollBar->FMargin;
  if (p.x - mx < 0)
    FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + p.x - mx);
  else if (p.x + AControl->Width() + mx > r.right)
    FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + p.x + AControl->Width() + mx - r.right);
  // The same rule as across. Sticking out at the top: position 50, p.y -30 and margin 5 give 15.
  // At the bottom: p.y 180, height 60 and margin 5 in a view of 200 add 45.
  if (p.y - my < 0)
    FVertScrollBar->SetPosition(FVertScrollBar->Position() + p.y - my);
  else if (p.y + AControl->Height() + my > r.bottom)
    FVertScrollBar->SetPosition(FVertScrollBar->Position() + p.y + AControl->Height() + my - r.bottom);
}

// A message that names a scroll bar window comes from a scroll bar control among the children, not
// from this window's own bar, and must not scroll the contents.
void TScrollingWinControl::WMHScroll(TWMScroll& Message) {
  if (Message.ScrollBar) {
    TMessage m(WM_HSCROLL, MAKELONG(Message.ScrollCode, static_cast<WORD>(Message.Pos)),
               reinterpret_cast<LPARAM>(Message.ScrollBar));
    // Rebuilt as a plain message and dispatched from TWinControl on, past this class's own message
    // map; otherwise this handler would be entered again.
    TWinControl::Dispatch(m);
    return;
  }
  FHorzScrollBar->ScrollMessage(Message);
}

void TScrollingWinControl::WMVScroll(TWMScroll& Message) {
  if (Message.ScrollBar) {
    TMessage m(WM_VSCROLL, MAKELONG(Message.ScrollCode, static_cast<WORD>(Message.Pos)),
               reinterpret_cast<LPARAM>(Message.ScrollBar));
    TWinControl::Dispatch(m);
    return;
  }
  FVertScrollBar->ScrollMessage(Message);
}

// The inherited handling goes first; the bars are then fitted to the new client size.
void TScrollingWinControl::WMSize(TWMSize& Message) {
  TMessage m(WM_SIZE, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  TWinControl::Dispatch(m);
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// TScrollBox

QUILLA_PUBLISHED(TScrollBox,
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle))

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 185;
  FHeight = 41;
}

// The border is an extended window style that CreateParams sets, so the window is made anew for it
// to show.
void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---------------------------------------------------------------------------
// Frames

QUILLA_PUBLISHED(TCustomFrame)
QUILLA_PUBLISHED(TFrame)

TCustomFrame::TCustomFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
}

// Reads the frame's resource, going through its ancestors up to TCustomFrame. While the
// constructor of TCustomFrame runs the object is not yet of its derived class, so this cannot be
// done there; it belongs in the derived class's construction.
void TCustomFrame::InitFrame() {
  if (!InitInheritedComponent(this, classid(TCustomFrame)))
    throw EResNotFound("Resource " + ClassName() + " not found");
}

void TCustomFrame::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  // Lets dialog navigation such as Tab go into the controls inside the frame.
  Params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TCustomFrame::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  // Components without a parent, such as non-visual ones, are missed by the walk over child
  // controls. They are added only when the frame itself is the root; inside a form they belong to
  // the frame and not to the form.
  if (Root == this)
    for (TComponent* c : ComponentList())
      if (!c->HasParent()) Proc(c);
}

// ---------------------------------------------------------------------------
// TCustomForm

QUILLA_PUBLISHED(TCustomForm,
  Property("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl),
  Property("BorderIcons", &Self::BorderIcons, &Self::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSizeable),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("ClientHeight", &Self::GetClientHeight, &Self::PutClientHeight).Stored(false),
  Property("ClientWidth", &Self::GetClientWidth, &Self::PutClientWidth).Stored(false),
  Property("FormStyle", &Self::FormStyle, &Self::SetFormStyle).Default(fsNormal),
  Property("Icon", &Self::Icon, &Self::SetIcon),
  Property("KeyPreview", &Self::KeyPreview).Default(false),
  Property("Menu", &Self::Menu, &Self::SetMenu),
  Property("OldCreateOrder", &Self::OldCreateOrder),
  Property("PixelsPerInch", &Self::PixelsPerInch),
  Property("Position", &Self::Position, &Self::SetPosition).Default(poDesigned),
  Property("Scaled", &Self::Scaled).Default(true),
  Property("TextHeight", &Self::TextHeight).Default(0),
  Property("WindowState", &Self::WindowState, &Self::SetWindowState).Default(wsNormal),
  Property("OnActivate", &Self::OnActivate),
  Property("OnClose", &Self::OnClose),
  Property("OnCloseQuery", &Self::OnCloseQuery),
  Property("OnCreate", &Self::OnCreate),
  Property("OnDeactivate", &Self::OnDeactivate),
  Property("OnDestroy", &Self::OnDestroy),
  Property("OnHide", &Self::OnHide),
  Property("OnPaint", &Self::OnPaint),
  Property("OnShortCut", &Self::OnShortCut),
  Property("OnShow", &Self::OnShow))
QUILLA_PUBLISHED(TForm)

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), FIcon(std::make_unique<TIcon>()), FCanvas(std::make_unique<TControlCanvas>()) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FCanvas->SetControl(this);
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  // The position, size, colour and visibility are written straight to the fields, as there is no
  // window yet that the setters could act on. A form starts hidden.
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FBrush->SetColor(FColor);
  // The change event is unhooked while the default font is set, so FontChanged does not run on a
  // form still under construction.
  FFont->OnChange = TNotifyEvent();
  FFont->SetName("宋体");
  FFont->SetHeight(-12);
  FFont->OnChange = TNotifyEvent(this, &TCustomForm::FontChanged);
  // Screen is used right after this without a null test, so the application objects have to be set
  // up first.
  InitApplication();
  Screen->AddForm(this);
}

// The order matters. OnDestroy runs while the components still exist, and Destroying then marks
// the form, so the messages sent while its window closes fire no more activation handlers and move
// no focus.
TCustomForm::~TCustomForm() {
  DoDestroy();
  Destroying();
  if (FMenu) FMenu->SetWindowHandle(nullptr);
  FCanvas->SetControl(nullptr);
  // The window goes first: its last messages still find the form on the screen.
  if (FHandle) DestroyHandle();
  if (Screen) Screen->RemoveForm(this);
  if (Application) Application->ControlDestroyed(this);
  // The components' destructors may still reach the form (free notification).
  DestroyComponents();
  // The map is keyed by address. A later form placed at the same address would otherwise take over
  // the answers of this one.
  KeysLookedUp().erase(this);
}

// Loads the form's resource and then fires OnCreate, so the handler finds the components in place.
// Like a frame's, it needs the object to be past the constructor of TCustomForm.
void TCustomForm::InitForm() {
  if (!InitInheritedComponent(this, classid(TCustomForm)))
    throw EResNotFound("Resource " + ClassName() + " not found");
  DoCreate();
}

void TCustomForm::DoCreate() {
  if (FCreated) return;
  // Set before the handler runs, so that a nested call does not fire OnCreate a second time.
  FCreated = true;
  OnCreate(this);
  if (FVisible) {
    // A form whose file makes it visible shows once created.
    UpdateControlState();
  }
}

// Fires OnDestroy once, however often it is called. An exception is handed to the application
// here, because one that left the destructor would end the program.
void TCustomForm::DoDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  try {
    OnDestroy(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::ReadState(TReader* Reader) {
  // Alignment waits until all the children are read, rather than running for each one as it
  // arrives. Each path out must enable it again, the failing one included.
  DisableAlign();
  try {
    TScrollingWinControl::ReadState(Reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  FixupTabList();
  EnableAlign();
}

// While the form file is read, the border and menu that decide the frame's size may still be to
// come. The value is put aside for Loaded; a negative pending value means there is none.
void TCustomForm::PutClientWidth(int Value) {
  if (ComponentState().Contains(csReading)) {
    FPendingClientWidth = Value;
    return;
  }
  SetClientWidth(Value);
}

void TCustomForm::PutClientHeight(int Value) {
  if (ComponentState().Contains(csReading)) {
    FPendingClientHeight = Value;
    return;
  }
  SetClientHeight(Value);
}

void TCustomForm::Loaded() {
  // The client size read from the form file, now that border and menu are known.
  if (FPendingClientWidth >= 0 || FPendingClientHeight >= 0) {
    // The outer size is the frame's share plus the wanted client size: with FWidth 320, a client
    // width of 304 and 400 pending, 320 - 304 + 400 gives 416.
    TRect r = ClientRect();
    int w = FPendingClientWidth >= 0 ? FWidth - r.right + FPendingClientWidth : FWidth;
    int h = FPendingClientHeight >= 0 ? FHeight - r.bottom + FPendingClientHeight : FHeight;
    FPendingClientWidth = FPendingClientHeight = -1;
    // Written to the fields before the inherited Loaded runs, so that it works with the final
    // size.
    FWidth = w;
    FHeight = h;
  }
  TScrollingWinControl::Loaded();
  // SetActiveControl accepts a control that cannot take the focus while the form loads, so the
  // test is made up for here.
  if (FActiveControl && !FActiveControl->CanFocus()) FActiveControl = nullptr;
}

void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  if (Root == this)
    for (TComponent* c : ComponentList())
      if (!c->HasParent()) Proc(c);
}

// Controls are ordered within their parent. Other components have no parent, so their order is
// their index in the owner's list, and it is changed only when that owner is this form.
void TCustomForm::SetChildOrder(TComponent* Child, int Order) {
  if (dynamic_cast<TControl*>(Child)) {
    TWinControl::SetChildOrder(Child, Order);
    return;
  }
  if (Child->Owner() == this) Child->SetComponentIndex(Order);
}

// Clears the form's plain pointers to a component that is going away; they would dangle otherwise.
// For the menu this relies on the FreeNotification call in SetMenu.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMenu) {
    FMenu = nullptr;
    if (FHandle) ::SetMenu(FHandle, nullptr);
  }
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}

// --- window

void TCustomForm::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  // A form is a top-level window, so the styles the base class gives to child controls are taken
  // off again.
  Params.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP);
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle &= ~WS_EX_CONTROLPARENT;
  Params.WndParent = FParentHandle;
  // For a top-level window WndParent is the owner, above which the window stays. An explicit
  // parent handle comes first, then the main form's window if it already exists.
  if (!Params.WndParent && Application && Application->MainForm() && Application->MainForm() != this &&
      Application->MainForm()->HandleAllocated())
    Params.WndParent = Application->MainForm()->FHandle;
  // A modal form belongs to the window active at this moment, whatever was chosen above. ShowModal
  // sets FModal before it creates the window for this reason.
  if (FModal) {
    HWND active = GetActiveWindow();
    if (active && active != FHandle) Params.WndParent = active;
  }
  DWORD icons = 0;
  if (FBorderIcons.Contains(biSystemMenu)) {
    icons |= WS_SYSMENU;
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons.Contains(biMinimize)) icons |= WS_MINIMIZEBOX;
      if (FBorderIcons.Contains(biMaximize)) icons |= WS_MAXIMIZEBOX;
    }
    // Windows does not show the help button beside minimize or maximize buttons, so the style is
    // set only when neither is there.
    if (FBorderIcons.Contains(biHelp) && (FBorderStyle == bsDialog || !(icons & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
      Params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  switch (FBorderStyle) {
    // A form without a border has no caption either, so the icons are left out.
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER | icons; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME | icons; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION | icons;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION | icons;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME | icons;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (FWindowState == wsMaximized) Params.Style |= WS_MAXIMIZE;
  if (FWindowState == wsMinimized) Params.Style |= WS_MINIMIZE;
}

// Runs each time the window is created, also after RecreateWnd, so the menu and the icon are
// attached again to every new window.
void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  if (FMenu) {
    FMenu->SetWindowHandle(FHandle);
    ::SetMenu(FHandle, FMenu->Handle());
  }
  if (FIcon && !FIcon->Empty()) SendMessage(FHandle, WM_SETICON, 1, reinterpret_cast<LPARAM>(FIcon->Handle()));
}

void TCustomForm::DestroyWnd() {
  // The menu lets go of the window while the handle is still valid.
  if (FMenu) FMenu->SetWindowHandle(nullptr);
  TScrollingWinControl::DestroyWnd();
}

TRect TCustomForm::ClientRect() {
  if (FHandle) return TScrollingWinControl::ClientRect();
  // No window yet: the client area the window will have.
  TCreateParams params;
  // The styles the window would get decide the frame. If AdjustWindowRectEx grows the empty
  // rectangle to (-8, -31, 8, 8), a form of 320 by 240 has a client area of 304 by 201. A form
  // smaller than its frame gets 0, not a negative size.
  CreateParams(params);
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, params.Style, FMenu ? TRUE : FALSE, params.ExStyle);
  return Rect(0, 0, std::max(0, FWidth - (r.right - r.left)), std::max(0, FHeight - (r.bottom - r.top)));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The two icons are removed from the property itself, so they do not come back when the style is
  // changed again later.
  if (FBorderStyle == bsDialog) FBorderIcons = FBorderIcons - TBorderIcons{biMinimize, biMaximize};
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  RecreateWnd();
}

// The topmost state can be switched on a living window. Without one nothing is lost, since
// CreateParams and CMShowingChanged read FFormStyle.
void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  if (FHandle)
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Only stored; the form moves the next time it is shown, in ApplyPosition.
void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  // A form not showing just keeps the value, and CMShowingChanged picks the matching show command
  // later. The table is indexed by the state, so its order must follow that of TWindowState.
  if (FHandle && FShowing) {
    static const int cmds[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(FHandle, cmds[Value]);
  }
}

// The old menu is cut off from the window and from free notification before the new one is taken;
// otherwise its destruction would still be reported to this form. The form does not own the menu.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  if (FMenu) {
    FMenu->SetWindowHandle(nullptr);
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
  if (FHandle) {
    if (FMenu) FMenu->SetWindowHandle(FHandle);
    ::SetMenu(FHandle, FMenu ? FMenu->Handle() : nullptr);
  }
}

void TCustomForm::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintWindow(HDC DC) {
  // The canvas borrows the DC for the time of the painting. Handle and lock are given back on both
  // ways out, so the canvas does not draw on a DC that is no longer valid.
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

void TCustomForm::SetZOrderWin(bool TopMost) {
  if (!FHandle) return;
  SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// --- showing

void TCustomForm::Show() {
  // Has to come first: BringToFront does nothing until the form is showing.
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (FHandle && FShowing) {
    if (IsIconic(FHandle)) ShowWindow(FHandle, SW_RESTORE);
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(FHandle);
  }
}

void TCustomForm::VisibleChanging() {}

// Places the form according to Position, on every showing. The centred settings apply each time,
// the default ones only the first time, and with the others the bounds stay as they are.
void TCustomForm::ApplyPosition() {
  TRect work = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 800, 600);
  auto center = [this](const TRect& area) {
    // A form 320 wide in an area from 0 to 1920 gets x = 800. One larger than the area would start
    // outside it, so left and top are held at the area's edge and the caption stays in reach.
    int x = area.left + (area.right - area.left - FWidth) / 2;
    int y = area.top + (area.bottom - area.top - FHeight) / 2;
    SetBounds(std::max(x, area.left), std::max(y, area.top), FWidth, FHeight);
  };
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: center(work); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* ref = nullptr;
      // An owner that is not a form gives null, and the main form takes its place. If that is
      // hidden or is this form itself, the form is centred in the work area.
      if (FPosition == poOwnerFormCenter) ref = dynamic_cast<TCustomForm*>(Owner());
      if (!ref && Application) ref = Application->MainForm();
      if (ref && ref != this && ref->Visible())
        center(ref->BoundsRect());
      else
        center(work);
      break;
    }
    case poDefault:
    case poDefaultPosOnly:
      if (!FPositioned) {
        // Steps new forms down and right by 24 pixels and starts over after eight: with three
        // forms on the screen the offset is 24 * 3 + 10 = 82.
        int n = Screen ? Screen->FormCount() % 8 : 0;
        SetBounds(work.left + 24 * n + 10, work.top + 24 * n + 10, FWidth, FHeight);
      }
      break;
    default: break;
  }
  FPositioned = true;
}

void TCustomForm::CMShowingChanged(TMessage& /*Message*/) {
  if (FShowing) {
    // OnShow runs before the window appears, so a size, position or window state set there is
    // already used for the first display.
    DoShow();
    // OnShow may have closed the form.
    if (!FShowing || !FHandle) return;
    ApplyPosition();
    int cmd = SW_SHOWNORMAL;
    if (FWindowState == wsMaximized) cmd = SW_SHOWMAXIMIZED;
    if (FWindowState == wsMinimized) cmd = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, cmd);
    if (FFormStyle == fsStayOnTop)
      SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    DoHide();
    if (FHandle) ShowWindow(FHandle, SW_HIDE);
  }
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }

namespace {

// Holds just the windows that DisableWindowProc itself disabled. Those disabled before stay out of
// the list, so undoing it does not enable them by mistake.
struct DisabledWindows {
  HWND Except;
  std::vector<HWND> List;
};

BOOL DisableWindowProc(HWND hwnd, LPARAM lParam) {
  auto* d = reinterpret_cast<DisabledWindows*>(lParam);
  if (hwnd != d->Except && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    d->List.push_back(hwnd);
    EnableWindow(hwnd, FALSE);
  }
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}

}  // namespace

// Runs the form as a modal dialog: the thread's other windows are disabled and messages are
// handled here until a modal result is set and the close protocol agrees. The form must be hidden,
// enabled and not already modal.
int TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  // A control in the middle of a mouse drag is told to give up, since the button's release would
  // no longer reach it.
  if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  HWND previous = GetActiveWindow();
  FModal = true;
  Application->ModalStarted(this);
  DisabledWindows disabled{nullptr, {}};
  FModalResult = mrNone;
  try {
    // The owner of a modal form is the window active when it opens.
    if (FHandle) DestroyHandle();
    HandleNeeded();
    // Has to be known before the enumeration, or the form would be disabled along with the rest.
    // The list is taken once, so windows made later, for example in OnShow, stay enabled.
    disabled.Except = FHandle;
    EnumThreadWindows(GetCurrentThreadId(), DisableWindowProc, reinterpret_cast<LPARAM>(&disabled));
    Show();
    while (true) {
      // OnShow may already have closed the form: look before waiting.
      if (Application->Terminated()) FModalResult = mrCancel;
      if (FModalResult == mrNone) {
        Application->HandleMessage();
        continue;
      }
      {
        // The close protocol may keep the form open.
        TCloseAction action = caHide;
        if (CloseQuery()) {
          DoClose(action);
        } else {
          action = caNone;
        }
        // A refused close clears the result and goes on waiting. When the application is ending
        // the refusal is overruled, as the loop would otherwise never finish.
        if (action == caNone && !Application->Terminated()) {
          FModalResult = mrNone;
          continue;
        }
        // Release only posts a message, so the form still exists for the lines after the loop that
        // hide it and read its result.
        if (action == caFree) Release();
        break;
      }
    }
  } catch (...) {
    for (HWND h : disabled.List)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    Hide();
    FModal = false;
    Application->ModalFinished();
    throw;
  }
  // The windows are enabled before the form is hidden. With its owner still disabled, Windows
  // would activate some other window, perhaps one of another program. IsWindow skips those
  // destroyed in the meantime.
  for (HWND h : disabled.List)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (previous && IsWindow(previous) && previous != FHandle) SetActiveWindow(previous);
  Hide();
  FModal = false;
  Application->ModalFinished();
  return FModalResult;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }

// A modal form only sets its result here; the loop in ShowModal then asks CloseQuery and DoClose,
// so they do not run twice. Otherwise the handlers are asked at once and may change the action.
void TCustomForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever the action is, unless it was caNone.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Deletes the form later, through its message queue, so that a handler of the form can call it and
// still return into a living object. Posting needs a window, so one is created if necessary.
void TCustomForm::Release() {
  if (!FHandle) HandleNeeded();
  PostMessage(FHandle, CM_RELEASE, 0, 0);
}

// The form must have been created with new, and nothing may touch it after this.
void TCustomForm::CMRelease(TMessage& /*Message*/) { delete this; }

// --- activation and focus

void TCustomForm::WMActivate(TWMActivate& Message) {
  bool active = Message.Active != WA_INACTIVE;
  if (active == FActive) {
    if (active) {
      // Activation came back (a modal child closed): give the focus back.
      if (FActiveControl && FActiveControl->CanFocus() && FActiveControl->HandleAllocated())
        ::SetFocus(FActiveControl->FHandle);
      else if (FHandle)
        ::SetFocus(FHandle);
    }
    return;
  }
  FActive = active;
  if (active) {
    // With no active control chosen, the first one in the tab order takes the focus.
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
    if (FActiveControl && FActiveControl->CanFocus())
      ::SetFocus(FActiveControl->Handle());
    else if (FHandle)
      ::SetFocus(FHandle);
  }
}

void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

// A form being destroyed fires neither: its window's last messages pass the
// activation on, while the handlers (often the form's own methods, of a
// class whose part of the form is gone already) must not run any more.
void TCustomForm::CMActivate(TMessage& /*Message*/) {
  if (Application) Application->SetActive(true);
  if (!ComponentState().Contains(csDestroying)) Activate();
}

void TCustomForm::CMDeactivate(TMessage& /*Message*/) {
  if (!ComponentState().Contains(csDestroying)) Deactivate();
}

void TCustomForm::WMSetFocus(TWMSetFocus& Message) {
  TMessage m(WM_SETFOCUS, reinterpret_cast<WPARAM>(Message.FocusedWnd), 0);
  DefaultHandler(m);
}

bool TCustomForm::CanFocus() { return FVisible && FEnabled; }

// An active form returns at once, before the test for being visible and enabled. Otherwise the
// focus goes to the active control, or to the form's own window if there is none that can take it.
void TCustomForm::SetFocus() {
  if (FActive) return;
  if (!(FVisible && FEnabled)) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  HWND h = (FActiveControl && FActiveControl->CanFocus()) ? FActiveControl->Handle() : Handle();
  ::SetFocus(h);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) {
    // The control is already the active one, but the real focus may have gone elsewhere; it is
    // fetched back.
    if (Control && FActive && Control->HandleAllocated() && GetFocus() != Control->FHandle) ::SetFocus(Control->FHandle);
    return;
  }
  // The control must lie inside this form, not be the form itself, and be able to take the focus.
  // The last test is dropped while loading, as visibility may not be settled; Loaded makes it
  // later.
  if (Control && !(Control != this && GetParentForm(Control) == this &&
                   (ComponentState().Contains(csLoading) || Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  if (ComponentState().Contains(csLoading)) return;
  if (FActive && FShowing) ::SetFocus(Control ? Control->Handle() : Handle());
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // SetActiveControl moves the real focus only on an active form. On one that is showing but not
  // active it is set here, which also activates the form.
  bool wasActive = FActive;
  SetActiveControl(Control);
  if (!wasActive && FVisible && FShowing) {
    ::SetFocus(Control ? Control->Handle() : Handle());
  }
}

namespace {
// Raised by each focus change on whichever form. A caller that finds it changed after sending a
// message knows that a handler moved the focus and that its own work is out of date.
int gFocusCount = 0;
}  // namespace

// Carries a focus change through the form: activates it if needed, then sends CM_EXIT and CM_ENTER
// along the path between the old and the new control. Going from an edit in panel B to one in
// panel C, both in panel A, leaves the edit and B, then enters C and its edit; A hears nothing.
// False means the change was overtaken or refused.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (ComponentState().Contains(csDestroying)) return false;
  int count = ++gFocusCount;
  FActiveControl = Control != this ? Control : nullptr;
  if (Screen) Screen->UpdateActiveControl(Control);
  // This control is already being focused further up the call stack, so the nested request stops
  // here. Each later way out calls done to clear the mark.
  if (Control->FControlState.Contains(csFocusing)) return false;
  Control->FControlState.Include(csFocusing);
  auto done = [&] { Control->FControlState.Exclude(csFocusing); };
  try {
    if (Screen && Screen->FocusedForm() != this) {
      TCustomForm* old = Screen->FocusedForm();
      // Recorded before the messages go out, so that handlers asking for the focused form get the
      // new one.
      Screen->SetFocusedForm(this);
      if (old) old->Perform(CM_DEACTIVATE, 0, 0);
      Perform(CM_ACTIVATE, 0, 0);
      if (count != gFocusCount) {
        done();
        return false;
      }
    }
    // With no focus so far the path starts at the form, which contains each of its controls.
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
      // Leave the controls the focus comes out of, innermost first.
      while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
        TWinControl* leaving = FFocusedControl;
        // The pointer moves up before CM_EXIT is sent, so a handler that changes the focus starts
        // from a consistent place.
        FFocusedControl = FFocusedControl->Parent();
        leaving->Perform(CM_EXIT, 0, 0);
        if (count != gFocusCount) {
          done();
          return false;
        }
      }
      // Enter the controls the focus goes into, outermost first.
      while (FFocusedControl != Control) {
        // Climbs from the target to the ancestor directly below the current control, which is the
        // next one to enter.
        TWinControl* entering = Control;
        while (entering->Parent() != FFocusedControl) entering = entering->Parent();
        FFocusedControl = entering;
        entering->Perform(CM_ENTER, 0, 0);
        if (count != gFocusCount) {
          done();
          return false;
        }
      }
      // Every scrolling parent may hide the control in its own way, so all of them are asked to
      // bring it into view.
      for (TWinControl* p = Control->Parent(); p; p = p->Parent())
        if (auto* s = dynamic_cast<TScrollingWinControl*>(p)) s->ScrollInView(Control);
      Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    }
  } catch (...) {
    done();
    throw;
  }
  done();
  return true;
}

// Takes the focus away from the control and everything inside it. When it is being removed,
// FFocusedControl moves to its parent, so later exit messages do not go to an object that is gone.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (FActiveControl && Control->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    if (FActive && FHandle && !ComponentState().Contains(csDestroying)) ::SetFocus(FHandle);
  }
}

void TCustomForm::CMFocusChanged(TCMFocusChanged& Message) {
  TMessage m(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Message.Sender));
  TWinControl::Dispatch(m);
}

// --- keys

void TCustomForm::PreviewKeyDown(WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); }
void TCustomForm::PreviewKeyPress(char& Key) { KeyPress(Key); }
void TCustomForm::PreviewKeyUp(WORD& Key, TShiftState Shift) { KeyUp(Key, Shift); }

bool TCustomForm::IsPopupShortCut(TWMKey& Message) {
  // Goes from the active control outwards, so the innermost popup menu that knows the key wins.
  TControl* c = FActiveControl;
  for (; c; c = c->Parent()) {
    if (TPopupMenu* menu = c->PopupMenu())
      if (menu->IsShortCut(Message)) return true;
  }
  return false;
}

// The order decides who gets a key that several would take: the OnShortCut handler, the main menu,
// the popup menus, the action lists, then the application.
bool TCustomForm::IsShortCut(TWMKey& Message) {
  bool handled = false;
  OnShortCut(Message, handled);
  if (handled) return true;
  if (FMenu && FMenu->IsShortCut(Message)) return true;
  if (IsPopupShortCut(Message)) return true;
  // The stored answer ignores whether an action is enabled, so it only rules keys out. A key that
  // is held is still offered to the lists, and one they decline goes on to the application.
  if (ActionListsHold(this, ShortCutFromMessage(Message)) &&
      AnyActionList(this, [&Message](TCustomActionList* list) { return list->IsShortCut(Message); }))
    return true;
  return Application && Application->IsShortCut(Message);
}

void TCustomForm::CMDialogKey(TWMKey& Message) {
  bool ctrlOrAlt = GetKeyState(VK_CONTROL) < 0 || (Message.KeyData & KF_ALTDOWN_BIT);
  if (!ctrlOrAlt) {
    switch (Message.CharCode) {
      case VK_TAB:
        // GetKeyState is negative while a key is down, so Tab goes forward without Shift and back
        // with it.
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
        Message.Result = 1;
        return;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrow keys move among the controls of the same parent, tab stop or not, as between the
        // radio buttons of a group.
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl,
                                               Message.CharCode == VK_RIGHT || Message.CharCode == VK_DOWN, false);
          Message.Result = 1;
        }
        return;
      default: break;
    }
  }
  // Other keys, and those pressed with Ctrl or Alt, go on to the inherited handling, whose answer
  // is copied back for the sender.
  TMessage m(CM_DIALOGKEY, Message.CharCode, Message.KeyData);
  TWinControl::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomForm::WMNextDlgCtl(TMessage& Message) {
  // lParam non-zero: wParam is the window to focus; otherwise wParam
  // non-zero goes back, zero forward.
  if (Message.LParam) {
    // A window that belongs to no control gives null and the request is ignored.
    if (TWinControl* c = FindControl(reinterpret_cast<HWND>(Message.WParam))) {
      if (c->CanFocus()) c->SetFocus();
    }
  } else {
    SelectNext(FActiveControl, Message.WParam == 0, true);
  }
  Message.Result = 0;
}

// --- other messages

void TCustomForm::WMClose(TMessage& /*Message*/) { Close(); }

void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
  TMessage m(WM_SYSCOMMAND, Message.CmdType, MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)));
  // Windows uses the low four bits of the command for itself, so they are masked off before
  // comparing.
  switch (Message.CmdType & 0xFFF0) {
    case SC_MINIMIZE: FWindowState = wsMinimized; break;
    case SC_MAXIMIZE: FWindowState = wsMaximized; break;
    case SC_RESTORE: FWindowState = wsNormal; break;
    default: break;
  }
  DefaultHandler(m);
  Message.Result = m.Result;
}

// Keeps FWindowState in step when the user minimizes, maximizes or restores the window. The
// restored case is checked against the window itself, as it counts as normal only if neither
// minimized nor maximized. The inherited dispatch then updates the scroll bars.
void TCustomForm::WMSize(TWMSize& Message) {
  if (Message.SizeType == SIZE_MINIMIZED)
    FWindowState = wsMinimized;
  else if (Message.SizeType == SIZE_MAXIMIZED)
    FWindowState = wsMaximized;
  else if (Message.SizeType == SIZE_RESTORED && FHandle && !IsIconic(FHandle) && !IsZoomed(FHandle))
    FWindowState = wsNormal;
  TMessage m(WM_SIZE, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  TScrollingWinControl::Dispatch(m);
}

void TCustomForm::WMSysColorChange(TMessage& Message) {
  // The controls hear of new system colours as CM_SYSCOLORCHANGE.
  Perform(CM_SYSCOLORCHANGE, 0, 0);
  DefaultHandler(Message);
}

void TCustomForm::WMShowWindow(TWMShowWindow& Message) {
  TMessage m(WM_SHOWWINDOW, static_cast<WPARAM>(Message.Show), Message.Status);
  DefaultHandler(m);
}


void TCustomForm::WndProc(TMessage& Message) {
  // The main menu answers the messages about itself first.
  if (FMenu && (Message.Msg == WM_COMMAND || Message.Msg == WM_INITMENUPOPUP || Message.Msg == WM_MENUSELECT ||
                Message.Msg == WM_MENUCHAR || Message.Msg == WM_MEASUREITEM || Message.Msg == WM_DRAWITEM))
    if (FMenu->ProcessMenuMessage(Message)) return;
  TScrollingWinControl::WndProc(Message);
}

namespace {

// A hidden control is passed over with everything inside it, so actions are not updated for
// controls nobody can see.
void InitiateClientActions(TWinControl* Container) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    if (!c->Visible()) continue;
    if (c->ControlStyle().Contains(csActionClient)) c->InitiateAction();
    if (auto* w = dynamic_cast<TWinControl*>(c)) InitiateClientActions(w);
  }
}

}  // namespace

// Lets the form, its menu and its visible controls bring their actions up to date. Only the top
// level of the menu is covered here, the part that is always in view.
void TCustomForm::UpdateActions() {
  if (ComponentState().Contains(csDesigning) || !FShowing) return;
  InitiateAction();
  if (FMenu)
    for (int i = 0; i < FMenu->Items()->Count(); ++i) {
      TMenuItem* item = FMenu->Items()->Items(i);
      if (item->Visible()) item->InitiateAction();
    }
  InitiateClientActions(this);
}

// ---------------------------------------------------------------------------
// Standard actions find their target on the active form.

namespace {

// Each control is asked before its children, and the first to accept ends the search. Hidden
// controls and their contents are not asked.
bool OfferToControls(TWinControl* Parent, TBasicAction* Action, bool Execute) {
  for (TControl* c : Parent->ControlList()) {
    if (!c->Visible()) continue;
    if (Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && OfferToControls(w, Action, Execute)) return true;
  }
  return false;
}

}  // namespace

// Looks for the component an action should work on, or with Execute false whose state it should
// show. The active control comes first, so that with two edit boxes on a form the focused one is
// chosen; then the form, then its visible controls. False when there is no active form or no
// taker.
bool DispatchActionTarget(TBasicAction* Action, bool Execute) {
  TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
  if (!form) return false;
  auto offer = [&](TComponent* c) { return Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action); };
  if (TWinControl* active = form->ActiveControl(); active && offer(active)) return true;
  if (offer(form)) return true;
  return OfferToControls(form, Action, Execute);
}
