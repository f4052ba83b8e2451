/*
 * Carries out Windows-style shell and process calls with POSIX calls and the desktop's own
 * conventions. ShellExecute, CreateProcess (and WinExec through it) and SpawnProgram first settle
 * which file to run or open, then hand an argument list to SpawnDetached, whose errno result each
 * turns into its own kind of error code. Special folders come from the XDG variables, the
 * user-dirs file and defaults below the home folder. TShellLink gathers fields through its
 * setters, writes them as a .desktop entry on Save and fills them again on Load, so the keys and
 * escaping used by EntryText and Load must change together.
 */
#include "shell/ShellApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rtl/PlainFile.h"
#include "shell/RegImport.h"
#include "shell/Registry.h"
#include "shell/SysInfo.h"

QUILLA_IMPLEMENT_CLASS(TShellLink)

namespace {

// Folds A-Z only, without the locale, so the bytes of UTF-8 characters pass through unchanged.
String Lower(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only s is folded, so tail must be given in lower case or it can never match a letter.
bool EndsWithNoCase(const String& s, const String& tail) {
  return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == tail;
}

String BaseName(const String& path) {
  auto slash = path.find_last_of('/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

// Gives "." for "a", "/" for "/a" and "/a" for "/a/b", so the result can be tested as a folder in
// each case.
String DirName(const String& path) {
  auto slash = path.find_last_of('/');
  if (slash == String::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// stat follows symbolic links, so a link to a regular file counts as a file; IsFolder treats links
// to folders the same way.
bool IsFile(const String& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const String& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Matches a fixed list of schemes instead of looking for a colon, so a drive path such as
// "C:\docs" is not taken for an address.
bool IsUrl(const String& s) {
  static const char* schemes[] = {"http:", "https:", "ftp:", "mailto:", "file:"};
  String l = Lower(s);
  for (const char* scheme : schemes)
    if (l.compare(0, std::strlen(scheme), scheme) == 0) return true;
  return false;
}

// Starts a program detached from this process (its parent is not this
// process, so no child is left to reap) and returns 0, or the errno of the
// failed start. Only the time of a fork and an exec is spent here.
int SpawnDetached(const std::vector<String>& args, const String& dir, pid_t* pidOut = nullptr) {
  if (args.empty()) return ENOENT;
  // The pointers in argv lead into copy, which must stay alive and unchanged until the exec. Both
  // are built before the fork, so the child allocates nothing and makes only system calls.
  std::vector<char*> argv;
  std::vector<String> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  // Close-on-exec is what signals success: when the exec works, the kernel closes the program's
  // copy of the write end and the parent reads end of file instead of an errno.
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  pid_t middle = fork();
  if (middle < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    return e;
  }
  if (middle == 0) {
    pid_t child = fork();
    if (child != 0) {
      // Report the grandchild's id (or the failure to fork), then leave.
      int v = child < 0 ? -errno : child;
      ssize_t w = write(fds[1], &v, sizeof v);
      (void)w;
      _exit(0);
    }
    // A session of its own detaches the program from this process's terminal, so a hangup or
    // Ctrl+C there does not reach it.
    setsid();
    // The folder changes before the exec, so a relative program path holding a slash is looked up
    // from dir and not from the caller's folder.
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
      int v = errno;
      ssize_t w = write(fds[1], &v, sizeof v);
      (void)w;
      _exit(127);
    }
    // Standard input becomes /dev/null, so the program cannot take input meant for this process;
    // output and error stay shared with it.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execv(argv[0], argv.data());
    int v = errno;
    ssize_t w = write(fds[1], &v, sizeof v);
    (void)w;
    _exit(127);
  }
  // The parent's own write end has to go before the reads below: while it is open the pipe never
  // reaches end of file, and a successful start would hang here.
  close(fds[1]);
  // Reaps the middle process, which exits right after its report; the program itself is then
  // adopted by another process.
  waitpid(middle, nullptr, 0);
  int pid = 0, err = 0;
  ssize_t n = read(fds[0], &pid, sizeof pid);
  // A negative number is the negated errno of the second fork, in which case there is no program
  // and no second message to wait for.
  if (n == sizeof pid && pid < 0) err = -pid;
  if (n == sizeof pid && pid > 0) {
    // The exec closes the pipe; a failed exec or chdir writes its errno first.
    if (read(fds[0], &err, sizeof err) != sizeof err) err = 0;
    if (pidOut) *pidOut = pid;
  }
  close(fds[0]);
  return err;
}

// The first of the programs found on PATH.
String FirstProgram(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    String p = FindProgram(n);
    if (!p.empty()) return p;
  }
  return {};
}

// ShellExecute reports success as a value above 32, hence 42. An errno without a counterpart here,
// such as ENOEXEC, ends as SE_ERR_NOASSOC.
int SpawnResult(int err) {
  if (err == 0) return 42;
  if (err == ENOENT) return SE_ERR_FNF;
  if (err == EACCES || err == EPERM) return SE_ERR_ACCESSDENIED;
  if (err == ENOMEM) return SE_ERR_OOM;
  return SE_ERR_NOASSOC;
}

// Opens a document or address through the desktop's opener.
int OpenWithOpener(const String& target) {
  // The result tells only whether the opener was started, not whether it managed to open the
  // target.
  String opener = FindProgram("xdg-open");
  if (opener.empty()) return SE_ERR_NOASSOC;
  return SpawnResult(SpawnDetached({opener, target}, {}));
}

HINSTANCE AsResult(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

// A program named on a command line, as a file here: as given, then
// without ".exe", then on PATH.
String ResolveProgram(const String& name, const String& dir) {
  String p = LocalPath(name);
  // Only a relative path that holds a slash is taken below dir. With dir "/opt/app", "bin/run.exe"
  // is tried as "/opt/app/bin/run.exe" and then "/opt/app/bin/run", while a bare "run.exe" goes to
  // the PATH search.
  if (!p.empty() && p[0] != '/' && p.find('/') != String::npos && !dir.empty()) p = dir + "/" + p;
  std::vector<String> tries = {p};
  if (EndsWithNoCase(p, ".exe")) tries.push_back(p.substr(0, p.size() - 4));
  for (const auto& t : tries) {
    if (t.find('/') != String::npos) {
      if (IsFile(t) && access(t.c_str(), X_OK) == 0) return t;
    } else {
      String found = FindProgram(t);
      if (!found.empty()) return found;
    }
  }
  return {};
}

// A variable set to nothing counts as unset, so callers need a single empty test before using
// their default.
String Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? String(v) : String();
}

String Home() {
  String h = Env("HOME");
  return h.empty() ? "/tmp" : h;
}

void MakeFolders(const String& path) {
  // Starts at 1 to step over a leading slash: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
  // Results are not checked, so a level that exists does not stop the walk; callers that need the
  // folder must test for it.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

// Splits by the quoting rules of Windows C programs. Blanks part arguments only outside quotes, a
// quoted empty string gives an empty argument, and an unclosed quote runs to the end of the line.
std::vector<String> SplitCommandLine(const String& line) {
  std::vector<String> args;
  size_t i = 0, len = line.size();
  while (i < len) {
    while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= len) break;
    String arg;
    bool quoted = false;
    while (i < len) {
      char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t j = i;
        while (j < len && line[j] == '\\') ++j;
        size_t n = j - i;
        // Backslashes are special only in front of a quote: each pair gives one, and an odd one
        // left over makes the quote literal. Three and a quote give one backslash and a quote
        // character; two and a quote give one backslash, and the quote then opens or closes.
        if (j < len && line[j] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            i = j + 1;
          } else {
            i = j;  // the quote opens or closes
          }
        } else {
          arg.append(n, '\\');
          i = j;
        }
        continue;
      }
      if (c == '"') {
        // Inside quotes a doubled quote is one literal quote and the quoting goes on, so "a""b"
        // gives the single argument a"b.
        if (quoted && i + 1 < len && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(arg);
  }
  return args;
}

int SpawnProgram(const std::vector<String>& Args, const String& Directory) {
  std::vector<String> args = Args;
  // The exec does not search PATH, so a bare name has to be resolved first. A name with a slash is
  // passed on as it is, and an empty list is answered with ENOENT by SpawnDetached.
  if (!args.empty() && args[0].find('/') == String::npos) {
    String found = FindProgram(args[0]);
    if (found.empty()) return ENOENT;
    args[0] = found;
  }
  return SpawnDetached(args, Directory);
}

String FindProgram(const String& Name) {
  if (Name.empty()) return {};
  if (Name.find('/') != String::npos) return (IsFile(Name) && access(Name.c_str(), X_OK) == 0) ? Name : String();
  String path = Env("PATH");
  size_t start = 0;
  // The test is <= so that an empty last entry still counts: "/usr/bin:" has size 9, and the pass
  // with start = 9 searches the current folder, as does an empty PATH.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == String::npos) end = path.size();
    String dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    String full = dir + "/" + Name;
    if (IsFile(full) && access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return {};
}

HINSTANCE ShellExecute(HWND, const char* Operation, const char* File, const char* Parameters, const char* Directory,
                       int) {
  String op = Lower(Operation ? Operation : "");
  // Verbs such as "print" have no counterpart and are refused; a null or empty verb means open.
  if (!op.empty() && op != "open" && op != "explore") return AsResult(SE_ERR_NOASSOC);
  String file = File ? File : "";
  if (file.empty()) return AsResult(SE_ERR_FNF);
  // Addresses leave before any path handling, so Directory and Parameters play no part for them.
  if (IsUrl(file)) return AsResult(OpenWithOpener(file));

  String dir = Directory && *Directory ? LocalPath(Directory) : String();
  String path = LocalPath(file);
  if (path[0] != '/' && !dir.empty()) path = dir + "/" + path;
  String base = Lower(BaseName(path));

  // Checked before the file tests, because the calculator is matched by name alone and no such
  // file has to exist.
  if (base == "calc.exe" || base == "calc") {
    String calc = FirstProgram({"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"});
    if (calc.empty()) return AsResult(SE_ERR_FNF);
    return AsResult(SpawnResult(SpawnDetached({calc}, dir)));
  }

  if (IsFolder(path)) return AsResult(OpenWithOpener(path));
  if (!IsFile(path)) {
    // A Windows name may stand for a program installed without the extension: "/opt/app/run.exe"
    // falls back to "/opt/app/run" when only that exists.
    if (EndsWithNoCase(path, ".exe") && IsFile(path.substr(0, path.size() - 4))) {
      path.resize(path.size() - 4);
    } else {
      // Tells a missing file in an existing folder from a missing folder, which callers receive as
      // different codes.
      return AsResult(IsFolder(DirName(path)) ? SE_ERR_FNF : SE_ERR_PNF);
    }
  }
  // Help files are handled before the execute-permission test, so one that carries the execute bit
  // is still shown in a viewer and not run.
  if (EndsWithNoCase(path, ".chm")) {
    String viewer = FirstProgram({"xchm", "kchmviewer"});
    if (!viewer.empty()) return AsResult(SpawnResult(SpawnDetached({viewer, path}, dir)));
    return AsResult(OpenWithOpener(path));
  }
  // Execute permission decides between running and opening. Parameters reach only a program run
  // here, and without a Directory it starts in its own folder.
  if (access(path.c_str(), X_OK) == 0) {
    std::vector<String> args = {path};
    for (auto& a : SplitCommandLine(Parameters ? Parameters : "")) args.push_back(a);
    return AsResult(SpawnResult(SpawnDetached(args, dir.empty() ? DirName(path) : dir)));
  }
  return AsResult(OpenWithOpener(path));
}

BOOL CreateProcess(const char* lpApplicationName, char* lpCommandLine, void*, void*, BOOL, DWORD, void*,
                   const char* lpCurrentDirectory, STARTUPINFO*, PROCESS_INFORMATION* pi) {
  String line = lpCommandLine ? lpCommandLine : "";
  // The program: the application name when given, else the first word.
  String program;
  String rest;
  if (lpApplicationName && *lpApplicationName) {
    program = lpApplicationName;
    // The command line starts with the program's own name: drop it.
    size_t pos = line.find_first_not_of(" \t");
    // Skips one word, quoted or not: for the line "a b" /x, with the quotes, the closing quote is
    // at 4 and rest becomes " /x". Only rest is split into arguments later, as the program is put
    // in front separately.
    if (pos != String::npos) {
      if (line[pos] == '"') {
        size_t close = line.find('"', pos + 1);
        pos = close == String::npos ? String::npos : close + 1;
      } else {
        pos = line.find_first_of(" \t", pos);
      }
      rest = pos == String::npos ? String() : line.substr(pos);
    }
  } else {
    size_t pos = line.find_first_not_of(" \t");
    if (pos == String::npos) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    if (line[pos] == '"') {
      size_t close = line.find('"', pos + 1);
      program = line.substr(pos + 1, close == String::npos ? String::npos : close - pos - 1);
      rest = close == String::npos ? String() : line.substr(close + 1);
    } else {
      size_t end = line.find_first_of(" \t", pos);
      program = line.substr(pos, end == String::npos ? String::npos : end - pos);
      rest = end == String::npos ? String() : line.substr(end);
    }
  }
  String dir = lpCurrentDirectory && *lpCurrentDirectory ? LocalPath(lpCurrentDirectory) : String();
  // Cleared early so that a failed call leaves no stale values; on success only dwProcessId is
  // filled in.
  if (pi) *pi = PROCESS_INFORMATION{};

  String base = Lower(BaseName(LocalPath(program)));
  // The registry editor is not started as a program: the import runs inside this process, is
  // finished when the call returns, and the process id handed back is our own.
  if (base == "regedit.exe" || base == "regedit") {
    // Switches first ("/s"), then the file: the rest of the line, which may
    // hold blanks without quotes.
    size_t pos = 0;
    for (;;) {
      pos = rest.find_first_not_of(" \t", pos);
      if (pos == String::npos || rest[pos] != '/' || pos + 1 >= rest.size()) break;
      size_t end = rest.find_first_of(" \t", pos);
      if (end == String::npos) end = rest.size();
      // Length tells a switch from an absolute path, since both begin with a slash. In "/s /tmp/my
      // file.reg" the first word has 2 characters and is skipped, the second has 7, so the file is
      // everything from "/tmp" on.
      if (end - pos > 3) break;  // a path, not a switch
      pos = end;
    }
    String file = pos == String::npos ? String() : rest.substr(pos);
    while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
    file = LocalPath(file);
    if (!file.empty() && file[0] != '/' && !dir.empty()) file = dir + "/" + file;
    if (!file.empty()) {
      TRegImportResult r = ImportRegFile(file);
      // A failed import is only printed; the call still returns TRUE, so callers cannot learn of
      // it from the result.
      if (!r.Ok) std::fprintf(stderr, "RegEdit: %s\n", r.Message.c_str());
    }
    if (pi) pi->dwProcessId = static_cast<DWORD>(getpid());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }

  String exe = ResolveProgram(program, dir);
  if (exe.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<String> args = {exe};
  for (auto& a : SplitCommandLine(rest)) args.push_back(a);
  pid_t pid = 0;
  int err = SpawnDetached(args, dir, &pid);
  if (err != 0) {
    // Other errors, such as ENOEXEC for a file the kernel cannot run, are reported as a bad
    // format.
    SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : err == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT);
    return FALSE;
  }
  if (pi) pi->dwProcessId = static_cast<DWORD>(pid);
  return TRUE;
}

// WinExec reports success as a value above 31, hence 33. A missing file or path keeps its own code
// and other errors, a refused access among them, become ERROR_BAD_FORMAT.
UINT WinExec(const char* lpCmdLine, UINT) {
  String line = lpCmdLine ? lpCmdLine : "";
  STARTUPINFO si;
  PROCESS_INFORMATION pi;
  if (CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 33;
  DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? static_cast<UINT>(e)
                                                               : static_cast<UINT>(ERROR_BAD_FORMAT);
}

// ---------------------------------------------------------------------------

String XdgUserDir(const String& name) {
  String configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = Home() + "/.config";
  // The file lies in a home another account may own: only a regular file
  // of a settings file's size is read, and nothing waits on the open (a
  // FIFO there would hold the reader until somebody writes to it).
  constexpr std::uint64_t MaxSettingsBytes = 64 * 1024;
  std::string text;
  // The result is not checked: when text stays empty no line matches, and the empty return value
  // lets the caller choose a default.
  ReadPlainFile(configHome + "/user-dirs.dirs", text, MaxSettingsBytes);
  std::istringstream in(text);
  const String key = "XDG_" + name + "_DIR=";
  String line, found;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == String::npos || line.compare(start, key.size(), key) != 0) continue;
    String v = line.substr(start + key.size());
    // A value is "$HOME/<path>" or "/<path>", in double quotes, with '\'
    // before a quote, '$', '`' or another backslash.
    if (v.size() < 2 || v.front() != '"') continue;
    String path;
    size_t i = 1;
    for (; i < v.size() && v[i] != '"'; ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      path += v[i];
    }
    // The loop ran off the end without a closing quote, so the line is ignored and an earlier
    // valid one stays in force.
    if (i >= v.size()) continue;
    // Cutting 5 characters keeps the slash: with the home "/home/u", "$HOME/Desk" gives
    // "/home/u/Desk". A name such as "$HOMEDIR/x" does not match and is dropped below as not
    // absolute.
    if (path == "$HOME" || path.rfind("$HOME/", 0) == 0) path = Home() + path.substr(5);
    else if (path.empty() || path[0] != '/') continue;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    found = path;  // the last line of a name holds
  }
  return found;
}

String SpecialFolder(int csidl, bool create) {
  // Creation can be asked for by the argument or by the flag inside the id; the flag must be
  // cleared before the switch, or no case would match.
  create = create || (csidl & CSIDL_FLAG_CREATE);
  csidl &= ~CSIDL_FLAG_CREATE;
  String dataHome = Env("XDG_DATA_HOME");
  if (dataHome.empty()) dataHome = Home() + "/.local/share";
  String configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = Home() + "/.config";
  // The environment wins over the user-dirs file, which wins over the default in the home folder.
  String desktop = Env("XDG_DESKTOP_DIR");
  if (desktop.empty()) desktop = XdgUserDir("DESKTOP");
  if (desktop.empty()) desktop = Home() + "/Desktop";
  String folder;
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      folder = desktop;
      break;
    case CSIDL_PROGRAMS:
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_STARTMENU:
    case CSIDL_COMMON_STARTMENU:
      folder = dataHome + "/applications";
      break;
    case CSIDL_STARTUP:
    case CSIDL_COMMON_STARTUP:
      folder = configHome + "/autostart";
      break;
    case CSIDL_PERSONAL:
      folder = Home();
      break;
    case CSIDL_APPDATA:
      folder = configHome;
      break;
    case CSIDL_LOCAL_APPDATA:
      folder = dataHome;
      break;
    case CSIDL_COMMON_APPDATA:
      folder = MachineConfigFolder();
      break;
    case CSIDL_WINDOWS:
      // This folder and the system folder return at once, so they are not created here even when
      // creation is asked for.
      return WindowsFolder();
    case CSIDL_SYSTEM:
      return SystemFolder();
    case CSIDL_PROGRAM_FILES:
      folder = Home() + "/.local/opt";
      break;
    default:
      return {};
  }
  if (create) MakeFolders(folder);
  return folder;
}

// The buffer must hold MAX_PATH bytes. A path that does not fit with its terminating zero is
// refused instead of cut, and the folder must exist afterwards, which also catches a creation that
// failed.
BOOL SHGetSpecialFolderPath(HWND, char* lpszPath, int csidl, BOOL fCreate) {
  if (!lpszPath) return FALSE;
  String folder = SpecialFolder(csidl, fCreate);
  if (folder.empty() || folder.size() + 1 > MAX_PATH) return FALSE;
  if (!IsFolder(folder)) return FALSE;
  std::memcpy(lpszPath, folder.c_str(), folder.size() + 1);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Shell links.

namespace {

// A desktop entry's string value: backslash, newline, tab and CR escaped.
String EntryEscape(const String& s) {
  String r;
  for (char c : s) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      default: r += c;
    }
  }
  return r;
}

// Reverses EntryEscape and also reads \s as a blank. An unknown escape gives the character after
// the backslash, and a lone backslash at the end is kept.
String EntryUnescape(const String& s) {
  String r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      r += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
    } else {
      r += s[i];
    }
  }
  return r;
}

// One argument of an Exec line: quoted when it holds anything but plain
// characters, with '"', '`', '$' and '\' escaped inside the quotes, and '%'
// doubled (field codes).
String ExecArg(const String& a) {
  // An empty argument counts as not plain, so it is written as a pair of quotes and does not
  // vanish from the line. The argument 50% off becomes "50%% off", quotes included.
  bool plain = !a.empty();
  for (char c : a)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' || c == '_' ||
          static_cast<unsigned char>(c) >= 0x80))
      plain = false;
  String body;
  for (char c : a) {
    if (c == '%') body += "%%";
    else if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) body += String("\\") + c;
    else body += c;
  }
  return plain ? body : "\"" + body + "\"";
}

}  // namespace

HRESULT TShellLink::SetPath(const String& Path) {
  FPath = LocalPath(Path);
  return S_OK;
}
// Kept as one unsplit string; EntryText splits it for the Exec line and also stores it whole for
// Load.
HRESULT TShellLink::SetArguments(const String& Args) {
  FArguments = Args;
  return S_OK;
}
HRESULT TShellLink::SetWorkingDirectory(const String& Dir) {
  FWorkingDirectory = LocalPath(Dir);
  return S_OK;
}
HRESULT TShellLink::SetDescription(const String& Description) {
  FDescription = Description;
  return S_OK;
}
// The icon index is dropped, as a desktop entry names an icon without one.
HRESULT TShellLink::SetIconLocation(const String& IconPath, int) {
  FIcon = LocalPath(IconPath);
  return S_OK;
}

HRESULT TShellLink::SetCategories(const String& Categories) {
  FCategories = Categories;
  return S_OK;
}

String TShellLink::LinkFileName(const String& FileName) {
  String f = LocalPath(FileName);
  if (EndsWithNoCase(f, ".lnk")) f = f.substr(0, f.size() - 4) + ".desktop";
  else if (!EndsWithNoCase(f, ".desktop")) f += ".desktop";
  return f;
}

String TShellLink::EntryText(const String& FileName) const {
  if (FPath.empty()) return String();
  String name = BaseName(LinkFileName(FileName));
  // Removes the 8 characters of ".desktop", an ending that LinkFileName guarantees in some letter
  // case.
  name = name.substr(0, name.size() - 8);
  // A name ending in ".exe" counts as a program even while the file is missing, so a link can be
  // made before its target is installed. A PDF stays a document even with the execute bit set.
  bool program = !EndsWithNoCase(FPath, ".pdf") && (EndsWithNoCase(FPath, ".exe") || access(FPath.c_str(), X_OK) == 0);
  String target = FPath;
  // An installed program has no ".exe" here.
  if (EndsWithNoCase(target, ".exe") && !IsFile(target) && IsFile(target.substr(0, target.size() - 4)))
    target.resize(target.size() - 4);
  std::ostringstream out;
  out << "[Desktop Entry]\n";
  out << "Version=1.0\n";
  out << "Name=" << EntryEscape(name) << "\n";
  if (!FDescription.empty()) out << "Comment=" << EntryEscape(FDescription) << "\n";
  if (program) {
    out << "Type=Application\n";
    String exec = ExecArg(target);
    for (const auto& a : SplitCommandLine(FArguments)) exec += " " + ExecArg(a);
    // Two layers of escaping, applied in the reverse of the order a reader undoes them: ExecArg
    // turns a$b into "a\$b", and EntryEscape then doubles that backslash.
    out << "Exec=" << EntryEscape(exec) << "\n";
    out << "Terminal=false\n";
    // The program's window has its file name as class (see the display).
    out << "StartupWMClass=" << EntryEscape(BaseName(target)) << "\n";
    if (!FCategories.empty()) out << "Categories=" << EntryEscape(FCategories) << "\n";
  } else {
    out << "Type=Link\n";
    out << "URL=file://" << EntryEscape(target) << "\n";
  }
  if (!FWorkingDirectory.empty()) out << "Path=" << EntryEscape(FWorkingDirectory) << "\n";
  if (!FIcon.empty()) out << "Icon=" << EntryEscape(FIcon) << "\n";
  // Read back by Load: the target as given.
  out << "X-Quilla-Target=" << EntryEscape(FPath) << "\n";
  if (!FArguments.empty()) out << "X-Quilla-Arguments=" << EntryEscape(FArguments) << "\n";
  return out.str();
}

HRESULT TShellLink::SaveText(const String& File, const String& Text) {
  // The temporary file is made beside the target, so the folder must exist already, and the final
  // rename stays within one file system.
  if (!IsFolder(DirName(File))) return E_FAIL;
  const String tmp = File + ".tmp";
  // Made new, never opened through a link or over a file somebody else
  // left under that name: the folder may be another account's.
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    // Only a leftover of the same name is worth another try: it is removed and the exclusive
    // create repeated, three times at most. If it has vanished meanwhile (ENOENT) the retry goes
    // ahead too.
    if (fd < 0 && (errno != EEXIST || (unlink(tmp.c_str()) != 0 && errno != ENOENT))) return E_FAIL;
  }
  if (fd < 0) return E_FAIL;
  bool ok = true;
  for (size_t done = 0; ok && done < Text.size();) {
    const ssize_t n = write(fd, Text.data() + done, Text.size() - done);
    // A write may take only part of the text or be interrupted by a signal; done advances by what
    // was written and the loop carries on from there.
    if (n < 0 && errno != EINTR) ok = false;
    if (n > 0) done += static_cast<size_t>(n);
  }
  // Desktops start only entries marked executable.
  if (ok && fchmod(fd, 0755) != 0) ok = false;
  // Some file systems report a failed write only on close, so its result decides too whether the
  // old entry may be replaced.
  if (close(fd) != 0) ok = false;
  // The rename swaps the complete file in at one stroke: a reader sees the old entry or the new
  // one. After a failure the temporary file is removed and an existing entry stays as it was.
  if (!ok || rename(tmp.c_str(), File.c_str()) != 0) {
    unlink(tmp.c_str());
    return E_FAIL;
  }
  return S_OK;
}

HRESULT TShellLink::Save(const String& FileName, BOOL) {
  // Without a target EntryText gives an empty text, which would otherwise replace the entry with
  // an empty file.
  if (FPath.empty()) return E_INVALIDARG;
  return SaveText(LinkFileName(FileName), EntryText(FileName));
}

HRESULT TShellLink::Load(const String& FileName) {
  std::ifstream in(LinkFileName(FileName), std::ios::binary);
  // Returns before the fields are reset, so a file that cannot be opened leaves the link as it
  // was.
  if (!in) return E_FAIL;
  String line;
  bool entry = false;
  *this = TShellLink{};
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[Desktop Entry]") {
      entry = true;
      continue;
    }
    // Another group, such as a desktop action, may repeat keys like Icon; leaving the main group
    // here keeps them from overwriting its values.
    if (!line.empty() && line[0] == '[') entry = false;
    if (!entry) continue;
    auto eq = line.find('=');
    if (eq == String::npos) continue;
    // Splits at the first '=' only, so a value such as "--size=3" stays whole.
    String key = line.substr(0, eq), value = EntryUnescape(line.substr(eq + 1));
    if (key == "X-Quilla-Target") FPath = value;
    else if (key == "X-Quilla-Arguments") FArguments = value;
    else if (key == "Path") FWorkingDirectory = value;
    else if (key == "Comment") FDescription = value;
    else if (key == "Icon") FIcon = value;
    else if (key == "Categories") FCategories = value;
  }
  // An entry without X-Quilla-Target fails even if it has an Exec line; its other fields have been
  // taken over by then.
  return FPath.empty() ? E_FAIL : S_OK;
}
