#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <unistd.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "../../WaitLimit.h"
#include "DbTestBase.h"
#include "../../TestEngine.h"
#include "../../WaitLimit.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"

namespace {
const char* kOrderLines =
    " select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, "
    "MenuMemo, MenuName, MenuNum,  ((MenuNum+ExitNum)*Price)*Discount as ARTotal,  MenuState, MenuState2, MenuUnit, "
    "OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, SortID, "
    "SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList ";
}

using AdoTest = DbTest;

namespace {

// 0 when another process opens the file and reads from it, 1 when the
// engine refuses it.
int OtherProcessReads(const String& path, bool exclusive) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 2;
    try {
      TSqliteDatabase other;
      other.Open(path, exclusive);
      auto st = other.Prepare("select count(*) from Menu");
      st->Step();
      code = 0;
    } catch (const EDatabaseError&) {
      code = 1;
    }
    _exit(code);
  }
  int status = 0;
  if (!WaitChildWithinLimit(pid, &status)) return 4;  // it waited on the database
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

}  // namespace

// Every shape of SQL text the program writes runs and gives the rows expected.
TEST_F(AdoTest, SqlShapesOfTheProgram) {
  struct Case {
    String Sql;
    int Rows;
    const char* Column;  // checked in the first row when set
    const char* Value;
  };
  const Case cases[] = {
      {"select * from OrderInfo", 2, nullptr, nullptr},
      {String(kOrderLines) + "where OrderID='20130601001' Order By SortID", 2, "MenuName", "宫保鸡丁"},
      {"select OrderID, OrderState, COEMPID,COEMPName, BeginDatetime  from OrderInfo\r\nwhere OrderState = '挂单'", 1,
       "OrderID", "20130602001"},
      {"select *  from MenuType  Where TypeID>0 order by TypeID \r\n", 2, "TypeName", "热菜"},
      {"select * from Menu where IsWithout=0", 2, nullptr, nullptr},
      {"select * from Menu where IsWithout=false", 2, nullptr, nullptr},
      {"select * from Menu where IsWithout=true", 1, "MenuID", "003"},
      {"select * from VMenuFindList", 2, "TypeName", "热菜"},
      {"select * from ViUserSysPowerInfo where EMPID='admin' and SysID=7", 1, "PowerInfoLength", "41"},
      {"select * from Employee Where (IsOP=1)  order by AutoSortID asc", 1, "EMPID", "W01"},
      {"select * from Employee where  (IsOP=0) and(EMPID<>'ADMIN')", 1, "EMPID", "op1"},
      {"select b.MenuID as BMenuID, c.TypeName as CTypeName from Menu as b, MenuType as c where b.TypeID = c.TypeID "
       "order by b.MenuID",
       3, "CTypeName", "热菜"},
      {"select a.TypeID as ATypeID, b.MenuID as BMenuID from MenuType a inner join Menu b on a.TypeID = b.TypeID "
       "where a.TypeID > 0 and b.IsWithout = 0",
       2, nullptr, nullptr},
      {"select Sum(CustomHumans) from OrderInfo", 1, "Sum(CustomHumans)", "6"},
      {"select Sum(MenuNum+ExitNum) as N, Max(OrderID) as M, count(*) as C from OrderList", 1, "M", "20130602001"},
      {"select * from OrderInfo where BeginDatetime like '2013-06-01%'", 1, nullptr, nullptr},
      {"select COUNT(OrderID) AS COUNTS from OrderInfo where EMPID = 'w01'", 1, "COUNTS", "2"},
      {"select * from Menu where MenuID NOT IN (select MenuID from OrderList)", 1, "MenuID", "003"},
      {"select * from MemberInfo where (MemBirthdayMD >= '0601' and MemBirthdayMD <= '0630') or MemBirthdayMD = '0101'",
       2, nullptr, nullptr},
      {"SELECT * FROM orderinfo WHERE sysid = '7'", 2, nullptr, nullptr},
      {"select Top 1 * from OrderList order by OrderTime desc", 1, "OrderID", "20130602001"},
      {"select * from OrderInfo where EMPName = 'waiter one'", 2, nullptr, nullptr},
      {"select Max(EMPName) as M from Employee", 1, "M", "超级用户"},
      {"select Left(OrderID, 8) as D, Len(MenuName) as L, Mid(OrderID, 5, 2) as M, Right(OrderID,3) as R, "
       "UCase('ab') as U from OrderList where SortID=2",
       1, "D", "20130601"},
      {"select Mid(MenuName, 2) as M from OrderList where SortID=2", 1, "M", "黄瓜"},
      {"select Right(MenuName, 1) as R from OrderList where SortID=2", 1, "R", "瓜"},
      {"select IIf(MenuNum > 2, 'big', 'small') as S from OrderList where SortID = 2", 1, "S", "big"},
      {"select Int(2.7) as I, Int(-2.5) as J, Val('12abc') as V from OrderList where SortID = 2", 1, "J", "-3"},
      {"select Val('12abc') as V from OrderList where SortID = 2", 1, "V", "12"},
      {"select Format(BeginDatetime, 'yyyy-mm-dd') as F from OrderInfo where OrderID='20130601001'", 1, "F",
       "2013-06-01"},
      {"select Format(SumTotal, '0.00') as G from OrderInfo where OrderID='20130601001'", 1, "G", "45.50"},
      {"select Format(2.675, '#,##0.00') as G, Format(0.885, '0.0%') as P", 1, "G", "2.68"},
      {"select Format(0.885, '0.0%') as P", 1, "P", "88.5%"},
      {"select Format(BeginDatetime, 'yyyy年m月d日 hh:nn') as F from OrderInfo where OrderID='20130602001'", 1, "F",
       "2013年6月2日 18:30"},
      {"select MenuName & '/' & MenuUnit as N from OrderList where SortID=2", 1, "N", "拍黄瓜/份"},
      {"select * from OrderInfo where BeginDatetime >= #6/2/2013#", 1, nullptr, nullptr},
      {"select LCase(Trim('  AB  ')) as T", 1, "T", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sql);
    std::unique_ptr<TADOQuery> q(Query(c.Sql));
    EXPECT_EQ(q->RecordCount(), c.Rows);
    if (c.Column) {
      EXPECT_EQ(q->FieldByName(c.Column)->AsString(), c.Value);
    }
  }
  EXPECT_EQ(Scalar("select Len(Date()) as L").AsInteger(), 10);
  EXPECT_EQ(Scalar("select Len(Now()) as L").AsInteger(), 19);
}

TEST_F(AdoTest, StatementsOfTheProgram) {
  EXPECT_EQ(Conn->Execute("delete * from AreaInfoCL    where AreaID >1 "), 1);
  EXPECT_EQ(Conn->Execute("DELETE AreaInfoCL WHERE AreaID = 0"), 1);
  EXPECT_EQ(Count("AreaInfoCL"), 1);
  Conn->Execute("delete * from AreaInfoCL  ");
  EXPECT_EQ(Count("AreaInfoCL"), 0);
  // A text literal into a number column is stored as the number.
  Conn->Execute("UPDATE MemberInfo SET CurPaySum= '41', MemberName= 'Li Si' WHERE AutoID = 2");
  std::unique_ptr<TADOQuery> q(Query("select * from MemberInfo where AutoID = 2"));
  EXPECT_EQ(q->FieldByName("CurPaySum")->AsInteger(), 41);
  EXPECT_EQ(Scalar("select count(*) from MemberInfo where CurPaySum > 40").AsInteger(), 1);
  EXPECT_EQ(Conn->Execute("update Menu set IsWithout = true where MenuID = '002'"), 1);
  EXPECT_EQ(Count("Menu", "IsWithout = 1"), 2);
  EXPECT_THROW(Conn->Execute("select * from NoSuchTable"), EDatabaseError);
}

TEST_F(AdoTest, FieldsFollowTheDeclaredTypes) {
  std::unique_ptr<TADOQuery> q(Query(String(kOrderLines) + "where OrderID='20130601001'"));
  struct Case {
    const char* Name;
    TFieldType Type;
    int Size;
    TClass Class;
  };
  const Case cases[] = {
      {"OrderID", ftWideString, 16, classid(TWideStringField)}, {"AreaID", ftSmallint, 0, classid(TSmallintField)},
      {"TypeID", ftInteger, 0, classid(TIntegerField)},         {"PieceNO", ftWord, 0, classid(TWordField)},
      {"IsUp", ftBoolean, 0, classid(TBooleanField)},           {"MenuNum", ftFloat, 0, classid(TFloatField)},
      {"Price", ftBCD, 4, classid(TBCDField)},                  {"ARTotal", ftFloat, 0, classid(TFloatField)},
      {"MenuMemo", ftWideString, 255, classid(TWideStringField)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TField* f = q->FieldByName(c.Name);
    EXPECT_EQ(f->DataType(), c.Type);
    EXPECT_EQ(f->ClassType(), c.Class);
    if (c.Size) {
      EXPECT_EQ(f->Size(), c.Size);
    }
  }
  std::unique_ptr<TADOQuery> e(Query("select * from Employee"));
  EXPECT_EQ(e->FieldByName("AutoSortID")->DataType(), ftAutoInc);
  EXPECT_TRUE(e->FieldByName("AutoSortID")->ReadOnly);
  EXPECT_EQ(e->FieldByName("Descript")->DataType(), ftMemo);
  // A memo that looks like a number keeps its digits.
  e->First();
  e->Edit();
  e->FieldByName("Descript")->SetAsString("007");
  e->Post();
  EXPECT_EQ(Scalar("select Descript from Employee where EMPID = 'Admin'").AsString(), "007");
  EXPECT_EQ(JetKindOfDeclType("MEMO"), TJetKind::Memo);
  int width = 0;
  EXPECT_EQ(JetKindOfDeclType("text(16)", &width), TJetKind::Text);
  EXPECT_EQ(width, 16);
  std::unique_ptr<TADOQuery> c(Query("select count(*) as N, Sum(AR) as S from OrderInfo"));
  EXPECT_EQ(c->FieldByName("N")->DataType(), ftInteger);
  // Computed columns take the type of their values, mixed ones become text.
  // (The server's IIf takes branches of one type, and its 1.5 is exact: the
  // mixed column and the fraction are the file's.)
  if (TestOnServer()) return;
  std::unique_ptr<TADOQuery> m(Query("select IIf(SortID = 1, 'one', SortID) as X, SortID * 1.5 as F, SortID * 2 as I "
                                     "from OrderList where OrderID='20130601001' order by SortID"));
  EXPECT_EQ(m->FieldByName("X")->DataType(), ftWideString);
  EXPECT_EQ(m->FieldByName("F")->DataType(), ftFloat);
  EXPECT_EQ(m->FieldByName("I")->DataType(), ftInteger);
  m->Last();
  EXPECT_EQ(m->FieldByName("X")->AsString(), "2");
  EXPECT_DOUBLE_EQ(m->FieldByName("F")->AsFloat(), 3.0);
  EXPECT_EQ(m->FieldByName("I")->AsInteger(), 4);
}

TEST_F(AdoTest, UpdatableQueryWithComputedColumnWritesTheRightRows) {
  std::unique_ptr<TADOQuery> q(Query(String(kOrderLines) + "where OrderID='20130601001' Order By SortID"));
  ASSERT_TRUE(q->CanModify());
  EXPECT_EQ(q->UpdateTable(), "OrderList");
  EXPECT_DOUBLE_EQ(q->FieldByName("ARTotal")->AsFloat(), 22.0);
  q->Edit();
  q->FieldByName("MenuNum")->SetAsFloat(4);
  q->FieldByName("MenuMemo")->SetAsString("少辣");
  q->Post();
  EXPECT_EQ(Scalar("select MenuNum from OrderList where OrderID='20130601001' and SortID=1").AsDouble(), 4.0);
  EXPECT_EQ(Scalar("select MenuMemo from OrderList where OrderID='20130601001' and SortID=1").AsString(), "少辣");
  EXPECT_EQ(Scalar("select MenuNum from OrderList where OrderID='20130602001' and SortID=1").AsDouble(), 1.0);
  EXPECT_TRUE(Scalar("select MenuMemo from OrderList where SortID=2").IsNull());

  q->Next();
  EXPECT_EQ(q->FieldByName("SortID")->AsInteger(), 2);
  q->Delete();
  EXPECT_EQ(Count("OrderList", "OrderID='20130601001'"), 1);
  EXPECT_EQ(Count("OrderList", "OrderID='20130602001'"), 1);
  EXPECT_EQ(q->RecordCount(), 1);

  q->Append();
  q->FieldByName("AreaID")->SetAsInteger(0);
  q->FieldByName("OrderID")->SetAsString("20130601001");
  q->FieldByName("TableName6")->SetAsString("T1");
  q->FieldByName("SubTableName6")->SetAsString("T1");
  q->FieldByName("SortID")->SetAsInteger(3);
  q->FieldByName("MenuName")->SetAsString("米饭");
  q->FieldByName("Price")->SetAsCurrency(Currency::FromRaw(15000));
  q->Post();
  EXPECT_EQ(Count("OrderList", "OrderID='20130601001'"), 2);
  EXPECT_EQ(Scalar("select Price from OrderList where SortID=3").AsDouble(), 1.5);
}

// A row written back with the values read (UpdateCriteria ucChangedColumns)
// is not written over a column another writer changed since it was read:
// the post changes nothing and says the row was changed. A change of
// another column meanwhile is no conflict, and both changes stay. Each
// kind of column the edit windows write, a Null read among them.
TEST_F(AdoTest, ARowWrittenWithTheValuesReadKeepsAnotherWritersChange) {
  Conn->Execute("create table Kept (ID LONG PRIMARY KEY, Name TEXT(20), Price CURRENCY, Factor SINGLE, Amount LONG, "
                "Note TEXT(20))");
  struct Case {
    const char* Column;
    const char* Read;       // stored when the row is read
    const char* Elsewhere;  // stored by the other writer meanwhile
    const char* Typed;      // typed into the row read
    const char* Holds;      // the condition of the row holding Elsewhere
  };
  const Case cases[] = {
      {"Name", "'甲'", "'乙'", "丙", "Name = '乙'"},
      {"Name", "NULL", "'乙'", "丙", "Name = '乙'"},
      {"Price", "12.34", "12.35", "20", "abs(Price - 12.35) < 0.00005"},
      {"Factor", "0.85", "0.9", "0.5", "abs(Factor - 0.9) < 0.000001"},
      {"Amount", "3", "4", "7", "Amount = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Column) + " read as " + c.Read);
    Conn->Execute("delete from Kept");
    Conn->Execute(String("insert into Kept (ID, ") + c.Column + ") values (1, " + c.Read + ")");
    std::unique_ptr<TADOQuery> q(Query("select * from Kept where ID = 1"));
    q->UpdateCriteria = TCustomADODataSet::ucChangedColumns;
    // The same column changed meanwhile: refused, the other change stays.
    Conn->Execute(String("update Kept set ") + c.Column + " = " + c.Elsewhere);
    q->Edit();
    q->FieldByName(c.Column)->SetAsString(c.Typed);
    try {
      q->Post();
      ADD_FAILURE() << "written over the other change";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(String(e.what()).find("Row cannot be located for updating"), String::npos) << e.what();
    }
    q->Cancel();
    EXPECT_EQ(Count("Kept", c.Holds), 1);
    // Another column changed meanwhile: the column typed is written.
    q->Close();
    q->Open();
    Conn->Execute("update Kept set Note = '别处'");
    q->Edit();
    q->FieldByName(c.Column)->SetAsString(c.Typed);
    q->Post();
    EXPECT_EQ(Count("Kept", c.Holds), 0);
    EXPECT_EQ(Count("Kept", "Note = '别处'"), 1);
  }
}

// A second row of a key or of a unique index is refused in the same words
// on both engines, naming the table and the column.
TEST_F(AdoTest, ASecondRowOfAUniqueValueIsRefusedNamingItsColumn) {
  Conn->Execute("create table Coded (ID LONG PRIMARY KEY, Code TEXT(10))");
  Conn->Execute("create unique index CodedCode on Coded (Code)");
  Conn->Execute("insert into Coded (ID, Code) values (1, 'a1')");
  const std::pair<const char*, const char*> cases[] = {
      {"insert into Coded (ID, Code) values (2, 'a1')", "UNIQUE constraint failed: Coded.Code"},
      {"insert into Coded (ID, Code) values (1, 'b2')", "UNIQUE constraint failed: Coded.ID"},
  };
  for (const auto& [sql, words] : cases) {
    SCOPED_TRACE(sql);
    try {
      Conn->Execute(sql);
      ADD_FAILURE() << "a second row stored";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(String(e.what()).find(words), String::npos) << e.what();
    }
  }
  EXPECT_EQ(Count("Coded"), 1);
}

// A query without the table's key finds a row again by its values: a date
// column compares as the date it was read as, whether the row holds it as
// text without a time, as text with one, or as a number.
TEST_F(AdoTest, KeylessQueryFindsRowsByTheDatesTheyRead) {
  Conn->Execute("create table Shifts (ID COUNTER PRIMARY KEY, Clerk TEXT(20), Day DATETIME)");
  Conn->Execute("insert into Shifts (Clerk, Day) values ('A', '2026-01-01')");
  Conn->Execute("insert into Shifts (Clerk, Day) values ('B', '2026-01-02 08:30:00')");
  Conn->Execute("insert into Shifts (Clerk, Day) values ('C', 46024.75)");
  Conn->Execute("insert into Shifts (Clerk, Day) values ('D', NULL)");
  std::unique_ptr<TADOQuery> q(Query("select Clerk, Day from Shifts order by Clerk"));
  ASSERT_TRUE(q->CanModify());
  for (; !q->Eof(); q->Next()) {
    SCOPED_TRACE(q->FieldByName("Clerk")->AsString());
    q->Edit();
    q->FieldByName("Clerk")->SetAsString(q->FieldByName("Clerk")->AsString() + "2");
    EXPECT_NO_THROW(q->Post());
    if (q->State() != dsBrowse) q->Cancel();
  }
  for (const char* clerk : {"A2", "B2", "C2", "D2"}) EXPECT_EQ(Count("Shifts", String("Clerk = '") + clerk + "'"), 1);
  // The dates themselves stay as they were written.
  EXPECT_EQ(Scalar("select Day from Shifts where Clerk = 'A2'").AsString(), "2026-01-01");
  q->First();
  EXPECT_NO_THROW(q->Delete());
  EXPECT_EQ(Count("Shifts"), 3);
}

// A date stored through a dataset reads back as the same date, a year
// before 100 too; only a year written with two digits is read in 1950..2049.
TEST_F(AdoTest, DatesReadBackWithTheYearTheyWereStoredWith) {
  Conn->Execute("create table Days (ID COUNTER PRIMARY KEY, Day DATETIME)");
  struct Case {
    int y, m, d;
    const char* stored;  // as a fresh query reads it
  };
  const Case cases[] = {{1, 1, 1, "0001-01-01"}, {24, 3, 15, "0024-03-15"}, {99, 12, 31, "0099-12-31"},
                        {100, 1, 1, "0100-01-01"}, {2024, 2, 29, "2024-02-29"}};
  std::unique_ptr<TADOQuery> q(Query("select ID, Day from Days"));
  for (const Case& c : cases) {
    q->Append();
    q->FieldByName("Day")->SetAsDateTime(EncodeDate(c.y, c.m, c.d));
    q->Post();
  }
  std::unique_ptr<TADOQuery> back(Query("select Day from Days order by ID"));
  for (const Case& c : cases) {
    ASSERT_FALSE(back->Eof());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", back->Fields()->Fields(0)->AsDateTime()), c.stored);
    back->Next();
  }
  // A text with a two-digit year (day first) keeps its century window.
  Conn->Execute("insert into Days (Day) values ('15-03-24')");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Scalar("select Day from Days where ID = 6").AsDateTime()), "2024-03-15");
}

TEST_F(AdoTest, QueriesOfSeveralTablesAreReadOnly) {
  std::unique_ptr<TADOQuery> q(Query("select * from VMenuFindList"));
  EXPECT_FALSE(q->CanModify());
  EXPECT_THROW(q->Edit(), EDatabaseError);
  std::unique_ptr<TADOQuery> c(Query("select count(*) from Menu"));
  EXPECT_FALSE(c->CanModify());
}

TEST_F(AdoTest, EmptySelectionThenInsertReadsTheAutonumberBack) {
  std::unique_ptr<TADOQuery> q(Query("select * from PubSystemLog where LogIndex = 0"));
  EXPECT_TRUE(q->IsEmpty());
  for (int i = 1; i <= 2; ++i) {
    q->Insert();
    q->FieldByName("EvenTime")->SetAsString("2013-06-01 12:00:0" + std::to_string(i));
    q->FieldByName("EMPID")->SetAsString("Admin");
    q->FieldByName("Remarks")->SetAsString("登录");
    q->FieldByName("SysID")->SetAsInteger(7);
    q->Post();
    EXPECT_EQ(q->FieldByName("LogIndex")->AsInteger(), i);
  }
  EXPECT_EQ(Count("PubSystemLog"), 2);
  // Autonumbers that are not the key are assigned too.
  Conn->Execute("INSERT INTO Employee (EMPID, EMPName, IsOP) VALUES ('W02', 'Two', 1)");
  EXPECT_EQ(Scalar("select AutoSortID from Employee where EMPID='W02'").AsInteger(), 4);
}

TEST_F(AdoTest, CurrencyArithmeticReadsBackExact) {
  // 25 * 0.88 + 2 * 8 * 1 + 12.5 * 0.9
  Variant v = Scalar("select Sum(((MenuNum+ExitNum)*Price)*Discount) from OrderList");
  EXPECT_EQ(v.AsCurrency(), Currency::FromRaw(492500));
  std::unique_ptr<TADOQuery> m(Query("select * from MemberInfo where AutoID = 2"));
  EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), Currency::FromRaw(1207500));
  EXPECT_EQ(m->FieldByName("MemDiscount")->AsString(), "0.88");
  // A money value written through a field comes back to the ten-thousandth.
  m->Edit();
  m->FieldByName("StoreMoney")->SetAsCurrency(Currency::FromRaw(1234567));
  m->Post();
  std::unique_ptr<TADOQuery> back(Query("select StoreMoney + 0.1 as S, StoreMoney from MemberInfo where AutoID = 2"));
  EXPECT_EQ(back->FieldByName("StoreMoney")->AsCurrency(), Currency::FromRaw(1234567));
  EXPECT_EQ(back->FieldByName("S")->AsCurrency(), Currency::FromRaw(1235567));
}

// Money goes into the database only when it comes back as it went in: the
// database keeps a whole amount of yuan as an integer and an amount with a
// fraction as a double, exact at four decimals only below 2^39 yuan
// (549755813888). A nonzero amount typed below a ten-thousandth is refused,
// not made 0 (a double is rounded). What a field takes reads back,
// reopened, as the amount typed.
TEST_F(AdoTest, MoneyIsTakenOnlyWhenTheDatabaseHoldsItExactly) {
  Conn->Execute("CREATE TABLE Wallet (ID LONG PRIMARY KEY, Balance CURRENCY)");
  Conn->Execute("INSERT INTO Wallet VALUES (1, 7)");
  struct Case {
    const char* Typed;
    bool Taken;
    std::int64_t Raw;  // ten-thousandths read back when taken
    bool TextOnly = false;
  } cases[] = {
      {"549755813887.9999", true, 5497558138879999},   {"-549755813887.9999", true, -5497558138879999},
      {"549755813888.0003", false, 0},                  {"-549755813888.0003", false, 0},
      {"700000000000.13", false, 0},                    {"922337203685477.58", false, 0},
      {"922337203685477.5807", false, 0},               {"-922337203685477.5808", false, 0},
      {"922337203685477", true, 9223372036854770000},   {"-922337203685477", true, -9223372036854770000},
      {"0.00005", false, 0, true},                      {"1e-5", false, 0, true},
      {"-0.00004", false, 0, true},                     {"0.00016", true, 2},
      {"12.3456", true, 123456},                        {"0", true, 0},
  };
  // Through each way a value reaches the field: its text, a double, a variant.
  const std::function<void(TField*, const String&)> ways[] = {
      [](TField* f, const String& t) { f->SetAsString(t); },
      [](TField* f, const String& t) { f->SetAsFloat(std::strtod(t.c_str(), nullptr)); },
      [](TField* f, const String& t) { f->SetAsVariant(Variant(std::strtod(t.c_str(), nullptr))); },
  };
  for (const Case& c : cases)
    for (std::size_t way = 0; way < std::size(ways); ++way) {
      SCOPED_TRACE(String(c.Typed) + " way " + std::to_string(way));
      if (c.TextOnly && way > 0) continue;
      std::unique_ptr<TADOQuery> q(Query("select * from Wallet where ID = 1"));
      q->Edit();
      bool refused = false;
      try {
        ways[way](q->FieldByName("Balance"), c.Typed);
        q->Post();
      } catch (const EDatabaseError&) {
        refused = true;
        q->Cancel();
      }
      EXPECT_EQ(refused, !c.Taken);
      std::unique_ptr<TADOQuery> back(Query("select * from Wallet where ID = 1"));
      EXPECT_EQ(back->FieldByName("Balance")->AsCurrency().Val, c.Taken ? c.Raw : 70000);
      Conn->Execute("UPDATE Wallet SET Balance = 7 WHERE ID = 1");
    }
}

// True and False are no amounts: a money field refuses them as variants
// and keeps what it held.
TEST_F(AdoTest, MoneyRefusesABooleanVariant) {
  Conn->Execute("CREATE TABLE Wallet (ID LONG PRIMARY KEY, Balance CURRENCY)");
  Conn->Execute("INSERT INTO Wallet VALUES (1, 7)");
  for (const bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    std::unique_ptr<TADOQuery> q(Query("select * from Wallet where ID = 1"));
    q->Edit();
    EXPECT_THROW(q->FieldByName("Balance")->SetAsVariant(Variant(flag)), EDatabaseError);
    EXPECT_EQ(q->FieldByName("Balance")->AsCurrency(), Currency(7));
    q->Post();
    std::unique_ptr<TADOQuery> back(Query("select * from Wallet where ID = 1"));
    EXPECT_EQ(back->FieldByName("Balance")->AsCurrency(), Currency(7));
  }
}

// Whole yuan set on a money field by every setter are kept exactly up to
// 922337203685477 either way, and refused past it with the money rule's
// message naming the amount given, never stored wrapped.
TEST_F(AdoTest, WholeYuanAreKeptExactlyOrRefusedByEverySetter) {
  Conn->Execute("CREATE TABLE Wallet (ID LONG PRIMARY KEY, Balance CURRENCY)");
  Conn->Execute("INSERT INTO Wallet VALUES (1, 7)");
  const std::int64_t top = 922337203685477;  // the largest whole amount of money
  const struct {
    std::int64_t Yuan;
    bool Taken;
  } cases[] = {
      {0, true},
      {3938579493, true},
      {2147483647, true},
      {-2147483647 - 1, true},
      {top, true},
      {-top, true},
      {top + 1, false},
      {-top - 1, false},
      {1000000000000000, false},
      {1844674407370816, false},
      {INT64_MAX, false},
      {INT64_MIN, false},
  };
  struct Way {
    const char* Name;
    std::function<bool(std::int64_t)> Applies;
    std::function<void(TField*, std::int64_t)> Set;
  };
  const auto always = [](std::int64_t) { return true; };
  const Way ways[] = {
      {"SetAsLargeInt", always, [](TField* f, std::int64_t v) { f->SetAsLargeInt(v); }},
      {"SetAsVariant(64-bit)", always, [](TField* f, std::int64_t v) { f->SetAsVariant(Variant(static_cast<long long>(v))); }},
      {"SetAsString", always, [](TField* f, std::int64_t v) { f->SetAsString(std::to_string(v)); }},
      {"SetAsInteger", [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; },
       [](TField* f, std::int64_t v) { f->SetAsInteger(static_cast<int>(v)); }},
      // A double holds every whole amount below 2^53 exactly.
      {"SetAsFloat", [](std::int64_t v) { return v > -(1LL << 53) && v < (1LL << 53); },
       [](TField* f, std::int64_t v) { f->SetAsFloat(static_cast<double>(v)); }},
      {"SetAsCurrency", [top](std::int64_t v) { return v >= -top && v <= top; },
       [](TField* f, std::int64_t v) { f->SetAsCurrency(Currency(static_cast<long long>(v))); }},
  };
  for (const auto& c : cases)
    for (const Way& way : ways) {
      if (!way.Applies(c.Yuan)) continue;
      SCOPED_TRACE(std::to_string(c.Yuan) + " " + way.Name);
      std::unique_ptr<TADOQuery> q(Query("select * from Wallet where ID = 1"));
      q->Edit();
      String refusal;
      try {
        way.Set(q->FieldByName("Balance"), c.Yuan);
        q->Post();
      } catch (const EDatabaseError& e) {
        refusal = e.Message;
        q->Cancel();
      }
      EXPECT_EQ(refusal.empty(), c.Taken) << refusal;
      if (!c.Taken && way.Name != String("SetAsFloat")) {
        EXPECT_EQ(refusal, std::to_string(c.Yuan) + " is not a valid value for field 'Balance'");
      }
      std::unique_ptr<TADOQuery> back(Query("select * from Wallet where ID = 1"));
      const Currency kept = back->FieldByName("Balance")->AsCurrency();
      if (c.Taken) {
        EXPECT_EQ(kept.Val / 10000, c.Yuan);
        EXPECT_EQ(kept.Val % 10000, 0);
      } else {
        EXPECT_EQ(kept.Val, 70000);
      }
      Conn->Execute("UPDATE Wallet SET Balance = 7 WHERE ID = 1");
    }
  // A variant of whole yuan past the range is no money, not a wrapped one.
  EXPECT_THROW(Variant(static_cast<long long>(1000000000000000)).AsCurrency(), EVariantError);
}

// A number past money's range that another program wrote leaves its table
// readable: every row reads, the other rows' money exactly, and that one
// field shows the number marked and refuses to be taken as money.
TEST_F(AdoTest, MoneyPastItsRangeInTheDatabaseLeavesItsRowsReadable) {
  Conn->Execute("CREATE TABLE Member (ID LONG PRIMARY KEY, Name TEXT(20), Balance CURRENCY)");
  Conn->Execute("INSERT INTO Member VALUES (1, '张三', 12.5)");
  Conn->Execute("INSERT INTO Member VALUES (4, '赵六', 3)");
  // As the database holds 922337203685477.58 once written as a double, a
  // whole number one past the top, and a number far below the bottom.
  Conn->Execute("INSERT INTO Member VALUES (2, '李四', 922337203685477.625)");
  Conn->Execute("INSERT INTO Member VALUES (3, '王五', 922337203685478)");
  // The server's money column refuses a number past its digits: the file alone holds it.
  const char* farBelow = "INSERT INTO Member VALUES (5, '钱七', -1e18)";
  if (TestOnServer()) EXPECT_THROW(Conn->Execute(farBelow), EDatabaseError);
  else Conn->Execute(farBelow);
  std::unique_ptr<TADOQuery> q(Query("select * from Member order by ID"));
  struct Row {
    const char* Name;
    bool Readable;
    std::int64_t Raw;
    bool FileOnly;
  } rows[] = {{"张三", true, 125000, false},
              {"李四", false, 0, false},
              {"王五", false, 0, false},
              {"赵六", true, 30000, false},
              {"钱七", false, 0, true}};
  std::size_t i = 0;
  for (q->First(); !q->Eof(); q->Next(), ++i) {
    while (TestOnServer() && i < std::size(rows) && rows[i].FileOnly) ++i;
    ASSERT_LT(i, std::size(rows));
    SCOPED_TRACE(rows[i].Name);
    EXPECT_EQ(q->FieldByName("Name")->AsString(), rows[i].Name);
    auto* balance = static_cast<TCurrencyField*>(q->FieldByName("Balance"));
    EXPECT_EQ(balance->StoredOutOfRange(), !rows[i].Readable);
    EXPECT_FALSE(balance->IsNull());
    if (rows[i].Readable) {
      EXPECT_EQ(balance->AsCurrency().Val, rows[i].Raw);
    } else {
      EXPECT_EQ(balance->DisplayText().substr(0, 1), TCurrencyField::OutOfRangeMoneyMark);
      EXPECT_EQ(balance->AsString(), balance->DisplayText());
      EXPECT_THROW(balance->AsCurrency(), EDatabaseError);
    }
  }
  while (TestOnServer() && i < std::size(rows) && rows[i].FileOnly) ++i;
  EXPECT_EQ(i, std::size(rows));
}

// A text another program left in a money column is no amount: it shows
// marked and is refused as money, exactly as a number past money's range,
// and its row stays readable; a text that is a number and nothing else is
// that amount.
TEST_F(AdoTest, TextsInAMoneyColumnAreMarkedUnlessTheyAreAmounts) {
  if (TestOnServer()) GTEST_SKIP() << "the texts are written through the file's own handle";
  Conn->Execute("CREATE TABLE Member (ID LONG PRIMARY KEY, Name TEXT(20), Balance CURRENCY)");
  struct Row {
    const char* Stored;  // the text the other program wrote
    bool Amount;
    std::int64_t Raw;  // ten-thousandths, for an amount
  } rows[] = {
      {"2024-01-05", false, 0}, {"¥87.50", false, 0}, {"n/a", false, 0},   {"63,67", false, 0},
      {"12.5 元", false, 0},     {"0x10", false, 0},    {"12.5", true, 125000}, {" 7 ", true, 70000},
      {"-0.01", true, -100},     {"1e3", true, 10000000},
  };
  // Written as another program writes it: a text, whatever the column.
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(Conn->FileEngine()->Handle(), "INSERT INTO Member VALUES (?, ?, ?)", -1, &insert, nullptr),
            SQLITE_OK);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const String name = "会员" + std::to_string(i);
    sqlite3_bind_int(insert, 1, static_cast<int>(i));
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, rows[i].Stored, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << rows[i].Stored;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  std::unique_ptr<TADOQuery> q(Query("select * from Member order by ID"));
  std::size_t i = 0;
  for (q->First(); !q->Eof(); q->Next(), ++i) {
    ASSERT_LT(i, std::size(rows));
    SCOPED_TRACE(rows[i].Stored);
    EXPECT_EQ(q->FieldByName("Name")->AsString(), "会员" + std::to_string(i));
    auto* balance = static_cast<TCurrencyField*>(q->FieldByName("Balance"));
    EXPECT_EQ(balance->StoredOutOfRange(), !rows[i].Amount);
    if (rows[i].Amount) {
      EXPECT_EQ(balance->AsCurrency().Val, rows[i].Raw);
    } else {
      EXPECT_EQ(balance->DisplayText(), String(TCurrencyField::OutOfRangeMoneyMark) + rows[i].Stored);
      EXPECT_EQ(balance->AsString(), balance->DisplayText());
      EXPECT_THROW(balance->AsCurrency(), EDatabaseError);
      EXPECT_THROW(balance->AsFloat(), EDatabaseError);
    }
  }
  EXPECT_EQ(i, std::size(rows));
}

TEST_F(AdoTest, EmptyAggregatesAndNullsReadAsZeroOrEmpty) {
  std::unique_ptr<TADOQuery> q(Query("select Sum(AR) as S, Max(OrderID) as M from OrderInfo where OrderID = 'none'"));
  EXPECT_TRUE(q->FieldByName("S")->IsNull());
  EXPECT_EQ(q->FieldByName("S")->AsFloat(), 0.0);
  EXPECT_EQ(q->FieldByName("S")->AsInteger(), 0);
  EXPECT_EQ(q->FieldByName("M")->AsString(), "");
  std::unique_ptr<TADOQuery> e(Query("select * from OrderInfo where OrderID = 'none'"));
  EXPECT_TRUE(e->IsEmpty());
  EXPECT_EQ(e->FieldByName("AR")->AsCurrency(), Currency());
  EXPECT_EQ(e->FieldByName("OrderID")->AsString(), "");
  EXPECT_FALSE(e->FieldByName("IsMemberOrder")->AsBoolean());
}

TEST_F(AdoTest, ApostropheRoundTripsThroughInsertAndWhere) {
  const String name = "O'Brien's \"best\"";
  Conn->Execute("INSERT INTO Employee (EMPID, EMPName, IsOP) VALUES (" + SqlQuoted("ob1") + ", " + SqlQuoted(name) +
                ", 1)");
  EXPECT_EQ(Scalar("select EMPID from Employee where EMPName = " + SqlQuoted(name)).AsString(), "ob1");
  std::unique_ptr<TADOQuery> q(Query("select * from Employee where EMPName like " + SqlLikePattern("'Brien")));
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("EMPName")->AsString(), name);
  std::unique_ptr<TADOQuery> none(Query("select * from Employee where EMPName like " + SqlLikePattern("%")));
  EXPECT_TRUE(none->IsEmpty());
  // Through a dataset: the key with an apostrophe finds its row again.
  q->Edit();
  q->FieldByName("Department")->SetAsString("d'x");
  q->Post();
  EXPECT_EQ(Scalar("select Department from Employee where EMPID = 'ob1'").AsString(), "d'x");
}

TEST_F(AdoTest, TextLongerThanItsColumnIsRefusedAndStoresNothing) {
  const String tooLong(21, 'x');
  EXPECT_THROW(Conn->Execute("INSERT INTO Employee (EMPID, EMPName) VALUES ('" + tooLong + "', 'n')"), EDatabaseError);
  EXPECT_EQ(Count("Employee"), 3);
  // Lengths count characters: twenty Chinese characters fit TEXT(20).
  String chinese;
  for (int i = 0; i < 20; ++i) chinese += "汉";
  Conn->Execute("INSERT INTO Employee (EMPID, EMPName) VALUES ('c1', '" + chinese + "')");
  EXPECT_THROW(Conn->Execute("UPDATE Employee SET EMPName = '" + chinese + "汉' WHERE EMPID = 'c1'"), EDatabaseError);
  EXPECT_EQ(Scalar("select EMPName from Employee where EMPID = 'c1'").AsString(), chinese);

  std::unique_ptr<TADOQuery> q(Query("select * from Employee where EMPID = 'W01'"));
  q->Edit();
  q->FieldByName("EMPName")->SetAsString(tooLong);
  try {
    q->Post();
    FAIL() << "posted a text longer than its column";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(String(e.Message).find("too small"), String::npos) << e.Message;
  }
  EXPECT_EQ(q->State(), dsEdit);
  q->Cancel();
  EXPECT_EQ(Scalar("select EMPName from Employee where EMPID = 'W01'").AsString(), "Waiter One");
}

TEST_F(AdoTest, NumbersOutsideTheirJetSizeAreRefused) {
  EXPECT_THROW(Conn->Execute("UPDATE OrderList SET PieceNO = 256 WHERE SortID = 2"), EDatabaseError);
  EXPECT_THROW(Conn->Execute("UPDATE OrderList SET OtherNum = -40000"), EDatabaseError);
  EXPECT_EQ(Conn->Execute("UPDATE OrderList SET PieceNO = 255, OtherNum = -32768 WHERE SortID = 2"), 1);
  EXPECT_EQ(Count("OrderList", "PieceNO = 255"), 1);
}

TEST_F(AdoTest, FailingStatementLeavesNoPartialRow) {
  EXPECT_THROW(Conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName) SELECT AreaID + 10, "
                             "IIf(AreaID = 2, '012345678901234567890', 'ok') FROM AreaInfoCL"),
               EDatabaseError);
  EXPECT_EQ(Count("AreaInfoCL"), 3);
}

TEST_F(AdoTest, TransactionsGroupStatements) {
  EXPECT_FALSE(Conn->InTransaction());
  Conn->BeginTrans();
  EXPECT_TRUE(Conn->InTransaction());
  Conn->Execute("delete * from AreaInfoCL");
  Conn->Execute("delete * from OrderList");
  EXPECT_EQ(Count("AreaInfoCL"), 0);
  Conn->RollbackTrans();
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_EQ(Count("AreaInfoCL"), 3);
  EXPECT_EQ(Count("OrderList"), 3);
  Conn->BeginTrans();
  Conn->Execute("delete * from AreaInfoCL");
  Conn->CommitTrans();
  EXPECT_EQ(Count("AreaInfoCL"), 0);
  EXPECT_THROW(Conn->CommitTrans(), EDatabaseError);
}

// A dataset's unit of writes: edits, inserts and deletes made in it are
// kept together or undone together; undone, the dataset drops its edit in
// progress and shows the rows as they were. Inside the program's own
// transaction it is a part of that one. A dataset that cannot write has
// no unit.
TEST_F(AdoTest, AUnitOfWritesIsKeptOrUndoneWhole) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  auto names = [&] {
    String seen, stored;
    for (q->First(); !q->Eof(); q->Next()) seen += q->FieldByName("AreaName")->AsString() + " ";
    std::unique_ptr<TADOQuery> fresh(Query("select * from AreaInfoCL order by AreaID"));
    for (; !fresh->Eof(); fresh->Next()) stored += fresh->FieldByName("AreaName")->AsString() + " ";
    EXPECT_EQ(seen, stored) << "the dataset shows the rows of the table";
    return stored;
  };
  const String before = names();
  auto write = [&] {
    q->First();
    q->Edit();
    q->FieldByName("AreaName")->SetAsString("改名");
    q->Post();
    q->Append();
    q->FieldByName("AreaID")->SetAsInteger(9);
    q->FieldByName("AreaName")->SetAsString("A9");
    q->Post();
    q->First();
    q->Next();
    q->Delete();
    q->Last();
    q->Edit();
    q->FieldByName("AreaName")->SetAsString("未写");
  };
  ASSERT_TRUE(q->BeginWrites());
  EXPECT_TRUE(Conn->InTransaction());
  write();
  q->EndWrites(false);
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_EQ(names(), before);

  // Kept: all of it stays (the edit in progress is the caller's to post).
  ASSERT_TRUE(q->BeginWrites());
  write();
  q->EndWrites(true);
  EXPECT_FALSE(Conn->InTransaction());
  q->Post();
  EXPECT_EQ(names(), "改名 A2 未写 ");

  // Within the program's transaction: the unit kept goes with it.
  Conn->BeginTrans();
  ASSERT_TRUE(q->BeginWrites());
  q->Append();
  q->FieldByName("AreaID")->SetAsInteger(10);
  q->Post();
  q->EndWrites(true);
  EXPECT_TRUE(Conn->InTransaction());
  Conn->RollbackTrans();
  q->Refresh();
  EXPECT_EQ(names(), "改名 A2 未写 ");

  std::unique_ptr<TADOQuery> joined(Query("select * from VMenuFindList"));
  EXPECT_FALSE(joined->BeginWrites());
  EXPECT_FALSE(Conn->InTransaction());
}

// When the engine itself rolls the whole transaction back (an interrupted
// write, a full disk), the rest of the unit of work must not be committed
// statement by statement: it fails until the program ends the transaction.
TEST_F(AdoTest, ATransactionTheEngineRolledBackTakesNoFurtherWrites) {
  if (TestOnServer()) GTEST_SKIP() << "the file engine's own rollback, forced through its handle";
  sqlite3* db = Conn->FileEngine()->Handle();
  Conn->BeginTrans();
  Conn->Execute("delete * from AreaInfoCL");
  sqlite3_progress_handler(db, 1, [](void*) { return 1; }, nullptr);
  EXPECT_THROW(Conn->Execute("delete * from OrderList"), EDatabaseError);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  ASSERT_TRUE(sqlite3_get_autocommit(db)) << "the engine kept the transaction";
  EXPECT_THROW(Conn->Execute("delete * from OrderList"), EDatabaseError);
  EXPECT_THROW(Conn->CommitTrans(), EDatabaseError);
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_EQ(Count("AreaInfoCL"), 3);
  EXPECT_EQ(Count("OrderList"), 3);
  // The same again, ended by a rollback; the connection then works as before.
  Conn->BeginTrans();
  sqlite3_progress_handler(db, 1, [](void*) { return 1; }, nullptr);
  EXPECT_THROW(Conn->Execute("delete * from OrderList"), EDatabaseError);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  EXPECT_THROW(Conn->Execute("delete * from AreaInfoCL"), EDatabaseError);
  Conn->RollbackTrans();
  EXPECT_FALSE(Conn->InTransaction());
  Conn->BeginTrans();
  Conn->Execute("delete * from AreaInfoCL");
  Conn->CommitTrans();
  EXPECT_EQ(Count("AreaInfoCL"), 0);
  EXPECT_EQ(Count("OrderList"), 3);
}

TEST_F(AdoTest, SecondProcessCannotOpenAnExclusiveFile) {
  if (TestOnServer()) GTEST_SKIP() << "the file's exclusive lock";
  auto childOpens = [&]() { return OtherProcessReads(Path, false); };
  EXPECT_EQ(childOpens(), 1);
  Conn->Close();
  EXPECT_EQ(childOpens(), 0);
  // A connection string asking for both deny modes is exclusive without Mode.
  Conn->Mode = cmUnknown;
  Conn->Open();
  EXPECT_EQ(childOpens(), 1);
}

// In a forked child: once a byte comes on Go (when given), opens Path for
// itself alone as the program does, writes to Said "opened" or why not, and
// ends.
[[noreturn]] static void OpenInThisChild(const String& Path, int Go, int Said) {
  char c;
  if (Go >= 0 && read(Go, &c, 1) != 1) _exit(1);
  String message = "opened";
  try {
    TSqliteDatabase other;
    other.Open(Path, true);
  } catch (const EDatabaseError& e) {
    message = e.Message;
  }
  (void)!write(Said, message.data(), message.size());
  _exit(0);
}

// A file another process holds is told in Chinese, naming that process
// (this test's, whose connection holds the file for itself alone).
TEST_F(AdoTest, AFileInUseSaysWhichProcessUsesIt) {
  if (TestOnServer()) GTEST_SKIP() << "the file's lock and its holder";
  int said[2];
  ASSERT_EQ(pipe(said), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) OpenInThisChild(Path, -1, said[1]);
  close(said[1]);
  String message;
  char buffer[512];
  for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  close(said[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_NE(message.find("数据库文件“" + Path + "”正被进程 " + std::to_string(getpid())), String::npos) << message;
  EXPECT_EQ(message.find("Could not use"), String::npos) << message;
}

// Another process's short read of the file (a copy being taken) is waited
// for when the program takes the file for itself: the open does not fail
// because a read began just before it.
TEST_F(AdoTest, AShortReadOfAnotherProcessIsWaitedForAtTheOpen) {
  if (TestOnServer()) GTEST_SKIP() << "the file's lock";
  Conn->Close();
  // The opening process is forked before the read begins: a process forked
  // while this one reads would take the engine's note of the read with it.
  int go[2], said[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(said), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(go[1]);
    OpenInThisChild(Path, go[0], said[1]);
  }
  close(go[0]);
  close(said[1]);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from Menu;", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(write(go[1], "-", 1), 1);
  close(go[1]);
  // The read lasts half a second beyond the open's start: five times what
  // the engine waits for a lock by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  String message;
  char buffer[512];
  for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  close(said[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(message, "opened");
}

TEST_F(AdoTest, ClosingTheConnectionClosesItsDatasets) {
  std::unique_ptr<TADOQuery> q(Query("select * from Menu"));
  TADOTable* t = new TADOTable(Owner.get());
  t->SetConnection(Conn);
  t->SetTableName("OrderInfo");
  t->Open();
  EXPECT_EQ(Conn->DataSetCount(), 2);
  Conn->Close();
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(t->Active());
  q->Open();  // reconnects
  EXPECT_TRUE(Conn->Connected());
  EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(AdoTest, ConnectionErrors) {
  TADOConnection c(nullptr);
  c.SetConnectionString(ConnectionStringFor(Path + ".missing"));
  EXPECT_THROW(c.Open(), EDatabaseError);
  EXPECT_FALSE(c.Connected());
  if (TestOnServer()) GTEST_SKIP() << "the parameters of the file's connection string";
  EXPECT_EQ(Conn->ConnectionParam("Jet OLEDB:Database Password"), "PLUMAV_837204");
  EXPECT_EQ(Conn->ConnectionParam("extended properties"), "");
  EXPECT_EQ(Conn->Provider, "Microsoft.Jet.OLEDB.4.0");
}

TEST_F(AdoTest, ParametersAndCommands) {
  std::unique_ptr<TADOQuery> q(Query("select * from Menu where MenuID = :ID and Price1 > :P", false));
  ASSERT_EQ(q->Parameters()->Count(), 2);
  q->Parameters()->ParamByName("id")->Value = "002";
  q->Parameters()->ParamByName("P")->Value = 1;
  q->Open();
  EXPECT_EQ(q->FieldByName("MenuName30")->AsString(), "拍黄瓜");
  EXPECT_THROW(q->Parameters()->ParamByName("nope"), EDatabaseError);

  std::unique_ptr<TADOQuery> ex(Query("update Menu set Price1 = Price1 + 1 where TypeID = 1", false));
  EXPECT_EQ(ex->ExecSQL(), 2);
  EXPECT_EQ(ex->RowsAffected(), 2);

  TADOCommand cmd(nullptr);
  cmd.SetConnection(Conn);
  cmd.SetCommandText("delete from OrderList where OrderID = :O");
  cmd.Parameters()->ParamByName("O")->Value = "20130601001";
  EXPECT_EQ(cmd.Execute(), 2);
  EXPECT_EQ(Count("OrderList"), 1);
}

TEST_F(AdoTest, TableByName) {
  TADOTable* t = new TADOTable(Owner.get());
  t->SetConnection(Conn);
  t->SetTableName("Menu");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 3);
  t->Last();
  t->Edit();
  t->FieldByName("IsWithout")->SetAsBoolean(false);
  t->Post();
  EXPECT_EQ(Count("Menu", "IsWithout = 0"), 3);
  t->Close();
  t->SetReadOnly(true);
  t->Open();
  EXPECT_FALSE(t->CanModify());
}

TEST_F(AdoTest, RefreshReadsTheRowsAgain) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  q->Next();
  Conn->Execute("update AreaInfoCL set AreaName = 'renamed' where AreaID = 1");
  Conn->Execute("insert into AreaInfoCL values (5, 'A5')");
  EXPECT_EQ(q->FieldByName("AreaName")->AsString(), "A1");
  q->Refresh();
  EXPECT_EQ(q->RecordCount(), 4);
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(q->FieldByName("AreaName")->AsString(), "renamed");
  q->Requery();
  EXPECT_EQ(q->RecNo(), 1);
}

// The reading stamp of a statement stays while nothing it reads changes and
// grows with every change that may touch it, whichever way it is made.
TEST_F(AdoTest, ReadingStampFollowsTheTablesAStatementReads) {
  if (TestOnServer()) GTEST_SKIP() << "statements prepared on the file engine itself";
  TSqliteDatabase* db = Conn->FileEngine();
  auto areas = db->Prepare("select a.AreaName from AreaInfoCL a where a.AreaID > 0");
  auto countedRows = db->Prepare("select count(*) from AreaInfoCL, MenuType");
  auto insert = db->Prepare("insert into AreaInfoCL (AreaID, AreaName) values (?, 'N')");
  struct Case {
    const char* What;
    std::function<void()> Change;
    bool Moves;
  };
  int next = 50;
  const Case cases[] = {
      {"a write to another table", [&] { Conn->Execute("update OrderList set MenuMemo = 'x'"); }, false},
      {"a read of the table", [&] { Scalar("select count(*) from AreaInfoCL"); }, false},
      {"a command", [&] { Conn->Execute("update AreaInfoCL set AreaName = 'B' where AreaID = 2"); }, true},
      {"a kept statement run once more",
       [&] {
         insert->Reset();
         insert->BindInt(1, next++);
         insert->Step();
       },
       true},
      {"a rollback",
       [&] {
         Conn->BeginTrans();
         Conn->RollbackTrans();
       },
       true},
  };
  insert->BindInt(1, next++);
  insert->Step();
  for (const Case& c : cases) {
    const std::int64_t before = db->ReadingStamp(*areas);
    ASSERT_GE(before, 0);
    c.Change();
    EXPECT_EQ(db->ReadingStamp(*areas) != before, c.Moves) << c.What;
  }
  // A table read without its columns counts as read; a delete of all its
  // rows (which the engine does without visiting them) is seen.
  const std::int64_t counted = db->ReadingStamp(*countedRows);
  Conn->Execute("delete * from MenuType");
  EXPECT_NE(db->ReadingStamp(*countedRows), counted);
  // Rows that change by themselves are never told unchanged.
  EXPECT_EQ(db->ReadingStamp(*db->Prepare("select AreaName, Now() as T from AreaInfoCL")), -1);
  EXPECT_EQ(db->ReadingStamp(*db->Prepare("select random()")), -1);
}

// A dataset's reading stamp follows the tables its text reads now: after its
// view is made anew over another table (the dataset not read again), a write
// of that table moves it, and a text changed reads what the new text reads.
TEST_F(AdoTest, DatasetReadingStampFollowsTheTablesItsTextReadsNow) {
  if (TestOnServer()) GTEST_SKIP() << "the server's readings are always read again (stamp -1)";
  Conn->Execute("create view VStampAreas as select AreaName from AreaInfoCL");
  std::unique_ptr<TADOQuery> q(Query("select * from VStampAreas"));
  const std::int64_t first = q->ReadingStamp();
  ASSERT_GE(first, 0);
  EXPECT_EQ(q->ReadingStamp(), first) << "asked again with nothing written";
  Conn->Execute("update OrderList set MenuMemo = 'x'");
  EXPECT_EQ(q->ReadingStamp(), first) << "a table it does not read";
  Conn->Execute("drop view VStampAreas");
  Conn->Execute("create view VStampAreas as select TypeName as AreaName from MenuType");
  const std::int64_t remade = q->ReadingStamp();
  Conn->Execute("update AreaInfoCL set AreaName = 'B' where AreaID = 2");
  EXPECT_EQ(q->ReadingStamp(), remade) << "the table the view read before";
  Conn->Execute("update MenuType set TypeName = 'T'");
  EXPECT_NE(q->ReadingStamp(), remade) << "the table the view reads now";
  q->Close();
  q->SQL()->SetText("select * from AreaInfoCL");
  q->Open();
  const std::int64_t areas = q->ReadingStamp();
  Conn->Execute("update MenuType set TypeName = 'U'");
  EXPECT_EQ(q->ReadingStamp(), areas);
  Conn->Execute("update AreaInfoCL set AreaName = 'C' where AreaID = 2");
  EXPECT_NE(q->ReadingStamp(), areas);
}

// A query that keeps its readings gives the rows of the reading before back
// only while they are what the file holds: after any change of its table it
// reads them anew.
TEST_F(AdoTest, KeptReadingsComeBackOnlyWhileTheirTableIsUnchanged) {
  std::unique_ptr<TADOQuery> q(
      Query("select * from AreaInfoCL where :all <> 0 or AreaName like :p order by AreaID", false));
  q->KeepReadings = true;
  auto show = [&](bool all) {
    q->Parameters()->SetParamValues("all", Variant(all ? 1 : 0));
    q->Parameters()->SetParamValues("p", Variant("A1%"));
    if (q->Active()) q->Refresh();
    else q->Open();
  };
  auto names = [&] {
    String r;
    for (q->First(); !q->Eof(); q->Next()) r += q->FieldByName("AreaName")->AsString() + ",";
    return r;
  };
  std::unique_ptr<TADOQuery> other(Query("select * from AreaInfoCL where AreaID = 2"));
  struct Case {
    const char* What;
    std::function<void()> Change;
    const char* All;
  };
  const Case cases[] = {
      {"nothing", [] {}, "A0,A1,A2,"},
      {"another table written", [&] { Conn->Execute("update OrderList set MenuMemo = 'x'"); }, "A0,A1,A2,"},
      {"a command", [&] { Conn->Execute("update AreaInfoCL set AreaName = 'C0' where AreaID = 0"); }, "C0,A1,A2,"},
      {"another dataset posting",
       [&] {
         other->Edit();
         other->FieldByName("AreaName")->SetAsString("D2");
         other->Post();
       },
       "C0,A1,D2,"},
      {"the query itself posting",
       [&] {
         q->Edit();
         q->FieldByName("AreaName")->SetAsString("A1x");
         q->Post();
       },
       "C0,A1x,D2,"},
      {"an insert rolled back",
       [&] {
         Conn->BeginTrans();
         Conn->Execute("insert into AreaInfoCL values (7, 'A7')");
         show(true);
         EXPECT_EQ(names(), "C0,A1x,D2,A7,");
         show(false);
         Conn->RollbackTrans();
       },
       "C0,A1x,D2,"},
  };
  show(true);
  for (const Case& c : cases) {
    show(false);
    EXPECT_EQ(q->RecordCount(), 1) << c.What;
    c.Change();
    show(true);
    EXPECT_EQ(q->RecNo(), 1) << c.What;
    EXPECT_EQ(names(), c.All) << c.What;
  }
}

// A text read again reuses its statement; the statement follows the schema,
// a read stopped early leaves nothing running, and closing the connection
// lets the file go.
TEST_F(AdoTest, ReadingATextAgainFollowsTheSchemaAndLetsTheFileGo) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  const int columns = q->FieldCount();
  q->Close();
  Conn->Execute("ALTER TABLE AreaInfoCL ADD COLUMN Extra TEXT(10)");
  Conn->Execute("update AreaInfoCL set Extra = 'x' || AreaID");
  q->Open();
  ASSERT_EQ(q->FieldCount(), columns + 1);
  EXPECT_EQ(q->FieldByName("Extra")->AsString(), "x" + q->FieldByName("AreaID")->AsString());

  // Only the first row read; the rest of the statement must not hold the
  // file: a transaction still commits, and the same text reads all again.
  q->Close();
  q->MaxRecords = 1;
  q->Open();
  EXPECT_EQ(q->RecordCount(), 1);
  Conn->BeginTrans();
  Conn->Execute("insert into AreaInfoCL (AreaID, AreaName) values (9, 'A9')");
  Conn->CommitTrans();
  q->Close();
  q->MaxRecords = 0;
  q->Open();
  EXPECT_EQ(q->RecordCount(), Count("AreaInfoCL"));

  Conn->Close();
  if (TestOnServer()) GTEST_SKIP() << "the file's lock after the connection closes";
  EXPECT_EQ(OtherProcessReads(Path, true), 0) << "the closed connection still holds the file";
}

// Inside a write transaction the schema is not read again for every kept
// statement: a change made in it, and one another connection made between
// two transactions, are still followed.
TEST_F(AdoTest, ReadingATextInWriteTransactionsFollowsTheSchema) {
  if (TestOnServer()) GTEST_SKIP() << "a second connection to the shared file";
  // The file shared, so that another connection may change it.
  Conn->Close();
  Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Path + ";Mode=Share Deny None");
  Conn->Mode = cmShareDenyNone;
  Conn->Open();
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  const int columns = q->FieldCount();
  auto reopen = [&] {
    q->Close();
    q->Open();
    return q->FieldCount();
  };
  Conn->BeginTrans();
  Conn->Execute("insert into AreaInfoCL (AreaID, AreaName) values (9, 'A9')");
  EXPECT_EQ(reopen(), columns);
  EXPECT_EQ(reopen(), columns);
  Conn->Execute("ALTER TABLE AreaInfoCL ADD COLUMN Extra TEXT(10)");
  EXPECT_EQ(reopen(), columns + 1) << "a change made in the transaction";
  Conn->CommitTrans();

  Conn->BeginTrans();
  Conn->Execute("insert into AreaInfoCL (AreaID, AreaName) values (10, 'A10')");
  EXPECT_EQ(reopen(), columns + 1);
  EXPECT_EQ(reopen(), columns + 1);
  Conn->CommitTrans();
  {
    TSqliteDatabase other;
    other.Open(Path, false);
    other.Execute("ALTER TABLE AreaInfoCL ADD COLUMN Extra2 TEXT(10)");
  }
  Conn->BeginTrans();
  Conn->Execute("insert into AreaInfoCL (AreaID, AreaName) values (11, 'A11')");
  EXPECT_EQ(reopen(), columns + 2) << "a change another connection made between the transactions";
  Conn->CommitTrans();
}

TEST_F(AdoTest, IndexDefsOfATable) {
  Conn->Execute("create index IX_OrderList_Menu on OrderList (MenuID, OrderTime)");
  TADOTable* t = new TADOTable(Owner.get());
  t->SetConnection(Conn);
  t->SetTableName("OrderList");
  t->IndexDefs()->Update();
  ASSERT_EQ(t->IndexDefs()->Count(), 2);
  TIndexDef* pk = t->IndexDefs()->Find("PrimaryKey");
  EXPECT_EQ(pk->Fields, "AreaID;OrderID;TableName6;SubTableName6;SortID");
  EXPECT_TRUE(pk->Options.Contains(ixPrimary));
  t->Open();
  t->SetIndexName("IX_OrderList_Menu");
  t->First();
  EXPECT_EQ(t->FieldByName("OrderTime")->AsString(), "2013-06-01 11:05:00");
  t->Last();
  EXPECT_EQ(t->FieldByName("MenuID")->AsString(), "002");
}

TEST_F(AdoTest, TablesMadeThroughTheConnectionGetTheirRulesAtOnce) {
  Conn->Execute("CREATE TABLE Fresh (AutoID COUNTER PRIMARY KEY, Name TEXT(4) COLLATE NOCASE, Small BYTE)");
  Conn->Execute("INSERT INTO Fresh (Name) VALUES ('a')");
  Conn->Execute("INSERT INTO Fresh (Name) VALUES ('b')");
  EXPECT_EQ(Scalar("select max(AutoID) from Fresh").AsInteger(), 2);
  EXPECT_THROW(Conn->Execute("INSERT INTO Fresh (Name) VALUES ('abcde')"), EDatabaseError);
  EXPECT_THROW(Conn->Execute("INSERT INTO Fresh (Name, Small) VALUES ('c', 300)"), EDatabaseError);
  EXPECT_EQ(Count("Fresh"), 2);
}

// A memo, and every other Jet text type, keeps a text that reads as a
// number exactly as it was put in, whether the table was made by CREATE
// TABLE or the column added later; the declared type still names the Jet
// type and reads as its kind.
TEST_F(AdoTest, TextColumnsKeepTextsThatReadAsNumbers) {
  if (TestOnServer()) GTEST_SKIP() << "the file's own tolerance of declared types and quoted names in its DDL";
  struct Column {
    const char* Name;
    const char* Declared;  // as written in the statement
    const char* JetName;   // what the declared type read back starts with
    TFieldType Type;
    int Size;
  };
  const Column columns[] = {
      {"Memo1", "MEMO", "MEMO", ftMemo, 0},
      {"[Memo Two]", "memo", "memo", ftMemo, 0},
      // The Kelvin sign and the long s are shorter as capitals (K, S): the
      // statement is read where its words stand.
      {"\"Note1\"", "NOTE CHECK (\"Note1\" <> 'a, (b) \u212A\u017F')", "NOTE", ftMemo, 0},
      {"Link", "HYPERLINK", "HYPERLINK", ftMemo, 0},
      {"Long1", "LONGTEXT", "LONGTEXT", ftMemo, 0},
      {"Long2", "LONGCHAR", "LONGCHAR", ftMemo, 0},
      {"Str", "STRING(30)", "STRING", ftWideString, 30},
      {"Alpha", "ALPHANUMERIC (30) COLLATE NOCASE", "ALPHANUMERIC", ftWideString, 30},
      {"Chr", "CHAR(30)", "CHAR", ftWideString, 30},
      {"VChr", "VARCHAR(30)", "VARCHAR", ftWideString, 30},
      {"Txt", "TEXT(30)", "TEXT", ftWideString, 30},
      {"Guid1", "GUID", "GUID", ftWideString, 255},
  };
  // Half the columns are in the table as made, the rest added one by one,
  // with and without the word COLUMN.
  String create = "CREATE TABLE Notes ( -- a memo, a note\n ID LONG";
  const std::size_t made = std::size(columns) / 2;
  for (std::size_t i = 0; i < made; ++i)
    create += String(",\n ") + columns[i].Name + " " + columns[i].Declared;
  Conn->Execute(create + ", PRIMARY KEY (ID)); /* Memo1 MEMO */");
  for (std::size_t i = made; i < std::size(columns); ++i)
    Conn->Execute(String("ALTER TABLE Notes ADD ") + (i % 2 ? "COLUMN " : "") + columns[i].Name + " " +
                  columns[i].Declared);

  const TSqliteTableInfo* table = Conn->Engine()->Table("Notes");
  ASSERT_NE(table, nullptr);
  for (const Column& c : columns) {
    const String name = String(c.Name).substr(c.Name[0] == '[' || c.Name[0] == '"' ? 1 : 0);
    const TSqliteColumnInfo* info = table->Find(name.substr(0, name.find_first_of("]\"")));
    ASSERT_NE(info, nullptr) << c.Name;
    EXPECT_EQ(info->DeclType.rfind(c.JetName, 0), 0u) << info->DeclType;
  }

  // Each value as the field's value; Null by clearing the field.
  const char* const values[] = {"07", " 12 ", "1e3", "0x10", "", "-0", "1.50", "00012345678901234567890", nullptr};
  {
    std::unique_ptr<TADOQuery> q(Query("select * from Notes"));
    for (std::size_t r = 0; r < std::size(values); ++r) {
      q->Append();
      q->FieldByName("ID")->SetAsInteger(static_cast<int>(r));
      for (int i = 1; i < q->FieldCount(); ++i) {
        TField* f = q->Fields()->Fields(i);
        if (values[r]) f->SetAsVariant(Variant(String(values[r])));
        else f->Clear();
      }
      q->Post();
    }
  }
  // A statement of the program's writes them too.
  Conn->Execute("INSERT INTO Notes (ID, Memo1, Str) VALUES (100, '007', '007')");

  std::unique_ptr<TADOQuery> back(Query("select * from Notes order by ID"));
  ASSERT_EQ(back->FieldCount(), static_cast<int>(std::size(columns)) + 1);
  for (int i = 1; i < back->FieldCount(); ++i) {
    const Column& c = columns[static_cast<std::size_t>(i - 1)];
    TField* f = back->Fields()->Fields(i);
    EXPECT_EQ(f->DataType(), c.Type) << c.Name;
    if (c.Type == ftWideString) {
      EXPECT_EQ(f->Size(), c.Size) << c.Name;
    }
  }
  for (const char* v : values) {
    ASSERT_FALSE(back->Eof());
    for (int i = 1; i < back->FieldCount(); ++i) {
      TField* f = back->Fields()->Fields(i);
      SCOPED_TRACE(f->FieldName);
      if (!v) {
        EXPECT_TRUE(f->IsNull());
        continue;
      }
      EXPECT_FALSE(f->IsNull()) << '"' << v << '"';
      EXPECT_EQ(f->AsString(), v);
    }
    back->Next();
  }
  EXPECT_EQ(back->FieldByName("Memo1")->AsString(), "007");
  EXPECT_EQ(back->FieldByName("Str")->AsString(), "007");
}

// Rows are kept packed and each value is converted when a field first reads
// it: every value read in any order, before and after editing, sorting and
// filtering, equals what the engine holds, and names are found whatever
// their case or however often they are asked for.
TEST_F(AdoTest, ValuesReadFieldByFieldEqualTheEngine) {
  if (TestOnServer()) GTEST_SKIP() << "the rows are written with the file's own || and char()";
  Conn->Execute("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, MenuName, MenuMemo, Price) "
                "values (0, 'Z1', 'T9', 'T9', 1, '', 'a' || char(0) || 'b', 0.00015)");
  Conn->Execute("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, MenuName, Price) "
                "values (0, 'Z1', 'T9', 'T9', 2, '宫保鸡丁 12345678901234567890', 2.67485)");
  std::unique_ptr<TADOQuery> q(Query("select * from OrderList order by OrderID, SortID"));
  std::unique_ptr<TADOQuery> check(Query("select * from OrderList order by OrderID, SortID"));
  const int n = q->FieldCount();
  ASSERT_GT(n, 20);
  // Expected values: each row materialised whole by editing it, field by
  // field in order, in the second query.
  std::vector<std::vector<Variant>> rows;
  for (check->First(); !check->Eof(); check->Next()) {
    check->Edit();
    std::vector<Variant> row;
    for (int i = 0; i < n; ++i) row.push_back(check->Fields()->Fields(i)->AsVariant());
    check->Cancel();
    rows.push_back(row);
  }
  ASSERT_EQ(static_cast<int>(rows.size()), q->RecordCount());
  // Read in a scattered order, some fields twice, past the point where a
  // record switches to looking its values up by slot.
  auto compareAll = [&](int r) {
    for (int k = 0; k < 2 * n; ++k) {
      int i = (k * 7 + r) % n;
      SCOPED_TRACE(q->Fields()->Fields(i)->FieldName);
      Variant v = q->Fields()->Fields(i)->AsVariant();
      EXPECT_EQ(v.VType(), rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)].VType());
      EXPECT_TRUE(v == rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] ||
                  (v.IsNull() && rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)].IsNull()));
    }
  };
  int r = 0;
  for (q->First(); !q->Eof(); q->Next(), ++r) {
    // A few fields first, then all of them.
    EXPECT_EQ(q->FieldByName("OrderID")->AsString(), rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(
                                                         q->FieldByName("OrderID")->Index())].AsString());
    compareAll(r);
  }
  q->Locate("OrderID;SortID", VarArrayOf({"Z1", 1}), {});
  EXPECT_EQ(q->FieldByName("MenuMemo")->AsString(), String("a\0b", 3));
  EXPECT_EQ(q->FieldByName("SortID")->AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("TableName6")->AsString(), "T9");
  EXPECT_TRUE(q->FieldByName("MenuUnit")->IsNull());
  EXPECT_TRUE(q->FieldByName("PrintTick")->IsNull());
  EXPECT_FALSE(q->FieldByName("MenuName")->IsNull());
  EXPECT_EQ(q->FieldByName("MenuName")->AsString(), "");
  q->Next();
  EXPECT_EQ(q->FieldByName("MenuName")->AsString(), "宫保鸡丁 12345678901234567890");

  // Editing one row leaves the others as they were.
  q->First();
  q->Edit();
  q->FieldByName("MenuName")->SetAsString("改过");
  q->Post();
  rows[0][static_cast<std::size_t>(q->FieldByName("MenuName")->Index())] = Variant(String("改过"));
  r = 0;
  for (q->First(); !q->Eof(); q->Next(), ++r) compareAll(r);

  // Sorting and filtering read the packed values too.
  q->SetIndexFieldNames("SortID DESC");
  q->First();
  int last = 1 << 30;
  for (; !q->Eof(); q->Next()) {
    EXPECT_LE(q->FieldByName("SortID")->AsInteger(), last);
    last = q->FieldByName("SortID")->AsInteger();
  }
  q->SetIndexFieldNames("");
  q->SetFilter("OrderID = 'Z1'");
  q->SetFiltered(true);
  EXPECT_EQ(q->RecordCount(), 2);
  q->SetFiltered(false);

  // Names in any case, over and over, and not after they change.
  for (int k = 0; k < 3; ++k)
    for (const char* name : {"orderid", "ORDERID", "OrderID", "sortid", "SortId", "Price", "PRICE", "MenuName"})
      EXPECT_EQ(q->FindField(name), q->Fields()->Fields(q->FieldByName(name)->Index())) << name;
  EXPECT_EQ(q->FindField("NoSuchField"), nullptr);
  q->Close();
  q->SQL()->SetText("select OrderID as Price, Price as Cost from OrderList");
  q->Open();
  EXPECT_EQ(q->FieldByName("price")->DataType(), ftWideString);
  EXPECT_EQ(q->FieldByName("Cost")->DataType(), ftBCD);
  EXPECT_EQ(q->FindField("SortID"), nullptr);
}

// Binary and long text columns are blobs and memos, whatever integer type
// name they start with, and keep their bytes through a dataset.
TEST_F(AdoTest, BinaryAndLongTextColumnsAreBlobsAndMemos) {
  if (TestOnServer()) GTEST_SKIP() << "the shop's schema holds no binary column, and the server engine binds every value as text";
  const std::pair<const char*, TJetKind> kinds[] = {
      {"LONGBINARY", TJetKind::Blob}, {"longbinary", TJetKind::Blob}, {"VARBINARY(16)", TJetKind::Blob},
      {"BINARY(8)", TJetKind::Blob},  {"OLEOBJECT", TJetKind::Blob},  {"IMAGE", TJetKind::Blob},
      {"BLOB", TJetKind::Blob},       {"LONGTEXT", TJetKind::Memo},   {"LONGCHAR", TJetKind::Memo},
      {"LONG", TJetKind::Long},       {"INTEGER", TJetKind::Long},    {"BIGINT", TJetKind::Largeint},
  };
  for (const auto& [decl, kind] : kinds) EXPECT_EQ(JetKindOfDeclType(decl), kind) << decl;

  Conn->Execute("CREATE TABLE Pics (ID LONG PRIMARY KEY, Pic LONGBINARY, Note LONGTEXT)");
  const String bytes("\x89PNG\r\n\x1a\n\0\xff\x10 end", 15);
  {
    std::unique_ptr<TADOQuery> q(Query("select * from Pics"));
    EXPECT_EQ(q->FieldByName("Pic")->DataType(), ftBlob);
    EXPECT_EQ(q->FieldByName("Note")->DataType(), ftMemo);
    q->Append();
    q->FieldByName("ID")->SetAsInteger(1);
    q->FieldByName("Pic")->SetAsString(bytes);
    q->FieldByName("Note")->SetAsString("12345678901234567890");
    q->Post();
  }
  std::unique_ptr<TADOQuery> r(Query("select * from Pics"));
  EXPECT_EQ(r->FieldByName("Pic")->AsString(), bytes);
  EXPECT_EQ(r->FieldByName("Note")->AsString(), "12345678901234567890");
}

// Texts, whole numbers and amounts are read straight from a packed row; a
// value stored as another class than its column declares (a number in a
// text column, a fraction or a text in a whole-number or currency column),
// a Null and a computed column must read exactly as the record's Variant
// does, which the edit buffer holds.
TEST_F(AdoTest, TypedReadsOfPackedRowsEqualTheVariantReads) {
  Conn->Execute("CREATE TABLE Mixed (ID LONG PRIMARY KEY, Name TEXT(40), Big BIGINT, Small SHORT, Amount CURRENCY, "
                "Memo LONGTEXT)");
  const char* rows[] = {
      "(1, 'Plain', 5000000000, 7, 12.5, 'note')",
      "(2, '0012', -1, -7, 12, '')",
      "(3, NULL, NULL, NULL, NULL, NULL)",
      "(4, 12, 3, 7.6, 2.67485, 45)",
      "(5, '宫保鸡丁 12345678901234567890', 9, 0, '1.5', x'00ff')",
      "(6, '', 0, 2, -0.00005, 'x')",
  };
  for (const char* row : rows) Conn->Execute(String("INSERT INTO Mixed VALUES ") + row);

  std::unique_ptr<TADOQuery> q(Query("select Mixed.*, Small * 2 as Twice, Name || '!' as Shout from Mixed order by ID"));
  struct TRead {
    bool Null;
    String Text;
    std::int64_t Whole;
    std::int64_t Money;
  };
  auto readAll = [&] {
    std::vector<TRead> values;
    for (TField* f : *q->Fields()) {
      TRead r{f->IsNull(), f->AsString(), 0, 0};
      if (dynamic_cast<TIntegerField*>(f)) r.Whole = f->AsLargeInt();
      if (dynamic_cast<TCurrencyField*>(f)) r.Money = f->AsCurrency().Val;
      values.push_back(r);
    }
    return values;
  };
  int count = 0;
  for (q->First(); !q->Eof(); q->Next(), ++count) {
    const std::vector<TRead> packed = readAll();
    q->Edit();
    const std::vector<TRead> edited = readAll();
    q->Cancel();
    ASSERT_EQ(packed.size(), edited.size());
    for (std::size_t i = 0; i < packed.size(); ++i) {
      SCOPED_TRACE(q->Fields()->Fields(static_cast<int>(i))->FieldName + " of row " + std::to_string(count + 1));
      EXPECT_EQ(packed[i].Null, edited[i].Null);
      EXPECT_EQ(packed[i].Text, edited[i].Text);
      EXPECT_EQ(packed[i].Whole, edited[i].Whole);
      EXPECT_EQ(packed[i].Money, edited[i].Money);
    }
  }
  EXPECT_EQ(count, 6);
  q->First();
  EXPECT_EQ(q->FieldByName("Big")->AsLargeInt(), 5000000000LL);
  EXPECT_EQ(q->FieldByName("Amount")->AsCurrency().Val, 125000);
  q->Next();
  EXPECT_EQ(q->FieldByName("Name")->AsString(), "0012");
  EXPECT_EQ(q->FieldByName("Small")->AsInteger(), -7);
}

// Rows past 64 KB take wide offsets, and a row larger than the room left in
// the records' storage is packed again where it fits: values after a long
// text, Nulls and the rows around it read back unchanged.
TEST_F(AdoTest, LongRowsReadBackWhole) {
  Conn->Execute("CREATE TABLE Long (ID LONG PRIMARY KEY, Note LONGTEXT, Empty TEXT(10), Amount CURRENCY, Tail TEXT(10))");
  const std::size_t lengths[] = {3, 70000, 1500000, 5};
  for (std::size_t i = 0; i < std::size(lengths); ++i)
    Conn->Execute("INSERT INTO Long VALUES (" + std::to_string(i + 1) + ", '" + String(lengths[i], char('a' + i)) +
                  "', NULL, " + std::to_string(i) + ".25, 't" + std::to_string(i) + "')");
  std::unique_ptr<TADOQuery> q(Query("select * from Long order by ID"));
  std::size_t i = 0;
  for (q->First(); !q->Eof(); q->Next(), ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), static_cast<int>(i + 1));
    EXPECT_EQ(q->FieldByName("Note")->AsString(), String(lengths[i], char('a' + i)));
    EXPECT_TRUE(q->FieldByName("Empty")->IsNull());
    EXPECT_EQ(q->FieldByName("Amount")->AsCurrency().Val, static_cast<std::int64_t>(i) * 10000 + 2500);
    EXPECT_EQ(q->FieldByName("Tail")->AsVariant(), Variant("t" + std::to_string(i)));
  }
  EXPECT_EQ(i, std::size(lengths));
}

// Beside, a name the engine opens beside the database File, is no plain
// file: the engine's open of File is refused naming it.
void ExpectOpenRefusedNaming(const String& File, const String& Beside) {
  EXPECT_EQ(NotPlainEngineFile(File), Beside);
  TSqliteDatabase db;
  try {
    db.Open(File, false);
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(String(e.Message).find(Beside), String::npos) << e.Message;
  }
}

// A FIFO at a name the engine opens beside a database (its journal, its
// log, the log's index): opening the database through the engine is
// refused naming it; and the engine's own open of such a file, reached by
// a plain SQLite call that checks no name first, is refused too instead of
// waiting on it for ever (a hot journal is looked for at the first read).
TEST_F(AdoTest, TheEngineOpensNoFifoBesideADatabase) {
  if (TestOnServer()) GTEST_SKIP() << "the files beside the database file";
  Conn->Close();
  const String resolved = EngineFilesBeside(Path).front();
  ASSERT_EQ(resolved.substr(resolved.size() - 8), "-journal");
  for (const String& beside : EngineFilesBeside(Path)) {
    SCOPED_TRACE(beside);
    TPlantedFifo fifo(beside);
    ASSERT_TRUE(fifo.Made);
    ExpectOpenRefusedNaming(Path, beside);
    if (beside != resolved) continue;
    const auto started = std::chrono::steady_clock::now();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(raw, "select count(*) from Menu", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    fifo.Over();
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWaitLimit) << "the engine waited on the FIFO";
  }
  EXPECT_EQ(NotPlainEngineFile(Path), "");
}

// A link at a name the engine opens beside a database is refused the same
// way, whatever it leads to (a plain file elsewhere that the engine would
// write its journal into, or nothing yet), and the file it leads to is left
// as it was.
TEST_F(AdoTest, TheEngineFollowsNoLinkBesideADatabase) {
  if (TestOnServer()) GTEST_SKIP() << "the files beside the database file";
  Conn->Close();
  const String elsewhere = Path + ".elsewhere";
  for (const String& beside : EngineFilesBeside(Path))
    for (const bool leadsToAFile : {true, false}) {
      SCOPED_TRACE(beside + (leadsToAFile ? " to a plain file" : " to nothing"));
      ::unlink(elsewhere.c_str());
      if (leadsToAFile) {
        FILE* f = std::fopen(elsewhere.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
      }
      ASSERT_EQ(::symlink(elsewhere.c_str(), beside.c_str()), 0);
      ExpectOpenRefusedNaming(Path, beside);
      ::unlink(beside.c_str());
      struct stat st {};
      if (leadsToAFile) {
        EXPECT_EQ(::stat(elsewhere.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 4) << "the file the link led to was written";
      } else {
        EXPECT_NE(::stat(elsewhere.c_str(), &st), 0) << "a file was made where the link led";
      }
    }
  ::unlink(elsewhere.c_str());
  EXPECT_EQ(NotPlainEngineFile(Path), "");
}
