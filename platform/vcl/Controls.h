// Controls: TControl (a rectangle on a parent that paints, takes the mouse and
// answers messages), TWinControl (a control with a window of its own that
// holds other controls and takes the focus), TGraphicControl and
// TCustomControl (controls that draw on a canvas), THintWindow.
//
// Messages. Every control has a WndProc that receives TMessage records;
// WindowProc (a closure, by default the control's WndProc) may be replaced to
// hook a control from outside. WndProc hands the message to Dispatch, which
// finds a handler by message number in the class's message map and falls back
// on DefaultHandler (a windowed control's default is its window class's
// procedure). A class declares its handlers in its body:
//
//   BEGIN_MESSAGE_MAP
//     VCL_MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
//     VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
//   END_MESSAGE_MAP(TParentClass)
//
// Handlers take the typed record; a handler that wants the parent's handling
// calls it by name or `inherited::Dispatch`-style through TControl::Dispatch
// of the parent class (`TParentClass::Dispatch(Message)` with the TMessage).
//
// Keys. The application sends CN_KEYDOWN / CN_CHAR to the focused control
// before the key reaches its window. The control then lets, in this order,
// the form see the key when the form has KeyPreview (its OnKeyDown /
// OnKeyPress may clear it), the form's main menu, the popup menus of the
// control and its parents, and the form's action lists take it as a short-cut;
// then Tab, arrows, Enter and Escape go to the form as CM_DIALOGKEY unless the
// control asks for them (WM_GETDLGCODE). A form answers CM_DIALOGKEY for Tab
// (next control in tab order) and arrows; anything else is broadcast to its
// controls, and the first one that answers non-zero takes it: a default
// button answers VK_RETURN, a cancel button VK_ESCAPE (see TButton in
// StdCtrls; a project button does the same in its CM_DIALOGKEY handler). Buttons learn which control has the focus from CM_FOCUSCHANGED.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classes/Classes.h"
#include "rtl/Lists.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"
#include "vcl/ActnList.h"
#include "win/WinUser.h"

class TWinControl;
class TControl;
class TCustomForm;
class TPopupMenu;
class TCustomImageList;

// ---------------------------------------------------------------------------
// Modal results (the values ShowModal returns; IDOK ... as the message boxes).
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
// The type information that lets form files write `ModalResult = mrOk`.
const TTypeInfo* TModalResultTypeInfo();

// Cursors: the predefined ones are negative; applications add their own under
// positive numbers through Screen->Cursors.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;
const TTypeInfo* TCursorTypeInfo();

QUILLA_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
QUILLA_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = Set<TAnchorKind>;
inline const TAnchors AnchorsDefault{akLeft, akTop};

QUILLA_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
            csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking)
using TControlState = Set<TControlStateItem>;

QUILLA_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
            csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
            csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents)
using TControlStyle = Set<TControlStyleItem>;

QUILLA_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
QUILLA_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
// Border of a form (all values) or of a control (bsNone, bsSingle).
QUILLA_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;
QUILLA_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
            imSHanguel, imHanguel)
using TImeName = String;

// Drag and drop.
QUILLA_ENUM(TDragMode, dmManual, dmAutomatic)
QUILLA_ENUM(TDragKind, dkDrag, dkDock)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
class TDragImageList;

// What is being dragged. The control drags report the control itself as the
// source of OnDragOver and OnDragDrop; other drag objects report themselves.
class TDragObject : public TObject {
  QUILLA_CLASS(TDragObject, TObject)
 public:
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  virtual TDragImageList* GetDragImages() { return nullptr; }
  // The drag ended on Target (nullptr when nothing took it).
  virtual void Finished(TObject* Target, int X, int Y, bool Accepted);
  TPoint DragPos{};
  TObject* DragTarget = nullptr;
  TPoint DragTargetPos{};
  bool Cancelling = false;
  bool Dropped = false;
};

class TBaseDragControlObject : public TDragObject {
  QUILLA_CLASS(TBaseDragControlObject, TDragObject)
 public:
  explicit TBaseDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

 private:
  TControl* FControl;
};

class TDragControlObject : public TBaseDragControlObject {
  QUILLA_CLASS(TDragControlObject, TBaseDragControlObject)
 public:
  explicit TDragControlObject(TControl* AControl) : TBaseDragControlObject(AControl) {}
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  TDragImageList* GetDragImages() override;
};

// Events.
using TStartDragEvent = TClosure<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    TClosure<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TClosure<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = TClosure<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TMouseEvent = TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TClosure<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TClosure<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    TClosure<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = TClosure<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TClosure<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TWndMethod = TClosure<void(TMessage& Message)>;

// Key and mouse state helpers.
TShiftState KeysToShiftState(WORD Keys);
// The shift state of the keyboard now (GetKeyState).
TShiftState KeyboardStateToShiftState();

// ---------------------------------------------------------------------------
// Message maps.

template <class Rec, class C, class M>
inline void QuillaDispatchTo(C* self, void (M::*handler)(Rec&), TMessage& Message) {
  if constexpr (std::is_same_v<Rec, TMessage>) {
    (self->*handler)(Message);
  } else {
    Rec record(Message);
    (self->*handler)(record);
    record.Store(Message);
  }
}

#define BEGIN_MESSAGE_MAP                                               \
 public:                                                                \
  void Dispatch(TMessage& Message) override {                           \
    using QuillaSelf = std::remove_pointer_t<decltype(this)>;           \
    switch (Message.Msg) {
#define VCL_MESSAGE_HANDLER(Msg, Rec, Method)                         \
  case Msg:                                                           \
    QuillaDispatchTo<Rec>(this, &QuillaSelf::Method, Message);        \
    break;
#define END_MESSAGE_MAP(Base)   \
  default:                      \
    Base::Dispatch(Message);    \
    }                           \
  }                             \
                                \
 private:

// ---------------------------------------------------------------------------
// Size constraints: 0 means no limit.
class TSizeConstraints : public TPersistent {
  QUILLA_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
  void Assign(TPersistent* Source) override;
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int Value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int Value);
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  TPersistent* GetOwner() const override;
  TNotifyEvent OnChange;

 private:
  void Change();
  TControl* FControl;
  int FMaxHeight = 0;
  int FMaxWidth = 0;
  int FMinHeight = 0;
  int FMinWidth = 0;
};

// The link of a control to its action: the control follows the action's
// caption, enabled and visible state, hint and OnExecute.
class TControlActionLink : public TActionLink {
  QUILLA_CLASS(TControlActionLink, TActionLink)
 public:
  explicit TControlActionLink(TObject* AClient);

  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const String& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TControl* FClient = nullptr;
};

// What the hint machinery asks a control before showing its hint.
class THintWindow;
struct THintInfo {
  TControl* HintControl = nullptr;
  TClass HintWindowClass = nullptr;
  TPoint HintPos{};
  int HintMaxWidth = 0;
  TColor HintColor = 0;
  TRect CursorRect{};
  TPoint CursorPos{};
  int ReshowTimeout = 0;
  int HideTimeout = -1;
  String HintStr;
  void* HintData = nullptr;
};

// ---------------------------------------------------------------------------
// TControl.
class TControl : public TComponent {
  QUILLA_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // --- messages
  // Sends a message straight to the control (through WindowProc).
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  LRESULT Perform(TMessage& Message);
  virtual void WndProc(TMessage& Message);
  // Finds the handler of the message in the class's message map; TControl's
  // own map ends the chain with DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  // Replaceable: by default the control's own WndProc.
  TWndMethod WindowProc;

  // --- parent and geometry
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().right; }
  int ClientHeight() { return ClientRect().bottom; }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  void SetClientSize(TPoint Value);
  // The screen position of the client area's top left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);
  TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr);
  TPoint ParentToClient(const TPoint& P, TWinControl* AParent = nullptr);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);

  // --- state
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show();
  void Hide();
  virtual bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // Visible and every parent up to a showing window visible.
  virtual bool Showing() const;

  String Caption() const { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  String Text() const { return GetText(); }
  virtual String GetText() const;
  void SetText(const String& Value);
  int GetTextLen() const { return static_cast<int>(GetText().size()); }

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }

  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  bool IsShowHintStored() const { return !FParentShowHint; }

  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
  int HelpContext = 0;

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // --- actions
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TControlActionLink* ActionLink() const { return FActionLink; }
  virtual void InitiateAction();

  // --- painting and order
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  void SetZOrder(bool TopMost);
  // Asks the hit test of a point in client coordinates.
  bool HitTest(int X, int Y) { return Perform(CM_HITTEST, 0, MAKELPARAM(X, Y)) != 0; }

  // --- events
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TContextPopupEvent OnContextPopup;
  TNotifyEvent GetOnClick() const { return OnClick; }
  void SetOnClick(const TNotifyEvent& Value) { OnClick = Value; }

  // --- drag and drop
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TDragKind DragKind = dkDrag;
  TCursor DragCursor = crDrag;
  // Starts dragging the control: at once, or once the mouse has moved
  // Threshold pixels (-1: the system's distance) with the button held.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Ends the drag: a drop on the target under the mouse when Drop and the
  // target accepts, a cancel otherwise.
  void EndDrag(bool Drop);
  bool Dragging() const;
  // Asks the control whether it takes Source at (X, Y) (OnDragOver).
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  // Runs OnClick, or the action when OnClick is the action's.
  virtual void Click();
  virtual void DblClick();

  // --- component model
  // A control whose text is still its name follows a new name (csSetCaption).
  void SetName(const String& NewName) override;
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // The control's area on its parent's canvas (a graphic control paints there).
  virtual bool IsWindowed() const { return false; }
  // Graphic controls have no handle; windowed ones answer their own.
  virtual HWND ParentHandle() const;

 protected:
  friend class TWinControl;
  friend class TControlActionLink;
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  void DoActionChange(TObject* Sender);
  virtual TClass GetActionLinkClass() const;
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
  void DoConstrainedResize(int& NewWidth, int& NewHeight);
  virtual void AdjustSize();
  void RequestAlign();
  virtual void Resize();
  virtual void Changed();
  virtual void ChangeScale(int M, int D);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  // The picture that follows the mouse while the control is dragged.
  virtual TDragImageList* GetDragImages() { return nullptr; }
  virtual void DragCanceled() {}
  virtual void VisibleChanging() {}
  virtual void UpdateBoundsRect(const TRect& R);
  void SendCancelMode(TControl* Sender);
  virtual TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  virtual void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void FontChanged(TObject* Sender);
  virtual bool IsCaptionStored() const;
  void InvalidateControl(bool IsVisible, bool IsOpaque);

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TControlStyle FControlStyle;
  TControlState FControlState;
  String FText;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  bool FParentColor = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  bool FAutoSize = false;
  bool FMouseInControl = false;
  TAlign FAlign = alNone;
  TAnchors FAnchors = AnchorsDefault;
  // The bounds and the parent's client size the anchors keep distances to.
  TRect FAnchorRect{};
  TPoint FOriginalParentSize{};
  bool FAnchorMove = false;
  std::unique_ptr<TSizeConstraints> FConstraints;
  String FHint;
  TPopupMenu* FPopupMenu = nullptr;
  TCursor FCursor = crDefault;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TControlActionLink* FActionLink = nullptr;
  TDragMode FDragMode = dmManual;

 private:
  friend class TBaseDragControlObject;
  friend class TDragControlObject;
  friend struct QuillaDrag;
  void UpdateAnchorRules();
  void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TWMMouse& Message, TMouseButton Button);

  // Handlers.
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void WMMButtonUp(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMHitTest(TCMHitTest& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

};

// ---------------------------------------------------------------------------
// Window creation parameters.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASS WindowClass{};
  String WinClassName;
};

// ---------------------------------------------------------------------------
// TWinControl.
class TWinControl : public TControl {
  QUILLA_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  // A control placed in a window that is not a control of this library.
  static TWinControl* CreateParented(HWND ParentWindow, TClass Cls);
  ~TWinControl() override;

  // --- the window
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // The window a parentless control is created in (SetParentWindow).
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);
  HWND ParentHandle() const override { return FHandle; }
  void SetParent(TWinControl* AParent) override;
  void RecreateWnd();
  void DestroyHandle();
  bool IsWindowed() const override { return true; }
  // The procedure of the window class the control was made from.
  WNDPROC DefWndProc() const { return FDefWndProc; }

  // --- children
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls[Index]; }
  const std::vector<TControl*>& ControlList() const { return FControls; }
  bool ContainsControl(TControl* Control) const;
  // The child at a client point (windowed ones too with AllowWinControls).
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
  TControl* FindChildControl(const String& ControlName);
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);

  // --- focus and tab order
  virtual bool CanFocus();
  bool Focused();
  virtual void SetFocus();
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // Controls in tab order, depth first (the form's own order of focus).
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  void SelectFirst();

  // --- layout
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void ScrollBy(int DeltaX, int DeltaY);

  // --- painting
  TBrush* Brush() const { return FBrush.get(); }
  // Paints the control and its children into a device context or canvas at
  // (X, Y), as WM_PRINT would: used to snapshot a control off screen.
  void PaintTo(HDC DC, int X, int Y);
  void PaintTo(TCanvas* Canvas, int X, int Y);
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  bool DoubleBuffered = false;
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  TImeMode ImeMode = imDontCare;
  TImeName ImeName;
  bool Showing() const override { return FShowing; }
  void SetEnabled(bool Value) override;

  // --- events
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseWheelEvent OnMouseWheel;

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void Loaded() override;

  // Lets the key message run through the short-cut and dialog-key chain;
  // true when something took it. Called from CN_KEYDOWN.
  bool IsMenuKey(TWMKey& Message);

 protected:
  friend class TControl;
  friend class TCustomForm;
  virtual void CreateParams(TCreateParams& Params);
  // Makes the window a sub-class of a registered window class (EDIT,
  // BUTTON ...): its procedure becomes the control's default handler.
  void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateHandle();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  virtual void CustomAlignPosition(TControl* Control, int& NewLeft, int& NewTop, int& NewWidth, int& NewHeight,
                                   TRect& AlignRect);
  void AlignControl(TControl* AControl);
  virtual void PaintWindow(HDC DC);
  void PaintHandler(TWMPaint& Message);
  void PaintControls(HDC DC, TControl* First);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // The key filter of a character beyond ASCII (KeyPress sees one byte):
  // setting Key to 0 drops the character, another value replaces it. The
  // default takes every character.
  virtual void WideKeyPress(UINT& Key);
  // Control's own key events (form preview runs in CN_KEYDOWN).
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void SetZOrderWin(bool TopMost);
  void UpdateControlState();
  void UpdateShowing();
  void FontChanged(TObject* Sender) override;
  virtual bool IsControlMouseMsg(TWMMouse& Message);
  void FixupTabList();
  void UpdateBounds(const WINDOWPOS* Pos);
  void RemoveFocus(bool Removing);
  bool DoControlMsg(HWND ControlHandle, TMessage& Message);
  // For a control made from a native window class: the library handles the
  // mouse message, and the class gets it afterwards unless DefaultHandler
  // already passed it on. The window procedure is never swapped for this, so
  // a message box whose loop delivers more mouse messages to the same control
  // during the handling is safe.
  void DispatchNativeMouse(TMessage& Message);

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;     // all children, in z order (bottom first)
  std::vector<TWinControl*> FTabList;   // windowed children, in tab order
  std::unique_ptr<TBrush> FBrush;
  int FAlignLevel = 0;
  bool FTabStop = false;
  bool FShowing = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  int FPendingTabOrder = -1;  // read from the form file; applied when the parent finishes
  friend LRESULT QuillaControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void UpdateTabOrder(int Value);
  void DoAlign(TAlign AAlign, TRect& Rect, TControl* AControl);

  // Handlers.
  void WMPaint(TWMPaint& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMSize(TWMSize& Message);
  void WMMove(TWMMove& Message);
  void WMWindowPosChanged(TWMWindowPosMsg& Message);
  void WMCommand(TWMCommand& Message);
  void WMNotify(TWMNotify& Message);
  void WMDrawItem(TMessage& Message);
  void WMCtlColor(TMessage& Message);
  void WMScroll(TMessage& Message);
  void WMKeyDown(TWMKey& Message);
  void WMKeyUp(TWMKey& Message);
  void WMChar(TWMKey& Message);
  void WMSysKeyDown(TWMKey& Message);
  void WMMouseWheel(TWMMouseWheel& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMNCDestroy(TMessage& Message);
  void WMNextDlgCtl(TMessage& Message);
  void CNKeyDown(TWMKey& Message);
  void CNChar(TWMKey& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMDialogKey(TWMKey& Message);
  void CMDialogChar(TWMKey& Message);
  void CMFocusChanged(TCMFocusChanged& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMChildKey(TCMChildKey& Message);
  void CMCancelMode(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMControlListChange(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
    VCL_MESSAGE_HANDLER(WM_MOVE, TWMMove, WMMove)
    VCL_MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, TWMWindowPosMsg, WMWindowPosChanged)
    VCL_MESSAGE_HANDLER(WM_COMMAND, TWMCommand, WMCommand)
    VCL_MESSAGE_HANDLER(WM_NOTIFY, TWMNotify, WMNotify)
    VCL_MESSAGE_HANDLER(WM_DRAWITEM, TMessage, WMDrawItem)
    VCL_MESSAGE_HANDLER(WM_MEASUREITEM, TMessage, WMDrawItem)
    VCL_MESSAGE_HANDLER(WM_DELETEITEM, TMessage, WMDrawItem)
    VCL_MESSAGE_HANDLER(WM_COMPAREITEM, TMessage, WMDrawItem)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORMSGBOX, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLOREDIT, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORBTN, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORDLG, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORSCROLLBAR, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_CTLCOLORSTATIC, TMessage, WMCtlColor)
    VCL_MESSAGE_HANDLER(WM_HSCROLL, TMessage, WMScroll)
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMScroll)
    VCL_MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
    VCL_MESSAGE_HANDLER(WM_SYSKEYDOWN, TWMKey, WMSysKeyDown)
    VCL_MESSAGE_HANDLER(WM_KEYUP, TWMKey, WMKeyUp)
    VCL_MESSAGE_HANDLER(WM_SYSKEYUP, TWMKey, WMKeyUp)
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TWMMouseWheel, WMMouseWheel)
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursor)
    VCL_MESSAGE_HANDLER(WM_NCDESTROY, TMessage, WMNCDestroy)
    VCL_MESSAGE_HANDLER(WM_NEXTDLGCTL, TMessage, WMNextDlgCtl)
    VCL_MESSAGE_HANDLER(CN_KEYDOWN, TWMKey, CNKeyDown)
    VCL_MESSAGE_HANDLER(CN_SYSKEYDOWN, TWMKey, CNKeyDown)
    VCL_MESSAGE_HANDLER(CN_CHAR, TWMKey, CNChar)
    VCL_MESSAGE_HANDLER(CN_SYSCHAR, TWMKey, CNChar)
    VCL_MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
    VCL_MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
    VCL_MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
    VCL_MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChanged)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
    VCL_MESSAGE_HANDLER(CM_SYSCOLORCHANGE, TMessage, CMSysColorChange)
    VCL_MESSAGE_HANDLER(CM_CHILDKEY, TCMChildKey, CMChildKey)
    VCL_MESSAGE_HANDLER(CM_CANCELMODE, TMessage, CMCancelMode)
    VCL_MESSAGE_HANDLER(CM_RECREATEWND, TMessage, CMRecreateWnd)
    VCL_MESSAGE_HANDLER(CM_INVALIDATE, TMessage, CMInvalidate)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_CONTROLLISTCHANGE, TMessage, CMControlListChange)
  END_MESSAGE_MAP(TControl)
};

// ---------------------------------------------------------------------------
// A canvas on a control: the client area of a windowed control, or the
// graphic control's rectangle on its parent's window (origin moved and clipped).
class TControlCanvas : public TCanvas {
  QUILLA_CLASS(TControlCanvas, TCanvas)
 public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  // Gives back the window DC taken for drawing outside a paint message.
  void FreeHandle();
  // Moves the origin and clip to the control when it paints on its parent.
  void UpdateTextFlags();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = nullptr;
};

// A control without a window, painted by its parent: labels, images, shapes.
class TGraphicControl : public TControl {
  QUILLA_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }

 protected:
  virtual void Paint() {}
  std::unique_ptr<TControlCanvas> FCanvas;

 private:
  void WMPaint(TWMPaint& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  END_MESSAGE_MAP(TControl)
};

// A windowed control that draws itself on a canvas in Paint.
class TCustomControl : public TWinControl {
  QUILLA_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  std::unique_ptr<TControlCanvas> FCanvas;
};

// The small window that shows a control's hint.
class THintWindow : public TCustomControl {
  QUILLA_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* AOwner);
  // Shows Hint in a window of the screen rectangle Rect.
  virtual void ActivateHint(TRect Rect, const String& AHint);
  virtual void ActivateHintData(TRect Rect, const String& AHint, void* /*AData*/) { ActivateHint(Rect, AHint); }
  // The rectangle the hint needs (top left at 0, 0), wrapped at MaxWidth.
  virtual TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData);
  void ReleaseHandle();
  // True for the messages that end a hint (keys, clicks, activation).
  static bool IsHintMsg(const MSG& Msg);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};

// ---------------------------------------------------------------------------
// Free functions.

// The control whose window is hwnd, or nullptr for a window of another kind.
TWinControl* FindControl(HWND Handle);
// The innermost control at a screen point.
TWinControl* FindVCLWindow(const TPoint& Pos);
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The form a control sits on (the topmost form by default), or nullptr.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// As GetParentForm; raises EInvalidOperation "Control '%s' has no parent window".
TCustomForm* ValidParentForm(TControl* Control, bool TopForm = true);

// The parts of a hint "short|long": the tooltip and the status-bar text.
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);

// A hidden window whose messages go to Method (timers, the application).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// How the class library reports a control it cannot focus.
QUILLA_EXCEPTION(EInvalidParentOperation, EInvalidOperation)

// Mouse capture by a control (a graphic control captures through its parent).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

// The control being dragged (nullptr when none) and the drag object.
TControl* DragControl();
TDragObject* DragObject();
// Pixels the mouse moves with the button held before a drag starts.
constexpr int DragThreshold = 5;

// A clear test of a control's class: the hint window class the application uses.
using THintWindowClass = TClass;
