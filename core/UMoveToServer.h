// Moving a shop that ran on the database file onto the server its options
// file names: every table of the file copied onto the server's database in
// one transaction, the row counts and money sums of every table compared
// and printed, and nothing written unless all of them agree.
#pragma once

#include <ostream>

#include "rtl/Currency.h"
#include "rtl/System.h"

// Moves the database file <Folder>DataBase/ZTHVKCDB.dat onto the server that
// <Folder>DataBase/ZTConF.ini chooses (DBEngine=PostgreSQL). The server's
// database gets the program's tables when it has none; one holding any row
// in them is left as it is. Says on Out what it does and what it compared;
// answers 0 when the shop is on the server, 1 when nothing was written.
int MoveToServer(const String& Folder, std::ostream& Out);

// Money as a number in a SQL text: its exact ten-thousandths, '.' as the
// decimal point whatever the regional settings say ("-12.3400").
String CurrencySql(const Currency& Value);
