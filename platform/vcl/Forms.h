// Forms and the application: scrolling containers (TScrollBox), frames,
// forms with their modal loop and close protocol, the application object
// with its message loop, hints and exception handling, and the screen.
//
// A form class with a form file loads it at the end of its own constructor:
//
//   class TLoginForm : public TForm {
//     QUILLA_CLASS(TLoginForm, TForm)
//    public:
//     explicit TLoginForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
//     TButton* btnOK = nullptr;            // published with Field("btnOK", ...)
//     void btnOKClick(TObject* Sender);    // published with Method(...)
//   };
//
// InitForm applies the form files of the object's class and its ancestors
// (visual inheritance: a descendant's "inherited" entries change what the
// ancestor's file made), binds the handlers by name and runs OnCreate. A
// form class that is also an ancestor of others gives them a constructor
// that does not load, so that only the most derived class loads (and OnCreate
// runs once, after every layer):
//
//   class TBaseForm : public TForm {
//    public:
//     explicit TBaseForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
//    protected:
//     TBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}
//   };
//   class TEditForm : public TBaseForm {
//    public:
//     explicit TEditForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }
//   };
//
// Frames do the same with InitFrame(). `Application->CreateForm(&LoginForm)`
// creates a form owned by the application with LoginForm already pointing at
// it while its constructor runs (OnCreate may use it); the first form created
// becomes the main form. The destructor of a form class whose OnDestroy
// handler needs its own members calls DoDestroy() (it runs once).
#pragma once

#include <new>
#include <vector>

#include "vcl/Controls.h"

class TMainMenu;
class TMenu;
class TCustomActionList;
class TApplicationEvents;
class TTimer;

// The tag of the constructor an ancestor form gives its descendants (see above).
struct TFormLayer {};
inline constexpr TFormLayer FormLayer{};

QUILLA_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
QUILLA_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
            poMainFormCenter, poOwnerFormCenter)
QUILLA_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
QUILLA_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = Set<TBorderIcon>;
QUILLA_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
QUILLA_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TClosure<void(TWMKey& Msg, bool& Handled)>;
using TIdleEvent = TClosure<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TClosure<void(TObject* Sender, Exception* E)>;
using TMessageEvent = TClosure<void(MSG& Msg, bool& Handled)>;
using TShowHintEvent = TClosure<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// ---------------------------------------------------------------------------
// Scroll bars of a scrolling control (the window's own scroll bars).
class TScrollingWinControl;
class TControlScrollBar : public TPersistent {
  QUILLA_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind);
  void Assign(TPersistent* Source) override;
  TScrollBarKind Kind() const { return FKind; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  int Range() const { return FRange; }
  void SetRange(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool IsScrollBarVisible();
  int ScrollPos() { return IsScrollBarVisible() ? FPosition : 0; }
  // Dragging the thumb scrolls as it moves (otherwise when it is let go).
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  // Room kept beyond the farthest control, and around one scrolled into view.
  WORD Margin() const { return FMargin; }
  void SetMargin(WORD Value);
  TPersistent* GetOwner() const override;

 private:
  friend class TScrollingWinControl;
  int ControlSize();
  void ScrollMessage(TWMScroll& Msg);
  void Update();
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  int FIncrement = 8;
  int FPosition = 0;
  int FRange = 0;
  bool FVisible = true;
  int FCalcRange = 0;
  bool FTracking = false;
  WORD FMargin = 0;
};

class TScrollingWinControl : public TWinControl {
  QUILLA_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Scrolls so that the child is in view.
  void ScrollInView(TControl* AControl);
  void UpdateScrollBars();

 protected:
  friend class TControlScrollBar;
  void CreateWnd() override;
  void AlignControls(TControl* AControl, TRect& ARect) override;
  void AdjustClientRect(TRect& Rect) override;
  void CalcAutoRange();
  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  bool FAutoScroll = true;
  bool FUpdatingScrollBars = false;

 private:
  void WMHScroll(TWMScroll& Message);
  void WMVScroll(TWMScroll& Message);
  void WMSize(TWMSize& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  END_MESSAGE_MAP(TWinControl)
};

class TScrollBox : public TScrollingWinControl {
  QUILLA_CLASS(TScrollBox, TScrollingWinControl)
 public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TBorderStyle FBorderStyle = bsSingle;
};

// ---------------------------------------------------------------------------
// Frames: a control with its own form file, placed in forms (the form file
// of the form holds it as `inline`). A frame class loads its file in its
// constructor with InitFrame(), as a form does with InitForm().
class TCustomFrame : public TScrollingWinControl {
  QUILLA_CLASS(TCustomFrame, TScrollingWinControl)
 public:
  explicit TCustomFrame(TComponent* AOwner);
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 protected:
  // Applies the form files of the frame's class and its ancestors.
  void InitFrame();
  void CreateParams(TCreateParams& Params) override;
};

class TFrame : public TCustomFrame {
  QUILLA_CLASS(TFrame, TCustomFrame)
 public:
  explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

// ---------------------------------------------------------------------------
// Forms.
class TCustomForm : public TScrollingWinControl {
  QUILLA_CLASS(TCustomForm, TScrollingWinControl)
 public:
  // An empty form (the platform's CreateNew); a form class with a form
  // file calls InitForm at the end of its constructor.
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // --- showing and closing
  void Show();
  void Hide();
  // Runs the form modally: other windows are disabled until ModalResult is
  // set (by a button's ModalResult or in code) or the form closes; nests to
  // any depth. Returns the ModalResult.
  virtual int ShowModal();
  // Asks OnCloseQuery, then OnClose with caHide (caFree for an MDI child,
  // ModalResult = mrCancel in a modal loop) and acts on the action chosen;
  // closing the main form ends the application.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages being handled are done.
  void Release();
  void BringToFront();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Modal() const { return FModal; }
  bool Active() const { return FActive; }

  // --- focus
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // Moves the focus to the control (the form is shown and active) or keeps it
  // as the one to focus when the form is shown.
  void FocusControl(TWinControl* Control);
  // Called as focus moves inside the form: runs CM_EXIT/CM_ENTER in the
  // controls left and entered and tells everyone with CM_FOCUSCHANGED.
  bool SetFocusedControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void SetFocus() override;
  bool CanFocus() override;
  TRect ClientRect() override;
  void WndProc(TMessage& Message) override;
  // Keys pass through the form's OnKeyDown/OnKeyPress/OnKeyUp first.
  bool KeyPreview = false;
  // True when the main menu, the active control's popup menus or an action
  // list of the form took the key as a short-cut.
  virtual bool IsShortCut(TWMKey& Message);
  // The popup menu short-cuts of the active control and its parents.
  bool IsPopupShortCut(TWMKey& Message);

  // --- appearance
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* Value);
  TCanvas* Canvas() const { return FCanvas.get(); }
  // The client size; while the form file is read it is kept until the whole
  // frame (border, menu bar) is known.
  int GetClientWidth() { return ClientWidth(); }
  void PutClientWidth(int Value);
  int GetClientHeight() { return ClientHeight(); }
  void PutClientHeight(int Value);
  int PixelsPerInch = 96;
  bool Scaled = true;
  bool OldCreateOrder = false;
  int TextHeight = 0;
  // The owner window handle of the form's window (SetParentHandle).
  void SetParentHandle(HWND Value) { FParentHandle = Value; }

  // --- events
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  // Forms are roots: they have no parent in the form file.
  bool HasParent() const override { return false; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Updates the actions of the form's controls and main menu (idle time).
  void UpdateActions();
  // Runs OnCreate / OnDestroy once.
  void DoCreate();
  void DoDestroy();
  // The form's key events used by KeyPreview.
  void PreviewKeyDown(WORD& Key, TShiftState Shift);
  void PreviewKeyPress(char& Key);
  void PreviewKeyUp(WORD& Key, TShiftState Shift);

 protected:
  friend class TApplication;
  // Applies the form files of the object's class and its ancestors, then
  // runs OnCreate. Raises EResNotFound when none of them has a form file.
  void InitForm();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void DoClose(TCloseAction& Action);
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  void VisibleChanging() override;
  void ApplyPosition();
  void SetZOrderWin(bool TopMost) override;

  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TModalResult FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TMainMenu* FMenu = nullptr;
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TControlCanvas> FCanvas;
  HWND FParentHandle = nullptr;
  bool FModal = false;
  bool FActive = false;
  bool FCreated = false;
  bool FDestroyed = false;
  bool FPositioned = false;
  int FPendingClientWidth = -1;
  int FPendingClientHeight = -1;

 private:
  void WMActivate(TWMActivate& Message);
  void WMClose(TMessage& Message);
  void WMSysCommand(TWMSysCommand& Message);
  void WMSize(TWMSize& Message);
  void WMShowWindow(TWMShowWindow& Message);
  void WMSysColorChange(TMessage& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMNextDlgCtl(TMessage& Message);
  void CMDialogKey(TWMKey& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMFocusChanged(TCMFocusChanged& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ACTIVATE, TWMActivate, WMActivate)
    VCL_MESSAGE_HANDLER(WM_CLOSE, TMessage, WMClose)
    VCL_MESSAGE_HANDLER(WM_SYSCOMMAND, TWMSysCommand, WMSysCommand)
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
    VCL_MESSAGE_HANDLER(WM_SYSCOLORCHANGE, TMessage, WMSysColorChange)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
    VCL_MESSAGE_HANDLER(WM_NEXTDLGCTL, TMessage, WMNextDlgCtl)
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
    VCL_MESSAGE_HANDLER(CM_ACTIVATE, TMessage, CMActivate)
    VCL_MESSAGE_HANDLER(CM_DEACTIVATE, TMessage, CMDeactivate)
    VCL_MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
    VCL_MESSAGE_HANDLER(CM_RELEASE, TMessage, CMRelease)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
  END_MESSAGE_MAP(TScrollingWinControl)
};

class TForm : public TCustomForm {
  QUILLA_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// ---------------------------------------------------------------------------
// The screen: forms, the active form and control, cursors, metrics, fonts.
class TScreen : public TComponent {
  QUILLA_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int FormCount() const { return static_cast<int>(FForms.size()); }
  // Forms in z order of activation: the most recently active first.
  TCustomForm* Forms(int Index) const { return FForms[Index]; }
  int CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(int Index) const { return Forms(Index); }
  int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
  TComponent* DataModules(int Index) const { return FDataModules[Index]; }
  TCustomForm* ActiveForm() const { return FActiveForm; }
  // The form that holds the focus (its last control focused).
  TCustomForm* FocusedForm() const { return FFocusedForm; }
  TCustomForm* ActiveCustomForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }

  // The cursor shown over every window when not crDefault (crHourGlass ...).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // Cursor handles by id; applications add theirs under positive ids.
  HCURSOR Cursors(int Index);
  void SetCursors(int Index, HCURSOR Handle);

  int Width() const;
  int Height() const;
  int DesktopWidth() const { return Width(); }
  int DesktopHeight() const { return Height(); }
  int PixelsPerInch() const { return 96; }
  TRect WorkAreaRect() const;
  int WorkAreaWidth() const;
  int WorkAreaHeight() const;
  TStrings* Fonts();
  TFont* HintFont() const { return FHintFont.get(); }
  TFont* IconFont() const { return FHintFont.get(); }
  TFont* MenuFont() const { return FHintFont.get(); }

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

  // The form and control layers call these.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void AddDataModule(TComponent* Module);
  void RemoveDataModule(TComponent* Module);
  void SetFocusedForm(TCustomForm* Form);
  void UpdateActiveControl(TWinControl* Control);
  void MoveFormToFront(TCustomForm* Form);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TCustomForm*> FForms;
  std::vector<TComponent*> FDataModules;
  TCustomForm* FActiveForm = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  std::vector<std::pair<int, HCURSOR>> FCursorList;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont;
};

// ---------------------------------------------------------------------------
// The application.
class TApplication : public TComponent {
  QUILLA_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Loads the regional settings into FormatSettings and readies the message loop.
  void Initialize();
  // Creates a form (or data module) owned by the application; the first form
  // becomes the main form. *Reference points at the object while its
  // constructor runs, as the handlers of OnCreate may expect; it is cleared
  // when the constructor fails.
  template <class T>
  void CreateForm(T** Reference) {
    void* memory = ::operator new(sizeof(T));
    *Reference = static_cast<T*>(memory);
    T* instance = nullptr;
    try {
      instance = new (memory) T(this);
    } catch (...) {
      *Reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    FormCreated(instance);
  }
  // Runs the message loop until the main form closes or Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles the messages waiting, then returns.
  void ProcessMessages();
  // Handles one message, or idles (OnIdle, then waits) when none waits.
  void HandleMessage();
  // One message through OnMessage, hints, keys, dialogs and DispatchMessage;
  // false when none was waiting.
  bool ProcessMessage(MSG& Msg);
  // Shows an exception: OnException when assigned, a message box otherwise.
  void HandleException(TObject* Sender);
  void ShowException(Exception* E);
  int MessageBox(const char* Text, const char* Caption, UINT Flags = MB_OK);
  int MessageBox(const String& Text, const String& Caption, UINT Flags = MB_OK) {
    return MessageBox(Text.c_str(), Caption.c_str(), Flags);
  }
  void Minimize();
  void Restore();
  void BringToFront();
  // Idle work: OnIdle, action updates, the hint machinery.
  void Idle(const MSG& Msg);
  void CancelHint();
  void ActivateHint(const TPoint& CursorPos);
  void HideHint();

  HWND Handle();
  void SetHandle(HWND Value) { FHandle = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value);
  TCustomForm* MainForm() const { return FMainForm; }
  String ExeName() const;
  bool Active() const { return FActive; }
  bool ShowMainForm = true;
  String Hint() const { return FHint; }
  void SetHint(const String& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TColor HintColor = clInfoBk;
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  TClass HintWindowClass = nullptr;
  String HelpFile;
  // Set while a modal form runs (the deepest one).
  int ModalLevel() const { return FModalLevel; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TShortCutEvent OnShortCut;
  TShowHintEvent OnShowHint;
  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;

  // TApplicationEvents components register here.
  void AddEvents(TApplicationEvents* Events);
  void RemoveEvents(TApplicationEvents* Events);

  // Used by forms and controls.
  void FormCreated(TComponent* Instance);
  void ModalStarted(TCustomForm* Form = nullptr) {
    ++FModalLevel;
    FModalForms.push_back(Form);
  }
  void ModalFinished() {
    --FModalLevel;
    if (!FModalForms.empty()) FModalForms.pop_back();
  }
  // Whether the innermost modal form has its result: its loop is to end.
  bool ModalResultWaiting() const;
  bool IsShortCut(TWMKey& Message);
  void DoActionIdle();
  void NotifyForms(UINT Msg);
  void ControlDestroyed(TControl* Control);
  void SetActive(bool Value);

 private:
  void WndProc(TMessage& Message);
  bool IsKeyMsg(MSG& Msg);
  bool IsHintMsg(MSG& Msg);
  void HintMouseMessage(TControl* Control, const MSG& Msg);
  void HintTimerExpired();
  void StartHintTimer(int Value, int Kind);
  void StopHintTimer();
  bool DispatchActionExecute(TBasicAction* Action);
  bool DispatchActionUpdate(TBasicAction* Action);
  friend bool AppActionExecuteHook(TBasicAction* Action);
  friend bool AppActionUpdateHook(TBasicAction* Action);
  void WakeMainThreadHandler(TObject* Sender);

  HWND FHandle = nullptr;
  String FTitle;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FActive = true;
  bool FRunning = false;
  bool FShowHint = true;
  String FHint;
  int FModalLevel = 0;
  std::vector<TCustomForm*> FModalForms;  // the forms of the running modal loops, innermost last
  std::vector<TApplicationEvents*> FEvents;
  // Hint machinery.
  TControl* FHintControl = nullptr;
  THintWindow* FHintWindow = nullptr;
  bool FHintActive = false;
  bool FHintTimerRunning = false;
  int FHintTimerKind = 0;
  TControl* FMouseControl = nullptr;
};

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen when they do not exist (the program's first
// use); tests and the program's main call it, the headers' users need not.
void InitApplication();
// Frees the application's forms and data modules, the application and the screen.
void DoneApplication();
