// The aggregate engine against a fresh SQL aggregate after every change of a
// table of inserts, edits, deletes and cancels; exact Currency sums; the
// chain of dataset handlers; and the bookmark list of virtual records.
#include <gtest/gtest.h>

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
// to the even total; values past any money count at a bound, never wrap.
TEST(SumTotals, AddTenThousandthsRoundsWithTheTotal) {
  const TSumTotalEh int64Max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    long double x;
    TSumTotalEh base, want;
  } cases[] = {
      {0.5L, 0, 0},           {0.5L, 1, 2},         {1.5L, 0, 2},      {-0.5L, 0, 0},
      {-0.5L, 3, 2},          {2.4999L, 10, 12},    {-7.75L, 0, -8},   {1e19L, 0, TSumTotalEh(10000000000000000000ULL)},
      {1.0L, int64Max, int64Max + 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<double>(k.x));
    EXPECT_TRUE(AddTenThousandths(k.x, k.base) == k.want);
  }
  EXPECT_TRUE(SumTotalInRange(int64Max));
  EXPECT_FALSE(SumTotalInRange(int64Max + 1));
  // Infinities and values far past money stay on their side of 0 and add
  // up without overflowing the total.
  const TSumTotalEh huge = AddTenThousandths(std::numeric_limits<long double>::infinity());
  EXPECT_TRUE(huge > int64Max);
  EXPECT_TRUE(AddTenThousandths(1e300L) == huge);
  EXPECT_TRUE(AddTenThousandths(-std::numeric_limits<long double>::infinity()) < -int64Max);
  TSumTotalEh total = 0;
  for (int i = 0; i < 1000; ++i) total = AddTenThousandths(1e300L, total);
  EXPECT_TRUE(total > huge);
  EXPECT_TRUE(AddTenThousandths(std::numeric_limits<long double>::quiet_NaN(), 5) == 5);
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
