#include "UQuillaMain.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "comctl/CommCtrl.h"
#include "shell/Mutex.h"
#include "shell/Registry.h"
#include "shell/SysInfo.h"
#include "vcl/Forms.h"

const char* const QuillaMutexName = "ZeltoQuilla软件";
const char* const AnotherAccountsText =
    "这是用户%s的Quilla管理软件安装，该用户可以改动其中的文件（%s），root不能运行它。\n"
    "请以用户%s的身份启动Quilla管理软件。";
const char* const OpenToOthersText =
    "其他用户可以改动%s，root不能运行这里的Quilla管理软件。\n请以安装它的用户的身份启动Quilla管理软件。";

namespace {

void SetTitle(const String& Title) {
  if (Application) Application->SetTitle(Title);
}

void ShowInformation(const String& Text, const String& Caption) {
  if (Application) Application->MessageBox(Text, Caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

TBackupAnswer OfferBackup(const String& Database, String& Problem, TADOConnection* Connection) {
  const String folder = ProgramFolder() + "Backup/";
  const TRestorableBackup backup = NewestRestorableBackup(folder, "ZTHVKCDB");
  if (backup.File.empty()) {
    Problem += "\n备份文件夹中没有可以恢复的备份：\n" + folder +
               "\n请把完好的备份文件放入这个文件夹后再启动本软件，或与供应商联系。";
    return TBackupAnswer::NoBackup;
  }
  const String offer =
      Problem + "\n\n找到可以恢复的备份：\n" + backup.File + "\n备份时间：" + FormatDateTime("yyyy-mm-dd hh:nn", backup.Time) +
      "\n文件大小：" + FormatFloat("0.0", backup.Size / 1048576.0L) + " MB（" + IntToStr(backup.Size) + " 字节）" +
      "\n最后一笔订单：" + (backup.LastOrder.empty() ? String("没有订单") : backup.LastOrder) +
      (backup.Initial ? String("\n这是安装时的初始数据库，没有任何营业数据。") : String()) +
      "\n\n要用这个备份恢复数据库吗？\n备份之后的营业数据不在其中。损坏的数据库文件不会删除，将改名保存在原文件旁边。";
  if (Application->MessageBox(offer, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return TBackupAnswer::Declined;
  String kept;
  const TDatabaseReplacement done = RestoreOverDamaged(backup.File, Database, kept, Connection);
  const String why = !done.Refusal.empty() ? done.Refusal : done.Failure;
  if (!why.empty()) {
    Problem += "\n用备份恢复失败" + String(done.Changed ? "：" : "，数据库文件未被改动：") + "\n" + backup.File + "\n" + why;
    return TBackupAnswer::Failed;
  }
  Application->MessageBox("数据库已用备份恢复：\n" + backup.File + "\n损坏的数据库文件保存为：\n" + kept, "提示",
                          MB_OK | MB_ICONINFORMATION);
  return TBackupAnswer::Restored;
}

namespace {

// Looks through the open folder Fd (named Path) and everything below it
// without following a link or opening a file: notes in Changer the first
// name another account owns, or one that others may write (that account,
// or -1 when no single account owns it). False once one is found.
bool RootsAlone(int Fd, const String& Path, String& Found, long& Changer, int Depth) {
  const int listFd = ::dup(Fd);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) ::close(listFd);
    Found = Path;
    return false;
  }
  bool alone = true;
  while (const dirent* e = ::readdir(dir)) {
    const String name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    if (::fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool othersWrite =
        !S_ISLNK(st.st_mode) && (st.st_mode & 022) != 0 && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
    if (st.st_uid != 0 || othersWrite) {
      Found = Path + name;
      Changer = st.st_uid != 0 ? static_cast<long>(st.st_uid) : -1;
      alone = false;
      break;
    }
    if (!S_ISDIR(st.st_mode) || Depth >= 8) continue;
    const int sub = ::openat(Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    alone = RootsAlone(sub, Path + name + "/", Found, Changer, Depth + 1);
    ::close(sub);
    if (!alone) break;
  }
  ::closedir(dir);
  return alone;
}

}  // namespace

String RootStartRefusal(const String& Folder) {
  struct stat folder{};
  // No folder there: nothing to open, and the database check says so.
  if (::geteuid() != 0 || ::stat(Folder.c_str(), &folder) != 0) return String();
  // The folders above the program and what lies below its folder: a name
  // another account owns or may write makes the installation that
  // account's (the data folders are given to the account installed for).
  String found = PathOthersCanChange(Folder);
  long changer = -1;
  if (!found.empty()) {
    struct stat st{};
    if (::lstat(found.c_str(), &st) == 0 && st.st_uid != 0) changer = static_cast<long>(st.st_uid);
  } else {
    const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return String();
    RootsAlone(fd, Folder, found, changer, 0);
    ::close(fd);
  }
  if (found.empty()) return String();
  if (changer < 0) return Format(OpenToOthersText, {found});
  const passwd* pw = ::getpwuid(static_cast<uid_t>(changer));
  const String account = pw ? String(pw->pw_name) : std::to_string(changer);
  // An install for the account gives it the data folders: those are named
  // as what it can change, not whichever of its files the look through the
  // folders met first (a printer file, say).
  String named;
  for (const char* data : {"DataBase/", "Backup/", "EventLog/"}) {
    struct stat st{};
    if (::lstat((Folder + data).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == static_cast<uid_t>(changer))
      named += (named.empty() ? String() : String("、")) + Folder + data;
  }
  return Format(AnotherAccountsText, {account, named.empty() ? found : named, account});
}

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
  const int code = errno;
  ::close(folder);
  struct stat st{};
  if ((FFd < 0 && (code == ELOOP || code == ENXIO || code == EISDIR)) ||
      (FFd >= 0 && ::fstat(FFd, &st) == 0 && !S_ISREG(st.st_mode)))
    FNotPlainFile = Folder + "DataBase/Quilla.lock";
  // Only a plain file of the folder's account (or root's) is trusted.
  if (FFd >= 0 && (!FNotPlainFile.empty() || ::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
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

namespace {

// Ends a start that cannot go on, saying why in a box and on standard
// error (one line): status 1.
int RefuseStart(const String& Text) {
  std::cerr << StringReplace(Text, "\n", " ", {rfReplaceAll}) << std::endl;
  InitApplication();
  InitCommonControls();
  Application->MessageBox(Text, "错误", MB_OK | MB_ICONERROR);
  return 1;
}

}  // namespace

int QuillaMain() {
  // Root runs only an installation of its own: an account's program, data
  // and settings are not opened with root's rights at all.
  if (const String refusal = RootStartRefusal(ProgramFolder()); !refusal.empty()) return RefuseStart(refusal);
  // The handle stays open while the program runs and is closed however this
  // returns (a second start, a failed start, the end of the session).
  HANDLE mutex = CreateMutex(nullptr, FALSE, QuillaMutexName);
  bool running = GetLastError() == ERROR_ALREADY_EXISTS;
  // A lock file that is no plain file (a FIFO, a device, a link put at its
  // name) is not taken: said, and the start ends.
  const String notPlainLock = mutex ? String() : MutexFileRefusal(QuillaMutexName);
  // Without a folder of the account's own for it, the session lock is not
  // taken: said, as only the installation's lock then keeps a second
  // start of this installation out.
  if (!mutex && notPlainLock.empty())
    std::cerr << "没有只属于本用户的文件夹可以存放会话锁（" << QuillaMutexName << "），本次运行不使用会话锁。"
              << std::endl;
  struct TCloseAtEnd {
    HANDLE Handle;
    ~TCloseAtEnd() {
      if (Handle) CloseHandle(Handle);
    }
  } closeAtEnd{mutex};
  if (!notPlainLock.empty()) return RefuseStart(NotPlainStartFileText(notPlainLock));
  const TInstallationLock installation(ProgramFolder());
  if (!installation.NotPlainFile().empty()) return RefuseStart(NotPlainStartFileText(installation.NotPlainFile()));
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
  // The options file chooses the engine: the database file, or the server
  // it names. One that cannot be read is said by the system module, which
  // reads it again.
  const String optionsFile = ProgramFolder() + "DataBase/ZTConF.ini";
  THVOption option;
  try {
    ReadHVOption(ProgramFolder(), option);
  } catch (const Exception&) {
  }
  // The server's password is not left where another account reads it.
  if (const String refusal = OptionsFileRefusal(optionsFile, option); !refusal.empty()) return RefuseStart(refusal);
  // Copies of the database that a killed backup, restore or initialisation
  // left half-written.
  for (const char* folder : {"DataBase/", "Backup/"}) RemoveStaleCopies(ProgramFolder() + folder);
  // And the second names of the database that a killed restore left.
  if (!UsesServer(option)) RemoveUnfinishedRestoreNames(ProgramFolder() + "DataBase/ZTHVKCDB.dat");
  if (UsesServer(option)) {
    // A server that is down, refuses the user or holds no database of the
    // program is told within seconds, and the start ends: the database
    // file is never opened in its place.
    if (const String problem = ServerStartProblem(option, optionsFile); !problem.empty()) return RefuseStart(problem);
  } else {
    // A database that is missing (an install stopped half-way), does not
    // open or cannot be written is told now, with what to do, and not by
    // the first sale that cannot be saved.
    const String database = ProgramFolder() + "DataBase/ZTHVKCDB.dat";
    TDatabaseStart start = CheckDatabaseAtStart(database);
    // A damaged database, or one of another program, is kept by a
    // reinstall: the newest sound backup is offered in its place.
    if (start.Unsound) {
      const TBackupAnswer answer = OfferBackup(database, start.Problem);
      if (answer == TBackupAnswer::Restored) start = CheckDatabaseAtStart(database);
      if (answer == TBackupAnswer::Declined) {
        std::cerr << StringReplace(start.Problem, "\n", " ", {rfReplaceAll}) << std::endl;
        return 1;
      }
    }
    if (!start.Problem.empty()) return RefuseStart(start.Problem);
  }
  // The account's settings file is read first of all by the start: one that
  // is no plain file (a FIFO, a device, a link put in its place) is not
  // read, and said, and the start ends, holding nothing.
  if (const String refused = RegistryRefusal(HKEY_CURRENT_USER); !refused.empty())
    return RefuseStart(refused + "\n请移走这个文件后重新启动Quilla管理软件。");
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
    // Said on standard error too, as a refused start is: without a display
    // the box is not seen.
    std::cerr << StringReplace(E.Message, "\n", " ", {rfReplaceAll}) << std::endl;
    Application->ShowException(&E);
    return 1;
  }
  Application->Run();
  // A backup still being copied or checked in the background is given up
  // (the next start makes it) before the program's statics are freed
  // under its checking thread.
  StopRunningBackups();
  return 0;
}
