#include "UShopServer.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "UPublicFunc.h"
#include "USharedRecords.h"
#include "db/ADODB.h"
#include "db/JetSql.h"

namespace {

// The tables whose every change moves a kind's number.
const std::pair<const char*, const char*> WatchedTables[] = {
    {"sysconfigure", "settings"},          {"printerinfo", "settings"},
    {"employee", "rights"},                {"pubuserpowermanage", "rights"},
    {"pubsysgrouppowermanage", "rights"}, {"basesyspowerdefine", "rights"},
};

// Row triggers on OrderInfo that move the number of the held orders: an
// order held, taken by a counter, given back, settled or deleted while held.
// Other changes of orders (a dish added to an order being rung up) move
// nothing, so the counters' orders never wait for each other on it.
String HeldOrderTriggersSql() {
  const String held = SqlQuoted(OrderStateHeld);
  const String moved =
      "(old.orderstate IS DISTINCT FROM new.orderstate OR old.heldby IS DISTINCT FROM new.heldby OR "
      "old.takenby IS DISTINCT FROM new.takenby)";
  const std::pair<const char*, String> triggers[] = {
      {"quilla_held_insert", "AFTER INSERT ON orderinfo FOR EACH ROW WHEN (new.orderstate = " + held + ")"},
      {"quilla_held_update", "AFTER UPDATE ON orderinfo FOR EACH ROW WHEN ((old.orderstate = " + held +
                                 " OR new.orderstate = " + held + ") AND " + moved + ")"},
      {"quilla_held_delete", "AFTER DELETE ON orderinfo FOR EACH ROW WHEN (old.orderstate = " + held + ")"},
  };
  String sql;
  for (const auto& [name, when] : triggers)
    sql += "CREATE OR REPLACE TRIGGER " + String(name) + " " + when +
           " EXECUTE FUNCTION quilla_shop_changed('held');\n";
  return sql;
}
const int HeldOrderTriggers = 3;

// The shop's backup lock: a key of the server's advisory locks of one
// number, held by the session of the counter making the daily backup.
const char* const BackupLockKey = "730512";

// The first column of the first row of Sql; null when there is none.
Variant FirstValue(TADOConnection* Connection, const String& Sql) {
  auto q = OpenQuery(Connection, Sql);
  return q->Eof() ? Variant() : q->Fields()->Fields(0)->Value();
}

// Whether Connection may be read from here: a server's, open, and not in
// the middle of a unit of work (a failed read would undo it).
bool Readable(TADOConnection* Connection) {
  return Connection && IsServerConnection(Connection) && Connection->Connected() && !Connection->InTransaction();
}

// Seconds since 1970 by this process's clock.
double LocalEpoch() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

String OwnCounter(TADOConnection* Connection) {
  return CounterOfSession(
      FirstValue(Connection, "select application_name from pg_stat_activity where pid = pg_backend_pid()").AsString());
}

}  // namespace

String ShopStateSql() {
  // One text is one transaction on the server: counters making them at
  // once wait for each other.
  String sql =
      "SELECT pg_advisory_xact_lock(730513);\n"
      "CREATE TABLE IF NOT EXISTS shopstate (name text PRIMARY KEY, version bigint NOT NULL DEFAULT 0, note text);\n"
      "INSERT INTO shopstate (name) VALUES ('settings'), ('rights'), ('held'), ('backup') ON CONFLICT (name) DO NOTHING;\n"
      "CREATE OR REPLACE FUNCTION quilla_shop_changed() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
      "BEGIN\n"
      "  UPDATE shopstate SET version = version + 1 WHERE name = TG_ARGV[0];\n"
      "  RETURN NULL;\n"
      "END $f$;\n";
  for (const auto& [table, kind] : WatchedTables)
    sql += "CREATE OR REPLACE TRIGGER quilla_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + String(table) +
           " FOR EACH STATEMENT EXECUTE FUNCTION quilla_shop_changed('" + kind + "');\n";
  return sql + HeldOrderTriggersSql();
}

void EnsureShopState(TADOConnection* Connection) {
  if (!Connection || !IsServerConnection(Connection)) return;
  const int watched = static_cast<int>(std::size(WatchedTables)) + HeldOrderTriggers;
  const Variant found = FirstValue(Connection,
                                   "select count(*) from pg_trigger where tgname in ('quilla_changed', "
                                   "'quilla_held_insert', 'quilla_held_update', 'quilla_held_delete') and "
                                   "to_regclass('shopstate') is not null");
  if (!found.IsNull() && found.AsInteger() == watched) return;
  Connection->ExecuteNative(ShopStateSql());
}

TDateTime ShopNow(TADOConnection* Connection) {
  if (!Connection || !IsServerConnection(Connection) || !Connection->Connected()) return Now();
  // The server's clock ahead of this one, in seconds, per connection, and
  // when it was read.
  struct TClockDifference {
    double Seconds = 0;
    double ReadAt = -1e18;
  };
  static std::map<const TADOConnection*, TClockDifference> differences;
  TClockDifference& d = differences[Connection];
  const double now = LocalEpoch();
  if (now - d.ReadAt > 300 || now < d.ReadAt) {
    try {
      const double before = LocalEpoch();
      const double server = FirstValue(Connection, "select extract(epoch from clock_timestamp())::float8").AsDouble();
      const double after = LocalEpoch();
      const double ahead = server - (before + after) / 2;
      d.Seconds = std::fabs(ahead) < 1 ? 0 : ahead;
      d.ReadAt = after;
    } catch (const Exception&) {
      // A server out of reach (or a unit of work it ended): the last
      // difference read stands; the write itself tells the rest.
    }
  }
  return Now() + d.Seconds / SecsPerDay;
}

TShopChanges ReadShopChanges(TADOConnection* Connection) {
  TShopChanges changes;
  if (!Readable(Connection)) return changes;
  try {
    auto q = OpenQuery(Connection, "select name, version from shopstate where name in ('settings', 'rights', 'held')");
    for (; !q->Eof(); q->Next()) {
      const String name = q->Fields()->Fields(0)->AsString();
      const std::int64_t version = q->Fields()->Fields(1)->AsLargeInt();
      (name == "settings" ? changes.Settings : name == "rights" ? changes.Rights : changes.Held) = version;
    }
  } catch (const Exception&) {
    // A server without the numbers (not yet made, or out of reach): as if
    // nothing changed; the connection's own reconnection tells the rest.
  }
  return changes;
}

String CounterOfSession(const String& ApplicationName) {
  // "Quilla NN host" (CounterSessionName): the number is the digits that
  // end the second word.
  const String prefix = "Quilla ";
  if (ApplicationName.compare(0, prefix.size(), prefix) != 0) return ApplicationName;
  const String rest = ApplicationName.substr(prefix.size());
  const std::size_t blank = rest.find(' ');
  const String word = rest.substr(0, blank);
  const std::size_t digits = word.find_last_not_of("0123456789") + 1;
  if (digits >= word.size()) return ApplicationName;
  const String host = blank == String::npos ? String() : Trim(rest.substr(blank + 1));
  return word.substr(digits) + " 号机" + (host.empty() ? String() : "（" + host + "）");
}

std::vector<String> OtherCountersConnected(TADOConnection* Connection) {
  std::vector<String> counters;
  if (!Connection || !IsServerConnection(Connection)) return counters;
  auto q = OpenQuery(Connection,
                     "select application_name from pg_stat_activity where datname = current_database() and "
                     "pid <> pg_backend_pid() and application_name like 'Quilla %' order by application_name");
  for (; !q->Eof(); q->Next()) counters.push_back(CounterOfSession(q->Fields()->Fields(0)->AsString()));
  return counters;
}

String ReplacementRefusal(TADOConnection* Connection) {
  const std::vector<String> others = OtherCountersConnected(Connection);
  if (others.empty()) return String();
  String names;
  for (const String& name : others) names += (names.empty() ? "" : "、") + name;
  return "以下收银台正在使用数据库：" + names + "\n请先在这些收银台退出Quilla管理软件，再进行这项操作。";
}

TDailyBackupTurn ClaimDailyBackup(TADOConnection* Connection, bool Enabled, int Days, TDateTime Now) {
  TDailyBackupTurn turn;
  if (!Readable(Connection)) return turn;
  if (!FirstValue(Connection, "select pg_try_advisory_lock(" + String(BackupLockKey) + ")").AsBoolean()) {
    const String holder =
        FirstValue(Connection,
                   "select a.application_name from pg_locks l inner join pg_stat_activity a on a.pid = l.pid "
                   "where l.locktype = 'advisory' and l.objsubid = 1 and l.objid = " + String(BackupLockKey) +
                       " and l.granted and a.datname = current_database()")
            .AsString();
    turn.Told = "数据库自动备份正由" + (holder.empty() ? String("另一台收银台") : CounterOfSession(holder)) +
                "进行，本机不再备份。";
    return turn;
  }
  // Held: another counter may have made it since this one read the day.
  const String stored = FirstValue(Connection, "select UpBackupTime from SysConfigure").AsString();
  if (AutoBackupDue(Enabled, stored, Days, Now).Due) {
    turn.Ours = true;
    return turn;
  }
  ReleaseDailyBackup(Connection);
  const String maker = FirstValue(Connection, "select note from shopstate where name = 'backup'").AsString();
  turn.Told = "数据库自动备份已由" + (maker.empty() ? String("另一台收银台") : maker) + "于 " + stored + " 完成。";
  return turn;
}

bool TakeDailyBackup(TADOConnection* Connection, bool Enabled, const String& Stored, int Days, TDateTime Now,
                     std::vector<String>& Told) {
  // A time of the last backup ahead of the clock counts as due, and is told.
  const TAutoBackupDue check = AutoBackupDue(Enabled, Stored, Days, Now);
  if (!check.Told.empty()) Told.push_back(check.Told);
  if (!check.Due || !IsServerConnection(Connection)) return check.Due;
  // The shop's one backup of the day: made by the first counter to claim
  // it; the others are told who made it or is making it.
  const TDailyBackupTurn turn = ClaimDailyBackup(Connection, Enabled, Days, Now);
  if (!turn.Told.empty()) Told.push_back(turn.Told);
  return turn.Ours;
}

String RecordDailyBackup(TADOConnection* Connection, TDateTime Now) {
  const String today = FormatDateTime("yyyy-mm-dd", Now);
  Connection->Execute("update SysConfigure set UpBackupTime = " + SqlQuoted(today));
  if (IsServerConnection(Connection)) {
    Connection->Execute("update shopstate set note = " + SqlQuoted(OwnCounter(Connection)) + " where name = 'backup'");
    ReleaseDailyBackup(Connection);
  }
  return today;
}

void ReleaseDailyBackup(TADOConnection* Connection) {
  if (!Readable(Connection)) return;
  FirstValue(Connection, "select pg_advisory_unlock(" + String(BackupLockKey) + ")");
}
