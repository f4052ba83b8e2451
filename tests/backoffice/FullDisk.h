// A folder on a disk that is nearly full, for the tests of what a full disk
// does to backups, restores and bookings.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "rtl/System.h"

// A folder whose disk is nearly full. A small tmpfs mounted in a mount
// namespace of the test's own; where mounting is not allowed, the size
// limit of files written by the process (RLIMIT_FSIZE, with SIGXFSZ
// ignored) makes every write past the limit fail instead.
class FullDisk {
 public:
  FullDisk(const String& Dir, std::uintmax_t Bytes) : FDir(Dir) {
    static const bool privateMounts =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    std::filesystem::create_directories(Dir);
    const std::string options = "size=" + std::to_string(Bytes);
    if (privateMounts && mount("tmpfs", Dir.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      FMounted = true;
      return;
    }
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FSaved);
    rlimit limit = FSaved;
    limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() { Release(); }
  // Gives the space back (the files written into a tmpfs go with it).
  void Release() {
    if (FMounted) umount2(FDir.c_str(), MNT_DETACH);
    else if (!FReleased) setrlimit(RLIMIT_FSIZE, &FSaved);
    FMounted = false;
    FReleased = true;
  }
  bool Mounted() const { return FMounted; }

 private:
  String FDir;
  bool FMounted = false;
  bool FReleased = false;
  rlimit FSaved{};
};
