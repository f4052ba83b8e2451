// The worker that writes the payload into the product folder tree while the
// wizard stays responsive, reporting each step by synchronous messages.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "USharedRecords.h"
#include "classes/Thread.h"
#include "rtl/SysUtils.h"

// The progress messages (wParam 0). The text messages carry in lParam a
// zero-terminated UTF-8 text that the sender owns until the send returns.
constexpr UINT WM_COPY_STEP = 0x1400;       // the copy gauge advances by one
constexpr UINT WM_COPY_RESET = 0x1401;      // the copy gauge goes back to 0
constexpr UINT WM_TOTAL_STEP = 0x1402;      // the overall gauge advances by one
constexpr UINT WM_INSTALL_REPORT = 0x1403;  // text: the report's newest line
constexpr UINT WM_INSTALL_INFO = 0x1404;    // text: the status label
constexpr UINT WM_COPY_MAX = 0x1405;        // decimal text: the copy gauge's maximum

// Shared by the wizard and its worker: the wizard holds the copy while it
// asks whether to quit, and cancels it on Yes. The worker looks at it
// before each file and between the pieces of a file.
class TInstallControl {
 public:
  void Pause();
  void Resume();
  void Cancel();
  bool Cancelled();
  // Waits while paused; false when the copy is to stop.
  bool Proceed();

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FPaused = false;
  bool FCancelled = false;
  String FKeptDatabaseProblem;
};

// Writes Size bytes to Path through a temporary file in the same folder
// that is synced and then renamed over Path, so that Path holds either its
// earlier content or the whole new file. Mode gives the file's permissions.
// Control (may be null) can stop it between pieces. On failure the
// temporary file is removed and the errno is returned; 0 on success.
// The temporary file is always made new, so that nothing is written through
// a link or into a file somebody left under its name.
int WriteFileAtomically(const String& Path, const void* Data, std::size_t Size, unsigned Mode,
                        TInstallControl* Control = nullptr);

// WriteFileAtomically for the file Name in the open folder Folder.
int WriteFileAtomicallyAt(int Folder, const String& Name, const void* Data, std::size_t Size, unsigned Mode,
                          TInstallControl* Control = nullptr);

class InstallThread : public TThread {
  QUILLA_CLASS(InstallThread, TThread)
 public:
  InstallThread(HWND Wnd, WORD Content, const String& Root, const String& WindowsFolder);

  void SetContent(WORD Content, const String& Root, const String& WindowsFolder);
  void SetFormHandle(HWND Wnd) { FWnd = Wnd; }

  // A counter of a shop's server: its engine, server keys and number go
  // into the options file once the copy is done (DBEngine empty: the
  // options file stays as carried or kept). Set before the thread runs.
  THVOption ShopOptions;
  // Shared with the wizard: pause and cancel.
  std::shared_ptr<TInstallControl> Control = std::make_shared<TInstallControl>();
  // Rows and steps that failed; read in the end notification.
  int Failures() const { return FFailures; }
  // True when the copy was stopped by Control before its end.
  bool Cancelled() const { return FCancelled; }
  // What is wrong with the working database the copy kept (damaged, or of
  // another program), naming it; empty when it passes or none was kept.
  const String& KeptDatabaseProblem() const { return FKeptDatabaseProblem; }

 protected:
  void Execute() override;
  void DoInstall();
  void CopyPayload();
  // Writes ShopOptions into the installed options file, keeping its other
  // keys; the file is the account's alone, as it holds the password.
  void WriteShopOptions();

 private:
  void Send(UINT Msg, const String& Text = String());

  HWND FWnd = nullptr;
  WORD FContent = 0;
  String FRoot;
  String FWindowsFolder;
  int FFailures = 0;
  bool FCancelled = false;
  String FKeptDatabaseProblem;
};
