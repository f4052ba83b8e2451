// One unit of work on a connection: on file whole once Commit is reached,
// rolled back when left by an exception or an early return, and absent when
// the program dies half-way.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>

#include "db/ADODB.h"

class TTransaction {
 public:
  explicit TTransaction(TADOConnection* Connection) : FConnection(Connection) { FConnection->BeginTrans(); }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  ~TTransaction() {
    if (FDone) return;
    try {
      FConnection->RollbackTrans();
    } catch (const std::exception&) {
    }
  }
  void Commit() {
    FConnection->CommitTrans();
    FDone = true;
  }

 private:
  TADOConnection* FConnection;
  bool FDone = false;
};

// Runs `Writes` as one unit of work on `Connection`. When they fail, the unit
// is rolled back, the datasets in `Held` drop the record they were writing,
// `ReadAgain` reads what is on file into the window, and the failure goes on
// to the caller.
inline void StoreAsOneUnit(TADOConnection* Connection, std::initializer_list<TDataSet*> Held,
                           const std::function<void()>& Writes, const std::function<void()>& ReadAgain) {
  try {
    TTransaction work(Connection);
    Writes();
    work.Commit();
  } catch (...) {
    try {
      for (TDataSet* held : Held)
        if (held && held->Active() && held->State() != dsBrowse) held->Cancel();
      ReadAgain();
    } catch (...) {
    }
    throw;
  }
}
