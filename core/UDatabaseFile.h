// Copying the working database file for backups, restores and the
// initialisation, and checking that a file is a database of this program.
// A copy never leaves its target half-written: the data goes to a temporary
// file in the target's folder, is synced to the disk, and only then takes
// the target's name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "db/ADODB.h"
#include "rtl/Currency.h"
#include "rtl/DateUtils.h"
#include "rtl/System.h"

// Answers why the copy in File may not take its target's name, or empty.
using TCopyCheck = std::function<String(const String& File)>;

// Copies Source over Target through <Target's folder>/<name>.tmp-<pid>
// (made new, never through a link), synced, checked with CheckCopy when given, and then renamed (the folder
// is synced too). Any failure (a missing source, a full disk, a folder that
// cannot be written, a copy CheckCopy refuses) removes the temporary file,
// leaves Target as it was and raises EInOutError with the reason.
void SafeCopyFile(const String& Source, const String& Target, const TCopyCheck& CheckCopy = nullptr);

// A table or view of the program's database and the columns the program
// reads and writes in it, with their declared Jet types (none listed for a
// view: it holds those of its tables).
struct TProgramTable {
  String Name;
  std::vector<String> Columns;
  std::vector<String> Types;
  bool View = false;
};

// The schema the program is built with: the Jet texts that make its
// database's tables, indexes and views.
String ProgramSchemaText();

// The tables and views of the program's database, as the schema the program
// is built with lays them out, in the schema's order.
const std::vector<TProgramTable>& ProgramTables();

// The name of this process's copy for Target (Kind ".tmp-"), or of the
// working database kept while a replacement opens (".kept-"), in Target's
// folder.
String CopyName(const String& Target, const String& Kind = ".tmp-");

// The new names in Folder are on the disk once it is synced.
void SyncFolder(const String& Folder);

// The backup folder of Target, made when missing: made afresh, it is the
// account's alone, as the installer makes it.
void MakeBackupFolder(const String& Target);

// The open datasets of a connection, closed with it and opened again on
// their record once it opens again.
class TConnectionPause {
 public:
  explicit TConnectionPause(TADOConnection* Connection);
  // Opens the connection, then the datasets that were open: empty when it
  // opened, otherwise the reason.
  String Resume();

 private:
  TADOConnection* FConnection;
  std::vector<std::pair<TCustomADODataSet*, int>> FOpen;
};

// Removes from Folder the temporary copies (<name>.tmp-<pid>) that a copy
// left when its process was killed half-way: those of processes no longer
// running (and this process's own, which copies nothing meanwhile).
// Answers how many were removed.
int RemoveStaleCopies(const String& Folder);

// Empty when File is a database of this program: it opens, passes
// "PRAGMA integrity_check", and holds every table and view of the program's
// schema, each table with all of its columns.
// Otherwise the reason, in words for the user.
String CheckDatabaseFile(const String& File);

// The check a restore makes of File before it asks: CheckDatabaseFile for
// the database file open on Connection, the check of a dump of the server
// for a connection to the server.
String CheckRestoreFile(TADOConnection* Connection, const String& File);

// CheckDatabaseFile with the engine's quicker check of the pages ("PRAGMA
// quick_check", which leaves out only whether the indexes agree with their
// tables), quick enough for every start on a large database.
String QuickCheckDatabaseFile(const String& File);

// What the full check found in a database (a backup's copy, the working
// one).
struct TCopyDamage {
  // The faults, as the engine words them (for the log); none for a sound
  // database.
  std::vector<String> Faults;
  // Every fault lay in these indexes, known to be the indexes' damage (an
  // entry lost, or an entry the other indexes of its columns contradict),
  // and the database passed once they were rebuilt from their tables.
  std::vector<String> MendedIndexes;
  // Any other damage (a row that changed, damaged pages, a fault whose
  // owner cannot be told), in words for the manager, or empty: nothing
  // was rebuilt.
  String Other;
};

// CheckDatabaseFile for a backup's own copy File, which nothing else opens:
// when every fault of the full check is known to be an index's, those
// indexes are rebuilt in the copy from their tables ("REINDEX", which
// changes no stored row) and the copy is checked again. Damage says what
// was found and mended; the answer, a refusal in Chinese.
String CheckBackupCopy(const String& File, TCopyDamage& Damage);

// The same full check and rule for the working database open on
// Connection (the database file's engine): the indexes known to be
// damaged are rebuilt there; nothing else is changed.
TCopyDamage CheckWorkingDatabase(TADOConnection* Connection);

// Rebuilds the indexes Names of the database open on Connection from their
// tables ("REINDEX", which changes no stored row). Empty when done,
// otherwise why not.
String RebuildIndexes(TADOConnection* Connection, const std::vector<String>& Names);

// Rebuilds in the working database open on Connection the indexes the full
// check of a copy of it rebuilt (Damage.MendedIndexes, known to be the
// indexes' damage): what the log says of what was found and done, or
// empty when nothing was to be rebuilt (nothing found, or rebuilt there
// already by CheckWorkingDatabase: Connection null).
String MendDatabaseIndexes(TADOConnection* Connection, const TCopyDamage& Damage);

// What the start finds wrong with the working database.
struct TDatabaseStart {
  // Empty when the program can start on the file: it is there, nothing but
  // plain files lies where the engine opens files beside it (its journal,
  // its log), it opens as a database of this program
  // (QuickCheckDatabaseFile), and this user may
  // write it and the journal beside it. Otherwise what is wrong and what to
  // do, in Chinese, naming the file, for the message at start (rather than
  // a refusal at the first sale).
  String Problem;
  // The file is there but damaged or no database of this program: a reinstall
  // keeps it, a backup may take its place.
  bool Unsound = false;
};
TDatabaseStart CheckDatabaseAtStart(const String& File);

// What the start says of the file Name it opens (the database, the files
// the engine opens beside it, the locks) at which lies no plain file: named,
// with what to do; the start then ends, holding nothing.
String NotPlainStartFileText(const String& Name);

// CheckDatabaseAtStart(File).Problem.
String DatabaseStartProblem(const String& File);

// A backup that may take the place of a damaged working database.
struct TRestorableBackup {
  String File;  // empty: no backup passes
  TDateTime Time = 0;  // when it was made
  std::int64_t Size = 0;  // bytes
  String LastOrder;  // the start of the newest order it holds, empty for none
  bool Initial = false;  // the initial database InitDB.dat: none of the shop's data
};

// The .dat files in Folder by name, in the order a choice of backups lists
// them: the one made last first (RankByMaking), the initial database
// InitDB.dat, which holds none of the shop's data, last.
std::vector<String> BackupsNewestFirst(const String& Folder, const String& DatabaseName);
// Whether Name is the initial database's, InitDB.dat.
bool IsInitialDatabaseName(const String& Name);

// The newest backup in Folder (the automatic and manual backups
// <DatabaseName><yyyyMMddhhmm>.dat and any other .dat file put there; the
// initial database InitDB.dat last) that passes CheckDatabaseFile, the
// check a restore makes of the file it is given.
TRestorableBackup NewestRestorableBackup(const String& Folder, const String& DatabaseName);

// Closes Connection (and with it every dataset on it), copies Source over
// Target with SafeCopyFile, and opens Connection again whatever happened,
// with the datasets that were open on it (each on its former record).
// Empty when the copy was made, otherwise the reason. A connection that
// cannot be opened again is reported as well.
String CopyWithConnectionClosed(TADOConnection* Connection, const String& Source, const String& Target,
                                const TCopyCheck& CheckCopy = nullptr);

// What ReplaceDatabaseFile did. Nothing was changed unless Changed is set.
struct TDatabaseReplacement {
  // Why the copy of Source is no database of this program (it was not put
  // in place), or empty.
  String Refusal;
  // Why the copy could not be made or put in place, or why the new
  // database does not open (the working one was then put back), or empty.
  String Failure;
  // The working database is no longer the one there before, yet the
  // replacement failed (the new one did not open and the old one could not
  // be put back, or there was none).
  bool Changed = false;
};

// Replaces the working database Target, open on Connection, by a copy of
// Source: the copy is made beside Target under a new name (O_EXCL) and
// checked with CheckDatabaseFile while the working database goes on; only
// then is Connection closed (with every dataset on it) and the copy put in
// Target's place in one rename, the working database kept under a second
// name (<name>.kept-<pid>) until Connection opens on the new one. When it
// does not, the old one is put back and Connection opened on it again. The
// datasets that were open are opened again.
TDatabaseReplacement ReplaceDatabaseFile(TADOConnection* Connection, const String& Source, const String& Target);

// A backup of the database file Source (open on Connection) as Target, its
// folder made when missing: the copy counts only once it is complete on the
// disk and passes CheckBackupCopy (which rebuilds in the copy the indexes
// known to be damaged); one that fails leaves no file behind and Target (an
// earlier backup of the same name) as it was. Empty when the backup was
// made, otherwise the reason. Damage, when given, says what the full check
// found (the working database's indexes are then to be rebuilt as the
// copy's were, MendDatabaseIndexes).
String BackupDatabaseFile(TADOConnection* Connection, const String& Source, const String& Target,
                          TCopyDamage* Damage = nullptr);

// The automatic backup of the working database, made while the program goes
// on: the pages are copied in slices on the connection's own thread (each
// Step a few milliseconds, so the windows keep answering keys), the database
// as it stands at each slice; a write the program makes meanwhile is copied
// too, so the copy is the database as it stands when the last slice is done.
// The copy goes to <Target>.auto.tmp-<pid> (made new, never through a link),
// then on a thread of its own it is synced, checked with CheckBackupCopy,
// and only a copy that passes takes Target's name. A copy that fails is
// removed and leaves Target (an earlier backup of that name) as it was;
// one given up (the object destroyed first, the connection closed) leaves
// no file either. A killed program leaves only the temporary name, which
// RemoveStaleCopies removes at the next start.
class TBackgroundBackup {
 public:
  TBackgroundBackup(TADOConnection* Connection, const String& Target);
  ~TBackgroundBackup();
  TBackgroundBackup(const TBackgroundBackup&) = delete;
  TBackgroundBackup& operator=(const TBackgroundBackup&) = delete;
  // Copies for about BudgetMs on the connection's thread, or less when
  // Yield, asked between a few pages, says something else is waiting; true
  // once the backup is made or has failed (Failure() then tells which).
  bool Step(int BudgetMs = 15, const std::function<bool()>& Yield = nullptr);
  bool Finished() const;
  // Empty once the backup was made, otherwise why not.
  String Failure() const;
  // What the full check of the copy found, once finished: indexes it
  // rebuilt in the copy (the backup is kept), or damage beyond them.
  TCopyDamage Damage() const;
  const String& Target() const { return FTarget; }
  // Gives the backup up, copying or being checked, unless it is finished:
  // no file is left under the backup's name.
  void GiveUp();
  // Gives the backup up when it still copies from Connection (about to be
  // closed).
  void AbandonCopyFrom(TADOConnection* Connection);
  // Called on the checking thread with "copied" (the copy complete, not yet
  // checked) and "checked" (passed, not yet renamed): where a test holds or
  // kills the backup.
  static std::function<void(const String& Stage)> StageHook;

 private:
  void Check();
  void Abandon(const String& Why);
  struct TState;
  std::unique_ptr<TState> F;
  String FTarget;
};

// Gives up every automatic backup not yet finished, and waits for its
// checking thread: called as the program ends, before its statics go.
void StopRunningBackups();

// The stamp yyyyMMddhhmm of a backup's file name <DBName><stamp>.dat (the
// name the automatic backup and 数据库备份 give), or empty for any other name.
String BackupStamp(const String& Name, const String& DBName);

// The backups in Folder that the automatic backup no longer keeps, by
// name: of the files named <DBName><yyyyMMddhhmm>.dat (the name the
// automatic backup and 数据库备份 give), the newest of each of the seven
// latest days and the newest of each of the twelve latest months that have
// one are kept; every other file (InitDB.dat, a backup renamed by hand) is
// never removed.
std::vector<String> BackupsNoLongerKept(const std::vector<String>& Names, const String& DBName);

// A database file of a folder (a backup, a database a restore kept) as the
// ranking by when it was made sees it: its name, the time the system last
// wrote it and the time in its name (0 when unknown), and the mark the
// program gave it as it made it (MadeMark, 0 for none).
struct TBackupFile {
  String Name;
  TDateTime Written = 0;
  TDateTime Named = 0;
  std::uint32_t Mark = 0;
};

// Where a file stands in the order the files were made.
struct TMadeRank {
  String Name;
  TDateTime Made = 0;   // when it counts as made
  bool Placed = false;  // false: made after the clock's time, its place unknown
  bool Agrees = false;  // its name's time and its file's agree
  std::uint32_t Mark = 0;
};

// The one rule for which of the backups (or of the databases restores
// kept) was made last, and when each was made, newest first: a file counts
// from the earlier of its name's time and its file's time (a clock that
// was ahead when either was taken shows in it). One whose time lies after
// Now (the whole computer's clock ahead then, or put back since) is placed
// by what it holds: the files the program marked as it made them (MadeMark)
// stand in the order of their marks, each no earlier than the latest time
// among those marked before it, so that a backup made under a clock that
// was behind or ahead still counts as made after the ones before it. An
// unmarked file dated after Now is not placed (listed after the placed ones).
std::vector<TMadeRank> RankByMaking(const std::vector<TBackupFile>& Files, TDateTime Now);

// The .dat regular files of Folder with their times and marks, for
// RankByMaking (DatabaseName for the times in their names).
std::vector<TBackupFile> DatabaseFilesIn(const String& Folder, const String& DatabaseName);

// The mark the program stamped in the database file File when it made it as
// a backup or kept it at a restore (the engine's "user_version" in its
// header), 0 for none or for a file that is no database.
std::uint32_t MadeMark(const String& File);
// The mark the next backup or kept database takes: one above every mark in
// the .dat files of Folders and in the working database Database.
std::uint32_t NextMadeMark(const std::vector<String>& Folders, const String& Database);
// Stamps Mark in the database file open as File (a copy nothing else has
// open); false when it cannot be written.
bool SetMadeMark(int File, std::uint32_t Mark);
bool SetMadeMark(const String& File, std::uint32_t Mark);

// BackupsNoLongerKept with the clock in mind: each backup by when it was
// made (RankByMaking); a file whose two times disagree (named by a wrong
// clock, copied there by hand) never takes a day's place from one whose
// times agree. A backup that cannot be placed (made after Now, unmarked)
// is kept and takes no day or month, so that it never removes the real
// newest backups. Newest (the backup just made) is always kept.
std::vector<String> BackupsNoLongerKept(const std::vector<TBackupFile>& Files, const String& DBName, TDateTime Now,
                                        const String& Newest);

// Removes from Folder the backups BackupsNoLongerKept names (by the files'
// times and the clock's, Newest always kept); answers the names removed.
std::vector<String> RemoveOldBackups(const String& Folder, const String& DBName, const String& Newest = String());

// Whether the automatic backup is due at Now.
struct TAutoBackupDue {
  bool Due = false;
  // When the stored time of the last backup lies after Now's day (the
  // clock was ahead when it was stored, or has been put back since): what
  // the log says, with the time found. Such a time counts as due, so that
  // a clock that was wrong never stops the daily backups.
  String Told;
};
// Due when Enabled and the time of the last backup Stored ("yyyy-mm-dd")
// lies more than Days days before Now, or after Now's day. A Stored that
// is no time is not due (the backups stay as they were set).
TAutoBackupDue AutoBackupDue(bool Enabled, const String& Stored, int Days, TDateTime Now);

// Empty when the disk of Backup (the folder the backup goes to) has room
// for a backup of Database and, after it, still AutoBackupReserve(Database)
// free for the sales to come; otherwise why the automatic backup is not
// made, in Chinese, with the figures.
String AutoBackupSpaceShortage(const String& Database, const String& Backup);
// The free space an automatic backup leaves on its disk at least: as much
// as the database holds (the journal of the largest write the program can
// make, a rebuild of its indexes), and never less than 256 MB (years of
// sales of a busy shop).
unsigned long long AutoBackupReserve(const String& Database);

// The free space that must stay on the disk of the database File: three
// times the database's size, and never less than 1 GB.
unsigned long long FreeSpaceMargin(const String& File);

// Answers the bytes free for this account on the disk holding Folder;
// false when they cannot be told. Replaceable for tests.
extern std::function<bool(const String& Folder, unsigned long long& Free)> FreeSpaceQuery;

// Empty while the disk of the database File has FreeSpaceMargin free or
// more; otherwise the warning for the manager, in Chinese, with the figures.
String LowDiskWarning(const String& File);

// Restores the backup Backup over the damaged working database Target, open
// on Connection (or on none): the damaged file is given a new name beside
// Target (<name>.损坏-<yyyyMMddhhmmss>, never one that is taken), given back
// in KeptAs, and the backup put in place with ReplaceDatabaseFile. When that
// refuses, or fails with the working database unchanged, Target is left the
// damaged file it was and KeptAs empty.
TDatabaseReplacement RestoreOverDamaged(const String& Backup, const String& Target, String& KeptAs,
                                        TADOConnection* Connection = nullptr);

// Called by a restore with "kept" (the working database given its second
// name), "copied" (the backup's copy checked beside it), "held" (the
// working database held under the replacement's own name), "replaced"
// (the copy renamed into the working database's place): where a test
// kills a restore.
extern std::function<void(const String& Stage)> RestoreStageHook;

// What a restore killed half-way left beside the working database Database
// (at the start, before it opens): the names it gave the working database
// (<base>.恢复前-…, <name>.损坏-…) still on the working database itself,
// and the replacement's <name>.kept-<pid> of a process no longer running
// whose file another name holds. Either the restore was done (its kept
// database stays) or nothing changed (no second name stays). Answers how
// many names were removed.
int RemoveUnfinishedRestoreNames(const String& Database);

// The name a restore keeps the working database Target under, beside it:
// <base>.恢复前-<yyyyMMddhhmmss of Moment>[-N].dat (N > 0 for a name that
// is taken), so that a restore of it undoes the restore.
String KeptBeforeRestoreName(const String& Target, TDateTime Moment, int N = 0);

// 数据库恢复: RestoreOverDamaged's keeping and replacing for the sound
// working database Target, open on Connection, kept as
// KeptBeforeRestoreName (in KeptAs); the kept databases older than the
// backups' retention are then removed (RemoveOldKeptDatabases).
TDatabaseReplacement RestoreDatabaseFile(TADOConnection* Connection, const String& Backup, const String& Target,
                                         String& KeptAs);

// The names of the databases restores kept in Folder
// (<DBName>.恢复前-<yyyyMMddhhmmss>[-N].dat), newest first.
std::vector<String> KeptDatabasesNewestFirst(const String& Folder, const String& DBName);

// Removes from Folder the databases restores kept
// (<DBName>.恢复前-<yyyyMMddhhmmss>[-N].dat) that the backups' retention
// would not keep, each ranked as a backup of its minute
// (BackupsNoLongerKept), except those of the seven latest days that have
// one, which all stay; answers the names removed.
std::vector<String> RemoveOldKeptDatabases(const String& Folder, const String& DBName);

// When the backup File was made, as the choices show it: the earlier of
// the time in its name (<DatabaseName><yyyyMMddhhmm>.dat) and its file's.
TDateTime BackupFileTime(const String& File, const String& DatabaseName);

// What a restore of Backup would change back in the working database open
// on Connection: its orders (OrderInfo) made after the backup, which the
// restore removes; the orders the backup holds otherwise (settled,
// returned, their lines or anything else changed since), which it puts
// back as they were; those removed since, which it brings back; the card
// rows (MemberRec) booked after it and those changed since (marked in a
// handover); the handovers (ShiftInfo) made after it. Each with the money
// it holds (an order's PaidUpM, a card row's ExchangeMoney, a handover's
// ShiftSum). Known is false when they cannot be counted.
struct TRestoreCount {
  std::int64_t Count = 0;
  Currency Money;
};
struct TRestoreLoss {
  bool Known = false;
  TRestoreCount NewOrders, ChangedOrders, RemovedOrders, NewCardRows, ChangedCardRows, Handovers;
};
TRestoreLoss RestoreLoss(TADOConnection* Connection, const String& Backup);
