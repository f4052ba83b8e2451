// The progress of a print of many pages, shared by every way of printing
// pages already laid out (grid printouts, banded reports): once the print
// has run for a moment a small window shows the pages done of all and a
// "取消" button, the program's other windows disabled meanwhile. The
// printing loop reports each page done and, when told the print is
// cancelled, aborts the job (a PDF being written is removed, nothing
// reaches a print queue) and tells so with ShowPrintCancelled.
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

class TPrintProgress : public TObject {
 public:
  explicit TPrintProgress(int Pages);
  ~TPrintProgress() override;
  TPrintProgress(const TPrintProgress&) = delete;
  TPrintProgress& operator=(const TPrintProgress&) = delete;

  // After each page printed: the window shown once the print has taken a
  // moment, brought up to date and let answer; false once cancelled.
  bool PageDone(int Done);
  bool Cancelled() const { return FCancelled; }
  // The window, once shown (nullptr before).
  TForm* Window() const { return FWindow.get(); }

  // How long a print runs before its progress shows (tests shorten it).
  static std::chrono::milliseconds Delay();
  static void SetDelay(std::chrono::milliseconds Value);
  // Called with the window and the pages done each time the window has
  // been brought up to date (tests act there as a person would); answers
  // the one it replaced.
  using TPageHandler = std::function<void(TForm* Window, int Done)>;
  static TPageHandler SetPageHandler(TPageHandler Handler);

 private:
  void Show();
  void CancelClick(TObject* Sender);
  void CloseQuery(TObject* Sender, bool& CanClose);
  int FPages;
  bool FCancelled = false;
  std::chrono::steady_clock::time_point FStarted;
  std::unique_ptr<TForm> FWindow;
  TLabel* FLabel = nullptr;
  std::unique_ptr<TWindowsDisabled> FDisabled;
};

// "已取消打印，没有打印任何内容。" in a message box.
void ShowPrintCancelled();

// Gives the memory freed with a closed preview (its pages) back to the
// system; the allocator would otherwise keep it for the program.
void ReturnFreedMemory();
