/*
 * Answers Windows-style system queries from this platform's own sources: /proc for memory, statvfs
 * for disks, the password database for the user, environment variables for drives and the
 * temporary folder. Disk queries turn a drive path into a local one with LocalPath, which asks
 * DriveFolder for the letter's root. The version calls are used in order: ask the size, fill the
 * caller's buffer, then query it. The temporary file counter is the one value kept and changed
 * between calls.
 */
#include "shell/SysInfo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <fstream>
#include <sstream>

#include "shell/Registry.h"

namespace {

// Copies text into a caller's buffer with the size rules of the GetXxx
// folder calls: the length on success, the size needed when too small.
UINT CopyOut(const String& s, char* buf, UINT size) {
  // "/tmp/" returns 5 when copied but 6 when it does not fit, so with a buffer given, a result
  // below size means success.
  if (!buf || size < s.size() + 1) return static_cast<UINT>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<UINT>(s.size());
}

void MakeFolders(const String& path) {
  // Starts at 1 so the leading slash is not taken for a folder: "/a/b" makes "/a", then "/a/b".
  // Results are ignored, since mkdir also fails for a folder that already exists.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// Figures of /proc/meminfo in bytes, by name.
std::uint64_t MemInfo(const String& text, const char* name) {
  String key = String(name) + ":";
  auto pos = text.find(key);
  if (pos == String::npos) return 0;
  // The kernel writes these figures in kB: strtoull skips the blanks and stops at the unit, so "16
  // kB" becomes 16384.
  return std::strtoull(text.c_str() + pos + key.size(), nullptr, 10) * 1024;
}

String ReadText(const char* file) {
  std::ifstream in(file);
  std::stringstream ss;
  // A file that cannot be opened gives empty text, which MemInfo turns into zeros.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

String ComputerNameFromHostName(const String& hostName) {
  // Without a dot, find gives npos and the whole name is kept. "till-07.shop.local" ends as
  // "TILL-07".
  String name = hostName.substr(0, hostName.find('.'));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

BOOL GetComputerName(char* lpBuffer, DWORD* nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // The call above is offered one byte less than the buffer, so a zero remains at the end even if
  // a long name is cut.
  if (gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "LOCALHOST");
  String name = ComputerNameFromHostName(host);
  if (!lpBuffer || *nSize < name.size() + 1) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetUserName(char* lpBuffer, DWORD* pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  String name;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  // getpwuid_r also returns 0 when the user has no entry, so found is checked too. pw_name points
  // into buf and is copied while buf lives.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found) name = found->pw_name;
  if (name.empty())
    if (const char* u = std::getenv("USER")) name = u;
  if (!lpBuffer || *pcbBuffer < name.size() + 1) {
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *pcbBuffer = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* m) {
  if (!m) return FALSE;
  String info = ReadText("/proc/meminfo");
  std::uint64_t total = MemInfo(info, "MemTotal");
  // MemAvailable counts memory the kernel can reclaim. Its presence is tested by name because
  // MemInfo's 0 cannot tell a missing figure from a real zero.
  std::uint64_t avail = info.find("MemAvailable:") != String::npos ? MemInfo(info, "MemAvailable")
                                                                    : MemInfo(info, "MemFree");
  std::uint64_t swapTotal = MemInfo(info, "SwapTotal");
  std::uint64_t swapFree = MemInfo(info, "SwapFree");
  m->ullTotalPhys = total;
  m->ullAvailPhys = avail;
  // With 8 GiB in total and 2 GiB available this is 100 - 25 = 75. An unreadable meminfo leaves
  // total 0, which must not be a divisor.
  m->dwMemoryLoad = total ? static_cast<DWORD>(100 - (avail * 100) / total) : 0;
  m->ullTotalPageFile = total + swapTotal;
  m->ullAvailPageFile = avail + swapFree;
  // A 64-bit process's user address space (47 bits); what it has mapped is
  // VmSize in its status.
  m->ullTotalVirtual = std::uint64_t{1} << 47;
  String status = ReadText("/proc/self/status");
  std::uint64_t used = MemInfo(status, "VmSize");
  // The figures are unsigned, so min keeps the subtraction from wrapping below zero.
  m->ullAvailVirtual = m->ullTotalVirtual - std::min(used, m->ullTotalVirtual);
  m->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* m) {
  if (!m) return;
  MEMORYSTATUSEX ex;
  GlobalMemoryStatusEx(&ex);
  m->dwLength = sizeof(MEMORYSTATUS);
  m->dwMemoryLoad = ex.dwMemoryLoad;
  m->dwTotalPhys = ex.ullTotalPhys;
  m->dwAvailPhys = ex.ullAvailPhys;
  m->dwTotalPageFile = ex.ullTotalPageFile;
  m->dwAvailPageFile = ex.ullAvailPageFile;
  m->dwTotalVirtual = ex.ullTotalVirtual;
  m->dwAvailVirtual = ex.ullAvailVirtual;
}

String DriveFolder(char letter) {
  // The variable is named with the capital, the mount folder with the small letter: 'd' tries
  // QUILLA_DRIVE_D, then gives "/mnt/d". An empty variable counts as unset.
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  String var = String("QUILLA_DRIVE_") + up;
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (up == 'C') return "/";
  char low = static_cast<char>(up - 'A' + 'a');
  return String("/mnt/") + low;
}

String LocalPath(const String& path) {
  String p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    String root = DriveFolder(p[0]);
    String rest = p.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (rest.empty()) return root;
    // The root may already end in a slash: by default "C:\x" gives "/x" and "D:\x" gives
    // "/mnt/d/x". back() needs a non-empty root, which DriveFolder ensures.
    return root.back() == '/' ? root + rest : root + "/" + rest;
  }
  return p;
}

BOOL GetDiskFreeSpaceEx(const char* lpDirectoryName, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                        ULARGE_INTEGER* totalFree) {
  String dir;
  if (lpDirectoryName && *lpDirectoryName) {
    dir = LocalPath(lpDirectoryName);
  } else {
    char cwd[4096];
    dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  }
  struct statvfs vfs;
  if (statvfs(dir.c_str(), &vfs) != 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Block counts are in units of f_frsize; f_bsize serves only when that is 0. With 4096, 1000
  // blocks are 4096000 bytes.
  std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail leaves out the blocks reserved for root, while f_bfree below includes them, so the
  // two free figures can differ.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  if (total) total->QuadPart = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  if (totalFree) totalFree->QuadPart = static_cast<std::uint64_t>(vfs.f_bfree) * unit;
  return TRUE;
}

namespace {
bool DriveFigures(BYTE drive, ULARGE_INTEGER& freeToCaller, ULARGE_INTEGER& total) {
  if (drive == 0) return GetDiskFreeSpaceEx(nullptr, &freeToCaller, &total, nullptr);
  if (drive > 26) return false;
  // Drive 3 becomes 'A' + 2, so "C:\" is asked and LocalPath finds its folder.
  String path = String(1, static_cast<char>('A' + drive - 1)) + ":\\";
  return GetDiskFreeSpaceEx(path.c_str(), &freeToCaller, &total, nullptr);
}
}  // namespace

std::int64_t DiskFree(BYTE Drive) {
  ULARGE_INTEGER f{}, t{};
  return DriveFigures(Drive, f, t) ? static_cast<std::int64_t>(f.QuadPart) : -1;
}

std::int64_t DiskSize(BYTE Drive) {
  ULARGE_INTEGER f{}, t{};
  return DriveFigures(Drive, f, t) ? static_cast<std::int64_t>(t.QuadPart) : -1;
}

BOOL GetVersionEx(OSVERSIONINFO* v) {
  if (!v) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Fixed figures, not read from the running system, so a version check gets the same answer on
  // every machine.
  v->dwMajorVersion = 6;
  v->dwMinorVersion = 1;
  v->dwBuildNumber = 7601;
  v->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(v->szCSDVersion, 0, sizeof v->szCSDVersion);
  return TRUE;
}

String WindowsFolder() {
  // The path is returned even if the folders cannot be made, and asking only for the size creates
  // them too.
  String f = MachineConfigFolder() + "/Windows";
  MakeFolders(f);
  return f;
}

String SystemFolder() {
  String f = WindowsFolder() + "/System32";
  MakeFolders(f);
  return f;
}

UINT GetWindowsDirectory(char* lpBuffer, UINT uSize) { return CopyOut(WindowsFolder(), lpBuffer, uSize); }

UINT GetSystemDirectory(char* lpBuffer, UINT uSize) { return CopyOut(SystemFolder(), lpBuffer, uSize); }

DWORD GetTempPath(DWORD nBufferLength, char* lpBuffer) {
  String t;
  if (const char* d = std::getenv("TMPDIR"); d && *d) t = d;
  else t = "/tmp";
  // t is never empty here, so back() is valid. "/var/tmp" becomes "/var/tmp/".
  if (t.back() != '/') t += '/';
  return CopyOut(t, lpBuffer, nBufferLength);
}

UINT GetTempFileName(const char* lpPathName, const char* lpPrefixString, UINT uUnique, char* lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  String folder = lpPathName;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  String prefix = lpPrefixString ? String(lpPrefixString).substr(0, 3) : String();
  // Prefix "abcd" and number 0x1A2B give "abc1A2B.tmp". At most 11 characters follow the folder's
  // slash; the caller's buffer has no size argument and must hold them, the folder and the zero.
  auto build = [&](UINT n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return folder + prefix + hex + ".tmp";
  };
  if (uUnique != 0) {
    String name = build(uUnique);
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFF;
  }
  // Starting from the process number makes processes likely to try different names; the atomic
  // step gives threads different counts.
  static std::atomic<unsigned> counter{static_cast<unsigned>(getpid())};
  for (int tries = 0; tries < 0x10000; ++tries) {
    UINT n = (counter++ & 0xFFFF);
    // 0 is the failure result, so it cannot be a file's number.
    if (n == 0) continue;
    String name = build(n);
    // O_EXCL checks and creates in one step, so a name that another process has just taken is
    // never returned as new.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    // Only a taken name is worth another number; any other error ends the search.
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

// ---------------------------------------------------------------------------
// Clock

namespace {

void FillSystemTime(SYSTEMTIME* st, bool utc) {
  if (!st) return;
  timespec ts{};
  // Seconds and milliseconds come from one reading, so they cannot disagree when a second turns
  // over.
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  if (utc) gmtime_r(&ts.tv_sec, &tm);
  else localtime_r(&ts.tv_sec, &tm);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Weekdays start
  // with Sunday as 0 on both sides.
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

// The one version block every file answers.
struct VersionBlock {
  // VerQueryValue recognises a filled buffer by this mark. The block is built in the caller's
  // memory and never destroyed, so it must not gain members that own anything.
  char magic[8] = {'Q', 'V', 'E', 'R', 'S', 'I', 'O', 'N'};
  VS_FIXEDFILEINFO fixed;
  // 936 is 0x03A8, so the pair matches the "080403A8" in string queries.
  WORD translation[2] = {0x0804, 936};
  VersionBlock() {
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = 0x00060000;
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = 0;
  }
};

const char* VersionString(const String& name) {
  static const std::pair<const char*, const char*> strings[] = {
      {"FileVersion", "6.0.0.0"}, {"ProductVersion", "6.0.0.0"}, {"CompanyName", ""},
      {"FileDescription", ""},    {"ProductName", ""},          {"LegalCopyright", ""}};
  for (auto& [key, value] : strings)
    if (SameText(name, key)) return value;
  return nullptr;
}

}  // namespace

void GetSystemTime(SYSTEMTIME* lpSystemTime) { FillSystemTime(lpSystemTime, true); }
void GetLocalTime(SYSTEMTIME* lpSystemTime) { FillSystemTime(lpSystemTime, false); }

DWORD GetFileVersionInfoSize(const char* lptstrFilename, DWORD* lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  if (!lptstrFilename || !*lptstrFilename) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The file is not opened; a non-empty name is enough.
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfo(const char* lptstrFilename, DWORD, DWORD dwLen, void* lpData) {
  if (!lptstrFilename || !*lptstrFilename || !lpData || dwLen < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Builds the block in place, so lpData must be aligned for its DWORD members as well as large
  // enough.
  new (lpData) VersionBlock;
  return TRUE;
}

BOOL VerQueryValue(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen) {
  auto* block = static_cast<VersionBlock*>(const_cast<void*>(pBlock));
  if (!block || !lpSubBlock || !lplpBuffer || std::memcmp(block->magic, "QVERSION", 8) != 0) return FALSE;
  String sub = lpSubBlock;
  if (sub == "\\") {
    *lplpBuffer = &block->fixed;
    if (puLen) *puLen = sizeof block->fixed;
    return TRUE;
  }
  if (SameText(sub, "\\VarFileInfo\\Translation")) {
    *lplpBuffer = block->translation;
    if (puLen) *puLen = sizeof block->translation;
    return TRUE;
  }
  const String prefix = "\\StringFileInfo\\";
  // The 9 skips eight characters of language and code page plus a backslash, without checking
  // them. In "\StringFileInfo\080403A8\FileVersion" the name starts at 16 + 9 = 25, and the
  // answer's length is 8 with the zero.
  if (sub.size() > prefix.size() + 9 && SameText(sub.substr(0, prefix.size()), prefix)) {
    if (const char* value = VersionString(sub.substr(prefix.size() + 9))) {
      *lplpBuffer = const_cast<char*>(value);
      if (puLen) *puLen = static_cast<UINT>(std::strlen(value) + 1);
      return TRUE;
    }
  }
  return FALSE;
}

String PathOthersCanChange(const String& Path, uid_t Account) {
  char resolved[PATH_MAX];
  if (!realpath(Path.c_str(), resolved)) return Path;
  // Each folder from the top down, then the path itself.
  const String full = resolved;
  // "/etc/app/x" is checked as "/etc", "/etc/app" and then whole, when find gives npos and ends
  // the loop. The root folder is left to the check after it.
  for (size_t end = 0; end != String::npos;) {
    end = full.find('/', end + 1);
    const String at = end == String::npos ? full : full.substr(0, end);
    struct stat st{};
    if (lstat(at.c_str(), &st) != 0) return at;
    // 022 covers writing by group and others. A sticky folder such as /tmp passes because entries
    // there can be renamed or removed only by their owner, the folder's owner or root.
    const bool othersWrite = (st.st_mode & 022) != 0 && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
    if ((st.st_uid != 0 && st.st_uid != Account) || othersWrite) return at;
  }
  struct stat st{};
  // Here the root folder must belong to root itself; Account and the sticky bit make no exception.
  if (lstat("/", &st) != 0 || st.st_uid != 0 || (st.st_mode & 022) != 0) return "/";
  return String();
}
