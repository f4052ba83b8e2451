// TControl and the classes that paint on a canvas: size constraints, action
// links, control canvases, graphic and custom controls, the hint window, and
// the hidden utility windows.
#include "vcl/ControlCanvases.h"
#include "vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "classes/KindCache.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

// Implements what controls have in common: bounds and alignment, text, colour and font taken from
// a parent, actions, mouse input and painting. A message enters through Perform or WindowProc,
// passes WndProc and Dispatch, and ends in a handler or in DefaultHandler; property setters
// announce changes by sending CM_ messages down the same path. A control without a window borrows
// its parent's for mouse capture, invalidation and drawing. Shared state is the control holding
// the capture, the map of hidden utility windows and the list of canvases holding a window DC,
// which must be given back before that window is destroyed.
const TIdentMapEntry kModalResults[] = {
    {mrNone, "mrNone"}, {mrOk, "mrOk"},   {mrCancel, "mrCancel"}, {mrAbort, "mrAbort"},
    {mrRetry, "mrRetry"}, {mrIgnore, "mrIgnore"}, {mrYes, "mrYes"},  {mrNo, "mrNo"},
    {mrAll, "mrAll"},   {mrNoToAll, "mrNoToAll"}, {mrYesToAll, "mrYesToAll"},
};

const TIdentMapEntry kCursors[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},         {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},       {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},     {crNo, "crNo"},             {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

// The windowless control that has the mouse while its parent's window holds the system capture;
// null when a windowed control has it.
TControl* gCaptureControl = nullptr;

}  // namespace

const TTypeInfo* TModalResultTypeInfo() {
  // Built on the first call and kept, so callers get the same pointer each time.
  static const TTypeInfo info =
      MakeIntegerTypeInfo("TModalResult", kModalResults, static_cast<int>(std::size(kModalResults)));
  return &info;
}

const TTypeInfo* TCursorTypeInfo() {
  static const TTypeInfo info = MakeIntegerTypeInfo("TCursor", kCursors, static_cast<int>(std::size(kCursors)));
  return &info;
}

TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  // The flags of a mouse message do not include Alt, so it is read from the keyboard; a negative
  // value means the key is down.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  // For callers without mouse message flags at hand: keys and buttons alike are read from the key
  // state.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

TControl* GetCaptureControl() {
  HWND h = GetCapture();
  if (!h) {
    gCaptureControl = nullptr;
    return nullptr;
  }
  // The remembered control counts only while its parent's window still holds the capture. If
  // another window has taken it since, the answer is looked up from that window.
  if (gCaptureControl && gCaptureControl->Parent() && gCaptureControl->Parent()->HandleAllocated() &&
      gCaptureControl->Parent()->Handle() == h)
    return gCaptureControl;
  return FindControl(h);
}

void SetCaptureControl(TControl* Control) {
  HWND target = nullptr;
  // The capture belongs to a window, so a windowless control captures through its parent. Without
  // a control or a parent the target stays null and the capture is released.
  if (Control && Control->IsWindowed()) target = static_cast<TWinControl*>(Control)->Handle();
  else if (Control && Control->Parent()) target = Control->Parent()->Handle();
  // A window that took the capture itself (a native button being pressed)
  // keeps it: releasing would cancel its press.
  if (!target || GetCapture() != target) ReleaseCapture();
  // Remembered for windowless controls only; GetCaptureControl finds a windowed one from the
  // capture handle.
  gCaptureControl = (Control && !Control->IsWindowed() && target) ? Control : nullptr;
  if (target && GetCapture() != target) SetCapture(target);
}

// ---------------------------------------------------------------------------
// Hidden utility windows.

namespace {

std::unordered_map<HWND, TWndMethod>& UtilWindows() {
  static std::unordered_map<HWND, TWndMethod> map;
  return map;
}

LRESULT UtilWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& map = UtilWindows();
  auto it = map.find(hwnd);
  // Messages sent while the window is being created arrive before its entry exists, and those of
  // its destruction after the entry is gone; both take the default path.
  if (it == map.end() || !it->second.Assigned()) return DefWindowProc(hwnd, msg, wParam, lParam);
  TMessage m(msg, wParam, lParam);
  // A copy, because the method may call DeallocateHWnd on its own window and erase the entry it
  // was called from.
  TWndMethod method = it->second;
  try {
    method(m);
  } catch (...) {
    // An exception must not travel out through the window procedure, so it is reported here and
    // the message returns whatever result was set by then.
    if (Application) Application->HandleException(nullptr);
  }
  return m.Result;
}

const char kUtilClass[] = "TPUtilWindow";

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  WNDCLASS wc{};
  // The class is registered on the first call; later calls find it and go straight to creating the
  // window.
  if (!GetClassInfo(nullptr, kUtilClass, &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = UtilWndProc;
    wc.lpszClassName = kUtilClass;
    RegisterClass(&wc);
  }
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, kUtilClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (h) UtilWindows()[h] = Method;
  return h;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  // Erased before the window is destroyed, so that the method gets none of the messages of its
  // destruction; its owner may be going away itself.
  UtilWindows().erase(Wnd);
  DestroyWindow(Wnd);
}

// ---------------------------------------------------------------------------
// TSizeConstraints

QUILLA_PUBLISHED(TSizeConstraints,
  Property("MaxHeight", &Self::MaxHeight, &Self::SetMaxHeight).Default(0),
  Property("MaxWidth", &Self::MaxWidth, &Self::SetMaxWidth).Default(0),
  Property("MinHeight", &Self::MinHeight, &Self::SetMinHeight).Default(0),
  Property("MinWidth", &Self::MinWidth, &Self::SetMinWidth).Default(0))

void TSizeConstraints::Assign(TPersistent* Source) {
  // The fields are copied directly instead of through the setters, so the control is resized once
  // and not up to four times. Sources of another type are left to the base class.
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    FMaxHeight = s->FMaxHeight;
    FMaxWidth = s->FMaxWidth;
    FMinHeight = s->FMinHeight;
    FMinWidth = s->FMinWidth;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

void TSizeConstraints::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  // Negative values become 0, which means no limit.
  FMaxHeight = std::max(Value, 0);
  // The limit set last wins: with a minimum of 50, setting the maximum to 40 pulls the minimum
  // down to 40.
  if (FMaxHeight > 0 && FMaxHeight < FMinHeight) FMinHeight = FMaxHeight;
  Change();
}

void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMaxWidth < FMinWidth) FMinWidth = FMaxWidth;
  Change();
}

void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = std::max(Value, 0);
  // The other way round, raising the minimum to 120 over a maximum of 100 lifts the maximum to
  // 120. A maximum of 0 is no limit and stays 0.
  if (FMaxHeight > 0 && FMinHeight > FMaxHeight) FMaxHeight = FMinHeight;
  Change();
}

void TSizeConstraints::SetMinWidth(int Value) {
  if (Value == FMinWidth) return;
  FMinWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMinWidth > FMaxWidth) FMaxWidth = FMinWidth;
  Change();
}

// Sets the control's present bounds again, which sends them through DoConstrainedResize and so
// applies the new limits at once. During loading this is skipped, since the bounds may not have
// been read yet.
void TSizeConstraints::Change() {
  if (FControl && !FControl->ComponentState().Contains(csLoading))
    FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
  OnChange(this);
}

// ---------------------------------------------------------------------------
// TControlActionLink

QUILLA_IMPLEMENT_CLASS(TControlActionLink)

TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// A client that is not a TControl leaves FClient null, which is why the methods below test it.
void TControlActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TControl*>(AClient); }

namespace {
// Caption, hint and the other shown properties are read through TCustomAction; a plainer action
// gives null and counts as not linked.
TCustomAction* AsCustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

// Being linked is not stored anywhere: a property counts as linked while its value equals the
// action's. The same comparison is used for the methods that follow.
bool TControlActionLink::IsCaptionLinked() {
  auto* a = AsCustomAction(FAction);
  return a && FClient && FClient->Caption() == a->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  auto* a = AsCustomAction(FAction);
  return a && FClient && FClient->Enabled() == a->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  auto* a = AsCustomAction(FAction);
  return a && FClient && FClient->Hint() == a->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  auto* a = AsCustomAction(FAction);
  return a && FClient && FClient->Visible() == a->Visible();
}
bool TControlActionLink::IsOnExecuteLinked() {
  return FAction && FClient && FClient->OnClick == FAction->OnExecute;
}
void TControlActionLink::SetCaption(const String& Value) {
  // Called before the action takes the new caption: a control still showing
  // the action's caption follows it; one given a caption of its own keeps it.
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
// Unlike the caption, this value is passed on even when the control's own differs from the
// action's; hint, visibility and the click handler below are treated the same way.
void TControlActionLink::SetEnabled(bool Value) {
  if (FClient) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const String& Value) {
  if (FClient) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (FClient) FClient->SetVisible(Value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (FClient) FClient->OnClick = Value;
}

// ---------------------------------------------------------------------------
// TControl

QUILLA_PUBLISHED(TControl,
  Property("Left", &Self::Left, &Self::SetLeft),
  Property("Top", &Self::Top, &Self::SetTop),
  Property("Width", &Self::Width, &Self::SetWidth),
  Property("Height", &Self::Height, &Self::SetHeight),
  Property("Action", &Self::Action, &Self::SetAction),
  Property("Align", &Self::Align, &Self::SetAlign).Default(alNone),
  Property("Anchors", &Self::Anchors, &Self::SetAnchors).Default(AnchorsDefault),
  Property("BiDiMode", &Self::BiDiMode, &Self::SetBiDiMode).Default(bdLeftToRight),
  Property("Constraints", &Self::Constraints, &Self::SetConstraints),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&Self::IsColorStored),
  Property("Cursor", &Self::Cursor, &Self::SetCursor).Idents(TCursorTypeInfo()).Default(crDefault),
  Property("DragCursor", &Self::DragCursor).Idents(TCursorTypeInfo()).Default(crDrag),
  Property("DragKind", &Self::DragKind).Default(dkDrag),
  Property("DragMode", &Self::DragMode, &Self::SetDragMode).Default(dmManual),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&Self::IsFontStored),
  Property("HelpContext", &Self::HelpContext).Default(0),
  Property("Hint", &Self::Hint, &Self::SetHint),
  Property("ParentColor", &Self::ParentColor, &Self::SetParentColor).Default(true),
  Property("ParentFont", &Self::ParentFont, &Self::SetParentFont).Default(true),
  Property("ParentShowHint", &Self::ParentShowHint, &Self::SetParentShowHint).Default(true),
  Property("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu),
  Property("ShowHint", &Self::ShowHint, &Self::SetShowHint).Stored(&Self::IsShowHintStored),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true),
  Property("OnCanResize", &Self::OnCanResize),
  Property("OnClick", &Self::OnClick),
  Property("OnContextPopup", &Self::OnContextPopup),
  Property("OnDblClick", &Self::OnDblClick),
  Property("OnDragDrop", &Self::OnDragDrop),
  Property("OnDragOver", &Self::OnDragOver),
  Property("OnEndDrag", &Self::OnEndDrag),
  Property("OnMouseDown", &Self::OnMouseDown),
  Property("OnMouseMove", &Self::OnMouseMove),
  Property("OnMouseUp", &Self::OnMouseUp),
  Property("OnResize", &Self::OnResize),
  Property("OnStartDrag", &Self::OnStartDrag))

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>(this)) {
  // Messages go through this field and not straight to WndProc, so a procedure put in its place
  // sees them first.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

TControl::~TControl() {
  if (Application) Application->ControlDestroyed(this);
  // Cleared so that GetCaptureControl cannot hand out a destroyed control, and the capture its
  // parent's window held for it ends.
  if (gCaptureControl == this) {
    gCaptureControl = nullptr;
    ReleaseCapture();
  }
  delete FActionLink;
  FActionLink = nullptr;
  // Comes last, when the link and the capture have been dealt with.
  if (FParent) FParent->RemoveControl(this);
}

// --- messages

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Delivered directly, without the message queue: the handler has finished when this returns.
  TMessage m(Msg, WParam, LParam);
  WindowProc(m);
  return m.Result;
}

LRESULT TControl::Perform(TMessage& Message) {
  // Cleared first, because the message may be passed on with a result from an earlier handler.
  Message.Result = 0;
  WindowProc(Message);
  return Message.Result;
}

// Changes or holds back some messages before Dispatch. The double click is turned into a press
// first, so the drag test below sees the final message. Subtracting the left button's difference
// of 2 serves the other buttons too, as their message numbers are spaced alike.
void TControl::WndProc(TMessage& Message) {
  // A control that takes no double clicks gets the second press of one as a
  // press of its own: two quick clicks on a button are two clicks.
  if (!FControlStyle.Contains(csDoubleClicks) &&
      (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK))
    Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  // A click anywhere ends the hint being shown.
  if (Message.Msg > WM_MOUSEMOVE && Message.Msg <= WM_MOUSELAST && Application) Application->CancelHint();
  // A control dragged automatically starts the drag instead of the click.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && FDragMode == dmAutomatic &&
      DragKind == dkDrag && !DragControl()) {
    // The press goes no further: no mouse-down event follows and csClicked is not set, so the
    // release will not count as a click.
    BeginDrag(false);
    return;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case WM_LBUTTONUP: WMLButtonUp(Message); break;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
    case WM_RBUTTONUP: WMRButtonUp(Message); break;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); break;
    case WM_MBUTTONUP: WMMButtonUp(Message); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case WM_CONTEXTMENU: QuillaDispatchTo<TWMContextMenu>(this, &TControl::WMContextMenu, Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_HITTEST: QuillaDispatchTo<TCMHitTest>(this, &TControl::CMHitTest, Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
    default: DefaultHandler(Message); break;
  }
}

// Keeps the text of the control in FText and answers the text messages from it.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(Message.LParam);
      if (!buf || Message.WParam == 0) {
        Message.Result = 0;
        break;
      }
      // WParam counts the terminating zero. For "Label1" and a size of 4, three characters and the
      // zero are copied and 3 is returned.
      std::size_t n = std::min<std::size_t>(FText.size(), Message.WParam - 1);
      std::copy_n(FText.data(), n, buf);
      buf[n] = 0;
      Message.Result = static_cast<LRESULT>(n);
      break;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); break;
    case WM_SETTEXT:
      FText = Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "";
      Message.Result = 1;
      break;
    default: break;
  }
}

// --- parent and geometry

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Tests for the control itself only, not for one of its own children as the parent.
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // FParent is not assigned here; leaving the old parent and joining the new one are left to
  // RemoveControl and InsertControl, in that order.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

// The one path for a change of position or size: the new size is checked and limited, both areas
// are repainted, the anchors are measured anew and the parent realigns.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!ComponentState().Contains(csLoading)) {
    // A refused resize keeps the old size but still lets the control move.
    if (!CanResize(AWidth, AHeight)) {
      AWidth = FWidth;
      AHeight = FHeight;
    }
    // Runs after OnCanResize, so a size proposed by that event is held to the constraints as well.
    DoConstrainedResize(AWidth, AHeight);
  }
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The area being left must be invalidated while the fields still describe it; Invalidate below
  // covers the new one.
  InvalidateControl(Visible(), false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // While FAnchorMove is set the reference for the anchors must stay, or each step would be
  // measured from the one before it.
  if (!FAnchorMove) UpdateAnchorRules();
  Invalidate();
  RequestAlign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool result = true;
  if (OnCanResize.Assigned()) OnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

bool TControl::CanAutoSize(int& /*NewWidth*/, int& /*NewHeight*/) { return true; }

void TControl::ConstrainedResize(int& /*MinWidth*/, int& /*MinHeight*/, int& /*MaxWidth*/, int& /*MaxHeight*/) {}

// A limit of 0 is none. The minimum is applied after the maximum and so wins: if ConstrainedResize
// leaves a maximum of 100 and a minimum of 120, the width becomes 120.
void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
  int minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  int maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
  if (minW > 0 && NewWidth < minW) NewWidth = minW;
  if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
  if (minH > 0 && NewHeight < minH) NewHeight = minH;
}

void TControl::Resize() { OnResize(this); }

void TControl::AdjustSize() {
  if (!FAutoSize) return;
  int w = FWidth, h = FHeight;
  // CanAutoSize may change both sizes or refuse; the result still passes the checks in SetBounds.
  if (CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

// Records the bounds and nothing more: no constraints, repainting, alignment or OnResize, unlike
// SetBounds.
void TControl::UpdateBoundsRect(const TRect& R) {
  FLeft = R.left;
  FTop = R.top;
  FWidth = R.right - R.left;
  FHeight = R.bottom - R.top;
  if (!FAnchorMove) UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // Remember the bounds and the parent's client size the anchors keep to.
  if (!FParent || FAnchorMove) return;
  FAnchorRect = BoundsRect();
  TRect pr = FParent->ClientRect();
  FOriginalParentSize = Point(pr.right, pr.bottom);
}

TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

// Adds the part outside the client area: a control 200 wide with a client width of 192 becomes 308
// wide for a client width of 300.
void TControl::SetClientWidth(int Value) { SetWidth(Value + FWidth - ClientWidth()); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + FHeight - ClientHeight()); }
void TControl::SetClientSize(TPoint Value) {
  TRect r = ClientRect();
  SetBounds(FLeft, FTop, FWidth - r.right + Value.x, FHeight - r.bottom + Value.y);
}

// Adds up the offsets through the chain of parents. Without a parent, the control's own position
// is taken as the screen position.
TPoint TControl::ClientOrigin() {
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->ClientOrigin();
  return Point(p.x + FLeft, p.y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint o = ClientOrigin();
  return Point(P.x + o.x, P.y + o.y);
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  TPoint o = ClientOrigin();
  return Point(P.x - o.x, P.y - o.y);
}

TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint r = P;
  TControl* c = this;
  // Climbs until AParent is reached, adding each level's position. Reaching the top instead means
  // that AParent is not an ancestor, which raises an error below.
  while (c && c != AParent) {
    r.x += c->Left();
    r.y += c->Top();
    c = c->Parent();
  }
  if (!c) throw EInvalidOperation("Control '" + Name() + "' is not a child of '" + AParent->Name() + "'");
  return r;
}

TPoint TControl::ParentToClient(const TPoint& P, TWinControl* AParent) {
  // The control's own corner, expressed in AParent's coordinates, is the offset to take off.
  TPoint o = ClientToParent(Point(0, 0), AParent);
  return Point(P.x - o.x, P.y - o.y);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  TAlign old = FAlign;
  FAlign = Value;
  // An aligned control is anchored to the edges it touches, so anchors set earlier are replaced;
  // alNone brings back the default.
  FAnchors = AnchorsDefault;
  switch (Value) {
    case alTop: FAnchors = TAnchors{akLeft, akTop, akRight}; break;
    case alBottom: FAnchors = TAnchors{akLeft, akRight, akBottom}; break;
    case alLeft: FAnchors = TAnchors{akLeft, akTop, akBottom}; break;
    case alRight: FAnchors = TAnchors{akRight, akTop, akBottom}; break;
    case alClient: FAnchors = TAnchors{akLeft, akTop, akRight, akBottom}; break;
    default: break;
  }
  // Equal values have returned already, so only one of these two conditions can hold. A control
  // that stops being aligned has the whole parent realigned, since the space it took is free
  // again.
  if (old == alNone || Value != alNone) RequestAlign();
  if (FParent && Value == alNone && old != alNone) FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// --- state

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // Called while the field still holds the old state; the message and the realignment come once it
  // has changed.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

void TControl::Show() {
  // The parents are shown first, since a control in a hidden parent would not be seen.
  if (FParent) FParent->Show();
  if (!ComponentState().Contains(csDesigning)) SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Visible is the control's own wish; showing also needs each parent up the chain to be showing.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

String TControl::GetText() const {
  // A skinned control may answer WM_GETTEXT itself.
  auto* self = const_cast<TControl*>(this);
  // The length is asked for first and the buffer gets one byte more for the terminating zero.
  int len = static_cast<int>(self->Perform(WM_GETTEXTLENGTH, 0, 0));
  if (len <= 0) return {};
  String buf(static_cast<std::size_t>(len) + 1, '\0');
  int n = static_cast<int>(self->Perform(WM_GETTEXT, static_cast<WPARAM>(len + 1), reinterpret_cast<LPARAM>(buf.data())));
  // The two answers may disagree, so the count copied is held between 0 and the length announced
  // before the buffer is cut.
  buf.resize(static_cast<std::size_t>(std::max(0, std::min(n, len))));
  return buf;
}

void TControl::SetText(const String& Value) {
  // The same text again sends nothing, so handlers of CM_TEXTCHANGED are not run without a change.
  if (GetText() == Value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

bool TControl::IsCaptionStored() const {
  // A caption that equals the action's is not written to the form, as the action supplies it
  // again.
  return !FActionLink || !FActionLink->IsCaptionLinked();
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // A colour of its own ends the control's following of the parent; later changes of the parent's
  // colour pass it by.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // While the form is being read the message is held back; ReadState and Loaded send it once the
  // parent is known.
  if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged(TObject* /*Sender*/) {
  // A change to the font, even of a single attribute, ends the following of the parent's font.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  // Setting the value directly parts the control from its parent. CMParentShowHintChanged writes
  // the field itself and so keeps the tie.
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  // The menu may be freed before the control. The notification asked for here lets Notification
  // clear the pointer, and it is withdrawn from the menu being replaced.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
    // The link goes with its action. The caption, state and handler it had passed on stay with the
    // control.
    if (FActionLink && AComponent == FActionLink->Action()) {
      delete FActionLink;
      FActionLink = nullptr;
    }
  }
}

// --- actions

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TClass TControl::GetActionLinkClass() const { return classid(TControlActionLink); }

void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    if (FActionLink) {
      // The notification is withdrawn while the link can still name its action.
      if (TBasicAction* a = FActionLink->Action()) a->RemoveFreeNotification(this);
      delete FActionLink;
      FActionLink = nullptr;
    }
    FControlStyle.Exclude(csActionClient);
    return;
  }
  FControlStyle.Include(csActionClient);
  if (!FActionLink) {
    FActionLink = new TControlActionLink(this);
    FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
  }
  FActionLink->SetAction(Value);
  // During loading, values already read for the control take precedence; otherwise the action's
  // values replace them.
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
  // A change reported by something other than the linked action itself is ignored.
  if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the control. With CheckDefaults only those still at their
// default are replaced: a caption that is empty or equal to the name "Button1" gives way, "Save"
// stays, and a control disabled or hidden on its own remains so.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || !OnClick.Assigned()) OnClick = a->OnExecute;
}

void TControl::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

void TControl::Click() {
  // The action runs when OnClick is the action's (or none is set).
  if (FActionLink && (!OnClick.Assigned() || OnClick == FActionLink->Action()->OnExecute)) {
    FActionLink->Execute(this);
    return;
  }
  OnClick(this);
}

void TControl::DblClick() { OnDblClick(this); }

void TControl::Changed() { Perform(CM_CHANGED, reinterpret_cast<WPARAM>(this), 0); }

void TControl::ChangeScale(int /*M*/, int /*D*/) {}

// --- painting

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // Nothing is drawn without the parent's window. In the designer, hidden controls are repainted
  // as well.
  if (!FParent || !FParent->HandleAllocated() || !(IsVisible || ComponentState().Contains(csDesigning))) return;
  TRect r = BoundsRect();
  // The rectangle lies in the parent's window. Its background is erased first, unless the control
  // fills its own area.
  InvalidateRect(FParent->Handle(), &r, !(IsOpaque || FControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(Visible(), FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!Visible() || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control is drawn at once over its old picture, without erasing, which avoids
  // flicker. The clip keeps the drawing inside its rectangle, and restoring the DC removes the
  // clip before the release.
  if (FControlStyle.Contains(csOpaque)) {
    HDC dc = GetDC(FParent->Handle());
    int saved = SaveDC(dc);
    IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(dc, this);
    RestoreDC(dc, saved);
    ReleaseDC(FParent->Handle(), dc);
  } else {
    // What lies behind a control that is not opaque has to be drawn again too, so the parent
    // repaints the area.
    Invalidate();
    Update();
  }
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The end of the list is the top and its start the bottom.
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  if (IsWindowed())
    static_cast<TWinControl*>(this)->SetZOrderWin(TopMost);
  else
    InvalidateControl(Visible(), true);
  // Alignment may depend on the order of the controls, so the parent lays them out again.
  FParent->Realign();
}

HWND TControl::ParentHandle() const { return nullptr; }

// --- component model

void TControl::Loaded() {
  TComponent::Loaded();
  // The parent's colour, font and hint setting are taken over now that the parent has its own
  // final values.
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  // Measured here because SetAnchors does not do it while loading.
  UpdateAnchorRules();
  // True keeps what the form stored for the control and fills in the rest from the action.
  if (FActionLink) ActionChange(FActionLink->Action(), true);
  RequestAlign();
}

void TControl::ReadState(TReader* Reader) {
  FControlState.Include(csReadingState);
  // The parent is set before the properties are read.
  if (auto* p = dynamic_cast<TWinControl*>(Reader->Parent())) SetParent(p);
  try {
    TComponent::ReadState(Reader);
  } catch (...) {
    // The reading state must not outlast a failed read, so it is cleared before the exception goes
    // on.
    FControlState.Exclude(csReadingState);
    throw;
  }
  FControlState.Exclude(csReadingState);
  if (FParent && FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (FParent && FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetName(const String& NewName) {
  // Worked out before the rename, because it compares the text with the old name. A control named
  // and captioned "Label1" takes a new name as its caption; one captioned "Hello" keeps that.
  bool follow = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                !ComponentState().Contains(csReading) && Name() == GetText() &&
                !(Owner() && Owner()->ComponentState().Contains(csLoading));
  TComponent::SetName(NewName);
  if (follow) SetText(NewName);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* p = dynamic_cast<TWinControl*>(Value)) SetParent(p);
}

// --- mouse

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }
void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  // Shift brings what the message flags cannot tell, such as ssDouble, and the flags add the keys
  // and buttons held.
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(Button, Shift + KeysToShiftState(static_cast<WORD>(Message.Keys)), Message.XPos, Message.YPos);
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.Keys)), Message.XPos, Message.YPos);
}

void TControl::WMLButtonDown(TMessage& Message) {
  TWMMouse mouse(Message);
  SendCancelMode(this);
  // The window class (a native button or edit) sees the mouse too.
  DefaultHandler(Message);
  // After the window class has had the press, since it may take the capture itself;
  // SetCaptureControl leaves a capture that is already on the right window.
  if (FControlStyle.Contains(csCaptureMouse)) SetCaptureControl(this);
  // Marks that the press began here; the release turns it into a click only if this is still set.
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  FControlState.Include(csLButtonDown);
  DoMouseDown(mouse, mbLeft, TShiftState{});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  TWMMouse mouse(Message);
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetCaptureControl(this);
  // The second press raises DblClick and does not set csClicked, so its release brings no further
  // click.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(mouse, mbLeft, TShiftState{ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  TWMMouse mouse(Message);
  DefaultHandler(Message);
  // The capture ends before Click runs, so a handler that opens another window does not do so with
  // the mouse still captured.
  if (FControlStyle.Contains(csCaptureMouse)) SetCaptureControl(nullptr);
  bool clicked = FControlState.Contains(csClicked);
  // Cleared before Click, which may run for long or bring in further messages; the local copy
  // decides.
  FControlState.Exclude(csClicked);
  FControlState.Exclude(csLButtonDown);
  TRect r = ClientRect();
  // The right and bottom edges are outside: a control 75 wide takes 0 to 74. Releasing elsewhere
  // cancels the click but still raises the mouse-up event, which follows Click.
  bool inside = mouse.XPos >= r.left && mouse.XPos < r.right && mouse.YPos >= r.top && mouse.YPos < r.bottom;
  if (clicked && inside) Click();
  DoMouseUp(mouse, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
  TWMMouse mouse(Message);
  // The window class is served first, as with the left button. The right and middle buttons
  // neither capture the mouse nor lead to Click.
  DefaultHandler(Message);
  DoMouseDown(mouse, mbRight, TShiftState{});
}

void TControl::WMRButtonUp(TMessage& Message) {
  TWMMouse mouse(Message);
  DefaultHandler(Message);
  DoMouseUp(mouse, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
  TWMMouse mouse(Message);
  DefaultHandler(Message);
  DoMouseDown(mouse, mbMiddle, TShiftState{});
}

void TControl::WMMButtonUp(TMessage& Message) {
  TWMMouse mouse(Message);
  DefaultHandler(Message);
  DoMouseUp(mouse, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
  TWMMouse mouse(Message);
  DefaultHandler(Message);
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(static_cast<WORD>(mouse.Keys)), mouse.XPos, mouse.YPos);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) { OnContextPopup(this, MousePos, Handled); }

void TControl::WMContextMenu(TWMContextMenu& Message) {
  // A result other than 0 means that the request has been answered already.
  if (Message.Result != 0) return;
  TPoint pt = Message.Pos();
  // The position (-1, -1) marks a request from the keyboard, which has no mouse position to look
  // for a child at.
  bool byKey = pt.x == -1 && pt.y == -1;
  // A graphic child under the mouse offers its menu first.
  if (IsWindowed() && !byKey) {
    TControl* child = static_cast<TWinControl*>(this)->ControlAtPos(ScreenToClient(pt), false);
    if (child && !child->IsWindowed()) {
      // The screen position is packed again as it came, since the child runs this same method and
      // converts it for itself.
      Message.Result = child->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)));
      if (Message.Result != 0) return;
    }
  }
  TPoint local = byKey ? Point(-1, -1) : ScreenToClient(pt);
  bool handled = false;
  // The event comes before the menu and can replace it by setting handled.
  DoContextPopup(local, handled);
  if (handled) {
    Message.Result = 1;
    return;
  }
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup) {
    // A menu called up by key opens at the top left corner of the client area.
    if (byKey) pt = ClientToScreen(Point(0, 0));
    menu->PopupComponent = this;
    menu->Popup(pt.x, pt.y);
    Message.Result = 1;
    return;
  }
  // Nobody here: the window class passes it to the parent window.
  if (IsWindowed()) {
    TMessage m(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Message.hWnd),
               MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)));
    DefaultHandler(m);
    Message.Result = m.Result;
  }
}

void TControl::SendCancelMode(TControl* Sender) {
  // Told to the whole form, so that its controls can end passing states such as an open list;
  // Sender says where the press was.
  TCustomForm* form = GetParentForm(this);
  if (form && form->HandleAllocated()) form->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

// --- notifications

void TControl::CMEnabledChanged(TMessage& /*Message*/) { Invalidate(); }

// The first argument is true whatever the new state, because hiding a control must repaint the
// area it leaves.
void TControl::CMVisibleChanged(TMessage& /*Message*/) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }

void TControl::CMFontChanged(TMessage& /*Message*/) {
  // An automatic size may depend on the font, so it is settled before the repaint.
  if (FAutoSize) AdjustSize();
  Invalidate();
}

void TControl::CMColorChanged(TMessage& /*Message*/) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  // A sender can put the font in LParam and mark that with WParam; otherwise the parent's current
  // font is read.
  TFont* source = Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : (FParent ? FParent->Font() : nullptr);
  if (!source) return;
  // Detached while copying, because FontChanged would end the following of the parent and notify
  // at that point. One CM_FONTCHANGED is sent afterwards instead.
  FFont->OnChange = TNotifyEvent();
  FFont->Assign(source);
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
  FParentFont = true;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  TColor c = Message.WParam ? static_cast<TColor>(Message.LParam) : (FParent ? FParent->Color() : FColor);
  if (c == FColor) return;
  // The field is written directly, since SetColor would clear FParentColor.
  FColor = c;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage& /*Message*/) {
  if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
}

void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

void TControl::CMMouseEnter(TMessage& Message) {
  // LParam is 0 for the control the mouse really entered. On the way up it names that control, so
  // the parents pass the news on without marking themselves as under the mouse; leaving works the
  // same way.
  if (Message.LParam == 0) FMouseInControl = true;
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (Message.LParam == 0) FMouseInControl = false;
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMSysColorChange(TMessage& /*Message*/) { Invalidate(); }

// ---------------------------------------------------------------------------
// TControlCanvas

QUILLA_IMPLEMENT_CLASS(TControlCanvas)

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  // The DC belongs to the former control's window, so it goes back before the control changes.
  FreeHandle();
  FControl = Value;
}

namespace {

// The control canvases that hold a DC of a window, with that window.
std::vector<std::pair<TControlCanvas*, HWND>>& CanvasesWithDC() {
  static std::vector<std::pair<TControlCanvas*, HWND>> canvases;
  return canvases;
}

}  // namespace

void TControlCanvas::FreeHandle() {
  // Only a DC obtained by CreateHandle is recorded here. One lent through SetHandle for painting
  // is not, so it is never released by this method.
  if (!FDeviceContext) return;
  auto& held = CanvasesWithDC();
  held.erase(std::remove_if(held.begin(), held.end(), [this](const auto& e) { return e.first == this; }), held.end());
  // The canvas lets go of the DC before it is returned to the system.
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
}

// A DC kept past its window would later be released under the handle of
// another DC (a paint DC of the window that replaced it): the canvases give
// theirs back before the window goes.
void FreeControlCanvasesOf(HWND Window) {
  if (!Window) return;
  // A copy, because FreeHandle removes entries from the list while this loop runs.
  const auto held = CanvasesWithDC();
  for (const auto& [canvas, window] : held)
    if (window == Window) canvas->FreeHandle();
}

// Gets a DC for drawing outside a paint message and enters it in the list, so that it can be found
// when its window is destroyed. Without a control or a parent the canvas stays without a handle.
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  if (FControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(FControl);
    FWindowHandle = w->Handle();
    FDeviceContext = GetDC(FWindowHandle);
  } else {
    TWinControl* p = FControl->Parent();
    if (!p) return;
    FWindowHandle = p->Handle();
    FDeviceContext = GetDC(FWindowHandle);
    // Moves the origin to the control's corner, so that its point (0, 0) falls on (Left, Top) in
    // the parent. The clip follows, as its coordinates count from the moved origin.
    SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
  }
  if (FDeviceContext) CanvasesWithDC().emplace_back(this, FWindowHandle);
  SetHandle(FDeviceContext);
}

void TControlCanvas::UpdateTextFlags() {}

// ---------------------------------------------------------------------------
// TGraphicControl

QUILLA_PUBLISHED(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

// Gives back a DC still held and cuts the canvas off from the control that is going away.
TGraphicControl::~TGraphicControl() { FCanvas->SetControl(nullptr); }

void TGraphicControl::WMPaint(TWMPaint& Message) {
  if (!Message.DC) return;
  // A DC of the canvas's own must go first; its later release would otherwise take the paint DC
  // off the canvas.
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(Message.DC);
  try {
    Paint();
  } catch (...) {
    // The paint DC belongs to the sender of the message, so the canvas must not keep it after an
    // exception either, and the lock has to be undone.
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

// ---------------------------------------------------------------------------
// TCustomControl

QUILLA_PUBLISHED(TCustomControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->SetControl(nullptr); }

void TCustomControl::PaintWindow(HDC DC) {
  // The same order as for a graphic control: drop the own DC, lock, borrow the one given, paint,
  // and undo it on both ways out.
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

// ---------------------------------------------------------------------------
// THintWindow

QUILLA_PUBLISHED(THintWindow)

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clInfoBk;
  FParentColor = false;
  FVisible = false;
  // Detached so that setting the colour does not send CM_FONTCHANGED from the constructor; the
  // flag for following the parent's font is cleared by hand below.
  FFont->OnChange = TNotifyEvent();
  FFont->SetColor(clInfoText);
  FFont->OnChange = TNotifyEvent(this, &THintWindow::FontChanged);
  FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Replaces the inherited styles instead of adding to them: the hint is a top-level popup above
  // other windows, with no owner, and does not take the activation from the window in use.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* /*AData*/) {
  // Without a limit the text wraps at 300 pixels. The height comes from the measurement.
  TRect r = Rect(0, 0, MaxWidth > 0 ? MaxWidth : 300, 0);
  // The DC of the screen serves for measuring, so the hint window need not exist yet.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  DrawText(dc, AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The old font is put back before the DC is released, so that the hint's font is not left
  // selected in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Room around the text, which Paint starts 2 to the right and 1 down: a text of 100 by 13 needs
  // 106 by 15.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
  SetCaption(AHint);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  // Past the right edge, the hint moves left until it just fits: on a screen 1024 wide, one 106
  // wide starts at 918.
  if (Rect.right > sw) Rect.left = std::max(0, sw - w);
  // Past the bottom, it jumps above its place: 20 high at 760 on a screen of 768, it moves to 720.
  // Neither coordinate goes below 0.
  if (Rect.bottom > sh) Rect.top = std::max(0, Rect.top - h - 20);
  SetBounds(Rect.left, Rect.top, w, h);
  HWND hwnd = Handle();
  SetWindowPos(hwnd, HWND_TOPMOST, Rect.left, Rect.top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Set directly, since the window has already been shown without activation and SetVisible would
  // add its notifications and a realignment.
  FVisible = true;
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  // The object survives its window; the next ActivateHint asks for the handle again.
  FVisible = false;
  DestroyHandle();
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
  // Keys, mouse buttons and the wheel, activation and a press on a window frame count; plain mouse
  // movement does not.
  return (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) ||
         (Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST && Msg.message != WM_MOUSEMOVE) ||
         Msg.message == WM_ACTIVATE || Msg.message == WM_NCLBUTTONDOWN;
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  FCanvas->Brush()->SetColor(FColor);
  FCanvas->FillRect(r);
  FCanvas->Font()->Assign(FFont.get());
  // The background is already filled, so the text is drawn with a clear brush.
  FCanvas->Brush()->SetStyle(bsClear);
  r.left += 2;
  r.top += 1;
  String text = Caption();
  // Wraps and treats "&" as CalcHintRect does, so the text fits the size measured there.
  FCanvas->TextRect(r, text, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}

// ---------------------------------------------------------------------------
// Forms reached from controls.

TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
  TCustomForm* found = nullptr;
  // The search starts at Control itself, so a form is its own parent form. With TopForm it goes on
  // upwards and ends with the outermost form; null means that there is none.
  for (TControl* c = Control; c; c = c->Parent()) {
    if (auto* f = KindCast<TCustomForm>(c)) {
      found = f;
      if (!TopForm) return f;
    }
  }
  return found;
}

TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
  TCustomForm* f = GetParentForm(Control, TopForm);
  // For callers that cannot go on without a form. A null Control ends here as well, and is named
  // by an empty string.
  if (!f) throw EInvalidOperation("Control '" + (Control ? Control->Name() : String()) + "' has no parent window");
  return f;
}
