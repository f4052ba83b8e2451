// A non-visual component with the system queries the program uses (the
// computer name for the operation log) and a few shell operations.
//
// On this platform the shell operations have no counterpart and do nothing
// harmful: HideTaskbar/ShowTaskbar/HideDesktop/ShowDesktop look for the
// shell's windows ("Shell_TrayWnd", "Progman"), find none and change
// nothing; Logoff/ShutDown/Reboot never end the session and answer false;
// SetComputerName answers false and leaves the name; ShowTray/ModifyTray/
// DeleteTray keep the tip (cut to 63 bytes) and icon in the component and
// show nothing, so OnIconNotify is never reached by a click.
#pragma once

#include <cstdint>

#include "classes/Component.h"
#include "rtl/WinTypes.h"

class TPopupMenu;

QUILLA_ENUM(TOperatorSystem, bsWin95, bsWinNT, bsWin32)

// The message the notification-area icon sends to its window.
constexpr UINT WM_ICONNOTIFY = 4024;

class TLoadSystem : public TComponent {
  QUILLA_CLASS(TLoadSystem, TComponent)
 public:
  explicit TLoadSystem(TComponent* AOwner);

  char DiskName() const { return FDiskName; }
  void SetDiskName(char Value) { FDiskName = Value; }
  int TotalPhysMemory();
  int AvailPhysMemory();
  int TotalPageFile();
  int AvailPageFile();
  int TotalVirtualMoney();
  int AvailVirtualMoney();
  String ComputerName();
  String WindowsDirectory();
  String SystemDirectory();
  String UserName();
  std::int64_t DiskTotalSpace();
  std::int64_t DiskFreeSpace();
  TOperatorSystem OperatorSystem();

  TPopupMenu* LeftPopupMent = nullptr;
  TPopupMenu* RigthPopupMent = nullptr;
  String TrayCaption;
  const String& GetTrayCaption() const { return TrayCaption; }
  void SetTrayCaption(const String& Value) { TrayCaption = Value; }
  // Getter-style accessors for the published properties.
  String GetComputerName() { return ComputerName(); }
  String GetUserName() { return UserName(); }
  String GetWindowsDirectory() { return WindowsDirectory(); }
  String GetSystemDirectory() { return SystemDirectory(); }
  int GetTotalPhysMemory() { return TotalPhysMemory(); }
  int GetAvailPhysMemory() { return AvailPhysMemory(); }
  TOperatorSystem GetOperatorSystem() { return OperatorSystem(); }

  bool SetComputerName(const String& Name);
  void HideTaskbar();
  void ShowTaskbar();
  void HideDesktop();
  void ShowDesktop();
  bool Logoff();
  bool ShutDown();
  bool Reboot();
  void ShowTray(const String& Tip, HICON Icon, HWND Window);
  void ModifyTray(const String& Tip, HICON Icon);
  void DeleteTray();
  // The icon's message: a left press (513) would pop up LeftPopupMent, a
  // right press (516) RigthPopupMent, at the cursor.
  void OnIconNotify(UINT Msg, WPARAM wParam, LPARAM lParam);

  // The tray icon as last set (nothing is shown on this platform).
  bool TrayShown() const { return FTrayShown; }
  const String& TrayTip() const { return FTrayTip; }
  HICON TrayIcon() const { return FTrayIcon; }
  HWND TrayWindow() const { return FTrayWindow; }

 private:
  void ShowShellWindow(const char* ClassName, bool Show);

  char FDiskName = 'c';
  int FTotalPhysMemory = 0, FAvailPhysMemory = 0, FTotalPageFile = 0, FAvailPageFile = 0;
  int FTotalVirtual = 0, FAvailVirtual = 0;
  String FComputerName, FWindowsDirectory, FSystemDirectory, FUserName;
  std::int64_t FDiskTotalSpace = 0, FDiskFreeSpace = 0;
  TOperatorSystem FOperatorSystem = bsWinNT;
  bool FTrayShown = false;
  String FTrayTip;
  HICON FTrayIcon = nullptr;
  HWND FTrayWindow = nullptr;
};
