#include "USchemaIndexes.h"

#include <sstream>
#include <vector>

#include "classes/Resources.h"
#include "db/DbEngine.h"
#include "rtl/SysUtils.h"

namespace {

// The index statements of the schema the program is built with, each as
// "CREATE INDEX IF NOT EXISTS ...". The schema writes each on a line of its
// own.
const std::vector<String>& SchemaIndexes() {
  static const std::vector<String> statements = [] {
    std::vector<String> out;
    HRSRC res = FindResource(nullptr, "QUILLA_SCHEMA", RT_RCDATA);
    if (!res) return out;
    std::istringstream schema(String(static_cast<const char*>(LockResource(LoadResource(nullptr, res))),
                                     SizeofResource(nullptr, res)));
    const String head = "CREATE INDEX ";
    for (String line; std::getline(schema, line);) {
      line = Trim(line);
      if (line.compare(0, head.size(), head) != 0) continue;
      if (!line.empty() && line.back() == ';') line.pop_back();
      out.push_back(head + "IF NOT EXISTS " + line.substr(head.size()));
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
  q.SQL()->SetText("select name from sqlite_master where type = 'index'");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.Fields()->Fields(0)->AsString());
  return names;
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
  const String head = "CREATE INDEX IF NOT EXISTS ";
  for (const String& sql : SchemaIndexes()) {
    const String name = sql.substr(head.size(), sql.find(' ', head.size()) - head.size());
    bool found = false;
    for (const String& h : have) found = found || SameText(h, name);
    if (found) continue;
    try {
      Connection->Execute(sql);
      ++made;
    } catch (const std::exception&) {
      // Left out: the statements find their rows without it.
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
