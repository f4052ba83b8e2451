#include "SqliteEngine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <iterator>
#include <string_view>
#include <limits>
#include <mutex>
#include <cmath>
#include <cstring>
#include <deque>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ADODB.h"
#include "DbText.h"
#include "JetSql.h"
#include "rtl/PlainFile.h"
#include "rtl/SysUtils.h"
#include "shell/LockHolder.h"

namespace {

// The engine's own open of every file (the database, its journal, its log
// and the log's index, the folder it syncs): it never waits (a FIFO or a
// device at the name would hold it for ever, the program's start with it)
// and opens only a plain file or a folder (and the system's source of
// random bytes, which the engine reads for its names); anything else is
// refused as a file that cannot be opened (ENXIO). The check is made on
// what was opened, so nothing put at the name meanwhile slips through.
int OpenPlainFileOrFolder(const char* Path, int Flags, int Mode) {
  int fd;
  while ((fd = ::open(Path, Flags | O_NONBLOCK, Mode)) < 0 && errno == EINTR) {
  }
  if (fd < 0) return fd;
  struct stat st {};
  const bool random = std::strcmp(Path, "/dev/urandom") == 0 && (Flags & O_ACCMODE) == O_RDONLY;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || (random && S_ISCHR(st.st_mode)))) {
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  if ((Flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Put in place as the program loads, before any file is opened by the
// engine (its default file system layer allows the change only then).
[[maybe_unused]] const bool kEngineOpensPlainFilesOnly = [] {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  return vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall &&
         vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenPlainFileOrFolder)) == SQLITE_OK;
}();

}  // namespace

std::vector<String> EngineFilesBeside(const String& File) {
  char resolved[PATH_MAX];
  const String base = ::realpath(File.c_str(), resolved) ? String(resolved) : File;
  return {base + "-journal", base + "-wal", base + "-shm"};
}

String NotPlainEngineFile(const String& File) {
  struct stat st {};
  if (::stat(File.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return File;
  for (const String& name : EngineFilesBeside(File))
    if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return name;
  return String();
}

namespace {

String Lower(const String& s) { return dbtext::Lower(s); }

String QuoteIdent(const String& name) { return dbtext::Enclosed(name, '"'); }

String QuoteText(const String& s) { return dbtext::Enclosed(s, '\''); }

String ValueText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? String(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v))) : String();
}

void ResultText(sqlite3_context* ctx, const String& s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// --- Jet functions -------------------------------------------------------

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  String s = ValueText(argv[0]);
  sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
  ResultText(ctx, s.substr(0, dbtext::CharOffset(s, static_cast<std::size_t>(n))));
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  String s = ValueText(argv[0]);
  sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
  std::size_t len = dbtext::CharLength(s);
  std::size_t from = static_cast<std::size_t>(n) >= len ? 0 : len - static_cast<std::size_t>(n);
  ResultText(ctx, s.substr(dbtext::CharOffset(s, from)));
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  String s = ValueText(argv[0]);
  sqlite3_int64 start = sqlite3_value_int64(argv[1]);
  if (start < 1) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
  std::size_t b = dbtext::CharOffset(s, static_cast<std::size_t>(start - 1));
  std::size_t e = s.size();
  if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
    sqlite3_int64 len = sqlite3_value_int64(argv[2]);
    if (len < 0) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    e = dbtext::CharOffset(s, static_cast<std::size_t>(start - 1 + len));
  }
  ResultText(ctx, b >= e ? String() : s.substr(b, e - b));
}

// The shortest text that reads back as the number, written out in full
// from 1e-4 up to below 1e15 and with an exponent of two digits or more
// otherwise ("1e-05", "1.5e+20"): as the server writes a double, so that Len
// gives a number the same length on both engines.
String ShortestNumberText(double d) {
  if (d == 0) return "0";
  if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (exponent < -4 || exponent >= 15) return buf;
  std::snprintf(buf, sizeof buf, "%.*f", std::max(digits - 1 - exponent, 0), d);
  return buf;
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    // Money and other fractions are kept as doubles: their length is that
    // of the number written shortest (12.5 not "12.5000", 12 not "12.0").
    case SQLITE_FLOAT:
      return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(ShortestNumberText(sqlite3_value_double(argv[0])).size()));
    default: sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(dbtext::CharLength(ValueText(argv[0]))));
  }
}

void FnUCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, dbtext::Upper(ValueText(argv[0])));
}

void FnLCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, dbtext::Lower(ValueText(argv[0])));
}

bool Truth(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    default: {
      String s = ValueText(v);
      if (dbtext::EqualNoCase(s, "true")) return true;
      double d;
      return dbtext::ParseNumber(s, d) && d != 0;
    }
  }
}

void FnIIf(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, Truth(argv[0]) ? argv[1] : argv[2]);
}

void FnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    default: {
      double d = sqlite3_value_double(argv[0]);
      double f = std::floor(d);
      if (std::fabs(f) < 9e18) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(f));
      return sqlite3_result_double(ctx, f);
    }
  }
}

void FnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  String s = ValueText(argv[0]);
  double d = 0;
  if (!dbtext::ParseNumber(s, d, false)) d = 0;
  if (d == std::trunc(d) && std::fabs(d) < 9e18) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  sqlite3_result_double(ctx, d);
}

// The functions of numbers the program added (RegisterSqlNumberFunction).
struct TNumberFunction {
  String Name;
  int Args;
  TSqlNumberFunction Call;
};

// Kept in a deque: each one's place is the engine's pointer to it.
std::deque<TNumberFunction>& NumberFunctions() {
  static std::deque<TNumberFunction> functions;
  return functions;
}

void FnNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const auto* f = static_cast<const TNumberFunction*>(sqlite3_user_data(ctx));
  std::vector<double> args(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    args[static_cast<std::size_t>(i)] = sqlite3_value_double(argv[i]);
  }
  sqlite3_result_double(ctx, f->Call(args.data(), argc));
}

double LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return dbtext::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void FnDate(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, dbtext::FormatDateTimeText(std::floor(LocalNow()))); }

// A stored date as a dataset reads it (JetValue): text through the date
// parser, numbers as they are, NULL for anything else. Written rows are
// found again by it, so that a date stored as text ('2026-01-01') compares
// as the date it was read as.
void FnJetDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      double dt = 0;
      if (t && dbtext::ParseDateTime(std::string_view(t, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))), dt)) {
        sqlite3_result_double(ctx, dt);
        return;
      }
      break;
    }
    default: break;
  }
  sqlite3_result_null(ctx);
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
  double now = LocalNow();
  int y, m, d, hh, nn, ss, ms;
  dbtext::DecodeDateTime(now, y, m, d, hh, nn, ss, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  ResultText(ctx, buf);
}

void FnTime(sqlite3_context* ctx, int, sqlite3_value**) {
  double now = LocalNow();
  int y, m, d, hh, nn, ss, ms;
  dbtext::DecodeDateTime(now, y, m, d, hh, nn, ss, ms);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, nn, ss);
  ResultText(ctx, buf);
}

// Jet's Format of a number: the named formats, and patterns of 0 # , . in
// which a '%' shows the value times 100.
String FormatNumber(double v, const String& fmt) {
  String f = fmt;
  if (dbtext::EqualNoCase(f, "Fixed")) f = "0.00";
  else if (dbtext::EqualNoCase(f, "Standard")) f = "#,##0.00";
  else if (dbtext::EqualNoCase(f, "Percent")) f = "0.00%";
  else if (dbtext::EqualNoCase(f, "General Number")) return dbtext::FloatText(v);
  if (f.find('%') != String::npos) v *= 100;
  return FormatFloat(f, v);
}

String FormatDate(double dt, const String& f) {
  int y, m, d, hh, nn, ss, ms;
  dbtext::DecodeDateTime(dt, y, m, d, hh, nn, ss, ms);
  String out;
  bool lastWasHour = false;
  char buf[16];
  for (std::size_t i = 0; i < f.size();) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    std::size_t run = 1;
    while (i + run < f.size() && std::tolower(static_cast<unsigned char>(f[i + run])) == c) ++run;
    if (f[i] == '"') {
      std::size_t close = f.find('"', i + 1);
      if (close == String::npos) close = f.size();
      out += f.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    switch (c) {
      case 'y':
        std::snprintf(buf, sizeof buf, run >= 4 ? "%04d" : "%02d", run >= 4 ? y : y % 100);
        out += buf;
        break;
      case 'm': {
        // After an hour, or before seconds, "m" counts minutes.
        std::size_t next = f.find_first_not_of(" :", i + run);
        bool minutes = lastWasHour || (next != String::npos && std::tolower(static_cast<unsigned char>(f[next])) == 's');
        int value = minutes ? nn : m;
        std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", value);
        out += buf;
        break;
      }
      case 'd': std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", d); out += buf; break;
      case 'h': std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", hh); out += buf; break;
      case 'n': std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", nn); out += buf; break;
      case 's': std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", ss); out += buf; break;
      default: out += f.substr(i, run); break;
    }
    if (c != ' ' && c != ':') lastWasHour = c == 'h';
    i += run;
  }
  return out;
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  String fmt = argc > 1 ? ValueText(argv[1]) : String();
  int type = sqlite3_value_type(argv[0]);
  if (fmt.empty()) return ResultText(ctx, ValueText(argv[0]));
  bool dateFormat = fmt.find_first_of("0#") == String::npos &&
                    fmt.find_first_of("yYdDhHnNsSmM") != String::npos &&
                    !dbtext::EqualNoCase(fmt, "Fixed") && !dbtext::EqualNoCase(fmt, "Standard") &&
                    !dbtext::EqualNoCase(fmt, "Percent");
  if (dateFormat) {
    double dt;
    if (type == SQLITE_TEXT) {
      if (!dbtext::ParseDateTime(ValueText(argv[0]), dt)) return ResultText(ctx, ValueText(argv[0]));
    } else {
      dt = sqlite3_value_double(argv[0]);
    }
    if (dbtext::EqualNoCase(fmt, "Short Date")) fmt = "yyyy-mm-dd";
    else if (dbtext::EqualNoCase(fmt, "Long Time")) fmt = "hh:nn:ss";
    return ResultText(ctx, FormatDate(dt, fmt));
  }
  double v;
  if (type == SQLITE_TEXT) {
    if (!dbtext::ParseNumber(ValueText(argv[0]), v)) return ResultText(ctx, ValueText(argv[0]));
  } else {
    v = sqlite3_value_double(argv[0]);
  }
  ResultText(ctx, FormatNumber(v, fmt));
}

// The column rules: jet_column_rule('table', NEW.a, NEW.b, ...) with the
// columns in the order the connection recorded their rules.
void FnColumnRule(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* db = static_cast<TSqliteDatabase*>(sqlite3_user_data(ctx));
  String table = ValueText(argv[0]);
  auto it = db->ColumnRules.find(dbtext::Lower(table));
  if (it == db->ColumnRules.end()) return sqlite3_result_null(ctx);
  const auto& rules = it->second;
  for (int i = 1; i < argc && static_cast<std::size_t>(i - 1) < rules.size(); ++i) {
    const auto& rule = rules[static_cast<std::size_t>(i - 1)];
    int type = sqlite3_value_type(argv[i]);
    if (rule.Width > 0 && type == SQLITE_TEXT) {
      const unsigned char* t = sqlite3_value_text(argv[i]);
      std::string_view s(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
      if (dbtext::CharLength(s) > static_cast<std::size_t>(rule.Width)) {
        String msg = "The field '" + table + "." + rule.Name +
                     "' is too small to accept the amount of data you attempted to add. "
                     "Try inserting or pasting less data.";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
      }
    }
    if (rule.Ranged && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
      double v = sqlite3_value_double(argv[i]);
      if (v < static_cast<double>(rule.Lo) || v > static_cast<double>(rule.Hi)) {
        String msg = "Overflow: the value of field '" + table + "." + rule.Name + "' must lie between " +
                     std::to_string(rule.Lo) + " and " + std::to_string(rule.Hi) + ".";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
      }
    }
  }
  sqlite3_result_null(ctx);
}

}  // namespace

namespace {
// The engines of this process with a file open, to be read through.
std::mutex& HeldMutex() {
  static std::mutex m;
  return m;
}
std::vector<TSqliteDatabase*>& Held() {
  static std::vector<TSqliteDatabase*> held;
  return held;
}
}  // namespace

std::optional<bool> ReadHeldDatabaseFile(dev_t Device, ino_t Inode, void* Buffer, int Bytes, std::int64_t Offset) {
  std::lock_guard<std::mutex> lock(HeldMutex());
  for (TSqliteDatabase* engine : Held()) {
    if (!engine->Db || engine->FDevice != Device || engine->FInode != Inode) continue;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(engine->Db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
      return false;
    return file->pMethods->xRead(file, Buffer, Bytes, Offset) == SQLITE_OK;
  }
  return std::nullopt;
}

TSqliteDatabase::~TSqliteDatabase() { Close(); }

String TSqliteDatabase::Translate(const String& jet) const { return JetToSqlite(jet); }
String TSqliteDatabase::QuoteName(const String& name) const { return QuoteIdent(name); }

std::unique_ptr<TDbStatement> TSqliteDatabase::NewStatement(const String& sql) { return Prepare(sql); }

String TSqliteDatabase::KeyTerm(const String& quotedColumn, TJetKind kind, bool) const {
  // A date is compared as it was read, not as the text it is written back
  // as: the column may hold it as other text or as a number.
  if (kind == TJetKind::DateTime) return "jet_datetime(" + quotedColumn + ") IS ?";
  return quotedColumn + " IS ?";
}

String TSqliteDatabase::ReadBackSql(const String& columns, const String& quotedTable) const {
  return "SELECT " + columns + " FROM " + quotedTable + " WHERE rowid = ?";
}

std::vector<TDbIndexInfo> TSqliteDatabase::Indexes(const String& table) {
  std::vector<TDbIndexInfo> out;
  auto list = Prepare("PRAGMA index_list(" + QuoteIdent(table) + ")");
  while (list->Step()) {
    TDbIndexInfo index;
    index.Name = list->ColumnText(1);
    index.Unique = list->ColumnInt(2) != 0;
    index.Primary = list->ColumnText(3) == "pk";
    out.push_back(std::move(index));
  }
  for (TDbIndexInfo& index : out) {
    // The key columns, and which of them compare text without regard to
    // case (the collation the index or its column gives them).
    auto info = Prepare("PRAGMA index_xinfo(" + QuoteIdent(index.Name) + ")");
    while (info->Step()) {
      if (info->ColumnInt(5) == 0) continue;
      index.Fields += (index.Fields.empty() ? "" : ";") + info->ColumnText(2);
      if (dbtext::EqualNoCase(info->ColumnText(4), "NOCASE"))
        index.CaseInsFields += (index.CaseInsFields.empty() ? "" : ";") + info->ColumnText(2);
    }
  }
  return out;
}

void TSqliteDatabase::NoteLostTransaction() const {
  if (FLevel > 0 && Db && sqlite3_get_autocommit(Db)) FLost = true;
}

void TSqliteDatabase::CheckNotLost() const {
  if (FLost) throw EDatabaseError("The transaction was rolled back after an earlier error");
}

String TSqliteDatabase::InUseText() const {
  return "数据库文件“" + FPath + "”正被" + LockHolderText(FPath) + "使用，现在不能使用。";
}

void TSqliteDatabase::RaiseError(const String& context) const {
  NoteLostTransaction();
  String msg = Db ? sqlite3_errmsg(Db) : "The database is not open";
  int code = Db ? sqlite3_errcode(Db) : 0;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) msg = InUseText();
  if (!context.empty()) msg = context + ": " + msg;
  throw EDatabaseError(msg);
}

void TSqliteDatabase::Open(const String& path, bool exclusive) {
  Close();
  FPath = path;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw EDatabaseError("Could not find file '" + path + "'.");
  if (const String refused = NotPlainEngineFile(path); !refused.empty())
    throw EDatabaseError(NotAPlainFileText(refused));
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    String msg = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    throw EDatabaseError("Cannot open database '" + path + "': " + msg);
  }
  Db = db;
  // Rows kept from the file open before are not this file's.
  Unsettled();
  sqlite3_set_authorizer(Db, &TSqliteDatabase::Authorize, this);
  sqlite3_rollback_hook(Db, &TSqliteDatabase::RolledBack, this);
  sqlite3_commit_hook(Db, &TSqliteDatabase::Committed, this);
  try {
    sqlite3_busy_timeout(Db, 100);
    sqlite3_extended_result_codes(Db, 0);
    Execute("PRAGMA synchronous=FULL");
    if (exclusive) {
      Execute("PRAGMA locking_mode=EXCLUSIVE");
      // Takes the lock now; in exclusive locking mode it is kept until Close.
      // Another process's short read is waited for, as the start's check
      // waits for it.
      sqlite3_busy_timeout(Db, kShortReadWaitMs);
      Execute("BEGIN EXCLUSIVE");
      Execute("COMMIT");
      sqlite3_busy_timeout(Db, 100);
      FExclusive = true;
    }
    // Reading the schema also fails now, not later, when another process holds the file.
    {
      auto check = Prepare("PRAGMA journal_mode=DELETE");
      while (check->Step()) {
      }
    }
    {
      auto enc = Prepare("PRAGMA encoding");
      FUtf8 = enc->Step() && enc->ColumnText(0) == "UTF-8";
    }
    RegisterFunctions();
    InstallRules();
  } catch (...) {
    sqlite3_close(Db);
    Db = nullptr;
    throw;
  }
  FDevice = st.st_dev;
  FInode = st.st_ino;
  std::lock_guard<std::mutex> lock(HeldMutex());
  Held().push_back(this);
}

void TSqliteDatabase::Close() {
  if (!Db) return;
  {
    std::lock_guard<std::mutex> lock(HeldMutex());
    std::erase(Held(), this);
  }
  // Statements left unfinalized would keep the file (and its lock) open.
  FKept.clear();
  FSchemaVersion.reset();
  FBegin.reset();
  FCommit.reset();
  FKeptSchema = -1;
  FKeptWriting = false;
  FDataVersion.reset();
  FSeenDataVersion = -1;
  FWritten.clear();
  Unsettled();
  sqlite3_close_v2(Db);
  Db = nullptr;
  FExclusive = false;
  FLevel = 0;
  FSavepoint = 0;
  FLost = false;
  FTables.clear();
  FTablesRead = false;
  ColumnRules.clear();
}

int TSqliteDatabase::Execute(const String& sql) {
  if (!Db) throw EDatabaseError("The database is not open");
  CheckNotLost();
  char* err = nullptr;
  int rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    NoteLostTransaction();
    String msg = err ? err : sqlite3_errmsg(Db);
    sqlite3_free(err);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) msg = InUseText();
    throw EDatabaseError(msg);
  }
  return sqlite3_changes(Db);
}

sqlite3_stmt* TSqliteDatabase::PrepareUse(const char* sql, int bytes, const char** tail, TStatementUse& Use) {
  sqlite3_stmt* stmt = nullptr;
  FPreparing = &Use;
  const int rc = sqlite3_prepare_v2(Db, sql, bytes, &stmt, tail);
  FPreparing = nullptr;
  if (rc != SQLITE_OK) RaiseError();
  return stmt;
}

std::unique_ptr<TSqliteStatement> TSqliteDatabase::Prepare(const String& sql) {
  if (!Db) throw EDatabaseError("The database is not open");
  const char* tail = nullptr;
  TStatementUse use;
  sqlite3_stmt* stmt = PrepareUse(sql.c_str(), static_cast<int>(sql.size()), &tail, use);
  if (!stmt) throw EDatabaseError("Command text does not contain a statement");
  auto st = std::make_unique<TSqliteStatement>(this, stmt);
  st->Reads = std::move(use.Reads);
  st->Writes = std::move(use.Writes);
  st->Opaque = use.Opaque || st->Reads.empty();
  return st;
}

// --- what statements read and write ------------------------------------------

int TSqliteDatabase::Authorize(void* Self, int Action, const char* A, const char* B, const char*, const char*) {
  auto* self = static_cast<TSqliteDatabase*>(Self);
  TStatementUse* use = self->FPreparing;
  auto add = [](std::vector<String>& list, const char* name) {
    const String n = Lower(name ? name : "");
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  };
  switch (Action) {
    case SQLITE_READ:
      if (use) add(use->Reads, A);
      break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      // Marked now as well: a text run at once (sqlite3_exec, a statement
      // compiled anew inside a step) has no statement to remember it by.
      self->TableWritten(Lower(A ? A : ""));
      if (use) add(use->Writes, A);
      break;
    case SQLITE_FUNCTION: {
      const String name = Lower(B ? B : "");
      static const char* const steady[] = {
          "like", "glob", "lower", "upper", "length", "substr", "substring", "trim", "ltrim", "rtrim", "replace",
          "instr", "abs", "round", "coalesce", "ifnull", "nullif", "iif", "typeof", "min", "max", "sum", "count",
          "avg", "total", "group_concat", "hex", "quote", "char", "unicode", "likely", "unlikely", "printf"};
      const bool known = std::find(std::begin(steady), std::end(steady), name) != std::end(steady) ||
                         std::find(self->FDeterministic.begin(), self->FDeterministic.end(), name) !=
                             self->FDeterministic.end();
      if (use && !known) use->Opaque = true;
      break;
    }
    case SQLITE_SELECT:
    case SQLITE_PRAGMA:
    case SQLITE_RECURSIVE:
      break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      // A rollback puts rows back without a write to mark them by.
      if (A && Lower(A) == "rollback") self->Unsettled();
      break;
    default:
      // Schema changes, attachments and the like: anything may differ now.
      self->Unsettled();
      if (use) use->Opaque = true;
      break;
  }
  return SQLITE_OK;
}

void TSqliteDatabase::RolledBack(void* Self) {
  auto* self = static_cast<TSqliteDatabase*>(Self);
  ++self->FWritesEnded;
  self->Unsettled();
}

int TSqliteDatabase::Committed(void* Self) {
  ++static_cast<TSqliteDatabase*>(Self)->FWritesEnded;
  return 0;
}

void TSqliteDatabase::TableWritten(const String& LowerName) { FWritten[LowerName] = ++FSerial; }

void TSqliteDatabase::NoteWrites(const std::vector<String>& Tables) {
  for (const String& t : Tables) TableWritten(t);
}

std::int64_t TSqliteDatabase::ReadingStamp(const TSqliteStatement& Stmt) { return ReadingStamp(Stmt.Reads, Stmt.Opaque); }

std::int64_t TSqliteDatabase::ReadingStamp(const std::vector<String>& Reads, bool Opaque) {
  if (!Db || Opaque) return -1;
  // Commits of other connections show in the file's data version (while the
  // file is held exclusively there are none).
  if (!FExclusive) {
    if (!FDataVersion) FDataVersion = Prepare("PRAGMA data_version");
    FDataVersion->Reset();
    const std::int64_t version = FDataVersion->Step() ? FDataVersion->ColumnInt(0) : -1;
    FDataVersion->Reset();
    if (version != FSeenDataVersion) {
      FSeenDataVersion = version;
      Unsettled();
    }
  }
  std::int64_t stamp = FEverything;
  for (const String& t : Reads) {
    auto it = FWritten.find(t);
    if (it != FWritten.end()) stamp = std::max(stamp, it->second);
  }
  return stamp;
}

TSqliteStatement& TSqliteDatabase::PrepareKept(const String& sql, bool Unbind) {
  if (!Db) throw EDatabaseError("The database is not open");
  // A statement's columns are those of the schema it was prepared on: once a
  // table or view is made, changed or dropped (here or by another
  // connection), every kept statement is prepared anew. Texts holding values
  // (an order id) come and go, so the store is emptied when it grows large.
  constexpr std::size_t KeptLimit = 64;
  // While one write transaction lasts no other connection can change the
  // file, and this one's own schema changes pass the authorizer (which
  // marks everything unsettled): the version read in it still holds.
  // A file held exclusively is changed by no other connection at any time.
  const bool writing = sqlite3_txn_state(Db, "main") == SQLITE_TXN_WRITE;
  const bool known = FKeptSchema >= 0 && FKeptEverything == FEverything &&
                     (FExclusive || (writing && FKeptWriting && FKeptWritesEnded == FWritesEnded));
  std::int64_t schema = FKeptSchema;
  if (!known) {
    if (!FSchemaVersion) FSchemaVersion = Prepare("PRAGMA schema_version");
    FSchemaVersion->Reset();
    schema = FSchemaVersion->Step() ? FSchemaVersion->ColumnInt(0) : 0;
    FSchemaVersion->Reset();
    FKeptWriting = writing;
    FKeptWritesEnded = FWritesEnded;
    FKeptEverything = FEverything;
  }
  if (schema != FKeptSchema || FKept.size() >= KeptLimit) {
    FKept.clear();
    FKeptSchema = schema;
  }
  auto it = FKept.find(sql);
  if (it == FKept.end()) return *FKept.emplace(sql, Prepare(sql)).first->second;
  it->second->Reset();
  if (Unbind) it->second->ClearBindings();
  return *it->second;
}

namespace {

// SQLite gives a column the text affinity only when its declared type names
// CHAR, CLOB or TEXT (and not INT); other names (MEMO, NOTE, STRING ...)
// give it the numeric affinity, which stores a text that reads as a number
// as that number: "07" would come back "7", " 12 " "12", "1e3" "1000".
bool HasTextAffinity(const String& upperType) {
  auto has = [&](const char* w) { return upperType.find(w) != String::npos; };
  return !has("INT") && (has("CHAR") || has("CLOB") || has("TEXT"));
}

// The words of a column definition that end its type name.
bool EndsTypeName(const String& upperWord) {
  static const char* const words[] = {"CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
                                      "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS"};
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return upperWord == w; });
}

// A piece of a statement: a word (bare, or quoted as a name), a quoted
// text, or one other character. Blanks and comments are skipped.
struct TDdlToken {
  enum { Word, Name, Text, Other } Kind;
  std::size_t Begin, End;
};

std::vector<TDdlToken> DdlTokens(const String& sql) {
  std::vector<TDdlToken> out;
  const std::size_t n = sql.size();
  std::size_t i = 0;
  auto closing = [&](std::size_t from, char close) {
    std::size_t k = from + 1;
    while (k < n) {
      if (sql[k] == close) {
        if (close != ']' && k + 1 < n && sql[k + 1] == close) {
          k += 2;
          continue;
        }
        return k + 1;
      }
      ++k;
    }
    return n;
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      i = close == String::npos ? n : close + 2;
    } else if (c == '\'') {
      const std::size_t e = closing(i, '\'');
      out.push_back({TDdlToken::Text, i, e});
      i = e;
    } else if (c == '"' || c == '`' || c == '[') {
      const std::size_t e = closing(i, c == '[' ? ']' : static_cast<char>(c));
      out.push_back({TDdlToken::Name, i, e});
      i = e;
    } else if (std::isalnum(c) || c == '_' || c >= 0x80) {
      std::size_t e = i;
      while (e < n && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_' || sql[e] == '$' ||
                       static_cast<unsigned char>(sql[e]) >= 0x80))
        ++e;
      out.push_back({TDdlToken::Word, i, e});
      i = e;
    } else {
      out.push_back({TDdlToken::Other, i, i + 1});
      ++i;
    }
  }
  return out;
}

// Columns made by CREATE TABLE or ALTER TABLE ... ADD in a Jet text type
// that SQLite would give the numeric affinity (MEMO, NOTE, HYPERLINK,
// STRING(n), ALPHANUMERIC, GUID) keep their texts as typed: the word TEXT is
// added to the declared type, after the Jet name ("Note MEMO TEXT",
// "Code STRING TEXT(10)"), so the type still reads as its Jet kind.
String WithTextAffinity(const String& sql) {
  // A to Z only: the tokens' places in the text must stay where they are.
  String upper = sql;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::vector<TDdlToken> t = DdlTokens(sql);
  const std::size_t n = t.size();
  auto word = [&](std::size_t i) {
    return i < n && t[i].Kind == TDdlToken::Word ? upper.substr(t[i].Begin, t[i].End - t[i].Begin) : String();
  };
  auto is = [&](std::size_t i, char ch) { return i < n && t[i].Kind == TDdlToken::Other && sql[t[i].Begin] == ch; };
  std::vector<std::size_t> inserts;  // where " TEXT" goes
  // One column definition from token i: its name, then its type's words.
  auto column = [&](std::size_t i) {
    if (i >= n || (t[i].Kind != TDdlToken::Word && t[i].Kind != TDdlToken::Name && t[i].Kind != TDdlToken::Text)) return;
    const String name = word(i);
    if (name == "CONSTRAINT" || name == "PRIMARY" || name == "UNIQUE" || name == "CHECK" || name == "FOREIGN") return;
    String type;
    std::size_t last = 0;
    for (std::size_t k = i + 1; k < n && t[k].Kind == TDdlToken::Word && !EndsTypeName(word(k)); ++k) {
      type += (type.empty() ? "" : " ") + word(k);
      last = k;
    }
    if (type.empty()) return;
    const TJetKind kind = JetKindOfDeclType(type);
    const bool text = kind == TJetKind::Text || kind == TJetKind::Memo || type == "GUID";
    if (text && !HasTextAffinity(type)) inserts.push_back(t[last].End);
  };
  std::size_t i = 0;
  while (i < n) {
    // A statement: from here to its ';'.
    std::size_t k = i;
    if (word(k) == "CREATE") {
      ++k;
      if (word(k) == "TEMP" || word(k) == "TEMPORARY") ++k;
      if (word(k) == "TABLE") {
        ++k;
        if (word(k) == "IF" && word(k + 1) == "NOT" && word(k + 2) == "EXISTS") k += 3;
        ++k;  // the table's name
        if (is(k, '.')) k += 2;
        if (is(k, '(')) {
          // The definitions, each after the '(' or a ',' at the first depth.
          column(k + 1);
          int depth = 1;
          for (++k; k < n && depth > 0; ++k) {
            if (is(k, '(')) ++depth;
            else if (is(k, ')')) --depth;
            else if (depth == 1 && is(k, ',')) column(k + 1);
          }
        }
      }
    } else if (word(k) == "ALTER" && word(k + 1) == "TABLE") {
      k += 3;  // ALTER TABLE name
      if (is(k, '.')) k += 2;
      if (word(k) == "ADD") {
        ++k;
        if (word(k) == "COLUMN") ++k;
        column(k);
      }
    }
    // On to the next statement.
    int depth = 0;
    for (k = std::max(k, i); k < n; ++k) {
      if (is(k, '(')) ++depth;
      else if (is(k, ')')) depth = std::max(0, depth - 1);
      else if (depth == 0 && is(k, ';')) break;
    }
    i = k + 1;
  }
  if (inserts.empty()) return sql;
  String out = sql;
  for (auto it = inserts.rbegin(); it != inserts.rend(); ++it) out.insert(*it, " TEXT");
  return out;
}

// Whether `text` holds `word` (upper case) in any case: a statement that
// names neither CREATE nor ALTER makes no column and is run as it is, with
// no copy.
bool NamesNoCase(const String& text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}

}  // namespace

int TSqliteDatabase::Run(const String& text, const std::function<void(TDbStatement&)>& Bind) {
  if (!Db) throw EDatabaseError("The database is not open");
  const String rewritten =
      NamesNoCase(text, "CREATE") || NamesNoCase(text, "ALTER") ? WithTextAffinity(text) : String();
  const String& sql = rewritten.empty() ? text : rewritten;
  const char* p = sql.c_str();
  const char* end = p + sql.size();
  int total = 0;
  bool any = false;
  bool schemaChanged = false;
  while (p < end) {
    const char* tail = nullptr;
    TStatementUse use;
    sqlite3_stmt* stmt = PrepareUse(p, static_cast<int>(end - p), &tail, use);
    p = tail ? tail : end;
    if (!stmt) continue;  // blanks or a lone ';'
    any = true;
    TSqliteStatement st(this, stmt);
    if (Bind) Bind(st);
    String head = dbtext::Upper(dbtext::Trim(sqlite3_sql(stmt)).substr(0, 6));
    while (st.Step()) {
    }
    total += sqlite3_changes(Db);
    if (head == "CREATE" || head == "DROP T" || head == "ALTER ") schemaChanged = true;
  }
  if (!any) throw EDatabaseError("Command text does not contain a statement");
  // New or changed tables get their rules (lengths, sizes, autonumbers) now.
  if (schemaChanged) RefreshRules();
  return total;
}

std::int64_t TSqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(Db); }
int TSqliteDatabase::Changes() const { return sqlite3_changes(Db); }

void TSqliteDatabase::RunKept(std::unique_ptr<TSqliteStatement>& Stmt, const char* Sql) {
  if (!Db) throw EDatabaseError("The database is not open");
  if (!Stmt) Stmt = Prepare(Sql);
  Stmt->Step();
  Stmt->Reset();
}

void TSqliteDatabase::BeginTransaction() {
  if (FLevel == 0) RunKept(FBegin, "BEGIN");
  else Execute("SAVEPOINT quilla_tx" + std::to_string(FLevel));
  ++FLevel;
}

void TSqliteDatabase::Commit() {
  if (FLevel == 0) throw EDatabaseError("No transaction is active");
  --FLevel;
  if (FLost) {
    // Nothing is left to commit: the unit of work ends as failed.
    if (FLevel == 0) FLost = false;
    throw EDatabaseError("The transaction was rolled back after an earlier error");
  }
  if (FLevel == 0) RunKept(FCommit, "COMMIT");
  else Execute("RELEASE quilla_tx" + std::to_string(FLevel));
}

void TSqliteDatabase::Rollback() {
  if (FLevel == 0) throw EDatabaseError("No transaction is active");
  --FLevel;
  if (FLost) {
    // The engine rolled it all back already.
    if (FLevel == 0) FLost = false;
    return;
  }
  if (FLevel == 0) {
    Execute("ROLLBACK");
  } else {
    String sp = "quilla_tx" + std::to_string(FLevel);
    Execute("ROLLBACK TO " + sp);
    Execute("RELEASE " + sp);
  }
}

void TSqliteDatabase::Savepoint() { Execute("SAVEPOINT quilla_w" + std::to_string(FSavepoint++)); }
void TSqliteDatabase::Release() { Execute("RELEASE quilla_w" + std::to_string(--FSavepoint)); }
void TSqliteDatabase::RollbackToSavepoint() {
  String sp = "quilla_w" + std::to_string(--FSavepoint);
  if (FLost) return;  // rolled back with the whole transaction
  Execute("ROLLBACK TO " + sp);
  Execute("RELEASE " + sp);
}

const TSqliteTableInfo* TSqliteDatabase::Table(const String& name) {
  auto key = Lower(name);
  auto it = FTables.find(key);
  if (it != FTables.end()) return it->second.get();
  auto stmt = Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
  stmt->BindText(1, name);
  if (!stmt->Step()) return nullptr;
  auto info = std::make_unique<TSqliteTableInfo>();
  info->Name = stmt->ColumnText(0);
  auto cols = Prepare("PRAGMA table_info(" + QuoteIdent(info->Name) + ")");
  std::vector<std::pair<int, int>> pk;
  while (cols->Step()) {
    TSqliteColumnInfo c;
    c.Name = cols->ColumnText(1);
    c.DeclType = cols->ColumnText(2);
    c.NotNull = cols->ColumnInt(3) != 0;
    c.HasDefault = cols->ColumnType(4) != SQLITE_NULL;
    int pkOrder = static_cast<int>(cols->ColumnInt(5));
    c.PrimaryKey = pkOrder > 0;
    int width = 0;
    TJetKind kind = JetKindOfDeclType(c.DeclType, &width);
    c.TextWidth = kind == TJetKind::Text ? width : 0;
    c.AutoNumber = kind == TJetKind::AutoNumber;
    if (pkOrder > 0) pk.emplace_back(pkOrder, static_cast<int>(info->Columns.size()));
    info->Columns.push_back(std::move(c));
  }
  std::sort(pk.begin(), pk.end());
  for (auto& p : pk) info->PrimaryKey.push_back(p.second);
  auto* raw = info.get();
  FTables[key] = std::move(info);
  return raw;
}

void TSqliteDatabase::RegisterFunctions() {
  struct Fn {
    const char* Name;
    int Args;
    void (*Call)(sqlite3_context*, int, sqlite3_value**);
    bool Deterministic;
  };
  static const Fn fns[] = {
      {"JetLeft", 2, FnLeft, true},  {"JetRight", 2, FnRight, true},   {"Mid", 2, FnMid, true},
      {"Mid", 3, FnMid, true},       {"Len", 1, FnLen, true},       {"UCase", 1, FnUCase, true},
      {"LCase", 1, FnLCase, true},   {"IIf", 3, FnIIf, true},       {"Int", 1, FnInt, true},
      // Upper and Lower change the case of every script, as UCase and LCase
      // do (the database's own change only A to Z).
      {"Upper", 1, FnUCase, true},   {"Lower", 1, FnLCase, true},
      {"Val", 1, FnVal, true},       {"Format", 1, FnFormat, true}, {"Format", 2, FnFormat, true},
      {"Date", 0, FnDate, false},    {"Now", 0, FnNow, false},      {"Time", 0, FnTime, false},
      {"jet_datetime", 1, FnJetDateTime, true},
  };
  FDeterministic.clear();
  for (const Fn& f : fns) {
    int flags = SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0);
    // A text's format follows the regional settings, which may change.
    if (f.Deterministic && String(f.Name) != "Format") FDeterministic.push_back(Lower(f.Name));
    if (sqlite3_create_function_v2(Db, f.Name, f.Args, flags, nullptr, f.Call, nullptr, nullptr, nullptr) != SQLITE_OK)
      RaiseError("Registering " + String(f.Name));
  }
  for (const TNumberFunction& f : NumberFunctions()) {
    FDeterministic.push_back(Lower(f.Name));
    if (sqlite3_create_function_v2(Db, f.Name.c_str(), f.Args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   const_cast<TNumberFunction*>(&f), FnNumber, nullptr, nullptr, nullptr) != SQLITE_OK)
      RaiseError("Registering " + f.Name);
  }
  if (sqlite3_create_function_v2(Db, "jet_column_rule", -1, SQLITE_UTF8, this, FnColumnRule, nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    RaiseError();
}

void TSqliteDatabase::RefreshRules() {
  std::vector<String> old;
  {
    auto st = Prepare("SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name LIKE 'quilla\\_%' ESCAPE '\\'");
    while (st->Step()) old.push_back(st->ColumnText(0));
  }
  for (const String& name : old) Execute("DROP TRIGGER temp." + QuoteIdent(name));
  FTables.clear();
  ColumnRules.clear();
  InstallRules();
}

void TSqliteDatabase::InstallRules() {
  std::vector<String> tables;
  {
    auto st = Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (st->Step()) tables.push_back(st->ColumnText(0));
  }
  String ddl;
  for (const String& name : tables) {
    const TSqliteTableInfo* t = Table(name);
    if (!t) continue;
    std::vector<TColumnRule> rules;
    String args, cols;
    for (const auto& c : t->Columns) {
      TColumnRule rule;
      rule.Name = c.Name;
      rule.Width = c.TextWidth;
      switch (JetKindOfDeclType(c.DeclType)) {
        case TJetKind::Byte: rule.Ranged = true, rule.Lo = 0, rule.Hi = 255; break;
        case TJetKind::Short: rule.Ranged = true, rule.Lo = -32768, rule.Hi = 32767; break;
        case TJetKind::Long:
        case TJetKind::AutoNumber: rule.Ranged = true, rule.Lo = INT32_MIN, rule.Hi = INT32_MAX; break;
        default: break;
      }
      if (rule.Width > 0 || rule.Ranged) {
        rules.push_back(rule);
        args += ", NEW." + QuoteIdent(c.Name);
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(c.Name);
      }
      if (c.AutoNumber) {
        String col = QuoteIdent(c.Name), tab = "main." + QuoteIdent(t->Name);
        ddl += "CREATE TEMP TRIGGER " + QuoteIdent("quilla_auto_" + t->Name + "_" + c.Name) + " AFTER INSERT ON " +
               tab + " WHEN NEW." + col + " IS NULL BEGIN UPDATE " + QuoteIdent(t->Name) + " SET " + col + " = (SELECT ifnull(max(" +
               col + "), 0) + 1 FROM " + tab + ") WHERE rowid = NEW.rowid; END;\n";
      }
    }
    if (!rules.empty()) {
      ColumnRules[Lower(t->Name)] = rules;
      String call = "SELECT jet_column_rule(" + QuoteText(t->Name) + args + ");";
      ddl += "CREATE TEMP TRIGGER " + QuoteIdent("quilla_len_i_" + t->Name) + " BEFORE INSERT ON main." +
             QuoteIdent(t->Name) + " BEGIN " + call + " END;\n";
      ddl += "CREATE TEMP TRIGGER " + QuoteIdent("quilla_len_u_" + t->Name) + " BEFORE UPDATE OF " + cols +
             " ON main." + QuoteIdent(t->Name) + " BEGIN " + call + " END;\n";
    }
  }
  if (!ddl.empty()) Execute(ddl);
}

// --- statements ------------------------------------------------------------

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(Stmt); }

bool TSqliteStatement::Step() {
  Db->CheckNotLost();
  if (!Writes.empty()) Db->NoteWrites(Writes);
  int rc = sqlite3_step(Stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(Stmt);
  Db->RaiseError();
}

void TSqliteStatement::Reset() { sqlite3_reset(Stmt); }
int TSqliteStatement::ColumnCount() const { return sqlite3_column_count(Stmt); }

String TSqliteStatement::ColumnName(int i) const {
  const char* s = sqlite3_column_name(Stmt, i);
  return s ? s : "";
}
String TSqliteStatement::ColumnDeclType(int i) const {
  const char* s = sqlite3_column_decltype(Stmt, i);
  return s ? s : "";
}
String TSqliteStatement::ColumnTable(int i) const {
  const char* s = sqlite3_column_table_name(Stmt, i);
  return s ? s : "";
}
String TSqliteStatement::ColumnOrigin(int i) const {
  const char* s = sqlite3_column_origin_name(Stmt, i);
  return s ? s : "";
}

int TSqliteStatement::ColumnType(int i) const { return sqlite3_column_type(Stmt, i); }
std::int64_t TSqliteStatement::ColumnInt(int i) const { return sqlite3_column_int64(Stmt, i); }
double TSqliteStatement::ColumnDouble(int i) const { return sqlite3_column_double(Stmt, i); }

String TSqliteStatement::ColumnText(int i) const {
  const unsigned char* t = sqlite3_column_text(Stmt, i);
  return t ? String(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(Stmt, i))) : String();
}

Variant TSqliteStatement::ColumnValue(int i, TJetKind kind) const {
  int type = sqlite3_column_type(Stmt, i);
  switch (type) {
    case SQLITE_NULL: return Null();
    case SQLITE_INTEGER: return JetValue(kind, type, sqlite3_column_int64(Stmt, i), 0, {});
    case SQLITE_FLOAT: return JetValue(kind, type, 0, sqlite3_column_double(Stmt, i), {});
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(Stmt, i);
      int n = sqlite3_column_bytes(Stmt, i);
      return JetValue(kind, SQLITE_TEXT, 0, 0, std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)));
    }
    default: {
      const unsigned char* t = sqlite3_column_text(Stmt, i);
      int n = sqlite3_column_bytes(Stmt, i);
      return JetValue(kind, type, 0, 0, std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)));
    }
  }
}

// A packed row: a byte giving the width of the offsets (2, or 4 for rows
// past 64 KB), a table of offsets, one per column (0 for Null), then per
// column not Null a storage byte and its value (8 bytes for numbers; a
// 32-bit length and the bytes for texts and blobs). Each column is taken out of
// the engine once, as a value, and read through the value calls (sound
// here: a connection is opened without a mutex and used by one thread at a
// time).
std::size_t TSqliteStatement::PackedRowLeast() const {
  return PackedRowLeastFor(static_cast<std::size_t>(sqlite3_column_count(Stmt)));
}

namespace {

// The values of the current row, in column order. The engine keeps a row's
// values side by side, one value object after another: the row is walked
// from the first one's place by the distance between two, once the last
// column is found where that walk puts it. Otherwise (or for rows too narrow
// to check) each value is asked for by its column.
class TRowValues {
 public:
  TRowValues(sqlite3_stmt* st, std::size_t n) : FStmt(st) {
    if (n < 3) return;
    auto* first = reinterpret_cast<const unsigned char*>(sqlite3_column_value(st, 0));
    auto* second = reinterpret_cast<const unsigned char*>(sqlite3_column_value(st, 1));
    auto* last = reinterpret_cast<const unsigned char*>(sqlite3_column_value(st, static_cast<int>(n - 1)));
    const std::ptrdiff_t stride = second - first;
    if (stride > 0 && last - first == stride * static_cast<std::ptrdiff_t>(n - 1)) {
      FFirst = first;
      FStride = stride;
    }
  }
  sqlite3_value* operator[](std::size_t i) const {
    if (FFirst) return reinterpret_cast<sqlite3_value*>(const_cast<unsigned char*>(FFirst + FStride * static_cast<std::ptrdiff_t>(i)));
    return sqlite3_column_value(FStmt, static_cast<int>(i));
  }

 private:
  sqlite3_stmt* FStmt;
  const unsigned char* FFirst = nullptr;
  std::ptrdiff_t FStride = 0;
};

// The row packed with offsets of type Offset; 0 when an offset does not fit
// it. Written while everything fits `room`, then only measured.
template <class Offset>
std::size_t PackWith(const TRowValues& row, std::size_t n, bool utf8, unsigned char* out, std::size_t room) {
  TPackedRowWriter<Offset> w(n, out, room);
  for (std::size_t i = 0; i < n; ++i) {
    sqlite3_value* v = row[i];
    const int type = sqlite3_value_type(v);
    switch (type) {
      case SQLITE_NULL: continue;
      case SQLITE_INTEGER:
        if (!w.Int(i, sqlite3_value_int64(v))) return 0;
        break;
      case SQLITE_FLOAT:
        if (!w.Double(i, sqlite3_value_double(v))) return 0;
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        // A text of a UTF-8 file is taken as its bytes: asking for it as a
        // text would first copy it to end it with a zero.
        const void* bytes = type == SQLITE_BLOB || utf8 ? sqlite3_value_blob(v) : sqlite3_value_text(v);
        const std::uint32_t len = static_cast<std::uint32_t>(sqlite3_value_bytes(v));
        if (!w.Bytes(i, static_cast<unsigned char>(type), bytes, len)) return 0;
        break;
      }
      default:
        break;
    }
  }
  return w.Size();
}

}  // namespace

std::size_t TSqliteStatement::PackRow(unsigned char* out, std::size_t room) const {
  const std::size_t n = static_cast<std::size_t>(sqlite3_column_count(Stmt));
  const bool utf8 = Db && Db->Utf8();
  const TRowValues row(Stmt, n);
  if (std::size_t size = PackWith<std::uint16_t>(row, n, utf8, out, room)) return size;
  return PackWith<std::uint32_t>(row, n, utf8, out, room);
}

int TSqliteStatement::ParameterCount() const { return sqlite3_bind_parameter_count(Stmt); }
String TSqliteStatement::ParameterName(int i) const {
  const char* s = sqlite3_bind_parameter_name(Stmt, i);
  return s ? s : "";
}

void TSqliteStatement::BindText(int i, const String& s) {
  sqlite3_bind_text(Stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
void TSqliteStatement::BindInt(int i, std::int64_t v) { sqlite3_bind_int64(Stmt, i, v); }
void TSqliteStatement::BindDouble(int i, double v) { sqlite3_bind_double(Stmt, i, v); }
void TSqliteStatement::BindNull(int i) { sqlite3_bind_null(Stmt, i); }
void TSqliteStatement::ClearBindings() { sqlite3_clear_bindings(Stmt); }

void TSqliteStatement::Bind(int i, const Variant& v) {
  switch (v.VType()) {
    case varEmpty: case varNull: BindNull(i); break;
    case varBoolean: BindInt(i, v.AsBoolean() ? 1 : 0); break;
    case varSingle: case varDouble: BindDouble(i, v.RawDouble()); break;
    case varCurrency: {
      std::int64_t raw = v.RawInt();
      if (raw % 10000 == 0) BindInt(i, raw / 10000);
      else BindDouble(i, static_cast<double>(raw) / 10000.0);
      break;
    }
    case varDate: BindText(i, dbtext::StoredDateTimeText(v.RawDouble())); break;
    case varString: case varOleStr: BindText(i, v.RawString()); break;
    default:
      if (v.IsOrdinal()) BindInt(i, v.RawInt());
      else BindText(i, v.AsString());
  }
}

int MaxDatabasePathBytes() {
  // The engine's path buffer, less the "-journal" it appends to the name.
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  return (vfs ? vfs->mxPathname : 512) - static_cast<int>(std::strlen("-journal"));
}

void RegisterSqlNumberFunction(const char* Name, int Args, TSqlNumberFunction Function) {
  NumberFunctions().push_back({Name, Args, Function});
}
