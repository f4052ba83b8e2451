/*
 * Works out what a counter took since its last handover and stores the next one. LastShiftOf reads
 * the counter's latest ShiftInfo row, ShiftTakings adds the new orders and card records to it, and
 * WriteShiftTakings puts the figures into a row. StoreHandover posts that row, marks what it
 * covers with the row's AutoID and sums the marked records again before committing. The summing
 * helpers take their condition as SQL text beginning with " and ", so the same sums serve before
 * the marking, by counter, and after it, by ShiftID.
 */
#include "UShiftHandover.h"

#include <set>
#include <vector>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "UTransaction.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

const char* const ShiftTakingsChangedText = "本机的营业数据在交班期间有变动，请核对后重新交班！";

namespace {

// A sum field; a sum over no rows is null and counts as 0.
Currency MoneyOf(TDataSet* Set, const char* Field) {
  TField* f = Set->FieldByName(Field);
  return f->IsNull() ? Currency() : f->AsCurrency();
}

// The money of the settled and the on-account orders `Which` picks.
void SumOrders(TADOConnection* Connection, const String& Which, TShiftFigures& Figures) {
  auto paid = OpenQuery(Connection,
                        "select sum(TotalPreferential) as CheckAccount,         sum(CashIncome)  as CashIncome,   "
                        "               sum(TokenIncome) as TokenIncome,                 sum(CreditCardIncome) as "
                        "CreditCardIncome,       Sum(MemberCardInCome) as MemberCardInCome  from  OrderInfo  where "
                        "OrderState=" + SqlQuoted(OrderStatePaid) + Which);
  Figures.CheckAccount = MoneyOf(paid.get(), "CheckAccount");
  Figures.CashIncome = MoneyOf(paid.get(), "CashIncome");
  Figures.TokenIncome = MoneyOf(paid.get(), "TokenIncome");
  Figures.CreditCardIncome = MoneyOf(paid.get(), "CreditCardIncome");
  // Negated so that adding it in ShiftTakings takes it off: 30.00 paid by member card becomes
  // -30.00. StoreHandover compares the row with this same sign.
  Figures.MemberCardInCome = -MoneyOf(paid.get(), "MemberCardInCome");
  // What the bills on account owe: the due the checkout worked out for them
  // (after the discounts and the rounding), kept as PaidUpM; a bill stored
  // without it owes its total.
  auto onCredit = OpenQuery(Connection, " select sum(IIf(PaidUpM Is Null, SumTotal, PaidUpM)) as vSumTotal from  "
                                        "OrderInfo  where OrderState=" + SqlQuoted(OrderStateOnAccount) + Which);
  // A bill with SumTotal 90.50 and PaidUpM 88.00 plus one with SumTotal 20.00 and no PaidUpM owe
  // 108.00 together.
  Figures.OnCredit = MoneyOf(onCredit.get(), "vSumTotal");
}

// The card transactions' top-ups, refunds and deposits `Which` picks.
void SumCardRecords(TADOConnection* Connection, const String& Which, TShiftFigures& Figures) {
  auto cards = [&](const char* Alias, const String& Type) {
    auto q = OpenQuery(Connection, String("select sum(ExchangeMoney) as ") + Alias +
                                       "   from  MemberRec  where ExchangeType=" + SqlQuoted(Type) + Which);
    return MoneyOf(q.get(), Alias);
  };
  Figures.StoreMoney = cards("StoreMoney", ExchangeTopUp);
  Figures.Refundment = cards("Refundment", ExchangeRefund);
  // Both kinds are added with the signs they have in MemberRec; nothing here turns a returned
  // deposit negative.
  Figures.BookMoney = cards("BookMoney", ExchangeDeposit) + cards("BookMoney", ExchangeDepositBack);
}

// Counter `Number`'s orders no handover counted since `Last`: closed
// strictly after a handover that marked nothing (all of them before the
// first one), or from the second of one that marked its own.
String OrdersSince(const String& Number, const TLastShift& Last) {
  // ShiftTime has one text for a whole second. After a marked handover ">=" still catches an order
  // closed in that second but not counted, as the ShiftID test drops the counted ones; an unmarked
  // handover left no ShiftID, so only ">" keeps its orders from counting twice.
  String since;
  if (!Last.ShiftTime.empty())
    since = " and EndDatetime " + String(Last.Marked ? ">=" : ">") + " " + SqlQuoted(Last.ShiftTime);
  return since + " and ShiftID is null and " + CounterRowsSql(Number);
}

// Card records are picked by their booking word and not by time, so one that an earlier handover
// left unbooked falls into the next.
String UnbookedCardRecords(const String& Number) {
  return " and IsChalkItUp =" + SqlQuoted(ChalkItUpNo) + " and " + CounterRowsSql(Number);
}

}  // namespace

String CounterRowsSql(const String& Number) {
  const String own = "FrontID = " + SqlQuoted(Number);
  // Rows without a counter number belong to "01". The brackets are needed because callers join
  // this with "and"; without them the "or" would let in rows that fail the other conditions.
  return Number == "01" ? "(" + own + " or FrontID is null)" : "(" + own + ")";
}

const char* const AllCountersText = "所有机号";

void FillCounterChoice(TCustomComboBox* Choice, TADOConnection* Connection) {
  // The set sorts the numbers and drops those that both queries return; "01" is offered even when
  // no row names it, and stands for the rows with null that the loop skips.
  std::set<String> numbers{"01"};
  const String monthAgo = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now() - 31);
  for (const String& sql : {String("select distinct FrontID from ShiftInfo"),
                            "select distinct FrontID from OrderInfo where EndDatetime >= " + SqlQuoted(monthAgo)}) {
    auto q = OpenQuery(Connection, sql);
    for (q->First(); !q->Eof(); q->Next())
      if (!q->Fields()->Fields(0)->IsNull()) numbers.insert(q->Fields()->Fields(0)->AsString());
  }
  TStrings* items = Choice->Items();
  items->Clear();
  items->Add(AllCountersText);
  for (const String& n : numbers) items->Add(n);
  Choice->SetItemIndex(0);
}

String ChosenCounterSql(TCustomComboBox* Choice) {
  const String number = Choice->Text();
  return number.empty() || number == AllCountersText ? String() : " and " + CounterRowsSql(number);
}

TLastShift LastShiftOf(TADOConnection* Connection, const String& Number) {
  auto last = OpenQuery(Connection, "Select Max(AutoID) as AutoID from ShiftInfo where " + CounterRowsSql(Number));
  TField* idField = last->FieldByName("AutoID");
  // With no handover yet Max gives null and id becomes 0. If no row has that AutoID, the default
  // TLastShift is returned, and its empty ShiftTime makes OrdersSince set no time limit.
  const int id = idField->IsNull() ? 0 : idField->AsInteger();
  last = OpenQuery(Connection, "Select * from ShiftInfo where AutoID=" + std::to_string(id));
  TLastShift out;
  if (last->IsEmpty()) return out;
  out.ShiftTime = last->FieldByName("ShiftTime")->AsString();
  // StoreHandover fills FrontID in each row it stores, so null means a row stored some other way,
  // whose orders OrdersSince can leave out only by their time.
  out.Marked = !last->FieldByName("FrontID")->IsNull();
  TShiftFigures& f = out.Figures;
  const std::pair<Currency*, const char*> columns[] = {
      {&f.BusinessSum, "BusinessSum"},
      {&f.ShiftSum, "ShiftSum"},
      {&f.BusinessSumUp, "BusinessSumUp"},
      {&f.BusinessSumDown, "BusinessSumDown"},
      {&f.CheckAccount, "CheckAccount"},
      {&f.OnCredit, "OnCredit"},
      {&f.CashIncome, "CashIncome"},
      {&f.TokenIncome, "TokenIncome"},
      {&f.CreditCardIncome, "CreditCardIncome"},
      {&f.MemberCardInCome, "MemberCardInCome"},
      {&f.StoreMoney, "StoreMoney"},
      {&f.Refundment, "Refundment"},
      {&f.BookMoney, "BookMoney"}};
  for (const auto& [target, column] : columns) *target = MoneyOf(last.get(), column);
  // The sign is the opposite of the column's: WriteShiftTakings stores -30.00 as it gets it from
  // ShiftTakings, and it is read back here as 30.00.
  f.MemberCardInCome = -f.MemberCardInCome;
  return out;
}

TShiftFigures ShiftTakings(TADOConnection* Connection, const String& Number, const TLastShift& Last) {
  TShiftFigures cur;
  SumOrders(Connection, OrdersSince(Number, Last), cur);
  SumCardRecords(Connection, UnbookedCardRecords(Number), cur);
  // Starts from the sum the last handover left: 200 carried over, 500 cash and 30 paid by member
  // card give 200 + 500 - 30 = 670. CheckAccount and OnCredit are reported but not added.
  cur.BusinessSum = Last.Figures.ShiftSum + cur.CashIncome + cur.BookMoney + cur.TokenIncome + cur.CreditCardIncome +
                    cur.StoreMoney + cur.MemberCardInCome + cur.Refundment;
  cur.ShiftSum = cur.BusinessSum;
  return cur;
}

// Row must be open for editing or inserting, and is not posted here. ShiftSum, BusinessSumUp and
// BusinessSumDown are not written, so they are left to the caller.
void WriteShiftTakings(TDataSet* Row, const TShiftFigures& Figures) {
  const std::pair<const char*, Currency> columns[] = {{"CashIncome", Figures.CashIncome},
                                                      {"BookMoney", Figures.BookMoney},
                                                      {"TokenIncome", Figures.TokenIncome},
                                                      {"CreditCardIncome", Figures.CreditCardIncome},
                                                      {"MemberCardInCome", Figures.MemberCardInCome},
                                                      {"BusinessSum", Figures.BusinessSum},
                                                      {"CheckAccount", Figures.CheckAccount},
                                                      {"OnCredit", Figures.OnCredit},
                                                      {"StoreMoney", Figures.StoreMoney},
                                                      {"Refundment", Figures.Refundment}};
  for (const auto& [column, amount] : columns) Row->FieldByName(column)->SetAsCurrency(amount);
}

void StoreHandover(TADOConnection* Connection, TDataSet* Row, const TMemberRecRecEdit& Booking,
                   const TLastShift* Since) {
  const String counter = CounterNumber();
  // The posted row, the booking and the order marks belong to one transaction; an exception on the
  // way, also the one thrown below for a difference, skips Commit.
  TTransaction work(Connection);
  Row->FieldByName("FrontID")->SetAsString(counter);
  Row->Post();
  TMemberRecRecEdit booking = Booking;
  // Read after Post, because the marks need the number of the stored row.
  booking.ShiftID = Row->FieldByName("AutoID")->AsInteger();
  const String marked = " and ShiftID = " + std::to_string(booking.ShiftID);
  SysSetDM->MarkMemberRecRecorded(booking);
  // The row says what the handover books and marks: exactly that.
  TShiftFigures done;
  SumCardRecords(Connection, marked, done);
  std::vector<std::pair<Currency, const char*>> checks = {
      {done.StoreMoney, "StoreMoney"}, {done.Refundment, "Refundment"}, {done.BookMoney, "BookMoney"}};
  // Since has to be the TLastShift the row's figures were worked out from, so that the update
  // marks the orders they counted. Without it no order is marked and only the three card sums are
  // compared.
  if (Since) {
    Connection->Execute("update OrderInfo set ShiftID = " + std::to_string(booking.ShiftID) + " where OrderState in (" +
                        SqlQuoted(OrderStatePaid) + ", " + SqlQuoted(OrderStateOnAccount) + ")" +
                        OrdersSince(counter, *Since));
    SumOrders(Connection, marked, done);
    // Added only now, because checks holds copies of the amounts and SumOrders has just filled
    // these.
    checks.insert(checks.end(), {{done.CashIncome, "CashIncome"},
                                 {done.TokenIncome, "TokenIncome"},
                                 {done.CreditCardIncome, "CreditCardIncome"},
                                 {done.MemberCardInCome, "MemberCardInCome"},
                                 {done.CheckAccount, "CheckAccount"},
                                 {done.OnCredit, "OnCredit"}});
  }
  // If the row says 200.00 topped up and another 50.00 was recorded before the marking, the marked
  // records give 250.00 and the handover is refused. A null column counts as 0 and so agrees with
  // a sum over no records.
  for (const auto& [amount, column] : checks)
    if (amount != MoneyOf(Row, column)) throw Exception(ShiftTakingsChangedText);
  work.Commit();
}
