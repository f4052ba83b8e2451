// The program's main routine: one copy only, the data modules in their
// order, the cashier window as the main window, then the message loop.
#pragma once

// The single-instance mutex and the application's first title.
extern const char* const QuillaMutexName;

#include "rtl/System.h"

// The installation's own lock, held while the program runs: a lock on the
// file DataBase/Quilla.lock of the program's folder (Folder, with its
// trailing separator). Every start of one installation meets it, whoever
// starts it and whatever session folders it has. The file is made with mode
// 0600 and belongs to the account the database folder belongs to, so only
// that account and root can open it: no other account can hold it and keep
// the program from starting.
class TInstallationLock {
 public:
  explicit TInstallationLock(const String& Folder);
  ~TInstallationLock();
  TInstallationLock(const TInstallationLock&) = delete;
  TInstallationLock& operator=(const TInstallationLock&) = delete;
  // Another running copy holds it.
  bool HeldElsewhere() const { return FHeldElsewhere; }
  // The lock file when what lies at its name is no plain file (a FIFO, a
  // device, a folder, a link): it is not taken, and the start ends.
  const String& NotPlainFile() const { return FNotPlainFile; }

 private:
  int FFd = -1;
  bool FHeldElsewhere = false;
  String FNotPlainFile;
};

// What root is told when it starts the program below Folder (with its
// trailing separator) that is not root's alone: a folder above it, or a
// folder or file below it, belongs to another account or may be written by
// others. Such an installation is that account's (its data folders are
// given to it on install), and root running it would read and write what
// the account can change. Empty when it may run (always, for anyone else).
// The name found is the account's data folders when it owns them.
extern const char* const AnotherAccountsText;  // account, name found, account
extern const char* const OpenToOthersText;     // name found
String RootStartRefusal(const String& Folder);

class TADOConnection;

// What came of OfferBackup.
enum class TBackupAnswer { NoBackup, Declined, Failed, Restored };
// Offers the newest backup that passes a restore's check in place of the
// unsound working database Database (what is wrong with it in Problem):
// its time, size and last order are said, and 是 restores it, the damaged
// file kept beside under a new name; Connection, when the program has the
// database open on it, is closed meanwhile and opened on the backup. With
// no such backup, or when the restore fails, Problem is given what was
// found.
TBackupAnswer OfferBackup(const String& Database, String& Problem, TADOConnection* Connection = nullptr);

// Runs the program; returns the process exit code. Started by root for
// another account's installation it says so and ends, before anything of
// that installation is opened.
int QuillaMain();
