#include "USchemaIndexes.h"

#include <sstream>
#include <vector>

#include "UDatabaseServer.h"
#include "UDinDB.h"
#include "ULoadSystem.h"
#include "UWriteConflicts.h"
#include "classes/Resources.h"
#include "db/DbEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// One index statement of the schema: "CREATE [UNIQUE] INDEX IF NOT EXISTS
// <Name> ON <Table> (<Columns>)".
struct TSchemaIndex {
  String Sql;
  String Name;
  String Table;
  String Columns;
  bool Unique = false;
};

// The index statements of the schema the program is built with. The schema
// writes each on a line of its own.
const std::vector<TSchemaIndex>& SchemaIndexes() {
  static const std::vector<TSchemaIndex> statements = [] {
    std::vector<TSchemaIndex> out;
    HRSRC res = FindResource(nullptr, "QUILLA_SCHEMA", RT_RCDATA);
    if (!res) return out;
    std::istringstream schema(String(static_cast<const char*>(LockResource(LoadResource(nullptr, res))),
                                     SizeofResource(nullptr, res)));
    for (String line; std::getline(schema, line);) {
      line = Trim(line);
      TSchemaIndex index;
      String head = "CREATE INDEX ";
      if (line.compare(0, head.size(), head) != 0) {
        head = "CREATE UNIQUE INDEX ";
        if (line.compare(0, head.size(), head) != 0) continue;
        index.Unique = true;
      }
      if (!line.empty() && line.back() == ';') line.pop_back();
      const String rest = line.substr(head.size());
      index.Sql = head + "IF NOT EXISTS " + rest;
      index.Name = rest.substr(0, rest.find(' '));
      const std::size_t on = rest.find(" ON ");
      const std::size_t open = rest.find('(', on);
      if (on != String::npos && open != String::npos) {
        index.Table = Trim(rest.substr(on + 4, open - on - 4));
        index.Columns = rest.substr(open + 1, rest.find(')', open) - open - 1);
      }
      out.push_back(std::move(index));
    }
    return out;
  }();
  return statements;
}

// The names of the indexes Connection's database has.
std::vector<String> IndexNames(TADOConnection* Connection) {
  std::vector<String> names;
  TADOQuery q(nullptr);
  q.SetConnection(Connection);
  q.SQL()->SetText(IsServerConnection(Connection)
                       ? "select indexname from pg_indexes where schemaname = current_schema()"
                       : "select name from sqlite_master where type = 'index'");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.Fields()->Fields(0)->AsString());
  return names;
}

bool Has(const std::vector<String>& Names, const String& Name) {
  for (const String& h : Names)
    if (SameText(h, Name)) return true;
  return false;
}

// Tells in the system log that a unique index was left out because rows
// of the database hold one value twice.
void LogUniqueIndexLeftOut(TADOConnection* Connection, const TSchemaIndex& Index) {
  const String remarks = "数据表 " + Index.Table + " 中有 " + Index.Columns + " 相同的记录，没有建立唯一索引 " +
                         Index.Name + "：两台电脑同时录入同一值时数据库不能拒绝，请改正或删除重复的记录。";
  try {
    TADOQuery q(nullptr);
    q.SetConnection(Connection);
    q.SQL()->SetText("select * from PubSystemLog where LogIndex = 0");
    q.Open();
    q.Insert();
    q.FieldByName("EvenTime")->SetAsString(FormatDateTime("yyyy-MM-dd hh:mm:ss", ShopNow(Connection)));
    q.FieldByName("EMPID")->SetAsString("");
    q.FieldByName("EMPName")->SetAsString("系统");
    q.FieldByName("ComputerName")->SetAsString(TLoadSystem(nullptr).ComputerName());
    q.FieldByName("FrontID")->SetAsString(CounterNumber());
    q.FieldByName("Remarks")->SetAsString(remarks);
    q.FieldByName("Tag")->SetAsInteger(88800101);
    q.FieldByName("SysID")->SetAsInteger(7);
    q.Post();
  } catch (const std::exception&) {
    // A database that takes no writes: the program works on without the log.
  }
}

}  // namespace

int AddMissingIndexes(TADOConnection* Connection) {
  int made = 0;
  std::vector<String> have;
  try {
    have = IndexNames(Connection);
  } catch (const std::exception&) {
    return 0;
  }
  for (const TSchemaIndex& index : SchemaIndexes()) {
    if (Has(have, index.Name)) continue;
    try {
      Connection->Execute(index.Sql);
      ++made;
    } catch (const std::exception& e) {
      // Left out: the statements find their rows without it. A unique index
      // refused because rows hold one value twice is told in the system log
      // (the database still works, only two PCs storing one value at once
      // are no longer refused); made meanwhile by another counter, it is there.
      if (!index.Unique || !IsDuplicateKey(e)) continue;
      std::vector<String> now;
      try {
        now = IndexNames(Connection);
      } catch (const std::exception&) {
      }
      if (!Has(now, index.Name)) LogUniqueIndexLeftOut(Connection, index);
    }
  }
  return made;
}

const std::vector<TAddedColumn>& AddedColumns() {
  static const std::vector<TAddedColumn> columns = {
      // The counter that held an order, and the counter that has it on
      // screen now (opened, or recalled from the held orders): one at a time.
      {"OrderInfo", "HeldBy", "TEXT(2)"},
      {"OrderInfo", "TakenBy", "TEXT(2)"},
      // The counter that wrote a row (an order: the one that settled it),
      // and the handover that counted an order or booked a card transaction.
      {"OrderInfo", "FrontID", "TEXT(2)"},
      {"OrderInfo", "ShiftID", "LONG"},
      {"MemberRec", "FrontID", "TEXT(2)"},
      {"MemberRec", "ShiftID", "LONG"},
      {"ShiftInfo", "FrontID", "TEXT(2)"},
      // The counter that wrote a line of the system log (机号).
      {"PubSystemLog", "FrontID", "TEXT(2)"},
  };
  return columns;
}

bool IsAddedColumn(const String& Table, const String& Column) {
  for (const TAddedColumn& c : AddedColumns())
    if (SameText(Table, c.Table) && SameText(Column, c.Column)) return true;
  return false;
}

void AddMissingColumns(TADOConnection* Connection) {
  auto has = [Connection](const TAddedColumn& c) {
    const TDbTableInfo* table = Connection->Engine()->Table(c.Table);
    return !table || table->Find(c.Column);
  };
  for (const TAddedColumn& c : AddedColumns()) {
    if (has(c)) continue;
    try {
      Connection->Execute(String("ALTER TABLE ") + c.Table + " ADD COLUMN " + c.Column + " " + c.Type);
    } catch (const std::exception&) {
      // Added by another counter starting at the same time: nothing to do.
      if (!has(c)) throw;
    }
  }
}
