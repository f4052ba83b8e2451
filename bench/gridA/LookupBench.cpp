// The lookup combo's search as you type over 10,000 members: one keystroke's
// search (the typed prefix located in the lookup table, the value and text
// taken) with the dropped-down list grid repainted, against the same prefix
// query with its eight visible rows run on SQLite directly. Same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "vcl/Forms.h"
#include "wwdblook.h"

namespace {

constexpr int kMembers = 10000;

const String& DatabasePath() {
  static const String path = [] {
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    const String p = "/tmp/quilla_lookup_bench.dat";
    std::remove(p.c_str());
    { std::ofstream create(p, std::ios::binary); }
    TSqliteDatabase db;
    db.Open(p, false);
    db.Run("CREATE TABLE Members (Id LONG, Name TEXT(20), Phone TEXT(20))", nullptr);
    db.Run("CREATE INDEX MembersName ON Members (Name)", nullptr);
    db.BeginTransaction();
    static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    for (int i = 0; i < kMembers; ++i) {
      char sql[200];
      std::snprintf(sql, sizeof sql, "INSERT INTO Members VALUES (%d, '%s%05d', '139%08d')", i,
                    family[i % 10], i, i);
      db.Run(sql, nullptr);
    }
    db.Commit();
    db.Close();
    return p;
  }();
  return path;
}

// The typed prefixes, in turn: a family name and the first digits.
String Prefix(int i) {
  static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%03d", family[i % 10], (i * 37) % 100);
  return buf;
}

void Keystrokes(benchmark::State& state, bool Repaint) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* conn = new TADOConnection(owner.get());
  conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DatabasePath() +
                            ";Mode=Share Deny None");
  conn->LoginPrompt = false;
  conn->Open();
  auto* members = new TADOQuery(owner.get());
  members->SetConnection(conn);
  members->SQL()->SetText("select * from Members order by Name");
  members->Open();
  TForm form(nullptr);
  form.SetBounds(0, 0, 320, 200);
  auto* combo = new TwwDBCustomLookupCombo(&form);
  combo->SetParent(&form);
  combo->SetBounds(10, 10, 200, 24);
  combo->SetLookupTable(members);
  combo->SetLookupField("Id");
  combo->Selected()->SetText("Name\t12\t姓名\nPhone\t12\t电话\n");
  combo->SetUseTFields(false);
  form.Show();
  combo->SetFocus();
  combo->DropDown();
  Application->ProcessMessages();
  int i = 0;
  for (auto _ : state) {
    combo->SetText(Prefix(i++));
    combo->DoSearch();
    if (Repaint) combo->Grid()->Repaint();
  }
  state.counters["found"] = combo->Found();
  combo->CloseUp(false);
}

void BM_LookupComboKeystroke(benchmark::State& state) { Keystrokes(state, true); }
BENCHMARK(BM_LookupComboKeystroke)->Unit(benchmark::kMillisecond);
// The same without the list's repaint: the search's own share.
void BM_LookupComboSearchOnly(benchmark::State& state) { Keystrokes(state, false); }
BENCHMARK(BM_LookupComboSearchOnly)->Unit(benchmark::kMillisecond);

void BM_RawSqlitePrefixQuery(benchmark::State& state) {
  TSqliteDatabase db;
  db.Open(DatabasePath(), false);
  auto st = db.Prepare("SELECT Id, Name, Phone FROM Members WHERE Name >= ? ORDER BY Name LIMIT 8");
  int i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    st->Reset();
    st->BindText(1, Prefix(i++));
    while (st->Step()) sum += st->ColumnInt(0) + static_cast<int64_t>(st->ColumnText(1).size());
  }
  benchmark::DoNotOptimize(sum);
  db.Close();
}
BENCHMARK(BM_RawSqlitePrefixQuery)->Unit(benchmark::kMillisecond);

}  // namespace
