#include "shell/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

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

}  // namespace

String MutexFolder() {
  if (const char* d = std::getenv("QUILLA_RUNTIME_DIR"); d && *d) return d;
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return String(d) + "/quilla";
  return "/tmp/quilla-" + std::to_string(getuid());
}

HANDLE CreateMutex(void*, BOOL bInitialOwner, const char* lpName) {
  auto* m = new MutexObject;
  DWORD status = ERROR_SUCCESS;
  if (lpName && *lpName) {
    String folder = MutexFolder();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      delete m;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    String file = folder + "/" + LockFileName(lpName);
    m->Fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
