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

// Runs the program; returns the process exit code.
int QuillaMain();
