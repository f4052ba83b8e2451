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

 private:
  int FFd = -1;
  bool FHeldElsewhere = false;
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

// Runs the program; returns the process exit code. Started by root for
// another account's installation it says so and ends, before anything of
// that installation is opened.
int QuillaMain();
