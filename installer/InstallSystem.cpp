#include "InstallSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "InstallData.h"
#include "InstallThread.h"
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

bool CreateShortcuts(HWND Wnd, WORD Content, const String& Root, BYTE Flags) {
  if ((Content >> 8) == 0) return false;
  if ((Content & 8) == 0) return true;
  const String programs = SpecialFolder(CSIDL_COMMON_PROGRAMS, true);
  const String desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY, true);
  if (programs.empty() || desktop.empty()) return false;
  bool first = true;
  for (const TShortcut& s : Shortcuts()) {
    TShellLink link;
    link.SetPath(Root + ProductFolder + s.Target);
    link.SetWorkingDirectory(Root + ProductFolder);
    if (first && (Flags & 1)) {
      if (link.Save(desktop + "/" + s.LinkName) != S_OK) return false;
      ReportToWizard(Wnd, "成功创建" + s.Target + "桌面快捷方式");
    }
    if (Flags & 2) {
      if (first) {
        for (const String& folder : {programs + "/Zelto软件/", programs + "/" + ProductFolder})
          if (!FolderExists(folder) && mkdir(folder.c_str(), 0755) != 0) return false;
      }
      if (link.Save(programs + "/" + ProductFolder + s.LinkName) != S_OK) return false;
      ReportToWizard(Wnd, "成功创建开始菜单快捷方式");
    }
    first = false;
  }
  return true;
}

void ImportRegionalSettings() {
  const String file = ExtractFilePath(ParamStr(0)) + "CtroPanelReg.reg";
  struct stat st{};
  if (stat(file.c_str(), &st) != 0) return;
  ImportRegFile(file);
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
