// Stand-in until the translation for the server is in: the texts pass
// unchanged.
#include "JetPg.h"

String JetToPostgres(const String& sql) { return sql; }
String JetDdlToPostgres(const String& ddl) { return ddl; }
String PgJetFunctionsSql() { return String(); }
