// STUB until branch pgjet merges: the texts pass through unchanged.
#include "JetPg.h"

String JetToPostgres(const String& sql) { return sql; }
String JetDdlToPostgres(const String& ddl) { return ddl; }
String PgJetFunctionsSql() { return String(); }
