// Which database engine a test program runs on, and the tests' own
// PostgreSQL server. A program registered a second time on the server
// (quilla_server_copy, cmake/Quilla.cmake) runs with
//   QUILLA_TEST_ENGINE=postgresql
//   QUILLA_TEST_PGHOST=<the server's socket folder>
//   QUILLA_TEST_PGUSER=<the server's account>
// and makes each database it needs from the staged template database
// quilla_stage. Link quilla_test_engine.
#pragma once

#include "rtl/System.h"

// True in the server-engine copy of a test program.
bool TestOnServer();

// Makes a database of its own from the template (its name is `name` made
// unique on the server) and answers that name. Every database a program
// makes is dropped when the program ends. Raises Exception when the
// server cannot be reached or refuses.
String TestServerDatabase(const String& name);

// The connection string the program's connection takes for database `db`
// on the tests' server.
String TestConnectionString(const String& db);

// Points the program folder `folder` (ending in '/') at database `db` on the
// tests' server: sets the engine and server keys of DataBase/ZTConF.ini,
// keeping its other keys (a folder without the file gets the staged one),
// and leaves the file readable by its owner alone, as a file holding a
// password must be.
void WriteServerOptions(const String& folder, const String& db);

// A refusal of writes put into a test's database, and what takes it away
// again, both in the engine's own dialect (run them untranslated, with
// TADOConnection::ExecuteNative): for the tests of what the program says
// when the database refuses a write.
struct TestWriteFault {
  String Put;
  String Take;
};
// The database takes no writes at all.
TestWriteFault ReadOnlyFault();
// Every `event` ("insert", "update" ...) on `table` is refused as a full disk
// (diskFull) or a disk read or write error refuses it; `name` names the
// fault in the database.
TestWriteFault DiskFault(const String& name, const String& event, const String& table, bool diskFull);
