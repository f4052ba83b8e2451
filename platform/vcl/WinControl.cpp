// TWinControl: the window behind a control, its children, alignment, focus,
// keys and painting.
#include <algorithm>
#include <unordered_map>

#include "vcl/ControlCanvases.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/KeyText.h"

namespace {

// Built on first use, so controls made during static initialisation of other units find it ready.
// An entry is added by the first message of a new window or by CreateWindowHandle, and dropped on
// WM_NCDESTROY or in DestroyWindowHandle. The map holds plain pointers and owns nothing.
std::unordered_map<HWND, TWinControl*>& ControlMap() {
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

// The control whose window CreateWindowEx is making; its first message binds them.
thread_local TWinControl* gCreationControl = nullptr;

// Child window ids, so that WM_DRAWITEM and friends find the child by id.
WORD gNextChildId = 100;

// The first id handed out is 101. After 65535 the WORD wraps to 0, which is replaced by 100, so 0
// is never given to a child: WMDrawItem takes an id of 0 to mean a menu.
WORD NextChildId() {
  if (++gNextChildId == 0) gNextChildId = 100;
  return gNextChildId;
}

// The shift state a key message's key data stands for.
TShiftState KeyDataShift(LPARAM KeyData) {
  // Shift and Ctrl are read from the keyboard state, where a negative value means the key is down;
  // Alt is read from the message itself.
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & KF_ALTDOWN_BIT) s.Include(ssAlt);
  return s;
}

// The wheel lies inside the mouse message range but is left out, so WndProc does not hand it to a
// graphic child under the pointer; it goes on to WMMouseWheel.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL; }

}  // namespace

// Every class that CreateWnd registers has this window procedure. It finds the control for the
// window, lets it handle the message and returns the result the control left. A window that has no
// control and is not being created by one gets default handling.
LRESULT QuillaControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& map = ControlMap();
  TWinControl* control = nullptr;
  auto it = map.find(hwnd);
  if (it != map.end()) {
    control = it->second;
  } else if (gCreationControl) {
    control = gCreationControl;
    // Cleared as soon as the window is bound, because handling this message may create further
    // windows, and those must not be bound to the same control.
    gCreationControl = nullptr;
    map[hwnd] = control;
    control->FHandle = hwnd;
  } else {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (msg == CM_RELEASE) {
    // A form freed after the messages that were being handled.
    delete control;
    // The control is gone here, so nothing below may run for it.
    return 0;
  }
  TMessage m(msg, wParam, lParam);
  try {
    control->WindowProc(m);
  } catch (...) {
    // With an Application present the exception is reported and goes no further, and the caller
    // gets whatever result was set before the throw. Without one it travels on.
    if (Application)
      Application->HandleException(control);
    else
      throw;
  }
  if (msg == WM_NCDESTROY) {
    // The last message a window gets, so the handle must not be looked up again. The control
    // forgets its handle only if it still refers to this window.
    map.erase(hwnd);
    if (control->FHandle == hwnd) {
      control->FHandle = nullptr;
      control->FShowing = false;
    }
  }
  return m.Result;
}

// Null for a null handle and for a window that no control stands behind.
TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  auto& map = ControlMap();
  auto it = map.find(Handle);
  return it == map.end() ? nullptr : it->second;
}

// Climbs from the window at the point until one belongs to a control, so that a hit on an inner
// window of some native control still finds the control around it.
TWinControl* FindVCLWindow(const TPoint& Pos) {
  HWND h = WindowFromPoint(Pos);
  while (h) {
    if (TWinControl* c = FindControl(h)) return c;
    h = GetParent(h);
  }
  return nullptr;
}

// AllowDisabled filters the children only: when no child qualifies, the windowed control itself is
// the answer, even if it is disabled.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* w = FindVCLWindow(Pos);
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

// ---------------------------------------------------------------------------

QUILLA_PUBLISHED(TWinControl,
  Property("Ctl3D", &Self::Ctl3D, &Self::SetCtl3D).Default(true),
  Property("ImeMode", &Self::ImeMode).Default(imDontCare),
  Property("ImeName", &Self::ImeName),
  Property("ParentCtl3D", &Self::ParentCtl3D, &Self::SetParentCtl3D).Default(true),
  Property("TabOrder", &Self::TabOrder, &Self::SetTabOrder).Default(-1),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(false),
  Property("OnEnter", &Self::OnEnter),
  Property("OnExit", &Self::OnExit),
  Property("OnKeyDown", &Self::OnKeyDown),
  Property("OnKeyPress", &Self::OnKeyPress),
  Property("OnKeyUp", &Self::OnKeyUp),
  Property("OnMouseWheel", &Self::OnMouseWheel))

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {
  // The background brush starts in the control's colour; CMColorChanged keeps the two in step
  // afterwards.
  FBrush->SetColor(FColor);
}

// The control is created without an owner, so freeing it falls to the caller. SetParentWindow may
// create its window at once, when the control is visible.
TWinControl* TWinControl::CreateParented(HWND ParentWindow, TClass Cls) {
  auto* c = dynamic_cast<TWinControl*>(CreateObjectOf(Cls, nullptr));
  if (!c) throw EInvalidOperation(String("Class ") + Cls->Name + " is not a windowed control");
  c->SetParentWindow(ParentWindow);
  return c;
}

// The order matters. Focus leaves while the parent chain can still be walked, then the windows go,
// children first, and only then are the child objects deleted.
TWinControl::~TWinControl() {
  Destroying();
  if (Application) Application->ControlDestroyed(this);
  if (FParent) RemoveFocus(true);
  if (FHandle) DestroyHandle();
  // Children go with their parent.
  while (!FControls.empty()) {
    // Each child is detached before it is deleted: its destructor then finds no parent and leaves
    // this list alone. RemoveControl shortens the list, which is what ends the loop.
    TControl* child = FControls.back();
    RemoveControl(child);
    delete child;
  }
  // Leave the parent here, while this is still a windowed control: by the
  // time the base destructor runs, IsWindowed() no longer answers true and
  // the parent would keep this control in its tab order.
  if (FParent) FParent->RemoveControl(this);
}

// --- the window

HWND TWinControl::Handle() {
  // Asking for the handle creates the window, and those of the parents, if they do not exist yet.
  // Code that must not cause this has to test FHandle instead.
  HandleNeeded();
  return FHandle;
}

// The parent's window comes first, since a child window cannot be made without it. CreateHandle
// tests FHandle again, so a window made in the meantime is not made twice.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent && FHandle) {
    // Keep the window's z order that of the control list.
    auto& list = FParent->FControls;
    // The list runs from the bottom control to the top one. The search takes the next windowed
    // sibling above this one that already has a window. With A, B, C in the list and only B
    // missing its window, B is created on top and then put below C. If no such sibling exists the
    // new window stays on top.
    auto it = std::find(list.begin(), list.end(), this);
    HWND after = HWND_TOP;
    for (auto j = it; j != list.end(); ++j) {
      if (*j == this || !(*j)->IsWindowed()) continue;
      auto* w = static_cast<TWinControl*>(*j);
      if (w->FHandle) {
        after = w->FHandle;
        break;
      }
    }
    if (after != HWND_TOP) {
      // The window above us: place below it.
      SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  // From here on ClientRect answers with the window's real client area instead of FWidth by
  // FHeight, so the anchor data of the children is refreshed.
  for (TControl* c : FControls) c->UpdateAnchorRules();
}

// Fills in the defaults that a derived class then changes. WS_VISIBLE is not set: a window starts
// hidden and is shown by CMShowingChanged, after its children exist. Reading the parent's Handle()
// here creates the parent's window if need be.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProc;
  Params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  Params.WinClassName = ClassName();
}

// Bases the control on a registered native class. The native window procedure lands in
// Params.WindowClass, from where CreateWnd keeps it as FDefWndProc. The whole WindowClass is
// overwritten, so this has to follow the inherited CreateParams, and other changes to WindowClass
// have to follow this.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, ControlClassName, &wc))
    throw EOSError(String("Window class ") + ControlClassName + " is not registered");
  UINT keep = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The three redraw and double-click bits come from Params, all others from the native class. If
  // the native style is CS_HREDRAW | CS_GLOBALCLASS and Params holds only CS_DBLCLKS, the result
  // is CS_DBLCLKS | CS_GLOBALCLASS.
  wc.style = (wc.style & ~keep) | (Params.WindowClass.style & keep);
  Params.WindowClass = wc;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Checked before anything is registered or created, so that the error can name the control.
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  // Kept before the class gets our own procedure: DefaultHandler forwards to it. Elsewhere, a
  // value other than DefWindowProc is the test for a native control.
  FDefWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProc;
  WNDCLASS existing{};
  bool registered = GetClassInfo(nullptr, params.WinClassName.c_str(), &existing);
  // A class of this name with a different procedure is replaced, because its windows would never
  // reach QuillaControlWndProc. One that already has our procedure is reused as it was first
  // registered, so a later instance cannot change the class style or cursor through its own
  // params.
  if (!registered || existing.lpfnWndProc != QuillaControlWndProc) {
    if (registered) UnregisterClass(params.WinClassName.c_str(), nullptr);
    WNDCLASS wc = params.WindowClass;
    wc.lpfnWndProc = QuillaControlWndProc;
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClass(&wc)) throw EOSError("Cannot register window class " + params.WinClassName);
  }
  if (params.Style & WS_CHILD) params.Param = nullptr;
  // The first messages arrive before CreateWindowEx returns, when no handle is known yet; this is
  // how they find the control. It is cleared on success and on failure alike, or the next
  // unrelated window would be bound to this control.
  gCreationControl = this;
  try {
    CreateWindowHandle(params);
  } catch (...) {
    gCreationControl = nullptr;
    throw;
  }
  gCreationControl = nullptr;
  if (!FHandle) throw EOSError("Error creating window of " + ClassName());
  // Sent straight to the class procedure, past the control's own handlers. It precedes AdjustSize,
  // so that an automatic size is worked out with the font already in the window.
  CallWindowProc(FDefWndProc, FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
  if (FAutoSize) AdjustSize();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  // Only a child window has an id; for any other window the same argument is a menu, so it stays
  // null.
  HMENU id = (Params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(NextChildId())) : nullptr;
  HWND h = CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                          Params.Y, Params.Width, Params.Height, Params.WndParent, id, nullptr, Params.Param);
  // Normally the first message has bound the window already. This covers a window that sent none
  // to our procedure. When creation fails both stay null, and CreateWnd throws.
  if (h && !FHandle) {
    ControlMap()[h] = this;
    FHandle = h;
  }
}

void TWinControl::DestroyWnd() {
  // Keep the text the window holds.
  if (FHandle) {
    int len = GetWindowTextLength(FHandle);
    // One more than the length, for the terminating zero that GetWindowText writes. For "abc" the
    // length is 3, the buffer 4, and the result is cut back to 3. CreateParams passes the saved
    // text on as the caption of the next window.
    String text(static_cast<std::size_t>(std::max(len, 0)) + 1, '\0');
    int n = GetWindowText(FHandle, text.data(), len + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    FText = text;
  }
  DestroyWindowHandle();
}

// FHandle stays set while DestroyWindow runs, so that the closing messages still reach the
// control. The flag tells WMWindowPosChanged not to read bounds back from a window that is going
// away.
void TWinControl::DestroyWindowHandle() {
  FControlState.Include(csDestroyingHandle);
  HWND h = FHandle;
  if (h) {
    FreeControlCanvasesOf(h);
    DestroyWindow(h);
    // WM_NCDESTROY has usually removed the entry by now; erasing a key that is not there does
    // nothing.
    ControlMap().erase(h);
  }
  FHandle = nullptr;
  FShowing = false;
  FControlState.Exclude(csDestroyingHandle);
}

// Children go first so that each one saves its text in DestroyWnd. Destroying only the parent
// window would take theirs along without that.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* c : FControls)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->DestroyHandle();
  DestroyWnd();
}

// Used when a property can only be set at creation. Without a window there is nothing to do, as
// the next creation reads the new values anyway. UpdateControlState makes the new window only if
// the control may show, hence the second test of FHandle before focus is given back.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  bool focused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (focused && FHandle) ::SetFocus(FHandle);
}

void TWinControl::SetParentWindow(HWND Value) {
  // A control with a parent control takes its place from that parent, so a foreign parent window
  // is ignored for it.
  if (FParent || FParentWindow == Value) return;
  if (FHandle && Value) {
    ::SetParent(FHandle, Value);
  } else if (FHandle) {
    DestroyHandle();
  }
  FParentWindow = Value;
  UpdateControlState();
}

// An existing window moves over if the new parent has a window; otherwise it is destroyed, its
// text kept, and made again once the new parent shows. This comes before the control lists change
// in TControl::SetParent.
void TWinControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (FHandle) {
    if (AParent && AParent->HandleAllocated())
      ::SetParent(FHandle, AParent->FHandle);
    else
      DestroyHandle();
  }
  TControl::SetParent(AParent);
  UpdateControlState();
}

// --- children

void TWinControl::InsertControl(TControl* AControl) {
  // CM_CONTROLLISTCHANGE is sent before the lists change and CM_CONTROLCHANGE after the control is
  // in place; the last argument is 1 for an insertion and 0 for a removal.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    FTabList.push_back(w);
    // A tab order set while there was no parent is applied now. During reading it stays pending,
    // because later siblings are still to come; FixupTabList settles it.
    if (w->FPendingTabOrder >= 0 && !w->FControlState.Contains(csReadingState)) {
      w->UpdateTabOrder(w->FPendingTabOrder);
      w->FPendingTabOrder = -1;
    }
  }
  // A control being read from a form gets its own colour, font and hint settings from there, so it
  // is not told to take the parent's at this point.
  if (!AControl->ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  if (AControl->IsWindowed()) static_cast<TWinControl*>(AControl)->UpdateControlState();
  AControl->Invalidate();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  if (AControl->Align() != alNone) AlignControl(AControl);
}

// Mirrors InsertControl. Focus is taken away while FParent is still set, since the form is found
// by walking up the parents. A graphic control has no window to remove, so the area it covered is
// invalidated instead.
void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  if (AControl->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(AControl);
    w->RemoveFocus(true);
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  AControl->FParent = nullptr;
  // The space of an aligned control is shared out again among those that stay, unless this parent
  // is itself being destroyed.
  if (AControl->Align() != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

// A control counts as containing itself; null is contained in nothing.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Searches from the end of the list, which is the top of the stack, with Pos in client
// coordinates. The right and bottom edges are outside: a control at 10 with a width of 20 covers
// 10 to 29. A control that answers CM_HITTEST with 0 is transparent at that point, and the search
// goes on beneath it. Hidden controls count only while designing.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() && !AllowWinControls) continue;
    if (!c->Visible() && !ComponentState().Contains(csDesigning)) continue;
    if (!c->Enabled() && !AllowDisabled) continue;
    TRect r = c->BoundsRect();
    if (Pos.x < r.left || Pos.x >= r.right || Pos.y < r.top || Pos.y >= r.bottom) continue;
    if (c->Perform(CM_HITTEST, 0, MAKELPARAM(static_cast<WORD>(Pos.x - r.left), static_cast<WORD>(Pos.y - r.top))) != 0)
      return c;
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const String& ControlName) {
  for (TControl* c : FControls)
    if (SameText(c->Name(), ControlName)) return c;
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // A copy: a handler may change the list.
  std::vector<TControl*> list = FControls;
  for (TControl* c : list) {
    // A child that an earlier handler removed is skipped. The stale pointer is only compared here,
    // not followed.
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

// One message is shared by all the children, so a child that sets a nonzero result keeps the later
// ones from being told.
void TWinControl::NotifyControls(UINT Msg) {
  TMessage m(Msg, 0, 0);
  Broadcast(m);
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
}

// Order is limited after the child has been taken out: with three children, moving one to 5 leaves
// two, gives 2 and puts it last. Only the list changes here; the stacking of the windows is not
// touched.
void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  if (!c || c->Parent() != this) return;
  auto it = std::find(FControls.begin(), FControls.end(), c);
  FControls.erase(it);
  Order = std::clamp(Order, 0, static_cast<int>(FControls.size()));
  FControls.insert(FControls.begin() + Order, c);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Both steps need the finished set of children. Realign follows TControl::Loaded because
  // AlignControl only notes the need for a layout while csLoading is set.
  FixupTabList();
  Realign();
}

// --- focus and tab order

int TWinControl::TabOrder() const {
  // Without a parent the answer is the value waiting to be applied; with one it is the actual
  // place among the siblings.
  if (!FParent) return FPendingTabOrder;
  const auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (FControlState.Contains(csReadingState) || !FParent) {
    FPendingTabOrder = Value;
    return;
  }
  UpdateTabOrder(Value);
}

void TWinControl::UpdateTabOrder(int Value) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // The control is taken out before the range is checked, so places count the others only. In A,
  // B, C, D, moving A to 2 gives B, C, A, D. A negative or too large value means the end.
  list.erase(it);
  if (Value < 0 || Value > static_cast<int>(list.size())) Value = static_cast<int>(list.size());
  list.insert(list.begin() + Value, this);
}

void TWinControl::FixupTabList() {
  // Tab orders read from a form file name places among all the siblings:
  // apply them once every sibling is in the list.
  std::vector<std::pair<int, TWinControl*>> order;
  bool any = false;
  for (std::size_t i = 0; i < FTabList.size(); ++i) {
    TWinControl* c = FTabList[i];
    // A control without a pending order keeps its present index as the sort key. For A (2), B (0),
    // C (none, index 2) the keys are 2, 0, 2, and the stable sort gives B, A, C.
    int v = c->FPendingTabOrder >= 0 ? c->FPendingTabOrder : static_cast<int>(i);
    any = any || c->FPendingTabOrder >= 0;
    order.emplace_back(v, c);
  }
  if (!any) return;
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    FTabList[i] = order[i].second;
    order[i].second->FPendingTabOrder = -1;
  }
}

// The style of a living window is changed in place, so it need not be recreated.
void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG style = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE, Value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Depth first: each container is followed directly by everything inside it, then by its next
// sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  auto it = std::find(list.begin(), list.end(), CurControl);
  // An unknown or null start is placed so that the first step lands on the natural end: with four
  // controls, forward starts at 3 and tries 0 first, while backward starts at 0 and tries 3 first.
  int start = it == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  // Walks round the list once and tries the start position last. CurControl is never returned, so
  // null also means that it is the only candidate.
  do {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    if (c != CurControl && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // The two tests are opposites: moving by tab stops may enter nested containers, while moving
  // without them stays among the direct children.
  TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (next) next->SetFocus();
}

// Works on the whole form, not just on the children of this control. It prefers the first tab stop
// and settles for any control that can take the focus.
void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  TWinControl* c = form->FindNextControl(nullptr, true, true, false);
  if (!c) c = form->FindNextControl(nullptr, true, false, false);
  if (c) c->SetFocus();
}

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form) {
    // Every control from this one up to the form must be visible and enabled; the form's own state
    // is not tested.
    for (TControl* c = this; c && c != form; c = c->Parent())
      if (!(c->Visible() && c->Enabled())) return false;
    return true;
  }
  if (FParentWindow) return FVisible && FEnabled;
  return false;
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  // Inside a form the request goes through the form rather than straight to the window system.
  // Only a control hosted in a foreign window sets the focus itself, and Handle() creates its
  // window first if needed.
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
  } else if (FParentWindow) {
    ::SetFocus(Handle());
  } else {
    ValidParentForm(this);
  }
}

void TWinControl::RemoveFocus(bool Removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, Removing);
}

// --- layout

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls nest: only the one that brings the level back to 0 carries out a layout that was put off.
// Each DisableAlign needs its EnableAlign.
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (ComponentState().Contains(csDestroying)) return;
  if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Setting the children's bounds asks for alignment again. With the level raised, such a request
  // only sets csAlignmentNeeded instead of starting a nested layout.
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(AControl, r);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  // Requests caused by this very layout are dropped before EnableAlign looks at the flag;
  // otherwise the layout would start itself again.
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
}

void TWinControl::AdjustClientRect(TRect& /*Rect*/) {}

void TWinControl::CustomAlignPosition(TControl* /*Control*/, int& /*NewLeft*/, int& /*NewTop*/, int& /*NewWidth*/,
                                      int& /*NewHeight*/, TRect& /*AlignRect*/) {}

namespace {

// Decides the order in which siblings with the same alignment are placed, from the edge inwards.
// On equal positions alTop and alLeft keep the order already in the list, while alBottom and
// alRight put the newcomer first.
bool InsertBefore(TControl* C1, TControl* C2, TAlign AAlign) {
  switch (AAlign) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() >= C2->Left();
    default: return false;
  }
}

}  // namespace

// Places all the children with one alignment and takes their space out of Rect, which the next
// call continues with. The control that caused the layout is listed first, so with alTop or alLeft
// it comes before siblings at the same position.
void TWinControl::DoAlign(TAlign AAlign, TRect& Rect, TControl* AControl) {
  std::vector<TControl*> list;
  bool designing = ComponentState().Contains(csDesigning);
  if (AControl && AControl->Align() == AAlign && (AControl->Visible() || designing) && AControl->Parent() == this)
    list.push_back(AControl);
  for (TControl* c : FControls) {
    if (c == AControl || c->Align() != AAlign || !(c->Visible() || designing)) continue;
    std::size_t i = 0;
    while (i < list.size() && !InsertBefore(c, list[i], AAlign)) ++i;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), c);
  }
  for (TControl* c : list) {
    int left = Rect.left, top = Rect.top;
    int width = Rect.right - Rect.left, height = Rect.bottom - Rect.top;
    switch (AAlign) {
      case alTop: height = c->Height(); break;
      case alBottom:
        height = c->Height();
        top = Rect.bottom - height;
        break;
      case alLeft: width = c->Width(); break;
      case alRight:
        width = c->Width();
        left = Rect.right - width;
        break;
      case alCustom:
        left = c->Left();
        top = c->Top();
        width = c->Width();
        height = c->Height();
        CustomAlignPosition(c, left, top, width, height, Rect);
        break;
      default: break;
    }
    // Marks the move as made by the layout: SetBounds then leaves the anchor data alone, which
    // should change only when the control is placed deliberately.
    c->FAnchorMove = true;
    try {
      c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    } catch (...) {
      c->FAnchorMove = false;
      throw;
    }
    c->FAnchorMove = false;
    // The actual size is used, not the one asked for, since SetBounds may have limited it.
    // alClient and alCustom take nothing away, so several alClient controls all receive the same
    // rectangle.
    switch (AAlign) {
      case alTop: Rect.top += c->Height(); break;
      case alBottom: Rect.bottom -= c->Height(); break;
      case alLeft: Rect.left += c->Width(); break;
      case alRight: Rect.right -= c->Width(); break;
      default: break;
    }
  }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  AdjustClientRect(Rect);
  // Anchored controls keep their distances to the edges they are anchored to.
  TRect client = ClientRect();
  int pw = client.right - client.left, ph = client.bottom - client.top;
  for (TControl* c : FControls) {
    if (c->Align() != alNone || c->Anchors() == AnchorsDefault || ComponentState().Contains(csLoading)) continue;
    // No parent size has been recorded yet, so there is nothing to measure the change against.
    if (c->FOriginalParentSize.x == 0 && c->FOriginalParentSize.y == 0) continue;
    TRect r = c->FAnchorRect;
    // Always measured from the recorded rectangle and parent size, not from the present position,
    // so rounding and clamping do not add up over many resizes. If the parent grows from 200 to
    // 260, dx is 60. A control at 10 with a width of 50 then moves to 70 with only akRight, widens
    // to 110 with both sides, and moves to 40 with neither.
    int dx = pw - c->FOriginalParentSize.x, dy = ph - c->FOriginalParentSize.y;
    int left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
    TAnchors a = c->Anchors();
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        width += dx;
      else
        left += dx;
    } else if (!a.Contains(akLeft)) {
      left += dx / 2;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        height += dy;
      else
        top += dy;
    } else if (!a.Contains(akTop)) {
      top += dy / 2;
    }
    c->FAnchorMove = true;
    try {
      c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    } catch (...) {
      c->FAnchorMove = false;
      throw;
    }
    c->FAnchorMove = false;
  }
  // The order sets who gets the corners. In a client area of 200 by 100, an alTop child 20 high
  // takes the full width, an alLeft child 50 wide then gets the 80 below it, and alClient is left
  // with 150 by 80 at (50, 20).
  DoAlign(alTop, Rect, AControl);
  DoAlign(alBottom, Rect, AControl);
  DoAlign(alLeft, Rect, AControl);
  DoAlign(alRight, Rect, AControl);
  DoAlign(alClient, Rect, AControl);
  DoAlign(alCustom, Rect, AControl);
}

// Before the window exists the outer size stands in for the client area, with no border taken off.
TRect TWinControl::ClientRect() {
  if (FHandle) {
    RECT r;
    GetClientRect(FHandle, &r);
    return r;
  }
  return Rect(0, 0, FWidth, FHeight);
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return p;
  }
  return TControl::ClientOrigin();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!ComponentState().Contains(csLoading)) {
    // A refused size does not stop the move: the old size is kept and the new position still
    // applies. Neither this test nor the size limits apply while loading, so stored bounds are
    // taken as they are.
    if (!CanResize(AWidth, AHeight)) {
      AWidth = FWidth;
      AHeight = FHeight;
    }
    DoConstrainedResize(AWidth, AHeight);
  }
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  if (FHandle && !IsIconic(FHandle)) {
    // The window's messages bring the new bounds back (UpdateBounds).
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
  } else {
    // A control without a window, or a minimised one, only records the bounds. No WM_SIZE will
    // come from here, so the children are laid out directly.
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (resized) Realign();
  }
  if (!FAnchorMove) UpdateAnchorRules();
  RequestAlign();
  // With a window, Resize is called from WMSize, and calling it here too would report the change
  // twice.
  if (resized && !ComponentState().Contains(csLoading) && !FHandle) Resize();
}

void TWinControl::UpdateBounds(const WINDOWPOS* Pos) {
  RECT r;
  GetWindowRect(FHandle, &r);
  if (GetWindowLong(FHandle, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) {
    HWND p = GetParent(FHandle);
    // A child's position is kept relative to the parent's client area, that of other windows in
    // screen coordinates. The two points are the corners of the rectangle: with the parent's
    // client area at (100, 50), a window at (110, 70) is stored as (10, 20).
    if (p) MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
  }
  (void)Pos;
  // Several messages report the same change, so this usually runs more than once; only the first
  // call has something to store.
  if (r.left == FLeft && r.top == FTop && r.right - r.left == FWidth && r.bottom - r.top == FHeight) return;
  UpdateBoundsRect(r);
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY) {
  DisableAlign();
  for (TControl* c : FControls) {
    c->FAnchorMove = true;
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    c->FAnchorMove = false;
  }
  // Moving the children has asked for a layout, which would pull aligned ones straight back. The
  // request is dropped before alignment is switched on again.
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
  Invalidate();
}

// --- showing

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  // Graphic children have no window, so the parent passes their mouse messages on. A child that
  // holds the capture gets them even when the pointer is outside it or over a sibling.
  TControl* target = nullptr;
  TControl* capture = GetCaptureControl();
  if (capture && capture->Parent() == this && !capture->IsWindowed()) {
    target = capture;
  } else {
    TControl* c = ControlAtPos(Message.Pos(), false);
    if (c && !c->IsWindowed()) target = c;
  }
  if (!target) return false;
  // Coordinates become relative to the child and may be negative: for a child at 50 that holds the
  // capture, a pointer at 30 gives -20, which the 16-bit cast keeps for a signed reading.
  LPARAM lp = MAKELPARAM(static_cast<WORD>(Message.XPos - target->Left()), static_cast<WORD>(Message.YPos - target->Top()));
  Message.Result = target->Perform(Message.Msg, Message.Keys, lp);
  return true;
}

void TWinControl::UpdateControlState() {
  TWinControl* top = this;
  while (top->FParent) {
    top = top->FParent;
    // Nothing to do below a parent that is not showing: when that parent appears, its
    // UpdateShowing comes down to this control.
    if (!top->Showing()) return;
  }
  if (dynamic_cast<TCustomForm*>(top) || top->FParentWindow) UpdateShowing();
}

// Brings the window in line with the wanted state. Windows are created from the parent down, but
// each is shown only after its children are done, so a container appears complete. When a control
// is hidden its children are not visited and keep their own state.
void TWinControl::UpdateShowing() {
  bool show = FVisible && !FControlState.Contains(csReadingState) && !ComponentState().Contains(csLoading);
  if (show) {
    if (!FHandle) CreateHandle();
    std::vector<TWinControl*> children = FTabList;
    for (TWinControl* c : children) c->UpdateShowing();
  }
  if (FHandle && FShowing != show) {
    // Set before the message goes out because CMShowingChanged reads it, and put back if a handler
    // throws.
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !show;
      throw;
    }
  }
}

void TWinControl::SetZOrderWin(bool TopMost) {
  if (!FHandle) return;
  SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetEnabled(bool Value) { TControl::SetEnabled(Value); }

void TWinControl::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  // A value set directly ends following the parent. Turning ParentCtl3D on takes over the parent's
  // value at once; turning it off keeps the present one.
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (FParent && Value) {
    FCtl3D = FParent->Ctl3D();
    Perform(CM_CTL3DCHANGED, 0, 0);
  }
}

void TWinControl::FontChanged(TObject* Sender) { TControl::FontChanged(Sender); }

// --- painting

void TWinControl::Invalidate() {
  // An opaque control paints its whole area itself, so no erasing is requested; it would only
  // cause flicker.
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::PaintWindow(HDC DC) {
  // A window of a native class draws itself into a given DC on WM_PRINTCLIENT.
  if (FHandle && FDefWndProc != DefWindowProc) CallWindowProc(FDefWndProc, FHandle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), 0x4);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  auto it = FControls.begin();
  if (First) {
    // Painting starts at First and covers everything above it. If First is not a child here, all
    // are painted.
    it = std::find(FControls.begin(), FControls.end(), First);
    if (it == FControls.end()) it = FControls.begin();
  }
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed()) continue;
    if (!(c->Visible() || ComponentState().Contains(csDesigning))) continue;
    TRect r = c->BoundsRect();
    RECT clip;
    if (GetClipBox(DC, &clip) != NULLREGION) {
      if (r.right <= clip.left || r.left >= clip.right || r.bottom <= clip.top || r.top >= clip.bottom) continue;
      // Within the box, the clip region itself may leave the control out
      // (a label between two parts being painted again).
      const RECT bounds = r;
      if (!RectVisible(DC, &bounds)) continue;
    }
    // Each graphic child paints as if its own corner were (0, 0) and cannot draw outside its
    // bounds. Restoring the saved state undoes both before the next child, and also when painting
    // throws.
    int saved = SaveDC(DC);
    POINT org;
    GetViewportOrgEx(DC, &org);
    SetViewportOrgEx(DC, org.x + r.left, org.y + r.top, nullptr);
    IntersectClipRect(DC, 0, 0, r.right - r.left, r.bottom - r.top);
    try {
      c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    } catch (...) {
      RestoreDC(DC, saved);
      throw;
    }
    RestoreDC(DC, saved);
  }
}

void TWinControl::PaintHandler(TWMPaint& Message) {
  PAINTSTRUCT ps{};
  HDC dc = Message.DC;
  bool own = !dc;
  // BeginPaint is used only when no DC was passed in. It must be matched by EndPaint on every way
  // out, including an exception.
  if (own) dc = BeginPaint(FHandle, &ps);
  try {
    if (own && DoubleBuffered && !FControlState.Contains(csPaintCopy)) {
      // Paint off screen and copy in one step.
      TRect r = ClientRect();
      // At least one pixel each way, so that an empty client area still gives a valid bitmap.
      int w = std::max<int>(r.right, 1), h = std::max<int>(r.bottom, 1);
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
      HGDIOBJ old = SelectObject(mem, bmp);
      Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
      PaintWindow(mem);
      PaintControls(mem, nullptr);
      BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
      // The bitmap must leave the DC before it can be deleted, so the old one is selected back
      // first.
      SelectObject(mem, old);
      DeleteObject(bmp);
      DeleteDC(mem);
    } else {
      int saved = SaveDC(dc);
      // Windowed children paint themselves: keep them out of this painting
      // (the window system does it for a window that clips its children).
      bool clips = own && (GetWindowLong(FHandle, GWL_STYLE) & static_cast<LONG>(WS_CLIPCHILDREN));
      for (TControl* c : FControls) {
        if (clips) break;
        if (!c->IsWindowed() || !c->Visible()) continue;
        auto* w = static_cast<TWinControl*>(c);
        if (!w->FHandle) continue;
        TRect r = c->BoundsRect();
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
      PaintWindow(dc);
      // Ends the exclusion of the windowed children, which applies to PaintWindow only.
      RestoreDC(dc, saved);
      PaintControls(dc, nullptr);
    }
  } catch (...) {
    if (own) EndPaint(FHandle, &ps);
    throw;
  }
  if (own) EndPaint(FHandle, &ps);
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  // Keeps PaintHandler from buffering off screen while a copy is being drawn.
  FControlState.Include(csPaintCopy);
  int saved = SaveDC(DC);
  POINT org;
  GetViewportOrgEx(DC, &org);
  SetViewportOrgEx(DC, org.x + X, org.y + Y, nullptr);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  try {
    // The frame of a bordered window, then its client area inside it.
    POINT client{0, 0};
    if (FHandle) {
      RECT wr;
      GetWindowRect(FHandle, &wr);
      ::ClientToScreen(FHandle, &client);
      // The distance from the window's corner to its client area. With the window at (100, 100)
      // and the client origin at (102, 102) the content is drawn 2 further in each way, inside the
      // frame.
      client.x -= wr.left;
      client.y -= wr.top;
      RECT frame{0, 0, FWidth, FHeight};
      if (GetWindowLong(FHandle, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_CLIENTEDGE))
        DrawEdge(DC, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      if (GetWindowLong(FHandle, GWL_STYLE) & static_cast<LONG>(WS_BORDER))
        FrameRect(DC, &frame, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOWFRAME + 1)));
      if (client.x || client.y) {
        SetViewportOrgEx(DC, org.x + X + client.x, org.y + Y + client.y, nullptr);
        IntersectClipRect(DC, 0, 0, ClientWidth(), ClientHeight());
      }
    }
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    for (TControl* c : FControls) {
      if (!c->IsWindowed() || !c->Visible()) continue;
      // WM_PAINT covers this window and its graphic children, so windowed ones are drawn by
      // recursion. Their Left and Top count from the client origin, which the viewport stands at
      // by now.
      static_cast<TWinControl*>(c)->PaintTo(DC, c->Left(), c->Top());
    }
  } catch (...) {
    RestoreDC(DC, saved);
    FControlState.Exclude(csPaintCopy);
    throw;
  }
  RestoreDC(DC, saved);
  FControlState.Exclude(csPaintCopy);
}

void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  Canvas->Lock();
  try {
    PaintTo(Canvas->Handle(), X, Y);
  } catch (...) {
    Canvas->Unlock();
    throw;
  }
  Canvas->Unlock();
}

// --- keys

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  const WORD typed = Key;
  OnKeyDown(this, Key, Shift);
  // A key the program's handler consumed types nothing, even where the
  // handler moved the focus or opened a window. (A control's own KeyDown
  // that zeroes a key it handles still gets its character.)
  if (typed && !Key) DropKeyText();
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { OnKeyPress(this, Key); }
void TWinControl::WideKeyPress(UINT& /*Key*/) {}

// True means the key was consumed, which a handler signals by setting it to 0. It may also put in
// another key; that one is written back and goes on to the window class. With csNoStdEvents no
// handler runs and the key passes unchanged.
bool TWinControl::DoKeyDown(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD key = Message.CharCode;
  KeyDown(key, KeyDataShift(Message.KeyData));
  Message.CharCode = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD key = Message.CharCode;
  KeyUp(key, KeyDataShift(Message.KeyData));
  Message.CharCode = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  // Characters beyond ASCII (text typed through an input method) have no
  // one-byte form: the control's filter of whole characters sees them.
  if (Message.CharCode >= 0x80) {
    UINT key = Message.CharCode;
    WideKeyPress(key);
    Message.CharCode = key;
    return key == 0;
  }
  char ch = static_cast<char>(Message.CharCode);
  KeyPress(ch);
  // Without the unsigned step a handler's character of 0xE9 could be sign-extended to 0xFFE9.
  Message.CharCode = static_cast<unsigned char>(ch);
  return ch == 0;
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

bool TWinControl::IsMenuKey(TWMKey& Message) {
  if (TCustomForm* form = GetParentForm(this)) return form->IsShortCut(Message);
  return false;
}

void TWinControl::CNKeyDown(TWMKey& Message) {
  // Starts as taken, so each early return keeps the key from going further; only reaching the end
  // sets 0 and lets the control have it. The form's preview comes first, then short-cuts, then the
  // parents, then dialog keys.
  Message.Result = 1;
  TCustomForm* form = GetParentForm(this);
  // The form sees the key first when it previews keys.
  if (form && form != this && form->KeyPreview) {
    WORD key = Message.CharCode;
    form->PreviewKeyDown(key, KeyDataShift(Message.KeyData));
    if (key == 0) return;
    Message.CharCode = key;
  }
  if (IsMenuKey(Message)) {
    DropKeyText();  // a short-cut ran: its key types nothing
    return;
  }
  if (Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
  // The dialog code bit with which a control claims this key. For Tab it is DLGC_WANTTAB: a
  // control that reports that bit keeps Tab, otherwise the form is asked through CM_DIALOGKEY.
  // Keys without a mask are never offered there.
  LRESULT mask = 0;
  switch (Message.CharCode) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case 0x2B:  // VK_EXECUTE
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (mask && Perform(CM_WANTSPECIALKEY, Message.CharCode, Message.KeyData) == 0 &&
      (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0 && form &&
      form->Perform(CM_DIALOGKEY, Message.CharCode, Message.KeyData) != 0)
    return;
  Message.Result = 0;
}

void TWinControl::CNChar(TWMKey& Message) {
  Message.Result = 1;
  TCustomForm* form = GetParentForm(this);
  // The preview event takes one-byte characters, so those from 0x80 up skip it.
  if (form && form != this && form->KeyPreview && Message.CharCode < 0x80) {
    char ch = static_cast<char>(Message.CharCode);
    form->PreviewKeyPress(ch);
    if (ch == 0) return;
    Message.CharCode = static_cast<unsigned char>(ch);
  }
  bool sys = Message.Msg == CN_SYSCHAR;
  // A character typed with Alt is always offered to the form as a possible accelerator; a plain
  // one only if the control does not ask for characters itself.
  if (form && (sys || (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) &&
      form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0)
    return;
  Message.Result = 0;
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) {
    // Rebuilt from the fields, so that a key changed by a handler is what the window class
    // receives.
    TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
    DefaultHandler(m);
    Message.Result = m.Result;
  }
}

void TWinControl::WMSysKeyDown(TWMKey& Message) { WMKeyDown(Message); }

void TWinControl::WMKeyUp(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this);
  // The form's preview of a key release happens here, whereas key presses are previewed in
  // CNKeyDown.
  if (form && form != this && form->KeyPreview) {
    WORD key = Message.CharCode;
    form->PreviewKeyUp(key, KeyDataShift(Message.KeyData));
    if (key == 0) return;
    Message.CharCode = key;
  }
  if (!DoKeyUp(Message)) {
    TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
    DefaultHandler(m);
    Message.Result = m.Result;
  }
}

void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) {
    TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
    DefaultHandler(m);
    Message.Result = m.Result;
  }
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
  TShiftState shift = KeysToShiftState(Message.Keys);
  if (!DoMouseWheel(shift, Message.WheelDelta, Message.Pos())) {
    // Let a parent scroll.
    TMessage m(CM_MOUSEWHEEL, MAKELONG(Message.Keys, static_cast<WORD>(Message.WheelDelta)),
               MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)));
    if (FParent) {
      Message.Result = FParent->Perform(m);
    } else {
      // At the top of the parent chain the message turns back into WM_MOUSEWHEEL, because
      // DefaultHandler drops the library's own CM_ messages.
      TMessage d(WM_MOUSEWHEEL, m.WParam, m.LParam);
      DefaultHandler(d);
      Message.Result = d.Result;
    }
  } else {
    Message.Result = 1;
  }
}

// --- other messages

bool TWinControl::DoControlMsg(HWND ControlHandle, TMessage& Message) {
  // Sends a notification back to the child it came from, as CN_BASE plus the message number, so
  // that the child handles its own events. False for unknown windows and for this control itself;
  // the callers then use the default handling.
  TWinControl* c = FindControl(ControlHandle);
  if (!c || c == this) return false;
  Message.Result = c->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  return true;
}

void TWinControl::WMCommand(TWMCommand& Message) {
  TMessage m(Message.Msg, MAKELONG(Message.ItemID, Message.NotifyCode), reinterpret_cast<LPARAM>(Message.Ctl));
  // No control window means that the command came from a menu or an accelerator.
  if (!Message.Ctl || !DoControlMsg(Message.Ctl, m)) DefaultHandler(m);
  Message.Result = m.Result;
}

void TWinControl::WMNotify(TWMNotify& Message) {
  TMessage m(Message.Msg, Message.IDCtrl, reinterpret_cast<LPARAM>(Message.NMHdr));
  // The notification header starts with the sender's window.
  HWND from = Message.NMHdr ? *reinterpret_cast<HWND*>(Message.NMHdr) : nullptr;
  if (!from || !DoControlMsg(from, m)) DefaultHandler(m);
  Message.Result = m.Result;
}

void TWinControl::WMDrawItem(TMessage& Message) {
  // wParam is the id of the child the item belongs to (0: a menu); a drawn
  // item also names the child's window.
  HWND child = Message.WParam ? GetDlgItem(FHandle, static_cast<int>(Message.WParam)) : nullptr;
  if (Message.Msg == WM_DRAWITEM && Message.LParam) {
    auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
    if (dis->CtlType != 1 /* ODT_MENU */ && dis->hwndItem) child = dis->hwndItem;
  }
  if (!child || !DoControlMsg(child, Message)) DefaultHandler(Message);
}

void TWinControl::WMCtlColor(TMessage& Message) {
  if (!DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMScroll(TMessage& Message) {
  // A zero LParam means the window's own scroll bar rather than a scroll bar control.
  if (!Message.LParam || !DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMPaint(TWMPaint& Message) {
  // A native class paints itself through WM_PAINT, or through PaintWindow when a DC is given.
  // PaintHandler takes over when graphic children must be drawn on top, when csCustomPaint is set,
  // or when there is no native class.
  bool native = FDefWndProc && FDefWndProc != DefWindowProc;
  // Windowed children paint themselves: only graphic controls need the
  // painting done here, so a native control with just windowed children
  // (an edit with its spin buttons) still paints natively.
  bool graphicChildren = std::any_of(FControls.begin(), FControls.end(),
                                     [](TControl* c) { return !dynamic_cast<TWinControl*>(c); });
  if (native && !Message.DC && !graphicChildren && !FControlState.Contains(csCustomPaint)) {
    TMessage m(WM_PAINT, 0, 0);
    DefaultHandler(m);
    return;
  }
  if (native && Message.DC && !graphicChildren && !FControlState.Contains(csCustomPaint)) {
    PaintWindow(Message.DC);
    return;
  }
  PaintHandler(Message);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  bool native = FDefWndProc && FDefWndProc != DefWindowProc;
  if (native) {
    TMessage m(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Message.DC), 0);
    DefaultHandler(m);
    Message.Result = m.Result;
    return;
  }
  RECT r = ClientRect();
  FillRect(Message.DC, &r, FBrush->Handle());
  Message.Result = 1;
}

void TWinControl::WMSize(TWMSize& Message) {
  // The bounds are stored first, so that the layout and the Resize handler already see the new
  // size.
  UpdateBounds(nullptr);
  TMessage m(WM_SIZE, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  DefaultHandler(m);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
  UpdateBounds(nullptr);
  TMessage m(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)));
  DefaultHandler(m);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  TMessage m(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(Message.WindowPos));
  DefaultHandler(m);
  if (FHandle && !FControlState.Contains(csDestroyingHandle)) UpdateBounds(Message.WindowPos);
}

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  if (Message.CursorWnd == FHandle && Message.HitTest == HTCLIENT) {
    // A cursor set for the whole screen wins, then that of the graphic child under the pointer,
    // then the control's own. If all are crDefault, the window class decides.
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      TControl* c = ControlAtPos(ScreenToClient(p), false);
      cursor = (c && !c->IsWindowed() && c->Cursor() != crDefault) ? c->Cursor() : FCursor;
    }
    if (cursor != crDefault && Screen) {
      ::SetCursor(Screen->Cursors(cursor));
      Message.Result = 1;
      return;
    }
  }
  TMessage m(WM_SETCURSOR, reinterpret_cast<WPARAM>(Message.CursorWnd),
             MAKELPARAM(static_cast<WORD>(Message.HitTest), Message.MouseMsg));
  DefaultHandler(m);
  Message.Result = m.Result;
}

void TWinControl::WMNCDestroy(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMNextDlgCtl(TMessage& Message) {
  if (TCustomForm* form = GetParentForm(this)) {
    if (form != this) {
      Message.Result = form->Perform(WM_NEXTDLGCTL, Message.WParam, Message.LParam);
      return;
    }
  }
  DefaultHandler(Message);
}

void TWinControl::CMEnter(TMessage& /*Message*/) { DoEnter(); }
void TWinControl::CMExit(TMessage& /*Message*/) { DoExit(); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

void TWinControl::CMDialogKey(TWMKey& Message) {
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  // Offered to each child in turn until one answers with a nonzero result. Windowed children do
  // the same with theirs, so the key travels down the whole tree.
  Broadcast(m);
  Message.Result = m.Result;
}

void TWinControl::CMDialogChar(TWMKey& Message) {
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  Broadcast(m);
  Message.Result = m.Result;
}

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
  TMessage m(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Message.Sender));
  Broadcast(m);
}

void TWinControl::CMShowingChanged(TMessage& /*Message*/) {
  if (!FHandle) return;
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& /*Message*/) {
  // Focus moves away while the window is still showing and can hand it over.
  if (!FVisible && FParent) RemoveFocus(false);
  UpdateControlState();
  // UpdateControlState skips a top control that is neither a form nor hosted in a foreign window,
  // so such a window is hidden here.
  if (!FParent && !FParentWindow && !FVisible && FHandle && FShowing) UpdateShowing();
}

void TWinControl::CMEnabledChanged(TMessage& /*Message*/) {
  // Focus leaves before the window is disabled, or the keyboard would stay with a window that
  // takes no input.
  if (!Enabled() && FParent) RemoveFocus(false);
  if (FHandle) EnableWindow(FHandle, Enabled() ? TRUE : FALSE);
  Invalidate();
}

void TWinControl::CMColorChanged(TMessage& /*Message*/) {
  FBrush->SetColor(FColor);
  Invalidate();
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& /*Message*/) {
  // Only a native class draws with a font of its own; a plain window needs just the repaint.
  if (FHandle && FDefWndProc != DefWindowProc)
    CallWindowProc(FDefWndProc, FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 1);
  if (FAutoSize) AdjustSize();
  Invalidate();
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }

void TWinControl::CMSysColorChange(TMessage& /*Message*/) {
  Invalidate();
  NotifyControls(CM_SYSCOLORCHANGE);
}

void TWinControl::CMChildKey(TCMChildKey& Message) {
  // Climbs the parent chain until a control overrides this and answers; without an answer the
  // result stays as it was.
  if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(Message.Sender));
}

void TWinControl::CMCancelMode(TMessage& Message) {
  std::vector<TControl*> list = FControls;
  for (TControl* c : list)
    if (reinterpret_cast<LPARAM>(c) != Message.LParam && c->IsWindowed()) c->Perform(CM_CANCELMODE, 0, Message.LParam);
}

void TWinControl::CMRecreateWnd(TMessage& /*Message*/) { RecreateWnd(); }

void TWinControl::CMInvalidate(TMessage& /*Message*/) { Invalidate(); }

void TWinControl::CMMouseLeave(TMessage& Message) {
  // A zero LParam means that the pointer left this very control. On the way up LParam names the
  // control it left, so the parents do not reset their own flag.
  if (Message.LParam == 0) FMouseInControl = false;
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TWinControl::CMControlListChange(TMessage& Message) {
  // Passed on upwards, so that each ancestor hears of changes anywhere below it.
  if (FParent) FParent->WindowProc(Message);
}

// --- the window procedure

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // If the form refuses the focus change, the message ends here and neither handlers nor the
      // window class see it.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // While the focus is being moved on purpose, the loss of it is not treated as an event.
      if (FControlState.Contains(csFocusing)) return;
      break;
    default:
      if (IsMouseMessage(Message.Msg)) {
        if (Application && Message.Msg != WM_MOUSEMOVE) Application->CancelHint();
        TWMMouse mouse(Message);
        if (IsControlMouseMsg(mouse)) {
          Message.Result = mouse.Result;
          // Goes to DefWindowProc rather than to FDefWndProc, so a native class does not react to
          // a click meant for a graphic child lying over it.
          if (Message.Result == 0 && FHandle) DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
  }
  TControl::WndProc(Message);
}

namespace {
// The mouse messages being handled by DispatchNativeMouse, innermost first:
// a modal loop run during the handling may start another for any control.
struct NativeMouseWatch {
  HWND Wnd;
  UINT Msg;
  // Set by NoteNativeMouse when DefaultHandler forwards the message; it tells DispatchNativeMouse
  // not to send it a second time.
  bool Seen;
  NativeMouseWatch* Outer;
};
thread_local NativeMouseWatch* gNativeMouseWatch = nullptr;

// The innermost watch of this message notes that the window class got it.
void NoteNativeMouse(HWND Wnd, UINT Msg) {
  for (NativeMouseWatch* w = gNativeMouseWatch; w; w = w->Outer)
    if (w->Wnd == Wnd && w->Msg == Msg) {
      w->Seen = true;
      return;
    }
}
}  // namespace

// Makes sure that the native class gets a mouse message exactly once. The control's handlers run
// first; if none of them led to DefaultHandler, the message is sent on afterwards.
void TWinControl::DispatchNativeMouse(TMessage& Message) {
  if (!FHandle || !FDefWndProc || FDefWndProc == DefWindowProc) {
    TWinControl::Dispatch(Message);
    return;
  }
  // Saved because the control may be deleted during the dispatch. Afterwards the map is asked
  // first whether the handle still belongs to this control, and only then is a member read.
  HWND h = FHandle;
  if (Message.Msg == WM_MOUSEWHEEL) {
    // The wheel scrolls the control itself.
    Message.Result = CallWindowProc(FDefWndProc, h, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  NativeMouseWatch watch{h, Message.Msg, false, gNativeMouseWatch};
  // Unlinks the watch on every way out, an exception included; it lives on the stack and must not
  // stay in the chain.
  struct Pop {
    NativeMouseWatch* outer;
    ~Pop() { gNativeMouseWatch = outer; }
  } pop{watch.Outer};
  gNativeMouseWatch = &watch;
  TWinControl::Dispatch(Message);
  // The control may have gone, with its window, while the message was handled.
  if (!watch.Seen && FindControl(h) == this && FHandle == h)
    Message.Result = CallWindowProc(FDefWndProc, h, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    TControl::DefaultHandler(Message);
    return;
  }
  // A child's request for its colours, sent back by its parent. The control sets the text and
  // background colours in the DC and returns its brush, which stays its own property.
  if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(dc, ColorToRGB(FFont->Color()));
    SetBkColor(dc, ColorToRGB(FBrush->Color()));
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
    return;
  }
  // The library's own messages mean nothing to the window class.
  if (Message.Msg >= CM_BASE && Message.Msg < CM_BASE + 0x1000) return;
  // Noted before the call, since the class procedure may run a loop of its own or destroy the
  // window before it returns.
  if (gNativeMouseWatch) NoteNativeMouse(FHandle, Message.Msg);
  Message.Result = CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, Message.Msg, Message.WParam,
                                  Message.LParam);
}
