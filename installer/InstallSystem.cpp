#include "InstallSystem.h"

#include <dirent.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "InstallData.h"
#include "InstallThread.h"
#include "db/ADODB.h"
#include "rtl/DateUtils.h"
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
};

// The record's key below the root, without the leading separator.
String RecordPath() { return String(InstallRecordKey).substr(1); }

bool FolderExists(const String& Path) {
  struct stat st{};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates Path and every missing folder above it, giving each one made to
// Owner when valid. False when Path is no folder afterwards.
bool MakeOwnedFolders(const String& Path, const TInstallOwner& Owner) {
  for (size_t i = 1; i <= Path.size(); ++i) {
    if (i < Path.size() && Path[i] != '/') continue;
    const String part = Path.substr(0, i);
    if (FolderExists(part)) continue;
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (Owner.Valid && lchown(part.c_str(), Owner.Uid, Owner.Gid) != 0) return false;
  }
  return FolderExists(Path);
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
    if (!reg.OpenKey(InstallRecordKey, true)) return;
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

TZTRegInfo NewInstallRecord(const String& Root) {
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
  r.Valid = true;
  return r;
}

void ReportToWizard(HWND Wnd, const String& Text) {
  SendMessage(Wnd, WM_INSTALL_INFO, 0, reinterpret_cast<LPARAM>(Text.c_str()));
  SendMessage(Wnd, WM_INSTALL_REPORT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
}

bool CreateShortcuts(HWND Wnd, WORD Content, const String& Root, BYTE Flags, const TInstallOwner& Owner) {
  if ((Content >> 8) == 0) return false;
  if ((Content & 8) == 0) return true;
  TOwnerHome home(Owner);
  const String programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const String desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  if (programs.empty() || desktop.empty()) return false;
  if (!MakeOwnedFolders(programs, Owner) || !MakeOwnedFolders(desktop, Owner)) return false;
  auto save = [&](TShellLink& link, const String& file) {
    if (link.Save(file) != S_OK) return false;
    return !Owner.Valid || lchown(TShellLink::LinkFileName(file).c_str(), Owner.Uid, Owner.Gid) == 0;
  };
  bool first = true;
  for (const TShortcut& s : Shortcuts()) {
    TShellLink link;
    link.SetPath(Root + ProductFolder + s.Target);
    link.SetWorkingDirectory(Root + ProductFolder);
    link.SetIconLocation(Root + ProductFolder + ProgramIconFileName, 0);
    link.SetDescription(ProgramComment);
    link.SetCategories(ProgramCategories);
    if (first && (Flags & 1)) {
      if (!save(link, desktop + "/" + s.LinkName)) return false;
      ReportToWizard(Wnd, "成功创建" + s.Target + "桌面快捷方式");
    }
    if (Flags & 2) {
      if (first && !MakeOwnedFolders(programs + "/" + ProductFolder, Owner)) return false;
      if (!save(link, programs + "/" + ProductFolder + s.LinkName)) return false;
      ReportToWizard(Wnd, "成功创建开始菜单快捷方式");
    }
    first = false;
  }
  return true;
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
  if (!pw || pw->pw_uid == 0) return owner;
  owner.Valid = true;
  owner.Uid = pw->pw_uid;
  owner.Gid = pw->pw_gid;
  owner.Name = pw->pw_name;
  owner.Home = ExcludeTrailingPathDelimiter(pw->pw_dir ? pw->pw_dir : "");
  return owner;
}

String GiveDataToOwner(const String& Root, const TInstallOwner& Owner) {
  if (!Owner.Valid) return String();
  const String product = Root + ProductFolder;
  String problem;
  auto give = [&](const String& Path) {
    if (problem.empty() && lchown(Path.c_str(), Owner.Uid, Owner.Gid) != 0) problem = Path + "：" + ErrnoText(errno);
  };
  give(product);
  for (const char* folder : {"DataBase", "Backup", "EventLog"}) {
    give(product + folder);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(std::string(product + folder), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      give(it->path().string());
    if (ec && problem.empty()) problem = product + folder + "：" + ec.message();
  }
  for (const char* file : {"LibaryDir/ZTPrintIF.ini", "LibaryDir/CardReader.ini"}) give(product + file);
  return problem;
}

bool StartInstalledProgram(const String& Program, const TInstallOwner& Owner) {
  if (!Owner.Valid)
    return reinterpret_cast<std::intptr_t>(
               ShellExecute(nullptr, "open", Program.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  // Twice forked, so that the program is nobody's child here and the
  // installer may end at once; the middle one tells whether it forked.
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    const pid_t child = fork();
    if (child != 0) _exit(child < 0 ? 1 : 0);
    setsid();
    const String folder = ExtractFilePath(Program);
    if (initgroups(Owner.Name.c_str(), Owner.Gid) != 0 || setgid(Owner.Gid) != 0 || setuid(Owner.Uid) != 0 ||
        chdir(folder.c_str()) != 0)
      _exit(127);
    setenv("HOME", Owner.Home.c_str(), 1);
    setenv("USER", Owner.Name.c_str(), 1);
    setenv("LOGNAME", Owner.Name.c_str(), 1);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ImportRegionalSettings() {
  const String file = ExtractFilePath(ParamStr(0)) + "CtroPanelReg.reg";
  struct stat st{};
  if (stat(file.c_str(), &st) != 0) return;
  ImportRegFile(file);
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

int MaxInstallRootBytes() {
  return MaxDatabasePathBytes() - static_cast<int>((ProductFolder + LongestDatabaseName).size());
}

bool CreateTargetDirs(const String& Root) {
  try {
    if (!FolderExists(Root)) mkdir(Root.c_str(), 0755);
    for (const String& folder : ProductFolders()) {
      const String path = Root + folder;
      if (!FolderExists(path)) mkdir(path.c_str(), 0755);
    }
    if (!FolderExists(Root)) return false;
    for (const String& folder : ProductFolders())
      if (!FolderExists(Root + folder)) return false;
    return true;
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
