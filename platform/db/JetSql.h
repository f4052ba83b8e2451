// The Jet provider's SQL: the texts the program writes in the Jet dialect
// are turned into SQLite's dialect in one place, and the helpers that put
// values into a SQL text safely.
//
// Schema conventions the provider relies on (the database builder writes
// them): column types keep the Jet names — TEXT(n), LONGTEXT (Jet's other
// name for MEMO), CURRENCY, SHORT, LONG, BYTE, BOOLEAN, SINGLE, DOUBLE,
// COUNTER, DATETIME — and text columns are declared COLLATE NOCASE so that
// texts compare without regard to case. A column made through the
// connection in a Jet text type that SQLite would read as a number type
// (MEMO, NOTE, STRING(n) ...) gets the word TEXT after its type name, so a
// memo "007" comes back "007" (a table made before keeps its type: there
// such a memo comes back 7). The connection enforces the text
// lengths and the sizes of BYTE, SHORT and LONG, and assigns the COUNTER
// columns itself, on every table of the file.
#pragma once

#include "rtl/System.h"

// Translates a Jet SQL text: `delete * from T` and `DELETE T WHERE ...`
// gain their standard form, `true`/`false` become 1/0, `Top n` becomes a
// LIMIT, `#date#` literals become the stored date text, `&` concatenates,
// and double-quoted texts become single-quoted ones. Everything else,
// including the texts inside quotes, passes through unchanged.
String JetToSqlite(const String& sql);

// A value as a SQL text literal: 'O''Brien'. Use it for every typed text put
// into a statement; the text can neither end the literal nor change the
// statement. A NUL or another control character (tab, line feed and
// carriage return excepted) has no place in a stored text and would cut the
// statement short: such a value raises EConvertError.
String SqlQuoted(const String& value);

// The text with the LIKE wildcards (% and _) and the escape character '\'
// escaped, for use inside a LIKE pattern followed by ESCAPE '\'.
String SqlLikeEscape(const String& value);

// A complete LIKE operand: the quoted pattern `before + escaped text + after`
// followed by ESCAPE '\', as in `MenuName like '%dish%' ESCAPE '\'`.
String SqlLikePattern(const String& value, const String& before = "%", const String& after = "%");
