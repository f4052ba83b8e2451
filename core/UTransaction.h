// One unit of work on a connection: on file whole once Commit is reached,
// rolled back when left by an exception or an early return, and absent when
// the program dies half-way.
#pragma once

#include <exception>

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
