// Keeping a sum over 10,000 records current through 1,000 edits with the
// aggregate engine, against the floor of recomputing the sum with SQL after
// each edit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "../../tests/platform/db/DbTestBase.h"
#include "gridB/DBSumLst.h"

namespace {

constexpr int kRecords = 10000, kEdits = 1000;

struct World {
  // In memory-backed storage, so that the disk does not drown the difference.
  String path = "/dev/shm/bench_gridB_sums.dat";
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TADOConnection* conn = nullptr;
  TADOQuery* sales = nullptr;
  World() {
    CreateTestDatabase(path);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("create table Sales (ID COUNTER, Amount CURRENCY)");
    conn->BeginTrans();
    for (int i = 0; i < kRecords; ++i)
      conn->Execute("insert into Sales (Amount) values (" + std::to_string((i % 997) * 0.25 + 0.05) + ")");
    conn->CommitTrans();
    sales = new TADOQuery(owner.get());
    sales->SetConnection(conn);
    sales->SQL()->SetText("select * from Sales order by ID");
    sales->Open();
  }
  ~World() {
    owner.reset();
    std::remove(path.c_str());
  }
  // Edits the n-th record of a walk through the dataset.
  void Edit(int n) {
    sales->SetRecNo(1 + (n * 37) % kRecords);
    sales->Edit();
    sales->FieldByName("Amount")->SetAsFloat((n % 50) * 1.5);
    sales->Post();
  }
};

void BM_SumListThroughEdits(benchmark::State& state) {
  World w;
  TDBSumListProducer producer(nullptr);
  producer.Sums()->Add()->SetFieldName("Amount");
  producer.SetDataSet(w.sales);
  Currency total;
  for (auto _ : state) {
    for (int n = 0; n < kEdits; ++n) {
      w.Edit(n);
      total = producer.Sums()->Items(0)->AggregateValue();
    }
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_SumListThroughEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqlSumAfterEachEdit(benchmark::State& state) {
  World w;
  auto* sum = new TADOQuery(w.owner.get());
  sum->SetConnection(w.conn);
  sum->SQL()->SetText("select sum(Amount) from Sales");
  Currency total;
  for (auto _ : state) {
    for (int n = 0; n < kEdits; ++n) {
      w.Edit(n);
      sum->Open();
      total = Currency::FromDouble(sum->Fields()->Fields(0)->AsFloat());
      sum->Close();
    }
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_SqlSumAfterEachEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same edits without keeping any sum: what the edits cost by themselves.
void BM_EditsAlone(benchmark::State& state) {
  World w;
  for (auto _ : state)
    for (int n = 0; n < kEdits; ++n) w.Edit(n);
}
BENCHMARK(BM_EditsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full recalculation over the 10,000 records from a record in the middle,
// back to that record afterwards.
void BM_SumListRecalculateAll(benchmark::State& state) {
  World w;
  TDBSumListProducer producer(nullptr);
  producer.Sums()->Add()->SetFieldName("Amount");
  producer.SetDataSet(w.sales);
  w.sales->SetRecNo(kRecords / 2);
  for (auto _ : state) producer.RecalculateAll();
  if (w.sales->RecNo() != kRecords / 2) state.SkipWithError("the recalculation moved the record");
  benchmark::DoNotOptimize(producer.Sums()->Items(0)->AggregateValue());
}
BENCHMARK(BM_SumListRecalculateAll)->Unit(benchmark::kMillisecond);

}  // namespace
