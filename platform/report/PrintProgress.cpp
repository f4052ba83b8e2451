// The progress window of a print and the windows disabled meanwhile.
#include "report/PrintProgress.h"

#include <malloc.h>

#include <atomic>
#include <utility>

#include "vcl/StdCtrls.h"

// Walks the top-level windows with Visit, which gets this object through the LPARAM and notes in
// FDisabled each window it disables; the destructor enables just those again. A window that was
// already disabled stays so afterwards.
TWindowsDisabled::TWindowsDisabled(HWND Keep) : FKeep(Keep) {
  EnumWindows(&TWindowsDisabled::Visit, reinterpret_cast<LPARAM>(this));
}

TWindowsDisabled::~TWindowsDisabled() {
  // A noted window may have been destroyed while messages were pumped, so its handle is checked
  // first.
  for (HWND w : FDisabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
}

BOOL TWindowsDisabled::Visit(HWND Wnd, LPARAM Data) {
  auto* self = reinterpret_cast<TWindowsDisabled*>(Data);
  if (Wnd != self->FKeep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
    EnableWindow(Wnd, FALSE);
    self->FDisabled.push_back(Wnd);
  }
  return TRUE;
}

namespace {
std::atomic<long long> g_delayMs{500};
TPrintProgress::TPageHandler& PageHandler() {
  static TPrintProgress::TPageHandler handler;
  return handler;
}
}  // namespace

TPrintProgress::TPageHandler TPrintProgress::SetPageHandler(TPageHandler Handler) {
  return std::exchange(PageHandler(), std::move(Handler));
}

std::chrono::milliseconds TPrintProgress::Delay() { return std::chrono::milliseconds(g_delayMs.load()); }
void TPrintProgress::SetDelay(std::chrono::milliseconds Value) { g_delayMs = Value.count(); }

TPrintProgress::TPrintProgress(int Pages) : FPages(Pages), FStarted(std::chrono::steady_clock::now()) {}

TPrintProgress::~TPrintProgress() {
  // The other windows come back before this one goes, so that the one
  // active before the print is active again.
  FDisabled.reset();
  if (FWindow) FWindow->Hide();
}

void TPrintProgress::Show() {
  FWindow = std::make_unique<TForm>(nullptr);
  TForm* w = FWindow.get();
  w->SetCaption("打印");
  w->SetBorderStyle(bsDialog);
  w->SetBounds(0, 0, 300, 118);
  w->SetPosition(poScreenCenter);
  w->Font()->SetName("宋体");
  w->Font()->SetSize(9);
  w->OnCloseQuery = TCloseQueryEvent(this, &TPrintProgress::CloseQuery);
  FLabel = new TLabel(w);
  FLabel->SetParent(w);
  FLabel->SetBounds(20, 20, 260, 16);
  auto* cancel = new TButton(w);
  cancel->SetParent(w);
  cancel->SetCaption("取消");
  cancel->SetBounds(110, 50, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent(this, &TPrintProgress::CancelClick);
  w->Show();
  // The guard needs the handle of the progress window, so the others are disabled only once that
  // window is shown.
  FDisabled = std::make_unique<TWindowsDisabled>(w->Handle());
  if (cancel->CanFocus()) cancel->SetFocus();
}

// Called by the printing loop between pages. With 3 pages and a delay of 500 ms, page 1 done at
// 200 ms returns at once and page 2 at 700 ms brings the window up; a print whose last page is
// done before the window shows never gets one.
bool TPrintProgress::PageDone(int Done) {
  if (FCancelled) return false;
  if (!FWindow) {
    if (Done >= FPages || std::chrono::steady_clock::now() - FStarted < Delay()) return true;
    Show();
  }
  FLabel->SetCaption("正在打印：第 " + IntToStr(Done) + " 页，共 " + IntToStr(FPages) + " 页");
  // Lets a waiting click run CancelClick or CloseQuery, which set FCancelled before the return
  // below reads it.
  Application->ProcessMessages();
  if (PageHandler()) PageHandler()(FWindow.get(), Done);
  return !FCancelled;
}

void TPrintProgress::CancelClick(TObject*) { FCancelled = true; }

// Closing the window cancels the print; the window goes with the print.
void TPrintProgress::CloseQuery(TObject*, bool& CanClose) {
  FCancelled = true;
  // PageDone still uses the window and its label, so closing is refused and the destructor takes
  // them away.
  CanClose = false;
}

void ShowPrintCancelled() {
  Application->MessageBox("已取消打印，没有打印任何内容。", "提示", MB_OK | MB_ICONINFORMATION);
}

void ReturnFreedMemory() { malloc_trim(0); }
