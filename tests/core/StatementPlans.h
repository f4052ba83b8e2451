// The statements a connection runs while a window does its work, and the
// engine's plan for each: a list or a sum over a period that reads every
// order of the file grows with the years the file holds.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "rtl/SysUtils.h"

// Writes down every statement run on Connection while it lives, as run
// (the values bound in), also after the connection is closed and opened
// again (a backup or restore on the way). The statements and plans are the
// file engine's: on the server engine nothing is written down (Traced()).
class TStatementLog : public TObject {
 public:
  explicit TStatementLog(TADOConnection* Connection)
      : FConnection(Connection), FOpened(Connection->AfterConnect), FOnFile(!Connection->OnServer()) {
    Connection->AfterConnect = TNotifyEvent(this, &TStatementLog::Opened);
    Follow();
  }
  ~TStatementLog() override {
    FConnection->AfterConnect = FOpened;
    if (FOnFile && FConnection->Connected()) sqlite3_trace_v2(Db(), 0, nullptr, nullptr);
  }
  TStatementLog(const TStatementLog&) = delete;
  TStatementLog& operator=(const TStatementLog&) = delete;

  // Whether the connection is on the file, whose statements are written
  // down.
  bool Traced() const { return FOnFile; }

  // The statements that name Table.
  std::vector<String> Reading(const String& Table) const {
    std::vector<String> out;
    for (const String& s : Statements)
      if (AnsiContainsText(s, Table)) out.push_back(s);
    return out;
  }

  // The steps of the engine's plan for Sql.
  std::vector<String> Plan(const String& Sql) const {
    std::vector<String> out;
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(Db(), ("EXPLAIN QUERY PLAN " + Sql).c_str(), -1, &plan, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(plan) == SQLITE_ROW) out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return out;
  }

  // The steps of the plans of the statements written down that read every
  // row of Table (a "SCAN", through an index or not, where a "SEARCH" finds
  // the rows asked for), each given with its statement.
  std::vector<String> Scans(const String& Table) const {
    std::vector<String> out;
    for (const String& s : Statements)
      for (const String& step : Plan(s))
        if (SameText(step, "SCAN " + Table) || AnsiStartsText("SCAN " + Table + " ", step))
          out.push_back(step + " : " + s);
    return out;
  }

  std::vector<String> Statements;

 private:
  static int Trace(unsigned, void* Self, void* Stmt, void*) {
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(Stmt))) {
      static_cast<TStatementLog*>(Self)->Statements.push_back(sql);
      sqlite3_free(sql);
    }
    return 0;
  }

  sqlite3* Db() const { return FConnection->FileEngine()->Handle(); }
  void Follow() {
    if (FOnFile && FConnection->Connected()) sqlite3_trace_v2(Db(), SQLITE_TRACE_STMT, &TStatementLog::Trace, this);
  }
  void Opened(TObject* Sender) {
    FOpened(Sender);
    Follow();
  }

  TADOConnection* FConnection;
  TNotifyEvent FOpened;
  bool FOnFile;
};
