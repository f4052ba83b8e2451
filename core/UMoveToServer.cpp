#include "UMoveToServer.h"
#include "UShopServer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UTransaction.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

String CurrencySql(const Currency& Value) {
  const std::uint64_t raw =
      Value.Val < 0 ? static_cast<std::uint64_t>(-(Value.Val + 1)) + 1 : static_cast<std::uint64_t>(Value.Val);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", Value.Val < 0 ? "-" : "", static_cast<unsigned long long>(raw / 10000),
                static_cast<unsigned long long>(raw % 10000));
  return text;
}

namespace {

// Rows go onto the server this many to a statement.
constexpr int kRowsPerInsert = 200;

bool IsMoney(const String& Type) { return SameText(Type, "CURRENCY"); }

// A value of the row the dataset stands on, as a literal of the column's
// Jet type.
String Literal(TField* Field, const String& Type) {
  if (Field->IsNull()) return "NULL";
  const String type = UpperCase(Type);
  if (IsMoney(type)) return CurrencySql(Field->AsCurrency());
  if (type == "BOOLEAN" || type == "BIT" || type == "YESNO") return Field->AsBoolean() ? "1" : "0";
  if (type == "SHORT" || type == "LONG" || type == "BYTE" || type == "COUNTER" || type == "INTEGER" ||
      type == "SMALLINT")
    return IntToStr(Field->AsLargeInt());
  if (type == "SINGLE" || type == "DOUBLE" || type == "FLOAT" || type == "REAL") {
    char text[40];
    std::snprintf(text, sizeof text, type == "SINGLE" ? "%.9g" : "%.17g", Field->AsFloat());
    return text;
  }
  if (type == "DATETIME") return SqlQuoted(FormatDateTime("yyyy-mm-dd hh:nn:ss", Field->AsDateTime()));
  return SqlQuoted(Field->AsString());
}

// What one table holds: rows and the sum of each money column.
struct TTableSums {
  std::int64_t Rows = 0;
  std::vector<Currency> Money;
};

// The row count and money sums of Table on Connection, by the engine.
TTableSums SumsOn(TADOConnection* Connection, const TProgramTable& Table, const std::vector<String>& Money) {
  String sql = "select count(*) as quilla_rows";
  for (size_t i = 0; i < Money.size(); ++i) sql += ", sum(" + Money[i] + ") as quilla_sum" + IntToStr(int(i));
  std::unique_ptr<TADOQuery> q = OpenQuery(Connection, sql + " from " + Table.Name);
  TTableSums sums;
  sums.Rows = q->FieldByName("quilla_rows")->AsLargeInt();
  for (size_t i = 0; i < Money.size(); ++i) {
    TField* f = q->FieldByName("quilla_sum" + IntToStr(int(i)));
    sums.Money.push_back(f->IsNull() ? Currency() : f->AsCurrency());
  }
  return sums;
}

// Copies Table's rows from Source onto Target; answers what was read (the
// rows and the money columns' sums of the values written).
TTableSums CopyTable(TADOConnection* Source, TADOConnection* Target, const TProgramTable& Table,
                     const std::vector<String>& Money) {
  std::unique_ptr<TADOQuery> q = OpenQuery(Source, "select * from " + Table.Name);
  std::vector<TField*> fields;
  String columns;
  for (const String& column : Table.Columns) {
    fields.push_back(q->FieldByName(column));
    columns += (columns.empty() ? "" : ", ") + column;
  }
  TTableSums read;
  read.Money.assign(Money.size(), Currency());
  String values;
  int pending = 0;
  auto flush = [&] {
    if (pending == 0) return;
    Target->Execute("INSERT INTO " + Table.Name + " (" + columns + ") VALUES " + values);
    values.clear();
    pending = 0;
  };
  for (q->First(); !q->Eof(); q->Next()) {
    String row;
    for (size_t i = 0; i < fields.size(); ++i) row += (i ? ", " : "") + Literal(fields[i], Table.Types[i]);
    values += (pending ? ", (" : "(") + row + ")";
    for (size_t m = 0; m < Money.size(); ++m) read.Money[m] += q->FieldByName(Money[m])->AsCurrency();
    ++read.Rows;
    if (++pending == kRowsPerInsert) flush();
  }
  flush();
  return read;
}

// Makes the autonumbers of Tables go on after the highest number their rows
// hold, in the transaction of Target, with the rows: a restart of a
// sequence is undone by a rollback (a setval is not), so a replacement that
// fails, at its commit too, leaves every counter where it was.
void RestartAutonumbers(TADOConnection* Target, const std::vector<const TProgramTable*>& Tables) {
  for (const TProgramTable* table : Tables)
    for (size_t i = 0; i < table->Columns.size(); ++i) {
      if (!SameText(table->Types[i], "COUNTER")) continue;
      // In the server's own dialect: the Jet texts know no sequences.
      std::unique_ptr<TADOQuery> next =
          OpenQuery(Target, "select pg_get_serial_sequence(" + SqlQuoted(LowerCase(table->Name)) + ", " +
                                SqlQuoted(LowerCase(table->Columns[i])) + ") as quilla_sequence, coalesce(max(" +
                                table->Columns[i] + "), 0) + 1 as quilla_next from " + table->Name);
      const String sequence = next->FieldByName("quilla_sequence")->AsString();
      const std::int64_t number = next->FieldByName("quilla_next")->AsLargeInt();
      next.reset();
      if (sequence.empty()) continue;
      Target->ExecuteNative("alter sequence " + sequence + " restart with " + IntToStr(number));
    }
}

// Copies the rows of Tables from the database file open on Source onto the
// server's database open on Target, whose transaction the caller holds;
// prints on Out each table's row counts and money sums read and written.
// Answers whether they all agree (the autonumbers then go on after the
// highest number copied); the caller rolls back when they do not. Raises
// Exception when a statement fails. Rows gets the rows read.
bool CopyTablesOntoServer(TADOConnection* Source, TADOConnection* Target,
                          const std::vector<const TProgramTable*>& Tables, std::ostream& Out, std::int64_t& Rows) {
  bool different = false;
  Rows = 0;
  Out << "数据表\t行数（文件/服务器）\t金额合计（文件/服务器）\n";
  for (const TProgramTable* table : Tables) {
    std::vector<String> money;
    for (size_t i = 0; i < table->Columns.size(); ++i)
      if (IsMoney(table->Types[i])) money.push_back(table->Columns[i]);
    const TTableSums read = CopyTable(Source, Target, *table, money);
    const TTableSums file = SumsOn(Source, *table, {});
    const TTableSums written = SumsOn(Target, *table, money);
    bool same = read.Rows == file.Rows && written.Rows == file.Rows;
    String sums;
    for (size_t m = 0; m < money.size(); ++m) {
      same = same && read.Money[m] == written.Money[m];
      sums += (m ? "  " : "") + money[m] + " " + CurrencySql(read.Money[m]) + "/" + CurrencySql(written.Money[m]);
    }
    Out << table->Name << "\t" << file.Rows << "/" << written.Rows << "\t" << (sums.empty() ? String("-") : sums)
        << "\t" << (same ? "一致" : "不一致") << "\n";
    different = different || !same;
    Rows += file.Rows;
  }
  if (different) return false;
  RestartAutonumbers(Target, Tables);
  return true;
}

// The program's tables that hold rows: all but the views.
std::vector<const TProgramTable*> ProgramDataTables() {
  std::vector<const TProgramTable*> tables;
  for (const TProgramTable& table : ProgramTables())
    if (!table.View) tables.push_back(&table);
  return tables;
}

}  // namespace

TDatabaseReplacement ReplaceServerRows(TADOConnection* Connection, const String& Source, const String& Target) {
  TDatabaseReplacement result;
  // Never under counters that are selling on it.
  result.Failure = ReplacementRefusal(Connection);
  if (!result.Failure.empty()) return result;
  // What is copied is a copy checked here: Source may change meanwhile.
  const TTemporaryCopy made(Source, Target, ".init.tmp-");
  if (!made.Failure.empty()) {
    result.Failure = made.Failure;
    return result;
  }
  result.Refusal = CheckDatabaseFile(made.File);
  if (!result.Refusal.empty()) return result;
  return CopyServerRows(Connection, made.File);
}

TDatabaseReplacement CopyServerRows(TADOConnection* Connection, const String& File) {
  TDatabaseReplacement result;
  const std::vector<const TProgramTable*> tables = ProgramDataTables();
  if (tables.empty()) {
    result.Failure = "程序的数据库结构无法读取。";
    return result;
  }
  std::ostringstream compared;
  try {
    TADOConnection source(nullptr);
    source.SetConnectionString(TDinDB::ConnectionStringFor(File));
    source.Mode = cmShareExclusive;
    source.LoginPrompt = false;
    source.Open();
    // Every table emptied and filled again in one transaction: all of them
    // or, when anything fails or disagrees, none.
    TTransaction work(Connection);
    for (const TProgramTable* table : tables) Connection->Execute("delete from " + table->Name);
    std::int64_t rows = 0;
    if (!CopyTablesOntoServer(&source, Connection, tables, compared, rows)) {
      result.Failure = "有数据表的行数或金额合计不一致：\n" + compared.str();
      return result;
    }
    work.Commit();
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
  return result;
}

int MoveToServer(const String& Folder, std::ostream& Out) {
  const String optionsFile = Folder + "DataBase/ZTConF.ini";
  const String database = Folder + "DataBase/ZTHVKCDB.dat";
  THVOption option;
  try {
    ReadHVOption(Folder, option);
  } catch (const Exception& e) {
    Out << e.Message << "\n";
    return 1;
  }
  if (!UsesServer(option)) {
    Out << "选项文件没有选择数据库服务器：" << optionsFile
        << "\n请先在其中 [ZTOption] 写入 DBEngine=PostgreSQL 以及服务器的 SIPOrName、DBName、DBUserName、DBUserPWD。\n";
    return 1;
  }
  for (const String& problem : {OptionsFileRefusal(optionsFile, option), ServerOptionsProblem(option, optionsFile)})
    if (!problem.empty()) {
      Out << problem << "\n";
      return 1;
    }
  // The file is sound, this program's, and no running counter holds it.
  if (const String problem = DatabaseStartProblem(database); !problem.empty()) {
    Out << problem << "\n";
    return 1;
  }
  const String server = option.SIPOrName + " 的数据库 " + option.DBName;
  TADOConnection source(nullptr), target(nullptr);
  source.SetConnectionString(TDinDB::ConnectionStringFor(database));
  source.Mode = cmShareExclusive;
  source.LoginPrompt = false;
  target.SetConnectionString(ServerConnectionString(option));
  target.LoginPrompt = false;
  try {
    source.Open();
    target.Open();
  } catch (const std::exception& e) {
    Out << e.what() << "\n没有迁移任何数据。\n";
    return 1;
  }
  const std::vector<const TProgramTable*> tables = ProgramDataTables();
  if (tables.empty()) {
    Out << "程序的数据库结构无法读取。\n";
    return 1;
  }
  bool different = false;
  std::int64_t rows = 0;
  try {
    // The tables are there already (made by the database builder) or are
    // made now, in the same transaction as the rows.
    std::unique_ptr<TADOQuery> made = OpenQuery(
        &target, "select count(*) as n from information_schema.tables where table_schema = 'public' and table_name = " +
                     SqlQuoted(LowerCase(tables.front()->Name)));
    const bool schema = made->FieldByName("n")->AsLargeInt() > 0;
    made.reset();
    if (schema) {
      for (const TProgramTable* table : tables) {
        std::unique_ptr<TADOQuery> q = OpenQuery(&target, "select count(*) as n from " + table->Name);
        if (const std::int64_t n = q->FieldByName("n")->AsLargeInt(); n > 0) {
          Out << server << " 中已经有数据（数据表 " << table->Name << " 有 " << n
              << " 行），没有迁移任何数据。\n迁移只能写入空的数据库。\n";
          return 1;
        }
      }
    }
    target.BeginTrans();
    if (!schema) {
      Out << "在 " << server << " 中建立数据表……\n";
      WriteServerSchema(&target, ProgramSchemaText());
    }
    different = !CopyTablesOntoServer(&source, &target, tables, Out, rows);
    if (different) {
      target.RollbackTrans();
      Out << "有数据表的行数或金额合计不一致，没有迁移任何数据。\n";
      return 1;
    }
    target.CommitTrans();
  } catch (const std::exception& e) {
    if (target.InTransaction()) target.RollbackTrans();
    Out << "迁移失败，没有迁移任何数据：\n" << e.what() << "\n";
    return 1;
  }
  Out << "迁移完成：" << tables.size() << " 个数据表共 " << rows << " 行已写入 " << server << "。\n";
  return 0;
}
