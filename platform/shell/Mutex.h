// Named mutexes shared between processes. A name stands for a lock file in
// the account's run-time folder: $QUILLA_RUNTIME_DIR, else quilla in the
// session's runtime folder ($XDG_RUNTIME_DIR, else /run/user/<uid>) when
// that is the account's own with mode 0700, else ~/.quilla-run when the home
// folder is the account's and closed to others' writing, else
// /tmp/quilla-<uid>. A folder there that is a link, or that is not this
// account's, is never used. The first process to create the
// mutex holds an exclusive lock on it for as long as its handle is open, so
// that a second creator sees ERROR_ALREADY_EXISTS from GetLastError. The
// lock goes with the process, also when it crashes.
#pragma once

#include "rtl/System.h"
#include "rtl/WinTypes.h"
#include "shell/WinError.h"

// Creates or opens the mutex. GetLastError is ERROR_ALREADY_EXISTS when a
// mutex of that name already existed (in this process or another), else
// ERROR_SUCCESS. The handle is valid in both cases; null on failure. An
// unnamed mutex is private to the process.
HANDLE CreateMutex(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName);
// The lock file of the named mutex lpName when what lies at its name is no
// plain file of this account (a FIFO, a device, a folder, a link, another
// account's file): CreateMutex does not take it, and answers null. Empty
// otherwise.
String MutexFileRefusal(const char* lpName);
// Gives up ownership taken with bInitialOwner; FALSE with ERROR_NOT_OWNER when
// the calling thread does not own it.
BOOL ReleaseMutex(HANDLE hMutex);
// Closes a handle of these services (a mutex).
BOOL CloseHandle(HANDLE hObject);

