#include "InstallSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "InstallData.h"
#include "InstallThread.h"
#include "db/ADODB.h"
#include "rtl/DateUtils.h"
#include "rtl/PlainFile.h"
#include "shell/LockHolder.h"
#include "shell/RegImport.h"
#include "shell/Registry.h"
#include "shell/ShellApi.h"
#include "shell/SysInfo.h"
#include "win/WinUser.h"

namespace {

// The record's values in the order they are written.
struct TRecordValue {
  const char* Name;
  String TZTRegInfo::*Field;
};
constexpr TRecordValue RecordValues[] = {
    {"RelDateTime", &TZTRegInfo::RelDateTime}, {"RelVersion", &TZTRegInfo::RelVersion},
    {"UpdateAddr", &TZTRegInfo::UpdateAddr},   {"InstallTime", &TZTRegInfo::InstallTime},
    {"SetupPath", &TZTRegInfo::SetupPath},     {"DBVersion", &TZTRegInfo::DBVersion},
    {"DBType", &TZTRegInfo::DBType},           {"SysID", &TZTRegInfo::SysID},
    {"Netproperty", &TZTRegInfo::Netproperty}, {"TouchScreen", &TZTRegInfo::TouchScreen},
    {"SetupAccount", &TZTRegInfo::SetupAccount},
};

// The record's key below the root, without the leading separator.
String RecordPath() { return String(InstallRecordKey).substr(1); }

bool FolderExists(const String& Path) {
  struct stat st{};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates Path and every missing folder above it. False when Path is no
// folder afterwards.
bool MakeFolders(const String& Path) {
  for (size_t i = 1; i <= Path.size(); ++i) {
    if (i < Path.size() && Path[i] != '/') continue;
    const String part = Path.substr(0, i);
    if (FolderExists(part)) continue;
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return FolderExists(Path);
}

// The names of a path's folders, in order.
std::vector<String> PathParts(const String& Path) {
  std::vector<String> parts;
  size_t at = 0;
  while (at < Path.size()) {
    size_t slash = Path.find('/', at);
    if (slash == String::npos) slash = Path.size();
    if (slash > at) parts.push_back(Path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

// Opens the folder Name in the folder Parent without following a link that
// neither root nor this account made. Create makes it when missing; Replace
// puts a folder in place of such a link (the link goes, what it points at
// is not touched). -1 with errno otherwise.
int OpenFolderStep(int Parent, const String& Name, bool Create, bool Replace) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int openErr = errno;
    struct stat st{};
    if (fstatat(Parent, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !Create) return -1;
      if (mkdirat(Parent, Name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid == 0 || st.st_uid == geteuid())
        return openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (!Replace) {
        errno = ELOOP;
        return -1;
      }
      if (unlinkat(Parent, Name.c_str(), 0) != 0 && errno != ENOENT) return -1;
      continue;
    }
    errno = S_ISDIR(st.st_mode) ? openErr : ENOTDIR;
    return -1;
  }
  errno = ELOOP;
  return -1;
}

// Gives Owner the file or folder the open descriptor Fd stands for when
// this account owns it and it is a folder or a regular file with no further
// name elsewhere (such a file may be somebody else's). The checks and the
// change are made on the one descriptor: the account may rename what lies
// in its folders meanwhile, but never changes what the descriptor is.
void GiveOpened(int Fd, const String& Path, const TInstallOwner& Owner, String& Problem) {
  struct stat st{};
  if (fstat(Fd, &st) != 0 || st.st_uid != geteuid()) return;
  if (!S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && st.st_nlink == 1)) return;
  if (fchownat(Fd, "", Owner.Uid, Owner.Gid, AT_EMPTY_PATH) != 0 && Problem.empty())
    Problem = Path + "：" + ErrnoText(errno);
}

// Opens the name Name in the folder Fd for a change of owner only: the name
// itself, never what a link points at, and without opening a device or a
// FIFO for reading. -1 when it is not there.
int OpenForOwner(int Fd, const String& Name) {
  return openat(Fd, Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Gives Owner what lies in the open folder Fd and below it, where this
// account owns it: a file another account owns stays as it is, and so does
// a file with further names elsewhere (it may be somebody else's file).
// Links are neither followed nor given.
void GiveFolderContents(int Fd, const String& Path, const TInstallOwner& Owner, String& Problem) {
  const int listFd = dup(Fd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) close(listFd);
    if (Problem.empty()) Problem = Path + "：" + ErrnoText(errno);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    const String name = e->d_name;
    if (name == "." || name == "..") continue;
    const String path = Path + "/" + name;
    // A folder is opened as one (never through a link) and walked by its
    // descriptor; anything else only as a name to give.
    const int sub = openat(Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      GiveFolderContents(sub, path, Owner, Problem);
      GiveOpened(sub, path, Owner, Problem);
      close(sub);
      continue;
    }
    const int fd = OpenForOwner(Fd, name);
    if (fd < 0) continue;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) GiveOpened(fd, path, Owner, Problem);
    close(fd);
  }
  closedir(dir);
}

// While it lives, the desktop and menu folders are those of Owner's home
// (when valid): HOME is the owner's, and the folder variables of the
// installing account are set aside.
class TOwnerHome {
 public:
  explicit TOwnerHome(const TInstallOwner& Owner) {
    if (!Owner.Valid) return;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"}) {
      const char* value = std::getenv(name);
      FSaved.push_back({name, value != nullptr, value ? value : ""});
      unsetenv(name);
    }
    setenv("HOME", Owner.Home.c_str(), 1);
  }
  ~TOwnerHome() {
    for (const TSaved& s : FSaved) {
      if (s.Set) setenv(s.Name, s.Value.c_str(), 1);
      else unsetenv(s.Name);
    }
  }
  TOwnerHome(const TOwnerHome&) = delete;
  TOwnerHome& operator=(const TOwnerHome&) = delete;

 private:
  struct TSaved {
    const char* Name;
    bool Set;
    String Value;
  };
  std::vector<TSaved> FSaved;
};

}  // namespace

void ReadInstallRecord(TZTRegInfo& Info) {
  Info = TZTRegInfo{};
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Read only: with no record, nothing is made.
    if (!reg.OpenKeyReadOnly(InstallRecordKey)) return;
    for (const auto& v : RecordValues) Info.*v.Field = reg.ReadString(v.Name);
    reg.CloseKey();
    Info.Valid = !Info.SetupPath.empty();
  } catch (const Exception&) {
    Info.Valid = false;
  }
}

bool WriteInstallRecord(const TZTRegInfo& Info) {
  std::vector<TRegEdit> edits;
  edits.push_back({TRegEdit::ekDeleteKey, RecordPath(), {}, REG_NONE, {}});
  edits.push_back({TRegEdit::ekCreateKey, RecordPath(), {}, REG_NONE, {}});
  for (const auto& v : RecordValues) {
    const String& text = Info.*v.Field;
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    edits.push_back({TRegEdit::ekSetValue, RecordPath(), v.Name, REG_SZ, data});
  }
  return RegApplyEdits(HKEY_LOCAL_MACHINE, edits) == ERROR_SUCCESS;
}

String InstallRecordProblem() {
  // The machine settings file is replaced through its folder: that folder,
  // or the nearest one above it that exists (it is made on the first
  // write), must take new files, and the file itself be writable.
  const String file = RegistryHiveFile(HKEY_LOCAL_MACHINE);
  const String folder = ExtractFileDir(file);
  // A folder another account may change, or a settings file that is no
  // plain file, is refused by the store itself.
  if (const String refused = RegistryRefusal(HKEY_LOCAL_MACHINE); !refused.empty()) return folder + "：" + refused;
  String at = folder;
  struct stat st{};
  while (stat(at.c_str(), &st) != 0 && errno == ENOENT && at.size() > 1) {
    at = ExtractFileDir(ExcludeTrailingPathDelimiter(at));
    if (at.empty()) at = "/";
  }
  int err = 0;
  if (stat(at.c_str(), &st) != 0) err = errno;
  else if (!S_ISDIR(st.st_mode)) err = ENOTDIR;
  else if (access(at.c_str(), W_OK | X_OK) != 0) err = errno;
  else if (access(file.c_str(), F_OK) == 0 && access(file.c_str(), W_OK) != 0) err = errno;
  if (err == 0) return String();
  return folder + "：" + ErrnoText(err);
}

void DeleteInstallRecord() {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.DeleteKey(InstallRecordKey);
  } catch (const Exception&) {
  }
}

TZTRegInfo NewInstallRecord(const String& Root, const TInstallOwner& Owner) {
  TZTRegInfo r;
  r.RelDateTime = "2012-01-18";
  r.RelVersion = "V8";
  r.UpdateAddr = "http://www.zelto.com.cn/update/quilla.html";
  r.InstallTime = FormatDateTime("yyyy-MM-dd HH:mm:ss", Now());
  r.SetupPath = Root;
  r.DBVersion = "V8";
  r.DBType = "ACCESSDB";
  r.SysID = "7";
  r.Netproperty = "单机版";
  r.TouchScreen = "普通屏";
  r.SetupAccount = Owner.Valid ? Owner.Name : AccountName(geteuid());
  r.Valid = true;
  return r;
}

void ReportToWizard(HWND Wnd, const String& Text) {
  SendMessage(Wnd, WM_INSTALL_INFO, 0, reinterpret_cast<LPARAM>(Text.c_str()));
  SendMessage(Wnd, WM_INSTALL_REPORT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
}

namespace {

// One desktop entry to write: its file, its text and what is reported once
// it is there.
struct TEntryFile {
  String File;
  String Text;
  String What;    // the entry in words, for the report
  String Folder;  // made first when missing
};

// The desktop and menu entries of the installed program below Root that
// Flags ask for, in the folders Desktop and Programs.
std::vector<TEntryFile> ShortcutEntries(const String& Root, BYTE Flags, const String& Desktop,
                                        const String& Programs) {
  std::vector<TEntryFile> entries;
  bool first = true;
  for (const TShortcut& s : Shortcuts()) {
    TShellLink link;
    link.SetPath(Root + ProductFolder + s.Target);
    link.SetWorkingDirectory(Root + ProductFolder);
    link.SetIconLocation(Root + ProductFolder + ProgramIconFileName, 0);
    link.SetDescription(ProgramComment);
    link.SetCategories(ProgramCategories);
    auto add = [&](const String& Folder, const String& Name, const String& What) {
      const String file = TShellLink::LinkFileName(Folder + "/" + Name);
      entries.push_back({file, link.EntryText(file), What, Folder});
    };
    if (first && (Flags & 1)) add(Desktop, s.LinkName, s.Target + "桌面快捷方式");
    if (Flags & 2) add(Programs + "/" + ExcludeTrailingPathDelimiter(ProductFolder), s.LinkName, "开始菜单快捷方式");
    first = false;
  }
  return entries;
}

// Finds the desktop and menu folders of this process's account (of Owner's
// home when valid) and writes the entries there, in order, as this process
// is; the number written before the first failure.
size_t WriteEntries(const String& Root, BYTE Flags, const TInstallOwner& Owner) {
  TOwnerHome home(Owner);
  const String programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const String desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  if (programs.empty() || desktop.empty()) return 0;
  size_t written = 0;
  for (const TEntryFile& e : ShortcutEntries(Root, Flags, desktop, programs)) {
    if (!MakeFolders(e.Folder) || TShellLink::SaveText(e.File, e.Text) != S_OK) break;
    ++written;
  }
  return written;
}

// The same as the account Owner, in a process of its own: what lies in the
// account's home is read and written with only the account's rights, so
// that no link, folder or settings file it made there leads a write of
// root's elsewhere or holds root up, and all that is made belongs to the
// account.
// The child runs as the account, which may stop it (SIGSTOP) or hold it up
// in its home: it is waited for this long, then ended, and Stopped says so.
constexpr int kEntriesChildWaitSeconds = 10;

size_t WriteEntriesAs(const TInstallOwner& Owner, const String& Root, BYTE Flags, String& Stopped) {
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (getgrouplist(Owner.Name.c_str(), Owner.Gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (getgrouplist(Owner.Name.c_str(), Owner.Gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  if (groups.empty()) groups.push_back(Owner.Gid);
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(Owner.Gid) != 0 || setuid(Owner.Uid) != 0)
      _exit(255);
    _exit(static_cast<int>(std::min<size_t>(WriteEntries(Root, Flags, Owner), 254)));
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kEntriesChildWaitSeconds);
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return 0;
    if (std::chrono::steady_clock::now() >= end) {
      Stopped = "创建快捷方式的" + ProcessDescription(child) + "在 " + std::to_string(kEntriesChildWaitSeconds) +
                " 秒内没有结束，已将其终止，快捷方式没有全部创建。";
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return 0;
  return static_cast<size_t>(WEXITSTATUS(status));
}

}  // namespace

bool CreateShortcuts(HWND Wnd, WORD Content, const String& Root, BYTE Flags, const TInstallOwner& Owner) {
  if ((Content >> 8) == 0) return false;
  if ((Content & 8) == 0) return true;
  // What is reported of each entry does not hang on where it goes.
  const std::vector<TEntryFile> entries = ShortcutEntries(Root, Flags, String(), String());
  String stopped;
  const size_t written = Owner.Valid ? WriteEntriesAs(Owner, Root, Flags, stopped) : WriteEntries(Root, Flags, Owner);
  for (size_t i = 0; i < written && i < entries.size(); ++i) ReportToWizard(Wnd, "成功创建" + entries[i].What);
  if (!stopped.empty()) ReportToWizard(Wnd, stopped);
  for (size_t i = written; i < entries.size(); ++i) ReportToWizard(Wnd, "没有创建" + entries[i].What);
  return written == entries.size();
}

namespace {

TInstallOwner OwnerOf(const passwd* Pw) {
  TInstallOwner owner;
  if (!Pw || Pw->pw_uid == 0) return owner;
  owner.Valid = true;
  owner.Uid = Pw->pw_uid;
  owner.Gid = Pw->pw_gid;
  owner.Name = Pw->pw_name;
  owner.Home = ExcludeTrailingPathDelimiter(Pw->pw_dir ? Pw->pw_dir : "");
  return owner;
}

}  // namespace

TInstallOwner InstallationOwner(const String& Root, const TInstallOwner& Asked, const TZTRegInfo& Record) {
  if (geteuid() != 0) return Asked;
  // A folder other than the recorded installation's is a first install.
  if (!Record.Valid || ResolvedFolder(Record.SetupPath) != ResolvedFolder(Root)) return Asked;
  if (!Record.SetupAccount.empty()) return OwnerOf(getpwnam(Record.SetupAccount.c_str()));
  // A record written before it named its account: the account the product
  // folder itself was given to then. What lies in the folder (its database
  // moved away or replaced) tells nothing: the account may change that.
  struct stat st{};
  const int fd = OpenInstallFolder(Root, ProductFolder, false);
  if (fd < 0) return Asked;
  const bool known = fstat(fd, &st) == 0;
  close(fd);
  return known ? OwnerOf(getpwuid(st.st_uid)) : TInstallOwner{};
}

String AccountName(uid_t Uid) {
  const passwd* pw = getpwuid(Uid);
  return pw ? String(pw->pw_name) : std::to_string(Uid);
}

TInstallOwner InstallOwnerFromEnvironment() {
  TInstallOwner owner;
  if (geteuid() != 0) return owner;
  const passwd* pw = nullptr;
  if (const char* name = std::getenv("SUDO_USER"); name && *name) {
    pw = getpwnam(name);
  } else if (const char* uid = std::getenv("PKEXEC_UID"); uid && *uid) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(uid, &end, 10);
    if (end && *end == 0) pw = getpwuid(static_cast<uid_t>(n));
  }
  return OwnerOf(pw);
}

String GiveDataToOwner(const String& Root, const TInstallOwner& Owner) {
  if (!Owner.Valid) return String();
  const String product = Root + ProductFolder;
  String problem;
  // Every folder is opened without following a link, and every name is
  // given where it lies in the folder opened: nothing the account put in
  // place of a folder or a file sends a change of owner elsewhere.
  auto open = [&](const String& Relative) {
    const int fd = OpenInstallFolder(Root, ProductFolder + Relative, false);
    if (fd < 0 && problem.empty()) problem = product + Relative + "：" + ErrnoText(errno);
    return fd;
  };
  for (const String& folder : DataFolders()) {
    const int fd = open(folder);
    if (fd < 0) continue;
    GiveFolderContents(fd, product + folder, Owner, problem);
    GiveOpened(fd, product + folder, Owner, problem);
    close(fd);
  }
  // Single files the program writes in the folders that stay root's: its
  // device settings, and the files it prints into beside the program,
  // made here as it cannot make them there. A file is given only as the
  // one opened: another name swapped in meanwhile is not touched.
  for (const String& file : AccountFiles()) {
    const size_t slash = file.rfind('/');
    const String folder = slash == String::npos ? String() : file.substr(0, slash + 1);
    const String name = file.substr(slash == String::npos ? 0 : slash + 1);
    const int dir = open(folder);
    if (dir < 0) continue;
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) fd = OpenForOwner(dir, name);
    if (fd >= 0) {
      struct stat st{};
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        GiveOpened(fd, product + file, Owner, problem);
        // What they hold (receipts, device settings) is the account's
        // alone: one an earlier install left wider is narrowed, as the file
        // opened (the name is only looked at through its descriptor).
        if (st.st_nlink == 1 && (st.st_mode & 077) != 0 && (st.st_uid == geteuid() || st.st_uid == Owner.Uid) &&
            chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), 0600) != 0 && problem.empty())
          problem = product + file + "：" + ErrnoText(errno);
      }
      close(fd);
    }
    close(dir);
  }
  return problem;
}

namespace {

// Gives this process the limits Limits, each as far as it may: the hard
// limit first when it rises (root may), the soft one within it.
void GiveLimits(const std::vector<TResourceLimit>& Limits) {
  for (const TResourceLimit& l : Limits) {
    rlimit now{};
    if (getrlimit(l.Resource, &now) != 0) continue;
    const rlimit wanted{std::min(l.Soft, l.Hard), l.Hard};
    if (setrlimit(l.Resource, &wanted) == 0) continue;
    // A hard limit this process may not reach: the soft one within its own.
    now.rlim_cur = std::min(wanted.rlim_cur, now.rlim_max);
    setrlimit(l.Resource, &now);
  }
}

// The names of /proc/<pid>/limits, the items of limits.conf, and what one
// unit of an item's value is in the resource's own unit.
struct TLimitName {
  int Resource;
  const char* Proc;
  const char* Item;
  rlim_t Unit;
};
constexpr TLimitName LimitNames[] = {
    {RLIMIT_CPU, "Max cpu time", "cpu", 60},          {RLIMIT_FSIZE, "Max file size", "fsize", 1024},
    {RLIMIT_DATA, "Max data size", "data", 1024},      {RLIMIT_STACK, "Max stack size", "stack", 1024},
    {RLIMIT_CORE, "Max core file size", "core", 1024}, {RLIMIT_RSS, "Max resident set", "rss", 1024},
    {RLIMIT_NPROC, "Max processes", "nproc", 1},       {RLIMIT_NOFILE, "Max open files", "nofile", 1},
    {RLIMIT_MEMLOCK, "Max locked memory", "memlock", 1024},
    {RLIMIT_AS, "Max address space", "as", 1024},      {RLIMIT_LOCKS, "Max file locks", "locks", 1},
    {RLIMIT_SIGPENDING, "Max pending signals", "sigpending", 1},
    {RLIMIT_MSGQUEUE, "Max msgqueue size", "msgqueue", 1},
    {RLIMIT_NICE, "Max nice priority", "nice", 1},     {RLIMIT_RTPRIO, "Max realtime priority", "rtprio", 1},
    {RLIMIT_RTTIME, "Max realtime timeout", "rttime", 1},
};

// A number of limits.conf or /proc/<pid>/limits; false for anything else.
bool LimitValue(const std::string& Text, rlim_t Unit, rlim_t& Value) {
  if (Text == "unlimited" || Text == "infinity" || Text == "-1") {
    Value = RLIM_INFINITY;
    return true;
  }
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (Text.empty() || Text.size() > 19 || !std::all_of(Text.begin(), Text.end(), digit)) return false;
  const unsigned long long n = std::stoull(Text);
  Value = Unit > 1 && n > RLIM_INFINITY / Unit ? RLIM_INFINITY : static_cast<rlim_t>(n * Unit);
  return true;
}

// Owner as a login's limits see it: its name, ids and every group it is in.
TLoginAccount LoginAccountOf(const TInstallOwner& Owner) {
  int count = 64;
  std::vector<gid_t> ids(count);
  if (getgrouplist(Owner.Name.c_str(), Owner.Gid, ids.data(), &count) < 0) {
    ids.resize(count);
    if (getgrouplist(Owner.Name.c_str(), Owner.Gid, ids.data(), &count) < 0) count = 0;
  }
  TLoginAccount account{Owner.Name, Owner.Uid, Owner.Gid, {}};
  for (int i = 0; i < count; ++i) {
    const group* g = getgrgid(ids[i]);
    account.Groups.emplace_back(g ? String(g->gr_name) : String(), ids[i]);
  }
  if (count == 0) account.Groups.emplace_back(String(), Owner.Gid);
  return account;
}

// Whether Id falls in the range Text of a limits line ("min:max", ":id" for
// that id alone, "min:" for it and above); Valid is false for a text that
// is no such range (no ':', or numbers missing or malformed).
bool InIdRange(const std::string& Text, unsigned long Id, bool& Valid) {
  Valid = false;
  const size_t colon = Text.find(':');
  if (colon == std::string::npos) return false;
  const std::string low = Text.substr(0, colon), high = Text.substr(colon + 1);
  const auto number = [](const std::string& Digits, unsigned long& Value) {
    if (Digits.empty() || Digits.size() > 10 ||
        !std::all_of(Digits.begin(), Digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return false;
    Value = std::stoul(Digits);
    return true;
  };
  unsigned long min = 0, max = 0;
  if (low.empty() && high.empty()) return false;
  if ((!low.empty() && !number(low, min)) || (!high.empty() && !number(high, max))) return false;
  Valid = true;
  if (low.empty()) return Id == max;
  return Id >= min && (high.empty() || Id <= max);
}

// The reach of a limits line's Domain for Account: 0 the account's own
// (its name, a uid range), 1 a group's (@group, a gid range), 2 everyone's
// (*); -1 when it does not take the account, or sets no limit ('%' forms
// count logins only).
int DomainReach(const std::string& Domain, const TLoginAccount& Account) {
  const bool root = Account.Uid == 0;
  if (Domain == Account.Name) return 0;
  if (Domain.empty() || Domain[0] == '%') return -1;
  bool range = false;
  if (Domain[0] == '@') {
    const std::string group = Domain.substr(1);
    // "@:gid" is any of the account's groups; "@min:max" its primary one.
    if (!group.empty() && group[0] == ':')
      return std::any_of(Account.Groups.begin(), Account.Groups.end(),
                         [&](const auto& g) { return InIdRange(group, g.second, range); })
                 ? 1
                 : -1;
    if (InIdRange(group, Account.Gid, range)) return 1;
    if (range) return -1;
    const bool member = std::any_of(Account.Groups.begin(), Account.Groups.end(),
                                    [&](const auto& g) { return !g.first.empty() && g.first == group; });
    return !root && member ? 1 : -1;
  }
  if (InIdRange(Domain, Account.Uid, range)) return 0;
  if (range) return -1;
  return Domain == "*" && !root ? 2 : -1;
}

// The environment the program started for Owner gets: that account's own
// names and a plain search path, and of this process's only the display
// and the language it shows in. Nothing else of whoever runs the installer
// (root's settings, paths and secrets) goes with it.
std::vector<String> OwnerEnvironment(const TInstallOwner& Owner) {
  const passwd* pw = getpwuid(Owner.Uid);
  std::vector<String> env = {"HOME=" + Owner.Home, "USER=" + Owner.Name, "LOGNAME=" + Owner.Name,
                             String("SHELL=") + (pw && pw->pw_shell && *pw->pw_shell ? pw->pw_shell : "/bin/sh"),
                             "PATH=/usr/local/bin:/usr/bin:/bin"};
  // A locale name only: letters, digits and "_.@-".
  const char* lang = std::getenv("LANG");
  const bool plainLang = lang && *lang && std::all_of(lang, lang + std::strlen(lang), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.@-", c) != nullptr;
  });
  env.push_back(String("LANG=") + (plainLang ? lang : "C.UTF-8"));
  for (const char* name : {"DISPLAY", "XAUTHORITY"})
    if (const char* value = std::getenv(name); value && *value) env.push_back(String(name) + "=" + value);
  // The account's session folder, which sudo does not pass on.
  const String runtime = "/run/user/" + std::to_string(Owner.Uid);
  if (FolderExists(runtime)) env.push_back("XDG_RUNTIME_DIR=" + runtime);
  return env;
}

}  // namespace

std::vector<TResourceLimit> LoginLimitsFrom(const String& FirstProcessLimits, const std::vector<String>& LimitsConf,
                                            const TLoginAccount& Account) {
  std::vector<TResourceLimit> limits;
  std::istringstream proc(FirstProcessLimits);
  for (std::string line; std::getline(proc, line);) {
    for (const TLimitName& n : LimitNames) {
      const size_t length = std::strlen(n.Proc);
      if (line.compare(0, length, n.Proc) != 0 || line.size() <= length || line[length] != ' ') continue;
      std::istringstream fields(line.substr(length));
      std::string soft, hard;
      TResourceLimit l{n.Resource, 0, 0};
      if (fields >> soft >> hard && LimitValue(soft, 1, l.Soft) && LimitValue(hard, 1, l.Hard)) limits.push_back(l);
    }
  }
  // One the text does not give (it could not be read) stays as it is here.
  for (const TLimitName& n : LimitNames) {
    rlimit own{};
    if (std::none_of(limits.begin(), limits.end(), [&](const TResourceLimit& l) { return l.Resource == n.Resource; }) &&
        getrlimit(n.Resource, &own) == 0)
      limits.push_back({n.Resource, own.rlim_cur, own.rlim_max});
  }
  // A login starts with no core files (they would hold the shop's data)
  // and the usual number of open files.
  for (TResourceLimit& l : limits) {
    if (l.Resource == RLIMIT_CORE) l.Soft = 0;
    if (l.Resource == RLIMIT_NOFILE) l.Soft = std::min<rlim_t>(1024, l.Hard);
  }
  // The reach of the line that set each soft and hard limit: 0 the
  // account's, 1 a group's, 2 everyone's, 3 none.
  std::vector<std::pair<int, int>> reach(limits.size(), {3, 3});
  for (const String& text : LimitsConf) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      line = line.substr(0, line.find('#'));
      std::istringstream fields(line);
      std::string domain, type, item, value;
      if (!(fields >> domain >> type >> item >> value)) continue;
      const int level = DomainReach(domain, Account);
      if (level < 0 || (type != "soft" && type != "hard" && type != "-")) continue;
      for (const TLimitName& n : LimitNames) {
        if (item != n.Item) continue;
        rlim_t v = 0;
        if (n.Resource == RLIMIT_NICE) {
          // A nice value, -20 to 19: the limit is 20 less it.
          int nice = 0;
          if (!TryStrToInt(value, nice) || nice < -20 || nice > 19) break;
          v = static_cast<rlim_t>(20 - nice);
        } else if (!LimitValue(value, n.Unit, v)) {
          break;
        }
        for (size_t i = 0; i < limits.size(); ++i) {
          if (limits[i].Resource != n.Resource) continue;
          if (type != "hard" && level <= reach[i].first) {
            limits[i].Soft = v;
            reach[i].first = level;
          }
          if (type != "soft" && level <= reach[i].second) {
            limits[i].Hard = v;
            reach[i].second = level;
          }
        }
      }
    }
  }
  for (TResourceLimit& l : limits) l.Soft = std::min(l.Soft, l.Hard);
  return limits;
}

std::vector<TResourceLimit> LoginLimits(const TInstallOwner& Owner) {
  auto read = [](const String& File) {
    std::ifstream in(File);
    std::stringstream text;
    text << in.rdbuf();
    return String(text.str());
  };
  std::vector<String> conf = {read("/etc/security/limits.conf")};
  std::vector<String> more;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/etc/security/limits.d", ec))
    if (e.path().extension() == ".conf" && e.is_regular_file(ec)) more.push_back(e.path().string());
  std::sort(more.begin(), more.end());
  for (const String& file : more) conf.push_back(read(file));
  return LoginLimitsFrom(read("/proc/1/limits"), conf, LoginAccountOf(Owner));
}

bool StartInstalledProgram(const String& Program, const TInstallOwner& Owner) {
  if (!Owner.Valid)
    return reinterpret_cast<std::intptr_t>(
               ShellExecute(nullptr, "open", Program.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  // Made before the fork: the child only switches and starts.
  const std::vector<String> env = OwnerEnvironment(Owner);
  const std::vector<TResourceLimit> limits = LoginLimits(Owner);
  std::vector<char*> envp;
  for (const String& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const String folder = ExtractFilePath(Program);
  // Twice forked, so that the program is nobody's child here and the
  // installer may end at once; the middle one tells whether it forked.
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    const pid_t child = fork();
    if (child != 0) _exit(child < 0 ? 1 : 0);
    // A session of its own, with no terminal, and none of the installer's
    // descriptors (its terminal, its pipes, the files it has open): its
    // standard ones read and write nothing.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    for (int fd = 0; fd < 3; ++fd)
      if (fd != null && dup2(null, fd) != fd) _exit(127);
    closefrom(3);
    // The signals as a new program finds them.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // The limits a new login of the account starts with, not root's.
    GiveLimits(limits);
    if (initgroups(Owner.Name.c_str(), Owner.Gid) != 0 || setgid(Owner.Gid) != 0 || setuid(Owner.Uid) != 0 ||
        chdir(folder.c_str()) != 0)
      _exit(127);
    execle(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ImportRegionalSettings(const String& Folder) {
  const String file = IncludeTrailingPathDelimiter(Folder) + RegionalSettingsFileName;
  // Read from the one file opened (never through a link, never a FIFO or a
  // device that could hold the installer), and by root only when root owns
  // it and no other account could have put it there or changed it.
  const int fd = OpenForReading(file, true);
  if (fd < 0) return false;
  struct stat st{};
  bool trusted = fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) <= RegImportMaxBytes;
  if (trusted && geteuid() == 0)
    trusted = st.st_uid == 0 && (st.st_mode & 022) == 0 && PathOthersCanChange(Folder).empty();
  std::string bytes;
  if (trusted) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (ssize_t n; done < bytes.size() && ((n = read(fd, bytes.data() + done, bytes.size() - done)) > 0 ||
                                            (n < 0 && errno == EINTR));)
      if (n > 0) done += static_cast<size_t>(n);
    bytes.resize(done);
  }
  close(fd);
  // The install record is the installer's own: the file never changes it.
  return trusted && ImportRegBytes(bytes, file, {InstallRecordKey}).Ok;
}

uid_t ProcessAccount(int Pid) {
  // The second number of the "Uid:" line is the effective user.
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 4, "Uid:") != 0) continue;
    std::istringstream numbers(line.substr(4));
    unsigned long real = 0, effective = 0;
    if (numbers >> real >> effective) return static_cast<uid_t>(effective);
  }
  return static_cast<uid_t>(-1);
}

std::vector<int> RunningProcessesOf(const String& Program, uid_t Account) {
  std::vector<int> pids = RunningProcessesOf(Program);
  std::erase_if(pids, [&](int pid) {
    const uid_t uid = ProcessAccount(pid);
    return uid != Account && uid != 0;
  });
  return pids;
}

std::vector<int> RunningProcessesOf(const String& Program) {
  std::vector<int> pids;
  char resolved[PATH_MAX];
  if (!realpath(Program.c_str(), resolved)) return pids;
  const String target = resolved;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    char exe[PATH_MAX];
    const ssize_t n = readlink((String("/proc/") + e->d_name + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) continue;
    exe[n] = 0;
    // A program file replaced while it runs reads as the old one, deleted.
    if (exe == target || exe == target + " (deleted)") pids.push_back(static_cast<int>(pid));
  }
  closedir(proc);
  return pids;
}

String ProgramFilesFolder() {
  // Another folder only when it is one no account but root can change:
  // whoever set the variable, root is never sent where an account could
  // replace what it lays down.
  if (const char* other = std::getenv("QUILLA_PROGRAM_FILES"); other && *other == '/') {
    char resolved[PATH_MAX];
    if (realpath(other, resolved) && FolderExists(resolved) && PathOthersCanChange(resolved).empty())
      return ExcludeTrailingPathDelimiter(resolved) + "/";
  }
  return "/opt/";
}

String DefaultInstallRoot() {
  if (geteuid() == 0) return ProgramFilesFolder();
  // Anyone else installs below the home folder: it needs no further rights.
  const char* home = std::getenv("HOME");
  return home && *home ? String(home) : String("/");
}

String ChangeableFolderWarning(const String& Root) {
  if (geteuid() != 0) return String();
  const String open = PathOthersCanChange(ResolvedFolder(Root));
  if (open.empty()) return String();
  struct stat st{};
  const String who = lstat(open.c_str(), &st) == 0 && st.st_uid != 0 ? "用户" + AccountName(st.st_uid) : "其他用户";
  return "注意：" + who + "可以改动此文件夹，能替换安装在这里的程序";
}

int MaxInstallRootBytes() {
  return MaxDatabasePathBytes() - static_cast<int>((ProductFolder + LongestDatabaseName).size());
}

int OpenInstallFolder(const String& Root, const String& Relative, bool Create) {
  int fd = open(!Root.empty() && Root[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  auto step = [&](const String& Name, bool Make, bool Replace) {
    const int next = OpenFolderStep(fd, Name, Make, Replace);
    const int err = errno;
    close(fd);
    fd = next;
    errno = err;
    return fd >= 0;
  };
  const std::vector<String> rootParts = PathParts(Root), below = PathParts(Relative);
  for (size_t i = 0; fd >= 0 && i < rootParts.size(); ++i)
    if (!step(rootParts[i], Create && i + 1 == rootParts.size(), false)) return -1;
  for (size_t i = 0; fd >= 0 && i < below.size(); ++i)
    if (!step(below[i], Create, Create)) return -1;
  return fd;
}

String ResolvedFolder(const String& Root) {
  String head = ExcludeTrailingPathDelimiter(Root), tail;
  while (!head.empty()) {
    char resolved[PATH_MAX];
    if (realpath(head.c_str(), resolved)) {
      String r = resolved;
      if (r.back() != '/') r += '/';
      return r + tail;
    }
    if (errno != ENOENT && errno != ENOTDIR) break;
    const size_t slash = head.rfind('/');
    if (slash == String::npos) break;
    tail = head.substr(slash + 1) + "/" + tail;
    head = head.substr(0, slash);
    if (head.empty()) return "/" + tail;
  }
  return Root.empty() || Root.back() == '/' ? Root : Root + "/";
}

namespace {

// Makes the open folder Fd root's, with no write right for anybody else.
bool TakeFolder(int Fd) {
  struct stat st{};
  if (fstat(Fd, &st) != 0) return false;
  if ((st.st_uid != 0 || st.st_gid != 0) && fchown(Fd, 0, 0) != 0) return false;
  return (st.st_mode & 022) == 0 || fchmod(Fd, st.st_mode & 07755) == 0;
}

// Makes the open data folder Fd its account's alone: the folder 0700 and
// every plain file in it 0600, as a reinstall keeps the database, the logs
// and the backups an older install left readable to every account, or
// read-only to the account itself (copied back from a read-only medium).
// Only a plain file with no further name is changed, never through a link.
void MakeDataPrivate(int Fd) {
  (void)!fchmod(Fd, 0700);
  const int listFd = dup(Fd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) close(listFd);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    // Opened as a name only: a file its account may not even read is
    // changed as well.
    const int fd = OpenForOwner(Fd, e->d_name);
    if (fd < 0) continue;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & 07777) != 0600)
      (void)!chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), 0600);
    close(fd);
  }
  closedir(dir);
}

String FolderProblem(const String& Path, int Err) {
  switch (Err) {
    case ENOTDIR: return Path + "：有一个同名的文件挡在那里，不是文件夹";
    case EROFS: return Path + "：磁盘是只读的，不能写入";
    case EACCES:
    case EPERM: return Path + "：没有写入的权限";
    case ENOENT: return Path + "：上一级文件夹不存在";
    case ELOOP: return Path + "：是一个链接，不是文件夹";
    default: return Path + "：" + ErrnoText(Err);
  }
}

}  // namespace

String FolderNameProblem(const String& Root) {
  // The program takes a backslash in a path for a separator: it could not
  // find its files below such a folder.
  if (Root.find('\\') != String::npos) return Root + "：文件夹名称中含有“\\”，程序不能使用这样的名称";
  return String();
}

String CreateTargetDirsProblem(const String& Root) {
  if (String problem = FolderNameProblem(Root); !problem.empty()) return problem;
  int fd = OpenInstallFolder(Root, "", true);
  if (fd < 0) return FolderProblem(Root, errno);
  close(fd);
  const std::vector<String>& data = DataFolders();
  for (const String& folder : ProductFolders()) {
    fd = OpenInstallFolder(Root, folder, true);
    if (fd < 0) return FolderProblem(Root + folder, errno);
    // The folders that hold the program and its libraries are root's when
    // root installs, and only root may change what is in them: one that an
    // account made or was given is taken back, so that the account cannot
    // put its own files in the place of what root lays down.
    const bool isData =
        std::any_of(data.begin(), data.end(), [&](const String& d) { return folder == ProductFolder + d; });
    int err = 0;
    if (!isData && geteuid() == 0 && !TakeFolder(fd)) err = errno;
    if (isData) MakeDataPrivate(fd);
    // Every folder of the tree is written into by the copy.
    if (err == 0 && faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) err = errno;
    close(fd);
    if (err != 0) return FolderProblem(Root + folder, err);
  }
  return String();
}

bool CreateTargetDirs(const String& Root) {
  try {
    return CreateTargetDirsProblem(Root).empty();
  } catch (...) {
    return false;
  }
}

String GetWindowsFolder() {
  String folder = WindowsFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool RunRegisterHelper(const String& Path) {
  SpawnProgram({"register.exe", Path, "/SYSTEM"});
  return true;
}
