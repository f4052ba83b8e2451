// The Jet dialect on a PostgreSQL server: the program's SQL texts, its
// CREATE TABLE/INDEX/VIEW texts and the Jet functions the texts call.
//
// STUB (branch pg): the API agreed in /work/pg-contract.md, kept here with
// pass-through bodies until the translation (branch pgjet) merges and
// replaces this file and JetPg.cpp.
#pragma once

#include "rtl/System.h"

// One Jet text -> PostgreSQL text (may hold several statements separated by ';').
// Parameters (":name" markers and "?") are left as they are: the engine turns
// them into $1...
String JetToPostgres(const String& sql);
// A Jet CREATE TABLE/INDEX/VIEW text -> PostgreSQL DDL (with the column comments).
String JetDdlToPostgres(const String& ddl);
// CREATE OR REPLACE FUNCTION ... for every Jet function.
String PgJetFunctionsSql();
