// The rows the shipped databases hold: the seed rows every installation
// needs, and the sample data of the working database.
#pragma once

#include "rtl/System.h"

class TADOConnection;

// What a database holds beyond the seed rows: nothing (the initial
// database), the sample data a shop's installation starts with (categories,
// dishes, set menus, held orders and log rows), or that with the demo
// members and the card top-ups behind their stored money besides (the
// demo installation that the build lays out).
enum class TSampleData { None, Shop, Demo };

// Creates `path` (replacing any file there) with the tables and views of
// `schemaText`, then the seed rows, then the sample data `samples` names.
void BuildDatabase(const String& path, const String& schemaText, TSampleData samples);

// The same on the server's database that connectionString opens (which
// holds none of the program's tables yet), in one transaction.
void BuildServerDatabase(const String& connectionString, const String& schemaText, TSampleData samples);

// The schema text with COLLATE NOCASE added to every text and memo column.
String WithNocaseTexts(const String& schemaText);

void WriteSeedRows(TADOConnection* conn);
void WriteSampleRows(TADOConnection* conn, bool withDemoMembers);
