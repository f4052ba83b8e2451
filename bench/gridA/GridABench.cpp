// The picture-mask check of a 20-character text against a hand-written check
// of the same shape, and the locate engine over 10,000 rows against a plain
// loop over the same rows, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "Wwlocate.h"
#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "vcl/Forms.h"
#include "wwPictureValidator.h"

namespace {

const char kMask[] = "###-###-###-###-####";
const char kText[] = "123-456-789-012-3456";

void BM_PictureMaskCheck20(benchmark::State& state) {
  for (auto _ : state) {
    TwwPictureValidator validator(kMask, false);
    String text = kText;
    benchmark::DoNotOptimize(validator.MatchPicture(text, false));
  }
}

// The floor: the same shape checked by a loop written for it.
void BM_HandWrittenCheck20(benchmark::State& state) {
  for (auto _ : state) {
    String text = kText;
    bool ok = text.size() == sizeof kMask - 1;
    for (std::size_t i = 0; ok && i < text.size(); ++i)
      ok = kMask[i] == '#' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kMask[i];
    benchmark::DoNotOptimize(ok);
  }
}

struct TRows {
  std::unique_ptr<TComponent> Owner;
  TADOQuery* Query = nullptr;
};

TRows& Rows() {
  static TRows rows = [] {
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    const String path = "/tmp/quilla_gridA_bench.dat";
    std::remove(path.c_str());
    { std::ofstream create(path, std::ios::binary); }
    {
      TSqliteDatabase db;
      db.Open(path, false);
      db.Run("CREATE TABLE Member (Code TEXT(10), Name TEXT(40))", nullptr);
      db.BeginTransaction();
      for (int i = 0; i < 10000; ++i) {
        char sql[128];
        std::snprintf(sql, sizeof sql, "INSERT INTO Member VALUES ('M%05d', '会员%05d号')", i, i);
        db.Run(sql, nullptr);
      }
      db.Commit();
      db.Close();
    }
    TRows r;
    r.Owner = std::make_unique<TComponent>(nullptr);
    auto* conn = new TADOConnection(r.Owner.get());
    conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode=Share Deny None");
    conn->LoginPrompt = false;
    conn->Open();
    r.Query = new TADOQuery(r.Owner.get());
    r.Query->SetConnection(conn);
    r.Query->SQL()->SetText("select * from Member order by Code");
    r.Query->Open();
    return r;
  }();
  return rows;
}

// The last row, found by part of its name: the whole table is read.
void BM_LocateAnywhere10000(benchmark::State& state) {
  TADOQuery* q = Rows().Query;
  for (auto _ : state) {
    q->First();
    benchmark::DoNotOptimize(LocateFieldValue(true, q, "Name", "09999", mtPartialMatchAny, false, false));
  }
}

void BM_PlainLoop10000(benchmark::State& state) {
  TADOQuery* q = Rows().Query;
  for (auto _ : state) {
    q->DisableControls();
    q->First();
    bool found = false;
    TField* name = q->FieldByName("Name");
    while (!q->Eof() && !found) {
      found = name->AsString().find("09999") != String::npos;
      if (!found) q->Next();
    }
    q->EnableControls();
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_PictureMaskCheck20);
BENCHMARK(BM_HandWrittenCheck20);
BENCHMARK(BM_LocateAnywhere10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop10000)->Unit(benchmark::kMillisecond);

}  // namespace
