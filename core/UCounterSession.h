// This counter among the shop's counters on one server database: the name
// its session goes by on the server, its claim of its number, and which
// counter has an order (one at a time). On the database file (one counter)
// every claim is granted at once.
#pragma once

#include "USharedRecords.h"
#include "db/ADODB.h"

// "Quilla NN <host name>": how the server lists this counter's session
// (application_name), NN its number (CounterNumber). The server keeps only
// ASCII there.
String CounterSessionName();

// Takes this counter's number for the session on Connection, on a server:
// held by the session until it ends (the program ends, is killed, or the
// server ends the session of a counter it lost), taken again by a new
// session after a lost connection. Raises an Exception naming the counter
// holding the number (its host and since when) when another session holds
// it. Nothing on the file.
void ClaimCounterNumber(TADOConnection* Connection);

// Frees the orders taken by counters no longer connected: on a server those
// of the numbers with no session on the server and, when this counter is
// Starting, those of its own number (left by a counter of its number that
// ended without freeing them); on the file (one counter) every taken order
// at the start.
void FreeOrdersOfGoneCounters(TADOConnection* Connection, bool Starting);

// Takes order OrderID, on table TableName and in state State, for this
// counter. False when another counter has it (Holder then says which,
// "NN") or it is no longer in that state (Holder empty).
bool TakeOrder(TADOConnection* Connection, const String& TableName, const String& OrderID, const String& State,
               String& Holder);
// TakeOrder of a held order (the recall of 提取暂挂单).
bool TakeHeldOrder(TADOConnection* Connection, const String& TableName, const String& OrderID, String& Holder);

// Marks order OrderID on table TableName held by this counter, from the
// state it has, open or held, and only while no other counter has it: an
// order settled, deleted or taken elsewhere meanwhile is not put back among
// the held orders (an Exception says why). Held, it is no counter's until
// it is recalled; the counter that held it is shown with it.
void MarkOrderHeld(TADOConnection* Connection, const String& TableName, const String& OrderID);

// Gives order OrderID back, when this counter has it: free to be taken by
// any counter (an order recalled and left held).
void ReleaseOrder(TADOConnection* Connection, const String& OrderID);

// The counter having order OrderID on screen now, "" when none does.
String OrderTakenBy(TADOConnection* Connection, const String& OrderID);

// Whether OrderTakenBy's answer is another counter than this one.
bool TakenByAnother(const String& Holder);

// Why a counter cannot act on an order another counter has (Holder, "NN"),
// or that is no longer in the state it was taken from (Holder empty).
String OrderTakenText(const String& OrderID, const String& Holder, const String& State = OrderStateHeld);

// The condition on OrderInfo of an order no other counter has: an order
// this counter may hold, settle or delete.
String NotTakenElsewhereWhere();
