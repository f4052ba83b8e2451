// The shell: opening documents, addresses and programs (ShellExecute),
// starting programs (WinExec, CreateProcess), the special folders, and shell
// links written as desktop entry files.
#pragma once

#include <vector>

#include "rtl/System.h"
#include "rtl/WinTypes.h"
#include "shell/WinError.h"

// ShellExecute's error results (all <= 32; success is > 32).
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_NOASSOC = 31;

// Opens File with the verb Operation ("open" or none; "explore" for a
// folder); nShowCmd is accepted and not used. Returns a value > 32 when the
// opener started, else an error code: SE_ERR_FNF (file missing),
// SE_ERR_PNF (folder missing), SE_ERR_NOASSOC (nothing here opens it). Never
// waits for what it starts.
//  - addresses (http:, https:, ftp:, mailto:, file:) and documents go to the
//    desktop's opener (xdg-open);
//  - a ".chm" help file goes to an HTML-help viewer, else to the opener;
//  - "calc.exe" (in any folder) starts the calculator installed here;
//  - a program starts with Parameters as its arguments (a missing ".exe"
//    file is looked for without its extension).
// Windows paths are accepted: "C:\x\y" is read through DriveFolder.
HINSTANCE ShellExecute(HWND hwnd, const char* Operation, const char* File, const char* Parameters,
                       const char* Directory, int nShowCmd);
// The result as a number (the HINSTANCE holds it).
inline int ShellExecuteResult(HINSTANCE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }

struct STARTUPINFO {
  DWORD cb = sizeof(STARTUPINFO);
  DWORD dwFlags = 0;
  WORD wShowWindow = 0;
};
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;
  HANDLE hThread = nullptr;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};

// Starts a command line without waiting. "RegEdit.exe [/s] <file>" (the
// file is the rest of the line, quotes optional) is the registry import of
// this platform and runs in this process; it reports a file it cannot import
// on the standard error stream and counts as started. Any other program is
// looked for as given, then without ".exe", then on PATH. FALSE with
// ERROR_FILE_NOT_FOUND when it does not exist.
BOOL CreateProcess(const char* lpApplicationName, char* lpCommandLine, void* lpProcessAttributes,
                   void* lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags, void* lpEnvironment,
                   const char* lpCurrentDirectory, STARTUPINFO* lpStartupInfo,
                   PROCESS_INFORMATION* lpProcessInformation);
// The same; returns > 31 when started, else ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_BAD_FORMAT.
UINT WinExec(const char* lpCmdLine, UINT uCmdShow);

// A command line split as the platform's programs split theirs (blanks
// separate, double quotes group, backslashes escape quotes).
std::vector<String> SplitCommandLine(const String& CommandLine);
// Starts a program from its argument vector (Args[0] is the program, looked
// for on PATH when it has no folder) in Directory (none: this process's),
// detached and without waiting; no text is ever split or read by a shell.
// Returns 0, or the errno of the failed start (ENOENT: no such program).
int SpawnProgram(const std::vector<String>& Args, const String& Directory = String());
// The full path of a program on PATH, or "".
String FindProgram(const String& Name);

// Special folders.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The text of a system error number (errno) for a person at the counter: the
// common failures of files and folders (no space, no permission, read-only,
// missing folder) in Chinese, the rarer ones as the system words them.
String ErrnoText(int code);

// A folder of the user's folder settings (user-dirs.dirs in $XDG_CONFIG_HOME
// or ~/.config): name is "DESKTOP", "DOCUMENTS", ...; empty when the settings
// do not name it. The settings are read only from a regular file of at most
// 64 KiB, and their open never waits (a FIFO in their place is not read).
String XdgUserDir(const String& name);

// The folder of a CSIDL value (MAX_PATH buffer), created when fCreate (or
// CSIDL_FLAG_CREATE) asks. The desktop is $XDG_DESKTOP_DIR, else the one the
// user's folder settings name (a Chinese desktop's ~/桌面), else ~/Desktop; the
// programs menu is the applications folder of $XDG_DATA_HOME (or
// ~/.local/share); application data is $XDG_CONFIG_HOME (or ~/.config). The
// "common" (all users) folders are the user's own, since a desktop here
// reads its menus and desktop from the user's folders. FALSE for a folder
// this platform does not have.
BOOL SHGetSpecialFolderPath(HWND hwndOwner, char* lpszPath, int csidl, BOOL fCreate);
String SpecialFolder(int csidl, bool create = false);

using HRESULT = LONG;
#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif

// A shell link (shortcut), saved as a desktop entry file: a saved name ending
// in ".lnk" is written with the ".desktop" extension instead. A target that
// is a program starts it; any other target is opened by the desktop's opener.
class TShellLink : public TObject {
  QUILLA_CLASS(TShellLink, TObject)
 public:
  HRESULT SetPath(const String& Path);
  HRESULT SetArguments(const String& Args);
  HRESULT SetWorkingDirectory(const String& Dir);
  HRESULT SetDescription(const String& Description);
  HRESULT SetIconLocation(const String& IconPath, int Index);
  // The menu categories of a program's entry ("Office;Finance;"): where an
  // applications menu files it.
  HRESULT SetCategories(const String& Categories);
  String GetPath() const { return FPath; }
  String GetArguments() const { return FArguments; }
  String GetWorkingDirectory() const { return FWorkingDirectory; }
  String GetDescription() const { return FDescription; }
  String GetIconLocation() const { return FIcon; }
  String GetCategories() const { return FCategories; }

  // Writes the link (replacing a file of that name). The entry's name is the
  // file name without extension. E_FAIL when the folder does not exist or
  // cannot be written; E_INVALIDARG without a target.
  HRESULT Save(const String& FileName, BOOL fRemember = TRUE);
  // The text Save writes for FileName; empty without a target.
  String EntryText(const String& FileName) const;
  // Writes Text as the link file File (a name from LinkFileName) the way
  // Save does: through File + ".tmp", made new (a file or a link already
  // there under that name is removed first, never written through), marked
  // executable and renamed over File. E_FAIL when the folder is missing or
  // cannot be written.
  static HRESULT SaveText(const String& File, const String& Text);
  // Reads a link written by Save.
  HRESULT Load(const String& FileName);
  // The file name Save writes for a given name.
  static String LinkFileName(const String& FileName);

 private:
  String FPath, FArguments, FWorkingDirectory, FDescription, FIcon, FCategories;
};
