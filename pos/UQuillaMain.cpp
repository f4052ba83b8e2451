#include "UQuillaMain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

TInstallationLock::TInstallationLock(const String& Folder) {
  // No folder to lock: the database check says what is wrong.
  const int folder = ::open((Folder + "DataBase").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  struct stat dir{};
  if (::fstat(folder, &dir) == 0) {
    // Never through a link; a folder that cannot be written (read-only)
    // still lets an existing file be locked.
    FFd = ::openat(folder, "Quilla.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (FFd < 0 && (errno == EROFS || errno == EACCES))
      FFd = ::openat(folder, "Quilla.lock", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  ::close(folder);
  struct stat st{};
  // Only a plain file of the folder's account (or root's) is trusted.
  if (FFd >= 0 && (::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                   (st.st_uid != dir.st_uid && st.st_uid != 0))) {
    ::close(FFd);
    FFd = -1;
  }
  if (FFd < 0) return;
  // Made by root for an account's installation, it is that account's; and
  // nobody else may open it.
  if (::geteuid() == 0 && st.st_uid == 0 && dir.st_uid != 0) (void)!::fchown(FFd, dir.st_uid, dir.st_gid);
  if ((st.st_mode & 077) != 0) (void)!::fchmod(FFd, 0600);
  int rc;
  while ((rc = ::flock(FFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  FHeldElsewhere = rc != 0 && errno == EWOULDBLOCK;
}

TInstallationLock::~TInstallationLock() {
  if (FFd >= 0) ::close(FFd);
}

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
  // What the program makes is the account's alone: its data folders hold
  // the operators' passwords and the members' names and phones, and a log,
  // a backup or a setting it writes there must not be read by another
  // account.
  ::umask(077);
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
