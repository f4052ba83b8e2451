// Who holds a lock on a file: the processes the kernel lists for the file's
// locks (whole-file and byte-range locks alike), named for a person who has
// to end them.
#pragma once

#include <sys/types.h>

#include <vector>

#include "rtl/System.h"

// The processes other than this one that hold or wait for a lock on the
// file with the given device and inode numbers; empty when none is known
// (the kernel does not list processes of another process namespace).
std::vector<pid_t> FileLockHolders(dev_t Device, ino_t Inode);
// A process as a person can find it: "进程 1234（sqlite3，用户 eve）".
String ProcessDescription(pid_t Pid);
// What holds a lock on the file the open descriptor Fd (or Path) stands
// for, in words: the processes described, or "另一个进程" when none is
// known.
String LockHolderText(int Fd);
String LockHolderText(const String& Path);
