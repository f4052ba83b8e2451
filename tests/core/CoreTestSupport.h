// A program folder per test below the scratch folder, holding a fresh copy
// of the staged installation's data (the built working database, the
// options file and the regional settings), and the three data modules
// created on it in the program's order.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "UDinDB.h"
#include "UHVSysDM.h"
#include "USysSetDM.h"

// Lays out <scratch>/<name>/ from the staged installation and points the
// program folder (and the user's configuration) at it. Answers the folder,
// with its trailing '/'.
String MakeProgramFolder(const String& name, bool withOptionsFile = true);

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A query on the module's connection, opened on `sql`.
  std::unique_ptr<TADOQuery> Query(const String& sql);
  Variant Scalar(const String& sql);
  int Count(const String& table, const String& where = "");

  String Folder;
  std::unique_ptr<THVSysDM> Sys;
  std::unique_ptr<TDinDB> Db;
  std::unique_ptr<TSysSetDM> SetDM;
};
