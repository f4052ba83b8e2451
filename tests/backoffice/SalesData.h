// Order heads generated across a year for the sales reports and charts: a
// fixed pseudo-random mix of every order state, opened at distinct seconds,
// with guests and amounts to the fen (every other order paid up rounded to
// the whole yuan, amount paid at least the amount paid up, the change given
// back stored apart).
#pragma once

#include "db/ADODB.h"

// Writes `Count` order heads opened in `Year` on `Connection`, in one
// transaction. The same seed gives the same orders.
void GenerateYearOfOrders(TADOConnection* Connection, int Year, int Count, unsigned Seed = 46);

// One order head written as given (opened at `Begin`, closed at `End` or not
// at all when End is empty); answers its id.
String AddOrderHead(TADOConnection* Connection, const String& Begin, const String& End, const String& State,
                    const String& Money, int Guests);
