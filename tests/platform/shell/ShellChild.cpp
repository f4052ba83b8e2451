// The second process of the shell tests. Commands:
//   mutex <name>              create the named mutex, print "created" or
//                             "exists", then wait to be killed
//   regblob <kbytes>          rewrite HKCU\Crash "Blob" for ever: kbytes of
//                             one repeated byte, the counter in front; prints
//                             "ready" after the first write
//   regset <key> <prefix> <n> set n values <prefix>0.. under HKCU\<key>
//   regwrite <HKCU|HKLM> <key> set the value "v" under <key> of the hive and
//                             print "result <code>"; its standard error goes
//                             to its standard output too
//   flock <file>              open the file for reading and lock it: print
//                             "locked" and wait to be killed, or "refused"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/Mutex.h"
#include "shell/Registry.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string cmd = argv[1];
  if (cmd == "mutex" && argc == 3) {
    HANDLE h = CreateMutex(nullptr, FALSE, argv[2]);
    std::printf("%s\n", !h ? "failed" : GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (cmd == "regblob" && argc == 3) {
    size_t size = std::strtoul(argv[2], nullptr, 10) * 1024;
    HKEY key;
    if (RegCreateKey(HKEY_CURRENT_USER, "Crash", &key) != ERROR_SUCCESS) return 3;
    std::vector<BYTE> blob(size);
    for (unsigned i = 1;; ++i) {
      std::memset(blob.data(), static_cast<int>(i & 0xFF), size);
      std::memcpy(blob.data(), &i, sizeof i);
      if (RegSetValueEx(key, "Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(size)) != ERROR_SUCCESS) return 4;
      if (i == 1) {
        std::printf("ready\n");
        std::fflush(stdout);
      }
    }
  }
  if (cmd == "regset" && argc == 5) {
    HKEY key;
    if (RegCreateKey(HKEY_CURRENT_USER, argv[2], &key) != ERROR_SUCCESS) return 3;
    int n = std::atoi(argv[4]);
    for (int i = 0; i < n; ++i) {
      std::string name = std::string(argv[3]) + std::to_string(i);
      DWORD v = static_cast<DWORD>(i);
      if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS) return 4;
    }
    RegCloseKey(key);
    return 0;
  }
  if (cmd == "regwrite" && argc == 4) {
    dup2(1, 2);
    HKEY key = nullptr;
    LONG rc = RegCreateKey(std::strcmp(argv[2], "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, argv[3], &key);
    DWORD v = 1;
    if (rc == ERROR_SUCCESS) rc = RegSetValueEx(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    if (key) RegCloseKey(key);
    std::printf("result %ld\n", static_cast<long>(rc));
    return 0;
  }
  if (cmd == "flock" && argc == 3) {
    const int fd = open(argv[2], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::printf("%s\n", locked ? "locked" : "refused");
    std::fflush(stdout);
    if (!locked) return 0;
    for (;;) pause();
  }
  return 2;
}
