#include "UDatabaseFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "db/ADODB.h"
#include "rtl/SysUtils.h"
#include "shell/ShellApi.h"

namespace {

// The tables a database must hold before it may replace the working one.
const char* const kRequiredTables[] = {
    "OrderInfo",  "OrderList",   "OrderListSet", "OrderTable",  "Menu",        "MenuType",
    "SetMenu",    "SetMenuList", "Employee",     "MemberInfo",  "MemberRec",   "SysConfigure",
    "TableInfo",  "ShiftInfo",   "PubSystemLog", "BaseSysPowerDefine", "PubSysGroupPowerManage",
    "PubUserPowerManage", "TakenIncomTable", "PrinterInfo"};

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

}  // namespace

void SafeCopyFile(const String& Source, const String& Target) {
  Fd in;
  in.fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) Fail("无法打开", Source, errno);
  String folder = ExtractFilePath(Target);
  if (folder.empty()) folder = "./";
  const String temp = folder + ExtractFileName(Target) + ".tmp-" + std::to_string(::getpid());
  Fd out;
  out.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out.fd < 0) Fail("无法创建", temp, errno);
  try {
    CopyContents(in.fd, out.fd, Source, temp);
    if (::fsync(out.fd) != 0) Fail("无法写入磁盘", temp, errno);
    if (out.Release() != 0) Fail("无法写入磁盘", temp, errno);
    if (::rename(temp.c_str(), Target.c_str()) != 0) Fail("无法替换", Target, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // The new name is on the disk once the folder is synced.
  Fd dir;
  dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0 && ::fsync(dir.fd) != 0) Fail("无法写入磁盘", folder, errno);
}

String CheckDatabaseFile(const String& File) {
  if (!FileExists(File)) return "文件不存在：" + File;
  sqlite3* db = nullptr;
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return "无法打开数据库文件：" + File;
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
  if (!scalar("PRAGMA integrity_check", result)) return "不是有效的数据库文件：" + result;
  if (result != "ok") return "数据库文件已损坏：" + result;
  for (const char* table : kRequiredTables) {
    if (!scalar(String("select count(*) from sqlite_master where type='table' and name='") + table +
                    "' collate nocase",
                result))
      return "不是有效的数据库文件：" + result;
    if (result != "1") return String("不是本系统的数据库文件（缺少数据表 ") + table + "）";
  }
  return String();
}

String CopyWithConnectionClosed(TADOConnection* Connection, const String& Source, const String& Target) {
  String error;
  // The lists the windows show (the cashier window's dishes and held bills
  // among them): opened again on their record once the copy is done.
  std::vector<std::pair<TCustomADODataSet*, int>> open;
  if (Connection) {
    for (int i = 0; i < Connection->DataSetCount(); ++i) {
      TCustomADODataSet* set = Connection->DataSets(i);
      if (set->Active()) open.emplace_back(set, set->RecNo());
    }
    Connection->Close();
  }
  try {
    SafeCopyFile(Source, Target);
  } catch (const Exception& e) {
    error = e.Message;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (Connection) {
    try {
      Connection->Open();
    } catch (const Exception& e) {
      error += (error.empty() ? "" : "\n") + String("数据库无法重新连接：") + e.Message;
    }
  }
  if (Connection && Connection->Connected()) {
    for (const auto& [set, recNo] : open) {
      try {
        set->Open();
        if (recNo > 1 && recNo <= set->RecordCount()) set->SetRecNo(recNo);
      } catch (...) {
        // A list that cannot be read again stays closed, as before the copy.
      }
    }
  }
  return error;
}
