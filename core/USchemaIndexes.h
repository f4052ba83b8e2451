// The indexes of the program's schema, and the columns the schema gained
// after databases were made with it, added to a database that lacks them.
#pragma once

#include <vector>

#include "db/ADODB.h"

// Makes on Connection's database every index the program's schema declares
// and the database does not have yet (a database made before the index
// was: an installation's own, a backup restored). An index changes no
// stored row, only how fast the statements find them. One that cannot be
// made (a full disk, a file that cannot be written) is left out: every
// statement still answers, only more slowly. Answers how many were made.
int AddMissingIndexes(TADOConnection* Connection);

// A column the schema gained after databases were made with it: added at
// connect to a database made before (AddMissingColumns). The checks of a
// database file, a backup or a move to the server do not ask for it.
struct TAddedColumn {
  const char* Table;
  const char* Column;
  const char* Type;  // its Jet type, as the schema declares it
};
const std::vector<TAddedColumn>& AddedColumns();
bool IsAddedColumn(const String& Table, const String& Column);

// Adds to Connection's database every column of AddedColumns it lacks. A
// column another program added meanwhile is taken as added.
void AddMissingColumns(TADOConnection* Connection);
