#include "UQuillaMain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "comctl/CommCtrl.h"
#include "shell/Mutex.h"
#include "vcl/Forms.h"

const char* const QuillaMutexName = "ZeltoQuilla软件";

namespace {

void SetTitle(const String& Title) {
  if (Application) Application->SetTitle(Title);
}

void ShowInformation(const String& Text, const String& Caption) {
  if (Application) Application->MessageBox(Text, Caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

namespace {

// The installation's own lock: a lock on the program's folder, held while
// the program runs. Every start of one installation meets it, whoever
// starts it and whatever session folders it has (a start through sudo has
// none, a desktop's has its own), where the named mutex lies in the
// session's folder. False when another running copy holds it.
class TInstallationLock {
 public:
  explicit TInstallationLock(const String& Folder) {
    FFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0) return;  // no folder to lock: the database check says what is wrong
    int rc;
    while ((rc = ::flock(FFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    FHeldElsewhere = rc != 0 && errno == EWOULDBLOCK;
  }
  ~TInstallationLock() {
    if (FFd >= 0) ::close(FFd);
  }
  TInstallationLock(const TInstallationLock&) = delete;
  TInstallationLock& operator=(const TInstallationLock&) = delete;
  bool HeldElsewhere() const { return FHeldElsewhere; }

 private:
  int FFd = -1;
  bool FHeldElsewhere = false;
};

}  // namespace

int QuillaMain() {
  // The handle stays open while the program runs and is closed however this
  // returns (a second start, a failed start, the end of the session).
  HANDLE mutex = CreateMutex(nullptr, FALSE, QuillaMutexName);
  bool running = GetLastError() == ERROR_ALREADY_EXISTS;
  struct TCloseAtEnd {
    HANDLE Handle;
    ~TCloseAtEnd() {
      if (Handle) CloseHandle(Handle);
    }
  } closeAtEnd{mutex};
  const TInstallationLock installation(ProgramFolder());
  running = running || installation.HeldElsewhere();
  InitApplication();
  // The standard and common window classes, as the class library registers
  // them when it starts; the warning box keeps its text in a static child.
  InitCommonControls();
  if (running) {
    // Said on standard error too: a start from a terminal or a script sees
    // why it ended, and the status tells it that nothing was started.
    const String text = String(QuillaMutexName) + "已经运行！";
    std::cerr << text << std::endl;
    Application->MessageBox(text, "警告", MB_OK | MB_ICONWARNING);
    return 1;
  }
  // Copies of the database that a killed backup, restore or initialisation
  // left half-written.
  for (const char* folder : {"DataBase/", "Backup/"}) RemoveStaleCopies(ProgramFolder() + folder);
  // A database that is missing (an install stopped half-way), does not open
  // or cannot be written is told now, with what to do, and not by the
  // first sale that cannot be saved.
  const String problem = DatabaseStartProblem(ProgramFolder() + "DataBase/ZTHVKCDB.dat");
  if (!problem.empty()) {
    std::cerr << StringReplace(problem, "\n", " ", {rfReplaceAll}) << std::endl;
    Application->MessageBox(problem, "错误", MB_OK | MB_ICONERROR);
    return 1;
  }
  Application->Initialize();
  Application->SetTitle(QuillaMutexName);
  THVSysDM::SetApplicationTitleProc = &SetTitle;
  THVSysDM::ShowInformationProc = &ShowInformation;
  try {
    Application->CreateForm(&HVSysDM);
    Application->CreateForm(&DinDB);
    Application->CreateForm(&SysSetDM);
    TKCGLMDMainForm* main = nullptr;
    Application->CreateForm(&main);
  } catch (Exception& E) {
    Application->ShowException(&E);
    return 1;
  }
  Application->Run();
  return 0;
}
