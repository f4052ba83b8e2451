// The aggregate engine against a fresh SQL aggregate after every change of a
// table of inserts, edits, deletes and cancels; exact Currency sums; the
// chain of dataset handlers; and the bookmark list of virtual records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "../../platform/db/DbTestBase.h"
#include "classes/TypInfo.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/DBGridEhSumList.h"
#include "gridB/DBSumLst.h"
#include "gridB/ToolCtrlsEh.h"
#include "gridB/SupportEh.h"

namespace {

struct Handlers : TObject {
  int posts = 0;
  int scrolls = 0;
  void AfterPost(TDataSet*) { ++posts; }
  void AfterScroll(TDataSet*) { ++scrolls; }
  void NewRecord(TDataSet* d) { d->FieldByName("Amount")->SetAsFloat(9.5); }
};

// A query that cannot tell record numbers, so the engine keeps bookmarks.
class TUnsequencedQuery : public TADOQuery {
 public:
  using TADOQuery::TADOQuery;
  bool IsSequenced() const override { return false; }
};

}  // namespace

class SumListTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Conn->Execute("create table Sales (ID COUNTER, Amount CURRENCY, Qty LONG)");
    const char* amounts[] = {"12.5", "7.25", "NULL", "0.1", "0.2", "100", "33.3333"};
    int qty = 1;
    for (const char* a : amounts)
      Conn->Execute(String("insert into Sales (Amount, Qty) values (") + a + ", " + std::to_string(qty++) + ")");
    sales = Query("select * from Sales order by ID");
  }
  TDBSumListProducer* Producer(TDataSet* d) {
    auto* p = new TDBSumListProducer(nullptr);
    producers.emplace_back(p);
    sum = p->Sums()->Add();
    sum->SetFieldName("Amount");
    avg = p->Sums()->Add();
    avg->SetFieldName("Amount");
    avg->SetGroupOperation(goAvg);
    count = p->Sums()->Add();
    count->SetGroupOperation(goCount);
    countAmount = p->Sums()->Add();
    countAmount->SetFieldName("Amount");
    countAmount->SetGroupOperation(goCount);
    qtySum = p->Sums()->Add();
    qtySum->SetFieldName("qty");
    p->SetDataSet(d);
    return p;
  }
  void TearDown() override {
    producers.clear();
    DbTest::TearDown();
  }
  // The engine's values against SQL over the table.
  void ExpectAsSql(const std::string& step) {
    SCOPED_TRACE(step);
    Variant s = Scalar("select sum(Amount) from Sales");
    Variant a = Scalar("select avg(Amount) from Sales");
    EXPECT_EQ(sum->AggregateValue(), s.IsNull() ? Currency(0) : Currency::FromDouble(s.AsDouble()));
    EXPECT_EQ(avg->AggregateValue(), a.IsNull() ? Currency(0) : Currency::FromDouble(a.AsDouble()));
    EXPECT_EQ(count->AggregateValue(), Currency(Count("Sales")));
    EXPECT_EQ(countAmount->AggregateValue(), Currency(Count("Sales", "Amount is not null")));
    EXPECT_EQ(qtySum->AggregateValue(), Currency(Scalar("select sum(Qty) from Sales").AsInteger()));
  }
  bool Locate(int id) {
    for (sales->First(); !sales->Eof(); sales->Next())
      if (sales->FieldByName("ID")->AsInteger() == id) return true;
    return false;
  }
  void SetAmount(std::optional<double> v) {
    if (v) sales->FieldByName("Amount")->SetAsFloat(*v);
    else sales->FieldByName("Amount")->Clear();
  }

  TADOQuery* sales = nullptr;
  std::vector<std::unique_ptr<TDBSumListProducer>> producers;
  TDBSum *sum = nullptr, *avg = nullptr, *count = nullptr, *countAmount = nullptr, *qtySum = nullptr;
};

TEST_F(SumListTest, FollowsATableOfChangesAsSqlWould) {
  Producer(sales);
  ExpectAsSql("open");
  EXPECT_EQ(sum->AggregateValue(), Currency::FromRaw(1533833));  // 153.3833
  enum Kind { Insert, Edit, Delete, CancelEdit, CancelInsert };
  struct Step {
    Kind kind;
    int id;  // record to edit or delete
    std::optional<double> amount;
    int qty;
  } steps[] = {
      {Insert, 0, 5.05, 10},       {Insert, 0, std::nullopt, 2}, {Edit, 1, 15.0, 3},
      {Edit, 2, std::nullopt, 4},  {Edit, 3, 1.2345, 5},         {CancelEdit, 6, 999.0, 1},
      {CancelInsert, 0, 50.0, 1},  {Delete, 4, {}, 0},           {Delete, 3, {}, 0},
      {Edit, 9, 0.0001, 7},        {Insert, 0, 0.3, 1},          {Delete, 8, {}, 0},
  };
  for (const Step& s : steps) {
    std::string what = "step " + std::to_string(&s - steps);
    switch (s.kind) {
      case Insert:
      case CancelInsert:
        sales->Append();
        SetAmount(s.amount);
        sales->FieldByName("Qty")->SetAsInteger(s.qty);
        if (s.kind == Insert) sales->Post();
        else sales->Cancel();
        break;
      case Edit:
      case CancelEdit:
        ASSERT_TRUE(Locate(s.id)) << what;
        sales->Edit();
        SetAmount(s.amount);
        sales->FieldByName("Qty")->SetAsInteger(s.qty);
        if (s.kind == Edit) sales->Post();
        else sales->Cancel();
        break;
      case Delete:
        ASSERT_TRUE(Locate(s.id)) << what;
        sales->Delete();
        break;
    }
    ExpectAsSql(what);
  }
  // A full recalculation agrees and leaves the dataset on the record it was
  // on.
  Currency before = sum->AggregateValue();
  sales->Last();
  const int last = sales->RecNo();
  producers[0]->RecalculateAll();
  EXPECT_EQ(sum->AggregateValue(), before);
  EXPECT_EQ(sales->RecNo(), last);
}

TEST_F(SumListTest, RecalculationWaitsForTheRecordBeingEdited) {
  Producer(sales);
  struct Case {
    bool insert, post;
  } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.insert ? "insert" : "edit") + (c.post ? " posted" : " cancelled"));
    ASSERT_TRUE(Locate(2));
    if (c.insert) sales->Insert();
    else sales->Edit();
    sales->FieldByName("Amount")->SetAsString("41.5");
    sales->FieldByName("Qty")->SetAsInteger(9);
    // Walking the records now would post or cancel this one.
    producers[0]->RecalculateAll();
    EXPECT_EQ(sales->State(), c.insert ? dsInsert : dsEdit);
    EXPECT_EQ(sales->FieldByName("Amount")->AsString(), "41.5");
    EXPECT_TRUE(producers[0]->RecalcDeferred());
    if (c.post) sales->Post();
    else sales->Cancel();
    EXPECT_FALSE(producers[0]->RecalcDeferred());
    ExpectAsSql("after");
    if (!c.insert || !c.post) {
      EXPECT_EQ(sales->FieldByName("ID")->AsInteger(), 2);
    }
  }
}

TEST_F(SumListTest, KeepsSumsExactInCurrency) {
  Conn->Execute("delete from Sales");
  sales->Close();
  sales->Open();
  Producer(sales);
  sales->Append();
  SetAmount(0.1);
  sales->Post();
  sales->Append();
  SetAmount(0.2);
  sales->Post();
  EXPECT_EQ(sum->AggregateValue().Val, 3000);
  // 5 -> 7 changes the sum by exactly 2; cancelling an edit leaves it.
  sales->Append();
  SetAmount(5);
  sales->Post();
  sales->Edit();
  SetAmount(7);
  sales->Post();
  EXPECT_EQ(sum->AggregateValue().Val, 73000);
  sales->Edit();
  SetAmount(1000);
  sales->Cancel();
  EXPECT_EQ(sum->AggregateValue().Val, 73000);
  // An empty or all-null average is 0.
  EXPECT_EQ(avg->AggregateValue().Val, 24333);  // 2.43333.. rounded
  Conn->Execute("update Sales set Amount = NULL");
  sales->Close();
  sales->Open();
  EXPECT_EQ(avg->AggregateValue().Val, 0);
  EXPECT_EQ(count->AggregateValue(), Currency(3));
  EXPECT_EQ(countAmount->AggregateValue(), Currency(0));
}

// A value joins a total in ten-thousandths rounded together with it, ties
// to the even total; values past any money join a floating-point part of
// the total, never a clamped or wrapped one; an infinity or a NaN makes the
// total infinite or NaN until it is taken out again.
TEST(SumTotals, AddTenThousandthsRoundsWithTheTotal) {
  const TTenThousandthsEh int64Max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    long double x;
    TTenThousandthsEh base, want;
  } cases[] = {
      {0.5L, 0, 0},    {0.5L, 1, 2},      {1.5L, 0, 2},   {-0.5L, 0, 0},
      {-0.5L, 3, 2},   {2.4999L, 10, 12}, {-7.75L, 0, -8}, {1e19L, 0, TTenThousandthsEh(10000000000000000000ULL)},
      {1.0L, int64Max, int64Max + 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<double>(k.x));
    EXPECT_TRUE(AddTenThousandths(k.x, k.base) == k.want);
  }
  EXPECT_TRUE(TSumTotalEh(int64Max).InRange());
  EXPECT_FALSE(TSumTotalEh(int64Max + 1).InRange());
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // Totals of a few values, and what is left after taking the last one out.
  struct Values {
    const char* what;
    std::vector<long double> values;
    long double total;  // NaN: a NaN total
    long double withoutLast;
  } totals[] = {
      {"in range", {0.1L, 0.2L, 12.5L}, 12.8L, 0.3L},
      {"1e300 and small amounts", {12.5L, 1e300L, 1e300L, 0.25L}, 2e300L, 2e300L},
      {"1e300 taken out again", {12.5L, 0.25L, 1e300L}, 1e300L, 12.75L},
      {"a far value beside 1e300", {5e26L, 12.5L, 1e300L}, 1e300L, 5e26L + 12.5L},
      {"infinity", {12.5L, inf}, inf, 12.5L},
      {"minus infinity", {12.5L, -inf}, -inf, 12.5L},
      {"both infinities", {12.5L, inf, -inf}, nan, inf},
      {"NaN", {12.5L, 1e300L, nan}, nan, 1e300L},
  };
  for (const Values& k : totals) {
    SCOPED_TRACE(k.what);
    TSumTotalEh total;
    for (long double v : k.values) total += TSumTotalEh::OfValue(v);
    auto same = [](long double got, long double want) {
      if (std::isnan(want)) return std::isnan(got);
      return got == want || std::fabs(got - want) <= std::fabs(want) * 1e-18L;
    };
    EXPECT_TRUE(same(total.ToFloat(), k.total)) << static_cast<double>(total.ToFloat());
    EXPECT_EQ(total.InRange(), std::fabs(k.total) < 1e6L);
    total -= TSumTotalEh::OfValue(k.values.back());
    EXPECT_TRUE(same(total.ToFloat(), k.withoutLast)) << static_cast<double>(total.ToFloat());
  }
  // Back to values in range the total is exact Currency again.
  TSumTotalEh t = TSumTotalEh::OfValue(0.1L) + TSumTotalEh::OfValue(1e300L) + TSumTotalEh::OfValue(inf);
  t -= TSumTotalEh::OfValue(inf) + TSumTotalEh::OfValue(1e300L);
  EXPECT_TRUE(t.InRange());
  EXPECT_EQ(t.ToCurrency().Val, 1000);
  // An average is a total shared out: NaN and infinities stay what they are.
  EXPECT_TRUE(std::isnan(AverageOfTotal(TSumTotalEh::OfValue(nan) + TSumTotalEh::OfValue(2), 2).ToFloat()));
  EXPECT_EQ(AverageOfTotal(TSumTotalEh::OfValue(inf), 3).ToFloat(), inf);
  EXPECT_EQ(AverageOfTotal(TSumTotalEh::OfValue(1e300L) + TSumTotalEh::OfValue(12.5L), 2).ToFloat(), 5e299L);
  EXPECT_EQ(AverageOfTotal(TSumTotalEh::OfValue(0.5L) + TSumTotalEh::OfValue(0.25L), 2).ToCurrency().Val, 3750);
}

TEST_F(SumListTest, CountsAnInsertedRecordWhoseFieldWasFilledOnInsert) {
  Handlers h;
  sales->OnNewRecord = TDataSetNotifyEvent(&h, &Handlers::NewRecord);
  Producer(sales);
  sales->Append();  // Amount already 9.5 when the record is inserted
  sales->Post();
  ExpectAsSql("insert with a default");
}

TEST_F(SumListTest, ChainsAndUnchainsTheDatasetHandlers) {
  Handlers h;
  const TDataSetNotifyEvent appPost(&h, &Handlers::AfterPost);
  sales->AfterPost = appPost;
  TDBSumListProducer* a = Producer(sales);
  TDBSum* sumA = sum;
  TDBSumListProducer* b = Producer(sales);
  TDBSum* sumB = sum;
  ASSERT_TRUE(Locate(1));
  sales->Edit();
  SetAmount(20);
  sales->Post();
  EXPECT_EQ(h.posts, 1);  // the application's handler still runs
  EXPECT_EQ(sumA->AggregateValue(), sumB->AggregateValue());
  // A stops first: B keeps its hook, and the application's handler stays in the chain.
  a->SetActive(false);
  EXPECT_EQ(sumA->AggregateValue(), Currency(0));
  sales->Edit();
  SetAmount(30);
  sales->Post();
  EXPECT_EQ(h.posts, 2);
  EXPECT_EQ(sumB->AggregateValue(), Currency::FromDouble(Scalar("select sum(Amount) from Sales").AsDouble()));
  // Freeing A and then stopping B leaves only the application's handler.
  producers.erase(producers.begin());
  b->SetActive(false);
  EXPECT_TRUE(sales->AfterPost == appPost);
  EXPECT_FALSE(sales->AfterEdit.Assigned());
  sales->Edit();
  SetAmount(40);
  sales->Post();
  EXPECT_EQ(h.posts, 3);
  // A handler another component sets after the engine hooked in is its own
  // choice: the engine stopping leaves it in place.
  TDBSumListProducer* c = Producer(sales);
  sales->AfterScroll = TDataSetNotifyEvent(&h, &Handlers::AfterScroll);
  c->SetActive(false);
  sales->Next();
  EXPECT_EQ(h.scrolls, 1);
}

TEST_F(SumListTest, RecalculatesWhenTheFilterChanges) {
  Producer(sales);
  sales->SetFilter("Qty > 3");
  sales->SetFiltered(true);
  sales->First();  // the next scroll notices the change
  EXPECT_EQ(qtySum->AggregateValue(), Currency(4 + 5 + 6 + 7));
  sales->SetFilter("Qty > 5");
  sales->Next();
  EXPECT_EQ(qtySum->AggregateValue(), Currency(6 + 7));
  sales->SetFiltered(false);
  sales->First();
  EXPECT_EQ(qtySum->AggregateValue(), Currency(28));
}

TEST_F(SumListTest, VirtualRecordsKeepBookmarksInOrder) {
  auto* q = new TUnsequencedQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select * from Sales order by ID");
  q->Open();
  TDBSumListProducer* p = Producer(q);
  p->SetVirtualRecords(true);
  EXPECT_EQ(p->CountRecords(), 7);
  EXPECT_TRUE(p->DataIsSequenced());
  q->Last();
  EXPECT_EQ(p->GetRecordNumber(), 7);
  p->SetRecordNumber(3);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
  // A cancelled insert leaves no bookmark behind.
  q->Append();
  q->Cancel();
  EXPECT_EQ(p->CountRecords(), 7);
  q->Append();
  q->FieldByName("Qty")->SetAsInteger(8);
  q->Post();
  EXPECT_EQ(p->CountRecords(), 8);
  EXPECT_EQ(p->GetRecordNumber(), 8);
  q->First();
  q->Delete();
  EXPECT_EQ(p->CountRecords(), 7);
  EXPECT_EQ(p->GetRecordNumber(), 1);
}

TEST(SupportEh, MasterDataSetOfNeverFails) {
  EXPECT_EQ(MasterDataSetOf(nullptr), nullptr);
  TComponent owner(nullptr);
  auto* q = new TADOQuery(&owner);
  EXPECT_EQ(MasterDataSetOf(q), nullptr);
}

TEST_F(SumListTest, FieldHelpers) {
  ASSERT_TRUE(Locate(7));
  EXPECT_EQ(SafeFieldAsInteger(sales->FieldByName("Amount"), -1), 33);
  EXPECT_EQ(SafeFieldAsInteger(sales->FieldByName("Qty"), -1), 7);
  ASSERT_TRUE(Locate(3));
  EXPECT_EQ(SafeFieldAsInteger(sales->FieldByName("Amount"), -1), -1);  // null
  std::vector<TField*> fields;
  try {
    CollectFields(&fields, sales, nullptr, "Amount;Nope");
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'Nope' not found");
  }
  ASSERT_EQ(fields.size(), 1u);  // the names before the missing one
  EXPECT_EQ(fields[0], sales->FieldByName("Amount"));
  ASSERT_TRUE(Locate(1));
  sales->Edit();
  SetFieldsValue(sales, "Amount;Qty", Null());
  EXPECT_TRUE(sales->FieldByName("Amount")->IsNull());
  EXPECT_TRUE(sales->FieldByName("Qty")->IsNull());
  SetFieldsValue(sales, "Amount;Qty", VarArrayOf({Variant(2.5), Variant(9)}));
  EXPECT_EQ(sales->FieldByName("Qty")->AsInteger(), 9);
  sales->Cancel();
}

TEST_F(SumListTest, MasterScrollsAndExternalRecalculation) {
  struct Log : TObject {
    int recalcs = 0, afters = 0;
    void Recalc(TObject*) { ++recalcs; }
    void After(TObject*) { ++afters; }
  } log;
  TADOQuery* master = Query("select * from Sales where ID <= 3 order by ID");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(master);
  sales->SetMasterSource(source);
  EXPECT_EQ(MasterDataSetOf(sales), master);
  TDBSumListProducer* p = Producer(sales);
  EXPECT_EQ(p->MasterSet(), master);
  p->OnRecalcAll = TNotifyEvent(&log, &Log::Recalc);
  p->OnAfterRecalcAll = TNotifyEvent(&log, &Log::After);
  master->Next();
  EXPECT_EQ(log.recalcs, 1);
  EXPECT_EQ(log.afters, 1);
  ExpectAsSql("after a master scroll");
  // With ExternalRecalc the engine only clears; the handler computes.
  p->SetExternalRecalc(true);
  EXPECT_EQ(log.recalcs, 2);
  EXPECT_EQ(log.afters, 1);
  EXPECT_EQ(sum->AggregateValue(), Currency(0));
  p->SetExternalRecalc(false);
  ExpectAsSql("back to the engine");
  // The master's own handler is given back when the engine stops.
  p->SetActive(false);
  EXPECT_FALSE(master->AfterScroll.Assigned());
  EXPECT_EQ(p->MasterSet(), nullptr);
}

namespace {
class TDesignedOwner : public TComponent {
 public:
  explicit TDesignedOwner(bool Designing) : TComponent(nullptr) {
    if (Designing) SetComponentStateFlag(csDesigning, true);
  }
};
}  // namespace

TEST_F(SumListTest, GridSumListStartsInactiveAndLeavesHandlersAloneWhileDesigned) {
  for (bool designing : {false, true}) {
    SCOPED_TRACE(designing ? "designed" : "running");
    TDesignedOwner grid(designing);
    TDBGridEhSumList list(&grid);
    EXPECT_FALSE(list.Active());
    EXPECT_TRUE(list.DesignTimeCalc);
    TDBSum* s = list.Sums()->Add();
    s->SetFieldName("Qty");
    list.SetDataSet(sales);
    EXPECT_FALSE(sales->AfterPost.Assigned());
    list.SetActive(true);
    EXPECT_TRUE(list.EventsHooked());
    EXPECT_EQ(sales->AfterPost.Assigned(), !designing);
    EXPECT_EQ(s->AggregateValue(), Currency(28));  // calculated in both cases
    list.SetActive(false);
    EXPECT_FALSE(list.EventsHooked());
    EXPECT_FALSE(sales->AfterPost.Assigned());
  }
  EXPECT_TRUE(IsPublishedProp(classid(TDBGridEhSumList), "VirtualRecords"));
  EXPECT_TRUE(IsPublishedProp(classid(TDBGridEhSumList), "SumListChanged"));
}

TEST_F(SumListTest, ForgetsADatasetBeingFreed) {
  TADOQuery* q = Query("select * from Sales order by ID");
  struct Owner : TComponent {
    TDBSumListProducer* list = nullptr;
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation == opRemove && list && AComponent == list->DataSet()) list->SetDataSet(list->DataSet());
    }
  } owner(nullptr);
  TDBSumListProducer list(&owner);
  owner.list = &list;
  list.SetDataSet(q);
  q->FreeNotification(&owner);
  EXPECT_TRUE(list.EventsHooked());
  delete q;
  EXPECT_EQ(list.DataSet(), nullptr);
  EXPECT_FALSE(list.EventsHooked());
}


namespace {

// A component that takes over one of a dataset's events after the engine
// did: it saves the handler it finds, calls it from its own, and can write
// it back again.
struct ChainedEvent : TObject {
  TDataSetNotifyEvent TDataSet::*slot = nullptr;
  TDataSetNotifyEvent saved;
  int calls = 0;
  int depth = 0;
  bool looped = false;
  void Attach(TDataSet* d, TDataSetNotifyEvent TDataSet::*Slot) {
    slot = Slot;
    saved = d->*slot;
    d->*slot = TDataSetNotifyEvent(this, &ChainedEvent::Fire);
  }
  void Detach(TDataSet* d) { d->*slot = saved; }
  void Fire(TDataSet* d) {
    ++calls;
    if (depth > 8) {
      looped = true;
      return;
    }
    ++depth;
    saved(d);
    --depth;
  }
};

struct Counter : TObject {
  int calls = 0;
  void Fire(TDataSet*) { ++calls; }
};

}  // namespace

// The engine stopping, starting again or being freed never leaves a
// handler chained after its own calling into nothing: the application's
// AfterPost runs once for every post, nothing goes round in a circle, and
// the component chained after the engine keeps running.
TEST_F(SumListTest, AHandlerChainedAfterTheEngineKeepsWorkingWhenItStopsRestartsOrIsFreed) {
  enum Change { SwitchedOff, OffAndOn, Freed };
  struct Case {
    const char* what;
    Change change;
    bool sumsFollow;  // the engine still counts the posts
  } cases[] = {
      {"switched off", SwitchedOff, false},
      {"switched off and on", OffAndOn, true},
      {"freed", Freed, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handlers app;
    sales->AfterPost = TDataSetNotifyEvent(&app, &Handlers::AfterPost);
    TDBSumListProducer* engine = Producer(sales);
    ChainedEvent component;
    component.Attach(sales, &TDataSet::AfterPost);
    switch (k.change) {
      case SwitchedOff: engine->SetActive(false); break;
      case OffAndOn:
        engine->SetActive(false);
        engine->SetActive(true);
        break;
      case Freed: producers.clear(); break;
    }
    for (int post = 1; post <= 2; ++post) {
      ASSERT_TRUE(Locate(1));
      sales->Edit();
      SetAmount(20 + post);
      sales->Post();
      EXPECT_FALSE(component.looped);
      EXPECT_EQ(component.calls, post);
      EXPECT_EQ(app.posts, post);
    }
    if (k.sumsFollow) ExpectAsSql("after the posts");
    producers.clear();
    sales->AfterPost = nullptr;
  }
}

// Two engines on one dataset, the second hooked in after the first, stop
// or are freed in either order: each post still runs the application's
// AfterPost once, the engine left keeps its sums, and once both are gone the
// dataset holds the application's handler again.
TEST_F(SumListTest, TwoEnginesOnOneDatasetStopInEitherOrder) {
  struct Case {
    const char* what;
    int first;  // which engine goes first
    bool freed;
  } cases[] = {
      {"first stopped first", 0, false},
      {"second stopped first", 1, false},
      {"first freed first", 0, true},
      {"second freed first", 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handlers app;
    const TDataSetNotifyEvent appPost(&app, &Handlers::AfterPost);
    sales->AfterPost = appPost;
    Producer(sales);
    TDBSum* sums[2] = {sum, nullptr};
    Producer(sales);
    sums[1] = sum;
    TDBSumListProducer* engines[2] = {producers[0].get(), producers[1].get()};
    auto post = [&](double amount) {
      ASSERT_TRUE(Locate(2));
      sales->Edit();
      SetAmount(amount);
      sales->Post();
    };
    auto stop = [&](int i) {
      if (!k.freed) {
        engines[i]->SetActive(false);
        return;
      }
      for (auto it = producers.begin(); it != producers.end(); ++it)
        if (it->get() == engines[i]) {
          producers.erase(it);
          break;
        }
    };
    stop(k.first);
    post(50);
    EXPECT_EQ(app.posts, 1);
    const Currency sqlSum = Currency::FromDouble(Scalar("select sum(Amount) from Sales").AsDouble());
    EXPECT_EQ(sums[1 - k.first]->AggregateValue(), sqlSum);
    stop(1 - k.first);
    post(60);
    EXPECT_EQ(app.posts, 2);
    EXPECT_TRUE(sales->AfterPost == appPost);
    EXPECT_FALSE(sales->AfterEdit.Assigned());
    producers.clear();
  }
}


// Whichever of its events the engine takes over, a handler chained behind
// it (the application's) keeps running once per event when a component
// chained in front of the engine and the engine then stops, starts again or
// is freed.
TEST_F(SumListTest, EveryEventReachesTheHandlerChainedBehindTheEngine) {
  struct Event {
    const char* what;
    TDataSetNotifyEvent TDataSet::*slot;
    std::function<void()> fire;
  } events[] = {
      {"AfterPost", &TDataSet::AfterPost, [&] { ASSERT_TRUE(Locate(1)); sales->Edit(); SetAmount(21); sales->Post(); }},
      {"AfterCancel", &TDataSet::AfterCancel, [&] { ASSERT_TRUE(Locate(1)); sales->Edit(); SetAmount(22); sales->Cancel(); }},
      {"AfterEdit", &TDataSet::AfterEdit, [&] { ASSERT_TRUE(Locate(2)); sales->Edit(); sales->Cancel(); }},
      {"AfterInsert", &TDataSet::AfterInsert, [&] { sales->Append(); sales->Cancel(); }},
      {"BeforeDelete", &TDataSet::BeforeDelete, [&] { sales->Last(); sales->Delete(); }},
      {"AfterScroll", &TDataSet::AfterScroll, [&] { sales->First(); sales->Next(); }},
      {"AfterOpen", &TDataSet::AfterOpen, [&] { sales->Close(); sales->Open(); }},
      {"AfterClose", &TDataSet::AfterClose, [&] { sales->Close(); sales->Open(); }},
  };
  enum Change { SwitchedOff, OffAndOn, Freed };
  const std::pair<const char*, Change> changes[] = {
      {"switched off", SwitchedOff}, {"switched off and on", OffAndOn}, {"freed", Freed}};
  for (const Event& e : events)
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(String(e.what) + ", " + what);
      Counter app;
      sales->*e.slot = TDataSetNotifyEvent(&app, &Counter::Fire);
      TDBSumListProducer* engine = Producer(sales);
      ChainedEvent component;
      component.Attach(sales, e.slot);
      if (change == Freed) producers.clear();
      else engine->SetActive(false);
      if (change == OffAndOn) engine->SetActive(true);
      const int before = component.calls, appBefore = app.calls;
      e.fire();
      EXPECT_GE(component.calls - before, 1);
      EXPECT_EQ(app.calls - appBefore, component.calls - before);
      EXPECT_FALSE(component.looped);
      if (change == OffAndOn) ExpectAsSql("after the event");
      producers.clear();
      sales->*e.slot = nullptr;
    }
}

// Switched off and on again, once or many times, the engine follows every
// post also after a component chained in front of it writes back the
// handler it saved: the engine takes its earlier hook back instead of
// leaving it behind as a forwarder the write-back would restore. The same
// when the component leaves while the engine is off.
TEST_F(SumListTest, AComponentWritingBackItsHandlerLeavesTheEngineLive) {
  struct Case {
    const char* what;
    int cycles;
    bool leavesWhileOff;
  } cases[] = {
      {"one off and on", 1, false},
      {"twenty", 20, false},
      {"the component leaves while the engine is off", 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Handlers app;
    const TDataSetNotifyEvent appPost(&app, &Handlers::AfterPost);
    sales->AfterPost = appPost;
    TDBSumListProducer* engine = Producer(sales);
    ChainedEvent component;
    component.Attach(sales, &TDataSet::AfterPost);
    for (int i = 0; i < k.cycles; ++i) {
      engine->SetActive(false);
      if (k.leavesWhileOff && i == k.cycles - 1) component.Detach(sales);
      engine->SetActive(true);
    }
    if (!k.leavesWhileOff) component.Detach(sales);
    for (int post = 1; post <= 3; ++post) {
      ASSERT_TRUE(Locate(1));
      sales->Edit();
      SetAmount(100 + post);
      sales->Post();
      EXPECT_EQ(app.posts, post);
      ExpectAsSql("post " + std::to_string(post));
    }
    // Stopped, the engine leaves the application's handler alone in place.
    engine->SetActive(false);
    EXPECT_TRUE(sales->AfterPost == appPost);
    producers.clear();
    sales->AfterPost = nullptr;
  }
}

// A dataset freed in any state of the engine, before or after its master,
// or after the engine: the engine forgets it, switching it on afterwards
// does nothing, and nothing reads or writes the freed dataset (the
// sanitizer build checks).
TEST_F(SumListTest, ADatasetFreedInAnyStateIsForgotten) {
  enum State { NeverOn, SwitchedOff, On, OffBehindAComponent, MasterFirst, MasterLast, EngineFirst };
  const std::pair<const char*, State> cases[] = {
      {"never switched on", NeverOn},
      {"switched off", SwitchedOff},
      {"on", On},
      {"off with a component chained in front", OffBehindAComponent},
      {"its master freed first", MasterFirst},
      {"its master freed after it", MasterLast},
      {"the engine freed first", EngineFirst},
  };
  for (const auto& [what, state] : cases) {
    SCOPED_TRACE(what);
    TADOQuery* q = Query("select * from Sales order by ID");
    TADOQuery* master = nullptr;
    if (state == MasterFirst || state == MasterLast) {
      master = Query("select * from Sales where ID <= 3 order by ID");
      auto* source = new TDataSource(Owner.get());
      source->SetDataSet(master);
      q->SetMasterSource(source);
    }
    auto engine = std::make_unique<TDBSumListProducer>(nullptr);
    engine->Sums()->Add()->SetFieldName("Amount");
    if (state == NeverOn) engine->SetActive(false);
    engine->SetDataSet(q);
    ChainedEvent component;
    if (state == OffBehindAComponent) {
      component.Attach(q, &TDataSet::AfterPost);
      engine->SetActive(false);
    }
    if (state == SwitchedOff) engine->SetActive(false);
    if (state == MasterFirst) delete master;
    if (state == EngineFirst) engine.reset();
    delete q;
    if (state == MasterLast) delete master;
    if (!engine) continue;
    EXPECT_EQ(engine->DataSet(), nullptr);
    EXPECT_FALSE(engine->EventsHooked());
    engine->SetActive(true);
    EXPECT_FALSE(engine->EventsHooked());
    engine->SetActive(false);
  }
}
