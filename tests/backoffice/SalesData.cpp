/*
 * Builds rows of OrderInfo as SQL text and inserts them through the caller's connection. Both
 * entry points pair the column list in kColumns with a value tuple from Row, so the two must keep
 * the same order and length. Amounts stay whole fen until Yuan turns them into text. The yearly
 * generator joins tuples into batches inside one transaction, while the single-order function
 * inserts one row and opens no transaction itself.
 */
#include "SalesData.h"

#include <random>
#include <set>
#include <vector>

#include "UDinDB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

const char* const kColumns =
    "insert into OrderInfo (AreaID, OrderID, TableName6, SequenceID, MemberCode, MemberName, IsMemberOrder, "
    "MemberDiscount, EMPID, EMPName, COEMPID, COEMPName, BeginDatetime, EndDatetime, CustomInfo, CustomHumans, "
    "OrderState, LowPrice, SumTotal, Discount, AR, PaidUpM, CusPayment, OddChange, CashIncome, Tables, SysID) values ";

// A money value of `Fen` fen as SQL text ("12.34").
String Yuan(long long Fen) {
  // The fen part is padded to two digits: 1205 gives "12.05", not "12.5". Fen must not be
  // negative, or the sign would show up in both halves.
  const String fen = IntToStr(static_cast<int>(Fen % 100));
  return IntToStr(static_cast<int>(Fen / 100)) + "." + (fen.size() < 2 ? "0" : "") + fen;
}

// `DueFen` is the amount due before rounding (SumTotal, AR), `PaidUpFen`
// after it (PaidUpM), `PaidFen` what was tendered.
String Row(const String& Id, const String& Table, const String& Begin, const String& End, const String& State,
           long long DueFen, long long PaidUpFen, long long PaidFen, int Guests) {
  // Values go by position in kColumns. The change is worked out here as tendered less paid up, so
  // callers pass PaidFen with the change still in it.
  return "(0, " + SqlQuoted(Id) + ", " + SqlQuoted(Table) + ", 0, '--------', '普通宾客', 0, 1, 'Admin', '李四', " +
         "'Admin', '超级用户', " + SqlQuoted(Begin) + ", " + SqlQuoted(End) + ", '王先生', " + IntToStr(Guests) +
         ", " + SqlQuoted(State) + ", 0, " + Yuan(DueFen) + ", 1, " + Yuan(DueFen) + ", " + Yuan(PaidUpFen) + ", " +
         Yuan(PaidFen) + ", " + Yuan(PaidFen - PaidUpFen) + ", " + Yuan(PaidFen) + ", 1, 7)";
}

String Moment(TDateTime At) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", At); }

}  // namespace

void GenerateYearOfOrders(TADOConnection* Connection, int Year, int Count, unsigned Seed) {
  std::mt19937 random(Seed);
  const int seconds = DaysInAYear(Year) * 86400;
  // The set drops repeated draws and sorts the rest, so orders are written by opening time and no
  // two share a second, from which their ids are made. Count must not exceed the seconds in the
  // year, or the loop filling the set never ends.
  std::set<int> opened;
  while (static_cast<int>(opened.size()) < Count) opened.insert(static_cast<int>(random() % seconds));
  // Weighted states: most orders are paid; every state occurs.
  const std::vector<std::pair<const char*, int>> states = {{"结账", 60}, {"挂账", 5}, {"免费", 3}, {"退单", 4},
                                                           {"消费", 6},  {"外卖", 5}, {"挂单", 5}, {"预订", 4},
                                                           {"取消", 4},  {"寄存", 4}};
  int weights = 0;
  for (const auto& s : states) weights += s.second;
  const char* const tables[] = {"快餐收银", "快餐外卖", "快餐吧台", "A01", "B02"};
  const TDateTime start = EncodeDate(Year, 1, 1);
  Connection->BeginTrans();
  String batch;
  int inBatch = 0;
  for (int second : opened) {
    // A TDateTime counts days, so second 43200 adds 0.5, which is noon.
    const TDateTime begin = start + second / 86400.0;
    int pick = static_cast<int>(random() % weights);
    const char* state = states.front().first;
    for (const auto& s : states) {
      if (pick < s.second) {
        state = s.first;
        break;
      }
      // Moves pick into the next state's range: 63 is past the 60 of the first state, becomes 3,
      // and falls within the 5 of the second.
      pick -= s.second;
    }
    const bool open = String(state) == "消费" || String(state) == "预订";
    const long long due = 500 + static_cast<long long>(random() % 49500);
    // Every other order is paid up rounded to the whole yuan, as with the
    // rounding setting on: the amount before rounding and the one paid up
    // differ.
    const long long paidUp = random() % 2 == 0 ? (due + 50) / 100 * 100 : due;
    const long long change = random() % 3 == 0 ? static_cast<long long>(random() % 5000) : 0;
    // Closing comes 5 to 124 minutes after opening; a day has 1440 minutes.
    const String end = open ? String() : Moment(begin + (5 + random() % 120) / 1440.0);
    batch += (inBatch ? ", " : "") + Row(TDinDB::OrderIDAt(begin), tables[random() % 5], Moment(begin), end, state, due,
                                         paidUp, paidUp + change, 1 + static_cast<int>(random() % 8));
    if (++inBatch == 400) {
      Connection->Execute(kColumns + batch);
      batch.clear();
      inBatch = 0;
    }
  }
  // Writes the last partial batch: 3000 orders make seven batches of 400 and leave 200 here.
  if (inBatch) Connection->Execute(kColumns + batch);
  Connection->CommitTrans();
}

String AddOrderHead(TADOConnection* Connection, const String& Begin, const String& End, const String& State,
                    const String& Money, int Guests) {
  // "yyyy-MM-dd HH:mm:ss" gives the id "KC" + "yyMMddHHmmss".
  String id = "KC";
  // Starting at index 2 skips the century: "2013-06-01 00:30:00" gives "KC130601003000". Two calls
  // with the same Begin therefore give the same id.
  for (size_t i = 2; i < Begin.size(); ++i)
    if (Begin[i] >= '0' && Begin[i] <= '9') id += Begin[i];
  const Currency money = StrToCurr(Money);
  // Currency holds ten-thousandths, so 10.01 is 100100 and becomes 1001 fen; digits beyond the fen
  // are cut off.
  const long long fen = static_cast<long long>(money.Val / 100);
  // Passing one amount as due, paid up and tendered leaves no rounding difference and zero change.
  Connection->Execute(kColumns + Row(id, "C99", Begin, End, State, fen, fen, fen, Guests));
  return id;
}
