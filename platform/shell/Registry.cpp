/*
 * Keeps a registry in two text files, one for the user and one for the machine, behind the Reg...
 * calls and the TRegistry classes built on them. A call resolves its handle to a hive and a path,
 * takes that hive's lock, brings the cached tree up to date with the file and walks the path from
 * the root. A change also takes a lock shared with other processes and rewrites the whole file
 * before the call returns. Handles hold paths and not tree pointers, because a refresh may replace
 * the tree.
 */
#include "shell/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "rtl/PlainFile.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "shell/LockHolder.h"
#include "shell/SysInfo.h"

QUILLA_IMPLEMENT_CLASS(ERegistryException)
QUILLA_IMPLEMENT_CLASS(TRegistry)
QUILLA_IMPLEMENT_CLASS(TRegIniFile)

namespace {

// ---------------------------------------------------------------------------
// Names and paths.

String Fold(const String& s) {
  // Only ASCII letters are folded, whatever the locale. Bytes above 0x7f pass unchanged, so names
  // that differ in the case of other letters are different keys.
  String r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Compares as Fold does but without making copies. The two must fold alike, as child keys are
// found through Fold and values through this.
bool SameName(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Empty segments are dropped, so leading, trailing and doubled separators do not count: "\A\\B\"
// gives A and B. A null path gives no segments, which stands for the starting key itself.
std::vector<String> SplitPath(const char* path) {
  std::vector<String> parts;
  if (!path) return parts;
  String cur;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A variable set to an empty text counts as unset.
String EnvOr(const char* name, const String& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? String(v) : fallback;
}

// Makes the folder and those missing above it with the given mode.
bool MakeFolders(const String& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto slash = path.find_last_of('/');
  // The result is not looked at: if the parent could not be made, the mkdir below fails too.
  if (slash != String::npos && slash > 0) MakeFolders(path.substr(0, slash), mode);
  // EEXIST counts as success because another process may have made the folder since the stat
  // above.
  return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// How long a writer waits for another process's lock on a hive before it
// gives up on its change: the lock is held only while a file is written.
constexpr int kHiveLockWaitMs = 5000;

// Opens the hive's lock file in its folder: a plain file of this account
// that nobody else may open. One that others could open (made by an older
// version with wider rights, or somebody else's) is first replaced by a new
// one, as a descriptor another account opened on it before would let that
// account hold every writer up; so is one this account may not open
// (another account's, or a link). -1 when the folder takes no file.
int OpenLockFile(const String& name) {
  // A round that replaces the file ends by opening the name again, since the new file may itself
  // have been replaced by another writer. After four rounds it gives up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && errno != ELOOP && errno != EACCES) return -1;
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
      return fd;
    if (fd >= 0) close(fd);
    String fresh;
    // The replacement is made under a temporary name and renamed over the old file, so the name
    // does not lead to nothing in between.
    const int made = CreateTempFileBeside(name, fresh);
    if (made < 0) return -1;
    close(made);
    if (rename(fresh.c_str(), name.c_str()) != 0) {
      unlink(fresh.c_str());
      return -1;
    }
  }
  return -1;
}

// Takes the lock on the file `name` for this process, waiting at most
// kHiveLockWaitMs for another process that holds it; then says on standard
// error which process holds it and gives up. The descriptor of the locked
// file, or -1.
int LockHiveFile(const String& name) {
  // The lock is polled without blocking, every 20 ms and so about 250 times at most in 5000 ms.
  // The steady clock keeps the limit right when the system time is set meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHiveLockWaitMs);
  for (;;) {
    const int fd = OpenLockFile(name);
    if (fd < 0) return -1;
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
      // The lock counts only on the file the name still leads to: another
      // writer may have replaced it meanwhile.
      struct stat held{}, named{};
      if (fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        return fd;
      close(fd);
      continue;
    }
    // errno is kept over the message and the close, because Hive::Update reads it to tell a held
    // lock from a folder that takes no file.
    const int err = errno;
    if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= end) {
      if (err == EWOULDBLOCK)
        std::fprintf(stderr, "%s: 设置文件的锁 %s 被%s占用，等待 %d 秒后放弃写入设置。\n",
                     program_invocation_short_name, name.c_str(), LockHolderText(fd).c_str(), kHiveLockWaitMs / 1000);
      close(fd);
      errno = err;
      return -1;
    }
    // The file is opened anew each round, so a waiter follows the name if the lock file is
    // replaced meanwhile.
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Why the machine's settings folder is not used, in words for the user;
// empty when it is. It holds the install record, which names the account
// an installation belongs to: the folder, or the nearest one above it that
// exists (the rest is made by the first write), must be one that no
// account but root and this one may change (as the programs folder root
// installs into), and no other account may write in it at all.
String MachineFolderRefusal() {
  String at = ExcludeTrailingPathDelimiter(MachineConfigFolder());
  struct stat st{};
  // Climbs to the nearest folder that exists: with /etc/quilla missing, /etc is examined. The last
  // lstat leaves that folder's record in st for the mode test below.
  while (lstat(at.c_str(), &st) != 0 && errno == ENOENT && at.size() > 1) {
    at = ExtractFileDir(at);
    if (at.empty()) at = "/";
  }
  const bool itself = at == ExcludeTrailingPathDelimiter(MachineConfigFolder());
  String open = PathOthersCanChange(at, geteuid());
  // Bits 022 are the write rights of group and others: 0755 passes, 0775 is refused. A folder
  // above the real one is judged by PathOthersCanChange alone.
  if (open.empty() && itself && (st.st_mode & 022) != 0) open = at;
  return open.empty() ? String() : "其他用户可以改动" + open;
}

// ---------------------------------------------------------------------------
// The tree of a hive.

struct RegValue {
  String Name;
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};

// One key of a hive's tree. A key owns its children, so erasing an entry of Children drops the
// whole branch. Names keep the spelling they were first given, while lookups ignore ASCII case.
struct RegKey {
  String Name;
  std::map<String, std::unique_ptr<RegKey>> Children;  // by folded name
  std::vector<RegValue> Values;                          // in the order first set

  RegKey* Child(const String& name) {
    auto it = Children.find(Fold(name));
    return it == Children.end() ? nullptr : it->second.get();
  }
  RegKey* AddChild(const String& name) {
    // Indexing makes an empty slot for a new name, which is filled at once. An existing child
    // comes back as it is, its spelling unchanged.
    auto& slot = Children[Fold(name)];
    if (!slot) {
      slot = std::make_unique<RegKey>();
      slot->Name = name;
    }
    return slot.get();
  }
  // The pointer leads into Values, so it holds only until a value is added or removed.
  RegValue* Value(const String& name) {
    for (auto& v : Values)
      if (SameName(v.Name, name)) return &v;
    return nullptr;
  }
  bool RemoveValue(const String& name) {
    for (auto it = Values.begin(); it != Values.end(); ++it)
      if (SameName(it->Name, name)) {
        Values.erase(it);
        return true;
      }
    return false;
  }
  // Appends without looking for the name: for reading a hive file, which
  // holds each name once.
  void AppendValue(const String& name, DWORD type, std::vector<BYTE> data) {
    Values.push_back({name, type, std::move(data)});
  }
  // An existing value keeps its position while type and data are both replaced; a new one goes to
  // the end, which decides its index in RegEnumValue.
  void SetValue(const String& name, DWORD type, std::vector<BYTE> data) {
    RegValue* v = Value(name);
    if (!v) {
      Values.push_back({name, type, {}});
      // push_back may move the array, so the pointer is taken afterwards.
      v = &Values.back();
    }
    v->Type = type;
    v->Data = std::move(data);
  }
};

// An empty path gives the root itself, and null means that some segment does not exist. Nothing is
// created.
RegKey* Walk(RegKey* root, const std::vector<String>& path) {
  RegKey* k = root;
  for (const auto& seg : path) {
    if (!k) return nullptr;
    k = k->Child(seg);
  }
  return k;
}

// Null for a path deeper than a key may lie.
RegKey* WalkCreate(RegKey* root, const std::vector<String>& path) {
  // Checked before the first AddChild, so a refused path leaves no half-made branch.
  if (path.size() > RegMaxKeyDepth) return nullptr;
  RegKey* k = root;
  for (const auto& seg : path) k = k->AddChild(seg);
  return k;
}

// ---------------------------------------------------------------------------
// The hive file. A text file, one line per key and per value:
//   QUILLA-REGISTRY 1
//   [segment\segment]
//   "name"=sz:"text"          (REG_SZ holding text and one terminating zero)
//   "name"=expand:"text"      (REG_EXPAND_SZ likewise)
//   "name"=dword:0000000a
//   "name"=hex(3):0102ff      (any other type or shape)
// "@" stands for the unnamed value. Names and texts escape '%', '"', ']'
// and control bytes as %HH.

const char* const kMagic = "QUILLA-REGISTRY 1";

// Escaping quotes and line breaks lets the reader take one line at a time and find the end of a
// name at the next quote. "a]b" becomes "a%5db"; bytes from 0x80 up are written as they are.
void Escape(String& out, const String& s) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f || c == '%' || c == '"' || c == ']') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Gives -1 for anything but a hex digit, which the callers take as a malformed line.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns false when a '%' is not followed by two hex digits. For "%5d" the test at i = 0 is 2 >=
// 3 and lets it through; for "%5" it is 2 >= 2 and refuses it.
bool Unescape(const String& s, String& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return true;
}

// True for data with exactly one zero, at its end: {'a', 0} and {0} pass, while empty data, a
// missing zero or a second one fail. Those go out as hex, so that reading gives the same bytes
// back.
bool IsPlainText(const std::vector<BYTE>& d) {
  if (d.empty() || d.back() != 0) return false;
  return std::find(d.begin(), d.end() - 1, BYTE{0}) == d.end() - 1;
}

// Recursive, one level a key: keys lie at most RegMaxKeyDepth deep (they
// are made no deeper, nor read deeper from a file).
void WriteKey(String& out, const RegKey& k, String& path) {
  // A key gets its header line even without values, so empty keys survive a write. The hive's root
  // is written as "[]".
  out += '[';
  Escape(out, path);
  out += "]\n";
  static const char* hex = "0123456789abcdef";
  for (const auto& v : k.Values) {
    if (v.Name.empty()) {
      out += "@=";
    } else {
      out += '"';
      Escape(out, v.Name);
      out += "\"=";
    }
    if ((v.Type == REG_SZ || v.Type == REG_EXPAND_SZ) && IsPlainText(v.Data)) {
      out += v.Type == REG_SZ ? "sz:\"" : "expand:\"";
      Escape(out, String(v.Data.begin(), v.Data.end() - 1));
      out += '"';
    } else if (v.Type == REG_DWORD && v.Data.size() == 4) {
      DWORD d;
      // The bytes are taken in the machine's own order, and ParseValueLine puts them back the same
      // way. The number 10 is written as 0000000a.
      std::memcpy(&d, v.Data.data(), 4);
      char buf[16];
      std::snprintf(buf, sizeof buf, "dword:%08x", d);
      out += buf;
    } else {
      out += "hex(" + std::to_string(v.Type) + "):";
      for (BYTE b : v.Data) {
        out += hex[b >> 4];
        out += hex[b & 15];
      }
    }
    out += '\n';
  }
  for (const auto& [folded, child] : k.Children) {
    // path is one buffer shared by the whole recursion: each child appends its name, and the old
    // length is restored for the next sibling.
    size_t len = path.size();
    if (!path.empty()) path += '\\';
    // A segment never holds '\' (paths are split on it), so it needs no escape.
    path += child->Name;
    WriteKey(out, *child, path);
    path.resize(len);
  }
}

// The same tree gives the same text, as children come in map order and values in stored order.
// RegApplyEdits relies on this to tell whether anything changed.
String Serialize(const RegKey& root) {
  String out = kMagic;
  out += '\n';
  String path;
  WriteKey(out, root, path);
  return out;
}

// Reads a value line as WriteKey writes it and appends the value to key. The name comes first,
// then the prefix of the rest selects the form. A malformed line returns false with nothing
// appended.
bool ParseValueLine(const String& line, RegKey& key) {
  String name;
  size_t pos;
  if (line.compare(0, 2, "@=") == 0) {
    pos = 2;
  } else {
    if (line.empty() || line[0] != '"') return false;
    // A quote inside the name is stored as %22, so the next quote character ends it.
    size_t close = line.find('"', 1);
    if (close == String::npos || close + 1 >= line.size() || line[close + 1] != '=') return false;
    if (!Unescape(line.substr(1, close - 1), name)) return false;
    pos = close + 2;
  }
  String rest = line.substr(pos);
  // Takes what lies between the quote at `at` and the one ending the line. For sz:"ab" the size is
  // 7 and at is 3, so 7 - 3 - 2 = 2 characters are unescaped.
  auto quoted = [&](size_t at, String& text) {
    if (rest.size() < at + 2 || rest[at] != '"' || rest.back() != '"') return false;
    return Unescape(rest.substr(at + 1, rest.size() - at - 2), text);
  };
  String text;
  if (rest.compare(0, 3, "sz:") == 0) {
    if (!quoted(3, text)) return false;
    std::vector<BYTE> d(text.begin(), text.end());
    // The terminating zero is not in the file and is put back here.
    d.push_back(0);
    key.AppendValue(name, REG_SZ, std::move(d));
  } else if (rest.compare(0, 7, "expand:") == 0) {
    if (!quoted(7, text)) return false;
    std::vector<BYTE> d(text.begin(), text.end());
    d.push_back(0);
    key.AppendValue(name, REG_EXPAND_SZ, std::move(d));
  } else if (rest.compare(0, 6, "dword:") == 0) {
    // Six characters of prefix and exactly eight digits.
    if (rest.size() != 14) return false;
    DWORD v = 0;
    for (size_t i = 6; i < 14; ++i) {
      int h = HexDigit(rest[i]);
      if (h < 0) return false;
      v = v * 16 + static_cast<DWORD>(h);
    }
    std::vector<BYTE> d(4);
    std::memcpy(d.data(), &v, 4);
    key.AppendValue(name, REG_DWORD, std::move(d));
  } else if (rest.compare(0, 4, "hex(") == 0) {
    size_t close = rest.find("):");
    if (close == String::npos) return false;
    char* end = nullptr;
    unsigned long type = std::strtoul(rest.c_str() + 4, &end, 10);
    // The digits of the type must run right up to the closing bracket.
    if (end != rest.c_str() + close) return false;
    String hexs = rest.substr(close + 2);
    // Two digits make a byte, so an odd count is refused.
    if (hexs.size() % 2) return false;
    std::vector<BYTE> d;
    d.reserve(hexs.size() / 2);
    for (size_t i = 0; i < hexs.size(); i += 2) {
      int h = HexDigit(hexs[i]), l = HexDigit(hexs[i + 1]);
      if (h < 0 || l < 0) return false;
      d.push_back(static_cast<BYTE>(h * 16 + l));
    }
    key.AppendValue(name, static_cast<DWORD>(type), std::move(d));
  } else {
    return false;
  }
  return true;
}

// Builds the tree under root; value lines go to the key whose header came last. A wrong first line
// or one bad line fails the whole text, and root may then be partly filled, so the caller has to
// discard it.
bool Parse(const String& text, RegKey& root) {
  size_t pos = 0;
  auto nextLine = [&](String& line) {
    if (pos >= text.size()) return false;
    size_t nl = text.find('\n', pos);
    // The last line may lack its line break.
    if (nl == String::npos) nl = text.size();
    line = text.substr(pos, nl - pos);
    pos = nl + 1;
    return true;
  };
  String line;
  if (!nextLine(line) || line != kMagic) return false;
  RegKey* current = nullptr;
  // A key deeper than keys may lie (written before they were bounded) is
  // left out with its values.
  bool tooDeep = false;
  while (nextLine(line)) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      String path;
      if (!Unescape(line.substr(1, line.size() - 2), path)) return false;
      current = WalkCreate(&root, SplitPath(path.c_str()));
      // Value lines under such a key are skipped without being checked. As the tree does not hold
      // them, the next write drops them from the file too.
      tooDeep = current == nullptr;
    } else if (!tooDeep) {
      // A value line before the first key header is an error, as it has no key to go to.
      if (!current || !ParseValueLine(line, *current)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// A hive: its file, a cached tree, and the lock that serialises writers of
// every process.

struct FileStamp {
  // Together these identify one state of the file. Save renames a newly made file into place, so
  // Ino differs from that of the file it replaces even when size and time are alike. The default
  // Size of -1 matches no real file.
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = -1;
  long long MtimeNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One settings file with its parsed tree. Callers take Lock, which guards the members against
// other threads, while writers in other processes are held off by the lock file inside Update. A
// pointer into the tree is good only while Lock is held, as Refresh may replace FRoot.
class Hive {
 public:
  explicit Hive(bool machine) : FMachine(machine) {}

  std::mutex Lock;

  String Folder() const { return FMachine ? MachineConfigFolder() : UserConfigFolder(); }
  String File() const { return Folder() + "/registry.dat"; }

  // Why the hive was last not read or written, for the user (the file is
  // no plain file, or the machine's folder is one others may change);
  // empty when it was. Call with Lock held.
  const String& Refusal() const { return FRefusal; }

  // Brings the cached tree up to date with the file. Call with Lock held.
  LONG Refresh() {
    // The folder comes from the environment and is asked for at each call. If it has changed, the
    // cached tree belongs to another file and is not used again.
    String file = File();
    if (file != FFile) {
      FFile = file;
      FLoaded = false;
    }
    FRefusal.clear();
    if (FMachine && !(FRefusal = MachineFolderRefusal()).empty()) {
      FLoaded = false;
      return ERROR_ACCESS_DENIED;
    }
    struct stat st;
    // The name itself: a link there is refused below, not taken as missing.
    if (lstat(file.c_str(), &st) != 0) {
      if (errno != ENOENT) return ERROR_ACCESS_DENIED;
      // A missing file is an empty hive, not an error. The reset stamp matches no file, so one
      // that appears later is read.
      FRoot = RegKey{};
      FStamp = FileStamp{};
      FLoaded = true;
      return ERROR_SUCCESS;
    }
    FileStamp stamp{st.st_dev, st.st_ino, st.st_size,
                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    // Nothing has changed since the last read or Save, so the tree is used without opening the
    // file.
    if (FLoaded && stamp == FStamp) return ERROR_SUCCESS;
    // A FIFO, a device or a link in the hive's place is neither waited on
    // nor read: the start would hang there, before any window.
    int fd = OpenForReading(file, true);
    if (fd < 0 && RefusedAsNotPlain(errno)) {
      FRefusal = NotAPlainFileText(file);
      FLoaded = false;
      return ERROR_ACCESS_DENIED;
    }
    // The file vanished between lstat and open. Starting over finds either an empty hive or a new
    // file.
    if (fd < 0) return errno == ENOENT ? Refresh() : ERROR_ACCESS_DENIED;
    String text;
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        return ERROR_CANTREAD;
      }
      if (n == 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    // The stamp of what was read, not of what was statted before.
    if (fstat(fd, &st) == 0)
      stamp = {st.st_dev, st.st_ino, st.st_size,
               static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    close(fd);
    RegKey root;
    // Parsing goes into a local root, so a bad file never leaves a half-filled tree. The error
    // also stops Update, which keeps a file that could not be read from being overwritten with a
    // nearly empty one.
    if (!Parse(text, root)) {
      FLoaded = false;
      return ERROR_BADDB;
    }
    FRoot = std::move(root);
    FStamp = stamp;
    FLoaded = true;
    return ERROR_SUCCESS;
  }

  RegKey& Root() { return FRoot; }

  // Runs `change` on an up-to-date tree while holding the cross-process
  // lock, then writes the tree when `change` reports a modification. The
  // change returns ERROR_SUCCESS, or an error that leaves the file as it was;
  // `modified` tells whether anything needs writing.
  template <class F>
  LONG Update(F&& change) {
    String folder = Folder();
    // The machine's folder is looked at before anything is made in it, and
    // again once it exists: another account may have made it first.
    if (FMachine && !(FRefusal = MachineFolderRefusal()).empty()) return ERROR_ACCESS_DENIED;
    // The user's settings are the account's alone; the machine's are read
    // by every account.
    if (!MakeFolders(folder, FMachine ? 0755 : 0700)) return ERROR_ACCESS_DENIED;
    if (FMachine && !(FRefusal = MachineFolderRefusal()).empty()) return ERROR_ACCESS_DENIED;
    struct stat st{};
    // Narrows a folder of this account that others may enter, say one with mode 0755, to 0700. A
    // link is left alone, since lstat does not report a directory there.
    if (!FMachine && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 077) != 0)
      chmod(folder.c_str(), 0700);
    const int lockFd = LockHiveFile(folder + "/registry.lock");
    if (lockFd < 0) return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
    // The tree is refreshed only once the lock is held, so the change builds on the last write of
    // whichever process made it. Refreshing earlier could lose that write.
    LONG rc = Refresh();
    if (rc == ERROR_SUCCESS) {
      bool modified = false;
      // A change that returns an error must not have touched the tree, because the cached copy is
      // marked stale only when Save fails. Likewise a change that alters the tree must set
      // modified, or memory and file drift apart.
      rc = change(FRoot, modified);
      if (rc == ERROR_SUCCESS && modified) {
        rc = Save();
        // The tree in memory is ahead of the file: read the file again.
        if (rc != ERROR_SUCCESS) FLoaded = false;
      }
    }
    close(lockFd);  // releases the lock
    return rc;
  }

 private:
  LONG Save() {
    String text = Serialize(FRoot);
    // Refused before a new file is made, so the old settings stay; Update then discards the tree
    // in memory.
    if (text.size() > RegMaxHiveBytes) return ERROR_FILE_TOO_LARGE;
    // Written into a file made new beside it, under a name nobody could
    // take beforehand, then renamed over it: whatever another account put
    // at any name in the folder is neither written nor taken over, and only
    // the file made here is ever removed.
    String tmp;
    int fd = CreateTempFileBeside(FFile, tmp);
    if (fd < 0) return ERROR_ACCESS_DENIED;
    // The machine's settings are read by every account.
    if (FMachine && fchmod(fd, 0644) != 0) {
      close(fd);
      unlink(tmp.c_str());
      return ERROR_ACCESS_DENIED;
    }
    const char* p = text.data();
    size_t left = text.size();
    // write may take fewer bytes than asked, so p and left move on by what was really written.
    while (left > 0) {
      ssize_t n = write(fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
      unlink(tmp.c_str());
      return ERROR_CANTWRITE;
    }
    // The rename swaps the file in one step, so a reader opens either the old or the new one,
    // complete. The temporary file lies in the same folder because rename does not cross file
    // systems.
    if (rename(tmp.c_str(), FFile.c_str()) != 0) {
      unlink(tmp.c_str());
      return ERROR_CANTWRITE;
    }
    struct stat st;
    // Recording the new file's stamp spares the next Refresh from reading back what was just
    // written.
    if (stat(FFile.c_str(), &st) == 0)
      FStamp = {st.st_dev, st.st_ino, st.st_size,
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    else
      FLoaded = false;
    return ERROR_SUCCESS;
  }

  bool FMachine;
  String FFile;
  String FRefusal;
  RegKey FRoot;
  FileStamp FStamp;
  bool FLoaded = false;
};

// Both hives are made on first use and live until the process exits, which lets handles keep plain
// pointers to them.
Hive& UserHive() {
  static Hive h(false);
  return h;
}
Hive& MachineHive() {
  static Hive h(true);
  return h;
}

// ---------------------------------------------------------------------------
// Open key handles.

struct OpenedKey {
  // What an HKEY made here points to. The path is walked anew at each use, so a handle outlives a
  // reload of the tree; once its key is deleted, the walk finds nothing.
  Hive* Owner;
  std::vector<String> Path;
  REGSAM Access;
};

// Guards the set of open handles. It is released before a hive's Lock is taken and the other way
// round, so the two are never held together and cannot block each other.
std::mutex handlesLock;
std::set<OpenedKey*>& Handles() {
  static std::set<OpenedKey*> h;
  return h;
}

// Where a handle and a subkey lead: a hive and a path in it.
struct Target {
  Hive* Owner = nullptr;
  std::vector<String> Path;
  // Predefined roots carry full access; an opened handle brings the rights it was opened with.
  REGSAM Access = KEY_ALL_ACCESS;
  bool Predefined = false;
};

// Turns a handle and an optional subkey into a hive and a full path, without checking that the key
// exists. Under HKEY_CLASSES_ROOT the subkey ".txt" leads to SOFTWARE\Classes\.txt in the machine
// hive.
LONG Resolve(HKEY hKey, const char* subKey, Target& t) {
  auto value = reinterpret_cast<ULONG_PTR>(hKey);
  if (hKey == HKEY_CURRENT_USER) {
    t.Owner = &UserHive();
    t.Predefined = true;
  } else if (hKey == HKEY_LOCAL_MACHINE) {
    t.Owner = &MachineHive();
    t.Predefined = true;
  } else if (hKey == HKEY_CLASSES_ROOT) {
    t.Owner = &MachineHive();
    t.Path = {"SOFTWARE", "Classes"};
    t.Predefined = true;
  } else if ((value & 0xFFFFFFF0u) == 0x80000000u || !hKey) {
    return ERROR_INVALID_HANDLE;
  } else {
    std::lock_guard<std::mutex> g(handlesLock);
    auto* k = reinterpret_cast<OpenedKey*>(hKey);
    // The set is searched by pointer value before k is dereferenced, so a handle that is not in it
    // gives an error instead of being followed.
    if (!Handles().count(k)) return ERROR_INVALID_HANDLE;
    t.Owner = k->Owner;
    t.Path = k->Path;
    t.Access = k->Access;
  }
  for (auto& seg : SplitPath(subKey)) t.Path.push_back(std::move(seg));
  return ERROR_SUCCESS;
}

// The caller owns the handle until RegCloseKey. Its rights are those asked for, and they are
// tested when later calls use it.
HKEY NewHandle(const Target& t, REGSAM access) {
  auto* k = new OpenedKey{t.Owner, t.Path, access};
  std::lock_guard<std::mutex> g(handlesLock);
  Handles().insert(k);
  return reinterpret_cast<HKEY>(k);
}

// Reads under the hive's lock: runs `body` on the key the target names.
template <class F>
LONG WithKey(HKEY hKey, const char* subKey, REGSAM need, F&& body) {
  // The body sees the key only while the hive's Lock is held, so it has to copy out what it needs.
  Target t;
  LONG rc = Resolve(hKey, subKey, t);
  if (rc != ERROR_SUCCESS) return rc;
  if ((t.Access & need) != need) return ERROR_ACCESS_DENIED;
  std::lock_guard<std::mutex> g(t.Owner->Lock);
  rc = t.Owner->Refresh();
  if (rc != ERROR_SUCCESS) return rc;
  RegKey* k = Walk(&t.Owner->Root(), t.Path);
  // With a subkey the path may simply be missing; without one it is the handle's own key that is
  // not there.
  if (!k) return (subKey && *subKey) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  return body(*k);
}

// Changes under the hive's lock and the cross-process lock.
template <class F>
LONG ChangeKey(HKEY hKey, const char* subKey, REGSAM need, F&& body) {
  Target t;
  LONG rc = Resolve(hKey, subKey, t);
  if (rc != ERROR_SUCCESS) return rc;
  if ((t.Access & need) != need) return ERROR_ACCESS_DENIED;
  std::lock_guard<std::mutex> g(t.Owner->Lock);
  // The walk happens inside Update, on the tree as refreshed under the file lock. The body also
  // gets the root and the path, which DeleteKeyImpl needs to reach the parent.
  return t.Owner->Update([&](RegKey& root, bool& modified) -> LONG {
    RegKey* k = Walk(&root, t.Path);
    if (!k) return (subKey && *subKey) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    return body(root, *k, t.Path, modified);
  });
}

LONG CopyName(const String& name, char* out, LPDWORD cch) {
  if (!out || !cch) return ERROR_INVALID_PARAMETER;
  // The buffer size counts the terminating zero but the length handed back does not: "abc" needs a
  // buffer of 4, and 3 is reported whether it fitted or not.
  if (name.size() + 1 > *cch) {
    *cch = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Without a data buffer this reports just type and size, which is how callers learn how much to
// allocate. A buffer that is too small is left untouched, and the size needed is reported.
LONG CopyData(const RegValue& v, LPDWORD type, LPBYTE data, LPDWORD cb) {
  if (type) *type = v.Type;
  if (data && !cb) return ERROR_INVALID_PARAMETER;
  if (!cb) return ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(v.Data.size());
  if (!data) {
    *cb = need;
    return ERROR_SUCCESS;
  }
  if (*cb < need) {
    *cb = need;
    return ERROR_MORE_DATA;
  }
  if (need) std::memcpy(data, v.Data.data(), need);
  *cb = need;
  return ERROR_SUCCESS;
}

}  // namespace

// ---------------------------------------------------------------------------
// Folders.

String UserConfigFolder() {
  // This variable is taken as it stands, while the next two get a subfolder: with XDG_CONFIG_HOME
  // set to /x the result is /x/quilla.
  String explicitHome = EnvOr("QUILLA_CONFIG_HOME", "");
  if (!explicitHome.empty()) return explicitHome;
  String xdg = EnvOr("XDG_CONFIG_HOME", "");
  if (!xdg.empty()) return xdg + "/quilla";
  return EnvOr("HOME", "/tmp") + "/.config/quilla";
}

String MachineConfigFolder() { return EnvOr("QUILLA_MACHINE_CONFIG", "/etc/quilla"); }

// HKEY_CLASSES_ROOT is a branch of the machine hive and so shares its file. Other handles give an
// empty name.
String RegistryHiveFile(HKEY root) {
  if (root == HKEY_CURRENT_USER) return UserHive().File();
  if (root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT) return MachineHive().File();
  return {};
}

String RegistryRefusal(HKEY root) {
  Hive* hive = root == HKEY_CURRENT_USER                                      ? &UserHive()
               : root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT ? &MachineHive()
                                                                             : nullptr;
  if (!hive) return {};
  std::lock_guard<std::mutex> g(hive->Lock);
  // Refreshing first makes the answer current. The error code is dropped because failures other
  // than a refusal leave no text.
  hive->Refresh();
  return hive->Refusal();
}

// ---------------------------------------------------------------------------
// The calls.

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  // The result is cleared next, so a failed call leaves null behind and not an old handle.
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Target t;
  LONG rc = Resolve(hKey, lpSubKey, t);
  if (rc != ERROR_SUCCESS) return rc;
  {
    std::lock_guard<std::mutex> g(t.Owner->Lock);
    rc = t.Owner->Refresh();
    if (rc != ERROR_SUCCESS) return rc;
    if (!Walk(&t.Owner->Root(), t.Path)) return ERROR_FILE_NOT_FOUND;
  }
  *phkResult = NewHandle(t, samDesired);
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult) {
  return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired, void*,
                    PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Target t;
  LONG rc = Resolve(hKey, lpSubKey, t);
  if (rc != ERROR_SUCCESS) return rc;
  // t.Path includes the handle's own path, so the limit applies to the full depth. A path that is
  // too deep is refused before a lock is taken.
  if (t.Path.size() > RegMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  // This stays the answer when another process creates the key between the two walks below.
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  {
    std::lock_guard<std::mutex> g(t.Owner->Lock);
    rc = t.Owner->Refresh();
    if (rc != ERROR_SUCCESS) return rc;
    // An existing key is opened from the tree alone. Only a missing one needs the right to create
    // subkeys and goes through Update with its file lock.
    if (!Walk(&t.Owner->Root(), t.Path)) {
      if (!(t.Access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      // The key the subkey is created below must exist; a root (and the
      // classes folder standing for HKEY_CLASSES_ROOT) always does.
      size_t baseLen = t.Predefined ? 0 : t.Path.size() - SplitPath(lpSubKey).size();
      // For a handle on A\B and the subkey C\D the path has four segments and baseLen is 4 - 2 =
      // 2, so A\B must still exist while C and D are made.
      rc = t.Owner->Update([&](RegKey& root, bool& modified) -> LONG {
        std::vector<String> base(t.Path.begin(), t.Path.begin() + static_cast<long>(baseLen));
        if (!Walk(&root, base)) return ERROR_KEY_DELETED;
        // Walked again because the refresh inside Update may have brought the key in.
        if (!Walk(&root, t.Path)) {
          WalkCreate(&root, t.Path);
          modified = true;
          disposition = REG_CREATED_NEW_KEY;
        }
        return ERROR_SUCCESS;
      });
      if (rc != ERROR_SUCCESS) return rc;
    }
  }
  if (lpdwDisposition) *lpdwDisposition = disposition;
  *phkResult = NewHandle(t, samDesired);
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult) {
  return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult,
                        nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  auto value = reinterpret_cast<ULONG_PTR>(hKey);
  if ((value & 0xFFFFFFF0u) == 0x80000000u) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> g(handlesLock);
  auto* k = reinterpret_cast<OpenedKey*>(hKey);
  // The handle leaves the set before it is freed, so closing it a second time finds nothing and
  // returns an error.
  if (!Handles().erase(k)) return ERROR_INVALID_HANDLE;
  delete k;
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
  // Every change is already on disk when its call returns.
  Target t;
  // That leaves only the handle to be checked.
  return Resolve(hKey, nullptr, t);
}

LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
  // A null name means the unnamed value, which is stored under the empty name.
  String name = lpValueName ? lpValueName : "";
  return WithKey(hKey, nullptr, KEY_QUERY_VALUE, [&](RegKey& k) -> LONG {
    RegValue* v = k.Value(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, lpType, lpData, lpcbData);
  });
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // A null pointer is accepted with a count of 0 and stores a value without data.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  String name = lpValueName ? lpValueName : "";
  std::vector<BYTE> data(lpData, lpData + cbData);
  return ChangeKey(hKey, nullptr, KEY_SET_VALUE, [&](RegKey&, RegKey& k, const std::vector<String>&, bool& modified) {
    RegValue* v = k.Value(name);
    // Setting the same type and bytes again leaves modified false, so the file is not rewritten.
    if (v && v->Type == dwType && v->Data == data) return ERROR_SUCCESS;
    k.SetValue(name, dwType, std::move(data));
    modified = true;
    return ERROR_SUCCESS;
  });
}

namespace {
// Serves both deletions: without tree a key that has subkeys is refused, with it the branch goes
// as a whole. A null or empty subkey is accepted for a tree only; the key itself then stays and is
// emptied.
LONG DeleteKeyImpl(HKEY hKey, const char* lpSubKey, bool tree) {
  if (!tree && (!lpSubKey || !*lpSubKey)) return ERROR_INVALID_PARAMETER;
  return ChangeKey(hKey, lpSubKey, 0,
                   [&](RegKey& root, RegKey& k, const std::vector<String>& path, bool& modified) -> LONG {
                     if (!tree && !k.Children.empty()) return ERROR_ACCESS_DENIED;
                     if (path.empty() || (tree && (!lpSubKey || !*lpSubKey))) {
                       // Emptying the key itself (or a whole hive).
                       modified = !k.Children.empty() || !k.Values.empty();
                       k.Children.clear();
                       k.Values.clear();
                       return ERROR_SUCCESS;
                     }
                     // ChangeKey has found the key at this path, so its parent exists. After the
                     // erase k no longer refers to a living key.
                     RegKey* parent = Walk(&root, std::vector<String>(path.begin(), path.end() - 1));
                     parent->Children.erase(Fold(path.back()));
                     modified = true;
                     return ERROR_SUCCESS;
                   });
}
}  // namespace

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, false); }

LONG RegDeleteTree(HKEY hKey, const char* lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, true); }

LONG RegDeleteValue(HKEY hKey, const char* lpValueName) {
  String name = lpValueName ? lpValueName : "";
  return ChangeKey(hKey, nullptr, KEY_SET_VALUE,
                   [&](RegKey&, RegKey& k, const std::vector<String>&, bool& modified) -> LONG {
                     // A missing value is reported as an error, and the file is not written.
                     if (!k.RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
                     modified = true;
                     return ERROR_SUCCESS;
                   });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, LPDWORD lpcchName, LPDWORD, char* lpClass,
                  LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  return WithKey(hKey, nullptr, KEY_ENUMERATE_SUB_KEYS, [&](RegKey& k) -> LONG {
    if (dwIndex >= k.Children.size()) return ERROR_NO_MORE_ITEMS;
    // Children lie in the order of their folded names and the index counts along it, so creating
    // or deleting a key between two calls shifts the ones after it.
    auto it = k.Children.begin();
    std::advance(it, dwIndex);
    // The tree keeps neither a class nor a write time for its keys, so these come back empty.
    if (lpClass && lpcchClass && *lpcchClass) *lpClass = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
    return CopyName(it->second->Name, lpName, lpcchName);
  });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData) {
  return WithKey(hKey, nullptr, KEY_QUERY_VALUE, [&](RegKey& k) -> LONG {
    if (dwIndex >= k.Values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = k.Values[dwIndex];
    // If the name does not fit, type and data are left alone, and the caller can repeat the index
    // with a larger buffer.
    LONG rc = CopyName(v.Name, lpValueName, lpcchValueName);
    if (rc != ERROR_SUCCESS) return rc;
    return CopyData(v, lpType, lpData, lpcbData);
  });
}

LONG RegQueryInfoKey(HKEY hKey, char* lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     FILETIME* lpftLastWriteTime) {
  return WithKey(hKey, nullptr, 0, [&](RegKey& k) -> LONG {
    if (lpClass && lpcchClass && *lpcchClass) *lpClass = 0;
    if (lpcchClass) *lpcchClass = 0;
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    // Lengths are in bytes without the terminating zero, so a caller adds one for its buffer, as
    // GetKeyNames does.
    for (const auto& [folded, c] : k.Children) maxKey = std::max(maxKey, static_cast<DWORD>(c->Name.size()));
    for (const auto& v : k.Values) {
      maxName = std::max(maxName, static_cast<DWORD>(v.Name.size()));
      maxData = std::max(maxData, static_cast<DWORD>(v.Data.size()));
    }
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k.Children.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxKey;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k.Values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
    return ERROR_SUCCESS;
  });
}

// Gives a form in which different spellings of one key compare equal: "\Software\\A" and
// "SOFTWARE\a" both give software and a.
std::vector<String> RegKeyPathNames(const String& Path) {
  std::vector<String> names = SplitPath(Path.c_str());
  for (String& n : names) n = Fold(n);
  return names;
}

// Applies the edits in order as one change: the file is written once with all of them or stays as
// it was. Depths are checked before the first edit, adding 2 for HKEY_CLASSES_ROOT because its
// keys lie below SOFTWARE\Classes. The ekSetValue case depends on this, since WalkCreate returns
// null for a path that is too deep.
LONG RegApplyEdits(HKEY root, const std::vector<TRegEdit>& edits) {
  for (const auto& e : edits)
    if (SplitPath(e.Path.c_str()).size() + (root == HKEY_CLASSES_ROOT ? 2 : 0) > RegMaxKeyDepth)
      return ERROR_INVALID_PARAMETER;
  return ChangeKey(root, nullptr, KEY_ALL_ACCESS,
                   [&](RegKey&, RegKey& base, const std::vector<String>&, bool& modified) -> LONG {
                     // No edit can be refused here (the file was parsed whole
                     // before), so the batch is applied in place and written once.
                     String before = Serialize(base);
                     for (const auto& e : edits) {
                       std::vector<String> path = SplitPath(e.Path.c_str());
                       switch (e.Kind) {
                         case TRegEdit::ekCreateKey:
                           WalkCreate(&base, path);
                           break;
                         case TRegEdit::ekDeleteKey: {
                           // An empty path means the key the batch starts from, which is emptied
                           // but stays.
                           if (path.empty()) {
                             base.Children.clear();
                             base.Values.clear();
                             break;
                           }
                           RegKey* parent = Walk(&base, std::vector<String>(path.begin(), path.end() - 1));
                           // A missing parent or key is no error, as the wanted state is already
                           // there.
                           if (parent) parent->Children.erase(Fold(path.back()));
                           break;
                         }
                         case TRegEdit::ekSetValue:
                           WalkCreate(&base, path)->SetValue(e.Name, e.Type, e.Data);
                           break;
                         case TRegEdit::ekDeleteValue:
                           if (RegKey* k = Walk(&base, path)) k->RemoveValue(e.Name);
                           break;
                       }
                     }
                     // Comparing the texts finds the net effect: a value added to an existing key
                     // and deleted again in the same batch causes no write.
                     modified = Serialize(base) != before;
                     return ERROR_SUCCESS;
                   });
}

// ---------------------------------------------------------------------------
// TRegistry.

namespace {
// Types without a case here become rdUnknown, and RegDataToDataType turns that into REG_NONE, so
// such a type does not survive the way there and back.
TRegDataType DataTypeToRegData(DWORD t) {
  switch (t) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

DWORD RegDataToDataType(TRegDataType t) {
  switch (t) {
    case rdString: return REG_SZ;
    case rdExpandString: return REG_EXPAND_SZ;
    case rdInteger: return REG_DWORD;
    case rdBinary: return REG_BINARY;
    default: return REG_NONE;
  }
}

[[noreturn]] void ReadError(const String& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}
}  // namespace

TRegistry::TRegistry() : FRootKey(HKEY_CURRENT_USER) {}

TRegistry::TRegistry(DWORD AAccess) : FRootKey(HKEY_CURRENT_USER), FAccess(AAccess) {}

TRegistry::~TRegistry() {
  CloseKey();
  // The root is closed only when FCloseRootKey is set; a predefined root needs no closing.
  if (FCloseRootKey) RegCloseKey(FRootKey);
}

// A new root closes the current key, which was opened under the old one. Setting the same root
// again leaves the current key open.
void TRegistry::SetRootKey(HKEY Value) {
  if (FRootKey == Value) return;
  if (FCloseRootKey) {
    RegCloseKey(FRootKey);
    FCloseRootKey = false;
  }
  FRootKey = Value;
  CloseKey();
}

void TRegistry::CloseKey() {
  if (FCurrentKey) {
    // RegFlushKey only checks the handle, so LazyWrite has no influence on when data reaches the
    // disk.
    if (!LazyWrite) RegFlushKey(FCurrentKey);
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
  }
}

// A relative name starts at the current key if one is open, otherwise at the root.
HKEY TRegistry::GetBaseKey(bool Relative) const {
  return (!FCurrentKey || !Relative) ? FRootKey : FCurrentKey;
}

// Takes over the handle in Value, which CloseKey will later close, after closing the one held
// before.
void TRegistry::ChangeKey(HKEY Value, const String& Path) {
  CloseKey();
  FCurrentKey = Value;
  FCurrentPath = Path;
}

namespace {
// Splits the platform's key text: a leading '\' means "from the root".
bool IsRelative(String& key) {
  // One separator is removed here; SplitPath ignores further ones.
  if (!key.empty() && key[0] == '\\') {
    key.erase(0, 1);
    return false;
  }
  return true;
}
}  // namespace

// Opens a key without making it current. The caller owns the handle and must close it; null means
// the key could not be opened.
HKEY TRegistry::GetKey(const String& Key) {
  String s = Key;
  bool relative = IsRelative(s);
  HKEY result = nullptr;
  if (RegOpenKeyEx(GetBaseKey(relative), s.c_str(), 0, FAccess, &result) != ERROR_SUCCESS) return nullptr;
  return result;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
  String s = Key;
  bool relative = IsRelative(s);
  HKEY temp = nullptr;
  bool ok;
  // An empty name asks for the base key itself, which is opened and not created.
  if (!CanCreate || s.empty()) {
    ok = RegOpenKeyEx(GetBaseKey(relative), s.c_str(), 0, FAccess, &temp) == ERROR_SUCCESS;
  } else {
    DWORD disposition = 0;
    ok = RegCreateKeyEx(GetBaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess, nullptr,
                        &temp, &disposition) == ERROR_SUCCESS;
  }
  // The old key is closed only now, because a relative name needed it for the opening; after a
  // failure it stays current. With "A" current, "B" gives the path "A\B" and "\C" gives "C".
  if (ok) {
    if (FCurrentKey && relative) s = FCurrentPath + "\\" + s;
    ChangeKey(temp, s);
  }
  return ok;
}

bool TRegistry::OpenKeyReadOnly(const String& Key) {
  DWORD old = FAccess;
  // The new handle keeps KEY_READ for its whole life, while FAccess goes back to its old value for
  // later openings.
  FAccess = KEY_READ;
  bool ok = OpenKey(Key, false);
  FAccess = old;
  return ok;
}

// Makes the key, or finds it there already, without making it current. Failure raises
// ERegistryException, so a return means success.
bool TRegistry::CreateKey(const String& Key) {
  String s = Key;
  bool relative = IsRelative(s);
  HKEY temp = nullptr;
  DWORD disposition = 0;
  bool ok = RegCreateKeyEx(GetBaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &temp, &disposition) == ERROR_SUCCESS;
  if (!ok) throw ERegistryException("Failed to create key " + Key);
  RegCloseKey(temp);
  return ok;
}

bool TRegistry::DeleteKey(const String& Key) {
  String s = Key;
  bool relative = IsRelative(s);
  if (s.empty()) return false;  // never the root or the current key itself
  // The whole branch goes, subkeys included.
  return RegDeleteTree(GetBaseKey(relative), s.c_str()) == ERROR_SUCCESS;
}

// With no key open FCurrentKey is null, which Resolve refuses, so the result is false.
bool TRegistry::DeleteValue(const String& Name) { return RegDeleteValue(FCurrentKey, Name.c_str()) == ERROR_SUCCESS; }

bool TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
  DWORD type = REG_NONE, size = 0;
  Value = TRegDataInfo{};
  // Passing no buffer makes the call report type and size only. False covers a hive that could not
  // be read as well as a missing value.
  if (RegQueryValueEx(FCurrentKey, ValueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  Value.RegData = DataTypeToRegData(type);
  Value.DataSize = static_cast<int>(size);
  return true;
}

int TRegistry::GetDataSize(const String& ValueName) {
  TRegDataInfo info;
  // -1 tells a missing value from an empty one, whose size is 0.
  return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
  TRegDataInfo info;
  return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
  Value = TRegKeyInfo{};
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKey(FCurrentKey, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                      &maxData, nullptr, &Value.FileTime) != ERROR_SUCCESS)
    return false;
  Value.NumSubKeys = static_cast<int>(subKeys);
  Value.MaxSubKeyLen = static_cast<int>(maxSubKey);
  Value.NumValues = static_cast<int>(values);
  // MaxValueLen is the longest value name, MaxDataLen the largest data in bytes.
  Value.MaxValueLen = static_cast<int>(maxValueName);
  Value.MaxDataLen = static_cast<int>(maxData);
  return true;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  Strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  // One more than the longest name, for the terminating zero.
  std::vector<char> name(static_cast<size_t>(info.MaxSubKeyLen) + 1);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    LONG rc = RegEnumKeyEx(FCurrentKey, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) {  // another process added a longer name meanwhile
      name.resize(len + 1);
      // Stepping back makes ++i repeat the same index. At 0 the unsigned counter wraps round and
      // comes back to 0.
      --i;
      continue;
    }
    // ERROR_NO_MORE_ITEMS ends the list, and so does another failure, which leaves the names found
    // so far.
    if (rc != ERROR_SUCCESS) break;
    Strings->Add(String(name.data(), len));
  }
}

// Works through the values as GetKeyNames does through the subkeys, but in stored order. The
// unnamed value appears as an empty string.
void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  std::vector<char> name(static_cast<size_t>(info.MaxValueLen) + 1);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    LONG rc = RegEnumValue(FCurrentKey, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) {
      name.resize(len + 1);
      --i;
      continue;
    }
    if (rc != ERROR_SUCCESS) break;
    Strings->Add(String(name.data(), len));
  }
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

bool TRegistry::KeyExists(const String& Key) {
  DWORD old = FAccess;
  FAccess = KEY_READ;
  // Being able to open the key is the test. The handle is closed again and the current key stays
  // as it was.
  HKEY temp = GetKey(Key);
  FAccess = old;
  if (temp) RegCloseKey(temp);
  return temp != nullptr;
}

bool TRegistry::ValueExists(const String& Name) {
  TRegDataInfo info;
  return GetDataInfo(Name, info);
}

int TRegistry::GetData(const String& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData) {
  DWORD type = REG_NONE;
  // BufSize goes in as the room available and comes back as the bytes copied. A value larger than
  // the buffer fails with ERROR_MORE_DATA and so raises the exception.
  if (RegQueryValueEx(FCurrentKey, Name.c_str(), nullptr, &type, static_cast<BYTE*>(Buffer), &BufSize) !=
      ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + Name + "'");
  RegData = DataTypeToRegData(type);
  return static_cast<int>(BufSize);
}

void TRegistry::PutData(const String& Name, const void* Buffer, DWORD BufSize, TRegDataType RegData) {
  if (RegSetValueEx(FCurrentKey, Name.c_str(), 0, RegDataToDataType(RegData), static_cast<const BYTE*>(Buffer),
                    BufSize) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + Name + "'");
}

String TRegistry::ReadString(const String& Name) {
  int len = GetDataSize(Name);
  // A missing value and one without data both read as an empty text, before the type is looked at.
  if (len <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(len));
  TRegDataType type;
  // The value may have changed since its size was asked, so length and type are taken from this
  // second call.
  len = GetData(Name, buf.data(), static_cast<DWORD>(len), type);
  if (type != rdString && type != rdExpandString) ReadError(Name);
  String s(buf.data(), static_cast<size_t>(len));
  auto zero = s.find('\0');
  // Stored text carries its zero: "ab" is three bytes, and the result is cut to two.
  if (zero != String::npos) s.resize(zero);
  return s;
}

int TRegistry::ReadInteger(const String& Name) {
  int v = 0;
  TRegDataType type;
  TRegDataInfo info;
  // The type is asked first so that a longer text value gives the data type error and not the one
  // GetData raises for a small buffer. A missing value passes this test and fails in GetData.
  if (GetDataInfo(Name, info) && info.RegData != rdInteger) ReadError(Name);
  GetData(Name, &v, sizeof v, type);
  if (type != rdInteger) ReadError(Name);
  return v;
}

bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }

double TRegistry::ReadFloat(const String& Name) {
  TRegDataInfo info;
  // Only binary data of exactly the size of a double is accepted, the form WriteFloat stores.
  if (GetDataInfo(Name, info) && (info.RegData != rdBinary || info.DataSize != sizeof(double))) ReadError(Name);
  double v = 0;
  TRegDataType type;
  int len = GetData(Name, &v, sizeof v, type);
  if (len != sizeof(double) || type != rdBinary) ReadError(Name);
  return v;
}

int TRegistry::ReadBinaryData(const String& Name, void* Buffer, int BufSize) {
  TRegDataInfo info;
  // A missing value gives 0 bytes here, whereas ReadInteger and ReadFloat throw.
  if (!GetDataInfo(Name, info)) return 0;
  // rdUnknown is let through, so types that have no TRegDataType of their own can be fetched as
  // raw bytes.
  if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > BufSize) ReadError(Name);
  TRegDataType type;
  return GetData(Name, Buffer, static_cast<DWORD>(info.DataSize), type);
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  // The count includes the terminating zero, which ReadString cuts off again and IsPlainText needs
  // to store the value as text.
  PutData(Name, Value.c_str(), static_cast<DWORD>(Value.size() + 1), rdString);
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
  PutData(Name, Value.c_str(), static_cast<DWORD>(Value.size() + 1), rdExpandString);
}

void TRegistry::WriteInteger(const String& Name, int Value) { PutData(Name, &Value, sizeof Value, rdInteger); }

void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

void TRegistry::WriteFloat(const String& Name, double Value) { PutData(Name, &Value, sizeof Value, rdBinary); }

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, int BufSize) {
  PutData(Name, Buffer, static_cast<DWORD>(BufSize), rdBinary);
}

// ---------------------------------------------------------------------------
// TRegIniFile.

TRegIniFile::TRegIniFile(const String& FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS) {}

// Opens the key FileName, creating it if need be, and keeps it current. Sections are subkeys of
// it, and idents are the values in them.
TRegIniFile::TRegIniFile(const String& FileName, DWORD AAccess) : TRegistry(AAccess), FFileName(FileName) {
  OpenKey(FileName, true);
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  HKEY fileKey = CurrentKey();
  // An empty section means the file key itself, which is why the handle is closed below only when
  // it differs from fileKey.
  HKEY key = Section.empty() ? fileKey : GetKey(Section);
  if (!key) return Default;
  // The section's key becomes current so that the TRegistry methods work on it. Both ways out,
  // return and exception, put the file key back and close the section's handle.
  SetCurrentKey(key);
  String result = Default;
  try {
    // Without this test a missing value would read as an empty text instead of Default.
    if (ValueExists(Ident)) result = TRegistry::ReadString(Ident);
  } catch (...) {
    SetCurrentKey(fileKey);
    if (key != fileKey) RegCloseKey(key);
    throw;
  }
  SetCurrentKey(fileKey);
  if (key != fileKey) RegCloseKey(key);
  return result;
}

int TRegIniFile::ReadInteger(const String& Section, const String& Ident, int Default) {
  HKEY fileKey = CurrentKey();
  HKEY key = Section.empty() ? fileKey : GetKey(Section);
  if (!key) return Default;
  SetCurrentKey(key);
  int result = Default;
  try {
    TRegDataInfo info;
    if (GetDataInfo(Ident, info)) {
      if (info.RegData == rdString || info.RegData == rdExpandString) {
        String s = TRegistry::ReadString(Ident);
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        // The text must be a whole decimal number: "12" gives 12, while "12x" and an empty text
        // give Default.
        if (!s.empty() && end && *end == 0) result = static_cast<int>(v);
      } else {
        result = TRegistry::ReadInteger(Ident);
      }
    }
  } catch (...) {
    SetCurrentKey(fileKey);
    if (key != fileKey) RegCloseKey(key);
    throw;
  }
  SetCurrentKey(fileKey);
  if (key != fileKey) RegCloseKey(key);
  return result;
}

bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  // Numbers other than 0 count as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  HKEY fileKey = CurrentKey();
  HKEY key = fileKey;
  if (!Section.empty()) {
    // CreateKey closes the handle it made, so the section is opened again for the write.
    if (!CreateKey(Section)) return;
    key = GetKey(Section);
    if (!key) return;
  }
  SetCurrentKey(key);
  try {
    TRegistry::WriteString(Ident, Value);
  } catch (...) {
    SetCurrentKey(fileKey);
    if (key != fileKey) RegCloseKey(key);
    throw;
  }
  SetCurrentKey(fileKey);
  if (key != fileKey) RegCloseKey(key);
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, int Value) {
  // Stored as decimal text and not as REG_DWORD; ReadInteger accepts both.
  WriteString(Section, Ident, std::to_string(Value));
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
  HKEY fileKey = CurrentKey();
  HKEY key = Section.empty() ? fileKey : GetKey(Section);
  // Cleared before the test, so a missing section gives an empty list.
  Strings->Clear();
  if (!key) return;
  SetCurrentKey(key);
  GetValueNames(Strings);
  SetCurrentKey(fileKey);
  if (key != fileKey) RegCloseKey(key);
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  // The names are gathered first, then ReadString opens the section again for each of them. A
  // value holding data that is not text raises its exception and ends the listing.
  TStringList names;
  ReadSection(Section, &names);
  Strings->Clear();
  for (int i = 0; i < names.Count(); ++i)
    Strings->Add(names[i] + "=" + ReadString(Section, names[i], ""));
}

// Removes the section with its subkeys. DeleteKey refuses an empty name, so the file key is not
// erased this way.
void TRegIniFile::EraseSection(const String& Section) { TRegistry::DeleteKey(Section); }

// Removes the value Ident from the section, not a key. The result of DeleteValue is dropped, so a
// missing value passes silently.
void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
  HKEY fileKey = CurrentKey();
  HKEY key = Section.empty() ? fileKey : GetKey(Section);
  if (!key) return;
  SetCurrentKey(key);
  DeleteValue(Ident);
  SetCurrentKey(fileKey);
  if (key != fileKey) RegCloseKey(key);
}
