// The indexes of the program's schema, added to a database that lacks them.
#pragma once

#include "db/ADODB.h"

// Makes on Connection's database every index the program's schema declares
// and the database does not have yet (a database made before the index
// was: an installation's own, a backup restored). An index changes no
// stored row, only how fast the statements find them. One that cannot be
// made (a full disk, a file that cannot be written) is left out: every
// statement still answers, only more slowly. Answers how many were made.
int AddMissingIndexes(TADOConnection* Connection);
