#include "UDatabaseFile.h"

#include "UDatabaseServer.h"
#include "UMoveToServer.h"
#include "USchemaIndexes.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <dirent.h>
#include <pwd.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "classes/Resources.h"
#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/PlainFile.h"
#include "rtl/SysUtils.h"
#include "shell/LockHolder.h"
#include "shell/ShellApi.h"

namespace {

// The texts in the first column of the rows of `Sql`; false (with the
// engine's message in `Error`) when it cannot run.
bool Texts(sqlite3* Db, const String& Sql, std::vector<String>& Out, String& Error) {
  Out.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    Error = sqlite3_errmsg(Db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    Out.push_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) Error = sqlite3_errmsg(Db);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

String ColumnsOf(const String& Table) { return "select name from pragma_table_info('" + Table + "')"; }

}  // namespace

String ProgramSchemaText() {
  HRSRC res = FindResource(nullptr, "QUILLA_SCHEMA", RT_RCDATA);
  if (!res) return String();
  return String(static_cast<const char*>(LockResource(LoadResource(nullptr, res))), SizeofResource(nullptr, res));
}

const std::vector<TProgramTable>& ProgramTables() {
  static const std::vector<TProgramTable> tables = [] {
    std::vector<TProgramTable> out;
    const String schema = ProgramSchemaText();
    if (schema.empty()) return out;
    sqlite3* db = nullptr;
    String error;
    std::vector<String> names;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
      for (const char* type : {"table", "view"}) {
        if (!Texts(db, String("select name from sqlite_master where type = '") + type + "' order by rowid", names,
                   error))
          continue;
        for (const String& name : names) {
          out.push_back({name, {}, {}, String(type) == "view"});
          if (out.back().View) continue;
          TProgramTable& table = out.back();
          Texts(db, ColumnsOf(name), table.Columns, error);
          Texts(db, "select type from pragma_table_info('" + name + "')", table.Types, error);
          // The columns added at connect are not asked of a database made
          // before them.
          for (std::size_t i = table.Columns.size(); i-- > 0;)
            if (IsAddedColumn(name, table.Columns[i]) && i < table.Types.size()) {
              table.Columns.erase(table.Columns.begin() + static_cast<std::ptrdiff_t>(i));
              table.Types.erase(table.Types.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
      }
    }
    sqlite3_close(db);
    return out;
  }();
  return tables;
}

namespace {

// Set on a thread that checks a copy it may have to give up: the check of
// CheckDatabaseFile ends as soon as the flag is raised.
thread_local const std::atomic<bool>* tCheckStopped = nullptr;

bool IsRegularFile(const String& File) {
  struct stat st {};
  return ::stat(File.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

String NotRegularFile(const String& File) { return "不是普通文件（管道或设备等）：" + File; }

[[noreturn]] void Fail(const String& What, const String& File, int Code) {
  throw EInOutError(What + " " + File + "：" + ErrnoText(Code), Code);
}

// The database engine's answer in the words of the person restoring: the
// common ones in Chinese, others as the engine gives them.
String EngineErrorText(sqlite3* Db) {
  switch (sqlite3_errcode(Db) & 0xFF) {
    case SQLITE_NOTADB: return "文件不是数据库";
    case SQLITE_CORRUPT: return "数据库文件已损坏";
    case SQLITE_CANTOPEN: return "无法打开文件";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "没有权限";
    case SQLITE_READONLY: return "数据库为只读";
    case SQLITE_FULL: return "磁盘空间不足";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "数据库正在被使用";
    default: return sqlite3_errmsg(Db);
  }
}

// Closes a descriptor once, on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    int r = ::close(fd);
    fd = -1;
    return r;
  }
};

void WriteAll(int Out, const char* Data, size_t Size, const String& Name) {
  while (Size > 0) {
    const ssize_t n = ::write(Out, Data, Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("写入失败", Name, errno);
    }
    Data += n;
    Size -= static_cast<size_t>(n);
  }
}

void CopyContents(int In, int Out, const String& Source, const String& Temp) {
  // The kernel copies between the files where it can; otherwise through a
  // buffer.
  bool kernel = true;
  for (;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(In, nullptr, Out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) Fail("写入失败", Temp, errno);
      kernel = false;
    }
    char buffer[1 << 16];
    const ssize_t n = ::read(In, buffer, sizeof buffer);
    if (n == 0) return;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("读取失败", Source, errno);
    }
    WriteAll(Out, buffer, static_cast<size_t>(n), Temp);
  }
}

// Whether the process Pid runs the same program file as this one.
bool RunsThisProgram(pid_t Pid) {
  char self[4096], other[4096];
  const ssize_t a = ::readlink("/proc/self/exe", self, sizeof self);
  const ssize_t b = ::readlink(("/proc/" + std::to_string(Pid) + "/exe").c_str(), other, sizeof other);
  return a > 0 && a == b && std::memcmp(self, other, static_cast<size_t>(a)) == 0;
}

}  // namespace

namespace {

// Makes the file Name new for this copy (O_EXCL, mode 0600, never through a
// link): what lies there already (a copy a killed process of the same
// number left, or a link put there) is removed, never written through or
// taken over.
int CreateNew(const String& Name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    if (::unlink(Name.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Target's folder, with its separator ("./" for a bare name).
String FolderOf(const String& Target) {
  const String folder = ExtractFilePath(Target);
  return folder.empty() ? String("./") : folder;
}

}  // namespace

String CopyName(const String& Target, const String& Kind) {
  return FolderOf(Target) + ExtractFileName(Target) + Kind + std::to_string(::getpid());
}

void SyncFolder(const String& Folder) {
  Fd dir;
  dir.fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0 && ::fsync(dir.fd) != 0) Fail("无法写入磁盘", Folder, errno);
}

namespace {

// Copies the regular file Source into the new file Copy, synced to the
// disk. On any failure Copy is removed and EInOutError raised.
void CopyInto(const String& Source, const String& Copy) {
  Fd in;
  // Opened without waiting, so that a pipe or a device put in the file's
  // place cannot hold the copy; only a regular file is copied.
  in.fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in.fd < 0) Fail("无法打开", Source, errno);
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) Fail("无法读取", Source, errno);
  if (!S_ISREG(st.st_mode)) throw EInOutError(NotRegularFile(Source), EINVAL);
  Fd out;
  // Every copy lies in the data folders (backups, the restored or started
  // afresh database): the account's alone, as the database is.
  out.fd = CreateNew(Copy);
  if (out.fd < 0) Fail("无法创建", Copy, errno);
  try {
    CopyContents(in.fd, out.fd, Source, Copy);
    if (::fsync(out.fd) != 0) Fail("无法写入磁盘", Copy, errno);
    if (out.Release() != 0) Fail("无法写入磁盘", Copy, errno);
  } catch (...) {
    ::unlink(Copy.c_str());
    throw;
  }
}

// Gives up the automatic backups copying from Connection, which is about to
// close: a backup still reading it would keep the file locked.
void AbandonBackupsOn(TADOConnection* Connection);

}  // namespace

TConnectionPause::TConnectionPause(TADOConnection* Connection) : FConnection(Connection) {
  if (!Connection) return;
  AbandonBackupsOn(Connection);
  // The lists the windows show (the cashier window's dishes and held
  // bills among them).
  for (int i = 0; i < Connection->DataSetCount(); ++i) {
    TCustomADODataSet* set = Connection->DataSets(i);
    if (set->Active()) FOpen.emplace_back(set, set->RecNo());
  }
  Connection->Close();
}

String TConnectionPause::Resume() {
  if (!FConnection) return String();
  try {
    FConnection->Open();
  } catch (const Exception& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return e.what();
  }
  for (const auto& [set, recNo] : FOpen) {
    try {
      set->Open();
      if (recNo > 1 && recNo <= set->RecordCount()) set->SetRecNo(recNo);
    } catch (...) {
      // A list that cannot be read again stays closed, as before the copy.
    }
  }
  return String();
}

namespace {

}  // namespace

void SafeCopyFile(const String& Source, const String& Target, const TCopyCheck& CheckCopy) {
  const String temp = CopyName(Target);
  CopyInto(Source, temp);
  try {
    if (CheckCopy) {
      const String refusal = CheckCopy(temp);
      if (!refusal.empty()) throw EInOutError("复制的文件无效：" + refusal, EIO);
    }
    if (::rename(temp.c_str(), Target.c_str()) != 0) Fail("无法替换", Target, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(FolderOf(Target));
}

int RemoveStaleCopies(const String& Folder) {
  DIR* dir = ::opendir(Folder.c_str());
  if (!dir) return 0;
  std::vector<String> stale;
  while (const dirent* e = ::readdir(dir)) {
    const String name = e->d_name;
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == String::npos || mark == 0) continue;
    const String digits = name.substr(mark + 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != String::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Another process that still runs may be copying right now; this one
    // copies only inside SafeCopyFile, which leaves no file behind.
    if (pid <= 0) continue;
    if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    stale.push_back(name);
  }
  ::closedir(dir);
  const String folder = IncludeTrailingPathDelimiter(Folder);
  int removed = 0;
  for (const String& name : stale)
    if (::unlink((folder + name).c_str()) == 0) ++removed;
  return removed;
}

namespace {

// A check on Db ends as soon as the thread's check is to stop.
void StopWhenAsked(sqlite3* Db) {
  if (tCheckStopped)
    sqlite3_progress_handler(
        Db, 1000, [](void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(tCheckStopped));
}

// CheckDatabaseFile with the engine's check Check ("PRAGMA integrity_check"
// or the quicker "PRAGMA quick_check", which leaves out only the indexes'
// agreement with their tables).
String CheckFile(const String& File, const String& Check) {
  if (!FileExists(File)) return "文件不存在：" + File;
  // A pipe or a device would hold the opening (and the window) until
  // something writes to it: only a regular file is opened.
  if (!IsRegularFile(File)) return NotRegularFile(File);
  // Nor does the engine find anything but plain files beside it.
  if (const String beside = NotPlainEngineFile(File); !beside.empty()) return NotRegularFile(beside);
  sqlite3* db = nullptr;
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return "无法打开数据库文件：" + File;
  StopWhenAsked(db);
  auto scalar = [&](const String& sql, String& out) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      out = EngineErrorText(db);
      return false;
    }
    const int rc = sqlite3_step(st);
    out = rc == SQLITE_ROW && sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                         : "";
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) out = EngineErrorText(db);
    sqlite3_finalize(st);
    return ok;
  };
  String result;
  if (!scalar(Check, result)) return "不是有效的数据库文件：" + result;
  if (result != "ok") return "数据库文件已损坏：" + result;
  // Every table and view the program uses, each table with every column.
  const std::vector<TProgramTable>& tables = ProgramTables();
  if (tables.empty()) return "程序的数据库结构无法读取";
  std::vector<String> names;
  if (!Texts(db, "select name from sqlite_master where type in ('table', 'view')", names, result))
    return "不是有效的数据库文件：" + result;
  std::vector<String> columns;
  for (const TProgramTable& table : tables) {
    if (std::none_of(names.begin(), names.end(), [&](const String& n) { return SameText(n, table.Name); }))
      return "不是本系统的数据库文件（缺少数据表 " + table.Name + "）";
    if (table.Columns.empty()) continue;
    if (!Texts(db, ColumnsOf(table.Name), columns, result)) return "不是有效的数据库文件：" + result;
    for (const String& column : table.Columns)
      if (std::none_of(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, column); }))
        return "不是本系统的数据库文件（数据表 " + table.Name + " 缺少字段 " + column + "）";
  }
  return String();
}

}  // namespace

String CheckDatabaseFile(const String& File) { return CheckFile(File, "PRAGMA integrity_check"); }

String CheckRestoreFile(TADOConnection* Connection, const String& File) {
  if (!IsServerConnection(Connection)) return CheckDatabaseFile(File);
  // The server takes its own dumps, and the initial database (its rows
  // replace the server's).
  if (IsInitialDatabaseName(ExtractFileName(File)) && CheckDatabaseFile(File).empty()) return String();
  return CheckServerDump(File, ProgramTableNames());
}

namespace {

// The faults "PRAGMA integrity_check" finds in the database File, as the
// engine words them (none for a sound one; the engine's answer when the
// check itself meets damage); false when it cannot be read.
bool IntegrityFaults(const String& File, std::vector<String>& Faults) {
  sqlite3* db = nullptr;
  String error;
  const bool opened = sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (opened) StopWhenAsked(db);
  bool ok = opened && Texts(db, "PRAGMA integrity_check", Faults, error);
  if (opened && !ok && ((sqlite3_errcode(db) & 0xFF) == SQLITE_CORRUPT || (sqlite3_errcode(db) & 0xFF) == SQLITE_NOTADB)) {
    Faults = {error};
    ok = true;
  }
  sqlite3_close(db);
  if (ok && Faults.size() == 1 && Faults.front() == "ok") Faults.clear();
  return ok;
}

}  // namespace

namespace {

// One row of Sql's answer as texts (NULL as an empty optional value), with
// Rowid bound to its only parameter when given; false when there is none.
bool RowTexts(sqlite3* Db, const String& Sql, std::int64_t Rowid, std::vector<std::optional<String>>& Out) {
  Out.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_int64(st, 1, Rowid);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  for (int i = 0; found && i < sqlite3_column_count(st); ++i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    Out.push_back(text ? std::optional<String>(reinterpret_cast<const char*>(text)) : std::nullopt);
  }
  sqlite3_finalize(st);
  return found;
}

String Literal(const String& Text) { return "'" + StringReplace(Text, "'", "''", {rfReplaceAll}) + "'"; }

String Quoted(const String& Name) { return "\"" + StringReplace(Name, "\"", "\"\"", {rfReplaceAll}) + "\""; }

// An index of a table: its name and its columns (none for one on an
// expression or of a part of the rows, which is not read entry by entry).
struct TIndexColumns {
  String Table;
  std::vector<String> Columns;
};
TIndexColumns IndexColumns(sqlite3* Db, const String& Index) {
  TIndexColumns out;
  std::vector<String> texts;
  String error;
  if (!Texts(Db, "select tbl_name || '|' || coalesce(sql, '') from sqlite_master where type = 'index' and name = " +
                     Literal(Index),
             texts, error) ||
      texts.empty())
    return out;
  const std::size_t bar = texts[0].find('|');
  out.Table = texts[0].substr(0, bar);
  if (UpperCase(texts[0]).find(" WHERE ") != String::npos) return out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, ("select name from pragma_index_info(" + Literal(Index) + ") order by seqno").c_str(), -1,
                         &st, nullptr) != SQLITE_OK)
    return out;
  bool plain = true;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(st, 0);
    if (!name) plain = false;
    else out.Columns.push_back(reinterpret_cast<const char*>(name));
  }
  sqlite3_finalize(st);
  if (!plain) out.Columns.clear();
  return out;
}

// The entry the index Index holds for the row Rowid of its table, read
// from the index alone.
bool IndexEntry(sqlite3* Db, const String& Index, const TIndexColumns& Columns, std::int64_t Rowid,
                std::vector<std::optional<String>>& Out) {
  String list;
  for (const String& c : Columns.Columns) list += Quoted(c) + ", ";
  return RowTexts(Db, "select " + list + "rowid from " + Quoted(Columns.Table) + " indexed by " + Quoted(Index) +
                          " where rowid = ?",
                  Rowid, Out);
}

String ValueText(const std::optional<String>& Value) { return Value ? *Value : String("（空）"); }

// Whose damage a fault of the full check is.
enum class TFaultOwner { Unknown, Index, Row };
struct TFaultFinding {
  TFaultOwner Owner = TFaultOwner::Unknown;
  String Index;  // the index the fault names, empty for damage of the pages
  String Text;   // in words for the manager
};

// Whose a fault of "PRAGMA integrity_check" on Db is: an index is rebuilt
// only when the damage is known to be the index's (its entry for the row
// lost, or the other indexes of the same columns agreeing with the row and
// not with it); an index whose entry the other indexes confirm against
// the row shows the row damaged.
TFaultFinding ClassifyFault(sqlite3* Db, const String& Fault) {
  TFaultFinding finding;
  // An entry of an index the engine did not find for a row: the row's or
  // the index's damage?
  long long rowid = 0;
  char index[256] = {0};
  if (std::sscanf(Fault.c_str(), "row %lld missing from index %255s", &rowid, index) == 2) {
    finding.Index = index;
    const TIndexColumns columns = IndexColumns(Db, finding.Index);
    finding.Text = "数据表 " + columns.Table + " 第 " + std::to_string(rowid) + " 行与索引 " + finding.Index + " 不一致";
    if (columns.Columns.empty()) return finding;
    std::vector<std::optional<String>> row, entry;
    String list;
    for (const String& c : columns.Columns) list += (list.empty() ? "" : ", ") + Quoted(c);
    if (!RowTexts(Db, "select " + list + " from " + Quoted(columns.Table) + " not indexed where rowid = ?", rowid, row))
      return finding;
    // The index holds no entry for the row: the entry was lost, and the
    // row is all there is to rebuild it from.
    if (!IndexEntry(Db, finding.Index, columns, rowid, entry)) {
      finding.Owner = TFaultOwner::Index;
      finding.Text += "（索引缺少这一行）";
      return finding;
    }
    // Its entry says otherwise than the row: the other indexes of the
    // same columns tell which of the two changed.
    std::vector<String> differing;
    String said;
    for (std::size_t i = 0; i < columns.Columns.size(); ++i)
      if (row[i] != entry[i]) {
        differing.push_back(columns.Columns[i]);
        said += (said.empty() ? "" : "，") + columns.Columns[i] + " 行中为 " + ValueText(row[i]) + "，索引中为 " +
                ValueText(entry[i]);
      }
    finding.Text += "（" + said + "）";
    int forRow = 0, forIndex = 0;
    std::vector<String> others;
    String error;
    Texts(Db, "select name from sqlite_master where type = 'index' and tbl_name = " + Literal(columns.Table) +
                  " and name <> " + Literal(finding.Index),
          others, error);
    for (const String& other : others) {
      const TIndexColumns theirs = IndexColumns(Db, other);
      std::vector<std::optional<String>> their;
      if (theirs.Columns.empty() || !IndexEntry(Db, other, theirs, rowid, their)) continue;
      for (const String& c : differing) {
        const auto at = std::find(theirs.Columns.begin(), theirs.Columns.end(), c);
        if (at == theirs.Columns.end()) continue;
        const std::size_t j = at - theirs.Columns.begin(), i = std::find(columns.Columns.begin(), columns.Columns.end(), c) -
                                                                columns.Columns.begin();
        if (their[j] == row[i]) ++forRow;
        else if (their[j] == entry[i]) ++forIndex;
      }
    }
    if (forRow > 0 && forIndex == 0) {
      finding.Owner = TFaultOwner::Index;
    } else if (forIndex > 0 && forRow == 0) {
      finding.Owner = TFaultOwner::Row;
      finding.Text += "，其他索引与索引一致：这一行的数据已损坏";
    } else {
      finding.Text += "，无法判断是数据还是索引损坏";
    }
    return finding;
  }
  // The count of an index's entries wrong: the index's own when each of
  // its entries stands for a row the table holds.
  if (std::sscanf(Fault.c_str(), "wrong # of entries in index %255s", index) == 1) {
    finding.Index = index;
    const TIndexColumns columns = IndexColumns(Db, finding.Index);
    finding.Text = "索引 " + finding.Index + " 的记录数与数据表 " + columns.Table + " 不符";
    std::vector<std::optional<String>> count;
    if (!columns.Columns.empty() &&
        RowTexts(Db, "select count(*) from " + Quoted(columns.Table) + " indexed by " + Quoted(finding.Index) +
                         " where rowid not in (select rowid from " + Quoted(columns.Table) + " not indexed)",
                 0, count) &&
        count[0] == String("0"))
      finding.Owner = TFaultOwner::Index;
    else
      finding.Text += "，数据表可能缺少数据";
    return finding;
  }
  // A key twice in a unique index: a rebuild that succeeds shows it to be
  // the index's alone.
  if (std::sscanf(Fault.c_str(), "non-unique entry in UNIQUE index %255s", index) == 1) {
    finding.Index = index;
    finding.Owner = TFaultOwner::Index;
    finding.Text = "唯一索引 " + finding.Index + " 中有重复的记录";
    return finding;
  }
  finding.Text = "数据页损坏";
  return finding;
}

// The faults Faults of the full check of Db: MendedIndexes the indexes to
// rebuild when every fault is known to be an index's, otherwise Other the
// damage in words.
TCopyDamage ClassifyFaults(sqlite3* Db, const std::vector<String>& Faults) {
  TCopyDamage damage;
  damage.Faults = Faults;
  std::vector<String> indexes;
  bool indexesAlone = !Faults.empty();
  String told;
  int pages = 0;
  for (const String& fault : Faults) {
    const TFaultFinding finding = ClassifyFault(Db, fault);
    if (finding.Owner != TFaultOwner::Index) indexesAlone = false;
    if (!finding.Index.empty() && std::find(indexes.begin(), indexes.end(), finding.Index) == indexes.end())
      indexes.push_back(finding.Index);
    if (finding.Index.empty()) ++pages;
    else if (finding.Owner != TFaultOwner::Index) told += (told.empty() ? "" : "；\n") + finding.Text;
  }
  if (indexesAlone) damage.MendedIndexes = indexes;
  else
    damage.Other = told + (pages == 0 ? String() : (told.empty() ? "" : "；\n") + String("数据页损坏（") +
                                                       std::to_string(pages) + " 处）");
  return damage;
}

}  // namespace

String CheckBackupCopy(const String& File, TCopyDamage& Damage) {
  Damage = TCopyDamage();
  const String refusal = CheckDatabaseFile(File);
  std::vector<String> faults;
  if (refusal.empty() || !IntegrityFaults(File, faults) || faults.empty()) return refusal;
  // Damage in the indexes alone, known to be theirs: rebuilt from their
  // tables in the copy, which nothing else opens; the copy is then checked
  // whole again. Any other damage is said in words, and nothing rebuilt.
  sqlite3* db = nullptr;
  bool rebuilt = sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  Damage = rebuilt ? ClassifyFaults(db, faults) : TCopyDamage{faults, {}, "数据库文件无法打开"};
  rebuilt = rebuilt && !Damage.MendedIndexes.empty();
  for (const String& index : Damage.MendedIndexes)
    rebuilt = rebuilt && sqlite3_exec(db, ("REINDEX " + Quoted(index)).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!Damage.Other.empty()) return "数据库文件已损坏：\n" + Damage.Other;
  if (rebuilt && CheckDatabaseFile(File).empty()) return String();
  Damage.MendedIndexes.clear();
  Damage.Other = "重建索引后完整检查仍未通过";
  return "数据库文件已损坏：" + Damage.Other;
}

TCopyDamage CheckWorkingDatabase(TADOConnection* Connection) {
  TCopyDamage damage;
  TSqliteDatabase* engine = Connection && Connection->Connected() ? Connection->FileEngine() : nullptr;
  if (!engine) return damage;
  std::vector<String> faults;
  String error;
  if (!Texts(engine->Handle(), "PRAGMA integrity_check", faults, error)) faults = {error};
  if (faults.size() == 1 && faults.front() == "ok") return damage;
  damage = ClassifyFaults(engine->Handle(), faults);
  if (damage.MendedIndexes.empty()) return damage;
  // The indexes known to be damaged are rebuilt from their tables, which
  // changes no stored row; the database is then checked whole again.
  const String failed = RebuildIndexes(Connection, damage.MendedIndexes);
  if (failed.empty() && Texts(engine->Handle(), "PRAGMA integrity_check", faults, error) && faults.size() == 1 &&
      faults.front() == "ok")
    return damage;
  damage.MendedIndexes.clear();
  damage.Other = failed.empty() ? String("重建索引后完整检查仍未通过") : "重建索引失败：" + failed;
  return damage;
}

String RebuildIndexes(TADOConnection* Connection, const std::vector<String>& Names) {
  try {
    for (const String& index : Names) Connection->Execute("REINDEX \"" + index + "\"");
  } catch (const Exception& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return e.what();
  }
  return String();
}

String MendDatabaseIndexes(TADOConnection* Connection, const TCopyDamage& Damage) {
  if (Damage.Faults.empty() || Damage.MendedIndexes.empty()) return String();
  String faults, names;
  for (const String& fault : Damage.Faults) faults += (faults.empty() ? "" : "；") + fault;
  for (const String& name : Damage.MendedIndexes) names += (names.empty() ? "" : "、") + name;
  const String failed = Connection ? RebuildIndexes(Connection, Damage.MendedIndexes) : String();
  return "完整检查发现索引与数据不一致（" + faults + "）：" +
         (failed.empty() ? "已重建索引 " + names + "，数据没有改动" : "重建索引 " + names + " 失败：" + failed);
}

String QuickCheckDatabaseFile(const String& File) { return CheckFile(File, "PRAGMA quick_check"); }

TDatabaseStart CheckDatabaseAtStart(const String& File) {
  const String reinstall = "\n请重新运行安装程序 QuillaInstall 安装本软件。";
  TDatabaseStart start;
  if (!FileExists(File)) {
    start.Problem = "找不到数据库文件：\n" + File + "\n软件没有安装完整。" + reinstall;
    return start;
  }
  if (!IsRegularFile(File)) {
    start.Problem = "数据库文件无法打开：\n" + File + "\n（它不是普通文件）" + reinstall;
    return start;
  }
  // What the engine opens beside it (its journal, its log): anything there
  // but a plain file would hold the start for ever, or be rolled back into
  // the database. It is named, and the start ends holding nothing.
  if (const String beside = NotPlainEngineFile(File); !beside.empty()) {
    start.Problem = NotPlainStartFileText(beside);
    return start;
  }
  sqlite3* db = nullptr;
  String reason;
  bool busy = false;
  // Opened for writing: a journal a power cut left beside it is rolled back
  // here, as the program's own opening would, before the file is judged.
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    reason = db ? EngineErrorText(db) : String("无法打开文件");
    const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_CANTOPEN;
    busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    // What is there is no sound database: a backup may take its place.
    start.Unsound = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
  }
  // The program holds its database for itself alone: another process that
  // only reads it (a transaction left open) stops the start as well. A
  // short read is waited for.
  if (reason.empty() && sqlite3_busy_timeout(db, kShortReadWaitMs) == SQLITE_OK) {
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
      const int code = sqlite3_errcode(db) & 0xFF;
      busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }
  }
  sqlite3_close(db);
  // A running copy of the program holds its database: nothing is wrong
  // with the installation. Another program is named, with its account.
  if (busy) {
    struct stat st{};
    const std::vector<pid_t> holders = ::stat(File.c_str(), &st) == 0 ? FileLockHolders(st.st_dev, st.st_ino)
                                                                       : std::vector<pid_t>{};
    if (holders.empty() || std::any_of(holders.begin(), holders.end(), RunsThisProgram))
      start.Problem = "数据库文件正在被另一个运行中的Quilla管理软件使用：\n" + File + "\n请先退出正在运行的软件，再启动本软件。";
    else
      start.Problem = "数据库文件正在被另一个程序使用：\n" + File + "\n（" + LockHolderText(File) + "）\n请先结束该程序，再启动本软件。";
    start.Unsound = false;
    return start;
  }
  // A file that opens is checked as a restore checks a file (with the
  // engine's quicker check of the pages, so that a large database starts
  // at once): damaged pages, and a database of another program.
  if (reason.empty()) {
    const String unsound = QuickCheckDatabaseFile(File);
    if (!unsound.empty()) {
      start.Unsound = true;
      reason = unsound.find("不是本系统的数据库文件") == 0 ? unsound : String("数据库文件已损坏");
    }
  }
  if (!reason.empty()) {
    // A reinstall keeps a damaged database: what helps is a backup, which
    // the start offers.
    start.Problem = "数据库文件无法打开：\n" + File + "\n（" + reason + "）" + (start.Unsound ? String() : reinstall);
    return start;
  }
  // A write also makes a journal file beside the database.
  const String folder = ExtractFileDir(File);
  if (::access(File.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0) return start;
  const passwd* pw = ::getpwuid(::geteuid());
  const String user = pw ? String(pw->pw_name) : IntToStr(static_cast<int>(::geteuid()));
  struct stat st{}, dir{};
  const bool known = ::stat(File.c_str(), &st) == 0;
  // The account's own file or folder without its write right (copied back
  // from a read-only medium, or marked read-only): said as such, with how
  // to make it writable again.
  if (known && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) {
    start.Problem = "数据库文件是只读的：\n" + File + "\n收银和其他操作都将无法保存。\n请用命令 chmod 600 \"" + File +
                    "\"（或在文件属性中取消只读）使它可以写入，再运行本软件。";
    return start;
  }
  if (::stat(folder.c_str(), &dir) == 0 && dir.st_uid == ::geteuid() && (dir.st_mode & S_IWUSR) == 0) {
    start.Problem = "数据库所在的文件夹是只读的：\n" + folder + "\n收银和其他操作都将无法保存。\n请用命令 chmod 700 \"" + folder +
                    "\"（或在文件夹属性中取消只读）使它可以写入，再运行本软件。";
    return start;
  }
  // A reinstall keeps the data with the account it belongs to: the one to
  // start the program as is named.
  const passwd* owner = known ? ::getpwuid(st.st_uid) : nullptr;
  const String ownerName = owner ? String(owner->pw_name) : String();
  start.Problem = "当前用户（" + user + "）不能写入数据库文件：\n" + File +
                  "\n收银和其他操作都将无法保存。\n请用安装时指定的用户运行本软件" +
                  (ownerName.empty() ? String() : "（数据库属于用户" + ownerName + "）") + "。";
  return start;
}

String DatabaseStartProblem(const String& File) { return CheckDatabaseAtStart(File).Problem; }

String NotPlainStartFileText(const String& Name) {
  return NotAPlainFileText(Name) + "\n请移走这个文件后重新启动Quilla管理软件。";
}

namespace {

}  // namespace

String BackupStamp(const String& Name, const String& DBName) {
  if (Name.size() != DBName.size() + 12 + 4 || Name.compare(0, DBName.size(), DBName) != 0 ||
      Name.compare(Name.size() - 4, 4, ".dat") != 0)
    return String();
  const String stamp = Name.substr(DBName.size(), 12);
  return stamp.find_first_not_of("0123456789") == String::npos ? stamp : String();
}

namespace {

// The time in a file's name: a backup's <database><yyyyMMddhhmm>.dat, or a
// database a restore kept, <database>.恢复前-<yyyyMMddhhmmss>[-N].dat; 0 for
// any other name.
TDateTime NamedTime(const String& Name, const String& DatabaseName) {
  String digits = BackupStamp(Name, DatabaseName);
  const String kept = DatabaseName + ".恢复前-";
  if (digits.empty() && Name.compare(0, kept.size(), kept) == 0 && Name.size() >= kept.size() + 14 + 4 &&
      Name.compare(Name.size() - 4, 4, ".dat") == 0) {
    digits = Name.substr(kept.size(), 14);
    if (digits.find_first_not_of("0123456789") != String::npos) digits.clear();
  }
  TDateTime named;
  if (digits.empty() ||
      !TryEncodeDateTime(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2)),
                         std::stoi(digits.substr(8, 2)), std::stoi(digits.substr(10, 2)),
                         digits.size() >= 14 ? std::stoi(digits.substr(12, 2)) : 0, 0, named))
    return TDateTime(0);
  return named;
}

// The database file's header, read without waiting on a pipe or following
// a link; false for anything but a regular file that starts as a database.
bool ReadDatabaseHeader(const String& File, unsigned char (&Header)[100]) {
  // A device is never opened (its opening alone may act on it).
  struct stat named {};
  if (::lstat(File.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  // The program's own database, open: read through the engine's handle, as
  // closing a handle of our own would end the engine's hold on the file.
  if (const std::optional<bool> read = ReadHeldDatabaseFile(named.st_dev, named.st_ino, Header, sizeof Header, 0))
    return *read && std::memcmp(Header, "SQLite format 3", 16) == 0;
  Fd in;
  in.fd = ::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::pread(in.fd, Header, sizeof Header, 0) == static_cast<ssize_t>(sizeof Header) &&
         std::memcmp(Header, "SQLite format 3", 16) == 0;
}

// Where the engine keeps the number a program may give its database
// ("PRAGMA user_version"): this program's mark of the order it made its
// backups and kept databases in.
constexpr off_t kMadeMarkOffset = 60;

}  // namespace

std::uint32_t MadeMark(const String& File) {
  unsigned char header[100];
  if (!ReadDatabaseHeader(File, header)) return 0;
  const unsigned char* at = header + kMadeMarkOffset;
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

std::uint32_t NextMadeMark(const std::vector<String>& Folders, const String& Database) {
  std::uint32_t highest = MadeMark(Database);
  for (const String& folder : Folders) {
    const String path = IncludeTrailingPathDelimiter(folder);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) continue;
    while (const dirent* e = ::readdir(dir)) {
      const String name = e->d_name;
      if (name.size() > 4 && SameText(name.substr(name.size() - 4), ".dat"))
        highest = std::max(highest, MadeMark(path + name));
    }
    ::closedir(dir);
  }
  return highest + 1;
}

bool SetMadeMark(int File, std::uint32_t Mark) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(Mark >> 24), static_cast<unsigned char>(Mark >> 16),
                                  static_cast<unsigned char>(Mark >> 8), static_cast<unsigned char>(Mark)};
  return ::pwrite(File, bytes, sizeof bytes, kMadeMarkOffset) == static_cast<ssize_t>(sizeof bytes);
}

bool SetMadeMark(const String& File, std::uint32_t Mark) {
  Fd out;
  out.fd = ::open(File.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  return out.fd >= 0 && SetMadeMark(out.fd, Mark) && ::fsync(out.fd) == 0;
}

std::vector<TMadeRank> RankByMaking(const std::vector<TBackupFile>& Files, TDateTime Now) {
  // Its name holds the program's clock when the copy began, its file the
  // system's when the copy ended: the earlier of the two (a clock ahead
  // when one of them was taken shows in it). A time after this clock's
  // (the whole computer's clock ahead then, or put back since) places
  // nothing by itself.
  const double minute = 1.0 / (24 * 60);
  std::vector<TMadeRank> ranks;
  for (const TBackupFile& file : Files) {
    TMadeRank rank{file.Name, 0, false, false, file.Mark};
    const bool written = file.Written.Val != 0, named = file.Named.Val != 0;
    rank.Made = named && (!written || file.Written.Val >= file.Named.Val - minute) ? file.Named : file.Written;
    rank.Agrees = named && (!written || (file.Written.Val >= file.Named.Val - minute &&
                                         file.Written.Val <= file.Named.Val + 60 * minute));
    rank.Placed = rank.Made.Val != 0 && rank.Made.Val <= Now.Val + 60 * minute;
    ranks.push_back(rank);
  }
  // What the program marked as it made them is made after all it marked
  // before, whatever the clock said: each stands no earlier than the
  // latest placed time among those before it (the backup made under a
  // clock that was behind is no older than the one made before it).
  std::vector<TMadeRank*> marked;
  for (TMadeRank& rank : ranks)
    if (rank.Mark != 0) marked.push_back(&rank);
  std::sort(marked.begin(), marked.end(), [](const TMadeRank* a, const TMadeRank* b) { return a->Mark < b->Mark; });
  TDateTime latest = 0;
  for (TMadeRank* rank : marked) {
    if (rank->Placed && rank->Made.Val > latest.Val) latest = rank->Made;
    if (latest.Val == 0) continue;
    rank->Made = latest;
    rank->Placed = true;
  }
  std::sort(ranks.begin(), ranks.end(), [](const TMadeRank& a, const TMadeRank& b) {
    if (a.Placed != b.Placed) return a.Placed;
    if (a.Made.Val != b.Made.Val) return a.Made.Val > b.Made.Val;
    if (a.Mark != b.Mark) return a.Mark > b.Mark;
    return a.Name < b.Name;
  });
  return ranks;
}

std::vector<TBackupFile> DatabaseFilesIn(const String& Folder, const String& DatabaseName) {
  std::vector<TBackupFile> files;
  const String folder = IncludeTrailingPathDelimiter(Folder);
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const String name = e->d_name;
      if (name.size() <= 4 || !SameText(name.substr(name.size() - 4), ".dat") || !IsRegularFile(folder + name))
        continue;
      TBackupFile file{name, 0, NamedTime(name, DatabaseName), MadeMark(folder + name)};
      FileAge(folder + name, file.Written);
      files.push_back(file);
    }
    ::closedir(dir);
  }
  return files;
}

namespace {

// The time a backup was made as the choices show it: the earlier of its
// name's and its file's.
TDateTime BackupTime(const String& Name, const String& DatabaseName, const String& Path) {
  TBackupFile file{Name, 0, NamedTime(Name, DatabaseName), 0};
  FileAge(Path, file.Written);
  return RankByMaking({file}, EncodeDate(9999, 12, 31)).front().Made;
}

// The time of the newest order in the database File ("" when it holds none).
String LastOrderTime(const String& File) {
  sqlite3* db = nullptr;
  std::vector<String> times;
  String error;
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    Texts(db, "select max(BeginDatetime) from OrderInfo", times, error);
  sqlite3_close(db);
  return times.empty() ? String() : times.front();
}

}  // namespace

bool IsInitialDatabaseName(const String& Name) { return SameText(Name, "InitDB.dat"); }

std::vector<String> BackupsNewestFirst(const String& Folder, const String& DatabaseName) {
  std::vector<TBackupFile> files = DatabaseFilesIn(Folder, DatabaseName);
  std::vector<String> names, initial;
  for (const TMadeRank& rank : RankByMaking(files, Now()))
    (IsInitialDatabaseName(rank.Name) ? initial : names).push_back(rank.Name);
  names.insert(names.end(), initial.begin(), initial.end());
  return names;
}

TRestorableBackup NewestRestorableBackup(const String& Folder, const String& DatabaseName) {
  const String folder = IncludeTrailingPathDelimiter(Folder);
  // The newest first; the initial database, which holds none of the shop's
  // orders, only when no backup passes.
  TRestorableBackup found;
  for (const String& name : BackupsNewestFirst(folder, DatabaseName)) {
    const String path = folder + name;
    // The check a restore makes of the file it is given.
    if (!CheckDatabaseFile(path).empty()) continue;
    found.File = path;
    found.Initial = IsInitialDatabaseName(name);
    found.Time = BackupTime(name, DatabaseName, path);
    found.Size = FileSizeOf(path);
    found.LastOrder = LastOrderTime(path);
    break;
  }
  return found;
}

std::function<void(const String& Stage)> RestoreStageHook;

namespace {

void RestoreStage(const char* Stage) {
  if (RestoreStageHook) RestoreStageHook(Stage);
}

}  // namespace

int RemoveUnfinishedRestoreNames(const String& Database) {
  struct stat working {};
  if (::stat(Database.c_str(), &working) != 0) return 0;
  const String folder = FolderOf(Database), name = ExtractFileName(Database);
  const String kept = ChangeFileExt(name, "") + ".恢复前-", damaged = name + ".损坏-", held = name + ".kept-";
  std::vector<String> stale;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const String other = e->d_name;
      struct stat st {};
      if (::lstat((folder + other).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const bool same = st.st_dev == working.st_dev && st.st_ino == working.st_ino;
      // A name a restore gives the working database before it puts the
      // backup in its place, still on the working database: the restore
      // did not get there, and nothing was restored.
      if ((other.rfind(kept, 0) == 0 || other.rfind(damaged, 0) == 0) && same) stale.push_back(other);
      // The second name a replacement holds the database under while the
      // new one opens, of a process no longer running, with another name
      // holding the same file (the working one, or what the restore kept).
      if (other.rfind(held, 0) == 0 && st.st_nlink > 1) {
        const String digits = other.substr(held.size(), other.find('-', held.size()) - held.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != String::npos || digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) stale.push_back(other);
      }
    }
    ::closedir(dir);
  }
  int removed = 0;
  for (const String& other : stale)
    if (::unlink((folder + other).c_str()) == 0) ++removed;
  try {
    if (removed > 0) SyncFolder(folder);
  } catch (const Exception&) {
    // Removed; the disk has it when the folder is next written.
  }
  return removed;
}

namespace {

// Gives the working database Target a second name beside it first (the
// first of KeptName(0), KeptName(1), ... that is not taken), given back in
// KeptAs: whatever happens next, its contents stay there. Then puts a copy
// of Backup in its place with ReplaceDatabaseFile (Connection, open on
// Target or null, closed meanwhile and opened on the new one). When that
// refuses or fails, Target is left the file it was and KeptAs empty.
TDatabaseReplacement KeepAndReplace(TADOConnection* Connection, const String& Backup, const String& Target,
                                    const std::function<String(int)>& KeptName, String& KeptAs) {
  TDatabaseReplacement result;
  bool linked = false, moved = false;
  int code = 0;
  for (int n = 0; n < 100 && !linked && !moved; ++n) {
    KeptAs = KeptName(n);
    if (::link(Target.c_str(), KeptAs.c_str()) == 0) {
      linked = true;
    } else if (errno == EEXIST) {
      continue;
    } else if (errno == ENOENT) {
      code = errno;
      break;
    } else {
      // Where a file cannot have a second name, it moves to the new one.
      if (::renameat2(AT_FDCWD, Target.c_str(), AT_FDCWD, KeptAs.c_str(), RENAME_NOREPLACE) == 0) moved = true;
      else if (errno != EEXIST) {
        code = errno;
        break;
      }
    }
  }
  if (!linked && !moved) {
    KeptAs.clear();
    result.Failure = "无法保留原数据库 " + Target + "：" + ErrnoText(code ? code : EEXIST);
    return result;
  }
  RestoreStage("kept");
  // The one checked copy-then-rename that a restore makes.
  result = ReplaceDatabaseFile(Connection, Backup, Target);
  if (!result.Refusal.empty() || (!result.Failure.empty() && !result.Changed)) {
    // The working name is left as it was: the file, under both names or
    // moved back.
    if (linked) ::unlink(KeptAs.c_str());
    else ::renameat2(AT_FDCWD, KeptAs.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE);
    KeptAs.clear();
  }
  return result;
}

}  // namespace

TDatabaseReplacement RestoreOverDamaged(const String& Backup, const String& Target, String& KeptAs,
                                        TADOConnection* Connection) {
  const String stamp = FormatDateTime("yyyymmddhhnnss", Now());
  return KeepAndReplace(
      Connection, Backup, Target,
      [&](int n) { return Target + ".损坏-" + stamp + (n > 0 ? "-" + std::to_string(n) : std::string()); }, KeptAs);
}

String KeptBeforeRestoreName(const String& Target, TDateTime Moment, int N) {
  return FolderOf(Target) + ChangeFileExt(ExtractFileName(Target), "") + ".恢复前-" +
         FormatDateTime("yyyymmddhhnnss", Moment) + (N > 0 ? "-" + std::to_string(N) : std::string()) + ".dat";
}

TDatabaseReplacement RestoreDatabaseFile(TADOConnection* Connection, const String& Backup, const String& Target,
                                         String& KeptAs) {
  if (IsServerConnection(Connection))
    return RestoreServerDatabase(Connection, Backup, Target, KeptAs, ProgramTableNames());
  const TDateTime now = Now();
  TDatabaseReplacement result =
      KeepAndReplace(Connection, Backup, Target, [&](int n) { return KeptBeforeRestoreName(Target, now, n); }, KeptAs);
  if (!KeptAs.empty()) {
    // Marked as made after every backup and kept database before it.
    SetMadeMark(KeptAs, NextMadeMark({FolderOf(Target), FolderOf(Target) + "../Backup/"}, Target));
    RemoveOldKeptDatabases(FolderOf(Target), ChangeFileExt(ExtractFileName(Target), ""));
  }
  return result;
}

namespace {
// The databases restores kept in Folder (named with a time, no backup's
// name).
std::vector<TBackupFile> KeptDatabaseFiles(const String& Folder, const String& DBName) {
  std::vector<TBackupFile> kept;
  for (const TBackupFile& file : DatabaseFilesIn(Folder, DBName))
    if (file.Named.Val != 0 && BackupStamp(file.Name, DBName).empty()) kept.push_back(file);
  return kept;
}
}  // namespace

std::vector<String> KeptDatabasesNewestFirst(const String& Folder, const String& DBName) {
  // In the order they were made, as every list of backups.
  std::vector<String> names;
  for (const TMadeRank& rank : RankByMaking(KeptDatabaseFiles(Folder, DBName), Now())) names.push_back(rank.Name);
  return names;
}

namespace {
std::vector<String> NotKeptByDaysAndMonths(std::vector<TMadeRank> Ranked, const String& Newest);
}  // namespace

std::vector<String> RemoveOldKeptDatabases(const String& Folder, const String& DBName) {
  // Each kept database by when it was made, as the backups are ranked.
  const std::vector<TMadeRank> ranked = RankByMaking(KeptDatabaseFiles(Folder, DBName), Now());
  // Every one of the seven latest days stays whole: a second restore of a
  // day does not take the database the first one kept.
  std::vector<String> days;
  for (const TMadeRank& rank : ranked) {
    const String day = FormatDateTime("yyyymmdd", rank.Made);
    if (rank.Placed && days.size() < 7 && std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
  }
  const String folder = IncludeTrailingPathDelimiter(Folder);
  std::vector<String> removed;
  for (const String& name : NotKeptByDaysAndMonths(ranked, String())) {
    const auto rank = std::find_if(ranked.begin(), ranked.end(), [&](const TMadeRank& r) { return r.Name == name; });
    if (std::find(days.begin(), days.end(), FormatDateTime("yyyymmdd", rank->Made)) != days.end()) continue;
    if (::unlink((folder + name).c_str()) == 0) removed.push_back(name);
  }
  return removed;
}

TDateTime BackupFileTime(const String& File, const String& DatabaseName) {
  return BackupTime(ExtractFileName(File), DatabaseName, File);
}

namespace {

// "o.C is b.C and ..." over every column of the program's table Table.
String SameRow(const String& Table) {
  String same;
  for (const TProgramTable& table : ProgramTables())
    if (SameText(table.Name, Table))
      for (const String& column : table.Columns)
        same += (same.empty() ? "" : " and ") + ("o." + column + " is b." + column);
  return same.empty() ? String("1") : same;
}

}  // namespace

TRestoreLoss RestoreLoss(TADOConnection* Connection, const String& Backup) {
  TRestoreLoss loss;
  // A dump of the server is not read row by row: what it would remove is
  // not counted.
  if (IsServerConnection(Connection)) return loss;
  TSqliteDatabase* engine = Connection && Connection->Connected() ? Connection->FileEngine() : nullptr;
  sqlite3* db = engine ? engine->Handle() : nullptr;
  // The backup is read only as a plain file with nothing but plain files
  // beside it.
  if (!db || !IsRegularFile(Backup) || !NotPlainEngineFile(Backup).empty()) return loss;
  // A count and a sum of money (as ten-thousandths, summed exactly).
  auto run = [&](const String& Sql, const String* Bound, TRestoreCount* Count) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, Sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
              (!Bound || sqlite3_bind_text(st, 1, Bound->c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK);
    const int rc = ok ? sqlite3_step(st) : SQLITE_ERROR;
    ok = ok && (rc == SQLITE_DONE || rc == SQLITE_ROW);
    if (ok && Count) *Count = {sqlite3_column_int64(st, 0), Currency::FromRaw(sqlite3_column_int64(st, 1))};
    sqlite3_finalize(st);
    return ok;
  };
  auto counted = [](const String& Money, const String& From) {
    return "select count(*), coalesce(sum(cast(round(coalesce(" + Money + ", 0) * 10000) as integer)), 0) from " + From;
  };
  if (!run("attach database ? as restoring", &Backup, nullptr)) return loss;
  const String sameOrder = "b.AreaID = o.AreaID and b.OrderID = o.OrderID and b.TableName6 = o.TableName6";
  // An order's lines that the backup holds otherwise (dishes added,
  // returned, changed).
  const auto lines = [](const char* Db) {
    return String("select * from ") + Db + ".OrderList x where x.AreaID = o.AreaID and x.OrderID = o.OrderID and "
           "x.TableName6 = o.TableName6";
  };
  const String linesDiffer = "(select count(*) from (" + lines("main") + ")) <> (select count(*) from (" +
                             lines("main") + " intersect " + lines("restoring") + ")) or (select count(*) from (" +
                             lines("restoring") + ")) <> (select count(*) from (" + lines("main") + "))";
  // What the restore removes (made after the backup), and what it puts
  // back as the backup holds it (changed or removed since).
  loss.Known =
      run(counted("o.PaidUpM", "main.OrderInfo o where not exists (select 1 from restoring.OrderInfo b where " +
                                   sameOrder + ")"),
          nullptr, &loss.NewOrders) &&
      run(counted("o.PaidUpM", "main.OrderInfo o where exists (select 1 from restoring.OrderInfo b where " + sameOrder +
                                   ") and (not exists (select 1 from restoring.OrderInfo b where " + sameOrder +
                                   " and " + SameRow("OrderInfo") + ") or " + linesDiffer + ")"),
          nullptr, &loss.ChangedOrders) &&
      run(counted("o.PaidUpM", "restoring.OrderInfo o where not exists (select 1 from main.OrderInfo b where " +
                                   sameOrder + ")"),
          nullptr, &loss.RemovedOrders) &&
      run(counted("o.ExchangeMoney",
                  "main.MemberRec o where not exists (select 1 from restoring.MemberRec b where b.AutoID = o.AutoID)"),
          nullptr, &loss.NewCardRows) &&
      run(counted("o.ExchangeMoney", "main.MemberRec o join restoring.MemberRec b on b.AutoID = o.AutoID where not (" +
                                         SameRow("MemberRec") + ")"),
          nullptr, &loss.ChangedCardRows) &&
      run(counted("o.ShiftSum",
                  "main.ShiftInfo o where not exists (select 1 from restoring.ShiftInfo b where b.AutoID = o.AutoID)"),
          nullptr, &loss.Handovers);
  run("detach database restoring", nullptr, nullptr);
  return loss;
}

String CopyWithConnectionClosed(TADOConnection* Connection, const String& Source, const String& Target,
                                const TCopyCheck& CheckCopy) {
  String error;
  TConnectionPause pause(Connection);
  try {
    SafeCopyFile(Source, Target, CheckCopy);
  } catch (const Exception& e) {
    error = e.Message;
  } catch (const std::exception& e) {
    error = e.what();
  }
  const String reopen = pause.Resume();
  if (!reopen.empty()) error += (error.empty() ? "" : "\n") + String("数据库无法重新连接：") + reopen;
  return error;
}

TDatabaseReplacement ReplaceDatabaseFile(TADOConnection* Connection, const String& Source, const String& Target) {
  // On the server the file's rows replace the server's: its database is
  // no file to put in place.
  if (IsServerConnection(Connection)) return ReplaceServerRows(Connection, Source, Target);
  TDatabaseReplacement result;
  // The copy is made and checked while the working database goes on: what
  // is checked is what takes its place, whatever happens to Source
  // meanwhile (replaced, still being written).
  const String copy = CopyName(Target);
  try {
    CopyInto(Source, copy);
  } catch (const Exception& e) {
    result.Failure = e.Message;
    return result;
  }
  result.Refusal = CheckDatabaseFile(copy);
  if (!result.Refusal.empty()) {
    ::unlink(copy.c_str());
    return result;
  }
  RestoreStage("copied");
  const String folder = FolderOf(Target);
  // The working database is kept under a second name until the connection
  // opens on the new one: a new one that does not open is replaced by it
  // again. A name that is taken (a database a failed replacement kept) is
  // left as it is.
  String kept;
  TConnectionPause pause(Connection);
  auto resumed = [&](const String& Failure) {
    const String reopen = pause.Resume();
    return reopen.empty() ? Failure : Failure + "\n数据库无法重新连接：" + reopen;
  };
  bool keeping = false;  // the working database is there and kept
  int code = 0;
  for (int n = 0; n < 100 && !keeping; ++n) {
    kept = CopyName(Target, ".kept-") + (n > 0 ? "-" + std::to_string(n) : std::string());
    if (::link(Target.c_str(), kept.c_str()) == 0) {
      keeping = true;
    } else if (errno == ENOENT) {
      break;  // no working database to keep
    } else if (errno != EEXIST) {
      // Where a file cannot have a second name, the working one moves aside.
      struct stat st {};
      if (::lstat(kept.c_str(), &st) == 0) continue;
      if (::rename(Target.c_str(), kept.c_str()) == 0) {
        keeping = true;
      } else if (errno != ENOENT) {
        code = errno;
        break;
      }
    }
  }
  // Every name taken: the working database is not given up unkept.
  if (!keeping && code == 0 && ::access(Target.c_str(), F_OK) == 0) code = EEXIST;
  if (!keeping && code != 0) {
    ::unlink(copy.c_str());
    result.Failure = resumed("无法保留现有数据库 " + Target + "：" + ErrnoText(code));
    return result;
  }
  RestoreStage("held");
  // The checked copy takes the working database's name in one rename.
  if (::rename(copy.c_str(), Target.c_str()) != 0) {
    code = errno;
    ::unlink(copy.c_str());
    if (keeping) ::rename(kept.c_str(), Target.c_str());
    result.Failure = resumed("无法替换 " + Target + "：" + ErrnoText(code));
    return result;
  }
  try {
    SyncFolder(folder);
  } catch (const Exception&) {
    // The rename is made; the disk has it at the latest when the system
    // next writes the folder out.
  }
  RestoreStage("replaced");
  const String refused = pause.Resume();
  if (refused.empty()) {
    if (keeping) ::unlink(kept.c_str());
    return result;
  }
  result.Failure = "新的数据库无法打开：" + refused;
  if (keeping && ::rename(kept.c_str(), Target.c_str()) == 0) {
    const String reopen = pause.Resume();
    if (!reopen.empty()) result.Failure += "\n数据库无法重新连接：" + reopen;
    return result;
  }
  result.Changed = true;
  if (keeping) result.Failure += "\n原数据库保存在：" + kept;
  return result;
}

void MakeBackupFolder(const String& Target) {
  const String folder = ExtractFilePath(Target);
  if (!folder.empty() && !DirectoryExists(folder) && ForceDirectories(folder))
    ::chmod(ExcludeTrailingPathDelimiter(folder).c_str(), 0700);
}

String BackupDatabaseFile(TADOConnection* Connection, const String& Source, const String& Target,
                          TCopyDamage* Damage) {
  // On the server: the server's own dump, made while the counters go on.
  if (IsServerConnection(Connection)) return BackupServerDatabase(Connection, Target);
  MakeBackupFolder(Target);
  // Marked as made after every backup before it, whatever the clock says,
  // and checked as the automatic backup's copy is.
  const std::uint32_t mark = NextMadeMark({FolderOf(Target), FolderOf(Source)}, Source);
  TCopyDamage damage;
  const String failure = CopyWithConnectionClosed(Connection, Source, Target, [&](const String& Copy) {
    if (!SetMadeMark(Copy, mark)) return "无法写入 " + Copy + "：" + ErrnoText(errno);
    return CheckBackupCopy(Copy, damage);
  });
  if (Damage) *Damage = damage;
  return failure;
}

// ---------------------------------------------------------------------------
// The automatic backup made while the program goes on

namespace {

// Why a step of the engine's copy into Copy failed with Code, in the
// system's words: the copy's connection holds no message of its own for
// it (its message is "not an error"), its file the system's error number.
String CopyStepErrorText(sqlite3* Copy, int Code) {
  int code = 0;
  if (Copy) sqlite3_file_control(Copy, "main", SQLITE_FCNTL_LAST_ERRNO, &code);
  if (code == EFBIG) return "文件超过系统允许的大小";
  if (code != 0) return ErrnoText(code);
  switch (Code & 0xFF) {
    case SQLITE_FULL: return "磁盘空间不足";
    case SQLITE_READONLY: return "磁盘为只读";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "没有权限";
    case SQLITE_NOMEM: return "内存不足";
    case SQLITE_CORRUPT: return "数据库文件已损坏";
    case SQLITE_IOERR: return "磁盘读写错误";
    default: return sqlite3_errstr(Code);
  }
}

}  // namespace

std::function<void(const String& Stage)> TBackgroundBackup::StageHook;

struct TBackgroundBackup::TState {
  TADOConnection* Connection = nullptr;
  sqlite3* Source = nullptr;
  sqlite3* Copy = nullptr;
  sqlite3_backup* Backup = nullptr;
  String Temp;
  Fd Out;  // the temporary file as it was made, kept open until synced
  std::thread Checker;
  std::atomic<bool> Stop{false};
  std::atomic<bool> Done{false};
  String Failure;  // written before Done is set
  TCopyDamage Damage;  // written before Done is set
  std::uint32_t Mark = 0;  // the copy's MadeMark
};

namespace {

// Never freed: a window freed after the program's statics (at its exit)
// still takes its backup off the list.
std::vector<TBackgroundBackup*>& RunningBackups() {
  static auto* running = new std::vector<TBackgroundBackup*>;
  return *running;
}

}  // namespace

TBackgroundBackup::TBackgroundBackup(TADOConnection* Connection, const String& Target)
    : F(std::make_unique<TState>()), FTarget(Target) {
  F->Connection = Connection;
  // A name of its own: 数据库备份 in the same minute copies to the same
  // target through <target>.tmp-<pid>, maybe while this copy is checked.
  F->Temp = CopyName(Target, ".auto.tmp-");
  RunningBackups().push_back(this);
  // On the server the dump is made by the server's client program, waited
  // for on the checking thread; Step only looks whether it is done.
  if (IsServerConnection(Connection)) {
    MakeBackupFolder(Target);
    F->Checker = std::thread([this, address = ServerAddressOf(Connection)] {
      F->Failure = DumpServerDatabase(address, FTarget, ".auto.tmp-", &F->Stop, ProgramTableNames());
      F->Done = true;
    });
    return;
  }
  TSqliteDatabase* engine = Connection && Connection->Connected() ? Connection->FileEngine() : nullptr;
  F->Source = engine ? engine->Handle() : nullptr;
  if (!F->Source) {
    Abandon("数据库没有连接");
    return;
  }
  MakeBackupFolder(Target);
  if (const char* database = sqlite3_db_filename(F->Source, "main"); database && *database) {
    F->Mark = NextMadeMark({FolderOf(Target), FolderOf(database)}, database);
    if (const String shortage = AutoBackupSpaceShortage(database, Target); !shortage.empty()) {
      Abandon(shortage);
      return;
    }
  }
  // The copy's file is made new here, never through a link or into a file
  // lying at its name; the engine then only opens that file.
  F->Out.fd = CreateNew(F->Temp);
  if (F->Out.fd < 0) {
    Abandon("无法创建 " + F->Temp + "：" + ErrnoText(errno));
    return;
  }
  if (sqlite3_open_v2(F->Temp.c_str(), &F->Copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
    {
    Abandon("无法打开 " + F->Temp + "：" + EngineErrorText(F->Copy));
    return;
  }
  struct stat made {}, opened {};
  if (::fstat(F->Out.fd, &made) != 0 || ::stat(F->Temp.c_str(), &opened) != 0 || made.st_dev != opened.st_dev ||
      made.st_ino != opened.st_ino)
    {
    Abandon("备份的临时文件被替换：" + F->Temp);
    return;
  }
  // The copy is synced once, whole, when complete; a journal beside it
  // would only be another file to leave behind.
  sqlite3_exec(F->Copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  F->Backup = sqlite3_backup_init(F->Copy, "main", F->Source, "main");
  if (!F->Backup) Abandon("无法开始备份：" + EngineErrorText(F->Copy));
}

TBackgroundBackup::~TBackgroundBackup() {
  if (!Finished()) Abandon("程序关闭，备份未完成");
  if (F->Checker.joinable()) F->Checker.join();
  std::erase(RunningBackups(), this);
}

void TBackgroundBackup::Abandon(const String& Why) {
  F->Stop = true;
  if (F->Backup) sqlite3_backup_finish(F->Backup);
  F->Backup = nullptr;
  if (F->Copy) sqlite3_close(F->Copy);
  F->Copy = nullptr;
  if (F->Checker.joinable()) {
    F->Checker.join();  // it removes its copy when stopped before the rename
    if (F->Done) return;
  }
  if (F->Out.fd >= 0) {
    F->Out.Release();
    ::unlink(F->Temp.c_str());
  }
  F->Failure = Why;
  F->Done = true;
}

void TBackgroundBackup::GiveUp() {
  if (!Finished()) Abandon("程序关闭，备份未完成");
}

void StopRunningBackups() {
  for (TBackgroundBackup* backup : std::vector<TBackgroundBackup*>(RunningBackups())) backup->GiveUp();
}

void TBackgroundBackup::AbandonCopyFrom(TADOConnection* Connection) {
  if (F->Backup && F->Connection == Connection) Abandon("数据库连接已关闭");
}

bool TBackgroundBackup::Finished() const { return F->Done; }

String TBackgroundBackup::Failure() const { return F->Done ? F->Failure : String(); }

TCopyDamage TBackgroundBackup::Damage() const { return F->Done ? F->Damage : TCopyDamage(); }

bool TBackgroundBackup::Step(int BudgetMs, const std::function<bool()>& Yield) {
  if (F->Done) return true;
  if (!F->Backup) return false;  // being checked, or dumped by the server
  // A connection closed (and opened again) meanwhile is no longer the one
  // the copy reads.
  TSqliteDatabase* engine = F->Connection->Connected() ? F->Connection->FileEngine() : nullptr;
  if (!engine || engine->Handle() != F->Source) {
    Abandon("数据库连接已关闭");
    return true;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BudgetMs);
  for (;;) {
    const int rc = sqlite3_backup_step(F->Backup, 64);
    if (rc == SQLITE_DONE) break;
    // A write of the program in progress: the copy goes on at the next step.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return false;
    if (rc != SQLITE_OK) {
      Abandon("写入失败 " + F->Temp + "：" + CopyStepErrorText(F->Copy, rc));
      return true;
    }
    if (std::chrono::steady_clock::now() >= until || (Yield && Yield())) return false;
  }
  const int rc = sqlite3_backup_finish(F->Backup);
  F->Backup = nullptr;
  if (rc != SQLITE_OK) {
    Abandon("写入失败 " + F->Temp + "：" + CopyStepErrorText(F->Copy, rc));
    return true;
  }
  sqlite3_close(F->Copy);
  F->Copy = nullptr;
  F->Checker = std::thread([this] { Check(); });
  return false;
}

void TBackgroundBackup::Check() {
  String failure;
  auto stage = [](const char* Name) {
    if (StageHook) StageHook(Name);
  };
  stage("copied");
  // Marked as made after every backup before it, whatever the clock says.
  if (F->Mark != 0 && !SetMadeMark(F->Out.fd, F->Mark)) failure = "无法写入磁盘 " + F->Temp + "：" + ErrnoText(errno);
  if (failure.empty()) {
    // The copy goes to the disk while it is checked (the check reads what
    // the system holds of the file, written or not); it counts only once
    // both are done.
    int syncError = 0;
    std::thread sync([&] {
      if (::fsync(F->Out.fd) != 0 || F->Out.Release() != 0) syncError = errno;
    });
    tCheckStopped = &F->Stop;
    const String refusal = CheckBackupCopy(F->Temp, F->Damage);
    tCheckStopped = nullptr;
    sync.join();
    if (syncError != 0) failure = "无法写入磁盘 " + F->Temp + "：" + ErrnoText(syncError);
    else if (F->Stop) failure = "程序关闭，备份未完成";
    else if (!refusal.empty()) failure = "复制的文件无效：" + refusal;
  }
  if (failure.empty()) {
    stage("checked");
    if (F->Stop) failure = "程序关闭，备份未完成";
    else if (::rename(F->Temp.c_str(), FTarget.c_str()) != 0) failure = "无法替换 " + FTarget + "：" + ErrnoText(errno);
  }
  if (failure.empty()) {
    try {
      SyncFolder(FolderOf(FTarget));
    } catch (const Exception&) {
      // The rename is made; the disk has it when the folder is next written.
    }
  } else {
    ::unlink(F->Temp.c_str());
  }
  F->Failure = failure;
  F->Done = true;
}

namespace {

void AbandonBackupsOn(TADOConnection* Connection) {
  for (TBackgroundBackup* backup : std::vector<TBackgroundBackup*>(RunningBackups()))
    backup->AbandonCopyFrom(Connection);
}

}  // namespace

// ---------------------------------------------------------------------------
// The backups kept, and the free space beside them

std::vector<String> BackupsNoLongerKept(const std::vector<String>& Names, const String& DBName) {
  // By the names alone: no file is dated after the last day there is.
  std::vector<TBackupFile> files;
  for (const String& name : Names) files.push_back({name, 0});
  return BackupsNoLongerKept(files, DBName, EncodeDate(9999, 12, 31), String());
}

namespace {

// Of Ranked (RankByMaking's), those the rule of days and months no longer
// keeps: the newest of each of the seven latest days and of each of the
// twelve latest months that have one stay, one whose two times agree
// before one whose do not (named by a wrong clock, copied there by hand);
// so do Newest and every file that cannot be placed (made after this
// clock's time), which takes no day's place.
std::vector<String> NotKeptByDaysAndMonths(std::vector<TMadeRank> Ranked, const String& Newest) {
  std::erase_if(Ranked, [](const TMadeRank& r) { return !r.Placed; });
  const auto day = [](const TMadeRank& r) { return FormatDateTime("yyyymmdd", r.Made); };
  std::stable_sort(Ranked.begin(), Ranked.end(), [&](const TMadeRank& a, const TMadeRank& b) {
    const String da = day(a), db = day(b);
    if (da != db) return da > db;
    return a.Agrees && !b.Agrees;
  });
  std::vector<String> days, months, removed;
  for (const TMadeRank& backup : Ranked) {
    bool kept = backup.Name == Newest;
    const String d = day(backup);
    const String month = d.substr(0, 6);
    if (days.size() < 7 && std::find(days.begin(), days.end(), d) == days.end()) {
      days.push_back(d);
      kept = true;
    }
    if (months.size() < 12 && std::find(months.begin(), months.end(), month) == months.end()) {
      months.push_back(month);
      kept = true;
    }
    if (!kept) removed.push_back(backup.Name);
  }
  return removed;
}

}  // namespace

std::vector<String> BackupsNoLongerKept(const std::vector<TBackupFile>& Files, const String& DBName, TDateTime Now,
                                        const String& Newest) {
  // Only the backups the program names; each by when it was made
  // (RankByMaking).
  std::vector<TBackupFile> backups;
  for (TBackupFile file : Files) {
    if (BackupStamp(file.Name, DBName).empty()) continue;
    file.Named = NamedTime(file.Name, DBName);
    if (file.Named.Val != 0) backups.push_back(file);
  }
  return NotKeptByDaysAndMonths(RankByMaking(backups, Now), Newest);
}

std::vector<String> RemoveOldBackups(const String& Folder, const String& DBName, const String& Newest) {
  const String folder = IncludeTrailingPathDelimiter(Folder);
  std::vector<String> removed;
  for (const String& name : BackupsNoLongerKept(DatabaseFilesIn(Folder, DBName), DBName, Now(), Newest))
    if (::unlink((folder + name).c_str()) == 0) removed.push_back(name);
  return removed;
}

TAutoBackupDue AutoBackupDue(bool Enabled, const String& Stored, int Days, TDateTime Now) {
  TAutoBackupDue due;
  if (!Enabled) return due;
  TDateTime last;
  if (!TryStrToDateTime(Stored, last)) return due;
  if (DateOf(last).Val > DateOf(Now).Val) {
    due.Due = true;
    due.Told = "上次自动备份的时间 " + Stored + " 晚于现在的时间 " + FormatDateTime("yyyy-mm-dd hh:nn", Now) +
               "（电脑的时钟曾经不对），仍然备份。";
    return due;
  }
  due.Due = Now.Val - last.Val > Days;
  return due;
}

std::function<bool(const String& Folder, unsigned long long& Free)> FreeSpaceQuery =
    [](const String& Folder, unsigned long long& Free) {
      struct statvfs st {};
      if (::statvfs(Folder.c_str(), &st) != 0) return false;
      Free = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
      return true;
    };

unsigned long long FreeSpaceMargin(const String& File) {
  struct stat st {};
  const unsigned long long size = ::stat(File.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
  return std::max(3 * size, 1ULL << 30);
}

String LowDiskWarning(const String& File) {
  unsigned long long free = 0;
  if (!FreeSpaceQuery || !FreeSpaceQuery(FolderOf(File), free)) return String();
  const unsigned long long margin = FreeSpaceMargin(File);
  if (free >= margin) return String();
  const auto mb = [](unsigned long long bytes) { return std::to_string(bytes >> 20); };
  return "数据库所在的磁盘只剩 " + mb(free) + " MB 可用空间（应至少保留 " + mb(margin) +
         " MB）。\n磁盘满后将无法保存任何营业数据。\n请把 Backup 文件夹中不需要的备份复制到别处后删除，或清理磁盘。";
}

unsigned long long AutoBackupReserve(const String& Database) {
  struct stat st {};
  const unsigned long long size =
      ::stat(Database.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
  return std::max(size, 256ULL << 20);
}

String AutoBackupSpaceShortage(const String& Database, const String& Backup) {
  unsigned long long free = 0;
  if (!FreeSpaceQuery || !FreeSpaceQuery(FolderOf(Backup), free)) return String();
  struct stat st {};
  const unsigned long long size =
      ::stat(Database.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
  const unsigned long long reserve = AutoBackupReserve(Database);
  if (free >= size + reserve) return String();
  // What is needed rounded up, what is there rounded down.
  const auto up = [](unsigned long long bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
  return "磁盘空间不足：备份需要 " + up(size) + " MB，备份后还应留出 " + up(reserve) + " MB 给营业数据，磁盘只有 " +
         std::to_string(free >> 20) + " MB 可用空间";
}
