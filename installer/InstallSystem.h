// What the installer does outside its window: the install record in the
// registry store, the desktop and menu entries, the regional settings, the
// product folder tree, the Windows folder and the register helper.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <utility>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/WinTypes.h"
#include "shell/SysInfo.h"  // PathOthersCanChange

struct TZTRegInfo {
  String RelDateTime;
  String RelVersion;
  String UpdateAddr;
  String InstallTime;
  String SetupPath;
  String DBVersion;
  String DBType;
  String SysID;
  String Netproperty;
  String TouchScreen;
  // The account the installation belongs to: the one its program runs as
  // and whose its data is ("root" for root's own installation). Empty in a
  // record written before it was kept.
  String SetupAccount;
  bool Valid = false;
};

// The key of the install record below HKEY_LOCAL_MACHINE.
inline const char* const InstallRecordKey = "\\SOFTWARE\\Zelto软件\\Quilla管理软件";

// Fills Info from the record (creating the empty key when missing); Valid
// when SetupPath is not empty. Never fails outward.
void ReadInstallRecord(TZTRegInfo& Info);
// Replaces the record with Info's values in one change of the store:
// either the whole new record is there afterwards or the earlier one is
// left as it was. False when the store could not be written.
bool WriteInstallRecord(const TZTRegInfo& Info);
// Why the install record could not be written into the machine settings
// (their folder and the reason, in Chinese), asked before anything is
// copied; empty when it can be.
String InstallRecordProblem();
// Removes the record; failures are ignored.
void DeleteInstallRecord();

// The account an install is made for when root runs the installer on
// another user's behalf, through sudo (SUDO_USER) or pkexec (PKEXEC_UID):
// the installation's data and the desktop entries are given to it, so that
// the program works when that user starts it. Not Valid for an install run
// by a user for itself, or by root for root.
struct TInstallOwner {
  bool Valid = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
  String Name;
  String Home;  // without a trailing separator
};
TInstallOwner InstallOwnerFromEnvironment();
// The record a finished install writes for the install root Root, made for
// the account Owner (root's own when not Valid).
TZTRegInfo NewInstallRecord(const String& Root, const TInstallOwner& Owner);
// The account an install into Root is made for when root runs it: the
// recorded installation (Record) keeps the account its record names, root's
// included (not Valid then), whoever asks; a record that names none keeps
// the account its product folder belongs to. An install into any other
// folder is a first install, made for Asked. For an install run by a user
// for itself, Asked. Nothing the account may change below Root decides it.
TInstallOwner InstallationOwner(const String& Root, const TInstallOwner& Asked, const TZTRegInfo& Record);
// The account name of Uid, or its number.
String AccountName(uid_t Uid);

// Gives Owner what the installed program writes below Root (DataFolders
// with everything in them, and AccountFiles, made when missing); the
// product folder and the other folders stay root's. Every change of owner
// is made through a descriptor of what was checked, never by a name the
// account could swap meanwhile. Empty when done (or nobody to give to),
// else the reason.
String GiveDataToOwner(const String& Root, const TInstallOwner& Owner);

// Starts the installed program Program (the finish page's 马上运行), in its
// own folder. For a valid Owner it runs as that account, with its home:
// started as root it would make its start backup, error log and settings
// root's. True when it was started.
bool StartInstalledProgram(const String& Program, const TInstallOwner& Owner);

// One resource limit (RLIMIT_...) as a process is given it.
struct TResourceLimit {
  int Resource = 0;
  rlim_t Soft = 0;
  rlim_t Hard = 0;
  bool operator==(const TResourceLimit&) const = default;
};
// An account as a login's limits see it: its name, its ids, and every group
// it is in (its primary group among them), by name and id.
struct TLoginAccount {
  String Name;
  uid_t Uid = 0;
  gid_t Gid = 0;  // the primary group
  std::vector<std::pair<String, gid_t>> Groups;
};
// The limits a new login of Account starts with, every one of them: those
// of the system's first process, given as its /proc/<pid>/limits text
// FirstProcessLimits, with the soft limits a login starts with for core
// files (none) and open files (1,024, at most the hard limit); then the
// lines of the pam limits files LimitsConf (limits.conf, then
// limits.d/*.conf in turn) whose domain takes the account, of the kind
// soft, hard or "-" (both): its name, a uid range ("1000:1010", ":1000"
// for that uid alone, "1000:" for it and above), "@group" for one of its
// groups, a gid range ("@1000:1010" and "@1000:" of its primary group,
// "@:1000" of any of its groups), and "*". Root takes only its name and
// the ranges: "@group" and "*" are not applied to it. The account's own
// lines (its name, a uid range) go over its groups' ("@group", a gid
// range) over everyone's, and a later line over an earlier one of the same
// reach. Sizes in KB, cpu in minutes, "unlimited"/"infinity"/"-1" for
// none. "%", "%group" and "%:gid" count logins only and set no limit here;
// a malformed range takes nobody. A resource the first process's text does
// not give (it could not be read) starts from this process's own limit.
std::vector<TResourceLimit> LoginLimitsFrom(const String& FirstProcessLimits, const std::vector<String>& LimitsConf,
                                            const TLoginAccount& Account);
// The same for Owner from /proc/1/limits, /etc/security/limits.conf and
// /etc/security/limits.d/*.conf (the files that are there).
std::vector<TResourceLimit> LoginLimits(const TInstallOwner& Owner);

// Makes the desktop entry (Flags bit 1) and the applications menu group
// (bit 2) of the installed program, reporting each to Wnd (status label and
// report line). For a valid Owner they go into the owner's desktop and menu
// folders and belong to the owner with every folder made for them. False
// when a link could not be made; the ones made stay.
bool CreateShortcuts(HWND Wnd, WORD Content, const String& Root, BYTE Flags, const TInstallOwner& Owner = {});
// Imports "CtroPanelReg.reg" lying in Folder (the installer's, when the
// copy runs) into the user's regional settings; a missing file changes
// nothing.
// Run as root, only a file root owns in a folder no other account can
// change is read. The install record's keys are never taken from it. True
// when a file was imported.
inline const char* const RegionalSettingsFileName = "CtroPanelReg.reg";
bool ImportRegionalSettings(const String& Folder);
// The folder programs are installed in when root installs: "/opt/", or
// the folder QUILLA_PROGRAM_FILES names when only root can change it and
// every folder above it. With its trailing separator.
String ProgramFilesFolder();
// Where the folder page starts for a first install: run as root (sudo,
// pkexec or root itself) the programs folder, where no account can put its
// own program in place of the installed one; anyone else's home folder.
String DefaultInstallRoot();
// For root installing below Root (an existing folder): the line the folder
// page shows when an account (named) or any account may change Root or a
// folder above it, and so replace the installed program; empty otherwise.
String ChangeableFolderWarning(const String& Root);
// The longest install root (in bytes, with its trailing separator) below
// which the installed program can open every database it uses.
int MaxInstallRootBytes();
// The processes running the program file Program (this user's, or every
// user's for root), by process number; none when the file is not there.
std::vector<int> RunningProcessesOf(const String& Program);
// The same, of those only that can use the installation of the account
// Account: the ones running as Account or as root. A process of any other
// account can open nothing of the installation's data and holds nothing up.
std::vector<int> RunningProcessesOf(const String& Program, uid_t Account);
// The account (effective user) a process runs as, or -1 when it is gone.
uid_t ProcessAccount(int Pid);
// Creates Root (one level) and the product folder tree below it. Run by
// root, the folders outside DataFolders are made root's with no write right
// for anybody else (taken back when an account owns one). False when any of
// them does not exist afterwards.
bool CreateTargetDirs(const String& Root);
// The same, answering why the tree cannot be made there (the folder, and
// what is wrong: read-only, a file in the way, a name the program cannot
// use), in Chinese; empty when it was made.
String CreateTargetDirsProblem(const String& Root);
// Why the installed program could not work below Root because of a name in
// its path; empty when it can.
String FolderNameProblem(const String& Root);

// Opens the folder Root + Relative (Relative below Root, may be empty) for
// the installer's writes, as a descriptor, or -1 with errno set. A link is
// followed only when it belongs to root or to this account: root installing
// into a folder another account owns never writes through a link that
// account made. With Create, a missing folder of Relative (and Root itself,
// one level) is made, and such a link in Relative is replaced by a folder.
int OpenInstallFolder(const String& Root, const String& Relative, bool Create);
// Root as the real folder it names (links and ".." resolved, the part that
// does not exist yet kept as typed), with its trailing separator.
String ResolvedFolder(const String& Root);
// The platform's Windows folder, without a trailing separator.
String GetWindowsFolder();
// Starts "register.exe <path> /SYSTEM" without waiting; true.
bool RunRegisterHelper(const String& Path);

// Sends one report to the wizard: the status label, then the newest line.
void ReportToWizard(HWND Wnd, const String& Text);
