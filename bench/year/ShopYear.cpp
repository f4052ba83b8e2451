/*
 * Fills a database that already holds dishes, settings and member levels with a run of shop days,
 * and returns the sums that belong to the written rows. WriteShopYear goes through the days in
 * order inside one transaction, because each day starts from the drawer, handover time and member
 * balances the day before left. Amounts are added to the result as their rows are written.
 * CachedShopYear keeps one such file per number of months, with a small sums file beside it that
 * ReadShopYearSums reads back.
 */
#include "ShopYear.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "USharedRecords.h"

namespace fs = std::filesystem;

namespace {

// The kinds of order, by the order's number in its day (modulo 20).
const char* const kCash = "现金";
const char* const kMemberCash = "会员现金";
const char* const kSplit = "分单";
const char* const kVoucher = "代金券";
const char* const kCard = "银行卡";
const char* const kOnAccount = "挂账";
const char* const kFree = "免费";
const char* const kReturned = "退单";
const char* const kToGoMember = "外卖会员";
const char* const kToGoGuest = "外卖宾客";
// KindOf does not return this kind or the next; WriteShopYear gives them to the last four orders
// of the last day.
const char* const kHeldLeft = "挂单未结";
const char* const kToGoLeft = "外卖未结";

// Of each 20 orders, numbers 8 to 16 get a kind of their own and the other 11 (0 to 7 and 17 to
// 19) are paid in cash. A day needs at least 17 orders to show all the kinds listed here.
const char* KindOf(int Number) {
  switch (Number % 20) {
    case 8: return kMemberCash;
    case 9: return kSplit;
    case 10: return kVoucher;
    case 11: return kCard;
    case 12: return kOnAccount;
    case 13: return kFree;
    case 14: return kReturned;
    case 15: return kToGoMember;
    case 16: return kToGoGuest;
    default: return kCash;
  }
}

const String kTakeAwayTable = "快餐外卖";
const String kEmpID = "Admin";
const String kEmpName = "超级用户";
const String kWalkInCode = "--------";
const String kWalkInName = "普通宾客";

// Accepts the three codes that mean success, so the same check serves for preparing a statement
// (OK) and for stepping it (ROW or DONE).
void Check(int Rc, sqlite3* Db, const char* What) {
  if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW)
    throw std::runtime_error(std::string(What) + ": " + sqlite3_errmsg(Db));
}

void Exec(sqlite3* Db, const String& Sql) {
  char* error = nullptr;
  if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is allocated by SQLite, so it is copied before it is freed and the exception
    // carries the copy.
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(Sql + ": " + text);
  }
}

// One prepared insert into a table, its values set by column name; columns
// not set are stored as null, as the program's datasets leave them.
class TInsert {
 public:
  // Two columns A and B give "insert into T (A, B) values (?, ?)". FIndex keeps each column's
  // position, counted from 1 as SQLite numbers its parameters. The statement is prepared once and
  // used for all rows of the table.
  TInsert(sqlite3* Db, const String& Table, std::initializer_list<const char*> Columns) : FDb(Db) {
    String names, marks;
    int i = 1;
    for (const char* c : Columns) {
      names += (names.empty() ? "" : ", ") + String(c);
      marks += marks.empty() ? "?" : ", ?";
      FIndex[c] = i++;
    }
    Check(sqlite3_prepare_v2(Db, ("insert into " + Table + " (" + names + ") values (" + marks + ")").c_str(), -1,
                             &FStmt, nullptr),
          Db, Table.c_str());
  }
  ~TInsert() { sqlite3_finalize(FStmt); }
  TInsert& Text(const char* Column, const String& Value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy. Many callers pass temporary strings that
    // are gone before Run executes the row.
    sqlite3_bind_text(FStmt, At(Column), Value.c_str(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  TInsert& Int(const char* Column, std::int64_t Value) {
    sqlite3_bind_int64(FStmt, At(Column), Value);
    return *this;
  }
  TInsert& Real(const char* Column, double Value) {
    sqlite3_bind_double(FStmt, At(Column), Value);
    return *this;
  }
  // Currency columns hold REAL, read back rounded to ten-thousandths.
  TInsert& Money(const char* Column, const Currency& Value) { return Real(Column, Value.ToDouble()); }
  // Stores the row and readies the statement for the next. A reset alone keeps the bound values,
  // so without clearing them a column not set in the next row would silently repeat this row's
  // value instead of being null.
  void Run() {
    Check(sqlite3_step(FStmt), FDb, "insert");
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }

 private:
  int At(const char* Column) const {
    auto it = FIndex.find(Column);
    // A misspelt column name stops the run here, as no position could be bound for it.
    if (it == FIndex.end()) throw std::logic_error(std::string("no column ") + Column);
    return it->second;
  }
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
  std::unordered_map<std::string, int> FIndex;
};

// A fixed pseudo-random sequence: the same plan writes the same rows.
struct TDice {
  std::uint64_t State;
  explicit TDice(std::uint64_t Seed) : State(Seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int Below(int N) {
    // The unsigned product wraps modulo 2^64, which is part of the generator. The low bits of such
    // a sequence repeat after short periods, so the upper 31 are used; they also keep the result
    // from 0 to N - 1. N must be above zero.
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((State >> 33) % static_cast<std::uint64_t>(N));
  }
};

struct TDish {
  String MenuID, Name, Unit, TypeName;
  int TypeID = 0;
  Currency Price;
};

struct TSettings {
  bool MemberPaySum = false, StartupDiscount = false, AutodRound = false, AutoTruncInt = false;
  int PaySumCoef = 0;
  Currency Discount;
};

struct TMemberType {
  String Id, Name;
  Currency Discount;
};

// Calls Read once for each row, and not at all for an empty result, so variables the caller fills
// keep their initial values then. Column data is valid only during the call and has to be copied
// out.
template <class TRead>
void Select(sqlite3* Db, const String& Sql, TRead Read) {
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr), Db, Sql.c_str());
  while (sqlite3_step(st) == SQLITE_ROW) Read(st);
  sqlite3_finalize(st);
}

String TextAt(sqlite3_stmt* St, int Column) {
  const unsigned char* t = sqlite3_column_text(St, Column);
  // A null column gives an empty string, since building a String from a null pointer is not
  // allowed.
  return t ? String(reinterpret_cast<const char*>(t)) : String();
}

Currency MoneyAt(sqlite3_stmt* St, int Column) { return Currency::FromDouble(sqlite3_column_double(St, Column)); }

// A whole-bill factor the checkout takes (as its FactorTaken does): above 0,
// at most 1, to the hundredth.
bool FactorTaken(const Currency& Factor) {
  // Val counts ten-thousandths, so a whole hundredth is a multiple of 100: 0.88 is 8800 and is
  // taken, 0.885 is 8850 and is not. A discount of zero, as an unset column reads, is refused and
  // so cannot make a bill free.
  return Factor > Currency() && Factor <= Currency(1) && Factor.Val % 100 == 0;
}

// What the checkout asks for a bill of `Total`, as it works it out.
Currency PaidUpFor(const TSettings& S, const Currency& Total, bool Member, const Currency& MemberDiscount,
                   Currency& AllDiscount, Currency& StoredMemberDiscount) {
  // The two factors multiply. A total of 43.50 with a shop discount of 0.9 and a member discount
  // of 0.88 gives 39.15, then 34.452, and is asked for as 34.45. The two output parameters receive
  // the factors really applied, with 1 for one that was not.
  Currency due = Total;
  AllDiscount = Currency(1);
  if (S.StartupDiscount && FactorTaken(S.Discount)) {
    due = due * S.Discount;
    AllDiscount = S.Discount;
  }
  StoredMemberDiscount = MemberDiscount;
  if (Member && FactorTaken(MemberDiscount))
    due = due * MemberDiscount;
  else
    StoredMemberDiscount = Currency(1);
  // Rounding to whole yuan comes before cutting off when both are switched on: 34.50 becomes 35
  // with the first setting and 34 with the second. With neither, the amount is rounded to the fen.
  if (S.AutodRound) return Currency(static_cast<long long>(RoundHalfUp(due.ToDouble())));
  if (S.AutoTruncInt) return Currency(static_cast<long long>(due.Trunc()));
  return RoundToFen(due);
}

// The text of a moment `Seconds` after the start of `Day`.
struct TClock {
  // Splits the day once and builds each moment from it. At(37230) is 10:20:30. Seconds must stay
  // from 0 to 86399, because the hour is not carried into the next day.
  unsigned short Y = 0, M = 0, D = 0;
  explicit TClock(TDateTime Day) { DecodeDate(Day, Y, M, D); }
  TDateTime At(int Seconds) const { return EncodeDateTime(Y, M, D, Seconds / 3600, Seconds / 60 % 60, Seconds % 60, 0); }
};

String MomentText(TDateTime T) { return FormatDateTime("yyyy-MM-dd HH:mm:ss", T); }

}  // namespace

// Throws if the file cannot be opened, holds no dishes or member levels, or refuses a statement.
// An exception after BEGIN leaves without COMMIT, so SQLite rolls the rows back. Plan.Members must
// be above zero when there are orders or card rows, as both pick their member modulo that number.
TShopYear WriteShopYear(const std::string& File, const TShopYearPlan& Plan) {
  const TDateTime lastDay = DateOf(Plan.LastDay == 0 ? Date() : Plan.LastDay);
  // Both ends count. Days = 7 starts six days before the last day; otherwise the first day is the
  // one after the same date Plan.Months earlier, so that date does not occur twice in a whole
  // year.
  const TDateTime firstDay = Plan.Days > 0 ? IncDay(lastDay, 1 - Plan.Days) : IncDay(IncMonth(lastDay, -Plan.Months), 1);
  // Dates are floating-point day numbers, so the difference is rounded before it becomes an int; 6
  // days apart makes 7 days.
  const int days = static_cast<int>(std::lround(static_cast<double>(lastDay - firstDay))) + 1;

  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error instead of a new, empty database. SQLite
  // may hand out a handle even when opening fails, hence the close before the throw.
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + File);
  }
  // Closes the database on every way out. It is declared before the TInsert objects and so
  // destroyed after them, which matters because sqlite3_close refuses while prepared statements
  // are still open.
  struct TCloser {
    sqlite3* Db;
    ~TCloser() { sqlite3_close(Db); }
  } closer{db};
  // These two settings trade protection against a crash for speed: an interrupted run can leave a
  // damaged file. CachedShopYear therefore works on a copy that gets its final name only at the
  // end.
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, "PRAGMA journal_mode=MEMORY");

  // What the demo database holds: its dishes, settings and member levels.
  std::vector<TDish> dishes;
  Select(db,
         "select m.MenuID, m.MenuName30, m.Unit1, m.Price1, m.TypeID, t.TypeName from Menu m join MenuType t on "
         "m.TypeID = t.TypeID where m.TypeID <> 0 and m.Price1 > 0 and (m.IsWithout = 0 or m.IsWithout is null) "
         "order by m.MenuID",
         [&](sqlite3_stmt* st) {
           // The fields follow the order of TDish, not of the query: the type name is column 5,
           // the type number 4 and the price 3. The query's fixed order by MenuID matters too,
           // because dishes are later picked by their index.
           dishes.push_back({TextAt(st, 0), TextAt(st, 1), TextAt(st, 2), TextAt(st, 5),
                             sqlite3_column_int(st, 4), MoneyAt(st, 3)});
         });
  // An empty list would also make the dice divide by zero when a dish is picked.
  if (dishes.empty()) throw std::runtime_error("the database holds no dishes");
  // Without a row in SysConfigure the settings stay at their defaults: no discounts, no rounding
  // to whole yuan and no points.
  TSettings settings;
  Select(db,
         "select MemberPaySum, PaySumCoef, StartupDiscount, Discount, AutodRound, AutoTruncInt from SysConfigure "
         "order by AutoID limit 1",
         [&](sqlite3_stmt* st) {
           settings.MemberPaySum = sqlite3_column_int(st, 0) != 0;
           settings.PaySumCoef = sqlite3_column_int(st, 1);
           settings.StartupDiscount = sqlite3_column_int(st, 2) != 0;
           settings.Discount = MoneyAt(st, 3);
           settings.AutodRound = sqlite3_column_int(st, 4) != 0;
           settings.AutoTruncInt = sqlite3_column_int(st, 5) != 0;
         });
  std::vector<TMemberType> types;
  Select(db,
         "select MemTypeID, MemTypeName, MemDiscount from MemInfoType where (IsDelete = 0 or IsDelete is null) and "
         "MemTypeID <> '-1' order by MemTypeID",
         [&](sqlite3_stmt* st) { types.push_back({TextAt(st, 0), TextAt(st, 1), MoneyAt(st, 2)}); });
  if (types.empty()) throw std::runtime_error("the database holds no member levels");

  TShopYear year;
  year.FirstDay = FormatDateTime("yyyy-MM-dd", firstDay);
  year.LastDay = FormatDateTime("yyyy-MM-dd", lastDay);

  // Autonumbers are the program's to assign (the engine does not): the
  // next after the highest stored.
  auto highest = [db](const char* Table) {
    std::int64_t id = 0;
    // On an empty table max() still returns one row, holding null, which reads as 0; the first
    // number given out is then 1.
    Select(db, String("select max(AutoID) from ") + Table, [&](sqlite3_stmt* st) { id = sqlite3_column_int64(st, 0); });
    return id;
  };
  std::int64_t memberID = highest("MemberInfo"), cardID = highest("MemberRec"), shiftID = highest("ShiftInfo");

  // One transaction for all rows saves a commit per insert and makes the result all or nothing.
  Exec(db, "BEGIN");
  TInsert member(db, "MemberInfo",
                 {"AutoID", "MemberCode", "MemberName", "MobilePhone", "MemberSex", "MemBirthday", "MemBirthdayMon",
                  "MemBirthdayDay", "MemBirthdayMD", "MemDiscount", "ConsumeSum", "CurPaySum", "UserState",
                  "BookInDate", "ValidDate", "MemberTel", "Remark", "MemTypeID", "MemTypeName", "StoreMoney"});
  // Runs parallel to year.Members and points into `types`, which must not be changed from here on
  // or the pointers would dangle.
  std::vector<const TMemberType*> memberType;
  for (int m = 1; m <= Plan.Members; ++m) {
    // The levels are dealt out in turn. With three of them, member 1 gets types[1], member 2
    // types[2] and member 3 types[0].
    const TMemberType& type = types[m % types.size()];
    char code[16], mobile[16], birthday[16], md[8];
    std::snprintf(code, sizeof code, "139%05d", m);
    std::snprintf(mobile, sizeof mobile, "1390000%04d", m % 10000);
    // Member 13 is born in month 2 on day 14, giving "0214" as month and day. Days end at 28, so
    // the date exists in every month.
    const int month = 1 + m % 12, day = 1 + m % 28;
    std::snprintf(birthday, sizeof birthday, "19%02d-%02d-%02d", 60 + m % 40, month, day);
    std::snprintf(md, sizeof md, "%02d%02d", month, day);
    member.Int("AutoID", ++memberID).Text("MemberCode", code).Text("MemberName", "会员" + std::to_string(m)).Text("MobilePhone", mobile)
        .Text("MemberSex", m % 2 ? "男" : "女").Text("MemBirthday", birthday).Int("MemBirthdayMon", month)
        .Int("MemBirthdayDay", day).Text("MemBirthdayMD", md).Money("MemDiscount", type.Discount)
        .Money("ConsumeSum", Currency()).Int("CurPaySum", 0).Text("UserState", "使用")
        .Text("BookInDate", year.FirstDay + " 09:00:00").Text("ValidDate", "2099-12-31").Text("MemberTel", "")
        .Text("Remark", "").Text("MemTypeID", type.Id).Text("MemTypeName", type.Name)
        .Money("StoreMoney", Currency()).Run();
    TShopMember kept;
    kept.Code = code;
    year.Members.push_back(kept);
    memberType.push_back(&type);
  }

  TInsert head(db, "OrderInfo",
               {"AreaID", "OrderID", "TableName6", "SequenceID", "MemberCode", "MemberName", "IsMemberOrder",
                "MemberDiscount", "EMPID", "EMPName", "COEMPID", "COEMPName", "SlaveAddress", "MasterAddress",
                "BeginDatetime", "EndDatetime", "CustomInfo", "CustomHumans", "CustomMob", "MemoInfo", "OrderState",
                "LowPrice", "SumTotal", "IsDiscount", "Discount", "IsPreferential", "PreferentialPrice",
                "TotalPreferential", "AR", "PaidUpM", "CusPayment", "OddChange", "IsUnionCheckout", "CashIncome",
                "TokenIncome", "CreditCardIncome", "CreditCardID", "MemberCardInCome", "PrintOrder", "IsBook",
                "ArriveTime", "Tables", "StartupDiscount", "AllDiscount", "IsSend", "SysID"});
  TInsert line(db, "OrderList",
               {"AreaID", "OrderID", "TableName6", "SubTableName6", "SortID", "SequenceID", "TypeID", "TypeName",
                "MenuName", "IsSetMenu", "MenuID", "MenuNum", "ExitNum", "MenuUnit", "Price", "OtherPrice",
                "OtherNum", "OrderTime", "MenuState", "MenuState2", "IsOrder", "Discount", "HurryTick", "IsUp",
                "PrintTick", "MenuMemo", "EMPID", "EMPName", "SysID"});
  TInsert link(db, "OrderTable", {"AreaID", "OrderID", "TableName6", "SubTableName6", "SequenceID", "SysID"});
  TInsert card(db, "MemberRec",
               {"AutoID", "MemberCode", "MemberName", "ExchangeDateTime", "ChalkItUpDateTime", "IsChalkItUp", "ExchangeType",
                "ExchangeMoney", "OrderID", "COEMPID", "COEMPName", "SysID"});
  TInsert shift(db, "ShiftInfo",
                {"AutoID", "ShiftTime", "EMPID_Cur", "EMPName_Cur", "EMPID_Next", "EMPName_Next", "BusinessSum", "ShiftSum",
                 "BusinessSumUp", "BusinessSumDown", "CheckAccount", "OnCredit", "CashIncome", "CreditCardIncome",
                 "MemberCardInCome", "TokenIncome", "MomeInfo", "StoreMoney", "BookMoney", "Refundment"});

  // The drawer left by the handover before (none before the first one).
  Currency carried;
  String lastShift;
  const Currency kFloat(500);  // left in the drawer at each handover

  for (int d = 0; d < days; ++d) {
    const TDateTime dayDate = IncDay(firstDay, d);
    const TClock clock(dayDate);
    const bool lastOfAll = d == days - 1;
    // Each day has its own seed, so the number of draws in one day does not shift the next. Within
    // a day the order of draws counts: one more call to Below changes whatever is drawn after it.
    TDice dice(static_cast<std::uint64_t>(d) + 1);
    TShopDay today;
    today.Day = FormatDateTime("yyyy-MM-dd", dayDate);
    TShopHandover open;
    open.Since = lastShift;

    // Member-card top-ups and refunds through the day; the handover at its
    // close books them.
    std::vector<int> cardRows;
    for (int j = 0; j < Plan.CardRowsPerDay; ++j) {
      // Every tenth a refund to the member topped up nine before.
      const bool refundRow = j % 10 == 9;
      // Row 9 goes back to row 0 and row 19 to row 10, so a refund meets the member that row
      // topped up. The day's offset moves the starting point on through the members.
      const int m = (d * Plan.CardRowsPerDay + (refundRow ? j - 9 : j) * 7) % Plan.Members;
      TShopMember& who = year.Members[static_cast<size_t>(m)];
      const TDateTime at = clock.At(10 * 3600 + 30 + j * 420 + dice.Below(60));
      static const int kTopUps[] = {100, 200, 300, 500};
      // A refund needs a balance of at least 50. If it is lower, the row becomes a top-up from
      // kTopUps instead, so no balance goes below zero.
      const bool refund = refundRow && who.StoreMoney >= Currency(50);
      const Currency amount = refund ? Currency(50) : Currency(kTopUps[j % 4]);
      const String mode = refund ? "TK" : "CZ";
      const String when = MomentText(at);
      who.StoreMoney += refund ? -amount : amount;
      (refund ? who.Refunds : who.TopUps) += amount;
      // The member's Refunds grow by the positive amount, while the stored row and the handover's
      // Refundment take it with a minus sign. That is why the drawer sum below adds Refundment.
      const Currency money = refund ? -amount : amount;
      // Booked at the close of the day by its handover, with the time of the
      // handover before (as the handover marks them); the last day's wait.
      card.Int("AutoID", ++cardID).Text("MemberCode", who.Code).Text("MemberName", "会员" + std::to_string(m + 1))
          .Text("ExchangeDateTime", when).Text("ChalkItUpDateTime", lastOfAll ? when : lastShift)
          .Text("IsChalkItUp", lastOfAll ? ChalkItUpNo : ChalkItUpYes).Text("ExchangeType", refund ? "退款" : "充值")
          .Money("ExchangeMoney", money).Text("OrderID", mode + FormatDateTime("yyMMddhhmmss", at))
          .Text("COEMPID", kEmpID).Text("COEMPName", kEmpName).Int("SysID", 7).Run();
      (refund ? open.Refundment : open.StoreMoney) += money;
      ++open.CardRows;
      ++year.CardRows;
    }

    for (int i = 0; i < Plan.OrdersPerDay; ++i) {
      // Orders open at least 57 seconds apart, since the slots are 96 seconds and the dice add at
      // most 39. They close 20 to 59 seconds after opening; order 467 closes by second 80930,
      // still before the 22:30 handover at second 81000.
      const int begin = 10 * 3600 + i * 96 + dice.Below(40);
      const TDateTime opened = clock.At(begin), closed = clock.At(begin + 20 + dice.Below(40));
      const String id = TDinDB::OrderIDAt(opened);
      String kind = KindOf(i);
      // The last orders of the last day are still waiting: held at the
      // counter, or taken away and not yet paid for.
      const bool waiting = lastOfAll && i >= Plan.OrdersPerDay - 4;
      // Replaces the kind the number would have given. Among the four, odd numbers are take-away
      // and even ones held at the counter; one of the two take-away orders, the one with i % 4 ==
      // 1, is a member's.
      if (waiting) kind = i % 2 ? kToGoLeft : kHeldLeft;
      const bool toGo = kind == kToGoMember || kind == kToGoGuest || kind == kToGoLeft;
      const bool isMember = kind == kMemberCash || kind == kToGoMember || (kind == kToGoLeft && i % 4 == 1);
      const String table = toGo ? kTakeAwayTable : TableCashier;
      const int m = (i * 7 + d * 13) % Plan.Members;
      const int guests = 1 + i % 3;
      const String openedText = MomentText(opened), closedText = MomentText(closed);

      // The lines: one or two dishes, now and then two of one.
      Currency total;
      // Orders 0 to 4 of each nine get two lines, orders 5 to 8 one.
      const int lines = 1 + (i % 9 < 5 ? 1 : 0);
      for (int k = 0; k < lines; ++k) {
        const TDish& dish = dishes[static_cast<size_t>(dice.Below(static_cast<int>(dishes.size())))];
        const int number = dice.Below(8) == 0 ? 2 : 1;
        total += OrderLineAmount(number, 0, dish.Price, 1);
        line.Int("AreaID", 0).Text("OrderID", id).Text("TableName6", table).Text("SubTableName6", table)
            .Int("SortID", k + 1).Int("SequenceID", 0).Int("TypeID", dish.TypeID).Text("TypeName", dish.TypeName)
            .Text("MenuName", dish.Name).Int("IsSetMenu", 0).Text("MenuID", dish.MenuID).Real("MenuNum", number)
            .Real("ExitNum", 0).Text("MenuUnit", dish.Unit).Money("Price", dish.Price).Money("OtherPrice", Currency())
            .Int("OtherNum", 0).Text("OrderTime", openedText).Text("MenuState", "即起").Int("MenuState2", 0)
            .Int("IsOrder", 0).Real("Discount", 1).Int("HurryTick", 0).Int("IsUp", 0).Int("PrintTick", 0)
            .Text("MenuMemo", "").Text("EMPID", kEmpID).Text("EMPName", kEmpName).Int("SysID", 7).Run();
        ++year.Lines;
      }
      link.Int("AreaID", 0).Text("OrderID", id).Text("TableName6", table).Text("SubTableName6", table)
          .Int("SequenceID", 0).Int("SysID", 7).Run();

      // The head as the counter or the take-away entry opened it.
      const TMemberType& type = *memberType[static_cast<size_t>(m)];
      TShopMember& who = year.Members[static_cast<size_t>(m)];
      const Currency memberDiscount = isMember ? type.Discount : Currency(1);
      // The head is bound in stages, and the values stay with the statement until head.Run(). Each
      // path below must reach exactly one Run, or values would run over into the next order.
      // Binding a column again replaces its earlier value.
      head.Int("AreaID", 0).Text("OrderID", id).Text("TableName6", table).Int("SequenceID", 0)
          .Int("SlaveAddress", 0).Int("MasterAddress", 0).Text("BeginDatetime", openedText)
          .Int("CustomHumans", toGo ? 1 : guests).Text("MemoInfo", "").Money("LowPrice", Currency())
          .Int("Tables", 1).Int("IsBook", 0).Int("SysID", 7);
      if (toGo) {
        head.Text("EMPID", "").Text("EMPName", kEmpName).Text("COEMPID", kEmpID).Text("COEMPName", kEmpName)
            .Int("IsDiscount", 1).Real("Discount", memberDiscount.ToDouble())
            .Text("CustomInfo", isMember ? "会员" + std::to_string(m + 1) : "顾客" + std::to_string(i))
            .Text("CustomMob", isMember ? "1390000" + std::to_string(1000 + m % 9000) : "13700000000")
            .Text("ArriveTime", FormatDateTime("HH:mm:ss", closed))
            .Text("MemberCode", isMember ? who.Code : kWalkInCode)
            .Text("MemberName", isMember ? "会员" + std::to_string(m + 1) : kWalkInName)
            .Int("IsMemberOrder", isMember ? 1 : 0).Money("MemberDiscount", memberDiscount);
      } else {
        // The member columns of a counter order are set at the checkout, so an order still held
        // keeps them null.
        head.Text("EMPID", kEmpID).Text("EMPName", kEmpName).Real("Discount", 1);
      }

      const bool settled = kind != kHeldLeft && kind != kToGoLeft;
      // A waiting take-away order stores a total of zero although its lines have prices, and adds
      // nothing to year.Due; a held order stores and adds its total. Neither reaches the turnover,
      // the drawer or the member's points.
      if (!settled) {
        // Held from the counter (F2) or waiting to be paid on delivery.
        head.Money("SumTotal", kind == kHeldLeft ? total : Currency())
            .Text("OrderState", kind == kHeldLeft ? OrderStateHeld : OrderStateTakeAway)
            .Int("IsSend", 0);
        if (kind == kHeldLeft) head.Text("COEMPID", kEmpID).Text("COEMPName", kEmpName);
        head.Run();
        ++year.Kinds[kind];
        ++year.States[kind == kHeldLeft ? OrderStateHeld : OrderStateTakeAway];
        ++year.Orders;
        today.Guests += toGo ? 1 : guests;
        ++today.Orders;
        year.Due += kind == kHeldLeft ? total : Currency();
        continue;
      }

      // The checkout.
      Currency allDiscount, storedDiscount;
      const Currency paidUp = PaidUpFor(settings, total, isMember, memberDiscount, allDiscount, storedDiscount);
      String state = OrderStatePaid;
      if (kind == kOnAccount) state = OrderStateOnAccount;
      if (kind == kFree) state = OrderStateFree;
      if (kind == kReturned) state = OrderStateReturned;
      const bool union_ = kind == kSplit || kind == kVoucher || kind == kCard;
      // These stay zero for orders on account, free or returned, whose heads still record in
      // PaidUpM what the bill came to.
      Currency tendered, change, cash, token, credit;
      String cardNo;
      if (state != OrderStatePaid) {
        // On account, free or returned: nothing tendered.
      } else if (union_) {
        if (kind == kVoucher) token = paidUp;
        if (kind == kCard) credit = paidUp;
        Currency rest = paidUp;
        if (kind == kSplit) {
          // A bill of 43.50 takes 10 by voucher and 20 by card, leaving 13.50. The minimum covers
          // small bills: one of 8 is paid by voucher alone, with nothing on the card and so no
          // card number.
          token = std::min(Currency(10), rest);
          rest -= token;
          credit = std::min(Currency(20), rest);
          rest -= credit;
          // The rest in cash, rounded up to the next 10 yuan.
          cash = Currency(static_cast<long long>((rest.Val + 99999) / 100000 * 10));
        }
        if (credit > Currency()) cardNo = "62220200" + std::to_string(10000000 + (d * 1000 + i) % 90000000);
        tendered = cash + token + credit;
        change = tendered - paidUp;
        // Change is given out of the cash, so cash, voucher and card together equal the amount
        // due. For 43.50 the guest hands over 50 and gets 6.50 back, and the 20 in cash becomes
        // 13.50.
        cash = cash - std::max(change, Currency());
      } else {
        // Cash: the amount due or the next 50 or 100 yuan note.
        static const int kNotes[] = {0, 50, 100};
        // With 32 due, order 1 pays with a 50 note and gets 18 back. With 64 due the 50 is too
        // small and the exact amount is handed over. The cash kept is the amount due either way.
        const int note = kNotes[i % 3];
        tendered = note > 0 && Currency(note) >= paidUp ? Currency(note) : paidUp;
        change = tendered - paidUp;
        cash = tendered - std::max(change, Currency());
      }
      head.Text("OrderState", state).Money("SumTotal", total).Money("AR", total).Money("PaidUpM", paidUp)
          .Money("CusPayment", tendered).Money("OddChange", change).Int("IsUnionCheckout", union_ ? 1 : 0)
          .Money("CashIncome", cash).Money("TokenIncome", token).Money("CreditCardIncome", credit)
          .Text("CreditCardID", cardNo).Money("MemberCardInCome", Currency()).Text("EndDatetime", closedText)
          .Text("PrintOrder", closedText).Int("IsPreferential", 0).Money("PreferentialPrice", Currency())
          .Money("TotalPreferential", Currency()).Int("StartupDiscount", 0).Money("AllDiscount", allDiscount);
      if (toGo) {
        // Writes over the member discount bound when the order was opened, because the checkout
        // may have refused the factor and charged at 1.
        head.Int("IsSend", 1).Money("MemberDiscount", storedDiscount);
      } else {
        head.Text("COEMPID", kEmpID).Text("COEMPName", kEmpName).Text("MemberCode", isMember ? who.Code : kWalkInCode)
            .Text("MemberName", isMember ? "会员" + std::to_string(m + 1) : kWalkInName)
            .Int("IsMemberOrder", isMember ? 1 : 0).Money("MemberDiscount", storedDiscount).Int("IsDiscount", 0);
      }
      head.Run();

      // The member's consumption and points of a settled member order.
      if (isMember && state == OrderStatePaid && settings.MemberPaySum) {
        who.ConsumeSum += paidUp;
        // Points are worked out per bill and fractions are lost: 57.80 with a coefficient of 10
        // gives 5. The test for at least 1 also keeps a coefficient of zero from dividing.
        if (settings.PaySumCoef >= 1) who.Points += static_cast<int>(paidUp.Trunc() / settings.PaySumCoef);
      }
      if (state == OrderStatePaid) {
        today.Turnover += paidUp;
        open.CashIncome += cash;
        open.TokenIncome += token;
        open.CreditCardIncome += credit;
      }
      // A bill on account owes its due (after the discounts and the
      // rounding), as the handover counts it.
      if (state == OrderStateOnAccount) open.OnCredit += paidUp;
      today.Guests += toGo ? 1 : guests;
      ++today.Orders;
      ++year.Orders;
      ++year.Kinds[kind];
      ++year.States[state];
      // This sums the bills before any discount, free and returned ones included, so it is not
      // comparable with Turnover, which holds only the amounts of paid orders.
      year.Due += total;
    }
    year.Days.push_back(today);

    // The drawer starts from what the last handover left in it. Bills on account are not part of
    // it, since no money came in for them.
    open.BusinessSum = carried + open.CashIncome + open.TokenIncome + open.CreditCardIncome + open.StoreMoney +
                       open.MemberCardInCome + open.Refundment;
    // The last day is left open: its sums go into year.Open, no ShiftInfo row is written and
    // nothing is handed up.
    if (lastOfAll) {
      open.ShiftSum = open.BusinessSum;
      year.Open = open;
      break;
    }
    // The handover at the close of the day: all but the float handed up.
    open.ShiftTime = today.Day + " 22:30:00";
    // A drawer of 1830 hands up 1330 and keeps 500; one of 420 hands up nothing and keeps the 420.
    open.BusinessSumUp = open.BusinessSum > kFloat ? open.BusinessSum - kFloat : Currency();
    open.ShiftSum = open.BusinessSum - open.BusinessSumUp;
    shift.Int("AutoID", ++shiftID).Text("ShiftTime", open.ShiftTime).Text("EMPID_Cur", kEmpID).Text("EMPName_Cur", kEmpName)
        .Text("EMPID_Next", kEmpID).Text("EMPName_Next", kEmpName).Money("BusinessSum", open.BusinessSum)
        .Money("ShiftSum", open.ShiftSum).Money("BusinessSumUp", open.BusinessSumUp)
        .Money("BusinessSumDown", Currency()).Money("CheckAccount", open.CheckAccount)
        .Money("OnCredit", open.OnCredit).Money("CashIncome", open.CashIncome)
        .Money("CreditCardIncome", open.CreditCardIncome).Money("MemberCardInCome", open.MemberCardInCome)
        .Money("TokenIncome", open.TokenIncome).Text("MomeInfo", "").Money("StoreMoney", open.StoreMoney)
        .Money("BookMoney", Currency()).Money("Refundment", open.Refundment).Run();
    year.Handovers.push_back(open);
    // The next day begins with this money, and its card rows and handover refer back to this time.
    carried = open.ShiftSum;
    lastShift = open.ShiftTime;
  }

  // The members' balances, consumption and points as the bookings left them.
  {
    // The member rows were inserted with zeros, because balances, consumption and points are known
    // only after the last day. Rows are matched by MemberCode.
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "update MemberInfo set StoreMoney = ?, ConsumeSum = ?, CurPaySum = ? where MemberCode = ?",
                             -1, &st, nullptr),
          db, "update MemberInfo");
    for (const TShopMember& m : year.Members) {
      sqlite3_bind_double(st, 1, m.StoreMoney.ToDouble());
      sqlite3_bind_double(st, 2, m.ConsumeSum.ToDouble());
      sqlite3_bind_int(st, 3, m.Points);
      sqlite3_bind_text(st, 4, m.Code.c_str(), -1, SQLITE_TRANSIENT);
      Check(sqlite3_step(st), db, "update MemberInfo");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  Exec(db, "COMMIT");
  return year;
}

// The writer and the reader both take the name from here, so they cannot drift apart.
std::string SumsFile(const std::string& File) { return File + ".sums"; }

// Restores only the open drawer's sum and each day's date, order count and turnover, with the
// orders added up again; other fields of Year keep their defaults. A missing file or a wrong first
// line returns false and leaves Year as it was. A first line without days also returns false, but
// Year has been reset by then.
bool ReadShopYearSums(const std::string& File, TShopYear& Year) {
  std::ifstream in(SumsFile(File));
  std::string word;
  long long raw = 0;
  if (!(in >> word >> raw) || word != "open") return false;
  Year = TShopYear();
  Year.Open.BusinessSum = Currency::FromRaw(raw);
  TShopDay d;
  // The fields are separated by blanks, which works because the day is written without any.
  // Amounts are raw ten-thousandths, so 345000 stands for 34.50 and no rounding takes place.
  while (in >> d.Day >> d.Orders >> raw) {
    d.Turnover = Currency::FromRaw(raw);
    Year.Days.push_back(d);
    Year.Orders += d.Orders;
  }
  return !Year.Days.empty();
}

std::string CachedShopYear(const std::string& Stage, const std::string& CacheDir, int Months) {
  // With the day in the name, a file is used again only on the day it was built. ShopYearVersion
  // has to change when WriteShopYear writes other rows, or the file built earlier that day would
  // still be taken.
  const String name = "year-" + std::to_string(Months) + "-" + FormatDateTime("yyyymmdd", Date()) + "-v" +
                      std::to_string(ShopYearVersion) + ".dat";
  const fs::path file = fs::path(CacheDir) / name;
  // Kept unless the demo database was built again since (its schema may
  // have changed).
  if (fs::exists(file) && fs::exists(SumsFile(file.string())) &&
      fs::last_write_time(file) >= fs::last_write_time(Stage))
    return file.string();
  fs::create_directories(CacheDir);
  // Earlier builds of this size (another day, another version) make way.
  const String prefix = "year-" + std::to_string(Months) + "-";
  // The dash at the end of the prefix keeps "year-1-" from matching the files for 12 months. Sums
  // files and unfinished copies begin with the same prefix and go too.
  for (const auto& e : fs::directory_iterator(CacheDir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path());
  // The year is written into a copy, so Stage stays unchanged. The rename comes last: an
  // interrupted build never carries the final name, and the next call starts again.
  const fs::path building = fs::path(CacheDir) / (name + ".building");
  fs::copy_file(Stage, building, fs::copy_options::overwrite_existing);
  TShopYearPlan plan;
  plan.Months = Months;
  const TShopYear year = WriteShopYear(building.string(), plan);
  {
    // The running totals beside the file, for what is read from it later.
    std::ofstream sums(SumsFile(file.string()));
    // The sums are named after the final file, not the copy, and their stream is closed before the
    // rename. Once the data file appears, its sums are already beside it.
    sums << "open " << year.Open.BusinessSum.Val << "\n";
    for (const TShopDay& d : year.Days) sums << d.Day << " " << d.Orders << " " << d.Turnover.Val << "\n";
  }
  fs::rename(building, file);
  return file.string();
}
