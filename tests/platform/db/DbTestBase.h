// A fresh copy of the test database per test, opened through a connection
// with the program's kind of connection string.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "db/ADODB.h"

String ReadTextFile(const String& path);
// Creates `path` from the schema and seed fixtures.
void CreateTestDatabase(const String& path);
String ConnectionStringFor(const String& path);

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A query on the connection, opened on `sql`.
  TADOQuery* Query(const String& sql, bool open = true);
  // The value of the first column of the first row of `sql`.
  Variant Scalar(const String& sql);
  int Count(const String& table, const String& where = "");

  String Path;
  std::unique_ptr<TComponent> Owner;
  TADOConnection* Conn = nullptr;
};
