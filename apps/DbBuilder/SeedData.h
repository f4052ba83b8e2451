// The rows the shipped databases hold: the seed rows every installation
// needs, and the sample data of the working database.
#pragma once

#include "rtl/System.h"

class TADOConnection;

// Creates `path` (replacing any file there) with the tables and views of
// `schemaText`, then the seed rows, then, when `withSamples`, the sample
// categories, dishes, set menus, members, held orders and log rows.
void BuildDatabase(const String& path, const String& schemaText, bool withSamples);

// The schema text with COLLATE NOCASE added to every text and memo column.
String WithNocaseTexts(const String& schemaText);

void WriteSeedRows(TADOConnection* conn);
void WriteSampleRows(TADOConnection* conn);
