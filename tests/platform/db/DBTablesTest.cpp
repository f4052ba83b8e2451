/*
 * Checks tables, queries and stored procedures that find their database by a name, and the session
 * that turns such a name into a file. The fixture fills a table through Conn, registers an alias
 * for its file and reopens Conn in shared mode, so that a dataset can write through a connection
 * of its own while Scalar reads the result back. The session is shared by the whole program, so
 * aliases, passwords and handlers set here are taken back before a test ends.
 */
#include <gtest/gtest.h>

#include "DbTestBase.h"
#include "TestEngine.h"
#include "db/DBTables.h"

namespace {

// A stock table of four shops with an index on (Shop, ItemID), reached
// through an alias of the session.
class DBTablesTest : public DbTest {
 protected:
  void SetUp() override {
    if (TestOnServer()) GTEST_SKIP() << "the session's aliases name database files";
    DbTest::SetUp();
    Conn->Execute("create table Stock (ItemID TEXT(10) COLLATE NOCASE, Shop SHORT, Qty LONG, "
                  "PRIMARY KEY (ItemID, Shop))");
    Conn->Execute("create index ixShop on Stock (Shop, ItemID)");
    // Qty is ten times the shop plus the item, so each of the 20 rows has a value of its own: A04
    // of shop 3 holds 34.
    for (int shop = 1; shop <= 4; ++shop)
      for (int item = 1; item <= 5; ++item)
        Conn->Execute("insert into Stock values ('A0" + IntToStr(item) + "', " + IntToStr(shop) + ", " +
                      IntToStr(shop * 10 + item) + ")");
    Session()->AddStandardAlias("QuillaData", Path, "STANDARD");
    // The datasets below open the file through connections of their own.
    Conn->Close();
    // The string and the mode are set while the connection is closed and take effect with the Open
    // below.
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Path);
    Conn->Mode = cmShareDenyNone;
    Conn->Open();
  }
  // GoogleTest calls TearDown even when SetUp skipped the test, so DeleteAlias can meet a name
  // that was never added.
  void TearDown() override {
    Session()->DeleteAlias("QuillaData");
    DbTest::TearDown();
  }
  std::unique_ptr<TTable> Table() {
    auto t = std::make_unique<TTable>(nullptr);
    // SetUp added the alias as QuillaData; the lower case here shows that the name is matched in
    // any case.
    t->SetDatabaseName("quilladata");
    t->SetTableName("Stock");
    return t;
  }
};

TEST_F(DBTablesTest, ATableKeepsToItsIndexRange) {
  auto t = Table();
  t->SetIndexName("ixShop");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 20);
  ASSERT_EQ(t->IndexFieldCount(), 2);
  EXPECT_EQ(t->IndexFields(0)->FieldName, "Shop");

  // The range of shops 2 to 3, set field by field.
  t->SetRangeStart();
  // Between SetRangeStart and ApplyRange an assignment sets a bound of the range, not a value of
  // the record. ItemID gets no bound, so two shops of five items give 10 rows.
  t->FieldByName("Shop")->SetAsInteger(2);
  t->SetRangeEnd();
  t->FieldByName("Shop")->SetAsInteger(3);
  t->ApplyRange();
  EXPECT_EQ(t->RecordCount(), 10);
  t->First();
  EXPECT_EQ(t->FieldByName("Shop")->AsInteger(), 2);
  EXPECT_EQ(t->FieldByName("ItemID")->AsString(), "A01");
  t->Last();
  EXPECT_EQ(t->FieldByName("Shop")->AsInteger(), 3);
  EXPECT_EQ(t->FieldByName("ItemID")->AsString(), "A05");

  struct Key {
    int shop;
    const char* item;
    bool found;
  };
  // Shops 1 and 4 have these items in the table, but a key outside the range counts as not found.
  for (const Key& k : {Key{3, "A04", true}, Key{2, "a01", true}, Key{1, "A01", false}, Key{4, "A02", false}}) {
    EXPECT_EQ(t->FindKey({k.shop, k.item}), k.found) << k.shop << " " << k.item;
    if (k.found) {
      EXPECT_EQ(t->FieldByName("Qty")->AsInteger(), k.shop * 10 + (k.item[2] - '0'));
    }
  }

  // An edit inside the range is written to the file.
  ASSERT_TRUE(t->FindKey({3, "A02"}));
  t->Edit();
  t->FieldByName("Qty")->SetAsInteger(99);
  t->Post();
  EXPECT_EQ(Scalar("select Qty from Stock where Shop = 3 and ItemID = 'A02'").AsInteger(), 99);

  // Both ends on one key, then the whole table again.
  t->SetRange({4}, {4});
  EXPECT_EQ(t->RecordCount(), 5);
  t->CancelRange();
  EXPECT_EQ(t->RecordCount(), 20);

  // By fields named directly instead of an index.
  t->SetIndexFieldNames("Qty");
  t->SetRange({12}, {21});
  EXPECT_EQ(t->RecordCount(), 5);  // 12..15 of shop 1 and 21 of shop 2
  t->Close();

  // Setting an unknown index name is accepted; the error comes only when Open looks for the index.
  t->SetIndexName("ixNowhere");
  EXPECT_THROW(t->Open(), EDatabaseError);
  t->SetIndexName("");
  t->SetReadOnly(true);
  t->Open();
  EXPECT_FALSE(t->CanModify());
  t->SetTableName("");
  EXPECT_THROW(t->Open(), EDatabaseError);
}

TEST_F(DBTablesTest, QueriesTakeParametersAndProceduresAreViews) {
  TQuery q(nullptr);
  q.SetDatabaseName(Path);  // a file path works as a database name too
  q.SQL()->SetText("select * from Stock where Shop = :shop and Qty > :least order by ItemID");
  ASSERT_EQ(q.ParamCount(), 2);
  q.ParamByName("shop")->SetAsInteger(2);
  q.ParamByName("LEAST")->SetAsInteger(22);
  q.Open();
  // Shop 2 holds 21 to 25, and above 22 that leaves A03, A04 and A05.
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.FieldByName("ItemID")->AsString(), "A03");
  EXPECT_THROW(q.ParamByName("nope"), EDatabaseError);

  TQuery u(nullptr);
  u.SetDatabaseName("QuillaData");
  u.SQL()->SetText("update Stock set Qty = 0 where ItemID = :item");
  u.ParamByName("item")->SetAsString("A05");
  // ExecSQL returns the number of rows changed: A05 is stocked in four shops.
  EXPECT_EQ(u.ExecSQL(), 4);
  EXPECT_EQ(Scalar("select Sum(Qty) from Stock where ItemID = 'A05'").AsInteger(), 0);
  // A value with a quote stays a value.
  u.ParamByName("item")->SetAsString("x' or '1'='1");
  // Pasted into the statement, this text would make the condition true for all 20 rows; bound as a
  // parameter it is compared with ItemID as a whole and matches none.
  EXPECT_EQ(u.ExecSQL(), 0);

  TStoredProc p(nullptr);
  p.SetConnection(Conn);
  p.SetStoredProcName("VMenuFindList");
  p.Open();
  EXPECT_GT(p.RecordCount(), 0);
  // What is opened here is a view that returns rows, so there is nothing to execute and ExecProc
  // is refused.
  EXPECT_THROW(p.ExecProc(), EDatabaseError);
}

struct PasswordPrompt : TObject {
  int asked = 0;
  void Ask(TObject*, bool& Continue) {
    ++asked;
    Session()->AddPassword("secret");
    Continue = true;
  }
};

TEST(SessionTest, AliasesPasswordsAndOle) {
  TSession* s = Session();
  EXPECT_EQ(s->SessionName(), "Default");
  TStringList params;
  params.Add("PATH=/data/shop.dat");
  s->AddAlias("Shop", "STANDARD", &params);
  EXPECT_TRUE(s->IsAlias("SHOP"));
  EXPECT_EQ(s->DatabaseFile("shop"), "/data/shop.dat");
  EXPECT_EQ(s->DatabaseFile("/other.dat"), "/other.dat");
  TStringList names;
  s->GetAliasNames(&names);
  EXPECT_NE(names.IndexOf("Shop"), -1);
  s->DeleteAlias("Shop");
  EXPECT_FALSE(s->IsAlias("Shop"));

  EXPECT_FALSE(s->GetPassword());  // nobody to ask
  PasswordPrompt prompt;
  s->OnPassword = TPasswordEvent(&prompt, &PasswordPrompt::Ask);
  EXPECT_TRUE(s->GetPassword());
  EXPECT_EQ(prompt.asked, 1);
  // The handler points at the local prompt, which ends with this test while the session lives on.
  s->OnPassword = nullptr;
  s->RemoveAllPasswords();

  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  try {
    CreateOleObject("Word.Application");
    FAIL() << "an automation server was created";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode, CO_E_CLASSSTRING);
    EXPECT_EQ(e.Message, "Invalid class string");
  }
  OleUninitialize();
}

}  // namespace
