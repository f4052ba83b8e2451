// The progress window of a long task (a print) and the windows disabled
// meanwhile.
#include "vcl/TaskProgress.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// EnumWindows calls Visit for each top-level window before it returns, so FDisabled is complete
// when the constructor ends. A window created later stays enabled.
TWindowsDisabled::TWindowsDisabled(HWND Keep) : FKeep(Keep) {
  EnumWindows(&TWindowsDisabled::Visit, reinterpret_cast<LPARAM>(this));
}

TWindowsDisabled::~TWindowsDisabled() {
  for (HWND w : FDisabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
}

BOOL TWindowsDisabled::Visit(HWND Wnd, LPARAM Data) {
  auto* self = reinterpret_cast<TWindowsDisabled*>(Data);
  // Windows that were already disabled are not recorded, so the destructor does not enable one
  // that something else had disabled before the task.
  if (Wnd != self->FKeep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
    EnableWindow(Wnd, FALSE);
    self->FDisabled.push_back(Wnd);
  }
  return TRUE;
}

namespace {
std::atomic<long long> g_delayMs{500};
TTaskProgress::TPageHandler& PageHandler() {
  static TTaskProgress::TPageHandler handler;
  return handler;
}
}  // namespace

TTaskProgress::TPageHandler TTaskProgress::SetPageHandler(TPageHandler Handler) {
  // The replaced handler goes back to the caller, who can put it back afterwards.
  return std::exchange(PageHandler(), std::move(Handler));
}

std::chrono::milliseconds TTaskProgress::Delay() { return std::chrono::milliseconds(g_delayMs.load()); }
void TTaskProgress::SetDelay(std::chrono::milliseconds Value) { g_delayMs = Value.count(); }

TTaskProgress::TTaskProgress(const String& Caption, std::function<String(int Done)> Text, int Total)
    : FCaption(Caption), FText(std::move(Text)), FTotal(Total), FStarted(std::chrono::steady_clock::now()) {}

TTaskProgress::~TTaskProgress() {
  // The other windows come back before this one goes, so that the one
  // active before the task is active again.
  FDisabled.reset();
  if (FWindow) FWindow->Hide();
  // The panel was created without an owner, so it is deleted by hand; the label it owns goes with
  // it.
  delete FNotice;
}

TForm* TTaskProgress::Window() const {
  if (FNotice) return dynamic_cast<TForm*>(GetParentForm(FHost));
  return FWindow.get();
}

TPrintProgress::TPrintProgress(int Pages)
    : TTaskProgress(
          "打印", [Pages](int Done) { return "正在打印：第 " + IntToStr(Done) + " 页，共 " + IntToStr(Pages) + " 页"; },
          Pages) {}

void TTaskProgress::ShowInHost() {
  FNotice = new TPanel(nullptr);
  FNotice->SetParent(FHost);
  // The width follows the host between 120 and 300: a client width of 200 gives 184, with 8 pixels
  // free on either side.
  const int width = std::min(300, std::max(120, FHost->ClientWidth() - 16));
  FNotice->SetBounds((FHost->ClientWidth() - width) / 2, (FHost->ClientHeight() - 40) / 2, width, 40);
  FNotice->SetCaption("");
  FLabel = new TLabel(FNotice);
  FLabel->SetParent(FNotice);
  FLabel->SetBounds(12, 12, width - 24, 16);
  FNotice->BringToFront();
}

void TTaskProgress::LetAnswer() {
  if (!FNotice) {
    Application->ProcessMessages();
    return;
  }
  // Only WM_PAINT is taken out of the queue, so keys and clicks stay there in their order until
  // the task is over.
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
}

void TTaskProgress::Show() {
  if (FHost) {
    ShowInHost();
    return;
  }
  FWindow = std::make_unique<TForm>(nullptr);
  TForm* w = FWindow.get();
  w->SetCaption(FCaption);
  w->SetBorderStyle(bsDialog);
  w->SetBounds(0, 0, 300, 118);
  w->SetPosition(poScreenCenter);
  w->Font()->SetName("宋体");
  w->Font()->SetSize(9);
  w->OnCloseQuery = TCloseQueryEvent(this, &TTaskProgress::CloseQuery);
  FLabel = new TLabel(w);
  FLabel->SetParent(w);
  FLabel->SetBounds(20, 20, 260, 16);
  auto* cancel = new TButton(w);
  cancel->SetParent(w);
  cancel->SetCaption("取消");
  cancel->SetBounds(110, 50, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent(this, &TTaskProgress::CancelClick);
  w->Show();
  // This comes after Show because it needs the handle of the window to keep, and because an
  // enabled window of the program is then there to stay active.
  FDisabled = std::make_unique<TWindowsDisabled>(w->Handle());
  if (cancel->CanFocus()) cancel->SetFocus();
}

bool TTaskProgress::StepDone(int Done) {
  if (FCancelled) return false;
  const auto now = std::chrono::steady_clock::now();
  if (!FWindow && !FNotice) {
    // With a Total of 10, step 10 never opens the window, however slow the task was. A Total of -1
    // skips that test and leaves only the delay.
    if ((FTotal >= 0 && Done >= FTotal) || now - FStarted < Delay()) return true;
    Show();
  } else if (now - FShown < FGap) {
    return true;
  }
  // The gap counts from the start of an update, as the time was read before the window was drawn.
  FShown = now;
  FLabel->SetCaption(FText(Done));
  LetAnswer();
  if (PageHandler()) PageHandler()(Window(), Done);
  // FCancelled is read again because a click on the button is handled inside LetAnswer, so the
  // same step already reports it.
  return !FCancelled;
}

void TTaskProgress::CancelClick(TObject*) { FCancelled = true; }

// Closing the window cancels the task; the window goes with the task.
void TTaskProgress::CloseQuery(TObject*, bool& CanClose) {
  FCancelled = true;
  // Refusing the close keeps FWindow and FLabel valid for the code still running in StepDone.
  CanClose = false;
}

void ShowPrintCancelled() {
  Application->MessageBox("已取消打印，没有打印任何内容。", "提示", MB_OK | MB_ICONINFORMATION);
}
