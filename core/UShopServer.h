// What the counters of one shop share on its server beyond the tables:
// the change numbers that tell a counter the office (or another counter)
// changed the settings or the operators' rights, the claim of the daily
// backup made once for the shop, and the list of the counters connected.
// Nothing here is used on the database file, which one counter opens alone.
#pragma once

#include <cstdint>
#include <vector>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

class TADOConnection;

// The server's own statements that make the shop's shared objects: the
// table ShopState (a change number per kind, and who made the last daily
// backup), statement triggers that move the kind's number at every
// insert, update or delete of its tables, and the row triggers that move
// the held orders' number. Run again, they change nothing.
String ShopStateSql();

// Makes the shared objects where Connection's database lacks them (a
// database made or restored by an older program). Nothing is run when all
// are there; nothing at all on the file.
void EnsureShopState(TADOConnection* Connection);

// The moment a row stored by this counter carries (an order's opening,
// its lines, its settlement, a card transaction, a handover, the system
// log): on a server the server's clock, told in this counter's time zone,
// so that the moments every counter stores compare with one another
// whatever each counter's own clock says; on the file the counter's own
// clock. The difference of the two clocks is read from the server at most
// every few minutes; one below a second is taken as none (clocks kept by
// the network, or one machine).
TDateTime ShopNow(TADOConnection* Connection);

// The change numbers as the server holds them now; -1 where it holds none.
struct TShopChanges {
  std::int64_t Settings = -1;  // SysConfigure, PrinterInfo
  std::int64_t Rights = -1;    // operators, power groups and their rights
  std::int64_t Held = -1;      // the shop's held orders and the counters that hold them
  bool operator==(const TShopChanges&) const = default;
};
// One indexed read; all -1 on the file, or where the server cannot answer.
TShopChanges ReadShopChanges(TADOConnection* Connection);

// The other sessions of the program on Connection's server database,
// one text per session as the cashier knows it ("02 号机（host）").
// Empty on the file.
std::vector<String> OtherCountersConnected(TADOConnection* Connection);
// A counter as its session name (CounterSessionName) names it:
// "02 号机（host）"; a name of another form is given as it is.
String CounterOfSession(const String& ApplicationName);

// Why a restore, an initialisation or an emptying of the whole database is
// refused on the server while other counters are connected, naming them;
// empty when none is (and always on the file).
String ReplacementRefusal(TADOConnection* Connection);

// The daily automatic backup on a server is made by one counter for the
// shop: the one that holds the shop's backup lock (held by its session, so
// freed when the counter ends or its connection goes) and finds it still
// due once it holds it.
struct TDailyBackupTurn {
  bool Ours = false;  // this counter makes it: RecordDailyBackup or ReleaseDailyBackup follow
  String Told;        // otherwise what the log says: made today, or being made, by which counter
};
TDailyBackupTurn ClaimDailyBackup(TADOConnection* Connection, bool Enabled, int Days, TDateTime Now);
// Whether this counter makes the automatic backup now: due by the settings
// (AutoBackupDue of Stored, the last backup's day this counter read), and
// on a server claimed for the shop (ClaimDailyBackup). What the log is to
// say is added to Told.
bool TakeDailyBackup(TADOConnection* Connection, bool Enabled, const String& Stored, int Days, TDateTime Now,
                     std::vector<String>& Told);
// The backup claimed was made: today is stored as the last backup's day
// (answered), with this counter as the one that made it; the claim ends.
String RecordDailyBackup(TADOConnection* Connection, TDateTime Now);
// The backup claimed was not made: the claim ends, the day stays.
void ReleaseDailyBackup(TADOConnection* Connection);
