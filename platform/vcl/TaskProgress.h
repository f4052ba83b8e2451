// The progress dialog of long work, one of the platform's dialogs so that
// any component doing long work shows it without depending on more than
// the class library: once the work has run for a moment a small window
// shows how far it is and a "取消" button, the program's other windows
// disabled meanwhile. A print of many pages (grid printouts, banded
// reports) reports each page done and, when told the print is cancelled,
// aborts the job (a PDF being written is removed, nothing reaches a print
// queue) and tells so with ShowPrintCancelled. A grid's import shows its
// rows the same way.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Forms.h"

// Disables the program's visible windows except Keep for its length, so
// that only Keep (and painting) answers while a long task pumps messages.
class TWindowsDisabled {
 public:
  explicit TWindowsDisabled(HWND Keep);
  ~TWindowsDisabled();
  TWindowsDisabled(const TWindowsDisabled&) = delete;
  TWindowsDisabled& operator=(const TWindowsDisabled&) = delete;

 private:
  static BOOL Visit(HWND Wnd, LPARAM Data);
  HWND FKeep;
  std::vector<HWND> FDisabled;
};

class TLabel;
class TPanel;
class TWinControl;

// The progress of a long task: once it has run for a moment a small window
// shows its line of progress and a "取消" button, the program's other
// windows disabled meanwhile. The task reports each step done and stops
// when told it is cancelled.
class TTaskProgress : public TObject {
 public:
  // Text gives the window's line for the steps done; Total is the steps of
  // the whole task (-1 when not known beforehand): the window never shows
  // for the last one.
  TTaskProgress(const String& Caption, std::function<String(int Done)> Text, int Total = -1);
  ~TTaskProgress() override;
  TTaskProgress(const TTaskProgress&) = delete;
  TTaskProgress& operator=(const TTaskProgress&) = delete;

  // After each step: the window shown once the task has taken a moment,
  // brought up to date and let answer (no oftener than the gap set); false
  // once cancelled.
  bool StepDone(int Done);
  bool Cancelled() const { return FCancelled; }
  // Shows the task's line in Host, a window of the program's, instead of a
  // window of its own, for a task that cannot be cancelled once started (a
  // slip handed to its printer): Host keeps its place and is repainted
  // while the task runs, and what is typed or clicked meanwhile waits
  // untouched in the queue. Set before the first step.
  void ShowIn(TWinControl* Host) { FHost = Host; }
  // The window, once shown (nullptr before): the task's own, or the form
  // of the window it shows in.
  TForm* Window() const;
  // Steps come quicker than a window can be redrawn: once shown it is
  // brought up to date at most once a Gap (none by default).
  void SetUpdateGap(std::chrono::milliseconds Gap) { FGap = Gap; }

  // How long a task runs before its progress shows (tests shorten it).
  static std::chrono::milliseconds Delay();
  static void SetDelay(std::chrono::milliseconds Value);
  // Called with the window and the steps done each time the window has
  // been brought up to date (tests act there as a person would); answers
  // the one it replaced.
  using TPageHandler = std::function<void(TForm* Window, int Done)>;
  static TPageHandler SetPageHandler(TPageHandler Handler);

 private:
  void Show();
  void ShowInHost();
  // Lets the windows answer: all their messages in a window of its own;
  // only their painting while shown in Host.
  void LetAnswer();
  void CancelClick(TObject* Sender);
  void CloseQuery(TObject* Sender, bool& CanClose);
  String FCaption;
  std::function<String(int Done)> FText;
  int FTotal;
  bool FCancelled = false;
  std::chrono::steady_clock::time_point FStarted, FShown;
  std::chrono::milliseconds FGap{0};
  std::unique_ptr<TForm> FWindow;
  TWinControl* FHost = nullptr;
  TPanel* FNotice = nullptr;  // the line's panel on FHost, once shown
  TLabel* FLabel = nullptr;
  std::unique_ptr<TWindowsDisabled> FDisabled;
};

// The progress of a print: the pages done of all.
class TPrintProgress : public TTaskProgress {
 public:
  explicit TPrintProgress(int Pages);
  // After each page printed (see StepDone).
  bool PageDone(int Done) { return StepDone(Done); }
};

// "已取消打印，没有打印任何内容。" in a message box.
void ShowPrintCancelled();
