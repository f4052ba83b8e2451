// One counter of a shop for the several-counters test: opens the data
// modules on its program folder (its options file names the shop's server
// database and the counter's number) and works as the cashier's and the
// top-up windows do, through the same functions.
//
// Amounts are given in fen.
//   counter_child <program folder> card <member> <rounds> <dish price> <top-up> <refund>
//     each round: an order of one dish at <dish price> settled as the
//     member's (points and consumption), a top-up and a refund of the card
//   counter_child <program folder> refund <member> <amount>
//     one refund of the card
//   counter_child <program folder> orders <count> <yyyyMMddHHmmss>
//     <count> orders of one dish each, all opened at the moment given, each
//     id as the cashier window makes it
//   counter_child <program folder> commands
//     one command a line on its standard input, one answer line each (see
//     Command below), until the input ends
//   counter_child <program folder> sell <rounds> <members> <first>
//     a lunch hour's selling for the several-counters benchmark: each round
//     an order of one dish at 18 to 22 yuan, settled as the order of member
//     BM<100 + i> (i taking turns from <first> through a pool of <members>)
//     and a top-up of 50 yuan on that member's card. A counter selling
//     faster than an order a second opens each order at the second after
//     its previous one, where its next id is free at the first look.
//   counter_child <program folder> shift <member> <rounds> <dish price> <top-up> <every>
//     each round an order of one dish at <dish price> paid in cash and a
//     top-up of the card; a handover after every <every> rounds and one at
//     the end, each with nothing handed up
//   counter_child <program folder> backup
//     the daily automatic backup as the counter's start decides it, by the
//     settings it read; when this counter makes it, a dump into its
//     Backup folder
//   counter_child <program folder> stay
//     stays connected until a second word after the word to start, then
//     ends
//
// Writes "ready" once the modules are open, then waits for a line on its
// standard input before it works (so that the counters start together).
// At the end it writes one line of results: "booked <top-ups> <refunds>
// <settled> <refused>" for card and refund, the ids (one per line) and
// "end" for orders, "done <settled> <top-ups>" and a line "lat" with each
// checkout's microseconds for sell, "handed <handovers>" for shift, "made" or
// "told <what the log says>" for backup, "end" for stay. A failure writes
// "error <reason>" and ends with 1 (a counter refused at start: its number
// is another's).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "UCounterSession.h"
#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UMemberCZZYForm.h"
#include "UPublicFunc.h"
#include "UShiftHandover.h"
#include "UShopServer.h"
#include "USysSetDM.h"
#include "WaitLimit.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

const String Table = "快餐收银";

void Say(const String& Line) {
  std::fputs((Line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The test's word to start, within the wait limit.
bool WaitForStart() {
  if (!ReadableWithinLimit(STDIN_FILENO)) return false;
  char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1;
}

class TCounter {
 public:
  TCounter() {
    FSys = std::make_unique<THVSysDM>(nullptr);
    FDb = std::make_unique<TDinDB>(nullptr);
    FSet = std::make_unique<TSysSetDM>(nullptr);
    // Points as the shop's settings may give them: one per two yuan.
    FDb->SysConfigure.MemberPaySum = true;
    FDb->SysConfigure.PaySumCoef = 2;
    FUIf.Connection = FDb->ADOMainC;
    FUIf.SysID = 7;
    FUIf.EMPID = "Admin";
    FUIf.EMPName = "超级用户";
  }

  // A new order of one dish, its head and line stored together as the
  // cashier's first dish stores them; answers its id.
  String TakeOrder(TDateTime Moment, const Currency& Price) {
    String id = FreeOrderIDOn(FDb->ADOMainC, Moment);
    TOrderMenuXHV m;
    m.TableName = Table;
    m.EMPID = "Admin";
    m.EMPName = "超级用户";
    m.TypeID = 1;
    m.TypeName = "盖浇饭";
    m.MenuID = "01001";
    m.MenuName = "鱼香肉丝盖饭";
    m.MenuNum = 1;
    m.Price = Price;
    m.MenuUnit = "份";
    m.MenuState = "即起";
    FDb->StoreOrderWrites(Table, id, [&] {
      FDb->NewOrderInfo(Table, 0, Currency(), Currency(), 1, OrderStateOpen, "", 1, 0, 0, "Admin", Moment);
      id = TDinDB::OrderIDAt(Moment);
      FDb->AddOrderLine(Table, id, m, Table);
    });
    return id;
  }

  // Settles the order from the state it is stored in (open, held or on
  // account), paid in cash, as the checkout dialog stores it: as the
  // member's of its head, or of Member when one is given.
  bool Settle(const String& OrderID, const String& Member = String()) {
    TSumOrderXHV sum;
    FDb->SumOrder(Table, OrderID, sum);
    if (!FDb->OpenOrderInfo(Table, OrderID)) return false;
    TDataSet* head = FDb->asOthOrderInfo;
    TOrderCheckOutXHV c;
    c.TableName6 = Table;
    c.OrderID = OrderID;
    c.OrderState = OrderStatePaid;
    c.SumTotal = c.AR = c.PaidUpM = c.CusPayment = sum.SumTotal;
    c.COEMPID = "Admin";
    c.COEMPName = "超级用户";
    c.IsMemberOrder = !Member.empty() || head->FieldByName("IsMemberOrder")->AsBoolean();
    c.MemberCode = Member.empty() ? head->FieldByName("MemberCode")->AsString() : Member;
    c.MemberName = Member.empty() ? head->FieldByName("MemberName")->AsString() : Member;
    c.MemberDiscount = Currency(1.0);
    c.AllDiscount = Currency(1.0);
    return FDb->WriteCheckout(c);
  }

  TDinDB* Db() { return FDb.get(); }

  // A handover as the handover window stores it, with nothing handed up:
  // what this counter took since its previous handover, its card
  // transactions booked and its orders marked.
  void HandOver() {
    const TLastShift last = LastShiftOf(FDb->ADOMainC, CounterNumber());
    const TShiftFigures takings = ShiftTakings(FDb->ADOMainC, CounterNumber(), last);
    TADOQuery* row = FDb->asShiftInfo;
    row->Close();
    row->Open();
    row->Insert();
    row->FieldByName("ShiftTime")->SetAsString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
    row->FieldByName("EMPID_Cur")->SetAsString(FUIf.EMPID);
    row->FieldByName("EMPName_Cur")->SetAsString(FUIf.EMPName);
    WriteShiftTakings(row, takings);
    row->FieldByName("ShiftSum")->SetAsCurrency(takings.ShiftSum);
    StoreHandover(FDb->ADOMainC, row, TMemberRecRecEdit{last.ShiftTime, ChalkItUpYes, 7}, &last);
    row->Close();
  }

  // The daily backup at this counter's start: "made", or "told <line>".
  String DailyBackup() {
    TADOConnection* conn = FDb->ADOMainC;
    const TSysConfigure_CY& c = FDb->SysConfigure;
    std::vector<String> told;
    if (!TakeDailyBackup(conn, c.AutoBackupDB, c.UpBackupTime, c.AutoBackupTime, Now(), told))
      return "told " + (told.empty() ? String() : told.back());
    const String target = ProgramFolder() + "Backup/" + FDb->DBFileName + FormatDateTime("yyyyMMddhhnn", Now()) + ".dat";
    if (const String failure = BackupDatabaseFile(conn, String(), target); !failure.empty()) {
      ReleaseDailyBackup(conn);
      return "error " + failure;
    }
    RecordDailyBackup(conn, Now());
    return "made";
  }

  TCardBooking Book(const String& Member, bool Refund, const Currency& Amount) {
    TCardExchange x;
    x.MemberCode = Member;
    x.MemberName = Member;
    x.ExchangeType = Refund ? "退款" : "充值";
    x.Mode = Refund ? "TK" : "CZ";
    x.Amount = Amount;
    return BookCardExchange(FUIf, x, Now());
  }

 private:
  std::unique_ptr<THVSysDM> FSys;
  std::unique_ptr<TDinDB> FDb;
  std::unique_ptr<TSysSetDM> FSet;
  TUIf FUIf;
};

// An amount given in fen.
Currency Money(const char* Fen) { return Currency::FromRaw(100 * std::atoll(Fen)); }

// A moment given as yyyyMMddHHmmss.
TDateTime MomentOf(const std::string& Text) {
  auto part = [&Text](std::size_t At, std::size_t Size) {
    return static_cast<WORD>(std::atoi(Text.substr(At, Size).c_str()));
  };
  return EncodeDateTime(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, 2), 0);
}

// The next line of the standard input, within the wait limit; false at
// its end.
bool ReadCommand(std::string& Line) {
  Line.clear();
  char c = 0;
  while (ReadableWithinLimit(STDIN_FILENO) && ::read(STDIN_FILENO, &c, 1) == 1) {
    if (c == '\n') return true;
    Line += c;
  }
  return !Line.empty();
}

// One command of the commands mode and its answer:
//   take <order>      recalls a held order: "taken", or "refused <counter>"
//   hold <order>      holds an order this counter has: "held"
//   settle <order>    settles it from its stored state: "settled"
//   delete <order>    deletes it: "deleted"
//   order <fen>       takes a new order of one dish: its id
//   stall <order> <member>
//                     settles the order as the member's inside a unit of
//                     work left open: "stalled", then nothing more (the
//                     test kills it there)
//   ping              a statement on the connection: "ok"
// A refusal or failure answers "error <reason>".
String Command(TCounter& Counter, const std::string& Line) {
  std::istringstream in(Line);
  std::string word, id, more;
  in >> word >> id >> more;
  TADOConnection* connection = Counter.Db()->ADOMainC;
  try {
    if (word == "take") {
      String holder;
      return TakeHeldOrder(connection, Table, id, holder) ? String("taken") : "refused " + holder;
    }
    if (word == "hold") {
      MarkOrderHeld(connection, Table, id);
      return "held";
    }
    if (word == "settle") return Counter.Settle(id) ? "settled" : "error not settled";
    if (word == "delete") {
      Counter.Db()->DeleteOrder(id);
      return "deleted";
    }
    if (word == "order") return Counter.TakeOrder(Now(), Currency::FromRaw(100 * std::atoll(id.c_str())));
    if (word == "stall") {
      connection->BeginTrans();
      if (!Counter.Settle(id, more)) return "error not settled";
      Say("stalled");
      // Held open until the test kills the counter.
      for (std::string rest; ReadCommand(rest);) {
      }
      return "error not killed";
    }
    if (word == "ping") {
      TADOQuery q(nullptr);
      q.SetConnection(connection);
      q.SQL()->SetText("select count(*) from SysConfigure");
      q.Open();
      return "ok";
    }
  } catch (const std::exception& e) {
    // One line, whatever lines the reason has.
    return String("error ") + StringReplace(e.what(), "\n", " ", {rfReplaceAll});
  }
  return "error unknown command " + word;
}

// The benchmark's rounds (sell): the checkout timed as the checkout
// dialog's reading of the order and its settlement.
int Sell(TCounter& Counter, int Rounds, int Members, int First) {
  using Clock = std::chrono::steady_clock;
  int settled = 0, topUps = 0;
  std::vector<long> checkouts;
  TDateTime last = 0;
  for (int n = 0; n < Rounds; ++n) {
    const String member = "BM" + IntToStr(100 + (First + n) % Members);
    TDateTime moment = Now();
    if (last != 0 && moment < IncSecond(last, 1)) moment = IncSecond(last, 1);
    last = moment;
    const String id = Counter.TakeOrder(moment, Currency::FromRaw(10000 * (18 + n % 5)));
    const auto start = Clock::now();
    settled += Counter.Settle(id, member);
    checkouts.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    topUps += Counter.Book(member, false, Currency::FromRaw(10000 * 50)) == TCardBooking::Booked;
  }
  Say("done " + IntToStr(settled) + " " + IntToStr(topUps));
  String lat = "lat";
  for (long us : checkouts) lat += " " + IntToStr(static_cast<std::int64_t>(us));
  Say(lat);
  return 0;
}

int Work(int argc, char** argv) {
  const String mode = argc > 2 ? argv[2] : "";
  TCounter counter;
  Say("ready");
  if (!WaitForStart()) throw Exception("no word to start");
  if (mode == "card" && argc == 8) {
    const String member = argv[3];
    const int rounds = std::atoi(argv[4]);
    int topUps = 0, refunds = 0, settled = 0, refused = 0;
    for (int n = 0; n < rounds; ++n) {
      settled += counter.Settle(counter.TakeOrder(Now(), Money(argv[5])), member);
      const TCardBooking up = counter.Book(member, false, Money(argv[6]));
      topUps += up == TCardBooking::Booked;
      const TCardBooking down = counter.Book(member, true, Money(argv[7]));
      refunds += down == TCardBooking::Booked;
      refused += (up != TCardBooking::Booked) + (down != TCardBooking::Booked);
    }
    Say("booked " + IntToStr(topUps) + " " + IntToStr(refunds) + " " + IntToStr(settled) + " " + IntToStr(refused));
    return 0;
  }
  if (mode == "refund" && argc == 5) {
    const bool booked = counter.Book(argv[3], true, Money(argv[4])) == TCardBooking::Booked;
    Say(String("booked 0 ") + (booked ? "1" : "0") + " 0 " + (booked ? "0" : "1"));
    return 0;
  }
  if (mode == "shift" && argc == 8) {
    const int rounds = std::atoi(argv[4]), every = std::atoi(argv[7]);
    int handovers = 0;
    for (int n = 1; n <= rounds; ++n) {
      if (!counter.Settle(counter.TakeOrder(Now(), Money(argv[5]))))
        throw Exception("an order was not settled");
      if (counter.Book(argv[3], false, Money(argv[6])) != TCardBooking::Booked)
        throw Exception("a top-up was not booked");
      if (n % every == 0) counter.HandOver(), ++handovers;
    }
    counter.HandOver();
    Say("handed " + IntToStr(handovers + 1));
    return 0;
  }
  if (mode == "orders" && argc == 5) {
    const TDateTime at = MomentOf(argv[4]);
    for (int n = std::atoi(argv[3]); n > 0; --n) Say(counter.TakeOrder(at, Money("1800")));
    Say("end");
    return 0;
  }
  if (mode == "commands") {
    for (std::string line; ReadCommand(line);) Say(Command(counter, line));
    return 0;
  }
  if (mode == "sell" && argc == 6) return Sell(counter, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (mode == "backup" && argc == 3) {
    Say(counter.DailyBackup());
    return 0;
  }
  if (mode == "stay" && argc == 3) {
    if (!WaitForStart()) throw Exception("no word to end");
    Say("end");
    return 0;
  }
  throw Exception("usage: counter_child <program folder> card|refund|orders|commands|sell|shift|backup|stay ...");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  try {
    SetProgramFolder(argv[1]);
    return Work(argc, argv);
  } catch (const std::exception& e) {
    Say(String("error ") + e.what());
    return 1;
  }
}
