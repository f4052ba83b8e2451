#include "shell/Mutex.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct MutexObject {
  int Fd = -1;  // the lock file, locked exclusively by the first creator
  bool Owned = false;
  std::thread::id Owner;
};

std::mutex objectsLock;
std::set<MutexObject*>& Objects() {
  static std::set<MutexObject*> s;
  return s;
}

// A file name for any mutex name: bytes outside a small safe set become %HH,
// so names with '\' (such as "Global\x"), '/' or Chinese text all work.
String LockFileName(const String& name) {
  static const char* hex = "0123456789ABCDEF";
  String r;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  // Keep within the file-name limit; the tail keeps long names apart.
  if (r.size() > 200) {
    std::size_t h = std::hash<String>{}(name);
    r = r.substr(0, 180) + "~" + std::to_string(h);
  }
  if (!r.empty() && r[0] == '.') r = "%2E" + r.substr(1);
  return r + ".lock";
}

// A folder fit for lock files: a real folder (no link) of this account that
// no other account may write to, so that nobody else can have made it or put
// a name into it.
bool OwnFolder(int fd) {
  struct stat st{};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// Opens the folder Name (below the open folder At, or a path with
// AT_FDCWD), made with mode 0700 when missing; -1 unless it is OwnFolder.
int OpenOwnFolder(int At, const String& Name) {
  if (mkdirat(At, Name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = openat(At, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && OwnFolder(fd)) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Opens the folder Path when it is this account's own with mode 0700 (a
// session's runtime folder); -1 otherwise.
int OpenRuntimeFolder(const String& Path) {
  const int fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The folder of the lock files, open: $QUILLA_RUNTIME_DIR; else quilla in
// the session's runtime folder ($XDG_RUNTIME_DIR, else /run/user/<uid>,
// which sudo and a start without a login leave unnamed) when that is this
// account's own with mode 0700; else .quilla-run in the home folder when
// that is the account's and no other account may write to it. Only in
// none of these (an account without a session or a home of its own) the
// shared temporary folder: /tmp/quilla-<uid>, a name another account took
// first (a folder of its own, a link) passed over for the next of
// /tmp/quilla-<uid>-1, -2, ..., in the same order at every start, so that
// every start of this account meets the same folder. -1 when none is fit.
int OpenMutexFolder() {
  if (const char* d = std::getenv("QUILLA_RUNTIME_DIR"); d && *d) return OpenOwnFolder(AT_FDCWD, d);
  std::vector<String> runtimes;
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) runtimes.push_back(d);
  runtimes.push_back("/run/user/" + std::to_string(geteuid()));
  for (const String& runtime : runtimes) {
    const int folder = OpenRuntimeFolder(runtime);
    const int fd = folder >= 0 ? OpenOwnFolder(folder, "quilla") : -1;
    if (folder >= 0) close(folder);
    if (fd >= 0) return fd;
  }
  const char* home = std::getenv("HOME");
  const passwd* pw = home && *home == '/' ? nullptr : getpwuid(geteuid());
  if (pw && pw->pw_dir) home = pw->pw_dir;
  if (home && *home == '/') {
    const int folder = open(home, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = folder >= 0 && OwnFolder(folder) ? OpenOwnFolder(folder, ".quilla-run") : -1;
    if (folder >= 0) close(folder);
    if (fd >= 0) return fd;
  }
  const String base = "/tmp/quilla-" + std::to_string(geteuid());
  for (int i = 0; i < 16; ++i) {
    const int fd = OpenOwnFolder(AT_FDCWD, i ? base + "-" + std::to_string(i) : base);
    if (fd >= 0) return fd;
  }
  return -1;
}

}  // namespace

HANDLE CreateMutex(void*, BOOL bInitialOwner, const char* lpName) {
  auto* m = new MutexObject;
  DWORD status = ERROR_SUCCESS;
  if (lpName && *lpName) {
    const int folder = OpenMutexFolder();
    // The lock file is never reached through a link, and is this account's.
    m->Fd = folder < 0 ? -1
                       : openat(folder, LockFileName(lpName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                0600);
    if (folder >= 0) close(folder);
    struct stat st{};
    if (m->Fd >= 0 && (fstat(m->Fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
      close(m->Fd);
      m->Fd = -1;
    }
    if (m->Fd < 0) {
      delete m;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    int rc;
    while ((rc = flock(m->Fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      if (errno != EWOULDBLOCK) {
        close(m->Fd);
        delete m;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      // Somebody holds it: this handle only refers to the existing mutex.
      close(m->Fd);
      m->Fd = -1;
      status = ERROR_ALREADY_EXISTS;
    }
  }
  if (bInitialOwner && status == ERROR_SUCCESS) {
    m->Owned = true;
    m->Owner = std::this_thread::get_id();
  }
  {
    std::lock_guard<std::mutex> g(objectsLock);
    Objects().insert(m);
  }
  SetLastError(status);
  return m;
}

String MutexFileRefusal(const char* lpName) {
  if (!lpName || !*lpName) return String();
  const int folder = OpenMutexFolder();
  if (folder < 0) return String();
  const String name = LockFileName(lpName);
  struct stat st{};
  String refused;
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    char path[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
    refused = (n > 0 ? String(path, static_cast<size_t>(n)) : String()) + "/" + name;
  }
  close(folder);
  return refused;
}

BOOL ReleaseMutex(HANDLE hMutex) {
  std::lock_guard<std::mutex> g(objectsLock);
  auto* m = static_cast<MutexObject*>(hMutex);
  if (!Objects().count(m)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!m->Owned || m->Owner != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  m->Owned = false;
  return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
  MutexObject* m;
  {
    std::lock_guard<std::mutex> g(objectsLock);
    m = static_cast<MutexObject*>(hObject);
    if (!Objects().erase(m)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  if (m->Fd >= 0) close(m->Fd);  // releases the lock
  delete m;
  return TRUE;
}
