// System information and system folders: the computer's and the user's
// names, memory figures, disk space, the platform's version, the folders that
// stand for the Windows and system folders, and temporary files.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

#include "rtl/System.h"
#include "rtl/WinTypes.h"
#include "shell/WinError.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef MAX_COMPUTERNAME_LENGTH
#define MAX_COMPUTERNAME_LENGTH 15
#endif

using SIZE_T = std::size_t;
using DWORDLONG = std::uint64_t;

// The computer's name as the platform reports it: the host name up to its
// first dot, in capitals, at most 15 characters. *nSize holds the buffer's
// size in characters; on success it becomes the length (without the zero),
// on a short buffer FALSE with ERROR_BUFFER_OVERFLOW and the size needed.
BOOL GetComputerName(char* lpBuffer, DWORD* nSize);
// The name the computer name is made of, for any host name.
String ComputerNameFromHostName(const String& hostName);
// The logged-on user's name. On success *pcbBuffer counts the terminating
// zero; a short buffer gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size.
BOOL GetUserName(char* lpBuffer, DWORD* pcbBuffer);

struct MEMORYSTATUS {
  DWORD dwLength = sizeof(MEMORYSTATUS);
  DWORD dwMemoryLoad = 0;  // percent of physical memory in use
  SIZE_T dwTotalPhys = 0;
  SIZE_T dwAvailPhys = 0;
  SIZE_T dwTotalPageFile = 0;  // the commit limit: memory plus swap
  SIZE_T dwAvailPageFile = 0;
  SIZE_T dwTotalVirtual = 0;  // the process's address space
  SIZE_T dwAvailVirtual = 0;
};

struct MEMORYSTATUSEX {
  DWORD dwLength = sizeof(MEMORYSTATUSEX);
  DWORD dwMemoryLoad = 0;
  DWORDLONG ullTotalPhys = 0;
  DWORDLONG ullAvailPhys = 0;
  DWORDLONG ullTotalPageFile = 0;
  DWORDLONG ullAvailPageFile = 0;
  DWORDLONG ullTotalVirtual = 0;
  DWORDLONG ullAvailVirtual = 0;
  DWORDLONG ullAvailExtendedVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* lpBuffer);

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  std::uint64_t QuadPart;
};

// The folder that stands for a drive letter: $QUILLA_DRIVE_<letter> when
// set, else "/" for C and /mnt/<letter> for the others. Paths such as "D:\x"
// or "d:" are read through it.
String DriveFolder(char letter);
// A Windows-style path made into a folder of this system: a leading drive
// letter becomes its folder, '\' becomes '/'.
String LocalPath(const String& path);
// Space on the volume that holds the folder (a drive path such as "C:\" is
// accepted). FALSE with ERROR_PATH_NOT_FOUND when the folder does not exist.
BOOL GetDiskFreeSpaceEx(const char* lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes);
// Free and total bytes of a drive by number (0 the current folder's, 1 A,
// 3 C ...); -1 when it does not exist.
std::int64_t DiskFree(BYTE Drive);
std::int64_t DiskSize(BYTE Drive);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

// Reports an NT-family platform, version 6.1.
BOOL GetVersionEx(OSVERSIONINFO* lpVersionInformation);

// The folders that stand for the Windows folder and its "System32": below
// the machine configuration folder (see Registry.h), created on demand. They
// return the length copied (without the zero), or the size needed (with the
// zero) when uSize is too small.
UINT GetWindowsDirectory(char* lpBuffer, UINT uSize);
UINT GetSystemDirectory(char* lpBuffer, UINT uSize);
String WindowsFolder();
String SystemFolder();

// The temporary folder, ending in '/': $TMPDIR, else /tmp.
DWORD GetTempPath(DWORD nBufferLength, char* lpBuffer);
// Makes "<path>/<first 3 of prefix><hex>.tmp". With uUnique 0 a new empty
// file of a free name is created and its number returned; otherwise the name
// is only built from uUnique. 0 on failure.
UINT GetTempFileName(const char* lpPathName, const char* lpPrefixString, UINT uUnique, char* lpTempFileName);

// The clock now: in UTC (GetSystemTime) and in local time (GetLocalTime).
void GetSystemTime(SYSTEMTIME* lpSystemTime);
void GetLocalTime(SYSTEMTIME* lpSystemTime);

// File version information. Files here carry none of their own: every file
// answers the same block, version 6.0.0.0, Chinese (PRC) code page 936, so
// version checks of system libraries pass. VerQueryValue knows "\\" (the
// fixed information), "\\VarFileInfo\\Translation" and the strings of
// "\\StringFileInfo\\080403A8\\" (FileVersion, ProductVersion, ...).
struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0xFEEF04BD;
  DWORD dwStrucVersion = 0x00010000;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0x3F;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
  DWORD dwFileType = 2;         // VFT_DLL
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};
DWORD GetFileVersionInfoSize(const char* lptstrFilename, DWORD* lpdwHandle);
BOOL GetFileVersionInfo(const char* lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData);
BOOL VerQueryValue(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen);

// The first of Path's folders (from the top, links resolved) or Path itself
// that an account other than root (and Account, when given) may change or
// replace: one it owns, or one in which others may write and rename what
// is not theirs. Empty when only root (and Account) may change any of them.
String PathOthersCanChange(const String& Path, uid_t Account = 0);
