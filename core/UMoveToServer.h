// Moving a shop that ran on the database file onto the server its options
// file names: every table of the file copied onto the server's database in
// one transaction, the row counts and money sums of every table compared
// and printed, and nothing written unless all of them agree.
#pragma once

#include <ostream>

#include "UDatabaseFile.h"
#include "rtl/Currency.h"
#include "rtl/System.h"

// Moves the database file <Folder>DataBase/ZTHVKCDB.dat onto the server that
// <Folder>DataBase/ZTConF.ini chooses (DBEngine=PostgreSQL). The server's
// database gets the program's tables when it has none; one holding any row
// in them is left as it is. Says on Out what it does and what it compared;
// answers 0 when the shop is on the server, 1 when nothing was written.
int MoveToServer(const String& Folder, std::ostream& Out);

// ReplaceDatabaseFile for a connection to the server: the rows of a checked
// copy of the database file Source (made beside Target) replace the rows of
// every table of the server's database open on Connection, in one
// transaction, the row counts and money sums of every table compared
// before it is committed; anything that fails or disagrees leaves the
// server's database as it was.
TDatabaseReplacement ReplaceServerRows(TADOConnection* Connection, const String& Source, const String& Target);
// ReplaceServerRows's replacement from File, a database file of this
// program already checked, which nothing else changes meanwhile.
TDatabaseReplacement CopyServerRows(TADOConnection* Connection, const String& File);

// Money as a number in a SQL text: its exact ten-thousandths, '.' as the
// decimal point whatever the regional settings say ("-12.3400").
String CurrencySql(const Currency& Value);
