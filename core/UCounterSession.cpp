#include "UCounterSession.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "UDatabaseServer.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "USharedRecords.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"

namespace {

// The first half of the session lock's key: the program's own; the second
// half is the counter's number. Advisory locks are the database's, so one
// shop's counters never meet another database's.
const char* const CounterLockClass = "1364543820";

// The server keeps only ASCII in a session's name (it shows any other
// character as '?'): the counter's number stands after the program's name.
const char* const SessionPrefix = "Quilla ";

// How long a start waits for its number to come free before it is refused.
constexpr int ClaimWaitMs = 3000;

String HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

int CounterLockKey() { return StrToIntDef(CounterNumber(), 1); }

// The first row of a query on Connection, its columns as texts.
std::vector<String> FirstRow(TADOConnection* Connection, const String& Sql) {
  TADOQuery q(nullptr);
  q.SetConnection(Connection);
  q.SQL()->SetText(Sql);
  q.Open();
  std::vector<String> row;
  if (q.IsEmpty()) return row;
  for (int i = 0; i < q.Fields()->Count(); ++i) row.push_back(q.Fields()->Fields(i)->AsString());
  return row;
}

// Who holds this counter's number: the host its session names, its address
// and since when it is connected, as the refusal says it.
String NumberHolderText(TADOConnection* Connection) {
  const std::vector<String> holder = FirstRow(
      Connection,
      "select a.application_name, a.client_addr, to_char(a.backend_start, 'YYYY-MM-DD HH24:MI:SS') from pg_locks l, "
      "pg_stat_activity a where a.pid = l.pid and l.locktype = 'advisory' and l.granted and l.classid = " +
          String(CounterLockClass) + " and l.objid = " + IntToStr(CounterLockKey()) +
          " and l.objsubid = 2 and l.database = (select oid from pg_database where datname = current_database())");
  if (holder.size() < 3) return String();
  String host = holder[0];
  const String prefix = SessionPrefix + CounterNumber() + " ";
  if (host.compare(0, prefix.size(), prefix) == 0) host = host.substr(prefix.size());
  String text = "：" + host;
  if (!holder[1].empty()) text += "（地址 " + holder[1] + "）";
  if (!holder[2].empty()) text += "，自 " + holder[2] + " 起连接";
  return text;
}

}  // namespace

String CounterSessionName() { return SessionPrefix + CounterNumber() + " " + HostName(); }

void ClaimCounterNumber(TADOConnection* Connection) {
  if (!IsServerConnection(Connection)) return;
  auto take = [Connection] {
    const std::vector<String> took = FirstRow(
        Connection, "select pg_try_advisory_lock(" + String(CounterLockClass) + ", " + IntToStr(CounterLockKey()) + ")");
    return !took.empty() && (took[0] == "1" || SameText(took[0], "true") || SameText(took[0], "t"));
  };
  // A counter of this number that has just ended (restarted, killed) may
  // still hold it for the moment the server takes to end its session.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ClaimWaitMs);
  for (;;) {
    if (take()) return;
    if (std::chrono::steady_clock::now() >= limit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw Exception("本机的机号 " + CounterNumber() + " 已被另一台收银台使用" + NumberHolderText(Connection) +
                  "。\n同一数据库上的每台收银台必须有自己的机号：请在选项文件 DataBase/ZTConF.ini 的 [ZTOption] "
                  "中为本机设置另一个机号（FrontID），再启动Quilla管理软件。");
}

void FreeOrdersOfGoneCounters(TADOConnection* Connection, bool Starting) {
  if (!IsServerConnection(Connection)) {
    if (Starting) Connection->Execute("update OrderInfo set TakenBy = null where TakenBy is not null");
    return;
  }
  if (Starting)
    Connection->Execute("update OrderInfo set TakenBy = null where TakenBy = " + SqlQuoted(CounterNumber()));
  // A row locked at the moment is some counter's at work: passed over, never
  // waited for.
  Connection->ExecuteNative(
      "update orderinfo set takenby = null where orderid in (select o.orderid from orderinfo o where o.takenby is not "
      "null and not exists (select 1 from pg_stat_activity a where a.datname = current_database() and "
      "a.application_name like " + SqlQuoted(SessionPrefix) + " || o.takenby || ' %') for update skip locked)");
}

bool TakeOrder(TADOConnection* Connection, const String& TableName, const String& OrderID, const String& State,
               String& Holder) {
  Holder.clear();
  const String me = SqlQuoted(CounterNumber());
  const String take = "update OrderInfo set TakenBy = " + me + " where OrderID = " + SqlQuoted(OrderID) +
                      " and TableName6 = " + SqlQuoted(TableName) + " and OrderState = " + SqlQuoted(State) +
                      " and " + NotTakenElsewhereWhere();
  if (Connection->Execute(take) == 1) return true;
  // The counter that has it may be gone: its orders are freed first.
  if (IsServerConnection(Connection)) {
    FreeOrdersOfGoneCounters(Connection, false);
    if (Connection->Execute(take) == 1) return true;
  }
  Holder = OrderTakenBy(Connection, OrderID);
  return false;
}

bool TakeHeldOrder(TADOConnection* Connection, const String& TableName, const String& OrderID, String& Holder) {
  return TakeOrder(Connection, TableName, OrderID, OrderStateHeld, Holder);
}

void MarkOrderHeld(TADOConnection* Connection, const String& TableName, const String& OrderID) {
  if (Connection->Execute("update OrderInfo set OrderState = " + SqlQuoted(OrderStateHeld) + ", HeldBy = " +
                          SqlQuoted(CounterNumber()) + ", TakenBy = null where OrderID = " + SqlQuoted(OrderID) +
                          " and TableName6 = " + SqlQuoted(TableName) + " and OrderState in (" +
                          SqlQuoted(OrderStateOpen) + ", " + SqlQuoted(OrderStateHeld) + ") and " +
                          NotTakenElsewhereWhere()) == 1)
    return;
  const String holder = OrderTakenBy(Connection, OrderID);
  throw Exception(TakenByAnother(holder) ? OrderTakenText(OrderID, holder)
                                         : "订单 " + OrderID + " 已在其他收银台结账或删除，不能挂单！");
}

void ReleaseOrder(TADOConnection* Connection, const String& OrderID) {
  Connection->Execute("update OrderInfo set TakenBy = null where OrderID = " + SqlQuoted(OrderID) +
                      " and TakenBy = " + SqlQuoted(CounterNumber()));
}

String OrderTakenBy(TADOConnection* Connection, const String& OrderID) {
  const std::vector<String> row =
      FirstRow(Connection, "select TakenBy from OrderInfo where OrderID = " + SqlQuoted(OrderID));
  return row.empty() ? String() : Trim(row[0]);
}

bool TakenByAnother(const String& Holder) { return !Holder.empty() && Holder != CounterNumber(); }

String OrderTakenText(const String& OrderID, const String& Holder, const String& State) {
  if (Holder.empty()) return "订单 " + OrderID + " 已不在" + State + "状态（已在其他收银台结账或删除）！";
  return "订单 " + OrderID + " 正在 " + Holder + " 号机操作，不能在本机同时操作！";
}

String NotTakenElsewhereWhere() { return "(TakenBy is null or TakenBy = " + SqlQuoted(CounterNumber()) + ")"; }
