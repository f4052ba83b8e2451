// The shop's database on a database server, beside the database file: the
// engine the options file chooses, the connection string for the server,
// the start's check of it, and the server's own backups (a dump in the
// server's custom format made by its client programs), their check and
// their restore, behind the calls the file's backups and restore answer.
#pragma once

#include <atomic>
#include <vector>

#include "UDatabaseFile.h"
#include "USharedRecords.h"

// How long the start waits for the server to answer: the box telling why it
// does not comes within five seconds of the start.
inline constexpr int kServerStartLimitMs = 4000;
// How long a dump or a restore of the server's database may take: a shop's
// database is dumped in seconds; a server that stops answering is given up.
inline constexpr int kServerDumpLimitMs = 10 * 60 * 1000;
// How long the check of a dump may take.
inline constexpr int kServerListLimitMs = 60 * 1000;

// Whether the options choose the server: DBEngine=PostgreSQL, in any case.
bool UsesServer(const THVOption& Option);


// The connection string of the server the options name:
// Provider=PostgreSQL;Data Source=<SIPOrName>;Initial Catalog=<DBName>;
// User ID=<DBUserName>;Password=<DBUserPWD>.
String ServerConnectionString(const THVOption& Option);


// With the server chosen: empty when SIPOrName, DBName and DBUserName name
// it, otherwise which key is empty, naming the options file File.
String ServerOptionsProblem(const THVOption& Option, const String& File);

// Empty when the options file File may hold Option's password: it holds
// none, or the file is the running account's own and no other account may
// read or write it. Otherwise why the start is refused, naming the file
// and how to mend it.
String OptionsFileRefusal(const String& File, const THVOption& Option);

// The start's check of the server the options name: it answers, takes the
// user and password, and its database holds the program's tables. Empty
// when so; otherwise what to tell, naming the server and the reason. It
// never takes more than LimitMs: a server that does not answer by then is
// told as such.
String ServerStartProblem(const THVOption& Option, const String& File, int LimitMs = kServerStartLimitMs);
// The same check of the server alone, with the options already known to
// name one: what to tell, naming the server and the reason, without the
// advice on the options file (the installer asks for the same values in its
// own fields). Empty when the server takes the counter.
String ServerConnectionProblem(const THVOption& Option, int LimitMs = kServerStartLimitMs);

// Whether Connection opens a server rather than the database file.
bool IsServerConnection(const TADOConnection* Connection);

// Where the server's database is, as its client programs are told.
struct TServerAddress {
  String Host;  // a host name or address, or the folder of the server's socket
  String Port;  // empty: the server's usual port
  String Database;
  String User;
  String Password;
};

// The host and port of a Data Source: a socket folder ("/run/postgresql"),
// a host, host:port, or [IPv6 address]:port.
TServerAddress ServerHostOf(const String& DataSource);
TServerAddress ServerAddressOf(const THVOption& Option);
TServerAddress ServerAddressOf(const TADOConnection* Connection);

// The command lines of the server's client programs for Address. The
// password is never on them: it goes in the environment (ClientEnvironment).
std::vector<String> DumpCommand(const TServerAddress& Address, const String& File);
std::vector<String> ListCommand(const String& File);
std::vector<String> RestoreCommand(const TServerAddress& Address, const String& File);
// The environment the client programs run with: this program's, without
// any of the clients' own settings (PG...), with the password (when there
// is one), a connection time limit and a limit to waiting for locks.
std::vector<String> ClientEnvironment(const TServerAddress& Address);

// What a client program did.
struct TClientRun {
  bool Started = false;
  bool TimedOut = false;  // ended by the time limit
  bool Stopped = false;   // ended because it was asked to stop
  int ExitCode = -1;
  String Output;  // what it wrote (standard output and error together)
  bool Succeeded() const { return Started && !TimedOut && !Stopped && ExitCode == 0; }
  // Why it did not succeed, in the user's words, with what it wrote.
  String Failure() const;
};

// Runs Command (found on PATH) with Environment, its input empty, in a
// process group of its own; ended (with everything it started) after
// LimitMs, or as soon as Stop is raised.
TClientRun RunClient(const std::vector<String>& Command, const std::vector<String>& Environment, int LimitMs,
                     const std::atomic<bool>* Stop = nullptr);

// The names of the program's tables and views (ProgramTables).
std::vector<String> ProgramTableNames();

// Empty when File is a dump of the server's database that the server's
// restore reads and that holds every table and view of Tables; otherwise
// the reason, in the words the file's check uses.
String CheckServerDump(const String& File, const std::vector<String>& Tables);

// Dumps the database at Address into Target: through <Target>Kind<pid>
// (made new), synced and checked with CheckServerDump (Tables), and only
// then given Target's name; a failed or stopped dump leaves no file and
// Target as it was. Empty when made, otherwise why not.
String DumpServerDatabase(const TServerAddress& Address, const String& Target, const String& Kind,
                          const std::atomic<bool>* Stop, const std::vector<String>& Tables);

// Restores the dump File into the database at Address in one transaction:
// the objects the dump holds are replaced by its own; a restore that fails
// leaves the database as it was. Empty when done, otherwise why not.
String RestoreServerDump(const TServerAddress& Address, const String& File);

// A copy of Source made beside Target (CopyName(Target, Kind)) with
// SafeCopyFile and removed with this object: what a restore reads and
// checks, whatever happens to Source meanwhile. Failure says why it could
// not be made, or is empty.
struct TTemporaryCopy {
  TTemporaryCopy(const String& Source, const String& Target, const String& Kind);
  TTemporaryCopy(const TTemporaryCopy&) = delete;
  TTemporaryCopy& operator=(const TTemporaryCopy&) = delete;
  ~TTemporaryCopy();
  String File;
  String Failure;
};

// BackupDatabaseFile for a connection to the server: a dump as Target.
// The dump holds the program's tables and views.
String BackupServerDatabase(TADOConnection* Connection, const String& Target);

// RestoreDatabaseFile for a connection to the server: Backup is checked
// (CheckServerDump with Tables on a copy of it, which is what is
// restored), the
// server's database dumped first as KeptBeforeRestoreName(Target) (in
// KeptAs), the connection closed, the copy restored, the connection opened
// again. The initial database (IsInitialDatabaseName, a sound database
// file) is taken as well: its rows replace the server's (ReplaceServerRows)
// once the database was kept. Nothing is restored unless the database was
// kept; the kept dumps older than the backups' retention are then removed.
TDatabaseReplacement RestoreServerDatabase(TADOConnection* Connection, const String& Backup, const String& Target,
                                           String& KeptAs, const std::vector<String>& Tables);

// Writes the program's schema SchemaText (the Jet texts the database file
// is made with) onto the server's database open on Connection: the text
// extension, the Jet functions, then the tables, indexes and views.
void WriteServerSchema(TADOConnection* Connection, const String& SchemaText);
