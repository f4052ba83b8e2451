/*
 * Answers questions about memory, names, folders, disks and platform by asking the system anew on
 * every call. The matching fields keep the latest answer but don't serve as a cache, so a getter
 * changes the component. The published properties reach these queries through the Get accessors.
 * The tray methods only record state, which the tray accessors hand back.
 */
#include "ULoadSystem.h"

#include <cctype>
#include <vector>

#include "shell/SysInfo.h"

QUILLA_PUBLISHED(TLoadSystem,
  Property("TotalPhysMemory", &Self::GetTotalPhysMemory),
  Property("AvailPhysMemory", &Self::GetAvailPhysMemory),
  Property("ComputerName", &Self::GetComputerName),
  Property("WindowsDirectory", &Self::GetWindowsDirectory),
  Property("SystemDirectory", &Self::GetSystemDirectory),
  Property("UserName", &Self::GetUserName),
  Property("TrayCaption", &Self::GetTrayCaption, &Self::SetTrayCaption),
  Property("OperatorSystem", &Self::GetOperatorSystem))

namespace {

// The notification area keeps tips of at most 63 bytes and a terminator;
// a longer tip is cut there, before a UTF-8 sequence that would not fit.
String FitTip(const String& Tip) {
  constexpr std::size_t limit = 63;
  if (Tip.size() <= limit) return Tip;
  // Tip[end] is the first byte dropped; while it is a continuation byte, the cut moves back to the
  // start of that character. With 62 ASCII bytes and then a three-byte character, end goes from 63
  // to 62 and the whole character is left out.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(Tip[end]) & 0xC0) == 0x80) --end;
  return Tip.substr(0, end);
}

// Sizes beyond the int range are capped instead of wrapping negative: 8 GiB is reported as
// 2147483647.
int Clamp(std::size_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v); }

}  // namespace

TLoadSystem::TLoadSystem(TComponent* AOwner) : TComponent(AOwner) {}

int TLoadSystem::TotalPhysMemory() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FTotalPhysMemory = Clamp(s.dwTotalPhys);
}

int TLoadSystem::AvailPhysMemory() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FAvailPhysMemory = Clamp(s.dwAvailPhys);
}

int TLoadSystem::TotalPageFile() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FTotalPageFile = Clamp(s.dwTotalPageFile);
}

int TLoadSystem::AvailPageFile() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FAvailPageFile = Clamp(s.dwAvailPageFile);
}

// Despite the name, this is the total virtual memory in bytes.
int TLoadSystem::TotalVirtualMoney() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FTotalVirtual = Clamp(s.dwTotalVirtual);
}

int TLoadSystem::AvailVirtualMoney() {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  return FAvailVirtual = Clamp(s.dwAvailVirtual);
}

String TLoadSystem::ComputerName() {
  // Room for a 15-character name and its terminator. On success size holds the length without the
  // terminator; a failed call gives an empty name.
  char buffer[16] = {};
  DWORD size = sizeof buffer;
  FComputerName = ::GetComputerName(buffer, &size) ? String(buffer, size) : String();
  return FComputerName;
}

String TLoadSystem::WindowsDirectory() {
  std::vector<char> buffer(261, '\0');
  const UINT n = ::GetWindowsDirectory(buffer.data(), static_cast<UINT>(buffer.size()));
  // When the buffer is too small, n is the size needed, not the length copied, so it must not be
  // used as a length; that case and a failure (0) both give an empty string.
  FWindowsDirectory = String(buffer.data(), n < buffer.size() ? n : 0);
  return FWindowsDirectory;
}

String TLoadSystem::SystemDirectory() {
  std::vector<char> buffer(261, '\0');
  const UINT n = ::GetSystemDirectory(buffer.data(), static_cast<UINT>(buffer.size()));
  FSystemDirectory = String(buffer.data(), n < buffer.size() ? n : 0);
  return FSystemDirectory;
}

String TLoadSystem::UserName() {
  std::vector<char> buffer(1024, '\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  // Here size counts the terminator, unlike in ComputerName, so the text is read up to the
  // terminator instead of by size.
  FUserName = ::GetUserName(buffer.data(), &size) ? String(buffer.data()) : String();
  return FUserName;
}

std::int64_t TLoadSystem::DiskTotalSpace() {
  // Turns the letter into a drive number counted from A = 1, in either case: 'c' becomes 'C', 67 -
  // 64 = 3.
  const int drive = std::toupper(static_cast<unsigned char>(FDiskName)) - 64;
  return FDiskTotalSpace = DiskSize(static_cast<BYTE>(drive));
}

std::int64_t TLoadSystem::DiskFreeSpace() {
  const int drive = std::toupper(static_cast<unsigned char>(FDiskName)) - 64;
  return FDiskFreeSpace = DiskFree(static_cast<BYTE>(drive));
}

TOperatorSystem TLoadSystem::OperatorSystem() {
  OSVERSIONINFO info;
  GetVersionEx(&info);
  // Platform ids other than the two tested are reported as bsWin95.
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
    FOperatorSystem = bsWinNT;
  else if (info.dwPlatformId == VER_PLATFORM_WIN32s)
    FOperatorSystem = bsWin32;
  else
    FOperatorSystem = bsWin95;
  return FOperatorSystem;
}

bool TLoadSystem::SetComputerName(const String&) { return false; }

// The taskbar ("Shell_TrayWnd") and the desktop ("Progman") are windows of
// another program's shell, which this platform does not have: there is
// nothing to hide or restore.
void TLoadSystem::ShowShellWindow(const char*, bool) {}

void TLoadSystem::HideTaskbar() { ShowShellWindow("Shell_TrayWnd", false); }
void TLoadSystem::ShowTaskbar() { ShowShellWindow("Shell_TrayWnd", true); }
void TLoadSystem::HideDesktop() { ShowShellWindow("Progman", false); }
void TLoadSystem::ShowDesktop() { ShowShellWindow("Progman", true); }

bool TLoadSystem::Logoff() { return false; }
bool TLoadSystem::ShutDown() { return false; }
bool TLoadSystem::Reboot() { return false; }

void TLoadSystem::ShowTray(const String& Tip, HICON Icon, HWND Window) {
  FTrayShown = true;
  FTrayTip = FitTip(Tip);
  FTrayIcon = Icon;
  FTrayWindow = Window;
}

// Leaves the shown flag and the window as ShowTray or DeleteTray last set them.
void TLoadSystem::ModifyTray(const String& Tip, HICON Icon) {
  FTrayTip = FitTip(Tip);
  FTrayIcon = Icon;
}

// The tip and icon stay readable afterwards; only the flag and window are reset.
void TLoadSystem::DeleteTray() {
  FTrayShown = false;
  FTrayWindow = nullptr;
}

void TLoadSystem::OnIconNotify(UINT, WPARAM, LPARAM) {
  // No icon is shown, so no click reaches here; the menus stay closed.
}
