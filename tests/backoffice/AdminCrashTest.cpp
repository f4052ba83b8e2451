// Kill safety of the shift handover, of "删除所有营业数据", of the deletion
// of one order (作废, 退订, a held order deleted) and of a set menu's line
// with its parts (退菜): each unit of work runs in a child forked from the
// test, on the test's data modules, and is killed with SIGKILL 200 times (60
// for the small deletions): half of the rounds at a chosen point
// (before each statement and after each row it writes, one after the other),
// half at a random moment. After every kill the file must pass SQLite's
// integrity check and hold the unit's work whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "CrashTestSupport.h"
#include "FmDataTool.h"
#include "FmShiftInfo.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"

namespace fs = std::filesystem;

namespace {

const int Rounds = 200;

String IntegrityOf(TStore& store) { return store.Query("PRAGMA integrity_check")->Fields()->Fields(0)->AsString(); }

int CountIn(TStore& store, const String& sql) { return store.Query(sql)->Fields()->Fields(0)->AsInteger(); }

Currency MoneyIn(TStore& store, const String& sql) {
  const auto q = store.Query(sql);  // the field lives as long as its query
  TField* f = q->Fields()->Fields(0);
  return f->IsNull() ? Currency() : f->AsCurrency();
}

// Leaves in the database file only the tables `Tables`, so that each round
// (the child's opening of the file, the integrity check) costs little.
void KeepOnly(const String& File, std::initializer_list<const char*> Tables) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File.c_str(), &db), SQLITE_OK);
  std::vector<std::pair<String, String>> drop;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select type, name from sqlite_master where type in ('table', 'view')", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const String name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (std::none_of(Tables.begin(), Tables.end(), [&](const char* t) { return SameText(name, t); }))
      drop.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), name);
  }
  sqlite3_finalize(st);
  for (const auto& [type, name] : drop)
    EXPECT_EQ(sqlite3_exec(db, ("drop " + type + " \"" + name + "\"").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "vacuum", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The test's data modules on a fresh program folder, their connection
// closed: each child opens it for itself.
class AdminCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Folder = MakeProgramFolder(String("admin_crash_") + info->name());
    File = Folder + "DataBase/ZTHVKCDB.dat";
    // The database folder on a memory file system where there is one: a
    // killed process leaves the same file there as on a disk (the system
    // keeps what the process wrote; syncing matters only when the machine
    // stops), and the rounds do not wait for the disk.
    const fs::path memory = fs::path("/dev/shm") / ("quilla_" + std::to_string(getpid()) + "_" + info->name());
    std::error_code error;
    if (fs::is_directory("/dev/shm") && fs::create_directory(memory, error)) {
      for (const auto& e : fs::directory_iterator(Folder + "DataBase")) fs::copy(e.path(), memory / e.path().filename());
      fs::remove_all(Folder + "DataBase");
      fs::create_directory_symlink(memory, Folder + "DataBase");
      Memory = memory;
    }
    Sys = std::make_unique<THVSysDM>(nullptr);
    Db = std::make_unique<TDinDB>(nullptr);
    SetDM = std::make_unique<TSysSetDM>(nullptr);
    Db->ADOMainC->Close();
  }
  void TearDown() override {
    SetDM.reset();
    Db.reset();
    Sys.reset();
    SetProgramFolder("");
    std::error_code error;
    if (!Memory.empty()) fs::remove_all(Memory, error);
  }

  // Round `Round` of a kill test of `Work` on the modules' connection.
  bool KillRound(int Round, const std::function<void()>& Work) {
    return Kills.Run(
        Round,
        [this] {
          Db->ADOMainC->Open();
          return Db->ADOMainC;
        },
        Work);
  }

  String Folder, File;
  fs::path Memory;  // the database folder's place in memory, if any
  TKillRounds Kills;
  int& Points = Kills.Points;
  std::mt19937& Random = Kills.Random;
  std::unique_ptr<THVSysDM> Sys;
  std::unique_ptr<TDinDB> Db;
  std::unique_ptr<TSysSetDM> SetDM;
};

// A handover killed anywhere: either no new handover and every top-up still
// 未记, or the handover, every top-up 已记 and its 会员充值收入 their sum.
// Over all rounds the handovers' top-up sums equal the booked top-ups.
TEST_F(AdminCrashTest, AKilledHandoverBooksTheTopUpsOnceOrNotAtAll) {
  {
    TStore store(File);
    store.FConnection.Execute("delete from ShiftInfo");
    store.FConnection.Execute("delete from MemberRec");
  }
  KeepOnly(File, {"ShiftInfo", "MemberRec"});
  const auto handover = [this](const Currency& TopUps) {
    TADOQuery* row = Db->asShiftInfo;
    row->Close();
    row->Open();
    row->Insert();
    row->FieldByName("ShiftTime")->SetAsString("2026-12-13 09:00:00");
    row->FieldByName("EMPID_Cur")->SetAsString("Admin");
    row->FieldByName("StoreMoney")->SetAsCurrency(TopUps);
    StoreHandover(Db->ADOMainC, row, TMemberRecRecEdit{"2026-12-13 08:30:00", "已记", 7});
  };
  int handovers = 0, stoppedBefore = 0;
  // New top-ups for the next handover, in one transaction; what is on file
  // before it.
  int shifts = 0;
  Currency unbooked;
  const auto topUps = [&](TStore& store) {
    store.FConnection.BeginTrans();
    for (int n = 1 + static_cast<int>(Random() % 3); n > 0; --n)
      store.FConnection.Execute(
          "insert into MemberRec (MemberCode, ExchangeType, ExchangeMoney, IsChalkItUp, ExchangeDateTime, SysID) "
          "values ('K001', '充值', " + CurrToStr(Currency::FromRaw(100 * (1 + Random() % 50000))) + ", '未记', "
          "'2026-12-13 08:00:00', 7)");
    store.FConnection.CommitTrans();
    shifts = CountIn(store, "select count(*) from ShiftInfo");
    unbooked = MoneyIn(store, "select sum(ExchangeMoney) as s from MemberRec where IsChalkItUp = '未记'");
  };
  {
    TStore store(File);
    topUps(store);
  }
  for (int round = 0; round < Rounds; ++round) {
    const bool finished = KillRound(round, [&] { handover(unbooked); });
    if (round == 0) {
      ASSERT_GT(Points, 3) << "a handover writes a row, marks the top-ups and commits";
    }

    TStore store(File);
    ASSERT_EQ(IntegrityOf(store), "ok") << "round " << round;
    const int now = CountIn(store, "select count(*) from ShiftInfo");
    const int left = CountIn(store, "select count(*) from MemberRec where IsChalkItUp = '未记'");
    if (now == shifts) {
      ASSERT_FALSE(finished) << "round " << round << ": the handover finished but is not on file";
      ASSERT_EQ(MoneyIn(store, "select sum(ExchangeMoney) as s from MemberRec where IsChalkItUp = '未记'"), unbooked)
          << "round " << round << ": no handover, yet top-ups were booked";
      ++stoppedBefore;
    } else {
      ASSERT_EQ(now, shifts + 1) << "round " << round;
      ASSERT_EQ(left, 0) << "round " << round << ": the handover is on file, " << left << " top-ups still 未记";
      ASSERT_EQ(MoneyIn(store, "select StoreMoney from ShiftInfo where AutoID = (select max(AutoID) from ShiftInfo)"),
                unbooked)
          << "round " << round;
      ++handovers;
    }
    // Each top-up is counted by exactly one handover, or by none yet.
    ASSERT_EQ(MoneyIn(store, "select sum(StoreMoney) as s from ShiftInfo"),
              MoneyIn(store, "select sum(ExchangeMoney) as s from MemberRec where IsChalkItUp = '已记'"))
        << "round " << round;
    topUps(store);
  }
  // The kills fell on both sides of the commit.
  EXPECT_GT(handovers, 10);
  EXPECT_GT(stoppedBefore, 10);
}

// "删除所有营业数据" killed anywhere: every business table as it was and the
// tables still occupied, or all of them empty and every table free.
TEST_F(AdminCrashTest, AKilledDeletionOfTheBusinessDataDeletesAllOrNothing) {
  const char* const tables[] = {"OrderInfo",       "OrderList",     "OrderListSet",    "OrderTable",
                                "OrderCustomInfo", "OrderInfoBak",  "OrderListBak",    "OrderListSetBak",
                                "OrderTableBak",   "TableBufXHV",   "TableBufXHVT"};
  const String seed = Folder + "seed.dat";
  {
    TStore store(File);
    TADOConnection& c = store.FConnection;
    c.Execute("update OrderInfo set SumTotal = 12.5");
    c.Execute("insert into OrderInfoBak (AreaID, OrderID, TableName6, SumTotal) "
              "select AreaID, OrderID, TableName6, SumTotal from OrderInfo");
    c.Execute("insert into OrderListBak select * from OrderList");
    c.Execute("insert into OrderTableBak (AreaID, OrderID, TableName6) select AreaID, OrderID, TableName6 from OrderTable");
    for (int i = 1; i <= 3; ++i) {
      const String n = IntToStr(i);
      c.Execute("insert into OrderListSet (AreaID, OrderID, TableName6, SubTableName6, SortID, SubSortID) values (1, "
                "'KC" + n + "', 'T', 'T', 1, 1)");
      c.Execute("insert into OrderListSetBak (AreaID, OrderID, TableName6, SubTableName6, SortID, SubSortID) values "
                "(1, 'KC" + n + "', 'T', 'T', 1, 1)");
      c.Execute("insert into OrderCustomInfo (AreaID, OrderID, TableName6, SubTableName6, CustomID) values (1, 'KC" +
                n + "', 'T', 'T', 'C')");
      c.Execute("insert into TableBufXHV (OrderID, SumTotal) values ('KC" + n + "', 10)");
      c.Execute("insert into TableBufXHVT (OrderID, SumTotal) values ('KC" + n + "', 10)");
      for (int t = 1; t <= 4; ++t)
        c.Execute("insert into TableInfo (AreaID, TableNO, SysID, TableName6, TableState) values (" + n + ", " +
                  IntToStr(t) + ", 7, 'T" + n + IntToStr(t) + "', " + IntToStr(t % 3) + ")");
    }
  }
  KeepOnly(File, {"OrderInfo", "OrderList", "OrderListSet", "OrderTable", "OrderCustomInfo", "OrderInfoBak",
                  "OrderListBak", "OrderListSetBak", "OrderTableBak", "TableBufXHV", "TableBufXHVT", "TableInfo"});
  fs::copy_file(File, seed, fs::copy_options::overwrite_existing);
  std::vector<int> before;
  int occupied;
  {
    TStore store(File);
    for (const char* t : tables) before.push_back(CountIn(store, String("select count(*) from ") + t));
    occupied = CountIn(store, "select count(*) from TableInfo where TableState > 0");
  }
  for (int n : before) ASSERT_GT(n, 0);
  ASSERT_GT(occupied, 0);

  int deleted = 0, kept = 0;
  for (int round = 0; round < Rounds; ++round) {
    fs::copy_file(seed, File, fs::copy_options::overwrite_existing);
    const bool finished = KillRound(round, [&] { ClearBusinessData(Db->ADOMainC); });
    if (round == 0) {
      ASSERT_GT(Points, 12) << "eleven deletions, the tables freed, the commit";
    }

    TStore store(File);
    ASSERT_EQ(IntegrityOf(store), "ok") << "round " << round;
    std::vector<int> after;
    for (const char* t : tables) after.push_back(CountIn(store, String("select count(*) from ") + t));
    const int busy = CountIn(store, "select count(*) from TableInfo where TableState > 0");
    const int priced = CountIn(store, "select count(*) from OrderInfo where SumTotal = 12.5");
    if (after == before) {
      ASSERT_FALSE(finished) << "round " << round << ": the deletion finished but the data is on file";
      ASSERT_EQ(busy, occupied) << "round " << round;
      ASSERT_EQ(priced, before[0]) << "round " << round;
      ++kept;
    } else {
      ASSERT_EQ(after, std::vector<int>(before.size(), 0)) << "round " << round << ": the deletion is half done";
      ASSERT_EQ(busy, 0) << "round " << round << ": the orders are gone, " << busy << " tables still occupied";
      ++deleted;
    }
  }
  EXPECT_GT(deleted, 10);
  EXPECT_GT(kept, 10);
}

// An order deleted (its head, lines, set-menu parts and table link) and
// killed anywhere: all of it still on file, or none of it.
TEST_F(AdminCrashTest, AKilledDeletionOfAnOrderDeletesAllOfItOrNothing) {
  const char* const tables[] = {"OrderInfo", "OrderList", "OrderListSet", "OrderTable"};
  const String seed = Folder + "seed.dat";
  String id;
  {
    TStore store(File);
    id = store.Query("select OrderID from OrderInfo where OrderID in (select OrderID from OrderList) and OrderID in "
                     "(select OrderID from OrderTable) order by OrderID")
             ->Fields()
             ->Fields(0)
             ->AsString();
    store.FConnection.Execute("insert into OrderListSet (AreaID, OrderID, TableName6, SubTableName6, SortID, "
                              "SubSortID) values (1, " + SqlQuoted(id) + ", 'T', 'T', 1, 1)");
  }
  ASSERT_FALSE(id.empty());
  KeepOnly(File, {"OrderInfo", "OrderList", "OrderListSet", "OrderTable"});
  fs::copy_file(File, seed, fs::copy_options::overwrite_existing);
  auto rowsOf = [&](TStore& store) {
    std::vector<int> n;
    for (const char* t : tables)
      n.push_back(CountIn(store, String("select count(*) from ") + t + " where OrderID = " + SqlQuoted(id)));
    return n;
  };
  std::vector<int> before, others;
  {
    TStore store(File);
    before = rowsOf(store);
    for (const char* t : tables)
      others.push_back(CountIn(store, String("select count(*) from ") + t + " where OrderID <> " + SqlQuoted(id)));
  }
  for (int n : before) ASSERT_GT(n, 0);

  int deleted = 0, kept = 0;
  for (int round = 0; round < 60; ++round) {
    fs::copy_file(seed, File, fs::copy_options::overwrite_existing);
    const bool finished = KillRound(round, [&] { Db->DeleteOrder(id); });
    if (round == 0) {
      ASSERT_GT(Points, 4) << "four deletions and the commit";
    }

    TStore store(File);
    ASSERT_EQ(IntegrityOf(store), "ok") << "round " << round;
    const std::vector<int> after = rowsOf(store);
    if (after == before) {
      ASSERT_FALSE(finished) << "round " << round << ": the deletion finished but the order is on file";
      ++kept;
    } else {
      ASSERT_EQ(after, std::vector<int>(before.size(), 0)) << "round " << round << ": the order is half deleted";
      ++deleted;
    }
    for (std::size_t i = 0; i < std::size(tables); ++i)
      ASSERT_EQ(CountIn(store, String("select count(*) from ") + tables[i] + " where OrderID <> " + SqlQuoted(id)),
                others[i])
          << "round " << round << ": another order's rows in " << tables[i];
  }
  EXPECT_GT(deleted, 5);
  EXPECT_GT(kept, 5);
}

// A set menu's line deleted with its parts, killed anywhere: the line and
// all its parts still on file, or neither.
TEST_F(AdminCrashTest, AKilledDeletionOfASetMenuLineTakesItsPartsOrNothing) {
  const String seed = Folder + "seed.dat";
  const String id = "KC9912310001";
  {
    TStore store(File);
    TADOConnection& c = store.FConnection;
    for (int sort = 1; sort <= 2; ++sort) {
      c.Execute("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, TypeID, MenuID, MenuName, "
                "MenuNum, ExitNum, Price, IsSetMenu) values (0, '" + id + "', '快餐收银', '快餐收银', " +
                IntToStr(sort) + ", 0, 'T01', '套餐', 1, 0, 30, 1)");
      for (int part = 1; part <= 3; ++part)
        c.Execute("insert into OrderListSet (AreaID, OrderID, TableName6, SubTableName6, SortID, SubSortID) values "
                  "(0, '" + id + "', '快餐收银', '快餐收银', " + IntToStr(sort) + ", " + IntToStr(part) + ")");
    }
  }
  KeepOnly(File, {"OrderList", "OrderListSet"});
  fs::copy_file(File, seed, fs::copy_options::overwrite_existing);
  auto rowsOf = [&](TStore& store, int sort) {
    const String where = " where OrderID = '" + id + "' and SortID = " + IntToStr(sort);
    return std::make_pair(CountIn(store, "select count(*) from OrderList" + where),
                          CountIn(store, "select count(*) from OrderListSet" + where));
  };

  int deleted = 0, kept = 0;
  for (int round = 0; round < 60; ++round) {
    fs::copy_file(seed, File, fs::copy_options::overwrite_existing);
    const bool finished = KillRound(round, [&] {
      Db->OpenTableOrderLines("快餐收银", id);
      Db->asOthOrderListFind->Locate("SortID", Variant(1), TLocateOptions());
      Db->DeleteOrderLine();
    });
    if (round == 0) {
      ASSERT_GT(Points, 3) << "the parts, the line and the commit";
    }

    TStore store(File);
    ASSERT_EQ(IntegrityOf(store), "ok") << "round " << round;
    const auto after = rowsOf(store, 1);
    if (after == std::make_pair(1, 3)) {
      ASSERT_FALSE(finished) << "round " << round << ": the deletion finished but the line is on file";
      ++kept;
    } else {
      ASSERT_EQ(after, std::make_pair(0, 0)) << "round " << round << ": the line and its parts are half deleted";
      ++deleted;
    }
    ASSERT_EQ(rowsOf(store, 2), std::make_pair(1, 3)) << "round " << round << ": the other set menu's line";
  }
  EXPECT_GT(deleted, 5);
  EXPECT_GT(kept, 5);
}

}  // namespace
