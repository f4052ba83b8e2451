#include "PgEngine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "DbText.h"
#include "JetPg.h"

namespace {

// Type oids of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

const char* const kRowKey = "quilla_rowid";

TPgStatement::TClass ClassOf(Oid type) {
  switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: return TPgStatement::TClass::Int;
    case kBool: return TPgStatement::TClass::Bool;
    case kFloat4: case kFloat8: return TPgStatement::TClass::Float;
    case kNumeric: return TPgStatement::TClass::Numeric;
    case kBytea: return TPgStatement::TClass::Bytea;
    default: return TPgStatement::TClass::Text;
  }
}

// The Jet type of a computed column, by its type; "" when its values are
// to tell (texts, as on the file).
String DeclTypeOfOid(Oid type) {
  switch (type) {
    case kNumeric: return "CURRENCY";
    case kInt2: return "SHORT";
    case kInt4: return "LONG";
    // A count or a sum of whole numbers: its values tell, as on the file
    // (a Long unless one of them needs more).
    case kInt8: return String();
    case kFloat4: return "SINGLE";
    case kFloat8: return "DOUBLE";
    // A comparison or another truth computed by the text: a whole number,
    // 1 or 0, as the file gives it (its values make it a Long).
    case kBool: return String();
    case kDate: case kTime: case kTimestamp: case kTimestampTz: return "DATETIME";
    case kBytea: return "LONGBINARY";
    default: return String();
  }
}

// The Jet type of a column the schema gave no comment, by its type's name.
String DeclTypeOfFormat(const String& format, bool identity) {
  const String f = dbtext::Lower(format);
  auto starts = [&](const char* p) { return f.rfind(p, 0) == 0; };
  if (starts("integer")) return identity ? "COUNTER" : "LONG";
  if (starts("smallint")) return "SHORT";
  if (starts("bigint")) return "BIGINT";
  if (starts("numeric")) return "CURRENCY";
  if (starts("real")) return "SINGLE";
  if (starts("double")) return "DOUBLE";
  if (starts("boolean")) return "BOOLEAN";
  if (starts("timestamp") || starts("date") || starts("time")) return "DATETIME";
  if (starts("bytea")) return "LONGBINARY";
  if (starts("character varying(") || starts("character(")) return "TEXT" + f.substr(f.find('('));
  return "MEMO";
}

// A numeric's text as an exact amount in ten-thousandths; false when it has
// more places than four that are not zeros, or lies past money's range.
bool ExactMoney(const char* s, std::size_t n, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  __int128 v = 0;
  bool digits = false;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    digits = true;
    if (v > static_cast<__int128>(INT64_MAX)) return false;
  }
  int places = 0;
  if (i < n && s[i] == '.') {
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      digits = true;
      if (places < 4) {
        v = v * 10 + (s[i] - '0');
        ++places;
      } else if (s[i] != '0') {
        return false;
      }
    }
  }
  if (!digits || i != n) return false;
  for (; places < 4; ++places) v *= 10;
  if (negative) v = -v;
  if (v > static_cast<__int128>(INT64_MAX) || v < static_cast<__int128>(INT64_MIN)) return false;
  out = static_cast<std::int64_t>(v);
  return true;
}

String MoneyText(std::int64_t v) {
  const bool negative = v < 0;
  const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(a / 10000),
                static_cast<unsigned long long>(a % 10000));
  return buf;
}

String DoubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return String(buf, r.ptr);
}

double TextDouble(const char* s) {
  if (!s) return 0;
  if (std::strcmp(s, "Infinity") == 0) return HUGE_VAL;
  if (std::strcmp(s, "-Infinity") == 0) return -HUGE_VAL;
  return std::strtod(s, nullptr);
}

// The ":name" and "?" markers of a text turned into $1.. (a name used twice
// is one parameter); quoted texts and names, comments, dollar-quoted bodies
// and "::" casts are left alone.
String NumberMarkers(const String& sql, std::vector<String>& names) {
  String out;
  out.reserve(sql.size() + 8);
  const std::size_t n = sql.size();
  std::size_t i = 0;
  auto mark = [&](const String& name) {
    std::size_t k = names.size();
    if (!name.empty())
      for (std::size_t j = 0; j < names.size(); ++j)
        if (dbtext::EqualNoCase(names[j], name)) k = j;
    if (k == names.size()) names.push_back(name);
    out += "$" + std::to_string(k + 1);
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      std::size_t e = i + 1;
      while (e < n) {
        if (sql[e] == c) {
          if (e + 1 < n && sql[e + 1] == c) {
            e += 2;
            continue;
          }
          ++e;
          break;
        }
        ++e;
      }
      if (e > n) e = n;
      out.append(sql, i, e - i);
      i = e;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t e = sql.find('\n', i);
      if (e == String::npos) e = n;
      out.append(sql, i, e - i);
      i = e;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t e = sql.find("*/", i + 2);
      e = e == String::npos ? n : e + 2;
      out.append(sql, i, e - i);
      i = e;
    } else if (c == '$' && i + 1 < n && (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])))) {
      // A dollar-quoted body: $tag$ ... $tag$.
      std::size_t t = i + 1;
      while (t < n && (std::isalnum(static_cast<unsigned char>(sql[t])) || sql[t] == '_')) ++t;
      if (t < n && sql[t] == '$') {
        const String tag = sql.substr(i, t - i + 1);
        std::size_t e = sql.find(tag, t + 1);
        e = e == String::npos ? n : e + tag.size();
        out.append(sql, i, e - i);
        i = e;
      } else {
        out += c;
        ++i;
      }
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      out += "::";
      i += 2;
    } else if (c == ':' && i + 1 < n &&
               (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_' ||
                static_cast<unsigned char>(sql[i + 1]) >= 0x80)) {
      std::size_t e = i + 1;
      while (e < n && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_' ||
                       static_cast<unsigned char>(sql[e]) >= 0x80))
        ++e;
      mark(sql.substr(i, e - i));
      i = e;
    } else if (c == '?') {
      mark(String());
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The statements of a text, split at the ';' outside quotes, comments and
// dollar-quoted bodies; blank ones left out.
std::vector<String> SplitStatements(const String& sql) {
  std::vector<String> out;
  const std::size_t n = sql.size();
  std::size_t start = 0, i = 0;
  auto push = [&](std::size_t end) {
    String s = sql.substr(start, end - start);
    if (!dbtext::Trim(s).empty()) out.push_back(s);
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      std::size_t e = i + 1;
      while (e < n) {
        if (sql[e] == c) {
          if (e + 1 < n && sql[e + 1] == c) {
            e += 2;
            continue;
          }
          break;
        }
        ++e;
      }
      i = e + 1;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t e = sql.find('\n', i);
      i = e == String::npos ? n : e;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t e = sql.find("*/", i + 2);
      i = e == String::npos ? n : e + 2;
    } else if (c == '$' && i + 1 < n && (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])))) {
      std::size_t t = i + 1;
      while (t < n && (std::isalnum(static_cast<unsigned char>(sql[t])) || sql[t] == '_')) ++t;
      if (t < n && sql[t] == '$') {
        const String tag = sql.substr(i, t - i + 1);
        std::size_t e = sql.find(tag, t + 1);
        i = e == String::npos ? n : e + tag.size();
      } else {
        ++i;
      }
    } else if (c == ';') {
      push(i);
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < n) push(n);
  return out;
}

String FirstWord(const String& sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    else if (sql.compare(i, 2, "--") == 0) {
      std::size_t e = sql.find('\n', i);
      i = e == String::npos ? sql.size() : e;
    } else if (sql.compare(i, 2, "/*") == 0) {
      std::size_t e = sql.find("*/", i + 2);
      i = e == String::npos ? sql.size() : e + 2;
    } else if (sql[i] == '(') ++i;
    else break;
  }
  std::size_t e = i;
  while (e < sql.size() && std::isalpha(static_cast<unsigned char>(sql[e]))) ++e;
  return dbtext::Upper(sql.substr(i, e - i));
}

String ErrorText(const pg_result* r, pg_conn* c) {
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  String msg = primary ? primary : (c ? PQerrorMessage(c) : "");
  return dbtext::Trim(msg);
}

// What the client library says of a connection that could not be made or
// was lost, told in Chinese for the cashier and the manager, with the
// library's own words kept after it for whoever looks after the server.
String ConnectionReason(const String& libraryText) {
  const String text = dbtext::Trim(libraryText);
  const String lower = dbtext::Lower(text);
  struct TReason {
    std::vector<const char*> Said;
    const char* Told;
  };
  static const TReason kReasons[] = {
      {{"password authentication failed", "no password supplied", "authentication failed"}, "用户名或密码不对"},
      {{"role \""}, "服务器上没有这个用户"},
      {{"database \""}, "服务器上没有这个数据库"},
      {{"too many clients", "remaining connection slots"}, "服务器的连接数已满"},
      {{"the database system is starting up", "the database system is shutting down",
        "the database system is in recovery"},
       "服务器正在启动或关闭"},
      {{"connection refused", "no such file or directory", "could not translate host name", "name or service not known",
        "no route to host", "network is unreachable", "timeout expired", "timed out"},
       "服务器没有运行，或者网络不通"},
      {{"server closed the connection", "terminating connection", "no connection to the server", "connection to server was lost",
        "broken pipe", "connection reset", "could not receive data", "could not send data"},
       "服务器断开了连接"},
  };
  for (const TReason& r : kReasons)
    for (const char* said : r.Said)
      if (lower.find(said) != String::npos) return String(r.Told) + (text.empty() ? "" : "（" + text + "）");
  return text.empty() ? String("服务器没有说明原因") : "服务器回答：" + text;
}

struct TResult {
  PGresult* R;
  explicit TResult(PGresult* r) : R(r) {}
  ~TResult() { PQclear(R); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
};

// What makes a select's condition hold for no row whatever the tables
// hold: 1 = 0 (two different whole numbers), a column = NULL (true for no
// value), or an autonumber compared to a whole number below 1 (Kind 2,
// Column of Table): both engines number from 1 up and the datasets never
// write an autonumber. The program opens a dataset so to insert its rows
// through it ("select * from MemberRec where AutoID = 0"). Kind 0: none of
// these, or more than a plain select of one table.
struct TNoRows {
  int Kind = 0;
  String Table, Column;
};

TNoRows NoRowsByConstruction(const String& sql) {
  static const std::regex select(
      R"re(^\s*select\s+(\*|[A-Za-z_]\w*(\s*,\s*[A-Za-z_]\w*)*)\s+from\s+"?([A-Za-z_]\w*)"?\s+where\s+(.*?)\s*;?\s*$)re",
      std::regex::icase | std::regex::optimize);
  static const std::regex numbers(R"re(^(-?\d{1,18})\s*=\s*(-?\d{1,18})$)re", std::regex::optimize);
  static const std::regex null(R"re(^"?[A-Za-z_]\w*"?\s*=\s*null$)re", std::regex::icase | std::regex::optimize);
  static const std::regex autonumber(R"re(^"?([A-Za-z_]\w*)"?\s*=\s*(-?\d{1,9})$)re", std::regex::optimize);
  TNoRows out;
  std::smatch m, w;
  if (sql.size() > 300 || FirstWord(sql) != "SELECT" || !std::regex_match(sql, m, select)) return out;
  const String where = m[4].str();
  if (std::regex_match(where, w, numbers)) {
    if (std::stoll(w[1].str()) != std::stoll(w[2].str())) out.Kind = 1;
  } else if (std::regex_match(where, null)) {
    out.Kind = 1;
  } else if (std::regex_match(where, w, autonumber) && std::stol(w[2].str()) < 1) {
    out.Kind = 2;
    out.Table = m[3].str();
    out.Column = w[1].str();
  }
  return out;
}

}  // namespace

// ===========================================================================
// The statement

TPgStatement::TPgStatement(TPgDatabase* db, const String& sql, const String& keptName) : Db(db), FName(keptName) {
  FSql = NumberMarkers(sql, FParamNames);
  FValues.assign(FParamNames.size(), std::nullopt);
  Opaque = true;
  if (FParamNames.empty()) {
    TNoRows none = NoRowsByConstruction(FSql);
    FEmpty = none.Kind == 1 ? TEmpty::Always : none.Kind == 2 ? TEmpty::AutoNumberBelowOne : TEmpty::No;
    FEmptyTable = std::move(none.Table);
    FEmptyColumn = std::move(none.Column);
  }
}

bool TPgStatement::SelectsNothing() {
  if (FEmpty == TEmpty::Always) return true;
  if (FEmpty == TEmpty::No) return false;
  if (FEmptyKnown < 0) {
    const TDbTableInfo* t = Db->Table(FEmptyTable);
    const TDbColumnInfo* c = t ? t->Find(FEmptyColumn) : nullptr;
    FEmptyKnown = c && c->AutoNumber ? 1 : 0;
  }
  return FEmptyKnown == 1;
}

TPgStatement::~TPgStatement() { PQclear(FResult); }

String TPgStatement::ParameterName(int i) const {
  if (i < 1 || i > ParameterCount()) return String();
  return FParamNames[static_cast<std::size_t>(i - 1)];
}

void TPgStatement::BindNull(int i) {
  if (i >= 1 && i <= ParameterCount()) FValues[static_cast<std::size_t>(i - 1)].reset();
}
void TPgStatement::BindText(int i, const String& s) {
  if (i >= 1 && i <= ParameterCount()) FValues[static_cast<std::size_t>(i - 1)] = s;
}
void TPgStatement::BindInt(int i, std::int64_t v) { BindText(i, std::to_string(v)); }
void TPgStatement::BindDouble(int i, double v) { BindText(i, DoubleText(v)); }
void TPgStatement::ClearBindings() { std::fill(FValues.begin(), FValues.end(), std::nullopt); }

void TPgStatement::Bind(int i, const Variant& v) {
  switch (v.VType()) {
    case varEmpty: case varNull: BindNull(i); break;
    case varBoolean: BindInt(i, v.AsBoolean() ? 1 : 0); break;
    case varSingle: case varDouble: BindDouble(i, v.RawDouble()); break;
    // Money as the exact text of its amount: never through a double.
    case varCurrency: BindText(i, MoneyText(v.RawInt())); break;
    case varDate: BindText(i, dbtext::StoredDateTimeText(v.RawDouble())); break;
    case varString: case varOleStr: BindText(i, v.RawString()); break;
    default:
      if (v.IsOrdinal()) BindInt(i, v.RawInt());
      else BindText(i, v.AsString());
  }
}

void TPgStatement::Columns(const pg_result* r) const {
  FColumns.clear();
  const int n = PQnfields(r);
  for (int k = 0; k < n; ++k) {
    TColumn c;
    c.Result = k;
    const Oid type = PQftype(r, k);
    c.Class = ClassOf(type);
    c.Name = PQfname(r, k);
    const Oid table = PQftable(r, k);
    const int attnum = PQftablecol(r, k);
    bool plain = false;
    if (table != InvalidOid && attnum > 0) {
      if (const TPgDatabase::TPgTable* t = Db->TableByOid(table)) {
        // The hidden row key (SQLite's rowid's place) is no column of the dataset.
        if (attnum == t->RowKeyAttnum) continue;
        auto it = t->ByAttnum.find(attnum);
        if (it != t->ByAttnum.end()) {
          const TDbColumnInfo& info = t->Info.Columns[static_cast<std::size_t>(it->second)];
          // The server folds names to lower case: the schema's comment keeps the original's.
          if (dbtext::EqualNoCase(c.Name, info.Name)) c.Name = info.Name;
          c.DeclType = info.DeclType;
          // A view's columns name no table: its rows are not written back through it.
          if (!t->View) c.Table = t->Info.Name;
          c.Origin = info.Name;
          plain = true;
        }
      }
    }
    if (!plain) c.DeclType = DeclTypeOfOid(type);
    FColumns.push_back(std::move(c));
  }
  FDescribed = true;
}

void TPgStatement::Describe() const {
  if (FDescribed) return;
  if (FResult) return Columns(FResult);
  auto* self = const_cast<TPgStatement*>(this);
  const String name = FName;
  PGresult* r = Db->Call(
      [&]() -> PGresult* {
        if (name.empty() || self->FPreparedOn != Db->FGeneration) {
          PGresult* p = PQprepare(Db->FConn, name.c_str(), FSql.c_str(), 0, nullptr);
          if (PQresultStatus(p) != PGRES_COMMAND_OK) return p;
          PQclear(p);
          if (!name.empty()) self->FPreparedOn = Db->FGeneration;
        }
        return PQdescribePrepared(Db->FConn, name.c_str());
      },
      false);
  TResult hold(r);
  Columns(r);
}

void TPgStatement::Execute() {
  PQclear(FResult);
  FResult = nullptr;
  // A select that can find no row, its columns known: opened without a
  // round trip to the server (a dataset opened only to insert through it).
  if (FDescribed && FEmpty != TEmpty::No && SelectsNothing()) {
    Db->CheckUsable();
    FRan = true;
    FRow = -1;
    FRows = 0;
    FChanges = 0;
    Db->FChanges = 0;
    return;
  }
  std::vector<const char*> values(FValues.size());
  for (std::size_t k = 0; k < FValues.size(); ++k) values[k] = FValues[k] ? FValues[k]->c_str() : nullptr;
  const int n = static_cast<int>(values.size());
  const String head = FirstWord(FSql);
  const bool control = head == "BEGIN" || head == "COMMIT" || head == "ROLLBACK" || head == "SAVEPOINT" ||
                       head == "RELEASE" || head == "END" || head == "START";
  std::int64_t preparedOn = -1;  // the connection's generation a pipeline prepared the statement on
  FResult = Db->Call(
      [&]() -> PGresult* {
        if (!FName.empty()) {
          if (FPreparedOn != Db->FGeneration) {
            // Prepared again on a new connection (the old one's are gone).
            PGresult* p = PQprepare(Db->FConn, FName.c_str(), FSql.c_str(), 0, nullptr);
            if (PQresultStatus(p) != PGRES_COMMAND_OK) return p;
            PQclear(p);
            FPreparedOn = Db->FGeneration;
          }
          return PQexecPrepared(Db->FConn, FName.c_str(), n, values.data(), nullptr, nullptr, 0);
        }
        return PQexecParams(Db->FConn, FSql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0);
      },
      !control,
      [&]() -> int {
        if (FName.empty())
          return PQsendQueryParams(Db->FConn, FSql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0);
        int queued = 0;
        if (FPreparedOn != Db->FGeneration) {
          if (!PQsendPrepare(Db->FConn, FName.c_str(), FSql.c_str(), 0, nullptr)) return 0;
          preparedOn = Db->FGeneration;
          queued = 1;
        }
        if (!PQsendQueryPrepared(Db->FConn, FName.c_str(), n, values.data(), nullptr, nullptr, 0)) return 0;
        return queued + 1;
      });
  // Call answers only when everything queued succeeded.
  if (preparedOn >= 0) FPreparedOn = preparedOn;
  FRan = true;
  FRow = -1;
  FRows = PQntuples(FResult);
  const char* tuples = PQcmdTuples(FResult);
  FChanges = tuples && *tuples ? std::atoi(tuples) : 0;
  Db->FChanges = FChanges;
  if (!FDescribed && PQnfields(FResult) > 0) Columns(FResult);
}

bool TPgStatement::Step() {
  if (!FRan) Execute();
  if (FRow + 1 < FRows) {
    ++FRow;
    return true;
  }
  FRow = FRows;
  return false;
}

void TPgStatement::Reset() {
  PQclear(FResult);
  FResult = nullptr;
  FRan = false;
  FRow = -1;
  FRows = 0;
}

int TPgStatement::ColumnCount() const {
  Describe();
  return static_cast<int>(FColumns.size());
}

String TPgStatement::ColumnName(int i) const {
  Describe();
  return i >= 0 && i < ColumnCount() ? FColumns[static_cast<std::size_t>(i)].Name : String();
}
String TPgStatement::ColumnDeclType(int i) const {
  Describe();
  return i >= 0 && i < ColumnCount() ? FColumns[static_cast<std::size_t>(i)].DeclType : String();
}
String TPgStatement::ColumnTable(int i) const {
  Describe();
  return i >= 0 && i < ColumnCount() ? FColumns[static_cast<std::size_t>(i)].Table : String();
}
String TPgStatement::ColumnOrigin(int i) const {
  Describe();
  return i >= 0 && i < ColumnCount() ? FColumns[static_cast<std::size_t>(i)].Origin : String();
}

const char* TPgStatement::Cell(int i, int* len) const {
  if (!FResult || FRow < 0 || FRow >= FRows || i < 0 || i >= static_cast<int>(FColumns.size())) return nullptr;
  const int k = FColumns[static_cast<std::size_t>(i)].Result;
  if (PQgetisnull(FResult, FRow, k)) return nullptr;
  if (len) *len = PQgetlength(FResult, FRow, k);
  return PQgetvalue(FResult, FRow, k);
}

int TPgStatement::ColumnType(int i) const {
  if (!Cell(i, nullptr)) return 5;
  switch (FColumns[static_cast<std::size_t>(i)].Class) {
    case TClass::Int: case TClass::Bool: return 1;
    case TClass::Float: case TClass::Numeric: return 2;
    case TClass::Bytea: return 4;
    case TClass::Text: break;
  }
  return 3;
}

std::int64_t TPgStatement::ColumnInt(int i) const {
  const char* s = Cell(i, nullptr);
  if (!s) return 0;
  switch (FColumns[static_cast<std::size_t>(i)].Class) {
    case TClass::Bool: return *s == 't' ? 1 : 0;
    case TClass::Float: case TClass::Numeric: return static_cast<std::int64_t>(TextDouble(s));
    default: return std::strtoll(s, nullptr, 10);
  }
}

double TPgStatement::ColumnDouble(int i) const {
  const char* s = Cell(i, nullptr);
  if (!s) return 0;
  if (FColumns[static_cast<std::size_t>(i)].Class == TClass::Bool) return *s == 't' ? 1 : 0;
  return TextDouble(s);
}

String TPgStatement::ColumnText(int i) const {
  int len = 0;
  const char* s = Cell(i, &len);
  if (!s) return String();
  switch (FColumns[static_cast<std::size_t>(i)].Class) {
    case TClass::Bool: return *s == 't' ? "1" : "0";
    case TClass::Bytea: {
      std::size_t n = 0;
      unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
      String out(reinterpret_cast<const char*>(b), n);
      PQfreemem(b);
      return out;
    }
    default: return String(s, static_cast<std::size_t>(len));
  }
}

Variant TPgStatement::ColumnValue(int i, TJetKind kind) const {
  int len = 0;
  const char* s = Cell(i, &len);
  if (!s) return Null();
  switch (FColumns[static_cast<std::size_t>(i)].Class) {
    case TClass::Int: return JetValue(kind, packed::Integer, std::strtoll(s, nullptr, 10), 0, {});
    case TClass::Bool: return JetValue(kind, packed::Integer, *s == 't' ? 1 : 0, 0, {});
    case TClass::Float: return JetValue(kind, packed::Float, 0, TextDouble(s), {});
    case TClass::Numeric: {
      std::int64_t money = 0;
      if (ExactMoney(s, static_cast<std::size_t>(len), money)) return JetValue(kind, packed::Money, money, 0, {});
      return JetValue(kind, packed::Float, 0, TextDouble(s), {});
    }
    case TClass::Bytea: {
      const String bytes = ColumnText(i);
      return JetValue(kind, packed::Text, 0, 0, bytes);
    }
    case TClass::Text: break;
  }
  return JetValue(kind, packed::Text, 0, 0, std::string_view(s, static_cast<std::size_t>(len)));
}

std::size_t TPgStatement::PackedRowLeast() const { return PackedRowLeastFor(FColumns.size()); }

namespace {

template <class Offset>
std::size_t PackPgRow(const PGresult* r, int row, const std::vector<TPgStatement::TColumn>& cols, unsigned char* out,
                      std::size_t room) {
  using TClass = TPgStatement::TClass;
  const std::size_t n = cols.size();
  TPackedRowWriter<Offset> w(n, out, room);
  for (std::size_t i = 0; i < n; ++i) {
    const TPgStatement::TColumn& c = cols[i];
    if (PQgetisnull(r, row, c.Result)) continue;
    const char* s = PQgetvalue(r, row, c.Result);
    const int len = PQgetlength(r, row, c.Result);
    bool ok = true;
    switch (c.Class) {
      case TClass::Int: ok = w.Int(i, std::strtoll(s, nullptr, 10)); break;
      case TClass::Bool: ok = w.Int(i, *s == 't' ? 1 : 0); break;
      case TClass::Float: ok = w.Double(i, TextDouble(s)); break;
      case TClass::Numeric: {
        std::int64_t money = 0;
        ok = ExactMoney(s, static_cast<std::size_t>(len), money) ? w.Money(i, money) : w.Double(i, TextDouble(s));
        break;
      }
      case TClass::Bytea: {
        std::size_t bytes = 0;
        unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &bytes);
        ok = w.Bytes(i, packed::Blob, b, static_cast<std::uint32_t>(bytes));
        PQfreemem(b);
        break;
      }
      case TClass::Text: ok = w.Bytes(i, packed::Text, s, static_cast<std::uint32_t>(len)); break;
    }
    if (!ok) return 0;
  }
  return w.Size();
}

}  // namespace

std::size_t TPgStatement::PackRow(unsigned char* out, std::size_t room) const {
  if (std::size_t size = PackPgRow<std::uint16_t>(FResult, FRow, FColumns, out, room)) return size;
  return PackPgRow<std::uint32_t>(FResult, FRow, FColumns, out, room);
}

// ===========================================================================
// The connection

TPgDatabase::~TPgDatabase() { Close(); }

namespace {

// Dates as the program writes them; doubles in their shortest exact form.
// A row another session keeps locked is waited for five seconds at most,
// and a transaction left open half a minute with nothing sent is ended by
// the server (its client was lost) with everything it locked: a statement
// never hangs behind a client that was lost.
const char* const SessionOptions =
    "-c DateStyle=ISO,YMD -c extra_float_digits=1 -c lock_timeout=5000 -c idle_in_transaction_session_timeout=30000";

}  // namespace

void TPgDatabase::Open(const TPgConnectParams& params) {
  Close();
  FParams = params;
  String host = params.Server, port;
  if (!host.empty() && host[0] != '/') {
    const std::size_t colon = host.rfind(':');
    if (colon != String::npos && host.find(':') == colon) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
  }
  const bool socket = !host.empty() && host[0] == '/';
  std::vector<std::pair<const char*, String>> kv = {
      {"host", host},
      {"dbname", params.Database},
      {"user", params.User},
      {"password", params.Password},
      {"connect_timeout", "5"},
      {"client_encoding", "UTF8"},
      {"application_name", params.ApplicationName},
      {"options", socket ? String(SessionOptions)
                         : String(SessionOptions) +
                               // The server notices a client lost over the network
                               // (cut off, switched off) within seconds and ends
                               // its session: its transaction is rolled back and
                               // its locks are freed.
                               " -c tcp_keepalives_idle=5 -c tcp_keepalives_interval=2 -c tcp_keepalives_count=2"
                               " -c tcp_user_timeout=5000"},
  };
  if (!port.empty()) kv.push_back({"port", port});
  if (!socket) {
    // A server that stops answering over the network is noticed within seconds.
    kv.push_back({"keepalives", "1"});
    kv.push_back({"keepalives_idle", "5"});
    kv.push_back({"keepalives_interval", "2"});
    kv.push_back({"keepalives_count", "2"});
    kv.push_back({"tcp_user_timeout", "5000"});
  }
  std::vector<const char*> keys, values;
  for (auto& [k, v] : kv) {
    if (v.empty()) continue;
    keys.push_back(k);
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!c || PQstatus(c) != CONNECTION_OK) {
    const String reason = c ? ConnectionReason(PQerrorMessage(c)) : String("内存不足");
    PQfinish(c);
    throw EDatabaseError("无法连接数据库服务器 " + ServerName() + ": " + reason);
  }
  FConn = c;
  ++FGeneration;
  ++FEverything;
  try {
    AfterConnect();
  } catch (...) {
    PQfinish(FConn);
    FConn = nullptr;
    throw;
  }
}

void TPgDatabase::AfterConnect() {
  // Date(), Now() and Time() on the server give this process's clock (the
  // one the counter shows, which tests shift): the difference between the
  // two clocks is kept in the session for the Jet functions to add.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const String local = std::to_string(static_cast<long long>(now) + tm.tm_gmtoff);
  const char* values[] = {local.c_str()};
  PGresult* r = PQexecParams(FConn,
                             "select set_config('quilla.clock_offset', "
                             "round($1::float8 - extract(epoch from localtimestamp)::float8)::bigint::text, false)",
                             1, nullptr, values, nullptr, nullptr, 0);
  TResult hold(r);
  if (PQresultStatus(r) != PGRES_TUPLES_OK)
    throw EDatabaseError("无法连接数据库服务器 " + ServerName() + ": " + ErrorText(r, FConn));
  if (!FParams.SessionStarted) return;
  FSessionUnready = true;
  FStarting = true;
  try {
    FParams.SessionStarted();
  } catch (...) {
    FStarting = false;
    throw;
  }
  FStarting = false;
  FSessionUnready = false;
}

void TPgDatabase::Close() {
  FKept.clear();
  FTables.clear();
  FTableOids.clear();
  if (FConn) PQfinish(FConn);
  FConn = nullptr;
  FLevel = 0;
  FBeginPending = false;
  FSavepoint = 0;
  FSavepointBegan.clear();
  FLost = false;
  FSessionUnready = false;
  FStarting = false;
  ++FEverything;
}

String TPgDatabase::Translate(const String& jet) const {
  const String head = FirstWord(jet);
  if (head == "CREATE") return JetDdlToPostgres(jet);
  return JetToPostgres(jet);
}

String TPgDatabase::QuoteName(const String& name) const {
  // The schema's names are unquoted, so the server keeps them in lower case.
  return dbtext::Enclosed(dbtext::Lower(name), '"');
}

void TPgDatabase::CheckUsable() {
  if (!FConn) throw EDatabaseError("The database is not open");
  if (FLost)
    throw EDatabaseError("与数据库服务器 " + ServerName() + " 的连接已断开，本次操作的事务没有完成，请重试");
  if (FStarting) return;
  if (PQstatus(FConn) == CONNECTION_OK) {
    // A session whose start failed is started again before it is used.
    if (FSessionUnready) AfterConnect();
    return;
  }
  // Lost before, outside a transaction: connect again. Nothing is sent
  // again; what failed was reported when it failed.
  PQreset(FConn);
  if (PQstatus(FConn) != CONNECTION_OK)
    throw EDatabaseError("无法连接数据库服务器 " + ServerName() + ": " + ConnectionReason(PQerrorMessage(FConn)));
  ++FGeneration;
  ++FEverything;
  FSavepoint = 0;
  FSavepointBegan.clear();
  AfterConnect();
}

void TPgDatabase::Lost(const String& reason) {
  // The outcome of what was being sent is unknown: it is never sent again.
  // Inside the program's transaction the transaction is lost with it.
  if (FLevel > 0) FLost = true;
  FBeginPending = false;
  throw EDatabaseError("与数据库服务器 " + ServerName() + " 的连接已断开: " + ConnectionReason(reason));
}

void TPgDatabase::Failed(PGresult* r) {
  const String msg = ErrorText(r, FConn);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  String text = msg;
  // The engine's own refusals read as the file's do.
  if (state && String(state) == "23514") {
    const char* table = PQresultErrorField(r, PG_DIAG_TABLE_NAME);
    const char* constraint = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
    if (table && constraint) {
      String column = constraint;
      const String prefix = String(table) + "_";
      if (column.rfind(prefix, 0) == 0) column = column.substr(prefix.size());
      if (column.size() > 6 && column.compare(column.size() - 6, 6, "_check") == 0) column.resize(column.size() - 6);
      String tableName = table;
      if (const TDbTableInfo* t = Table(table)) {
        tableName = t->Name;
        if (const TDbColumnInfo* c = t->Find(column)) {
          column = c->Name;
          if (c->TextWidth > 0)
            text = "The field '" + tableName + "." + column +
                   "' is too small to accept the amount of data you attempted to add. Try inserting or pasting less "
                   "data.";
          else if (JetKindOfDeclType(c->DeclType) == TJetKind::Byte)
            text = "Overflow: the value of field '" + tableName + "." + column + "' must lie between 0 and 255.";
        }
      }
    }
  }
  // A second row of a key or of a unique index reads as the file's refusal
  // ("UNIQUE constraint failed: Table.Column"), so that the program tells
  // it apart from other failures whatever the engine.
  if (state && String(state) == "23505") {
    const char* table = PQresultErrorField(r, PG_DIAG_TABLE_NAME);
    const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
    String tableName = table ? table : "";
    const TDbTableInfo* t = table ? Table(table) : nullptr;
    if (t) tableName = t->Name;
    // The detail names the columns: "Key (a, b)=(...) already exists."
    String columns;
    const String d = detail ? detail : "";
    const std::size_t open = d.find('('), close = d.find(")=");
    if (open != String::npos && close != String::npos && close > open) {
      std::size_t from = open + 1;
      while (from <= close) {
        std::size_t comma = d.find(", ", from);
        if (comma == String::npos || comma > close) comma = close;
        String column = d.substr(from, comma - from);
        if (const TDbColumnInfo* c = t ? t->Find(column) : nullptr) column = c->Name;
        columns += (columns.empty() ? "" : ", ") + tableName + "." + column;
        from = comma + 2;
      }
    }
    text = "UNIQUE constraint failed: " + (columns.empty() ? tableName : columns) + " (" + msg + ")";
  }
  // A server that takes no writes, a full disk and a disk read or write
  // error carry the file's words beside the server's own, by their code,
  // so that the program names them to the cashier whatever the server's
  // language.
  static const struct {
    const char* State;
    const char* FileWords;
  } writeRefusals[] = {
      {"25006", "attempt to write a readonly database"},
      {"53100", "database or disk is full"},
      {"58030", "disk I/O error"},
  };
  for (const auto& w : writeRefusals)
    if (state && String(state) == w.State) text = String(w.FileWords) + " (" + msg + ")";
  // A row another session kept locked longer than the session's lock_timeout.
  if (state && String(state) == "55P03") text = "数据正在被另一台电脑使用，请稍后重试（" + msg + "）";
  PQclear(r);
  throw EDatabaseError(text);
}

PGresult* TPgDatabase::Call(const std::function<PGresult*()>& Send, bool Guard, const std::function<int()>& Queue) {
  CheckUsable();
  // A new session's own start runs outside the program's transaction.
  Guard = Guard && !FStarting && (FLevel > 0 || FSavepoint > 0);
  if (Guard && FBeginPending && Queue) return Pipelined(Queue, true);
  if (Guard) SendBegin();
  if (Guard && Queue) return Pipelined(Queue, false);
  if (Guard) {
    PGresult* g = PQexec(FConn, "SAVEPOINT quilla_st");
    const bool ok = PQresultStatus(g) == PGRES_COMMAND_OK;
    const String msg = ErrorText(g, FConn);
    PQclear(g);
    if (!ok) {
      if (PQstatus(FConn) != CONNECTION_OK) Lost(msg);
      throw EDatabaseError(msg);
    }
  }
  PGresult* r = Send();
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
    if (Guard) {
      PGresult* g = PQexec(FConn, "RELEASE SAVEPOINT quilla_st");
      // The statement's outcome is known (done): a connection lost only now
      // takes the transaction with it.
      const bool ok = PQresultStatus(g) == PGRES_COMMAND_OK;
      const String msg = ErrorText(g, FConn);
      PQclear(g);
      if (!ok) {
        PQclear(r);
        if (PQstatus(FConn) != CONNECTION_OK) Lost(msg);
        throw EDatabaseError(msg);
      }
    }
    return r;
  }
  if (PQstatus(FConn) != CONNECTION_OK) {
    const String msg = ErrorText(r, FConn);
    PQclear(r);
    Lost(msg);
  }
  if (Guard) {
    // Back to before the statement: the transaction goes on, as on the file.
    PGresult* g = PQexec(FConn, "ROLLBACK TO SAVEPOINT quilla_st; RELEASE SAVEPOINT quilla_st");
    PQclear(g);
  }
  Failed(r);
}

PGresult* TPgDatabase::Pipelined(const std::function<int()>& Queue, bool Begins) {
  const auto sendPlain = [this](const char* sql) {
    return PQsendQueryParams(FConn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  };
  int queued = 0;
  const bool sent = PQenterPipelineMode(FConn) == 1 && sendPlain(Begins ? "BEGIN" : "SAVEPOINT quilla_st") &&
                    (queued = Queue()) > 0 && (Begins || sendPlain("RELEASE SAVEPOINT quilla_st")) &&
                    PQpipelineSync(FConn) == 1;
  // One result for each query (each followed by a null), then the sync's.
  std::vector<PGresult*> got;
  if (sent) {
    for (int nulls = 0; nulls < 2;) {
      PGresult* r = PQgetResult(FConn);
      if (!r) {
        // Two nulls in a row: nothing more comes (the connection failed).
        ++nulls;
        continue;
      }
      nulls = 0;
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      got.push_back(r);
    }
  }
  PQexitPipelineMode(FConn);
  // The BEGIN or the savepoint, what Queue queued, the savepoint's release.
  const std::size_t expected = static_cast<std::size_t>(queued) + (Begins ? 1 : 2);
  const std::size_t statement = static_cast<std::size_t>(queued);  // the last queued
  std::size_t failed = 0;
  while (failed < got.size()) {
    const ExecStatusType status = PQresultStatus(got[failed]);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) break;
    ++failed;
  }
  if (failed == expected && got.size() == expected) {
    if (Begins) FBeginPending = false;
    PGresult* r = got[statement];
    for (std::size_t k = 0; k < got.size(); ++k)
      if (k != statement) PQclear(got[k]);
    return r;
  }
  PGresult* fault = failed < got.size() ? got[failed] : nullptr;
  const String msg = ErrorText(fault, FConn);
  for (std::size_t k = 0; k < got.size(); ++k)
    if (got[k] != fault) PQclear(got[k]);
  if (PQstatus(FConn) != CONNECTION_OK) {
    PQclear(fault);
    Lost(msg);
  }
  // The BEGIN or the savepoint refused, or a release refused after the
  // statement was done.
  if (failed == 0 || (!Begins && failed + 1 == expected)) {
    PQclear(fault);
    throw EDatabaseError(msg);
  }
  // Back to before the statement: the transaction goes on, as on the file.
  // The first statement's failure leaves nothing to keep: the transaction
  // begins again with the next statement.
  PGresult* g = PQexec(FConn, Begins ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT quilla_st; RELEASE SAVEPOINT quilla_st");
  PQclear(g);
  Failed(fault);
}

void TPgDatabase::SendBegin() {
  if (!FBeginPending) return;
  PGresult* r = Call([&]() { return PQexec(FConn, "BEGIN"); }, false);
  PQclear(r);
  FBeginPending = false;
}

void TPgDatabase::Simple(const String& sql) {
  if (!FStarting) SendBegin();
  PGresult* r = Call([&]() { return PQexec(FConn, sql.c_str()); }, false);
  PQclear(r);
}

int TPgDatabase::Execute(const String& sql) { return Run(sql, nullptr); }

std::unique_ptr<TPgStatement> TPgDatabase::Prepare(const String& sql) {
  if (!FConn) throw EDatabaseError("The database is not open");
  return std::make_unique<TPgStatement>(this, sql);
}

std::unique_ptr<TDbStatement> TPgDatabase::NewStatement(const String& sql) { return Prepare(sql); }

TPgStatement& TPgDatabase::PrepareKept(const String& sql, bool Unbind) {
  if (!FConn) throw EDatabaseError("The database is not open");
  auto it = FKept.find(sql);
  if (it != FKept.end()) {
    it->second->Reset();
    if (Unbind) it->second->ClearBindings();
    return *it->second;
  }
  auto st = NewKept(sql);
  st->Describe();  // prepares it on the server, and learns its columns
  return *FKept.emplace(sql, std::move(st)).first->second;
}

std::unique_ptr<TPgStatement> TPgDatabase::NewKept(const String& sql) {
  constexpr std::size_t KeptLimit = 256;
  if (FKept.size() >= KeptLimit) {
    FKept.clear();
    if (PQstatus(FConn) == CONNECTION_OK && FLevel == 0) Simple("DEALLOCATE ALL");
  }
  return std::make_unique<TPgStatement>(this, sql, "quilla_k" + std::to_string(++FKeptSerial));
}

void TPgDatabase::SchemaChanged() {
  ++FEverything;
  FTables.clear();
  FTableOids.clear();
  // Kept statements' columns may have changed.
  FKept.clear();
  if (FConn && PQstatus(FConn) == CONNECTION_OK && FLevel == 0 && FSavepoint == 0) Simple("DEALLOCATE ALL");
}

int TPgDatabase::RunKept(TPgStatement& st, const std::function<void(TDbStatement&)>& Bind) {
  Bind(st);
  while (st.Step()) {
  }
  return st.Changes();
}

int TPgDatabase::Run(const String& sql, const std::function<void(TDbStatement&)>& Bind) {
  if (!FConn) throw EDatabaseError("The database is not open");
  const std::vector<String> parts = SplitStatements(sql);
  if (parts.empty()) throw EDatabaseError("Command text does not contain a statement");
  int total = 0;
  bool schema = false;
  for (const String& part : parts) {
    const String head = FirstWord(part);
    if (head == "CREATE" || head == "DROP" || head == "ALTER" || head == "COMMENT") schema = true;
    // A statement run with values bound (an ExecSQL with parameters) comes
    // again with other values: the server plans it once, and it is kept
    // once it has run. A text with no parameters holds its values and is
    // not kept.
    const bool keep = Bind && !schema && parts.size() == 1;
    auto kept = keep ? FKept.find(part) : FKept.end();
    if (kept != FKept.end()) {
      kept->second->Reset();
      kept->second->ClearBindings();
      return RunKept(*kept->second, Bind);
    }
    TPgStatement st(this, part);
    if (keep && st.ParameterCount() > 0) {
      auto fresh = NewKept(part);
      const int changes = RunKept(*fresh, Bind);
      FKept.emplace(part, std::move(fresh));
      return changes;
    }
    if (Bind) Bind(st);
    try {
      while (st.Step()) {
      }
    } catch (...) {
      if (schema) SchemaChanged();
      throw;
    }
    total += st.Changes();
  }
  if (schema) SchemaChanged();
  return total;
}

void TPgDatabase::BeginTransaction() {
  CheckUsable();
  // The BEGIN goes with the first statement (FBeginPending).
  if (FLevel == 0) FBeginPending = true;
  else Simple("SAVEPOINT quilla_tx" + std::to_string(FLevel));
  ++FLevel;
}

void TPgDatabase::Commit() {
  if (FLevel == 0) throw EDatabaseError("No transaction is active");
  --FLevel;
  if (FLost) {
    // Nothing is left to commit: the unit of work ends as failed.
    if (FLevel == 0) FLost = false;
    FSavepoint = 0;
    throw EDatabaseError("与数据库服务器 " + ServerName() + " 的连接已断开，本次操作的事务没有完成，请重试");
  }
  if (FLevel > 0) {
    Simple("RELEASE SAVEPOINT quilla_tx" + std::to_string(FLevel));
    return;
  }
  if (FBeginPending) {
    // Nothing was sent in it: nothing to commit.
    FBeginPending = false;
    return;
  }
  PGresult* r = Call([&]() { return PQexec(FConn, "COMMIT"); }, false);
  // A transaction the server had to abort answers its COMMIT with ROLLBACK.
  const bool rolledBack = String(PQcmdStatus(r)) == "ROLLBACK";
  PQclear(r);
  if (rolledBack) throw EDatabaseError("The transaction was rolled back after an earlier error");
}

void TPgDatabase::Rollback() {
  if (FLevel == 0) throw EDatabaseError("No transaction is active");
  --FLevel;
  if (FLost) {
    // The server rolled it all back when the connection went.
    if (FLevel == 0) FLost = false;
    FSavepoint = 0;
    return;
  }
  if (FLevel == 0 && FBeginPending) {
    FBeginPending = false;
  } else if (FLevel == 0) {
    Simple("ROLLBACK");
  } else {
    const String sp = "quilla_tx" + std::to_string(FLevel);
    Simple("ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp);
  }
}

// Outside any transaction a savepoint begins one (as the file's SAVEPOINT
// does), ended by its release or its rollback.
void TPgDatabase::Savepoint() {
  CheckUsable();
  const bool begins = FLevel == 0 && FSavepoint == 0;
  Simple(begins ? String("BEGIN") : "SAVEPOINT quilla_w" + std::to_string(FSavepoint));
  FSavepointBegan.push_back(begins);
  ++FSavepoint;
}

void TPgDatabase::Release() {
  const String sp = "quilla_w" + std::to_string(--FSavepoint);
  const bool began = !FSavepointBegan.empty() && FSavepointBegan.back();
  if (!FSavepointBegan.empty()) FSavepointBegan.pop_back();
  if (began) {
    PGresult* r = Call([&]() { return PQexec(FConn, "COMMIT"); }, false);
    const bool rolledBack = String(PQcmdStatus(r)) == "ROLLBACK";
    PQclear(r);
    if (rolledBack) throw EDatabaseError("The transaction was rolled back after an earlier error");
    return;
  }
  Simple("RELEASE SAVEPOINT " + sp);
}

void TPgDatabase::RollbackToSavepoint() {
  const String sp = "quilla_w" + std::to_string(--FSavepoint);
  const bool began = !FSavepointBegan.empty() && FSavepointBegan.back();
  if (!FSavepointBegan.empty()) FSavepointBegan.pop_back();
  if (FLost || !FConn || PQstatus(FConn) != CONNECTION_OK) return;  // gone with the whole transaction
  Simple(began ? String("ROLLBACK") : "ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp);
}

String TPgDatabase::KeyTerm(const String& quotedColumn, TJetKind kind, bool KeyColumn) const {
  // A column of the primary key holds no Null: plain equality, which the
  // key's index serves in every plan (the server's plan kept for a
  // statement run again and again may not use the index for the "or both
  // Null" form below).
  String name = ":quilla_key_";
  for (char c : quotedColumn)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) name += c;
  if (KeyColumn) return quotedColumn + " = " + name;
  // A date is compared as it was read, not as the text it is written back
  // as: the column may hold it as other text or as a number.
  if (kind == TJetKind::DateTime) {
    const String read = "public.jet_datetime(" + quotedColumn + ")";
    return "(" + read + " = " + name + " OR " + read + " IS NULL AND " + name + " IS NULL)";
  }
  // Equal, or both Null. Not "IS NOT DISTINCT FROM", which no index serves:
  // each row written back was looked for through the whole table. The
  // value is one parameter named after the column, used twice.
  return "(" + quotedColumn + " = " + name + " OR " + quotedColumn + " IS NULL AND " + name + " IS NULL)";
}

const TPgDatabase::TPgTable* TPgDatabase::TableByOid(unsigned oid) {
  auto it = FTables.find(oid);
  if (it != FTables.end()) return it->second.get();
  const String id = std::to_string(oid);
  PGresult* r = CatalogQuery("select a.attnum, a.attname, col_description(a.attrelid, a.attnum), a.attnotnull, a.atthasdef, "
            "a.attidentity <> '', format_type(a.atttypid, a.atttypmod), "
            "coalesce((select array_position(i.indkey::int2[], a.attnum) - array_lower(i.indkey::int2[], 1) + 1 "
            "from pg_index i where i.indrelid = a.attrelid and i.indisprimary), 0), "
            "(select relname from pg_class where oid = a.attrelid), t.typname, obj_description(a.attrelid, 'pg_class'), "
            "(select relkind from pg_class where oid = a.attrelid) "
            "from pg_attribute a join pg_type t on t.oid = a.atttypid "
            "where a.attrelid = $1::oid and a.attnum > 0 and not a.attisdropped order by a.attnum", id);
  TResult hold(r);
  const int rows = PQntuples(r);
  if (rows == 0) return nullptr;
  auto t = std::make_unique<TPgTable>();
  t->Info.Name = PQgetvalue(r, 0, 8);
  t->View = *PQgetvalue(r, 0, 11) == 'v';
  // The table's comment keeps the name the schema gave it.
  if (!PQgetisnull(r, 0, 10) && dbtext::EqualNoCase(PQgetvalue(r, 0, 10), t->Info.Name)) t->Info.Name = PQgetvalue(r, 0, 10);
  std::vector<std::pair<int, int>> pk;
  for (int k = 0; k < rows; ++k) {
    const int attnum = std::atoi(PQgetvalue(r, k, 0));
    const String attname = PQgetvalue(r, k, 1);
    if (attname == kRowKey) {
      t->RowKeyAttnum = attnum;
      continue;
    }
    TDbColumnInfo c;
    const bool identity = *PQgetvalue(r, k, 5) == 't';
    if (!PQgetisnull(r, k, 2)) {
      // "<OriginalName> <JetDeclType>"
      const String comment = dbtext::Trim(PQgetvalue(r, k, 2));
      const std::size_t space = comment.find(' ');
      c.Name = space == String::npos ? comment : comment.substr(0, space);
      c.DeclType = space == String::npos ? String() : dbtext::Trim(comment.substr(space + 1));
      if (!dbtext::EqualNoCase(c.Name, attname)) c.Name = attname;
    } else {
      c.Name = attname;
    }
    if (c.DeclType.empty()) c.DeclType = DeclTypeOfFormat(PQgetvalue(r, k, 6), identity);
    c.NotNull = *PQgetvalue(r, k, 3) == 't';
    c.HasDefault = *PQgetvalue(r, k, 4) == 't' || identity;
    int width = 0;
    const TJetKind kind = JetKindOfDeclType(c.DeclType, &width);
    c.TextWidth = kind == TJetKind::Text ? width : 0;
    c.AutoNumber = kind == TJetKind::AutoNumber || identity;
    const int pkOrder = std::atoi(PQgetvalue(r, k, 7));
    c.PrimaryKey = pkOrder > 0;
    const int index = static_cast<int>(t->Info.Columns.size());
    if (pkOrder > 0) pk.emplace_back(pkOrder, index);
    t->ByAttnum[attnum] = index;
    t->Attnums.push_back(attnum);
    t->CaseInsensitive.push_back(String(PQgetvalue(r, k, 9)) == "citext");
    t->Info.Columns.push_back(std::move(c));
  }
  std::sort(pk.begin(), pk.end());
  for (auto& p : pk) t->Info.PrimaryKey.push_back(p.second);
  auto* raw = t.get();
  FTables[oid] = std::move(t);
  return raw;
}

pg_result* TPgDatabase::CatalogQuery(const char* Sql, const String& Value) {
  const char* values[] = {Value.c_str()};
  return Call([&]() { return PQexecParams(FConn, Sql, 1, nullptr, values, nullptr, nullptr, 0); }, true);
}

const TDbTableInfo* TPgDatabase::Table(const String& name) {
  const String key = dbtext::Lower(name);
  auto it = FTableOids.find(key);
  if (it == FTableOids.end()) {
    PGresult* r = CatalogQuery("select c.oid from pg_class c where c.relkind in ('r','p','v','m','f') "
                              "and lower(c.relname) = lower($1) and pg_table_is_visible(c.oid) limit 1", name);
    TResult hold(r);
    if (PQntuples(r) == 0) return nullptr;
    it = FTableOids.emplace(key, static_cast<unsigned>(std::strtoul(PQgetvalue(r, 0, 0), nullptr, 10))).first;
  }
  const TPgTable* t = TableByOid(it->second);
  return t ? &t->Info : nullptr;
}

std::vector<TDbIndexInfo> TPgDatabase::Indexes(const String& table) {
  std::vector<TDbIndexInfo> out;
  if (!Table(table)) return out;
  const unsigned oid = FTableOids[dbtext::Lower(table)];
  const TPgTable* t = TableByOid(oid);
  const String id = std::to_string(oid);
  PGresult* r = CatalogQuery("select i.relname, x.indisunique, x.indisprimary, x.indkey::text from pg_index x "
                            "join pg_class i on i.oid = x.indexrelid where x.indrelid = $1::oid order by i.relname", id);
  TResult hold(r);
  for (int k = 0; k < PQntuples(r); ++k) {
    TDbIndexInfo index;
    index.Name = PQgetvalue(r, k, 0);
    index.Unique = *PQgetvalue(r, k, 1) == 't';
    index.Primary = *PQgetvalue(r, k, 2) == 't';
    const String keys = PQgetvalue(r, k, 3);
    bool hidden = false;
    std::size_t p = 0;
    while (p < keys.size()) {
      const std::size_t e = std::min(keys.find(' ', p), keys.size());
      const int attnum = std::atoi(keys.substr(p, e - p).c_str());
      p = e + 1;
      auto c = t->ByAttnum.find(attnum);
      if (c == t->ByAttnum.end()) {
        hidden = true;  // the hidden row key's own index, or one on an expression
        break;
      }
      const String& name = t->Info.Columns[static_cast<std::size_t>(c->second)].Name;
      index.Fields += (index.Fields.empty() ? "" : ";") + name;
      if (t->CaseInsensitive[static_cast<std::size_t>(c->second)])
        index.CaseInsFields += (index.CaseInsFields.empty() ? "" : ";") + name;
    }
    if (!hidden && !index.Fields.empty()) out.push_back(std::move(index));
  }
  return out;
}

void TPgDatabase::RaiseError(const String& context) const {
  String msg = FConn ? dbtext::Trim(PQerrorMessage(FConn)) : String("The database is not open");
  if (!context.empty()) msg = context + ": " + msg;
  throw EDatabaseError(msg);
}
