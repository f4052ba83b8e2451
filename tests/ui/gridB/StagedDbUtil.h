// A copy of the staged database per test, opened through a connection with
// the program's kind of connection string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "../../platform/db/DbTestBase.h"

// Copies the staged database to Path (named after the running test, an old
// copy replaced) and opens it; the connection belongs to Owner.
inline TADOConnection* OpenStagedCopy(TComponent* Owner, String& Path) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
  std::filesystem::remove(Path);
  std::filesystem::copy_file(String(CORE_STAGE_DIR) + "/DataBase/ZTHVKCDB.dat", Path);
  auto* conn = new TADOConnection(Owner);
  conn->SetConnectionString(ConnectionStringFor(Path));
  conn->LoginPrompt = false;
  conn->Open();
  return conn;
}

// The orders' number and area with the area's name as a lookup field into
// Areas (its AreaID and AreaName), opened; the query belongs to Owner.
inline TADOQuery* OpenOrdersWithAreaName(TComponent* Owner, TADOConnection* Conn, TDataSet* Areas) {
  auto* orders = new TADOQuery(Owner);
  orders->SetConnection(Conn);
  orders->SQL()->SetText("select OrderID, AreaID from OrderInfo order by OrderID");
  auto* id = new TWideStringField(Owner);
  id->SetFieldName("OrderID");
  id->SetDataSet(orders);
  auto* area = new TIntegerField(Owner);
  area->SetFieldName("AreaID");
  area->SetDataSet(orders);
  auto* name = new TWideStringField(Owner);
  name->SetFieldName("AreaName");
  name->FieldKind = fkLookup;
  name->KeyFields = "AreaID";
  name->SetLookupDataSet(Areas);
  name->LookupKeyFields = "AreaID";
  name->LookupResultField = "AreaName";
  name->SetSize(50);
  name->SetDataSet(orders);
  orders->Open();
  return orders;
}
