// The application (message loop, keys, hints, exceptions, idle work) and the
// screen (forms, cursors, metrics, fonts).
#include <algorithm>
#include <set>

#include "classes/Thread.h"
#include "db/DB.h"
#include "shell/Regional.h"
#include "vcl/AppEvnts.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Display.h"
#include "win/KeyText.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

constexpr UINT_PTR kHintShowTimer = 1;
constexpr UINT_PTR kHintHideTimer = 2;

// The part of the hint control (client coordinates) the shown hint is for:
// the mouse leaving it asks the control for a hint again.
TRect hintCursorRect{};
bool hintCursorRectSet = false;
// The window class the hint window was made for (none: THintWindow).
TClass hintWindowMadeFor = nullptr;

// The desktop session ended (WM_ENDSESSION): the program ends with it.
bool gSessionEnded = false;
// The program asked to end on its own (its main window closed).
bool gTerminateAsked = false;

// A field that must have a value focuses the control bound to it.
bool FocusDataControl(TComponent* Control) {
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w || !w->CanFocus()) return false;
  w->SetFocus();
  return true;
}

}  // namespace

void InitApplication() {
  if (!Screen) Screen = new TScreen(nullptr);
  if (!Application) Application = new TApplication(nullptr);
  DBFocusControlProc = FocusDataControl;
}

void DoneApplication() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
}

String GetShortHint(const String& Hint) {
  auto bar = Hint.find('|');
  return bar == String::npos ? Hint : Hint.substr(0, bar);
}

String GetLongHint(const String& Hint) {
  auto bar = Hint.find('|');
  return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

bool AppActionExecuteHook(TBasicAction* Action) { return Application && Application->DispatchActionExecute(Action); }
bool AppActionUpdateHook(TBasicAction* Action) { return Application && Application->DispatchActionUpdate(Action); }

// ---------------------------------------------------------------------------
// TApplication

QUILLA_PUBLISHED(TApplication)

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  FTitle = ChangeFileExt(ExtractFileName(ExeName()), "");
  SetApplicationActionHooks(AppActionExecuteHook, AppActionUpdateHook);
  // Other threads wake the loop through the application window: make it now,
  // on the thread that runs the loop.
  Handle();
  WakeMainThread = TNotifyEvent(this, &TApplication::WakeMainThreadHandler);
}

TApplication::~TApplication() {
  CancelHint();
  // The forms and modules go first: their destructors still reach the application.
  DestroyComponents();
  delete FHintWindow;
  FHintWindow = nullptr;
  WakeMainThread = TNotifyEvent();
  SetApplicationActionHooks(nullptr, nullptr);
  if (FHandle) DeallocateHWnd(FHandle);
  FHandle = nullptr;
}

void TApplication::Initialize() {
  LoadRegionalSettings();
  Handle();
}

HWND TApplication::Handle() {
  if (!FHandle) {
    FHandle = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    SetWindowText(FHandle, FTitle.c_str());
  }
  return FHandle;
}

namespace {

// The desktop's window list names the program by its main window's caption,
// before there is one by the application's title.
void UpdateDisplayTitle(TApplication* App) {
  String title = App->MainForm() ? App->MainForm()->Caption() : String();
  if (title.empty()) title = App->Title();
  if (!title.empty()) SetDisplayTitle(title);
}

}  // namespace

void TApplication::SetTitle(const String& Value) {
  FTitle = Value;
  if (FHandle) SetWindowText(FHandle, Value.c_str());
  UpdateDisplayTitle(this);
}



String TApplication::ExeName() const { return ParamStr(0); }

void TApplication::WakeMainThreadHandler(TObject* /*Sender*/) {
  // Called from other threads: only post.
  HWND h = FHandle;
  if (h) PostMessage(h, WM_NULL, 0, 0);
}

void TApplication::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NULL: CheckSynchronize(); break;
    case WM_TIMER:
      if (Message.WParam == kHintShowTimer || Message.WParam == kHintHideTimer) {
        HintTimerExpired();
        return;
      }
      break;
    case WM_ACTIVATEAPP: SetActive(Message.WParam != 0); break;
    case WM_ENDSESSION:
      // Every modal loop ends at once (as cancelled) and Run closes the
      // main window afterwards.
      if (Message.WParam) {
        gSessionEnded = true;
        PostQuitMessage(0);
      }
      Message.Result = 0;
      return;
    default: break;
  }
  Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::FormCreated(TComponent* Instance) {
  if (auto* form = dynamic_cast<TCustomForm*>(Instance)) {
    if (!FMainForm) {
      FMainForm = form;
      if (form->HandleAllocated()) SetWindowText(Handle(), FTitle.c_str());
    }
  } else if (Screen) {
    Screen->AddDataModule(Instance);
  }
}

void TApplication::Run() {
  FRunning = true;
  // The end of the session may have come while the forms were made: reading
  // a form lets messages through, and the quit among them. It still ends
  // the run (the main window's own close comes after the loop).
  FTerminated = gSessionEnded;
  if (FMainForm && ShowMainForm) FMainForm->Show();
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
  // At the end of the session the main window still gets its close (its own
  // handlers keep what must be kept), unless it closed already; every dialog
  // has ended by now.
  if (gSessionEnded && !gTerminateAsked && FMainForm && FMainForm->Visible()) {
    try {
      FMainForm->Close();
    } catch (...) {
      HandleException(this);
    }
  }
  FRunning = false;
}

void TApplication::Terminate() {
  gTerminateAsked = true;
  PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  OnMessage(Msg, handled);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) {
    if (handled) break;
    e->OnMessage(Msg, handled);
  }
  if (handled) return true;
  if (IsHintMsg(Msg)) return true;
  // The text of a key press waits while its key-down is handled (and is
  // dropped when a short-cut or the program's key handler consumed the key).
  const bool keyDown = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
  if (keyDown) HoldKeyText();
  struct Release {
    bool on;
    ~Release() {
      if (on) ReleaseKeyText();
    }
  } release{keyDown};
  if (IsKeyMsg(Msg)) return true;
  TranslateMessage(&Msg);
  DispatchMessage(&Msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle(msg);
}

void TApplication::Idle(const MSG& /*Msg*/) {
  // The control under the mouse: enter and leave notifications.
  POINT p;
  if (GetCursorPos(&p)) {
    TControl* c = FindDragTarget(p, true);
    if (c != FMouseControl) {
      TControl* old = FMouseControl;
      FMouseControl = c;
      if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
      if (c) c->Perform(CM_MOUSEENTER, 0, 0);
    }
  }
  UpdateDisplayTitle(this);
  bool done = true;
  try {
    OnIdle(this, done);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnIdle(this, done);
    if (done) DoActionIdle();
  } catch (...) {
    HandleException(this);
  }
  CheckSynchronize();
  // A modal form the idle work closed ends its loop now, not at the next
  // message.
  if (done && !FTerminated && !ModalResultWaiting()) WaitMessage();
}

bool TApplication::ModalResultWaiting() const {
  // Only the innermost loop is running: an outer form's result waits for it.
  const TCustomForm* f = FModalForms.empty() ? nullptr : FModalForms.back();
  return f && f->Modal() && f->ModalResult() != mrNone;
}

void TApplication::DoActionIdle() {
  if (!Screen) return;
  std::vector<TCustomForm*> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
  for (TCustomForm* f : forms)
    if (f->HandleAllocated() && IsWindowVisible(f->Handle()) && IsWindowEnabled(f->Handle())) f->UpdateActions();
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  TWinControl* c = nullptr;
  for (HWND h = Msg.hwnd; h && !c; h = GetParent(h)) c = FindControl(h);
  if (!c) return false;
  TMessage m(CN_BASE + Msg.message, Msg.wParam, Msg.lParam);
  // A short-cut's action runs here, outside any window procedure: what it
  // throws is handled as an event's exception is, and the key is spent. Let
  // through, it would end the modal loop that is running and take the
  // dialog with it.
  try {
    if (c->Perform(m) != 0) return true;
  } catch (...) {
    HandleException(c);
    return true;
  }
  // A previewing form may have changed the key.
  Msg.wParam = m.WParam;
  return false;
}

bool TApplication::IsShortCut(TWMKey& Message) {
  bool handled = false;
  OnShortCut(Message, handled);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) {
    if (handled) break;
    e->OnShortCut(Message, handled);
  }
  return handled;
}

// --- exceptions

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr p = std::current_exception();
  if (!p) return;
  auto dispatch = [this, Sender](Exception* E) {
    bool any = OnException.Assigned();
    for (TApplicationEvents* e : FEvents) any = any || e->OnException.Assigned();
    if (!any) {
      ShowException(E);
      return;
    }
    OnException(Sender, E);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnException(Sender, E);
  };
  try {
    std::rethrow_exception(p);
  } catch (EAbort&) {
    // Silent by design.
  } catch (Exception& e) {
    dispatch(&e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    dispatch(&wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    dispatch(&wrapped);
  }
}

void TApplication::ShowException(Exception* E) {
  String msg = E->Message;
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  MessageBox(msg.c_str(), FTitle.c_str(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const char* Text, const char* Caption, UINT Flags) {
  HWND owner = GetActiveWindow();
  if (!owner) owner = Handle();
  return ::MessageBox(owner, Text, Caption, Flags);
}

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  OnMinimize(this);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_RESTORE);
  OnRestore(this);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnRestore(this);
}

void TApplication::BringToFront() {
  if (FMainForm) FMainForm->BringToFront();
}

void TApplication::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value) {
    OnActivate(this);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnActivate(this);
  } else {
    CancelHint();
    OnDeactivate(this);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnDeactivate(this);
  }
}

void TApplication::NotifyForms(UINT Msg) {
  if (!Screen) return;
  for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->Perform(Msg, 0, 0);
}

void TApplication::ControlDestroyed(TControl* Control) {
  if (FMainForm == Control) FMainForm = nullptr;
  if (Screen && Screen->ActiveControl() == Control) Screen->UpdateActiveControl(nullptr);
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) {
    FHintControl = nullptr;
    CancelHint();
  }
}

void TApplication::AddEvents(TApplicationEvents* Events) { FEvents.push_back(Events); }

void TApplication::RemoveEvents(TApplicationEvents* Events) {
  FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), Events), FEvents.end());
}

bool TApplication::DispatchActionExecute(TBasicAction* Action) {
  bool handled = false;
  OnActionExecute(Action, handled);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) {
    if (handled) break;
    e->OnActionExecute(Action, handled);
  }
  return handled;
}

bool TApplication::DispatchActionUpdate(TBasicAction* Action) {
  bool handled = false;
  OnActionUpdate(Action, handled);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) {
    if (handled) break;
    e->OnActionUpdate(Action, handled);
  }
  return handled;
}

// --- hints

void TApplication::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  OnHint(this);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnHint(this);
}

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

bool TApplication::IsHintMsg(MSG& Msg) {
  if (FHintWindow && FHintActive && THintWindow::IsHintMsg(Msg)) CancelHint();
  if (Msg.message == WM_MOUSEMOVE) {
    POINT p = Msg.pt;
    HintMouseMessage(FindDragTarget(p, true), Msg);
  }
  return false;
}

void TApplication::HintMouseMessage(TControl* Control, const MSG& /*Msg*/) {
  if (Control != FMouseControl) {
    TControl* old = FMouseControl;
    FMouseControl = Control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (Control) Control->Perform(CM_MOUSEENTER, 0, 0);
  }
  SetHint(Control ? GetLongHint(Control->Hint()) : String());
  if (Control == FHintControl) {
    // Within one control the hint holds for its cursor rectangle: a grid
    // gives one per cell.
    if (!Control || !hintCursorRectSet) return;
    POINT p;
    GetCursorPos(&p);
    const TPoint at = Control->ScreenToClient(TPoint{p.x, p.y});
    if (PtInRect(&hintCursorRect, POINT{at.x, at.y})) return;
  }
  bool wasShowing = FHintActive;
  if (wasShowing) HideHint();
  FHintControl = Control;
  hintCursorRectSet = false;
  if (!Control || !FShowHint || !Control->ShowHint()) {
    StopHintTimer();
    return;
  }
  // The control may shorten the pause (a cut cell text shows at once).
  int pause = wasShowing ? HintShortPause : HintPause;
  Control->Perform(CM_HINTSHOWPAUSE, wasShowing ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
  StartHintTimer(pause, kHintShowTimer);
}

void TApplication::StartHintTimer(int Value, int Kind) {
  StopHintTimer();
  SetTimer(Handle(), static_cast<UINT_PTR>(Kind), static_cast<UINT>(std::max(Value, 1)), nullptr);
  FHintTimerRunning = true;
  FHintTimerKind = Kind;
}

void TApplication::StopHintTimer() {
  if (!FHintTimerRunning) return;
  KillTimer(FHandle, static_cast<UINT_PTR>(FHintTimerKind));
  FHintTimerRunning = false;
}

void TApplication::HintTimerExpired() {
  int kind = FHintTimerKind;
  StopHintTimer();
  if (kind == static_cast<int>(kHintHideTimer)) {
    HideHint();
    return;
  }
  POINT p;
  GetCursorPos(&p);
  ActivateHint(p);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  TControl* c = FHintControl;
  if (!c) return;
  THintInfo info;
  info.HintControl = c;
  info.HintWindowClass = HintWindowClass;
  info.HintPos = Point(CursorPos.x, CursorPos.y + 20);
  info.HintMaxWidth = Screen ? Screen->Width() : 800;
  info.HintColor = HintColor;
  // The cursor rectangle is in the control's client coordinates.
  info.CursorRect = Rect(0, 0, c->Width(), c->Height());
  info.CursorPos = c->ScreenToClient(CursorPos);
  info.HideTimeout = HintHidePause;
  info.HintStr = GetShortHint(c->Hint());
  if (c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
  hintCursorRect = info.CursorRect;
  hintCursorRectSet = true;
  bool canShow = true;
  OnShowHint(info.HintStr, canShow, info);
  for (TApplicationEvents* e : std::vector<TApplicationEvents*>(FEvents)) e->OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty()) return;
  // A control may ask for a hint window of its own class (one that sizes
  // the hint in the control's font, say).
  if (FHintWindow && info.HintWindowClass != hintWindowMadeFor) {
    delete FHintWindow;
    FHintWindow = nullptr;
  }
  if (!FHintWindow) {
    TClass cls = info.HintWindowClass;
    if (cls && cls->Ext && static_cast<const TClassExt*>(cls->Ext)->Create)
      FHintWindow = dynamic_cast<THintWindow*>(CreateObjectOf(cls, nullptr));
    if (!FHintWindow) FHintWindow = new THintWindow(nullptr);
    hintWindowMadeFor = info.HintWindowClass;
  }
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  FHintWindow->ActivateHint(r, info.HintStr);
  FHintActive = true;
  if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, kHintHideTimer);
}

void TApplication::HideHint() {
  if (FHintWindow && FHintActive) FHintWindow->ReleaseHandle();
  FHintActive = false;
}

void TApplication::CancelHint() {
  StopHintTimer();
  HideHint();
  FHintControl = nullptr;
}

// ---------------------------------------------------------------------------
// TScreen

QUILLA_PUBLISHED(TScreen)

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner), FHintFont(std::make_unique<TFont>()) {}

TScreen::~TScreen() = default;

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FFocusedForm == Form) FFocusedForm = nullptr;
  if (FActiveForm == Form) {
    FActiveForm = nullptr;
    OnActiveFormChange(this);
  }
  if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
}

void TScreen::AddDataModule(TComponent* Module) {
  if (std::find(FDataModules.begin(), FDataModules.end(), Module) == FDataModules.end()) {
    FDataModules.push_back(Module);
    Module->FreeNotification(this);
  }
}

void TScreen::RemoveDataModule(TComponent* Module) {
  FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), Module), FDataModules.end());
}

void TScreen::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) RemoveDataModule(AComponent);
}

void TScreen::SetFocusedForm(TCustomForm* Form) {
  FFocusedForm = Form;
  MoveFormToFront(Form);
  if (FActiveForm != Form) {
    FActiveForm = Form;
    OnActiveFormChange(this);
  }
}

void TScreen::MoveFormToFront(TCustomForm* Form) {
  auto it = std::find(FForms.begin(), FForms.end(), Form);
  if (it == FForms.end() || it == FForms.begin()) return;
  FForms.erase(it);
  FForms.insert(FForms.begin(), Form);
}

void TScreen::UpdateActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value != crDefault) {
    ::SetCursor(Cursors(Value));
  } else {
    // Let the window under the mouse choose again.
    POINT p;
    if (GetCursorPos(&p)) {
      if (HWND h = WindowFromPoint(p)) SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
  }
}

HCURSOR TScreen::Cursors(int Index) {
  for (auto& [id, handle] : FCursorList)
    if (id == Index) return handle;
  int sys = IDC_ARROW;
  switch (Index) {
    case crNone: return nullptr;
    case crIBeam: sys = IDC_IBEAM; break;
    case crHourGlass:
    case crSQLWait: sys = IDC_WAIT; break;
    case crCross: sys = IDC_CROSS; break;
    case crUpArrow: sys = IDC_UPARROW; break;
    case crSizeNESW: sys = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: sys = IDC_SIZENS; break;
    case crSizeNWSE: sys = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: sys = IDC_SIZEWE; break;
    case crSizeAll: sys = IDC_SIZEALL; break;
    case crNo:
    case crNoDrop: sys = IDC_NO; break;
    case crHandPoint: sys = IDC_HAND; break;
    case crAppStart: sys = IDC_APPSTARTING; break;
    case crHelp: sys = IDC_HELP; break;
    default: break;
  }
  return LoadCursor(nullptr, sys);
}

void TScreen::SetCursors(int Index, HCURSOR Handle) {
  for (auto& entry : FCursorList)
    if (entry.first == Index) {
      entry.second = Handle;
      return;
    }
  FCursorList.emplace_back(Index, Handle);
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

int TScreen::WorkAreaWidth() const {
  TRect r = WorkAreaRect();
  return r.right - r.left;
}

int TScreen::WorkAreaHeight() const {
  TRect r = WorkAreaRect();
  return r.bottom - r.top;
}

namespace {
int AddFontName(const LOGFONT* lf, const TEXTMETRIC* /*tm*/, DWORD /*type*/, LPARAM data) {
  reinterpret_cast<std::set<String>*>(data)->insert(lf->lfFaceName);
  return 1;
}
}  // namespace

TStrings* TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    std::set<String> names;
    HDC dc = GetDC(nullptr);
    EnumFontFamilies(dc, nullptr, AddFontName, reinterpret_cast<LPARAM>(&names));
    ReleaseDC(nullptr, dc);
    for (const String& n : names) FFonts->Add(n);
  }
  return FFonts.get();
}
