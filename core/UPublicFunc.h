// Small routines used across the program: the program folder, copying a
// file, whole-yuan rounding, the Windows folder and the options file.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>

#include "USharedRecords.h"
#include "rtl/Currency.h"
#include "rtl/System.h"

class TADOConnection;
class TADOQuery;

// The folder of the program file, with its trailing '/': every data file
// (DataBase/, Backup/, Helps/, EventLog/, LibaryDir/) lies below it.
String ProgramFolder();
// Points ProgramFolder at another folder ("" restores the program file's);
// an installation laid out elsewhere, as the tests use.
void SetProgramFolder(const String& Folder);

// Copies the whole of `Source` over `Target` (created or emptied). A file
// that cannot be opened raises EFOpenError / EFCreateError; both files are
// closed in every case.
bool CopyFileByStream(const String& Source, const String& Target);

// The integer part of x, plus 1 when the fractional part is 0.5 or more.
// The fraction of a negative x is negative, so -2.5 gives -2 and -2.7 -2.
std::int64_t RoundHalfUp(double x);

// An amount to whole fen, half a fen and more going up (away from zero):
// what can be paid of an amount that a discount left with parts of a fen.
Currency RoundToFen(const Currency& Amount);

// The Windows folder of the platform layer.
String GetWindowsDir();

// Reads `<Folder>DataBase/ZTConF.ini` into `Option` with the keys' defaults;
// a missing file leaves `Option` as it was.
void ReadHVOption(const String& Folder, THVOption& Option);

class TDataSet;
// Posts the dataset's pending row, or drops the change when posting fails
// (the error goes on), so that a failed write never leaves a half-edited
// row pending for the next writer.
void PostOrCancel(TDataSet* Set);
// PostOrCancel of a new row that holds a number the program hands out
// (the next one after those stored), Take(Number) putting it into the row.
// Another PC of the shop may take the number between the reading and the
// post: when the post fails and Next (read again from the database) gives
// another number, the row takes that one and is posted again, a few times;
// the last failure goes on.
void PostNumbered(TDataSet* Set, int Number, const std::function<void(int)>& Take, const std::function<int()>& Next);
// The next number after the greatest of Field in Table as stored now: 1
// when there is none. Where gives a condition on the rows ("" for all).
int NextStoredNumber(TADOConnection* Connection, const String& Table, const String& Field,
                     const String& Where = String());

// A query on the connection opened for one step, owned by the caller.
std::unique_ptr<TADOQuery> OpenQuery(TADOConnection* Connection, const String& Sql);
