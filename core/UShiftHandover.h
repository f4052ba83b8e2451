// The figures of a counter's shift handover: the counter's previous
// handover, and what the counter took since (its orders closed after it and
// its card transactions no handover has booked). Each counter hands over
// its own drawer; rows written before rows carried a counter's number are
// counter 01's.
#pragma once

#include "USharedRecords.h"
#include "db/ADODB.h"
#include "rtl/Currency.h"
#include "vcl/StdCtrls.h"

// The money of one handover row. For this shift MemberCardInCome is kept
// as it is stored: the negative of the member-card payments; for the
// previous row it is read back negated again.
struct TShiftFigures {
  Currency CheckAccount, OnCredit, CashIncome, BookMoney, TokenIncome, CreditCardIncome, MemberCardInCome,
      StoreMoney, Refundment, BusinessSum, ShiftSum, BusinessSumUp, BusinessSumDown;
};

// A counter's previous handover; an empty time when it has none. Marked:
// the handover marked the orders it counted (one stored with its counter's
// number), so an order closed in its second but not marked came after it.
struct TLastShift {
  String ShiftTime;
  TShiftFigures Figures;
  bool Marked = false;
};

// The condition that picks counter `Number`'s rows of a table with a
// FrontID column, in parentheses.
String CounterRowsSql(const String& Number);

// The choice of a counter in the back office's lists: the first item picks
// every counter, then the numbers of the counters that handed over or
// closed orders in the last month, and 01 always.
extern const char* const AllCountersText;
void FillCounterChoice(TCustomComboBox* Choice, TADOConnection* Connection);
// The condition of the counter chosen, " and (...)"; none for every counter.
String ChosenCounterSql(TCustomComboBox* Choice);

// Counter `Number`'s newest handover.
TLastShift LastShiftOf(TADOConnection* Connection, const String& Number);

// What counter `Number` took since `Last`: its orders closed after it and
// its card transactions not yet booked. The business sum carries the
// previous handover's amount.
TShiftFigures ShiftTakings(TADOConnection* Connection, const String& Number, const TLastShift& Last);

// Writes the takings of `Figures` into the handover row `Row` (in edit):
// the incomes, the card figures and the business sum.
void WriteShiftTakings(TDataSet* Row, const TShiftFigures& Figures);

// The text of a handover refused because its figures are no longer what
// this counter took.
extern const char* const ShiftTakingsChangedText;

// Stores a handover as one unit of work on `Connection`: posts `Row` (the
// handover row, inserted and filled) with this counter's number, books this
// counter's member-card transactions with `Booking`
// (TSysSetDM::MarkMemberRecRecorded) and, given `Since` (this counter's
// previous handover), marks this counter's orders closed after it, all
// under the row's AutoID. When what it books and marks is not what the row
// says (a sale or a card transaction came after the figures were read), or
// after a failure, or when the program dies half-way, none of it is on file.
void StoreHandover(TADOConnection* Connection, TDataSet* Row, const TMemberRecRecEdit& Booking,
                   const TLastShift* Since = nullptr);
